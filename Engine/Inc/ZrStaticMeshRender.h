// Drawing static-mesh actors and their baked per-vertex lighting.
//
// An actor drawn on its own binds the mesh's streams (positions and
// normals, vertex colours or the white-with-alpha stream, the baked
// lighting of its UStaticMeshInstance, the UV streams up to the highest its
// materials need) and draws every section: opaque ones first, then the
// translucent ones near enough to sort, each back to front from a sorted
// index buffer made for the frame. A second-UV-set material on the actor
// (UV2Material) joins each section's material (CalcMaterialOverride).
//
// Baked lighting (Illuminate) stores, per light that reaches the actor,
// one bit per vertex saying whether the light reaches that vertex, and the
// sum of the static lights in the instance's colour stream; at draw time
// only dynamic lights are applied on top.
#pragma once

#include "Core.h"
#include "ZrRenderDevice.h"

class AActor;
class UMaterial;
class UStaticMesh;
class UStaticMeshInstance;
class FLevelSceneNode;
struct FDynamicActor;
struct FDynamicLight;
struct FProjectorRenderInfo;
struct FStaticMeshLightInfo;
template <class T> class TList;

// Translucent sections are sorted only within this distance (squared).
inline constexpr FLOAT STATICMESH_SORT_DISTANCE_SQUARED = 67108864.f;

// Draws an unbatched static-mesh actor.
void RenderStaticMesh(FDynamicActor* Proxy, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                      TList<FProjectorRenderInfo*>* Projectors, FRenderInterface* RI);
// A wire colour at half strength (each component halved), as unselected
// actors' wireframes are drawn.
FColor appHalfWireColor(FColor Wire);
// Draws the mesh's wire edges (its vertex stream and wire index buffer) as
// lines at LocalToWorld, lit by Wire alone (halved unless bFull); nothing
// for a mesh without edges.
void appDrawStaticMeshWire(FRenderInterface* RI, UStaticMesh* Mesh, const FMatrix& LocalToWorld, const FSphere& Bounds,
                           FColor Wire, UBOOL bFull);
// Draws one section from the mesh's own index buffer (already bound).
void DrawSection(UStaticMesh* Mesh, INT SectionIndex, UMaterial* Material, FRenderInterface* RI);
// Draws one section back to front from the eye.
void DrawSortedSection(FLevelSceneNode* SceneNode, FDynamicActor* Proxy, UStaticMesh* Mesh, INT SectionIndex,
                       UMaterial* Material, FRenderInterface* RI);
// The material drawn instead of Material for the actor's second-UV-set
// override; valid until the next call (its shared objects are reused).
UMaterial* CalcMaterialOverride(AActor* Actor, UMaterial* Material);
// Whether the actor draws the section sorted: its material asks for it and
// the actor is within sorting distance of the view.
UBOOL appStaticMeshSectionSorted(FDynamicActor* Proxy, const FVector& ViewOrigin, UMaterial* Material);

// One section's triangles, farthest first from ViewOrigin (mesh space),
// handed to the device as a dynamic index buffer for one draw. A strip
// section is unrolled into its triangle list (degenerate joins dropped), so
// such a section draws as a list of NumPrimitives() triangles.
class FSortedIndexBuffer : public FIndexBuffer
{
public:
	UStaticMesh* StaticMesh;
	INT SectionIndex;
	FVector ViewOrigin;
	_WORD BaseVertexIndex;
	UBOOL bFlip;

	FSortedIndexBuffer(UStaticMesh* InMesh, INT InSection, const FVector& InViewOrigin, _WORD InBase, UBOOL InFlip);
	// Only used as a dynamic index buffer, never cached by id.
	QWORD GetCacheId() override { return 0; }
	INT GetRevision() override { return 1; }
	INT GetSize() override { return NumPrimitives() * 6; }
	void GetContents(void* Out) override;
	INT GetIndexSize() override { return 2; }
	// The triangles written: the section's triangle count for a list, the
	// strip's non-degenerate triangles for a strip.
	INT NumPrimitives();
};

// The section's triangles as index triples (a strip unrolled with its
// alternating winding, degenerate triangles dropped); indices that leave
// the index buffer end the list.
void appStaticMeshSectionTriangles(UStaticMesh* Mesh, INT SectionIndex, TArray<_WORD>& Out);

/*-----------------------------------------------------------------------------
    Baked lighting.
-----------------------------------------------------------------------------*/

// Recomputes the instance's baked colours from its light infos: the static
// lights' contributions summed (negative lights last, subtracted), then
// modulated by the mesh's vertex colours when it uses them, alpha from the
// mesh. Vertices past a light info's bits are not lit by it.
void CalculateStaticMeshLighting(UStaticMesh* Mesh, UStaticMeshInstance* Instance, FDynamicActor* Proxy);
// Orders light infos so that negative lights come after all others.
void appSortStaticMeshLightInfos(FStaticMeshLightInfo* Infos, INT Count);
// Whether an actor is on its way out (destroyed or being destroyed).
UBOOL appActorPendingDestroy(const AActor* Actor);
// Whether the actor takes baked static lighting: baked-lit, or a mover
// that is not lit only dynamically.
UBOOL appTakesBakedLighting(AActor* Actor);
