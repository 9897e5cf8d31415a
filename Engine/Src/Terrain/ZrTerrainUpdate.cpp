// Terrain changes: heights, layer alphas and colour texels read and
// written, and a rectangle rebuilt after a change (vertices, face normals,
// sector triangles, layer textures); script's PokeTerrain.
#include "ZrTerrain.h"
#include "ZrTerrainPrivate.h"

#include "ZrTexture.h"

namespace
{
// The texel of a texture that heightmap position (X, Y) falls on, in
// integer arithmetic; false outside the texture or without a map size.
UBOOL ScaledTexel(const ATerrainInfo& T, const UTexture* Tex, INT X, INT Y, INT& TX, INT& TY)
{
	if (T.MapSizeX <= 0 || T.MapSizeY <= 0)
		return 0;
	// The product is taken in 64 bits so a large position times a large texture side cannot
	// overflow. A 512 texel texture over a 256 vertex map puts X 10 on texel 20.
	TX = INT(SQWORD(X) * Tex->USize / T.MapSizeX);
	TY = INT(SQWORD(Y) * Tex->VSize / T.MapSizeY);
	// X and Y are tested as well as the texels because the division truncates toward zero: X -1 on
	// a 64 texel texture over 256 vertices gives texel 0, which would pass alone.
	return X >= 0 && Y >= 0 && TX >= 0 && TY >= 0 && TX < Tex->USize && TY < Tex->VSize;
}
} // namespace

/*-----------------------------------------------------------------------------
    Heights.
-----------------------------------------------------------------------------*/

_WORD ATerrainInfo::GetHeightmap(INT X, INT Y)
{
	if (!HeightMap || X < 0 || Y < 0 || X >= HeightMap->USize || Y >= HeightMap->VSize)
		return 0;
	const BYTE* Data = ZrTerrain::TopMip(HeightMap);
	if (!Data)
		return 0;
	const SQWORD i = SQWORD(X) + SQWORD(Y) * HeightMap->USize;
	// The 8-bit value becomes the high byte, so 200 reads as 51200 and both formats share one
	// 16-bit range.
	if (HeightMap->Format == TEXF_P8)
		return _WORD(Data[i] * 256);
	if (HeightMap->Format == TEXF_G16)
		return _WORD(Data[2 * i] | (Data[2 * i + 1] << 8));
	return 0;
}

void ATerrainInfo::SetHeightmap(INT X, INT Y, _WORD Height)
{
	// Only 16-bit heightmaps are written, though GetHeightmap reads 8-bit ones too. Other formats
	// and positions off the map are ignored silently.
	if (!HeightMap || HeightMap->Format != TEXF_G16 || X < 0 || Y < 0 || X >= HeightMap->USize ||
	    Y >= HeightMap->VSize)
		return;
	if (BYTE* Data = ZrTerrain::TopMip(HeightMap))
	{
		const SQWORD i = SQWORD(X) + SQWORD(Y) * HeightMap->USize;
		// Low byte first, the order GetHeightmap puts the two back together in: 0x1234 is stored
		// as 0x34, 0x12.
		Data[2 * i] = BYTE(Height);
		Data[2 * i + 1] = BYTE(Height >> 8);
	}
}

/*-----------------------------------------------------------------------------
    Layer alphas and colours.
-----------------------------------------------------------------------------*/

BYTE ATerrainInfo::GetLayerAlpha(INT X, INT Y, INT Layer, UTexture* Texture)
{
	// A texture passed in wins over Layer. Without one, any negative layer means the heightmap.
	if (!Texture)
		Texture = Layer < 0 ? HeightMap : Layer < TERRAIN_MAX_LAYERS ? Layers[Layer].AlphaMap : nullptr;
	if (!Texture)
		return 0;
	INT TX = X, TY = Y;
	// Layer -2 says X and Y are texels already, so they are not scaled and the range check below
	// is their only guard.
	if (Layer != -2 && !ScaledTexel(*this, Texture, X, Y, TX, TY))
		return 0;
	if (TX < 0 || TY < 0 || TX >= Texture->USize || TY >= Texture->VSize)
		return 0;
	const BYTE* Data = ZrTerrain::TopMip(Texture);
	if (!Data)
		return 0;
	const SQWORD i = SQWORD(TX) + SQWORD(TY) * Texture->USize;
	switch (Texture->Format)
	{
	case TEXF_RGBA8:
		return reinterpret_cast<const FColor*>(Data)[i].A;
	// The byte is a palette index here and the entry's red is the answer; a missing palette or an
	// index past its end reads as 0.
	case TEXF_P8:
		return Texture->Palette && Texture->Palette->Colors.IsValidIndex(Data[i]) ? Texture->Palette->Colors(Data[i]).R
		                                                                          : 0;
	case TEXF_L8:
		return Data[i];
	default:
		return 0;
	}
}

