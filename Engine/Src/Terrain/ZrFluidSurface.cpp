// Fluid surfaces: the wave simulation with its disturbances, the collision
// primitive (the flat box), and the per-frame vertex and index data.
#include "ZrFluidSurface.h"
#include "ZrTerrain.h"

#include "ZrActorRecords.h"
#include "ZrEngineShells.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrSceneNode.h"
#include "ZrStats.h"

#include <cmath>

// Simulates a grid of water heights, lets other code disturb it, and gives the surface its
// collision box and its drawing data. Tick turns frame time into fixed steps; each step applies
// the disturbances through Pling and PlingVertex, then solves the wave equation between two height
// buffers that swap roles. Init must size the heights, alphas and clamp bits alike before anything
// else runs, and the outermost vertices stay at rest. Drawing copies the heights into vertices
// through stream objects made for one draw. In low detail the simulation stops and a flat
// four-corner sheet is drawn instead.
IMPLEMENT_CLASS(AFluidSurfaceInfo)
IMPLEMENT_CLASS(AFluidSurfaceOscillator)
IMPLEMENT_CLASS(UFluidSurfacePrimitive)

namespace
{
// Half the square root of 3: the height of an equilateral triangle with side 1, so the hexagonal
// grid's triangles have equal sides.
const FLOAT HexRowFactor = 0.866025f;

UBOOL IsBorder(const AFluidSurfaceInfo& F, INT X, INT Y)
{
	return X <= 0 || Y <= 0 || X >= F.ColumnCount - 1 || Y >= F.RowCount - 1;
}

// The shared statistics timer of one fluid stage.
struct FFluidTimer
{
	INT Stat;
	// Taken at construction; the destructor adds the difference on every way out of the scope,
	// early returns included. The unsigned subtraction stays right if the counter wraps once.
	DWORD Start = appCycles();
	explicit FFluidTimer(INT InStat) : Stat(InStat) {}
	~FFluidTimer() { GStats.AddDword(Stat, appCycles() - Start); }
};
} // namespace

UBOOL UsingLowDetail(AFluidSurfaceInfo* Fluid)
{
	// A surface without a level counts as full detail.
	return Fluid && Fluid->XLevel && Fluid->Level && Fluid->Level->PhysicsDetailLevel == 0;
}

/*-----------------------------------------------------------------------------
    Set-up.
-----------------------------------------------------------------------------*/

FLOAT AFluidSurfaceInfo::RowSpacing() const
{
	return GridShape == FGT_Hexagonal ? VertexSpacing * HexRowFactor : VertexSpacing;
}

UBOOL AFluidSurfaceInfo::HasUsableRate() const
{
	// The step time is the reciprocal, so it must be finite and above zero as well. A tiny rate
	// whose reciprocal overflows is refused, and so is NaN.
	return StepsPerSecond > 0.f && appIsFinite(StepsPerSecond) && appIsFinite(1.f / StepsPerSecond) &&
	       1.f / StepsPerSecond > 0.f;
}

UBOOL AFluidSurfaceInfo::IsClamped(INT X, INT Y) const
{
	// One bit a vertex, 32 to a word: vertex 37 is bit 5 of word 1. A vertex beyond the bitmap
	// counts as free.
	const INT i = X + Y * ColumnCount;
	return i >= 0 && (i >> 5) < ClampBitmap.Num() && ((ClampBitmap(i >> 5) >> (i & 31)) & 1);
}

void AFluidSurfaceInfo::Init()
{
	guard(AFluidSurfaceInfo::Init);
	ColumnCount = ColumnCount < 0 ? 0 : ColumnCount > FLUID_MAX_GRID ? FLUID_MAX_GRID : ColumnCount;
	RowCount = RowCount < 0 ? 0 : RowCount > FLUID_MAX_GRID ? FLUID_MAX_GRID : RowCount;
	const INT N = ColumnCount * RowCount;
	// The arrays are rebuilt only when the vertex count changes, so moving the actor in the editor
	// keeps its heights and clamp bits.
	if (N != HeightsA.Num())
	{
		if (HeightsA.Num())
		{
			HeightsA.Empty();
			HeightsB.Empty();
			ClampBitmap.Empty();
			VertexAlphas.Empty();
		}
		HeightsA.AddZeroed(N);
		HeightsB.AddZeroed(N);
		VertexAlphas.AddZeroed(N);
		// Rounded up to whole words: 33 vertices need 2.
		ClampBitmap.AddZeroed((N + 31) / 32);
		CurrentBuffer = 0;
	}
	// A saved bitmap longer than the grid keeps only the grid's words.
	const INT Words = (N + 31) / 32;
	if (ClampBitmap.Num() > Words)
		ClampBitmap.Remove(Words, ClampBitmap.Num() - Words);
	const FLOAT S = VertexSpacing;
	// Half the width; n columns have n - 1 gaps, so 5 columns 100 apart give 200. The grid is
	// centred on the actor.
	const FLOAT W = (ColumnCount - 1) * S * 0.5f;
	// 0.4330125 is half of HexRowFactor, for the closer rows of a hexagonal grid.
	const FLOAT H = (RowCount - 1) * S * (GridShape == FGT_Hexagonal ? 0.4330125f : 0.5f);
	GridOrigin = FVector(-W, -H, 0);
	// The 5 units up and down give the flat box some thickness; wave heights don't enlarge it.
	LocalBounds = FBox(FVector(-W, -H, -5), FVector(W, H, 5));
	if (XLevel)
		ClearRenderData();
	unguard;
}

