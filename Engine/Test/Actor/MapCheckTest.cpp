// The map checks on levels made in process: each case builds its own faulty
// level and reads what reaches the map-check list.
#include "MapCheckCapture.h"
#include "WorldTestSupport.h"
#include "ZrGameInfoActors.h"
#include "ZrPathBuilder.h"
#include "ZrPhysicsHelpers.h"
#include "ZrStaticMesh.h"
#include "ZrTerrain.h"
#include "ZrTexture.h"

using namespace ZrWorldTest;

namespace
{
// Calls CheckForErrors on actors placed in a small level and compares what reaches the captured
// list with the expected reports, by text, kind and reporting actor. The fixture begins the
// capture once the base world stands and ends it before that world goes down. Entries pile up over
// calls, so a case clears the list before a step whose totals it compares. An exact entry total
// beside a named report shows that nothing else was reported, which is why actors come from a
// helper that gives them a mass. Class defaults and the level's own builder brush outlive a single
// check, so the cases that change them put them back.
class MapCheckTest : public FWorldTest
{
protected:
	// Optional, so that the capture lasts from SetUp to TearDown and not as long as the fixture
	// object. Checks points into it and is valid only between those two.
	std::optional<ZrTest::FMapCheckCapture> Holder;
	ZrTest::FMapCheckCapture* Checks = nullptr;
	void SetUp() override
	{
		FWorldTest::SetUp();
		// After the base set-up, so that anything reported while the world is made stays out of
		// the list.
		Holder.emplace();
		Checks = &*Holder;
	}
	void TearDown() override
	{
		// Ends the capture while the world still exists; Checks must not be used after this.
		Holder.reset();
		FWorldTest::TearDown();
	}
	// A non-colliding actor of Class with a mass, so that only what a case
	// sets up is reported.
	template <class T = AActor> T* Quiet(UClass* Class, const FVector& Where)
	{
		// A null from Place is handed on to the caller, which is why several cases assert on the
		// result before they use it.
		T* A = Place<T>(Class, Where, 0);
		if (A)
			A->Mass = 100.f;
		return A;
	}
	std::string Name(UObject* O) const { return Narrow(O->GetName()); }
	// The cast holds because the object is constructed with T's own class.
	template <class T> T* New() { return static_cast<T*>(UObject::StaticConstructObject(T::StaticClass(), Pkg)); }
};
} // namespace

TEST_F(MapCheckTest, ObsoleteActorStopsTheActorChecks)
{
	AActor* A = Quiet(AActor::StaticClass(), FVector(0, 0, 0));
	// Three faults at once: the obsolete flag, a missing mesh and no mass. A single entry below
	// shows that the first one ends the checks.
	A->bMarkedObsolete = 1;
	A->DrawType = DT_StaticMesh;
	A->StaticMesh = nullptr;
	A->Mass = 0.f;
	A->CheckForErrors();
	ASSERT_EQ(Checks->Entries.size(), 1u) << Checks->All();
	EXPECT_EQ(Checks->Entries[0].Kind, MAPCHECK_Warning);
	EXPECT_EQ(Checks->Entries[0].Text, Name(A) + " is obsolete and must be removed!!!");
	EXPECT_EQ(Checks->Entries[0].Actor, A);

	// With only the flag cleared, the two faults it hid come out. The list is not cleared here, as
	// the obsolete report has another text and cannot disturb these counts.
	A->bMarkedObsolete = 0;
	A->CheckForErrors();
	EXPECT_EQ(Checks->Count(Name(A) + " : NULL static mesh reference (DT_StaticMesh)"), 1) << Checks->All();
	EXPECT_EQ(Checks->Count(Name(A) + " mass must be greater than zero!"), 1) << Checks->All();
}

