// Vertex mesh instances: playing, looping and tweening a sequence with its
// notifies and end events, the queries, the frames the pose blends and the
// tween towards a sequence, placement, bounds, materials and the level of
// detail of a draw.
#include "AnimEndCounter.h"
#include "WorldTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ZrAnimTest;

namespace
{
// Counts its calls: a notify object.
class UVertTestNotify : public UAnimNotify
{
	DECLARE_CLASS(UVertTestNotify, UAnimNotify, CLASS_Transient, Engine)
public:
	static std::vector<FLOAT>* Fired;
	UVertTestNotify() {}
	void Notify(UMeshInstance* Instance, AActor*) override
	{
		if (Fired)
			Fired->push_back(Instance->GetActiveAnimFrame(0));
	}
};
std::vector<FLOAT>* UVertTestNotify::Fired = nullptr;
IMPLEMENT_CLASS(UVertTestNotify)

class VertMeshAnim : public ZrWorldTest::FWorldTest
{
protected:
	UVertMesh* Mesh = nullptr;
	AActor* Actor = nullptr;
	UVertMeshInstance* I = nullptr;
	std::vector<FLOAT> Fired;

	// One vertex whose X is its frame's number over 24 frames (Y the frame
	// number times two in frame 0's normal), a sequence "Eight" of 8 frames
	// from frame 16 at 16 per second, a one-frame "Still" and a sequence
	// with notifies.
	void SetUp() override
	{
		FWorldTest::SetUp();
		Mesh = ConstructObject<UVertMesh>(UVertMesh::StaticClass(), Pkg, FName(TEXT("TestVertMesh")));
		Mesh->ModelVerts = Mesh->FrameVerts = 2;
		Mesh->AnimFrames = 24;
		Mesh->Scale = FVector(1, 1, 1);
		for (INT f = 0; f < 24; f++)
		{
			for (INT v = 0; v < 2; v++)
			{
				Mesh->Verts.AddItem(FMeshVert(f, v * 10, 0));
				Mesh->Normals.AddItem(FMeshNorm(512 + f, 512, 512));
			}
			Mesh->FrameBoxes.AddItem(FBox(FVector(FLOAT(f), 0, 0), FVector(FLOAT(f), 10, 0)));
			Mesh->FrameSpheres.AddItem(FSphere(FVector(FLOAT(f), 5, 0), 5.f));
		}
		for (INT v = 0; v < 2; v++)
		{
			FMeshWedge* W = new (Mesh->Wedges) FMeshWedge();
			W->VertexIndex = _WORD(v);
		}
		Mesh->BoundingBox = FBox(FVector(0, 0, 0), FVector(23, 10, 0));
		Mesh->BoundingSphere = FSphere(FVector(12, 5, 0), 13.f);
		AddSeq(TEXT("Eight"), 16, 8, 16.f, {});
		AddSeq(TEXT("Still"), 3, 1, 10.f, {});
		AddSeq(TEXT("Notified"), 0, 8, 8.f, {0.5f, 0.55f, 0.25f, 0.6f, 0.65f, 0.7f});
		Actor = Place(FAnimClass::Get().Class, FVector(0, 0, 0), 0);
		Actor->DrawType = DT_Mesh;
		Actor->Mesh = Mesh;
		Actor->DrawScale = 1.f;
		Actor->DrawScale3D = FVector(1, 1, 1);
		I = Cast<UVertMeshInstance>(Mesh->MeshGetInstance(Actor));
		ASSERT_NE(I, nullptr);
		UVertTestNotify::Fired = &Fired;
	}
	void TearDown() override
	{
		UVertTestNotify::Fired = nullptr;
		FWorldTest::TearDown();
	}
	void AddSeq(const TCHAR* Name, INT Start, INT Frames, FLOAT Rate, std::initializer_list<FLOAT> Notifies)
	{
		FMeshAnimSeq* S = new (Mesh->AnimSeqs) FMeshAnimSeq();
		S->Name = FName(Name);
		S->StartFrame = Start;
		S->NumFrames = Frames;
		S->Rate = Rate;
		for (FLOAT T : Notifies)
		{
			FMeshAnimNotify* N = new (S->Notifys) FMeshAnimNotify();
			N->Time = T;
			N->NotifyObject = ConstructObject<UVertTestNotify>(UVertTestNotify::StaticClass(), Mesh);
		}
	}
	// The first vertex's X in the evaluated pose.
	FLOAT PoseX()
	{
		FVector Out[2];
		INT Count = 2;
		I->GetFrame(Actor, nullptr, Out, sizeof(FVector), Count, 1);
		return Out[0].X;
	}
};
} // namespace

