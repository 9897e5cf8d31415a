// The texture fixture package: every texel format the engine reads, the
// sizes whose mip chains have edge cases, an animation ring and a cube map,
// all drawn from code. Block formats are encoded here by a small encoder
// of the tool's own (two endpoints per block: the darkest and brightest
// texel, indices by nearest of the four colours).
#include "ContentBuilder.h"
#include "Engine.h"

#include <algorithm>

UTexture* appNewGeneratedTexture(UObject* Outer, const TCHAR* Name, INT Format, INT U, INT V, INT NumMips)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Outer, FName(Name), RF_Public);
	T->Format = static_cast<BYTE>(Format);
	T->USize = T->UClamp = U;
	T->VSize = T->VClamp = V;
	T->UBits = static_cast<BYTE>(appCeilLogTwo(U));
	T->VBits = static_cast<BYTE>(appCeilLogTwo(V));
	T->CreationTime = 0;
	for (INT i = 0; i < NumMips; i++)
	{
		const INT W = std::max(1, U >> i), H = std::max(1, V >> i);
		FMipmap* M = new (T->Mips) FMipmap(BYTE(appCeilLogTwo(W)), BYTE(appCeilLogTwo(H)));
		M->USize = W;
		M->VSize = H;
		M->DataArray.AddZeroed(INT(appTextureMipBytes(Format, W, H)));
	}
	return T;
}

namespace
{
UTexture* NewTexture(UPackage* Pkg, const TCHAR* Name, INT Format, INT U, INT V, INT NumMips)
{
	return appNewGeneratedTexture(Pkg, Name, Format, U, V, NumMips);
}

INT FullChain(INT U, INT V)
{
	return appCeilLogTwo(std::max(U, V)) + 1;
}

FColor* Texels(UTexture* T, INT Mip)
{
	return reinterpret_cast<FColor*>(T->Mips(Mip).DataArray.GetData());
}

_WORD To565(FColor C)
{
	return static_cast<_WORD>(((C.R >> 3) << 11) | ((C.G >> 2) << 5) | (C.B >> 3));
}

// Encodes W x H texels (B, G, R, A) into blocks of a DXT format.
void EncodeBlocks(const FColor* Src, INT W, INT H, INT Format, BYTE* Out)
{
	const INT BlocksX = (W + 3) / 4, BlocksY = (H + 3) / 4;
	const INT BlockBytes = Format == TEXF_DXT1 ? 8 : 16;
	for (INT by = 0; by < BlocksY; by++)
		for (INT bx = 0; bx < BlocksX; bx++)
		{
			FColor Px[16];
			for (INT i = 0; i < 16; i++)
			{
				const INT x = std::min(bx * 4 + (i & 3), W - 1), y = std::min(by * 4 + (i >> 2), H - 1);
				Px[i] = Src[y * W + x];
			}
			INT Lo = 0, Hi = 0;
			for (INT i = 1; i < 16; i++)
			{
				const INT L = Px[i].R + Px[i].G + Px[i].B;
				if (L < Px[Lo].R + Px[Lo].G + Px[Lo].B)
					Lo = i;
				if (L > Px[Hi].R + Px[Hi].G + Px[Hi].B)
					Hi = i;
			}
			_WORD C0 = To565(Px[Hi]), C1 = To565(Px[Lo]);
			if (C0 == C1 && C0 > 0)
				C1 = static_cast<_WORD>(C0 - 1);
			else if (C0 == C1)
				C0 = 1;
			BYTE* Block = Out + (by * BlocksX + bx) * BlockBytes;
			BYTE* Color = Format == TEXF_DXT1 ? Block : Block + 8;
			if (Format == TEXF_DXT3)
				for (INT i = 0; i < 8; i++)
					Block[i] = static_cast<BYTE>((Px[2 * i].A >> 4) | (Px[2 * i + 1].A & 0xF0));
			else if (Format == TEXF_DXT5)
			{
				Block[0] = 255;
				Block[1] = 0;
				QWORD Bits = 0;
				for (INT i = 0; i < 16; i++)
				{
					// Index 0 is 255, 1 is 0, 2..7 the ramp between.
					const INT A = Px[i].A;
					const INT Index = A >= 255 ? 0 : A == 0 ? 1 : 2 + std::clamp((255 - A) * 6 / 255, 0, 5);
					Bits |= QWORD(Index) << (3 * i);
				}
				for (INT i = 0; i < 6; i++)
					Block[2 + i] = static_cast<BYTE>(Bits >> (8 * i));
			}
			Color[0] = static_cast<BYTE>(C0);
			Color[1] = static_cast<BYTE>(C0 >> 8);
			Color[2] = static_cast<BYTE>(C1);
			Color[3] = static_cast<BYTE>(C1 >> 8);
			DWORD Indices = 0;
			for (INT i = 0; i < 16; i++)
			{
				const INT L = Px[i].R + Px[i].G + Px[i].B;
				const INT LH = Px[Hi].R + Px[Hi].G + Px[Hi].B, LL = Px[Lo].R + Px[Lo].G + Px[Lo].B;
				const INT T = LH == LL ? 0 : (L - LL) * 3 / (LH - LL); // 0 dark .. 3 bright
				static const INT ByStep[4] = {1, 3, 2, 0};
				Indices |= DWORD(ByStep[std::clamp(T, 0, 3)]) << (2 * i);
			}
			for (INT i = 0; i < 4; i++)
				Color[4 + i] = static_cast<BYTE>(Indices >> (8 * i));
		}
}

// A checker of Cell-texel squares: light squares in Light, dark in black.
void Checker(FColor* Out, INT W, INT H, INT Cell, FColor Light)
{
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
			Out[y * W + x] = ((x / Cell + y / Cell) & 1) ? FColor(0, 0, 0, 255) : Light;
}
} // namespace

