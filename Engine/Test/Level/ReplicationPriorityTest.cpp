// The parts of replication that need no script classes: the opening-bunch
// encodings of the actor channel, the priority of a candidate, the order
// of the candidate sort and network relevancy.
#include "Actor/ActorTestSupport.h"
#include "NetTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace ZrActorTest;
using namespace ZrNetTest;

namespace
{
std::vector<BYTE> Bytes(const FBitWriter& W)
{
	return std::vector<BYTE>(W.GetData(), W.GetData() + W.GetNumBytes());
}
} // namespace

/*-----------------------------------------------------------------------------
    Encodings.
-----------------------------------------------------------------------------*/

TEST(ActorChannelEncoding, CompressedLocationVectors)
{
	struct
	{
		FVector In;
		std::vector<BYTE> Wire;
		INT Bits;
		FVector Out;
	} Cases[] = {
	    // Bits 2: 0+4, -1+4, 3+4 under bound 8, after Bits-1 under bound 20.
	    {FVector(0.4f, -0.6f, 3.f), {0x81, 0x3B}, 14, FVector(0, -1, 3)},
	    // Everything zero still takes one bit per coordinate.
	    {FVector(0, 0, 0), {0x40, 0x05}, 11, FVector(0, 0, 0)},
	    // Not finite travels as 0.
	    {FVector(std::numeric_limits<FLOAT>::quiet_NaN(), std::numeric_limits<FLOAT>::infinity(), 1.f), {}, 11,
	     FVector(0, 0, 1)},
	};
	for (auto& C : Cases)
	{
		FBitWriter W(256);
		FVector V = C.In;
		SerializeCompressedLocation(W, V);
		ASSERT_FALSE(W.IsError());
		EXPECT_EQ(W.GetNumBits(), C.Bits);
		if (!C.Wire.empty())
		{
			EXPECT_EQ(Bytes(W), C.Wire);
		}
		FBitReader R(W.GetData(), W.GetNumBits());
		FVector Back(9, 9, 9);
		SerializeCompressedLocation(R, Back);
		EXPECT_FALSE(R.IsError());
		EXPECT_EQ(Back.X, C.Out.X);
		EXPECT_EQ(Back.Y, C.Out.Y);
		EXPECT_EQ(Back.Z, C.Out.Z);
	}
}

TEST(ActorChannelEncoding, CompressedLocationLimits)
{
	// 2^20 - 1 fits in 20 bits; anything larger is written with 20 bits and
	// cut by the bounded writer (never more bits, never a crash).
	for (FLOAT Value : {1048575.f, 1048576.f, 3.0e9f, -3.0e9f})
	{
		FBitWriter W(256);
		FVector V(Value, 0, 0);
		SerializeCompressedLocation(W, V);
		EXPECT_FALSE(W.IsError());
		EXPECT_LE(W.GetNumBits(), 5 + 3 * 21);
		FBitReader R(W.GetData(), W.GetNumBits());
		FVector Back;
		SerializeCompressedLocation(R, Back);
		if (Value == 1048575.f)
		{
			EXPECT_EQ(Back.X, 1048575.f);
		}
	}
}

TEST(ActorChannelEncoding, CompressedRotatorVectors)
{
	FBitWriter W(64);
	FRotator R(300, 65535, 0);
	SerializeCompRotator(W, R);
	EXPECT_EQ(W.GetNumBits(), 19);
	EXPECT_EQ(Bytes(W), (std::vector<BYTE>{0x03, 0xFE, 0x03}));
	FBitReader In(W.GetData(), W.GetNumBits());
	FRotator Back(1, 1, 1);
	SerializeCompRotator(In, Back);
	EXPECT_EQ(Back.Pitch, 256);
	EXPECT_EQ(Back.Yaw, 65280);
	EXPECT_EQ(Back.Roll, 0);
}

/*-----------------------------------------------------------------------------
    Priorities.
-----------------------------------------------------------------------------*/

namespace
{
class FReplicationPriorityTest : public FActorTest
{
protected:
	FTestClock Clock;
	FTestPair* Pair = nullptr;
	APlayerController* Viewer = nullptr;

