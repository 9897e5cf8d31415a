// The generated FixtureRoom map through the real loader (in a fresh
// process): its model passes the kit's checks against the layout's boxes,
// the starts and zone infos lie in their zones, the portal sheet is a
// non-solid node between zones 1 and 2 naming its brush's polygon, the
// render sections keep materials apart, the floor is mapped as the layout
// says, and the level's render data file the zone ambients, the
// anti-portal and the static actors where they belong; the static meshes
// are solid and named by their table entries, and the physics game's
// probes stand hidden.
#include "LevelTestSupport.h"
#include "Object/BasePackagesSupport.h"

#include "BspKit.h"
#include "FixtureRoomLayout.h"
#include "ZrScriptedTexture.h"
#include "FixtureRoomRegions.h"

#include <cmath>

using namespace ZrBaseTest;

namespace
{
} // namespace

TEST(FixtureRoomMapChild, LoadsAsTheLayoutSays)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	const FString Game = FString(appFromAnsi(ZR_GAME_DIR));
	GPackageSearchPaths.Paths.AddItem(Game + TEXT("/Textures/*.qtx"));
	GPackageSearchPaths.Paths.AddItem(Game + TEXT("/StaticMeshes/*.qsx"));
	GPackageSearchPaths.Paths.AddItem(Game + TEXT("/Maps/*.krv"));
	GPackageSearchPaths.Paths.AddItem(Game + TEXT("/Animations/*.qkx"));
	GPackageSearchPaths.Paths.AddItem(Game + TEXT("/Sounds/*.qax"));
	for (const TCHAR* P : {TEXT("Core"), TEXT("Engine"), TEXT("TestGame")})
		ASSERT_NE(UObject::LoadPackage(nullptr, P, LF_NoWarning), nullptr) << Narrow(P);
	UObject* Pkg = nullptr;
	try
	{
		Pkg = UObject::LoadPackage(nullptr, *(Game + TEXT("/Maps/FixtureRoom.krv")), LF_NoWarning | LF_Throw);
	}
	catch (FLoadError& E)
	{
		FAIL() << Narrow(*E);
	}
	ASSERT_NE(Pkg, nullptr);
	ULevel* Level = FindObject<ULevel>(Pkg, TEXT("MyLevel"));
	ASSERT_NE(Level, nullptr);
	UModel* M = Level->Model;
	ASSERT_NE(M, nullptr);
	EXPECT_EQ(M->NumZones, FIXROOM_ZONE_COUNT);
	FString Error;
	EXPECT_TRUE(appBspKitCheckComposite(*M, appFixtureRoomRegions(), Error)) << Narrow(*Error);
	EXPECT_EQ(Narrow(*Level->GetLevelInfo()->DefaultGameType), "FixtureRoom.FixtureGame");
	UClass* GameClass = FindObject<UClass>(Pkg, TEXT("FixtureGame"));
	ASSERT_NE(GameClass, nullptr);
	EXPECT_TRUE(GameClass->IsChildOf(FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame"))));
	// Its HUD is a test HUD, whose Test3D a HUD derived from it reads from
	// the test HUD's own section.
	UClass* HUDClass = FindObject<UClass>(Pkg, TEXT("FixtureHUD"));
	UClass* TestHUD = FindObject<UClass>(ANY_PACKAGE, TEXT("TestHUD"));
	ASSERT_NE(HUDClass, nullptr);
	ASSERT_NE(TestHUD, nullptr);
	EXPECT_TRUE(HUDClass->IsChildOf(TestHUD));
	UProperty* Test3D = FindField<UProperty>(TestHUD, TEXT("Test3D"));
	ASSERT_NE(Test3D, nullptr);
	EXPECT_EQ(Test3D->PropertyFlags & (DWORD(CPF_Config) | CPF_GlobalConfig), DWORD(CPF_Config) | CPF_GlobalConfig);

	// The starts in zone 1 with their yaw; the sky zone's info in zone 3,
	// named by zone 1's info.
	for (const FFixtureRoomPlace& S : GFixtureRoomStarts)
	{
		AActor* Start = Tagged(Level, S.Tag);
		ASSERT_NE(Start, nullptr) << Narrow(S.Tag);
		EXPECT_TRUE(Start->IsA(APlayerStart::StaticClass()));
		EXPECT_EQ(Start->Location, FVector(S.X, S.Y, S.Z));
		EXPECT_EQ(Start->Rotation.Yaw, S.Yaw);
		EXPECT_EQ(M->PointRegion(Level->GetLevelInfo(), Start->Location).ZoneNumber, 1) << Narrow(S.Tag);
	}
	AActor* Sky = Tagged(Level, FIXROOM_SKY_INFO.Tag);
	ASSERT_NE(Sky, nullptr);
	EXPECT_TRUE(Sky->IsA(ASkyZoneInfo::StaticClass()));
	EXPECT_EQ(Sky->Rotation.Yaw, FIXROOM_SKY_INFO.Yaw);
	EXPECT_EQ(M->PointRegion(Level->GetLevelInfo(), Sky->Location).ZoneNumber, 3);
	EXPECT_EQ(M->Zones[3].ZoneActor, Sky);
	AZoneInfo* ZoneA = Cast<AZoneInfo>(M->Zones[1].ZoneActor);
	ASSERT_NE(ZoneA, nullptr);
	EXPECT_EQ(ZoneA->SkyZone, Sky);

	// The portal: non-solid nodes between zones 1 and 2 whose surface names
	// the sheet brush and its polygon.
	INT PortalNodes = 0;
	for (INT n = 0; n < M->Nodes.Num(); n++)
	{
		const FBspNode& Node = M->Nodes(n);
		const FBspSurf& Surf = M->Surfs(Node.SurfaceIndex);
		if (Surf.PolyFlags != FIXROOM_FLAGS_PORTAL)
		{
			EXPECT_FALSE(Node.NodeFlags & NF_NonSolid) << n;
			continue;
		}
		PortalNodes++;
		EXPECT_TRUE(Node.NodeFlags & NF_NonSolid);
		EXPECT_EQ(INT(Node.Zones[0]), 1);
		EXPECT_EQ(INT(Node.Zones[1]), 2);
		ABrush* Sheet = Cast<ABrush>(Surf.Actor);
		ASSERT_NE(Sheet, nullptr);
		ASSERT_NE(Sheet->Brush, nullptr);
		ASSERT_TRUE(Sheet->Brush->Polys && Sheet->Brush->Polys->Element.IsValidIndex(Surf.BrushPolyIndex));
		EXPECT_EQ(Sheet->Brush->Polys->Element(Surf.BrushPolyIndex).Vertices[0].X, FIXROOM_PORTAL_X);
	}
	EXPECT_GE(PortalNodes, 1);

	// Sections keep materials apart; the floor's coordinates are the
	// layout's mapping up to whole repeats.
	ASSERT_GT(M->Sections.Num(), 0);
	UTexture* Checker = FindObject<UTexture>(ANY_PACKAGE, TEXT("Checker"));
	ASSERT_NE(Checker, nullptr);
	INT FloorVertices = 0;
	for (INT n = 0; n < M->Nodes.Num(); n++)
	{
		const FBspNode& Node = M->Nodes(n);
		if (!Node.NumVertices)
			continue;
		ASSERT_TRUE(M->Sections.IsValidIndex(Node.SectionIndex)) << n;
		const FBspSection& S = M->Sections(Node.SectionIndex);
		EXPECT_EQ(S.Material, M->Surfs(Node.SurfaceIndex).Material) << n;
		if (S.Material != Checker)
			continue;
		for (INT v = 0; v < Node.NumVertices; v++)
		{
			const FBspVertex& V = S.Stream.Vertices(Node.SectionVertexIndex + v);
			const FLOAT U = V.U * FIXROOM_CHECKER_SIZE - V.Position.X;
			const FLOAT W = V.V * FIXROOM_CHECKER_SIZE - V.Position.Y;
			EXPECT_NEAR(std::remainder(U, FLOAT(FIXROOM_CHECKER_SIZE)), 0.f, 1e-2f) << n;
			EXPECT_NEAR(std::remainder(W, FLOAT(FIXROOM_CHECKER_SIZE)), 0.f, 1e-2f) << n;
			FloorVertices++;
		}
	}
	EXPECT_GT(FloorVertices, 0);

	// The level's render data.
	Level->Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
	Level->BuildRenderData();
	for (INT z = 0; z < FIXROOM_ZONE_COUNT; z++)
	{
		AZoneInfo* Z = z ? Cast<AZoneInfo>(M->Zones[z].ZoneActor) : Level->GetLevelInfo();
		ASSERT_NE(Z, nullptr) << z;
		const FFixtureRoomAmbient& A = GFixtureRoomAmbients[z];
		EXPECT_EQ(Z->AmbientHue, A.Hue);
		const FPlane C = FGetHSV(A.Hue, A.Saturation, A.Brightness);
		EXPECT_EQ(Z->AmbientVector, FVector(C.X, C.Y, C.Z)) << z;
	}
	AActor* AntiPortal = Tagged(Level, FIXROOM_ANTIPORTAL_AT.Tag);
	ASSERT_NE(AntiPortal, nullptr);
	ASSERT_EQ(Level->ZoneRenderInfos.Num(), FIXROOM_ZONE_COUNT);
	EXPECT_EQ(INT(AntiPortal->DrawType), 11);
	EXPECT_TRUE(AntiPortal->bStatic);
	EXPECT_TRUE(AntiPortal->AntiPortal && AntiPortal->GetPrimitive() == AntiPortal->AntiPortal);
	for (INT z = 0; z < FIXROOM_ZONE_COUNT; z++)
		EXPECT_EQ(Level->ZoneRenderInfos(z).AntiPortals.Num(), z == 1 ? 1 : 0) << z;
	if (Level->ZoneRenderInfos(1).AntiPortals.Num())
	{
		EXPECT_EQ(Level->ZoneRenderInfos(1).AntiPortals(0), AntiPortal);
	}
	// The figure stands on the floor with the generated skeletal mesh; the
	// floor's light is dynamic, steady and not static.
	AActor* Figure = Tagged(Level, FIXROOM_FIGURE.Tag);
	ASSERT_NE(Figure, nullptr);
	EXPECT_EQ(INT(Figure->DrawType), INT(DT_Mesh));
	ASSERT_TRUE(Figure->Mesh && Figure->Mesh->IsA(USkeletalMesh::StaticClass()));
	EXPECT_EQ(Narrow(*Figure->Mesh->GetPathName()), "Figure.Figure");
	EXPECT_EQ(Figure->Location, FVector(FIXROOM_FIGURE.X, FIXROOM_FIGURE.Y, FIXROOM_FIGURE.Z));
	AActor* FloorLight = Tagged(Level, FIXROOM_DYNAMIC_LIGHT.Tag);
	ASSERT_NE(FloorLight, nullptr);
	EXPECT_TRUE(FloorLight->bDynamicLight);
	EXPECT_FALSE(FloorLight->bStatic);
	EXPECT_EQ(INT(FloorLight->LightType), 1);
	EXPECT_EQ(FloorLight->WorldLightRadius(), 25.f * (FIXROOM_DYNAMIC_LIGHT.LightRadius + 1.f));
	// The lit crate holds its baked lighting: a colour per vertex, the
	// static light among its lights; the other hanging meshes are unlit,
	// TwoPanes in its vertex colours, the screen painted by the painter.
	AActor* LitCrate = Tagged(Level, FIXROOM_LIT_CRATE.Tag);
	ASSERT_TRUE(LitCrate && LitCrate->StaticMesh);
	EXPECT_TRUE(LitCrate->bBakedLighting);
	EXPECT_FALSE(LitCrate->bUnlit);
	ASSERT_NE(LitCrate->MeshLightingInstance, nullptr);
	EXPECT_EQ(LitCrate->MeshLightingInstance->ColorStream.Colors.Num(), LitCrate->StaticMesh->VertexStream.Vertices.Num());
	bool bStaticLight = false;
	for (const FStaticMeshLightInfo& L : LitCrate->MeshLightingInstance->LightInfos)
		bStaticLight = bStaticLight || L.LightActor == Tagged(Level, FIXROOM_LIGHT.Tag);
	EXPECT_TRUE(bStaticLight);
	// The static light reaches the vertices on the crate's side toward it.
	INT Lit = 0;
	for (const FColor& C : LitCrate->MeshLightingInstance->ColorStream.Colors)
		Lit += C.R + C.G + C.B > 0;
	EXPECT_GT(Lit, 0);
	AActor* Panes = Tagged(Level, FIXROOM_TWOPANES.Tag);
	ASSERT_TRUE(Panes && Panes->StaticMesh);
	EXPECT_TRUE(Panes->StaticMesh->UseVertexColor);
	EXPECT_TRUE(Panes->bUnlit);
	AActor* Screen = Tagged(Level, FIXROOM_SCREEN.Tag);
	ASSERT_TRUE(Screen && Screen->Skins.Num() == 1);
	UScriptedTexture* Painted = Cast<UScriptedTexture>(Screen->Skins(0));
	ASSERT_NE(Painted, nullptr);
	EXPECT_EQ(Painted->USize, FIXROOM_SCREEN_U);
	EXPECT_EQ(Painted->VSize, FIXROOM_SCREEN_V);
	ASSERT_NE(Painted->Client, nullptr);
	EXPECT_EQ(Narrow(Painted->Client->GetClass()->GetName()), "ScreenPainter");
	// Every static actor is in the leaf list of every leaf its box reaches.
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* A = Level->Actors(i);
		if (!A || !A->bStatic)
			continue;
		const TArray<INT> Leaves = M->BoxLeaves(A->GetActorRenderData()->LeafBox);
		EXPECT_EQ(A->RenderLeaves.Num(), Leaves.Num()) << Narrow(A->GetName());
		for (INT Leaf : Leaves)
			EXPECT_NE(Level->LeafRenderInfos(Leaf).StaticActors.FindItemIndex(A), INDEX_NONE) << Narrow(A->GetName());
	}
	// The static meshes on the floor are named by their entry of the table
	// (the process tests find them in the log by those names) and are solid
	// world geometry by their class's defaults; the probes of the physics
	// game stand hidden where the layout puts them.
	for (INT n = 0; n < FIXROOM_MESH_COUNT; n++)
	{
		AActor* A = Tagged(Level, GFixtureRoomMeshes[n].Tag);
		ASSERT_NE(A, nullptr) << n;
		EXPECT_EQ(Narrow(A->GetName()), "StaticMeshActor" + std::to_string(n));
		EXPECT_EQ(A->GetClass(), AStaticMeshActor::StaticClass());
		EXPECT_TRUE(A->bCollideActors && A->bBlockActors && A->bBlockLineTraces && A->bBlockExtentChecks &&
		            A->bWorldGeometry)
		    << n;
	}
	const struct
	{
		const FFixtureRoomPlace& Place;
		const char* Class;
	} Probes[] = {{FIXROOM_PHYSICS_PAWN, "PhysicsPawn"}, {FIXROOM_PHYSICS_TRACER, "PhysicsTracer"}};
	for (const auto& P : Probes)
	{
		AActor* A = Tagged(Level, P.Place.Tag);
		ASSERT_NE(A, nullptr) << P.Class;
		EXPECT_EQ(Narrow(*A->GetClass()->GetPathName()), std::string("PhysicsGame.") + P.Class);
		EXPECT_TRUE(A->bHidden) << P.Class;
		EXPECT_EQ(A->Location, FVector(P.Place.X, P.Place.Y, P.Place.Z)) << P.Class;
		EXPECT_GT(A->TimerInterval, 0.f) << P.Class;
	}
	EndChild();
}

TEST(FixtureRoomMap, LoadsAsTheLayoutSays)
{
	EXPECT_EQ(RunChild("FixtureRoomMapChild.LoadsAsTheLayoutSays", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}
