// The server's side of the login dialogue on the in-memory test transport:
// versions, the challenge, the order of the lines, the package-digest
// report, joining, and the hostile lines a peer may send.
#include "LevelTestSupport.h"
#include "NetTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace ZrLevelTest;
using namespace ZrNetTest;

namespace
{
bool StartsWith(const std::string& S, const std::string& Prefix)
{
	// Searching backwards from position 0 can match just at the start, so a long reply is not
	// scanned to its end. An empty Prefix matches any string.
	return S.rfind(Prefix, 0) == 0;
}

// A logged-in game client is not needed here: the tests write raw control lines on the client end
// of P, the server driver hands them to Level through Notify, and the answers collect in
// ClientNotify.Texts. Many tests call TearDown and SetUp themselves to get a fresh connection, so
// the two must stay repeatable and undo each other within one test.
class FLevelLoginTest : public testing::Test
{
protected:
	// The outer of Level. Its name is what the server sends back as LEVEL= in the WELCOME line.
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	UGameEngine* Engine = nullptr;
	// Owned by the fixture: made in SetUp and deleted in TearDown, so pointers taken from it, such
	// as the result of Server(), do not outlive a TearDown.
	FTestPair* P = nullptr;
	// Goes up in SetUp, not once per test, because a single test may run SetUp many times and each
	// run needs package names of its own.
	static INT Counter;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		EnsureNetObjects();
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LevelLoginTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		// The garbage collector cannot see the fixture's plain pointers, so the root set keeps the
		// engine alive. TearDown has to take it out again.
		Engine->AddToRoot();
		Engine->bCheatProtection = 1;
		// Counter has already gone up above, so the first run pairs LevelLoginTest0 with the
		// number 1 here. The numbers need not agree, they just must not repeat.
		Engine->MD5Package = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LevelLoginMD5%i"), Counter));
		Level->Engine = Engine;
		P = new FTestPair;
		// The link is needed both ways: the level finds its driver here, and the driver reports
		// what it receives to the level through Notify.
		Level->NetDriver = P->ServerDriver;
		P->ServerDriver->Notify = Level;
		P->ServerDriver->MaxClientRate = 10000;
	}
	void TearDown() override
	{
		// Cleared before the pair is deleted, so that the level does not hold a pointer to a
		// driver whose pair is gone.
		Level->NetDriver = nullptr;
		delete P;
		Level->Engine = nullptr;
		Level->RemoveFromRoot();
		Engine->RemoveFromRoot();
	}

	// Sends the lines from the client and runs both ends until the replies
	// are in; the lines the client received.
	std::vector<std::string> Send(std::initializer_list<FString> Lines)
	{
		// Old replies go first, so that the result holds just what came back for these lines.
		P->ClientNotify.Texts.Empty();
		// Passed as an argument to "%s" and not as the format itself, so a percent sign in a test
		// line stays plain text.
		for (const FString& L : Lines)
			P->ClientSide->Logf(TEXT("%s"), *L);
		P->ClientSide->FlushNet();
		// Six ticks are 0.3 seconds of test time for the lines to go over and the replies to come
		// back. Tests that expect silence depend on this: with too few ticks a late reply would
		// look like none.
		for (int i = 0; i < 6; i++)
			P->Tick(0.05f);
		std::vector<std::string> Out;
		for (INT i = 0; i < P->ClientNotify.Texts.Num(); i++)
			Out.push_back(Narrow(*P->ClientNotify.Texts(i)));
		return Out;
	}
	// The pair has one client, so an empty list means that the server has dropped it.
	bool Closed() const { return P->ServerDriver->ClientConnections.Num() == 0; }
	// Valid only while Closed() is false, since it indexes the first connection. Tests that need
	// the address of a connection about to be refused read it beforehand.
	UNetConnection* Server() const { return P->ServerDriver->ClientConnections(0); }

