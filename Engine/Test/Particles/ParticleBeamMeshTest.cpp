// The beam emitter's end points, branching and strips, and the mesh
// emitter's extent, materials and draws, against a recording render
// interface.
#include "MeshRenderRecorder.h"
#include "Particles/ParticleTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace ZrParticleTest;

namespace
{
class UBeamTestClient : public UClient
{
	DECLARE_CLASS(UBeamTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UBeamTestClient() {}
};
class UBeamTestViewport : public UViewport
{
	DECLARE_CLASS(UBeamTestViewport, UViewport, CLASS_Transient, EngineTest)
public:
	UBeamTestViewport() {}
	void ReadInput(FLOAT) override {}
};

std::vector<FBeamVertex> BeamVertices(const std::vector<BYTE>& Bytes)
{
	std::vector<FBeamVertex> Out(Bytes.size() / sizeof(FBeamVertex));
	if (!Out.empty())
		std::memcpy(Out.data(), Bytes.data(), Out.size() * sizeof(FBeamVertex));
	return Out;
}
} // namespace
IMPLEMENT_CLASS(UBeamTestClient)
IMPLEMENT_CLASS(UBeamTestViewport)

class ParticleBeamMesh : public FParticleTest
{
protected:
	// A straight beam emitter: no noise, the given points, one life.
	UBeamEmitter* NewBeam(INT Slots, INT Coarse, INT Fine, BYTE Mode)
	{
		return NewKind<UBeamEmitter>(Slots, [&](UBeamEmitter* E) {
			E->CoarsePointCount = Coarse;
			E->FinePointCount = Fine;
			E->EndPointMode = Mode;
			E->BranchEmitter = -1;
		});
	}
};

TEST_F(ParticleBeamMesh, EndPointsByMode)
{
	Actor->Location = FVector(100, 0, 0);
	// No end points: the beam ends at the world origin.
	UBeamEmitter* E = NewBeam(1, 3, 5, PTEP_Offset);
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	ASSERT_TRUE(E->Particles(0).Flags & PF_Active);
	EXPECT_EQ(E->CoarsePoints(0), E->Particles(0).Location);
	EXPECT_EQ(E->CoarsePoints(2), FVector(0, 0, 0));
	EXPECT_EQ(E->BeamData(4).Location, FVector(0, 0, 0));
	EXPECT_FLOAT_EQ(E->BeamData(4).Fraction, 1.f);
	EXPECT_FLOAT_EQ(E->BeamData(2).Fraction, 0.5f);
	// Weights of 0: entry 0.
	FParticleBeamEndPoint P;
	P.ActorTag = NAME_None;
	P.Offset = FRangeVector(FVector(0, 50, 0));
	P.Weight = 0.f;
	E->EndPoints.AddItem(P);
	P.Offset = FRangeVector(FVector(0, -50, 0));
	E->EndPoints.AddItem(P);
	E->TotalEndPointWeight = 0.f;
	EXPECT_EQ(E->ChooseEndPoint(), 0);
	E->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_EQ(E->BeamData(4).Location, E->Particles(0).Location + FVector(0, 50, 0));

	// PTEP_Distance leaves the velocity at unit length.
	UBeamEmitter* D = NewKind<UBeamEmitter>(1, [](UBeamEmitter* X) {
		X->EndPointMode = PTEP_Distance;
		X->InitialVelocityRange = FRangeVector(FVector(3, 4, 0));
		X->BeamLengthRange = FRange(10.f);
	});
	D->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_NEAR(D->Particles(0).Velocity.X, 0.6f, 1e-5f);
	EXPECT_NEAR(D->Particles(0).Velocity.Y, 0.8f, 1e-5f);
	const INT F = D->FinePerSlot();
	EXPECT_NEAR((D->BeamData(F - 1).Location - D->Particles(0).Location).Size(), 10.f, 1e-3f);

	// Counts a package holds are clamped before anything is made.
	UBeamEmitter* Odd = NewBeam(1, 0, 5000, PTEP_Velocity);
	EXPECT_EQ(Odd->CoarsePerSlot(), 2);
	EXPECT_EQ(Odd->FinePerSlot(), 1024);
	UBeamEmitter* Huge = NewBeam(2000, 2, 1000, PTEP_Velocity);
	EXPECT_EQ(Huge->Particles.Num(), 0);
}

TEST_F(ParticleBeamMesh, RelativeTraceOffsetsAreNamedOncePerEmitter)
{
	ZrTest::FLogCapture Log;
	auto Named = [&]
	{
		INT N = 0;
		for (const std::string& L : Log.NarrowLines())
			N += L == "Log: PTCS_Relative is not supported in conjunction with PTEP_TraceOffset";
		return N;
	};
	UBeamEmitter* First = NewBeam(3, 2, 4, PTEP_TraceOffset);
	UBeamEmitter* Second = NewBeam(3, 2, 4, PTEP_TraceOffset);
	UBeamEmitter* Absolute = NewBeam(3, 2, 4, PTEP_TraceOffset);
	First->CoordinateSystem = Second->CoordinateSystem = PTCS_Relative;
	for (INT i = 0; i < 3; i++)
	{
		First->SpawnParticle(i, 0.f, 0, 0, FVector(0, 0, 0));
		Absolute->SpawnParticle(i, 0.f, 0, 0, FVector(0, 0, 0));
	}
	EXPECT_TRUE(First->Particles(2).Flags & PF_Active);
	EXPECT_EQ(Named(), 1);
	Second->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	Second->SpawnParticle(1, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_EQ(Named(), 2);
}

TEST_F(ParticleBeamMesh, BranchingSkipsItselfAndEndsWhenMutual)
{
	UBeamEmitter* A = NewBeam(4, 2, 5, PTEP_Velocity);
	USpriteEmitter* Target = NewKind<USpriteEmitter>(8);
	A->bBranching = 1;
	A->BranchPositionRange = FRange(0.f, 1.f);
	A->BranchProbabilityRange = FRange(1.f);
	A->BranchSpawnAmountRange = FRange(1.f);
	// Its own index: no branch.
	A->BranchEmitter = 0;
	A->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_EQ(Target->UsedSlots, 0);
	EXPECT_EQ(A->UsedSlots, 0);
	// Into the sprites: one particle per fine point after the first.
	A->BranchEmitter = 1;
	A->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	EXPECT_EQ(Target->UsedSlots, 4);
	EXPECT_EQ(Target->Particles(3).Location, A->BeamData(4).Location);

	// Two beams branching into each other: each spawn branches once.
	UBeamEmitter* B = NewBeam(64, 2, 5, PTEP_Velocity);
	UBeamEmitter* C = NewBeam(64, 2, 5, PTEP_Velocity);
	for (UBeamEmitter* X : {B, C})
	{
		X->bBranching = 1;
		X->BranchPositionRange = FRange(0.f, 1.f);
		X->BranchProbabilityRange = FRange(1.f);
		X->BranchSpawnAmountRange = FRange(1000.f);
	}
	B->BranchEmitter = 3;
	C->BranchEmitter = 2;
	B->SpawnParticle(0, 0.f, 0, 0, FVector(0, 0, 0));
	// At most the target's slots a branch.
	EXPECT_EQ(C->UsedSlots, 64);
	EXPECT_EQ(B->UsedSlots, 0);
}

TEST_F(ParticleBeamMesh, SheetsTurnAboutTheBeamAndNothingDrawsWithoutTexture)
{
	UBeamEmitter* E = NewKind<UBeamEmitter>(1, [](UBeamEmitter* X) {
		X->CoarsePointCount = 2;
		X->FinePointCount = 4;
		X->SheetCount = 3;
		X->TextureUScale = 2.f;
		X->TextureVScale = 1.f;
		X->BranchEmitter = -1;
	});
	EXPECT_EQ(E->NumSheets, 3);
	Live(E, 0, FVector(0, 0, -100), FVector(0, 0, -100), FVector(5, 5, 5));
	for (INT j = 0; j < 4; j++)
	{
		E->BeamData(j).Location = FVector(FLOAT(j) * 10, 0, -100);
		E->BeamData(j).Fraction = FLOAT(j) / 3.f;
	}
	ZrMeshTest::FMeshRenderRecorder RI;
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 1);
	ASSERT_EQ(RI.DynamicStreams.size(), 1u);
	const std::vector<FBeamVertex> V = BeamVertices(RI.DynamicStreams[0]);
	ASSERT_EQ(V.size(), size_t(2 * 4 * 3));
	// The beam runs along +X below the camera, so sheet 0's side vector is
	// +Y; sheet s turns it about +X. Every pair straddles its point by the
	// half width 5, and the angle of the pair's first vertex about the
	// beam, in 65536ths of a turn, is the sheet's: 0, 10922, 21844.
	const INT Angles[3] = {0, 10922, 21844};
	for (INT s = 0; s < 3; s++)
		for (INT j = 0; j < 4; j++)
		{
			const FBeamVertex& Up = V[2 * (s * 4 + j)];
			const FBeamVertex& Down = V[2 * (s * 4 + j) + 1];
			const FVector Point(FLOAT(j) * 10, 0, -100);
			const FVector Off = Up.Position - Point;
			EXPECT_NEAR(Off.X, 0.f, 1e-3f) << s << " " << j;
			EXPECT_NEAR(Off.Size(), 5.f, 1e-2f) << s << " " << j;
			const FVector Mirror = Down.Position - Point;
			EXPECT_NEAR(Mirror.Y, -Off.Y, 1e-3f) << s << " " << j;
			EXPECT_NEAR(Mirror.Z, -Off.Z, 1e-3f) << s << " " << j;
			const double Turn = std::atan2(double(Off.Z), double(Off.Y)) * 65536.0 / (2.0 * 3.14159265358979323846);
			EXPECT_NEAR(Turn, Angles[s], 4.0) << s << " " << j;
			EXPECT_FLOAT_EQ(Up.U, 2.f * FLOAT(j) / 3.f);
			EXPECT_FLOAT_EQ(Down.U, Up.U);
			EXPECT_FLOAT_EQ(Up.V, 0.f);
			EXPECT_FLOAT_EQ(Down.V, 1.f);
		}
	// One draw per sheet, each a third of the index list.
	EXPECT_EQ(RI.Matching("Draw "),
	          (std::vector<std::string>{"Draw 0 30 6 0 23", "Draw 0 48 6 0 23", "Draw 0 66 6 0 23"}));
	ASSERT_EQ(RI.IndexLists.size(), 1u);
	EXPECT_EQ(RI.IndexLists[0].size(), 54u);

	// No texture: nothing drawn, nothing moved.
	E->Texture = nullptr;
	E->DynamicNoiseRange = FRangeVector(50.f);
	E->DynamicNoisePointRange = FRange(-1.f, 10.f);
	E->DynamicNoiseTime = 0.5f;
	const FVector Before = E->BeamData(2).Location;
	RI.Reset();
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 0);
	EXPECT_TRUE(RI.Calls.empty());
	EXPECT_EQ(E->BeamData(2).Location, Before);
	EXPECT_FLOAT_EQ(E->DynamicNoiseTime, 0.5f);
	// No live particle: the transform only.
	E->Texture = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
	E->Particles(0).Flags = 0;
	RI.Reset();
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 0);
	EXPECT_EQ(RI.Calls, (std::vector<std::string>{"SetTransform 0"}));
}

