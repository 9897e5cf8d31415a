// Light-map helpers of the scene renderer: the packer that places
// rectangles (light maps in their pages, shadow bitmaps in the batcher's
// drawing area) and the lookup tables of the light-map lighting code.
#pragma once

#include "Core.h"

// A skyline packer over a Width x Height area: Columns(y) is the first free
// x of row y.
class FSurfaceLayout
{
public:
	INT Width;
	INT Height;
	TArray<INT> Columns;

	FSurfaceLayout(INT InWidth, INT InHeight);

	// Places a SizeX x SizeY block where it wastes least (the earliest row
	// of the least waste), writes its corner to OutX and OutY and marks it
	// used; false, writing nothing, when it fits nowhere.
	UBOOL AddSurface(INT* OutX, INT* OutY, INT SizeX, INT SizeY);
};

// Tables built once at start-up: attenuation by squared distance, shadow
// smoothing weights, and the mantissa and exponent halves of x^p for fast
// square roots and reciprocals (a float's top 10 mantissa bits index the
// mantissa tables, its sign and exponent bits the exponent tables).
struct FLightingTables
{
	// Entry i: with s = sqrt((i + 1) / 4096), 2s^2 - 3s + 1/s.
	FLOAT AttenuationTable[4096];
	// Byte q of [m][r]: the 3 x 3 filter's row r over bits q+1..q+3 of m,
	// scaled to 0..255.
	DWORD SmoothTable[128][4];

	// Fills every table (this one's and the global float tables).
	void Build();
	// Fills a mantissa (1024 entries) and an exponent (512 entries) table
	// for x^Power; a NaN entry is 0.
	static void SetupTable(FLOAT* Mantissa, FLOAT* Exponent, DOUBLE Power);
};

extern FLightingTables LightingTables;
extern FLOAT SqrtManTbl[2048];
extern FLOAT DivSqrtManTbl[1024];
extern FLOAT DivSqrtExpTbl[512];
extern FLOAT DivManTbl[1024];
extern FLOAT DivExpTbl[512];
