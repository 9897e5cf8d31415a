// The render resources of textures and cube maps: level of detail, raw
// mips and the conversions into the format the device asks for.
#include "ZrTexture.h"

#include <algorithm>

namespace
{
// Debug colours by mip (R, G, B, A).
const FColor GMipColors[12] = {
    FColor(255, 0, 0, 128),    FColor(0, 0, 255, 128),    FColor(0, 255, 0, 128),   FColor(255, 0, 255, 128),
    FColor(255, 255, 0, 128),  FColor(0, 255, 255, 128),  FColor(0, 0, 0, 128),     FColor(255, 255, 255, 128),
    FColor(64, 128, 192, 128), FColor(128, 192, 64, 128), FColor(192, 64, 128, 128), FColor(128, 128, 128, 128),
};

// One block showing a colour in a block format.
void ColorBlock(INT Format, FColor Color, BYTE* Block)
{
	// Packs the colour into 5, 6 and 5 bits by dropping the low ones: (255, 0, 255) becomes
	// 0xF81F.
	const _WORD C = static_cast<_WORD>(((Color.R >> 3) << 11) | ((Color.G >> 2) << 5) | (Color.B >> 3));
	BYTE* ColorPart = Block;
	if (Format == TEXF_DXT3)
	{
		// DXT3 puts 4 bits of alpha per texel first, so 0x77 sets every texel to 7 of 15, about
		// half. The alpha of Color is not used.
		appMemset(Block, 0x77, 8);
		ColorPart = Block + 8;
	}
	else if (Format == TEXF_DXT5)
	{
		// DXT5 starts with two alpha endpoints and then the texel selectors; zero selectors pick
		// the first endpoint, 0x80, for the whole block.
		Block[0] = 0x80;
		Block[1] = 0x81;
		appMemzero(Block + 2, 6);
		ColorPart = Block + 8;
	}
	// Both endpoint colours are C, low byte first, and the selectors below are zero, so all 16
	// texels show C.
	ColorPart[0] = ColorPart[2] = static_cast<BYTE>(C);
	ColorPart[1] = ColorPart[3] = static_cast<BYTE>(C >> 8);
	appMemzero(ColorPart + 4, 4);
}
} // namespace

FStaticTexture::FStaticTexture(UTexture* InTexture) : SourceTexture(InTexture), CacheId(MakeCacheID(CID_Texture)) {}

INT FStaticTexture::GetRevision()
{
	// Asking consumes the flag: the first call after a change raises the number, and later calls
	// repeat it until the next change.
	if (SourceTexture->bRealtimeChanged)
	{
		Revision++;
		SourceTexture->bRealtimeChanged = 0;
	}
	return Revision;
}

INT FStaticTexture::GetWidth()
{
	return SourceTexture->USize;
}

INT FStaticTexture::GetHeight()
{
	return SourceTexture->VSize;
}

INT FStaticTexture::GetNumMips()
{
	return SourceTexture->Mips.Num();
}

INT FStaticTexture::GetFormat()
{
	return SourceTexture->Format;
}

INT FStaticTexture::GetUClamp()
{
	return SourceTexture->UClampMode;
}

INT FStaticTexture::GetVClamp()
{
	return SourceTexture->VClampMode;
}

INT FStaticTexture::GetFirstMip()
{
	guardSlow(FStaticTexture::GetFirstMip);
	INT LOD = SourceTexture->DefaultLOD();
	const INT W = GetWidth(), H = GetHeight();
	// Small textures get detail back while both sides at the chosen level are at most 63. At
	// 256x256 and LOD 3 the side is 32, so LOD drops to 2, where it is 64 and the loop stops. The
	// bound of 31 keeps the shifts in range.
	while (LOD > 0 && LOD < 31 && (W >> LOD) <= 63 && (H >> LOD) <= 63)
		LOD--;
	// Applied after the loop, which could otherwise step below MinLOD again.
	LOD = std::max(LOD, SourceTexture->MinLOD);
	// Never past the chain (MinLOD comes from data).
	return std::clamp(LOD, 0, std::max(GetNumMips() - 1, 0));
	unguardSlow;
}

void* FStaticTexture::GetRawTextureData(INT MipIndex)
{
	guard(FStaticTexture::GetRawTextureData);
	if (!SourceTexture->Mips.IsValidIndex(MipIndex))
		return nullptr;
	FMipmap& M = SourceTexture->Mips(MipIndex);
	// Parametric textures are not loaded here, and each Unload in this class makes the same test,
	// so their data stays in place.
	if (!SourceTexture->bParametric)
		M.DataArray.Load();
	// Data that does not hold the whole mip is never handed out.
	if (M.DataArray.Num() < appTextureMipBytes(SourceTexture->Format, std::max(M.USize, 1), std::max(M.VSize, 1)))
		return nullptr;
	// This points into DataArray and is no copy, so the caller must be done with it before
	// UnloadRawTextureData.
	return M.DataArray.Num() ? M.DataArray.GetData() : nullptr;
	unguard;
}

