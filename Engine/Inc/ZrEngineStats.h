// The engine statistics table: the store index of each engine counter.
//
// FEngineStats holds one INT per engine counter, named after the counter's
// group and name (STATS_BSP_Render is the counter "Render" of the group
// "BSP"), holding the counter's DWORD value index in GStats, or -1 while the
// counter is not registered. FEngineStats::Init, run from the engine's
// initialisation, registers the 124 counters and fills the fields; a second
// call restores the fields from the store without registering anything.
//
// Measuring code adds to GStats.DwordValues at a field's index; code that may
// run before Init (the main loop, tools) uses the checked FStats::AddDword and
// FStats::SetDword, which drop writes to an unset index.
#pragma once

#include "ZrStats.h"

/*-----------------------------------------------------------------------------
    The counter list.

    X(Field, Order, Category, Position, Name, Group, Unit), in the fields'
    declared order. Order is the place in the registration order (1 to 124);
    Position the place in the category's list (from 1). Five Karma names
    begin with two blanks, the three cache counters have no group, and the
    net counter of order 108 is spelled "Unorderd": the page shows them as
    they are.
-----------------------------------------------------------------------------*/

// clang-format off
#define ZR_ENGINE_STATS(X) \
	X(STATS_Frame_Frame, 1, STATCAT_Render, 1, TEXT("Frame"), TEXT("Frame"), STATUNIT_Cycles) \
	X(STATS_Frame_Render, 2, STATCAT_Render, 2, TEXT("Render"), TEXT("Frame"), STATUNIT_Cycles) \
	X(STATS_Karma_KUpdateContacts, 72, STATCAT_Game, 9, TEXT("KUpdateContacts"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_KIntersect, 73, STATCAT_Game, 10, TEXT("  KIntersect"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_KTriListQuery, 71, STATCAT_Game, 8, TEXT("KTriListQuery"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_KWorldStepSafeTime, 74, STATCAT_Game, 11, TEXT("KWorldStepSafeTime"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_PreKarmaStep, 75, STATCAT_Game, 12, TEXT("  PreKarmaStep"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_ConstraintSolver, 76, STATCAT_Game, 13, TEXT("  ConstraintSolver"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_FindModelSafetime, 77, STATCAT_Game, 14, TEXT("  FindModelSafetime"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_PostKarmaStep, 78, STATCAT_Game, 15, TEXT("  PostKarmaStep"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_physKarma, 79, STATCAT_Game, 16, TEXT("physKarma"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_Karma_Temp, 80, STATCAT_Game, 17, TEXT("Temp"), TEXT("Karma"), STATUNIT_Cycles) \
	X(STATS_BSP_Render, 3, STATCAT_Render, 3, TEXT("Render"), TEXT("BSP"), STATUNIT_Cycles) \
	X(STATS_BSP_Sections, 4, STATCAT_Render, 4, TEXT("Sections"), TEXT("BSP"), STATUNIT_Count) \
	X(STATS_BSP_Nodes, 5, STATCAT_Render, 5, TEXT("Nodes"), TEXT("BSP"), STATUNIT_Count) \
	X(STATS_BSP_Triangles, 6, STATCAT_Render, 6, TEXT("Triangles"), TEXT("BSP"), STATUNIT_Count) \
	X(STATS_BSP_DynamicLighting, 7, STATCAT_Render, 7, TEXT("DynamicLighting"), TEXT("BSP"), STATUNIT_Cycles) \
	X(STATS_BSP_DynamicLights, 8, STATCAT_Render, 8, TEXT("DynamicLights"), TEXT("BSP"), STATUNIT_Count) \
	X(STATS_Collision_BSP, 68, STATCAT_Game, 5, TEXT("BSP"), TEXT("Collision"), STATUNIT_Cycles) \
	X(STATS_LightMap_Updates, 9, STATCAT_Render, 9, TEXT("Updates"), TEXT("LightMap"), STATUNIT_Count) \
	X(STATS_LightMap_Time, 10, STATCAT_Render, 10, TEXT("Time"), TEXT("LightMap"), STATUNIT_Cycles) \
	X(STATS_Projector_Render, 11, STATCAT_Render, 11, TEXT("Render"), TEXT("Projector"), STATUNIT_Cycles) \
	X(STATS_Projector_Attach, 12, STATCAT_Render, 12, TEXT("Attach"), TEXT("Projector"), STATUNIT_Cycles) \
	X(STATS_Projector_Projectors, 13, STATCAT_Render, 13, TEXT("Projectors"), TEXT("Projector"), STATUNIT_Count) \
	X(STATS_Projector_Triangles, 14, STATCAT_Render, 14, TEXT("Triangles"), TEXT("Projector"), STATUNIT_Count) \
	X(STATS_Stencil_Render, 15, STATCAT_Render, 15, TEXT("Render"), TEXT("Stencil"), STATUNIT_Cycles) \
	X(STATS_Stencil_Nodes, 16, STATCAT_Render, 16, TEXT("Nodes"), TEXT("Stencil"), STATUNIT_Count) \
	X(STATS_Stencil_Triangles, 17, STATCAT_Render, 17, TEXT("Triangles"), TEXT("Stencil"), STATUNIT_Count) \
	X(STATS_Visibility_Setup, 18, STATCAT_Render, 18, TEXT("Setup"), TEXT("Visibility"), STATUNIT_Cycles) \
	X(STATS_Visibility_MaskTests, 19, STATCAT_Render, 19, TEXT("MaskTests"), TEXT("Visibility"), STATUNIT_Count) \
	X(STATS_Visibility_MaskRejects, 20, STATCAT_Render, 20, TEXT("MaskRejects"), TEXT("Visibility"), STATUNIT_Count) \
	X(STATS_Visibility_BoxTests, 21, STATCAT_Render, 21, TEXT("BoxTests"), TEXT("Visibility"), STATUNIT_Count) \
	X(STATS_Visibility_BoxRejects, 22, STATCAT_Render, 22, TEXT("BoxRejects"), TEXT("Visibility"), STATUNIT_Count) \
	X(STATS_Visibility_Traverse, 23, STATCAT_Render, 23, TEXT("Traverse"), TEXT("Visibility"), STATUNIT_Cycles) \
	X(STATS_Visibility_ScratchBytes, 24, STATCAT_Render, 24, TEXT("ScratchBytes"), TEXT("Visibility"), STATUNIT_KBytes) \
	X(STATS_Visibility_MeshLight, 25, STATCAT_Render, 25, TEXT("MeshLight"), TEXT("Visibility"), STATUNIT_Cycles) \
	X(STATS_Terrain_Render, 26, STATCAT_Render, 26, TEXT("Render"), TEXT("Terrain"), STATUNIT_Cycles) \
	X(STATS_Collision_Terrain, 69, STATCAT_Game, 6, TEXT("Terrain"), TEXT("Collision"), STATUNIT_Cycles) \
	X(STATS_Terrain_Sectors, 27, STATCAT_Render, 27, TEXT("Sectors"), TEXT("Terrain"), STATUNIT_Count) \
	X(STATS_Terrain_Triangles, 28, STATCAT_Render, 28, TEXT("Triangles"), TEXT("Terrain"), STATUNIT_Count) \
	X(STATS_Terrain_DrawPrimitives, 29, STATCAT_Render, 29, TEXT("DrawPrimitives"), TEXT("Terrain"), STATUNIT_Count) \
	X(STATS_DecoLayer_Render, 30, STATCAT_Render, 30, TEXT("Render"), TEXT("DecoLayer"), STATUNIT_Cycles) \
	X(STATS_DecoLayer_Triangles, 31, STATCAT_Render, 31, TEXT("Triangles"), TEXT("DecoLayer"), STATUNIT_Count) \
	X(STATS_DecoLayer_Decorations, 32, STATCAT_Render, 32, TEXT("Decorations"), TEXT("DecoLayer"), STATUNIT_Count) \
	X(STATS_Matinee_Tick, 33, STATCAT_Render, 33, TEXT("Tick"), TEXT("Matinee"), STATUNIT_Cycles) \
	X(STATS_Mesh_Skin, 34, STATCAT_Render, 34, TEXT("Skin"), TEXT("Mesh"), STATUNIT_Cycles) \
	X(STATS_Mesh_Result, 35, STATCAT_Render, 35, TEXT("Result"), TEXT("Mesh"), STATUNIT_Cycles) \
	X(STATS_Mesh_LOD, 36, STATCAT_Render, 36, TEXT("LOD"), TEXT("Mesh"), STATUNIT_Cycles) \
	X(STATS_Mesh_Skel, 37, STATCAT_Render, 37, TEXT("Skel"), TEXT("Mesh"), STATUNIT_Cycles) \
	X(STATS_Mesh_Pose, 38, STATCAT_Render, 38, TEXT("Pose"), TEXT("Mesh"), STATUNIT_Cycles) \
	X(STATS_Mesh_Rigid, 39, STATCAT_Render, 39, TEXT("Rigid"), TEXT("Mesh"), STATUNIT_Cycles) \
	X(STATS_Mesh_Draw, 40, STATCAT_Render, 40, TEXT("Draw"), TEXT("Mesh"), STATUNIT_Cycles) \
	X(STATS_Particle_SpriteSetup, 41, STATCAT_Render, 41, TEXT("SpriteSetup"), TEXT("Particle"), STATUNIT_Cycles) \
	X(STATS_Particle_Particles, 42, STATCAT_Render, 42, TEXT("Particles"), TEXT("Particle"), STATUNIT_Count) \
	X(STATS_Particle_ParticlesTicked, 43, STATCAT_Render, 43, TEXT("ParticlesTicked"), TEXT("Particle"), STATUNIT_Count) \
	X(STATS_Particle_Render, 44, STATCAT_Render, 44, TEXT("Render"), TEXT("Particle"), STATUNIT_Cycles) \
	X(STATS_StaticMesh_Batches, 47, STATCAT_Render, 47, TEXT("Batches"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_BatchedSortedSections, 48, STATCAT_Render, 48, TEXT("BatchedSortedSections"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_BatchedSortedTriangles, 49, STATCAT_Render, 49, TEXT("BatchedSortedTriangles"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_BatchedSort, 50, STATCAT_Render, 50, TEXT("BatchedSort"), TEXT("StaticMesh"), STATUNIT_Cycles) \
	X(STATS_StaticMesh_BatchedUnsortedSections, 51, STATCAT_Render, 51, TEXT("BatchedUnsortedSections"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_BatchedUnsortedTriangles, 52, STATCAT_Render, 52, TEXT("BatchedUnsortedTriangles"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_BatchedRender, 53, STATCAT_Render, 53, TEXT("BatchedRender"), TEXT("StaticMesh"), STATUNIT_Cycles) \
	X(STATS_StaticMesh_UnbatchedSortedSections, 54, STATCAT_Render, 54, TEXT("UnbatchedSortedSections"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_UnbatchedSortedTriangles, 55, STATCAT_Render, 55, TEXT("UnbatchedSortedTriangles"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_UnbatchedSort, 56, STATCAT_Render, 56, TEXT("UnbatchedSort"), TEXT("StaticMesh"), STATUNIT_Cycles) \
	X(STATS_StaticMesh_UnbatchedUnsortedSections, 57, STATCAT_Render, 57, TEXT("UnbatchedUnsortedSections"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_UnbatchedUnsortedTriangles, 58, STATCAT_Render, 58, TEXT("UnbatchedUnsortedTriangles"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_UnbatchedRender, 59, STATCAT_Render, 59, TEXT("UnbatchedRender"), TEXT("StaticMesh"), STATUNIT_Cycles) \
	X(STATS_StaticMesh_Triangles, 45, STATCAT_Render, 45, TEXT("Triangles"), TEXT("StaticMesh"), STATUNIT_Count) \
	X(STATS_StaticMesh_TrianglesCycles, 46, STATCAT_Render, 46, TEXT("Triangles"), TEXT("StaticMesh"), STATUNIT_Cycles) \
	X(STATS_Collision_StaticMesh, 64, STATCAT_Game, 1, TEXT("StaticMesh"), TEXT("Collision"), STATUNIT_Cycles) \
	X(STATS_StaticMeshCacheHits, 65, STATCAT_Game, 2, TEXT("StaticMesh Cache Hits"), TEXT(""), STATUNIT_Count) \
	X(STATS_StaticMeshCacheMisses, 66, STATCAT_Game, 3, TEXT("StaticMesh Cache Misses"), TEXT(""), STATUNIT_Count) \
	X(STATS_StaticMeshCacheFlushes, 67, STATCAT_Game, 4, TEXT("StaticMesh Cache Flushes"), TEXT(""), STATUNIT_Count) \
	X(STATS_Batch_Batches, 60, STATCAT_Render, 60, TEXT("Batches"), TEXT("Batch"), STATUNIT_Count) \
	X(STATS_Batch_Primitives, 61, STATCAT_Render, 61, TEXT("Primitives"), TEXT("Batch"), STATUNIT_Count) \
	X(STATS_Batch_Render, 62, STATCAT_Render, 62, TEXT("Render"), TEXT("Batch"), STATUNIT_Cycles) \
	X(STATS_Frame_StatsRender, 63, STATCAT_Render, 63, TEXT("Stats Render"), TEXT("Frame"), STATUNIT_Cycles) \
	X(STATS_Game_Script, 81, STATCAT_Game, 18, TEXT("Script"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_ScriptTick, 82, STATCAT_Game, 19, TEXT("ScriptTick"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Actor, 83, STATCAT_Game, 20, TEXT("Actor"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Path, 84, STATCAT_Game, 21, TEXT("Path"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_See, 85, STATCAT_Game, 22, TEXT("See"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Spawning, 86, STATCAT_Game, 23, TEXT("Spawning"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Audio, 87, STATCAT_Game, 24, TEXT("Audio"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_CleanupDestroyed, 88, STATCAT_Game, 25, TEXT("CleanupDestroyed"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Unused, 89, STATCAT_Game, 26, TEXT("Unused"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Net, 90, STATCAT_Game, 27, TEXT("Net"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Particle, 91, STATCAT_Game, 28, TEXT("Particle"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Canvas, 92, STATCAT_Game, 29, TEXT("Canvas"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_Physics, 95, STATCAT_Game, 32, TEXT("Physics"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_MoveCycles, 94, STATCAT_Game, 31, TEXT("Move"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_MoveCount, 93, STATCAT_Game, 30, TEXT("Move"), TEXT("Game"), STATUNIT_CountWithTime) \
	X(STATS_Game_MLChecks, 96, STATCAT_Game, 33, TEXT("MLChecks"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_MPChecks, 97, STATCAT_Game, 34, TEXT("MPChecks"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_RenderData, 98, STATCAT_Game, 35, TEXT("RenderData"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_HUDPostRender, 99, STATCAT_Game, 36, TEXT("HUD PostRender"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_InteractionPre, 100, STATCAT_Game, 37, TEXT("Interaction Pre"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_InteractionPost, 101, STATCAT_Game, 38, TEXT("Interaction Post"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Game_ScriptDebug, 102, STATCAT_Game, 39, TEXT("ScriptDebug"), TEXT("Game"), STATUNIT_Cycles) \
	X(STATS_Fluid_Simulate, 103, STATCAT_Game, 40, TEXT("Simulate"), TEXT("Fluid"), STATUNIT_Cycles) \
	X(STATS_Fluid_VertexGen, 104, STATCAT_Game, 41, TEXT("VertexGen"), TEXT("Fluid"), STATUNIT_Cycles) \
	X(STATS_Fluid_Render, 105, STATCAT_Game, 42, TEXT("Render"), TEXT("Fluid"), STATUNIT_Cycles) \
	X(STATS_Collision_Corona, 70, STATCAT_Game, 7, TEXT("Corona"), TEXT("Collision"), STATUNIT_Cycles) \
	X(STATS_Net_Ping, 106, STATCAT_Net, 1, TEXT("Ping"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Net_Channels, 107, STATCAT_Net, 2, TEXT("Channels"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Net_UnorderedIn, 108, STATCAT_Net, 3, TEXT("Unorderd"), TEXT("Net"), STATUNIT_InOut) \
	X(STATS_Net_UnorderedOut, 109, STATCAT_Net, 4, TEXT("Unordered"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Net_PacketLossIn, 110, STATCAT_Net, 5, TEXT("PacketLoss"), TEXT("Net"), STATUNIT_InOut) \
	X(STATS_Net_PacketLossOut, 111, STATCAT_Net, 6, TEXT("PacketLoss"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Net_PacketsIn, 112, STATCAT_Net, 7, TEXT("Packets"), TEXT("Net"), STATUNIT_InOut) \
	X(STATS_Net_PacketsOut, 113, STATCAT_Net, 8, TEXT("Packets"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Net_BunchesIn, 114, STATCAT_Net, 9, TEXT("Bunches"), TEXT("Net"), STATUNIT_InOut) \
	X(STATS_Net_BunchesOut, 115, STATCAT_Net, 10, TEXT("Bunches"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Net_BytesIn, 116, STATCAT_Net, 11, TEXT("Bytes"), TEXT("Net"), STATUNIT_InOut) \
	X(STATS_Net_BytesOut, 117, STATCAT_Net, 12, TEXT("Bytes"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Net_Speed, 118, STATCAT_Net, 13, TEXT("Speed"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Game_Reps, 119, STATCAT_Net, 14, TEXT("Reps"), TEXT("Game"), STATUNIT_Count) \
	X(STATS_Game_RPC, 120, STATCAT_Net, 15, TEXT("RPC"), TEXT("Game"), STATUNIT_Count) \
	X(STATS_Game_PV, 121, STATCAT_Net, 16, TEXT("PV"), TEXT("Game"), STATUNIT_Count) \
	X(STATS_Net_VoiceBunches, 122, STATCAT_Net, 17, TEXT("VoiceBunches"), TEXT("Net"), STATUNIT_Count) \
	X(STATS_Net_VoiceTime, 123, STATCAT_Net, 18, TEXT("VoiceTime"), TEXT("Net"), STATUNIT_Cycles) \
	X(STATS_Net_ControlTime, 124, STATCAT_Net, 19, TEXT("ControlTime"), TEXT("Net"), STATUNIT_Cycles)

// clang-format on

enum
{
// Takes the seven arguments that each list entry passes and uses none of them, so every entry
// expands to the text "+1" whatever its field, name or unit. Any macro handed to ZR_ENGINE_STATS
// must accept these same seven in this order, so a new column in the list means changing each such
// macro.
#define ZR_COUNT_ENGINE_STAT(Field, Order, Cat, Pos, Name, Group, Unit) +1
	// The leading 0 gives the run of "+1" terms something to add to: three entries would expand to
	// 0 +1 +1 +1, which is 3, and the present list gives 124. The sum is a compile-time constant,
	// so it can size an array, and it follows the list by itself. Use it as the bound when walking
	// Counters(), which returns a bare pointer without a length.
	ENGINE_STATS_COUNT = 0 ZR_ENGINE_STATS(ZR_COUNT_ENGINE_STAT)
#undef ZR_COUNT_ENGINE_STAT
};

// A table of store indices, not of measured values: the numbers themselves live in the store that
// Init was given. Because the constructor is constexpr and each field has a constant initialiser,
// a global of this type is set up before any dynamic initialiser runs, so code that early reads -1
// rather than an unset value. The fields are public and writable, and an index is meaningful only
// with the store it came from.
class FEngineStats
{
public:
// Turns a list entry into one public member and ignores the other six columns, so no name, unit or
// order is stored in the object. The start value is -1 because zero is an ordinary array index and
// could not be told from a registered counter.
#define ZR_DECLARE_ENGINE_STAT(Field, Order, Cat, Pos, Name, Group, Unit) INT Field = -1;
	// Members are laid out in list order, which differs from registration order:
	// STATS_Karma_KUpdateContacts is the third field but has order 72, while STATS_BSP_Render,
	// order 3, is the thirteenth. So do not treat the object as an array indexed by Order; go
	// through FCounterInfo::Field instead. Inserting or moving an entry shifts the offsets of the
	// fields after it, so all code that uses the class must be rebuilt together.
	ZR_ENGINE_STATS(ZR_DECLARE_ENGINE_STAT)
#undef ZR_DECLARE_ENGINE_STAT

	// Every field -1.
	constexpr FEngineStats() = default;

	// Registers the engine counters with GStats and fills the fields, or, when
	// the render category is already registered, restores the fields from the
	// store's lists without registering anything.
	void Init();
	// The same with a given store (tests, tools).
	void Init(FStats& Stats);

	// One counter of the table, for code that walks all of them.
	struct FCounterInfo
	{
		// A pointer to member, which names a field without being tied to one table. With a table
		// Stats and an entry Info, Stats.*Info.Field reads or sets that counter's index, so the
		// same entries serve GEngineStats and any separate table a test creates.
		INT FEngineStats::*Field;
		// Counts from 1 while the array counts from 0, so the entry with order 72 is
		// Counters()[71]. The numbers run without gaps or repeats across the whole list, whatever
		// place an entry has in it.
		INT Order;
		// Categories occupy unbroken ranges of the registration order: render counters are 1 to
		// 63, game counters 64 to 105 and net counters 106 to 124. The group does not decide the
		// category: "Reps", "RPC" and "PV" belong to the group "Game" but are registered under
		// STATCAT_Net.
		EStatsType Category;
		// Equals Order less the number of counters in the categories before it.
		// STATS_Karma_KUpdateContacts has order 72 and 63 render counters precede the game ones,
		// giving 9; STATS_Net_Ping has order 106, and 106 - 105 gives 1. Both numbers are written
		// out in the list, so a counter inserted in the middle of a category means raising
		// Position for the rest of that category and Order for everything registered after it.
		INT Position;
		// Leading blanks are part of the text, so a comparison must include them: "  KIntersect"
		// does not equal "KIntersect". The list supplies string literals, which last for the whole
		// run and must not be freed or written to.
		const TCHAR* Name;
		// Group and name together do not identify a counter. "Triangles" in "StaticMesh" appears
		// at orders 45 and 46, once as a count and once as cycles, and "Packets" in "Net" at 112
		// and 113. The field names tell such pairs apart with endings such as Cycles, In and Out,
		// so use Field or Order as the key.
		const TCHAR* Group;
		// Some units come in neighbouring pairs. Each STATUNIT_InOut counter is followed in its
		// category by a STATUNIT_Count counter for the other direction, as with bytes in at 116
		// and bytes out at 117, and the STATUNIT_CountWithTime move count at 93 is followed by the
		// move cycles at 94. Keep a new entry from landing between the two halves.
		EStatsUnit Unit;
	};
	// The counters in registration order (Counters()[0] has Order 1).
	static const FCounterInfo* Counters();
};

// The one engine statistics table.
extern FEngineStats GEngineStats;

// A cycle timer into an engine counter, less the fixed overhead of reading
// the clock twice.
struct FStatTimer
{
	// A copy of the field's value taken at construction, not a link to the field. A timer started
	// before Init therefore keeps -1, and its time is dropped even if Init runs before the scope
	// ends. Pass a field whose unit is cycles, such as STATS_StaticMesh_TrianglesCycles, not the
	// plain count STATS_StaticMesh_Triangles.
	INT Index;
	// Holds 32 bits of clock reading, so a scope lasting 2^32 ticks or longer cannot be told from
	// a much shorter one. Meant for short stretches of work within a frame.
	DWORD Start;
	// Members are initialised in declaration order, so the clock is read last and storing the
	// index stays out of the measured time. Give the timer a name, as in FStatTimer
	// Timer(GEngineStats.STATS_Game_Path); an unnamed temporary is destroyed at the end of its own
	// statement and times nothing after it.
	explicit FStatTimer(INT InIndex) : Index(InIndex), Start(appCycles()) {}
	// Runs on every way out of the scope, early returns included. The elapsed time is worked out
	// before AddDword is entered, so the store's own work is not counted. Time is added, not set:
	// passes of 500 and 300 cycles leave 800, and nested timers on one counter count the inner
	// stretch twice. Copying a timer would also add twice, once per destructor. The write goes to
	// GStats, so the index must not come from a table filled from another store.
	~FStatTimer() { GStats.AddDword(Index, appCyclesSince(Start)); }
};
