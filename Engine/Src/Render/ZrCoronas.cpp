// Coronas: the slots that carry each glow's fade from frame to frame, the
// throttled sight traces, and the quads drawn over the finished scene.
#include <algorithm>
#include <cmath>
#include "Engine.h"
#include "ZrCoronas.h"
#include "ZrRenderLevel.h"

// Draws glows as quads over the scene, each with a strength that eases in and out over several
// frames. AddVisibleLight gathers candidates in a fixed array; RenderCoronas then lowers the Fade
// of the slots in use, has AddCoronaLight raise it again for candidates that IsOccluded finds in
// sight, and draws the slots that remain. A light that goes out of sight thus keeps its slot until
// its Fade drops below zero. LastTime and Frame must advance before lights are added, because the
// trace throttle and the actor index cache read them.
FCoronaRender GCoronaRender;

namespace
{
UBOOL HasTextureSkin(AActor* Actor)
{
	return Actor->Skins.Num() > 0 && Cast<UTexture>(Actor->Skins(0));
}

UFinalBlend* CoronaBlend()
{
	static UFinalBlend* Blend = nullptr;
	return appSharedTempObject(Blend, TEXT("CoronaFinalBlend"));
}

BYTE CoronaByte(FLOAT C)
{
	return BYTE(std::clamp(appTrunc(C * 255.f), 0, 255));
}
} // namespace

FPlane appCoronaColor(BYTE Hue, BYTE Saturation)
{
	const FLOAT H = Hue;
	FLOAT R, G, B;
	// Hue runs red, green, blue and back to red in three ramps. The last divides blue by 84
	// because it starts at hue 171, where B is 84 / 84 = 1.
	if (Hue <= 85)
		R = (85.f - H) / 85.f, G = H / 85.f, B = 0.f;
	else if (Hue <= 170)
		R = 0.f, G = (170.f - H) / 85.f, B = (H - 85.f) / 85.f;
	else
		R = (H - 170.f) / 85.f, G = 0.f, B = (255.f - H) / 84.f;
	// Saturation works backwards: 0 keeps the pure hue and 255 gives white. Red at 51 has S = 0.2
	// and becomes (1, 0.2, 0.2).
	const FLOAT S = Saturation / 255.f;
	return FPlane(R + (1.f - R) * S, G + (1.f - G) * S, B + (1.f - B) * S, 1.f);
}

FLOAT appCoronaDistanceScale(FLOAT Distance)
{
	const FLOAT K = 0.001f * Distance;
	return appIsFinite(K) ? std::clamp(K, 0.01f, 10.f) : 10.f;
}

INT FCoronaRender::ActorIndexOf(AActor* Light)
{
	ULevel* Level = Light->XLevel;
	if (!Level)
	{
		appFaultf(Light, TEXT("Actor not found: %s"), *Light->GetFullName());
		return INDEX_NONE;
	}
	auto Kept = [&]() -> INT
	{
		const auto It = ActorIndices.find(Light);
		return It != ActorIndices.end() && Level->Actors.IsValidIndex(It->second) &&
		               Level->Actors(It->second) == Light
		           ? It->second
		           : INDEX_NONE;
	};
	INT Index = IndexedLevel == Level ? Kept() : INDEX_NONE;
	// A miss rebuilds the map only if the level, its actor count or the frame has changed, so
	// several missing lights in one frame cost one scan.
	if (Index == INDEX_NONE &&
	    (IndexedLevel != Level || IndexedCount != Level->Actors.Num() || IndexedFrame != Frame))
	{
		ActorIndices.clear();
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (AActor* A = Level->Actors(i))
				ActorIndices.emplace(A, i);
		IndexedLevel = Level;
		IndexedCount = Level->Actors.Num();
		IndexedFrame = Frame;
		Index = Kept();
	}
	if (Index == INDEX_NONE)
		appFaultf(Light, TEXT("Actor not found: %s"), *Light->GetFullName());
	return Index;
}

