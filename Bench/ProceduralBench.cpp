// The procedural textures: the fire step (256 x 256, 1,024 sparks) against a
// bare loop of the same four-byte sums and table lookups; the water step
// (256 x 256) against a bare sublattice stencil; and the procedural
// fixture's frame (its six textures stepped and drawn 1:1 through the canvas
// and the OpenGL device) against a raw GL loop in this program that steps
// them, expands the same six bitmaps through their palettes, uploads them
// and draws six quads. The frame benchmarks need a display (Xvfb).
#include "GLBenchSupport.h"
#include "OpenGLDrv.h"
#include "ProceduralFixtureLayout.h"
#include "ZrProceduralTextures.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// A client without a window, so that the textures step.
class UProceduralBenchClient : public UClient
{
	DECLARE_CLASS(UProceduralBenchClient, UClient, CLASS_Transient, EngineBench)
public:
	UProceduralBenchClient() {}
};
IMPLEMENT_CLASS(UProceduralBenchClient)

namespace
{
typedef UOpenGLRenderDevice ProcGL;

void StartProceduralObjects()
{
	static bool Started = false;
	if (Started)
		return;
	// Set before the work, so registration, the client and the seeding happen once per process,
	// however many benchmarks call this.
	Started = true;
	ZrBench::StartObjects();
	GIsClient = GIsServer = 1;
	RegisterEngineClasses();
	RegisterProceduralTexturesClasses();
	UClient* Client = ConstructObject<UProceduralBenchClient>(UProceduralBenchClient::StaticClass(),
	                                                          UObject::GetTransientPackage());
	Client->AddToRoot();
	// A static pointer held outside any object does not keep its target alive by itself, hence the
	// AddToRoot before it.
	UTexture::__Client = Client;
	// A fixed seed makes the textures start from the same random bytes in each run, so that runs
	// stay comparable.
	UFractalTexture::ReseedRandomBytes(42);
}

template <class T> T* NewBenchTexture(INT Size)
{
	// The texture is rooted because the callers keep it in static pointers for the rest of the
	// process.
	T* Tex = static_cast<T*>(UObject::StaticConstructObject(T::StaticClass(), UObject::GetTransientPackage()));
	Tex->Init(Size, Size);
	Tex->AddToRoot();
	return Tex;
}

// 1,024 sparks of kinds that draw without children, spread over the texture.
UFireTexture* BenchFire()
{
	static UFireTexture* Fire = nullptr;
	if (Fire)
		return Fire;
	StartProceduralObjects();
	Fire = NewBenchTexture<UFireTexture>(256);
	const BYTE Kinds[] = {SPK_Noise, SPK_Throb, SPK_Blink, SPK_SwingX, SPK_Orbit, SPK_SwingY, SPK_Scatter};
	for (INT i = 0; i < 1024; i++)
	{
		Fire->SparkType = Kinds[i % 7];
		// 37 is odd, so x passes through all 256 columns before repeating. When it repeats, i * 11
		// repeats too, but i / 64 has grown by 4, which moves the row: spark 0 sits at (0, 0) and
		// spark 256 at (0, 4). No two of the 1,024 sparks share a position.
		Fire->AddSpark((i * 37) & 255, (i * 11 + i / 64) & 255);
	}
	return Fire;
}

void BM_FireStep256(benchmark::State& State)
{
	UFireTexture* Fire = BenchFire();
	// The texture is shared and never reset, so each step continues from the state the previous
	// one left.
	for (auto _ : State)
		Fire->ConstantTimeTick();
	State.SetItemsProcessed(State.iterations() * 256 * 256);
	State.counters["sparks"] = Fire->SparkCount;
}
BENCHMARK(BM_FireStep256)->Unit(benchmark::kMicrosecond);

// The automaton's work alone: per texel four bytes summed and looked up,
// in place, row by row.
void BM_FireBareLoop256(benchmark::State& State)
{
	std::vector<BYTE> Pix = ZrBench::SeededBytes(256 * 256);
	// Four bytes sum to at most 1020, so 1,024 entries cover any index without a bounds check.
	BYTE Table[1024];
	for (INT i = 0; i < 1024; i++)
		Table[i] = BYTE(i / 4 > 0 ? i / 4 - 1 : 0);
	for (auto _ : State)
	{
		BYTE* P = Pix.data();
		for (INT y = 0; y < 256; y++)
		{
			BYTE* Row = P + y * 256;
			// The mask wraps row 255 to row 0, which this pass has already rewritten by then.
			const BYTE* Below = P + ((y + 1) & 255) * 256;
			// The two edge columns are handled outside the inner loop, so that the loop needs no
			// wrapping. Because the update is in place, a texel inside the row sees its new left
			// neighbour and its old right one, and the last texel sees the new Row[0].
			Row[0] = Table[Row[0] + Row[255] + Row[1] + Below[0]];
			for (INT x = 1; x < 255; x++)
				Row[x] = Table[Row[x] + Row[x - 1] + Row[x + 1] + Below[x]];
			Row[255] = Table[Row[255] + Row[254] + Row[0] + Below[255]];
		}
		benchmark::DoNotOptimize(P);
	}
	State.SetItemsProcessed(State.iterations() * 256 * 256);
}
BENCHMARK(BM_FireBareLoop256)->Unit(benchmark::kMicrosecond);

UWaveTexture* BenchWave()
{
	static UWaveTexture* Wave = nullptr;
	if (Wave)
		return Wave;
	StartProceduralObjects();
	Wave = NewBenchTexture<UWaveTexture>(256);
	// Index 512 gives the middle shade, 128.
	for (INT i = 0; i < 1028; i++)
		Wave->ShadeTable[i] = BYTE(i / 4);
	const BYTE Kinds[] = {DRP_Wave, DRP_SmallCircle, DRP_Raindrops, DRP_Ticker};
	for (INT i = 0; i < 16; i++)
	{
		// The type is set before AddDrop, as with the sparks above. The 16 drops are four of each
		// kind.
		Wave->DropType = Kinds[i % 4];
		Wave->AddDrop((i * 53) & 255, (i * 91) & 255);
	}
	return Wave;
}

void BM_WaterStep256(benchmark::State& State)
{
	UWaveTexture* Wave = BenchWave();
	for (auto _ : State)
		Wave->ConstantTimeTick();
	State.SetItemsProcessed(State.iterations() * 256 * 256);
}
BENCHMARK(BM_WaterStep256)->Unit(benchmark::kMicrosecond);

// The lattice's work alone: half the sites updated from their four
// diagonal neighbours through the step table, then every texel from two
// height differences through the shade table.
void BM_WaterBareStencil256(benchmark::State& State)
{
	enum
	{
		N = 256,
		HALF = N / 2,
	};
	// H stores two interleaved sublattices of 128 x 128 sites, 32,768 bytes in all. T receives the
	// full 256 x 256 picture.
	std::vector<BYTE> H = ZrBench::SeededBytes(N * N / 2), T(N * N);
	BYTE Step[1536], Shade[1028];
	// The index is 512 + the sum of four neighbours - 2 * the old height, which stays within 2 and
	// 1532. The entry is then half the sum less the old height, clamped to a byte. With neighbours
	// of 100 and an old height of 60, the index is 792 and the new height 396 - 256 = 140.
	for (INT k = 0; k < 1536; k++)
		Step[k] = BYTE(std::clamp(k / 2 - 256, 0, 255));
	// The shading below adds at most 510 to 512 or takes at most 510 away, so its indices run from
	// 2 to 1022.
	for (INT k = 0; k < 1028; k++)
		Shade[k] = BYTE(k / 4);
	INT Phase = 0;
	for (auto _ : State)
	{
		// Passes alternate between the two sublattices, starting with the odd one.
		Phase ^= 1;
		// Valid only for sites whose X and Y have the same parity: the parity of Y picks the
		// sublattice, and X >> 1 drops the parity of X. The masks wrap negative coordinates as
		// well, so Height(-1, -1) reads site (255, 255), the last byte of H.
		auto Height = [&](INT X, INT Y) -> INT
		{
			X &= N - 1;
			Y &= N - 1;
			return H[(Y >> 1) * N + (Y & 1) * HALF + (X >> 1)];
		};
		for (INT j = 0; j < N / 2; j++)
			for (INT c = 0; c < HALF; c++)
			{
				const INT X = 2 * c + Phase, Y = 2 * j + Phase;
				BYTE& S = H[j * N + Phase * HALF + c];
				// The diagonal neighbours have the other parity and so lie in the sublattice this
				// pass does not write. The order of the sites therefore cannot affect the result.
				// S still holds the height from two passes ago, which the step subtracts.
				S = Step[512 + Height(X - 1, Y - 1) + Height(X + 1, Y - 1) + Height(X - 1, Y + 1) +
				         Height(X + 1, Y + 1) - 2 * S];
			}
		for (INT j = 0; j < N / 2; j++)
			for (INT c = 0; c < HALF; c++)
			{
				const INT X = 2 * c + Phase, Y = 2 * j + Phase;
				// The four differences span four columns within a row, and again read the
				// sublattice left alone by the update above.
				const INT A = Height(X + 1, Y + 1) - Height(X - 3, Y + 1);
				const INT B = Height(X + 1, Y - 1) - Height(X - 3, Y - 1);
				const INT C = Height(X - 1, Y + 1) - Height(X - 5, Y + 1);
				const INT D = Height(X - 1, Y - 1) - Height(X - 5, Y - 1);
				// A site fills a 2 x 2 block of texels, so 128 x 128 sites cover the whole picture
				// once. The masks are needed at the edges: with Phase 0 and j = 0, Y - 1 is -1 and
				// wraps to row 255.
				T[(X & (N - 1)) + (Y & (N - 1)) * N] = Shade[512 + 2 * A];
				T[(X & (N - 1)) + ((Y - 1) & (N - 1)) * N] = Shade[512 + A + B];
				T[((X - 1) & (N - 1)) + (Y & (N - 1)) * N] = Shade[512 + A + C];
				// The corner texel averages its neighbours' index offsets: half of A + B + C + D
				// keeps the same range as 2 * A or A + B.
				T[((X - 1) & (N - 1)) + ((Y - 1) & (N - 1)) * N] = Shade[512 + (A + B + C + D) / 2];
			}
		benchmark::DoNotOptimize(T.data());
	}
	State.SetItemsProcessed(State.iterations() * N * N);
}
BENCHMARK(BM_WaterBareStencil256)->Unit(benchmark::kMicrosecond);

/*-----------------------------------------------------------------------------
    The fixture's frame.
-----------------------------------------------------------------------------*/

struct FProceduralFrame
{
	UFractalTexture* Textures[ProceduralFixture::NumTiles] = {};
	UCanvas* Canvas = nullptr;
	// Set last, after the textures and the canvas are in place. Textures may hold null entries
	// while this is false, so callers test it before stepping or drawing.
	bool Ready = false;
};

FProceduralFrame& BenchFrame()
{
	static FProceduralFrame F;
	static bool Tried = false;
	if (Tried)
		return F;
	// Set before loading, so that a failure is not retried: later calls return the same frame with
	// Ready still false.
	Tried = true;
	StartProceduralObjects();
	// The three script packages are loaded before the texture package, and the first load that
	// fails ends the setup.
	for (const char* Base : {"/System/Core.q", "/System/Engine.q", "/System/Fire.q", "/Textures/Procedural.qtx"})
		if (!UObject::LoadPackage(nullptr, *FString(appFromAnsi((std::string(ZR_GAME_DIR) + Base).c_str())),
		                          LF_Quiet | LF_NoWarning))
			return F;
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("Procedural"));
	for (INT t = 0; t < ProceduralFixture::NumTiles; t++)
	{
		F.Textures[t] = Pkg ? FindObject<UFractalTexture>(Pkg, appFromAnsi(ProceduralFixture::Tiles[t].Name)) : nullptr;
		if (!F.Textures[t])
			return F;
	}
	Pkg->AddToRoot();
	UCanvas* K = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
	K->ColorScale = FPlane(1, 1, 1, 1);
	K->RenderStyle = 1;
	K->ClipWidth = 640.f;
	K->ClipHeight = 480.f;
	// The batcher starts without a render interface. The frame benchmark lends it one between Lock
	// and Unlock.
	K->Batcher = new FCanvasUtil(nullptr, nullptr);
	K->Batcher->SetSize(640, 480);
	K->AddToRoot();
	F.Canvas = K;
	F.Ready = true;
	return F;
}