void AFluidSurfaceInfo::PostLoad()
{
	// The base loads first, so Init sees the saved sizes and arrays.
	AActor::PostLoad();
	Init();
}

void AFluidSurfaceInfo::PostEditChange()
{
	AActor::PostEditChange();
	Init();
}

void AFluidSurfaceInfo::PostEditMove()
{
	Init();
}

void AFluidSurfaceInfo::Spawned()
{
	Init();
}

void AFluidSurfaceInfo::Destroy()
{
	AActor::Destroy();
}

UPrimitive* AFluidSurfaceInfo::GetPrimitive()
{
	guard(AFluidSurfaceInfo::GetPrimitive);
	// Made on first use and kept. The link back to this actor is what the primitive's checks
	// compare with their owner.
	if (!Primitive)
	{
		Primitive = ConstructObject<UFluidSurfacePrimitive>(UFluidSurfacePrimitive::StaticClass(), GetOuter());
		Primitive->FluidInfo = this;
	}
	return Primitive;
	unguard;
}

/*-----------------------------------------------------------------------------
    Simulation.
-----------------------------------------------------------------------------*/

UBOOL AFluidSurfaceInfo::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(AFluidSurfaceInfo::Tick);
	if (!AActor::Tick(DeltaTime, TickType))
		return 0;
	// These cases still return 1: the actor did tick, only the water stands still.
	if (bDeleteMe || (TickType == LEVELTICK_ViewportsOnly && !GIsEditor) || UsingLowDetail(this) ||
	    !HasUsableRate())
		return 1;
	const FLOAT StepTime = 1.f / StepsPerSecond;
	// Runs once, on the first tick that gets this far. The oscillators are gathered first so that
	// the warm-up steps include them.
	if (!bPrewarmed)
	{
		UpdateOscillatorList();
		const FLOAT Warm = PrewarmTime * SimTimeScale;
		if (Warm > 0.f)
		{
			FLOAT Done = 0.f;
			// Two seconds of scaled warm-up at 20 steps a second take about 40 steps; the cap
			// bounds the stall for a long warm-up.
			for (INT i = 0; Done < Warm && i < FLUID_MAX_PREWARM_STEPS; i++)
			{
				UpdateSimulation(StepTime);
				Done += StepTime;
			}
		}
		bPrewarmed = 1;
	}
	const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
	// A surface not drawn for more than a second stands still, and that time is not saved up.
	if (Now - LastDrawnTime <= 1.f)
	{
		// One frame time that isn't finite would spoil PendingTime for good.
		if (appIsFinite(DeltaTime * SimTimeScale))
			PendingTime += DeltaTime * SimTimeScale;
		INT Steps = 0;
		// Fixed steps keep the waves independent of the frame rate. With a step of 0.05 and 0.12
		// pending, two steps run and 0.02 waits for the next tick.
		while (StepTime < PendingTime && Steps < FLUID_MAX_STEPS_PER_TICK)
		{
			UpdateSimulation(StepTime);
			PendingTime -= StepTime;
			Steps++;
		}
		// Time the step cap left over is dropped, not caught up later.
		if (StepTime < PendingTime)
			PendingTime = 0.f;
	}
	return 1;
	unguard;
}

