// The canvas brings the 3-D scene in: single actors drawn over the canvas
// (from the player's camera or in screen space under the screen lights),
// the level from another camera in a rectangle, the projection of a world
// point to pixels and the player's camera; and their script natives.
//
// The player's camera comes from the controller's PlayerCalcView; a
// controller without it keeps its own place (the event warns once).
// Without a player controller nothing is drawn and the projections give
// zeros. Script's rectangles are clipped to the viewport (an empty one
// draws nothing), fields of view are kept within 1..179 degrees and a
// screen light whose radius is no number is off.
#include "ZrCanvasActors.h"
#include "Engine.h"
#include "ZrCanvasUtil.h"
#include "ZrSceneNodeKinds.h"

#include <algorithm>
#include <cmath>

// The screen lights last from call to call: appSetScreenLight fills a slot and
// appCanvasDrawScreenActor hands all eight to the renderer on each draw. A Radius of 0 marks a
// slot as off. Colours are stored at full strength and dimmed only while a draw passes them on.
FDynamicLight screenLights[8];

namespace
{
// The render modes the canvas's actor drawing sets while it draws.
enum : INT
{
	CANVAS_RMODE_Wire = 1,
	CANVAS_RMODE_ScreenActor = 34,
};

// The finite test has to come first: a NaN fails both comparisons below and would be returned as
// it is. So NaN gives 90, 0 gives 1 and 200 gives 179.
FLOAT CanvasFieldOfView(FLOAT FOV)
{
	if (!appIsFinite(FOV))
		return 90.f;
	return FOV < 1.f ? 1.f : FOV > 179.f ? 179.f : FOV;
}

// Sets the controller's render mode for one draw and puts it back.
class FCanvasRenderMode
{
public:
	// A Mode of 0 leaves the controller's mode alone for the draw, but the destructor still writes
	// the saved value back. The controller has to outlive this object.
	FCanvasRenderMode(APlayerController* InController, INT Mode) : Controller(InController)
	{
		if (Controller)
		{
			Saved = Controller->RendMap;
			if (Mode)
				Controller->RendMap = Mode;
		}
	}
	// Runs at the end of the scope on every way out, so an early return cannot leave the player in
	// wireframe.
	~FCanvasRenderMode()
	{
		if (Controller)
			Controller->RendMap = Saved;
	}
	// A copy would write the saved mode back a second time, at the end of its own life, so copying
	// is ruled out.
	FCanvasRenderMode(const FCanvasRenderMode&) = delete;
	FCanvasRenderMode& operator=(const FCanvasRenderMode&) = delete;

private:
	APlayerController* Controller;
	INT Saved = 0;
};

// The colour flag is 0 and the depth flag 1: the picture stays and depth goes to 1, so what is
// drawn next is not hidden by the scene already there.
void ClearCanvasDepth(FRenderInterface* RI)
{
	RI->Clear(0, FColor(0, 0, 0, 255), 1, 1.f, 0, 0);
}

// A rectangle of script's clipped to the viewport: false when nothing of
// it is left.
struct FCanvasRect
{
	INT X = 0, Y = 0, W = 0, H = 0;

	// Takes the far edges before X and Y are moved to 0, or a rectangle starting off-screen would
	// keep its full size. With X -10, W 50 and SizeX 640, X2 is 40, X becomes 0 and W becomes 40.
	// The sums are 64-bit because X + W of script's values may overflow an INT. A negative size
	// ends before its start and gives false; on false, W and H are unchanged but X and Y may have
	// moved to 0.
	UBOOL Clip(INT SizeX, INT SizeY)
	{
		const SQWORD X2 = std::min<SQWORD>(SQWORD(X) + W, SizeX), Y2 = std::min<SQWORD>(SQWORD(Y) + H, SizeY);
		X = std::max(X, 0);
		Y = std::max(Y, 0);
		if (X2 <= X || Y2 <= Y)
			return 0;
		W = INT(X2 - X);
		H = INT(Y2 - Y);
		return 1;
	}
};

// Casting a float outside INT's range is undefined, so the ends are caught first. 2147483520 is
// the largest float below 2^31; from there on the result is MAXINT.
INT CanvasTrunc(FLOAT V)
{
	if (!appIsFinite(V))
		return 0;
	return V >= 2147483520.f ? MAXINT : V <= -2147483520.f ? -MAXINT : INT(V);
}
} // namespace