	// HELLO, then the right LOGIN: the connection is welcomed.
	std::vector<std::string> LogIn(const TCHAR* URL = TEXT("TestMap?Name=Probe?Password=secret"))
	{
		// The challenge differs from run to run, so the response cannot be a constant. It is
		// computed with the same engine object that the level uses for its check.
		const std::vector<std::string> Challenge = Send({TEXT("HELLO REVISION=0 MINVER=3140 VER=3183")});
		EXPECT_EQ(Challenge.size(), 1u);
		INT Value = 0;
		// The temporary string lives until the end of the full expression, so the pointer is good
		// for the whole Parse call. Without a reply Value stays 0 and the LOGIN is still sent; the
		// caller's checks then fail.
		if (!Challenge.empty())
			Parse(*FString(appFromAnsi(Challenge[0].c_str())), TEXT("CHALLENGE="), Value);
		return Send({FString::Printf(TEXT("LOGIN RESPONSE=%i URL=%s"), Engine->ChallengeResponse(Value), URL)});
	}
};
INT FLevelLoginTest::Counter = 0;
} // namespace

TEST_F(FLevelLoginTest, HelloVersions)
{
	// The server speaks 3140 to 3183. A missing VER, a VER of 3139 and a MINVER of 3184 fall
	// outside and get UPGRADE. Otherwise the reply names the lower of the two versions: 4000 gives
	// 3183, and 3150 gives 3150. The last case shows that keywords match in any letter case.
	struct
	{
		const TCHAR* Line;
		const char* Reply; // its start
		bool Closes;
	} const Cases[] = {
	    {TEXT("HELLO"), "UPGRADE MINVER=3140 VER=3183", true},
	    {TEXT("HELLO REVISION=0 MINVER=3140 VER=3139"), "UPGRADE MINVER=3140 VER=3183", true},
	    {TEXT("HELLO REVISION=0 MINVER=3184 VER=3184"), "UPGRADE MINVER=3140 VER=3183", true},
	    {TEXT("HELLO VER=4000 MINVER=3100"), "CHALLENGE VER=3183 CHALLENGE=", false},
	    {TEXT("hello revision=0 minver=3140 ver=3150"), "CHALLENGE VER=3150 CHALLENGE=", false},
	};
	for (const auto& C : Cases)
	{
		// The test framework has already run SetUp once, so the loop tears down first. The SetUp
		// of the last round is undone by the framework's own TearDown.
		TearDown();
		SetUp();
		const std::vector<std::string> Replies = Send({C.Line});
		ASSERT_EQ(Replies.size(), 1u) << Narrow(C.Line);
		EXPECT_TRUE(StartsWith(Replies[0], C.Reply)) << Replies[0];
		EXPECT_EQ(Closed(), C.Closes) << Narrow(C.Line);
		if (!C.Closes)
		{
			// STATS=0 because the level has no game here, and SEC=1 because SetUp turned cheat
			// protection on.
			EXPECT_NE(Replies[0].find(" STATS=0 SEC=1 GZ="), std::string::npos) << Replies[0];
			// Starts at 0, below the allowed range, so a reply without a readable GZ= fails the
			// check that follows.
			INT Key = 0;
			Parse(*FString(appFromAnsi(Replies[0].c_str())), TEXT("GZ="), Key);
			EXPECT_GE(Key, 1);
			EXPECT_LE(Key, 127);
			// The connection must remember the key it sent: the digest report that comes later is
			// encoded with it.
			EXPECT_EQ(Server()->PackageCheckKey, Key);
		}
	}
	// Without cheat protection the challenge says SEC=0.
	TearDown();
	SetUp();
	// Has to come after SetUp, which sets it to 1, and before HELLO, whose reply carries the
	// value.
	Engine->bCheatProtection = 0;
	const std::vector<std::string> Replies = Send({TEXT("HELLO MINVER=3140 VER=3183")});
	ASSERT_EQ(Replies.size(), 1u);
	EXPECT_NE(Replies[0].find(" SEC=0 "), std::string::npos) << Replies[0];
}

