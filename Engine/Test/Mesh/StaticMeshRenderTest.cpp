// Drawing static-mesh actors through a recording render interface: the
// streams bound, sorted translucent sections, the second-UV-set override,
// baked lighting chosen or refused, upload reports; and the baked lighting
// itself (light order, facing bits, vertex colours, eligibility).
#include "Level/LevelTestSupport.h"
#include "RecordedCalls.h"
#include "StaticMeshTestSupport.h"
#include "ZrProjector.h"
#include "ZrProjectorBatch.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrStaticMeshBatch.h"
#include "ZrStaticMeshRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Records what the renderer asks for.
class FMeshRecorder : public FIgnoringRenderInterface, public FRecordedCalls
{
public:
	std::vector<FVertexStream*> Streams;
	std::vector<_WORD> DynamicIndices;
	std::vector<UMaterial*> Materials;
	std::vector<FDynamicLight*> Lights;
	INT Uploaded = 0;

	INT SetVertexStreams(EVertexShader, FVertexStream** In, INT Num) override
	{
		Streams.assign(In, In + Num);
		Calls.push_back("SetVertexStreams " + std::to_string(Num));
		return Uploaded;
	}
	INT SetIndexBuffer(FIndexBuffer*, INT) override
	{
		Calls.push_back("SetIndexBuffer");
		return 0;
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT) override
	{
		DynamicIndices.assign(size_t(Buffer->GetSize() / 2), 0);
		Buffer->GetContents(DynamicIndices.data());
		Calls.push_back("SetDynamicIndexBuffer");
		return 100;
	}
	void SetMaterial(UMaterial* Material, FString*, UMaterial**, INT*) override
	{
		Materials.push_back(Material);
		// The shared projector materials change with the next projection:
		// what each one draws is noted now.
		if (UProjectorMaterial* P = Cast<UProjectorMaterial>(Material))
		{
			Projected.push_back(P->ProjectedMaterial);
			Beneath.push_back(P->SurfaceMaterial);
		}
	}
	std::vector<UMaterial*> Projected, Beneath;
	void SetLight(INT Index, FDynamicLight* Light, FLOAT) override
	{
		Calls.push_back("SetLight " + std::to_string(Index));
		Lights.push_back(Light);
	}
	void EnableLighting(UBOOL D, UBOOL S, UBOOL M, FBaseTexture*, UBOOL O, FSphere) override
	{
		Calls.push_back("EnableLighting " + std::to_string(D) + std::to_string(S) + std::to_string(M) +
		                std::to_string(O));
	}
	void DrawPrimitive(EPrimitiveType Type, INT First, INT Count, INT Min, INT Max) override
	{
		Calls.push_back("Draw " + std::to_string(INT(Type)) + " " + std::to_string(First) + " " +
		                std::to_string(Count) + " " + std::to_string(Min) + " " + std::to_string(Max));
	}
};

class UStaticMeshRenderTestClient : public UClient
{
	DECLARE_CLASS(UStaticMeshRenderTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UStaticMeshRenderTestClient() {}
};

class UStaticMeshRenderTestMaterial : public UMaterial
{
	DECLARE_CLASS(UStaticMeshRenderTestMaterial, UMaterial, CLASS_Transient, EngineTest)
public:
	BYTE Mask = 1;
	UBOOL bSorts = 0;
	UStaticMeshRenderTestMaterial() {}
	BYTE RequiredUVStreams() override { return Mask; }
	UBOOL RequiresSorting() override { return bSorts; }
};
} // namespace

IMPLEMENT_CLASS(UStaticMeshRenderTestClient)
IMPLEMENT_CLASS(UStaticMeshRenderTestMaterial)

namespace
{
using ZrMeshTest::FMeshFixture;

class StaticMeshRenderTest : public FMeshFixture
{
protected:
	FMeshRecorder RI;
	UViewport* Viewport = nullptr;
	APlayerController* Viewer = nullptr;
	FMemStackMark* Mark = nullptr;

	void SetUp() override
	{
		FMeshFixture::SetUp();
		UObject* Transient = UObject::GetTransientPackage();
		UClient* Client =
		    ConstructObject<UStaticMeshRenderTestClient>(UStaticMeshRenderTestClient::StaticClass(), Transient);
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 64;
		Viewport->SizeY = 48;
		Viewer = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		Viewer->RendMap = 5;
		// A level with a BSP node: not a wireframe view.
		ULevel* ViewLevel = ConstructObject<ULevel>(ULevel::StaticClass(), Transient);
		ViewLevel->Model = ConstructObject<UModel>(UModel::StaticClass(), Transient);
		ViewLevel->Model->Nodes.AddZeroed(1);
		Viewer->XLevel = ViewLevel;
		Viewport->Actor = Viewer;
		Mark = new FMemStackMark(GSceneMem);
	}
	void TearDown() override { delete Mark; }