	void SetUp() override
	{
		FActorTest::SetUp();
		EnsureNetObjects();
		Pair = new FTestPair();
		Pair->ServerDriver->SpawnPrioritySeconds = 1.f;
		Viewer = Spawn<APlayerController>();
		Viewer->ViewFOVBias = 1.f;
	}
	void TearDown() override
	{
		delete Pair;
		FActorTest::TearDown();
	}
	// The weight of the age (1 s) for an actor at Location seen from the
	// origin looking along +X.
	double Weight(AActor* Actor, FVector Location, UBOOL bLow)
	{
		Actor->Location = Location;
		Actor->NetPriority = 1.f;
		FActorPriority P(FVector(0, 0, 0), FVector(1, 0, 0), Pair->ServerSide, nullptr, Actor, Viewer, bLow);
		return double(P.Priority) / 65536.0;
	}
};
} // namespace

TEST_F(FReplicationPriorityTest, WeightsByDirectionDistanceAndKind)
{
	AActor* Plain = Spawn<AActor>(AInfo::StaticClass());
	APawn* Pawn = Spawn<APawn>();
	AProjectile* Projectile = Spawn<AProjectile>();
	struct
	{
		const char* What;
		AActor* Actor;
		FVector Location;
		UBOOL bLow;
		FLOAT Bias;
		double Expected;
	} Cases[] = {
	    {"behind at 2500", Plain, FVector(-2500, 0, 0), 0, 1.f, 0.3},
	    {"behind at 2500, low bandwidth", Plain, FVector(-2500, 0, 0), 1, 1.f, 0.2},
	    {"behind at 1000", Plain, FVector(-1000, 0, 0), 0, 1.f, 0.5},
	    {"behind at 1000, low bandwidth", Plain, FVector(-1000, 0, 0), 1, 1.f, 0.5},
	    {"behind at 400", Plain, FVector(-400, 0, 0), 0, 1.f, 1.0},
	    {"ahead at 6000, low bandwidth", Plain, FVector(6000, 0, 0), 1, 1.f, 0.3},
	    {"ahead at 6000", Plain, FVector(6000, 0, 0), 0, 1.f, 1.0},
	    {"pawn ahead at 1000, low bandwidth", Pawn, FVector(1000, 0, 0), 1, 1.f, 2.5},
	    {"pawn ahead at 4000, bias 1", Pawn, FVector(4000, 0, 0), 1, 1.f, 1.25},
	    {"pawn ahead at 4000, bias 0.5", Pawn, FVector(4000, 0, 0), 1, 0.5f, 2.5},
	    {"pawn off to the side at 1000", Pawn, FVector(500, 900, 0), 1, 1.f, 1.0},
	    {"projectile ahead at 4000", Projectile, FVector(4000, 0, 0), 1, 1.f, 0.5},
	};
	for (auto& C : Cases)
	{
		Viewer->ViewFOVBias = C.Bias;
		EXPECT_NEAR(Weight(C.Actor, C.Location, C.bLow), C.Expected, 1e-4) << C.What;
	}

	// The viewer's own pawn: x 4 and no distance weighting.
	Viewer->Pawn = Pawn;
	EXPECT_NEAR(Weight(Pawn, FVector(-9000, 0, 0), 1), 4.0, 1e-4);
	Viewer->Pawn = nullptr;
	// A hidden actor is not weighted by view.
	Plain->bHidden = 1;
	EXPECT_NEAR(Weight(Plain, FVector(-9000, 0, 0), 1), 1.0, 1e-4);
}

