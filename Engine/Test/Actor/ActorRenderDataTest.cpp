// The actor's cached render record: made and refreshed lazily, its leaves
// kept while the box stays inside the last leaf box, its ambient colour
// from the zones and the glow, and anti-portals filed into their zones.
#include "WorldTestSupport.h"

#include <cmath>

using namespace ZrWorldTest;

namespace
{
class ActorRenderData : public FWorldTest
{
protected:
	EBspKitShape RoomShape() const override { return BSPKIT_Room; }
	AZoneInfo* Zone = nullptr;

	UEngine* Engine = nullptr;
	UPrimitive* SavedCylinder = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		// The engine's plain primitive gives actors their cylinder's box.
		Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
		SavedCylinder = Engine->CylinderPrimitive;
		Engine->CylinderPrimitive = ConstructObject<UPrimitive>(UPrimitive::StaticClass(), Pkg);
		Level->Engine = Engine;
		Zone = static_cast<AZoneInfo*>(Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0)));
		ASSERT_NE(Zone, nullptr);
		Room->Zones[1].ZoneActor = Zone;
		Zone->AmbientVector = FVector(0.1f, 0.2f, 0.3f);
		Info->AmbientVector = FVector(0, 0, 0);
	}
	void TearDown() override
	{
		if (Engine)
			Engine->CylinderPrimitive = SavedCylinder;
		if (Level)
			Level->Engine = nullptr;
		FWorldTest::TearDown();
	}
	AActor* Make(const FVector& Where, BYTE Physics = PHYS_None)
	{
		AActor* A = Level->SpawnActor(AActor::StaticClass(), NAME_None, Where);
		EXPECT_NE(A, nullptr);
		SetShape(A, 0, 10.f, 10.f);
		A->Physics = Physics;
		return A;
	}
	static BYTE Channel(FLOAT V) { return BYTE(std::clamp(appFloor(V * 255.f), 0, 255)); }
};
} // namespace

TEST_F(ActorRenderData, AFreshRecordRefreshesOnceAndAgainWhenStale)
{
	AActor* A = Make(FVector(0, 0, 0));
	FDynamicActor* R = A->GetActorRenderData();
	ASSERT_NE(R, nullptr);
	EXPECT_EQ(R->Actor, A);
	EXPECT_EQ(R->Revision, A->RenderRevision);
	EXPECT_EQ(R->AmbientColor, FColor(Channel(0.1f), Channel(0.2f), Channel(0.3f), 0));
	EXPECT_EQ(R->BaseColor, FColor(0, 0, 0, 255));
	EXPECT_FLOAT_EQ(R->Determinant, 1.f);
	// The box of the cylinder (one unit more on every side) at the actor.
	EXPECT_EQ(R->BoundingBox.Min, FVector(-11, -11, -11));
	EXPECT_EQ(R->BoundingBox.Max, FVector(11, 11, 11));
	ASSERT_EQ(A->RenderLeaves.Num(), 1);
	// A second ask without a change does not refresh.
	R->AmbientColor = FColor(1, 2, 3, 4);
	EXPECT_EQ(A->GetActorRenderData(), R);
	EXPECT_EQ(R->AmbientColor, FColor(1, 2, 3, 4));
	A->ClearRenderData();
	A->GetActorRenderData();
	EXPECT_EQ(R->AmbientColor, FColor(Channel(0.1f), Channel(0.2f), Channel(0.3f), 0));
}

TEST_F(ActorRenderData, AFallingActorKeepsItsLeavesWithinTheMargin)
{
	struct FCase
	{
		FLOAT Move;
		UBOOL bKept;
	} Cases[] = {{100.f, 1}, {200.f, 0}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Move);
		AActor* A = Make(FVector(0, 0, 0), PHYS_Falling);
		FDynamicActor* R = A->GetActorRenderData();
		const FBox LeafBox = R->LeafBox;
		EXPECT_EQ(LeafBox.Min, FVector(-139, -139, -139));
		// The zone ambient is kept with the leaves.
		R->ZoneAmbient = FVector(0.5f, 0.5f, 0.5f);
		A->Location.Z -= C.Move;
		A->ClearRenderData();
		A->GetActorRenderData();
		EXPECT_EQ(R->LeafBox.Min == LeafBox.Min, C.bKept != 0);
		EXPECT_EQ(R->ZoneAmbient == FVector(0.5f, 0.5f, 0.5f), C.bKept != 0);
	}
	// A resting actor's leaf box is its bounding box; a rotating one's the
	// cube of 1.2 times the half diagonal.
	AActor* Resting = Make(FVector(0, 0, 0));
	EXPECT_EQ(Resting->GetActorRenderData()->LeafBox.Max, FVector(11, 11, 11));
	AActor* Turning = Make(FVector(0, 0, 0), PHYS_Rotating);
	const FLOAT Half = FVector(11, 11, 11).Size() * 1.2f;
	EXPECT_NEAR(Turning->GetActorRenderData()->LeafBox.Max.X, Half, 1e-3f);
}

