// The light record: colours by light type, geometry by effect, the
// falloffs and the byte colour of a sample.
#include "Actor/ActorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct FLightFixture
{
	ALevelInfo* Info;
	AActor* Light;

	FLightFixture()
	{
		ZrActorTest::StartObjects();
		Info = ZrActorTest::Make<ALevelInfo>();
		Info->LightBrightnessScale = 1.f;
		Light = ZrActorTest::Make<AActor>();
		Light->Level = Info;
		Light->LightType = LT_Steady;
		Light->LightBrightness = 255.f;
		Light->LightRadius = 39.f; // 1000 world units
		Light->Location = FVector(0, 0, 0);
	}
	FDynamicLight Record(AActor* A = nullptr) { return FDynamicLight(A ? A : Light); }
};

FLOAT Brightness(const FDynamicLight& L)
{
	return L.Color.X + L.Color.Y + L.Color.Z + L.Color.W;
}

// A texture of the actor's first skin with a palette whose entries are
// all Entry.
UTexture* PaletteSkin(FColor Entry)
{
	UTexture* Texture = ZrActorTest::Make<UTexture>();
	Texture->Palette = ZrActorTest::Make<UPalette>();
	for (INT i = 0; i < 256; i++)
		Texture->Palette->Colors.AddItem(Entry);
	return Texture;
}
} // namespace

TEST(DynamicLight, ColourByLightType)
{
	FLightFixture F;
	F.Light->LightHue = 40;
	F.Light->LightSaturation = 100;
	F.Light->LightBrightness = 128.f;
	F.Info->LightBrightnessScale = 2.f;
	const FPlane Hue = FGetHSV(40, 100, 255);
	const FDynamicLight Steady = F.Record();
	EXPECT_NEAR(Steady.Color.X, Hue.X * 128.f / 255.f * 2.f, 1e-5f);
	EXPECT_NEAR(Steady.Color.Y, Hue.Y * 128.f / 255.f * 2.f, 1e-5f);
	EXPECT_NEAR(Steady.Color.W, 128.f / 255.f * 2.f, 1e-5f);
	EXPECT_EQ(Steady.Revision, F.Light->RenderRevision);
	EXPECT_EQ(Steady.ConsideredTag, 0);
	EXPECT_EQ(Steady.Alpha, 1.f);

	// Types that light nothing through the record.
	for (BYTE Type : {BYTE(0), BYTE(6), BYTE(11), BYTE(255)})
	{
		F.Light->LightType = Type;
		EXPECT_EQ(Brightness(F.Record()), 0.f) << INT(Type);
	}

	// A period of 0 pulses as a period of 1; the blink divides by period + 1.
	F.Info->TimeSeconds = 0.37f;
	for (BYTE Type : {LT_Pulsing, LT_SubtlePulse})
	{
		F.Light->LightType = Type;
		F.Light->LightPeriod = 0;
		const FDynamicLight Zero = F.Record();
		F.Light->LightPeriod = 1;
		const FDynamicLight One = F.Record();
		EXPECT_EQ(Zero.Color.X, One.Color.X) << INT(Type);
		EXPECT_GT(Zero.Color.W, 0.f);
	}
	// Pulsing with phase 64 at time 0: angle 16384, a quarter turn: the top.
	F.Info->TimeSeconds = 0.f;
	F.Light->LightType = LT_Pulsing;
	F.Light->LightPhase = 64;
	F.Info->LightBrightnessScale = 1.f;
	F.Light->LightBrightness = 255.f;
	EXPECT_NEAR(F.Record().Color.W, 0.99f, 1e-4f);
	F.Light->LightType = LT_SubtlePulse;
	EXPECT_NEAR(F.Record().Color.W, 0.99f, 1e-4f);
	// Blinking: angle trunc(T·35·65536/(P+1) + phase·256) even is on.
	F.Light->LightType = LT_Blinking;
	F.Light->LightPhase = 0;
	F.Light->LightPeriod = 0;
	F.Info->TimeSeconds = 0.f;
	EXPECT_EQ(F.Record().Color.W, 1.f);
	F.Info->TimeSeconds = 1.f / (35.f * 65536.f) * 1.5f; // angle 1: odd
	EXPECT_EQ(F.Record().Color.W, 0.f);
	// A level running for a day keeps a sound angle.
	F.Info->TimeSeconds = 86400.f;
	F.Light->LightType = LT_Pulsing;
	const FLOAT Day = F.Record().Color.W;
	EXPECT_GE(Day, 0.6f - 0.39f - 1e-4f);
	EXPECT_LE(Day, 0.99f + 1e-4f);

	// Flickering: at or above half, else off.
	F.Light->LightType = LT_Flickering;
	for (INT i = 0; i < 32; i++)
	{
		const FLOAT W = F.Record().Color.W;
		EXPECT_TRUE(W == 0.f || (W >= 0.5f && W < 1.f)) << W;
	}

	// Fade with life: the class default life span is 0 here, so the light
	// counts as at its start (full).
	F.Light->LightType = LT_FadeWithLife;
	F.Light->RemainingLife = 3.f;
	EXPECT_EQ(F.Record().Color.W, 1.f);
}

