// Materials, palettes, textures, fonts and the small render resources: the
// block decoders' values, the load checks, level of detail, frame
// animation, conversions for the device, and the package forms of palettes
// and fonts.
#include "Bsp/BspTestSupport.h"
#include "Engine.h"

#include <gtest/gtest.h>

#include <math.h>

namespace
{
class TextureTest : public ZrBspTest::FBspFixture
{
protected:
	// A texture of a format with a full chain of zeroed mips (or Mips of
	// them), in the transient package.
	UTexture* MakeTexture(INT Format, INT U, INT V, INT NumMips = -1)
	{
		UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
		T->Format = static_cast<BYTE>(Format);
		T->USize = T->UClamp = U;
		T->VSize = T->VClamp = V;
		T->UBits = static_cast<BYTE>(appCeilLogTwo(U));
		T->VBits = static_cast<BYTE>(appCeilLogTwo(V));
		const INT Count = NumMips >= 0 ? NumMips : appCeilLogTwo(std::max(U, V)) + 1;
		for (INT i = 0; i < Count; i++)
		{
			const INT W = std::max(1, U >> i), H = std::max(1, V >> i);
			FMipmap* M = new (T->Mips) FMipmap(BYTE(appCeilLogTwo(W)), BYTE(appCeilLogTwo(H)));
			M->USize = W;
			M->VSize = H;
			M->DataArray.AddZeroed(INT(appTextureMipBytes(Format, W, H)));
		}
		return T;
	}
};

// One DXT1 block of two endpoints and an index word.
void DXT1Block(BYTE* B, _WORD C0, _WORD C1, DWORD Indices)
{
	B[0] = BYTE(C0);
	B[1] = BYTE(C0 >> 8);
	B[2] = BYTE(C1);
	B[3] = BYTE(C1 >> 8);
	for (INT i = 0; i < 4; i++)
		B[4 + i] = BYTE(Indices >> (8 * i));
}
} // namespace

