// The legacy particle iterators: the shared update (ageing, motion, forces,
// bounds, spawning over time), the beam's own update, and the drawing of
// the seven styles through the shared quad stream and the device's dynamic
// quads, with the colour, fade, sub-image and life-map helpers they share.
#include "AxEmitter.h"
#include "ZrParticlesPrivate.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrSceneNode.h"
#include "ZrShader.h"
#include "ZrStaticMesh.h"
#include "ZrTexture.h"

#include <cmath>

namespace
{
// When set, takes the place of the viewport's interface in the Draw methods of the iterators.
FRenderInterface* GPclDrawRI = nullptr;

FLOAT PclIterRange(const FRange& R)
{
	return R.Min + (R.Max - R.Min) * appQRandFraction();
}

// NaN fails the first comparison and gives 0, so the byte conversion in MakeColor stays in range.
FLOAT PclClamp01(FLOAT X)
{
	return X > 0.f ? (X < 1.f ? X : 1.f) : 0.f;
}

// A world point in camera space.
FVector PclToCamera(const FMatrix& M, const FVector& P)
{
	return M.TransformFVector(P);
}

// A particle's world position: stored, or placed from local space.
FVector PclWorld(const AxEmitter* E, const FVector& P)
{
	return E->bLocalSpace ? appPclLocalToWorld(E, P) : P;
}

FPlane PclColorPlane(const FColor& C)
{
	return FPlane(C.R / 255.f, C.G / 255.f, C.B / 255.f, C.A / 255.f);
}

// Moves the caller's pointer on through the reference, so successive calls fill successive
// vertices. It checks no room; the caller must have done that.
void PclVertex(DynamicVertex*& D, const FVector& P, DWORD C, FLOAT U, FLOAT V)
{
	D->Position = P;
	D->Color = C;
	D->U = U;
	D->V = V;
	D++;
}

// Reads the lifespan from the class defaults, after checking that the defaults block is large
// enough to hold the object. Zero means none is known, a case that appPclLifeColumn handles.
FLOAT PclDefaultLifeSpan(AActor* A)
{
	UClass* C = A->GetClass();
	if (!C || C->Defaults.Num() < C->GetPropertiesSize() || !C->Defaults.Num())
		return 0.f;
	return reinterpret_cast<AActor*>(C->GetDefaults())->RemainingLife;
}

// A dynamic-quad batch: whole quads into the granted room, flushed and
// locked anew while the first request has vertices left.
struct FPclQuadBatch
{
	FRenderInterface* RI;
	// Vertices wanted over the whole batch, not for one lock.
	INT Requested;
	INT Granted = 0;
	INT Written = 0;     // since the last lock
	INT TotalWritten = 0;
	DynamicVertex* Dest = nullptr;
	UBOOL bDead = 0;

	FPclQuadBatch(FRenderInterface* InRI, INT InRequested) : RI(InRI), Requested(InRequested)
	{
		Lock(Requested);
	}
	void Lock(INT N)
	{
		BYTE* Out = nullptr;
		// A refused lock leaves no room and sets bDead, after which Room and Need answer false and
		// Finish draws nothing.
		Granted = N > 0 && RI ? RI->LockDynBuffer(&Out, N, INT(sizeof(DynamicVertex)), 0x15) : 0;
		if (!Out || Granted < 0)
			Granted = 0;
		Dest = reinterpret_cast<DynamicVertex*>(Out);
		Written = 0;
		if (!Granted)
			bDead = 1;
	}
	// Room for N more vertices now.
	UBOOL Room(INT N) const { return !bDead && Granted - Written >= N; }
	// Draws what was written and, while the request has vertices left,
	// locks the rest; false when nothing more can be written.
	UBOOL Flush()
	{
		if (Written >= 4)
			RI->DrawDynQuads(Written / 4);
		TotalWritten += Written;
		Written = 0;
		// With 100 requested and 40 granted and written, the next lock asks for the remaining 60.
		const INT Left = Requested - TotalWritten;
		if (Left <= 0)
		{
			bDead = 1;
			return 0;
		}
		Lock(Left);
		return !bDead;
	}
	// Makes room for N vertices; false when none can be had.
	UBOOL Need(INT N)
	{
		if (Room(N))
			return 1;
		if (bDead)
			return 0;
		// Flushes at most once, so a grant smaller than N ends in false instead of a loop.
		return Flush() && Room(N);
	}
	// Only reserves the space, without a check: Need(N) must have returned true just before. The
	// caller has to fill all N vertices, because the next flush draws them.
	DynamicVertex* Take(INT N)
	{
		DynamicVertex* At = Dest + Written;
		Written += N;
		return At;
	}
	// Has to be called after the last Take, or the quads written since the last lock are not
	// drawn.
	void Finish()
	{
		if (!bDead && Written >= 4)
			RI->DrawDynQuads(Written / 4);
		Written = 0;
	}
};
} // namespace

void appSetPclRenderInterface(FRenderInterface* RI)
{
	GPclDrawRI = RI;
}

FRenderInterface* appPclRenderInterface(FSceneNode* SceneNode)
{
	// The override comes first, then the viewport's interface. With neither, the result is null
	// and the iterators draw nothing.
	if (GPclDrawRI)
		return GPclDrawRI;
	return SceneNode && SceneNode->Viewport ? SceneNode->Viewport->FrameInterface : nullptr;
}

FMatrix appPclWorldToCamera(FSceneNode* SceneNode)
{
	return SceneNode ? SceneNode->WorldToView : FMatrix::Identity;
}

/*-----------------------------------------------------------------------------
    Vertex counts.
-----------------------------------------------------------------------------*/

INT SpriteIterator::GetVertexCount(AxEmitter* E, ParticleT*)
{
	// Blending two frames draws two quads for each particle. Update adds these counts up in
	// DrawCount, from which the vertex buffers are sized.
	return E->bBlendFrames ? 8 : 4;
}
INT DiscIterator::GetVertexCount(AxEmitter* E, ParticleT*)
{
	return E->bBlendFrames ? 8 : 4;
}
INT BeamIterator::GetVertexCount(AxEmitter* E, ParticleT*)
{
	return E->bBlendFrames ? 8 : 4;
}

/*-----------------------------------------------------------------------------
    Forces.
-----------------------------------------------------------------------------*/

INT CalcForceData(ForceData& Result, AActor* A)
{
	if (!A || A->ParticleForceKind == 0 || A->ParticleForceRadius == 0.f || A->ParticleForceStrength == 0.f)
		return 0;
	if (!appIsFinite(A->ParticleForceRadius) || !appIsFinite(A->ParticleForceStrength) || !appIsFinite(A->Velocity))
		return 0;
	const FLOAT Speed2 = A->Velocity.SizeSquared();
	// Kind 1 depends on the direction of movement, so an actor slower than about 3.2 units per
	// second (squared speed below 10) exerts no force.
	if (A->ParticleForceKind == 1 && Speed2 < 10.f)
		return 0;
	Result.Location = A->Location;
	Result.InvRadius = 1.f / A->ParticleForceRadius;
	Result.RadiusSq = A->ParticleForceRadius * A->ParticleForceRadius;
	const FLOAT Speed = appSqrt(Speed2);
	// The floor of 1 keeps the division below finite. A slow actor then gets a Direction shorter
	// than a unit, which does no harm because CalcForceAtPoint uses only the sign of its dot
	// product.
	Result.Speed = Speed > 1.f ? Speed : 1.f;
	Result.Direction = A->Velocity / Result.Speed;
	Result.Kind = A->ParticleForceKind;
	const FLOAT Noise = A->ParticleForceNoise;
	// A noise of 0.3 gives a factor between 0.7 and 1. It is drawn once for each actor and update,
	// so all particles feel the same strength in that step.
	Result.Strength = A->ParticleForceStrength * (appQRandFraction() * Noise + 1.f - Noise);
	// Fades the force out over the actor's last second.
	if (A->RemainingLife > 0.f && A->RemainingLife < 1.f)
		Result.Strength *= A->RemainingLife;
	return 1;
}

void CalcForceAtPoint(ForceData* Forces, INT Count, FVector& Point, FVector& Force)
{
	for (INT i = 0; i < Count; i++)
	{
		const ForceData& F = Forces[i];
		const FVector D = Point - F.Location;
		const FLOAT D2 = D.SizeSquared();
		// Written as a negated test so that a NaN distance is skipped too.
		if (!(D2 <= F.RadiusSq))
			continue;
		FVector Dir;
		FLOAT Dist;
		if (D2 <= 0.01f)
		{
			// At the actor's centre there is no direction to push in, so a random one is picked
			// from inside the unit sphere. The limit of 1000 tries bounds the loop, and a zero
			// vector falls back to (0, 0, 1).
			Dir = FVector(0, 0, 0);
			for (INT n = 0; n < 1000; n++)
			{
				Dir = FVector(2.f * FLOAT(appRand()) / FLOAT(ZR_RAND_MAX) - 1.f,
				              2.f * FLOAT(appRand()) / FLOAT(ZR_RAND_MAX) - 1.f,
				              2.f * FLOAT(appRand()) / FLOAT(ZR_RAND_MAX) - 1.f);
				if (Dir.SizeSquared() <= 1.f && Dir.SizeSquared() > 0.f)
					break;
			}
			const FLOAT L = Dir.Size();
			Dir = L > 0.f ? Dir / L : FVector(0, 0, 1);
			Dist = 0.01f;
		}
		else
		{
			Dist = appSqrt(D2);
			Dir = D / Dist;
		}
		// Falls off linearly to zero at the radius: strength 10 and radius 200 give 7.5 at a
		// distance of 50.
		FLOAT Push = F.Strength * (1.f - Dist * F.InvRadius);
		// Dir points from the actor to the particle. For kind 1 a particle beside or behind the
		// moving actor is therefore pulled towards it, while one ahead is pushed away.
		if (F.Kind == 1 && (F.Direction | Dir) <= 0.f)
			Push = -Push;
		Force += Dir * Push * F.Speed;
	}
}