void ATerrainInfo::SetLayerAlpha(FLOAT X, FLOAT Y, INT Layer, BYTE Alpha, UTexture* Texture)
{
	if (!Texture)
		Texture = Layer == -1 ? HeightMap : Layer >= 0 && Layer < TERRAIN_MAX_LAYERS ? Layers[Layer].AlphaMap : nullptr;
	if (!Texture || MapSizeX <= 0 || MapSizeY <= 0)
		return;
	// Positions may lie between vertices: 10.5 on a 512 texel texture over 256 vertices gives
	// texel 21.
	const INT TX = appTrunc(X * Texture->USize / FLOAT(MapSizeX));
	const INT TY = appTrunc(Y * Texture->VSize / FLOAT(MapSizeY));
	if (TX < 0 || TY < 0 || TX >= Texture->USize || TY >= Texture->VSize)
		return;
	BYTE* Data = ZrTerrain::TopMip(Texture);
	if (!Data)
		return;
	const SQWORD i = SQWORD(TX) + SQWORD(TY) * Texture->USize;
	if (Texture->Format == TEXF_RGBA8)
		reinterpret_cast<FColor*>(Data)[i].A = Alpha;
	else if (Texture->Format == TEXF_P8 || Texture->Format == TEXF_L8)
		Data[i] = Alpha;
}

FColor ATerrainInfo::GetTextureColor(INT X, INT Y, UTexture* Texture)
{
	INT TX, TY;
	if (!Texture || Texture->Format != TEXF_RGBA8 || !ScaledTexel(*this, Texture, X, Y, TX, TY))
		return FColor(0, 0, 0, 0);
	const BYTE* Data = ZrTerrain::TopMip(Texture);
	return Data ? reinterpret_cast<const FColor*>(Data)[SQWORD(TX) + SQWORD(TY) * Texture->USize] : FColor(0, 0, 0, 0);
}

void ATerrainInfo::SetTextureColor(INT X, INT Y, UTexture* Texture, FColor& Color)
{
	INT TX, TY;
	if (!Texture || Texture->Format != TEXF_RGBA8 || !ScaledTexel(*this, Texture, X, Y, TX, TY))
		return;
	if (BYTE* Data = ZrTerrain::TopMip(Texture))
	{
		FColor& Texel = reinterpret_cast<FColor*>(Data)[SQWORD(TX) + SQWORD(TY) * Texture->USize];
		// The texel's alpha survives, since SetLayerAlpha keeps a layer's alpha in that channel.
		// Color is a reference, so the caller's alpha changes too.
		Color.A = Texel.A;
		Texel = Color;
	}
}

/*-----------------------------------------------------------------------------
    Region rebuilds.
-----------------------------------------------------------------------------*/

void ATerrainInfo::Update(FLOAT Time, INT StartX, INT StartY, INT EndX, INT EndY, INT UpdateLighting)
{
	guard(ATerrainInfo::Update);
	// A refused terrain keeps nothing to rebuild from.
	if (bRefused)
		return;
	// An end of 0 stands for the whole side, for each axis on its own.
	if (EndX == 0)
		EndX = MapSizeX;
	if (EndY == 0)
		EndY = MapSizeY;
	if (!GIsEditor)
		PrecomputeLayerWeights();
	CalcLayerTexCoords();
	// Vertices and normals come before the sectors, so that triangles are not generated against
	// old heights.
	UpdateVertices(Time, StartX, StartY, EndX, EndY);
	UpdateTriangles(StartX, StartY, EndX, EndY, UpdateLighting, 1);
	if (!GIsEditor)
		CombineLayerWeights();
	for (INT i = 0; i < TERRAIN_MAX_LAYERS; i++)
		if (UTexture* W = Layers[i].WeightMap)
		{
			// Done before the mips, which would otherwise be made from the old alpha. Each layer
			// with a weight map is processed, however small the rectangle.
			W->ArithOp(W, TAO_RedToAlpha);
			W->CreateMips(1, 1);
		}
	if (VertexLightMap)
		SmoothColors();
	unguard;
}