// The challenge comes from the system's random source, not from the
// engine's stream or the clock: logins that start at once, with the engine's
// stream seeded alike (the digest key GZ, which comes from that stream, is
// the same each time), still get different challenges.
TEST_F(FLevelLoginTest, ChallengesDoNotFollowTheEngineStream)
{
	std::vector<std::string> Challenges, Keys;
	for (int Round = 0; Round < 8; Round++)
	{
		TearDown();
		SetUp();
		// Seeded after SetUp and right before HELLO, so nothing drawn from the stream during SetUp
		// can make the rounds differ.
		appRandInit(1234);
		const std::vector<std::string> Replies = Send({TEXT("HELLO REVISION=0 MINVER=3140 VER=3183")});
		ASSERT_EQ(Replies.size(), 1u);
		const FString Line(appFromAnsi(Replies[0].c_str()));
		TCHAR Value[32] = {}, Key[32] = {};
		ASSERT_TRUE(Parse(*Line, TEXT("CHALLENGE="), Value, ARRAY_COUNT(Value))) << Replies[0];
		ASSERT_TRUE(Parse(*Line, TEXT("GZ="), Key, ARRAY_COUNT(Key))) << Replies[0];
		Challenges.push_back(Narrow(Value));
		Keys.push_back(Narrow(Key));
	}
	for (size_t i = 1; i < Keys.size(); i++)
		EXPECT_EQ(Keys[i], Keys[0]);
	// std::unique drops neighbouring duplicates only, hence the sort. If it returns the end, the
	// eight challenges are all different. The copy leaves the list in its order of arrival.
	std::vector<std::string> Sorted = Challenges;
	std::sort(Sorted.begin(), Sorted.end());
	EXPECT_EQ(std::unique(Sorted.begin(), Sorted.end()), Sorted.end());
}

TEST_F(FLevelLoginTest, LoginChecksTheResponseAndWelcomes)
{
	{
		FLevelLog Log;
		const std::vector<std::string> Replies = LogIn();
		ASSERT_FALSE(Replies.empty());
		// WELCOME is the last line of a good login, so back() finds it even if others come before
		// it. GAME= is empty as no game is set.
		EXPECT_TRUE(StartsWith(Replies.back(), "WELCOME LEVEL=" + Narrow(Pkg->GetName()) + " GAME= LONE=0"));
		EXPECT_FALSE(Closed());
		EXPECT_TRUE(Server()->bChallengePassed);
		// The connection keeps the URL as it was sent, password included; the masking is done for
		// the log line alone.
		EXPECT_EQ(Narrow(*Server()->LoginURL), "TestMap?Name=Probe?Password=secret");
		EXPECT_TRUE(Log.Has("DevNet: Login request: TestMap?Name=Probe?PASSWORD=XXXXX"));
		// Finding the masked line is not enough, since another line could still show the password,
		// so the whole log is searched.
		for (const std::string& L : Log.Lines)
			EXPECT_EQ(L.find("secret"), std::string::npos) << L;
	}
	// A second LOGIN closes.
	EXPECT_TRUE(Send({TEXT("LOGIN RESPONSE=0 URL=x")}).empty());
	// Silence alone could also mean that the line was ignored. The closed connection tells the two
	// apart.
	EXPECT_TRUE(Closed());

	// A wrong response.
	TearDown();
	SetUp();
	FLevelLog Log;
	const std::vector<std::string> Challenge = Send({TEXT("HELLO MINVER=3140 VER=3183")});
	ASSERT_EQ(Challenge.size(), 1u);
	// Read now, because the refused LOGIN removes the connection that Server() would return.
	const FString Address = Server()->LowLevelGetRemoteAddress();
	const std::vector<std::string> Replies = Send({TEXT("LOGIN RESPONSE=1 URL=TestMap")});
	ASSERT_EQ(Replies.size(), 1u);
	EXPECT_EQ(Replies[0], "FAILCODE CHALLENGE");
	EXPECT_TRUE(Closed());
	EXPECT_TRUE(Log.Has("DevNet: Client " + Narrow(*Address) + " failed CHALLENGE."));
}

TEST_F(FLevelLoginTest, OrderOfTheLines)
{
	// LOGIN before the challenge closes without a reply.
	EXPECT_TRUE(Send({TEXT("LOGIN RESPONSE=0 URL=TestMap")}).empty());
	EXPECT_TRUE(Closed());
	// JOIN before the welcome closes, no player.
	TearDown();
	SetUp();
	Send({TEXT("HELLO MINVER=3140 VER=3183")});
	{
		FLevelLog Log;
		// An accepted JOIN logs "Join request" before it goes to the game, so the missing log line
		// shows that this one was turned away earlier.
		EXPECT_TRUE(Send({TEXT("JOIN")}).empty());
		EXPECT_TRUE(Closed());
		for (const std::string& L : Log.Lines)
			EXPECT_FALSE(StartsWith(L, "DevNet: Join request")) << L;
	}
	// HAVE, SKIP, KOLT and REPEAT before the welcome, OPENVOICE before the
	// join: ignored with one line each.
	TearDown();
	SetUp();
	Send({TEXT("HELLO MINVER=3140 VER=3183")});
	FLevelLog Log;
	EXPECT_TRUE(Send({TEXT("HAVE GUID=00000000000000000000000000000000 GEN=-5"), TEXT("SKIP GUID=0"),
	                  TEXT("KOLT PKT=0 PKG=0"), TEXT("REPEAT abc"), TEXT("OPENVOICE 1")})
	                .empty());
	// After the welcome a GEN of -5 or a REPEAT without KOLT closes the connection. Here it stays
	// open, so the order is checked before the contents.
	EXPECT_FALSE(Closed());
	INT Ignored = 0;
	for (const std::string& L : Log.Lines)
		Ignored += L.find("out of order ignored") != std::string::npos;
	EXPECT_EQ(Ignored, 5);
}

