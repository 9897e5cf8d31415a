// Block-format decoding and repacking, and the texture's conversions of
// its block-compressed mips.
#include "ZrTexture.h"

namespace
{
inline _WORD Read16(const BYTE* P)
{
	// Puts the value together byte by byte, low byte first, so the block needs no alignment.
	return static_cast<_WORD>(P[0] | (P[1] << 8));
}
inline DWORD Read32(const BYTE* P)
{
	return DWORD(P[0]) | DWORD(P[1]) << 8 | DWORD(P[2]) << 16 | DWORD(P[3]) << 24;
}

// The four colours (B, G, R, A bytes) of a colour block.
void BlockColors(const BYTE* Block, UBOOL AllowThreeColor, BYTE Colors[4][4])
{
	const _WORD C0 = Read16(Block), C1 = Read16(Block + 2);
	auto Expand = [](_WORD C, BYTE* Out)
	{
		const INT R = (C >> 11) & 31, G = (C >> 5) & 63, B = C & 31;
		// Repeating the top bits in the low ones stretches the range fully: 31 becomes 248 | 7, or
		// 255, and 0 stays 0.
		Out[0] = static_cast<BYTE>((B << 3) | (B >> 2));
		Out[1] = static_cast<BYTE>((G << 2) | (G >> 4));
		Out[2] = static_cast<BYTE>((R << 3) | (R >> 2));
		Out[3] = 255;
	};
	Expand(C0, Colors[0]);
	Expand(C1, Colors[1]);
	// In DXT1 the order of the two end colours picks the mode. When the first isn't greater, index
	// 2 is their midpoint and index 3 is transparent black. The DXT3 and DXT5 callers pass 0,
	// since alpha is stored apart there.
	if (AllowThreeColor && C0 <= C1)
	{
		for (INT c = 0; c < 3; c++)
			Colors[2][c] = static_cast<BYTE>((Colors[0][c] + Colors[1][c]) / 2);
		Colors[2][3] = 255;
		Colors[3][0] = Colors[3][1] = Colors[3][2] = Colors[3][3] = 0;
	}
	else
	{
		for (INT c = 0; c < 3; c++)
		{
			// 21/32 and 11/32 stand in for two thirds and one third. Ends of 255 and 0 give 167
			// and 87, and equal ends give back the same value.
			Colors[2][c] = static_cast<BYTE>((21 * Colors[0][c] + 11 * Colors[1][c]) >> 5);
			Colors[3][c] = static_cast<BYTE>((11 * Colors[0][c] + 21 * Colors[1][c]) >> 5);
		}
		Colors[2][3] = Colors[3][3] = 255;
	}
}

enum EBlockKind
{
	BLOCK_DXT1,
	BLOCK_DXT3,
	BLOCK_DXT5
};

// Decodes the blocks the source holds; texels of missing blocks stay as
// they are (the callers hand in zeroed buffers).
void DecodeBlocks(EBlockKind Kind, const void* Src, SQWORD SrcBytes, INT Width, INT Height, void* Dest)
{
	if (!Src || !Dest || Width <= 0 || Height <= 0)
		return;
	const INT BlockBytes = Kind == BLOCK_DXT1 ? 8 : 16;
	// A mip smaller than 4 texels still takes one whole block, of which Cols and Rows below pick
	// the part inside the image.
	const INT BlocksX = Width / 4 > 1 ? Width / 4 : 1;
	const INT BlocksY = Height / 4 > 1 ? Height / 4 : 1;
	const INT Cols = Width < 4 ? Width : 4;
	const INT Rows = Height < 4 ? Height : 4;
	const BYTE* In = static_cast<const BYTE*>(Src);
	BYTE* Out = static_cast<BYTE*>(Dest);
	for (INT by = 0; by < BlocksY; by++)
		for (INT bx = 0; bx < BlocksX; bx++)
		{
			const SQWORD Offset = (SQWORD(by) * BlocksX + bx) * BlockBytes;
			// Stops at the first block that would run past the source, so short data is never
			// overread.
			if (Offset + BlockBytes > SrcBytes)
				return;
			const BYTE* Block = In + Offset;
			const BYTE* ColorBlock = Kind == BLOCK_DXT1 ? Block : Block + 8;
			BYTE Colors[4][4];
			BlockColors(ColorBlock, Kind == BLOCK_DXT1, Colors);
			BYTE Alphas[8] = {};
			QWORD AlphaBits = 0;
			if (Kind == BLOCK_DXT5)
			{
				const INT A0 = Block[0], A1 = Block[1];
				Alphas[0] = static_cast<BYTE>(A0);
				Alphas[1] = static_cast<BYTE>(A1);
				// With the first alpha greater, six steps lie between the ends: 70 and 0 give 60,
				// 50, 40, 30, 20 and 10. Otherwise there are four steps, so 0 and 50 give 10, 20,
				// 30 and 40, and the last two entries are fixed at 0 and 255.
				if (A0 > A1)
					for (INT k = 2; k <= 7; k++)
						Alphas[k] = static_cast<BYTE>(((8 - k) * A0 + (k - 1) * A1) / 7);
				else
				{
					for (INT k = 2; k <= 5; k++)
						Alphas[k] = static_cast<BYTE>(((6 - k) * A0 + (k - 1) * A1) / 5);
					Alphas[6] = 0;
					Alphas[7] = 255;
				}
				// Gathers the 48 index bits into one number, low byte first, so a texel's 3 bits
				// can be taken even where they cross a byte. Texel 5 starts at bit 15.
				for (INT i = 0; i < 6; i++)
					AlphaBits |= QWORD(Block[2 + i]) << (8 * i);
			}
			const DWORD Indices = Read32(ColorBlock + 4);
			for (INT y = 0; y < Rows; y++)
				for (INT x = 0; x < Cols; x++)
				{
					const SQWORD Texel = SQWORD(by * 4 + y) * Width + (bx * 4 + x);
					if (Texel >= SQWORD(Width) * Height)
						return;
					const INT Pos = y * 4 + x;
					BYTE* T = Out + Texel * 4;
					const BYTE* C = Colors[(Indices >> (2 * Pos)) & 3];
					T[0] = C[0];
					T[1] = C[1];
					T[2] = C[2];
					T[3] = C[3];
					if (Kind == BLOCK_DXT3)
					{
						// Each byte holds two texels, the even one in its low half. Multiplying by
						// 17 spreads 0..15 over 0..255, so 8 becomes 136.
						const INT Nibble = (Block[Pos / 2] >> ((Pos & 1) * 4)) & 15;
						T[3] = static_cast<BYTE>(Nibble * 17);
					}
					else if (Kind == BLOCK_DXT5)
						T[3] = Alphas[(AlphaBits >> (3 * Pos)) & 7];
				}
		}
}

BYTE* NewZeroed(SQWORD Bytes)
{
	// At least one byte is allocated, so callers get a buffer even for an empty size. They free it
	// with appFree.
	if (Bytes < 1)
		Bytes = 1;
	BYTE* P = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Bytes), TEXT("TextureConvert")));
	appMemzero(P, static_cast<SIZE_T>(Bytes));
	return P;
}