TEST(TextureDecode, BlockValuesAndLayout)
{
	BYTE Block[8];
	BYTE Out[16 * 4];
	// White/black, indices 0,1,2,3 in the first row.
	// Outputs start filled with 0x55, so that a value nothing wrote shows.
	DXT1Block(Block, 0xFFFF, 0x0000, 0xE4);
	appMemset(Out, 0x55, sizeof(Out));
	DXT1DecompressTexture32bpp(Block, 8, 4, 4, Out);
	EXPECT_EQ(Out[0], 255);
	EXPECT_EQ(Out[4 + 2], 0);
	EXPECT_EQ(Out[8], 167);
	EXPECT_EQ(Out[8 + 3], 255);
	EXPECT_EQ(Out[12], 87);
	// Equal endpoints: three colours, index 3 transparent black.
	DXT1Block(Block, 0x1234, 0x1234, 0xFFFFFFFF);
	appMemset(Out, 0x55, sizeof(Out));
	DXT1DecompressTexture32bpp(Block, 8, 4, 4, Out);
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(Out[i], 0);
	// 2x2 takes block positions 0, 1, 4 and 5.
	DXT1Block(Block, 0xFFFF, 0x0000, (1u << 2) | (2u << 8) | (3u << 10));
	appMemset(Out, 0x55, sizeof(Out));
	DXT1DecompressTexture32bpp(Block, 8, 2, 2, Out);
	EXPECT_EQ(Out[0], 255);
	EXPECT_EQ(Out[4], 0);
	EXPECT_EQ(Out[8], 167);
	EXPECT_EQ(Out[12], 87);
	// A source one block short decodes nothing of the missing block.
	BYTE Two[16] = {};
	DXT1Block(Two, 0xFFFF, 0xFFFF, 0);
	BYTE Wide[8 * 4 * 4];
	appMemset(Wide, 0x5A, sizeof(Wide));
	DXT1DecompressTexture32bpp(Two, 8, 8, 4, Wide);
	EXPECT_EQ(Wide[0], 255);
	// The second block's texels (x 4 to 7 of every row) keep the fill.
	for (INT y = 0; y < 4; y++)
		for (INT x = 4; x < 8; x++)
			for (INT c = 0; c < 4; c++)
				EXPECT_EQ(Wide[(y * 8 + x) * 4 + c], 0x5A) << x << "," << y;

	// DXT3: nibble 8 gives 136, 15 gives 255.
	BYTE B3[16] = {};
	B3[0] = 0xF8;
	DXT1Block(B3 + 8, 0xFFFF, 0x0000, 0);
	DXT3DecompressTexture32bpp(B3, 16, 4, 4, Out);
	EXPECT_EQ(Out[3], 136);
	EXPECT_EQ(Out[4 + 3], 255);
	// DXT5 ramps.
	BYTE B5[16] = {};
	B5[0] = 255;
	B5[1] = 0;
	const QWORD Bits = 2ull | (7ull << 3);
	for (INT i = 0; i < 6; i++)
		B5[2 + i] = BYTE(Bits >> (8 * i));
	DXT1Block(B5 + 8, 0xFFFF, 0x0000, 0);
	DXT5DecompressTexture32bpp(B5, 16, 4, 4, Out);
	EXPECT_EQ(Out[3], 218);
	EXPECT_EQ(Out[4 + 3], 36);
	B5[0] = 0;
	B5[1] = 255;
	const QWORD Bits2 = 6ull | (7ull << 3);
	for (INT i = 0; i < 6; i++)
		B5[2 + i] = BYTE(Bits2 >> (8 * i));
	DXT5DecompressTexture32bpp(B5, 16, 4, 4, Out);
	EXPECT_EQ(Out[3], 0);
	EXPECT_EQ(Out[4 + 3], 255);

	// Repacking opaque DXT3: 8 bytes per block, swapped endpoints flip the
	// indices; an 8x2 mip takes two blocks.
	BYTE Opaque[32];
	for (INT b = 0; b < 2; b++)
	{
		appMemset(Opaque + b * 16, 0xFF, 8);
		DXT1Block(Opaque + b * 16 + 8, 0x0000, 0xFFFF, 0);
	}
	BYTE* Packed = nullptr;
	EXPECT_TRUE(ConvertDXT3(Opaque, 32, 8, 2, 0, &Packed, 0));
	ASSERT_NE(Packed, nullptr);
	EXPECT_EQ(Packed[0], 0xFF);
	EXPECT_EQ(Packed[4], 0x55);
	EXPECT_EQ(Packed[8 + 4], 0x55);
	appFree(Packed);
	Opaque[3] = 0xEF; // one texel of alpha 14
	BYTE* Decoded = nullptr;
	EXPECT_FALSE(ConvertDXT3(Opaque, 32, 8, 2, 0, &Decoded, 0));
	appFree(Decoded);

	const FPlane HSV = FGetHSV(0, 0, 255);
	EXPECT_NEAR(HSV.X, 0.8213f, 1e-3f);
	EXPECT_EQ(HSV.Y, 0.f);
	EXPECT_EQ(HSV.W, 1.f);
}

