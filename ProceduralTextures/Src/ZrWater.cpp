// The water family: the height lattice and its drops, the wave, fluid and
// wet textures' texels.
#include "ZrProceduralTextures.h"

#include <cstdlib>

// Simulates water as byte heights resting at 128 and turns their slopes, or for the fluid their
// sums, into texels. The heights form two interleaved sublattices, each row of WaveState holding
// half a row of one and then of the other. On each tick the drops first write their heights, then
// StepLattice updates one sublattice, alternating between calls, and draws the texels from the
// other. The wet texture adds a third pass that reads those texels as sideways shifts into a
// picture. Init or PostLoad must have built a lattice of matching size, or nothing steps. The last
// mouse state is shared by all water textures.
INT UWaterTexture::LastMouseX = 0;
INT UWaterTexture::LastMouseY = 0;
INT UWaterTexture::LastLeftButton = 0;

namespace
{
inline BYTE WaterRand()
{
	return UFractalTexture::FractalRand();
}

// Owned byte blocks that know their size: the count sits in the 16 bytes
// before the data.
constexpr SIZE_T SIZED_BLOCK_HEADER = 16;
// The caller gets a pointer 16 bytes into the allocation, so it must be released through
// FreeSizedBlock; appFree on the data pointer itself would be wrong.
BYTE* AllocSizedBlock(SIZE_T Bytes, const TCHAR* Tag)
{
	BYTE* Block = static_cast<BYTE*>(appMalloc(Bytes + SIZED_BLOCK_HEADER, Tag));
	const SQWORD Count = SQWORD(Bytes);
	appMemcpy(Block, &Count, sizeof(Count));
	return Block + SIZED_BLOCK_HEADER;
}
// A missing block counts as 0 bytes, so the size comparisons need no null test of their own.
SQWORD SizedBlockBytes(const BYTE* Data)
{
	if (!Data)
		return 0;
	SQWORD Count = 0;
	appMemcpy(&Count, Data - SIZED_BLOCK_HEADER, sizeof(Count));
	return Count;
}
// Takes the pointer by reference and clears it, so a repeated call does nothing.
void FreeSizedBlock(BYTE*& Data)
{
	if (Data)
		appFree(Data - SIZED_BLOCK_HEADER);
	Data = nullptr;
}

FColor BlackRamp(INT)
{
	return FColor(0, 0, 0, 255);
}
FColor GreyRamp(INT i)
{
	return FColor(BYTE(i), BYTE(i), BYTE(i), 255);
}
} // namespace

/*-----------------------------------------------------------------------------
    UWaterTexture.
-----------------------------------------------------------------------------*/

UWaterTexture::UWaterTexture()
{
	// Entry 512 + N - 2 * Site holds N / 2 - Site, clamped to a byte, for a neighbour sum N. Rest
	// stays at rest: 512 + 512 - 256 = 768 gives 128. The extra 1 up to 767 offsets the rounding
	// down below rest, so faint ripples die out: N = 510 around 128 gives entry 766, which is 128
	// and not 127.
	for (INT k = 0; k < 1536; k++)
		StepTable[k] = BYTE(std::clamp(k / 2 - 256 + (k <= 767 ? 1 : 0), 0, 255));
	PhaseToggle = 0;
	// Marks the refraction table as not built, so that UWetTexture::PostLoad finds a difference
	// and builds it.
	TableStrength = -1;
}

void UWaterTexture::FreeWaveState()
{
	FreeSizedBlock(WaveState);
}

void UWaterTexture::Destroy()
{
	FreeWaveState();
	Super::Destroy();
}

INT UWaterTexture::WaveStateBytes() const
{
	return INT(SizedBlockBytes(WaveState));
}

UBOOL UWaterTexture::MakeWaveState()
{
	// Freed before the size test, so an unusable size leaves no lattice and LatticeReady then
	// stops the stepping.
	FreeWaveState();
	if (USize <= 1 || VSize <= 1 || USize > TEXTURE_MAX_PARAMETRIC_SIZE || VSize > TEXTURE_MAX_PARAMETRIC_SIZE)
		return 0;
	// Each sublattice has a quarter as many sites as there are texels, hence half a byte per texel
	// in all: 64x64 needs 2048 bytes.
	const SIZE_T Bytes = SIZE_T(USize) * SIZE_T(VSize) / 2;
	WaveState = AllocSizedBlock(Bytes, TEXT("WaveState"));
	appMemset(WaveState, 128, Bytes);
	return 1;
}

