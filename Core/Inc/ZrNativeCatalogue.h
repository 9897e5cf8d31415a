// The Object natives of the conversions, float math and built-in library
// units, and the catalogue of the natives of every other class of the
// engine packages: which exist, at which number or by which name, and
// which of them this build has registered.
#pragma once

#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"
#include "ZrString.h"

/*-----------------------------------------------------------------------------
    Object natives.
-----------------------------------------------------------------------------*/

// One Object native: its row name ("intUObjectexec" + function), its entry,
// its fixed number (-1: by name only) and its cast code (-1: none).
struct FObjectNativeEntry
{
	const TCHAR* Name;
	Native Func;
	INT Number;
	INT CastCode;
};

// The entries of each unit.
const FObjectNativeEntry* ZrCastNatives(INT& Count);
const FObjectNativeEntry* ZrMathNatives(INT& Count);
const FObjectNativeEntry* ZrObjectLibraryNatives(INT& Count);
// The lookup by row name over those entries (exact, case-sensitive): the
// address of the entry's function, or null.
void* ZrFindObjectNativeA(const TCHAR* Name);

/*-----------------------------------------------------------------------------
    Catalogue of the engine packages.
-----------------------------------------------------------------------------*/

// One native of a class other than Object: its package, its class's name
// with prefix, its script function's name and its fixed number (-1: bound
// by name only). A latent poll function is reached by number only.
struct FNativeCatalogueRow
{
	const TCHAR* Package;
	const TCHAR* Class;
	const TCHAR* Function;
	INT Number;
	UBOOL PollOnly;
};

const FNativeCatalogueRow* appNativeFunctionCatalogue(INT& Count);
// The row's name-table text: "int" + class + "exec" + function.
FString appNativeRowName(const FNativeCatalogueRow& Row);
// Whether this build has the native in place: a numbered one in GNatives
// (not the filler), one by name answered by a lookup function.
UBOOL appIsNativeRegistered(const FNativeCatalogueRow& Row);

struct FNativeCatalogueCounts
{
	INT Numbered = 0;     // rows with a number
	INT ByName = 0;       // rows bound by name only
	INT Registered = 0;   // rows this build has in place
	INT Unregistered = 0; // rows of subsystems not built
};
// Counts the catalogue; every row not in place is written to Missing (when
// given) as "Package.Class.Function" with its number or "by name".
FNativeCatalogueCounts appCheckNativeCatalogue(TArray<FString>* Missing = nullptr);

/*-----------------------------------------------------------------------------
    Name tables of the catalogued classes.
-----------------------------------------------------------------------------*/

// One name table per catalogued class, "G" + package + class + "Natives",
// holding a row "int" + class + "exec" + function for every native of the
// class but its latent poll functions, in catalogue order, and its lookup
// function "Find" + package + class + "Native". A row whose native is not
// built into this program has no function; its lookup answers null, so a
// package that declares it fails to bind it.
#define ZR_CATALOGUE_CLASS(Package, Class)                                                                             \
	extern const FNativeTableRow G##Package##Class##Natives[];                                                         \
	void* Find##Package##Class##Native(const TCHAR* Name);
#define ZR_CATALOGUE_END(Package, Class)
#define ZR_CATALOGUE_ROW(Package, Class, Function, Number)
#define ZR_CATALOGUE_POLL(Package, Class, Function, Number)
#include "ZrNativeCatalogue.inl"
#undef ZR_CATALOGUE_CLASS
#undef ZR_CATALOGUE_END
#undef ZR_CATALOGUE_ROW
#undef ZR_CATALOGUE_POLL

// A catalogued class's lookup function by its name ("FindEngineAActorNative"),
// Core's two included, or null.
FNativeLookupFunc appFindCatalogueLookup(const TCHAR* LookupName);
// The lookup functions of every class with natives, in the order the
// launcher enters them in GNativeLookupFuncs: Core's two, then the
// catalogue's classes.
struct FCatalogueLookup
{
	const TCHAR* Name;
	FNativeLookupFunc Func;
};
const FCatalogueLookup* appCatalogueLookups(INT& Count);