UBOOL ConvertAlphaBlocks(EBlockKind Kind, const void* Src, SQWORD SrcBytes, INT Width, INT Height, UBOOL To4444,
                         BYTE** Out, UBOOL ForceRGBA8)
{
	// Returns 1 when Out holds DXT1 blocks and 0 when it holds 32-bit texels. Either way the
	// buffer is new and belongs to the caller.
	const INT BlocksX = Width / 4 > 1 ? Width / 4 : 1;
	const INT BlocksY = Height / 4 > 1 ? Height / 4 : 1;
	const SQWORD NumBlocks = SQWORD(BlocksX) * BlocksY;
	const BYTE* In = static_cast<const BYTE*>(Src);
	// Opaque only when every block is there and opaque.
	UBOOL Opaque = In && NumBlocks * 16 <= SrcBytes;
	for (SQWORD b = 0; Opaque && b < NumBlocks; b++)
	{
		const BYTE* Block = In + b * 16;
		if (Kind == BLOCK_DXT3)
		{
			for (INT i = 0; i < 8; i++)
				Opaque = Opaque && Block[i] == 0xFF;
		}
		else
			Opaque = Block[0] == 255 && Block[1] == 255;
	}
	if (Opaque && !ForceRGBA8)
	{
		*Out = NewZeroed(NumBlocks * 8);
		for (SQWORD b = 0; b < NumBlocks; b++)
		{
			BYTE* Dst = *Out + b * 8;
			// The second half of a 16-byte block is its colour block, in the same layout as DXT1,
			// so it is copied without decoding.
			appMemcpy(Dst, In + b * 16 + 8, 8);
			const _WORD C0 = Read16(Dst), C1 = Read16(Dst + 2);
			// DXT1 would read a block in this order as three colours and transparency. Swapping
			// the ends keeps it in four-colour mode.
			if (C1 > C0)
			{
				// Flipping the low bit of each 2-bit index exchanges 0 with 1 and 2 with 3, which
				// makes up for the swapped ends.
				const DWORD Idx = Read32(Dst + 4) ^ 0x55555555u;
				Dst[0] = static_cast<BYTE>(C1);
				Dst[1] = static_cast<BYTE>(C1 >> 8);
				Dst[2] = static_cast<BYTE>(C0);
				Dst[3] = static_cast<BYTE>(C0 >> 8);
				for (INT i = 0; i < 4; i++)
					Dst[4 + i] = static_cast<BYTE>(Idx >> (8 * i));
			}
		}
		return 1;
	}
	if (To4444)
		appFailAssert("!To4444", __FILE__, __LINE__);
	*Out = NewZeroed(SQWORD(Width) * Height * 4);
	DecodeBlocks(Kind, Src, SrcBytes, Width, Height, *Out);
	return 0;
}
} // namespace