TEST_F(FReplicationPriorityTest, SaturatesAndSortsByComparison)
{
	AActor* A = Spawn<AActor>(AInfo::StaticClass());
	A->NetPriority = std::numeric_limits<FLOAT>::quiet_NaN();
	FActorPriority NaNPriority(FVector(0, 0, 0), FVector(1, 0, 0), Pair->ServerSide, nullptr, A, Viewer, 0);
	EXPECT_EQ(NaNPriority.Priority, 0);
	A->NetPriority = 1.0e30f;
	FActorPriority Huge(FVector(0, 0, 0), FVector(1, 0, 0), Pair->ServerSide, nullptr, A, Viewer, 0);
	EXPECT_EQ(Huge.Priority, 2147483647);
	A->NetPriority = -1.0e30f;
	FActorPriority Low(FVector(0, 0, 0), FVector(1, 0, 0), Pair->ServerSide, nullptr, A, Viewer, 0);
	EXPECT_EQ(Low.Priority, -2147483647 - 1);

	// Priorities whose difference wraps still sort highest first.
	FActorPriority Items[4];
	const INT Keys[4] = {-2147483647 - 1, 2147483647, 5, -7};
	FActorPriority* Ptrs[4];
	for (INT i = 0; i < 4; i++)
	{
		Items[i].Priority = Keys[i];
		Ptrs[i] = &Items[i];
	}
	Sort(Ptrs, 4);
	EXPECT_EQ(Ptrs[0]->Priority, 2147483647);
	EXPECT_EQ(Ptrs[1]->Priority, 5);
	EXPECT_EQ(Ptrs[2]->Priority, -7);
	EXPECT_EQ(Ptrs[3]->Priority, -2147483647 - 1);
}

/*-----------------------------------------------------------------------------
    Relevancy.
-----------------------------------------------------------------------------*/

namespace
{
class FRelevancyTest : public FActorTest
{
protected:
	APlayerController* RealViewer = nullptr;
	APawn* ViewPawn = nullptr;
	AZoneInfo* FogZone = nullptr;

	void SetUp() override
	{
		FActorTest::SetUp();
		RealViewer = Spawn<APlayerController>();
		ViewPawn = Spawn<APawn>();
		FogZone = Spawn<AZoneInfo>();
		FogZone->bHasDistanceFog = 1;
		FogZone->DistanceFogEnd = 4000.f;
	}
	UBOOL Relevant(AActor* Actor) { return Actor->IsNetRelevantFor(RealViewer, ViewPawn, FVector(0, 0, 0)); }
};
} // namespace

TEST_F(FRelevancyTest, ActorRules)
{
	AActor* Owner = Spawn<AActor>(AInfo::StaticClass());
	AActor* Carried = Spawn<AActor>(AInfo::StaticClass());
	Carried->Owner = Owner;
	Carried->Base = Owner;
	Owner->bHidden = 1;
	// Carried by its owner: relevant exactly when the owner is.
	EXPECT_FALSE(Relevant(Carried));
	Owner->bRelevantToAll = 1;
	EXPECT_TRUE(Relevant(Carried));
	// With bOnlyOwnerSee it falls through to the hidden rule.
	Carried->bOnlyOwnerSee = 1;
	EXPECT_FALSE(Relevant(Carried));
	Carried->bBlockActors = 1;
	EXPECT_TRUE(Relevant(Carried)); // no model: the line is clear

	// Owned by the viewer, the viewer itself, instigated by the viewer.
	AActor* Mine = Spawn<AActor>(AInfo::StaticClass());
	Mine->bHidden = 1;
	EXPECT_FALSE(Relevant(Mine));
	Mine->Owner = RealViewer;
	EXPECT_TRUE(Relevant(Mine));
	Mine->Owner = nullptr;
	Mine->Instigator = ViewPawn;
	EXPECT_TRUE(Relevant(Mine));
	Mine->Instigator = nullptr;
	RealViewer->bSeesEveryActor = 1;
	EXPECT_TRUE(Relevant(Mine));
	RealViewer->bSeesEveryActor = 0;

	// A hidden actor with an ambient sound: relevant within the audible
	// radius, then fog and sight decide.
	UObject* Sound = UObject::GetTransientPackage();
	Mine->AmbientSound = reinterpret_cast<USound*>(Sound);
	Mine->SoundRadius = 1.f; // audible to 100
	ViewPawn->Location = FVector(0, 0, 0);
	Mine->Location = FVector(99, 0, 0);
	EXPECT_TRUE(Relevant(Mine));
	Mine->Location = FVector(5000, 0, 0);
	Mine->Region.Zone = FogZone;
	EXPECT_FALSE(Relevant(Mine));
	Mine->Location = FVector(3000, 0, 0);
	EXPECT_TRUE(Relevant(Mine));

	// A player controller is relevant only to its own client.
	APlayerController* Other = Spawn<APlayerController>();
	Other->bRelevantToAll = 1;
	EXPECT_FALSE(Relevant(Other));
	EXPECT_TRUE(Relevant(RealViewer));

	// Owner walks end after the chain limit.
	std::vector<AActor*> Chain;
	for (INT i = 0; i < MAX_OWNER_CHAIN + 5; i++)
	{
		Chain.push_back(Spawn<AActor>(AInfo::StaticClass()));
		Chain.back()->bHidden = 1;
		if (i)
			Chain[i]->Owner = Chain[i - 1];
	}
	Chain[0]->Owner = RealViewer;
	EXPECT_TRUE(Relevant(Chain[10]));
	EXPECT_FALSE(Relevant(Chain.back()));

	// Rings of owners and bases (written past SetOwner and SetBase, as a
	// damaged map or a native bug could leave them) end the walks: hidden
	// and carried by each other, neither is relevant.
	AActor* Left = Spawn<AActor>(AInfo::StaticClass());
	AActor* Right = Spawn<AActor>(AInfo::StaticClass());
	for (AActor* A : {Left, Right})
		A->bHidden = 1;
	Left->Owner = Right;
	Right->Owner = Left;
	EXPECT_FALSE(Relevant(Left));
	Left->Base = Right;
	Right->Base = Left;
	EXPECT_FALSE(Relevant(Left));
	EXPECT_FALSE(Relevant(Right));
	Right->bRelevantToAll = 1;
	EXPECT_TRUE(Relevant(Left));
	Left->Owner = Right->Owner = nullptr;
	Left->Base = Right->Base = nullptr;
}

