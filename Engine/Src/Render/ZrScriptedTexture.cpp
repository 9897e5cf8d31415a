// Scripted textures: painting a render target through the client's script
// event, the drawing natives, and the portal view.
#include "ZrScriptedTexture.h"
#include "Engine.h"
#include "ZrRenderSolidMaterial.h"

#include <algorithm>
#include <cmath>

// Paints a texture on demand by letting a client object's script event draw into a render target.
// Get compares Revision with OldRevision and, when they differ, binds the target and fires the
// event. The script then calls back through the natives at the end into the drawing methods, which
// reach the render interface only while bPainting is set. Resizing or editing the texture raises
// Revision, so the next Get that can paint does so.
IMPLEMENT_CLASS(UScriptedTexture)

namespace
{
// How deep portal paints nest right now.
INT GScriptedPortalDepth = 0;

// The stencil tile of portals: nothing reaches the colours, the depth is
// reset.
FRenderSolidMaterial GPortalStencilMaterial(FColor(0, 0, 0, 255));

UFinalBlend* PortalStencilBlend()
{
	// The settings are written on every call, so the result does not depend on the state in which
	// Get hands the blend over.
	UFinalBlend* Blend = GPortalStencilMaterial.Get(TEXT("ScriptedTextureStencilFinalBlend"));
	Blend->FrameBufferBlending = 7;
	Blend->ZWrite = 1;
	Blend->ZTest = 0;
	return Blend;
}

INT ClampedSize(INT Size)
{
	// A negative size becomes 0, which Get treats as nothing to paint.
	return std::clamp(Size, 0, INT(SCRIPTEDTEXTURE_MAX_SIZE));
}
} // namespace

/*-----------------------------------------------------------------------------
    The render target and the portal node.
-----------------------------------------------------------------------------*/

FScriptedRenderTarget::FScriptedRenderTarget(UScriptedTexture* InOwner)
    : Owner(InOwner), CacheId(MakeCacheID(CID_Texture))
{
}

INT FScriptedRenderTarget::GetRevision()
{
	// Read from the owner on each call, so a raised Revision or a new size shows here without any
	// copying.
	return Owner ? Owner->Revision : 0;
}

INT FScriptedRenderTarget::GetWidth()
{
	return Owner ? Owner->USize : 0;
}

INT FScriptedRenderTarget::GetHeight()
{
	return Owner ? Owner->VSize : 0;
}

FSceneNode* FScriptedPortalSceneNode::GetLodSceneNode()
{
	// Prefers the viewport's own node for detail, so the portal camera stands in only when the
	// viewport has none.
	if (Viewport && Viewport->LodSceneNode)
		return Viewport->LodSceneNode;
	return this;
}

/*-----------------------------------------------------------------------------
    UScriptedTexture.
-----------------------------------------------------------------------------*/

void UScriptedTexture::Destroy()
{
	guard(UScriptedTexture::Destroy);
	Super::Destroy();
	// The target keeps a plain pointer to this texture, so it must not outlive it.
	delete RenderTarget;
	RenderTarget = nullptr;
	unguard;
}

void UScriptedTexture::PostEditChange()
{
	guard(UScriptedTexture::PostEditChange);
	Super::PostEditChange();
	Revision++;
	USize = ClampedSize(UClamp);
	VSize = ClampedSize(VClamp);
	unguard;
}

FRenderInterface* UScriptedTexture::PaintInterface() const
{
	// The gate for all drawing methods: null outside a paint, which turns their calls into no-ops.
	return bPainting && RenderViewport && RenderTarget ? RenderViewport->FrameInterface : nullptr;
}

