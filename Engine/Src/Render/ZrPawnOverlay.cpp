// The team overlays in a local player's level view. A pawn's: an icon in
// team colour above its head and, when it is near, a name entry that the
// player controller prints after the scene; or, when the pawn's script asks
// for it, one PostRender2D call with the screen point above its head. A
// vehicle's: a health bar in team colour with the team icon beside it and
// its occupant's name entry, or the red locked icon over an empty enemy
// vehicle that only its own team may use; a vehicle without a bar texture
// takes the pawn's overlay. Both share the team colours, the screen point,
// the viewer's team and the name entry.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrRenderDevice.h"
#include "ZrSceneNode.h"
#include "ZrTexture.h"
#include "ZrTraceFlags.h"

#include <cmath>

namespace
{
// Team colours by team number; 3 and above take the last row, a negative
// number (never -1: that ends an overlay before) is team 1's.
const FPlane OverlayTeamColors[] = {FPlane(1.f, 0.25f, 0.25f, 1.f), FPlane(0.25f, 0.35f, 1.f, 1.f),
                                    FPlane(0.f, 1.f, 0.25f, 1.f), FPlane(1.f, 1.f, 0.f, 1.f)};

const FPlane& OverlayTeamColor(INT Team)
{
	return OverlayTeamColors[Team < 0 ? 1 : Team < 3 ? Team : 3];
}

// The screen point of a world point on the canvas.
void OverlayScreenPoint(FLevelSceneNode* SceneNode, UCanvas* Canvas, const FVector& Point, FLOAT& X, FLOAT& Y)
{
	const FPlane P = SceneNode->Project(Point);
	X = (P.X + 1.f) * 0.5f * Canvas->ClipWidth;
	Y = (1.f - P.Y) * 0.5f * Canvas->ClipHeight;
}

BYTE OverlayColorByte(FLOAT C)
{
	const INT V = appTrunc(C * 255.f);
	return BYTE(V < 0 ? 0 : V > 255 ? 255 : V);
}

// The object property "PlayerReplicationInfo" of Obj (null without one).
APlayerReplicationInfo* OverlayInfoOf(UObject* Obj)
{
	if (!Obj)
		return nullptr;
	UObjectProperty* P = FindField<UObjectProperty>(Obj->GetClass(), TEXT("PlayerReplicationInfo"));
	if (!P || !P->PropertyClass || !P->PropertyClass->IsChildOf(APlayerReplicationInfo::StaticClass()))
		return nullptr;
	return *reinterpret_cast<APlayerReplicationInfo**>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

// The name a bot is shown by: its record's GetNameCallSign.
FString OverlayCallSign(APlayerReplicationInfo* R)
{
	APlayerReplicationInfoEvents::GetNameCallSign_Parms Parms;
	appSendActorEvent(R, ENGINE_GetNameCallSign, &Parms, 0);
	return Parms.ReturnValue;
}

// The script's own overlay: PostRender2D with the screen point Height above
// the actor.
void OverlayScript2D(APawn* Self, FLevelSceneNode* SceneNode, UCanvas* Canvas, FLOAT Height)
{
	APawnEvents::PostRender2D_Parms Parms{Canvas, 0.f, 0.f};
	OverlayScreenPoint(SceneNode, Canvas, Self->Location + FVector(0, 0, Height), Parms.ScreenX, Parms.ScreenY);
	appSendActorEvent(Self, ENGINE_PostRender2D, &Parms, 0);
}

// The viewer's team: -1 with bEveryTeam for a spectator that sees every
// team; false when the viewer sees no team overlay at all.
UBOOL OverlayViewerTeam(APlayerController* V, UBOOL& bEveryTeam, INT& ViewerTeam)
{
	APlayerReplicationInfo* VR = V->PlayerReplicationInfo;
	bEveryTeam = VR && VR->bOnlySpectator && !V->bOverlayFreeView;
	ViewerTeam = -1;
	if (bEveryTeam)
		return 1;
	if (!VR || !VR->Team || DWORD(VR->Team->TeamIndex) > 1)
		return 0;
	ViewerTeam = VR->Team->TeamIndex;
	return 1;
}

// Queues the name entry Text in colour C with its bottom-left at (X, Y).
void OverlayQueueName(APlayerController* V, UCanvas* Canvas, const FString& Text, const FPlane& C, FLOAT X, FLOAT Y)
{
	FLOAT TW = 0.f, TH = 0.f;
	Canvas->ClippedStrLen(Canvas->TextFont, 1.f, 1.f, TW, TH, *Text);
	FPlayerNameInfo Entry;
	Entry.NameText = Text;
	Entry.NameColor = FColor(OverlayColorByte(C.X), OverlayColorByte(C.Y), OverlayColorByte(C.Z), OverlayColorByte(C.W));
	Entry.ScreenX = X;
	Entry.ScreenY = Y - TH;
	V->QueuePlayerName(Entry);
}

// A tile of the whole of Material.
void OverlayTile(UCanvas* Canvas, UMaterial* Material, FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, const FPlane& C)
{
	Canvas->DrawTile(Material, X, Y, XL, YL, 0.f, 0.f, FLOAT(Material->MaterialUSize()),
	                 FLOAT(Material->MaterialVSize()), 0.f, C, FPlane(0, 0, 0, 0));
}

UBOOL OverlayPositive(FLOAT X)
{
	return std::isfinite(X) && X > 0.f;
}
} // namespace

void APawn::PostRender(FLevelSceneNode* SceneNode, FRenderInterface* /*RI*/)
{
	guard(APawn::PostRender);
	// 1.
	if (bHideOverlay || !SceneNode || !SceneNode->Viewport || !SceneNode->Viewport->Actor)
		return;
	UViewport* Viewport = SceneNode->Viewport;
	UCanvas* Canvas = Viewport->Canvas;
	APlayerController* V = Viewport->Actor;
	if (!Canvas)
		return;
	// 2. The viewer sits in this pawn or in the vehicle it drives.
	if (V->ViewTarget == this && V->Pawn == this)
		return;
	if (V->ViewTarget == DrivenVehicle && V->Pawn == DrivenVehicle)
		return;
	// 3.
	if (bScriptPostRender2D)
	{
		OverlayScript2D(this, SceneNode, Canvas, CollisionHeight);
		return;
	}
	// 4. The viewer's team (-1: every team).
	UBOOL bEveryTeam = 0;
	INT ViewerTeam = -1;
	if (!OverlayViewerTeam(V, bEveryTeam, ViewerTeam))
		return;
	// 5. The pawn's team. Any negative number ends the overlay.
	APlayerReplicationInfo* R = PlayerReplicationInfo;
	if (!R && DrivenVehicle)
		R = DrivenVehicle->PlayerReplicationInfo;
	INT T;
	if (R && R->Team)
		T = R->Team->TeamIndex;
	else if (DrivenVehicle)
		T = DrivenVehicle->Team;
	else
		return;
	if (T < 0 || (!bEveryTeam && T != ViewerTeam))
		return;
	// 6.
	UMaterial* Icon = V->TeamIconTexture;
	if (!Icon)
		return;
	// 7. Depth and distance scale. A maximum distance that is no distance
	// draws nothing.
	const FPlane Screen = SceneNode->WorldToScreen.TransformFPlane(FPlane(Location.X, Location.Y, Location.Z, 1.f));
	const FLOAT D = Screen.Z * V->OverlayDistanceScale;
	const FLOAT S = ZrMathDetail::FClamp(CollisionRadius * 0.04f, 1.f, 2.f);
	const FLOAT MaxDist = V->OverlayMaxDistance * S;
	if (!std::isfinite(MaxDist) || MaxDist <= 0.f || !std::isfinite(D) || D < 0.f)
		return;
	if (D > MaxDist)
	{
		if (D > 2.f * MaxDist)
			return;
		if (Screen.X * Screen.X + Screen.Y * Screen.Y > 0.02f * D * D)
			return;
	}
	// 8.
	if (!V->LineOfSightTo(this, 0))
		return;
	// 9, 10.
	FPlane C = OverlayTeamColor(T);
	FLOAT F = ZrMathDetail::FClamp(0.28f * (MaxDist - D) / MaxDist, 0.1f, 0.25f);
	// 11.
	APlayerReplicationInfo* Highlighted = OverlayInfoOf(V->HighlightedInfo);
	if (Highlighted && Highlighted == PlayerReplicationInfo && V->HighlightIconTexture)
	{
		Icon = V->HighlightIconTexture;
		F *= 3.f;
	}
	else if (!DrivenVehicle && !bEveryTeam && V->CarrierIconTexture)
		for (INT i = 0; i < AttachedActors.Num(); i++)
		{
			AWeaponAttachment* W = AttachedActors(i) ? Cast<AWeaponAttachment>(AttachedActors(i)) : nullptr;
			if (W && W->bShowCarrierIcon)
			{
				Icon = V->CarrierIconTexture;
				const FColor& CC = W->CarrierIconColor;
				C = FPlane(CC.R / 255.f, CC.G / 255.f, CC.B / 255.f, CC.A / 255.f);
				break;
			}
		}
	// 12. An information distance that is no distance takes the top height
	// and queues no name.
	const UBOOL bInfoDistance = std::isfinite(V->OverlayInfoDistance) && V->OverlayInfoDistance > 0.f;
	const FLOAT H = bInfoDistance ? ZrMathDetail::FClamp(0.85f * D / V->OverlayInfoDistance + 0.85f, 1.1f, 1.75f) : 1.75f;
	FLOAT ScreenX, ScreenY;
	OverlayScreenPoint(SceneNode, Canvas, Location + FVector(0, 0, CollisionHeight * H), ScreenX, ScreenY);
	const FLOAT USize = FLOAT(Icon->MaterialUSize()), VSize = FLOAT(Icon->MaterialVSize());
	const FLOAT Width = USize * F, Height = VSize * F;
	const FLOAT Left = ScreenX - Width * 0.5f, Top = ScreenY - Height * 0.5f;
	// 13.
	Canvas->RenderStyle = 9;
	Canvas->DrawTile(Icon, Left, Top, Width, Height, 0.f, 0.f, USize, VSize, 0.f, C, FPlane(0, 0, 0, 0));
	// 14.
	if (GIsPixomatic || !bInfoDistance || D >= V->OverlayInfoDistance || Canvas->ClipWidth <= 600.f)
		return;
	// 15.
	FString Text;
	if (R)
		Text = R->bBot ? OverlayCallSign(R) : FString(R->PlayerName);
	Text += FString::Printf(TEXT(" (%i)"), Health);
	// 16, 17.
	OverlayQueueName(V, Canvas, Text, C, Left, Top);
	unguard;
}

/*-----------------------------------------------------------------------------
    The vehicle's overlay.
-----------------------------------------------------------------------------*/

// Whether the visible driver is far enough from the view for the overlay.
static UBOOL VehicleOverlayDriverShows(AVehicle* Self, FLevelSceneNode* SceneNode)
{
	if (!Self->bDriverVisible)
		return 1;
	if (!Self->Driver)
		return 0;
	const FLOAT Cull = Self->Driver->CullDistance;
	return (SceneNode->ViewLocation - Self->Location).SizeSquared() > Cull * Cull;
}

// The red locked icon over an empty enemy vehicle, larger when nearer,
// unless the world or a pawn hides it.
static void VehicleOverlayLocked(AVehicle* Self, FLevelSceneNode* SceneNode, APlayerController* V, UCanvas* Canvas)
{
	// 1. Twice the information distance; none when that is no distance.
	const FLOAT Info2 = 2.f * V->OverlayInfoDistance;
	const FLOAT Z = SceneNode->WorldToScreen.TransformFPlane(FPlane(Self->Location.X, Self->Location.Y, Self->Location.Z, 1.f)).Z;
	if (!OverlayPositive(Info2) || !std::isfinite(Z) || Z < 0.f || Z > Info2 || !Self->LockedIcon || !Self->XLevel)
		return;
	// 2. The world hides the centre and the point half a height above it.
	const FVector Eye = SceneNode->ViewLocation;
	FCheckResult Hit(1.f);
	if (!Self->XLevel->SingleLineCheck(Hit, Self, Self->Location, Eye, TRACE_HitMovers | TRACE_HitLevel |
	                                                                      TRACE_HitWorldGeometry | TRACE_AnyHit))
	{
		FCheckResult Above(1.f);
		if (!Self->XLevel->SingleLineCheck(Above, Self, Self->Location + FVector(0, 0, 0.5f * Self->CollisionHeight),
		                                   Eye, TRACE_HitMovers | TRACE_HitLevel | TRACE_HitWorldGeometry |
		                                            TRACE_AnyHit))
			return;
	}
	// 3. A pawn in the way hides it when the line passes through its body.
	FCheckResult PawnHit(1.f);
	Self->XLevel->SingleLineCheck(PawnHit, V->Pawn, Self->Location, Eye, TRACE_HitPawns);
	AActor* H = PawnHit.Actor;
	if (H && H != Self && !H->bWorldGeometry)
	{
		if (H->Physics == PHYS_Karma)
			return;
		FVector Dir = H->Location - Eye;
		Dir = Dir.SizeSquared() >= 1e-8f ? Dir.UnsafeNormal() : FVector(0, 0, 0);
		const FVector Dv = H->Location - PawnHit.Location;
		const FVector Perp = Dv - Dir * (Dir | Dv);
		if (std::fabs(Perp.Z) < 0.8f * H->CollisionHeight ||
		    Perp.X * Perp.X + Perp.Y * Perp.Y < 0.25f * H->CollisionRadius * H->CollisionRadius)
			return;
	}
	// 4.
	FLOAT X, Y;
	OverlayScreenPoint(SceneNode, Canvas, Self->Location, X, Y);
	Canvas->RenderStyle = 9;
	const FLOAT K = ZrMathDetail::FClamp((Info2 - Z) / Info2, 0.55f, 1.f);
	const FLOAT K2 = K * K;
	const FLOAT U = FLOAT(Self->LockedIcon->MaterialUSize()), VS = FLOAT(Self->LockedIcon->MaterialVSize());
	OverlayTile(Canvas, Self->LockedIcon, X - U * K2 * 0.5f, Y - VS * K2 * 0.5f, U * K2, VS * K2,
	            FPlane(1.f, 0.f, 0.f, 1.f));
}

void AVehicle::PostRender(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(AVehicle::PostRender);
	// 1.
	if (!SceneNode || !SceneNode->Viewport || !SceneNode->Viewport->Actor || !SceneNode->Viewport->Canvas)
		return;
	APlayerController* V = SceneNode->Viewport->Actor;
	UCanvas* Canvas = SceneNode->Viewport->Canvas;
	if (V->ViewTarget == this && V->Pawn == this)
		return;
	// 2, 3.
	if (bScriptPostRender2D)
	{
		OverlayScript2D(this, SceneNode, Canvas, CollisionHeight);
		return;
	}
	if (bHideOverlay)
		return;
	// 4. The viewer's team; a viewer without one for this overlay sees none.
	UBOOL bEveryTeam = V->PlayerReplicationInfo && V->PlayerReplicationInfo->bOnlySpectator && !V->bOverlayFreeView;
	INT ViewerTeam = -1;
	if (!bEveryTeam)
	{
		if (V->bOverlayNoTeam || !OverlayViewerTeam(V, bEveryTeam, ViewerTeam))
			return;
		if (bTeamLocked && ViewerTeam != INT(Team) && !PlayerReplicationInfo)
		{
			VehicleOverlayLocked(this, SceneNode, V, Canvas);
			return;
		}
	}
	// 5, 6.
	const INT T = PlayerReplicationInfo && PlayerReplicationInfo->Team ? PlayerReplicationInfo->Team->TeamIndex
	                                                                   : INT(Team);
	if (T == -1 || (!bEveryTeam && T != ViewerTeam))
		return;
	// 7. Without a bar: the pawn's overlay.
	if (!BeaconBarTexture)
	{
		if (VehicleOverlayDriverShows(this, SceneNode))
			APawn::PostRender(SceneNode, RI);
		return;
	}
	// 8. Depth and distance scale; a maximum distance that is no distance
	// draws nothing.
	const FLOAT MaxBase = V->OverlayMaxDistance;
	const FLOAT Depth = SceneNode->WorldToScreen.TransformFPlane(FPlane(Location.X, Location.Y, Location.Z, 1.f)).Z;
	const FLOAT D = V->OverlayDistanceScale * Depth;
	const FLOAT S = ZrMathDetail::FClamp(CollisionRadius * 0.04f, 1.f, 3.f);
	const FLOAT MaxDist = MaxBase * S;
	if (!OverlayPositive(MaxBase) || !OverlayPositive(MaxDist) || !std::isfinite(D) || D < 0.f || D > MaxDist)
		return;
	// 9, 10.
	if (!V->LineOfSightTo(this, 0))
		return;
	const FPlane C = OverlayTeamColor(T);
	// 11.
	FLOAT X, Y;
	OverlayScreenPoint(SceneNode, Canvas, Location + FVector(0, 0, 1.75f * CollisionHeight), X, Y);
	Canvas->RenderStyle = 9;
	// 12.
	const FLOAT F = ZrMathDetail::FClamp((MaxBase - D) / MaxBase, 0.7f, 1.f);
	FLOAT Scale = F * F * 0.5f;
	const FLOAT Near = 10.f * CollisionRadius;
	if (D < Near)
		Scale *= 3.f * ZrMathDetail::FMax((Near - D) / Near, 0.333f);
	else if (D > 1.5f * MaxBase)
		Scale *= ZrMathDetail::FMax((MaxDist - D) / (MaxDist - 1.5f * MaxBase), 0.5f);
	// 13.
	const FLOAT U = FLOAT(BeaconBarTexture->MaterialUSize()), VS = FLOAT(BeaconBarTexture->MaterialVSize());
	FLOAT X0 = X - U * Scale * 0.5f, Y0 = Y - VS * Scale * 0.5f;
	// 14. The bar: none without a health maximum, never a negative width.
	if (!bHUDTrackVehicle)
	{
		if (BeaconBarBackground)
			Canvas->DrawTile(BeaconBarBackground, X0, Y0, U * Scale, VS * Scale * 0.25f, 0.f, 0.f, U, VS, 0.f,
			                 FPlane(1.f, 1.f, 1.f, 1.f), FPlane(0, 0, 0, 0));
		if (OverlayPositive(HealthMax))
		{
			const FLOAT Frac = FLOAT(Health) / HealthMax;
			const FPlane Bar = Frac <= 0.5f ? FPlane(1.f, ZrMathDetail::FClamp(2.f * Frac, 0.f, 1.f), 0.f, 1.f)
			                                : FPlane(ZrMathDetail::FClamp(2.f * (1.f - Frac), 0.f, 1.f), 1.f, 0.f, 1.f);
			const FLOAT Width = U * Scale * Frac;
			if (Width > 0.f)
				OverlayTile(Canvas, BeaconBarTexture, X0, Y0, Width, VS * Scale * 0.25f, Bar);
		}
	}
	// 15. The rest is for an occupied vehicle.
	if (!PlayerReplicationInfo || !VehicleOverlayDriverShows(this, SceneNode))
		return;
	// 16.
	if (UMaterial* Icon = V->TeamIconTexture)
	{
		UMaterial* Ref = BeaconBarTexture;
		FLOAT G = Scale;
		APlayerReplicationInfo* Highlighted = OverlayInfoOf(V->HighlightedInfo);
		if (Highlighted && Highlighted == PlayerReplicationInfo && V->HighlightIconTexture)
		{
			Ref = V->HighlightIconTexture;
			G = 3.f * ZrMathDetail::FClamp(0.28f * (MaxDist - D) / MaxDist, 0.1f, 0.25f);
		}
		X0 -= FLOAT(Ref->MaterialUSize()) * G;
		Y0 -= FLOAT(Ref->MaterialVSize()) * G * 0.5f;
		Canvas->RenderStyle = 9;
		OverlayTile(Canvas, Icon, X0, Y0, FLOAT(Icon->MaterialUSize()) * G, FLOAT(Icon->MaterialVSize()) * G, C);
	}
	// 17.
	if (GIsPixomatic || !(D < 2.f * V->OverlayInfoDistance) || Canvas->ClipWidth <= 600.f)
		return;
	APlayerReplicationInfo* R = PlayerReplicationInfo;
	OverlayQueueName(V, Canvas, R->bBot ? OverlayCallSign(R) : FString(R->PlayerName), C, X0, Y0);
	unguard;
}