	UStaticMeshRenderTestMaterial* Material(BYTE Mask = 1, UBOOL bSorts = 0)
	{
		auto* M = ConstructObject<UStaticMeshRenderTestMaterial>(UStaticMeshRenderTestMaterial::StaticClass(),
		                                                         UObject::GetTransientPackage());
		M->Mask = Mask;
		M->bSorts = bSorts;
		return M;
	}
	// A built crate (two sections) whose slots show M.
	UStaticMesh* Crate(UMaterial* M)
	{
		UStaticMesh* C = Mesh(appMeshKitCrate(), 2);
		for (FStaticMeshMaterial& Slot : C->Materials)
			Slot.Material = M;
		return C;
	}
	AActor* MeshActor(UStaticMesh* StaticMesh, const FVector& Where = FVector(0, 0, 0))
	{
		AActor* A = Owner(Where);
		A->DrawType = DT_StaticMesh;
		A->StaticMesh = StaticMesh;
		A->ScaleGlow = 1.f;
		A->ClearRenderData();
		A->GetActorRenderData();
		return A;
	}
	// A view of the viewer's level without building its render data.
	FLevelSceneNode SceneNode()
	{
		APlayerController* Saved = Viewport->Actor;
		Viewport->Actor = nullptr;
		FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
		Viewport->Actor = Saved;
		return Node;
	}
	void Draw(AActor* A, const FVector& Eye, TList<FDynamicLight*>* Lights = nullptr)
	{
		FLevelSceneNode Node = SceneNode();
		Node.ViewLocation = Eye;
		Node.Determinant = 1.f;
		RenderStaticMesh(A->GetActorRenderData(), &Node, Lights, nullptr, &RI);
	}
};

TEST_F(StaticMeshRenderTest, TranslucentSectionsSortOnlyWithinReach)
{
	UStaticMesh* C = Crate(Material(1, 1));
	AActor* A = MeshActor(C);
	// Near: both sections from the sorted dynamic buffer, none in pass 0.
	Draw(A, FVector(-200, 0, 0));
	EXPECT_EQ(RI.Count("SetDynamicIndexBuffer"), 2);
	EXPECT_EQ(RI.Count("Draw 0 100 10"), 1);
	EXPECT_EQ(RI.Count("Draw 0 100 2"), 1);
	// At 8192 units and beyond: drawn unsorted from the mesh's buffer.
	for (FLOAT Distance : {8192.f, 20000.f})
	{
		RI.Calls.clear();
		Draw(A, FVector(-Distance, 0, 0));
		EXPECT_EQ(RI.Count("SetDynamicIndexBuffer"), 0) << Distance;
		EXPECT_EQ(RI.Count("Draw 0 0 10"), 1) << Distance;
	}
}

TEST_F(StaticMeshRenderTest, SortedTrianglesRunFarToNearAlsoFarAway)
{
	UStaticMesh* C = Crate(Material(1, 1));
	// Far beyond the 32-bit key's reach (about 15,400 units) and near.
	for (FLOAT Offset : {0.f, 40000.f})
	{
		const FVector Eye(-100.f - Offset, 10.f, 5.f);
		FSortedIndexBuffer Sorted(C, 0, Eye, C->Sections(0).MinVertexIndex, 0);
		ASSERT_EQ(Sorted.NumPrimitives(), 10);
		std::vector<_WORD> Out(size_t(Sorted.GetSize() / 2));
		Sorted.GetContents(Out.data());
		DOUBLE Last = 1e300;
		for (size_t t = 0; t < Out.size(); t += 3)
		{
			FVector Sum(0, 0, 0);
			for (size_t c = 0; c < 3; c++)
				Sum += C->VertexStream.Vertices(Out[t + c]).Position;
			const FVector D = Sum - Eye * 3.f;
			const DOUBLE Key = DOUBLE(D.X) * D.X + DOUBLE(D.Y) * D.Y + DOUBLE(D.Z) * D.Z;
			EXPECT_LE(Key, Last + 1.0) << Offset << " triangle " << t / 3;
			Last = Key;
		}
		// Flipped: each triangle turned round, the order kept.
		FSortedIndexBuffer Flipped(C, 0, Eye, C->Sections(0).MinVertexIndex, 1);
		std::vector<_WORD> Back(Out.size());
		Flipped.GetContents(Back.data());
		for (size_t t = 0; t < Out.size(); t += 3)
			EXPECT_EQ(std::vector<_WORD>({Back[t + 2], Back[t + 1], Back[t]}),
			          std::vector<_WORD>(Out.begin() + t, Out.begin() + t + 3));
	}
}

TEST_F(StaticMeshRenderTest, AStripSectionSortsAsItsTriangleList)
{
	UStaticMesh* C = Crate(Material(1, 1));
	// Section 1 (the top, two triangles) as a strip of four indices.
	FStaticMeshSection& Top = C->Sections(1);
	TArray<_WORD> Tri;
	appStaticMeshSectionTriangles(C, 1, Tri);
	ASSERT_EQ(Tri.Num(), 6);
	Top.bStrip = 1;
	Top.NumPrimitives = 2;
	// The strip a, b, c, d over the list's quad: triangles (a b c), (c b d).
	const _WORD a = Tri(0), b = Tri(1), c = Tri(2);
	_WORD d = Tri(3);
	for (INT i = 3; i < 6; i++)
		if (Tri(i) != a && Tri(i) != b && Tri(i) != c)
			d = Tri(i);
	C->IndexBuffer.Indices(Top.FirstIndex + 0) = a;
	C->IndexBuffer.Indices(Top.FirstIndex + 1) = b;
	C->IndexBuffer.Indices(Top.FirstIndex + 2) = c;
	C->IndexBuffer.Indices(Top.FirstIndex + 3) = d;
	TArray<_WORD> Unrolled;
	appStaticMeshSectionTriangles(C, 1, Unrolled);
	ASSERT_EQ(Unrolled.Num(), 6);
	// The odd triangle (b c d) turned round: (c b d), kept as (b d c).
	EXPECT_EQ(Unrolled(3), b);
	EXPECT_EQ(Unrolled(4), d);
	EXPECT_EQ(Unrolled(5), c);
	AActor* A = MeshActor(C);
	Draw(A, FVector(0, 0, 200));
	// Drawn as a list of its two triangles, not as a strip.
	EXPECT_EQ(RI.Count("Draw 0 100 2"), 1);
	EXPECT_EQ(RI.Count("Draw 1"), 0);
	EXPECT_EQ(RI.DynamicIndices.size(), size_t(6));
}

TEST_F(StaticMeshRenderTest, StreamsFollowVertexColoursBakedLightingAndUVChannels)
{
	struct
	{
		BYTE Mask;
		UBOOL bVertexColor;
		UBOOL bUV2Material;
		INT UVStreams;
		INT Bound;
	} Cases[] = {
	    // Channel 2 alone binds 0, 1 and 2.
	    {4, 1, 0, 3, 5},
	    {1, 1, 0, 3, 3},
	    // The second-UV-set material asks for channel 1.
	    {1, 0, 1, 3, 4},
	    {1, 0, 0, 1, 3},
	};
	for (const auto& Case : Cases)
	{
		UStaticMesh* C = Crate(Material(Case.Mask));
		while (C->UVStreams.Num() < Case.UVStreams)
		{
			FStaticMeshUVStream UV = C->UVStreams(0);
			UV.UVChannel = C->UVStreams.Num();
			C->UVStreams.AddItem(UV);
		}
		C->UseVertexColor = Case.bVertexColor;
		AActor* A = MeshActor(C);
		A->UV2Material = Case.bUV2Material ? Material() : nullptr;
		A->bUnlit = 1;
		RI.Calls.clear();
		Draw(A, FVector(-200, 0, 0));
		ASSERT_EQ(INT(RI.Streams.size()), Case.Bound) << INT(Case.Mask);
		EXPECT_EQ(RI.Streams[0], &C->VertexStream);
		EXPECT_EQ(RI.Streams[1], Case.bVertexColor ? static_cast<FVertexStream*>(&C->ColorStream) : &C->AlphaStream);
		for (INT i = 2; i < Case.Bound; i++)
			EXPECT_EQ(RI.Streams[i], &C->UVStreams(i - 2)) << i;
	}
}

TEST_F(StaticMeshRenderTest, BakedLightingOnlyWithAColourPerVertex)
{
	UStaticMesh* C = Crate(Material());
	AActor* A = MeshActor(C);
	AActor* Static = Owner(FVector(0, 0, 100));
	Static->LightType = LT_Steady;
	Static->LightBrightness = 64.f;
	AActor* Dynamic = Owner(FVector(0, 0, -100));
	Dynamic->LightType = LT_Steady;
	Dynamic->LightBrightness = 64.f;
	Dynamic->bDynamicLight = 1;
	TList<FDynamicLight*> Second{Dynamic->GetLightRenderData(), nullptr};
	TList<FDynamicLight*> First{Static->GetLightRenderData(), &Second};
	ASSERT_TRUE(Dynamic->GetLightRenderData()->Dynamic);
	ASSERT_FALSE(Static->GetLightRenderData()->Dynamic);
	UStaticMeshInstance* Instance =
	    ConstructObject<UStaticMeshInstance>(UStaticMeshInstance::StaticClass(), UObject::GetTransientPackage());
	A->MeshLightingInstance = Instance;
	// One colour short: unbaked, both lights applied.
	Instance->ColorStream.Colors.AddZeroed(C->VertexStream.Vertices.Num() - 1);
	Draw(A, FVector(-200, 0, 0), &First);
	EXPECT_EQ(RI.Streams.size(), size_t(3));
	EXPECT_EQ(RI.Count("SetLight"), 2);
	// A colour a vertex: the instance's stream bound, the dynamic light alone.
	Instance->ColorStream.Colors.AddZeroed(1);
	RI.Calls.clear();
	RI.Lights.clear();
	Draw(A, FVector(-200, 0, 0), &First);
	ASSERT_EQ(RI.Streams.size(), size_t(4));
	EXPECT_EQ(RI.Streams[2], &Instance->ColorStream);
	EXPECT_EQ(RI.Count("SetLight"), 1);
	ASSERT_EQ(RI.Lights.size(), size_t(1));
	EXPECT_EQ(RI.Lights[0], Dynamic->GetLightRenderData());
	// Unlit: white ambient, no lights.
	A->bUnlit = 1;
	RI.Calls.clear();
	Draw(A, FVector(-200, 0, 0), &First);
	EXPECT_EQ(RI.Count("SetLight"), 0);
	EXPECT_EQ(RI.Count("EnableLighting 1100"), 1);
}

TEST_F(StaticMeshRenderTest, UploadsAreReportedOnlyWhenAsked)
{
	UStaticMesh* C = Crate(Material());
	AActor* A = MeshActor(C);
	A->bUnlit = 1;
	RI.Uploaded = 1234;
	UClient* Client = Cast<UClient>(Viewport->GetOuter());
	const std::string Line = "Log: Uploading StaticMesh: Actor=[" + ZrActorTest::Narrow(*A->GetPathName()) +
	                         "] StaticMesh=[" + ZrActorTest::Narrow(*C->GetPathName()) + "], Size=[1234]";
	for (UBOOL bReport : {0, 1})
	{
		Client->ReportDynamicUploads = bReport;
		ZrLevelTest::FLevelLog Log;
		Draw(A, FVector(-200, 0, 0));
		INT Found = 0;
		for (const std::string& L : Log.Lines)
			Found += L == Line;
		EXPECT_EQ(Found, bReport ? 1 : 0);
	}
	// Nothing uploaded, nothing reported.
	RI.Uploaded = 0;
	ZrLevelTest::FLevelLog Log;
	Draw(A, FVector(-200, 0, 0));
	for (const std::string& L : Log.Lines)
		EXPECT_EQ(L.find("Uploading"), std::string::npos) << L;
	Client->ReportDynamicUploads = 0;
}

TEST_F(StaticMeshRenderTest, MirroredBatchedActorsReverseTheirSortedSections)
{
	UStaticMesh* C = Crate(Material(1, 1));
	std::vector<_WORD> Plain, Mirrored;
	for (FLOAT Sign : {1.f, -1.f})
	{
		AActor* A = MeshActor(C);
		A->DrawScale3D = FVector(Sign, 1, 1);
		A->ClearRenderData();
		A->bStatic = 1;
		ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
		for (INT s = 0; s < C->Sections.Num(); s++)
		{
			if (!Level->MeshBatches.Num())
				new (Level->MeshBatches) FStaticMeshBatch(appStaticMeshSectionMaterial(A, s), 0);
			A->SectionBatchSlots.AddItem(FBatchReference{0, Level->MeshBatches(0).AddElement(A, s)});
		}
		Level->MeshBatches(0).LinkParts();
		FLevelSceneNode Node = SceneNode();
		Node.Level = Level;
		Node.ViewLocation = FVector(-200, 10, 20);
		Node.Determinant = 1.f;
		A->bUnlit = 1;
		RI.Calls.clear();
		RenderStaticMesh(A->GetActorRenderData(), &Node, nullptr, nullptr, &RI);
		ASSERT_EQ(RI.Count("SetDynamicIndexBuffer"), 2);
		(Sign > 0 ? Plain : Mirrored) = RI.DynamicIndices;
	}
	// The top section's two triangles, each wound the other way round.
	ASSERT_EQ(Plain.size(), size_t(6));
	ASSERT_EQ(Mirrored.size(), size_t(6));
	auto Canonical = [](_WORD A, _WORD B, _WORD C)
	{
		while (A > B || A > C)
		{
			const _WORD T = A;
			A = B, B = C, C = T;
		}
		return std::vector<_WORD>{A, B, C};
	};
	std::vector<std::vector<_WORD>> PlainTriangles;
	for (size_t t = 0; t < 6; t += 3)
		PlainTriangles.push_back(Canonical(Plain[t], Plain[t + 1], Plain[t + 2]));
	for (size_t t = 0; t < 6; t += 3)
	{
		const auto Reversed = Canonical(Mirrored[t + 2], Mirrored[t + 1], Mirrored[t]);
		const auto AsIs = Canonical(Mirrored[t], Mirrored[t + 1], Mirrored[t + 2]);
		EXPECT_NE(std::find(PlainTriangles.begin(), PlainTriangles.end(), Reversed), PlainTriangles.end()) << t;
		EXPECT_EQ(std::find(PlainTriangles.begin(), PlainTriangles.end(), AsIs), PlainTriangles.end()) << t;
	}
}

// The sorted batch buffer, element by element: within 8192 units of the
// bounding sphere's centre the triangles run far to near, at 8192 and
// beyond they keep the mesh's order; a mirrored actor reverses every
// triangle either way; a vertex that is not a number sorts somewhere
// without harm. The sort's scratch is back off the scene stack afterwards
// and its time is counted.
TEST_F(StaticMeshRenderTest, SortedBatchElementsByDistanceAndMirroring)
{
	UStaticMesh* C = Crate(Material(1, 1));
	const struct
	{
		const char* Name;
		FLOAT Distance;
		FLOAT Sign;
		bool bNaN;
		bool bSorted;
	} Cases[] = {
	    {"near", 200.f, 1.f, false, true},
	    {"just inside", 8191.9f, 1.f, false, true},
	    {"at the limit", 8192.f, 1.f, false, false},
	    {"far", 20000.f, 1.f, false, false},
	    {"near mirrored", 200.f, -1.f, false, true},
	    {"far mirrored", 20000.f, -1.f, false, false},
	    {"a vertex not a number", 200.f, 1.f, true, true},
	};
	bool bReordered = false;
	// The sort's time over the seven orderings, in the engine's counters: a
	// clock counting in nanoseconds sees the sorts take more than its own
	// readings cost.
	if (!GStats.DwordValues.IsValidIndex(GEngineStats.STATS_StaticMesh_BatchedSort))
		GEngineStats.Init();
	ASSERT_TRUE(GStats.DwordValues.IsValidIndex(GEngineStats.STATS_StaticMesh_BatchedSort));
	const DWORD SortCyclesBefore = GStats.GetDword(GEngineStats.STATS_StaticMesh_BatchedSort);
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FVector Saved = C->VertexStream.Vertices(0).Position;
		if (Case.bNaN)
			C->VertexStream.Vertices(0).Position.X = std::numeric_limits<FLOAT>::quiet_NaN();
		AActor* A = MeshActor(C, FVector(16, 32, 8));
		A->DrawScale3D = FVector(Case.Sign, 1, 1);
		A->bStatic = 1;
		A->ClearRenderData();
		FDynamicActor* Data = A->GetActorRenderData();
		ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
		FStaticMeshBatch* Batch = new (Level->MeshBatches) FStaticMeshBatch(appStaticMeshSectionMaterial(A, 0), 0);
		Batch->AddElement(A, 1);
		const INT Element = Batch->AddElement(A, 0);
		Batch->LinkParts();
		const FVector Centre(Data->BoundingSphere.X, Data->BoundingSphere.Y, Data->BoundingSphere.Z);
		// Off the axis, so that the distances of the crate's faces differ.
		const FVector Eye = Centre + FVector(-0.8f, 0.36f, 0.48f) * Case.Distance;
		INT Elements[1] = {Element};
		FSortedStaticMeshBatchIndexBuffer Sorted(Batch, Elements, 1, Eye);
		ASSERT_EQ(Sorted.GetSize(), 6 * 10);
		// The batch's own buffer holds the element in the mesh's order.
		std::vector<_WORD> Plain(size_t(Batch->Indices.GetSize() / 2));
		Batch->Indices.GetContents(Plain.data());
		const FStaticMeshBatch::FBatchElement& E = Batch->Elements(Element);
		const std::vector<_WORD> MeshOrder(Plain.begin() + E.FirstIndex, Plain.begin() + E.FirstIndex + 30);
		// ... which is the section's list, rebased, each triangle reversed
		// for the mirrored actor.
		const FStaticMeshSection& S = C->Sections(0);
		for (INT t = 0; t < 10; t++)
			for (INT c = 0; c < 3; c++)
				EXPECT_EQ(MeshOrder[t * 3 + (Case.Sign < 0 ? 2 - c : c)],
				          _WORD(C->IndexBuffer.Indices(S.FirstIndex + t * 3 + c) - S.MinVertexIndex + E.MinVertexIndex));
		const BYTE* Top = GSceneMem.GetTop();
		std::vector<_WORD> Out(30, 0xFFFF);
		Sorted.GetContents(Out.data());
		EXPECT_EQ(GSceneMem.GetTop(), Top);
		C->VertexStream.Vertices(0).Position = Saved;
		if (!Case.bSorted)
		{
			EXPECT_EQ(Out, MeshOrder);
			continue;
		}
		// Every triangle of the mesh's order, as it was wound there.
		auto Key = [](_WORD A, _WORD B, _WORD C) { return std::vector<_WORD>{A, B, C}; };
		std::vector<std::vector<_WORD>> Triangles, Emitted;
		for (size_t t = 0; t < 30; t += 3)
		{
			Triangles.push_back(Key(MeshOrder[t], MeshOrder[t + 1], MeshOrder[t + 2]));
			Emitted.push_back(Key(Out[t], Out[t + 1], Out[t + 2]));
		}
		EXPECT_TRUE(std::is_permutation(Emitted.begin(), Emitted.end(), Triangles.begin())) << "same triangles";
		bReordered = bReordered || Emitted != Triangles;
		if (Case.bNaN)
			continue;
		// Far to near from the eye in the actor's space (batch vertices are
		// its section's vertices moved to the element's range).
		const FVector L = Data->WorldToLocal.TransformFVector(Eye);
		DOUBLE Last = 1e300;
		for (size_t t = 0; t < 30; t += 3)
		{
			FVector Sum = L * -3.f;
			for (size_t c = 0; c < 3; c++)
				Sum += C->VertexStream.Vertices(Out[t + c] - E.MinVertexIndex + S.MinVertexIndex).Position;
			const DOUBLE D = DOUBLE(Sum.X) * Sum.X + DOUBLE(Sum.Y) * Sum.Y + DOUBLE(Sum.Z) * Sum.Z;
			EXPECT_LE(D, Last + 64.0) << "triangle " << t / 3;
			Last = D;
		}
	}
	EXPECT_TRUE(bReordered) << "some view sorts the crate out of its mesh order";
	EXPECT_GT(GStats.GetDword(GEngineStats.STATS_StaticMesh_BatchedSort), SortCyclesBefore);
}

