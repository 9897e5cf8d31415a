// The static-mesh projection clipper: transforms the mesh once, rejects
// triangles by their clip codes, clips the rest against the volume in
// projector space and stores the pieces as records of the actor.
#include "Engine.h"
#include "ZrProjector.h"
#include "ZrTriangleClipper.h"
#include "ZrProjectorBatch.h"

#include <algorithm>
#include <cmath>

namespace
{
const FLOAT ClipTolerance = 0.001f;
// One over the root of two. It gives the slanted planes U = W and V = W a normal of unit length.
const FLOAT ClipHalfRoot = 0.70710677f;
} // namespace

// Must run before any vertex is classified: CalculateClipCode reads RenderInfo and both distances
// set here. Both constructors call it first.
void FTriangleClipper::Setup(FProjectorRenderInfo* InRenderInfo)
{
	RenderInfo = InRenderInfo;
	check(RenderInfo->Projector);
	check(RenderInfo->Material);
	if (RenderInfo->FieldOfView == 0)
	{
		// An orthographic volume: the depth runs from the near plane.
		NearDistance = 0.f;
		FarDistance = RenderInfo->TraceDistance;
	}
	else
	{
		// Zero went the other way above, so this guards the tangent: -5 becomes 1 and 200 becomes
		// 179, keeping the half angle clear of 0 and 90 degrees.
		const INT Fov = std::min(std::max(RenderInfo->FieldOfView, 1), 179);
		// The distance at which half the projected texture's width fills half the view angle. With
		// DrawScale 1, 256 texels and 90 degrees it is 128 / tan(45) = 128; a TraceDistance of
		// 1000 then puts the far plane at 1128.
		const DOUBLE Near = DOUBLE(RenderInfo->DrawScale) * DOUBLE(RenderInfo->Material->MaterialUSize()) * 0.5 /
		                    std::tan(DOUBLE(Fov) * 0.5 * PI / 180.0);
		NearDistance = FLOAT(Near);
		FarDistance = NearDistance + RenderInfo->TraceDistance;
	}
}

// Sets one bit per violated bound. The bit values double as plane names in ClipTriangle and
// AddClippedVertex, so the three must change together. An orthographic point at U 1.2, V 0.5 and a
// depth in range gets code 2.
void FTriangleClipper::CalculateClipCode(FUnclippedVertex& V)
{
	const FLOAT U = V.Projected.X, Vv = V.Projected.Y, W = V.Projected.Z;
	// Orthographic coordinates run 0..1; perspective ones 0..W.
	const FLOAT Edge = RenderInfo->FieldOfView == 0 ? 1.f : W;
	V.ClipCode = 0;
	if (U < -ClipTolerance)
		V.ClipCode |= 1;
	if (U > Edge + ClipTolerance)
		V.ClipCode |= 2;
	if (Vv < -ClipTolerance)
		V.ClipCode |= 4;
	if (Vv > Edge + ClipTolerance)
		V.ClipCode |= 8;
	if (W < NearDistance - ClipTolerance)
		V.ClipCode |= 16;
	if (W > FarDistance + ClipTolerance)
		V.ClipCode |= 32;
}

