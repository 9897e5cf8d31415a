// Textures: the texel formats, palettes, the texture object with its mip
// chain, frame animation and level of detail, cube maps, the render
// resources that hand mips to the render device, and the block-format
// decoders.
//
// Texture data comes from packages and is checked when it loads
// (appCheckTextureMips): every mip's size follows from the top mip's, its
// data holds exactly the bytes its format needs, the size exponents match,
// the format is known and a palettised texture has a whole palette. A
// texture that fails is refused with a load error naming the fault.
#pragma once

#include "Core.h"
#include "ZrLazyArray.h"
#include "ZrMaterial.h"
#include "ZrRenderDevice.h"

class UTexture;
class UCubemap;
class UClient;
class ALevelInfo;

enum ETextureFormat : BYTE
{
	TEXF_P8 = 0,
	TEXF_RAW32 = 1,
	TEXF_RAW16 = 2,
	TEXF_DXT1 = 3,
	TEXF_RAW24 = 4,
	TEXF_RGBA8 = 5,
	TEXF_NODATA = 6,
	TEXF_DXT3 = 7,
	TEXF_DXT5 = 8,
	TEXF_L8 = 9,
	TEXF_G16 = 10,
	TEXF_RAW24B = 11,
	TEXF_MAX = 12,
};

enum ELODSet : BYTE
{
	LODSET_None = 0,
	LODSET_World = 1,
	LODSET_PlayerSkin = 2,
	LODSET_WeaponSkin = 3,
	LODSET_Terrain = 4,
	LODSET_Interface = 5,
	LODSET_RenderMap = 6,
	LODSET_Lightmap = 7,
	LODSET_MAX = 8,
};

enum ETextureArithOp : BYTE
{
	TAO_Assign = 0,
	TAO_Add = 1,
	TAO_Subtract = 2,
	TAO_Multiply = 3,
	TAO_AssignAlphaAsGrey = 4,
	TAO_DarkenByAlpha = 5,
	TAO_RedToRed = 6,
	TAO_RedToGreen = 7,
	TAO_RedToBlue = 8,
	TAO_RedToAlpha = 9,
};

enum
{
	TCLEAR_Temporal = 1,
	TCLEAR_Bitmap = 2,
	// Largest side of a generated (parametric) texture.
	TEXTURE_MAX_PARAMETRIC_SIZE = 8192,
	// Largest side of any texture; exponents above 15 are refused.
	TEXTURE_MAX_BITS = 15,
	// Package versions of the texture form.
	VER_TEXTURE_NO_OLD_COMP = 84,
	VER_PALETTE_STORED_ALPHA = 66,
};

// Bytes of one row of w texels (for the block formats: of one texel row,
// a block row taking four of them); 0 for formats without data.
INT appTextureRowBytes(INT Format, INT Width);
// Bytes a whole mip of w x h takes in its format (block formats in whole
// 4x4 blocks); computed in 64 bits.
SQWORD appTextureMipBytes(INT Format, INT Width, INT Height);
// True for the three block formats.
inline UBOOL appIsDXTFormat(INT Format)
{
	return Format == TEXF_DXT1 || Format == TEXF_DXT3 || Format == TEXF_DXT5;
}

// What the load check knows of one mip: its stored sizes and the bytes of
// its data.
struct FTextureMipFacts
{
	INT USize, VSize;
	BYTE UBits, VBits;
	SQWORD DataBytes;
};
// What the load check knows of a texture.
struct FTextureFacts
{
	INT Format;
	INT USize, VSize;
	INT UBits, VBits;
	INT LODSet;
	UBOOL Parametric;
	INT PaletteColors; // -1 when the texture has no palette
	const FTextureMipFacts* Mips;
	INT NumMips;
};
// The load check of a texture, shared by the loader and PackageDump: empty
// when the texture is sound, else the fault. Mip i must be
// max(1, USize >> i) x max(1, VSize >> i) with exponents that match, its data
// exactly appTextureMipBytes (parametric textures hold USize x VSize zero
// bytes per mip), the format known, no more mips than the size allows,
// LODSet below LODSET_MAX and a TEXF_P8 palette of 256 colours.
FString appCheckTextureMips(const FTextureFacts& Facts);

