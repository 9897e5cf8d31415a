// Camera effects: the motion blur's two targets and its blend, the
// overlay's tint, the matinee sub-action that fades an effect, and the
// walk of a player's effects around its view.
#include "ZrCameraEffects.h"
#include "Engine.h"

#include <algorithm>

// Runs a player's camera effects around the drawing of its view: one walk calls PreRender from the
// end of the list, and a second calls PostRender in the opposite order. The motion blur captures
// the scene in its own target between the two calls, then blends it over a history target and
// draws that to the back buffer, so it depends on the calls coming in pairs. The matinee
// sub-action sets an effect's Alpha and calls the player's own functions to add or remove it.
IMPLEMENT_CLASS(UCameraEffect)
IMPLEMENT_CLASS(UMotionBlur)
IMPLEMENT_CLASS(UCameraOverlay)
IMPLEMENT_CLASS(USubActionCameraEffect)

namespace
{
// The motion blurs' shared materials.
UProxyBitmapMaterial* GBlurRenderTargetTexture = nullptr;
UVertexColor* GBlurVertexColor = nullptr;
UShader* GBlurShader = nullptr;
UProxyBitmapMaterial* GBlurBltTexture = nullptr;

void MakeBlurMaterials()
{
	appSharedTempObject(GBlurRenderTargetTexture, TEXT("RenderTargetTexture"));
	appSharedTempObject(GBlurVertexColor, TEXT("VertexColor"));
	appSharedTempObject(GBlurBltTexture, TEXT("BltTexture"));
	// The shader is fetched only while its pointer is null, but both links are set again on each
	// call, so colour comes from the scene proxy and opacity from the vertex colour.
	if (!GBlurShader)
		appSharedTempObject(GBlurShader, TEXT("BlurShader"));
	GBlurShader->Diffuse = GBlurRenderTargetTexture;
	GBlurShader->Opacity = GBlurVertexColor;
}

// A proxy showing a target, its bitmap fields from the target.
void PointProxyAt(UProxyBitmapMaterial* Proxy, FAuxRenderTarget* Target)
{
	Proxy->SetTextureInterface(Target);
	Proxy->USize = Proxy->UClamp = Target->Width;
	Proxy->VSize = Proxy->VClamp = Target->Height;
	// The bits round up to the next power of two: a width of 640 gives 10, for 1024. The clamp to
	// 0 keeps a negative size from turning into a huge DWORD.
	Proxy->UBits = BYTE(appCeilLogTwo(DWORD(std::max(Target->Width, 0))));
	Proxy->VBits = BYTE(appCeilLogTwo(DWORD(std::max(Target->Height, 0))));
}

FLOAT PlayerTime(UViewport* Viewport)
{
	APlayerController* Player = Viewport ? Viewport->Actor : nullptr;
	return Player && Player->Level ? Player->Level->TimeSeconds : 0.f;
}
} // namespace

/*-----------------------------------------------------------------------------
    UMotionBlur.
-----------------------------------------------------------------------------*/

void UMotionBlur::Destroy()
{
	guard(UMotionBlur::Destroy);
	Super::Destroy();
	for (INT i = 0; i < 2; i++)
	{
		// The shared proxies outlive every blur: one still showing this
		// target lets go of it, or a later walk over the bitmaps (texstats,
		// a flush) would call into the freed target.
		for (UProxyBitmapMaterial* Proxy : {GBlurRenderTargetTexture, GBlurBltTexture})
			if (Proxy && RenderTargets[i] && Proxy->TextureInterface == RenderTargets[i])
				Proxy->SetTextureInterface(nullptr);
		delete RenderTargets[i];
		RenderTargets[i] = nullptr;
	}
	unguard;
}

// Opacity of the new frame over the history. The blur weakens as the frame gets longer and is gone
// at a tenth of a second: with BlurAlpha 100 and Alpha 1, 0.05 seconds gives A = 0.5 and an
// opacity of 177, while 0.1 seconds gives 255, which hides the history.
BYTE UMotionBlur::TileAlpha(FLOAT Seconds) const
{
	FLOAT A = Alpha * (1.f - 10.f * Seconds);
	A = appIsFinite(A) ? std::clamp(A, 0.f, 1.f) : 0.f;
	return BYTE(std::clamp(appTrunc(BlurAlpha * A + 255.f * (1.f - A)), 0, 255));
}