TEST_F(StaticMeshRenderTest, TheSecondUVSetOverride)
{
	UMaterial* Section = Material();
	AActor* A = Owner();
	// No override material: the section's own.
	EXPECT_EQ(CalcMaterialOverride(A, Section), Section);
	A->UV2Material = Material();
	// UV2Blend 2 on a plain material: the texture modifier alone, reading
	// the second UV set.
	A->UV2Blend = 2;
	UTexModifier* Modifier = Cast<UTexModifier>(CalcMaterialOverride(A, Section));
	ASSERT_NE(Modifier, nullptr);
	EXPECT_EQ(Modifier->Material, A->UV2Material);
	EXPECT_EQ(Modifier->TexCoordSource, 1);
	// Otherwise a multiplying combiner over the section and the modifier.
	A->UV2Blend = 0;
	UCombiner* Combiner = Cast<UCombiner>(CalcMaterialOverride(A, Section));
	ASSERT_NE(Combiner, nullptr);
	EXPECT_EQ(Combiner->Material1, Section);
	EXPECT_EQ(Combiner->Material2, Modifier);
	EXPECT_EQ(Combiner->CombineOperation, 2);
	EXPECT_TRUE(Combiner->Modulate2X);
	// A shader whose opacity is its diffuse: a final blend over the
	// combiner of its diffuse, alpha reference from the actor.
	UShader* Shader = ConstructObject<UShader>(UShader::StaticClass(), UObject::GetTransientPackage());
	Shader->Diffuse = Shader->Opacity = Section;
	A->UV2AlphaRef = 300.f;
	UFinalBlend* Blend = Cast<UFinalBlend>(CalcMaterialOverride(A, Shader));
	ASSERT_NE(Blend, nullptr);
	EXPECT_EQ(Blend->AlphaRef, 255);
	EXPECT_EQ(Blend->Material, Combiner);
	EXPECT_EQ(Combiner->Material1, Section);
	// Another shader: a copy whose diffuse is the combiner.
	Shader->Opacity = nullptr;
	UShader* Copy = Cast<UShader>(CalcMaterialOverride(A, Shader));
	ASSERT_NE(Copy, nullptr);
	EXPECT_NE(Copy, Shader);
	EXPECT_EQ(Copy->Diffuse, Combiner);
	// A final blend over a combiner without frame-buffer blending: as it is.
	UFinalBlend* Over = ConstructObject<UFinalBlend>(UFinalBlend::StaticClass(), UObject::GetTransientPackage());
	Over->Material = ConstructObject<UCombiner>(UCombiner::StaticClass(), UObject::GetTransientPackage());
	Over->FrameBufferBlending = 0;
	EXPECT_EQ(CalcMaterialOverride(A, Over), Over);
}

