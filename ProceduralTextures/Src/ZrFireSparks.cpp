// The spark kinds of the fire texture: placing a spark (AddSpark and its
// setups, the oscillators' copies, bolt pairing), the pass before the
// automaton (RedrawSparks) with the movers and the bolts' drawing, and the
// stamp pass after it.
#include "ZrProceduralTextures.h"

namespace
{
// Places sparks and advances them once per tick. AddSpark packs the texture's settings into a
// spark's four parameter bytes, whose meaning depends on its type; StepSpark reads them back,
// draws, moves, and lets source kinds append short-lived children to the same pool. RedrawSparks
// drives this before the automaton and fills the slot of each dead spark with the last live one,
// so pool order is not fixed. PostDrawSparks runs after the automaton and handles stamps only.
// Bolts are built by several calls: PairBolt opens and aims them, CloseSpark ends the aiming.
inline BYTE FireRand()
{
	return UFractalTexture::FractalRand();
}
inline SBYTE Signed(BYTE B)
{
	return SBYTE(B);
}
// A bolt's length code: the magnitude with bit 0 replaced by the direction
// (set: negative). Crackles code 0 as 1.
inline BYTE LengthCode(INT V, UBOOL ZeroIsOne)
{
	// -6 becomes 7 and 5 becomes 4. DrawFlashRamp uses the whole code as the length, so a code may
	// differ from the true distance by one.
	if (V < 0)
		return BYTE((-V) | 1);
	if (V == 0 && ZeroIsOne)
		return 1;
	return BYTE(V & ~1);
}
} // namespace

/*-----------------------------------------------------------------------------
    Placing sparks.
-----------------------------------------------------------------------------*/

FSpark& UFireTexture::AddChild(BYTE Kind)
{
	// There is no check for space here; StepSpark asks Room() before each call. Only the type is
	// set, so fields the caller leaves alone keep what the slot held before.
	FSpark& S = Sparks(SparkCount++);
	S.Type = Kind;
	return S;
}

void UFireTexture::SetupOscillator(INT Index, INT X, INT Y)
{
	FSpark& S = Sparks(Index);
	// The phase follows the tick count, so oscillators placed at different ticks start at
	// different points of the cycle, as if they had been running all along.
	S.ParamA = BYTE(DWORD(SparkFrequency) * DWORD(TickCount) + SparkPhase);
	S.ParamB = SparkSize;
	S.ParamD = BYTE(SparkHorizSpeed - 128);
	// With symmetry on, the swing stays centred on AnchorX + SparkSize / 2. For anchor 40 and size
	// 20, C is 100: X = 45 swings over a width of 10, while X = 60 is mirrored to start at 40 with
	// width 20 and the opposite direction.
	if (SymmetryMode != 0 && AnchorX != 0)
	{
		const INT C = 2 * INT(AnchorX) + SparkSize;
		if (2 * X <= C)
			S.ParamB = BYTE(C - 2 * X);
		else
		{
			S.X = BYTE(C - X);
			S.ParamB = BYTE(2 * X - C);
			S.ParamD = BYTE(-INT(S.ParamD));
		}
	}
	// Taken by value after the mirroring, so the copies share the adjusted start, width and speed
	// and differ only in phase.
	const FSpark First = S;
	auto Copy = [&](INT Offset)
	{
		FSpark& K = Sparks(SparkCount++);
		K.Type = First.Type;
		K.X = First.X;
		K.Y = BYTE(Y);
		K.Heat = SparkHeat;
		K.ParamA = BYTE(First.ParamA + Offset);
		K.ParamB = First.ParamB;
		K.ParamD = First.ParamD;
	};
	// The copies are spaced evenly over the 256 phases: half a cycle for two, about a third for
	// three, a quarter for four. They are added all together or not at all, so a nearly full pool
	// leaves a single oscillator.
	if (SymmetryMode == 2 && Room())
		Copy(-128);
	else if (SymmetryMode == 3 && SparkCount + 2 <= MaxSparks && SparkCount + 2 <= Sparks.Num())
	{
		Copy(85);
		Copy(170);
	}
	else if (SymmetryMode == 4 && SparkCount + 3 <= MaxSparks && SparkCount + 3 <= Sparks.Num())
	{
		Copy(64);
		Copy(128);
		Copy(192);
	}
}