TEST_F(ParticleBeamMesh, MeshExtentMaterialsAndDraws)
{
	UMeshEmitter* E = NewKind<UMeshEmitter>(3);
	E->MeshExtent = FVector(7, 8, 9);
	E->Initialize(3);
	EXPECT_EQ(E->MeshExtent, FVector(7, 8, 9));
	ZrMeshTest::FMeshRenderRecorder RI;
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 0);

	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
	Mesh->BoundingBox = FBox(FVector(-1, -2, -3), FVector(1, 2, 3));
	E->StaticMesh = Mesh;
	E->CollisionExtentScale = FVector(2, 2, 2);
	E->Initialize(3);
	EXPECT_EQ(E->MeshExtent, FVector(1, 2, 3));
	EXPECT_EQ(E->ActiveExtentScale, FVector(2, 4, 6));
	Mesh->BoundingBox = FBox(FVector(0, 0, 0), FVector(4, 6, 8));
	E->Initialize(3);
	EXPECT_EQ(E->MeshExtent, FVector(2, 3, 4));

	// Three sections, one empty; two live particles.
	for (INT s = 0; s < 3; s++)
	{
		FStaticMeshSection Section;
		Section.NumPrimitives = s == 1 ? 0 : 4;
		Section.FirstIndex = _WORD(s * 12);
		Section.MaxVertexIndex = 7;
		Mesh->Sections.AddItem(Section);
	}
	// The actor names itself the owner before every draw.
	E->Owner = Actor;
	Live(E, 0, FVector(10, 0, 0), FVector(10, 0, 0), FVector(2, 3, 4));
	Live(E, 2, FVector(20, 0, 0), FVector(20, 0, 0), FVector(1, 1, 1));
	RI.Reset();
	EXPECT_EQ(E->RenderParticles(nullptr, nullptr, nullptr, &RI), 4);
	EXPECT_EQ(RI.Count("Draw "), 4);
	EXPECT_EQ(RI.Count("SetMaterial"), 2);
	ASSERT_EQ(RI.Materials.size(), 2u);
	EXPECT_EQ(RI.Materials[0], Actor->ParticleMaterial);
	EXPECT_EQ(Actor->ParticleMaterial->bUseConstantColor, 1);
	// The first particle's copy: scaled by its size, at its place.
	ASSERT_GE(RI.Transforms.size(), 1u);
	EXPECT_FLOAT_EQ(RI.Transforms[0].M[0][0], 2.f);
	EXPECT_FLOAT_EQ(RI.Transforms[0].M[1][1], 3.f);
	EXPECT_FLOAT_EQ(RI.Transforms[0].M[3][0], 10.f);

	// Its own materials in a wireframe view: the wireframe shader.
	UClient* Client = ConstructObject<UClient>(UBeamTestClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UBeamTestViewport::StaticClass(), Client);
	APlayerController* Viewer = static_cast<APlayerController*>(Level->SpawnActor(APlayerController::StaticClass()));
	ASSERT_NE(Viewer, nullptr);
	Viewport->Actor = Viewer;
	Viewer->RendMap = 1;
	ASSERT_TRUE(Viewport->IsWire());
	FLevelSceneNode Scene(Viewport, nullptr);
	E->bUseMeshMaterials = 1;
	RI.Reset();
	EXPECT_EQ(E->RenderParticles(nullptr, &Scene, nullptr, &RI), 4);
	ASSERT_EQ(RI.Materials.size(), 2u);
	EXPECT_EQ(RI.Materials[0], UMeshEmitter::SharedWireframeShader());
	EXPECT_EQ(RI.Materials[1], UMeshEmitter::SharedWireframeShader());
	EXPECT_TRUE(UMeshEmitter::SharedWireframeShader()->Wireframe);
}

TEST_F(ParticleBeamMesh, AMeshEmitterWithItsOwnMaterialsKeepsTheActorLit)
{
	UMeshEmitter* E = NewKind<UMeshEmitter>(1);
	Actor->Initialized = 0;
	Actor->Initialize();
	EXPECT_TRUE(Actor->bUnlit);
	E->bUseMeshMaterials = 1;
	Actor->bUnlit = 0;
	Actor->Initialize();
	EXPECT_FALSE(Actor->bUnlit);
}