// Returns this texture whether or not it painted. A target that has dropped out of the device
// cache also raises Revision, since its picture must be drawn again: 4 against 4 becomes 5 against
// 4.
UBitmapMaterial* UScriptedTexture::Get(DOUBLE /*CurrentTime*/, UViewport* Viewport)
{
	guard(UScriptedTexture::Get);
	// 1.
	if (!RenderTarget)
		RenderTarget = new FScriptedRenderTarget(this);
	// A texture being painted shows what it held (no paint within its
	// own paint).
	if (bPainting)
		return this;
	// 2.
	if (Viewport && Viewport->RenDev && !Viewport->RenDev->ResourceCached(RenderTarget->GetCacheId()))
		Revision++;
	// 3.
	FRenderInterface* RI = Viewport ? Viewport->FrameInterface : nullptr;
	// When the size is zero or there is no interface, OldRevision stays behind, so the paint is
	// only put off. A failed target stops further attempts while the flag is set.
	if (!bRenderTargetFailed && Revision != OldRevision && USize > 0 && VSize > 0 && RI)
	{
		// 3.1.
		OldRevision = Revision;
		// OldRevision was stored before the event runs, so a change of Revision made by the script
		// during the paint causes another paint on the next Get.
		RenderViewport = Viewport;
		bPainting = 1;
		// 3.2.
		RI->PushState();
		// A failure still runs on to PopState below, which keeps the push and pop paired.
		if (!RI->SetRenderTarget(RenderTarget))
			bRenderTargetFailed = 1;
		else
		{
			// 3.3.
			RI->Clear(1, FColor(0, 0, 0, 0), 1, 1.0f, 1, 0);
			if (Client)
			{
				// 3.4.
				if (UFunction* Event = Client->FindFunctionChecked(ENGINE_RenderTexture))
				{
					// The script receives this texture and draws on it before appCallEvent
					// returns, while the target is still bound.
					AActorEvents::RenderTexture_Parms Parms{this};
					appCallEvent(Client, Event, &Parms);
				}
			}
			else
			{
				// 3.5.
				FCanvasUtil Canvas(RenderTarget, RI);
				UMaterial* Default = DefaultMaterial ? DefaultMaterial : UMaterial::GetDefaultMaterial();
				Canvas.DrawTile(0, 0, FLOAT(USize), FLOAT(VSize), 0, 0, Default ? FLOAT(Default->MaterialUSize()) : 0.f,
				                Default ? FLOAT(Default->MaterialVSize()) : 0.f, 0, Default,
				                FColor(255, 255, 255, 128));
				if (UFont* Font = FindObject<UFont>(ANY_PACKAGE, TEXT("DefaultFont")))
				{
					// Drawn with zero alpha just to learn the width. With USize 256 and a width of
					// 100, the visible string starts at 128 - 50 = 78.
					const INT XL = Canvas.DrawString(0, 0, TEXT("Detached client"), Font, FColor(0, 0, 0, 0));
					Canvas.DrawString(INT(USize * 0.5f - XL * 0.5f), INT(VSize * 0.5f - 8.f), TEXT("Detached client"),
					                  Font, FColor(0, 0, 0, 255));
				}
				else
					GLog->Logf(NAME_Warning, TEXT("ScriptedTexture %s: no DefaultFont"), GetName());
				// Batched tiles must go out before PopState takes the target away.
				Canvas.Flush();
			}
		}
		// 3.6.
		RI->PopState();
		// Closes the gate again; the viewport pointer is held only for the length of one paint.
		bPainting = 0;
		RenderViewport = nullptr;
	}
	return this;
	unguard;
}

void UScriptedTexture::SetSize(INT Width, INT Height)
{
	// Revision rises even when the size is unchanged, so calling this from the paint event makes
	// each paint request another.
	USize = UClamp = ClampedSize(Width);
	// The exponent of the next power of two: 200 gives 8, for 256.
	UBits = BYTE(appCeilLogTwo(DWORD(USize)));
	VSize = VClamp = ClampedSize(Height);
	VBits = BYTE(appCeilLogTwo(DWORD(VSize)));
	Revision++;
}

void UScriptedTexture::DrawText(INT StartX, INT StartY, const TCHAR* Text, UFont* Font, FColor Color)
{
	guard(UScriptedTexture::DrawText);
	// The missing font is logged even outside a paint, because this test comes before the gate.
	if (!Font)
	{
		GLog->Logf(NAME_ExecWarning, TEXT("No font passed to ScriptedTexture.DrawText(%s)"), Text);
		return;
	}
	FRenderInterface* RI = PaintInterface();
	if (!RI || bRenderTargetFailed)
		return;
	FCanvasUtil Canvas(RenderTarget, RI);
	Canvas.DrawString(StartX, StartY, Text, Font, Color);
	Canvas.Flush();
	unguard;
}

