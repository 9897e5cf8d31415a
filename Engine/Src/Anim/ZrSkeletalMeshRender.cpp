// Drawing a skeletal mesh instance: the level of detail or the impostor,
// lighting, the smooth sections skinned into a lent vertex pool, the rigid
// sections under their bones' transforms, overlay materials, projectors on
// every section, the debug displays and the lighting statistics; and the
// skin vertex stream's callback mode.
#include "Engine.h"
#include "ZrCanvasUtil.h"
#include "ZrKarma.h"
#include "ZrLineBatcher.h"
#include "ZrModifier.h"
#include "ZrProjector.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrShader.h"
#include "ZrSkeletalMesh.h"
#include "ZrStaticMesh.h"
#include "ZrStaticMeshRender.h"

#include <algorithm>
#include <cmath>

/*-----------------------------------------------------------------------------
    The skin vertex stream.
-----------------------------------------------------------------------------*/

INT FSkinVertexStream::GetSize()
{
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(SkinInstance);
	// Both branches count 32 bytes a vertex. GetStreamData makes the same choice between instance
	// and stored array, so the two conditions have to change together or the bytes written there
	// no longer match the size given here.
	if (bStreamCallback && Instance)
		return Instance->ActiveVertStreamSize() * 32;
	return Vertices.Num() * 32;
}

void FSkinVertexStream::GetStreamData(void* Dest)
{
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(SkinInstance);
	// In callback mode the instance writes its vertices straight into Dest, which must hold at
	// least GetSize() bytes. In stored mode an empty array leaves Dest untouched.
	if (bStreamCallback && Instance)
		Instance->MeshSkinVertsCallback(Dest);
	else if (Vertices.Num())
		appMemcpy(Dest, Vertices.GetData(), Vertices.Num() * 32);
}

/*-----------------------------------------------------------------------------
    Detail, colours, overlays.
-----------------------------------------------------------------------------*/

FLOAT DetermineGlobalDetailBias(AActor* Actor)
{
	ALevelInfo* Info = Actor && Actor->XLevel ? Actor->Level : nullptr;
	// An actor that is null or not in a level gets the neutral bias of 1.
	if (!Info)
		return 1.f;
	// The bias ends up in the divisor of appSkeletalLodFactor, so 1.22 brings the coarser levels
	// in sooner, while 0.33 makes the factor about three times larger and holds the fine levels
	// longer. Mode 1 and unlisted modes are neutral.
	switch (Info->DetailMode)
	{
	case 0:
		return 1.22f;
	case 2:
		return 0.72f;
	case 3:
		return 0.33f;
	default:
		return 1.f;
	}
}

// Magenta stands for the first flag together with either trace flag, red for the first flag alone,
// blue for traces alone and white for none.
FColor CalcCollisionPrimRenderColor(INT bBlockKarma, INT bBlockZeroExtent, INT bBlockNonZeroExtent)
{
	const UBOOL bTraces = bBlockZeroExtent || bBlockNonZeroExtent;
	if (bBlockKarma)
		return bTraces ? FColor(255, 0, 255, 255) : FColor(255, 0, 0, 255);
	return bTraces ? FColor(0, 0, 255, 255) : FColor(255, 255, 255, 255);
}

// Unwraps a material until a texture turns up: a final blend leads to its Material, a shader to
// its Diffuse, a combiner to its Material2. Another kind of material, or an empty link, gives
// null.
UTexture* GetTextureFromMaterial(UMaterial* Material)
{
	// A chain is followed at most a few hundred links (damaged content may
	// loop).
	for (INT Steps = 0; Material && Steps < 256; Steps++)
	{
		if (UTexture* T = Cast<UTexture>(Material))
			return T;
		if (UFinalBlend* F = Cast<UFinalBlend>(Material))
			Material = F->Material;
		else if (UShader* S = Cast<UShader>(Material))
			Material = S->Diffuse;
		else if (UCombiner* C = Cast<UCombiner>(Material))
			Material = C->Material2;
		else
			return nullptr;
	}
	return nullptr;
}

// Follows the same links as GetTextureFromMaterial but stops at the first combiner instead of
// looking into it. A chain that ends in a plain texture therefore gives null.
UCombiner* GetCombinerFromMaterial(UMaterial* Material)
{
	for (INT Steps = 0; Material && Steps < 256; Steps++)
	{
		if (UCombiner* C = Cast<UCombiner>(Material))
			return C;
		if (UFinalBlend* F = Cast<UFinalBlend>(Material))
			Material = F->Material;
		else if (UShader* S = Cast<UShader>(Material))
			Material = S->Diffuse;
		else
			return nullptr;
	}
	return nullptr;
}

namespace
{
// These pointers are filled on first need and the objects are then reused for every actor and
// section. The blends are rewritten at each use, so a returned blend describes only the section
// being prepared and must go to the renderer before the next one is built.
UFinalBlend* GOverlayFinalBlend = nullptr;
UFinalBlend* GOverlayFinalBlendObj = nullptr;
UShader* GSkelWireShaderSmooth = nullptr;
UShader* GSkelWireShaderRigid = nullptr;
UFinalBlend* GSkelImpostorBlend = nullptr;

UShader* SkelWireShader(UShader*& Shader, const TCHAR* Name)
{
	if (!Shader)
	{
		appSharedTempObject(Shader, Name);
		Shader->Wireframe = 1;
	}
	return Shader;
}
} // namespace

// Copies the blend state alone into the shared blend, so the source material is never altered. The
// caller must still set Material and FallbackMaterial. Null means the material was not a final
// blend, which ApplyOverlayMaterial takes as the cue to try its next case.
UFinalBlend* CopyFinalBlendFromMaterial(UMaterial* Material)
{
	UFinalBlend* From = Cast<UFinalBlend>(Material);
	if (!From)
		return nullptr;
	UFinalBlend* To = appSharedTempObject(GOverlayFinalBlend, TEXT("SkelOverlayFinalBlend"));
	To->FrameBufferBlending = From->FrameBufferBlending;
	To->ZWrite = From->ZWrite;
	To->ZTest = From->ZTest;
	To->AlphaTest = From->AlphaTest;
	To->TwoSided = From->TwoSided;
	To->AlphaRef = From->AlphaRef;
	return To;
}

