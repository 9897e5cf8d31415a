/*
 * Checks the stored form of mesh, collision and rigid-body records by comparing saved bytes with
 * tables written out by hand. A test fills a record, saves it and compares, and many then load it
 * back or cut the data short and expect the load to fail. Fields that are not stored get values
 * too, so that a change which began to write them would show. The tests share no state, but the
 * order of values in a table is the order of the fields in the data.
 */
#include "RecordTestSupport.h"

using namespace ZrRecordTest;

namespace
{
// Packed vertices: components to stored bytes and back (sign-extended).
TEST(MeshRecords, PackedVertexGoldenBytes)
{
	struct FCase
	{
		INT X, Y, Z;
		FBytes Stored;
	};
	// X takes the low 11 bits, Y the next 11 and Z the top 10, stored low byte first. For (-1, 0,
	// 1), X gives 0x7FF and Z gives 1 << 22, together 0x004007FF, stored as FF 07 40 00. The other
	// rows try the range limits and the sign of each component.
	const FCase Cases[] = {
	    {-1, 0, 1, {0xFF, 0x07, 0x40, 0x00}},
	    {-1, 0, 0, {0xFF, 0x07, 0x00, 0x00}},
	    {0, 0, -512, {0x00, 0x00, 0x00, 0x80}},
	    {1023, -1024, 511, {0xFF, 0x03, 0xE0, 0x7F}},
	    {0, -1, 0, {0x00, 0xF8, 0x3F, 0x00}},
	    {0, 0, -1, {0x00, 0x00, 0xC0, 0xFF}},
	};
	for (const FCase& C : Cases)
	{
		FMeshVert V(C.X, C.Y, C.Z);
		EXPECT_EQ(Save(V), C.Stored) << C.X << " " << C.Y << " " << C.Z;
		FMeshVert Loaded;
		ASSERT_TRUE(Load(C.Stored, Loaded));
		EXPECT_EQ(INT(Loaded.X), C.X);
		EXPECT_EQ(INT(Loaded.Y), C.Y);
		EXPECT_EQ(INT(Loaded.Z), C.Z);
	}
}

TEST(MeshRecords, KDOPLeafGoldenBytes)
{
	FkDOPNode N;
	for (INT i = 0; i < 3; i++)
	{
		N.BoundMin[i] = 0;
		N.BoundMax[i] = 1;
	}
	N.IsLeaf = 1;
	N.CountOrFirstChild = 3;
	N.StartOrSecondChild = 4;
	// Six floats, a four-byte leaf flag and two 16-bit words: 24 + 4 + 4 = 32 bytes.
	const FBytes Expected = FByteTable().F32s({0, 0, 0, 1, 1, 1}).I32(1).List({0x03, 0x00, 0x04, 0x00}).Bytes;
	EXPECT_EQ(Save(N), Expected);
	EXPECT_EQ(Expected.size(), size_t(ARCHIVE_SIZE_FkDOPNode));
	ExpectRoundTrip(N);
	ExpectTruncationFails(N);

	// A new node's bounds are inside out, minimum at the largest float and maximum at the lowest,
	// so the first finite point taken in replaces both.
	const FkDOPNode Fresh;
	EXPECT_EQ(Fresh.BoundMin[0], 3.4028235e38f);
	EXPECT_EQ(Fresh.BoundMax[2], -3.4028235e38f);
	EXPECT_EQ(Fresh.CountOrFirstChild, 0xFFFF);
	EXPECT_EQ(Fresh.StartOrSecondChild, 0xFFFF);
	EXPECT_EQ(Fresh.IsLeaf, 0u);

	FkDOPCollisionTriangle T;
	T.Vertex1 = 1;
	T.Vertex2 = 2;
	// Has different low and high bytes, so the expected 0, 3 pins the byte order.
	T.Vertex3 = 0x0300;
	T.MaterialIndex = 4;
	EXPECT_EQ(Save(T), (FBytes{1, 0, 2, 0, 0, 3, 4, 0}));
}

TEST(MeshRecords, CollisionTriangleAndNodeUseCompactIndices)
{
	FStaticMeshCollisionTriangle T;
	for (INT i = 0; i < 16; i++)
		T.Values[i] = FLOAT(i);
	T.Indices[0] = 1;
	// The largest index that fits one byte: six bits hold the magnitude, the other two the sign
	// and the mark that more bytes follow.
	T.Indices[1] = 63;
	T.Indices[2] = 0;
	T.Indices[3] = 5;
	// Not stored: the size below leaves no room for it, and a loaded triangle has 0 here.
	T.Reserved = 77;
	FBytes Stored = Save(T);
	EXPECT_EQ(Stored.size(), size_t(64 + 4));
	EXPECT_EQ(FBytes(Stored.end() - 4, Stored.end()), (FBytes{1, 63, 0, 5}));
	// A larger index takes two bytes.
	T.Indices[1] = 64;
	Stored = Save(T);
	EXPECT_EQ(Stored.size(), size_t(64 + 5));
	FStaticMeshCollisionTriangle Loaded;
	ASSERT_TRUE(Load(Stored, Loaded));
	EXPECT_EQ(Loaded.Indices[1], 64);
	EXPECT_EQ(Loaded.Reserved, 0);
	ExpectTruncationFails(T);

	FStaticMeshCollisionNode N;
	N.Indices[0] = 2;
	N.Indices[1] = -1;
	// 300 is 4 * 64 + 44. The first byte holds 44 (0x2C) plus the continue bit 0x40, giving 0x6C,
	// and the second holds 4.
	N.Indices[2] = 300;
	N.Indices[3] = 0;
	for (INT i = 0; i < 6; i++)
		N.Bounds[i] = FLOAT(i);
	N.Flag = 9;
	// -1 is the sign bit and magnitude 1; 300 is 0x6C then 0x04.
	EXPECT_EQ(Save(N), FByteTable().List({2, 0x81, 0x6C, 0x04, 0}).F32s({0, 1, 2, 3, 4, 5}).U8(9).Bytes);
	ExpectRoundTrip(N);
	ExpectTruncationFails(N);
}

TEST(MeshRecords, LODMeshSectionIsEighteenBytesInPackages)
{
	FLODMeshSection S;
	for (INT i = 0; i < 3; i++)
		S.Reserved[i] = _WORD(5 + i);
	S.MaterialIndex = 1;
	S.FirstIndex = 2;
	S.MinIndex = 3;
	S.MaxIndex = 4;
	S.FirstFace = 8;
	S.NumFaces = 9;
	// The stream and index buffer are filled so that the package bytes below prove they are left
	// out.
	S.SectionStream.Vertices.AddZeroed(1);
	S.SectionStream.Revision = 3;
	S.SectionIndexBuffer.Indices.AddItem(1);
	S.SectionIndexBuffer.Revision = 2;
	const FBytes Package = Save(S);
	EXPECT_EQ(Package, (FBytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0}));
	// A counting archive also sees the vertices, the revision and the index buffer.
	FByteTable Counting;
	Counting.Bytes = Package;
	// One vertex as eight zero floats and revision 3, then one 16-bit index and revision 2, after
	// the same 18 bytes.
	Counting.Small(1).F32s({0, 0, 0, 0, 0, 0, 0, 0}).I32(3).Small(1).U16(1).I32(2);
	EXPECT_EQ(Save(S, 127, 0), Counting.Bytes);
	ExpectTruncationFails(S);

