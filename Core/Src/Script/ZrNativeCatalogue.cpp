// The catalogue of the natives of the engine packages as data, and the
// check of which of them this build has in place. Natives of subsystems not
// built yet stay unregistered; the check names each of them.
#include "ZrNativeCatalogue.h"

namespace
{
// The class and end markers expand to nothing, so the included list flattens into one array; the
// last field marks poll rows with 1 and function rows with 0.
#define ZR_CATALOGUE_CLASS(Package, Class)
#define ZR_CATALOGUE_END(Package, Class)
#define ZR_CATALOGUE_ROW(Package, Class, Function, Number) {TEXT(#Package), TEXT(#Class), TEXT(#Function), Number, 0},
#define ZR_CATALOGUE_POLL(Package, Class, Function, Number) {TEXT(#Package), TEXT(#Class), TEXT(#Function), Number, 1},
const FNativeCatalogueRow GNativeFunctionCatalogue[] = {
#include "ZrNativeCatalogue.inl"
};
#undef ZR_CATALOGUE_CLASS
#undef ZR_CATALOGUE_END
#undef ZR_CATALOGUE_ROW
#undef ZR_CATALOGUE_POLL
} // namespace

// The array has no end row, so a caller must stop at Count.
const FNativeCatalogueRow* appNativeFunctionCatalogue(INT& Count)
{
	Count = ARRAY_COUNT(GNativeFunctionCatalogue);
	return GNativeFunctionCatalogue;
}

// Class UObject and function IsA give "intUObjectexecIsA", the spelling the name tables compare
// against exactly.
FString appNativeRowName(const FNativeCatalogueRow& Row)
{
	return FString::Printf(TEXT("int%sexec%s"), Row.Class, Row.Function);
}

UBOOL appIsNativeRegistered(const FNativeCatalogueRow& Row)
{
	guard(appIsNativeRegistered);
	// A slot can be null before the first registration fills the table, and holds ZrExecUndefined
	// until a native takes it; neither counts as registered.
	if (Row.Number >= 0)
		return Row.Number < EX_Max && GNatives[Row.Number] && GNatives[Row.Number] != &ZrExecUndefined;
	const FString Name = appNativeRowName(Row);
	// The first lookup that answers decides. The answer points to a Native, so the function itself
	// is read through it.
	for (INT i = 0; i < NATIVE_LOOKUP_SLOTS; i++)
		if (GNativeLookupFuncs[i])
			if (Native* Func = static_cast<Native*>(GNativeLookupFuncs[i](*Name)))
				return *Func != nullptr;
	return 0;
	unguard;
}

FNativeCatalogueCounts appCheckNativeCatalogue(TArray<FString>* Missing)
{
	guard(appCheckNativeCatalogue);
	FNativeCatalogueCounts Counts;
	for (const FNativeCatalogueRow& Row : GNativeFunctionCatalogue)
	{
		if (Row.Number >= 0)
			Counts.Numbered++;
		else
			Counts.ByName++;
		if (appIsNativeRegistered(Row))
			Counts.Registered++;
		else
		{
			Counts.Unregistered++;
			// Missing may be null when only the counts are wanted; names are appended without
			// emptying the array.
			if (Missing)
			{
				const FString Where =
				    Row.Number >= 0 ? FString::Printf(TEXT("%i"), Row.Number) : FString(TEXT("by name"));
				Missing->AddItem(FString::Printf(TEXT("%s.%s.%s (%s)"), Row.Package, Row.Class, Row.Function, *Where));
			}
		}
	}
	return Counts;
	unguard;
}
