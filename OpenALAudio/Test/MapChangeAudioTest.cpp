// The audio device across a map change, on OpenAL Soft: the game engine's
// clean-up of the old level (the device unbound, the collection, the device
// bound again) stops what the old level played, and no source, talker pawn
// or decoder keeps anything the collection freed; the frames after it (run
// under the sanitizers in CI) touch none of the old level's memory.
#include "VoiceTestSupport.h"

namespace
{
class UMapChangeTestClient : public UClient
{
	DECLARE_CLASS(UMapChangeTestClient, UClient, CLASS_Transient, ALAudioTest)
public:
	UMapChangeTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UMapChangeTestClient)

namespace
{
using namespace ZrALTest;

class FMapChangeAudioTest : public FALAudioTest
{
protected:
	UALAudioSubsystem* D = nullptr;
	UGameEngine* Engine = nullptr;
	UClient* Client = nullptr;
	UViewport* Viewport = nullptr;
	ULevel* OldLevel = nullptr;
	std::vector<UObject*> Rooted;
	static INT Counter;

	void SetUp() override
	{
		FALAudioTest::SetUp();
		D = NewDevice(8);
		ASSERT_TRUE(D->Init());
		UObject* Transient = UObject::GetTransientPackage();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
		Client = ConstructObject<UClient>(UMapChangeTestClient::StaticClass(), Transient);
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Client->Viewports.AddItem(Viewport);
		Engine->Client = Client;
		Engine->AudioDevice = D;
		Root({Engine, Client, Viewport, D});
		OldLevel = MakeLevel(TEXT("OldMap"));
		Engine->GLevel = OldLevel;
		D->SetViewport(Viewport);
	}
	void TearDown() override
	{
		Engine->GLevel = nullptr;
		Engine->AudioDevice = nullptr;
		Engine->Client = nullptr;
		Client->Viewports.Empty();
		for (UObject* Obj : Rooted)
			Obj->RemoveFromRoot();
		Rooted.clear();
		FALAudioTest::TearDown();
	}
	void Root(std::initializer_list<UObject*> Objects)
	{
		for (UObject* Obj : Objects)
		{
			Obj->AddToRoot();
			Rooted.push_back(Obj);
		}
	}
	// A level of its own package; only the engine's GLevel keeps it.
	ULevel* MakeLevel(const TCHAR* Name)
	{
		UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("%s%i"), Name, Counter++));
		ULevel* Level = ULevel::CreateLevel(Pkg, NAME_None, Engine, 1);
		EXPECT_NE(Level, nullptr);
		return Level;
	}
	// The map change's clean-up, with the new level current; 1 when the
	// old level's objects are gone.
	UBOOL ChangeMap(const std::vector<INT>& OldIndices, const std::vector<UObject*>& OldObjects)
	{
		Engine->GLevel = MakeLevel(TEXT("NewMap"));
		Engine->CollectOldLevel();
		UBOOL Gone = 1;
		for (size_t i = 0; i < OldIndices.size(); i++)
			Gone = Gone && UObject::GetIndexedObject(OldIndices[i]) != OldObjects[i];
		return Gone;
	}
	INT Playing()
	{
		INT N = 0;
		for (INT i = 0; i < D->GetNumSources(); i++)
			N += D->GetSource(i)->IsPlaying();
		return N;
	}
	void ExpectNoActorKept()
	{
		for (INT i = 0; i < D->GetNumSources(); i++)
			EXPECT_EQ(D->GetSource(i)->Actor, nullptr) << "source " << i;
		EXPECT_EQ(D->GetTransientSource()->Actor, nullptr);
		EXPECT_EQ(D->LastViewTarget, nullptr);
		EXPECT_EQ(D->VoiceModule->TalkerPawns.Num(), 0);
	}
};
INT FMapChangeAudioTest::Counter = 0;
} // namespace

// A looping sound of an actor of the old level plays at the map change: it
// stops, the device serves the viewport again, and the frames after the
// collection freed the actor find nothing of it.
TEST_F(FMapChangeAudioTest, AMapChangeStopsALoopingActorSoundAndForgetsTheActor)
{
	AActor* Hummer = OldLevel->SpawnActor(AActor::StaticClass(), NAME_None, FVector(200, 0, 0));
	ASSERT_NE(Hummer, nullptr);
	USound* Loop = MemorySound(TEXT("OldLevelHum"), std::vector<BYTE>(44100, 0), 22050, 1, 16);
	Root({Loop});
	D->PlaySound(Hummer, 2 << 1, Loop, Hummer->Location, 1.f, 1000.f, 1.f, SOUND_Looping, 0.f);
	D->Schedule(0.01f);
	ASSERT_EQ(Playing(), 1);
	INT Held = 0;
	for (INT i = 0; i < D->GetNumSources(); i++)
		Held += D->GetSource(i)->IsPlaying() && D->GetSource(i)->Actor == Hummer;
	ASSERT_EQ(Held, 1);
	D->LastViewTarget = Hummer;

	ASSERT_TRUE(ChangeMap({Hummer->GetIndex(), OldLevel->GetIndex()}, {Hummer, OldLevel}));
	EXPECT_EQ(D->GetViewport(), Viewport);
	EXPECT_EQ(Playing(), 0);
	ExpectNoActorKept();
	for (INT Frame = 0; Frame < 5; Frame++)
		D->Schedule(0.05f);
	EXPECT_EQ(Playing(), 0);

	// The new level's sounds play as before.
	AActor* NewOne = Engine->GLevel->SpawnActor(AActor::StaticClass(), NAME_None, FVector(0, 100, 0));
	ASSERT_NE(NewOne, nullptr);
	D->PlaySound(NewOne, 2 << 1, Loop, NewOne->Location, 1.f, 1000.f, 1.f, SOUND_Looping, 0.f);
	D->Schedule(0.01f);
	EXPECT_EQ(Playing(), 1);
}

