// The water family: the step table, a flat field, drop setups, painting,
// clearing, the wet texture's source, and every drop kind on the wave,
// fluid and wet textures against the reference.
#include "FireTestSupport.h"

using namespace ZrFireTest;

namespace
{
using FWaterTextureTest = FFireTest;

// Spreads the settings by kind so neighbouring kinds never share them: kind 19 gets frequency 107,
// phase 136, size 25 and depth 231, all within a byte.
void SetDropParameters(UWaterTexture* W, INT Kind)
{
	W->DropType = BYTE(Kind);
	W->DropFrequency = BYTE(Kind == 64 || Kind == 65 ? 200 : 12 + 5 * Kind);
	W->DropPhase = BYTE(7 * Kind + 3);
	W->DropSize = BYTE(6 + Kind);
	W->DropDepth = BYTE(250 - Kind);
}
} // namespace

TEST_F(FWaterTextureTest, StepTableAndAFlatField)
{
	UFluidTexture* F = Make<UFluidTexture>(32, 32);
	// The two middle entries both give the rest height 128. Above them the table climbs one height
	// per two entries, reaching 255 at 1022, and from there it is clamped, as it is to 0 from 510
	// down.
	EXPECT_EQ(F->StepTable[767], 128);
	EXPECT_EQ(F->StepTable[768], 128);
	EXPECT_EQ(F->StepTable[510], 0);
	EXPECT_EQ(F->StepTable[1022], 255);
	EXPECT_EQ(F->StepTable[0], 0);
	EXPECT_EQ(F->StepTable[1535], 255);
	ASSERT_EQ(F->WaveStateBytes(), 32 * 32 / 2);
	// With no drops placed, the steps must leave both the bitmap and the height field at exactly
	// 128; a rounding drift in the table would show up here.
	for (INT Step = 0; Step < 5; Step++)
		F->ConstantTimeTick();
	const BYTE* T = F->Bitmap();
	for (INT i = 0; i < 32 * 32; i++)
		ASSERT_EQ(T[i], 128) << i;
	for (INT i = 0; i < F->WaveStateBytes(); i++)
		ASSERT_EQ(F->WaveState[i], 128) << i;
}

TEST_F(FWaterTextureTest, DropSetupsPaintingAndClearing)
{
	UWaveTexture* W = Make<UWaveTexture>(64, 64);
	W->DropType = DRP_SmallCircle;
	W->DropFrequency = 200;
	W->AddDrop(10, 21);
	ASSERT_EQ(W->DropCount, 1);
	EXPECT_EQ(W->Drops[0].Type, DRP_SmallCircleBack);
	EXPECT_EQ(W->Drops[0].ParamC, 129);
	EXPECT_EQ(W->Drops[0].ParamD, 3);
	// Drops live on the half-size lattice, so texel (10, 21) becomes site (5, 10), the odd
	// coordinate rounding down.
	EXPECT_EQ(W->Drops[0].X, 5);
	EXPECT_EQ(W->Drops[0].Y, 10);
	EXPECT_EQ(W->AddPhase, 1);

	// Line drops come only from a click.
	W->DropType = DRP_LineX;
	W->MousePosition(1, 20.f, 20.f);
	W->MousePosition(1, 22.f, 20.f);
	EXPECT_EQ(W->DropCount, 1);
	W->Click(1, 20.f, 20.f);
	EXPECT_EQ(W->DropCount, 2);
	W->DropType = DRP_Wave;
	W->MousePosition(1, 30.f, 30.f);
	EXPECT_EQ(W->DropCount, 3);
	// Button 2 at the same spot removes the wave drop just painted; the two earlier drops lie too
	// far off to go with it.
	W->MousePosition(2, 30.f, 30.f);
	EXPECT_EQ(W->DropCount, 2);

	// 256 drops at most.
	for (INT i = 0; i < 300; i++)
		W->AddDrop(i % 64, i / 64);
	// Two drops were already there, so 254 of the 300 fit and the rest are ignored.
	EXPECT_EQ(W->DropCount, 256);
	// A tick with a full pool runs first, so the check for 128 below covers heights the drops have
	// had a chance to disturb.
	W->ConstantTimeTick();
	W->Clear(TCLEAR_Temporal | TCLEAR_Bitmap);
	EXPECT_EQ(W->DropCount, 0);
	for (INT i = 0; i < W->WaveStateBytes(); i++)
		ASSERT_EQ(W->WaveState[i], 128) << i;
}

