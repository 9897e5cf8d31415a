// Convex volumes: clipping, line checks through the owner's transform,
// bounding boxes, and the stored form.
#include "BspTestSupport.h"
#include "ZrConvexVolume.h"

#include <limits>

using namespace ZrBspTest;

namespace
{
// Builds a fresh volume and owner on each call, so a test may alter them freely. The expected
// times and sizes below rest on the cube's half-size of 50.
class ConvexVolumeTest : public FBspFixture
{
protected:
	// A cube of half-size 50 around the local origin; the box given around
	// it (the cube's own box when none).
	UConvexVolume* Cube(const FBox* Box = nullptr)
	{
		UConvexVolume* V = static_cast<UConvexVolume*>(
		    UObject::StaticConstructObject(UConvexVolume::StaticClass(), UObject::GetTransientPackage()));
		// The order matters to the storage tests, which take face 0 as the +X face and face 5 as
		// the last one.
		const FVector Normals[] = {FVector(1, 0, 0),  FVector(-1, 0, 0), FVector(0, 1, 0),
		                           FVector(0, -1, 0), FVector(0, 0, 1),  FVector(0, 0, -1)};
		for (const FVector& N : Normals)
		{
			// Zeroed memory gives the face an empty vertex array. The reference holds only until
			// the next add, which may move the array.
			FConvexVolumeFace& F = V->Faces(V->Faces.AddZeroed());
			// Normals point outwards and a point is inside while its dot product with the normal
			// is below 50; for (-1, 0, 0) that means x > -50.
			F.Plane = FPlane(N, 50.f);
		}
		// The box is separate from the faces. A wider one lets a segment pass the box test and
		// reach the face clipping.
		V->VolumeBox = Box ? *Box : FBox(FVector(-50, -50, -50), FVector(50, 50, 50));
		return V;
	}
	// An owner at Location with Rotation and the per-axis scale Scale.
	AActor* Owner(const FVector& Location = FVector(0, 0, 0), const FRotator& Rotation = FRotator(0, 0, 0),
	              const FVector& Scale = FVector(1, 1, 1))
	{
		// Draw scale 1 and a zero pivot leave only the three arguments to shape the transform.
		AActor* A =
		    static_cast<AActor*>(UObject::StaticConstructObject(AActor::StaticClass(), UObject::GetTransientPackage()));
		A->Location = Location;
		A->Rotation = Rotation;
		A->DrawScale = 1.f;
		A->DrawScale3D = Scale;
		A->PrePivot = FVector(0, 0, 0);
		return A;
	}
};

void ExpectVectorNear(const FVector& A, const FVector& B, FLOAT Tolerance, const char* What)
{
	EXPECT_NEAR(A.X, B.X, Tolerance) << What;
	EXPECT_NEAR(A.Y, B.Y, Tolerance) << What;
	EXPECT_NEAR(A.Z, B.Z, Tolerance) << What;
}
} // namespace

TEST_F(ConvexVolumeTest, NewVolumeIsEmpty)
{
	UConvexVolume* V = static_cast<UConvexVolume*>(
	    UObject::StaticConstructObject(UConvexVolume::StaticClass(), UObject::GetTransientPackage()));
	EXPECT_EQ(V->Faces.Num(), 0);
	EXPECT_EQ(V->Edges.Num(), 0);
	EXPECT_EQ(V->VolumeBox, FBox(0));
	EXPECT_EQ(V->BoundingBox, FBox(0));
	EXPECT_EQ(V->BoundingSphere, FSphere(FVector(0, 0, 0), 0.f));
	EXPECT_EQ(N(V->GetClass()->GetName()), "ConvexVolume");
	EXPECT_EQ(V->GetClass()->GetSuperClass(), UPrimitive::StaticClass());
}