	FLODMeshSection A, B;
	// The low byte of a cache id tells the kind of resource, and the rest keeps two objects of one
	// kind apart.
	EXPECT_EQ(A.SectionStream.CacheId & 0xFF, QWORD(CID_VertexStream));
	EXPECT_EQ(A.SectionIndexBuffer.CacheId & 0xFF, QWORD(CID_IndexBuffer));
	EXPECT_NE(A.SectionStream.CacheId, B.SectionStream.CacheId);
}

TEST(MeshRecords, OlderMeshRecords)
{
	FMeshTri T;
	T.iVertex[0] = 1;
	T.iVertex[1] = 2;
	T.iVertex[2] = 3;
	for (INT i = 0; i < 6; i++)
		T.Tex[i] = FLOAT(i);
	T.PolyFlags = 0x10;
	T.TextureIndex = -2;
	const FBytes Stored = Save(T);
	EXPECT_EQ(Stored, FByteTable().U16(1).U16(2).U16(3).F32s({0, 1, 2, 3, 4, 5}).U32(0x10).I32(-2).Bytes);
	// 6 bytes of vertex indices, 24 of texture coordinates and two four-byte values make 38.
	EXPECT_EQ(Stored.size(), size_t(ARCHIVE_SIZE_FMeshTri));
	ExpectTruncationFails(T);

	FMeshMaterial M;
	M.PolyFlags = 0x01020304;
	M.TextureIndex = 5;
	EXPECT_EQ(Save(M), (FBytes{4, 3, 2, 1, 5, 0, 0, 0}));
}

