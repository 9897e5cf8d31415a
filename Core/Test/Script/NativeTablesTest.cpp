// The name tables and lookup functions of the catalogued classes: one row
// per native in catalogue order, poll functions left out, and lookups that
// answer only their own class's built natives, exactly by name.
#include "NativesMathSupport.h"
#include "ZrNativeCatalogue.h"

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace ZrNativesTest;
using ZrObjTest::Narrow;

namespace
{
struct FTableInfo
{
	const char* Package;
	const char* Class;
	const FNativeTableRow* Rows;
	FNativeLookupFunc Lookup;
};

#define ZR_CATALOGUE_CLASS(Package, Class)                                                                             \
	{#Package, #Class, G##Package##Class##Natives, &Find##Package##Class##Native},
#define ZR_CATALOGUE_END(Package, Class)
#define ZR_CATALOGUE_ROW(Package, Class, Function, Number)
#define ZR_CATALOGUE_POLL(Package, Class, Function, Number)
const FTableInfo GTables[] = {
#include "ZrNativeCatalogue.inl"
};
#undef ZR_CATALOGUE_CLASS
#undef ZR_CATALOGUE_END
#undef ZR_CATALOGUE_ROW
#undef ZR_CATALOGUE_POLL

const FTableInfo* FindTable(const std::string& Class)
{
	for (const FTableInfo& T : GTables)
		if (Class == T.Class)
			return &T;
	return nullptr;
}

std::vector<std::string> RowNames(const FNativeTableRow* Rows)
{
	std::vector<std::string> Out;
	for (; Rows->Name; Rows++)
		Out.push_back(Narrow(Rows->Name));
	return Out;
}
} // namespace

TEST(NativeTables, EveryCatalogueNativeButThePollsIsARowOfItsClass)
{
	// Core's two, the engine's, the internet, GUI, VAzar, vehicle-mode and
	// web packages': with Object's own table, 69.
	EXPECT_EQ(ARRAY_COUNT(GTables), 68u);
	INT Count = 0;
	const FNativeCatalogueRow* Rows = appNativeFunctionCatalogue(Count);
	std::map<std::string, std::vector<std::string>> Expected;
	INT Polls = 0;
	for (INT i = 0; i < Count; i++)
	{
		const std::string Class = Narrow(Rows[i].Class);
		const FTableInfo* T = FindTable(Class);
		ASSERT_NE(T, nullptr) << Class;
		EXPECT_EQ(Narrow(Rows[i].Package), T->Package);
		if (Rows[i].PollOnly)
			Polls++;
		else
			Expected[Class].push_back(Narrow(appNativeRowName(Rows[i])));
	}
	EXPECT_EQ(Polls, 8);
	INT Total = 0;
	for (const FTableInfo& T : GTables)
	{
		const std::vector<std::string> Names = RowNames(T.Rows);
		EXPECT_EQ(Names, Expected[T.Class]) << T.Class;
		EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()).size(), Names.size()) << T.Class;
		Total += static_cast<INT>(Names.size());
	}
	EXPECT_EQ(Total, Count - Polls);
	// The access-control class's table holds only its end row.
	EXPECT_EQ(FindTable("ASecurity")->Rows[0].Name, nullptr);
	EXPECT_EQ(Narrow(GEngineAActorNatives[0].Name), "intAActorexecError");
	EXPECT_EQ(Narrow(GCoreUCommandletNatives[0].Name), "intUCommandletexecMain");
}

TEST(NativeTables, ALookupAnswersOnlyItsOwnBuiltRowsByExactName)
{
	EnsureNatives();
	for (const FTableInfo& T : GTables)
	{
		for (const FNativeTableRow* Row = T.Rows; Row->Name; Row++)
		{
			// A built native answers with its row's function; one not
			// built yet answers nothing, so binding it fails.
			void* Found = T.Lookup(Row->Name);
			EXPECT_EQ(Found, Row->Func ? const_cast<Native*>(&Row->Func) : nullptr) << Narrow(Row->Name);
			// Letter case matters.
			FString Lower(Row->Name);
			for (TCHAR* P = const_cast<TCHAR*>(*Lower); *P; P++)
				*P = appToLower(*P);
			EXPECT_EQ(T.Lookup(*Lower), nullptr) << Narrow(Row->Name);
		}
		// Every table holds only its own class's rows; none holds Object's,
		// a poll function or a class finder's name; none crashes on null.
		EXPECT_EQ(T.Lookup(TEXT("intUObjectexecIsA")), nullptr) << T.Class;
		EXPECT_EQ(T.Lookup(TEXT("intAActorexecPollSleep")), nullptr) << T.Class;
		EXPECT_EQ(T.Lookup(TEXT("autoclassAActor")), nullptr) << T.Class;
		EXPECT_EQ(T.Lookup(TEXT("")), nullptr) << T.Class;
		EXPECT_EQ(T.Lookup(nullptr), nullptr) << T.Class;
	}
	EXPECT_NE(FindCoreUObjectNative(TEXT("intUObjectexecIsA")), nullptr);
	EXPECT_EQ(FindCoreUObjectNative(TEXT("intuobjectexecisa")), nullptr);
	// The token handlers reached by number only have no rows.
	for (const TCHAR* Name : {TEXT("intUObjectexecDebugInfo"), TEXT("intUObjectexecDelegateFunction"),
	                          TEXT("intUObjectexecDelegateProperty")})
		EXPECT_EQ(FindCoreUObjectNative(Name), nullptr) << Narrow(Name);
}

TEST(NativeTables, LookupsAreFoundByTheirNamesInSlotOrder)
{
	INT Count = 0;
	const FCatalogueLookup* Lookups = appCatalogueLookups(Count);
	ASSERT_EQ(Count, 69);
	EXPECT_EQ(Lookups[0].Func, &FindCoreUObjectNative);
	EXPECT_EQ(Lookups[1].Func, &FindCoreUCommandletNative);
	EXPECT_EQ(Lookups[16].Func, &FindEngineASecurityNative);
	for (INT i = 0; i < Count; i++)
		EXPECT_EQ(appFindCatalogueLookup(Lookups[i].Name), Lookups[i].Func) << Narrow(Lookups[i].Name);
	EXPECT_EQ(Narrow(Lookups[9].Name), "FindEngineAActorNative");
	EXPECT_EQ(Narrow(Lookups[65].Name), "FindVAzarUxUtilNative");
	EXPECT_EQ(appFindCatalogueLookup(TEXT("findengineaactornative")), nullptr);
	EXPECT_EQ(appFindCatalogueLookup(TEXT("FindEngineUEngineNative")), nullptr);
	EXPECT_EQ(appFindCatalogueLookup(nullptr), nullptr);
}
