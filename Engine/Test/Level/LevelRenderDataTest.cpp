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
	// A static actor drawing a mesh of the given sections (each its vertex
	// count and triangle count); the estimate and the batches read only
	// the sections' ranges, never the vertices.
	AActor* MeshActor(const FVector& Where, std::initializer_list<std::pair<INT, INT>> Sections)
	{
		UStaticMesh* Mesh = static_cast<UStaticMesh*>(UObject::StaticConstructObject(UStaticMesh::StaticClass(), Pkg));
		for (const auto& [Vertices, Triangles] : Sections)
		{
			FStaticMeshSection& S = Mesh->Sections(Mesh->Sections.AddZeroed());
			S.MinVertexIndex = 0;
			S.MaxVertexIndex = _WORD(Vertices - 1);
			S.NumTriangles = _WORD(Triangles);
			S.NumPrimitives = _WORD(Triangles);
		}
		AActor* A = Level->SpawnActor(AActor::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1);
		EXPECT_NE(A, nullptr);
		if (A)
		{
			A->bStatic = 1;
			A->DrawType = DT_StaticMesh;
			A->StaticMesh = Mesh;
		}
		return A;
	}
	// Builds the render data again as a client would.
	void Build()
	{
		const UBOOL SavedClient = GIsClient;
		GIsClient = Client;
		Level->bRenderDataBuilt = 0;
		Log->Lines.clear();
		Level->BuildRenderData();
		GIsClient = SavedClient;
	}
	UBOOL Client = 1;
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

// The batches may take half of the video memory left after 8 MB: with 64
// MB, 28 MB pass and 29 switch batching off with the line naming the level.
// Only a client that draws with hardware and is not the command-line tool
// makes the test.
TEST_F(LevelRenderData, TheVideoMemoryBudgetSwitchesBatchingOff)
{
	// 65536 vertices of 28 bytes are 1.75 MB: 16 sections make 28 MB, 17
	// make 29.75 MB, counted as 29.
	AActor* A = MeshActor(FVector(0, 0, 0), {});
	UStaticMesh* Mesh = A->StaticMesh;
	auto Sections = [&](INT N)
	{
		Mesh->Sections.Empty();
		for (INT i = 0; i < N; i++)
		{
			FStaticMeshSection& S = Mesh->Sections(Mesh->Sections.AddZeroed());
			S.MaxVertexIndex = 0xFFFF;
		}
	};
	Level->Engine->UseStaticMeshBatching = 1;
	const UBOOL SavedPixomatic = GIsPixomatic, SavedZRC = GIsZRC;
	const std::string Off = "Log: Disabled static mesh batching for " + Narrow(Level->GetName()) +
	                        " as it would've consumed 29 out of 64 MByte of video memory";
	const struct
	{
		const char* Row;
		INT Sections, Video;
		UBOOL bClient, bSoftware, bTool;
		bool bOff;
	} Cases[] = {
	    {"28 MB", 16, 64, 1, 0, 0, false},
	    {"29 MB", 17, 64, 1, 0, 0, true},
	    {"29 MB, no video memory size", 17, 0, 1, 0, 0, false},
	    {"29 MB, not a client", 17, 64, 0, 0, 0, false},
	    {"29 MB, the software renderer", 17, 64, 1, 1, 0, false},
	    {"29 MB, the command-line tool", 17, 64, 1, 0, 1, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Row);
		Sections(Case.Sections);
		Level->Engine->VideoMemorySize = Case.Video;
		Client = Case.bClient;
		GIsPixomatic = Case.bSoftware;
		GIsZRC = Case.bTool;
		Build();
		GIsPixomatic = SavedPixomatic;
		GIsZRC = SavedZRC;
		EXPECT_TRUE(Level->bRenderDataBuilt);
		EXPECT_EQ(Level->bBatchingEnabled != 0, !Case.bOff);
		EXPECT_EQ(Log->Has(Off), Case.bOff) << ::testing::PrintToString(Log->Lines);
		EXPECT_EQ(CountLines("Disabled static mesh batching"), Case.bOff ? 1 : 0);
		EXPECT_EQ(CountLines("Static mesh batches: "), Case.bOff ? 0 : 1);
		// Batched, every section has its pair (no triangles: element -1).
		if (Case.bOff)
			continue;
		EXPECT_EQ(A->SectionBatchSlots.Num(), Case.Sections);
		for (const FBatchReference& R : A->SectionBatchSlots)
			EXPECT_EQ(R.ElementIndex, -1);
	}
}

// Sections of one material share a batch while its vertex data hold at
// most 524287 bytes: two sections of 524272 bytes share one, the third
// opens the next batch.
TEST_F(LevelRenderData, ABatchTakesSectionsUntilItsVertexDataPassTheLimit)
{
	// 18724 vertices of 28 bytes: 524272 bytes.
	AActor* First = MeshActor(FVector(0, 0, 0), {{18724, 2}});
	AActor* Second = MeshActor(FVector(50, 0, 0), {{18724, 3}});
	AActor* Third = MeshActor(FVector(100, 0, 0), {{18724, 4}, {10, 1}});
	ASSERT_TRUE(First && Second && Third);
	Level->Engine->UseStaticMeshBatching = 1;
	Level->Engine->VideoMemorySize = 0;
	Build();
	ASSERT_TRUE(Level->bBatchingEnabled);
	ASSERT_EQ(Level->MeshBatches.Num(), 2);
	auto Slots = [](AActor* A)
	{
		std::vector<std::pair<INT, INT>> Out;
		for (const FBatchReference& R : A->SectionBatchSlots)
			Out.push_back({R.BatchIndex, R.ElementIndex});
		return Out;
	};
	EXPECT_EQ(Slots(First), (std::vector<std::pair<INT, INT>>{{0, 0}}));
	EXPECT_EQ(Slots(Second), (std::vector<std::pair<INT, INT>>{{0, 1}}));
	// The small section goes to the second batch too: the first is full.
	EXPECT_EQ(Slots(Third), (std::vector<std::pair<INT, INT>>{{1, 0}, {1, 1}}));
	EXPECT_EQ(Level->MeshBatches(0).Vertices.Size, 2 * 524272);
	EXPECT_EQ(Level->MeshBatches(1).Vertices.Size, 524272 + 280);
	// 3 x 524272 + 280 vertex bytes, 6 bytes a triangle.
	EXPECT_EQ(CountLines("Static mesh batches: 1573096 vertex bytes, 60 index bytes"), 1)
	    << ::testing::PrintToString(Log->Lines);
}
