// Static meshes: rigid triangle meshes kept in packages (".qsx" by
// convention), with render data (sections over one vertex buffer, colour
// and texture-coordinate streams, triangle and wireframe index buffers),
// collision data (a kDOP tree, an optional simple hull, rigid-body
// properties) and material slots, all derived from one lazily loaded list
// of source triangles. Also the per-actor baked lighting object and the
// static-mesh actor.
//
// Loading checks the derived data before anything uses it
// (ValidateRenderData): stream counts agree, every index and section range
// lies inside the buffers and the vertex count, at most 6 UV streams with
// stream i on channel i, and one section per material slot. A mesh that
// fails is a load error for its package.
#pragma once

#include "Core.h"
#include "ZrActor.h"
#include "ZrFontRecords.h"
#include "ZrKDop.h"
#include "ZrMemberTable.h"
#include "ZrMeshRecords.h"
#include "ZrPrimitive.h"
#include "ZrRenderResource.h"

class AActor;
class UMaterial;
class UModel;
class UVertexBuffer;
class UIndexBuffer;
class UStaticMesh;
class UKMeshProps;

/*-----------------------------------------------------------------------------
    Versions and limits.
-----------------------------------------------------------------------------*/

enum
{
	// The derived data's current version, and the mark of data converted
	// from packages of version 80 or below.
	STATICMESH_BUILD_VERSION = 11,
	STATICMESH_BUILD_LEGACY = -1,
	// Texture-coordinate channels a build uses (a triangle has room for 8).
	STATICMESH_MAX_UV_STREAMS = 6,
	STATICMESH_TRIANGLE_UV_SLOTS = 8,
	// The most welded vertices the 16-bit indices address.
	STATICMESH_MAX_VERTICES = 65536,
	// The most source triangles a build takes.
	STATICMESH_MAX_BUILD_TRIANGLES = 131072,

	VER_STATICMESH_PRIMITIVE = 84,           // above: the primitive's serialiser runs
	VER_STATICMESH_LEGACY_OBJECTS = 91,      // up to: legacy vertex and index objects
	VER_STATICMESH_OLD_NOTHING = 73,         // up to: one discarded reference
	VER_STATICMESH_STREAMS = 111,            // above: streams stored natively
	VER_STATICMESH_KDOP = 125,               // above: the kDOP tree is stored
	VER_STATICMESH_NATIVE_FLAGS = 113,       // up to: three flags stored natively
	VER_STATICMESH_LEGACY_OBJECT_FIRST = 76, // above (to 91): LegacyObject
	VER_STATICMESH_TRIANGLES = 78,           // above: source triangles are stored
	VER_STATICMESH_LAZY_TRIANGLES = 96,      // above: as a lazy array
	VER_STATICMESH_BUILD_VERSION = 80,       // up to: no build version stored
	VER_STATICMESH_OLD_INTS = 110,           // up to: two discarded INTs (licensee gates)
	VER_STATICMESH_RIGID_BODY = 99,          // above: rigid-body properties
	VER_STATICMESH_KEY = 119,                // above: the data key
	VER_STATICMESH_COLOR_VERTEX = 111,       // exactly: vertex records carry a colour
};

enum : DWORD
{
	// The mesh class's flags, and those of its material slots' property:
	// editable, elements editable, the length fixed in the editor.
	STATICMESH_CLASS_FLAGS = 0x2040,
	STATICMESH_CPF_Materials = 0x41,
};

// Per-axis tolerances of the build.
inline constexpr FLOAT STATICMESH_POSITION_THRESHOLD = 0.008f;
inline constexpr FLOAT STATICMESH_NORMAL_THRESHOLD = 0.00008f;
inline constexpr FLOAT STATICMESH_UV_THRESHOLD = 1.f / 1024.f;

// Do two positions match within the position tolerance on every axis?
inline UBOOL appStaticMeshPositionsMatch(const FVector& A, const FVector& B)
{
	return appFabs(A.X - B.X) <= STATICMESH_POSITION_THRESHOLD && appFabs(A.Y - B.Y) <= STATICMESH_POSITION_THRESHOLD &&
	       appFabs(A.Z - B.Z) <= STATICMESH_POSITION_THRESHOLD;
}

/*-----------------------------------------------------------------------------
    Records and streams.
-----------------------------------------------------------------------------*/

