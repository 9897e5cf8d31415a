// Map loading's start of play: the actors' start-up events in their fixed
// order, and the actor list's order for the tick and the network code.
#include "Engine.h"

#include "ZrActorEvents.h"

#include <algorithm>

BYTE appLoadMapDetailMode(const UClient* Client)
{
	const UViewport* Viewport = Client && Client->Viewports.Num() ? Client->Viewports(0) : nullptr;
	const URenderDevice* RenDev = Viewport ? Viewport->RenDev : nullptr;
	if (!RenDev || RenDev->SuperHighDetailActors)
		return 2;
	return RenDev->HighDetailActors ? 1 : 0;
}

void appBeginPlayLevel(UGameEngine* Engine, ULevel* Level, const FString& Options)
{
	guard(appBeginPlayLevel);
	ALevelInfo* Info = Level->GetLevelInfo();
	check(Info);
	Level->FirstDynamicActor = 0;
	if (Info->bPlayBegun)
	{
		// A saved game resumes at its stored time.
		Level->LevelTime = Info->TimeSeconds;
		return;
	}
	GBaseCycles = appTimeBase();
	Engine->FixUpLevel();
	if (GIsClient && Engine->Client)
	{
		// The zones' fog ends as the map has them, then scaled to the
		// player's draw distance: 0 (each zone's minimum) to 1 (the map's
		// own); an ini value outside that is kept to it.
		const FLOAT DrawDistance = Engine->Client->DrawDistanceLOD;
		Info->InitDistanceFogLOD();
		Info->UpdateDistanceFogLOD(appIsFinite(DrawDistance) ? std::min(std::max(DrawDistance, 0.f), 1.f) : 1.f);
	}
	const FLOAT MaxTickRate = Engine->GetMaxTickRate();
	GLog->Logf(TEXT("Bringing %s up for play (%i) appSeconds: %f..."), *Level->GetFullName(),
	           appFloor(MaxTickRate + 0.5f), appSeconds());
	Level->LevelTime = 0.0;
	Info->TimeSeconds = 0.f;
	Info->GetDefaultPhysicsVolume()->bNoDelete = 1;

	if (!Level->IsServer())
	{
		for (INT i = 0; i < Level->Actors.Num(); i++)
		{
			AActor* A = Level->Actors(i);
			if (!A)
				continue;
			if (A == Info && !A->bStatic && !A->bNoDelete)
			{
				// A map whose level info is deletable (a downloaded one may
				// be) still needs it in slot 0: it is the level's zone 0.
				appFaultf(Info, TEXT("%s: the level info is neither static nor no-delete; kept"),
				          *Level->GetFullName());
				Info->bNoDelete = 1;
			}
			// Legacy emitters are effects every machine runs itself.
			else if (!A->bStatic && !A->bNoDelete && !A->IsA(AxEmitter::StaticClass()))
			{
				Level->DestroyActor(A);
				continue;
			}
			if (!A->bHoldRoles)
			{
				const BYTE Role = A->Role;
				A->Role = A->RemoteRole;
				A->RemoteRole = Role;
			}
		}
	}
	APhysicsVolume* DefaultVolume = Info->GetDefaultPhysicsVolume();
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
		{
			A->LastDrawnTime = 0.f;
			A->TouchingActors.Empty();
			A->PhysicsVolume = DefaultVolume;
		}
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
			A->InitExecution();

	Info->bPlayBegun = 1;
	Info->bStartup = 1;
	UClass* InfoClass = Info->GetClass();
	check(InfoClass->Defaults.Num());
	Info->TimeDilation = reinterpret_cast<ALevelInfo*>(InfoClass->GetDefaults())->TimeDilation;

	// The level's rigid-body world, then every actor's rigid-body state.
	if (!GIsEditor && !Info->bNoRigidBodies)
	{
		KInitLevelKarma(Level);
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (AActor* A = Level->Actors(i))
				KInitActorKarma(A);
	}

	if (Info->Game)
	{
		AGameInfoEvents::InitGame_Parms Parms;
		Parms.Options = Options;
		Parms.Error = TEXT("");
		appSendActorEvent(Info->Game, FName(TEXT("InitGame")), &Parms, 0);
		appSendActorEvent(Info->Game, FName(TEXT("SetGrammar")), nullptr, 0);
		appAddStartedMutatorPackages(Level);
	}

	// Each pass reads the list's length on every step: actors spawned by
	// the events are reached by the rest of the pass and the later ones.
	auto Starting = [Level](INT i) -> AActor*
	{
		AActor* A = Level->Actors(i);
		return A && !A->bScriptStarted ? A : nullptr;
	};
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Starting(i))
			appSendActorEvent(A, NAME_PreBeginPlay, nullptr, 1);
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Starting(i))
			appSendActorEvent(A, NAME_BeginPlay, nullptr, 1);
	TArray<AVolume*> Volumes;
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		if (AActor* A = Starting(i))
			A->SetZone(1, 1);
		if (AVolume* V = Cast<AVolume>(Level->Actors(i)))
			Volumes.AddItem(V);
	}
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Starting(i))
			A->SetVolumes(Volumes);
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Starting(i))
		{
			appSendActorEvent(A, NAME_PostBeginPlay, nullptr, 1);
			if (Level->Actors.IsValidIndex(i) && Level->Actors(i) == A)
				A->PostBeginPlay();
		}
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Starting(i))
			appSendActorEvent(A, ENGINE_PostNetBeginPlay, nullptr, 0);
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Starting(i))
			appSendActorEvent(A, ENGINE_SetInitialState, nullptr, 0);

	// Bases: by attach tag, or found below the actor.
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* A = Level->Actors(i);
		if (!A)
			continue;
		if (A->AttachTag != NAME_None)
		{
			for (INT j = 0; j < Level->Actors.Num(); j++)
			{
				AActor* Other = Level->Actors(j);
				if (Other && (Other->Tag == A->AttachTag || Other->GetFName() == A->AttachTag))
				{
					A->SetBase(Other, FVector(0, 0, 1), 0);
					break;
				}
			}
		}
		else if (A->bCollideWorld && A->bBaseAtStartup && (A->Physics == PHYS_None || A->Physics == PHYS_Rotating))
			A->FindBase();
	}

	// Final pass: every projector attaches (a map's plain projector too),
	// and bodies that this detail level or a dedicated server does without
	// lose their dynamics.
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* A = Level->Actors(i);
		if (AProjector* Projector = Cast<AProjector>(A))
			Projector->PostEditChange();
		UKarmaParams* Params = A && A->Physics == PHYS_Karma ? Cast<UKarmaParams>(A->KParams) : nullptr;
		if (Params && ((Info->RigidBodyDetail <= 1 && Params->bCosmeticOnly) ||
		               (Info->NetMode == NM_DedicatedServer && (Params->bCosmeticOnly || Params->bSkipOnDedicated))))
			KTermActorDynamics(A);
	}
	Info->bStartup = 0;
	unguard;
}