/*-----------------------------------------------------------------------------
    The shared update.
-----------------------------------------------------------------------------*/

void ParticleIterator::Update(AxEmitter* E)
{
	guard(ParticleIterator::Update);
	// Needs E->DeltaTime to be set by Tick or Render. One pass over the slots ages and moves
	// particles, rebuilds the box and DrawCount and lists the free slots; the spawning steps
	// further down then take slots from that list.
	FParticleTArray* Array = E->GetParticles();
	const FLOAT Dt = appIsFinite(E->DeltaTime) ? E->DeltaTime : 0.f;
	// 1.
	E->ParticleBox = FBox(E->Location, E->Location);
	// 2.
	const FLOAT ForceDt = Dt > 0.f ? (Dt < 0.05f ? Dt : 0.05f) : 0.f;
	// 3.
	FVector G(0, 0, 0);
	APhysicsVolume* Volume = E->PhysicsVolume;
	if (Volume && appIsFinite(Volume->Gravity))
		G = Volume->Gravity * 0.35f * Dt;
	// 4.
	const UBOOL bForces = E->IsForceAffected();
	UBOOL bWind = 0;
	FVector Wind(0, 0, 0);
	ForceData Forces[PCL_MAX_FORCES];
	INT NumForces = 0;
	if (bForces)
	{
		if (Volume && Volume->ParticleForceKind != 0 && Volume->ParticleForceStrength != 0.f &&
		    appIsFinite(Volume->ParticleForceStrength))
		{
			bWind = 1;
			Wind = Volume->Rotation.Vector();
		}
		for (INT t = 0; t < E->TouchingActors.Num() && NumForces < PCL_MAX_FORCES; t++)
			if (CalcForceData(Forces[NumForces], E->TouchingActors(t)))
				NumForces++;
	}
	// 5.
	E->DrawCount = 0;
	const INT Walk = E->WalkCount();
	// Vertices for one drawable particle, used both in the walk and for the particles spawned
	// below. Slot 0 is read only when there is a slot to walk.
	const INT V = GetVertexCount(E, Walk > 0 ? &(*Array)(0) : nullptr);
	INT NumFree = 0;
	// 6.
	for (INT i = 0; i < Walk; i++)
	{
		ParticleT& P = (*Array)(i);
		if (P.Life == 0.f)
		{
			// Free slots are listed in ascending order and spawning takes them from the front. The
			// list is shared between emitters, so it is valid only within this call.
			pcl_index[NumFree++] = i;
			continue;
		}
		if (P.Delay <= 0.f)
		{
			P.Size += E->GrowRate * Dt;
			// Life is compared with Dt before the subtraction, so a living particle never reaches
			// 0, the mark of a free slot. The last test catches a NaN life, which would otherwise
			// hold its slot for ever.
			if (P.Life <= Dt || P.Size <= 0.f || !(P.Life == P.Life))
			{
				P.Life = 0.f;
				P.PrevIndex = -1;
				// LastSpawned is the head of the chain that StreamIterator::Draw follows, so it
				// must not name a freed slot.
				if (E->LastSpawned == i)
					E->LastSpawned = -1;
				pcl_index[NumFree++] = i;
				E->LiveParticles--;
				continue;
			}
			P.Life -= Dt;
			P.Velocity += G * P.Mass;
			if (bForces && P.Mass != 0.f && (bWind || NumForces))
			{
				FVector F(0, 0, 0);
				if (bWind)
				{
					// Wind grows with the square of the age: at half of its life a particle feels
					// a quarter of it.
					const FLOAT A = 1.f - P.Life * P.InvLifeSpan;
					const FLOAT Noise = Volume->ParticleForceNoise;
					F = Wind * Volume->ParticleForceStrength * (appQRandFraction() * Noise + 1.f - Noise) * A * A;
				}
				CalcForceAtPoint(Forces, NumForces, P.Location, F);
				// A mass of 1 feels no force.
				if (P.Mass != 1.f)
				{
					// The force acts as a target velocity, and the particle moves towards it by
					// the fraction ForceDt. That fraction is capped at 0.05, so a long step cannot
					// overshoot. A mass of 3 gives K 0.5.
					const FLOAT K = PAbs(1.f / (P.Mass - 1.f));
					if (appIsFinite(K))
						P.Velocity += (F * K - P.Velocity) * ForceDt;
				}
			}
			// The position before the move goes into the box as well, so the box covers the whole
			// step.
			const FVector Old = P.Location;
			P.Location += P.Velocity * Dt;
			P.Velocity *= (1.f - Dt * E->AirResistance);
			if (P.Spin != 0.f)
				P.Rotation.Roll = appTrunc(FLOAT(P.Rotation.Roll) + P.Spin * Dt);
			const FVector Offset = E->bLocalSpace ? E->Location : FVector(0, 0, 0);
			// Non-finite positions stay out of the box.
			if (appIsFinite(Old))
				E->ParticleBox += Old + Offset;
			if (appIsFinite(P.Location))
				E->ParticleBox += P.Location + Offset;
			E->DrawCount += V;
		}
		else
		{
			// A delayed particle neither ages nor moves. The step in which its delay runs out only
			// makes it drawable; motion starts with the next update.
			P.Delay -= Dt;
			if (P.Delay <= 0.f)
			{
				P.Delay = 0.f;
				E->DrawCount += V;
			}
		}
	}
	// 7.
	if (E->ParticleMesh)
		E->ParticleBox += E->ParticleMesh->BoundingBox;
	// 8.
	FLOAT Grow = E->ParticleSize.Max;
	// Allows for growth over a full life: size 10, growth 5 and life 2 give 20.
	if (E->GrowRate > 0.f)
		Grow += E->GrowRate * E->ParticleLife.Max;
	if (appIsFinite(Grow))
		E->ParticleBox = E->ParticleBox.ExpandBy(Grow);
	E->ParticleBox.IsValid = 1;
	// 9.
	if (E->DrawStyle == PDS_Stream)
		for (INT i = 0; i < Walk; i++)
		{
			// Needs a second pass, because a predecessor with a higher index dies after its
			// follower was visited. It must also come before spawning reuses the freed slots, or a
			// link would join an unrelated particle.
			ParticleT& P = (*Array)(i);
			if (P.Life != 0.f && P.PrevIndex >= 0 && (P.PrevIndex >= Walk || (*Array)(P.PrevIndex).Life == 0.f))
				P.PrevIndex = -1;
		}
	// 10.
	FVector M(0, 0, 0), MHat(0, 0, 0);
	FLOAT Moved = 0.f;
	if (E->Location != E->LastLocation)
	{
		M = E->Location - E->LastLocation;
		if (M.SizeSquared() >= 1e-8f && appIsFinite(M))
		{
			Moved = M.Size();
			MHat = M / Moved;
		}
	}
	// 11.
	INT N = 0;
	// With a MinSpawnDistance of 0 an emitter at rest spawns too; a larger value asks for that
	// much movement since the last update.
	if (Moved >= E->MinSpawnDistance && !E->bPulseOff)
	{
		const FLOAT Add = Dt * PclIterRange(E->SpawnRate) * GParticleAtten * E->SpawnScale;
		if (appIsFinite(Add) && Add > 0.f)
			E->SpawnAccumulator += Add;
	}
	if (!appIsFinite(E->SpawnAccumulator))
		E->SpawnAccumulator = 0.f;
	if (E->SpawnAccumulator > 1.f && E->bContinuous && !E->bPulseOff)
	{
		// Whole particles leave the accumulator and the fraction stays for later frames: 2.7
		// spawns 2 and keeps 0.7. A value of exactly 1 still waits.
		const FLOAT Whole = FLOAT(std::floor(E->SpawnAccumulator));
		N = Whole < FLOAT(PCL_MAX_PARTICLES) ? INT(Whole) : PCL_MAX_PARTICLES;
		E->SpawnAccumulator -= Whole;
	}
	// 12.
	N += E->StartParticles > 0 ? (E->StartParticles < PCL_MAX_PARTICLES ? E->StartParticles : PCL_MAX_PARTICLES) : 0;
	// Cleared even when the limits below cut N, so start particles that find no room are dropped,
	// not carried over.
	E->StartParticles = 0;
	const INT Room = E->MaxParticles - E->LiveParticles;
	if (N > Room)
		N = Room;
	if (N > NumFree)
		N = NumFree;
	// 13.
	if (N > 0)
	{
		if (this == &sBranchIterator)
			SpawnBranchParticles(E, pcl_index, N);
		else
		{
			// Location is moved along the path for each InitParticle call and must be restored
			// afterwards. A move of 100 with 4 particles places them at 25, 50, 75 and 100, which
			// avoids clumps behind a fast emitter.
			const FVector Saved = E->Location;
			for (INT j = 1; j <= N; j++)
			{
				if (Moved > 0.f)
					E->Location = E->LastLocation + MHat * (Moved / FLOAT(N)) * FLOAT(j);
				const INT Slot = pcl_index[j - 1];
				E->InitParticle(Slot);
				if ((*Array)(Slot).Delay <= 0.f)
					E->DrawCount += V;
			}
			E->Location = Saved;
		}
	}
	// 14.
	E->LastLocation = E->Location;
	// 15.
	if (E->LiveParticles <= 0 && !E->bContinuous)
	{
		// Without an iterator Render draws nothing, and Finished tells Tick to destroy the actor.
		E->Iterator = nullptr;
		E->Finished = 1;
		E->DrawCount = 0;
	}
	else
		E->ClearRenderData();
	unguard;
}

