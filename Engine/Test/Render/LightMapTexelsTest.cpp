// Light-map texels: the smoothing of visibility bitmaps, the distance
// index and its forward differences, the intensity rules, the merge into
// the texels, and a light map's texels with the zone's ambient and its
// cached static part.
#include "Actor/ActorTestSupport.h"
#include "ZrLevel.h"
#include "ZrLightMap.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class LightMapTexels : public ::testing::Test
{
protected:
	FMemStackMark* Mark = nullptr;
	void SetUp() override
	{
		ZrActorTest::StartObjects();
		LightingTables.Build();
		Mark = new FMemStackMark(GSceneMem);
	}
	void TearDown() override { delete Mark; }

	// A bitmap of W x H texels with the given lit texels.
	static FLightBitmap Bitmap(INT W, INT H, std::initializer_list<std::pair<INT, INT>> Lit, UBOOL bAll = 0)
	{
		FLightBitmap B;
		B.SizeX = W;
		B.SizeY = H;
		B.MaxX = W - 1;
		B.MaxY = H - 1;
		B.Stride = (W + 7) / 8;
		B.Bits.AddZeroed(B.Stride * H);
		for (INT y = 0; y < H; y++)
			for (INT x = 0; x < W; x++)
				if (bAll)
					B.Bits(y * B.Stride + x / 8) |= BYTE(1 << (x % 8));
		for (auto [X, Y] : Lit)
			B.Bits(Y * B.Stride + X / 8) |= BYTE(1 << (X % 8));
		return B;
	}
	static AActor* LightActor(BYTE Effect)
	{
		AActor* A = ZrActorTest::Make<AActor>();
		A->LightEffect = Effect;
		return A;
	}
};
} // namespace

TEST_F(LightMapTexels, SmoothingOfBitmaps)
{
	FLightBitmap Full = Bitmap(16, 5, {}, 1);
	const BYTE* S = SmoothLightBitmap(&Full, 0, 0, 15, 4);
	for (INT i = 0; i < 16 * 5; i++)
		EXPECT_EQ(S[i], 254) << i;

	// One lit bit: 51 on it, 31 beside it, 19 on its diagonals, 0 further.
	FLightBitmap One = Bitmap(16, 5, {{6, 2}});
	S = SmoothLightBitmap(&One, 0, 0, 15, 4);
	auto At = [&](INT X, INT Y) { return INT(S[Y * 16 + X]); };
	EXPECT_EQ(At(6, 2), 51);
	for (auto [X, Y] : {std::pair{5, 2}, {7, 2}, {6, 1}, {6, 3}})
		EXPECT_EQ(At(X, Y), 31) << X << "," << Y;
	for (auto [X, Y] : {std::pair{5, 1}, {7, 1}, {5, 3}, {7, 3}})
		EXPECT_EQ(At(X, Y), 19) << X << "," << Y;
	EXPECT_EQ(At(4, 2), 0);
	EXPECT_EQ(At(6, 0), 0);

	// A lit corner counts its missing neighbours as itself.
	FLightBitmap Corner = Bitmap(8, 3, {{0, 0}});
	S = SmoothLightBitmap(&Corner, 0, 0, 7, 2);
	EXPECT_EQ(S[0], 255 * (24 + 40) / 320 + 255 * (40 + 64) / 320);

	// One row, or no bitmap: everything visible.
	FLightBitmap Row = Bitmap(10, 1, {});
	S = SmoothLightBitmap(&Row, 0, 0, 9, 0);
	for (INT i = 0; i < 10; i++)
		EXPECT_EQ(S[i], 255);
	S = SmoothLightBitmap(nullptr, 2, 3, 4, 5);
	for (INT i = 0; i < 9; i++)
		EXPECT_EQ(S[i], 255);
}

