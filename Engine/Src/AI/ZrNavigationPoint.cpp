// The navigation network's nodes: arrival tests, identification, the
// spec lookups, the reachability and base-distance walks over PathList,
// the per-search reset, and the editor's hooks (base finding, clean-up of
// specs into a destroyed node).
//
// The network is map data, so every walk here is bounded: CanReach stops at
// a fixed depth and SetBaseDistance works through a queue instead of
// recursing.
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrMover.h"
#include "ZrNavigation.h"
#include "ZrPrimitive.h"

#include <queue>
#include <vector>

namespace
{
enum
{
	// The deepest chain of specs CanReach follows.
	MAX_CANREACH_DEPTH = 4096,
	// Trace flags of FindBase: pawns, movers, level, volumes, others that
	// block, world geometry.
	TRACE_NodeBase = TRACE_HitPawns | TRACE_HitMovers | TRACE_HitLevel | TRACE_HitVolumes | TRACE_HitOthers |
	                 TRACE_OnlyBlocking | TRACE_HitWorldGeometry,
	// Map-check kinds.
	NAVCHECK_Error = 0,
	NAVCHECK_Warning = 1,
};

// A door's or lift's mover field as a mover: the script side declares the
// field as a plain object, so map data may hold anything there; anything
// but a live mover counts as none.
inline AMover* ValidMover(AMover* Mover)
{
	// The class test reads the object as the object it is: no typed cast
	// before it is known to be a mover.
	UObject* Obj = reinterpret_cast<UObject*>(Mover);
	return Obj && Obj->IsA(AMover::StaticClass()) && !Mover->bDeleteMe ? Mover : nullptr;
}

// Walks a door's mover chain from its first mover along NextDoorMover; the
// chain is map data, so the walk ends at a repeated mover or after as many
// steps as the level has actors.
template <class F> void ForEachDoorMover(ADoor* Door, F Visit)
{
	const INT Limit = Door->XLevel ? Door->XLevel->Actors.Num() + 1 : 256;
	AMover* First = ValidMover(Door->MyDoor);
	INT Steps = 0;
	for (AMover* M = First; M && Steps < Limit; M = ValidMover(M->NextDoorMover), Steps++)
	{
		if (Steps > 0 && M == First)
			break;
		Visit(M);
	}
}

inline UBOOL NamedAs(UObject* Obj, FName Name)
{
	return Obj && Obj->GetFName() == Name;
}
} // namespace

/*-----------------------------------------------------------------------------
    Level geometry that belongs to an actor.
-----------------------------------------------------------------------------*/

AActor* AActor::AssociatedLevelGeometry()
{
	return bWorldGeometry ? this : nullptr;
}

UBOOL AActor::HasAssociatedLevelGeometry(AActor* Other)
{
	return bWorldGeometry && Other == this;
}

AActor* ADoor::AssociatedLevelGeometry()
{
	return ValidMover(MyDoor);
}

UBOOL ADoor::HasAssociatedLevelGeometry(AActor* Other)
{
	AMover* Mover = Other ? Other->GetAMover() : nullptr;
	if (!Mover)
		return 0;
	UBOOL bFound = 0;
	ForEachDoorMover(this, [&](AMover* M) { bFound |= M == Mover; });
	return bFound;
}

/*-----------------------------------------------------------------------------
    Doors and lifts in path building.
-----------------------------------------------------------------------------*/

void ADoor::PrePath()
{
	guard(ADoor::PrePath);
	ForEachDoorMover(this,
	                 [&](AMover* M)
	                 {
		                 if (M->bCollideActors && M->bBlockActors)
		                 {
			                 M->SetCollision(0, M->bBlockActors);
			                 bTempNoCollide = 1;
		                 }
	                 });
	unguard;
}

void ADoor::PostPath()
{
	guard(ADoor::PostPath);
	if (bTempNoCollide)
		ForEachDoorMover(this, [](AMover* M) { M->SetCollision(1, M->bBlockActors); });
	unguard;
}

