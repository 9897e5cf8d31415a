// Projectors: the projection volume and its transforms, the collision
// primitive's box and line checks, the attachment record's keep rule and
// reference counts, attaching to BSP floors and actors, and the static-mesh
// clipper.
#include "WorldTestSupport.h"

#include "ZrProjector.h"
#include "ZrShadowBitmap.h"
#include "ZrTriangleClipper.h"
#include "ZrNullRenderInterface.h"
#include "ZrCanvasUtil.h"
#include "ZrProjectorBatch.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>
#include <tuple>
#include <algorithm>

using namespace ZrWorldTest;

namespace
{
// Fixture for projectors in the test world. It clears the global client, saves the global time,
// and builds projectors whose volumes have round numbers that the tests can check by hand.
class ProjectorTest : public FWorldTest
{
protected:
	UClient* SavedClient = nullptr;
	DOUBLE SavedTime = 0.0;

	void SetUp() override
	{
		FWorldTest::SetUp();
		// No client: projectors attach whatever the settings.
		SavedClient = UTexture::__Client;
		// This pointer and the time below are process-wide, so both are saved here and put back in
		// TearDown; otherwise later tests would run with them changed.
		UTexture::__Client = nullptr;
		SavedTime = GCurrentTime;
	}
	void TearDown() override
	{
		// The globals go back before the base class takes the world down, the reverse of the order
		// in SetUp.
		UTexture::__Client = SavedClient;
		GCurrentTime = SavedTime;
		FWorldTest::TearDown();
	}
	UTexture* Texture(INT U, INT V)
	{
		// Only the two sizes are filled in, since the projection rectangle is derived from them.
		// The texture has no pixel data.
		UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		T->USize = U;
		T->VSize = V;
		return T;
	}
	// With the defaults the rectangle reaches 256 / 2 = 128 units each way and the volume is 1000
	// deep. A field of view of 0 means orthographic. The projector comes back without matrices or
	// a record: the caller must run CalcMatrix or Attach.
	AProjector* Projector(const FVector& Where, const FRotator& Rot, INT U = 256, INT V = 256, INT Fov = 0)
	{
		AProjector* P = static_cast<AProjector*>(Level->SpawnActor(AProjector::StaticClass(), NAME_None, Where, Rot));
		// EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot be used
		// in a function that returns a pointer.
		EXPECT_NE(P, nullptr);
		P->DrawScale = 1.f;
		P->ProjectedMaterial = Texture(U, V);
		P->FieldOfView = Fov;
		P->TraceDistance = 1000;
		return P;
	}
	static void ExpectNear(const FVector& A, const FVector& B, FLOAT Tol = 0.01f)
	{
		EXPECT_NEAR(A.X, B.X, Tol);
		EXPECT_NEAR(A.Y, B.Y, Tol);
		EXPECT_NEAR(A.Z, B.Z, Tol);
	}
	// X and Y are texture coordinates straight away for an orthographic projector. With a field of
	// view they must first be divided by Z, as the perspective test does.
	static FVector Project(const AProjector* P, const FVector& Point)
	{
		return P->ProjectionTransform.TransformFVector(Point);
	}
};

/*-----------------------------------------------------------------------------
    The projection volume.
-----------------------------------------------------------------------------*/

TEST_F(ProjectorTest, OrthographicVolumeCornersAndTexturePlacement)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	P->CalcMatrix();
	// Corners run top left, top right, bottom right, bottom left as the projector sees them, with
	// -y as left. Entries 4 to 7 repeat that order at the far end, 1000 units along +x.
	const FVector Near[4] = {{0, -128, 128}, {0, 128, 128}, {0, 128, -128}, {0, -128, -128}};
	for (INT i = 0; i < 4; i++)
	{
		ExpectNear(P->VolumeCorners[i], Near[i]);
		ExpectNear(P->VolumeCorners[4 + i], Near[i] + FVector(1000, 0, 0));
	}
	const FVector Centre = Project(P, FVector(500, 0, 0));
	// A point on the axis lands in the middle of the texture, and Z carries its distance along the
	// projection, here 500.
	EXPECT_NEAR(Centre.X, 0.5f, 1e-5f);
	EXPECT_NEAR(Centre.Y, 0.5f, 1e-5f);
	EXPECT_NEAR(Centre.Z, 500.f, 1e-3f);
	// Left to right and top to bottom across the rectangle.
	const FVector TopLeft = Project(P, FVector(10, -128, 128));
	EXPECT_NEAR(TopLeft.X, 0.f, 1e-5f);
	EXPECT_NEAR(TopLeft.Y, 0.f, 1e-5f);
	ExpectNear(P->VolumeBox.Min, FVector(0, -128, -128));
	ExpectNear(P->VolumeBox.Max, FVector(1000, 128, 128));
	// Every side plane faces in: the axis is inside all six.
	for (INT i = 0; i < 6; i++)
		EXPECT_GT(P->VolumePlanes[i].PlaneDot(FVector(500, 0, 0)), 0.f) << "plane " << i;
}

TEST_F(ProjectorTest, RotatingProjectorsEncloseEveryTurn)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	// A square that turns about its axis sweeps a circle through its corners, so the half size
	// grows from 128 to 128 * sqrt(2) = 181.02.
	P->Physics = PHYS_Rotating;
	P->CalcMatrix();
	for (INT i = 0; i < 4; i++)
	{
		EXPECT_NEAR(appFabs(P->VolumeCorners[i].Y), 181.02f, 0.01f);
		EXPECT_NEAR(appFabs(P->VolumeCorners[i].Z), 181.02f, 0.01f);
	}
	// Its tick recomputes the transforms from the new rotation.
	P->Rotation = FRotator(0, 16384, 0);
	// 16384 is a quarter of the 65536 units in a full turn, so +x becomes +y. CalcMatrix is not
	// called again here: the tick alone has to bring the transforms up to date.
	P->TickSpecial(0.1f);
	ExpectNear(P->Direction(), FVector(0, 1, 0), 1e-4f);
	EXPECT_NEAR(Project(P, FVector(0, 500, 0)).Z, 500.f, 1e-2f);
}

TEST_F(ProjectorTest, PerspectiveVolumeHasItsApexBehindTheRectangle)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0), 256, 256, 90);
	P->CalcMatrix();
	// Half of 90 degrees has a tangent of 1, so the apex lies 128 / 1 = 128 units behind the
	// rectangle. The four side planes, numbers 1 to 4, all pass through it.
	const FVector Apex(-128, 0, 0);
	for (INT i = 1; i <= 4; i++)
		EXPECT_NEAR(P->VolumePlanes[i].PlaneDot(Apex), 0.f, 1e-2f) << "side plane " << i;
	for (INT i = 0; i < 4; i++)
	{
		const FVector Ray = P->VolumeCorners[4 + i] - P->VolumeCorners[i];
		// The length 1000 / cos(45 degrees) = 1414.2 is measured along the slanted corner edge,
		// not along the axis.
		EXPECT_NEAR(Ray.Size(), 1000.f / std::cos(PI / 4), 0.05f);
		ExpectNear(Ray.SafeNormal(), (P->VolumeCorners[i] - Apex).SafeNormal(), 1e-4f);
	}
	// After the divide the near rectangle spans 0..1.
	const FVector Edge = Project(P, FVector(0, 128, 0));
	EXPECT_NEAR(Edge.X / Edge.Z, 1.f, 1e-4f);
	EXPECT_NEAR(Edge.Y / Edge.Z, 0.5f, 1e-4f);
	// A 128 x 256 material: both axes follow U.
	AProjector* Tall = Projector(FVector(0, 0, 0), FRotator(0, 0, 0), 128, 256, 90);
	// Half of U = 128 is 64, so z = -64 is the bottom edge and gives 1. Had the height followed V
	// = 256, the same point would have given 0.75.
	Tall->CalcMatrix();
	const FVector Up = Project(Tall, FVector(0, 0, -64));
	EXPECT_NEAR(Up.Y / Up.Z, 1.f, 1e-4f);
	// An angle outside 1..179 is kept to it.
	AProjector* Wide = Projector(FVector(0, 0, 0), FRotator(0, 0, 0), 256, 256, 400);
	// The 400 degrees are brought into range before the apex distance is worked out, so all eight
	// corners stay finite numbers.
	Wide->CalcMatrix();
	for (INT i = 0; i < 8; i++)
		EXPECT_TRUE(appIsFinite(Wide->VolumeCorners[i]));
}

