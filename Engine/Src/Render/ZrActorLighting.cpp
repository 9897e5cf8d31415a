// The lights of one actor: ranking, the per-actor cache that keeps the
// strongest from frame to frame, sight tests every 0.35 seconds and the
// fades between them, and fudged lighting's scaled copies.
#include <algorithm>
#include <cmath>
#include "Engine.h"
#include "ZrActorLighting.h"
#include "ZrRenderLevel.h"

// Chooses the lights that act on one actor and works out how far each has faded in or out.
// GetRelevantLights drives it: it fetches the actor's cache, scores cached lights and candidates
// against the bounding sphere with CalcSortKey, refills and sorts the cache, retests sight and
// returns a list in scene memory. SortKey and Alpha are written into the light's own render data,
// so they hold for the actor handled last and are overwritten by the next. Cached pointers may
// outlive their lights, which is why the liveness check comes before any other use of an entry.
INT GConsideredTag = 0;

namespace
{
// Seconds between two sight tests of one light for one actor.
constexpr DOUBLE LIGHT_TEST_INTERVAL = 0.35;
// Its inverse as the fade uses it.
constexpr DOUBLE LIGHT_FADE_RATE = 2.857142905799711;

// Whether a cached light is still the object it was when taken.
UBOOL IsLiveLight(const FActorLightCache::FActorLightInfluence& E)
{
	// The pointer is compared with the object table before anything is read through it, so a light
	// already freed is never touched. The class test below catches another object that took the
	// same slot and address.
	if (!E.Light || UObject::GetIndexedObject(E.LightIndex) != reinterpret_cast<UObject*>(E.Light))
		return 0;
	return E.Light->GetClass() == E.LightClass && !E.Light->bDeleteMe && E.Light->LightRenderData;
}

INT KeyOf(const FActorLightCache::FActorLightInfluence& E)
{
	return E.Light && E.Light->LightRenderData ? E.Light->LightRenderData->SortKey : 0;
}

// The light debug's lines under the viewport's other statistics: a pawn's
// cached lights, when the engine's light statistics are on and the
// viewport's canvas draws over this view.
void PrintLightDebug(FLevelSceneNode* SceneNode, AActor* Actor, const FSphere& Sphere, const FActorLightCache& Cache)
{
	UEngine* Engine = Actor->XLevel ? Actor->XLevel->Engine : nullptr;
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	if (!Engine || !Engine->StatLight || !Actor->GetAPawn() || !Viewport || !Viewport->Canvas ||
	    Viewport->LodSceneNode != SceneNode)
		return;
	UCanvas* Canvas = Viewport->Canvas;
	const FColor Yellow(255, 255, 0, 255);
	const FVector Centre(Sphere.X, Sphere.Y, Sphere.Z);
	Canvas->PenY += 16.f;
	appDrawStat(Canvas, Yellow, 4.f, TEXT("%s"),
	            *FString::Printf(TEXT(" Lighting - actor:%s sphereradius %f "), Actor->GetName(), Sphere.W));
	Canvas->PenY += 3.f;
	for (INT i = 0; i < Cache.NumLights; i++)
	{
		const FActorLightCache::FActorLightInfluence& E = Cache.Lights[i];
		const FDynamicLight* Light = E.Light ? E.Light->LightRenderData : nullptr;
		if (!Light)
			continue;
		appDrawStat(Canvas, Yellow, 4.f, TEXT("%s"),
		            *FString::Printf(TEXT("[%i]{%2i}(%s) Rad %4.4f Col %3.2f %3.2f %3.2f Alph %4.4f Dst %4.5f Ky %i br "
		                                  "%3.2f v=%u lv=%u"),
		                             i, INT(E.Light->LightEffect), E.Light->GetName(), Light->Radius, Light->Color.X,
		                             Light->Color.Y, Light->Color.Z, Light->Alpha, (Light->Position - Centre).Size(),
		                             Light->SortKey, E.Light->LightBrightness, E.bVisible, E.bWasVisible));
	}
}
} // namespace