SQWORD appDXTBytes(INT Format, INT Width, INT Height)
{
	// Rounds up to whole blocks and counts a size below 1 as 1. A 1x1 DXT1 mip takes 8 bytes, and
	// an 8x2 DXT5 mip takes two blocks, 32 bytes.
	const SQWORD BlocksX = (SQWORD(Width > 0 ? Width : 1) + 3) / 4;
	const SQWORD BlocksY = (SQWORD(Height > 0 ? Height : 1) + 3) / 4;
	return BlocksX * BlocksY * (Format == TEXF_DXT1 ? 8 : 16);
}

void DXT1DecompressTexture32bpp(const void* Src, SQWORD SrcBytes, INT Width, INT Height, void* Dest)
{
	DecodeBlocks(BLOCK_DXT1, Src, SrcBytes, Width, Height, Dest);
}

void DXT3DecompressTexture32bpp(const void* Src, SQWORD SrcBytes, INT Width, INT Height, void* Dest)
{
	DecodeBlocks(BLOCK_DXT3, Src, SrcBytes, Width, Height, Dest);
}

void DXT5DecompressTexture32bpp(const void* Src, SQWORD SrcBytes, INT Width, INT Height, void* Dest)
{
	DecodeBlocks(BLOCK_DXT5, Src, SrcBytes, Width, Height, Dest);
}

UBOOL ConvertDXT3(const void* Src, SQWORD SrcBytes, INT Width, INT Height, UBOOL To4444, BYTE** Out,
                  UBOOL ForceRGBA8)
{
	return ConvertAlphaBlocks(BLOCK_DXT3, Src, SrcBytes, Width, Height, To4444, Out, ForceRGBA8);
}

UBOOL ConvertDXT5(const void* Src, SQWORD SrcBytes, INT Width, INT Height, UBOOL To4444, BYTE** Out,
                  UBOOL ForceRGBA8)
{
	return ConvertAlphaBlocks(BLOCK_DXT5, Src, SrcBytes, Width, Height, To4444, Out, ForceRGBA8);
}

/*-----------------------------------------------------------------------------
    The texture's conversions.
-----------------------------------------------------------------------------*/

