// Spawning and destroying actors, the destroyed chain and the compaction of
// the actor list.
#include "ZrActorEvents.h"
#include "ZrEngine.h"
#include "ZrEngineNames.h"
#include "ZrEngineShells.h"
#include "ZrEngineStats.h"
#include "ZrLevelPrivate.h"
#include "ZrModel.h"
#include "ZrCoronas.h"
#include "ZrKarma.h"

namespace
{
// The class defaults of an actor class, as an actor.
AActor* ActorDefaults(UClass* Class)
{
	return reinterpret_cast<AActor*>(Class->GetDefaults());
}

// Sends an event that needs no parameters and that script may or may not
// declare (no warning when it does not).
void SendOptionalEvent(UObject* Receiver, FName Event)
{
	if (UFunction* Function = Receiver ? Receiver->FindFunction(Event) : nullptr)
		appCallEvent(Receiver, Function, nullptr);
}

// Drops the base of an actor and tells both sides.
void DetachFromBase(AActor* Actor)
{
	AActor* OldBase = Actor->Base;
	if (!OldBase)
		return;
	appLevelSetBase(Actor, nullptr);
}
} // namespace

/*-----------------------------------------------------------------------------
    Spawning.
-----------------------------------------------------------------------------*/

namespace
{
// Empties an array a copy took from its template; a copy of the header
// alone (the storage shared) is dropped without freeing the template's.
template <typename ArrayT> void ForgetCopiedArray(ArrayT& Copy, const ArrayT& Original)
{
	if (Copy.GetData() && Copy.GetData() == Original.GetData())
		appMemzero(static_cast<void*>(&Copy), sizeof(Copy));
	else
		Copy.Empty();
}

// An actor made from another actor starts without the records that belong
// to its template: its render and light records, leaves, filter state,
// batch slots, projections, octree nodes and mesh instances (shared, they
// would be freed twice and hold another actor's place).
void ForgetTemplateRecords(AActor* Actor, const AActor* Template)
{
	Actor->ActorRenderData = nullptr;
	Actor->LightRenderData = nullptr;
	Actor->RenderRevision = 0;
	Actor->StaticFilterState = 0;
	Actor->MeshInstance = nullptr;
	Actor->MeshLightingInstance = nullptr;
	ForgetCopiedArray(Actor->RenderLeaves, Template->RenderLeaves);
	ForgetCopiedArray(Actor->SectionBatchSlots, Template->SectionBatchSlots);
	ForgetCopiedArray(Actor->Projectors, Template->Projectors);
	ForgetCopiedArray(Actor->StaticProjectors, Template->StaticProjectors);
	ForgetCopiedArray(Actor->OctreeNodeIds, Template->OctreeNodeIds);
}
} // namespace

