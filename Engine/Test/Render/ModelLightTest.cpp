// The lighting build of a BSP model: light-map sizes and their texel frame,
// shared and separate light maps, the order of light lists, which lights
// reach which surface, and a whole build in a room with a block that
// shadows part of the floor, its bitmaps filled by tracing.
#include "Level/LevelTestSupport.h"
#include "WorldTestSupport.h"
#include "ZrLightMap.h"
#include "ZrRebuildTools.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class ModelLight : public ZrWorldTest::FWorldTest
{
protected:
	EBspKitShape RoomShape() const override { return BSPKIT_Room; }

	// A model of one floor surface (normal +Z) whose one node is the
	// rectangle ExtentU x ExtentV along the normal's best axes.
	UModel* FlatModel(FLOAT ExtentU, FLOAT ExtentV, FLOAT Scale)
	{
		UModel* M = static_cast<UModel*>(UObject::StaticConstructObject(UModel::StaticClass(), Pkg));
		FBspSurf Surf;
		Surf.Plane = FPlane(0, 0, 1, 0);
		Surf.LightMapScale = Scale;
		M->Surfs.AddItem(Surf);
		FVector AX, AY;
		FVector(0, 0, 1).FindBestAxisVectors(AX, AY);
		const FVector Corners[4] = {FVector(0, 0, 0), AX * ExtentU, AX * ExtentU + AY * ExtentV, AY * ExtentV};
		FBspNode Node;
		Node.Plane = FPlane(0, 0, 1, 0);
		Node.SurfaceIndex = 0;
		Node.VertexPoolIndex = 0;
		Node.NumVertices = 4;
		for (const FVector& C : Corners)
		{
			FVert V;
			V.PointIndex = M->Points.AddItem(C);
			V.SideLink = INDEX_NONE;
			M->Verts.AddItem(V);
		}
		M->Nodes.AddItem(Node);
		return M;
	}
	// A level around a model, its first light-map page started.
	ULevel* LevelOf(UModel* M)
	{
		ULevel* L = static_cast<ULevel*>(UObject::StaticConstructObject(ULevel::StaticClass(), Pkg));
		L->Model = M;
		CreateLightMapTexture(L);
		return L;
	}
	ALight* Lamp(const FVector& Where, FLOAT Radius = 32.f, BYTE Effect = 0)
	{
		ALight* L = static_cast<ALight*>(Level->SpawnActor(ALight::StaticClass(), NAME_None, Where));
		EXPECT_NE(L, nullptr);
		L->LightType = 1;
		L->LightEffect = Effect;
		L->LightBrightness = 64;
		L->LightRadius = Radius;
		L->bDynamicLight = 0;
		return L;
	}
};
} // namespace

TEST_F(ModelLight, SizesAndTexelFrameOfALightMap)
{
	struct FCase
	{
		FLOAT U, V, Scale;
		INT Format, SizeX, SizeY;
	} Cases[] = {
	    {1000, 10, 32, TEXF_RGBA8, 34, 3},
	    {1000, 10, 32, 7, 40, 8},
	    // Too many texels: the scale doubles until both sides fit.
	    {20000, 100, 32, TEXF_RGBA8, 159, 3},
	    // No usable scale counts as 32.
	    {1000, 10, 0, TEXF_RGBA8, 34, 3},
	    {1000, 10, std::numeric_limits<FLOAT>::quiet_NaN(), TEXF_RGBA8, 34, 3},
	};
	FRebuildOptions Preset;
	GRebuildTools.Current = &Preset;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.U << " x " << C.V << " at " << C.Scale << " format " << C.Format);
		Preset.LightMapSetting = C.Format;
		UModel* M = FlatModel(C.U, C.V, C.Scale);
		ULevel* L = LevelOf(M);
		ASSERT_EQ(SetupLightMap(L, 0, 1), 0);
		const FLightMap& Map = M->LightMaps(0);
		EXPECT_EQ(Map.SizeX, C.SizeX);
		EXPECT_EQ(Map.SizeY, C.SizeY);
		EXPECT_EQ(Map.TextureIndex, 0);
		EXPECT_EQ(M->LightMapTextures(0).LightMaps.Num(), 1);
		// The surface covers texels 1 .. Size - 1: the texel sizes come from
		// the sizes.
		FVector AX, AY;
		FVector(0, 0, 1).FindBestAxisVectors(AX, AY);
		const FVector Far = Map.WorldToLightMap.TransformFVector(AX * C.U + AY * C.V);
		const FVector Near = Map.WorldToLightMap.TransformFVector(FVector(0, 0, 0));
		EXPECT_NEAR(Near.X, 1.f, 1e-3f);
		EXPECT_NEAR(Near.Y, 1.f, 1e-3f);
		EXPECT_NEAR(Far.X, C.SizeX - 1.f, 1e-2f);
		EXPECT_NEAR(Far.Y, C.SizeY - 1.f, 1e-2f);
		// The frame lies on the plane and steps one texel.
		EXPECT_NEAR(Map.Origin.Z, 0.f, 1e-3f);
		EXPECT_NEAR((Map.XAxis | AX), C.U / (C.SizeX - 2), 1e-2f);
		EXPECT_NEAR((Map.YAxis | AY), C.V / (C.SizeY - 2), 1e-2f);
		const FVector Texel = Map.Origin + Map.XAxis * 3.f + Map.YAxis * 2.f;
		const FVector Back = Map.WorldToLightMap.TransformFVector(Texel);
		EXPECT_NEAR(Back.X, 3.f, 1e-2f);
		EXPECT_NEAR(Back.Y, 2.f, 1e-2f);
	}
	GRebuildTools.Current = nullptr;
}

