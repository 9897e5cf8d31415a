// The module ProceduralTextures: the package "Fire" (fire, water, wave,
// fluid, wet and ice textures). Its class list, registration and member
// tables, from which the content builder writes Fire.q.
#pragma once

#include "ZrFractal.h"
#include "ZrNativePackage.h"

// X(Class, SuperClass), super classes first: every class of the package.
#define ZR_PROCEDURALTEXTURES_SCRIPT_CLASSES(X)                                                                        \
	X(UFractalTexture, UTexture)                                                                                       \
	X(UFireTexture, UFractalTexture)                                                                                   \
	X(UWaterTexture, UFractalTexture)                                                                                  \
	X(UWaveTexture, UWaterTexture)                                                                                     \
	X(UFluidTexture, UWaterTexture)                                                                                    \
	X(UWetTexture, UWaterTexture)                                                                                      \
	X(UIceTexture, UFractalTexture)

// X(Struct, OwnerClass): the structs script declares in a class.
#define ZR_PROCEDURALTEXTURES_STRUCT_TABLES(X) X(FWaterDrop, UWaterTexture)

// The package's classes and lookups (it has no script natives).
const FNativePackageInfo& appProceduralTexturesPackageInfo();
// Registers the package's classes (each once), for programs without the
// launcher's catalogue.
void RegisterProceduralTexturesClasses();
// The tables of the classes and structs above, structs first.
const FMemberTableInfo* appProceduralTexturesMemberTables(INT& Count);
