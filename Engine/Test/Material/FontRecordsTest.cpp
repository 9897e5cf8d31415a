/*
 * Checks the stored byte layout of the font, spark, colour and vertex records against byte strings
 * written out by hand. Each test saves a filled record, compares the bytes, then loads the
 * expected bytes rather than the saved ones, so a matching error in both directions can't hide.
 * Arrays and the remap start with a count, which is one byte for the small counts used here. The
 * array tests also hand their bytes to the shared helpers for cut-off input and oversized counts.
 */
#include "RecordTestSupport.h"

using namespace ZrRecordTest;

// One count byte, four 32-bit integers and a single byte for the texture index make 18 bytes. The
// VSize of -1 is stored as FFFFFFFF and has to come back signed.
TEST(FontRecords, CharacterGolden)
{
	TArray<FFontCharacter> A;
	A.AddItem(FFontCharacter{1, 2, 0x100, -1, 3});
	FBytes Expected = {0x01};
	Put32(Expected, 1);
	Put32(Expected, 2);
	Put32(Expected, 0x100);
	Put32(Expected, 0xFFFFFFFF);
	PutBytes(Expected, {0x03});
	EXPECT_EQ(Save(A), Expected);
	EXPECT_EQ(Expected.size(), 1u + ARCHIVE_SIZE_FFontCharacter);

	TArray<FFontCharacter> Back;
	ASSERT_TRUE(Load(Expected, Back));
	ASSERT_EQ(Back.Num(), 1);
	EXPECT_EQ(Back(0).USize, 0x100);
	EXPECT_EQ(Back(0).VSize, -1);
	EXPECT_EQ(Back(0).TextureIndex, 3);
}

// Arrays nest: page count 1, the texture reference as the byte 2, character count 1, then four
// integers. These old characters carry no texture index, since the page holds the texture.
TEST(FontRecords, OldPageGolden)
{
	TArray<FOLDFontPage> Pages;
	Pages.AddItem(FOLDFontPage());
	Pages(0).Texture = Obj(2);
	Pages(0).Characters.AddItem(FOLDFontCharacter{4, 5, 6, 7});
	FBytes Expected = {0x01, 0x02, 0x01};
	for (INT V : {4, 5, 6, 7})
		Put32(Expected, V);
	EXPECT_EQ(Save(Pages), Expected);

	TArray<FOLDFontPage> Back;
	ASSERT_TRUE(Load(Expected, Back));
	ASSERT_EQ(Back.Num(), 1);
	EXPECT_EQ(Back(0).Texture, Obj(2));
	ASSERT_EQ(Back(0).Characters.Num(), 1);
	EXPECT_EQ(Back(0).Characters(0).VSize, 7);
	ExpectTruncationRefused<FOLDFontPage>(Expected);
	ExpectHugeCountRefused<FOLDFontPage>();
}

// Each pair is two 16-bit codes, key first, so 'A' to 0x263A is stored as 41 00 3A 26. The pairs
// are expected in the order they were set.
TEST(FontRecords, RemapPairsAreLittleEndian)
{
	FFontCharacterRemap Remap;
	Remap.Set(TEXT('A'), 0x263A);
	Remap.Set(0x0142, TEXT('l'));
	Remap.Set(0xFFFF, 0x0001);
	const FBytes Expected = {0x03, 0x41, 0x00, 0x3A, 0x26, 0x42, 0x01, 0x6C, 0x00, 0xFF, 0xFF, 0x01, 0x00};
	EXPECT_EQ(Save(Remap), Expected);
	EXPECT_EQ(Expected.size(), 1u + 3 * ARCHIVE_SIZE_FontRemapPair);

	FFontCharacterRemap Back;
	ASSERT_TRUE(Load(Expected, Back));
	EXPECT_EQ(Back.Num(), 3);
	ASSERT_NE(Back.Find(TEXT('A')), nullptr);
	EXPECT_EQ(*Back.Find(TEXT('A')), 0x263A);
	ASSERT_NE(Back.Find(0x0142), nullptr);
	EXPECT_EQ(*Back.Find(0x0142), TEXT('l'));

	// A pair cut in half: refused, the map unchanged.
	for (size_t Cut = 0; Cut < Expected.size(); Cut++)
	{
		// The map starts with one entry of its own, so pairs added by a failed load would change
		// the count. Cut 0 lacks even the count byte, and cut 12 lacks only the last byte.
		FFontCharacterRemap Partial;
		Partial.Set(TEXT('x'), TEXT('y'));
		FRecordReader R(FBytes(Expected.begin(), Expected.begin() + Cut));
		R << Partial;
		EXPECT_TRUE(R.IsError()) << Cut;
		EXPECT_EQ(Partial.Num(), 1);
	}
}