TEST_F(ActorRenderData, TheGlowAddsToTheZoneAmbient)
{
	Zone->AmbientVector = FVector(0, 0, 0);
	AActor* A = Make(FVector(0, 0, 0));
	A->AmbientGlow = 128;
	const FColor C = A->GetActorRenderData()->AmbientColor;
	EXPECT_EQ(C.R, Channel(128.f / 255.f));
	EXPECT_EQ(C.G, C.R);
	EXPECT_EQ(C.A, 0);
	// 255 pulses between 0.05 and 0.45 with the level time.
	A->AmbientGlow = 255;
	BYTE Low = 255, High = 0;
	for (INT i = 0; i < 64; i++)
	{
		Info->TimeSeconds = FLOAT(i) * 0.05f;
		A->ClearRenderData();
		const BYTE R = A->GetActorRenderData()->AmbientColor.R;
		Low = std::min(Low, R);
		High = std::max(High, R);
	}
	EXPECT_GE(Low, Channel(0.05f) - 1);
	EXPECT_LE(Low, Channel(0.05f) + 2);
	EXPECT_GE(High, Channel(0.45f) - 2);
	EXPECT_LE(High, Channel(0.45f));
	// Lighting from a base without glow: glow 0, the zone ambient its own.
	Zone->AmbientVector = FVector(0.2f, 0.2f, 0.2f);
	AActor* Base = Make(FVector(0, 0, 0));
	Base->AmbientGlow = 0;
	AActor* Rider = Make(FVector(0, 0, 0));
	Rider->AmbientGlow = 200;
	Rider->bLightingFromBase = 1;
	Rider->Base = Base;
	EXPECT_EQ(Rider->GetAmbientLightingActor(), Base);
	EXPECT_EQ(Rider->GetActorRenderData()->AmbientColor.R, Channel(0.2f));
}

TEST_F(ActorRenderData, AVisibilityZoneTagThatNoZoneCarriesLeavesNoLeaves)
{
	Zone->Tag = FName(TEXT("Lit"));
	AActor* A = Make(FVector(0, 0, 0));
	A->VisibilityZoneTag = FName(TEXT("Elsewhere"));
	FDynamicActor* R = A->GetActorRenderData();
	EXPECT_EQ(A->RenderLeaves.Num(), 0);
	EXPECT_EQ(R->ZoneAmbient, FVector(0, 0, 0));
	// The tag of the zone keeps its leaves.
	AActor* B = Make(FVector(0, 0, 0));
	B->VisibilityZoneTag = FName(TEXT("Lit"));
	EXPECT_EQ(B->GetActorRenderData()->ZoneAmbient, FVector(0.1f, 0.2f, 0.3f));
	EXPECT_EQ(B->RenderLeaves.Num(), 1);
}

TEST_F(ActorRenderData, AnAntiPortalIsListedOncePerZone)
{
	Level->ZoneRenderInfos.AddZeroed(2);
	AAntiPortalActor* A = static_cast<AAntiPortalActor*>(
	    Level->SpawnActor(AAntiPortalActor::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(A, nullptr);
	A->DrawType = 11;
	UConvexVolume* Volume = ConstructObject<UConvexVolume>(UConvexVolume::StaticClass(), Pkg);
	Volume->VolumeBox = FBox(FVector(-20, -20, -20), FVector(20, 20, 20));
	A->AntiPortal = Volume;
	A->GetActorRenderData();
	EXPECT_EQ(Level->ZoneRenderInfos(1).AntiPortals.Num(), 1);
	// Refreshed again with new leaves: still once.
	A->ActorRenderData->LeafBox = FBox(0);
	A->RenderRevision++;
	A->GetActorRenderData();
	EXPECT_EQ(Level->ZoneRenderInfos(1).AntiPortals.Num(), 1);
	EXPECT_EQ(Level->ZoneRenderInfos(0).AntiPortals.Num(), 0);
	// Marking it stale takes it out again.
	A->ClearRenderData();
	EXPECT_EQ(Level->ZoneRenderInfos(1).AntiPortals.Num(), 0);
}

TEST(DynamicActorSorting, TheKindsThatSort)
{
	ZrActorTest::StartObjects();
	AActor* A = static_cast<AActor*>(AActor::StaticClass()->GetDefaultObject());
	struct FCase
	{
		BYTE DrawType;
		UBOOL bNoSort;
		UBOOL bSorts;
	} Cases[] = {{1, 0, 1}, {3, 0, 1}, {10, 0, 1}, {11, 0, 1}, {2, 0, 0}, {8, 0, 0}, {0, 0, 0}, {1, 1, 0}};
	const BYTE SavedType = A->DrawType;
	const UBOOL SavedFlag = A->bDisableSorting;
	for (const FCase& C : Cases)
	{
		A->DrawType = C.DrawType;
		A->bDisableSorting = C.bNoSort;
		EXPECT_EQ(RequiresSorting(A), C.bSorts) << INT(C.DrawType) << " " << C.bNoSort;
	}
	A->DrawType = SavedType;
	A->bDisableSorting = SavedFlag;
}
