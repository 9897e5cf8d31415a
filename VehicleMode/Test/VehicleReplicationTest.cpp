// The vehicle mode's replication conditions with the generated
// System/Skirvane.q loaded (in a fresh copy of this program, since the
// script sides stay bound for the rest of it): each list evaluated against
// a last-sent block and a recording channel, keeping only what the
// package's own classes add after their bases; and a class whose package
// lacks one of the names.
#include "ChildTests.h"
#include "SkirvanePackageSupport.h"
#include "ObjectTestSupport.h"
#include "ZrPackageFind.h"
#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using ZrObjTest::Narrow;
using FNames = std::vector<std::string>;

// Loads Core, Engine and Skirvane from the build's System directory.
void SKVRepLoadPackages()
{
	SkvLoadPackages(false);
}

template <class T> T* SKVRepActor(ALevelInfo* Info)
{
	T* A = static_cast<T*>(UObject::StaticConstructObject(T::StaticClass(), UObject::GetTransientPackage()));
	A->Level = Info;
	A->Role = ROLE_Authority;
	return A;
}

// One actor's evaluations against a last-sent block taken from the actor
// at the last Snapshot; the channel records its keep-dirty flag. Only the
// entries of properties the package "Skirvane" declares are kept: the
// engine's bases have tests of their own.
class FSKVRepEval
{
public:
	AActor* Actor;
	UClass* Class;
	TArray<BYTE> Recent;
	UActorChannel* Channel;
	UPackageMapLevel* Map;
	// Null while the case wants every object serialisable.
	UPackageMap* UseMap;

	explicit FSKVRepEval(AActor* InActor) : Actor(InActor), Class(InActor->GetClass())
	{
		Snapshot();
		Channel = ConstructObject<UActorChannel>(UActorChannel::StaticClass());
		Channel->LastFullSendTime = -1.0;
		Map = ConstructObject<UPackageMapLevel>(UPackageMapLevel::StaticClass());
		Map->Connection = nullptr;
		UseMap = Map;
	}
	~FSKVRepEval() { UObject::ExitProperties(Recent.GetData(), Class); }
	void Snapshot()
	{
		if (Recent.Num())
			UObject::ExitProperties(Recent.GetData(), Class);
		Recent.Empty();
		Recent.AddZeroed(Class->Defaults.Num());
		UObject::InitProperties(Recent.GetData(), Recent.Num(), Class, reinterpret_cast<BYTE*>(Actor), Recent.Num());
	}
	template <class V> V& Old(const TCHAR* Name)
	{
		UProperty* P = FindField<UProperty>(Class, Name);
		EXPECT_NE(P, nullptr) << Narrow(Name);
		return *reinterpret_cast<V*>(Recent.GetData() + P->Offset);
	}
	FNames Run()
	{
		Channel->bKeepDirty = 0;
		INT List[1024];
		INT* End = Actor->GetOptimizedRepList(Recent.GetData(), nullptr, List, UseMap, Channel);
		FNames Out;
		for (const INT* It = List; It < End; It++)
		{
			EXPECT_TRUE(*It >= 0 && *It < Class->ClassReps.Num()) << *It;
			if (*It < 0 || *It >= Class->ClassReps.Num())
				continue;
			UProperty* P = Class->ClassReps(*It).Property;
			if (Narrow(P->GetOuter()->GetOuter()->GetName()) == "Skirvane")
				Out.push_back(Narrow(P->GetName()));
		}
		return Out;
	}
};

} // namespace

TEST(VehicleReplication, ConditionsOfTheReplicatedClasses)
{
	EXPECT_EQ(ZrRunChildTest("VehicleReplicationChild.Conditions", {{"ZR_SKV_SYSTEM", ZR_SYSTEM_DIR}}), ZrChildPassed);
}