void AFluidSurfaceInfo::UpdateSimulation(FLOAT StepTime)
{
	guard(AFluidSurfaceInfo::UpdateSimulation);
	if (UsingLowDetail(this) || !appIsFinite(StepTime))
		return;
	const INT N = ColumnCount * RowCount;
	// The loops index all three arrays by x + y * ColumnCount, so their sizes must match the grid.
	if (N <= 0 || HeightsA.Num() != N || HeightsB.Num() != N || VertexAlphas.Num() != N)
		return;
	FFluidTimer Timer(GEngineStats.STATS_Fluid_Simulate);
	const FLOAT dt = StepTime;

	// Actors moving through.
	const FMatrix ToLocal = WorldToLocal();
	for (INT i = 0; i < TouchingActors.Num(); i++)
	{
		AActor* A = TouchingActors(i);
		if (!A || !A->bDisturbFluidSurface || A->bDeleteMe || A->GetAProjectile())
			continue;
		// Measured in the surface's own plane: a local velocity of (300, 400, -900) gives a speed
		// of 500, and an actor falling straight down makes no wake.
		const FVector V = ToLocal.TransformNormal(A->Velocity);
		const FLOAT Speed = appSqrt(V.X * V.X + V.Y * V.Y);
		Pling(A->Location, WakeStrength * Speed * A->FluidDisturbanceScale, A->CollisionRadius);
	}

	// Noise.
	if (ColumnCount >= 3 && RowCount >= 3)
	{
		const FLOAT Wanted = NoiseRate * dt;
		// Whole hits per step: a rate of 100 and a step of 0.05 give 5. The fraction is dropped,
		// and the count never exceeds the number of vertices.
		INT Count = Wanted > 0.f && appIsFinite(Wanted) ? appFloor(Wanted) : 0;
		Count = Count > N ? N : Count;
		for (INT i = 0; i < Count; i++)
		{
			// Picks from 1 to ColumnCount - 2, so the edge is never hit.
			const INT X = appRand() % (ColumnCount - 2) + 1;
			const INT Y = appRand() % (RowCount - 2) + 1;
			if (IsClamped(X, Y))
				continue;
			const FLOAT A = NoiseStrengthRange[0], B = NoiseStrengthRange[1];
			// The factor is 1 / 2^31, which brings a 31-bit random number into 0 to 1; the
			// strength then lies between the two ends of the range.
			PlingVertex(X, Y, (A - B) * appRand() * 4.656613e-10f + B);
		}
	}

	// The editor's demo ripple.
	if (GIsEditor && bDemoRipple)
	{
		// The factor is two pi / 65535, so a speed of 65535 is one turn a second.
		DemoRippleAngle += dt * DemoRippleSpeed * 9.5875262e-05f;
		const FLOAT S = VertexSpacing;
		const FLOAT RX = (ColumnCount - 1) * S * 0.3f;
		const FLOAT RY = (RowCount - 1) * S * (GridShape == FGT_Hexagonal ? 0.2598075f : 0.3f);
		// Local zero is the middle of the grid, so the ripple circles the centre at 0.3 of the
		// longer side.
		const FLOAT Rho = RX > RY ? RX : RY;
		const FVector Local(Rho * appSin(DemoRippleAngle), Rho * appCos(DemoRippleAngle), 0);
		Pling(LocalToWorld().TransformFVector(Local), DemoRippleStrength, DemoRippleRadius);
	}

	for (INT i = 0; i < Oscillators.Num(); i++)
		if (AFluidSurfaceOscillator* O = Oscillators(i))
			O->UpdateOscillation(dt);

	// The buffers alternate: the step reads the newest heights and writes
	// over the ones before them.
	TArray<FLOAT>& Read = CurrentBuffer == 0 ? HeightsB : HeightsA;
	TArray<FLOAT>& Write = CurrentBuffer == 0 ? HeightsA : HeightsB;
	// All disturbances above must be in before this flip, since they belong to the heights this
	// step reads.
	CurrentBuffer = CurrentBuffer == 0 ? 1 : 0;
	const FLOAT S2 = VertexSpacing * VertexSpacing;
	const FLOAT C2 = (WaveSpeed * dt) * (WaveSpeed * dt);
	// The share of height kept each step: a damping of 1 and a step of 0.05 keep 0.95.
	const FLOAT Damp = 1.f - WaveDamping * dt;
	const INT W = ColumnCount;
	UBOOL bFinite = 1;
	// Edge vertices are skipped: they lack some neighbours, and as fixed points they throw the
	// waves back.
	for (INT y = 1; y < RowCount - 1; y++)
		for (INT x = 1; x < ColumnCount - 1; x++)
		{
			if (IsClamped(x, y))
				continue;
			const INT i = x + y * W;
			const FLOAT h = Read(i);
			FLOAT Sum;
			INT M;
			if (GridShape == FGT_Hexagonal)
			{
				// Odd rows sit half a spacing to the right. The neighbours above and below vertex
				// 4 are 4 and 5 in an odd row, 3 and 4 in an even one.
				const INT L = (y & 1) ? x : x - 1, R = L + 1;
				Sum = Read(i - 1) + Read(i + 1) + Read(L + (y - 1) * W) + Read(R + (y - 1) * W) +
				      Read(L + (y + 1) * W) + Read(R + (y + 1) * W);
				M = 6;
			}
			else
			{
				Sum = Read(i - 1) + Read(i + 1) + Read(i - W) + Read(i + W);
				M = 4;
			}
			// How far the neighbours' mean lies from this height, as a curvature: positive in a
			// trough, which pushes the surface up.
			const FLOAT Lap = (Sum - M * h) / S2;
			// Write still holds the height from two steps ago, so 2h minus it carries the motion
			// on. With h and the old height 0, a neighbour sum of 40, spacing 100, wave speed 200
			// and a step of 0.05, Lap is 0.004, C2 is 100 and New is 0.4 before damping.
			FLOAT New = C2 * Lap + 2.f * h - Write(i);
			New *= Damp;
			Write(i) = New;
			bFinite &= appIsFinite(New);
			// Curved or high water becomes more opaque, from 0 up to AlphaLimit.
			const INT Alpha = appTrunc(Lap * AlphaPerCurvature + New * AlphaPerHeight);
			VertexAlphas(i) = BYTE(Alpha < 0 ? 0 : Alpha > AlphaLimit ? AlphaLimit : Alpha);
		}
	if (!bFinite)
	{
		// An unstable wave speed: start again from a flat surface.
		if (!bHeightsWarned)
		{
			bHeightsWarned = 1;
			GLog->Logf(NAME_Warning, TEXT("FluidSurfaceInfo %s: heights left the finite range; surface reset"),
			           GetName());
		}
		// Both buffers are cleared, because the next step reads both and one bad height would
		// spread to its neighbours again.
		for (INT i = 0; i < N; i++)
		{
			HeightsA(i) = HeightsB(i) = 0.f;
			VertexAlphas(i) = 0;
		}
	}
	unguard;
}

void AFluidSurfaceInfo::PlingVertex(INT X, INT Y, FLOAT Strength)
{
	// Edge and clamped vertices are refused because the solver never updates them: a height added
	// there would stay.
	if (UsingLowDetail(this) || X <= 0 || X > ColumnCount - 2 || Y <= 0 || Y > RowCount - 2 || IsClamped(X, Y) ||
	    !HasUsableRate() || !appIsFinite(Strength))
		return;
	TArray<FLOAT>& H = NewestHeights();
	const INT i = X + Y * ColumnCount;
	// Strength is per second, so a steady push doesn't depend on the step rate. A strength of 100
	// at 20 steps a second adds 5 a call.
	if (H.IsValidIndex(i))
		H(i) += Strength / StepsPerSecond;
}

