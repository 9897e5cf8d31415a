// Helpers of the terrain tests: textures filled from a formula, a terrain
// spawned into the zoned box room and set up as the editor would, and an
// independent model of its surface (world corners computed from the
// formula, not from the terrain's own vertices).
#pragma once

#include "WorldTestSupport.h"

#include <functional>

namespace ZrTerrainTest
{
typedef std::function<INT(INT X, INT Y)> FHeightFn;

inline UTexture* MakeTexture(UObject* Outer, BYTE Format, INT U, INT V)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Outer);
	T->Format = Format;
	T->Init(U, V);
	return T;
}

inline BYTE* Texels(UTexture* T)
{
	T->Mips(0).DataArray.Load();
	return T->Mips(0).DataArray.GetData();
}

inline void FillHeights(UTexture* T, const FHeightFn& H)
{
	BYTE* D = Texels(T);
	for (INT y = 0; y < T->VSize; y++)
		for (INT x = 0; x < T->USize; x++)
		{
			const INT V = H(x, y);
			const _WORD W = _WORD(V < 0 ? 0 : V > 65535 ? 65535 : V);
			D[2 * (x + y * T->USize)] = BYTE(W);
			D[2 * (x + y * T->USize) + 1] = BYTE(W >> 8);
		}
}

// An alpha map of one value everywhere (L8).
inline UTexture* FlatAlpha(UObject* Outer, INT Size, BYTE Value)
{
	UTexture* T = MakeTexture(Outer, TEXF_L8, Size, Size);
	appMemset(Texels(T), Value, Size * Size);
	return T;
}

// The world height of heightmap value H for a terrain at Z with scale SZ.
inline FLOAT WorldZ(INT H, FLOAT Z, FLOAT SZ)
{
	return (H - 32767) * SZ / 256.f + Z;
}

class FTerrainTest : public ZrWorldTest::FWorldTest
{
protected:
	EBspKitShape RoomShape() const override { return BSPKIT_Room; }

	void SetUp() override
	{
		FWorldTest::SetUp();
		// The room's inside is zone 1; it gets a zone actor, as a map's
		// terrain zone needs one.
		Zone = static_cast<AZoneInfo*>(Level->SpawnActor(AZoneInfo::StaticClass()));
		ASSERT_NE(Zone, nullptr);
		Room->Zones[1].ZoneActor = Zone;
	}

	// A terrain of Size x Size at Where, heights from H, set up as an edit
	// of its properties does.
	ATerrainInfo* MakeTerrain(const FVector& Where, INT Size, const FVector& Scale, INT SectorSize, const FHeightFn& H)
	{
		ATerrainInfo* T = static_cast<ATerrainInfo*>(Level->SpawnActor(ATerrainInfo::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1));
		EXPECT_NE(T, nullptr);
		if (!T)
			return nullptr;
		T->HeightMap = MakeTexture(Pkg, TEXF_G16, Size, Size);
		FillHeights(T->HeightMap, H);
		T->HeightMapScale = Scale;
		T->SectorSize = SectorSize;
		T->Location = Where;
		// As the class's script defaults say.
		T->bWorldGeometry = 1;
		T->PostEditChange();
		return T;
	}
	// Corner (X, Y) of the formula's surface in the world.
	FVector Corner(const ATerrainInfo* T, INT X, INT Y, const FHeightFn& H) const
	{
		return FVector((X - T->MapSizeX / 2) * T->HeightMapScale.X + T->Location.X,
		               (Y - T->MapSizeY / 2) * T->HeightMapScale.Y + T->Location.Y,
		               WorldZ(H(X, Y), T->Location.Z, T->HeightMapScale.Z));
	}

	AZoneInfo* Zone = nullptr;
};
} // namespace ZrTerrainTest
