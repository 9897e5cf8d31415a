// The level's render data: zone ambients, the static actors of the leaves,
// the zone records, the batching log and the budget's vertex sizes, the
// re-filing of a static actor and the detail mode under the software
// renderer.
#include "WorldTestSupport.h"

using namespace ZrWorldTest;

namespace
{
class LevelRenderData : public FWorldTest
{
protected:
	EBspKitShape RoomShape() const override { return BSPKIT_Room; }
	UBOOL SavedBatching = 0;
	INT SavedVideo = 0;

	void SetUp() override
	{
		FWorldTest::SetUp();
		Level->Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
		SavedBatching = Level->Engine->UseStaticMeshBatching;
		SavedVideo = Level->Engine->VideoMemorySize;
	}
	void TearDown() override
	{
		if (Level && Level->Engine)
		{
			Level->Engine->UseStaticMeshBatching = SavedBatching;
			Level->Engine->VideoMemorySize = SavedVideo;
		}
		FWorldTest::TearDown();
	}
	INT CountLines(const char* Text) const
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			N += L.find(Text) != std::string::npos;
		return N;
	}
};
} // namespace

TEST(LevelBatchSizes, UVStreamsCountUpToTheHighestOne)
{
	struct FCase
	{
		BYTE Mask;
		INT Streams, Bytes;
	} Cases[] = {{0, 0, 28}, {0x1, 1, 36}, {0x5, 3, 52}, {0x4, 3, 52}, {0x80, 8, 92}, {0xFF, 8, 92}};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(appUVStreamCount(C.Mask), C.Streams) << INT(C.Mask);
		EXPECT_EQ(appBatchVertexSize(C.Mask), C.Bytes) << INT(C.Mask);
	}
}

TEST_F(LevelRenderData, BuildsAmbientsLeavesAndZonesOnce)
{
	AZoneInfo* Zone = static_cast<AZoneInfo*>(Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(Zone, nullptr);
	Room->Zones[1].ZoneActor = Zone;
	Zone->AmbientHue = 40;
	Zone->AmbientSaturation = 100;
	Zone->AmbientBrightness = 30;
	Info->AmbientHue = 0;
	Info->AmbientSaturation = 255;
	Info->AmbientBrightness = 12;
	AActor* Static = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(10, 0, 0), FRotator(0, 0, 0), nullptr, 1);
	ASSERT_NE(Static, nullptr);
	Static->bStatic = 1;
	Level->Engine->UseStaticMeshBatching = 1;
	Level->Engine->VideoMemorySize = 64;
	const UBOOL SavedClient = GIsClient;
	GIsClient = 1;
	Level->BuildRenderData();
	GIsClient = SavedClient;
	EXPECT_TRUE(Level->bRenderDataBuilt);
	EXPECT_TRUE(Level->bBatchingEnabled);
	const FPlane Z1 = FGetHSV(40, 100, 30), Z0 = FGetHSV(0, 255, 12);
	EXPECT_EQ(Zone->AmbientVector, FVector(Z1.X, Z1.Y, Z1.Z));
	EXPECT_EQ(Info->AmbientVector, FVector(Z0.X, Z0.Y, Z0.Z));
	ASSERT_EQ(Level->LeafRenderInfos.Num(), Room->Leaves.Num());
	EXPECT_EQ(Level->ZoneRenderInfos.Num(), Room->NumZones);
	ASSERT_EQ(Static->RenderLeaves.Num(), 1);
	EXPECT_EQ(Level->LeafRenderInfos(Static->RenderLeaves(0)).StaticActors.FindItemIndex(Static), 0);
	EXPECT_EQ(CountLines("Static mesh batches: 0 vertex bytes, 0 index bytes"), 1);
	EXPECT_EQ(CountLines("Disabled static mesh batching"), 0);

	// Re-filing: the filter's answer is forgotten, the actor listed once.
	Static->StaticFilterState = 2;
	Level->ResetStaticFilterState(Static);
	EXPECT_EQ(Static->StaticFilterState, 0);
	EXPECT_EQ(Level->LeafRenderInfos(Static->RenderLeaves(0)).StaticActors.Num(), 1);
	// An actor that is not static, or none, is left alone.
	Level->ResetStaticFilterState(nullptr);
	AActor* Dynamic = Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(20, 0, 0));
	Dynamic->StaticFilterState = 2;
	Level->ResetStaticFilterState(Dynamic);
	EXPECT_EQ(Dynamic->StaticFilterState, 2);
}

TEST_F(LevelRenderData, WithoutTheBatchingSwitchNothingIsLogged)
{
	Level->Engine->UseStaticMeshBatching = 0;
	Level->BuildRenderData();
	EXPECT_TRUE(Level->bRenderDataBuilt);
	EXPECT_EQ(CountLines("Static mesh batches"), 0);
}

TEST_F(LevelRenderData, TheSoftwareRendererStoresDetailZero)
{
	const UBOOL Saved = GIsPixomatic;
	for (UBOOL Soft : {0, 1})
	{
		GIsPixomatic = Soft;
		Level->DetailChange(2);
		EXPECT_EQ(Info->DetailMode, Soft ? 0 : 2) << Soft;
	}
	GIsPixomatic = Saved;
}
