// Drawing the spring mesh: its deformed vertices as one shared dynamic
// stream over the static mesh's own index buffers and sections.
#include "Engine.h"
#include "ZrProcMesh.h"
#include "ZrRenderLevel.h"
#include "ZrRenderSolidMaterial.h"
#include "ZrStaticMeshRender.h"

// Draws a spring mesh by pairing its deformed vertices with the static mesh's own index buffers.
// Render points the single global stream at the actor, raises its revision and hands it to the
// render interface, which takes the layout and the vertex bytes from the stream's methods. One
// stream object serves each actor in turn, so Owner must be set before SetDynamicStream is called.
// Lights set for the draw are cleared again at the end.
FProcVertStream procVertStream;

namespace
{
FRenderSolidMaterial GProcMeshWireMaterial;
} // namespace

INT FProcVertStream::GetComponents(FVertexComponent* Components)
{
	// Order and types must mirror FProcMeshVertex, because GetStreamData copies those records as
	// raw bytes.
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Float3, FVF_Normal);
	Components[2] = FVertexComponent(CT_Color, FVF_Diffuse);
	Components[3] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	return 4;
}

void FProcVertStream::GetStreamData(void* Dest)
{
	if (Owner && Owner->ProcVerts.Num())
		appMemcpy(Dest, Owner->ProcVerts.GetData(), Owner->ProcVerts.Num() * sizeof(FProcMeshVertex));
}

void AxProcMesh::Render(FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights, FRenderInterface* RI)
{
	guard(AxProcMesh::Render);
	// The indices come from StaticMesh, so they fit ProcVerts only while MeshData was built from
	// that same mesh; after a mesh swap nothing is drawn until they agree.
	if (!Texture || !ProcVerts.Num() || !StaticMesh || !MeshData || MeshData->BuiltMesh != StaticMesh)
		return;
	const DWORD StartCycles = appCycles();
	UViewport* Viewport = SceneNode->Viewport;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const FPlayerViewFacts Facts = appPlayerViewFacts(Viewer);
	// 1.
	RI->SetTransform(TT_LocalToWorld, LocalToWorld());
	RI->EnableLighting(1, 0, 1, nullptr, Viewer && Facts.RendMap == 7, StaticMesh->GetRenderBoundingSphere(this));
	INT NumLights = 0;
	for (TList<FDynamicLight*>* L = Lights; L && NumLights < MaxLights; L = L->Next)
		RI->SetLight(NumLights++, L->Element, 1.f);
	RI->SetAmbientLight(FColor(AmbientGlow, AmbientGlow, AmbientGlow, 255));
	// 2.
	procVertStream.Owner = this;
	// The stream object stays the same from actor to actor, so the new revision is what marks its
	// contents as changed.
	procVertStream.Revision++;
	// Base is passed on with the index buffer, so that the mesh's zero-based indices find this
	// actor's vertices within the dynamic stream.
	const INT Base = RI->SetDynamicStream(VS_FixedFunction, &procVertStream);
	if (Viewport && Viewport->IsWire())
	{
		// 3.
		RI->EnableLighting(1, 0, 0, nullptr, 0, StaticMesh->GetRenderBoundingSphere(this));
		UClient* Client = Cast<UClient>(Viewport->GetOuter());
		const FColor Wire = Client && Client->Engine ? Client->Engine->StaticMeshWireColor : FColor(255, 255, 255, 255);
		RI->SetAmbientLight(bSelected && Viewer && (Facts.ShowFlags & 0x20000) ? Wire : appHalfWireColor(Wire));
		RI->SetMaterial(GProcMeshWireMaterial.Get(TEXT("ProcMeshLineMaterial")), nullptr, nullptr, nullptr);
		RI->SetIndexBuffer(&StaticMesh->WireIndexBuffer, Base);
		RI->DrawPrimitive(PT_LineList, 0, StaticMesh->WireIndexBuffer.Indices.Num() / 2, 0,
		                  StaticMesh->VertexStream.Vertices.Num() - 1);
	}
	else
	{
		// 4.
		RI->SetIndexBuffer(&StaticMesh->IndexBuffer, Base);
		UMaterial* Material = Skins.Num() && Skins(0) ? Skins(0) : Texture;
		RI->SetMaterial(Material, nullptr, nullptr, nullptr);
		for (const FStaticMeshSection& S : StaticMesh->Sections)
			if (S.NumPrimitives)
				RI->DrawPrimitive(S.bStrip ? PT_TriangleStrip : PT_TriangleList, S.FirstIndex, S.NumPrimitives,
				                  S.MinVertexIndex, S.MaxVertexIndex);
	}
	// 5.
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	// Clears just the slots filled above, so this actor's lights do not carry over into a later
	// draw.
	for (INT i = 0; i < NumLights; i++)
		RI->SetLight(i, nullptr, 1.f);
	GStats.AddDword(GEngineStats.STATS_Particle_Render, appCycles() - StartCycles);
	unguard;
}
