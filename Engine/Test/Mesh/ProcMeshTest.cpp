// The spring mesh: its data built from a static mesh (rebuilds, shared
// vertices, open edges, the softness map), the step (time slicing, kicks,
// the one-second rule), pokes, and the script native found by name.
#include "Mesh/StaticMeshTestSupport.h"

#include <vector>

using namespace ZrMeshTest;

namespace
{
class FProcMeshTest : public FMeshFixture
{
protected:
	AxProcMesh* Spring(UStaticMesh* M)
	{
		AxProcMesh* P = ZrActorTest::Make<AxProcMesh>();
		P->Level = ZrActorTest::Make<ALevelInfo>();
		P->Level->TimeSeconds = 10.f;
		P->LastDrawnTime = 10.f;
		P->DrawScale = 1.f;
		P->DrawScale3D = FVector(1, 1, 1);
		P->Damping = 0.5f;
		P->RestoreForce = 2.f;
		P->MoveScale = 1.f;
		P->PushScale = 1.f;
		P->MinOffset = -50.f;
		P->MaxOffset = 50.f;
		P->KickFraction = 0.f;
		P->StaticMesh = M;
		P->CalcMeshData();
		return P;
	}
};

// A tetrahedron whose corners weld (one smoothing group, no UVs): closed.
TArray<FStaticMeshTriangle> Tetrahedron()
{
	const FVector A(0, 0, 0), B(10, 0, 0), C(0, 10, 0), D(0, 0, 10);
	TArray<FStaticMeshTriangle> T;
	T.AddItem(appMeshKitTriangle(A, B, C, 0, 1));
	T.AddItem(appMeshKitTriangle(A, D, B, 0, 1));
	T.AddItem(appMeshKitTriangle(A, C, D, 0, 1));
	T.AddItem(appMeshKitTriangle(B, D, C, 0, 1));
	return T;
}

// Two flat quads meeting along X = 0 with different UVs on either side:
// the seam's vertices share position and normal but stay separate.
TArray<FStaticMeshTriangle> Seam()
{
	TArray<FStaticMeshTriangle> T;
	for (INT Side = 0; Side < 2; Side++)
	{
		const FLOAT X0 = Side ? 0.f : -10.f, X1 = X0 + 10.f;
		const FStaticMeshUV UV0 = {FLOAT(Side), 0}, UV1 = {FLOAT(Side) + 0.5f, 0.5f};
		const FStaticMeshUV First[3] = {UV0, UV1, UV0}, Second[3] = {UV0, UV1, UV1};
		T.AddItem(appMeshKitTriangle(FVector(X0, 0, 0), FVector(X1, 10, 0), FVector(X1, 0, 0), 0, 1, First));
		T.AddItem(appMeshKitTriangle(FVector(X0, 0, 0), FVector(X0, 10, 0), FVector(X1, 10, 0), 0, 1, Second));
	}
	return T;
}
} // namespace

TEST_F(FProcMeshTest, ARebuildFromTheSameMeshKeepsTheState)
{
	AxProcMesh* P = Spring(Mesh(appMeshKitMembrane()));
	ASSERT_EQ(P->ProcVerts.Num(), 81);
	P->MeshData->Verts(5).Offset = 3.f;
	P->MeshData->Verts(6).Velocity = 2.f;
	P->ProcVerts(7).Color = FColor(1, 2, 3, 4);
	P->CalcMeshData();
	EXPECT_EQ(P->MeshData->Verts(5).Offset, 3.f);
	EXPECT_EQ(P->MeshData->Verts(6).Velocity, 2.f);
	EXPECT_EQ(P->ProcVerts(7).Color, FColor(1, 2, 3, 4));
	// Another rigid-edge setting rebuilds.
	P->bRigidEdges = 1;
	P->CalcMeshData();
	EXPECT_EQ(P->MeshData->Verts(5).Offset, 0.f);
	// No mesh empties everything; a mesh again rebuilds.
	UStaticMesh* Old = P->StaticMesh;
	P->StaticMesh = nullptr;
	P->CalcMeshData();
	EXPECT_EQ(P->ProcVerts.Num(), 0);
	EXPECT_EQ(P->MeshData->BuiltMesh, nullptr);
	P->StaticMesh = Old;
	P->CalcMeshData();
	EXPECT_EQ(P->ProcVerts.Num(), 81);
	P->ConditionalDestroy();
	EXPECT_EQ(P->MeshData, nullptr);
}