void FStaticTexture::UnloadRawTextureData(INT MipIndex)
{
	if (!GIsEditor && !SourceTexture->bParametric && SourceTexture->Mips.IsValidIndex(MipIndex))
		SourceTexture->Mips(MipIndex).DataArray.Unload();
}

// Returns no result: for a missing mip, short data, a P8 texture without a full palette or a
// format pair with no conversion, Dest is left as it was.
void FStaticTexture::GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL ColorMips)
{
	guard(FStaticTexture::GetTextureData);
	UTexture* T = SourceTexture;
	if (!Dest || !T->Mips.IsValidIndex(MipIndex))
		return;
	FMipmap& M = T->Mips(MipIndex);
	if (!T->bParametric)
		M.DataArray.Load();
	const INT W = std::max(M.USize, 1), H = std::max(M.VSize, 1);
	const INT SrcFormat = T->Format;
	if (!M.DataArray.Num() || M.DataArray.Num() < appTextureMipBytes(SrcFormat, W, H))
	{
		GLog->Logf(TEXT("WARNING: Texture [%s] is corrupted."), *T->GetPathName());
		return;
	}
	// The conversion copies 256 palette entries at once, so a shorter palette would be read past
	// its end.
	if (SrcFormat == TEXF_P8 && (!T->Palette || T->Palette->Colors.Num() < 256))
	{
		GLog->Logf(TEXT("WARNING: Texture [%s] is P8 though has no palette."), *T->GetPathName());
		return;
	}
	const BYTE* Src = M.DataArray.GetData();
	BYTE* Out = static_cast<BYTE*>(Dest);
	const INT Stride = std::max(DestStride, 0);
	// The game engine's debug switches colour a whole LOD set in its own
	// colour; ColorMips colours by mip.
	if (ColorMips || UTexture::EngineColorsLODSet(T->LODSet))
	{
		// Mips past the twelfth share the last colour.
		const FColor Color = ColorMips ? GMipColors[std::clamp(MipIndex, 0, 11)]
		                     : T->LODSet == LODSET_World     ? FColor(255, 0, 0, 255)
		                     : T->LODSet == LODSET_Interface ? FColor(0, 255, 0, 255)
		                                                     : FColor(0, 0, 255, 255);
		if (DestFormat == TEXF_RGBA8)
		{
			for (INT y = 0; y < H; y++)
				for (INT x = 0; x < W && x * 4 < Stride; x++)
					appMemcpy(Out + SQWORD(y) * Stride + x * 4, &Color, 4);
		}
		else if (appIsDXTFormat(DestFormat))
		{
			// A block covers 4x4 texels, and sides below 4 still take a whole block, so a 2x2 mip
			// is written as one.
			const INT BlockBytes = DestFormat == TEXF_DXT1 ? 8 : 16;
			for (INT by = 0; by < std::max(H, 4) / 4; by++)
				for (INT bx = 0; bx < std::max(W, 4) / 4; bx++)
					ColorBlock(DestFormat, Color, Out + SQWORD(by) * Stride + bx * BlockBytes);
		}
	}
	else if (appIsDXTFormat(DestFormat))
	{
		// Block data is only copied, so the source must already be in the requested format.
		if (SrcFormat != DestFormat)
			return;
		// Four texel rows make one row of blocks, hence the factor of 4, and Rows counts block
		// rows. Equal strides allow a single copy; otherwise each row is cut to the shorter of the
		// two.
		const INT RowBytes = appTextureRowBytes(DestFormat, std::max(W, 4)) * 4;
		const INT Rows = std::max(H, 4) / 4;
		if (Stride == RowBytes)
			appMemcpy(Out, Src, SIZE_T(RowBytes) * Rows);
		else
			for (INT r = 0; r < Rows; r++)
				appMemcpy(Out + SQWORD(r) * Stride, Src + SQWORD(r) * RowBytes, std::min(RowBytes, Stride));
	}
	else if (DestFormat == SrcFormat || (SrcFormat == TEXF_RAW32 && DestFormat == TEXF_RGBA8))
	{
		// RAW32 passes to RGBA8 byte for byte, with no reordering of channels.
		const INT RowBytes = appTextureRowBytes(SrcFormat, W);
		if (Stride == RowBytes)
			appMemcpy(Out, Src, SIZE_T(RowBytes) * H);
		else
			for (INT r = 0; r < H; r++)
				appMemcpy(Out + SQWORD(r) * Stride, Src + SQWORD(r) * RowBytes, std::min(RowBytes, Stride));
	}
	else if (DestFormat == TEXF_RGBA8 && (SrcFormat == TEXF_P8 || SrcFormat == TEXF_G16 || SrcFormat == TEXF_L8))
	{
		// All three sources become a byte index into one table: the palette for P8, a grey ramp
		// for L8 and G16. G16 loses its low byte, so 0x12F0 shows as grey 0x12.
		FColor Table[256];
		if (SrcFormat == TEXF_P8)
		{
			appMemcpy(Table, T->Palette->Colors.GetData(), sizeof(Table));
			// In a masked texture palette entry 0 is the transparent one, whatever colour it
			// holds.
			if (T->bMasked)
				Table[0] = FColor(0, 0, 0, 0);
		}
		else
			for (INT i = 0; i < 256; i++)
				Table[i] = FColor(BYTE(i), BYTE(i), BYTE(i), 255);
		// The stride is rounded down to whole 4-byte texels but is never less than a full row, so
		// Dest must hold at least W * 4 * H bytes even when DestStride is 0.
		const INT RowStride = std::max(Stride & ~3, W * 4);
		for (INT y = 0; y < H; y++)
		{
			BYTE* Row = Out + SQWORD(y) * RowStride;
			for (INT x = 0; x < W; x++)
			{
				const SQWORD i = SQWORD(y) * W + x;
				// G16 samples are little-endian: the high byte is the second.
				const BYTE Index = SrcFormat == TEXF_G16 ? Src[i * 2 + 1] : Src[i];
				appMemcpy(Row + x * 4, &Table[Index], 4);
			}
		}
	}
	if (!GIsEditor && !T->bParametric)
		M.DataArray.Unload();
	unguard;
}