// One draw range per material slot.
struct FStaticMeshSection
{
	UMaterial* LegacyMaterial = nullptr;
	INT bStrip = 0;
	_WORD FirstIndex = 0;
	_WORD MinVertexIndex = 0;
	_WORD MaxVertexIndex = 0;
	_WORD NumTriangles = 0;
	_WORD NumPrimitives = 0;
	_WORD LegacyFirstIndex = 0;

	friend FArchive& operator<<(FArchive& Ar, FStaticMeshSection& S);
};
ZR_DECLARE_RELOCATABLE(FStaticMeshSection)

// Welded vertices: position and normal, stride 24.
struct FStaticMeshVertexStream : public FVertexStream
{
	TArray<FStaticMeshVertex> Vertices;
	QWORD CacheId;
	INT Revision = 0;

	FStaticMeshVertexStream() : CacheId(MakeCacheID(CID_VertexStream)) {}
	FStaticMeshVertexStream(const FStaticMeshVertexStream&) = default;
	FStaticMeshVertexStream& operator=(const FStaticMeshVertexStream&) = default;
	virtual ~FStaticMeshVertexStream() = default;

	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return INT(sizeof(FStaticMeshVertex)); }
	INT GetSize() override { return Vertices.Num() * INT(sizeof(FStaticMeshVertex)); }
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	void GetRawStreamData(void** Dest, INT FirstVertex) override;
};
ZR_DECLARE_RELOCATABLE(FStaticMeshVertexStream)

// Vertex colours bound as the second vertex colour.
struct FStaticMeshColorStream : public FRawColorStream
{
	INT GetComponents(FVertexComponent* Components) override;
};
ZR_DECLARE_RELOCATABLE(FStaticMeshColorStream)

// The stored forms of the mesh's records depend on the archive's versions.
FArchive& operator<<(FArchive& Ar, FStaticMeshVertex& V);
FArchive& operator<<(FArchive& Ar, FStaticMeshTriangle& T);

// Older collision primitive, read from packages of version 111 or below
// and dropped.
struct FStaticMeshCollisionPrimitive
{
	friend FArchive& operator<<(FArchive& Ar, FStaticMeshCollisionPrimitive& P);
};

// The material slot as script sees it (the struct StaticMeshMaterial):
// Material and EnableCollision; BuiltEnableCollision stays native.
#define ZR_FSTATICMESHMATERIAL_MEMBERS(M)                                                                              \
	M(OBJECT, UMaterial*, Material, 1, CPF_Edit, "Material")                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, EnableCollision, 1, CPF_Edit, "")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, BuiltEnableCollision, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_STRUCT_TABLE(FStaticMeshMaterial, ZR_FSTATICMESHMATERIAL_MEMBERS)

/*-----------------------------------------------------------------------------
    The check of loaded render data, over plain facts so that readers of
    the format other than the mesh itself run the same check.
-----------------------------------------------------------------------------*/

struct FStaticMeshRenderFacts
{
	INT NumVertices = 0;
	INT NumColors = 0;
	INT NumAlphas = 0;
	// Per UV stream: its count and its channel.
	TArray<INT> UVCounts;
	TArray<INT> UVChannels;
	const TArray<_WORD>* Indices = nullptr;
	const TArray<_WORD>* WireIndices = nullptr;
	const TArray<FStaticMeshSection>* Sections = nullptr;
	INT NumMaterials = 0;
	INT BuildVersion = 0;
};

// False with the first fault in Error: stream counts that differ, an index
// or a section's range outside the buffers or the vertex count, more than
// 6 UV streams or stream i not on channel i, or (at the current build
// version) not one section per material slot.
UBOOL appValidateStaticMeshRenderData(const FStaticMeshRenderFacts& Facts, FString& Error);

/*-----------------------------------------------------------------------------
    UStaticMesh.
-----------------------------------------------------------------------------*/

typedef TArray<FStaticMeshSection> FStaticMeshSectionArray;
typedef TArray<FStaticMeshUVStream> FStaticMeshUVStreamArray;
typedef TLazyArray<FStaticMeshTriangle> FStaticMeshTriangleLazyArray;
typedef TArray<void*> FStaticMeshGeomArray;