TEST_F(StaticMeshRenderTest, NoVerticesNothingDrawn)
{
	UStaticMesh* Empty = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), UObject::GetTransientPackage());
	AActor* A = MeshActor(Empty);
	Draw(A, FVector(-200, 0, 0));
	EXPECT_TRUE(RI.Calls.empty());
}

/*-----------------------------------------------------------------------------
    Baked lighting.
-----------------------------------------------------------------------------*/

class StaticMeshLightingTest : public StaticMeshRenderTest
{
protected:
	ULevel* Level = nullptr;
	UModel* Model = nullptr;

	void SetUp() override
	{
		StaticMeshRenderTest::SetUp();
		Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
		Model = ConstructObject<UModel>(UModel::StaticClass(), UObject::GetTransientPackage());
		Level->Model = Model;
		FLeaf Leaf;
		Leaf.Zone = 0;
		Leaf.LightList = 0;
		Leaf.SecondList = -1;
		Leaf.Mask = 0;
		Model->Leaves.AddItem(Leaf);
	}
	AActor* Light(const FVector& Where, BYTE Effect = 0, FLOAT Brightness = 64.f)
	{
		AActor* L = Owner(Where);
		L->LightType = LT_Steady;
		L->LightEffect = Effect;
		L->LightBrightness = Brightness;
		L->LightRadius = 20.f;
		L->LightSaturation = 255;
		L->GetLightRenderData();
		Model->Lights.AddItem(L);
		return L;
	}
	AActor* Baked(UStaticMesh* StaticMesh)
	{
		Model->Lights.AddItem(nullptr);
		AActor* A = MeshActor(StaticMesh);
		A->bBakedLighting = 1;
		A->XLevel = Level;
		A->RenderLeaves.AddItem(0);
		return A;
	}
	// The vertex of the crate nearest Where.
	INT VertexNear(UStaticMesh* C, const FVector& Where, const FVector& Normal)
	{
		INT Best = 0;
		FLOAT BestD = 1e30f;
		for (INT i = 0; i < C->VertexStream.Vertices.Num(); i++)
		{
			const FStaticMeshVertex& V = C->VertexStream.Vertices(i);
			const FLOAT D = (V.Position - Where).SizeSquared() + (V.Normal - Normal).SizeSquared() * 1e6f;
			if (D < BestD)
				BestD = D, Best = i;
		}
		return Best;
	}
};

