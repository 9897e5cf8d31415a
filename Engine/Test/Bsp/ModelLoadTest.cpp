// The BSP model's package form: the kit's fixture, version gates, and the
// load checks that refuse damaged models.
#include "BspTestSupport.h"

using namespace ZrBspTest;

namespace
{
// Checks how a BSP model survives the trip through a package file: against a fresh build, under
// older file versions, and with its data damaged. Most tests take a model from Built, edit it in
// memory, then pass its outer to SaveAndLoad, which gives back the loaded package, or null and an
// error text. The seventeen-vertex test patches the saved bytes instead, and the last test stays
// in memory to check box queries and emptying. Edits have to come before the save, since the file
// is what is being tested.
class ModelLoadTest : public FBspFixture
{
};
} // namespace

TEST_F(ModelLoadTest, FixtureRoomHasTheKitsCountsAndMatchesAFreshBuild)
{
	UModel* Room = FixtureModel(BSPKIT_Room);
	ASSERT_NE(Room, nullptr);
	EXPECT_EQ(Room->Nodes.Num(), 6);
	EXPECT_EQ(Room->Surfs.Num(), 6);
	EXPECT_EQ(Room->Verts.Num(), 24);
	EXPECT_EQ(Room->Points.Num(), 8);
	EXPECT_EQ(Room->Vectors.Num(), 6);
	EXPECT_EQ(Room->Leaves.Num(), 1);
	EXPECT_EQ(Room->NumZones, 2);
	INT Runs = 0;
	// INDEX_NONE marks a node without a hull run, so a count of 6 over 6 nodes means that none of
	// them lacks one.
	for (INT i = 0; i < Room->Nodes.Num(); i++)
		Runs += Room->Nodes(i).CollisionBoundIndex != INDEX_NONE;
	EXPECT_EQ(Runs, 6);
	// PostLoad lists each surface's node.
	for (INT i = 0; i < Room->Surfs.Num(); i++)
	{
		ASSERT_EQ(Room->Surfs(i).Nodes.Num(), 1);
		EXPECT_EQ(Room->Nodes(Room->Surfs(i).Nodes(0)).SurfaceIndex, i);
	}
	for (INT s = 0; s < BSPKIT_Count; s++)
	{
		SCOPED_TRACE(N(appBspKitShapeName(EBspKitShape(s))));
		UModel* Loaded = FixtureModel(EBspKitShape(s));
		ASSERT_NE(Loaded, nullptr);
		// The fresh build is the reference: a fixture file that no longer matches what the kit
		// builds fails here, under the traced shape name.
		UModel* Fresh = Built(EBspKitShape(s), TEXT("FreshKit"));
		ASSERT_NE(Fresh, nullptr);
		ExpectSameModel(*Fresh, *Loaded);
		FString Error;
		EXPECT_TRUE(appBspKitCheck(*Loaded, Error)) << N(Error);
	}
	UModel* Unzoned = FixtureModel(BSPKIT_RoomUnzoned);
	ASSERT_NE(Unzoned, nullptr);
	EXPECT_EQ(Unzoned->NumZones, 0);
}

