// The level object, spawning and destroying actors, and the clean-up of
// destroyed actors.
#include "LevelTestSupport.h"

using namespace ZrLevelTest;

namespace
{
// Classes of these tests, made once.
struct FSpawnClasses
{
	UClass* Logging = nullptr;     // logs the begin-play and owner events
	UClass* SelfDestroy = nullptr; // logs BeginPlay; the test destroys it then
	UClass* Static = nullptr;      // bStatic in its defaults
	UClass* NoDelete = nullptr;
	UClass* HighDetail = nullptr; // bHighDetailOnly
	UClass* Proxy = nullptr;      // Role simulated proxy, RemoteRole authority
	UClass* Abstract = nullptr;

	// The first call comes from a test body, after SetUp has started the object system that the
	// class builder and StaticClass need. Building during static initialisation would run before
	// that.
	static FSpawnClasses& Get()
	{
		// The instance is never deleted, so later tests in the same process share the same
		// classes. A change to their defaults therefore outlives the test that makes it and has to
		// be undone there.
		static FSpawnClasses* C = nullptr;
		if (!C)
		{
			C = new FSpawnClasses();
			C->Build();
		}
		return *C;
	}

private:
	void Build()
	{
		// Each entry gives an event name, the class of its one object parameter or null for none,
		// and whether it returns bAnswer. The order here has no effect on a test: the log follows
		// the order in which the events are called.
		const std::initializer_list<FLoggedEvent> BeginPlay = {{TEXT("PreBeginPlay"), nullptr, 0},
		                                                       {TEXT("BeginPlay"), nullptr, 0},
		                                                       {TEXT("PostBeginPlay"), nullptr, 0},
		                                                       {TEXT("SetInitialState"), nullptr, 0},
		                                                       {TEXT("PostNetBeginPlay"), nullptr, 0},
		                                                       {TEXT("Destroyed"), nullptr, 0},
		                                                       {TEXT("LostChild"), AActor::StaticClass(), 0},
		                                                       {TEXT("GainedChild"), AActor::StaticClass(), 0},
		                                                       {TEXT("Detach"), AActor::StaticClass(), 0},
		                                                       {TEXT("BaseChange"), nullptr, 0},
		                                                       {TEXT("UnTouch"), AActor::StaticClass(), 0}};
		Logging = MakeLoggingClass(TEXT("LvLogActor"), AActor::StaticClass(), TEXT("Actor"), BeginPlay);
		// The tag and the event make the line "Self BeginPlay", which the hook in
		// SelfDestroyingActorFailsItsSpawn compares in full. Changing either one here would stop
		// that hook from firing.
		SelfDestroy = MakeLoggingClass(TEXT("LvSelfDestroyActor"), AActor::StaticClass(), TEXT("Self"),
		                               {{TEXT("BeginPlay"), nullptr, 0}});
		// An empty event list still gives a usable class of its own. Each spawn rule gets a
		// separate class because the flag is set in the class defaults, where it holds for later
		// spawns of that class.
		Static = MakeLoggingClass(TEXT("LvStaticActor"), AActor::StaticClass(), TEXT("Static"), {});
		DefaultsOf<AActor>(Static)->bStatic = 1;
		NoDelete = MakeLoggingClass(TEXT("LvNoDeleteActor"), AActor::StaticClass(), TEXT("NoDelete"), {});
		DefaultsOf<AActor>(NoDelete)->bNoDelete = 1;
		HighDetail = MakeLoggingClass(TEXT("LvHighDetailActor"), AActor::StaticClass(), TEXT("High"), {});
		DefaultsOf<AActor>(HighDetail)->bHighDetailOnly = 1;
		Proxy = MakeLoggingClass(TEXT("LvProxyActor"), AActor::StaticClass(), TEXT("Proxy"), {});
		DefaultsOf<AActor>(Proxy)->Role = ROLE_SimulatedProxy;
		DefaultsOf<AActor>(Proxy)->RemoteRole = ROLE_Authority;
		Abstract = MakeLoggingClass(TEXT("LvAbstractActor"), AActor::StaticClass(), TEXT("Abstract"), {});
		// The flag is added with OR so that the class keeps the flags the builder gave it.
		Abstract->ClassFlags |= CLASS_Abstract;
	}
};

class FLevelSpawnTest : public testing::Test
{
protected:
	UBOOL SavedScriptable = 0;
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;
	static INT Counter;

	// Makes a fresh level for each test. The object system comes first, since the names, the
	// package and the level all depend on it. If the ASSERT fails, the test body is skipped, but
	// TearDown still runs.
	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
		// The post-increment gives each test a package name of its own, LevelSpawnTest0, then
		// LevelSpawnTest1, so that no level shares a package with one from an earlier test.
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LevelSpawnTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		// The root reference keeps the level from a garbage collection while the test holds only a
		// plain pointer. TearDown takes the reference away again and leaves the level to the
		// collector instead of deleting it.
		Level->AddToRoot();
		Info = Level->GetLevelInfo();
		ASSERT_NE(Info, nullptr);
		Info->bPlayBegun = 1;
		// Mode 0 would refuse classes with bHighDetailOnly. With 1 as the starting point, a test
		// that wants that refusal has to ask for it.
		Info->DetailMode = 1;
	}
	void TearDown() override
	{
		Level->RemoveFromRoot();
		GIsScriptable = SavedScriptable;
	}

