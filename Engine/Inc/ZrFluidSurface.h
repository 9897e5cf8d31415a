// Fluid surfaces: a rectangular grid of heights simulated as waves,
// disturbed by touching actors, script, noise and oscillators; it collides
// as its flat box and draws as a vertex grid (one flat quad at low
// physics detail).
//
// Values from maps and script are checked: a step rate that is not
// positive and finite simulates nothing, a tick runs at most 32 steps and
// warm-up at most 1,000, noise is capped at the vertex count, pling loops
// stay on the grid, and heights that stop being finite reset both buffers
// (one warning).
#pragma once

#include "Core.h"
#include "ZrActor.h"
#include "ZrPrimitive.h"
#include "ZrRenderDevice.h"

// Runs a wave simulation on a height grid and hands the result to collision and drawing.
// AFluidSurfaceInfo holds the state: two height arrays whose roles depend on CurrentBuffer, plus
// the settings from the map. Disturbances enter through the pling methods, and Tick advances the
// steps. UFluidSurfacePrimitive answers collision and bounds queries through its FluidInfo pointer
// back to the surface. For drawing, Render puts a vertex stream and an index buffer on the stack,
// and the surface's fill methods supply their bytes. The height arrays are not saved, so they have
// to be sized before anything steps, plings or draws.
class AFluidSurfaceOscillator;
class UFluidSurfacePrimitive;
class FLevelSceneNode;
struct FDynamicActor;
struct FDynamicLight;

enum
{
	// Vertices per row and rows at most.
	FLUID_MAX_GRID = 255,
	// Simulation steps one tick and the warm-up run at most.
	FLUID_MAX_STEPS_PER_TICK = 32,
	// Caps the work done before first use, whatever PrewarmTime and StepsPerSecond a map asks for.
	// At 20 steps per second, 1,000 steps stand for 50 seconds of waves.
	FLUID_MAX_PREWARM_STEPS = 1000,
	// Bytes of one drawn vertex.
	FLUID_VERTEX_STRIDE = 36,
};

// GridShape keeps this choice as one editable BYTE that is saved with the map, so renumbering the
// values would change the shape of existing surfaces.
enum EFluidGridType
{
	FGT_Square = 0,
	// Rows sit closer together here, at the height of an equilateral triangle whose side is the
	// vertex spacing. With VertexSpacing 64 the rows are about 55.4 apart, so ten rows span about
	// 499 units instead of the square grid's 576.
	FGT_Hexagonal = 1,
};

