// The spark kinds against the reference, and the edge cases of placing,
// moving, bolts and a full pool.
#include "FireTestSupport.h"

using namespace ZrFireTest;

namespace
{
using FSparkKindsTest = FFireTest;

// A fire texture with sparks of one kind placed at a few texels, its
// parameters varied by the kind so that every branch is reached.
UFireTexture* SparkFixture(UFireTexture* F, INT Kind)
{
	F->SparkType = BYTE(Kind);
	F->SparkHeat = BYTE(180 + Kind);
	F->SparkSize = BYTE(20 + 3 * Kind);
	F->SparkAuxSize = BYTE(40 + Kind);
	F->SparkArea = BYTE(30 + Kind);
	F->SparkFrequency = BYTE(9 + Kind);
	F->SparkPhase = BYTE(5 * Kind);
	F->SparkHorizSpeed = BYTE(Kind == 11 ? 140 : 120 + Kind);
	F->SparkVertSpeed = BYTE(Kind == 11 ? 100 : 150 - Kind);
	F->SymmetryMode = BYTE(Kind == 9 ? 3 : Kind == 10 ? 2 : 0);
	F->bWrapEdges = Kind % 2;
	F->MaxSparks = 600;
	F->ResizePool();
	// Slots that directly placed child kinds read: a pattern of their own.
	for (INT i = 0; i < F->Sparks.Num(); i++)
	{
		FSpark& S = F->Sparks(i);
		S.ParamA = BYTE(i * 37 + 11);
		S.ParamB = BYTE(i * 53 + 200);
		S.ParamC = BYTE(i * 17 + 90);
		S.ParamD = BYTE(i * 29 + 3);
	}
	return F;
}
} // namespace

// Every kind 0..43, stepped 50 times beside the reference: bitmap, pool,
// count, tick count and phase clock bit for bit.
TEST_F(FSparkKindsTest, EveryKindMatchesTheReference)
{
	for (INT Kind = 0; Kind <= 43; Kind++)
	{
		UFractalTexture::ReseedRandomBytes(1000 + Kind);
		UFireTexture::LightPinX = UFireTexture::LightPinY = 0;
		UFireTexture* F = SparkFixture(Make<UFireTexture>(64, 64), Kind);
		RefFractal::Fire R = ReferenceOf(F);
		RefFractal::Random Rng = ReferenceRandom();
		const INT Places[][2] = {{10, 50}, {40, 20}, {60, 60}, {5, 5}};
		for (const auto& P : Places)
		{
			F->AddSpark(P[0], P[1]);
			R.Add(P[0], P[1], Rng);
		}
		if (Kind == SPK_Bolt || Kind == SPK_FadingBolt)
		{
			// The second and fourth presses aim the open bolts; finish them.
			F->CloseSpark(0, 0);
			R.Close();
			F->CloseSpark(0, 0);
			R.Close();
		}
		ExpectSameFire(F, R, "placed kind " + std::to_string(Kind));
		for (INT Step = 0; Step < 50; Step++)
		{
			F->ConstantTimeTick();
			R.Step(Rng);
		}
		ExpectSameFire(F, R, "kind " + std::to_string(Kind));
		EXPECT_EQ(UFractalTexture::SpeedRindex, Rng.Index) << Kind;
		if (HasFailure())
			break;
	}
}

TEST_F(FSparkKindsTest, PlacingAtTheEdges)
{
	UFireTexture* F = Make<UFireTexture>(32, 16);
	F->SparkType = SPK_Noise;
	F->AddSpark(32, 3);
	F->AddSpark(3, 16);
	F->AddSpark(-1, 0);
	EXPECT_EQ(F->SparkCount, 0);
	F->AddSpark(31, 15);
	EXPECT_EQ(F->SparkCount, 1);

	// An orbit without horizontal speed is a vertical orbit, without
	// either a horizontal one.
	F->SparkType = SPK_Orbit;
	F->SparkHorizSpeed = 128;
	F->SparkVertSpeed = 140;
	F->AddSpark(4, 4);
	EXPECT_EQ(F->Sparks(F->SparkCount - 1).Type, SPK_OrbitY);
	F->SparkVertSpeed = 128;
	F->AddSpark(4, 4);
	EXPECT_EQ(F->Sparks(F->SparkCount - 1).Type, SPK_OrbitX);
}

