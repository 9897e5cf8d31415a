// The base primitive through its owner: the owner's collision cylinder for
// checks, boxes and spheres around it, and the stored bounds without one.
#include "BspTestSupport.h"
#include "ZrMaterial.h"

using namespace ZrBspTest;

namespace
{
// Each test gets a bare primitive and a bare actor that are not linked to each other; the owner
// matters only as an argument of the calls. Tests may therefore change the actor's size or skins
// freely.
class PrimitiveOwnerTest : public FBspFixture
{
protected:
	void SetUp() override
	{
		FBspFixture::SetUp();
		Prim = static_cast<UPrimitive*>(
		    UObject::StaticConstructObject(UPrimitive::StaticClass(), UObject::GetTransientPackage()));
		// These bounds differ from any the owner's cylinder gives, so a result shows which of the
		// two sources it came from.
		Prim->BoundingBox = FBox(FVector(-1, -2, -3), FVector(4, 5, 6));
		Prim->BoundingSphere = FSphere(FVector(1, 1, 1), 7.f);
		Owner =
		    static_cast<AActor*>(UObject::StaticConstructObject(AActor::StaticClass(), UObject::GetTransientPackage()));
		// The owner stands away from the origin, so that bounds relative to it and bounds in world
		// space cannot be confused.
		Owner->Location = Center;
		Owner->CollisionRadius = 10.f;
		// This is half the height of the cylinder: it reaches from 20 below the centre to 20 above
		// it, so the point 25 above is outside.
		Owner->CollisionHeight = 20.f;
	}

	const FVector Center{100, 50, 10};
	UPrimitive* Prim = nullptr;
	AActor* Owner = nullptr;
};
} // namespace