void appRearrangeActors(ULevel* Level)
{
	guard(appRearrangeActors);
	TArray<AActor*> Sorted;
	const INT Num = Level->Actors.Num();
	for (INT i = 0; i < 2 && i < Num; i++)
		Sorted.AddItem(Level->Actors(i));
	for (INT i = 2; i < Num; i++)
		if (AActor* A = Level->Actors(i))
			if (A->bStatic && !A->bRelevantToAll)
				Sorted.AddItem(A);
	Level->FirstNetRelevantActor = Sorted.Num();
	for (INT i = 2; i < Num; i++)
		if (AActor* A = Level->Actors(i))
			if (A->bStatic && A->bRelevantToAll)
				Sorted.AddItem(A);
	Level->FirstDynamicActor = Sorted.Num();
	for (INT i = 2; i < Num; i++)
		if (AActor* A = Level->Actors(i))
			if (!A->bStatic)
				Sorted.AddItem(A);
	Level->Actors.ModifyAllItems();
	Level->Actors.Empty(Sorted.Num());
	for (INT i = 0; i < Sorted.Num(); i++)
		Level->Actors.AddItem(Sorted(i));
	Level->AntiPortals.Empty();
	for (INT i = 0; i < Level->Actors.Num(); i++)
		if (AActor* A = Level->Actors(i))
			if (A->IsA(AAntiPortalActor::StaticClass()))
				Level->AntiPortals.AddItem(A);
	unguard;
}
