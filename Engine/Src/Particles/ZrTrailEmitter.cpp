// The trail emitter: the ring of points each particle drops behind it,
// their expiry and shading, the strips drawn from them in runs that 16-bit
// indices reach, and the script native ResetTrail.
#include "ZrParticlesPrivate.h"

#include <cmath>

// Keeps a ring of past positions for each particle slot and draws each ring as one ribbon or two
// crossed ones. SpawnParticle starts a ring with two points, UpdateParticle expires old points,
// adds new ones by distance and shades them, and RenderParticles submits runs of trails through a
// vertex stream and an index buffer. TrailInfo holds the head index and point count that these
// steps share. Drawing takes its counts from DrawnPoints so that the vertices and the indices
// match.
IMPLEMENT_CLASS(UTrailEmitter)

namespace
{
// Stamps and expiry tests both use this clock. Without a level it stands at 0, so a stamp of 0 +
// PointLife is never in the past and points do not expire.
DOUBLE TrailLevelTime(const UParticleEmitter* E)
{
	return E->Owner && E->Owner->Level ? DOUBLE(E->Owner->Level->TimeSeconds) : 0.0;
}

// The counts a package may hold, as an edit leaves them.
void ClampTrailSettings(UTrailEmitter* E)
{
	E->TrailPointLimit = PClamp(E->TrailPointLimit, 3, INT(PARTICLE_MAX_POINTS));
	// The negated comparison also catches NaN, for which a plain test against the minimum would be
	// false.
	if (!(E->PointSpacing >= 2.f))
		E->PointSpacing = 2.f;
	if (!(E->PointLife >= 0.f))
		E->PointLife = 0.f;
}
} // namespace

void UTrailEmitter::Initialize(INT MaxParticles)
{
	guard(UTrailEmitter::Initialize);
	// A ring of fewer than three points would be written past its end.
	ClampTrailSettings(this);
	INT Count = MaxParticles;
	if (QWORD(ClampSlotCount(Count)) * QWORD(TrailPointLimit) > QWORD(PARTICLE_MAX_EMITTER_POINTS))
	{
		GLog->Logf(NAME_Warning, TEXT("%s: %i trails of %i points are too many; none made"), GetName(), Count,
		           TrailPointLimit);
		Count = 0;
	}
	UParticleEmitter::Initialize(Count);
	TrailData.Empty();
	TrailInfo.Empty();
	// The rings lie end to end: with a limit of 10, slot 2 owns entries 20 to 29.
	TrailData.AddZeroed(Particles.Num() * TrailPointLimit);
	TrailInfo.AddZeroed(Particles.Num());
	unguard;
}

void UTrailEmitter::PostEditChange()
{
	guard(UTrailEmitter::PostEditChange);
	UParticleEmitter::PostEditChange();
	ClampTrailSettings(this);
	CleanUp();
	Initialize(MaxParticles);
	unguard;
}

void UTrailEmitter::CleanUp()
{
	UParticleEmitter::CleanUp();
	TrailData.Empty();
	TrailInfo.Empty();
}

// Derived from the allocated arrays, not from TrailPointLimit, so a limit changed after Initialize
// cannot move the ring boundaries. With no rings it is 0.
INT UTrailEmitter::RingSize() const
{
	return TrailInfo.Num() > 0 ? TrailData.Num() / TrailInfo.Num() : 0;
}

// Sizing, vertices and indices must all use this one count. An inactive slot or a single point
// gives 0, since a strip needs two points.
INT UTrailEmitter::DrawnPoints(INT Slot) const
{
	if (Slot < 0 || Slot >= TrailInfo.Num() || Slot >= Particles.Num() || !(Particles(Slot).Flags & PF_Active))
		return 0;
	const INT N = PMin(TrailInfo(Slot).NumPoints, RingSize());
	return N > 1 ? N : 0;
}

