// The kit's step room (the box room with two steps, a ramp and a pit) built
// as one composite model: its polygons and checks, its package form, and
// the engine's point, line and box checks against the composite oracle at
// seeded random samples.
#include "BspOracle.h"
#include "BspTestSupport.h"

using namespace ZrBspTest;
using ZrBspOracle::FComposite;
using ZrBspOracle::FRandom;

namespace
{
// Where the samples come from: all of the room and the pit with 100 units
// around them, and a band about the floor where the steps, the ramp and
// the pit are.
const FBox Everywhere(FVector(-612, -612, -484), FVector(612, 612, 356));
const FBox NearTheFloor(FVector(-512, -512, -400), FVector(512, 512, -40));

// The area of a convex polygon.
FLOAT AreaOf(const FVector* V, INT N)
{
	FVector Sum(0, 0, 0);
	for (INT i = 2; i < N; i++)
		Sum += (V[i - 1] - V[0]) ^ (V[i] - V[0]);
	return Sum.Size() * 0.5f;
}

class StepRoomTest : public FBspFixture
{
protected:
	UModel* Model = nullptr;
	// The regions the room is built from (a member would give the fixture a
	// destructor that may throw).
	static TArray<FBspKitRegion> Regions() { return appBspKitStepRoomRegions(); }

	void SetUp() override
	{
		FBspFixture::SetUp();
		FString Error;
		Model = appBspKitBuildStepRoom(UObject::CreatePackage(nullptr, TEXT("StepRoomTest")), 2, Error);
		ASSERT_NE(Model, nullptr) << N(Error);
	}

	// Sample I of Count: the first half everywhere, the rest near the floor.
	static FVector Sample(FRandom& Rand, INT I, INT Count)
	{
		return Rand.InBox(I < Count / 2 ? Everywhere : NearTheFloor);
	}

	// The total area of the node polygons on a plane (facing the same way).
	FLOAT NodeAreaOn(const FPlane& P) const
	{
		FLOAT Area = 0.f;
		for (INT n = 0; n < Model->Nodes.Num(); n++)
		{
			const FBspNode& Node = Model->Nodes(n);
			if ((FVector(Node.Plane) | FVector(P)) < 0.9999f || appFabs(Node.Plane.W - P.W) > 0.01f)
				continue;
			FVector V[FPoly::MAX_VERTICES];
			for (INT v = 0; v < Node.NumVertices; v++)
				V[v] = Model->Points(Model->Verts(Node.VertexPoolIndex + v).PointIndex);
			Area += AreaOf(V, Node.NumVertices);
		}
		return Area;
	}
};
} // namespace

