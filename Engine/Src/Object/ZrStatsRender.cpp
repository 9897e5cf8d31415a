// The on-screen statistics page: the frame rate near the top right corner
// and, from the top left corner down and then in further columns, the
// engine's counter groups and the hardware, audio and net category lists,
// drawn on the viewport's canvas from the previous frame's values.
#include "Engine.h"

namespace
{
// Layout, in pixels.
constexpr INT PAGE_TOP = 8;            // X of the first column; Y every column starts at
constexpr INT PAGE_COLUMN_STEP = 200;  // from one column to the next
constexpr FLOAT PAGE_BOTTOM = 32.f;    // a new column once print Y + this reaches the viewport's height
constexpr FLOAT PAGE_GROUP_GAP = 4.f;  // above every header and at the StaticMesh group's breaks
constexpr INT PAGE_FPS_RIGHT = 16;     // the frame-rate lines' distance from the right edge
constexpr FLOAT PAGE_FPS_TOP = 96.f;   // Y of the first frame-rate line
constexpr DWORD PAGE_MESH_WINDOW = 40; // frames the Mesh timings are averaged over

const FColor PageHeaderColor(0, 255, 255, 255);
const FColor PageLineColor(0, 255, 0, 255);

// How a line of the group table shows its counter.
enum EPageLine : BYTE
{
	PAGE_Time,  // "%2.2f %s ms": milliseconds and name
	PAGE_Count, // "%u %s": value and name
	PAGE_Break, // 4 pixels down, no text
};

struct FPageLine
{
	INT FEngineStats::*Field;
	EPageLine Kind;
};

struct FPageGroup
{
	UBOOL bGame; // shown by the game switch, else by the render switch
	const TCHAR* Header;
	UBOOL bMeshAverage; // the seven Mesh timings are averaged first
	std::initializer_list<FPageLine> Lines;
};

#define T(F)                                                                                                           \
	FPageLine                                                                                                          \
	{                                                                                                                  \
		&FEngineStats::F, PAGE_Time                                                                                    \
	}
#define C(F)                                                                                                           \
	FPageLine                                                                                                          \
	{                                                                                                                  \
		&FEngineStats::F, PAGE_Count                                                                                   \
	}
#define BREAK                                                                                                          \
	FPageLine                                                                                                          \
	{                                                                                                                  \
		nullptr, PAGE_Break                                                                                            \
	}

// clang-format off
const FPageGroup PageGroups[] = {
	{0, TEXT("- Frame ---------"), 0, {T(STATS_Frame_Frame), T(STATS_Frame_Render), T(STATS_Frame_StatsRender)}},
	{0, TEXT("- BSP -----------"), 0, {T(STATS_BSP_Render), C(STATS_BSP_Sections), C(STATS_BSP_Nodes),
	    C(STATS_BSP_Triangles), T(STATS_BSP_DynamicLighting), C(STATS_BSP_DynamicLights)}},
	{0, TEXT("- LightMap ------"), 0, {T(STATS_LightMap_Time), C(STATS_LightMap_Updates)}},
	{0, TEXT("- Projector -----"), 0, {T(STATS_Projector_Render), T(STATS_Projector_Attach),
	    C(STATS_Projector_Projectors), C(STATS_Projector_Triangles)}},
	{0, TEXT("- Stencil -------"), 0, {T(STATS_Stencil_Render), C(STATS_Stencil_Nodes), C(STATS_Stencil_Triangles)}},
	{0, TEXT("- Visibility ----"), 0, {T(STATS_Visibility_Setup), C(STATS_Visibility_MaskTests),
	    C(STATS_Visibility_MaskRejects), C(STATS_Visibility_BoxTests), C(STATS_Visibility_BoxRejects),
	    T(STATS_Visibility_Traverse), C(STATS_Visibility_ScratchBytes), T(STATS_Visibility_MeshLight)}},
	{0, TEXT("- Terrain ------"), 0, {T(STATS_Terrain_Render), C(STATS_Terrain_Sectors), C(STATS_Terrain_Triangles),
	    C(STATS_Terrain_DrawPrimitives)}},
	{0, TEXT("- DecoLayer ----"), 0, {T(STATS_DecoLayer_Render), C(STATS_DecoLayer_Triangles),
	    C(STATS_DecoLayer_Decorations)}},
	{0, TEXT("- Mesh ---------"), 1, {T(STATS_Mesh_Skin), T(STATS_Mesh_Result), T(STATS_Mesh_LOD), T(STATS_Mesh_Pose),
	    T(STATS_Mesh_Skel), T(STATS_Mesh_Rigid), T(STATS_Mesh_Draw)}},
	{0, TEXT("- Particle -----"), 0, {T(STATS_Particle_SpriteSetup), C(STATS_Particle_Particles),
	    C(STATS_Particle_ParticlesTicked), T(STATS_Particle_Render)}},
	{0, TEXT("- StaticMesh ---"), 0, {C(STATS_StaticMesh_Triangles), T(STATS_StaticMesh_TrianglesCycles), BREAK,
	    C(STATS_StaticMesh_Batches), C(STATS_StaticMesh_BatchedSortedTriangles),
	    C(STATS_StaticMesh_BatchedSortedSections), T(STATS_StaticMesh_BatchedSort),
	    C(STATS_StaticMesh_BatchedUnsortedSections), C(STATS_StaticMesh_BatchedUnsortedTriangles),
	    T(STATS_StaticMesh_BatchedRender), BREAK,
	    C(STATS_StaticMesh_UnbatchedSortedTriangles), C(STATS_StaticMesh_UnbatchedSortedSections),
	    T(STATS_StaticMesh_UnbatchedSort), C(STATS_StaticMesh_UnbatchedUnsortedSections),
	    C(STATS_StaticMesh_UnbatchedUnsortedTriangles), T(STATS_StaticMesh_UnbatchedRender)}},
	{0, TEXT("- Batch --------"), 0, {C(STATS_Batch_Batches), C(STATS_Batch_Primitives), T(STATS_Batch_Render)}},
	{1, TEXT("- Collision ----"), 0, {T(STATS_Collision_StaticMesh), C(STATS_StaticMeshCacheHits),
	    C(STATS_StaticMeshCacheMisses), C(STATS_StaticMeshCacheFlushes), T(STATS_Collision_BSP),
	    T(STATS_Collision_Terrain), T(STATS_Collision_Corona)}},
	{1, TEXT("- Karma --------"), 0, {T(STATS_Karma_KTriListQuery), T(STATS_Karma_KUpdateContacts),
	    T(STATS_Karma_KIntersect), T(STATS_Karma_KWorldStepSafeTime), T(STATS_Karma_PreKarmaStep),
	    T(STATS_Karma_ConstraintSolver), T(STATS_Karma_FindModelSafetime), T(STATS_Karma_PostKarmaStep),
	    T(STATS_Karma_physKarma), T(STATS_Karma_Temp)}},
	{1, TEXT("- Fluid  --------"), 0, {T(STATS_Fluid_Simulate), T(STATS_Fluid_VertexGen), T(STATS_Fluid_Render)}},
	{1, TEXT("- Game ---------"), 0, {T(STATS_Game_Script), T(STATS_Game_ScriptTick), T(STATS_Game_Actor),
	    T(STATS_Game_Path), T(STATS_Game_See), T(STATS_Game_Spawning), T(STATS_Game_Audio),
	    T(STATS_Game_CleanupDestroyed), T(STATS_Game_Unused), T(STATS_Game_Net), T(STATS_Game_Particle),
	    T(STATS_Game_Canvas), T(STATS_Game_Physics), T(STATS_Game_MoveCycles), C(STATS_Game_MoveCount),
	    T(STATS_Game_MLChecks), T(STATS_Game_MPChecks), T(STATS_Game_RenderData), T(STATS_Game_HUDPostRender),
	    T(STATS_Game_InteractionPre), T(STATS_Game_InteractionPost), T(STATS_Game_ScriptDebug)}},
};
// clang-format on

#undef T
#undef C
#undef BREAK

// The Mesh timings, in the order they are averaged.
INT FEngineStats::*const PageMeshAverages[] = {
    &FEngineStats::STATS_Mesh_Skin, &FEngineStats::STATS_Mesh_Result, &FEngineStats::STATS_Mesh_LOD,
    &FEngineStats::STATS_Mesh_Pose, &FEngineStats::STATS_Mesh_Skel,   &FEngineStats::STATS_Mesh_Rigid,
    &FEngineStats::STATS_Mesh_Draw,
};

// Milliseconds of a cycles value: in double precision, then to a float.
FLOAT PageMilliseconds(DWORD Cycles)
{
	return FLOAT(DOUBLE(Cycles) * GSecondsPerCycle * 1000.0);
}

// The colour of a frame rate.
FColor PageRateColor(INT Rate)
{
	if (Rate < 20)
		return FColor(255, 0, 0, 255);
	if (Rate < 30)
		return FColor(255, 0, 255, 255);
	if (Rate < 40)
		return FColor(255, 255, 0, 255);
	return FColor(0, 255, 0, 255);
}

// 1 / Seconds truncated to an integer; 0 for no time.
INT PageRate(FLOAT Seconds)
{
	return Seconds != 0.f ? appTrunc(1.f / Seconds) : 0;
}

// The running layout of one call: the canvas, the tiny font and the column.
struct FPageWriter
{
	const FStats& Stats;
	UCanvas* Canvas;
	UFont* Font;
	INT ViewportHeight;
	INT ColumnX = PAGE_TOP;

