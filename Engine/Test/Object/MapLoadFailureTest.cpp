// A map load whose packages fail their check, through a headless client:
// the old level stays, the failure is shown once (the disconnect menu for a
// live server connection, with nothing left in the error text; the main
// menu from the entry level; the plain progress text otherwise), and what
// the check opened of the server's first package is closed again.
#include "HeadlessClient.h"
#include "Level/LevelTestSupport.h"
#include "NetTestKit.h"
#include "PackageTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrHeadless;

namespace
{
typedef std::vector<std::string> FLines;

class FMapLoadFailureTest : public ZrPkgTest::FPackageFixture
{
protected:
	FHeadlessSetup* S = nullptr;
	ULevel* Level = nullptr;
	// (Held apart: the fixture's destructor is noexcept, an array's is not.)
	TArray<FString>* SavedPaths = nullptr;
	DWORD SavedDebugFlags = 0;
	UBOOL SavedSysCreated = 0;
	static INT Counter;

	void SetUp() override
	{
		FPackageFixture::SetUp();
		S = new FHeadlessSetup();
		ZrNetTest::EnsureNetObjects();
		UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LoadFailLevel%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
		S->Engine->MainMenuClass = TEXT("Pkg.MainMenu");
		S->Engine->DisconnectMenuClass = TEXT("Pkg.Disconnect");
		SavedPaths = new TArray<FString>(GPackageSearchPaths.Paths);
		GPackageSearchPaths.Paths.Empty();
		GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir.Root.c_str())) + TEXT("/*.q"));
		// The failure's Debug line is read (named lines pass, as in the
		// running program).
		SavedSysCreated = GSysCreated;
		GSysCreated = 1;
		FName Debug(NAME_Debug);
		SavedDebugFlags = Debug.GetFlags() & RF_Suppress;
		Debug.ClearFlags(RF_Suppress);
	}
	void TearDown() override
	{
		FName(NAME_Debug).SetFlags(SavedDebugFlags);
		GSysCreated = SavedSysCreated;
		GPackageSearchPaths.Paths = *SavedPaths;
		delete SavedPaths;
		S->Engine->GLevel = S->Engine->GEntry = nullptr;
		Level->RemoveFromRoot();
		delete S;
		FPackageFixture::TearDown();
	}
	// The failure text "UrlFailed" as the player is shown it.
	static std::string Failed()
	{
		const TCHAR* Text = LocalizeError(TEXT("UrlFailed"), TEXT("Core"));
		return Narrow(*Text ? Text : TEXT("UrlFailed"));
	}
	static bool HasLine(const FLines& Lines, const std::string& Line)
	{
		for (const std::string& L : Lines)
			if (L == Line)
				return true;
		return false;
	}
	static std::string Joined(const FLines& Lines)
	{
		std::string All;
		for (const std::string& L : Lines)
			All += L + "\n";
		return All;
	}
};
INT FMapLoadFailureTest::Counter = 0;
} // namespace

// A local map that is not there: from the entry level the main menu comes
// up with the error, elsewhere the progress text shows it; the error text
// stays for the caller and the old level stays current.
TEST_F(FMapLoadFailureTest, ALocalMapThatFailsKeepsTheOldLevelAndShowsTheError)
{
	struct FCase
	{
		const char* Name;
		UBOOL bFromEntry;
	} Cases[] = {{"from the entry level", 1}, {"from another level", 0}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UGameEngine* E = S->Engine;
		E->GLevel = Level;
		E->GEntry = C.bFromEntry ? Level : nullptr;
		Log().clear();
		FString Error;
		FLines Logged;
		ULevel* Loaded;
		{
			ZrTest::FLogCapture Capture;
			Loaded = E->LoadMap(FURL(nullptr, TEXT("NoSuchMapAnywhere"), TRAVEL_Absolute), nullptr, nullptr, Error);
			Logged = Capture.NarrowLines();
		}
		EXPECT_EQ(Loaded, nullptr);
		EXPECT_EQ(E->GLevel, Level);
		ASSERT_NE(Narrow(*Error), "");
		const std::string Text = Narrow(*Error);
		if (C.bFromEntry)
		{
			EXPECT_TRUE(HasLine(Log(), "ProgressCommand 'menu:Pkg.MainMenu' '" + Failed() + "' '" + Text + "'"))
			    << Joined(Log());
			bool bLogged = false;
			for (const std::string& L : Logged)
				bLogged = bLogged || L.find("SetProgress LoadMap Had error '" + Text + "'") != std::string::npos;
			EXPECT_TRUE(bLogged) << Joined(Logged);
		}
		else
		{
			EXPECT_TRUE(HasLine(Log(), "SetProgressMessage 0 '" + Failed() + "' 255,255,255,255")) << Joined(Log());
			EXPECT_TRUE(HasLine(Log(), "SetProgressMessage 1 '" + Text + "' 255,255,255,255")) << Joined(Log());
		}
		for (const std::string& L : Log())
			EXPECT_EQ(L.find("menu:Pkg.Disconnect"), std::string::npos) << L;
	}
}