INT FTriangleClipper::AddClippedVertex(INT Id0, INT Id1, BYTE Plane)
{
	const FUnclippedVertex A = Vertex(Id0), B = Vertex(Id1);
	const UBOOL bOrtho = RenderInfo->FieldOfView == 0;
	FLOAT a = 0, b = 0, c = 0, d = 0;
	// Each case describes a plane whose signed distance is positive on the outer side. Case 16
	// yields NearDistance - W, which is above zero for a point in front of the near plane.
	switch (Plane)
	{
	case 1: a = -1; break;
	case 2:
		if (bOrtho)
			a = 1, d = 1;
		else
			a = ClipHalfRoot, c = -ClipHalfRoot;
		break;
	case 4: b = -1; break;
	case 8:
		if (bOrtho)
			b = 1, d = 1;
		else
			b = ClipHalfRoot, c = -ClipHalfRoot;
		break;
	case 16: c = -1, d = -NearDistance; break;
	case 32: c = 1, d = FarDistance; break;
	default: break;
	}
	const FLOAT d0 = a * A.Projected.X + b * A.Projected.Y + c * A.Projected.Z - d;
	const FLOAT d1 = a * B.Projected.X + b * B.Projected.Y + c * B.Projected.Z - d;
	const FLOAT Den = d1 - d0;
	// The fraction of the edge at which the distance reaches zero: d0 = -2 and d1 = 6 give t =
	// 0.25. Equal distances would divide by zero, so the first end is taken instead.
	const FLOAT t = Den != 0.f ? -d0 / Den : 0.f;
	FClippedVertex N;
	N.Position = A.Position + (B.Position - A.Position) * t;
	N.Projected = A.Projected + (B.Projected - A.Projected) * t;
	N.Attenuation = A.Attenuation + (B.Attenuation - A.Attenuation) * t;
	N.Index0 = Id0;
	N.Index1 = Id1;
	N.ClipPlane = Plane;
	// The new vertex needs its own code because ClipTriangle tests it against the planes still to
	// come; a point cut at U = 0 may still lie outside in V.
	CalculateClipCode(N);
	return ClippedVertices.AddItem(N);
}

// Gives each id one slot per record, so triangles sharing a corner share the stored vertex. The
// narrowing to 16 bits relies on BuildRecords closing a record before it grows too large.
_WORD FTriangleClipper::OutputIndex(INT Id)
{
	auto Found = OutputLookup.find(Id);
	if (Found != OutputLookup.end())
		return _WORD(Found->second);
	const INT Index = OutputVertices.AddItem(Id);
	OutputLookup.emplace(Id, Index);
	return _WORD(Index);
}

void FTriangleClipper::ClipTriangle(TArray<_WORD>& Indices, INT Id0, INT Id1, INT Id2)
{
	if (Vertex(Id0).ClipCode & Vertex(Id1).ClipCode & Vertex(Id2).ClipCode)
		return;
	INT Poly[MAX_CLIP_VERTICES], Next[MAX_CLIP_VERTICES];
	INT Num = 3;
	Poly[0] = Id0, Poly[1] = Id1, Poly[2] = Id2;
	// Sutherland-Hodgman clipping: each pass cuts the polygon left by the pass before against one
	// plane. The bit runs 1, 2, 4 up to 32, and the shift to 64 ends the loop.
	for (BYTE Bit = 1; Bit <= 32; Bit <<= 1)
	{
		INT NumNext = 0;
		INT Prev = Poly[Num - 1];
		for (INT i = 0; i < Num && NumNext < MAX_CLIP_VERTICES; i++)
		{
			const INT Cur = Poly[i];
			const UBOOL bCurOut = (Vertex(Cur).ClipCode & Bit) != 0;
			const UBOOL bPrevOut = (Vertex(Prev).ClipCode & Bit) != 0;
			// The crossing goes in before the current corner, which keeps the winding. A triangle
			// with one corner outside becomes two crossings and two kept corners, a quad.
			if (bCurOut != bPrevOut)
				Next[NumNext++] = AddClippedVertex(Prev, Cur, Bit);
			if (!bCurOut && NumNext < MAX_CLIP_VERTICES)
				Next[NumNext++] = Cur;
			Prev = Cur;
		}
		if (NumNext == 0)
			return;
		for (INT i = 0; i < NumNext; i++)
			Poly[i] = Next[i];
		Num = NumNext;
	}
	if (Num < 3)
		return;
	// Slots are taken after the last plane, so corners of a triangle clipped away never reach the
	// record. The polygon is written as a fan: four corners give 0,1,2 and 0,2,3.
	const _WORD P0 = OutputIndex(Poly[0]);
	_WORD PrevIndex = OutputIndex(Poly[1]);
	for (INT i = 2; i < Num; i++)
	{
		const _WORD P = OutputIndex(Poly[i]);
		Indices.AddItem(P0);
		Indices.AddItem(PrevIndex);
		Indices.AddItem(P);
		PrevIndex = P;
	}
}