AActor* ULevel::SpawnActor(UClass* Class, FName InName, FVector Location, FRotator Rotation, AActor* Template,
                           UBOOL bNoCollisionFail, UBOOL bRemoteOwned, AActor* Owner, APawn* Instigator, UBOOL bNoFail)
{
	guard(ULevel::SpawnActor);
	// A level on its way out of memory spawns nothing.
	if (GetFlags() & RF_Unreached)
		return nullptr;
	if (!Class)
	{
		GLog->Logf(NAME_Warning, TEXT("SpawnActor failed because no class was specified"));
		return nullptr;
	}
	if (Class->ClassFlags & CLASS_Abstract)
	{
		GLog->Logf(NAME_Warning, TEXT("SpawnActor failed because class %s is abstract"), Class->GetName());
		return nullptr;
	}
	if (!Class->IsChildOf(AActor::StaticClass()))
	{
		GLog->Logf(NAME_Warning, TEXT("SpawnActor failed because %s is not an actor class"), Class->GetName());
		return nullptr;
	}
	if (Class->Defaults.Num() != Class->GetPropertiesSize())
	{
		// A class whose defaults did not load spawns nothing.
		appFaultf(Class, TEXT("SpawnActor failed because class %s has no defaults"), Class->GetName());
		return nullptr;
	}
	AActor* Defaults = ActorDefaults(Class);
	if (Defaults->bStatic || Defaults->bNoDelete)
	{
		GLog->Logf(NAME_Warning, TEXT("SpawnActor failed because class %s has bStatic or bNoDelete"), Class->GetName());
		if (!bNoFail)
			return nullptr;
	}
	ALevelInfo* Info = GetLevelInfo();
	if (Defaults->bHighDetailOnly && !bNoFail && Info &&
	    (Info->DetailMode == 0 || Info->bDropDetail || Info->NetMode == NM_DedicatedServer))
		return nullptr;
	if (!GTransientNaming && InName == NAME_None)
		InName = FName(TEXT("Transient"));
	if (!Template)
		Template = Defaults;
	// Class defaults and templates come from packages: an actor that would
	// not be under this machine's authority is refused before it is made.
	if (Template->Role != ROLE_Authority)
	{
		GLog->Logf(NAME_Warning, TEXT("SpawnActor failed because class %s does not start with authority"),
		           Class->GetName());
		return nullptr;
	}

	if (!bNoCollisionFail &&
	    (Template->bCollideWorld || (Template->bFitWhenPlacing && (!Info || Info->NetMode != NM_Client))))
	{
		const FVector Extent(Template->CollisionRadius, Template->CollisionRadius, Template->CollisionHeight);
		if (!FindSpot(Extent, Location))
			return nullptr;
	}

	const INT Index = Actors.Add();
	Actors(Index) = nullptr;
	AActor* Actor =
	    static_cast<AActor*>(StaticConstructObject(Class, GetOuter(), InName, 0, Template, GErrorDevice(), nullptr));
	Actors(Index) = Actor;
	if (Template != Defaults)
		ForgetTemplateRecords(Actor, Template);
	Actor->SetFlags(RF_Undoable);
	// The first actor of a new level is its level info.
	Info = GetLevelInfo();

	Actor->Tag = Class->GetFName();
	Actor->Region.Zone = Info;
	Actor->Region.LeafIndex = INDEX_NONE;
	Actor->Region.ZoneNumber = 0;
	Actor->Level = Info;
	Actor->bTicked = !TickParity;
	Actor->XLevel = this;

	check(Actor->Role == ROLE_Authority);
	if (bRemoteOwned)
	{
		const BYTE Role = Actor->Role;
		Actor->Role = Actor->RemoteRole;
		Actor->RemoteRole = Role;
	}

	if (Actor->Brush)
		Actor->Brush = nullptr;

	Actor->Location = Location;
	Actor->Rotation = Rotation;
	if (Actor->bCollideActors && CollisionHash)
		CollisionHash->AddActor(Actor);

	Actor->PhysicsVolume = Info ? Info->PhysicsVolume : nullptr;
	Actor->SetOwner(Owner);
	Actor->Instigator = Instigator;

	KInitActorKarma(Actor);
	Actor->InitExecution();
	Actor->Spawned();

	appSendActorEvent(Actor, NAME_PreBeginPlay, nullptr, 1);
	if (Actor->bDeleteMe && !bNoFail)
		return nullptr;
	appSendActorEvent(Actor, NAME_BeginPlay, nullptr, 1);
	if (Actor->bDeleteMe && !bNoFail)
		return nullptr;

	Actor->SetZone(Actors.Num() > 0 && Actors(0) == Actor, 1);
	Actor->ClearRenderData();

	if (!bNoCollisionFail)
	{
		if (Actor->bCollideActors && CollisionHash)
			CollisionHash->RemoveActor(Actor);
		if (CheckEncroachment(Actor, Actor->Location, Actor->Rotation, 1))
		{
			DestroyActor(Actor);
			return nullptr;
		}
		if (Actor->bCollideActors && CollisionHash)
			CollisionHash->AddActor(Actor);
	}

	appSendActorEvent(Actor, NAME_PostBeginPlay, nullptr, 1);
	if (Actor->bDeleteMe && !bNoFail)
		return nullptr;
	Actor->PostBeginPlay();
	appSendActorEvent(Actor, ENGINE_SetInitialState, nullptr, 0);

	if (!Actor->Base && Actor->bCollideWorld && Actor->bBaseOnSpawn &&
	    (Actor->Physics == PHYS_None || Actor->Physics == PHYS_Rotating))
		Actor->FindBase();

	if (bInTick)
		SpawnedDuringTick = new (GEngineMem) FActorLink(Actor, SpawnedDuringTick);

	if (!bRemoteOwned)
		appSendActorEvent(Actor, ENGINE_PostNetBeginPlay, nullptr, 0);
	return Actor;
	unguard;
}

ABrush* ULevel::SpawnBrush()
{
	guard(ULevel::SpawnBrush);
	ABrush* Result = static_cast<ABrush*>(SpawnActor(ABrush::StaticClass()));
	check(Result);
	return Result;
	unguard;
}

