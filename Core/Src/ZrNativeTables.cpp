// The name tables and lookup functions of the catalogued classes, made from
// the catalogue itself so that rows, order and end rows always match it.
#include "ZrNativeCatalogue.h"

// Builds a name table and a lookup function for each catalogued class by including the catalogue
// twice under different macros. The first pass turns a class entry into an array of rows closed by
// a null row, then defines a finder that searches that array. The second pass keeps only the class
// entries and lists the finders under their text names, so it must come after the first. The
// functions at the end hand out that list or search it.
#define ZR_CATALOGUE_CLASS(Package, Class) const FNativeTableRow G##Package##Class##Natives[] = {
// The literals join into one name: class UFoo with function Bar gives "intUFooexecBar".
#define ZR_CATALOGUE_ROW(Package, Class, Function, Number) {TEXT("int" #Class "exec" #Function), nullptr},
// A poll entry expands to nothing here, so the class's table holds no row for it.
#define ZR_CATALOGUE_POLL(Package, Class, Function, Number)
#define ZR_CATALOGUE_END(Package, Class)                                                                               \
	{                                                                                                                  \
		nullptr, nullptr                                                                                               \
	}                                                                                                                  \
	}                                                                                                                  \
	;                                                                                                                  \
	void* Find##Package##Class##Native(const TCHAR* Name)                                                              \
	{                                                                                                                  \
		return const_cast<Native*>(ZrFindNativeRow(G##Package##Class##Natives, Name));                                 \
	}
#include "ZrNativeCatalogue.inl"
#undef ZR_CATALOGUE_CLASS
#undef ZR_CATALOGUE_END
#undef ZR_CATALOGUE_ROW
#undef ZR_CATALOGUE_POLL

namespace
{
#define ZR_CATALOGUE_CLASS(Package, Class) {TEXT("Find" #Package #Class "Native"), &Find##Package##Class##Native},
#define ZR_CATALOGUE_END(Package, Class)
#define ZR_CATALOGUE_ROW(Package, Class, Function, Number)
#define ZR_CATALOGUE_POLL(Package, Class, Function, Number)
const FCatalogueLookup GCatalogueLookups[] = {
    {TEXT("FindCoreUObjectNative"), &FindCoreUObjectNative},
#include "ZrNativeCatalogue.inl"
};
#undef ZR_CATALOGUE_CLASS
#undef ZR_CATALOGUE_END
#undef ZR_CATALOGUE_ROW
#undef ZR_CATALOGUE_POLL
} // namespace

const FCatalogueLookup* appCatalogueLookups(INT& Count)
{
	Count = ARRAY_COUNT(GCatalogueLookups);
	return GCatalogueLookups;
}

// Returns the first entry whose name compares equal; a null name and an unknown one both give
// null.
FNativeLookupFunc appFindCatalogueLookup(const TCHAR* LookupName)
{
	if (!LookupName)
		return nullptr;
	for (const FCatalogueLookup& L : GCatalogueLookups)
		if (appStrcmp(L.Name, LookupName) == 0)
			return L.Func;
	return nullptr;
}