// The mesh's fields after the primitive's. Everything but the four flags
// and Materials is written by Serialize.
#define ZR_USTATICMESH_MEMBERS(M)                                                                                      \
	M(NATIVE, FStaticMeshSectionArray, Sections, 1, DWORD(CPF_Native) | CPF_Transient, "")                             \
	M(NATIVE, FStaticMeshVertexStream, VertexStream, 1, DWORD(CPF_Native) | CPF_Transient, "")                         \
	M(NATIVE, FStaticMeshColorStream, ColorStream, 1, DWORD(CPF_Native) | CPF_Transient, "")                           \
	M(NATIVE, FStaticMeshColorStream, AlphaStream, 1, DWORD(CPF_Native) | CPF_Transient, "")                           \
	M(NATIVE, FStaticMeshUVStreamArray, UVStreams, 1, DWORD(CPF_Native) | CPF_Transient, "")                           \
	M(NATIVE, FRawIndexBuffer, IndexBuffer, 1, DWORD(CPF_Native) | CPF_Transient, "")                                  \
	M(NATIVE, FRawIndexBuffer, WireIndexBuffer, 1, DWORD(CPF_Native) | CPF_Transient, "")                              \
	M(ARRAY, TArrayNoInit<FStaticMeshMaterial>, Materials, 1, STATICMESH_CPF_Materials, "struct:StaticMeshMaterial")   \
	M(OBJECT, UModel*, CollisionHull, 1, DWORD(CPF_Native) | CPF_Transient, "Model")                                   \
	M(NATIVE, FkDOPTree, kDOPTree, 1, DWORD(CPF_Native) | CPF_Transient, "")                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, UseSimpleLineCollision, 1, CPF_Edit, "")                                                         \
	M(BOOL, BITFIELD, UseSimpleBoxCollision, 1, CPF_Edit, "")                                                          \
	M(BOOL, BITFIELD, UseVertexColor, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, UseSimpleKarmaCollision, 1, CPF_Edit, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, FStaticMeshTriangleLazyArray, SourceTriangles, 1, DWORD(CPF_Native) | CPF_Transient, "")                 \
	M(INT, INT, BuildVersion, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                \
	M(ARRAY, TArray<FLOAT>, SmoothingThresholds, 1, DWORD(CPF_Native) | CPF_Transient, "float")                        \
	M(INT, DWORD, AuthenticationKey, 1, DWORD(CPF_Native) | CPF_Transient, "")                                         \
	M(OBJECT, UVertexBuffer*, LegacyVertexObject, 1, DWORD(CPF_Native) | CPF_Transient, "VertexBuffer")                \
	M(OBJECT, UIndexBuffer*, LegacyIndexObject, 1, DWORD(CPF_Native) | CPF_Transient, "IndexBuffer")                   \
	M(OBJECT, UObject*, LegacyObject, 1, DWORD(CPF_Native) | CPF_Transient, "Core.Object")                             \
	M(OBJECT, UKMeshProps*, RigidBodyProps, 1, DWORD(CPF_Native) | CPF_Transient, "KMeshProps")                        \
	M(NATIVE, FStaticMeshGeomArray, RigidBodyGeoms, 1, DWORD(CPF_Native) | CPF_Transient, "")                          \
	M(ARRAY, TArray<FVector>, RigidBodyGeomScales, 1, DWORD(CPF_Native) | CPF_Transient, "struct:Vector")

class UStaticMesh : public UPrimitive
{
	DECLARE_CLASS(UStaticMesh, UPrimitive, STATICMESH_CLASS_FLAGS, Engine)

public:
	ZR_DECLARE_MEMBERS(ZR_USTATICMESH_MEMBERS)

	UStaticMesh();

	// UObject.
	void PostLoad() override;
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	void PostEditChange() override;
	void Rename(const TCHAR* NewName = nullptr, UObject* NewOuter = nullptr) override;

	// UPrimitive.
	INT PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
	               DWORD ExtraNodeFlags) override;
	INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent, DWORD ExtraNodeFlags,
	              DWORD TraceFlags) override;
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	INT UseCylinderCollision(const AActor* Owner) override;
	// Bakes the actor's per-vertex lighting (ZrStaticMeshLighting.cpp):
	// everything afresh, or (bIncremental) only the dirty lights.
	void Illuminate(AActor* Actor, INT bIncremental) override;
	FVector GetEncroachExtent(AActor* Owner) override;
	FVector GetEncroachCenter(AActor* Owner) override;

	// Editor map check: degenerate and redundant source triangles.
	virtual void CheckForErrors();

	// Rebuilds the derived data from SourceTriangles (OnlyCollision: the
	// kDOP tree alone). Normals, when given, holds importer normals indexed
	// by the triangles' SmoothingMask, LegacyMaterial and LegacyPolyFlags.
	// False when the mesh cannot be built (the render data then empty).
	UBOOL Build(INT OnlyCollision = 0, FVector* Normals = nullptr);
	UBOOL NeededRebuild() const { return BuildVersion <= 10; }

	// The mesh data key.
	DWORD CreateAuthenticationKey(INT Seed) const;
	UBOOL ValidateAuthenticationKey() const;

	// Checks the loaded render data: false with the first fault in Error.
	UBOOL ValidateRenderData(FString& Error) const;

	// What the kDOP checks read.
	FkDOPCollisionMesh CollisionMesh() const
	{
		return FkDOPCollisionMesh(const_cast<UStaticMesh*>(this), kDOPTree, VertexStream.Vertices, Materials);
	}