void AFluidSurfaceInfo::GetNearestIndex(const FVector& Position, INT& X, INT& Y)
{
	const FVector P = WorldToLocal().TransformFVector(Position);
	const FLOAT S = VertexSpacing, R = RowSpacing();
	// Adding a half before the floor rounds to the nearest column: 249 units from the origin at
	// spacing 100 gives 2.
	X = S != 0.f ? appFloor((P.X - GridOrigin.X) / S + 0.5f) : 0;
	Y = R != 0.f ? appFloor((P.Y - GridOrigin.Y) / R + 0.5f) : 0;
	// Positions off the grid go to its nearest edge, and an empty grid gives 0.
	X = X < 0 ? 0 : X > ColumnCount - 1 ? (ColumnCount > 0 ? ColumnCount - 1 : 0) : X;
	Y = Y < 0 ? 0 : Y > RowCount - 1 ? (RowCount > 0 ? RowCount - 1 : 0) : Y;
}

void AFluidSurfaceInfo::Pling(const FVector& Position, FLOAT Strength, FLOAT Radius)
{
	guard(AFluidSurfaceInfo::Pling);
	if (UsingLowDetail(this) || !appIsFinite(Position) || !appIsFinite(Strength) || !appIsFinite(Radius) ||
	    ColumnCount <= 0 || RowCount <= 0)
		return;
	INT X, Y;
	GetNearestIndex(Position, X, Y);
	const FVector P = WorldToLocal().TransformFVector(Position);
	// A point hit moves one vertex. A position off the grid has been drawn to the edge, which
	// PlingVertex refuses.
	if (Radius <= 0.01f)
	{
		PlingVertex(X, Y, Strength);
		return;
	}
	const FLOAT S = VertexSpacing, R = RowSpacing();
	// Written as a negation so that NaN fails too; the divisions below need spacings above zero.
	if (!(S > 0.f) || !(R > 0.f))
		return;
	// The loops stay on the grid, whatever the radius.
	const INT RX = appCeil(Radius / S), RY = appCeil(Radius / R);
	const INT X0 = X - RX < 0 ? 0 : X - RX, X1 = X + RX > ColumnCount - 1 ? ColumnCount - 1 : X + RX;
	const INT Y0 = Y - RY < 0 ? 0 : Y - RY, Y1 = Y + RY > RowCount - 1 ? RowCount - 1 : Y + RY;
	const FLOAT R2 = Radius * Radius;
	for (INT y = Y0; y <= Y1; y++)
		for (INT x = X0; x <= X1; x++)
		{
			const FVector V = GetVertexPosLocal(x, y);
			const FLOAT D2 = (V.X - P.X) * (V.X - P.X) + (V.Y - P.Y) * (V.Y - P.Y);
			// The push falls off like a dome: at distance 60 in a radius of 100 it is 0.8 of the
			// strength, and at the rim nothing.
			if (D2 < R2)
				PlingVertex(x, y, Strength * appSqrt(R2 - D2) / Radius);
		}
	unguard;
}

FVector AFluidSurfaceInfo::GetVertexPosLocal(INT X, INT Y)
{
	const FLOAT S = VertexSpacing;
	const FLOAT Shift = (GridShape == FGT_Hexagonal && (Y & 1)) ? S * 0.5f : 0.f;
	// On a hexagonal grid with spacing 100, vertex (2, 3) lies at 250, 259.8 from the origin
	// because row 3 is odd.
	return GridOrigin + FVector(X * S + Shift, Y * RowSpacing(), 0);
}

FVector AFluidSurfaceInfo::GetVertexPosWorld(INT X, INT Y)
{
	return LocalToWorld().TransformFVector(GetVertexPosLocal(X, Y));
}

void AFluidSurfaceInfo::UpdateOscillatorList()
{
	guard(AFluidSurfaceInfo::UpdateOscillatorList);
	// Without a level there are no actors to search.
	if (!XLevel)
		return;
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
	{
		AActor* A = XLevel->Actors(i);
		// The class test comes before the cast, and only oscillators that name this surface are
		// taken.
		if (A && !A->bDeleteMe && A->IsA(AFluidSurfaceOscillator::StaticClass()) &&
		    static_cast<AFluidSurfaceOscillator*>(A)->FluidInfo == this)
			Oscillators.AddItem(static_cast<AFluidSurfaceOscillator*>(A));
	}
	unguard;
}

