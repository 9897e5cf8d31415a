// The editor's overlays: guides each actor draws over itself in a level
// view while GIsEditor is set (FDynamicActor::Render calls
// RenderEditorInfo after the actor). Nothing here changes an actor; every
// line batcher and canvas batcher lives for one call and draws as it ends.
#include "Engine.h"
#include "ZrCanvasUtil.h"
#include "ZrKarma.h"
#include "ZrLineBatcher.h"
#include "ZrPhysicsHelpers.h"
#include "ZrProjector.h"
#include "ZrSceneNode.h"
#include "ZrSkeletalMesh.h"
#include "ZrTexture.h"

#include <cmath>

namespace
{
// View show flags the overlays read.
enum : DWORD
{
	// Single bits tested against the view's ShowFlags, so any mix of them can be on at once.
	OVERLAY_ShowRadii = 0x2,
	OVERLAY_ShowIcons = 0x20,
	OVERLAY_ShowLinks = 0x10000,
	OVERLAY_ShowActorInfo = 0x04000000,
};

const FColor OverlaySelectedGreen(128, 230, 128, 255);
const FColor OverlayWhite(255, 255, 255, 255);
const FColor OverlayScriptBlue(0, 0, 255, 255);
const FColor OverlayJumpColor(255, 64, 255, 255);

// The jump trajectory's steps: a pad whose gravity does not pull it down
// would never come back to its target's height.
constexpr INT OverlayMaxJumpSteps = 1000;

// Null when the scene node, its viewport or the viewport's actor is missing. The flag and mode
// helpers below rest on this one check.
APlayerController* OverlayViewActor(FLevelSceneNode* SceneNode)
{
	return SceneNode && SceneNode->Viewport ? SceneNode->Viewport->Actor : nullptr;
}

// Without a viewing player the flags read as 0, so every overlay that needs a flag stays off.
DWORD OverlayShowFlags(FLevelSceneNode* SceneNode)
{
	APlayerController* View = OverlayViewActor(SceneNode);
	return View ? appPlayerViewFacts(View).ShowFlags : 0;
}

// A missing player also reads as mode 0, so callers that treat certain modes specially test
// OverlayViewActor as well.
INT OverlayRenderMode(FLevelSceneNode* SceneNode)
{
	APlayerController* View = OverlayViewActor(SceneNode);
	return View ? appPlayerViewFacts(View).RendMap : 0;
}

// The engine whose colours the overlays use: the viewport's client's.
UEngine* OverlayEngine(FLevelSceneNode* SceneNode)
{
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	// The cast gives null when the viewport's outer is not a client. Callers then fall back to
	// white, so a null engine is a normal result here.
	UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
	return Client ? Client->Engine : nullptr;
}

FColor OverlayHelperColor(FLevelSceneNode* SceneNode)
{
	UEngine* Engine = OverlayEngine(SceneNode);
	return Engine ? Engine->ActorHelperColor : OverlayWhite;
}

// The view plane: the first two axes of the camera-to-world transform.
void OverlayViewAxes(FLevelSceneNode* SceneNode, FVector& X, FVector& Y)
{
	// Subtracting the transformed origin removes the camera's position and leaves pure directions.
	// With an unrotated camera at (100, 0, 0), the point (1, 0, 0) becomes (101, 0, 0), and the
	// difference is (1, 0, 0) again.
	const FVector Origin = SceneNode->ViewToWorld.TransformFVector(FVector(0, 0, 0));
	X = SceneNode->ViewToWorld.TransformFVector(FVector(1, 0, 0)) - Origin;
	Y = SceneNode->ViewToWorld.TransformFVector(FVector(0, 1, 0)) - Origin;
}

UBOOL OverlayFinite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// "Engine.S_Actor", looked up once per process, found or not.
UTexture* OverlayIcon()
{
	static UBOOL bLooked = 0;
	static UTexture* Icon = nullptr;
	if (!bLooked)
	{
		// Set before the search, so that a miss is remembered too and the warning below is logged
		// once instead of for every actor drawn.
		bLooked = 1;
		Icon = Cast<UTexture>(UObject::StaticFindObject(UTexture::StaticClass(), nullptr, TEXT("Engine.S_Actor")));
		if (!Icon)
			GLog->Logf(NAME_Warning, TEXT("Editor overlays: no texture Engine.S_Actor; actor icons are not drawn"));
	}
	return Icon;
}

// A world point as a canvas point (X, Y) and its depth Z.
void OverlayCanvasPoint(FLevelSceneNode* SceneNode, FCanvasUtil& Util, const FVector& Point, FLOAT& X, FLOAT& Y,
                        FLOAT& Z)
{
	// X and Y come from the canvas conversion, but the depth is taken from the projection itself;
	// the icon passes it on as its tile's Z.
	const FPlane Screen = SceneNode->Project(Point);
	const FVector Canvas = Util.ProjectedToCanvas(Screen);
	X = Canvas.X;
	Y = Canvas.Y;
	Z = Screen.Z;
}

// A clip size from a canvas difference: never negative.
INT OverlayClipSize(FLOAT Size)
{
	// The fraction is dropped first: 12.7 pixels left before the edge give 12. A start point
	// beyond the edge, such as -30, gives 0.
	return std::max(appTrunc(Size), 0);
}

// Lines from Location to every actor of the level whose Tag is Tag.
void OverlayLinesToTagged(FLineBatcher& Lines, AActor* From, FName Tag, FColor Color)
{
	ULevel* Level = From->XLevel;
	if (!Level)
		return;
	// Walks the whole actor list on every call and skips empty slots. From is not left out: if its
	// own Tag matches, it gets a line of zero length.
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* Other = Level->Actors(i);
		if (Other && Other->Tag == Tag)
			Lines.DrawLine(From->Location, Other->Location, Color);
	}
}