TEST_F(FProcMeshTest, SharedVerticesFollowThePinnedOneAndOpenEdgesPin)
{
	FMeshLog Log;
	AxProcMesh* P = Spring(Mesh(Seam()));
	ASSERT_EQ(P->MeshData->Shared.Num(), 2);
	EXPECT_TRUE(Log.Has("Log: ProcMesh 2 shared verts."));
	const FProcMeshShared S = P->MeshData->Shared(0);
	EXPECT_LT(S.First, S.Second);
	EXPECT_EQ(P->MeshData->Verts(S.First).LinkWeight, -1.f);
	P->MeshData->Verts(S.Second).Offset = 4.f;
	ASSERT_TRUE(P->TickSprings(0.05f));
	EXPECT_EQ(P->ProcVerts(S.Second).Position, P->ProcVerts(S.First).Position);
	EXPECT_EQ(P->ProcVerts(S.Second).Normal, P->ProcVerts(S.First).Normal);

	Log.Clear();
	AxProcMesh* Closed = ZrActorTest::Make<AxProcMesh>();
	Closed->bRigidEdges = 1;
	Closed->StaticMesh = Mesh(Tetrahedron());
	Closed->CalcMeshData();
	ASSERT_EQ(Closed->ProcVerts.Num(), 4);
	EXPECT_TRUE(Log.Has("Log: xProcMesh numRigidVerts=0"));
	AxProcMesh* Open = ZrActorTest::Make<AxProcMesh>();
	Open->bRigidEdges = 1;
	Open->StaticMesh = Mesh(appMeshKitMembrane());
	Open->CalcMeshData();
	EXPECT_TRUE(Log.Has("Log: xProcMesh numRigidVerts=32"));
	// The rim is pinned, the middle is not.
	EXPECT_EQ(Open->MeshData->Verts(0).LinkWeight, -1.f);
	INT Free = 0;
	for (INT i = 0; i < Open->MeshData->Verts.Num(); i++)
		Free += Open->MeshData->Verts(i).LinkWeight != -1.f ? 1 : 0;
	EXPECT_EQ(Free, 49);
}

TEST_F(FProcMeshTest, TheSoftnessMapScalesAndPins)
{
	UStaticMesh* M = Mesh(appMeshKitMembrane());
	UTexture* Map = ZrActorTest::Make<UTexture>();
	Map->Format = TEXF_P8;
	Map->Palette = ZrActorTest::Make<UPalette>();
	Map->Palette->Colors.AddZeroed(256);
	Map->Palette->Colors(1) = FColor(128, 0, 0, 255);
	Map->Palette->Colors(2) = FColor(3, 3, 3, 255);
	FMipmap Mip(1, 1, 4);
	// Texels: row 0 red, red; row 1 dark, red.
	Mip.DataArray(0) = 1;
	Mip.DataArray(1) = 1;
	Mip.DataArray(2) = 2;
	Mip.DataArray(3) = 1;
	Map->Mips.AddItem(Mip);
	AxProcMesh* P = ZrActorTest::Make<AxProcMesh>();
	P->UV2Material = Map;
	P->StaticMesh = M;
	P->CalcMeshData();
	for (INT i = 0; i < P->ProcVerts.Num(); i++)
	{
		const FProcMeshVertex& V = P->ProcVerts(i);
		const UBOOL bDark = V.U < 0.5f && V.V >= 0.5f;
		if (bDark)
			EXPECT_EQ(P->MeshData->Verts(i).LinkWeight, -1.f) << i;
		else
			EXPECT_NEAR(P->MeshData->Verts(i).Softness, 128.f / 255.f, 1e-6f) << i;
	}
	// A map without data is ignored with a warning.
	FMeshLog Log;
	Map->Mips(0).DataArray.Empty();
	AxProcMesh* Q = ZrActorTest::Make<AxProcMesh>();
	Q->UV2Material = Map;
	Q->StaticMesh = M;
	Q->CalcMeshData();
	EXPECT_EQ(Q->MeshData->Verts(40).Softness, 1.f);
	EXPECT_TRUE(Log.HasPrefix("Warning: "));
}

