// Light-map texels: what a BSP light map hands the device when its page is
// uploaded. The static part (ambient plus every bitmap's light) is cached in
// GCache per light map; changed lights in the editor are merged on top of
// it on every fetch.
#include "ZrLightMap.h"
#include "ZrActor.h"
#include "ZrColorHSV.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrSceneNode.h"
#include "ZrStats.h"

#include <algorithm>
#include <cmath>

namespace
{
BYTE SaturateByte(INT V)
{
	return BYTE(std::clamp(V, 0, 255));
}

// Truncation (floor for negatives), saturated to a byte.
BYTE TexelByte(FLOAT V)
{
	return SaturateByte(appFloor(V));
}

// Nearest (half to even, as a float's own rounding gives), saturated.
BYTE RoundedTexelByte(FLOAT V)
{
	// Written as a negated test so that a NaN also ends up as 0.
	if (!(V > 0.f))
		return 0;
	if (V >= 255.f)
		return 255;
	// At 2^23 neighbouring floats are 1 apart, so the addition itself rounds the fraction away:
	// 2.5 becomes 2 and 3.5 becomes 4. volatile forces the sum to be stored as a float and keeps
	// the two steps from cancelling out.
	volatile FLOAT Sum = V + 8388608.f;
	return SaturateByte(INT(Sum - 8388608.f));
}

FLOAT LevelTime(AActor* Actor)
{
	return Actor && Actor->Level ? Actor->Level->TimeSeconds : 0.f;
}

FLOAT Atan2(FLOAT Y, FLOAT X)
{
	return FLOAT(std::atan2(Y, X));
}

UModel* LightMapModel(const FLightMap& LightMap)
{
	ULevel* Level = Cast<ULevel>(LightMap.Level);
	return Level ? Level->Model : nullptr;
}

// The cache record's header (the host's sizes: 32 bytes).
struct FLightMapCacheHeader
{
	FColor* Texels;
	// One entry per bitmap: 1 when its light is already in Texels, 0 when it was left out.
	INT* Applied;
	INT SizeX, SizeY;
	INT NumBitmaps;
	INT bHasDynamic;
};
static_assert(sizeof(FLightMapCacheHeader) == 32, "two pointers and four ints");

// Whether a bitmap's light stays out of the static part.
UBOOL HeldBack(const FLightBitmap& Bitmap)
{
	AActor* Light = static_cast<AActor*>(Bitmap.LightActor);
	if (!Light)
		return 1;
	return GIsEditor && (Light->bLightChanged || Light->bDeleteMe);
}
} // namespace

/*-----------------------------------------------------------------------------
    Smoothing.
-----------------------------------------------------------------------------*/

BYTE* SmoothLightBitmap(FLightBitmap* Bitmap, INT MinX, INT MinY, INT MaxX, INT MaxY)
{
	guard(SmoothLightBitmap);
	// Without a bitmap the buffer is packed to the rectangle's width, which is the stride
	// Illuminate assumes when it gets no bitmap either. With MaxY == MinY there is a single row,
	// so the stride plays no part.
	if (!Bitmap || MaxY == MinY || Bitmap->SizeY < 2 || Bitmap->Stride < 1)
		return NewOned<BYTE>(GSceneMem, (MaxX - MinX + 1) * (MaxY - MinY + 1));
	// Stride counts bytes of eight texels, so output rows are 8 * Stride wide and may be wider
	// than the rectangle. Illuminate steps through them by the same amount.
	const INT Width = 8 * Bitmap->Stride, Rows = Bitmap->SizeY;
	// Whole words of four texels; a row's width is a multiple of 8.
	DWORD* Out = NewZeroed<DWORD>(GSceneMem, Width / 4 * Rows);
	const BYTE* Bits = Bitmap->Bits.GetData();
	auto Bit = [&](const BYTE* Row, INT X) -> DWORD
	{
		// Texels past either end repeat the edge texel, so the smoothing doesn't darken the left
		// and right borders.
		X = std::clamp(X, 0, Width - 1);
		return (Row[X >> 3] >> (X & 7)) & 1;
	};
	for (INT y = 0; y < Rows; y++)
	{
		const BYTE* Row = Bits + SIZE_T(y) * Bitmap->Stride;
		// Each source row adds to the row above, itself and the row below. At the top and bottom
		// the missing neighbour is folded back onto the edge row, which therefore still receives
		// all three shares, 70 + 114 + 70 when fully lit.
		DWORD* Targets[3] = {Out + SIZE_T(std::max(y - 1, 0)) * (Width / 4), Out + SIZE_T(y) * (Width / 4),
		                     Out + SIZE_T(std::min(y + 1, Rows - 1)) * (Width / 4)};
		for (INT Word = 0; Word < Width / 4; Word++)
		{
			// Bit n of the window is texel 4 * Word - 2 + n.
			DWORD Window = 0;
			// Only bits 1 to 6 matter: the word's four texels and one neighbour on each side. For
			// word 1 these are texels 3 to 8, and the window stays below the table's 128 entries.
			for (INT n = 1; n < 7; n++)
				Window |= Bit(Row, 4 * Word - 2 + n) << n;
			if (!Window)
				continue;
			// Sums stay below 255 per byte: the words add without carries.
			for (INT r = 0; r < 3; r++)
				Targets[r][Word] += LightingTables.SmoothTable[Window][r];
		}
	}
	return reinterpret_cast<BYTE*>(Out);
	unguard;
}