TEST_F(StepRoomTest, PolygonsAreTheFacesWhereTheyBoundTheSolid)
{
	FString Error;
	EXPECT_TRUE(appBspKitCheckComposite(*Model, Regions(), Error)) << N(Error);
	const FLOAT NZ = 0.72f, NX = std::sqrt(1.f - NZ * NZ);
	struct FFaceCase
	{
		const char* Name;
		FPlane Plane; // facing into empty space
		FLOAT Area;
	} Cases[] = {
	    // The floor less the footprints of the steps, the ramp and the pit.
	    {"floor", FPlane(0, 0, 1, -256), 1024.f * 1024.f - 3 * 200.f * 200.f - 200.f * 250.f},
	    {"ceiling", FPlane(0, 0, -1, -256), 1024.f * 1024.f},
	    {"wall +X", FPlane(-1, 0, 0, -512), 1024.f * 512.f},
	    {"step 30 top", FPlane(0, 0, 1, -226), 200.f * 200.f},
	    {"step 30 side", FPlane(0, 1, 0, -200), 200.f * 30.f},
	    {"step 40 top", FPlane(0, 0, 1, -216), 200.f * 200.f},
	    // The low sides of both steps lie on one plane.
	    {"steps' -X sides", FPlane(-1, 0, 0, -100), 200.f * 30.f + 200.f * 40.f},
	    {"ramp top", FPlane(NX, 0, NZ, NX * -200.f + NZ * -256.f), 250.f * 200.f / NZ},
	    {"ramp back", FPlane(-1, 0, 0, 400), 250.f * 200.f * NX / NZ},
	    {"ramp side", FPlane(0, -1, 0, -150), 0.5f * 200.f * 200.f * NX / NZ},
	    // Under the floor only: 128 of the pit's 184.
	    {"pit wall", FPlane(0, -1, 0, -100), 200.f * 128.f},
	    {"pit bottom", FPlane(0, 0, 1, -384), 200.f * 200.f},
	    // Above the floor the pit's top and walls bound nothing.
	    {"pit top", FPlane(0, 0, -1, 200), 0.f},
	    {"step 30 bottom", FPlane(0, 0, -1, 256), 0.f},
	};
	for (const FFaceCase& C : Cases)
		EXPECT_NEAR(NodeAreaOn(C.Plane), C.Area, C.Area * 1e-4f + 0.5f) << C.Name;
	// The drawn polygons are the same faces before the tree cut them.
	FLOAT Drawn = 0.f, InNodes = 0.f;
	for (INT i = 0; i < Model->Polys->Element.Num(); i++)
		Drawn += AreaOf(Model->Polys->Element(i).Vertices, Model->Polys->Element(i).NumVertices);
	for (INT n = 0; n < Model->Nodes.Num(); n++)
	{
		FVector V[FPoly::MAX_VERTICES];
		for (INT v = 0; v < Model->Nodes(n).NumVertices; v++)
			V[v] = Model->Points(Model->Verts(Model->Nodes(n).VertexPoolIndex + v).PointIndex);
		InNodes += AreaOf(V, Model->Nodes(n).NumVertices);
	}
	EXPECT_NEAR(Drawn, InNodes, Drawn * 1e-5f);
	// The room and, below its floor, the pit.
	const FBox Bounds(FVector(-512, -512, -384), FVector(512, 512, 256));
	for (INT a = 0; a < 3; a++)
	{
		EXPECT_NEAR((&Model->BoundingBox.Min.X)[a], (&Bounds.Min.X)[a], 1e-2f);
		EXPECT_NEAR((&Model->BoundingBox.Max.X)[a], (&Bounds.Max.X)[a], 1e-2f);
	}

	// A node's subtree moved from its front to its back, where its solid
	// leaf was: the empty leaf left in front holds solid space, and the
	// check finds it.
	UModel* Broken = appBspKitBuildStepRoom(UObject::CreatePackage(nullptr, TEXT("StepRoomBroken")), 0, Error);
	ASSERT_NE(Broken, nullptr) << N(Error);
	INT Moved = INDEX_NONE;
	for (INT n = 0; n < Broken->Nodes.Num() && Moved == INDEX_NONE; n++)
		if (Broken->Nodes(n).Children[0] == INDEX_NONE && Broken->Nodes(n).Children[1] != INDEX_NONE)
			Moved = n;
	ASSERT_NE(Moved, INDEX_NONE);
	std::swap(Broken->Nodes(Moved).Children[0], Broken->Nodes(Moved).Children[1]);
	EXPECT_FALSE(appBspKitCheckComposite(*Broken, Regions(), Error));
	EXPECT_NE(N(Error).find("leaf holds"), std::string::npos) << N(Error);
}

TEST_F(StepRoomTest, SurvivesAPackageAndItsChecks)
{
	FString Error;
	UObject* Pkg = SaveAndLoad(Model->GetOuter(), "StepRoomSaved.krv", 127, Error);
	ASSERT_NE(Pkg, nullptr) << N(Error);
	UModel* Loaded = FindObject<UModel>(Pkg, TEXT("StepRoom"));
	ASSERT_NE(Loaded, nullptr);
	ExpectSameModel(*Model, *Loaded);
	EXPECT_TRUE(appBspKitCheckComposite(*Loaded, Regions(), Error)) << N(Error);
}