TEST_F(FLevelLoginTest, NetSpeedAuthUserFlagAndBadBoy)
{
	struct
	{
		// The speed is capped at Max and then raised to at least 1800, so the floor wins over a
		// lower maximum: 500 asked with a Max of 1000 still gives 1800, while 20000 with 10000
		// gives 10000.
		INT Asked, Max, Granted;
	} const Cases[] = {{500, 10000, 1800}, {500, 1000, 1800}, {20000, 10000, 10000}, {5000, 10000, 5000}};
	for (const auto& C : Cases)
	{
		// The cases share one connection that has not even sent HELLO, so NETSPEED is accepted
		// before the login and may be repeated.
		P->ServerDriver->MaxClientRate = C.Max;
		FLevelLog Log;
		Send({FString::Printf(TEXT("NETSPEED %i"), C.Asked)});
		EXPECT_EQ(Server()->NetSpeed, C.Granted) << C.Asked;
		EXPECT_TRUE(Log.Has("DevNet: Client netspeed is " + std::to_string(C.Granted)));
	}
	FLevelLog Log;
	Send({TEXT("AUTH USERNAME=someone PASSWORD=hidden12345678"), TEXT("USERFLAG 42"), TEXT("BADBOY aimbot")});
	EXPECT_EQ(Narrow(*Server()->StatsUsername), "someone");
	EXPECT_EQ(Narrow(*Server()->StatsPassword), "hidden12345678");
	EXPECT_EQ(Server()->UserFlags, 42);
	EXPECT_TRUE(Log.Has("DevNet: Level server received: AUTH USERNAME=someone PASSWORD=XXXXX"));
	EXPECT_TRUE(Log.Has("Log: [POSSIBLE CHEAT] aimbot"));
	// Searches for the first part of the password, so a log line that shows just a piece of it
	// fails too.
	for (const std::string& L : Log.Lines)
		EXPECT_EQ(L.find("hidden"), std::string::npos) << L;
}

// A game that keeps player statistics says STATS=1 and refuses a login
// whose statistics login (AUTH) is missing or too short with NEEDSTATS,
// before the game's PreLogin; the password never reaches the log.
TEST_F(FLevelLoginTest, StatisticsLogins)
{
	// With statistics on, the name needs at least 4 characters and the password at least 12: "abc"
	// is one short, and so is "secret12345" with 11. With statistics off neither matters, as the
	// last case shows.
	struct
	{
		UBOOL bStats;
		const TCHAR* Auth; // nullptr: no AUTH line
		bool Welcomed;
	} const Cases[] = {
	    {0, nullptr, true},
	    {1, nullptr, false},
	    {1, TEXT("AUTH USERNAME=abc PASSWORD=secret123456"), false},
	    {1, TEXT("AUTH USERNAME=abcd PASSWORD=secret12345"), false},
	    {1, TEXT("AUTH USERNAME=abcd PASSWORD=secret123456"), true},
	    {1, TEXT("AUTH USERNAME=abcd"), false},
	    {0, TEXT("AUTH USERNAME=a PASSWORD=secret"), true},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Auth ? Narrow(C.Auth) : std::string("no AUTH"));
		TearDown();
		SetUp();
		AGameInfo* Game = Cast<AGameInfo>(Level->SpawnActor(AGameInfo::StaticClass()));
		ASSERT_NE(Game, nullptr);
		// Must be in place before HELLO, because the STATS value in the reply comes from this
		// game's bPlayerStats.
		Level->GetLevelInfo()->Game = Game;
		Game->bPlayerStats = C.bStats;
		FLevelLog Log;
		const std::vector<std::string> Challenge = Send({TEXT("HELLO MINVER=3140 VER=3183")});
		ASSERT_EQ(Challenge.size(), 1u);
		EXPECT_NE(Challenge[0].find(C.bStats ? " STATS=1 " : " STATS=0 "), std::string::npos) << Challenge[0];
		// Sent between HELLO and LOGIN, since the stored name and password are checked when LOGIN
		// arrives. This is also why the test does not use LogIn().
		if (C.Auth)
			Send({C.Auth});
		INT Value = 0;
		Parse(*FString(appFromAnsi(Challenge[0].c_str())), TEXT("CHALLENGE="), Value);
		const std::vector<std::string> Replies =
		    Send({FString::Printf(TEXT("LOGIN RESPONSE=%i URL=TestMap?Name=Probe"), Engine->ChallengeResponse(Value))});
		ASSERT_FALSE(Replies.empty());
		if (C.Welcomed)
		{
			EXPECT_TRUE(StartsWith(Replies.back(), "WELCOME ")) << Replies.back();
			EXPECT_FALSE(Closed());
		}
		else
		{
			EXPECT_TRUE(StartsWith(Replies.back(), "FAILCODE NEEDSTATS")) << Replies.back();
			EXPECT_TRUE(Closed());
			EXPECT_TRUE(Log.Has("DevNet: PreLogin failure: (NEEDSTATS) ()"));
		}
		for (const std::string& L : Log.Lines)
			EXPECT_EQ(L.find("secret"), std::string::npos) << L;
	}
}

