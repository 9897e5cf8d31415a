// Level-of-detail and vertex meshes: the stored layouts of every data
// version, packed records, the render sections, and the load check's
// refusals.
#include "Engine.h"
#include "MeshTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZrMeshTest;

// Checks how a vertex mesh is read, written back, split into render sections and refused when its
// tables disagree. The stored bytes are composed field by field from a small set of adjustable
// values, so loading is compared with the layout itself and not with the mesh's own writer. The
// tests load those bytes into a new mesh, then look at its fields, at the bytes it saves or at the
// error text returned. The two empty fixtures share one base and only sort the tests into two
// suites. Sections are absent after a load and exist only once the render preprocessing has run.
class LodMesh : public FMeshTest
{
};
class VertMesh : public FMeshTest
{
};
using ZrRecordTest::FRecordWriter;

namespace
{
// The fields a test mesh stores, in a form the byte builder writes field by
// field from the layout (not through the mesh's own Serialize).
struct FVertMeshSource
{
	// Selects the optional blocks: 1 adds the old triangle and word arrays, 3 and up the impostor
	// block, 4 the tesselation factor.
	INT InternalVersion = 4;
	INT ModelVerts = 2;
	INT AnimFrames = 2;
	INT NumNormals = -1; // -1: ModelVerts x AnimFrames
	INT NumBoxes = -1;   // -1: AnimFrames
	// Slot 0 comes back after slot 1, so the sections must follow runs of faces: three sections,
	// although only two slots are used.
	std::vector<_WORD> FaceSlots = {0, 0, 1, 0};
	INT NumWedges = 3;
	// Used by every wedge except wedge 0, which stays on vertex 0; CollapseTarget works the same
	// way.
	INT WedgeVertex = 1;
	INT CollapseTarget = 0;
	INT NumFaceLevels = -1; // -1: one per face
	INT SeqStart = 0, SeqFrames = 2;
	INT ImpostorPresent = 5;
	FLOAT Tesselation = 2.5f;
};

// Nothing is validated here: inconsistent counts are written as given, which is how the damaged
// meshes are made. The order of the writes is the layout, so moving one shifts every field after
// it.
FBytes VertMeshBytes(const FVertMeshSource& S)
{
	FBytes Out = SaveObject(NewObject<UPrimitive>());
	FRecordWriter W;
	INT V = S.InternalVersion, ModelVerts = S.ModelVerts;
	W << V << ModelVerts;
	TArray<FMeshVert> Verts;
	for (INT i = 0; i < S.ModelVerts * S.AnimFrames; i++)
		Verts.AddItem(FMeshVert(i, -i, 3));
	W << Verts;
	if (V <= 1)
	{
		TArray<FMeshTri> Tris;
		// These do not become faces: a version 1 mesh still loads with the four faces written
		// further down.
		Tris.AddZeroed(2);
		W << Tris;
	}
	TArray<UObject*> Textures;
	W << Textures;
	FVector Scale(1, 2, 3), Origin(4, 5, 6);
	W << Scale << Origin;
	INT Rot[3] = {10, 20, 30};
	W << Rot[0] << Rot[1] << Rot[2];
	if (V <= 1)
	{
		TArray<_WORD> Words;
		Words.AddItem(9);
		W << Words;
	}
	TArray<_WORD> FaceLevel;
	const INT NumLevels = S.NumFaceLevels < 0 ? INT(S.FaceSlots.size()) : S.NumFaceLevels;
	for (INT i = 0; i < NumLevels; i++)
		FaceLevel.AddItem(_WORD(i));
	TArray<FMeshFace> Faces;
	for (_WORD Slot : S.FaceSlots)
	{
		FMeshFace* F = new (Faces) FMeshFace();
		// Every face uses wedges 0, 1 and 2, so a source with two wedges already fails at face 0
		// with "wedge 2 of 2".
		F->iWedge[0] = 0;
		F->iWedge[1] = 1;
		F->iWedge[2] = 2;
		F->MaterialIndex = Slot;
	}
	TArray<_WORD> Collapse;
	TArray<FMeshWedge> Wedges;
	for (INT i = 0; i < S.NumWedges; i++)
	{
		FMeshWedge* Wd = new (Wedges) FMeshWedge();
		Wd->VertexIndex = _WORD(i ? S.WedgeVertex : 0);
		Wd->U = 0.25f * i;
		Wd->V = 0.5f;
		Collapse.AddItem(_WORD(i ? S.CollapseTarget : 0));
	}
	TArray<FMeshMaterial> Materials;
	// Two materials make 0 and 1 the valid slots; slot 2 is the first one refused.
	Materials.AddZeroed(2);
	W << FaceLevel << Faces << Collapse << Wedges << Materials;
	// Lod[3] is never written. The integer MinVerts takes the fourth place, between the divisor
	// (3) and the last two floats.
	FLOAT Lod[6] = {1, 2, 3, 0, 5, 6};
	INT MinVerts = 7;
	W << Lod[0] << Lod[1] << Lod[2] << MinVerts << Lod[4] << Lod[5];
	if (V > 2)
	{
		INT Present = S.ImpostorPresent;
		UObject* Mat = nullptr;
		FVector Offset(1, 1, 1), ImpScale(2, 2, 2);
		INT ImpRot[3] = {1, 2, 3};
		// The first and third bytes change places on loading: 0x11 ends up in ImpostorBytes[2] and
		// 0x33 in ImpostorBytes[0], while the second and fourth stay.
		BYTE Bytes[4] = {0x11, 0x22, 0x33, 0x44};
		INT Ints[3] = {7, 8, 9};
		W << Present << Mat << Offset << ImpRot[0] << ImpRot[1] << ImpRot[2] << ImpScale;
		W << Bytes[0] << Bytes[1] << Bytes[2] << Bytes[3] << Ints[0] << Ints[1] << Ints[2];
	}
	if (V > 3)
	{
		FLOAT T = S.Tesselation;
		W << T;
	}
	// The vertex mesh's own part.
	TArray<FAnimMeshVertex> Stream;
	INT Revision = 3;
	TArray<FMeshVert> StoredVerts;
	StoredVerts.AddItem(FMeshVert(1, 2, 3));
	TArray<FLOAT> StoredFloats;
	StoredFloats.AddItem(4.5f);
	TArray<FMeshAnimSeq> Seqs;
	FMeshAnimSeq* Seq = new (Seqs) FMeshAnimSeq();
	Seq->StartFrame = S.SeqStart;
	Seq->NumFrames = S.SeqFrames;
	TArray<FMeshNorm> Normals;
	const INT NumNormals = S.NumNormals < 0 ? S.ModelVerts * S.AnimFrames : S.NumNormals;
	for (INT i = 0; i < NumNormals; i++)
		Normals.AddItem(FMeshNorm(512, 512, 1023));
	INT FrameVerts = S.ModelVerts, AnimFrames = S.AnimFrames;
	TArray<FBox> Boxes;
	TArray<FSphere> Spheres;
	// Only the box count can be overridden. The spheres keep one per frame, so NumBoxes = 1 gives
	// one box against two spheres.
	const INT NumBoxes = S.NumBoxes < 0 ? S.AnimFrames : S.NumBoxes;
	Boxes.AddZeroed(NumBoxes);
	Spheres.AddZeroed(S.AnimFrames);
	W << Stream << Revision << StoredVerts << StoredFloats << Seqs << Normals << FrameVerts << AnimFrames << Boxes
	  << Spheres;
	const FBytes Tail = W.Bytes();
	Out.insert(Out.end(), Tail.begin(), Tail.end());
	return Out;
}
} // namespace

