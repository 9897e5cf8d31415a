// The path builder: the editor's tool that builds the navigation network of
// a level (markers, the scout's walks, reach specs, pruning), reviews it
// for map errors and removes it again. Nothing in the game calls it; the
// content tools run it with GIsEditor set.
#pragma once

#include "ZrActor.h"
#include "ZrLevel.h"

// Kinds of map-check entries.
enum EMapCheckKind
{
	MAPCHECK_Error = 0,
	MAPCHECK_Warning = 1,
	MAPCHECK_Note = 2,
};

// While one lives, the map checks of its level find actors at one spot
// through an index made once (the actor list must not change meanwhile;
// a changed list falls back to a scan).
class FMapCheckPass
{
public:
	explicit FMapCheckPass(ULevel* Level);
	~FMapCheckPass();
	FMapCheckPass(const FMapCheckPass&) = delete;
	FMapCheckPass& operator=(const FMapCheckPass&) = delete;

private:
	void* Saved;
	void* Own;
};

// Whether a level designer may place actors of the class.
UBOOL appClassIsPlaceable(const UClass* Class);
// Adds a map-check entry through GWarn.
void appMapCheck(INT Kind, void* Actor, const TCHAR* Text);
// The class of that script name in any loaded package. A missing class is
// a map-check error and fails the path-building pass that asked
// (appPathClassMissing tells, appPathClassReset starts a pass afresh).
UClass* appFindPathClass(const TCHAR* Name);
UBOOL appPathClassMissing();
void appPathClassReset();
// The flight time of a jump pad's launch toward a point Delta away under
// gravity GravityZ, scaled by its time factor; finite and positive.
FLOAT appJumpPadFlightTime(FLOAT TimeFactor, const FVector& Delta, FLOAT GravityZ);

class FPathBuilder
{
public:
	// The whole build: the number of path nodes the builder placed.
	INT buildPaths(ULevel* InLevel);
	// Destroys the builder-made path nodes; answers how many.
	INT removePaths(ULevel* InLevel);
	// Removes the network but keeps the placed navigation points.
	void undefinePaths(ULevel* InLevel);
	// Rebuilds every reach spec.
	void definePaths(ULevel* InLevel);
	// Rebuilds the reach specs only where nodes changed.
	void defineChangedPaths(ULevel* InLevel);
	// Reviews the network into the map-check list.
	void ReviewPaths(ULevel* InLevel);

	ULevel* Level = nullptr;
	AScout* Scout = nullptr;

	// The steps of the passes (the editor and the tests call them one by
	// one): path collision on or off, the scout of the level (found or
	// spawned; false without one), merging builder nodes, intermediate
	// nodes, the scout's walks.
	void SetPathCollision(UBOOL bEnabled);
	UBOOL getScout();
	void DestroyScout();
	INT createPaths();
	ANavigationPoint* newPath(FVector Spot);
	void testPathsFrom(FVector Start);
	void testPathwithRadius(FVector Start, FLOAT Radius);
	void Pass2From(FVector Start, FVector Dir, FLOAT Sign);
	INT ValidNode(ANavigationPoint* Source, AActor* Node);
	INT TestReach(FVector From, FVector To);
	INT TestWalk(FVector Delta, FCheckResult Hit, FLOAT Threshold);
	void FindBlockingNormal(FVector& BlockNormal);
	UBOOL OpenTrace(const FVector& From, const FVector& To);
	UBOOL OnGround();
	void MergePaths();
	void IntermediatePaths();
	void SetScoutSize(FLOAT Radius, FLOAT Height);

private:
	// The define passes, full or changed only.
	void DefineFor(UBOOL bOnlyChanged);

	// Bounds of a build (steps of every walk, builder nodes), each cut
	// logged once; buildPaths starts them afresh.
	enum
	{
		MaxWalkSteps = 100000,
		MaxBuilderNodes = 10000,
	};
	INT StepsLeft = MaxWalkSteps;
	INT NodesLeft = MaxBuilderNodes;
	UBOOL bStepCutLogged = 0;
	UBOOL bNodeCutLogged = 0;
};
