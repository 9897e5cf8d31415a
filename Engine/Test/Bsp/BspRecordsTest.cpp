/*
 * Saves BSP records to bytes at a chosen package version, compares them with bytes written out by
 * hand, then loads them back and compares the fields. The version picks the layout, so most tables
 * take versions on both sides of a layout change. Expected bytes combine compact indexes for
 * counts and references with little-endian fixed-width values. Two globals are shared with the
 * code under test: the cache id counter, which advances as streams are constructed, and the
 * lazy-load switch, which a scope object sets and restores. The last tests cut or corrupt saved
 * bytes and expect the reader to report an error and leave the array empty.
 */
#include "RecordTestSupport.h"

using namespace ZrRecordTest;

namespace
{
// The values are exact in binary floating point, so the tests can compare with equality. The
// hand-written bytes below depend on them, and the non-zero normal shows whether a load kept or
// cleared it.
FBspVertex MakeVertex()
{
	FBspVertex V;
	V.Position = FVector(1.f, 2.f, 3.f);
	V.Normal = FVector(0.f, 0.f, 1.f);
	V.U = 0.5f;
	V.V = -1.f;
	V.LightU = 4.f;
	V.LightV = 0.25f;
	return V;
}

struct FLazyScope
{
	// This initialiser runs before the constructor body, so it holds the old setting and not the
	// new one.
	UBOOL Saved = GLazyLoad;
	explicit FLazyScope(UBOOL Value) { GLazyLoad = Value; }
	// Runs on an early return too, so a failing ASSERT does not leave the changed setting to later
	// tests.
	~FLazyScope() { GLazyLoad = Saved; }
};
} // namespace

TEST(BspRecords, VertexByVersion)
{
	// Position, U, V, LightU, LightV; the normal last from 109.
	FBytes Old = {0x01};
	// Floats are little-endian: 1.0 is 0x3F800000 and is stored as 00 00 80 3F.
	PutBytes(Old, {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40}); // 1, 2, 3
	PutBytes(Old, {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF});                         // 0.5, -1
	PutBytes(Old, {0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x80, 0x3E});                         // 4, 0.25
	FBytes New = Old;
	PutBytes(New, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F}); // 0, 0, 1

	struct FCase
	{
		INT Version;
		const FBytes* Expected;
		UBOOL HasNormal;
	};
	// 108 and 109 are the two sides of the layout change; 61 and 127 lie further out on each side.
	const FCase Cases[] = {{61, &Old, 0}, {108, &Old, 0}, {109, &New, 1}, {127, &New, 1}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Version);
		TArray<FBspVertex> A;
		A.AddItem(MakeVertex());
		const FBytes Bytes = Save(A, C.Version);
		EXPECT_EQ(Bytes, *C.Expected);
		// One count byte plus the record: 1 + 28 = 29 bytes without the normal, 1 + 40 = 41 with
		// it.
		EXPECT_EQ(Bytes.size(), 1u + (C.HasNormal ? ARCHIVE_SIZE_FBspVertex : ARCHIVE_SIZE_FBspVertexOld));

		TArray<FBspVertex> B;
		ASSERT_TRUE(Load(Bytes, B, C.Version));
		ASSERT_EQ(B.Num(), 1);
		EXPECT_EQ(B(0).Position, FVector(1.f, 2.f, 3.f));
		EXPECT_EQ(B(0).U, 0.5f);
		EXPECT_EQ(B(0).V, -1.f);
		EXPECT_EQ(B(0).LightU, 4.f);
		EXPECT_EQ(B(0).LightV, 0.25f);
		EXPECT_EQ(B(0).Normal, C.HasNormal ? FVector(0.f, 0.f, 1.f) : FVector(0.f, 0.f, 0.f));
	}

	// Loading old data into a vertex that had a normal clears it.
	FBspVertex Existing = MakeVertex();
	// A lone vertex has no element count, so the leading 0x01 is dropped.
	FBytes Single(Old.begin() + 1, Old.end());
	ASSERT_TRUE(Load(Single, Existing, 108));
	EXPECT_EQ(Existing.Normal, FVector(0.f, 0.f, 0.f));
}

