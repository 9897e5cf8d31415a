// The pickup base's navigation marker: an inventory spot placed where the
// path builder's scout stands near the base.
#include "ZrGameInfoActors.h"
#include "ZrPathBuilder.h"
#include "ZrTraceFlags.h"

IMPLEMENT_CLASS(AxPickUpBase)

INT AxPickUpBase::AddMyMarker(AActor* S)
{
	guard(AxPickUpBase::AddMyMarker);
	AScout* Scout = Cast<AScout>(S);
	if (!Scout)
		return 0;
	if (!XLevel || Scout->XLevel != XLevel)
		return 1;
	if (!Scout->findStart(Location) || appFabs(Scout->Location.Z - Location.Z) > Scout->CollisionHeight)
		XLevel->FarMoveActor(Scout, FVector(Location.X, Location.Y, Location.Z + 36.f - CollisionHeight), 1, 1, 0);
	// A missing class is the path builder's map-check error, not fatal.
	UClass* SpotClass = appFindPathClass(TEXT("InventorySpot"));
	AActor* Spawned = SpotClass ? XLevel->SpawnActor(SpotClass, NAME_None, Scout->Location, FRotator(0, 0, 0)) : nullptr;
	MyMarker = Cast<AInventorySpot>(Spawned);
	if (MyMarker)
		MyMarker->MarkedPickupBase = this;
	return 1;
	unguard;
}

void AxPickUpBase::ClearMarker()
{
	if (MyMarker)
		MyMarker->MarkedPickupBase = nullptr;
	MyMarker = nullptr;
}

void AxPickUpBase::CheckForErrors()
{
	guard(AxPickUpBase::CheckForErrors);
	Super::CheckForErrors();
	if (!XLevel)
		return;
	FCheckResult Hit(1.f);
	XLevel->SingleLineCheck(Hit, this, Location - FVector(0, 0, 8), Location, TRACE_World | TRACE_AnyHit);
	if (Hit.Time == 1.f)
		GWarn->MapCheck_Add(MAPCHECK_Warning, this, *FString::Printf(TEXT("%s : xPickupBase is floating"), GetName()));
	unguard;
}