	const FString& Name(INT Index) const
	{
		static const FString None;
		return Stats.DwordNames.IsValidIndex(Index) ? Stats.DwordNames(Index) : None;
	}
	DWORD Value(INT Index) const { return Stats.GetDwordPrevious(Index); }

	// One line: a new column when the page would reach the bottom margin.
	void Place(const FString& Text)
	{
		if (Canvas->PenY + PAGE_BOTTOM >= FLOAT(ViewportHeight))
		{
			ColumnX += PAGE_COLUMN_STEP;
			Canvas->PenY = FLOAT(PAGE_TOP);
		}
		Canvas->PenX = FLOAT(ColumnX);
		Canvas->WrappedPrintText(Font, 1.f, 1.f, 0, *Text);
	}

	void Header(const TCHAR* Text)
	{
		Canvas->PenColor = PageHeaderColor;
		Canvas->PenY += PAGE_GROUP_GAP;
		Place(Text);
		Canvas->PenColor = PageLineColor;
	}

	void Group(const FPageGroup& Group, FStats& Averages)
	{
		Header(Group.Header);
		if (Group.bMeshAverage)
			for (INT FEngineStats::*Field : PageMeshAverages)
				Averages.CalcMovingAverage(GEngineStats.*Field, PAGE_MESH_WINDOW);
		for (const FPageLine& Line : Group.Lines)
		{
			if (Line.Kind == PAGE_Break)
			{
				Canvas->PenY += PAGE_GROUP_GAP;
				continue;
			}
			const INT Index = GEngineStats.*Line.Field;
			if (Line.Kind == PAGE_Time)
				Place(FString::Printf(TEXT("%2.2f %s ms"), PageMilliseconds(Value(Index)), *Name(Index)));
			else
				Place(FString::Printf(TEXT("%u %s"), Value(Index), *Name(Index)));
		}
	}