// A class without a defaults block: one warning and no default-flag
// reports; the other checks still run.
TEST_F(MapCheckTest, AClassWithoutDefaultsSkipsOnlyTheDefaultFlagChecks)
{
	ANote* A = Quiet<ANote>(ANote::StaticClass(), FVector(0, 0, 0));
	ASSERT_NE(A, nullptr);
	// The instance says 0 and the class default is set to 1 below; the difference between the two
	// is what the flag check reports.
	A->bStatic = 0;
	A->DrawType = DT_StaticMesh;
	A->StaticMesh = nullptr;
	UClass* Class = A->GetClass();
	// This object is shared by the whole class, so the changed flag has to be put back before
	// other actors are checked against it.
	AActor* Default = static_cast<AActor*>(Class->GetDefaultObject());
	const UBOOL SavedStatic = Default->bStatic;
	Default->bStatic = 1;
	const std::string Flag = Name(A) + " bStatic false, but is bStatic by default - map will fail in netplay";
	const std::string Mesh = Name(A) + " : NULL static mesh reference (DT_StaticMesh)";
	A->CheckForErrors();
	EXPECT_EQ(Checks->Count(Flag, A), 1) << Checks->All();
	EXPECT_EQ(Checks->Count(Mesh, A), 1) << Checks->All();
	Default->bStatic = SavedStatic;

	// Emptying the defaults makes a class without a defaults block. The copy goes back right after
	// the one call, before any expectation runs, so a failing one cannot leave the class broken.
	const TArray<BYTE> Saved = Class->Defaults;
	Class->Defaults.Empty();
	// The warning about the defaults is looked for in Lines and the reports in Entries, so both
	// must start empty for the totals below.
	Checks->Entries.clear();
	Checks->Lines.clear();
	A->CheckForErrors();
	Class->Defaults = Saved;
	EXPECT_EQ(Checks->Count(Flag), 0) << Checks->All();
	EXPECT_EQ(Checks->Count(Mesh, A), 1) << Checks->All();
	size_t Warnings = 0;
	for (const std::string& L : Checks->Lines)
		Warnings += L.find("class Note has no defaults") != std::string::npos;
	EXPECT_EQ(Warnings, 1u);
	EXPECT_EQ(Checks->Lines.size(), 1u);
}

TEST_F(MapCheckTest, ActorsAtOneSpot)
{
	UStaticMesh* MeshA = New<UStaticMesh>();
	UStaticMesh* MeshB = New<UStaticMesh>();
	// Path nodes that show a static mesh: place and mesh are what the cases below vary.
	auto Deco = [&](const FVector& Where, UStaticMesh* Mesh) {
		APathNode* N = Quiet<APathNode>(APathNode::StaticClass(), Where);
		N->DrawType = DT_StaticMesh;
		N->StaticMesh = Mesh;
		return N;
	};
	APathNode* A = Deco(FVector(10, 10, 10), MeshA);
	APathNode* B = Deco(FVector(10, 10, 10), MeshA);
	A->CheckForErrors();
	B->CheckForErrors();
	// Each of the two names the other and is itself the reporting actor, so one pair gives two
	// entries.
	EXPECT_EQ(Checks->Count(Name(A) + " in same location as " + Name(B), A), 1) << Checks->All();
	EXPECT_EQ(Checks->Count(Name(B) + " in same location as " + Name(A), B), 1) << Checks->All();
	EXPECT_EQ(Checks->Entries.size(), 2u) << Checks->All();

	// Different meshes, or 1 unit apart (also across a cell boundary): none.
	struct FCase
	{
		FVector Where;
		UStaticMesh* Mesh;
	};
	// B is changed against A at (10, 10, 10): first the same spot with another mesh, then exactly
	// one unit off in X, then one unit off in Z. A full unit already counts as apart.
	for (const FCase& C : {FCase{FVector(10, 10, 10), MeshB}, FCase{FVector(11, 10, 10), MeshA},
	                       FCase{FVector(10, 10, 9), MeshA}})
	{
		Checks->Entries.clear();
		B->Location = C.Where;
		B->StaticMesh = C.Mesh;
		A->CheckForErrors();
		B->CheckForErrors();
		EXPECT_EQ(Checks->Entries.size(), 0u) << Checks->All();
	}
	// Just under a unit apart across a cell boundary is the same spot, with
	// or without the index.
	A->Location = FVector(0.6f, 0, 0);
	// The gap is 0.6 + 0.3 = 0.9 units, but the two X values lie on either side of 0. A search of
	// the actor's own cell alone would miss the partner.
	B->Location = FVector(-0.3f, 0, 0);
	B->StaticMesh = MeshA;
	for (int WithIndex = 0; WithIndex < 2; WithIndex++)
	{
		Checks->Entries.clear();
		// Made after the actors have been moved and dropped at the end of each round, so the first
		// round runs without an index and the second with one that knows the current places.
		std::optional<FMapCheckPass> Pass;
		if (WithIndex)
			Pass.emplace(Level);
		A->CheckForErrors();
		EXPECT_EQ(Checks->Count(Name(A) + " in same location as " + Name(B), A), 1) << Checks->All();
	}

	// A pile of copies: every one names at most 16 partners, with the index
	// and without.
	std::vector<APathNode*> Pile;
	// Far from A and B, so that the pile has only its own members as partners: 199 for each node,
	// of which 16 are named.
	for (int i = 0; i < 200; i++)
		Pile.push_back(Deco(FVector(-300, 200, 50), MeshB));
	for (int WithIndex = 0; WithIndex < 2; WithIndex++)
	{
		Checks->Entries.clear();
		std::optional<FMapCheckPass> Pass;
		if (WithIndex)
			Pass.emplace(Level);
		for (APathNode* N : Pile)
			N->CheckForErrors();
		EXPECT_EQ(Checks->Entries.size(), 200u * 16u);
		// The total of 200 * 16 = 3200 could also come from an uneven spread, so the first and the
		// last node are counted on their own.
		for (APathNode* N : {Pile.front(), Pile.back()})
		{
			INT Mine = 0;
			for (const auto& E : Checks->Entries)
				Mine += E.Actor == N;
			EXPECT_EQ(Mine, 16);
		}
	}
}