// Shade mode 1 dims a point once, when it is written. Draw styles that work through alpha scale
// only the alpha; the others scale the colour channels.
FColor UTrailEmitter::SetInitialPointColor(FColor Color)
{
	if (ShadeMode == 1)
	{
		const FLOAT R = appParticleRand();
		if (DrawStyle == PTDS_AlphaBlend || DrawStyle == PTDS_Modulated || DrawStyle == PTDS_AlphaModulate)
			Color.A = appTruncByte(FLOAT(Color.A) * R);
		else
		{
			Color.R = appTruncByte(FLOAT(Color.R) * R);
			Color.G = appTruncByte(FLOAT(Color.G) * R);
			Color.B = appTruncByte(FLOAT(Color.B) * R);
		}
	}
	return Color;
}

void UTrailEmitter::SpawnParticle(INT Index, FLOAT SpawnTime, INT Flags, INT SpawnFlags,
                                  const FVector& LocalLocationOffset)
{
	guard(UTrailEmitter::SpawnParticle);
	UParticleEmitter::SpawnParticle(Index, SpawnTime, Flags, SpawnFlags, LocalLocationOffset);
	const INT M = RingSize();
	if (Index < 0 || Index >= TrailInfo.Num() || Index >= Particles.Num() || M < 2)
		return;
	const FParticle& P = Particles(Index);
	FParticleTrailInfo& Info = TrailInfo(Index);
	if (OwnerMotionMode == 1 && Owner)
		Info.LastOwnerLocation = Owner->Location;
	// Point 0 is the fixed start and point 1 the head, which later updates move. Both begin at the
	// particle, and resetting the count drops the trail of the slot's previous particle.
	Info.TrailIndex = 1;
	Info.NumPoints = 2;
	Info.LastLocation = P.Location;
	const DOUBLE Expiry = TrailLevelTime(this) + PointLife;
	for (INT k = 0; k < 2; k++)
	{
		FParticleTrailData& D = TrailData(Index * M + k);
		D.Location = P.Location;
		D.Color = SetInitialPointColor(P.Color);
		D.Size = P.Size.X;
		D.Time = Expiry;
	}
	unguard;
}

INT UTrailEmitter::UpdateParticles(FLOAT DeltaTime)
{
	guard(UTrailEmitter::UpdateParticles);
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);
	if (BoundingBox.IsValid && appIsFinite(PeakSizeFactor))
		BoundingBox = BoundingBox.ExpandBy(PeakSizeFactor);
	return Live;
	unguard;
}

