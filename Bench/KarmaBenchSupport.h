// What the rigid-body benchmarks share: the BSP kit's zoned room as a
// level with rigid bodies started in it, the bodies' parameters, and an
// ODE world with the settings the engine's layer gives its own.
#pragma once

#include "BspKit.h"
#include "EngineBenchSupport.h"

#include <ode/ode.h>

namespace ZrBench
{
// A new rooted level in a package of its own holding the room (its floor
// at -256), gravity -950, play begun and rigid bodies started.
inline ULevel* NewKarmaRoomLevel(const TCHAR* PackageName)
{
	StartEngineObjects();
	ULevel* Level = NewRootedLevel(PackageName);
	UPackage* Pkg = static_cast<UPackage*>(Level->GetOuter());
	FString Error;
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	check(Room);
	Level->Model = Room;
	ALevelInfo* Info = Level->GetLevelInfo();
	Info->bPlayBegun = 1;
	Info->bWorldGeometry = 1;
	Info->KillZ = -1000000.f;
	Info->KarmaGravScale = 1.f;
	Info->KarmaTimeScale = 1.f;
	AZoneInfo* Zone = static_cast<AZoneInfo*>(
	    Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	Zone->KillZ = -1000000.f;
	Room->Zones[1].ZoneActor = Zone;
	Info->GetDefaultPhysicsVolume()->Gravity = FVector(0, 0, -950.f);
	Level->SetActorCollision(1);
	KInitGameKarma();
	KInitLevelKarma(Level);
	return Level;
}

// Rooted parameters of a 10 kg body of friction 0.6 under full gravity.
inline UKarmaParams* NewKarmaBenchParams(UObject* Outer)
{
	UKarmaParams* P = ConstructObject<UKarmaParams>(UKarmaParams::StaticClass(), Outer);
	P->AddToRoot();
	P->Mass = 10.f;
	P->Friction = 0.6f;
	P->GravityScale = 1.f;
	return P;
}

// A new ODE world without gravity (the scenes add their own force), with
// the engine's error reduction, mixing, correcting speed, surface layer
// and iterations.
inline dWorldID NewBenchOdeWorld()
{
	dInitODE2(0);
	dWorldID World = dWorldCreate();
	dWorldSetGravity(World, 0, 0, 0);
	dWorldSetERP(World, 0.2);
	dWorldSetCFM(World, 1e-5);
	dWorldSetContactMaxCorrectingVel(World, 2.0);
	dWorldSetContactSurfaceLayer(World, 0.002);
	dWorldSetQuickStepNumIterations(World, 20);
	return World;
}
} // namespace ZrBench
