// Spawning: how many particles a step brings and when within it each was
// born, one slot's complete initial state, and the sounds of spawns and
// collisions.
#include "ZrParticlesPrivate.h"

namespace
{
// How deep the spawn of one slot has respawned itself (a particle born
// older than its life is born again once, never more).
INT GSpawnRespawnDepth = 0;
} // namespace

// Turns a vector from emitter space by the rotation source; the vector's length stays the same.
// bLocation matters only for PTRS_Normal, so velocities and drag, passed with 0, skip the extra
// pitch.
FVector UParticleEmitter::RotateByRotationSource(const FVector& V, UBOOL bLocation) const
{
	switch (RotationSource)
	{
	case PTRS_Actor:
	{
		// The fixed offset is applied first and the owner's rotation second; the other order would
		// turn the offset about the world's axes instead of the owner's.
		const FVector Offset = appParticleRotate(V, RotationOffset);
		return Owner ? appParticleRotate(Offset, Owner->Rotation) : Offset;
	}
	case PTRS_Offset:
		return appParticleRotate(V, RotationOffset);
	case PTRS_Normal:
	{
		FRotator R = RotationDirection.Rotation();
		R.Roll = 0;
		// 16384 is a quarter of the 65536 units in a full turn, so locations are pitched by 90
		// degrees against the direction.
		if (bLocation && StartNormalAxis == 1)
			R.Pitch -= 16384;
		return appParticleRotate(V, R);
	}
	default:
		return V;
	}
}

// Turns a rate into whole spawns and returns the fraction for the next call. With OldLeftover 0.5,
// Rate 10 and DeltaTime 0.25, New is 3: three particles are spawned with ages 0.2, 0.1 and 0
// seconds, and 0 is carried over.
FLOAT UParticleEmitter::SpawnParticles(FLOAT OldLeftover, FLOAT Rate, FLOAT DeltaTime)
{
	guard(UParticleEmitter::SpawnParticles);
	if (!(Rate > 0.f) || !Owner)
		return 0.f;
	const FLOAT New = OldLeftover + DeltaTime * Rate;
	// A rate, remainder or step that is not a number spawns nothing.
	if (!appIsFinite(New) || !appIsFinite(Rate) || !appIsFinite(DeltaTime))
		return 0.f;
	INT Count = appTrunc(New);
	// Taken before Count is clamped, so spawns that exceed the slots or the trigger budget are
	// dropped rather than carried into the next step.
	const FLOAT Leftover = New - FLOAT(Count);
	const INT Slots = PMin(SlotCount, Particles.Num());
	Count = PClamp(Count, 0, Slots);
	// A non-zero budget caps this step and is used up by it; a negative one allows no spawns. At 0
	// the cap no longer applies.
	if (TriggerBudget != 0)
	{
		Count = PClamp(Count, 0, PMax(TriggerBudget, 0));
		TriggerBudget -= Count;
	}
	// Points back from the owner's present place to its last one, so it relies on LastLocation
	// still holding the value from before this step.
	const FVector Path = Owner->LastLocation - Owner->Location;
	const UBOOL bString = Path.Size() > 1.f && CoordinateSystem == PTCS_Independent;
	for (INT i = 0; i < Count && Slots > 0; i++)
	{
		const FLOAT SpawnTime = DeltaTime - (FLOAT(i + 1) - OldLeftover) / Rate;
		// Slots are filled as a ring: after the last one the cursor returns to 0 and overwrites
		// whatever particle is there.
		if (NextSlot < 0 || NextSlot >= Slots)
			NextSlot = 0;
		const INT Slot = NextSlot;
		// SpawnTime already covers the part of this step the particle has lived, so the flag keeps
		// UpdateParticles from ageing and moving it again.
		SpawnParticle(Slot, SpawnTime, PF_SkipFirstUpdate, 0, FVector(0, 0, 0));
		// The particles of one step lie along the path the owner moved.
		if (bString && Slot < Particles.Num())
			Particles(Slot).Location += Path * (1.f - FLOAT(i + 1) / FLOAT(Count));
		UsedSlots = PMax(UsedSlots, Slot + 1);
		NextSlot = (Slot + 1) % Slots;
	}
	return Leftover;
	unguard;
}