TEST_F(VertMeshAnim, OneShotEndsAtTheLastFrameWithOneEnd)
{
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 1.f, 0.f, 0));
	EXPECT_FLOAT_EQ(I->AnimRate, 2.f);
	EXPECT_FLOAT_EQ(I->LastFrame, 0.875f);
	EXPECT_FLOAT_EQ(I->AnimFrame, 0.001f);
	EXPECT_TRUE(I->IsAnimating(0));
	EXPECT_FALSE(I->IsAnimating(1));
	I->UpdateAnimation(1.f);
	EXPECT_FLOAT_EQ(I->AnimFrame, 0.875f);
	EXPECT_EQ(I->AnimRate, 0.f);
	EXPECT_EQ(FAnimClass::Ends(Actor), 1);
	EXPECT_TRUE(I->IsAnimPastLastFrame(0));
}

TEST_F(VertMeshAnim, LoopWrapsWithTheTimeLeftAndEndsOncePerCycle)
{
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 1.f, 0.f, 1));
	EXPECT_FLOAT_EQ(I->AnimFrame, 0.0001f);
	INT Ends = 0;
	for (INT Tick = 0; Tick < 8; Tick++)
	{
		const FLOAT Before = I->AnimFrame;
		I->UpdateAnimation(0.25f);
		const UBOOL bCrossed = Before < 0.875f && Before + 0.5f >= 0.875f;
		Ends += bCrossed;
		EXPECT_EQ(FAnimClass::Ends(Actor), Ends) << Tick;
	}
	// Four cycles of half a second; the wrap keeps the time left.
	EXPECT_EQ(Ends, 4);
	EXPECT_NEAR(I->AnimFrame, 0.0001f, 1e-5);
	// Playing the loop again changes only the rate.
	I->AnimFrame = 0.3f;
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 2.f, 0.f, 1));
	EXPECT_FLOAT_EQ(I->AnimFrame, 0.3f);
	EXPECT_FLOAT_EQ(I->AnimRate, 4.f);
}

TEST_F(VertMeshAnim, NotifiesFireInTimeOrderFourPassesATick)
{
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Notified")), 1.f, 0.f, 0));
	I->AnimFrame = 0.4f;
	// One tick crosses 0.5, 0.55, 0.6, 0.65, 0.7 (0.25 lies behind): four
	// passes in time order, the fifth notify waits for the next tick (the
	// time left after four passes is dropped).
	I->UpdateAnimation(0.45f);
	ASSERT_EQ(Fired.size(), 4u);
	const FLOAT Want[4] = {0.5f, 0.55f, 0.6f, 0.65f};
	for (INT n = 0; n < 4; n++)
		EXPECT_FLOAT_EQ(Fired[n], Want[n]) << n;
	EXPECT_FLOAT_EQ(I->AnimFrame, 0.65f);
	I->UpdateAnimation(0.1f);
	ASSERT_EQ(Fired.size(), 5u);
	EXPECT_FLOAT_EQ(Fired[4], 0.7f);
}

TEST_F(VertMeshAnim, TweenRates)
{
	// At the previous rate.
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 1.f, 0.f, 0));
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Notified")), 1.f, -1.f, 0));
	EXPECT_FLOAT_EQ(I->TweenRate, 2.f);
	EXPECT_FLOAT_EQ(I->AnimFrame, -0.125f);
	// At the actor's speed.
	I->OldAnimRate = -1.5f;
	Actor->Velocity = FVector(100, 0, 0);
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 1.f, -1.f, 0));
	EXPECT_FLOAT_EQ(I->TweenRate, 150.f);
	// A tween only, and a one-frame sequence.
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 0.f, 0.5f, 0));
	EXPECT_FLOAT_EQ(I->TweenRate, 0.25f);
	EXPECT_EQ(I->AnimRate, 0.f);
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Still")), 1.f, 0.f, 1));
	EXPECT_FLOAT_EQ(I->TweenRate, 10.f);
	EXPECT_FLOAT_EQ(I->AnimFrame, -1.f);
	// A pure tween ends with an end event.
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 0.f, 0.5f, 0));
	const INT Before = FAnimClass::Ends(Actor);
	I->UpdateAnimation(1.f);
	EXPECT_EQ(I->AnimFrame, 0.f);
	EXPECT_EQ(FAnimClass::Ends(Actor), Before + 1);
}