// Beams use no particle slots; the emitter itself carries the life and the angles. With bAging, a
// pending StartParticles refills ParticleLife.Max from ParticleLife.Min, and Max then counts down.
// DrawCount is only a flag here: 1 lets Render go on to Draw, 0 stops it once the life is used up.
void BeamIterator::Update(AxEmitter* E)
{
	const FLOAT Dt = appIsFinite(E->DeltaTime) ? E->DeltaTime : 0.f;
	E->DrawCount = 1;
	if (E->bAging)
	{
		if (E->StartParticles > 0)
		{
			E->StartParticles = 0;
			E->ParticleLife.Max = E->ParticleLife.Min;
		}
		if (!(E->ParticleLife.Max > 0.f))
			E->DrawCount = 0;
		E->ParticleLife.Max -= Dt;
	}
	auto Wrap = [](FLOAT A)
	{
		if (!appIsFinite(A))
			return 0.f;
		// fmod keeps the sign of its argument, so a negative angle gets a full turn added: -100
		// becomes 65436. Wrapping also keeps the floats small enough to stay precise over a long
		// run.
		A = FLOAT(std::fmod(A, 65536.0));
		return A < 0.f ? A + 65536.f : A;
	};
	E->SpinRate.Max = Wrap(E->SpinRate.Max + Dt * E->SpinRate.Min);
	const FLOAT B = Dt * E->BeamNoiseSpeed;
	E->BeamAngle[0] = Wrap(E->BeamAngle[0] + B);
	E->BeamAngle[1] = Wrap(E->BeamAngle[1] - B);
	E->ParticleBox = FBox(E->Location, E->Location);
	if (appIsFinite(E->TargetPoint))
		E->ParticleBox += E->TargetPoint;
}

/*-----------------------------------------------------------------------------
    Colours and sub-images.
-----------------------------------------------------------------------------*/

DWORD MakeColor(const FPlane& C)
{
	auto Byte = [](FLOAT X)
	{
		// Truncates, so 0.5 becomes 127, and only a full 1 reaches 255.
		const INT V = appTrunc(PclClamp01(X) * 255.f);
		return BYTE(V);
	};
	const FColor Packed = appDeviceOrderColor(FColor(Byte(C.X), Byte(C.Y), Byte(C.Z), Byte(C.W)));
	DWORD Word;
	appMemcpy(&Word, &Packed, 4);
	return Word;
}

// T is the age, 0 at birth and 1 at death, and R is the life left. Some settings divide by zero,
// such as a Min of 1 when T reaches 1, so the caller must check that the result is finite.
FLOAT appPclFadeFactor(BYTE FadeStyle, FLOAT T, FLOAT Min, FLOAT Max)
{
	const FLOAT R = 1.f - T;
	switch (FadeStyle)
	{
	case PFS_Triangle:
		// Rises to 1 at Min and falls to 0 at death: with Min 0.25, both T 0.125 and T 0.625 give
		// 0.5.
		return T < Min ? T / Min : (1.f - T) / (1.f - Min);
	case PFS_Quadratic:
	{
		// The same rise and fall over a curved age. With Max 1 and Min 0.25, T 0.5 gives S 0.75
		// and a result of about 0.33.
		const FLOAT S = Max - R * R;
		return S < Min ? S / Min : (1.f - S) / (1.f - Min);
	}
	case PFS_InOut:
		// A start below 0.01 or an end above 0.99 counts as no fade on that side, which also
		// avoids dividing by almost nothing.
		if (T < Min && Min > 0.01f)
			return T / Min;
		if (T > Max && Max < 0.99f)
			return 1.f - (T - Max) / (1.f - Max);
		return 1.f;
	case PFS_Smooth:
	{
		// A smoothstep doubled and mirrored around half life: R 0.25 gives about 0.31, and R 0.5
		// gives the peak of 1.
		const FLOAT H = R * R * (3.f - 2.f * R);
		return R < 0.5f ? 2.f * H : 2.f * (1.f - H);
	}
	case PFS_Flicker:
		return Min + (Max - Min) * appQRandFraction();
	default:
		return 1.f;
	}
}

// Turns age and style into the particle's colour and hands the plain fade back in Fade. Note that
// it also writes to the emitter: without bAging, FadeStyle becomes PFS_None. Style 4 puts the fade
// in the alpha of a white colour and style 5 in the alpha of the tinted one; other styles scale
// all four channels by fade and ScaleGlow.
void CalcAttenColor(ParticleT* P, AxEmitter* E, FLOAT& Fade, FPlane& Color, const FPlane& Tint)
{
	FLOAT F = 1.f;
	if (!E->bAging || E->FadeStyle == PFS_None)
		E->FadeStyle = PFS_None;
	else
		F = appPclFadeFactor(E->FadeStyle, 1.f - P->Life * P->InvLifeSpan, E->FadeRange.Min, E->FadeRange.Max);
	if (!appIsFinite(F))
		F = 0.f;
	if (E->Style == 4)
		Color = FPlane(1.f, 1.f, 1.f, F);
	else if (E->Style == 5)
		Color = FPlane(Color.X * Tint.X, Color.Y * Tint.Y, Color.Z * Tint.Z, F);
	else
	{
		const FLOAT G = PclClamp01(F * E->ScaleGlow);
		Color = FPlane(Color.X * Tint.X * G, Color.Y * Tint.Y * G, Color.Z * Tint.Z * G, Color.W * Tint.W * G);
	}
	Fade = F;
}

void CalcParticleUV(ParticleT* P, FPlane& Color, FPlane& Color2, FLOAT Fade, FLOAT& U, FLOAT& V, AxEmitter* E,
                    INT& Blended, FLOAT& NextRow, FLOAT& NextColumn, FLOAT UStep, FLOAT VStep)
{
	const INT Cols = E->USubdivisions > 0 ? E->USubdivisions : 1;
	if (!E->bBlendFrames)
	{
		// Frames are numbered row by row: frame 6 with 4 columns is row 1, column 2, so U is 0.5
		// when UStep is 0.25.
		const INT N = P->Frame;
		const INT Row = N / Cols;
		U = FLOAT(N - Cols * Row) * UStep;
		V = FLOAT(Row) * VStep;
		// Color2, NextRow and NextColumn are left as they were, so callers may use them only when
		// Blended is set.
		Blended = 0;
		return;
	}
	FLOAT T = 1.f - P->Life * P->InvLifeSpan;
	if (!appIsFinite(T))
		T = 0.f;
	// Age picks a point between two frames: LastFrame 7 and T 0.5 give 3.5, so frames 3 and 4 each
	// get a weight of 0.5. When F is whole both frames are the same and the second takes the full
	// weight, so the sum stays 1.
	const FLOAT F = E->LastFrame * T;
	const INT N = appTrunc(F);
	P->Frame = BYTE(DWORD(N) & 0xFF);
	const INT Row = N / Cols;
	U = FLOAT(N - Cols * Row) * UStep;
	V = FLOAT(Row) * VStep;
	const INT Second = appCeil(F);
	NextRow = FLOAT(Second / Cols);
	NextColumn = FLOAT(Second - Cols * (Second / Cols));
	const FLOAT W = FLOAT(Second) - F;
	// Both colours start again from P->Color and replace what CalcAttenColor stored in Color; only
	// its Fade is carried over.
	const FPlane Base = PclColorPlane(P->Color);
	Color = FPlane(Base.X * W * Fade, Base.Y * W * Fade, Base.Z * W * Fade, Base.W * W * Fade);
	const FLOAT W2 = 1.f - W;
	Color2 = FPlane(Base.X * W2 * Fade, Base.Y * W2 * Fade, Base.Z * W2 * Fade, Base.W * W2 * Fade);
	Blended = 1;
}