// Builds the location in emitter space first, rotates it, and only then adds owner and system
// offsets. The early returns leave the slot as it was, while a vertex rejected by the direction
// filter leaves it inactive.
void UParticleEmitter::SpawnParticle(INT Index, FLOAT SpawnTime, INT Flags, INT SpawnFlags,
                                     const FVector& LocalLocationOffset)
{
	guard(UParticleEmitter::SpawnParticle);
	if (MaxParticles == 0 || !Owner || KillRequested != 0 || !(LifetimeRange.Max > 0.f))
		return;
	if (Index < 0 || Index >= Particles.Num())
		return;
	FParticle& P = Particles(Index);
	const FVector OwnerLocation = Owner->Location;

	// Start location and velocity.
	P.Location = SpawnOffset;
	P.Velocity = InitialVelocityRange.GetRand();
	if (SpawnShape == PTSH_Box || SpawnShape == PTSH_All)
		P.Location += SpawnBoxRange.GetRand();
	if (SpawnShape == PTSH_Sphere || SpawnShape == PTSH_All)
	{
		const FLOAT Radius = SpawnSphereRadiusRange.GetRand();
		FVector D;
		FLOAT Size;
		// Rejection sampling; the loop ends with probability 1 but is held
		// to a bound all the same.
		INT Tries = 0;
		// Points are drawn in a cube and kept only between radius 0.1 and 1. This gives directions
		// without a bias to the cube's corners and keeps the division by Size away from zero.
		do
		{
			D.X = 1.f - 2.f * appParticleRand();
			D.Y = 1.f - 2.f * appParticleRand();
			D.Z = 1.f - 2.f * appParticleRand();
			Size = D.Size();
		} while ((Size < 0.1f || Size > 1.f) && ++Tries < 1000);
		if (Size >= 0.1f && Size <= 1.f)
			P.Location += D / Size * Radius;
	}
	if (SpawnShape == PTSH_Polar || SpawnShape == PTSH_All)
	{
		const INT A = appTrunc(SpawnPolarRange.X.GetRand());
		const INT B = appTrunc(SpawnPolarRange.Y.GetRand());
		const FLOAT Dist = SpawnPolarRange.Z.GetRand();
		P.Location += FVector(Dist * GMath.CosTab(A) * GMath.SinTab(B), Dist * GMath.SinTab(A) * GMath.SinTab(B),
		                      Dist * GMath.CosTab(B));
	}
	P.ColorTint = FVector(1, 1, 1);

	// A vertex of the spawn mesh.
	const INT NumVertices = SpawnMesh ? SpawnMesh->VertexStream.Vertices.Num() : 0;
	if (MeshVertexOrder != PTMV_None && NumVertices > 0)
	{
		INT K = MeshVertexOrder == PTMV_InOrder ? MeshVertexCursor++ : appTrunc(appSRand() * FLOAT(NumVertices));
		// Wraps the running cursor round the vertex list, and also covers a random draw that lands
		// exactly on NumVertices.
		K %= NumVertices;
		if (K < 0)
			K = 0;
		const FStaticMeshVertex& V = SpawnMesh->VertexStream.Vertices(K);
		if (bFilterMeshByDirection)
		{
			const FLOAT T = MeshFilterThresholdRange.GetRand();
			// The threshold maps 0..1 onto the cosine 1..-1: T = 0.5 accepts normals within 90
			// degrees of the direction, T = 1 accepts every unit normal. A rejected spawn is not
			// retried, so the filter also thins out the effective rate.
			if ((V.Normal | MeshFilterDirectionUnit) < 1.f - 2.f * T)
			{
				P.Flags &= ~PF_Active;
				return;
			}
		}
		FVector S = SpawnMeshScaleRange.GetRand();
		if (bUniformSpawnMeshScale)
			S.Y = S.Z = S.X;
		P.Location += V.Position * S;
		if (bMeshNormalVelocity)
		{
			FVector W = MeshNormalSpeedRange.GetRand();
			if (bUniformMeshNormalSpeed)
				W.Y = W.Z = W.X;
			P.Velocity += V.Normal * W;
		}
		if (bMeshVertexColor && K < SpawnMesh->ColorStream.Colors.Num())
		{
			const FColor& C = SpawnMesh->ColorStream.Colors(K);
			P.ColorTint = FVector(C.R / 255.f, C.G / 255.f, C.B / 255.f);
		}
	}

	// A joint of the skeleton fetched by the last step.
	const INT NumJoints = JointPoints.Num() / 2;
	// JointPoints holds two entries per joint, of which the first is used as its location. The
	// scaled location is remembered so that UpdateParticles can later add just the joint's
	// movement.
	if (JointLocationMode != PTJM_None && NumJoints != 0)
	{
		const INT K = PClamp(appTrunc(JointPickRange.GetRand() * FLOAT(NumJoints)), 0, NumJoints - 1);
		P.JointIndex = K;
		P.LastJointLocation = JointPoints(K * 2) * JointLocationScale;
		P.Location += P.LastJointLocation;
	}

	SpawnSerial++;
	if (UParticleEmitter* Source = OwnerEmitter(LocationSourceEmitter))
	{
		const INT Used = PMin(Source->UsedSlots, Source->Particles.Num());
		// The serial walks through the source's used slots in turn: serial 7 with 5 used slots
		// picks slot 2. The unsigned modulo keeps the index from going negative once the counter
		// wraps.
		if (Used > 0)
			P.Location += Source->Particles(INT(DWORD(SpawnSerial) % DWORD(Used))).Location - OwnerLocation;
	}

	// Must come before the owner's location is added, otherwise the point would swing about the
	// world origin instead of the owner.
	P.Location = RotateByRotationSource(P.Location, 1);
	P.OrbitCentre = OrbitCentreRange.GetRand();
	P.OrbitRate = OrbitRateRange.GetRand();
	if (CoordinateSystem == PTCS_Independent)
	{
		// Bit 2 of SpawnFlags leaves out the owner's location and bit 1 the system offset.
		// LocalLocationOffset is added after the rotation and so is not turned.
		if (!(SpawnFlags & 2))
			P.Location += OwnerLocation;
		P.OrbitCentre += OwnerLocation;
	}
	if (!(SpawnFlags & 1))
		P.Location += SystemOffset;
	P.Location += LocalLocationOffset;
	// Recorded before the advance by SpawnTime below, so OldLocation is the birthplace and the
	// first stretch of travel lies between it and Location.
	P.StartLocation = P.OldLocation = P.Location;

	const FVector Tint = ColorTintRange.GetRand();
	P.ColorTint.X *= Tint.X;
	P.ColorTint.Y *= Tint.Y;
	P.ColorTint.Z *= Tint.Z;

	P.Lifetime = LifetimeRange.GetRand();
	P.Time = SpawnTime + InitialAgeRange.GetRand();
	// Assigned, not or-ed, so marks of the slot's former particle such as PF_AtRest are wiped.
	P.Flags = Flags | PF_Active;
	P.Collisions = 0;
	const FLOAT Mass = MassRange.GetRand();

	P.InitialSize = InitialSizeRange.GetRand();
	if (bUniformSize)
		P.InitialSize.Y = P.InitialSize.Z = P.InitialSize.X;
	P.Size = P.InitialSize;

	P.Velocity += Acceleration * SpawnTime;
	P.VelocityFactor = P.OrbitFactor = FVector(1, 1, 1);
	P.Velocity = RotateByRotationSource(P.Velocity, 0);

	if (VelocityDirectionMode != PTVD_None)
	{
		const FVector Dir =
		    appParticleSafeUnit(CoordinateSystem == PTCS_Relative ? P.Location : OwnerLocation - P.Location);
		// The product of two vectors goes component by component, so the velocity acts as a speed
		// per axis: (100, 100, 100) with direction (0, 0, 1) gives (0, 0, 100).
		if (VelocityDirectionMode == PTVD_AwayFromOwner)
			P.Velocity = -P.Velocity * Dir;
		else if (VelocityDirectionMode == PTVD_TowardOwner)
			P.Velocity = P.Velocity * Dir;
		else if (VelocityDirectionMode == PTVD_AddRadial)
			P.Velocity += Dir * RadialSpeedRange.GetRand();
	}
	if (bInheritOwnerVelocity && CoordinateSystem != PTCS_Relative)
		P.Velocity += VelocitySourceScaleRange.GetRand() * Owner->MovementVelocity;
	if (UParticleEmitter* Source = OwnerEmitter(VelocitySourceEmitter))
	{
		const INT Used = PMin(Source->UsedSlots, Source->Particles.Num());
		if (Used > 0)
			P.Velocity +=
			    VelocitySourceScaleRange.GetRand() * Source->Particles(INT(DWORD(SpawnSerial) % DWORD(Used))).Velocity;
	}
	// Carries a particle born earlier in the step to where it would be by now.
	P.Location += P.Velocity * SpawnTime;

	if (bSizeXBySpeed || bSizeYBySpeed || bSizeZBySpeed)
	{
		const FLOAT Speed = PMin(P.Velocity.Size(), SizePerSpeedCap);
		if (bSizeXBySpeed)
			P.Size.X *= Speed * SizePerSpeed.X;
		if (bSizeYBySpeed)
			P.Size.Y *= Speed * SizePerSpeed.Y;
		if (bSizeZBySpeed)
			P.Size.Z *= Speed * SizePerSpeed.Z;
	}
	P.InverseMass = Mass != 0.f ? 1.f / Mass : 0.f;

	P.InitialSpin = InitialSpinRange.GetRand();
	P.SpinSpeed = SpinRateRange.GetRand();
	if (appParticleRand() < SpinReverseChance.X)
		P.SpinSpeed.X = -P.SpinSpeed.X;
	if (appParticleRand() < SpinReverseChance.Y)
		P.SpinSpeed.Y = -P.SpinSpeed.Y;
	if (appParticleRand() < SpinReverseChance.Z)
		P.SpinSpeed.Z = -P.SpinSpeed.Z;
	// Spin is given in turns and stored in rotation units: 0.5 turns become 32767.5.
	P.InitialSpin *= 65535.f;
	P.SpinSpeed *= 65535.f;

	P.Subdivision = -1;
	if (bRandomSubImage)
	{
		const FLOAT R = appParticleRand();
		// With SubImageLast at 0 the whole grid is drawn from: 4 by 2 images and R = 0.6 give 4.
		// Otherwise First 2, Last 6 and R = 0.5 give 4.
		P.Subdivision = SubImageLast == 0
		                    ? appTrunc(R * FLOAT(SubImagesU) * FLOAT(SubImagesV))
		                    : appTrunc(FLOAT(SubImageFirst) + FLOAT(SubImageLast - SubImageFirst) * R);
	}

	// Born older than its life: born again once with the age wrapped into
	// the life; a second overrun keeps the wrapped age.
	if (P.Time > P.Lifetime && P.Lifetime != 0.f)
	{
		// An age of 5 in a life of 2 wraps to 1. The second birth may draw another lifetime and
		// add another initial age, which is why it can overrun again.
		const FLOAT Wrapped = std::fmod(P.Time, P.Lifetime);
		if (GSpawnRespawnDepth == 0 && appIsFinite(Wrapped))
		{
			GSpawnRespawnDepth++;
			SpawnParticle(Index, Wrapped, 0, 0, FVector(0, 0, 0));
			GSpawnRespawnDepth--;
		}
		else
			Particles(Index).Time = appIsFinite(Wrapped) ? Wrapped : 0.f;
	}

	if (Index < Particles.Num())
		PlayParticleSound(PSE_Spawn, 0, Particles(Index).Location);
	bFinished = 0;
	unguard;
}

