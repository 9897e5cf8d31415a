// Shadow renders: the caster drawn in one flat grey whose alpha is the
// shadow's strength.
#include "Engine.h"
#include "ZrShadowBitmap.h"
#include "ZrActorEvents.h"
#include "ZrCanvasUtil.h"
#include "ZrSkeletalMesh.h"

#include <algorithm>
#include <cmath>

// Draws a shadow caster as a flat silhouette into a raw target and blurs that into a second
// target, which serves as the shadow texture. Get decides on each request whether to render, to
// reuse the earlier result or to hand out the fallback, guided by bNeedsUpdate and bRenderFailed.
// RenderShadow borrows the player controller, the viewport and the caster for a view from the
// light, so it saves their fields first and puts them back at the end. During that view
// SetMaterial swaps each material for a shared grey one. appWriteShadowTargets saves both targets
// as bitmaps.
void FShadowBitmapRenderInterface::SetMaterial(UMaterial* Material, FString* /*ErrorString*/,
                                               UMaterial** /*ErrorMaterial*/, INT* /*NumPasses*/)
{
	guard(FShadowBitmapRenderInterface::SetMaterial);
	static UConstantColor* ShadowColor = nullptr;
	// The grey equals the colour the raw target is cleared to, so the silhouette stands out in
	// alpha alone: a Darkness of 200 gives 55 against the cleared 255.
	appSharedTempObject(ShadowColor, TEXT("ShadowColor"))->Color = FColor(128, 128, 128, BYTE(255 - Darkness));
	if (UShader* Shader = Cast<UShader>(Material))
	{
		static UShader* ShadowShader = nullptr;
		appSharedTempObject(ShadowShader, TEXT("ShadowShader"));
		ShadowShader->Diffuse = ShadowColor;
		// Opacity is carried over so that cut-out parts of the caster stay open in its shadow.
		ShadowShader->Opacity = Shader->Opacity;
		RI->SetMaterial(ShadowShader, nullptr, nullptr, nullptr);
	}
	else
		RI->SetMaterial(ShadowColor, nullptr, nullptr, nullptr);
	unguard;
}

/*-----------------------------------------------------------------------------
    The shadow bitmap material.
-----------------------------------------------------------------------------*/

IMPLEMENT_CLASS(UShadowBitmapMaterial)

INT GMaterialDecodeDepth = 0;

FSceneNode* FShadowSceneNode::GetLodSceneNode()
{
	// Detail follows the viewport's own node when it has one, rather than the camera at the light.
	return Viewport && Viewport->LodSceneNode ? Viewport->LodSceneNode : this;
}

UBOOL FShadowSceneNode::FilterAttachment(AActor* Attachment)
{
	// A null attachment passes; any other needs bShadowAttachment.
	return !Attachment || Attachment->bShadowAttachment;
}

void UShadowBitmapMaterial::Destroy()
{
	guard(UShadowBitmapMaterial::Destroy);
	delete BlurredTarget;
	// Cleared so that a second Destroy, or a later request for the texture, does not meet a
	// deleted target.
	BlurredTarget = nullptr;
	delete RawTarget;
	RawTarget = nullptr;
	UBitmapMaterial::Destroy();
	unguard;
}

// Null until RenderShadow has first created the blurred target. After a failure all materials of
// this class share one plain texture, made on first use.
FBaseTexture* UShadowBitmapMaterial::GetRenderInterface()
{
	static FSolidColorTexture* InvalidShadowTexture = nullptr;
	if (bRenderFailed)
	{
		if (!InvalidShadowTexture)
			InvalidShadowTexture = new FSolidColorTexture(FColor(127, 127, 127, 255));
		return InvalidShadowTexture;
	}
	return BlurredTarget;
}

UBitmapMaterial* UShadowBitmapMaterial::Get(DOUBLE /*Time*/, UViewport* Viewport)
{
	guard(UShadowBitmapMaterial::Get);
	UBitmapMaterial* Fallback = Cast<UBitmapMaterial>(FallbackShadow);
	// The result may be null, when FallbackShadow is unset or is no bitmap material. A failed
	// render also ends here, ahead of the call to RenderShadow, so the fallback stays in use for
	// as long as bRenderFailed is set.
	if (bRenderFailed || bAlwaysFallback || !Viewport || !Viewport->RenDev || !Viewport->RenDev->SupportsShadowBitmaps ||
	    GIsPixomatic)
		return Fallback;
	// A caster being destroyed is none; inside a material decode nothing
	// renders (the decode asked first, outside).
	if (bNeedsUpdate && ShadowCaster && !ShadowCaster->bDeleteMe && GMaterialDecodeDepth == 0)
		RenderShadow(Viewport);
	// Tested again because the render just above may have failed.
	return bRenderFailed ? Fallback : this;
	unguard;
}

