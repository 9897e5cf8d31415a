// Drawing one actor: the lights that reach it through the leaves it
// touches, the batch path of static, unlit static meshes, the renderer of
// its kind, sprites, and the debug views (bounds, collision, anti-portals).
#include "ZrProjectorBatch.h"
#include <algorithm>
#include "Engine.h"
#include "ZrActorLighting.h"
#include "ZrPhysicsHelpers.h"
#include "ZrRenderLevel.h"
#include "ZrStaticMeshBatch.h"

namespace
{
// The gathered lights of one actor: at most MAX_VIEW_LIGHTS, each once.
struct FLightCandidates
{
	// Just the first Num entries are set; the rest hold no valid pointer.
	FDynamicLight* Lights[MAX_VIEW_LIGHTS];
	INT Num = 0;

	// Takes a light unless it was taken already, does not reach the
	// sphere (a sunlight always does), or the list is full.
	void Consider(FDynamicLight* Light, const FSphere& Sphere)
	{
		// A tag equal to the global count marks a light already taken for this actor. A light that
		// fails the reach test is not tagged, so it is tested again if another leaf offers it.
		if (!Light || Num >= MAX_VIEW_LIGHTS || Light->ConsideredTag == GConsideredTag)
			return;
		if (!Light->Actor || Light->Actor->LightEffect != LE_Sunlight)
		{
			// Compares squares to avoid a root. A light radius of 100 and a sphere radius of 20
			// reach 120, or 14400 squared; a light 121 away gives 14641 and is refused, while one
			// at exactly 120 is kept.
			const FLOAT Reach = Light->Radius + Sphere.W;
			if (Reach * Reach < (Light->Position - FVector(Sphere.X, Sphere.Y, Sphere.Z)).SizeSquared())
				return;
		}
		Light->ConsideredTag = GConsideredTag;
		Lights[Num++] = Light;
	}
};

// Whether a static mesh actor is lit by its stored static lighting, so
// that only dynamic lights are added.
UBOOL LitStatically(AActor* Actor)
{
	// A mover counts here whatever its other flags. For other static meshes, bLightChanged brings
	// the static lights of the leaves back into the gathering.
	return Actor->DrawType == DT_StaticMesh && (Actor->IsAMover() || (Actor->bStatic && !Actor->bLightChanged));
}

UBOOL HasSpecialIncludes(AActor* Actor)
{
	// Looks at the first slot alone, so a list that starts with an empty name counts as no list.
	return Actor->bSpecialLit && Actor->SpecialIncludes[0] != NAME_None;
}

// Whether a light may light the actor by the special-lighting rules.
UBOOL SpecialLightingAccepts(AActor* Actor, AActor* LightActor)
{
	if (HasSpecialIncludes(Actor))
		return CheckSpecialInclude(Actor, LightActor);
	// The negations turn any nonzero value into the same truth value, so the test asks whether
	// both are special or both are not.
	return !LightActor->bSpecialLit == !Actor->bSpecialLit;
}

// The static lights of a leaf: the model's run from the leaf's start to
// its null entry.
template <typename FuncT> void ForEachLeafStaticLight(UModel* Model, INT Leaf, FuncT&& Func)
{
	if (!Model || !Model->Leaves.IsValidIndex(Leaf))
		return;
	// A negative start means the leaf has no run of lights.
	const INT First = Model->Leaves(Leaf).LightList;
	if (First < 0)
		return;
	// The array size bounds the walk as well as the null entry. An entry that is not an actor is
	// passed over and does not end the run.
	for (INT i = First; i < Model->Lights.Num() && Model->Lights(i); i++)
		if (Model->Lights(i)->IsA(AActor::StaticClass()))
			Func(static_cast<AActor*>(Model->Lights(i)));
}

// The collision cylinder of the actor in the collision view.
void DrawCollisionDebug(AActor* Actor, FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	UViewport* Viewport = SceneNode->Viewport;
	const UBOOL bCollision = Viewport && Viewport->bDebugCollision && (Actor->bCollideActors || Actor->bCollideWorld);
	// The second way in needs the editor, a selected actor and the show flag, and ignores whether
	// the actor collides.
	const UBOOL bRadii = GIsEditor && Actor->bSelected && Viewport && Viewport->Actor &&
	                     (appPlayerViewFacts(Viewport->Actor).ShowFlags & 0x2);
	if (!bCollision && !bRadii)
		return;
	// The cylinder is given in world space with fixed axes, so it stays upright however the actor
	// is turned.
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	FLineBatcher Lines(RI, 1);
	Lines.DrawCylinder(RI, Actor->Location, FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1),
	                   Actor->IsAMover() ? FColor(255, 0, 255, 255) : FColor(0, 255, 255, 255), Actor->CollisionRadius,
	                   Actor->CollisionHeight, 16);
}

