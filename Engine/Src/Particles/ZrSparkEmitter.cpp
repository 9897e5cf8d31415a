// The spark emitter: the spawn-time record of each spark, its segment
// count, and the line segments drawn along its spawn-time path.
#include "ZrParticlesPrivate.h"

// Draws sparks as chains of line segments along a curve fixed at spawn, not at the simulated
// positions. Initialize sizes SparkData in step with Particles, SpawnParticle stores the start
// values, and RenderParticles counts the live sparks and gives the device a stream whose
// GetStreamData calls back into FillVertices. Counting and filling walk the same slots with the
// same segment count, so the buffer size and the draw call agree.
IMPLEMENT_CLASS(USparkEmitter)

namespace
{
// The segments SegmentCountRange asks for: the larger bound, at least 2,
// at most PARTICLE_MAX_POINTS.
INT SparkSegments(const FRange& R)
{
	// Bounds of 3 and 7.9 give 7 segments. The constant 2 stands second because PMax returns its
	// second argument when a comparison with NaN fails, so bounds of 5 and NaN end as 2.
	const FLOAT Top = PMax(PMax(R.Min, R.Max), 2.f);
	return PClamp(appTrunc(Top), 2, INT(PARTICLE_MAX_POINTS));
}
} // namespace

void USparkEmitter::Initialize(INT MaxParticles)
{
	guard(USparkEmitter::Initialize);
	const INT Segments = SparkSegments(SegmentCountRange);
	INT Count = MaxParticles;
	// The product is taken in 64 bits so that large settings cannot wrap below the limit. Past the
	// limit the base class is still initialized, with a count of zero.
	if (QWORD(ClampSlotCount(Count)) * QWORD(Segments) > QWORD(PARTICLE_MAX_EMITTER_POINTS))
	{
		GLog->Logf(NAME_Warning, TEXT("%s: %i sparks of %i segments are too many; none made"), GetName(), Count,
		           Segments);
		Count = 0;
	}
	UParticleEmitter::Initialize(Count);
	SparkData.Empty();
	// Sized by what the base class allocated, not by Count, so that one index serves both arrays.
	SparkData.AddZeroed(Particles.Num());
	NumSegments = Segments;
	VerticesPerSpark = 2 * NumSegments;
	LinesPerSpark = NumSegments;
	unguard;
}

void USparkEmitter::PostEditChange()
{
	guard(USparkEmitter::PostEditChange);
	UParticleEmitter::PostEditChange();
	CleanUp();
	Initialize(MaxParticles);
	unguard;
}

void USparkEmitter::CleanUp()
{
	UParticleEmitter::CleanUp();
	SparkData.Empty();
}

INT USparkEmitter::SegmentCount() const
{
	// Stream size, vertex layout and line count all come through here, so a NumSegments out of
	// range, such as 0, reads as the same 2 in each.
	return PClamp(NumSegments, 2, INT(PARTICLE_MAX_POINTS));
}

void USparkEmitter::SpawnParticle(INT Index, FLOAT SpawnTime, INT Flags, INT SpawnFlags,
                                  const FVector& LocalLocationOffset)
{
	guard(USparkEmitter::SpawnParticle);
	UParticleEmitter::SpawnParticle(Index, SpawnTime, Flags, SpawnFlags, LocalLocationOffset);
	if (Index < 0 || Index >= SparkData.Num() || Index >= Particles.Num())
		return;
	FParticleSparkData& S = SparkData(Index);
	S.VisibleDelay = VisibleDelayRange.GetRand();
	S.SegmentInterval = SegmentIntervalRange.GetRand();
	// Read after the base spawn has run. FillVertices computes the curve from these copies, so
	// later changes to the particle's Location or Velocity do not bend it.
	S.StartLocation = Particles(Index).Location;
	S.StartVelocity = Particles(Index).Velocity;
	unguard;
}