TEST_F(LodMesh, EveryDataVersionLoadsAndSavesAsTheCurrentOne)
{
	// The last two columns are the values expected after loading: a block the version does not
	// store leaves its fields at zero.
	struct
	{
		INT Version;
		INT Impostor;
		FLOAT Tesselation;
	} Cases[] = {{1, 0, 0.f}, {2, 0, 0.f}, {3, 5, 0.f}, {4, 5, 2.5f}};
	FVertMeshSource Current;
	const FBytes Expected4 = VertMeshBytes(Current);
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Version);
		FVertMeshSource S;
		S.InternalVersion = C.Version;
		UVertMesh* M = NewObject<UVertMesh>();
		ASSERT_EQ(LoadObject(VertMeshBytes(S), M), "");
		// This has to be checked before the save below, which raises the object's own version to
		// 4.
		EXPECT_EQ(M->InternalVersion, C.Version);
		EXPECT_EQ(M->ModelVerts, 2);
		EXPECT_EQ(M->Verts.Num(), 4);
		EXPECT_EQ(M->Scale, FVector(1, 2, 3));
		EXPECT_EQ(M->RotOrigin.Yaw, 20);
		EXPECT_EQ(M->Faces.Num(), 4);
		EXPECT_EQ(M->Wedges.Num(), 3);
		EXPECT_EQ(M->LODDivisor, 3.f);
		EXPECT_EQ(M->LODMinVerts, 7);
		EXPECT_EQ(M->LODDepthOffset, 6.f);
		EXPECT_EQ(M->ImpostorPresent, C.Impostor);
		EXPECT_EQ(M->TesselationFactor, C.Tesselation);
		if (C.Version > 2)
		{
			EXPECT_EQ(M->ImpostorBytes[2], 0x11);
			EXPECT_EQ(M->ImpostorBytes[3], 0x44);
			EXPECT_EQ(M->ImpostorInts[2], 9);
		}
		EXPECT_EQ(M->StoredFloats.Num(), 1);
		EXPECT_EQ(M->Normals.Num(), 4);
		// Saving writes the current version with both blocks.
		if (C.Version == 4)
			EXPECT_EQ(SaveObject(M), Expected4);
		else
		{
			// Fills in what the older versions lack, so that the saved bytes can equal the version
			// 4 image. For version 3 only the tesselation factor is new; the other values repeat
			// what was loaded.
			M->ImpostorPresent = 5;
			M->TesselationFactor = 2.5f;
			M->ImpostorBytes[0] = 0x33;
			M->ImpostorBytes[1] = 0x22;
			M->ImpostorBytes[2] = 0x11;
			M->ImpostorBytes[3] = 0x44;
			M->ImpostorInts[0] = 7;
			M->ImpostorInts[1] = 8;
			M->ImpostorInts[2] = 9;
			M->ImpostorOffset = FVector(1, 1, 1);
			M->ImpostorScale = FVector(2, 2, 2);
			M->ImpostorRotation = FRotator(1, 2, 3);
			EXPECT_EQ(SaveObject(M), Expected4);
		}
		EXPECT_EQ(M->InternalVersion, 4);
	}
}

