// Light maps and their pages as the device sees them, the lighting tables,
// the surface layout, and the load checks of light-map records.
#include "Bsp/BspTestSupport.h"
#include "RecordTestSupport.h"

#include <cmath>
#include <limits>

// Pins down light-map data by exact numbers: lookup tables, the packing of rectangles into pages,
// what a texture reports through FBaseTexture, and which records load. The table test builds the
// global LightingTables before it reads them. The damage cases start from a record that passes and
// break one thing at a time, so a refusal has one cause. The version cases save a record, count
// its bytes and load it back.
TEST(LightingTables, TheirEntries)
{
	LightingTables.Build();
	EXPECT_EQ(LightingTables.AttenuationTable[4095], 0.f);
	// This is 2d² - 3d + 1/d at d = 1/64, about 63.95; the same formula gives 0 at d = 1, like the
	// last entry.
	EXPECT_NEAR(LightingTables.AttenuationTable[0], 2.0 / 4096 - 3.0 / 64 + 64, 1e-3);
	EXPECT_EQ(DivManTbl[0], 1.f);
	EXPECT_FLOAT_EQ(DivManTbl[512], 2.f / 3.f);
	// The index is a float's biased exponent: 128 stands for 2^1, whose reciprocal is 0.5.
	// Exponents 0 and 255, the ends of the range, give infinity and 0.
	EXPECT_EQ(DivExpTbl[128], 0.5f);
	EXPECT_EQ(DivExpTbl[0], std::numeric_limits<FLOAT>::infinity());
	EXPECT_EQ(DivExpTbl[255], 0.f);
	EXPECT_FLOAT_EQ(DivSqrtExpTbl[129], 0.5f); // x = 4
	EXPECT_FLOAT_EQ(DivSqrtManTbl[0], 1.f);
	// SqrtManTbl holds sqrt of the mantissa times 2^-64 (and times sqrt 2
	// for the odd exponents).
	EXPECT_FLOAT_EQ(SqrtManTbl[1024], 2.f * std::ldexp(1.f, -64));
	EXPECT_FLOAT_EQ(SqrtManTbl[0], std::sqrt(2.f) * std::ldexp(1.f, -64));
	for (INT r = 0; r < 4; r++)
		EXPECT_EQ(LightingTables.SmoothTable[0][r], 0u) << r;
	// A full middle row weighs 144 of 320: 255 * 144 / 320 truncates to 114, or 0x72, once for
	// each of the four texels packed in the entry. With 70 from each outer row the sum is 254, not
	// 255.
	EXPECT_EQ(LightingTables.SmoothTable[127][1], 0x72727272u);
	for (INT m = 0; m < 128; m++)
	{
		EXPECT_EQ(LightingTables.SmoothTable[m][3], 0u) << m;
		// Bit 0 of the pattern never counts.
		EXPECT_EQ(LightingTables.SmoothTable[m | 1][0], LightingTables.SmoothTable[m & ~1][0]) << m;
	}
	// Row 0 at position 0 over bits 1..3 all set: 255 * 88 / 320.
	EXPECT_EQ(LightingTables.SmoothTable[0x0E][0] & 0xFF, 255u * 88 / 320);
}

TEST(SurfaceLayout, PlacesByLeastWaste)
{
	FSurfaceLayout L(512, 512);
	INT X = -1, Y = -1;
	ASSERT_TRUE(L.AddSurface(&X, &Y, 10, 20));
	EXPECT_EQ(X, 0);
	EXPECT_EQ(Y, 0);
	ASSERT_TRUE(L.AddSurface(&X, &Y, 10, 20));
	EXPECT_EQ(X, 10);
	EXPECT_EQ(Y, 0);

	FSurfaceLayout M(512, 512);
	ASSERT_TRUE(M.AddSurface(&X, &Y, 10, 20));
	ASSERT_TRUE(M.AddSurface(&X, &Y, 5, 30));
	// Columns holds the first free column of each row. At row 0 the block would start at column 10
	// and waste 10 columns in each of rows 20 to 29; at row 20 it wastes nothing.
	EXPECT_EQ(X, 0);
	EXPECT_EQ(Y, 20);

	// A block 512 rows tall goes only to row 0, at the largest column.
	FSurfaceLayout T(512, 512);
	ASSERT_TRUE(T.AddSurface(&X, &Y, 100, 3));
	ASSERT_TRUE(T.AddSurface(&X, &Y, 50, 512));
	EXPECT_EQ(X, 100);
	EXPECT_EQ(Y, 0);
	// Nothing fits: false, nothing written.
	X = Y = -7;
	// Column 150 is the first free one in row 0, and 150 + 400 exceeds 512.
	EXPECT_FALSE(T.AddSurface(&X, &Y, 400, 512));
	EXPECT_FALSE(T.AddSurface(&X, &Y, 513, 1));
	EXPECT_FALSE(T.AddSurface(&X, &Y, 0, 4));
	EXPECT_EQ(X, -7);
	EXPECT_EQ(Y, -7);
	// Still 100 + 50: the refused blocks have reserved nothing.
	EXPECT_EQ(T.Columns(0), 150);
}

