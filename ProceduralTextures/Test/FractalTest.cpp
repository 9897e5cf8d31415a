// The fractal base: the shared tables and random bytes, the blue palette,
// priming and the NoFractalAnim gate.
#include "FireTestSupport.h"

#include <cstring>

using namespace ZrFireTest;

// This macro defines the class's static data, so it stands in one source file while the shared
// header only declares the class. A second use would define it twice.
IMPLEMENT_CLASS(UFireTestClient)

namespace
{
using FFractalTest = FFireTest;
}

TEST_F(FFractalTest, PhaseTablesHoldTheBiasedSine)
{
	const BYTE* P = UFractalTexture::PhaseTable;
	EXPECT_EQ(P[0], 127);
	EXPECT_EQ(P[64], 255);
	EXPECT_EQ(P[128], 127);
	EXPECT_EQ(P[192], 0);
	// The sine is scaled by 127.5 and rounded, so its peak is flat. Entry 61 comes to 254.6 and
	// rounds to 255, while entry 60 comes to 254.3 and rounds to 254.
	for (INT i = 61; i <= 67; i++)
		EXPECT_EQ(P[i], 255) << i;
	for (INT i = 189; i <= 195; i++)
		EXPECT_EQ(P[i], 0) << i;
	const RefFractal::Tables& T = RefFractal::SharedTables();
	for (INT i = 0; i < 256; i++)
	{
		EXPECT_EQ(P[i], T.Phase[i]) << i;
		EXPECT_EQ(UFractalTexture::LightPhaseTable[i], std::min(P[i] + 32, 255)) << i;
		EXPECT_EQ(UFractalTexture::SignedPhaseTable[i], INT(P[i]) - 128) << i;
	}
}

TEST_F(FFractalTest, TablesFillOnceAndTheGeneratorCycles)
{
	BYTE Before[512];
	memcpy(Before, UFractalTexture::SpeedRandArr, 512);
	const INT Index = UFractalTexture::SpeedRindex;
	// A repeated call must leave bytes and position alone, or it would undo the seed set in SetUp.
	UFractalTexture::InitTables();
	EXPECT_EQ(memcmp(Before, UFractalTexture::SpeedRandArr, 512), 0);
	EXPECT_EQ(UFractalTexture::SpeedRindex, Index);

	// 64 bytes bring the position back; the bytes themselves changed, and
	// only the first 64 take part.
	RefFractal::Random Ref = ReferenceRandom();
	// A call rewrites one byte, 31 places past the position, so 64 calls touch each of the first
	// 64 bytes once.
	for (INT i = 0; i < 64; i++)
		EXPECT_EQ(UFractalTexture::FractalRand(), Ref.Next()) << i;
	EXPECT_EQ(UFractalTexture::SpeedRindex, Index);
	EXPECT_NE(memcmp(Before, UFractalTexture::SpeedRandArr, 64), 0);
	EXPECT_EQ(memcmp(Before + 64, UFractalTexture::SpeedRandArr + 64, 448), 0);
	// The same seed gives the same bytes.
	UFractalTexture::ReseedRandomBytes(77);
	memcpy(Before, UFractalTexture::SpeedRandArr, 512);
	// One draw changes both a byte and the position, so the equality below shows that reseeding
	// restores them.
	UFractalTexture::FractalRand();
	UFractalTexture::ReseedRandomBytes(77);
	EXPECT_EQ(memcmp(Before, UFractalTexture::SpeedRandArr, 512), 0);
	EXPECT_EQ(UFractalTexture::SpeedRindex, 0);
}

TEST_F(FFractalTest, BlueLagunaPaletteKeepsAlpha)
{
	UPalette* P = static_cast<UPalette*>(UObject::StaticConstructObject(UPalette::StaticClass()));
	// Alpha equals the entry number, so an overwritten or shifted alpha shows up at once.
	for (INT i = 0; i < 256; i++)
		P->Colors.AddItem(FColor(1, 2, 3, BYTE(i)));
	UFractalTexture::BlueLagunaPalette(P);
	const struct
	{
		INT Entry;
		BYTE R, G, B;
	} Rows[] = {{0, 0, 0, 0}, {64, 59, 67, 100}, {128, 114, 127, 197}, {192, 178, 187, 230}, {255, 254, 254, 255},
	            {63, 58, 65, 98}};
	for (const auto& Row : Rows)
	{
		const FColor C = P->Colors(Row.Entry);
		EXPECT_EQ(C.R, Row.R) << Row.Entry;
		EXPECT_EQ(C.G, Row.G) << Row.Entry;
		EXPECT_EQ(C.B, Row.B) << Row.Entry;
		EXPECT_EQ(C.A, BYTE(Row.Entry)) << Row.Entry;
	}
}

TEST_F(FFractalTest, PrimingFreezesAfterAtLeast48Steps)
{
	UFireTexture* F = Make<UFireTexture>(32, 32);
	ASSERT_FALSE(F->IsRefused());
	// Already primed: nothing.
	F->PrimeCurrent = 3;
	F->PrimeCount = 10;
	Client->NoFractalAnim = 1;
	// Any nonzero PrimeCurrent counts as primed, even 3 of 10.
	F->Prime();
	EXPECT_EQ(F->TickCount, 0);
	EXPECT_TRUE(F->bRealtime);

	F->PrimeCurrent = 0;
	// With animation off, PrimeCount 10 is raised to 48. The steps run although the client's flag
	// would stop a normal tick, and the flag must be set again afterwards.
	F->Prime();
	EXPECT_EQ(F->TickCount, 48);
	EXPECT_EQ(F->PrimeCurrent, 48);
	EXPECT_TRUE(Client->NoFractalAnim);
	EXPECT_FALSE(F->bRealtime);
	// Frozen: later steps do nothing.
	F->ConstantTimeTick();
	EXPECT_EQ(F->TickCount, 48);

	// Animating, PrimeCount steps.
	Client->NoFractalAnim = 0;
	UFireTexture* G = Make<UFireTexture>(32, 32);
	G->PrimeCount = 5;
	G->Prime();
	EXPECT_EQ(G->TickCount, 5);
	EXPECT_TRUE(G->bRealtime);

	// No client: no step.
	UTexture::__Client = nullptr;
	// TearDown restores the saved client, so the null pointer lasts for this test only. Tick and
	// Prime must both cope with it.
	UFireTexture* H = Make<UFireTexture>(32, 32);
	H->ConstantTimeTick();
	H->PrimeCount = 4;
	H->Prime();
	EXPECT_EQ(H->TickCount, 0);
}
