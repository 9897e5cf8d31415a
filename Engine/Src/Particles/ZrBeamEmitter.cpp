// The beam emitter: end points, coarse and fine points with their noise,
// branching into another emitter of the same actor, the per-frame box and
// beam length, and the drawing of the fine points as camera-facing strips
// (with their render-time noise).
#include "ZrParticlesPrivate.h"

#include <cmath>
#include <vector>

// Builds beams as rows of points kept beside the particles: slot i owns one block of CoarsePoints
// and one of BeamData, found by multiplying i by the block size. SpawnParticle works out an offset
// or an end point from the mode and calls BuildBeam, which lays noisy coarse points, resamples
// them into fine ones and may spawn into another emitter of the same owner. UpdateParticles
// refreshes the end-point weights, the target actors and the bounding box, and RenderParticles
// turns the fine points into strips. Initialize must have sized both arrays first; with fewer than
// two points per slot no beam is built.
IMPLEMENT_CLASS(UBeamEmitter)

namespace
{
// Set while a beam spawns particles into its branch emitter: those spawns
// do not branch again (two beams branching into each other would recurse
// without end).
INT GBeamBranchDepth = 0;

// The scale table's value at t; false when no entry lies at or after t.
UBOOL BeamScaleAt(const TArray<FParticleBeamScale>& Table, FLOAT T, FVector& Out)
{
	for (INT e = 0; e < Table.Num(); e++)
	{
		const FParticleBeamScale& Entry = Table(e);
		// The first entry at or after T wins, so the table has to be in rising order of Fraction.
		// A NaN matches no entry.
		if (!(T <= Entry.Fraction))
			continue;
		// Ahead of the first entry stands an implied one of scale 1 at 0. With a first entry of
		// scale 2 at 0.5, T = 0.25 blends halfway and gives 1.5.
		const FVector PrevScale = e > 0 ? Table(e - 1).Scale : FVector(1, 1, 1);
		const FLOAT PrevFraction = e > 0 ? Table(e - 1).Fraction : 0.f;
		FLOAT Blend = 1.f;
		if (Entry.Fraction != 0.f)
		{
			const FLOAT Span = Entry.Fraction - PrevFraction;
			// Two entries at the same fraction would divide by zero, so the later one is then
			// taken whole.
			Blend = Span != 0.f ? (T - PrevFraction) / Span : 1.f;
		}
		Out = PrevScale + (Entry.Scale - PrevScale) * Blend;
		return 1;
	}
	return 0;
}

// Wraps a repeated position back into the table: 1.25 gives 0.25, and -0.25 gives 0.75 because
// floor rounds down.
FLOAT FractionalPart(FLOAT T)
{
	return std::isfinite(T) ? T - std::floor(T) : 0.f;
}

FVector ScaleBy(const FVector& A, const FVector& B)
{
	return FVector(A.X * B.X, A.Y * B.Y, A.Z * B.Z);
}

FLOAT RangeWidth(const FRange& R)
{
	return PAbs(R.Max - R.Min);
}
} // namespace

/*-----------------------------------------------------------------------------
    Life cycle.
-----------------------------------------------------------------------------*/

INT UBeamEmitter::FinePerSlot() const
{
	// Derived from the array as it stands, not from FinePointCount, which can be edited before the
	// arrays are resized. It is 0 when there are no slots, and callers take that as nothing to
	// build.
	return Particles.Num() > 0 ? BeamData.Num() / Particles.Num() : 0;
}

INT UBeamEmitter::CoarsePerSlot() const
{
	return Particles.Num() > 0 ? CoarsePoints.Num() / Particles.Num() : 0;
}

// At least 1, so that the drawing can divide by it.
INT UBeamEmitter::SheetsDrawn() const
{
	return PClamp(NumSheets, 1, INT(PARTICLE_MAX_SHEETS));
}

