// The fire texture: the heat table, the size gate, both automata against
// the reference, the spark pool's package form and sizing, editing.
#include "FireTestSupport.h"

using namespace ZrFireTest;

namespace
{
using FFireTextureTest = FFireTest;

// Fills the bitmap with a hash of the texel index and Seed, so a rerun starts from the same bytes.
// The unsigned constants make the products wrap instead of overflowing a signed int. The pointer
// from Bitmap() is used unchecked, so T must have a bitmap.
void FillNoise(UFractalTexture* T, INT Seed)
{
	BYTE* B = T->Bitmap();
	for (INT i = 0; i < T->USize * T->VSize; i++)
		B[i] = BYTE((i * 2654435761u + Seed * 40503u) >> 13);
}
} // namespace

TEST_F(FFireTextureTest, HeatTableFollowsBurnHeat)
{
	UFireTexture* F = Make<UFireTexture>(16, 16);
	F->BurnHeat = 239;
	F->BuildHeatTable();
	// At 239 the cooling (255 - 239) / 16 = 1 cancels the formula's added 1, which leaves a plain
	// average of four texels.
	for (INT s = 0; s < 1024; s++)
		EXPECT_EQ(F->HeatTable[s], s / 4) << s;
	F->BurnHeat = 255;
	F->BuildHeatTable();
	// At 255 nothing is lost, so the added 1 remains. The last entry tried, 1016, gives 254 + 1 =
	// 255.
	for (INT s = 0; s < 1020; s += 4)
		EXPECT_EQ(F->HeatTable[s], std::min(255, s / 4 + 1)) << s;
	F->BurnHeat = 220;
	F->BuildHeatTable();
	// At 220 the loss is 35 / 16 = 2.1875. Sum 8 gives 2 + 1 - 2.1875 = 0.8125, cut to 0, and sum
	// 9 gives 1.0625, the first entry to reach 1.
	for (INT s = 0; s <= 8; s++)
		EXPECT_EQ(F->HeatTable[s], 0) << s;
	EXPECT_EQ(F->HeatTable[9], 1);
	EXPECT_EQ(F->HeatTable[1020], 253);
	EXPECT_EQ(F->TableHeat, 220);
	const std::vector<uint8_t> Ref = RefFractal::HeatTable(220);
	for (INT s = 0; s < 1024; s++)
		EXPECT_EQ(F->HeatTable[s], Ref[s]) << s;

	// Editing the burn heat rebuilds the table (the edit runs the load step).
	F->BurnHeat = 239;
	F->PostEditChange();
	EXPECT_EQ(F->TableHeat, 239);
	EXPECT_EQ(F->HeatTable[1020], 255);
}

TEST_F(FFireTextureTest, SmallTexturesNeverAnimate)
{
	const struct
	{
		INT U, V;
		UBOOL Steps;
	} Rows[] = {{4, 4, 0}, {8, 4, 0}, {8, 8, 1}, {16, 8, 1}};
	// Both sides must reach 8 before a step counts, hence the still 8x4 row. Such small textures
	// are not refused, unlike the 7x8 one below.
	for (const auto& R : Rows)
	{
		UFireTexture* F = Make<UFireTexture>(R.U, R.V);
		ASSERT_FALSE(F->IsRefused()) << R.U << "x" << R.V;
		F->ConstantTimeTick();
		EXPECT_EQ(F->TickCount, R.Steps ? 1 : 0) << R.U << "x" << R.V;
	}
	// 7 is not a power of two: refused at Init with one warning.
	Capture();
	UFireTexture* Odd = Make<UFireTexture>(7, 8);
	EXPECT_TRUE(Odd->IsRefused());
	EXPECT_EQ(Warnings(), 1) << LogText();
	Odd->ConstantTimeTick();
	EXPECT_EQ(Odd->TickCount, 0);
}

TEST_F(FFireTextureTest, BothAutomataMatchTheReference)
{
	for (UBOOL Wrap : {0, 1})
		for (INT Size : {8, 32, 64})
		{
			// The sizes become 8x8, 32x16 and 64x32, so no height falls under the 8 texels a step
			// needs.
			UFireTexture* F = Make<UFireTexture>(Size, Size / 2 < 8 ? 8 : Size / 2);
			F->bWrapEdges = Wrap;
			F->BurnHeat = BYTE(230 + Size / 8);
			F->BuildHeatTable();
			FillNoise(F, Size + Wrap);
			// The model copies bitmap and random bytes after the noise is in and before the first
			// tick. Taken at any other moment, the two sides would start apart.
			RefFractal::Fire R = ReferenceOf(F);
			RefFractal::Random Rng = ReferenceRandom();
			for (INT Step = 0; Step < 20; Step++)
			{
				F->ConstantTimeTick();
				R.Step(Rng);
			}
			ExpectSameFire(F, R, (Wrap ? "wrap " : "slow ") + std::to_string(Size));
		}
}

