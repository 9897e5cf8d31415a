// The player controller's natives: the speed rule on a fixed clock, the
// default player options, console commands through a recording player,
// the view target, the net speed of a client and the stair pitch on flat
// ground and before a staircase in the box room (floor at Z -256).
#include "AI/AITestSupport.h"
#include "Object/HeadlessClient.h"
#include "IniTestSupport.h"
#include "NetTestKit.h"
#include "ZrSceneNode.h"

#include <cstdio>

#include <cmath>

using namespace ZrAITest;

// A player whose command chain records each command and answers "ran
// <command>".
class UPcRecordingPlayer : public UPlayer
{
	DECLARE_CLASS(UPcRecordingPlayer, UPlayer, CLASS_Transient, EngineTest)
public:
	std::vector<std::string> Commands;
	UPcRecordingPlayer() {}
	void Serialize(const TCHAR*, EName) override {}
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
	{
		Commands.push_back(Narrow(Cmd));
		Ar.Log(TEXT("ran"));
		return 1;
	}
};
IMPLEMENT_CLASS(UPcRecordingPlayer)

// A canvas that records what it is asked to print: text, position,
// colour and scale.
class UPcRecordingCanvas : public UCanvas
{
	DECLARE_CLASS(UPcRecordingCanvas, UCanvas, CLASS_Transient, EngineTest)
public:
	std::vector<std::string> Printed;
	UPcRecordingCanvas() {}
	void ClippedPrint(UFont* /*Font*/, FLOAT ScaleX, FLOAT ScaleY, UBOOL Center, const TCHAR* Text) override
	{
		char Line[256];
		snprintf(Line, sizeof(Line), "%s at %.0f,%.0f colour %d,%d,%d,%d scale %.0f,%.0f%s", Narrow(Text).c_str(), PenX,
		         PenY, PenColor.R, PenColor.G, PenColor.B, PenColor.A, ScaleX, ScaleY, Center ? " centred" : "");
		Printed.push_back(Line);
	}
};
IMPLEMENT_CLASS(UPcRecordingCanvas)

class UPcViewport : public UViewport
{
	DECLARE_CLASS(UPcViewport, UViewport, CLASS_Transient, EngineTest)
public:
	UPcViewport() {}
	void ReadInput(FLOAT /*DeltaSeconds*/) override {}
};
IMPLEMENT_CLASS(UPcViewport)

namespace
{
// Calls the player controller's native of the row on PC with the
// assembled operands.
void PcCall(APlayerController* PC, const TCHAR* Row, const std::function<void(FScriptAssembler&)>& Args, void* Result)
{
	Native* Found = static_cast<Native*>(appFindEnginePlayerControllerNative(Row));
	ASSERT_NE(Found, nullptr) << Narrow(Row);
	FScriptAssembler A;
	Args(A);
	A.EndParms().Token(EX_Return).Nothing().Token(EX_EndOfScript);
	UFunction* Node = ConstructObject<UFunction>(UFunction::StaticClass(), PC->GetClass());
	ASSERT_TRUE(A.Finish(Node)) << Narrow(*A.GetError());
	FFrame Stack(PC, Node, 0, nullptr);
	(*Found)(PC, Stack, Result);
	EXPECT_EQ(*Stack.Code, EX_Return) << "the operands read exactly";
}

class PlayerControllerNatives : public FAITest
{
protected:
	APlayerController* PC = nullptr;