// Builds the material that shows a section with its overlay. It writes the section's texture into
// the overlay object itself, so the result holds only until the same overlay is applied to another
// section.
UMaterial* ApplyOverlayMaterial(UMaterial* Material, UMaterial* Overlay, UMaterial* DetailOverlay)
{
	guard(ApplyOverlayMaterial);
	// 1.
	if (!Overlay && !DetailOverlay)
		return Material;
	// The detail overlay is a stand-by: it counts only when the actor has no main overlay.
	if (!Overlay)
		Overlay = DetailOverlay;
	// 2.
	UShader* OverlayShader = Cast<UShader>(Overlay);
	UCombiner* OverlayCombiner = Cast<UCombiner>(Overlay);
	// An overlay that is neither shader nor combiner has no slot to take the section's texture, so
	// it replaces the material outright.
	if (!OverlayShader && !OverlayCombiner)
		return Overlay;
	// 3.
	UTexture* Texture = GetTextureFromMaterial(Material);
	// With no texture underneath there is nothing to feed the overlay, and the section keeps its
	// plain material.
	if (!Texture)
		return Material;
	// 4.
	if (OverlayShader)
	{
		UCombiner* Combiner = GetCombinerFromMaterial(Material);
		// A shader overlay takes the whole combiner when there is one, so the mix made by the
		// section's material stays visible beneath it. A combiner overlay takes only the texture.
		OverlayShader->Diffuse = Combiner ? static_cast<UMaterial*>(Combiner) : Texture;
	}
	else
	{
		OverlayCombiner->Material2 = Texture;
		if (Overlay == DetailOverlay)
			OverlayCombiner->Mask = Texture;
	}
	// 5.
	const UBOOL bTransparent = Texture->bMasked || Texture->bAlphaTexture;
	// 6.
	if (UFinalBlend* Copy = CopyFinalBlendFromMaterial(Material))
	{
		// The section's own final blend is kept around the overlay, so its blending, depth and
		// alpha test settings still apply. This case comes before the transparency test because
		// explicit settings outrank those derived from the texture.
		Copy->Material = Overlay;
		Copy->FallbackMaterial = Material;
		return Copy;
	}
	// 7.
	if (!bTransparent)
	{
		Overlay->FallbackMaterial = Material;
		return Overlay;
	}
	// 8.
	UFinalBlend* Blend = appSharedTempObject(GOverlayFinalBlendObj, TEXT("SkelOverlayFinalBlendObj"));
	// A masked or alpha texture without a final blend of its own gets one here, with depth writes
	// off and the texture's own two-sidedness.
	Blend->Material = Overlay;
	Blend->FallbackMaterial = Material;
	Blend->FrameBufferBlending = 4;
	Blend->ZWrite = 0;
	Blend->ZTest = 1;
	Blend->AlphaTest = 0;
	Blend->TwoSided = Texture->bTwoSided;
	Blend->AlphaRef = 0;
	return Blend;
	unguard;
}

/*-----------------------------------------------------------------------------
    Level of detail.
-----------------------------------------------------------------------------*/

FLOAT appSkeletalLodFactor(const USkeletalMesh* Mesh, FLOAT Width, FLOAT W, FLOAT ViewerFactor, FLOAT Bias,
                           FLOAT MaxDrawScale3D, FLOAT DrawScale, FLOAT LodScale)
{
	// Complexity is measured on the finest level only, whichever level is showing, so the factor
	// does not jump when the level changes. For 1000 dynamic wedges and 400 rigid faces it is 1000
	// + 400 / 4 = 1100, which makes C 0.25 + 3.3 = 3.55.
	INT Complexity = 0;
	if (Mesh->LODModels.Num())
	{
		const FStaticLODModel& M = Mesh->LODModels(0);
		Complexity = M.NumDynWedges;
		INT RigidFaces = 0;
		for (const FSkelMeshSection& S : M.RigidSections)
			RigidFaces += S.NumFaces;
		Complexity += RigidFaces / 4;
	}
	const DOUBLE C = 0.25 + 0.003 * Complexity;
	// Widths below 820 count as 820, so a small or absent render target gives S = 0.3 + 0.896875 =
	// 1.196875. A width of 1640 gives 2.09375, so wider targets hold detail longer.
	const DOUBLE S = 0.3 + 0.00109375 * std::max(DOUBLE(Width), 820.0);
	const DOUBLE D = DOUBLE(W) - Mesh->LODDepthOffset;
	// The depth is held to at least 1, which keeps a point at or behind the offset from dividing
	// by zero or turning the factor negative. Beyond that, doubling D halves the factor.
	const DOUBLE Below = DOUBLE(Mesh->LODDivisor) * ViewerFactor * std::max(D, 1.0) * C * Bias;
	const DOUBLE F = 420.0 * S * MaxDrawScale3D * DrawScale * LodScale * Mesh->LODRadius / Below;
	// A divisor that is not positive or a factor that is not finite: full
	// detail.
	if (!(Mesh->LODDivisor > 0.f) || !std::isfinite(F))
		return 1e30f;
	// The cap keeps the value finite when the double is narrowed to a float.
	return FLOAT(std::min(F, 1e30));
}

INT appSkeletalLodLevel(const USkeletalMesh* Mesh, INT Current, FLOAT LodFactor)
{
	const INT N = Mesh->LODModels.Num();
	// With one level or none there is nothing to choose and Current comes back unclamped. Render
	// does its own clamp afterwards.
	if (N <= 1)
		return Current;
	Current = std::clamp(Current, 0, N - 1);
	// Levels are searched from the finest, and the last is taken when no earlier one qualifies.
	// With display factors 1.0, 0.5 and 0.2, a factor of 0.6 fails against 1.0 and picks level 1,
	// while 0.4 falls through to level 2.
	INT Candidate = N - 1;
	for (INT i = 0; i < N - 1; i++)
		if (Mesh->LODModels(i).DisplayFactor < LodFactor)
		{
			Candidate = i;
			break;
		}
	if (Candidate > Current)
	{
		const FStaticLODModel& Now = Mesh->LODModels(Current);
		// Hysteresis applies only when going coarser. If the current level has a display factor of
		// 0.5 and a hysteresis of 0.05, it is left only once the factor drops below 0.45, yet it
		// is taken up again as soon as the factor passes 0.5. The gap stops flicker near the
		// threshold.
		return Now.DisplayFactor > LodFactor + Now.LODHysteresis ? Candidate : Current;
	}
	return Candidate;
}