void UTrailEmitter::UpdateParticle(FLOAT /*DeltaTime*/, INT Index)
{
	guard(UTrailEmitter::UpdateParticle);
	const INT M = RingSize();
	if (Index < 0 || Index >= TrailInfo.Num() || Index >= Particles.Num() || M < 3)
		return;
	FParticle& P = Particles(Index);
	FParticleTrailInfo& Info = TrailInfo(Index);
	FParticleTrailData* Ring = &TrailData(Index * M);
	const DOUBLE Now = TrailLevelTime(this);
	// The double remainder brings a negative index into the ring as well: -1 in a ring of 10
	// becomes 9.
	INT H = ((Info.TrailIndex % M) + M) % M;
	INT N = PClamp(Info.NumPoints, 2, M);
	// The particle is carried along by the distance its owner has moved since the last update.
	if (OwnerMotionMode == 1 && Owner)
	{
		P.Location += Owner->Location - Info.LastOwnerLocation;
		Info.LastOwnerLocation = Owner->Location;
	}
	// On a kill request the trail is first left to shorten; at two points the particle's age is
	// pushed past its lifetime.
	if (KillRequested && N == 2)
		P.Time = P.Lifetime + 1.f;
	// The tail lies N - 1 entries behind the head. In a ring of 10 with the head at 1 and 4 points
	// it is entry 8. Expiry only lowers N, and two points are kept for the strip.
	if (PointLife > 0.f)
		while (N > 2 && Ring[((H - N + 1) % M + M) % M].Time < Now)
			N--;
	auto NewPoint = [&](const FVector& At)
	{
		FParticleTrailData& D = Ring[H];
		D.Location = At;
		D.Color = SetInitialPointColor(P.Color);
		D.Size = P.Size.X;
		D.Time = Now + PointLife;
	};
	const FVector L0 = Info.LastLocation;
	const FVector Delta = P.Location - L0;
	const FLOAT D = Delta.Size();
	const FLOAT T = PointSpacing;
	// Spacing is measured from the last fixed point, not from the last update. With a spacing of
	// 10 and a distance of 15 the old head is fixed at 10, and the new head, first put at 20, is
	// moved to 15 further down.
	if (!KillRequested && std::isfinite(D) && D >= T)
	{
		const FVector U = D > 0.f ? Delta / D : FVector(0, 0, 0);
		// (a) the head becomes the first fixed point.
		Ring[H].Location = L0 + U * T;
		Info.LastLocation = Ring[H].Location;
		// (b) the next point at twice the spacing.
		H = (H + 1) % M;
		N = PMin(N + 1, M);
		NewPoint(L0 + U * (2.f * T));
		// (c) every further multiple from 2T on. At most M of them are
		// written: the ring would overwrite the earlier ones, which only
		// move the head along. A spacing of 0 or less would never end.
		const DOUBLE Steps = T > 0.f ? std::floor(DOUBLE(D) / DOUBLE(T)) - 1.0 : DOUBLE(M);
		DOUBLE Skip = 0.0;
		INT Write = INT(PMin(Steps, DOUBLE(M)));
		if (T > 0.f && Steps > DOUBLE(M))
		{
			Skip = Steps - DOUBLE(M);
			// The head advances by the skipped steps modulo the ring size, so the points land in
			// the entries they would have reached step by step. For a ring of 10 and 25 steps, 15
			// are skipped, the head moves by 5 and ten are written.
			H = INT(DOUBLE(H) + std::fmod(Skip, DOUBLE(M))) % M;
			N = M;
		}
		for (INT s = 0; s < Write; s++)
		{
			const FLOAT Dist = FLOAT((2.0 + Skip + s) * DOUBLE(T));
			H = (H + 1) % M;
			N = PMin(N + 1, M);
			NewPoint(L0 + U * Dist);
			Info.LastLocation = Ring[H].Location;
		}
	}
	// The head is rewritten in place at the particle, which also renews its expiry time, so the
	// ribbon stays attached while no kill is requested.
	if (!KillRequested)
		NewPoint(P.Location);
	Info.TrailIndex = H;
	Info.NumPoints = N;
	// The ring reaches back to where the particle has been, so its points have to widen the box
	// too; one that is not finite is passed over.
	for (INT k = 0; k < N; k++)
	{
		const FVector& L = Ring[((H - k) % M + M) % M].Location;
		if (!appIsFinite(L))
			continue;
		if (BoundingBox.IsValid)
			BoundingBox += L;
		else
			BoundingBox = FBox(L, L);
	}
	// Shading starts from the particle's colour, not the point's, so repeated updates do not
	// darken a point further and further. Mode 3 fades along the trail: four points get 1, 0.75,
	// 0.5 and 0.25 from head to tail. Mode 4 uses the share of life left.
	if (ShadeMode >= 2 && DrawStyle != PTDS_Regular && N > 0)
	{
		FLOAT F = 1.f;
		for (INT k = N; k >= 1; k--)
		{
			FParticleTrailData& Pt = Ring[((H - (N - k)) % M + M) % M];
			if (ShadeMode == 2)
				F = appParticleRand();
			else if (ShadeMode == 3)
				F = 1.f - FLOAT(N - k) / FLOAT(N);
			else if (ShadeMode == 4 && PointLife > 0.f)
				F = FLOAT((Pt.Time - Now) / PointLife);
			if (DrawStyle == PTDS_AlphaBlend || DrawStyle == PTDS_Modulated || DrawStyle == PTDS_AlphaModulate)
				Pt.Color.A = appTruncByte(FLOAT(P.Color.A) * F);
			else
			{
				Pt.Color.R = appTruncByte(FLOAT(P.Color.R) * F);
				Pt.Color.G = appTruncByte(FLOAT(P.Color.G) * F);
				Pt.Color.B = appTruncByte(FLOAT(P.Color.B) * F);
			}
		}
	}
	unguard;
}