TEST_F(ProjectorTest, GradientNeedsABitmapTallerThanTwoTexels)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	P->bUseGradient = 1;
	P->GradientBitmap = Texture(1, 2);
	// The identity is a marker: it must still be there after CalcMatrix, which shows that a bitmap
	// two texels high leaves the gradient transform untouched.
	P->GradientTransform = FMatrix::Identity;
	P->CalcMatrix();
	EXPECT_EQ(P->GradientTransform, FMatrix::Identity) << "H = 2 divides by zero";
	P->GradientBitmap = Texture(1, 10);
	P->CalcMatrix();
	// One texel into the bitmap at the near plane, one short at the far end.
	EXPECT_NEAR(P->GradientTransform.TransformFVector(FVector(0, 0, 0)).Y, 0.1f * 0.8f, 1e-4f);
	// At depth d the coordinate is (d / 1000 + 0.1) * 0.8, so it runs from 0.08 at the near plane
	// to 0.88 at the far one and stays within 0..1.
	EXPECT_NEAR(P->GradientTransform.TransformFVector(FVector(1000, 0, 0)).Y, 1.1f * 0.8f, 1e-4f);
	// The gradient runs along one axis only, so the other coordinate is 0 at this depth too.
	EXPECT_EQ(P->GradientTransform.TransformFVector(FVector(300, 0, 0)).X, 0.f);
}

/*-----------------------------------------------------------------------------
    The collision primitive.
-----------------------------------------------------------------------------*/

TEST_F(ProjectorTest, PointAndLineChecksAgainstTheVolume)
{
	// The checks of a primitive return 0 for a hit and 1 for a miss, so the expected values below
	// read the other way round from a truth value.
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	P->CalcMatrix();
	UPrimitive* Prim = P->GetPrimitive();
	ASSERT_EQ(Prim, GProjectorPrimitive);
	FCheckResult Hit;
	// The volume ends at z = 128. At z = 200 an extent of 80 reaches down to 120 and touches it,
	// while an extent of 10 stops at 190. On the axis, 1100 - 10 = 1090 is still past the far
	// plane at 1000.
	struct
	{
		FVector Location, Extent;
		INT Expected;
	} Points[] = {
	    {{500, 0, 0}, {0, 0, 0}, 0},
	    // Touching only through its extent.
	    {{500, 0, 200}, {10, 10, 80}, 0},
	    {{500, 0, 200}, {10, 10, 10}, 1},
	    // Beyond the far plane.
	    {{1100, 0, 0}, {10, 10, 10}, 1},
	};
	for (const auto& C : Points)
		EXPECT_EQ(Prim->PointCheck(Hit, P, C.Location, C.Extent, 0), C.Expected)
		    << C.Location.X << "," << C.Location.Z;
	EXPECT_EQ(Prim->PointCheck(Hit, P, FVector(500, 0, 0), FVector(0, 0, 0), 0), 0);
	EXPECT_EQ(Hit.Actor, P);
	ExpectNear(Hit.Normal, FVector(1, 0, 0));
	// A rotating volume's planes accept points its box does not.
	AProjector* R = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	// CalcMatrix has to come first, since it would rewrite the planes. Each plane is then replaced
	// by one with a zero normal and W = -1, whose plane distance is 1 for any point. Only the
	// bounding box is left to reject z = 140.
	R->CalcMatrix();
	for (INT i = 0; i < 6; i++)
		R->VolumePlanes[i] = FPlane(0, 0, 0, -1);
	EXPECT_EQ(Prim->PointCheck(Hit, R, FVector(500, 0, 140), FVector(0, 0, 0), 0), 1);
	// Not a projector: never a hit.
	EXPECT_EQ(Prim->PointCheck(Hit, Info, FVector(500, 0, 0), FVector(0, 0, 0), 0), 1);

	FCheckResult Line;
	// The end point comes before the start point in this call. The line therefore drops from z =
	// 500 to z = 0 and enters the volume at z = 128, after 372 of 500 units: time 0.744, with the
	// normal pointing up.
	EXPECT_EQ(Prim->LineCheck(Line, P, FVector(500, 0, 0), FVector(500, 0, 500), FVector(0, 0, 0), 0, 0), 0);
	EXPECT_NEAR(Line.Time, (500.f - 128.f) / 500.f, 1e-3f);
	ExpectNear(Line.Normal, FVector(0, 0, 1), 1e-3f);
	// Starting inside: a hit at the start facing back along the line.
	EXPECT_EQ(Prim->LineCheck(Line, P, FVector(900, 0, 0), FVector(500, 0, 0), FVector(0, 0, 0), 0, 0), 0);
	// The line runs from x = 500 to x = 900. Its start is already inside, so there is no surface
	// to report and the normal is the reversed direction, -x.
	EXPECT_EQ(Line.Time, 0.f);
	ExpectNear(Line.Normal, FVector(-1, 0, 0));
	// A point outside.
	EXPECT_EQ(Prim->LineCheck(Line, P, FVector(500, 0, 500), FVector(500, 0, 500), FVector(0, 0, 0), 0, 0), 1);
	// The line that hit above misses when it has no owner: the null actor is answered with a miss
	// and not read.
	EXPECT_EQ(Prim->LineCheck(Line, nullptr, FVector(500, 0, 0), FVector(500, 0, 500), FVector(0, 0, 0), 0, 0), 1);
	// Traces that ask for projectors find one.
	EXPECT_TRUE(P->ShouldTrace(nullptr, TRACE_HitProjectors));
}

/*-----------------------------------------------------------------------------
    The record: keep rule, attach, detach, abandon.
-----------------------------------------------------------------------------*/