TEST_F(VertMeshAnim, QueriesAndTheirEdges)
{
	ZrTest::FLogCapture Captured;
	EXPECT_FALSE(I->PlayAnim(0, FName(TEXT("Missing")), 1.f, 0.f, 0));
	EXPECT_TRUE(Captured.HasPrefix("Log: PlayAnim: Sequence 'Missing' not found for mesh 'TestVertMesh'"));
	EXPECT_EQ(I->AnimForcePose(FName(TEXT("Eight")), 0.5f, 0.f, 1), 0);
	EXPECT_TRUE(Captured.Has("Log: Invalid active channel: [1] for MeshInstance [" + Narrow(I->GetName()) + "]"));
	EXPECT_EQ(I->GetAnimCount(), 3);
	EXPECT_EQ(I->GetAnimIndexed(3), nullptr);
	EXPECT_EQ(I->GetAnimIndexed(-1), nullptr);
	EXPECT_EQ(I->AnimGetName(I->GetAnimIndexed(1)), FName(TEXT("Still")));
	EXPECT_EQ(I->AnimGetRate(I->GetAnimNamed(FName(TEXT("Eight")))), 16.f);
	// Frame numbers: a fraction of N - 1; one frame or no sequence keeps it.
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 1.f, 0.f, 0));
	I->SetAnimFrame(0, 7.f, 1);
	EXPECT_FLOAT_EQ(I->AnimFrame, 1.f);
	I->AnimSequence = FName(TEXT("Still"));
	I->SetAnimFrame(0, 7.f, 1);
	EXPECT_FLOAT_EQ(I->AnimFrame, 7.f);
	I->AnimSequence = NAME_None;
	I->SetAnimFrame(0, 3.f, 1);
	EXPECT_FLOAT_EQ(I->AnimFrame, 3.f);
	// Without an actor nothing plays.
	UVertMeshInstance* Bare = ConstructObject<UVertMeshInstance>(UVertMeshInstance::StaticClass(), Pkg);
	Bare->SetMesh(Mesh);
	EXPECT_FALSE(Bare->PlayAnim(0, FName(TEXT("Eight")), 1.f, 0.f, 0));
	EXPECT_FALSE(Bare->StopAnimating());
	EXPECT_FALSE(Bare->IsAnimating(0));
}

TEST_F(VertMeshAnim, FramesBlendAndWrapAndTweensSettle)
{
	// 0.5 of 8 frames from 16: frame 20 exactly; 0.9375: half way from 23
	// to 16.
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 1.f, 0.f, 1));
	I->AnimFrame = 0.5f;
	EXPECT_FLOAT_EQ(PoseX(), 20.f);
	I->AnimFrame = 0.9375f;
	EXPECT_FLOAT_EQ(PoseX(), 19.5f);
	// A tween towards "Notified" (frame 0) from frame 19.5: the blend grows
	// and stops moving past 0.97.
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Notified")), 1.f, 1.f, 0));
	EXPECT_FLOAT_EQ(I->AnimFrame, -0.125f);
	FLOAT Last = PoseX();
	EXPECT_FLOAT_EQ(Last, 19.5f) << "a tween starts from the cached pose";
	for (FLOAT F : {-0.0625f, -0.03f, -0.01f})
	{
		I->AnimFrame = F;
		const FLOAT X = PoseX();
		EXPECT_LT(X, Last) << F;
		Last = X;
	}
	EXPECT_LT(I->TweenAlpha, 0.97f);
	for (FLOAT F : {-0.001f, -0.0005f})
	{
		I->AnimFrame = F;
		EXPECT_FLOAT_EQ(PoseX(), Last) << "settled past 0.97 at " << F;
	}
	EXPECT_GT(I->TweenAlpha, 0.97f);
	// The bounds: two frames' boxes while playing, the mesh's while
	// tweening.
	EXPECT_EQ(I->GetRenderBoundingBox(Actor).Min, Mesh->BoundingBox.Min);
	ASSERT_TRUE(I->PlayAnim(0, FName(TEXT("Eight")), 1.f, 0.f, 1));
	I->AnimFrame = 0.5f;
	const FBox B = I->GetRenderBoundingBox(Actor);
	EXPECT_FLOAT_EQ(B.Min.X, 20.f);
	EXPECT_FLOAT_EQ(B.Max.X, 21.f);
}

