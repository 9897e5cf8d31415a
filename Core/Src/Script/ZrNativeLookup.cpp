// Binding natives by name: the name table of the Object class and its
// lookup function (the other classes' tables are made from the catalogue),
// the binder of native functions without a number, and the script-event
// name constants of the GUI and vehicle-mode packages.
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrLinker.h"
#include "ZrFile.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrParse.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"
#include "ZrNativeArgs.h"
#include "ZrNativeCatalogue.h"

Native intUObjectexecIsA = &ZrExecIsA;

const FNativeTableRow GCoreUObjectNatives[] = {
    {TEXT("intUObjectexecIsA"), &ZrExecIsA},
    {nullptr, nullptr},
};

// The commandlet's table is defined with the commandlet (ZrCommandlet.cpp).

const Native* ZrFindNativeRow(const FNativeTableRow* Table, const TCHAR* Name)
{
	if (!Name)
		return nullptr;
	// A row whose native is not built into this program answers nothing.
	for (const FNativeTableRow* Row = Table; Row->Name; Row++)
		if (appStrcmp(Row->Name, Name) == 0)
			return Row->Func ? &Row->Func : nullptr;
	return nullptr;
}

void* FindCoreUObjectNative(const TCHAR* Name)
{
	static const FNativeTableRow* const Segments[] = {GCoreUObjectNatives, GCoreUObjectOperatorRows,
	                                                   GCoreUObjectStateRows};
	for (const FNativeTableRow* Segment : Segments)
		if (const Native* Found = ZrFindNativeRow(Segment, Name))
			return const_cast<Native*>(Found);
	// The object library, conversions and math, then the string, vector,
	// rotator, curve and quaternion natives keep tables of their own.
	if (void* Found = ZrFindObjectNativeA(Name))
		return Found;
	return FindCoreUObjectNativeB(Name);
}

UBOOL ZrPackageHasNativeClasses(const UPackage* Package)
{
	for (TObjectIterator<UClass> It; It; ++It)
		if (It->GetOuter() == Package && (It->GetFlags() & RF_Native))
			return 1;
	return 0;
}

namespace
{
// Whether the native catalogue lists natives of the package.
UBOOL ZrCatalogueListsPackage(const UPackage* Package)
{
	INT Count = 0;
	const FNativeCatalogueRow* Rows = appNativeFunctionCatalogue(Count);
	for (INT i = 0; i < Count; i++)
		if (appStricmp(Rows[i].Package, Package->GetName()) == 0)
			return 1;
	return 0;
}
} // namespace

void ZrBindNativeByName(UFunction* Function)
{
	guard(ZrBindNativeByName);
	UClass* OwnerClass = Function->GetOwnerClass();
	// Lookups compare exactly, so the function's name is taken as its
	// package spells it: names are shared without regard to case, and the
	// name table keeps whichever spelling came first. A package that names
	// a native in the wrong case then fails to load whatever was loaded
	// before it, and a correct one never fails because of another's.
	const ULinkerLoad* Linker = Function->GetLinker();
	const TCHAR* FunctionName = Linker ? Linker->StoredNameText(Function->GetFName()) : Function->GetName();
	const FString ExportName =
	    FString::Printf(TEXT("int%sexec%s"), OwnerClass ? *OwnerClass->GetNameCPP() : TEXT(""), FunctionName);
	UObject* Top = Function;
	while (Top->GetOuter())
		Top = Top->GetOuter();
	UPackage* Package = Cast<UPackage>(Top);
	void* Found = nullptr;
	// Only a class registered by native code, in its own package, has
	// natives: a loaded class cannot borrow another class's natives.
	UObject* ClassTop = OwnerClass;
	while (ClassTop && ClassTop->GetOuter())
		ClassTop = ClassTop->GetOuter();
	if (!OwnerClass || !(OwnerClass->GetFlags() & RF_Native) || ClassTop != Top)
		;
	else if (Package)
		Found = Package->GetDllExport(*ExportName, 0);
	else
		for (INT i = 0; i < NATIVE_LOOKUP_SLOTS && !Found; i++)
			if (GNativeLookupFuncs[i])
				Found = GNativeLookupFuncs[i](*ExportName);
	if (Found)
	{
		Function->Func = *static_cast<Native*>(Found);
		return;
	}
	Function->Func = nullptr;
	if (ParseParam(appCmdLine(), TEXT("nobind")))
		return;
	// A script class of a package whose native code this program links in
	// part (Engine's content cache, say, in a program without that module)
	// keeps its natives unbound: the package loads, and a call of one of
	// them skips its arguments and returns zeros.
	// So does a package of the catalogue whose native code is not linked
	// at all (the game package in Engine's own test programs).
	if (OwnerClass && !(OwnerClass->GetFlags() & RF_Native) && ClassTop == Top && Package &&
	    (ZrPackageHasNativeClasses(Package) || ZrCatalogueListsPackage(Package)))
	{
		GNull->Logf(NAME_DevBind, TEXT("%s: no native code in this program"), *ExportName);
		return;
	}
	// Bad package data fails the load of that package, not the program.
	TCHAR Buf[LOGF_BUFFER_SIZE];
	appFormatChecked(Buf, LOGF_BUFFER_SIZE, LocalizeError(TEXT("NotInDll")), *ExportName,
	                 Top ? Top->GetName() : TEXT("None"));
	appThrowf(TEXT("%s"), Buf);
	unguard;
}

/*-----------------------------------------------------------------------------
    Script-event name constants.
-----------------------------------------------------------------------------*/

#define ZR_DEFINE_RIRARADEDE_NAME(N) FName RIRARADEDE_##N;
#define ZR_DEFINE_SKIRVANE_NAME(N) FName SKIRVANE_##N;
ZR_RIRARADEDE_NAMES(ZR_DEFINE_RIRARADEDE_NAME)
ZR_SKIRVANE_NAMES(ZR_DEFINE_SKIRVANE_NAME)
#undef ZR_DEFINE_RIRARADEDE_NAME
#undef ZR_DEFINE_SKIRVANE_NAME

void RegisterNamesRIraradede()
{
	guard(RegisterNamesRIraradede);
#define ZR_MAKE_RIRARADEDE_NAME(N) RIRARADEDE_##N = FName(TEXT(#N), FNAME_FindOrAddNative);
	ZR_RIRARADEDE_NAMES(ZR_MAKE_RIRARADEDE_NAME)
#undef ZR_MAKE_RIRARADEDE_NAME
	unguard;
}

void RegisterNamesSkirvane()
{
	guard(RegisterNamesSkirvane);
#define ZR_MAKE_SKIRVANE_NAME(N) SKIRVANE_##N = FName(TEXT(#N), FNAME_FindOrAddNative);
	ZR_SKIRVANE_NAMES(ZR_MAKE_SKIRVANE_NAME)
#undef ZR_MAKE_SKIRVANE_NAME
	unguard;
}
