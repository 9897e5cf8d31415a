// The legacy particle actor headless: pre-calculation and spawning rules,
// the iterator choice, the first tick after a reset, pulsing, particle
// birth (frames, colours, sources, the source-mesh cache and octree),
// motion, forces and spawning along the path, the shared globals, and
// hostile values in child processes.
#include "AxWeatherEffect.h"
#include "ChildTests.h"
#include "MeshRenderRecorder.h"
#include "Particles/ParticleTestSupport.h"

#include <set>
#include <string>
#include <vector>

using namespace ZrParticleTest;

namespace
{
// Fixture for the legacy emitter tests. It seeds the random sources, keeps the global attenuation
// from leaking between tests, and builds emitters whose settings are in place before their slots
// are counted and filled.
class LegacyEmitter : public ZrWorldTest::FWorldTest
{
protected:
	FLOAT SavedAtten = 1.f;
	void SetUp() override
	{
		FWorldTest::SetUp();
		// Both random sources get a known seed, so frames, colours and start positions repeat from
		// run to run.
		appRandInit(1234);
		qRandSeed = 777;
		SavedAtten = GParticleAtten;
	}
	void TearDown() override
	{
		// GParticleAtten is a global that outlives the test, so a test that changes it must not
		// pass its value on to the next one.
		GParticleAtten = SavedAtten;
		FWorldTest::TearDown();
	}
	// A spawned emitter whose settings Setup makes before its spawn hooks
	// run again (Reset, PreCalc, Initialize).
	template <typename FSetup> AxEmitter* Make(FSetup&& Setup)
	{
		// SpawnActor already ran the spawn hooks with the class's own values, which is why the
		// three calls at the end are needed for Setup's values to count.
		AxEmitter* E = static_cast<AxEmitter*>(
		    Level->SpawnActor(AxEmitter::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		EXPECT_NE(E, nullptr);
		if (!E)
			return nullptr;
		// The script defaults the test's class lacks.
		E->bContinuous = 1;
		E->USubdivisions = E->VSubdivisions = 1;
		E->ScaleGlow = 1.f;
		E->DrawType = DT_Particle;
		E->ParticleLife = FRange(1.f, 1.f);
		E->ParticleSize = FRange(1.f, 1.f);
		E->ParticleColor[0] = E->ParticleColor[1] = FColor(255, 255, 255, 255);
		Setup(E);
		// The order matters: PreCalc corrects the counts and sizes the slots, and Initialize then
		// places the start particles in them.
		E->Reset();
		E->PreCalc();
		E->Initialize();
		return E;
	}
	AxEmitter* Make()
	{
		return Make([](AxEmitter*) {});
	}
	// Gives a live reference into the emitter's own array, so tests can write through it. The
	// emitter must hold particles, as GetParticles can return null.
	static ParticleT& Slot(AxEmitter* E, INT i) { return (*E->GetParticles())(i); }
};
} // namespace

TEST_F(LegacyEmitter, PreCalcCountsAndOneShotSlots)
{
	const struct
	{
		// The first three columns are the settings; the Want columns are what PreCalc and
		// Initialize should leave in StartParticles' live count, MaxParticles and the slot array.
		INT bContinuous, Start, Max, WantStart, WantMax, WantSlots;
	} Cases[] = {
	    {1, 10, 500, 10, 150, 150}, // too many slots: 150
	    {1, 500, 20, 0, 20, 20},    // too many start particles: none
	    {0, 20, 5, 20, 20, 20},     // a one-shot gets its start particles' slots
	    {1, -3, 8, 0, 8, 8},
	};
	for (const auto& C : Cases)
	{
		AxEmitter* E = Make([&](AxEmitter* X)
		                    {
			                    X->bContinuous = C.bContinuous;
			                    X->StartParticles = C.Start;
			                    X->MaxParticles = C.Max;
		                    });
		ASSERT_NE(E, nullptr);
		EXPECT_EQ(E->MaxParticles, C.WantMax) << C.Start << "/" << C.Max;
		EXPECT_EQ(E->GetParticles()->Num(), C.WantSlots) << C.Start << "/" << C.Max;
		// Initialize has placed the start particles.
		EXPECT_EQ(E->LiveParticles, C.WantStart) << C.Start << "/" << C.Max;
	}
}

TEST_F(LegacyEmitter, AttenuationScalesBudgetsWhenSpawned)
{
	// The budget is the count times the attenuation, rounded up to a whole slot and at least 1: 9
	// at 0.5 is 4.5 and gives 5, 100 at 0 gives 1. An attenuation of 2 acts as 1, so 40 stays 40.
	const struct
	{
		FLOAT Atten;
		INT Max, Want;
	} Cases[] = {{0.5f, 9, 5}, {0.f, 100, 1}, {2.f, 40, 40}};
	for (const auto& C : Cases)
	{
		GParticleAtten = C.Atten;
		AxEmitter* E = static_cast<AxEmitter*>(Level->SpawnActor(AxEmitter::StaticClass()));
		ASSERT_NE(E, nullptr);
		E->bContinuous = 1;
		E->MaxParticles = C.Max;
		E->StartParticles = 0;
		// The hook is run again by hand because the one inside SpawnActor came before MaxParticles
		// was set for this case.
		E->Spawned();
		EXPECT_EQ(E->MaxParticles, C.Want) << C.Atten;
	}
	// The last case left 2 in the global, so this shows that the limit is applied to a value in
	// use and not written back.
	EXPECT_EQ(GParticleAtten, 2.f) << "the global itself is not clamped";
}

TEST_F(LegacyEmitter, DrawStylePicksItsIterator)
{
	// Styles 0 to 6 have an iterator of their own; 7 to 9 lie past the table and must fall back to
	// the sprite iterator.
	for (INT Style = 0; Style <= 9; Style++)
	{
		AxEmitter* E = Make([&](AxEmitter* X) { X->DrawStyle = BYTE(Style); });
		ASSERT_NE(E, nullptr);
		EXPECT_EQ(E->Iterator, Style <= 6 ? appPclIteratorOf(Style) : &sSpriteIterator) << Style;
	}
	ParticleT P = {};
	AxEmitter* E = Make([](AxEmitter* X) { X->bBlendFrames = 1; });
	// Vertices for one particle, indexed by style, with bBlendFrames set on the emitter.
	const INT Counts[7] = {8, 8, 12, 8, 1, 8, 8};
	for (INT k = 0; k < 7; k++)
		EXPECT_EQ(appPclIteratorOf(k)->GetVertexCount(E, &P), Counts[k]) << k;
}

TEST_F(LegacyEmitter, FirstTickAfterResetDoesNoUpdateAndLifeRunsOut)
{
	AxEmitter* E = Make(
	    [](AxEmitter* X)
	    {
		    X->MaxParticles = 4;
		    X->StartParticles = 1;
		    X->ParticleLife = FRange(0.5f, 0.5f);
		    X->ParticleSpeed = FRange(10.f, 10.f);
	    });
	ASSERT_NE(E, nullptr);
	const FVector Born = Slot(E, 0).Location;
	// TickCount goes to 1 but neither place nor life changes, although the particle has a speed of
	// 10 and the step is 0.1.
	E->Tick(0.1f, LEVELTICK_All);
	EXPECT_EQ(E->TickCount, 1);
	EXPECT_EQ(Slot(E, 0).Location, Born);
	EXPECT_FLOAT_EQ(Slot(E, 0).Life, 0.5f);
	// Life 0.5 at a step of 0.5 dies in that step (the start particles,
	// spawned again by the first update, are spent).
	E->StartParticles = 0;
	// Update is called directly with a chosen DeltaTime, so life goes from 0.5 to exactly 0 in one
	// step. A dead slot also drops out of the chain, with PrevIndex at -1.
	E->DeltaTime = 0.5f;
	E->Iterator->Update(E);
	EXPECT_EQ(Slot(E, 0).Life, 0.f);
	EXPECT_EQ(Slot(E, 0).PrevIndex, -1);
	EXPECT_EQ(E->LiveParticles, 0);
	EXPECT_EQ(E->Finished, 0) << "continuous emitters never finish";
}

TEST_F(LegacyEmitter, PulsingAlternatesOffAndOn)
{
	AxEmitter* E = Make(
	    [](AxEmitter* X)
	    {
		    X->MaxParticles = 4;
		    X->PulseOnTime = FRange(1.f, 1.f);
		    X->PulseOffTime = FRange(2.f, 2.f);
	    });
	ASSERT_NE(E, nullptr);
	std::string Phases;
	// Sixty ticks of 0.1 s, sampled at every fifth, give twelve marks: t = 0 to 15 are off, 20 and
	// 25 on, 30 to 45 off, 50 and 55 on.
	for (INT t = 0; t < 60; t++)
	{
		E->Tick(0.1f, LEVELTICK_All);
		if (t % 5 == 0)
			Phases += E->bPulseOff ? '-' : '+';
	}
	// Off 2 s (20 ticks), on 1 s, off 2 s, on...
	EXPECT_EQ(Phases, "----++----++");
}

TEST_F(LegacyEmitter, StartFramesColoursAndSpin)
{
	AxEmitter* E = Make(
	    [](AxEmitter* X)
	    {
		    X->MaxParticles = 200;
		    // Two by two subdivisions make four frames, 0 to 3. Births start on 0, 1 or 2, while
		    // LastFrame is 3.
		    X->USubdivisions = 2;
		    X->VSubdivisions = 2;
		    X->ParticleColor[0] = FColor(10, 20, 30, 40);
		    X->ParticleColor[1] = FColor(200, 210, 220, 230);
		    X->ScaleGlow = 0.f;
	    });
	ASSERT_NE(E, nullptr);
	std::set<INT> Frames;
	for (INT i = 0; i < 200; i++)
	{
		// Each birth links back to the slot spawned before it, so after filling 0 to 199 in order
		// slot 199 points at 198 and LastSpawned is 199.
		E->InitParticle(i);
		Frames.insert(Slot(E, i).Frame);
		EXPECT_EQ(Slot(E, i).Color, FColor(10, 20, 30, 40)) << "ScaleGlow 0 gives the minimum colour";
	}
	EXPECT_EQ(Frames, (std::set<INT>{0, 1, 2}));
	EXPECT_EQ(E->LastFrame, 3.f);
	EXPECT_EQ(Slot(E, 199).PrevIndex, 198);
	EXPECT_EQ(E->LastSpawned, 199);
}

TEST_F(LegacyEmitter, StaticMeshSourceWithoutMeshAndTheFirstPick)
{
	AStaticMeshActor* Source = static_cast<AStaticMeshActor*>(Level->SpawnActor(AStaticMeshActor::StaticClass()));
	ASSERT_NE(Source, nullptr);
	Source->StaticMesh = nullptr;
	AxEmitter* E = Make(
	    [&](AxEmitter* X)
	    {
		    X->MaxParticles = 2;
		    X->SpawnSource = PSS_StaticMesh;
		    X->SourceMeshActor = Source;
		    X->SpawnExtent = FVector(50, 0, 7);
	    });
	ASSERT_NE(E, nullptr);
	// Moved after Make, so the slot is born again below. Without a mesh only the Z extent counts:
	// 30 + 7 = 37, while the X extent of 50 leaves X at 10.
	E->Location = FVector(10, 20, 30);
	E->InitParticle(0);
	EXPECT_EQ(Slot(E, 0).Location, FVector(10, 20, 37));

	// A mesh of one triangle around the origin: the first query finds it but
	// had no candidates before, so picks nothing; the next one picks.
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
	FStaticMeshTriangle T;
	T.Vertices[0] = FVector(-10, -10, 0);
	T.Vertices[1] = FVector(10, -10, 0);
	T.Vertices[2] = FVector(0, 10, 0);
	Mesh->SourceTriangles.AddItem(T);
	Source->StaticMesh = Mesh;
	// The candidate cache is global, so it is emptied to start from a known state, which the
	// origin of -1, -1, -1 marks.
	appEmptyPclSourceCache();
	EXPECT_EQ(cachedOrigin, FVector(-1, -1, -1));
	// A value far off the triangle, so that a query that writes nothing can be told from one that
	// picks a point.
	FVector Result(1000, 1000, 1000);
	GetRandStaticMeshVertex(Result, Source, FVector(0, 0, 0), 100.f);
	EXPECT_EQ(Result, FVector(1000, 1000, 1000));
	EXPECT_EQ(cachedTriIndex.Num(), 1);
	GetRandStaticMeshVertex(Result, Source, FVector(0, 0, 0), 100.f);
	// The triangle lies in the plane Z = 0 with Y from -10 to 10, so a picked point must keep to
	// those limits, give or take rounding.
	EXPECT_LE(Result.Z, 0.001f);
	EXPECT_GE(Result.Y, -10.001f);
	EXPECT_LE(Result.Y, 10.001f);
	// A query that finds nothing keeps the old candidates.
	GetRandStaticMeshVertex(Result, Source, FVector(5000, 0, 0), 10.f);
	EXPECT_EQ(cachedTriIndex.Num(), 1);
	EXPECT_EQ(appPclCachedMesh(), Mesh);
	// Leaves no pointer to this test's mesh in the global cache.
	appEmptyPclSourceCache();
	EXPECT_EQ(appPclCachedMesh(), nullptr);
}

TEST_F(LegacyEmitter, OctreeFitsAndRefuses)
{
	OctNode<INT> Root;
	// Halving the side of 8 gives 4, 2, 1 and 0.5, so the box from 1 to 1.5 exactly fills an
	// octant four levels down.
	Root.Bounds = FBox(FVector(0, 0, 0), FVector(8, 8, 8));
	INT Depth = 0, Max = 16;
	OctNode<INT>* Node = Root.GetContainingNode(FBox(FVector(1, 1, 1), FVector(1.5f, 1.5f, 1.5f)), Depth, Max);
	ASSERT_NE(Node, nullptr);
	// The deepest octant that holds it, bounds included.
	EXPECT_EQ(Node->Bounds, FBox(FVector(1, 1, 1), FVector(1.5f, 1.5f, 1.5f)));
	EXPECT_EQ(Root.bLeaf, 0);
	// Set back so that this search also starts at the root. The box reaches X = -1, outside the
	// root, so no node can hold it.
	Depth = 0;
	EXPECT_EQ(Root.GetContainingNode(FBox(FVector(-1, 0, 0), FVector(1, 1, 1)), Depth, Max), nullptr);
	EXPECT_EQ(Root.CreateChildren(), 0) << "children exist already";
	// Children are numbered 0 to 7; an index past them gives the node's own bounds. Child 7 is the
	// upper half on all three axes.
	EXPECT_EQ(Root.CalcChildBound(9), Root.Bounds);
	EXPECT_EQ(Root.CalcChildBound(7), FBox(FVector(4, 4, 4), FVector(8, 8, 8)));
	EXPECT_TRUE(ContainsBox(Root.Bounds, Root.Bounds));
	Node->Items.AddItem(3);
	TArray<OctNode<INT>*> List;
	// The query spans 1.1 to 1.3 on each axis, inside Node. The ancestors overlap it too, but
	// without items they are not listed.
	Root.ExtentMark(FVector(1.2f, 1.2f, 1.2f), FVector(0.1f, 0.1f, 0.1f), List);
	ASSERT_EQ(List.Num(), 1);
	EXPECT_EQ(List(0), Node);
}

TEST_F(LegacyEmitter, MassesRelaxTowardTheirShareOfTheForce)
{
	Info->PhysicsDetailLevel = 2;
	// Placed on the -X side, so its push on a particle at the origin shows up as velocity along
	// +X.
	AActor* Pusher = PlaceActor(FVector(-50, 0, 0), 0);
	ASSERT_NE(Pusher, nullptr);
	Pusher->ParticleForceKind = 2;
	Pusher->ParticleForceRadius = 200.f;
	Pusher->ParticleForceStrength = 10.f;
	Pusher->ParticleForceNoise = 0.f;
	// Relative to mass 2, mass 3 should gain half the velocity and mass 0.5 twice as much.
	const FLOAT Masses[3] = {2.f, 3.f, 0.5f};
	FVector Got[3];
	for (INT m = 0; m < 3; m++)
	{
		AxEmitter* E = Make(
		    [&](AxEmitter* X)
		    {
			    X->MaxParticles = 1;
			    X->StartParticles = 1;
			    X->bForceAffected = 1;
			    X->ParticleMass = FRange(Masses[m], Masses[m]);
		    });
		ASSERT_NE(E, nullptr);
		// With no physics volume and only the pusher in the touching list, the pusher is the one
		// actor here that can supply a force.
		E->PhysicsVolume = nullptr;
		E->TouchingActors.Empty();
		E->TouchingActors.AddItem(Pusher);
		Slot(E, 0).Velocity = FVector(0, 0, 0);
		E->DeltaTime = 0.01f;
		E->Iterator->Update(E);
		Got[m] = Slot(E, 0).Velocity;
		E->TouchingActors.Empty();
	}
	// The tolerances below are a thousandth of this value, so they mean nothing unless it is above
	// zero.
	ASSERT_GT(Got[0].X, 0.f);
	EXPECT_NEAR(Got[1].X, Got[0].X / 2.f, 1e-3f * Got[0].X);
	EXPECT_NEAR(Got[2].X, Got[0].X * 2.f, 1e-3f * Got[0].X);
	// A mass of 1 feels no force.
	AxEmitter* One = Make(
	    [&](AxEmitter* X)
	    {
		    X->MaxParticles = 1;
		    X->StartParticles = 1;
		    X->bForceAffected = 1;
		    X->ParticleMass = FRange(1.f, 1.f);
	    });
	One->PhysicsVolume = nullptr;
	One->TouchingActors.AddItem(Pusher);
	Slot(One, 0).Velocity = FVector(0, 0, 0);
	One->DeltaTime = 0.01f;
	One->Iterator->Update(One);
	EXPECT_EQ(Slot(One, 0).Velocity, FVector(0, 0, 0));
	One->TouchingActors.Empty();
	// A pusher slower than the square root of 10 exerts nothing.
	ForceData F;
	Pusher->ParticleForceKind = 1;
	// A speed of 3 squares to 9, just under 10, so the pusher yields no force data.
	Pusher->Velocity = FVector(3, 0, 0);
	EXPECT_EQ(CalcForceData(F, Pusher), 0);
}

TEST_F(LegacyEmitter, SpawnsSpreadAlongTheEmittersPath)
{
	AxEmitter* E = Make(
	    [](AxEmitter* X)
	    {
		    X->MaxParticles = 4;
		    X->ParticleLife = FRange(10.f, 10.f);
	    });
	ASSERT_NE(E, nullptr);
	E->PhysicsVolume = nullptr;
	// Set after Make, so these four are spawned by the Update below, along the move from
	// LastLocation to Location, at 25, 50, 75 and 100.
	E->StartParticles = 4;
	E->LastLocation = FVector(0, 0, 0);
	E->Location = FVector(100, 0, 0);
	E->DeltaTime = 0.1f;
	E->Iterator->Update(E);
	for (INT i = 0; i < 4; i++)
		EXPECT_NEAR(Slot(E, i).Location.X, 25.f * (i + 1), 1e-3f) << i;
	// The update closes the path by moving LastLocation up, so the next one spreads its births
	// from here. DrawCount is four for each of the four particles.
	EXPECT_EQ(E->LastLocation, FVector(100, 0, 0));
	EXPECT_EQ(E->DrawCount, 16);
}

TEST_F(LegacyEmitter, OneShotFinishesAndBranchesChain)
{
	AxEmitter* E = Make(
	    [](AxEmitter* X)
	    {
		    X->bContinuous = 0;
		    X->StartParticles = 2;
		    X->ParticleLife = FRange(0.1f, 0.1f);
	    });
	ASSERT_NE(E, nullptr);
	// The first update spawns the start particles once more.
	E->DeltaTime = 0.2f;
	E->Iterator->Update(E);
	EXPECT_EQ(E->LiveParticles, 2);
	EXPECT_EQ(E->StartParticles, 0);
	// Both particles have a life of 0.1 against a step of 0.2 and no start particles remain, so
	// this update finishes the emitter. Its Iterator becomes null, and callers must test it before
	// use.
	E->Iterator->Update(E);
	EXPECT_EQ(E->Finished, 1);
	EXPECT_EQ(E->Iterator, nullptr);

	AxEmitter* B = Make(
	    [](AxEmitter* X)
	    {
		    X->DrawStyle = PDS_Branch;
		    X->bContinuous = 0;
		    X->StartParticles = 2;
		    X->TargetPoint = FVector(100, 0, 0);
	    });
	ASSERT_NE(B, nullptr);
	// The chain runs from slot 0 at the emitter to slot 1 at TargetPoint, where a PrevIndex of -1
	// ends it.
	EXPECT_EQ(Slot(B, 0).Location, FVector(0, 0, 0));
	EXPECT_EQ(Slot(B, 0).PrevIndex, 1);
	EXPECT_EQ(Slot(B, 0).AxisSpin[0], 1);
	EXPECT_EQ(Slot(B, 1).Location, FVector(100, 0, 0));
	EXPECT_EQ(Slot(B, 1).PrevIndex, -1);
}

// The emitters' quad stream and the weather's stream: each a vertex stream
// of its own (type byte 0xE1), neither sharing its id with the other or
// with a stream made later.
TEST_F(LegacyEmitter, SharedGlobalsStartState)
{
	const QWORD Quads = appQuadStream().GetCacheId(), Weather = appWeatherStream().GetCacheId();
	// Made after both streams have their ids, so it would collide with an id that was not taken
	// from the same counter.
	const QWORD Later = MakeCacheID(CID_VertexStream);
	for (const QWORD Id : {Quads, Weather, Later})
		EXPECT_EQ(Id & 0xFF, 0xE1u) << Id;
	EXPECT_NE(Quads, Weather);
	EXPECT_NE(Later, Quads);
	EXPECT_NE(Later, Weather);
	EXPECT_EQ(gPclPool.Num(), 0);
	EXPECT_EQ(appQuadStream().GetStride(), 24);
	EXPECT_EQ(appWeatherStream().GetStride(), 24);
}

TEST_F(LegacyEmitter, CopiedParticlePointersAreNotShared)
{
	AxEmitter* A = Make([](AxEmitter* X) { X->MaxParticles = 3; });
	AxEmitter* B = Make([](AxEmitter* X) { X->MaxParticles = 3; });
	ASSERT_NE(A, nullptr);
	ASSERT_NE(B, nullptr);
	// B gives up its own array first, since the next line overwrites the only pointer B has to it.
	B->FreeParticles();
	B->Particles = A->Particles;
	// A pointer copied from another emitter is refused: B sees no particles and walks none, while
	// A keeps its array.
	EXPECT_EQ(B->GetParticles(), nullptr);
	EXPECT_EQ(B->WalkCount(), 0);
	EXPECT_NE(A->GetParticles(), nullptr);
	// Script raising the count: walks stop at the slots.
	A->MaxParticles = 10000;
	EXPECT_EQ(A->WalkCount(), 3);
}

/*-----------------------------------------------------------------------------
    Hostile values, each in a child process.
-----------------------------------------------------------------------------*/

namespace
{
// One set of bad values. Setup is a plain function pointer, so its lambdas capture nothing and can
// be run both before and after the emitter is initialised.
struct FLegacyHostileCase
{
	const char* Name;
	void (*Setup)(AxEmitter*);
};
const std::vector<FLegacyHostileCase>& LegacyHostileCases()
{
	// The parent hands a child only an index into this list, so both processes rely on the same
	// order.
	static const std::vector<FLegacyHostileCase> Cases = {
	    {"raised MaxParticles", [](AxEmitter* E) { E->MaxParticles = 10000; }},
	    {"zero subdivisions", [](AxEmitter* E) { E->USubdivisions = E->VSubdivisions = 0; }},
	    {"zero life",
	     [](AxEmitter* E)
	     {
		     E->ParticleLife = FRange(0.f, 0.f);
		     E->MaxParticles = 10000;
	     }},
	    {"non-finite speed", [](AxEmitter* E) { E->ParticleSpeed = FRange(1e38f, INFINITY); }},
	    {"broken chain",
	     [](AxEmitter* E)
	     {
		     E->DrawStyle = PDS_Stream;
		     // An index far past the 50 slots, for code that follows the chain from the last
		     // spawned particle.
		     E->LastSpawned = 30000;
	     }},
	    {"beam zero segment",
	     [](AxEmitter* E)
	     {
		     E->DrawStyle = PDS_Beam;
		     E->MinSpawnDistance = 0.f;
		     E->TargetPoint = FVector(1e30f, 0, 0);
	     }},
	    {"beam huge",
	     [](AxEmitter* E)
	     {
		     E->DrawStyle = PDS_Beam;
		     // A length of 1e6 in steps of 0.001 asks for about 1e9 segments, far more than the
		     // slots can hold.
		     E->MinSpawnDistance = 0.001f;
		     E->TargetPoint = FVector(1e6f, 0, 0);
		     E->MaxParticles = 10000;
	     }},
	    {"branch",
	     [](AxEmitter* E)
	     {
		     E->DrawStyle = PDS_Branch;
		     E->ExtraSpriteSize = 1.f;
		     E->MaxParticles = 10000;
	     }},
	    {"blended sprites", [](AxEmitter* E) { E->bBlendFrames = 1; }},
	};
	return Cases;
}

// A suite name of its own lets the parent start just this test in the child process.
class LegacyHostileChild : public LegacyEmitter
{
};

// Grants at most a few vertices at a time.
class FStingyRecorder : public ZrMeshTest::FMeshRenderRecorder
{
public:
	// Owns the memory handed out; the next lock refills it and may move it, so a pointer is good
	// only until then.
	std::vector<BYTE> Buffer;
	INT LockDynBuffer(BYTE** Out, INT NumVertices, INT Stride, DWORD) override
	{
		// At most 37 vertices are granted however many are asked for, so a caller must go by the
		// returned count.
		const INT N = NumVertices < 37 ? NumVertices : 37;
		// Negative counts and strides become 0 before the cast, which would otherwise turn them
		// into huge sizes. At a stride of 24, 37 vertices take 888 bytes plus the 64 spare.
		Buffer.assign(size_t(N > 0 ? N : 0) * size_t(Stride > 0 ? Stride : 0) + 64, 0xCD);
		*Out = N > 0 ? Buffer.data() : nullptr;
		return N > 0 ? N : 0;
	}
};
} // namespace

TEST(LegacyHostile, EveryCaseFinishesBounded)
{
	// One process per case, so a crash or a hang is reported under that case's name and the rest
	// still run.
	for (size_t i = 0; i < LegacyHostileCases().size(); i++)
		EXPECT_EQ(ZrRunChildTest("LegacyHostileChild.OneCase", {{"ZR_LEGACY_HOSTILE", std::to_string(i)}}),
		          ZrChildPassed)
		    << LegacyHostileCases()[i].Name;
}

TEST_F(LegacyHostileChild, OneCase)
{
	// Without the variable, as in an ordinary run of the whole suite, there is no case to pick and
	// the test skips itself.
	const char* Which = getenv("ZR_LEGACY_HOSTILE");
	if (!Which)
		GTEST_SKIP() << "runs as a child of LegacyHostile";
	const FLegacyHostileCase& C = LegacyHostileCases()[size_t(atoi(Which))];
	AxEmitter* E = Make(
	    [&](AxEmitter* X)
	    {
		    X->MaxParticles = 50;
		    X->StartParticles = 50;
		    X->SpawnRate = FRange(100.f, 100.f);
		    X->ParticleSpeed = FRange(10.f, 10.f);
		    X->SpawnExtent = FVector(5, 5, 5);
		    // Comes last so that the case's values override the ordinary ones above.
		    C.Setup(X);
	    });
	ASSERT_NE(E, nullptr);
	// Script may change things after the set-up too.
	C.Setup(E);
	FStingyRecorder RI;
	FLevelSceneNode Node(nullptr, nullptr);
	appSetPclRenderInterface(&RI);
	for (INT t = 0; t < 100; t++)
	{
		E->Tick(0.05f, LEVELTICK_All);
		// A tick may mark the actor for deletion, after which it must not be drawn or ticked
		// again.
		if (E->bDeleteMe)
			break;
		// Asked for anew on every tick, because an emitter that finishes drops its iterator.
		if (ParticleIterator* It = E->GetIterator())
		{
			// Bounds the vertex count that Draw works from; a value outside 0 to 100000 becomes
			// 1000.
			if (E->DrawCount < 0 || E->DrawCount > 100000)
				E->DrawCount = 1000;
			It->Draw(E, &Node);
		}
	}
	// The global points at a local recorder, so it is cleared before that goes out of scope.
	appSetPclRenderInterface(nullptr);
	ZrEndChild();
}
