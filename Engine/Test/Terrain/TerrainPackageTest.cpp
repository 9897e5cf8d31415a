// Terrain through packages written at chosen package versions and loaded
// by the real loader, with the Engine classes' script sides from the
// install tree's Engine.q (so the decoration layers and bitmaps travel as
// tagged properties); and the hostile table: damaged counts, odd sizes and
// fluid rates, each in a time-limited child process.
#include "Bsp/BspTestSupport.h"
#include "ChildTests.h"
#include "Terrain/TerrainTestSupport.h"

#include <stdlib.h>
#include <string>
#include <unistd.h>

using namespace ZrTerrainTest;

namespace
{
// Base of the child-side loader test. The body below runs in a separate process started by
// VersionGatesThroughTheLoader, so whatever it loads or changes stays out of the other tests.
class TerrainPackageChild : public ZrBspTest::FBspFixture
{
protected:
	// Returns void because the ASSERT macros leave a function with a bare return. Core is loaded
	// ahead of Engine, and both before the test builds any terrain.
	void LoadScriptSides()
	{
		ASSERT_NE(UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/Core.q"), LF_Quiet | LF_NoWarning),
		          nullptr);
		ASSERT_NE(UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/Engine.q"), LF_Quiet | LF_NoWarning),
		          nullptr);
	}
};

// One package version and what loading it gives.
struct FGate
{
	INT Version;
	UBOOL bColors;       // vertex colours stored
	UBOOL bLit, bHeading; // decoration switches that survive
};
} // namespace