void FCoronaRender::Reset()
{
	for (FCoronaSlot& Slot : Slots)
		Slot = FCoronaSlot();
	ClearVisibleLights();
	LastTime = 0.0;
	FadeStep = 0.f;
	FreeSlot = 0;
	ActorIndices.clear();
	IndexedLevel = nullptr;
	IndexedCount = 0;
	IndexedFrame = -1;
}

void FCoronaRender::ClearVisibleLights()
{
	for (AActor*& Light : VisibleLights)
		Light = nullptr;
	NumVisibleLights = 0;
}

// Has to run while a destroyed actor can still be read, since both this loop and the fade loop in
// RenderCoronas dereference Slot.Actor.
void FCoronaRender::CleanupDestroyed()
{
	for (FCoronaSlot& Slot : Slots)
		if (Slot.Actor && Slot.Actor->bDeleteMe)
			Slot.Actor = nullptr;
}

void FCoronaRender::AddVisibleLight(AActor* Light)
{
	for (INT i = 0; i < NumVisibleLights; i++)
		if (VisibleLights[i] == Light)
			return;
	VisibleLights[NumVisibleLights++] = Light;
	// At MAX_CORONAS the cursor returns to 0 and later lights overwrite the oldest entries, which
	// is why RenderCoronas scans the whole array and not just NumVisibleLights entries.
	NumVisibleLights %= MAX_CORONAS;
}

UBOOL FCoronaRender::IsOccluded(FLevelSceneNode* SceneNode, AActor* Light)
{
	guard(FCoronaRender::IsOccluded);
	FCoronaSlot* Slot = nullptr;
	for (FCoronaSlot& S : Slots)
		if (S.Actor == Light)
		{
			Slot = &S;
			break;
		}
	// A light with a slot reuses its last answer for 0.33 to 0.66 seconds; the random part is
	// drawn again on each call, which spreads the traces over frames. A light without a slot is
	// not throttled.
	if (Slot && LastTime - Slot->LastCheckTime < 0.33 + DOUBLE(appRand()) * (0.33 / 2147483648.0))
		return Slot->Occluded;
	const FVector Eye = SceneNode->ViewLocation;
	const FVector Where = Light->Location;
	// No behind-view camera here: the view actor never hides a corona.
	AActor* Viewer = SceneNode->ViewActor;
	ULevel* Level = Light->XLevel;
	UBOOL bOccluded = 0;
	FCheckResult Hit;
	if (!Light->bDirectionalCorona)
	{
		if (Level)
			bOccluded = !Level->SingleLineCheck(Hit, Viewer, Where, Eye,
			                                    TRACE_VisibleMeshes | TRACE_AnyHit | TRACE_HitWorldGeometry |
			                                        TRACE_HitLevel | TRACE_HitMovers | TRACE_HitPawns);
	}
	else
	{
		const FVector D = (Where - Eye).SafeNormal();
		if ((D | Light->Rotation.Vector()) > 0.f)
			bOccluded = 1;
		else if (Level)
		{
			// Traced from the light to the eye and without TRACE_AnyHit, because the test below
			// needs to know which actor was hit: the viewer's own body doesn't hide the glow.
			bOccluded = !Level->SingleLineCheck(Hit, Light->Owner, Eye, Where,
			                                    TRACE_VisibleMeshes | TRACE_HitWorldGeometry | TRACE_HitLevel |
			                                        TRACE_HitMovers | TRACE_HitPawns);
			if (bOccluded && Hit.Actor == Viewer)
				bOccluded = 0;
		}
	}
	if (Slot)
	{
		Slot->Occluded = bOccluded;
		Slot->LastCheckTime = LastTime;
	}
	return bOccluded;
	unguard;
}

