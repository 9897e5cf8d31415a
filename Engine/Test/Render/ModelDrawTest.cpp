// A selected brush drawn as a wire: its edges, and its vertex markers only
// when the Engine package has their material.
#include "WorldTestSupport.h"

#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZrWorldTest;

namespace
{
// Every draw call's primitive count.
class FDrawCounter : public FIgnoringRenderInterface
{
public:
	std::vector<INT> Draws;
	void DrawPrimitive(EPrimitiveType, INT, INT NumPrimitives, INT, INT) override { Draws.push_back(NumPrimitives); }
};

class UModelDrawTestClient : public UClient
{
	DECLARE_CLASS(UModelDrawTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UModelDrawTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UModelDrawTestClient)

namespace
{
class ModelDrawTest : public FWorldTest
{
};
} // namespace

// Without "Engine.LargeVertex" the brush keeps its edges, has no markers
// and warns once.
TEST_F(ModelDrawTest, NoVertexMaterialNoMarkers)
{
	ASSERT_EQ(UObject::StaticLoadObject(UMaterial::StaticClass(), nullptr, TEXT("Engine.LargeVertex"), nullptr,
	                                    LF_NoWarning | LF_Quiet, nullptr),
	          nullptr)
	    << "this test runs without the Engine package's materials";
	UClient* Client =
	    ConstructObject<UModelDrawTestClient>(UModelDrawTestClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Viewport->SizeX = 64;
	Viewport->SizeY = 64;
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	Node.Level = Level;
	ABrush* Brush = static_cast<ABrush*>(Level->SpawnActor(ABrush::StaticClass(), NAME_None, FVector(0, 0, 0),
	                                                       FRotator(0, 0, 0), nullptr, 1));
	ASSERT_NE(Brush, nullptr);
	Brush->bSelected = 1;
	Brush->Brush = ConstructObject<UModel>(UModel::StaticClass(), Pkg);
	UModel* Model = Brush->Brush;
	Model->Polys = ConstructObject<UPolys>(UPolys::StaticClass(), Pkg);
	FPoly Tri;
	Tri.Init();
	Tri.NumVertices = 3;
	Tri.Vertices[0] = FVector(0, 0, 0);
	Tri.Vertices[1] = FVector(100, 0, 0);
	Tri.Vertices[2] = FVector(0, 100, 0);
	Model->Polys->Element.AddItem(Tri);
	FDynamicActor Owner(Brush);
	FDrawCounter RI;
	Model->Render(&Owner, &Node, &RI);
	Model->Render(&Owner, &Node, &RI);
	// One draw of the triangle's three edges a frame; no marker draws.
	EXPECT_EQ(RI.Draws, (std::vector<INT>{3, 3}));
	INT Warnings = 0;
	for (const std::string& L : Log->Lines)
		Warnings += L == "Warning: No Engine.LargeVertex: brush vertices are not marked";
	EXPECT_EQ(Warnings, 1) << ::testing::PrintToString(Log->Lines);
}