TEST_F(ProjectorTest, KeepRuleOfAnExpiringRecord)
{
	// Equality goes two ways here: an age of exactly one second keeps a record, but a time equal
	// to the expiry drops it. A last seen time of 0 means not seen yet and is not taken as an age
	// of ten seconds.
	struct
	{
		DOUBLE Expiry, LastSeen, Now;
		UBOOL bDrawable;
		UBOOL Kept;
	} Cases[] = {
	    {0.0, 0.0, 50.0, 0, 1},     // never expires: kept even when not drawn
	    {100.0, 9.0, 10.0, 1, 1},   // unseen for exactly one second
	    {100.0, 9.0, 10.001, 1, 0}, // a moment longer
	    {100.0, 0.0, 10.0, 1, 1},   // never seen yet
	    {100.0, 9.5, 10.0, 0, 0},   // projections switched off
	    {10.0, 9.5, 10.0, 1, 0},    // expired
	};
	for (const auto& C : Cases)
	{
		FProjectorRenderInfo R;
		R.ExpiryTime = C.Expiry;
		R.LastSeenTime = C.LastSeen;
		EXPECT_EQ(R.Keep(C.Now, C.bDrawable), C.Kept) << C.Expiry << " " << C.LastSeen << " " << C.Now;
		// Keep also writes: a record that stays is stamped with the current time, which restarts
		// its one-second allowance. A refused record keeps its old stamp.
		EXPECT_EQ(R.LastSeenTime, C.Kept ? C.Now : C.LastSeen);
	}
	// The fade over the last second.
	FProjectorRenderInfo R;
	// The time left is measured from when the record was last seen, not from the global clock:
	// 10.5 - 10.0 leaves 0.5 of the last second.
	R.ExpiryTime = 10.5;
	R.LastSeenTime = 10.0;
	EXPECT_FLOAT_EQ(R.TimeFade(), 0.5f);
	R.FadeInDuration = 2.f;
	// Fade-in does use the global clock. One second of a two-second fade gives 0.5, which is
	// multiplied by the fade-out of 0.5 to make 0.25.
	R.AttachTime = GCurrentTime - 1.0;
	EXPECT_FLOAT_EQ(R.TimeFade(), 0.25f);
}

TEST_F(ProjectorTest, AttachMakesOneRecordAndDetachLetsItExpire)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	// Without BSP pieces the projector is the sole holder of its record, so the counts below can
	// be exact.
	P->bAttachBsp = 0;
	// Without a material there is no record, and nothing else does anything.
	UMaterial* Material = P->ProjectedMaterial;
	P->ProjectedMaterial = nullptr;
	P->Attach(0.f);
	EXPECT_EQ(P->RenderInfo, nullptr);
	// Both calls must cope with a projector that has no record.
	P->Detach(1);
	P->Abandon();
	// The material is back before the server case, so the net mode alone is what stops the attach
	// there.
	P->ProjectedMaterial = Material;
	// A dedicated server never projects.
	Info->NetMode = NM_DedicatedServer;
	P->Attach(0.f);
	EXPECT_EQ(P->RenderInfo, nullptr);
	Info->NetMode = NM_Standalone;

	GCurrentTime = 42.0;
	P->bIncludeBackFaces = 1;
	P->Attach(0.5f);
	FProjectorRenderInfo* R = P->RenderInfo;
	ASSERT_NE(R, nullptr);
	EXPECT_EQ(R->ReferenceCount, 1);
	EXPECT_EQ(R->Projector, P);
	EXPECT_EQ(R->Material, Material);
	EXPECT_EQ(R->AttachTime, 42.0);
	EXPECT_EQ(R->FadeInDuration, 0.5f);
	// The whole flag word is compared, so the back-face option must set its own bit and no other.
	EXPECT_EQ(R->RenderFlags, DWORD(PRI_BackFaces));
	// The volume runs from 0 to 1000 in x and 128 each way in y and z; its centre and half sizes
	// follow from that.
	ExpectNear(R->VolumeCenter, FVector(500, 0, 0));
	ExpectNear(R->VolumeExtent, FVector(500, 128, 128));

	// Attaching again lets the held record go first.
	R->AddReference(); // a holder
	// The projector gives up its reference to the first record and makes a new one. The reference
	// taken just above brings the count to 2, so one remains and R can still be read.
	P->Attach(0.f);
	EXPECT_NE(P->RenderInfo, R);
	EXPECT_EQ(R->ReferenceCount, 1);
	EXPECT_EQ(R->Projector, nullptr);
	// An expiry of 0 stands for a record that never expires, so detaching at level time 0 has to
	// store a value below it. With -1 the record has already lapsed.
	EXPECT_EQ(R->ExpiryTime, -1.0) << "detached at level time 0";
	R->RemoveReference();

	// At a later time the expiry is the level time.
	Info->TimeSeconds = 7.f;
	FProjectorRenderInfo* Second = P->RenderInfo;
	Second->AddReference();
	Second->LastSeenTime = 6.0;
	// Detaching sets the expiry but leaves the last seen time alone.
	P->Detach(0);
	EXPECT_EQ(Second->ExpiryTime, 7.0);
	EXPECT_EQ(Second->LastSeenTime, 6.0);
	// Seen exactly one second ago, the record would pass the age rule; it goes because its expiry
	// of 7.0 equals the current time.
	EXPECT_FALSE(Second->Keep(7.0, 1));
	// The projector let go in Detach, so this is the last reference. The record must not be used
	// after it.
	Second->RemoveReference();
}

TEST_F(ProjectorTest, DynamicRecordsJoinTheLevelList)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	P->bRenderDynamically = 1;
	// BSP attachment is switched on deliberately: dynamic rendering has to override it, which the
	// empty node lists below confirm.
	P->bAttachBsp = 1;
	P->Attach(0.f);
	ASSERT_NE(P->RenderInfo, nullptr);
	// One reference belongs to the projector and one to the level's list.
	EXPECT_EQ(P->RenderInfo->ReferenceCount, 2);
	ASSERT_EQ(Level->ProjectorInfos.Num(), 1);
	EXPECT_EQ(Level->ProjectorInfos(0), P->RenderInfo);
	for (INT i = 0; i < Room->Nodes.Num(); i++)
		EXPECT_EQ(Room->Nodes(i).Projectors.Num(), 0) << "nothing else receives it";
	FProjectorRenderInfo* R = P->RenderInfo;
	P->Detach(1);
	EXPECT_EQ(R->ReferenceCount, 1);
	// The list holds plain pointers, so emptying it gives back no reference. That is done by hand
	// on the next line, after the pointer has left the list.
	Level->ProjectorInfos.Empty();
	R->RemoveReference();
}

TEST_F(ProjectorTest, AbandonedRecordsKeepTheirExpiry)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	P->bAttachBsp = 0;
	P->Attach(0.f);
	// AddReference returns the record, so the extra holder can be taken in one expression. It
	// keeps R readable after the projector lets go.
	FProjectorRenderInfo* R = P->RenderInfo->AddReference();
	Info->TimeSeconds = 3.f;
	// The sum is rounded to FLOAT, the precision of the level time, and then widened. 3 + 2 is
	// exact, so the comparison with 5.0 below can be exact too.
	R->ExpiryTime = DOUBLE(FLOAT(Info->TimeSeconds + 2.f));
	// Where Detach would move the expiry to the level time of 3, Abandon leaves it at 5. It cuts
	// the link to the projector and drops the projector's reference.
	P->Abandon();
	EXPECT_EQ(P->RenderInfo, nullptr);
	EXPECT_EQ(R->Projector, nullptr);
	EXPECT_EQ(R->ExpiryTime, 5.0);
	EXPECT_EQ(R->ReferenceCount, 1);
	// What drawing reads stays with the record.
	ExpectNear(R->Direction, FVector(1, 0, 0));
	// The record has its own copy of these values, so it can still be drawn after its projector
	// pointer is null.
	EXPECT_EQ(R->TraceDistance, 1000.f);
	R->RemoveReference();
}