TEST(TextureChecks, DamagedChainsAreRefused)
{
	struct FCase
	{
		const char* What;
		INT Format, U, V, NumMips, LODSet, ShortMip, Palette;
		bool Good;
	} Cases[] = {
	    {"whole RGBA8 chain", TEXF_RGBA8, 256, 256, 9, 0, -1, -1, true},
	    {"1x1", TEXF_RGBA8, 1, 1, 1, 0, -1, -1, true},
	    {"DXT1 4x1 in whole blocks", TEXF_DXT1, 4, 1, 3, 0, -1, -1, true},
	    {"short mip", TEXF_RGBA8, 16, 16, 5, 0, 2, -1, false},
	    {"DXT mip one block short", TEXF_DXT5, 16, 8, 5, 0, 0, -1, false},
	    {"LODSet 9", TEXF_RGBA8, 8, 8, 1, 9, -1, -1, false},
	    {"too many mips", TEXF_L8, 4, 4, 4, 0, -1, -1, false},
	    {"255-colour palette", TEXF_P8, 4, 4, 1, 0, -1, 255, false},
	    {"unknown format", 12, 4, 4, 1, 0, -1, -1, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TArray<FTextureMipFacts> Mips;
		for (INT i = 0; i < C.NumMips; i++)
		{
			const INT W = std::max(1, C.U >> i), H = std::max(1, C.V >> i);
			SQWORD Bytes = appTextureMipBytes(C.Format, W, H);
			if (i == C.ShortMip)
				Bytes -= appIsDXTFormat(C.Format) ? 16 : 1;
			Mips.AddItem(FTextureMipFacts{W, H, BYTE(appCeilLogTwo(W)), BYTE(appCeilLogTwo(H)), Bytes});
		}
		FTextureFacts F{C.Format, C.U, C.V, appCeilLogTwo(C.U), appCeilLogTwo(C.V), C.LODSet, 0, C.Palette,
		                Mips.GetData(), Mips.Num()};
		const FString Error = appCheckTextureMips(F);
		EXPECT_EQ(Error.Len() == 0, C.Good) << appToAnsi(*Error);
	}
}

TEST_F(TextureTest, LoadFixUpsAnimationAndLevelOfDetail)
{
	// MaxLOD of three chains.
	struct FChain
	{
		INT U, V, MaxLOD;
	} Chains[] = {{256, 256, 3}, {512, 32, 2}, {32, 32, 0}};
	for (const FChain& C : Chains)
	{
		UTexture* T = MakeTexture(TEXF_RGBA8, C.U, C.V);
		T->PostLoad();
		EXPECT_EQ(T->MaxLOD, C.MaxLOD) << C.U << "x" << C.V;
	}
	// Clamps and the grey ramp.
	UTexture* P = MakeTexture(TEXF_P8, 8, 8, 1);
	P->UClamp = -1;
	P->VClamp = 100;
	P->PostLoad();
	EXPECT_EQ(P->UClamp, 0);
	EXPECT_EQ(P->VClamp, 8);
	ASSERT_NE(P->Palette, nullptr);
	ASSERT_EQ(P->Palette->Colors.Num(), 256);
	EXPECT_EQ(P->Palette->Colors(7), FColor(7, 7, 7, 0));

	// Tick: the accumulator cases.
	UTexture* A = MakeTexture(TEXF_RGBA8, 4, 4, 1);
	UTexture* B = MakeTexture(TEXF_RGBA8, 4, 4, 1);
	UTexture* C = MakeTexture(TEXF_RGBA8, 4, 4, 1);
	A->AnimNext = B;
	B->AnimNext = C;
	A->ConstantTimeTick();
	EXPECT_EQ(A->AnimCurrent, B);
	A->ConstantTimeTick();
	EXPECT_EQ(A->AnimCurrent, C);
	A->ConstantTimeTick();
	EXPECT_EQ(A->AnimCurrent, A);
	A->MinFrameRate = 10.f;
	A->MaxFrameRate = 20.f;
	A->AnimCurrent = nullptr;
	A->Tick(0.03f);
	EXPECT_EQ(A->AnimCurrent, nullptr);
	A->Tick(0.03f);
	EXPECT_EQ(A->AnimCurrent, B);
	EXPECT_EQ(A->Accumulator, 0.f);
	A->Tick(0.5f);
	EXPECT_NEAR(A->Accumulator, 0.1f, 1e-6f);
	A->MaxFrameRate = 1000.f;
	A->Accumulator = 0.f;
	A->AnimCurrent = nullptr;
	A->Tick(0.009f);
	EXPECT_EQ(A->AnimCurrent, nullptr);
	A->Tick(0.002f);
	EXPECT_EQ(A->AnimCurrent, B);
	A->PrimeCount = 3;
	A->MaxFrameRate = 0.f;
	A->AnimCurrent = nullptr;
	A->Tick(0.f);
	EXPECT_EQ(A->AnimCurrent, B); // three primes and one step: A B C A B
	EXPECT_EQ(A->PrimeCurrent, 3);

	// First mip, without a client's detail setting (a client another test
	// left alive would add its bias).
	UClient* const SavedClient = UTexture::__Client;
	UTexture::__Client = nullptr;
	UTexture* Big = MakeTexture(TEXF_RGBA8, 256, 256);
	Big->PostLoad();
	Big->BaseLOD = 3;
	EXPECT_EQ(Big->GetRenderInterface()->GetFirstMip(), 2);
	UTexture* Small = MakeTexture(TEXF_RGBA8, 32, 32);
	Small->PostLoad();
	Small->MaxLOD = 5;
	Small->BaseLOD = 2;
	EXPECT_EQ(Small->GetRenderInterface()->GetFirstMip(), 0);
	Small->MinLOD = 1;
	EXPECT_EQ(Small->GetRenderInterface()->GetFirstMip(), 1);
	UTexture::__Client = SavedClient;
}

TEST_F(TextureTest, ConversionsForTheDevice)
{
	UTexture* P = MakeTexture(TEXF_P8, 2, 1, 1);
	P->PostLoad();
	P->Palette->Colors(0) = FColor(10, 20, 30, 40);
	P->Mips(0).DataArray(1) = 5;
	FColor Out[2];
	P->bMasked = 1;
	P->RenderInterface->GetTextureData(0, Out, 8, TEXF_RGBA8, 0);
	EXPECT_EQ(Out[0], FColor(0, 0, 0, 0));
	EXPECT_EQ(Out[1], FColor(5, 5, 5, 0));
	P->bMasked = 0;
	P->RenderInterface->GetTextureData(0, Out, 8, TEXF_RGBA8, 0);
	EXPECT_EQ(Out[0], FColor(10, 20, 30, 40));

	UTexture* G = MakeTexture(TEXF_G16, 1, 1, 1);
	G->Mips(0).DataArray(1) = 0x80;
	G->RenderInterface->GetTextureData(0, Out, 4, TEXF_RGBA8, 0);
	EXPECT_EQ(Out[0], FColor(128, 128, 128, 255));
	UTexture* L = MakeTexture(TEXF_L8, 1, 1, 1);
	L->Mips(0).DataArray(0) = 77;
	L->RenderInterface->GetTextureData(0, Out, 4, TEXF_RGBA8, 0);
	EXPECT_EQ(Out[0], FColor(77, 77, 77, 255));
	// An unsupported pair writes nothing.
	UTexture* R = MakeTexture(TEXF_RGBA8, 1, 1, 1);
	BYTE Untouched[4] = {9, 9, 9, 9};
	R->RenderInterface->GetTextureData(0, Untouched, 4, TEXF_P8, 0);
	EXPECT_EQ(Untouched[0], 9);
	// A 2x2 DXT1 mip copies as one block.
	UTexture* D = MakeTexture(TEXF_DXT1, 2, 2, 1);
	D->Mips(0).DataArray(7) = 0xAB;
	BYTE Block[8] = {};
	D->RenderInterface->GetTextureData(0, Block, 8, TEXF_DXT1, 0);
	EXPECT_EQ(Block[7], 0xAB);

	// Revisions: one change, two reads.
	const INT Rev = R->RenderInterface->GetRevision();
	R->bRealtimeChanged = 1;
	EXPECT_EQ(R->RenderInterface->GetRevision(), Rev + 1);
	EXPECT_EQ(R->RenderInterface->GetRevision(), Rev + 1);
	// A cube map without face 0.
	UCubemap* Cube = ConstructObject<UCubemap>(UCubemap::StaticClass(), UObject::GetTransientPackage());
	FBaseTexture* CI = Cube->GetRenderInterface();
	EXPECT_EQ(CI->GetWidth(), 4);
	EXPECT_EQ(CI->GetNumMips(), 1);
	EXPECT_EQ(CI->GetFormat(), TEXF_RGBA8);
	Cube->Faces[0] = R;
	Cube->Faces[1] = G;
	R->bRealtimeChanged = G->bRealtimeChanged = 1;
	const INT CRev = CI->GetRevision();
	EXPECT_EQ(CRev, 3);

	// Mips of a 4x1 RGBA8 texture.
	UTexture* M = MakeTexture(TEXF_RGBA8, 4, 1, 1);
	FColor* T = reinterpret_cast<FColor*>(M->Mips(0).DataArray.GetData());
	T[0] = FColor(0, 0, 0, 0);
	T[1] = FColor(100, 100, 100, 100);
	T[2] = FColor(200, 200, 200, 200);
	T[3] = FColor(200, 200, 200, 200);
	M->CreateMips(1, 1);
	ASSERT_EQ(M->Mips.Num(), 3);
	EXPECT_EQ(M->Mips(1).USize, 2);
	EXPECT_EQ(M->Mips(2).USize, 1);
	const FColor* M1 = reinterpret_cast<const FColor*>(M->Mips(1).DataArray.GetData());
	EXPECT_NEAR(M1[0].R, 50, 1);
	EXPECT_NEAR(M1[1].R, 200, 1);
}

TEST_F(TextureTest, PalettesAndMaterials)
{
	UPalette* Pal = ConstructObject<UPalette>(UPalette::StaticClass(), UObject::GetTransientPackage());
	Pal->Colors.AddZeroed(256);
	for (INT i = 0; i < 256; i++)
		Pal->Colors(i) = FColor(255, 255, 255, 255);
	Pal->Colors(5) = Pal->Colors(9) = FColor(10, 20, 30, 255);
	EXPECT_EQ(Pal->BestMatch(FColor(10, 20, 30, 0), 0), 5);
	EXPECT_EQ(Pal->BestMatch(FColor(10, 20, 30, 0), 6), 9);
	EXPECT_EQ(Pal->BestMatch(FColor(10, 20, 30, 0), 256), 0);
	Pal->Colors(5) = FColor(20, 20, 30, 255); // 10 away in red: 400
	Pal->Colors(9) = FColor(10, 20, 55, 255); // 25 away in blue: 625
	EXPECT_EQ(Pal->BestMatch(FColor(10, 20, 30, 0), 0), 5);

	// Fallback chains, cycles and fades.
	auto NewColor = [] { return ConstructObject<UConstantColor>(UConstantColor::StaticClass(), UObject::GetTransientPackage()); };
	UConstantColor *A = NewColor(), *B = NewColor(), *C = NewColor();
	A->FallbackMaterial = B;
	B->FallbackMaterial = C;
	A->UseFallback = B->UseFallback = 1;
	EXPECT_EQ(A->CheckFallback(), C);
	C->FallbackMaterial = A;
	C->UseFallback = 1;
	EXPECT_NE(A->CheckFallback(), nullptr); // a cycle ends, it does not hang
	TArray<UMaterial*> History;
	A->FallbackMaterial = A;
	EXPECT_FALSE(A->CheckCircularReferences(History));
	EXPECT_EQ(History.Num(), 1);
	UFadeColor* Fade = ConstructObject<UFadeColor>(UFadeColor::StaticClass(), UObject::GetTransientPackage());
	Fade->Color1 = FColor(255, 0, 0, 255);
	Fade->Color2 = FColor(0, 0, 255, 255);
	Fade->FadePeriod = 1.f;
	EXPECT_EQ(Fade->GetColor(0.f), Fade->Color1);
	EXPECT_EQ(Fade->GetColor(1.f), Fade->Color2);
	EXPECT_EQ(Fade->GetColor(2.f), Fade->Color1);
	Fade->FadePeriod = 0.f;
	EXPECT_EQ(Fade->GetColor(0.f), Fade->Color1);
	UConstantMaterial* Base =
	    ConstructObject<UConstantMaterial>(UConstantMaterial::StaticClass(), UObject::GetTransientPackage());
	EXPECT_EQ(Base->GetColor(0.f), FColor(0, 0, 0, 0));
	EXPECT_EQ(Base->RequiredUVStreams(), 1);
	UTexCoordMaterial* TC =
	    ConstructObject<UTexCoordMaterial>(UTexCoordMaterial::StaticClass(), UObject::GetTransientPackage());
	EXPECT_EQ(TC->MaterialUSize(), 0);
	TC->Texture = TC;
	EXPECT_EQ(TC->MaterialUSize(), 0);
}

TEST_F(TextureTest, FontsPalettesAndResourcesInPackages)
{
	// A palette of 255 colours is refused at load.
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("ShortPalette"));
	UPalette* Pal = ConstructObject<UPalette>(UPalette::StaticClass(), Pkg, FName(TEXT("Pal")));
	Pal->Colors.AddZeroed(255);
	FString Error;
	EXPECT_EQ(SaveAndLoad(Pkg, "ShortPalette.qtx", 127, Error), nullptr);
	EXPECT_NE(Error.InStr(TEXT("255 colours")), INDEX_NONE) << appToAnsi(*Error);

	// A glyph page beyond the pages is refused; a good font loads.
	UPackage* FontPkg = UObject::CreatePackage(nullptr, TEXT("GlyphFonts"));
	UFont* Font = ConstructObject<UFont>(UFont::StaticClass(), FontPkg, FName(TEXT("Good")));
	Font->Textures.AddItem(nullptr);
	FFontCharacter G{1, 2, 3, 4, 0};
	Font->Characters.AddItem(G);
	Font->CharRemap->Set(TCHAR(0x263A), TCHAR(0));
	Font->IsRemapped = 1;
	UObject* Loaded = SaveAndLoad(FontPkg, "GlyphFonts.qtx", 127, Error);
	ASSERT_NE(Loaded, nullptr) << appToAnsi(*Error);
	UFont* Back = FindObject<UFont>(Loaded, TEXT("Good"));
	ASSERT_NE(Back, nullptr);
	EXPECT_EQ(Back->Characters.Num(), 1);
	EXPECT_EQ(Back->RemapChar(0x263A), 0);
	EXPECT_EQ(Back->RemapChar(0x263B), '~');
	EXPECT_EQ(Back->RemapChar('a'), ' ');
	Back->IsRemapped = 0;
	EXPECT_EQ(Back->RemapChar(0x263A), '~');
	EXPECT_EQ(Back->Scale, 1.f);

	UPackage* BadPkg = UObject::CreatePackage(nullptr, TEXT("BadGlyphs"));
	UFont* Bad = ConstructObject<UFont>(UFont::StaticClass(), BadPkg, FName(TEXT("Bad")));
	Bad->Textures.AddItem(nullptr);
	FFontCharacter Beyond{0, 0, 1, 1, 1};
	Bad->Characters.AddItem(Beyond);
	EXPECT_EQ(SaveAndLoad(BadPkg, "BadGlyphs.qtx", 127, Error), nullptr);
	EXPECT_NE(Error.InStr(TEXT("page 1 of 1")), INDEX_NONE) << appToAnsi(*Error);

	// The small resources.
	FSolidColorTexture Black(FColor(0, 0, 0, 255));
	FSolidColorTexture White(FColor(255, 255, 255, 255));
	EXPECT_EQ(White.GetCacheId() >> 8, (Black.GetCacheId() >> 8) + 1);
	EXPECT_EQ(White.GetCacheId() & 0xFF, QWORD(CID_Texture));
	FColor Word;
	White.GetTextureData(0, &Word, 0, TEXF_RGBA8, 0);
	EXPECT_EQ(Word, FColor(255, 255, 255, 255));
	FRawIndexBuffer Empty;
	EXPECT_EQ(Empty.GetSize(), 0);
	EXPECT_EQ(Empty.Stripify(), 0);
	FRawColorStream Colors;
	Colors.Colors.AddItem(FColor(1, 2, 3, 4));
	FVertexComponent Comp[MAX_VERTEX_COMPONENTS];
	EXPECT_EQ(Colors.GetComponents(Comp), 1);
	EXPECT_EQ(Comp[0].Type, CT_Color);
	void* Raw = nullptr;
	Colors.GetRawStreamData(&Raw, 0);
	EXPECT_EQ(Raw, &Colors.Colors(0));
	{
		FAuxRenderTarget Target(64, 32, TEXF_RGBA8); // no device: nothing asked
		EXPECT_EQ(Target.GetWidth(), 64);
	}
}

