// The server's cost of the login dialogue on the in-memory transport, each
// beside a same-binary baseline that only runs ParseCommand and Parse over
// the same text:
//   one login: HELLO, NETSPEED, LOGIN, KOLT, the REPEAT lines of one
//     package, JOIN (no game: the join ends at the spawn), on a fresh
//     connection each time;
//   the same with TestGame from the install tree as the level's game: the
//     join goes on to "Join succeeded" (the game's PreLogin, Login spawning
//     a TestPlayerController, PostLogin); the controller is destroyed
//     between iterations, outside the timing (the connection inside, as
//     in the case without a game);
//   one typical control line (NETSPEED);
//   worst cases: the REPEAT that completes a report of 1024 packages (the
//     decoding and 1024 database lookups), and a LOGIN whose URL holds 1023
//     characters.
#include "BenchSupport.h"
#include "EngineBenchSupport.h"
#include "NetTestKit.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace ZrNetTest;

struct FLoginServer
{
	FTestClock Clock;
	FTestWire Wire;
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	UGameEngine* Engine = nullptr;

	FLoginServer()
	{
		ZrBench::StartObjects();
		EnsureNetObjects();
		appInitEngineNames();
		static INT Count = 0;
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LoginBench%i"), Count++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Engine->AddToRoot();
		Engine->bCheatProtection = 1;
		Engine->MD5Package = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LoginBenchMD5%i"), Count));
		Level->Engine = Engine;
	}
	~FLoginServer()
	{
		Level->NetDriver = nullptr;
		Level->RemoveFromRoot();
		Engine->RemoveFromRoot();
	}
	// A fresh client connection of a listening driver, replies dropped.
	UTestNetDriver* NewConnection(UTestNetConnection*& Connection)
	{
		UTestNetDriver* Driver = MakeLoneDriver(Wire, Level, 1, Connection);
		Connection->Wire = nullptr;
		Connection->CreateChannel(CHTYPE_Control, 0, 0);
		Level->NetDriver = Driver;
		return Driver;
	}
	// HELLO and the right LOGIN.
	void LogIn(UTestNetConnection* Connection, const TCHAR* URL)
	{
		Level->NotifyReceivedText(Connection, TEXT("HELLO REVISION=0 MINVER=3140 VER=3183"));
		Level->NotifyReceivedText(Connection, *FString::Printf(TEXT("LOGIN RESPONSE=%i URL=%s"),
		                                                       Engine->ChallengeResponse(Connection->Challenge), URL));
	}
};

// The baseline: what every line costs at least.
void ParseOnly(const FString& Line)
{
	const TCHAR* Str = *Line;
	INT Value = 0;
	TCHAR Buffer[1024];
	UBOOL Hit = ParseCommand(&Str, TEXT("LOGIN")) || ParseCommand(&Str, TEXT("REPEAT"));
	Hit |= Parse(Str, TEXT("RESPONSE="), Value);
	Hit |= Parse(Str, TEXT("URL="), Buffer, ARRAY_COUNT(Buffer));
	benchmark::DoNotOptimize(Hit);
	benchmark::DoNotOptimize(Value);
}

// One package's report, with its record in the database.
TArray<FString> OnePackage(UGameEngine* Engine)
{
	TArray<FString> Entries;
	Entries.AddItem(FString(TEXT("0000000A0000000B0000000C0000000D0123456789abcdef0123456789abcdef")));
	Engine->AddMD5(*Entries(0).Left(32), *Entries(0).Right(32), 0);
	return Entries;
}

void BM_LoginServer_WholeLogin(benchmark::State& State)
{
	FLoginServer S;
	const TArray<FString> Entries = OnePackage(S.Engine);
	for (auto _ : State)
	{
		UTestNetConnection* Connection = nullptr;
		UTestNetDriver* Driver = S.NewConnection(Connection);
		S.Level->NotifyReceivedText(Connection, TEXT("NETSPEED 10000"));
		S.LogIn(Connection, TEXT("TestMap?Name=Bench"));
		const TArray<FString> Lines = appDigestReportLines(Entries, Connection->PackageCheckKey, 50);
		S.Level->NotifyReceivedText(Connection, *FString::Printf(TEXT("KOLT PKT=%i PKG=1"), Lines.Num()));
		for (INT i = 0; i < Lines.Num(); i++)
			S.Level->NotifyReceivedText(Connection, *(FString(TEXT("REPEAT ")) + Lines(i)));
		S.Level->NotifyReceivedText(Connection, TEXT("JOIN"));
		S.Level->NetDriver = nullptr;
		appNetDestroyObject(Driver);
	}
}