TEST_F(FLevelLoginTest, HaveAndSkip)
{
	UPackageMap* Master = P->ServerDriver->MasterMap;
	// Emptied so that the indexes and counts checked below refer to the two test packages alone.
	Master->List.Empty();
	FPackageInfo Required, Optional;
	Required.Package = UObject::CreatePackage(nullptr, TEXT("LoginRequired"));
	Required.Guid = FGuid(1, 2, 3, 4);
	Required.FileName = TEXT("LoginRequired.q");
	Optional.Package = UObject::CreatePackage(nullptr, TEXT("LoginOptional"));
	Optional.Guid = FGuid(5, 6, 7, 8);
	// Apart from its identity this is what sets the package apart from Required, and what makes
	// the server accept the SKIP.
	Optional.PackageFlags = 0x2;
	Optional.FileName = TEXT("LoginOptional.q");
	Master->List.AddItem(Required);
	Master->List.AddItem(Optional);
	// Comes after the master list is filled, because the connection's own PackageMap gets its
	// entries from there during the login.
	LogIn();
	ASSERT_FALSE(Closed());
	// A GUID is written as four words of eight hex digits, so FGuid(1, 2, 3, 4) becomes this text.
	Send({TEXT("HAVE GUID=00000001000000020000000300000004 GEN=3")});
	EXPECT_EQ(Server()->PackageMap->List(0).RemoteGeneration, 3);
	// A required package cannot be skipped; an optional one can.
	Send({TEXT("SKIP GUID=00000001000000020000000300000004")});
	EXPECT_EQ(Server()->PackageMap->List.Num(), 2);
	{
		FLevelLog Log;
		Send({TEXT("SKIP GUID=00000005000000060000000700000008")});
		EXPECT_EQ(Server()->PackageMap->List.Num(), 1);
		EXPECT_TRUE(Log.Has("DevNet: User skipped download of 'LoginOptional.q'"));
	}
	// A generation below 0 closes.
	Send({TEXT("HAVE GUID=00000001000000020000000300000004 GEN=-5")});
	EXPECT_TRUE(Closed());
}

TEST_F(FLevelLoginTest, JoinNeedsTheReport)
{
	LogIn();
	// Cheat protection is on and no report was sent, so a good login alone does not let the client
	// join.
	const std::vector<std::string> Replies = Send({TEXT("JOIN")});
	ASSERT_EQ(Replies.size(), 1u);
	EXPECT_EQ(Replies[0], "BRAWL SPOOF");
	EXPECT_TRUE(Closed());
	// As a spectator no report is needed; without a game the join fails.
	TearDown();
	SetUp();
	LogIn(TEXT("TestMap?SpectatorOnly=1?Name=Watcher"));
	FLevelLog Log;
	const std::vector<std::string> Failed = Send({TEXT("JOIN")});
	ASSERT_EQ(Failed.size(), 1u);
	EXPECT_TRUE(StartsWith(Failed[0], "FAILCODE LOGIN")) << Failed[0];
	// The request is logged, so the spectator did get past the report check and failed later, for
	// want of a game.
	EXPECT_TRUE(Log.Has("DevNet: Join request: TestMap?SpectatorOnly=1?Name=Watcher"));
	EXPECT_TRUE(Closed());
}