// Stepping and drops index WaveState from USize and the masks alone, so a lattice made for another
// size must be caught here first.
UBOOL UWaterTexture::LatticeReady()
{
	return WaveState && SQWORD(WaveStateBytes()) == SQWORD(USize) * VSize / 2 && UMask == USize - 1 &&
	       VMask == VSize - 1;
}

void UWaterTexture::Init(INT InUSize, INT InVSize)
{
	guard(UWaterTexture::Init);
	if (!CheckScriptMember(TEXT("WaterTexture"), TEXT("DropType"), appFractalMemberOffset<UWaterTexture>(TEXT("DropType"))))
		return;
	UFractalTexture::Init(InUSize, InVSize);
	if (IsRefused())
		return;
	DropType = DRP_Wave;
	WaveStrength = 128;
	DropFrequency = 8;
	DropPhase = 8;
	WaterByteA = 255;
	WaterByteB = 255;
	WaterByteC = 128;
	DropSize = 30;
	DropDepth = 255;
	WaterByteD = 30;
	DropCount = 0;
	// A new texture gets its lattice at once (a loaded one in PostLoad).
	MakeWaveState();
	unguard;
}

void UWaterTexture::Clear(DWORD ClearFlags)
{
	UTexture::Clear(ClearFlags);
	// 128 is the rest height; zeros would be a deep trough over the whole surface.
	if ((ClearFlags & TCLEAR_Bitmap) && WaveState)
		appMemset(WaveState, 128, WaveStateBytes());
	if (ClearFlags & TCLEAR_Temporal)
		DropCount = 0;
}

void UWaterTexture::PostLoad()
{
	guard(UWaterTexture::PostLoad);
	UFractalTexture::PostLoad();
	// The count comes from saved data and indexes Drops, so it is brought into range even if the
	// texture is refused below.
	if (DropCount < 0 || DropCount > WATER_MAX_DROPS)
	{
		GLog->Logf(NAME_Warning, TEXT("%s: DropCount %i is outside 0..%i, clamped"), *GetFullName(), DropCount,
		           (INT)WATER_MAX_DROPS);
		DropCount = std::clamp(DropCount, 0, (INT)WATER_MAX_DROPS);
	}
	if (CheckLoadedSize(0))
	{
		Accept();
		// A lattice that still fits is kept, so that editing a property does not flatten moving
		// water.
		if (!WaveState || SQWORD(WaveStateBytes()) != SQWORD(USize) * VSize / 2)
			MakeWaveState();
	}
	unguard;
}

// Writes two bytes, one lattice row apart, and addresses WaveState rather than the bitmap. The
// ends are tested separately: with 64x64 and V = 31, the first index U + 1984 lies inside 2048
// bytes and the second, U + 2048, is skipped. Value keeps its low 8 bits, so 300 writes 44.
void UWaterTexture::TouchTexture(INT U, INT V, FLOAT Value)
{
	const SQWORD Bytes = WaveStateBytes();
	const BYTE B = BYTE(appTrunc(Value));
	const SQWORD First = SQWORD(U) + SQWORD(V) * USize;
	const SQWORD Second = SQWORD(U) + SQWORD(V + 1) * USize;
	if (!WaveState || U < 0 || V < 0)
		return;
	if (First < Bytes)
		WaveState[First] = B;
	if (Second < Bytes)
		WaveState[Second] = B;
}

/*-----------------------------------------------------------------------------
    Drops.
-----------------------------------------------------------------------------*/