TEST_F(LodMesh, PackedRecords)
{
	FMeshVert V;
	// The low eleven bits are X, sign-extended: all set gives -1. In the next value the top bit
	// alone gives Z = -512, the lowest value of a signed ten-bit field.
	V.Unpack(0x7FF);
	EXPECT_EQ(V.X, -1);
	EXPECT_EQ(V.Y, 0);
	EXPECT_EQ(V.Z, 0);
	V.Unpack(0x80000000u);
	EXPECT_EQ(V.X, 0);
	EXPECT_EQ(V.Y, 0);
	EXPECT_EQ(V.Z, -512);
	// Normals unpack as the field less 512.
	FMeshNorm N;
	N.Unpack(0);
	EXPECT_EQ(INT(N.X) - 512, -512);
	EXPECT_EQ(INT(N.Z) - 512, -512);
	// Thirty set bits fill three ten-bit fields with 1023 each, and 1023 - 512 = 511.
	N.Unpack(0x3FFFFFFF);
	EXPECT_EQ(INT(N.X) - 512, 511);
	EXPECT_EQ(INT(N.Y) - 512, 511);
	EXPECT_EQ(INT(N.Z) - 512, 511);
	// Its render bounds come from its instance, which gives the stored ones.
	UVertMesh* Boxed = NewObject<UVertMesh>();
	Boxed->BoundingBox = FBox(FVector(-1, -2, -3), FVector(1, 2, 3));
	EXPECT_EQ(Boxed->GetRenderBoundingBox(nullptr).Max, FVector(1, 2, 3));
	// A vertex mesh carries no data key.
	UVertMesh* M = NewObject<UVertMesh>();
	EXPECT_EQ(M->CreateAuthenticationKey(3), 0u);
	EXPECT_EQ(M->ValidateAuthenticationKey(), 1);
}

