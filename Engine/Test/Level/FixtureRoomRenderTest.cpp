// The level render pass on the generated FixtureRoom map (in a fresh
// process), through a recording render interface: which rooms' surfaces
// each start draws, the sky view before the room and the depth clear after
// it, the backdrop drawn when the sky is not shown, the anti-portal that
// hides the doorway, translucent surfaces after the opaque ones, and the
// render pass's own bookkeeping (tags, cull bias, projector records,
// rejected static actors).
#include "LevelTestSupport.h"
#include "Object/BasePackagesSupport.h"

#include "FixtureRoomLayout.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrSceneNodeKinds.h"

#include <cmath>
#include <string>
#include <vector>

using namespace ZrBaseTest;

namespace
{
// What reaches the device: each draw with the texture it draws, and the
// clears.
class FDrawRecorder : public FIgnoringRenderInterface
{
public:
	std::vector<std::string> Events;
	std::string Material;
	void SetMaterial(UMaterial* M, FString*, UMaterial**, INT*) override
	{
		Material = M ? Narrow(M->GetName()) : "None";
		// A final blend names what it blends too.
		if (UFinalBlend* Blend = Cast<UFinalBlend>(M))
			if (Blend->Material)
				Material += " " + Narrow(Blend->Material->GetName());
	}
	void DrawPrimitive(EPrimitiveType, INT, INT Count, INT, INT) override
	{
		Events.push_back("Draw " + Material + " " + std::to_string(Count));
	}
	void Clear(UBOOL Color, FColor, UBOOL Depth, FLOAT, UBOOL Stencil, DWORD) override
	{
		Events.push_back(std::string("Clear") + (Color ? " colour" : "") + (Depth ? " depth" : "") +
		                 (Stencil ? " stencil" : ""));
	}
	INT Index(const std::string& Prefix) const
	{
		for (size_t i = 0; i < Events.size(); i++)
			if (Events[i].compare(0, Prefix.size(), Prefix) == 0)
				return INT(i);
		return -1;
	}
	INT LastIndex(const std::string& Prefix) const
	{
		INT Found = -1;
		for (size_t i = 0; i < Events.size(); i++)
			if (Events[i].compare(0, Prefix.size(), Prefix) == 0)
				Found = INT(i);
		return Found;
	}
	bool Drew(const std::string& Texture) const { return Index("Draw " + Texture) >= 0; }
};

class URenderTestClient : public UClient
{
	DECLARE_CLASS(URenderTestClient, UClient, CLASS_Transient, EngineTest)
public:
	URenderTestClient() {}
};

// The loaded map with a viewport whose controller stands in it.
struct FFixtureView
{
	ULevel* Level = nullptr;
	UViewport* Viewport = nullptr;
	APlayerController* Controller = nullptr;

	bool Load()
	{
		const FString Game = FString(appFromAnsi(ZR_GAME_DIR));
		GPackageSearchPaths.Paths.AddItem(Game + TEXT("/Textures/*.qtx"));
		GPackageSearchPaths.Paths.AddItem(Game + TEXT("/StaticMeshes/*.qsx"));
		GPackageSearchPaths.Paths.AddItem(Game + TEXT("/Maps/*.krv"));
		GPackageSearchPaths.Paths.AddItem(Game + TEXT("/Animations/*.qkx"));
		GPackageSearchPaths.Paths.AddItem(Game + TEXT("/Sounds/*.qax"));
		for (const TCHAR* P : {TEXT("Core"), TEXT("Engine"), TEXT("TestGame")})
			if (!UObject::LoadPackage(nullptr, P, LF_NoWarning))
				return false;
		UObject* Pkg = UObject::LoadPackage(nullptr, *(Game + TEXT("/Maps/FixtureRoom.krv")), LF_NoWarning);
		Level = Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
		if (!Level)
			return false;
		Level->Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
		// As the game's ini has it: static meshes batched.
		Level->Engine->UseStaticMeshBatching = 1;
		UObject* Transient = UObject::GetTransientPackage();
		URenderTestClient* Client = ConstructObject<URenderTestClient>(URenderTestClient::StaticClass(), Transient);
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 640;
		Viewport->SizeY = 480;
		Controller = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		Controller->XLevel = Level;
		Controller->RendMap = RMODE_PlayerDefault;
		Controller->ShowFlags = SHOW_PlayerDefault;
		Viewport->Actor = Controller;
		for (UObject* O : std::initializer_list<UObject*>{Client, Viewport, Controller, Level})
			O->AddToRoot();
		return true;
	}
	// Draws the level as the start tagged Tag sees it.
	FDrawRecorder Draw(const TCHAR* Tag)
	{
		FDrawRecorder RI;
		for (const FFixtureRoomPlace& S : GFixtureRoomStarts)
			if (appStricmp(S.Tag, Tag) == 0)
			{
				Viewport->NextStencilBit = 1;
				FCameraSceneNode Node(Viewport, &Viewport->BackBufferTarget, Controller, FVector(S.X, S.Y, S.Z),
				                      FRotator(0, S.Yaw, 0), FIXROOM_VIEW_FOV);
				RenderLevel(&Node, &RI);
			}
		return RI;
	}
};

bool DrewAnyOf(const FDrawRecorder& RI, const char* Region)
{
	for (INT f = 0; f < FIXROOM_FaceCount; f++)
		if (RI.Drew(std::string(Region) + Narrow(appFixtureRoomFaceName(f))))
			return true;
	return false;
}
} // namespace
IMPLEMENT_CLASS(URenderTestClient)