// FluidUserValue1..7: script-side values no native code reads, kept for
// the layout.
#define ZR_AFLUIDSURFACEINFO_MEMBERS(M)                                                                                \
	M(BYTE, BYTE, GridShape, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, VertexSpacing, 1, CPF_Edit, "")                                                                    \
	M(INT, INT, ColumnCount, 1, CPF_Edit, "")                                                                          \
	M(INT, INT, RowCount, 1, CPF_Edit, "")                                                                             \
	M(FLOAT, FLOAT, SurfaceZScale, 1, CPF_Edit, "")                                                                    \
	M(FLOAT, FLOAT, WaveSpeed, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, SimTimeScale, 1, CPF_Edit, "")                                                                     \
	M(FLOAT, FLOAT, WaveDamping, 1, CPF_Edit, "")                                                                      \
	M(FLOAT, FLOAT, NoiseRate, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, NoiseStrengthRange, 2, CPF_Edit, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDemoRipple, 1, CPF_Edit, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, DemoRippleSpeed, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, DemoRippleStrength, 1, CPF_Edit, "")                                                               \
	M(FLOAT, FLOAT, DemoRippleRadius, 1, CPF_Edit, "")                                                                 \
	M(FLOAT, FLOAT, URepeat, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, UShift, 1, CPF_Edit, "")                                                                           \
	M(FLOAT, FLOAT, VRepeat, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, VShift, 1, CPF_Edit, "")                                                                           \
	M(FLOAT, FLOAT, AlphaPerCurvature, 1, CPF_Edit, "")                                                                \
	M(FLOAT, FLOAT, AlphaPerHeight, 1, CPF_Edit, "")                                                                   \
	M(BYTE, BYTE, AlphaLimit, 1, CPF_Edit, "")                                                                         \
	M(FLOAT, FLOAT, FluidUserValue1, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, FluidUserValue2, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, WakeStrength, 1, CPF_Edit, "")                                                                     \
	M(FLOAT, FLOAT, FluidUserValue3, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, FluidUserValue4, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, FluidUserValue5, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, FluidUserValue6, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, FluidUserValue7, 1, CPF_Edit, "")                                                                  \
	M(ARRAY, TArrayNoInit<DWORD>, ClampBitmap, 1, 0, "int")                                                            \
	M(OBJECT, ATerrainInfo*, GroundTerrain, 1, CPF_Edit, "TerrainInfo")                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDrawBounds, 1, CPF_Edit, "")                                                                    \
	M(BOOL, BITFIELD, bCullBelowViewHeight, 1, CPF_Edit, "")                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, CullViewHeight, 1, CPF_Edit, "")                                                                   \
	M(FLOAT, FLOAT, PrewarmTime, 1, CPF_Edit, "")                                                                      \
	M(FLOAT, FLOAT, StepsPerSecond, 1, CPF_Edit, "")                                                                   \
	M(STRUCT, FColor, SurfaceColor, 1, CPF_Edit, "Color")                                                              \
	M(ARRAY, TArrayNoInit<FLOAT>, HeightsA, 1, DWORD(CPF_Native) | CPF_Transient, "float")                             \
	M(ARRAY, TArrayNoInit<FLOAT>, HeightsB, 1, DWORD(CPF_Native) | CPF_Transient, "float")                             \
	M(ARRAY, TArrayNoInit<BYTE>, VertexAlphas, 1, DWORD(CPF_Native) | CPF_Transient, "byte")                           \
	M(INT, INT, CurrentBuffer, 1, DWORD(CPF_Native) | CPF_Transient, "")                                               \
	M(STRUCT, FBoxNoInit, LocalBounds, 1, DWORD(CPF_Native) | CPF_Transient, "Box")                                    \
	M(STRUCT, FVectorNoInit, GridOrigin, 1, DWORD(CPF_Native) | CPF_Transient, "Vector")                               \
	M(FLOAT, FLOAT, PendingTime, 1, DWORD(CPF_Native) | CPF_Transient, "")                                             \
	M(FLOAT, FLOAT, DemoRippleAngle, 1, DWORD(CPF_Native) | CPF_Transient, "")                                         \
	M(OBJECT, UFluidSurfacePrimitive*, Primitive, 1, CPF_Transient, "FluidSurfacePrimitive")                           \
	M(ARRAY, TArrayNoInit<AFluidSurfaceOscillator*>, Oscillators, 1, CPF_Transient, "object:FluidSurfaceOscillator")   \
	M(INT, INT, bPrewarmed, 1, DWORD(CPF_Native) | CPF_Transient, "")                                                  \
	M(INT, INT, bHeightsWarned, 1, DWORD(CPF_Native) | CPF_Transient, "")

class AFluidSurfaceInfo : public AInfo
{
	DECLARE_CLASS(AFluidSurfaceInfo, AInfo, 0, Engine)
public:
	// The fields come from the member list in list order, so inserting or moving a row shifts the
	// fields after it. That is why the unread FluidUserValue rows have to stay where they are.
	ZR_DECLARE_MEMBERS(ZR_AFLUIDSURFACEINFO_MEMBERS)

	AFluidSurfaceInfo() {}

	// UObject.
	void PostLoad() override;
	void Destroy() override;
	// Edits can change ColumnCount, RowCount or VertexSpacing, and the heights, alphas, clamp bits
	// and bounds all depend on the grid. Data made for the old dimensions does not fit the new
	// ones.
	void PostEditChange() override;
	// AActor.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;
	void PostEditMove() override;
	void Spawned() override;
	UPrimitive* GetPrimitive() override;

	// HeightsA, HeightsB and VertexAlphas are transient, so loading a map does not fill them. They
	// need their size from the grid dimensions before any code indexes them.
	void Init();
	void UpdateSimulation(FLOAT StepTime);
	// Takes a position and a radius in world terms, while PlingVertex takes grid coordinates;
	// GetNearestIndex is the step between the two. The change goes to NewestHeights, so it is not
	// in the drawn buffer until the roles swap.
	void Pling(const FVector& Position, FLOAT Strength, FLOAT Radius);
	void PlingVertex(INT X, INT Y, FLOAT Strength);
	// Hands back the vertex through X and Y. With no return value, it cannot tell the caller that
	// Position lies off the grid.
	void GetNearestIndex(const FVector& Position, INT& X, INT& Y);
	FVector GetVertexPosLocal(INT X, INT Y);
	FVector GetVertexPosWorld(INT X, INT Y);
	// The saved link is the FluidInfo pointer in the oscillator. Oscillators is the transient
	// reverse of it, so it has to be rebuilt after loading and whenever those links change.
	void UpdateOscillatorList();
	// ClampBitmap is the one array in the member list without the transient flag, so it is saved
	// with the actor while heights and alphas are not. It must be rebuilt when the grid dimensions
	// change, or its bits belong to other vertices.
	void RebuildClampedBitmap();
	// Script entry point for Pling. It reads its arguments from Stack, so their order and types
	// must match the script declaration. The native lookup finds it by a string made from the
	// class and method names, so renaming either breaks the link.
	void execPling(FFrame& Stack, void* Result);