void FCoronaRender::AddCoronaLight(FLevelSceneNode* SceneNode, AActor* Light, FLOAT Step)
{
	guard(FCoronaRender::AddCoronaLight);
	const DWORD StartCycles = appCycles();
	if (Light && Light->bCorona && HasTextureSkin(Light) && !Light->bDeleteMe && !IsOccluded(SceneNode, Light))
	{
		const FLOAT Rate = Light->CoronaFadeRate;
		FCoronaSlot* Slot = nullptr;
		for (FCoronaSlot& S : Slots)
			if (S.Actor == Light)
			{
				Slot = &S;
				break;
			}
		// The fade loop has already taken Step * Rate from this slot, so adding twice that leaves
		// a net rise of one. At rate 1 and Step 0.15, a Fade of 0.5 goes to 0.35 and then to 0.65.
		if (Slot)
			Slot->Fade = std::min(1.f, Slot->Fade + 2.f * Step * Rate);
		else
		{
			// FreeSlot only moves forward during a pass, which works because no slot is released
			// while lights are added. With all slots taken the light gets none.
			while (FreeSlot < MAX_CORONAS && Slots[FreeSlot].Actor)
				FreeSlot++;
			const INT Index = FreeSlot < MAX_CORONAS ? ActorIndexOf(Light) : INDEX_NONE;
			if (Index != INDEX_NONE)
			{
				FCoronaSlot& New = Slots[FreeSlot];
				New.Actor = Light;
				New.ActorIndex = Index;
				New.Fade = std::min(1.f, 2.f * Step * Rate);
				New.Occluded = 0;
				New.LastCheckTime = LastTime;
			}
		}
	}
	GStats.AddDword(GEngineStats.STATS_Collision_Corona, appCycles() - StartCycles - 12);
	unguard;
}