// Works outside a paint too, so a script can lay out text beforehand. Without a font it returns 0
// and leaves XL and YL as they were; a font with no characters gives a height of 0.
UBOOL UScriptedTexture::TextSize(const TCHAR* Text, UFont* Font, INT& XL, INT& YL)
{
	guard(UScriptedTexture::TextSize);
	if (!Font)
	{
		GLog->Logf(NAME_ExecWarning, TEXT("No font passed to ScriptedTexture.TextSize(%s)"), Text);
		return 0;
	}
	// Measured by drawing invisibly; a batcher without an interface draws
	// nothing when it flushes.
	FRenderInterface* RI = PaintInterface();
	if (RI)
	{
		FCanvasUtil Canvas(RenderTarget, RI);
		XL = Canvas.DrawString(0, 0, Text, Font, FColor(0, 0, 0, 0));
	}
	else
	{
		FCanvasUtil Canvas;
		XL = Canvas.DrawString(0, 0, Text, Font, FColor(0, 0, 0, 0));
	}
	// The font's line height: its first glyph record's.
	YL = Font->Characters.Num() ? Font->Characters(0).VSize : 0;
	return 1;
	unguard;
}

void UScriptedTexture::DrawTile(FLOAT X, FLOAT Y, FLOAT XL, FLOAT YL, FLOAT U, FLOAT V, FLOAT UL, FLOAT VL,
                                UMaterial* Material, FColor Color)
{
	guard(UScriptedTexture::DrawTile);
	FRenderInterface* RI = PaintInterface();
	if (!RI || bRenderTargetFailed)
		return;
	FCanvasUtil Canvas(RenderTarget, RI);
	// Scripts pass sizes but the canvas takes corners: X 10 with XL 20 ends at 30, and U and V are
	// treated the same way.
	Canvas.DrawTile(X, Y, X + XL, Y + YL, U, V, U + UL, V + VL, 0, Material, Color);
	Canvas.Flush();
	unguard;
}

void UScriptedTexture::DrawPortal(INT X, INT Y, INT Width, INT Height, AActor* CamActor, FVector CamLocation,
                                  FRotator CamRotation, INT FOV)
{
	guard(UScriptedTexture::DrawPortal);
	FRenderInterface* RI = PaintInterface();
	// bPainting only stops a texture from painting within itself. This shared count also bounds
	// chains in which one texture's portal shows another.
	if (!RI || bRenderTargetFailed || GScriptedPortalDepth >= SCRIPTEDTEXTURE_MAX_PORTAL_DEPTH)
		return;
	// The rectangle inside the target.
	const INT X0 = std::clamp(X, 0, USize), Y0 = std::clamp(Y, 0, VSize);
	// The sum is made in 64 bits, so X 100 with the largest INT width is capped at USize instead
	// of overflowing. X -10 with width 50 gives 0 to 40.
	const INT X1 = std::clamp(INT(std::min<SQWORD>(SQWORD(X) + Width, USize)), X0, USize);
	const INT Y1 = std::clamp(INT(std::min<SQWORD>(SQWORD(Y) + Height, VSize)), Y0, VSize);
	if (X1 <= X0 || Y1 <= Y0)
		return;
	// Keeps the angle strictly between 0 and 180: 0 becomes 1 and 200 becomes 179.
	const FLOAT Fov = std::clamp(FLOAT(FOV), 1.f, 179.f);
	const DWORD StartCycles = appCycles();
	GScriptedPortalDepth++;
	// 1, 2.
	RI->PushState();
	// RenderViewport cannot be null here, since PaintInterface has just tested it.
	APlayerController* Player = RenderViewport->Actor;
	// The player's own angle is borrowed for the portal and must be put back before returning. The
	// early exits all come before this point.
	const FLOAT SavedFov = Player ? Player->FovAngle : 90.f;
	if (Player)
		Player->FovAngle = Fov;
	// 3, 4.
	{
		FCanvasUtil Canvas(RenderTarget, RI);
		// Resets depth in this rectangle alone, where a clear would also hit what the script has
		// already drawn around it.
		Canvas.DrawTile(FLOAT(X0), FLOAT(Y0), FLOAT(X1), FLOAT(Y1), 0, 0, 0, 0, 1.0f, PortalStencilBlend(),
		                FColor(0, 0, 0, 255));
		// Has to go out before SetViewport, because the tile's coordinates are those of the whole
		// target.
		Canvas.Flush();
	}
	// 5, 6.
	RI->SetViewport(X0, Y0, X1 - X0, Y1 - Y0);
	{
		FScriptedPortalSceneNode Node(RenderViewport, RenderTarget, CamActor, CamLocation, CamRotation, Fov);
		Node.Render(RI);
	}
	// 7.
	if (Player)
		Player->FovAngle = SavedFov;
	RI->PopState();
	GScriptedPortalDepth--;
	// A portal is drawn inside the script event, so its time is taken back out of the script
	// count.
	GScriptCycles -= appCycles() - StartCycles;
	unguard;
}