TEST(VehicleReplicationChild, Conditions)
{
	SKVRepLoadPackages();
	ALevelInfo* Info = SKVRepActor<ALevelInfo>(nullptr);

	// The wheeled craft: CarState on every net-dirty pass, changed or not;
	// nothing of the package's own while clean.
	{
		ASKVWheeledCraft* Car = SKVRepActor<ASKVWheeledCraft>(Info);
		Car->bRepDirty = 1;
		FSKVRepEval E(Car);
		EXPECT_EQ(E.Run(), FNames{"CarState"});
		EXPECT_EQ(E.Run(), FNames{"CarState"});
		Car->CarState.ServerGas = 200;
		Car->ExplosionCount = 3;
		Car->bRepDirty = 0;
		EXPECT_EQ(E.Run(), FNames{});
		// Without authority, nothing of its own either.
		Car->bRepDirty = 1;
		Car->Role = ROLE_SimulatedProxy;
		EXPECT_EQ(E.Run(), FNames{});
	}

	// The vehicle's entries: ActiveWeapon only to the owning connection.
	{
		ASKVWheeledCraft* Car = SKVRepActor<ASKVWheeledCraft>(Info);
		Car->bRepDirty = 1;
		FSKVRepEval E(Car);
		Car->ActiveWeapon = 2;
		Car->ExplosionCount = 1;
		Car->bDestroyAppearance = 1;
		Car->bDisintegrateVehicle = 1;
		Car->bNetOwner = 0;
		EXPECT_EQ(E.Run(), (FNames{"ExplosionCount", "bDestroyAppearance", "bDisintegrateVehicle", "CarState"}));
		Car->bNetOwner = 1;
		EXPECT_EQ(E.Run(),
		          (FNames{"ActiveWeapon", "ExplosionCount", "bDestroyAppearance", "bDisintegrateVehicle", "CarState"}));
	}

	// The charging jump's values only while it is allowed; the stunt
	// thresholds only while stunts are tracked; floats by bit pattern.
	{
		ASKVWheeledCraft* Car = SKVRepActor<ASKVWheeledCraft>(Info);
		Car->bRepDirty = 1;
		Car->bAllowChargingJump = 0;
		Car->bTrackDaredevil = 0;
		Car->JumpChargeTime = 0.f;
		Car->MaxJumpForce = 0.f;
		Car->MaxJumpSpin = 0.f;
		FSKVRepEval E(Car);
		Car->JumpChargeTime = 1.5f;
		Car->DaredevilThreshInAirTime = 4.f;
		EXPECT_EQ(E.Run(), FNames{"CarState"});
		Car->bAllowChargingJump = 1;
		Car->MaxJumpForce = 300.f;
		Car->MaxJumpSpin = -0.f; // differs from the 0 last sent
		EXPECT_EQ(E.Run(), (FNames{"CarState", "bAllowChargingJump", "JumpChargeTime", "MaxJumpForce", "MaxJumpSpin"}));
		E.Snapshot();
		EXPECT_EQ(E.Run(), FNames{"CarState"});
		Car->bTrackDaredevil = 1;
		Car->bAllowAirControl = !Car->bAllowAirControl;
		Car->DaredevilThreshInAirDistance = 1.f;
		Car->DaredevilThreshInAirTime = 6.f;
		Car->DaredevilThreshInAirSpin = 2.f;
		Car->DaredevilThreshInAirPitch = 3.f;
		Car->DaredevilThreshInAirRoll = 5.f;
		EXPECT_EQ(E.Run(),
		          (FNames{"CarState", "bAllowAirControl", "DaredevilThreshInAirDistance", "DaredevilThreshInAirTime",
		                  "DaredevilThreshInAirSpin", "DaredevilThreshInAirPitch", "DaredevilThreshInAirRoll"}));
	}

	// The turret weapon: the hit location and the flash counter never to
	// the owner; the rest in order when changed; -0 differs from 0.
	{
		struct FCase
		{
			const char* What;
			UBOOL bNetOwner;
			UBOOL bDirty;
			FNames Expected;
		} Cases[] = {
		    {"to another connection",
		     0,
		     1,
		     {"CurrentHitLocation", "FlashCount", "HitCount", "LastHitLocation", "bActive", "bForceCenterAim",
		      "bCallInstigatorPostRender", "Team"}},
		    {"to the owner",
		     1,
		     1,
		     {"HitCount", "LastHitLocation", "bActive", "bForceCenterAim", "bCallInstigatorPostRender", "Team"}},
		    {"clean", 0, 0, {}},
		};
		for (const FCase& C : Cases)
		{
			ASKVWeapon* W = SKVRepActor<ASKVWeapon>(Info);
			W->CurrentHitLocation = FVector(0, 0, 0);
			W->LastHitLocation = FVector(0, 0, 0);
			FSKVRepEval E(W);
			W->bRepDirty = C.bDirty;
			W->bNetOwner = C.bNetOwner;
			W->CurrentHitLocation = FVector(0, -0.f, 0);
			W->LastHitLocation = FVector(0, 0, -0.f);
			W->FlashCount++;
			W->HitCount++;
			W->bActive = !W->bActive;
			W->bForceCenterAim = !W->bForceCenterAim;
			W->bCallInstigatorPostRender = !W->bCallInstigatorPostRender;
			W->Team = 1;
			EXPECT_EQ(E.Run(), C.Expected) << C.What;
		}
	}

	// The gunner seat: its vehicle and gun by the object rule, without the
	// net-dirty flag. One the connection cannot refer to yet keeps the
	// channel dirty and is listed only while the last-sent one is not null.
	{
		ASKVWeaponPawn* Seat = SKVRepActor<ASKVWeaponPawn>(Info);
		Seat->bRepDirty = 0;
		Seat->VehicleBase = nullptr;
		Seat->Gun = nullptr;
		FSKVRepEval E(Seat);
		EXPECT_EQ(E.Run(), FNames{});
		ASKVWheeledCraft* Car = SKVRepActor<ASKVWheeledCraft>(Info);
		ASKVWeapon* Gun = SKVRepActor<ASKVWeapon>(Info);
		Seat->VehicleBase = Car;
		Seat->Gun = Gun;
		E.UseMap = nullptr; // every object known
		EXPECT_EQ(E.Run(), (FNames{"VehicleBase", "Gun"}));
		EXPECT_FALSE(E.Channel->bKeepDirty);
		E.UseMap = E.Map; // neither spawned on this connection yet
		EXPECT_EQ(E.Run(), FNames{});
		EXPECT_TRUE(E.Channel->bKeepDirty);
		E.Old<ASKVWeapon*>(TEXT("Gun")) = SKVRepActor<ASKVWeapon>(Info);
		EXPECT_EQ(E.Run(), FNames{"Gun"});
		EXPECT_TRUE(E.Channel->bKeepDirty);
		// Null is always known: a seat leaving its vehicle is listed.
		Seat->VehicleBase = nullptr;
		Seat->Gun = nullptr;
		E.Old<ASKVVehicle*>(TEXT("VehicleBase")) = Car;
		EXPECT_EQ(E.Run(), (FNames{"VehicleBase", "Gun"}));
		EXPECT_FALSE(E.Channel->bKeepDirty);
	}

	// The four other craft add their state struct on every net-dirty pass,
	// when their package declares it.
	{
		struct FCraft
		{
			UClass* Class;
			const char* State;
		} Crafts[] = {
		    {ASKVTreadCraft::StaticClass(), "TreadState"},
		    {ASKVHoverCraft::StaticClass(), "HoverState"},
		    {ASKVPlaneCraft::StaticClass(), "PlaneState"},
		    {ASKVChopperCraft::StaticClass(), "CopState"},
		};
		for (const FCraft& C : Crafts)
		{
			FString Name = appFromAnsi(C.State);
			if (!FindField<UProperty>(C.Class, *Name))
			{
				printf("%s: no %s in this package; its list is the vehicle's\n", Narrow(C.Class->GetName()).c_str(),
				       C.State);
				continue;
			}
			AActor* Craft =
			    static_cast<AActor*>(UObject::StaticConstructObject(C.Class, UObject::GetTransientPackage()));
			Craft->Level = Info;
			Craft->Role = ROLE_Authority;
			Craft->bRepDirty = 1;
			FSKVRepEval E(Craft);
			EXPECT_EQ(E.Run(), FNames{C.State}) << C.State;
			Craft->bRepDirty = 0;
			EXPECT_EQ(E.Run(), FNames{}) << C.State;
		}
	}

	// The web: its leader by the object rule (one the connection cannot
	// refer to yet keeps the channel dirty and is listed only over a
	// last-sent one that is not null), its number when changed; the
	// leader's team; nothing of their own while clean.
	{
		ASSERT_NE(FindField<UProperty>(ASKVRVWebProjectile::StaticClass(), TEXT("Leader")), nullptr);
		ASSERT_NE(FindField<UProperty>(ASKVRVWebProjectileLeader::StaticClass(), TEXT("ProjTeam")), nullptr);
		ASKVRVWebProjectileLeader* Leader = SKVRepActor<ASKVRVWebProjectileLeader>(Info);
		ASKVRVWebProjectile* Ball = SKVRepActor<ASKVRVWebProjectile>(Info);
		Ball->bRepDirty = 1;
		FSKVRepEval E(Ball);
		Ball->Leader = Leader;
		EXPECT_EQ(E.Run(), FNames{});
		EXPECT_TRUE(E.Channel->bKeepDirty);
		E.Old<AActor*>(TEXT("Leader")) = Ball;
		EXPECT_EQ(E.Run(), FNames{"Leader"});
		E.UseMap = nullptr;
		E.Old<AActor*>(TEXT("Leader")) = nullptr;
		E.Old<INT>(TEXT("ProjNumber")) += 1;
		EXPECT_EQ(E.Run(), (FNames{"Leader", "ProjNumber"}));
		Leader->bRepDirty = 1;
		FSKVRepEval L(Leader);
		L.Old<BYTE>(TEXT("ProjTeam")) += 1;
		EXPECT_EQ(L.Run(), FNames{"ProjTeam"});
		Leader->bRepDirty = 0;
		EXPECT_EQ(L.Run(), FNames{});
		Ball->bRepDirty = 0;
		E.Old<INT>(TEXT("ProjNumber")) += 1;
		EXPECT_EQ(E.Run(), FNames{});
	}
	ZrEndChild();
}