TEST_F(ModelLoadTest, VersionGatesOfTheModelAndItsRecords)
{
	UModel* Room = Built(BSPKIT_Room, TEXT("GateSource"));
	ASSERT_NE(Room, nullptr);
	// Both values set bits above the five that loading keeps, so the mask shows in the result:
	// 0xFF comes back as 0x1F, and this one, which lacks NF_NonSolid, as 0x1E.
	Room->Nodes(0).NodeFlags = 0xFF & ~NF_NonSolid;
	Room->Nodes(1).NodeFlags = 0xFF;
	Room->Surfs(0).LightMapScale = 16.f;
	// AddZeroed only supplies zeroed memory and an index; the placement new then runs the
	// constructor in that slot. The map must exist before node 0 is pointed at index 0.
	FLightMap* Map = new (&Room->LightMaps(Room->LightMaps.AddZeroed())) FLightMap();
	Map->SizeX = Map->SizeY = 8;
	Map->SurfaceIndex = 0;
	Map->ZoneIndex = 1;
	Room->Nodes(0).LightMapIndex = 0;

	// Each row gives a file version and what is left of the edits above. At 105 the light map is
	// gone and the scale reads 32; at 107 both survive but the node's index is lost; at 127 the
	// index survives too.
	struct FGate
	{
		INT Version;
		INT LightMaps;
		FLOAT Scale;
		INT LightMapIndex;
	} Gates[] = {
	    {105, 0, 32.f, INDEX_NONE},
	    {107, 1, 16.f, INDEX_NONE},
	    {127, 1, 16.f, 0},
	};
	for (const FGate& G : Gates)
	{
		SCOPED_TRACE(G.Version);
		const std::string File = "Gate" + std::to_string(G.Version) + ".krv";
		FString Error;
		UObject* Pkg = SaveAndLoad(Room->GetOuter(), File.c_str(), G.Version, Error);
		ASSERT_NE(Pkg, nullptr) << N(Error);
		UModel* Loaded = FindObject<UModel>(Pkg, TEXT("Room"));
		ASSERT_NE(Loaded, nullptr);
		EXPECT_EQ(Loaded->LightMaps.Num(), G.LightMaps);
		EXPECT_EQ(Loaded->Surfs(0).LightMapScale, G.Scale);
		// Surface 1 was not edited, so from version 106 on it must return the scale it was built
		// with, and below that the same 32 as surface 0.
		EXPECT_EQ(Loaded->Surfs(1).LightMapScale, G.Version >= 106 ? Room->Surfs(1).LightMapScale : 32.f);
		EXPECT_EQ(Loaded->Nodes(0).LightMapIndex, G.LightMapIndex);
		// Loading keeps the low five flag bits.
		EXPECT_EQ(Loaded->Nodes(1).NodeFlags, 0x1F);
		EXPECT_EQ(Loaded->Nodes(0).NodeFlags, 0x1E);
		EXPECT_EQ(Loaded->Nodes.Num(), 6);
		EXPECT_EQ(Loaded->Polys->Element.Num(), 6);
		// Zones past NumZones keep what EmptyModel set.
		EXPECT_EQ(Loaded->Zones[5].Connectivity, QWORD(1) << 5);
		EXPECT_EQ(Loaded->Zones[5].Visibility, ~QWORD(0));
	}
}

TEST_F(ModelLoadTest, DamagedModelsAreLoadErrors)
{
	// A row makes one change to a sound room and names a piece of the error it must cause. Several
	// values are the first one out of range: surface 6 of 6, point 8 of 8, zone 2 of 2. Vertex
	// start 22 leaves only two entries of the 24 in the pool. The lambdas capture nothing, so they
	// convert to plain function pointers.
	struct FDamage
	{
		const char* Name;
		void (*Apply)(UModel& M);
		const char* Message;
	} Cases[] = {
	    {"child out of range", [](UModel& M) { M.Nodes(0).Children[1] = 99; }, "child 1 is 99"},
	    {"cycle in the children", [](UModel& M) { M.Nodes(5).Children[1] = 0; }, "reached twice"},
	    {"node reached twice", [](UModel& M) { M.Nodes(3).Children[0] = 5; }, "reached twice"},
	    {"NumZones 65", [](UModel& M) { M.NumZones = 65; }, "NumZones 65"},
	    {"hull run without terminator",
	     [](UModel& M)
	     {
		     // The last run loses its -1 and its box.
		     M.LeafHulls.Remove(M.LeafHulls.Num() - 7, 7);
	     },
	     "without its terminator"},
	    {"hull run of 65 references",
	     [](UModel& M)
	     {
		     // The new run starts at the current end of LeafHulls, so it has to be recorded before
		     // anything is added. It is complete apart from its length: 65 references, the -1
		     // terminator and six box values. Without the terminator the load could fail for
		     // another reason than the limit of 64.
		     M.Nodes(0).CollisionBoundIndex = M.LeafHulls.Num();
		     for (INT i = 0; i < 65; i++)
			     M.LeafHulls.AddItem(0);
		     M.LeafHulls.AddItem(INDEX_NONE);
		     for (INT i = 0; i < 6; i++)
			     M.LeafHulls.AddItem(0);
	     },
	     "more than 64"},
	    {"SurfaceIndex past Surfs", [](UModel& M) { M.Nodes(2).SurfaceIndex = 6; }, "SurfaceIndex 6"},
	    {"zone byte too big", [](UModel& M) { M.Nodes(2).Zones[1] = 2; }, "zones"},
	    {"polygon of 17 vertices", [](UModel& M) { M.Nodes(2).NumVertices = 17; }, "17 vertices"},
	    {"vertex past the pool", [](UModel& M) { M.Nodes(5).VertexPoolIndex = 22; }, "past the pool"},
	    {"vertex names no point", [](UModel& M) { M.Verts(3).PointIndex = 8; }, "names point 8"},
	    {"polygons of another class", [](UModel& M) { M.Polys = reinterpret_cast<UPolys*>(&M); },
	     "not a Polys object"},
	};
	INT Index = 0;
	for (const FDamage& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// A new source for each case keeps one case's damage out of the next. Index is raised only
		// when the file name is made, so the source and file of a case share a number.
		const FString Source = FString::Printf(TEXT("DamageSource%i"), Index);
		UModel* Room = Built(BSPKIT_Room, *Source);
		ASSERT_NE(Room, nullptr);
		C.Apply(*Room);
		const std::string File = "Damaged" + std::to_string(Index++) + ".krv";
		FString Error;
		EXPECT_EQ(SaveAndLoad(Room->GetOuter(), File.c_str(), 127, Error), nullptr);
		// A null package alone could come from some other failure; the text ties the refusal to
		// the damage that was applied.
		EXPECT_NE(N(Error).find(C.Message), std::string::npos) << N(Error);
	}
}