void UMotionBlur::PreRender(UViewport* Viewport, FRenderInterface* RI)
{
	guard(UMotionBlur::PreRender);
	const INT W = Viewport->SizeX, H = Viewport->SizeY;
	// Set before the early returns and cleared only once the scene target is bound, so PostRender
	// can tell whether there is a captured frame to blend.
	bFrameRefused = 1;
	// A viewport without pixels makes no targets.
	if (W <= 0 || H <= 0)
		return;
	// 1.
	for (INT i = 0; i < 2; i++)
	{
		FAuxRenderTarget*& Target = RenderTargets[i];
		UBOOL bClear = 0;
		if (!Target)
		{
			Target = new FAuxRenderTarget(W, H, TEXF_RGBA8);
			bClear = 1;
		}
		else if (Target->Width != W || Target->Height != H)
		{
			Target->Width = W;
			Target->Height = H;
			Target->Revision++;
			bClear = 1;
		}
		if (bClear)
		{
			RI->PushState();
			if (RI->SetRenderTarget(Target))
				RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.0f, 1, 0);
			RI->PopState();
		}
	}
	// 2. Left pushed for PostRender.
	RI->PushState();
	// Even on refusal the pushed state stays on the stack; PostRender pops it on its refused path.
	if (!RI->SetRenderTarget(RenderTargets[0]))
		return;
	bFrameRefused = 0;
	RI->SetViewport(0, 0, W, H);
	const INT Mode = appPlayerViewFacts(Viewport->Actor).RendMap;
	RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.0f, 1, Mode == 8 ? 0xFFFFFFF0 : 0xFFFFFFFF);
	unguard;
}

void UMotionBlur::PostRender(UViewport* Viewport, FRenderInterface* RI)
{
	guard(UMotionBlur::PostRender);
	const INT W = Viewport->SizeX, H = Viewport->SizeY;
	if (W <= 0 || H <= 0 || !RenderTargets[0] || !RenderTargets[1])
		return;
	// A refused frame target: the scene went to the screen, as without the
	// effect.
	if (bFrameRefused)
	{
		RI->PopState();
		return;
	}
	// 1.
	MakeBlurMaterials();
	PointProxyAt(GBlurRenderTargetTexture, RenderTargets[0]);
	PointProxyAt(GBlurBltTexture, RenderTargets[1]);
	// 2.
	const FLOAT Now = PlayerTime(Viewport);
	// Target 1 is not cleared between frames, so each blend lands on the result of the earlier
	// ones and builds the trail.
	if (RI->SetRenderTarget(RenderTargets[1]))
	{
		RI->SetViewport(0, 0, W, H);
		// 3, 4.
		FCanvasUtil Canvas(RenderTargets[1], RI);
		// The tile is only queued here. The canvas draws it when it is destroyed at the closing
		// brace, which has to come before PopState while target 1 is still bound.
		Canvas.DrawTile(0, 0, FLOAT(W), FLOAT(H), 0, 0, FLOAT(W), FLOAT(H), 0, GBlurShader,
		                FColor(255, 255, 255, TileAlpha(Now - LastFrameTime)));
	}
	// 5.
	RI->PopState();
	// 6.
	{
		FCanvasUtil Canvas(&Viewport->BackBufferTarget, RI);
		Canvas.DrawTile(0, 0, FLOAT(W), FLOAT(H), 0, 0, FLOAT(W), FLOAT(H), 1.0f, GBlurBltTexture,
		                FColor(255, 255, 255, 255));
	}
	// 7.
	LastFrameTime = Now;
	unguard;
}

/*-----------------------------------------------------------------------------
    UCameraOverlay.
-----------------------------------------------------------------------------*/

FColor UCameraOverlay::TileColor() const
{
	FColor C = OverlayColor;
	const FLOAT A = OverlayColor.A * Alpha;
	// The product is clamped before the cast so that it cannot wrap: an overlay alpha of 200 with
	// Alpha 0.5 gives 100, and with Alpha 2 it gives 255 rather than the low byte of 400.
	C.A = BYTE(appIsFinite(A) ? std::clamp(appTrunc(A), 0, 255) : 0);
	return C;
}