// Size is the distance from the centre to a corner, not to a side, so an unrotated sprite stands
// on its point. D is taken by value; the caller must have reserved four vertices.
void MakeSprite(DynamicVertex* D, const FVector& C, FLOAT Size, INT Rotation, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL,
                DWORD Color)
{
	FVector A(Size, 0, 0), B(0, Size, 0);
	if (Rotation & 0xFFFF)
	{
		const FLOAT S = GMath.SinTab(Rotation), Co = GMath.CosTab(Rotation);
		A = FVector(Co * Size, S * Size, 0);
		B = FVector(-S * Size, Co * Size, 0);
	}
	PclVertex(D, C - B, Color, U + UL, V + VL);
	PclVertex(D, C + A, Color, U + UL, V);
	PclVertex(D, C + B, Color, U, V);
	PclVertex(D, C - A, Color, U, V + VL);
}

// Fraction of the emitter's lifespan still left: 3 of 4 seconds gives 0.75. Without a default
// lifespan it is 1 while life remains and 0 after that.
FLOAT appPclLifeColumn(FLOAT RemainingLife, FLOAT DefaultLifeSpan)
{
	if (DefaultLifeSpan == 0.f)
		return RemainingLife > 0.f ? 1.f : 0.f;
	const FLOAT C = RemainingLife / DefaultLifeSpan;
	return appIsFinite(C) ? C : 0.f;
}

FPlane appPclLifeMapTint(const BYTE* Data, const FColor* Palette, INT USize, INT VSize, FLOAT C, FLOAT R)
{
	if (!Data || !Palette || USize <= 0 || VSize <= 0)
		return FPlane(1, 1, 1, 1);
	INT Col = appTrunc(C * FLOAT(USize));
	// A fraction of 1 lands one past the edge, so it is clamped: with USize 64, column 64 becomes
	// 63.
	Col = Col < 0 ? 0 : Col > USize - 1 ? USize - 1 : Col;
	INT Row = appTrunc(R * FLOAT(VSize));
	Row = Row < 0 ? 0 : Row > VSize - 1 ? VSize - 1 : Row;
	return PclColorPlane(Palette[Data[SIZE_T(Col) + SIZE_T(Row) * SIZE_T(USize)]]);
}

/*-----------------------------------------------------------------------------
    The quad stream.
-----------------------------------------------------------------------------*/

FDynamicQuadStream::FDynamicQuadStream() : CacheId(MakeCacheID(CID_VertexStream))
{
	WorldToCamera = FMatrix::Identity;
}

INT FDynamicQuadStream::GetComponents(FVertexComponent* Components)
{
	// Order and types must match the way PclVertex fills DynamicVertex: position, colour, then U
	// and V.
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	return 3;
}

FQuadStream& appQuadStream()
{
	static FQuadStream Stream;
	return Stream;
}

void FQuadStream::GetStreamData(void* InDest)
{
	// Styles other than sprite and line leave the count at 0, because their iterators do not use
	// this stream.
	QuadCount = 0;
	Dest = reinterpret_cast<DynamicVertex*>(InDest);
	FParticleTArray* Array = Emitter ? Emitter->GetParticles() : nullptr;
	CurParticle = Array && Array->Num() ? &(*Array)(0) : nullptr;
	if (!Emitter || !Dest)
		return;
	if (Emitter->DrawStyle == PDS_Sprite)
		GetSpriteData();
	else if (Emitter->DrawStyle == PDS_Line)
		GetLineData();
}

// Copies into the shared stream all that the fill functions need, so it must run before
// SetDynamicStream. VertexCount is the upper limit for those functions, with four more vertices
// for the extra sprite.
void PrepareQuadStream(AxEmitter* E, FSceneNode* SceneNode)
{
	FQuadStream& S = quadStream;
	S.Emitter = E;
	S.VertexCount = E->DrawCount > 0 ? E->DrawCount : 0;
	if (E->DrawStyle == PDS_Sprite && E->ExtraSpriteSize > 0.f)
		S.VertexCount += 4;
	S.EmitterLifeSpan = E->RemainingLife;
	S.DefaultLifeSpan = PclDefaultLifeSpan(E);
	S.LifeMapData = nullptr;
	S.LifeMapPalette = nullptr;
	S.QuadCount = 0;
	E->GatherLifeMap(S.LifeMapData, S.LifeMapPalette, S.LifeMapUSize, S.LifeMapVSize);
	S.WorldToCamera = appPclWorldToCamera(SceneNode);
	S.FrameUSize = E->FrameUSize;
	S.FrameVSize = E->FrameVSize;
	E->ScaleGlow = PclClamp01(E->ScaleGlow);
	// One stream object with one CacheId serves each emitter in turn, so the revision has to
	// change for its contents to count as new.
	S.Revision++;
}

void FQuadStream::GetSpriteData()
{
	AxEmitter* E = Emitter;
	const INT Walk = E->WalkCount();
	const INT Room = VertexCount / 4;
	const FLOAT C = appPclLifeColumn(EmitterLifeSpan, DefaultLifeSpan);
	for (INT i = 0; i < Walk; i++)
	{
		ParticleT* P = CurParticle + i;
		if (P->Life == 0.f || P->Delay > 0.f)
			continue;
		const INT Quads = E->bBlendFrames ? 2 : 1;
		// A blended particle needs both of its quads; when only one would fit, neither is written.
		if (QuadCount + Quads > Room)
			break;
		Center = PclToCamera(WorldToCamera, PclWorld(E, P->Location));
		HalfSize = E->DrawScale * P->Size;
		AxisX = FVector(HalfSize, 0, 0);
		AxisY = FVector(0, HalfSize, 0);
		const INT Roll = P->Rotation.Roll;
		// Whole turns skip the table look-up and keep the plain axes.
		if (Roll & 0xFFFF)
		{
			const FLOAT Sn = GMath.SinTab(Roll), Co = GMath.CosTab(Roll);
			AxisX = FVector(Co * HalfSize, Sn * HalfSize, 0);
			AxisY = FVector(-Sn * HalfSize, Co * HalfSize, 0);
		}
		const FPlane Tint = appPclLifeMapTint(LifeMapData, LifeMapPalette, LifeMapUSize, LifeMapVSize, C,
		                                      P->Life * P->InvLifeSpan);
		Color = PclColorPlane(P->Color);
		Fade = 1.f;
		CalcAttenColor(P, E, Fade, Color, Tint);
		CalcParticleUV(P, Color, Color2, Fade, FrameU, FrameV, E, bBlended, NextRow, NextColumn, FrameUSize,
		               FrameVSize);
		ColorWord = MakeColor(Color);
		// The quad's corners lie on the two axes, in the same order that MakeSprite uses.
		const FLOAT U0 = FrameU, V0 = FrameV, U1 = U0 + FrameUSize, V1 = V0 + FrameVSize;
		PclVertex(Dest, Center - AxisY, ColorWord, U1, V1);
		PclVertex(Dest, Center + AxisX, ColorWord, U1, V0);
		PclVertex(Dest, Center + AxisY, ColorWord, U0, V0);
		PclVertex(Dest, Center - AxisX, ColorWord, U0, V1);
		QuadCount++;
		if (bBlended)
		{
			const DWORD C2 = MakeColor(Color2);
			const FLOAT A0 = NextColumn * FrameUSize, B0 = NextRow * FrameVSize;
			const FLOAT A1 = A0 + FrameUSize, B1 = B0 + FrameVSize;
			PclVertex(Dest, Center - AxisY, C2, A1, B1);
			PclVertex(Dest, Center + AxisX, C2, A1, B0);
			PclVertex(Dest, Center + AxisY, C2, A0, B0);
			PclVertex(Dest, Center - AxisX, C2, A0, B1);
			QuadCount++;
		}
	}
	if (E->ExtraSpriteSize > 0.f && QuadCount < Room)
	{
		// One more sprite at the emitter itself, with the first sub-image, drawn only when the
		// particles have left room for it.
		const FVector Ctr = PclToCamera(WorldToCamera, E->Location);
		const FVector X(E->ExtraSpriteSize, 0, 0), Y(0, E->ExtraSpriteSize, 0);
		const DWORD White = 0xFFFFFFFFu;
		PclVertex(Dest, Ctr - Y, White, FrameUSize, FrameVSize);
		PclVertex(Dest, Ctr + X, White, FrameUSize, 0.f);
		PclVertex(Dest, Ctr + Y, White, 0.f, 0.f);
		PclVertex(Dest, Ctr - X, White, 0.f, FrameVSize);
		QuadCount++;
	}
}

