// The light-map views and their proxy interface: what the proxy forwards
// and drops, where the point and sunlight views look from, which actors
// shadow, and how the batcher turns read-back pixels into bits.
#include "Level/LevelTestSupport.h"
#include "WorldTestSupport.h"
#include "ZrLightMap.h"
#include "ZrLightMapSceneNode.h"
#include "ZrNullRenderInterface.h"
#include "ZrRebuildTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class FSeenCalls : public FIgnoringRenderInterface
{
public:
	std::vector<std::string> Calls;
	UMaterial* Material = nullptr;
	BYTE TagDuringCall = 0;
	void SetMaterial(UMaterial* M, FString*, UMaterial**, INT* NumPasses) override
	{
		Calls.push_back(NumPasses ? "SetMaterial passes" : "SetMaterial");
		TagDuringCall = M ? M->ProxyTag : 0;
	}
	void EnableLighting(UBOOL, UBOOL, UBOOL, FBaseTexture*, UBOOL, FSphere) override { Calls.push_back("EnableLighting"); }
	void SetLight(INT, FDynamicLight*, FLOAT) override { Calls.push_back("SetLight"); }
	void SetAmbientLight(FColor) override { Calls.push_back("SetAmbientLight"); }
	void SetCullMode(ECullMode) override { Calls.push_back("SetCullMode"); }
	void SetDistanceFog(UBOOL, FLOAT, FLOAT, FColor) override { Calls.push_back("SetDistanceFog"); }
	void SetGlobalColor(FColor) override { Calls.push_back("SetGlobalColor"); }
	void SetViewport(INT, INT, INT, INT) override { Calls.push_back("SetViewport"); }
	void Clear(UBOOL Color, FColor, UBOOL Depth, FLOAT, UBOOL Stencil, DWORD) override
	{
		Calls.push_back(std::string("Clear") + (Color ? " colour" : "") + (Depth ? " depth" : "") +
		                (Stencil ? " stencil" : ""));
	}
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override { Calls.push_back("DrawPrimitive"); }
};

class LightMapViews : public ZrWorldTest::FWorldTest
{
protected:
	EBspKitShape RoomShape() const override { return BSPKIT_Room; }
	// The room's floor light map after a build with one lamp.
	INT FloorMap = INDEX_NONE;
	ALight* Lamp = nullptr;
	void Build()
	{
		Lamp = static_cast<ALight*>(Level->SpawnActor(ALight::StaticClass(), NAME_None, FVector(0, 0, 100)));
		ASSERT_NE(Lamp, nullptr);
		Lamp->LightType = 1;
		Lamp->LightRadius = 40;
		Room->Lights.Empty();
		appBspKitFillLeafLights(Level);
		Room->Illuminate(Info, 0);
		for (INT i = 0; i < Room->LightMaps.Num(); i++)
			if (Room->Surfs(Room->LightMaps(i).SurfaceIndex).Plane.Z > 0.9f)
				FloorMap = i;
		ASSERT_NE(FloorMap, INDEX_NONE);
	}
};
} // namespace

TEST(ProxyRI, ForwardsDrawingAndDropsLighting)
{
	ZrActorTest::StartObjects();
	FSeenCalls Inner;
	FProxyRI Proxy(&Inner);
	UMaterial* M = ZrActorTest::Make<UTexture>();
	M->ProxyTag = 7;
	INT Passes = -5;
	Proxy.SetMaterial(M, nullptr, nullptr, &Passes);
	EXPECT_EQ(Inner.TagDuringCall, 255);
	EXPECT_EQ(M->ProxyTag, 7);
	EXPECT_EQ(Passes, -5);
	Proxy.SetMaterial(nullptr, nullptr, nullptr, &Passes);
	Proxy.EnableLighting(1, 1, 1, nullptr, 0, FSphere());
	Proxy.SetLight(0, nullptr, 1.f);
	Proxy.SetAmbientLight(FColor(1, 2, 3));
	Proxy.SetCullMode(CM_CW);
	Proxy.SetDistanceFog(1, 0, 1, FColor(0, 0, 0));
	Proxy.SetGlobalColor(FColor(0, 0, 0));
	Proxy.SetViewport(0, 0, 4, 4);
	Proxy.DrawPrimitive(PT_TriangleList, 0, 1, 0, 2);
	// The level renderer's colour clears would cover the white; its depth
	// clears pass.
	Proxy.Clear(1, FColor(0, 0, 0, 0), 0, 1.f, 0, 0);
	Proxy.Clear(1, FColor(0, 0, 0, 0), 1, 1.f, 0, 0);
	EXPECT_EQ(Inner.Calls,
	          (std::vector<std::string>{"SetMaterial", "SetMaterial", "SetViewport", "DrawPrimitive", "Clear depth"}));
}

