// Hearing in the box room: the audibility test, AI controllers' and
// players' hearing, the local player's ClientHearSound reaching an audio
// subsystem that records what is queued, ambient volumes, the ambient
// sound's random sounds and the speech aliases.
#include "AI/AITestSupport.h"
#include "Object/HeadlessClient.h"

#include "ZrAudio.h"

using namespace ZrAITest;

// An audio subsystem without a device: what PlaySound queues stays in its
// queue for the test to read.
class UHearingAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UHearingAudio, UAudioSubsystem, CLASS_Transient, EngineTest)
public:
	UHearingAudio() {}
};
IMPLEMENT_CLASS(UHearingAudio)

class UHearingEngine : public UEngine
{
	DECLARE_CLASS(UHearingEngine, UEngine, CLASS_Transient, EngineTest)
public:
	UHearingEngine() {}
};
IMPLEMENT_CLASS(UHearingEngine)

class UHearingViewport : public UViewport
{
	DECLARE_CLASS(UHearingViewport, UViewport, CLASS_Transient, EngineTest)
public:
	UHearingViewport() {}
	void ReadInput(FLOAT /*DeltaSeconds*/) override {}
};
IMPLEMENT_CLASS(UHearingViewport)

namespace
{
// A player controller whose ClientHearSound is the native one, and an AI
// controller recording AIHearSound (the maker and the hearing location's X).
struct FHearingClasses
{
	UClass* Player = nullptr;
	UClass* Bot = nullptr;
	static FHearingClasses& Get()
	{
		static FHearingClasses C;
		if (C.Player)
			return C;
		{
			FScriptClassBuilder B(TEXT("AITestScripts"), TEXT("HearingPlayer"), FAiClasses::Get().Player);
			UStruct* VecS = B.AddStruct(TEXT("HearingVector"));
			for (const TCHAR* Name : {TEXT("X"), TEXT("Y"), TEXT("Z")})
				B.AddProperty(VecS, Name, FSkType::Float());
			const FSkType Vec = FSkType::StructOf(VecS);
			UFunction* F = B.AddFunction(TEXT("ClientHearSound"), DWORD(FUNC_Native) | 0x800u);
			// A native sent as an event reads its parameters from its frame.
			FScriptAssembler A;
			A.LocalVar(B.AddParm(F, TEXT("Actor"), FSkType::Object(AActor::StaticClass())));
			A.LocalVar(B.AddParm(F, TEXT("Id"), FSkType::Int()));
			A.LocalVar(B.AddParm(F, TEXT("S"), FSkType::Object(USound::StaticClass())));
			A.LocalVar(B.AddParm(F, TEXT("SoundLocation"), Vec));
			A.LocalVar(B.AddParm(F, TEXT("Parameters"), Vec));
			A.LocalVar(B.AddParm(F, TEXT("Attenuate"), FSkType::Bool()));
			A.EndParms().Token(EX_EndOfScript);
			B.SetCode(F, A);
			C.Player = FAiClasses::Finish(B);
			// Bound by hand: the test class has no native side to bind by name.
			F->Func = ZR_NATIVE(APlayerController, execClientHearSound);
		}
		{
			FScriptClassBuilder B(TEXT("AITestScripts"), TEXT("HearingBot"), FAiClasses::Get().Bot);
			UStruct* VecS = B.AddStruct(TEXT("HearingVector"));
			UProperty* X = B.AddProperty(VecS, TEXT("X"), FSkType::Float());
			for (const TCHAR* Name : {TEXT("Y"), TEXT("Z")})
				B.AddProperty(VecS, Name, FSkType::Float());
			const FSkType Vec = FSkType::StructOf(VecS);
			UFunction* F = B.AddFunction(TEXT("AIHearSound"), 0x800u);
			UProperty* Maker = B.AddParm(F, TEXT("Actor"), FSkType::Object(AActor::StaticClass()));
			UProperty* Id = B.AddParm(F, TEXT("Id"), FSkType::Int());
			B.AddParm(F, TEXT("S"), FSkType::Object(USound::StaticClass()));
			UProperty* Where = B.AddParm(F, TEXT("SoundLocation"), Vec);
			B.AddParm(F, TEXT("Parameters"), Vec);
			B.AddParm(F, TEXT("Attenuate"), FSkType::Bool());
			FScriptAssembler A;
			A.Native(AiRecordSlot()).NameConst(FName(TEXT("AIHearSound"))).LocalVar(Maker);
			A.Token(EX_StructMember).Object(X).LocalVar(Where);
			A.LocalVar(Id).EndParms();
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(F, A);
			C.Bot = FAiClasses::Finish(B);
		}
		return C;
	}
};

class Hearing : public FAITest
{
protected:
	UEngine* Engine = nullptr;
	UHearingAudio* Audio = nullptr;
	UClient* Client = nullptr;
	USound* Sound = nullptr;

