// The scheduler's per-source rules on requests of a running device:
// priorities by volume, distance and flags, fades, and the radius floor.
#include "ALAudioTestSupport.h"
#include "SkeletalKit.h"

#include <cmath>

using ZrALTest::FALAudioTest;

TEST_F(FALAudioTest, PriorityFollowsVolumeDistanceAndFlags)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	D->Listener->Location = FVector(0, 0, 0);
	const FLOAT NaN = std::nanf("");
	const struct
	{
		const char* Name;
		FLOAT Volume;
		FLOAT Distance; // along X from the listener
		FLOAT Radius;
		INT Flags;
		FLOAT Priority;
	} Cases[] = {
	    {"full volume at the ear", 1.f, 0.f, 100.f, 0, 1.f},
	    {"full volume at the audible limit", 1.f, 10000.f, 100.f, 0, 0.01f},
	    {"beyond the limit stays at the floor", 1.f, 50000.f, 100.f, 0, 0.01f},
	    {"half way", 1.f, 5000.f, 100.f, 0, 0.5f},
	    {"barely audible at the ear", 0.0001f, 0.f, 100.f, 0, 0.85f},
	    {"silent", 0.f, 0.f, 100.f, 0, 0.f},
	    {"silent non-positional keeps its bonus", 0.f, 0.f, 100.f, SOUND_NonPositional, 2.f},
	    {"music and stream", 1.f, 0.f, 100.f, SOUND_Music | SOUND_Stream, 8.f},
	    {"voice", 1.f, 0.f, 100.f, SOUND_Voice, 4.f},
	    {"radius 0 has no distance factor", 1.f, 50000.f, 0.f, 0, 1.f},
	    {"NaN volume is silence", NaN, 0.f, 100.f, 0, 0.f},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FSoundSource S(D);
		S.Init(nullptr, 16, nullptr, FVector(C.Distance, 0, 0), C.Volume, C.Radius, 1.f, C.Flags, 0.f);
		S.UpdateRadii();
		S.UpdatePriority();
		EXPECT_NEAR(S.Priority, C.Priority, 1e-3f);
	}
}

TEST_F(FALAudioTest, FadesScaleTheCurrentVolume)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	FSoundSource S(D);
	S.Init(nullptr, 16, nullptr, FVector(0, 0, 0), 0.8f, 100.f, 1.f, SOUND_NonPositional, 2.f);
	EXPECT_EQ(S.FadeState, 1);
	const struct
	{
		FLOAT Delta;
		FLOAT Volume; // current volume after the step
		INT State;
	} Steps[] = {
	    {0.5f, 0.2f, 1},  // a quarter of the way
	    {1.5f, 0.2f, 1},  // a step of a second or more does not advance
	    {0.9f, 0.56f, 1}, // 1.4 s of 2
	    {0.7f, 0.8f, 0},  // done
	    {0.1f, 0.8f, 0},
	};
	for (const auto& Step : Steps)
	{
		EXPECT_EQ(S.UpdateBase(Step.Delta), 1);
		EXPECT_NEAR(S.CurrentVolume, Step.Volume, 1e-5f);
		EXPECT_EQ(S.FadeState, Step.State);
	}
	// A radius of 0 still gives the device a reference distance of 1.
	FSoundSource Tiny(D);
	Tiny.Init(nullptr, 16, nullptr, FVector(0, 0, 0), 1.f, 0.f, 1.f, 0, 0.f);
	Tiny.UpdateBase(0.1f);
	EXPECT_EQ(Tiny.CurrentRadius, 1.f);
	// A non-finite fade time means no fade.
	FSoundSource Odd(D);
	Odd.Init(nullptr, 16, nullptr, FVector(0, 0, 0), 1.f, 10.f, 1.f, 0, std::nanf(""));
	EXPECT_EQ(Odd.FadeState, 0);
}

// A sound played at the root follows a skeletal actor's root bone, frame by
// frame; without the flag it stays at the actor's location.
TEST_F(FALAudioTest, ASoundAtTheRootFollowsTheRootBone)
{
	UALAudioSubsystem* D = NewDevice(5);
	ASSERT_TRUE(D->Init());
	UObject* Transient = UObject::GetTransientPackage();
	AActor* Figure = ConstructObject<AActor>(AActor::StaticClass(), Transient);
	USkeletalMesh* Mesh = ZrSkelKit::KitBuildMesh(Transient);
	Mesh->RefSkeleton(0).Position = FVector(100, 0, 0);
	Figure->DrawType = DT_Mesh;
	Figure->Mesh = Mesh;
	Figure->DrawScale = 1.f;
	Figure->DrawScale3D = FVector(1, 1, 1);
	for (const INT Flags : {INT(SOUND_RootLocation), 0})
	{
		Figure->Location = FVector(0, 0, 0);
		FSoundSource S(D);
		S.Init(Figure, 16, nullptr, Figure->Location, 1.f, 100.f, 1.f, Flags, 0.f);
		for (const FVector At : {FVector(0, 0, 0), FVector(0, 300, 0)})
		{
			Figure->Location = At;
			S.UpdateBase(0.05f);
			USkeletalMeshInstance* Inst = Mesh->MeshGetInstance(Figure)->GetUSkeletalMeshInstance();
			ASSERT_NE(Inst, nullptr);
			const FVector Root = Inst->GetBoneCoords(0).Origin;
			const FVector Expected = Flags ? Root : At;
			EXPECT_NEAR((S.Location - Expected).Size(), 0.f, 1e-3f) << Flags;
			if (Flags)
			{
				EXPECT_NEAR((Root - At).Size(), 100.f, 1e-2f);
			}
		}
	}
}