TEST_F(FRelevancyTest, PawnAndVehicleFogAndCache)
{
	Info->TimeSeconds = 5.f;
	APawn* Pawn = Spawn<APawn>();
	Pawn->Region.Zone = FogZone;
	Pawn->CollisionRadius = 25.f;
	struct
	{
		FLOAT Distance;
		UBOOL Expected;
	} PawnCases[] = {{4020.f, 1}, {4030.f, 0}};
	for (auto& C : PawnCases)
	{
		Info->TimeSeconds += 1.f; // a new level time: the cache is stale
		Pawn->Location = FVector(C.Distance, 0, 0);
		EXPECT_EQ(Relevant(Pawn), C.Expected) << C.Distance;
	}

	// The same question in the same level time answers from the cache, even
	// after the pawn moved.
	Info->TimeSeconds += 1.f;
	Pawn->Location = FVector(100, 0, 0);
	EXPECT_TRUE(Relevant(Pawn));
	Pawn->Location = FVector(9000, 0, 0);
	EXPECT_TRUE(Relevant(Pawn));
	// Another viewer re-evaluates.
	APlayerController* Second = Spawn<APlayerController>();
	EXPECT_FALSE(Pawn->IsNetRelevantFor(Second, ViewPawn, FVector(0, 0, 0)));

	// Based on the viewer: relevant whatever the distance.
	Info->TimeSeconds += 1.f;
	Pawn->Base = ViewPawn;
	EXPECT_TRUE(Relevant(Pawn));
	Pawn->Base = nullptr;

	// A vehicle of radius 100 stays relevant up to 4600 without any sight
	// test.
	AVehicle* Vehicle = Spawn<AVehicle>();
	Vehicle->Region.Zone = FogZone;
	Vehicle->CollisionRadius = 100.f;
	struct
	{
		FLOAT Distance;
		UBOOL Expected;
	} VehicleCases[] = {{4590.f, 1}, {4610.f, 0}};
	for (auto& C : VehicleCases)
	{
		Info->TimeSeconds += 1.f;
		Vehicle->Location = FVector(C.Distance, 0, 0);
		EXPECT_EQ(Relevant(Vehicle), C.Expected) << C.Distance;
	}
	// bRelevantToAll is tested before the cache.
	Vehicle->bRelevantToAll = 1;
	EXPECT_TRUE(Relevant(Vehicle));
}