// The edges of an anti-portal's faces.
void DrawAntiPortal(FDynamicActor* Proxy, FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	AActor* Actor = Proxy->Actor;
	UConvexVolume* Volume = Cast<UConvexVolume>(Actor->AntiPortal);
	if (!Volume)
		return;
	const DWORD Show = SceneNode->Viewport && SceneNode->Viewport->Actor
	                       ? appPlayerViewFacts(SceneNode->Viewport->Actor).ShowFlags
	                       : 0;
	// The two flags work in opposite senses: in the editor 0x800 hides the edges, in the game
	// 0x800000 is needed to show them. Without a viewport actor Show is 0, so the editor draws and
	// the game does not.
	if (GIsEditor ? (Show & 0x800) != 0 : !(Show & 0x800000))
		return;
	RI->SetTransform(TT_LocalToWorld, Proxy->LocalToWorld);
	FLineBatcher Lines(RI, 0);
	const FColor Color = Actor->bSelected ? FColor(255, 128, 0, 255) : FColor(128, 64, 0, 255);
	// The remainder closes each outline: with four vertices the last edge runs from 3 back to 0.
	for (const FConvexVolumeFace& Face : Volume->Faces)
		for (INT v = 0; v < Face.Vertices.Num(); v++)
			Lines.DrawLine(Face.Vertices(v), Face.Vertices((v + 1) % Face.Vertices.Num()), Color);
}

// The glow a pawn shows over its mesh: a brightening sprite of its texture
// just behind it, sized by its height and growing with distance up to 50
// units away.
void DrawPawnGlow(APawn* Pawn, FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	// DrawSprite takes its input from the actor's own fields, so the pawn is changed for one call.
	// Whatever is changed here must be saved and put back, because the mesh is rendered from the
	// same pawn right afterwards.
	const FVector SavedScale3D = Pawn->DrawScale3D;
	const FLOAT SavedScale = Pawn->DrawScale;
	const BYTE SavedStyle = Pawn->Style;
	const BYTE SavedDrawType = Pawn->DrawType;
	const FVector SavedLocation = Pawn->Location;
	const FVector Sight = Pawn->Location - SceneNode->ViewLocation;
	const FLOAT Distance = Sight.Size();
	// The root reaches 1 at a Distance of 2500 and stays there. With a CollisionHeight of 50, F is
	// then 1; at 625 it is 0.5.
	const FLOAT F = appSqrt(std::min(Distance, 2500.f) * 0.0004f) * Pawn->CollisionHeight * 0.02f;
	Pawn->DrawScale3D = FVector(0.45f * F, F, 0.f);
	Pawn->DrawScale = 1.f;
	// Sight points from the view to the pawn, so adding it moves the sprite away from the viewer.
	Pawn->Location += Sight.SafeNormal() * (0.8f * Pawn->CollisionRadius);
	Pawn->Style = 6;
	Pawn->DrawType = DT_Sprite;
	DrawSprite(Pawn, SceneNode, RI);
	Pawn->DrawScale3D = SavedScale3D;
	Pawn->DrawScale = SavedScale;
	Pawn->Style = SavedStyle;
	Pawn->DrawType = SavedDrawType;
	Pawn->Location = SavedLocation;
}

// Whether an attached actor is beyond its cull distance, measured from the
// view to the actor it hangs on.
UBOOL AttachmentCulled(AActor* Attached, AActor* Parent, FLevelSceneNode* SceneNode)
{
	const FLOAT C = Attached->CullDistance;
	// Zero or a negative distance turns culling off.
	if (!(C > 0.f))
		return 0;
	const APlayerController* Viewer = SceneNode->Viewport ? SceneNode->Viewport->Actor : nullptr;
	const FLOAT Bias = Viewer ? Viewer->CullBias : 1.f;
	// The bias scales the measured distance: with C at 1000 and a bias of 2, the actor is culled
	// beyond 500 units.
	return C * C < (SceneNode->ViewLocation - Parent->Location).SizeSquared() * Bias * Bias;
}

