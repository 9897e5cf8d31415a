// The level's sorted mesh batch drawn by Mesa: two partly overlapping
// 128-unit panes 16 apart in one section of one static mesh, mapped to the
// red and the blue half of a texture of alpha 128 under an alpha-blend
// final blend. Seen from the front and from the back, the overlap shows
// the far pane blended first and the near one over it, as predicted from
// the same shot's single-pane regions and background (a = 128/255); the
// batch drawn unsorted, in the mesh's order, misses that from one side.
#include "Engine.h"
#include "Kit/RenderTestKit.h"
#include "RenderDisplaySupport.h"
#include "MeshKit.h"
#include "TestSupport.h"
#include "ZrModifier.h"
#include "ZrPhysicsHelpers.h"
#include "ZrSceneNode.h"
#include "ZrStaticMeshBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace ZrRenderTest;

namespace
{
using namespace DisplaySize;

// The panes: the red one at X = -8, Y -96..32, the blue one at X = 8,
// Y -32..96, both Z -64..64 and facing -X; red first in the mesh.
constexpr FLOAT PaneRedX = -8.f, PaneBlueX = 8.f;

void SortedBatchQuad(TArray<FStaticMeshTriangle>& T, FLOAT X, FLOAT Y0, FLOAT Y1, FLOAT U0, FLOAT U1)
{
	const FVector A(X, Y0, -64), B(X, Y1, -64), C(X, Y1, 64), D(X, Y0, 64);
	const FStaticMeshUV UA{U0, 1}, UB{U1, 1}, UC{U1, 0}, UD{U0, 0};
	const FStaticMeshUV First[3] = {UA, UB, UC}, Second[3] = {UA, UC, UD};
	T.AddItem(appMeshKitTriangle(A, B, C, 0, 0, First));
	T.AddItem(appMeshKitTriangle(A, C, D, 0, 0, Second));
}

// The mean colour of the 5 x 5 pixels around the pixel of world point P.
FPlane SortedBatchSample(FCameraSceneNode& Node, const std::vector<FColor>& Pixels, const FVector& P)
{
	const FPlane S = Node.Project(P);
	const INT X = INT(std::floor((S.X + 1.0) / 2.0 * W)), Y = INT(std::floor((1.0 - S.Y) / 2.0 * H));
	FPlane Sum(0, 0, 0, 0);
	for (INT y = Y - 2; y <= Y + 2; y++)
		for (INT x = X - 2; x <= X + 2; x++)
		{
			const FColor& C = Pixels[size_t(std::clamp(y, 0, H - 1)) * W + std::clamp(x, 0, W - 1)];
			Sum += FPlane(C.R, C.G, C.B, 0) * (1.f / 25.f);
		}
	return Sum;
}
} // namespace