/*-----------------------------------------------------------------------------
    Palettes.
-----------------------------------------------------------------------------*/

class UPalette : public UObject
{
	DECLARE_CLASS(UPalette, UObject, 0x40, Engine)
public:
	TArray<FColor> Colors;

	UPalette() {}
	// Index of the colour nearest to Color among First..255.
	BYTE BestMatch(FColor Color, INT First);
	// An existing palette of the same outer with the same colours, or this
	// one. A replaced palette is marked for collection (its users still
	// hold it until they switch).
	UPalette* ReplaceWithExisting();
	// Rearranges the colours into eight interleaved ramps.
	void FixPalette();
	// Colors, refused at load unless it holds exactly 256 colours.
	void Serialize(FArchive& Ar) override;
};

/*-----------------------------------------------------------------------------
    Mips.
-----------------------------------------------------------------------------*/

struct FMipmap
{
	void* DataPtr = nullptr;
	INT USize = 0;
	INT VSize = 0;
	BYTE UBits = 0;
	BYTE VBits = 0;
	TLazyArray<BYTE> DataArray;

	FMipmap() = default;
	FMipmap(BYTE InUBits, BYTE InVBits)
	    : USize(1 << InUBits), VSize(1 << InVBits), UBits(InUBits), VBits(InVBits)
	{
	}
	FMipmap(BYTE InUBits, BYTE InVBits, INT InBytes) : FMipmap(InUBits, InVBits) { DataArray.AddZeroed(InBytes); }
	// The lazy data's byte count without reading it: the stored count when
	// attached and not loaded, else the loaded count.
	INT DataBytes() const;
	// Replaces the data with a copy of Bytes bytes that no archive backs.
	void SetData(const BYTE* Data, SQWORD Bytes);
	// Cuts the data loose from its archive (it stays as loaded).
	void Detach();
	// Bytes read ahead by the load check: the count the archive holds at
	// the data's position (kept by Serialize).
	INT StoredBytes = -1;

	friend FArchive& operator<<(FArchive& Ar, FMipmap& M);
};
ZR_DECLARE_RELOCATABLE(FMipmap)

/*-----------------------------------------------------------------------------
    The texture.
-----------------------------------------------------------------------------*/

class FStaticTexture;
class FStaticCubemap;