TEST(LightMapTextures, WhatTheDeviceIsTold)
{
	FLightMap L;
	L.SizeX = 32;
	L.SizeY = 16;
	L.Revision = 4;
	FBaseTexture& B = L;
	EXPECT_EQ(B.GetCacheId(), 0u);
	EXPECT_EQ(B.GetRevision(), 4);
	EXPECT_EQ(B.GetWidth(), 32);
	EXPECT_EQ(B.GetHeight(), 16);
	EXPECT_EQ(B.GetNumMips(), 1);
	EXPECT_EQ(B.GetFirstMip(), 0);
	EXPECT_EQ(B.GetFormat(), 5);
	EXPECT_EQ(B.GetUClamp(), 1);
	EXPECT_EQ(B.GetVClamp(), 1);
	EXPECT_EQ(B.GetTextureInterface(), &L);
	EXPECT_EQ(L.GetRawTextureData(0), nullptr);
	EXPECT_EQ(L.GetUTexture(), nullptr);

	FLightMapTexture Page;
	FBaseTexture& P = Page;
	EXPECT_EQ(P.GetWidth(), 512);
	EXPECT_EQ(P.GetHeight(), 512);
	EXPECT_EQ(P.GetFormat(), 5);
	EXPECT_EQ(P.GetNumMips(), 1);
	EXPECT_EQ(P.GetUClamp(), 0);
	EXPECT_EQ(P.GetVClamp(), 0);
	// Pages and their static textures share this low byte, so the higher bits must keep their ids
	// apart.
	EXPECT_EQ(P.GetCacheId() & 0xFF, 0xE0u);
	EXPECT_EQ(P.GetCompositeTextureInterface(), &Page);
	Page.LightMaps.AddItem(0);
	Page.LightMaps.AddItem(1);
	EXPECT_EQ(Page.GetNumChildren(), 2);
	// Without a level there is no child to hand out.
	INT X = -1, Y = -1;
	EXPECT_EQ(Page.GetChild(0, &X, &Y), nullptr);

	FStaticLightMapTexture& S = Page.StaticTexture;
	S.Width = 4;
	S.Height = 2;
	S.Format = 5;
	// Two levels, not the three of a full chain down to 1 x 1.
	EXPECT_EQ(S.GetNumMips(), 2);
	EXPECT_EQ(S.GetFormat(), 5);
	EXPECT_EQ(S.GetUClamp(), 0);
	EXPECT_EQ(S.GetCacheId() & 0xFF, 0xE0u);
	EXPECT_NE(S.GetCacheId(), P.GetCacheId());
}

namespace
{
class LightMapLoad : public ZrBspTest::FBspFixture
{
};
} // namespace