INT USparkEmitter::UpdateParticles(FLOAT DeltaTime)
{
	guard(USparkEmitter::UpdateParticles);
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);
	if (BoundingBox.IsValid && appIsFinite(PeakSizeFactor))
		BoundingBox = BoundingBox.ExpandBy(PeakSizeFactor);
	return Live;
	unguard;
}

INT USparkEmitter::RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                                   FRenderInterface* RI)
{
	guard(USparkEmitter::RenderParticles);
	UParticleEmitter::RenderParticles(DynActor, SceneNode, Lights, RI);
	if (!Texture)
		return 0;
	INT Live = 0;
	const INT Used = PMin(PMin(UsedSlots, Particles.Num()), SparkData.Num());
	for (INT i = 0; i < Used; i++)
		Live += (Particles(i).Flags & PF_Active) != 0;
	if (Live == 0 || !Owner || !RI)
		return 0;
	FSparkVertexStream Stream;
	Stream.Emitter = this;
	Stream.NumParticles = Live;
	Stream.NumVertices = Live * 2 * SegmentCount();
	RI->SetTransform(TT_LocalToWorld, CoordinateSystem == PTCS_Relative ? appParticleOwnerMatrix(Owner) : FMatrix::Identity);
	if (!appFillParticleMaterial(this, SceneNode, 0))
		return 0;
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetMaterial(Owner->ParticleMaterial, nullptr, nullptr, nullptr);
	const INT First = RI->SetDynamicStream(VS_FixedFunction, &Stream);
	RI->SetIndexBuffer(nullptr, 0);
	RI->DrawPrimitive(PT_LineList, First, Live * SegmentCount(), -1, -1);
	return Live;
	unguard;
}

void FSparkVertexStream::GetStreamData(void* Dest)
{
	if (Emitter)
		Emitter->FillVertices(static_cast<FSparkVertex*>(Dest), NumParticles);
}

void USparkEmitter::FillVertices(FSparkVertex* Dest, INT NumParticles)
{
	guard(USparkEmitter::FillVertices);
	const INT Segments = SegmentCount();
	const INT Used = PMin(PMin(UsedSlots, Particles.Num()), SparkData.Num());
	INT Written = 0;
	for (INT i = 0; i < Used && Written < NumParticles; i++)
	{
		const FParticle& P = Particles(i);
		if (!(P.Flags & PF_Active))
			continue;
		const FParticleSparkData& S = SparkData(i);
		const FColor C = appDeviceOrderColor(P.Color);
		FSparkVertex* V = Dest + SIZE_T(Written) * 2 * Segments;
		// The acceleration term is a t^2 (not halved).
		auto At = [&](FLOAT T) { return S.StartLocation + S.StartVelocity * T + Acceleration * (T * T); };
		for (INT j = 0; j < Segments; j++)
		{
			// Segments run back in time from the spark's age and stop at its birth. At age 0.25
			// with an interval of 0.1 they span 0.25 to 0.15, 0.15 to 0.05 and 0.05 to 0; further
			// ones collapse to a point at StartLocation.
			const FLOAT T0 = PMax(0.f, P.Time - FLOAT(j) * S.SegmentInterval);
			const FLOAT T1 = PMax(0.f, P.Time - FLOAT(j + 1) * S.SegmentInterval);
			const FLOAT Row = FLOAT(j) / FLOAT(Segments);
			V[2 * j] = {At(T0), C, 0.f, Row};
			V[2 * j + 1] = {At(T1), C, 1.f, Row};
		}
		Written++;
	}
	// The stream's size was fixed from the earlier live count, so if fewer sparks are active now
	// the tail is zeroed instead of left with whatever the buffer held.
	if (Written < NumParticles)
		appMemzero(Dest + SIZE_T(Written) * 2 * Segments,
		           SIZE_T(NumParticles - Written) * 2 * Segments * sizeof(FSparkVertex));
	unguard;
}