TEST(MeshRecords, StaticMeshStreamsAndLights)
{
	FStaticMeshUVStream S;
	FStaticMeshUV UV;
	UV.U = 1;
	UV.V = 2;
	S.UVs.AddItem(UV);
	S.UVChannel = 1;
	S.Revision = 7;
	// The id is not among the stored bytes, so a loaded stream keeps one of its own, while the
	// revision does come from the data.
	const QWORD Id = S.CacheId;
	const FBytes Stored = Save(S);
	EXPECT_EQ(Stored, FByteTable().Small(1).F32s({1, 2}).I32(1).I32(7).Bytes);
	FStaticMeshUVStream Loaded;
	ASSERT_TRUE(Load(Stored, Loaded));
	EXPECT_NE(Loaded.CacheId, Id);
	EXPECT_EQ(Loaded.Revision, 7);
	ExpectTruncationFails(S);

	FStaticMeshLightInfo L;
	L.LightActor = Obj(3);
	L.VisibilityBits.AddItem(0xA5);
	L.VisibilityBits.AddItem(0x01);
	L.Applied = 1;
	EXPECT_EQ(Save(L), FByteTable().Small(3).Small(2).List({0xA5, 0x01}).I32(1).Bytes);
	ExpectRoundTrip(L);
	ExpectTruncationFails(L);
}

// Element [i][j] is 4 * i + j, so [2][1] is 9 and a save that swapped rows and columns would not
// match.
FMatrix CountingMatrix()
{
	FMatrix M;
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			M.M[i][j] = FLOAT(i * 4 + j);
	return M;
}

TEST(MeshRecords, RigidBodyShapes)
{
	const FByteTable Matrix = FByteTable().F32s({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
	FKSphereElem Sphere;
	Sphere.TM = CountingMatrix();
	Sphere.Radius = 20;
	FKBoxElem Box;
	Box.TM = CountingMatrix();
	Box.X = 1;
	Box.Y = 2;
	Box.Z = 3;
	FKCylinderElem Cyl;
	Cyl.TM = CountingMatrix();
	Cyl.Radius = 4;
	Cyl.Height = 5;
	FKConvexElem Convex;
	Convex.TM = CountingMatrix();
	Convex.VertexData.AddItem(FVector(1, 2, 3));
	// Planes are not stored: the expected bytes end with the vertices, and the loaded shape has
	// none.
	Convex.PlaneData.AddItem(FPlane(1, 0, 0, 1));

	// Appending changes the table itself, so each shape needs its own copy of the matrix. E4 is
	// used again for loading once its vertex data has been added.
	FByteTable E1 = Matrix, E2 = Matrix, E3 = Matrix, E4 = Matrix;
	EXPECT_EQ(Save(Sphere), E1.F32(20).Bytes);
	EXPECT_EQ(Save(Box), E2.F32s({1, 2, 3}).Bytes);
	EXPECT_EQ(Save(Cyl), E3.F32s({4, 5}).Bytes);
	EXPECT_EQ(Save(Convex), E4.Small(1).F32s({1, 2, 3}).Bytes);
	FKConvexElem Loaded;
	ASSERT_TRUE(Load(E4.Bytes, Loaded));
	EXPECT_EQ(Loaded.PlaneData.Num(), 0);
	ExpectTruncationFails(Sphere);
	ExpectTruncationFails(Box);
	ExpectTruncationFails(Cyl);
	ExpectTruncationFails(Convex);
}

// Loading arrays of packed normals and vertices: counts bounded by the data.
TEST(MeshRecords, HostileCountsAreRefused)
{
	// The first five bytes are a compact count: 63 from the first, seven bits from each of the
	// next three, then 7 << 27, in all 1073741823. Four bytes of data follow, so the load must set
	// the error and leave the array empty.
	FBytes Bytes = {0x7F, 0xFF, 0xFF, 0xFF, 0x07, 1, 2, 3, 4};
	FRecordReader Ar(Bytes, 127);
	TArray<FMeshNorm> Norms;
	Ar << Norms;
	EXPECT_TRUE(Ar.IsError());
	EXPECT_EQ(Norms.Num(), 0);
}
} // namespace