TEST_F(LightMapTexels, DistanceIndices)
{
	EXPECT_EQ(appLightMapDistanceIndex(100.f * 100.f, 100.f), 4093);
	EXPECT_EQ(appLightMapDistanceIndex(0.f, 100.f), 0);

	// The forward differences agree with the direct index over a whole
	// 256 x 256 map, and end the table past index 4095.
	const FVector V0(-300.f, -280.f, 40.f), X(2.37f, 0.11f, 0.f), Y(-0.09f, 2.41f, 0.3f);
	const FLOAT R = 400.f;
	TArray<INT> Out;
	Out.AddZeroed(256 * 256);
	appLightMapDistanceIndices(V0, X, Y, R, 256, 256, Out.GetData());
	INT Checked = 0, Beyond = 0;
	for (INT y = 0; y < 256; y++)
		for (INT x = 0; x < 256; x++)
		{
			const FVector V = V0 + X * FLOAT(x) + Y * FLOAT(y);
			const DOUBLE Direct = std::floor(DOUBLE(V.SizeSquared()) * 4093.0 / (DOUBLE(R) * R) + 0.5);
			const INT Got = Out(y * 256 + x);
			if (Direct > 4096)
			{
				EXPECT_EQ(Got, INDEX_NONE) << x << "," << y;
				Beyond++;
			}
			else if (Direct <= 4094)
			{
				ASSERT_NE(Got, INDEX_NONE) << x << "," << y;
				EXPECT_LE(std::fabs(Got - Direct), 1.0) << x << "," << y;
				Checked++;
			}
		}
	EXPECT_GT(Checked, 10000);
	EXPECT_GT(Beyond, 1000);
}

TEST_F(LightMapTexels, IntensityByEffect)
{
	// A 9 x 9 map on the floor z = 0, texels 10 units, the light 50 above
	// the centre texel's centre.
	FLightMap L;
	L.SizeX = L.SizeY = 9;
	L.Origin = FVector(-45, -45, 0);
	L.XAxis = FVector(10, 0, 0);
	L.YAxis = FVector(0, 10, 0);
	FBspSurf Surf;
	Surf.Plane = FPlane(0, 0, 1, 0);
	BYTE* Vis = SmoothLightBitmap(nullptr, 0, 0, 8, 8);
	FDynamicLight Light;
	Light.Position = FVector(0, 0, 50);
	Light.Radius = 100.f;

	// A point light: brightest under the light, falling off with distance,
	// dark beyond the radius.
	Light.Actor = LightActor(0);
	BYTE* I = Illuminate(Vis, Surf, &L, nullptr, 0, 0, 8, 8, &Light);
	// Under the light: half the radius away, straight on, u = 0.5.
	EXPECT_NEAR(I[4 * 9 + 4], 128, 1);
	EXPECT_GT(I[4 * 9 + 4], I[4 * 9 + 6]);
	const FLOAT H = 50.f / 100.f;
	const FVector V = L.Origin + L.XAxis * 6.5f + L.YAxis * 4.5f - Light.Position;
	const INT K = appLightMapDistanceIndex(V.SizeSquared(), 100.f);
	EXPECT_NEAR(I[4 * 9 + 6], 255.f * H * LightingTables.AttenuationTable[K], 1.0);

	// A dark visibility stays dark.
	BYTE* None = NewZeroed<BYTE>(GSceneMem, 81);
	I = Illuminate(None, Surf, &L, nullptr, 0, 0, 8, 8, &Light);
	for (INT t = 0; t < 81; t++)
		EXPECT_EQ(I[t], 0);

	// Radii that are no numbers or not positive light nothing.
	for (FLOAT Bad : {0.f, -5.f, std::numeric_limits<FLOAT>::infinity(), std::numeric_limits<FLOAT>::quiet_NaN()})
	{
		Light.Radius = Bad;
		I = Illuminate(Vis, Surf, &L, nullptr, 0, 0, 8, 8, &Light);
		for (INT t = 0; t < 81; t++)
			EXPECT_EQ(I[t], 0) << Bad;
	}
	Light.Radius = 100.f;

	// Linear and quadratic falloffs without incidence, and the shell.
	struct FCase
	{
		BYTE Effect;
		FLOAT (*Expected)(FLOAT Dist, FLOAT R);
	} Cases[] = {
	    {13, [](FLOAT D, FLOAT R) { return 255.f * std::max(0.f, 1.f - D / R); }},
	    {21, [](FLOAT D, FLOAT R) { return 255.f * std::max(0.f, 1.f - D * D / (R * R)); }},
	    {14, [](FLOAT D, FLOAT R)
	     { return D / R > 0.8f && D / R < 1.f ? 255.f * (1.f - 10.f * std::fabs(D / R - 0.9f)) : 0.f; }},
	};
	for (const FCase& C : Cases)
	{
		Light.Actor = LightActor(C.Effect);
		I = Illuminate(Vis, Surf, &L, nullptr, 0, 0, 8, 8, &Light);
		for (INT y = 0; y < 9; y++)
			for (INT x = 0; x < 9; x++)
			{
				const FVector T = L.Origin + L.XAxis * (x + 0.5f) + L.YAxis * (y + 0.5f) - Light.Position;
				EXPECT_NEAR(I[y * 9 + x], std::floor(C.Expected(T.Size(), 100.f)), 1.0)
				    << INT(C.Effect) << " " << x << "," << y;
			}
	}

	// A sunlight shines by its incidence over the rectangle it is given.
	Light.Actor = LightActor(LE_Sunlight);
	Light.Direction = FVector(0, -0.6f, -0.8f);
	I = Illuminate(Vis, Surf, &L, nullptr, 2, 2, 4, 3, &Light);
	for (INT t = 0; t < 6; t++)
		EXPECT_EQ(I[t], 204); // 0.8 * 255
	Light.Direction = FVector(0, 0, 1); // from below: nothing unless two-sided
	I = Illuminate(Vis, Surf, &L, nullptr, 0, 0, 8, 8, &Light);
	EXPECT_EQ(I[40], 0);
	Surf.PolyFlags = PF_TwoSided;
	I = Illuminate(Vis, Surf, &L, nullptr, 0, 0, 8, 8, &Light);
	EXPECT_EQ(I[40], 255);
}