TEST_F(ProjectorTest, ActorsHoldARecordOnce)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	P->bAttachBsp = 0;
	P->Attach(0.f);
	AActor* A = PlaceActor(FVector(300, 0, 0), 0);
	A->AttachProjector(P);
	A->AttachProjector(P);
	ASSERT_EQ(A->Projectors.Num(), 1);
	// The projector holds one reference and the actor one; the repeated attach added neither an
	// entry nor a reference.
	EXPECT_EQ(P->RenderInfo->ReferenceCount, 2);
	// A lapsed record goes when the next projector attaches.
	FProjectorRenderInfo* Old = new FProjectorRenderInfo;
	// Expiry 1.0 is behind the level time of 2 set below. Once the next attach has dropped this
	// record it may be freed, so the later check compares its address and does not read it.
	Old->ExpiryTime = 1.0;
	A->Projectors.AddItem(Old->AddReference());
	Info->TimeSeconds = 2.f;
	AProjector* Q = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	Q->bAttachBsp = 0;
	Q->Attach(0.f);
	A->AttachProjector(Q);
	EXPECT_EQ(A->Projectors.FindItemIndex(Old), INDEX_NONE);
	EXPECT_EQ(A->Projectors.Num(), 2);
	// Detaching an actor that does not hold the record changes nothing.
	AActor* B = PlaceActor(FVector(300, 50, 0), 0);
	// B never received the record. If its reference were dropped here all the same, the count
	// would fall to 1 while A still holds an entry.
	B->DetachProjector(P);
	EXPECT_EQ(P->RenderInfo->ReferenceCount, 2);
	A->DetachProjector(P);
	EXPECT_EQ(P->RenderInfo->ReferenceCount, 1);
	EXPECT_EQ(A->Projectors.Num(), 1);
	// A non-colliding attachment shares its base's projections.
	B->Base = A;
	// B hands projections to its base while it does not collide, accepts projectors and has a
	// colliding base. Switching the acceptance off is enough to make B its own base again.
	B->bCollideActors = 0;
	B->bAcceptsProjectors = 1;
	A->bCollideActors = 1;
	EXPECT_EQ(B->GetProjectorBase(), A);
	B->bAcceptsProjectors = 0;
	EXPECT_EQ(B->GetProjectorBase(), B);
}

TEST_F(ProjectorTest, TheSectorWalkClampsToTheTerrain)
{
	// Sectors of 16 quads on a 2 x 2 grid; a box from -5 to 20 in x.
	TArray<FProjectorSectorSpan> Spans;
	// The x range ends in sector 1 at quad 20 - 16 = 4, and -5 is raised to 0. The y range reaches
	// 40, which falls in row 2 of a grid with rows 0 and 1. Two columns by two rows give four
	// spans, with x running fastest.
	appForProjectorSectors(-5, 3, 20, 40, 16, 2, 2, 16, 16, [&](const FProjectorSectorSpan& S) { Spans.AddItem(S); });
	ASSERT_EQ(Spans.Num(), 4);
	EXPECT_EQ(Spans(0).SectorX, 0);
	EXPECT_EQ(Spans(0).X0, 0) << "from quad 0";
	EXPECT_EQ(Spans(0).X1, 15);
	EXPECT_EQ(Spans(1).SectorX, 1);
	EXPECT_EQ(Spans(1).X0, 0);
	EXPECT_EQ(Spans(1).X1, 4);
	EXPECT_EQ(Spans(2).SectorY, 1);
	EXPECT_EQ(Spans(2).Y1, 15) << "row 2 lies outside and is skipped";
	Spans.Empty();
	// The box starts at quad 40 and the terrain ends at 32, so the callback must not run at all.
	appForProjectorSectors(40, 40, 50, 50, 16, 2, 2, 16, 16, [&](const FProjectorSectorSpan& S) { Spans.AddItem(S); });
	EXPECT_EQ(Spans.Num(), 0);
}

/*-----------------------------------------------------------------------------
    BSP.
-----------------------------------------------------------------------------*/

TEST_F(ProjectorTest, ADecalOnTheFloorIsClippedToItsVolume)
{
	// Straight down onto the floor at z = -256.
	AProjector* P = Projector(FVector(0, 0, -100), FRotator(-16384, 0, 0), 64, 64);
	// The floor is 156 units below the projector, well within the trace distance of 400, and the
	// pitch of -16384 is a quarter turn downwards.
	P->bAttachBsp = 1;
	P->bClipBsp = 1;
	P->TraceDistance = 400;
	P->Attach(0.f);
	ASSERT_NE(P->RenderInfo, nullptr);
	// The floor may be split over several nodes, each with its own piece, so the pieces are
	// counted and no fixed number is assumed.
	INT Pieces = 0;
	for (INT i = 0; i < Room->Nodes.Num(); i++)
		for (FStaticProjectorInfo* S : Room->Nodes(i).Projectors)
		{
			Pieces++;
			EXPECT_EQ(S->RenderInfo, P->RenderInfo);
			EXPECT_GE(S->Vertices.Num(), 3);
			for (const FStaticProjectorVertex& V : S->Vertices)
			{
				EXPECT_NEAR(V.Position.Z, -256.f, 0.01f);
				// At scale 1 a 64-texel side reaches 32 units each way, so a clipped vertex lies
				// well within this bound.
				EXPECT_LE(appFabs(V.Position.X), 64.f);
				EXPECT_LE(appFabs(V.Position.Y), 64.f);
				EXPECT_NEAR(V.Attenuation, 1.f, 1e-4f) << "the floor faces it squarely";
			}
		}
	EXPECT_GE(Pieces, 1);
	// Each piece holds a reference of its own, beside the projector's one.
	EXPECT_EQ(P->RenderInfo->ReferenceCount, 1 + Pieces);
	// Detached, each piece lapses when its node is next attached to.
	FProjectorRenderInfo* R = P->RenderInfo;
	R->AddReference();
	P->Detach(1);
	// Releasing the pieces by hand gives back their references. Detach already gave back the
	// projector's, so the test's own is the one left.
	Room->ReleaseProjectors();
	EXPECT_EQ(R->ReferenceCount, 1);
	R->RemoveReference();
}

TEST_F(ProjectorTest, APolygonBehindOnePlaneLeavesNothing)
{
	// A volume hanging in the air, far from every wall.
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(-16384, 0, 0), 64, 64);
	// Attach only builds the record and the planes here. The loop below then offers each node to
	// the clipper directly, whether or not the volume could reach it.
	P->bAttachBsp = 0;
	// The volume ends at z = -50, far above the floor at -256, so clipping leaves nothing of any
	// polygon and no node may keep an entry or a reference.
	P->TraceDistance = 50;
	P->Attach(0.f);
	for (INT i = 0; i < Room->Nodes.Num(); i++)
		Room->AttachProjector(i, P->RenderInfo, P->VolumePlanes);
	for (INT i = 0; i < Room->Nodes.Num(); i++)
		EXPECT_EQ(Room->Nodes(i).Projectors.Num(), 0);
	EXPECT_EQ(P->RenderInfo->ReferenceCount, 1);
	// Without clipping every node keeps its whole polygon.
	Room->AttachProjector(0, P->RenderInfo, nullptr);
	// Null planes mean no clipping, so distance no longer matters. A node with fewer than three
	// vertices has no polygon and still gets nothing.
	EXPECT_EQ(Room->Nodes(0).Projectors.Num(), Room->Nodes(0).NumVertices >= 3 ? 1 : 0);
}