/*-----------------------------------------------------------------------------
    Impostors.
-----------------------------------------------------------------------------*/

INT FLitSpriteVertexStream::GetComponents(FVertexComponent* Components)
{
	// Position, normal, colour and one texture coordinate pair, 12 + 12 + 4 + 8 = 36 bytes. The
	// order has to agree with the layout of FLitSpriteVertex.
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Float3, FVF_Normal);
	Components[2] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[3] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	return 4;
}

namespace
{
FVector SkelUnit(const FVector& V)
{
	// Vectors shorter than 0.0001 become zero instead of being divided by a length near zero.
	return V.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : V * (1.f / V.Size());
}
} // namespace

UBOOL appSkelImpostorQuad(AActor* Actor, const FVector& RightViewIn, const FVector& UpViewIn,
                          FLitSpriteVertex (&Out)[4])
{
	ULodMesh* Mesh = Actor ? Cast<ULodMesh>(Actor->Mesh) : nullptr;
	// The quad is sized by the actor's Texture: without one there is none.
	if (!Mesh || !Actor->Texture)
		return 0;
	const FLOAT DS = Actor->DrawScale;
	const FVector& DS3D = Actor->DrawScale3D;
	// The horizontal size of the texture scales both sides of the quad; its vertical size plays no
	// part.
	const FLOAT T = FLOAT(Actor->Texture->MaterialUSize());
	const FVector RightView = SkelUnit(RightViewIn), UpView = SkelUnit(UpViewIn);
	// 1.
	const FVector Centre = Actor->Location + Mesh->ImpostorOffset * DS;
	// 2.
	const FCoords Imp = GMath.UnitCoords / Mesh->ImpostorRotation;
	// Turns a vector by taking its components along the three axes of Imp.
	auto Turn = [&](const FVector& V) { return FVector(V | Imp.XAxis, V | Imp.YAxis, V | Imp.ZAxis); };
	// 3.
	const FLOAT SX = DS * DS3D.X * T * 0.5f * Mesh->ImpostorScale.X;
	// These are half extents, since the corners lie at plus and minus R and U. A texture 128 wide
	// with all scales at 1 gives 64 to each side of the centre.
	const FLOAT SY = DS * DS3D.Y * T * 0.5f * Mesh->ImpostorScale.Y;
	FVector R(1, 0, 0), U(0, 1, 0);
	// Picks which sides of the quad follow the camera: 0 takes both from the view and turns them,
	// 1 uses fixed axes for both, 2 lets only the right side follow the view and 3 only the up
	// side. Other values keep the unit axes, unscaled.
	switch (Mesh->ImpostorInts[0])
	{
	case 0:
		R = Turn(RightView) * SX;
		U = Turn(-UpView) * SY;
		break;
	case 1:
		R = Turn(FVector(0, 1, 0)) * SX;
		U = Turn(FVector(0, 0, -1)) * SY;
		break;
	case 2:
		R = RightView * SX;
		U = Turn(FVector(0, 0, -1)) * SY;
		break;
	case 3:
		R = Turn(FVector(0, 1, 0)) * SX;
		U = -UpView * SY;
		break;
	default:
		break;
	}
	// 4.
	FColor Colour;
	appMemcpy(&Colour, Mesh->ImpostorBytes, sizeof(Colour));
	// The stored alpha is overridden, so the vertex colour is opaque whatever the mesh holds.
	Colour.A = 255;
	if (GIsEditor && Actor->bSelected)
	{
		// No scene node is passed in, so the flag for tinting a selected actor is read from the
		// client's first viewport, which need not be the one being drawn.
		APlayerController* Viewer = nullptr;
		if (UClient* Client = Actor->XLevel && Actor->XLevel->Engine ? Actor->XLevel->Engine->Client : nullptr)
			Viewer = Client->Viewports.Num() && Client->Viewports(0) ? Client->Viewports(0)->Actor : nullptr;
		if (Viewer && (appPlayerViewFacts(Viewer).ShowFlags & 0x20000))
			Colour = FColor(127, 229, 127, 255);
	}
	// 5.
	const FVector Corners[4] = {-R - U, R - U, R + U, -R + U};
	const FLOAT UVs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	const FVector Face = SkelUnit(R ^ U);
	for (INT i = 0; i < 4; i++)
	{
		Out[i].Position = Centre + Corners[i];
		// With setting 1 each normal points from the centre to its own corner, unnormalised, so
		// lighting varies across the quad. Otherwise all four share the flat face normal, which is
		// zero if R and U do not span a plane.
		Out[i].Normal = Mesh->ImpostorInts[2] == 1 ? Corners[i] : Face;
		Out[i].Color = Colour;
		Out[i].U = UVs[i][0];
		Out[i].V = UVs[i][1];
	}
	return 1;
}