void AFluidSurfaceInfo::RebuildClampedBitmap()
{
	guard(AFluidSurfaceInfo::RebuildClampedBitmap);
	if (!XLevel)
		return;
	GWarn->BeginSlowTask(TEXT("Rebuilding Fluid Clamp Bitmap"), 1);
	const INT N = ColumnCount * RowCount;
	for (DWORD& W : ClampBitmap)
		W = 0;
	// Both buffers go flat, since a vertex about to be clamped would otherwise keep its last
	// height for good.
	for (INT i = 0; i < HeightsA.Num(); i++)
		HeightsA(i) = 0.f;
	for (INT i = 0; i < HeightsB.Num(); i++)
		HeightsB(i) = 0.f;
	auto Clamp = [&](INT x, INT y)
	{
		const INT i = x + y * ColumnCount;
		if ((i >> 5) < ClampBitmap.Num())
			ClampBitmap(i >> 5) |= 1u << (i & 31);
	};
	// Edge vertices need no bit; the simulation leaves them alone anyway.
	for (INT y = 1; y < RowCount - 1; y++)
		for (INT x = 1; x < ColumnCount - 1; x++)
		{
			if (IsClamped(x, y))
				continue;
			GWarn->StatusUpdatef(x + y * ColumnCount, N, TEXT("Fluid Checking Against Level."));
			const FVector P = GetVertexPosWorld(x, y);
			FCheckResult Hit(1.f);
			// A result of 0 means a hit: the vertex lies inside the level's solid geometry. The
			// terrain is tried only when this test finds nothing.
			if (XLevel->Model && XLevel->Model->PointCheck(Hit, nullptr, P, FVector(0, 0, 0), 0) == 0)
				Clamp(x, y);
			else if (GroundTerrain && !GroundTerrain->bDeleteMe && GroundTerrain->GetPrimitive())
			{
				FCheckResult T(1.f);
				// A vertical line through the vertex, from far below to far above, finds the
				// terrain's height there; terrain above the vertex buries it.
				if (GroundTerrain->GetPrimitive()->LineCheck(T, GroundTerrain, FVector(P.X, P.Y, -524288.f),
				                                             FVector(P.X, P.Y, 524288.f), FVector(0, 0, 0), 0,
				                                             TRACE_World) == 0 &&
				    T.Location.Z > P.Z)
					Clamp(x, y);
			}
		}
	GWarn->EndSlowTask();
	unguard;
}

void AFluidSurfaceInfo::execPling(FFrame& Stack, void* /*Result*/)
{
	FVector Position(0, 0, 0);
	// The arguments are read from the script code in order, so this order must match the script
	// call.
	Stack.Step(Stack.Object, &Position);
	P_GET_FLOAT(Strength);
	// Starts at zero: if the step writes nothing, Pling moves a single vertex.
	FLOAT Radius = 0.f;
	Stack.Step(Stack.Object, &Radius);
	P_FINISH;
	Pling(Position, Strength, Radius);
}

/*-----------------------------------------------------------------------------
    Oscillators.
-----------------------------------------------------------------------------*/

void AFluidSurfaceOscillator::UpdateOscillation(FLOAT DeltaTime)
{
	guard(AFluidSurfaceOscillator::UpdateOscillation);
	if (bDeleteMe || !FluidInfo || !FluidInfo->IsA(AFluidSurfaceInfo::StaticClass()) || FluidInfo->bDeleteMe)
		return;
	// The surface passes its own step time, so the oscillator halts and warms up with the water.
	OscillationTime += DeltaTime;
	FLOAT Amount = Strength;
	// At or below this frequency the push is steady at full Strength, and the division for the
	// period is avoided.
	if (Frequency > 0.0001f)
	{
		// Taking the time within one period keeps the sine's argument small. With frequency 0.5
		// and phase 0, time 2.5 leaves 0.5 of a 2 second period, a quarter turn, so the push is
		// the full Strength. A phase of 255 is a whole turn.
		const FLOAT Period = 1.f / Frequency;
		Amount = Strength *
		         appSin(2.f * FLOAT(PI) * (std::fmod(OscillationTime, Period) * Frequency + Phase * 0.003921569f));
	}
	FluidInfo->Pling(Location, Amount, Radius);
	unguard;
}

void AFluidSurfaceOscillator::PostEditChange()
{
	guard(AFluidSurfaceOscillator::PostEditChange);
	AActor::PostEditChange();
	// FluidInfo may just have been changed and the former surface is not known here, so the
	// oscillator is taken off every surface before it joins the current one.
	if (XLevel)
		for (INT i = 0; i < XLevel->Actors.Num(); i++)
		{
			AActor* A = XLevel->Actors(i);
			if (A && !A->bDeleteMe && A->IsA(AFluidSurfaceInfo::StaticClass()))
				static_cast<AFluidSurfaceInfo*>(A)->Oscillators.RemoveItem(this);
		}
	if (FluidInfo)
		FluidInfo->Oscillators.AddItem(this);
	unguard;
}

void AFluidSurfaceOscillator::Destroy()
{
	guard(AFluidSurfaceOscillator::Destroy);
	AActor::Destroy();
	// The surface holds plain pointers in its list, so a destroyed oscillator must leave it.
	if (FluidInfo)
		FluidInfo->Oscillators.RemoveItem(this);
	unguard;
}

/*-----------------------------------------------------------------------------
    Collision.
-----------------------------------------------------------------------------*/

void UFluidSurfacePrimitive::Serialize(FArchive& Ar)
{
	UPrimitive::Serialize(Ar);
}