private:
	// A kDOP hit reported in Result (normal, actor, primitive, pulled-back
	// time and location along Start..End).
	void ReportLineHit(FCheckResult& Result, AActor* Owner, const FkDOPLineCollisionCheck& Check, const FVector& Start,
	                   const FVector& End);
	void ConvertLegacyData();
};
ZR_MEMBER_TABLE(UStaticMesh, ZR_USTATICMESH_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Baked lighting of one actor's mesh, and the static-mesh actor.
-----------------------------------------------------------------------------*/

#define ZR_USTATICMESHINSTANCE_MEMBERS(M)                                                                              \
	M(NATIVE, TArray<FStaticMeshLightInfo>, LightInfos, 1, DWORD(CPF_Native) | CPF_Transient, "")                      \
	M(NATIVE, FRawColorStream, ColorStream, 1, DWORD(CPF_Native) | CPF_Transient, "")

class UStaticMeshInstance : public UObject
{
	DECLARE_CLASS(UStaticMeshInstance, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USTATICMESHINSTANCE_MEMBERS)
	UStaticMeshInstance() {}
	void Serialize(FArchive& Ar) override;
};
ZR_MEMBER_TABLE(UStaticMeshInstance, ZR_USTATICMESHINSTANCE_MEMBERS, ZR_NO_EVENTS)

// The legacy vertex and index objects of older packages, whose classes
// belong to the render resources: their classes and their data (null
// without an object).
UClass* appLegacyVertexClass();
UClass* appLegacyIndexClass();
const TArray<FUntransformedVertex>* appLegacyVertices(UVertexBuffer* Object);
const TArray<_WORD>* appLegacyIndices(UIndexBuffer* Object);

// The primitive an actor showing the mesh collides with: the mesh itself.
UPrimitive* appStaticMeshPrimitive(UStaticMesh* StaticMesh);

// An actor that shows a static mesh; everything it does natively the actor
// base class and the mesh do.
class AStaticMeshActor : public AActor
{
	DECLARE_CLASS(AStaticMeshActor, AActor, 0, Engine)
public:
	AStaticMeshActor() {}
};

/*-----------------------------------------------------------------------------
    Build helpers.
-----------------------------------------------------------------------------*/

// An edge of the build's wireframe: its two vertices and the triangles on
// either side (the second -1 until a neighbour is found).
struct FStaticMeshEdge
{
	INT Vertices[2] = {0, 0};
	INT Triangles[2] = {INDEX_NONE, INDEX_NONE};
};

// Index of the render vertex matching the corner, appended when none does
// (OnlyCollision: positions alone match, and a miss answers INDEX_NONE).
INT FindVertexIndex(UStaticMesh* Mesh, FVector Position, FVector Normal, FColor Color, FStaticMeshUV* UVs, INT NumUVs,
                    INT OnlyCollision);
// Index of the edge; an edge running the other way round over the same
// two vertices is the same edge, whose second triangle it records.
INT FindEdgeIndex(TArray<FStaticMeshEdge>& Edges, FStaticMeshEdge& Edge);
// 0 all on the plane, 1 front only, 2 back only, 3 both sides.
INT ClassifyTriangleVertices(FPlane Plane, FVector* Vertices);
// The first slot holding the material, appended when none does.
INT FindMaterialIndex(TArray<FStaticMeshMaterial>& Materials, UMaterial* Material);
// B is A with its corners rotated (same winding), within the position
// tolerance.
UBOOL TrianglesMatch(const FStaticMeshTriangle& A, const FStaticMeshTriangle& B);