void FQuadStream::GetLineData()
{
	AxEmitter* E = Emitter;
	const INT Walk = E->WalkCount();
	const INT Room = VertexCount / 4;
	for (INT i = 0; i < Walk; i++)
	{
		ParticleT* P = CurParticle + i;
		if (P->Life == 0.f || P->Delay != 0.f)
			continue;
		// A line takes three quads: two ribbons from head to tail, widened along camera X and
		// camera Y, and a cap at the head. All three must fit.
		if (QuadCount + 3 > Room)
			break;
		HalfSize = E->DrawScale * P->Size;
		// The tail lies where the particle would have been LineTrailTime earlier at its present
		// velocity: 200 units per second and 0.1 seconds give a line of 20 units.
		FVector H = P->Location, T = P->Location - P->Velocity * E->LineTrailTime;
		if (E->bLocalSpace)
			H += E->Location, T += E->Location;
		const FPlane Tint = appPclLifeMapTint(LifeMapData, LifeMapPalette, LifeMapUSize, LifeMapVSize, 0.5f,
		                                      P->Life * P->InvLifeSpan);
		Color = PclColorPlane(P->Color);
		Fade = 1.f;
		CalcAttenColor(P, E, Fade, Color, Tint);
		CalcParticleUV(P, Color, Color2, Fade, FrameU, FrameV, E, bBlended, NextRow, NextColumn, FrameUSize,
		               FrameVSize);
		ColorWord = MakeColor(Color);
		const FVector HC = PclToCamera(WorldToCamera, H), TC = PclToCamera(WorldToCamera, T);
		const FLOAT S = HalfSize, X = E->ExtraSpriteSize;
		const FVector SX(S, 0, 0), SY(0, S, 0), EX(X, 0, 0), EY(0, X, 0);
		// The ribbons take the upper half of the texture, V 0.01 to 0.49, and the cap takes the
		// lower half.
		PclVertex(Dest, HC - SX, ColorWord, 0.95f, 0.49f);
		PclVertex(Dest, HC + SX, ColorWord, 0.95f, 0.01f);
		PclVertex(Dest, TC + SX, ColorWord, 0.05f, 0.01f);
		PclVertex(Dest, TC - SX, ColorWord, 0.05f, 0.49f);
		PclVertex(Dest, HC - SY, ColorWord, 0.95f, 0.49f);
		PclVertex(Dest, HC + SY, ColorWord, 0.95f, 0.01f);
		PclVertex(Dest, TC + SY, ColorWord, 0.05f, 0.01f);
		PclVertex(Dest, TC - SY, ColorWord, 0.05f, 0.49f);
		PclVertex(Dest, HC - EY, ColorWord, 1.f, 1.f);
		PclVertex(Dest, HC + EX, ColorWord, 1.f, 0.5f);
		PclVertex(Dest, HC + EY, ColorWord, 0.f, 0.5f);
		PclVertex(Dest, HC - EX, ColorWord, 0.f, 1.f);
		QuadCount += 3;
	}
}

/*-----------------------------------------------------------------------------
    Sprite, line and stream.
-----------------------------------------------------------------------------*/

namespace
{
UTexMatrix* GSpritePclProjectorMatrix = nullptr;
UCombiner* GPclCombiner = nullptr;
UFinalBlend* GSpritePclProjectorBlend = nullptr;
} // namespace

void SpriteIterator::Draw(AxEmitter* E, FSceneNode* SceneNode)
{
	FRenderInterface* RI = appPclRenderInterface(SceneNode);
	if (!RI)
		return;
	PrepareQuadStream(E, SceneNode);
	const INT First = RI->SetDynamicStream(VS_FixedFunction, &quadStream);
	// PrepareQuadStream has zeroed QuadCount and filling the stream sets it, so it must be read
	// after SetDynamicStream.
	const INT Quads = quadStream.QuadCount;
	if (!E->Projectors.Num())
	{
		RI->DrawQuads(First, Quads);
		return;
	}
	const DOUBLE Now = E->Level ? E->Level->TimeSeconds : 0.0;
	const UBOOL bDrawable = appProjectorsDrawable();
	UTexMatrix* Matrix = appSharedTempObject(GSpritePclProjectorMatrix, TEXT("SpritePclProjectorMatrix"));
	UCombiner* Combiner = appSharedTempObject(GPclCombiner, TEXT("PclCombiner"));
	UFinalBlend* Blend = appSharedTempObject(GSpritePclProjectorBlend, TEXT("SpritePclProjectorBlend"));
	Matrix->TexCoordSource = 8;
	Matrix->TexCoordCount = 1;
	Combiner->CombineOperation = 2;
	Blend->Material = Combiner;
	const FMatrix CameraToWorld = SceneNode ? SceneNode->ViewToWorld : FMatrix::Identity;
	for (INT i = 0; i < E->Projectors.Num();)
	{
		FProjectorRenderInfo* Info = E->Projectors(i);
		// A null entry is dropped at once. One with ExpiryTime 0 does not time out; others go when
		// they expire, when projectors cannot be drawn, or after more than a second without being
		// seen.
		UBOOL bDrop = !Info;
		if (Info && Info->ExpiryTime != 0.0)
			bDrop = !bDrawable || Info->ExpiryTime <= Now ||
			        (Info->LastSeenTime != 0.0 && Now - Info->LastSeenTime > 1.0);
		if (bDrop)
		{
			// The reference is released before the entry goes. Remove moves the later entries
			// down, so i must not advance here.
			if (Info)
				Info->RemoveReference();
			E->Projectors.Remove(i);
			continue;
		}
		i++;
		Info->LastSeenTime = Now;
		UMaterial* M = Info->Material;
		// A final blend is unwrapped to its inner material, because this pass brings its own blend
		// state.
		if (UFinalBlend* FB = Cast<UFinalBlend>(M))
			M = FB->Material;
		Matrix->Material = M;
		// The vertices are in camera space, so they are taken back to the world before the
		// projection applies.
		Matrix->Matrix = CameraToWorld * Info->ProjectionTransform;
		Matrix->TexCoordProjected = Info->RenderFlags & 1;
		Combiner->Material1 = E->Skins.Num() ? E->Skins(0) : nullptr;
		Combiner->Material2 = Matrix;
		Combiner->Mask = nullptr;
		Combiner->Modulate2X = 0;
		// Reset for each projector, because the style function sets only some of the fields on
		// this shared object.
		Blend->FrameBufferBlending = 0;
		Blend->ZWrite = 0;
		Blend->AlphaTest = 0;
		Blend->AlphaRef = 0;
		appParticleApplyDrawStyle(Blend, E->Style);
		RI->SetMaterial(Blend, nullptr, nullptr, nullptr);
		RI->DrawQuads(First, Quads);
	}
}

void LineIterator::Draw(AxEmitter* E, FSceneNode* SceneNode)
{
	FRenderInterface* RI = appPclRenderInterface(SceneNode);
	if (!RI)
		return;
	PrepareQuadStream(E, SceneNode);
	const INT First = RI->SetDynamicStream(VS_FixedFunction, &quadStream);
	RI->DrawQuads(First, quadStream.QuadCount);
}

void StreamIterator::Draw(AxEmitter* E, FSceneNode* SceneNode)
{
	FRenderInterface* RI = appPclRenderInterface(SceneNode);
	FParticleTArray* Array = E->GetParticles();
	if (!RI || !Array)
		return;
	const FMatrix W2C = appPclWorldToCamera(SceneNode);
	// Four vertices on top of the links, for the sprite at the emitter.
	FPclQuadBatch Batch(RI, (E->DrawCount > 0 ? E->DrawCount : 0) + 4);
	if (Batch.bDead)
		return;
	const BYTE* LData;
	const FColor* LPal;
	INT LU, LV;
	E->GatherLifeMap(LData, LPal, LU, LV);
	const FLOAT Column = appPclLifeColumn(E->RemainingLife, PclDefaultLifeSpan(E));
	// The link at the emitter dims as a burst dies out: 30 live particles of 120 give 0.25.
	const FLOAT K = E->bContinuous ? 1.f : (E->MaxParticles > 0 ? FLOAT(E->LiveParticles) / FLOAT(E->MaxParticles) : 0.f);
	const INT Walk = E->WalkCount();
	FVector QPrev = PclToCamera(W2C, E->Location);
	FLOAT SPrev = -1.f;
	DWORD CPrev = 0;
	FLOAT U = 1.f;
	UBOOL bFirst = 1, bStopped = 0;
	// Follows PrevIndex from the newest particle backwards. The step limit ends the walk even if
	// the links should form a ring.
	INT Index = E->LastSpawned;
	for (INT Steps = 0; Index >= 0 && Index < Walk && Steps < E->MaxParticles && Steps < Walk; Steps++)
	{
		ParticleT* P = &(*Array)(Index);
		const INT Prev = P->PrevIndex;
		if (P->Life != 0.f && P->Delay <= 0.f)
		{
			const FVector PC = PclToCamera(W2C, E->bLocalSpace ? P->Location + E->Location : P->Location);
			const FLOAT S = P->Size;
			DWORD C;
			// The first link joins the emitter to the newest particle. There is no earlier size or
			// colour yet, so both ends use this particle's.
			if (bFirst)
			{
				const FPlane Base = PclColorPlane(P->Color);
				C = MakeColor(FPlane(Base.X * K, Base.Y * K, Base.Z * K, Base.W * K));
				CPrev = C;
				SPrev = S;
			}
			else
			{
				FPlane Col = PclColorPlane(P->Color);
				FLOAT Fade = 1.f;
				CalcAttenColor(P, E, Fade, Col,
				               appPclLifeMapTint(LData, LPal, LU, LV, Column, P->Life * P->InvLifeSpan));
				C = MakeColor(Col);
			}
			if (!Batch.Need(8))
			{
				bStopped = 1;
				break;
			}
			DynamicVertex* D = Batch.Take(8);
			// Each link is two crossed quads, one widened along camera Y and one along camera X,
			// so it keeps some width whichever way it runs.
			const FVector SY(0, S, 0), QY(0, SPrev, 0), SX(S, 0, 0), QX(SPrev, 0, 0);
			PclVertex(D, PC + SY, C, U + 1.f, 0.01f);
			PclVertex(D, QPrev + QY, CPrev, U, 0.01f);
			PclVertex(D, QPrev - QY, CPrev, U, 0.49f);
			PclVertex(D, PC - SY, C, U + 1.f, 0.49f);
			PclVertex(D, PC + SX, C, U + 1.f, 0.01f);
			PclVertex(D, QPrev + QX, CPrev, U, 0.01f);
			PclVertex(D, QPrev - QX, CPrev, U, 0.49f);
			PclVertex(D, PC - SX, C, U + 1.f, 0.49f);
			U += 1.f;
			QPrev = PC;
			SPrev = S;
			CPrev = C;
			bFirst = 0;
		}
		Index = Prev;
	}
	if (!bStopped && Batch.Need(4))
		MakeSprite(Batch.Take(4), PclToCamera(W2C, E->Location), E->ExtraSpriteSize, 0, 0.f, 0.5f, 1.f, 0.5f,
		           MakeColor(FPlane(K, K, K, 1.f)));
	Batch.Finish();
}