	void SetUp() override
	{
		FAITest::SetUp();
		Engine = ConstructObject<UHearingEngine>(UHearingEngine::StaticClass(), UObject::GetTransientPackage());
		Audio = ConstructObject<UHearingAudio>(UHearingAudio::StaticClass(), UObject::GetTransientPackage());
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Engine->AudioDevice = Audio;
		Engine->Client = Client;
		Level->Engine = Engine;
		Info->NetMode = NM_Standalone;
		Sound = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
		Sound->Radius = 200.f;
	}
	void TearDown() override
	{
		if (Level)
			Level->Engine = nullptr;
		Audio->FreeQueue();
		FAITest::TearDown();
	}
	// A local player's controller viewing from its pawn.
	APlayerController* Local(APawn* Pawn)
	{
		APlayerController* PC = MakeController<APlayerController>(Pawn, FHearingClasses::Get().Player);
		UHearingViewport* V = ConstructObject<UHearingViewport>(UHearingViewport::StaticClass(), Client);
		PC->Player = V;
		V->Actor = PC;
		if (Client->Viewports.FindItemIndex(V) == INDEX_NONE)
			Client->Viewports.AddItem(V);
		return PC;
	}
};
} // namespace

TEST_F(Hearing, TheAudibleDistanceFollowsRadiusAndNetMode)
{
	AActor* Maker = Place(AActor::StaticClass(), FVector(0, 0, 0), 0);
	APawn* Ear = MakePawn(FVector(0, 0, 0));
	AController* Bot = MakeController(Ear);
	// Radius 2 reaches 200 units in the open room; a dedicated server
	// halves it.
	const struct
	{
		BYTE NetMode;
		FLOAT X;
		UBOOL Heard;
	} Cases[] = {{NM_Standalone, 199.f, 1}, {NM_Standalone, 200.f, 0}, {NM_ListenServer, 199.f, 1},
	             {NM_DedicatedServer, 99.f, 1}, {NM_DedicatedServer, 100.f, 0}};
	for (const auto& C : Cases)
	{
		Info->NetMode = C.NetMode;
		EXPECT_EQ(Bot->CanHearSound(FVector(C.X, 0, 0), Maker, 2.f), C.Heard) << INT(C.NetMode) << " " << C.X;
	}
	Info->NetMode = NM_Standalone;
	// A radius of 0 is never heard.
	EXPECT_FALSE(Bot->CanHearSound(FVector(0, 0, 0), Maker, 0.f));
	// An AI controller hears at its pawn; without a pawn it hears nothing.
	APawn* BotPawn = MakePawn(FVector(-120, 0, 0));
	AController* Listener = MakeController(BotPawn, FHearingClasses::Get().Bot);
	Listener->CheckHearSound(Maker, 42, nullptr, FVector(1, 2, 1), 2.f, 1);
	ASSERT_EQ(Count("AIHearSound", Listener), 1);
	EXPECT_FLOAT_EQ(Find("AIHearSound", Listener)->Value, -120.f);
	EXPECT_EQ(Find("AIHearSound", Listener)->Number, 42);
	EXPECT_EQ(Find("AIHearSound", Listener)->Other, Maker);
	Listener->CheckHearSound(Maker, 42, nullptr, FVector(1, 2, 1), 1.f, 1);
	Listener->Pawn = nullptr;
	Listener->CheckHearSound(Maker, 42, nullptr, FVector(1, 2, 1), 2.f, 1);
	EXPECT_EQ(Count("AIHearSound", Listener), 1);
	// A weapon's sound comes from its instigator.
	AWeapon* Gun = Place<AWeapon>(AWeapon::StaticClass(), FVector(400, 0, 0), 0);
	Gun->Instigator = Ear;
	EXPECT_TRUE(Bot->CanHearSound(FVector(150, 0, 0), Gun, 2.f));
	Gun->Instigator = nullptr;
	EXPECT_FALSE(Bot->CanHearSound(FVector(150, 0, 0), Gun, 2.f));
}

