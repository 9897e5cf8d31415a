// The program's catalogue of native classes and its registration.
#include "ZrLaunch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{
std::string Narrow(const TCHAR* S)
{
	std::string Out;
	for (; S && *S; S++)
		Out += char(*S & 0xff);
	return Out;
}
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
	EXPECT_EQ(Count, 379);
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
	EXPECT_EQ(First.ClassesListed, 379);
	EXPECT_EQ(First.LookupsListed, 69);
	EXPECT_EQ(First.ClassesRegistered, Second.ClassesRegistered);
	EXPECT_EQ(First.LookupsEntered, Second.LookupsEntered);
	EXPECT_GE(First.ClassesRegistered, 1);
	EXPECT_GE(First.LookupsEntered, 1);
	for (INT i = First.LookupsEntered; i < NATIVE_LOOKUP_SLOTS; i++)
		EXPECT_EQ(GNativeLookupFuncs[i], nullptr) << i;
	// Core's lookup still answers after the table was cleared.
	EXPECT_NE(UObject::GetTransientPackage()->GetDllExport(TEXT("autoclassUObject"), 0), nullptr);
	printf("Native registration: %d of %d classes, %d of %d lookup functions linked\n", First.ClassesRegistered,
	       First.ClassesListed, First.LookupsEntered, First.LookupsListed);
}
