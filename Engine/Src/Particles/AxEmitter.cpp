// The legacy particle actor: its life cycle (spawn, begin play, tick,
// destroy), pre-calculation and initialisation, the choice of iterator, the
// collision cylinder that follows the particles, the source-mesh look-up,
// the render entry, and the shared globals of the legacy particles.
#include "AxEmitter.h"
#include "ZrParticlesPrivate.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrSceneNode.h"
#include "ZrStaticMesh.h"
#include "ZrStats.h"
#include "ZrEngineStats.h"
#include "ZrTexture.h"

#include <unordered_map>

// Runs the legacy particle actor from spawn to destruction and leaves the work of each draw style
// to shared iterator objects. Spawned and PostBeginPlay both go through Reset, PreCalc and
// Initialize in that order: PreCalc clamps the counts, makes the slot array and picks the
// iterator, and Initialize needs all three. Tick stores a capped DeltaTime and calls the
// iterator's Update, which rebuilds ParticleBox, and the collision cylinder is then fitted to that
// box. Render first makes up for time spent unseen, then sets the blend state and calls Draw.
// Emitters share the iterators, the slot list pcl_index and one source-mesh cache.
IMPLEMENT_CLASS(AxEmitter)

/*-----------------------------------------------------------------------------
    Globals.
-----------------------------------------------------------------------------*/

INT pcl_index[PCL_MAX_PARTICLES];
// Scales particle counts and spawn rates. Spawned clamps it to 0.01 to 1 before use, while
// ParticleIterator::Update multiplies by it as it stands.
FLOAT GParticleAtten = 1.f;
// Key of the source-mesh cache; null means that nothing is cached.
UStaticMesh* cachedMesh = nullptr;
FLOAT cachedRadius = 0.f;
FLOAT cachedMaxArea = -99999.9f;

TArray<PclSourceTri>& appCachedTriData()
{
	// Allocated once and not deleted at exit, so code that runs during static destruction can
	// still reach it.
	static TArray<PclSourceTri>* Data = new TArray<PclSourceTri>;
	return *Data;
}
TArray<INT>& appCachedTriIndex()
{
	static TArray<INT>* Index = new TArray<INT>;
	return *Index;
}
OctNode<INT>& appCachedOctTree()
{
	// Freed at exit: the tree owns heap children.
	static OctNode<INT> Tree;
	return Tree;
}
FVector& appCachedOrigin()
{
	static FVector Origin(-1.f, -1.f, -1.f);
	return Origin;
}
TArray<AxEmitter*>& appPclPool()
{
	static TArray<AxEmitter*> Pool;
	return Pool;
}

void appOctTreeRefused(const TCHAR* Check)
{
	appFaultf(Check, TEXT("xOctTree: %s refused"), Check);
}

// The address of each static object is its identity: GetIterator accepts only these seven, and
// Update compares itself with the branch one. The order of All must follow the PDS_ draw styles,
// because appPclIterator passes a DrawStyle as Kind.
ParticleIterator* appPclIteratorOf(INT Kind)
{
	static SpriteIterator Sprite;
	static StreamIterator Stream;
	static LineIterator Line;
	static DiscIterator Disc;
	static MeshIterator Mesh;
	static BranchIterator Branch;
	static BeamIterator Beam;
	static ParticleIterator* const All[7] = {&Sprite, &Stream, &Line, &Disc, &Mesh, &Branch, &Beam};
	return Kind >= 0 && Kind < 7 ? All[Kind] : All[0];
}

ParticleIterator* appPclIterator(INT DrawStyle)
{
	return appPclIteratorOf(DrawStyle >= 0 && DrawStyle <= PDS_Beam ? DrawStyle : PDS_Sprite);
}

// The key, triangles, index and octree have to go together, or the remains would describe a mesh
// that cachedMesh no longer names.
void appEmptyPclSourceCache()
{
	cachedTriData.Empty();
	cachedTriIndex.Empty();
	cachedMesh = nullptr;
	cachedOrigin = FVector(-1.f, -1.f, -1.f);
	cachedRadius = 0.f;
	cachedMaxArea = -99999.9f;
	cachedOctTree.DestroyChildren();
	cachedOctTree.Items.Empty();
}

UStaticMesh* appPclCachedMesh()
{
	return cachedMesh;
}

