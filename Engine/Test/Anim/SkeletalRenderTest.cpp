// Drawing skeletal mesh actors through a recording render interface: the
// level-of-detail choice with its hysteresis and the skin stream's
// revision, forced levels, the impostor hand-over and its quad, the smooth
// sections through a lent vertex pool, rigid sections under their bones'
// transforms, overlay materials and their fade, projectors (none in wire
// views), the detail bias, the collision colours, and the mesh without
// levels.
#include "AnimTestSupport.h"
#include "MeshRenderRecorder.h"
#include "Object/HeadlessClient.h"
#include "ZrCanvasUtil.h"
#include "ZrKarma.h"
#include "ZrLineBatcher.h"
#include "ZrModifier.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrShader.h"
#include "ZrStaticMesh.h"
#include "ZrStaticMeshRender.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZrAnimTest;

namespace
{
using ZrMeshTest::FMeshRenderRecorder;

class SkeletalRender : public FAnimWorld
{
protected:
	FMeshRenderRecorder RI;
	AActor* Actor = nullptr;
	USkeletalMeshInstance* I = nullptr;
	UHeadlessViewport* Viewport = nullptr;
	APlayerController* Viewer = nullptr;
	FAuxRenderTarget* Target = nullptr;
	UTexture* Skin = nullptr;

