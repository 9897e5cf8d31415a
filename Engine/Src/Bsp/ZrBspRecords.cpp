// Stored records of BSP models, their static lighting and convex volumes.
#include <algorithm>
#include "ZrBspRecords.h"
#include "ZrTexture.h"

// Moves the stored records of BSP geometry and light maps through archives and hands their data to
// the renderer as vertex streams and texture mips. In each record operator the order of the fields
// is the stored layout; newer fields are gated on the archive version and get a default when an
// older archive is loaded. Light-map texels pass one size test, MipHoldsItsSize, which loads a mip
// before it is measured. GetTextureData reaches that test through GetRawTextureData and CheckMip,
// while appIsUsableStaticLightMap calls it directly and so rejects a page without a warning.
FArchive& operator<<(FArchive& Ar, FBspVertex& V)
{
	guard(FBspVertex <<);
	Ar << V.Position << V.U << V.V << V.LightU << V.LightV;
	if (Ar.Ver() >= VER_BSP_VERTEX_NORMAL)
		Ar << V.Normal;
	else if (Ar.IsLoading())
		V.Normal = FVector(0.f, 0.f, 0.f);
	return Ar;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FBspVertexStream& S)
{
	guard(FBspVertexStream <<);
	return Ar << S.Vertices << S.Revision;
	unguard;
}

INT FBspVertexStream::GetComponents(FVertexComponent* Components)
{
	// This order has to follow the vertex's layout in memory, because GetStreamData copies
	// vertices as raw bytes. The stored order differs: there the normal comes last.
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Float3, FVF_Normal);
	Components[2] = FVertexComponent(CT_Float2, FVF_TexCoord0);
	Components[3] = FVertexComponent(CT_Float2, FVF_TexCoord0 + 1);
	return 4;
}

void FBspVertexStream::GetStreamData(void* Dest)
{
	if (Vertices.Num())
		appMemcpy(Dest, Vertices.GetData(), SIZE_T(Vertices.Num()) * ARCHIVE_SIZE_FBspVertex);
}

void FBspVertexStream::GetRawStreamData(void** Dest, INT FirstVertex)
{
	*Dest = Vertices.IsValidIndex(FirstVertex) ? &Vertices(FirstVertex) : nullptr;
}

FArchive& operator<<(FArchive& Ar, FBspSection& S)
{
	guard(FBspSection <<);
	Ar << S.Stream.Vertices << S.Stream.Revision << S.Material << S.NumNodes << S.PolyFlags << S.LightMapTexture;
	// The index is read at every version and only then overwritten; skipping the read would shift
	// everything after it.
	if (Ar.IsLoading() && Ar.Ver() < VER_BSP_SECTION_LIGHTMAP_TEXTURE)
		S.LightMapTexture = INDEX_NONE;
	return Ar;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FLightBitmap& B)
{
	guard(FLightBitmap <<);
	Ar << B.LightActor << B.Bits << B.SizeX << B.SizeY;
	if (Ar.Ver() >= VER_LIGHT_BITMAP_STRIDE)
		Ar << B.Stride;
	else if (Ar.IsLoading())
		B.Stride = 0;
	if (Ar.Ver() >= VER_LIGHT_BITMAP_RECT)
		Ar << B.MinX << B.MinY << B.MaxX << B.MaxY;
	else if (Ar.IsLoading())
		B.MinX = B.MinY = B.MaxX = B.MaxY = 0;
	// The offsets are not stored, so a load resets them.
	if (Ar.IsLoading())
		B.OffsetX = B.OffsetY = 0;
	return Ar;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FLightMapTexture& T)
{
	guard(FLightMapTexture <<);
	Ar << T.Level << T.LightMaps << T.CacheId << T.Revision;
	// The stored id is read only to keep the archive in step; a loaded page gets a new one.
	if (Ar.IsLoading())
		T.CacheId = MakeCacheID(CID_Texture);
	FStaticLightMapTexture& S = T.StaticTexture;
	if (Ar.Ver() >= VER_LIGHTMAP_STATIC_TEXTURE)
		Ar << S.Data[0] << S.Data[1] << S.Format << S.Width << S.Height << S.Revision;
	else if (Ar.IsLoading())
	{
		// Zero sizes make MipHoldsItsSize fail, so a page from an older archive never offers
		// texels.
		S.Format = 0;
		S.Width = S.Height = 0;
	}
	return Ar;
	unguard;
}