void ULevel::SpawnViewActor(UViewport* Viewport)
{
	guard(ULevel::SpawnViewActor);
	// 1.
	check(Engine && Engine->Client);
	check(Viewport && !Viewport->Actor);
	const FName ViewName(Viewport->GetName());
	// 2. A free camera tagged with the viewport's name.
	for (INT i = 0; i < Actors.Num() && !Viewport->Actor; i++)
	{
		ACamera* Camera = Cast<ACamera>(Actors(i));
		if (Camera && !Camera->bDeleteMe && !Camera->Player && Camera->Tag == ViewName)
			Viewport->Actor = Camera;
	}
	// 3.
	if (!Viewport->Actor)
	{
		ACamera* Camera = static_cast<ACamera*>(
		    SpawnActor(ACamera::StaticClass(), NAME_None, FVector(-500, -300, 300), FRotator(0, 0, 0), nullptr, 1));
		check(Camera);
		Camera->ViewTarget = Camera;
		Camera->Tag = ViewName;
		Viewport->Actor = Camera;
	}
	APlayerController* View = Viewport->Actor;
	// 4.
	if (!View->PlayerInput)
		appSendActorEvent(View, ENGINE_InitInputSystem, nullptr, 0);
	if (!View->PlayerInput)
		View->PlayerInput = ConstructObject<UPlayerInput>(UPlayerInput::StaticClass(), View);
	// 5.
	View->SetFlags(RF_NoClient | RF_NoServer);
	View->ClearFlags(RF_Undoable);
	View->Player = Viewport;
	View->ShowFlags = SHOW_EditorDefault;
	View->RendMap = RMODE_PlayerDefault;
	// 6.
	View->SetZone(0, 1);
	unguard;
}

/*-----------------------------------------------------------------------------
    Destroying.
-----------------------------------------------------------------------------*/

UBOOL ULevel::DestroyActor(AActor* ThisActor, UBOOL bNetForce)
{
	guard(ULevel::DestroyActor);
	check(ThisActor);
	check(ThisActor->IsValid());

	if (ThisActor->bStatic || ThisActor->bNoDelete)
		return 0;
	if (ThisActor->bDeleteMe)
		return 1;
	if (ThisActor->Role != ROLE_Authority && !bNetForce && !ThisActor->bOneShotChannel)
		return 0;
	if (APlayerController* PC = ThisActor->GetAPlayerController())
	{
		// A remote player's actor goes when its connection closes.
		if (appLevelCloseRemotePlayer(PC))
			return 0;
	}

	INT iActor = INDEX_NONE;
	for (INT i = 0; i < Actors.Num(); i++)
	{
		if (Actors(i) == ThisActor)
		{
			iActor = i;
			break;
		}
	}
	if (iActor == INDEX_NONE)
		appErrorf(TEXT("Actor not found: %s"), *ThisActor->GetFullName());

	ThisActor->Modify();
	ThisActor->bBeingDestroyed = 1;

	if (ThisActor->GetStateFrame() && ThisActor->GetStateFrame()->StateNode)
	{
		SendOptionalEvent(ThisActor, NAME_EndState);
		if (ThisActor->bDeleteMe)
			return 1;
	}
	appSendActorEvent(ThisActor, NAME_Destroyed, nullptr, 1);
	ThisActor->PostScriptDestroyed();

	if (ThisActor->Base)
	{
		DetachFromBase(ThisActor);
		if (ThisActor->bDeleteMe)
			return 1;
	}
	for (INT i = 0; i < ThisActor->AttachedActors.Num(); i++)
	{
		if (AActor* Attached = ThisActor->AttachedActors(i))
			if (Attached->Base == ThisActor)
			{
				const INT Before = ThisActor->AttachedActors.Num();
				DetachFromBase(Attached);
				// The detach removed the entry: look at this index again.
				if (ThisActor->AttachedActors.Num() < Before)
					i--;
			}
	}
	if (ThisActor->bDeleteMe)
		return 1;

	{
		const DWORD StartCycles = appCycles();
		for (INT i = 0; i < ThisActor->TouchingActors.Num();)
		{
			AActor* Other = ThisActor->TouchingActors(i);
			if (Other && Other->TouchingActors.FindItemIndex(ThisActor) != INDEX_NONE)
			{
				appLevelEndTouch(ThisActor, Other, 1);
				if (ThisActor->bDeleteMe)
				{
					GStats.AddDword(GEngineStats.STATS_Game_CleanupDestroyed, appCyclesSince(StartCycles));
					return 1;
				}
				// The entry may have gone: examine the same index again
				// unless it is still there.
				if (ThisActor->TouchingActors.IsValidIndex(i) && ThisActor->TouchingActors(i) == Other)
					i++;
			}
			else
			{
				i++;
			}
		}
		GStats.AddDword(GEngineStats.STATS_Game_CleanupDestroyed, appCyclesSince(StartCycles));
	}

	if (ThisActor->Owner)
	{
		AActorEvents::LostChild_Parms Parms{ThisActor};
		appSendActorEvent(ThisActor->Owner, NAME_LostChild, &Parms, 1);
		if (ThisActor->bDeleteMe)
			return 1;
	}

	if (NetDriver)
		appLevelDriverActorDestroyed(NetDriver, ThisActor);
	if (DemoRecDriver && !appLevelDriverHasServerConnection(DemoRecDriver))
		appLevelDriverActorDestroyed(DemoRecDriver, ThisActor);

	if (ThisActor->bCollideActors && CollisionHash)
		CollisionHash->RemoveActor(ThisActor);
	ThisActor->ClearRenderData();

	// Script may have reordered nothing, but the slot is checked again.
	if (!Actors.IsValidIndex(iActor) || Actors(iActor) != ThisActor)
	{
		iActor = Actors.FindItemIndex(ThisActor);
		if (iActor == INDEX_NONE)
			appErrorf(TEXT("Actor not found: %s"), *ThisActor->GetFullName());
	}
	Actors.ModifyItem(iActor);
	Actors(iActor) = nullptr;

	ThisActor->bDeleteMe = 1;
	appLevelAudioNoteDestroy(Engine, ThisActor);
	ThisActor->ConditionalDestroy();

	ThisActor->DeletedNext = FirstDeleted;
	FirstDeleted = ThisActor;
	return 1;
	unguard;
}

