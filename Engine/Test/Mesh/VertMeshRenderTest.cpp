// Drawing vertex mesh actors through a recording render interface: the
// placement or the facing frame set, the pose written into the shared
// render vertices, one dynamic stream and index list of the faces the
// level of detail keeps (winding reversed, dropped wedges collapsed), a
// draw per section, the section's material or the actor's skin, the
// lighting a view asks for, the bounds lines, and what is not drawn.
#include "MeshRenderRecorder.h"
#include "MeshTestSupport.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class UVertMeshRenderTestClient : public UClient
{
	DECLARE_CLASS(UVertMeshRenderTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UVertMeshRenderTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UVertMeshRenderTestClient)

namespace
{
using ZrMeshTest::FMeshRenderRecorder;

class VertMeshRender : public ZrMeshTest::FMeshTest
{
protected:
	FMeshRenderRecorder RI;
	UViewport* Viewport = nullptr;
	APlayerController* Viewer = nullptr;
	UVertMesh* Mesh = nullptr;
	AActor* Actor = nullptr;
	UTexture* Tex[2] = {};
	FMemStackMark* Mark = nullptr;

	// Four vertices of a square in two frames (the second one 100 higher),
	// faces in material slots 0, 1, 0; face 1 needs all four vertices,
	// face 2 three; wedge 3 collapses onto wedge 2.
	void SetUp() override
	{
		FMeshTest::SetUp();
		UObject* Transient = UObject::GetTransientPackage();
		auto* Client = ConstructObject<UVertMeshRenderTestClient>(UVertMeshRenderTestClient::StaticClass(), Transient);
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 640;
		Viewport->SizeY = 480;
		Viewer = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		Viewer->RendMap = 5;
		Viewer->FovAngle = 90.f;
		// A level with a BSP node: not a wireframe view.
		ULevel* ViewLevel = ConstructObject<ULevel>(ULevel::StaticClass(), Transient);
		ViewLevel->Model = ConstructObject<UModel>(UModel::StaticClass(), Transient);
		ViewLevel->Model->Nodes.AddZeroed(1);
		Viewer->XLevel = ViewLevel;
		Viewport->Actor = Viewer;
		Mark = new FMemStackMark(GSceneMem);

		Mesh = ConstructObject<UVertMesh>(UVertMesh::StaticClass(), Transient);
		Mesh->ModelVerts = Mesh->FrameVerts = 4;
		Mesh->AnimFrames = 2;
		Mesh->Scale = FVector(1, 1, 1);
		const INT P[4][2] = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
		for (INT f = 0; f < 2; f++)
			for (INT v = 0; v < 4; v++)
			{
				Mesh->Verts.AddItem(FMeshVert(P[v][0], P[v][1], f * 100));
				Mesh->Normals.AddItem(FMeshNorm(512, 512, 1023));
			}
		for (INT f = 0; f < 2; f++)
		{
			Mesh->FrameBoxes.AddItem(FBox(FVector(0, 0, 0), FVector(10, 10, 0)));
			Mesh->FrameSpheres.AddItem(FSphere(FVector(5, 5, 0), 8.f));
		}
		for (INT v = 0; v < 4; v++)
		{
			FMeshWedge* W = new (Mesh->Wedges) FMeshWedge();
			W->VertexIndex = _WORD(v);
			W->U = FLOAT(v * 10);
		}
		for (INT c : {0, 0, 1, 2})
			Mesh->WedgeCollapse.AddItem(_WORD(c));
		const INT Faces[3][4] = {{0, 1, 2, 0}, {1, 3, 2, 1}, {0, 2, 3, 0}};
		for (const auto& F : Faces)
		{
			FMeshFace* Face = new (Mesh->Faces) FMeshFace();
			for (INT c = 0; c < 3; c++)
				Face->iWedge[c] = _WORD(F[c]);
			Face->MaterialIndex = _WORD(F[3]);
		}
		for (INT l : {0, 4, 3})
			Mesh->FaceLevel.AddItem(_WORD(l));
		for (INT m = 0; m < 2; m++)
		{
			FMeshMaterial* Slot = new (Mesh->Materials) FMeshMaterial();
			Slot->TextureIndex = m;
			Tex[m] = ConstructObject<UTexture>(UTexture::StaticClass(), Transient);
			Mesh->Textures.AddItem(Tex[m]);
		}
		Mesh->BoundingBox = FBox(FVector(0, 0, 0), FVector(10, 10, 100));
		Mesh->BoundingSphere = FSphere(FVector(5, 5, 50), 60.f);
		// Full detail near, three vertices from about 30 units on.
		Mesh->LODMinVerts = 3;
		Mesh->LODRadius = 1.f;
		Mesh->LODDivisor = 1.f;
		AFigureSeq(TEXT("Up"), 0, 2);

		Actor = ConstructObject<AActor>(AActor::StaticClass(), Transient);
		Actor->DrawType = DT_Mesh;
		Actor->Mesh = Mesh;
		Actor->DrawScale = 1.f;
		Actor->DrawScale3D = FVector(1, 1, 1);
		Actor->MeshLODBias = 1.f;
		Actor->MaxLights = 8;
		Actor->Texture = Tex[0];
		Actor->ClearRenderData();
		Actor->GetActorRenderData();
	}
	void TearDown() override
	{
		Viewport->Actor = nullptr;
		delete Mark;
	}
	void AFigureSeq(const TCHAR* Name, INT Start, INT Frames)
	{
		FMeshAnimSeq* S = new (Mesh->AnimSeqs) FMeshAnimSeq();
		S->Name = FName(Name);
		S->StartFrame = Start;
		S->NumFrames = Frames;
		S->Rate = FLOAT(Frames);
	}
	UVertMeshInstance* Instance() { return Cast<UVertMeshInstance>(Mesh->MeshGetInstance(Actor)); }
	// Draws the actor seen from Eye, the view's depth taken along X.
	void Draw(const FVector& Eye, TList<FDynamicLight*>* Lights = nullptr)
	{
		FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
		Node.ViewLocation = Eye;
		Node.WorldToScreen = FMatrix(FPlane(1, 0, 0, 1), FPlane(0, 1, 0, 0), FPlane(0, 0, 1, 0),
		                             FPlane(0, 0, 0, -Eye.X));
		RI.Reset();
		UVertMeshInstance* I = Instance();
		ASSERT_NE(I, nullptr);
		I->Render(Actor->GetActorRenderData(), &Node, Lights, nullptr, &RI);
	}
	static void ExpectRows(const FMatrix& M, const FLOAT (&Want)[4][4])
	{
		for (INT r = 0; r < 4; r++)
			for (INT c = 0; c < 4; c++)
				EXPECT_NEAR(M.M[r][c], Want[r][c], 1e-4) << r << "," << c;
	}
};

TEST_F(VertMeshRender, LevelOfDetailKeepsFacesAndCollapsesWedgesOneStreamOneIndexList)
{
	struct FCase
	{
		FLOAT EyeX;
		std::vector<_WORD> Indices;
		std::vector<std::string> Draws;
	};
	// Near: all three faces, reversed; far (three vertices): face 1 goes,
	// face 2's wedge 3 becomes wedge 2.
	const FCase Cases[] = {
	    {-10.f, {2, 1, 0, 2, 3, 1, 3, 2, 0}, {"Draw 0 30 1 0 3", "Draw 0 33 1 0 3", "Draw 0 36 1 0 3"}},
	    {-200.f, {2, 1, 0, 2, 2, 0}, {"Draw 0 30 1 0 3", "Draw 0 33 1 0 3"}},
	};
	for (const FCase& C : Cases)
	{
		Draw(FVector(C.EyeX, 0, 0));
		EXPECT_EQ(RI.Count("SetDynamicStream"), 1) << C.EyeX;
		EXPECT_EQ(RI.Count("SetDynamicIndexBuffer 7"), 1) << C.EyeX;
		ASSERT_EQ(RI.IndexLists.size(), 1u);
		EXPECT_EQ(RI.IndexLists[0], C.Indices) << C.EyeX;
		EXPECT_EQ(RI.Matching("Draw"), C.Draws) << C.EyeX;
	}
	// The sections drawn with their slots' textures (the empty section of
	// the far view sets its material but draws nothing).
	ASSERT_EQ(RI.Materials.size(), 3u);
	EXPECT_EQ(RI.Materials[0], Tex[0]);
	EXPECT_EQ(RI.Materials[1], Tex[1]);
	EXPECT_EQ(RI.Materials[2], Tex[0]);
}

TEST_F(VertMeshRender, ThePoseFillsTheSharedRenderVertices)
{
	UVertMeshInstance* I = Instance();
	I->AnimSequence = FName(TEXT("Up"));
	I->AnimFrame = 0.25f;
	Draw(FVector(-10, 0, 0));
	ASSERT_EQ(RI.DynamicStreams.size(), 1u);
	ASSERT_EQ(RI.DynamicStrides[0], 32);
	ASSERT_EQ(RI.DynamicStreams[0].size(), 4u * 32u);
	FAnimMeshVertex V[4];
	std::memcpy(V, RI.DynamicStreams[0].data(), sizeof(V));
	// Half-way between frame 0 and frame 1 (0.25 of two frames), the
	// wedges' texture coordinates kept.
	EXPECT_EQ(V[3].Position, FVector(10, 10, 50));
	EXPECT_EQ(V[1].Normal, FVector(0, 0, 511));
	EXPECT_FLOAT_EQ(V[2].U, 20.f);
}

TEST_F(VertMeshRender, PlacementOrTheFacingFrameIsTheFirstTransform)
{
	Mesh->Origin = FVector(10, 0, 0);
	Mesh->Scale = FVector(2, 2, 2);
	Actor->Location = FVector(100, 0, 0);
	Actor->PrePivot = FVector(0, 0, 5);
	Draw(FVector(-10, 0, 0));
	ASSERT_FALSE(RI.Transforms.empty());
	const FLOAT Placed[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {80, 0, 5, 1}};
	ExpectRows(RI.Transforms[0], Placed);
	// Facing the viewer at (100, 100, 0): the origin is added after the
	// rotations, PrePivot is not used.
	Mesh->Scale = FVector(1, 1, 1);
	Actor->bFaceViewer = 1;
	Draw(FVector(100, 100, 0));
	ASSERT_FALSE(RI.Transforms.empty());
	const FLOAT Facing[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {110, 0, 0, 1}};
	ExpectRows(RI.Transforms[0], Facing);
	EXPECT_EQ(RI.Count("Draw"), 3);
}

TEST_F(VertMeshRender, SkinsReplaceASectionsMaterialOnlyWhenTheActorHasEnough)
{
	UMaterial* Skin[3];
	for (UMaterial*& S : Skin)
		S = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	// Two skins: slot 1's section takes skin 1 (the actor has more skins
	// than its index); three: each section its own index's skin.
	Actor->Skins.AddItem(nullptr);
	Actor->Skins.AddItem(Skin[1]);
	Draw(FVector(-10, 0, 0));
	ASSERT_EQ(RI.Materials.size(), 3u);
	// Skin 0 is empty: the actor has more skins than slot 0, so its
	// sections take that (null) skin.
	EXPECT_EQ(RI.Materials[0], nullptr);
	EXPECT_EQ(RI.Materials[1], Skin[1]);
	EXPECT_EQ(RI.Materials[2], nullptr);
	Actor->Skins(0) = Skin[0];
	Draw(FVector(-10, 0, 0));
	EXPECT_EQ(RI.Materials[0], Skin[0]);
	EXPECT_EQ(RI.Materials[1], Skin[1]);
	// One skin: slot 1's section keeps its texture.
	Actor->Skins.Remove(1);
	Draw(FVector(-10, 0, 0));
	EXPECT_EQ(RI.Materials[1], Tex[1]);
	Actor->Skins.Empty();
}

TEST_F(VertMeshRender, LightingFollowsTheViewAndTheActor)
{
	FDynamicLight Light[3];
	TList<FDynamicLight*> L2{&Light[2], nullptr}, L1{&Light[1], &L2}, L0{&Light[0], &L1};
	Actor->GetActorRenderData()->AmbientColor = FColor(10, 20, 30, 255);
	struct FCase
	{
		INT Mode;
		UBOOL bUnlit;
		BYTE MaxLights;
		std::vector<std::string> Calls;
		FColor Ambient;
	};
	const FCase Cases[] = {
	    {5, 0, 2, {"EnableLighting 1010", "SetLight 0", "SetLight 1", "SetAmbientLight"}, FColor(10, 20, 30, 255)},
	    {7, 0, 8, {"EnableLighting 1011", "SetLight 0", "SetLight 1", "SetLight 2", "SetAmbientLight"},
	     FColor(10, 20, 30, 255)},
	    {5, 1, 8, {"SetAmbientLight"}, FColor(255, 255, 255, 255)},
	    {6, 0, 8, {"SetAmbientLight"}, FColor(255, 255, 255, 255)},
	    {34, 0, 8, {}, FColor(0, 0, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		Viewer->RendMap = C.Mode;
		Actor->bUnlit = C.bUnlit;
		Actor->MaxLights = C.MaxLights;
		Draw(FVector(-10, 0, 0), &L0);
		std::vector<std::string> Got;
		for (const std::string& Call : RI.Calls)
			if (Call.rfind("EnableLighting", 0) == 0 || Call.rfind("SetLight", 0) == 0 ||
			    Call.rfind("SetAmbientLight", 0) == 0)
				Got.push_back(Call);
		EXPECT_EQ(Got, C.Calls) << C.Mode;
		if (!C.Calls.empty())
		{
			ASSERT_FALSE(RI.Ambients.empty());
			EXPECT_EQ(RI.Ambients.back(), C.Ambient) << C.Mode;
		}
	}
	EXPECT_EQ(RI.Lights.size(), 0u);
	// The special tint of a tinting view.
	Viewer->RendMap = 5;
	Actor->bUnlit = 0;
	Actor->bSpecialTint = 1;
	Viewer->bSpecialTintView = 1;
	Draw(FVector(-10, 0, 0), &L0);
	EXPECT_EQ(RI.Matching("EnableLighting"), std::vector<std::string>{"EnableLighting 1001"});
	ASSERT_EQ(RI.Ambients.size(), 1u);
	EXPECT_EQ(RI.Ambients[0], FColor(128, 255, 128, 255));
}

TEST_F(VertMeshRender, WhatIsNotDrawnAndTheBoundsDisplay)
{
	// A hidden mesh, an actor without any texture to fall back on.
	Actor->bHideMesh = 1;
	Draw(FVector(-10, 0, 0));
	EXPECT_TRUE(RI.Calls.empty());
	Actor->bHideMesh = 0;
	Actor->Texture = nullptr;
	Draw(FVector(-10, 0, 0));
	EXPECT_EQ(RI.Count("Draw"), 0);
	EXPECT_EQ(RI.Count("SetDynamicStream"), 0);
	// The zone's fallback texture is enough.
	AZoneInfo* Zone = ConstructObject<AZoneInfo>(AZoneInfo::StaticClass(), UObject::GetTransientPackage());
	Zone->FallbackTexture = Tex[1];
	Actor->Region.Zone = Zone;
	Draw(FVector(-10, 0, 0));
	EXPECT_EQ(RI.Count("Draw 0"), 3);
	Actor->Region.Zone = nullptr;
	Actor->Texture = Tex[0];
	// REND BOUND: the identity transform, then the box's twelve edges.
	Viewport->bDebugBounds = 1;
	Draw(FVector(-10, 0, 0));
	Viewport->bDebugBounds = 0;
	ASSERT_GE(RI.Transforms.size(), 2u);
	EXPECT_EQ(RI.Transforms.back(), FMatrix::Identity);
	EXPECT_EQ(RI.Count("Draw 4 7 12 0 23"), 1);
	ASSERT_EQ(RI.DynamicStreams.size(), 2u);
	ASSERT_EQ(RI.DynamicStreams[1].size(), 24u * 16u);
	// Every line vertex in (72, 90, 255).
	const FColor Want = appDeviceOrderColor(FColor(72, 90, 255, 255));
	for (INT v = 0; v < 24; v++)
		EXPECT_EQ(*reinterpret_cast<const DWORD*>(RI.DynamicStreams[1].data() + v * 16 + 12),
		          *reinterpret_cast<const DWORD*>(&Want));
}

TEST_F(VertMeshRender, WireframeDrawsEverySectionWithTheWireShader)
{
	UVertMeshInstance* I = Instance();
	I->bForceWireframe = 1;
	Draw(FVector(-10, 0, 0));
	ASSERT_EQ(RI.Materials.size(), 3u);
	UShader* Wire = Cast<UShader>(RI.Materials[0]);
	ASSERT_NE(Wire, nullptr);
	EXPECT_TRUE(Wire->Wireframe);
	EXPECT_EQ(RI.Materials[2], Wire);
	I->bForceWireframe = 0;
}
} // namespace