// N normalised, or zero when it is (almost) zero.
FVector OverlayUnit(const FVector& N)
{
	// The limit on the squared size means a length under 0.0001, which keeps the division away
	// from zero. For (0, 3, 4) the squared size is 25, the factor 1/5 and the result (0, 0.6,
	// 0.8).
	const FLOAT Size2 = N.SizeSquared();
	return Size2 < 1e-8f ? FVector(0, 0, 0) : N * (1.f / appSqrt(Size2));
}
} // namespace

/*-----------------------------------------------------------------------------
    The actor's overlays.
-----------------------------------------------------------------------------*/

void AActor::RenderEditorInfo(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA)
{
	// Runs for every actor drawn, selected or not. The selection guides come first and go through
	// RenderEditorSelected, so a class that overrides that method shows its own guides here.
	guard(AActor::RenderEditorInfo);
	// 1.
	if (bSelected)
		RenderEditorSelected(SceneNode, RI, FDA);
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	UCanvas* Canvas = Viewport ? Viewport->Canvas : nullptr;
	// A non-zero Show proves that SceneNode and its Viewport exist, because OverlayShowFlags
	// returns 0 without them. The two blocks below dereference both on that ground.
	const DWORD Show = OverlayShowFlags(SceneNode);
	const FColor TextColor = bSelected ? OverlaySelectedGreen : OverlayWhite;
	// 2. The sprite's class, event and tag beside it.
	if ((Show & OVERLAY_ShowActorInfo) && DrawType == DT_Sprite && Canvas)
	{
		FCanvasUtil Util(SceneNode->RenderTarget, RI);
		// A sprite without a texture counts as zero wide, so its label starts at the actor's
		// location. A 64-wide texture with DrawScale 0.5 and DrawScale3D (1, 1, 1) gives a Half of
		// 16 on each axis.
		const FLOAT W = Texture ? FLOAT(Texture->MaterialUSize()) : 0.f;
		const FVector Half = DrawScale3D * (W * DrawScale * 0.5f);
		FLOAT X, Y, Z;
		OverlayCanvasPoint(SceneNode, Util, Location + FVector(Half.X, -Half.Y, Half.Z), X, Y, Z);
		// An infinite or NaN coordinate must not reach the conversions to INT below, whose result
		// would be undefined.
		if (std::isfinite(X) && std::isfinite(Y))
		{
			INT XL = 0, H = 0;
			// Measuring one letter gives the line height H. With H at 12 and Y at 100, the three
			// lines start at 100, 112 and 124.
			Canvas->WrappedStrLenf(Canvas->TextFont, XL, H, TEXT("M"));
			Canvas->PenColor = TextColor;
			for (INT k = 0; k < 3; k++)
			{
				Canvas->SetClip(appTrunc(X), appTrunc(Y + FLOAT(k * H)), OverlayClipSize(Viewport->SizeX - X),
				                OverlayClipSize(Viewport->SizeY - Y));
				// Names are data: each goes through "%s".
				if (k == 0)
					Canvas->WrappedPrintf(Canvas->TextFont, 0, TEXT("%s"), GetClass()->GetName());
				else if (k == 1)
					Canvas->WrappedPrintf(Canvas->TextFont, 0, TEXT("E:%s"), *Event);
				else
					Canvas->WrappedPrintf(Canvas->TextFont, 0, TEXT("T:%s"), *Tag);
			}
		}
	}
	// 3. The actor icon.
	if (Show & OVERLAY_ShowIcons)
		if (UTexture* Icon = OverlayIcon())
		{
			FCanvasUtil Util(SceneNode->RenderTarget, RI);
			FLOAT X, Y, Z;
			OverlayCanvasPoint(SceneNode, Util, Location, X, Y, Z);
			if (std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z))
			{
				// Half sizes centre the tile on the projected point: a 32 by 32 icon at (200, 100)
				// covers (184, 84) to (216, 116).
				const FLOAT U = FLOAT(Icon->USize / 2), V = FLOAT(Icon->VSize / 2);
				Util.DrawTile(X - U, Y - V, X + U, Y + V, 0.f, 0.f, FLOAT(Icon->UClamp), FLOAT(Icon->VClamp), Z, Icon,
				              TextColor);
			}
		}
	unguard;
}