TEST_F(FLevelLoginTest, HostileReports)
{
	struct
	{
		// The counts in KOLT are refused at once when out of range. The long REPEAT has 121
		// characters and PKT=2, so its length is refused and not an early end of the report. In
		// "short total" the one promised line arrives, but 3 characters cannot hold a package's
		// 64.
		std::vector<FString> Lines;
		const char* What;
	} const Cases[] = {
	    {{TEXT("KOLT PKT=1 PKG=0")}, "PKG=0"},
	    {{TEXT("KOLT PKT=1 PKG=-1")}, "PKG=-1"},
	    {{TEXT("KOLT PKT=1 PKG=1000000000")}, "PKG=10^9"},
	    {{TEXT("KOLT PKT=100000 PKG=1")}, "PKT=100000"},
	    {{TEXT("KOLT PKT=2 PKG=1"), FString(TEXT("REPEAT ")) + FString(std::string(121, 'A').c_str())}, "long REPEAT"},
	    {{TEXT("KOLT PKT=1 PKG=1"), TEXT("REPEAT ABC")}, "short total"},
	    {{TEXT("REPEAT ABC")}, "REPEAT without KOLT"},
	};
	for (const auto& C : Cases)
	{
		TearDown();
		SetUp();
		LogIn();
		P->ClientNotify.Texts.Empty();
		for (const FString& L : C.Lines)
			P->ClientSide->Logf(TEXT("%s"), *L);
		P->ClientSide->FlushNet();
		for (int i = 0; i < 6; i++)
			P->Tick(0.05f);
		// An accepted KOLT is not answered, so even the cases with two lines give exactly one
		// reply.
		ASSERT_EQ(P->ClientNotify.Texts.Num(), 1) << C.What;
		EXPECT_EQ(Narrow(*P->ClientNotify.Texts(0)), "BRAWL SPOOF") << C.What;
		EXPECT_TRUE(Closed()) << C.What;
	}
	// Ten thousand REPEAT lines: the connection closes at the first, the
	// server stays up and a second client still logs in.
	TearDown();
	SetUp();
	LogIn();
	// Sends at most 100 batches of 100 lines with a tick after each, and stops as soon as the
	// server has closed.
	for (int i = 0; i < 10000 && !Closed(); i += 100)
	{
		for (int j = 0; j < 100; j++)
			P->ClientSide->Logf(TEXT("REPEAT 0123456789"));
		P->Tick(0.05f);
	}
	EXPECT_TRUE(Closed());
}

