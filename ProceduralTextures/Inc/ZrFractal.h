// The procedural textures of the package "Fire": palettised textures whose
// first mip native code rewrites on every animation step. The fractal base
// (shared sine tables, the shared random bytes, priming, the layout and size
// checks), the fire texture with its spark pool, the water family (wave,
// fluid and wet textures over a half-resolution height lattice) and the ice
// texture. Every class belongs to "Fire"; its script side is written from
// the member tables here into Fire.q.
//
// A texture that fails a check (a script layout that moved, a size that is
// not a power of two, a short first mip, a format other than P8, a fire
// texture wider than 256) is refused with one warning: it keeps its bitmap
// and never steps.
#pragma once

#include "Engine.h"

#include <algorithm>

class UFractalTexture;
class UFireTexture;
class UWaterTexture;

enum
{
	// Spark pool bounds: a stored MaxSparks is clamped into them wherever
	// the pool is sized.
	FIRE_MIN_SPARKS = 4,
	FIRE_MAX_SPARKS = 8192,
	// Spark coordinates are bytes and the slow automaton keeps one row.
	FIRE_MAX_WIDTH = 256,
	// Live drops of a water texture.
	WATER_MAX_DROPS = 256,
	// The frames Prime runs at least when animation is frozen.
	FRACTAL_MIN_PRIME = 48,
};

// Spark kinds (placeable 0..28, from emitters 29..43).
enum ESparkType : BYTE
{
	SPK_Noise = 0,
	SPK_Scatter = 1,
	SPK_Throb = 2,
	SPK_Blink = 3,
	SPK_Burst = 4,
	SPK_Rise = 5,
	SPK_Dribble = 6,
	SPK_ArcRight = 7,
	SPK_ArcLeft = 8,
	SPK_SwingX = 9,
	SPK_HalfSwingX = 10,
	SPK_Orbit = 11,
	SPK_SwingY = 12,
	SPK_Stream = 13,
	SPK_FallingStream = 14,
	SPK_Whirl = 15,
	SPK_Swarm = 16,
	SPK_AreaSparkle = 17,
	SPK_DriftSparkle = 18,
	SPK_DriftGlow = 19,
	SPK_JitterGlow = 20,
	SPK_AreaGlow = 21,
	SPK_Stamp = 22,
	SPK_Bolt = 23,
	SPK_FadingBolt = 24,
	SPK_Crackle = 25,
	SPK_Pinwheel = 26,
	SPK_Wriggle = 27,
	SPK_Ribbon = 28,
	SPK_OrbitX = 29,
	SPK_OrbitY = 30,
	SPK_Inert = 31,
	SPK_BurstSpark = 32,
	SPK_RiseSpark = 33,
	SPK_ArcSpark = 34,
	SPK_SparkleSpark = 35,
	SPK_GlowSpark = 36,
	SPK_FadeInSpark = 37,
	SPK_SwarmSpark = 38,
	SPK_WhirlSpark = 39,
	SPK_RibbonSpark = 40,
	SPK_CoolingSpark = 41,
	SPK_FallSpark = 42,
	SPK_WriggleSpark = 43,
};

// Drop kinds.
enum EDropType : BYTE
{
	DRP_Fixed = 0,
	DRP_Wave = 1,
	DRP_HalfWave = 2,
	DRP_Crest = 3,
	DRP_Wanderer = 4,
	DRP_Noise = 5,
	DRP_SmallCircle = 6,
	DRP_LargeCircle = 7,
	DRP_LineX = 8,
	DRP_LineY = 9,
	DRP_LineDownLeft = 10,
	DRP_LineDownRight = 11,
	DRP_WaveLineX = 12,
	DRP_WaveLineY = 13,
	DRP_WaveLineDownLeft = 14,
	DRP_WaveLineDownRight = 15,
	DRP_Raindrops = 16,
	DRP_Square = 17,
	DRP_Ticker = 18,
	DRP_RandomTicker = 19,
	DRP_SmallCircleBack = 64,
	DRP_LargeCircleBack = 65,
};