// The points stay in their rings; clearing the active flag is enough for DrawnPoints to report 0.
void UTrailEmitter::ResetTrail()
{
	const INT Used = PMin(UsedSlots, Particles.Num());
	for (INT i = 0; i < Used; i++)
		Particles(i).Flags &= ~PF_Active;
	UsedSlots = 0;
	bFinished = 0;
	bUpdatedSinceDraw = 0;
}

void UTrailEmitter::execResetTrail(FFrame& Stack, void* /*Result*/)
{
	// The script call's parameter list has to be read to its end before the native does its work.
	P_FINISH;
	ResetTrail();
}

INT UTrailEmitter::RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                                   FRenderInterface* RI)
{
	guard(UTrailEmitter::RenderParticles);
	UParticleEmitter::RenderParticles(DynActor, SceneNode, Lights, RI);
	if (!Texture || !Owner || !RI)
		return 0;
	const INT Sheets = bCrossedStrips ? 2 : 1;
	const INT Used = PMin(UsedSlots, TrailInfo.Num());
	INT Drawn = 0;
	for (INT i = 0; i < Used; i++)
		Drawn += DrawnPoints(i) > 0;
	if (Drawn == 0)
		return 0;
	// Trail points are world positions, whatever the coordinate system.
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	if (!appFillParticleMaterial(this, SceneNode, 0))
		return 0;
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetMaterial(Owner->ParticleMaterial, nullptr, nullptr, nullptr);
	const FVector ViewOrigin = SceneNode ? SceneNode->ViewLocation : FVector(0, 0, 0);
	// Runs of whole trails whose vertices 16-bit indices reach, each with
	// its own stream and index list.
	for (INT First = 0; First < Used;)
	{
		INT End = First, Vertices = 0, Triangles = 0;
		for (; End < Used; End++)
		{
			const INT N = DrawnPoints(End);
			if (N == 0)
				continue;
			// A trail is not split between runs: one that no longer fits opens the next. A single
			// trail must fit the limit by itself, or First would not advance. Five points in two
			// sheets take 20 vertices and 16 triangles.
			if (Vertices + 2 * N * Sheets > PARTICLE_MAX_DRAW_VERTICES)
				break;
			Vertices += 2 * N * Sheets;
			Triangles += (2 * N - 2) * Sheets;
		}
		if (Vertices > 0)
		{
			FTrailVertexStream Stream;
			Stream.Emitter = this;
			Stream.NumVertices = Vertices;
			Stream.FirstSlot = First;
			Stream.EndSlot = End;
			Stream.ViewOrigin = ViewOrigin;
			FTrailIndexBuffer Indices;
			Indices.Emitter = this;
			Indices.NumIndices = Triangles * 3;
			Indices.FirstSlot = First;
			Indices.EndSlot = End;
			// Indices count from 0 within a run, so the index buffer is given the position where
			// this run's vertices begin.
			const INT Base = RI->SetDynamicStream(VS_FixedFunction, &Stream);
			const INT FirstIndex = RI->SetDynamicIndexBuffer(&Indices, Base);
			RI->DrawPrimitive(PT_TriangleList, FirstIndex, Triangles, 0, Vertices - 1);
		}
		First = End;
	}
	return Drawn;
	unguard;
}

void FTrailVertexStream::GetStreamData(void* Dest)
{
	if (Emitter)
		Emitter->FillVertices(static_cast<FTrailVertex*>(Dest), FirstSlot, EndSlot, ViewOrigin);
}

void FTrailIndexBuffer::GetContents(void* Data)
{
	if (Emitter)
		Emitter->FillIndices(static_cast<_WORD*>(Data), FirstSlot, EndSlot);
}