void UBeamEmitter::Initialize(INT MaxParticles)
{
	guard(UBeamEmitter::Initialize);
	// A package may hold counts the resampling and the drawing cannot use.
	FinePointCount = PClamp(FinePointCount, 2, INT(PARTICLE_MAX_POINTS));
	CoarsePointCount = PClamp(CoarsePointCount, 2, INT(PARTICLE_MAX_POINTS));
	SheetCount = PClamp(SheetCount, 0, INT(PARTICLE_MAX_SHEETS));
	INT Count = MaxParticles;
	// Multiplied in 64 bits, so large counts cannot overflow and slip under the limit. A refused
	// emitter still runs the base Initialize with 0 slots, which leaves it empty but consistent.
	if (QWORD(ClampSlotCount(Count)) * QWORD(PMax(FinePointCount, CoarsePointCount)) >
	    QWORD(PARTICLE_MAX_EMITTER_POINTS))
	{
		GLog->Logf(NAME_Warning, TEXT("%s: %i beams of %i points are too many; none made"), GetName(), Count,
		           PMax(FinePointCount, CoarsePointCount));
		Count = 0;
	}
	UParticleEmitter::Initialize(Count);
	NumSheets = SheetCount ? SheetCount : 1;
	// Two vertices per point and two triangles per gap between points. Ten points and two sheets
	// give 40 vertices, 108 indices and 36 triangles.
	VerticesPerParticle = 2 * FinePointCount * NumSheets;
	IndicesPerParticle = (6 * FinePointCount - 6) * NumSheets;
	TrianglesPerParticle = (2 * FinePointCount - 2) * NumSheets;
	BeamData.Empty();
	CoarsePoints.Empty();
	// Sized from Particles.Num() after the base call, since the base may settle on another count
	// than the one asked for.
	BeamData.AddZeroed(Particles.Num() * FinePointCount);
	CoarsePoints.AddZeroed(Particles.Num() * CoarsePointCount);
	UpdateActorHitList();
	unguard;
}

void UBeamEmitter::PostEditChange()
{
	guard(UBeamEmitter::PostEditChange);
	UParticleEmitter::PostEditChange();
	CleanUp();
	FinePointCount = PMax(FinePointCount, 2);
	CoarsePointCount = PMax(CoarsePointCount, 2);
	Initialize(MaxParticles);
	unguard;
}

void UBeamEmitter::CleanUp()
{
	BeamData.Empty();
	CoarsePoints.Empty();
	UParticleEmitter::CleanUp();
}

void UBeamEmitter::Scale(FLOAT Factor)
{
	guard(UBeamEmitter::Scale);
	// Scales the lengths added by this class: end-point offsets, beam lengths and noise. Weights
	// and fractions have no length and stay as they are.
	UParticleEmitter::Scale(Factor);
	auto ScaleRange = [Factor](FRange& R)
	{
		R.Min *= Factor;
		R.Max *= Factor;
	};
	for (FParticleBeamEndPoint& E : EndPoints)
	{
		ScaleRange(E.Offset.X);
		ScaleRange(E.Offset.Y);
		ScaleRange(E.Offset.Z);
	}
	ScaleRange(BeamLengthRange);
	for (FRangeVector* R : {&CoarseNoiseRange, &FineNoiseRange})
	{
		ScaleRange(R->X);
		ScaleRange(R->Y);
		ScaleRange(R->Z);
	}
	unguard;
}

void UBeamEmitter::UpdateActorHitList()
{
	guard(UBeamEmitter::UpdateActorHitList);
	if (!Owner)
		return;
	HitActors.Empty();
	// Runs parallel to EndPoints: entry i is the first live actor in level order with that tag, or
	// null if there is none. Sizing it before the level test keeps the two lengths equal without a
	// level too.
	HitActors.AddZeroed(EndPoints.Num());
	if (!Owner->XLevel)
		return;
	for (INT i = 0; i < EndPoints.Num(); i++)
		for (AActor* A : Owner->XLevel->Actors)
			if (A && !A->bDeleteMe && A->Tag == EndPoints(i).ActorTag)
			{
				HitActors(i) = A;
				break;
			}
	unguard;
}