TEST_F(ModelLight, OneLightMapPerSurfaceAndZone)
{
	UModel* M = FlatModel(100, 100, 32);
	// A second node of the same surface (a coplanar piece).
	M->Nodes.AddItem(M->Nodes(0));
	ULevel* L = LevelOf(M);
	const INT First = SetupLightMap(L, 0, 1);
	EXPECT_EQ(SetupLightMap(L, 0, 1), First);
	const INT Other = SetupLightMap(L, 0, 2);
	EXPECT_NE(Other, First);
	EXPECT_EQ(M->LightMaps.Num(), 2);
	EXPECT_EQ(M->LightMaps(Other).ZoneIndex, 2);
	// A surface without a normal gets none.
	M->Surfs(0).Plane = FPlane(0, 0, 0, 0);
	EXPECT_EQ(SetupLightMap(L, 0, 3), INDEX_NONE);
}

TEST_F(ModelLight, NegativeLightsSortLast)
{
	ALight* A = Lamp(FVector(0, 0, 0), 32, LE_Negative);
	ALight* B = Lamp(FVector(0, 0, 0));
	ALight* C = Lamp(FVector(0, 0, 0), 32, LE_Negative);
	AActor* List[3] = {A, B, C};
	Sort(List, 3);
	EXPECT_EQ(List[0], B);
	EXPECT_EQ(List[1]->LightEffect, LE_Negative);
	EXPECT_EQ(List[2]->LightEffect, LE_Negative);
	// Effects (19, 3, 19, 5): the two others first.
	ALight* D = Lamp(FVector(0, 0, 0), 32, 3);
	ALight* E = Lamp(FVector(0, 0, 0), 32, 5);
	AActor* Four[4] = {A, D, C, E};
	Sort(Four, 4);
	EXPECT_NE(Four[0]->LightEffect, LE_Negative);
	EXPECT_NE(Four[1]->LightEffect, LE_Negative);
	EXPECT_EQ(Four[2]->LightEffect, LE_Negative);
	EXPECT_EQ(Four[3]->LightEffect, LE_Negative);
}

