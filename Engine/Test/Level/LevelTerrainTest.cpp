// The level's terrain passes: the zones' terrain lists, line and point
// queries that reach terrain with or without the level info, the zone rule,
// the shortened actor pass, and reference walks over a sector's records.
#include "Terrain/TerrainTestSupport.h"

using namespace ZrTerrainTest;

namespace
{
class LevelTerrainTest : public FTerrainTest
{
protected:
	ATerrainInfo* Terrain = nullptr;

	void SetUp() override
	{
		FTerrainTest::SetUp();
		// 64 x 64 at 20: the terrain reaches past the room's walls (±512).
		Terrain = MakeTerrain(FVector(0, 0, -200), 64, FVector(20, 20, 256), 16, [](INT, INT) { return 32767; });
		ASSERT_NE(Terrain, nullptr);
		Zone->bTerrainZone = 1;
		Level->UpdateTerrainArrays();
	}
};

// Counts the objects a reference walk is shown.
class FReferenceCounter : public FArchive
{
public:
	TArray<UObject*> Seen;
	FArchive& operator<<(UObject*& Obj) override
	{
		if (Obj)
			Seen.AddItem(Obj);
		return *this;
	}
};
} // namespace

TEST_F(LevelTerrainTest, TerrainsAreListedByTheirZoneAndNeverByTheLevelInfo)
{
	ASSERT_EQ(Zone->Terrains.Num(), 1);
	EXPECT_EQ(Zone->Terrains(0), Terrain);
	EXPECT_EQ(Info->Terrains.Num(), 0);
	// A terrain outside the room is in the level info's zone: in no list.
	ATerrainInfo* Outside = MakeTerrain(FVector(2000, 0, 0), 8, FVector(8, 8, 64), 4, [](INT, INT) { return 32767; });
	ASSERT_NE(Outside, nullptr);
	Level->UpdateTerrainArrays();
	EXPECT_EQ(Zone->Terrains.Num(), 1);
	EXPECT_EQ(Info->Terrains.Num(), 0);
	// Terrains stay out of the collision hash.
	EXPECT_FALSE(Terrain->bCollideActors);
}

TEST_F(LevelTerrainTest, LineQueriesReachTerrainInsideItsZoneOnly)
{
	FMemStackMark Mark(GMem);
	// Without a level info (no BSP) the terrain still answers.
	FCheckResult* Hits = Level->MultiLineCheck(GMem, FVector(100, 50, -300), FVector(100, 50, 0), FVector(0, 0, 0),
	                                           nullptr, TRACE_HitLevel, nullptr);
	ASSERT_NE(Hits, nullptr);
	EXPECT_EQ(Hits->Actor, Terrain);
	EXPECT_NEAR(Hits->Location.Z, -199.5f, 1e-3f);
	EXPECT_EQ(Hits->Next, nullptr);
	// Beyond the wall the surface lies in another zone: ignored.
	EXPECT_EQ(Level->MultiLineCheck(GMem, FVector(580, 50, -300), FVector(580, 50, 0), FVector(0, 0, 0), nullptr,
	                                TRACE_HitLevel, nullptr),
	          nullptr);
	// Without the level flag nothing looks at terrain.
	EXPECT_EQ(Level->MultiLineCheck(GMem, FVector(100, 50, -300), FVector(100, 50, 0), FVector(0, 0, 0), nullptr,
	                                TRACE_HitPawns, nullptr),
	          nullptr);
	// A single check with the world's flags: the terrain, the BSP floor
	// further down left behind.
	FCheckResult Hit;
	EXPECT_EQ(Level->SingleLineCheck(Hit, nullptr, FVector(100, 50, -300), FVector(100, 50, 0), TRACE_World,
	                                 FVector(0, 0, 0)),
	          0);
	EXPECT_EQ(Hit.Actor, Terrain);
	Mark.Pop();
}

TEST_F(LevelTerrainTest, ActorsAreTracedOnlyTwentyUnitsPastTheTerrain)
{
	const struct
	{
		FLOAT Below;
		INT Hits;
	} Cases[] = {{10.f, 2}, {30.f, 1}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Below);
		// A thin blocking actor whose top lies Below units under the surface.
		AActor* A = PlaceActor(FVector(100, 50, -200 - C.Below - 5), ZrWorldTest::WF_Solid, 20.f, 5.f);
		ASSERT_NE(A, nullptr);
		FMemStackMark Mark(GMem);
		FCheckResult* Hits = Level->MultiLineCheck(GMem, FVector(100, 50, -255), FVector(100, 50, 0), FVector(0, 0, 0),
		                                           nullptr, TRACE_HitLevel | TRACE_HitOthers, nullptr);
		EXPECT_EQ(ZrWorldTest::CountHits(Hits), C.Hits);
		ASSERT_NE(Hits, nullptr);
		EXPECT_EQ(Hits->Actor, Terrain);
		Mark.Pop();
		Level->DestroyActor(A);
	}
}

TEST_F(LevelTerrainTest, PointQueriesFindTheTerrainUnderABox)
{
	FMemStackMark Mark(GMem);
	FCheckResult* Hits = Level->MultiPointCheck(GMem, FVector(30, 30, -200 + 30), FVector(20, 20, 44), 0, nullptr, 0, 0, 1);
	ASSERT_NE(Hits, nullptr);
	EXPECT_EQ(Hits->Actor, Terrain);
	EXPECT_EQ(Hits->Next, nullptr);
	EXPECT_EQ(Level->MultiPointCheck(GMem, FVector(30, 30, -200 + 60), FVector(20, 20, 44), 0, nullptr, 0, 0, 0),
	          nullptr);
	Mark.Pop();
}

TEST_F(LevelTerrainTest, ReferenceWalksSeeAProjectorRecordsThreeReferences)
{
	UTerrainSector* S = Terrain->Sectors(0);
	UTexture* Projected = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
	UTexture* Own = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
	AProjector* Projector =
	    static_cast<AProjector*>(Level->SpawnActor(AProjector::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(Projector, nullptr);
	FProjectorRenderInfo* Render = new FProjectorRenderInfo();
	Render->Projector = Projector;
	Render->Material = Projected;
	Render->AddReference();
	FStaticProjectorInfo* Record = new FStaticProjectorInfo();
	Record->RenderInfo = Render;
	Record->Material = Own;
	FTerrainStaticProjectorInfo* P = new (S->Projectors) FTerrainStaticProjectorInfo();
	P->ProjectorInfo = Record;
	P->MaxX = P->MaxY = 1;
	FReferenceCounter Walk;
	S->Serialize(Walk);
	EXPECT_NE(Walk.Seen.FindItemIndex(Projector), INDEX_NONE);
	EXPECT_NE(Walk.Seen.FindItemIndex(Projected), INDEX_NONE);
	EXPECT_NE(Walk.Seen.FindItemIndex(Own), INDEX_NONE);
	// A loading archive cannot make such records: it gets its error flag.
	TArray<BYTE> Bytes;
	FBufferReader Reader(Bytes);
	FTerrainStaticProjectorInfo Loaded;
	Reader << Loaded;
	EXPECT_TRUE(Reader.IsError());
	S->Projectors.Empty();
	delete Record;
	Render->RemoveReference();
}
