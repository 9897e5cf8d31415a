// The texture cache against the fake GL: which levels upload, the size
// rules from the second mip, compressed uploads, and composite children
// updated in place.
#include "Kit/RenderTestKit.h"
#include "ZrBspRecords.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace ZrRenderTest;

namespace
{
// A texture of W x H with N mips in a format, whose data is zeroed bytes
// of the right size.
class FTestTexture : public FTexture
{
public:
	QWORD CacheId = MakeCacheID(CID_Texture);
	INT Revision = 1, W, H, N, Format;
	// One buffer per mip, indexed by the mip number that GetRawTextureData receives, so a mip
	// index at or past N has no buffer behind it.
	std::vector<std::vector<BYTE>> Data;
	INT Conversions = 0;

	FTestTexture(INT InW, INT InH, INT InN, INT InFormat) : W(InW), H(InH), N(InN), Format(InFormat)
	{
		// Each side halves per mip and stops at 1, so a 4x1 texture with 3 mips gets buffers for
		// 4x1, 2x1 and 1x1.
		for (INT i = 0; i < N; i++)
			Data.emplace_back(size_t(appTextureMipBytes(Format, std::max(W >> i, 1), std::max(H >> i, 1))), 0);
	}
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return W; }
	INT GetHeight() override { return H; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return N; }
	INT GetFormat() override { return Format; }
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
	void* GetRawTextureData(INT Mip) override { return Data[Mip].data(); }
	// Nothing is written to the destination; only requests for RGBA8 are counted, which lets a
	// test tell how many levels went through conversion.
	void GetTextureData(INT, void*, INT, INT DestFormat, UBOOL) override { Conversions += DestFormat == TEXF_RGBA8; }
	void UnloadRawTextureData(INT) override {}
	UObject* GetUTexture() override { return nullptr; }
};

class FTestComposite : public FCompositeTexture
{
public:
	QWORD CacheId = MakeCacheID(CID_Texture);
	INT Revision = 1;
	FTestTexture A{16, 16, 1, TEXF_RGBA8}, B{16, 16, 1, TEXF_RGBA8};
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetWidth() override { return 64; }
	INT GetHeight() override { return 32; }
	INT GetFirstMip() override { return 0; }
	INT GetNumMips() override { return 1; }
	INT GetFormat() override { return TEXF_RGBA8; }
	INT GetUClamp() override { return 0; }
	INT GetVClamp() override { return 0; }
	INT GetNumChildren() override { return 2; }
	// Child 0 sits at the page's left edge. Child 1 starts at column 56 and is 16 wide, so it
	// would end at 72 on a page of 64 and only its first 8 columns fit.
	FTexture* GetChild(INT Index, INT* X, INT* Y) override
	{
		*X = Index ? 56 : 0; // the second child runs past the page
		*Y = 0;
		return Index ? static_cast<FTexture*>(&B) : &A;
	}
};

class OpenGLTextureFake : public testing::Test
{
protected:
	FFakeGL Fake;
	FTestViewportHooks Hooks;
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;

	// Each test calls this first. The extension list has to be in place before Init, and the
	// recorded calls are dropped at the end so that later counts hold only what the test itself
	// causes.
	void Start(const char* Extensions = nullptr)
	{
		if (Extensions)
			Fake.Extensions = Extensions;
		Device = NewDevice();
		ASSERT_TRUE(Device->Init());
		ASSERT_TRUE(Device->SetRes(TestViewport(), 640, 480, 0, 4));
		Fake.Calls.clear();
	}
	void TearDown() override
	{
		// Device stays null when a test ends before Start has created it.
		if (Device)
			Device->ConditionalDestroy();
	}
	// Searching backwards from position 0 can match only at position 0, so this is a starts-with
	// test. The open bracket in the callers' prefixes keeps out longer function names that begin
	// the same way.
	INT CountPrefix(const std::string& Prefix)
	{
		INT Count = 0;
		for (const auto& C : Fake.Calls)
			Count += C.rfind(Prefix, 0) == 0;
		return Count;
	}
	// The whole recorded call must be equal, so one differing argument makes this false.
	bool Has(const std::string& Text)
	{
		for (const auto& C : Fake.Calls)
			if (C == Text)
				return true;
		return false;
	}
};
} // namespace

