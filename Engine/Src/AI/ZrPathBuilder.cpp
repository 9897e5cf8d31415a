// The path builder: markers for the actors that need a navigation point,
// the scout's wall-following walks that drop path nodes where the designer
// placed none, merging and intermediate nodes, the define passes that link
// every pair of nodes the scout travels between, the review and the
// removal. Every walk is bounded: steps per walk and nodes per build, each
// cut logged once.
#include "ZrPathBuilder.h"
#include "ZrPawnNavHelpers.h"
#include "ZrEngineNames.h"
#include "ZrMover.h"
#include "ZrNavigation.h"

namespace
{
// The classes a pass found missing (each reported once per pass).
TArray<FString>& MissingClasses()
{
	// The list is a function-local static, so it is shared by every builder and outlives a pass.
	// It keeps its entries until appPathClassReset empties it.
	static TArray<FString> Missing;
	return Missing;
}

// Distances of the walks and the merging (squared where named so).
const FLOAT MergeSquared = 16384.f;
const FLOAT NeighbourDistance = 1200.f;
const FLOAT NewAnchorDistance = 256.f;
const FLOAT CloseDistance = 50.f;
// Compared with squared lengths: 1000 means two spots less than about 31.6 units apart count as
// the same place.
const FLOAT SamePlaceSquared = 1000.f;
const FLOAT WalkStep = 16.f;
// Half-height of the scout on its walks, and the height above the floor newPath aims for when the
// scout is shorter.
const FLOAT ScoutWalkHeight = 80.f;

// A destroyed actor can still sit in the actor list with bDeleteMe set, so the walks here test for
// that as well as for null slots.
inline UBOOL Live(AActor* A)
{
	return A && !A->bDeleteMe;
}

// The live navigation points of the level, in actor order, from the first
// Count entries of the actor list.
template <class F> void ForNodes(ULevel* Level, INT Count, F Visit)
{
	// Visit ends the walk by returning nonzero. Count is fixed when the call is made, so nodes
	// that Visit appends are not visited, while the second test keeps the index valid if the list
	// shrinks.
	for (INT i = 0; i < Count && i < Level->Actors.Num(); i++)
	{
		AActor* A = Level->Actors(i);
		if (Live(A) && A->IsA(ANavigationPoint::StaticClass()))
			if (Visit(static_cast<ANavigationPoint*>(A)))
				return;
	}
}
} // namespace

// Returns null for a class that is not found and also remembers the name. From then on
// appPathClassMissing is true, which makes DefineFor link nothing and buildPaths give up.
UClass* appFindPathClass(const TCHAR* Name)
{
	guard(appFindPathClass);
	// FindObject looks among the objects already in memory and loads nothing, so the package
	// holding the class has to be loaded before a pass starts.
	UClass* Class = FindObject<UClass>(ANY_PACKAGE, Name);
	if (!Class)
	{
		TArray<FString>& Missing = MissingClasses();
		// Many actors ask for the same marker class, so the name is checked first to give one
		// map-check entry and one log line instead of one per actor.
		if (Missing.FindItemIndex(FString(Name)) == INDEX_NONE)
		{
			Missing.AddItem(FString(Name));
			appMapCheck(MAPCHECK_Error, nullptr, *FString::Printf(TEXT("Class %s not found"), Name));
			GLog->Logf(NAME_Warning, TEXT("Path building: class %s not found"), Name);
		}
	}
	return Class;
	unguard;
}

UBOOL appPathClassMissing()
{
	return MissingClasses().Num() > 0;
}

void appPathClassReset()
{
	MissingClasses().Empty();
}

/*-----------------------------------------------------------------------------
    The scout and path collision.
-----------------------------------------------------------------------------*/