#ifdef ZR_GAME_DIR
// HELLO to "Join succeeded": TestGame plays the level's game.
void BM_LoginServer_WholeLoginWithGame(benchmark::State& State)
{
	// The game's class is loaded (and kept) before the server is made; a
	// server's exports load only in a server.
	static UClass* GameClass = nullptr;
	GIsServer = 1;
	if (!GameClass && ZrBench::LoadInstalledGamePackages())
	{
		GameClass = UObject::StaticLoadClass(AGameInfo::StaticClass(), nullptr, TEXT("TestGame.TestGame"), nullptr,
		                                     LF_NoWarning, nullptr);
		if (GameClass)
			GameClass->AddToRoot();
	}
	if (!GameClass)
	{
		State.SkipWithError("TestGame.TestGame did not load from the install tree");
		return;
	}
	FLoginServer S;
	ZrBench::FSilentLog Silent;
	GIsScriptable = 1;
	S.Level->GetLevelInfo()->bPlayBegun = 1;
	S.Level->GetLevelInfo()->NetMode = NM_DedicatedServer;
	AGameInfo* Game = Cast<AGameInfo>(S.Level->SpawnActor(GameClass));
	if (!Game)
	{
		State.SkipWithError("the game did not spawn");
		return;
	}
	S.Level->GetLevelInfo()->Game = Game;
	const TArray<FString> Entries = OnePackage(S.Engine);
	INT Joined = 0;
	for (auto _ : State)
	{
		GInitRunaway();
		UTestNetConnection* Connection = nullptr;
		UTestNetDriver* Driver = S.NewConnection(Connection);
		S.Level->NotifyReceivedText(Connection, TEXT("NETSPEED 10000"));
		S.LogIn(Connection, TEXT("TestMap?Name=Bench"));
		const TArray<FString> Lines = appDigestReportLines(Entries, Connection->PackageCheckKey, 50);
		S.Level->NotifyReceivedText(Connection, *FString::Printf(TEXT("KOLT PKT=%i PKG=1"), Lines.Num()));
		for (INT i = 0; i < Lines.Num(); i++)
			S.Level->NotifyReceivedText(Connection, *(FString(TEXT("REPEAT ")) + Lines(i)));
		S.Level->NotifyReceivedText(Connection, TEXT("JOIN"));
		State.PauseTiming();
		Joined += Connection->LoginStage == LOGIN_Joined;
		if (AActor* Player = Cast<AActor>(Connection->Actor))
		{
			Connection->Actor = nullptr;
			S.Level->DestroyActor(Player);
		}
		State.ResumeTiming();
		// The connection goes inside the timing, as in the case without a
		// game.
		S.Level->NetDriver = nullptr;
		appNetDestroyObject(Driver);
	}
	if (Joined != INT(State.iterations()))
		State.SkipWithError("a login did not reach \"Join succeeded\"");
	State.counters["joined"] = Joined;
}
#endif

void BM_LoginBaseline_WholeLogin(benchmark::State& State)
{
	ZrBench::StartObjects();
	const FString Lines[] = {TEXT("HELLO REVISION=0 MINVER=3140 VER=3183"),
	                         TEXT("NETSPEED 10000"),
	                         TEXT("LOGIN RESPONSE=12345 URL=TestMap?Name=Bench"),
	                         TEXT("KOLT PKT=2 PKG=1"),
	                         TEXT("REPEAT 0123456789012345678901234567890123456789012345678"),
	                         TEXT("REPEAT 01234567890123"),
	                         TEXT("JOIN")};
	for (auto _ : State)
		for (const FString& L : Lines)
			ParseOnly(L);
}

void BM_LoginServer_NetSpeedLine(benchmark::State& State)
{
	FLoginServer S;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = S.NewConnection(Connection);
	for (auto _ : State)
		S.Level->NotifyReceivedText(Connection, TEXT("NETSPEED 10000"));
	S.Level->NetDriver = nullptr;
	appNetDestroyObject(Driver);
}