void UFireTexture::PairBolt(INT Index, INT X, INT Y)
{
	const BYTE Kind = Sparks(Index).Type;
	// ParamD == 0 marks a bolt still being aimed. Finding one means the new spark is only its
	// latest end point.
	for (INT i = Index - 1; i >= 0; i--)
	{
		FSpark& Open = Sparks(i);
		if (Open.Type != Kind || Open.ParamD != 0)
			continue;
		// Drops the spark AddSpark has just appended; this works because Index is the last live
		// slot.
		SparkCount--;
		Open.X = BYTE(LightPinX);
		Open.Y = BYTE(LightPinY);
		// Or-ing in 3 keeps the heat above 0, since StepSpark takes a heat of 0 as a bolt not yet
		// aimed.
		Open.Heat = BYTE(SparkHeat | 3);
		// The end is stored as length codes from the pin: pin (10,10) and end (30,4) give 20 for
		// X, and -6 coded as 7 for Y. ParamD stays 0, so further dragging aims the same bolt
		// again.
		Open.ParamA = LengthCode(X - INT(Open.X), 0);
		Open.ParamB = LengthCode(Y - INT(Open.Y), 0);
		if (Open.ParamA == 0 && Open.ParamB == 0)
			Open.Heat = 0;
		return;
	}
	FSpark& S = Sparks(Index);
	S.ParamD = 0;
	S.Heat = 0;
	// First point of a new bolt: it stays dark and the pin remembers where it starts until the
	// next call gives an end.
	LightPinX = X;
	LightPinY = Y;
}

void UFireTexture::AddSpark(INT X, INT Y)
{
	guard(UFireTexture::AddSpark);
	// Positions are stored in bytes, so on a texture wider or taller than 256 texels nothing can
	// be placed beyond 255.
	if (X < 0 || X >= USize || Y < 0 || Y >= VSize || X > 255 || Y > 255)
		return;
	SparkCount = std::clamp(SparkCount, 0, Sparks.Num());
	if (!Room())
		return;
	const INT Index = SparkCount++;
	FSpark& S = Sparks(Index);
	S.Type = SparkType;
	S.X = BYTE(X);
	S.Y = BYTE(Y);
	S.Heat = SparkHeat;
	switch (SparkType)
	{
	case SPK_Scatter:
		S.ParamA = SparkSize;
		S.ParamB = SparkAuxSize;
		break;
	case SPK_Throb:
		// GlobalPhase advances by SparkFrequency on each redraw, as running throb sparks do, so
		// while that setting is unchanged a new one joins in step. AddPhase then shifts each
		// further spark by SparkPhase, which makes a painted line ripple.
		S.Heat = BYTE(AddPhase + GlobalPhase);
		AddPhase = BYTE(AddPhase + SparkPhase);
		S.ParamD = SparkFrequency;
		break;
	case SPK_Blink:
		S.Heat = FireRand();
		// The spark shows only while its running heat is above this: a SparkHeat of 200 gives 55,
		// so it is dark for values 0 to 55.
		S.ParamC = BYTE(255 - SparkHeat);
		S.ParamD = SparkFrequency;
		break;
	case SPK_ArcRight:
	case SPK_ArcLeft:
	case SPK_Swarm:
	case SPK_Wriggle:
		S.ParamC = SparkSize;
		break;
	case SPK_SwingX:
	case SPK_HalfSwingX:
		SetupOscillator(Index, X, Y);
		break;
	case SPK_Orbit:
		// An orbit keeps its radius in Heat; its brightness comes from LightPhaseTable instead.
		S.Heat = SparkSize;
		S.ParamA = SparkPhase;
		S.ParamB = SparkFrequency;
		S.ParamC = BYTE(SparkHorizSpeed - 128);
		S.ParamD = BYTE(SparkVertSpeed - 128);
		// A zero speed on one axis selects the kind that moves on the other alone. If both are
		// zero the second test wins and the type is SPK_OrbitX.
		if (S.ParamC == 0)
			S.Type = SPK_OrbitY;
		if (S.ParamD == 0)
			S.Type = SPK_OrbitX;
		break;
	case SPK_SwingY:
		S.ParamA = BYTE(DWORD(SparkFrequency) * DWORD(TickCount) + SparkPhase);
		S.ParamB = SparkSize;
		S.ParamD = BYTE(SparkHorizSpeed - 128);
		break;
	case SPK_Stream:
	case SPK_FallingStream:
		S.ParamA = BYTE(SparkHorizSpeed - 128);
		S.ParamB = BYTE(127 - SparkVertSpeed);
		// Heat lost per tick by each child, so a larger size means a longer life: size 96 gives
		// 255 / 97 = 2, and a rising child of heat 255 is drawn 126 times.
		S.ParamD = BYTE(255 / (SparkSize + 1));
		break;
	case SPK_Whirl:
		S.ParamA = 128;
		S.ParamB = SparkSize;
		S.ParamC = 128;
		S.ParamD = BYTE(255 - SparkArea);
		break;
	case SPK_AreaSparkle:
		S.ParamC = SparkArea;
		break;
	case SPK_AreaGlow:
		S.ParamC = SparkArea;
		[[fallthrough]];
	case SPK_JitterGlow:
		S.ParamA = BYTE(SparkHorizSpeed - 128);
		S.ParamB = BYTE(127 - SparkVertSpeed);
		// The value at which a child starts its climb; it dies above 249, gaining 4 a tick. Size
		// 96 starts at 159 and gives 22 draws.
		S.ParamD = BYTE(255 - SparkSize);
		break;
	case SPK_Stamp:
		S.ParamA = SparkHeat;
		bStampSparks = 1;
		break;
	case SPK_Bolt:
	case SPK_FadingBolt:
		PairBolt(Index, X, Y);
		break;
	case SPK_Crackle:
		// The minimum of 8 keeps a small SparkSize from shrinking the flashes to almost nothing.
		S.ParamC = std::max<BYTE>(SparkSize, 8);
		S.ParamD = 96;
		break;
	case SPK_Pinwheel:
		S.ParamA = SparkPhase;
		S.ParamB = SparkSize;
		S.ParamC = SparkFrequency;
		S.ParamD = BYTE(255 - SparkArea);
		break;
	case SPK_Ribbon:
		S.ParamA = SparkPhase;
		S.ParamB = 128;
		S.ParamC = 128;
		S.ParamD = SparkFrequency;
		break;
	default:
		break;
	}
	unguard;
}