// bUserFlag1, bUserFlag2: script flags that native code does not use.
// CreationTime and LastUpdateTime are 8-byte times, laid out as pointer-sized
// native fields. Mips is written by the texture's own serialiser; its script
// side is a transient block of the same size.
#define ZR_UTEXTURE_MEMBERS(M)                                                                                         \
	M(OBJECT, UPalette*, Palette, 1, CPF_Edit, "Palette")                                                              \
	M(OBJECT, UMaterial*, Detail, 1, CPF_Edit, "Material")                                                             \
	M(FLOAT, FLOAT, DetailScale, 1, CPF_Edit, "")                                                                      \
	M(STRUCT, FColor, AverageColor, 1, CPF_Const, "Color")                                                             \
	M(STRUCT, FColor, MaxColor, 1, CPF_Const, "Color")                                                                 \
	M(POINTER, DOUBLE, CreationTime, 1, CPF_Native | CPF_Transient, "")                                                \
	M(OBJECT, UMaterial*, LegacyDetail, 1, 0, "Material")                                                              \
	M(OBJECT, UMaterial*, LegacyEnvMap, 1, 0, "Material")                                                              \
	M(BYTE, BYTE, LegacyEnvMapKind, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, ReservedScale, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bMasked, 1, CPF_Edit, "")                                                                        \
	M(BOOL, BITFIELD, bAlphaTexture, 1, CPF_Edit, "")                                                                  \
	M(BOOL, BITFIELD, bTwoSided, 1, CPF_Edit, "")                                                                      \
	M(BOOL, BITFIELD, bUserFlag1, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, bUserFlag2, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, bRealtime, 1, CPF_Const, "")                                                                     \
	M(BOOL, BITFIELD, bParametric, 1, CPF_Const, "")                                                                   \
	M(BOOL, BITFIELD, bRealtimeChanged, 1, CPF_Transient, "")                                                          \
	M(BOOL, BITFIELD, OLDbHasComp, 1, CPF_Const, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, LODSet, 1, CPF_Edit, "")                                                                             \
	M(INT, INT, BaseLOD, 1, CPF_Edit, "")                                                                              \
	M(INT, INT, MinLOD, 1, CPF_Edit, "")                                                                               \
	M(INT, INT, MaxLOD, 1, CPF_Edit, "")                                                                               \
	M(OBJECT, UTexture*, AnimNext, 1, CPF_Edit, "Texture")                                                             \
	M(OBJECT, UTexture*, AnimCurrent, 1, CPF_Transient, "Texture")                                                     \
	M(BYTE, BYTE, PrimeCount, 1, CPF_Edit, "")                                                                         \
	M(BYTE, BYTE, PrimeCurrent, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, MinFrameRate, 1, CPF_Edit, "")                                                                     \
	M(FLOAT, FLOAT, MaxFrameRate, 1, CPF_Edit, "")                                                                     \
	M(FLOAT, FLOAT, Accumulator, 1, CPF_Transient, "")                                                                 \
	M(ARRAY, TArrayNoInit<FMipmap>, Mips, 1, CPF_Native | CPF_Transient, "pointer")                                    \
	M(BYTE, BYTE, OldCompFormat, 1, CPF_Const, "")                                                                     \
	M(POINTER, FStaticTexture*, RenderInterface, 1, CPF_Native | CPF_Transient, "")                                    \
	M(POINTER, DOUBLE, LastUpdateTime, 1, CPF_Native | CPF_Transient, "")

class UTexture : public UBitmapMaterial
{
	DECLARE_CLASS(UTexture, UBitmapMaterial, 0x40, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTEXTURE_MEMBERS)

	// The client whose texture-detail settings choose levels of detail;
	// null without one.
	static UClient* __Client;
	// The bias the client adds for a level-of-detail set; the client
	// installs it (0 until then).
	static INT (*GetTextureLODBias)(UClient* Client, INT LODSet);
	// The level info of the level the client's player is in: the first
	// viewport's player actor's or, with AnyViewport, that of the first
	// viewport whose player actor is in a level; null when there is none.
	static ALevelInfo* ClientViewLevelInfo(UBOOL AnyViewport);
	// Whether the game engine's debug switch for LODSet colours textures:
	// only in a standalone game the client's first viewport shows.
	static UBOOL EngineColorsLODSet(INT LODSet);

	UTexture();
	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void PostEditChange() override;

	UBOOL RequiresSorting() override { return bAlphaTexture; }
	UBOOL IsTransparent() override { return bMasked || bAlphaTexture; }
	FBaseTexture* GetRenderInterface() override;
	UBitmapMaterial* Get(DOUBLE CurrentTime, UViewport* Viewport) override;

	virtual void Clear(DWORD ClearFlags);
	// Refuses (fatally) sizes that are not powers of two and sizes above
	// 2^TEXTURE_MAX_BITS.
	virtual void Init(INT InUSize, INT InVSize);
	virtual void Tick(FLOAT DeltaSeconds);
	virtual void ConstantTimeTick();
	virtual void MousePosition(DWORD /*Buttons*/, FLOAT /*X*/, FLOAT /*Y*/) {}
	virtual void Click(DWORD /*Buttons*/, FLOAT /*X*/, FLOAT /*Y*/) {}
	virtual void Update(DOUBLE CurrentTime);
	virtual void Prime();
	virtual void Clear(FColor Color);
	virtual void ArithOp(UTexture* Source, ETextureArithOp Op);