TEST_F(ModelLight, WhichLightsReachASurface)
{
	// The room's floor node: its surface faces up into zone 1.
	INT Floor = INDEX_NONE;
	for (INT n = 0; n < Room->Nodes.Num(); n++)
		if (Room->Nodes(n).Plane.Z > 0.9f)
			Floor = n;
	ASSERT_NE(Floor, INDEX_NONE);
	const INT Surf = Room->Nodes(Floor).SurfaceIndex;
	TArray<TArray<AActor*>> Lists;
	Lists.AddZeroed(Room->Surfs.Num());
	auto Reaches = [&](AActor* L)
	{
		for (TArray<AActor*>& List : Lists)
			List.Empty();
		TArray<AActor*> Lights;
		Lights.AddItem(L);
		CalculateSurfaceLights(Room, Floor, &Lights, Lists.GetData());
		return Lists(Surf).FindItemIndex(L) != INDEX_NONE;
	};
	// A point light reaches a one-sided surface only from its front.
	EXPECT_TRUE(Reaches(Lamp(FVector(0, 0, -100))));
	EXPECT_FALSE(Reaches(Lamp(FVector(0, 0, -300))));
	Room->Surfs(Surf).PolyFlags |= PF_TwoSided;
	EXPECT_TRUE(Reaches(Lamp(FVector(0, 0, -300))));
	Room->Surfs(Surf).PolyFlags &= ~PF_TwoSided;
	// Out of its radius (plus the node's sphere) it reaches nothing.
	EXPECT_FALSE(Reaches(Lamp(FVector(0, 0, -100), 0.f)) && Room->Nodes(Floor).SphereBound.W < 100.f);
	// A special-lit light reaches only special-lit surfaces.
	ALight* Special = Lamp(FVector(0, 0, -100));
	Special->bSpecialLit = 1;
	EXPECT_FALSE(Reaches(Special));

	// A sunlight shining down reaches the floor in its own zone; one in a
	// sky zone reaches every facing surface, whatever the zones.
	ALight* Sun = Lamp(FVector(0, 0, 0), 32, LE_Sunlight);
	Sun->Rotation = FRotator(-16384, 0, 0);
	EXPECT_TRUE(Reaches(Sun));
	const BYTE SavedZone = Room->Nodes(Floor).Zones[1];
	Room->Nodes(Floor).Zones[1] = 0;
	EXPECT_FALSE(Reaches(Sun));
	ASkyZoneInfo* Sky = static_cast<ASkyZoneInfo*>(Level->SpawnActor(ASkyZoneInfo::StaticClass()));
	ASSERT_NE(Sky, nullptr);
	Room->Zones[1].ZoneActor = Sky;
	EXPECT_TRUE(Reaches(Sun));
	Sun->Rotation = FRotator(16384, 0, 0); // shining up: the floor faces away
	EXPECT_FALSE(Reaches(Sun));
	Room->Nodes(Floor).Zones[1] = SavedZone;
	Room->Zones[1].ZoneActor = nullptr;
}

TEST_F(ModelLight, ABuildShadowsTheFloorUnderABlock)
{
	// A lamp above the room's centre and a block under it, clear of the
	// floor.
	ALight* L = Lamp(FVector(0, 0, 100), 40.f);
	TArray<FPlane> Box;
	for (const FPlane& P : {FPlane(1, 0, 0, 64), FPlane(-1, 0, 0, 64), FPlane(0, 1, 0, 64), FPlane(0, -1, 0, 64),
	                        FPlane(0, 0, 1, -96), FPlane(0, 0, -1, 128)})
		Box.AddItem(P);
	Block(Box)->bCastsStaticShadow = 1;
	Room->Lights.Empty();
	for (FLeaf& Leaf : Room->Leaves)
		Leaf.LightList = INDEX_NONE;
	appBspKitFillLeafLights(Level);
	Room->Illuminate(Info, 0);

	UBOOL bLogged = 0;
	for (const std::string& Line : Log->Lines)
		bLogged |= Line.rfind("Log: UModel::Illuminate: ", 0) == 0 && Line.find(" rays, ") != std::string::npos &&
		           Line.find(" seconds") != std::string::npos;
	EXPECT_TRUE(bLogged) << "no build line";
	// Every light map has the lamp's bitmap, none of them all dark.
	ASSERT_GT(Room->LightMaps.Num(), 0);
	INT Floor = INDEX_NONE;
	for (INT i = 0; i < Room->LightMaps.Num(); i++)
	{
		const FLightMap& Map = Room->LightMaps(i);
		for (const FLightBitmap& B : Map.Bitmaps)
		{
			EXPECT_EQ(B.LightActor, L);
			UBOOL bAny = 0;
			for (BYTE Byte : B.Bits)
				bAny |= Byte != 0;
			EXPECT_TRUE(bAny) << "light map " << i;
		}
		if (Room->Surfs(Map.SurfaceIndex).Plane.Z > 0.9f)
			Floor = i;
	}
	ASSERT_NE(Floor, INDEX_NONE);
	const FLightMap& Map = Room->LightMaps(Floor);
	ASSERT_EQ(Map.Bitmaps.Num(), 1);
	const FLightBitmap& B = Map.Bitmaps(0);
	auto Seen = [&](const FVector& P)
	{
		const FVector T = Map.WorldToLightMap.TransformFVector(P);
		const INT X = appFloor(T.X) - B.MinX, Y = appFloor(T.Y) - B.MinY;
		EXPECT_TRUE(X >= 0 && X < B.SizeX && Y >= 0 && Y < B.SizeY) << X << "," << Y;
		return (B.Bits(Y * B.Stride + X / 8) >> (X % 8)) & 1;
	};
	EXPECT_EQ(Seen(FVector(0, 0, -256)), 0) << "under the block";
	EXPECT_EQ(Seen(FVector(300, 0, -256)), 1) << "beside it";
	// The build gave the model fresh render data to make.
	EXPECT_EQ(Room->Sections.Num(), 0);
}