// Draws the guides common to all selected actors. The arrow depends on bShowDirection alone, while
// the shapes and the event links each need their show flag. Most overrides call this for the
// common part; AJumpPad's does not.
void AActor::RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA)
{
	guard(AActor::RenderEditorSelected);
	if (!SceneNode || !RI)
		return;
	const DWORD Show = OverlayShowFlags(SceneNode);
	const FColor Helper = OverlayHelperColor(SceneNode);
	UEngine* Engine = OverlayEngine(SceneNode);
	const FColor Outline = Engine ? Engine->CollisionOutlineColor : OverlayWhite;
	FLineBatcher Lines(RI, 1);
	// 1.
	if (bShowDirection)
	{
		// The points handed to the batcher are in world space, so a transform left by earlier
		// drawing would displace them.
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		Lines.DrawDirectionalArrow(Location, Rotation, Helper, DrawScale);
	}
	// 2.
	if (Show & OVERLAY_ShowRadii)
	{
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		FVector ViewX, ViewY;
		OverlayViewAxes(SceneNode, ViewX, ViewY);
		const INT Mode = OverlayRenderMode(SceneNode);
		const UBOOL bView = OverlayViewActor(SceneNode) != nullptr;
		// The first matching case decides the outline. The two empty branches are deliberate
		// stops: a brush or a non-colliding actor must not fall through to the circle, box or
		// cylinder below.
		if (StaticMesh && IsAMover())
		{
			// Without render data a mover gets no box, and it does not fall back to the cylinder
			// either.
			if (FDA)
				Lines.DrawBox(FDA->BoundingBox, Helper);
		}
		else if (Brush && IsABrush())
		{
		}
		else if (!bCollideActors)
		{
		}
		else if (bView && Mode == 13)
			Lines.DrawCircle(Location, ViewX, ViewY, Outline, CollisionRadius, 16);
		else if (bView && (Mode == 14 || Mode == 15))
		{
			// Radius and height act as half sizes: radius 40 and height 80 give a box 80 wide and
			// 160 tall.
			const FVector Extent(CollisionRadius, CollisionRadius, CollisionHeight);
			Lines.DrawBox(FBox(Location - Extent, Location + Extent), Outline);
		}
		else
			Lines.DrawCylinder(RI, Location, FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1), Outline,
			                   CollisionRadius, CollisionHeight, 16);
		// The range circles do not depend on the outline chosen above, so a non-colliding sound or
		// light still shows its reach. They lie in the view plane and so face the camera.
		if (AmbientSound)
			Lines.DrawCircle(Location, ViewX, ViewY, Helper, SoundRadius, 16);
		if (LightType != 0 && LightBrightness > 0.f && LightRadius > 0.f)
			Lines.DrawCircle(Location, ViewX, ViewY, Helper, WorldLightRadius(), 16);
	}
	// 3.
	if ((Show & OVERLAY_ShowLinks) && Event != NAME_None && !bEditorHidden && !bEditorHiddenGroup)
	{
		// The test for NAME_None matters because the lines go to every actor whose Tag equals
		// Event; an unset Event would match all actors without a tag.
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		OverlayLinesToTagged(Lines, this, Event, Helper);
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Overrides.
-----------------------------------------------------------------------------*/

void ALadderVolume::RenderEditorInfo(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA)
{
	guard(ALadderVolume::RenderEditorInfo);
	AActor::RenderEditorInfo(SceneNode, RI, FDA);
	if (!RI)
		return;
	FLineBatcher Lines(RI, 1);
	// Drawn whether or not the volume is selected. The arrow starts at FindCenter() and follows
	// LadderRotation, not the actor's own Location and Rotation.
	Lines.DrawDirectionalArrow(FindCenter(), LadderRotation, OverlayHelperColor(SceneNode), DrawScale);
	unguard;
}

void ACamera::RenderEditorInfo(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA)
{
	guard(ACamera::RenderEditorInfo);
	AActor::RenderEditorInfo(SceneNode, RI, FDA);
	const INT Mode = OverlayRenderMode(SceneNode);
	// The arrow appears in modes 13 to 15, the same modes in which the selection outline is a
	// circle or a box.
	if (!RI || !OverlayViewActor(SceneNode) || Mode < 13 || Mode > 15)
		return;
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	FLineBatcher Lines(RI, 1);
	Lines.DrawDirectionalArrow(Location, Rotation, OverlayHelperColor(SceneNode), DrawScale);
	unguard;
}

void AProjector::RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA)
{
	guard(AProjector::RenderEditorSelected);
	if (RI)
		RenderWireframe(RI);
	AActor::RenderEditorSelected(SceneNode, RI, FDA);
	unguard;
}