TEST(DynamicLight, TwoStrobesShareOneToggle)
{
	FLightFixture F;
	F.Light->LightType = LT_Strobe;
	AActor* Second = ZrActorTest::Make<AActor>();
	Second->Level = F.Info;
	Second->LightType = LT_Strobe;
	Second->LightBrightness = 255.f;
	FLOAT Previous = -1.f;
	for (INT Frame = 1; Frame <= 4; Frame++)
	{
		F.Info->TimeSeconds = 0.1f * Frame;
		const FDynamicLight A = F.Record();
		const FDynamicLight B = F.Record(Second);
		EXPECT_EQ(A.Color.W, B.Color.W) << Frame;
		EXPECT_NE(A.Color.W, Previous) << Frame; // flips once a frame
		Previous = A.Color.W;
		// Again within the frame: no flip.
		EXPECT_EQ(F.Record().Color.W, A.Color.W);
	}
}

TEST(DynamicLight, PaletteLightsAndLifeSpans)
{
	FLightFixture F;
	// A class whose actors live 4 seconds.
	FScriptClassBuilder B(TEXT("LightTestScripts"), TEXT("ShortLivedLight"), AActor::StaticClass());
	ASSERT_TRUE(B.Finish()) << ZrActorTest::Narrow(*B.GetError());
	B.GetClass()->AddToRoot();
	reinterpret_cast<AActor*>(B.GetClass()->GetDefaults())->RemainingLife = 4.f;
	AActor* Dying = ZrActorTest::Make<AActor>(B.GetClass());
	Dying->Level = F.Info;
	Dying->LightBrightness = 255.f;

	Dying->LightType = LT_FadeWithLife;
	const struct
	{
		FLOAT Remaining, Expected;
	} Fades[] = {{4.f, 1.f}, {2.f, 0.75f}, {1.f, 0.375f}, {0.f, 0.f}, {8.f, 1.f}};
	for (const auto& C : Fades)
	{
		Dying->RemainingLife = C.Remaining;
		EXPECT_NEAR(F.Record(Dying).Color.W, C.Expected, 1e-5f) << C.Remaining;
	}

	// Palette by life without a palette skin: black.
	Dying->LightType = LT_PaletteByLife;
	EXPECT_EQ(Brightness(F.Record(Dying)), 0.f);
	Dying->Skins.AddItem(ZrActorTest::Make<UMaterial>(UShader::StaticClass()));
	EXPECT_EQ(Brightness(F.Record(Dying)), 0.f);
	// A red palette: unit red, alpha 0, factor (2·200)/1536·2.8.
	Dying->Skins(0) = PaletteSkin(FColor(200, 0, 0));
	Dying->RemainingLife = 1.f;
	FDynamicLight Red = F.Record(Dying);
	EXPECT_NEAR(Red.Color.X, 400.f / 1536.f * 2.8f, 1e-5f);
	EXPECT_EQ(Red.Color.Y, 0.f);
	EXPECT_EQ(Red.Color.W, 0.f);
	// A black entry gives a zero colour, never an undefined one.
	Dying->Skins(0) = PaletteSkin(FColor(0, 0, 0));
	Dying->LightType = LT_PaletteLoop;
	const FDynamicLight Black = F.Record(Dying);
	EXPECT_EQ(Brightness(Black), 0.f);
	EXPECT_TRUE(std::isfinite(Black.Color.X));
	// The loop stays inside the palette at any time.
	Dying->Skins(0) = PaletteSkin(FColor(10, 20, 30));
	for (FLOAT T : {0.f, 1.f, 1000.f, 1e7f})
	{
		F.Info->TimeSeconds = T;
		EXPECT_GT(Brightness(F.Record(Dying)), 0.f) << T;
	}
}

