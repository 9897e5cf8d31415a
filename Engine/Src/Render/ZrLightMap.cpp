// The surface layout (a skyline packer) and the lighting tables.
#include "ZrLightMap.h"

#include <cmath>
#include <cstring>

/*-----------------------------------------------------------------------------
    FSurfaceLayout.
-----------------------------------------------------------------------------*/

FSurfaceLayout::FSurfaceLayout(INT InWidth, INT InHeight) : Width(InWidth), Height(InHeight)
{
	Columns.AddZeroed(Height > 0 ? Height : 0);
}

// Columns holds, for each row, the first free x. Each y is scored by the gaps left between its
// rows' edges and the furthest of them; the smallest total wins and a tie keeps the lower y. With
// edges 4, 4, 0 and SizeY 2, y 0 wastes 0 and y 1 wastes 4. On failure the outputs stay untouched.
UBOOL FSurfaceLayout::AddSurface(INT* OutX, INT* OutY, INT SizeX, INT SizeY)
{
	guard(FSurfaceLayout::AddSurface);
	if (SizeX < 1 || SizeY < 1 || SizeX > Width || SizeY > Height)
		return 0;
	QWORD BestWaste = QWORD(Width) * QWORD(Height);
	// These start values lie outside every valid placement, so the test after the search can tell
	// that no row fitted.
	INT BestX = Width, BestRow = Height;
	for (INT y = 0; y <= Height - SizeY; y++)
	{
		INT First = 0;
		for (INT r = y; r < y + SizeY; r++)
			First = Columns(r) > First ? Columns(r) : First;
		QWORD Waste = 0;
		for (INT r = y; r < y + SizeY; r++)
			Waste += QWORD(First - Columns(r));
		if (First <= Width - SizeX && Waste < BestWaste)
		{
			BestWaste = Waste;
			BestX = First;
			BestRow = y;
		}
	}
	if (BestX > Width - SizeX || BestRow > Height - SizeY)
		return 0;
	*OutX = BestX;
	*OutY = BestRow;
	for (INT r = BestRow; r < BestRow + SizeY; r++)
		Columns(r) = BestX + SizeX;
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    FLightingTables.
-----------------------------------------------------------------------------*/

FLightingTables LightingTables;
FLOAT SqrtManTbl[2048];
FLOAT DivSqrtManTbl[1024];
FLOAT DivSqrtExpTbl[512];
FLOAT DivManTbl[1024];
FLOAT DivExpTbl[512];

namespace
{
FLOAT FloatOfBits(DWORD Bits)
{
	FLOAT F;
	std::memcpy(&F, &Bits, sizeof(F));
	return F;
}
DWORD BitsOfFloat(FLOAT F)
{
	DWORD Bits;
	std::memcpy(&Bits, &F, sizeof(Bits));
	return Bits;
}
FLOAT PowerOrZero(DOUBLE X, DOUBLE Power)
{
	const DOUBLE R = std::pow(X, Power);
	return std::isnan(R) ? 0.f : FLOAT(R);
}
} // namespace

void FLightingTables::SetupTable(FLOAT* Mantissa, FLOAT* Exponent, DOUBLE Power)
{
	// i supplies the sign and exponent bits over a zero mantissa; the absolute value gives both
	// sign halves the same entries.
	for (DWORD i = 0; i < 512; i++)
		Exponent[i] = PowerOrZero(std::fabs(DOUBLE(FloatOfBits(i << 23))), Power);
	for (INT j = 0; j < 1024; j++)
		Mantissa[j] = PowerOrZero(1.0 + DOUBLE(j) / 1024.0, Power);
}

void FLightingTables::Build()
{
	guard(FLightingTables::Build);
	for (INT i = 0; i < 4096; i++)
	{
		const DOUBLE D = DOUBLE(i + 1) * (1.0 / 4096.0);
		const FLOAT S = FLOAT(std::sqrt(D));
		// Counting from i + 1 keeps S above zero for the division. The last entry has S = 1 and
		// gives 2 - 3 + 1 = 0, so the light fades out instead of ending in a step.
		AttenuationTable[i] = 2.f * S * S - 3.f * S + 1.f / S;
	}
	for (INT j = 0; j < 1024; j++)
	{
		const FLOAT R = std::sqrt(1.f + FLOAT(j) / 1024.f);
		// Times 2^-64: 64 off the exponent field.
		const FLOAT Scaled = FloatOfBits(BitsOfFloat(R) - (DWORD(64) << 23));
		SqrtManTbl[1024 + j] = 2.f * Scaled;
		SqrtManTbl[j] = Scaled * FLOAT(std::sqrt(2.0));
	}
	SetupTable(DivSqrtManTbl, DivSqrtExpTbl, -0.5);
	SetupTable(DivManTbl, DivExpTbl, -1.0);
	static const INT Filter[4][8] = {
	    {0, 24, 40, 24, 0, 0, 0, 0}, {0, 40, 64, 40, 0, 0, 0, 0}, {0, 24, 40, 24, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}};
	for (INT m = 0; m < 128; m++)
		for (INT r = 0; r < 4; r++)
		{
			DWORD Word = 0;
			for (INT q = 0; q < 4; q++)
			{
				INT Sum = 0;
				// The nine weights total 320. A fully lit window yields 70, 114 and 70 for the
				// three rows, so the bytes that SmoothLightBitmap adds up reach 254 and never
				// carry into the next texel.
				for (INT k = 1; k <= 3; k++)
					Sum += Filter[r][k] * ((m >> (q + k)) & 1);
				const INT Result = 255 * Sum / 320;
				check(Result >= 0 && Result <= 255);
				Word |= DWORD(Result) << (8 * q);
			}
			SmoothTable[m][r] = Word;
		}
	unguard;
}
