// Every member table of the Engine package, in the order the content
// builder writes the script classes (super classes first). Tools and tests
// read it; adding a class with a table means adding one line here.
#pragma once

#include "Engine.h"

// X(CppClass): a class with ZR_MEMBER_TABLE. Structs come through
// ZR_ENGINE_STRUCT_TABLES.
#define ZR_ENGINE_STRUCT_TABLES(X)                                                                                     \
	X(FURL)                                                                                                            \
	X(FCrosshairItem)                                                                                                  \
	ZR_ACTOR_STRUCT_TABLES(X)

#define ZR_ENGINE_CLASS_TABLES(X)                                                                                      \
	X(UEngine)                                                                                                         \
	X(UGameEngine)                                                                                                     \
	X(UPackageCheckInfo)                                                                                               \
	X(UCrosshairPack)                                                                                                  \
	ZR_ACTOR_CLASS_TABLES(X)

// The tables above, classes after structs.
const FMemberTableInfo* appEngineMemberTables(INT& Count);