void appDrawStatText(UCanvas* Canvas, FColor Color, FLOAT X, const TCHAR* Text)
{
	guard(appDrawStatText);
	if (!Canvas)
		return;
	// The text is passed on as an argument to %s, so percent signs in it are not taken as format
	// codes.
	const FString Line = FString(Text).Left(4096);
	Canvas->PenColor = Color;
	Canvas->PenX = X;
	Canvas->WrappedPrintf(Canvas->TextFont, 0, TEXT("%s"), *Line);
	Canvas->PenY -= 4.f;
	unguard;
}

void CalcSortKey(FDynamicLight* Light, const FSphere& Sphere)
{
	AActor* Actor = Light->Actor;
	const BYTE Effect = Actor ? Actor->LightEffect : 0;
	if (Effect == LE_Sunlight)
	{
		// One below the largest INT, so sunlight ranks ahead of ordinary lights whatever their
		// distance or brightness.
		Light->SortKey = 0x7FFFFFFE;
		return;
	}
	const FVector Centre(Sphere.X, Sphere.Y, Sphere.Z);
	if (Effect == LE_Spotlight || Effect == LE_StaticSpot)
	{
		FVector D = Centre - Light->Position;
		const FLOAT Size2 = D.SizeSquared();
		D = Size2 < 1e-8f ? FVector(0, 0, 0) : D / appSqrt(Size2);
		const FLOAT Cos = D | Light->Direction;
		// LightCone 128 gives G = 0.5, so the sphere's centre must lie at a cosine above 0.25 from
		// the axis, about 75 degrees. The sphere's radius plays no part in this test.
		const FLOAT G = 1.f - FLOAT(Actor->LightCone) / 256.f;
		if (!(Cos > 0.f && Cos > G * G))
		{
			Light->SortKey = 0;
			return;
		}
	}
	const FLOAT Reach = Light->Radius + Sphere.W;
	const FLOAT Brightness = Actor ? Actor->LightBrightness : 0.f;
	const FLOAT Depth = Reach > 0.f ? 1.f - (Light->Position - Centre).SizeSquared() / (Reach * Reach) : 0.f;
	// Radius 900, sphere 100, distance 500 and brightness 64 give a depth of 1 - 0.25 = 0.75 and a
	// key of 49152. At the edge of reach the key is 0 and beyond it negative, which the callers
	// read as not reaching.
	const FLOAT Key = Depth * Brightness * 1024.f + 0.5f;
	Light->SortKey = appIsFinite(Key) ? appFloor(Key) : 0;
}

// The list ends at the first None, so names after a gap are ignored. An entry matches the light's
// tag, its class or any parent class.
UBOOL CheckSpecialInclude(AActor* Actor, AActor* LightActor)
{
	if (!Actor || !LightActor)
		return 0;
	for (INT i = 0; i < 8; i++)
	{
		const FName Include = Actor->SpecialIncludes[i];
		if (Include == NAME_None)
			break;
		if (Include == LightActor->Tag)
			return 1;
		for (UClass* C = LightActor->GetClass(); C; C = C->GetSuperClass())
			if (Include == C->GetFName())
				return 1;
	}
	return 0;
}

// Orders strongest first: the result is 1 when B has the higher key. The keys are compared rather
// than subtracted, because the lowest INT minus a positive key would overflow.
INT Compare(const FActorLightCache::FActorLightInfluence& A, const FActorLightCache::FActorLightInfluence& B)
{
	const FDynamicLight* LA = A.Light ? A.Light->LightRenderData : nullptr;
	const FDynamicLight* LB = B.Light ? B.Light->LightRenderData : nullptr;
	// A light without render data sorts last.
	const INT KA = LA ? LA->SortKey : -0x7fffffff - 1, KB = LB ? LB->SortKey : -0x7fffffff - 1;
	return KB > KA ? 1 : KB < KA ? -1 : 0;
}