TEST_F(ModelLoadTest, AStoredPolygonOfSeventeenVerticesIsRefused)
{
	UModel* Box = Built(BSPKIT_Box, TEXT("PolySource"));
	ASSERT_NE(Box, nullptr);
	// The saver fills P in memory, which lets the test alter an export's bytes before P.Write
	// turns them into a file.
	ZrPkgTest::FTestPackage P;
	ZrPkgTest::FTestObjectSaver Saver(Box->GetOuter(), P);
	Saver.SaveAll();
	// The first polygon of the Polys export claims 17 vertices: its count
	// follows the object's empty property list and the two counts.
	for (INT i = 0; i < P.Exports.Num(); i++)
	{
		if (P.Names(P.Exports(i).Name) != TEXT("BoxPolys"))
			continue;
		TArray<BYTE>& D = P.Exports(i).Data;
		// The length check guards the index, and the test for 4, a box face's vertex count, shows
		// that byte 9 really is the count. If the layout moves, the test stops here and does not
		// corrupt some other field.
		ASSERT_GT(D.Num(), 9);
		ASSERT_EQ(D(9), 4);
		D(9) = 17;
	}
	const FString Path = Dir.Save("Poly17.krv", P.Write());
	FString Error;
	// With LF_Throw the failure arrives as an exception, and its text is kept for the check below.
	// If the load did not throw, Error would stay empty and that check would fail.
	try
	{
		EXPECT_EQ(UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning | LF_Throw), nullptr);
	}
	catch (FLoadError& E)
	{
		Error = *E;
	}
	EXPECT_NE(N(Error).find("damaged"), std::string::npos) << N(Error);
}

TEST_F(ModelLoadTest, EmptyModelAndBoxLeaves)
{
	UModel* Room = Built(BSPKIT_Room, TEXT("EmptySource"));
	ASSERT_NE(Room, nullptr);
	// The room reaches 512 units from the origin in X and Y, so this small box lies in its single
	// leaf, while the next one, from 600 on, is outside.
	const TArray<INT> Inside = Room->BoxLeaves(FBox(FVector(-10, -10, -10), FVector(10, 10, 10)));
	ASSERT_EQ(Inside.Num(), 1);
	EXPECT_EQ(Inside(0), 0);
	EXPECT_EQ(Room->BoxLeaves(FBox(FVector(600, 600, 0), FVector(700, 700, 10))).Num(), 0);
	// A flat box takes the box test.
	EXPECT_EQ(Room->BoxLeaves(FBox(FVector(-10, -10, 0), FVector(10, 10, 0))).Num(), 1);

	// The pointer is kept to show that EmptyModel leaves the same Polys object in place. With
	// these arguments nodes, vertices, hulls and leaves go, but surfaces and points stay.
	UPolys* Polys = Room->Polys;
	Room->EmptyModel(0, 0);
	EXPECT_EQ(Room->Nodes.Num(), 0);
	EXPECT_EQ(Room->Verts.Num(), 0);
	EXPECT_EQ(Room->LeafHulls.Num(), 0);
	EXPECT_EQ(Room->Leaves.Num(), 0);
	EXPECT_EQ(Room->Surfs.Num(), 6);
	EXPECT_EQ(Room->Points.Num(), 8);
	EXPECT_EQ(Room->Polys, Polys);
	EXPECT_EQ(Room->NumZones, 0);
	EXPECT_EQ(Room->SharedSideCount, 4);
	// The same box found one leaf before; a model without nodes must give an empty list.
	EXPECT_EQ(Room->BoxLeaves(FBox(FVector(-10, -10, -10), FVector(10, 10, 10))).Num(), 0);

	// EmptyModel kept the polygons, so they are removed here first. BuildBound then has nothing to
	// enclose and must give the empty box, not leave the old bounds.
	Room->Polys->Element.Empty();
	Room->BuildBound();
	EXPECT_EQ(Room->BoundingBox, FBox(0));
}
