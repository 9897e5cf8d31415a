// The generated device packages System/SDLDrv.q, System/OpenGLDrv.q and
// System/NullDrv.q as the game loads them, over the native classes, in a
// fresh copy of this program: every row of each device's table (and of
// the render device's, in Engine.q) is where the table puts it, and the
// configuration keys of the ini still reach the class defaults and the
// objects made from them once the script sides have replaced the natively
// declared properties.
#include "ChildTests.h"
#include "ObjectTestSupport.h"
#include "IniTestSupport.h"
#include "WindowTestSupport.h"

#include "ZrConfigCacheIni.h"
#include "ZrEngineTables.h"
#include "ZrPackageFind.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string>
#include <vector>

namespace
{
using ZrObjTest::FindProperty;
using ZrObjTest::Narrow;

// Every row of Table is a property of the loaded class Package.Class at
// the table's place, with the row's configuration flag.
void ExpectLayout(const TCHAR* Package, const FMemberTableInfo& T)
{
	const std::string What = Narrow(Package) + "." + Narrow(T.ClassName);
	UPackage* P = FindObject<UPackage>(nullptr, Package);
	ASSERT_NE(P, nullptr) << What;
	UClass* C = FindObject<UClass>(P, T.ClassName + 1);
	ASSERT_NE(C, nullptr) << What;
	EXPECT_NE(C->GetLinker(), nullptr) << What << " was not loaded from the file";
	EXPECT_EQ(C->GetPropertiesSize(), T.Size) << What;
	for (INT i = 0; i < T.Count; i++)
	{
		const FMemberRow& R = T.Rows[i];
		if (R.Kind == EMemberKind::Bits)
			continue;
		const std::string Row = What + "." + Narrow(R.Name);
		UProperty* Prop = FindProperty(C, R.Name);
		ASSERT_NE(Prop, nullptr) << Row;
		EXPECT_EQ(Prop->GetOwnerClass(), C) << Row;
		const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i);
		EXPECT_EQ(Prop->Offset, Place.Offset) << Row;
		EXPECT_EQ((Prop->PropertyFlags & CPF_Config) != 0, (R.Flags & CPF_Config) != 0) << Row;
		if (R.Kind == EMemberKind::Bool)
		{
			EXPECT_EQ(static_cast<UBoolProperty*>(Prop)->BitMask, 1u << Place.Bit) << Row;
		}
	}
}

template <class T>
T* DefaultsOf()
{
	return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}

// Every boolean row's C++ bit (found by its setter in a zeroed block) is
// the word and bit the table gives.
void ExpectBooleans(const FMemberTableInfo& T)
{
	for (INT i = 0; i < T.Count; i++)
	{
		if (T.Rows[i].Kind != EMemberKind::Bool)
			continue;
		const std::string Row = Narrow(T.ClassName) + "." + Narrow(T.Rows[i].Name);
		ASSERT_NE(T.BoolSetters[i], nullptr) << Row;
		std::vector<BYTE> Block(size_t(T.Size), 0);
		T.BoolSetters[i](Block.data());
		const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i);
		DWORD Word = 0;
		appMemcpy(&Word, Block.data() + Place.Offset, 4);
		EXPECT_EQ(Word, 1u << Place.Bit) << Row;
		INT Set = 0;
		for (BYTE B : Block)
			Set += B != 0;
		EXPECT_EQ(Set, 1) << Row;
	}
}

// The ini the child reads: one key of every kind in each device's section.
const char* const GDriverIni = "[SDLDrv.SDLClient]\n"
                               "UseJoystick=True\n"
                               "StartupFullscreen=False\n"
                               "JoystickNumber=3\n"
                               "ScaleJBX=2.5\n"
                               "IgnoreHat=False\n"
                               "AllowUnicodeKeys=True\n"
                               "TextToSpeechFile=speech.txt\n"
                               "WindowedViewportX=800\n"
                               "Brightness=0.25\n"
                               "Decals=True\n"
                               "TextureDetailWorld=Low\n"
                               "[OpenGLDrv.OpenGLRenderDevice]\n"
                               "MaxTextureUnits=3\n"
                               "UseVSync=True\n"
                               "UseVBO=False\n"
                               "ForceCompression=True\n"
                               "LevelOfAnisotropy=4.0\n"
                               "DetailTextures=True\n"
                               "TerrainLOD=9\n"
                               "[NullDrv.NullRenderDevice]\n"
                               "HighDetailActors=True\n"
                               "SkyboxHack=True\n"
                               "TerrainLOD=7\n";

class DriverPackagesChild : public FIniTempHomeTest
{
};
} // namespace

TEST(DriverPackages, BooleansSitWhereTheTablesPutThem)
{
	const FMemberTableInfo* (*const Lists[])(INT&) = {&appSDLDrvMemberTables, &appOpenGLDrvMemberTables,
	                                                  &appNullDrvMemberTables};
	for (auto List : Lists)
	{
		INT Count = 0;
		const FMemberTableInfo* Tables = List(Count);
		for (INT t = 0; t < Count; t++)
			ExpectBooleans(Tables[t]);
	}
	ExpectBooleans(appMemberTableInfo<URenderDevice>(TEXT("URenderDevice")));
	ExpectBooleans(appMemberTableInfo<UClient>(TEXT("UClient")));
}