// Must be called in mesh vertex order, since BuildRecords uses triangle indices directly on
// UnclippedVertices. Normal and LocalDirection have to share one space, which need not be that of
// Position.
void FTriangleClipper::AddUnclipped(const FVector& Position, const FVector& Normal, const FVector& LocalDirection)
{
	FUnclippedVertex V;
	V.Position = Position;
	V.Projected = RenderInfo->ProjectionTransform.TransformFVector(Position);
	CalculateClipCode(V);
	const FLOAT Facing =
	    (RenderInfo->RenderFlags & PRI_BackFaces) ? 1.f : std::max(0.f, FLOAT(Normal | LocalDirection));
	V.Attenuation = Facing * RenderInfo->Gradient(Position);
	UnclippedVertices.AddItem(V);
}

// Consumes the record: an empty one is deleted and null returned, otherwise it comes back filled.
// Either way the slot table is cleared, so the next record numbers its vertices from 0.
FStaticProjectorInfo* FTriangleClipper::FinishRecord(FStaticProjectorInfo* Record, UMaterial* BaseMaterial,
                                                     INT TwoSided, const TArray<FStaticProjectorUV>* MeshUVs)
{
	if (!Record->Indices.Num())
	{
		delete Record;
		OutputVertices.Empty();
		OutputLookup.clear();
		return nullptr;
	}
	for (INT Id : OutputVertices)
	{
		const FUnclippedVertex& V = Vertex(Id);
		FStaticProjectorVertex Out;
		Out.Position = V.Position;
		Out.Attenuation = V.Attenuation;
		Record->Vertices.AddItem(Out);
	}
	Record->Material = BaseMaterial;
	Record->TwoSided = TwoSided;
	if (BaseMaterial)
		for (INT Id : OutputVertices)
		{
			FStaticProjectorUV UV;
			if (Id < 0 && MeshUVs && MeshUVs->IsValidIndex(~Id))
				UV = (*MeshUVs)(~Id);
			Record->UVs.AddItem(UV);
		}
	// Each surviving record holds its own reference on the render info; an empty one was deleted
	// above before taking any.
	RenderInfo->AddReference();
	Record->RenderInfo = RenderInfo;
	OutputVertices.Empty();
	OutputLookup.clear();
	return Record;
}

void FTriangleClipper::BuildRecords(const _WORD* Triangles, INT NumTriangles, UBOOL bMirrored, UBOOL bClip,
                                    TArray<FStaticProjectorInfo*>& Out, UMaterial* BaseMaterial, INT TwoSided,
                                    const TArray<FStaticProjectorUV>* MeshUVs)
{
	FStaticProjectorInfo* Record = new FStaticProjectorInfo;
	for (INT t = 0; t < NumTriangles; t++)
	{
		INT I0 = Triangles[t * 3], I1 = Triangles[t * 3 + 1], I2 = Triangles[t * 3 + 2];
		if (!UnclippedVertices.IsValidIndex(I0) || !UnclippedVertices.IsValidIndex(I1) ||
		    !UnclippedVertices.IsValidIndex(I2))
			continue;
		const FUnclippedVertex &V0 = UnclippedVertices(I0), &V1 = UnclippedVertices(I1), &V2 = UnclippedVertices(I2);
		if (V0.ClipCode & V1.ClipCode & V2.ClipCode)
			continue;
		if (V0.Attenuation + V1.Attenuation + V2.Attenuation == 0.f)
			continue;
		// A record's vertices stay within 16-bit indices: a full one is
		// finished and the section goes on in a new record.
		if (OutputVertices.Num() + 9 > MAX_RECORD_VERTICES)
		{
			// The margin of 9 is the worst case for one clipped triangle, three corners plus one
			// for each of six planes, so room is settled before a triangle starts.
			if (FStaticProjectorInfo* Done = FinishRecord(Record, BaseMaterial, TwoSided, MeshUVs))
				Out.AddItem(Done);
			Record = new FStaticProjectorInfo;
		}
		// A mirroring transform flips the winding; swapping the outer corners turns 4,5,6 into
		// 6,5,4 and restores it.
		if (bMirrored)
			std::swap(I0, I2);
		if (!bClip || (V0.ClipCode | V1.ClipCode | V2.ClipCode) == 0)
		{
			// Mesh vertices go by the complement of their index, so 5 becomes -6. Negative ids
			// therefore never collide with the ids of clipped vertices, which count up from 0.
			Record->Indices.AddItem(OutputIndex(~I0));
			Record->Indices.AddItem(OutputIndex(~I1));
			Record->Indices.AddItem(OutputIndex(~I2));
		}
		else
			ClipTriangle(Record->Indices, ~I0, ~I1, ~I2);
	}
	if (FStaticProjectorInfo* Done = FinishRecord(Record, BaseMaterial, TwoSided, MeshUVs))
		Out.AddItem(Done);
}

