// The model's render sections: how nodes share and split sections, the
// texture and light-map coordinates of their vertices, and the vertex
// stream the device uploads.
#include "BspTestSupport.h"

#include <cmath>
#include <vector>

using namespace ZrBspTest;

namespace
{
// Builds small flat models by hand and checks what BuildRenderData makes of them. NewModel
// supplies the shared vectors and origin, AddSurf refers to them by fixed index, and AddNode
// appends a polygon that names a surface. BuildRenderData then groups the nodes' vertices into
// sections and writes each node's place back into it, so light maps and indices must be set before
// that call. The last test needs no model and examines the vertex stream alone.
class ModelRender : public FBspFixture
{
protected:
	UPackage* Pkg = nullptr;
	// Shared by the tests of this class, so that each gets a package name of its own and its
	// objects do not mix with those of an earlier test.
	static inline INT Counter = 0;

	void SetUp() override
	{
		FBspFixture::SetUp();
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("ModelRender%i"), Counter++));
	}

	UTexture* Texture(INT USize, INT VSize)
	{
		// Only the size is filled in, because texture coordinates are world units divided by USize
		// and VSize.
		UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		T->USize = USize;
		T->VSize = VSize;
		return T;
	}

	UModel* NewModel()
	{
		UModel* M = ConstructObject<UModel>(UModel::StaticClass(), Pkg);
		// Emptying comes before the adds because AddSurf counts on their positions: vector 0 is
		// the normal, 1 the U axis, 2 the V axis, and point 0 the origin.
		M->EmptyModel(1, 0);
		M->Vectors.AddItem(FVector(0, 0, 1));
		M->Vectors.AddItem(FVector(1, 0, 0));
		M->Vectors.AddItem(FVector(0, 1, 0));
		M->Points.AddItem(FVector(0, 0, 0));
		return M;
	}
	// A surface of the material and flags, mapped with unit axes from the
	// origin.
	INT AddSurf(UModel* M, UObject* Material, DWORD Flags)
	{
		FBspSurf S;
		S.Material = Material;
		S.PolyFlags = Flags;
		// These indices name the entries NewModel adds, so a model made in another way would need
		// its own.
		S.NormalIndex = 0;
		S.TextureUIndex = 1;
		S.TextureVIndex = 2;
		S.BasePointIndex = 0;
		return M->Surfs.AddItem(S);
	}
	// A node on the plane z = 0 with the given points.
	INT AddNode(UModel* M, INT Surf, const std::vector<FVector>& Points)
	{
		FBspNode N;
		N.Plane = FPlane(0, 0, 1, 0);
		N.SurfaceIndex = Surf;
		// Taken before the loop appends, so it is the index of this node's first vertex. The
		// node's vertices must stay together in the pool, as only a start and a count are stored.
		N.VertexPoolIndex = M->Verts.Num();
		// The count is a byte, so a list of more than 255 points would wrap.
		N.NumVertices = BYTE(Points.size());
		for (const FVector& P : Points)
		{
			FVert V;
			// A point is added for each vertex even when an equal one exists, so nodes made here
			// never share points.
			V.PointIndex = M->Points.AddItem(P);
			V.SideLink = INDEX_NONE;
			M->Verts.AddItem(V);
		}
		return M->Nodes.AddItem(N);
	}
	std::vector<FVector> Square(FLOAT X) { return {FVector(X, 0, 0), FVector(X + 1, 0, 0), FVector(X + 1, 1, 0), FVector(X, 1, 0)}; }
};
} // namespace