// The actors hanging on a skeletal mesh's bones, each placed on its bone
// and drawn with the parent's lights.
void RenderBoneAttachments(AActor* Actor, USkeletalMesh* Mesh, FLevelSceneNode* SceneNode,
                           TList<FDynamicLight*>* Lights, TList<FProjectorRenderInfo*>* Projectors,
                           FRenderInterface* RI)
{
	// Posing is put off until an attachment passes the filters, and then done at most once per
	// call.
	UBOOL bPosed = 0;
	for (INT i = 0; i < Actor->AttachedActors.Num(); i++)
	{
		AActor* Attached = Actor->AttachedActors(i);
		// An actor listed on itself has to be skipped, or its Render would call itself through
		// this loop.
		if (!Attached || Attached == Actor || Attached->bDeleteMe || Attached->AttachmentBone == NAME_None)
			continue;
		// The filter is asked as if the actor hung on no bone.
		const FName Bone = Attached->AttachmentBone;
		Attached->AttachmentBone = NAME_None;
		const UBOOL bFiltered = SceneNode->FilterActor(Attached);
		// Put back before the tests below, because a continue would otherwise leave the actor
		// without its bone and the check above would skip it from then on.
		Attached->AttachmentBone = Bone;
		if (!bFiltered || !SceneNode->FilterAttachment(Attached) || AttachmentCulled(Attached, Actor, SceneNode))
			continue;
		// The bones of this tick's pose (the mesh's own drawing poses it).
		if (!bPosed)
		{
			if (UMeshInstance* Instance = Mesh->MeshGetInstance(Actor))
				if (USkeletalMeshInstance* Skeletal = Instance->GetUSkeletalMeshInstance())
					Skeletal->ForceGetFrame();
			bPosed = 1;
		}
		// Has to follow the posing step, since the placement depends on where the bones are now.
		if (!Mesh->SetAttachmentLocation(Actor, Attached))
			continue;
		// The order matters: place the actor, drop its render data, then fetch the proxy, so that
		// the proxy cannot keep the earlier placement.
		Attached->ClearRenderData();
		// Calls Render directly and not RenderActor, so no lights or projectors are gathered for
		// the attachment. A skeletal attachment goes on to draw its own attachments in the same
		// way.
		if (FDynamicActor* Proxy = Attached->GetActorRenderData())
			Proxy->Render(SceneNode, Lights, Projectors, RI);
	}
}

// The shared final blend of sprites.
UFinalBlend* SpriteBlend()
{
	// One object serves all sprites, so each use must set every field it depends on.
	static UFinalBlend* Blend = nullptr;
	return appSharedTempObject(Blend, TEXT("SpriteFinalBlend"));
}
} // namespace

/*-----------------------------------------------------------------------------
    FSpriteVertexStream.
-----------------------------------------------------------------------------*/

FSpriteVertexStream::FSpriteVertexStream() : CacheId(MakeCacheID(CID_VertexStream)) {}

// The order must match the layout of the vertex members, because the stream hands over raw bytes.
INT FSpriteVertexStream::GetComponents(FVertexComponent* Components)
{
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	return 3;
}

// Copies all four vertices, so Dest needs room for the whole array.
void FSpriteVertexStream::GetStreamData(void* Dest)
{
	appMemcpy(Dest, Vertices, sizeof(Vertices));
}

void FSpriteVertexStream::GetRawStreamData(void** Dest, INT FirstVertex)
{
	*Dest = FirstVertex >= 0 && FirstVertex < 4 ? &Vertices[FirstVertex] : nullptr;
}