/*-----------------------------------------------------------------------------
    The player's camera.
-----------------------------------------------------------------------------*/

APlayerController* appCanvasPlayer(UCanvas* Canvas)
{
	// Null when the canvas, its viewport or the viewport's player is missing, so a result that is
	// not null also proves that Canvas->Viewport can be used.
	return Canvas && Canvas->Viewport ? Canvas->Viewport->Actor : nullptr;
}

// ViewActor goes in as well as out: its value on entry is handed to the event. Without a
// controller it is left as it was, while Location and Rotation are zeroed.
UBOOL appCanvasPlayerCamera(UCanvas* Canvas, AActor*& ViewActor, FVector& Location, FRotator& Rotation)
{
	guard(appCanvasPlayerCamera);
	APlayerController* Controller = appCanvasPlayer(Canvas);
	if (!Controller)
	{
		Location = FVector(0, 0, 0);
		Rotation = FRotator(0, 0, 0);
		return 0;
	}
	// The answers are read back from this same struct, so it starts with the controller's own
	// place; an event that writes nothing then leaves a usable camera.
	APlayerControllerEvents::PlayerCalcView_Parms View{ViewActor, Controller->Location, Controller->Rotation};
	appSendActorEvent(Controller, ENGINE_PlayerCalcView, &View, 0);
	ViewActor = View.ViewActor;
	Location = View.CameraLocation;
	Rotation = View.CameraRotation;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Actors.
-----------------------------------------------------------------------------*/

void appCanvasDrawActor(UCanvas* Canvas, AActor* Actor, UBOOL WireFrame, UBOOL ClearZ, FLOAT DisplayFOV)
{
	guard(appCanvasDrawActor);
	UViewport* Viewport = Canvas->Viewport;
	// Waiting canvas work is flushed before the scene draws, so that what script drew earlier
	// stays beneath the actor. This happens even if the function then returns for want of a
	// controller.
	FCanvasUtil* Batcher = Canvas->Batcher;
	// 1.
	if (Batcher)
		Batcher->Flush();
	APlayerController* Controller = appCanvasPlayer(Canvas);
	FRenderInterface* RI = Viewport ? Viewport->FrameInterface : nullptr;
	if (!Controller || !RI)
		return;
	// 2, 3.
	AActor* ViewActor = Controller;
	// The camera is asked for only when there is an actor. A call with a null actor sends no event
	// to script, but may still clear the depth.
	FVector Location = Controller->Location;
	FRotator Rotation = Controller->Rotation;
	if (Actor)
		appCanvasPlayerCamera(Canvas, ViewActor, Location, Rotation);
	// 4.
	FCanvasRenderMode Mode(Controller, WireFrame ? CANVAS_RMODE_Wire : 0);
	// 5.
	if (ClearZ)
		ClearCanvasDepth(RI);
	// 6.
	if (Actor)
	{
		FActorSceneNode Node(Viewport, &Viewport->BackBufferTarget, Actor, ViewActor, Location, Rotation,
		                     CanvasFieldOfView(DisplayFOV));
		// Mode is still in scope here, so the scene is drawn under the chosen render mode; the old
		// one returns only when the function ends.
		Node.Render(RI);
	}
	// 7: Mode puts the render mode back.
	unguard;
}

// Draws the actor with the camera at the origin and no rotation, so the actor's own location is
// its place in front of the screen. It is lit by the screen lights, all dimmed by the canvas's
// ColorScale. The actor and those attached to it are shown for the draw and hidden afterwards,
// whatever their state was before.
void appCanvasDrawScreenActor(UCanvas* Canvas, AActor* Actor, UBOOL WireFrame, UBOOL ClearZ, FLOAT DisplayFOV)
{
	guard(appCanvasDrawScreenActor);
	UViewport* Viewport = Canvas->Viewport;
	FCanvasUtil* Batcher = Canvas->Batcher;
	const FPlane ColorScale = Canvas->ColorScale;
	// 1.
	APlayerController* Controller = appCanvasPlayer(Canvas);
	// Unlike appCanvasDrawActor, this tests everything before it flushes, so a call that draws
	// nothing leaves the batch alone.
	FRenderInterface* RI = Viewport ? Viewport->FrameInterface : nullptr;
	if (!Actor || !Controller || !RI)
		return;
	// 2.
	if (Batcher)
		Batcher->Flush();
	{
		// 3.
		FCanvasRenderMode Mode(Controller, WireFrame ? CANVAS_RMODE_Wire : CANVAS_RMODE_ScreenActor);
		// 4.
		if (ClearZ)
			ClearCanvasDepth(RI);
		// 5.
		Actor->bHidden = 0;
		// Attached actors were hidden at the end of the last such draw, so they have to be shown
		// again each time. Null entries are skipped.
		for (INT i = 0; i < Actor->AttachedActors.Num(); i++)
			if (AActor* Attached = Actor->AttachedActors(i))
				Attached->bHidden = 0;
		// 6.
		UPrimitive* Shape =
		    Actor->Mesh ? static_cast<UPrimitive*>(Actor->Mesh) : static_cast<UPrimitive*>(Actor->StaticMesh);
		// An actor with neither a mesh nor a static mesh passes a sphere of radius 0 at the
		// origin.
		FSphere Lit = Shape ? Shape->BoundingSphere : FSphere(FVector(0, 0, 0), 0.f);
		if (Shape)
			Lit = FSphere(FVector(Lit.X, Lit.Y, Lit.Z) - Actor->Location, Lit.W);
		RI->EnableLighting(1, 0, 1, nullptr, 0, Lit);
		// 7.
		const FLOAT Dim = std::min(std::min(ColorScale.X, ColorScale.Y), std::min(ColorScale.Z, ColorScale.W));
		// 8.
		const BYTE Glow = BYTE(DWORD(CanvasTrunc(FLOAT(Actor->AmbientGlow) * Dim)) & 0xFF);
		RI->SetAmbientLight(FColor(Glow, Glow, Glow, Glow));
		// 9.
		for (INT i = 0; i < 8; i++)
		{
			// A reference, not a copy: the shared slot itself is changed below and has to be put
			// back.
			FDynamicLight& Light = screenLights[i];
			if (Light.Radius == 0.f)
			{
				// A slot that is off is still sent, as null, so that a light set there earlier
				// does not stay on for this actor.
				RI->SetLight(i, nullptr, 1.f);
				continue;
			}
			const FPlane Full = Light.Color;
			// The dimmed colour is in the slot just for the SetLight call. If Full were not put
			// back, each draw would dim the light again: at 0.5 a channel of 1 would become 0.5,
			// then 0.25. SetLight must have read the colour by the time it returns.
			Light.Color = FPlane(Full.X * Dim, Full.Y * Dim, Full.Z * Dim, Full.W * Dim);
			RI->SetLight(i, &Light, 1.f);
			Light.Color = Full;
		}
		// 10.
		FActorSceneNode Node(Viewport, &Viewport->BackBufferTarget, Actor, Controller, FVector(0, 0, 0),
		                     FRotator(0, 0, 0), CanvasFieldOfView(DisplayFOV));
		Node.Render(RI);
		// 11: Mode puts the render mode back.
	}
	// Hidden from here on, so the actor shows up only through calls like this one and not in the
	// level's own view.
	Actor->bHidden = 1;
	for (INT i = 0; i < Actor->AttachedActors.Num(); i++)
		if (AActor* Attached = Actor->AttachedActors(i))
			Attached->bHidden = 1;
	unguard;
}

// An index outside 0..7 is ignored. The new light takes effect at the next screen actor drawn, not
// at once.
void appSetScreenLight(INT Index, const FVector& Position, FColor Color, FLOAT Radius)
{
	if (Index < 0 || Index >= 8)
		return;
	FDynamicLight& Light = screenLights[Index];
	// Bytes become 0..1, so 51 gives 0.2. The colour's alpha is not read and W is 0.
	Light.Color = FPlane(Color.R / 255.f, Color.G / 255.f, Color.B / 255.f, 0.f);
	Light.Position = Position;
	Light.Direction = FVector(1, 0, 0);
	// 0 is the value that the draw loop tests for a slot that is off.
	Light.Radius = appIsFinite(Radius) ? Radius : 0.f;
}

/*-----------------------------------------------------------------------------
    Script natives.
-----------------------------------------------------------------------------*/

void appCanvasExecDrawActor(UObject* Context, FFrame& Stack, void* /*Result*/)
{
	guard(appCanvasExecDrawActor);
	UCanvas* Canvas = static_cast<UCanvas*>(Context);
	P_GET_OBJECT(AActor, Actor);
	P_GET_UBOOL(WireFrame);
	P_GET_UBOOL_OPTX(ClearZ, 0);
	APlayerController* Controller = appCanvasPlayer(Canvas);
	// The default is the player's present field of view. It is set before Step, because an
	// argument that script omits leaves the variable as it is.
	FLOAT FOV = Controller ? Controller->FovAngle : 90.f;
	Stack.Step(Stack.Object, &FOV);
	P_FINISH;
	appCanvasDrawActor(Canvas, Actor, WireFrame, ClearZ, FOV);
	unguard;
}

void appCanvasExecDrawScreenActor(UObject* Context, FFrame& Stack, void* /*Result*/)
{
	guard(appCanvasExecDrawScreenActor);
	UCanvas* Canvas = static_cast<UCanvas*>(Context);
	P_GET_OBJECT(AActor, Actor);
	APlayerController* Controller = appCanvasPlayer(Canvas);
	// Here the field of view comes before the two flags. Each Step reads the next argument in
	// script's code, so the reads must keep the order of the script declaration.
	FLOAT FOV = Controller ? Controller->FovAngle : 90.f;
	Stack.Step(Stack.Object, &FOV);
	P_GET_UBOOL_OPTX(WireFrame, 0);
	P_GET_UBOOL_OPTX(ClearZ, 0);
	P_FINISH;
	appCanvasDrawScreenActor(Canvas, Actor, WireFrame, ClearZ, FOV);
	unguard;
}

// Draws an actor inside a rectangle of the viewport. Afterwards the device viewport goes back to
// full size, for the canvas drawing that follows, and the resource cached under the target's id is
// flushed, because the target is a local that ends with the call.
void appCanvasExecDrawActorClipped(UObject* Context, FFrame& Stack, void* /*Result*/)
{
	guard(appCanvasExecDrawActorClipped);
	UCanvas* Canvas = static_cast<UCanvas*>(Context);
	UViewport* const Viewport = Canvas->Viewport;
	FCanvasUtil* const Batcher = Canvas->Batcher;
	P_GET_OBJECT(AActor, Actor);
	P_GET_UBOOL(WireFrame);
	P_GET_FLOAT(Left);
	P_GET_FLOAT(Top);
	P_GET_FLOAT(Width);
	P_GET_FLOAT(Height);
	P_GET_UBOOL(ClearZ);
	APlayerController* Controller = appCanvasPlayer(Canvas);
	FLOAT FOV = Controller ? Controller->FovAngle : 90.f;
	Stack.Step(Stack.Object, &FOV);
	P_FINISH;
	// 1.
	if (Batcher)
		Batcher->Flush();
	FRenderInterface* RI = Viewport ? Viewport->FrameInterface : nullptr;
	// Fractions are dropped, so a Left of 10.9 starts at pixel 10.
	FCanvasRect Rect{CanvasTrunc(Left), CanvasTrunc(Top), CanvasTrunc(Width), CanvasTrunc(Height)};
	// The order of the tests matters: RI is not null only when Viewport is not null, so the sizes
	// may be read in the last one.
	if (!Controller || !RI || !Rect.Clip(Viewport->SizeX, Viewport->SizeY))
		return;
	// 2. The target only gives the node its size.
	FAuxRenderTarget Target(Rect.W, Rect.H, TEXF_RGBA8);
	// 3.
	RI->SetViewport(Rect.X, Rect.Y, Rect.W, Rect.H);
	// 4.
	AActor* ViewActor = Controller;
	FVector Location = Controller->Location;
	FRotator Rotation = Controller->Rotation;
	if (Actor)
		appCanvasPlayerCamera(Canvas, ViewActor, Location, Rotation);
	{
		// 5.
		FCanvasRenderMode Mode(Controller, WireFrame ? CANVAS_RMODE_Wire : 0);
		// 6.
		if (ClearZ)
			ClearCanvasDepth(RI);
		// 7.
		if (Actor)
		{
			// The target has the clipped size, the same as the device viewport set above, so the
			// node's shape agrees with the area it is drawn into.
			FActorSceneNode Node(Viewport, &Target, Actor, ViewActor, Location, Rotation, CanvasFieldOfView(FOV));
			Node.Render(RI);
		}
		// 8: Mode puts the render mode back.
	}
	// 9.
	RI->SetViewport(0, 0, Viewport->SizeX, Viewport->SizeY);
	// 10.
	if (Viewport->RenDev)
		Viewport->RenDev->FlushResource(Target.GetCacheId());
	unguard;
}

void appCanvasExecDrawPortal(UObject* Context, FFrame& Stack, void* /*Result*/)
{
	guard(appCanvasExecDrawPortal);
	UCanvas* Canvas = static_cast<UCanvas*>(Context);
	UViewport* const Viewport = Canvas->Viewport;
	P_GET_INT(X);
	P_GET_INT(Y);
	P_GET_INT(Width);
	P_GET_INT(Height);
	P_GET_OBJECT(AActor, CamActor);
	FVector CamLocation(0, 0, 0);
	Stack.Step(Stack.Object, &CamLocation);
	FRotator CamRotation(0, 0, 0);
	Stack.Step(Stack.Object, &CamRotation);
	P_GET_INT_OPTX(FOV, 90);
	// ClearZ has no effect on the drawing, but it must still be read to bring the script stack to
	// the end of the parameters.
	P_GET_UBOOL_OPTX(ClearZ, 1);
	P_FINISH;
	(void)ClearZ;
	APlayerController* Controller = appCanvasPlayer(Canvas);
	FRenderInterface* RI = Viewport ? Viewport->FrameInterface : nullptr;
	FCanvasRect Rect{X, Y, Width, Height};
	// Every early return is above PushState, so each push has its pop.
	if (!Controller || !RI || !Rect.Clip(Viewport->SizeX, Viewport->SizeY) || !appIsFinite(CamLocation))
		return;
	// 1.
	RI->PushState();
	// 2.
	const FLOAT SavedFOV = Controller->FovAngle;
	// 3. The rectangle goes black first.
	{
		// The tile is placed in coordinates of the whole back buffer, so it has to be drawn before
		// the viewport is narrowed to the rectangle.
		FCanvasUtil Black(&Viewport->BackBufferTarget, RI);
		// This DrawTile takes corners, not a size as the canvas's own does: X 10 and W 100 give 10
		// and 110.
		Black.DrawTile(FLOAT(Rect.X), FLOAT(Rect.Y), FLOAT(Rect.X + Rect.W), FLOAT(Rect.Y + Rect.H), 0, 0, 0, 0, 1.f,
		               nullptr, FColor(0, 0, 0, 255));
	}
	// 4.
	RI->SetViewport(Rect.X, Rect.Y, Rect.W, Rect.H);
	// 5.
	const FLOAT PortalFOV = CanvasFieldOfView(FLOAT(FOV));
	FCameraSceneNode Node(Viewport, &Viewport->BackBufferTarget, CamActor, CamLocation, CamRotation, PortalFOV);
	// 6.
	Controller->FovAngle = PortalFOV;
	// The controller carries the portal's field of view during this call only, so that code
	// reading FovAngle while the scene is drawn agrees with the node.
	Node.Render(RI);
	Controller->FovAngle = SavedFOV;
	// 7.
	RI->PopState();
	unguard;
}

void appCanvasExecWorldToScreen(UObject* Context, FFrame& Stack, void* Result)
{
	guard(appCanvasExecWorldToScreen);
	UCanvas* Canvas = static_cast<UCanvas*>(Context);
	UViewport* const Viewport = Canvas->Viewport;
	FVector WorldLoc(0, 0, 0);
	Stack.Step(Stack.Object, &WorldLoc);
	P_FINISH;
	FVector& Out = *static_cast<FVector*>(Result);
	// Zeroed first, so that the return without a player leaves a defined result.
	Out = FVector(0, 0, 0);
	// 1, 2.
	AActor* ViewActor = nullptr;
	FVector Location;
	FRotator Rotation;
	// A result of 1 also proves that the viewport and its player exist; the lines below use both
	// untested.
	if (!appCanvasPlayerCamera(Canvas, ViewActor, Location, Rotation))
		return;
	// 3.
	FCameraSceneNode Node(Viewport, &Viewport->BackBufferTarget, ViewActor, Location, Rotation,
	                      CanvasFieldOfView(appCanvasPlayer(Canvas)->FovAngle));
	// 4.
	FCanvasUtil Pixels(&Viewport->BackBufferTarget, Viewport->FrameInterface);
	// 5, 6.
	const FPlane P = Node.Project(WorldLoc);
	// The projected W is not passed on. With 1 in its place the matrix treats X, Y and Z as a
	// point, so that its offset applies.
	const FPlane S = Pixels.CanvasToScreen.TransformFPlane(FPlane(P.X, P.Y, P.Z, 1.f));
	Out = FVector(S.X, S.Y, S.Z);
	unguard;
}

void appCanvasExecGetCameraLocation(UObject* Context, FFrame& Stack, void* /*Result*/)
{
	guard(appCanvasExecGetCameraLocation);
	UCanvas* Canvas = static_cast<UCanvas*>(Context);
	ZR_P_GET_REF(FVector, CameraLocation, FVector(0, 0, 0));
	ZR_P_GET_REF(FRotator, CameraRotation, FRotator(0, 0, 0));
	P_FINISH;
	// 1, 2.
	AActor* ViewActor = nullptr;
	// Writes straight into script's variables. The result can be ignored, because without a player
	// they are set to zeros; the view actor is dropped.
	appCanvasPlayerCamera(Canvas, ViewActor, *CameraLocation, *CameraRotation);
	unguard;
}

void appCanvasExecSetScreenLight(UObject* /*Context*/, FFrame& Stack, void* /*Result*/)
{
	guard(appCanvasExecSetScreenLight);
	P_GET_INT(Index);
	FVector Position(0, 0, 0);
	Stack.Step(Stack.Object, &Position);
	FColor Color(0, 0, 0, 0);
	Stack.Step(Stack.Object, &Color);
	P_GET_FLOAT(Radius);
	P_FINISH;
	// The index goes on unchecked, as appSetScreenLight does the range test.
	appSetScreenLight(Index, Position, Color, Radius);
	unguard;
}

void appCanvasExecSetScreenProjector(UObject* /*Context*/, FFrame& Stack, void* /*Result*/)
{
	guard(appCanvasExecSetScreenProjector);
	// Read and left unused: screen projectors draw nothing. The two
	// structure values land in room enough for any struct.
	P_GET_INT(Index);
	alignas(16) BYTE Scratch[2][256] = {};
	// Script's place in its code moves on only by reading, so unused arguments have to be stepped
	// over in their order before P_FINISH.
	Stack.Step(Stack.Object, Scratch[0]);
	Stack.Step(Stack.Object, Scratch[1]);
	P_GET_INT_OPTX(First, 0);
	P_GET_INT_OPTX(Second, 0);
	P_FINISH;
	(void)Index;
	(void)First;
	(void)Second;
	unguard;
}