void UWaterTexture::AddDrop(INT X, INT Y)
{
	guard(UWaterTexture::AddDrop);
	DropCount = std::clamp(DropCount, 0, (INT)WATER_MAX_DROPS);
	if (X < 0 || X >= USize || Y < 0 || Y >= VSize || DropCount > 255)
		return;
	FWaterDrop& D = Drops[DropCount++];
	D.Type = DropType;
	// Drops are stored in lattice cells of two texels: texel 37 becomes cell 18.
	D.X = BYTE(X / 2);
	D.Y = BYTE(Y / 2);
	AddPhase = BYTE(AddPhase + 1);
	// Starts the drop where an older one with the same settings has got to, so they oscillate
	// together. With phase 8 and frequency 8, a drop made at tick 0 starts at 8 and has reached 88
	// after ten ticks; one added at tick 10 starts at 8 + 80 = 88.
	const BYTE Clock = BYTE(DWORD(DropPhase) + DWORD(DropFrequency) * DWORD(TickCount));
	switch (DropType)
	{
	case DRP_Wave:
	case DRP_Crest:
		D.Depth = Clock;
		D.ParamA = D.ParamB = D.ParamC = 0;
		D.ParamD = DropFrequency;
		break;
	case DRP_HalfWave:
		D.Depth = Clock;
		D.ParamD = DropFrequency;
		break;
	case DRP_SmallCircle:
	case DRP_LargeCircle:
	{
		D.Depth = DropDepth;
		D.ParamA = 0;
		INT F = DropFrequency;
		// The upper half of the frequency range turns the circle backwards, with 255 -
		// DropFrequency as its rate. F thus stays within 0..127 and the divisor below is at least
		// 1.
		if (DropFrequency > 127)
		{
			D.Type = DropType == DRP_SmallCircle ? DRP_SmallCircleBack : DRP_LargeCircleBack;
			F = 255 - DropFrequency;
		}
		// The angle step per tick, where 65536 is a full turn. Frequency 8 gives 65535 / 120 =
		// 546, about 120 ticks a turn. The largest step, 65535, still fits the two bytes ParamC
		// and ParamD.
		const DWORD Speed = 65535u / DWORD(128 - F);
		D.ParamC = BYTE(Speed & 255);
		D.ParamD = BYTE((Speed >> 8) & 255);
		D.ParamB = BYTE(((DWORD(TickCount) * Speed + DWORD(DropPhase) * 256u) >> 8) & 255);
		break;
	}
	case DRP_LineX:
	case DRP_LineY:
	case DRP_LineDownLeft:
	case DRP_LineDownRight:
	case DRP_Raindrops:
	case DRP_Square:
		D.Depth = DropDepth;
		D.ParamD = DropSize;
		break;
	case DRP_WaveLineX:
	case DRP_WaveLineY:
	case DRP_WaveLineDownLeft:
	case DRP_WaveLineDownRight:
		D.Depth = Clock;
		D.ParamC = DropFrequency;
		D.ParamD = DropSize;
		break;
	case DRP_Ticker:
		D.Depth = DropDepth;
		D.ParamA = Clock;
		D.ParamD = BYTE(DropFrequency / 4);
		break;
	case DRP_RandomTicker:
		D.Depth = DropDepth;
		D.ParamA = WaterRand();
		D.ParamD = BYTE(DropFrequency / 4);
		break;
	default:
		break;
	}
	unguard;
}

void UWaterTexture::DeleteDrops(INT X, INT Y, INT Radius)
{
	DropCount = std::clamp(DropCount, 0, (INT)WATER_MAX_DROPS);
	// Distance is |dx| + |dy| in texels, so stored cells are doubled first. A drop in cell (18, 5)
	// counts as texel (36, 10); from (40, 16) that is 4 + 6 = 10, within a radius of 12.
	for (INT i = 0; i < DropCount; i++)
		if (std::abs(X - 2 * INT(Drops[i].X)) + std::abs(Y - 2 * INT(Drops[i].Y)) <= Radius)
			Drops[i] = Drops[--DropCount];
}