void ATerrainInfo::UpdateVertices(FLOAT /*Time*/, INT StartX, INT StartY, INT EndX, INT EndY)
{
	guard(ATerrainInfo::UpdateVertices);
	if (!HeightMap || bRefused || MapSizeX <= 0 || MapSizeY <= 0 || MapSizeX > HeightMap->USize ||
	    MapSizeY > HeightMap->VSize)
		return;
	// Entries are indexed x + y * MapSizeX, and resizing does not move them. After a change of
	// width the old entries belong to other positions until a rectangle covering the map refills
	// them.
	const INT Count = MapSizeX * MapSizeY;
	// The per-vertex arrays always hold exactly one entry per vertex (a
	// heightmap made smaller by an edit shrinks them too).
	if (Vertices.Num() < Count)
		Vertices.AddZeroed(Count - Vertices.Num());
	else if (Vertices.Num() > Count)
		Vertices.Remove(Count, Vertices.Num() - Count);
	if (QuadNormals.Num() < Count)
		QuadNormals.AddZeroed(Count - QuadNormals.Num());
	else if (QuadNormals.Num() > Count)
		QuadNormals.Remove(Count, QuadNormals.Num() - Count);
	if (VertexColors.Num() != Count)
	{
		VertexColors.Empty(Count);
		for (INT i = 0; i < Count; i++)
			VertexColors.AddItem(FColor(255, 255, 255, 255));
	}
	// The rectangle is clamped to the map, and its end is exclusive.
	StartX = StartX < 0 ? 0 : StartX;
	StartY = StartY < 0 ? 0 : StartY;
	EndX = EndX > MapSizeX ? MapSizeX : EndX;
	EndY = EndY > MapSizeY ? MapSizeY : EndY;
	ZrTerrain::TopMip(HeightMap);
	for (INT y = StartY; y < EndY; y++)
		for (INT x = StartX; x < EndX; x++)
		{
			Vertices(x + y * MapSizeX) = FVector(x, y, GetHeightmap(x, y)).TransformPointBy(ToWorld);
			if (x > 0 && y > 0)
			{
				// A vertex completes the quad behind it, whose other three corners come earlier in
				// this row order. Quad (5, 5) is therefore recomputed only when vertex (6, 6) is
				// in the rectangle.
				const INT q = (x - 1) + (y - 1) * MapSizeX;
				const FVector& C00 = Vertices(q);
				const FVector& C10 = Vertices(q + 1);
				const FVector& C01 = Vertices(q + MapSizeX);
				const FVector& C11 = Vertices(q + MapSizeX + 1);
				FTerrainNormalPair& P = QuadNormals(q);
				// The bit picks which diagonal splits the quad, C10 to C01 when set, else C00 to
				// C11. All four corner orders wind the same way, so the normals face the same
				// side.
				if (ZrTerrain::BitOf(EdgeTurnBitmap, q))
				{
					P.Normal1 = ZrTerrain::TriangleNormal(C00, C10, C01);
					P.Normal2 = ZrTerrain::TriangleNormal(C01, C10, C11);
				}
				else
				{
					P.Normal1 = ZrTerrain::TriangleNormal(C00, C10, C11);
					P.Normal2 = ZrTerrain::TriangleNormal(C00, C11, C01);
				}
			}
		}
	const INT N = NumLayersInUse();
	for (INT i = 0; i < N; i++)
		ZrTerrain::TopMip(Layers[i].AlphaMap);
	unguard;
}

void ATerrainInfo::UpdateTriangles(INT StartX, INT StartY, INT EndX, INT EndY, INT UpdateLighting, INT bUpdatePasses)
{
	guard(ATerrainInfo::UpdateTriangles);
	for (UTerrainSector* S : Sectors)
	{
		if (!S)
			continue;
		// Touching counts as overlap: a sector from 16 to 32 is rebuilt for an EndX of 16, because
		// neighbouring sectors share their border vertices.
		if (S->OffsetX > EndX || S->OffsetX + S->QuadsX < StartX || S->OffsetY > EndY ||
		    S->OffsetY + S->QuadsY < StartY)
			continue;
		if (UpdateLighting)
			S->StaticLight(1);
		S->GenerateTriangles(bUpdatePasses);
	}
	unguard;
}