void UCameraOverlay::PostRender(UViewport* Viewport, FRenderInterface* RI)
{
	guard(UCameraOverlay::PostRender);
	if (!OverlayMaterial)
		return;
	FCanvasUtil Canvas(&Viewport->BackBufferTarget, RI);
	// DrawTile divides the material's own size back out, so the whole material is stretched once
	// over the view.
	Canvas.DrawTile(0, 0, FLOAT(Viewport->SizeX), FLOAT(Viewport->SizeY), 0, 0, FLOAT(OverlayMaterial->MaterialUSize()),
	                FLOAT(OverlayMaterial->MaterialVSize()), 0, OverlayMaterial, TileColor());
	unguard;
}

/*-----------------------------------------------------------------------------
    USubActionCameraEffect.
-----------------------------------------------------------------------------*/

UBOOL USubActionCameraEffect::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionCameraEffect::Update);
	// 1.
	if (!Super::Update(ScenePct, Scene))
		return 0;
	// 2.
	if (IsRunning() && Scene && Scene->Viewer && CameraEffect)
		if (APlayerController* Player = Scene->Viewer->GetAPlayerController())
		{
			// Linear fade over the action's span: from 0 to 1 with StartPct 0.2 and SpanPct 0.3, a
			// ScenePct of 0.35 gives 0.5. A zero span jumps straight to EndAlpha.
			CameraEffect->Alpha =
			    SpanPct > 0.f ? StartAlpha + (ScenePct - StartPct) / SpanPct * (EndAlpha - StartAlpha) : EndAlpha;
			// Written as a negated test so that a NaN alpha also removes the effect.
			if (!(CameraEffect->Alpha > 0.f) || (Status == SASTATUS_Ending && DisableAfterDuration))
			{
				APlayerControllerEvents::RemoveCameraEffect_Parms Parms{CameraEffect};
				if (UFunction* F = Player->FindFunctionChecked(ENGINE_RemoveCameraEffect))
					appCallEvent(Player, F, &Parms);
			}
			else
			{
				// Sent on every running update with a positive alpha, not just on the first.
				APlayerControllerEvents::AddCameraEffect_Parms Parms{CameraEffect, 1};
				if (UFunction* F = Player->FindFunctionChecked(ENGINE_AddCameraEffect))
					appCallEvent(Player, F, &Parms);
			}
		}
	// 3.
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    The walk around the view.
-----------------------------------------------------------------------------*/

INT appCameraEffectsPre(APlayerController* Player, UViewport* Viewport, FRenderInterface* RI)
{
	guard(appCameraEffectsPre);
	if (!Player)
		return 0;
	INT Count = 0;
	// Runs from the last effect down and stops after one marked FinalEffect, so the effects before
	// it in the list get neither call.
	for (INT i = Player->CameraEffects.Num() - 1; i >= 0; i--)
	{
		UCameraEffect* Effect = Player->CameraEffects(i);
		// Empty slots count too, because the second walk turns this number back into list
		// positions.
		Count++;
		if (Effect)
		{
			Effect->PreRender(Viewport, RI);
			if (Effect->FinalEffect)
				break;
		}
	}
	return Count;
	unguard;
}

void appCameraEffectsPost(APlayerController* Player, UViewport* Viewport, FRenderInterface* RI, INT Count)
{
	guard(appCameraEffectsPost);
	if (!Player)
		return;
	const INT Num = Player->CameraEffects.Num();
	// The effects called last in PreRender first.
	for (INT k = Count - 1; k >= 0; k--)
	{
		// With four effects and a Count of 2, k = 1 gives index 2 and k = 0 gives index 3, so
		// states pushed in PreRender are popped last in, first out. The list must keep its length
		// and order between the walks, or PostRender reaches other effects than PreRender did.
		const INT i = Num - 1 - k;
		if (!Player->CameraEffects.IsValidIndex(i))
			continue;
		if (UCameraEffect* Effect = Player->CameraEffects(i))
			Effect->PostRender(Viewport, RI);
	}
	unguard;
}