INT UFluidSurfacePrimitive::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
                                      DWORD /*ExtraNodeFlags*/, DWORD /*TraceFlags*/)
{
	guard(UFluidSurfacePrimitive::LineCheck);
	// The primitive serves one surface; the hit test mixes the owner's matrices with FluidInfo's
	// box.
	check(FluidInfo == Owner);
	const FMatrix ToLocal = Owner->WorldToLocal();
	const FMatrix ToWorld = Owner->LocalToWorld();
	FVector LocalExtent(0, 0, 0);
	if (!Extent.IsZero())
	{
		// The moving box is refitted to the surface's axes and can grow: half-sizes of 10 by 10 on
		// a surface turned 45 degrees become about 14.1 each.
		const FBox B = FBox(-Extent, Extent).TransformBy(ToLocal);
		LocalExtent = (B.Max - B.Min) * 0.5f;
	}
	const FVector LS = ToLocal.TransformFVector(Start), LE = ToLocal.TransformFVector(End);
	FVector HitLocation, HitNormal;
	FLOAT HitTime;
	// Returns 1 for a miss and 0 for a hit, as the callers in this engine expect.
	if (!FLineExtentBoxIntersection(FluidInfo->LocalBounds, LS, LE, LocalExtent, HitLocation, HitNormal, HitTime))
		return 1;
	Result.Actor = FluidInfo;
	Result.Location = ToWorld.TransformFVector(HitLocation);
	// Normalised again because a scaled actor changes the length.
	Result.Normal = ToWorld.TransformNormal(HitNormal).SafeNormal();
	// The share of the way along the line is the same in local and world space, so it needs no
	// conversion.
	Result.Time = HitTime;
	Result.Item = 0;
	Result.Material = FluidInfo->Skins.Num() ? FluidInfo->Skins(0) : nullptr;
	return 0;
	unguard;
}

INT UFluidSurfacePrimitive::PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
                                       DWORD /*ExtraNodeFlags*/)
{
	guard(UFluidSurfacePrimitive::PointCheck);
	check(FluidInfo == Owner);
	// A zero extent makes this a point test. The world box is refitted to local axes, so on a
	// turned surface it can cover more than the original.
	const FBox B = FBox(Location - Extent, Location + Extent).TransformBy(Owner->WorldToLocal());
	if (!B.Intersect(FluidInfo->LocalBounds))
		return 1;
	Result.Actor = FluidInfo;
	// The normal is world up even for a tilted surface, and the location is the underside of the
	// tested box.
	Result.Normal = FVector(0, 0, 1);
	Result.Location = FVector(Location.X, Location.Y, Location.Z - Extent.Z);
	return 0;
	unguard;
}

FBox UFluidSurfacePrimitive::GetRenderBoundingBox(const AActor* /*Owner*/)
{
	// In the surface's local space, unlike the collision box below, which is in world space.
	return FluidInfo ? static_cast<FBox>(FluidInfo->LocalBounds) : FBox(0);
}

FSphere UFluidSurfacePrimitive::GetRenderBoundingSphere(const AActor* /*Owner*/)
{
	if (!FluidInfo)
		return FSphere(0);
	const FVector Points[2] = {FluidInfo->LocalBounds.Min, FluidInfo->LocalBounds.Max};
	return FSphere(Points, 2);
}

FBox UFluidSurfacePrimitive::GetCollisionBoundingBox(const AActor* Owner) const
{
	if (!FluidInfo || !Owner)
		return FBox(0);
	return FluidInfo->LocalBounds.TransformBy(Owner->LocalToWorld());
}

INT UFluidSurfacePrimitive::UseCylinderCollision(const AActor* /*Owner*/)
{
	// Zero, so collision goes by the box tests above.
	return 0;
}

/*-----------------------------------------------------------------------------
    Drawing data.
-----------------------------------------------------------------------------*/

namespace
{
// The bytes the renderer gets: 12 + 12 + 4 + 8 = 36. The field order must match GetComponents.
struct FFluidVertex
{
	FVector Position;
	FVector Normal;
	DWORD Color;
	FLOAT U, V;
};
static_assert(sizeof(FFluidVertex) == FLUID_VERTEX_STRIDE, "a fluid vertex is 36 bytes");

void PutVertex(BYTE*& Out, const FVector& P, const FVector& N, DWORD Color, FLOAT U, FLOAT V)
{
	// Copied as bytes, so Out needs no alignment; the caller's pointer moves on to the next
	// vertex.
	FFluidVertex Vertex{P, N, Color, U, V};
	appMemcpy(Out, &Vertex, sizeof(Vertex));
	Out += sizeof(Vertex);
}

void PutIndices(BYTE*& Out, INT A, INT B, INT C)
{
	// Indices are 16 bits, so vertex numbers must stay below 65536.
	const _WORD I[3] = {_WORD(A), _WORD(B), _WORD(C)};
	appMemcpy(Out, I, sizeof(I));
	Out += sizeof(I);
}
} // namespace