void UWaterTexture::WaterRedrawDrops()
{
	guardSlow(UWaterTexture::WaterRedrawDrops);
	// Counted before the lattice test, so the clock that new drops take their phase from runs on
	// even when nothing can be drawn.
	TickCount++;
	if (!LatticeReady())
		return;
	DropCount = std::clamp(DropCount, 0, (INT)WATER_MAX_DROPS);
	const INT Half = USize / 2;
	const INT XMask = (UMask >> 1) & 255, YMask = (VMask >> 1) & 255;
	BYTE* H = WaveState;
	// Cells wrap at the edges, so a line or circle leaving one side comes back on the other. In a
	// texture 64 wide, cell (5, 2) is byte 2 * 64 + 5 = 133 on the even sublattice and 165 on the
	// odd one.
	auto Even = [&](INT X, INT Y) -> BYTE& { return H[(Y & YMask) * USize + (X & XMask)]; };
	auto Odd = [&](INT X, INT Y) -> BYTE& { return H[(Y & YMask) * USize + Half + (X & XMask)]; };
	// Writes both sublattices, because only one is updated per step and the other would keep its
	// old height.
	auto Set = [&](INT X, INT Y, BYTE V)
	{
		Even(X, Y) = V;
		Odd(X, Y) = V;
	};
	// Sets the two sublattices to opposite heights, a sharp kick: 255 on one and 0 on the other.
	auto Pulse = [&](INT X, INT Y, BYTE V)
	{
		Even(X, Y) = V;
		Odd(X, Y) = BYTE(255 - V);
	};
	auto Line = [&](const FWaterDrop& D, INT Kind, BYTE V)
	{
		// Inclusive at the end: ParamD 30 draws 16 cells, while the square below covers 15 by 15.
		for (INT i = 0; i <= D.ParamD / 2; i++)
			switch (Kind)
			{
			case DRP_LineX:
				Set(D.X + i, D.Y, V);
				break;
			case DRP_LineY:
				Set(D.X, D.Y + i, V);
				break;
			case DRP_LineDownLeft:
				Set(D.X - i, D.Y + i, V);
				break;
			default:
				Set(D.X + i, D.Y + i, V);
				break;
			}
	};
	auto Circle = [&](const FWaterDrop& D, INT Shift)
	{
		// The second lookup is a quarter turn ahead, which makes the two a circle. Shift 4 gives
		// offsets 0..15 and shift 3 gives 0..31, so D.X and D.Y are the corner of the circle's box
		// and not its centre.
		Set(D.X + (PhaseTable[D.ParamB] >> Shift), D.Y + (PhaseTable[BYTE(D.ParamB + 64)] >> Shift), D.Depth);
	};
	for (INT i = 0; i < DropCount; i++)
	{
		FWaterDrop& D = Drops[i];
		switch (D.Type)
		{
		case DRP_Fixed:
			Set(D.X, D.Y, D.ParamD);
			break;
		case DRP_Wave:
			D.Depth = BYTE(D.Depth + D.ParamD);
			Set(D.X, D.Y, PhaseTable[D.Depth]);
			break;
		case DRP_HalfWave:
			D.Depth = BYTE(D.Depth + D.ParamD);
			// Half the swing around rest: 0..255 becomes 64..191.
			Set(D.X, D.Y, BYTE(PhaseTable[D.Depth] / 2 + 64));
			break;
		case DRP_Crest:
		{
			D.Depth = BYTE(D.Depth + D.ParamD);
			const BYTE V = PhaseTable[D.Depth];
			// Cuts off the troughs, so the drop only pushes the surface up from rest.
			Set(D.X, D.Y, V >= 128 ? V : 128);
			break;
		}
		case DRP_Wanderer:
		{
			const INT CX = D.X, CY = D.Y;
			// The difference of two values in 0..3 is a step of -3..3 centred on 0. Each byte is
			// drawn in its own statement, which fixes the order in which the random bytes are
			// used. The heights go to the cell the drop is leaving.
			const INT A = WaterRand() & 3;
			const INT B = WaterRand() & 3;
			D.X = BYTE((D.X - A + B) & XMask);
			const INT C = WaterRand() & 3;
			const INT E = WaterRand() & 3;
			D.Y = BYTE((D.Y - C + E) & YMask);
			Even(CX, CY) = 185;
			Odd(CX, CY) = 71;
			break;
		}
		case DRP_Noise:
			Even(D.X, D.Y) = WaterRand();
			Odd(D.X, D.Y) = WaterRand();
			break;
		case DRP_SmallCircle:
		case DRP_LargeCircle:
		case DRP_SmallCircleBack:
		case DRP_LargeCircleBack:
		{
			// Angle and step are 16-bit values split over two bytes each. From ParamB 2 and ParamA
			// 0, a step of 546 gives 512 + 546 = 1058, stored as 4 and 34. Storing only two bytes
			// wraps the angle at a full turn in either direction.
			const DWORD Angle = (DWORD(D.ParamB) << 8) | D.ParamA;
			const DWORD Speed = (DWORD(D.ParamD) << 8) | D.ParamC;
			const DWORD Next = (D.Type == DRP_SmallCircle || D.Type == DRP_LargeCircle) ? Angle + Speed : Angle - Speed;
			D.ParamA = BYTE(Next);
			D.ParamB = BYTE(Next >> 8);
			Circle(D, (D.Type == DRP_SmallCircle || D.Type == DRP_SmallCircleBack) ? 4 : 3);
			break;
		}
		case DRP_LineX:
		case DRP_LineY:
		case DRP_LineDownLeft:
		case DRP_LineDownRight:
			Line(D, D.Type, D.Depth);
			break;
		case DRP_WaveLineX:
		case DRP_WaveLineY:
		case DRP_WaveLineDownLeft:
		case DRP_WaveLineDownRight:
			D.Depth = BYTE(D.Depth + D.ParamC);
			// Maps a wave line to the plain line of the same direction, which relies on both
			// groups standing in the same order in the enumeration.
			Line(D, D.Type - (DRP_WaveLineX - DRP_LineX), PhaseTable[D.Depth]);
			break;
		case DRP_Raindrops:
			// One byte value in 16 lets a raindrop fall this tick. The offsets scale a random byte
			// by ParamD: for 30 the largest is 255 * 30 >> 8 = 29 cells.
			if ((WaterRand() & 15) == 0)
			{
				const INT DY = WaterRand() * D.ParamD >> 8;
				const INT DX = WaterRand() * D.ParamD >> 8;
				Pulse(D.X + DX, D.Y + DY, D.Depth);
			}
			break;
		case DRP_Square:
			for (INT r = 0; r < D.ParamD / 2; r++)
				for (INT c = 0; c < D.ParamD / 2; c++)
					Set(D.X + c, D.Y + r, D.Depth);
			break;
		case DRP_Ticker:
			D.ParamA = BYTE(D.ParamA + D.ParamD);
			// True when the counter has just wrapped. With a step of 2, 255 becomes 1 and pulses
			// once, while 254 becomes 0 and then 2, which pulses on two ticks in a row.
			if (D.ParamA <= D.ParamD)
				Pulse(D.X, D.Y, D.Depth);
			break;
		case DRP_RandomTicker:
			D.ParamA = BYTE(D.ParamA + D.ParamD);
			if (D.ParamA <= D.ParamD)
			{
				// Restarting from a random count makes the wait until the next pulse irregular.
				D.ParamA = WaterRand();
				Pulse(D.X, D.Y, D.Depth);
			}
			break;
		default:
			break;
		}
	}
	unguardSlow;
}