TEST(DriverPackages, LoadOverTheNativeClasses)
{
	EXPECT_EQ(ZrRunChildTest("DriverPackagesChild.LayoutsAndConfig", {{"ZR_DRIVERS_SYSTEM", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST_F(DriverPackagesChild, LayoutsAndConfig)
{
	const char* Dir = getenv("ZR_DRIVERS_SYSTEM");
	ASSERT_NE(Dir, nullptr);
	WriteInstalled("Korrin.ini", GDriverIni);
	WriteInstalled("User.ini", "");
	FConfigCacheIni* Cache = new FConfigCacheIni();
	Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
	GConfig = Cache;
	appStrcpy(GIni, TEXT("Korrin.ini"));
	appStrcpy(GUserIni, TEXT("User.ini"));
	GIsClient = GIsServer = 1;
	EnsureWindowObjects();

	// Before the packages: the natively declared keys.
	EXPECT_EQ(DefaultsOf<UNullRenderDevice>()->TerrainLOD, 7);
	EXPECT_EQ(DefaultsOf<USDLClient>()->JoystickNumber, 3);

	GPackageSearchPaths.Paths.Empty();
	GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + TEXT("/*.q"));
	for (const TCHAR* Package :
	     {TEXT("Core"), TEXT("Engine"), TEXT("SDLDrv"), TEXT("OpenGLDrv"), TEXT("NullDrv")})
		ASSERT_NE(UObject::LoadPackage(nullptr, Package, LF_NoWarning), nullptr) << Narrow(Package);

	// Layouts: the render device in Engine.q, then each device package.
	ExpectLayout(TEXT("Engine"), appMemberTableInfo<UClient>(TEXT("UClient")));
	INT NumEngine = 0;
	const FMemberTableInfo* EngineTables = appEngineMemberTables(NumEngine);
	UBOOL SawRenderDevice = 0;
	for (INT t = 0; t < NumEngine; t++)
		if (appStrcmp(EngineTables[t].ClassName, TEXT("URenderDevice")) == 0)
		{
			SawRenderDevice = 1;
			ExpectLayout(TEXT("Engine"), EngineTables[t]);
		}
	EXPECT_TRUE(SawRenderDevice);
	const struct
	{
		const TCHAR* Package;
		const FMemberTableInfo* (*Tables)(INT&);
		INT Count;
	} Packages[] = {
	    {TEXT("SDLDrv"), &appSDLDrvMemberTables, 2},
	    {TEXT("OpenGLDrv"), &appOpenGLDrvMemberTables, 1},
	    {TEXT("NullDrv"), &appNullDrvMemberTables, 1},
	};
	for (const auto& P : Packages)
	{
		INT Count = 0;
		const FMemberTableInfo* Tables = P.Tables(Count);
		EXPECT_EQ(Count, P.Count) << Narrow(P.Package);
		for (INT t = 0; t < Count; t++)
			ExpectLayout(P.Package, Tables[t]);
	}
	// The viewport lives in its client.
	EXPECT_EQ(USDLViewport::StaticClass()->ClassWithin, USDLClient::StaticClass());

	// The keys reach the class defaults the script sides made.
	const USDLClient* Client = DefaultsOf<USDLClient>();
	EXPECT_TRUE(Client->UseJoystick);
	EXPECT_FALSE(Client->StartupFullscreen);
	EXPECT_EQ(Client->JoystickNumber, 3);
	EXPECT_FLOAT_EQ(Client->ScaleJBX, 2.5f);
	EXPECT_TRUE(Client->AllowUnicodeKeys);
	EXPECT_EQ(Narrow(*Client->TextToSpeechFile), "speech.txt");
	// The viewport manager's keys, in Engine.q, in the client's section.
	EXPECT_EQ(Client->WindowedViewportX, 800);
	EXPECT_FLOAT_EQ(Client->Brightness, 0.25f);
	EXPECT_TRUE(Client->Decals);
	EXPECT_EQ(Client->TextureDetailWorld, 6);
	// and to objects made from them; a client made after the load still
	// knows the detail enumeration.
	UObject* Transient = UObject::GetTransientPackage();
	USDLClient* Made = ConstructObject<USDLClient>(USDLClient::StaticClass(), Transient);
	EXPECT_EQ(Made->WindowedViewportX, 800);
	EXPECT_EQ(Made->JoystickNumber, 3);
	EXPECT_EQ(Made->GetTextureLODBias(LODSET_World), 2);
	UNullRenderDevice* Null = ConstructObject<UNullRenderDevice>(UNullRenderDevice::StaticClass(), Transient);
	EXPECT_TRUE(Null->HighDetailActors);
	EXPECT_TRUE(Null->SkyboxHack);
	EXPECT_FALSE(Null->DetailTextures);
	EXPECT_EQ(Null->TerrainLOD, 7);
	EXPECT_EQ(Null->RenderInterface.RenDev, Null);
	UOpenGLRenderDevice* GL = ConstructObject<UOpenGLRenderDevice>(UOpenGLRenderDevice::StaticClass(), Transient);
	EXPECT_EQ(GL->MaxTextureUnits, 3);
	EXPECT_TRUE(GL->UseVSync);
	EXPECT_FALSE(GL->UseVBO);
	EXPECT_TRUE(GL->ForceCompression);
	EXPECT_FLOAT_EQ(GL->LevelOfAnisotropy, 4.f);
	EXPECT_TRUE(GL->DetailTextures);
	EXPECT_EQ(GL->TerrainLOD, 9);
	EXPECT_TRUE(GL->SupportsCubemaps);
	EXPECT_NE(GL->ResourceHash, nullptr);

	// A changed setting is saved under its key again.
	GL->MaxTextureUnits = 5;
	GL->SaveConfig();
	INT Saved = 0;
	EXPECT_TRUE(GConfig->GetInt(TEXT("OpenGLDrv.OpenGLRenderDevice"), TEXT("MaxTextureUnits"), Saved, GIni));
	EXPECT_EQ(Saved, 5);
	GL->ConditionalDestroy();
	Null->ConditionalDestroy();
	Made->ConditionalDestroy();
	ZrEndChild();
}