	void SetUp() override
	{
		FAITest::SetUp();
		// The class default the rule falls back to.
		reinterpret_cast<APlayerController*>(AC->Player->Defaults.GetData())->ClientTimeAheadLimit = 0.25f;
		PC = MakeController<APlayerController>(nullptr, AC->Player);
		PC->ClientTimeAheadLimit = 0.25f;
		PC->ClientTimeSlack = 0.f;
		APlayerReplicationInfo* PRI = static_cast<APlayerReplicationInfo*>(
		    Level->SpawnActor(APlayerReplicationInfo::StaticClass(), NAME_None, FVector(0, 0, 0)));
		ASSERT_NE(PRI, nullptr);
		PRI->PlayerName = TEXT("Tester");
		PC->PlayerReplicationInfo = PRI;
		PC->LastMoveTime = Info->TimeSeconds;
	}
	// One client move claiming Claim seconds after Elapsed seconds of the
	// server's clock; script then notes the move's time.
	UBOOL Move(FLOAT Claim, FLOAT Elapsed = 0.1f)
	{
		SetTime(Info->TimeSeconds + Elapsed);
		const UBOOL Accepted = PC->CheckSpeedHack(Claim);
		PC->LastMoveTime = Info->TimeSeconds;
		return Accepted;
	}
	INT SpeedHackLines() const
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			if (L == "Log: Possible speed hack by Tester")
				N++;
		return N;
	}
	// A solid box [X0, X1] x [Y0, Y1] x [Z0, Z1].
	AActor* SolidBox(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
	{
		TArray<FPlane> P;
		P.AddItem(FPlane(1, 0, 0, X1));
		P.AddItem(FPlane(-1, 0, 0, -X0));
		P.AddItem(FPlane(0, 1, 0, Y1));
		P.AddItem(FPlane(0, -1, 0, -Y0));
		P.AddItem(FPlane(0, 0, 1, Z1));
		P.AddItem(FPlane(0, 0, -1, -Z0));
		return Block(P);
	}
	// A walking pawn on the floor at X 0 facing +X (collision 20 x 40, eyes
	// 30 up) possessed by the player controller.
	APawn* Walker()
	{
		APawn* P = MakePawn(FVector(0, 0, -216.f), 20.f, 40.f);
		P->BaseEyeHeight = 30.f;
		PC->Pawn = P;
		P->Controller = PC;
		PC->Rotation = FRotator(0, 0, 0);
		PC->StairPitchSettledTime = 0.f;
		return P;
	}
};
} // namespace

TEST_F(PlayerControllerNatives, MovesClaimingTenPercentMoreGainNoMargin)
{
	for (INT i = 0; i < 40; i++)
		ASSERT_TRUE(Move(0.11f)) << i;
	EXPECT_NEAR(PC->ClientTimeAhead, 0.f, 1e-4f);
	EXPECT_EQ(SpeedHackLines(), 0);
}

TEST_F(PlayerControllerNatives, MovesClaimingTwentyPercentMoreAreCaughtOnceThenRefusedUntilTheMarginDecays)
{
	INT Caught = -1;
	for (INT i = 0; i < 40 && Caught < 0; i++)
	{
		const FLOAT Before = PC->ClientTimeAhead;
		if (!Move(0.12f))
			Caught = i;
		else
			EXPECT_NEAR(PC->ClientTimeAhead - Before, 0.01f, 1e-4f) << "0.1 x the elapsed time per move";
	}
	// 0.01 a move passes 0.25 at the 26th move.
	EXPECT_NEAR(Caught, 25, 1);
	EXPECT_EQ(SpeedHackLines(), 1);
	EXPECT_FLOAT_EQ(PC->ClientTimeAheadLimit, 0.1f);
	// Refused, silently, while the margin decays by 0.01 a move; back to
	// the default limit once it is below 0.1.
	INT Refused = 0;
	while (!Move(0.1f) && Refused < 100)
		Refused++;
	EXPECT_GT(Refused, 10);
	EXPECT_LT(Refused, 100);
	EXPECT_FLOAT_EQ(PC->ClientTimeAheadLimit, 0.25f);
	EXPECT_EQ(SpeedHackLines(), 1);
}

