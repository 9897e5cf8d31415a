// The BSP checks against the analytic oracle: seeded random points, lines
// and swept boxes on the kit's room and on its brushes under rotated,
// scaled and mirrored transforms.
#include "BspOracle.h"
#include "BspTestSupport.h"

using namespace ZrBspTest;
using ZrBspOracle::FBody;
using ZrBspOracle::FRandom;

namespace
{
const FVector PawnExtent(25, 25, 44);

struct FTransformCase
{
	const char* Name;
	FMatrix M;
	bool AxisAligned;
};

// The body's world box grown by Margin on every side: where samples come
// from.
FBox Around(const FBody& Body, FLOAT Margin)
{
	FBox Region = Body.Bounds;
	Region.Min -= FVector(Margin, Margin, Margin);
	Region.Max += FVector(Margin, Margin, Margin);
	return Region;
}

class OracleTest : public FBspFixture
{
protected:
	static std::vector<FTransformCase> Transforms()
	{
		return {
		    {"identity", FMatrix::Identity, true},
		    {"scaled and moved", ZrBspOracle::MakeMatrix(FVector(1.5f, 0.5f, 2.f), 0, 0, 0, FVector(30, -40, 12)),
		     true},
		    {"mirrored", ZrBspOracle::MakeMatrix(FVector(-1, 1, 1), 0, 0, 0, FVector(-20, 10, 5)), true},
		    {"rotated", ZrBspOracle::MakeMatrix(FVector(1, 1, 1), 20, 30, 10, FVector(15, 25, -35)), false},
		    {"rotated, scaled and mirrored",
		     ZrBspOracle::MakeMatrix(FVector(1.25f, -0.75f, 1), -15, 70, 5, FVector(-5, 0, 40)), false},
		};
	}

	// The actor that owns the model under test: the checks then go through
	// the primitive interface and the owner's frame. Null: the matrix
	// given to each helper, without an owner.
	AActor* CheckOwner = nullptr;

	INT PointAt(UModel& Model, FCheckResult& Hit, const FMatrix* M, const FVector& P, const FVector& Extent)
	{
		return CheckOwner ? Model.PointCheck(Hit, CheckOwner, P, Extent, 0)
		                  : Model.PointCheckMatrix(Hit, nullptr, M, P, Extent, 0);
	}
	INT LineFrom(UModel& Model, FCheckResult& Hit, const FMatrix* M, const FVector& E, const FVector& S,
	             const FVector& Extent)
	{
		return CheckOwner ? Model.LineCheck(Hit, CheckOwner, E, S, Extent, 0, 0)
		                  : Model.LineCheckMatrix(Hit, nullptr, M, E, S, Extent, 0, 0);
	}

	// Point checks with zero and pawn extents against the oracle.
	void CheckPoints(UModel& Model, const FBody& Body, const FMatrix* M, bool WithExtent, INT Count, uint64_t Seed)
	{
		FRandom Rand(Seed);
		const FBox Region = Around(Body, 100);
		INT Checked = 0, Solid = 0;
		for (INT i = 0; i < Count; i++)
		{
			const FVector P = Rand.InBox(Region);
			FLOAT Margin;
			const bool Expect = Body.Solid(P, Margin);
			if (Margin < 0.1f)
				continue;
			FCheckResult Hit;
			const INT Got = PointAt(Model, Hit, M, P, FVector(0, 0, 0));
			EXPECT_EQ(Got, Expect ? 0 : 1) << "point " << P.X << " " << P.Y << " " << P.Z;
			Checked++;
			Solid += Expect;
			if (!WithExtent)
				continue;
			// The box overlaps solid space when its centre is outside the
			// room shrunk by the extent (inside the brush grown by it).
			FBox Grown = Body.Bounds;
			const bool Room = Body.bRoom;
			if (Room)
			{
				Grown.Min += PawnExtent;
				Grown.Max -= PawnExtent;
			}
			else
			{
				Grown.Min -= PawnExtent;
				Grown.Max += PawnExtent;
			}
			FLOAT BoxMargin = 1e30f;
			bool InBox = true;
			for (INT a = 0; a < 3; a++)
			{
				const FLOAT V = (&P.X)[a];
				BoxMargin = std::fmin(BoxMargin, std::fmin(std::fabs(V - (&Grown.Min.X)[a]),
				                                           std::fabs(V - (&Grown.Max.X)[a])));
				InBox = InBox && V > (&Grown.Min.X)[a] && V < (&Grown.Max.X)[a];
			}
			if (BoxMargin < 0.5f)
				continue;
			const bool ExpectBox = Room ? !InBox : InBox;
			FCheckResult BoxHit;
			EXPECT_EQ(PointAt(Model, BoxHit, M, P, PawnExtent), ExpectBox ? 0 : 1)
			    << "box at " << P.X << " " << P.Y << " " << P.Z;
		}
		EXPECT_GT(Checked, Count / 2);
		EXPECT_GT(Solid, 0);
		EXPECT_LT(Solid, Checked);
	}