TEST_F(PrimitiveOwnerTest, ChecksAnswerWithTheOwnersCylinder)
{
	struct FCase
	{
		const char* Name;
		bool Line; // a line check from Start to End, else a point check at Start
		FVector Start, End, Extent;
		// 0 means a hit and 1 means none, for both kinds of check.
		INT Expected;
		// The fraction of the line at which it enters, less 0.001. From 100 units away on a line
		// of 200, the side is reached after 90, so 0.45, and the cap after 80, so 0.4.
		FLOAT Time; // on a line hit
	};
	const FCase Cases[] = {
	    {"point inside", false, Center + FVector(3, 0, 5), FVector(), FVector(0, 0, 0), 0, 0.f},
	    {"point beside", false, Center + FVector(15, 0, 0), FVector(), FVector(0, 0, 0), 1, 0.f},
	    {"box reaching in", false, Center + FVector(15, 0, 0), FVector(), FVector(6, 6, 6), 0, 0.f},
	    {"point above", false, Center + FVector(0, 0, 25), FVector(), FVector(0, 0, 0), 1, 0.f},
	    {"line through the side", true, Center + FVector(-100, 0, 0), Center + FVector(100, 0, 0), FVector(0, 0, 0),
	     0, 0.45f - 0.001f},
	    {"line beside", true, Center + FVector(-100, 30, 0), Center + FVector(100, 30, 0), FVector(0, 0, 0), 1, 1.f},
	    {"line down through the cap", true, Center + FVector(0, 0, 100), Center + FVector(0, 0, -100),
	     FVector(0, 0, 0), 0, 0.4f - 0.001f},
	    {"line from inside outwards", true, Center, Center + FVector(100, 0, 0), FVector(0, 0, 0), 1, 1.f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FCheckResult Hit;
		// A marker that differs from the fresh value, to show below that a hit does not write this
		// field.
		Hit.Item = 77;
		// The line check takes the end before the start, the reverse of the order in the case
		// table.
		const INT Got = C.Line ? Prim->LineCheck(Hit, Owner, C.End, C.Start, C.Extent, 0, TRACE_WantMaterial)
		                       : Prim->PointCheck(Hit, Owner, C.Start, C.Extent, 0);
		ASSERT_EQ(Got, C.Expected);
		// The answers with no owner: never a hit.
		FCheckResult None;
		EXPECT_EQ(C.Line ? Prim->LineCheck(None, nullptr, C.End, C.Start, C.Extent, 0, 0)
		                 : Prim->PointCheck(None, nullptr, C.Start, C.Extent, 0),
		          1);
		EXPECT_EQ(None.Actor, nullptr);
		if (Got)
		{
			EXPECT_EQ(Hit.Actor, nullptr);
			continue;
		}
		EXPECT_EQ(Hit.Actor, Owner);
		EXPECT_EQ(Hit.Primitive, nullptr);
		EXPECT_EQ(Hit.Item, 77); // left as it was
		// No material even though TRACE_WantMaterial is passed: the owner has no skins here, and a
		// hit along the sweep does not set one anyway.
		EXPECT_EQ(Hit.Material, nullptr);
		if (C.Line)
		{
			EXPECT_NEAR(Hit.Time, C.Time, 1e-4f);
			// The normal faces back against the direction of travel, whichever surface was hit.
			EXPECT_GT(Hit.Normal | (C.Start - C.End), 0.f);
		}
		else
			EXPECT_EQ(Hit.Time, 1.f); // a point check leaves the time alone
	}
}

TEST_F(PrimitiveOwnerTest, AHitFromInsideCarriesTheOwnersFirstSkin)
{
	// The line starts inside, 5 units from the axis, and runs back through the axis. Moving
	// inwards counts as a hit at the start itself, while the line outwards in the cases above is a
	// miss.
	const FVector Start = Center + FVector(5, 0, 0), End = Center - FVector(100, 0, 0);
	FCheckResult Bare;
	ASSERT_EQ(Prim->LineCheck(Bare, Owner, End, Start, FVector(0, 0, 0), 0, 0), 0);
	EXPECT_EQ(Bare.Time, 0.f);
	EXPECT_EQ(Bare.Location, Start);
	// The normal points from the axis to the start, here +X, as there is no entry surface to take
	// it from.
	EXPECT_NEAR((Bare.Normal - FVector(1, 0, 0)).Size(), 0.f, 1e-6f);
	EXPECT_EQ(Bare.Material, nullptr); // an empty skin list

	UMaterial* Skin = static_cast<UMaterial*>(
	    UObject::StaticConstructObject(UConstantColor::StaticClass(), UObject::GetTransientPackage()));
	Owner->Skins.AddItem(Skin);
	FCheckResult Skinned;
	// The trace flags are 0, so the skin is reported without being asked for.
	ASSERT_EQ(Prim->LineCheck(Skinned, Owner, End, Start, FVector(0, 0, 0), 0, 0), 0);
	EXPECT_EQ(Skinned.Material, Skin);
	// A hit along the sweep leaves the material as it was.
	FCheckResult Swept;
	// This line comes from outside and enters the side after 90 of its 100 units. The skin is
	// still in the list, so the null material is due to the kind of hit.
	ASSERT_EQ(Prim->LineCheck(Swept, Owner, Center, Center - FVector(100, 0, 0), FVector(0, 0, 0), 0, 0), 0);
	EXPECT_EQ(Swept.Material, nullptr);
	Owner->Skins.Empty();
}

TEST_F(PrimitiveOwnerTest, BoundsAroundTheOwnerOrTheStoredOnes)
{
	struct FCase
	{
		FLOAT Radius, Height;
		// The distance from the centre to the rim, the root of Radius² + Height², with no padding:
		// 3 and 4 give 5.
		FLOAT SphereRadius;
	};
	const FCase Cases[] = {{10.f, 20.f, std::sqrt(500.f)}, {0.f, 0.f, 0.f}, {3.f, 4.f, 5.f}};
	for (const FCase& C : Cases)
	{
		Owner->CollisionRadius = C.Radius;
		Owner->CollisionHeight = C.Height;
		// The boxes are one unit larger than the cylinder on every side, so even a cylinder of
		// size zero has a valid box, from -1 to 1.
		const FVector E(C.Radius + 1, C.Radius + 1, C.Height + 1);
		// The render bounds are relative to the owner, around the origin. The collision box below
		// is in world space, around Center.
		EXPECT_EQ(Prim->GetRenderBoundingBox(Owner), FBox(-E, E));
		EXPECT_TRUE(Prim->GetRenderBoundingBox(Owner).IsValid);
		const FSphere S = Prim->GetRenderBoundingSphere(Owner);
		EXPECT_EQ(FVector(S), FVector(0, 0, 0));
		EXPECT_NEAR(S.W, C.SphereRadius, 1e-5f);
		EXPECT_EQ(Prim->GetCollisionBoundingBox(Owner), FBox(Center - E, Center + E));
		// The encroach extent is the bare cylinder, without the unit of padding.
		EXPECT_EQ(Prim->GetEncroachExtent(Owner), FVector(C.Radius, C.Radius, C.Height));
		EXPECT_EQ(Prim->GetEncroachCenter(Owner), Center);
		EXPECT_EQ(Prim->UseCylinderCollision(Owner), 1);
	}
	// With no owner the stored bounds come back unchanged, but the primitive still reports
	// cylinder collision.
	EXPECT_EQ(Prim->GetRenderBoundingBox(nullptr), Prim->BoundingBox);
	EXPECT_EQ(Prim->GetCollisionBoundingBox(nullptr), Prim->BoundingBox);
	EXPECT_EQ(Prim->GetRenderBoundingSphere(nullptr), Prim->BoundingSphere);
	EXPECT_EQ(Prim->UseCylinderCollision(nullptr), 1);
}

TEST_F(PrimitiveOwnerTest, TransformByTheOwningBrushMovesThePolygonsOnly)
{
	UModel* Model = Built(BSPKIT_Wedge, TEXT("TransformByBrush"));
	ASSERT_NE(Model, nullptr);
	ASSERT_NE(Model->Polys, nullptr);
	// Transform rewrites the polygons in place, so they are copied by value beforehand.
	TArray<FPoly> Before;
	for (INT i = 0; i < Model->Polys->Element.Num(); i++)
		Before.AddItem(Model->Polys->Element(i));
	ABrush* Brush =
	    static_cast<ABrush*>(UObject::StaticConstructObject(ABrush::StaticClass(), UObject::GetTransientPackage()));
	Brush->Brush = Model;
	Brush->Location = FVector(100, -200, 30);
	Brush->PrePivot = FVector(8, 4, -2);
	// Rotation and scales are not applied by the transform.
	Brush->Rotation = FRotator(4000, 9000, 100);
	Brush->DrawScale = 3.f;
	Brush->DrawScale3D = FVector(2, 2, 2);
	Model->Transform(Brush);
	// The pivot is taken off and the location added: (100 - 8, -200 - 4, 30 + 2) = (92, -204, 32).
	// The same move applies to each vertex, which is why the normals must not change.
	const FVector Move = Brush->Location - Brush->PrePivot;
	ASSERT_EQ(Model->Polys->Element.Num(), Before.Num());
	for (INT i = 0; i < Before.Num(); i++)
	{
		const FPoly &Was = Before(i), &Now = Model->Polys->Element(i);
		ASSERT_EQ(Now.NumVertices, Was.NumVertices);
		for (INT v = 0; v < Was.NumVertices; v++)
		{
			EXPECT_NEAR(Now.Vertices[v].X, Was.Vertices[v].X + Move.X, 1e-3f);
			EXPECT_NEAR(Now.Vertices[v].Y, Was.Vertices[v].Y + Move.Y, 1e-3f);
			EXPECT_NEAR(Now.Vertices[v].Z, Was.Vertices[v].Z + Move.Z, 1e-3f);
		}
		EXPECT_NEAR((Now.Normal - Was.Normal).Size(), 0.f, 1e-5f);
	}
}