TEST_F(TextureTest, OldFontPagesLoadAsOneFont)
{
	ZrPkgTest::FTestPackage P;
	P.Licensee = 28;
	const INT FontClass = P.Import(TEXT("Core"), TEXT("Class"), P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Engine")), TEXT("Font"));
	TArray<BYTE> Data = P.PlainData();
	FBufferWriter W(Data);
	W.Seek(Data.Num());
	INT Pages = 2;
	W << AR_INDEX(Pages);
	for (INT p = 0; p < 2; p++)
	{
		INT None = 0, Count = p == 0 ? 3 : 2;
		W << AR_INDEX(None) << AR_INDEX(Count);
		for (INT c = 0; c < Count; c++)
		{
			INT U = c, V = p, SU = 4, SV = 5;
			W << U << V << SU << SV;
		}
	}
	INT Ignored = 0, Kerning = 2, Remap = 0, IsRemapped = 0;
	W << Ignored << Kerning << AR_INDEX(Remap) << IsRemapped;
	P.Export(FontClass, 0, 0, TEXT("OldFont"), Data);
	const FString Path = Dir.Save("OldFont.qtx", P.Write());
	UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	UFont* Font = FindObject<UFont>(Pkg, TEXT("OldFont"));
	ASSERT_NE(Font, nullptr);
	EXPECT_EQ(Font->Textures.Num(), 2);
	ASSERT_EQ(Font->Characters.Num(), 5);
	EXPECT_EQ(Font->Characters(2).TextureIndex, 0);
	EXPECT_EQ(Font->Characters(3).TextureIndex, 1);
	EXPECT_EQ(Font->Characters(4).TextureIndex, 1);
	EXPECT_EQ(Font->Kerning, 2);
}