TEST_F(ConvexVolumeTest, ClipWithPlaneNarrowsTheInterval)
{
	// The plane x = 10 with the volume on its back (x < 10).
	const FPlane Plane(1, 0, 0, 10);
	struct FCase
	{
		const char* Name;
		FVector Start, End, Extent;
		// The interval of the line still inside the volume, as fractions from Start to End.
		// Entering a plane can raise T0 and leaving it can lower T1. From x = 20 to 0 the
		// distances are 10 and -10, so the crossing is at 10 / 20 = 0.5.
		FLOAT T0, T1;
		// 1 means the line survives the clip. It is 0 for "leaving before the start" although -1 <
		// -0.25, because the exit at 5 / (5 - 25) = -0.25 precedes the segment.
		INT Answer;
		// The extent moves the plane out along its normal only: (5, 9, 9) against the X axis adds
		// 5, the plane acts at x = 15 and the entry is (20 - 15) / 20 = 0.25.
		FLOAT NewT0, NewT1;
		// Set only when the entry raises T0. In "interval closed" it is set even though the answer
		// is 0, so a caller has to test the answer first.
		INT bHit;
	} Cases[] = {
	    {"entering", FVector(20, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), -1.f, 1.f, 1, 0.5f, 1.f, 1},
	    {"entering, extent pushes out", FVector(20, 0, 0), FVector(0, 0, 0), FVector(5, 9, 9), -1.f, 1.f, 1, 0.25f, 1.f,
	     1},
	    {"entering before T0", FVector(20, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), 0.75f, 1.f, 1, 0.75f, 1.f, 0},
	    {"leaving", FVector(0, 0, 0), FVector(20, 0, 0), FVector(0, 0, 0), -1.f, 1.f, 1, -1.f, 0.5f, 0},
	    {"leaving before the start", FVector(15, 0, 0), FVector(35, 0, 0), FVector(0, 0, 0), -1.f, 1.f, 0, -1.f, -0.25f,
	     0},
	    {"parallel in front", FVector(11, 0, 0), FVector(11, 50, 0), FVector(0, 0, 0), -1.f, 1.f, 0, -1.f, 1.f, 0},
	    {"parallel behind", FVector(9, 0, 0), FVector(9, 50, 0), FVector(0, 0, 0), -1.f, 1.f, 1, -1.f, 1.f, 0},
	    {"parallel in front within the extent", FVector(11, 0, 0), FVector(11, 50, 0), FVector(2, 0, 0), -1.f, 1.f, 1,
	     -1.f, 1.f, 0},
	    {"interval closed", FVector(20, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), -1.f, 0.4f, 0, 0.5f, 0.4f, 1},
	};
	for (const FCase& C : Cases)
	{
		FClippedLine L;
		L.Start = C.Start;
		L.End = C.End;
		L.Extent = C.Extent;
		L.HitNormal = FVector(0, 0, 0);
		L.T0 = C.T0;
		L.T1 = C.T1;
		L.bHit = 0;
		EXPECT_EQ(UConvexVolume::ClipWithPlane(Plane, L), C.Answer) << C.Name;
		EXPECT_FLOAT_EQ(L.T0, C.NewT0) << C.Name;
		EXPECT_FLOAT_EQ(L.T1, C.NewT1) << C.Name;
		EXPECT_EQ(L.bHit, C.bHit) << C.Name;
		// The normal is recorded together with bHit; without a hit the zero vector set above must
		// remain.
		EXPECT_EQ(L.HitNormal, C.bHit ? FVector(1, 0, 0) : FVector(0, 0, 0)) << C.Name;
	}
}

