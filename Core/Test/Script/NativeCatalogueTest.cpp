// The catalogue of the engine packages' natives: its shape, its numbers,
// and a report of every native this build does not have in place yet.
#include "NativesMathSupport.h"
#include "ZrScriptCalls.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

using namespace ZrNativesTest;
using ZrObjTest::Narrow;

namespace
{
TEST(NativeCatalogue, ListsEveryNativeOnceWithItsNumber)
{
	INT Count = 0;
	const FNativeCatalogueRow* Rows = appNativeFunctionCatalogue(Count);
	ASSERT_GT(Count, 0);
	std::set<std::string> Names;
	std::map<INT, std::string> Numbers;
	INT Numbered = 0, ByName = 0, Polls = 0;
	std::map<std::string, std::pair<INT, INT>> PerPackage;
	for (INT i = 0; i < Count; i++)
	{
		const FNativeCatalogueRow& R = Rows[i];
		const std::string Name = Narrow(appNativeRowName(R));
		EXPECT_TRUE(Names.insert(Name).second) << Name;
		if (R.Number >= 0)
		{
			Numbered++;
			EXPECT_GE(R.Number, EX_FirstNative) << Name;
			EXPECT_LT(R.Number, EX_Max) << Name;
			EXPECT_TRUE(Numbers.emplace(R.Number, Name).second) << Name << " shares " << R.Number;
			PerPackage[Narrow(R.Package)].first++;
		}
		else
		{
			ByName++;
			EXPECT_FALSE(R.PollOnly) << Name;
			PerPackage[Narrow(R.Package)].second++;
		}
		Polls += R.PollOnly;
	}
	EXPECT_EQ(Numbered, 132);
	EXPECT_EQ(ByName, 336);
	EXPECT_EQ(Polls, 8);
	// Per package: numbered, by name.
	EXPECT_EQ(PerPackage["Core"], std::make_pair(0, 1));
	EXPECT_EQ(PerPackage["RIraradede"], std::make_pair(16, 45));
	EXPECT_EQ(PerPackage["VAzar"], std::make_pair(3, 1));
	EXPECT_EQ(PerPackage["IpDrv"], std::make_pair(0, 32));
	EXPECT_EQ(PerPackage["UWeb"], std::make_pair(0, 11));
	EXPECT_EQ(PerPackage["Skirvane"], std::make_pair(0, 1));
	// The engine's numbered natives, with the canvas, cache and latent
	// poll functions; by name without the two of the access-control class.
	EXPECT_EQ(PerPackage["Engine"], std::make_pair(113, 245));
	EXPECT_EQ(Narrow(appNativeRowName(Rows[0])), "intUCommandletexecMain");

	// Two classes may share a function name; the row names keep them apart.
	EXPECT_TRUE(Names.count("intAUdpLinkexecSendText") && Names.count("intATcpLinkexecSendText"));
	EXPECT_TRUE(Names.count("intUGUIListexecSortList") && Names.count("intUGUITreeListexecSortList"));
	EXPECT_EQ(Numbers[256], "intAActorexecSleep");
	EXPECT_EQ(Numbers[3971], "intAActorexecAutonomousPhysics");
	EXPECT_EQ(Numbers[384], "intAActorexecPollSleep");
}

TEST(NativeCatalogue, NumbersNeverCollideWithObjectNatives)
{
	EnsureNatives();
	INT Count = 0;
	const FNativeCatalogueRow* Rows = appNativeFunctionCatalogue(Count);
	for (auto List : {&ZrCastNatives, &ZrMathNatives, &ZrObjectLibraryNatives})
	{
		INT N = 0;
		const FObjectNativeEntry* E = List(N);
		for (INT i = 0; i < N; i++)
			for (INT r = 0; r < Count; r++)
				if (E[i].Number >= 0)
				{
					EXPECT_NE(E[i].Number, Rows[r].Number) << Narrow(E[i].Name);
				}
	}
}

TEST(NativeCatalogue, ReportsEveryNativeNotInPlaceByName)
{
	EnsureNatives();
	TArray<FString> Missing;
	const FNativeCatalogueCounts C = appCheckNativeCatalogue(&Missing);
	EXPECT_EQ(C.Numbered + C.ByName, C.Registered + C.Unregistered);
	EXPECT_EQ(C.Unregistered, Missing.Num());
	// A number that nobody registered holds the filler, so the check sees
	// it as missing: every numbered row is either registered or listed.
	INT Count = 0;
	const FNativeCatalogueRow* Rows = appNativeFunctionCatalogue(Count);
	INT Listed = 0;
	for (INT i = 0; i < Count; i++)
		if (!appIsNativeRegistered(Rows[i]))
		{
			const std::string Want =
			    Narrow(Rows[i].Package) + "." + Narrow(Rows[i].Class) + "." + Narrow(Rows[i].Function);
			ASSERT_LT(Listed, Missing.Num());
			EXPECT_EQ(Narrow(Missing(Listed)).rfind(Want + " (", 0), 0u) << Narrow(Missing(Listed));
			Listed++;
		}
	printf("Native catalogue: %d natives (%d numbered, %d by name), %d in place, %d not built yet\n",
	       C.Numbered + C.ByName, C.Numbered, C.ByName, C.Registered, C.Unregistered);
	for (INT i = 0; i < Missing.Num(); i++)
		printf("  not built: %s\n", Narrow(Missing(i)).c_str());
}

TEST(NativeCatalogue, ARegisteredNativeCountsAsInPlace)
{
	EnsureNatives();
	INT Count = 0;
	const FNativeCatalogueRow* Rows = appNativeFunctionCatalogue(Count);
	// A numbered row is in place exactly when its slot holds something
	// other than the filler; the poll functions too.
	for (INT i = 0; i < Count; i++)
		if (Rows[i].Number >= 0)
		{
			EXPECT_EQ(appIsNativeRegistered(Rows[i]), GNatives[Rows[i].Number] != &ZrExecUndefined);
		}
	// A by-name row is in place when some lookup function answers it.
	const FNativeCatalogueRow Known = {TEXT("Core"), TEXT("UObject"), TEXT("Sin"), -1, 0};
	EXPECT_TRUE(appIsNativeRegistered(Known));
	const FNativeCatalogueRow Unknown = {TEXT("Core"), TEXT("UObject"), TEXT("NoSuchNative"), -1, 0};
	EXPECT_FALSE(appIsNativeRegistered(Unknown));
}
} // namespace

// Natives bound by name are found through the one Object lookup, whichever
// table holds them.
TEST(NativeCatalogue, ObjectLookupFindsEveryTable)
{
	EnsureNatives();
	for (const TCHAR* Name : {TEXT("intUObjectexecOrthoRotation"), TEXT("intUObjectexecQuatProduct"),
	                          TEXT("intUObjectexecAsin"), TEXT("intUObjectexecIsA")})
		EXPECT_NE(FindCoreUObjectNative(Name), nullptr) << appToAnsi(Name);
	EXPECT_EQ(FindCoreUObjectNative(TEXT("intUObjectexecNoSuchNative")), nullptr);
}
