// The name tables and lookup functions of the catalogued classes, made from
// the catalogue itself so that rows, order and end rows always match it.
#include "Core.h"
#include "ZrNativeCatalogue.h"

namespace
{
// A row's name as a template argument, so that a built native can be
// entered against its row by name.
template <SIZE_T N>
struct FCatalogueKey
{
	TCHAR Text[N];
	constexpr FCatalogueKey(const TCHAR (&In)[N])
	{
		for (SIZE_T i = 0; i < N; i++)
			Text[i] = In[i];
	}
};

// The function of a catalogue row: none until the native is built.
template <FCatalogueKey Key>
inline constexpr Native GCatalogueNative = nullptr;

// The built natives of the catalogued classes that live in Core.
template <>
inline constexpr Native GCatalogueNative<FCatalogueKey(TEXT("intUCommandletexecMain"))> =
    ZR_NATIVE(UCommandlet, execMain);
} // namespace

#define ZR_CATALOGUE_CLASS(Package, Class) const FNativeTableRow G##Package##Class##Natives[] = {
#define ZR_CATALOGUE_ROW(Package, Class, Function, Number)                                                             \
	{TEXT("int" #Class "exec" #Function), GCatalogueNative<FCatalogueKey(TEXT("int" #Class "exec" #Function))>},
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

FNativeLookupFunc appFindCatalogueLookup(const TCHAR* LookupName)
{
	if (!LookupName)
		return nullptr;
	for (const FCatalogueLookup& L : GCatalogueLookups)
		if (appStrcmp(L.Name, LookupName) == 0)
			return L.Func;
	return nullptr;
}