TEST_F(FSparkKindsTest, ChildrenStepInTheStepThatMadeThem)
{
	UFireTexture* F = Make<UFireTexture>(32, 32);
	F->SparkType = SPK_Burst;
	F->SparkHeat = 200;
	F->AddSpark(10, 10);
	// Step until the burst has made a child.
	for (INT i = 0; i < 20 && F->SparkCount < 2; i++)
		F->RedrawSparks();
	ASSERT_GE(F->SparkCount, 2);
	EXPECT_EQ(F->Sparks(1).Type, SPK_BurstSpark);
	EXPECT_EQ(F->Sparks(1).Heat, 195);

	// A rising spark below its step wraps to a high heat instead of dying.
	F->Clear(TCLEAR_Temporal);
	F->SparkType = SPK_RiseSpark;
	F->AddSpark(5, 5);
	F->Sparks(0).Heat = 5;
	F->Sparks(0).ParamD = 10;
	F->RedrawSparks();
	ASSERT_EQ(F->SparkCount, 1);
	EXPECT_EQ(F->Sparks(0).Heat, 251);
}

TEST_F(FSparkKindsTest, BoltsFromPressesAndDrags)
{
	UFireTexture* F = Make<UFireTexture>(64, 64);
	F->SparkType = SPK_Bolt;
	F->SparkHeat = 200;
	F->SparkFrequency = 0;
	// Two presses at one texel: an invisible bolt.
	F->AddSpark(20, 20);
	F->AddSpark(20, 20);
	ASSERT_EQ(F->SparkCount, 1);
	EXPECT_EQ(F->Sparks(0).Heat, 0);

	// A drag from P1 to P2, then held still: a finished bolt from P1 to P2.
	F->Clear(TCLEAR_Temporal);
	F->MousePosition(0, 30.f, 30.f);
	F->MousePosition(1, 10.f, 12.f);
	F->MousePosition(1, 40.f, 21.f);
	F->MousePosition(1, 40.f, 21.f);
	ASSERT_EQ(F->SparkCount, 1);
	const FSpark& B = F->Sparks(0);
	EXPECT_EQ(B.X, 10);
	EXPECT_EQ(B.Y, 12);
	EXPECT_EQ(B.Heat, 200 | 3);
	EXPECT_EQ(B.ParamA, 30); // +30: bit 0 clear
	EXPECT_EQ(B.ParamB, 8);  // +9 coded as 8
	EXPECT_EQ(B.ParamD, 1);  // finished (a frequency of 0 closes with 1)
	EXPECT_EQ(F->AnchorX, 10);
	F->MousePosition(0, 40.f, 21.f);
	EXPECT_EQ(F->AnchorX, 0);
}

TEST_F(FSparkKindsTest, AFullPoolSkipsChildrenAndTheirDraws)
{
	UFireTexture* F = Make<UFireTexture>(32, 32);
	F->MaxSparks = 4;
	F->ResizePool();
	F->SparkType = SPK_Burst;
	for (INT i = 0; i < 6; i++)
		F->AddSpark(i, i);
	ASSERT_EQ(F->SparkCount, 4);
	const INT Before = UFractalTexture::SpeedRindex;
	F->RedrawSparks();
	EXPECT_EQ(F->SparkCount, 4);
	EXPECT_EQ(UFractalTexture::SpeedRindex, Before);
	// A swarm still draws its decision byte and hops.
	F->Clear(TCLEAR_Temporal);
	F->SparkType = SPK_Swarm;
	for (INT i = 0; i < 4; i++)
		F->AddSpark(i, i);
	F->RedrawSparks();
	EXPECT_EQ(F->SparkCount, 4);
	EXPECT_NE(UFractalTexture::SpeedRindex, Before);
}

TEST_F(FSparkKindsTest, DeletingAndLinesOfSparks)
{
	UFireTexture* F = Make<UFireTexture>(64, 64);
	F->SparkType = SPK_Noise;
	F->DrawSparkLine(2, 2, 12, 6, 1);
	EXPECT_EQ(F->SparkCount, 10);
	EXPECT_EQ(F->Sparks(0).X, 2);
	EXPECT_EQ(F->Sparks(9).X, 11);
	F->DrawSparkLine(5, 5, 5, 5, 1);
	EXPECT_EQ(F->SparkCount, 10);
	F->DeleteSparks(2, 2, 3);
	EXPECT_LT(F->SparkCount, 10);
	for (INT i = 0; i < F->SparkCount; i++)
		EXPECT_GT(std::abs(INT(F->Sparks(i).X) - 2) + std::abs(INT(F->Sparks(i).Y) - 2), 3);
}