void DrawSkelImpostor(FDynamicActor* ActorInfo, FVector* /*Location*/, FLevelSceneNode* SceneNode, FRenderInterface* RI,
                      TList<FDynamicLight*>* Lights)
{
	guard(DrawSkelImpostor);
	AActor* Actor = ActorInfo ? ActorInfo->Actor : nullptr;
	ULodMesh* Mesh = Actor ? Cast<ULodMesh>(Actor->Mesh) : nullptr;
	if (!Mesh || !SceneNode || !RI)
		return;
	FLitSpriteVertexStream Stream;
	// Success also proves that the actor has a Texture, which the fallback for a missing impostor
	// material relies on.
	if (!appSkelImpostorQuad(Actor, SceneNode->PixelStepX, -SceneNode->PixelStepY, Stream.Vertices))
		return;
	// 6.
	UMaterial* Material = Mesh->ImpostorMaterial ? Mesh->ImpostorMaterial : Actor->Texture;
	// Only a bare texture needs blend settings made for it. Any other material is drawn with its
	// own.
	if (UTexture* Texture = Cast<UTexture>(Material))
	{
		UFinalBlend* Blend = appSharedTempObject(GSkelImpostorBlend, TEXT("SkelImpostorFinalBlend"));
		Blend->Material = Texture;
		Blend->TwoSided = 1;
		// Masking, or style 2, is tested before alpha, so a texture with both flags is alpha
		// tested at 127 and still writes depth. The remaining styles matter only for textures with
		// neither flag.
		if (Texture->bMasked || Actor->Style == 2)
		{
			Blend->FrameBufferBlending = 0;
			Blend->ZWrite = 1;
			Blend->ZTest = 1;
			Blend->AlphaTest = 1;
			Blend->AlphaRef = 127;
		}
		else if (Texture->bAlphaTexture)
		{
			Blend->FrameBufferBlending = 2;
			Blend->ZWrite = 0;
			Blend->ZTest = 1;
			Blend->AlphaTest = 1;
			Blend->AlphaRef = 0;
		}
		else
		{
			const INT Blending = Actor->Style == 3 ? 4 : Actor->Style == 4 ? 1 : Actor->Style == 6 ? 6 : Actor->Style == 7 ? 5 : -1;
			if (Blending >= 0)
			{
				Blend->FrameBufferBlending = BYTE(Blending);
				Blend->ZWrite = 0;
				Blend->ZTest = 1;
				Blend->AlphaTest = 0;
			}
		}
		Material = Blend;
	}
	// 7.
	const INT First = RI->SetDynamicStream(VS_FixedFunction, &Stream);
	// The corners are already in world space, hence the identity transform.
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	// 8.
	if (Mesh->ImpostorInts[2] == 0)
		RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	else
	{
		APlayerController* Viewer = SceneNode->Viewport ? SceneNode->Viewport->Actor : nullptr;
		RI->EnableLighting(1, 1, 1, nullptr, Viewer && appPlayerViewFacts(Viewer).RendMap == 7,
		                   ActorInfo->BoundingSphere);
		// Lights fill consecutive slots in list order until the actor's MaxLights is reached;
		// later ones are dropped.
		INT Slot = 0;
		for (TList<FDynamicLight*>* L = Lights; L && Slot < Actor->MaxLights; L = L->Next)
			RI->SetLight(Slot++, L->Element, 1.f);
		RI->SetAmbientLight(ActorInfo->AmbientColor);
	}
	// 9.
	RI->SetMaterial(Material, nullptr, nullptr, nullptr);
	// The fan reads its four vertices in order from First, the position returned by
	// SetDynamicStream, so it needs no index buffer.
	RI->SetIndexBuffer(nullptr, 0);
	RI->DrawPrimitive(PT_TriangleFan, First, 2, -1, -1);
	unguard;
}

/*-----------------------------------------------------------------------------
    USkeletalMeshInstance::Render.
-----------------------------------------------------------------------------*/