void UFireTexture::CloseSpark(INT, INT)
{
	SparkCount = std::clamp(SparkCount, 0, Sparks.Num());
	for (INT i = SparkCount - 1; i >= 0; i--)
	{
		FSpark& S = Sparks(i);
		if ((S.Type == SPK_Bolt || S.Type == SPK_FadingBolt) && S.ParamD == 0)
		{
			// Must not be 0, or the bolt would still count as open and the next one painted would
			// aim it again. From here on the value sets how rarely the bolt flashes.
			S.ParamD = SparkFrequency ? SparkFrequency : 1;
			return;
		}
	}
}

/*-----------------------------------------------------------------------------
    Movers.
-----------------------------------------------------------------------------*/

void UFireTexture::MoveSparkXY(FSpark& S, SBYTE DX, SBYTE DY)
{
	// Speed is a chance of moving one texel, in 128ths: 64 moves on about half the ticks, -32
	// moves back on about a quarter. The masks wrap the spark at the edges.
	const INT RX = FireRand() & 127;
	if (DX < 0 ? RX < -INT(DX) : RX < INT(DX))
		S.X = BYTE((S.X + (DX < 0 ? -1 : 1)) & UMask);
	const INT RY = FireRand() & 127;
	if (DY < 0 ? RY < -INT(DY) : RY < INT(DY))
		S.Y = BYTE((S.Y + (DY < 0 ? -1 : 1)) & VMask);
}

void UFireTexture::MoveSpark(FSpark& S)
{
	MoveSparkXY(S, Signed(S.ParamA), Signed(S.ParamB));
}

void UFireTexture::MoveSparkAngle(FSpark& S, BYTE Angle)
{
	MoveSparkXY(S, SBYTE(INT(PhaseTable[Angle]) - 127), SBYTE(INT(PhaseTable[BYTE(Angle + 64)]) - 127));
}