TEST_F(FFireTextureTest, SavingDropsChildrenAndKeepsThePool)
{
	UFireTexture* F = MakeIn<UFireTexture>(TEXT("FireSaveSrc"), 32, 32);
	F->MaxSparks = 64;
	F->ResizePool();
	ASSERT_EQ(F->Sparks.Num(), 64);
	const BYTE Kinds[10] = {4, 33, 5, 9, 42, 0, 35, 2, 12, 3};
	for (INT i = 0; i < 10; i++)
	{
		F->SparkType = Kinds[i];
		F->AddSpark(i + 1, i + 2);
		// The kind is written again so that the slot holds exactly this one, whatever AddSpark
		// made of it.
		F->Sparks(F->SparkCount - 1).Type = Kinds[i];
	}
	ASSERT_EQ(F->SparkCount, 10);
	FString Error;
	UFireTexture* Back = SaveAndLoad(F, "FireSaved.qtx", &Error);
	ASSERT_NE(Back, nullptr) << Narrow(*Error);
	// Of the ten kinds, 33, 42 and 35 are children, which leaves 7.
	EXPECT_EQ(Back->SparkCount, 7);
	EXPECT_EQ(Back->Sparks.Num(), 64);
	INT Children = 0;
	for (INT i = 0; i < Back->SparkCount; i++)
		Children += Back->Sparks(i).Type > SPK_OrbitY;
	EXPECT_EQ(Children, 0);
	// The saved texture's pool is back at its size too.
	EXPECT_EQ(F->Sparks.Num(), 64);
	// Saving prunes the source texture as well as the file's copy.
	EXPECT_EQ(F->SparkCount, 7);
	EXPECT_FALSE(Back->IsRefused());
	EXPECT_EQ(Back->UMask, 31);

	// A stored pool of 2 loads as 4, zero-filled.
	F->MaxSparks = 2;
	// ResizePool is not called here, so save and load alone have to bring the size from 2 to 4.
	F->SparkCount = 0;
	UFireTexture* Small = SaveAndLoad(F, "FireSmallPool.qtx");
	ASSERT_NE(Small, nullptr);
	EXPECT_EQ(Small->MaxSparks, 4);
	EXPECT_EQ(Small->Sparks.Num(), 4);
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(Small->Sparks(i).ParamB, 0);
}

TEST_F(FFireTextureTest, ShrinkingThePoolDropsChildrenFirst)
{
	UFireTexture* F = Make<UFireTexture>(32, 32);
	F->MaxSparks = 16;
	F->ResizePool();
	// Slots 0, 3, 6 and 9 get kind 0 and the other eight get child kind 34. Cutting the pool to
	// its first four slots would keep two children, so the checks below tell the two ways apart.
	for (INT i = 0; i < 12; i++)
	{
		F->SparkType = BYTE(i % 3 == 0 ? 0 : 34);
		F->AddSpark(i, i);
	}
	F->MaxSparks = 4;
	F->ResizePool();
	EXPECT_EQ(F->Sparks.Num(), 4);
	EXPECT_EQ(F->SparkCount, 4);
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(F->Sparks(i).Type, 0) << i;
	// An oversized request is clamped, and the clamped value is written back to MaxSparks.
	F->MaxSparks = 100000;
	F->ResizePool();
	EXPECT_EQ(F->MaxSparks, FIRE_MAX_SPARKS);
	EXPECT_EQ(F->Sparks.Num(), FIRE_MAX_SPARKS);
}

TEST_F(FFireTextureTest, ClearAndTouch)
{
	UFireTexture* F = Make<UFireTexture>(16, 16);
	F->SparkType = SPK_Stamp;
	F->AddSpark(3, 3);
	F->TouchTexture(2, 5, 300.7f);
	// The heat 300.7 loses its fraction and then its high byte, so 44 is stored.
	EXPECT_EQ(F->Bitmap()[2 + 5 * 16], BYTE(300));
	// Outside the bitmap: nothing written, nothing read out of bounds.
	F->TouchTexture(16, 0, 9.f);
	F->TouchTexture(0, -1, 9.f);
	F->Click(1, 100.f, 3.f);
	F->Clear(TCLEAR_Temporal | TCLEAR_Bitmap);
	EXPECT_EQ(F->SparkCount, 0);
	EXPECT_EQ(F->bStampSparks, 0);
	EXPECT_EQ(F->Bitmap()[2 + 5 * 16], 0);
}
