// The program's catalogue of native classes and its registration.
#include "TestSupport.h"
#include "ZrGameInterface.h"
#include "ZrGameNatives.h"
#include "ZrLaunch.h"
#include "ZrNativeCatalogue.h"
#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
using ZrTest::Narrow;
void EnsureObjects()
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	if (!UObject::GetInitialized())
	{
		RegisterCoreClasses();
		UObject::StaticInit();
	}
}
} // namespace

TEST(NativeCatalogue, ListsEveryClassOnceInPackageOrder)
{
	INT Count = 0;
	const FNativeCatalogueEntry* Catalogue = appNativeCatalogue(Count);
	// The engine packages' 379 classes and the project's stand-in network
	// device.
	EXPECT_EQ(Count, 380);
	std::set<std::string> Names, Lookups;
	static const char* const Order[] = {"Engine",     "SDLDrv", "Fire", "ALAudio", "OpenGLDrv",
	                                    "IpDrv",      "RIraradede", "VAzar", "UWeb", "Skirvane"};
	INT Package = 0;
	for (INT i = 0; i < Count; i++)
	{
		EXPECT_TRUE(Names.insert(Narrow(Catalogue[i].NameCPP)).second) << Narrow(Catalogue[i].NameCPP);
		while (Package < 10 && Narrow(Catalogue[i].Package) != Order[Package])
			Package++;
		ASSERT_LT(Package, 10) << "package out of order at " << i;
		if (Catalogue[i].LookupName)
		{
			EXPECT_TRUE(Lookups.insert(Narrow(Catalogue[i].LookupName)).second);
		}
	}
	// 67 lookup functions of the packages, with Core's two: 69.
	EXPECT_EQ(Lookups.size(), 67u);
	EXPECT_EQ(Narrow(Catalogue[0].NameCPP), "UEngine");
}

TEST(NativeCatalogue, EveryLinkedClassIsInTheCatalogue)
{
	INT Count = 0;
	const FNativeCatalogueEntry* Catalogue = appNativeCatalogue(Count);
	const FNativePackageInfo* Engine = appLinkedPackage(TEXT("Engine"));
	ASSERT_NE(Engine, nullptr);
	for (INT c = 0; c < Engine->NumClasses; c++)
	{
		INT Found = 0;
		for (INT i = 0; i < Count; i++)
			Found += appStrcmp(Catalogue[i].NameCPP, Engine->Classes[c].NameCPP) == 0;
		EXPECT_EQ(Found, 1) << Narrow(Engine->Classes[c].NameCPP);
	}
}

TEST(NativeCatalogue, RegistrationReportsWhatIsLinked)
{
	EnsureObjects();
	const FNativeRegistrationResult First = appRegisterNatives();
	const INT Objects = UObject::GetObjectTableSize();
	const FNativeRegistrationResult Second = appRegisterNatives();
	// A second registration creates no second class object.
	EXPECT_EQ(UObject::GetObjectTableSize(), Objects);
	EXPECT_EQ(First.ClassesListed, 380);
	EXPECT_EQ(First.LookupsListed, 69);
	EXPECT_EQ(First.ClassesRegistered, Second.ClassesRegistered);
	EXPECT_EQ(First.LookupsEntered, Second.LookupsEntered);
	EXPECT_GE(First.ClassesRegistered, 1);
	EXPECT_EQ(First.LookupsEntered, 69);
	// Behind the classes' lookups only Core's class finder.
	EXPECT_NE(GNativeLookupFuncs[69], nullptr);
	for (INT i = First.LookupsEntered + 1; i < NATIVE_LOOKUP_SLOTS; i++)
		EXPECT_EQ(GNativeLookupFuncs[i], nullptr) << i;
	// Core's lookup still answers after the table was cleared.
	EXPECT_NE(UObject::GetTransientPackage()->GetDllExport(TEXT("autoclassUObject"), 0), nullptr);
	printf("Native registration: %d of %d classes, %d of %d lookup functions entered\n", First.ClassesRegistered,
	       First.ClassesListed, First.LookupsEntered, First.LookupsListed);
}