/*-----------------------------------------------------------------------------
    Intensity by light effect.
-----------------------------------------------------------------------------*/

INT appLightMapDistanceIndex(FLOAT DistSquared, FLOAT RPrime)
{
	// A point at exactly the radius gives floor(4093.5) = 4093, and one at half the radius gives
	// floor(1023.75) = 1023. The result isn't limited here, so the caller must reject values above
	// 4095 before using the table.
	return appFloor(DistSquared * 4093.f / (RPrime * RPrime) + 0.5f);
}

// Writes W * H table indices row by row, using additions alone in the loops. V0 runs from the
// light to the first texel; X and Y are the steps to the next texel and the next row. Texels
// beyond the table get INDEX_NONE. Unlike appLightMapDistanceIndex, this drops the fraction
// instead of rounding it.
void appLightMapDistanceIndices(const FVector& V0, const FVector& X, const FVector& Y, FLOAT RPrime, INT W, INT H,
                                INT* Out)
{
	// The squared distance by second-order forward differences in fixed
	// point, 16 bits finer than the table index so that the steps' rounding
	// never shows in it; 64 bits, so that far texels never wrap round.
	const DOUBLE S = 4093.0 * 4096.0 * 65536.0 / (DOUBLE(RPrime) * DOUBLE(RPrime));
	// Values are held within 2^60 either way, so that the sum of two terms, even doubled ones,
	// still fits in a signed 64-bit integer.
	const SQWORD Cap = SQWORD(1) << 60;
	auto Fixed = [&](DOUBLE V) -> SQWORD
	{
		const DOUBLE F = std::floor(V * S + 0.5);
		return F > DOUBLE(Cap) ? Cap : F < -DOUBLE(Cap) ? -Cap : SQWORD(F);
	};
	auto Add = [&](SQWORD A, SQWORD B) { return std::clamp(A + B, -Cap, Cap); };
	// Interp00 is the squared distance at the row's start, Interp01 its first step along x and
	// Interp10 its first step along y; the other three are the constant changes of those steps.
	// With V0 zero and X of length 1, a first step of 1 growing by 2 yields 0, 1, 4, 9, before
	// scaling.
	SQWORD Interp00 = Fixed(V0.SizeSquared());
	SQWORD Interp10 = Add(2 * Fixed(V0 | Y), Fixed(Y.SizeSquared()));
	const SQWORD Interp20 = 2 * Fixed(Y.SizeSquared());
	SQWORD Interp01 = Add(2 * Fixed(V0 | X), Fixed(X.SizeSquared()));
	const SQWORD Interp02 = 2 * Fixed(X.SizeSquared());
	const SQWORD Interp11 = 2 * Fixed(X | Y);
	// Index 4095 is the last of the table.
	const SQWORD Limit = (SQWORD(4096) << 28) - 1;
	for (INT y = 0; y < H; y++)
	{
		SQWORD Inner0 = Interp00, Inner1 = Interp01;
		for (INT x = 0; x < W; x++)
		{
			Out[y * W + x] = Inner0 >= 0 && Inner0 <= Limit ? INT(Inner0 >> 28) : INDEX_NONE;
			Inner0 = Add(Inner0, Inner1);
			Inner1 = Add(Inner1, Interp02);
		}
		Interp00 = Add(Interp00, Interp10);
		Interp10 = Add(Interp10, Interp20);
		// Moving down a row also changes the first step along x, by 2 (X | Y). This is zero only
		// when the texel axes are perpendicular.
		Interp01 = Add(Interp01, Interp11);
	}
}