/*-----------------------------------------------------------------------------
    The static-mesh clipper.
-----------------------------------------------------------------------------*/

class ProjectorClipperTest : public ProjectorTest
{
protected:
	// P supplies the record that the clipper reads; Out collects the pieces, which the fixture
	// owns until TearDown.
	AProjector* P = nullptr;
	TArray<FStaticProjectorInfo*>* Out = nullptr;

	void SetUp() override
	{
		ProjectorTest::SetUp();
		Out = new TArray<FStaticProjectorInfo*>;
		// Orthographic, facing +x, a 256 x 256 square from the origin.
		P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
		// The options are set before Attach because the clipper works from the record. A later
		// test switches clipping off on the record itself.
		P->bAttachBsp = 0;
		P->bClipStaticMeshes = 1;
		P->Attach(0.f);
	}
	void TearDown() override
	{
		// Each piece is released before its array is deleted, and both before the base class takes
		// down the world with the projector in it.
		for (FStaticProjectorInfo* S : *Out)
			S->Release();
		delete Out;
		ProjectorTest::TearDown();
	}
	// One triangle in the plane x = 100, facing the projector.
	void Clip(const FVector& A, const FVector& B, const FVector& C)
	{
		// The clipper does its work in the constructor and appends to Out, so the local arrays
		// need to live only as long as this call. The normals point along -x, against the
		// projection, so the triangle counts as lit.
		TArray<FVector> Positions, Normals;
		for (const FVector& V : {A, B, C})
		{
			Positions.AddItem(V);
			Normals.AddItem(FVector(-1, 0, 0));
		}
		TArray<_WORD> Tri;
		Tri.AddItem(0);
		Tri.AddItem(1);
		Tri.AddItem(2);
		FTriangleClipper Clipper(P->RenderInfo, Positions, Normals, Tri, *Out);
	}
};

TEST_F(ProjectorClipperTest, TheToleranceKeepsANearlyInsideVertex)
{
	// U = -0.0005 (a hair outside the left edge) counts as inside.
	const FLOAT Y = -128.f - 0.0005f * 256.f;
	// Y is -128.128, so U = -0.128 / 256 = -0.0005. Three vertices and three indices afterwards
	// show that no edge was cut.
	Clip(FVector(100, Y, 0), FVector(100, 0, 100), FVector(100, 0, -100));
	ASSERT_EQ(Out->Num(), 1);
	EXPECT_EQ((*Out)(0)->Indices.Num(), 3);
	EXPECT_EQ((*Out)(0)->Vertices.Num(), 3);
}

TEST_F(ProjectorClipperTest, OnePlaneMakesTwoTriangles)
{
	// The first vertex lies left of the rectangle: a quadrilateral remains.
	Clip(FVector(100, -200, 0), FVector(100, 0, 100), FVector(100, 0, -100));
	// The vertex at y = -200 is cut off. Its two edges cross y = -128 and give two new vertices,
	// which with the two kept ones make four: two triangles, six indices.
	ASSERT_EQ(Out->Num(), 1);
	ASSERT_EQ((*Out)(0)->Indices.Num(), 6);
	EXPECT_EQ((*Out)(0)->Vertices.Num(), 4);
	EXPECT_EQ((*Out)(0)->Indices(0), (*Out)(0)->Indices(3)) << "a fan around the first vertex";
	for (const FStaticProjectorVertex& V : (*Out)(0)->Vertices)
		EXPECT_GE(V.Position.Y, -128.01f);
}

TEST_F(ProjectorClipperTest, FarOutsideOrUnclippedTriangles)
{
	// Wholly beyond the far distance: skipped.
	Clip(FVector(1100, 0, 0), FVector(1100, 10, 0), FVector(1100, 0, 10));
	EXPECT_EQ(Out->Num(), 0);
	// Facing away: no light, skipped.
	TArray<FVector> Positions, Normals;
	// Built by hand because the helper fixes its normals along -x. These point along +x, the way
	// the projector looks, so no light falls on the triangle.
	Positions.AddItem(FVector(100, 0, 0));
	Positions.AddItem(FVector(100, 10, 0));
	Positions.AddItem(FVector(100, 0, 10));
	for (INT i = 0; i < 3; i++)
		Normals.AddItem(FVector(1, 0, 0));
	TArray<_WORD> Tri;
	Tri.AddItem(0);
	Tri.AddItem(1);
	Tri.AddItem(2);
	{
		FTriangleClipper Clipper(P->RenderInfo, Positions, Normals, Tri, *Out);
	}
	EXPECT_EQ(Out->Num(), 0);
	// Clipping off: a crossing triangle is kept whole.
	P->RenderInfo->bClipStaticMeshes = 0;
	// The triangle that was cut into a quadrilateral in the test before. With clipping off it
	// keeps its three vertices, and the first still lies at y = -200.
	Clip(FVector(100, -200, 0), FVector(100, 0, 100), FVector(100, 0, -100));
	ASSERT_EQ(Out->Num(), 1);
	EXPECT_EQ((*Out)(0)->Vertices.Num(), 3);
	EXPECT_NEAR((*Out)(0)->Vertices(0).Position.Y, -200.f, 1e-4f);
}

TEST_F(ProjectorClipperTest, ThePerspectiveNearPlaneAndVertexIds)
{
	FProjectorRenderInfo* R = P->RenderInfo;
	FTriangleClipper::FUnclippedVertex V{};
	TArray<FVector> None;
	TArray<_WORD> NoTris;
	// With no triangles the constructor only sets up its distances, which leaves the object free
	// for direct calls on a single vertex.
	FTriangleClipper Clipper(R, None, None, NoTris, *Out);
	EXPECT_EQ(Clipper.NearDistance, 0.f);
	EXPECT_EQ(Clipper.FarDistance, 1000.f);
	// Each bit names one side: 1 and 2 for U below and above, 4 and 8 for V, 16 for near, 32 for
	// far. They add up, so a point outside left, top and far gets 1 + 4 + 32 = 37. An overshoot of
	// 0.0015 is past the tolerance that accepted 0.0005.
	struct
	{
		FVector Projected;
		BYTE Code;
	} Codes[] = {{{0.5f, 0.5f, 10}, 0},     {{-0.0015f, 0.5f, 10}, 1}, {{1.0015f, 0.5f, 10}, 2},
	             {{0.5f, -0.5f, 10}, 4},    {{0.5f, 1.5f, 10}, 8},     {{0.5f, 0.5f, -1}, 16},
	             {{0.5f, 0.5f, 1001}, 32},  {{-1, -1, 2000}, 1 | 4 | 32}};
	for (const auto& C : Codes)
	{
		V.Projected = C.Projected;
		Clipper.CalculateClipCode(V);
		EXPECT_EQ(V.ClipCode, C.Code) << C.Projected.X << "," << C.Projected.Y << "," << C.Projected.Z;
	}
	// Perspective: the near distance is the apex's.
	R->FieldOfView = 90;
	// A new clipper is needed, since the distances were worked out when the first was constructed.
	// At 90 degrees they are counted from the apex: 128 to the rectangle and 128 + 1000 to the far
	// end.
	FTriangleClipper Wide(R, None, None, NoTris, *Out);
	EXPECT_NEAR(Wide.NearDistance, 128.f, 1e-3f);
	EXPECT_NEAR(Wide.FarDistance, 1128.f, 1e-3f);
	R->FieldOfView = 0;
}
} // namespace