namespace
{
// Which emitter made which particle array: a pointer copied into another
// emitter (a template's memory, a duplicate) is not that emitter's.
std::unordered_map<const FParticleTArray*, const AxEmitter*>& PclArrayOwners()
{
	static std::unordered_map<const FParticleTArray*, const AxEmitter*>* Owners =
	    new std::unordered_map<const FParticleTArray*, const AxEmitter*>;
	return *Owners;
}

// Interpolates by a random fraction: Min 2 and Max 4 with a fraction of 0.25 give 2.5.
FLOAT PclRange(const FRange& R)
{
	return R.Min + (R.Max - R.Min) * appQRandFraction();
}

UBOOL PclIsDedicated(const AActor* A)
{
	return A->Level && A->Level->NetMode == NM_DedicatedServer;
}

void PclStatCycles(INT Index, DWORD Start)
{
	GStats.AddDword(Index, appCycles() - Start);
}
} // namespace

/*-----------------------------------------------------------------------------
    Slots and helpers.
-----------------------------------------------------------------------------*/

FParticleTArray* AxEmitter::GetParticles()
{
	if (!Particles)
		return nullptr;
	// The pointer serves only as a look-up key here and is not read through, so an array its owner
	// has already freed is not touched. Callers must expect null.
	auto It = PclArrayOwners().find(Particles);
	if (It == PclArrayOwners().end() || It->second != this)
	{
		// Not ours: forget it without freeing it.
		Particles = nullptr;
		return nullptr;
	}
	return Particles;
}

// Bound for the slot loops: the smallest of MaxParticles, the array length and PCL_MAX_PARTICLES,
// and 0 for a dormant emitter with a count such as -50. The last cap also keeps the free-slot list
// of Update inside pcl_index.
INT AxEmitter::WalkCount()
{
	FParticleTArray* P = GetParticles();
	if (!P)
		return 0;
	INT N = MaxParticles < P->Num() ? MaxParticles : P->Num();
	if (N > PCL_MAX_PARTICLES)
		N = PCL_MAX_PARTICLES;
	return N > 0 ? N : 0;
}

// Checks the stored pointer against the shared iterators before it is called through. Null is a
// normal result, since Update clears Iterator when a burst has ended.
ParticleIterator* AxEmitter::GetIterator()
{
	for (INT i = 0; i < 7; i++)
		if (Iterator == appPclIteratorOf(i))
			return Iterator;
	Iterator = nullptr;
	return nullptr;
}

void AxEmitter::FreeParticles()
{
	if (FParticleTArray* P = GetParticles())
	{
		// The entry goes before the memory does; otherwise a new array at the same address could
		// be taken for this emitter's.
		PclArrayOwners().erase(P);
		delete P;
	}
	Particles = nullptr;
}

void AxEmitter::ComputeEmitDirection()
{
	if (bLocalSpace)
		EmitDirection = FVector(1, 0, 0);
	else
	{
		const FLOAT CP = GMath.CosTab(Rotation.Pitch), SP = GMath.SinTab(Rotation.Pitch);
		// Unit vector of the rotation: Pitch 0 with Yaw 16384, a quarter turn, gives (0, 1, 0).
		EmitDirection = FVector(CP * GMath.CosTab(Rotation.Yaw), CP * GMath.SinTab(Rotation.Yaw), SP);
	}
}

// Decides both whether forces act and whether the emitter collides, because Update finds the force
// actors through TouchingActors.
INT AxEmitter::IsForceAffected()
{
	return bForceAffected && Level && Level->PhysicsDetailLevel == 2;
}

// The outputs stay null and zero unless every check passes. appPclLifeMapTint answers null data
// with white, so a refused map leaves colours untinted.
void AxEmitter::GatherLifeMap(const BYTE*& Data, const FColor*& Palette, INT& USize, INT& VSize)
{
	Data = nullptr;
	Palette = nullptr;
	USize = VSize = 0;
	UTexture* Map = LifeMap;
	if (!Map)
		return;
	if (Map->Format != TEXF_P8)
	{
		appFaultf(this, TEXT("LifeMap %s not in P8 format!"), Map->GetName());
		return;
	}
	// A P8 texel is a byte that indexes the palette directly, so all 256 colours must exist.
	if (!Map->Mips.Num() || !Map->Palette || Map->Palette->Colors.Num() < 256 || Map->USize <= 0 || Map->VSize <= 0)
	{
		appFaultf(this, TEXT("LifeMap %s has no usable mip or palette"), Map->GetName());
		return;
	}
	FMipmap& Mip = Map->Mips(0);
	Mip.DataArray.Load();
	// The sizes are multiplied in 64 bits, so a huge map cannot overflow and pass the test.
	if (QWORD(Mip.DataArray.Num()) < QWORD(Map->USize) * QWORD(Map->VSize))
	{
		appFaultf(this, TEXT("LifeMap %s has no usable mip or palette"), Map->GetName());
		return;
	}
	Data = &Mip.DataArray(0);
	Palette = &Map->Palette->Colors(0);
	USize = Map->USize;
	VSize = Map->VSize;
}