TEST_F(LightMapViews, WhereThePointViewLooksFrom)
{
	Build();
	FLightMap& L = Room->LightMaps(FloorMap);
	FBspSurf& Surf = Room->Surfs(L.SurfaceIndex);
	// A 1 x 1 rectangle at (3, 3) is centred on texel (3, 3)'s centre, (3.5,
	// 3.5) of the light map, where the texel is lit.
	FPointLightMapSceneNode Node(nullptr, Lamp, Surf, &L, 3, 3, 3, 3);
	ASSERT_TRUE(Node.bUsable);
	const FVector Texel = L.WorldToLightMap.TransformFVector(Node.SurfaceCentre);
	EXPECT_NEAR(Texel.X, 3.5f, 1e-3f);
	EXPECT_NEAR(Texel.Y, 3.5f, 1e-3f);
	// The light is in front of the floor: the view looks down (-N), and
	// the centre projects to the middle of the screen at the far depth.
	const FVector Forward = Node.ViewToWorld.TransformNormal(FVector(0, 0, 1));
	EXPECT_LT(Forward | FVector(Surf.Plane), 0.f);
	const FPlane S = Node.Project(Node.SurfaceCentre);
	EXPECT_NEAR(S.X, 0.f, 1e-3f);
	EXPECT_NEAR(S.Y, 0.f, 1e-3f);
	EXPECT_NEAR(S.Z, 1.f, 1e-3f);
	// The frustum holds the light side of the rectangle, not what lies
	// behind the floor.
	const FConvexVolume V = Node.GetViewFrustum();
	EXPECT_EQ(V.NumPlanes, 5);
	const FVector Between = (Lamp->Location + Node.SurfaceCentre) * 0.5f;
	for (INT p = 0; p < V.NumPlanes; p++)
		EXPECT_LT(V.BoundingPlanes[p].PlaneDot(Between), 0.f) << p;
	EXPECT_GT(V.BoundingPlanes[4].PlaneDot(Node.SurfaceCentre - FVector(Surf.Plane) * 10.f), 0.f);

	// Behind the surface, or on its plane: the view looks along +N.
	Lamp->Location = FVector(0, 0, -300);
	FPointLightMapSceneNode Behind(nullptr, Lamp, Surf, &L, 3, 3, 3, 3);
	ASSERT_TRUE(Behind.bUsable);
	EXPECT_GT(Behind.ViewToWorld.TransformNormal(FVector(0, 0, 1)) | FVector(Surf.Plane), 0.f);
	// Within one unit of the plane there is no view (the bitmap is traced).
	Lamp->Location = FVector(0, 0, -255.5f);
	FPointLightMapSceneNode Touching(nullptr, Lamp, Surf, &L, 3, 3, 3, 3);
	EXPECT_FALSE(Touching.bUsable);
}

TEST_F(LightMapViews, TheSunlightViewStandsFarOutsideTheLevel)
{
	Build();
	FLightMap& L = Room->LightMaps(FloorMap);
	FBspSurf& Surf = Room->Surfs(L.SurfaceIndex);
	Lamp->LightEffect = LE_Sunlight;
	Lamp->Rotation = FRotator(-12000, 3000, 0);
	FDirectionalLightMapSceneNode Node(nullptr, Lamp, Surf, &L);
	ASSERT_TRUE(Node.bUsable);
	EXPECT_EQ(Node.ViewZone, 0);
	const FVector N = Surf.Plane;
	const FVector D = (Lamp->Rotation.Vector() | N) >= 0.f ? N : -N;
	EXPECT_NEAR((Node.SurfaceCentre - Node.ViewLocation) | D, 65536.f, 1.f);
	EXPECT_EQ(Node.GetViewFrustum().NumPlanes, 6);
}

