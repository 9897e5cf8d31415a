// The statistics store: the per-frame Clear with the full engine table,
// counter updates (unchecked and checked), the moving average of the
// on-screen page, the benchmark line, registering the engine table, and the
// on-screen page itself against the same canvas texts printed ready-made.
#include "EngineBenchSupport.h"
#include "ZrEngineStats.h"
#include "ZrStats.h"

#include <benchmark/benchmark.h>

namespace
{
// A store holding the engine's 124 counters.
struct FEngineStore
{
	FStats Stats;
	FEngineStats Table;
	FEngineStore() { Table.Init(Stats); }
};

// The frame's reset: two block copies and two block fills.
void BM_StatsClearEngineTable(benchmark::State& State)
{
	FEngineStore Store;
	for (auto _ : State)
	{
		Store.Stats.Clear();
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_StatsClearEngineTable);

// A frame's worth of measuring: 124 counters, one add each, then the reset.
void BM_StatsFrameOfAddsAndClear(benchmark::State& State)
{
	FEngineStore Store;
	const FEngineStats::FCounterInfo* Counters = FEngineStats::Counters();
	INT Indices[ENGINE_STATS_COUNT];
	for (INT i = 0; i < ENGINE_STATS_COUNT; i++)
		Indices[i] = Store.Table.*Counters[i].Field;
	DWORD Amount = 1;
	for (auto _ : State)
	{
		for (INT i = 0; i < ENGINE_STATS_COUNT; i++)
			Store.Stats.DwordValues(Indices[i]) += Amount;
		Store.Stats.Clear();
		benchmark::ClobberMemory();
		Amount++;
	}
	State.SetItemsProcessed(State.iterations() * ENGINE_STATS_COUNT);
}
BENCHMARK(BM_StatsFrameOfAddsAndClear);

// One update through the table: the unchecked add of measuring code.
void BM_StatsAddUnchecked(benchmark::State& State)
{
	FEngineStore Store;
	DWORD Amount = 1;
	for (auto _ : State)
	{
		Store.Stats.DwordValues(Store.Table.STATS_BSP_Triangles) += Amount++;
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_StatsAddUnchecked);

// The checked add that drops unset indices.
void BM_StatsAddChecked(benchmark::State& State)
{
	FEngineStore Store;
	DWORD Amount = 1;
	for (auto _ : State)
	{
		Store.Stats.AddDword(Store.Table.STATS_BSP_Triangles, Amount++);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_StatsAddChecked);

// A lookup of a finished frame's value, checked.
void BM_StatsReadPrevious(benchmark::State& State)
{
	FEngineStore Store;
	Store.Stats.DwordValues(Store.Table.STATS_Game_Script) = 77;
	Store.Stats.Clear();
	for (auto _ : State)
		benchmark::DoNotOptimize(Store.Stats.GetDwordPrevious(Store.Table.STATS_Game_Script));
}
BENCHMARK(BM_StatsReadPrevious);

// A time measured in place around an empty stretch (two time-base reads).
void BM_StatsClockInPlace(benchmark::State& State)
{
	FEngineStore Store;
	const INT Index = Store.Table.STATS_Game_Actor;
	for (auto _ : State)
	{
		Store.Stats.DwordValues(Index) -= appCycles();
		Store.Stats.DwordValues(Index) += appCycles() - 12;
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_StatsClockInPlace);

// The page's seven mesh averages over 40 frames.
void BM_StatsMovingAverageSeven(benchmark::State& State)
{
	FEngineStore Store;
	const INT Mesh[] = {Store.Table.STATS_Mesh_Skin, Store.Table.STATS_Mesh_Result, Store.Table.STATS_Mesh_LOD,
	                    Store.Table.STATS_Mesh_Skel, Store.Table.STATS_Mesh_Pose,   Store.Table.STATS_Mesh_Rigid,
	                    Store.Table.STATS_Mesh_Draw};
	DWORD Value = 1;
	for (auto _ : State)
		for (INT Index : Mesh)
		{
			Store.Stats.DwordValues(Index) = Value++;
			Store.Stats.CalcMovingAverage(Index, 40);
		}
}
BENCHMARK(BM_StatsMovingAverageSeven);

// One values line of the benchmark file with the engine table.
void BM_StatsUpdateStringValues(benchmark::State& State)
{
	FEngineStore Store;
	for (auto _ : State)
	{
		FString Line;
		benchmark::DoNotOptimize(Store.Stats.UpdateString(Line, 0));
	}
}
BENCHMARK(BM_StatsUpdateStringValues);

// Registering the whole engine table into a fresh store.
void BM_StatsRegisterEngineTable(benchmark::State& State)
{
	for (auto _ : State)
	{
		FEngineStore Store;
		benchmark::DoNotOptimize(Store.Table.STATS_Net_ControlTime);
	}
}
BENCHMARK(BM_StatsRegisterEngineTable);

// Restoring the table from a store that already holds the counters.
void BM_StatsRestoreEngineTable(benchmark::State& State)
{
	FEngineStore Store;
	for (auto _ : State)
	{
		FEngineStats Table;
		Table.Init(Store.Stats);
		benchmark::DoNotOptimize(Table.STATS_Net_ControlTime);
	}
}
BENCHMARK(BM_StatsRestoreEngineTable);
} // namespace

/*-----------------------------------------------------------------------------
    The on-screen page: every group and list with the frame rate, drawn on
    a canvas with a one-page font into its batcher (no device), against a
    loop that prints the same number of ready-made texts of the same length
    at the same pen positions, in the same fonts and colours.
-----------------------------------------------------------------------------*/

class UStatsBenchClient : public UClient
{
	DECLARE_CLASS(UStatsBenchClient, UClient, CLASS_Transient, EngineBench)
public:
	UStatsBenchClient() {}
};
IMPLEMENT_CLASS(UStatsBenchClient)

// A canvas that notes every text the page prints, to build the baseline.
class UStatsBenchCanvas : public UCanvas
{
	DECLARE_CLASS(UStatsBenchCanvas, UCanvas, CLASS_Transient, EngineBench)
public:
	struct FNoted
	{
		FString Text;
		FLOAT X, Y;
		FColor Color;
		UFont* Font;
	};
	TArray<FNoted>* Notes = nullptr;
	UStatsBenchCanvas() {}
	void WrappedPrintText(UFont* Font, FLOAT ScaleX, FLOAT ScaleY, UBOOL Center, const TCHAR* Text) override
	{
		if (Notes)
			new (*Notes) FNoted{Text, PenX, PenY, PenColor, Font};
		UCanvas::WrappedPrintText(Font, ScaleX, ScaleY, Center, Text);
	}
};
IMPLEMENT_CLASS(UStatsBenchCanvas)
ZR_DECLARE_RELOCATABLE(UStatsBenchCanvas::FNoted)

namespace
{
struct FPageBench
{
	UGameEngine* Engine = nullptr;
	UViewport* Viewport = nullptr;
	UStatsBenchCanvas* Canvas = nullptr;
	TArray<UStatsBenchCanvas::FNoted> Texts; // what one page prints

	FPageBench()
	{
		ZrBench::StartEngineObjects();
		GEngineStats.Init();
		UObject* Transient = UObject::GetTransientPackage();
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
		UClient* Client = ConstructObject<UClient>(UStatsBenchClient::StaticClass(), Transient);
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Canvas = ConstructObject<UStatsBenchCanvas>(UStatsBenchCanvas::StaticClass(), Viewport);
		UTexture* Page = ConstructObject<UTexture>(UTexture::StaticClass(), Transient);
		Page->Format = TEXF_RGBA8;
		Page->USize = Page->VSize = Page->UClamp = Page->VClamp = 16;
		Page->UBits = Page->VBits = 4;
		FMipmap* M = new (Page->Mips) FMipmap(4, 4);
		M->DataArray.AddZeroed(16 * 16 * 4);
		UFont* Fonts[2];
		for (INT f = 0; f < 2; f++)
		{
			Fonts[f] = ConstructObject<UFont>(UFont::StaticClass(), Transient);
			Fonts[f]->Textures.AddItem(Page);
			for (INT c = 0; c < 256; c++)
			{
				FFontCharacter G{};
				G.StartU = c % 2;
				G.USize = f ? 10 : 6;
				G.VSize = f ? 16 : 10;
				Fonts[f]->Characters.AddItem(G);
			}
			Fonts[f]->Scale = 1.f;
			Fonts[f]->AddToRoot();
		}
		Canvas->StockTinyFont = Canvas->StockSmallFont = Fonts[0];
		Canvas->StockMediumFont = Fonts[1];
		Canvas->ColorScale = FPlane(1, 1, 1, 1);
		Canvas->RenderStyle = RSTY_Normal;
		Canvas->TextScaleX = Canvas->TextScaleY = 1.f;
		Canvas->ClipWidth = 1280.f;
		Canvas->ClipHeight = 1024.f;
		Canvas->ScreenWidth = 1280;
		Canvas->ScreenHeight = 1024;
		Canvas->Viewport = Viewport;
		Canvas->Batcher = new FCanvasUtil(nullptr, nullptr);
		Canvas->Batcher->SetSize(1280, 1024);
		Viewport->Canvas = Canvas;
		Viewport->SizeX = 1280;
		Viewport->SizeY = 1024;
		Engine->StatFps = Engine->StatRender = Engine->StatGame = Engine->StatHardware = Engine->StatAudio =
		    Engine->StatNet = 1;
		for (UObject* Obj : std::initializer_list<UObject*>{Engine, Client, Viewport, Canvas, Page})
			Obj->AddToRoot();
		// Figures of every size, and the texts one page prints.
		for (INT i = 0; i < GStats.DwordPrevious.Num(); i++)
			GStats.DwordPrevious(i) = DWORD(i) * 2654435761u >> (i % 24);
		Canvas->Notes = &Texts;
		Frame();
		Canvas->Notes = nullptr;
	}
	void Frame()
	{
		Canvas->PenX = Canvas->PenY = 0.f;
		GStats.Render(Viewport, Engine);
		Canvas->Batcher->Flush();
	}
	void Baseline()
	{
		for (INT i = 0; i < Texts.Num(); i++)
		{
			const UStatsBenchCanvas::FNoted& T = Texts(i);
			Canvas->PenX = T.X;
			Canvas->PenY = T.Y;
			Canvas->PenColor = T.Color;
			Canvas->WrappedPrintText(T.Font, 1.f, 1.f, 0, *T.Text);
		}
		Canvas->Batcher->Flush();
	}
};

FPageBench& PageBench()
{
	static FPageBench B;
	return B;
}

void BM_StatsPageAllGroups(benchmark::State& State)
{
	FPageBench& B = PageBench();
	for (auto _ : State)
	{
		B.Frame();
		benchmark::ClobberMemory();
	}
	State.counters["texts"] = B.Texts.Num();
}
BENCHMARK(BM_StatsPageAllGroups)->Unit(benchmark::kMicrosecond);

void BM_StatsPageBaselineSameTexts(benchmark::State& State)
{
	FPageBench& B = PageBench();
	for (auto _ : State)
	{
		B.Baseline();
		benchmark::ClobberMemory();
	}
	State.counters["texts"] = B.Texts.Num();
}
BENCHMARK(BM_StatsPageBaselineSameTexts)->Unit(benchmark::kMicrosecond);
} // namespace