// Needs a valid ShadowCaster. For a skeletal mesh the first bone is used, which follows the
// animation where Location may not; anything else is measured from 5 units above its Location.
FVector UShadowBitmapMaterial::CasterCentre() const
{
	AActor* Caster = ShadowCaster;
	if (Caster->DrawType == DT_Mesh && Caster->Mesh)
		if (USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Caster->Mesh->MeshGetInstance(Caster)))
			return Instance->GetBoneCoords(0).Origin;
	return Caster->Location + FVector(0, 0, 5);
}

BYTE UShadowBitmapMaterial::Intensity(const AActor* ViewActor, const FVector& Viewer, FLOAT T) const
{
	FLOAT F = 1.f;
	if (ViewActor && FadeDistance > 0.f)
	{
		// T is the tangent of half the view angle, so a zoomed view counts as nearer. With
		// Darkness 200, FadeDistance 1000, a distance of 500 and T = 1, D is 0.5, F is 0.75 and
		// the result is 150. Without a view actor or a positive FadeDistance the full Darkness is
		// kept.
		const FLOAT D = (CasterCentre() - Viewer).Size() * T / FadeDistance;
		F = 1.f - ZrMathDetail::FClamp(D * D, 0.f, 1.f);
	}
	return BYTE(std::min(std::max(appTrunc(FLOAT(Darkness) * F), 0), 255));
}

void UShadowBitmapMaterial::BlurTiles(FCanvasUtil& Canvas, UMaterial* Blend, INT USize, INT VSize)
{
	// A 3 x 3 box of weight 1/9 each, sampled 1.5 texels apart.
	const FLOAT Offsets[3] = {1.5f, 0.f, -1.5f};
	// 255 / 9 is 28.33 and is cut to 28, so nine tiles total 252 and cannot overflow a byte.
	const BYTE Alpha = BYTE(std::min(std::max(appTrunc(1.f / 9.f * 255.f), 0), 255));
	// Only the source rectangle moves; all nine tiles cover the same destination.
	for (FLOAT OY : Offsets)
		for (FLOAT OX : Offsets)
			Canvas.DrawTile(0, 0, FLOAT(USize), FLOAT(VSize), OX, OY, FLOAT(USize) + OX, FLOAT(VSize) + OY, 1.f, Blend,
			                FColor(255, 255, 255, Alpha));
}