/*-----------------------------------------------------------------------------
    FStaticCubemap.
-----------------------------------------------------------------------------*/

FStaticCubemap::FStaticCubemap(UCubemap* InCubemap) : SourceCubemap(InCubemap), CacheId(MakeCacheID(CID_Texture)) {}

INT FStaticCubemap::GetRevision()
{
	if (SourceCubemap->bRealtimeChanged)
	{
		Revision++;
		SourceCubemap->bRealtimeChanged = 0;
	}
	// Changes to the faces count as changes to the cube map, and each changed face raises the
	// number by one.
	for (INT f = 0; f < 6; f++)
		if (UTexture* Face = SourceCubemap->Faces[f])
			if (Face->bRealtimeChanged)
			{
				Revision++;
				Face->bRealtimeChanged = 0;
			}
	return Revision;
}

FTexture* FStaticCubemap::GetFace(INT Face)
{
	if (Face < 0 || Face > 5 || !SourceCubemap->Faces[Face])
		return nullptr;
	// Asks the face for its frame at the cube map's update time. A null at any step of the chain
	// makes the result null.
	UBitmapMaterial* Frame = SourceCubemap->Faces[Face]->Get(SourceCubemap->LastUpdateTime, nullptr);
	FBaseTexture* Base = Frame ? Frame->GetRenderInterface() : nullptr;
	return Base ? Base->GetTextureInterface() : nullptr;
}

namespace
{
// Face 0 speaks for all six in the getters below, so the faces are expected to agree in size,
// format and mips. Without it, or before it has a render interface, they describe a 4x4 RGBA8
// texture with one mip.
FStaticTexture* FaceZero(UCubemap* Cubemap)
{
	return Cubemap->Faces[0] ? Cubemap->Faces[0]->RenderInterface : nullptr;
}
} // namespace

INT FStaticCubemap::GetWidth()
{
	FStaticTexture* F = FaceZero(SourceCubemap);
	return F ? F->GetWidth() : 4;
}

INT FStaticCubemap::GetHeight()
{
	FStaticTexture* F = FaceZero(SourceCubemap);
	return F ? F->GetHeight() : 4;
}

INT FStaticCubemap::GetFirstMip()
{
	FStaticTexture* F = FaceZero(SourceCubemap);
	return F ? F->GetFirstMip() : 0;
}

INT FStaticCubemap::GetNumMips()
{
	FStaticTexture* F = FaceZero(SourceCubemap);
	return F ? F->GetNumMips() : 1;
}

INT FStaticCubemap::GetFormat()
{
	FStaticTexture* F = FaceZero(SourceCubemap);
	return F ? F->GetFormat() : TEXF_RGBA8;
}

INT FStaticCubemap::GetUClamp()
{
	FStaticTexture* F = FaceZero(SourceCubemap);
	return F ? F->GetUClamp() : 0;
}

INT FStaticCubemap::GetVClamp()
{
	FStaticTexture* F = FaceZero(SourceCubemap);
	return F ? F->GetVClamp() : 0;
}
