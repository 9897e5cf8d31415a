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

// A vehicle of Class (ASVehicle or a subclass) spawned at Start in Level:
// rooted bench parameters of a 96 x 96 x 32 box as its Karma parameters,
// its collision that box's, no actor collision, Karma physics, and four
// rooted wheels of Radius under the box's corners on springs of travel 10.
// The caller sets the wheels' grip and starts the body.
inline ASVehicle* SpawnFourWheelBenchVehicle(ULevel* Level, UClass* Class, const FVector& Start, FLOAT Radius)
{
	UPackage* Pkg = static_cast<UPackage*>(Level->GetOuter());
	ASVehicle* V = static_cast<ASVehicle*>(Level->SpawnActor(Class, NAME_None, Start, FRotator(0, 0, 0), nullptr, 1));
	check(V);
	UKarmaParams* Params = NewKarmaBenchParams(Pkg);
	Params->BoxExtent = FVector(48.f, 48.f, 16.f);
	V->KParams = Params;
	V->DrawScale = 1.f;
	V->DrawScale3D = FVector(1, 1, 1);
	V->CollisionRadius = 48.f;
	V->CollisionHeight = 16.f;
	V->bCollideActors = 0;
	V->Physics = PHYS_Karma;
	for (INT w = 0; w < 4; w++)
	{
		USVehicleWheel* W = ConstructObject<USVehicleWheel>(USVehicleWheel::StaticClass(), Pkg);
		W->AddToRoot();
		W->LocalCenter = FVector(w & 1 ? 32.f : -32.f, w & 2 ? 32.f : -32.f, -16.f);
		W->Radius = Radius;
		W->PenetrationScale = 1.f;
		W->SpringSoftness = 1e-4f;
		W->SpringTravel = 10.f;
		V->Wheels.AddItem(W);
	}
	return V;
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
