// The client's side of the login: the pending level's answers to the
// server's lines on the in-memory test transport, its package list, its
// download managers and the checks on names a server sends.
#include "EngineTestSupport.h"
#include "HeadlessClient.h"
#include "NetTestKit.h"
#include "TestSupport.h"
#include "ZrLoginRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrNetTest;

namespace
{
using ZrTest::Narrow;

// Joins a pending level to the client end of a connected test pair. A test sends lines from the
// server end and then reads the pending level's state, or the answers collected in
// ServerNotify.Texts.
class FNetPendingLevelTest : public testing::Test
{
protected:
	FTestPair* P = nullptr;
	UGameEngine* Engine = nullptr;
	UNetPendingLevel* Pending = nullptr;

	void SetUp() override
	{
		EnsureNetObjects();
		appInitEngineNames();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		// Rooted, like the pending level below, so that a garbage collection during a test cannot
		// take it.
		Engine->AddToRoot();
		P = new FTestPair;
		Pending = ConstructObject<UNetPendingLevel>(UNetPendingLevel::StaticClass(), UObject::GetTransientPackage());
		Pending->AddToRoot();
		Pending->Engine = Engine;
		Pending->URL = FURL(nullptr, TEXT("127.0.0.1:7777/TestMap?Name=Probe"), TRAVEL_Absolute);
		// Two game options (the parser would keep one of them).
		Pending->URL.Op.AddItem(FString(TEXT("game=A.B")));
		Pending->URL.Op.AddItem(FString(TEXT("Password=secret")));
		Pending->URL.Op.AddItem(FString(TEXT("GAME=C.D")));
		// The link goes both ways: the pending level uses the driver, and the driver reports the
		// lines it receives to the pending level through Notify.
		Pending->NetDriver = P->ClientDriver;
		P->ClientDriver->Notify = Pending;
		P->ClientDriver->AllowDownloads = 1;
		// The client's first line opens the server's end of channel 0.
		P->ClientSide->Logf(TEXT("HELLO REVISION=0 MINVER=3140 VER=3183"));
		Run();
		// Drops what the handshake sent, so that a test sees only the answers to its own lines.
		P->ServerNotify.Texts.Empty();
	}
	void TearDown() override
	{
		// The driver belongs to the pair, so it is detached before the pending level is destroyed
		// and goes away with the pair afterwards.
		Pending->NetDriver = nullptr;
		Pending->RemoveFromRoot();
		appNetDestroyObject(Pending);
		delete P;
		Engine->RemoveFromRoot();
	}
	void Run()
	{
		// Five ticks of 0.05 seconds, enough for a line to reach the client and for its answer to
		// come back.
		for (int i = 0; i < 5; i++)
			P->Tick(0.05f);
	}
	// The server sends the lines; the pending level reads them.
	void Serve(std::initializer_list<const TCHAR*> Lines)
	{
		// Sent through "%s" so that a percent sign in a line is plain text and not a format.
		for (const TCHAR* L : Lines)
			P->ServerSide->Logf(TEXT("%s"), L);
		P->ServerSide->FlushNet();
		Run();
	}
	// Looked up on each call, because the tests that call TearDown and SetUp again get a new pair
	// and with it a new list.
	TArray<FPackageInfo>& List() { return P->ClientSide->PackageMap->List; }
};
} // namespace

TEST_F(FNetPendingLevelTest, ChallengeIsAnsweredWithNetSpeedAndLogin)
{
	Serve({TEXT("CHALLENGE VER=3183 CHALLENGE=77 STATS=0 GZ=9")});
	// Exactly two answers, with the speed ahead of the login.
	ASSERT_EQ(P->ServerNotify.Texts.Num(), 2);
	EXPECT_EQ(Narrow(*P->ServerNotify.Texts(0)), "NETSPEED " + std::to_string(P->ClientSide->NetSpeed));
	const std::string Login = Narrow(*P->ServerNotify.Texts(1));
	// No host, and the last "game=" option dropped.
	const std::string Head = "LOGIN RESPONSE=" + std::to_string(Engine->ChallengeResponse(77)) + " URL=";
	const std::string Tail = "TestMap?Name=Probe?game=A.B?Password=secret";
	EXPECT_EQ(Login.rfind(Head, 0), 0u) << Login;
	// Keeps the subtraction in the next check from wrapping round when the login is shorter than
	// the expected tail.
	ASSERT_GE(Login.size(), Tail.size());
	EXPECT_EQ(Login.substr(Login.size() - Tail.size()), Tail) << Login;
	EXPECT_EQ(Login.find("127.0.0.1"), std::string::npos) << Login;
	EXPECT_EQ(P->ClientSide->Challenge, 77);
	EXPECT_EQ(P->ClientSide->NegotiatedVersion, 3183);
	EXPECT_EQ(P->ClientSide->PackageCheckKey, 9);
	// SEC defaults to 1 and stays with the connection.
	EXPECT_EQ(P->ClientSide->bServerChecksPackages, 1);
	EXPECT_FALSE(Engine->bCheatProtection);
	// A second challenge on the same connection replaces the first one's values.
	Serve({TEXT("CHALLENGE VER=3183 CHALLENGE=78 SEC=0 GZ=300")});
	EXPECT_EQ(P->ClientSide->bServerChecksPackages, 0);
	// Only the low byte of the key is kept: 300 becomes 44.
	EXPECT_EQ(P->ClientSide->PackageCheckKey, 300 & 0xff);
}