TEST_F(StaticMeshLightingTest, AVertexFacingAwayKeepsItsBitClear)
{
	UStaticMesh* C = Crate(Material());
	AActor* L = Light(FVector(0, 0, 200));
	AActor* A = Baked(C);
	C->Illuminate(A, 0);
	UStaticMeshInstance* Instance = A->MeshLightingInstance;
	ASSERT_NE(Instance, nullptr);
	ASSERT_EQ(Instance->LightInfos.Num(), 1);
	const FStaticMeshLightInfo& Info = Instance->LightInfos(0);
	EXPECT_EQ(Info.LightActor, L);
	ASSERT_EQ(Info.VisibilityBits.Num(), (C->VertexStream.Vertices.Num() + 7) / 8);
	auto Bit = [&](INT i) { return (Info.VisibilityBits(i / 8) >> (i % 8)) & 1; };
	const INT Top = VertexNear(C, FVector(32, 32, 32), FVector(0, 0, 1));
	const INT Bottom = VertexNear(C, FVector(32, 32, -32), FVector(0, 0, -1));
	EXPECT_EQ(Bit(Top), 1);
	EXPECT_EQ(Bit(Bottom), 0);
	// The top is lit, the bottom black; alpha from the mesh.
	EXPECT_GT(Instance->ColorStream.Colors(Top).R, 0);
	EXPECT_EQ(Instance->ColorStream.Colors(Bottom).R, 0);
	EXPECT_EQ(Instance->ColorStream.Colors(Bottom).A, C->ColorStream.Colors(Bottom).A);
	EXPECT_EQ(Info.Applied, 1);
	EXPECT_FALSE(A->bLightingDirty);
}