TEST_F(MapCheckTest, LevelInfoChecks)
{
	Info->bPathsRebuilt = 0;
	Info->Title = TEXT("");
	Info->CheckForErrors();
	EXPECT_EQ(Checks->Count("Paths need to be rebuilt!"), 1) << Checks->All();
	EXPECT_EQ(Checks->Count("No title for this level!"), 1) << Checks->All();
	EXPECT_EQ(Checks->Entries.size(), 2u) << Checks->All();

	// All lights may share one spot, because only the level info's checks are run here. 1500 of
	// them bring no report; the one added below does.
	for (int i = 0; i < 1500; i++)
		Quiet<ALight>(ALight::StaticClass(), FVector(0, 0, 0));
	Info->bPathsRebuilt = 1;
	Info->Title = TEXT("Room");
	Checks->Entries.clear();
	Info->CheckForErrors();
	EXPECT_EQ(Checks->Entries.size(), 0u) << Checks->All();
	ALight* Last = Quiet<ALight>(ALight::StaticClass(), FVector(0, 0, 0));
	Info->CheckForErrors();
	EXPECT_EQ(Checks->Count("Level has an excessive number of lights - may affect performance.", Info), 1);
	// A light waiting for deletion does not count, so the number is back at 1500 and the report
	// goes away.
	Last->bDeleteMe = 1;
	Checks->Entries.clear();
	Info->CheckForErrors();
	EXPECT_EQ(Checks->Entries.size(), 0u) << Checks->All();
	// Counts again, so that the second level info below also meets 1501 lights.
	Last->bDeleteMe = 0;

	// A second level info: the duplicate and the light reports, never the
	// path or title ones.
	ALevelInfo* Second = Quiet<ALevelInfo>(ALevelInfo::StaticClass(), FVector(0, 0, 0));
	// Would bring the path report on the first level info; here it must stay silent.
	Second->bPathsRebuilt = 0;
	Checks->Entries.clear();
	Second->CheckForErrors();
	EXPECT_EQ(Checks->Count("Duplicate level info!"), 1) << Checks->All();
	EXPECT_EQ(Checks->Count("Level has an excessive number of lights - may affect performance."), 1);
	EXPECT_EQ(Checks->Entries.size(), 2u) << Checks->All();
}

