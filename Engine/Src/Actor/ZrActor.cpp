// The actor core: binding to a level, the event gate, loading, saving,
// destruction, owners and the small class hooks that live with it.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrActorLinks.h"
#include "ZrActorRecords.h"
#include "ZrEngineNames.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrMesh.h"
#include "ZrStaticMesh.h"
#include "ZrKarma.h"

/*-----------------------------------------------------------------------------
    Events.
-----------------------------------------------------------------------------*/

void appSendShapedActorEvent(UObject* Receiver, FName Event, const FMemberEvent& Shape, void* Parms, UBOOL Probed)
{
	guard(appSendShapedActorEvent);
	if (!Receiver)
		return;
	if (Probed && !ZrProbeAllows(Receiver, Event))
		return;
	if (UFunction* Function = Receiver->FindFunctionChecked(Event))
		appCallShapedEvent(Receiver, Function, Shape, Parms);
	unguard;
}

/*-----------------------------------------------------------------------------
    Binding, the event gate.
-----------------------------------------------------------------------------*/

void AActor::StaticConstructor()
{
	Role = ROLE_Authority;
	bCanMove = 1;
	MeshLODBias = 1.f;
	MeshLODScale = 1.f;
}

void AActor::ScriptInit(ALevelInfo* LevelInfo)
{
	Level = LevelInfo;
	XLevel = LevelInfo ? LevelInfo->XLevel : nullptr;
}

void AActor::ProcessEvent(UFunction* Function, void* Parms, void* Result)
{
	// Events wait for the map to start playing and never run while the
	// collector walks the objects.
	if (Level && Level->bPlayBegun && !GIsGarbageCollecting)
		UObject::ProcessEvent(Function, Parms, Result);
}

/*-----------------------------------------------------------------------------
    Loading and saving.
-----------------------------------------------------------------------------*/

void AActor::PostLoad()
{
	guard(AActor::PostLoad);
	UObject::PostLoad();
	if (GetClass()->ClassFlags & CLASS_Localized)
		LoadLocalized();
	appMarkBrushTransactional(this);

	// A loaded chain of owners that comes back to this actor is broken
	// here, so that no owner walk meets a loop.
	if (Owner && !CanBeOwnedBy(Owner))
	{
		GLog->Logf(NAME_Warning, TEXT("%s: owner %s closes a loop of owners; owner cleared"), GetName(),
		           Owner->GetName());
		Owner = nullptr;
	}

	// Likewise a loaded chain of bases that comes back to this actor: the
	// actor leaves its base (and the base's list) without events.
	if (Base && !CanBeBasedOn(Base))
	{
		GLog->Logf(NAME_Warning, TEXT("%s: base %s closes a loop of bases; base cleared"), GetName(),
		           Base->GetName());
		Base->AttachedActors.RemoveItem(this);
		Base = nullptr;
	}

	for (INT i = 0; i < AttachedActors.Num();)
	{
		AActor* A = AttachedActors(i);
		if (!A || A->Base != this || A->bDeleteMe)
			AttachedActors.Remove(i);
		else
			i++;
	}
	for (INT i = 0; i < TouchingActors.Num();)
	{
		AActor* A = TouchingActors(i);
		if (!A || A->bDeleteMe)
			TouchingActors.Remove(i);
		else
			i++;
	}
	unguard;
}

void ABrush::PostLoad()
{
	AActor::PostLoad();
}

