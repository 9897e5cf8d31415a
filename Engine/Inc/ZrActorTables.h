// The member tables of the actor classes: one row per script-visible field,
// in declaration order. Both the C++ members and the script classes'
// properties are made from these rows (the row format is described in
// Engine/README.md). A class whose fields are not built yet has no table and
// only its super class's members; its table grows when its fields are
// needed.
//
// Every run of BOOL rows is opened and closed by a BITS row, and every
// table ends on an 8-byte boundary, so the script linker's layout and the
// C++ layout agree (the checks are compile-time).
//
// References to classes not built yet are typed in C++ (the forward
// declared class) and refer to "Core.Object" in script until the class
// exists.
//
// The tables sit in one header per class family, named for the header that
// declares the family's classes (ZrActorTablesPawns.h for ZrActorPawns.h);
// this header gathers them.
#pragma once

// A class without fields of its own.
#define ZR_NO_MEMBERS(M)

#include "ZrActorTablesCore.h"
#include "ZrActorTablesPlacements.h"
#include "ZrActorTablesInfos.h"
#include "ZrActorTablesNavigation.h"
#include "ZrActorTablesInventory.h"
#include "ZrActorTablesControllers.h"
#include "ZrActorTablesPawns.h"
#include "ZrActorTablesCompanions.h"
