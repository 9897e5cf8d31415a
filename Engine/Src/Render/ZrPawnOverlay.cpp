// The pawn's team overlay in a local player's level view: an icon in team
// colour above its head and, when it is near, a name entry that the player
// controller prints after the scene; or, when the pawn's script asks for
// it, one PostRender2D call with the screen point above its head.
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrEngineShells.h"
#include "ZrRenderDevice.h"
#include "ZrSceneNode.h"
#include "ZrTexture.h"

#include <cmath>

namespace
{
// Team colours by team number; 3 and above take the last row.
const FPlane OverlayTeamColors[] = {FPlane(1.f, 0.25f, 0.25f, 1.f), FPlane(0.25f, 0.35f, 1.f, 1.f),
                                    FPlane(0.f, 1.f, 0.25f, 1.f), FPlane(1.f, 1.f, 0.f, 1.f)};

const FPlane& OverlayTeamColor(INT Team)
{
	return OverlayTeamColors[Team < 3 ? Team : 3];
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
	struct
	{
		FString ReturnValue;
	} Parms;
	appSendActorEvent(R, ENGINE_GetNameCallSign, &Parms, 0);
	return Parms.ReturnValue;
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
		struct
		{
			UCanvas* Canvas;
			FLOAT ScreenX, ScreenY;
		} Parms{Canvas, 0.f, 0.f};
		OverlayScreenPoint(SceneNode, Canvas, Location + FVector(0, 0, CollisionHeight), Parms.ScreenX,
		                   Parms.ScreenY);
		appSendActorEvent(this, ENGINE_PostRender2D, &Parms, 0);
		return;
	}
	// 4. The viewer's team (-1: every team).
	APlayerReplicationInfo* VR = V->PlayerReplicationInfo;
	const UBOOL bEveryTeam = VR && VR->bOnlySpectator && !V->bOverlayFreeView;
	INT ViewerTeam = -1;
	if (!bEveryTeam)
	{
		if (!VR || !VR->Team || DWORD(VR->Team->TeamIndex) > 1)
			return;
		ViewerTeam = VR->Team->TeamIndex;
	}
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
	// 16.
	FLOAT TW = 0.f, TH = 0.f;
	Canvas->ClippedStrLen(Canvas->TextFont, 1.f, 1.f, TW, TH, *Text);
	// 17.
	FPlayerNameInfo Entry;
	Entry.NameText = Text;
	Entry.NameColor = FColor(OverlayColorByte(C.X), OverlayColorByte(C.Y), OverlayColorByte(C.Z), OverlayColorByte(C.W));
	Entry.ScreenX = Left;
	Entry.ScreenY = Top - TH;
	V->QueuePlayerName(Entry);
	unguard;
}