TEST_F(TerrainPackageChild, VersionGates)
{
	LoadScriptSides();
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("TerrainGate"));
	// The heightmap lives in a texture package of its own, loaded from
	// its file: the terrain's packages import it, whatever their version.
	UPackage* TexSource = UObject::CreatePackage(nullptr, TEXT("TerrainGateTextureSource"));
	// The format is set before Init(16, 16), which then sizes the texture with that format.
	UTexture* Source = ConstructObject<UTexture>(UTexture::StaticClass(), TexSource, FName(TEXT("Heights")), RF_Public);
	Source->Format = TEXF_G16;
	Source->Init(16, 16);
	FStringOutputDevice SaveErrors;
	const FString TexFile = ZrBspTest::W(Dir.Path("TerrainGateTextures.qtx").c_str());
	ASSERT_TRUE(UObject::SavePackage(TexSource, nullptr, RF_Public, *TexFile, &SaveErrors)) << appToAnsi(*SaveErrors);
	UObject* TexPkg = UObject::LoadPackage(nullptr, *TexFile, LF_Quiet | LF_NoWarning);
	ASSERT_NE(TexPkg, nullptr);
	ATerrainInfo* T = ConstructObject<ATerrainInfo>(ATerrainInfo::StaticClass(), Pkg, FName(TEXT("Terrain")));
	ASSERT_NE(T, nullptr);
	// The terrain points at the copy that came from the file, not at Source, so a saved terrain
	// package has a real package to import from. The heights are filled in after the texture file
	// was written, so they exist in this loaded copy only.
	T->HeightMap = FindObject<UTexture>(TexPkg, TEXT("Heights"));
	ASSERT_NE(T->HeightMap, nullptr);
	FillHeights(T->HeightMap, [](INT X, INT Y) { return 32767 + 20 * X - 7 * Y; });
	T->HeightMapScale = FVector(10, 10, 256);
	T->SectorSize = 8;
	// Placement new appends one element to the array and returns a pointer into its storage. D
	// must not be used after anything else is added to DecoLayers.
	FDecorationLayer* D = new (T->DecoLayers) FDecorationLayer();
	D->LitDirectional = D->DisregardTerrainLighting = D->RandomHeading = 1;
	D->Seed = 5;
	T->SetupSectors();
	T->CalcCoords();
	// Bit 3 of word 0 is quad (3, 0). Its neighbour, bit 4, stays set, so the checks after loading
	// catch a bitmap that is lost as well as one that is shifted.
	T->QuadVisibilityBitmap(0) &= ~(1u << 3);
	T->Update(0.f);
	// Written after the update, which is what fills the colours. A value other than white shows
	// whether the stored colour or a fresh one came back.
	T->VertexColors(0) = FColor(200, 10, 20, 255);
	const FBox Box0 = T->Sectors(0)->BoundingBox;
	// Columns are version, colours, lit switches, heading switch. The pair 116 and 117 pins the
	// exact version where colours start; the lit switches appear between 110 and 116, the heading
	// switch between 117 and 127.
	const FGate Gates[] = {{60, 0, 0, 0},  {80, 0, 0, 0},  {86, 0, 0, 0},  {90, 0, 0, 0},
	                       {110, 0, 0, 0}, {116, 0, 1, 0}, {117, 1, 1, 0}, {127, 1, 1, 1}};
	for (const FGate& G : Gates)
	{
		SCOPED_TRACE(G.Version);
		FString Error;
		const std::string File = "TerrainGate" + std::to_string(G.Version) + ".krv";
		UObject* Loaded = SaveAndLoad(Pkg, File.c_str(), G.Version, Error);
		ASSERT_NE(Loaded, nullptr) << ZrBspTest::N(Error);
		ATerrainInfo* L = FindObject<ATerrainInfo>(Loaded, TEXT("Terrain"));
		ASSERT_NE(L, nullptr);
		EXPECT_FALSE(L->bRefused);
		EXPECT_EQ(L->MapSizeX, 16);
		// 16 vertices a side with 8-quad sectors give 2 sectors a side, 4 in all, and 16 * 16 =
		// 256 vertices.
		EXPECT_EQ(L->SectorCountX, 2);
		ASSERT_EQ(L->Sectors.Num(), 4);
		EXPECT_EQ(L->Vertices.Num(), 256);
		// Index 17 is vertex (1, 1), since 1 + 1 * 16 = 17.
		EXPECT_EQ(L->Vertices(17), T->Vertices(17));
		EXPECT_EQ(L->LoadedHeightMap, L->HeightMap);
		EXPECT_FALSE(L->QuadVisible(3, 0));
		EXPECT_TRUE(L->QuadVisible(4, 0));
		// Sectors: the box survives every form (eight points up to 116).
		UTerrainSector* S = L->Sectors(0);
		EXPECT_EQ(S->Info, L);
		// No stream is assigned until the first update. The LineCheck below triggers it, after
		// which the index is 0 or more, so this check has to come before that call.
		EXPECT_EQ(S->StreamIndex, -1);
		EXPECT_EQ(S->BoundingBox.Min, Box0.Min);
		EXPECT_EQ(S->BoundingBox.Max, Box0.Max);
		// Decoration switches newer than the package are cleared.
		ASSERT_EQ(L->DecoLayers.Num(), 1);
		EXPECT_EQ(L->DecoLayers(0).Seed, 5);
		EXPECT_EQ(L->DecoLayers(0).LitDirectional, G.bLit);
		EXPECT_EQ(L->DecoLayers(0).DisregardTerrainLighting, G.bLit);
		EXPECT_EQ(L->DecoLayers(0).RandomHeading, G.bHeading);
		// Vertex colours: stored from 117; older ones come white with the
		// first update.
		EXPECT_EQ(L->VertexColors.Num(), G.bColors ? 256 : 0);
		FCheckResult Hit;
		// Vertices are 10 units apart, so an offset of (3, 3) puts the line inside quad (5, 5)
		// rather than on an edge. It runs from 100 above to 100 below; a result of 0 means a hit.
		const FVector Top = L->Vertices(5 + 5 * 16) + FVector(3, 3, 100);
		EXPECT_EQ(L->LineCheck(Hit, Top - FVector(0, 0, 200), Top, FVector(0, 0, 0), 0, 0), 0);
		ASSERT_EQ(L->VertexColors.Num(), 256);
		EXPECT_EQ(L->VertexColors(0), G.bColors ? FColor(200, 10, 20, 255) : FColor(255, 255, 255, 255));
		EXPECT_GE(L->Sectors(0)->StreamIndex, 0);
	}
	ZrEndChild();
}

TEST(TerrainPackageTest, VersionGatesThroughTheLoader)
{
	// The string must match the fixture and test name above; renaming one means renaming the
	// other.
	EXPECT_EQ(ZrRunChildTest("TerrainPackageChild.VersionGates", {}), ZrChildPassed);
}

/*-----------------------------------------------------------------------------
    The hostile table.
-----------------------------------------------------------------------------*/