// Needs a viewport and a live caster, both of which Get has checked. The player controller may be
// null, and each use of it is guarded.
void UShadowBitmapMaterial::RenderShadow(UViewport* Viewport)
{
	guard(UShadowBitmapMaterial::RenderShadow);
	FRenderInterface* RI = Viewport->FrameInterface;
	APlayerController* PC = Viewport->Actor;
	if (!RI || USize <= 0 || VSize <= 0)
	{
		// Cleared here too, or every request would come back to a render that cannot start.
		bNeedsUpdate = 0;
		return;
	}
	static UProxyBitmapMaterial* ShadowBitmapMaterial = nullptr;
	static UFinalBlend* BlurBlend = nullptr;
	if (!BlurBlend)
	{
		appSharedTempObject(ShadowBitmapMaterial, TEXT("ShadowBitmapMaterial"));
		appSharedTempObject(BlurBlend, TEXT("ShadowBlurBlend"));
		BlurBlend->Material = ShadowBitmapMaterial;
		BlurBlend->FrameBufferBlending = 6;
		// The nine blur tiles overlap exactly, so depth must neither be written nor tested, or it
		// could reject the later ones.
		BlurBlend->ZWrite = 0;
		BlurBlend->ZTest = 0;
	}
	// 1. What the render changes, put back at the end.
	const FVector SavedLocation = PC ? PC->Location : FVector(0, 0, 0);
	const FRotator SavedRotation = PC ? PC->Rotation : FRotator(0, 0, 0);
	const DWORD SavedShowFlags = PC ? PC->ShowFlags : 0;
	const INT SavedRendMap = PC ? PC->RendMap : 0;
	const FLOAT SavedDrawn = ShadowCaster->LastDrawnTime;
	const FLOAT SavedScaleX = Viewport->ViewAxisScaleX, SavedScaleY = Viewport->ViewAxisScaleY;
	const UBOOL SavedCinematics = Viewport->bRenderCinematics;
	FSceneNode* const SavedLod = Viewport->LodSceneNode;
	const BYTE SavedStencil = Viewport->NextStencilBit;
	const UBOOL SavedAccepts = ShadowCaster->bAcceptsProjectors;
	// 2. The viewer.
	FLOAT T = 1.f;
	AActor* ViewActor = nullptr;
	FVector Viewer(0, 0, 0);
	if (PC)
	{
		// Half the view angle in radians: 90 degrees becomes PI / 4, whose tangent is 1.
		T = FLOAT(std::tan(DOUBLE(PC->FovAngle) * PI / 360.0));
		// The view has to be asked for before the controller is moved to the light below, or the
		// fade would be measured from the light.
		APlayerControllerEvents::PlayerCalcView_Parms View{PC, PC->Location, PC->Rotation};
		appSendActorEvent(PC, ENGINE_PlayerCalcView, &View, 0);
		ViewActor = View.ViewActor;
		Viewer = View.CameraLocation;
	}
	// 3, 4. The shadow camera at the light.
	const FVector C = CasterCentre();
	// SourceDirection points from the caster towards the light, so the camera looks back along its
	// negative.
	const FVector LightAt = C + SourceDirection * SourceDistance;
	const FRotator LightRotation = (-SourceDirection).Rotation();
	if (PC)
	{
		PC->Location = LightAt;
		PC->Rotation = LightRotation;
		PC->ShowFlags &= ~DWORD(0x20000000);
	}
	Viewport->ViewAxisScaleX = Viewport->ViewAxisScaleY = 1.f;
	Viewport->bRenderCinematics = 0;
	// 5, 6.
	RI->PushState();
	if (!RawTarget)
		RawTarget = new FAuxRenderTarget(USize, VSize, Format);
	// On failure the drawing is skipped, but the restoring code at the end still runs.
	if (!RI->SetRenderTarget(RawTarget))
		bRenderFailed = 1;
	else
	{
		// 7, 8.
		const BYTE Strength = Intensity(ViewActor, Viewer, T);
		if (PC)
			PC->RendMap = 6;
		// Keeps projectors, this shadow's own among them, off the caster while its silhouette is
		// drawn.
		ShadowCaster->bAcceptsProjectors = 0;
		// 9, 10.
		{
			FShadowBitmapRenderInterface Shadow(RI, Strength);
			RI->PushState();
			RI->EnableLighting(0, 0, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
			// The wrapper drops the caster's cull modes: the silhouette is
			// drawn from both sides rather than by whatever the view being
			// drawn had set (the target also turns the windings over).
			RI->SetCullMode(CM_None);
			FShadowSceneNode Node(Viewport, RawTarget, ShadowCaster, PC, LightAt, LightRotation, SourceFieldOfView);
			// Alpha 255 stands for no shadow, matching a Darkness of 0 in SetMaterial.
			RI->Clear(1, FColor(128, 128, 128, 255), 1, 1.f, 1, 0xFFFFFFFFu);
			Node.Render(&Shadow);
			// 11.
			if (PC)
				PC->RendMap = SavedRendMap;
			ShadowCaster->bAcceptsProjectors = SavedAccepts;
			// Ends the silhouette's state and opens a new level for the blur. Each push must keep
			// its pop, on the failing paths as well.
			RI->PopState();
			RI->PushState();
			// 12, 13. The blur.
			if (!BlurredTarget)
				BlurredTarget = new FAuxRenderTarget(USize, VSize, Format);
			if (!RI->SetRenderTarget(BlurredTarget))
				bRenderFailed = 1;
			else
			{
				RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.f, 1, 0);
				// The proxy is shared by all shadow materials, so it is pointed at this one's raw
				// target on every render.
				ShadowBitmapMaterial->SetTextureInterface(RawTarget);
				RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
				{
					FCanvasUtil Canvas(BlurredTarget, RI);
					BlurTiles(Canvas, BlurBlend, USize, VSize);
					// The tiles must reach the device while the blurred target and its blend are
					// still in place.
					Canvas.Flush();
				}
				RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
				bRenderFailed = 0;
			}
			// 14.
			RI->PopState();
		}
	}
	// 15.
	RI->PopState();
	if (PC)
	{
		PC->Location = SavedLocation;
		PC->Rotation = SavedRotation;
		PC->ShowFlags = SavedShowFlags;
		PC->RendMap = SavedRendMap;
	}
	// Otherwise the shadow pass alone would make the caster count as recently drawn.
	ShadowCaster->LastDrawnTime = SavedDrawn;
	ShadowCaster->bAcceptsProjectors = SavedAccepts;
	Viewport->ViewAxisScaleX = SavedScaleX;
	Viewport->ViewAxisScaleY = SavedScaleY;
	Viewport->bRenderCinematics = SavedCinematics;
	Viewport->LodSceneNode = SavedLod;
	Viewport->NextStencilBit = SavedStencil;
	// Cleared after a failure as well, so one request for an update leads to one attempt.
	bNeedsUpdate = 0;
	unguard;
}