TEST_F(LightMapViews, WhichActorsShadow)
{
	Build();
	FLightMap& L = Room->LightMaps(FloorMap);
	FPointLightMapSceneNode Node(nullptr, Lamp, Room->Surfs(L.SurfaceIndex), &L, 0, 0, 3, 3);
	AActor* A = Place(AActor::StaticClass(), FVector(0, 0, 0), 0);
	A->bCastsStaticShadow = 0;
	EXPECT_FALSE(Node.FilterActor(A));
	A->bCastsStaticShadow = 1;
	A->bHidden = 1;
	EXPECT_TRUE(Node.FilterActor(A));
	// A preset that keeps hidden actors out; without one, the default's
	// flags apply.
	FRebuildOptions Preset;
	Preset.LightingFlags |= 0x10;
	GRebuildTools.Current = &Preset;
	EXPECT_FALSE(Node.FilterActor(A));
	GRebuildTools.Current = nullptr;
	EXPECT_TRUE(Node.FilterActor(A));
}

TEST_F(LightMapViews, ReadBackTurnsWhiteIntoLitBits)
{
	Build();
	FLightBitmapBatcher Batcher;
	Batcher.Model = Room;
	Batcher.Level = Level;
	// Nothing queued: a flush touches no viewport.
	Batcher.Flush();
	FLightMap& L = Room->LightMaps(FloorMap);
	FLightBitmap& B = L.Bitmaps(0);
	B.OffsetX = 10;
	B.OffsetY = 20;
	for (INT j = 0; j < B.SizeY; j++)
		for (INT k = 0; k < B.SizeX; k++)
			FLightBitmapBatcher::FrameBuffer[(20 + j) * 512 + 10 + k] =
			    k == 0 ? FColor(255, 255, 255, 0) : k == 1 ? FColor(255, 255, 254, 255) : FColor(255, 255, 255, 255);
	Batcher.Bitmaps.AddItem({FloorMap, 0});
	Batcher.ReadBack(Info);
	auto Bit = [&](INT K, INT J) { return (B.Bits(J * B.Stride + K / 8) >> (K % 8)) & 1; };
	EXPECT_EQ(Bit(0, 0), 1) << "white with alpha 0 is lit";
	EXPECT_EQ(Bit(1, 0), 0) << "254 blue is shadow";
	EXPECT_EQ(Bit(2, 1), 1);
	EXPECT_EQ(Batcher.Bitmaps.Num(), 0);

	// A sunlit white texel outside every zone stays dark: the floor map's
	// border texels lie outside the room.
	Lamp->LightEffect = LE_Sunlight;
	Batcher.Bitmaps.AddItem({FloorMap, 0});
	Batcher.ReadBack(Info);
	EXPECT_EQ(Bit(2, 1), 1) << "inside the room";
	EXPECT_EQ(Bit(0, 0), 0) << "outside it";
}

namespace
{
class FClearRecorder : public FSeenCalls
{
public:
	std::vector<DWORD> Stencils;
	INT Depth = 0, MaxDepth = 0;
	void Clear(UBOOL, FColor C, UBOOL, FLOAT D, UBOOL, DWORD Stencil) override
	{
		Stencils.push_back(Stencil);
		EXPECT_EQ(C, FColor(255, 255, 255, 255));
		EXPECT_EQ(D, 65535.f / 65536.f);
	}
	void PushState() override { MaxDepth = std::max(MaxDepth, ++Depth); }
	void PopState() override { Depth--; }
};
} // namespace

TEST_F(LightMapViews, TheClearAndTheLightingOfTheView)
{
	Build();
	FLightMap& L = Room->LightMaps(FloorMap);
	// Without a viewport actor (so not in the depth-complexity mode) the
	// clear's stencil is 255; the view draws no level without a viewport.
	FPointLightMapSceneNode Node(nullptr, Lamp, Room->Surfs(L.SurfaceIndex), &L, 0, 0, 3, 3);
	FClearRecorder RI;
	Node.Render(&RI);
	ASSERT_EQ(RI.Stencils.size(), 1u);
	EXPECT_EQ(RI.Stencils[0], 255u);
	// The view's own lighting goes to the device, the level's is held back
	// by the proxy, and every push is popped.
	ASSERT_GE(RI.Calls.size(), 2u);
	EXPECT_EQ(RI.Calls[0], "EnableLighting");
	EXPECT_EQ(RI.Calls[1], "SetAmbientLight");
	for (size_t i = 2; i < RI.Calls.size(); i++)
		EXPECT_TRUE(RI.Calls[i] != "EnableLighting" && RI.Calls[i] != "SetAmbientLight" &&
		            RI.Calls[i] != "SetDistanceFog")
		    << RI.Calls[i];
	EXPECT_EQ(RI.Depth, 0);
	EXPECT_GE(RI.MaxDepth, 1);
}