	// The kit's skeleton with two levels of detail: level 0 has two smooth
	// sections and three rigid ones (bones 1, 1, 2), level 1 one smooth
	// section.
	void SetUp() override
	{
		FAnimWorld::SetUp();
		Info->DetailMode = 1;
		Info->MeshLODFactor = 1.f;
		for (INT l = 0; l < 2; l++)
		{
			FStaticLODModel* M = new (Kit->LODModels) FStaticLODModel();
			M->DisplayFactor = l == 0 ? 1.f : 0.5f;
			M->LODHysteresis = 0.02f;
			for (INT s = 0; s < (l == 0 ? 2 : 1); s++)
			{
				FSkelMeshSection* S = new (M->SmoothSections) FSkelMeshSection();
				S->MaterialIndex = _WORD(s);
				S->NumFaces = _WORD(4 + s);
				S->MaxIndex = 9;
			}
			if (l == 0)
				for (INT Bone : {1, 1, 2})
				{
					FSkelMeshSection* S = new (M->RigidSections) FSkelMeshSection();
					S->BoneIndex = _WORD(Bone);
					S->FirstIndex = _WORD(M->RigidSections.Num() * 6);
					S->NumFaces = 2;
					S->MaxIndex = 5;
				}
		}
		for (INT m = 0; m < 2; m++)
		{
			FMeshMaterial* Slot = new (Kit->Materials) FMeshMaterial();
			Slot->TextureIndex = m;
			Kit->Textures.AddItem(Texture(16, 16));
		}
		Skin = Texture(64, 32);
		Actor = NewAnimActor(FVector(0, 0, 0));
		Actor->MeshLODScale = 1.f;
		Actor->MaxLights = 8;
		Actor->Texture = Skin;
		Actor->ClearRenderData();
		Actor->GetActorRenderData();
		I = Inst(Actor);
		UClient* Client =
		    ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UHeadlessViewport>(UHeadlessViewport::StaticClass(), Client);
		Viewport->SizeX = 640;
		Viewport->SizeY = 480;
		Viewer = static_cast<APlayerController*>(Level->SpawnActor(APlayerController::StaticClass()));
		Viewer->RendMap = 5;
		Viewer->ShowFlags = 0x20000000;
		Viewer->LODDistanceFactor = 1.f;
		Viewport->Actor = Viewer;
		Target = new FAuxRenderTarget(640, 480, TEXF_RGBA8);
	}
	void TearDown() override
	{
		delete Target;
		Viewport->Actor = nullptr;
		appFreeVertexPools();
		FAnimWorld::TearDown();
	}
	UTexture* Texture(INT U, INT V)
	{
		UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		T->USize = U;
		T->VSize = V;
		return T;
	}
	// Draws the actor seen from Eye, the view's depth taken along X.
	void Draw(FLOAT EyeX, TList<FProjectorRenderInfo*>* Projectors = nullptr)
	{
		FLevelSceneNode Node(Viewport, Target);
		Node.ViewLocation = FVector(EyeX, 0, 0);
		Node.WorldToScreen =
		    FMatrix(FPlane(1, 0, 0, 1), FPlane(0, 1, 0, 0), FPlane(0, 0, 1, 0), FPlane(0, 0, 0, -EyeX));
		Node.PixelStepX = FVector(0, 2, 0);
		Node.PixelStepY = FVector(0, 0, -2);
		RI.Reset();
		GTicks++;
		I->Render(Actor->GetActorRenderData(), &Node, nullptr, Projectors, &RI);
	}
	// The eye distance at which the draw's factor is F.
	FLOAT EyeFor(FLOAT F)
	{
		const FLOAT AtOne = appSkeletalLodFactor(Kit, 640.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f);
		return -AtOne / F;
	}
};

TEST_F(SkeletalRender, LevelChoiceKeepsItsHysteresisAndGoesFinerAtOnce)
{
	struct FCase
	{
		INT Current;
		FLOAT Factor;
		INT Want;
	};
	const FCase Cases[] = {
	    {0, 0.99f, 0}, // 1.0 is not above 0.99 + 0.02
	    {0, 0.97f, 1},  {0, 2.f, 0}, {1, 1.01f, 0}, // finer at once
	    {1, 0.99f, 1},  {1, 0.2f, 1},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(appSkeletalLodLevel(Kit, C.Current, C.Factor), C.Want) << C.Current << " " << C.Factor;
	// Narrow targets count as 820 pixels wide; a divisor that is not
	// positive draws full detail.
	Kit->LODRadius = 1.f;
	Kit->LODDivisor = 1.f;
	EXPECT_EQ(appSkeletalLodFactor(Kit, 640.f, 100.f, 1.f, 1.f, 1.f, 1.f, 1.f),
	          appSkeletalLodFactor(Kit, 820.f, 100.f, 1.f, 1.f, 1.f, 1.f, 1.f));
	EXPECT_LT(appSkeletalLodFactor(Kit, 820.f, 100.f, 1.f, 1.f, 1.f, 1.f, 1.f),
	          appSkeletalLodFactor(Kit, 1024.f, 100.f, 1.f, 1.f, 1.f, 1.f, 1.f));
	const FLOAT Divisor = Kit->LODDivisor;
	Kit->LODDivisor = 0.f;
	EXPECT_GT(appSkeletalLodFactor(Kit, 820.f, 100.f, 1.f, 1.f, 1.f, 1.f, 1.f), 1e20f);
	Kit->LODDivisor = Divisor;
}

TEST_F(SkeletalRender, ASwitchOfLevelRaisesTheSkinStreamsRevisionOnce)
{
	Kit->LODRadius = 1.f;
	Kit->LODDivisor = 1.f;
	Draw(EyeFor(2.f));
	ASSERT_EQ(I->CurrentLodLevel, 0);
	const INT Revision = I->SmoothSkinStream.Revision;
	Draw(EyeFor(0.99f));
	EXPECT_EQ(I->CurrentLodLevel, 0);
	EXPECT_NEAR(I->LodFactor, 0.99f, 1e-4f);
	Draw(EyeFor(0.97f));
	EXPECT_EQ(I->CurrentLodLevel, 1);
	EXPECT_EQ(I->SmoothSkinStream.Revision, Revision + 1);
	// Level 1 has one smooth section and no rigid ones.
	EXPECT_EQ(RI.Matching("Draw"), std::vector<std::string>{"Draw 0 0 4 0 9"});
	// A forced level beyond the count is ignored; a forced level is drawn
	// as it stands and leaves the revision.
	I->ForcedLodLevel = 3;
	Draw(EyeFor(0.97f));
	EXPECT_EQ(I->CurrentLodLevel, 1);
	I->ForcedLodLevel = 1;
	Draw(EyeFor(0.1f));
	EXPECT_EQ(I->CurrentLodLevel, 0);
	EXPECT_EQ(I->SmoothSkinStream.Revision, Revision + 1);
}

TEST_F(SkeletalRender, SmoothSectionsDrawFromALentPoolRigidOnesSetABoneTransformPerBone)
{
	Kit->LODRadius = 1.f;
	Kit->LODDivisor = 1.f;
	Draw(EyeFor(2.f));
	ASSERT_EQ(I->CurrentLodLevel, 0);
	// The skin stream in callback mode behind a pool of its size.
	EXPECT_EQ(I->SmoothSkinStream.bStreamCallback, 1);
	EXPECT_EQ(I->SmoothSkinStream.SkinInstance, I);
	ASSERT_EQ(RI.BoundStreams.size(), 2u);
	FVertexPool* Pool = static_cast<FVertexPool*>(RI.BoundStreams[0]);
	EXPECT_EQ(Pool->Client, &I->SmoothSkinStream);
	EXPECT_EQ(Pool->FramesLeft, 1000);
	EXPECT_EQ(RI.BoundStreams[1], &Kit->LODModels(0).SkinStream);
	// Smooth: consecutive index ranges; rigid: the section's own.
	const std::vector<std::string> Draws = {"Draw 0 0 4 0 9", "Draw 0 12 5 0 9", "Draw 0 6 2 0 5", "Draw 0 12 2 0 5",
	                                        "Draw 0 18 2 0 5"};
	EXPECT_EQ(RI.Matching("Draw"), Draws);
	// One transform for the mesh, then one per bone change (1, then 2).
	EXPECT_EQ(RI.Count("SetTransform"), 3);
	ASSERT_EQ(RI.Transforms.size(), 3u);
	const FMatrix Bone2 = appSkinBoneMatrix(I->BoneSpaces(2), Kit->RefBasesInverse(2)) * I->MeshToWorld();
	for (INT r = 0; r < 4; r++)
		for (INT c = 0; c < 4; c++)
			EXPECT_NEAR(RI.Transforms[2].M[r][c], Bone2.M[r][c], 1e-4f);
	// The sections' textures.
	ASSERT_EQ(RI.Materials.size(), 5u);
	EXPECT_EQ(RI.Materials[0], Kit->Textures(0));
	EXPECT_EQ(RI.Materials[1], Kit->Textures(1));
}

TEST_F(SkeletalRender, ProjectorsDrawEverySectionAgainButNotInWireViews)
{
	Kit->LODRadius = 1.f;
	Kit->LODDivisor = 1.f;
	FProjectorRenderInfo* Info = new FProjectorRenderInfo();
	Info->AddReference();
	Info->AddReference();
	TList<FProjectorRenderInfo*> List{Info, nullptr};
	Draw(EyeFor(2.f), &List);
	// Five sections, each drawn again at a depth bias.
	EXPECT_EQ(RI.Count("Draw"), 10);
	EXPECT_EQ(RI.Count("SetZBias 1"), 5);
	Viewer->RendMap = 1;
	ASSERT_TRUE(Viewport->IsWire());
	Draw(EyeFor(2.f), &List);
	EXPECT_EQ(RI.Count("Draw"), 5) << "a wire view draws no projections";
	Viewer->RendMap = 5;
	Viewer->ShowFlags = 0;
	Draw(EyeFor(2.f), &List);
	EXPECT_EQ(RI.Count("Draw"), 5) << "projectors are not shown";
	Info->RemoveReference();
	Info->RemoveReference();
}

TEST_F(SkeletalRender, OverlaysReplaceWrapOrFadeTheSectionMaterial)
{
	UObject* T = UObject::GetTransientPackage();
	UTexture* Base = Texture(8, 8);
	// A plain texture overlay replaces the material.
	UTexture* Plain = Texture(8, 8);
	EXPECT_EQ(ApplyOverlayMaterial(Base, Plain, nullptr), Plain);
	EXPECT_EQ(ApplyOverlayMaterial(Base, nullptr, nullptr), Base);
	// A shader overlay over a material without a texture leaves it.
	UShader* Overlay = ConstructObject<UShader>(UShader::StaticClass(), T);
	UConstantColor* NoTexture = ConstructObject<UConstantColor>(UConstantColor::StaticClass(), T);
	EXPECT_EQ(ApplyOverlayMaterial(NoTexture, Overlay, nullptr), NoTexture);
	// Over an opaque texture: the overlay itself, over the texture.
	EXPECT_EQ(ApplyOverlayMaterial(Base, Overlay, nullptr), Overlay);
	EXPECT_EQ(Overlay->Diffuse, Base);
	EXPECT_EQ(Overlay->FallbackMaterial, Base);
	// Over a masked one: an additive final blend around the overlay.
	Base->bMasked = 1;
	UFinalBlend* Blend = Cast<UFinalBlend>(ApplyOverlayMaterial(Base, Overlay, nullptr));
	ASSERT_NE(Blend, nullptr);
	EXPECT_EQ(Blend->Material, Overlay);
	EXPECT_EQ(Blend->FrameBufferBlending, 4);
	EXPECT_FALSE(Blend->ZWrite);
	Base->bMasked = 0;
	// A final blend material keeps its own blending under the overlay.
	UFinalBlend* Own = ConstructObject<UFinalBlend>(UFinalBlend::StaticClass(), T);
	Own->Material = Base;
	Own->FrameBufferBlending = 2;
	Own->AlphaRef = 77;
	Own->AlphaTest = 1;
	UFinalBlend* Kept = Cast<UFinalBlend>(ApplyOverlayMaterial(Own, Overlay, nullptr));
	ASSERT_NE(Kept, nullptr);
	EXPECT_NE(Kept, Own);
	EXPECT_EQ(Kept->Material, Overlay);
	EXPECT_EQ(Kept->FallbackMaterial, Own);
	EXPECT_EQ(Kept->FrameBufferBlending, 2);
	EXPECT_EQ(Kept->AlphaRef, 77);
	EXPECT_TRUE(Kept->AlphaTest);
	// The overlay's constant colour: a quarter second left gives 127.
	UConstantColor* Mask = ConstructObject<UConstantColor>(UConstantColor::StaticClass(), T);
	Mask->Color = FColor(255, 255, 255, 255);
	Overlay->SpecularityMask = Mask;
	Actor->OverlayMaterial = Overlay;
	Actor->OverlayCountdown = 0.25f;
	Kit->LODRadius = 1.f;
	Kit->LODDivisor = 1.f;
	Draw(EyeFor(2.f));
	EXPECT_EQ(Mask->Color.A, 127);
	EXPECT_EQ(RI.Materials[0], Overlay);
	Actor->OverlayMaterial = nullptr;
}

TEST_F(SkeletalRender, DetailBiasAndCollisionColours)
{
	const FLOAT Bias[5] = {1.22f, 1.f, 0.72f, 0.33f, 1.f};
	for (INT Mode = 0; Mode < 5; Mode++)
	{
		Info->DetailMode = BYTE(Mode);
		EXPECT_FLOAT_EQ(DetermineGlobalDetailBias(Actor), Bias[Mode]) << Mode;
	}
	EXPECT_FLOAT_EQ(DetermineGlobalDetailBias(nullptr), 1.f);
	struct FCase
	{
		INT Karma, Zero, NonZero;
		FColor Want;
	};
	const FCase Cases[] = {
	    {1, 1, 0, FColor(255, 0, 255, 255)}, {1, 0, 1, FColor(255, 0, 255, 255)}, {1, 0, 0, FColor(255, 0, 0, 255)},
	    {0, 1, 1, FColor(0, 0, 255, 255)},   {0, 0, 1, FColor(0, 0, 255, 255)},   {0, 0, 0, FColor(255, 255, 255, 255)},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(CalcCollisionPrimRenderColor(C.Karma, C.Zero, C.NonZero), C.Want)
		    << C.Karma << C.Zero << C.NonZero;
}

TEST_F(SkeletalRender, AMeshWithoutLevelsIsReportedAndNotDrawn)
{
	Kit->LODModels.Empty();
	Draw(-100.f);
	EXPECT_TRUE(RI.Calls.empty());
	EXPECT_TRUE(Log->Has("Log: No renderable data available for mesh [" + ZrObjTest::Narrow(Kit->GetName()) + "]"));
}

TEST_F(SkeletalRender, FarMeshesWithAnImpostorDrawOneQuad)
{
	Kit->LODRadius = 1.f;
	Kit->LODDivisor = 1.f;
	Kit->ImpostorPresent = 1;
	Kit->ImpostorScale = FVector(1, 1, 1);
	const FColor Colour(10, 200, 30, 0);
	std::memcpy(Kit->ImpostorBytes, &Colour, 4);
	// Near: the mesh.
	Draw(EyeFor(2.f));
	EXPECT_EQ(RI.Count("Draw 0"), 5);
	// Far: one fan of two triangles from one 144-byte stream, unlit.
	Draw(EyeFor(0.1f));
	EXPECT_EQ(I->CurrentLodLevel, 1);
	EXPECT_EQ(RI.Matching("Draw"), std::vector<std::string>{"Draw 2 7 2 -1 -1"});
	ASSERT_EQ(RI.DynamicStreams.size(), 1u);
	ASSERT_EQ(RI.DynamicStreams[0].size(), 144u);
	EXPECT_EQ(RI.DynamicStrides[0], 36);
	EXPECT_EQ(RI.Matching("EnableLighting"), std::vector<std::string>{"EnableLighting 0100"});
	EXPECT_EQ(RI.Count("SetLight"), 0);
	FLitSpriteVertex V[4];
	std::memcpy(V, RI.DynamicStreams[0].data(), sizeof(V));
	EXPECT_EQ(V[0].Color, FColor(10, 200, 30, 255));
	// Space mode 0: the view's right and down, half the texture's U size
	// (64, though it is 32 high) each way.
	EXPECT_EQ(V[0].Position, FVector(0, -32, 32));
	EXPECT_EQ(V[2].Position, FVector(0, 32, -32));
	EXPECT_EQ(V[1].U, 1.f);
	EXPECT_EQ(V[1].V, 0.f);
	// The texture is drawn through a two-sided final blend; style 2 tests
	// alpha at 127.
	UFinalBlend* Blend = Cast<UFinalBlend>(RI.Materials.back());
	ASSERT_NE(Blend, nullptr);
	EXPECT_EQ(Blend->Material, Skin);
	EXPECT_TRUE(Blend->TwoSided);
	Actor->Style = 2;
	Draw(EyeFor(0.1f));
	Blend = Cast<UFinalBlend>(RI.Materials.back());
	ASSERT_NE(Blend, nullptr);
	EXPECT_TRUE(Blend->AlphaTest);
	EXPECT_EQ(Blend->AlphaRef, 127);
	EXPECT_EQ(Blend->FrameBufferBlending, 0);
	// A forced level is never an impostor.
	I->ForcedLodLevel = 2;
	Draw(EyeFor(0.1f));
	EXPECT_EQ(RI.Count("Draw 2"), 0);
	EXPECT_EQ(RI.Count("Draw 0"), 1);
	I->ForcedLodLevel = 0;
	// Without a Texture there is nothing to size the quad.
	Actor->Texture = nullptr;
	Draw(EyeFor(0.1f));
	EXPECT_EQ(RI.Count("Draw"), 0);
}

TEST_F(SkeletalRender, ImpostorCornersFollowTheSpaceMode)
{
	Kit->ImpostorScale = FVector(1, 2, 1);
	const FVector Right(0, 1, 0), Up(0, 0, 1);
	struct FCase
	{
		INT Mode;
		FRotator Turn;
		FVector Corner0;
	};
	// Half-axes with a 64-texel texture at scale (1, 2): 32 wide, 64 high.
	const FCase Cases[] = {
	    {0, FRotator(0, 0, 0), FVector(0, -32, 64)},
	    {1, FRotator(0, 0, 0), FVector(0, -32, 64)},
	    // Mode 1 turns with the impostor rotation (a quarter turn of yaw:
	    // each axis dotted with the identity divided by it takes Y to X).
	    {1, FRotator(0, 16384, 0), FVector(-32, 0, 64)},
	    // Mode 2: width along the view, not turned; height turned.
	    {2, FRotator(0, 16384, 0), FVector(0, -32, 64)},
	    // Mode 3: height along the view, not turned.
	    {3, FRotator(0, 16384, 0), FVector(-32, 0, 64)},
	};
	for (const FCase& C : Cases)
	{
		Kit->ImpostorInts[0] = C.Mode;
		Kit->ImpostorRotation = C.Turn;
		FLitSpriteVertex V[4];
		ASSERT_TRUE(appSkelImpostorQuad(Actor, Right, Up, V));
		EXPECT_NEAR((V[0].Position - C.Corner0).Size(), 0.f, 1e-3f)
		    << C.Mode << " got " << V[0].Position.X << " " << V[0].Position.Y << " " << V[0].Position.Z;
		// Vertex 2 is the opposite corner.
		EXPECT_NEAR((V[2].Position + C.Corner0).Size(), 0.f, 1e-3f) << C.Mode;
	}
	// Lighting mode 1: each corner's offset as its normal.
	Kit->ImpostorInts[0] = 0;
	Kit->ImpostorRotation = FRotator(0, 0, 0);
	Kit->ImpostorInts[2] = 1;
	FLitSpriteVertex V[4];
	ASSERT_TRUE(appSkelImpostorQuad(Actor, Right, Up, V));
	EXPECT_EQ(V[3].Normal, V[3].Position - Actor->Location);
	Kit->ImpostorInts[2] = 2;
	ASSERT_TRUE(appSkelImpostorQuad(Actor, Right, Up, V));
	EXPECT_NEAR(V[3].Normal.Size(), 1.f, 1e-5f);
}

// The debug displays through the recorder: the bone boxes' and spheres' lines
// in one flush, the collision static mesh's wire edges in the actor's frame
// and its collision colour (halved, full when selected), the rigid-body
// properties' primitives in the actor's frame, and a live rigid-body model
// drawn by the rigid-body layer instead.
TEST_F(SkeletalRender, CollisionAndRigidBodyDisplaysDrawTheirLines)
{
	Kit->LODRadius = 1.f;
	Kit->LODDivisor = 1.f;
	Kit->Scale = FVector(1, 1, 1);
	FSkelBoneBox* Box = new (Kit->BoneCollisionBoxes) FSkelBoneBox();
	Box->BoneName = FName(TEXT("Spine"));
	Box->Radii = FVector(1, 2, 3);
	Kit->BoneCollisionBoxModels.AddItem(nullptr);
	FSkelBoneSphere* Ball = new (Kit->BoneCollisionSpheres) FSkelBoneSphere();
	Ball->BoneName = FName(TEXT("Spine"));
	Ball->Radius = 2.f;
	// A collision static mesh of four vertices and three edges.
	UStaticMesh* Hull = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
	for (INT v = 0; v < 4; v++)
		new (Hull->VertexStream.Vertices) FStaticMeshVertex();
	for (_WORD e : {0, 1, 1, 2, 2, 3})
		Hull->WireIndexBuffer.Indices.AddItem(e);
	Kit->CollisionMesh = Hull;
	UHeadlessGameEngine* Engine =
	    ConstructObject<UHeadlessGameEngine>(UHeadlessGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->ActorCollisionColor = FColor(200, 100, 50, 255);
	Cast<UClient>(Viewport->GetOuter())->Engine = Engine;
	const std::string Lines = "Draw " + std::to_string(INT(PT_LineList));

	// Not asked for: no lines.
	Draw(EyeFor(2.f));
	EXPECT_EQ(RI.Count(Lines), 0);
	Viewer->ShowFlags = 0x20000000 | 0x80000000;
	Draw(EyeFor(2.f));
	// One box (12 edges) and one sphere (three circles of 16) in one flush,
	// then the hull's three edges from its own buffers.
	EXPECT_EQ(RI.Matching(Lines), (std::vector<std::string>{Lines + " 7 60 0 119", Lines + " 0 3 0 3"}));
	ASSERT_FALSE(RI.Ambients.empty());
	EXPECT_EQ(RI.Ambients.back(), appHalfWireColor(FColor(200, 100, 50, 255)));
	EXPECT_NEAR(RI.Ambients.back().R, 100, 1);
	EXPECT_NEAR(RI.Ambients.back().A, 127, 1);
	EXPECT_EQ(RI.BoundStreams.back(), &Hull->VertexStream);
	// The hull is drawn in the actor's frame.
	const FMatrix Frame = Actor->GetActorRenderData()->LocalToWorld;
	for (INT r = 0; r < 4; r++)
		for (INT c = 0; c < 4; c++)
			EXPECT_EQ(RI.Transforms.back().M[r][c], Frame.M[r][c]);
	// A selected actor in a view that tints selections: the full colour.
	Actor->bSelected = 1;
	Viewer->ShowFlags |= 0x20000;
	Draw(EyeFor(2.f));
	EXPECT_EQ(RI.Ambients.back(), FColor(200, 100, 50, 255));
	Actor->bSelected = 0;
	// A scale that is not uniform draws no collision display.
	Actor->DrawScale3D = FVector(1, 1, 2);
	Draw(EyeFor(2.f));
	EXPECT_EQ(RI.Count(Lines), 0);
	Actor->DrawScale3D = FVector(1, 1, 1);
	Kit->CollisionMesh = nullptr;
	Kit->BoneCollisionBoxes.Empty();
	Kit->BoneCollisionBoxModels.Empty();
	Kit->BoneCollisionSpheres.Empty();

	// The rigid-body properties: a box of 8 x 4 x 2 at (5, 0, 0) in the
	// mesh's space, drawn through the actor's frame.
	UKMeshProps* Props = ConstructObject<UKMeshProps>(UKMeshProps::StaticClass(), Pkg);
	FKBoxElem* Elem = new (Props->BoxElems) FKBoxElem();
	Elem->TM = FMatrix(FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0), FPlane(0, 0, 1, 0), FPlane(5, 0, 0, 1));
	Elem->X = 8.f;
	Elem->Y = 4.f;
	Elem->Z = 2.f;
	Kit->KarmaProps = Props;
	Actor->Location = FVector(0, 0, 3);
	Draw(EyeFor(2.f));
	EXPECT_EQ(RI.Matching(Lines), std::vector<std::string>{Lines + " 7 12 0 23"});
	const FMatrix ActorFrame = Actor->LocalToWorld();
	EXPECT_EQ(RI.Transforms.back().M[3][2], ActorFrame.M[3][2]);
	ASSERT_FALSE(RI.DynamicStreams.empty());
	const std::vector<BYTE>& Stream = RI.DynamicStreams.back();
	ASSERT_EQ(Stream.size(), 24 * sizeof(FLineVertex));
	FBox Corners(0);
	for (INT v = 0; v < 24; v++)
	{
		FLineVertex L;
		std::memcpy(&L, Stream.data() + v * sizeof(FLineVertex), sizeof(L));
		Corners += L.Position;
	}
	EXPECT_EQ(Corners.Min, FVector(1, -2, -1));
	EXPECT_EQ(Corners.Max, FVector(9, 2, 1));

	// With a live rigid-body model the layer draws the model instead, under
	// its own switches, into the frame's debug lines.
	KInitGameKarma();
	ASSERT_NE(KGData, nullptr);
	const KGDataRecord Saved = *KGData;
	KInitLevelKarma(Level);
	Actor->CollisionRadius = 10.f;
	Actor->CollisionHeight = 10.f;
	Actor->KParams = ConstructObject<UKarmaParams>(UKarmaParams::StaticClass(), Pkg);
	Actor->bBlockKarma = 1;
	Actor->Physics = PHYS_Karma;
	KInitActorKarma(Actor);
	ASSERT_NE(Actor->getKModel(), nullptr);
	KGData->DebugDrawFlags = KDRAW_Collision;
	const INT Before = KGData->LinesDrawn;
	Draw(EyeFor(2.f));
	EXPECT_EQ(RI.Count(Lines), 0);
	EXPECT_EQ(KGData->LinesDrawn - Before, 12);
	KGData->DebugDrawFlags = 0;
	Draw(EyeFor(2.f));
	EXPECT_EQ(KGData->LinesDrawn - Before, 12) << "the layer's switches are off";
	KTermActorKarma(Actor);
	Actor->Physics = PHYS_None;
	KTermLevelKarma(Level);
	*KGData = Saved;
	Kit->KarmaProps = nullptr;
}
} // namespace

// The render record of a skeletal actor bounds it by the mesh's own box and
// sphere under the mesh-to-world transform (its instance answers), not by
// the actor's collision cylinder.
TEST_F(SkeletalRender, TheRenderRecordIsBoundedByTheMeshNotTheCylinder)
{
	Kit->BoundingBox = FBox(FVector(-3, -5, 0), FVector(3, 5, 70));
	Kit->BoundingSphere = FSphere(FVector(0, 0, 35), 36.f);
	Actor->SetCollisionSize(1.f, 1.f);
	Actor->Location = FVector(100, 20, 0);
	Actor->ClearRenderData();
	const FDynamicActor* Record = Actor->GetActorRenderData();
	ASSERT_NE(Record, nullptr);
	const FBox Want = Kit->BoundingBox.TransformBy(I->MeshToWorld());
	EXPECT_NEAR(Record->BoundingBox.Min.Z, Want.Min.Z, 1e-3f);
	EXPECT_NEAR(Record->BoundingBox.Max.Z, Want.Max.Z, 1e-3f);
	EXPECT_NEAR(Record->BoundingBox.Max.X - Record->BoundingBox.Min.X, Want.Max.X - Want.Min.X, 1e-3f);
	EXPECT_NEAR(Record->BoundingBox.Max.Y - Record->BoundingBox.Min.Y, Want.Max.Y - Want.Min.Y, 1e-3f);
	EXPECT_GT(Record->BoundingBox.Max.Z - Record->BoundingBox.Min.Z, 60.f);
	EXPECT_NEAR(Record->BoundingSphere.W, 36.f, 1e-3f);
	// Asked directly, the mesh answers for its owner the same.
	const FBox Local = Kit->GetRenderBoundingBox(Actor);
	EXPECT_EQ(Local.Min, Kit->BoundingBox.Min);
	EXPECT_EQ(Local.Max, Kit->BoundingBox.Max);
	EXPECT_EQ(Kit->GetRenderBoundingSphere(Actor).W, 36.f);
}