	// Spawns at the origin with no template, leaving only the arguments that the tests vary. The
	// result is null when the level refuses the class or when the actor is destroyed during its
	// own spawn.
	AActor* Spawn(UClass* Class, AActor* Owner = nullptr, UBOOL bRemoteOwned = 0, UBOOL bNoFail = 0)
	{
		return Level->SpawnActor(Class, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 0, bRemoteOwned, Owner,
		                         nullptr, bNoFail);
	}
	INT LiveActors() const
	{
		INT N = 0;
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (Level->Actors(i))
				N++;
		return N;
	}
};
INT FLevelSpawnTest::Counter = 0;
} // namespace

/*-----------------------------------------------------------------------------
    A new level.
-----------------------------------------------------------------------------*/

TEST_F(FLevelSpawnTest, NewLevelHasItsInfoBuilderBrushAndDefaultVolume)
{
	// The info, the builder brush and the default volume make three. The first two have fixed
	// slots, 0 and 1, while the volume is looked up by search below, so its slot is left open.
	ASSERT_GE(Level->Actors.Num(), 3);
	EXPECT_EQ(Level->Actors(0)->GetClass(), ALevelInfo::StaticClass());
	EXPECT_EQ(Info->Level, Info);
	EXPECT_EQ(Info->XLevel, Level);

	ABrush* Builder = Level->Brush();
	EXPECT_EQ(Level->Actors(1), Builder);
	ASSERT_NE(Builder->Brush, nullptr);
	EXPECT_STREQ(Narrow(Builder->Brush->GetName()).c_str(), "Brush");
	const DWORD Wanted = 0x1 | 0x100000 | 0x200000;
	// Comparing the masked flags with the whole mask demands all three bits. A plain test for
	// non-zero would pass with just one of them set.
	EXPECT_EQ(Builder->GetFlags() & Wanted, Wanted);
	EXPECT_EQ(Builder->Brush->GetFlags() & Wanted, Wanted);
	EXPECT_EQ(Builder->Brush->GetOuter(), Pkg);

	ASSERT_NE(Level->Model, nullptr);
	EXPECT_EQ(Level->Model->GetOuter(), Pkg);
	EXPECT_TRUE(Level->Model->GetFlags() & RF_Undoable);
	EXPECT_TRUE(Level->GetFlags() & RF_Undoable);

	APhysicsVolume* Default = Info->PhysicsVolume;
	ASSERT_NE(Default, nullptr);
	EXPECT_EQ(Default->GetClass(), ADefaultPhysicsVolume::StaticClass());
	EXPECT_EQ(Default->Priority, -1000000);
	EXPECT_TRUE(Default->bNoDelete);
	EXPECT_NE(Level->Actors.FindItemIndex(Default), INDEX_NONE);
	// The getter has to hand back the volume that is already there, not make a second one.
	EXPECT_EQ(Info->GetDefaultPhysicsVolume(), Default);
	EXPECT_FALSE(Level->bPrecached);
}

TEST_F(FLevelSpawnTest, StandaloneLevelIsServer)
{
	EXPECT_TRUE(Level->IsServer());
}

TEST_F(FLevelSpawnTest, UpdateTimeFillsTheCalendar)
{
	// Zero is outside the range accepted below, so the check on the year passes only if UpdateTime
	// really wrote the field. The other fields are checked by range because the clock differs on
	// each run.
	Info->Year = 0;
	Level->UpdateTime(Info);
	EXPECT_GE(Info->Year, 2000);
	EXPECT_GE(Info->Month, 1);
	EXPECT_LE(Info->Month, 12);
	// The day of the week counts from 0 to 6, whereas month and day of the month start at 1.
	EXPECT_GE(Info->DayOfWeek, 0);
	EXPECT_LE(Info->DayOfWeek, 6);
	EXPECT_GE(Info->Day, 1);
	EXPECT_LE(Info->Millisecond, 999);
}

TEST_F(FLevelSpawnTest, RadiusMultiplierFallsWithTheSquareOfZoneSteps)
{
	// The distances are written straight into the table, so the result depends on the formula
	// alone and not on any zone geometry.
	Level->ZoneDistance[1][1] = 0;
	Level->ZoneDistance[1][2] = 1;
	Level->ZoneDistance[1][3] = 2;
	EXPECT_FLOAT_EQ(Level->CalculateRadiusMultiplier(1, 1), 1.f);
	EXPECT_FLOAT_EQ(Level->CalculateRadiusMultiplier(1, 2), 0.85f);
	// The factor is 0.85 raised to the square of the steps. Two steps give 0.85^4 = 0.52200625; a
	// power that grew only with the steps would give 0.85^2 = 0.7225.
	EXPECT_NEAR(Level->CalculateRadiusMultiplier(1, 3), 0.522006f, 1e-5f);
	// Zone numbers outside the table are unreachable.
	EXPECT_EQ(Level->CalculateRadiusMultiplier(64, 1), 0.f);
	// The two calls cover both arguments and both ends of the range: 64 is too high as the first
	// zone, -1 too low as the second.
	EXPECT_EQ(Level->CalculateRadiusMultiplier(1, -1), 0.f);
}

