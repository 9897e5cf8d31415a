// Stored records of fonts, fire textures and the generic vertex buffers.
//
// Each record is stored field by field in declaration order, except the
// colour hack (below). A font's character remap is a TMap<TCHAR, TCHAR>
// whose pairs are stored key then value, each 2-byte character
// little-endian like every 16-bit value; its page textures are an array of
// object references.
#pragma once

#include "Core.h"
#include "ZrArraySerialize.h"
#include "ZrMap.h"

class UObject;

// Bytes the stored forms take in a package file.
enum
{
	ARCHIVE_SIZE_FFontCharacter = 17,
	ARCHIVE_SIZE_FOLDFontCharacter = 16,
	ARCHIVE_MIN_SIZE_FOLDFontPage = 1 + 1,
	ARCHIVE_SIZE_FSpark = 8,
	ARCHIVE_SIZE_FUntransformedVertex = 44,
	ARCHIVE_SIZE_FPosNormTexData = 40,
	ARCHIVE_SIZE_FUV2Data = 8,
	ARCHIVE_SIZE_FColorHack = 4,
	// One pair of a font's character remap.
	ARCHIVE_SIZE_FontRemapPair = 4,
};

/*-----------------------------------------------------------------------------
    Fonts.
-----------------------------------------------------------------------------*/

// One glyph: its rectangle on a page texture (texels) and the page.
struct FFontCharacter
{
	INT StartU, StartV;
	INT USize, VSize;
	// Index into the font's array of page textures.
	BYTE TextureIndex;

	friend FArchive& operator<<(FArchive& Ar, FFontCharacter& C)
	{
		return Ar << C.StartU << C.StartV << C.USize << C.VSize << C.TextureIndex;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FFontCharacter, ARCHIVE_SIZE_FFontCharacter)

// A glyph of the older font layout, whose pages hold their own glyphs.
struct FOLDFontCharacter
{
	INT StartU, StartV;
	INT USize, VSize;

	friend FArchive& operator<<(FArchive& Ar, FOLDFontCharacter& C)
	{
		return Ar << C.StartU << C.StartV << C.USize << C.VSize;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FOLDFontCharacter, ARCHIVE_SIZE_FOLDFontCharacter)

// A page of the older font layout: its texture (a UTexture) and glyphs.
struct FOLDFontPage
{
	UObject* Texture = nullptr;
	TArray<FOLDFontCharacter> Characters;

	friend FArchive& operator<<(FArchive& Ar, FOLDFontPage& P) { return Ar << P.Texture << P.Characters; }
};
ZR_DECLARE_RELOCATABLE(FOLDFontPage)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FOLDFontPage, ARCHIVE_MIN_SIZE_FOLDFontPage)

// A font's character remap: from a character to the character drawn.
typedef TMap<TCHAR, TCHAR> FFontCharacterRemap;

/*-----------------------------------------------------------------------------
    Fire textures.
-----------------------------------------------------------------------------*/

// One spark: its kind, heat, texel position and four parameters.
struct FSpark
{
	BYTE Type;
	BYTE Heat;
	BYTE X, Y;
	BYTE ParamA, ParamB, ParamC, ParamD;

	friend FArchive& operator<<(FArchive& Ar, FSpark& S)
	{
		return Ar << S.Type << S.Heat << S.X << S.Y << S.ParamA << S.ParamB << S.ParamC << S.ParamD;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FSpark, ARCHIVE_SIZE_FSpark)

/*-----------------------------------------------------------------------------
    Vertex-buffer records.
-----------------------------------------------------------------------------*/

// Position, normal, a 32-bit colour word, two pairs of texture coordinates.
struct FUntransformedVertex
{
	FVector Position;
	FVector Normal;
	DWORD Color;
	FLOAT U, V;
	FLOAT U2, V2;

	friend FArchive& operator<<(FArchive& Ar, FUntransformedVertex& V)
	{
		return Ar << V.Position << V.Normal << V.Color << V.U << V.V << V.U2 << V.V2;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FUntransformedVertex, ARCHIVE_SIZE_FUntransformedVertex)

// Position, normal, two pairs of texture coordinates.
struct FPosNormTexData
{
	FVector Position;
	FVector Normal;
	FLOAT U, V;
	FLOAT U2, V2;

	friend FArchive& operator<<(FArchive& Ar, FPosNormTexData& V)
	{
		return Ar << V.Position << V.Normal << V.U << V.V << V.U2 << V.V2;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FPosNormTexData, ARCHIVE_SIZE_FPosNormTexData)

// One pair of texture coordinates.
struct FUV2Data
{
	FLOAT U, V;

	friend FArchive& operator<<(FArchive& Ar, FUV2Data& V) { return Ar << V.U << V.V; }
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FUV2Data, ARCHIVE_SIZE_FUV2Data)

// Four colour bytes, stored rotated by one place: memory bytes m0 m1 m2 m3
// are stored m1 m2 m3 m0, and loading puts them back in place.
struct FColorHack
{
	BYTE Bytes[4];

	friend FArchive& operator<<(FArchive& Ar, FColorHack& C)
	{
		return Ar << C.Bytes[1] << C.Bytes[2] << C.Bytes[3] << C.Bytes[0];
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FColorHack, ARCHIVE_SIZE_FColorHack)