// The lookup functions stand in GNativeLookupFuncs in their fixed order,
// whether or not their package's code is linked.
TEST(NativeCatalogue, LookupFunctionsTakeTheirFixedSlots)
{
	EnsureObjects();
	appRegisterNatives();
	static const struct
	{
		INT Slot;
		FNativeLookupFunc Func;
	} Slots[] = {
	    {0, &FindCoreUObjectNative},
	    {1, &FindCoreUCommandletNative},
	    // The Engine module's own lookups of the stream, actor, pawn,
	    // controller and scripted-texture natives it builds win over the
	    // catalogue's tables.
	    {2, &appFindEngineStreamTagNative},
	    {9, &appFindEngineActorNative},
	    {15, &appFindEnginePawnNative},
	    {16, &FindEngineASecurityNative},
	    {17, &appFindEngineScriptedTextureNative},
	    {28, &appFindEnginePlayerControllerNative},
	    {29, &appFindEngineControllerNative},
	    {30, &FindEngineAAIControllerNative},
	    // The game-natives module builds the file log's and xUtil's.
	    {44, &appFindEngineFileLogNative},
	    {45, &FindIpDrvAUdpLinkNative},
	    {51, &FindIpDrvAServerQueryClientNative},
	    // The GUI module builds the multi-component's and the HUD widgets' natives.
	    {52, &appFindGUIMultiComponentNative},
	    {64, &appFindHudBaseNative},
	    {65, &appFindVAzarUxUtilNative},
	    {66, &appFindSkirvaneWeaponNative},
	    {67, &FindUWebUWebResponseNative},
	    {68, &FindUWebUWebRequestNative},
	};
	for (const auto& S : Slots)
		EXPECT_EQ(GNativeLookupFuncs[S.Slot], S.Func) << S.Slot;
	// Every slot of the 69 holds the lookup function of the catalogue's
	// class at that position: the same order as the catalogue's lookups.
	INT Count = 0;
	const FCatalogueLookup* Lookups = appCatalogueLookups(Count);
	ASSERT_EQ(Count, 69);
	// The catalogue lists UWeb before Skirvane; their slots are the other
	// way round.
	// A linked package's own lookup takes its class's slot.
	for (INT i = 0; i < 66; i++)
	{
		FNativeLookupFunc Expected = Lookups[i].Func;
		for (const FNativePackageInfo* Linked :
		     {appLinkedPackage(TEXT("Engine")), appLinkedPackage(TEXT("OpenGLDrv")), &appGameNativesPackageInfo(),
		      &appGameInterfacePackageInfo(), &appVAzarPackageInfo()})
			if (const FNativeLookupInfo* Own = Linked ? Linked->FindLookup(Lookups[i].Name) : nullptr)
				Expected = Own->Func;
		EXPECT_EQ(GNativeLookupFuncs[i], Expected) << Narrow(Lookups[i].Name);
	}
	// The material natives are the Engine package's own.
	EXPECT_EQ(GNativeLookupFuncs[12], &appFindEngineMaterialNative);
	// The vehicle-mode module builds the weapon's natives.
	EXPECT_EQ(GNativeLookupFuncs[66], &appFindSkirvaneWeaponNative);
	std::set<FNativeLookupFunc> Distinct(GNativeLookupFuncs, GNativeLookupFuncs + 69);
	EXPECT_EQ(Distinct.size(), 69u);
	EXPECT_EQ(Distinct.count(nullptr), 0u);
}

TEST(NativeCatalogue, NameConstantsAreMadeBetweenTheirNeighbourPackages)
{
	EnsureObjects();
	const FNativeRegistrationResult R = appRegisterNatives();
	INT Count = 0;
	const FNativeCatalogueEntry* Catalogue = appNativeCatalogue(Count);
	ASSERT_GT(R.NamesRIraradedeAt, 0);
	ASSERT_GT(R.NamesSkirvaneAt, 0);
	// After the internet package's last class, at the GUI package's first.
	EXPECT_EQ(Narrow(Catalogue[R.NamesRIraradedeAt - 1].Package), "IpDrv");
	EXPECT_EQ(Narrow(Catalogue[R.NamesRIraradedeAt].Package), "RIraradede");
	// After the web package's last class, at the vehicle-mode package's first.
	EXPECT_EQ(Narrow(Catalogue[R.NamesSkirvaneAt - 1].Package), "UWeb");
	EXPECT_EQ(Narrow(Catalogue[R.NamesSkirvaneAt].Package), "Skirvane");
	// The constants name what they say, first and last of each list.
	EXPECT_EQ(Narrow(*RIRARADEDE_AddBuddy), "AddBuddy");
	EXPECT_EQ(Narrow(*RIRARADEDE_OnClick), "OnClick");
	EXPECT_EQ(Narrow(*RIRARADEDE_ValidSelectionAt), "ValidSelectionAt");
	EXPECT_EQ(Narrow(*SKIRVANE_AttemptFire), "AttemptFire");
	EXPECT_EQ(Narrow(*SKIRVANE_UpdateSparks), "UpdateSparks");
	// Made again, they keep their indices.
	const FName Before = RIRARADEDE_OnClick, Fire = SKIRVANE_AttemptFire;
	appRegisterNatives();
	EXPECT_EQ(RIRARADEDE_OnClick.GetIndex(), Before.GetIndex());
	EXPECT_EQ(SKIRVANE_AttemptFire.GetIndex(), Fire.GetIndex());
}