void UWaterTexture::WaterPaint(INT X, INT Y, DWORD Buttons)
{
	const INT Left = (Buttons & 1) ? 1 : 0;
	// Lines and squares are not painted by dragging; from the mouse they are placed through Click.
	// The range test needs the line types to be contiguous in the enumeration.
	const UBOOL Lined = (DropType >= DRP_LineX && DropType <= DRP_WaveLineDownRight) || DropType == DRP_Square;
	// Adds a drop only if the pointer moved or the button was just pressed, so holding it still
	// does not pile up drops.
	if (!Lined && Left && (X != LastMouseX || Y != LastMouseY || Left != LastLeftButton))
		AddDrop(X, Y);
	if (Buttons & 2)
		DeleteDrops(X, Y, 12);
	LastMouseX = X;
	LastMouseY = Y;
	LastLeftButton = Left;
}

void UWaterTexture::MousePosition(DWORD Buttons, FLOAT U, FLOAT V)
{
	WaterPaint(appFloor(U + 0.5f), appFloor(V + 0.5f), Buttons);
}

void UWaterTexture::Click(DWORD Buttons, FLOAT U, FLOAT V)
{
	if (Buttons & 1)
		AddDrop(appTrunc(U), appTrunc(V));
	if (Buttons & 2)
		DeleteDrops(appTrunc(U), appTrunc(V), 12);
}