TEST_F(ModelRender, NodesShareSectionsByKeyAndSplitPastTheVertexLimit)
{
	UModel* M = NewModel();
	UTexture* A = Texture(64, 64);
	UTexture* B = Texture(64, 64);
	// Flags outside the section mask never split; inside it they do.
	const INT S0 = AddSurf(M, A, 0);
	// These three bits lie outside the mask, so S1 falls into the section of S0. The 0x100 of S2
	// lies inside it, and S3 differs by texture only, although its size is the same. That makes
	// three sections for four surfaces.
	const INT S1 = AddSurf(M, A, 0x1 | 0x80 | 0x4000000);
	const INT S2 = AddSurf(M, A, 0x100);
	const INT S3 = AddSurf(M, B, 0);
	AddNode(M, S0, Square(0));
	AddNode(M, S1, Square(2));
	AddNode(M, S2, Square(4));
	AddNode(M, S3, Square(6));
	// This node has a surface but no vertices. It must get no place in a section, although the
	// section of its surface exists.
	FBspNode Empty;
	Empty.SurfaceIndex = S0;
	const INT NoPolygon = M->Nodes.AddItem(Empty);
	M->BuildRenderData();
	ASSERT_EQ(M->Sections.Num(), 3);
	EXPECT_EQ(M->Nodes(0).SectionIndex, 0);
	EXPECT_EQ(M->Nodes(1).SectionIndex, 0);
	// Node 0 put four vertices into the shared stream, so node 1 starts at 4.
	EXPECT_EQ(M->Nodes(1).SectionVertexIndex, 4);
	EXPECT_EQ(M->Nodes(2).SectionIndex, 1);
	EXPECT_EQ(M->Nodes(3).SectionIndex, 2);
	EXPECT_EQ(M->Nodes(NoPolygon).SectionIndex, INDEX_NONE);
	EXPECT_EQ(M->Nodes(NoPolygon).SectionVertexIndex, INDEX_NONE);
	EXPECT_EQ(M->Sections(0).NumNodes, 2);
	EXPECT_EQ(M->Sections(0).Stream.Revision, 2);
	EXPECT_EQ(M->Sections(0).PolyFlags, 0u);
	EXPECT_EQ(M->Sections(1).PolyFlags, 0x100u);
	EXPECT_EQ(M->Sections(0).LightMapTexture, INDEX_NONE);

	// A node of the same key that would take the stream past 65534
	// vertices opens a section of that key: 16383 four-vertex nodes fill
	// 65532, the next does not fit.
	UModel* Big = NewModel();
	const INT Surf = AddSurf(Big, A, 0);
	for (INT i = 0; i < 16383; i++)
		AddNode(Big, Surf, Square(0));
	AddNode(Big, Surf, Square(0));
	Big->BuildRenderData();
	ASSERT_EQ(Big->Sections.Num(), 2);
	EXPECT_EQ(Big->Sections(0).Stream.Vertices.Num(), 65532);
	EXPECT_EQ(Big->Sections(1).Stream.Vertices.Num(), 4);
	EXPECT_EQ(Big->Sections(1).Material, Big->Sections(0).Material);
	// 65532 + 4 is 65536, past 65534. The node is not divided: all four vertices go to the second
	// section, where they start at 0 again.
	EXPECT_EQ(Big->Nodes(16383).SectionIndex, 1);
	EXPECT_EQ(Big->Nodes(16383).SectionVertexIndex, 0);
}

TEST_F(ModelRender, TextureCoordinatesShiftByWholeUnitsAndLightCoordinatesUseTheMapOffset)
{
	UModel* M = NewModel();
	// U = x / 4: x 9, 10, 12 give 2.25, 2.5, 3; their mean 2.583 shifts by 3.
	const INT S = AddSurf(M, Texture(4, 8), 0);
	// Y runs 0, 8, 16 over a texture 8 high, so V gets whole numbers while U gets fractions.
	AddNode(M, S, {FVector(9, 0, 0), FVector(10, 8, 0), FVector(12, 16, 0)});
	// This form of new appends to the array and constructs the map in the new slot, here index 0.
	FLightMap* L = new (M->LightMaps) FLightMap();
	L->TextureIndex = 3;
	L->OffsetX = 100;
	L->OffsetY = 200;
	L->WorldToLightMap = FMatrix::Identity;
	L->WorldToLightMap.M[3][0] = 5.f; // texel x = world x + 5
	M->Nodes(0).LightMapIndex = 0;
	M->BuildRenderData();
	ASSERT_EQ(M->Sections.Num(), 1);
	EXPECT_EQ(M->Sections(0).LightMapTexture, 3);
	const TArray<FBspVertex>& V = M->Sections(0).Stream.Vertices;
	ASSERT_EQ(V.Num(), 3);
	// The whole polygon moves by one whole number, so the texture looks the same: 2.25 - 3 is
	// -0.75. The differences between vertices stay as they were.
	EXPECT_FLOAT_EQ(V(0).U, -0.75f);
	EXPECT_FLOAT_EQ(V(1).U, -0.5f);
	EXPECT_FLOAT_EQ(V(2).U, 0.f);
	// V = y / 8: 0, 1, 2, mean 1 shifts by 1.
	EXPECT_FLOAT_EQ(V(0).V, -1.f);
	EXPECT_FLOAT_EQ(V(2).V, 1.f);
	// World position goes through the map's matrix, then the map's offset is added and the sum
	// divided by 512: 9 + 5 + 100 is 114, about 0.223. The matrix does not move Y, so the next
	// line has 8 + 200 = 208, or 0.40625.
	EXPECT_FLOAT_EQ(V(0).LightU, (9.f + 5.f + 100.f) / 512.f);
	EXPECT_FLOAT_EQ(V(1).LightV, (8.f + 200.f) / 512.f);
	EXPECT_EQ(V(1).Position, FVector(10, 8, 0));
	EXPECT_EQ(V(1).Normal, FVector(0, 0, 1));
}