TEST_F(VertMesh, SectionsFollowRunsOfFaces)
{
	UVertMesh* M = NewObject<UVertMesh>();
	ASSERT_EQ(LoadObject(VertMeshBytes(FVertMeshSource()), M), "");
	for (INT i = 0; i < VERTMESH_LOD_LEVELS; i++)
		EXPECT_EQ(M->LODLevels[i].Sections.Num(), 0);
	ZrTest::FLogCapture Log;
	ASSERT_EQ(M->RenderPreProcess(), 1);
	EXPECT_TRUE(Log.Has("Log: Preprocessing:  Vertex stream total vertices: 3 Orig wedges: 3"));
	const TArray<FLODMeshSection>& S = M->LODLevels[0].Sections;
	ASSERT_EQ(S.Num(), 3);
	// Material slot, first face and face count of each run: slots 0, 0, 1, 0 give faces 0-1, face
	// 2 and face 3.
	const INT Expected[3][3] = {{0, 0, 2}, {1, 2, 1}, {0, 3, 1}};
	for (INT i = 0; i < 3; i++)
	{
		EXPECT_EQ(S(i).MaterialIndex, Expected[i][0]);
		EXPECT_EQ(S(i).FirstFace, Expected[i][1]);
		EXPECT_EQ(S(i).NumFaces, Expected[i][2]);
		EXPECT_EQ(S(i).MinIndex, 0);
		EXPECT_EQ(S(i).MaxIndex, 2);
	}
	EXPECT_NE(S(0).SectionStream.CacheId, S(1).SectionStream.CacheId);
	ASSERT_EQ(M->VertexStream.Vertices.Num(), 3);
	EXPECT_EQ(M->VertexStream.Vertices(2).U, 0.5f);
	// The stored revision is 3 and building the stream adds one. The second call below returns 0
	// and must leave both the revision and the sections alone.
	EXPECT_EQ(M->VertexStream.Revision, 4);
	EXPECT_EQ(M->RenderPreProcess(), 0);
	EXPECT_EQ(M->LODLevels[0].Sections.Num(), 3);
	EXPECT_EQ(M->VertexStream.Revision, 4);

	// A persistent archive leaves the run-time entries out; one that is not
	// persistent carries them.
	const FBytes Persistent = SaveObject(M);
	// The last argument, 0, makes the archive a non-persistent one.
	const FBytes Counting = SaveObject(M, FArchive::DEFAULT_PACKAGE_VERSION, 0);
	EXPECT_GT(Counting.size(), Persistent.size());
	UVertMesh* Back = NewObject<UVertMesh>();
	ASSERT_EQ(LoadObject(Persistent, Back), "");
	EXPECT_EQ(Back->LODLevels[0].Sections.Num(), 0);
}

TEST_F(VertMesh, DamagedTablesAreRefusedAtLoad)
{
	struct FCase
	{
		const char* Name;
		// Changes one value of an otherwise valid source, so the expected message can be traced to
		// that value. For example, SeqStart = 1 with two frames ends at frame 1 + 2 - 1 = 2, past
		// the last frame, 1.
		std::function<void(FVertMeshSource&)> Damage;
		// Only a part of the message, searched for within the full text. The 65536 limit in the
		// last case is the number of wedges a 16-bit index can name.
		const char* Error;
	} Cases[] = {
	    {"face wedge", [](FVertMeshSource& S) { S.NumWedges = 2; }, "face 0: wedge 2 of 2"},
	    {"material slot", [](FVertMeshSource& S) { S.FaceSlots = {0, 2}; }, "face 1: material slot 2 of 2"},
	    {"wedge vertex", [](FVertMeshSource& S) { S.WedgeVertex = 2; }, "wedge 1: vertex 2 of 2"},
	    {"face levels", [](FVertMeshSource& S) { S.NumFaceLevels = 3; }, "3 face levels for 4 faces"},
	    {"collapse target", [](FVertMeshSource& S) { S.CollapseTarget = 3; }, "wedge 1 collapses to wedge 3 of 3"},
	    {"normals", [](FVertMeshSource& S) { S.NumNormals = 3; }, "3 normals for 2 vertices in 2 frames"},
	    {"frame boxes", [](FVertMeshSource& S) { S.NumBoxes = 1; }, "1 frame boxes and 2 frame spheres for 2 frames"},
	    {"sequence past the frames", [](FVertMeshSource& S) { S.SeqStart = 1; }, "frames 1 to 2 of 2"},
	    {"sequence without frames", [](FVertMeshSource& S) { S.SeqFrames = 0; }, "frames 0 to -1 of 2"},
	    {"too many wedges", [](FVertMeshSource& S) { S.NumWedges = 65537; }, "65537 wedges, more than 65536"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FVertMeshSource S;
		C.Damage(S);
		// The mesh is given a name because the error must also say which object was refused.
		UVertMesh* M = NewObject<UVertMesh>(TEXT("Damaged"));
		const std::string Error = LoadObject(VertMeshBytes(S), M);
		EXPECT_NE(Error.find("Damaged"), std::string::npos) << Error;
		EXPECT_NE(Error.find(C.Error), std::string::npos) << Error;
	}
}