TEST_F(StaticMeshLightingTest, ANegativeLightListedFirstSubtractsLast)
{
	UStaticMesh* C = Crate(Material());
	// The negative light first in the leaf's run, both over the top.
	Light(FVector(0, 0, 200), LE_Negative, 32.f);
	Light(FVector(0, 0, 200), 0, 64.f);
	AActor* A = Baked(C);
	C->Illuminate(A, 0);
	UStaticMeshInstance* Instance = A->MeshLightingInstance;
	ASSERT_EQ(Instance->LightInfos.Num(), 2);
	EXPECT_NE(Cast<AActor>(Instance->LightInfos(1).LightActor)->LightEffect, 0);
	// Subtracted after the additive light: positive, not clamped to zero
	// first.
	const INT Top = VertexNear(C, FVector(32, 32, 32), FVector(0, 0, 1));
	const FColor Both = Instance->ColorStream.Colors(Top);
	Instance->LightInfos.Remove(1);
	CalculateStaticMeshLighting(C, Instance, A->GetActorRenderData());
	const FColor Additive = Instance->ColorStream.Colors(Top);
	EXPECT_GT(Both.R, 0);
	EXPECT_LT(Both.R, Additive.R);
}

TEST_F(StaticMeshLightingTest, VertexColoursModulateOnlyWhenUsed)
{
	UStaticMesh* C = Crate(Material());
	for (FColor& Colour : C->ColorStream.Colors)
		Colour = FColor(128, 255, 0, 77);
	Light(FVector(0, 0, 200), 0, 255.f);
	AActor* A = Baked(C);
	const INT Top = VertexNear(C, FVector(32, 32, 32), FVector(0, 0, 1));
	C->UseVertexColor = 0;
	C->Illuminate(A, 0);
	const FColor Plain = A->MeshLightingInstance->ColorStream.Colors(Top);
	EXPECT_EQ(Plain.A, 77);
	EXPECT_GT(Plain.B, 0);
	C->UseVertexColor = 1;
	CalculateStaticMeshLighting(C, A->MeshLightingInstance, A->GetActorRenderData());
	const FColor Modulated = A->MeshLightingInstance->ColorStream.Colors(Top);
	EXPECT_EQ(Modulated.R, Plain.R * 128 / 255);
	EXPECT_EQ(Modulated.G, Plain.G);
	EXPECT_EQ(Modulated.B, 0);
	EXPECT_EQ(Modulated.A, 77);
}

TEST_F(StaticMeshLightingTest, AnIneligibleActorLosesItsInstance)
{
	UStaticMesh* C = Crate(Material());
	Light(FVector(0, 0, 200));
	AActor* A = Baked(C);
	C->Illuminate(A, 0);
	ASSERT_NE(A->MeshLightingInstance, nullptr);
	A->bBakedLighting = 0;
	C->Illuminate(A, 1);
	EXPECT_EQ(A->MeshLightingInstance, nullptr);
	// And draws without baked lighting: three streams.
	Draw(A, FVector(-200, 0, 0));
	EXPECT_EQ(RI.Streams.size(), size_t(3));
}