void UFireTexture::Hop(FSpark& S)
{
	// On each axis about one tick in sixteen shifts the source by -7 to 8 texels.
	if ((FireRand() & 15) == 15)
		S.X = BYTE((S.X + (FireRand() & 15) - 7) & UMask);
	if ((FireRand() & 15) == 15)
		S.Y = BYTE((S.Y + (FireRand() & 15) - 7) & VMask);
}

void UFireTexture::Jitter(FSpark& S)
{
	// The difference of two draws from 0 to 7 lies between -7 and 7 and favours 0, so the source
	// trembles without drifting to one side.
	const INT A = FireRand() & 7;
	const INT B = FireRand() & 7;
	S.X = BYTE((S.X + A - B) & UMask);
	const INT C = FireRand() & 7;
	const INT D = FireRand() & 7;
	S.Y = BYTE((S.Y + C - D) & VMask);
}

/*-----------------------------------------------------------------------------
    Bolts.
-----------------------------------------------------------------------------*/

void UFireTexture::DrawFlashRamp(FLineSeg Seg, BYTE Heat1, BYTE Heat2)
{
	BYTE* T = Bitmap();
	if (!T)
		return;
	INT X = Seg.X, Y = Seg.Y, DX = Seg.DX, DY = Seg.DY;
	// When the longer axis runs backwards, the line is drawn from its other end: the start moves
	// there, the heats trade places and flipping bit 0 reverses both directions.
	if (((DY & 1) && 2 * DY >= DX) || ((DX & 1) && 2 * DY < DX))
	{
		X = (DX & 1) ? (X - DX) & 255 : (X + DX) & 255;
		Y = (DY & 1) ? (Y - DY) & 255 : (Y + DY) & 255;
		std::swap(Heat1, Heat2);
		DX ^= 1;
		DY ^= 1;
	}
	// Or-ing in 1 keeps N from being 0 as a divisor. N is at most 255, so the random steps fit the
	// array.
	const INT N = (DX >= DY ? DX : DY) | 1;
	BYTE Rand[256];
	INT Sum = 0;
	for (INT i = 0; i < N; i++)
	{
		Rand[i] = FireRand();
		Sum += Rand[i];
	}
	const INT SX = (DX & 1) ? -DX : DX, SY = (DY & 1) ? -DY : DY;
	const INT UX = (DX & 1) ? -1 : 1, UY = (DY & 1) ? -1 : 1;
	// Heat carries 23 fraction bits; 255 << 23 still fits a signed 32-bit integer.
	INT H = INT(Heat1) << 23;
	const INT DH = ((INT(Heat2) - INT(Heat1)) * (1 << 23)) / N;
	if (DX >= DY)
	{
		// Works in 64ths of a texel. Subtracting the average of the random steps makes the path
		// wander sideways yet finish near the intended end: all N steps add up to about SY * 64.
		const INT Step = (SY * 64 - Sum) / N;
		INT YF = Y * 64;
		for (INT i = 0; i < DX; i++)
		{
			YF += Rand[i] + Step;
			H += DH;
			T[(X & UMask) + ((YF >> 6) & VMask) * USize] = BYTE(H >> 23);
			X = (X + UX) & 255;
		}
	}
	else
	{
		const INT Step = (SX * 64 - Sum) / N;
		INT XF = X * 64;
		for (INT i = 0; i < DY; i++)
		{
			XF += Rand[i] + Step;
			H += DH;
			T[((XF >> 6) & UMask) + (Y & VMask) * USize] = BYTE(H >> 23);
			Y = (Y + UY) & 255;
		}
	}
}

/*-----------------------------------------------------------------------------
    The pass before the automaton.
-----------------------------------------------------------------------------*/