TEST_F(OpenGLTextureFake, LevelsUploadedByTheSizeRules)
{
	Start();
	FOpenGLRenderInterface* RI = Device->RenderInterface;
	struct FCase
	{
		// Levels is the expected upload count: after the first mip, levels go up only while both
		// sides are at least 2. For 512x32 these are 512x32, 256x16, 128x8, 64x4 and 32x2; the
		// next would be 16x1. For 4x1 the second mip is already 2x1, so one level remains.
		INT W, H, N, Format, Levels;
	} Cases[] = {
	    {256, 256, 9, TEXF_RGBA8, 8}, // down to 2x2
	    {1, 1, 1, TEXF_RGBA8, 1},     // the first mip always uploads
	    {4, 1, 3, TEXF_RGBA8, 1},
	    {512, 32, 10, TEXF_RGBA8, 5},
	    {8, 8, 4, TEXF_L8, 3},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.W << "x" << C.H);
		Fake.Calls.clear();
		FTestTexture T(C.W, C.H, C.N, C.Format);
		FOpenGLTexture* GLT = RI->CacheTexture(&T);
		ASSERT_NE(GLT, nullptr);
		EXPECT_EQ(CountPrefix("glTexImage2D("), C.Levels);
		// The last argument is the index of the last uploaded level, 7 for the 256x256 case, so GL
		// does not wait for the mips that were skipped.
		EXPECT_TRUE(Has("glTexParameteri(0xDE1,0x813D," + std::to_string(C.Levels - 1) + ")"));
		if (C.Format == TEXF_L8)
		{
			// One conversion per uploaded level: the 8x8 texture converts 8x8, 4x4 and 2x2, and
			// its skipped 1x1 mip is not converted either.
			EXPECT_EQ(T.Conversions, C.Levels);
		}
		// The same revision uploads nothing again.
		Fake.Calls.clear();
		RI->CacheTexture(&T);
		EXPECT_EQ(CountPrefix("glTexImage2D("), 0);
		delete GLT;
	}
}

TEST_F(OpenGLTextureFake, CompressedStaysCompressedDownToFourByFour)
{
	Start("GL_EXT_bgra GL_ARB_multitexture GL_ARB_texture_cube_map GL_ARB_texture_compression "
	      "GL_EXT_texture_compression_s3tc");
	ASSERT_TRUE(UOpenGLRenderDevice::SUPPORTS_GL_EXT_texture_compression_s3tc);
	FTestTexture T(64, 64, 7, TEXF_DXT1);
	FOpenGLTexture* GLT = Device->RenderInterface->CacheTexture(&T);
	EXPECT_EQ(CountPrefix("glCompressedTexImage2DARB("), 5); // 64 .. 4
	EXPECT_TRUE(Has("glCompressedTexImage2DARB(0xDE1,4,0x83F1,4,4,0,8)"));
	// The footprint runs over all seven mips at half a byte per texel, including the two that are
	// not uploaded: 2048 + 512 + 128 + 32 + 8 + 2 + 0 = 2730.
	EXPECT_EQ(GLT->CalculateFootprint(), 64 * 64 / 2 + 32 * 32 / 2 + 16 * 16 / 2 + 8 * 8 / 2 + 4 * 4 / 2 + 2 * 2 / 2 + 0);
	// A 2x2 DXT1 texture still uploads its one block.
	Fake.Calls.clear();
	FTestTexture Tiny(2, 2, 1, TEXF_DXT1);
	Device->RenderInterface->CacheTexture(&Tiny);
	EXPECT_TRUE(Has("glCompressedTexImage2DARB(0xDE1,0,0x83F1,2,2,0,8)"));
}

TEST_F(OpenGLTextureFake, CompositeChildrenUpdateInPlace)
{
	Start();
	FTestComposite Page;
	FOpenGLTexture* GLT = Device->RenderInterface->CacheTexture(&Page);
	ASSERT_NE(GLT, nullptr);
	EXPECT_EQ(CountPrefix("glTexImage2D("), 1);
	// Each child is converted once for the first upload, although the page goes to GL as a single
	// image.
	EXPECT_EQ(Page.A.Conversions + Page.B.Conversions, 2);
	Fake.Calls.clear();
	// Only B and the page get a new revision. A keeps its own, so one sub-image upload is expected
	// and not two.
	Page.B.Revision++;
	Page.Revision++;
	Device->RenderInterface->CacheTexture(&Page);
	EXPECT_EQ(CountPrefix("glTexSubImage2D("), 1);
	EXPECT_EQ(CountPrefix("glTexImage2D("), 0);
	// Clipped to the page: 8 of its 16 columns.
	EXPECT_TRUE(Has("glTexSubImage2D(0xDE1,0,56,0,8,16,0x80E1,0x1401)"));
}