TEST_F(StepRoomTest, PointsAgreeWithTheOracle)
{
	const FComposite Oracle(Regions());
	ASSERT_TRUE(Oracle.Layout);
	UObject* Given = UObject::StaticConstructObject(AZoneInfo::StaticClass(), UObject::GetTransientPackage());
	const FVector Extents[] = {FVector(25, 25, 44), FVector(8, 8, 8), FVector(40, 10, 20)};
	FRandom Rand(201);
	const INT Count = 20000;
	INT Checked = 0, Solid = 0, Boxes = 0, BoxSolid = 0;
	for (INT i = 0; i < Count; i++)
	{
		const FVector P = Sample(Rand, i, Count);
		FLOAT Margin;
		const bool Expect = Oracle.Solid(P, Margin);
		if (Margin >= 0.1f)
		{
			FCheckResult Hit;
			ASSERT_EQ(Model->PointCheck(Hit, nullptr, P, FVector(0, 0, 0), 0), Expect ? 0 : 1)
			    << "point " << P.X << " " << P.Y << " " << P.Z;
			EXPECT_EQ(Model->PointRegion(Given, P).ZoneNumber, Expect ? 0 : 1);
			Checked++;
			Solid += Expect;
		}
		const FVector& E = Extents[i % 3];
		FLOAT BoxMargin;
		const bool ExpectBox = Oracle.BoxSolid(P, E, BoxMargin);
		if (BoxMargin < 0.5f)
			continue;
		FCheckResult Hit;
		ASSERT_EQ(Model->PointCheck(Hit, nullptr, P, E, 0), ExpectBox ? 0 : 1)
		    << "box " << E.X << " " << E.Y << " " << E.Z << " at " << P.X << " " << P.Y << " " << P.Z;
		Boxes++;
		BoxSolid += ExpectBox;
	}
	EXPECT_GT(Checked, Count * 9 / 10);
	EXPECT_GT(Solid, Checked / 10);
	EXPECT_LT(Solid, Checked * 9 / 10);
	EXPECT_GT(Boxes, Count * 3 / 4);
	EXPECT_GT(BoxSolid, Boxes / 10);
	EXPECT_LT(BoxSolid, Boxes * 9 / 10);
}

TEST_F(StepRoomTest, LinesAgreeWithTheOracle)
{
	const FComposite Oracle(Regions());
	ASSERT_TRUE(Oracle.Layout);
	// The faces the first hits land on, to see every feature was reached.
	const FLOAT NZ = 0.72f;
	struct FFeature
	{
		const char* Name;
		FVector Normal;
		FLOAT W;
		INT Hits;
	} Features[] = {
	    {"floor", FVector(0, 0, 1), -256, 0},       {"step 30 top", FVector(0, 0, 1), -226, 0},
	    {"step 40 top", FVector(0, 0, 1), -216, 0}, {"ramp top", FVector(std::sqrt(1.f - NZ * NZ), 0, NZ), 0, 0},
	    {"pit bottom", FVector(0, 0, 1), -384, 0},  {"pit wall", FVector(0, 1, 0), -100, 0},
	};
	Features[3].W = Features[3].Normal.X * -200.f + NZ * -256.f;
	FRandom Rand(202);
	const INT Count = 20000;
	INT Checked = 0, Hits = 0;
	for (INT i = 0; i < Count; i++)
	{
		const FVector S = Sample(Rand, i, Count), E = Sample(Rand, i, Count);
		FLOAT MarginS, MarginE;
		const bool StartSolid = Oracle.Solid(S, MarginS);
		Oracle.Solid(E, MarginE);
		const FVector D = E - S;
		const FLOAT Len = D.Size();
		if (MarginS < 0.5f || MarginE < 0.5f || Len < 1.f)
			continue;
		FLOAT T = 2.f, EdgeMargin = 1e30f;
		FPlane Face;
		const bool Crosses = !StartSolid && Oracle.FirstHit(S, E, T, Face, EdgeMargin);
		if (Crosses && EdgeMargin < 0.5f)
			continue;
		Checked++;
		const bool Expect = StartSolid || Crosses;
		FCheckResult Hit;
		ASSERT_EQ(Model->LineCheck(Hit, nullptr, E, S, FVector(0, 0, 0), 0, 0), Expect ? 0 : 1) << "line " << i;
		EXPECT_EQ(Model->FastLineCheck(E, S), Expect ? 0 : 1) << "line " << i;
		if (!Expect)
			continue;
		Hits++;
		if (StartSolid)
		{
			EXPECT_EQ(Hit.Time, 0.f);
			continue;
		}
		// Half a unit short of the face, on the node of the face's plane.
		EXPECT_NEAR(Hit.Time, std::fmax(0.f, T - 0.5f / Len), 2e-3f / Len * 100.f) << "line " << i;
		EXPECT_LE(Hit.Time, T);
		EXPECT_GT(Hit.Normal | (-D), 0.f);
		EXPECT_NEAR(Hit.Normal | FVector(Face), 1.f, 1e-3f) << "line " << i;
		ASSERT_TRUE(Model->Nodes.IsValidIndex(Hit.Item));
		const FPlane& NodePlane = Model->Nodes(Hit.Item).Plane;
		EXPECT_NEAR(std::fabs(FVector(NodePlane) | FVector(Face)), 1.f, 1e-4f);
		EXPECT_NEAR(NodePlane.PlaneDot(S + D * T), 0.f, 1e-2f);
		EXPECT_EQ(Hit.Primitive, Model);
		EXPECT_NEAR((Hit.Location - (S + D * Hit.Time)).Size(), 0.f, 1e-2f);
		for (FFeature& F : Features)
			if ((F.Normal | FVector(Face)) > 0.9999f && std::fabs(Face.W - F.W) < 0.01f)
				F.Hits++;
	}
	EXPECT_GT(Checked, Count * 3 / 4);
	EXPECT_GT(Hits, Checked / 4);
	for (const FFeature& F : Features)
		EXPECT_GT(F.Hits, 0) << F.Name;
}