/*-----------------------------------------------------------------------------
    Life cycle.
-----------------------------------------------------------------------------*/

void AxEmitter::Reset()
{
	// Puts the counters back to their state before the first update and drops the slots, so
	// PreCalc must follow before particles can exist again.
	DrawCount = 0;
	LastSpawned = -1;
	LiveParticles = 0;
	TickCount = 0;
	bSkipFirstUpdate = 0;
	FreeParticles();
}

void AxEmitter::PreCalc()
{
	guard(AxEmitter::PreCalc);
	if (PclIsDedicated(this))
		return;
	if (StartParticles > PCL_MAX_PARTICLES || StartParticles < 0)
		StartParticles = 0;
	if (MaxParticles > PCL_MAX_PARTICLES)
		MaxParticles = 150;
	// A burst never refills its slots over time, so it needs one slot for each starting particle
	// and no more.
	if (!bContinuous)
		MaxParticles = StartParticles;
	if (MaxParticles < StartParticles)
		MaxParticles = StartParticles;
	// A negative count marks a dormant emitter; its slots wait for it.
	const INT Slots = MaxParticles < 0 ? 0 : MaxParticles;
	FParticleTArray* P = GetParticles();
	if (!P)
	{
		P = new FParticleTArray;
		PclArrayOwners()[P] = this;
		Particles = P;
	}
	// The array is kept when its length already fits, so live particles survive a second call, for
	// example after an edit in PostEditChange.
	if (P->Num() != Slots)
	{
		P->Empty(Slots);
		// A zeroed slot has Life 0, which the update and draw loops read as free.
		P->AddZeroed(Slots);
	}
	ComputeEmitDirection();
	bSkipFirstUpdate = 1;
	SpawnScale = 1.f;
	USubdivisions = USubdivisions < 1 ? 1 : USubdivisions > PCL_MAX_SUBDIVISIONS ? PCL_MAX_SUBDIVISIONS : USubdivisions;
	VSubdivisions = VSubdivisions < 1 ? 1 : VSubdivisions > PCL_MAX_SUBDIVISIONS ? PCL_MAX_SUBDIVISIONS : VSubdivisions;
	// The clamp to at least 1 keeps these divisions finite. With 4 by 2 subdivisions the frame is
	// 0.25 by 0.5 and LastFrame is 7.
	FrameUSize = 1.f / FLOAT(USubdivisions);
	FrameVSize = 1.f / FLOAT(VSubdivisions);
	LastFrame = FLOAT(USubdivisions * VSubdivisions - 1);
	MaxParticles = MaxParticles < 0 ? MaxParticles : MaxParticles > PCL_MAX_PARTICLES ? PCL_MAX_PARTICLES : MaxParticles;
	StartParticles = StartParticles < 0 ? 0 : StartParticles > (MaxParticles > 0 ? MaxParticles : 0) ? (MaxParticles > 0 ? MaxParticles : 0) : StartParticles;
	Iterator = appPclIterator(DrawStyle);
	unguard;
}