	// Zero-extent line checks and the fast check against the first face
	// crossed.
	void CheckLines(UModel& Model, const FBody& Body, const FMatrix* M, INT Count, uint64_t Seed)
	{
		FRandom Rand(Seed);
		const FBox Region = Around(Body, 100);
		INT Hits = 0, Checked = 0;
		for (INT i = 0; i < Count; i++)
		{
			const FVector S = Rand.InBox(Region), E = Rand.InBox(Region);
			FLOAT MarginS, MarginE;
			const bool StartSolid = Body.Solid(S, MarginS);
			Body.Solid(E, MarginE);
			if (MarginS < 0.5f || MarginE < 0.5f)
				continue;
			FLOAT T;
			INT Face;
			FLOAT EdgeMargin;
			const bool Crosses = Body.FirstHit(S, E, T, Face, EdgeMargin);
			if (Crosses && EdgeMargin < 0.5f)
				continue;
			const FVector D = E - S;
			const FLOAT Len = D.Size();
			if (Len < 1.f)
				continue;
			Checked++;
			FCheckResult Hit;
			const INT Got = LineFrom(Model, Hit, M, E, S, FVector(0, 0, 0));
			const bool Expect = StartSolid || Crosses;
			ASSERT_EQ(Got, Expect ? 0 : 1) << "line " << i;
			// The fast check works in the model's own space.
			const bool Local = M || CheckOwner;
			EXPECT_EQ(Model.FastLineCheck(Local ? Body.ToLocal(E) : E, Local ? Body.ToLocal(S) : S), Expect ? 0 : 1);
			if (!Expect)
				continue;
			Hits++;
			if (StartSolid)
			{
				EXPECT_EQ(Hit.Time, 0.f);
				continue;
			}
			// Half a unit short of the face.
			EXPECT_NEAR(Hit.Time, std::fmax(0.f, T - 0.5f / Len), 2e-3f / Len * 100.f) << "line " << i;
			EXPECT_LE(Hit.Time, T);
			EXPECT_EQ(Hit.Item, Face);
			EXPECT_EQ(Hit.Primitive, &Model);
			EXPECT_EQ(Hit.Actor, CheckOwner);
			EXPECT_GT(Hit.Normal | (-D), 0.f);
			EXPECT_NEAR(std::fabs(Hit.Normal | Body.Faces(Face).Normal), 1.f, 1e-3f);
			const FVector Loc = S + D * Hit.Time;
			EXPECT_NEAR((Hit.Location - Loc).Size(), 0.f, 1e-2f);
		}
		EXPECT_GT(Checked, Count / 2);
		EXPECT_GT(Hits, 0);
	}