void APawn::RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA)
{
	guard(APawn::RenderEditorSelected);
	AActor::RenderEditorSelected(SceneNode, RI, FDA);
	// These lines need no show flag, unlike the Event links of the base method. The base call's
	// batcher has already ended, so the script lines are drawn after its guides.
	if (!RI || AIScriptTag == NAME_None || bEditorHidden || bEditorHiddenGroup)
		return;
	FLineBatcher Lines(RI, 0);
	OverlayLinesToTagged(Lines, this, AIScriptTag, OverlayScriptBlue);
	unguard;
}

void AJumpPad::RenderEditorSelected(FLevelSceneNode* /*SceneNode*/, FRenderInterface* RI, FDynamicActor* /*FDA*/)
{
	guard(AJumpPad::RenderEditorSelected);
	// The first path alone supplies the target, and without its end point there is no height to
	// stop at.
	if (!RI || !PathList.Num() || !PathList(0) || !PathList(0)->End)
		return;
	const FLOAT EndZ = PathList(0)->End->Location.Z;
	FVector P = Location, V = LaunchVelocity;
	const FVector G = PhysicsVolume ? PhysicsVolume->Gravity : FVector(0, 0, 0);
	// Tested once before the loop, since a bad start value, velocity or gravity would carry over
	// into every later point.
	if (!OverlayFinite(P) || !OverlayFinite(V) || !OverlayFinite(G) || !std::isfinite(EndZ))
		return;
	FLineBatcher Lines(RI, 0);
	// Goes on while the path rises or is still above the target, so a target higher than the pad
	// does not end it at the start. The step limit caps the trace at 1000 * 0.03 = 30 seconds of
	// flight.
	for (INT Step = 0; Step < OverlayMaxJumpSteps && (V.Z > 0.f || P.Z > EndZ); Step++)
	{
		// The position moves with the old velocity before gravity is added. With V.Z at 300 and
		// gravity at -1000, the first step rises 9 units and leaves V.Z at 270.
		const FVector Next = P + V * 0.03f;
		V += G * 0.03f;
		Lines.DrawLine(P, Next, OverlayJumpColor);
		P = Next;
	}
	unguard;
}

