// Static projection records of a static-mesh actor: the mesh in world and
// projector space, each triangle rejected, kept whole or clipped against
// the projection volume, each section's pieces stored as triangles over a
// shared vertex list in the actor's StaticProjectors.
#pragma once

#include "ZrActorRecords.h"

#include <map>

class AActor;

class FTriangleClipper
{
public:
	struct FUnclippedVertex
	{
		FVector Position;
		FVector Projected;
		FLOAT Attenuation;
		BYTE ClipCode;
	};
	struct FClippedVertex : FUnclippedVertex
	{
		INT Index0;
		INT Index1;
		BYTE ClipPlane;
	};

	// The largest polygon clipping keeps; a triangle cut by all six planes
	// has at most nine vertices.
	enum
	{
		MAX_CLIP_VERTICES = 16,
		// A record holds at most this many vertices (16-bit indices); a
		// section that needs more goes on in a new record.
		MAX_RECORD_VERTICES = 65535,
	};

	AActor* Actor = nullptr;
	TArray<FUnclippedVertex> UnclippedVertices;
	TArray<FClippedVertex> ClippedVertices;
	// Ids (index >= 0: clipped vertex, ~index: unclipped vertex) of the
	// record being built, each once.
	TArray<INT> OutputVertices;
	FProjectorRenderInfo* RenderInfo = nullptr;
	FLOAT NearDistance = 0.f;
	FLOAT FarDistance = 0.f;

	// Builds the records of every section of Actor's static mesh.
	FTriangleClipper(AActor* InActor, FProjectorRenderInfo* InRenderInfo);
	// Records built from a list of world-space triangles (tests and
	// benchmarks): Normals per vertex, three indices a triangle.
	FTriangleClipper(FProjectorRenderInfo* InRenderInfo, const TArray<FVector>& Positions,
	                 const TArray<FVector>& Normals, const TArray<_WORD>& Triangles,
	                 TArray<FStaticProjectorInfo*>& Out);

	void CalculateClipCode(FUnclippedVertex& Vertex);
	void ClipTriangle(TArray<_WORD>& Indices, INT Id0, INT Id1, INT Id2);
	INT AddClippedVertex(INT Id0, INT Id1, BYTE Plane);

	// The vertex an id names.
	const FUnclippedVertex& Vertex(INT Id) const
	{
		return Id >= 0 ? static_cast<const FUnclippedVertex&>(ClippedVertices(Id)) : UnclippedVertices(~Id);
	}

private:
	// Position of Id in OutputVertices, added when missing.
	_WORD OutputIndex(INT Id);
	std::map<INT, INT> OutputLookup;
	void Setup(FProjectorRenderInfo* InRenderInfo);
	void AddUnclipped(const FVector& Position, const FVector& Normal, const FVector& LocalDirection);
	// Clips one triangle list (mesh vertex indices) into records.
	void BuildRecords(const _WORD* Triangles, INT NumTriangles, UBOOL bMirrored, UBOOL bClip,
	                  TArray<FStaticProjectorInfo*>& Out, UMaterial* BaseMaterial, INT TwoSided,
	                  const TArray<FStaticProjectorUV>* MeshUVs);
	FStaticProjectorInfo* FinishRecord(FStaticProjectorInfo* Record, UMaterial* BaseMaterial, INT TwoSided,
	                                   const TArray<FStaticProjectorUV>* MeshUVs);
};