	// Swept boxes against the Minkowski sums.
	void CheckSwept(UModel& Model, const FBody& Body, const FMatrix* M, INT Count, uint64_t Seed)
	{
		FRandom Rand(Seed);
		const FBox Region = Around(Body, 150);
		INT Hits = 0, Checked = 0;
		for (INT i = 0; i < Count; i++)
		{
			const FVector S = Rand.InBox(Region), E = Rand.InBox(Region);
			const FVector D = E - S;
			const FLOAT Len = D.Size();
			FLOAT T = 2.f, Margin = 0.f;
			const bool Expect = Body.SweptHit(S, E, PawnExtent, T, Margin);
			// Starts in or against the sum, and contacts at the ends, are
			// left to the edge cases.
			// Contacts just past the end are pulled back into the segment by
			// the check (up to 4 units): left out too.
			const FLOAT Pull = std::fmin(std::fmax(0.1f, 0.1f / Len), 4.f / Len);
			if (Margin < 1.f || Len < 10.f || T < 0.01f || (T > 0.99f && T < 1.f + Pull + 0.01f))
				continue;
			if (Body.bRoom)
			{
				// Start inside the room's shrunk box only.
				FLOAT M2;
				if (Body.Solid(S, M2))
					continue;
				FBox Shrunk = Body.Bounds;
				Shrunk.Min += PawnExtent;
				Shrunk.Max -= PawnExtent;
				if (!(S.X > Shrunk.Min.X && S.X < Shrunk.Max.X && S.Y > Shrunk.Min.Y && S.Y < Shrunk.Max.Y &&
				      S.Z > Shrunk.Min.Z && S.Z < Shrunk.Max.Z))
					continue;
			}
			else
			{
				FBox Grown = Body.Bounds;
				Grown.Min -= PawnExtent;
				Grown.Max += PawnExtent;
				if (S.X > Grown.Min.X && S.X < Grown.Max.X && S.Y > Grown.Min.Y && S.Y < Grown.Max.Y &&
				    S.Z > Grown.Min.Z && S.Z < Grown.Max.Z)
					continue;
			}
			Checked++;
			FCheckResult Hit;
			const INT Got = LineFrom(Model, Hit, M, E, S, PawnExtent);
			ASSERT_EQ(Got, Expect ? 0 : 1) << "sweep " << i << " from " << S.X << " " << S.Y << " " << S.Z << " to "
			                               << E.X << " " << E.Y << " " << E.Z << " oracle time " << T << " got "
			                               << Hit.Time;
			if (!Expect)
				continue;
			Hits++;
			// Pulled back a tenth of the segment, at least 0.1 and at most
			// 4 units; the faces of the hull's box stand up to 0.1 (scaled)
			// off the body, which along the sweep is 0.1 over the cosine.
			const FLOAT Along = std::fabs(Hit.Normal | D) + 1e-6f;
			EXPECT_NEAR(Hit.Time, std::fmax(0.f, T - Pull), 0.25f / Along + 1e-4f) << "sweep " << i;
			EXPECT_NEAR(Hit.Normal.Size(), 1.f, 1e-3f);
			EXPECT_GT(Hit.Normal | (-D), 0.f);
			EXPECT_EQ(Hit.Actor, CheckOwner);
		}
		EXPECT_GT(Checked, Count / 4);
		EXPECT_GT(Hits, 0);
	}
};
} // namespace

TEST_F(OracleTest, RoomAgreesWithTheOracle)
{
	UModel* Room = FixtureModel(BSPKIT_Room);
	ASSERT_NE(Room, nullptr);
	const FBody Body(*Room, 1, appBspKitShapePlanes(BSPKIT_Room), FMatrix::Identity);
	CheckPoints(*Room, Body, nullptr, true, 10000, 1);
	CheckLines(*Room, Body, nullptr, 3000, 2);
	CheckSwept(*Room, Body, nullptr, 3000, 3);
}