TEST_F(ConvexVolumeTest, LineChecksAgainstAnUntransformedCube)
{
	// Same centre as the cube but twice its size, so segments that miss the cube still cross this
	// box.
	const FBox Wide(FVector(-100, -100, -100), FVector(100, 100, 100));
	struct FCase
	{
		const char* Name;
		FVector Start, End, Extent;
		const FBox* Box;
		INT Answer;
		// Entry time less the pull-back, never below 0. For 1000 units: 50 / 1000 - 1 / 1000 =
		// 0.049. For 5 units from above: 3 / 5 - 0.5 / 5 = 0.5. For the 10-unit case 0.05 - 0.1 is
		// negative and becomes 0.
		FLOAT Time;
		FVector Normal;
	} Cases[] = {
	    // Entry at 0.05: the pull-back of a tenth of the segment takes the
	    // time below 0.
	    {"10-unit segment", FVector(-50.5f, 0, 0), FVector(-40.5f, 0, 0), FVector(0, 0, 0), nullptr, 0, 0.f,
	     FVector(-1, 0, 0)},
	    // On a long segment the pull-back is 1 unit.
	    {"1000-unit segment", FVector(-100, 0, 0), FVector(900, 0, 0), FVector(0, 0, 0), nullptr, 0, 0.049f,
	     FVector(-1, 0, 0)},
	    // Between: a tenth of the segment is the pull-back while it lies in
	    // 0.1..1 unit.
	    {"5-unit segment from above", FVector(0, 0, 53), FVector(0, 0, 48), FVector(0, 0, 0), nullptr, 0, 0.5f,
	     FVector(0, 0, 1)},
	    {"extent is not used", FVector(-100, 0, 0), FVector(900, 0, 0), FVector(40, 40, 40), nullptr, 0, 0.049f,
	     FVector(-1, 0, 0)},
	    {"starts inside", FVector(0, 0, 0), FVector(200, 0, 0), FVector(0, 0, 0), nullptr, 1, 1.f, FVector(0, 0, 0)},
	    {"starts inside, ends inside", FVector(-10, 0, 0), FVector(10, 5, 0), FVector(0, 0, 0), nullptr, 1, 1.f,
	     FVector(0, 0, 0)},
	    // Starting on a face and moving in is a hit at the start.
	    {"starts on a face", FVector(-50, 0, 0), FVector(50, 0, 0), FVector(0, 0, 0), nullptr, 0, 0.f,
	     FVector(-1, 0, 0)},
	    {"passes through", FVector(-100, 20, 0), FVector(100, 20, 0), FVector(0, 0, 0), nullptr, 0, 0.245f,
	     FVector(-1, 0, 0)},
	    {"ends short of the volume", FVector(-200, 0, 0), FVector(-60, 0, 0), FVector(0, 0, 0), nullptr, 1, 1.f,
	     FVector(0, 0, 0)},
	    {"misses the box", FVector(-200, 80, 0), FVector(200, 80, 0), FVector(0, 0, 0), nullptr, 1, 1.f,
	     FVector(0, 0, 0)},
	    // Inside the wide box but parallel to the y = 50 face, in front of
	    // it.
	    {"parallel outside a face", FVector(-200, 80, 0), FVector(200, 80, 0), FVector(0, 0, 0), &Wide, 1, 1.f,
	     FVector(0, 0, 0)},
	    {"diagonal miss past an edge", FVector(-110, 0, 0), FVector(0, 110, 0), FVector(0, 0, 0), &Wide, 1, 1.f,
	     FVector(0, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		UConvexVolume* V = Cube(C.Box);
		AActor* O = Owner();
		FCheckResult Hit;
		// A marker value, to show that LineCheck writes no Item on a hit or on a miss.
		Hit.Item = 7;
		// The end point is passed before the start point.
		const INT Answer = V->LineCheck(Hit, O, C.End, C.Start, C.Extent, 0, 0);
		EXPECT_EQ(Answer, C.Answer) << C.Name;
		if (Answer == 0)
		{
			EXPECT_NEAR(Hit.Time, C.Time, 1e-5f) << C.Name;
			ExpectVectorNear(Hit.Normal, C.Normal, 1e-5f, C.Name);
			// The location belongs to the pulled-back time, so it lies slightly before the face
			// and not on it.
			ExpectVectorNear(Hit.Location, C.Start + (C.End - C.Start) * Hit.Time, 1e-3f, C.Name);
			EXPECT_EQ(Hit.Actor, O) << C.Name;
			EXPECT_EQ(Hit.Primitive, V) << C.Name;
		}
		else
		{
			// On a miss the result must still read as no hit: no actor and the full time of 1.
			EXPECT_EQ(Hit.Actor, nullptr) << C.Name;
			EXPECT_EQ(Hit.Time, 1.f) << C.Name;
		}
		EXPECT_EQ(Hit.Item, 7) << C.Name << ": Item is not touched";
		EXPECT_EQ(Hit.Material, nullptr) << C.Name;
	}
}

TEST_F(ConvexVolumeTest, LineChecksGoThroughTheOwnersTransform)
{
	struct FCase
	{
		const char* Name;
		FVector Location;
		FRotator Rotation;
		FVector Scale;
		FVector Start, End;
		// The pull-back is one unit in world space. Scaled by 2 the face is at x = -100, giving
		// 200 / 600 - 1 / 600 = 0.33167; measured in the volume's own space it would give 0.33,
		// outside the tolerance.
		FLOAT Time;
		// Expected in world space, so the quarter turn (16384 of 65536 units) gives a normal along
		// Y.
		FVector Normal;
	} Cases[] = {
	    {"moved", FVector(1000, 0, 0), FRotator(0, 0, 0), FVector(1, 1, 1), FVector(1000, 0, 300),
	     FVector(1000, 0, -300), 0.415f, FVector(0, 0, 1)},
	    {"turned a quarter", FVector(1000, 0, 0), FRotator(0, 16384, 0), FVector(1, 1, 1), FVector(1000, -100, 0),
	     FVector(1000, 100, 0), 0.245f, FVector(0, -1, 0)},
	    {"scaled", FVector(0, 0, 0), FRotator(0, 0, 0), FVector(2, 1, 1), FVector(-300, 0, 0), FVector(300, 0, 0),
	     0.3316667f, FVector(-1, 0, 0)},
	    // A mirroring scale turns the faces inside out unless the normals
	    // are flipped back.
	    {"mirrored", FVector(0, 0, 0), FRotator(0, 0, 0), FVector(-1, 1, 1), FVector(-100, 0, 0), FVector(100, 0, 0),
	     0.245f, FVector(-1, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		UConvexVolume* V = Cube();
		AActor* O = Owner(C.Location, C.Rotation, C.Scale);
		FCheckResult Hit;
		ASSERT_EQ(V->LineCheck(Hit, O, C.End, C.Start, FVector(0, 0, 0), 0, 0), 0) << C.Name;
		EXPECT_NEAR(Hit.Time, C.Time, 1e-3f) << C.Name;
		ExpectVectorNear(Hit.Normal, C.Normal, 1e-3f, C.Name);
		// The reverse direction hits the opposite face.
		FCheckResult Back;
		// Each segment is centred on the volume and passes right through, so swapping its ends
		// must give the exact opposite normal.
		ASSERT_EQ(V->LineCheck(Back, O, C.Start, C.End, FVector(0, 0, 0), 0, 0), 0) << C.Name;
		ExpectVectorNear(Back.Normal, -C.Normal, 1e-3f, C.Name);
	}
}

TEST_F(ConvexVolumeTest, WithoutOwnerOrFacesOrFiniteInputNothingIsHit)
{
	UConvexVolume* V = Cube();
	FCheckResult Hit;
	// The same segment hits the cube at 0.049 when an owner is given, so the missing owner alone
	// causes this miss.
	EXPECT_EQ(V->LineCheck(Hit, nullptr, FVector(900, 0, 0), FVector(-100, 0, 0), FVector(0, 0, 0), 0, 0), 1);
	const FLOAT NaN = std::numeric_limits<FLOAT>::quiet_NaN();
	// Comparisons with NaN are false, so a bad coordinate could slip past range tests; the
	// expected answer is a plain miss.
	EXPECT_EQ(V->LineCheck(Hit, Owner(), FVector(NaN, 0, 0), FVector(-100, 0, 0), FVector(0, 0, 0), 0, 0), 1);
	// A volume without faces passes every clip but never records a hit.
	V->Faces.Empty();
	EXPECT_EQ(V->LineCheck(Hit, Owner(), FVector(900, 0, 0), FVector(-100, 0, 0), FVector(0, 0, 0), 0, 0), 1);
	EXPECT_EQ(Hit.Actor, nullptr);
	// A zero-length segment meets every face edge-on.
	V = Cube();
	// Both ends are 10 units in front of the -X face. Equal distances leave no crossing time to
	// compute, since the divisor would be 0.
	EXPECT_EQ(V->LineCheck(Hit, Owner(), FVector(-60, 0, 0), FVector(-60, 0, 0), FVector(0, 0, 0), 0, 0), 1);
}

TEST_F(ConvexVolumeTest, BoundingBoxes)
{
	UConvexVolume* V = Cube();
	// Deliberately unlike VolumeBox, so the results reveal which of the two boxes is used.
	V->BoundingBox = FBox(FVector(-1, -1, -1), FVector(1, 1, 1));
	const FBox Local = V->VolumeBox;
	AActor* O = Owner(FVector(100, 200, 300), FRotator(0, 8192, 0));
	// The render box stays in local space and ignores the owner, while the collision box below is
	// moved and turned into world space.
	EXPECT_EQ(V->GetRenderBoundingBox(O), Local);
	EXPECT_EQ(V->GetRenderBoundingBox(nullptr), Local);
	EXPECT_EQ(V->GetCollisionBoundingBox(nullptr), Local);
	const FBox World = V->GetCollisionBoundingBox(O);
	EXPECT_TRUE(World.IsValid);
	// The cube turned by 45 degrees reaches 50 * sqrt(2) from its centre.
	ExpectVectorNear(World.Min, FVector(100 - 70.71f, 200 - 70.71f, 250), 0.05f, "min");
	// The yaw leaves the height alone, so Z runs over 300 - 50 to 300 + 50.
	ExpectVectorNear(World.Max, FVector(100 + 70.71f, 200 + 70.71f, 350), 0.05f, "max");
}

TEST_F(ConvexVolumeTest, StoredFormRoundTripsInOrder)
{
	UConvexVolume* V = Cube();
	// Only the first face gets vertices, so the stored data mixes filled and empty vertex arrays.
	V->Faces(0).Vertices.AddItem(FVector(50, -50, -50));
	V->Faces(0).Vertices.AddItem(FVector(50, 50, -50));
	V->Faces(0).Vertices.AddItem(FVector(50, 50, 50));
	FConvexVolumeEdge& E = V->Edges(V->Edges.AddZeroed());
	E.Values[0] = 1, E.Values[1] = -2, E.Values[2] = 3, E.Values[3] = 0x7fffffff;

	FBufferArchive Out;
	V->SerializeShape(Out);
	// Faces: count, 6 x (plane + vertex count), 3 vertices; edges: count,
	// one record; the box.
	EXPECT_EQ(Out.Num(), 1 + 6 * (16 + 1) + 3 * 12 + 1 + 16 + 25);
	// The first face's plane follows the face count.
	FLOAT FirstX;
	// Copied and not read through a pointer, because offset 1 is not aligned for a float.
	appMemcpy(&FirstX, Out.GetData() + 1, 4);
	EXPECT_EQ(FirstX, 1.f);

	FBufferReader In(Out.GetBytes());
	UConvexVolume* Copy = static_cast<UConvexVolume*>(
	    UObject::StaticConstructObject(UConvexVolume::StaticClass(), UObject::GetTransientPackage()));
	// Loading has to replace these nine faces; appending would leave 15 where 6 are expected.
	Copy->Faces.AddZeroed(9);
	Copy->SerializeShape(In);
	EXPECT_FALSE(In.IsError());
	ASSERT_EQ(Copy->Faces.Num(), 6);
	for (INT i = 0; i < 6; i++)
		EXPECT_EQ(Copy->Faces(i).Plane, V->Faces(i).Plane) << i;
	ASSERT_EQ(Copy->Faces(0).Vertices.Num(), 3);
	EXPECT_EQ(Copy->Faces(0).Vertices(2), FVector(50, 50, 50));
	ASSERT_EQ(Copy->Edges.Num(), 1);
	EXPECT_EQ(Copy->Edges(0).Values[1], -2);
	EXPECT_EQ(Copy->Edges(0).Values[3], 0x7fffffff);
	EXPECT_EQ(Copy->VolumeBox, V->VolumeBox);
}

TEST_F(ConvexVolumeTest, DamagedCountsAreRefused)
{
	UConvexVolume* V = Cube();
	FBufferArchive Out;
	V->SerializeShape(Out);
	struct FCase
	{
		const char* Name;
		INT Offset;
		BYTE Value;
		// Number of bytes cut off the end; 0 leaves the length alone.
		INT Truncate;
	} Cases[] = {
	    {"huge face count", 0, 0x7f, 0}, // a compact index 0x3f with more bytes following
	    {"negative face count", 0, 0x86, 0},
	    {"truncated box", 0, 6, 10},
	};
	for (const FCase& C : Cases)
	{
		// A fresh copy for each case, so damage does not add up.
		TArray<BYTE> Bytes = Out.GetBytes();
		// 0x7f takes the next byte, 0, as its continuation and reads as 63 faces, at least 63 * 17
		// = 1071 bytes against the 129 present. 0x86 reads as -6. The truncated case writes back
		// the correct 6, so only the missing tail is at fault.
		Bytes(C.Offset) = C.Value;
		if (C.Truncate)
			Bytes.Remove(Bytes.Num() - C.Truncate, C.Truncate);
		FBufferReader In(Bytes);
		UConvexVolume* Copy = static_cast<UConvexVolume*>(
		    UObject::StaticConstructObject(UConvexVolume::StaticClass(), UObject::GetTransientPackage()));
		Copy->SerializeShape(In);
		// The load gives no return value; the archive's error flag is how a refusal is seen.
		EXPECT_TRUE(In.IsError()) << C.Name;
	}
}

TEST_F(ConvexVolumeTest, PackageSaveAndLoadKeepsTheVolume)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ConvexSource"));
	UConvexVolume* V =
	    static_cast<UConvexVolume*>(UObject::StaticConstructObject(UConvexVolume::StaticClass(), Pkg, TEXT("Vol")));
	// Cube builds in the transient package, while saving writes the objects inside Pkg, so the
	// shape is copied into the volume created there.
	UConvexVolume* Shape = Cube();
	V->Faces = Shape->Faces;
	V->VolumeBox = Shape->VolumeBox;
	V->BoundingBox = Shape->VolumeBox;
	V->Edges.AddZeroed(2);
	// Set on the second edge, so the check after loading covers more than the first record.
	V->Edges(1).Values[2] = 42;
	FString Error;
	UObject* Loaded = SaveAndLoad(Pkg, "Convex.krv", 127, Error);
	ASSERT_NE(Loaded, nullptr) << N(Error);
	// Looked up by the name given at construction; the two must match.
	UConvexVolume* L = FindObject<UConvexVolume>(Loaded, TEXT("Vol"));
	ASSERT_NE(L, nullptr);
	ASSERT_EQ(L->Faces.Num(), 6);
	EXPECT_EQ(L->Faces(5).Plane, V->Faces(5).Plane);
	ASSERT_EQ(L->Edges.Num(), 2);
	EXPECT_EQ(L->Edges(1).Values[2], 42);
	EXPECT_EQ(L->VolumeBox, V->VolumeBox);
	// SerializeShape's 181 bytes hold one box only, so BoundingBox has to be carried by another
	// part of the object's saved data.
	EXPECT_EQ(L->BoundingBox, V->BoundingBox);
}
