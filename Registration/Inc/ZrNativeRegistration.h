// The program's catalogue of native classes and their registration, shared
// by the launcher and the tools: every module with native classes publishes
// an FNativePackageInfo (ZrNativePackage.h), and the table of linked modules
// in ZrNativeRegistration.cpp names each with one line.
#pragma once

#include "Core.h"
#include "ZrNativePackage.h"

/*-----------------------------------------------------------------------------
    Native class catalogue.
-----------------------------------------------------------------------------*/

// One native class of the program, in registration order, with the name of
// its lookup function (null when the class has no script-callable natives).
struct FNativeCatalogueEntry
{
	const TCHAR* Package;
	const TCHAR* NameCPP;
	const TCHAR* LookupName;
};

struct FNativeRegistrationResult
{
	INT ClassesListed = 0;     // classes in the catalogue
	INT ClassesRegistered = 0; // of them, linked into this build
	INT LookupsListed = 0;     // lookup functions in the catalogue, Core's included
	INT LookupsEntered = 0;    // slots of GNativeLookupFuncs filled
	// Catalogue positions at which the GUI and vehicle-mode packages' name
	// constants were made (the first class of each package), -1 if never.
	INT NamesRIraradedeAt = -1;
	INT NamesSkirvaneAt = -1;
};

const FNativeCatalogueEntry* appNativeCatalogue(INT& Count);
// The linked native code of a package, or null when it is not in this build.
const FNativePackageInfo* appLinkedPackage(const TCHAR* Package);
// Clears GNativeLookupFuncs, then registers every linked native class in
// catalogue order and enters the lookup functions of every class with
// natives in their fixed order (Core's first, UWeb's last; a package not
// linked has its catalogue tables), then any other lookup Core uses. The
// GUI package's name constants are made before its first class, the
// vehicle-mode package's before its first. Classes already registered are
// left alone.
FNativeRegistrationResult appRegisterNatives();