TEST_F(PlayerControllerNatives, AGapResetsTheMarginAndHostileClaimsAreRefused)
{
	for (INT i = 0; i < 10; i++)
		Move(0.12f);
	EXPECT_NEAR(PC->ClientTimeAhead, 0.1f, 1e-3f);
	EXPECT_TRUE(Move(0.1f, 0.5f));
	EXPECT_EQ(PC->ClientTimeAhead, 0.f);

	for (INT i = 0; i < 5; i++)
		Move(0.12f);
	const FLOAT Margin = PC->ClientTimeAhead, Limit = PC->ClientTimeAheadLimit;
	for (const FLOAT Hostile : {std::nanf(""), -1.f, INFINITY})
	{
		EXPECT_FALSE(Move(Hostile)) << Hostile;
		EXPECT_EQ(PC->ClientTimeAhead, Margin);
		EXPECT_EQ(PC->ClientTimeAheadLimit, Limit);
	}
	EXPECT_TRUE(Move(0.1f));
}

namespace
{
// The user ini of a temporary home with the default player's options.
class PlayerDefaultOptions : public FIniTempHomeTest
{
protected:
	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	TCHAR SavedUserIni[INI_NAME_CHARS];
	TCHAR SavedIni[INI_NAME_CHARS];

	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		SavedConfig = GConfig;
		appStrcpy(SavedUserIni, GUserIni);
		appStrcpy(GUserIni, TEXT("User.ini"));
		appStrcpy(SavedIni, GIni);
		appStrcpy(GIni, TEXT("Korrin.ini"));
		WriteBytes("Korrin.ini", "[URL]\nProtocol=korrin\nMap=Index.krv\n");
		WriteBytes("User.ini", "[DefaultPlayer]\nName=Tester\nTeam=1\n");
		Cache = new FConfigCacheIni();
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;
	}
	void TearDown() override
	{
		GConfig = SavedConfig;
		appStrcpy(GUserIni, SavedUserIni);
		appStrcpy(GIni, SavedIni);
		delete Cache;
		FIniTempHomeTest::TearDown();
	}
};
} // namespace

TEST_F(PlayerDefaultOptions, AbsentOptionsAreEmptyAndTheNameIsTheSavedOne)
{
	EXPECT_EQ(Narrow(*appDefaultPlayerOption(TEXT("Name"))), "Tester");
	EXPECT_EQ(Narrow(*appDefaultPlayerOption(TEXT("Team"))), "1");
	EXPECT_EQ(Narrow(*appDefaultPlayerOption(TEXT("Voice"))), "");
}

TEST_F(PlayerControllerNatives, ConsoleCommandGoesToThePlayerCutToAThousand)
{
	UPcRecordingPlayer* P = ConstructObject<UPcRecordingPlayer>(UPcRecordingPlayer::StaticClass(),
	                                                            UObject::GetTransientPackage());
	PC->Player = P;
	FString Long;
	for (INT i = 0; i < 1500; i++)
		Long += TEXT("y");
	FString Out;
	PcCall(PC, TEXT("intAPlayerControllerexecConsoleCommand"),
	       [&](FScriptAssembler& S) { S.UnicodeStringConst(*Long).Nothing(); }, &Out);
	ASSERT_EQ(P->Commands.size(), 1u);
	EXPECT_EQ(P->Commands[0].size(), 1000u);
	EXPECT_EQ(Narrow(*Out), "ran");
	PC->Player = nullptr;
}

TEST_F(PlayerControllerNatives, SetViewTargetOfItselfFollowsNoController)
{
	PC->SetViewTarget(PC);
	EXPECT_EQ(PC->ViewTargetController, nullptr);
	EXPECT_EQ(PC->ViewTarget, PC);
	APawn* Other = MakePawn(FVector(100, 0, -216.f));
	AController* Bot = MakeController(Other);
	PC->TransientInputState = 7;
	PC->SetViewTarget(Bot);
	EXPECT_EQ(PC->ViewTargetController, Bot);
	EXPECT_EQ(PC->ViewTarget, Other) << "the followed controller's pawn";
	EXPECT_EQ(PC->TransientInputState, 0);
}