UBOOL UFireTexture::StepSpark(INT I, BYTE* T)
{
	// Returns 1 when the spark has died and its slot may be reused. Source kinds leave the switch
	// with 0 and stay until deleted; only children return 1.
	FSpark* S = &Sparks(I);
	// A child appended to the pool may not move the pool (it is never
	// reallocated while sparks step), so S stays valid.
	switch (S->Type)
	{
	case SPK_Noise:
		Draw(T, S->X, S->Y, FireRand());
		break;
	case SPK_Scatter:
	{
		const INT DX = FireRand() * S->ParamA / 256;
		const INT DY = FireRand() * S->ParamB / 256;
		Draw(T, S->X + DX, S->Y + DY, S->Heat);
		break;
	}
	case SPK_Throb:
		Draw(T, S->X, S->Y, S->Heat);
		S->Heat = BYTE(S->Heat + S->ParamD);
		break;
	case SPK_Blink:
		if (S->Heat > S->ParamC)
			Draw(T, S->X, S->Y, S->Heat);
		S->Heat = BYTE(S->Heat + S->ParamD);
		// A sum below the step means the byte wrapped: 250 + 16 becomes 10. The next cycle then
		// starts at a random point, which keeps the blinking irregular.
		if (S->Heat < S->ParamD)
			S->Heat = FireRand();
		break;
	case SPK_Burst:
		if (Room() && FireRand() < 128)
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_BurstSpark);
			C.Heat = P.Heat;
			C.X = P.X;
			C.Y = P.Y;
			C.ParamA = FireRand();
			C.ParamB = FireRand();
			C.ParamC = P.ParamC;
			C.ParamD = P.ParamD;
		}
		break;
	case SPK_Rise:
		if (Room() && FireRand() < 128)
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_RiseSpark);
			C.Heat = P.Heat;
			C.X = P.X;
			C.Y = P.Y;
			C.ParamA = BYTE((FireRand() & 127) - 63);
			C.ParamB = BYTE(-127);
			C.ParamD = 2;
		}
		break;
	case SPK_Dribble:
		if (Room() && FireRand() <= 63)
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_ArcSpark);
			C.Heat = P.Heat;
			C.X = P.X;
			C.Y = P.Y;
			C.ParamA = BYTE((FireRand() & 127) - 63);
			C.ParamB = 0;
			C.ParamC = 50;
		}
		break;
	case SPK_ArcRight:
	case SPK_ArcLeft:
		if (Room() && FireRand() <= 63)
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_ArcSpark);
			C.Heat = P.Heat;
			C.X = P.X;
			C.Y = P.Y;
			// Rightward speeds run from 63 to 126. The byte values 128 to 191 read as -128 to -65,
			// hence leftward.
			C.ParamA = P.Type == SPK_ArcRight ? BYTE(63 + (FireRand() & 63)) : BYTE(128 + (FireRand() & 63));
			// The child first climbs, but gains 3 downward each tick: after ten ticks -29 has
			// become 1 and it begins to fall.
			C.ParamB = BYTE(-29);
			C.ParamC = P.ParamC;
		}
		break;
	case SPK_SwingX:
	case SPK_HalfSwingX:
		// The half swing is drawn only for phases 192 to 255 and 0 to 63, so one direction of the
		// movement stays invisible.
		if (S->Type == SPK_SwingX || BYTE(S->ParamA + 64) <= 127)
			Draw(T, ((S->X + PhaseTable[S->ParamA] * S->ParamB / 256) & 255), S->Y,
			     BYTE(std::min(255, PhaseTable[BYTE(S->ParamA + 64)] + S->Heat)));
		S->ParamA = BYTE(S->ParamA + S->ParamD);
		break;
	case SPK_Orbit:
		Draw(T, (S->X + PhaseTable[S->ParamA] * S->Heat / 256) & 255,
		     (S->Y + PhaseTable[S->ParamB] * S->Heat / 256) & 255, LightPhaseTable[BYTE(S->ParamA + 64)]);
		S->ParamA = BYTE(S->ParamA + S->ParamC);
		S->ParamB = BYTE(S->ParamB + S->ParamD);
		break;
	case SPK_SwingY:
		Draw(T, S->X, (S->Y + PhaseTable[S->ParamA] * S->ParamB / 256) & 255,
		     BYTE(std::min(255, PhaseTable[BYTE(S->ParamA + 64)] + S->Heat)));
		S->ParamA = BYTE(S->ParamA + S->ParamD);
		break;
	case SPK_Stream:
	case SPK_FallingStream:
		if (Room() && FireRand() <= 63)
		{
			const FSpark P = *S;
			FSpark& C = AddChild(P.Type == SPK_Stream ? SPK_RiseSpark : SPK_FallSpark);
			C.Heat = P.Heat;
			C.X = P.X;
			C.Y = P.Y;
			C.ParamA = P.ParamA;
			C.ParamB = P.ParamB;
			C.ParamD = P.ParamD;
		}
		break;
	case SPK_Whirl:
		if (Room())
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_WhirlSpark);
			C.Heat = P.Heat;
			C.X = BYTE((P.X + (FireRand() & 31)) & UMask);
			C.Y = BYTE((P.Y + (FireRand() & 31)) & VMask);
			C.ParamA = 0;
			C.ParamB = P.ParamA;
			C.ParamC = P.ParamB;
			C.ParamD = P.ParamD;
			S = &Sparks(I);
			// Adding 128 each time makes successive children start at opposite phases.
			S->ParamA = BYTE(S->ParamA + S->ParamC);
		}
		Jitter(*S);
		break;
	case SPK_Swarm:
	case SPK_Wriggle:
		if (FireRand() <= 19 && Room())
		{
			const FSpark P = *S;
			FSpark& C = AddChild(P.Type == SPK_Swarm ? SPK_SwarmSpark : SPK_WriggleSpark);
			C.Heat = P.Heat;
			C.X = BYTE((P.X + (FireRand() & 31)) & UMask);
			C.Y = BYTE((P.Y + (FireRand() & 31)) & VMask);
			C.ParamA = FireRand();
			if (P.Type == SPK_Swarm)
				C.ParamB = FireRand();
			C.ParamC = P.ParamC;
			if (P.Type == SPK_Wriggle)
				C.ParamD = FireRand();
		}
		Hop(*S);
		break;
	case SPK_AreaSparkle:
		if (Room() && FireRand() < 128)
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_SparkleSpark);
			C.X = BYTE((P.X + FireRand() * P.ParamC / 256) & UMask);
			C.Y = BYTE((P.Y + FireRand() * P.ParamC / 256) & VMask);
			C.ParamA = BYTE(FireRand() - 127);
			C.ParamB = BYTE(-127);
			C.ParamC = 255;
		}
		break;
	case SPK_DriftSparkle:
	case SPK_DriftGlow:
		if (Room())
		{
			const FSpark P = *S;
			FSpark& C = AddChild(P.Type == SPK_DriftSparkle ? SPK_SparkleSpark : SPK_GlowSpark);
			C.X = BYTE((P.X + (FireRand() & 31)) & UMask);
			C.Y = BYTE((P.Y + (FireRand() & 31)) & VMask);
			C.ParamA = P.Type == SPK_DriftSparkle ? BYTE(FireRand() - 127) : BYTE((FireRand() & 31) - 15);
			C.ParamB = BYTE(-127);
			C.ParamC = P.Type == SPK_DriftSparkle ? 255 : 0;
		}
		Hop(*S);
		break;
	case SPK_JitterGlow:
	case SPK_AreaGlow:
		if (Room())
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_FadeInSpark);
			if (P.Type == SPK_JitterGlow)
			{
				C.X = BYTE((P.X + (FireRand() & 31)) & UMask);
				C.Y = BYTE((P.Y + (FireRand() & 31)) & VMask);
			}
			else
			{
				C.X = BYTE((P.X + FireRand() * P.ParamC / 256) & UMask);
				C.Y = BYTE((P.Y + FireRand() * P.ParamC / 256) & VMask);
			}
			C.ParamA = P.ParamA;
			C.ParamB = P.ParamB;
			C.ParamC = P.ParamD;
		}
		if (Sparks(I).Type == SPK_JitterGlow)
			Jitter(Sparks(I));
		break;
	case SPK_Stamp:
		Draw(T, S->X, S->Y, S->ParamB);
		break;
	case SPK_Bolt:
	case SPK_FadingBolt:
		if (S->Heat == 0)
			break;
		// ParamC counts the ticks left in the current flash. DrawFlashRamp draws new random steps
		// each time, so the path flickers while both ends stay put.
		if (S->ParamC > 0)
		{
			S->ParamC--;
			const FSpark P = *S;
			DrawFlashRamp(FLineSeg{P.X, P.Y, P.ParamA, P.ParamB}, P.Heat,
			              P.Type == SPK_Bolt ? P.Heat : BYTE(P.Heat / 8));
		}
		else if (FireRand() >= S->ParamD)
			S->ParamC = BYTE((FireRand() + 1) & 5);
		break;
	case SPK_Crackle:
		if (FireRand() >= S->ParamD)
		{
			const FSpark P = *S;
			const BYTE A = FireRand();
			const INT C = P.ParamC;
			// Centres the offset on the spark: for length 8 it runs from -4 to 3 on each axis,
			// according to the table entry.
			const INT DX = C * PhaseTable[A] / 256 - C / 2;
			const INT DY = C * PhaseTable[BYTE(A + 64)] / 256 - C / 2;
			DrawFlashRamp(FLineSeg{P.X, P.Y, LengthCode(DX, 1), LengthCode(DY, 1)}, P.Heat, BYTE(P.Heat / 4));
		}
		break;
	case SPK_Pinwheel:
		if (Room())
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_WhirlSpark);
			C.Heat = P.Heat;
			C.X = P.X;
			C.Y = P.Y;
			C.ParamA = 0;
			C.ParamB = P.ParamA;
			C.ParamC = P.ParamB;
			C.ParamD = P.ParamD;
		}
		S = &Sparks(I);
		// Turns even when the pool is full, so the direction of later children does not depend on
		// free slots.
		S->ParamA = BYTE(S->ParamA + S->ParamC);
		break;
	case SPK_Ribbon:
		if (Room())
		{
			const FSpark P = *S;
			FSpark& C = AddChild(SPK_RibbonSpark);
			C.Heat = P.Heat;
			C.X = P.X;
			C.Y = P.Y;
			C.ParamA = P.ParamA;
			C.ParamB = P.ParamB;
			C.ParamC = P.ParamC;
			C.ParamD = 2;
		}
		S = &Sparks(I);
		S->ParamA = BYTE(S->ParamA + S->ParamD);
		break;
	case SPK_OrbitX:
		Draw(T, (S->X + PhaseTable[S->ParamA] * S->Heat / 256) & 255, S->Y, LightPhaseTable[BYTE(S->ParamA + 64)]);
		S->ParamA = BYTE(S->ParamA + S->ParamC);
		break;
	case SPK_OrbitY:
		Draw(T, S->X, (S->Y + PhaseTable[S->ParamB] * S->Heat / 256) & 255, LightPhaseTable[BYTE(S->ParamB + 64)]);
		S->ParamB = BYTE(S->ParamB + S->ParamD);
		break;

	// Children.
	case SPK_BurstSpark:
	{
		// Tested before the subtraction, since a byte below 5 would wrap to a high heat.
		const UBOOL Dies = S->Heat < 5;
		S->Heat = BYTE(S->Heat - 5);
		if (Dies)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		MoveSpark(*S);
		break;
	}
	case SPK_RiseSpark:
		S->Heat = BYTE(S->Heat - S->ParamD);
		if (S->Heat <= S->ParamD)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		MoveSpark(*S);
		break;
	case SPK_ArcSpark:
		S->ParamC--;
		if (S->ParamC == 0)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		MoveSpark(*S);
		// The limit keeps the signed speed from wrapping: 121 + 3 = 124 still points down.
		if (Signed(S->ParamB) <= 121)
			S->ParamB = BYTE(S->ParamB + 3);
		break;
	case SPK_SparkleSpark:
	case SPK_GlowSpark:
	{
		if (S->Type == SPK_SparkleSpark)
		{
			// Fades from 255 by 3 a tick and dies at 190 or less, which gives 21 draws; the glow
			// below climbs from 0 by 4 and gives 62.
			S->ParamC = BYTE(S->ParamC - 3);
			if (S->ParamC <= 190)
				return 1;
		}
		else
		{
			S->ParamC = BYTE(S->ParamC + 4);
			if (S->ParamC > 249)
				return 1;
		}
		Draw(T, S->X, S->Y, S->ParamC);
		// Drift by A: the horizontal half of the mover.
		const SBYTE DX = Signed(S->ParamA);
		const INT RX = FireRand() & 127;
		if (DX < 0 ? RX < -INT(DX) : RX < INT(DX))
			S->X = BYTE((S->X + (DX < 0 ? -1 : 1)) & UMask);
		// Rises two texels every tick, whatever ParamB holds.
		S->Y = BYTE((S->Y - 2) & VMask);
		break;
	}
	case SPK_FadeInSpark:
		S->ParamC = BYTE(S->ParamC + 4);
		if (S->ParamC > 249)
			return 1;
		Draw(T, S->X, S->Y, S->ParamC);
		MoveSpark(*S);
		break;
	case SPK_SwarmSpark:
		if (S->ParamC-- == 0)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		MoveSpark(*S);
		break;
	case SPK_WhirlSpark:
	{
		if (S->ParamC-- == 0)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		const SBYTE DX = SignedPhaseTable[BYTE(S->ParamB + 64)];
		const SBYTE DY = SignedPhaseTable[S->ParamB];
		const DWORD Angle = ((DWORD(S->ParamA) << 8) | S->ParamB) + 16u * S->ParamD;
		S->ParamA = BYTE(Angle >> 8);
		S->ParamB = BYTE(Angle);
		MoveSparkXY(*S, DX, DY);
		break;
	}
	case SPK_RibbonSpark:
	{
		if (S->ParamC-- == 0)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		const SBYTE DX = SBYTE(INT(PhaseTable[BYTE(S->ParamA + 64)]) - 128);
		S->ParamA = BYTE(S->ParamA + S->ParamD);
		MoveSparkXY(*S, DX, Signed(S->ParamB));
		break;
	}
	case SPK_CoolingSpark:
		S->Heat = BYTE(S->Heat - S->ParamC);
		if (S->Heat > 249)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		MoveSpark(*S);
		break;
	case SPK_FallSpark:
		S->Heat = BYTE(S->Heat - S->ParamD);
		if (S->Heat <= 50)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		MoveSpark(*S);
		// Gravity acts on odd ticks only, so these sparks gain downward speed at half the pace of
		// SPK_ArcSpark.
		if ((TickCount & 1) && Signed(S->ParamB) <= 123)
			S->ParamB = BYTE(S->ParamB + 3);
		break;
	case SPK_WriggleSpark:
	{
		if (S->ParamC-- == 0)
			return 1;
		Draw(T, S->X, S->Y, S->Heat);
		S->ParamA = BYTE(S->ParamA + 7);
		// Folds the counter into a triangle wave: 40 stays 40, 100 becomes 27. The heading thus
		// swings back and forth up to 63 steps from the child's fixed ParamD.
		INT Turn = S->ParamA & 127;
		if (Turn > 63)
			Turn = 127 - Turn;
		MoveSparkAngle(*S, BYTE(Turn + S->ParamD));
		break;
	}
	default:
		break;
	}
	return 0;
}