TEST(DynamicLight, GeometryByEffectAndDamagedValues)
{
	FLightFixture F;
	F.Light->Location = FVector(10, 20, 30);
	F.Light->Rotation = FRotator(0, 16384, 0); // facing +Y
	F.Light->LightEffect = LE_Sunlight;
	FDynamicLight Sun = F.Record();
	EXPECT_EQ(Sun.Position, FVector(0, 0, 0));
	EXPECT_EQ(Sun.Radius, 0.f);
	EXPECT_NEAR(Sun.Direction.Y, 1.f, 1e-4f);
	// Facing against the direction: −2(Direction·N); along it: 0.
	EXPECT_NEAR(Sun.SampleIntensity(FVector(5e4f, 0, 0), FVector(0, -1, 0)), 2.f, 1e-4f);
	EXPECT_NEAR(Sun.SampleIntensity(FVector(0, 0, 0), FVector(0, -0.6f, 0.8f)), 1.2f, 1e-4f);
	EXPECT_EQ(Sun.SampleIntensity(FVector(0, 0, 0), FVector(0, 1, 0)), 0.f);

	F.Light->LightEffect = LE_Spotlight;
	FDynamicLight Spot = F.Record();
	EXPECT_EQ(Spot.Position, F.Light->Location);
	EXPECT_EQ(Spot.Radius, 1000.f);
	EXPECT_NEAR(Spot.Direction.Y, 1.f, 1e-4f);

	// An ordinary light leaves Direction as it was.
	F.Light->LightEffect = 0;
	Spot.Update();
	EXPECT_NEAR(Spot.Direction.Y, 1.f, 1e-4f);

	// Flags.
	F.Light->bLightChanged = 1;
	EXPECT_EQ(F.Record().Changed, 1);
	F.Light->bDynamicLight = 1;
	const FDynamicLight Dyn = F.Record();
	EXPECT_EQ(Dyn.Changed, 0);
	EXPECT_EQ(Dyn.Dynamic, 1);

	// Replicated values that are not numbers give a zero colour or radius.
	F.Light->LightBrightness = std::numeric_limits<FLOAT>::quiet_NaN();
	EXPECT_EQ(Brightness(F.Record()), 0.f);
	F.Light->LightBrightness = 255.f;
	F.Light->LightRadius = std::numeric_limits<FLOAT>::infinity();
	EXPECT_EQ(F.Record().Radius, 0.f);

	// No actor: Update leaves the record alone.
	FDynamicLight Screen(nullptr);
	Screen.Color = FPlane(1, 2, 3, 4);
	Screen.Update();
	EXPECT_EQ(Screen.Color.Y, 2.f);
	EXPECT_EQ(Screen.Revision, -1);
}