TEST_F(Hearing, ClientHearSoundPlaysOnTheLocalPlayersDevice)
{
	APawn* Me = MakePawn(FVector(0, 0, 0));
	APlayerController* PC = Local(Me);
	Audio->Viewport = Client->Viewports(0);
	AActor* Other = Place(AActor::StaticClass(), FVector(100, 0, 0), 0);
	PC->ClientHearSound(Other, 7, Sound, FVector(100, 0, 0), FVector(1000, 50, 1000), 1);
	ASSERT_EQ(Audio->Queue.Num(), 1);
	EXPECT_FLOAT_EQ(Audio->Queue(0)->Volume, 0.5f);
	EXPECT_FLOAT_EQ(Audio->Queue(0)->Radius, 50.f);
	EXPECT_FLOAT_EQ(Audio->Queue(0)->Pitch, 1.f);
	EXPECT_EQ(Audio->Queue(0)->Flags, 0);
	EXPECT_EQ(Audio->Queue(0)->SlotId, 7);
	Audio->FreeQueue();

	// The viewer's own sound without attenuation plays at the listener;
	// attenuated it stays positioned. Radius 0 takes the sound's own.
	const struct
	{
		AActor* Maker;
		UBOOL Attenuate;
		INT Flags;
	} Cases[] = {{Me, 0, SOUND_NonPositional}, {Me, 1, 0}, {Other, 0, 0}};
	for (const auto& C : Cases)
	{
		PC->ClientHearSound(C.Maker, 1, Sound, FVector(0, 0, 0), FVector(1000, 0, 1000), C.Attenuate);
		ASSERT_EQ(Audio->Queue.Num(), 1);
		EXPECT_EQ(Audio->Queue(0)->Flags, C.Flags);
		EXPECT_FLOAT_EQ(Audio->Queue(0)->Radius, 200.f);
		Audio->FreeQueue();
	}
	// A server's values that are not finite drop the sound; so does a
	// controller that is not a local player.
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	PC->ClientHearSound(Other, 1, Sound, FVector(NaN, 0, 0), FVector(1000, 50, 1000), 1);
	PC->ClientHearSound(Other, 1, Sound, FVector(0, 0, 0), FVector(1000, NaN, 1000), 1);
	APlayerController* Remote = MakeController<APlayerController>(nullptr, AC->Player);
	Remote->ClientHearSound(Other, 1, Sound, FVector(0, 0, 0), FVector(1000, 50, 1000), 1);
	EXPECT_EQ(Audio->Queue.Num(), 0);
}

TEST_F(Hearing, APlayerHearsWithMagnifiedHearingAndUnattenuatedSoundsAlways)
{
	APawn* Me = MakePawn(FVector(0, 0, 0));
	APlayerController* PC = Local(Me);
	Audio->Viewport = Client->Viewports(0);
	AActor* Far = Place(AActor::StaticClass(), FVector(450, 0, 0), 0);
	// Radius 1 reaches 100 units: 450 is out of reach, heard with the
	// magnified hearing's tenfold radius at volume 1.5 (then halved).
	PC->CheckHearSound(Far, 3, Sound, FVector(0.2f, 1.f, 1.f), 1.f, 1);
	EXPECT_EQ(Audio->Queue.Num(), 0);
	PC->bMagnifiedHearing = 1;
	PC->CheckHearSound(Far, 3, Sound, FVector(0.2f, 1.f, 1.f), 1.f, 1);
	ASSERT_EQ(Audio->Queue.Num(), 1);
	EXPECT_FLOAT_EQ(Audio->Queue(0)->Volume, 0.75f);
	Audio->FreeQueue();
	PC->bMagnifiedHearing = 0;
	// Without attenuation it is sent although out of reach.
	PC->CheckHearSound(Far, 3, Sound, FVector(0.2f, 1.f, 1.f), 1.f, 0);
	ASSERT_EQ(Audio->Queue.Num(), 1);
	EXPECT_FLOAT_EQ(Audio->Queue(0)->Volume, 0.1f);
}

TEST_F(Hearing, AmbientVolumeAndPitchRules)
{
	AActor* A = Place(AActor::StaticClass(), FVector(0, 0, 0), 0);
	A->SoundVolume = 255;
	EXPECT_FLOAT_EQ(A->GetAmbientVolume(0.5f), 0.25f);
	A->bAmbientFullVolume = 1;
	EXPECT_FLOAT_EQ(A->GetAmbientVolume(0.5f), 0.5f);
	// The scheduler requests audible ambient sounds with their pitch.
	A->bAmbientFullVolume = 0;
	A->AmbientSound = Sound;
	A->SoundRadius = 10.f;
	Audio->Listener = new FListener;
	const struct
	{
		BYTE Pitch;
		FLOAT Expected;
	} Pitches[] = {{16, 0.5f}, {64, 1.f}, {200, 2.f}};
	for (const auto& P : Pitches)
	{
		A->SoundPitch = P.Pitch;
		Audio->RequestAmbientSounds(Level, nullptr);
		ASSERT_EQ(Audio->Queue.Num(), 1);
		EXPECT_FLOAT_EQ(Audio->Queue(0)->Pitch, P.Expected);
		EXPECT_EQ(Audio->Queue(0)->SlotId, A->GetIndex() * 16 + 8);
		EXPECT_EQ(Audio->Queue(0)->Flags, SOUND_Looping | SOUND_TrackPitch);
		Audio->FreeQueue();
	}
	// Out of reach (radius x 100): nothing.
	A->Location = FVector(1001, 0, 0);
	Audio->RequestAmbientSounds(Level, nullptr);
	EXPECT_EQ(Audio->Queue.Num(), 0);
	delete Audio->Listener;
	Audio->Listener = nullptr;
}

