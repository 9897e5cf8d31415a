// The lights that reach an actor: each candidate ranked by a sort key, the
// strongest kept in a per-actor cache from frame to frame, tested for sight
// now and then and faded in and out by the result.
#pragma once

#include "Core.h"
#include "ZrActorRecords.h"

class AActor;
class FLevelSceneNode;
class UCanvas;
template <class T> class TList;

// The light cache of one actor, a block of GCache under
// ActorLightCacheId: at most 16 lights with their sight tests and fades.
struct FActorLightCache
{
	enum
	{
		MAX_LIGHTS = 16,
	};
	struct FActorLightInfluence
	{
		AActor* Light = nullptr;
		// The light actor's object index and class when it was taken (a
		// recycled object is not the same light).
		INT LightIndex = INDEX_NONE;
		UClass* LightClass = nullptr;
		// Seconds (GCurrentTime) of the last sight test.
		DOUBLE LastTestTime = 0.0;
		// The fudged-lighting fade, 1.0 when taken.
		FLOAT Fade = 1.f;
		UBOOL bFound = 0;
		UBOOL bVisible = 0;
		UBOOL bWasVisible = 0;
	};
	FActorLightInfluence Lights[MAX_LIGHTS];
	INT NumLights = 0;
};
// Influences sort by their lights' sort keys, larger first (a light without
// render data last).
INT Compare(const FActorLightCache::FActorLightInfluence& A, const FActorLightCache::FActorLightInfluence& B);

// The cache id of an actor's light cache.
inline QWORD ActorLightCacheId(const AActor* Actor)
{
	return QWORD(DWORD(reinterpret_cast<const UObject*>(Actor)->GetIndex())) * 256 + 0x30;
}

// Advanced once per gathering: a light tagged with the current value was
// already taken for the actor being lit.
extern INT GConsideredTag;

// Ranks a light for a sphere: a sunlight leads (0x7FFFFFFE); others by how
// deep the sphere reaches into the light's radius times its brightness (a
// spot light 0 outside its cone).
void CalcSortKey(FDynamicLight* Light, const FSphere& Sphere);

// Whether one of the actor's special includes (up to the first None) names
// the light actor's tag, class or a super class of it.
UBOOL CheckSpecialInclude(AActor* Actor, AActor* LightActor);

// The lights that light the proxy's actor this frame, strongest last pushed
// (a list in GSceneMem; null for none), each with its Alpha set.
TList<FDynamicLight*>* GetRelevantLights(FLevelSceneNode* SceneNode, FDynamicActor* Proxy, FSphere Sphere,
                                         FDynamicLight** Candidates, INT NumCandidates);

// One line of on-canvas statistics: Text (cut to 4096 characters) in Color
// at pixel X of the canvas's current line, wrapped in its font; then the
// line moves up by 4.
void appDrawStatText(UCanvas* Canvas, FColor Color, FLOAT X, const TCHAR* Text);
template <class... A> void appDrawStat(UCanvas* Canvas, FColor Color, FLOAT X, TFmt<A...> Fmt, const A&... Args)
{
	appDrawStatText(Canvas, Color, X, *FString::Printf(Fmt, Args...));
}
