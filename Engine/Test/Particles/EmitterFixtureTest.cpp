// The generated map EmitterFixture in a fresh process (loading Engine.q
// binds the script sides for the rest of the process), ticked as a
// dedicated server ticks it: its emitters spawn, move, colour, bounce,
// finish and die as Inc/EmitterFixtureLayout.h says.
#include "EmitterFixtureLayout.h"
#include "NavTestSupport.h"

#include "ChildTests.h"

#include <string>
#include <vector>

using namespace ZrNavTest;

namespace
{
std::string SystemDir()
{
	return std::string(ZR_GAME_DIR) + "/System";
}
} // namespace

TEST(EmitterFixture, TheMapTickedAsADedicatedServer)
{
	EXPECT_EQ(ZrRunChildTest("EmitterFixtureChild.TheMapTickedAsADedicatedServer", {{"ZR_BASE_DIR", SystemDir()}}),
	          ZrChildPassed);
}

TEST(EmitterFixtureChild, TheMapTickedAsADedicatedServer)
{
	FGameFolderLoad Load;
	ULevel* Level = Load.LoadGeneratedMap(TEXT("EmitterFixture"));
	ASSERT_NE(Level, nullptr);
	UObject* Pkg = Level->GetOuter();
	if (!GMem.GetDefaultChunkSize())
		GMem.Init(65536);
	if (!GEngineMem.GetDefaultChunkSize())
		GEngineMem.Init(65536);
	GInitRunaway();
	GIsScriptable = 1;
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->bPlayBegun = 1;
	Info->TimeDilation = 1.f;
	Info->NetMode = NM_DedicatedServer;
	Level->SetActorCollision(1);

	// Each placed actor owns its emitters, which the load initialised.
	INT Emitters = 0;
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AEmitter* E = Cast<AEmitter>(Level->Actors(i)))
		{
			ASSERT_EQ(E->Emitters.Num(), 1);
			ASSERT_NE(E->Emitters(0), nullptr);
			EXPECT_EQ(E->Emitters(0)->GetOuter(), Pkg);
			EXPECT_STREQ(Narrow(E->Emitters(0)->GetClass()->GetName()).c_str(), "FixtureEmitter");
			EXPECT_TRUE(E->Emitters(0)->bInitialized);
			Emitters++;
		}
	EXPECT_EQ(Emitters, 5);

	// A spawned actor instances its own copies of its class's emitters.
	UClass* ActorClass = FindObject<UClass>(Pkg, TEXT("FixtureEmitterActor"));
	ASSERT_NE(ActorClass, nullptr);
	AEmitter* Placed = nullptr;
	for (INT i = 0; i < Level->Actors.Num() && !Placed; i++)
		if (Level->Actors(i) && Level->Actors(i)->Tag == FName(TEXT("Fountain")))
			Placed = Cast<AEmitter>(Level->Actors(i));
	ASSERT_NE(Placed, nullptr);
	AEmitter* Defaults = reinterpret_cast<AEmitter*>(ActorClass->GetDefaults());
	Defaults->Emitters.AddItem(Placed->Emitters(0));
	AEmitter* First = Cast<AEmitter>(Level->SpawnActor(ActorClass, NAME_None, FVector(0, 0, 0)));
	AEmitter* Second = Cast<AEmitter>(Level->SpawnActor(ActorClass, NAME_None, FVector(0, 0, 50)));
	Defaults->Emitters.Empty();
	ASSERT_TRUE(First && Second);
	ASSERT_EQ(First->Emitters.Num(), 1);
	ASSERT_EQ(Second->Emitters.Num(), 1);
	EXPECT_NE(First->Emitters(0), Placed->Emitters(0));
	EXPECT_NE(First->Emitters(0), Second->Emitters(0));
	EXPECT_EQ(First->Emitters(0)->GetClass(), Placed->Emitters(0)->GetClass());
	EXPECT_EQ(First->Emitters(0)->MaxParticles, Placed->Emitters(0)->MaxParticles);
	EXPECT_TRUE(First->bSpawnedDuringPlay);
	// Destroying a spawned actor clears its slots; the copies go to the
	// garbage collector.
	UParticleEmitter* Copy = First->Emitters(0);
	ASSERT_TRUE(Level->DestroyActor(First));
	EXPECT_TRUE(First->Emitters.Num() == 0 || First->Emitters(0) == nullptr);
	// Not deleted at once: the object is still a live emitter.
	EXPECT_TRUE(Copy->IsA(UParticleEmitter::StaticClass()));
	EXPECT_EQ(First->ParticleMaterial, nullptr);
	ASSERT_TRUE(Level->DestroyActor(Second));

	FScriptLogLines Log;
	for (INT Tick = 0; Tick < 48; Tick++)
		Level->Tick(LEVELTICK_All, 0.125f);
	EXPECT_EQ(appEmitterFixtureProblems(Log.Lines), "") << Log.All();
	ZrEndChild();
}