void AKConstraint::RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA)
{
	guard(AKConstraint::RenderEditorSelected);
	if (RI && (OverlayShowFlags(SceneNode) & OVERLAY_ShowLinks))
	{
		UEngine* Engine = OverlayEngine(SceneNode);
		const FColor Color = Engine ? Engine->ConstraintLineColor : OverlayWhite;
		FLineBatcher Lines(RI, 1);
		AActor* Joined[2] = {JointActor1, JointActor2};
		const FName Bones[2] = {JointBone1, JointBone2};
		for (INT j = 0; j < 2; j++)
		{
			AActor* Other = Joined[j];
			if (!Other)
				continue;
			FVector Target = Other->Location;
			if (Bones[j] != NAME_None)
				if (USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Other->MeshInstance))
				{
					// The joint's end stays at the actor's Location when no bone is named, the
					// mesh is not skeletal or the bone is unknown. INDEX_NONE must not reach the
					// DWORD cast, where it would become a huge index.
					const INT Bone = Instance->MatchRefBone(Bones[j]);
					if (Bone != INDEX_NONE)
						Target = Instance->GetBoneCoords(DWORD(Bone)).Origin;
				}
			Lines.DrawLine(Location, Target, Color);
		}
	}
	AActor::RenderEditorSelected(SceneNode, RI, FDA);
	unguard;
}

void AInterpolationPoint::RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA)
{
	guard(AInterpolationPoint::RenderEditorSelected);
	if (!RI)
		return;
	// This batcher outlives the base call: the cone is drawn after the
	// selection guides.
	FLineBatcher Lines(RI, 1);
	// Gives the point's own axes in world space, with X pointing forward.
	const FCoords Axes = GMath.UnitCoords / Rotation;
	const FVector X = Axes.XAxis, Y = Axes.YAxis, Z = Axes.ZAxis;
	// The four diagonals run round the square in order, so joining neighbours draws its sides and
	// not its diagonals. Unit length makes the factors below true distances from centre to corner.
	const FVector N[4] = {OverlayUnit(Z - Y), OverlayUnit(Z + Y), OverlayUnit(Y - Z), OverlayUnit(-Y - Z)};
	FVector P[4], Q[4];
	for (INT i = 0; i < 4; i++)
	{
		// The near square lies 24 units ahead with corners 32 from its centre, the far one 128
		// ahead with corners 64 out, so the shape widens along the view direction.
		P[i] = Location + X * 24.f + N[i] * 32.f;
		Q[i] = Location + X * 128.f + N[i] * 64.f;
	}
	// The remainder closes the loop: the last side joins corner 3 to corner 0.
	for (INT i = 0; i < 4; i++)
		Lines.DrawLine(P[i], P[(i + 1) % 4], OverlayWhite);
	for (INT i = 0; i < 4; i++)
		Lines.DrawLine(Q[i], Q[(i + 1) % 4], OverlayWhite);
	for (INT i = 0; i < 4; i++)
		Lines.DrawLine(P[i], Q[i], OverlayWhite);
	AActor::RenderEditorSelected(SceneNode, RI, FDA);
	unguard;
}