// A peer talks with spatialised voice, its sound following its pawn, when
// the server travels: the pawn and the talker's record go with the old
// level; its voice stops, no talker pawn or decoder is left, and the
// talker's packets in the new level are heard from the listener without
// reading the old pawn.
TEST_F(FMapChangeAudioTest, AServerTravelWhileAPeerTalksLeavesNoTalkerBehind)
{
	D->UseSpatializedVoice = 1;
	APlayerController* Local =
	    Cast<APlayerController>(OldLevel->SpawnActor(APlayerController::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(Local, nullptr);
	Viewport->Actor = Local;
	APawn* Talker = Cast<APawn>(OldLevel->SpawnActor(APawn::StaticClass(), NAME_None, FVector(300, 0, 0)));
	ASSERT_NE(Talker, nullptr);
	Talker->PlayerReplicationInfo = Cast<APlayerReplicationInfo>(
	    OldLevel->SpawnActor(APlayerReplicationInfo::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(Talker->PlayerReplicationInfo, nullptr);
	Talker->PlayerReplicationInfo->PlayerID = 7;

	// The talker's record and voice sound, as the old connection's voice
	// channel makes them.
	auto NewTalker = [&](INT PlayerID)
	{
		FVoiceInfo* R = NewRecord(CODEC_96WB, PlayerID, 2, VOICE_Proximity);
		USound* S = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
		S->Flags = SOUND_Voice | SOUND_NonPositional;
		S->VoiceCodec = CODEC_96WB;
		R->VoiceSound = S;
		return R;
	};
	FVoiceInfo* Old = NewTalker(7);
	EXPECT_EQ(D->PlayVoicePacket(Old), 0);
	D->Schedule(0.01f);
	for (INT Packet = 0; Packet < 3; Packet++)
		D->PlayVoicePacket(Old);
	FSoundSource* Voice = nullptr;
	for (INT i = 0; i < D->GetNumSources(); i++)
		if (D->GetSource(i)->Sound == Old->VoiceSound)
			Voice = D->GetSource(i);
	ASSERT_NE(Voice, nullptr);
	ASSERT_EQ(Voice->Actor, Talker) << "the voice follows the talker's pawn";
	ASSERT_EQ(D->VoiceModule->TalkerPawns.FindRef(7), Talker);
	ASSERT_EQ(D->VoiceModule->Decoders.Num(), 1);
	D->Schedule(0.01f);

	// The travel: the viewport lets go of its player, the old connection's
	// records go (their voice sounds are left to the collection).
	Viewport->Actor = nullptr;
	const INT OldSoundIndex = Old->VoiceSound->GetIndex();
	USound* const OldSound = Old->VoiceSound;
	FVoiceInfo::Free(Old);
	ASSERT_TRUE(ChangeMap({Talker->GetIndex(), Local->GetIndex(), OldSoundIndex}, {Talker, Local, OldSound}));
	EXPECT_EQ(Playing(), 0);
	ExpectNoActorKept();
	EXPECT_EQ(D->VoiceModule->Decoders.Num(), 0);

	// The same talker in the new level: no pawn of it there yet.
	APlayerController* NewLocal = Cast<APlayerController>(
	    Engine->GLevel->SpawnActor(APlayerController::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(NewLocal, nullptr);
	Viewport->Actor = NewLocal;
	FVoiceInfo* New = NewTalker(7);
	EXPECT_EQ(D->PlayVoicePacket(New), 0);
	for (INT Frame = 0; Frame < 5; Frame++)
	{
		D->PlayVoicePacket(New);
		D->Schedule(0.02f);
	}
	EXPECT_EQ(D->VoiceModule->TalkerPawns.Num(), 0);
	for (INT i = 0; i < D->GetNumSources(); i++)
		EXPECT_EQ(D->GetSource(i)->Actor, nullptr);
	Viewport->Actor = nullptr;
	USound* NewSound = New->VoiceSound;
	FVoiceInfo::Free(New);
	appNetDestroyObject(NewSound);
}
