// The particle emitter's life cycle: ranges, initialisation, reset, clean-
// up, scaling, the load and edit hooks, the life-scale tables and the three
// script natives.
#include "ZrParticlesPrivate.h"

// Owns the particle slots and the counters around them, and supplies the random, rotation and
// life-scale helpers that particle code draws on. Initialize allocates the slots and calls Reset,
// which rewinds the counters and draws new delays; CleanUp frees the slots. Loading and editing
// lead to Initialize, and destruction to CleanUp. The script natives change flags and budgets or
// call Reset, and create no particle themselves. UsedSlots bounds the slots in use, so setting it
// to zero hides old particles without freeing them.
IMPLEMENT_CLASS(UParticleEmitter)

/*-----------------------------------------------------------------------------
    Ranges and the numbers particles are made of.
-----------------------------------------------------------------------------*/

FLOAT appParticleRand()
{
	// rand() x 2^-31, kept below 1 where the float rounds up.
	const FLOAT R = FLOAT(DOUBLE(appRand()) * (1.0 / 2147483648.0));
	// With appRand() at 2147483647 the product is just under 1, but the nearest float is 1. The
	// largest float below 1 is returned instead.
	return R < 1.f ? R : 0.99999994f;
}

FLOAT FRange::GetRand() const
{
	// A draw of 0 gives Max and draws near 1 approach Min: for 2 to 6, a draw of 0.25 gives 5. Min
	// and Max may come in either order, and equal ends give a constant.
	return Max + (Min - Max) * appParticleRand();
}

FVector FRangeVector::GetRand() const
{
	// Separate statements fix the order of the three draws; as constructor arguments their order
	// would be unspecified.
	FVector V;
	V.X = X.GetRand();
	V.Y = Y.GetRand();
	V.Z = Z.GetRand();
	return V;
}

INT appParticleAddSaturated(INT A, INT B)
{
	// Added in 64 bits so that the sum cannot wrap before it is tested: MAXINT plus 1 stays
	// MAXINT.
	const SQWORD Sum = SQWORD(A) + SQWORD(B);
	if (Sum > SQWORD(MAXINT))
		return MAXINT;
	if (Sum < -SQWORD(MAXINT) - 1)
		return -MAXINT - 1;
	return INT(Sum);
}

FVector appParticleSafeUnit(const FVector& V)
{
	const FLOAT SizeSq = V.SizeSquared();
	// The negated test also catches NaN, and the second catches a square that overflowed. Vectors
	// shorter than 0.0001 become zero, so callers must expect a zero direction.
	if (!(SizeSq >= 1e-8f) || !std::isfinite(SizeSq))
		return FVector(0, 0, 0);
	return V * (1.f / appSqrt(SizeSq));
}

FVector appParticleRotate(const FVector& V, const FRotator& R)
{
	// Roll, then pitch, then yaw, and the order changes the result. Each step computes both new
	// components before storing either, since both need the old pair. A quarter turn of yaw takes
	// (1, 0, 0) to (0, 1, 0).
	FVector Out = V;
	// About X by Roll: +Y turns toward -Z.
	{
		const FLOAT C = GMath.CosTab(R.Roll), S = GMath.SinTab(R.Roll);
		const FLOAT Y = C * Out.Y + S * Out.Z, Z = C * Out.Z - S * Out.Y;
		Out.Y = Y;
		Out.Z = Z;
	}
	// About Y by Pitch: +X turns toward +Z.
	{
		const FLOAT C = GMath.CosTab(R.Pitch), S = GMath.SinTab(R.Pitch);
		const FLOAT X = C * Out.X - S * Out.Z, Z = S * Out.X + C * Out.Z;
		Out.X = X;
		Out.Z = Z;
	}
	// About Z by Yaw: +X turns toward +Y.
	{
		const FLOAT C = GMath.CosTab(R.Yaw), S = GMath.SinTab(R.Yaw);
		const FLOAT X = C * Out.X - S * Out.Y, Y = S * Out.X + C * Out.Y;
		Out.X = X;
		Out.Y = Y;
	}
	return Out;
}

/*-----------------------------------------------------------------------------
    Life cycle.
-----------------------------------------------------------------------------*/

INT UParticleEmitter::ClampSlotCount(INT Count)
{
	return Count < 0 ? 0 : Count > PARTICLE_MAX_SLOTS ? INT(PARTICLE_MAX_SLOTS) : Count;
}