/*-----------------------------------------------------------------------------
    The lattice step.
-----------------------------------------------------------------------------*/

namespace
{
// One lattice step over H (USize x VSize / 2 heights) and the texels T: the
// updated sublattice reads only the other one and its own old value; the
// texels come from the sublattice that was not updated, through S[k] of
// height differences (or, for the fluid, sums).
template <bool Sum>
void StepHeights(BYTE* H, BYTE* T, const BYTE* StepTable, const BYTE* S, INT USize, INT VSize, INT Odd)
{
	const INT UMask = USize - 1, VMask = VSize - 1;
	const INT Half = USize / 2, Rows = VSize / 2;
	// Sites have X and Y both even or both odd, so the parity of Y picks the half row and the
	// lowest bit of X can be dropped.
	auto Height = [&](INT X, INT Y) -> INT
	{
		X &= UMask;
		Y &= VMask;
		return H[(Y >> 1) * USize + (Y & 1) * Half + (X >> 1)];
	};
	for (INT j = 0; j < Rows; j++)
		for (INT c = 0; c < Half; c++)
		{
			const INT X = 2 * c + Odd, Y = 2 * j + Odd;
			BYTE& Site = H[j * USize + Odd * Half + c];
			// The diagonal neighbours have the opposite parity and so lie on the other sublattice,
			// which is why the update can be done in place and in any order.
			const INT Neighbours =
			    Height(X - 1, Y - 1) + Height(X + 1, Y - 1) + Height(X - 1, Y + 1) + Height(X + 1, Y + 1);
			// The index runs from 512 + 0 - 510 = 2 to 512 + 1020 - 0 = 1532, inside the 1536
			// entries. Raising one neighbour of a resting site to 255 gives 512 + 639 - 256 = 895,
			// and so 447 - 256 = 191.
			Site = StepTable[512 + Neighbours - 2 * INT(Site)];
		}
	// Needs X and Y of opposite parity, as in the calls below; X + 1 and X - 3 then fall on the
	// sublattice that was not updated.
	auto D = [&](INT X, INT Y) -> INT
	{
		if constexpr (Sum)
			return Height(X + 1, Y) + Height(X - 3, Y);
		else
			return Height(X + 1, Y) - Height(X - 3, Y);
	};
	for (INT j = 0; j < Rows; j++)
	{
		const INT Y = 2 * j + Odd;
		BYTE* Row = T + (Y & VMask) * USize;
		BYTE* Above = T + ((Y - 1) & VMask) * USize;
		for (INT c = 0; c < Half; c++)
		{
			const INT X = 2 * c + Odd;
			const INT Below = D(X, Y + 1), Up = D(X, Y - 1);
			const INT BelowLeft = D(X - 2, Y + 1), UpLeft = D(X - 2, Y - 1);
			const INT XL = (X - 1) & UMask;
			// Each site fills a 2x2 block of texels, blending the nearby values with a total
			// weight of 2. Differences therefore index S from -510 to 510 and sums from 0 to 1020.
			Row[X & UMask] = S[2 * Below];
			Above[X & UMask] = S[Up + Below];
			Row[XL] = S[BelowLeft + Below];
			Above[XL] = S[(UpLeft + Up + BelowLeft + Below) / 2];
		}
	}
}
} // namespace

void UWaterTexture::StepLattice(UBOOL Sum)
{
	guardSlow(UWaterTexture::StepLattice);
	BYTE* T = Bitmap();
	if (!T || !LatticeReady())
		return;
	// Only the lowest bit counts, so the byte may wrap from 255 to 0 without upsetting the
	// alternation.
	PhaseToggle = BYTE(PhaseToggle + 1);
	const INT Odd = PhaseToggle & 1;
	if (Sum)
		StepHeights<true>(WaveState, T, StepTable, ShadeTable, USize, VSize, Odd);
	else
		StepHeights<false>(WaveState, T, StepTable, ShadeTable + 512, USize, VSize, Odd);
	bRealtimeChanged = 1;
	unguardSlow;
}

