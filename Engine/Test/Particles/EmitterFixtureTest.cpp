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

	FScriptLogLines Log;
	for (INT Tick = 0; Tick < 48; Tick++)
		Level->Tick(LEVELTICK_All, 0.125f);
	EXPECT_EQ(appEmitterFixtureProblems(Log.Lines), "") << Log.All();
	ZrEndChild();
}