// Drops existing particles and starts again. Afterwards SlotCount equals Particles.Num(), which
// CollideParticle checks before it spawns into another emitter.
void UParticleEmitter::Initialize(INT Count)
{
	guard(UParticleEmitter::Initialize);
	const INT Slots = ClampSlotCount(Count);
	if (Slots != Count)
		GLog->Logf(NAME_Warning, TEXT("%s: %i particles asked, %i slots made"), GetName(), Count, Slots);
	// Every new slot reads dead until it is filled.
	Particles.Empty();
	Particles.AddZeroed(Slots);
	SlotCount = Slots;
	Reset();
	ActiveExtentScale = CollisionExtentScale;
	MeshFilterDirectionUnit = appParticleSafeUnit(MeshFilterDirection);
	bInitialized = 1;
	// Remembered so that execReset can undo toggles made by triggers.
	bStartDisabled = bDisabled;
	unguard;
}

// Slots stay allocated and keep their contents. Owner is cleared as well, so it has to be set
// again before work that depends on it, such as the world trace or mesh drawing.
void UParticleEmitter::Reset()
{
	bFinished = 0;
	bWarmupDone = 0;
	Owner = nullptr;
	UsedSlots = 0;
	NextSlot = 0;
	SpawnSerial = 0;
	InitialDelay = StartDelayRange.GetRand();
	ResetCountdown = AutoResetDelayRange.GetRand();
}

// SlotCount goes to zero along with the array so the two agree, and clearing bInitialized keeps
// other emitters from spawning here on collision.
void UParticleEmitter::CleanUp()
{
	Particles.Empty();
	NextSlot = 0;
	bInitialized = 0;
	UsedSlots = 0;
	SlotCount = 0;
}

// Changes the ranges in place, so calls compound: 2 and then 3 scales by 6. Existing particles
// keep their size and velocity.
void UParticleEmitter::Scale(FLOAT Factor)
{
	for (FRange* R : {&SpawnBoxRange.X, &SpawnBoxRange.Y, &SpawnBoxRange.Z, &SpawnPolarRange.Z, &InitialSizeRange.X,
	                  &InitialSizeRange.Y, &InitialSizeRange.Z, &InitialVelocityRange.X, &InitialVelocityRange.Y,
	                  &InitialVelocityRange.Z})
	{
		R->Min *= Factor;
		R->Max *= Factor;
	}
	SpeedLimit *= Factor;
}

void UParticleEmitter::PostLoad()
{
	guard(UParticleEmitter::PostLoad);
	Super::PostLoad();
	Initialize(MaxParticles);
	unguard;
}

void UParticleEmitter::Destroy()
{
	guard(UParticleEmitter::Destroy);
	CleanUp();
	Super::Destroy();
	unguard;
}

void UParticleEmitter::PostEditChange()
{
	guard(UParticleEmitter::PostEditChange);
	Super::PostEditChange();
	// Compares against the clamped count; otherwise a MaxParticles above the limit would force a
	// rebuild on every edit.
	if (Particles.Num() != ClampSlotCount(MaxParticles) || bResetOnEdit)
	{
		CleanUp();
		Initialize(MaxParticles);
	}
	if (bCollidePlanes)
		for (FPlane& P : CollisionPlanes)
		{
			const FLOAT SizeSq = FVector(P.X, P.Y, P.Z).SizeSquared();
			if (SizeSq >= 1e-8f && std::isfinite(SizeSq))
			{
				const FLOAT Scale = 1.f / appSqrt(SizeSq);
				P.X *= Scale;
				P.Y *= Scale;
				P.Z *= Scale;
			}
		}
	unguard;
}

INT UParticleEmitter::RenderParticles(FDynamicActor*, FLevelSceneNode*, TList<FDynamicLight*>*, FRenderInterface*)
{
	// The base class draws nothing and only notes that the last update has been seen by a draw.
	bUpdatedSinceDraw = 0;
	return 0;
}

UParticleEmitter* UParticleEmitter::OwnerEmitter(INT Index) const
{
	// A missing owner or an index out of range, including a negative one, gives null, so callers
	// must test the result.
	if (!Owner || Index < 0 || Index >= Owner->Emitters.Num())
		return nullptr;
	return Owner->Emitters(Index);
}

void UParticleEmitter::AddQueuedSpawns(INT Count)
{
	QueuedSpawns = appParticleAddSaturated(QueuedSpawns, Count);
}

/*-----------------------------------------------------------------------------
    Life-scale tables.
-----------------------------------------------------------------------------*/

FLOAT appParticleTableTime(FLOAT Age, FLOAT Repeats)
{
	// The table is run through Repeats + 1 times in a life: age 0.5 with 2 repeats gives 1.5, so
	// time 0.5. A whole number wraps to 0, so age 1 without repeats reads the start of the table.
	const FLOAT T = Age * (Repeats + 1.f);
	if (!std::isfinite(T))
		return 0.f;
	return T - std::floor(T);
}