TEST_F(FProcMeshTest, TheStepIsClampedAndSlicedIntoQuarterHundredths)
{
	const struct
	{
		FLOAT DeltaTime;
		std::vector<FLOAT> Steps;
	} Cases[] = {{0.2f, {0.025f, 0.025f, 0.025f, 0.025f}}, {0.03f, {0.025f, 0.005f}}, {0.0001f, {0.001f}}};
	for (const auto& C : Cases)
	{
		AxProcMesh* P = Spring(Mesh(appMeshKitMembrane()));
		for (INT i = 0; i < P->MeshData->Verts.Num(); i++)
		{
			P->MeshData->Verts(i).Offset = 10.f;
			P->MeshData->Verts(i).Velocity = 0.f;
		}
		ASSERT_TRUE(P->TickSprings(C.DeltaTime));
		// Equal offsets: the springs add nothing, so vertex 40 moves alone.
		FLOAT Offset = 10.f, Velocity = 0.f;
		FLOAT Remaining = C.DeltaTime < 0.001f ? 0.001f : C.DeltaTime > 0.1f ? 0.1f : C.DeltaTime;
		INT Slices = 0;
		while (Remaining > 0.0001f)
		{
			const FLOAT Step = Remaining < 0.025f ? Remaining : 0.025f;
			Remaining -= Step;
			ASSERT_LT(size_t(Slices), C.Steps.size());
			EXPECT_NEAR(Step, C.Steps[size_t(Slices)], 1e-6f);
			Slices++;
			Velocity += -Offset * Step * P->RestoreForce;
			Velocity *= 1.f - Step * P->Damping;
			Offset += Velocity * Step * P->MoveScale;
		}
		EXPECT_EQ(size_t(Slices), C.Steps.size());
		EXPECT_FLOAT_EQ(P->MeshData->Verts(40).Offset, Offset) << C.DeltaTime;
		EXPECT_EQ(P->ProcVerts(40).Position,
		          P->MeshData->Verts(40).RestPosition + P->MeshData->Verts(40).RestNormal * Offset);
	}
}

TEST_F(FProcMeshTest, KicksHitAShareOfTheVerticesWhenTheCountdownRunsOut)
{
	TArray<FStaticMeshTriangle> Strip;
	// Ten separate vertices: two triangles of three and one quad of four.
	Strip.AddItem(appMeshKitTriangle(FVector(0, 0, 0), FVector(0, 10, 0), FVector(10, 0, 0)));
	Strip.AddItem(appMeshKitTriangle(FVector(20, 0, 0), FVector(20, 10, 0), FVector(30, 0, 0)));
	Strip.AddItem(appMeshKitTriangle(FVector(40, 0, 0), FVector(40, 10, 0), FVector(50, 0, 0)));
	Strip.AddItem(appMeshKitTriangle(FVector(40, 10, 0), FVector(50, 10, 0), FVector(50, 0, 0)));
	AxProcMesh* P = Spring(Mesh(Strip));
	ASSERT_EQ(P->ProcVerts.Num(), 10);
	P->KickFraction = 0.5f;
	P->KickSpeed1 = P->KickSpeed2 = 1.f;
	P->KickInterval1 = P->KickInterval2 = 2.f;
	P->FreezeMotion = 1;
	for (INT i = 0; i < 10; i++)
		P->MeshData->Verts(i).Velocity = 0.f;
	qRandSeed = 12345;
	P->KickCountdown = 0.f;
	ASSERT_TRUE(P->TickSprings(0.05f));
	FLOAT Sum = 0.f;
	for (INT i = 0; i < 10; i++)
		Sum += P->MeshData->Verts(i).Velocity;
	EXPECT_FLOAT_EQ(Sum, 5.f);
	EXPECT_FLOAT_EQ(P->KickCountdown, 2.f);
	// Before the countdown runs out nothing is kicked; without a fraction
	// the countdown keeps falling.
	ASSERT_TRUE(P->TickSprings(0.05f));
	P->KickFraction = 0.f;
	P->KickCountdown = 0.f;
	ASSERT_TRUE(P->TickSprings(0.05f));
	EXPECT_FLOAT_EQ(P->KickCountdown, -0.05f);
	Sum = 0.f;
	for (INT i = 0; i < 10; i++)
		Sum += P->MeshData->Verts(i).Velocity;
	EXPECT_FLOAT_EQ(Sum, 5.f);
	// A fraction that is not a number kicks nothing.
	P->KickFraction = NAN;
	P->KickCountdown = 0.f;
	ASSERT_TRUE(P->TickSprings(0.05f));
	EXPECT_FLOAT_EQ(P->KickCountdown, -0.05f);
}