/*-----------------------------------------------------------------------------
    Mesh and disc.
-----------------------------------------------------------------------------*/

namespace
{
UTexScaler* GPclTexScaler = nullptr;

FColor PclAmbient(const FPlane& C)
{
	auto B = [](FLOAT X)
	{
		const INT V = appFloor(X * 255.f);
		return BYTE(V < 0 ? 0 : V > 255 ? 255 : V);
	};
	return FColor(B(C.X), B(C.Y), B(C.Z), B(C.W));
}
} // namespace

void DrawStaticMeshSection(FRenderInterface* RI, UStaticMesh* Mesh, AxEmitter* E, INT Section, UMaterial* Material,
                           INT Frame)
{
	if (!RI || !Mesh || Section < 0 || Section >= Mesh->Sections.Num())
		return;
	FVertexStream* Streams[8];
	INT Num = 0;
	Streams[Num++] = &Mesh->VertexStream;
	// At most eight streams are bound; further UV streams are left out.
	for (INT i = 0; i < Mesh->UVStreams.Num() && Num < 8; i++)
		Streams[Num++] = &Mesh->UVStreams(i);
	RI->SetVertexStreams(VS_FixedFunction, Streams, Num);
	RI->SetIndexBuffer(&Mesh->IndexBuffer, 0);
	if (E->LastFrame > 0.f && Material)
	{
		const INT Cols = E->USubdivisions > 0 ? E->USubdivisions : 1;
		const INT Rows = E->VSubdivisions > 0 ? E->VSubdivisions : 1;
		const INT Row = Frame / Cols, Column = Frame - Cols * Row;
		UTexScaler* T = appSharedTempObject(GPclTexScaler, TEXT("PclTexScaler"));
		T->Material = Material;
		T->UScale = T->VScale = 1.f;
		// The offsets are in texels: frame 5 of a 4 by 4 sheet is row 1, column 1, so a texture
		// 256 wide shifts by 64.
		T->UOffset = FLOAT(Material->MaterialUSize()) * FLOAT(Column) / FLOAT(Cols);
		T->VOffset = FLOAT(Material->MaterialVSize()) * FLOAT(Row) / FLOAT(Rows);
		RI->SetMaterial(T, nullptr, nullptr, nullptr);
	}
	else
		RI->SetMaterial(Material, nullptr, nullptr, nullptr);
	const FStaticMeshSection& S = Mesh->Sections(Section);
	if (S.NumPrimitives)
		RI->DrawPrimitive(S.bStrip ? PT_TriangleStrip : PT_TriangleList, S.FirstIndex, S.NumPrimitives,
		                  S.MinVertexIndex, S.MaxVertexIndex);
}