void UWaterTexture::CalculateWater()
{
	StepLattice(0);
}

/*-----------------------------------------------------------------------------
    The wave and fluid textures.
-----------------------------------------------------------------------------*/

void UWaveTexture::Init(INT InUSize, INT InVSize)
{
	guard(UWaveTexture::Init);
	// The layout is checked before any field is written, since a native write at a wrong offset
	// would damage other script members.
	if (!CheckScriptMember(TEXT("WaveTexture"), TEXT("BumpMapAngle"), appFractalMemberOffset<UWaveTexture>(TEXT("BumpMapAngle"))))
		return;
	UWaterTexture::Init(InUSize, InVSize);
	if (IsRefused())
		return;
	BumpLightLevel = 50;
	BumpMapAngle = 170;
	HighlightRange = 180;
	HighlightSize = 32;
	MakePalette(&BlackRamp, 1);
	unguard;
}

void UWaveTexture::PostLoad()
{
	guard(UWaveTexture::PostLoad);
	UWaterTexture::PostLoad();
	RehomePalette();
	SetWaveLight();
	unguard;
}

void UWaveTexture::ConstantTimeTick()
{
	if (!CanAnimate() || USize <= 7 || VSize <= 7)
		return;
	// Drops come first, so that the step below already spreads their heights in this tick.
	WaterRedrawDrops();
	CalculateWater();
}

void UFluidTexture::Init(INT InUSize, INT InVSize)
{
	guard(UFluidTexture::Init);
	if (!CheckScriptMember(TEXT("WaveTexture"), TEXT("BumpMapAngle"), appFractalMemberOffset<UWaveTexture>(TEXT("BumpMapAngle"))))
		return;
	UWaterTexture::Init(InUSize, InVSize);
	if (IsRefused())
		return;
	MakePalette(&BlackRamp, 1);
	// Sums reach 1020, which maps to 255. Water at rest gives 2 * (128 + 128) = 512 and so the
	// middle shade, 128.
	for (INT i = 0; i < 1024; i++)
		ShadeTable[i] = BYTE(i / 4);
	unguard;
}

void UFluidTexture::PostLoad()
{
	guard(UFluidTexture::PostLoad);
	UWaterTexture::PostLoad();
	RehomePalette();
	// Built again on each load, so the shades do not depend on what the table held before.
	for (INT i = 0; i < 1024; i++)
		ShadeTable[i] = BYTE(i / 4);
	unguard;
}

void UFluidTexture::CalculateFluid()
{
	StepLattice(1);
}

void UFluidTexture::ConstantTimeTick()
{
	if (!CanAnimate() || USize <= 7 || VSize <= 7)
		return;
	WaterRedrawDrops();
	CalculateFluid();
}

/*-----------------------------------------------------------------------------
    The wet texture.
-----------------------------------------------------------------------------*/

UWetTexture::UWetTexture()
{
	PriorSource = nullptr;
	SourceCopy = nullptr;
}

void UWetTexture::FreeSourceCopy()
{
	FreeSizedBlock(SourceCopy);
}

void UWetTexture::Destroy()
{
	FreeSourceCopy();
	Super::Destroy();
}

void UWetTexture::Init(INT InUSize, INT InVSize)
{
	guard(UWetTexture::Init);
	UWaterTexture::Init(InUSize, InVSize);
	if (IsRefused())
		return;
	MakePalette(&GreyRamp, 1);
	unguard;
}

void UWetTexture::SetRefractionTable()
{
	for (INT i = 0; i < 1024; i++)
	{
		// Turns a height difference into a sideways shift scaled by WaveStrength. Strength 128
		// gives 89 * 128 / 512 = 22 for entry 600. A difference of 0 is entry 512 and gives 0.25,
		// cut to 0, so still water shows the picture unmoved. Negative shifts are stored as their
		// byte pattern, -3 as 253.
		const FLOAT V = FLOAT(i - 511) * FLOAT(WaveStrength) / 512.f;
		ShadeTable[i] = BYTE(SBYTE(std::clamp(appTrunc(V), -128, 127)));
	}
}