namespace
{
// The first entry at or after Time and its predecessor (time 0, value One
// for the first entry); Alpha between them.
template <class TEntry, class TValue, class FGet>
UBOOL ParticleLookupTable(const TArray<TEntry>& Table, FLOAT Time, const TValue& One, FGet Get, TValue& Out)
{
	// Takes the first match in array order, so entries need ascending LifeFraction. An empty table
	// or a time past the last entry returns 0 and leaves Out untouched.
	for (INT i = 0; i < Table.Num(); i++)
	{
		if (!(Table(i).LifeFraction >= Time))
			continue;
		const FLOAT PrevTime = i > 0 ? Table(i - 1).LifeFraction : 0.f;
		const TValue PrevValue = i > 0 ? Get(Table(i - 1)) : One;
		const FLOAT EntryTime = Table(i).LifeFraction;
		const FLOAT Span = EntryTime - PrevTime;
		// A first entry at time 0 has no span, and Alpha 1 takes its value without dividing by
		// zero. Otherwise, a first entry of 3 at 0.5 read at 0.25 gives Alpha 0.5 and the value 2.
		const FLOAT Alpha = EntryTime == 0.f || Span == 0.f ? 1.f : (Time - PrevTime) / Span;
		Out = PrevValue + (Get(Table(i)) - PrevValue) * Alpha;
		return 1;
	}
	return 0;
}
} // namespace

UBOOL appParticleLookupSize(const TArray<FParticleTimeScale>& Table, FLOAT Time, FLOAT& Out)
{
	return ParticleLookupTable(Table, Time, 1.f, [](const FParticleTimeScale& E) { return E.SizeFactor; }, Out);
}

UBOOL appParticleLookupVector(const TArray<FParticleRevolutionScale>& Table, FLOAT Time, FVector& Out)
{
	return ParticleLookupTable(Table, Time, FVector(1, 1, 1), [](const FParticleRevolutionScale& E) { return E.RateFactor; },
	                   Out);
}

UBOOL appParticleLookupVector(const TArray<FParticleVelocityScale>& Table, FLOAT Time, FVector& Out)
{
	return ParticleLookupTable(Table, Time, FVector(1, 1, 1), [](const FParticleVelocityScale& E) { return E.SpeedFactor; },
	                   Out);
}

UBOOL appParticleLookupColor(const TArray<FParticleColorScale>& Table, FLOAT Time, FPlane& Out)
{
	// Bytes are brought to 0 to 1, so the implied starting value of ones is opaque white.
	return ParticleLookupTable(Table, Time, FPlane(1, 1, 1, 1),
	                   [](const FParticleColorScale& E)
	                   { return FPlane(E.Color.R / 255.f, E.Color.G / 255.f, E.Color.B / 255.f, E.Color.A / 255.f); },
	                   Out);
}

/*-----------------------------------------------------------------------------
    Script natives.
-----------------------------------------------------------------------------*/

void UParticleEmitter::execSpawnParticle(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Amount);
	P_FINISH;
	// Wakes an emitter that had finished for good, so the queued particles can still be made.
	if (Amount > 0 && bFinished && !bRespawn)
		bFinished = 0;
	AddQueuedSpawns(Amount);
}

void UParticleEmitter::execTrigger(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	// Tested before anything changes, and before Reset below clears the Owner it reads. With no
	// owner the trigger goes through.
	if (!GIsEditor && Owner && Owner->Level && Owner->Level->DetailMode < DetailMode)
		return;
	if (bTriggerToggles)
		bDisabled = !bDisabled;
	if (bResetOnTrigger)
		Reset();
	// The burst is cut to a whole number, 3.9 to 3, and added to what is left from earlier
	// triggers.
	TriggerBudget = appParticleAddSaturated(TriggerBudget, appTrunc(TriggerBurstRange.GetRand()));
	// Tests the total, so an unspent budget wakes the emitter even when this burst came to 0.
	if (TriggerBudget != 0)
	{
		bFinished = 0;
		bUpdatedSinceDraw = 0;
	}
}

void UParticleEmitter::execReset(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	bDisabled = bStartDisabled;
	Reset();
}

namespace
{
// The lookup below finds a native by these names, so a new one needs its own row ahead of the
// closing null row.
const FNativeTableRow GEngineUParticleEmitterNatives[] = {
    {TEXT("intUParticleEmitterexecReset"), ZR_NATIVE(UParticleEmitter, execReset)},
    {TEXT("intUParticleEmitterexecTrigger"), ZR_NATIVE(UParticleEmitter, execTrigger)},
    {TEXT("intUParticleEmitterexecSpawnParticle"), ZR_NATIVE(UParticleEmitter, execSpawnParticle)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineParticleEmitterNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GEngineUParticleEmitterNatives, Name));
}