	// A category's list, each entry by its unit; a count with its time and
	// an incoming amount take the entry after them as their partner. Entries
	// of other data types and a pair whose partner is missing show nothing.
	void List(const TCHAR* Text, const TArray<FStats::FSingleStatsInfo>& Entries)
	{
		Header(Text);
		for (INT i = 0; i < Entries.Num(); i++)
		{
			const FStats::FSingleStatsInfo& E = Entries(i);
			if (E.DataType != STATDATA_Dword)
				continue;
			const INT Index = E.ValueIndex;
			const DWORD V = Value(Index);
			switch (E.Unit)
			{
			case STATUNIT_Count:
			case STATUNIT_Plain:
				Place(FString::Printf(TEXT("%u %s"), V, *Name(Index)));
				break;
			case STATUNIT_CountWithTime:
			case STATUNIT_InOut:
			{
				if (i + 1 >= Entries.Num())
					break;
				const DWORD P = Value(Entries(++i).ValueIndex);
				if (E.Unit == STATUNIT_CountWithTime)
					Place(FString::Printf(TEXT("%2.1f %s ms [%u]"), PageMilliseconds(P), *Name(Index), V));
				else
					Place(FString::Printf(TEXT("In: %i, Out: %i %s"), INT(V), INT(P), *Name(Index)));
				break;
			}
			case STATUNIT_KBytes:
				Place(FString::Printf(TEXT("%u KByte %s"), V >> 10, *Name(Index)));
				break;
			case STATUNIT_MBytes:
				Place(FString::Printf(TEXT("%u MByte %s"), V >> 20, *Name(Index)));
				break;
			case STATUNIT_Cycles:
				Place(FString::Printf(TEXT("%2.1f %s ms"), PageMilliseconds(V), *Name(Index)));
				break;
			default:
				break;
			}
		}
	}
};

// A float figure of the connection as a counter value, truncated: NaN and
// figures of 0 or less give 0, figures past the top are held there.
DWORD PageFigure(FLOAT F)
{
	if (!(F > 0.f))
		return 0;
	if (F >= 4294967296.f)
		return 0xFFFFFFFFu;
	if (F < 2147483648.f)
		return DWORD(appTrunc(F));
	return DWORD(appTrunc(F - 2147483648.f)) + 0x80000000u;
}

// A client's network figures, written into this frame's values.
void RefreshNetStats(FStats& Stats, UViewport* Viewport)
{
	APlayerController* PC = Viewport->Actor;
	ULevel* Level = PC ? PC->XLevel : nullptr;
	UNetDriver* Driver = Level ? Level->NetDriver : nullptr;
	UNetConnection* Connection = Driver ? Driver->ServerConnection : nullptr;
	if (!Connection)
		return;
	DWORD Channels = 0;
	for (INT i = 0; i < MAX_CHANNELS; i++)
		if (Connection->Channels[i])
			Channels++;
	const DWORD Ping = PC->PlayerReplicationInfo ? DWORD(PC->PlayerReplicationInfo->Ping) * 4
	                                             : PageFigure(Connection->AvgLag * 1000.f);
	Stats.SetDword(GEngineStats.STATS_Net_Ping, Ping);
	Stats.SetDword(GEngineStats.STATS_Net_Channels, Channels);
	Stats.SetDword(GEngineStats.STATS_Net_UnorderedIn, PageFigure(Connection->InOrderRate));
	// The connection keeps no rate of outgoing packets out of order.
	Stats.SetDword(GEngineStats.STATS_Net_UnorderedOut, 0);
	Stats.SetDword(GEngineStats.STATS_Net_PacketLossIn, PageFigure(Connection->InLoss));
	Stats.SetDword(GEngineStats.STATS_Net_PacketLossOut, PageFigure(Connection->OutLoss));
	Stats.SetDword(GEngineStats.STATS_Net_PacketsIn, PageFigure(Connection->InPacketRate));
	Stats.SetDword(GEngineStats.STATS_Net_PacketsOut, PageFigure(Connection->OutPacketRate));
	Stats.SetDword(GEngineStats.STATS_Net_BunchesIn, PageFigure(Connection->InBunchRate));
	Stats.SetDword(GEngineStats.STATS_Net_BunchesOut, PageFigure(Connection->OutBunchRate));
	Stats.SetDword(GEngineStats.STATS_Net_BytesIn, PageFigure(Connection->InRate));
	Stats.SetDword(GEngineStats.STATS_Net_BytesOut, PageFigure(Connection->OutRate));
	Stats.SetDword(GEngineStats.STATS_Net_Speed, DWORD(Connection->NetSpeed));
}
} // namespace