TEST_F(FNetPendingLevelTest, UsesLines)
{
	Serve({TEXT("USES GUID=00000001000000020000000300000004 PKG=First FLAGS=1 SIZE=100 GEN=2 FNAME=First.q"),
	       TEXT("USES GUID=00000001000000020000000300000004 PKG=First FLAGS=1 SIZE=100 GEN=2 FNAME=First.q"),
	       TEXT("USES GUID=ABC PKG=Short"),
	       TEXT("USES PKG=A123456789B123456789C123456789D123456789E123456789F123456789G123456789 FNAME=x.krv")});
	// One entry for each line: a repeated line is not merged, and a malformed GUID does not reject
	// its line.
	ASSERT_EQ(List().Num(), 4);
	EXPECT_EQ(List()(0).Guid, FGuid(1, 2, 3, 4));
	EXPECT_EQ(List()(0).RemoteGeneration, 2);
	EXPECT_EQ(List()(0).FileSize, 100);
	EXPECT_EQ(List()(0).DownloadSize, 100);
	EXPECT_EQ(List()(0).PackageFlags, 1u);
	EXPECT_EQ(Narrow(*List()(0).FileName), "First.q");
	// Both entries name the same package, so they share one package object.
	EXPECT_EQ(List()(1).Package, List()(0).Package);
	// "ABC" is too short for a GUID, and the entry is left with the default one.
	EXPECT_EQ(List()(2).Guid, FGuid());
	// The name sent has 70 characters and is cut to 63.
	EXPECT_EQ(Narrow(List()(3).Package->GetName()).size(), 63u);
	EXPECT_EQ(Pending->Error.Len(), 0);
}

// A server lists at most 1024 packages: the 1025th USES fails the connect
// and adds nothing.
TEST_F(FNetPendingLevelTest, UsesLinesAreCapped)
{
	// 32 batches of 32 lines, each flushed and ticked before the next, so that the lines cross in
	// portions and not all at once.
	for (INT Batch = 0; Batch < 1024 / 32; Batch++)
	{
		// i + 1 fills the first 8 digits of the GUID, which makes each one different and none all
		// zeros.
		for (INT i = Batch * 32; i < (Batch + 1) * 32; i++)
			P->ServerSide->Logf(
			    TEXT("USES GUID=%08X000000000000000000000000 PKG=CapPkg%i FLAGS=1 SIZE=10 FNAME=CapPkg%i.q"), i + 1, i,
			    i);
		P->ServerSide->FlushNet();
		Run();
	}
	ASSERT_EQ(List().Num(), 1024);
	EXPECT_EQ(Pending->Error.Len(), 0);
	EXPECT_NE(P->ClientSide->State, USOCK_Closed);
	Serve({TEXT("USES GUID=FFFFFFFF000000000000000000000000 PKG=CapPkgLast FLAGS=1 SIZE=10 FNAME=CapPkgLast.q")});
	EXPECT_EQ(List().Num(), 1024);
	// The refusal shows in three places: the list keeps its length, the error text is set and the
	// connection is closed.
	EXPECT_NE(Pending->Error.Len(), 0);
	EXPECT_EQ(P->ClientSide->State, USOCK_Closed);
}