/*-----------------------------------------------------------------------------
    The natives.
-----------------------------------------------------------------------------*/

void UScriptedTexture::execSetSize(FFrame& Stack, void* /*Result*/)
{
	// Parameters are read in the order the script passes them, and all of them before P_FINISH;
	// reordering these lines would mix up the values.
	P_GET_INT(Width);
	P_GET_INT(Height);
	P_FINISH;
	SetSize(Width, Height);
}

void UScriptedTexture::execDrawText(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(StartX);
	P_GET_INT(StartY);
	P_GET_STR(Text);
	P_GET_OBJECT(UFont, Font);
	FColor Color(0, 0, 0, 0);
	// Evaluates the next parameter straight into the local colour.
	Stack.Step(Stack.Object, &Color);
	P_FINISH;
	DrawText(StartX, StartY, *Text, Font, Color);
}

void UScriptedTexture::execTextSize(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(Text);
	P_GET_OBJECT(UFont, Font);
	P_GET_INT_REF(XL);
	P_GET_INT_REF(YL);
	P_FINISH;
	// XL and YL point at the script's own variables. The success result is dropped here.
	TextSize(*Text, Font, *XL, *YL);
}

void UScriptedTexture::execDrawTile(FFrame& Stack, void* /*Result*/)
{
	P_GET_FLOAT(X);
	P_GET_FLOAT(Y);
	P_GET_FLOAT(XL);
	P_GET_FLOAT(YL);
	P_GET_FLOAT(U);
	P_GET_FLOAT(V);
	P_GET_FLOAT(UL);
	P_GET_FLOAT(VL);
	P_GET_OBJECT(UMaterial, Material);
	FColor Color(0, 0, 0, 0);
	Stack.Step(Stack.Object, &Color);
	P_FINISH;
	DrawTile(X, Y, XL, YL, U, V, UL, VL, Material, Color);
}

void UScriptedTexture::execDrawPortal(FFrame& Stack, void* /*Result*/)
{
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
	// Not used, but it must still be read so that the stack reaches P_FINISH in step.
	P_GET_UBOOL_OPTX(bUnused, 1);
	P_FINISH;
	(void)bUnused;
	DrawPortal(X, Y, Width, Height, CamActor, CamLocation, CamRotation, FOV);
}

namespace
{
// Rows are looked up by name, and the null row marks the end, so new rows go above it.
const FNativeTableRow GScriptedTextureNatives[] = {
    {TEXT("intUScriptedTextureexecSetSize"), ZR_NATIVE(UScriptedTexture, execSetSize)},
    {TEXT("intUScriptedTextureexecDrawText"), ZR_NATIVE(UScriptedTexture, execDrawText)},
    {TEXT("intUScriptedTextureexecTextSize"), ZR_NATIVE(UScriptedTexture, execTextSize)},
    {TEXT("intUScriptedTextureexecDrawTile"), ZR_NATIVE(UScriptedTexture, execDrawTile)},
    {TEXT("intUScriptedTextureexecDrawPortal"), ZR_NATIVE(UScriptedTexture, execDrawPortal)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineScriptedTextureNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GScriptedTextureNatives, Name));
}