void FCoronaRender::RenderCoronas(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(FCoronaRender::RenderCoronas);
	// 1.
	FSpriteVertexStream Stream;
	// 2.
	const DOUBLE Now = GCurrentTime;
	FadeStep = FLOAT(std::min(3.0 * (Now - LastTime), 1.0));
	LastTime = Now;
	Frame++;
	// 3.
	for (FCoronaSlot& Slot : Slots)
		if (Slot.Actor)
		{
			Slot.Fade -= FadeStep * Slot.Actor->CoronaFadeRate;
			if (Slot.Fade < 0.f)
				Slot.Actor = nullptr;
		}
	// 4, 5.
	for (INT i = 0; i < MAX_CORONAS; i++)
		if (VisibleLights[i])
			AddCoronaLight(SceneNode, VisibleLights[i], FadeStep);
	FreeSlot = 0;
	// 6.
	RI->SetDistanceFog(0, 0.f, 0.f, FColor(0, 0, 0, 0));
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	// 7.
	const FVector P0 = SceneNode->Deproject(FPlane(0, 0, 0, 1));
	const FVector X = (SceneNode->Deproject(FPlane(1, 0, 0, 1)) - P0).SafeNormal();
	const FVector Y = (SceneNode->Deproject(FPlane(0, -1, 0, 1)) - P0).SafeNormal();
	const FVector C = (X ^ Y).SafeNormal();
	UViewport* Viewport = SceneNode->Viewport;
	ULevel* ViewLevel = Viewport && Viewport->Actor ? Viewport->Actor->XLevel : SceneNode->Level;
	// 8.
	for (FCoronaSlot& Slot : Slots)
	{
		AActor* A = Slot.Actor;
		if (!A)
			continue;
		ALight* L = Cast<ALight>(A);
		// 8.1.
		if (!ViewLevel || !ViewLevel->Actors.IsValidIndex(Slot.ActorIndex) || ViewLevel->Actors(Slot.ActorIndex) != A ||
		    A->bDeleteMe || !A->Skins.Num())
		{
			Slot.Actor = nullptr;
			continue;
		}
		// 8.2.
		HActor Hit(A);
		const UBOOL bHit = Viewport && Viewport->bHitTestFrame;
		if (bHit)
			Viewport->PushHit(reinterpret_cast<BYTE*>(&Hit), sizeof(Hit));
		// 8.3, 8.4.
		FPlane Colour = appCoronaColor(A->LightHue, A->LightSaturation);
		Colour = FPlane(Colour.X * Slot.Fade, Colour.Y * Slot.Fade, Colour.Z * Slot.Fade, 1.f);
		const FLOAT K = appCoronaDistanceScale((A->Location - SceneNode->ViewLocation).Size());
		// 8.5.
		FVector A1 = X, A2 = Y;
		const FVector& Scale3D = A->DrawScale3D;
		if (Scale3D.X != Scale3D.Y && Scale3D.Z > 0.f)
		{
			const FCoords Frame = GMath.UnitCoords / A->Rotation;
			A1 = Frame.XAxis;
			A2 = Frame.YAxis;
			// F is 1 when the quad lies flat to the screen and drops to 0 as either axis turns
			// toward the viewer. Tilted 30 degrees about one axis, it is sqrt(0.5 * 1) = 0.71.
			const FLOAT F = appSqrt(std::max(0.f, (1.f - std::fabs(C | A1)) * (1.f - std::fabs(C | A2))));
			auto Quantise = [F](FLOAT V) { return CoronaByte(V * F) / 255.f; };
			Colour = FPlane(Quantise(Colour.X), Quantise(Colour.Y), Quantise(Colour.Z), 1.f);
		}
		else if (L && (L->CoronaRotation != 0.f || L->CoronaRotationOffset != 0.f))
		{
			// At 1000 units K is 1, so a CoronaRotation of 1 turns the quad by 16384, a quarter
			// circle; the angle changes with the viewer's distance.
			const FLOAT Turn = L->CoronaRotation * K * 16384.f + L->CoronaRotationOffset;
			const INT Angle = appIsFinite(Turn) ? appTrunc(Turn) : 0;
			const FLOAT Cos = GMath.CosTab(Angle), Sin = GMath.SinTab(Angle);
			auto Rotate = [&](const FVector& V) { return V * Cos + (C ^ V) * Sin + C * ((C | V) * (1.f - Cos)); };
			A1 = Rotate(A1);
			A2 = Rotate(A2);
		}
		// 8.6.
		FLOAT HX = A->DrawScale * Scale3D.X * K * 512.f;
		FLOAT HY = A->DrawScale * Scale3D.Y * K * 512.f;
		// 8.7.
		if (A->bDirectionalCorona)
		{
			const FVector D = (A->Location - SceneNode->ViewLocation).SafeNormal();
			const FLOAT Facing = std::clamp(-(D | A->Rotation.Vector()), 0.f, 1.f);
			HX *= Facing;
			HY *= Facing;
		}
		// 8.8.
		if (L)
		{
			// Applied after the facing factor, so a directional light seen from the side still
			// gets MinCoronaSize. The inner max keeps the upper bound from falling below the lower
			// one, which std::clamp doesn't allow.
			HX = std::clamp(HX, L->MinCoronaSize, std::max(L->MinCoronaSize, L->MaxCoronaSize));
			HY = std::clamp(HY, L->MinCoronaSize, std::max(L->MinCoronaSize, L->MaxCoronaSize));
		}
		// 8.9, 8.10.
		Stream.SetQuad(A->Location, A1 * HX, A2 * HY,
		               FColor(CoronaByte(Colour.X), CoronaByte(Colour.Y), CoronaByte(Colour.Z), 255));
		const INT First = RI->SetDynamicStream(VS_FixedFunction, &Stream);
		// 8.11.
		UMaterial* Material = A->Skins(0);
		if (!(L && L->bCoronaDrawsSkin))
		{
			UFinalBlend* Blend = CoronaBlend();
			UTexture* Skin = Cast<UTexture>(A->Skins(0));
			// One blend object serves all coronas, so its fields are set again before each draw.
			// ZTest is off: hiding behind walls is left to IsOccluded, not to the depth buffer.
			Blend->Material = A->Skins(0);
			Blend->FrameBufferBlending = 4;
			Blend->ZWrite = 0;
			Blend->ZTest = 0;
			Blend->AlphaTest = Skin && Skin->bAlphaTexture;
			Blend->TwoSided = 1;
			Blend->AlphaRef = 0;
			Material = Blend;
		}
		// 8.12.
		RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
		RI->SetMaterial(Material, nullptr, nullptr, nullptr);
		RI->SetIndexBuffer(nullptr, 0);
		RI->DrawPrimitive(PT_TriangleFan, First, 2, 0, 0);
		if (bHit)
			Viewport->PopHit(0);
	}
	unguard;
}
