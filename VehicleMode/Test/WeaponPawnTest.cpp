// The gunner seat in a level: a player's aim traces past the vehicle's own
// parts and passable actors, a bot's aim at its focus, the seat's firing,
// and the questions that make the seat part of its vehicle.
#include "TurretTestSupport.h"

namespace
{
using namespace ZrTurretTest;

class WeaponPawn : public FTurretWorld
{
protected:
	ASKVWeaponPawn* NewSeat(const FVector& Where)
	{
		ASKVWeaponPawn* Seat = TracedPawn<ASKVWeaponPawn>(ASKVWeaponPawn::StaticClass(), Where);
		Seat->setPhysics(PHYS_None);
		ASKVWeapon* Gun = NewTurret(Where);
		Gun->bInstantAim = 1;
		Seat->Gun = Gun;
		return Seat;
	}
	// A player in the seat looking along +X from 100 behind it.
	APlayerController* SeatPlayer(ASKVWeaponPawn* Seat)
	{
		APlayerController* PC = Spawn<APlayerController>(APlayerController::StaticClass(), Seat->Location);
		PC->Location = Seat->Location - FVector(100, 0, 0);
		PC->Rotation = FRotator(0, 0, 0);
		Seat->Controller = PC;
		PC->Pawn = Seat;
		return PC;
	}
	ASKVVehicle* NewCraft(const FVector& Where)
	{
		ASKVVehicle* V = TracedPawn<ASKVVehicle>(FTurretScripts::Get().Craft, Where);
		V->setPhysics(PHYS_None);
		return V;
	}
	APawn* NewPawn(const FVector& Where, UBOOL bBlockActors = 1)
	{
		APawn* P = TracedPawn<APawn>(APawn::StaticClass(), Where, bBlockActors);
		P->setPhysics(PHYS_None);
		return P;
	}
};

TEST_F(WeaponPawn, PlayerAimTracesStopAtWhatStopsThemWithinThreeTraces)
{
	// Along the lane y = 1000 * case: what stands in the way, at x.
	enum EThing
	{
		Wall,      // world geometry
		Stopper,   // bStopsAimTrace, not blocking
		Blocking,  // a blocking pawn
		Passable,  // a pawn without any of the three flags
		NearWall,  // geometry so close below the muzzle that the gun cannot reach it
	};
	struct FThing
	{
		EThing Kind;
		FLOAT X;
	};
	const struct
	{
		std::vector<FThing> Things;
		FLOAT AimX; // the aim point's x (1000: the range's end; hits lie about 1 short of a surface)
		const char* What;
	} Cases[] = {
	    {{}, 1000.f, "the sky: the range's end"},
	    {{{Wall, 500}}, 480.f, "a wall"},
	    {{{Stopper, 300}}, 280.f, "an actor that stops aim traces"},
	    {{{Blocking, 300}}, 280.f, "a blocking pawn"},
	    {{{Passable, 200}, {Wall, 500}}, 480.f, "a passable pawn, then the wall"},
	    {{{Passable, 200}, {Passable, 350}, {Wall, 500}}, 480.f, "two passable pawns, then the wall"},
	    {{{Passable, 200}, {Passable, 350}, {Passable, 450}, {Wall, 600}}, 1000.f,
	     "three passable pawns: the range's end, not the wall behind them"},
	    {{{NearWall, 60}}, 1000.f, "geometry the gun cannot reach is passed"},
	};
	INT Lane = 0;
	for (const auto& C : Cases)
	{
		const FLOAT Y = 1000.f * FLOAT(++Lane);
		ASKVWeaponPawn* Seat = NewSeat(FVector(0, Y, 0));
		APlayerController* PC = SeatPlayer(Seat);
		if (C.Things.size() && C.Things[0].Kind == NearWall)
		{
			// Reaching the wall's face (x 40, y on the lane) from the muzzle
			// (30 ahead, 20 up) needs a steep dive the limits forbid.
			Seat->Gun->PitchDownLimit = -500;
			Seat->Gun->PitchUpLimit = 500;
		}
		for (const FThing& T : C.Things)
		{
			const FVector At(T.X, Y, 0);
			switch (T.Kind)
			{
			case Wall:
			case NearWall:
				Blocker(At, 0, 1);
				break;
			case Stopper:
				Blocker(At, 0, 0)->bStopsAimTrace = 1;
				break;
			case Blocking:
				NewPawn(At, 1);
				break;
			case Passable:
				NewPawn(At, 0);
				break;
			}
		}
		ASSERT_TRUE(TickNow(Seat, 0.01f, LEVELTICK_All)) << C.What;
		EXPECT_NEAR(Seat->Gun->CurrentHitLocation.X, C.AimX, 1.5f) << C.What;
		EXPECT_NEAR(Seat->Gun->CurrentHitLocation.Y, Y, 1e-3) << C.What;
		Seat->Controller = nullptr;
		PC->Pawn = nullptr;
	}
}

TEST_F(WeaponPawn, TheVehiclesOwnPartsNeverStopATrace)
{
	// In a row along +X, every one blocking: the seat's driver, the vehicle
	// and its driver, a second seat and its driver, and the gun's
	// projectiles (one of them not blocking zero-extent traces before).
	ASKVWeaponPawn* Seat = NewSeat(FVector(0, 0, 0));
	SeatPlayer(Seat);
	ASKVVehicle* Craft = NewCraft(FVector(300, 0, 0));
	Seat->VehicleBase = Craft;
	Seat->Driver = NewPawn(FVector(100, 0, 0));
	Craft->Driver = NewPawn(FVector(200, 0, 0));
	ASKVWeaponPawn* Second = NewSeat(FVector(400, 0, 0));
	Second->Driver = NewPawn(FVector(500, 0, 0));
	Second->VehicleBase = Craft;
	TArray<ASKVWeaponPawn*>* Seats = appSKVVehicleSeats(Craft);
	ASSERT_NE(Seats, nullptr);
	Seats->AddItem(Seat);
	Seats->AddItem(nullptr);
	Seats->AddItem(Second);
	AProjectile* Quiet = TracedPawn<AProjectile>(AProjectile::StaticClass(), FVector(600, 0, 0));
	Quiet->bBlockLineTraces = 0;
	AProjectile* Loud = TracedPawn<AProjectile>(AProjectile::StaticClass(), FVector(700, 0, 0));
	Seat->Gun->Projectiles.AddItem(Quiet);
	Seat->Gun->Projectiles.AddItem(nullptr);
	Seat->Gun->Projectiles.AddItem(Loud);
	// A wall behind them all is what the gun aims at.
	Blocker(FVector(850, 0, 0), 0, 1);

	ASSERT_TRUE(TickNow(Seat, 0.01f, LEVELTICK_All));
	EXPECT_NEAR(Seat->Gun->CurrentHitLocation.X, 830.f, 1.5f);
	// Every part blocks zero-extent traces again, the projectile that did
	// not before included; the empty projectile entry is gone.
	AActor* const Parts[] = {Seat->Driver, Craft, Craft->Driver, Second, Second->Driver, Quiet, Loud};
	for (AActor* Part : Parts)
		EXPECT_TRUE(Part->bBlockLineTraces) << Narrow(Part->GetName());
	ASSERT_EQ(Seat->Gun->Projectiles.Num(), 2);
	EXPECT_EQ(Seat->Gun->Projectiles(0), Quiet);
	EXPECT_EQ(Seat->Gun->Projectiles(1), Loud);
	Seat->Controller = nullptr;
}

TEST_F(WeaponPawn, ABotAimsAtItsFocusWithTheVehiclesRotation)
{
	// Pitch limits 0..2000, raised by a carrier nosed up by 4000 to
	// 4000..6000. The target lies about 5000 above the muzzle's line.
	const FVector Muzzle(30, 0, 20);
	const FVector Target = Muzzle + FVector(1000, 0, 1000.f * FRotator(5000, 0, 0).Vector().Z /
	                                                            FRotator(5000, 0, 0).Vector().X);
	const INT TargetPitch = (Target - Muzzle).Rotation().Pitch;
	const struct
	{
		UBOOL bAttached, bFocusActor;
		INT Pitch;
		UBOOL bReachable;
		const char* What;
	} Cases[] = {
	    {1, 1, TargetPitch, 1, "attached: limits follow the vehicle"},
	    {0, 1, 2000, 0, "detached: a zero vehicle rotation, not the seat's own"},
	    {1, 0, TargetPitch, 1, "no focus actor: the focal point"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeaponPawn* Seat = NewSeat(FVector(0, 0, 0));
		Seat->Rotation = FRotator(4000, 0, 0);
		Seat->Gun->PitchDownLimit = 0;
		Seat->Gun->PitchUpLimit = 2000;
		ASKVVehicle* Craft = NewCraft(FVector(0, 5000, 0));
		Craft->Rotation = FRotator(4000, 0, 0);
		Seat->VehicleBase = C.bAttached ? Craft : nullptr;
		AController* Bot = Spawn<AController>(AController::StaticClass());
		Seat->Controller = Bot;
		AActor* Focus = Spawn<AActor>(AActor::StaticClass(), Target);
		Bot->Focus = C.bFocusActor ? Focus : nullptr;
		Bot->FocalPoint = C.bFocusActor ? FVector(0, -5000, 0) : Target;
		ASSERT_TRUE(TickNow(Seat, 0.01f, LEVELTICK_All)) << C.What;
		EXPECT_EQ(Seat->Gun->CurrentHitLocation, Target) << C.What;
		EXPECT_NEAR(Seat->Gun->CurrentAim.Pitch, C.Pitch, 2) << C.What;
		EXPECT_EQ(Seat->Gun->bOnTarget, C.bReachable) << C.What;
		Seat->Controller = nullptr;
	}
	// A bot that is going counts as none (a client destroys the controllers
	// its map holds, and the seat may still point at one): the gun keeps
	// its aim and nothing fires.
	ASKVWeaponPawn* Seat = NewSeat(FVector(0, 0, 0));
	AController* Gone = Spawn<AController>(AController::StaticClass());
	Gone->Focus = Spawn<AActor>(AActor::StaticClass(), Target);
	Seat->Controller = Gone;
	Seat->bFireHeld = 1;
	Seat->Gun->FireCountdown = 0.f;
	const FVector Before = Seat->Gun->CurrentHitLocation;
	Level->DestroyActor(Gone);
	ASSERT_TRUE(Gone->bDeleteMe);
	ASSERT_TRUE(TickNow(Seat, 0.01f, LEVELTICK_All));
	EXPECT_EQ(Seat->Gun->CurrentHitLocation, Before);
	EXPECT_EQ(ScriptCount(Seat->Gun, TEXT("Fires")), 0);
	Seat->Controller = nullptr;
}

TEST_F(WeaponPawn, FiresOnTheServerWhenTheGunIsReady)
{
	const struct
	{
		BYTE Role;
		FLOAT Countdown;
		UBOOL bFire, bAlt, bHasAlt, bController;
		INT Fires, AltFires;
		const char* What;
	} Cases[] = {
	    {ROLE_Authority, 0.f, 1, 0, 0, 1, 1, 0, "fire held"},
	    {ROLE_Authority, -1.f, 1, 1, 1, 1, 1, 0, "fire wins over alternate fire"},
	    {ROLE_Authority, 0.f, 0, 1, 1, 1, 0, 1, "alternate fire with the seat's alternate fire"},
	    {ROLE_Authority, 0.f, 0, 1, 0, 1, 0, 0, "alternate fire without it"},
	    {ROLE_Authority, 0.5f, 1, 0, 0, 1, 0, 0, "the gun is not ready"},
	    {ROLE_AutonomousProxy, 0.f, 1, 0, 0, 1, 0, 0, "a client's seat"},
	    {ROLE_Authority, 0.f, 1, 0, 0, 0, 0, 0, "no controller"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeaponPawn* Seat = NewSeat(FVector(0, 0, 0));
		Seat->Gun->bTracksAim = 0;
		Seat->Gun->FireCountdown = C.Countdown;
		AController* Bot = Spawn<AController>(AController::StaticClass());
		Seat->Controller = C.bController ? Bot : nullptr;
		Seat->Role = C.Role;
		Seat->bFireHeld = C.bFire;
		Seat->bAltFireHeld = C.bAlt;
		Seat->bHasAltFire = C.bHasAlt;
		ASSERT_TRUE(TickNow(Seat, 0.01f, LEVELTICK_All)) << C.What;
		EXPECT_EQ(ScriptCount(Seat->Gun, TEXT("Fires")), C.Fires) << C.What;
		EXPECT_EQ(ScriptCount(Seat->Gun, TEXT("AltFires")), C.AltFires) << C.What;
		if (C.Fires + C.AltFires)
		{
			EXPECT_EQ(ScriptField<AController*>(Seat->Gun, TEXT("Firer")), Bot) << C.What;
		}
		Seat->Controller = nullptr;
	}
	// A gun class without "AttemptFire" warns once; the ticks go on.
	ASKVWeaponPawn* Seat = NewSeat(FVector(0, 0, 0));
	ASKVWeapon* Bare = NewTurret(FVector(0, 0, 0), ASKVWeapon::StaticClass());
	Seat->Gun = Bare;
	Seat->Controller = Spawn<AController>(AController::StaticClass());
	Seat->bFireHeld = 1;
	EXPECT_TRUE(TickNow(Seat, 0.01f, LEVELTICK_All));
	EXPECT_TRUE(TickNow(Seat, 0.01f, LEVELTICK_All));
	EXPECT_EQ(Log->CountPrefix("Warning: Failed to find function AttemptFire in SKVWeapon "), 1);
	Seat->Controller = nullptr;
}

TEST_F(WeaponPawn, CountsAsPartOfItsVehicle)
{
	ASKVVehicle* Craft = NewCraft(FVector(0, 0, 0));
	ASKVWeaponPawn* Seat = NewSeat(FVector(100, 0, 0));
	ASKVWeaponPawn* Second = NewSeat(FVector(200, 0, 0));
	ASKVWeaponPawn* Loose = NewSeat(FVector(300, 0, 0));
	Seat->VehicleBase = Craft;
	Second->VehicleBase = Craft;
	APawn* Walker = NewPawn(FVector(400, 0, 0));
	const struct
	{
		ASKVWeaponPawn* Seat;
		APawn* Other;
		UBOOL bJoined, bSharing;
		const char* What;
	} Cases[] = {
	    {Seat, Craft, 1, 1, "its vehicle"},
	    {Seat, Second, 0, 1, "another seat of the vehicle"},
	    {Seat, Seat, 1, 1, "itself"},
	    {Seat, Walker, 0, 0, "a pawn on foot"},
	    {Seat, nullptr, 0, 0, "nobody"},
	    {Loose, Craft, 0, 0, "a detached seat and a vehicle"},
	    {Loose, Loose, 1, 0, "a detached seat and itself"},
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(C.Seat->IsJoinedTo(C.Other), C.bJoined) << C.What;
		EXPECT_EQ(C.Seat->SharingVehicleWith(C.Other), C.bSharing) << C.What;
	}
	EXPECT_EQ(Seat->GetVehicleBase(), Craft);
	EXPECT_EQ(Loose->GetVehicleBase(), nullptr);

	// ReachedDesiredRotation: the gun's bOnTarget while it turns a yaw bone,
	// the pawn's own rule otherwise (yaw within 2000 of the desired).
	const struct
	{
		UBOOL bGun, bMesh;
		const TCHAR* YawBone;
		UBOOL bOnTarget;
		INT DesiredYaw;
		UBOOL bReached;
		const char* What;
	} Rotations[] = {
	    {1, 1, TEXT("TurretYaw"), 1, 30000, 1, "a gun on target"},
	    {1, 1, TEXT("TurretYaw"), 0, 0, 0, "a gun off target"},
	    {1, 1, nullptr, 0, 1500, 1, "no yaw bone: near the desired yaw"},
	    {1, 1, nullptr, 1, 30000, 0, "no yaw bone: far from it"},
	    {1, 0, TEXT("TurretYaw"), 1, 30000, 0, "a gun without a mesh"},
	    {0, 0, nullptr, 0, 64000, 1, "no gun, across 0"},
	};
	ASKVWeapon* Gun = Seat->Gun;
	for (const auto& R : Rotations)
	{
		Seat->Gun = R.bGun ? Gun : nullptr;
		Gun->Mesh = R.bMesh ? TurretMesh : nullptr;
		Gun->YawBone = R.YawBone ? FName(R.YawBone) : FName(NAME_None);
		Gun->bOnTarget = R.bOnTarget;
		Seat->Rotation = FRotator(0, 0, 0);
		Seat->DesiredRotation = FRotator(0, R.DesiredYaw, 0);
		EXPECT_EQ(Seat->ReachedDesiredRotation(), R.bReached) << R.What;
	}
}
} // namespace