// A1 and A2 are half extents. The corners run around the edge of the quad, which lets a fan of two
// triangles cover it.
void FSpriteVertexStream::SetQuad(const FVector& Centre, const FVector& A1, const FVector& A2, FColor Color)
{
	const DWORD C = appPackVertexColor(Color);
	const FVector Corners[4] = {Centre - A1 - A2, Centre + A1 - A2, Centre + A1 + A2, Centre - A1 + A2};
	const FLOAT UVs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (INT i = 0; i < 4; i++)
	{
		Vertices[i].Position = Corners[i];
		Vertices[i].Color = C;
		Vertices[i].U = UVs[i][0];
		Vertices[i].V = UVs[i][1];
	}
}

/*-----------------------------------------------------------------------------
    Sprites.
-----------------------------------------------------------------------------*/

UFinalBlend* appSpriteMaterial(UTexture* Texture, BYTE Style)
{
	// The next call overwrites the returned object, so the caller has to draw with it before
	// asking for another.
	UFinalBlend* Blend = SpriteBlend();
	Blend->Material = Texture;
	Blend->TwoSided = 1;
	// Reset first because the masked branch leaves 127 behind, which a following alpha texture
	// would otherwise test against.
	Blend->AlphaRef = 0;
	// A masked texture wins over both the style and the alpha texture flag.
	if (Texture->bMasked || Style == 2)
	{
		Blend->FrameBufferBlending = 0;
		Blend->ZWrite = 1;
		Blend->ZTest = 1;
		Blend->AlphaTest = 1;
		Blend->AlphaRef = 127;
		return Blend;
	}
	// The style plays no part here: an alpha texture gets the same blend for every style that
	// reaches this test.
	if (Texture->bAlphaTexture)
	{
		Blend->FrameBufferBlending = 2;
		Blend->ZWrite = 0;
		Blend->ZTest = 1;
		Blend->AlphaTest = 1;
		return Blend;
	}
	// The translucent styles; any other draws solid.
	BYTE Blending = 0;
	switch (Style)
	{
	case 3:
		Blending = 4;
		break;
	case 4:
		Blending = 1;
		break;
	case 6:
		Blending = 6;
		break;
	case 7:
		Blending = 5;
		break;
	default:
		break;
	}
	Blend->FrameBufferBlending = Blending;
	// Depth is written by solid sprites alone. Style 3 gives Blending 4 and no depth write; style
	// 1 falls to the default, 0, and writes depth.
	Blend->ZWrite = Blending == 0;
	Blend->ZTest = 1;
	Blend->AlphaTest = 0;
	return Blend;
}

void DrawSprite(AActor* Actor, FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(DrawSprite);
	UMaterial* Material = Actor->Texture;
	if (!Material)
		return;
	// A vector of nearly no length becomes zero instead of being normalized, and the quad then
	// collapses along that axis.
	auto Unit = [](const FVector& V) { return V.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : V.SafeNormal(); };
	const FVector Right = Unit(SceneNode->PixelStepX);
	const FVector Up = -Unit(SceneNode->PixelStepY);
	const FLOAT U = FLOAT(Material->MaterialUSize());
	// H is half the width: 64 texels at DrawScale 2 and DrawScale3D.X 1 give a vector 64 long and
	// a sprite 128 units wide.
	const FVector H = Right * (Actor->DrawScale * Actor->DrawScale3D.X * U * 0.5f);
	const FVector V = Up * (Actor->DrawScale * Actor->DrawScale3D.Y * U * 0.5f);
	FPlane Colour(1, 1, 1, 1);
	if (GIsEditor)
	{
		const DWORD Show = SceneNode->Viewport && SceneNode->Viewport->Actor
		                       ? appPlayerViewFacts(SceneNode->Viewport->Actor).ShowFlags
		                       : 0;
		// The selection tint goes before the light's hue; outside the editor the colour stays
		// white.
		if ((Show & 0x20000) && Actor->bSelected)
			Colour = FPlane(0.5f, 0.9f, 0.5f, 1.f);
		else if (Actor->LightType)
			Colour = FGetHSV(Actor->LightHue, Actor->LightSaturation, 255);
	}
	// Rounds down and clamps, so 0.5 becomes 127 and values above 1 stay at 255.
	auto Byte = [](FLOAT C) { return BYTE(std::clamp(appFloor(C * 255.f), 0, 255)); };
	const FColor Color(Byte(Colour.X), Byte(Colour.Y), Byte(Colour.Z), Byte(Colour.W));
	// A material that is not a texture is drawn as it is, without regard to the actor's style.
	if (UTexture* Texture = Cast<UTexture>(Material))
		Material = appSpriteMaterial(Texture, Actor->Style);
	FSpriteVertexStream Stream;
	Stream.SetQuad(Actor->Location, H, V, Color);
	const INT First = RI->SetDynamicStream(VS_FixedFunction, &Stream);
	// The corners are already in world space, so a transform left from an earlier draw must not
	// apply.
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	RI->SetMaterial(Material, nullptr, nullptr, nullptr);
	RI->SetIndexBuffer(nullptr, 0);
	// Four vertices form two fan triangles with no index buffer; First is the start that
	// SetDynamicStream returned.
	RI->DrawPrimitive(PT_TriangleFan, First, 2, 0, 0);
	unguard;
}

