/*
 * Pins the stored byte form of the terrain records. Each test fills a record, saves it and
 * compares the bytes, or their size and ends, with a table written by hand, so a field that moves
 * or changes width fails here. Most then load the bytes back to see which fields return and which
 * keep the value the new object had, and pass the record to a truncation check. The two makers
 * supply records whose neighbouring fields mostly differ, so that swapped fields show.
 */
#include "RecordTestSupport.h"

#include <cstring>
#include <ios>

using namespace ZrRecordTest;

namespace
{
// Base 1 gives the position (1, 2, 3). The fractions used are exact in binary, so the stored
// floats can be compared byte for byte.
FTerrainVertex MakeVertex(FLOAT Base)
{
	FTerrainVertex V;
	V.Position = FVector(Base, Base + 1, Base + 2);
	V.Normal = FVector(0, 0, 1);
	V.Color = FColor(10, 20, 30, 40);
	V.U = 0.5f;
	V.V = 0.25f;
	return V;
}

TEST(TerrainRecords, VertexStoresColourRGBA)
{
	FTerrainVertex V = MakeVertex(1);
	const FBytes Stored = Save(V);
	EXPECT_EQ(Stored, FByteTable().F32s({1, 2, 3, 0, 0, 1}).List({0x0A, 0x14, 0x1E, 0x28}).F32s({0.5f, 0.25f}).Bytes);
	EXPECT_EQ(Stored.size(), size_t(ARCHIVE_SIZE_FTerrainVertex));
	FTerrainVertex Loaded;
	ASSERT_TRUE(Load(Stored, Loaded));
	EXPECT_EQ(Loaded.Color, FColor(10, 20, 30, 40));
	ExpectTruncationFails(V);
}

TEST(TerrainRecords, VertexStreamOfTwoVertices)
{
	FTerrainVertexStream S;
	S.Vertices.AddItem(MakeVertex(1));
	S.Vertices.AddItem(MakeVertex(2));
	S.Revision = 9;
	const FBytes Stored = Save(S);
	// One count byte, two vertices of 36 bytes (six floats, four colour bytes, two floats) and a
	// 4-byte revision: 77 in all, which leaves no room for CacheId. The assertion stops the test
	// before the lines below index into a shorter buffer.
	ASSERT_EQ(Stored.size(), size_t(1 + 72 + 4));
	EXPECT_EQ(Stored[0], 2);
	EXPECT_EQ(FBytes(Stored.end() - 4, Stored.end()), (FBytes{9, 0, 0, 0}));
	FTerrainVertexStream Loaded;
	// Taken before loading, because the id belongs to the object and not to the stored form:
	// loading must neither change it nor bring in the id of S.
	const QWORD Before = Loaded.CacheId;
	ASSERT_TRUE(Load(Stored, Loaded));
	EXPECT_EQ(Loaded.CacheId, Before);
	EXPECT_NE(Loaded.CacheId, S.CacheId);
	EXPECT_EQ(Loaded.CacheId & 0xFF, QWORD(CID_VertexStream));
	EXPECT_EQ(Loaded.Revision, 9);
	ExpectTruncationFails(S);
}

TEST(TerrainRecords, SelectedVertexStoredOrder)
{
	FSelectedTerrainVertex V;
	V.X = 1;
	V.Y = 2;
	V.OldHeight = 3;
	V.Weight = 0.5f;
	V.Delta = 0.25f;
	const FBytes Stored = Save(V);
	// Weight is stored between Y and OldHeight, not in the order the fields are filled above.
	EXPECT_EQ(Stored, FByteTable().I32(1).I32(2).F32(0.5f).I32(3).F32(0.25f).Bytes);
	FSelectedTerrainVertex Loaded;
	ASSERT_TRUE(Load(Stored, Loaded));
	EXPECT_EQ(Loaded.OldHeight, 3);
	EXPECT_EQ(Loaded.Weight, 0.5f);
	ExpectTruncationFails(V);
}

TEST(TerrainRecords, SmallRecordsGoldenBytes)
{
	FTerrainSectorLightInfo L;
	L.LightActor = Obj(4);
	L.VisibilityBits.AddItem(0xF0);
	EXPECT_EQ(Save(L), FByteTable().Small(4).Small(1).U8(0xF0).Bytes);
	ExpectRoundTrip(L);
	ExpectTruncationFails(L);

	FTerrainNormalPair P;
	P.Normal1 = FVector(1, 0, 0);
	P.Normal2 = FVector(0, 1, 0);
	EXPECT_EQ(Save(P), FByteTable().F32s({1, 0, 0, 0, 1, 0}).Bytes);

	FTerrainRenderCombination C;
	C.Layers.AddItem(2);
	C.Layers.AddItem(-1);
	C.RenderMethod = 1;
	C.CombinedWeightMap = Obj(5);
	// Layers is a compact count followed by full 32-bit values, so -1 takes four bytes; the object
	// reference at the end is a compact index.
	EXPECT_EQ(Save(C), FByteTable().Small(2).I32(2).I32(-1).U8(1).Small(5).Bytes);
	ExpectRoundTrip(C);
	ExpectTruncationFails(C);
}

FDecoInfo MakeDeco()
{
	FDecoInfo D;
	D.Location = FVector(1, 2, 3);
	D.Rotation = FRotator(4, 5, -6);
	D.Scale = FVector(7, 8, 9);
	D.FrameFade = -1;
	D.Distance = 11;
	D.Reserved = 0;
	D.Color = FColor(1, 2, 3, 4);
	// Both halves, 3 and 0x102, fit in 16 bits, so this key survives storing and loading
	// unchanged.
	D.SortKey = 0x0000000300000102;
	return D;
}

TEST(TerrainRecords, DecorationsNestAsArrays)
{
	FDecoInfo D = MakeDeco();
	const FBytes DecoBytes = FByteTable()
	                             .F32s({1, 2, 3})
	                             .I32(4)
	                             .I32(5)
	                             .I32(-6)
	                             .F32s({7, 8, 9, -1, 11, 0})
	                             .List({1, 2, 3, 4})
	                             .U32(0x00030102)
	                             .Bytes;
	EXPECT_EQ(Save(D), DecoBytes);
	EXPECT_EQ(DecoBytes.size(), size_t(ARCHIVE_SIZE_FDecoInfo));
	EXPECT_EQ(DecoBytes.size(), 56u);

	// The stored key holds the low 16 bits of the index and of the
	// distance; wider ones lose their upper bits, never wrap into the
	// other half.
	const struct
	{
		SQWORD SortKey;
		DWORD Stored;
		SQWORD Loaded;
	} Keys[] = {{0, 0, 0},
	            {0x0000000300000102, 0x00030102, 0x0000000300000102},
	            {0x0000FFFF0000FFFF, 0xFFFFFFFF, 0x0000FFFF0000FFFF},
	            {0x0001000200030004, 0x00020004, 0x0000000200000004},
	            {0x7FFFFFFFFFFFFFFF, 0xFFFFFFFF, 0x0000FFFF0000FFFF}};
	// For 0x0001000200030004 the halves 0x00010002 and 0x00030004 keep 0x0002 and 0x0004. They are
	// stored as 0x00020004 and load as 0x0000000200000004.
	for (const auto& K : Keys)
	{
		FDecoInfo E = MakeDeco();
		E.SortKey = K.SortKey;
		FDecoInfo Back;
		FBytes Bytes = Save(E);
		ASSERT_EQ(Bytes.size(), size_t(ARCHIVE_SIZE_FDecoInfo));
		DWORD Stored = 0;
		// The key is the record's last field, so its four bytes are read from the end.
		memcpy(&Stored, Bytes.data() + Bytes.size() - 4, 4);
		EXPECT_EQ(Stored, K.Stored) << std::hex << K.SortKey;
		ASSERT_TRUE(Load(Bytes, Back));
		EXPECT_EQ(Back.SortKey, K.Loaded) << std::hex << K.SortKey;
	}

	FDecorationLayerData Layer;
	FDecoSectorInfo Sector;
	Sector.Decorations.AddItem(D);
	Sector.Location = FVector(0, 0, 1);
	Sector.Radius = 2;
	Layer.Sectors.AddItem(Sector);
	// The two counts are the layer's sectors and the sector's decorations; the sector's own
	// location and radius follow its decorations.
	FByteTable Expected = FByteTable().Small(1).Small(1);
	Expected.Bytes.insert(Expected.Bytes.end(), DecoBytes.begin(), DecoBytes.end());
	Expected.F32s({0, 0, 1, 2});
	EXPECT_EQ(Save(Layer), Expected.Bytes);
	ExpectRoundTrip(Layer);
	ExpectTruncationFails(Layer);
}

TEST(TerrainRecords, RenderPassSkipsFirstField)
{
	FTerrainSectorRenderPass P;
	EXPECT_EQ(P.RenderCombinationNum, -1);
	P.Reserved = 42;
	P.RenderCombinationNum = 3;
	P.Indices.AddItem(0);
	P.Indices.AddItem(1);
	P.Indices.AddItem(2);
	P.NumTriangles = 1;
	P.NumIndices = 3;
	P.MinIndex = 0;
	P.MaxIndex = 2;
	// Seen only by archives that neither load nor save; saved here to read the form.
	const FBytes Stored = Save(P, 127, 0);
	EXPECT_EQ(Stored, FByteTable().I32(3).Small(3).U16(0).U16(1).U16(2).I32(1).I32(3).U32(0).U32(2).Bytes);
	FTerrainSectorRenderPass Loaded;
	ASSERT_TRUE(Load(Stored, Loaded));
	// The 42 set above was never written, and the stored form begins with RenderCombinationNum, so
	// the loaded object still has 0 here.
	EXPECT_EQ(Loaded.Reserved, 0);
	EXPECT_EQ(Loaded.MaxIndex, 2u);
}
} // namespace