TEST_F(StaticMeshLightingTest, ShortBitsLightNoVertexPastThem)
{
	UStaticMesh* C = Crate(Material());
	Light(FVector(0, 0, 200), 0, 255.f);
	AActor* A = Baked(C);
	C->Illuminate(A, 0);
	UStaticMeshInstance* Instance = A->MeshLightingInstance;
	Instance->LightInfos(0).VisibilityBits.Remove(1, 2);
	Instance->LightInfos(0).VisibilityBits(0) = 0xFF;
	Instance->ColorStream.Colors.Remove(0, 3);
	CalculateStaticMeshLighting(C, Instance, A->GetActorRenderData());
	ASSERT_EQ(Instance->ColorStream.Colors.Num(), C->VertexStream.Vertices.Num());
	for (INT i = 8; i < Instance->ColorStream.Colors.Num(); i++)
		EXPECT_EQ(Instance->ColorStream.Colors(i).R, 0) << i;
}
/*-----------------------------------------------------------------------------
    Projections onto static meshes.
-----------------------------------------------------------------------------*/

class StaticMeshProjectionTest : public StaticMeshRenderTest
{
protected:
	std::vector<FProjectorRenderInfo*> Infos;

	void SetUp() override
	{
		StaticMeshRenderTest::SetUp();
		Viewer->ShowFlags = SHOW_PlayerDefault;
		GProjectorBatchList = nullptr;
	}
	void TearDown() override
	{
		GProjectorBatchList = nullptr;
		StaticMeshRenderTest::TearDown();
	}
	// A record holding one reference for the test; an expiry of -1 has
	// lapsed at any level time.
	FProjectorRenderInfo* Info(DOUBLE ExpiryTime = 0.0)
	{
		FProjectorRenderInfo* R = new FProjectorRenderInfo;
		R->Material = Material();
		R->ExpiryTime = ExpiryTime;
		R->AddReference();
		Infos.push_back(R);
		return R;
	}
	FStaticProjectorInfo* Record(FProjectorRenderInfo* R, INT NumVertices, UMaterial* Base = nullptr)
	{
		FStaticProjectorInfo* Rec = new FStaticProjectorInfo;
		Rec->RenderInfo = R->AddReference();
		Rec->Material = Base;
		for (INT i = 0; i < NumVertices; i++)
		{
			FStaticProjectorVertex V;
			V.Position = FVector(FLOAT(i), 0, 0);
			V.Attenuation = 1.f;
			Rec->Vertices.AddItem(V);
			if (Base)
				Rec->UVs.AddItem(FStaticProjectorUV());
		}
		for (INT i = 2; i < NumVertices; i++)
		{
			Rec->Indices.AddItem(0);
			Rec->Indices.AddItem(_WORD(i - 1));
			Rec->Indices.AddItem(_WORD(i));
		}
		return Rec;
	}
	std::vector<FProjectorRenderBatch*> Batches() const
	{
		std::vector<FProjectorRenderBatch*> Out;
		for (TList<FProjectorRenderBatch*>* L = GProjectorBatchList; L; L = L->Next)
			Out.push_back(L->Element);
		return Out;
	}
	void Draw(AActor* A, TList<FProjectorRenderInfo*>* Listed)
	{
		FLevelSceneNode Node = SceneNode();
		Node.ViewLocation = FVector(-200, 0, 0);
		Node.Determinant = 1.f;
		RenderStaticMesh(A->GetActorRenderData(), &Node, nullptr, Listed, &RI);
	}
	std::vector<std::string> DrawsAfter(size_t From) const
	{
		std::vector<std::string> Out;
		for (size_t i = From; i < RI.Calls.size(); i++)
			if (RI.Calls[i].compare(0, 5, "Draw ") == 0 || RI.Calls[i].compare(0, 14, "EnableLighting") == 0)
				Out.push_back(RI.Calls[i]);
		return Out;
	}
};

TEST_F(StaticMeshProjectionTest, HeldThenListedProjectionsDrawOverEverySectionUnlit)
{
	UMaterial* Skin = Material();
	UStaticMesh* C = Crate(Skin);
	AActor* A = MeshActor(C);
	A->bUnlit = 1;
	FProjectorRenderInfo* Held = Info();
	FProjectorRenderInfo* Lapsed = Info(-1.0);
	for (FProjectorRenderInfo* R : {Held, Lapsed})
		A->Projectors.AddItem(R->AddReference());
	// Listed: one to draw, one lapsed (the level's list holds its
	// reference), one of a projector that spares its owner.
	FProjectorRenderInfo* Listed = Info();
	FProjectorRenderInfo* ListedLapsed = Info(-1.0);
	FProjectorRenderInfo* Spared = Info();
	AProjector* Sparing = ZrActorTest::Make<AProjector>();
	Sparing->bSkipOwner = 1;
	Sparing->Owner = A;
	Spared->Projector = Sparing;
	TList<FProjectorRenderInfo*>* List = nullptr;
	for (FProjectorRenderInfo* R : {Spared, ListedLapsed, Listed})
		List = new (GSceneMem) TList<FProjectorRenderInfo*>{R, List};

	// Without the projectors' show flag nothing is projected.
	Viewer->ShowFlags = SHOW_PlayerDefault & ~0x20000000u;
	Draw(A, List);
	EXPECT_TRUE(RI.Projected.empty());
	EXPECT_EQ(A->Projectors.Num(), 2);

	Viewer->ShowFlags = SHOW_PlayerDefault;
	RI.Calls.clear();
	RI.Materials.clear();
	Draw(A, List);
	// The lapsed held record left the actor and lost its reference; the
	// lapsed listed one kept its own.
	ASSERT_EQ(A->Projectors.Num(), 1);
	EXPECT_EQ(A->Projectors(0), Held);
	EXPECT_EQ(Lapsed->ReferenceCount, 1);
	EXPECT_EQ(ListedLapsed->ReferenceCount, 1);
	EXPECT_EQ(Held->ReferenceCount, 2);
	// Both sections for the held record, then both for the listed one.
	const std::vector<UMaterial*> Expected = {Held->Material, Held->Material, Listed->Material, Listed->Material};
	EXPECT_EQ(RI.Projected, Expected);
	for (UMaterial* Under : RI.Beneath)
		EXPECT_EQ(Under, Skin);
	// The own sections' draws, then each projection unlit over a section.
	std::vector<std::string> Draws;
	for (const std::string& Call : RI.Calls)
		if (Call.compare(0, 5, "Draw ") == 0)
			Draws.push_back(Call);
	ASSERT_EQ(Draws.size(), size_t(2 + 4));
	for (size_t i = 0; i < 4; i++)
		EXPECT_EQ(Draws[2 + i], Draws[i % 2]) << i;
	EXPECT_EQ(RI.Count("EnableLighting 0000"), 4);
	A->Projectors.Empty();
	for (FProjectorRenderInfo* R : Infos)
		for (INT n = R->ReferenceCount; n > 0; n--)
			R->RemoveReference();
}