void ADoor::InitForPathFinding()
{
	guard(ADoor::InitForPathFinding);
	if (DoorTag == NAME_None || !XLevel)
		return;
	MyDoor = nullptr;
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
	{
		AActor* A = XLevel->Actors(i);
		AMover* M = A && !A->bDeleteMe ? A->GetAMover() : nullptr;
		if (!M)
			continue;
		UBOOL bJoins = 0;
		if (M->Tag == DoorTag)
		{
			if (MyDoor && (MyDoor->DoorGroup == NAME_None || M->DoorGroup != MyDoor->DoorGroup) && GWarn)
			{
				GWarn->MapCheck_Add(NAVCHECK_Error, MyDoor, TEXT("Door has same tag as another door"));
				GWarn->MapCheck_Add(NAVCHECK_Error, M, TEXT("Door has same tag as another door"));
			}
			bJoins = 1;
		}
		else
			bJoins = MyDoor && MyDoor->DoorGroup != NAME_None && M->DoorGroup == MyDoor->DoorGroup;
		if (!bJoins || M == MyDoor)
			continue;
		M->MoverMarker = this;
		if (!MyDoor)
		{
			MyDoor = M;
			M->DoorLeader = M;
			M->NextDoorMover = nullptr;
		}
		else
		{
			M->DoorLeader = MyDoor;
			M->NextDoorMover = MyDoor->NextDoorMover;
			MyDoor->NextDoorMover = M;
		}
	}
	if (!MyDoor && GWarn)
		GWarn->MapCheck_Add(NAVCHECK_Warning, this, TEXT("No Mover found for this Door"));
	unguard;
}

void ADoor::PostaddReachSpecs(APawn* /*Scout*/)
{
	guard(ADoor::PostaddReachSpecs);
	for (UReachSpec* Spec : PathList)
		if (Spec)
			Spec->ReachFlags |= REACH_Door;
	appNavigationWalk(Level,
	                  [&](ANavigationPoint* N)
	                  {
		                  for (UReachSpec* Spec : N->PathList)
			                  if (Spec && Spec->End == this)
				                  Spec->ReachFlags |= REACH_Door;
		                  return 0;
	                  });
	unguard;
}