TEST_F(MapCheckTest, TerrainLayerOrder)
{
	ATerrainInfo* T = Quiet<ATerrainInfo>(ATerrainInfo::StaticClass(), FVector(0, 0, 0));
	ASSERT_NE(T, nullptr);
	UTexture* Alpha = New<UTexture>();
	Alpha->bAlphaTexture = 1;
	UTexture* Plain = New<UTexture>();
	UTexture* Plain2 = New<UTexture>();
	const std::string Layer = " is not an alpha texture, but a layer below it is.  Alpha textures must be last in the "
	                          "layer list.";
	struct FCase
	{
		UTexture* L[3];
		std::vector<std::string> Want;
	};
	// In the first row the alpha texture is layer 0, so both layers above it are reported, not
	// just its neighbour. In the second row it comes last and nothing is.
	const FCase Cases[] = {
	    {{Alpha, Plain, Plain2},
	     {"Terrain layer 1 (" + Narrow(*Plain->GetPathName()) + ")" + Layer,
	      "Terrain layer 2 (" + Narrow(*Plain2->GetPathName()) + ")" + Layer}},
	    {{Plain, Plain2, Alpha}, {}},
	};
	for (const FCase& C : Cases)
	{
		// Each row rewrites every layer; those past the third become null and must bring no
		// report.
		for (int i = 0; i < TERRAIN_MAX_LAYERS; i++)
			T->Layers[i].Material = i < 3 ? C.L[i] : nullptr;
		Checks->Entries.clear();
		T->CheckForErrors();
		// Asserted, because the loop below indexes Entries by the wanted reports.
		ASSERT_EQ(Checks->Entries.size(), C.Want.size()) << Checks->All();
		for (size_t i = 0; i < C.Want.size(); i++)
			EXPECT_EQ(Checks->Entries[i].Text, C.Want[i]);
	}
	// An alpha map with mips.
	UTexture* Map = New<UTexture>();
	Map->Mips.AddZeroed(2);
	// Layer 5 has no material since the last row, yet its alpha map is still checked.
	T->Layers[5].AlphaMap = Map;
	Checks->Entries.clear();
	T->CheckForErrors();
	EXPECT_EQ(Checks->Count("Terrain alpha map " + Narrow(*Map->GetPathName()) +
	                        " has more than one mip level.  This will cause visual artifacts."),
	          1)
	    << Checks->All();
	T->Layers[5].AlphaMap = nullptr;
}

TEST_F(MapCheckTest, NotesAndNavigationPoints)
{
	ANote* Note = Quiet<ANote>(ANote::StaticClass(), FVector(0, 0, 0));
	// An empty note is still reported, and the second text must arrive unchanged, which shows that
	// it is not used as a format string.
	for (const char* Text : {"", "%s%n"})
	{
		Note->NoteText = appFromAnsi(Text);
		Checks->Entries.clear();
		Note->CheckForErrors();
		ASSERT_FALSE(Checks->Entries.empty());
		EXPECT_EQ(Checks->Entries[0].Kind, MAPCHECK_Note);
		EXPECT_EQ(Checks->Entries[0].Text, Text);
	}

	APathNode* N = Quiet<APathNode>(APathNode::StaticClass(), FVector(100, 0, 0));
	// Sets up three faults: no paths, a negative cost and a Z of 0 above a StallZ of -1000. All of
	// them stay silent until the level has path nodes.
	N->ExtraCost = -1;
	Info->StallZ = -1000.f;
	Info->bHasPathNodes = 0;
	Checks->Entries.clear();
	N->CheckForErrors();
	EXPECT_EQ(Checks->Entries.size(), 0u) << Checks->All();
	Info->bHasPathNodes = 1;
	N->CheckForErrors();
	EXPECT_EQ(Checks->Count("No paths from " + Name(N)), 1) << Checks->All();
	EXPECT_EQ(Checks->Count("Extra Cost cannot be less than zero!"), 1) << Checks->All();
	EXPECT_EQ(Checks->Count("NavigationPoint above level's StallZ!"), 1) << Checks->All();
	EXPECT_EQ(Checks->Entries.size(), 3u) << Checks->All();
	Info->bHasPathNodes = 0;
}