TEST_F(FNetPendingLevelTest, NamesFromTheServerAreChecked)
{
	// Covers parent directories, a foreign or doubled extension, an absolute path, an empty
	// package name and a negative generation, then the same kind of fault in the map name of a
	// WELCOME.
	const TCHAR* const Bad[] = {
	    TEXT("USES PKG=../Evil FNAME=Evil.q"),
	    TEXT("USES PKG=Evil FNAME=../Evil.q"),
	    TEXT("USES PKG=Evil FNAME=Evil.so"),
	    TEXT("USES PKG=Evil FNAME=Evil.q.q"),
	    TEXT("USES PKG=Evil FNAME=/tmp/Evil.q"),
	    TEXT("USES PKG= FNAME=Evil.q"),
	    TEXT("USES PKG=Evil GEN=-1"),
	    TEXT("WELCOME LEVEL=../Maps/Evil GAME= LONE=0"),
	    TEXT("WELCOME LEVEL=Evil.krv GAME= LONE=0"),
	};
	for (const TCHAR* Line : Bad)
	{
		// A refused line leaves its error behind, so each line gets a new pair and a new pending
		// level. Otherwise a later line could pass on the error of an earlier one.
		TearDown();
		SetUp();
		Serve({Line});
		EXPECT_NE(Pending->Error.Len(), 0) << Narrow(Line);
		EXPECT_EQ(List().Num(), 0) << Narrow(Line);
		EXPECT_FALSE(Pending->bWelcomed) << Narrow(Line);
	}
	// Hyphens and underscores are allowed in a name, and an empty file name is accepted where an
	// empty package name is not.
	const TCHAR* const Good[] = {TEXT("USES PKG=Good_Name-2 FNAME=Good_Name-2.krv"), TEXT("USES PKG=Good FNAME=")};
	for (const TCHAR* Line : Good)
	{
		TearDown();
		SetUp();
		Serve({Line});
		EXPECT_EQ(Pending->Error.Len(), 0) << Narrow(Line);
		EXPECT_EQ(List().Num(), 1) << Narrow(Line);
	}
	// The extension is matched in any case, and neither a name without an extension nor an
	// extension without a name will do.
	EXPECT_TRUE(appIsNetPackageFileName(TEXT("Map.KRV")));
	EXPECT_FALSE(appIsNetPackageFileName(TEXT("Map")));
	EXPECT_FALSE(appIsNetPackageFileName(TEXT(".q")));
}

TEST_F(FNetPendingLevelTest, DownloadManagers)
{
	// Compared with the count before, because the connection may already hold entries of its own.
	const INT Before = P->ClientSide->DownloadInfo.Num();
	// The first class does not exist and the second is no download class; both are passed over,
	// and only the third adds an entry.
	Serve({TEXT("DLMGR CLASS=Engine.NoSuchDownload PARAMS=x COMPRESSION=1"),
	       TEXT("DLMGR CLASS=Core.Object PARAMS=x COMPRESSION=1"),
	       TEXT("DLMGR CLASS=Engine.ChannelDownload PARAMS=a,b COMPRESSION=True")});
	ASSERT_EQ(P->ClientSide->DownloadInfo.Num(), Before + 1);
	const FDownloadInfo& Info = P->ClientSide->DownloadInfo.Last();
	EXPECT_EQ(Info.Class, UChannelDownload::StaticClass());
	// The parameter text ends at the comma, so "a,b" arrives as "a".
	EXPECT_EQ(Narrow(*Info.Params), "a");
	EXPECT_TRUE(Info.Compression);
	// Twelve more lines would exceed the limit by far; the list stops at 8 entries.
	for (int i = 0; i < 12; i++)
		Serve({TEXT("DLMGR CLASS=Engine.ChannelDownload PARAMS=p COMPRESSION=0")});
	EXPECT_EQ(P->ClientSide->DownloadInfo.Num(), 8);
}