void AActor::Serialize(FArchive& Ar)
{
	guard(AActor::Serialize);
	UObject::Serialize(Ar);
	// Reference collectors also see what the projections refer to; nothing
	// of the engine-side data goes into packages.
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		for (FProjectorRenderInfo* Info : Projectors)
			if (Info)
				Ar << *Info;
		for (FStaticProjectorInfo* Info : StaticProjectors)
			if (Info)
				Ar << *Info;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Destruction and clean-up.
-----------------------------------------------------------------------------*/

void AActor::Destroy()
{
	guard(AActor::Destroy);
	while (Projectors.Num())
	{
		const INT Last = Projectors.Num() - 1;
		if (FProjectorRenderInfo* Info = Projectors(Last))
			Info->RemoveReference();
		Projectors.Remove(Last);
	}
	for (FStaticProjectorInfo* Info : StaticProjectors)
		if (Info)
			Info->Release();
	StaticProjectors.Empty();

	delete LightRenderData;
	LightRenderData = nullptr;
	delete ActorRenderData;
	ActorRenderData = nullptr;

	// The audio device lets go of it: the level tells it of the actors it
	// destroys, but not of those a collection frees (a map change's).
	appActorAudioNoteDestroy(this);

	// The rigid-body layer takes the actor out of the contact generators
	// first, so the check below guards callers only.
	KTermActorKarma(this);
	check(!appLevelGeneratesContactsFor(XLevel, this));

	if (KParams && !GIsGarbageCollecting)
	{
		delete KParams;
		KParams = nullptr;
	}

	if (OctreeNodeIds.Num())
	{
		if (!appLevelRemoveFromCollision(XLevel, this))
			GLog->Logf(TEXT("Destroying Actor (%s) that is in Octree - but can't find Octree."), GetName());
	}
	UObject::Destroy();
	unguard;
}

void AActor::ClearOctreeData()
{
	OctreeNodeIds.Empty();
}

void AActor::CleanupSubObjects()
{
	guard(AActor::CleanupSubObjects);
	if (MeshInstance)
	{
		delete MeshInstance;
		MeshInstance = nullptr;
	}
	unguard;
}

void AActor::DoCleanup()
{
	guard(AActor::DoCleanup);
	GetClass()->CleanupDestroyed(reinterpret_cast<BYTE*>(this));
	unguard;
}

void AWeapon::DoCleanup()
{
	guard(AWeapon::DoCleanup);
	for (UWeaponFire* Fire : WeaponFires)
		if (Fire)
			Fire->GetClass()->CleanupDestroyed(reinterpret_cast<BYTE*>(Fire));
	AActor::DoCleanup();
	unguard;
}

// Script may still hold the fire modes: the slots are cleared and the
// objects left to garbage collection.
void AWeapon::CleanupSubObjects()
{
	guard(AWeapon::CleanupSubObjects);
	WeaponFires[0] = nullptr;
	WeaponFires[1] = nullptr;
	AActor::CleanupSubObjects();
	unguard;
}

/*-----------------------------------------------------------------------------
    Editor hooks.
-----------------------------------------------------------------------------*/

void AActor::PostEditChange()
{
	guard(AActor::PostEditChange);
	UObject::PostEditChange();
	for (INT i = 0; i < AttachedActors.Num();)
	{
		if (!AttachedActors(i))
			AttachedActors.Remove(i);
		else
			i++;
	}
	if (GIsEditor)
		bLightingDirty = 1;
	ClearRenderData();
	unguard;
}

void AActor::PreEditUndo()
{
	guard(AActor::PreEditUndo);
	if (bCollideActors)
		appLevelRemoveFromCollision(XLevel, this);
	unguard;
}

void AActor::PostEditUndo()
{
	guard(AActor::PostEditUndo);
	ClearOctreeData();
	if (bCollideActors)
		appLevelAddToCollision(XLevel, this);
	unguard;
}

void AZoneInfo::PostEditChange()
{
	guard(AZoneInfo::PostEditChange);
	AActor::PostEditChange();
	AmbientVector = appZoneAmbientVector(AmbientHue, AmbientSaturation, AmbientBrightness);
	// The game never runs as the editor: no render caches to flush here.
	UnscaledDistanceFogEnd = DistanceFogEnd;
	unguard;
}

/*-----------------------------------------------------------------------------
    Owners.
-----------------------------------------------------------------------------*/

UBOOL AActor::CanBeOwnedBy(AActor* NewOwner) const
{
	INT Links = 0;
	for (const AActor* A = NewOwner; A; A = A->Owner)
	{
		if (A == this || ++Links > MAX_OWNER_CHAIN)
			return 0;
	}
	return 1;
}

UBOOL AActor::IsOwnedBy(const AActor* TestOwner) const
{
	if (!TestOwner)
		return 0;
	INT Links = 0;
	for (const AActor* A = this; A && Links <= MAX_OWNER_CHAIN; A = A->Owner, Links++)
		if (A == TestOwner)
			return 1;
	return 0;
}

void AActor::SetOwner(AActor* NewOwner)
{
	guard(AActor::SetOwner);
	if (!CanBeOwnedBy(NewOwner))
	{
		GLog->Logf(NAME_Warning, TEXT("%s: SetOwner(%s) refused: it would close a loop of owners"), GetName(),
		           NewOwner->GetName());
		return;
	}
	if (Owner)
	{
		AActorEvents::LostChild_Parms Parms{this};
		appSendActorEvent(Owner, NAME_LostChild, &Parms, 1);
	}
	Owner = NewOwner;
	if (NewOwner)
	{
		AActorEvents::GainedChild_Parms Parms{this};
		appSendActorEvent(NewOwner, NAME_GainedChild, &Parms, 1);
	}
	bRepDirty = 1;
	unguard;
}

APlayerController* AActor::GetTopPlayerController()
{
	AActor* Top = this;
	for (INT Links = 0; Top->Owner && Links < MAX_OWNER_CHAIN; Links++)
		Top = Top->Owner;
	return Top->GetAPlayerController();
}

/*-----------------------------------------------------------------------------
    Small answers.
-----------------------------------------------------------------------------*/

UMaterial* AActor::GetSkin(INT Index)
{
	return Skins.IsValidIndex(Index) ? Skins(Index) : nullptr;
}

UPrimitive* AActor::GetPrimitive()
{
	if (Mesh)
		return appMeshPrimitive(Mesh);
	if (StaticMesh)
		return appStaticMeshPrimitive(StaticMesh);
	if (AntiPortal)
		return AntiPortal;
	return appDefaultCylinderPrimitive(XLevel);
}

UPrimitive* ABrush::GetPrimitive()
{
	if (Brush)
		return appModelPrimitive(Brush);
	return appDefaultCylinderPrimitive(XLevel);
}

/*-----------------------------------------------------------------------------
    Brushes.
-----------------------------------------------------------------------------*/

void ABrush::InitPosRotScale()
{
	guard(ABrush::InitPosRotScale);
	check(Brush);
	MainScale = GMath.UnitScale;
	PostScale = GMath.UnitScale;
	Location = FVector(0, 0, 0);
	Rotation = FRotator(0, 0, 0);
	PrePivot = FVector(0, 0, 0);
	unguard;
}

void ABrush::CopyPosRotScaleFrom(ABrush* Other)
{
	guard(ABrush::CopyPosRotScaleFrom);
	check(Brush);
	check(Other);
	check(Other->Brush);
	Location = Other->Location;
	Rotation = Other->Rotation;
	PrePivot = Other->PrePivot;
	MainScale = Other->MainScale;
	PostScale = Other->PostScale;
	appBuildModelBound(Brush);
	unguard;
}

void ABrush::PostEditChange()
{
	guard(ABrush::PostEditChange);
	AActor::PostEditChange();
	if (Brush)
		appBuildModelBound(Brush);
	unguard;
}

/*-----------------------------------------------------------------------------
    Binding a player to a controller.
-----------------------------------------------------------------------------*/

void APlayerController::SetPlayer(UPlayer* InPlayer)
{
	guard(APlayerController::SetPlayer);
	check(InPlayer != NULL);
	debugf(TEXT("SET PLAYER!"));
	// The player leaves the controller it had.
	if (InPlayer->Actor)
		InPlayer->Actor->Player = nullptr;
	if (Player)
	{
		// A game's login (script) may hand out a controller another player
		// holds: that player loses it.
		appFaultf(this, TEXT("%s already has a player; the new one takes it over"), GetName());
		if (Player->Actor == this)
			Player->Actor = nullptr;
		Player = nullptr;
	}
	Player = InPlayer;
	InPlayer->Actor = this;
	InPlayer->ScriptController = this;
	// A client asks for more than the default rate: the connection to the
	// server and the player both take it, up to the driver's limit.
	UNetDriver* Driver = XLevel ? XLevel->NetDriver : nullptr;
	if (RequestedNetSpeed > 1800 && Driver && Driver->ServerConnection)
	{
		const INT Speed = RequestedNetSpeed < Driver->MaxClientRate ? RequestedNetSpeed : Driver->MaxClientRate;
		Driver->ServerConnection->NetSpeed = Speed;
		InPlayer->NetSpeed = Speed;
	}
	if (InPlayer->IsA(UViewport::StaticClass()))
		appSendActorEvent(this, ENGINE_InitInputSystem, nullptr, 0);
	unguard;
}