TEST_F(MapCheckTest, AttachTagsAndVolumes)
{
	AActor* A = Quiet(AActor::StaticClass(), FVector(0, 0, 0));
	A->Tag = FName(TEXT("Mine"));
	// The actor itself may be the match: first by its own Tag, then by its object name.
	for (const TCHAR* Tag : {TEXT("Mine"), A->GetName()})
	{
		A->AttachTag = FName(Tag);
		Checks->Entries.clear();
		A->CheckForErrors();
		EXPECT_EQ(Checks->Entries.size(), 0u) << Checks->All();
	}
	A->AttachTag = FName(TEXT("Nobody"));
	A->CheckForErrors();
	EXPECT_EQ(Checks->CountKind(MAPCHECK_Error), 1) << Checks->All();
	A->AttachTag = NAME_None;

	APhysicsVolume* V = Quiet<APhysicsVolume>(APhysicsVolume::StaticClass(), FVector(0, 0, 0));
	V->Gravity = FVector(0, 0, 0);
	Checks->Entries.clear();
	V->CheckForErrors();
	EXPECT_EQ(Checks->Count("Gravity must not be zero!", V), 1) << Checks->All();
}

// A pickup base looks 8 units down for the world: 9 units above the box
// room's floor it floats, 7 above it stands.
TEST_F(MapCheckTest, APickupBaseFloatsMoreThanEightUnitsUp)
{
	// From 9 units up the line ends 1 unit above the floor; from 7 it reaches the floor. The first
	// base stays in the level, but 2 units apart the two are not at one spot.
	const struct
	{
		FLOAT Height;
		INT Reports;
	} Cases[] = {{9.f, 1}, {7.f, 0}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Height);
		Checks->Entries.clear();
		AxPickUpBase* Base = Quiet<AxPickUpBase>(AxPickUpBase::StaticClass(), FVector(0, 0, FloorZ + Case.Height));
		ASSERT_NE(Base, nullptr);
		Base->CheckForErrors();
		EXPECT_EQ(Checks->Count(Name(Base) + " : xPickupBase is floating", Base), Case.Reports) << Checks->All();
		EXPECT_EQ(Checks->Entries.size(), size_t(Case.Reports)) << Checks->All();
	}
}

// The actor's resource checks, one row each: a sprite without its texture,
// a mesh without its mesh and the obsolete light effects.
TEST_F(MapCheckTest, MissingResourcesAndObsoleteLightEffects)
{
	UTexture* Tex = New<UTexture>();
	UMesh* Mesh = New<UMesh>();
	// A null Report means that no entry is expected. The row with a texture but no mesh shows that
	// the one does not replace the other, and light effects 4 and 8 pass although 3 and 7 do not.
	const struct
	{
		const char* Row;
		BYTE DrawType;
		UTexture* Texture;
		UMesh* Mesh;
		BYTE LightEffect;
		const char* Report;
	} Cases[] = {
	    {"sprite", DT_Sprite, nullptr, nullptr, 0, " : NULL texture reference (DT_Sprite)"},
	    {"sprite with its texture", DT_Sprite, Tex, nullptr, 0, nullptr},
	    {"mesh", DT_Mesh, nullptr, nullptr, 0, " : NULL mesh reference (DT_Mesh)"},
	    {"mesh with its mesh", DT_Mesh, nullptr, Mesh, 0, nullptr},
	    {"mesh and a texture", DT_Mesh, Tex, nullptr, 0, " : NULL mesh reference (DT_Mesh)"},
	    {"light effect 1", DT_None, nullptr, nullptr, 1, " : Obsolete LightEffect"},
	    {"light effect 2", DT_None, nullptr, nullptr, 2, " : Obsolete LightEffect"},
	    {"light effect 3", DT_None, nullptr, nullptr, 3, " : Obsolete LightEffect"},
	    {"light effect 7", DT_None, nullptr, nullptr, 7, " : Obsolete LightEffect"},
	    {"light effect 4", DT_None, nullptr, nullptr, 4, nullptr},
	    {"light effect 8", DT_None, nullptr, nullptr, 8, nullptr},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Row);
		AActor* A = Quiet(AActor::StaticClass(), FVector(0, 0, 0));
		A->DrawType = Case.DrawType;
		A->Texture = Case.Texture;
		A->Mesh = Case.Mesh;
		A->LightEffect = Case.LightEffect;
		Checks->Entries.clear();
		A->CheckForErrors();
		const size_t Reports = Case.Report ? 1 : 0;
		EXPECT_EQ(Checks->Entries.size(), Reports) << Checks->All();
		EXPECT_EQ(Checks->CountKind(MAPCHECK_Warning), INT(Reports)) << Checks->All();
		if (Case.Report)
		{
			EXPECT_EQ(Checks->Count(Name(A) + Case.Report, A), 1) << Checks->All();
		}
		// Every row uses the origin, so an actor left behind could bring a same-location report
		// into a later row.
		Level->DestroyActor(A);
	}
}