void AxEmitter::Initialize()
{
	guard(AxEmitter::Initialize);
	// 1.
	if (bWaitForTarget && TargetPoint.IsZero())
	{
		// A negative count marks the emitter as dormant and remembers the size: 50 becomes -50,
		// and Tick flips it back once there is a target. The test keeps a second call from making
		// it positive.
		if (MaxParticles > 0)
			MaxParticles = -MaxParticles;
		return;
	}
	// 2.
	if (PclIsDedicated(this))
		return;
	FParticleTArray* P = GetParticles();
	if (!P)
		return;
	// 3.
	if (SpawnSource == PSS_StaticMesh)
		UpdateSourceMesh(this);
	LastSpawned = -1;
	if (MaxParticles > P->Num())
		MaxParticles = P->Num();
	if (StartParticles > MaxParticles)
		StartParticles = MaxParticles > 0 ? MaxParticles : 0;
	ParticleIterator* It = GetIterator();
	// 4.
	if (DrawStyle == PDS_Beam)
	{
		// A beam keeps its state in the emitter, not in slots. SpinRate.Max holds the strand
		// angle, with 65536 as a full turn, and ParticleLife.Max is the countdown that
		// BeamIterator::Update refills from ParticleLife.Min.
		BeamAngle[0] = appQRandFraction() * 65536.f;
		BeamAngle[1] = appQRandFraction() * 65536.f;
		SpinRate.Max = bRandomRotation ? appQRandFraction() * 65536.f : 0.f;
		ParticleLife.Max = 0.f;
	}
	// 5.
	const INT Start = StartParticles < 0 ? 0 : StartParticles;
	if (It == &sBranchIterator)
	{
		ParticleBox = FBox(Location, Location);
		// Branch particles are spawned as a group through pcl_index, so the list is first filled
		// with slots 0 to Start - 1.
		LastSpawned = 0;
		for (INT i = 0; i < Start; i++)
			pcl_index[i] = i;
		SpawnBranchParticles(this, pcl_index, Start);
		for (INT i = 0; i < Start; i++)
			ParticleBox += (*P)(i).Location;
	}
	else
	{
		ParticleBox = FBox(0);
		for (INT i = 0; i < Start; i++)
		{
			InitParticle(i);
			const FVector& L = (*P)(i).Location;
			if (appIsFinite(L))
				ParticleBox += bLocalSpace ? L + Location : L;
		}
	}
	// 6.
	for (INT i = Start; i < MaxParticles && i < P->Num(); i++)
		appMemzero(&(*P)(i), sizeof(ParticleT));
	// 7.
	if (!ParticleBox.IsValid)
		ParticleBox = FBox(Location, Location);
	const FLOAT Grow = ParticleSize.Max;
	if (appIsFinite(Grow))
		ParticleBox = ParticleBox.ExpandBy(Grow);
	ParticleBox.IsValid = 1;
	SpawnAccumulator = 0.f;
	// Without this the first update would see a move from the old LastLocation and spread new
	// particles along it.
	LastLocation = Location;
	// 8.
	if (!GIsEditor)
	{
		// The cylinder starts tiny because UpdateXEmitterCollision resizes only when a dimension
		// is too small.
		if (XLevel && XLevel->CollisionHash)
			SetCollisionSize(0.1f, 0.1f);
		else
			CollisionRadius = CollisionHeight = 0.1f;
	}
	// 9.
	UpdateXEmitterCollision(this);
	unguard;
}

void UpdateXEmitterCollision(AxEmitter* E)
{
	guard(UpdateXEmitterCollision);
	if (!E->IsForceAffected())
	{
		if (E->bCollideActors)
			E->SetCollision(0, 0);
		return;
	}
	if (!E->bCollideActors)
		E->SetCollision(1, 0);
	if (!E->ParticleBox.IsValid)
		return;
	const FVector Half = (E->ParticleBox.Max - E->ParticleBox.Min) * 0.5f;
	// Half the X and Y diagonal plus a margin, so the corners of the box set the radius: half
	// extents of 30 and 40 give 50 + 100 = 150.
	const FLOAT Radius = appSqrt(Half.X * Half.X + Half.Y * Half.Y) + 100.f;
	const FLOAT Height = Half.Z + 100.f;
	if (!appIsFinite(Radius) || !appIsFinite(Height))
		return;
	const UBOOL bRadius = E->CollisionRadius < Radius, bHeight = E->CollisionHeight < Height;
	if (!bRadius && !bHeight)
		return;
	// The extra 20% avoids a resize in each frame: a needed radius of 200 sets 240, and the radius
	// asks for no new resize until it passes 240.
	E->SetCollisionSize(bRadius ? Radius * 1.2f : Radius, bHeight ? Height * 1.2f : Height);
	unguard;
}