FTriangleClipper::FTriangleClipper(FProjectorRenderInfo* InRenderInfo, const TArray<FVector>& Positions,
                                   const TArray<FVector>& Normals, const TArray<_WORD>& Triangles,
                                   TArray<FStaticProjectorInfo*>& Out)
{
	guard(FTriangleClipper::FTriangleClipper);
	Setup(InRenderInfo);
	const FVector Towards = -RenderInfo->Direction;
	for (INT i = 0; i < Positions.Num(); i++)
		AddUnclipped(Positions(i), Normals.IsValidIndex(i) ? Normals(i) : FVector(0, 0, 1), Towards);
	BuildRecords(Triangles.GetData(), Triangles.Num() / 3, 0, RenderInfo->bClipStaticMeshes, Out, nullptr, 0,
	             nullptr);
	unguard;
}

FTriangleClipper::FTriangleClipper(AActor* InActor, FProjectorRenderInfo* InRenderInfo) : Actor(InActor)
{
	guard(FTriangleClipper::FTriangleClipper);
	Setup(InRenderInfo);
	UStaticMesh* Mesh = Actor ? Actor->StaticMesh : nullptr;
	if (!Mesh)
		return;
	FMatrix L = Actor->LocalToWorld();
	FMatrix Wl = L.Inverse();
	FLOAT Det = L.Determinant();
	if (FDynamicActor* Render = Actor->GetActorRenderData())
	{
		L = Render->LocalToWorld;
		Wl = Render->WorldToLocal;
		Det = Render->Determinant;
	}
	// The inverse of a scaled transform changes the vector's length; normalising keeps the facing
	// term a plain cosine for unit normals.
	const FVector LocalDirection = Wl.TransformNormal(-RenderInfo->Direction).SafeNormal();
	for (const FStaticMeshVertex& V : Mesh->VertexStream.Vertices)
		AddUnclipped(L.TransformFVector(V.Position), V.Normal, LocalDirection);
	// The facing term uses the mesh's own normals against the local
	// direction; the positions are already in world space.
	TArray<FStaticProjectorUV> MeshUVs;
	if (Mesh->UVStreams.Num())
		for (const FStaticMeshUV& UV : Mesh->UVStreams(0).UVs)
		{
			FStaticProjectorUV Out;
			Out.U = UV.U;
			Out.V = UV.V;
			MeshUVs.AddItem(Out);
		}
	const TArray<_WORD>& Indices = Mesh->IndexBuffer.Indices;
	TArray<FStaticProjectorInfo*> Records;
	for (INT s = 0; s < Mesh->Sections.Num(); s++)
	{
		const FStaticMeshSection& Section = Mesh->Sections(s);
		const INT First = Section.FirstIndex;
		INT Count = Section.NumTriangles;
		if (First < 0 || First > Indices.Num())
			continue;
		// Cuts the section to the whole triangles the index buffer still holds: 100 indices with
		// First at 94 leave 2.
		Count = std::min(Count, (Indices.Num() - First) / 3);
		UMaterial* Ms = Actor->GetSkin(s);
		if (!Ms && Mesh->Materials.IsValidIndex(s))
			Ms = Mesh->Materials(s).Material;
		if (!Ms)
			Ms = UMaterial::GetDefaultMaterial();
		INT TwoSided = 0;
		UMaterial* Base = appProjectorBaseMaterial(RenderInfo, Ms, TwoSided);
		BuildRecords(Indices.GetData() + First, Count, Det < 0.f, RenderInfo->bClipStaticMeshes, Records, Base,
		             TwoSided, &MeshUVs);
	}
	for (FStaticProjectorInfo* Record : Records)
		Actor->StaticProjectors.AddUniqueItem(Record);
	unguard;
}