TEST(FixtureRoomRenderChild, EachStartDrawsWhatItSees)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	FFixtureView View;
	ASSERT_TRUE(View.Load());

	// Start: the eye's zone, room B through the doorway, the sky room
	// through the window (drawn first, then only the depth is cleared), the
	// pane after every opaque surface.
	{
		FCameraSceneNode Node(View.Viewport, &View.Viewport->BackBufferTarget, View.Controller,
		                      FVector(GFixtureRoomStarts[0].X, GFixtureRoomStarts[0].Y, GFixtureRoomStarts[0].Z),
		                      FRotator(0, 0, 0), 90.f);
		EXPECT_EQ(Node.ViewZone, 1);
	}
	const FDrawRecorder Start = View.Draw(TEXT("Start"));
	EXPECT_TRUE(DrewAnyOf(Start, "RoomA"));
	EXPECT_TRUE(DrewAnyOf(Start, "RoomB")) << "the doorway opens zone 2";
	EXPECT_TRUE(DrewAnyOf(Start, "SkyRoom")) << "the window shows the sky room";
	EXPECT_FALSE(Start.Drew("SkyWindowEast")) << "a shown sky replaces the backdrop";
	const INT Sky = Start.LastIndex("Draw SkyRoom");
	const INT Depth = Start.Index("Clear depth");
	const INT Room = Start.Index("Draw RoomA");
	ASSERT_GE(Depth, 0);
	EXPECT_LT(Sky, Depth);
	EXPECT_LT(Depth, Room);
	const INT Pane = Start.Index("Draw FinalBlend2");
	ASSERT_GE(Pane, 0) << "the pane is in view";
	EXPECT_GT(Pane, Start.LastIndex("Draw RoomA"));
	EXPECT_GT(Pane, Start.LastIndex("Draw Column"));

	// Room A's sprite after the room's opaque surfaces; the sky room's in
	// the sky view, before the depth clear.
	EXPECT_GT(Start.Index("Draw SpriteFinalBlend Green"), Room);
	const INT SkySprite = Start.Index("Draw SpriteFinalBlend Red");
	EXPECT_GE(SkySprite, 0) << "the sky view draws the sky room's sprite";
	EXPECT_LT(SkySprite, Depth);

	// The figure is seen and handed to its mesh's renderer.
	AActor* Figure = Tagged(View.Level, FIXROOM_FIGURE.Tag);
	ASSERT_NE(Figure, nullptr);
	View.Level->GetLevelInfo()->TimeSeconds = 7.5f;
	Figure->LastDrawnTime = 0.f;
	View.Draw(TEXT("Start"));
	EXPECT_EQ(Figure->LastDrawnTime, 7.5f);
	View.Level->GetLevelInfo()->TimeSeconds = 0.f;
	// The floor's dynamic light makes a light pass over the checker when
	// the floor has a light map, else none.
	bool bLightMapped = false;
	for (const FBspSection& S : View.Level->Model->Sections)
		bLightMapped = bLightMapped || S.LightMapTexture != -1;
	EXPECT_EQ(bLightMapped, FIXROOM_FLOOR_LIGHT_MAPPED);
	EXPECT_EQ(Start.Index("Draw DynamicLightFinalBlend Checker") >= 0, bLightMapped);

	// The static crates draw from the level's batches: one batch a skin,
	// its stream set once, one draw a crate's section.
	{
		struct FBatchRecorder : FIgnoringRenderInterface
		{
			ULevel* Level = nullptr;
			std::vector<INT> Sets, Draws;
			INT Current = -1;
			INT SetVertexStreams(EVertexShader, FVertexStream** Streams, INT Num) override
			{
				Current = -1;
				for (INT b = 0; b < Level->MeshBatches.Num(); b++)
					if (Num > 0 && Streams[0] == &Level->MeshBatches(b).Vertices)
						Sets[size_t(Current = b)]++;
				return 0;
			}
			INT SetDynamicStream(EVertexShader, FVertexStream*) override
			{
				Current = -1;
				return 0;
			}
			void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override
			{
				if (Current >= 0)
					Draws[size_t(Current)]++;
			}
		} RI;
		RI.Level = View.Level;
		INT Crates = 0;
		for (const FFixtureRoomMesh& M : GFixtureRoomMeshes)
			Crates += M.bStatic && appStricmp(M.Mesh, TEXT("Crate")) == 0;
		ASSERT_EQ(Crates, 3);
		ASSERT_EQ(View.Level->MeshBatches.Num(), 2) << "one batch a skin";
		EXPECT_NE(View.Level->MeshBatches(0).Material, View.Level->MeshBatches(1).Material);
		RI.Sets.assign(2, 0);
		RI.Draws.assign(2, 0);
		const FFixtureRoomPlace& S = GFixtureRoomStarts[0];
		View.Viewport->NextStencilBit = 1;
		FCameraSceneNode Node(View.Viewport, &View.Viewport->BackBufferTarget, View.Controller, FVector(S.X, S.Y, S.Z),
		                      FRotator(0, S.Yaw, 0), FIXROOM_VIEW_FOV);
		RenderLevel(&Node, &RI);
		for (INT b = 0; b < 2; b++)
		{
			EXPECT_EQ(View.Level->MeshBatches(b).Elements.Num(), Crates) << b;
			EXPECT_EQ(RI.Sets[size_t(b)], 1) << b;
			EXPECT_EQ(RI.Draws[size_t(b)], Crates) << b;
		}
	}

	// AntiPortal: the column hides the doorway, so zone 2 stays shut.
	const FDrawRecorder Anti = View.Draw(TEXT("AntiPortal"));
	EXPECT_TRUE(DrewAnyOf(Anti, "Column"));
	EXPECT_FALSE(DrewAnyOf(Anti, "RoomB"));
	EXPECT_FALSE(DrewAnyOf(Anti, "DoorwayEast"));

	// Without the sky shown the window's backdrop is drawn and no child.
	View.Controller->ShowFlags &= ~0x4u;
	const FDrawRecorder NoSky = View.Draw(TEXT("Start"));
	EXPECT_TRUE(NoSky.Drew("SkyWindowEast"));
	EXPECT_FALSE(DrewAnyOf(NoSky, "SkyRoom"));
	EXPECT_EQ(NoSky.Index("Clear depth"), -1);
	View.Controller->ShowFlags |= 0x4;

	// Mirror: the recess's mirror makes a reflected child of room A.
	const FDrawRecorder Mirror = View.Draw(TEXT("Mirror"));
	EXPECT_GE(Mirror.Index("Clear depth"), 0);
	EXPECT_TRUE(DrewAnyOf(Mirror, "RoomA"));

	// The cull bias follows the field of view, clamped (90 counts as 85).
	EXPECT_NEAR(View.Controller->CullBias, 0.91633f, 1e-5f);
	EXPECT_NEAR(appCullDistanceFOVBias(5.f), 0.08749f, 1e-5f);
	EXPECT_NEAR(appCullDistanceFOVBias(120.f), 0.91633f, 1e-5f);

	// A wrapped visibility tag restarts at 1 and clears every record's.
	for (INT i = 0; i < View.Level->Actors.Num(); i++)
		if (AActor* A = View.Level->Actors(i))
			if (A->ActorRenderData)
				A->ActorRenderData->VisibilityTag = 12345;
	CurrentVisibilityTag = -1;
	View.Draw(TEXT("Start"));
	// 1 for the root view, one more for its sky view.
	EXPECT_EQ(CurrentVisibilityTag, 2);
	for (INT i = 0; i < View.Level->Actors.Num(); i++)
		if (AActor* A = View.Level->Actors(i))
			if (A->ActorRenderData)
			{
				EXPECT_NE(A->ActorRenderData->VisibilityTag, 12345) << Narrow(A->GetName());
			}

	// A static actor the filter rejects leaves its leaf lists for good.
	AActor* Light = Tagged(View.Level, FIXROOM_LIGHT.Tag);
	ASSERT_NE(Light, nullptr);
	ASSERT_TRUE(Light->bHidden);
	INT Listed = 0;
	for (FLeafRenderInfo& Leaf : View.Level->LeafRenderInfos)
		Listed += Leaf.StaticActors.FindItemIndex(Light) != INDEX_NONE;
	if (Listed)
	{
		View.Draw(TEXT("Start"));
		EXPECT_EQ(Light->StaticFilterState, 2);
		for (FLeafRenderInfo& Leaf : View.Level->LeafRenderInfos)
			EXPECT_EQ(Leaf.StaticActors.FindItemIndex(Light), INDEX_NONE);
	}

	// Projector records: one that expires is released once unseen for a
	// second; a 257th is not used in the frame.
	ALevelInfo* Info = View.Level->GetLevelInfo();
	FProjectorRenderInfo* Stale = new FProjectorRenderInfo;
	Stale->AddReference();
	Stale->ExpiryTime = 1000.0;
	Stale->LastSeenTime = 1.0;
	Info->TimeSeconds = 2.5f;
	View.Level->ProjectorInfos.AddItem(Stale);
	View.Draw(TEXT("Start"));
	EXPECT_EQ(View.Level->ProjectorInfos.Num(), 0);
	for (INT i = 0; i < 257; i++)
		View.Level->ProjectorInfos.AddItem((new FProjectorRenderInfo)->AddReference());
	View.Draw(TEXT("Start"));
	EXPECT_EQ(View.Level->ProjectorInfos.Num(), 257);
	EXPECT_EQ(View.Level->ProjectorInfos(256)->LastSeenTime, 0.0) << "the walk stops after the 256th";
	for (FProjectorRenderInfo* P : View.Level->ProjectorInfos)
		P->RemoveReference();
	View.Level->ProjectorInfos.Empty();

	// A portal into a warp zone (room B's zone info made one, the sky not
	// shown): unlinked, it opens nothing and asks the warp zone to link
	// itself; linked, it opens no zone behind it but shows the linked zone
	// through one child view, which leaves that zone itself undrawn.
	{
		View.Controller->ShowFlags &= ~0x4u;
		UObject* Saved = View.Level->Model->Zones[2].ZoneActor;
		auto MakeWarp = [&](INT Zone, const FVector& Origin)
		{
			AWarpZoneInfo* W = ConstructObject<AWarpZoneInfo>(AWarpZoneInfo::StaticClass(), View.Level->GetOuter());
			W->XLevel = View.Level;
			W->Region.ZoneNumber = Zone;
			W->WarpCoords = FCoords(Origin);
			W->AddToRoot();
			return W;
		};
		AWarpZoneInfo* Near = MakeWarp(2, FVector(0, 0, 0));
		AWarpZoneInfo* Far = MakeWarp(3, FVector(0, 0, 2560));
		View.Level->Model->Zones[2].ZoneActor = Near;
		FDrawRecorder Unlinked = View.Draw(TEXT("Start"));
		EXPECT_EQ(View.Viewport->NextStencilBit, 1) << "no child view";
		EXPECT_FALSE(DrewAnyOf(Unlinked, "RoomB"));
		EXPECT_FALSE(Near->bLinked);
		Near->LinkedWarpZone = Far;
		Near->DestinationZone = 3;
		FDrawRecorder StillUnlinked = View.Draw(TEXT("Start"));
		EXPECT_EQ(View.Viewport->NextStencilBit, 1) << "a link without its flag holds nothing";
		Near->bLinked = 1;
		const FDrawRecorder Linked = View.Draw(TEXT("Start"));
		EXPECT_EQ(View.Viewport->NextStencilBit, 2) << "one child view";
		EXPECT_FALSE(DrewAnyOf(Linked, "RoomB"));
		EXPECT_FALSE(DrewAnyOf(Linked, "SkyRoom"));
		EXPECT_GE(Linked.Index("Clear depth"), 0);
		// The view carries the eye out of the warp zone's frame into the
		// linked one's: 2560 up, into the sky room.
		const FFixtureRoomPlace& S = GFixtureRoomStarts[0];
		View.Viewport->NextStencilBit = 1;
		FCameraSceneNode Parent(View.Viewport, &View.Viewport->BackBufferTarget, View.Controller,
		                        FVector(S.X, S.Y, S.Z), FRotator(0, S.Yaw, 0), FIXROOM_VIEW_FOV);
		FWarpZoneSceneNode Warp(&Parent, Near);
		EXPECT_EQ(Warp.GetWarpZoneSceneNode(), &Warp);
		// Level views draw every attachment.
		EXPECT_TRUE(Warp.FilterAttachment(Figure));
		EXPECT_TRUE(Parent.FilterAttachment(Figure));
		EXPECT_EQ(Warp.ViewZone, 3);
		EXPECT_EQ(Warp.ExcludedZone, 3);
		EXPECT_EQ(Warp.StencilMask, 1);
		EXPECT_NEAR((Warp.ViewLocation - FVector(S.X, S.Y, S.Z + 2560.f)).Size(), 0.f, 1e-3f);
		// Equal frames: the linked zone is seen where it is.
		Far->WarpCoords = FCoords(FVector(0, 0, 0));
		FWarpZoneSceneNode Same(&Parent, Near);
		EXPECT_NEAR((Same.ViewLocation - Parent.ViewLocation).Size(), 0.f, 1e-3f);
		for (INT i = 0; i < 4; i++)
			for (INT j = 0; j < 4; j++)
				EXPECT_NEAR(Same.WorldToScreen.M[i][j], Parent.WorldToScreen.M[i][j], 1e-4f);
		View.Level->Model->Zones[2].ZoneActor = Saved;
		Near->RemoveFromRoot();
		Far->RemoveFromRoot();
		View.Controller->ShowFlags |= 0x4;
	}

	// Dynamic lights: 256 more like the floor's light, where it is; the
	// frame takes the first 256 of the 257 and the floor's section draws
	// one light pass for each.
	if (bLightMapped)
	{
		auto LightPasses = [](const FDrawRecorder& RI)
		{
			INT N = 0;
			for (const std::string& E : RI.Events)
				N += E.rfind("Draw DynamicLightFinalBlend Checker ", 0) == 0;
			return N;
		};
		const INT One = LightPasses(View.Draw(TEXT("Start")));
		ASSERT_GT(One, 0);
		// Copies of the floor light, each with its own light record.
		AActor* FloorLight = Tagged(View.Level, FIXROOM_DYNAMIC_LIGHT.Tag);
		ASSERT_NE(FloorLight, nullptr);
		std::vector<AActor*> Extra;
		for (INT i = 0; i < 256; i++)
		{
			AActor* L = View.Level->SpawnActor(ALight::StaticClass(), NAME_None, FloorLight->Location,
			                                   FRotator(0, 0, 0), FloorLight, 1);
			ASSERT_NE(L, nullptr);
			ASSERT_TRUE(L->bDynamicLight);
			L->bNoDelete = 0;
			Extra.push_back(L);
		}
		EXPECT_EQ(LightPasses(View.Draw(TEXT("Start"))), 256 * One) << "the 257th light is dropped";
		for (AActor* L : Extra)
			View.Level->DestroyActor(L);
		EXPECT_EQ(LightPasses(View.Draw(TEXT("Start"))), One);
	}
	EndChild();
}

TEST(FixtureRoomRender, EachStartDrawsWhatItSees)
{
	EXPECT_EQ(RunChild("FixtureRoomRenderChild.EachStartDrawsWhatItSees", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}