// A server's map whose second package is missing: the disconnect menu shows
// the failure, the caller gets no error text to show again, and the first
// package, opened by the check, has no loader left.
TEST_F(FMapLoadFailureTest, AServersMapThatFailsWhileConnectedShowsTheDisconnectMenuOnce)
{
	ZrPkgTest::FTestPackage First;
	const INT Core = First.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT Buffer = First.Import(TEXT("Core"), TEXT("Class"), Core, TEXT("TextBuffer"));
	First.Export(Buffer, 0, 0, TEXT("Note"), First.TextBufferData());
	Dir.Save("LoadFailFirst.q", First.Write());

	ZrNetTest::FTestWire Wire;
	ZrNetTest::FTestNotify Notify;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, &Notify, 0, Connection);
	ASSERT_NE(Connection->PackageMap, nullptr);
	UPackage* FirstPkg = UObject::CreatePackage(nullptr, TEXT("LoadFailFirst"));
	FPackageInfo Known;
	Known.Package = FirstPkg;
	Known.Guid = First.Guid;
	FPackageInfo Missing;
	Missing.Package = UObject::CreatePackage(nullptr, TEXT("LoadFailGone"));
	Missing.Guid = FGuid{9, 9, 9, 9};
	Connection->PackageMap->List.AddItem(Known);
	Connection->PackageMap->List.AddItem(Missing);
	UPendingLevel* Pending =
	    static_cast<UPendingLevel*>(UObject::StaticConstructObject(UNetPendingLevel::StaticClass()));
	Pending->NetDriver = Driver;

	UGameEngine* E = S->Engine;
	E->GLevel = E->GEntry = Level;
	Log().clear();
	FString Error = TEXT("left over");
	FLines Logged;
	ULevel* Loaded;
	{
		ZrTest::FLogCapture Capture;
		Loaded = E->LoadMap(FURL(nullptr, TEXT("LoadFailGone"), TRAVEL_Absolute), Pending, nullptr, Error);
		Logged = Capture.NarrowLines();
	}
	EXPECT_EQ(Loaded, nullptr);
	EXPECT_EQ(E->GLevel, Level);
	EXPECT_EQ(Narrow(*Error), "");
	std::string Shown;
	for (const std::string& L : Logged)
		if (L.find("SetProgress LoadMap Had error while connected '") != std::string::npos)
			Shown = L.substr(L.find('\'') + 1, L.rfind('\'') - L.find('\'') - 1);
	ASSERT_NE(Shown, "") << Joined(Logged);
	EXPECT_TRUE(HasLine(Log(), "ProgressCommand 'menu:Pkg.Disconnect' '" + Failed() + "' '" + Shown + "'"))
	    << Joined(Log());
	for (const std::string& L : Log())
		EXPECT_EQ(L.find("menu:Pkg.MainMenu"), std::string::npos) << L;
	for (INT i = 0; i < UObject::GetLoaderCount(); i++)
		EXPECT_NE(UObject::GetLoader(i)->LinkerRoot, FirstPkg);

	Pending->NetDriver = nullptr;
	appNetDestroyObject(Driver);
	appNetDestroyObject(Pending);
}