TEST_F(PlayerControllerNatives, NetSpeedOnlyForAClientAboveTheFloorCappedByTheDriver)
{
	UPcRecordingPlayer* P = ConstructObject<UPcRecordingPlayer>(UPcRecordingPlayer::StaticClass(),
	                                                            UObject::GetTransientPackage());
	PC->Player = P;
	P->NetSpeed = 5000;
	UTestNetDriver* Driver = ConstructObject<UTestNetDriver>(UTestNetDriver::StaticClass());
	UTestNetConnection* Server = ConstructObject<UTestNetConnection>(UTestNetConnection::StaticClass());
	Driver->MaxClientRate = 15000;
	Server->NetSpeed = 5000;
	auto Set = [&](INT Speed)
	{
		PcCall(PC, TEXT("intAPlayerControllerexecSetNetSpeed"), [Speed](FScriptAssembler& S) { S.IntConst(Speed); },
		       nullptr);
	};
	// Off-line: nothing.
	Set(9000);
	EXPECT_EQ(P->NetSpeed, 5000);
	Level->NetDriver = Driver;
	Driver->ServerConnection = Server;
	Set(1800);
	EXPECT_EQ(P->NetSpeed, 5000) << "1800 and below are ignored";
	Set(20000);
	EXPECT_EQ(P->NetSpeed, 15000);
	EXPECT_EQ(Server->NetSpeed, 15000);
	Driver->ServerConnection = nullptr;
	Level->NetDriver = nullptr;
	PC->Player = nullptr;
}

TEST_F(PlayerControllerNatives, StairPitchKeepsLargeStepsAndTurnsTowardTheFloorAhead)
{
	// No pawn, or a step over 0.33 s (or no number): the pitch as it is.
	PC->Rotation = FRotator(40000, 0, 0);
	EXPECT_EQ(PC->FindStairRotation(0.1f), 40000) << "no pawn";
	Walker();
	PC->Rotation = FRotator(40000, 0, 0);
	EXPECT_EQ(PC->FindStairRotation(0.4f), 40000);
	EXPECT_EQ(PC->FindStairRotation(std::nanf("")), 40000);
	EXPECT_EQ(PC->FindStairRotation(-0.1f), 40000);
	// A pitch above half a turn is first written back as negative.
	PC->FindStairRotation(0.1f);
	EXPECT_EQ(PC->Rotation.Pitch, -25536);

	// Flat ground: toward 0, 4000 / Diff per second up to a difference of
	// 999, 4.0 above it.
	const struct
	{
		INT Pitch;
		INT Want;
	} Flat[] = {{600, 240}, {2000, 1200}, {-500, -100}};
	for (const auto& C : Flat)
	{
		PC->Rotation = FRotator(C.Pitch, 0, 0);
		PC->StairPitchSettledTime = 0.f;
		EXPECT_EQ(PC->FindStairRotation(0.1f), C.Want) << C.Pitch;
	}
	// Level: the settled time moves on and the pitch stays.
	PC->Rotation = FRotator(0, 0, 0);
	EXPECT_EQ(PC->FindStairRotation(0.1f), 0);
	EXPECT_EQ(PC->StairPitchSettledTime, Info->TimeSeconds);
	// Within 0.25 s of settling the pitch waits.
	PC->Rotation = FRotator(600, 0, 0);
	EXPECT_EQ(PC->FindStairRotation(0.1f), 600);
}

TEST_F(PlayerControllerNatives, StairPitchRisesTowardStepsAhead)
{
	Walker();
	// Two steps ahead: 30 high from X 20, 50 high from X 100.
	SolidBox(20, 100, -200, 200, -256, -226);
	SolidBox(100, 300, -200, 200, -256, -206);
	const struct
	{
		INT Pitch;
		INT Want;
	} Cases[] = {
	    // A difference of 600: 4000 / 600 = 6 a second, 3600 units a second.
	    {3000, 3360},
	    // Above 999: 4.0 a second.
	    {0, 1440},
	};
	for (const auto& C : Cases)
	{
		PC->Rotation = FRotator(C.Pitch, 0, 0);
		PC->StairPitchSettledTime = 0.f;
		EXPECT_EQ(PC->FindStairRotation(0.1f), C.Want) << C.Pitch;
	}
}

