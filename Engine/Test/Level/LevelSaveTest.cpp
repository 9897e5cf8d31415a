// The level's package form: the actor list slot for slot, the version gates
// of the travel map and the legacy path array, and a damaged level.
#include "LevelTestSupport.h"

using namespace ZrLevelTest;

namespace
{
// Gives each test a source package with one level in it. A test changes that level, sends it
// through RoundTrip and compares the loaded copy with the source, which stays in memory beside it.
class FLevelSaveTest : public ZrBspTest::FBspFixture
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	UBOOL SavedNaming = 0;
	// Static because the test framework makes a new fixture object for every test. A plain member
	// would start at 0 each time and repeat the package and file names.
	static INT Counter;

	void SetUp() override
	{
		FBspFixture::SetUp();
		ZrActorTest::StartObjects();
		appInitEngineNames();
		// Saved levels carry unique actor names, as the map tools make them.
		SavedNaming = GTransientNaming;
		GTransientNaming = 1;
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LevelSaveSource%i"), Counter));
		Level = ULevel::CreateLevel(Pkg, FName(TEXT("MyLevel")), nullptr, 1);
		// Rooted so that a garbage collection during a test can't take the level; TearDown has to
		// undo it.
		Level->AddToRoot();
	}
	void TearDown() override
	{
		Level->RemoveFromRoot();
		GTransientNaming = SavedNaming;
		FBspFixture::TearDown();
	}

	// Saves the source package at Version and loads it back; the loaded
	// level, or null with the error.
	ULevel* RoundTrip(INT Version, FString& Error)
	{
		// The counter moves on with each call, so a test that loops over versions gets a new file
		// every time.
		const std::string Name = "LevelSave" + std::to_string(Counter++) + ".krv";
		UObject* Loaded = SaveAndLoad(Pkg, Name.c_str(), Version, Error);
		if (!Loaded)
			return nullptr;
		// Searched within the loaded package, since the source package holds a level of the same
		// name.
		return FindObject<ULevel>(Loaded, TEXT("MyLevel"));
	}
};
INT FLevelSaveTest::Counter = 0;
} // namespace

TEST_F(FLevelSaveTest, ActorsComeBackSlotForSlotWithTheirGaps)
{
	AActor* A = Level->SpawnActor(AActor::StaticClass());
	AActor* B = Level->SpawnActor(AActor::StaticClass());
	AActor* C = Level->SpawnActor(AActor::StaticClass());
	ASSERT_TRUE(A && B && C);
	Level->DestroyActor(B);
	Level->FirstDeleted = nullptr;
	// Taken after the middle actor is destroyed; its empty slot still counts, so the loaded list
	// can't have been closed up.
	const INT Count = Level->Actors.Num();
	// Nonzero, so the 0 found after loading can't be the saved value.
	Level->LevelTime = 123.5;
	Level->TravelMap.Set(TEXT("Key"), TEXT("Value"));

	FString Error;
	ULevel* Loaded = RoundTrip(127, Error);
	ASSERT_NE(Loaded, nullptr) << ZrBspTest::N(Error);
	ASSERT_EQ(Loaded->Actors.Num(), Count);
	for (INT i = 0; i < Count; i++)
	{
		SCOPED_TRACE(i);
		if (!Level->Actors(i))
		{
			EXPECT_EQ(Loaded->Actors(i), nullptr);
			continue;
		}
		ASSERT_NE(Loaded->Actors(i), nullptr);
		EXPECT_EQ(Loaded->Actors(i)->GetClass(), Level->Actors(i)->GetClass());
		EXPECT_STREQ(Narrow(Loaded->Actors(i)->GetName()).c_str(), Narrow(Level->Actors(i)->GetName()).c_str());
		EXPECT_EQ(Loaded->Actors(i)->XLevel, Loaded) << "the loading fix-up binds the actors";
	}
	// The owner must be the loaded level itself, not the source level it was saved from.
	EXPECT_EQ(Loaded->Actors.GetOwner(), Loaded);
	EXPECT_EQ(Loaded->LevelTime, 0.0) << "the stored time is not applied";
	ASSERT_NE(Loaded->Model, nullptr);
	EXPECT_EQ(Loaded->Model->GetOuter(), Loaded->GetOuter());
	const FString* Value = Loaded->TravelMap.Find(TEXT("Key"));
	ASSERT_NE(Value, nullptr);
	EXPECT_STREQ(Narrow(**Value).c_str(), "Value");
}