/*-----------------------------------------------------------------------------
    Spawning.
-----------------------------------------------------------------------------*/

TEST_F(FLevelSpawnTest, RefusalsLogTheirTexts)
{
	FSpawnClasses& C = FSpawnClasses::Get();
	struct FCase
	{
		const char* Name;
		UClass* Class;
		BYTE NetMode;
		const char* Line; // null: no message
	};
	const FCase Cases[] = {
	    {"no class", nullptr, 0, "Warning: SpawnActor failed because no class was specified"},
	    {"abstract", C.Abstract, 0, "Warning: SpawnActor failed because class LvAbstractActor is abstract"},
	    {"not an actor", UModel::StaticClass(), 0, "Warning: SpawnActor failed because Model is not an actor class"},
	    {"static", C.Static, 0, "Warning: SpawnActor failed because class LvStaticActor has bStatic or bNoDelete"},
	    {"no delete", C.NoDelete, 0,
	     "Warning: SpawnActor failed because class LvNoDeleteActor has bStatic or bNoDelete"},
	    {"high detail on a dedicated server", C.HighDetail, NM_DedicatedServer, nullptr},
	    {"not under authority", C.Proxy, 0,
	     "Warning: SpawnActor failed because class LvProxyActor does not start with authority"},
	};
	// All cases share one level, so each sets the net mode it needs. Only the high detail case
	// depends on it: DetailMode is 1 here, and the dedicated server is what brings the refusal.
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Info->NetMode = Case.NetMode;
		// The number of slots is compared, empty ones included. A refusal must happen before the
		// actor list grows, unlike an actor that is destroyed during its spawn, which leaves an
		// empty slot behind.
		const INT Before = Level->Actors.Num();
		// The log replaces GLog until the end of this pass and then puts the old device back, so
		// no case can be satisfied by a line from the case before it.
		FLevelLog Log;
		EXPECT_EQ(Spawn(Case.Class), nullptr);
		EXPECT_EQ(Level->Actors.Num(), Before);
		if (Case.Line)
		{
			// Has compares whole lines, including the event name in front, so a message logged
			// under another event would not count. On failure the last captured line is printed.
			EXPECT_TRUE(Log.Has(Case.Line)) << (Log.Lines.empty() ? "" : Log.Lines.back());
		}
		else
		{
			EXPECT_TRUE(Log.Lines.empty());
		}
	}
	Info->NetMode = 0;
}

TEST_F(FLevelSpawnTest, HighDetailClassesNeedDetailAndNoDropDetail)
{
	FSpawnClasses& C = FSpawnClasses::Get();
	// One condition changes at a time: mode 0 refuses, mode 1 with bDropDetail still refuses, and
	// mode 1 without it spawns. So both conditions are needed, and neither stands in for the
	// other.
	Info->DetailMode = 0;
	EXPECT_EQ(Spawn(C.HighDetail), nullptr);
	Info->DetailMode = 1;
	Info->bDropDetail = 1;
	EXPECT_EQ(Spawn(C.HighDetail), nullptr);
	Info->bDropDetail = 0;
	EXPECT_NE(Spawn(C.HighDetail), nullptr);
	Info->DetailMode = 0;
	EXPECT_NE(Spawn(C.HighDetail, nullptr, 0, 1), nullptr) << "no-fail spawns it anyway";
}

TEST_F(FLevelSpawnTest, NoFailSpawnsAStaticClassWithTheWarning)
{
	FLevelLog Log;
	// No-fail lifts the refusal but not the message. The log still says that the spawn failed,
	// although an actor comes back, so the text alone does not prove that nothing was spawned.
	AActor* A = Spawn(FSpawnClasses::Get().Static, nullptr, 0, 1);
	ASSERT_NE(A, nullptr);
	EXPECT_TRUE(A->bStatic);
	EXPECT_TRUE(Log.Has("Warning: SpawnActor failed because class LvStaticActor has bStatic or bNoDelete"));
}

