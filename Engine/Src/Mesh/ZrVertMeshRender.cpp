// Drawing a vertex mesh instance: placement (or facing the viewer), the
// level of detail of the view, the pose written into the mesh's shared
// render vertices, the index list of the faces kept, lighting, one draw per
// section and the bounds display; and the animation statistics lines.
#include "Engine.h"
#include "ZrLineBatcher.h"
#include "ZrMeshMatrices.h"
#include "ZrModifier.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrShader.h"
#include "ZrVertMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Draws one actor's vertex mesh in a fixed order: transform, vertex count for the view, pose,
// index list, lighting, then one draw call per section. The pose goes into a vertex stream owned
// by the mesh, so it must reach the device before another actor with the same mesh is posed. The
// index list and the face counts per section are built together, and the section loop relies on
// both having the same order. The statistics lines are drawn from within GetFrame, which receives
// the scene node for that purpose.
UShader* GVertMeshWireframeShader = nullptr;

// Created on first use and then reused by later wireframe draws.
UShader* VertMeshWireframeShader()
{
	if (!GVertMeshWireframeShader)
	{
		appSharedTempObject(GVertMeshWireframeShader, TEXT("VertMeshWireframeShader"));
		GVertMeshWireframeShader->Wireframe = 1;
	}
	return GVertMeshWireframeShader;
}

// The placement of a mesh that turns to face the viewer: the mesh's scale
// and rotations, its origin added after them, then the facing frame.
FMatrix VertFacingPlacement(const UVertMesh* M, const AActor* A, const FVector& ViewOrigin)
{
	const FVector S(A->DrawScale3D.X * A->DrawScale * M->Scale.X, A->DrawScale3D.Y * A->DrawScale * M->Scale.Y,
	                A->DrawScale3D.Z * A->DrawScale * M->Scale.Z);
	// The origin is added unscaled in the facing frame, whose Z axis points at the viewer: an
	// origin of (0,0,10) brings the mesh 10 units closer. PrePivot plays no part here.
	return appMeshScaleMatrix(S) * appMeshRotationMatrix(M->RotOrigin) * appMeshRotationMatrix(A->Rotation) *
	       appMeshTranslationMatrix(M->Origin) * appVertMeshFacingMatrix(A->Location, ViewOrigin);
}

// The index list of one draw, handed to the device once.
class FVertMeshIndexList : public FIndexBuffer
{
public:
	TArray<_WORD> Indices;
	// A fresh id per list keeps the device from mistaking it for an earlier draw's indices. The
	// revision can stay at 1 because the list is complete before it is handed over.
	QWORD CacheId = MakeCacheID(CID_IndexBuffer);

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return Indices.Num() * INT(sizeof(_WORD)); }
	void GetContents(void* Data) override
	{
		if (Indices.Num())
			appMemcpy(Data, Indices.GetData(), GetSize());
	}
	INT GetIndexSize() override { return sizeof(_WORD); }
};
} // namespace

void VertDrawStatText(UCanvas* Canvas, FColor Color, INT X, const TCHAR* Text)
{
	DrawStatText(Canvas, Color, X, Text);
}