void UWetTexture::PostLoad()
{
	guard(UWetTexture::PostLoad);
	UWaterTexture::PostLoad();
	if (SourceTexture)
	{
		UTexture* Source = SourceTexture;
		const UBOOL Whole = appFractalSourceTexels(Source) != nullptr;
		if (!Whole)
		{
			GLog->Logf(NAME_Warning, TEXT("%s: source %s is not P8 or its first mip holds fewer than %ix%i bytes; dropped"),
			           *GetFullName(), *Source->GetFullName(), Source->USize, Source->VSize);
			SourceTexture = nullptr;
			FreeSourceCopy();
		}
		else if (Source->UBits == UBits && Source->VBits == VBits && Source->USize == USize && Source->VSize == VSize)
			FreeSourceCopy();
		else if (Source->USize > USize || Source->VSize > VSize || Source->UBits > UBits || Source->VBits > VBits)
		{
			GLog->Logf(NAME_Warning, TEXT("%s: source %s (%ix%i) is larger than the texture (%ix%i); dropped"),
			           *GetFullName(), *Source->GetFullName(), Source->USize, Source->VSize, USize, VSize);
			SourceTexture = nullptr;
			FreeSourceCopy();
		}
		else if (!IsRefused())
		{
			const BYTE* P = appFractalSourceTexels(Source);
			const INT DU = UBits - Source->UBits, DV = VBits - Source->VBits;
			// The old copy may have another size, and assigning over the pointer would leak it.
			FreeSourceCopy();
			SourceCopy = AllocSizedBlock(SIZE_T(USize) * VSize, TEXT("WetSourceCopy"));
			for (INT y = 0; y < VSize; y++)
				for (INT x = 0; x < USize; x++)
					SourceCopy[x + y * USize] = P[(x >> DU) + ((y >> DV) << Source->UBits)];
		}
	}
	if (SourceTexture && SourceTexture != PriorSource)
		Palette = SourceTexture->Palette;
	// Picture uses the stretched copy only while SourceTexture equals this, so it must be set
	// after the copy is made.
	PriorSource = SourceTexture;
	if (WaveStrength != TableStrength)
		SetRefractionTable();
	TableStrength = WaveStrength;
	unguard;
}

const BYTE* UWetTexture::Picture()
{
	if (!SourceTexture)
		return nullptr;
	// A copy belongs to the source it was made from; if SourceTexture has changed since PostLoad,
	// the copy is passed over.
	if (SourceCopy && SourceTexture == PriorSource)
		return SizedBlockBytes(SourceCopy) == SQWORD(USize) * VSize ? SourceCopy : nullptr;
	// The source as it stands (it may have been changed by script): the
	// same size as this texture, whole.
	if (SourceTexture->USize != USize || SourceTexture->VSize != VSize)
		return nullptr;
	return appFractalSourceTexels(SourceTexture);
}

// Replaces each shift in the bitmap by the picture texel it points to. It works in place because a
// texel reads only its own shift. At width 256 a byte of 253 in column 10 gives 263 & 255 = 7,
// three to the left. Run it once per step: a second pass would take picture texels for shifts.
void UWetTexture::ApplyWetTexture()
{
	guardSlow(UWetTexture::ApplyWetTexture);
	BYTE* T = Bitmap();
	const BYTE* P = T ? Picture() : nullptr;
	if (!P)
		return;
	const INT Mask = USize - 1;
	for (INT y = 0; y < VSize; y++)
	{
		BYTE* Row = T + y * USize;
		const BYTE* Src = P + y * USize;
		for (INT x = 0; x < USize; x++)
			Row[x] = Src[(x + Row[x]) & Mask];
	}
	bRealtimeChanged = 1;
	unguardSlow;
}

void UWetTexture::ConstantTimeTick()
{
	if (!CanAnimate() || USize <= 7 || VSize <= 7 || !SourceTexture)
		return;
	// The order is fixed: drops set heights, the step writes shifts into the bitmap, and the last
	// call turns them into the picture.
	WaterRedrawDrops();
	CalculateWater();
	ApplyWetTexture();
}