/*-----------------------------------------------------------------------------
    FDynamicActor::Render.
-----------------------------------------------------------------------------*/

void FDynamicActor::Render(FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                           TList<FProjectorRenderInfo*>* Projectors, FRenderInterface* RI)
{
	guard(FDynamicActor::Render);
	UViewport* Viewport = SceneNode->Viewport;
	// 1.
	HActor Hit(Actor);
	const UBOOL bHit = Viewport && Viewport->bHitTestFrame;
	// Matched by the PopHit at the end. A return added in between would leave this entry on the
	// stack, and Hit must stay in scope until then.
	if (bHit)
		Viewport->PushHit(reinterpret_cast<BYTE*>(&Hit), sizeof(Hit));
	// 2.
	if (Viewport && Viewport->bDebugBounds)
	{
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		{
			FLineBatcher Red(RI, 1);
			Red.DrawBox(BoundingBox, FColor(255, 0, 0, 255));
		}
		FLineBatcher Green(RI, 1);
		Green.DrawBox(DebugBox, FColor(0, 255, 0, 255));
	}
	// 3. The weather measures the time since its last render first (its
	// spawn box leads the viewer by the viewer's speed) and sets the time
	// itself; set here, that time would always be 0.
	if (Actor->Level && !Actor->IsA(AxWeatherEffect::StaticClass()))
		Actor->LastDrawnTime = Actor->Level->TimeSeconds;
	// 4.
	const INT Mode = Viewport && Viewport->Actor ? appPlayerViewFacts(Viewport->Actor).RendMap : 5;
	UBOOL bEditorIcon = 0;
	// The first matching branch draws the actor. A set static mesh is tested before the AxProcMesh
	// class, which is matched whatever its DrawType.
	if (Actor->DrawType == DT_StaticMesh && Actor->StaticMesh)
	{
		DrawCollisionDebug(Actor, SceneNode, RI);
		RenderStaticMesh(this, SceneNode, Lights, Projectors, RI);
	}
	else if (AxProcMesh* Proc = Cast<AxProcMesh>(Actor))
	{
		Proc->Render(SceneNode, Lights, RI);
		bEditorIcon = 1;
	}
	else if (Actor->DrawType == DT_Mesh && Actor->Mesh)
	{
		DrawCollisionDebug(Actor, SceneNode, RI);
		APawn* Pawn = Actor->GetAPawn();
		// The glow goes first, so the mesh is drawn after it.
		if (Pawn && Pawn->Texture && Pawn->bGlowSprite)
			DrawPawnGlow(Pawn, SceneNode, RI);
		if (UMeshInstance* Instance = Actor->Mesh->MeshGetInstance(Actor))
			Instance->Render(this, SceneNode, Lights, Projectors, RI);
		// Runs after the mesh's own rendering, and also when no mesh instance was found.
		if (USkeletalMesh* Skeletal = Cast<USkeletalMesh>(Actor->Mesh))
			RenderBoneAttachments(Actor, Skeletal, SceneNode, Lights, Projectors, RI);
	}
	else if (Actor->DrawType == DT_Brush && Actor->IsA(ABrush::StaticClass()) && Actor->Brush)
		Actor->Brush->Render(this, SceneNode, RI);
	else if (Actor->DrawType == DT_Sprite && Actor->Texture && Mode != 30)
	{
		DrawSprite(Actor, SceneNode, RI);
		DrawCollisionDebug(Actor, SceneNode, RI);
	}
	else if (Actor->DrawType == DT_Particle && Actor->IsA(AEmitter::StaticClass()))
	{
		static_cast<AEmitter*>(Actor)->Render(this, SceneNode, Lights, RI);
		bEditorIcon = 1;
	}
	else if (Actor->DrawType == DT_Particle && Actor->IsA(AxEmitter::StaticClass()))
	{
		// The interface is set for this one call and cleared afterwards, so nothing later can use
		// it by accident.
		appSetPclRenderInterface(RI);
		static_cast<AxEmitter*>(Actor)->Render(SceneNode, RI);
		appSetPclRenderInterface(nullptr);
		bEditorIcon = 1;
	}
	else if (Actor->DrawType == DT_Particle && Actor->IsA(AxWeatherEffect::StaticClass()))
	{
		static_cast<AxWeatherEffect*>(Actor)->Render(SceneNode, RI);
		bEditorIcon = 1;
	}
	else if (Actor->DrawType == DT_FluidSurface && Actor->IsA(AFluidSurfaceInfo::StaticClass()))
		static_cast<AFluidSurfaceInfo*>(Actor)->Render(this, SceneNode, Lights, RI);
	// These kinds draw no sprite of their own, so the editor adds the actor's texture as an icon.
	if (bEditorIcon && GIsEditor && Actor->Texture)
		DrawSprite(Actor, SceneNode, RI);
	if (Actor->DrawType == DT_AntiPortal && Actor->AntiPortal)
		DrawAntiPortal(this, SceneNode, RI);
	// 6. The editor's guides over the actor.
	if (GIsEditor)
		Actor->RenderEditorInfo(SceneNode, RI, this);
	UClass* ActorClass = AActor::StaticClass();
	// The defaults are read as an actor only if their size equals the full property size of the
	// class; otherwise the pointer stays null.
	AActor* ActorDefault = ActorClass->Defaults.Num() && ActorClass->Defaults.Num() == ActorClass->GetPropertiesSize()
	                           ? reinterpret_cast<AActor*>(ActorClass->GetDefaults())
	                           : nullptr;
	if (SceneNode->FilterAttachment(ActorDefault))
		Actor->PostRender(SceneNode, RI);
	if (bHit)
		Viewport->PopHit(0);
	unguard;
}