// One water drop (8 bytes): its kind, height, half-resolution cell and four
// parameters.
struct alignas(4) FWaterDrop
{
	BYTE Type;
	BYTE Depth;
	BYTE X, Y;
	BYTE ParamA, ParamB, ParamC, ParamD;
};
#define ZR_FWATERDROP_MEMBERS(M)                                                                                       \
	M(BYTE, BYTE, Type, 1, 0, "")                                                                                      \
	M(BYTE, BYTE, Depth, 1, 0, "")                                                                                     \
	M(BYTE, BYTE, X, 1, 0, "")                                                                                         \
	M(BYTE, BYTE, Y, 1, 0, "")                                                                                         \
	M(BYTE, BYTE, ParamA, 1, 0, "")                                                                                    \
	M(BYTE, BYTE, ParamB, 1, 0, "")                                                                                    \
	M(BYTE, BYTE, ParamC, 1, 0, "")                                                                                    \
	M(BYTE, BYTE, ParamD, 1, 0, "")
ZR_STRUCT_TABLE(FWaterDrop, ZR_FWATERDROP_MEMBERS)
static_assert(sizeof(FSpark) == 8 && sizeof(FWaterDrop) == 8, "sparks and drops are 8 bytes");

/*-----------------------------------------------------------------------------
    UFractalTexture: the base of every procedural texture.
-----------------------------------------------------------------------------*/

// FractalWordA, FractalWordB and FractalBytes are script's, unused
// natively (the bytes end the record on its alignment, so that no subclass
// member lies in its tail).
#define ZR_UFRACTALTEXTURE_MEMBERS(M)                                                                                  \
	M(INT, INT, UMask, 1, CPF_Transient, "")                                                                           \
	M(INT, INT, VMask, 1, CPF_Transient, "")                                                                           \
	M(INT, INT, FractalWordA, 1, 0, "")                                                                                \
	M(INT, INT, FractalWordB, 1, 0, "")                                                                                \
	M(INT, INT, TickCount, 1, CPF_Transient, "")                                                                       \
	M(BYTE, BYTE, AddPhase, 1, 0, "")                                                                                  \
	M(BYTE, BYTE, GlobalPhase, 1, 0, "")                                                                               \
	M(BYTE, BYTE, FractalBytes, 2, 0, "")

class UFractalTexture : public UTexture
{
	DECLARE_CLASS(UFractalTexture, UTexture, CLASS_Abstract, Fire)
public:
	ZR_DECLARE_MEMBERS(ZR_UFRACTALTEXTURE_MEMBERS)

	// The shared tables, filled once a process.
	static BYTE PhaseTable[256];
	static BYTE LightPhaseTable[256];
	static SBYTE SignedPhaseTable[256];
	static BYTE SpeedRandArr[512];
	static INT SpeedRindex;
	static INT StaleRindex;

	// Fills the tables on its first call; later calls do nothing.
	static void InitTables();
	// Re-fills the random bytes from appRand seeded with Seed and puts the
	// generator at its start (the game never calls it: the tables are
	// filled once a process; tools and tests that need the same bytes on
	// every run do).
	static void ReseedRandomBytes(DWORD Seed);
	// The next byte of the shared lagged XOR generator.
	static BYTE FractalRand()
	{
		const INT N = (SpeedRindex + 1) & 63;
		const INT M = (N + 31) & 63;
		const BYTE R = SpeedRandArr[N] ^ SpeedRandArr[M];
		SpeedRandArr[M] = R;
		SpeedRindex = N;
		return R;
	}
	// Overwrites the red, green and blue of a palette's 256 entries with
	// the blue-to-white ramp; alpha stays.
	static void BlueLagunaPalette(UPalette* Palette);

	UFractalTexture();
	void Destroy() override;
	void PostLoad() override;
	void PostEditChange() override;
	void Init(INT InUSize, INT InVSize) override;
	void Prime() override;
	// Sets one texel (fire) or two heights (water); nothing here.
	virtual void TouchTexture(INT U, INT V, FLOAT Value);