namespace
{
class TerrainHostileChild : public FTerrainTest
{
protected:
	// Runs every operation a map or script can reach on the terrain.
	void Exercise(ATerrainInfo* T)
	{
		// Results are ignored throughout: the operations only have to return, whatever state the
		// terrain is in.
		FCheckResult Hit;
		for (INT i = 0; i < 8; i++)
		{
			// P moves from (-300, -150) at i = 0 to (330, 130) at i = 7, so the lines cross the
			// terrain and also pass outside its edges. The poke's second argument runs from 0 to
			// 280.
			const FVector P(-300.f + 90.f * i, 40.f * i - 150.f, 400.f);
			T->LineCheck(Hit, P - FVector(10, 20, 900), P, FVector(0, 0, 0), TRACE_WantMaterial, 0);
			T->LineCheck(Hit, P - FVector(300, -20, 900), P, FVector(22, 22, 44), 0, 1);
			T->PointCheck(Hit, P - FVector(0, 0, 400), FVector(22, 22, 44), 0);
			T->PokeTerrain(P - FVector(0, 0, 400), 40 * i, 30);
		}
		T->PokeTerrain(FVector(NAN, 0, 0), 30, 30);
		T->PokeTerrain(FVector(0, 0, 0), 2147483647, -2147483647);
		T->Update(0.f);
		T->CheckComputeDataOnLoad();
		Level->UpdateTerrainArrays();
		// The multi-line check takes its results from GMem; popping the mark gives that memory
		// back.
		FMemStackMark Mark(GMem);
		Level->MultiLineCheck(GMem, FVector(0, 0, -600), FVector(0, 0, 300), FVector(0, 0, 0), nullptr, TRACE_World,
		                      nullptr);
		Mark.Pop();
	}
	ATerrainInfo* Fresh(INT Size, INT SectorSize)
	{
		// Heights cycle through 32767, 33067 and 33367 along x and y, so neighbouring vertices
		// always differ and no quad is flat.
		return MakeTerrain(FVector(0, 0, -100), Size, FVector(15, 15, 256), SectorSize,
		                   [](INT X, INT Y) { return 32767 + 300 * ((X + Y) % 3); });
	}
	// A loaded terrain whose counts the case damaged: PostLoad refuses it.
	void Damaged(void (*Damage)(ATerrainInfo& T))
	{
		// 16 with sectors of 8 gives sectors 0 to 3, which the cases index directly.
		ATerrainInfo* T = Fresh(16, 8);
		ASSERT_NE(T, nullptr);
		Damage(*T);
		// Cleared after the damage, so only lines logged by PostLoad are counted. Exactly one
		// refusal is expected, even if several values are inconsistent.
		Log->Clear();
		T->PostLoad();
		INT Refusals = 0;
		for (const std::string& L : Log->Lines)
			Refusals += L.rfind("Warning: Terrain", 0) == 0 && L.find("refused") != std::string::npos;
		EXPECT_EQ(Refusals, 1);
		EXPECT_TRUE(T->bRefused);
		Exercise(T);
		FCheckResult Hit;
		// A vertical line through the terrain's middle still misses (1 is no hit), so nothing in
		// Exercise has brought the refused terrain back.
		EXPECT_EQ(T->LineCheck(Hit, FVector(0, 0, -900), FVector(0, 0, 900), FVector(0, 0, 0), 0, 0), 1);
	}
};

// Each name needs a branch in Run below: a name without one ends in FAIL, and a branch whose name
// is not listed here is never run.
const char* const HostileCases[] = {
    "MapSizeBeyondHeightmap", "VerticesShort", "NormalsShort", "SectorsShort", "SectorOutside", "SectorForeign",
    "ScaleZero", "ScaleNaN", "SectorSizeZero", "ThreeByThree", "NonSquareAlpha", "FluidRates",
};
} // namespace