FColor appFixtureMipColor(INT Mip)
{
	static const FColor Colors[] = {FColor(255, 0, 0), FColor(0, 255, 0), FColor(0, 0, 255), FColor(255, 255, 0),
	                                FColor(0, 255, 255), FColor(255, 0, 255), FColor(255, 255, 255),
	                                FColor(128, 128, 128), FColor(255, 128, 0)};
	return Colors[std::clamp(Mip, 0, 8)];
}

UBOOL appGenerateTextureFixtures(const FContentContext& Context)
{
	guard(appGenerateTextureFixtures);
	if (!Context.MakeFolder(TEXT("Textures")))
		return 0;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("Fixture"));

	// RGBA8 with mips: a checker whose every mip has its own colour.
	UTexture* Checkers = NewTexture(Pkg, TEXT("Checker"), TEXF_RGBA8, 256, 256, FullChain(256, 256));
	for (INT m = 0; m < Checkers->Mips.Num(); m++)
	{
		const INT W = Checkers->Mips(m).USize, H = Checkers->Mips(m).VSize;
		Checker(Texels(Checkers, m), W, H, std::max(1, 32 >> m), appFixtureMipColor(m));
	}
	// The sizes whose chains have edge cases, generated mips.
	const struct
	{
		const TCHAR* Name;
		INT U, V;
	} Sizes[] = {{TEXT("Size1x1"), 1, 1},
	             {TEXT("Size2x2"), 2, 2},
	             {TEXT("Size4x1"), 4, 1},
	             {TEXT("Size512x32"), 512, 32},
	             {TEXT("Size256x64"), 256, 64}};
	for (const auto& S : Sizes)
	{
		UTexture* T = NewTexture(Pkg, S.Name, TEXF_RGBA8, S.U, S.V, 1);
		Checker(Texels(T, 0), S.U, S.V, 4, FColor(200, 100, 50, 255));
		T->CreateMips(1, 1);
	}
	// Palettised, masked and plain: a ramp palette, index 0 the hole.
	UPalette* Pal = ConstructObject<UPalette>(UPalette::StaticClass(), Pkg, FName(TEXT("RampPalette")), RF_Public);
	for (INT i = 0; i < 256; i++)
		Pal->Colors.AddItem(FColor(BYTE(i), BYTE(255 - i), BYTE(i / 2), 255));
	for (INT Masked = 0; Masked < 2; Masked++)
	{
		UTexture* T = NewTexture(Pkg, Masked ? TEXT("P8Masked") : TEXT("P8Plain"), TEXF_P8, 16, 16, 1);
		T->Palette = Pal;
		T->bMasked = Masked;
		for (INT i = 0; i < 256; i++)
			T->Mips(0).DataArray(i) = BYTE(((i & 15) + (i >> 4)) & 1 ? 0 : i);
		T->CreateMips(1, 1);
	}
	// Grey formats.
	UTexture* L8 = NewTexture(Pkg, TEXT("Grey8"), TEXF_L8, 16, 16, 1);
	for (INT i = 0; i < 256; i++)
		L8->Mips(0).DataArray(i) = BYTE(i);
	L8->CreateMips(1, 1);
	UTexture* G16 = NewTexture(Pkg, TEXT("Grey16"), TEXF_G16, 16, 16, 1);
	for (INT i = 0; i < 256; i++)
	{
		G16->Mips(0).DataArray(2 * i) = BYTE(i);
		G16->Mips(0).DataArray(2 * i + 1) = BYTE(255 - i);
	}
	// Block formats from one RGBA8 picture and its mips.
	UTexture* Picture = NewTexture(Pkg, TEXT("BlockSource"), TEXF_RGBA8, 64, 64, 1);
	for (INT y = 0; y < 64; y++)
		for (INT x = 0; x < 64; x++)
			Texels(Picture, 0)[y * 64 + x] = FColor(BYTE(x * 4), BYTE(y * 4), BYTE((x ^ y) * 4), BYTE(255 - x * 2));
	Picture->CreateMips(1, 1);
	const struct
	{
		const TCHAR* Name;
		INT Format;
	} Blocks[] = {{TEXT("BlockDXT1"), TEXF_DXT1}, {TEXT("BlockDXT3"), TEXF_DXT3}, {TEXT("BlockDXT5"), TEXF_DXT5}};
	for (const auto& B : Blocks)
	{
		UTexture* T = NewTexture(Pkg, B.Name, B.Format, 64, 64, Picture->Mips.Num());
		for (INT m = 0; m < T->Mips.Num(); m++)
			EncodeBlocks(Texels(Picture, m), T->Mips(m).USize, T->Mips(m).VSize, B.Format,
			             T->Mips(m).DataArray.GetData());
	}
	// A three-frame ring.
	UTexture* Frames[3];
	for (INT f = 0; f < 3; f++)
	{
		Frames[f] = NewTexture(Pkg, *FString::Printf(TEXT("Anim%i"), f), TEXF_RGBA8, 8, 8, 1);
		Checker(Texels(Frames[f], 0), 8, 8, 8, appFixtureMipColor(f));
		Frames[f]->CreateMips(1, 1);
	}
	for (INT f = 0; f < 3; f++)
		Frames[f]->AnimNext = Frames[(f + 1) % 3];
	Frames[0]->MaxFrameRate = 10.f;
	Frames[0]->MinFrameRate = 10.f;
	// A cube map of six solid faces.
	UCubemap* Cube = ConstructObject<UCubemap>(UCubemap::StaticClass(), Pkg, FName(TEXT("Cube")), RF_Public);
	Cube->Format = TEXF_RGBA8;
	for (INT f = 0; f < 6; f++)
	{
		UTexture* Face = NewTexture(Pkg, *FString::Printf(TEXT("CubeFace%i"), f), TEXF_RGBA8, 16, 16, 1);
		Checker(Texels(Face, 0), 16, 16, 16, appFixtureMipColor(f));
		Face->CreateMips(1, 1);
		Cube->Faces[f] = Face;
	}
	const UBOOL Ok = appSaveGeneratedPackage(Context, Pkg, TEXT("Textures/Fixture.qtx"), RF_Public);
	// The player portraits: cDefault, the portrait of a record that names
	// none.
	UPackage* Pictures = UObject::CreatePackage(nullptr, TEXT("PlayerPictures"));
	UTexture* Portrait = NewTexture(Pictures, TEXT("cDefault"), TEXF_RGBA8, 16, 16, 1);
	Checker(Texels(Portrait, 0), 16, 16, 4, FColor(90, 120, 200, 255));
	Portrait->CreateMips(1, 1);
	return Ok && appSaveGeneratedPackage(Context, Pictures, TEXT("Textures/PlayerPictures.qtx"), RF_Public);
	unguard;
}