TEST_F(VertMeshAnim, PlacementMaterialsAndLevelOfDetail)
{
	Mesh->Origin = FVector(10, 0, 0);
	Mesh->Scale = FVector(2, 2, 2);
	Actor->Location = FVector(100, 0, 0);
	Actor->PrePivot = FVector(0, 0, 5);
	const FMatrix M = I->MeshToWorld();
	const FLOAT Want[4][4] = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {80, 0, 5, 1}};
	for (INT r = 0; r < 4; r++)
		for (INT c = 0; c < 4; c++)
			EXPECT_NEAR(M.M[r][c], Want[r][c], 1e-5) << r << "," << c;
	// SetScale changes the shared mesh and its size term.
	I->SetScale(FVector(1, -3, 2));
	EXPECT_EQ(Mesh->Scale, FVector(1, -3, 2));
	EXPECT_FLOAT_EQ(Mesh->LODRadius, 13.f * 3.f / 128.f);
	// Materials: an index beyond the textures without skins is texture 0.
	UMaterial* T[3];
	for (UMaterial*& Each : T)
	{
		Each = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		Mesh->Textures.AddItem(Each);
	}
	EXPECT_EQ(I->GetMaterial(5, Actor), T[0]);
	EXPECT_EQ(I->GetMaterial(2, Actor), T[2]);
	EXPECT_EQ(I->GetMaterial(-1, nullptr), nullptr);
	// The level of detail: depth 10, 100, 1000.
	Mesh->ModelVerts = 100;
	Mesh->LODMinVerts = 10;
	Mesh->LODRadius = 1.f;
	Mesh->LODDivisor = 1.f;
	Mesh->LODDepthOffset = 0.f;
	EXPECT_EQ(appVertMeshLodVerts(Mesh, 10.f, 640.f, 90.f, 1.f, 1.f, 1.f, 1.f), 100);
	EXPECT_EQ(appVertMeshLodVerts(Mesh, 100.f, 640.f, 90.f, 1.f, 1.f, 1.f, 1.f), 11);
	EXPECT_EQ(appVertMeshLodVerts(Mesh, 1000.f, 640.f, 90.f, 1.f, 1.f, 1.f, 1.f), 10);
	// A divisor that is not positive draws full detail.
	Mesh->LODDivisor = 0.f;
	EXPECT_EQ(appVertMeshLodVerts(Mesh, 1000.f, 640.f, 90.f, 1.f, 1.f, 1.f, 1.f), 100);
	Mesh->LODMinVerts = 500;
	Mesh->LODDivisor = 1.f;
	EXPECT_EQ(appVertMeshLodVerts(Mesh, 1000.f, 640.f, 90.f, 1.f, 1.f, 1.f, 1.f), 100);
	Mesh->ModelVerts = 2;
}