/*-----------------------------------------------------------------------------
    The light-map page's precomputed texels.
-----------------------------------------------------------------------------*/

UBOOL FStaticLightMapTexture::MipHoldsItsSize(INT MipIndex)
{
	guard(FStaticLightMapTexture::MipHoldsItsSize);
	if (MipIndex < 0 || MipIndex > 1 || Width <= 0 || Height <= 0)
		return 0;
	Data[MipIndex].Load();
	// Halving stops at one texel: a width of 1 gives 1 >> 1 = 0, raised to 1.
	const INT W = std::max(Width >> MipIndex, 1), H = std::max(Height >> MipIndex, 1);
	const SQWORD Bytes = appTextureMipBytes(Format, W, H);
	// Without the test for a positive size, an empty mip would match a size of 0 bytes.
	return Bytes > 0 && SQWORD(Data[MipIndex].Num()) == Bytes;
	unguard;
}

UBOOL FStaticLightMapTexture::CheckMip(INT MipIndex)
{
	guard(FStaticLightMapTexture::CheckMip);
	if (MipHoldsItsSize(MipIndex))
		return 1;
	// Both mips share one flag, so a texture warns at most once.
	if (!bMipWarned && MipIndex >= 0 && MipIndex <= 1)
		GLog->Logf(NAME_Warning,
		           TEXT("Light-map page texels: mip %i holds %i bytes, not those of %i x %i texels of format %i; "
		                "not used"),
		           MipIndex, Data[MipIndex].Num(), std::max(Width >> MipIndex, 1), std::max(Height >> MipIndex, 1),
		           INT(Format));
	bMipWarned = 1;
	return 0;
	unguard;
}

void* FStaticLightMapTexture::GetRawTextureData(INT MipIndex)
{
	guard(FStaticLightMapTexture::GetRawTextureData);
	if (MipIndex < 0 || MipIndex > 1 || !CheckMip(MipIndex))
		return nullptr;
	return Data[MipIndex].GetData();
	unguard;
}

void FStaticLightMapTexture::GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL)
{
	guard(FStaticLightMapTexture::GetTextureData);
	const INT W = std::max(Width >> MipIndex, 1), H = std::max(Height >> MipIndex, 1);
	// Only RGBA8 to RGBA8 is copied; other pairs give a row of 0 and leave Dest untouched. A width
	// of 256 gives rows of 1024 bytes.
	const INT Row = DestFormat == Format && Format == TEXF_RGBA8 ? W * 4 : 0;
	if (!Dest || !Row)
		return;
	const BYTE* Src = static_cast<const BYTE*>(GetRawTextureData(MipIndex));
	if (!Src)
		return;
	// Source rows are tightly packed but destination rows lie DestStride bytes apart, so one block
	// copy would not do.
	for (INT y = 0; y < H; y++)
		appMemcpy(static_cast<BYTE*>(Dest) + SIZE_T(y) * DestStride, Src + SIZE_T(y) * Row, Row);
	unguard;
}

UBOOL appIsUsableStaticLightMap(FStaticLightMapTexture& Static)
{
	guard(appIsUsableStaticLightMap);
	if (Static.Width != LIGHTMAP_TEXTURE_WIDTH || Static.Height != LIGHTMAP_TEXTURE_WIDTH)
		return 0;
	if (Static.Format != TEXF_RGBA8 && !appIsDXTFormat(Static.Format))
		return 0;
	// The device uploads both mips the texture reports.
	return Static.MipHoldsItsSize(0) && Static.MipHoldsItsSize(1);
	unguard;
}

void FStaticLightMapTexture::UnloadRawTextureData(INT MipIndex)
{
	if (MipIndex >= 0 && MipIndex <= 1)
		Data[MipIndex].Unload();
}

INT FLightMapTexture::GetFormat()
{
	return TEXF_RGBA8;
}