TEST_F(ModelRender, AMaterialWithoutASizeCountsAsOneTexel)
{
	UModel* M = NewModel();
	// Dividing by a size of 0 would give infinity for x = 0.25 and NaN for x = 0.
	const INT S = AddSurf(M, Texture(0, 0), 0);
	AddNode(M, S, {FVector(0.25f, 0, 0), FVector(1.5f, 0, 0), FVector(0.25f, 1, 0)});
	M->BuildRenderData();
	ASSERT_EQ(M->Sections.Num(), 1);
	for (const FBspVertex& V : M->Sections(0).Stream.Vertices)
		EXPECT_TRUE(std::isfinite(V.U) && std::isfinite(V.V));
}

TEST_F(ModelRender, ClearingDropsSectionsAndLeavesLightMapsAlone)
{
	UModel* M = NewModel();
	const INT S = AddSurf(M, Texture(4, 4), 0);
	AddNode(M, S, Square(0));
	M->Nodes(0).LightMapIndex = 7;
	// Without sections nothing changes (the node's stale place stays).
	M->Nodes(0).SectionIndex = 5;
	M->ClearRenderData(nullptr);
	EXPECT_EQ(M->Nodes(0).SectionIndex, 5);
	// The model has no light maps, so index 7 would name nothing during the build. It is taken out
	// for that call and put back afterwards, to show that clearing leaves it alone.
	M->Nodes(0).LightMapIndex = INDEX_NONE;
	M->BuildRenderData();
	M->Nodes(0).LightMapIndex = 7;
	ASSERT_EQ(M->Sections.Num(), 1);
	M->ClearRenderData(nullptr);
	EXPECT_EQ(M->Sections.Num(), 0);
	EXPECT_EQ(M->Nodes(0).SectionIndex, INDEX_NONE);
	EXPECT_EQ(M->Nodes(0).SectionVertexIndex, INDEX_NONE);
	EXPECT_EQ(M->Nodes(0).LightMapIndex, 7);
}

TEST(BspVertexStream, ItsDeviceView)
{
	FBspVertexStream S;
	EXPECT_EQ(S.GetCacheId() & 0xFF, 0xE1u);
	FBspVertexStream Next;
	// The low byte is the same kind of tag for both; the bits above it count up by one per stream.
	// This holds only if nothing else takes an id between the two constructions.
	EXPECT_EQ(Next.GetCacheId() >> 8, (S.GetCacheId() >> 8) + 1);
	EXPECT_EQ(S.GetRevision(), 0);
	// Ten floats of 4 bytes: three for position, three for normal, two for U and V, two for the
	// light coordinates. Two vertices therefore make 80 bytes.
	EXPECT_EQ(S.GetStride(), 40);
	FBspVertex V{};
	V.Position = FVector(1, 2, 3);
	V.Normal = FVector(4, 5, 6);
	V.U = 7;
	V.V = 8;
	V.LightU = 9;
	V.LightV = 10;
	S.Vertices.AddItem(V);
	S.Vertices.AddItem(V);
	EXPECT_EQ(S.GetSize(), 80);
	FVertexComponent C[MAX_VERTEX_COMPONENTS];
	ASSERT_EQ(S.GetComponents(C), 4);
	// Pairs of Type and Function, in the order of the fields in the vertex.
	const INT Expected[4][2] = {{1, 0}, {1, 1}, {2, 4}, {2, 5}};
	for (INT i = 0; i < 4; i++)
	{
		EXPECT_EQ(C[i].Type, Expected[i][0]) << i;
		EXPECT_EQ(C[i].Function, Expected[i][1]) << i;
	}
	FLOAT Data[20];
	S.GetStreamData(Data);
	const FLOAT Want[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
	for (INT i = 0; i < 10; i++)
		EXPECT_EQ(Data[10 + i], Want[i]) << i;
	void* Raw = nullptr;
	S.GetRawStreamData(&Raw, 1);
	// The raw pointer leads into the Vertices array itself, not to a copy. Index 2 is one past the
	// end and must overwrite the earlier pointer with null.
	EXPECT_EQ(Raw, &S.Vertices(1));
	S.GetRawStreamData(&Raw, 2);
	EXPECT_EQ(Raw, nullptr);
}