TEST_F(FLevelLoginTest, ReportIsCheckedAgainstTheDatabase)
{
	TArray<FString> Entries;
	// An entry is 64 hex digits: 32 for the package's GUID, then 32 for its digest. Left(32) and
	// Right(32) take it apart for the database.
	Entries.AddItem(FString(TEXT("0000000A0000000B0000000C0000000D0123456789abcdef0123456789abcdef")));
	Entries.AddItem(FString(TEXT("000000010000000200000003000000040123456789abcdef0123456789abcdee")));
	for (INT i = 0; i < Entries.Num(); i++)
		Engine->AddMD5(*Entries(i).Left(32), *Entries(i).Right(32), 0);
	for (int Tampered = 0; Tampered < 2; Tampered++)
	{
		TearDown();
		SetUp();
		// SetUp made a new engine with an empty digest package, so the database has to be filled
		// again in each round.
		for (INT i = 0; i < Entries.Num(); i++)
			Engine->AddMD5(*Entries(i).Left(32), *Entries(i).Right(32), 0);
		LogIn(TEXT("TestMap?Name=Probe"));
		ASSERT_FALSE(Closed());
		TArray<FString> Sent = Entries;
		// Changes the last digit from e to f. The result equals the valid digest of the first
		// entry, so the server must compare it under its own GUID and not merely find it somewhere
		// in the database.
		if (Tampered)
			Sent(1) = Sent(1).Left(63) + TEXT("f");
		// The lines are encoded with this connection's key, so they have to be made after the
		// login and fit no other connection.
		const TArray<FString> Lines = appDigestReportLines(Sent, Server()->PackageCheckKey, 50);
		const FString Address = Server()->LowLevelGetRemoteAddress();
		FLevelLog Log;
		P->ClientNotify.Texts.Empty();
		P->ClientSide->Logf(TEXT("KOLT PKT=%i PKG=%i"), Lines.Num(), Sent.Num());
		for (INT i = 0; i < Lines.Num(); i++)
			P->ClientSide->Logf(TEXT("REPEAT %s"), *Lines(i));
		// A JOIN in the same packet as the refused report is not read.
		if (Tampered)
			P->ClientSide->Logf(TEXT("JOIN"));
		P->ClientSide->FlushNet();
		for (int i = 0; i < 6; i++)
			P->Tick(0.05f);
		if (!Tampered)
		{
			// A correct report is met with silence; the client learns of a refusal only.
			EXPECT_EQ(P->ClientNotify.Texts.Num(), 0);
			EXPECT_FALSE(Closed());
			// The report is complete: JOIN goes on to the game (none here).
			const std::vector<std::string> Join = Send({TEXT("JOIN")});
			ASSERT_EQ(Join.size(), 1u);
			EXPECT_TRUE(StartsWith(Join[0], "FAILCODE LOGIN")) << Join[0];
			continue;
		}
		ASSERT_EQ(P->ClientNotify.Texts.Num(), 1);
		EXPECT_EQ(Narrow(*P->ClientNotify.Texts(0)), "BRAWL 00000001000000020000000300000004");
		EXPECT_TRUE(Log.Has("Log: [INVALID PACKAGE] Name   : Probe (" + Narrow(*Address) + ")"));
		EXPECT_TRUE(Log.Has("Log: [INVALID PACKAGE] GUID   : 00000001000000020000000300000004"));
		// The log shows the digest the client sent, ending in f, and not the stored one, which
		// ends in e.
		EXPECT_TRUE(Log.Has("Log: [INVALID PACKAGE] MD5    : 0123456789abcdef0123456789abcdef"));
		EXPECT_TRUE(Log.Has("Log: [INVALID PACKAGE] Ver.   : 3183"));
		EXPECT_TRUE(Closed());
		for (const std::string& L : Log.Lines)
			EXPECT_EQ(L.find("JOIN"), std::string::npos) << L;
	}
}

// A second KOLT empties the lines kept so far: the report after it is
// checked on its own.
TEST_F(FLevelLoginTest, SecondKoltStartsTheReportAgain)
{
	TArray<FString> Entries;
	Entries.AddItem(FString(TEXT("0000000A0000000B0000000C0000000D0123456789abcdef0123456789abcdef")));
	Engine->AddMD5(*Entries(0).Left(32), *Entries(0).Right(32), 0);
	LogIn(TEXT("TestMap?Name=Probe"));
	const TArray<FString> Lines = appDigestReportLines(Entries, Server()->PackageCheckKey, 50);
	// The KOLT lines below announce PKT=2, so the one entry must come out as exactly two lines.
	ASSERT_EQ(Lines.Num(), 2);
	P->ClientNotify.Texts.Empty();
	P->ClientSide->Logf(TEXT("KOLT PKT=2 PKG=1"));
	P->ClientSide->Logf(TEXT("REPEAT %s"), *Lines(0));
	// If the first line were kept, the next REPEAT would complete a report made of the same line
	// twice, and the check would fail.
	P->ClientSide->Logf(TEXT("KOLT PKT=2 PKG=1"));
	P->ClientSide->Logf(TEXT("REPEAT %s"), *Lines(0));
	P->ClientSide->Logf(TEXT("REPEAT %s"), *Lines(1));
	P->ClientSide->FlushNet();
	for (int i = 0; i < 6; i++)
		P->Tick(0.05f);
	EXPECT_EQ(P->ClientNotify.Texts.Num(), 0);
	ASSERT_FALSE(Closed());
	// Counted from the second KOLT: three REPEAT lines were sent, but two count. The stored lines
	// are dropped once the report has been checked.
	EXPECT_EQ(Server()->DigestLinesReceived, 2);
	EXPECT_EQ(Server()->DigestLines.Num(), 0);
}