TEST_F(FWaterTextureTest, WetSourceIsScaledUpOrDropped)
{
	UWetTexture* W = MakeIn<UWetTexture>(TEXT("WetSrcA"), 256, 256);
	UTexture* Small = MakePicture(64, 64, 3);
	W->SourceTexture = Small;
	W->PostLoad();
	ASSERT_NE(W->SourceCopy, nullptr);
	EXPECT_EQ(W->Palette, Small->Palette);
	const BYTE* P = Small->Mips(0).DataArray.GetData();
	// A 64-wide source is enlarged four times by repeating texels: (5, 7) reads source texel (1,
	// 1), index 65. The strides 5 and 7 sample different offsets within the 4 x 4 blocks.
	for (INT y = 0; y < 256; y += 7)
		for (INT x = 0; x < 256; x += 5)
			ASSERT_EQ(W->SourceCopy[x + y * 256], P[x / 4 + (y / 4) * 64]) << x << "," << y;
	Capture();
	// A source larger than the texture is refused with one warning, and the copy made from the
	// earlier source must go too.
	W->SourceTexture = MakePicture(512, 512, 4);
	W->PostLoad();
	EXPECT_EQ(W->SourceTexture, nullptr);
	EXPECT_EQ(W->SourceCopy, nullptr);
	EXPECT_EQ(Warnings(), 1);
	// Without a source it does not animate.
	W->ConstantTimeTick();
	EXPECT_EQ(W->TickCount, 0);
}

// Every drop kind on each water texture, 40 steps beside the reference.
TEST_F(FWaterTextureTest, EveryDropKindMatchesTheReference)
{
	const INT Kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 64, 65};
	for (RefFractal::WaterKind Which :
	     {RefFractal::WaterKind::Wave, RefFractal::WaterKind::Fluid, RefFractal::WaterKind::Wet})
		for (INT Kind : Kinds)
		{
			const std::string What =
			    std::string(Which == RefFractal::WaterKind::Wave    ? "wave"
			                : Which == RefFractal::WaterKind::Fluid ? "fluid"
			                                                        : "wet") +
			    " kind " + std::to_string(Kind);
			// Reseeding per kind makes each case repeatable by itself, whatever ran before it.
			UFractalTexture::ReseedRandomBytes(500 + Kind);
			UWaterTexture* W = nullptr;
			UTexture* Picture = nullptr;
			if (Which == RefFractal::WaterKind::Wave)
			{
				UWaveTexture* Wave = Make<UWaveTexture>(64, 32);
				// The stored shade table: a ramp of its own.
				for (INT i = 0; i < 1028; i++)
					Wave->ShadeTable[i] = BYTE(i / 4 + (i & 3) * 9);
				W = Wave;
			}
			else if (Which == RefFractal::WaterKind::Fluid)
				W = Make<UFluidTexture>(64, 32);
			else
			{
				UWetTexture* Wet = Make<UWetTexture>(64, 32);
				Picture = MakePicture(64, 32, Kind);
				// The source must be set before PostLoad, which builds the copy from it.
				Wet->SourceTexture = Picture;
				Wet->WaveStrength = 200;
				Wet->PostLoad();
				W = Wet;
			}
			// A few drops of unset bytes read their slot: a pattern.
			for (INT i = 0; i < WATER_MAX_DROPS; i++)
			{
				W->Drops[i].ParamA = BYTE(i * 7);
				W->Drops[i].ParamB = BYTE(i * 11 + 1);
				W->Drops[i].ParamC = BYTE(i * 13 + 2);
				W->Drops[i].ParamD = BYTE(i * 3 + 100);
				W->Drops[i].Depth = BYTE(i * 5);
			}
			SetDropParameters(W, Kind == 64 ? 6 : Kind == 65 ? 7 : Kind);
			// Set before the snapshot below, so both models start from the same tick, a different
			// one for each kind.
			W->TickCount = 3 + Kind;
			RefFractal::Water R = ReferenceOf(W, Which);
			if (Picture)
				R.Picture.assign(Picture->Mips(0).DataArray.GetData(), Picture->Mips(0).DataArray.GetData() + 64 * 32);
			// Taken before the first drop is placed, since placing may draw random bytes and both
			// sides must draw the same ones.
			RefFractal::Random Rng = ReferenceRandom();
			const INT Places[][2] = {{10, 10}, {40, 20}, {63, 31}, {0, 0}};
			for (const auto& P : Places)
			{
				W->AddDrop(P[0], P[1]);
				R.Add(P[0], P[1], Rng);
			}
			for (INT Step = 0; Step < 40; Step++)
			{
				W->ConstantTimeTick();
				R.Step(Rng);
			}
			ExpectSameWater(W, R, What);
			// Leaves all the loops, so only the first failing combination is reported.
			if (HasFailure())
				return;
		}
}