INT UBeamEmitter::ChooseEndPoint()
{
	if (TotalEndPointWeight != 0.f)
	{
		// Picks by weight along a running sum. With weights 1 and 3 and R = 2.5, the first entry
		// covers 0 to 1 and the second 1 to 4, so index 1 is returned.
		const FLOAT R = appParticleRand() * TotalEndPointWeight;
		FLOAT S = 0.f;
		for (INT i = 0; i < EndPoints.Num(); i++)
		{
			const FLOAT W = EndPoints(i).Weight;
			if (S < R && R <= S + W)
				return i;
			S += W;
		}
	}
	// Reached when the total is 0 or R falls in no interval, as an R of exactly 0 does. The first
	// entry is then used, or -1 tells the caller there is none.
	return EndPoints.Num() ? 0 : -1;
}

/*-----------------------------------------------------------------------------
    Spawning and the points of a beam.
-----------------------------------------------------------------------------*/

void UBeamEmitter::SpawnParticle(INT Index, FLOAT SpawnTime, INT Flags, INT SpawnFlags,
                                 const FVector& LocalLocationOffset)
{
	guard(UBeamEmitter::SpawnParticle);
	// Comes first because the end point is worked out from the location, velocity, lifetime and
	// size of the new particle.
	UParticleEmitter::SpawnParticle(Index, SpawnTime, Flags, SpawnFlags, LocalLocationOffset);
	if (Index < 0 || Index >= Particles.Num() || FinePerSlot() < 2 || CoarsePerSlot() < 2)
		return;
	FParticle& P = Particles(Index);
	FVector Offset(0, 0, 0), End(0, 0, 0);
	UBOOL bPinned = 0;
	if (EndPointMode == PTEP_TraceOffset && CoordinateSystem == PTCS_Relative && !TraceOffsetWarned)
	{
		GLog->Logf(TEXT("PTCS_Relative is not supported in conjunction with PTEP_TraceOffset"));
		TraceOffsetWarned = 1;
	}
	switch (EndPointMode)
	{
	case PTEP_Velocity:
		// Reaches as far as the particle would travel in its lifetime: a speed of 100 over 2
		// seconds gives 200 units.
		Offset = P.Velocity * P.Lifetime;
		break;
	case PTEP_Distance:
	case PTEP_DistanceBySize:
	{
		// The stored velocity itself becomes a unit vector, so the drawn length is in plain units.
		// A velocity close to zero is left alone, as it has no usable direction.
		if (P.Velocity.SizeSquared() >= 1e-8f)
			P.Velocity = appParticleSafeUnit(P.Velocity);
		Offset = P.Velocity * BeamLengthRange.GetRand();
		if (EndPointMode == PTEP_DistanceBySize)
			Offset *= P.Size.Y;
		break;
	}
	case PTEP_Offset:
	case PTEP_TraceOffset:
	{
		const INT Entry = ChooseEndPoint();
		if (Entry >= 0)
		{
			Offset = EndPoints(Entry).Offset.GetRand();
			End = P.Location + Offset;
			if (EndPointMode == PTEP_TraceOffset && Owner && Owner->XLevel)
			{
				FCheckResult Hit(1.f);
				// A result of 0 means something was hit. The beam then ends there, and Offset is
				// worked out again so that the points in between lead to the same place.
				if (!Owner->XLevel->SingleLineCheck(Hit, Owner, End, P.Location, 0xDF, FVector(0, 0, 0)))
				{
					End = Hit.Location;
					Offset = End - P.Location;
				}
			}
		}
		bPinned = 1;
		break;
	}
	case PTEP_Actor:
	{
		const INT Entry = ChooseEndPoint();
		AActor* A = Entry >= 0 && Entry < HitActors.Num() ? HitActors(Entry) : nullptr;
		// Destroyed targets are passed over, since HitActors isn't refreshed each time an actor
		// goes away.
		if (A && !A->bDeleteMe)
		{
			End = A->Location;
			Offset = End - P.Location;
			if (bTriggerEndActor)
				if (UFunction* F = A->FindFunction(FName(TEXT("Trigger"))))
				{
					AActorEvents::Trigger_Parms Parms{Owner, nullptr};
					appCallEvent(A, F, &Parms);
				}
		}
		bPinned = 1;
		break;
	}
	case PTEP_Absolute:
	{
		const INT Entry = ChooseEndPoint();
		if (Entry >= 0)
		{
			End = EndPoints(Entry).Offset.GetRand();
			Offset = End - P.Location;
		}
		bPinned = 1;
		break;
	}
	default:
		break;
	}
	// Without the pin the last point keeps its noise and only ends near the target; Offset still
	// leads there.
	if (bFreeEndPoint)
		bPinned = 0;
	// The trigger's script may have changed the slots.
	if (Index < Particles.Num() && FinePerSlot() >= 2 && CoarsePerSlot() >= 2)
		BuildBeam(Index, Offset, End, bPinned, GBeamBranchDepth == 0, SpawnTime);
	unguard;
}