TEST_F(FLevelSpawnTest, BeginPlayEventsRunInOrder)
{
	FLevelLog Log;
	AActor* A = Spawn(FSpawnClasses::Get().Logging);
	ASSERT_NE(A, nullptr);
	const std::vector<std::string> Expected = {"Actor PreBeginPlay", "Actor BeginPlay", "Actor PostBeginPlay",
	                                           "Actor SetInitialState", "Actor PostNetBeginPlay"};
	// The whole list is compared. The class also logs events such as Destroyed and BaseChange, so
	// an extra event during the spawn fails the test just as a missing or misplaced one does.
	EXPECT_EQ(Log.Script, Expected);

	EXPECT_EQ(A->Tag, FName(TEXT("LvLogActor")));
	EXPECT_EQ(A->Level, Info);
	EXPECT_EQ(A->XLevel, Level);
	// The new level has no zone geometry around the origin, so the actor falls back to the level
	// info as its zone and has no leaf.
	EXPECT_EQ(A->Region.Zone, Info);
	EXPECT_EQ(A->Region.LeafIndex, INDEX_NONE);
	EXPECT_EQ(A->PhysicsVolume, Info->PhysicsVolume);
	EXPECT_EQ(A->Role, ROLE_Authority);
	// The bit is compared with the level's parity and not with a constant: with TickParity 0 a new
	// actor has bTicked 1, with TickParity 1 it has 0.
	EXPECT_EQ(A->bTicked, !Level->TickParity);
	EXPECT_EQ(Level->Actors.Last(), A);
	EXPECT_EQ(A->GetOuter(), Pkg);
	EXPECT_TRUE(A->GetFlags() & RF_Undoable);
}

TEST_F(FLevelSpawnTest, RemoteOwnedSpawnSwapsRolesAndSkipsPostNetBeginPlay)
{
	UClass* Class = FSpawnClasses::Get().Logging;
	DefaultsOf<AActor>(Class)->RemoteRole = ROLE_SimulatedProxy;
	FLevelLog Log;
	AActor* A = Spawn(Class, nullptr, 1);
	// The class is shared with the other tests, so the role goes back to 0 at once. This comes
	// before the ASSERT, which would leave the function on failure and let the changed default
	// leak into later tests.
	DefaultsOf<AActor>(Class)->RemoteRole = 0;
	ASSERT_NE(A, nullptr);
	// The defaults hold Role authority and RemoteRole simulated proxy. A remote-owned spawn
	// exchanges the two, so this side ends up as the proxy and the other side as the authority.
	EXPECT_EQ(A->Role, ROLE_SimulatedProxy);
	EXPECT_EQ(A->RemoteRole, ROLE_Authority);
	const std::vector<std::string> Expected = {"Actor PreBeginPlay", "Actor BeginPlay", "Actor PostBeginPlay",
	                                           "Actor SetInitialState"};
	EXPECT_EQ(Log.Script, Expected);
}

TEST_F(FLevelSpawnTest, SpawnWithOwnerTellsTheOwner)
{
	AActor* Parent = Spawn(FSpawnClasses::Get().Logging);
	// The log starts after the parent exists, which keeps the parent's own begin-play lines out of
	// it. The child is a plain AActor without logging events, so the one expected line can only
	// come from the parent.
	FLevelLog Log;
	AActor* Child = Spawn(AActor::StaticClass(), Parent);
	ASSERT_NE(Child, nullptr);
	EXPECT_EQ(Child->Owner, Parent);
	EXPECT_EQ(Log.Script, std::vector<std::string>{"Actor GainedChild"});
}

// A copy of another actor has its properties but none of its records: its
// own render and light records once asked, no batch slots or leaves of the
// template's, and destroying it leaves the template's records whole.
TEST_F(FLevelSpawnTest, ACopyOfAnActorOwnsNoneOfItsRecords)
{
	AActor* Original = Spawn(AActor::StaticClass());
	ASSERT_NE(Original, nullptr);
	Original->LightType = 1;
	Original->LightBrightness = 99.f;
	// The records have to exist before the copy is made. Without them a copy that wrongly took
	// over the template's pointers would hold null as well and pass unnoticed.
	FDynamicActor* Render = Original->GetActorRenderData();
	FDynamicLight* Light = Original->GetLightRenderData();
	ASSERT_NE(Render, nullptr);
	ASSERT_NE(Light, nullptr);
	Original->SectionBatchSlots.AddItem(FBatchReference{0, 0});
	Original->RenderLeaves.AddItem(3);
	AActor* Copy = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(10, 0, 0), FRotator(0, 0, 0), Original, 1);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->LightBrightness, 99.f);
	// The fields are read directly because the getters make a record when there is none. Calling a
	// getter first would hide whether the copy started out empty.
	EXPECT_EQ(Copy->ActorRenderData, nullptr);
	EXPECT_EQ(Copy->LightRenderData, nullptr);
	EXPECT_EQ(Copy->SectionBatchSlots.Num(), 0);
	EXPECT_EQ(Copy->RenderLeaves.Num(), 0);
	EXPECT_NE(Copy->GetActorRenderData(), Render);
	EXPECT_NE(Copy->GetLightRenderData(), Light);
	EXPECT_TRUE(Level->DestroyActor(Copy));
	// A single destroyed actor would otherwise wait for more to gather. Forcing the clean-up frees
	// the copy now, and only then do the checks below show that freeing it left the original's
	// records alone.
	Level->CleanupDestroyed(1);
	EXPECT_EQ(Original->GetActorRenderData(), Render);
	EXPECT_EQ(Original->GetLightRenderData(), Light);
	EXPECT_EQ(Original->SectionBatchSlots.Num(), 1);
	EXPECT_EQ(Original->RenderLeaves.Num(), 1);
}