TEST_F(Hearing, SoundIdsComposeIndexSlotAndNoOverride)
{
	const struct
	{
		INT Index;
		BYTE Slot;
		UBOOL NoOverride;
		INT Id;
	} Cases[] = {{10, 3, 1, 167}, {10, 3, 0, 166}, {0, 0, 0, 0}, {1, 4, 0, 24}};
	for (const auto& C : Cases)
		EXPECT_EQ(appSoundId(C.Index, C.Slot, C.NoOverride), C.Id);
}

TEST_F(Hearing, TheAmbientSoundPlaysEachEntryAtItsInterval)
{
	APawn* Me = MakePawn(FVector(0, 0, 0));
	APlayerController* PC = Local(Me);
	Audio->Viewport = Client->Viewports(0);
	AAmbientSound* Amb = Place<AAmbientSound>(AAmbientSound::StaticClass(), FVector(50, 0, 0), 0);
	Amb->SoundVolume = 128;
	Amb->SoundPitch = 64;
	Amb->SoundRadius = 10.f;
	Amb->EmitterVolumeScale = 1.f / 512.f;
	FSoundEmitter E{};
	E.Interval = 1.f;
	E.IntervalVariance = 0.f;
	E.Sound = Sound;
	Amb->Emitters.AddItem(E);
	FSoundEmitter Broken = E;
	Broken.Interval = std::numeric_limits<FLOAT>::infinity();
	Amb->Emitters.AddItem(Broken);
	Amb->PostBeginPlay();
	EXPECT_FLOAT_EQ(Amb->Emitters(0).Countdown, 1.f);
	INT Plays = 0;
	for (INT Tick = 0; Tick < 40; Tick++)
	{
		Amb->Tick(0.1f, LEVELTICK_All);
		Plays += Audio->Queue.Num();
		Audio->FreeQueue();
	}
	EXPECT_EQ(Plays, 4);
	// The entry whose interval is not finite is disabled, not played.
	EXPECT_EQ(Amb->Emitters(1).Interval, 0.f);

	// On a dedicated server a removable one goes at its first tick.
	Info->NetMode = NM_DedicatedServer;
	Amb->bRemoveOnDedicatedServer = 1;
	Amb->RemoteRole = ROLE_None;
	Amb->bNoDelete = 1;
	EXPECT_TRUE(Amb->Tick(0.1f, LEVELTICK_All));
	EXPECT_TRUE(Amb->bDeleteMe);
	Info->NetMode = NM_Standalone;
	(void)PC;
}

TEST_F(Hearing, SpeechTextIsRewrittenByTheAliases)
{
	UTextToSpeechAlias* Alias =
	    static_cast<UTextToSpeechAlias*>(UTextToSpeechAlias::StaticClass()->GetDefaultObject());
	const TArray<FSpeechReplacement> Saved = Alias->Replacements;
	const FString SavedStrip = Alias->StripCharacters;
	Alias->Replacements.Empty();
	FSpeechReplacement GG;
	new (GG.MatchWords) FString(TEXT("gg"));
	new (GG.MatchWords) FString(TEXT("GG!"));
	GG.Replacement = TEXT("good game");
	Alias->Replacements.AddItem(GG);
	FSpeechReplacement X;
	new (X.MatchWords) FString(TEXT("x"));
	Alias->Replacements.AddItem(X);
	const struct
	{
		const TCHAR* In;
		const TCHAR* Strip;
		const char* Out;
	} Cases[] = {{TEXT("GG all"), TEXT(""), "good game all"},
	             {TEXT("gg! now"), TEXT(""), "good game now"},
	             {TEXT("a x b"), TEXT(""), "a  b"},
	             {TEXT("  hello   world "), TEXT(""), "hello   world "},
	             {TEXT("Hello! Anyone?"), TEXT("!?"), "Hello Anyone"}};
	for (const auto& C : Cases)
	{
		Alias->StripCharacters = C.Strip;
		FString Out;
		PreformatSpeechString(Out, FString(C.In));
		EXPECT_EQ(Narrow(*Out), C.Out);
	}
	Alias->Replacements = Saved;
	Alias->StripCharacters = SavedStrip;
}