// A brush with polygons that lack a material is reported once; the
// builder brush and a volume never are.
TEST_F(MapCheckTest, BrushesWithoutMaterials)
{
	UMaterial* Material = New<UTexture>();
	// Gives the brush a new model with one triangle per listed material; a null in the list is a
	// polygon without one.
	auto Polys = [&](ABrush* B, std::initializer_list<UMaterial*> Materials)
	{
		B->Brush = New<UModel>();
		B->Brush->Polys = New<UPolys>();
		for (UMaterial* M : Materials)
		{
			FPoly P;
			P.Init();
			P.NumVertices = 3;
			P.Vertices[1] = FVector(100, 0, 0);
			P.Vertices[2] = FVector(0, 100, 0);
			P.Material = M;
			B->Brush->Polys->Element.AddItem(P);
		}
	};
	const std::string Missing = " : Brush has NULL material reference(s)";
	ABrush* Plain = Quiet<ABrush>(ABrush::StaticClass(), FVector(0, 0, 0));
	ASSERT_NE(Plain, nullptr);
	// Two of the three polygons lack a material, yet one report is expected for the whole brush.
	Polys(Plain, {Material, nullptr, nullptr});
	Plain->CheckForErrors();
	EXPECT_EQ(Checks->Count(Name(Plain) + Missing, Plain), 1) << Checks->All();
	Polys(Plain, {Material, Material});
	Checks->Entries.clear();
	Plain->CheckForErrors();
	EXPECT_EQ(Checks->Entries.size(), 0u) << Checks->All();

	ABrush* Builder = Level->Brush();
	// The builder brush belongs to the level, so its own model is kept and put back at the end.
	UModel* SavedBrush = Builder->Brush;
	Polys(Builder, {nullptr});
	APhysicsVolume* Volume = Quiet<APhysicsVolume>(APhysicsVolume::StaticClass(), FVector(100, 0, 0));
	ASSERT_NE(Volume, nullptr);
	Volume->Gravity = FVector(0, 0, -950);
	Polys(Volume, {nullptr});
	Checks->Entries.clear();
	Builder->CheckForErrors();
	Volume->CheckForErrors();
	// Only this text is counted, so other reports from these two actors would not fail the case.
	EXPECT_EQ(Checks->Count(Name(Builder) + Missing), 0) << Checks->All();
	EXPECT_EQ(Checks->Count(Name(Volume) + Missing), 0) << Checks->All();
	Builder->Brush = SavedBrush;
}

