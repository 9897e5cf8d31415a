// Light-map helpers of the scene renderer: the packer that places
// rectangles (light maps in their pages, shadow bitmaps in the batcher's
// drawing area) and the lookup tables of the light-map lighting code.
#pragma once

#include "Core.h"
#include "ZrModel.h"

struct FDynamicLight;
class AActor;
class ULevel;
class UViewport;
class FRenderInterface;

// The light effects the light-map texels tell apart beyond those of the
// light records (ZrActorRecords.h, which also names the subtractive
// LE_Negative): their own falloffs and animations.
enum : BYTE
{
	LE_Searchlight = 4,
	LE_SlowWave = 5,
	LE_FastWave = 6,
	LE_Shock = 9,
	LE_Disco = 10,
	LE_Shell = 14,
	LE_Interference = 16,
	LE_Rotor = 18,
};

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

/*-----------------------------------------------------------------------------
    Light-map texels: the zone's ambient, then every static light's
    smoothed visibility times its falloff, merged with saturation. The
    buffers live in GSceneMem under the caller's mark.
-----------------------------------------------------------------------------*/

// The visibility of a bitmap smoothed by the 3 x 3 filter: SizeY rows of
// 8 * Stride bytes. Without a bitmap, or for a one-row rectangle, W x H
// bytes of 255 (everything visible).
BYTE* SmoothLightBitmap(FLightBitmap* Bitmap, INT MinX, INT MinY, INT MaxX, INT MaxY);
// The light's intensity over the inclusive rectangle (W x H bytes, row by
// row), by its effect, from the visibility (rows 8 * Stride bytes apart with
// a bitmap, else W).
BYTE* Illuminate(BYTE* Visibility, FBspSurf& Surf, FLightMap* LightMap, FLightBitmap* Bitmap, INT MinX, INT MinY,
                 INT MaxX, INT MaxY, FDynamicLight* Light);
// Adds (or, for a negative light, subtracts) the light's colour scaled by
// the intensities into the rectangle of Dest, whose rows are DestStride
// texels apart.
void MergeLightMap(BYTE* Intensity, INT MinX, INT MinY, INT MaxX, INT MaxY, FDynamicLight* Light, FColor* Dest,
                   INT DestStride);
// A -= B in red, green and blue, each floored at 0; alpha unchanged.
void ColorSubtract(FColor& A, const FColor& B);
// The inclusive texel rectangle of a light map that a light's sphere
// (radius squared scaled by RadiusSquaredScale) covers on the surface
// plane; the whole map for a sunlight.
void appLightMapLightBounds(const FLightMap& LightMap, const FBspSurf& Surf, const FVector& Position, FLOAT Radius,
                            UBOOL bSunlight, FLOAT RadiusSquaredScale, INT& MinX, INT& MinY, INT& MaxX, INT& MaxY);
// The attenuation-table index of a squared distance from a light whose
// radius (at least 1) is RPrime: 4093 at the radius.
INT appLightMapDistanceIndex(FLOAT DistSquared, FLOAT RPrime);
// The same index for every texel of a W x H rectangle whose first texel
// lies at V0 from the light, stepping by XAxis and YAxis, by forward
// differences; -1 beyond the table's last entry (4095).
void appLightMapDistanceIndices(const FVector& V0, const FVector& XAxis, const FVector& YAxis, FLOAT RPrime, INT W,
                                INT H, INT* Out);
// The id of a light map's record in GCache.
QWORD appLightMapCacheId(const UModel* Model, INT LightMapIndex, INT ZoneIndex);

// The largest number of light maps a model may hold: the cache id keeps a
// light map's index in 16 bits.
inline constexpr INT MAX_MODEL_LIGHTMAPS = 65536;

/*-----------------------------------------------------------------------------
    The lighting build's pieces (ZrModelLight.cpp).
-----------------------------------------------------------------------------*/

// The packing of the light-map page being filled.
extern FSurfaceLayout LightMapLayout;

// Starts a new light-map page of the level's model.
void CreateLightMapTexture(ULevel* Level);
// The index of the light map of a (surface, zone) pair, made when missing;
// -1 when the surface cannot have one (no normal, or the model is full).
INT SetupLightMap(ULevel* Level, INT SurfaceIndex, INT ZoneIndex);
// Appends the static lights of a leaf's light run.
void CalculateLeafLights(UModel* Model, INT LeafIndex, TArray<AActor*>* Lights);
// Adds the lights of Lights that reach a node's surface to that surface's
// list in SurfaceLights (one list per surface).
void CalculateSurfaceLights(UModel* Model, INT NodeIndex, TArray<AActor*>* Lights, TArray<AActor*>* SurfaceLights);
// The same for the subtree under a node; its lights are appended to Lights.
void CalculateNodeLights(UModel* Model, INT NodeIndex, TArray<AActor*>* Lights, TArray<AActor*>* SurfaceLights);
// The order of light lists: negative lights after every other.
INT Compare(AActor* A, AActor* B);

// One queued bitmap: its light map's index and its own in that map.
struct FLightBitmapRef
{
	INT LightMapIndex;
	INT BitmapIndex;
};

// Fills the visibility bitmaps of the lighting build: on the device, many
// bitmaps rendered from their lights into one 512 x 512 area and read back
// together, or, where no device can render into a target, by tracing a
// line from every texel to its light.
class FLightBitmapBatcher
{
public:
	enum
	{
		AREA_SIZE = 512
	};
	UModel* Model = nullptr;
	ULevel* Level = nullptr;
	UViewport* Viewport = nullptr;
	FRenderInterface* RI = nullptr;
	TArray<FLightBitmapRef> Bitmaps;
	FSurfaceLayout* Layout = nullptr;
	// The read-back pixels, row by row.
	static FColor FrameBuffer[AREA_SIZE * AREA_SIZE];

	FLightBitmapBatcher() = default;
	~FLightBitmapBatcher();
	FLightBitmapBatcher(const FLightBitmapBatcher&) = delete;
	FLightBitmapBatcher& operator=(const FLightBitmapBatcher&) = delete;

	// Makes the lighting viewport when the level's engine has a client with
	// a device (it shares that device and opens no window); without one the
	// bitmaps are traced, as they are when the device renders into no
	// target.
	void OpenLightingViewport();
	// Reads back what is pending and destroys the lighting viewport.
	void CloseLightingViewport();
	// Renders (or traces) a bitmap's visibility; its bits are valid after
	// the next Flush.
	void AddBitmap(INT LightMapIndex, INT BitmapIndex);
	// Reads the area back into the queued bitmaps and closes it.
	void Flush();
	// Writes every queued bitmap's bits from FrameBuffer: white is lit; a
	// sunlit texel must also lie in a zone (found with DefaultZone's help).
	void ReadBack(class ALevelInfo* DefaultZone);

private:
	// Locks the viewport and binds the area's target; false (the viewport
	// dropped, the rest traced) when either fails.
	UBOOL BeginArea();
	class FAuxRenderTarget* Target = nullptr;
	// The lighting viewport this batcher made, and its view actor.
	UViewport* OwnedViewport = nullptr;
	class APlayerController* ViewActor = nullptr;
};

// Fills a bitmap by tracing: a bit is set when a line from its texel's
// centre, half a unit off the surface toward the light, reaches the light
// (a sunlight: 65536 units toward the sun, a sky backdrop counting as clear,
// and the texel inside a zone) without a hit.
void appTraceLightBitmap(UModel* Model, ULevel* Level, INT LightMapIndex, INT BitmapIndex);