void UVertMeshInstance::DrawAnimStats(AActor* Owner, FLevelSceneNode* SceneNode)
{
	UViewport* Viewport = appSceneNodeViewport(SceneNode);
	AActor* Viewer = Viewport ? Viewport->Actor : nullptr;
	UEngine* Engine = Viewer && Viewer->XLevel ? Viewer->XLevel->Engine : nullptr;
	UCanvas* Canvas = Viewport ? Viewport->Canvas : nullptr;
	UVertMesh* M = GetVertMesh();
	// Runs for each posed draw, so it leaves early unless the animation statistics are switched on
	// and there is a canvas to write to.
	if (!Engine || !Engine->StatAnim || !Canvas || !M || !Owner)
		return;
	// The names shown are those of the owning actor when that one drives the animation.
	AActor* AnimActor = Owner->bOwnerDrivesAnim && Owner->Owner ? Owner->Owner : Owner;
	const FColor Yellow(255, 255, 0, 255);
	Canvas->PenY += 6.f;
	VertDrawStat(Canvas, Yellow, 4, TEXT(" Animation - mesh:%s actor:%s  instance:%s channels:"), M->GetName(),
	             AnimActor->GetName(), GetName());
	Canvas->PenY += 3.f;
	if (Owner->bOwnerDrivesAnim)
	{
		VertDrawStat(Canvas, Yellow, 4, TEXT(" AnimByOwner: %s"), AnimActor->GetName());
		Canvas->PenY += 3.f;
	}
	if (AnimSequence != NAME_None)
	{
		// A sequence the mesh does not have is shown with 1 frame. The animframe value printed is
		// the position as a fraction of the sequence, negative during a tween, not a frame number.
		const FMeshAnimSeq* Seq = GetAnimSeq(AnimSequence);
		const INT Frames = Seq ? Seq->NumFrames : 1;
		VertDrawStat(Canvas, Yellow, 4, TEXT(" Anim: [%s]"),
		             *FString::Printf(TEXT("(%s) Seq:{%s} animframe: %4.2f frames: %i rate %f"), AnimActor->GetName(),
		                              *AnimSequence, AnimFrame, Frames, AnimRate));
	}
}

