// How particles meet the world: the trace and the collision planes, the
// bounce with its sound, spawning in another emitter and the collision
// budget; and the push of force-carrying actors that touch the owner.
#include "ZrParticlesPrivate.h"

namespace
{
// The side of a point against a plane: -1, 0 or +1.
INT ParticlePlaneSide(const FPlane& Plane, const FVector& Point)
{
	// W is the plane's distance along its normal: for (0, 0, 1, 10) a point at Z 12 gives 2, so
	// side +1.
	const FLOAT D = (FVector(Plane.X, Plane.Y, Plane.Z) | Point) - Plane.W;
	return D > 0.f ? 1 : D < 0.f ? -1 : 0;
}
} // namespace

// Returns 0 only when the particle dies; bHit tells separately whether it struck something.
UBOOL UParticleEmitter::CollideParticle(INT Index, FLOAT DeltaTime, UBOOL& bHit)
{
	guard(UParticleEmitter::CollideParticle);
	bHit = 0;
	FParticle& P = Particles(Index);
	FVector HitLocation(0, 0, 0), HitNormal(0, 0, 0);
	if (bCollide && Owner && Owner->XLevel)
	{
		const FVector Dir = appParticleSafeUnit(P.Location - P.OldLocation);
		// The trace runs ahead of the centre by the particle's extent: moving along +X with extent
		// 4 and size 2, by 8. The same Reach is taken off the hit to get back to the centre.
		const FVector Reach = Dir * ActiveExtentScale * P.Size;
		FCheckResult Hit(1.f);
		if (appIsFinite(P.Location + Reach) && appIsFinite(P.OldLocation) &&
		    !Owner->XLevel->SingleLineCheck(Hit, Owner, P.Location + Reach, P.OldLocation, 0x84, FVector(0, 0, 0)))
		{
			bHit = 1;
			HitLocation = Hit.Location - Reach;
			HitNormal = Hit.Normal;
		}
	}
	// Planes are tried only if the trace found nothing, and the first one crossed in array order
	// wins, not the nearest.
	if (bCollidePlanes && !bHit)
		for (const FPlane& Plane : CollisionPlanes)
		{
			if (ParticlePlaneSide(Plane, P.Location) == ParticlePlaneSide(Plane, P.OldLocation))
				continue;
			const FVector N(Plane.X, Plane.Y, Plane.Z);
			const FLOAT Across = N | (P.OldLocation - P.Location);
			// T runs back from the new place to the old. For a plane at Z 0, going from 3 to -1
			// gives Across 4 and T 0.25, which lands on Z 0.
			const FLOAT T = Across != 0.f ? (Plane.W - (N | P.Location)) / Across : 0.f;
			bHit = 1;
			HitLocation = P.Location + (P.OldLocation - P.Location) * T;
			HitNormal = N;
			break;
		}
	if (!bHit)
		return 1;

	PlayParticleSound(PSE_Collision, P.Collisions, HitLocation);

	UParticleEmitter* Target = OwnerEmitter(CollisionSpawnEmitter);
	if (Target && Target->bInitialized && Target->Owner && Target->SlotCount > 0 &&
	    Target->SlotCount == Target->Particles.Num() && DeltaTime != 0.f && CollisionSpawnCount > 0)
	{
		// At most one lap of the target's slots, so a burst does not overwrite its own particles.
		const INT Count = PMin(CollisionSpawnCount, Target->SlotCount);
		const FVector Where = HitLocation + HitNormal * 0.01f;
		for (INT k = 0; k < Count; k++)
		{
			// NextSlot is used as an index below, so a value out of range restarts at 0.
			if (Target->NextSlot < 0 || Target->NextSlot >= Target->SlotCount)
				Target->NextSlot = 0;
			const INT Slot = Target->NextSlot;
			Target->SpawnParticle(Slot, DeltaTime, 0, 3, Where);
			if (bCollisionSpawnSpeed && Slot < Target->Particles.Num())
				Target->Particles(Slot).Velocity += HitNormal * CollisionSpawnSpeedRange.GetRand();
			Target->UsedSlots = PMax(Target->UsedSlots, Slot + 1);
			Target->NextSlot = (Slot + 1) % Target->SlotCount;
		}
	}

	// The target may be this emitter: the slot is read again.
	FParticle& Q = Particles(Index);
	if (bLimitCollisions)
	{
		// The limit is drawn anew at each hit, and this hit counts: with a limit of 3, a particle
		// with 2 earlier collisions ends here.
		const INT Limit = appTrunc(CollisionLimitRange.GetRand());
		if (Q.Collisions + 1 >= Limit)
		{
			if (bRespawn)
			{
				SpawnParticle(Index, DeltaTime * 0.5f, 0, 0, FVector(0, 0, 0));
				return 1;
			}
			Q.Flags &= ~PF_Active;
			return 0;
		}
	}
	// Half the step's acceleration is taken back before the velocity is mirrored.
	Q.Velocity -= Acceleration * DeltaTime * 0.5f;
	// Mirrors the velocity about a unit normal: (2, 0, -5) against (0, 0, 1) becomes (2, 0, 5).
	Q.Velocity -= HitNormal * (2.f * (Q.Velocity | HitNormal));
	Q.Velocity *= BounceDampingRange.GetRand();
	if (bBounceDampsSpin)
		Q.SpinSpeed *= BounceSpinDampingRange.GetRand();
	// Both places move just off the surface, so the next step does not start on it.
	Q.Location = Q.OldLocation = HitLocation + HitNormal * 0.01f;
	Q.Collisions++;
	return 1;
	unguard;
}

void UParticleEmitter::HandleActorForce(AActor* Other, FLOAT DeltaTime)
{
	guard(UParticleEmitter::HandleActorForce);
	if (!Other || Other->ParticleForceKind != 1 || Other->ParticleForceRadius == 0.f)
		return;
	const FLOAT R = Other->ParticleForceRadius;
	const FLOAT RadiusSq = R * R;
	const FLOAT ActorSpeed = Other->Velocity.Size();
	for (INT i = 0; i < PMin(UsedSlots, Particles.Num()); i++)
	{
		FParticle& P = Particles(i);
		// A zero InverseMass exempts a particle from pushes.
		if (!(P.Flags & PF_Active) || P.InverseMass == 0.f)
			continue;
		const FLOAT D2 = (P.Location - Other->Location).SizeSquared();
		if (!(D2 < RadiusSq))
			continue;
		const FVector Dir = appParticleSafeUnit(P.Location - Other->Location);
		// Particles ahead of the actor are pushed away from it, the others drawn toward it.
		const FLOAT Sign = (Other->Velocity | Dir) > 0.f ? 1.f : -1.f;
		const FVector Push = Dir * Sign;
		// Only the speed still lacking along the push counts, so a particle already moving that
		// way as fast as the actor gets nothing.
		const FLOAT Gap = ActorSpeed - (Push | P.Velocity);
		const FLOAT Amount = Gap * DeltaTime * Other->ParticleForceStrength;
		if (!(Gap > 0.f) || !(Amount > 0.f))
			continue;
		P.Velocity += Push * (Amount * D2 / RadiusSq);
		P.Flags &= ~PF_AtRest;
	}
	unguard;
}