void ALiftCenter::FindBase()
{
	guard(ALiftCenter::FindBase);
	if (!GIsEditor || LiftTag == NAME_None || !XLevel)
		return;
	LiftMover = nullptr;
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
	{
		AActor* A = XLevel->Actors(i);
		AMover* M = A && A->Tag == LiftTag ? A->GetAMover() : nullptr;
		if (!M)
			continue;
		if (LiftMover)
		{
			if (GWarn)
			{
				GWarn->MapCheck_Add(NAVCHECK_Error, LiftMover, TEXT("Lift has same tag as another lift"));
				GWarn->MapCheck_Add(NAVCHECK_Error, M, TEXT("Lift has same tag as another lift"));
			}
			return;
		}
		LiftMover = M;
		M->MoverMarker = this;
		SetBase(M, FVector(0, 0, 1), 1);
		CenterOffset = Location - M->Location;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Arrival.
-----------------------------------------------------------------------------*/

INT AFlyingPathNode::ReachedBy(APawn* P, const FVector& TestPosition)
{
	if (!P)
		return 0;
	const UBOOL bCan = P->bCanFly || (PhysicsVolume && PhysicsVolume->bWaterVolume);
	if (!bCan || appFabs(TestPosition.Z - Location.Z) > CollisionHeight)
		return 0;
	return appSquare(TestPosition.X - Location.X) + appSquare(TestPosition.Y - Location.Y) <
	       appSquare(CollisionRadius);
}

INT AFlyingPathNode::NoReachDistance()
{
	return GIsEditor ? 0 : 1;
}

UBOOL AFlyingPathNode::BigAnchor(APawn* P, FVector TestLocation)
{
	return ReachedBy(P, TestLocation);
}

INT ATeleporter::ReachedBy(APawn* /*P*/, const FVector& /*TestPosition*/)
{
	return bCollideActors && !GIsEditor;
}

INT ATeleporter::NoReachDistance()
{
	return bCollideActors && !GIsEditor;
}

INT ATriggers::ReachedBy(APawn* /*P*/, const FVector& /*TestPosition*/)
{
	return bCollideActors && !GIsEditor;
}

/*-----------------------------------------------------------------------------
    Identification.
-----------------------------------------------------------------------------*/

UBOOL ANavigationPoint::IsIdentifiedAs(FName Name)
{
	return Name == GetFName();
}

UBOOL AInventorySpot::IsIdentifiedAs(FName Name)
{
	return Name == GetFName() || NamedAs(MarkedPickupBase, Name) || NamedAs(MarkedItem, Name);
}

UBOOL AAutoLadder::IsIdentifiedAs(FName Name)
{
	return Name == GetFName() || NamedAs(MyLadder, Name);
}

UBOOL ADoor::IsIdentifiedAs(FName Name)
{
	return Name == GetFName() || NamedAs(ValidMover(MyDoor), Name);
}

UBOOL AAIMarker::IsIdentifiedAs(FName Name)
{
	return Name == GetFName() || NamedAs(MarkedScript, Name);
}

UBOOL AWarpZoneMarker::IsIdentifiedAs(FName Name)
{
	return Name == GetFName() || NamedAs(MarkedWarpZone, Name);
}

/*-----------------------------------------------------------------------------
    Specs and walks.
-----------------------------------------------------------------------------*/

UReachSpec* ANavigationPoint::GetReachSpecTo(ANavigationPoint* Nav)
{
	for (UReachSpec* Spec : PathList)
		if (Spec && Spec->End == Nav)
			return Spec;
	return nullptr;
}

UBOOL ANavigationPoint::CanReach(ANavigationPoint* Dest, FLOAT MaxDist, UBOOL bUseMark)
{
	guard(ANavigationPoint::CanReach);
	return CanReachFrom(Dest, MaxDist, bUseMark, 0);
	unguard;
}

UBOOL ANavigationPoint::CanReachFrom(ANavigationPoint* Dest, FLOAT MaxDist, UBOOL bUseMark, INT Depth)
{
	if (bUseMark && bKnownToReach)
		return 1;
	if (this == Dest)
	{
		bKnownToReach = 1;
		return 1;
	}
	if (FLOAT(visitedWeight) >= MaxDist || !(MaxDist == MaxDist))
		return 0;
	visitedWeight = appTrunc(MaxDist);
	if (MaxDist <= 1.f || Depth >= MAX_CANREACH_DEPTH)
		return 0;
	for (INT i = 0; i < PathList.Num(); i++)
	{
		UReachSpec* Spec = PathList(i);
		if (!Spec || (Spec->ReachFlags & REACH_Proscribed))
			continue;
		if (Spec->Distance <= 1)
		{
			const TCHAR* EndName = Spec->End ? Spec->End->GetName() : TEXT("None");
			GLog->Logf(TEXT("%s negative or zero distance to %s!"), GetName(), EndName);
			if (GWarn)
				GWarn->MapCheck_Add(0, this, *FString::Printf(TEXT("negative or zero distance to %s!"), EndName));
			continue;
		}
		if (Spec->End && Spec->End->CanReachFrom(Dest, MaxDist - Spec->Distance, 0, Depth + 1))
		{
			bKnownToReach = 1;
			return 1;
		}
	}
	return 0;
}

void ANavigationPoint::SetBaseDistance(INT BaseNum, FLOAT Dist)
{
	guard(ANavigationPoint::SetBaseDistance);
	if (BaseNum < 0 || BaseNum > 1)
	{
		GLog->Logf(NAME_Warning, TEXT("SetBaseDistance: base %i of %s is not 0 or 1; ignored"), BaseNum, GetName());
		return;
	}
	if (!(Dist < BaseDist[BaseNum]))
		return;
	// Shortest distances from this node: a node's entry improves only with
	// a smaller sum, so every node settles at the least sum over all paths,
	// as the depth-first spreading would leave it, and each node is expanded
	// once per improvement that is still current when taken.
	using FEntry = std::pair<FLOAT, INT>;
	std::vector<ANavigationPoint*> Nodes;
	std::priority_queue<FEntry, std::vector<FEntry>, std::greater<FEntry>> Open;
	BaseDist[BaseNum] = Dist;
	Nodes.push_back(this);
	Open.push(FEntry(Dist, 0));
	while (!Open.empty())
	{
		const FEntry Top = Open.top();
		Open.pop();
		ANavigationPoint* Node = Nodes[Top.second];
		if (Top.first != Node->BaseDist[BaseNum])
			continue; // a stale entry: the node improved since
		for (INT i = 0; i < Node->PathList.Num(); i++)
		{
			UReachSpec* Spec = Node->PathList(i);
			if (!Spec || !Spec->End || (Spec->ReachFlags & REACH_Proscribed) || Spec->Distance < 0)
				continue;
			const FLOAT Next = Top.first + FLOAT(Spec->Distance);
			if (Next < Spec->End->BaseDist[BaseNum])
			{
				Spec->End->BaseDist[BaseNum] = Next;
				Nodes.push_back(Spec->End);
				Open.push(FEntry(Next, INT(Nodes.size()) - 1));
			}
		}
	}
	unguard;
}

void ANavigationPoint::CleanUpPruned()
{
	for (INT i = PathList.Num() - 1; i >= 0; i--)
		if (PathList(i) && PathList(i)->bPruned)
			PathList.Remove(i);
	PathList.Shrink();
}

INT appNavigationWalkLimit(ALevelInfo* Info)
{
	return Info && Info->XLevel ? Info->XLevel->Actors.Num() + 1 : 4096;
}

void appWarnNavigationLoop(ALevelInfo* Info, INT Limit)
{
	// One warning per level: the levels warned about are remembered by
	// their objects' indices.
	static TArray<INT> Warned;
	const INT Index = Info ? Info->GetIndex() : INDEX_NONE;
	if (Warned.FindItemIndex(Index) != INDEX_NONE)
		return;
	Warned.AddItem(Index);
	GLog->Logf(NAME_Warning, TEXT("The navigation point list of %s loops; the walk stops after %i links"),
	           Info ? Info->GetName() : TEXT("None"), Limit);
}

void ANavigationPoint::execSetBaseDistance(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(BaseNum);
	P_FINISH;
	SetBaseDistance(BaseNum, 0.f);
}

/*-----------------------------------------------------------------------------
    Searches and bases.
-----------------------------------------------------------------------------*/

UBOOL ANavigationPoint::ShouldBeBased()
{
	if (PhysicsVolume && PhysicsVolume->bWaterVolume)
		return 0;
	return !bNotBased;
}

void ANavigationPoint::ClearForPathFinding()
{
	visitedWeight = 10000000;
	nextOrdered = nullptr;
	prevOrdered = nullptr;
	previousPath = nullptr;
	bEndPoint = bTransientEndPoint;
	bTransientEndPoint = 0;
	bVisited = 0;
	Cost = ExtraCost + TransientCost + FearCost;
	TransientCost = 0;
}

void ANavigationPoint::Spawned()
{
	AActor::Spawned();
	if (Level)
		Level->bPathsRebuilt = 0;
	bPathsChanged = 1;
}

void ANavigationPoint::PostEditMove()
{
	AActor::PostEditMove();
	if (Level)
		Level->bPathsRebuilt = 0;
	bPathsChanged = 1;
}

void ANavigationPoint::Destroy()
{
	guard(ANavigationPoint::Destroy);
	// The editor's clean-up reads this node's specs, so it runs while they
	// are still held; the actor's own destruction follows.
	if (GIsEditor)
	{
		if (Level)
			Level->bPathsRebuilt = 0;
		for (UReachSpec* Spec : PathList)
			if (Spec)
				Spec->Start = nullptr;
		if (XLevel)
		{
			for (INT i = 0; i < XLevel->Actors.Num(); i++)
			{
				AActor* A = XLevel->Actors(i);
				if (!A || A == this || !A->IsA(ANavigationPoint::StaticClass()))
					continue;
				ANavigationPoint* N = static_cast<ANavigationPoint*>(A);
				for (UReachSpec* Spec : N->PathList)
					if (Spec && Spec->End == this)
					{
						Spec->bPruned = 1;
						Spec->End = nullptr;
					}
				N->CleanUpPruned();
			}
		}
	}
	AActor::Destroy();
	unguard;
}

void ANavigationPoint::SetVolumes(const TArray<AVolume*>& Volumes)
{
	AActor::SetVolumes(Volumes);
	if (PhysicsVolume)
		bInPainVolume = PhysicsVolume->DamagePerSec != 0.f;
}

void ANavigationPoint::SetVolumes()
{
	AActor::SetVolumes();
	if (PhysicsVolume)
		bInPainVolume = PhysicsVolume->DamagePerSec != 0.f;
}

void ANavigationPoint::FindBase()
{
	guard(ANavigationPoint::FindBase);
	if (!GIsEditor || !XLevel)
		return;
	SetZone(1, 1);
	FCheckResult Hit(1.f);
	if (ShouldBeBased() && Region.ZoneNumber != 0)
	{
		const FLOAT E = CollisionRadius < 26.f ? CollisionRadius : 26.f;
		XLevel->SingleLineCheck(Hit, this, Location - FVector(0, 0, 2.f * CollisionHeight), Location, TRACE_NodeBase,
		                        FVector(E, E, 1.f));
		if (Hit.Actor && Hit.Normal.Z > 0.7f)
			XLevel->FarMoveActor(this, Hit.Location + FVector(0, 0, CollisionHeight - 1.f), 0, 1);
		else
			Hit.Actor = nullptr;
	}
	SetBase(Hit.Actor, Hit.Normal, 1);
	unguard;
}

void ADoor::FindBase()
{
	if (!GIsEditor)
		return;
	PrePath();
	ANavigationPoint::FindBase();
	PostPath();
}

/*-----------------------------------------------------------------------------
    The network of a loaded map.
-----------------------------------------------------------------------------*/

INT appCheckNavigationNetwork(ULevel* Level)
{
	guard(appCheckNavigationNetwork);
	ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr;
	if (!Info)
		return 0;
	// The list: at most one entry per actor of the level, no node twice.
	TMap<UObject*, INT> Listed;
	const INT Limit = Level->Actors.Num();
	ANavigationPoint* Last = nullptr;
	INT Count = 0;
	for (ANavigationPoint* N = Info->NavigationPointList; N; N = N->NextNavigationPoint)
	{
		if (Listed.Find(N) || Count >= Limit)
		{
			GLog->Logf(NAME_Warning, TEXT("Navigation point list cut after %i points (loop)"), Count);
			if (Last)
				Last->NextNavigationPoint = nullptr;
			else
				Info->NavigationPointList = nullptr;
			break;
		}
		Listed.Set(N, Count++);
		Last = N;
	}
	// Specs without a start or with an end outside the list are dropped;
	// the per-search links and marks start clear.
	UBOOL bReportedDistance = 0;
	for (ANavigationPoint* N = Info->NavigationPointList; N; N = N->NextNavigationPoint)
	{
		INT Dropped = 0;
		for (INT i = N->PathList.Num() - 1; i >= 0; i--)
		{
			UReachSpec* Spec = N->PathList(i);
			if (!Spec || !Spec->Start || !Spec->End || !Listed.Find(Spec->End))
			{
				N->PathList.Remove(i);
				Dropped++;
			}
			else if (Spec->Distance <= 0 && !bReportedDistance)
			{
				GLog->Logf(NAME_Warning, TEXT("%s negative or zero distance to %s!"), N->GetName(),
				           Spec->End->GetName());
				bReportedDistance = 1;
			}
		}
		if (Dropped)
			GLog->Logf(NAME_Warning, TEXT("%s: %i broken paths dropped"), N->GetName(), Dropped);
		N->nextOrdered = N->prevOrdered = N->previousPath = nullptr;
		N->visitedWeight = 0;
		N->TransientCost = 0;
		N->bEndPoint = N->bTransientEndPoint = N->bKnownToReach = N->bVisited = 0;
	}
	return Count;
	unguard;
}