// A light-map page's precomputed texels uploaded straight (not through the
// draw list's check): each mip's bytes go to GL only when the mip holds
// exactly its size; a mip of another size goes up as zeros, with one
// warning, and nothing past its bytes is read.
TEST_F(OpenGLTextureFake, PrecomputedLightMapMipsUploadOnlyAtTheirSize)
{
	Start("GL_EXT_bgra GL_ARB_multitexture GL_ARB_texture_cube_map GL_ARB_texture_compression "
	      "GL_EXT_texture_compression_s3tc");
	ASSERT_TRUE(UOpenGLRenderDevice::SUPPORTS_GL_EXT_texture_compression_s3tc);
	// Warnings pass the log's filter as in a started program.
	struct FSysCreated
	{
		// The member initialiser saves the old value before the constructor body sets 1. The
		// destructor puts it back even when a failed ASSERT leaves the test early, so other tests
		// are not affected.
		UBOOL Saved = GSysCreated;
		FSysCreated() { GSysCreated = 1; }
		~FSysCreated() { GSysCreated = Saved; }
	} SysCreated;
	for (INT Format : {INT(TEXF_DXT1), INT(TEXF_RGBA8)})
	{
		// For 256x256 this is 32768 bytes in DXT1 and 262144 in RGBA8; the "long" case adds 16 to
		// it.
		const SQWORD Mip1 = appTextureMipBytes(Format, 256, 256);
		const struct
		{
			const char* Name;
			SQWORD Bytes;
			bool bRight;
		} Cases[] = {{"empty", 0, false}, {"short", 1, false}, {"long", Mip1 + 16, false}, {"right", Mip1, true}};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << "format " << Format << ", mip 1 " << Case.Name);
			FStaticLightMapTexture Page;
			Page.Format = BYTE(Format);
			Page.Width = Page.Height = 512;
			Page.Revision = 1;
			// Mip 0 has its right size in every case, so only mip 1 can cause a warning or a
			// zeroed level.
			Page.Data[0].Add(INT(appTextureMipBytes(Format, 512, 512)));
			Page.Data[1].Add(INT(Case.Bytes));
			// Mip 0 is filled with 0xA0 and mip 1 with 0xA1. Neither is zero, so zeroed levels and
			// swapped mips both show up in the check below.
			for (INT m = 0; m < 2; m++)
				for (BYTE& B : Page.Data[m])
					B = BYTE(0xA0 + m);
			Fake.Calls.clear();
			Fake.Images.clear();
			Log.Clear();
			FOpenGLTexture* GLT = Device->RenderInterface->CacheTexture(&Page);
			ASSERT_NE(GLT, nullptr);
			ASSERT_EQ(Fake.Images.size(), 2u);
			for (INT m = 0; m < 2; m++)
			{
				const std::vector<BYTE>& Level = Fake.Images[m];
				ASSERT_EQ(SQWORD(Level.size()),
				          Format == TEXF_DXT1 ? appTextureMipBytes(Format, 512 >> m, 512 >> m) : SQWORD(512 >> m) * (512 >> m) * 4);
				// Mip 1 is expected as zeros throughout unless its size is right. Since every byte
				// must match, copying the one byte of the "short" case and zeroing the rest would
				// fail too.
				const BYTE Want = m == 0 || Case.bRight ? BYTE(0xA0 + m) : 0;
				EXPECT_EQ(std::count(Level.begin(), Level.end(), Want), std::ptrdiff_t(Level.size())) << "level " << m;
			}
			// Matching lines are counted, not just looked for, so a warning given twice for the
			// same page fails as well.
			INT Warnings = 0;
			for (const std::string& Line : Log.NarrowLines())
				Warnings += Line.find("Light-map page texels: mip 1") != std::string::npos;
			EXPECT_EQ(Warnings, Case.bRight ? 0 : 1);
			delete GLT;
		}
	}
}
