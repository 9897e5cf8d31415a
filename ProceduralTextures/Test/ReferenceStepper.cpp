// The reference model of the procedural textures (see ReferenceStepper.h).
#include "ReferenceStepper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace RefFractal
{
// Fills the three 256-entry tables, with one full turn spread over the 256 indices. Light is Phase
// plus 32 capped at 255, so 240 gives 255. Signed shifts Phase down by 128, so 0 gives -128.
Tables::Tables()
{
	for (int i = 0; i < 256; i++)
	{
		const float A = float(i) * (2.f * 3.14159265358979323846f) / 256.f;
		const double V = std::floor(std::sin(double(A)) * 127.5 + double(127.45f) + 0.5);
		Phase[i] = uint8_t(V < 0 ? 0 : V > 255 ? 255 : V);
		Light[i] = uint8_t(Phase[i] + 32 > 255 ? 255 : Phase[i] + 32);
		Signed[i] = int8_t(int(Phase[i]) - 128);
	}
}

const Tables& SharedTables()
{
	// Built at the first call and shared by fire and water from then on.
	static const Tables T;
	return T;
}

// Moves the position one place on and XORs that byte into the one 31 further, modulo 64. From
// Index 40 it goes to 41 and rewrites byte (41 + 31) % 64 = 8. As a draw changes the state, the
// number and order of draws must match the texture's exactly.
uint8_t Random::Next()
{
	Index = (Index + 1) % 64;
	const int Other = (Index + 31) % 64;
	Bytes[Other] = uint8_t(Bytes[Index] ^ Bytes[Other]);
	return Bytes[Other];
}

/*-----------------------------------------------------------------------------
    Fire.
-----------------------------------------------------------------------------*/

std::vector<uint8_t> HeatTable(uint8_t BurnHeat)
{
	// Four texels add up to at most 1020, so 1024 entries cover every sum.
	std::vector<uint8_t> T(1024);
	for (int i = 0; i < 1024; i++)
	{
		// A quarter of the sum is the average, and each unit of BurnHeat below 255 takes off 1/16.
		// With BurnHeat 200 and sum 400 this is 100 + 1 - 3.4375 = 97.5625, stored as 97.
		const double V = i * 0.25 + 1.0 - (255 - BurnHeat) * 0.0625;
		const long long Cut = (long long)V; // toward zero
		T[i] = uint8_t(Cut < 0 ? 0 : Cut > 255 ? 255 : Cut);
	}
	return T;
}

// Works in place, so the result depends on scan order: the left neighbour is already new for x >
// 0, while the row below is still old. Writing to a second buffer would give another picture.
void SlowFire(std::vector<uint8_t>& P, int W, int H, const std::vector<uint8_t>& Table)
{
	// The last row looks down at row 0, which is rewritten by then, so its old values are kept
	// here.
	const std::vector<uint8_t> Top(P.begin(), P.begin() + W);
	for (int y = 0; y < H; y++)
		for (int x = 0; x < W; x++)
		{
			const int L = (x + W - 1) % W, Rt = (x + 1) % W;
			const int Down = y == H - 1 ? Top[x] : P[(y + 1) * W + x];
			P[y * W + x] = Table[P[y * W + x] + P[y * W + L] + P[y * W + Rt] + Down];
		}
}

// Texel y is made from three texels of row y + 1 and one of row y + 2, so heat climbs as it cools.
// No old rows are kept: the last two rows wrap round to top rows already rewritten in this pass.
void WrapFire(std::vector<uint8_t>& P, int W, int H, const std::vector<uint8_t>& Table)
{
	for (int y = 0; y < H; y++)
	{
		const int Y1 = (y + 1) % H, Y2 = (y + 2) % H;
		for (int x = 0; x < W; x++)
			P[y * W + x] =
			    Table[P[Y1 * W + x] + P[Y1 * W + (x + W - 1) % W] + P[Y1 * W + (x + 1) % W] + P[Y2 * W + x]];
	}
}

namespace
{
// Carries one step's access to the fire and its random stream. It holds references, so both must
// outlive it. The pool vector is never resized here, and references to sparks therefore stay valid
// while children are appended.
struct FireRun
{
	Fire& F;
	Random& Rng;
	const Tables& T = SharedTables();

	int R() { return Rng.Next(); }
	// To be asked before Child. Most emitters test it ahead of their draw, so a full pool uses up
	// no random byte. Swapping the two would shift the stream for all later sparks.
	bool Room() const { return F.Count < int(F.Pool.size()); }
	// The double modulo brings negative coordinates in range: -1 on a width of 32 becomes 31. Heat
	// keeps its low byte.
	void Put(int X, int Y, int V) { F.Pix[(X % F.W + F.W) % F.W + ((Y % F.H + F.H) % F.H) * F.W] = uint8_t(V); }
	int WrapX(int X) const { return ((X % F.W) + F.W) % F.W; }
	int WrapY(int Y) const { return ((Y % F.H) + F.H) % F.H; }
	// Appends a child: the slot keeps its old bytes, the kind is set.
	Spark& Child(int Kind)
	{
		// There is no bounds check, so a caller needs Room() first. Fields it does not set keep
		// what the slot last held.
		Spark& C = F.Pool[F.Count++];
		C.Type = uint8_t(Kind);
		return C;
	}
	// Speeds are chances out of 128 to move one texel, so DX = 32 steps right in a quarter of the
	// ticks on average. Both draws are made even when a speed is 0, which keeps the stream in
	// line.
	void MoveXY(Spark& S, int DX, int DY)
	{
		const int A = R() & 127;
		if (DX < 0 && A < -DX)
			S.X = uint8_t(WrapX(S.X - 1));
		else if (DX >= 0 && A < DX)
			S.X = uint8_t(WrapX(S.X + 1));
		const int B = R() & 127;
		if (DY < 0 && B < -DY)
			S.Y = uint8_t(WrapY(S.Y - 1));
		else if (DY >= 0 && B < DY)
			S.Y = uint8_t(WrapY(S.Y + 1));
	}
	// A and B are signed here: a stored 129 means -127, nearly always one texel left or up.
	void Move(Spark& S) { MoveXY(S, int8_t(S.A), int8_t(S.B)); }
	// Horizontal half of MoveXY, with one draw instead of two. Calling MoveXY with DY = 0 would
	// use up an extra byte.
	void Drift(Spark& S)
	{
		const int DX = int8_t(S.A);
		const int A = R() & 127;
		if (DX < 0 && A < -DX)
			S.X = uint8_t(WrapX(S.X - 1));
		else if (DX >= 0 && A < DX)
			S.X = uint8_t(WrapX(S.X + 1));
	}
	// Angles are bytes, 256 to a turn. X takes the sine and Y the entry a quarter turn on, the
	// cosine.
	void MoveAngle(Spark& S, int Angle)
	{
		// The movers take signed bytes.
		MoveXY(S, int8_t(uint8_t(T.Phase[Angle & 255] - 127)), int8_t(uint8_t(T.Phase[(Angle + 64) & 255] - 127)));
	}
	// Each axis jumps in one tick of 16 on average, by -7 to 8 texels. The distance is drawn only
	// after a hit, so a call uses two to four bytes.
	void Hop(Spark& S)
	{
		if ((R() & 15) == 15)
			S.X = uint8_t(WrapX(S.X + (R() & 15) - 7));
		if ((R() & 15) == 15)
			S.Y = uint8_t(WrapY(S.Y + (R() & 15) - 7));
	}
	void Jitter(Spark& S)
	{
		// The difference of two draws lies between -7 and 7 and favours small moves. Separate
		// statements fix the order of the draws, which a single expression would leave open.
		int A = R() & 7;
		int B = R() & 7;
		S.X = uint8_t(WrapX(S.X + A - B));
		A = R() & 7;
		B = R() & 7;
		S.Y = uint8_t(WrapY(S.Y + A - B));
	}
	// Draws a jagged line from X, Y with heat running from H1 towards H2. DX and DY are lengths
	// whose low bit means a negative direction, as Code packs them.
	void Flash(int X, int Y, int DX, int DY, int H1, int H2)
	{
		if (((DY & 1) && 2 * DY >= DX) || ((DX & 1) && 2 * DY < DX))
		{
			// Starts from the other end, so that the main axis is walked forwards. DX = 7 means 7
			// to the left: X moves back by 7, DX becomes 6 with its sign bit clear, and the two
			// heats change places.
			X = ((DX & 1) ? X - DX : X + DX) & 255;
			Y = ((DY & 1) ? Y - DY : Y + DY) & 255;
			std::swap(H1, H2);
			DX ^= 1;
			DY ^= 1;
		}
		// Setting the low bit makes N at least 1, so the divisions below cannot be by zero.
		const int N = std::max(DX, DY) | 1;
		std::vector<int> Bytes(N);
		int Sum = 0;
		for (int i = 0; i < N; i++)
			Sum += Bytes[i] = R();
		const int SX = (DX & 1) ? -DX : DX, SY = (DY & 1) ? -DY : DY;
		// Heat is fixed point with 23 fraction bits. Even 255 shifted up this far fits a signed
		// 32-bit value.
		int32_t Heat = H1 * (1 << 23);
		const int32_t Ramp = int32_t((H2 - H1) * (1 << 23)) / N;
		if (DX >= DY)
		{
			// Positions are in 64ths of a texel. The slope takes off the average wobble, so the
			// line still ends near its target. With N = 7, SY = 2 and Sum = 890 it is (128 - 890)
			// / 7 = -108, added with each random byte.
			const int Slope = (SY * 64 - Sum) / N;
			int Pos = Y * 64;
			for (int i = 0; i < DX; i++)
			{
				Pos += Bytes[i] + Slope;
				// The ramp is added before drawing, so the first texel is already one step away
				// from H1.
				Heat += Ramp;
				Put(X, Pos >> 6, uint8_t(Heat >> 23));
				X = (X + ((DX & 1) ? -1 : 1)) & 255;
			}
		}
		else
		{
			const int Slope = (SX * 64 - Sum) / N;
			int Pos = X * 64;
			for (int i = 0; i < DY; i++)
			{
				Pos += Bytes[i] + Slope;
				Heat += Ramp;
				Put(Pos >> 6, Y, uint8_t(Heat >> 23));
				Y = (Y + ((DY & 1) ? -1 : 1)) & 255;
			}
		}
	}
	// Packs a signed offset for Flash: -6 becomes 7, 6 stays 6 and 5 becomes 4. ZeroAsOne turns an
	// offset of 0 into 1.
	static int Code(int V, bool ZeroAsOne)
	{
		if (V < 0)
			return (-V) | 1;
		if (V == 0 && ZeroAsOne)
			return 1;
		return V & ~1;
	}
	// The swing goes to one side of the origin, not around it: Size 64 reaches from 0 to 255 * 64
	// / 256 = 63.
	int Swing(int Origin, int Phase, int Size) const { return (Origin + T.Phase[Phase & 255] * Size / 256) & 255; }

	// Returns true when spark i dies.
	bool StepOne(int i)
	{
		Spark& S = F.Pool[i];
		// Kinds up to 30 never die here. They draw themselves or emit, and the kinds from 32 on
		// are children with an end of their own.
		switch (S.Type)
		{
		case 0:
			Put(S.X, S.Y, R());
			return false;
		case 1:
		{
			const int X = S.X + R() * S.A / 256;
			const int Y = S.Y + R() * S.B / 256;
			Put(X, Y, S.Heat);
			return false;
		}
		case 2:
			Put(S.X, S.Y, S.Heat);
			S.Heat = uint8_t(S.Heat + S.D);
			return false;
		case 3:
			if (S.Heat > S.C)
				Put(S.X, S.Y, S.Heat);
			S.Heat = uint8_t(S.Heat + S.D);
			// A sum smaller than the amount added has wrapped: 250 + 10 gives 4. The spark then
			// restarts at a random heat.
			if (S.Heat < S.D)
				S.Heat = uint8_t(R());
			return false;
		case 4:
			if (Room() && R() < 128)
			{
				Spark P = S;
				Spark& C = Child(32);
				C.Heat = P.Heat, C.X = P.X, C.Y = P.Y;
				C.A = uint8_t(R());
				C.B = uint8_t(R());
				C.C = P.C, C.D = P.D;
			}
			return false;
		case 5:
			if (Room() && R() < 128)
			{
				Spark P = S;
				Spark& C = Child(33);
				C.Heat = P.Heat, C.X = P.X, C.Y = P.Y;
				// Sideways speed is -63 to 64. Upward speed -127 moves the child nearly every
				// tick, and D = 2 is its heat loss.
				C.A = uint8_t((R() & 127) - 63);
				C.B = uint8_t(-127), C.D = 2;
			}
			return false;
		case 6:
			if (Room() && R() <= 63)
			{
				Spark P = S;
				Spark& C = Child(34);
				C.Heat = P.Heat, C.X = P.X, C.Y = P.Y;
				// This child starts level. Kind 34 adds 3 to B each tick, so it falls faster and
				// faster until C runs out.
				C.A = uint8_t((R() & 127) - 63);
				C.B = 0, C.C = 50;
			}
			return false;
		case 7:
		case 8:
			if (Room() && R() <= 63)
			{
				Spark P = S;
				Spark& C = Child(34);
				C.Heat = P.Heat, C.X = P.X, C.Y = P.Y;
				// Kind 7 throws right with 63 to 126. Kind 8 stores 128 to 191, which reads as
				// -128 to -65, to the left. B = -29 gives a slight rise first.
				C.A = uint8_t(P.Type == 7 ? 63 + (R() & 63) : 128 + (R() & 63));
				C.B = uint8_t(-29), C.C = P.C;
			}
			return false;
		case 9:
			Put(Swing(S.X, S.A, S.B), S.Y, std::min(255, T.Phase[(S.A + 64) & 255] + S.Heat));
			S.A = uint8_t(S.A + S.D);
			return false;
		case 10:
			// Drawn during half of the turn, while the cosine is on its upper side, so the spark
			// shows on the way out and not on the way back.
			if (((S.A + 64) & 255) <= 127)
				Put(Swing(S.X, S.A, S.B), S.Y, std::min(255, T.Phase[(S.A + 64) & 255] + S.Heat));
			S.A = uint8_t(S.A + S.D);
			return false;
		case 11:
			Put(Swing(S.X, S.A, S.Heat), Swing(S.Y, S.B, S.Heat), T.Light[(S.A + 64) & 255]);
			S.A = uint8_t(S.A + S.C);
			S.B = uint8_t(S.B + S.D);
			return false;
		case 12:
			Put(S.X, Swing(S.Y, S.A, S.B), std::min(255, T.Phase[(S.A + 64) & 255] + S.Heat));
			S.A = uint8_t(S.A + S.D);
			return false;
		case 13:
		case 14:
			if (Room() && R() <= 63)
			{
				Spark P = S;
				Spark& C = Child(P.Type == 13 ? 33 : 42);
				C.Heat = P.Heat, C.X = P.X, C.Y = P.Y, C.A = P.A, C.B = P.B, C.D = P.D;
			}
			return false;
		case 15:
			if (Room())
			{
				Spark P = S;
				Spark& C = Child(39);
				C.Heat = P.Heat;
				C.X = uint8_t(WrapX(P.X + (R() & 31)));
				C.Y = uint8_t(WrapY(P.Y + (R() & 31)));
				C.A = 0, C.B = P.A, C.C = P.B, C.D = P.D;
				F.Pool[i].A = uint8_t(F.Pool[i].A + F.Pool[i].C);
			}
			Jitter(F.Pool[i]);
			return false;
		case 16:
		case 27:
			// The draw comes before the room test, so a full pool still uses up a byte, unlike the
			// emitters above.
			if (R() <= 19 && Room())
			{
				Spark P = S;
				Spark& C = Child(P.Type == 16 ? 38 : 43);
				C.Heat = P.Heat;
				C.X = uint8_t(WrapX(P.X + (R() & 31)));
				C.Y = uint8_t(WrapY(P.Y + (R() & 31)));
				C.A = uint8_t(R());
				if (P.Type == 16)
					C.B = uint8_t(R());
				C.C = P.C;
				if (P.Type == 27)
					C.D = uint8_t(R());
			}
			Hop(F.Pool[i]);
			return false;
		case 17:
			if (Room() && R() < 128)
			{
				Spark P = S;
				Spark& C = Child(35);
				C.X = uint8_t(WrapX(P.X + R() * P.C / 256));
				C.Y = uint8_t(WrapY(P.Y + R() * P.C / 256));
				C.A = uint8_t(R() - 127);
				C.B = uint8_t(-127), C.C = 255;
			}
			return false;
		case 18:
			if (Room())
			{
				Spark P = S;
				Spark& C = Child(35);
				C.X = uint8_t(WrapX(P.X + (R() & 31)));
				C.Y = uint8_t(WrapY(P.Y + (R() & 31)));
				C.A = uint8_t(R() - 127);
				C.B = uint8_t(-127), C.C = 255;
			}
			Hop(F.Pool[i]);
			return false;
		case 19:
			if (Room())
			{
				Spark P = S;
				Spark& C = Child(36);
				C.X = uint8_t(WrapX(P.X + (R() & 31)));
				C.Y = uint8_t(WrapY(P.Y + (R() & 31)));
				C.A = uint8_t((R() & 31) - 15);
				C.B = uint8_t(-127), C.C = 0;
			}
			Hop(F.Pool[i]);
			return false;
		case 20:
			if (Room())
			{
				Spark P = S;
				Spark& C = Child(37);
				C.X = uint8_t(WrapX(P.X + (R() & 31)));
				C.Y = uint8_t(WrapY(P.Y + (R() & 31)));
				C.A = P.A, C.B = P.B, C.C = P.D;
			}
			Jitter(F.Pool[i]);
			return false;
		case 21:
			if (Room())
			{
				Spark P = S;
				Spark& C = Child(37);
				C.X = uint8_t(WrapX(P.X + R() * P.C / 256));
				C.Y = uint8_t(WrapY(P.Y + R() * P.C / 256));
				C.A = P.A, C.B = P.B, C.C = P.D;
			}
			return false;
		case 22:
			// Puts back the texel that Step saved under the stamp, so the automaton does not
			// spread the stamp's own value.
			Put(S.X, S.Y, S.B);
			return false;
		case 23:
		case 24:
			// Heat 0 marks a line without a visible extent. C counts the ticks it still flashes.
			// Once at 0, a draw of at least D sets it to 0, 1, 4 or 5, so a larger D means rarer
			// flashes.
			if (S.Heat == 0)
				return false;
			if (S.C > 0)
			{
				S.C--;
				const Spark P = S;
				Flash(P.X, P.Y, P.A, P.B, P.Heat, P.Type == 23 ? P.Heat : P.Heat / 8);
			}
			else if (R() >= S.D)
				S.C = uint8_t((R() + 1) & 5);
			return false;
		case 25:
			if (R() >= S.D)
			{
				const Spark P = S;
				const int A = R();
				// The end point lies on a circle around the spark: with C = 64 the offset runs
				// from -32 to 31.
				const int DX = P.C * T.Phase[A] / 256 - P.C / 2;
				const int DY = P.C * T.Phase[(A + 64) & 255] / 256 - P.C / 2;
				Flash(P.X, P.Y, Code(DX, true) & 255, Code(DY, true) & 255, P.Heat, P.Heat / 4);
			}
			return false;
		case 26:
			if (Room())
			{
				Spark P = S;
				Spark& C = Child(39);
				C.Heat = P.Heat, C.X = P.X, C.Y = P.Y, C.A = 0, C.B = P.A, C.C = P.B, C.D = P.D;
			}
			F.Pool[i].A = uint8_t(F.Pool[i].A + F.Pool[i].C);
			return false;
		case 28:
			if (Room())
			{
				Spark P = S;
				Spark& C = Child(40);
				C.Heat = P.Heat, C.X = P.X, C.Y = P.Y, C.A = P.A, C.B = P.B, C.C = P.C, C.D = 2;
			}
			F.Pool[i].A = uint8_t(F.Pool[i].A + F.Pool[i].D);
			return false;
		case 29:
			Put(Swing(S.X, S.A, S.Heat), S.Y, T.Light[(S.A + 64) & 255]);
			S.A = uint8_t(S.A + S.C);
			return false;
		case 30:
			Put(S.X, Swing(S.Y, S.B, S.Heat), T.Light[(S.B + 64) & 255]);
			S.B = uint8_t(S.B + S.D);
			return false;
		case 32:
		{
			const int Old = S.Heat;
			S.Heat = uint8_t(Old - 5);
			// Tests the heat before the loss, since the byte would wrap: 3 - 5 is stored as 254.
			// Heat 5 is still drawn once, as 0.
			if (Old < 5)
				return true;
			Put(S.X, S.Y, S.Heat);
			Move(S);
			return false;
		}
		case 33:
			S.Heat = uint8_t(S.Heat - S.D);
			// A survivor has more heat than one loss, so the next subtraction cannot pass zero.
			if (S.Heat <= S.D)
				return true;
			Put(S.X, S.Y, S.Heat);
			Move(S);
			return false;
		case 34:
			S.C = uint8_t(S.C - 1);
			if (S.C == 0)
				return true;
			Put(S.X, S.Y, S.Heat);
			Move(S);
			// Adds to the downward speed while it stays in signed range: 121 + 3 = 124. Without
			// the limit it would wrap to a negative speed and fly up.
			if (int8_t(S.B) <= 121)
				S.B = uint8_t(S.B + 3);
			return false;
		case 35:
			S.C = uint8_t(S.C - 3);
			// From 255 in steps of 3, the child is drawn 21 times, the last at 192, and dies at
			// 189.
			if (S.C <= 190)
				return true;
			Put(S.X, S.Y, S.C);
			Drift(S);
			S.Y = uint8_t(WrapY(S.Y - 2));
			return false;
		case 36:
			S.C = uint8_t(S.C + 4);
			// From 0 in steps of 4, the child brightens over 62 draws up to 248 and dies at 252.
			if (S.C > 249)
				return true;
			Put(S.X, S.Y, S.C);
			Drift(S);
			S.Y = uint8_t(WrapY(S.Y - 2));
			return false;
		case 37:
			S.C = uint8_t(S.C + 4);
			// The start value sets the lifetime: from 235 it is drawn at 239, 243 and 247, then
			// dies at 251.
			if (S.C > 249)
				return true;
			Put(S.X, S.Y, S.C);
			Move(S);
			return false;
		case 38:
		case 39:
		case 40:
		case 43:
		{
			// Tested before the decrement, so a child with C = 5 is drawn five times and goes on
			// the sixth tick.
			const bool Wrapped = S.C == 0;
			S.C = uint8_t(S.C - 1);
			if (Wrapped)
				return true;
			Put(S.X, S.Y, S.Heat);
			if (S.Type == 38)
				Move(S);
			else if (S.Type == 39)
			{
				// The direction comes from the low byte B before the 16-bit value in A and B grows
				// by 16 * D. With A = 0, B = 200 and D = 5 the new value is 280, stored as A = 1
				// and B = 24.
				const int DX = T.Signed[(S.B + 64) & 255], DY = T.Signed[S.B];
				const int Word = ((S.A * 256 + S.B) + 16 * S.D) & 0xFFFF;
				S.A = uint8_t(Word >> 8);
				S.B = uint8_t(Word & 255);
				MoveXY(S, DX, DY);
			}
			else if (S.Type == 40)
			{
				const int DX = T.Phase[(S.A + 64) & 255] - 128;
				S.A = uint8_t(S.A + S.D);
				MoveXY(S, DX, int8_t(S.B));
			}
			else
			{
				S.A = uint8_t(S.A + 7);
				// Folds the counter into a triangle, so 100 becomes 27. The heading swings up to
				// 63 units, about a quarter turn, from D and back.
				int Turn = S.A & 127;
				if (Turn > 63)
					Turn = 127 - Turn;
				MoveAngle(S, (Turn + S.D) & 255);
			}
			return false;
		}
		case 41:
			S.Heat = uint8_t(S.Heat - S.C);
			// A result above 249 is taken as having passed below zero: 3 - 5 gives 254.
			if (S.Heat > 249)
				return true;
			Put(S.X, S.Y, S.Heat);
			Move(S);
			return false;
		case 42:
			S.Heat = uint8_t(S.Heat - S.D);
			if (S.Heat <= 50)
				return true;
			Put(S.X, S.Y, S.Heat);
			Move(S);
			// Gravity works on odd ticks only, at half the rate of kind 34. Step raises TickCount
			// before the sparks move, so this sees the new count.
			if ((F.TickCount % 2) != 0 && int8_t(S.B) <= 123)
				S.B = uint8_t(S.B + 3);
			return false;
		default:
			return false;
		}
	}
};
} // namespace

void Fire::Step(Random& Rng)
{
	// Returns before anything is counted, so a small texture keeps its tick and phase.
	if (W <= 7 || H <= 7)
		return;
	FireRun Run{*this, Rng};
	TickCount++;
	GlobalPhase = uint8_t(GlobalPhase + SparkFrequency);
	// Count is read afresh on each pass, so children appended during the loop are stepped in the
	// same tick.
	for (int i = 0; i < Count; i++)
		if (Run.StepOne(i))
		{
			// The last spark fills the gap and i moves on, so that spark misses this tick.
			// Stepping it or closing the gap in order would change the draws that follow.
			Pool[i] = Pool[Count - 1];
			Count--;
		}
	const std::vector<uint8_t> Table = HeatTable(BurnHeat);
	if (WrapEdges)
		WrapFire(Pix, W, H, Table);
	else
		SlowFire(Pix, W, H, Table);
	// Runs after the automaton, so the stamps lie on top of the finished picture. The old texel
	// goes into B for kind 22 to restore next tick, and the stamp is written only over texels of
	// 37 or less.
	if (StampSparks)
	{
		bool Any = false;
		for (int i = 0; i < Count; i++)
			if (Pool[i].Type == 22)
			{
				Any = true;
				uint8_t& Texel = Pix[(Pool[i].X % W) + (Pool[i].Y % H) * W];
				Pool[i].B = Texel;
				if (Texel <= 37)
					Texel = Pool[i].A;
			}
		// With no stamp left, the flag drops and later steps skip the scan.
		StampSparks = Any;
	}
}

void Fire::Add(int X, int Y, Random& Rng)
{
	// Points outside the texture and a full pool are ignored, without a draw.
	if (X < 0 || Y < 0 || X >= W || Y >= H || Count >= int(Pool.size()))
		return;
	// The index is kept because Count moves on when mirrored copies are added or a slot is given
	// back.
	const int At = Count++;
	{
		Spark& S = Pool[At];
		S.Type = SparkType, S.X = uint8_t(X), S.Y = uint8_t(Y), S.Heat = SparkHeat;
	}
	Spark& S = Pool[At];
	const Tables& T = SharedTables();
	(void)T;
	switch (SparkType)
	{
	case 1:
		S.A = SparkSize, S.B = SparkAuxSize;
		break;
	case 2:
		S.Heat = uint8_t(AddPhase + GlobalPhase);
		// Shifts the next spark's phase: with SparkPhase 16, successive sparks start 16 apart.
		AddPhase = uint8_t(AddPhase + SparkPhase);
		S.D = SparkFrequency;
		break;
	case 3:
		S.Heat = uint8_t(Rng.Next());
		// The hotter the setting, the lower the threshold above which the spark shows.
		S.C = uint8_t(255 - SparkHeat);
		S.D = SparkFrequency;
		break;
	case 7:
	case 8:
	case 16:
	case 27:
		S.C = SparkSize;
		break;
	case 9:
	case 10:
	{
		S.A = uint8_t(SparkFrequency * TickCount + SparkPhase);
		S.B = SparkSize;
		// Speed settings are centred: 128 stands still and 100 gives -28.
		S.D = uint8_t(SparkHorizSpeed - 128);
		if (SymmetryMode != 0 && AnchorX != 0)
		{
			// Centres the swing on the anchor plus half the size. With AnchorX 32 and SparkSize
			// 16, C is 80 and the centre 40. X = 30 swings over 20 texels from 30. X = 60 is moved
			// to 20, swings over 40 and runs backwards.
			const int C = 2 * AnchorX + SparkSize;
			if (2 * X <= C)
				S.B = uint8_t(C - 2 * X);
			else
			{
				S.X = uint8_t(C - X);
				S.B = uint8_t(2 * X - C);
				S.D = uint8_t(-S.D);
			}
		}
		const Spark First = S;
		auto Copy = [&](int Offset)
		{
			Spark& K = Pool[Count++];
			K.Type = First.Type, K.X = First.X, K.Y = uint8_t(Y), K.Heat = SparkHeat;
			K.A = uint8_t(First.A + Offset), K.B = First.B, K.D = First.D;
		};
		// Counted after the first spark is in. Copies are spread evenly over the turn and added as
		// a full set or not at all.
		const int Free = int(Pool.size()) - Count;
		if (SymmetryMode == 2 && Free >= 1)
			Copy(-128);
		else if (SymmetryMode == 3 && Free >= 2)
			Copy(85), Copy(170);
		else if (SymmetryMode == 4 && Free >= 3)
			Copy(64), Copy(128), Copy(192);
		break;
	}
	case 11:
		S.Heat = SparkSize, S.A = SparkPhase, S.B = SparkFrequency;
		S.C = uint8_t(SparkHorizSpeed - 128), S.D = uint8_t(SparkVertSpeed - 128);
		// Without sideways speed it becomes the vertical kind 30, without vertical speed the
		// horizontal kind 29. When both are zero the second test wins.
		if (S.C == 0)
			S.Type = 30;
		if (S.D == 0)
			S.Type = 29;
		break;
	case 12:
		S.A = uint8_t(SparkFrequency * TickCount + SparkPhase), S.B = SparkSize;
		S.D = uint8_t(SparkHorizSpeed - 128);
		break;
	case 13:
	case 14:
		S.A = uint8_t(SparkHorizSpeed - 128), S.B = uint8_t(127 - SparkVertSpeed);
		// The heat loss per tick falls as the size grows: size 0 gives 255 and size 4 gives 51.
		// Adding 1 keeps the divisor from being zero.
		S.D = uint8_t(255 / (SparkSize + 1));
		break;
	case 15:
		S.A = 128, S.B = SparkSize, S.C = 128, S.D = uint8_t(255 - SparkArea);
		break;
	case 17:
		S.C = SparkArea;
		break;
	case 21:
		S.C = SparkArea;
		S.A = uint8_t(SparkHorizSpeed - 128), S.B = uint8_t(127 - SparkVertSpeed), S.D = uint8_t(255 - SparkSize);
		break;
	case 20:
		S.A = uint8_t(SparkHorizSpeed - 128), S.B = uint8_t(127 - SparkVertSpeed), S.D = uint8_t(255 - SparkSize);
		break;
	case 22:
		S.A = SparkHeat;
		StampSparks = true;
		break;
	case 23:
	case 24:
	{
		// A line takes two or more calls. The first leaves an open spark, with D = 0, and pins its
		// start. Later calls find the newest open one, give back the slot just taken and move the
		// line's end to X, Y, until Close sets D.
		for (int i = At - 1; i >= 0; i--)
			if (Pool[i].Type == S.Type && Pool[i].D == 0)
			{
				Count--;
				Spark& B = Pool[i];
				// The low bits keep the heat above zero, as zero means that nothing is drawn.
				B.X = uint8_t(PinX), B.Y = uint8_t(PinY), B.Heat = uint8_t(SparkHeat | 3);
				B.A = uint8_t(FireRun::Code(X - B.X, false));
				B.B = uint8_t(FireRun::Code(Y - B.Y, false));
				if (B.A == 0 && B.B == 0)
					B.Heat = 0;
				return;
			}
		S.D = 0, S.Heat = 0;
		PinX = X, PinY = Y;
		break;
	}
	case 25:
		S.C = std::max<uint8_t>(SparkSize, 8), S.D = 96;
		break;
	case 26:
		S.A = SparkPhase, S.B = SparkSize, S.C = SparkFrequency, S.D = uint8_t(255 - SparkArea);
		break;
	case 28:
		S.A = SparkPhase, S.B = 128, S.C = 128, S.D = SparkFrequency;
		break;
	default:
		break;
	}
}

void Fire::Close()
{
	for (int i = Count - 1; i >= 0; i--)
		if ((Pool[i].Type == 23 || Pool[i].Type == 24) && Pool[i].D == 0)
		{
			// D must become nonzero, or the next Add would take the line for an open one and drag
			// it again.
			Pool[i].D = SparkFrequency ? SparkFrequency : 1;
			return;
		}
}

/*-----------------------------------------------------------------------------
    Water.
-----------------------------------------------------------------------------*/

uint8_t& Water::Height(int X, int Y)
{
	X = ((X % W) + W) % W;
	Y = ((Y % H) + H) % H;
	// Two interleaved lattices share the buffer, with even X in the left half of a row and odd X
	// in the right. Y and Y + 1 of a pair share a row, so X and Y must be both even or both odd.
	// With W = 64, (5, 3) is cell 64 + 32 + 2 = 98.
	const int Row = Y / 2;
	return (X % 2 == 0) ? Heights[Row * W + X / 2] : Heights[Row * W + W / 2 + X / 2];
}

void Water::Add(int X, int Y, Random& Rng)
{
	if (X < 0 || Y < 0 || X >= W || Y >= H || Count > 255)
		return;
	Drop& D = Drops[Count++];
	// Drops are stored in half coordinates, one unit for two texels.
	D.Type = DropType, D.X = uint8_t(X / 2), D.Y = uint8_t(Y / 2);
	AddPhase++;
	// The phase a drop would have by now had it run since tick 0, so drops of kinds 1 to 3 added
	// at different times swing together.
	const uint8_t Clock = uint8_t(DropPhase + DropFrequency * TickCount);
	const Tables& T = SharedTables();
	(void)T;
	switch (DropType)
	{
	case 1:
	case 3:
		D.Depth = Clock, D.A = D.B = D.C = 0, D.D = DropFrequency;
		break;
	case 2:
		D.Depth = Clock, D.D = DropFrequency;
		break;
	case 6:
	case 7:
	{
		D.Depth = DropDepth, D.A = 0;
		int F = DropFrequency;
		// Frequencies above 127 turn the other way, as kinds 64 and 65. F is at most 127 either
		// way, so the divisor below is at least 1.
		if (DropFrequency > 127)
		{
			D.Type = DropType == 6 ? 64 : 65;
			F = 255 - DropFrequency;
		}
		// A 16-bit angle step, kept low byte first. Frequency 100 gives 65535 / 28 = 2340, stored
		// as C = 36 and D = 9.
		const unsigned S = 65535u / unsigned(128 - F);
		D.C = uint8_t(S & 255), D.D = uint8_t((S >> 8) & 255);
		D.B = uint8_t(((unsigned(TickCount) * S + unsigned(DropPhase) * 256u) >> 8) & 255);
		break;
	}
	case 8:
	case 9:
	case 10:
	case 11:
	case 16:
	case 17:
		D.Depth = DropDepth, D.D = DropSize;
		break;
	case 12:
	case 13:
	case 14:
	case 15:
		D.Depth = Clock, D.C = DropFrequency, D.D = DropSize;
		break;
	case 18:
		D.Depth = DropDepth, D.A = Clock, D.D = uint8_t(DropFrequency / 4);
		break;
	case 19:
		D.Depth = DropDepth, D.A = Rng.Next(), D.D = uint8_t(DropFrequency / 4);
		break;
	default:
		break;
	}
}

void Water::Step(Random& Rng)
{
	// A wet texture without a picture does not step at all: its drops and tick count stand still
	// too.
	if (W <= 7 || H <= 7 || (Kind == WaterKind::Wet && Picture.empty()))
		return;
	const Tables& T = SharedTables();
	// The drops.
	TickCount++;
	const int XM = ((W - 1) >> 1) & 255, YM = ((H - 1) >> 1) & 255;
	auto Cell = [&](int X, int Y, int Even, int Odd)
	{
		X &= XM;
		Y &= YM;
		// Writes one cell of each lattice, so a drop takes effect whichever lattice the next pass
		// updates.
		Height(2 * X, 2 * Y) = uint8_t(Even);
		Height(2 * X + 1, 2 * Y + 1) = uint8_t(Odd);
	};
	auto Set = [&](int X, int Y, int V) { Cell(X, Y, V, V); };
	auto Pulse = [&](int X, int Y, int V) { Cell(X, Y, V, 255 - V); };
	auto Line = [&](const Drop& D, int Kind, int V)
	{
		// The end is included, so the line has D / 2 + 1 cells and at least one.
		for (int i = 0; i <= D.D / 2; i++)
		{
			if (Kind == 8)
				Set(D.X + i, D.Y, V);
			else if (Kind == 9)
				Set(D.X, D.Y + i, V);
			else if (Kind == 10)
				Set(D.X - i, D.Y + i, V);
			else
				Set(D.X + i, D.Y + i, V);
		}
	};
	for (int i = 0; i < Count; i++)
	{
		Drop& D = Drops[i];
		switch (D.Type)
		{
		case 0:
			Set(D.X, D.Y, D.D);
			break;
		case 1:
			D.Depth = uint8_t(D.Depth + D.D);
			Set(D.X, D.Y, T.Phase[D.Depth]);
			break;
		case 2:
			D.Depth = uint8_t(D.Depth + D.D);
			Set(D.X, D.Y, T.Phase[D.Depth] / 2 + 64);
			break;
		case 3:
			D.Depth = uint8_t(D.Depth + D.D);
			Set(D.X, D.Y, std::max<int>(T.Phase[D.Depth], 128));
			break;
		case 4:
		{
			// The old position is kept, because the height goes where the drop was before its
			// random walk.
			const int CX = D.X, CY = D.Y;
			int A = Rng.Next() & 3;
			int B = Rng.Next() & 3;
			D.X = uint8_t((D.X - A + B) & XM);
			A = Rng.Next() & 3;
			B = Rng.Next() & 3;
			D.Y = uint8_t((D.Y - A + B) & YM);
			Cell(CX, CY, 185, 71);
			break;
		}
		case 5:
		{
			// Drawn in two statements, since the order in which arguments are evaluated is not
			// fixed.
			const int E = Rng.Next();
			const int O = Rng.Next();
			Cell(D.X, D.Y, E, O);
			break;
		}
		case 6:
		case 7:
		case 64:
		case 65:
		{
			int Angle = D.B * 256 + D.A;
			const int Speed = D.D * 256 + D.C;
			Angle = (D.Type < 64 ? Angle + Speed : Angle - Speed) & 0xFFFF;
			D.A = uint8_t(Angle & 255), D.B = uint8_t(Angle >> 8);
			// The shift sets the circle's width: 255 >> 4 is 15 cells and 255 >> 3 is 31.
			const int Shift = (D.Type == 6 || D.Type == 64) ? 4 : 3;
			Set(D.X + (T.Phase[D.B] >> Shift), D.Y + (T.Phase[(D.B + 64) & 255] >> Shift), D.Depth);
			break;
		}
		case 8:
		case 9:
		case 10:
		case 11:
			Line(D, D.Type, D.Depth);
			break;
		case 12:
		case 13:
		case 14:
		case 15:
			D.Depth = uint8_t(D.Depth + D.C);
			// Subtracting 4 maps kinds 12 to 15 onto the line directions 8 to 11.
			Line(D, D.Type - 4, T.Phase[D.Depth]);
			break;
		case 16:
			if ((Rng.Next() & 15) == 0)
			{
				// DY is drawn before DX, and swapping the lines would swap the offsets.
				const int DY = Rng.Next() * D.D >> 8;
				const int DX = Rng.Next() * D.D >> 8;
				Pulse(D.X + DX, D.Y + DY, D.Depth);
			}
			break;
		case 17:
			for (int r = 0; r < D.D / 2; r++)
				for (int c = 0; c < D.D / 2; c++)
					Set(D.X + c, D.Y + r, D.Depth);
			break;
		case 18:
			D.A = uint8_t(D.A + D.D);
			// A value no larger than the step has just wrapped: 250 + 10 gives 4. The drop pulses
			// then and rests in between.
			if (D.A <= D.D)
				Pulse(D.X, D.Y, D.Depth);
			break;
		case 19:
			D.A = uint8_t(D.A + D.D);
			if (D.A <= D.D)
			{
				// A random restart makes the pause before the next pulse irregular.
				D.A = Rng.Next();
				Pulse(D.X, D.Y, D.Depth);
			}
			break;
		default:
			break;
		}
	}
	// The lattice.
	Toggle++;
	// The passes alternate between the lattices. The four diagonal neighbours belong to the other
	// lattice, so updating in place never reads a cell written in this pass.
	const int P = Toggle % 2;
	auto StepOf = [](int K)
	{
		// Takes off the offset of 512, halves, and clamps to a byte. A flat surface at 128 gives K
		// = 512 + 512 - 256 = 768 and stays at 128. Below 768 the result gets 1 more, so 766 gives
		// 128 as well.
		const int V = K / 2 - 256 + (K <= 767 ? 1 : 0);
		return uint8_t(V < 0 ? 0 : V > 255 ? 255 : V);
	};
	for (int Y = P; Y < H; Y += 2)
		for (int X = P; X < W; X += 2)
		{
			const int Sum = Height(X - 1, Y - 1) + Height(X + 1, Y - 1) + Height(X - 1, Y + 1) + Height(X + 1, Y + 1);
			Height(X, Y) = StepOf(512 + Sum - 2 * Height(X, Y));
		}
	const bool Fluid = Kind == WaterKind::Fluid;
	// Fluid shades by the sum of two heights, from 0 to 510. The other kinds use the slope, which
	// can be negative, so Shaded moves their index up by 512.
	auto Diff = [&](int X, int Y) { return Fluid ? Height(X + 1, Y) + Height(X - 3, Y) : Height(X + 1, Y) - Height(X - 3, Y); };
	auto Shaded = [&](int K) { return Fluid ? Shade[K] : Shade[512 + K]; };
	auto Out = [&](int X, int Y) -> uint8_t& { return Pix[((X % W + W) % W) + ((Y % H + H) % H) * W]; };
	for (int Y = P; Y < H; Y += 2)
		for (int X = P; X < W; X += 2)
		{
			const int A = Diff(X, Y - 1), B = Diff(X, Y + 1), C = Diff(X - 2, Y - 1), E = Diff(X - 2, Y + 1);
			// One lattice cell yields a block of 2x2 texels. One slope doubled, two sums of two
			// and half of the sum of four all have the same scale, so they index the same table.
			Out(X, Y) = Shaded(2 * B);
			Out(X, Y - 1) = Shaded(A + B);
			Out(X - 1, Y) = Shaded(E + B);
			const int Q = A + B + C + E;
			Out(X - 1, Y - 1) = Shaded(Q / 2);
		}
	// The shaded value becomes a shift to the right into the picture. Each texel reads only its
	// own old value, so this works in place. The mask needs a width that is a power of two.
	if (Kind == WaterKind::Wet)
		for (int y = 0; y < H; y++)
			for (int x = 0; x < W; x++)
				Pix[y * W + x] = Picture[y * W + ((x + Pix[y * W + x]) & (W - 1))];
}

/*-----------------------------------------------------------------------------
    Ice.
-----------------------------------------------------------------------------*/

void Ice::Step(float Dt)
{
	TimeCounter += 120.f * Dt;
	// Speed 128 stands still on both axes, but the signs differ: a higher horizontal speed lowers
	// BaseU, while a higher vertical speed raises BaseV.
	BaseU += 2.f * Dt * float(128 - HorizPanSpeed);
	BaseV += 2.f * Dt * float(VertPanSpeed - 128);
	const float Wv = TimeCounter * float(SwingRate + 1);
	const float Amp = float(SwingSize + 1);
	// Rounds halves upwards for negative values too: -2.5 becomes -2.
	auto Round = [](double V) { return float(std::floor(V + 0.5)); };
	if (PanStyle == 0)
		PosU = BaseU, PosV = BaseV;
	else if (PanStyle == 1 || PanStyle == 2)
	{
		PosU = BaseU + Round(Amp * std::sin(double(Wv * 0.0012f)));
		// Style 2 runs the vertical swing a little slower, so its path drifts away from the closed
		// loop of style 1.
		PosV = BaseV + Round(Amp * std::cos(double(Wv * (PanStyle == 1 ? 0.0012f : 0.0011f))));
	}
	else if (PanStyle == 3)
		PosU = BaseU + Round(Amp * std::sin(double(Wv * 0.0012f)) * 0.5), PosV = BaseV;
	else if (PanStyle == 4)
		PosU = BaseU, PosV = BaseV + Round(Amp * std::cos(double(Wv * 0.0012f)) * 0.5);
	// Position is compared in whole texels, so a slow pan redraws only when it crosses to another
	// one.
	const int U = int(std::floor(PosU + 0.5f)), V = int(std::floor(PosV + 0.5f));
	if (U == LastU && V == LastV && !ForceRedraw)
		return;
	LastU = U, LastV = V;
	// The mask wraps negative positions too, for sides that are powers of two: -5 on a width of 64
	// becomes 59.
	const int DU = U & (W - 1), DV = V & (H - 1);
	for (int y = 0; y < H; y++)
		for (int x = 0; x < W; x++)
		{
			// Either the glass slides over a still picture or the picture slides under still
			// glass. The glass value shifts the lookup sideways only.
			if (MoveGlass)
			{
				const int G = Glass[((x + DU) & (W - 1)) + ((y + DV) & (H - 1)) * W];
				Pix[y * W + x] = Picture[((x + G) & (W - 1)) + y * W];
			}
			else
			{
				const int G = Glass[x + y * W];
				Pix[y * W + x] = Picture[((x + DU + G) & (W - 1)) + ((y + DV) & (H - 1)) * W];
			}
		}
	// Reached only after a redraw, so a forced one happens once and Redraws counts pictures, not
	// steps.
	ForceRedraw = false;
	Redraws++;
}
} // namespace RefFractal
