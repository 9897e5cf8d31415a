// The Engine package's native classes for the registration. The package
// table type, FNativePackageInfo, is Core's (ZrNativePackage.h).
#pragma once

#include "Core.h"
#include "ZrNativePackage.h"

// The Engine package's native classes and lookup functions.
const FNativePackageInfo& appEnginePackageInfo();
// The script natives of the actor classes built so far: entered in GNatives
// by number (each slot once), and found by name through the lookup below.
void RegisterEngineActorNatives();
void* appFindEngineActorNative(const TCHAR* Name);
// The physics natives of actors and pawns (MoveSmooth 3969, SetPhysics 3970,
// AutonomousPhysics 3971, the pawn's ForceCrouch by name).
void RegisterEnginePhysicsNatives();
void* appFindEnginePhysicsNative(const TCHAR* Name);
void* appFindEnginePawnNative(const TCHAR* Name);
// Sight, hearing and noise natives of actors, pawns and controllers.
void RegisterEnginePerceptionNatives();
void* appFindEnginePerceptionNative(const TCHAR* Name);
void* appFindEngineZoneInfoNative(const TCHAR* Name);
void* appFindEnginePlayerControllerNative(const TCHAR* Name);
void* appFindEngineNavigationPointNative(const TCHAR* Name);
void* appFindEngineVolumeNative(const TCHAR* Name);
void* appFindEngineWarpZoneInfoNative(const TCHAR* Name);
void* appFindEngineGameInfoNative(const TCHAR* Name);
void* appFindEngineLevelInfoNative(const TCHAR* Name);
void* appFindEngineWeaponNative(const TCHAR* Name);
void* appFindEngineHUDNative(const TCHAR* Name);
// The controller natives of route search, route following and latent
// moves, found by name ("intAControllerexecMoveTo").
void* appFindEngineControllerNative(const TCHAR* Name);
void RegisterEngineControllerNatives();
// Registers every native class of the Engine package (each once; a class
// already registered is left alone).
void RegisterEngineClasses();
