// Stored records of BSP models, their static lighting and convex volumes.
#include "ZrBspRecords.h"

FArchive& operator<<(FArchive& Ar, FBspVertex& V)
{
	guard(FBspVertex <<);
	Ar << V.Position << V.U << V.V << V.LightMapU << V.LightMapV;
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

FArchive& operator<<(FArchive& Ar, FBspSection& S)
{
	guard(FBspSection <<);
	Ar << S.Stream.Vertices << S.Stream.Revision << S.Material << S.NumNodes << S.PolyFlags << S.LightMapTexture;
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
	if (Ar.IsLoading())
		B.OffsetX = B.OffsetY = 0;
	return Ar;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FLightMapTexture& T)
{
	guard(FLightMapTexture <<);
	Ar << T.Level << T.LightMaps << T.CacheId << T.Revision;
	FStaticLightMapTexture& S = T.StaticTexture;
	if (Ar.Ver() >= VER_LIGHTMAP_STATIC_TEXTURE)
		Ar << S.Data[0] << S.Data[1] << S.Format << S.Width << S.Height << S.Revision;
	else if (Ar.IsLoading())
	{
		S.Format = 0;
		S.Width = S.Height = 0;
	}
	return Ar;
	unguard;
}
