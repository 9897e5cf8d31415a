// A BSP floor drawn by Mesa under its light-map page: with the device's
// compressed light maps on, the page's precomputed texels of its revision
// (a 512 x 512 RGBA8 page of one colour C, both mips) stand in for it, and
// the floor is its texel times C times 2, clamped; with the setting off, or
// precomputed texels of another revision, the floor is what the page
// itself gives, as when it has no precomputed texels at all. Skipped on a
// driver without S3TC (the device then keeps the setting off).
#include "Engine.h"
#include "Kit/RenderTestKit.h"
#include "RenderDisplaySupport.h"
#include "TestSupport.h"
#include "ZrBspRecords.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

using namespace ZrRenderTest;

namespace
{
using namespace DisplaySize;

// One mip of Size x Size RGBA8 texels of colour C (B, G, R, A in memory).
void LightMapPageFill(TLazyArray<BYTE>& Data, INT Size, FColor C)
{
	Data.Empty();
	Data.AddZeroed(Size * Size * 4);
	for (INT i = 0; i < Size * Size; i++)
		appMemcpy(&Data(i * 4), &C, 4);
}
} // namespace

TEST(LightMapPageDisplay, PrecomputedTexelsLightTheFloorOnlyWhenOnAndOfThePagesRevision)
{
	ZrTest::FLogCapture Log;
	UViewport* Viewport = NewDisplayViewport();
	UObject* Transient = UObject::GetTransientPackage();
	UOpenGLRenderDevice* Device = OpenDisplayDevice(TestViewport(), 1);
	ASSERT_NE(Device, nullptr);
	appInitEngineNames();
	const UBOOL bCompressed = Device->UseCompressedLightmaps;

	// The floor: one square node of 4 vertices on z = 0, two-sided, its
	// light-map coordinates inside page 0.
	const FColor Texel(100, 150, 200, 255), C(160, 96, 200, 255);
	UModel* Model = ConstructObject<UModel>(UModel::StaticClass(), Transient);
	FBspSurf Surf;
	Surf.PolyFlags = 0x100;
	Surf.Material = SolidKitTexture(8, 8, Texel);
	Model->Surfs.AddItem(Surf);
	FBspSection Section;
	Section.Material = Surf.Material;
	Section.PolyFlags = 0x100;
	Section.LightMapTexture = 0;
	Section.NumNodes = 1;
	const FLOAT Corners[4][2] = {{-100, -100}, {100, -100}, {100, 100}, {-100, 100}};
	for (const auto& P : Corners)
	{
		FBspVertex V{};
		V.Position = FVector(P[0], P[1], 0);
		V.Normal = FVector(0, 0, 1);
		V.U = (P[0] + 100) / 200.f;
		V.V = (P[1] + 100) / 200.f;
		V.LightU = 0.25f + 0.5f * V.U;
		V.LightV = 0.25f + 0.5f * V.V;
		Section.Stream.Vertices.AddItem(V);
	}
	Section.Stream.Revision = 1;
	Model->Sections.AddItem(Section);
	FBspNode Node;
	Node.Plane = FPlane(0, 0, 1, 0);
	Node.NumVertices = 4;
	Node.SurfaceIndex = 0;
	Node.SectionIndex = 0;
	Node.SectionVertexIndex = 0;
	Node.SphereBound = FSphere(FVector(0, 0, 0), 142.f);
	Model->Nodes.AddItem(Node);
	Model->LightMapTextures.AddItem(FLightMapTexture());
	FLightMapTexture& Page = Model->LightMapTextures(0);
	Page.Revision = 3;

	// A lit view from 200 above, looking down; its level has a BSP node, so
	// the view is no wireframe.
	APlayerController* Viewer = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
	Viewer->RendMap = 5;
	ULevel* ViewLevel = ConstructObject<ULevel>(ULevel::StaticClass(), Transient);
	ViewLevel->Model = Model;
	Viewer->XLevel = ViewLevel;
	Viewport->Actor = Viewer;
	Viewport->RenDev = Device;
	Viewport->SizeX = W;
	Viewport->SizeY = H;
	FDisplayTarget Target;
	const FColor Clear(0, 0, 64, 255);

	// The floor's colour at the centre of the screen, mean of 9 x 9 pixels.
	auto Draw = [&](UBOOL bSetting, INT StaticRevision, bool bStaticTexels) -> FPlane
	{
		Device->UseCompressedLightmaps = bSetting;
		Page.StaticTexture = FStaticLightMapTexture();
		if (bStaticTexels)
		{
			Page.StaticTexture.Format = TEXF_RGBA8;
			Page.StaticTexture.Width = Page.StaticTexture.Height = 512;
			LightMapPageFill(Page.StaticTexture.Data[0], 512, C);
			LightMapPageFill(Page.StaticTexture.Data[1], 256, C);
			Page.StaticTexture.Revision = StaticRevision;
		}
		FMemStackMark Mark(GSceneMem);
		FCameraSceneNode Scene(Viewport, &Target, Viewer, FVector(0, 0, 200), FRotator(-16384, 0, 0), 90.f);
		FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
		if (!RI)
			return FPlane(-1, -1, -1, -1);
		RI->Clear(1, Clear, 1, 1.0f, 0, 0);
		RI->SetTransform(TT_WorldToCamera, Scene.WorldToView);
		RI->SetTransform(TT_CameraToScreen, Scene.ViewToScreen);
		FBspDrawList List;
		List.Init(Model, 0);
		List.AddNode(0, nullptr, 0, nullptr, 0, &Scene);
		List.Render(&Scene, RI);
		Device->Unlock(RI);
		std::vector<FColor> Pixels(W * H);
		Device->ReadPixels(TestViewport(), Pixels.data(), 0);
		FPlane Sum(0, 0, 0, 0);
		for (INT y = H / 2 - 4; y <= H / 2 + 4; y++)
			for (INT x = W / 2 - 4; x <= W / 2 + 4; x++)
			{
				const FColor& P = Pixels[size_t(y) * W + x];
				Sum += FPlane(P.R, P.G, P.B, 0) * (1.f / 81.f);
			}
		return Sum;
	};
	// Today's floor: the page alone, with no precomputed texels.
	const FPlane Today = Draw(1, 0, false);
	ASSERT_GE(Today.X, 0.f);
	// The floor is drawn: not the clear colour.
	EXPECT_GT(std::fabs(Today.Z - Clear.B), 8.f) << Today.X << "," << Today.Y << "," << Today.Z;
	const struct
	{
		const char* Name;
		UBOOL bSetting;
		INT StaticRevision;
		bool bPrecomputed; // the precomputed texels light the floor
	} Cases[] = {
	    {"on, of the page's revision", 1, 3, true},
	    {"on, of another revision", 1, 2, false},
	    {"off", 0, 3, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		if (Case.bPrecomputed && !bCompressed)
		{
			std::cerr << "no S3TC: the device keeps compressed light maps off; the precomputed case is skipped\n";
			continue;
		}
		const FPlane Got = Draw(Case.bSetting, Case.StaticRevision, true);
		const BYTE T[3] = {Texel.R, Texel.G, Texel.B}, L[3] = {C.R, C.G, C.B};
		for (INT c = 0; c < 3; c++)
		{
			const DOUBLE Want = Case.bPrecomputed ? std::min(255.0, T[c] * (L[c] / 255.0) * 2.0) : Today[c];
			EXPECT_NEAR(Got[c], Want, 4.0) << "channel " << c;
		}
	}
	Viewport->RenDev = nullptr;
	Viewport->Actor = nullptr;
	Device->Exit(TestViewport());
	Device->ConditionalDestroy();
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
	if (!bCompressed)
		GTEST_SKIP() << "no S3TC";
}