void UTrailEmitter::FillVertices(FTrailVertex* Dest, INT First, INT End, const FVector& ViewOrigin)
{
	guard(UTrailEmitter::FillVertices);
	const INT M = RingSize();
	const INT Sheets = bCrossedStrips ? 2 : 1;
	for (INT i = First; i < End; i++)
	{
		const INT N = DrawnPoints(i);
		if (N == 0)
			continue;
		const FParticleTrailInfo& Info = TrailInfo(i);
		const FParticleTrailData* Ring = &TrailData(i * M);
		const INT H = ((Info.TrailIndex % M) + M) % M;
		auto Point = [&](INT k) -> const FParticleTrailData& { return Ring[((H - k) % M + M) % M]; };
		for (INT Sheet = 0; Sheet < Sheets; Sheet++)
			for (INT k = 0; k < N; k++)
			{
				const FParticleTrailData& Pt = Point(k);
				// Direction along the trail: the difference between both neighbours inside it, and
				// the single adjoining segment at the ends. DrawnPoints guarantees at least two
				// points, so Point(1) exists.
				FVector Dk;
				if (k == 0)
					Dk = Point(1).Location - Point(0).Location;
				else if (k == N - 1)
					Dk = Point(N - 1).Location - Point(N - 2).Location;
				else
					Dk = (Point(k + 1).Location - Point(k - 1).Location) * 0.5f;
				Dk = appParticleSafeUnit(Dk);
				// S is horizontal and at right angles to the trail. The second crossed sheet turns
				// it a quarter turn, 16384, about the trail. A single ribbon turns it by
				// TwistToCamera times the cosine between S and the line of sight, so not at all
				// when S is square to the view.
				const FVector S = appParticleSafeUnit(FVector(-Dk.Y, Dk.X, 0.f));
				const FVector C = appParticleSafeUnit(Pt.Location - ViewOrigin);
				FVector W;
				if (bCrossedStrips)
					W = Sheet == 0 ? S : appParticleSafeUnit(appParticleRotateAbout(S, Dk, 16384));
				else
					W = appParticleSafeUnit(appParticleRotateAbout(S, Dk, appTrunc(FLOAT(TwistToCamera) * (S | C))));
				const FColor Color = appDeviceOrderColor(Pt.Color);
				const FLOAT U = FLOAT(k) / FLOAT(N);
				*Dest++ = {Pt.Location + W * Pt.Size, Color, U, 1.f};
				*Dest++ = {Pt.Location - W * Pt.Size, Color, U, 0.f};
			}
	}
	unguard;
}

void UTrailEmitter::FillIndices(_WORD* Dest, INT First, INT End)
{
	guard(UTrailEmitter::FillIndices);
	const INT Sheets = bCrossedStrips ? 2 : 1;
	// Counts point pairs, not vertices: pair V owns vertices 2V and 2V + 1, in the order
	// FillVertices writes them. Slots and sheets must be walked in that same order.
	DWORD V = 0;
	for (INT i = First; i < End; i++)
	{
		const INT N = DrawnPoints(i);
		if (N == 0)
			continue;
		for (INT Sheet = 0; Sheet < Sheets; Sheet++)
		{
			for (INT k = 0; k < N - 1; k++, V++)
			{
				*Dest++ = _WORD(2 * V);
				*Dest++ = _WORD(2 * V + 1);
				*Dest++ = _WORD(2 * V + 2);
				*Dest++ = _WORD(2 * V + 2);
				*Dest++ = _WORD(2 * V + 1);
				*Dest++ = _WORD(2 * V + 3);
			}
			// Steps over the strip's last pair so that no triangle joins two strips. Two points
			// give 0 1 2 and 2 1 3, and the next strip starts at vertex 4.
			V++;
		}
	}
	unguard;
}

namespace
{
const FNativeTableRow GEngineUTrailEmitterNatives[] = {
    {TEXT("intUTrailEmitterexecResetTrail"), ZR_NATIVE(UTrailEmitter, execResetTrail)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineTrailEmitterNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GEngineUTrailEmitterNatives, Name));
}