void UBeamEmitter::BuildBeam(INT Index, const FVector& Offset, const FVector& End, UBOOL bPinned, UBOOL bBranch,
                             FLOAT SpawnTime)
{
	guard(UBeamEmitter::BuildBeam);
	// Works in two passes: N coarse points spaced evenly along Offset with noise, then M fine
	// points interpolated between them with noise of their own. End is used only when bPinned is
	// set; otherwise Offset alone gives the far end.
	const INT N = CoarsePerSlot(), M = FinePerSlot();
	if (N < 2 || M < 2 || Index < 0 || Index >= Particles.Num())
		return;
	const FParticle& P = Particles(Index);
	const FVector Start = P.Location;
	FVector* Coarse = &CoarsePoints(Index * N);
	Coarse[0] = Start;
	// Declared outside the loop on purpose: where the scale table has no entry for a point, the
	// noise of the point before is used again.
	FVector Noise(0, 0, 0);
	for (INT j = 1; j < N; j++)
	{
		if (!bUseCoarseNoiseScale)
			Noise = CoarseNoiseRange.GetRand();
		else
		{
			FVector S;
			if (BeamScaleAt(CoarseNoiseScale, FractionalPart(FLOAT(j) / FLOAT(N) * (1.f + CoarseScaleRepeats)), S))
				Noise = ScaleBy(S, FineNoiseRange.GetRand());
		}
		Coarse[j] = Start + Offset * (FLOAT(j) / FLOAT(N - 1)) + Noise;
	}
	// Overwrites the last coarse point, noise included, so the final segment heads for the exact
	// end.
	if (bPinned)
		Coarse[N - 1] = End;

	FParticleBeamData* Fine = &BeamData(Index * M);
	Fine[0].Location = Coarse[0];
	Fine[0].Fraction = 0.f;
	INT K = 1;
	// U is the distance into the current coarse segment and K the index of that segment's end.
	// With 3 coarse and 5 fine points, Step is 0.25 and Segment 0.5: the fine points fall at the
	// start, half of segment 1, its end, half of segment 2 and its end.
	const FLOAT Step = 1.f / FLOAT(M - 1), Segment = 1.f / FLOAT(N - 1);
	FLOAT U = Step;
	FVector FineNoise(0, 0, 0);
	for (INT j = 1; j < M; j++)
	{
		if (!bUseFineNoiseScale)
			FineNoise = FineNoiseRange.GetRand();
		else
		{
			FVector S;
			if (BeamScaleAt(FineNoiseScale, FractionalPart(FLOAT(j) / FLOAT(M) * (1.f + FineScaleRepeats)), S))
				FineNoise = ScaleBy(S, FineNoiseRange.GetRand());
		}
		const FLOAT A = U * FLOAT(N - 1);
		// Rounding can carry K past the last segment, in which case the last coarse point is used
		// instead of reading beyond the block.
		const FVector Base = K < N ? Coarse[K - 1] * (1.f - A) + Coarse[K] * A : Coarse[N - 1];
		Fine[j].Location = Base + FineNoise;
		Fine[j].Fraction = FLOAT(j) * Step;
		if (bBranch && bBranching && Fine[j].Fraction >= BranchPositionRange.Min &&
		    Fine[j].Fraction <= BranchPositionRange.Max)
		{
			const FLOAT Chance = BranchProbabilityRange.GetRand();
			if (appParticleRand() <= Chance && BranchEmitter >= 0)
			{
				UParticleEmitter* E = OwnerEmitter(BranchEmitter);
				// A beam doesn't branch into itself, and the target must be initialised and have
				// slots to receive the spawns.
				if (E && E != this && E->bInitialized && E->SlotCount > 0 && E->Particles.Num() > 0)
				{
					E->Owner = Owner;
					// Capped at the slot count, so one branching doesn't go round the target's
					// slots more than once.
					const INT Amount = PClamp(appTrunc(BranchSpawnAmountRange.GetRand()), 0, E->SlotCount);
					// Copied out before spawning, because the spawn may move the arrays that Fine
					// and P point into.
					const FVector At = Fine[j].Location;
					const FLOAT Time = P.Time, Lifetime = P.Lifetime;
					GBeamBranchDepth++;
					for (INT n = 0; n < Amount && E->Particles.Num() > 0; n++)
					{
						const INT Slot = E->NextSlot >= 0 && E->NextSlot < E->Particles.Num() ? E->NextSlot : 0;
						E->SpawnParticle(Slot, SpawnTime, 0, 3, At);
						if (bBranchInheritsLifetime && Slot < E->Particles.Num())
						{
							E->Particles(Slot).Time = Time;
							E->Particles(Slot).Lifetime = Lifetime;
						}
						E->UsedSlots = PMax(E->UsedSlots, Slot + 1);
						// Slots are used in a ring: with 10 slots, slot 9 is followed by 0, which
						// replaces whatever is still there.
						E->NextSlot = E->SlotCount > 0 ? (Slot + 1) % E->SlotCount : 0;
					}
					GBeamBranchDepth--;
				}
			}
			// The branch may have grown or emptied our own arrays.
			if (Index >= Particles.Num() || FinePerSlot() != M || CoarsePerSlot() != N)
				return;
			// Fetched again because the old pointers are no longer valid if the arrays were
			// reallocated.
			Fine = &BeamData(Index * M);
			Coarse = &CoarsePoints(Index * N);
		}
		U += Step;
		// The strict comparison keeps a point that falls exactly on a coarse point in the segment
		// it ends.
		if (U > Segment)
		{
			U -= Segment;
			K++;
		}
	}
	// The fine noise was also added to the last point, so it is set once more to meet End exactly.
	if (bPinned)
		Fine[M - 1].Location = End;
	unguard;
}

