// Coronas: camera-facing glows over lights with the corona flag. Up to 64
// live across frames, each fading in while its light is seen and out while
// it is hidden or occluded; sight traces run every third of a second or so.
#pragma once

#include "Core.h"

#include <unordered_map>

class AActor;
class ULevel;
class FLevelSceneNode;
class FRenderInterface;

enum
{
	MAX_CORONAS = 64,
};

struct FCoronaRender
{
	struct FCoronaSlot
	{
		AActor* Actor = nullptr;
		// The actor's index in its level's actor list when it took the slot.
		INT ActorIndex = 0;
		FLOAT Fade = 0.f;
		DOUBLE LastCheckTime = 0.0;
		INT Occluded = 0;
	};

	FCoronaSlot Slots[MAX_CORONAS];
	AActor* VisibleLights[MAX_CORONAS];
	DOUBLE LastTime = 0.0;
	FLOAT FadeStep = 0.f;
	INT FreeSlot = 0;
	INT NumVisibleLights = 0;

	// Where each actor of one level stood in its actor list when the map
	// was built, so that taking a slot need not walk the list. An entry is
	// trusted only while the list still holds that actor there; the map is
	// rebuilt when it misses, at most once a frame unless the list changed.
	std::unordered_map<AActor*, INT> ActorIndices;
	ULevel* IndexedLevel = nullptr;
	INT IndexedCount = 0;
	INT IndexedFrame = -1;
	INT Frame = 0;

	FCoronaRender() { Reset(); }
	// Forgets every corona and the frame's visible lights.
	void Reset();
	// Frees the slots of actors being destroyed.
	void CleanupDestroyed();
	// Empties the frame's list of visible corona lights.
	void ClearVisibleLights();
	// Notes a corona light seen this frame (once; the 65th starts over at
	// the first entry).
	void AddVisibleLight(AActor* Light);
	// Whether something hides the light from the eye (tests again only
	// after a random third to two thirds of a second).
	UBOOL IsOccluded(FLevelSceneNode* SceneNode, AActor* Light);
	// The index of Light in its level's actor list, or INDEX_NONE (with
	// one warning per light) when the list does not hold it.
	INT ActorIndexOf(AActor* Light);
	// Fades a visible, unoccluded corona in, taking a slot for a new one
	// (none for a light missing from its level's list).
	void AddCoronaLight(FLevelSceneNode* SceneNode, AActor* Light, FLOAT Step);
	// Fades, tests and draws every corona over the finished scene.
	void RenderCoronas(FLevelSceneNode* SceneNode, FRenderInterface* RI);
};

extern FCoronaRender GCoronaRender;

// The corona colour of a hue and saturation: the hue's pure colour mixed
// towards white by the saturation (255 is white).
FPlane appCoronaColor(BYTE Hue, BYTE Saturation);
// The corona's distance scale: 0.001 per unit, within 0.01..10.
FLOAT appCoronaDistanceScale(FLOAT Distance);