TEST_F(FNetPendingLevelTest, WelcomeFindsMissingPackages)
{
	// Nothing missing: welcomed, the map and game taken from the line.
	Serve({TEXT("WELCOME LEVEL=OtherMap GAME=TestGame.TestGame LONE=0")});
	EXPECT_TRUE(Pending->bWelcomed);
	EXPECT_FALSE(Pending->bLone);
	EXPECT_EQ(Pending->PendingFiles, 0);
	EXPECT_EQ(Narrow(*Pending->URL.Map), "OtherMap");
	EXPECT_TRUE(Pending->URL.HasOption(TEXT("GAME=TestGame.TestGame")));

	// Three missing packages, the second may not be downloaded.
	TearDown();
	SetUp();
	Serve({TEXT("USES GUID=11111111111111111111111111111111 PKG=LoginMissingA FLAGS=1 FNAME=LoginMissingA.q"),
	       TEXT("USES GUID=22222222222222222222222222222222 PKG=LoginMissingB FLAGS=0 FNAME=LoginMissingB.q"),
	       TEXT("USES GUID=33333333333333333333333333333333 PKG=LoginMissingC FLAGS=1 FNAME=LoginMissingC.q"),
	       TEXT("WELCOME LEVEL=LoginMissingA GAME= LONE=0")});
	EXPECT_FALSE(Pending->bWelcomed);
	EXPECT_EQ(Pending->PendingFiles, 2);
	// The localised text names the package (the bare key without a
	// localisation file).
	EXPECT_TRUE(Pending->Error.InStr(TEXT("LoginMissingB")) != -1 ||
	            Pending->Error.InStr(TEXT("DownloadNotAllowed")) != -1)
	    << Narrow(*Pending->Error);
	// A single package that may not be downloaded ends the whole connect, so no download is begun
	// for the permitted ones either.
	EXPECT_EQ(P->ClientSide->State, USOCK_Closed);
	EXPECT_EQ(P->ClientSide->Download, nullptr);

	// A downloadable one: the download fails, which ends the connect.
	TearDown();
	SetUp();
	Serve({TEXT("USES GUID=11111111111111111111111111111111 PKG=LoginMissingA FLAGS=1 FNAME=LoginMissingA.q"),
	       TEXT("WELCOME LEVEL=LoginMissingA GAME= LONE=1")});
	// Welcomed is already set while a file is still pending, so bWelcomed alone does not mean that
	// the packages are there.
	EXPECT_TRUE(Pending->bWelcomed);
	EXPECT_TRUE(Pending->bLone);
	EXPECT_EQ(Pending->PendingFiles, 1);
	ASSERT_NE(P->ClientSide->Download, nullptr);
	EXPECT_EQ(Pending->Error.Len(), 0);
	// The download's failure reaches the error text only through the pending level's own tick,
	// which also lets go of the download.
	Pending->Tick(0.05f);
	EXPECT_NE(Pending->Error.InStr(TEXT("DownloadFailed")), -1) << Narrow(*Pending->Error);
	EXPECT_EQ(P->ClientSide->Download, nullptr);
}

TEST_F(FNetPendingLevelTest, FailuresEndTheConnectWithoutAViewport)
{
	// The minimum of 3140 is met by the 3183 that SetUp's HELLO announces, so the server is named
	// as the outdated side. The 3184 of the next case is above 3183 and names the client.
	Serve({TEXT("UPGRADE MINVER=3140 VER=3183")});
	EXPECT_NE(Pending->Error.InStr(TEXT("ServerOutdated")), -1) << Narrow(*Pending->Error);
	TearDown();
	SetUp();
	Serve({TEXT("UPGRADE MINVER=3184 VER=3200")});
	EXPECT_NE(Pending->Error.InStr(TEXT("ClientOutdated")), -1) << Narrow(*Pending->Error);
	TearDown();
	SetUp();
	Serve({TEXT("FAILCODE CHALLENGE")});
	// Without a console to tell, the whole line becomes the error text, its first word included.
	EXPECT_EQ(Narrow(*Pending->Error), "FAILCODE CHALLENGE");
	TearDown();
	SetUp();
	Serve({TEXT("USERFLAG 5")});
	EXPECT_EQ(P->ClientSide->UserFlags, 5);
	// A client that is still connecting sends no files and accepts neither channels nor
	// connections.
	EXPECT_FALSE(Pending->NotifySendingFile(P->ClientSide, FGuid()));
	EXPECT_FALSE(Pending->NotifyAcceptingChannel(nullptr));
	EXPECT_EQ(Pending->NotifyAcceptingConnection(), ACCEPTC_Reject);
	// A closed connection ends the connect at the next tick.
	P->ClientSide->State = USOCK_Closed;
	Pending->Tick(0.05f);
	EXPECT_NE(Pending->Error.Len(), 0);
}