TEST_F(StaticMeshProjectionTest, BatchedSectionsDrawTheirProjectionsOverTheSameRange)
{
	UStaticMesh* C = Crate(Material(1, 0));
	AActor* A = MeshActor(C);
	A->bStatic = 1;
	A->bUnlit = 1;
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
	for (INT s = 0; s < C->Sections.Num(); s++)
	{
		if (!Level->MeshBatches.Num())
			new (Level->MeshBatches) FStaticMeshBatch(appStaticMeshSectionMaterial(A, s), 0);
		A->SectionBatchSlots.AddItem(FBatchReference{0, Level->MeshBatches(0).AddElement(A, s)});
	}
	Level->MeshBatches(0).LinkParts();
	FProjectorRenderInfo* Held = Info();
	A->Projectors.AddItem(Held->AddReference());
	FLevelSceneNode Node = SceneNode();
	Node.Level = Level;
	Node.ViewLocation = FVector(-200, 0, 0);
	Node.Determinant = 1.f;
	RenderStaticMesh(A->GetActorRenderData(), &Node, nullptr, nullptr, &RI);
	const std::vector<std::string> Draws = DrawsAfter(0);
	// Per section: its draw, lighting off, the same draw again.
	std::vector<std::string> Plain;
	for (const std::string& D : Draws)
		if (D.compare(0, 5, "Draw ") == 0)
			Plain.push_back(D);
	ASSERT_EQ(Plain.size(), size_t(4));
	EXPECT_EQ(Plain[0], Plain[1]);
	EXPECT_EQ(Plain[2], Plain[3]);
	EXPECT_NE(Plain[0], Plain[2]);
	EXPECT_EQ(RI.Count("EnableLighting 0000"), 2);
	EXPECT_EQ(RI.Projected.size(), size_t(2));
	A->Projectors.Empty();
	Held->RemoveReference();
	Held->RemoveReference();
}

TEST_F(StaticMeshProjectionTest, StaticRecordsJoinTheFramesBatchesByTheirSetUp)
{
	UStaticMesh* C = Crate(Material());
	AActor* A = MeshActor(C);
	A->bUnlit = 1;
	AActor* B = MeshActor(C, FVector(0, 300, 0));
	B->bUnlit = 1;
	FProjectorRenderInfo* R = Info();
	FProjectorRenderInfo* Lapsed = Info(-1.0);
	UMaterial* Surface = Material();
	A->StaticProjectors.AddItem(Record(R, 3));
	A->StaticProjectors.AddItem(Record(R, 4, Surface));
	A->StaticProjectors.AddItem(Record(Lapsed, 3));
	// Fewer than three vertices: kept, drawn as nothing.
	A->StaticProjectors.AddItem(Record(R, 2));
	B->StaticProjectors.AddItem(Record(R, 5));
	Draw(A, nullptr);
	Draw(B, nullptr);

	EXPECT_EQ(A->StaticProjectors.Num(), 3);
	EXPECT_EQ(Lapsed->ReferenceCount, 1) << "the lapsed record was freed";
	const auto List = Batches();
	ASSERT_EQ(List.size(), size_t(2));
	// Newest first: the surface-masked batch was made second.
	FProjectorRenderBatch* Masked = List[0];
	FProjectorRenderBatch* Plain = List[1];
	EXPECT_EQ(Masked->SurfaceMaterial, Surface);
	EXPECT_EQ(Masked->Stride, 36);
	EXPECT_EQ(Masked->VertexBytes, 4 * 36);
	EXPECT_EQ(Masked->IndexBytes, 6 * 2);
	EXPECT_EQ(Plain->SurfaceMaterial, nullptr);
	EXPECT_EQ(Plain->Stride, 28);
	EXPECT_EQ(Plain->NumPrimitives, 2) << "the second actor's record joins the first's batch";
	EXPECT_EQ(Plain->VertexBytes, (3 + 5) * 28);
	EXPECT_EQ(Plain->IndexBytes, (3 + 9) * 2);
	EXPECT_EQ(Plain->ProjectedMaterial, R->Material);

	// A full batch takes no more: the next frame's record opens another.
	GProjectorBatchList = nullptr;
	Draw(A, nullptr);
	Batches()[1]->VertexBytes = 100000;
	Draw(B, nullptr);
	EXPECT_EQ(Batches().size(), size_t(3));

	// Not in wireframes; and the level's batches path takes them too.
	GProjectorBatchList = nullptr;
	Viewer->RendMap = 1;
	Draw(A, nullptr);
	EXPECT_TRUE(Batches().empty());
	Viewer->RendMap = 5;
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
	FStaticMeshBatchList* BatchList = FStaticMeshBatchList::Create(Level);
	for (INT s = 0; s < C->Sections.Num(); s++)
		B->SectionBatchSlots.AddItem(FBatchReference{0, -1});
	FLevelSceneNode Node = SceneNode();
	RenderBatchedStaticMesh(B, BatchList, &Node);
	ASSERT_EQ(Batches().size(), size_t(1));
	EXPECT_EQ(Batches()[0]->NumPrimitives, 1);

	for (AActor* Holder : {A, B})
	{
		for (FStaticProjectorInfo* Rec : Holder->StaticProjectors)
			Rec->Release();
		Holder->StaticProjectors.Empty();
	}
	for (FProjectorRenderInfo* Info : Infos)
		Info->RemoveReference();
}
} // namespace
