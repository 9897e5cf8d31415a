// Static projections onto terrain sectors: which quads' triangles a
// projector's volume keeps, the corners' facing and gradient, hidden quads,
// lapsed records and vertices that follow the terrain.
#include "Terrain/TerrainTestSupport.h"

#include "ZrProjector.h"

#include <cmath>

using namespace ZrTerrainTest;

namespace
{
class TerrainProjectorTest : public FTerrainTest
{
protected:
	UClient* SavedClient = nullptr;
	ATerrainInfo* Terrain = nullptr;
	// A flat 16 x 16 terrain of four 8-quad sectors at z -200, 16 units a
	// quad: x and y run from -128 to 112.
	static INT Flat(INT, INT) { return 32767; }

	void SetUp() override
	{
		FTerrainTest::SetUp();
		// No client: only records without an expiry time are kept.
		SavedClient = UTexture::__Client;
		UTexture::__Client = nullptr;
		Terrain = MakeTerrain(FVector(0, 0, -200), 16, FVector(16, 16, 256), 8, Flat);
		ASSERT_NE(Terrain, nullptr);
		Zone->bTerrainZone = 1;
		Level->UpdateTerrainArrays();
		ASSERT_EQ(Zone->Terrains.Num(), 1);
	}
	void TearDown() override
	{
		UTexture::__Client = SavedClient;
		FTerrainTest::TearDown();
	}
	// An orthographic projector of a Size x Size texture at Where facing
	// by Rot, TraceDistance Depth, onto terrain only.
	AProjector* Projector(const FVector& Where, const FRotator& Rot, INT Size, INT Depth)
	{
		AProjector* P = static_cast<AProjector*>(Level->SpawnActor(AProjector::StaticClass(), NAME_None, Where, Rot));
		EXPECT_NE(P, nullptr);
		if (!P)
			return nullptr;
		UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		T->USize = T->VSize = Size;
		P->ProjectedMaterial = T;
		P->DrawScale = 1.f;
		P->FieldOfView = 0;
		P->TraceDistance = Depth;
		P->bAttachTerrain = 1;
		P->bAttachBsp = P->bAttachStaticMeshes = P->bAttachActors = 0;
		return P;
	}
	INT Records() const
	{
		INT N = 0;
		for (UTerrainSector* S : Terrain->Sectors)
			N += S->Projectors.Num();
		return N;
	}
	// The world corner of terrain vertex (X, Y), from the formula.
	FVector At(INT X, INT Y) const { return Corner(Terrain, X, Y, Flat); }
};
} // namespace

// Straight down at (8, -8): the volume is the square turned 45 degrees
// whose edges touch the texture's corners, |dx| + |dy| <= 64. Every quad
// triangle with a corner strictly inside the texture's square is kept,
// none with all three corners beyond one side; the grid covers the rectangle's quads, each
// corner facing the projector fully; one reference a record.
TEST_F(TerrainProjectorTest, TheVolumeKeepsTheTrianglesItTouches)
{
	AProjector* P = Projector(FVector(8, -8, -100), FRotator(-16384, 0, 0), 64, 400);
	ASSERT_NE(P, nullptr);
	P->Attach(0.f);
	ASSERT_NE(P->RenderInfo, nullptr);
	ASSERT_GT(Records(), 1) << "the square covers quads of more than one sector";
	EXPECT_EQ(P->RenderInfo->ReferenceCount, 1 + Records());
	const FLOAT Reach = 64.f;
	auto Inside = [&](const FVector& V) { return std::fabs(V.X - 8.f) < 31.99f && std::fabs(V.Y + 8.f) < 31.99f; };
	INT Kept = 0, Expected = 0;
	for (INT s = 0; s < Terrain->Sectors.Num(); s++)
	{
		UTerrainSector* S = Terrain->Sectors(s);
		std::vector<std::vector<_WORD>> Tris;
		for (const FTerrainStaticProjectorInfo& R : S->Projectors)
		{
			ASSERT_NE(R.ProjectorInfo, nullptr);
			const FStaticProjectorInfo& I = *R.ProjectorInfo;
			EXPECT_EQ(I.RenderInfo, P->RenderInfo);
			EXPECT_EQ(I.Material, nullptr);
			EXPECT_EQ(I.UVs.Num(), 0);
			const INT Row = R.MaxX - R.MinX + 2;
			ASSERT_EQ(I.Vertices.Num(), Row * (R.MaxY - R.MinY + 2));
			for (INT y = R.MinY; y <= R.MaxY + 1; y++)
				for (INT x = R.MinX; x <= R.MaxX + 1; x++)
				{
					const FStaticProjectorVertex& V = I.Vertices((x - R.MinX) + (y - R.MinY) * Row);
					EXPECT_LT((V.Position - At(S->OffsetX + x, S->OffsetY + y)).Size(), 0.01f) << x << "," << y;
					EXPECT_FLOAT_EQ(V.Attenuation, 1.f);
				}
			ASSERT_EQ(I.Indices.Num() % 3, 0);
			for (INT k = 0; k < I.Indices.Num(); k += 3)
			{
				const FVector A = I.Vertices(I.Indices(k)).Position, B = I.Vertices(I.Indices(k + 1)).Position,
				              C = I.Vertices(I.Indices(k + 2)).Position;
				// Touching: no side has all three corners beyond it.
				for (FLOAT SX : {1.f, -1.f})
					for (FLOAT SY : {1.f, -1.f})
					{
						auto Beyond = [&](const FVector& V) { return SX * (V.X - 8.f) + SY * (V.Y + 8.f) >= Reach - 0.01f; };
						EXPECT_FALSE(Beyond(A) && Beyond(B) && Beyond(C)) << "sector " << s << " triangle " << k / 3;
					}
				Kept++;
			}
		}
		// Every triangle of the sector with a corner inside is among them.
		for (INT y = 0; y < S->QuadsY; y++)
			for (INT x = 0; x < S->QuadsX; x++)
			{
				const INT X = S->OffsetX + x, Y = S->OffsetY + y;
				// Not turned: c00 c01 c11, then c00 c11 c10.
				const FVector C00 = At(X, Y), C10 = At(X + 1, Y), C01 = At(X, Y + 1), C11 = At(X + 1, Y + 1);
				Expected += (Inside(C00) || Inside(C01) || Inside(C11)) ? 1 : 0;
				Expected += (Inside(C00) || Inside(C11) || Inside(C10)) ? 1 : 0;
			}
	}
	EXPECT_GE(Kept, Expected);
	EXPECT_GT(Expected, 8);
	P->Detach(1);
}