TEST(SortedBatchDisplay, TheOverlapIsTheFarPaneThenTheNearFromEitherSide)
{
	ZrTest::FLogCapture Log;
	UViewport* Viewport = NewDisplayViewport();
	UObject* Transient = UObject::GetTransientPackage();
	UOpenGLRenderDevice* Device = OpenDisplayDevice(TestViewport());
	ASSERT_NE(Device, nullptr);
	appInitEngineNames();

	// The texture: the left half red, the right half blue, alpha 128.
	std::vector<FColor> Texels(16 * 16);
	for (INT v = 0; v < 16; v++)
		for (INT u = 0; u < 16; u++)
			Texels[v * 16 + u] = u < 8 ? FColor(255, 0, 0, 128) : FColor(0, 0, 255, 128);
	UFinalBlend* Blend = ConstructObject<UFinalBlend>(UFinalBlend::StaticClass(), Transient);
	Blend->Material = MakeKitTexture(16, 16, Texels);
	Blend->FrameBufferBlending = FB_AlphaBlend;
	Blend->TwoSided = 1;
	Blend->ZTest = 1;
	Blend->ZWrite = 1;
	TArray<FStaticMeshTriangle> Tris;
	SortedBatchQuad(Tris, PaneRedX, -96, 32, 0.1f, 0.4f);
	SortedBatchQuad(Tris, PaneBlueX, -32, 96, 0.6f, 0.9f);
	FString Error;
	UStaticMesh* Mesh = appMeshKitBuild(Transient, TEXT("SortPanesDisplay"), Tris, 1, Error);
	ASSERT_NE(Mesh, nullptr);
	ASSERT_EQ(Mesh->Sections.Num(), 1);
	Mesh->Materials(0).Material = Blend;

	ULevel* Level = NewDisplayLevel(TEXT("SortedBatchDisplay"));
	ASSERT_NE(Level, nullptr);
	APlayerController* V = static_cast<APlayerController*>(Level->SpawnActor(
	    APlayerController::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
	AActor* Panes =
	    Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1);
	ASSERT_TRUE(V && Panes);
	V->RendMap = 0; // a view that gathers no lights: the panes show their texels
	V->ShowFlags = 0;
	Panes->DrawType = DT_StaticMesh;
	Panes->StaticMesh = Mesh;
	Panes->bUnlit = 1;
	Panes->bStatic = 1;
	Panes->DrawScale = 1.f;
	Panes->DrawScale3D = FVector(1, 1, 1);
	Panes->PrePivot = FVector(0, 0, 0);
	Panes->ScaleGlow = 1.f;
	Panes->ClearRenderData();
	Panes->GetActorRenderData();
	new (Level->MeshBatches) FStaticMeshBatch(appStaticMeshSectionMaterial(Panes, 0), 0);
	Panes->SectionBatchSlots.Empty();
	Panes->SectionBatchSlots.AddItem(FBatchReference{0, Level->MeshBatches(0).AddElement(Panes, 0)});
	Level->MeshBatches(0).LinkParts();
	ASSERT_TRUE(Level->MeshBatches(0).Sorted) << "an alpha blend sorts";


	Viewport->Actor = V;
	Viewport->SizeX = W;
	Viewport->SizeY = H;
	FDisplayTarget Target;
	const FColor Clear(64, 96, 32, 255);
	const DOUBLE Alpha = 128 / 255.0;
	const struct
	{
		const char* Name;
		FVector Eye;
		FRotator Rotation;
		FLOAT NearX, FarX; // the near and the far pane's plane
		FLOAT NearY, FarY; // a point of each pane that the other does not cover
	} Views[] = {{"front", FVector(-200, 0, 0), FRotator(0, 0, 0), PaneRedX, PaneBlueX, -70, 70},
	             {"back", FVector(200, 0, 0), FRotator(0, 32768, 0), PaneBlueX, PaneRedX, 70, -70}};
	// The largest miss of the prediction, per view, sorted and unsorted.
	DOUBLE Miss[2][2] = {};
	for (INT Sorted = 1; Sorted >= 0; Sorted--)
		for (INT v = 0; v < 2; v++)
		{
			const auto& View = Views[v];
			SCOPED_TRACE(std::string(View.Name) + (Sorted ? " sorted" : " unsorted"));
			Level->MeshBatches(0).Sorted = Sorted;
			FMemStackMark Mark(GSceneMem);
			FCameraSceneNode Node(Viewport, &Target, V, View.Eye, View.Rotation, 90.f);
			Node.Level = Level;
			FRenderInterface* RI = Device->Lock(TestViewport(), nullptr, nullptr);
			ASSERT_NE(RI, nullptr);
			RI->Clear(1, Clear, 1, 1.0f, 0, 0);
			RI->SetTransform(TT_WorldToCamera, Node.WorldToView);
			RI->SetTransform(TT_CameraToScreen, Node.ViewToScreen);
			FStaticMeshBatchList* List = FStaticMeshBatchList::Create(Level);
			RenderBatchedStaticMesh(Panes, List, &Node);
			List->Render(&Node, RI);
			Device->Unlock(RI);
			std::vector<FColor> Pixels(W * H);
			Device->ReadPixels(TestViewport(), Pixels.data(), 0);

			const FPlane Bg = SortedBatchSample(Node, Pixels, FVector(View.NearX, 0, 120));
			const FPlane Near = SortedBatchSample(Node, Pixels, FVector(View.NearX, View.NearY, 0));
			const FPlane Far = SortedBatchSample(Node, Pixels, FVector(View.FarX, View.FarY, 0));
			const FPlane Both = SortedBatchSample(Node, Pixels, FVector(View.NearX, 0, 0));
			// The background is the clear colour; each pane alone changes it.
			EXPECT_NEAR(Bg.X, Clear.R, 1);
			EXPECT_NEAR(Bg.Y, Clear.G, 1);
			EXPECT_NEAR(Bg.Z, Clear.B, 1);
			EXPECT_GT(std::fabs(Near.X - Bg.X) + std::fabs(Near.Z - Bg.Z), 60);
			EXPECT_GT(std::fabs(Far.X - Bg.X) + std::fabs(Far.Z - Bg.Z), 60);
			// Far then near: near = N a + Bg (1 - a), far = F a + Bg (1 - a),
			// so both = N a + far (1 - a) = near + (far - Bg)(1 - a).
			DOUBLE Worst = 0;
			for (INT c = 0; c < 3; c++)
			{
				const DOUBLE Want = Near[c] + (Far[c] - Bg[c]) * (1.0 - Alpha);
				Worst = std::max(Worst, std::fabs(Both[c] - Want));
			}
			Miss[Sorted][v] = Worst;
			if (Sorted)
			{
				EXPECT_LE(Worst, 3.0) << "overlap " << Both.X << "," << Both.Y << "," << Both.Z << " near " << Near.X
				                      << "," << Near.Y << "," << Near.Z << " far " << Far.X << "," << Far.Y << ","
				                      << Far.Z;
			}
		}
	// In the mesh's order the red pane comes first: right from the back,
	// wrong from the front.
	EXPECT_GT(Miss[0][0], 10.0) << "unsorted from the front";
	EXPECT_LE(Miss[0][1], 3.0) << "unsorted from the back";

	Level->RemoveFromRoot();
	Device->Exit(TestViewport());
	Device->ConditionalDestroy();
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}