TEST_F(FLevelSpawnTest, SpawnedDuringTickOnlyInsideTheTick)
{
	FMemStackMark Mark(GEngineMem);
	AActor* Outside = Spawn(AActor::StaticClass());
	ASSERT_NE(Outside, nullptr);
	EXPECT_EQ(Level->SpawnedDuringTick, nullptr);
	Level->bInTick = 1;
	AActor* First = Spawn(AActor::StaticClass());
	AActor* Second = Spawn(AActor::StaticClass());
	Level->bInTick = 0;
	ASSERT_NE(Level->SpawnedDuringTick, nullptr);
	// New links go in at the head, so the list runs from the newest to the oldest: Second, then
	// First. The actor spawned before bInTick was set is not in it.
	EXPECT_EQ(Level->SpawnedDuringTick->Actor, Second);
	ASSERT_NE(Level->SpawnedDuringTick->Next, nullptr);
	EXPECT_EQ(Level->SpawnedDuringTick->Next->Actor, First);
	EXPECT_EQ(Level->SpawnedDuringTick->Next->Next, nullptr);
	// The head is cleared while Mark is still in force, so the level keeps no pointer to links on
	// GEngineMem after the mark gives that memory back.
	Level->SpawnedDuringTick = nullptr;
}

TEST_F(FLevelSpawnTest, ALevelMarkedForCollectionSpawnsNothing)
{
	Level->SetFlags(RF_Unreached);
	FLevelLog Log;
	EXPECT_EQ(Spawn(AActor::StaticClass()), nullptr);
	// The flag is cleared before the check and the end of the test, so that the level is an
	// ordinary object again by the time TearDown runs.
	Level->ClearFlags(RF_Unreached);
	EXPECT_TRUE(Log.Lines.empty());
}

/*-----------------------------------------------------------------------------
    Destroying.
-----------------------------------------------------------------------------*/