/*-----------------------------------------------------------------------------
    The shadow render interface.
-----------------------------------------------------------------------------*/

namespace
{
// Stands in for the real interface behind the shadow wrapper. It keeps the last material and
// counts lighting and draw calls, so a test can tell what was passed on and what was swallowed.
class FShadowRecorder : public FIgnoringRenderInterface
{
public:
	UMaterial* Material = nullptr;
	INT LightingCalls = 0, Draws = 0;
	void SetMaterial(UMaterial* M, FString*, UMaterial**, INT*) override { Material = M; }
	void EnableLighting(UBOOL, UBOOL, UBOOL, FBaseTexture*, UBOOL, FSphere) override { LightingCalls++; }
	void SetAmbientLight(FColor) override { LightingCalls++; }
	void SetLight(INT, FDynamicLight*, FLOAT) override { LightingCalls++; }
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override { Draws++; }
};
} // namespace

TEST_F(ProjectorTest, TheShadowRenderInterfaceMakesEveryMaterialTheShadowColour)
{
	FShadowRecorder Real;
	// The alpha is 255 minus the darkness: 200 gives 55. Even a null material must arrive as this
	// constant colour.
	for (const auto& C : {std::pair<BYTE, BYTE>{0, 255}, {255, 0}, {200, 55}})
	{
		FShadowBitmapRenderInterface Shadow(&Real, C.first);
		Shadow.SetMaterial(nullptr, nullptr, nullptr, nullptr);
		UConstantColor* Colour = Cast<UConstantColor>(Real.Material);
		ASSERT_NE(Colour, nullptr);
		EXPECT_EQ(Colour->Color, FColor(128, 128, 128, C.second)) << int(C.first);
	}
	// A shader keeps its opacity; a masked texture is drawn solid.
	UShader* Shader = ConstructObject<UShader>(UShader::StaticClass(), UObject::GetTransientPackage());
	UTexture* Mask = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	Shader->Opacity = Mask;
	FShadowBitmapRenderInterface Shadow(&Real, 100);
	Shadow.SetMaterial(Shader, nullptr, nullptr, nullptr);
	UShader* Drawn = Cast<UShader>(Real.Material);
	ASSERT_NE(Drawn, nullptr);
	// The wrapper passes on a shader of its own and must not alter the caller's, which shares only
	// its opacity with the new one.
	EXPECT_NE(Drawn, Shader);
	EXPECT_EQ(Drawn->Opacity, Mask);
	EXPECT_TRUE(Drawn->Diffuse->IsA(UConstantColor::StaticClass()));
	// Drawn directly, the masked texture becomes the flat colour, so its cut-out shape is not
	// kept.
	Mask->bMasked = 1;
	Shadow.SetMaterial(Mask, nullptr, nullptr, nullptr);
	EXPECT_TRUE(Real.Material->IsA(UConstantColor::StaticClass()));
	// Lighting goes nowhere; drawing goes through.
	Shadow.EnableLighting(1, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0));
	Shadow.SetAmbientLight(FColor(1, 2, 3, 4));
	Shadow.SetLight(0, nullptr, 1.f);
	Shadow.DrawPrimitive(PT_TriangleList, 0, 1, 0, 2);
	EXPECT_EQ(Real.LightingCalls, 0);
	EXPECT_EQ(Real.Draws, 1);
}

/*-----------------------------------------------------------------------------
    The shadow bitmap material.
-----------------------------------------------------------------------------*/

namespace
{
// A device without behaviour of its own. The tests need its shadow bitmap capability flag, which
// they switch to choose between fallback and render.
class UShadowTestRenderDevice : public URenderDevice
{
	DECLARE_CLASS(UShadowTestRenderDevice, URenderDevice, CLASS_Transient, EngineTest)
public:
	UShadowTestRenderDevice() {}
};
class UShadowTestClient : public UClient
{
	DECLARE_CLASS(UShadowTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UShadowTestClient() {}
};

// Records the targets a render selects (accepting or refusing them) and
// what the canvas sends.
class FShadowTargetRecorder : public FShadowRecorder
{
public:
	UBOOL bAccept = 1;
	std::vector<FRenderTarget*> Targets;
	INT Pushes = 0, Pops = 0;
	std::vector<FCanvasVertex> Canvas;
	UBOOL SetRenderTarget(FRenderTarget* Target) override
	{
		// The target is noted before the answer is given, so refused targets appear in the list as
		// well.
		Targets.push_back(Target);
		return bAccept;
	}
	void PushState() override { Pushes++; }
	void PopState() override { Pops++; }
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		// Streams are told apart by stride alone; others are ignored. Each canvas stream replaces
		// the one before, so the vector holds the last one sent.
		if (Stream->GetStride() == INT(sizeof(FCanvasVertex)))
		{
			Canvas.resize(size_t(Stream->GetSize()) / sizeof(FCanvasVertex));
			Stream->GetStreamData(Canvas.data());
		}
		return 0;
	}
};
} // namespace

IMPLEMENT_CLASS(UShadowTestRenderDevice)
IMPLEMENT_CLASS(UShadowTestClient)

namespace
{
// Wires a viewport to a fake device and a recording interface, and sets up a shadow material that
// is ready to render. The tests change one condition at a time and look at what Get returns and
// which targets were selected.
class ShadowBitmapTest : public ProjectorTest
{
protected:
	UViewport* Viewport = nullptr;
	UShadowTestRenderDevice* Device = nullptr;
	FShadowTargetRecorder Recorder;
	UShadowBitmapMaterial* Shadow = nullptr;
	UTexture* Blob = nullptr;
	AActor* Caster = nullptr;