TEST_F(LightMapTexels, MergingIntoTexels)
{
	FDynamicLight Light;
	Light.Actor = LightActor(0);
	Light.Color = FPlane(1.f, 0.5f, 0.005f, 1.f);
	BYTE Intensity[4] = {0, 64, 128, 255};
	FColor Texels[4];
	for (FColor& T : Texels)
		T = FColor(10, 20, 30, 127);
	MergeLightMap(Intensity, 0, 0, 3, 0, &Light, Texels, 4);
	// Intensity 0 adds nothing but still makes the texel opaque; 128 adds
	// the full colour; a colour below 2/256 adds nothing.
	EXPECT_EQ(Texels[0], FColor(10, 20, 30, 255));
	EXPECT_EQ(Texels[1], FColor(10 + 128, 20 + 64, 30, 255));
	EXPECT_EQ(Texels[2], FColor(255, 20 + 128, 30, 255));
	EXPECT_EQ(Texels[3], FColor(255, 255, 30, 255));

	// A negative light takes away, never below 0, and keeps alpha.
	Light.Actor = LightActor(LE_Negative);
	Light.Color = FPlane(0.5f, 1.f, 0.f, 1.f);
	for (FColor& T : Texels)
		T = FColor(100, 100, 100, 127);
	MergeLightMap(Intensity, 0, 0, 3, 0, &Light, Texels, 4);
	EXPECT_EQ(Texels[0], FColor(100, 100, 100, 127));
	EXPECT_EQ(Texels[1], FColor(100 - 64, 0, 100, 127));
	EXPECT_EQ(Texels[3], FColor(0, 0, 100, 127));

	// Components that are no numbers or far out of range are clamped.
	Light.Actor = LightActor(0);
	Light.Color = FPlane(std::numeric_limits<FLOAT>::quiet_NaN(), -3.f, 1e30f, 1.f);
	for (FColor& T : Texels)
		T = FColor(0, 0, 0, 0);
	MergeLightMap(Intensity, 0, 0, 3, 0, &Light, Texels, 4);
	EXPECT_EQ(Texels[0], FColor(0, 0, 0, 255));
	EXPECT_EQ(Texels[1], FColor(0, 0, 255, 255));

	FColor A(10, 200, 5, 77);
	ColorSubtract(A, FColor(20, 100, 5, 0));
	EXPECT_EQ(A, FColor(0, 100, 0, 77));
}