TEST_F(FLevelSpawnTest, DestroyRefusals)
{
	struct FCase
	{
		const char* Name;
		UBOOL bStatic, bNoDelete;
		BYTE Role;
		UBOOL bOneShot, bNetForce;
		UBOOL Expected;
	};
	// A static or no-delete actor stays, and the no-delete row shows that even the network's force
	// does not change that. An actor without authority stays too, unless the network forces it or
	// it belongs to a one-shot channel.
	const FCase Cases[] = {
	    {"plain", 0, 0, ROLE_Authority, 0, 0, 1},
	    {"static", 1, 0, ROLE_Authority, 0, 0, 0},
	    {"no delete", 0, 1, ROLE_Authority, 0, 1, 0},
	    {"proxy", 0, 0, ROLE_SimulatedProxy, 0, 0, 0},
	    {"proxy, forced by the network", 0, 0, ROLE_SimulatedProxy, 0, 1, 1},
	    {"proxy of a one-shot channel", 0, 0, ROLE_DumbProxy, 1, 0, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AActor* A = Spawn(AActor::StaticClass());
		ASSERT_NE(A, nullptr);
		// The flags are set on the live actor after the spawn, because a class with bStatic or
		// bNoDelete in its defaults would be refused before there was anything to destroy.
		A->bStatic = Case.bStatic;
		A->bNoDelete = Case.bNoDelete;
		A->Role = Case.Role;
		A->bOneShotChannel = Case.bOneShot;
		// The slot is noted beforehand because destroying an actor empties its slot in place and
		// does not shift the others. A search afterwards would no longer find it.
		const INT Slot = Level->Actors.FindItemIndex(A);
		EXPECT_EQ(Level->DestroyActor(A, Case.bNetForce), Case.Expected);
		// The actor can still be read here: destroying only marks it and puts it at the head of
		// the FirstDeleted list, and its memory stays until a clean-up.
		EXPECT_EQ(A->bDeleteMe, Case.Expected);
		EXPECT_EQ(Level->Actors(Slot) == nullptr, Case.Expected);
		if (Case.Expected)
		{
			EXPECT_EQ(Level->FirstDeleted, A);
		}
	}
}

TEST_F(FLevelSpawnTest, DestroyingTwiceAnswersTrueAndChangesNothing)
{
	AActor* A = Spawn(AActor::StaticClass());
	EXPECT_TRUE(Level->DestroyActor(A));
	AActor* Head = Level->FirstDeleted;
	EXPECT_TRUE(Level->DestroyActor(A));
	EXPECT_EQ(Level->FirstDeleted, Head);
	// The actor is the only one in the list, so it has no successor. Linking it a second time
	// would have made it its own successor and the list endless.
	EXPECT_EQ(A->DeletedNext, nullptr);
}

TEST_F(FLevelSpawnTest, DestroySendsDestroyedAndTellsTheOwner)
{
	FSpawnClasses& C = FSpawnClasses::Get();
	AActor* Parent = Spawn(C.Logging);
	AActor* Child = Spawn(C.Logging, Parent);
	FLevelLog Log;
	EXPECT_TRUE(Level->DestroyActor(Child));
	// Parent and child share one class and one tag, so the lines do not name the sender. The order
	// does the work: the child hears of its end before its owner hears of the loss.
	const std::vector<std::string> Expected = {"Actor Destroyed", "Actor LostChild"};
	EXPECT_EQ(Log.Script, Expected);
	EXPECT_EQ(Child->Owner, Parent) << "the owner field stays";
	EXPECT_TRUE(Child->bBeingDestroyed);
}

TEST_F(FLevelSpawnTest, DestroyDetachesAttachedActorsAndEndsTouches)
{
	FSpawnClasses& C = FSpawnClasses::Get();
	AActor* Base = Spawn(C.Logging);
	AActor* Attached[3];
	// Base and AttachedActors are filled by hand on both sides, which sends no events. Several
	// entries matter, since a loop that steps forward while the array shrinks would skip some of
	// them.
	for (AActor*& A : Attached)
	{
		A = Spawn(C.Logging);
		A->Base = Base;
		Base->AttachedActors.AddItem(A);
	}
	AActor* Toucher = Spawn(C.Logging);
	Base->TouchingActors.AddItem(Toucher);
	Toucher->TouchingActors.AddItem(Base);

	FLevelLog Log;
	EXPECT_TRUE(Level->DestroyActor(Base));
	for (AActor* A : Attached)
		EXPECT_EQ(A->Base, nullptr);
	EXPECT_EQ(Base->AttachedActors.Num(), 0);
	EXPECT_EQ(Base->TouchingActors.Num(), 0);
	EXPECT_EQ(Toucher->TouchingActors.Num(), 0);
	// The events are counted and not compared as a list, which leaves the order between attached
	// and touching actors open. Each comparison adds 1 when it is true.
	INT Detaches = 0, BaseChanges = 0, UnTouches = 0;
	for (const std::string& L : Log.Script)
	{
		Detaches += L == "Actor Detach";
		BaseChanges += L == "Actor BaseChange";
		UnTouches += L == "Actor UnTouch";
	}
	EXPECT_EQ(Detaches, 3);
	EXPECT_EQ(BaseChanges, 3);
	EXPECT_EQ(UnTouches, 1) << "only the other side is told";
}

TEST_F(FLevelSpawnTest, SelfDestroyingActorFailsItsSpawn)
{
	// The hook acts as the log device, so it runs inside the BeginPlay event while SpawnActor is
	// still at work. That gives the same timing as a script that destroys its own actor.
	struct FHook : public FLevelLog
	{
		ULevel* Level;
		explicit FHook(ULevel* L) : Level(L) {}
		void Serialize(const TCHAR* V, EName Event) override
		{
			FLevelLog::Serialize(V, Event);
			// BeginPlay's line stands for its call to Destroy.
			if (appStrcmp(V, TEXT("Self BeginPlay")) != 0)
				return;
			// The search runs from the end because a new actor is appended there. Lines logged by
			// DestroyActor come back into this method, but they do not match the text above and
			// return early.
			for (INT i = Level->Actors.Num() - 1; i >= 0; i--)
				if (Level->Actors(i) && Level->Actors(i)->GetClass()->GetFName() == FName(TEXT("LvSelfDestroyActor")))
				{
					Level->DestroyActor(Level->Actors(i));
					break;
				}
		}
	} Hook(Level);
	const INT Before = Level->Actors.Num();
	EXPECT_EQ(Spawn(FSpawnClasses::Get().SelfDestroy), nullptr);
	ASSERT_NE(Level->FirstDeleted, nullptr);
	EXPECT_TRUE(Level->FirstDeleted->bDeleteMe);
	// The spawn had already taken a slot when the actor was destroyed. The slot stays, empty,
	// until a compaction removes it, which is why the count is one higher although the spawn gave
	// null.
	EXPECT_EQ(Level->Actors.Num(), Before + 1);
	EXPECT_EQ(Level->Actors.Last(), nullptr);
}

TEST_F(FLevelSpawnTest, DestroyingAnActorOfAnotherListIsFatal)
{
	UPackage* Other = UObject::CreatePackage(nullptr, TEXT("LevelSpawnTestOther"));
	ULevel* OtherLevel = ULevel::CreateLevel(Other, NAME_None, nullptr, 1);
	AActor* Stranger = OtherLevel->SpawnActor(AActor::StaticClass());
	ASSERT_NE(Stranger, nullptr);
	// The call runs in a child process, so its exit with code 1 does not end the test run. The
	// last argument is matched against what the child writes to its error output.
	EXPECT_EXIT(Level->DestroyActor(Stranger), testing::ExitedWithCode(1), "Actor not found: Actor ");
}

/*-----------------------------------------------------------------------------
    Clean-up and compaction.
-----------------------------------------------------------------------------*/

TEST_F(FLevelSpawnTest, CleanupWaitsForMoreThan127UnlessForced)
{
	ZrActorTest::FEventProbeClass& Probe = ZrActorTest::FEventProbeClass::Get();
	// The keeper survives the clean-up and holds a reference to one doomed actor, written straight
	// into its object property below. That reference must be cleared when the actor's memory goes.
	AActor* Keeper = Spawn(Probe.Class);
	TArray<AActor*> Doomed;
	for (INT i = 0; i < 127; i++)
		Doomed.AddItem(Spawn(AActor::StaticClass()));
	*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Keeper) + Probe.LastOther->Offset) = Doomed(5);
	for (AActor* A : Doomed)
		Level->DestroyActor(A);
	// With 127 actors waiting, an unforced call frees none of them. One more makes 128, and the
	// next unforced call frees the whole list, not just the surplus.
	Level->CleanupDestroyed(0);
	EXPECT_NE(Level->FirstDeleted, nullptr) << "127 wait";
	EXPECT_EQ(Level->CountDestroyed(1000), 127);
	EXPECT_EQ(Level->Actors.FindItemIndex(nullptr), INDEX_NONE) << "compaction still ran";

	AActor* One = Spawn(AActor::StaticClass());
	Level->DestroyActor(One);
	Level->CleanupDestroyed(0);
	EXPECT_EQ(Level->FirstDeleted, nullptr) << "128 are freed";
	EXPECT_EQ(Probe.Object(Keeper, Probe.LastOther), nullptr) << "references to freed actors are cleared";

	AActor* Last = Spawn(AActor::StaticClass());
	Level->DestroyActor(Last);
	Level->CleanupDestroyed(1);
	EXPECT_EQ(Level->FirstDeleted, nullptr) << "forced";
}