// Facing and gradient: a projector looking up at the ground gives 0
// unless it projects on back faces; with the gradient a corner at the
// projector's plane gets 1, one TraceDistance along it 0.
TEST_F(TerrainProjectorTest, FacingAndGradientAttenuateTheCorners)
{
	struct FCase
	{
		const char* Name;
		FLOAT Z;
		INT Pitch;
		UBOOL bBackFaces, bGradient;
		FLOAT Expected;
	};
	const FCase Cases[] = {
	    {"down", -100, -16384, 0, 0, 1.f},
	    {"up from below", -300, 16384, 0, 0, 0.f},
	    {"up from below, back faces", -300, 16384, 1, 0, 1.f},
	    {"down, gradient 100 of 400", -100, -16384, 0, 1, 0.75f},
	    {"down, gradient just above the ground", -199.9f, -16384, 0, 1, 1.f},
	};
	for (const FCase& C : Cases)
	{
		AProjector* P = Projector(FVector(8, 8, C.Z), FRotator(C.Pitch, 0, 0), 32, 400);
		ASSERT_NE(P, nullptr);
		P->bIncludeBackFaces = C.bBackFaces;
		P->bUseGradient = C.bGradient;
		P->GradientBitmap = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		P->GradientBitmap->USize = 1;
		P->GradientBitmap->VSize = 64;
		P->CalcMatrix();
		FProjectorRenderInfo* Info = (new FProjectorRenderInfo(P, 0.0, 0.f))->AddReference();
		UTerrainSector* S = Terrain->Sectors(3);
		const INT Before = S->Projectors.Num();
		S->AttachProjector(P, Info, 0, 0, 1, 1);
		ASSERT_EQ(S->Projectors.Num(), Before + 1) << C.Name;
		for (const FStaticProjectorVertex& V : S->Projectors(S->Projectors.Num() - 1).ProjectorInfo->Vertices)
			EXPECT_NEAR(V.Attenuation, C.Expected, 1e-3f) << C.Name;
		// The sector's records drop their references with the sector.
		while (S->Projectors.Num() > Before)
		{
			S->Projectors(S->Projectors.Num() - 1).ProjectorInfo->Release();
			S->Projectors.Pop();
		}
		EXPECT_EQ(Info->ReferenceCount, 1) << C.Name;
		Info->RemoveReference();
	}
}