UBOOL ULevel::EditorDestroyActor(AActor* Actor)
{
	guard(ULevel::EditorDestroyActor);
	check(Actor);
	check(Actor->IsValid());
	ALevelInfo* Info = GetLevelInfo();
	if (Info && (Actor->IsA(ANavigationPoint::StaticClass()) || Actor->IsA(APickup::StaticClass()) ||
	             (Actor->bPathColliding && Actor->bBlockActors)))
		Info->bPathsRebuilt = 0;
	return DestroyActor(Actor);
	unguard;
}

/*-----------------------------------------------------------------------------
    Compaction and the deferred clean-up.
-----------------------------------------------------------------------------*/

void ULevel::CompactActors()
{
	guard(ULevel::CompactActors);
	const INT Start = FirstDynamicActor < 0 ? 0 : FirstDynamicActor;
	INT Kept = Start;
	for (INT i = Start; i < Actors.Num(); i++)
	{
		AActor* Actor = Actors(i);
		if (!Actor)
			continue;
		if (Actor->bDeleteMe)
		{
			GLog->Logf(TEXT("Undeleted %s"), *Actor->GetFullName());
			continue;
		}
		if (Kept != i)
		{
			Actors.ModifyItem(Kept);
			Actors(Kept) = Actor;
		}
		Kept++;
	}
	if (Kept < Actors.Num())
		Actors.Remove(Kept, Actors.Num() - Kept);
	unguard;
}

INT ULevel::CountDestroyed(INT Limit) const
{
	INT Count = 0;
	for (AActor* A = FirstDeleted; A && Count <= Limit; A = A->DeletedNext)
		Count++;
	return Count;
}

namespace
{
// Objects made inside an actor that is about to be deleted (a controller's
// input made with new(self), ...) would keep a freed outer: they move to
// the transient package, where collection finds them when nothing holds
// them any more.
void LevelRehomeSubObjects(AActor* FirstDeleted)
{
	guard(LevelRehomeSubObjects);
	TMap<UObject*, INT> Deleted;
	for (AActor* Actor = FirstDeleted; Actor; Actor = Actor->DeletedNext)
		Deleted.Set(Actor, 1);
	UObject* Transient = UObject::GetTransientPackage();
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (Obj && Obj->GetOuter() && Deleted.Find(Obj->GetOuter()) && !Deleted.Find(Obj))
			Obj->Rename(nullptr, Transient);
	}
	unguard;
}
} // namespace

void ULevel::CleanupDestroyed(UBOOL bForce)
{
	guard(ULevel::CleanupDestroyed);
	if (!bForce)
		CompactActors();
	if (!FirstDeleted)
		return;
	if (!bForce && CountDestroyed(LEVEL_CLEANUP_BATCH) <= LEVEL_CLEANUP_BATCH)
		return;

	for (INT i = 0; i < Actors.Num(); i++)
		if (AActor* Actor = Actors(i))
			Actor->DoCleanup();
	GCoronaRender.CleanupDestroyed();
	LevelRehomeSubObjects(FirstDeleted);

	while (FirstDeleted)
	{
		AActor* Actor = FirstDeleted;
		FirstDeleted = Actor->DeletedNext;
		check(Actor->bDeleteMe);
		// A view actor that is still in a viewport is let go rather than
		// left behind as a dangling pointer.
		if (!GDemoPlayback)
			appLevelViewportUses(Engine, Actor, 1);
		Actor->CleanupSubObjects();
		delete Actor;
	}
	unguard;
}