// With a viewport and a console, FAILCODE goes to the console's
// ConnectFailure with the address to retry; every option that carries a
// password leaves that address, whatever its case, the others stay.
TEST_F(FNetPendingLevelTest, FailCodeTellsTheConsoleWithoutPasswords)
{
	ZrHeadless::FHeadlessSetup S;
	// Added only to an empty list, so that the viewport is not listed twice.
	if (S.Client->Viewports.Num() == 0)
		S.Client->Viewports.AddItem(S.Viewport);
	UInteractionMaster* Master =
	    ConstructObject<UInteractionMaster>(UInteractionMaster::StaticClass(), UObject::GetTransientPackage());
	UInteraction* Console = static_cast<UInteraction*>(UObject::StaticConstructObject(ZrHeadless::ConsoleProbeClass()));
	// The console is reached from the client through the interaction master, so both objects are
	// needed and both are rooted for the length of the test.
	Master->ConsoleInteraction = Console;
	Master->AddToRoot();
	Console->AddToRoot();
	S.Client->InteractionMaster = Master;
	Pending->Engine = S.Engine;
	// An option goes when its key ends in "password", even without a value as in "PassWord".
	// "PasswordHint" merely begins with the word and stays.
	struct
	{
		std::vector<const TCHAR*> Options;
		const char* Kept; // the options of the address the console gets
	} const Cases[] = {
	    {{TEXT("Name=Probe"), TEXT("Password=secret")}, "?Name=Probe"},
	    {{TEXT("password=secret"), TEXT("Name=Probe")}, "?Name=Probe"},
	    {{TEXT("PASSWORD=secret"), TEXT("Team=1")}, "?Team=1"},
	    {{TEXT("AdminPassword=secret"), TEXT("Name=Probe"), TEXT("ADMINPASSWORD=secret")}, "?Name=Probe"},
	    {{TEXT("Name=Probe"), TEXT("PassWord"), TEXT("GamePassword=secret"), TEXT("Class=A.B")},
	     "?Name=Probe?Class=A.B"},
	    // Keys that only mention a password keep it.
	    {{TEXT("PasswordHint=x"), TEXT("Name=Probe")}, "?PasswordHint=x?Name=Probe"},
	};
	for (const auto& C : Cases)
	{
		Pending->URL = FURL(nullptr, TEXT("127.0.0.1:7777/TestMap"), TRAVEL_Absolute);
		for (const TCHAR* O : C.Options)
			Pending->URL.Op.AddItem(FString(O));
		// Taken before the line is served, to show afterwards that the options were removed from a
		// copy.
		const FString Whole = Pending->URL.String();
		ZrHeadless::Log().clear();
		Serve({TEXT("FAILCODE WRONGPW Wrong game password")});
		// The console has taken over the failure, so the error stays empty and the same pending
		// level can serve the next case.
		EXPECT_EQ(Pending->Error.Len(), 0);
		ASSERT_EQ(ZrHeadless::Log().size(), 1u) << Narrow(*Whole);
		const std::string Line = ZrHeadless::Log()[0];
		EXPECT_EQ(Line.rfind("ConnectFailure 'WRONGPW Wrong game password' '", 0), 0u) << Line;
		// The closing quote is part of the search, so an option left over at the end of the
		// address would fail the check.
		EXPECT_NE(Line.find(std::string("TestMap") + C.Kept + "'"), std::string::npos) << Line;
		EXPECT_EQ(Line.find("secret"), std::string::npos) << Line;
		// The pending level's own URL keeps its options.
		EXPECT_EQ(Pending->URL.String(), Whole);
	}
	// S is local and ends with this test, while TearDown still uses the pending level, so the
	// fixture's engine is put back first.
	Pending->Engine = Engine;
	S.Client->InteractionMaster = nullptr;
	Master->RemoveFromRoot();
	Console->RemoveFromRoot();
}

// A failed connect is reported through the localised "Pending" format
// (shown as it stands unless it takes exactly the address and the reason)
// and ends the pending level.
TEST_F(FNetPendingLevelTest, FailedConnectEndsThePendingLevel)
{
	// Taken from the level about to end, because the fixture's pair still needs its driver in
	// TearDown.
	Pending->NetDriver = nullptr;
	Pending->Error = TEXT("");
	UNetPendingLevel* Failing = Pending;
	// Takes the fixture's place for the failing level, so that TearDown has a live, rooted object
	// to destroy and the driver has someone to notify.
	Pending = ConstructObject<UNetPendingLevel>(UNetPendingLevel::StaticClass(), UObject::GetTransientPackage());
	Pending->AddToRoot();
	P->ClientDriver->Notify = Pending;
	Engine->GPendingLevel = Failing;
	// From here on only the engine holds the failing level, and TickPending is free to end it.
	Failing->RemoveFromRoot();
	struct FLines : FOutputDevice
	{
		std::vector<std::string> Lines;
		void Serialize(const TCHAR* V, EName) override { Lines.push_back(Narrow(V)); }
	} Log;
	FOutputDevice* Saved = GLog;
	const UBOOL SavedSys = GSysCreated;
	GLog = &Log;
	GSysCreated = 1;
	Engine->TickPending(0.05f);
	// Restored before the checks: Log is a local object, and the global pointer must not outlast
	// it.
	GLog = Saved;
	GSysCreated = SavedSys;
	EXPECT_EQ(Engine->GPendingLevel, nullptr);
	bool Reported = false;
	for (const std::string& L : Log.Lines)
		Reported = Reported || L == "SetProgress TickPending PendingFailed";
	EXPECT_TRUE(Reported);
}
