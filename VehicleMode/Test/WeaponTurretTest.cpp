// The turret weapon in a level: its aim start, the mesh checks of SetAim
// and Tick, the turn toward the aim, the yaw arc, instant turrets, the
// centred aim, the frozen aim, and the client's firing events.
#include "TurretTestSupport.h"

#include <functional>

namespace ZrTurretTest
{
IMPLEMENT_CLASS(UTurretTestClient)
}

namespace
{
using namespace ZrTurretTest;

// The expected numbers below are in rotation units, 65536 to a full turn. With a zero aim the
// turret's pitch bone sits at (0, 0, 20) from its root and the muzzle 30 ahead of that, so tests
// that want exact angles move the fire bone to the pitch bone.
class WeaponTurret : public FTurretWorld
{
protected:
	// A table's stand-in for the yaw of the target itself, as the engine's
	// rotation of the direction from the pitch bone (0, 0, 20) gives it.
	static constexpr INT TargetYaw = -1;
	// The mask brings a negative engine yaw into 0..65535, the form Tick stores: a target due -Y
	// has yaw -16384, which becomes 49152. That is also why -1 can serve as the marker, since no
	// masked yaw equals it.
	static INT YawOf(const FVector& Target) { return (Target - FVector(0, 0, 20)).Rotation().Yaw & 65535; }
};

// The aim starts at the fire bone when the mesh has it and at the weapon's location otherwise. A
// missing bone must not fail SetAim, only shift the start, and the pitch shows which start was
// used.
TEST_F(WeaponTurret, AimsFromTheFireBoneOrTheRoot)
{
	// Placed off the origin so that a start given in the weapon's own space, not the world's,
	// would miss the expected points.
	ASKVWeapon* W = NewTurret(FVector(100, 50, 0));
	W->bInstantAim = 1;
	const FCoords Muzzle = Bone(W, TEXT("Muzzle"));
	EXPECT_NEAR((Muzzle.Origin - FVector(130, 50, 20)).Size(), 0.f, 1e-3);
	EXPECT_NEAR((W->GetAimStart() - Muzzle.Origin).Size(), 0.f, 1e-3);
	// A target level with the root: from the muzzle it lies below, from
	// the root straight ahead.
	const FVector Target(600, 50, 0);
	EXPECT_TRUE(W->SetAim(Target, FRotator(0, 0, 0)));
	// The muzzle is at (130, 50, 20), so the direction is (470, 0, -20) and the pitch about -443.
	// From the root the same target gives exactly 0, far enough away to tell the two apart.
	const INT FromMuzzle = (FVector(600, 50, 0) - Muzzle.Origin).Rotation().Pitch;
	EXPECT_LT(FromMuzzle, -300);
	// SetAim leaves the pitch signed, so a downward aim reads as a small negative number here,
	// while Tick stores its aim in 0..65535.
	EXPECT_NEAR(W->CurrentAim.Pitch, FromMuzzle, 1);
	const struct
	{
		const TCHAR* FireBone;
		const char* What;
	} Roots[] = {{TEXT("Nope"), "a bone the mesh lacks"}, {nullptr, "no fire bone"}};
	for (const auto& C : Roots)
	{
		W->FireBone = C.FireBone ? FName(C.FireBone) : FName(NAME_None);
		// Moves the global tick counter on so that each row aims in a tick of its own, as it would
		// in a running level.
		GTicks++;
		EXPECT_NEAR((W->GetAimStart() - FVector(100, 50, 0)).Size(), 0.f, 1e-3) << C.What;
		EXPECT_TRUE(W->SetAim(Target, FRotator(0, 0, 0))) << C.What;
		EXPECT_EQ(W->CurrentAim.Pitch, 0) << C.What;
		EXPECT_EQ(W->CurrentAim.Yaw, 0) << C.What;
		EXPECT_EQ(W->CurrentHitLocation, Target) << C.What;
	}
}

// Checks the stored aim and the bone's real direction separately, since a right aim could still be
// applied wrongly to the bones. The rows with one name for both bones cover a turret whose single
// bone must take yaw and pitch together.
TEST_F(WeaponTurret, InstantAimTurnsTheBonesTowardTheTarget)
{
	const struct
	{
		const TCHAR *YawBone, *PitchBone, *Barrel;
		FVector Target;
		const char* What;
	} Cases[] = {
	    {TEXT("TurretYaw"), TEXT("TurretPitch"), TEXT("TurretPitch"), FVector(300, 400, 520), "two bones, up and right"},
	    {TEXT("TurretYaw"), TEXT("TurretPitch"), TEXT("TurretPitch"), FVector(-500, -200, -100),
	     "two bones, behind and down"},
	    {TEXT("TurretPitch"), TEXT("TurretPitch"), TEXT("TurretPitch"), FVector(300, 400, 520),
	     "one bone for both, up and right"},
	    {TEXT("TurretPitch"), TEXT("TurretPitch"), TEXT("TurretPitch"), FVector(-500, -200, -100),
	     "one bone for both, behind and down"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->bInstantAim = 1;
		W->YawBone = FName(C.YawBone);
		W->PitchBone = FName(C.PitchBone);
		// Aiming from the pitch bone puts the start on the turning axis, at (0, 0, 20), so turning
		// the barrel does not move it. From the muzzle, the direction to the target would differ
		// from the one worked out below.
		W->FireBone = FName(TEXT("TurretPitch"));
		EXPECT_TRUE(W->SetAim(C.Target, FRotator(0, 0, 0))) << C.What;
		EXPECT_TRUE(W->bOnTarget) << C.What;
		// For the first target the direction is (300, 400, 500), about 707 long, so the wanted
		// axis is roughly (0.424, 0.566, 0.707), which is 45 degrees up.
		const FVector Want = (C.Target - FVector(0, 0, 20)).SafeNormal();
		EXPECT_NEAR((W->CurrentAim.Vector() - Want).Size(), 0.f, 1e-3) << C.What;
		EXPECT_NEAR((Bone(W, C.Barrel).XAxis - Want).Size(), 0.f, 2e-3) << C.What;
	}
}

// SetAim and Tick each need a skeletal mesh and an instance of it. Without one they still answer
// true, leave aim and aim point as they were, and share one warning per weapon.
TEST_F(WeaponTurret, MissingMeshesWarnOncePerWeaponAndLeaveTheAim)
{
	UVertMesh* Vertex = ConstructObject<UVertMesh>(UVertMesh::StaticClass(), Pkg, NAME_None);
	const struct
	{
		// Breaks one requirement per row, later in the chain each time: no mesh, a mesh of the
		// wrong kind, then the right mesh with an instance of the wrong kind.
		std::function<void(ASKVWeapon*)> Arrange;
		const char* Warning;
	} Cases[] = {
	    {[](ASKVWeapon* W) { W->Mesh = nullptr; }, "doesn't have a mesh!"},
	    {[&](ASKVWeapon* W) { W->Mesh = Vertex; }, "doesn't have a skeletal mesh!"},
	    {[&](ASKVWeapon* W) {
		     // The weapon's own instance on the skeletal mesh is a vertex one.
		     UMeshInstance* Plain =
		         ConstructObject<UMeshInstance>(UVertMeshInstance::StaticClass(), Pkg, NAME_None);
		     // Binding the instance to the weapon's own mesh and actor leaves its class as the
		     // only thing wrong with it.
		     Plain->SetMesh(TurretMesh);
		     Plain->SetActor(W);
		     W->MeshInstance = Plain;
	     },
	     "doesn't have a skeletal mesh instance!"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->CurrentAim = FRotator(123, 456, 0);
		W->CurrentHitLocation = FVector(1, 2, 3);
		C.Arrange(W);
		const std::string Line = std::string("Warning: SKVWeapon ") + Narrow(W->GetName()) + " " + C.Warning;
		// Each round goes through both paths, SetAim as an instant turret and Tick as a turning
		// one. That makes four failed attempts per weapon, for which the log may hold a single
		// line.
		for (INT Round = 0; Round < 2; Round++)
		{
			W->bInstantAim = 1;
			EXPECT_TRUE(W->SetAim(FVector(500, 500, 500), FRotator(0, 0, 0))) << C.Warning;
			W->bInstantAim = 0;
			EXPECT_TRUE(TickNow(W, 0.1f, LEVELTICK_All)) << C.Warning;
		}
		EXPECT_EQ(Log->Count(Line), 1) << C.Warning;
		EXPECT_EQ(W->CurrentAim, FRotator(123, 456, 0)) << C.Warning;
		EXPECT_EQ(W->CurrentHitLocation, FVector(1, 2, 3)) << C.Warning;
	}
	// The three warnings came from three weapons, one line each.
	EXPECT_EQ(Log->CountPrefix("Warning: SKVWeapon "), 3);
}

// One tick turns by DeltaTime * TurnRate * 65536 units, cut to a whole number and wrapped to 16
// bits. So 0.25 * 0.25 gives 4096, 0.1 * 1 gives 6553, and 0.5 * 2 gives 65536, which wraps to 0
// and turns nothing.
TEST_F(WeaponTurret, TurnsTowardTheAimAtItsRate)
{
	const struct
	{
		FLOAT DeltaTime, TurnRate;
		FVector Target;
		INT StartYaw, Yaw, Pitch;
		const char* What;
	} Cases[] = {
	    {0.5f, 2.f, FVector(-1000, 0, 20), 0, 0, 0, "a whole turn in one tick is a step of 0"},
	    {0.25f, 0.25f, FVector(1000, 0, 20), 32768, 32768 - 4096, 0, "half a turn away turns the negative way"},
	    {0.25f, 0.25f, FVector(0, 1000, 20), 0, 4096, 0, "a quarter turn to the right, one step"},
	    {0.5f, 1.f, FVector(0, 1000, 20), 60000, TargetYaw, 0, "a step past the target stops at it"},
	    {0.1f, 1.f, FVector(1000, 0, 20 + 1000), 0, 0, 6553, "pitching up by one step"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->FireBone = FName(TEXT("TurretPitch"));
		W->TurnRate = C.TurnRate;
		W->CurrentAim = FRotator(0, C.StartYaw, 0);
		W->CurrentHitLocation = C.Target;
		ASSERT_TRUE(TickNow(W, C.DeltaTime, LEVELTICK_All)) << C.What;
		// In the row starting at 60000 the target is at 16384, which is 21920 units away across 0.
		// The step of 32768 is longer, so the yaw must land on the target and not swing past it.
		EXPECT_EQ(W->CurrentAim.Yaw, C.Yaw == TargetYaw ? YawOf(C.Target) : C.Yaw) << C.What;
		EXPECT_EQ(W->CurrentAim.Pitch, C.Pitch) << C.What;
		EXPECT_EQ(W->CurrentAim.Roll, 0) << C.What;
		// The pitch bone's forward axis follows the stored aim.
		const FVector Forward = Bone(W, TEXT("TurretPitch")).XAxis;
		EXPECT_NEAR((Forward - W->CurrentAim.Vector()).Size(), 0.f, 2e-3) << C.What;
	}
}

// The arc runs from start to end through 0 when start is the larger: 60000 to 8000 is 5536 + 8000
// = 13536 units. A yaw of 12000 is 4000 past the end but 17536 from the start, so it goes to 8000;
// 50000 is 10000 short of the start, so it goes to 60000.
TEST_F(WeaponTurret, YawLimitsPullTheAimToTheNearerEnd)
{
	const struct
	{
		FLOAT Start, End, Range;
		INT TargetYaw, Yaw;
		const char* What;
	} Cases[] = {
	    {0.f, 0.f, 65535.f, 30000, TargetYaw, "a range of 65535 leaves the yaw free"},
	    {0.f, 0.f, 70000.f, 50000, TargetYaw, "a larger range too"},
	    {1000.f, 1000.f, 0.f, 1000, 1000, "a range of 0 keeps the end itself"},
	    {1000.f, 1000.f, 0.f, 3000, 1000, "a range of 0 pulls everything else to the end"},
	    {60000.f, 8000.f, 13536.f, 4000, TargetYaw, "inside an arc across 0"},
	    {60000.f, 8000.f, 13536.f, 12000, 8000, "past the end, nearer the end"},
	    {60000.f, 8000.f, 13536.f, 50000, 60000, "before the start, nearer the start"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->FireBone = FName(TEXT("TurretPitch"));
		W->TurnRate = 0.5f; // half a turn a tick of 1 second
		W->YawLimitStart = C.Start;
		W->YawLimitEnd = C.End;
		W->YawLimitRange = C.Range;
		// Starting at the yaw of the target leaves the arc as the only reason to move. The
		// half-turn step is longer than the largest pull in the table, 10000 units, so one tick is
		// enough to reach the end.
		W->CurrentAim = FRotator(0, C.TargetYaw, 0);
		W->CurrentHitLocation = FVector(0, 0, 20) + FRotator(0, C.TargetYaw, 0).Vector() * 1000.f;
		ASSERT_TRUE(TickNow(W, 1.f, LEVELTICK_All)) << C.What;
		// The bare TargetYaw is the fixture's marker, not the row's column of the same name. The
		// free rows compare with the yaw worked back from the aim point, because going from
		// rotation to vector and back can lose a unit.
		EXPECT_EQ(W->CurrentAim.Yaw, C.Yaw == TargetYaw ? YawOf(W->CurrentHitLocation) : C.Yaw) << C.What;
	}
}

// In these rows Tick turns an instant turret only when it is a simulated copy with no owner; in
// the others the aim must stay at 0. The owner and the role both matter, so a change to that
// condition needs all four rows.
TEST_F(WeaponTurret, AnInstantTurretTurnsInTickOnlyAsAClientCopyWithoutOwner)
{
	AActor* Carrier = Spawn<AActor>(AActor::StaticClass());
	const struct
	{
		UBOOL bInstant;
		BYTE Role;
		UBOOL bOwned;
		UBOOL bTurns;
		const char* What;
	} Cases[] = {
	    {1, ROLE_Authority, 0, 0, "instant, on the server"},
	    {1, ROLE_SimulatedProxy, 1, 0, "instant, a client copy with an owner"},
	    {1, ROLE_SimulatedProxy, 0, 1, "instant, a client copy without owner"},
	    {0, ROLE_Authority, 1, 1, "a turning turret on the server"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->FireBone = FName(TEXT("TurretPitch"));
		W->bInstantAim = C.bInstant;
		W->Role = C.Role;
		W->SetOwner(C.bOwned ? Carrier : nullptr);
		W->CurrentHitLocation = FVector(0, 1000, 20);
		ASSERT_TRUE(TickNow(W, 0.01f, LEVELTICK_All)) << C.What;
		// A turn rate of one turn per second over 0.01 seconds gives 655.36, cut to 655. The
		// target is a quarter turn away, so the step is not shortened.
		EXPECT_EQ(W->CurrentAim.Yaw, C.bTurns ? 655 : 0) << C.What;
	}
}

// Centring replaces the aim point with (0, 0) but keeps the turn rate and the yaw arc. Each row
// moves by 0.01 * 65536 = 655 units: 3000 falls to 2345, and 65000, only 536 short of a full turn,
// arrives at 0.
TEST_F(WeaponTurret, ForcedCentreAimClearsOnTargetAndKeepsTheYawArc)
{
	const struct
	{
		INT StartPitch, StartYaw;
		FLOAT Range;
		INT Pitch, Yaw;
		const char* What;
	} Cases[] = {
	    {3000, 2000, 65535.f, 2345, 1345, "toward (0, 0) at the turn rate"},
	    {500, 65000, 65535.f, 0, 0, "reaches (0, 0) within a step"},
	    // The arc 5000..10000 (end 10000) pulls the centred yaw to 5000.
	    {500, 5200, 5000.f, 0, 5000, "the yaw arc still holds"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->TurnRate = 0.01f; // 655 units in one second
		W->bForceCenterAim = 1;
		// Set beforehand so that the check after the tick proves centring clears the flag, not
		// that it was clear all along.
		W->bOnTarget = 1;
		// Pitch limits that 3000 would break: skipped while centring.
		W->PitchUpLimit = 1000;
		W->PitchDownLimit = -1000;
		W->YawLimitStart = 5000.f;
		W->YawLimitEnd = 10000.f;
		W->YawLimitRange = C.Range;
		W->CurrentAim = FRotator(C.StartPitch, C.StartYaw, 0);
		// This point lies above the turret, so a turret still following it would pitch up, away
		// from the expected values.
		W->CurrentHitLocation = FVector(0, -1000, 500);
		ASSERT_TRUE(TickNow(W, 1.f, LEVELTICK_All)) << C.What;
		EXPECT_EQ(W->CurrentAim.Pitch, C.Pitch) << C.What;
		EXPECT_EQ(W->CurrentAim.Yaw, C.Yaw) << C.What;
		EXPECT_FALSE(W->bOnTarget) << C.What;
	}
}

// A turned turret counts as on target once it can get no closer: at the aim, or held at a pitch
// limit. SetAim differs, as the last test shows, and leaves bOnTarget clear when the limit stops
// it short.
TEST_F(WeaponTurret, TurnedTurretIsOnTargetWhenItReachesTheAimOrTheLimit)
{
	const struct
	{
		FVector Target;
		INT UpLimit;
		UBOOL bOnTarget;
		INT Pitch;
		const char* What;
	} Cases[] = {
	    {FVector(1000, 0, 20), 16000, 1, 0, "straight ahead"},
	    {FVector(1000, 0, 1020), 16000, 0, 1000, "still pitching up"},
	    {FVector(1000, 0, 1020), 500, 1, 500, "held at the pitch limit"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->FireBone = FName(TEXT("TurretPitch"));
		// Exactly 1000 units in a tick of one second. Dividing by a power of two loses nothing, so
		// no unit is cut off. The raised target is 8192 up, so after one tick the pitch is 1000
		// and still moving, or 500 where the limit stops it.
		W->TurnRate = 1000.f / 65536.f;
		W->PitchUpLimit = C.UpLimit;
		W->CurrentHitLocation = C.Target;
		ASSERT_TRUE(TickNow(W, 1.f, LEVELTICK_All)) << C.What;
		EXPECT_EQ(W->bOnTarget, C.bOnTarget) << C.What;
		EXPECT_EQ(W->CurrentAim.Pitch, C.Pitch) << C.What;
	}
}

// The controller is found through the weapon's Instigator. A player's freeze flag decides
// bTracksAim, a bot gets the class default, and with no controller the flag is left alone. The
// decision comes before the turn, so it already holds in the tick that makes it.
TEST_F(WeaponTurret, APlayerFreezingTheAimStopsTheTracking)
{
	UClass* Turret = FTurretScripts::Get().Turret;
	// The class default is what the bot and the unfrozen player fall back to. Those rows start
	// with the weapon's own flag at 0, so a result of 1 can only come from here.
	SetDefaultTracksAim(Turret, 1);
	APawn* Gunner = Spawn<APawn>(APawn::StaticClass());
	APlayerController* PC = Spawn<APlayerController>(APlayerController::StaticClass());
	AController* Bot = Spawn<AController>(AController::StaticClass());
	const struct
	{
		AController* Controller;
		UBOOL bFreeze, bStartTracks, bTracks;
		const char* What;
	} Cases[] = {
	    {PC, 1, 1, 0, "a frozen player's aim"},
	    {PC, 0, 0, 1, "a player's aim back to the default"},
	    {Bot, 1, 0, 1, "a bot follows the default"},
	    {nullptr, 1, 0, 0, "no controller: unchanged"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->Instigator = Gunner;
		Gunner->Controller = C.Controller;
		// Set in the bot's row as well, where it must have no effect because the player is not the
		// controller in use.
		PC->bFreezeWeaponAim = C.bFreeze;
		W->bTracksAim = C.bStartTracks;
		W->CurrentHitLocation = FVector(0, 1000, 20);
		ASSERT_TRUE(TickNow(W, 0.01f, LEVELTICK_All)) << C.What;
		EXPECT_EQ(W->bTracksAim, C.bTracks) << C.What;
		// Only a tracking turret turns.
		EXPECT_EQ(W->CurrentAim.Yaw != 0, C.bTracks) << C.What;
	}
	Gunner->Controller = nullptr;
}

// PostNetReceive compares each counter with its old value, so events follow changes, not the
// number of shots. A changed flash count that is not 0 flashes once and turns the emitter on; a
// change to 0 only turns it off. A hit count returning to 0 raises nothing.
TEST_F(WeaponTurret, ClientCountersRaiseTheFiringEvents)
{
	FTurretScripts& S = FTurretScripts::Get();
	const struct
	{
		BYTE OldFlash, Flash, OldHit, Hit;
		INT Flashes, Ons, Offs, HitFx;
		const char* What;
	} Cases[] = {
	    {0, 3, 0, 0, 1, 1, 0, 0, "three shots in one update: one flash, emitter on"},
	    {3, 0, 0, 0, 0, 0, 1, 0, "3 to 0: emitter off without a flash"},
	    {3, 3, 1, 2, 0, 0, 0, 1, "a new hit only"},
	    {0, 0, 2, 0, 0, 0, 0, 0, "hits back to 0: nothing"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		AActor* Emitter = Spawn<AActor>(S.Emitter);
		W->FiringEmitter = Emitter;
		W->OldFlashCount = C.OldFlash;
		W->FlashCount = C.Flash;
		W->OldHitCount = C.OldHit;
		W->HitCount = C.Hit;
		W->PostNetReceive();
		EXPECT_EQ(ScriptCount(W, TEXT("Flashes")), C.Flashes) << C.What;
		EXPECT_EQ(ScriptCount(Emitter, TEXT("Ons")), C.Ons) << C.What;
		EXPECT_EQ(ScriptCount(Emitter, TEXT("Offs")), C.Offs) << C.What;
		EXPECT_EQ(ScriptCount(W, TEXT("HitFx")), C.HitFx) << C.What;
		// The old counters must catch up even when no event was raised, or the next update would
		// see the same change again.
		EXPECT_EQ(W->OldFlashCount, C.Flash) << C.What;
		EXPECT_EQ(W->OldHitCount, C.Hit) << C.What;
	}
}

// Script events can destroy actors, so the state must be checked again after each one. The order
// is flash, emitter, hit effects, and a weapon lost in the first must not reach the other two.
TEST_F(WeaponTurret, FiringEventsStopAtADestroyedWeaponOrEmitter)
{
	FTurretScripts& S = FTurretScripts::Get();
	// A flash that destroys the weapon: no emitter status, no hit effects.
	ASKVWeapon* W = NewTurret();
	AActor* Emitter = Spawn<AActor>(S.Emitter);
	W->FiringEmitter = Emitter;
	SetScriptBool(W, TEXT("bDieOnFlash"), 1);
	W->FlashCount = 1;
	W->HitCount = 1;
	W->PostNetReceive();
	// Destroying an actor marks it with bDeleteMe, and the object can still be read, which the
	// script counts below rely on.
	EXPECT_TRUE(W->bDeleteMe);
	EXPECT_EQ(ScriptCount(W, TEXT("Flashes")), 1);
	EXPECT_EQ(ScriptCount(Emitter, TEXT("Ons")), 0);
	EXPECT_EQ(ScriptCount(W, TEXT("HitFx")), 0);
	// An emitter being destroyed hears nothing.
	ASKVWeapon* Other = NewTurret();
	AActor* Gone = Spawn<AActor>(S.Emitter);
	Other->FiringEmitter = Gone;
	Level->DestroyActor(Gone);
	Other->FlashCount = 2;
	Other->PostNetReceive();
	EXPECT_EQ(ScriptCount(Other, TEXT("Flashes")), 1);
	EXPECT_EQ(ScriptCount(Gone, TEXT("Ons")), 0);
	// A weapon class without the events warns once and goes on.
	ASKVWeapon* Bare = NewTurret(FVector(0, 0, 0), ASKVWeapon::StaticClass());
	// The second count differs from the first, so both updates try to raise the events. Repeating
	// the same count would find no change and would prove nothing about warning once.
	for (BYTE Count : {BYTE(1), BYTE(2)})
	{
		Bare->FlashCount = Count;
		Bare->HitCount = Count;
		Bare->PostNetReceive();
	}
	EXPECT_EQ(Bare->OldHitCount, 2);
	EXPECT_EQ(Log->CountPrefix("Warning: Failed to find function FlashMuzzleFlash in SKVWeapon "), 1);
	EXPECT_EQ(Log->CountPrefix("Warning: Failed to find function ClientSpawnHitEffects in SKVWeapon "), 1);
}

// The effects belong to the tick in which the countdown passes from above 0 to 0 or below. With a
// tick of 0.1, a countdown of 0.05 crosses, 0.5 does not get there, and 0 had crossed already.
TEST_F(WeaponTurret, OwnerEffectsWhenTheLocalDriverHoldsTheMatchingButton)
{
	ASKVWeaponPawn* Car = Spawn<ASKVWeaponPawn>(ASKVWeaponPawn::StaticClass());
	APlayerController* PC = Spawn<APlayerController>(APlayerController::StaticClass());
	UClient* Client = ConstructObject<UTurretTestClient>(UTurretTestClient::StaticClass(), Pkg, NAME_None);
	// The viewport, built with the client as its outer object, is what makes this controller a
	// player at this machine. The bot has none, so its row expects no effects.
	PC->Player = ConstructObject<UViewport>(UViewport::StaticClass(), Client, NAME_None);
	AController* Bot = Spawn<AController>(AController::StaticClass());
	const struct
	{
		AController* Driver;
		UBOOL bFire, bAlt, bAltWeapon;
		FLOAT Countdown;
		BYTE NetMode;
		INT OwnerFx;
		const char* What;
	} Cases[] = {
	    {PC, 1, 0, 0, 0.05f, NM_Standalone, 1, "ready again with fire held"},
	    {PC, 0, 1, 1, 0.05f, NM_Client, 1, "an alternate-fire weapon with alt fire held"},
	    {PC, 1, 0, 1, 0.05f, NM_Standalone, 0, "an alternate-fire weapon with fire held"},
	    {PC, 1, 0, 0, 0.5f, NM_Standalone, 0, "not yet ready"},
	    {PC, 1, 0, 0, 0.f, NM_Standalone, 0, "ready before the tick"},
	    {PC, 1, 0, 0, 0.05f, NM_DedicatedServer, 0, "on a dedicated server"},
	    {Bot, 1, 0, 0, 0.05f, NM_Standalone, 0, "a bot driver"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->SetOwner(Car);
		W->bIsAltFireWeapon = C.bAltWeapon;
		W->FireCountdown = C.Countdown;
		Car->Controller = C.Driver;
		Car->bFireHeld = C.bFire;
		Car->bAltFireHeld = C.bAlt;
		Info->NetMode = C.NetMode;
		ASSERT_TRUE(TickNow(W, 0.1f, LEVELTICK_All)) << C.What;
		EXPECT_EQ(ScriptCount(W, TEXT("OwnerFx")), C.OwnerFx) << C.What;
	}
	Car->Controller = nullptr;
	Info->NetMode = NM_Standalone;
}

// Converting NaN or a float beyond the INT range to an integer is undefined in C++, and 3e9 is
// chosen because it exceeds 2147483647. No exact aim is expected, only that the tick succeeds and
// the result is a normal turn.
TEST_F(WeaponTurret, ValuesFromScriptOutOfRangeTurnNothingWild)
{
	const FLOAT NaN = ZrTest::NaN, Inf = ZrTest::Inf;
	const struct
	{
		FLOAT DeltaTime, TurnRate, LimitStart, LimitEnd, Range;
		FVector Target;
		INT StartYaw;
		const char* What;
	} Cases[] = {
	    {NaN, 1.f, 0.f, 0.f, 65535.f, FVector(0, 1000, 20), 0, "a NaN time step"},
	    {0.1f, Inf, 0.f, 0.f, 65535.f, FVector(0, 1000, 20), 0, "an infinite turn rate"},
	    {0.1f, -3.f, 0.f, 0.f, 65535.f, FVector(0, 1000, 20), 0, "a negative turn rate"},
	    {0.1f, 1.f, NaN, Inf, NaN, FVector(0, 1000, 20), 0, "non-finite yaw limits"},
	    {0.1f, 1.f, 3e9f, -3e9f, 0.f, FVector(0, 1000, 20), 0, "huge yaw limits"},
	    {0.1f, 1.f, 0.f, 0.f, 65535.f, FVector(NaN, 0, Inf), 0, "a non-finite aim point"},
	    {0.1f, 1.f, 0.f, 0.f, 65535.f, FVector(0, 1000, 20), INT(0x80000000), "the lowest start yaw"},
	};
	for (const auto& C : Cases)
	{
		ASKVWeapon* W = NewTurret();
		W->TurnRate = C.TurnRate;
		W->YawLimitStart = C.LimitStart;
		W->YawLimitEnd = C.LimitEnd;
		W->YawLimitRange = C.Range;
		// The limits span the whole INT range, so a plain difference between them, or negating the
		// lower one, would overflow.
		W->PitchUpLimit = INT(0x7fffffff);
		W->PitchDownLimit = INT(0x80000000);
		W->CurrentAim = FRotator(INT(0x80000000), C.StartYaw, 0);
		W->CurrentHitLocation = C.Target;
		ASSERT_TRUE(TickNow(W, C.DeltaTime, LEVELTICK_All)) << C.What;
		// Whatever it made of them, the stored aim is a turn in 0..65535.
		EXPECT_GE(W->CurrentAim.Yaw, 0) << C.What;
		EXPECT_LE(W->CurrentAim.Yaw, 65535) << C.What;
		EXPECT_GE(W->CurrentAim.Pitch, 0) << C.What;
		EXPECT_LE(W->CurrentAim.Pitch, 65535) << C.What;
		W->bInstantAim = 1;
		// Nothing is checked about the answer; the call has only to get through the same values on
		// the instant path, with a vehicle rotation at both ends of the INT range.
		W->SetAim(C.Target, FRotator(INT(0x80000000), INT(0x7fffffff), 0));
	}
}

TEST_F(WeaponTurret, SmallHooks)
{
	ASKVWeapon* W = NewTurret();
	W->SoundVolume = 255;
	W->AmbientSoundScaling = 0.5f;
	// Full sound volume scaled by 0.5 is halved again to 0.25 unless bAmbientFullVolume is set,
	// which gives the 0.5 below.
	EXPECT_FLOAT_EQ(W->GetAmbientVolume(0.1f), 0.25f);
	W->bAmbientFullVolume = 1;
	EXPECT_FLOAT_EQ(W->GetAmbientVolume(0.1f), 0.5f);
	// An inactive weapon neither turns nor counts down.
	W->bActive = 0;
	W->FireCountdown = 1.f;
	W->CurrentHitLocation = FVector(0, 1000, 20);
	ASSERT_TRUE(TickNow(W, 0.5f, LEVELTICK_All));
	EXPECT_EQ(W->CurrentAim.Yaw, 0);
	EXPECT_FLOAT_EQ(W->FireCountdown, 1.f);
	// A network update of a weapon copied to its vehicle marks the vehicle.
	ASKVWeaponPawn* Car = Spawn<ASKVWeaponPawn>(ASKVWeaponPawn::StaticClass());
	W->SetOwner(Car);
	// Run once before bCopiedToVehicle is set, to show that an owner alone does not mark the
	// vehicle.
	W->PostNetReceive();
	EXPECT_FALSE(Car->bCopiedFromWeapon);
	W->bCopiedToVehicle = 1;
	W->PostNetReceive();
	EXPECT_TRUE(Car->bCopiedFromWeapon);
	// Aiming disabled until later: SetAim answers true and changes nothing.
	Info->TimeSeconds = 5.f;
	W->AimDisabledUntil = 6.f;
	W->bInstantAim = 1;
	EXPECT_TRUE(W->SetAim(FVector(0, 0, -5000), FRotator(0, 0, 0)));
	// Still the point set for the inactive tick above, so the refused call did not even store its
	// target.
	EXPECT_EQ(W->CurrentHitLocation, FVector(0, 1000, 20));
	// A point below the pitch limits: aimed at the limit, not reachable.
	W->AimDisabledUntil = 0.f;
	W->PitchDownLimit = -1000;
	// The point is about 14400 units down from the muzzle, far beyond the limit of 1000, so SetAim
	// answers false here, unlike the true it gives while aiming is disabled. The weapon is still
	// inactive, which stops Tick but not SetAim.
	EXPECT_FALSE(W->SetAim(FVector(1000, 0, -5000), FRotator(0, 0, 0)));
	EXPECT_NEAR(W->CurrentAim.Pitch, -1000, 2);
	EXPECT_FALSE(W->bOnTarget);
}
} // namespace
