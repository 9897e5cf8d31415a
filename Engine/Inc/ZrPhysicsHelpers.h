// Helpers shared by the physics steps, the pawn code and the AI that reads
// them: the facts of the physics volume a step reads, checks of values from
// script, content and the network, and the statistics clock.
#pragma once

#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrPrimitive.h"

#include <cmath>

// Small arithmetic of the physics steps.
template <class T> inline T PhysAbs(T A)
{
	return A < T(0) ? -A : A;
}
template <class T> inline T PhysMin(T A, T B)
{
	return B < A ? B : A;
}
template <class T> inline T PhysMax(T A, T B)
{
	return A < B ? B : A;
}
template <class T> inline T PhysClamp(T X, T Lo, T Hi)
{
	return X < Lo ? Lo : (Hi < X ? Hi : X);
}

// The volume values a physics step reads. Without a physics volume an
// actor feels no gravity, friction or current and has no speed limit.
struct FPhysicsVolumeFacts
{
	FVector Gravity = FVector(0, 0, 0);
	FVector ZoneVelocity = FVector(0, 0, 0);
	FLOAT GroundFriction = 0.f;
	FLOAT FluidFriction = 0.f;
	FLOAT TerminalVelocity = 1e10f;
	UBOOL bWater = 0;
	UBOOL bLandingBounce = 0;

	explicit FPhysicsVolumeFacts(const AActor* Actor)
	{
		const APhysicsVolume* V = Actor ? Actor->PhysicsVolume : nullptr;
		if (!V)
			return;
		Gravity = V->Gravity;
		ZoneVelocity = V->ZoneVelocity;
		GroundFriction = V->GroundFriction;
		FluidFriction = V->FluidFriction;
		TerminalVelocity = V->TerminalVelocity;
		bWater = V->bWaterVolume ? 1 : 0;
		bLandingBounce = V->bLandingBounce ? 1 : 0;
	}
};

// Straight down, or straight up when the actor's volume pulls upward.
inline FVector appPhysicsGravDir(const AActor* Actor)
{
	return (Actor->PhysicsVolume && Actor->PhysicsVolume->Gravity.Z > 0.f) ? FVector(0, 0, 1) : FVector(0, 0, -1);
}

inline UBOOL appPhysicsFinite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// Whether a physics volume holds water (false for none).
inline UBOOL appPhysicsInWater(const AActor* Actor)
{
	return Actor->PhysicsVolume && Actor->PhysicsVolume->bWaterVolume;
}

// Scales V down to MaxSize when it is longer (zero when it is tiny).
inline FVector appPhysicsClampSize(const FVector& V, FLOAT MaxSize)
{
	if (V.SizeSquared() > MaxSize * MaxSize)
		return V.SafeNormal() * MaxSize;
	return V;
}

// A time step a physics entry accepts: finite and positive.
inline UBOOL appPhysicsTimeStepOk(FLOAT DeltaTime)
{
	return std::isfinite(DeltaTime) && DeltaTime > 0.f;
}

// The move of the mode steps: by Delta with the current rotation and no
// optional flags; Hit starts empty.
inline UBOOL appPhysicsMoveBy(AActor* Actor, const FVector& Delta, FCheckResult& Hit)
{
	Hit = FCheckResult(1.f);
	return Actor->XLevel->MoveActor(Actor, Delta, Actor->Rotation, Hit);
}

// The direction of V, zero when V is tiny.
inline FVector appPhysicsDirection(const FVector& V)
{
	return V.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : V.SafeNormal();
}

// Zeroes a Velocity or Acceleration that is not finite (set by script or a
// peer), with one warning per actor class and field.
void appPhysicsSanitize(AActor* Actor);

// One warning per class and What for a value from content that a step
// cannot use (a divisor of 0...).
void appPhysicsWarnOnce(AActor* Actor, const TCHAR* What);

// Counts the time of a physics step into the "Physics" statistic.
struct FPhysicsClock
{
	DWORD Start;
	FPhysicsClock() : Start(appCycles()) {}
	~FPhysicsClock() { GStats.AddDword(GEngineStats.STATS_Game_Physics, appCycles() - Start); }
};

// The pawn's physics modes reached through startNewPhysics: the step of a
// mode above PHYS_MAX is none (a checked table, never an index by the raw
// byte).
inline BYTE appPhysicsMode(BYTE Physics)
{
	return Physics <= PHYS_MAX ? Physics : BYTE(PHYS_None);
}

// A random number in [0, 1): the engine stream's value over 2^31.
inline FLOAT appPhysicsRand()
{
	return FLOAT(DOUBLE(appRand()) / 2147483648.0);
}

// The draw types the physics steps read and set.
enum : BYTE
{
	DT_None = 0,
	DT_Sprite = 1,
	DT_AntiPortal = 11,
};