// Entries of Candidates may be null, but Proxy and its Actor may not. Lights are pushed at the
// head of the result, so the strongest comes last in the list; with no light to show, the result
// is null.
TList<FDynamicLight*>* GetRelevantLights(FLevelSceneNode* SceneNode, FDynamicActor* Proxy, FSphere Sphere,
                                         FDynamicLight** Candidates, INT NumCandidates)
{
	guard(GetRelevantLights);
	const DWORD StartCycles = appCycles();
	AActor* Actor = Proxy->Actor;
	const FVector Centre(Sphere.X, Sphere.Y, Sphere.Z);
	// 1.
	FLOAT StaticScale = 1.f;
	if (AZoneInfo* Zone = Actor->Region.Zone)
		StaticScale = appIsFinite(Zone->StaticLightScale) ? Zone->StaticLightScale : 1.f;
	// 2. The actor's cache (a fresh one each call without a memory cache).
	FActorLightCache Local;
	FActorLightCache* Cache = &Local;
	FMemCache::FCacheItem* Item = nullptr;
	UBOOL bCreated = 1;
	if (GCache.IsInitialized())
	{
		const QWORD Id = ActorLightCacheId(Actor);
		// A cache found or created here is used in place until Item is unlocked at the end, so no
		// return may be added in between. Item stays null when the local cache serves.
		if (BYTE* Data = GCache.Get(Id, Item, 8))
		{
			Cache = reinterpret_cast<FActorLightCache*>(Data);
			bCreated = 0;
		}
		else
			Cache = new (GCache.Create(Id, Item, sizeof(FActorLightCache), 8)) FActorLightCache;
	}
	// 3. Lights that went, or no longer reach the sphere, leave.
	INT Kept = 0;
	for (INT i = 0; i < Cache->NumLights; i++)
	{
		FActorLightCache::FActorLightInfluence& E = Cache->Lights[i];
		if (!IsLiveLight(E))
			continue;
		// Cleared here and set again in step 4 if the light is still a candidate. One that is not
		// stays cached and fades out from its next test.
		E.bFound = 0;
		CalcSortKey(E.Light->LightRenderData, Sphere);
		if (E.Light->LightRenderData->SortKey <= 0)
			continue;
		Cache->Lights[Kept++] = E;
	}
	Cache->NumLights = Kept;
	// 4. The strongest candidates join, or replace weaker entries.
	const DOUBLE Now = GCurrentTime;
	FDynamicLight** Sorted = New<FDynamicLight*>(GSceneMem, std::max(NumCandidates, 1));
	INT NumSorted = 0;
	for (INT c = 0; c < NumCandidates; c++)
		if (Candidates[c] && Candidates[c]->Actor)
		{
			CalcSortKey(Candidates[c], Sphere);
			Sorted[NumSorted++] = Candidates[c];
		}
	std::stable_sort(Sorted, Sorted + NumSorted,
	                 [](const FDynamicLight* A, const FDynamicLight* B) { return A->SortKey > B->SortKey; });
	for (INT c = 0; c < NumSorted; c++)
	{
		FDynamicLight* Light = Sorted[c];
		FActorLightCache::FActorLightInfluence* Entry = nullptr;
		for (INT i = 0; i < Cache->NumLights && !Entry; i++)
			if (Cache->Lights[i].Light == Light->Actor)
				Entry = &Cache->Lights[i];
		if (Entry)
		{
			Entry->bFound = 1;
			continue;
		}
		if (Light->SortKey < 1)
			continue;
		// With the cache full, the weakest entry below the newcomer gives way: against keys 90, 20
		// and 50, a key of 40 replaces the 20, while a key of 10 is dropped.
		if (Cache->NumLights < FActorLightCache::MAX_LIGHTS)
			Entry = &Cache->Lights[Cache->NumLights++];
		else
			for (INT i = 0; i < Cache->NumLights; i++)
				if (KeyOf(Cache->Lights[i]) < Light->SortKey && (!Entry || KeyOf(Cache->Lights[i]) < KeyOf(*Entry)))
					Entry = &Cache->Lights[i];
		if (!Entry)
			continue;
		*Entry = FActorLightCache::FActorLightInfluence();
		Entry->Light = Light->Actor;
		Entry->LightIndex = reinterpret_cast<UObject*>(Light->Actor)->GetIndex();
		Entry->LightClass = Light->Actor->GetClass();
		Entry->LastTestTime = Now - LIGHT_TEST_INTERVAL;
		Entry->bFound = 1;
	}
	// 5.
	Sort(Cache->Lights, Cache->NumLights);
	// 6. Sight tests, each light at most every 0.35 seconds.
	for (INT i = 0; i < Cache->NumLights; i++)
	{
		FActorLightCache::FActorLightInfluence& E = Cache->Lights[i];
		if (Now - E.LastTestTime < LIGHT_TEST_INTERVAL)
			continue;
		// The old and new results are the two ends of the fade, so the old one must be saved
		// before the new one is written.
		E.bWasVisible = E.bVisible;
		E.bVisible = E.bFound;
		if (E.bFound && !GIsEditor && Actor->bLightingVisibility && E.Light->bStatic && Actor->XLevel)
		{
			const FDynamicLight* Light = E.Light->LightRenderData;
			const FVector End =
			    E.Light->LightEffect == LE_Sunlight ? Centre - Light->Direction * 65536.f : Light->Position;
			FCheckResult Hit;
			if (!Actor->XLevel->SingleLineCheck(Hit, Actor, End, Centre,
			                                    TRACE_ShadowCasters | TRACE_AnyHit | TRACE_HitLevel))
				E.bVisible = 0;
		}
		// A new cache is dated one interval back, which puts its fades at their end: lights seen
		// for the first time appear at full strength.
		E.LastTestTime = bCreated ? Now - LIGHT_TEST_INTERVAL : Now;
	}
	// 7.
	INT MaxLights = Actor->bFudgedLighting ? 4 : 8;
	// Fudged lighting must stay at four or fewer, because Output indexes the two four-element
	// arrays below.
	MaxLights = std::min<INT>(MaxLights, Actor->MaxLights);
	// 8.
	static FDynamicLight FudgedLights[4] = {FDynamicLight(nullptr), FDynamicLight(nullptr), FDynamicLight(nullptr),
	                                        FDynamicLight(nullptr)};
	static const FLOAT FudgeFactors[4] = {2.0f, 1.5f, 1.0f, 0.5f};
	TList<FDynamicLight*>* Result = nullptr;
	INT Output = 0;
	for (INT i = 0; i < Cache->NumLights && Output < MaxLights; i++)
	{
		FActorLightCache::FActorLightInfluence& E = Cache->Lights[i];
		if (!E.bVisible && !E.bWasVisible)
			continue;
		FDynamicLight* Light = E.Light->LightRenderData;
		check(Light);
		// Moves from the old result to the new over one interval. At 0.07 seconds after the test a
		// light coming into view has alpha 0.2, one going out 0.8, and one visible both times 1.
		Light->Alpha = FLOAT((Now - E.LastTestTime) * LIGHT_FADE_RATE * DOUBLE(INT(E.bVisible != 0) - INT(E.bWasVisible != 0)) +
		                     DOUBLE(E.bWasVisible != 0));
		FDynamicLight* Out = Light;
		if (Actor->bFudgedLighting)
		{
			const FLOAT Factor = FudgeFactors[Output];
			// Eases towards the factor of the light's present rank, so a change of rank does not
			// jump: from 1 towards 2 with a step of 0.1 gives 1.1. Steps of a second or more snap,
			// as they would overshoot.
			E.Fade = GDeltaTime >= 1.f ? Factor : E.Fade + GDeltaTime * (Factor - E.Fade);
			FLOAT Scale = E.Fade;
			if (!Light->Dynamic)
				Scale *= StaticScale;
			// Scaling a copy leaves the light itself unchanged for other actors. The copies are
			// static, so the next fudged actor overwrites them and the returned list has to be
			// used before then.
			Out = &FudgedLights[Output];
			*Out = *Light;
			Out->Color = FPlane(Out->Color.X * Scale, Out->Color.Y * Scale, Out->Color.Z * Scale, Out->Color.W * Scale);
			Out->Radius *= Scale;
		}
		appListPush(Result, Out);
		Output++;
	}
	// 9.
	PrintLightDebug(SceneNode, Actor, Sphere, *Cache);
	if (Item)
		Item->Unlock();
	GStats.AddDword(GEngineStats.STATS_Visibility_MeshLight, appCyclesSince(StartCycles));
	return Result;
	unguard;
}