TEST_F(TerrainHostileChild, Run)
{
	// SIGALRM ends the process after 60 seconds, so an endless loop shows up as a failed child
	// instead of blocking the whole run.
	alarm(60);
	const std::string Case = getenv("ZR_TERRAIN_CASE") ? getenv("ZR_TERRAIN_CASE") : "";
	if (Case == "MapSizeBeyondHeightmap")
		Damaged([](ATerrainInfo& T) { T.MapSizeX = 1000; });
	else if (Case == "VerticesShort")
		Damaged([](ATerrainInfo& T) { T.Vertices.Remove(0, 10); });
	else if (Case == "NormalsShort")
		Damaged([](ATerrainInfo& T) { T.QuadNormals.Remove(0, 1); });
	else if (Case == "SectorsShort")
		Damaged([](ATerrainInfo& T) { T.Sectors.Remove(3); });
	else if (Case == "SectorOutside")
		Damaged([](ATerrainInfo& T) { T.Sectors(3)->QuadsX = 500; });
	else if (Case == "SectorForeign")
		Damaged([](ATerrainInfo& T) { T.Sectors(1)->Info = nullptr; });
	else if (Case == "ScaleZero")
		Damaged([](ATerrainInfo& T) { T.HeightMapScale.Z = 0.f; });
	else if (Case == "ScaleNaN")
		Damaged([](ATerrainInfo& T) { T.HeightMapScale.X = NAN; });
	else if (Case == "SectorSizeZero")
	{
		ATerrainInfo* T = Fresh(32, 0);
		ASSERT_NE(T, nullptr);
		EXPECT_EQ(T->EffectiveSectorSize(), 2);
		// The field changes while the sectors built for the effective size of 2 stay in place, so
		// the operations meet a size that disagrees with them.
		T->SectorSize = 1;
		Exercise(T);
		T->SectorSize = 0;
		Exercise(T);
	}
	else if (Case == "ThreeByThree")
	{
		// A package's 3 x 3 heightmap: no sector fits, collision still
		// works over its four quads.
		ATerrainInfo* T = Fresh(4, 16);
		ASSERT_NE(T, nullptr);
		// Only the recorded size shrinks; the texels of the 4 x 4 texture remain. PostEditChange
		// then rebuilds the terrain from the new size.
		T->HeightMap->USize = T->HeightMap->VSize = 3;
		T->PostEditChange();
		EXPECT_EQ(T->MapSizeX, 3);
		EXPECT_EQ(T->Sectors.Num(), 0);
		EXPECT_EQ(T->QuadVisibilityBitmap.Num(), 1);
		FCheckResult Hit;
		const FVector Mid = T->Vertices(0) + FVector(5, 3, 0);
		EXPECT_EQ(T->LineCheck(Hit, Mid - FVector(0, 0, 900), Mid + FVector(0, 0, 900), FVector(0, 0, 0), 0, 0), 0);
		Exercise(T);
		Fresh(2, 16);
	}
	else if (Case == "NonSquareAlpha")
	{
		ATerrainInfo* T = Fresh(16, 8);
		ASSERT_NE(T, nullptr);
		T->Layers[0].Material = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
		// Neither alpha map matches the 16 x 16 heightmap: one is shorter in V, the other larger
		// both ways and in a different format.
		T->Layers[0].AlphaMap = MakeTexture(Pkg, TEXF_L8, 16, 4);
		T->Layers[1].Material = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
		T->Layers[1].AlphaMap = MakeTexture(Pkg, TEXF_RGBA8, 32, 32);
		Exercise(T);
	}
	else if (Case == "FluidRates")
	{
		Info->PhysicsDetailLevel = 2;
		for (FLOAT Rate : {0.f, -1.f, 1e9f, NAN})
		{
			AFluidSurfaceInfo* F = static_cast<AFluidSurfaceInfo*>(
			    Level->SpawnActor(AFluidSurfaceInfo::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0),
			                      nullptr, 1));
			ASSERT_NE(F, nullptr);
			F->DrawScale = 1.f;
			F->DrawScale3D = FVector(1, 1, 1);
			// NaN compares unequal to everything, so it takes 64 columns like 0 and -1; only the
			// 1e9 rate gets the wide grid.
			F->ColumnCount = Rate == 1e9f ? 255 : 64;
			F->RowCount = 64;
			F->VertexSpacing = 4.f;
			F->WaveSpeed = 1e6f;
			F->StepsPerSecond = Rate;
			F->SimTimeScale = 1.f;
			// With 1e9 steps per second this asks for 1e18 steps, which could never finish if they
			// were all run.
			F->PrewarmTime = 1e9f;
			F->NoiseRate = 1e12f;
			F->Init();
			Info->TimeSeconds = 5.f;
			// Equal to the level time, so the surface counts as drawn just now when it is ticked.
			F->LastDrawnTime = 5.f;
			for (INT i = 0; i < 3; i++)
				F->Tick(1e9f, LEVELTICK_All);
			F->Pling(FVector(NAN, NAN, NAN), 1.f, 10.f);
			F->Pling(FVector(0, 0, 0), NAN, NAN);
			F->Pling(FVector(0, 0, 0), 1e30f, 1e30f);
			F->Pling(FVector(1e30f, -1e30f, 0), 1.f, 1e9f);
		}
	}
	else
		FAIL() << "unknown case " << Case;
	// Reached only if no ASSERT or FAIL in this body returned early, so such a child does not get
	// here to report a pass.
	ZrEndChild();
}

TEST(TerrainHostileTest, NoCrashNoHangNoSanitizerReport)
{
	for (const char* Case : HostileCases)
	{
		SCOPED_TRACE(Case);
		// A process per case keeps a crash to that case, and EXPECT lets the loop go on to the
		// remaining ones.
		EXPECT_EQ(ZrRunChildTest("TerrainHostileChild.Run", {{"ZR_TERRAIN_CASE", Case}}), ZrChildPassed);
	}
}