INT UBeamEmitter::UpdateParticles(FLOAT DeltaTime)
{
	guard(UBeamEmitter::UpdateParticles);
	// ChooseEndPoint reads this total, so it is brought up to date before the base update runs.
	TotalEndPointWeight = 0.f;
	for (const FParticleBeamEndPoint& E : EndPoints)
		TotalEndPointWeight += E.Weight;
	if (HitActors.Num() != EndPoints.Num())
		UpdateActorHitList();
	if (!Owner)
		return 0;
	// Keeps the index inside the owner's list. An empty list gives -1, which turns branching off.
	if (BranchEmitter >= 0)
		BranchEmitter = PMin(BranchEmitter, Owner->Emitters.Num() - 1);
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);
	DynamicNoiseTime += DeltaTime;
	// In this mode the length depends on the particle's size, so beams are rebuilt after the base
	// update.
	if (EndPointMode == PTEP_DistanceBySize)
		UpdateBeamLength(DeltaTime);
	FBox Box(0);
	const INT M = FinePerSlot();
	const INT Used = PMin(UsedSlots, Particles.Num());
	// Only the two ends of each active beam enter the box; the margin below allows for the noise
	// between them.
	for (INT i = 0; i < Used && M >= 2; i++)
		if (Particles(i).Flags & PF_Active)
			for (const FVector& L : {BeamData(i * M).Location, BeamData(i * M + M - 1).Location})
				if (appIsFinite(L))
					Box += L;
	auto Widest = [](const FRangeVector& R) { return PMax(RangeWidth(R.X), PMax(RangeWidth(R.Y), RangeWidth(R.Z))); };
	// With a peak factor of 1, a largest size of 10 and noise widths of 4 and 6, the box grows by
	// 100 on each side. A margin that isn't finite is left out.
	const FLOAT E = PeakSizeFactor * PMax(InitialSizeRange.X.Min, InitialSizeRange.X.Max) *
	                (Widest(FineNoiseRange) + Widest(CoarseNoiseRange));
	if (appIsFinite(E))
	{
		Box.Min -= FVector(E, E, E);
		Box.Max += FVector(E, E, E);
	}
	// Marked valid even when no beam added a point, so the box is then just the margin around the
	// origin.
	Box.IsValid = 1;
	BoundingBox = Box;
	return Live;
	unguard;
}