TEST_F(StepRoomTest, SweptBoxesAgreeWithTheOracle)
{
	const FComposite Oracle(Regions());
	ASSERT_TRUE(Oracle.Layout);
	const FVector Extents[] = {FVector(25, 25, 44), FVector(8, 8, 8), FVector(40, 10, 20)};
	FRandom Rand(203);
	const INT Count = 20000;
	INT Checked = 0, Hits = 0, PitHits = 0;
	for (INT i = 0; i < Count; i++)
	{
		const FVector& Ext = Extents[i % 3];
		const FVector S = Sample(Rand, i, Count), E = Sample(Rand, i, Count);
		const FVector D = E - S;
		const FLOAT Len = D.Size();
		FLOAT StartMargin;
		if (Len < 10.f || Oracle.BoxSolid(S, Ext, StartMargin))
			continue;
		FLOAT T = 2.f, Margin = 0.f;
		FVector Contact;
		const bool Expect = Oracle.SweptHit(S, E, Ext, T, Margin, &Contact);
		// Starts against a face, contacts at the ends and contacts just past
		// the end, which the check pulls back into the segment (up to 4
		// units), are left to the edge cases.
		const FLOAT Pull = std::fmin(std::fmax(0.1f, 0.1f / Len), 4.f / Len);
		if (Margin < 1.f || T < 0.01f || (T > 0.99f && T < 1.f + Pull + 0.01f))
			continue;
		Checked++;
		FCheckResult Hit;
		const INT Got = Model->LineCheck(Hit, nullptr, E, S, Ext, 0, 0);
		ASSERT_EQ(Got, Expect ? 0 : 1) << "sweep " << i << " of " << Ext.X << " " << Ext.Y << " " << Ext.Z << " from "
		                               << S.X << " " << S.Y << " " << S.Z << " to " << E.X << " " << E.Y << " " << E.Z
		                               << " oracle time " << T << " got " << Hit.Time;
		if (!Expect)
			continue;
		Hits++;
		const FVector At = S + D * T;
		PitHits += At.X > 150.f && At.X < 350.f && At.Y > -100.f && At.Y < 100.f && At.Z - Ext.Z < -256.f;
		// Pulled back a tenth of the segment, at least 0.1 and at most 4
		// units; the hull boxes' faces stand up to 0.1 off the cells, which
		// along the sweep is 0.1 over the cosine of the face the check hit,
		// or of the one the oracle hit when a face so moved loses to it.
		const FLOAT Along = std::fmin(std::fabs(Hit.Normal | D), std::fabs(Contact | D)) + 1e-6f;
		EXPECT_NEAR(Hit.Time, std::fmax(0.f, T - Pull), 0.25f / Along + 1e-4f) << "sweep " << i;
		EXPECT_NEAR(Hit.Normal.Size(), 1.f, 1e-3f);
		EXPECT_GT(Hit.Normal | (-D), 0.f);
	}
	EXPECT_GT(Checked, Count / 4);
	EXPECT_GT(Hits, Checked / 4);
	EXPECT_GT(PitHits, 0);
}
