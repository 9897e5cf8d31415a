// Editable convex polygons and the object that stores an array of them.
//
// A polygon holds at most MAX_VERTICES vertices. No operation ever writes
// past that: a stored polygon with more is a load error, a split whose piece
// would need more refuses to cut (see SplitWithPlane), and InsertVertex on a
// full polygon changes nothing.
#pragma once

#include "Core.h"
#include "ZrMemberTable.h"

class UObject;

enum
{
	// The most vertices a polygon holds.
	FPOLY_MAX_VERTICES = 16,
	// Package versions of the stored polygon: pans are stored up to 77,
	// the light-map scale from 106.
	VER_FPOLY_TEXTURE_PANS = 77,
	VER_FPOLY_LIGHTMAP_SCALE = 106,
	// Bytes of the smallest stored polygon (a count, 12 floats, flags, two
	// references, a name and two indices, one byte each where compact).
	ARCHIVE_MIN_SIZE_FPoly = 1 + 48 + 4 + 1 + 1 + 1 + 1 + 1,
};

// Polygon flags that the polygon and model operations set or test; every
// other bit passes through untouched.
enum EPolyFlags : DWORD
{
	PF_Selected = 0x02000000,
	PF_Fragment = 0x80000000,
};

// Results of the plane classifications.
enum ESplitType
{
	POLYSPLIT_Coplanar = 0,
	POLYSPLIT_Front = 1,
	POLYSPLIT_Back = 2,
	POLYSPLIT_Split = 3,
};

// A point transform and a vector transform.
struct FModelCoords
{
	FCoords PointXform;
	FCoords VectorXform;

	FModelCoords() : PointXform(), VectorXform() {}
	FModelCoords(const FCoords& InPoint, const FCoords& InVector) : PointXform(InPoint), VectorXform(InVector) {}
};

class FPoly
{
public:
	enum
	{
		MAX_VERTICES = FPOLY_MAX_VERTICES
	};

	// A point on the plane; also the texture origin.
	FVector Base;
	FVector Normal;
	FVector TextureU;
	FVector TextureV;
	FVector Vertices[MAX_VERTICES];
	DWORD PolyFlags;
	// The actor stored with the polygon (an ABrush or other AActor).
	UObject* Actor;
	// The polygon's material (a UMaterial).
	UObject* Material;
	FName Label;
	INT NumVertices;
	INT LinkIndex;
	INT BrushPolyIndex;
	// Editor working fields: never stored, never read here.
	INT SavePolyIndex;
	INT SmoothingMask;
	INT Reserved;
	FLOAT LightMapScale;

	FPoly() { Init(); }

	// Resets every field to its default.
	void Init();
	// Negates the normal and reverses the vertex order.
	void Reverse();
	// Drops vertices within 0.002 of the last kept one; the count left (0
	// when fewer than 3 remain).
	INT Fix();
	// Twice the area of a planar convex polygon.
	FLOAT Area() const;
	// Classifies against the plane through Base with normal Normal and, when
	// cut and Front is set, writes the two pieces. A piece that would need
	// more than MAX_VERTICES vertices is not made: the polygon counts as
	// lying on the side it reaches furthest into (a warning is logged).
	INT SplitWithPlane(const FVector& PlaneBase, const FVector& PlaneNormal, FPoly* FrontPoly, FPoly* BackPoly,
	                   INT VeryPrecise) const;
	// The same without thresholds for the pieces; the pieces get only
	// vertices, Base, Normal and PolyFlags. Pieces that would overflow are
	// refused as above.
	INT SplitWithPlaneFast(const FPlane Plane, FPoly* FrontPoly, FPoly* BackPoly) const;
	// Keeps the first half and writes the second into OtherHalf.
	void SplitInHalf(FPoly* OtherHalf);
	// Clips to the front of the plane; the vertex count, 0 when behind.
	INT Split(const FVector& PlaneNormal, const FVector& PlaneBase, INT NoOverflow = 0);
	// 1 for a zero-area polygon (normal left unnormalised), else 0.
	INT CalcNormal(INT bSilent = 0);
	void Transform(const FModelCoords& Coords, const FVector& PreSubtract, const FVector& PostAdd,
	               FLOAT Orientation);
	// 1 when the polygon stays valid and convex.
	INT RemoveColinears();
	INT DoesLineIntersect(FVector Start, FVector End, FVector* Intersect = nullptr);
	INT OnPoly(FVector Point);
	INT OnPlane(FVector Point);
	// Inserts at InPos; a full polygon is left unchanged (warning).
	void InsertVertex(INT InPos, FVector Vertex);
	// (U size, V size, 0) of the material; 256 by 256 without one.
	FVector GetTextureSize();
	// 0 on success; -1 on failure when NoError is set (else fatal).
	INT Finalize(INT NoError);
	INT Faces(const FPoly& Test) const;

	friend FArchive& operator<<(FArchive& Ar, FPoly& Poly);
};
ZR_DECLARE_RELOCATABLE(FPoly)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FPoly, ARCHIVE_MIN_SIZE_FPoly)

/*-----------------------------------------------------------------------------
    UPolys: an object holding an array of polygons.
-----------------------------------------------------------------------------*/

class UPolys : public UObject
{
	DECLARE_CLASS(UPolys, UObject, 0x00000080, Engine)

public:
	TTransArray<FPoly> Element;

	UPolys() : Element(this) {}

	void Serialize(FArchive& Ar) override;
};

// The polygons, written natively by Serialize.
#define ZR_UPOLYS_MEMBERS(M) M(NATIVE, TTransArray<FPoly>, Element, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UPolys, ZR_UPOLYS_MEMBERS, ZR_NO_EVENTS)