TEST_F(PlayerControllerNatives, EntryLevelIsNoneWithAWarningWithoutAGameEngine)
{
	ALevelInfo* Entry = Info;
	PcCall(PC, TEXT("intAPlayerControllerexecGetEntryLevel"), [](FScriptAssembler&) {}, &Entry);
	EXPECT_EQ(Entry, nullptr);
	INT Warnings = 0;
	for (const std::string& L : Log->Lines)
		if (L.rfind("ScriptWarning: ", 0) == 0 && L.find("GetEntryLevel") != std::string::npos)
			Warnings++;
	EXPECT_EQ(Warnings, 1);
}

TEST_F(PlayerControllerNatives, PostRenderPrintsTheQueuedNamesOnceAndEmptiesTheQueue)
{
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UPcViewport* Viewport = ConstructObject<UPcViewport>(UPcViewport::StaticClass(), Client);
	UPcRecordingCanvas* Canvas = ConstructObject<UPcRecordingCanvas>(UPcRecordingCanvas::StaticClass(), Viewport);
	Viewport->Canvas = Canvas;
	FLevelSceneNode Node(Viewport, nullptr);
	// Nothing queued: nothing printed.
	PC->PostRender(&Node);
	EXPECT_TRUE(Canvas->Printed.empty());

	FPlayerNameInfo Ann;
	Ann.NameText = TEXT("Ann (100)");
	Ann.NameColor = FColor(255, 64, 64, 255);
	Ann.ScreenX = 120.f;
	Ann.ScreenY = 40.f;
	FPlayerNameInfo Bob = Ann;
	Bob.NameText = TEXT("Bob (50)");
	Bob.ScreenX = 300.f;
	EXPECT_TRUE(PC->QueuePlayerName(Ann));
	EXPECT_TRUE(PC->QueuePlayerName(Bob));
	PC->PostRender(&Node);
	ASSERT_EQ(Canvas->Printed.size(), 2u);
	EXPECT_EQ(Canvas->Printed[0], "Ann (100) at 120,40 colour 255,64,64,255 scale 1,1");
	EXPECT_EQ(Canvas->Printed[1], "Bob (50) at 300,40 colour 255,64,64,255 scale 1,1");
	EXPECT_EQ(PC->PlayerNameArray.Num(), 0);

	// Undrained frames queue at most 64 names; a pass without a canvas
	// still empties the queue.
	for (INT i = 0; i < 100; i++)
		PC->QueuePlayerName(Ann);
	EXPECT_EQ(PC->PlayerNameArray.Num(), 64);
	Viewport->Canvas = nullptr;
	PC->PostRender(&Node);
	EXPECT_EQ(PC->PlayerNameArray.Num(), 0);
	PC->PostRender(nullptr);
}

TEST_F(PlayerControllerNatives, AWeaponsCleanupClearsItsFireModesAndLeavesThemToCollection)
{
	APawn* Holder = MakePawn(FVector(0, 0, -216.f));
	UWeaponFire* Modes[2] = {};
	AWeapon* W = MakeWeapon(AC->Weapon, Holder, Modes);
	ASSERT_NE(W, nullptr);
	W->CleanupSubObjects();
	EXPECT_EQ(W->WeaponFires[0], nullptr);
	EXPECT_EQ(W->WeaponFires[1], nullptr);
	// Still whole objects (script may hold them) until collection.
	for (UWeaponFire* M : Modes)
	{
		EXPECT_TRUE(M->IsValid());
		EXPECT_EQ(M->GetClass(), AC->Fire);
	}
}