TEST_F(OracleTest, BrushesAgreeWithTheOracleUnderTransforms)
{
	for (EBspKitShape Shape : {BSPKIT_Box, BSPKIT_Wedge})
	{
		UModel* Brush = FixtureModel(Shape);
		ASSERT_NE(Brush, nullptr);
		uint64_t Seed = 10;
		for (const FTransformCase& C : Transforms())
		{
			SCOPED_TRACE(std::string(C.Name) + " " + N(appBspKitShapeName(Shape)));
			const FBody Body(*Brush, 0, appBspKitShapePlanes(Shape), C.M);
			const FMatrix* M = C.M == FMatrix::Identity ? nullptr : &C.M;
			// Boxes against the wedge's slopes are not Minkowski-exact: the
			// box checks are compared on the box brush only.
			const bool Boxes = C.AxisAligned && Shape == BSPKIT_Box;
			CheckPoints(*Brush, Body, M, Boxes, 10000, Seed++);
			CheckLines(*Brush, Body, M, 3000, Seed++);
			if (Boxes)
				CheckSwept(*Brush, Body, M, 3000, Seed++);
		}
	}
}

// The hull's own box stands 0.1 inside the brush's upper X and Y faces (in
// the brush's space), so a shallow sweep that crosses such a face within
// 0.1 of it before passing over the face's edge misses; across the opposite
// face the hull's plane binds and it hits. Mirroring carries the narrowed
// face to the other side of the world. The oracle models the same body.
TEST_F(OracleTest, ShallowSweepsPastTheNarrowedFacesOfTheHullBoxMiss)
{
	UModel* Brush = FixtureModel(BSPKIT_Box);
	ASSERT_NE(Brush, nullptr);
	struct FCase
	{
		const char* Name;
		FMatrix M;
		FLOAT Side; // +1: the world's upper X face, -1: its lower one
		bool Hit;
	};
	const FMatrix Mirror = ZrBspOracle::MakeMatrix(FVector(-1, 1, 1), 0, 0, 0, FVector(-20, 10, 5));
	const FCase Cases[] = {
	    {"upper X face", FMatrix::Identity, 1.f, false},
	    {"lower X face", FMatrix::Identity, -1.f, true},
	    {"mirrored, upper X face", Mirror, 1.f, true},
	    {"mirrored, lower X face", Mirror, -1.f, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const FBody Body(*Brush, 0, appBspKitShapePlanes(BSPKIT_Box), C.M);
		FBox Grown = Body.Bounds;
		Grown.Min -= PawnExtent;
		Grown.Max += PawnExtent;
		// Across the face's plane at a quarter of the way, 2.5 below the
		// grown top; 0.1 further in (three quarters), 12.5 above it.
		const FLOAT Face = C.Side > 0.f ? Grown.Max.X : Grown.Min.X;
		const FLOAT MidY = 0.5f * (Grown.Min.Y + Grown.Max.Y);
		const FVector S(Face + C.Side * 0.05f, MidY, Grown.Max.Z - 10.f);
		const FVector E(Face - C.Side * 0.15f, MidY, Grown.Max.Z + 20.f);
		FLOAT T = 2.f, Margin = 0.f;
		EXPECT_EQ(Body.SweptHit(S, E, PawnExtent, T, Margin), C.Hit);
		FCheckResult Hit;
		const FMatrix* M = C.M == FMatrix::Identity ? nullptr : &C.M;
		ASSERT_EQ(Brush->LineCheckMatrix(Hit, nullptr, M, E, S, PawnExtent, 0, 0), C.Hit ? 0 : 1);
		if (!C.Hit)
			continue;
		EXPECT_NEAR(T, 0.25f, 1e-3f);
		// Pulled back by 0.1 of the sweep (its length lies between 1 and
		// 40).
		EXPECT_NEAR(Hit.Time, 0.15f, 1e-3f);
		EXPECT_NEAR(Hit.Normal.X, C.Side, 1e-4f);
	}
}

TEST_F(OracleTest, BrushesAgreeWithTheOracleThroughTheirOwners)
{
	struct FOwnerCase
	{
		const char* Name;
		FVector Location;
		FRotator Rotation;
		FLOAT DrawScale;
		FVector DrawScale3D;
		FVector PrePivot;
		bool AxisAligned;
	};
	const FOwnerCase Cases[] = {
	    {"moved about a pre-pivot", FVector(30, -40, 12), FRotator(0, 0, 0), 1.f, FVector(1, 1, 1),
	     FVector(10, 5, -3), true},
	    {"scaled", FVector(-20, 10, 5), FRotator(0, 0, 0), 1.5f, FVector(1, 0.5f, 2), FVector(4, 0, 0), true},
	    {"mirrored", FVector(5, 5, -60), FRotator(0, 0, 0), 1.f, FVector(-1, 1, 1), FVector(0, 0, 0), true},
	    {"rotated", FVector(15, 25, -35), FRotator(3641, 5461, 1820), 1.f, FVector(1, 1, 1), FVector(8, -2, 6),
	     false},
	    {"rotated, scaled and mirrored", FVector(-5, 0, 40), FRotator(-2731, 12743, 910), 0.8f,
	     FVector(1.25f, -0.75f, 1), FVector(0, 3, 0), false},
	};
	for (EBspKitShape Shape : {BSPKIT_Box, BSPKIT_Wedge})
	{
		UModel* Model = FixtureModel(Shape);
		ASSERT_NE(Model, nullptr);
		ASSERT_TRUE(Model->BoundingBox.IsValid);
		uint64_t Seed = 40;
		for (const FOwnerCase& C : Cases)
		{
			SCOPED_TRACE(std::string(C.Name) + " " + N(appBspKitShapeName(Shape)));
			ABrush* Brush = static_cast<ABrush*>(
			    UObject::StaticConstructObject(ABrush::StaticClass(), UObject::GetTransientPackage()));
			Brush->Brush = Model;
			Brush->Location = C.Location;
			Brush->Rotation = C.Rotation;
			Brush->DrawScale = C.DrawScale;
			Brush->DrawScale3D = C.DrawScale3D;
			Brush->PrePivot = C.PrePivot;
			const FMatrix M = Brush->LocalToWorld();
			const FBody Body(*Model, 0, appBspKitShapePlanes(Shape), M);
			CheckOwner = Brush;
			const bool Boxes = C.AxisAligned && Shape == BSPKIT_Box;
			CheckPoints(*Model, Body, nullptr, Boxes, 4000, Seed++);
			CheckLines(*Model, Body, nullptr, 2000, Seed++);
			if (Boxes)
				CheckSwept(*Model, Body, nullptr, 2000, Seed++);
			CheckOwner = nullptr;

			// The collision box is the model's box carried into the world:
			// it holds every face point, and for the box brush it is their
			// box exactly. The render box ignores the owner.
			const FBox World = Model->GetCollisionBoundingBox(Brush);
			ASSERT_TRUE(World.IsValid);
			for (INT a = 0; a < 3; a++)
			{
				EXPECT_LE((&World.Min.X)[a], (&Body.Bounds.Min.X)[a] + 1e-3f);
				EXPECT_GE((&World.Max.X)[a], (&Body.Bounds.Max.X)[a] - 1e-3f);
				if (Shape == BSPKIT_Box)
				{
					EXPECT_NEAR((&World.Min.X)[a], (&Body.Bounds.Min.X)[a], 1e-2f);
					EXPECT_NEAR((&World.Max.X)[a], (&Body.Bounds.Max.X)[a], 1e-2f);
				}
			}
			EXPECT_EQ(Model->GetRenderBoundingBox(Brush), Model->BoundingBox);
			EXPECT_EQ(Model->GetCollisionBoundingBox(nullptr), Model->BoundingBox);
			const FVector Half = (World.Max - World.Min) * 0.5f;
			EXPECT_EQ(Model->GetEncroachExtent(Brush), Half);
			EXPECT_EQ(Model->GetEncroachCenter(Brush), World.Min + Half);
			EXPECT_EQ(Model->UseCylinderCollision(Brush), 0);
		}
	}
}

TEST_F(OracleTest, AnOwnerAtUnitScaleKeepsTheCarriedNormal)
{
	UModel* Model = FixtureModel(BSPKIT_Box);
	ASSERT_NE(Model, nullptr);
	ABrush* Brush =
	    static_cast<ABrush*>(UObject::StaticConstructObject(ABrush::StaticClass(), UObject::GetTransientPackage()));
	Brush->Brush = Model;
	Brush->Location = FVector(0, 0, 0);
	Brush->Rotation = FRotator(0, 0, 0);
	Brush->PrePivot = FVector(0, 0, 0);
	const FBody Body(*Model, 0, appBspKitShapePlanes(BSPKIT_Box), FMatrix::Identity);
	const FVector S(Body.Bounds.Max.X + 100, 0, 0), E(Body.Bounds.Min.X - 100, 0, 0);
	// A line straight at the +X face. The face normal carried by the
	// transpose-adjoint of a scaled frame is longer than 1 (6 for the
	// scales 1, 2, 3) and is made unit length; at unit scale it comes unit.
	struct FScaleCase
	{
		FLOAT DrawScale;
		FVector DrawScale3D;
	};
	const FScaleCase Cases[] = {{1.f, FVector(1, 1, 1)}, {2.f, FVector(1, 1, 1)}, {1.f, FVector(1, 2, 3)}};
	for (const FScaleCase& C : Cases)
	{
		Brush->DrawScale = C.DrawScale;
		Brush->DrawScale3D = C.DrawScale3D;
		FCheckResult Hit;
		ASSERT_EQ(Model->LineCheck(Hit, Brush, E * C.DrawScale, S * C.DrawScale * 3.f, FVector(0, 0, 0), 0, 0), 0);
		EXPECT_NEAR(Hit.Normal.X, 1.f, 1e-5f) << C.DrawScale;
		EXPECT_NEAR(Hit.Normal.Size(), 1.f, 1e-5f);
		EXPECT_EQ(Hit.Actor, Brush);
	}
	// Without an owner the model stands in its own space.
	FCheckResult Own;
	ASSERT_EQ(Model->PointCheck(Own, nullptr, Body.Bounds.GetCenter(), FVector(0, 0, 0), 0), 0);
	EXPECT_EQ(Own.Actor, nullptr);
	Brush->Location = FVector(10000, 0, 0);
	FCheckResult Moved;
	EXPECT_EQ(Model->PointCheck(Moved, Brush, Body.Bounds.GetCenter(), FVector(0, 0, 0), 0), 1);
	EXPECT_EQ(Model->PointCheck(Moved, Brush, Body.Bounds.GetCenter() + FVector(10000, 0, 0), FVector(0, 0, 0), 0),
	          0);
	EXPECT_EQ(Moved.Actor, Brush);
}

TEST_F(OracleTest, RegionsLeavesAndTheNodeFlagsModeBit)
{
	UModel* Room = FixtureModel(BSPKIT_Room);
	UModel* Unzoned = FixtureModel(BSPKIT_RoomUnzoned);
	ASSERT_NE(Room, nullptr);
	ASSERT_NE(Unzoned, nullptr);
	// The zone given for points outside every zone: a zone actor of its own.
	UObject* Given = UObject::StaticConstructObject(AZoneInfo::StaticClass(), UObject::GetTransientPackage());
	FRandom Rand(99);
	for (INT i = 0; i < 2000; i++)
	{
		const FVector P = Rand.InBox(FBox(FVector(-700, -700, -400), FVector(700, 700, 400)));
		const bool Inside = appFabs(P.X) < 512 && appFabs(P.Y) < 512 && appFabs(P.Z) < 256;
		const FPointRegion R = Room->PointRegion(Given, P);
		EXPECT_EQ(R.ZoneNumber, Inside ? 1 : 0);
		EXPECT_EQ(R.LeafIndex, Inside ? 0 : INDEX_NONE);
		EXPECT_EQ(R.Zone, Given);
		EXPECT_EQ(Unzoned->PointRegion(Given, P).ZoneNumber, 0);
		// A box a little around the point reaches the room's leaf exactly
		// when it overlaps the inside (allowing for the sphere test).
		const FBox Box(P - FVector(8, 8, 8), P + FVector(8, 8, 8));
		const TArray<INT> Leaves = Room->BoxLeaves(Box);
		const FLOAT Out = std::fmax(std::fmax(appFabs(P.X) - 512, appFabs(P.Y) - 512), appFabs(P.Z) - 256);
		if (Out < 0.f)
		{
			EXPECT_EQ(Leaves.Num(), 1);
		}
		else if (Out > 8 * 1.74f)
		{
			EXPECT_EQ(Leaves.Num(), 0);
		}
	}

	// A line from inside a wall's solid out into the room and across it:
	// without the mode bit it hits at once; with it, the solid run at the
	// start is passed and the far wall is hit.
	const FVector S(-600, 0, 0), E(600, 0, 0);
	FCheckResult First, Through;
	ASSERT_EQ(Room->LineCheck(First, nullptr, E, S, FVector(0, 0, 0), 0, 0), 0);
	EXPECT_EQ(First.Time, 0.f);
	ASSERT_EQ(Room->LineCheck(Through, nullptr, E, S, FVector(0, 0, 0), 0x10, 0), 0);
	EXPECT_NEAR(Through.Location.X, 511.5f, 1e-2f);
	EXPECT_EQ(Through.Item, 1);
	EXPECT_LT(Through.Normal.X, 0.f);

	// Material: a hit inside the wall's polygon keeps its node; the room's
	// surfaces have no material.
	FCheckResult WithMaterial;
	ASSERT_EQ(Room->LineCheck(WithMaterial, nullptr, FVector(0, 0, 600), FVector(0, 0, 0), FVector(0, 0, 0), 0,
	                          TRACE_WantMaterial),
	          0);
	EXPECT_EQ(WithMaterial.Item, 5);
	EXPECT_EQ(WithMaterial.Material, nullptr);

	// Non-finite input hits nothing.
	const FLOAT NaN = std::nanf("");
	FCheckResult Bad;
	EXPECT_EQ(Room->LineCheck(Bad, nullptr, FVector(NaN, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), 0, 0), 1);
	EXPECT_EQ(Room->LineCheck(Bad, nullptr, FVector(0, 0, 0), FVector(0, 0, 0), FVector(NaN, 1, 1), 0, 0), 1);
	EXPECT_EQ(Room->PointCheck(Bad, nullptr, FVector(NaN, 0, 0), FVector(0, 0, 0), 0), 1);
	EXPECT_EQ(Room->FastLineCheck(FVector(NaN, 0, 0), FVector(0, 0, 0)), 0);

	// The nearest polygon point within a radius.
	FVector Dest;
	INT Vertex = -1;
	EXPECT_NEAR(Room->FindNearestVertex(FVector(500, 500, 250), Dest, 50.f, Vertex), std::sqrt(12.f * 12 * 2 + 6 * 6),
	            1e-2f);
	EXPECT_EQ(Dest, FVector(512, 512, 256));
	EXPECT_EQ(Room->FindNearestVertex(FVector(0, 0, 0), Dest, 50.f, Vertex), -1.f);

	// The convex-volume gathering: nodes facing against the direction.
	TArray<INT> Nodes;
	FBox All(FVector(-600, -600, -300), FVector(600, 600, 300));
	EXPECT_EQ(Room->ConvexVolumeMultiCheck(All, nullptr, 0, FVector(0, 0, -1), Nodes), 1);
	ASSERT_EQ(Nodes.Num(), 1);
	EXPECT_EQ(Nodes(0), 4);

	// The sphere filter marks nodes wholly in front or behind.
	Room->PrecomputeSphereFilter(FPlane(0, 0, 0, 10));
	EXPECT_TRUE(Room->Nodes(0).NodeFlags & NF_SphereFront);
	Room->PrecomputeSphereFilter(FPlane(-600, 0, 0, 10));
	EXPECT_TRUE(Room->Nodes(0).NodeFlags & NF_SphereBack);
}
