// The step of an emitter: spawning what is due, ageing, motion, revolution,
// joints, collision, respawning and death, and each live particle's size,
// velocity factor, revolution factor and colour by its age.
#include "ZrParticlesPrivate.h"

namespace
{
// The relative age of a particle: Time / Lifetime in 0..1, 0 without a life.
FLOAT ParticleRelativeAge(const FParticle& P)
{
	if (P.Lifetime == 0.f)
		return 0.f;
	const FLOAT A = P.Time / P.Lifetime;
	// A quotient that is not a number fails the first comparison and gives 0.
	return A > 0.f ? (A < 1.f ? A : 1.f) : 0.f;
}

BYTE ParticleColorByte(FLOAT V)
{
	// Values outside 0..1 are legal here, since fading can push a channel below 0: 0.5 gives 127,
	// 1.2 gives 255 and -0.3 gives 0.
	const INT I = appFloor(V * 255.f);
	return BYTE(I < 0 ? 0 : I > 255 ? 255 : I);
}
} // namespace

// Runs one step in a fixed order: repair of counters, joints, spawning, ageing of all particles,
// then motion, collision and appearance per particle. Returns the number of live particles and
// leaves the box of their locations in BoundingBox. Tick also calls it repeatedly for the warm-up.
INT UParticleEmitter::UpdateParticles(FLOAT DeltaTime)
{
	guard(UParticleEmitter::UpdateParticles);
	BoundingBox = FBox(0);
	if (!Owner)
		return 0;
	// Run-time values script or a package may have changed: a slot count
	// that disagrees with the slots starts the emitter again; the counters
	// stay inside the slots.
	if (SlotCount != Particles.Num() || SlotCount < 0)
	{
		// Initialising resets the owner, which this step keeps.
		AEmitter* Keep = Owner;
		Initialize(MaxParticles);
		Owner = Keep;
	}
	UsedSlots = PClamp(UsedSlots, 0, SlotCount);
	if (NextSlot < 0 || NextSlot >= PMax(SlotCount, 1))
		NextSlot = 0;
	if (!appIsFinite(SpawnRemainder))
		SpawnRemainder = 0.f;

	// Indices past the list are pulled back to the last emitter; negative ones are left alone.
	const INT NumEmitters = Owner->Emitters.Num();
	for (INT* Index : {&LocationSourceEmitter, &VelocitySourceEmitter, &CollisionSpawnEmitter})
		if (*Index >= 0)
			*Index = PMin(*Index, NumEmitters - 1);

	if (bRotateDrag)
	{
		// The turned range goes into ActiveDragRange and DragRange stays as set, so the rotation
		// does not build up from step to step.
		const FVector Lo = RotateByRotationSource(DragRange.GetMin(), 0);
		const FVector Hi = RotateByRotationSource(DragRange.GetMax(), 0);
		ActiveDragRange = FRangeVector(FRange(Lo.X, Hi.X), FRange(Lo.Y, Hi.Y), FRange(Lo.Z, Hi.Z));
	}
	else
		ActiveDragRange = DragRange;

	UBOOL bJointsFetched = 0;
	if (JointSourceActor && JointLocationMode != PTJM_None && !JointSourceActor->bDeleteMe &&
	    appMeshIsSkeletal(JointSourceActor->Mesh))
		bJointsFetched = appGetMeshJointsAndNormals(JointSourceActor, &JointPoints);

	// The spawn rate.
	FLOAT Rate;
	// UsedSlots is a high-water mark and does not fall when particles die, so the fill rate
	// applies until every slot has been used once and ParticlesPerSecond from then on.
	if (UsedSlots < SlotCount)
	{
		if (bAutoInitialFill)
		{
			const FLOAT MeanLife = (LifetimeRange.Min + LifetimeRange.Max) * 0.5f;
			// Fills all slots within one mean life: 100 slots and lives of 2 to 6 seconds give 25
			// per second.
			Rate = MeanLife != 0.f ? FLOAT(SlotCount) / MeanLife : 0.f;
		}
		else
			Rate = InitialFillRate;
	}
	else
		Rate = ParticlesPerSecond;
	if (TriggerBudget != 0)
		Rate += TriggerSpawnRate;
	if (!appIsFinite(Rate))
		Rate = 0.f;

	const FVector Path = Owner->LastLocation - Owner->Location;
	const FLOAT Moved = Path.Size();
	const UBOOL bString = Moved > 1.f && CoordinateSystem == PTCS_Independent;
	if (Rate > 0.f && KillRequested == 0)
		SpawnRemainder = SpawnParticles(SpawnRemainder, Rate, DeltaTime);
	if (KillRequested == 0)
	{
		// Queued spawns beyond the slot count are discarded with the reset below. With no slots N
		// is 0, so the modulo by SlotCount is not reached.
		const INT N = PClamp(QueuedSpawns, 0, SlotCount);
		for (INT i = 0; i < N; i++)
		{
			const INT Slot = NextSlot;
			// Spawned with no flags, so unlike those from SpawnParticles these age and move in
			// this same step.
			SpawnParticle(Slot, 0.f, 0, 0, FVector(0, 0, 0));
			if (bString && Slot < Particles.Num())
				Particles(Slot).Location += Path * (1.f - FLOAT(i + 1) / FLOAT(N));
			UsedSlots = PMax(UsedSlots, Slot + 1);
			NextSlot = (Slot + 1) % SlotCount;
		}
		QueuedSpawns = 0;
	}

	// Ageing.
	INT RespawnTotal = 0;
	// A pass of its own, because the next one needs the full number of respawns to spread them
	// evenly along the owner's path.
	for (INT i = 0; i < PMin(UsedSlots, Particles.Num()); i++)
	{
		FParticle& P = Particles(i);
		if (!(P.Flags & PF_Active))
			continue;
		if (!(P.Flags & PF_SkipFirstUpdate))
			P.Time += DeltaTime;
		if (P.Time > P.Lifetime && bRespawn)
			RespawnTotal++;
	}

	// Used just to derive speed from distance, where a tiny step would blow the quotient up.
	const FLOAT ClampedDelta = PClamp(DeltaTime, 0.001f, 0.15f);
	FLOAT MaxSpeed = 1.f;
	INT DeadCount = 0, RespawnedSoFar = 0;
	for (INT i = 0; i < PMin(UsedSlots, Particles.Num()); i++)
	{
		FParticle* P = &Particles(i);
		if (!(P->Flags & PF_Active))
		{
			DeadCount++;
			continue;
		}
		// Resting particles stay put, except in relative coordinates, where the motion goes on
		// regardless.
		UBOOL bMove = !(P->Flags & PF_AtRest) || CoordinateSystem == PTCS_Relative;
		// The spawn already moved this particle by its share of the step; clearing the flag lets
		// it move from the next step on.
		if (P->Flags & PF_SkipFirstUpdate)
		{
			bMove = 0;
			P->Flags &= ~PF_SkipFirstUpdate;
		}
		if (P->Time <= P->Lifetime)
		{
			if (bMove)
			{
				P->Velocity += Acceleration * DeltaTime;
				P->OldLocation = P->Location;
				// Uses the velocity just accelerated, and the velocity factor found by the life
				// step of the previous update.
				P->Location += P->Velocity * P->VelocityFactor * DeltaTime;
				if (bJointsFetched && JointLocationMode == PTJM_Follow && P->JointIndex >= 0 &&
				    P->JointIndex < JointPoints.Num() / 2)
				{
					const FVector New = JointPoints(P->JointIndex * 2) * JointLocationScale;
					// Adds only what the joint moved since last time, so the particle keeps its
					// own drift relative to the joint.
					P->Location += New - P->LastJointLocation;
					P->LastJointLocation = New;
				}
				if (bOrbit)
				{
					FVector D = P->Location - P->OrbitCentre;
					// The rate in turns per second becomes rotation units: 0.25 turns about Z over
					// one second give 16383, about 90 degrees, which takes D = (10, 0, 0) to
					// nearly (0, 10, 0). The rotations about X, Y and Z follow one another, so
					// their order affects the result.
					const FVector Turns = P->OrbitRate * P->OrbitFactor * (DeltaTime * 65535.f);
					const INT AX = appTrunc(Turns.X), AY = appTrunc(Turns.Y), AZ = appTrunc(Turns.Z);
					{
						const FLOAT C = GMath.CosTab(AX), S = GMath.SinTab(AX);
						// Both new components are worked out before either is stored, as each
						// needs the old value of the other.
						const FLOAT Y = C * D.Y - S * D.Z, Z = S * D.Y + C * D.Z;
						D.Y = Y;
						D.Z = Z;
					}
					{
						const FLOAT C = GMath.CosTab(AY), S = GMath.SinTab(AY);
						const FLOAT X = C * D.X + S * D.Z, Z = C * D.Z - S * D.X;
						D.X = X;
						D.Z = Z;
					}
					{
						const FLOAT C = GMath.CosTab(AZ), S = GMath.SinTab(AZ);
						const FLOAT X = C * D.X - S * D.Y, Y = S * D.X + C * D.Y;
						D.X = X;
						D.Y = Y;
					}
					P->Location = P->OrbitCentre + D;
				}
			}
		}
		else if (bRespawn)
		{
			const FLOAT T = (P->Time - P->Lifetime) + InitialAgeRange.GetRand();
			// The overrun becomes the new particle's age, so respawning does not lose time: age
			// 2.3 in a life of 2, without an initial age, is reborn at about 0.3.
			const FLOAT SpawnTime = P->Lifetime != 0.f ? std::fmod(T, P->Lifetime) : 0.f;
			SpawnParticle(i, appIsFinite(SpawnTime) ? SpawnTime : 0.f, 0, 0, FVector(0, 0, 0));
			P = &Particles(i);
			RespawnedSoFar++;
			// The last respawn of the step gets factor 0 and sits at the owner's present place;
			// earlier ones trail back towards its last place.
			if (bString && RespawnTotal > 0)
				P->Location += Path * (1.f - FLOAT(RespawnedSoFar) / FLOAT(RespawnTotal));
		}
		else
		{
			// The slot remains below UsedSlots, which is why dead slots are counted and subtracted
			// at the end.
			P->Flags &= ~PF_Active;
			DeadCount++;
			continue;
		}

		UBOOL bHit = 0;
		// bMove was decided before a respawn, so a reborn particle can reach this test as well.
		if (bMove && CoordinateSystem != PTCS_Relative)
		{
			if (!CollideParticle(i, DeltaTime, bHit))
			{
				DeadCount++;
				continue;
			}
			// Collision spawning may have written into this emitter.
			P = &Particles(i);
		}

		// The life step.
		const FLOAT A = ParticleRelativeAge(*P);
		FLOAT SizeFactor = 1.f;
		if (bSizeOverLife)
		{
			if (bSizeShrinksWithAge)
				SizeFactor = 1.f / (P->Time + 1.f);
			else
			{
				FLOAT Found;
				if (appParticleLookupSize(SizeOverLife,
				                          appParticleTableTime(bSizeBySeconds ? P->Time : A, SizeOverLifeRepeats), Found))
					SizeFactor = Found;
			}
		}
		// Rebuilt from InitialSize in each step; the speed factors below would otherwise compound.
		P->Size = P->InitialSize * SizeFactor;
		if (bVelocityOverLife && P->Lifetime != 0.f)
		{
			FVector Found;
			// When the lookup finds nothing, the factor of the last step stays in force.
			if (appParticleLookupVector(VelocityOverLife, appParticleTableTime(A, VelocityOverLifeRepeats), Found))
				P->VelocityFactor = Found;
		}
		if (bSizeXBySpeed || bSizeYBySpeed || bSizeZBySpeed)
		{
			const FLOAT Speed = bVelocityFromMotion ? (P->Location - P->OldLocation).Size() / ClampedDelta
			                                        : (P->Velocity * P->VelocityFactor).Size();
			MaxSpeed = PMax(MaxSpeed, Speed);
			if (bSizeXBySpeed)
				P->Size.X *= Speed * SizePerSpeed.X;
			if (bSizeYBySpeed)
				P->Size.Y *= Speed * SizePerSpeed.Y;
			if (bSizeZBySpeed)
				P->Size.Z *= Speed * SizePerSpeed.Z;
		}
		if (bOrbitOverLife && P->Lifetime != 0.f)
		{
			FVector Found;
			if (appParticleLookupVector(OrbitOverLife, appParticleTableTime(A, OrbitOverLifeRepeats), Found))
				P->OrbitFactor = Found;
		}
		FPlane Color(1, 1, 1, 1);
		if (bColorOverLife && P->Lifetime != 0.f)
		{
			FPlane Found;
			if (appParticleLookupColor(ColorOverLife, appParticleTableTime(A, ColorOverLifeRepeats), Found))
			{
				Color.X = Found.X;
				Color.Y = Found.Y;
				Color.Z = Found.Z;
				Color.W = DrawStyle == PTDS_AlphaBlend ? Found.W : 1.f;
			}
		}
		Color.X *= P->ColorTint.X;
		Color.Y *= P->ColorTint.Y;
		Color.Z *= P->ColorTint.Z;
		// The inequality with Lifetime protects the division in the fade below, as the test of
		// FadeInEnd against 0 does for fading in.
		const UBOOL bFadingOut = bFadeOut && P->Time > FadeOutStart && P->Lifetime != FadeOutStart;
		const UBOOL bFadingIn = bFadeIn && P->Time < FadeInEnd && FadeInEnd != 0.f;
		if (bFadingOut || bFadingIn)
		{
			FPlane Amount;
			FLOAT F;
			// Fading out wins where the two overlap. With FadeOutStart 3, a life of 4 and age 3.5,
			// F is 0.5; with FadeInEnd 1 and age 0.25 it is 0.75.
			if (!bFadeOut || P->Time <= FadeOutStart)
			{
				Amount = FadeInAmount;
				F = (FadeInEnd - P->Time) / FadeInEnd;
			}
			else
			{
				Amount = FadeOutAmount;
				F = (P->Time - FadeOutStart) / (P->Lifetime - FadeOutStart);
			}
			if (DrawStyle == PTDS_Modulated)
			{
				// Replaces the table colour and tint for as long as the fade lasts; only alpha
				// carries the fade.
				Color.X = Color.Y = Color.Z = 0.5f;
				Color.W = 1.f - F * Amount.W;
			}
			else if (DrawStyle == PTDS_AlphaBlend)
				Color.W -= F * Amount.W;
			else
			{
				Color.X -= F * Amount.X;
				Color.Y -= F * Amount.Y;
				Color.Z -= F * Amount.Z;
			}
		}
		if (Opacity < 1.f && DrawStyle != PTDS_Regular)
		{
			if (DrawStyle == PTDS_AlphaBlend || DrawStyle == PTDS_Modulated || DrawStyle == PTDS_AlphaModulate)
				Color.W *= Opacity;
			else
			{
				Color.X *= Opacity;
				Color.Y *= Opacity;
				Color.Z *= Opacity;
			}
		}
		P->Color.R = ParticleColorByte(Color.X);
		P->Color.G = ParticleColorByte(Color.Y);
		P->Color.B = ParticleColorByte(Color.Z);
		P->Color.A = ParticleColorByte(Color.W);
		// One infinite or undefined location would spoil the whole box, so it is left out.
		if (appIsFinite(P->Location))
			BoundingBox += P->Location;

		for (INT Axis = 0; Axis < 3; Axis++)
		{
			// A limit of 0 means the axis is unlimited.
			const FLOAT L = SpeedLimit[Axis];
			if (L != 0.f)
				P->Velocity[Axis] = PClamp(P->Velocity[Axis], -L, L);
		}
		const FVector Loss = ActiveDragRange.GetRand();
		// Loss is a share per second: speed 100 with loss 2 over 0.1 seconds falls to 80.
		P->Velocity -= P->Velocity * Loss * DeltaTime;
		// Rest needs a hit in this very step, so a particle that is merely slow at the top of its
		// arc keeps moving.
		if (bHit && P->Velocity.SizeSquared() < RestSpeedSquared)
			P->Flags |= PF_AtRest;
		UpdateParticle(DeltaTime, i);
	}

	FLOAT Peak = 1.f;
	if (bSizeOverLife && !bSizeShrinksWithAge && SizeOverLife.Num())
		for (const FParticleTimeScale& S : SizeOverLife)
			Peak = PMax(Peak, S.SizeFactor);
	FLOAT G = 1.f;
	if (bSizeXBySpeed)
	{
		G = PMax(0.f, SizePerSpeed.X);
		if (bSizeYBySpeed)
			G = PMax(G, SizePerSpeed.Y);
		if (bSizeZBySpeed)
			G = PMax(G, SizePerSpeed.Z);
	}
	PeakSizeFactor = Peak * MaxSpeed * G;

	// Finished means no live particle, no spawn rate and no respawning. Tick then stops stepping
	// the emitter until SpawnParticle or a reset makes it run again.
	bFinished = !((DeadCount < SlotCount && UsedSlots != DeadCount) || Rate != 0.f || bRespawn);
	return UsedSlots - DeadCount;
	unguard;
}