void UpdateSourceMesh(AxEmitter* E)
{
	guard(UpdateSourceMesh);
	if (E->SpawnSource == PSS_StaticMesh && E->StaticMesh)
	{
		E->ParticleBox = E->StaticMesh->GetRenderBoundingBox(E);
		return;
	}
	if (E->SourceMeshActor)
		return;
	if (E->XLevel && E->SourceMeshTag != NAME_None)
		for (INT i = 0; i < E->XLevel->Actors.Num(); i++)
		{
			AActor* A = E->XLevel->Actors(i);
			if (A && A->Tag == E->SourceMeshTag && A->IsA(AStaticMeshActor::StaticClass()))
			{
				E->SourceMeshActor = static_cast<AStaticMeshActor*>(A);
				break;
			}
		}
	// Outside the editor a failed search clears the tag, so the actor list is not walked again.
	// The editor keeps it, so an actor placed later can still match.
	if (!GIsEditor && !E->SourceMeshActor)
		E->SourceMeshTag = NAME_None;
	unguard;
}

void AxEmitter::Spawned()
{
	guard(AxEmitter::Spawned);
	if (PclIsDedicated(this))
	{
		// The server simulates no particles, so the actor just lives as long as the effect could
		// last: life 2 plus delay 0.5 gives 2.5 seconds.
		if (RemainingLife == 0.f)
			RemainingLife = ParticleLife.Max + SpawnDelay.Max;
		if (RemainingLife == 0.f || !appIsFinite(RemainingLife))
		{
			GLog->Logf(TEXT("%s force lifespan to 0.3 on dedicated server"), GetName());
			RemainingLife = 0.3f;
		}
		return;
	}
	if (bCallPreSpawned)
		appSendActorEvent(this, FName(TEXT("PreSpawned")), nullptr, 0);
	// The PreSpawned event may have destroyed the actor.
	if (bDeleteMe)
		return;
	Reset();
	const FLOAT Atten = GParticleAtten > 0.01f ? (GParticleAtten < 1.f ? GParticleAtten : 1.f) : 0.01f;
	// Rounds to the nearest count: 25 at 0.5 gives 13. Counts far out of range skip the float
	// conversion and are left to the clamps in PreCalc.
	if (MaxParticles >= -PCL_MAX_PARTICLES * 100 && MaxParticles <= PCL_MAX_PARTICLES * 100)
		MaxParticles = appFloor(FLOAT(MaxParticles) * Atten + 0.5f);
	if (StartParticles >= -PCL_MAX_PARTICLES * 100 && StartParticles <= PCL_MAX_PARTICLES * 100)
		StartParticles = appFloor(FLOAT(StartParticles) * Atten + 0.5f);
	PreCalc();
	Initialize();
	if (!bContinuous)
	{
		UnseenTime = 0.f;
		RemainingLife = ParticleLife.Max + SpawnDelay.Max;
		ParticleBox += Location;
		DrawCount = 0;
		const FLOAT Span = RemainingLife;
		// A burst may go unseen and so without updates, hence a box for its whole life: speed 100,
		// growth 5 and size 10 over 2 seconds give 200 + 10 + 10 = 220.
		const FLOAT Grow = ParticleSpeed.Max * Span + PAbs(GrowRate) * Span + ParticleSize.Max;
		if (appIsFinite(Grow))
			ParticleBox = ParticleBox.ExpandBy(Grow);
		ClearRenderData();
	}
	if (Level)
		LastDrawnTime = Level->TimeSeconds;
	unguard;
}

void AxEmitter::PostBeginPlay()
{
	guard(AxEmitter::PostBeginPlay);
	AActor::PostBeginPlay();
	// Once play has begun, Spawned has already done this set-up.
	if (Level && Level->bPlayBegun && !Level->bStartup)
		return;
	Reset();
	PreCalc();
	Initialize();
	if (SourceMeshActor && SourceMeshActor->StaticMesh && bHidden && bStasis && Level && Level->DetailMode > 0 &&
	    !PclIsDedicated(this))
	{
		if (cachedMesh)
			appEmptyPclSourceCache();
		bHidden = 0;
		bStasis = 0;
	}
	unguard;
}

void AxEmitter::PostEditChange()
{
	guard(AxEmitter::PostEditChange);
	PreCalc();
	AActor::PostEditChange();
	UpdateXEmitterCollision(this);
	UpdateSourceMesh(this);
	unguard;
}