namespace
{
// A level whose model holds one floor surface with one 16 x 8 light map
// in zone 1, whose zone info has the given ambient.
class LightMapOfALevel : public LightMapTexels
{
protected:
	ULevel* Level = nullptr;
	UModel* Model = nullptr;
	AZoneInfo* Zone = nullptr;
	void SetUp() override
	{
		LightMapTexels::SetUp();
		if (!GCache.IsInitialized())
			GCache.Init(4 << 20, 4096);
		UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("LightMapTexelsLevel"));
		Level = static_cast<ULevel*>(UObject::StaticConstructObject(ULevel::StaticClass(), Pkg));
		Model = static_cast<UModel*>(UObject::StaticConstructObject(UModel::StaticClass(), Pkg));
		Level->Model = Model;
		Zone = ZrActorTest::Make<AZoneInfo>();
		Model->NumZones = 2;
		Model->Zones[1].ZoneActor = Zone;
		FBspSurf Surf;
		Surf.Plane = FPlane(0, 0, 1, 0);
		Model->Surfs.AddItem(Surf);
		FLightMap* L = new (Model->LightMaps) FLightMap();
		L->Level = Level;
		L->SurfaceIndex = 0;
		L->ZoneIndex = 1;
		L->SizeX = 16;
		L->SizeY = 8;
		L->Origin = FVector(-80, -40, 0);
		L->XAxis = FVector(10, 0, 0);
		L->YAxis = FVector(0, 10, 0);
		L->WorldToLightMap = FMatrix(FPlane(0.1f, 0, 0, 0), FPlane(0, 0.1f, 0, 0), FPlane(0, 0, 1, 0),
		                             FPlane(8, 4, 0, 1));
	}
	TArray<FColor> Texels()
	{
		TArray<FColor> Out;
		Out.AddZeroed(16 * 8);
		Model->LightMaps(0).GetTextureData(0, Out.GetData(), 16 * 4, TEXF_RGBA8, 0);
		return Out;
	}
};
} // namespace

TEST_F(LightMapOfALevel, AmbientThenEachLight)
{
	Zone->AmbientBrightness = 0;
	TArray<FColor> T = Texels();
	for (const FColor& C : T)
		EXPECT_EQ(C, FColor(0, 0, 0, 127));

	// A light with a record of its own colour over a fully visible bitmap.
	AActor* Lamp = ZrActorTest::Make<AActor>();
	Lamp->Location = FVector(0, 0, 40);
	Lamp->LightRadius = 3; // 100 units
	FDynamicLight* Record = Lamp->GetLightRenderData();
	Record->Color = FPlane(1, 1, 1, 1);
	FLightBitmap B = Bitmap(16, 8, {}, 1);
	B.LightActor = Lamp;
	Model->LightMaps(0).Bitmaps.AddItem(B);
	T = Texels();
	// Brightest under the light, the colour doubled at most.
	EXPECT_GT(T(4 * 16 + 8).R, 200);
	EXPECT_EQ(T(4 * 16 + 8).A, 255);
	EXPECT_LT(T(0).R, T(4 * 16 + 8).R);

	// The static part is kept: a second fetch gives the same texels even
	// when the record's colour changes, until the bitmaps change.
	Record->Color = FPlane(0, 0, 0, 1);
	EXPECT_EQ(Texels()(4 * 16 + 8), T(4 * 16 + 8));
	Model->LightMaps(0).Bitmaps.Empty();
	EXPECT_EQ(Texels()(4 * 16 + 8), FColor(0, 0, 0, 127));
	Lamp->LightRenderData = nullptr;
	delete Record;
}

TEST_F(LightMapOfALevel, TheLightsRectangleOnTheMap)
{
	FLightMap& L = Model->LightMaps(0);
	INT MinX, MinY, MaxX, MaxY;
	// 60 above the plane with radius 100: a circle of sqrt(1.05 * 100^2 - 60^2).
	appLightMapLightBounds(L, Model->Surfs(0), FVector(0, 0, 60), 100.f, 0, 1.05f, MinX, MinY, MaxX, MaxY);
	const FLOAT R = std::sqrt(1.05f * 10000.f - 3600.f) / 10.f;
	EXPECT_EQ(MinX, std::max(0, appTrunc(8.f - R)));
	EXPECT_EQ(MaxX, std::min(15, appTrunc(8.f + R)));
	EXPECT_EQ(MinY, 0);
	EXPECT_EQ(MaxY, 7);
	appLightMapLightBounds(L, Model->Surfs(0), FVector(0, 0, 60), 0.f, 1, 1.05f, MinX, MinY, MaxX, MaxY);
	EXPECT_EQ(MinX, 0);
	EXPECT_EQ(MaxX, 15);
	EXPECT_EQ(MaxY, 7);
	// A light too far above the plane covers one texel at most.
	appLightMapLightBounds(L, Model->Surfs(0), FVector(0, 0, 500), 100.f, 0, 1.05f, MinX, MinY, MaxX, MaxY);
	EXPECT_EQ(MinX, MaxX);
}