	// Whether this texture was refused by a check (it never steps).
	UBOOL IsRefused() const;
	// Whether animation may step now: a client whose NoFractalAnim is off,
	// and the texture not refused.
	UBOOL CanAnimate() const;
	// The first mip's texels when the texture is P8 and the mip holds at
	// least USize x VSize bytes; null otherwise (nothing may be drawn).
	BYTE* Bitmap();

protected:
	// Refuses the texture (one warning naming Why).
	void Refuse(const TCHAR* Why);
	void Accept();
	// The script member check: the script class ClassName of this
	// package must hold Member at NativeOffset. False (and the texture
	// refused) when it does not.
	UBOOL CheckScriptMember(const TCHAR* ClassName, const TCHAR* Member, INT NativeOffset);
	// The class-size checks (fire, wet, wave, fractal in that order).
	UBOOL CheckClassSizes();
	// The size checks of a loaded texture; false (refused) on a fault.
	UBOOL CheckLoadedSize(INT MaxWidth);
	// A new palette in the outer: entry i = Ramp(i) with alpha 255, then
	// (with Laguna) the blue ramp; AverageColor from entry 128.
	void MakePalette(FColor (*Ramp)(INT), UBOOL Laguna);
	// The palette re-homed into the texture's own outer when it lives in
	// another package.
	void RehomePalette();
};
ZR_MEMBER_TABLE(UFractalTexture, ZR_UFRACTALTEXTURE_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UFireTexture: heat values, sparks and two automata.
-----------------------------------------------------------------------------*/

// A bolt's segment: start texel and two length codes (bit 0 the direction).
struct FLineSeg
{
	BYTE X, Y, DX, DY;
};

// bFireFlagA and FireBytes are script's, unused natively. Sparks is the
// pool, written by the texture's own serialiser (script holds it as a
// native block).
#define ZR_UFIRETEXTURE_MEMBERS(M)                                                                                     \
	M(BYTE, BYTE, SparkType, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, BurnHeat, 1, CPF_Edit, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bWrapEdges, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, bFireFlagA, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, SparkHeat, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, SparkSize, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, SparkAuxSize, 1, CPF_Edit, "")                                                                       \
	M(BYTE, BYTE, SparkArea, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, SparkFrequency, 1, CPF_Edit, "")                                                                     \
	M(BYTE, BYTE, SparkPhase, 1, CPF_Edit, "")                                                                         \
	M(BYTE, BYTE, SparkHorizSpeed, 1, CPF_Edit, "")                                                                    \
	M(BYTE, BYTE, SparkVertSpeed, 1, CPF_Edit, "")                                                                     \
	M(BYTE, BYTE, SymmetryMode, 1, CPF_Edit, "")                                                                       \
	M(INT, INT, MaxSparks, 1, CPF_Edit, "")                                                                            \
	M(INT, INT, SparkCount, 1, 0, "")                                                                                  \
	M(NATIVE, TArrayNoInit<FSpark>, Sparks, 1, 0, "")                                                                  \
	M(INT, INT, TableHeat, 1, CPF_Transient, "")                                                                       \
	M(BYTE, BYTE, HeatTable, 1024, CPF_Transient, "")                                                                  \
	M(BYTE, BYTE, FireBytes, 4, 0, "")                                                                                 \
	M(BYTE, BYTE, bStampSparks, 1, CPF_Transient, "")                                                                  \
	M(BYTE, BYTE, AnchorX, 1, CPF_Transient, "")                                                                       \
	M(BYTE, BYTE, AnchorY, 1, CPF_Transient, "")

class UFireTexture : public UFractalTexture
{
	DECLARE_CLASS(UFireTexture, UFractalTexture, 0, Fire)
public:
	ZR_DECLARE_MEMBERS(ZR_UFIRETEXTURE_MEMBERS)

	// Process-wide: the open bolt's pin and the painter's memories.
	static INT LightPinX, LightPinY;
	static INT LastMouseX, LastMouseY, LastLeftButton, LastRightButton;

	using UTexture::Clear;
	UFireTexture();
	void Destroy() override;
	void Init(INT InUSize, INT InVSize) override;
	void Clear(DWORD ClearFlags) override;
	void PostLoad() override;
	void Serialize(FArchive& Ar) override;
	void ConstantTimeTick() override;
	void MousePosition(DWORD Buttons, FLOAT U, FLOAT V) override;
	void Click(DWORD Buttons, FLOAT U, FLOAT V) override;
	void TouchTexture(INT U, INT V, FLOAT Value) override;

	// Spark operations.
	void AddSpark(INT X, INT Y);
	void CloseSpark(INT X, INT Y);
	void DeleteSparks(INT X, INT Y, INT Radius);
	void DrawSparkLine(INT X0, INT Y0, INT X1, INT Y1, INT Spacing);
	void FirePaint(INT X, INT Y, DWORD Buttons);
	void TempDrawSpark(INT X, INT Y, INT Heat);
	void RedrawSparks();
	void PostDrawSparks();
	void DrawFlashRamp(FLineSeg Seg, BYTE Heat1, BYTE Heat2);
	void MoveSpark(FSpark& S);
	void MoveSparkXY(FSpark& S, SBYTE DX, SBYTE DY);
	void MoveSparkAngle(FSpark& S, BYTE Angle);
	// The heat table for BurnHeat.
	void BuildHeatTable();
	// The pool sized to MaxSparks (clamped to FIRE_MIN_SPARKS..
	// FIRE_MAX_SPARKS), children dropped first when it shrinks below the
	// live sparks; new slots zero-filled; SparkCount within 0..MaxSparks.
	void ResizePool();

private:
	// One step of spark I; true when it died.
	UBOOL StepSpark(INT I, BYTE* T);
	// A child appended with the listed fields (Type set, others kept).
	FSpark& AddChild(BYTE Kind);
	UBOOL Room() const { return SparkCount < MaxSparks && SparkCount < Sparks.Num(); }
	void Hop(FSpark& S);
	void Jitter(FSpark& S);
	void SetupOscillator(INT Index, INT X, INT Y);
	void PairBolt(INT Index, INT X, INT Y);
	void Draw(BYTE* T, INT X, INT Y, BYTE Value) { T[(X & UMask) + (Y & VMask) * USize] = Value; }
};
ZR_MEMBER_TABLE(UFireTexture, ZR_UFIRETEXTURE_MEMBERS, ZR_NO_EVENTS)

// The two automata over a byte bitmap (USize at most FIRE_MAX_WIDTH).
void CalcSlowFire(BYTE* Bitmap, const BYTE* Table, INT USize, INT VSize);
void CalcWrapFire(BYTE* Bitmap, const BYTE* Table, INT USize, INT VSize);

/*-----------------------------------------------------------------------------
    UWaterTexture and its three kinds.
-----------------------------------------------------------------------------*/

// WaterByteA..D and WaterWordA are script's, unused natively (the word
// ends the record on its alignment). WaveState is the height lattice
// (USize x VSize / 2 bytes, owned).
#define ZR_UWATERTEXTURE_MEMBERS(M)                                                                                    \
	M(BYTE, BYTE, DropType, 1, CPF_Edit, "")                                                                           \
	M(BYTE, BYTE, WaveStrength, 1, CPF_Edit, "")                                                                       \
	M(BYTE, BYTE, DropFrequency, 1, CPF_Edit, "")                                                                      \
	M(BYTE, BYTE, DropPhase, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, WaterByteA, 1, 0, "")                                                                                \
	M(BYTE, BYTE, WaterByteB, 1, 0, "")                                                                                \
	M(BYTE, BYTE, WaterByteC, 1, 0, "")                                                                                \
	M(BYTE, BYTE, DropSize, 1, CPF_Edit, "")                                                                           \
	M(BYTE, BYTE, DropDepth, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, WaterByteD, 1, 0, "")                                                                                \
	M(INT, INT, DropCount, 1, 0, "")                                                                                   \
	M(STRUCT, FWaterDrop, Drops, WATER_MAX_DROPS, 0, "WaterDrop")                                                      \
	M(POINTER, BYTE*, WaveState, 1, CPF_Native | CPF_Transient, "")                                                    \
	M(BYTE, BYTE, ShadeTable, 1028, 0, "")                                                                             \
	M(BYTE, BYTE, StepTable, 1536, CPF_Transient, "")                                                                  \
	M(BYTE, BYTE, PhaseToggle, 1, CPF_Transient, "")                                                                   \
	M(INT, INT, TableStrength, 1, CPF_Transient, "")                                                                   \
	M(INT, INT, WaterWordA, 1, 0, "")

class UWaterTexture : public UFractalTexture
{
	DECLARE_CLASS(UWaterTexture, UFractalTexture, CLASS_Abstract, Fire)
public:
	ZR_DECLARE_MEMBERS(ZR_UWATERTEXTURE_MEMBERS)

	// Process-wide painter memories of every water texture.
	static INT LastMouseX, LastMouseY, LastLeftButton;

	using UTexture::Clear;
	UWaterTexture();
	void Destroy() override;
	void Init(INT InUSize, INT InVSize) override;
	void Clear(DWORD ClearFlags) override;
	void PostLoad() override;
	void MousePosition(DWORD Buttons, FLOAT U, FLOAT V) override;
	void Click(DWORD Buttons, FLOAT U, FLOAT V) override;
	void TouchTexture(INT U, INT V, FLOAT Value) override;

	void AddDrop(INT X, INT Y);
	void DeleteDrops(INT X, INT Y, INT Radius);
	void WaterPaint(INT X, INT Y, DWORD Buttons);
	void WaterRedrawDrops();
	// One lattice step and the texels through ShadeTable[512 + k] of the
	// height differences.
	void CalculateWater();
	// The bytes WaveState holds (0 without one).
	INT WaveStateBytes() const;
	// The lattice (re)made for the current size, every height 128; false
	// when the size cannot hold one.
	UBOOL MakeWaveState();

protected:
	// The lattice step and texels; Sum selects the fluid's height sums.
	void StepLattice(UBOOL Sum);
	UBOOL LatticeReady();
	void FreeWaveState();
};
ZR_MEMBER_TABLE(UWaterTexture, ZR_UWATERTEXTURE_MEMBERS, ZR_NO_EVENTS)

// WaveWordA is script's, unused natively.
#define ZR_UWAVETEXTURE_MEMBERS(M)                                                                                     \
	M(BYTE, BYTE, BumpLightLevel, 1, CPF_Edit, "")                                                                     \
	M(BYTE, BYTE, BumpMapAngle, 1, CPF_Edit, "")                                                                       \
	M(BYTE, BYTE, HighlightRange, 1, CPF_Edit, "")                                                                     \
	M(BYTE, BYTE, HighlightSize, 1, CPF_Edit, "")                                                                      \
	M(INT, INT, WaveWordA, 1, 0, "")

class UWaveTexture : public UWaterTexture
{
	DECLARE_CLASS(UWaveTexture, UWaterTexture, 0, Fire)
public:
	ZR_DECLARE_MEMBERS(ZR_UWAVETEXTURE_MEMBERS)

	UWaveTexture() {}
	void Init(INT InUSize, INT InVSize) override;
	void PostLoad() override;
	void ConstantTimeTick() override;
	void SetWaveLight() {}
};
ZR_MEMBER_TABLE(UWaveTexture, ZR_UWAVETEXTURE_MEMBERS, ZR_NO_EVENTS)

class UFluidTexture : public UWaterTexture
{
	DECLARE_CLASS(UFluidTexture, UWaterTexture, 0, Fire)
public:
	UFluidTexture() {}
	void Init(INT InUSize, INT InVSize) override;
	void PostLoad() override;
	void ConstantTimeTick() override;
	// The lattice step with the texels through ShadeTable[k] of height sums.
	void CalculateFluid();
};

// SourceCopy is the picture scaled up to this texture's size (owned).
#define ZR_UWETTEXTURE_MEMBERS(M)                                                                                      \
	M(OBJECT, UTexture*, SourceTexture, 1, CPF_Edit, "Engine.Texture")                                                 \
	M(OBJECT, UTexture*, PriorSource, 1, CPF_Transient, "Engine.Texture")                                              \
	M(POINTER, BYTE*, SourceCopy, 1, CPF_Native | CPF_Transient, "")

class UWetTexture : public UWaterTexture
{
	DECLARE_CLASS(UWetTexture, UWaterTexture, 0, Fire)
public:
	ZR_DECLARE_MEMBERS(ZR_UWETTEXTURE_MEMBERS)

	UWetTexture();
	void Destroy() override;
	void Init(INT InUSize, INT InVSize) override;
	void PostLoad() override;
	void ConstantTimeTick() override;
	void SetRefractionTable();
	void ApplyWetTexture();

private:
	void FreeSourceCopy();
	// The picture the refraction reads, checked against this texture's
	// size; null when there is none or it does not fit.
	const BYTE* Picture();
};
ZR_MEMBER_TABLE(UWetTexture, ZR_UWETTEXTURE_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UIceTexture: a picture seen through sliding glass.
-----------------------------------------------------------------------------*/

// bIceFlagA and IceWord are script's, unused natively.
#define ZR_UICETEXTURE_MEMBERS(M)                                                                                      \
	M(OBJECT, UTexture*, GlassTexture, 1, CPF_Edit, "Engine.Texture")                                                  \
	M(OBJECT, UTexture*, SourceTexture, 1, CPF_Edit, "Engine.Texture")                                                 \
	M(BYTE, BYTE, PanStyle, 1, CPF_Edit, "")                                                                           \
	M(BYTE, BYTE, TimeStyle, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, HorizPanSpeed, 1, CPF_Edit, "")                                                                      \
	M(BYTE, BYTE, VertPanSpeed, 1, CPF_Edit, "")                                                                       \
	M(BYTE, BYTE, SwingRate, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, SwingSize, 1, CPF_Edit, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bMoveGlass, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, bIceFlagA, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, TimeCounter, 1, CPF_Transient, "")                                                                 \
	M(FLOAT, FLOAT, BaseU, 1, 0, "")                                                                                   \
	M(FLOAT, FLOAT, BaseV, 1, 0, "")                                                                                   \
	M(FLOAT, FLOAT, PosU, 1, CPF_Transient, "")                                                                        \
	M(FLOAT, FLOAT, PosV, 1, CPF_Transient, "")                                                                        \
	M(INT, INT, IceWord, 1, 0, "")                                                                                     \
	M(INT, INT, LastU, 1, CPF_Transient, "")                                                                           \
	M(INT, INT, LastV, 1, CPF_Transient, "")                                                                           \
	M(OBJECT, UTexture*, PriorGlass, 1, CPF_Transient, "Engine.Texture")                                               \
	M(OBJECT, UTexture*, PriorSource, 1, CPF_Transient, "Engine.Texture")                                              \
	M(POINTER, BYTE*, CopiedTo, 1, CPF_Native | CPF_Transient, "")                                                     \
	M(INT, INT, bForceRedraw, 1, CPF_Transient, "")

class UIceTexture : public UFractalTexture
{
	DECLARE_CLASS(UIceTexture, UFractalTexture, 0, Fire)
public:
	ZR_DECLARE_MEMBERS(ZR_UICETEXTURE_MEMBERS)

	// Process-wide: the last mouse position of every ice texture.
	static FLOAT MouseLastU, MouseLastV;

	UIceTexture();
	void Init(INT InUSize, INT InVSize) override;
	void PostLoad() override;
	void Tick(FLOAT DeltaSeconds) override;
	void ConstantTimeTick() override;
	void MousePosition(DWORD Buttons, FLOAT U, FLOAT V) override;
	void Click(DWORD, FLOAT, FLOAT) override {}

	void MoveIcePosition(FLOAT DeltaTime);
	void RenderIce(FLOAT DeltaTime);
	void BlitTexIce();
	void BlitIceTex();

private:
	// The picture and glass texels checked against this texture's size
	// (P8, same size, whole mips); false when a redraw must draw nothing.
	UBOOL RedrawInputs(BYTE*& T, const BYTE*& P, const BYTE*& G);
};
ZR_MEMBER_TABLE(UIceTexture, ZR_UICETEXTURE_MEMBERS, ZR_NO_EVENTS)

// The native offset of a member of a class's table (where the script
// linker puts it, which the table checks against the C++ layout).
template <class T>
constexpr INT appFractalMemberOffset(const TCHAR* Name)
{
	typedef TMemberTable<T> Table;
	return ZrMemberLayout::Walk(Table::Rows, Table::Count, Table::Start,
	                            ZrMemberLayout::IndexOf(Table::Rows, Table::Count, Name))
	    .Offset;
}

// The first mip of a texture as P8 texels (loaded unless parametric), when
// it holds at least its USize x VSize bytes; null otherwise.
const BYTE* appFractalSourceTexels(UTexture* Texture);
