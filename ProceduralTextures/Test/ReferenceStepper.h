// An independent model of the procedural textures' steps, for the tests to
// compare the module with: its own tables and random bytes, the heat table
// and both fire automata, every spark and drop kind, the lattice step and
// the wet and ice redraws. It knows nothing of the module or the engine:
// plain bytes in, plain bytes out.
#pragma once

#include <cstdint>
#include <vector>

namespace RefFractal
{
// The shared tables.
struct Tables
{
	uint8_t Phase[256];
	uint8_t Light[256];
	int8_t Signed[256];
	Tables();
};
const Tables& SharedTables();

// The lagged XOR generator over the first 64 of 512 bytes.
struct Random
{
	uint8_t Bytes[512] = {};
	int Index = 0;
	uint8_t Next();
};

// A fire texture's whole state.
struct Spark
{
	uint8_t Type, Heat, X, Y, A, B, C, D;
	bool operator==(const Spark& O) const
	{
		return Type == O.Type && Heat == O.Heat && X == O.X && Y == O.Y && A == O.A && B == O.B && C == O.C &&
		       D == O.D;
	}
};
struct Fire
{
	int W = 0, H = 0;
	std::vector<uint8_t> Pix;
	std::vector<Spark> Pool; // MaxSparks slots
	int Count = 0;
	uint8_t SparkType = 0, BurnHeat = 0, SparkHeat = 0, SparkSize = 0, SparkAuxSize = 0, SparkArea = 0;
	uint8_t SparkFrequency = 0, SparkPhase = 0, SparkHorizSpeed = 0, SparkVertSpeed = 0, SymmetryMode = 0;
	bool WrapEdges = false;
	uint8_t AnchorX = 0, AnchorY = 0;
	bool StampSparks = true;
	int TickCount = 0;
	uint8_t AddPhase = 0, GlobalPhase = 0;
	// Process-wide in the texture: the open bolt's pin.
	int PinX = 0, PinY = 0;

	// One animation step (sparks, automaton, stamps).
	void Step(Random& R);
	// Places a spark of SparkType.
	void Add(int X, int Y, Random& R);
	void Close();
};
// The heat table for a burn heat.
std::vector<uint8_t> HeatTable(uint8_t BurnHeat);
void SlowFire(std::vector<uint8_t>& Pix, int W, int H, const std::vector<uint8_t>& Table);
void WrapFire(std::vector<uint8_t>& Pix, int W, int H, const std::vector<uint8_t>& Table);

// A water texture's state.
enum class WaterKind
{
	Wave,
	Fluid,
	Wet,
};
struct Drop
{
	uint8_t Type, Depth, X, Y, A, B, C, D;
};
struct Water
{
	WaterKind Kind = WaterKind::Wave;
	int W = 0, H = 0;
	std::vector<uint8_t> Pix;
	std::vector<uint8_t> Heights; // W x H / 2, the texture's own row form
	Drop Drops[256] = {};
	int Count = 0;
	int TickCount = 0;
	uint8_t AddPhase = 0, Toggle = 0;
	uint8_t Shade[1028] = {};
	std::vector<uint8_t> Picture; // the wet texture's, W x H
	uint8_t DropType = 0, DropFrequency = 0, DropPhase = 0, DropSize = 0, DropDepth = 0;

	void Step(Random& R);
	void Add(int X, int Y, Random& R);
	// The height of lattice site (x, y).
	uint8_t& Height(int X, int Y);
};

// An ice texture's state.
struct Ice
{
	int W = 0, H = 0;
	std::vector<uint8_t> Pix, Glass, Picture;
	uint8_t PanStyle = 0, HorizPanSpeed = 128, VertPanSpeed = 128, SwingRate = 0, SwingSize = 0;
	bool MoveGlass = true;
	float TimeCounter = 0, BaseU = 0, BaseV = 0, PosU = 0, PosV = 0;
	int LastU = -1, LastV = -1;
	bool ForceRedraw = true;
	int Redraws = 0;

	// One constant-time step (1/120 s).
	void Step(float DeltaTime = 0.008333334f);
};
} // namespace RefFractal