	// The row spacing: the vertex spacing, or 0.866025 of it on the
	// hexagonal grid.
	FLOAT RowSpacing() const;
	// The answer is one bit, packed 32 to a DWORD in ClampBitmap. A full grid of 255 by 255 has
	// 65,025 vertices and needs 2,033 words.
	UBOOL IsClamped(INT X, INT Y) const;
	// The buffer the next step reads (plings go there) and the one drawn.
	TArray<FLOAT>& NewestHeights() { return CurrentBuffer == 0 ? HeightsB : HeightsA; }
	// Tests CurrentBuffer the opposite way round from NewestHeights, so the two never return the
	// same array: 0 draws HeightsA while HeightsB is newest, and any other value reverses that.
	// Changing CurrentBuffer swaps both roles without copying. A reference taken before the change
	// then has the other role.
	TArray<FLOAT>& DrawnHeights() { return CurrentBuffer == 0 ? HeightsA : HeightsB; }
	// Whether the step rate can drive the simulation (positive, finite).
	UBOOL HasUsableRate() const;

	// Drawing. The scene renderer calls Render for the surface's dynamic
	// proxy; the fills write the vertex and index data the device asks
	// for (36-byte vertices, 16-bit indices).
	void Render(FDynamicActor* Actor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
	            FRenderInterface* RI);
	// Dest comes without a size, so the bytes written must agree with the stream's GetSize. A grid
	// of 100 by 50 is 5,000 vertices, or 180,000 bytes at the 36-byte stride.
	void FillVertexBuffer(void* Dest);
	void SimpleFillVertexBuffer(void* Dest);
	// Indices name vertices by their place in the vertex data, so this must follow the row order
	// of FillVertexBuffer. Changing the order in one of them scrambles the triangles.
	void FillIndexBuffer(void* Dest);
	// Pairs with SimpleFillVertexBuffer. Both buffers have to make the same choice of detail
	// level, because full-grid indices would run past the end of the flat quad's vertices.
	void SimpleFillIndexBuffer(void* Dest);
};
// Built from the same list as the fields, so a new field takes one row there and the table cannot
// drift from the class.
ZR_MEMBER_TABLE(AFluidSurfaceInfo, ZR_AFLUIDSURFACEINFO_MEMBERS, ZR_NO_EVENTS)

// True when the surface's level runs at the lowest physics detail.
UBOOL UsingLowDetail(AFluidSurfaceInfo* Fluid);

// OscillationTime is running state: it is transient and cannot be edited, so a loaded oscillator
// does not resume where it was when saved. The other rows are map settings.
#define ZR_AFLUIDSURFACEOSCILLATOR_MEMBERS(M)                                                                          \
	M(OBJECT, AFluidSurfaceInfo*, FluidInfo, 1, CPF_Edit, "FluidSurfaceInfo")                                          \
	M(FLOAT, FLOAT, Frequency, 1, CPF_Edit, "")                                                                        \
	M(BYTE, BYTE, Phase, 1, CPF_Edit, "")                                                                              \
	M(FLOAT, FLOAT, Strength, 1, CPF_Edit, "")                                                                         \
	M(FLOAT, FLOAT, Radius, 1, CPF_Edit, "")                                                                           \
	M(FLOAT, FLOAT, OscillationTime, 1, CPF_Transient, "")

// Declares no Tick of its own; time reaches it through UpdateOscillation.
class AFluidSurfaceOscillator : public AActor
{
	DECLARE_CLASS(AFluidSurfaceOscillator, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_AFLUIDSURFACEOSCILLATOR_MEMBERS)

	AFluidSurfaceOscillator() {}

	// Oscillator and surface point at each other, through FluidInfo and Oscillators. Whichever
	// goes first, the other side must not keep using its pointer.
	void Destroy() override;
	// FluidInfo can be edited, so one change may affect two surfaces: the one that listed this
	// oscillator and the one it now names.
	void PostEditChange() override;
	void UpdateOscillation(FLOAT DeltaTime);
};
ZR_MEMBER_TABLE(AFluidSurfaceOscillator, ZR_AFLUIDSURFACEOSCILLATOR_MEMBERS, ZR_NO_EVENTS)