// Turns visibility bytes into light intensity, without colour. Visibility starts at texel (MinX,
// MinY); the result is packed to W bytes a row whatever the input's stride, as MergeLightMap
// expects. It lives in GSceneMem, so the caller's mark must outlast its use.
BYTE* Illuminate(BYTE* Visibility, FBspSurf& Surf, FLightMap* LightMap, FLightBitmap* Bitmap, INT MinX, INT MinY,
                 INT MaxX, INT MaxY, FDynamicLight* Light)
{
	guard(Illuminate);
	check(Light->Actor);
	AActor* Actor = Light->Actor;
	const INT W = MaxX - MinX + 1, H = MaxY - MinY + 1;
	const INT VisStride = Bitmap ? 8 * Bitmap->Stride : W;
	// Zeroed because the loops below skip unlit texels without writing them.
	BYTE* Out = NewZeroed<BYTE>(GSceneMem, W * H);
	const FVector N = Surf.Plane;
	const FLightMap& L = *LightMap;

	if (Actor->LightEffect == LE_Sunlight)
	{
		const FLOAT Dot = Light->Direction | N;
		// A direction against the normal lights the front, so the dot product is negative there.
		// With -0.5 and a visibility of 254 the texel becomes 127. Two-sided surfaces take light
		// from both sides.
		const FLOAT F = (Surf.PolyFlags & PF_TwoSided) ? FLOAT(std::fabs(Dot)) : std::max(-Dot, 0.f);
		for (INT y = 0; y < H; y++)
			for (INT x = 0; x < W; x++)
				Out[y * W + x] = TexelByte(F * Visibility[SIZE_T(y) * VisStride + x]);
		return Out;
	}

	// A light without a finite positive radius reaches nothing.
	if (!(Light->Radius > 0.f) || !std::isfinite(Light->Radius))
		return Out;
	const FLOAT RPrime = std::max(Light->Radius, 1.f);
	const FLOAT RPrime2 = RPrime * RPrime;
	// The light's height over the plane as a fraction of its radius. The table's 1 / S term, with
	// S the distance over the radius, turns this into height over distance, the cosine of the
	// angle of incidence. A light lying in the plane gives 0.
	const FLOAT HFactor = FLOAT(std::fabs(((Light->Position - L.Origin) | N) / Light->Radius));
	const FLOAT T = LevelTime(Actor);
	// The half texel puts the samples at texel centres.
	const FVector V0 = L.Origin + L.XAxis * (MinX + 0.5f) + L.YAxis * (MinY + 0.5f) - Light->Position;
	const FLOAT* Atten = LightingTables.AttenuationTable;
	const BYTE Effect = Actor->LightEffect;

	auto Index = [&](const FVector& V) { return appLightMapDistanceIndex(V.SizeSquared(), RPrime); };

	switch (Effect)
	{
	case LE_Searchlight:
	case LE_SlowWave:
	case LE_FastWave:
	case LE_Shock:
	case LE_Disco:
	case LE_Interference:
	case LE_Rotor:
	case LE_StaticSpot:
	case LE_Spotlight:
	case LE_Cylinder:
	case LE_LinearFalloff:
	case LE_QuadraticFalloff:
	case LE_Shell:
	{
		// The beam of a spot: a pawn's controller aims it.
		FVector Beam = Actor->Rotation.Vector();
		if (APawn* Pawn = Cast<APawn>(Actor); Pawn && Pawn->Controller)
			Beam = Pawn->Controller->Rotation.Vector();
		// Cone is the cosine of the beam's half angle: a LightCone of 128 gives 0.5, which is 60
		// degrees.
		const FLOAT Cone = FLOAT(1.0 - DOUBLE(Actor->LightCone) / 256.0);
		DOUBLE Phase = DOUBLE(Actor->LightPhase) * PI / 32.0 + 2.0 * PI;
		// A period of 0 means a fixed phase and must not reach the division.
		if (Actor->LightPeriod)
			Phase += 35.0 * T / Actor->LightPeriod;
		const FLOAT P0 = FLOAT(Phase);
		for (INT y = 0; y < H; y++)
		{
			FVector V = V0 + L.YAxis * FLOAT(y);
			for (INT x = 0; x < W; x++, V += L.XAxis)
			{
				const FLOAT Vis = Visibility[SIZE_T(y) * VisStride + x];
				BYTE& Texel = Out[y * W + x];
				// Uses the horizontal distance alone, so it comes before the index test, which
				// would cut the light off by height as well. Halfway out the factor is 0.75.
				if (Effect == LE_Cylinder)
				{
					Texel = TexelByte(std::max(Vis * (1.f - (V.X * V.X + V.Y * V.Y) / RPrime2), 0.f));
					continue;
				}
				const INT K = Index(V);
				// Must stay ahead of the table lookup, since K can lie past its end.
				if (!Vis || K > 4095 || K < 0)
					continue;
				const FLOAT A = Atten[K];
				const FLOAT Dist = V.Size();
				const FLOAT Flat2 = V.X * V.X + V.Y * V.Y;
				FLOAT Value = 0.f;
				switch (Effect)
				{
				case LE_Searchlight:
				{
					const FLOAT Angle = FLOAT(std::fmod(4.f * Atan2(V.X, V.Y) + P0, FLOAT(8.0 * PI)));
					// One turn around the light spans 8 PI, of which only PI to 3 PI is lit. The
					// cosine is -1 at both ends and 1 at 2 PI, so the beam fades in and out
					// without a hard edge.
					if (Angle < FLOAT(PI) || Angle > FLOAT(3.0 * PI))
						continue;
					FLOAT C = 0.5f + 0.5f * GMath.CosFloat(Angle);
					// Dims the beam near the vertical axis; Q reaches 1 about 129 units out.
					const FLOAT Q = 6e-5f * Flat2;
					if (Q < 1.f)
						C *= Q;
					Value = Vis * C * HFactor * A;
					break;
				}
				case LE_SlowWave:
				{
					const FLOAT S = GMath.SinTab(appTrunc((FLOAT(appTrunc(Dist)) - 35.f * T) * 1024.f));
					Value = Vis * (0.7f + 0.3f * S) * HFactor * A;
					break;
				}
				case LE_FastWave:
				{
					// Dropping two bits of distance while doubling the scale makes the rings twice
					// as wide as the slow wave's, and they pulse twice as fast.
					const FLOAT S = GMath.SinTab(appTrunc((FLOAT(appTrunc(Dist) >> 2) - 35.f * T) * 2048.f));
					Value = Vis * (0.7f + 0.3f * S) * HFactor * A;
					break;
				}
				case LE_Shock:
				{
					const INT J = appTrunc(8.f * Dist);
					Value = Vis * HFactor * A * (0.9f + 0.1f * GMath.SinTab(appTrunc((2.f * J - 4000.f * T) * 16.f))) *
					        (0.9f + 0.1f * GMath.CosTab(appTrunc((4000.f * T + J) * 16.f))) *
					        (0.9f + 0.1f * GMath.SinTab(appTrunc((FLOAT(J >> 1) - 4000.f * T) * 16.f)));
					break;
				}
				case LE_Disco:
				{
					const FLOAT C1 = 0.5f + 0.5f * GMath.CosFloat(5.f * T + 11.f * Atan2(V.X, V.Y));
					const FLOAT C2 = 0.5f + 0.5f * GMath.CosFloat(5.f * T + 11.f * Atan2(std::sqrt(Flat2), V.Z));
					// 1 - M equals (1 - C1) * (1 - C2), so a texel is dark where either pattern
					// peaks. Scaling M by Q washes the pattern out to full light near the axis,
					// within about 141 units.
					FLOAT M = C1 + C2 - C1 * C2;
					const FLOAT Q = 5e-5f * Flat2;
					if (Q < 1.f)
						M *= Q;
					Value = Vis * (1.f - M) * HFactor * A;
					break;
				}
				case LE_Interference:
				{
					const FLOAT C = 0.5f + 0.5f * GMath.CosFloat(5.f * T + 11.f * Atan2(std::sqrt(Flat2), V.Z));
					Value = Vis * C * HFactor * A;
					break;
				}
				case LE_Rotor:
				{
					FLOAT C = 0.5f + 0.5f * GMath.CosFloat(3.5f * T + 6.f * Atan2(V.X, V.Y));
					const FLOAT Q = 1e-4f * Flat2;
					// Blends toward full light inside 100 units of the axis: at 50 units Q is
					// 0.25, so three quarters of the factor is constant.
					if (Q < 1.f)
						C = (1.f - Q) + C * Q;
					Value = Vis * C * HFactor * A;
					break;
				}
				case LE_StaticSpot:
				case LE_Spotlight:
				{
					const FLOAT C = V | Beam;
					// The sign is tested first because squaring loses it, and a texel behind the
					// light would pass. A positive C also means that Dist isn't zero in the
					// division below.
					if (C <= 0.f || C * C <= Cone * Cone * V.SizeSquared())
						continue;
					// U runs from 0 at the cone's edge to 1 on its axis. With Cone 0.5 and a
					// cosine of 0.75, U is 0.5 and the texel gets a quarter of the light.
					const FLOAT U = (C / Dist - Cone) / (1.f - Cone);
					Value = Vis * U * U * HFactor * A;
					break;
				}
				case LE_LinearFalloff:
					Value = Vis * std::max(0.f, 1.f - Dist / RPrime);
					break;
				case LE_QuadraticFalloff:
					Value = Vis * std::max(0.f, 1.f - V.SizeSquared() / RPrime2);
					break;
				case LE_Shell:
				{
					const FLOAT D = Dist / RPrime;
					// Lit only between 0.8 and 1 of the radius, peaking at 0.9 and falling to 0 at
					// both limits; 0.85 gives half.
					if (!(D > 0.8f && D < 1.f))
						continue;
					Value = Vis * (1.f - 10.f * FLOAT(std::fabs(D - 0.9f)));
					break;
				}
				default:
					break;
				}
				Texel = TexelByte(Value);
			}
		}
		return Out;
	}
	default:
		break;
	}

	// Plain point lights (and negative ones).
	INT* Indices = New<INT>(GSceneMem, W * H);
	appLightMapDistanceIndices(V0, L.XAxis, L.YAxis, RPrime, W, H, Indices);
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
		{
			const BYTE Vis = Visibility[SIZE_T(y) * VisStride + x];
			const INT K = Indices[y * W + x];
			// An index of INDEX_NONE is negative and leaves the texel dark; the upper end was
			// checked when the indices were made.
			if (Vis && K >= 0)
				Out[y * W + x] = RoundedTexelByte(FLOAT(Vis) * HFactor * Atten[K]);
		}
	return Out;
	unguard;
}