TEST_F(VertMeshAnim, DrawIndicesFollowTheLevelOfDetailAndEndOnCycles)
{
	// Five wedges on four vertices; wedge 3 collapses to wedge 2, wedge 4
	// names itself (damaged tables: the walk must end).
	Mesh->Wedges.Empty();
	for (INT v : {0, 1, 2, 3, 3})
		(new (Mesh->Wedges) FMeshWedge())->VertexIndex = _WORD(v);
	Mesh->WedgeCollapse.Empty();
	for (INT c : {0, 0, 1, 2, 4})
		Mesh->WedgeCollapse.AddItem(_WORD(c));
	const _WORD Faces[4][3] = {{0, 1, 2}, {1, 2, 3}, {0, 1, 4}, {0, 2, 3}};
	Mesh->Faces.Empty();
	for (const auto& F : Faces)
	{
		FMeshFace* Face = new (Mesh->Faces) FMeshFace();
		for (INT c = 0; c < 3; c++)
			Face->iWedge[c] = F[c];
	}
	Mesh->FaceLevel.Empty();
	for (INT l : {0, 4, 0, 3})
		Mesh->FaceLevel.AddItem(_WORD(l));
	Mesh->LODLevels[0].Sections.Empty();
	for (INT s = 0; s < 2; s++)
	{
		FLODMeshSection* S = new (Mesh->LODLevels[0].Sections) FLODMeshSection();
		S->FirstFace = _WORD(s * 2);
		S->NumFaces = 2;
	}
	struct FCase
	{
		INT LODVerts;
		std::vector<_WORD> Indices;
		std::vector<INT> PerSection;
	};
	const FCase Cases[] = {
	    {4, {2, 1, 0, 3, 2, 1, 4, 1, 0, 3, 2, 0}, {2, 2}},
	    // Face 1 is above the level; wedge 3 becomes wedge 2; face 2's
	    // self-naming wedge does not resolve and the face is dropped.
	    {3, {2, 1, 0, 2, 2, 0}, {1, 1}},
	    {0, {}, {0, 0}},
	};
	for (const FCase& C : Cases)
	{
		TArray<_WORD> Indices;
		TArray<INT> PerSection;
		appVertMeshLodIndices(Mesh, C.LODVerts, Indices, PerSection);
		EXPECT_EQ(std::vector<_WORD>(Indices.begin(), Indices.end()), C.Indices) << C.LODVerts;
		EXPECT_EQ(std::vector<INT>(PerSection.begin(), PerSection.end()), C.PerSection) << C.LODVerts;
	}
}

TEST_F(VertMeshAnim, RenderStreamPartialSizeAndFacingMatrix)
{
	FAnimMeshVertexStream S;
	S.Vertices.AddZeroed(3);
	for (INT i = 0; i < 3; i++)
		S.Vertices(i).Position = FVector(FLOAT(i), 0, 0);
	EXPECT_EQ(S.GetStride(), 32);
	EXPECT_EQ(S.GetSize(), 96);
	FVertexComponent C[MAX_VERTEX_COMPONENTS];
	ASSERT_EQ(S.GetComponents(C), 3);
	EXPECT_EQ(C[0].Type, CT_Float3);
	EXPECT_EQ(C[0].Function, FVF_Position);
	EXPECT_EQ(C[1].Function, FVF_Normal);
	EXPECT_EQ(C[2].Type, CT_Float2);
	EXPECT_EQ(C[2].Function, FVF_TexCoord0);
	S.SetPartialSize(2);
	EXPECT_EQ(S.GetSize(), 64);
	FAnimMeshVertex Out[3];
	Out[2].Position = FVector(9, 9, 9);
	S.GetStreamData(Out);
	EXPECT_EQ(Out[1].Position, FVector(1, 0, 0));
	EXPECT_EQ(Out[2].Position, FVector(9, 9, 9));
	S.SetPartialSize(10);
	EXPECT_EQ(S.PartialSize, 3);
	S.SetPartialSize(-1);
	EXPECT_EQ(S.bPartial, 0);
	EXPECT_EQ(S.PartialSize, 0);
	EXPECT_EQ(S.GetSize(), 96);
	void* Raw = nullptr;
	S.GetRawStreamData(&Raw, 1);
	EXPECT_EQ(Raw, &S.Vertices(1));

	// An actor at (100, 0, 0) seen from (100, 100, 0), origin (10, 0, 0).
	const FMatrix M = FMatrix(FPlane(1, 0, 0, 0), FPlane(0, 1, 0, 0), FPlane(0, 0, 1, 0), FPlane(10, 0, 0, 1)) *
	                  appVertMeshFacingMatrix(FVector(100, 0, 0), FVector(100, 100, 0));
	const FLOAT Want[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {110, 0, 0, 1}};
	for (INT r = 0; r < 4; r++)
		for (INT c = 0; c < 4; c++)
			EXPECT_NEAR(M.M[r][c], Want[r][c], 1e-5) << r << "," << c;
	// Seen from its own place: every axis zero, the place kept.
	const FMatrix Same = appVertMeshFacingMatrix(FVector(1, 2, 3), FVector(1, 2, 3));
	EXPECT_EQ(Same.M[0][0], 0.f);
	EXPECT_EQ(Same.M[3][2], 3.f);
}