TEST(BspRecords, LeafAndVertGolden)
{
	FLeaf L{1, 2, 300, 0x0102030405060708ull};
	// The first three fields are compact indexes and the mask is eight raw bytes, lowest first.
	// 300 is 4 * 64 + 44: the low six bits with the continue bit 0x40 give 0x6C, then 4 follows.
	EXPECT_EQ(Save(L), (FBytes{0x01, 0x02, 0x6C, 0x04, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
	FLeaf Back{};
	ASSERT_TRUE(Load(Save(L), Back));
	EXPECT_EQ(Back.Zone, 1);
	EXPECT_EQ(Back.LightList, 2);
	EXPECT_EQ(Back.SecondList, 300);
	EXPECT_EQ(Back.Mask, 0x0102030405060708ull);

	struct FCase
	{
		INT Point, Side;
		FBytes Expected;
	};
	// In the first byte 0x80 is the sign, 0x40 means another byte follows and six bits hold the
	// value, so -1 is 0x81 and 64 needs a second byte. Later bytes carry seven bits, which makes
	// 8191 (0x7F 0x7F) the largest two-byte value.
	const FCase Cases[] = {
	    {0, 0, {0x00, 0x00}},
	    {5, -1, {0x05, 0x81}},
	    {63, 64, {0x3F, 0x40, 0x01}},
	    {-300, 8191, {0xEC, 0x04, 0x7F, 0x7F}},
	};
	for (const FCase& C : Cases)
	{
		FVert V{C.Point, C.Side};
		EXPECT_EQ(Save(V), C.Expected) << C.Point << " " << C.Side;
		FVert Back2{};
		// Loads the hand-written bytes and not the output of Save, so the reader is checked
		// independently of the writer.
		ASSERT_TRUE(Load(C.Expected, Back2));
		EXPECT_EQ(Back2.PointIndex, C.Point);
		EXPECT_EQ(Back2.SideLink, C.Side);
	}
	// A model's vertex references are a transactional array.
	TTransArray<FVert> Verts(nullptr);
	Verts.AddItem(FVert{5, -1});
	EXPECT_EQ(Save(Verts), (FBytes{0x01, 0x05, 0x81}));
}

TEST(BspRecords, StreamAndSectionDefaults)
{
	// Must be read before the first stream is constructed, as each construction takes one number.
	// If it is 5, the stream gets 0x5E1, the section's inner stream 0x6E1, and the counter ends at
	// 7.
	const QWORD Before = GMakeCacheIDIndex;
	FBspVertexStream S;
	EXPECT_EQ(S.CacheId, (Before << 8) + 0xE1);
	EXPECT_EQ(S.Revision, 0);
	EXPECT_EQ(S.Vertices.Num(), 0);
	FBspSection Section;
	EXPECT_EQ(Section.Stream.CacheId, ((Before + 1) << 8) + 0xE1);
	EXPECT_EQ(GMakeCacheIDIndex, Before + 2);
	EXPECT_EQ(Section.NumNodes, 0);
	EXPECT_EQ(Section.Material, nullptr);
	EXPECT_EQ(Section.PolyFlags, 0u);
	EXPECT_EQ(Section.LightMapTexture, INDEX_NONE);
	// The stream leads the section.
	EXPECT_EQ(static_cast<void*>(&Section), static_cast<void*>(&Section.Stream));

	// Every loaded element is a new resource with an id of its own.
	FBytes Bytes = {0x02};
	for (INT i = 0; i < 2; i++)
	{
		// An empty vertex array is the single count byte 0; the four-byte Revision follows.
		PutBytes(Bytes, {0x00});
		Put32(Bytes, 3);
	}
	TArray<FBspVertexStream> A;
	ASSERT_TRUE(Load(Bytes, A));
	ASSERT_EQ(A.Num(), 2);
	EXPECT_NE(A(0).CacheId, A(1).CacheId);
	EXPECT_EQ(A(0).CacheId & 0xFF, 0xE1u);
	EXPECT_EQ(A(1).Revision, 3);
}

TEST(BspRecords, StreamNeverStoresItsCacheId)
{
	FBspVertexStream S;
	S.Vertices.AddItem(MakeVertex());
	S.Revision = 7;
	// Count, ten floats and Revision make 45 bytes, with no room for an id.
	FBytes Expected = {0x01};
	PutF(Expected, 1.f);
	PutF(Expected, 2.f);
	PutF(Expected, 3.f);
	PutF(Expected, 0.5f);
	PutF(Expected, -1.f);
	PutF(Expected, 4.f);
	PutF(Expected, 0.25f);
	PutF(Expected, 0.f);
	PutF(Expected, 0.f);
	PutF(Expected, 1.f);
	Put32(Expected, 7);
	EXPECT_EQ(Save(S), Expected);

	FBspVertexStream Back;
	// Taken before the load, to show that loading leaves the constructor's id in place.
	const QWORD Id = Back.CacheId;
	ASSERT_TRUE(Load(Expected, Back));
	EXPECT_EQ(Back.CacheId, Id);
	EXPECT_EQ(Back.Revision, 7);
	ASSERT_EQ(Back.Vertices.Num(), 1);
	EXPECT_EQ(Back.Vertices(0).Normal, FVector(0.f, 0.f, 1.f));
}

TEST(BspRecords, SectionByVersion)
{
	FBspSection S;
	S.Stream.Revision = 2;
	S.Material = Obj(2);
	S.NumNodes = 9;
	S.PolyFlags = 0x400100;
	S.LightMapTexture = 4;
	// Vertices, Revision, Material, NumNodes, PolyFlags, LightMapTexture.
	FBytes Expected = {0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x09, 0x00, 0x00, 0x00};
	PutBytes(Expected, {0x00, 0x01, 0x40, 0x00, 0x04, 0x00, 0x00, 0x00});
	EXPECT_EQ(Save(S), Expected);

	struct FCase
	{
		INT Version;
		INT LightMapTexture;
	};
	// The same 18 bytes, ending in a LightMapTexture of 4, are loaded at each version. The -1 at
	// 100 and 106 therefore comes from the version and not from the data.
	const FCase Cases[] = {{100, -1}, {106, -1}, {107, 4}, {127, 4}};
	for (const FCase& C : Cases)
	{
		FBspSection Back;
		ASSERT_TRUE(Load(Expected, Back, C.Version));
		EXPECT_EQ(Back.LightMapTexture, C.LightMapTexture) << C.Version;
		EXPECT_EQ(Back.Material, Obj(2));
		EXPECT_EQ(Back.NumNodes, 9);
		EXPECT_EQ(Back.PolyFlags, 0x400100u);
		EXPECT_EQ(Back.Stream.Revision, 2);
	}
}

TEST(BspRecords, LightBitmapByVersion)
{
	FLightBitmap B;
	B.LightActor = Obj(1);
	B.Bits.AddItem(0xAB);
	B.SizeX = 3;
	B.SizeY = 1;
	B.Stride = 1;
	B.MinX = 10;
	B.MinY = 11;
	B.MaxX = 12;
	B.MaxY = 13;
	// The offsets appear in none of the expected layouts; non-zero values make it visible that a
	// load resets them to 0.
	B.OffsetX = 99;
	B.OffsetY = 98;

	// Each layout extends the one before: 11 bytes at 90, 15 with Stride from 91, and 31 with the
	// four bounds from 107.
	FBytes V90 = {0x01, 0x01, 0xAB};
	Put32(V90, 3);
	Put32(V90, 1);
	FBytes V91 = V90;
	Put32(V91, 1);
	FBytes V107 = V91;
	for (INT V : {10, 11, 12, 13})
		Put32(V107, V);

	struct FCase
	{
		INT Version;
		const FBytes* Expected;
		INT Stride, MinX, MaxY;
	};
	const FCase Cases[] = {{90, &V90, 0, 0, 0}, {91, &V91, 1, 0, 0}, {106, &V91, 1, 0, 0}, {107, &V107, 1, 10, 13}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Version);
		EXPECT_EQ(Save(B, C.Version), *C.Expected);
		// Load over a record full of other values: what is not stored clears.
		FLightBitmap Back = B;
		// 77 is neither a stored value (1, 10, 13) nor the cleared 0, so a field the load skips
		// fails in each case.
		Back.Stride = Back.MinX = Back.MaxY = 77;
		ASSERT_TRUE(Load(*C.Expected, Back, C.Version));
		EXPECT_EQ(Back.LightActor, Obj(1));
		ASSERT_EQ(Back.Bits.Num(), 1);
		EXPECT_EQ(Back.Bits(0), 0xAB);
		EXPECT_EQ(Back.SizeX, 3);
		EXPECT_EQ(Back.SizeY, 1);
		EXPECT_EQ(Back.Stride, C.Stride);
		EXPECT_EQ(Back.MinX, C.MinX);
		EXPECT_EQ(Back.MaxY, C.MaxY);
		EXPECT_EQ(Back.OffsetX, 0);
		EXPECT_EQ(Back.OffsetY, 0);
	}
}

TEST(BspRecords, LightMapTextureByVersion)
{
	FLightMapTexture T;
	EXPECT_EQ(T.StaticTexture.CacheId & 0xFF, 0xE0u);
	T.Level = Obj(1);
	T.LightMaps.AddItem(7);
	T.CacheId = 0x1122334455667788ull;
	T.Revision = 5;
	T.StaticTexture.Data[0].AddItem(0xAA);
	T.StaticTexture.Data[0].AddItem(0xBB);
	T.StaticTexture.Data[1].AddItem(0xCC);
	T.StaticTexture.Format = 5;
	T.StaticTexture.Width = 512;
	T.StaticTexture.Height = 256;
	T.StaticTexture.Revision = 3;

	FBytes V115 = {0x01, 0x01, 0x07, 0x00, 0x00, 0x00};
	Put64(V115, 0x1122334455667788ull);
	Put32(V115, 5);
	// The end offsets below count from the start of the data and rely on this prefix being 18
	// bytes long.
	ASSERT_EQ(V115.size(), 18u);
	FBytes V116 = V115;
	// 18 bytes before, 4 for this offset itself, 1 count and 2 data bytes: 25.
	Put32(V116, 25); // end of the first mip array
	PutBytes(V116, {0x02, 0xAA, 0xBB});
	// 25 + 4 + 1 + 1 = 31. The 0x05 after the second array is Format, already past that end.
	Put32(V116, 31); // end of the second
	PutBytes(V116, {0x01, 0xCC, 0x05});
	Put32(V116, 512);
	Put32(V116, 256);
	Put32(V116, 3);
	EXPECT_EQ(Save(T, 115), V115);
	EXPECT_EQ(Save(T, 116), V116);

	// The mip contents are checked right after loading, so lazy loading stays off for the rest of
	// the test.
	FLazyScope Eager(0);
	{
		FLightMapTexture Back;
		const QWORD StaticId = Back.StaticTexture.CacheId;
		ASSERT_TRUE(Load(V115, Back, 115));
		EXPECT_EQ(Back.Level, Obj(1));
		ASSERT_EQ(Back.LightMaps.Num(), 1);
		EXPECT_EQ(Back.LightMaps(0), 7);
		// The stored id is read and replaced by a fresh one of this
		// process's counter.
		EXPECT_NE(Back.CacheId, 0x1122334455667788ull);
		EXPECT_EQ(Back.CacheId & 0xFF, 0xE0u);
		EXPECT_EQ(Back.Revision, 5);
		EXPECT_EQ(Back.StaticTexture.CacheId, StaticId);
		for (TLazyArray<BYTE>& D : Back.StaticTexture.Data)
		{
			// Version 115 data ends before the static texture, so its arrays stay empty and tied
			// to no archive.
			EXPECT_EQ(D.Num(), 0);
			EXPECT_EQ(D.SavedAr, nullptr);
		}
	}
	{
		FLightMapTexture Back;
		const QWORD StaticId = Back.StaticTexture.CacheId;
		// Uses the reader directly, because its final position is needed to show that all 44 bytes
		// were consumed.
		FRecordReader R(V116, 116);
		R << Back;
		ASSERT_FALSE(R.IsError());
		EXPECT_EQ(R.Tell(), static_cast<INT>(V116.size()));
		// The stored id is read and replaced by a fresh one of this
		// process's counter.
		EXPECT_NE(Back.CacheId, 0x1122334455667788ull);
		EXPECT_EQ(Back.CacheId & 0xFF, 0xE0u);
		EXPECT_EQ(Back.StaticTexture.CacheId, StaticId);
		ASSERT_EQ(Back.StaticTexture.Data[0].Num(), 2);
		EXPECT_EQ(Back.StaticTexture.Data[0](1), 0xBB);
		ASSERT_EQ(Back.StaticTexture.Data[1].Num(), 1);
		EXPECT_EQ(Back.StaticTexture.Data[1](0), 0xCC);
		EXPECT_EQ(Back.StaticTexture.Format, 5);
		EXPECT_EQ(Back.StaticTexture.Width, 512);
		EXPECT_EQ(Back.StaticTexture.Height, 256);
		EXPECT_EQ(Back.StaticTexture.Revision, 3);
	}
}

TEST(BspRecords, ConvexVolumeGolden)
{
	FConvexVolumeFace F;
	F.Plane = FPlane(0.f, 0.f, 1.f, 2.f);
	F.Vertices.AddItem(FVector(1.f, 0.f, 0.f));
	FBytes Expected;
	for (FLOAT V : {0.f, 0.f, 1.f, 2.f})
		PutF(Expected, V);
	PutBytes(Expected, {0x01});
	for (FLOAT V : {1.f, 0.f, 0.f})
		PutF(Expected, V);
	EXPECT_EQ(Save(F), Expected);
	FConvexVolumeFace Back;
	ASSERT_TRUE(Load(Expected, Back));
	EXPECT_EQ(Back.Plane.W, 2.f);
	ASSERT_EQ(Back.Vertices.Num(), 1);
	EXPECT_EQ(Back.Vertices(0), FVector(1.f, 0.f, 0.f));

	// Edge values are raw 32-bit words and not compact indexes, 16 bytes in all; a negative and
	// the largest INT check the full width.
	FConvexVolumeEdge E{{1, -1, 256, 0x7FFFFFFF}};
	FBytes EdgeBytes;
	for (INT V : E.Values)
		Put32(EdgeBytes, static_cast<DWORD>(V));
	EXPECT_EQ(Save(E), EdgeBytes);
	FConvexVolumeEdge EdgeBack{};
	ASSERT_TRUE(Load(EdgeBytes, EdgeBack));
	EXPECT_EQ(EdgeBack.Values[2], 256);
	EXPECT_EQ(EdgeBack.Values[3], 0x7FFFFFFF);
}

TEST(BspRecords, DamagedDataIsRefused)
{
	TArray<FBspSection> Sections;
	Sections.AddItem(FBspSection());
	// With a vertex inside, a cut can also fall within the nested array.
	Sections(0).Stream.Vertices.AddItem(MakeVertex());
	Sections(0).Material = Obj(3);
	ExpectTruncationRefused<FBspSection>(Save(Sections));
	ExpectHugeCountRefused<FBspSection>();

	TArray<FLightBitmap> Bitmaps;
	Bitmaps.AddItem(FLightBitmap());
	Bitmaps(0).Bits.Add(5);
	ExpectTruncationRefused<FLightBitmap>(Save(Bitmaps, 107), 107);
	ExpectHugeCountRefused<FLightBitmap>();

	TArray<FLeaf> Leaves;
	Leaves.AddItem(FLeaf{1, 2, 300, 5});
	ExpectTruncationRefused<FLeaf>(Save(Leaves));
	ExpectHugeCountRefused<FLeaf>();
	ExpectHugeCountRefused<FVert>();
	ExpectHugeCountRefused<FBspVertex>(108);

	TArray<FConvexVolumeFace> Faces;
	Faces.AddItem(FConvexVolumeFace());
	Faces(0).Vertices.AddItem(FVector(1.f, 2.f, 3.f));
	ExpectTruncationRefused<FConvexVolumeFace>(Save(Faces));
	ExpectHugeCountRefused<FConvexVolumeFace>();
	ExpectHugeCountRefused<FConvexVolumeEdge>();

	// A reference outside the package's tables.
	FBytes Bad = Save(Sections);
	// Outer count 1, vertex count 1, one 40-byte vertex and 4 bytes of Revision put the Material
	// reference at offset 46. 0x3F is a complete compact index of 63.
	Bad[1 + 1 + ARCHIVE_SIZE_FBspVertex + 4] = 0x3F;
	TArray<FBspSection> Back;
	FRecordReader R(Bad);
	R << Back;
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(Back.Num(), 0);
}

TEST(BspRecords, DamagedLightMapTextureIsRefused)
{
	FLazyScope Eager(0);
	TArray<FLightMapTexture> A;
	A.AddItem(FLightMapTexture());
	A(0).StaticTexture.Data[0].Add(3);
	const FBytes Whole = Save(A, 116);
	// Stops one byte short of the whole, which would load; a cut of 0 lacks even the element
	// count.
	for (size_t Cut = 0; Cut < Whole.size(); Cut++)
	{
		FBytes Part(Whole.begin(), Whole.begin() + Cut);
		FRecordReader R(Part, 116);
		TArray<FLightMapTexture> Back;
		R << Back;
		EXPECT_TRUE(R.IsError()) << Cut;
		EXPECT_EQ(Back.Num(), 0);
	}
	// A mip array whose end lies beyond the data.
	FBytes Bad = Whole;
	// Array count, null Level, empty LightMaps count, 8-byte id and 4-byte Revision come to 15,
	// the low byte of the first mip array's end offset. It changes from 23 to 255, while the data
	// is only 41 bytes long.
	Bad[1 + 1 + 1 + 8 + 4] = 0xFF;
	FRecordReader R(Bad, 116);
	TArray<FLightMapTexture> Back;
	R << Back;
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(Back.Num(), 0);
}