/*-----------------------------------------------------------------------------
    Merging into the texels.
-----------------------------------------------------------------------------*/

void ColorSubtract(FColor& A, const FColor& B)
{
	// The difference is taken as an int so that it stops at 0 instead of wrapping. Alpha is left
	// alone.
	A.R = BYTE(std::max(INT(A.R) - INT(B.R), 0));
	A.G = BYTE(std::max(INT(A.G) - INT(B.G), 0));
	A.B = BYTE(std::max(INT(A.B) - INT(B.B), 0));
}

// Intensity begins at the rectangle's corner, but Dest is the whole map's first texel and
// DestStride counts texels, not bytes.
void MergeLightMap(BYTE* Intensity, INT MinX, INT MinY, INT MaxX, INT MaxY, FDynamicLight* Light, FColor* Dest,
                   INT DestStride)
{
	guard(MergeLightMap);
	// Entry i of a channel is min(255, 2 i c) in fixed point. Components
	// outside 0..128 (or not numbers) are clamped first: from 128 on every
	// entry but 0 saturates anyway.
	BYTE Table[3][256];
	const FLOAT Components[3] = {Light->Color.X, Light->Color.Y, Light->Color.Z};
	for (INT c = 0; c < 3; c++)
	{
		const FLOAT Value = std::isfinite(Components[c]) ? std::clamp(Components[c], 0.f, 128.f) : 0.f;
		const INT Scaled = appTrunc(256.f * Value);
		INT N = 0;
		// N scales the step to the component's size. For 1.0, Scaled is 256, N is 8 and Step is
		// 2^24; shifting by 23 makes entry 100 into 200, while entry 200 saturates at 255. A
		// component below 2/256 leaves N at 0 and the table all zeros.
		while (N < 31 && (1 << N) < Scaled)
			N++;
		const DWORD Step = N ? DWORD(std::ldexp(DOUBLE(Value), 32 - N)) : 0;
		for (DWORD i = 0; i < 256; i++)
			Table[c][i] = BYTE(std::min<DWORD>(255, (i * Step) >> (31 - N)));
	}
	const UBOOL bNegative = Light->Actor && Light->Actor->LightEffect == LE_Negative;
	const INT W = MaxX - MinX + 1;
	for (INT y = MinY; y <= MaxY; y++)
	{
		FColor* Row = Dest + SIZE_T(y) * DestStride + MinX;
		const BYTE* Src = Intensity + SIZE_T(y - MinY) * W;
		for (INT x = 0; x < W; x++)
		{
			const BYTE I = Src[x];
			const FColor Entry(Table[0][I], Table[1][I], Table[2][I], 255);
			if (bNegative)
				ColorSubtract(Row[x], Entry);
			else
			{
				Row[x].R = BYTE(std::min(255, INT(Row[x].R) + Entry.R));
				Row[x].G = BYTE(std::min(255, INT(Row[x].G) + Entry.G));
				Row[x].B = BYTE(std::min(255, INT(Row[x].B) + Entry.B));
				Row[x].A = 255;
			}
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    A light's rectangle on a light map.
-----------------------------------------------------------------------------*/

void appLightMapLightBounds(const FLightMap& LightMap, const FBspSurf& Surf, const FVector& Position, FLOAT Radius,
                            UBOOL bSunlight, FLOAT RadiusSquaredScale, INT& MinX, INT& MinY, INT& MaxX, INT& MaxY)
{
	// Sunlight has no radius to bound it, so it covers the whole map.
	if (bSunlight)
	{
		MinX = MinY = 0;
		MaxX = LightMap.SizeX - 1;
		MaxY = LightMap.SizeY - 1;
		return;
	}
	const FVector N = Surf.Plane;
	const FLOAT P = (N | Position) - Surf.Plane.W;
	// The circle in which the light's sphere cuts the plane: radius 100 at height 60 gives 80 with
	// a scale of 1. When the sphere misses the plane R is 0, and the clamps below still leave a
	// rectangle of at least one texel.
	const FLOAT R = std::sqrt(std::max(0.f, RadiusSquaredScale * Radius * Radius - P * P));
	const FVector C = LightMap.WorldToLightMap.TransformFVector(Position - N * P);
	// The axes are world steps per texel, so dividing by their lengths turns the radius into
	// texels.
	const FLOAT RX = R / LightMap.XAxis.Size(), RY = R / LightMap.YAxis.Size();
	MinX = std::clamp(appTrunc(C.X - RX), 0, LightMap.SizeX - 1);
	MaxX = std::clamp(appTrunc(C.X + RX), 0, LightMap.SizeX - 1);
	MinY = std::clamp(appTrunc(C.Y - RY), 0, LightMap.SizeY - 1);
	MaxY = std::clamp(appTrunc(C.Y + RY), 0, LightMap.SizeY - 1);
}

QWORD appLightMapCacheId(const UModel* Model, INT LightMapIndex, INT ZoneIndex)
{
	// Model index in the upper 32 bits, then 16 bits of light map, 8 of zone and a fixed low byte:
	// model 2, map 3, zone 1 gives 0x0000000200030118.
	return (QWORD(DWORD(Model ? Model->GetIndex() : 0)) << 32) | (QWORD(DWORD(LightMapIndex) & 0xFFFF) << 16) |
	       (QWORD(DWORD(ZoneIndex) & 0xFF) << 8) | 0x18;
}

/*-----------------------------------------------------------------------------
    The light map as a texture.
-----------------------------------------------------------------------------*/

void FLightMap::GetTextureData(INT /*MipIndex*/, void* Dest, INT DestStride, INT /*DestFormat*/, UBOOL /*Flag*/)
{
	guard(FLightMap::GetTextureData);
	const DWORD StartCycles = appCycles();
	UModel* Model = LightMapModel(*this);
	// The cache id needs this map's position in the model's array, found from its address. A light
	// map stored anywhere else gets INDEX_NONE and is filled with zeros below.
	const INT Index = Model && Model->LightMaps.Num() && this >= &Model->LightMaps(0) &&
	                          this < &Model->LightMaps(0) + Model->LightMaps.Num()
	                      ? INT(this - &Model->LightMaps(0))
	                      : INDEX_NONE;
	if (!Model || Index == INDEX_NONE || !Model->Surfs.IsValidIndex(SurfaceIndex) || SizeX < 1 || SizeY < 1)
	{
		for (INT y = 0; y < SizeY; y++)
			appMemzero(static_cast<BYTE*>(Dest) + SIZE_T(y) * DestStride, SIZE_T(std::max(SizeX, 0)) * 4);
		return;
	}
	FBspSurf& Surf = Model->Surfs(SurfaceIndex);
	const INT NumBitmaps = Bitmaps.Num();
	const INT NumTexels = SizeX * SizeY;
	// Header, texels and Applied share one block: 16 x 8 texels with 3 bitmaps take 32 + 131 * 4 =
	// 556 bytes.
	const INT RecordSize = INT(sizeof(FLightMapCacheHeader)) + (NumTexels + NumBitmaps) * 4;

	// The static part: from the cache when it holds it, else rebuilt (into
	// scene memory when there is no cache).
	FMemStackMark Outer(GSceneMem);
	FMemCache::FCacheItem* Item = nullptr;
	FLightMapCacheHeader* Header = nullptr;
	UBOOL bRebuild = 0;
	const QWORD Id = appLightMapCacheId(Model, Index, ZoneIndex);
	if (GCache.IsInitialized())
	{
		Header = reinterpret_cast<FLightMapCacheHeader*>(GCache.Get(Id, Item, 8));
		// A record of another size can't be reused, because its texels and Applied entries would
		// lie elsewhere. It is unlocked before being flushed.
		if (Header && (Header->SizeX != SizeX || Header->SizeY != SizeY || Header->NumBitmaps != NumBitmaps))
		{
			Item->Unlock();
			GCache.Flush(Id);
			Header = nullptr;
		}
		if (!Header)
		{
			Header = reinterpret_cast<FLightMapCacheHeader*>(GCache.Create(Id, Item, RecordSize, 8));
			bRebuild = 1;
		}
	}
	else
	{
		Header = reinterpret_cast<FLightMapCacheHeader*>(NewZeroed<BYTE>(GSceneMem, RecordSize, 8));
		bRebuild = 1;
	}
	// Both pointers lead into the record itself, so they are set again from its present address on
	// every fetch.
	Header->Texels = reinterpret_cast<FColor*>(Header + 1);
	Header->Applied = reinterpret_cast<INT*>(Header->Texels + NumTexels);
	// For a reused record the loop below compares Applied with HeldBack. Equal values mean a light
	// that is in the texels but should be out, or the reverse, and either calls for a rebuild.
	if (bRebuild)
	{
		Header->SizeX = SizeX;
		Header->SizeY = SizeY;
		Header->NumBitmaps = NumBitmaps;
		Header->bHasDynamic = 0;
	}
	else
		for (INT b = 0; b < NumBitmaps && !bRebuild; b++)
			bRebuild = Header->Applied[b] == INT(HeldBack(Bitmaps(b)));

	if (bRebuild)
	{
		// A zone without an actor of its own takes its ambient light from the level's first actor,
		// if that is a zone info.
		UObject* ZoneActor = Model->Zones[std::clamp(ZoneIndex, 0, FBSPNODE_MAX_ZONES - 1)].ZoneActor;
		ULevel* OwnerLevel = Cast<ULevel>(Level);
		if (!ZoneActor && OwnerLevel && OwnerLevel->Actors.Num())
			ZoneActor = OwnerLevel->Actors(0);
		// Ambient is stored at half range: a component of 1 becomes 127.
		FColor Ambient(0, 0, 0, 127);
		if (AZoneInfo* Zone = Cast<AZoneInfo>(ZoneActor))
		{
			const FPlane A = FGetHSV(Zone->AmbientHue, Zone->AmbientSaturation, Zone->AmbientBrightness);
			Ambient = FColor(TexelByte(A.X * 0.5f * 255.f), TexelByte(A.Y * 0.5f * 255.f),
			                 TexelByte(A.Z * 0.5f * 255.f), TexelByte(A.W * 0.5f * 255.f));
		}
		for (INT t = 0; t < NumTexels; t++)
			Header->Texels[t] = Ambient;
		for (INT b = 0; b < NumBitmaps; b++)
		{
			// Releases the smoothing and intensity buffers after each bitmap, so scene memory
			// doesn't grow with the number of lights.
			FMemStackMark Mark(GSceneMem);
			FLightBitmap& Bitmap = Bitmaps(b);
			AActor* LightActor = static_cast<AActor*>(Bitmap.LightActor);
			if (!LightActor || LightActor->bDeleteMe || (GIsEditor && LightActor->bLightChanged))
			{
				// Recording the omission makes a later fetch rebuild once the light is no longer
				// held back.
				Header->Applied[b] = 0;
				continue;
			}
			FDynamicLight* Light = LightActor->GetLightRenderData();
			BYTE* Smooth = SmoothLightBitmap(&Bitmap, Bitmap.MinX, Bitmap.MinY, Bitmap.MaxX, Bitmap.MaxY);
			BYTE* Intensity = ::Illuminate(Smooth, Surf, this, &Bitmap, Bitmap.MinX, Bitmap.MinY, Bitmap.MaxX,
			                               Bitmap.MaxY, Light);
			MergeLightMap(Intensity, Bitmap.MinX, Bitmap.MinY, Bitmap.MaxX, Bitmap.MaxY, Light, Header->Texels, SizeX);
			Header->Applied[b] = 1;
		}
	}
	// Copied by rows because DestStride is in bytes and may exceed the map's width. This comes
	// before the changed lights are merged, which go into Dest alone and so never enter the cached
	// texels.
	for (INT y = 0; y < SizeY; y++)
		appMemcpy(static_cast<BYTE*>(Dest) + SIZE_T(y) * DestStride, Header->Texels + SIZE_T(y) * SizeX,
		          SIZE_T(SizeX) * 4);

	// Changed lights of the editor, merged on top every time.
	Header->bHasDynamic = 0;
	for (UObject* Object : DynamicLights)
	{
		AActor* LightActor = Cast<AActor>(Object);
		if (!GIsEditor || !LightActor)
			continue;
		FMemStackMark Mark(GSceneMem);
		FDynamicLight* Light = LightActor->GetLightRenderData();
		// An unchanged light is left to the static part; merging it here would count it twice.
		if (!Light->Changed)
			continue;
		INT MinX, MinY, MaxX, MaxY;
		// The scale applies to the squared radius, so the rectangle is about 2.5 percent wider
		// than the light's reach.
		appLightMapLightBounds(*this, Surf, Light->Position, Light->Radius, LightActor->LightEffect == LE_Sunlight,
		                       1.05f, MinX, MinY, MaxX, MaxY);
		BYTE* Smooth = SmoothLightBitmap(nullptr, MinX, MinY, MaxX, MaxY);
		BYTE* Intensity = ::Illuminate(Smooth, Surf, this, nullptr, MinX, MinY, MaxX, MaxY, Light);
		MergeLightMap(Intensity, MinX, MinY, MaxX, MaxY, Light, static_cast<FColor*>(Dest), DestStride / 4);
		Header->bHasDynamic = 1;
	}
	// Unlocked only now, since the loop above still writes to the header. Item is null when the
	// record came from scene memory.
	if (Item)
		Item->Unlock();
	GStats.AddDword(GEngineStats.STATS_LightMap_Time, appCyclesSince(StartCycles));
	GStats.AddDword(GEngineStats.STATS_LightMap_Updates, 1);
	unguard;
}

// ChildIndex selects an entry of this page's LightMaps, which in turn is an index into the model's
// array. The result points into that array and isn't the caller's to free.
FTexture* FLightMapTexture::GetChild(INT ChildIndex, INT* OutChildX, INT* OutChildY)
{
	guard(FLightMapTexture::GetChild);
	ULevel* OwnerLevel = Cast<ULevel>(Level);
	UModel* Model = OwnerLevel ? OwnerLevel->Model : nullptr;
	if (!Model || !LightMaps.IsValidIndex(ChildIndex) || !Model->LightMaps.IsValidIndex(LightMaps(ChildIndex)))
		return nullptr;
	FLightMap& L = Model->LightMaps(LightMaps(ChildIndex));
	// GetTextureData finds its model through this field, so it must be set before the map is
	// handed out.
	L.Level = Level;
	if (OutChildX)
		*OutChildX = L.OffsetX;
	if (OutChildY)
		*OutChildY = L.OffsetY;
	return &L;
	unguard;
}