	void SetUp() override
	{
		ProjectorTest::SetUp();
		UClient* Client =
		    ConstructObject<UShadowTestClient>(UShadowTestClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = Viewport->SizeY = 64;
		Device = ConstructObject<UShadowTestRenderDevice>(UShadowTestRenderDevice::StaticClass(),
		                                                  UObject::GetTransientPackage());
		Viewport->RenDev = Device;
		Viewport->FrameInterface = &Recorder;
		Shadow = ConstructObject<UShadowBitmapMaterial>(UShadowBitmapMaterial::StaticClass(), Pkg);
		Shadow->USize = Shadow->VSize = 128;
		Shadow->Format = TEXF_RGBA8;
		Shadow->Darkness = 200;
		// A texture separate from the shadow material, so the pointer returned by Get tells the
		// fallback from the real shadow.
		Blob = Texture(32, 32);
		Shadow->FallbackShadow = Blob;
		Caster = PlaceActor(FVector(0, 0, -200), 0);
		Shadow->ShadowCaster = Caster;
		Shadow->SourceDirection = FVector(0, 0, 1);
		Shadow->SourceDistance = 300.f;
		Shadow->SourceFieldOfView = 40.f;
		Shadow->bNeedsUpdate = 1;
	}
	void TearDown() override
	{
		// The recorder is a member of the fixture and is destroyed with it, while the viewport is
		// an engine object that may live longer. Its borrowed pointers are cleared so that it
		// cannot reach them later.
		Viewport->RenDev = nullptr;
		Viewport->FrameInterface = nullptr;
		ProjectorTest::TearDown();
	}
};

TEST_F(ShadowBitmapTest, WithoutFramebuffersTheFallbackAndNoTarget)
{
	Device->SupportsShadowBitmaps = 0;
	EXPECT_EQ(Shadow->Get(0.0, Viewport), Blob);
	EXPECT_EQ(Shadow->RawTarget, nullptr);
	EXPECT_EQ(INT(Recorder.Targets.size()), 0);
	// The request stays open when the device cannot render, and no target is created.
	EXPECT_TRUE(Shadow->bNeedsUpdate);
	// Always the fallback when asked to.
	Device->SupportsShadowBitmaps = 1;
	Shadow->bAlwaysFallback = 1;
	EXPECT_EQ(Shadow->Get(0.0, Viewport), Blob);
	EXPECT_EQ(INT(Recorder.Targets.size()), 0);
}

TEST_F(ShadowBitmapTest, ARefusedTargetKeepsTheFallbackUntilAFullRender)
{
	Device->SupportsShadowBitmaps = 1;
	Recorder.bAccept = 0;
	EXPECT_EQ(Shadow->Get(0.0, Viewport), Blob);
	// Only the raw target was tried: after a refusal the blur pass does not start.
	ASSERT_EQ(INT(Recorder.Targets.size()), 1);
	EXPECT_EQ(Recorder.Targets[0], Shadow->RawTarget);
	EXPECT_TRUE(Shadow->bRenderFailed);
	// The request is cleared even though the render failed. The failure flag now stands for the
	// state, and it blocks the new request made below.
	EXPECT_FALSE(Shadow->bNeedsUpdate);
	// The early way out must also restore the state it pushed.
	EXPECT_EQ(Recorder.Pushes, Recorder.Pops);
	// Grey while failed, and no new attempt.
	FBaseTexture* Grey = Shadow->GetRenderInterface();
	ASSERT_NE(Grey, nullptr);
	EXPECT_NE(Grey, static_cast<FBaseTexture*>(Shadow->BlurredTarget));
	Shadow->bNeedsUpdate = 1;
	EXPECT_EQ(Shadow->Get(0.0, Viewport), Blob);
	EXPECT_EQ(INT(Recorder.Targets.size()), 1);
	// A caster being destroyed is none: nothing renders.
	Shadow->bRenderFailed = 0;
	// With the failure flag cleared, Get returns the material and not the fallback. The target
	// count staying at 1 shows that a caster marked for deletion starts no render.
	Caster->bDeleteMe = 1;
	Recorder.bAccept = 1;
	EXPECT_EQ(Shadow->Get(0.0, Viewport), Shadow);
	EXPECT_EQ(INT(Recorder.Targets.size()), 1);
	Caster->bDeleteMe = 0;
	// Inside a material decode nothing renders either.
	GMaterialDecodeDepth++;
	EXPECT_EQ(Shadow->Get(0.0, Viewport), Shadow);
	// The depth counter is global and has to be back at its old value before other tests run.
	GMaterialDecodeDepth--;
	EXPECT_EQ(INT(Recorder.Targets.size()), 1);
}

TEST_F(ShadowBitmapTest, StrengthCentreAndBlurTiles)
{
	// A plain caster is centred 5 units above its location.
	const FVector C = Shadow->CasterCentre();
	EXPECT_EQ(C, Caster->Location + FVector(0, 0, 5));
	AActor* Viewer = PlaceActor(FVector(0, 0, 0), 0);
	// No fade distance: full darkness; a fade by the squared distance.
	EXPECT_EQ(Shadow->Intensity(Viewer, C + FVector(50, 0, 0), 1.f), 200);
	Shadow->FadeDistance = 100.f;
	// The strength is darkness * (1 - d * d), with d the distance over the fade distance: 200 * (1
	// - 0.25) = 150. At d * d = 0.5 it is 100, where rounding may cost one, and at d = 1 it is 0.
	EXPECT_EQ(Shadow->Intensity(Viewer, C + FVector(50, 0, 0), 1.f), 150) << "d = 0.5, F = 0.75";
	const BYTE Half = Shadow->Intensity(Viewer, C + FVector(100.f * std::sqrt(0.5f), 0, 0), 1.f);
	EXPECT_NEAR(Half, 100, 1) << "F = 0.5";
	EXPECT_EQ(Shadow->Intensity(Viewer, C + FVector(100, 0, 0), 1.f), 0) << "at FadeDistance / T";
	EXPECT_EQ(Shadow->Intensity(nullptr, C + FVector(100, 0, 0), 1.f), 200) << "no view actor";
	// Nine tiles sampled 1.5 texels apart, each with alpha 28.
	FCanvasUtil Canvas;
	UShadowBitmapMaterial::BlurTiles(Canvas, nullptr, 128, 128);
	ASSERT_EQ(Canvas.Vertices.Num() % 9, 0);
	const INT PerTile = Canvas.Vertices.Num() / 9;
	ASSERT_GE(PerTile, 4);
	// Tiles go row by row, with U changing fastest. Tile 5 has column 5 % 3 = 2 and row 5 / 3 = 1,
	// so its offsets are -1.5 and 0.
	const FLOAT Offsets[3] = {1.5f, 0.f, -1.5f};
	for (INT t = 0; t < 9; t++)
	{
		FLOAT MinU = 1e9f, MinV = 1e9f;
		for (INT v = 0; v < PerTile; v++)
		{
			const FCanvasVertex& V = Canvas.Vertices(t * PerTile + v);
			// Nine layers of 28 add up to 252, just under the full 255.
			EXPECT_EQ(V.Color, appPackVertexColor(FColor(255, 255, 255, 28)));
			MinU = std::min(MinU, V.U);
			MinV = std::min(MinV, V.V);
		}
		EXPECT_NEAR(MinU, Offsets[t % 3], 1e-3f) << t << " (texels: no material to scale by)";
		EXPECT_NEAR(MinV, Offsets[t / 3], 1e-3f) << t;
	}
}

TEST_F(ShadowBitmapTest, AFullRenderSelectsBothTargetsAndRestoresTheView)
{
	Device->SupportsShadowBitmaps = 1;
	// The render sets up a view of its own on the shared viewport, so the scale is kept to check
	// that it was put back.
	const FLOAT ScaleX = Viewport->ViewAxisScaleX;
	EXPECT_EQ(Shadow->Get(0.0, Viewport), Shadow);
	// The order matters: the caster is drawn into the raw target first, and the blur then fills
	// the second one, which is the one handed out.
	ASSERT_EQ(INT(Recorder.Targets.size()), 2);
	EXPECT_EQ(Recorder.Targets[0], Shadow->RawTarget);
	EXPECT_EQ(Recorder.Targets[1], Shadow->BlurredTarget);
	EXPECT_EQ(Shadow->GetRenderInterface(), static_cast<FBaseTexture*>(Shadow->BlurredTarget));
	EXPECT_EQ(Shadow->RawTarget->GetWidth(), 128);
	EXPECT_FALSE(Shadow->bRenderFailed);
	EXPECT_FALSE(Shadow->bNeedsUpdate);
	EXPECT_EQ(Recorder.Pushes, Recorder.Pops);
	EXPECT_EQ(Viewport->ViewAxisScaleX, ScaleX);
	// The blur drew nine tiles of weight 28.
	ASSERT_EQ(Recorder.Canvas.size() % 9, 0u);
	// Zero also divides by nine, so the remainder check above would pass with nothing drawn.
	ASSERT_FALSE(Recorder.Canvas.empty());
	for (const FCanvasVertex& V : Recorder.Canvas)
		EXPECT_EQ(V.Color, appPackVertexColor(FColor(255, 255, 255, 28)));
	// The render does not run again until asked.
	EXPECT_EQ(Shadow->Get(0.0, Viewport), Shadow);
	EXPECT_EQ(INT(Recorder.Targets.size()), 2);
}
} // namespace

/*-----------------------------------------------------------------------------
    Batches.
-----------------------------------------------------------------------------*/

namespace
{
// Takes copies of the vertex and index data while the batch renders, since the streams need not
// outlive the call. The -1 values show when a call was never made.
class FBatchRecorder : public FIgnoringRenderInterface
{
public:
	std::vector<BYTE> Vertices;
	std::vector<_WORD> Indices;
	INT First = -1, Count = -1, MinIndex = -1, MaxIndex = -1, ZBias = -1;
	UMaterial* Material = nullptr;
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		Vertices.resize(size_t(Stream->GetSize()));
		Stream->GetStreamData(Vertices.data());
		return 0;
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT) override
	{
		// Indices are two bytes each, so half the byte size is their number.
		Indices.resize(size_t(Buffer->GetSize() / 2));
		Buffer->GetContents(Indices.data());
		// A base other than 0, so that the first index of the draw call shows whether this return
		// value was used.
		return 7;
	}
	void SetMaterial(UMaterial* M, FString*, UMaterial**, INT*) override { Material = M; }
	void SetZBias(INT Z) override { ZBias = Z; }
	void DrawPrimitive(EPrimitiveType, INT F, INT N, INT Lo, INT Hi) override
	{
		First = F, Count = N, MinIndex = Lo, MaxIndex = Hi;
	}
};
} // namespace