void MeshIterator::Draw(AxEmitter* E, FSceneNode* SceneNode)
{
	FRenderInterface* RI = appPclRenderInterface(SceneNode);
	FParticleTArray* Array = E->GetParticles();
	if (!RI || !Array)
		return;
	// Render left identity matrices, but mesh vertices are in mesh space and need the real camera
	// transform. The particle's colour reaches them as ambient light.
	RI->SetTransform(TT_WorldToCamera, appPclWorldToCamera(SceneNode));
	RI->EnableLighting(1, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	const INT Walk = E->WalkCount();
	UMaterial* Skin = E->Skins.Num() ? E->Skins(0) : nullptr;
	for (INT i = 0; i < Walk; i++)
	{
		ParticleT& P = (*Array)(i);
		if (P.Life == 0.f || P.Delay > 0.f)
			continue;
		const FVector Pos = PclWorld(E, P.Location);
		if (E->bLocalSpace)
		{
			// Stored in the particle itself, so a local-space mesh turns with its emitter while
			// Roll stays the particle's own.
			P.Rotation.Pitch = E->Rotation.Pitch;
			P.Rotation.Yaw = E->Rotation.Yaw;
		}
		const FLOAT S = E->DrawScale * P.Size;
		const FLOAT CP = GMath.CosTab(P.Rotation.Pitch), SP = GMath.SinTab(P.Rotation.Pitch);
		const FLOAT CY = GMath.CosTab(P.Rotation.Yaw), SY = GMath.SinTab(P.Rotation.Yaw);
		const FLOAT CR = GMath.CosTab(P.Rotation.Roll), SR = GMath.SinTab(P.Rotation.Roll);
		FMatrix M = FMatrix::Identity;
		// The rows are the rotated X, Y and Z axes, and the translation goes into row 3, as
		// vertices are row vectors. With all angles at 0 the rows are those of the identity,
		// scaled by S.
		const FVector Rows[3] = {FVector(CP * CY, CP * SY, SP),
		                         FVector(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP),
		                         FVector(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP)};
		for (INT r = 0; r < 3; r++)
		{
			M.M[r][0] = Rows[r].X * S;
			M.M[r][1] = Rows[r].Y * S;
			M.M[r][2] = Rows[r].Z * S;
			M.M[r][3] = 0.f;
		}
		M.M[3][0] = Pos.X, M.M[3][1] = Pos.Y, M.M[3][2] = Pos.Z, M.M[3][3] = 1.f;
		FPlane Col = PclColorPlane(P.Color);
		FLOAT Fade = 1.f;
		CalcAttenColor(&P, E, Fade, Col, FPlane(1, 1, 1, 1));
		RI->SetAmbientLight(PclAmbient(Col));
		INT Frame = P.Frame;
		if (E->bBlendFrames)
		{
			const DOUBLE T = 1.0 - DOUBLE(P.Life) * DOUBLE(P.InvLifeSpan);
			// The added 0.999 gives the last frame a share of the life too: with LastFrame 7, T 1
			// gives 7 and T 0.5 gives 3.
			const DOUBLE F = (DOUBLE(E->LastFrame) + 0.999) * T;
			Frame = std::isfinite(F) && F > 0.0 ? (F < 65536.0 ? INT(F) : 65535) : 0;
		}
		if (E->ParticleMesh)
		{
			RI->SetTransform(TT_LocalToWorld, M);
			for (INT s = 0; s < E->ParticleMesh->Sections.Num(); s++)
				DrawStaticMeshSection(RI, E->ParticleMesh, E, s, Skin, Frame);
		}
	}
}

void DiscIterator::Draw(AxEmitter* E, FSceneNode* SceneNode)
{
	FRenderInterface* RI = appPclRenderInterface(SceneNode);
	FParticleTArray* Array = E->GetParticles();
	if (!RI || !Array)
		return;
	FPclQuadBatch Batch(RI, E->DrawCount > 0 ? E->DrawCount : 0);
	if (Batch.bDead)
		return;
	const FMatrix W2C = appPclWorldToCamera(SceneNode);
	const BYTE* LData;
	const FColor* LPal;
	INT LU, LV;
	E->GatherLifeMap(LData, LPal, LU, LV);
	const FLOAT Column = appPclLifeColumn(E->RemainingLife, PclDefaultLifeSpan(E));
	const INT Walk = E->WalkCount();
	auto Significant = [](const FVector& V)
	{ return PAbs(V.X) >= 0.0001f || PAbs(V.Y) >= 0.0001f || PAbs(V.Z) >= 0.0001f; };
	for (INT i = 0; i < Walk; i++)
	{
		ParticleT& P = (*Array)(i);
		if (P.Life == 0.f || P.Delay > 0.f)
			continue;
		const FLOAT S = E->DrawScale * P.Size;
		// The disc's normal: TargetPoint taken as a direction comes first, then the velocity of a
		// world-space particle, then the emitter's facing.
		FVector N;
		if (Significant(E->TargetPoint))
			N = E->TargetPoint.SafeNormal();
		else if (!E->bLocalSpace && Significant(P.Velocity))
			N = P.Velocity.SafeNormal();
		else
		{
			const FLOAT CP = GMath.CosTab(E->Rotation.Pitch);
			N = FVector(CP * GMath.CosTab(E->Rotation.Yaw), CP * GMath.SinTab(E->Rotation.Yaw),
			            GMath.SinTab(E->Rotation.Pitch));
		}
		const INT R = P.Rotation.Roll;
		const FLOAT SR = GMath.SinTab(R), CR = GMath.CosTab(R);
		// A unit vector has a component of at least 0.577, so one of the three cases finds a large
		// axis. Ref is zero along that axis and thus never parallel to N, which keeps the cross
		// product usable. Turning Ref by Roll spins the disc about its normal.
		const FVector Ref = PAbs(N.Z) > 0.57f ? FVector(SR, CR, 0) : PAbs(N.X) > 0.57f ? FVector(0, SR, CR) : FVector(SR, 0, CR);
		const FVector A = (N ^ Ref).SafeNormal();
		const FVector B = (A ^ N) * S;
		const FVector C = PclWorld(E, P.Location);
		const FVector Corners[4] = {PclToCamera(W2C, C - B), PclToCamera(W2C, C + A * S), PclToCamera(W2C, C + B),
		                            PclToCamera(W2C, C - A * S)};
		FPlane Col = PclColorPlane(P.Color), Col2;
		FLOAT Fade = 1.f, U = 0.f, V = 0.f, NextRow = 0.f, NextColumn = 0.f;
		INT Blended = 0;
		CalcAttenColor(&P, E, Fade, Col, appPclLifeMapTint(LData, LPal, LU, LV, Column, P.Life * P.InvLifeSpan));
		CalcParticleUV(&P, Col, Col2, Fade, U, V, E, Blended, NextRow, NextColumn, E->FrameUSize, E->FrameVSize);
		// Takes its vertices without a check, so each call must come after a successful Need(4).
		auto Quad = [&](DWORD Word, FLOAT U0, FLOAT V0)
		{
			DynamicVertex* D = Batch.Take(4);
			const FLOAT U1 = U0 + E->FrameUSize, V1 = V0 + E->FrameVSize;
			PclVertex(D, Corners[0], Word, U1, V1);
			PclVertex(D, Corners[1], Word, U1, V0);
			PclVertex(D, Corners[2], Word, U0, V0);
			PclVertex(D, Corners[3], Word, U0, V1);
		};
		if (!Batch.Need(4))
			break;
		Quad(MakeColor(Col), U, V);
		if (Blended)
		{
			if (!Batch.Need(4))
				break;
			Quad(MakeColor(Col2), NextColumn * E->FrameUSize, NextRow * E->FrameVSize);
		}
	}
	Batch.Finish();
}

/*-----------------------------------------------------------------------------
    Branch and beam.
-----------------------------------------------------------------------------*/

void BranchIterator::Draw(AxEmitter* E, FSceneNode* SceneNode)
{
	FRenderInterface* RI = appPclRenderInterface(SceneNode);
	FParticleTArray* Array = E->GetParticles();
	if (!RI || !Array)
		return;
	const FMatrix W2C = appPclWorldToCamera(SceneNode);
	// The world's Y and X axes in the actor's frame.
	const FRotator Rot = E->Rotation;
	const FVector AX = appPclRotate(Rot, FVector(1, 0, 0)), AY = appPclRotate(Rot, FVector(0, 1, 0)),
	              AZ = appPclRotate(Rot, FVector(0, 0, 1));
	// Used to widen the links below, one direction for each of the two crossed quads.
	const FVector D1(AX.Y, AY.Y, AZ.Y), D2(AX.X, AY.X, AZ.X);
	FPclQuadBatch Batch(RI, (E->DrawCount > 0 ? E->DrawCount : 0) + 8);
	if (Batch.bDead)
		return;
	const INT Walk = E->WalkCount();
	UBOOL bStopped = 0;
	for (INT t = 0; t < Walk && !bStopped; t++)
	{
		ParticleT& Tip = (*Array)(t);
		// AxisSpin[0] equal to 1 marks the tip of a branch. From each tip the chain is walked back
		// through PrevIndex, so particles in the middle are not taken as starting points.
		if (Tip.Life == 0.f || Tip.AxisSpin[0] != 1)
			continue;
		const FVector TC = PclToCamera(W2C, Tip.Location);
		const FLOAT LifeFrac = Tip.Life * Tip.InvLifeSpan;
		const FPlane TB = PclColorPlane(Tip.Color);
		const DWORD TipColor = MakeColor(FPlane(TB.X * LifeFrac, TB.Y * LifeFrac, TB.Z * LifeFrac, TB.W * LifeFrac));
		FVector Q = TC;
		FLOAT WQ = Tip.Size;
		DWORD CQ = 0;
		UBOOL bFirstLink = 1;
		FLOAT U = 1.f;
		INT Index = Tip.PrevIndex;
		for (INT Steps = 0; Index >= 0 && Index < Walk && Steps < E->MaxParticles && Steps < Walk; Steps++)
		{
			ParticleT& P = (*Array)(Index);
			// Moves on before the tests below, so a dead or delayed link is stepped over and its
			// neighbours are joined directly.
			Index = P.PrevIndex;
			if (P.Life == 0.f || P.Delay > 0.f)
				continue;
			const FVector PC = PclToCamera(W2C, P.Location);
			const FLOAT W = P.Size;
			const FLOAT F = P.Life * P.InvLifeSpan;
			const FPlane B = PclColorPlane(P.Color);
			const DWORD C = MakeColor(FPlane(B.X * F, B.Y * F, B.Z * F, B.W * F));
			// There is no earlier link to take a colour from, so the end at the tip uses this
			// one's.
			if (bFirstLink)
				CQ = C;
			if (!Batch.Need(8))
			{
				bStopped = 1;
				break;
			}
			DynamicVertex* Dv = Batch.Take(8);
			for (INT Pass = 0; Pass < 2; Pass++)
			{
				const FVector Dir = Pass ? D2 : D1;
				PclVertex(Dv, PC + Dir * W, C, U + 0.1f, 0.01f);
				PclVertex(Dv, Q + Dir * WQ, CQ, U, 0.01f);
				PclVertex(Dv, Q - Dir * WQ, CQ, U, 0.499f);
				PclVertex(Dv, PC - Dir * W, C, U + 0.1f, 0.499f);
			}
			U += 0.1f;
			Q = PC;
			WQ = W;
			CQ = C;
			bFirstLink = 0;
		}
		if (bStopped || !Batch.Need(8))
		{
			bStopped = 1;
			break;
		}
		// Each branch ends with two sprites in the tip's faded colour, one at the emitter and one
		// at the target.
		MakeSprite(Batch.Take(4), PclToCamera(W2C, E->Location), E->ExtraSpriteSize, 0, 0.f, 0.5f, 1.f, 0.5f, TipColor);
		MakeSprite(Batch.Take(4), PclToCamera(W2C, E->TargetPoint), E->TargetSpriteSize, 0, 0.f, 0.5f, 1.f, 0.5f,
		           TipColor);
	}
	Batch.Finish();
}

void BeamIterator::Draw(AxEmitter* E, FSceneNode* SceneNode)
{
	FRenderInterface* RI = appPclRenderInterface(SceneNode);
	if (!RI)
		return;
	const FMatrix W2C = appPclWorldToCamera(SceneNode);
	// 1.
	const FVector S = E->Location;
	const FVector End = E->bLocalSpace ? appPclLocalToWorld(E, E->TargetPoint) : E->TargetPoint;
	const FVector D = End - S;
	const FLOAT L = D.Size();
	if (S == End || !appIsFinite(L) || !appIsFinite(S))
		return;
	// 2. A segment length that is not positive and finite draws nothing,
	// and no lock grants more than PCL_MAX_BEAM_SEGMENTS segments.
	const FLOAT G = E->MinSpawnDistance;
	if (!(G > 0.f) || !appIsFinite(G))
		return;
	// The last segment may be partial: a length of 250 with segments of 100 gives 3. The count is
	// computed in double and checked before the cast, so a huge ratio cannot overflow INT.
	const DOUBLE Segments = std::floor(DOUBLE(L) / DOUBLE(G)) + 1.0;
	if (!(Segments <= DOUBLE(PCL_MAX_BEAM_SEGMENTS)))
		return;
	const INT N = INT(Segments);
	const INT M = E->MaxParticles < PCL_MAX_BEAM_STRANDS ? (E->MaxParticles > 0 ? E->MaxParticles : 0)
	                                                     : PCL_MAX_BEAM_STRANDS;
	// Fraction of life left, since BeamIterator::Update counts Max down from Min.
	FLOAT R = E->ParticleLife.Min != 0.f ? E->ParticleLife.Max / E->ParticleLife.Min : 0.f;
	if (!appIsFinite(R))
		R = 0.f;
	// 3.
	const FVector NAxis = D.SizeSquared() < 1e-8f ? D : D / L;
	// Picks an axis that cannot be parallel to the beam, so the cross products A and B do not
	// vanish.
	const FVector Ref = PAbs(NAxis.X) > 0.57f ? FVector(0, 1, 0) : PAbs(NAxis.Y) > 0.57f ? FVector(0, 0, 1) : FVector(1, 0, 0);
	const FVector A = NAxis ^ Ref;
	const FVector B = NAxis ^ A;
	// 4.
	FLOAT W = E->ParticleSize.Min;
	// An ageing beam widens from Min to Max, slowly at first: at half life it has gone a quarter
	// of the way.
	if (E->bAging)
		W = E->ParticleSize.Min + (E->ParticleSize.Max - E->ParticleSize.Min) * (1.f - R) * (1.f - R);
	// 5.
	const UBOOL bMesh = E->ParticleMesh != nullptr;
	// Computed in 64 bits so that the limit below can be tested. With 3 segments and 2 strands it
	// is 32, enough for the 24 vertices that are written.
	const QWORD Needed = (QWORD(4) * QWORD(N) + 4) * QWORD(M);
	DynamicVertex* Dest = nullptr;
	FMatrix Base = FMatrix::Identity;
	if (!bMesh)
	{
		if (!M || Needed > 0x7FFFFFFF)
			return;
		BYTE* Out = nullptr;
		const INT Granted = RI->LockDynBuffer(&Out, INT(Needed), INT(sizeof(DynamicVertex)), 0x15);
		// The loop below writes without checking room, so a partial grant is refused as a whole.
		if (!Out || QWORD(Granted) < Needed)
			return;
		Dest = reinterpret_cast<DynamicVertex*>(Out);
	}
	else
	{
		RI->SetTransform(TT_WorldToCamera, W2C);
		RI->EnableLighting(1, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
		// X runs along the beam and keeps its scale; only the two cross axes take the beam's
		// width.
		const FVector S3(E->DrawScale3D.X * E->DrawScale, E->DrawScale3D.Y * E->DrawScale * W,
		                 E->DrawScale3D.Z * E->DrawScale * W);
		const FMatrix O = FCoords(FVector(0, 0, 0), NAxis, B, A).Inverse().Matrix();
		FMatrix Scale = FMatrix::Identity;
		Scale.M[0][0] = S3.X, Scale.M[1][1] = S3.Y, Scale.M[2][2] = S3.Z;
		Base = Scale * O;
	}
	// 6.
	FVector Offsets[PCL_MAX_BEAM_STRANDS];
	FVector PrevPair[PCL_MAX_BEAM_STRANDS][2];
	for (INT k = 0; k < M; k++)
	{
		// Strands are spread over half a turn, because each one extends to both sides of the beam:
		// 2 strands lie at 0 and 16384, a right angle apart.
		const INT Theta = appTrunc(FLOAT(k) * 32768.f / FLOAT(M) + E->SpinRate.Max);
		Offsets[k] = (B * GMath.SinTab(Theta) + A * GMath.CosTab(Theta)) * W;
		// The end of one segment is reused as the start of the next, so the ribbon has no gaps.
		PrevPair[k][0] = PclToCamera(W2C, S - Offsets[k]);
		PrevPair[k][1] = PclToCamera(W2C, S + Offsets[k]);
	}
	// 7.
	const FPlane Beam = PclColorPlane(E->ParticleColor[0]);
	const FLOAT Age = E->bAging ? R * R : 1.f;
	const FLOAT Glow = E->ScaleGlow * Age;
	// For beams FadeRange.Min is a distance from the start, not an age. With such a fade the first
	// edge is black, and later points brighten in proportion: at 25 of 50 units they have half the
	// glow.
	DWORD CPrev = E->FadeRange.Min > 0.f ? MakeColor(FPlane(0, 0, 0, 1))
	                                     : MakeColor(FPlane(Beam.X * Glow, Beam.Y * Glow, Beam.Z * Glow, Beam.W * Glow));
	FVector PrevPoint = S;
	const INT Cols = E->USubdivisions > 0 ? E->USubdivisions : 1;
	const INT Rows = E->VSubdivisions > 0 ? E->VSubdivisions : 1;
	INT Quads = 0;
	// 8.
	for (INT i = 1; i <= N; i++)
	{
		FLOAT Dd = G * FLOAT(i);
		FVector P = S + D * (Dd / L);
		FLOAT F = 1.f;
		// The last point is put exactly on the target, and F is the used share of that segment:
		// with length 250 and segments of 100, Dd is 300 and F is 0.5.
		if (i == N)
		{
			P = End;
			F = 1.f - (Dd - L) / G;
			Dd = L;
		}
		const FLOAT K = E->BeamBendStrength;
		if (!E->bLocalSpace && i < N && K > 0.f)
		{
			// Bends the beam so that it leaves along the emitter's facing and turns to the target
			// further on. With K 2 the facing has a weight of 2/3 at the first point and 1/3 at
			// the fourth. The last point is left out, so the bend does not move it.
			const FLOAT U = K / (FLOAT(i) + K);
			const FLOAT CP = GMath.CosTab(E->Rotation.Pitch);
			const FVector X(CP * GMath.CosTab(E->Rotation.Yaw), CP * GMath.SinTab(E->Rotation.Yaw),
			                GMath.SinTab(E->Rotation.Pitch));
			P = P * (1.f - U) + (S + X * Dd) * U;
		}
		const FLOAT Amp = E->BeamNoiseAmplitude;
		if (Amp > 0.f)
		{
			// The noise grows over the first three segments, so the beam stays joined to its
			// source: with G 100 and amplitude 30 the first point gets 10. bBeamTaperEnd lets it
			// shrink again in the last three.
			FLOAT A2 = Amp;
			if (Dd <= 3.f * G)
				A2 = Amp * Dd / (3.f * G);
			else if (E->bBeamTaperEnd && Dd > L - 3.f * G)
				A2 = Amp * (L - Dd) / (3.f * G);
			const FLOAT T = (FLOAT(i) + F) * E->BeamNoiseFrequency;
			// Two angles advance at different rates along the beam, and Update turns BeamAngle in
			// opposite directions, so the pattern does not simply slide along. Each side movement
			// adds a weaker wave at four times the other angle.
			const INT Ang1 = appTrunc(T * 65536.f + E->BeamAngle[0]);
			const INT Ang2 = appTrunc(T * 80674.8125f + E->BeamAngle[1]);
			P = P + B * A2 * (GMath.SinTab(Ang1) + 0.5f * GMath.SinTab(Ang2 * 4)) +
			    A * A2 * (GMath.SinTab(Ang2) + 0.5f * GMath.SinTab(Ang1 * 4));
		}
		FLOAT Cg = Glow;
		if (E->FadeRange.Min > 0.f && Dd < E->FadeRange.Min)
			Cg *= Dd / E->FadeRange.Min;
		const DWORD C = MakeColor(FPlane(Beam.X * Cg, Beam.Y * Cg, Beam.Z * Cg, Beam.W * Cg));
		if (!bMesh)
		{
			// The sub-image follows the age: with 4 columns and 2 rows, half life gives image 4,
			// which is row 1, column 0.
			const INT Sub = E->bAging ? appTrunc((1.f - R) * FLOAT(Cols * Rows)) : 0;
			const INT Column = Sub - Cols * (Sub / Cols), Row = Sub / Cols;
			const FLOAT U0 = FLOAT(Column) / FLOAT(Cols), U1 = U0 + 1.f / FLOAT(Cols);
			// A partial last segment shows only the share F of the image, so the texture is cut
			// off, not squeezed.
			const FLOAT V0 = FLOAT(Row) / FLOAT(Rows), V1 = V0 + F / FLOAT(Rows);
			for (INT k = 0; k < M; k++)
			{
				const FVector N0 = PclToCamera(W2C, P - Offsets[k]), N1 = PclToCamera(W2C, P + Offsets[k]);
				PclVertex(Dest, PrevPair[k][0], CPrev, U1, V0);
				PclVertex(Dest, N0, C, U1, V1);
				PclVertex(Dest, N1, C, U0, V1);
				PclVertex(Dest, PrevPair[k][1], CPrev, U0, V0);
				PrevPair[k][0] = N0;
				PrevPair[k][1] = N1;
				Quads++;
			}
		}
		else
		{
			RI->SetAmbientLight(PclAmbient(FPlane(Beam.X * Cg, Beam.Y * Cg, Beam.Z * Cg, Beam.W * Cg)));
			INT Frame = 0;
			if (E->bBlendFrames)
				Frame = appTrunc((E->LastFrame + 0.999f) * R);
			FMatrix T = FMatrix::Identity;
			// Each mesh segment starts at the previous point. Its direction comes from Base, which
			// is the same for the whole beam, so noise and bend shift segments without turning
			// them.
			T.M[3][0] = PrevPoint.X, T.M[3][1] = PrevPoint.Y, T.M[3][2] = PrevPoint.Z;
			RI->SetTransform(TT_LocalToWorld, Base * T);
			UMaterial* Skin = E->Skins.Num() ? E->Skins(0) : nullptr;
			for (INT s = 0; s < E->ParticleMesh->Sections.Num(); s++)
				DrawStaticMeshSection(RI, E->ParticleMesh, E, s, Skin, Frame);
		}
		PrevPoint = P;
		CPrev = C;
	}
	// 9.
	if (!bMesh)
		RI->DrawDynQuads(Quads);
}