void FStats::Render(UViewport* Viewport, UEngine* Engine)
{
	guard(FStats::Render);
	UCanvas* Canvas = Viewport ? Viewport->Canvas : nullptr;
	if (!Canvas)
		return;

	// 1. The frame rate.
	if (Engine && Engine->StatFps)
	{
		const FLOAT FrameTime = FLOAT(DOUBLE(GetDwordPrevious(GEngineStats.STATS_Frame_Frame)) * GSecondsPerCycle);
		SmoothedFrameTime = SmoothedFrameTime == 0.f ? FrameTime : 0.98f * SmoothedFrameTime + 0.02f * FrameTime;
		const INT Average = PageRate(SmoothedFrameTime);
		const INT Current = PageRate(FrameTime);
		const FString AverageText = FString::Printf(TEXT("%u avg FPS"), DWORD(Average));
		const FString CurrentText = FString::Printf(TEXT("%u cur FPS"), DWORD(Current));
		Canvas->PenX = Canvas->PenY = 0.f;
		INT XL = 0, YL = 0;
		Canvas->WrappedStrLen(Canvas->StockMediumFont, 1.f, 1.f, XL, YL, *AverageText);
		const INT X = Viewport->SizeX - XL - PAGE_FPS_RIGHT;
		Canvas->PenColor = PageRateColor(Current);
		Canvas->PenX = FLOAT(X);
		Canvas->PenY = PAGE_FPS_TOP;
		Canvas->WrappedPrintText(Canvas->StockMediumFont, 1.f, 1.f, 0, *CurrentText);
		Canvas->PenColor = PageRateColor(Average);
		Canvas->PenX = FLOAT(X);
		Canvas->WrappedPrintText(Canvas->StockMediumFont, 1.f, 1.f, 0, *AverageText);
	}

	// 2. The columns start at the top left.
	Canvas->PenY = FLOAT(PAGE_TOP);
	if (!Engine)
		return;
	FPageWriter Page{*this, Canvas, Canvas->StockTinyFont, Viewport->SizeY};

	// 3, 4. The engine's groups.
	for (const FPageGroup& Group : PageGroups)
		if (Group.bGame ? Engine->StatGame : Engine->StatRender)
			Page.Group(Group, *this);
	// 5 to 7. The category lists.
	if (Engine->StatHardware)
		Page.List(TEXT("- Hardware -----"), CategoryStats[STATCAT_Hardware]);
	if (Engine->StatAudio)
		Page.List(TEXT("- Audio --------"), CategoryStats[STATCAT_Audio]);
	if (Engine->StatNet)
	{
		RefreshNetStats(*this, Viewport);
		Page.List(TEXT("- Net ----------"), CategoryStats[STATCAT_Net]);
	}
	unguard;
}