void AFluidSurfaceInfo::FillVertexBuffer(void* Dest)
{
	guard(AFluidSurfaceInfo::FillVertexBuffer);
	FFluidTimer Timer(GEngineStats.STATS_Fluid_VertexGen);
	BYTE* Out = static_cast<BYTE*>(Dest);
	const INT N = ColumnCount * RowCount;
	TArray<FLOAT>& H = DrawnHeights();
	// On a mismatch Dest is left as it was.
	if (H.Num() != N || VertexAlphas.Num() != N)
		return;
	const FLOAT S = VertexSpacing, R = RowSpacing(), HS = SurfaceZScale;
	const UBOOL bHex = GridShape == FGT_Hexagonal;
	auto Height = [&](INT x, INT y) { return H(x + y * ColumnCount); };
	for (INT y = 0; y < RowCount; y++)
		for (INT x = 0; x < ColumnCount; x++)
		{
			const UBOOL bBorder = IsBorder(*this, x, y);
			const UBOOL bOdd = bHex && (y & 1);
			FVector P = GridOrigin + FVector(x * S + (bOdd ? S * 0.5f : 0.f), y * R, 0);
			// The edge is drawn flat, matching the heights the simulation holds still.
			if (!bBorder)
				P.Z += Height(x, y) * HS;
			const FLOAT XP = x + (bOdd ? 0.5f : 0.f);
			// Odd hexagonal rows reach half a spacing further, so the width counts that half. With
			// 10 columns the last odd vertex is 9.5 / 9.5 = 1 repeat.
			const FLOAT U = UShift + URepeat * XP / (bHex ? ColumnCount - 0.5f : FLOAT(ColumnCount - 1));
			const FLOAT V = VShift + VRepeat * y / FLOAT(RowCount - 1);
			FVector Normal(0, 0, 1);
			if (!bBorder)
			{
				const FLOAT h = Height(x, y);
				// The slope across both neighbours, multiplied through by 4 * S * S to avoid
				// dividing, so the normal is not unit length. At spacing 100 and scale 1, a left
				// neighbour 10 higher than the right gives X 2000 against Z 40000.
				if (!bHex)
					Normal = FVector(2.f * S * HS * (Height(x - 1, y) - Height(x + 1, y)),
					                 2.f * S * HS * (Height(x, y - 1) - Height(x, y + 1)), 4.f * S * S);
				else
				{
					const INT L = (y & 1) ? x : x - 1, Rt = L + 1;
					auto d = [&](INT nx, INT ny) { return HS * (Height(nx, ny) - h); };
					// The side neighbours weigh 2 and the diagonal ones 1, because those are half
					// as far away along X.
					Normal = FVector(R * (2.f * (d(x - 1, y) - d(x + 1, y)) + d(L, y + 1) - d(Rt, y + 1) + d(L, y - 1) -
					                      d(Rt, y - 1)),
					                 1.5f * S * (d(L, y - 1) + d(Rt, y - 1) - d(L, y + 1) - d(Rt, y + 1)), 4.f * R * S);
				}
			}
			// Edge vertices are fully transparent, so the sheet fades out at its rim.
			const BYTE Alpha = bBorder ? 0 : VertexAlphas(x + y * ColumnCount);
			const DWORD Color = appPackVertexColor(FColor(SurfaceColor.R, SurfaceColor.G, SurfaceColor.B, Alpha));
			PutVertex(Out, P, Normal, Color, U, V);
		}
	unguard;
}

void AFluidSurfaceInfo::SimpleFillVertexBuffer(void* Dest)
{
	BYTE* Out = static_cast<BYTE*>(Dest);
	const FVector& Mn = LocalBounds.Min;
	const FVector& Mx = LocalBounds.Max;
	const FLOAT Z = GridOrigin.Z;
	const DWORD Color = appPackVertexColor(FColor(SurfaceColor.R, SurfaceColor.G, SurfaceColor.B, 0));
	const FVector Up(0, 0, 1);
	// The corners run along X first, then Y. SimpleFillIndexBuffer depends on this order.
	PutVertex(Out, FVector(Mn.X, Mn.Y, Z), Up, Color, UShift, VShift);
	PutVertex(Out, FVector(Mx.X, Mn.Y, Z), Up, Color, UShift + URepeat, VShift);
	PutVertex(Out, FVector(Mn.X, Mx.Y, Z), Up, Color, UShift, VShift + VRepeat);
	PutVertex(Out, FVector(Mx.X, Mx.Y, Z), Up, Color, UShift + URepeat, VShift + VRepeat);
}

void AFluidSurfaceInfo::FillIndexBuffer(void* Dest)
{
	BYTE* Out = static_cast<BYTE*>(Dest);
	const INT C = ColumnCount;
	auto v = [C](INT x, INT y) { return y * C + x; };
	for (INT y = 0; y < RowCount - 1; y++)
		for (INT x = 0; x < ColumnCount - 1; x++)
		{
			// The cell's diagonal follows the half shift: in a hexagonal grid it changes direction
			// with each row, so every triangle has equal sides. Square cells all use the first
			// split.
			if (GridShape != FGT_Hexagonal || (y & 1))
			{
				PutIndices(Out, v(x, y), v(x + 1, y + 1), v(x + 1, y));
				PutIndices(Out, v(x, y), v(x, y + 1), v(x + 1, y + 1));
			}
			else
			{
				PutIndices(Out, v(x, y), v(x, y + 1), v(x + 1, y));
				PutIndices(Out, v(x, y + 1), v(x + 1, y + 1), v(x + 1, y));
			}
		}
}

void AFluidSurfaceInfo::SimpleFillIndexBuffer(void* Dest)
{
	BYTE* Out = static_cast<BYTE*>(Dest);
	// Corners 0 and 3 share the diagonal; the winding is that of the square grid cells.
	PutIndices(Out, 0, 3, 1);
	PutIndices(Out, 0, 2, 3);
}

FFluidSurfaceVertexStream::FFluidSurfaceVertexStream(AFluidSurfaceInfo* InFluid)
    : Fluid(InFluid), CacheId(MakeCacheID(CID_VertexStream))
{
}