void StepFrame(FProceduralFrame& F)
{
	// Both frame benchmarks step through here, so the stepping cost is common to them and their
	// difference lies in the drawing.
	for (UFractalTexture* T : F.Textures)
		T->ConstantTimeTick();
}

void BM_ProceduralFixtureFrame(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	FProceduralFrame& F = BenchFrame();
	if (!F.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	for (auto _ : State)
	{
		StepFrame(F);
		FRenderInterface* RI = Device->Lock(ZrBench::GLViewport(), nullptr, nullptr);
		F.Canvas->Batcher->RenderInterface = RI;
		for (INT t = 0; t < ProceduralFixture::NumTiles; t++)
		{
			const ProceduralFixture::FTile& Tile = ProceduralFixture::Tiles[t];
			const FLOAT S = FLOAT(Tile.Size);
			// The source and destination rectangles have the same size, which gives the 1:1
			// drawing.
			F.Canvas->DrawTile(F.Textures[t], FLOAT(Tile.L), FLOAT(Tile.T), S, S, 0.f, 0.f, S, S, 0.f,
			                   FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
		}
		// Tiles still held in the batcher need the render interface, so the flush comes before the
		// pointer is cleared and the device unlocked.
		F.Canvas->Batcher->Flush();
		F.Canvas->Batcher->RenderInterface = nullptr;
		Device->Unlock(RI);
		// glFinish waits until the GL commands have completed, so the iteration includes the
		// drawing and not just its submission.
		ProcGL::glFinish();
	}
	State.SetItemsProcessed(State.iterations() * ProceduralFixture::NumTiles);
}
BENCHMARK(BM_ProceduralFixtureFrame)->Unit(benchmark::kMillisecond);

// The same frame by hand: the textures stepped, each bitmap expanded
// through its palette and uploaded, six textured quads in an orthographic
// view.
void BM_ProceduralFixtureFrameRawGL(benchmark::State& State)
{
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(0);
	if (!Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	FProceduralFrame& F = BenchFrame();
	if (!F.Ready)
	{
		State.SkipWithError("the generated packages are missing");
		return;
	}
	GLuint Names[ProceduralFixture::NumTiles] = {};
	ProcGL::glGenTextures(ProceduralFixture::NumTiles, Names);
	// Sized for tiles up to 256 x 256. The same buffer serves all tiles in turn.
	std::vector<FColor> Expanded(256 * 256);
	for (INT t = 0; t < ProceduralFixture::NumTiles; t++)
	{
		const INT S = ProceduralFixture::Tiles[t].Size;
		ProcGL::glBindTexture(GL_TEXTURE_2D, Names[t]);
		// No mipmaps are uploaded, and the default minifying filter would need them for the
		// texture to be usable.
		ProcGL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		ProcGL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		// Storage is allocated once with placeholder contents; the loop replaces the pixels each
		// frame without allocating again.
		ProcGL::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, S, S, 0, GL_BGRA, GL_UNSIGNED_BYTE, Expanded.data());
	}
	if (ProcGL::glBindBufferARB)
		ProcGL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
	// Enabling 2D texturing applies to the active unit, so the unit is chosen first.
	ProcGL::glActiveTextureARB(GL_TEXTURE0_ARB);
	ProcGL::glEnable(GL_TEXTURE_2D);
	ProcGL::glDisable(GL_DEPTH_TEST);
	ProcGL::glMatrixMode(GL_PROJECTION);
	ProcGL::glLoadIdentity();
	// Passing 480 as the bottom and 0 as the top makes y grow downwards, so the tile positions can
	// be used as they are. glOrtho multiplies the current matrix, hence the identity before it.
	ProcGL::glOrtho(0, 640, 480, 0, -1, 1);
	ProcGL::glMatrixMode(GL_MODELVIEW);
	ProcGL::glLoadIdentity();
	for (auto _ : State)
	{
		StepFrame(F);
		for (INT t = 0; t < ProceduralFixture::NumTiles; t++)
		{
			const ProceduralFixture::FTile& Tile = ProceduralFixture::Tiles[t];
			UFractalTexture* Tex = F.Textures[t];
			const BYTE* Bits = Tex->Bitmap();
			const FColor* Pal = Tex->Palette->Colors.GetData();
			const INT S = Tile.Size;
			// The bitmap holds palette indices, one byte per texel, and each is replaced by its
			// four-byte colour.
			for (INT i = 0; i < S * S; i++)
				Expanded[i] = Pal[Bits[i]];
			ProcGL::glBindTexture(GL_TEXTURE_2D, Names[t]);
			ProcGL::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, S, S, GL_BGRA, GL_UNSIGNED_BYTE, Expanded.data());
			const FLOAT L = FLOAT(Tile.L), T = FLOAT(Tile.T);
			ProcGL::glBegin(GL_QUADS);
			ProcGL::glTexCoord2f(0, 0);
			ProcGL::glVertex2f(L, T);
			ProcGL::glTexCoord2f(1, 0);
			ProcGL::glVertex2f(L + S, T);
			ProcGL::glTexCoord2f(1, 1);
			ProcGL::glVertex2f(L + S, T + S);
			ProcGL::glTexCoord2f(0, 1);
			ProcGL::glVertex2f(L, T + S);
			ProcGL::glEnd();
		}
		// Ends the iteration with the same wait as the canvas version, so that the two times can
		// be compared.
		ProcGL::glFinish();
	}
	ProcGL::glDeleteTextures(ProceduralFixture::NumTiles, Names);
	State.SetItemsProcessed(State.iterations() * ProceduralFixture::NumTiles);
}
BENCHMARK(BM_ProceduralFixtureFrameRawGL)->Unit(benchmark::kMillisecond);
} // namespace