UBOOL FPathBuilder::getScout()
{
	guard(FPathBuilder::getScout);
	Scout = nullptr;
	for (INT i = 0; i < Level->Actors.Num() && !Scout; i++)
		if (Live(Level->Actors(i)) && Level->Actors(i)->IsA(AScout::StaticClass()))
			Scout = static_cast<AScout*>(Level->Actors(i));
	if (!Scout)
	{
		UClass* ScoutClass = appFindPathClass(TEXT("Scout"));
		UClass* ControllerClass = appFindPathClass(TEXT("AIController"));
		if (!ScoutClass || !ControllerClass || !ScoutClass->IsChildOf(AScout::StaticClass()) ||
		    !ControllerClass->IsChildOf(AController::StaticClass()))
			return 0;
		Scout = static_cast<AScout*>(
		    Level->SpawnActor(ScoutClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		if (!Scout)
			return 0;
		AController* C = static_cast<AController*>(
		    Level->SpawnActor(ControllerClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		// A controller that fails to spawn is tolerated: the scout is kept without one and the
		// call still succeeds.
		if (C)
		{
			Scout->Controller = C;
			C->Pawn = Scout;
		}
	}
	// Done for a reused scout too, because an earlier use may have left it with other collision
	// flags, zone or volumes.
	Scout->SetCollision(1, 1);
	Scout->bCollideWorld = 1;
	Scout->SetZone(1, 1);
	// The default volume is set first so the scout has a physics volume before SetVolumes works
	// out the real ones.
	if (ALevelInfo* Info = Level->GetLevelInfo())
		Scout->PhysicsVolume = Info->GetDefaultPhysicsVolume();
	Scout->SetVolumes();
	return 1;
	unguard;
}

void FPathBuilder::DestroyScout()
{
	guard(FPathBuilder::DestroyScout);
	if (Scout)
	{
		// The controller goes first because it is reached through the scout's own pointer.
		if (Live(Scout->Controller))
			Level->DestroyActor(Scout->Controller);
		if (Live(Scout))
			Level->DestroyActor(Scout);
	}
	Scout = nullptr;
	unguard;
}

// Takes blocking, non-static actors out of collision while the scout tests paths, and puts them
// back afterwards. Calls must come in pairs: a second enabling call would find bCollideActors
// already 0, clear the mark, and the disabling call would then leave the actor without collision.
void FPathBuilder::SetPathCollision(UBOOL bEnabled)
{
	guard(FPathBuilder::SetPathCollision);
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* A = Level->Actors(i);
		if (!Live(A))
			continue;
		if (bEnabled)
		{
			if (A->bCollideActors && A->bBlockActors && !A->bStatic)
			{
				// Actors with bPathColliding stay solid for the scout, so they are not marked and
				// the disabling call leaves them alone.
				if (A->bPathColliding)
					A->bCollisionOffForPaths = 0;
				else
				{
					A->bCollisionOffForPaths = 1;
					A->SetCollision(0, A->bBlockActors);
				}
			}
			else
				A->bCollisionOffForPaths = 0;
		}
		else if (A->bCollisionOffForPaths)
		{
			// The mark tells which actors this builder switched off. An actor that had no
			// collision to begin with carries no mark and is not given any.
			A->bCollisionOffForPaths = 0;
			A->SetCollision(1, A->bBlockActors);
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    The passes.
-----------------------------------------------------------------------------*/

INT FPathBuilder::buildPaths(ULevel* InLevel)
{
	guard(FPathBuilder::buildPaths);
	Level = InLevel;
	if (!Level)
		return 0;
	const DOUBLE Start = appSeconds();
	// Both budgets cover the whole build rather than one walk, so a level that uses them up early
	// gets no further steps or nodes later on.
	StepsLeft = MaxWalkSteps;
	NodesLeft = MaxBuilderNodes;
	bStepCutLogged = bNodeCutLogged = 0;
	definePaths(Level);
	// DefineFor destroys its scout before returning, so another one has to be fetched here.
	if (appPathClassMissing() || !getScout())
		return 0;
	Scout->SetCollision(1, 1);
	Scout->bCollideWorld = 1;
	Scout->JumpZ = -1.f;
	Scout->GroundSpeed = 440.f;
	definePaths(Level);
	if (appPathClassMissing())
		return 0;
	// DefineFor has switched collision back on by now, so this call starts a new pair of its own
	// around createPaths.
	SetPathCollision(1);
	const INT Count = createPaths();
	SetPathCollision(0);
	DestroyScout();
	// The nodes just created have no specs yet. This pass puts them on the navigation list and
	// links them under normal collision handling.
	definePaths(Level);
	GLog->Logf(TEXT("Total paths build time %f seconds"), appSeconds() - Start);
	return Count;
	unguard;
}

INT FPathBuilder::removePaths(ULevel* InLevel)
{
	guard(FPathBuilder::removePaths);
	Level = InLevel;
	if (!Level)
		return 0;
	INT Removed = 0;
	ForNodes(Level, Level->Actors.Num(),
	         [&](ANavigationPoint* N)
	         {
		         // bAutoBuilt is set in newPath, so nodes the designer placed are kept. Only a
		         // destruction that succeeds is counted.
		         if (N->bAutoBuilt && Level->DestroyActor(N))
			         Removed++;
		         return 0;
	         });
	// The specs no longer match the nodes that are left, so the level is marked as needing a new
	// define.
	if (ALevelInfo* Info = Level->GetLevelInfo())
		Info->bPathsRebuilt = 0;
	return Removed;
	unguard;
}

// Clears the results of earlier passes. Nodes of a placeable class survive and lose just their
// paths, nodes of other classes are destroyed, and the remaining actors are told to forget their
// marker.
void FPathBuilder::undefinePaths(ULevel* InLevel)
{
	guard(FPathBuilder::undefinePaths);
	Level = InLevel;
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info)
		return;
	GLog->Logf(NAME_DevPath, TEXT("Remove old reachspecs"));
	// Emptied before any node is destroyed, so the list head does not point at an actor that is
	// going away.
	Info->NavigationPointList = nullptr;
	GWarn->BeginSlowTask(TEXT("Undefining Paths"), 1);
	const INT Count = Level->Actors.Num();
	for (INT i = 0; i < Count && i < Level->Actors.Num(); i++)
	{
		GWarn->StatusUpdatef(i, Count, TEXT("Undefining"));
		AActor* A = Level->Actors(i);
		if (!Live(A))
			continue;
		if (ANavigationPoint* N = Cast<ANavigationPoint>(A))
		{
			if (appClassIsPlaceable(N->GetClass()))
				N->ClearPaths();
			else
				Level->DestroyActor(N);
		}
		else
			A->ClearMarker();
	}
	Info->bPathsRebuilt = 0;
	GWarn->EndSlowTask();
	unguard;
}

// A full pass: everything is undefined first, then markers are spawned again and all nodes are
// linked.
void FPathBuilder::definePaths(ULevel* InLevel)
{
	Level = InLevel;
	if (Level && Level->GetLevelInfo())
	{
		undefinePaths(Level);
		DefineFor(0);
	}
}

// Skips undefinePaths, so existing markers and specs stay, and addReachSpecs is told to deal with
// changed nodes only.
void FPathBuilder::defineChangedPaths(ULevel* InLevel)
{
	Level = InLevel;
	if (Level && Level->GetLevelInfo())
		DefineFor(1);
}

// Runs as separate walks over the network, one for each phase, because later phases read what
// earlier ones left on other nodes. Each way out restores collision, destroys the scout and closes
// the slow task.
void FPathBuilder::DefineFor(UBOOL bOnlyChanged)
{
	guard(FPathBuilder::DefineFor);
	ALevelInfo* Info = Level->GetLevelInfo();
	appPathClassReset();
	GWarn->MapCheck_Clear();
	const UBOOL bScout = getScout();
	// Emptied in both modes, since the list is built anew below from the live nodes in the actor
	// list.
	Info->NavigationPointList = nullptr;
	// APathNode::AddMyMarker sets the flag again during a full pass. A changed-only pass does not
	// call AddMyMarker, so clearing it there would lose it.
	if (!bOnlyChanged)
		Info->bHasPathNodes = 0;
	GWarn->BeginSlowTask(TEXT("Defining Paths"), 1);
	SetPathCollision(1);

	// Markers first (a full pass only); the count is the progress total.
	INT Total = 0;
	const INT Count = Level->Actors.Num();
	// Count is taken before any marker is spawned, so markers appended to the actor list are not
	// asked for markers themselves. They are still counted through the return value of the actor
	// that spawned them.
	for (INT i = 0; bScout && i < Count && i < Level->Actors.Num(); i++)
	{
		GWarn->StatusUpdatef(i, Count, TEXT("Defining"));
		AActor* A = Level->Actors(i);
		if (!Live(A))
			continue;
		if (!bOnlyChanged)
			Total += A->AddMyMarker(Scout);
		else if (A->IsA(ANavigationPoint::StaticClass()))
			Total++;
	}
	if (!bScout || appPathClassMissing())
	{
		// A class the pass needs is missing: nothing is linked.
		SetPathCollision(0);
		DestroyScout();
		GWarn->MapCheck_ShowConditionally();
		GWarn->EndSlowTask();
		// The missing names are still recorded after this return, which is how buildPaths knows to
		// stop.
		return;
	}

	INT Done = 0;
	ForNodes(Level, Level->Actors.Num(),
	         [&](ANavigationPoint* N)
	         {
		         GWarn->StatusUpdatef(Done++, Total, TEXT("Navigation Points on Bases"));
		         // Each node is put at the head, so the list runs in reverse actor order: nodes at
		         // actor slots 3, 7 and 9 are linked as 9, 7, 3.
		         N->NextNavigationPoint = Info->NavigationPointList;
		         Info->NavigationPointList = N;
		         // May move the node onto the floor under it, so it has to happen before any spec
		         // is measured from its location.
		         N->FindBase();
		         return 0;
	         });
	appNavigationWalk(Info,
	                  [](ANavigationPoint* N)
	                  {
		                  N->InitForPathFinding();
		                  return 0;
	                  });

	GLog->Logf(NAME_DevPath, TEXT("Add reachspecs"));
	Done = 0;
	appNavigationWalk(Info,
	                  [&](ANavigationPoint* N)
	                  {
		                  GWarn->StatusUpdatef(Done++, Total, TEXT("Adding Reachspecs"));
		                  N->addReachSpecs(Scout, bOnlyChanged);
		                  GLog->Logf(NAME_DevPath, TEXT("Added reachspecs to %s"), N->GetName());
		                  return 0;
	                  });
	// Has to wait until all nodes have their specs: ADoor::PostaddReachSpecs flags the specs of
	// other nodes that end at the door, and would miss those added later.
	appNavigationWalk(Info,
	                  [&](ANavigationPoint* N)
	                  {
		                  N->PostaddReachSpecs(Scout);
		                  return 0;
	                  });

	GLog->Logf(NAME_DevPath, TEXT("Prune reachspecs"));
	INT Pruned = 0;
	Done = 0;
	appNavigationWalk(Info,
	                  [&](ANavigationPoint* N)
	                  {
		                  GWarn->StatusUpdatef(Done++, Total, TEXT("Pruning Reachspecs"));
		                  Pruned += N->PrunePaths();
		                  return 0;
	                  });
	GLog->Logf(NAME_DevPath, TEXT("Pruned %d reachspecs"), Pruned);
	GWarn->StatusUpdatef(Total, Total, TEXT("Terrain Navigation"));

	SetPathCollision(0);
	appNavigationWalk(Info,
	                  [](ANavigationPoint* N)
	                  {
		                  // Spawning or moving a node in the editor sets the flag again, so the
		                  // next changed-only pass can tell which nodes were touched after this
		                  // one.
		                  N->bPathsChanged = 0;
		                  return 0;
	                  });
	DestroyScout();
	// A changed-only pass runs no error checks and leaves bPathsRebuilt as it found it.
	if (!bOnlyChanged)
	{
		Info->bPathsRebuilt = 1;
		FMapCheckPass Pass(Level);
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (Live(Level->Actors(i)))
				Level->Actors(i)->CheckForErrors();
	}
	GLog->Logf(NAME_DevPath, TEXT("All done"));
	GWarn->MapCheck_ShowConditionally();
	GWarn->EndSlowTask();
	unguard;
}

// Checks the network as it stands and links nothing. The node reviews need a scout; the mover and
// pickup checks run even when there is none.
void FPathBuilder::ReviewPaths(ULevel* InLevel)
{
	guard(FPathBuilder::ReviewPaths);
	Level = InLevel;
	if (!Level)
		return;
	ALevelInfo* Info = Level->GetLevelInfo();
	GLog->Logf(TEXT("FPathBuilder reviewing paths"));
	GWarn->MapCheck_Clear();
	GWarn->BeginSlowTask(TEXT("Reviewing paths..."), 1);
	if (!Info || !Info->NavigationPointList)
	{
		appMapCheck(MAPCHECK_Error, Info, TEXT("No navigation point list. Paths define needed."));
		GWarn->EndSlowTask();
		GWarn->MapCheck_ShowConditionally();
		return;
	}
	INT Starts = 0, Nodes = 0;
	appNavigationWalk(Info,
	                  [&](ANavigationPoint* N)
	                  {
		                  Nodes++;
		                  Starts += N->IsA(APlayerStart::StaticClass()) ? 1 : 0;
		                  return 0;
	                  });
	// The error appears for 15 starts or fewer, so a level needs at least 16 to pass.
	if (Starts <= 15)
		appMapCheck(MAPCHECK_Error, Info->NavigationPointList,
		            *FString::Printf(TEXT("Only %d PlayerStarts in this level"), Starts));
	// Forgets missing classes from an earlier pass, so one that getScout needs is reported again
	// here.
	appPathClassReset();
	if (getScout())
	{
		SetPathCollision(1);
		INT Done = 0;
		appNavigationWalk(Info,
		                  [&](ANavigationPoint* N)
		                  {
			                  GWarn->StatusUpdatef(Done++, Nodes, TEXT("Reviewing Paths"));
			                  N->ReviewPath(Scout);
			                  return 0;
		                  });
		SetPathCollision(0);
		DestroyScout();
	}
	const INT Count = Level->Actors.Num();
	for (INT i = 0; i < Count; i++)
	{
		GWarn->StatusUpdatef(i, Count, TEXT("Reviewing Movers"));
		AActor* A = Level->Actors(i);
		if (!Live(A))
			continue;
		if (AMover* M = A->GetAMover())
		{
			if (!M->bNoAIRelevance && !M->MoverMarker)
				appMapCheck(MAPCHECK_Error, M, TEXT("No navigation point associated with this mover!"));
			// MoverMarker can be a door or a lift centre. The tag and base checks apply to lift
			// centres, for which ALiftCenter::FindBase normally sets both sides.
			ALiftCenter* Lift = M->MoverMarker ? Cast<ALiftCenter>(M->MoverMarker) : nullptr;
			if (Lift)
			{
				if (Lift->LiftTag != M->Tag)
					appMapCheck(MAPCHECK_Error, Lift,
					            TEXT("LiftTag does not match the lift this LiftCenter is based on"));
				// A lift centre without its lift as base would not be carried along when the lift
				// moves.
				if (Lift->Base != M)
					appMapCheck(MAPCHECK_Error, Lift, TEXT("LiftCenter not based on its lift"));
			}
		}
		else if (A->IsA(APickup::StaticClass()) && !appClassIsPlaceable(A->GetClass()))
			appMapCheck(MAPCHECK_Warning, A, TEXT("This pickup should have a PickupBase"));
	}
	GWarn->EndSlowTask();
	GWarn->MapCheck_ShowConditionally();
	unguard;
}

/*-----------------------------------------------------------------------------
    Creating path nodes.
-----------------------------------------------------------------------------*/

void FPathBuilder::SetScoutSize(FLOAT Radius, FLOAT Height)
{
	Scout->SetCollisionSize(Radius, Height);
}

// Tells whether Node can be the partner of Source when merging or pairing. Lift centres are
// refused because they belong to their mover and are based on it.
INT FPathBuilder::ValidNode(ANavigationPoint* Source, AActor* Node)
{
	return Live(Node) && Node != Source && Node->IsA(ANavigationPoint::StaticClass()) &&
	       !Node->IsA(ALiftCenter::StaticClass());
}

// A line without extent against world geometry. It shows that nothing solid lies between the
// points, not that the scout fits through, so callers use it as a quick filter in front of
// TestReach.
UBOOL FPathBuilder::OpenTrace(const FVector& From, const FVector& To)
{
	FCheckResult Hit(1.f);
	Level->SingleLineCheck(Hit, Scout, To, From, TRACE_ReachWorld, FVector(0, 0, 0));
	return Hit.Actor == nullptr;
}

// Puts the scout at From and asks whether it can walk to To with its current collision size, so
// the answer depends on the last SetScoutSize. Returns 0 when the scout does not fit at From.
INT FPathBuilder::TestReach(FVector From, FVector To)
{
	guard(FPathBuilder::TestReach);
	const FVector Old = Scout->Location;
	INT Result = 0;
	if (Level->FarMoveActor(Scout, From, 0, 0))
	{
		Scout->Physics = PHYS_Walking;
		Result = Scout->pointReachable(To, 0);
	}
	// Runs after a failed placement too. The walk in Pass2From tests reach in the middle of a step
	// and relies on the scout standing where it was.
	Level->FarMoveActor(Scout, Old, 0, 1);
	return Result;
	unguard;
}

UBOOL FPathBuilder::OnGround()
{
	FCheckResult Hit(1.f);
	// The line starts at the scout's centre and ends 39 units below its bottom: with a half-height
	// of 80 it is 119 long. The 16-unit extent lets a scout near an edge still count as standing.
	Level->SingleLineCheck(Hit, Scout, Scout->Location - FVector(0, 0, Scout->CollisionHeight + 39.f), Scout->Location,
	                       TRACE_ReachWorld, FVector(16.f, 16.f, 1.f));
	return Hit.Actor != nullptr;
}

// One walking step that refuses to leave the ground. Hit is passed by value, so the caller's
// result is not changed.
INT FPathBuilder::TestWalk(FVector Delta, FCheckResult Hit, FLOAT Threshold)
{
	guard(FPathBuilder::TestWalk);
	const FVector Old = Scout->Location;
	const INT R = Scout->walkMove(Delta, Hit, nullptr, Threshold);
	if (R != STEP_Moved)
		return R;
	if (OnGround())
		return STEP_Moved;
	// The step itself worked but ended with no floor in range. The scout is put back, so a ledge
	// stops a walk just as a wall does.
	Level->FarMoveActor(Scout, Old, 0, 1);
	return STEP_NoFloor;
	unguard;
}

// On entry BlockNormal points against the direction of travel. It is replaced by the normal of
// what stops the scout, and stays as it was when neither a wall nor a ledge is found.
void FPathBuilder::FindBlockingNormal(FVector& BlockNormal)
{
	guard(FPathBuilder::FindBlockingNormal);
	const FVector Here = Scout->Location;
	const FVector Extent(Scout->CollisionRadius, Scout->CollisionRadius, Scout->CollisionHeight);
	const FVector Ahead = Here - BlockNormal * WalkStep;
	FCheckResult Hit(1.f);
	// First case, a wall: sweep the scout's full size one step ahead.
	Level->SingleLineCheck(Hit, Scout, Ahead, Here, TRACE_ReachWorld, Extent);
	if (Hit.Actor)
	{
		BlockNormal = Hit.Normal;
		return;
	}
	const FVector Drop(0, 0, 35.f);
	Hit = FCheckResult(1.f);
	// Nothing ahead, so look for floor 35 units down at the next spot. If there is some, this is
	// no ledge and the given normal stands.
	Level->SingleLineCheck(Hit, Scout, Ahead - Drop, Ahead, TRACE_ReachWorld, Extent);
	if (Hit.Actor)
		return;
	Hit = FCheckResult(1.f);
	// Second case, a ledge: sweep back from beyond the edge, 35 units lower, to hit the side of
	// the floor the scout stands on and take its normal.
	Level->SingleLineCheck(Hit, Scout, Here - Drop, Ahead - Drop, TRACE_ReachWorld, Extent);
	if (Hit.Actor)
		BlockNormal = Hit.Normal;
	unguard;
}

// Spawns an auto-built path node and charges it to the build's node budget. Returns null when the
// budget is spent or the spawn fails; the walk in Pass2From ends on null.
ANavigationPoint* FPathBuilder::newPath(FVector Spot)
{
	guard(FPathBuilder::newPath);
	if (NodesLeft <= 0)
	{
		if (!bNodeCutLogged)
			GLog->Logf(NAME_Warning, TEXT("Path building stops adding nodes after %i"), INT(MaxBuilderNodes));
		bNodeCutLogged = 1;
		return nullptr;
	}
	// Lifts the spot so the node's centre is as high as that of an 80-high scout on the same
	// floor: a scout of height 40 adds 40.
	if (Scout->CollisionHeight < ScoutWalkHeight)
		Spot.Z += ScoutWalkHeight - Scout->CollisionHeight;
	UClass* Class = appFindPathClass(TEXT("PathNode"));
	ANavigationPoint* N =
	    Class && Class->IsChildOf(ANavigationPoint::StaticClass())
	        ? static_cast<ANavigationPoint*>(Level->SpawnActor(Class, NAME_None, Spot, FRotator(0, 0, 0), nullptr, 1))
	        : nullptr;
	if (!N)
	{
		GLog->Logf(TEXT("Failed to add path!"));
		return nullptr;
	}
	NodesLeft--;
	GLog->Logf(TEXT("Added new path %s at %f %f"), N->GetName(), N->Location.X, N->Location.Y);
	N->bAutoBuilt = 1;
	return N;
	unguard;
}

// Explores from one start with three scout widths, widest first. At four directions and two signs
// each, that is up to 24 walks per start.
void FPathBuilder::testPathsFrom(FVector Start)
{
	guard(FPathBuilder::testPathsFrom);
	// A floor further away than the scout's own height belongs to some other level of the map, so
	// the search is tried once more from 20 units higher before giving up.
	if (!Scout->findStart(Start) || appFabs(Scout->Location.Z - Start.Z) > Scout->CollisionHeight)
		if (!Scout->findStart(Start + FVector(0, 0, 20.f)))
			return;
	testPathwithRadius(Start, 120.f);
	testPathwithRadius(Start, 72.f);
	testPathwithRadius(Start, 48.f);
	unguard;
}

void FPathBuilder::testPathwithRadius(FVector Start, FLOAT Radius)
{
	guard(FPathBuilder::testPathwithRadius);
	SetScoutSize(Radius, ScoutWalkHeight);
	const FVector Dirs[] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, -1, 0)};
	for (const FVector& Dir : Dirs)
	{
		Pass2From(Start, Dir, 1.f);
		Pass2From(Start, Dir, -1.f);
	}
	unguard;
}

// Walks in Dir until something stops the scout, then goes along the obstacle in steps of 16. The
// anchor is the node the scout was last known to be reachable from; when that stops being true,
// another node takes over or a new one is placed at the previous step.
void FPathBuilder::Pass2From(FVector /*Start*/, FVector Dir, FLOAT Sign)
{
	guard(FPathBuilder::Pass2From);
	GLog->Logf(TEXT("WALK WITH COLLISION SIZE %f %f"), Scout->CollisionRadius, Scout->CollisionHeight);
	ForNodes(Level, Level->Actors.Num(),
	         [](ANavigationPoint* N)
	         {
		         // These marks belong to a single walk: visitedWeight counts how often a node is
		         // chosen as anchor, and bEndPoint says it has been one.
		         N->visitedWeight = 1;
		         N->bEndPoint = 0;
		         return 0;
	         });
	auto StepAllowed = [&]()
	{
		if (StepsLeft > 0)
		{
			StepsLeft--;
			return 1;
		}
		if (!bStepCutLogged)
			GLog->Logf(NAME_Warning, TEXT("Path building walks stop after %i steps"), INT(MaxWalkSteps));
		bStepCutLogged = 1;
		return 0;
	};
	FCheckResult Hit(1.f);
	// The step itself is the loop condition: the scout advances until a step is blocked, finds no
	// floor or the budget runs out.
	while (StepAllowed() && TestWalk(Dir * WalkStep, Hit, 4.1f) == STEP_Moved)
	{
	}
	FVector N = -Dir;
	FindBlockingNormal(N);
	// W is the walking direction, at right angles to the obstacle. With Dir (1,0,0) and a wall
	// facing back at (-1,0,0), W becomes (0,1,0).
	FVector W(N.Y, -N.X, 0.f);

	// The first anchor: the nearest node that reaches the scout.
	ANavigationPoint* Anchor = nullptr;
	FLOAT Best = NeighbourDistance;
	ForNodes(Level, Level->Actors.Num(),
	         [&](ANavigationPoint* Nav)
	         {
		         const FLOAT D = (Nav->Location - Scout->Location).Size();
		         // The distance is compared first because TestReach moves the scout and walks it,
		         // which costs far more.
		         if (D < Best && TestReach(Nav->Location, Scout->Location))
		         {
			         Best = D;
			         Anchor = Nav;
			         GLog->Logf(TEXT("----------------------Anchor %s"), Nav->GetName());
			         Nav->Velocity = W;
			         Nav->bEndPoint = 1;
		         }
		         return 0;
	         });

	// Since counts steps taken without getting more than 200 units from Checkpoint, which catches
	// a scout going round in a small area. Total counts steps since the anchor last changed.
	FVector Checkpoint = Scout->Location;
	INT Since = 0, Total = 0, Turns = 0, Revisits = 0;
	UBOOL bEnd = 0;
	auto SetAnchor = [&](ANavigationPoint* NewAnchor)
	{
		Anchor = NewAnchor;
		Total = 0;
		// A node's Velocity is borrowed to remember the direction in which the walk passed it; the
		// revisit test below reads it.
		Anchor->Velocity = W;
		Anchor->bEndPoint = 1;
	};
	while (!bEnd && StepAllowed())
	{
		const FVector Prev = Scout->Location;
		if ((Scout->Location - Checkpoint).SizeSquared() > 200.f * 200.f)
		{
			Checkpoint = Scout->Location;
			Since = 0;
		}
		else
			Since++;
		if (++Total > 200)
		{
			GLog->Logf(TEXT("Total steps out of bounds"));
			// Above the limit of 999 tested at the end of the loop, so this step is the last one.
			Since = 2000;
		}

		// W turned by a right angle, with Sign choosing the side: for W (0,1,0), Sign 1 gives
		// (-1,0,0) and Sign -1 gives (1,0,0).
		const FVector Turned(-Sign * W.Y, Sign * W.X, 0.f);
		const UBOOL bTurned = TestWalk(Turned * WalkStep, Hit, 12.f) == STEP_Moved;
		// Going straight is tried only if the turned step failed. Otherwise the scout would move
		// twice in one round and Prev would no longer be the spot just before it.
		const UBOOL bWalked = bTurned || TestWalk(W * WalkStep, Hit, 4.1f) == STEP_Moved;

		// Prev is the place before this step, and so the natural spot for a node once the anchor
		// has lost the scout.
		if (Anchor && OnGround() && !TestReach(Anchor->Location, Scout->Location))
		{
			ANavigationPoint* NewAnchor = nullptr;
			ANavigationPoint* Closest = nullptr;
			FLOAT Bound = NewAnchorDistance, ClosestDist = NewAnchorDistance;
			ForNodes(Level, Level->Actors.Num(),
			         [&](ANavigationPoint* Nav)
			         {
				         const FLOAT D = (Nav->Location - Scout->Location).Size();
				         if (D >= Bound || !TestReach(Nav->Location, Scout->Location))
					         return 0;
				         if (D < ClosestDist)
				         {
					         ClosestDist = D;
					         Closest = Nav;
				         }
				         // A new anchor must connect to the old one and to the previous spot as
				         // well, or the chain of nodes would have a gap. Closest has to reach the
				         // scout only and is kept as a fallback.
				         if (TestReach(Anchor->Location, Nav->Location) && TestReach(Prev, Nav->Location))
				         {
					         Bound = D;
					         NewAnchor = Nav;
				         }
				         return 0;
			         });
			if (NewAnchor)
			{
				// Read before SetAnchor overwrites both fields. For unit directions a product
				// above 0.9 means within about 26 degrees, so the walk is repeating itself; two
				// such anchors in a row end it.
				const UBOOL bSameWay = NewAnchor->bEndPoint && (NewAnchor->Velocity | W) > 0.9f;
				Revisits = bSameWay ? Revisits + 1 : 0;
				GLog->Logf(TEXT("---------------------- New Anchor %s"), NewAnchor->GetName());
				SetAnchor(NewAnchor);
			}
			else
			{
				GLog->Logf(TEXT("didn't find new anchor"));
				ANavigationPoint* Chosen = nullptr;
				if (Closest && ClosestDist < CloseDistance)
				{
					GLog->Logf(TEXT("Check closest path %s"), Closest->GetName());
					// Instead of adding a node within 50 units of Closest, try to use Closest from
					// the midpoint or from Prev. Either spot is accepted only if it still reaches
					// each node within 1200 that Closest reaches now.
					const FVector Mid = (Prev + Closest->Location) * 0.5f;
					UBOOL bFromMid = 1, bFromPrev = 1;
					ForNodes(Level, Level->Actors.Num(),
					         [&](ANavigationPoint* K)
					         {
						         if (K == Closest || (K->Location - Closest->Location).Size() >= NeighbourDistance ||
						             !TestReach(Closest->Location, K->Location))
							         return 0;
						         bFromMid = bFromMid && TestReach(Mid, K->Location);
						         bFromPrev = bFromPrev && TestReach(Prev, K->Location);
						         return 0;
					         });
					// Only nodes the builder placed move; the designer's stay.
					if (bFromMid || bFromPrev)
					{
						if (Closest->bAutoBuilt)
							Level->FarMoveActor(Closest, bFromMid ? Mid : Prev, 0, 1);
						Chosen = Closest;
					}
					else if ((Closest->Location - Prev).SizeSquared() < SamePlaceSquared)
						Chosen = Closest;
				}
				if (!Chosen)
				{
					ANavigationPoint* Added = newPath(Prev);
					if (!Added)
						break;
					ANavigationPoint* Near = nullptr;
					auto Same = [&](ANavigationPoint* X) -> UBOOL
					{ return X && X != Added && Live(X) && (X->Location - Added->Location).SizeSquared() < SamePlaceSquared; };
					// Compared with where the node really ended up. The anchor and Closest are
					// tried first without a line test; other nodes also need an open line, so one
					// behind a thin wall is not taken for the same place.
					if (Same(Anchor))
						Near = Anchor;
					else if (Same(Closest))
						Near = Closest;
					else
						ForNodes(Level, Level->Actors.Num(),
						         [&](ANavigationPoint* X) -> UBOOL
						         {
							         if (Same(X) && OpenTrace(X->Location, Added->Location))
								         Near = X;
							         return Near != nullptr;
						         });
					if (Near)
					{
						Level->DestroyActor(Added);
						// The node was charged to the budget by newPath, so destroying it gives
						// the unit back.
						NodesLeft++;
						Chosen = Near;
					}
					else
						Chosen = Added;
				}
				SetAnchor(Chosen);
				// The weight starts at 1, so the tenth time the same node is chosen here brings it
				// to 11 and ends the walk.
				if (++Chosen->visitedWeight > 10)
					bEnd = 1;
				GLog->Logf(TEXT("---------------------- ADD Anchor %s at %f %f"), Chosen->GetName(), Chosen->Location.X,
				           Chosen->Location.Y);
			}
		}

		if (bTurned)
		{
			// A first turn with no anchor in reach is a corner, so the walk plants its first node
			// there.
			if (Turns == 0 && !Anchor)
				if (ANavigationPoint* First = newPath(Prev))
					SetAnchor(First);
			if (++Turns > 100)
				bEnd = 1;
			// Only the first two turned steps in a row change W. After that Turned stays the same
			// too, so the scout keeps going one way across open floor instead of circling.
			if (Turns <= 2)
				W = Turned;
		}
		else
			Turns = 0;
		if (!bWalked)
		{
			FVector B = -W;
			FindBlockingNormal(B);
			// Turns along the new obstacle, away from the side Turned tries. For W (0,1,0) stopped
			// head-on, B is (0,-1,0) and Sign 1 gives (1,0,0), the opposite of Turned.
			W = FVector(-Sign * B.Y, Sign * B.X, 0.f);
			// Not zero, so turned steps right after a block neither change W nor plant a first
			// node. A straight step sets it back to 0.
			Turns = 4;
		}
		if (Since > 999 || Revisits > 1)
			bEnd = 1;
	}
	GLog->Logf(TEXT("Num steps %d"), Since);
	unguard;
}

// Joins an auto-built node with another one less than 128 units away, provided the nodes A reaches
// nearby do not lose their connection.
void FPathBuilder::MergePaths()
{
	guard(FPathBuilder::MergePaths);
	const INT Count = Level->Actors.Num();
	for (INT i = 0; i < Count && i < Level->Actors.Num(); i++)
	{
		GWarn->StatusUpdatef(i, Count, TEXT("Merging Paths"));
		ANavigationPoint* A = Cast<ANavigationPoint>(Level->Actors(i));
		if (!Live(A) || !A->bAutoBuilt)
			continue;
		for (INT j = 0; j < Level->Actors.Num() && Live(A); j++)
		{
			AActor* BActor = Level->Actors(j);
			if (!ValidNode(A, BActor))
				continue;
			ANavigationPoint* B = static_cast<ANavigationPoint*>(BActor);
			if ((A->Location - B->Location).SizeSquared() >= MergeSquared || A->ProscribedPathTo(B) ||
			    !OpenTrace(B->Location, A->Location))
				continue;
			GLog->Logf(TEXT("Found potential merge pair %s and %s"), A->GetName(), B->GetName());
			if (!TestReach(A->Location, B->Location))
				continue;
			const FVector Mid = (A->Location + B->Location) * 0.5f;
			UBOOL bMidFailed = 0, bAbandon = 0;
			ForNodes(Level, Level->Actors.Num(),
			         [&](ANavigationPoint* C) -> UBOOL
			         {
				         if (!ValidNode(A, C) || C == B || (C->Location - A->Location).Size() >= NeighbourDistance ||
				             (C->Location - B->Location).Size() >= NeighbourDistance)
					         return 0;
				         UBOOL bReached = OpenTrace(C->Location, A->Location) && TestReach(A->Location, C->Location);
				         if (!bReached && OpenTrace(C->Location, A->Location))
				         {
					         // A second try with a narrower scout, so a passage too tight for
					         // radius 72 still counts as a connection that must be kept. The size
					         // is set back at once for the tests that follow.
					         SetScoutSize(48.f, ScoutWalkHeight);
					         bReached = TestReach(A->Location, C->Location);
					         SetScoutSize(72.f, ScoutWalkHeight);
				         }
				         if (!bReached)
					         return 0;
				         UBOOL bFine = 0;
				         // The midpoint is considered only when B may be removed, and is given up
				         // for good at the first node it cannot reach. From then on B's own
				         // location has to do.
				         if (B->bAutoBuilt && !bMidFailed)
				         {
					         bFine = OpenTrace(C->Location, Mid) && TestReach(Mid, C->Location);
					         bMidFailed = !bFine;
				         }
				         if (!bFine)
					         bFine = OpenTrace(C->Location, B->Location) && TestReach(B->Location, C->Location);
				         bAbandon = !bFine;
				         return bAbandon;
			         });
			SetScoutSize(72.f, ScoutWalkHeight);
			if (bAbandon)
				continue;
			if (B->bAutoBuilt)
			{
				GLog->Logf(TEXT("remove %s"), B->GetName());
				Level->DestroyActor(B);
				// If the midpoint failed, A stays where it is, from where the nodes checked above
				// were reached.
				if (!bMidFailed)
				{
					Level->FarMoveActor(A, Mid, 0, 1);
					GLog->Logf(TEXT("Move %s to %f %f"), A->GetName(), Mid.X, Mid.Y);
				}
			}
			else
			{
				// Merged into a node the designer placed: that node stays
				// where it is.
				GLog->Logf(TEXT("remove %s"), A->GetName());
				Level->DestroyActor(A);
				break;
			}
		}
	}
	unguard;
}

// Finds pairs that reach each other directly with no node in between, and puts one halfway. This
// keeps links short and gives walkers more places to join the network.
void FPathBuilder::IntermediatePaths()
{
	guard(FPathBuilder::IntermediatePaths);
	// Pairs come from the nodes present now; new nodes serve only as
	// intermediates.
	const INT Count = Level->Actors.Num();
	for (INT i = 0; i < Count && i < Level->Actors.Num(); i++)
	{
		GWarn->StatusUpdatef(i, Count, TEXT("Creating intermediate paths"));
		ANavigationPoint* A = Cast<ANavigationPoint>(Level->Actors(i));
		if (!Live(A) || A->bNoIntermediatePaths)
			continue;
		for (INT j = 0; j < Count && j < Level->Actors.Num(); j++)
		{
			AActor* BActor = Level->Actors(j);
			if (!ValidNode(A, BActor))
				continue;
			ANavigationPoint* B = static_cast<ANavigationPoint*>(BActor);
			if (A->ProscribedPathTo(B) || !OpenTrace(B->Location, A->Location))
				continue;
			GLog->Logf(TEXT("Found potential distant pair %s (%f, %f) and %s (%f, %f)"), A->GetName(), A->Location.X,
			           A->Location.Y, B->GetName(), B->Location.X, B->Location.Y);
			if (!Level->FarMoveActor(Scout, A->Location, 0, 0))
				continue;
			Scout->Physics = PHYS_Walking;
			if (!Scout->pointReachable(B->Location, 0))
				continue;
			const FLOAT L = (A->Location - B->Location).Size();
			UBOOL bFound = 0;
			ForNodes(Level, Level->Actors.Num(),
			         [&](ANavigationPoint* C) -> UBOOL
			         {
				         const FLOAT AC = (A->Location - C->Location).Size();
				         const FLOAT CB = (C->Location - B->Location).Size();
				         if (!ValidNode(A, C) || C == B || AC >= L || CB >= L || C->ProscribedPathTo(B) ||
				             !OpenTrace(C->Location, A->Location) || !OpenTrace(C->Location, B->Location))
					         return 0;
				         GLog->Logf(TEXT("Try %s Total %f versus %f + %f"), C->GetName(), L, AC, CB);
				         // The detour through C may be at most 30 percent longer: for L 1000, legs
				         // of 600 and 600 pass, legs of 700 and 700 do not.
				         if (AC + CB < 1.3f * L && TestReach(A->Location, C->Location) &&
				             TestReach(C->Location, B->Location))
				         {
					         GLog->Logf(TEXT("Found %s as intermediate"), C->GetName());
					         bFound = 1;
				         }
				         return bFound;
			         });
			// The scout is moved there with a room check, so no node is made where it does not
			// fit. The node goes where the scout actually ended up.
			if (!bFound && Level->FarMoveActor(Scout, (A->Location + B->Location) * 0.5f, 0, 0))
				newPath(Scout->Location);
		}
	}
	unguard;
}

// Walks from the pickup markers and player starts, then merges and fills in. Without a scout it
// still counts the auto-built nodes already present.
INT FPathBuilder::createPaths()
{
	guard(FPathBuilder::createPaths);
	GWarn->BeginSlowTask(TEXT("Creating"), 1);
	INT Done = 0;
	const INT Count = Level->Actors.Num();
	ForNodes(Level, Count,
	         [&](ANavigationPoint* N)
	         {
		         GWarn->StatusUpdatef(Done++, Count, TEXT("Clearing existing paths"));
		         N->visitedWeight = 1;
		         N->bEndPoint = 0;
		         return 0;
	         });
	INT Made = 0;
	if (getScout())
	{
		Scout->JumpZ = -1.f;
		Scout->GroundSpeed = 440.f;
		Scout->Physics = PHYS_Walking;
		Done = 0;
		ForNodes(Level, Count,
		         [&](ANavigationPoint* N)
		         {
			         GWarn->StatusUpdatef(Done++, Count, TEXT("Building Paths"));
			         if (!N->IsA(AInventorySpot::StaticClass()) && !N->IsA(APlayerStart::StaticClass()))
				         return 0;
			         GLog->Logf(TEXT("----------------------Starting From %s"), N->GetName());
			         // The mark was left by an earlier walk that used this node as an anchor, so
			         // its surroundings have been walked already.
			         if (N->bEndPoint)
				         GLog->Logf(TEXT("%s already visited!"), N->GetName());
			         else
				         testPathsFrom(N->Location);
			         return 0;
		         });
		SetScoutSize(72.f, ScoutWalkHeight);
		// Merging comes first, so that intermediates are worked out between the nodes that remain.
		MergePaths();
		IntermediatePaths();
	}
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		GWarn->StatusUpdatef(i, Level->Actors.Num(), TEXT("Cleaning up"));
		AActor* A = Level->Actors(i);
		if (!Live(A))
			continue;
		if (A->IsA(APawn::StaticClass()))
			A->SetCollision(1, 1);
		else if (A->IsA(ANavigationPoint::StaticClass()) && static_cast<ANavigationPoint*>(A)->bAutoBuilt)
			Made++;
	}
	GWarn->EndSlowTask();
	// Counts each live auto-built node in the level, including those kept from an earlier build.
	return Made;
	unguard;
}