// An object made inside a deleted actor (a controller's input) moves to
// the transient package when the actor is freed, so that its outer chain
// stays valid until a collection finds nothing holding it.
TEST_F(FLevelSpawnTest, ObjectsInsideAFreedActorMoveToTheTransientPackage)
{
	AActor* Owner = Spawn(AActor::StaticClass());
	AActor* Other = Spawn(AActor::StaticClass());
	ASSERT_TRUE(Owner && Other);
	UObject* Inside = ConstructObject<UGameProfile>(UGameProfile::StaticClass(), Owner);
	UObject* InOther = ConstructObject<UGameProfile>(UGameProfile::StaticClass(), Other);
	UObject* Deeper = ConstructObject<UGameProfile>(UGameProfile::StaticClass(), Inside);
	Level->DestroyActor(Owner);
	Level->CleanupDestroyed(1);
	// Only the object directly inside the actor gets a new outer. The deeper one keeps its place
	// and so follows along into the transient package.
	EXPECT_EQ(Inside->GetOuter(), UObject::GetTransientPackage());
	EXPECT_EQ(Deeper->GetOuter(), Inside);
	EXPECT_EQ(InOther->GetOuter(), Other) << "a live actor keeps what it made";
	const std::string Path = Narrow(*Deeper->GetPathName());
	// A reverse search limited to position 0 can match only at the start, so this asks whether the
	// path begins with the package. The added dot rules out a longer name that merely starts the
	// same way.
	EXPECT_EQ(Path.rfind(Narrow(*UObject::GetTransientPackage()->GetPathName()) + ".", 0), 0u) << Path;
}

TEST_F(FLevelSpawnTest, CompactionKeepsOrderAndReportsUndeleted)
{
	// The dynamic range starts at the current end of the list, so that the four actors below fill
	// it from its first slot: A, B, C, D.
	Level->FirstDynamicActor = Level->Actors.Num();
	AActor* A = Spawn(AActor::StaticClass());
	AActor* B = Spawn(AActor::StaticClass());
	AActor* C = Spawn(AActor::StaticClass());
	AActor* D = Spawn(AActor::StaticClass());
	Level->DestroyActor(B);
	// D is only marked, without DestroyActor, so it still sits in its slot. Compaction drops it
	// like an empty slot but also logs it, since a marked actor should not be in the list any
	// more.
	D->bDeleteMe = 1;
	const INT Start = Level->FirstDynamicActor;
	FLevelLog Log;
	Level->CompactActors();
	D->bDeleteMe = 0;
	ASSERT_EQ(Level->Actors.Num(), Start + 2);
	EXPECT_EQ(Level->Actors(Start), A);
	// C was in slot Start + 2 and moves down by one, because B's slot in front of it was empty. D
	// goes as well, which leaves two of the four.
	EXPECT_EQ(Level->Actors(Start + 1), C);
	EXPECT_TRUE(Log.Has("Log: Undeleted " + Narrow(*D->GetFullName())));
	// Slots below the first dynamic actor never move.
	EXPECT_EQ(Level->Actors(0), Info);
}

/*-----------------------------------------------------------------------------
    Collision on and off.
-----------------------------------------------------------------------------*/