#define ZR_UFLUIDSURFACEPRIMITIVE_MEMBERS(M)                                                                           \
	M(OBJECT, AFluidSurfaceInfo*, FluidInfo, 1, DWORD(CPF_Native) | CPF_Transient, "FluidSurfaceInfo")

class UFluidSurfacePrimitive : public UPrimitive
{
	DECLARE_CLASS(UFluidSurfacePrimitive, UPrimitive, 0, Engine)
public:
	// FluidInfo is transient, so it is not saved; the link has to be set again whenever the
	// surface gets its primitive.
	ZR_DECLARE_MEMBERS(ZR_UFLUIDSURFACEPRIMITIVE_MEMBERS)

	UFluidSurfacePrimitive() {}

	// FluidInfo is marked native, which ordinary property serialization passes over, so an archive
	// that collects object references can see it only through this method.
	void Serialize(FArchive& Ar) override;
	// Follows the engine's convention for checks: 0 means a hit, with Result filled in, and 1
	// means nothing was touched.
	INT PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
	               DWORD ExtraNodeFlags) override;
	// End comes before Start in the parameters. Both are FVector, so swapping them compiles and
	// traces the line backwards. The return value follows the same convention as PointCheck.
	INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
	              DWORD ExtraNodeFlags, DWORD TraceFlags) override;
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	// A nonzero answer would have the engine test the actor's collision cylinder instead of the
	// surface's box.
	INT UseCylinderCollision(const AActor* Owner) override;
};
ZR_MEMBER_TABLE(UFluidSurfacePrimitive, ZR_UFLUIDSURFACEPRIMITIVE_MEMBERS, ZR_NO_EVENTS)

// The per-frame stream and index buffer of a surface, made on the stack by
// each Render with fresh cache ids.
class FFluidSurfaceVertexStream : public FVertexStream
{
public:
	// A borrowed pointer: the stream lives for one Render call and reads the surface's current
	// state during it.
	AFluidSurfaceInfo* Fluid;
	QWORD CacheId;
	// Can stay at 0, because the fresh CacheId of each Render already keeps the device from
	// matching new heights with vertices it cached earlier.
	INT Revision = 0;

	explicit FFluidSurfaceVertexStream(AFluidSurfaceInfo* InFluid);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return Revision; }
	INT GetSize() override;
	INT GetStride() override { return FLUID_VERTEX_STRIDE; }
	// The components listed must add up to the 36-byte stride and keep the order in which the fill
	// methods write them, or the device reads the wrong bytes.
	INT GetComponents(FVertexComponent* Components) override;
	void GetStreamData(void* Dest) override;
	// Asks for a pointer to existing vertices rather than a copy. The surface keeps heights and
	// alphas in separate arrays, not as finished 36-byte vertices.
	void GetRawStreamData(void** Dest, INT FirstVertex) override;
};

class FFluidSurfaceIndexBuffer : public FIndexBuffer
{
public:
	AFluidSurfaceInfo* Fluid;
	QWORD CacheId;

	explicit FFluidSurfaceIndexBuffer(AFluidSurfaceInfo* InFluid);
	QWORD GetCacheId() override { return CacheId; }
	INT GetRevision() override { return 1; }
	INT GetSize() override;
	// Two bytes are enough because of FLUID_MAX_GRID: 255 by 255 vertices give 65,024 as the
	// highest index, below the 16-bit limit of 65,535. Raising the grid limit to 257 would already
	// overflow it.
	INT GetIndexSize() override { return 2; }
	void GetContents(void* Dest) override;
};

// The fluid surface's natives, found by name ("intAFluidSurfaceInfoexecPling").
void* appFindEngineFluidSurfaceInfoNative(const TCHAR* Name);

// Feeds the engine-wide class list, which needs the super class as a second argument.
#define ZR_FLUID_CLASS_TABLES(X)                                                                                       \
	X(AFluidSurfaceInfo, AInfo)                                                                                        \
	X(AFluidSurfaceOscillator, AActor)                                                                                 \
	X(UFluidSurfacePrimitive, UPrimitive)
// The same three classes without their super classes. A new fluid class has to be added to both
// lists.
#define ZR_FLUID_CLASSES(X)                                                                                            \
	X(AFluidSurfaceInfo)                                                                                               \
	X(AFluidSurfaceOscillator)                                                                                         \
	X(UFluidSurfacePrimitive)