TEST_F(FProcMeshTest, PokesMoveOffsetsAndAnUndrawnMeshStaysStill)
{
	AxProcMesh* P = Spring(Mesh(appMeshKitMembrane()));
	FVector HitLocation, HitNormal;
	// Radius 0: the nearest vertex alone, the lowest index on a tie.
	P->ProcPling(FVector(-56, -64, 0), 2.f, 0.f, HitLocation, HitNormal);
	EXPECT_EQ(HitLocation, FVector(-56, -64, 0));
	EXPECT_EQ(HitNormal, FVector(0, 0, 1));
	INT Moved = 0, Which = -1;
	for (INT i = 0; i < P->MeshData->Verts.Num(); i++)
		if (P->MeshData->Verts(i).Offset != 0.f)
		{
			Moved++;
			Which = i;
		}
	ASSERT_EQ(Moved, 1);
	EXPECT_EQ(P->MeshData->Verts(Which).Offset, -2.f);
	const FVector WhichPos = P->ProcVerts(Which).Position;
	for (INT i = 0; i < Which; i++)
		EXPECT_GT((P->ProcVerts(i).Position - FVector(-56, -64, 0)).SizeSquared(),
		          (WhichPos - FVector(-56, -64, 0)).SizeSquared() - 1e-3f);
	// With a radius: a vertex exactly at the point stays, the rim moves.
	AxProcMesh* Q = Spring(Mesh(appMeshKitMembrane()));
	const FVector Centre = Q->ProcVerts(40).Position;
	Q->ProcPling(Centre, 1.f, 20.f, HitLocation, HitNormal);
	EXPECT_EQ(Q->MeshData->Verts(40).Offset, 0.f);
	INT Rim = 0;
	for (INT i = 0; i < Q->ProcVerts.Num(); i++)
		if (Q->MeshData->Verts(i).Offset < -0.5f)
			Rim++;
	EXPECT_GT(Rim, 0);
	// Not drawn for over a second: the step does nothing.
	Q->Level->TimeSeconds = Q->LastDrawnTime + 1.5f;
	auto Positions = [&]()
	{
		std::vector<FVector> Out;
		for (INT i = 0; i < Q->ProcVerts.Num(); i++)
			Out.push_back(Q->ProcVerts(i).Position);
		return Out;
	};
	const std::vector<FVector> Before = Positions();
	EXPECT_FALSE(Q->TickSprings(0.05f));
	EXPECT_TRUE(Positions() == Before);
	Q->Level->TimeSeconds = Q->LastDrawnTime + 0.5f;
	EXPECT_TRUE(Q->TickSprings(0.05f));
	EXPECT_FALSE(Positions() == Before);
	// The native is found by its name.
	EXPECT_NE(appFindEngineProcMeshNative(TEXT("intAxProcMeshexecProcPling")), nullptr);
	EXPECT_EQ(appFindEngineProcMeshNative(TEXT("intAxProcMeshexecNothing")), nullptr);
}