namespace
{
// Writes Target's pixels as Base.bmp and its alpha as grey as
// BaseAlpha.bmp; false when the device holds no pixels for it or a file
// could not be written.
UBOOL WriteShadowTarget(URenderDevice* RenDev, FAuxRenderTarget* Target, const FString& Base)
{
	const INT W = Target ? Target->GetWidth() : 0, H = Target ? Target->GetHeight() : 0;
	// A null target has size 0 and is refused here. The upper limit keeps W * H at 16777216 or
	// less, well inside an INT.
	if (W <= 0 || H <= 0 || W > 4096 || H > 4096)
		return 0;
	TArray<FColor> Pixels;
	Pixels.AddZeroed(W * H);
	if (!RenDev->ReadTargetPixels(Target, Pixels.GetData()))
		return 0;
	// The alpha as grey beside the colour: a bitmap keeps no alpha.
	TArray<FColor> Alpha;
	Alpha.AddZeroed(W * H);
	for (INT i = 0; i < W * H; i++)
		Alpha(i) = FColor(Pixels(i).A, Pixels(i).A, Pixels(i).A, 255);
	return appCreateBitmap(*Base, W, H, Pixels.GetData(), GFileManager) == 0 &&
	       appCreateBitmap(*(Base + TEXT("Alpha")), W, H, Alpha.GetData(), GFileManager) == 0;
}
} // namespace

// Returns how many materials had all their targets written. Materials that were never rendered are
// passed over without a warning.
INT appWriteShadowTargets(UViewport* Viewport)
{
	guard(appWriteShadowTargets);
	URenderDevice* RenDev = Viewport ? Viewport->RenDev : nullptr;
	if (!RenDev)
		return 0;
	INT Written = 0;
	const FString Folder = TEXT("../ScreenShots");
	for (TObjectIterator<UShadowBitmapMaterial> It; It; ++It)
	{
		UShadowBitmapMaterial* Shadow = *It;
		if (!Shadow->RawTarget)
			continue;
		// Object names are file names here only when they are plain words.
		const FString Name = Shadow->GetName();
		// Only letters, digits and underscores get through, at most 64 of them, so a name cannot
		// bring a separator or a dot into the path.
		UBOOL bPlain = Name.Len() > 0 && Name.Len() <= 64;
		for (INT i = 0; bPlain && i < Name.Len(); i++)
		{
			const TCHAR C = (*Name)[i];
			bPlain = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_';
		}
		if (!bPlain)
			continue;
		GFileManager->MakeDirectory(*Folder, 0);
		const FString Base = Folder + TEXT("/") + Name;
		// The raw target is required and the blurred one only if it exists. A failure part way
		// leaves the files already written on disk, but the material is not counted.
		if (!WriteShadowTarget(RenDev, Shadow->RawTarget, Base + TEXT("Raw")) ||
		    (Shadow->BlurredTarget && !WriteShadowTarget(RenDev, Shadow->BlurredTarget, Base + TEXT("Blurred"))))
		{
			GLog->Logf(NAME_Warning, TEXT("Could not write the shadow targets of %s"), *Name);
			continue;
		}
		GLog->Logf(TEXT("Shadow target %sRaw written (%ix%i)"), *Name, Shadow->RawTarget->GetWidth(),
		           Shadow->RawTarget->GetHeight());
		Written++;
	}
	return Written;
	unguard;
}