TEST(DynamicLight, FalloffsAndSamples)
{
	// ZarnakAttenuation: 2 at the light for a facing surface, 0 behind the
	// plane, at and beyond the radius.
	const struct
	{
		FLOAT Distance, Radius;
		FVector D, N;
		FLOAT Expected;
	} Attenuations[] = {
	    {100.f, 1000.f, FVector(100, 0, 0), FVector(1, 0, 0), 2.f * (1.f - 0.03f + 0.002f)},
	    {500.f, 1000.f, FVector(0, 0, 500), FVector(0, 0, 1), 2.f * 0.5f},
	    {100.f, 1000.f, FVector(0, 100, 0), FVector(1, 0, 0), 0.f}, // s = 0
	    {100.f, 1000.f, FVector(-100, 0, 0), FVector(1, 0, 0), 0.f},
	    {1000.f, 1000.f, FVector(1000, 0, 0), FVector(1, 0, 0), 0.f},
	    {1001.f, 1000.f, FVector(1001, 0, 0), FVector(1, 0, 0), 0.f},
	    {0.f, 1000.f, FVector(0, 0, 0), FVector(1, 0, 0), 0.f},
	    {1.f, 0.f, FVector(1, 0, 0), FVector(1, 0, 0), 0.f},
	};
	for (const auto& C : Attenuations)
		EXPECT_NEAR(ZarnakAttenuation(C.Distance, C.Radius, C.D, C.N), C.Expected, 1e-4f) << C.Distance;
	EXPECT_NEAR(ZarnakAttenuation(1e-3f, 1000.f, FVector(1e-3f, 0, 0), FVector(1, 0, 0)), 2.f, 1e-4f);

	FLightFixture F;
	F.Light->Location = FVector(0, 0, 100);
	const FVector Up(0, 0, 1);
	// Effects 13 and 21 near the light tend to 2·√1.02 and 2.04; at it 0.
	const struct
	{
		BYTE Effect;
		FLOAT Near;
	} Falloffs[] = {{LE_LinearFalloff, 2.f * std::sqrt(1.02f)}, {LE_QuadraticFalloff, 2.04f}};
	for (const auto& C : Falloffs)
	{
		F.Light->LightEffect = C.Effect;
		const FDynamicLight L = F.Record();
		EXPECT_NEAR(L.SampleIntensity(FVector(0, 0, 100 - 1e-3f), Up), C.Near, 1e-3f) << INT(C.Effect);
		EXPECT_EQ(L.SampleIntensity(FVector(0, 0, 100), Up), 0.f);
		EXPECT_EQ(L.SampleIntensity(FVector(0, 0, 100 - 1001.f), Up), 0.f); // past the radius
		EXPECT_EQ(L.SampleIntensity(FVector(0, 0, 50), -Up), 0.f);          // facing away
	}
	// The cylinder: horizontal distance only, no normal term.
	F.Light->LightEffect = LE_Cylinder;
	const FDynamicLight Cylinder = F.Record();
	EXPECT_NEAR(Cylinder.SampleIntensity(FVector(500, 0, 100), -Up), 2.f * 0.75f, 1e-4f);
	EXPECT_EQ(Cylinder.SampleIntensity(FVector(0, 0, 1200), Up), 0.f);

	// Spot lights: cone 0 lights nothing; on the axis within a wide cone
	// the attenuation is kept whole.
	F.Light->LightEffect = LE_Spotlight;
	F.Light->Rotation = FRotator(-16384, 0, 0); // straight down
	F.Light->LightCone = 0;
	FDynamicLight Spot = F.Record();
	EXPECT_EQ(Spot.SampleIntensity(FVector(0, 0, 0), Up), 0.f);
	F.Light->LightCone = 128;
	Spot = F.Record();
	const FLOAT Axis = ZarnakAttenuation(100.f, 1000.f, FVector(0, 0, 100), Up);
	EXPECT_NEAR(Spot.SampleIntensity(FVector(0, 0, 0), Up), Axis, 1e-3f);
	// g = 0.5: 30° off the axis is inside, 70° outside.
	const FVector Inside(100.f * std::tan(0.5236f), 0, 0), Outside(100.f * std::tan(1.2217f), 0, 0);
	EXPECT_GT(Spot.SampleIntensity(Inside, Up), 0.f);
	EXPECT_LT(Spot.SampleIntensity(Inside, Up), Axis);
	EXPECT_EQ(Spot.SampleIntensity(Outside, Up), 0.f);
	// Above the light (behind the beam): nothing.
	EXPECT_EQ(Spot.SampleIntensity(FVector(0, 0, 200), -Up), 0.f);

	// SampleLight: intensity 2 on a full channel clamps to 255; negative
	// colours clamp to 0.
	FDynamicLight Screen(nullptr);
	Screen.Position = FVector(0, 0, 0);
	Screen.Radius = 1000.f;
	Screen.Color = FPlane(1.f, 0.25f, -1.f, 0.f);
	const FColor C = Screen.SampleLight(FVector(0, 0, -1e-3f), Up);
	EXPECT_EQ(C.R, 255);
	EXPECT_EQ(C.G, 127); // 0.25·2·255 = 127.5, truncated
	EXPECT_EQ(C.B, 0);
	EXPECT_EQ(C.A, 0);
}