// Picks one sound by the event's choice mode, rolls its probability and plays it at Where. The
// index is chosen before the roll, so a counter advances even when nothing is heard.
void UParticleEmitter::PlayParticleSound(EParticleSoundEvent Event, INT Collisions, const FVector& Where)
{
	guard(UParticleEmitter::PlayParticleSound);
	const BYTE Choice = Event == PSE_Spawn ? SpawnSoundChoice : CollisionSoundChoice;
	UAudioSubsystem* Audio = Owner && Owner->XLevel && Owner->XLevel->Engine ? Owner->XLevel->Engine->AudioDevice
	                                                                         : nullptr;
	const INT N = Sounds.Num();
	if (Choice == PTSC_None || !Audio || N == 0)
		return;
	INT& Cursor = Event == PSE_Spawn ? SpawnSoundCursor : CollisionSoundCursor;
	INT Base = 0;
	if (Choice == PTSC_SharedCounter)
		Base = Cursor++;
	else if (Choice == PTSC_OwnCounter)
		Base = Event == PSE_Spawn ? Cursor++ : Collisions;
	else
		Base = appTrunc(appSRand() * 1000.f);
	const FRange& IndexRange = Event == PSE_Spawn ? SpawnSoundIndexRange : CollisionSoundIndexRange;
	const FRange& ChanceScale = Event == PSE_Spawn ? SpawnSoundChanceScale : CollisionSoundChanceScale;
	const FLOAT Lo = PMin(IndexRange.Min, IndexRange.Max), Hi = PMax(IndexRange.Min, IndexRange.Max);
	const FLOAT Width = Hi - Lo;
	// A span that is not a number or below one covers every sound.
	INT Span = Width == 0.f ? N : appTrunc(Width + 1.f);
	if (!(Width + 1.f >= 1.f) || Span < 1)
		Span = N;
	// With an index range of 2..5 the span is 4, so Base 9 gives 9 % 4 + 2 = 3. The clamp holds
	// ranges that reach past the list.
	const INT K = PClamp(INT(DWORD(Base) % DWORD(Span)) + appTrunc(Lo), 0, N - 1);
	const FParticleSound& S = Sounds(K);
	const FLOAT Q = appSRand();
	// Two draws multiply into the chance, for example 0.5 * 0.5 = 0.25. The negated test makes a
	// product that is not a number silent.
	if (!(Q <= S.Probability.GetRand() * ChanceScale.GetRand()) || !S.Sound)
		return;
	const FLOAT Volume = Owner->OneShotSoundVolume * S.Volume.GetRand();
	const FLOAT Radius = S.Radius.GetRand();
	const FLOAT Pitch = S.Pitch.GetRand();
	if (!appIsFinite(Volume) || !appIsFinite(Radius) || !appIsFinite(Pitch) ||
	    !appIsFinite(Where))
		return;
	Audio->PlaySound(Owner, 0, S.Sound, Where, Volume, Radius, Pitch, 64, 0.f);
	unguard;
}