TEST(FontRecords, SparksGolden)
{
	TArray<FSpark> A;
	for (BYTE i = 0; i < 3; i++)
		A.AddItem(FSpark{i, BYTE(i + 1), BYTE(i + 2), BYTE(i + 3), BYTE(i + 4), BYTE(i + 5), BYTE(i + 6), BYTE(i + 7)});
	// Byte j of record i is i + j, so a shifted or swapped field shows. Record 2 runs from 2 to 9,
	// which gives the Type and ParamD checked below.
	FBytes Expected = {0x03};
	for (BYTE i = 0; i < 3; i++)
		for (BYTE j = 0; j < 8; j++)
			Expected.push_back(BYTE(i + j));
	EXPECT_EQ(Save(A), Expected);
	EXPECT_EQ(Expected.size(), 1u + 3 * ARCHIVE_SIZE_FSpark);
	TArray<FSpark> Back;
	ASSERT_TRUE(Load(Expected, Back));
	ASSERT_EQ(Back.Num(), 3);
	EXPECT_EQ(Back(2).Type, 2);
	EXPECT_EQ(Back(2).ParamD, 9);
	ExpectTruncationRefused<FSpark>(Expected);
	ExpectHugeCountRefused<FSpark>();
}

// The first byte in memory is stored last and the other three move up one place: 11 22 33 44
// becomes 22 33 44 11. Loading has to undo this.
TEST(FontRecords, ColorHackIsRotated)
{
	struct FCase
	{
		FColorHack Memory;
		FBytes Stored;
	};
	const FCase Cases[] = {
	    {{{0x11, 0x22, 0x33, 0x44}}, {0x22, 0x33, 0x44, 0x11}},
	    {{{0xFF, 0x00, 0x00, 0x00}}, {0x00, 0x00, 0x00, 0xFF}},
	    {{{0x00, 0x00, 0x00, 0x80}}, {0x00, 0x00, 0x80, 0x00}},
	};
	for (const FCase& C : Cases)
	{
		FColorHack H = C.Memory;
		EXPECT_EQ(Save(H), C.Stored);
		FColorHack Back{};
		ASSERT_TRUE(Load(C.Stored, Back));
		EXPECT_EQ(0, std::memcmp(Back.Bytes, C.Memory.Bytes, 4));
	}
}

TEST(FontRecords, VertexBufferRecordsGolden)
{
	FUntransformedVertex U{FVector(1.f, 2.f, 3.f), FVector(4.f, 5.f, 6.f), 0xAABBCCDD, 7.f, 8.f, 9.f, 10.f};
	FBytes UExpected;
	for (FLOAT V : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f})
		PutF(UExpected, V);
	// The colour is a little-endian 32-bit value between the vectors and the texture coordinates,
	// so the record takes 24 + 4 + 16 = 44 bytes.
	PutBytes(UExpected, {0xDD, 0xCC, 0xBB, 0xAA});
	for (FLOAT V : {7.f, 8.f, 9.f, 10.f})
		PutF(UExpected, V);
	EXPECT_EQ(Save(U), UExpected);
	EXPECT_EQ(UExpected.size(), size_t(ARCHIVE_SIZE_FUntransformedVertex));
	FUntransformedVertex UBack{};
	ASSERT_TRUE(Load(UExpected, UBack));
	EXPECT_EQ(UBack.Color, 0xAABBCCDDu);
	EXPECT_EQ(UBack.V2, 10.f);

	FPosNormTexData P{FVector(1.f, 2.f, 3.f), FVector(4.f, 5.f, 6.f), 7.f, 8.f, 9.f, 10.f};
	FBytes PExpected;
	for (FLOAT V : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f})
		PutF(PExpected, V);
	EXPECT_EQ(Save(P), PExpected);
	EXPECT_EQ(PExpected.size(), size_t(ARCHIVE_SIZE_FPosNormTexData));
	FPosNormTexData PBack{};
	ASSERT_TRUE(Load(PExpected, PBack));
	EXPECT_EQ(PBack.Normal, FVector(4.f, 5.f, 6.f));
	EXPECT_EQ(PBack.U2, 9.f);

	FUV2Data T{0.5f, -1.f};
	const FBytes TExpected = {0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0xBF};
	EXPECT_EQ(Save(T), TExpected);
	FUV2Data TBack{};
	ASSERT_TRUE(Load(TExpected, TBack));
	EXPECT_EQ(TBack.V, -1.f);

	// Arrays of each: truncation and damaged counts refused.
	TArray<FUntransformedVertex> UA;
	UA.AddItem(U);
	// The single records above have no count, so a one-element array is saved to get bytes that
	// start with one.
	ExpectTruncationRefused<FUntransformedVertex>(Save(UA));
	ExpectHugeCountRefused<FUntransformedVertex>();
	TArray<FPosNormTexData> PA;
	PA.AddItem(P);
	ExpectTruncationRefused<FPosNormTexData>(Save(PA));
	ExpectHugeCountRefused<FUV2Data>();
	ExpectHugeCountRefused<FColorHack>();
	ExpectHugeCountRefused<FFontCharacter>();
}