namespace
{
// Draws one section again for every projection that falls on the actor.
void DrawSkelProjectors(AActor* Actor, FLevelSceneNode* SceneNode, TList<FProjectorRenderInfo*>* Projectors,
                        FRenderInterface* RI, UMaterial* SectionMaterial, INT FirstIndex, INT NumFaces, INT MinIndex,
                        INT MaxIndex, DWORD ShowFlags)
{
	AActor* Base = Actor->GetProjectorBase();
	UViewport* Viewport = SceneNode->Viewport;
	// Projections come from two places, those attached to the projector base and those handed in
	// for this draw. The state changes below are skipped when both are empty.
	if ((!Base || !Base->Projectors.Num()) && !Projectors)
		return;
	if ((Viewport && Viewport->IsWire()) || !(ShowFlags & 0x20000000))
		return;
	ALevelInfo* Info = Actor->Level;
	const DOUBLE Now = Info ? DOUBLE(Info->TimeSeconds) : 0.0;
	UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
	const UBOOL bDrawable = appProjectorsDrawable(Client, Viewport ? Viewport->RenDev : nullptr);
	// Depth bias and lighting are changed for the projector passes only; the matching PopState
	// brings back the section's state, so no return may be added between the two.
	RI->PushState();
	RI->SetZBias(1);
	RI->EnableLighting(0, 0, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	auto Draw = [&](FProjectorRenderInfo* P)
	{
		// Each pass draws the section's own index range again from the buffers still bound, which
		// is why the caller must run this straight after drawing the section.
		RI->SetMaterial(P->GetMaterial(SceneNode, SectionMaterial), nullptr, nullptr, nullptr);
		RI->DrawPrimitive(PT_TriangleList, FirstIndex, NumFaces, MinIndex, MaxIndex);
	};
	if (Base)
		for (INT i = 0; i < Base->Projectors.Num();)
		{
			FProjectorRenderInfo* P = Base->Projectors(i);
			if (!P || !P->Keep(Now, bDrawable))
			{
				// The reference is released before the entry is removed. Removal moves the next
				// entry into slot i, so i must not advance here.
				if (P)
					P->RemoveReference();
				Base->Projectors.Remove(i);
				continue;
			}
			Draw(P);
			i++;
		}
	for (TList<FProjectorRenderInfo*>* L = Projectors; L; L = L->Next)
	{
		FProjectorRenderInfo* P = L->Element;
		if (!P)
			continue;
		if (!P->Keep(Now, bDrawable))
		{
			P->RemoveReference();
			continue;
		}
		// This exemption for the projector's owner is checked for the passed list only, not for
		// the base's own entries.
		if (P->Projector && P->Projector->bSkipOwner && P->Projector->Owner == Actor)
			continue;
		Draw(P);
	}
	RI->PopState();
}

// The overlay's constant colour fades out over its last half second.
void FadeOverlay(AActor* Actor)
{
	// The factor 510 maps half a second to 255: a countdown of 0.25 gives 127, and anything above
	// 0.5 is held at 255. Only a shader overlay with a constant colour in SpecularityMask is
	// touched.
	if (UShader* Shader = Cast<UShader>(Actor->OverlayMaterial))
		if (UConstantColor* Colour = Cast<UConstantColor>(Shader->SpecularityMask))
			Colour->Color.A = BYTE(std::clamp(appTrunc(Actor->OverlayCountdown * 510.f), 0, 255));
}
} // namespace

void USkeletalMeshInstance::Render(FDynamicActor* ActorInfo, FLevelSceneNode* SceneNode,
                                   TList<FDynamicLight*>* Lights, TList<FProjectorRenderInfo*>* Projectors,
                                   FRenderInterface* RI)
{
	guard(USkeletalMeshInstance::Render);
	// Most statistics below measure from this point, so their times overlap and must not be
	// summed. STATS_Mesh_Draw alone has its own start.
	DWORD Cycles = appCycles();
	AActor* A = ActorInfo ? ActorInfo->Actor : nullptr;
	USkeletalMesh* Skel = GetSkelMesh();
	if (!A || !SceneNode || !RI || !Skel)
		return;
	// 1.
	if (!Skel->LODModels.Num())
	{
		GLog->Logf(TEXT("No renderable data available for mesh [%s]"), Skel->GetName());
		return;
	}
	// 2.
	Skel->RenderPreProcess();
	UViewport* Viewport = SceneNode->Viewport;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const FPlayerViewFacts Facts = appPlayerViewFacts(Viewer);
	// Without a viewer the flags are zero, which turns off the displays that depend on them.
	const DWORD ShowFlags = Viewer ? Facts.ShowFlags : 0;
	// Set before any pose or skinning call, and read again for the influence lines near the end.
	bShowInfluences = Viewport && Viewport->bDebugNormals ? 1 : 0;
	// Takes a count nobody here reads. The pose is computed before the level is chosen when the
	// mesh has an impostor, because the root bone then supplies the reference point; otherwise it
	// waits until the level is known. Either way it runs once.
	INT Dummy = 0;
	// 3.
	if (Skel->ImpostorPresent)
		GetFrame(A, SceneNode, nullptr, 0, Dummy, 0);
	// 4.
	const FMatrix LocalToWorld = MeshToWorld();
	// 5.
	const FVector Reference = Skel->ImpostorPresent && BoneSpaces.Num()
	                              ? LocalToWorld.TransformFVector(BoneSpaces(0).Origin)
	                              : A->Location;
	// 6.
	FSceneNode* LodNode = SceneNode->GetLodSceneNode();
	if (!LodNode)
		LodNode = SceneNode;
	UViewport* LodViewport = LodNode->Viewport;
	const FLOAT ViewerFactor = LodViewport && LodViewport->Actor ? LodViewport->Actor->LODDistanceFactor : 1.f;
	const FLOAT Width = LodNode->RenderTarget ? FLOAT(LodNode->RenderTarget->GetWidth()) : 0.f;
	FLOAT Bias = 1.f;
	// In the editor the bias stays 1, so the detail settings do not affect what is shown there.
	if (!GIsEditor)
	{
		Bias = DetermineGlobalDetailBias(A);
		if (A->XLevel && A->Level)
			Bias *= A->Level->MeshLODFactor;
	}
	// The largest axis decides, so an actor scaled (1, 1, 3) is treated as three times its size
	// and keeps its detail longer.
	const FLOAT MaxScale3D = std::max({A->DrawScale3D.X, A->DrawScale3D.Y, A->DrawScale3D.Z});
	LodFactor = appSkeletalLodFactor(Skel, Width, LodNode->Project(Reference).W, ViewerFactor, Bias, MaxScale3D,
	                                 A->DrawScale, A->MeshLODScale);
	// 7.
	const INT N = Skel->LODModels.Num();
	// ForcedLodLevel counts from 1, so 1 means level 0. Zero and values beyond the last level
	// leave the choice automatic.
	if (ForcedLodLevel >= 1 && ForcedLodLevel <= N)
		CurrentLodLevel = ForcedLodLevel - 1;
	else
	{
		const INT Chosen = appSkeletalLodLevel(Skel, CurrentLodLevel, LodFactor);
		// Each level has its own set of vertices, so a change of level has to mark the skin stream
		// as changed.
		if (Chosen != CurrentLodLevel)
			SmoothSkinStream.Revision++;
		CurrentLodLevel = Chosen;
	}
	// Guards the indexing below, notably for a mesh with one level, where appSkeletalLodLevel
	// hands back the old value unchecked.
	CurrentLodLevel = std::clamp(CurrentLodLevel, 0, N - 1);
	// 8.
	const UBOOL bForced = ForcedLodLevel >= 1 && ForcedLodLevel <= N;
	// The impostor takes over only past the last level: that level must be current and the factor
	// must have fallen to its display factor or lower. A forced level always shows the real mesh.
	// The return also skips the debug displays and light statistics.
	if (!bForced && Skel->ImpostorPresent && CurrentLodLevel == N - 1 &&
	    Skel->LODModels(N - 1).DisplayFactor >= LodFactor)
	{
		FVector Where = Reference;
		DrawSkelImpostor(ActorInfo, &Where, SceneNode, RI, Lights);
		GStats.AddDword(GEngineStats.STATS_Mesh_Skel, appCycles() - Cycles);
		return;
	}
	// 9.
	const UBOOL bWire = (Viewport && Viewport->IsWire()) || bForceWireframe;
	// 10.
	if (!Skel->ImpostorPresent)
		GetFrame(A, SceneNode, nullptr, 0, Dummy, 0);
	// 11.
	const UBOOL bDrawSkeleton = Viewport && Viewport->bDebugBones && DebugPivots.Num();
	// Hiding the skin leaves the other debug displays running.
	const UBOOL bDrawMesh = !(Viewport && Viewport->bDebugSkin);
	// 12.
	RI->SetTransform(TT_LocalToWorld, LocalToWorld);
	GStats.AddDword(GEngineStats.STATS_Mesh_LOD, appCycles() - Cycles);
	FStaticLODModel& Model = Skel->LODModels(CurrentLodLevel);
	const UBOOL bTinted = A->bSelected && (ShowFlags & 0x20000);
	// Stays zero unless the lit branch below sets lights, and the statistics at the end depend on
	// that.
	INT LightsSet = 0;
	// A copy, because the lit branch moves its centre and the actor's own sphere must stay as it
	// is for the debug drawing.
	FSphere LitSphere = ActorInfo->BoundingSphere;
	UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
	UEngine* ViewEngine = Client ? Client->Engine : nullptr;
	// 13.
	if (bDrawMesh && (Model.SmoothSections.Num() || Model.RigidSections.Num()))
	{
		const INT Mode = Facts.RendMap;
		// 13.1 Lighting.
		if (bWire)
		{
			// No lights are set here; the wire colour is supplied entirely as ambient light. The
			// selection tint below works the same way.
			RI->EnableLighting(1, 0, 0, nullptr, Viewer && Mode == 7, ActorInfo->BoundingSphere);
			RI->SetAmbientLight(bTinted ? FColor(120, 255, 75, 255)
			                            : ViewEngine ? ViewEngine->SkinnedMeshWireColor : FColor(255, 255, 255, 255));
		}
		else if (bTinted)
		{
			RI->EnableLighting(1, 0, 0, nullptr, Viewer && Mode == 7, ActorInfo->BoundingSphere);
			RI->SetAmbientLight(FColor(128, 255, 128, 255));
		}
		else if (Viewer && Mode == 34)
		{
		}
		else
		{
			// The base only decides whether the actor counts as unlit. The lights, their limit and
			// the ambient colour still come from this actor. Render mode 34 never gets here and
			// keeps the lighting state already in force.
			AActor* LightingActor = A->bLightingFromBase && A->Base ? A->GetAmbientLightingActor() : A;
			if (LightingActor && !LightingActor->bUnlit && appGathersLights(Viewer, Mode))
			{
				const FVector Root =
				    BoneSpaces.Num() ? LocalToWorld.TransformFVector(BoneSpaces(0).Origin) : A->Location;
				// Animation can carry the mesh away from its actor, so the sphere moves with the
				// root bone: a root 10 units above the actor's location raises the centre by 10.
				LitSphere.X += Root.X - A->Location.X;
				LitSphere.Y += Root.Y - A->Location.Y;
				LitSphere.Z += Root.Z - A->Location.Z;
				RI->EnableLighting(1, 0, 1, nullptr, Mode == 7, LitSphere);
				for (TList<FDynamicLight*>* L = Lights; L && LightsSet < A->MaxLights; L = L->Next)
					RI->SetLight(LightsSet++, L->Element, 1.f);
				RI->SetAmbientLight(ActorInfo->AmbientColor);
			}
			else
				RI->EnableLighting(0, 0, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
		}
		UMaterial* DetailOverlay = A->Level && A->Level->HighDetailMode ? A->DetailOverlayMaterial : nullptr;
		auto SectionMaterial = [&](const FSkelMeshSection& S, UShader*& Wire, const TCHAR* WireName) -> UMaterial*
		{
			// The section's index goes through the mesh's material table; one beyond the table is
			// used directly as the texture index.
			const INT TextureIndex =
			    S.MaterialIndex < Skel->Materials.Num() ? Skel->Materials(S.MaterialIndex).TextureIndex : S.MaterialIndex;
			UMaterial* Material = GetMaterial(TextureIndex, A);
			// Wireframe replaces overlays as well as the section's own material.
			return bWire ? SkelWireShader(Wire, WireName)
			             : ApplyOverlayMaterial(Material, A->OverlayMaterial, DetailOverlay);
		};
		// 13.2 Smooth sections.
		if (Model.SmoothSections.Num())
		{
			// The callback mode and the instance are set before the pool is asked for, since
			// GetSize and GetStreamData use both to reach this instance's skinned vertices.
			SmoothSkinStream.bStreamCallback = 1;
			SmoothSkinStream.SkinInstance = this;
			FVertexPool* Pool = GetVertexPool(&SmoothSkinStream);
			if (Pool)
			{
				// A lent pool may last have served another stream, so it is pointed at this one
				// before it is bound.
				if (Pool->Client != &SmoothSkinStream)
					Pool->SetClient(&SmoothSkinStream);
				Pool->FramesLeft = 1000;
				FVertexStream* Streams[1] = {Pool};
				RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
			}
			if (Skel->TesselationFactor > 1.f)
				RI->SetNPatchTesselation(Skel->TesselationFactor);
			GStats.AddDword(GEngineStats.STATS_Mesh_Rigid, appCycles() - Cycles);
			if (Model.SmoothIndexBuffer.Revision <= 0)
				Model.SmoothIndexBuffer.Revision = 1;
			RI->SetIndexBuffer(&Model.SmoothIndexBuffer, 0);
			GStats.AddDword(GEngineStats.STATS_Mesh_Result, appCycles() - Cycles);
			// The fade is written before the section materials are set, so they use this frame's
			// alpha.
			FadeOverlay(A);
			const DWORD DrawStart = appCycles();
			// Smooth sections lie end to end in the index buffer and their start is counted here:
			// after a section of 100 faces the next begins at index 300. Empty sections add
			// nothing, so skipping them keeps the count right.
			INT FirstIndex = 0;
			for (const FSkelMeshSection& S : Model.SmoothSections)
			{
				if (!S.NumFaces)
					continue;
				UMaterial* Material = SectionMaterial(S, GSkelWireShaderSmooth, TEXT("SkelSmoothWireframeShader"));
				RI->SetMaterial(Material, nullptr, nullptr, nullptr);
				RI->DrawPrimitive(PT_TriangleList, FirstIndex, S.NumFaces, S.MinIndex, S.MaxIndex);
				DrawSkelProjectors(A, SceneNode, Projectors, RI, Material, FirstIndex, S.NumFaces, S.MinIndex,
				                   S.MaxIndex, ShowFlags);
				FirstIndex += 3 * S.NumFaces;
			}
			GStats.AddDword(GEngineStats.STATS_Mesh_Draw, appCycles() - DrawStart);
		}
		// 13.3 Rigid sections.
		if (Model.RigidSections.Num())
		{
			// Rigid sections have their own wire colour, while a selected actor keeps the same
			// green on both kinds.
			if (bWire)
				RI->SetAmbientLight(bTinted ? FColor(120, 255, 75, 255)
				                            : ViewEngine ? ViewEngine->RigidMeshWireColor : FColor(255, 255, 255, 255));
			RI->SetIndexBuffer(&Model.RigidIndexBuffer, 0);
			FVertexStream* Streams[1] = {&Model.SkinStream};
			RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
			// The smaller count keeps a bone index valid in both arrays, which are read together
			// below.
			const INT NumBones = std::min(BoneSpaces.Num(), Skel->RefBasesInverse.Num());
			FadeOverlay(A);
			INT LastBone = -1, LastMaterial = -1;
			UMaterial* Material = nullptr;
			for (const FSkelMeshSection& S : Model.RigidSections)
			{
				// Neighbouring sections on the same bone share one transform. A section whose bone
				// lies outside the range leaves the current transform in place.
				if (S.BoneIndex != LastBone && S.BoneIndex < NumBones)
				{
					LastBone = S.BoneIndex;
					// The bone matrix acts first, carrying vertices from the reference pose to the
					// current one in mesh space; LocalToWorld then places them in the world. The
					// product cannot be reordered.
					RI->SetTransform(TT_LocalToWorld,
					                 appSkinBoneMatrix(BoneSpaces(LastBone), Skel->RefBasesInverse(LastBone)) *
					                     LocalToWorld);
				}
				if (!S.NumFaces)
					continue;
				if (S.MaterialIndex != LastMaterial)
				{
					LastMaterial = S.MaterialIndex;
					Material = SectionMaterial(S, GSkelWireShaderRigid, TEXT("SkelRigidWireframeShader"));
					RI->SetMaterial(Material, nullptr, nullptr, nullptr);
				}
				// Unlike smooth sections, rigid ones carry their own start index.
				RI->DrawPrimitive(PT_TriangleList, S.FirstIndex, S.NumFaces, S.MinIndex, S.MaxIndex);
				DrawSkelProjectors(A, SceneNode, Projectors, RI, Material, S.FirstIndex, S.NumFaces, S.MinIndex,
				                   S.MaxIndex, ShowFlags);
				// Forgets the material after the projector passes, which set others, so the next
				// section sets its own again.
				LastMaterial = -1;
			}
		}
	}
	// 14.
	GStats.AddDword(GEngineStats.STATS_Mesh_Skel, appCycles() - Cycles);
	// 15. Debug displays.
	if (bDrawSkeleton)
	{
		// The rigid sections leave a bone's transform behind, and the pivots are in mesh space.
		RI->SetTransform(TT_LocalToWorld, LocalToWorld);
		{
			// The extra block ends this batcher before the transform changes, so its lines belong
			// to mesh space.
			FLineBatcher Lines(RI, 1);
			const FColor Bone = A->bSelected ? FColor(76, 255, 76, 0) : FColor(255, 255, 255, 0);
			for (INT i = 0; i < DebugPivots.Num(); i++)
			{
				// A bone that is its own parent, or has no parent entry, counts as a root and gets
				// no line to a parent.
				const INT Parent = i < DebugParents.Num() ? DebugParents(i) : i;
				if (Parent != i && Parent >= 0 && Parent < DebugPivots.Num())
					Lines.DrawLine(DebugPivots(i), DebugPivots(Parent), Bone);
			}
			// Joins the mesh origin to the first pivot; bDrawSkeleton has already made sure there
			// is one.
			Lines.DrawLine(FVector(0, 0, 0), DebugPivots(0), FColor(220, 0, 245, 0));
		}
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		// Each pivot needs a matching bone frame, so the axes are left out when there are fewer
		// frames than pivots.
		if (BoneSpaces.Num() >= DebugPivots.Num())
		{
			FLineBatcher Lines(RI, 1);
			for (INT i = 0; i < DebugPivots.Num(); i++)
			{
				const INT Parent = i < DebugParents.Num() ? DebugParents(i) : i;
				if (Parent == i)
					continue;
				const FVector Where = LocalToWorld.TransformFVector(DebugPivots(i));
				const FCoords& B = BoneSpaces(i);
				const FVector Axes[3] = {B.XAxis, B.YAxis, B.ZAxis};
				const FColor Colours[3] = {FColor(255, 0, 0, 0), FColor(0, 255, 0, 0), FColor(0, 0, 255, 0)};
				// Axes are made unit length after the transform, so they measure 7 world units
				// whatever the actor's scale.
				for (INT k = 0; k < 3; k++)
					Lines.DrawLine(Where, Where + SkelUnit(LocalToWorld.TransformNormal(Axes[k])) * 7.f, Colours[k]);
			}
		}
		RI->SetTransform(TT_LocalToWorld, LocalToWorld);
	}
	if (Viewport && Viewport->bDebugBounds)
	{
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		FLineBatcher Lines(RI, 1);
		const FColor Blue(72, 90, 255, 255);
		Lines.DrawBox(ActorInfo->BoundingBox, Blue);
		const FSphere& S = ActorInfo->BoundingSphere;
		const FVector C(S.X, S.Y, S.Z);
		Lines.DrawCircle(C, FVector(1, 0, 0), FVector(0, 1, 0), Blue, S.W, 16);
		Lines.DrawCircle(C, FVector(1, 0, 0), FVector(0, 0, 1), Blue, S.W, 16);
		Lines.DrawCircle(C, FVector(0, 1, 0), FVector(0, 0, 1), Blue, S.W, 16);
	}
	const FVector Scale3D = A->DrawScale3D * A->DrawScale * Skel->Scale;
	// The spheres are drawn with a single radius, which fits only when all three scales agree to
	// within 0.0001. Boxes and the collision mesh share the condition.
	const UBOOL bUniform = std::fabs(Scale3D.X - Scale3D.Y) < 0.0001f && std::fabs(Scale3D.Y - Scale3D.Z) < 0.0001f &&
	                       std::fabs(Scale3D.X - Scale3D.Z) < 0.0001f;
	if (bUniform && (ShowFlags & 0x80000000u))
	{
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		FLineBatcher Lines(RI, 1);
		const FLOAT Scale = Scale3D.X;
		for (const FSkelBoneSphere& S : Skel->BoneCollisionSpheres)
		{
			const INT Bone = MatchRefBone(S.BoneName);
			if (Bone < 0)
				continue;
			const FCoords B = GetBoneCoords(Bone);
			const FVector Centre = B.Origin + B.XAxis * (S.Center.X * Scale) + B.YAxis * (S.Center.Y * Scale) +
			                       B.ZAxis * (S.Center.Z * Scale);
			const FColor C = CalcCollisionPrimRenderColor(S.BlockFlag, S.BlockZeroExtent, S.BlockNonZeroExtent);
			Lines.DrawCircle(Centre, B.XAxis, B.YAxis, C, S.Radius * Scale, 16);
			Lines.DrawCircle(Centre, B.XAxis, B.ZAxis, C, S.Radius * Scale, 16);
			Lines.DrawCircle(Centre, B.YAxis, B.ZAxis, C, S.Radius * Scale, 16);
		}
		for (const FSkelBoneBox& Box : Skel->BoneCollisionBoxes)
		{
			const INT Bone = MatchRefBone(Box.BoneName);
			if (Bone < 0)
				continue;
			const FCoords B = GetBoneCoords(Bone);
			const FColor C = CalcCollisionPrimRenderColor(Box.BlockFlag, Box.BlockZeroExtent, Box.BlockNonZeroExtent);
			auto Corner = [&](INT i)
			{
				// Bits 1, 2 and 4 of the corner number choose the sign on X, Y and Z: corner 5 is
				// +X, -Y, +Z. The offset is added in bone space before scaling.
				const FVector L((i & 1 ? 1.f : -1.f) * Box.Radii.X + Box.Offset.X,
				                (i & 2 ? 1.f : -1.f) * Box.Radii.Y + Box.Offset.Y,
				                (i & 4 ? 1.f : -1.f) * Box.Radii.Z + Box.Offset.Z);
				return B.Origin + B.XAxis * (L.X * Scale) + B.YAxis * (L.Y * Scale) + B.ZAxis * (L.Z * Scale);
			};
			// Two corners share an edge when their numbers differ in one bit. Starting only from
			// the end where that bit is clear draws each of the 8 * 3 / 2 = 12 edges once.
			for (INT i = 0; i < 8; i++)
				for (INT Bit : {1, 2, 4})
					if (!(i & Bit))
						Lines.DrawLine(Corner(i), Corner(i | Bit), C);
		}
		// Pending lines go out before the static mesh is drawn with a transform of its own.
		Lines.Flush();
		// The collision static mesh's edges.
		if (UStaticMesh* Hull = Cast<UStaticMesh>(Skel->CollisionMesh))
		{
			const FColor Wire =
			    ViewEngine ? (A->IsAMover() ? ViewEngine->MoverCollisionColor : ViewEngine->ActorCollisionColor)
			               : FColor(255, 255, 255, 255);
			appDrawStaticMeshWire(RI, Hull, ActorInfo->LocalToWorld, ActorInfo->BoundingSphere, Wire, bTinted);
		}
	}
	// The rigid-body properties: the live model's lines under the rigid-body
	// world's switches, else the properties' primitives in the actor's frame.
	if (UKMeshProps* Props = Cast<UKMeshProps>(Skel->KarmaProps))
	{
		// A live model takes precedence; the stored properties are drawn only when there is none
		// and a viewer exists.
		if (FKarmaModel* Body = A->getKModel())
			KModelDraw(Body, KGData ? INT(KGData->DebugDrawFlags) : 0, KLineDraw);
		else if (Viewer)
		{
			RI->SetTransform(TT_LocalToWorld, A->LocalToWorld());
			Props->Draw(RI, INT(ShowFlags));
		}
	}
	const INT Mode = Facts.RendMap;
	if (bShowInfluences && DebugInfluences.Num() && !(Mode == 13 || Mode == 14 || Mode == 15))
	{
		if (!bDrawMesh && Skel->LODModels.Num())
		{
			// With the mesh hidden the sections above were not drawn, so skinning is run here for
			// its side effects and the vertices are thrown away. At least one element is allocated
			// so that a level without dynamic wedges still has a buffer.
			TArray<FAnimMeshVertex> Scratch;
			Scratch.AddZeroed(std::max(Model.NumDynWedges, 1));
			ComputeSkinVerts(Skel, this, Scratch.GetData(), 0, Dummy);
		}
		RI->SetTransform(TT_LocalToWorld, LocalToWorld);
		FLineBatcher Lines(RI, 1);
		for (const FVisNormal& V : DebugInfluences)
		{
			// Green marks up to one influence, orange two, purple three, light blue four and pale
			// grey more.
			const FColor C = V.NumInfluences <= 1   ? FColor(0, 204, 0, 0)
			                 : V.NumInfluences == 2 ? FColor(204, 51, 0, 0)
			                 : V.NumInfluences == 3 ? FColor(204, 0, 255, 0)
			                 : V.NumInfluences == 4 ? FColor(38, 191, 255, 0)
			                                        : FColor(229, 229, 229, 0);
			Lines.DrawLine(V.Origin, V.Origin + SkelUnit(V.Normal), C);
		}
	}
	// 16. Lighting statistics.
	UEngine* StatEngine = Viewer && Viewer->XLevel ? Viewer->XLevel->Engine : nullptr;
	UCanvas* Canvas = Viewport ? Viewport->Canvas : nullptr;
	// Besides the engine's switch, this needs lights that were really set, more than 30 bones in
	// the reference skeleton and at least one animation channel, which keeps simple meshes out of
	// the listing.
	if (StatEngine && StatEngine->StatLight && LightsSet && Skel->RefSkeleton.Num() > 30 && Channels.Num() && Canvas)
	{
		const FColor Yellow(255, 255, 0, 255);
		Canvas->PenY += 16.f;
		DrawStat(Canvas, Yellow, 4, TEXT(" Lighting - mesh:%s actor:%s sphereradius %f "), Skel->GetName(),
		         A->GetName(), LitSphere.W);
		Canvas->PenY += 3.f;
		INT n = 0;
		// The number also advances over entries that are not printed, so it matches the slot the
		// light was given when the mesh was lit.
		for (TList<FDynamicLight*>* L = Lights; L && n < A->MaxLights; L = L->Next, n++)
		{
			FDynamicLight* Light = L->Element;
			if (!Light || !Light->Actor)
				continue;
			DrawStat(Canvas, Yellow, 4, TEXT("[%i]{%2i}(%s) Rad %4.4f Col %3.2f %3.2f %3.2f Alph %4.4f "), n,
			         INT(Light->Actor->LightEffect), Light->Actor->GetName(), Light->Radius, Light->Color.X,
			         Light->Color.Y, Light->Color.Z, Light->Color.W);
		}
	}
	unguard;
}