/*-----------------------------------------------------------------------------
    RenderActor.
-----------------------------------------------------------------------------*/

void RenderActor(FRenderState* State, FDynamicActor* Proxy)
{
	guard(RenderActor);
	AActor* Actor = Proxy->Actor;
	FLevelSceneNode* SceneNode = State->SceneNode;
	FRenderInterface* RI = State->RenderInterface;
	UModel* Model = State->Model;
	// 1.
	const UBOOL bSkipUnlessLit = !GIsEditor && HasSpecialIncludes(Actor);
	UBOOL bLit = 0;
	// 2.
	FSphere Sphere = Proxy->BoundingSphere;
	// The changes go to a local copy, and the proxy's own sphere keeps its values.
	if (Actor->DrawType == DT_Mesh && Cast<USkeletalMesh>(Actor->Mesh))
	{
		// A skeletal mesh is lit about its root bone.
		UMeshInstance* Instance = Actor->Mesh->MeshGetInstance(Actor);
		USkeletalMeshInstance* Skeletal = Instance ? Instance->GetUSkeletalMeshInstance() : nullptr;
		if (Skeletal)
		{
			// Shifts the centre by the root's offset from the actor and keeps the radius: a root
			// 50 above Location raises the sphere by 50.
			const FVector Root = Skeletal->GetBoneCoords(0).Origin;
			Sphere.X += Root.X - Actor->Location.X;
			Sphere.Y += Root.Y - Actor->Location.Y;
			Sphere.Z += Root.Z - Actor->Location.Z;
		}
	}
	else if (Actor->DrawType == DT_StaticMesh && Actor->bSpecialLit)
		Sphere.W *= 10.5f;
	// 3, 4.
	AActor* LightingActor = Actor->Base && Actor->bLightingFromBase ? Actor->GetAmbientLightingActor() : Actor;
	TList<FDynamicLight*>* Lights = nullptr;
	// The unlit flag comes from the lighting actor, while the leaves and special rules used below
	// are those of the drawn actor.
	if (!LightingActor->bUnlit)
	{
		// Raising the count makes all earlier tags stale at once, so no light has to be reset
		// between actors.
		GConsideredTag++;
		FLightCandidates Taken;
		const UBOOL bOnlyDynamic = LitStatically(Actor);
		const DWORD StartCycles = appCycles();
		// An actor may touch several leaves, and a light found in more than one is still kept
		// once, through its tag.
		for (INT Leaf : Actor->RenderLeaves)
		{
			if (!Model || !Model->Leaves.IsValidIndex(Leaf))
				continue;
			auto Offer = [&](FDynamicLight* Light)
			{
				if (!Light || !Light->Actor || !SpecialLightingAccepts(Actor, Light->Actor))
					return;
				Taken.Consider(Light, Sphere);
			};
			if (!bOnlyDynamic)
				ForEachLeafStaticLight(Model, Leaf, [&](AActor* L) { Offer(L->GetLightRenderData()); });
			// Dynamic lights are offered to statically lit meshes too. LeafLights is indexed like
			// the model's leaves, a null run means none, and a null entry ends a run.
			if (Actor->bAcceptsDynamicLights && State->LeafLights)
				if (FDynamicLight** Run = State->LeafLights[Leaf])
					for (; *Run; Run++)
						Offer(*Run);
		}
		GStats.AddDword(GEngineStats.STATS_Visibility_MeshLight, appCyclesSince(StartCycles));
		bLit = Taken.Num > 0;
		// 5.
		if (Taken.Num)
			Lights = GetRelevantLights(SceneNode, Proxy, Sphere, Taken.Lights, Taken.Num);
	}
	// Leaves before PushState, so there is no render state to restore.
	if (bSkipUnlessLit && !bLit)
		return;
	// 5. Projectors of the leaves the actor touches.
	TList<FProjectorRenderInfo*>* Projectors = nullptr;
	// Does not depend on the lighting above: an unlit actor can still receive projectors.
	if (Actor->bAcceptsProjectors && State->LeafProjectors && Model)
		for (INT Leaf : Actor->RenderLeaves)
		{
			if (!Model->Leaves.IsValidIndex(Leaf))
				continue;
			if (FProjectorRenderInfo** Run = State->LeafProjectors[Leaf])
				for (; *Run; Run++)
					if (appProjectorReachesActor(*Run, Actor, Proxy->BoundingBox, Projectors))
						appListPush(Projectors, *Run);
		}
	// 6. Static, unlit-by-anything static meshes draw from the level's
	// batches: only an actor every section of which has its slot.
	ULevel* Level = State->Level;
	UViewport* Viewport = SceneNode->Viewport;
	// Must come after both lists are gathered, because a single light or projector rules the batch
	// out. The slot counts must agree as well: a mesh of three sections with two slots is drawn
	// the ordinary way.
	const UBOOL bBatched = Actor->DrawType == DT_StaticMesh && Actor->StaticMesh && Actor->bStatic &&
	                       !Actor->MeshLightingInstance && !Actor->OverlayMaterial && !GIsEditor &&
	                       !(Viewport && Viewport->IsWire()) && !Lights && !Projectors && Level && Level->Engine &&
	                       Level->Engine->UseStaticMeshBatching && Level->MeshBatches.Num() &&
	                       State->StaticMeshBatchList &&
	                       Actor->SectionBatchSlots.Num() == Actor->StaticMesh->Sections.Num();
	if (bBatched)
	{
		RenderBatchedStaticMesh(Actor, State->StaticMeshBatchList, SceneNode);
		return;
	}
	RI->PushState();
	// A mirrored transform reverses the winding. If just one determinant is negative the product
	// is negative and the cull mode flips; if both are, the two mirrorings cancel out.
	RI->SetCullMode(Proxy->Determinant * SceneNode->Determinant < 0.f ? CM_CCW : CM_CW);
	Proxy->Render(SceneNode, Lights, Projectors, RI);
	// Undoes the cull mode and the other pushed state that Render changed, so the next actor
	// starts from the same state.
	RI->PopState();
	unguard;
}