void AxEmitter::Destroy()
{
	guard(AxEmitter::Destroy);
	if (SourceMeshActor && SourceMeshActor->StaticMesh && SourceMeshActor->StaticMesh == cachedMesh)
		appEmptyPclSourceCache();
	// Must happen while the emitter still exists, or the owner map would keep an entry that names
	// a dead one.
	FreeParticles();
	AActor::Destroy();
	unguard;
}

UBOOL AxEmitter::Tick(FLOAT DeltaSeconds, ELevelTick TickType)
{
	guard(AxEmitter::Tick);
	// 1.
	if (PclIsDedicated(this))
	{
		if (bRemoveOnDedicatedServer && RemoteRole == 0)
		{
			bNoDelete = 0;
			if (XLevel)
				XLevel->DestroyActor(this);
			return 1;
		}
		return AActor::Tick(DeltaSeconds, TickType);
	}
	if (!appIsFinite(DeltaSeconds))
		DeltaSeconds = 0.f;
	// 2.
	if (DrawStyle == PDS_Beam)
	{
		ParticleBox = FBox(Location, Location);
		if (appIsFinite(TargetPoint))
			ParticleBox += TargetPoint;
	}
	// 3.
	if (!bContinuous && RemainingLife == 0.f)
		RemainingLife = ParticleLife.Max;
	// 4.
	if (Finished == 1 || bDeleteMe || (bWaitForTarget && TargetPoint.IsZero()))
	{
		// Update sets Finished when a burst has no live particles. The actor is destroyed here on
		// a later Tick, not inside the update that is still using it.
		if (Finished != 0)
		{
			if (XLevel)
				XLevel->DestroyActor(this);
			return 1;
		}
		return AActor::Tick(DeltaSeconds, TickType);
	}
	// 5.
	if (MaxParticles < 0)
	{
		// Wakes a dormant emitter, whose target is known by now because step 4 returns for those
		// still waiting. The sign must be restored before Initialize, which spawns nothing for a
		// negative count.
		MaxParticles = -MaxParticles;
		Initialize();
		bWaitForTarget = 0;
		return AActor::Tick(DeltaSeconds, TickType);
	}
	// 6.
	if (bStasis || (TickType == LEVELTICK_ViewportsOnly && !GIsEditor))
		return 1;
	ParticleIterator* It = GetIterator();
	// 7.
	if (bSkipWhenUnseen && Level)
	{
		if (bContinuous)
		{
			if (Level->TimeSeconds - LastDrawnTime > 0.5f && TickCount > 10 && PulseOnTime.Max == 0.f &&
			    SpawnRate.Min > 0.f)
				return AActor::Tick(DeltaSeconds, TickType);
		}
		else if (LastDrawnTime < Level->TimeSeconds)
		{
			// An unseen burst saves up time instead of simulating, and Render later spends it in
			// one step. The box still follows the actor.
			UnseenTime += DeltaSeconds;
			if (Location != LastLocation)
			{
				ParticleBox += Location;
				LastLocation = Location;
			}
			return AActor::Tick(DeltaSeconds, TickType);
		}
	}
	// 8.
	DeltaTime = DeltaSeconds > 0.f ? (DeltaSeconds < 0.3f ? DeltaSeconds : 0.3f) : 0.f;
	// Particles that Initialize has just placed are not aged on the first Tick; raising TickCount
	// makes this happen once.
	if (TickCount == 0 && bSkipFirstUpdate)
		TickCount = 1;
	else if (It)
	{
		const DWORD Start = appCycles();
		ComputeEmitDirection();
		It->Update(this);
		UpdateXEmitterCollision(this);
		PclStatCycles(GEngineStats.STATS_Particle_SpriteSetup, Start);
		TickCount++;
	}
	if (PulseOnTime.Max > 0.f)
	{
		// Each time the timer falls below zero it draws a new random span for the other state.
		// Update adds nothing from SpawnRate while bPulseOff is set.
		PulseTimer -= DeltaTime;
		if (PulseTimer < 0.f)
		{
			if (!bPulseOff)
			{
				PulseTimer = PclRange(PulseOffTime);
				bPulseOff = 1;
			}
			else
			{
				PulseTimer = PclRange(PulseOnTime);
				bPulseOff = 0;
			}
		}
	}
	// 9.
	return AActor::Tick(DeltaSeconds, TickType);
	unguard;
}