void UFireTexture::RedrawSparks()
{
	guardSlow(UFireTexture::RedrawSparks);
	BYTE* T = Bitmap();
	if (!T)
		return;
	TickCount++;
	GlobalPhase = BYTE(GlobalPhase + SparkFrequency);
	// Both limits matter: MaxSparks may have been changed without the array having been resized
	// yet.
	SparkCount = std::clamp(SparkCount, 0, std::min(MaxSparks, Sparks.Num()));
	// SparkCount is read again on each turn, so children appended during the pass are stepped in
	// the same pass.
	for (INT i = 0; i < SparkCount; i++)
		if (StepSpark(i, T))
			Sparks(i) = Sparks(--SparkCount);
	unguardSlow;
}

void UFireTexture::PostDrawSparks()
{
	guardSlow(UFireTexture::PostDrawSparks);
	BYTE* T = Bitmap();
	if (!T || !bStampSparks)
		return;
	UBOOL Found = 0;
	for (INT i = 0; i < SparkCount; i++)
	{
		FSpark& S = Sparks(i);
		if (S.Type != SPK_Stamp)
			continue;
		Found = 1;
		BYTE& Texel = T[(S.X & UMask) + (S.Y & VMask) * USize];
		// Remembers the automaton's own value. StepSpark puts it back before the next automaton
		// pass, so the stamp stays visible without feeding heat into the fire.
		S.ParamB = Texel;
		// Only dim texels, 37 or below, take the stamp's heat; brighter flames pass in front of
		// it.
		if (Texel <= 37)
			Texel = S.ParamA;
	}
	// With no stamp left the scan is skipped from the next tick on, until AddSpark places another.
	if (!Found)
		bStampSparks = 0;
	unguardSlow;
}