// A hidden quad is never projected on; a rectangle the volume misses
// keeps nothing.
TEST_F(TerrainProjectorTest, HiddenQuadsAndMissedRectanglesKeepNothing)
{
	AProjector* P = Projector(FVector(8, 8, -100), FRotator(-16384, 0, 0), 16, 400);
	ASSERT_NE(P, nullptr);
	P->CalcMatrix();
	FProjectorRenderInfo* Info = (new FProjectorRenderInfo(P, 0.0, 0.f))->AddReference();
	// Sector 3 starts at vertex (8, 8), world (0, 0): its quad (0, 0) lies
	// under the projector.
	UTerrainSector* S = Terrain->Sectors(3);
	ASSERT_EQ(S->OffsetX, 8);
	ASSERT_EQ(S->OffsetY, 8);
	Terrain->QuadVisibilityBitmap((8 + 8 * 16) / 32) &= ~(1u << ((8 + 8 * 16) % 32));
	S->AttachProjector(P, Info, 0, 0, 0, 0);
	EXPECT_EQ(S->Projectors.Num(), 0) << "the only quad is hidden";
	S->AttachProjector(P, Info, 5, 5, 7, 7);
	EXPECT_EQ(S->Projectors.Num(), 0) << "the volume misses those quads";
	S->AttachProjector(P, Info, 0, 0, 1, 1);
	ASSERT_EQ(S->Projectors.Num(), 1);
	// Quad (0, 0)'s grid corners are 0, 1, 3 and 4: no triangle uses all of
	// them as quad (0, 0) would.
	const TArray<_WORD>& I = S->Projectors(0).ProjectorInfo->Indices;
	for (INT k = 0; k < I.Num(); k += 3)
	{
		INT InQuad = 0;
		for (INT j = 0; j < 3; j++)
			InQuad += (I(k + j) == 0 || I(k + j) == 1 || I(k + j) == 3 || I(k + j) == 4) ? 1 : 0;
		EXPECT_LT(InQuad, 3) << "triangle " << k / 3;
	}
	// Rectangles outside the sector are refused.
	S->AttachProjector(P, Info, -1, 0, 1, 1);
	S->AttachProjector(P, Info, 0, 0, 8, 1);
	EXPECT_EQ(S->Projectors.Num(), 1);
	EXPECT_EQ(Info->ReferenceCount, 2);
	Info->RemoveReference();
}

// Lapsed records leave at the next attachment to the sector: one that
// expired, one with an expiry not seen for more than a second (and with
// no client any record with an expiry); records without one stay. The
// kept records' vertices follow the terrain when it changes.
TEST_F(TerrainProjectorTest, LapsedRecordsLeaveAndKeptOnesFollowTheTerrain)
{
	AProjector* P = Projector(FVector(8, 8, -100), FRotator(-16384, 0, 0), 32, 400);
	ASSERT_NE(P, nullptr);
	P->CalcMatrix();
	UTerrainSector* S = Terrain->Sectors(3);
	FProjectorRenderInfo* Lasting = (new FProjectorRenderInfo(P, 0.0, 0.f))->AddReference();
	FProjectorRenderInfo* Expiring = (new FProjectorRenderInfo(P, 1000.0, 0.f))->AddReference();
	S->AttachProjector(P, Lasting, 0, 0, 1, 1);
	S->AttachProjector(P, Expiring, 0, 0, 1, 1);
	ASSERT_EQ(S->Projectors.Num(), 2);
	EXPECT_EQ(Expiring->ReferenceCount, 2);
	// No client: the expiring one goes at the next attachment.
	S->AttachProjector(P, Lasting, 1, 1, 1, 1);
	ASSERT_EQ(S->Projectors.Num(), 2);
	EXPECT_EQ(S->Projectors(0).ProjectorInfo->RenderInfo, Lasting);
	EXPECT_EQ(S->Projectors(1).ProjectorInfo->RenderInfo, Lasting);
	EXPECT_EQ(Expiring->ReferenceCount, 1);
	EXPECT_EQ(Lasting->ReferenceCount, 3);
	// The ground rises by 64 units: the kept corners move with it.
	for (INT y = 0; y < 16; y++)
		for (INT x = 0; x < 16; x++)
			Terrain->SetHeightmap(x, y, _WORD(32767 + 256));
	Terrain->Update(0.f);
	const FTerrainStaticProjectorInfo& R = S->Projectors(0);
	const INT Row = R.MaxX - R.MinX + 2;
	for (INT y = R.MinY; y <= R.MaxY + 1; y++)
		for (INT x = R.MinX; x <= R.MaxX + 1; x++)
		{
			const FVector& V = R.ProjectorInfo->Vertices((x - R.MinX) + (y - R.MinY) * Row).Position;
			EXPECT_NEAR(V.Z, WorldZ(32767 + 256, -200.f, 256.f), 0.01f);
			EXPECT_NEAR(V.X, At(8 + x, 8 + y).X, 0.01f);
		}
	Expiring->RemoveReference();
	Lasting->RemoveReference();
}