TEST_F(ProjectorTest, BatchesChainBlocksFanPiecesAndDrawOnce)
{
	// The mark returns the scene stack to this point at the end of the test, so the batches below
	// must not be used beyond it.
	FMemStackMark Mark(GSceneMem);
	FProjectorRenderBatch Batch;
	// Sized once before the loop, because the batch keeps pointers to the elements and a growing
	// vector would move them.
	std::vector<FDynamicBspProjectorPrimitive> Prims(65);
	for (INT i = 0; i < 65; i++)
		Batch.AddPrimitive(&Prims[i]);
	ASSERT_NE(Batch.FirstBlock->Next, nullptr);
	// A block takes 32 primitives, so 65 of them need three blocks, starting at 0, 32 and 64.
	EXPECT_EQ(Batch.FirstBlock->Next->FirstIndex, 32) << "the 33rd";
	ASSERT_NE(Batch.FirstBlock->Next->Next, nullptr);
	EXPECT_EQ(Batch.LastBlock->FirstIndex, 64) << "the 65th";
	// A clipped triangle, expiring 0.5 s after it was seen, facing squarely.
	AProjector* P = Projector(FVector(0, 0, 100), FRotator(-16384, 0, 0), 64, 64);
	P->bAttachBsp = 0;
	P->Attach(0.f);
	FProjectorRenderInfo* R = P->RenderInfo;
	R->ExpiryTime = 10.5;
	R->LastSeenTime = 10.0;
	FVector Tri[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
	FDynamicBspProjectorPrimitive Piece;
	Piece.NumVertices = 3;
	Piece.NumIndices = 3;
	Piece.RenderInfo = R;
	Piece.Vertices = Tri;
	Piece.Normal = FVector(0, 0, 1);
	_WORD Idx[3] = {};
	// The second argument is the first vertex of the piece in the shared buffer, so a lone
	// triangle gives 5, 6, 7.
	Piece.GetIndices(Idx, 5);
	EXPECT_EQ(Idx[0], 5);
	EXPECT_EQ(Idx[1], 6);
	EXPECT_EQ(Idx[2], 7);
	BYTE V[3 * PROJECTOR_VERTEX_SIZE] = {};
	Piece.GetVertices(V);
	// With 0.5 s left the fade is 0.5, and 0.5 * 255 = 127.5 is cut to 127. The normal points
	// straight at the projector, so the angle takes nothing away.
	EXPECT_EQ(V[12], 127);
	EXPECT_EQ(V[15], 127);
	// Two pieces of 4 and 6 vertices: the second's indices start at 4; one
	// call draws them.
	FProjectorRenderBatch Two;
	Two.ProjectedMaterial = R->Material;
	FVector Quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
	FVector Hex[6] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}, {-1, 1, 0}};
	FDynamicBspProjectorPrimitive A, B;
	for (auto [Prim, Verts, N] : {std::tuple{&A, Quad, 4}, std::tuple{&B, Hex, 6}})
	{
		Prim->NumVertices = N;
		// A fan of N vertices has N - 2 triangles: 6 indices for the quad and 12 for the hexagon,
		// 18 together.
		Prim->NumIndices = 3 * N - 6;
		Prim->RenderInfo = R;
		Prim->Vertices = Verts;
		Two.Add(Prim);
	}
	FBatchRecorder RI;
	Two.Render(nullptr, &RI);
	ASSERT_EQ(RI.Indices.size(), 18u);
	EXPECT_EQ(RI.Indices[0], 0);
	// Index 6 is the first one of the hexagon, right after the quad's six. It must skip the quad's
	// four vertices.
	EXPECT_EQ(RI.Indices[6], 4) << "the second piece's base";
	EXPECT_EQ(RI.Vertices.size(), size_t(10 * PROJECTOR_VERTEX_SIZE));
	EXPECT_EQ(RI.First, 7);
	// Three indices of two bytes make 6 bytes a triangle, so 36 / 6 = 6 triangles in a single
	// call.
	EXPECT_EQ(RI.Count, Two.IndexBytes / 6);
	EXPECT_EQ(RI.Count, 6);
	EXPECT_EQ(RI.MinIndex, 0);
	// The range is inclusive: ten vertices give a highest index of 9.
	EXPECT_EQ(RI.MaxIndex, Two.VertexBytes / Two.Stride - 1);
	EXPECT_EQ(RI.ZBias, 1);
	UProjectorMaterial* Drawn = Cast<UProjectorMaterial>(RI.Material);
	ASSERT_NE(Drawn, nullptr);
	EXPECT_TRUE(Drawn->bPrecomputedCoords);
	EXPECT_EQ(Drawn->ProjectedMaterial, R->Material);
}

// Starting play attaches every projector of the map, a plain one that no
// script attaches too, and gives every actor a last drawn time of 0.
TEST_F(ProjectorTest, BeginPlayAttachesAPlainProjectorAndClearsDrawTimes)
{
	AProjector* P = Projector(FVector(0, 0, 0), FRotator(0, 0, 0));
	P->bAttachBsp = 0;
	ASSERT_EQ(P->RenderInfo, nullptr);
	// Both times start above 0, so the check at the end proves that they were cleared and not just
	// never set.
	P->LastDrawnTime = 3.f;
	Info->LastDrawnTime = 5.f;
	Info->bPlayBegun = 0;
	Info->bNoRigidBodies = 1;
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	appBeginPlayLevel(Engine, Level, FString());
	ASSERT_NE(P->RenderInfo, nullptr);
	EXPECT_EQ(P->RenderInfo->Projector, P);
	EXPECT_EQ(P->RenderInfo->ReferenceCount, 1) << "attached once";
	// Slots in the actor list can be empty and are skipped.
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (Level->Actors(i))
		{
			EXPECT_EQ(Level->Actors(i)->LastDrawnTime, 0.f) << i;
		}
	P->Detach(1);
}
