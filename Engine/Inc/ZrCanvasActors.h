// The canvas's actor drawing (Client/ZrCanvasActors.cpp): one actor drawn
// over the canvas in the world from the player's camera, or in screen
// space from the origin looking along +X, lit by the screen lights and its
// own glow and then kept hidden from the level's view; the screen lights;
// the player's camera; and the script natives of actors, portals and
// projection. Without a player controller nothing is drawn.
#pragma once

#include "Engine.h"

// The eight screen lights a canvas's screen actors are lit by; each starts
// as a record of no actor (brightness 1) and off (radius 0).
extern FDynamicLight screenLights[8];

void appCanvasDrawActor(UCanvas* Canvas, AActor* Actor, UBOOL WireFrame, UBOOL ClearZ, FLOAT DisplayFOV);
void appCanvasDrawScreenActor(UCanvas* Canvas, AActor* Actor, UBOOL WireFrame, UBOOL ClearZ, FLOAT DisplayFOV);
// Screen light Index (0..7): its position, colour and radius; radius 0 (or
// a radius that is no number) turns it off; other indices do nothing.
void appSetScreenLight(INT Index, const FVector& Position, FColor Color, FLOAT Radius);
// The canvas's viewport's player controller, or null.
APlayerController* appCanvasPlayer(UCanvas* Canvas);
// The camera of the viewport's player: its place, then what its
// PlayerCalcView makes of it (ViewActor starting as given). False, with
// zeros, without a player controller.
UBOOL appCanvasPlayerCamera(UCanvas* Canvas, AActor*& ViewActor, FVector& Location, FRotator& Rotation);

// The natives (UCanvas's DrawActor 467, DrawPortal 480, the rest by name).
void appCanvasExecDrawActor(UObject* Context, FFrame& Stack, void* Result);
void appCanvasExecDrawScreenActor(UObject* Context, FFrame& Stack, void* Result);
void appCanvasExecDrawActorClipped(UObject* Context, FFrame& Stack, void* Result);
void appCanvasExecDrawPortal(UObject* Context, FFrame& Stack, void* Result);
void appCanvasExecWorldToScreen(UObject* Context, FFrame& Stack, void* Result);
void appCanvasExecGetCameraLocation(UObject* Context, FFrame& Stack, void* Result);
void appCanvasExecSetScreenLight(UObject* Context, FFrame& Stack, void* Result);
void appCanvasExecSetScreenProjector(UObject* Context, FFrame& Stack, void* Result);