/*-----------------------------------------------------------------------------
    Render.
-----------------------------------------------------------------------------*/

namespace
{
UFinalBlend* GPclFinalBlend = nullptr;
}

void AxEmitter::Render(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(AxEmitter::Render);
	// 1.
	if (bDeleteMe || bWaitForTarget)
		return;
	const DWORD Start = appCycles();
	// 2.
	if (!GIsEditor && SourceMeshActor && SceneNode && XLevel)
		XLevel->FarMoveActor(this, SceneNode->ViewLocation, 0, 1);
	// 3.
	if (Level)
		LastDrawnTime = Level->TimeSeconds;
	ParticleIterator* It = GetIterator();
	// 4.
	if (!bContinuous && It && UnseenTime > 0.f)
	{
		const DWORD UpdateStart = appCycles();
		// The whole unseen span runs as one step, without the 0.3 cap of Tick.
		DeltaTime = appIsFinite(UnseenTime) ? UnseenTime : 0.f;
		ComputeEmitDirection();
		It->Update(this);
		UpdateXEmitterCollision(this);
		PclStatCycles(GEngineStats.STATS_Particle_SpriteSetup, UpdateStart);
		UnseenTime = 0.f;
		TickCount++;
		// The update may have ended the burst and cleared Iterator, so the earlier pointer must
		// not be used.
		It = GetIterator();
	}
	// 5.
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	if (!SceneNode || !Viewport || !RI)
		return;
	if (Viewport->Actor)
	{
		const INT Map = appPlayerViewFacts(Viewport->Actor).RendMap;
		if (Map == 13 || Map == 14 || Map == 15)
			return;
	}
	UMaterial* Skin = Skins.Num() ? Skins(0) : nullptr;
	if (DrawCount == 0 || !Skin || !It)
		return;
	// 6.
	if (!GetParticles())
	{
		appFaultf(this, TEXT("%s tried to draw without particles!"), GetName());
		return;
	}
	// 7.
	UFinalBlend* Blend = appSharedTempObject(GPclFinalBlend, TEXT("PclFinalBlend"));
	// The blend object is reused between draws, so its fields are reset here before
	// appParticleApplyDrawStyle changes the few that a style needs.
	Blend->Material = Skin;
	Blend->ZWrite = 0;
	Blend->ZTest = 1;
	Blend->AlphaTest = 0;
	Blend->TwoSided = 1;
	Blend->AlphaRef = 0;
	Blend->FrameBufferBlending = 0;
	if (UTexture* T = Cast<UTexture>(Skin))
		if (T->bAlphaTexture)
			Blend->AlphaTest = 1;
	appParticleApplyDrawStyle(Blend, Style);
	// 8.
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetMaterial(Blend, nullptr, nullptr, nullptr);
	// Apart from meshes, the iterators write vertices already in camera space, so both transforms
	// are identity. The mesh paths set their own, and the scene's matrix is put back after Draw.
	RI->SetTransform(TT_WorldToCamera, FMatrix::Identity);
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	It->Draw(this, SceneNode);
	RI->SetTransform(TT_WorldToCamera, SceneNode->WorldToView);
	// 9.
	GStats.AddDword(GEngineStats.STATS_Particle_Particles, DWORD(LiveParticles > 0 ? LiveParticles : 0));
	PclStatCycles(GEngineStats.STATS_Particle_Render, Start);
	unguard;
}

// Sets only what differs from the caller's defaults, so the caller must reset the blend first; a
// style not listed leaves it as it was.
void appParticleApplyDrawStyle(UFinalBlend* Blend, BYTE Style)
{
	switch (Style)
	{
	case 2:
		Blend->AlphaTest = 1;
		Blend->AlphaRef = 127;
		break;
	case 3:
		Blend->FrameBufferBlending = 4;
		break;
	case 4:
		Blend->FrameBufferBlending = 1;
		break;
	case 5:
		Blend->FrameBufferBlending = 2;
		Blend->AlphaTest = 1;
		break;
	case 6:
		Blend->FrameBufferBlending = 6;
		Blend->AlphaTest = 1;
		break;
	case 7:
		Blend->FrameBufferBlending = 5;
		break;
	case 9:
		Blend->FrameBufferBlending = 2;
		Blend->ZWrite = 1;
		Blend->AlphaTest = 1;
		break;
	default:
		break;
	}
}
