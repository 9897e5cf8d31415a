// Drawing the spring mesh: when it draws, with which material, and the
// shared stream's upload per draw.
#include "Mesh/StaticMeshTestSupport.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrMeshTest;

namespace
{
// Takes the dynamic stream's data as a device does, and records draws.
class FSpringRecorder : public FIgnoringRenderInterface
{
public:
	// Revisions and Sizes gain one entry per stream upload, Materials one per SetMaterial call.
	// Nothing clears them, so they add up over all Draw calls of a test.
	std::vector<INT> Revisions;
	std::vector<INT> Sizes;
	std::vector<UMaterial*> Materials;
	INT Draws = 0;

	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		Revisions.push_back(Stream->GetRevision());
		Sizes.push_back(Stream->GetSize());
		// GetStreamData writes into the caller's buffer, so the buffer is sized from the stream
		// first.
		std::vector<BYTE> Bytes(size_t(Stream->GetSize()));
		Stream->GetStreamData(Bytes.data());
		return 0;
	}
	void SetMaterial(UMaterial* Material, FString*, UMaterial**, INT*) override { Materials.push_back(Material); }
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override { Draws++; }
};

class FProcMeshRenderTest : public FMeshFixture
{
protected:
	FSpringRecorder RI;

	AxProcMesh* Spring()
	{
		AxProcMesh* P = ZrActorTest::Make<AxProcMesh>();
		P->Level = ZrActorTest::Make<ALevelInfo>();
		P->DrawScale = 1.f;
		P->DrawScale3D = FVector(1, 1, 1);
		P->StaticMesh = Mesh(appMeshKitMembrane());
		// Builds ProcVerts from StaticMesh, so the mesh must be assigned before this call.
		P->CalcMeshData();
		return P;
	}
	UTexture* Texture() { return ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage()); }
	void Draw(AxProcMesh* P)
	{
		FLevelSceneNode Node(nullptr, nullptr);
		P->Render(&Node, nullptr, &RI);
	}
};
} // namespace

TEST_F(FProcMeshRenderTest, NoTextureNoDraw)
{
	AxProcMesh* P = Spring();
	// Rules out an empty mesh as the reason nothing is drawn below.
	ASSERT_EQ(P->ProcVerts.Num(), 81);
	// A skin alone isn't enough: with P->Texture unset, Render stops before even uploading the
	// stream.
	P->Skins.AddItem(Texture());
	Draw(P);
	EXPECT_EQ(RI.Draws, 0);
	EXPECT_TRUE(RI.Revisions.empty());
}

TEST_F(FProcMeshRenderTest, AnEmptyOrUnsetSkinDrawsTheTexture)
{
	AxProcMesh* P = Spring();
	P->Texture = Texture();
	Draw(P);
	P->Skins.AddItem(nullptr);
	Draw(P);
	UTexture* Skin = Texture();
	P->Skins(0) = Skin;
	Draw(P);
	// One material per Draw, in order: no skins, a null skin, a set skin.
	EXPECT_EQ(RI.Materials, std::vector<UMaterial*>({P->Texture, P->Texture, Skin}));
	// One draw per section with primitives.
	EXPECT_EQ(RI.Draws, 3 * P->StaticMesh->Sections.Num());
}

TEST_F(FProcMeshRenderTest, TwoInAFrameUploadTwice)
{
	AxProcMesh* A = Spring();
	AxProcMesh* B = Spring();
	A->Texture = B->Texture = Texture();
	// Leaves 71 of 81 vertices, so the uploads differ in size: 2916 bytes for A, 2556 for B.
	B->ProcVerts.Remove(0, 10);
	Draw(A);
	Draw(B);
	ASSERT_EQ(RI.Revisions.size(), size_t(2));
	// Both meshes advance the same stream's revision; only the difference is checked, not the
	// starting value.
	EXPECT_EQ(RI.Revisions[1], RI.Revisions[0] + 1);
	EXPECT_EQ(RI.Sizes, std::vector<INT>({81 * 36, 71 * 36}));
	// A mesh the data was not built from draws nothing.
	B->StaticMesh = Mesh(appMeshKitCrate(), 2);
	// CalcMeshData was not run after the mesh changed, so there is no third upload.
	Draw(B);
	EXPECT_EQ(RI.Revisions.size(), size_t(2));
}