TEST_F(FLevelSpawnTest, CollisionStructureComesAndGoes)
{
	AActor* Colliding = Spawn(AActor::StaticClass());
	// The flag is set while there is no collision hash, so nothing is filed yet. Turning collision
	// on has to go through the actors already in the level and file those that collide.
	Colliding->bCollideActors = 1;
	AActor* Plain = Spawn(AActor::StaticClass());
	EXPECT_EQ(Level->CollisionHash, nullptr);

	Level->SetActorCollision(1);
	ASSERT_NE(Level->CollisionHash, nullptr);
	FCollisionHashBase* Hash = Level->CollisionHash;
	EXPECT_EQ(Colliding->OctreeNodeIds.Num(), 1);
	EXPECT_EQ(Plain->OctreeNodeIds.Num(), 0);

	// Spawned and destroyed actors come and go with it.
	DefaultsOf<AActor>(AActor::StaticClass())->bCollideActors = 1;
	AActor* Later = Spawn(AActor::StaticClass());
	// These defaults belong to AActor itself and affect later spawns in the whole process, so the
	// flag is taken back right after the one spawn that needs it.
	DefaultsOf<AActor>(AActor::StaticClass())->bCollideActors = 0;
	EXPECT_EQ(Later->OctreeNodeIds.Num(), 1);
	Level->DestroyActor(Later);
	EXPECT_EQ(Later->OctreeNodeIds.Num(), 0);

	Level->SetActorCollision(1);
	EXPECT_EQ(Level->CollisionHash, Hash) << "already on: nothing happens";
	Level->SetActorCollision(0);
	EXPECT_EQ(Level->CollisionHash, nullptr);
	EXPECT_EQ(Colliding->OctreeNodeIds.Num(), 0);
}

TEST_F(FLevelSpawnTest, PointCheckOfTheListFindsCylindersInFilingOrder)
{
	// The list stands apart from the level's own collision, which is off here. It knows only the
	// actors added below, in that order, A before B.
	FBruteForceCollisionHash List;
	AActor* A = Spawn(AActor::StaticClass());
	AActor* B = Spawn(AActor::StaticClass());
	for (AActor* X : {A, B})
	{
		X->bCollideActors = 1;
		X->bBlockLineTraces = 1;
		X->bBlockExtentChecks = 1;
		X->CollisionRadius = 20;
		X->CollisionHeight = 40;
		List.AddActor(X);
	}
	// B is moved after it was filed, so the query has to use its current place. The point at x = 5
	// lies within the radius of 20 around both centres, 0 and 10, and both are reported.
	B->Location = FVector(10, 0, 0);
	FMemStackMark Mark(GMem);
	FCheckResult* Hit = List.ActorPointCheck(GMem, FVector(5, 0, 0), FVector(1, 1, 1), TRACE_HitOthers, 0, 0);
	ASSERT_NE(Hit, nullptr);
	EXPECT_EQ(Hit->Actor, A);
	ASSERT_NE(Hit->Next, nullptr);
	EXPECT_EQ(Hit->Next->Actor, B);
	EXPECT_EQ(List.ActorPointCheck(GMem, FVector(5, 0, 0), FVector(1, 1, 1), TRACE_HitPawns, 0, 0), nullptr);
	EXPECT_EQ(List.ActorPointCheck(GMem, FVector(500, 0, 0), FVector(1, 1, 1), TRACE_HitOthers, 0, 0), nullptr);
	// The line covers x from -200 to -100, while A's cylinder starts at -20 and B's at -10, so it
	// ends 80 units short of the first.
	FCheckResult* Line = List.ActorLineCheck(GMem, FVector(-100, 0, 0), FVector(-200, 0, 0), FVector(0, 0, 0),
	                                         TRACE_HitOthers, 0, nullptr);
	EXPECT_EQ(Line, nullptr);
	// The end comes first and the start second, so the line runs from -200 towards 200. It meets A
	// at x = -20 before B at x = -10, and the nearest-only flag drops B.
	Line = List.ActorLineCheck(GMem, FVector(200, 0, 0), FVector(-200, 0, 0), FVector(0, 0, 0),
	                           TRACE_HitOthers | TRACE_NearestOnly, 0, nullptr);
	ASSERT_NE(Line, nullptr);
	EXPECT_EQ(Line->Actor, A);
	EXPECT_EQ(Line->Next, nullptr);
	// Both actors belong to the level and outlive the list, so they are taken out before it goes
	// out of scope.
	List.RemoveActor(A);
	List.RemoveActor(B);
}

TEST_F(FLevelSpawnTest, DetailChangeStoresTheMode)
{
	Level->DetailChange(2);
	EXPECT_EQ(Info->DetailMode, 2);
	const UBOOL Saved = GIsPixomatic;
	GIsPixomatic = 1;
	Level->DetailChange(2);
	// The global is put back before the check, so a failure cannot leave the renderer setting
	// changed. The request for mode 2 is the same as before; only the renderer makes the stored
	// value 0.
	GIsPixomatic = Saved;
	EXPECT_EQ(Info->DetailMode, 0) << "the software renderer runs at low detail";
}