TEST_F(LightMapLoad, DamagedLightMapsAreRefused)
{
	struct FDamage
	{
		const char* Name;
		void (*Apply)(UModel& M);
		const char* Message;
	} Cases[] = {
	    {"size 0", [](UModel& M) { M.LightMaps(0).SizeX = 0; }, "light map 0:"},
	    {"size 257", [](UModel& M) { M.LightMaps(0).SizeY = 257; }, "does not fit"},
	    {"past the page", [](UModel& M) { M.LightMaps(0).OffsetX = 500; }, "does not fit"},
	    {"negative offset", [](UModel& M) { M.LightMaps(0).OffsetY = -1; }, "does not fit"},
	    {"surface", [](UModel& M) { M.LightMaps(0).SurfaceIndex = 99; }, "out of range"},
	    {"zone", [](UModel& M) { M.LightMaps(0).ZoneIndex = 2; }, "out of range"},
	    {"page", [](UModel& M) { M.LightMaps(0).TextureIndex = 1; }, "out of range"},
	    {"page lists a missing map", [](UModel& M) { M.LightMapTextures(0).LightMaps.AddItem(5); }, "lists light map 5"},
	    {"narrow stride", [](UModel& M) { M.LightMaps(0).Bitmaps(0).Stride = 1; }, "bitmap 0"},
	    {"short bits", [](UModel& M) { M.LightMaps(0).Bitmaps(0).Bits.Remove(0); }, "bitmap 0"},
	    {"rectangle outside", [](UModel& M) { M.LightMaps(0).Bitmaps(0).MaxX = 16; }, "bitmap 0"},
	    {"width not the rectangle's", [](UModel& M) { M.LightMaps(0).Bitmaps(0).MinX = 1; }, "bitmap 0"},
	    {"height not the rectangle's", [](UModel& M) { M.LightMaps(0).Bitmaps(0).SizeY = 2; }, "bitmap 0"},
	};
	for (const FDamage& D : Cases)
	{
		SCOPED_TRACE(D.Name);
		// Each case builds its own model under its own name, so damage from one can't reach the
		// next.
		UModel* Room = Built(BSPKIT_Room, *FString::Printf(TEXT("LightMapDamage%s"), *FString(appFromAnsi(D.Name)).Replace(TEXT(" "), TEXT(""))));
		ASSERT_NE(Room, nullptr);
		new (Room->LightMapTextures) FLightMapTexture();
		Room->LightMapTextures(0).LightMaps.AddItem(0);
		FLightMap* L = new (Room->LightMaps) FLightMap();
		L->SizeX = 16;
		L->SizeY = 8;
		// 496 + 16 and 504 + 8 are both 512, so the map just touches the page's far corner. Moving
		// it to column 500 already ends it at 516.
		L->OffsetX = 496;
		L->OffsetY = 504;
		L->SurfaceIndex = 0;
		L->ZoneIndex = 1;
		L->TextureIndex = 0;
		FLightBitmap* B = new (L->Bitmaps) FLightBitmap();
		B->SizeX = 16;
		B->SizeY = 8;
		// 16 texels at one bit each take 2 bytes a row, and 8 rows take the 16 bytes added below.
		B->Stride = 2;
		B->Bits.AddZeroed(16);
		B->MinX = 0;
		// The maximum is inclusive: 0 to 15 spans 16 texels, so 16 lies outside the map, and a
		// MinX of 1 leaves 15 against a SizeX of 16.
		B->MaxX = 15;
		B->MaxY = 7;
		FString Error;
		// The undamaged record must pass first; otherwise the refusal below would prove nothing
		// about the damage.
		ASSERT_TRUE(Room->ValidateModel(Error)) << ZrBspTest::N(Error);
		D.Apply(*Room);
		EXPECT_FALSE(Room->ValidateModel(Error));
		EXPECT_NE(ZrBspTest::N(Error).find(D.Message), std::string::npos) << ZrBspTest::N(Error);
	}
}

TEST_F(LightMapLoad, AVersion107LightMapReadsOneMoreInt)
{
	FLightMap L;
	L.SizeX = 4;
	L.SizeY = 4;
	L.Origin = FVector(1, 2, 3);
	// These versions lie on both sides of the format changes and give 107, 112, 108 and 113 bytes.
	// The sums hold only while each index is small enough for one byte.
	for (INT Version : {106, 107, 108, 110})
	{
		SCOPED_TRACE(Version);
		const ZrRecordTest::FBytes Bytes = ZrRecordTest::Save(L, Version);
		// Seven one-byte indices, the matrix, three vectors; the bitmap
		// count from 107, the extra int only at 107, the level and the
		// revision from 110.
		const size_t Expected =
		    7 + 64 + 36 + (Version > 106 ? 1 : 0) + (Version == 107 ? 4 : 0) + (Version > 109 ? 1 + 4 : 0);
		EXPECT_EQ(Bytes.size(), Expected);
		FLightMap Back;
		EXPECT_TRUE(ZrRecordTest::Load(Bytes, Back, Version));
		EXPECT_EQ(Back.Origin, L.Origin);
	}
}