// A pawn's AIScriptTag finds a live AIScript of that tag, nothing else.
TEST_F(MapCheckTest, APawnsScriptTagNamesALiveAIScript)
{
	const std::string Missing = "No AIScript with Tag corresponding to this Pawn's AIScriptTag";
	APawn* P = Quiet<APawn>(APawn::StaticClass(), FVector(0, 0, 0));
	ASSERT_NE(P, nullptr);
	P->AIScriptTag = FName(TEXT("Patrol"));
	// Another kind of actor with the tag, and an AIScript under that name
	// but another tag: neither counts.
	AActor* Other = Quiet(AActor::StaticClass(), FVector(50, 0, 0));
	Other->Tag = FName(TEXT("Patrol"));
	AAIScript* Script = Quiet<AAIScript>(AAIScript::StaticClass(), FVector(100, 0, 0));
	ASSERT_NE(Script, nullptr);
	Script->Tag = FName(TEXT("Elsewhere"));
	P->CheckForErrors();
	EXPECT_EQ(Checks->Count(Missing, P), 1) << Checks->All();
	EXPECT_EQ(Checks->CountKind(MAPCHECK_Error), 1) << Checks->All();
	Script->Tag = FName(TEXT("Patrol"));
	Checks->Entries.clear();
	P->CheckForErrors();
	EXPECT_EQ(Checks->Count(Missing), 0) << Checks->All();
	// One waiting for clean-up is no longer there.
	Script->bDeleteMe = 1;
	P->CheckForErrors();
	EXPECT_EQ(Checks->Count(Missing, P), 1) << Checks->All();
	Script->bDeleteMe = 0;
	// Without a tag there is nothing to look for, so no report comes.
	P->AIScriptTag = NAME_None;
	Checks->Entries.clear();
	P->CheckForErrors();
	EXPECT_EQ(Checks->Count(Missing), 0) << Checks->All();
}

// A pickup needs its inventory spot, and a clear line to it: a wall of the
// box room between them, or a floor that the boxed line back from the spot
// scrapes, embeds it.
TEST_F(MapCheckTest, PickupsNeedASpotInTheOpen)
{
	const std::string NoSpot = "No inventory spot for this pickup!";
	const std::string Embedded = "Pickup embedded in collision geometry!";
	// The first row lies beyond a wall but has no spot, so only the missing spot is reported. The
	// last two rows differ only in the pickup's height: 1 unit over the floor the line scrapes it,
	// 3 units over it runs clear.
	const struct
	{
		const char* Row;
		FVector Pickup;
		bool bSpot;
		FVector Spot;
		INT NoSpots, Embeds;
	} Cases[] = {
	    {"no spot, beyond a wall", FVector(600, 0, 0), false, FVector(0, 0, 0), 1, 0},
	    {"a spot in the open", FVector(0, 0, 0), true, FVector(200, 0, 0), 0, 0},
	    {"a spot beyond a wall", FVector(0, 0, 0), true, FVector(700, 0, 0), 0, 1},
	    {"a pickup just over the floor", FVector(0, 0, FloorZ + 1.f), true, FVector(200, 0, FloorZ + 3.f), 0, 1},
	    {"both higher up", FVector(0, 0, FloorZ + 3.f), true, FVector(200, 0, FloorZ + 3.f), 0, 0},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Row);
		APickup* P = Quiet<APickup>(APickup::StaticClass(), Case.Pickup);
		ASSERT_NE(P, nullptr);
		if (Case.bSpot)
		{
			P->MyMarker = Quiet<AInventorySpot>(AInventorySpot::StaticClass(), FVector(0, 0, 0));
			ASSERT_NE(P->MyMarker, nullptr);
			// Written directly, so that the spot stands exactly where the row says without being
			// placed there.
			P->MyMarker->Location = Case.Spot;
		}
		Checks->Entries.clear();
		P->CheckForErrors();
		EXPECT_EQ(Checks->Count(NoSpot, P), Case.NoSpots) << Checks->All();
		EXPECT_EQ(Checks->Count(Embedded, P), Case.Embeds) << Checks->All();
		// Both reports are errors, so their sum is the whole number of errors the row may bring.
		EXPECT_EQ(Checks->CountKind(MAPCHECK_Error), Case.NoSpots + Case.Embeds) << Checks->All();
		// Unlinked before the pickup is destroyed. The spot stays in the level, but its own checks
		// are not run here.
		P->MyMarker = nullptr;
		Level->DestroyActor(P);
	}
}