TEST_F(FLevelSaveTest, TravelDataByPackageVersion)
{
	Level->TravelMap.Set(TEXT("A"), TEXT("x"));
	// An empty value tells a stored pair from a missing one: Find must return a string, and its
	// length must be 0.
	Level->TravelMap.Set(TEXT("B"), TEXT(""));
	struct FCase
	{
		INT Version;
		INT Pairs;
	};
	// 61 is the oldest version here that brings the travel pairs back; at 60 the level still
	// loads, but with an empty map.
	for (const FCase& Case : {FCase{97, 2}, FCase{64, 2}, FCase{63, 2}, FCase{62, 2}, FCase{61, 2}, FCase{60, 0}})
	{
		SCOPED_TRACE(Case.Version);
		FString Error;
		ULevel* Loaded = RoundTrip(Case.Version, Error);
		EXPECT_NE(Loaded, nullptr) << ZrBspTest::N(Error);
		if (!Loaded)
			continue;
		ASSERT_NE(Loaded, nullptr) << ZrBspTest::N(Error);
		EXPECT_EQ(Loaded->TravelMap.Num(), Case.Pairs);
		if (Case.Pairs)
		{
			const FString* A = Loaded->TravelMap.Find(TEXT("A"));
			const FString* B = Loaded->TravelMap.Find(TEXT("B"));
			ASSERT_TRUE(A && B);
			EXPECT_STREQ(Narrow(**A).c_str(), "x");
			EXPECT_EQ(B->Len(), 0);
		}
		EXPECT_EQ(Loaded->Actors.Num(), Level->Actors.Num());
	}
}

TEST_F(FLevelSaveTest, OldLevelsCarryTheirPathArrayBeforeTheTime)
{
	// The model serves as a marker: if the old path array were read with the wrong length, this
	// later reference would come out wrong.
	Level->LevelTexts[3] = Level->Model;
	FString Error;
	ULevel* Loaded = RoundTrip(97, Error);
	ASSERT_NE(Loaded, nullptr) << ZrBspTest::N(Error);
	EXPECT_EQ(Loaded->LevelTexts[3], Loaded->Model) << "what follows the array is read in step";
	EXPECT_EQ(Loaded->FirstDeleted, nullptr);
}

TEST_F(FLevelSaveTest, LevelWithoutItsInfoInSlotZeroIsRefused)
{
	AActor* Volume = Level->GetLevelInfo()->PhysicsVolume;
	const INT Slot = Level->Actors.FindItemIndex(Volume);
	// Swaps the info with the physics volume, so the list holds the same actors and only their
	// order is at fault.
	Level->Actors(Slot) = Level->Actors(0);
	Level->Actors(0) = Volume;
	FString Error;
	EXPECT_EQ(RoundTrip(127, Error), nullptr);
	EXPECT_NE(ZrBspTest::N(Error).find("slot 0 must hold the level info"), std::string::npos) << ZrBspTest::N(Error);
	// The info goes back to slot 0 first, while Slot still holds it. In the reverse order both
	// slots would end up with the volume.
	Level->Actors(0) = Level->Actors(Slot);
	Level->Actors(Slot) = Volume;
}

TEST_F(FLevelSaveTest, UndoTransactionRecordsTheLoadOfTheList)
{
	// Stands in for the undo buffer and totals the elements added and removed, whatever array they
	// belong to.
	struct FRecorder : public FTransactionBase
	{
		INT Adds = 0, Removes = 0;
		void SaveObject(UObject*) override {}
		void SaveArray(UObject*, FArray*, INT, INT Count, INT Oper, INT, STRUCT_AR, STRUCT_DTOR) override
		{
			if (Oper == TRANS_ARRAY_Add)
				Adds += Count;
			if (Oper == TRANS_ARRAY_Remove)
				Removes += Count;
		}
	} Recorder;
	FTransactionBase* Saved = GUndo;
	GUndo = &Recorder;
	FString Error;
	ULevel* Loaded = RoundTrip(127, Error);
	// Put back before the assertion, which returns on failure and would leave the global pointing
	// at a dead local.
	GUndo = Saved;
	ASSERT_NE(Loaded, nullptr) << ZrBspTest::N(Error);
	// At least, not exactly, because additions to other arrays are counted too.
	EXPECT_GE(Recorder.Adds, Loaded->Actors.Num());
}

TEST_F(FLevelSaveTest, SlotOneHoldsTheBuilderBrushOrNothing)
{
	// The game leaves the builder brush out of its loads: an empty slot 1
	// loads, another actor there does not.
	AActor* Builder = Level->Actors(1);
	AActor* Other = Level->SpawnActor(AActor::StaticClass());
	ASSERT_NE(Other, nullptr);
	struct
	{
		AActor* InSlot;
		bool Loads;
	} Cases[] = {{nullptr, true}, {Other, false}};
	for (const auto& C : Cases)
	{
		// Other keeps its own slot as well, so in the second case it is listed twice; the expected
		// error is about slot 1.
		Level->Actors(1) = C.InSlot;
		FString Error;
		ULevel* Loaded = RoundTrip(127, Error);
		EXPECT_EQ(Loaded != nullptr, C.Loads) << ZrBspTest::N(Error);
		if (!C.Loads)
		{
			EXPECT_NE(ZrBspTest::N(Error).find("slot 1 the builder brush"), std::string::npos) << ZrBspTest::N(Error);
		}
	}
	// The level gets its brush back before TearDown runs.
	Level->Actors(1) = Builder;
}