void UVertMeshInstance::Render(FDynamicActor* ActorInfo, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                               TList<FProjectorRenderInfo*>* /*Projectors*/, FRenderInterface* RI)
{
	guard(UVertMeshInstance::Render);
	AActor* A = ActorInfo ? ActorInfo->Actor : nullptr;
	UVertMesh* M = A ? Cast<UVertMesh>(A->Mesh) : nullptr;
	// 1.
	if (!M || !SceneNode || !RI || A->bHideMesh)
		return;
	// 2.
	if (!M->LODLevels[0].Sections.Num())
		M->RenderPreProcess();
	UViewport* Viewport = SceneNode->Viewport;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const FPlayerViewFacts Facts = appPlayerViewFacts(Viewer);
	// 3.
	const FMatrix LocalToWorld =
	    A->bFaceViewer ? VertFacingPlacement(M, A, SceneNode->ViewLocation) : appVertMeshPlacement(M, A, bPhysicsPose);
	RI->SetTransform(TT_LocalToWorld, LocalToWorld);
	// 4.
	const FLOAT Depth = SceneNode->Project(A->Location).W;
	const FLOAT Fov = Viewer ? Facts.FovAngle : 1.f;
	// The editor ignores the level's detail factor. Without a viewer, the field of view counts as
	// 1, which favours more detail.
	const FLOAT Level = GIsEditor ? 1.f : A->Level ? A->Level->MeshLODFactor : 1.f;
	const FLOAT Width = Viewport ? FLOAT(Viewport->SizeX) : 0.f;
	const FLOAT MaxScale3D = std::max({std::fabs(A->DrawScale3D.X), std::fabs(A->DrawScale3D.Y), std::fabs(A->DrawScale3D.Z)});
	const INT LODVerts = appVertMeshLodVerts(M, Depth, Width, Fov, Level, A->DrawScale, MaxScale3D, A->MeshLODBias);
	// 5.
	AZoneInfo* Zone = A->Region.Zone;
	if (!M->LODLevels[0].Sections.Num() ||
	    !(A->Texture || (Zone && Zone->FallbackTexture) || (A->Level && A->Level->FallbackTexture)))
		return;
	// 6.
	const UBOOL bWire = Viewport && Viewport->IsWire();
	INT Delivered = LODVerts;
	// The stride is that of the render vertex, while GetFrame writes the position and normal at
	// the start of each one.
	GetFrame(A, SceneNode, reinterpret_cast<FVector*>(M->VertexStream.Vertices.GetData()), sizeof(FAnimMeshVertex),
	         Delivered, 0);
	// 7.
	FVertMeshIndexList List;
	TArray<INT> SectionFaces;
	appVertMeshLodIndices(M, LODVerts, List.Indices, SectionFaces);
	// 8.
	const UBOOL bTinted = A->bSpecialTint && Viewer && Viewer->bSpecialTintView;
	const INT Mode = Facts.RendMap;
	// Wireframe comes before the tint, and the tint before normal lighting; each sets one flat
	// ambient colour in place of the light list.
	if (bWire)
	{
		RI->EnableLighting(1, 0, 0, nullptr, Viewer && Mode == 7, ActorInfo->BoundingSphere);
		UClient* Client = Viewport ? Cast<UClient>(Viewport->GetOuter()) : nullptr;
		RI->SetAmbientLight(bTinted                        ? FColor(120, 255, 75, 255)
		                    : Client && Client->Engine ? Client->Engine->SkinnedMeshWireColor
		                                               : FColor(255, 255, 255, 255));
	}
	else if (bTinted)
	{
		RI->EnableLighting(1, 0, 0, nullptr, 1, FSphere(FVector(0, 0, 0), 0.f));
		RI->SetAmbientLight(FColor(128, 255, 128, 255));
	}
	else if (Viewer && Mode == 34)
	{
	}
	else
	{
		// An attached actor may take its lighting from another actor, so that both are lit alike.
		// The unlit test is then made on that actor.
		AActor* LightingActor = A->bLightingFromBase && A->Base ? A->GetAmbientLightingActor() : A;
		if (LightingActor && !LightingActor->bUnlit && appGathersLights(Viewer, Mode))
		{
			RI->EnableLighting(1, 0, 1, nullptr, Mode == 7, ActorInfo->BoundingSphere);
			INT Slot = 0;
			// Lights beyond MaxLights are dropped in list order.
			for (TList<FDynamicLight*>* L = Lights; L && Slot < A->MaxLights; L = L->Next)
				RI->SetLight(Slot++, L->Element, 1.f);
			RI->SetAmbientLight(ActorInfo->AmbientColor);
		}
		else
			RI->SetAmbientLight(FColor(255, 255, 255, 255));
	}
	// 9.
	const INT BaseVertex = RI->SetDynamicStream(VS_FixedFunction, &M->VertexStream);
	const INT BaseIndex = List.Indices.Num() ? RI->SetDynamicIndexBuffer(&List, BaseVertex) : 0;
	// 10.
	UMeshInstance* Own = M->MeshGetInstance(A);
	INT FirstIndex = 0;
	const TArray<FLODMeshSection>& Sections = M->LODLevels[0].Sections;
	for (INT s = 0; s < Sections.Num(); s++)
	{
		const FLODMeshSection& S = Sections(s);
		const INT Faces = s < SectionFaces.Num() ? SectionFaces(s) : 0;
		if (S.NumFaces)
		{
			if (!bWire && !bForceWireframe)
			{
				// Two numbers are in play: the instance is asked by texture index, while the
				// actor's skins are looked up by the section's material index. A skin array that
				// reaches that index takes over.
				const INT TextureIndex =
				    S.MaterialIndex < M->Materials.Num() ? M->Materials(S.MaterialIndex).TextureIndex : S.MaterialIndex;
				UMaterial* Material = Own ? Own->GetMaterial(TextureIndex, A) : nullptr;
				if (A->Skins.Num() > S.MaterialIndex)
					Material = A->GetSkin(S.MaterialIndex);
				RI->SetMaterial(Material, nullptr, nullptr, nullptr);
			}
			else
				RI->SetMaterial(VertMeshWireframeShader(), nullptr, nullptr, nullptr);
			if (Faces)
				RI->DrawPrimitive(PT_TriangleList, BaseIndex + FirstIndex, Faces, S.MinIndex, S.MaxIndex);
		}
		// Advances even when the section was not drawn, since its indices are still in the list.
		// After a section of 10 faces the next one starts 30 indices further on.
		FirstIndex += Faces * 3;
	}
	// 11.
	if (Viewport && Viewport->bDebugBounds)
	{
		// The bounding box is already in world space, so the mesh's placement must not be applied
		// to it again.
		RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
		FLineBatcher Lines(RI, 1);
		Lines.DrawBox(ActorInfo->BoundingBox, FColor(72, 90, 255, 255));
	}
	unguard;
}