ETextureFormat UTexture::ConvertDXT(INT Mip, UBOOL ForceRGBA8, UBOOL To4444, BYTE** Out)
{
	guard(UTexture::ConvertDXT);
	*Out = nullptr;
	// A bad mip number gives one zeroed texel, so the caller still has a buffer to read and free.
	if (!Mips.IsValidIndex(Mip))
	{
		*Out = NewZeroed(4);
		return TEXF_RGBA8;
	}
	FMipmap& M = Mips(Mip);
	if (M.DataArray.Num() == 0)
		M.DataArray.Load();
	const INT W = M.USize > 0 ? M.USize : 1, H = M.VSize > 0 ? M.VSize : 1;
	// A mip that is still empty after loading becomes a zeroed image of its own size.
	if (M.DataArray.Num() == 0)
	{
		*Out = NewZeroed(SQWORD(W) * H * 4);
		return TEXF_RGBA8;
	}
	UBOOL Repacked = 0;
	switch (Format)
	{
	case TEXF_DXT1:
		if (To4444)
		{
			GLog->Log(TEXT("DXT CONVERT: DXT1 texture - converting to 4444"));
			appFailAssert("!To4444", __FILE__, __LINE__);
		}
		*Out = NewZeroed(SQWORD(W) * H * 4);
		DXT1DecompressTexture32bpp(M.DataArray.GetData(), M.DataArray.Num(), W, H, *Out);
		break;
	case TEXF_DXT3:
		Repacked = ConvertDXT3(M.DataArray.GetData(), M.DataArray.Num(), W, H, To4444, Out, ForceRGBA8);
		break;
	case TEXF_DXT5:
		Repacked = ConvertDXT5(M.DataArray.GetData(), M.DataArray.Num(), W, H, To4444, Out, ForceRGBA8);
		break;
	default:
		appFaultf(nullptr, TEXT("Invalid texture format passed to ConvertDXT"));
		break;
	}
	M.DataArray.Unload();
	return Repacked ? TEXF_DXT1 : TEXF_RGBA8;
	unguard;
}

ETextureFormat UTexture::ConvertDXT()
{
	guard(UTexture::ConvertDXT);
	if (Format != TEXF_DXT3 && Format != TEXF_DXT5)
		return static_cast<ETextureFormat>(Format);
	UBOOL Decoded = 0;
	for (INT m = 0; m < Mips.Num(); m++)
	{
		FMipmap& M = Mips(m);
		M.DataArray.Load();
		if (M.DataArray.Num() == 0)
		{
			// A package's mip without data: the texture stays as it is.
			appFaultf(this, TEXT("%s: mip %i holds no data; not converted"), *GetFullName(), m);
			return static_cast<ETextureFormat>(Format);
		}
		const INT W = M.USize > 0 ? M.USize : 1, H = M.VSize > 0 ? M.VSize : 1;
		BYTE* Out = nullptr;
		// Format is shared by the whole texture, so once mip 0 has been decoded the later mips are
		// decoded too, even where their blocks are opaque.
		const UBOOL Force = m > 0 && Decoded;
		const UBOOL Repacked = Format == TEXF_DXT3
		                           ? ConvertDXT3(M.DataArray.GetData(), M.DataArray.Num(), W, H, 0, &Out, Force)
		                           : ConvertDXT5(M.DataArray.GetData(), M.DataArray.Num(), W, H, 0, &Out, Force);
		if (m == 0)
			Decoded = !Repacked;
		// Repacked mips take whole 8-byte blocks (an 8x2 mip two of them).
		const SQWORD Bytes = Repacked ? appDXTBytes(TEXF_DXT1, W, H) : SQWORD(W) * H * 4;
		// SetData copies the result and cuts the mip's tie to the package, so the buffer can be
		// freed right after.
		M.SetData(Out, Bytes);
		appFree(Out);
	}
	Format = Decoded ? TEXF_RGBA8 : TEXF_DXT1;
	bRealtimeChanged = 1;
	return static_cast<ETextureFormat>(Format);
	unguard;
}

UBOOL UTexture::Decompress(ETextureFormat NewFormat)
{
	guard(UTexture::Decompress);
	// Handles DXT3 to RGBA8 alone. Any other pair returns 0 and changes nothing.
	if (Format != TEXF_DXT3 || NewFormat != TEXF_RGBA8)
		return 0;
	for (INT m = 0; m < Mips.Num(); m++)
	{
		FMipmap& M = Mips(m);
		// Each mip decodes at its own size.
		const INT W = M.USize > 0 ? M.USize : 1, H = M.VSize > 0 ? M.VSize : 1;
		if (M.DataArray.Num() == 0)
			M.DataArray.Load();
		// The buffer starts zeroed because decoding stops where the data ends; a mip with no data
		// comes out transparent black.
		BYTE* Out = NewZeroed(SQWORD(W) * H * 4);
		DXT3DecompressTexture32bpp(M.DataArray.GetData(), M.DataArray.Num(), W, H, Out);
		M.SetData(Out, SQWORD(W) * H * 4);
		appFree(Out);
	}
	Format = TEXF_RGBA8;
	bRealtimeChanged = 1;
	return 1;
	unguard;
}