	// Mips the client skips for this texture.
	INT DefaultLOD();
	void CreateMips(UBOOL FullMips, UBOOL Downsample, UBOOL UseBorderColor = 0, FColor BorderColor = FColor(0, 0, 0, 0));
	void CreateColorRange();

	// Conversions of the block formats.
	ETextureFormat ConvertDXT(INT Mip, UBOOL ForceRGBA8, UBOOL To4444, BYTE** Out);
	ETextureFormat ConvertDXT();
	UBOOL Decompress(ETextureFormat NewFormat);
	UBOOL Compress(ETextureFormat, INT, void*) { return 0; }

	// The facts the load check reads.
	FString CheckMips();
};
ZR_MEMBER_TABLE(UTexture, ZR_UTEXTURE_MEMBERS, ZR_NO_EVENTS)

#define ZR_UCUBEMAP_MEMBERS(M)                                                                                         \
	M(OBJECT, UTexture*, Faces, 6, CPF_Edit, "Texture")                                                                \
	M(POINTER, FStaticCubemap*, CubemapInterface, 1, CPF_Native | CPF_Transient, "")

class UCubemap : public UTexture
{
	DECLARE_CLASS(UCubemap, UTexture, 0x40, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UCUBEMAP_MEMBERS)

	UCubemap();
	void Destroy() override;
	FBaseTexture* GetRenderInterface() override;
};
ZR_MEMBER_TABLE(UCubemap, ZR_UCUBEMAP_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Render resources of textures and cube maps.
-----------------------------------------------------------------------------*/

class FStaticTexture final : public FTexture
{
public:
	UTexture* SourceTexture;
	QWORD CacheId;
	INT Revision = 1;

	explicit FStaticTexture(UTexture* InTexture);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override;
	INT GetWidth() override;
	INT GetHeight() override;
	INT GetFirstMip() override;
	INT GetNumMips() override;
	INT GetFormat() override;
	INT GetUClamp() override;
	INT GetVClamp() override;
	void* GetRawTextureData(INT MipIndex) override;
	void GetTextureData(INT MipIndex, void* Dest, INT DestStride, INT DestFormat, UBOOL ColorMips) override;
	void UnloadRawTextureData(INT MipIndex) override;
	UObject* GetUTexture() override { return SourceTexture; }
};

class FStaticCubemap final : public FCubemap
{
public:
	UCubemap* SourceCubemap;
	QWORD CacheId;
	INT Revision = 1;

	explicit FStaticCubemap(UCubemap* InCubemap);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override;
	INT GetWidth() override;
	INT GetHeight() override;
	INT GetFirstMip() override;
	INT GetNumMips() override;
	INT GetFormat() override;
	INT GetUClamp() override;
	INT GetVClamp() override;
	FTexture* GetFace(INT Face) override;
};

/*-----------------------------------------------------------------------------
    Block formats: decoders and repacking. Every decoder reads only the
    blocks SrcBytes holds (a short source decodes what it holds and leaves
    the rest of Dest zero) and writes at most Width x Height texels.
-----------------------------------------------------------------------------*/

// Bytes a mip of that size needs in a block format (whole blocks).
SQWORD appDXTBytes(INT Format, INT Width, INT Height);
void DXT1DecompressTexture32bpp(const void* Src, SQWORD SrcBytes, INT Width, INT Height, void* Dest);
void DXT3DecompressTexture32bpp(const void* Src, SQWORD SrcBytes, INT Width, INT Height, void* Dest);
void DXT5DecompressTexture32bpp(const void* Src, SQWORD SrcBytes, INT Width, INT Height, void* Dest);
// Repacks an opaque mip as DXT1 blocks (true) or decodes it (false); *Out
// is a new GMalloc block either way.
UBOOL ConvertDXT3(const void* Src, SQWORD SrcBytes, INT Width, INT Height, UBOOL To4444, BYTE** Out,
                  UBOOL ForceRGBA8);
UBOOL ConvertDXT5(const void* Src, SQWORD SrcBytes, INT Width, INT Height, UBOOL To4444, BYTE** Out,
                  UBOOL ForceRGBA8);