// Draws a new length for each active beam at each update, so the beams flicker unless the range
// has no width. They are built without pin or branching: End is ignored and no particles are
// spawned.
void UBeamEmitter::UpdateBeamLength(FLOAT /*DeltaTime*/)
{
	guard(UBeamEmitter::UpdateBeamLength);
	const INT Used = PMin(UsedSlots, Particles.Num());
	for (INT i = 0; i < Used; i++)
	{
		FParticle& P = Particles(i);
		if (!(P.Flags & PF_Active))
			continue;
		if (P.Velocity.SizeSquared() >= 1e-8f)
			P.Velocity = appParticleSafeUnit(P.Velocity);
		const FLOAT L = BeamLengthRange.GetRand();
		BuildBeam(i, P.Velocity * L * P.Size.Y, FVector(0, 0, 0), 0, 0, 0.f);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Drawing.
-----------------------------------------------------------------------------*/

INT UBeamEmitter::RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                                  FRenderInterface* RI)
{
	guard(UBeamEmitter::RenderParticles);
	UParticleEmitter::RenderParticles(DynActor, SceneNode, Lights, RI);
	if (!Texture || !RI)
		return 0;
	const UBOOL bRelative = CoordinateSystem == PTCS_Relative && Owner;
	FVector Camera = SceneNode ? SceneNode->ViewLocation : FVector(0, 0, 0);
	// Relative beams are kept in the owner's space, so the camera is brought there before the
	// strips are turned towards it. The owner's matrix set below takes the finished vertices back
	// to the world.
	if (bRelative)
		Camera = appParticleUnrotate(Camera - Owner->Location, Owner->Rotation);
	const INT F = FinePerSlot(), Sheets = SheetsDrawn();
	const INT PerParticle = 2 * F * Sheets;
	// Runs of whole beams whose vertices 16-bit indices reach.
	const INT RunLength = F >= 2 ? PMax(1, INT(PARTICLE_MAX_DRAW_VERTICES) / PerParticle) : 1;
	// One draw's worth of whole beams. Indices count from the start of the run, which keeps them
	// within 16 bits.
	struct FRun
	{
		FParticleVertexStream<FBeamVertex> Stream;
		FParticleIndexBuffer Indices;
		INT Count = 0;
	};
	const INT Used = PMin(UsedSlots, Particles.Num());
	INT Active = 0;
	for (INT i = 0; i < Used; i++)
		Active += (Particles(i).Flags & PF_Active) != 0;
	// Reserved whole: the runs never move.
	std::vector<FRun> Runs;
	// Rounds up: 10 active beams in runs of 4 need 3. A new run is opened only when the last is
	// full, so the reserve is enough.
	Runs.reserve(size_t((Active + RunLength - 1) / RunLength));
	INT Total = 0;
	for (INT i = 0; i < Used && F >= 2; i++)
	{
		const FParticle& P = Particles(i);
		if (!(P.Flags & PF_Active))
			continue;
		if (Runs.empty() || Runs.back().Count == RunLength)
		{
			Runs.emplace_back();
			Runs.back().Stream.Vertices.Empty(RunLength * PerParticle);
			Runs.back().Indices.Indices.Empty(RunLength * (6 * F - 6) * Sheets);
		}
		FRun& Run = Runs.back();
		const FColor Color = appDeviceOrderColor(P.Color);
		// Render-time noise: whole periods of the shared noise time.
		const FLOAT Period = DynamicNoisePeriodRange.GetRand();
		INT Steps = 1;
		if (Period != 0.f)
		{
			// Counts the whole periods that have passed and leaves the remainder for later: 0.35
			// with a period of 0.1 gives 3 steps and keeps 0.05. A period of 0 means one step per
			// draw.
			Steps = PClamp(appTrunc(DynamicNoiseTime / Period), -INT(PARTICLE_MAX_NOISE_STEPS),
			               INT(PARTICLE_MAX_NOISE_STEPS));
			DynamicNoiseTime = std::fmod(DynamicNoiseTime, Period);
			if (!std::isfinite(DynamicNoiseTime))
				DynamicNoiseTime = 0.f;
		}
		FParticleBeamData* Points = &BeamData(i * F);
		const INT Block = Run.Count * PerParticle;
		for (INT s = 0; s < Sheets; s++)
		{
			// A made-up point before the first, mirrored from the second, so that the first
			// direction equals that of the first segment.
			FVector Previous = Points[0].Location * 2.f - Points[1].Location;
			for (INT j = 0; j < F; j++)
			{
				FVector& Point = Points[j].Location;
				// Both bounds are exclusive: with 10 points, a range of 0 to 9 moves points 1 to 8
				// and holds the ends. Point refers into BeamData, so the moves add up from draw to
				// draw.
				if (Steps != 0 && FLOAT(j) > DynamicNoisePointRange.Min && FLOAT(j) < DynamicNoisePointRange.Max)
				{
					const FVector Moved = Point + DynamicNoiseRange.GetRand() * FLOAT(Steps);
					if (appIsFinite(Moved))
						Point = Moved;
				}
				const FVector D = Point - Previous;
				const FVector C = Previous - Camera;
				// Perpendicular to both the beam and the line of sight, so the strip shows its
				// full width to the camera.
				FVector Side = D ^ C;
				if (Side.SizeSquared() >= 1e-8f)
					Side = Side.SafeNormal();
				if (s > 0)
				{
					FVector Axis = D;
					if (Axis.SizeSquared() >= 1e-8f)
						Axis = Axis.SafeNormal();
					// Spreads the sheets over half a turn (32768 units), since a flat strip looks
					// the same after that. With two sheets the second stands at 16384, a right
					// angle.
					Side = appParticleRotateAbout(Side, Axis, s * (32768 / Sheets));
				}
				Side *= P.Size.X;
				const FLOAT U = Points[j].Fraction * TextureUScale;
				new (Run.Stream.Vertices) FBeamVertex{Point + Side, Color, U, 0.f};
				new (Run.Stream.Vertices) FBeamVertex{Point - Side, Color, U, TextureVScale};
				Previous = Point;
			}
		}
		for (INT s = 0; s < Sheets; s++)
			for (INT k = 0; k < F - 1; k++)
			{
				// First vertex of the quad between points k and k + 1. For 10 points, sheet 1 of
				// the run's first beam starts at vertex 20. k stops one short of the last point,
				// so sheets aren't joined to each other.
				const INT B = 2 * (s * F + k) + Block;
				for (INT Offset : {0, 1, 2, 1, 3, 2})
					Run.Indices.Indices.AddItem(_WORD(B + Offset));
			}
		Run.Count++;
		Total++;
	}
	RI->SetTransform(TT_LocalToWorld, bRelative ? appParticleOwnerMatrix(Owner) : FMatrix::Identity);
	// Fills the owner's ParticleMaterial, so it has to succeed before that material is set below.
	if (Total == 0 || !Owner || !appFillParticleMaterial(this, SceneNode, bBlendSubImages && !bRandomSubImage))
		return 0;
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetMaterial(Owner->ParticleMaterial, nullptr, nullptr, nullptr);
	const INT IndicesPer = (6 * F - 6) * Sheets, TrianglesPer = (2 * F - 2) * Sheets;
	for (FRun& Run : Runs)
	{
		const INT First = RI->SetDynamicStream(VS_FixedFunction, &Run.Stream);
		const INT FirstIndex = RI->SetDynamicIndexBuffer(&Run.Indices, First);
		for (INT s = 0; s < Sheets; s++)
			RI->DrawPrimitive(PT_TriangleList, FirstIndex + (Run.Count * IndicesPer / Sheets) * s,
			                  Run.Count * TrianglesPer / Sheets, 0, Run.Count * PerParticle - 1);
	}
	return Total;
	unguard;
}