// A package whose weapon class lacks a property its list names: one
// warning, the class's native replication refused, the actor's list still
// sent, and later passes quiet.
TEST(VehicleReplication, AClassLackingAPropertyListsItsBase)
{
	EXPECT_EQ(ZrRunChildTest("VehicleReplicationChild.MissingProperty", {{"ZR_SKV_SYSTEM", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST(VehicleReplicationChild, MissingProperty)
{
	SKVRepLoadPackages();
	struct FWarnings : public FOutputDevice
	{
		std::vector<std::string> Lines;
		void Serialize(const TCHAR* V, EName Event) override
		{
			if (Event == NAME_Warning)
				Lines.push_back(Narrow(V));
		}
	} Warnings;
	FOutputDevice* SavedLog = GLog;
	const UBOOL SavedSysCreated = GSysCreated;
	GLog = &Warnings;
	GSysCreated = 1;
	UProperty* Team = FindField<UProperty>(ASKVWeapon::StaticClass(), TEXT("Team"));
	ASSERT_NE(Team, nullptr);
	Team->Rename(TEXT("TeamOfAnotherPackage"));
	ALevelInfo* Info = SKVRepActor<ALevelInfo>(nullptr);
	ASKVWeapon* W = SKVRepActor<ASKVWeapon>(Info);
	W->RemoteRole = ROLE_SimulatedProxy;
	W->bRepDirty = 1;
	FSKVRepEval E(W);
	W->HitCount++;
	W->DrawScale = 3.f;
	INT List[1024];
	for (INT Pass = 0; Pass < 3; Pass++)
	{
		INT* End = W->GetOptimizedRepList(E.Recent.GetData(), nullptr, List, E.Map, E.Channel);
		std::vector<std::string> All;
		for (INT* It = List; It < End; It++)
			All.push_back(Narrow(W->GetClass()->ClassReps(*It).Property->GetName()));
		EXPECT_NE(std::find(All.begin(), All.end(), "DrawScale"), All.end()) << Pass;
		EXPECT_EQ(std::find(All.begin(), All.end(), "HitCount"), All.end()) << Pass;
	}
	EXPECT_EQ(ASKVWeapon::StaticClass()->ClassFlags & CLASS_NativeReplication, 0u);
	// The other classes keep theirs.
	ASKVWheeledCraft* Car = SKVRepActor<ASKVWheeledCraft>(Info);
	Car->bRepDirty = 1;
	FSKVRepEval C(Car);
	EXPECT_EQ(C.Run(), FNames{"CarState"});
	GLog = SavedLog;
	GSysCreated = SavedSysCreated;
	ASSERT_EQ(Warnings.Lines.size(), 1u) << ::testing::PrintToString(Warnings.Lines);
	EXPECT_NE(Warnings.Lines[0].find("declares no replicated property Team: its native replication is refused"),
	          std::string::npos)
	    << Warnings.Lines[0];
	ZrEndChild();
}