void BM_LoginBaseline_NetSpeedLine(benchmark::State& State)
{
	ZrBench::StartObjects();
	const FString Line(TEXT("NETSPEED 10000"));
	for (auto _ : State)
		ParseOnly(Line);
}

// The REPEAT that completes a report of 1024 packages.
void BM_LoginServer_LastRepeatOf1024(benchmark::State& State)
{
	FLoginServer S;
	TArray<FString> Entries;
	for (INT i = 0; i < 1024; i++)
	{
		const FString E = FString::Printf(TEXT("%08X%08X%08X%08X"), i, i + 1, i + 2, i + 3) +
		                  TEXT("0123456789abcdef0123456789abcdef");
		Entries.AddItem(E);
		S.Engine->AddMD5(*E.Left(32), *E.Right(32), 0);
	}
	for (auto _ : State)
	{
		State.PauseTiming();
		UTestNetConnection* Connection = nullptr;
		UTestNetDriver* Driver = S.NewConnection(Connection);
		S.LogIn(Connection, TEXT("TestMap?Name=Bench"));
		const TArray<FString> Lines = appDigestReportLines(Entries, Connection->PackageCheckKey, 120);
		S.Level->NotifyReceivedText(Connection, *FString::Printf(TEXT("KOLT PKT=%i PKG=1024"), Lines.Num()));
		for (INT i = 0; i + 1 < Lines.Num(); i++)
			S.Level->NotifyReceivedText(Connection, *(FString(TEXT("REPEAT ")) + Lines(i)));
		const FString Last = FString(TEXT("REPEAT ")) + Lines.Last();
		State.ResumeTiming();
		S.Level->NotifyReceivedText(Connection, *Last);
		State.PauseTiming();
		S.Level->NetDriver = nullptr;
		appNetDestroyObject(Driver);
		State.ResumeTiming();
	}
}

void BM_LoginBaseline_LastRepeatOf1024(benchmark::State& State)
{
	ZrBench::StartObjects();
	const FString Line = FString(TEXT("REPEAT ")) + FString(std::string(120, 'A').c_str());
	for (auto _ : State)
		ParseOnly(Line);
}

FString LongURL()
{
	FString URL = TEXT("TestMap?Name=Bench?X=");
	while (URL.Len() < 1023)
		URL += TEXT("a");
	return URL;
}

void BM_LoginServer_LongLogin(benchmark::State& State)
{
	FLoginServer S;
	const FString URL = LongURL();
	for (auto _ : State)
	{
		State.PauseTiming();
		UTestNetConnection* Connection = nullptr;
		UTestNetDriver* Driver = S.NewConnection(Connection);
		S.Level->NotifyReceivedText(Connection, TEXT("HELLO REVISION=0 MINVER=3140 VER=3183"));
		const FString Line =
		    FString::Printf(TEXT("LOGIN RESPONSE=%i URL=%s"), S.Engine->ChallengeResponse(Connection->Challenge), *URL);
		State.ResumeTiming();
		S.Level->NotifyReceivedText(Connection, *Line);
		State.PauseTiming();
		S.Level->NetDriver = nullptr;
		appNetDestroyObject(Driver);
		State.ResumeTiming();
	}
}

void BM_LoginBaseline_LongLogin(benchmark::State& State)
{
	ZrBench::StartObjects();
	const FString Line = FString(TEXT("LOGIN RESPONSE=12345 URL=")) + LongURL();
	for (auto _ : State)
		ParseOnly(Line);
}
} // namespace

BENCHMARK(BM_LoginServer_WholeLogin);
#ifdef ZR_GAME_DIR
BENCHMARK(BM_LoginServer_WholeLoginWithGame);
#endif
BENCHMARK(BM_LoginBaseline_WholeLogin);
BENCHMARK(BM_LoginServer_NetSpeedLine);
BENCHMARK(BM_LoginBaseline_NetSpeedLine);
BENCHMARK(BM_LoginServer_LastRepeatOf1024)->Iterations(200);
BENCHMARK(BM_LoginBaseline_LastRepeatOf1024);
BENCHMARK(BM_LoginServer_LongLogin)->Iterations(2000);
BENCHMARK(BM_LoginBaseline_LongLogin);