FVector ATerrainInfo::GetVertexNormal(INT X, INT Y)
{
	FVector Sum(0, 0, 0);
	// The up to four quads that meet at the vertex; on the map's border fewer exist, and corner
	// (0, 0) has just one.
	const INT Quads[4][2] = {{X, Y}, {X - 1, Y}, {X, Y - 1}, {X - 1, Y - 1}};
	for (const auto& Q : Quads)
	{
		// Quads lie between vertices, so 256 vertices have 254 as their last quad index.
		if (Q[0] < 0 || Q[1] < 0 || Q[0] > MapSizeX - 2 || Q[1] > MapSizeY - 2)
			continue;
		const INT i = Q[0] + Q[1] * MapSizeX;
		if (!QuadNormals.IsValidIndex(i))
			continue;
		Sum += QuadNormals(i).Normal1 + QuadNormals(i).Normal2;
	}
	const FLOAT S = Sum.SizeSquared();
	// A sum too short to normalise gives a zero normal instead of a division by zero.
	FVector N = S < 1e-8f ? FVector(0, 0, 0) : Sum * (1.f / appSqrt(S));
	return bInverted ? -N : N;
}

UBOOL ATerrainInfo::QuadVisible(INT X, INT Y) const
{
	// Without the X limit a position past the row's end would read the next row: on a 256 wide
	// map, (256, 0) has the index of (0, 1).
	return X >= 0 && Y >= 0 && X < MapSizeX && ZrTerrain::BitOf(QuadVisibilityBitmap, X + Y * MapSizeX);
}

UBOOL ATerrainInfo::QuadTurned(INT X, INT Y) const
{
	return X >= 0 && Y >= 0 && X < MapSizeX && ZrTerrain::BitOf(EdgeTurnBitmap, X + Y * MapSizeX);
}

/*-----------------------------------------------------------------------------
    Denting.
-----------------------------------------------------------------------------*/

void ATerrainInfo::PokeTerrain(const FVector& WorldLocation, INT Radius, INT Depth)
{
	guard(ATerrainInfo::PokeTerrain);
	if (!HeightMap || HeightMap->Format != TEXF_G16 || bRefused || !appIsFinite(WorldLocation) ||
	    HeightMapScale.X == 0.f || HeightMapScale.Z == 0.f || MapSizeX <= 0 || MapSizeY <= 0)
		return;
	ZrTerrain::TopMip(HeightMap);
	const FLOAT R = FLOAT(Radius) / HeightMapScale.X;
	// A positive depth lowers the ground when the Z scale is positive: 32 at scale 64 gives -128
	// height units.
	const FLOAT D = -256.f * FLOAT(Depth) / HeightMapScale.Z;
	const FVector H = WorldLocation.TransformPointBy(ToHeightmap);
	// Subtracting a value from itself gives 0 unless it is infinite or not a number, so these
	// tests refuse both.
	if (!appIsFinite(H) || R - R != 0.f || D - D != 0.f)
		return;
	INT X0 = appFloor(H.X - R + 0.5f), X1 = appFloor(H.X + R + 0.5f);
	INT Y0 = appFloor(H.Y - R + 0.5f), Y1 = appFloor(H.Y + R + 0.5f);
	X0 = X0 < 0 ? 0 : X0;
	Y0 = Y0 < 0 ? 0 : Y0;
	X1 = X1 > MapSizeX - 1 ? MapSizeX - 1 : X1;
	Y1 = Y1 > MapSizeY - 1 ? MapSizeY - 1 : Y1;
	if (X0 > X1 || Y0 > Y1)
		return;
	for (INT y = Y0; y <= Y1; y++)
		for (INT x = X0; x <= X1; x++)
		{
			// The dent is round, deepest at its centre and fading to nothing at the rim. With R 5
			// and D -128, a vertex 3 away has DSq 16 and drops by 128 * 4 / 5, rounded to 102.
			const FLOAT DSq = R * R - ((H.X - x) * (H.X - x) + (H.Y - y) * (H.Y - y));
			// Rim vertices are skipped as well, which also keeps a zero radius from reaching the
			// division by R.
			if (!(DSq > 0.f))
				continue;
			const SQWORD New = SQWORD(GetHeightmap(x, y)) + appFloor(D * appSqrt(DSq) / R + 0.5f);
			// Clamped before narrowing, or a height of -5 would wrap to 65531.
			SetHeightmap(x, y, _WORD(New < 0 ? 0 : New > 65535 ? 65535 : New));
		}
	// X1 and Y1 are the last vertices visited, hence the + 1 for the exclusive end. Lighting and
	// Update's layer steps are not run.
	UpdateVertices(0.f, X0, Y0, X1 + 1, Y1 + 1);
	UpdateTriangles(X0, Y0, X1, Y1, 0, 0);
	unguard;
}