INT FFluidSurfaceVertexStream::GetSize()
{
	// Must agree with what GetStreamData writes; both ask UsingLowDetail.
	return UsingLowDetail(Fluid) ? 4 * FLUID_VERTEX_STRIDE : FLUID_VERTEX_STRIDE * Fluid->ColumnCount * Fluid->RowCount;
}

INT FFluidSurfaceVertexStream::GetComponents(FVertexComponent* Components)
{
	// Same order and sizes as FFluidVertex.
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Float3, FVF_Normal);
	Components[2] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[3] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	return 4;
}

void FFluidSurfaceVertexStream::GetStreamData(void* Dest)
{
	if (UsingLowDetail(Fluid))
		Fluid->SimpleFillVertexBuffer(Dest);
	else
		Fluid->FillVertexBuffer(Dest);
}

// No finished vertex array exists to hand out; the data is written by GetStreamData.
void FFluidSurfaceVertexStream::GetRawStreamData(void** Dest, INT /*FirstVertex*/)
{
	*Dest = nullptr;
}

FFluidSurfaceIndexBuffer::FFluidSurfaceIndexBuffer(AFluidSurfaceInfo* InFluid)
    : Fluid(InFluid), CacheId(MakeCacheID(CID_IndexBuffer))
{
}

INT FFluidSurfaceIndexBuffer::GetSize()
{
	if (UsingLowDetail(Fluid))
		return 12;
	// Two triangles of three 2-byte indices make 12 bytes a cell: a grid of 5 by 4 has 12 cells
	// and takes 144 bytes.
	return 12 * (Fluid->ColumnCount - 1) * (Fluid->RowCount - 1);
}

void FFluidSurfaceIndexBuffer::GetContents(void* Dest)
{
	if (UsingLowDetail(Fluid))
		Fluid->SimpleFillIndexBuffer(Dest);
	else
		Fluid->FillIndexBuffer(Dest);
}

void AFluidSurfaceInfo::Render(FDynamicActor* /*Actor*/, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                               FRenderInterface* RI)
{
	guard(AFluidSurfaceInfo::Render);
	FFluidTimer Timer(GEngineStats.STATS_Fluid_Render);
	// A camera below the set height skips the whole draw.
	if (bCullBelowViewHeight && SceneNode && SceneNode->ViewLocation.Z < CullViewHeight)
		return;
	if (ColumnCount > 0 && RowCount > 0 && HeightsA.Num() && HeightsB.Num() && RI)
	{
		// Both objects live on the stack and point at this actor, so they serve this one draw.
		FFluidSurfaceVertexStream Stream(this);
		FFluidSurfaceIndexBuffer Indices(this);
		// Paired with PopState below; nothing between them may return early, or the changed state
		// would leak into later drawing.
		RI->PushState();
		RI->SetTransform(TT_LocalToWorld, LocalToWorld());
		AActor* LightActor = this;
		// Lets a surface attached to another actor follow that actor's lighting.
		if (bLightingFromBase && Base)
			LightActor = Base;
		UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
		// Without a viewport actor the value is 5, one of those drawn lit.
		const INT RendMap = Viewport && Viewport->Actor ? Viewport->Actor->RendMap : 5;
		const UBOOL bLit = !LightActor->bUnlit && (RendMap == 5 || RendMap == 7 || RendMap == 8 || RendMap == 30);
		if (!bLit)
			RI->EnableLighting(0, 0, 0, nullptr, 0, FSphere(0));
		else
		{
			const FLOAT HX = (LocalBounds.Max.X - LocalBounds.Min.X) * 0.5f;
			const FLOAT HY = (LocalBounds.Max.Y - LocalBounds.Min.Y) * 0.5f;
			// The sphere is centred on local zero, the middle of the grid, with the longer half
			// side as radius.
			RI->EnableLighting(1, 1, 1, nullptr, RendMap == 7, FSphere(FVector(0, 0, 0), HX > HY ? HX : HY));
			// The scene renderer's light list: SetLight(i, light, 1.0) for
			// each, in order, once that list lands with the level draw.
			(void)Lights;
		}
		UMaterial* Material = Skins.Num() ? Skins(0) : nullptr;
		RI->SetMaterial(Material, nullptr, nullptr, nullptr);
		// The vertices go first, because the index buffer needs the base vertex this call returns.
		const INT BaseVertex = RI->SetDynamicStream(VS_FixedFunction, &Stream);
		const INT FirstIndex = RI->SetDynamicIndexBuffer(&Indices, BaseVertex);
		// Triangle count and highest vertex number must match what the streams wrote: 2 and 3 for
		// the flat sheet.
		if (UsingLowDetail(this))
			RI->DrawPrimitive(PT_TriangleList, FirstIndex, 2, 0, 3);
		else
			RI->DrawPrimitive(PT_TriangleList, FirstIndex, 2 * (ColumnCount - 1) * (RowCount - 1), 0,
			                  ColumnCount * RowCount - 1);
		RI->PopState();
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

namespace
{
const Native GFluidPling = ZR_NATIVE(AFluidSurfaceInfo, execPling);
} // namespace

void* appFindEngineFluidSurfaceInfoNative(const TCHAR* Name)
{
	// Matches the full name exactly; null for no name or an unknown one. The cast only drops const
	// for the untyped result.
	if (Name && appStrcmp(Name, TEXT("intAFluidSurfaceInfoexecPling")) == 0)
		return const_cast<Native*>(&GFluidPling);
	return nullptr;
}
