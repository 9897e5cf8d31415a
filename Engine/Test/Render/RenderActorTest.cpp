// Drawing actors: sprites (their square and their blending by style), the
// static-mesh batches (stream layout, elements, indices, the frame's draw)
// and the batch path of static actors, a pawn's glow, the actors hanging on
// a skeletal mesh's bones and the root bone that skeletal meshes are lit
// about.
#include "Actor/ActorTestSupport.h"
#include "Level/LevelTestSupport.h"
#include "RecordedCalls.h"
#include "SkeletalKit.h"
#include "ZrActorLighting.h"
#include "ZrPhysicsHelpers.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrStaticMeshBatch.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
// Records draw calls; caches streams by id the way a device does (the
// first binding of an id uploads its bytes, later ones none).
class FActorRecorder : public FIgnoringRenderInterface, public FRecordedCalls
{
public:
	// Holds the bytes of the latest dynamic stream only. The next SetDynamicStream call replaces
	// them, so a test has to read them before it draws again.
	std::vector<BYTE> LastDynamic;
	// The first vertex of every sprite drawn.
	std::vector<FVector> SpriteCorners;
	std::vector<_WORD> LastIndices;
	// Only the presence of an id counts; the mapped value is just a marker. Nothing removes an id,
	// so a stream bound again in a later frame of the same test costs no upload.
	std::map<QWORD, INT> Cached;
	UMaterial* LastMaterial = nullptr;

	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		// The buffer must have its full size before GetStreamData runs, because that call writes
		// through a bare pointer.
		LastDynamic.assign(size_t(Stream->GetSize()), 0);
		Stream->GetStreamData(LastDynamic.data());
		// A sprite is told by its byte size alone: four vertices of 24 bytes, 96 in all. The
		// corner is copied out here because LastDynamic does not outlive the next dynamic stream.
		if (LastDynamic.size() == 4 * sizeof(FSpriteVertexStream::FSpriteVertex))
			SpriteCorners.push_back(reinterpret_cast<const FSpriteVertexStream::FSpriteVertex*>(LastDynamic.data())->Position);
		Calls.push_back("SetDynamicStream");
		return 0;
	}
	// Returns the number of bytes newly uploaded. Two quads at 36 bytes a vertex give 288 on the
	// first binding and 0 on the next, which is what the upload log test relies on.
	INT SetVertexStreams(EVertexShader, FVertexStream** Streams, INT Num) override
	{
		Calls.push_back("SetVertexStreams");
		INT Uploaded = 0;
		for (INT i = 0; i < Num; i++)
			if (!Cached.count(Streams[i]->GetCacheId()))
			{
				// Marked inside the loop, so an id that occurs twice in one call is counted once.
				Cached[Streams[i]->GetCacheId()] = 1;
				Uploaded += Streams[i]->GetSize();
			}
		return Uploaded;
	}
	INT SetIndexBuffer(FIndexBuffer* Buffer, INT) override
	{
		Calls.push_back("SetIndexBuffer");
		if (Buffer)
		{
			// The buffer's size is in bytes and an index takes two, so 24 bytes make 12 entries. A
			// null buffer leaves the last indices as they were.
			LastIndices.assign(size_t(Buffer->GetSize() / 2), 0);
			Buffer->GetContents(LastIndices.data());
		}
		return 0;
	}
	void SetMaterial(UMaterial* Material, FString*, UMaterial**, INT*) override
	{
		LastMaterial = Material;
		Calls.push_back("SetMaterial");
	}
	void SetTransform(ETransformType, const FMatrix&) override { Calls.push_back("SetTransform"); }
	// The mode is part of the recorded text, so a test can tell the normal cull side from the
	// mirrored one by comparing strings.
	void SetCullMode(ECullMode Mode) override { Calls.push_back("SetCullMode " + std::to_string(INT(Mode))); }
	void EnableLighting(UBOOL, UBOOL, UBOOL, FBaseTexture*, UBOOL, FSphere) override { Calls.push_back("EnableLighting"); }
	void PushState() override { Calls.push_back("PushState"); }
	void PopState() override { Calls.push_back("PopState"); }
	void DrawPrimitive(EPrimitiveType Type, INT First, INT Count, INT Min, INT Max) override
	{
		// The numbers are primitive type, first index, primitive count, then lowest and highest
		// vertex. "Draw 0 6 2 4 7" is type 0, from index 6, two triangles, vertices 4 to 7.
		Calls.push_back("Draw " + std::to_string(INT(Type)) + " " + std::to_string(First) + " " + std::to_string(Count) +
		                " " + std::to_string(Min) + " " + std::to_string(Max));
	}
};

class URenderActorTestClient : public UClient
{
	DECLARE_CLASS(URenderActorTestClient, UClient, CLASS_Transient, EngineTest)
public:
	URenderActorTestClient() {}
};

// A material asking for the UV channels of a mask.
class URenderActorTestMaterial : public UMaterial
{
	DECLARE_CLASS(URenderActorTestMaterial, UMaterial, CLASS_Transient, EngineTest)
public:
	// One bit a UV channel. The batch stream carries channels up to the highest bit set: 1 gives
	// one UV pair, 5 gives three and 0 gives none.
	BYTE Mask = 1;
	UBOOL bSorts = 0;
	URenderActorTestMaterial() {}
	BYTE RequiredUVStreams() override { return Mask; }
	UBOOL RequiresSorting() override { return bSorts; }
};
} // namespace

IMPLEMENT_CLASS(URenderActorTestClient)
IMPLEMENT_CLASS(URenderActorTestMaterial)

namespace
{
// GoogleTest builds a new fixture for every test, so the recorder starts with no calls and no
// cached ids each time.
class RenderActorTest : public testing::Test
{
protected:
	FActorRecorder RI;
	UViewport* Viewport = nullptr;
	// Taken on the scene memory stack at the end of SetUp and destroyed in TearDown, so it
	// brackets the whole test body. It is a pointer because it can't be constructed with the
	// fixture, before SetUp has run.
	FMemStackMark* Mark = nullptr;

	void SetUp() override
	{
		// Has to come first: the transient package and every ConstructObject below need the object
		// system running.
		ZrActorTest::StartObjects();
		UObject* Transient = UObject::GetTransientPackage();
		URenderActorTestClient* Client =
		    ConstructObject<URenderActorTestClient>(URenderActorTestClient::StaticClass(), Transient);
		// The client is the viewport's outer. TheFramesBatchDraw reaches it again through GetOuter
		// to switch the upload log on.
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 64;
		Viewport->SizeY = 48;
		Mark = new FMemStackMark(GSceneMem);
	}
	void TearDown() override { delete Mark; }

	URenderActorTestMaterial* Material(BYTE Mask)
	{
		URenderActorTestMaterial* M = ConstructObject<URenderActorTestMaterial>(
		    URenderActorTestMaterial::StaticClass(), UObject::GetTransientPackage());
		M->Mask = Mask;
		return M;
	}
	// A mesh of one quad section (4 vertices, 2 triangles) and, when asked,
	// an empty second section.
	UStaticMesh* QuadMesh(UMaterial* M, UBOOL bEmptySection = 0)
	{
		UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), UObject::GetTransientPackage());
		const FVector P[4] = {FVector(0, 0, 0), FVector(10, 0, 0), FVector(10, 10, 0), FVector(0, 10, 0)};
		for (const FVector& V : P)
		{
			FStaticMeshVertex Vertex;
			Vertex.Position = V;
			Vertex.Normal = FVector(0, 0, 1);
			Mesh->VertexStream.Vertices.AddItem(Vertex);
		}
		// Both triangles share the diagonal from vertex 0 to vertex 2 and turn the same way, which
		// makes a reversed winding easy to see in the batch's indices.
		const _WORD I[6] = {0, 1, 2, 0, 2, 3};
		for (_WORD i : I)
			Mesh->IndexBuffer.Indices.AddItem(i);
		FStaticMeshSection S;
		// The vertex range includes both ends, so 0 to 3 is four vertices. The two triangles use
		// the six indices from FirstIndex on.
		S.MinVertexIndex = 0;
		S.MaxVertexIndex = 3;
		S.NumTriangles = 2;
		S.FirstIndex = 0;
		Mesh->Sections.AddItem(S);
		FStaticMeshMaterial SM;
		SM.Material = M;
		Mesh->Materials.AddItem(SM);
		// The second section keeps its default values and gets the same material as the first.
		// Each section thus still has a material entry at its own index.
		if (bEmptySection)
		{
			FStaticMeshSection Empty;
			Mesh->Sections.AddItem(Empty);
			Mesh->Materials.AddItem(SM);
		}
		return Mesh;
	}
	// A ScaleX of -1 mirrors the mesh: vertex (10, 0, 0) of an actor at x 100 lands at x 90, and
	// the triangles turn the other way.
	AActor* MeshActor(UStaticMesh* Mesh, const FVector& Where, FLOAT ScaleX = 1.f)
	{
		AActor* A = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
		A->DrawType = DT_StaticMesh;
		A->StaticMesh = Mesh;
		A->bStatic = 1;
		A->Location = Where;
		A->DrawScale = 1.f;
		A->DrawScale3D = FVector(ScaleX, 1, 1);
		// Old render data is dropped and new data made only after mesh, location and scale are
		// set. A later change to those fields would need the same two calls.
		A->ClearRenderData();
		A->GetActorRenderData();
		return A;
	}
	// Sorts the sections of all given actors into one batch a material and notes on each actor
	// where its sections went. Every actor must have a static mesh, as it is read without a check.
	ULevel* BatchLevel(std::initializer_list<AActor*> Actors)
	{
		ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
		for (AActor* A : Actors)
		{
			// Slot s must belong to section s, so the list starts empty and gets exactly one entry
			// a section below.
			A->SectionBatchSlots.Empty();
			for (INT s = 0; s < A->StaticMesh->Sections.Num(); s++)
			{
				UMaterial* M = appStaticMeshSectionMaterial(A, s);
				INT b = 0;
				// A linear search. When no batch has the material it stops with b equal to the
				// count, which is the index that the batch appended next will have.
				while (b < Level->MeshBatches.Num() && Level->MeshBatches(b).Material != M)
					b++;
				if (b == Level->MeshBatches.Num())
					new (Level->MeshBatches) FStaticMeshBatch(M, 0);
				// The slot is added even if AddElement returns -1 for a section without triangles.
				// Skipping it would shift the slots of the sections that follow.
				A->SectionBatchSlots.AddItem(FBatchReference{b, Level->MeshBatches(b).AddElement(A, s)});
			}
		}
		// Runs after the last element of every batch has been added, once for each batch.
		for (FStaticMeshBatch& B : Level->MeshBatches)
			B.LinkParts();
		return Level;
	}
};
} // namespace

TEST_F(RenderActorTest, SpriteBlendingByStyle)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	// Masked flag, alpha flag and style go in; the other four columns are expected. An alpha
	// texture in style 1, for instance, gets blending 2, no Z write and an alpha test against 0,
	// while a plain one in style 1 writes Z without an alpha test.
	const struct
	{
		UBOOL bMasked, bAlpha;
		BYTE Style;
		BYTE Blending;
		UBOOL ZWrite, AlphaTest;
		BYTE AlphaRef;
	} Cases[] = {
	    {1, 0, 1, 0, 1, 1, 127}, {0, 0, 2, 0, 1, 1, 127}, {0, 1, 1, 2, 0, 1, 0}, {0, 0, 3, 4, 0, 0, 0},
	    {0, 0, 4, 1, 0, 0, 0},   {0, 0, 6, 6, 0, 0, 0},   {0, 0, 7, 5, 0, 0, 0}, {0, 0, 1, 0, 1, 0, 0},
	};
	for (const auto& C : Cases)
	{
		// One texture serves all the cases, so both flags are written each time round and none
		// carries over from the case before.
		T->bMasked = C.bMasked;
		T->bAlphaTexture = C.bAlpha;
		UFinalBlend* B = appSpriteMaterial(T, C.Style);
		EXPECT_EQ(B->Material, T);
		EXPECT_EQ(B->FrameBufferBlending, C.Blending) << INT(C.Style) << " masked " << C.bMasked << " alpha " << C.bAlpha;
		// The flags are compared as truth values, so it doesn't matter which nonzero value stands
		// for set.
		EXPECT_EQ(B->ZWrite != 0, C.ZWrite != 0) << INT(C.Style);
		EXPECT_TRUE(B->ZTest);
		EXPECT_EQ(B->AlphaTest != 0, C.AlphaTest != 0) << INT(C.Style);
		EXPECT_EQ(B->AlphaRef, C.AlphaRef) << INT(C.Style);
		EXPECT_TRUE(B->TwoSided);
	}
}

TEST_F(RenderActorTest, ASpriteIsASquareOfItsUSize)
{
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	// The two sizes differ so that the test shows which one is used. Sizing the height by VSize
	// would give a half size of 24 instead of 48.
	T->USize = 64;
	T->VSize = 32;
	AActor* A = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	A->DrawType = DT_Sprite;
	A->Texture = T;
	A->Style = 1;
	A->DrawScale = 1.5f;
	A->DrawScale3D = FVector(1, 1, 1);
	A->Location = FVector(100, 200, 300);
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	// Steps of length 2 and 3 still give corners 48 away, so only their direction counts.
	// PixelStepY points down the screen, and the sprite's up is its opposite.
	Node.PixelStepX = FVector(0, 2, 0);
	Node.PixelStepY = FVector(0, 0, -3);
	DrawSprite(A, &Node, &RI);
	ASSERT_EQ(RI.LastDynamic.size(), 4 * sizeof(FSpriteVertexStream::FSpriteVertex));
	const auto* V = reinterpret_cast<const FSpriteVertexStream::FSpriteVertex*>(RI.LastDynamic.data());
	// Half size 0.5 · 64 · 1.5 = 48 along right (+Y) and up (+Z).
	EXPECT_EQ(V[0].Position, FVector(100, 200 - 48, 300 - 48));
	// Corners 0 and 2 lie opposite each other, so these two positions fix the whole square.
	EXPECT_EQ(V[2].Position, FVector(100, 200 + 48, 300 + 48));
	EXPECT_EQ(V[1].U, 1.f);
	EXPECT_EQ(V[3].V, 1.f);
	EXPECT_EQ(V[0].Color, appPackVertexColor(FColor(255, 255, 255, 255)));
	// The draw has to be the last call, after the stream and material are set. Two triangles come
	// from the four vertices, with no vertex range given.
	EXPECT_EQ(RI.Calls.back(), "Draw 2 0 2 0 0");
	EXPECT_EQ(Cast<UFinalBlend>(RI.LastMaterial)->Material, T);
}

// What the sprite and batch streams answer the device: sizes, strides,
// components, revisions, and which offer their memory.
TEST_F(RenderActorTest, SpriteAndBatchStreamsAnswerTheDevice)
{
	FSpriteVertexStream Sprite;
	Sprite.SetQuad(FVector(1, 2, 3), FVector(0, 1, 0), FVector(0, 0, 1), FColor(10, 20, 30, 40));
	// Four vertices of 24 bytes: 12 for the position, 4 for the colour and 8 for one UV pair.
	EXPECT_EQ(Sprite.GetSize(), 96);
	EXPECT_EQ(Sprite.GetStride(), 24);
	EXPECT_EQ(Sprite.GetRevision(), 1);
	// The low byte tells the kind of resource: 0xE1 for the vertex streams here and 0xE2 for the
	// batch index buffer. The rest must differ between streams, or a device caching by id would
	// take one stream's bytes for another's.
	EXPECT_EQ(Sprite.GetCacheId() & 0xFF, 0xE1u);
	EXPECT_NE(FSpriteVertexStream().GetCacheId(), Sprite.GetCacheId());
	FVertexComponent C[MAX_VERTEX_COMPONENTS];
	// Stops the test if the count is wrong, since the loop below would otherwise read entries that
	// were never filled.
	ASSERT_EQ(Sprite.GetComponents(C), 3);
	const INT Expected[3][2] = {{CT_Float3, FVF_Position}, {CT_Color, FVF_Diffuse}, {CT_Float2, FVF_TexCoord0}};
	for (INT i = 0; i < 3; i++)
	{
		EXPECT_EQ(C[i].Type, Expected[i][0]) << i;
		EXPECT_EQ(C[i].Function, Expected[i][1]) << i;
	}
	BYTE Copy[96];
	Sprite.GetStreamData(Copy);
	EXPECT_EQ(memcmp(Copy, Sprite.Vertices, 96), 0);
	void* Raw = nullptr;
	// The second argument is a vertex number, not a byte offset: 2 gives the address 48 bytes into
	// the quad.
	Sprite.GetRawStreamData(&Raw, 2);
	EXPECT_EQ(Raw, &Sprite.Vertices[2]);

	// The batch stream and both batch index buffers: revision 1, 16-bit
	// indices, and no memory of their own to offer.
	FStaticMeshBatchVertexStream Stream(Material(0));
	EXPECT_EQ(Stream.GetRevision(), 1);
	// Set to a real address first, so that the null seen afterwards must have been written by the
	// call.
	Raw = &Copy;
	Stream.GetRawStreamData(&Raw, 0);
	EXPECT_EQ(Raw, nullptr);
	FStaticMeshBatchIndexBuffer Indices;
	EXPECT_EQ(Indices.GetIndexSize(), 2);
	EXPECT_EQ(Indices.GetRevision(), 1);
	EXPECT_EQ(Indices.GetCacheId() & 0xFF, 0xE2u);
}

TEST_F(RenderActorTest, BatchStreamsAndElements)
{
	// Mask 0b101: channels 0 and 2, so three UV pairs.
	FStaticMeshBatchVertexStream Stream(Material(5));
	EXPECT_EQ(Stream.NumUVs, 3);
	// 12 bytes of position, 12 of normal, 4 of colour and three UV pairs of 8 make 52. Without UVs
	// 28 are left, as checked further down.
	EXPECT_EQ(Stream.Stride, 52);
	EXPECT_EQ(Stream.GetCacheId() & 0xFF, 0xE1u);
	FVertexComponent C[MAX_VERTEX_COMPONENTS];
	// Position, normal, colour and three UV pairs. The texture coordinate functions are numbered
	// in sequence, so the last is the first plus 2.
	ASSERT_EQ(Stream.GetComponents(C), 6);
	EXPECT_EQ(C[1].Function, INT(FVF_Normal));
	EXPECT_EQ(C[5].Function, INT(FVF_TexCoord0) + 2);
	EXPECT_EQ(FStaticMeshBatchVertexStream(Material(0)).Stride, 28);

	UMaterial* M = Material(1);
	UStaticMesh* Mesh = QuadMesh(M, 1);
	AActor* First = MeshActor(Mesh, FVector(0, 0, 0));
	AActor* Second = MeshActor(Mesh, FVector(100, 0, 0), -1.f); // mirrored
	ULevel* Level = BatchLevel({First, Second});
	ASSERT_EQ(Level->MeshBatches.Num(), 1);
	FStaticMeshBatch& Batch = Level->MeshBatches(0);
	// The empty section has no element; the two quads lie back to back.
	EXPECT_EQ(First->SectionBatchSlots(1).ElementIndex, -1);
	// Two elements although the actors have four sections between them. The checks below index
	// both, hence the assert.
	ASSERT_EQ(Batch.Elements.Num(), 2);
	EXPECT_EQ(Batch.Elements(0).MinVertexIndex, 0);
	EXPECT_EQ(Batch.Elements(0).MaxVertexIndex, 3);
	// The first quad takes vertices 0 to 3 and six indices, so the second starts at vertex 4 and
	// index 6.
	EXPECT_EQ(Batch.Elements(1).MinVertexIndex, 4);
	EXPECT_EQ(Batch.Elements(1).FirstIndex, 6);
	// Two quads of four vertices. With one UV pair a vertex takes 12 + 12 + 4 + 8 = 36 bytes, so
	// the stream is 288.
	EXPECT_EQ(Batch.Vertices.Size, 8 * 36);
	EXPECT_EQ(Batch.Indices.Size, 24);
	_WORD Indices[12];
	Batch.Indices.GetContents(Indices);
	// The second quad's indices are moved up by 4, giving 4, 5, 6 and 4, 6, 7. As its actor is
	// mirrored, each triangle is then reversed to 6, 5, 4 and 7, 6, 4, so that it keeps facing the
	// same side as the first quad.
	const _WORD Expected[12] = {0, 1, 2, 0, 2, 3, 6, 5, 4, 7, 6, 4};
	for (INT i = 0; i < 12; i++)
		EXPECT_EQ(Indices[i], Expected[i]) << i;
	// World-space vertices, the unlit actor's grey.
	Second->bUnlit = 1;
	// The actor was made unlit after its element was added to the batch, and the colour still
	// follows: the vertices are worked out when the stream's data is asked for.
	std::vector<BYTE> Bytes(size_t(Batch.Vertices.Size));
	Batch.Vertices.GetStreamData(Bytes.data());
	// Vertex 5 is the second quad's vertex 1, at byte 5 · 36 = 180. Its local x of 10 is mirrored
	// to -10 before the actor's x of 100 is added.
	const FLOAT* V5 = reinterpret_cast<const FLOAT*>(Bytes.data() + 5 * 36);
	EXPECT_EQ(FVector(V5[0], V5[1], V5[2]), FVector(100 - 10, 0, 0));
	DWORD Grey;
	// The colour follows position and normal, at offset 24 in the vertex. It is copied out rather
	// than read through a cast pointer.
	appMemcpy(&Grey, Bytes.data() + 5 * 36 + 24, 4);
	EXPECT_EQ(Grey, appPackVertexColor(FColor(127, 127, 127, 255)));
}

TEST_F(RenderActorTest, TheFramesBatchDraw)
{
	UMaterial* M = Material(1);
	UStaticMesh* Mesh = QuadMesh(M);
	AActor* First = MeshActor(Mesh, FVector(0, 0, 0));
	AActor* Second = MeshActor(Mesh, FVector(100, 0, 0));
	ULevel* Level = BatchLevel({First, Second});
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	// Set by hand because its sign picks the cull mode: positive gives 0, and the mirror view
	// further down gives 1.
	Node.Determinant = 1.f;
	FStaticMeshBatchList* List = FStaticMeshBatchList::Create(Level);
	// Nothing visible: the transform and the cull mode only.
	List->Render(&Node, &RI);
	EXPECT_EQ(RI.Calls, std::vector<std::string>({"SetTransform", "SetCullMode 0"}));
	// Both noted: one material, one stream binding, one draw a section;
	// the upload is logged once.
	Cast<UClient>(Viewport->GetOuter())->ReportDynamicUploads = 1;
	// Must exist before the first frame is drawn, as only that frame uploads anything.
	ZrLevelTest::FLevelLog Log;
	// The second frame repeats the first with the stream already cached. The recorder then reports
	// 0 bytes uploaded, and no second log line may appear.
	for (INT Frame = 0; Frame < 2; Frame++)
	{
		RI.Calls.clear();
		RenderBatchedStaticMesh(First, List);
		RenderBatchedStaticMesh(Second, List);
		List->Render(&Node, &RI);
		EXPECT_EQ(RI.Count("SetMaterial"), 1);
		EXPECT_EQ(RI.Count("SetVertexStreams"), 1);
		EXPECT_EQ(RI.Count("Draw 0 0 2 0 3"), 1);
		EXPECT_EQ(RI.Count("Draw 0 6 2 4 7"), 1);
		// Render uses up what was noted, so the actors have to be noted again for every frame.
		EXPECT_EQ(List->NumBatches, 0);
	}
	// The comparison binds tighter than the addition, so each matching line adds one. The size in
	// the text is the 288 bytes of both quads.
	INT Uploads = 0;
	for (const std::string& L : Log.Lines)
		Uploads += L == "Log: Uploading Unsorted Batch: Index=[0] Size=[" + std::to_string(8 * 36) + "]";
	EXPECT_EQ(Uploads, 1);
	// A mirror view culls the other side.
	RI.Calls.clear();
	Node.Determinant = -1.f;
	List->Render(&Node, &RI);
	EXPECT_EQ(RI.Calls[1], "SetCullMode 1");
	// An actor without a slot for every section notes nothing.
	First->SectionBatchSlots.Remove(0);
	// The mesh has one section and the actor now has no slots. Nothing is noted, so no missing
	// slot gets read.
	RenderBatchedStaticMesh(First, List);
	EXPECT_EQ(List->NumBatches, 0);
}

TEST_F(RenderActorTest, AnActorViewGathersLightsInTheLitModesOnly)
{
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
	UModel* Model = ConstructObject<UModel>(UModel::StaticClass(), UObject::GetTransientPackage());
	Level->Model = Model;
	// One leaf whose run holds 257 lights at the actor and a sunlight far
	// away, then the null entry.
	FLeaf Leaf;
	Leaf.Zone = 0;
	// The leaf's lights start at entry 0 of the model's list and run up to the null entry, so the
	// lights must be added in order with the null last.
	Leaf.LightList = 0;
	Leaf.SecondList = -1;
	Leaf.Mask = 0;
	Model->Leaves.AddItem(Leaf);
	std::vector<AActor*> Lights;
	auto AddLight = [&](const FVector& Where, BYTE Effect)
	{
		AActor* L = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
		L->LightType = LT_Steady;
		L->LightEffect = Effect;
		L->LightBrightness = 100.f;
		L->LightRadius = 39.f;
		L->Location = Where;
		// Made up front because Tagged below reads LightRenderData directly, without a null check.
		L->GetLightRenderData();
		Model->Lights.AddItem(L);
		Lights.push_back(L);
	};
	// The order fixes the indices used later: the sunlight is 0, the near lights are 1 to 257 and
	// the one out of reach is 258.
	AddLight(FVector(1e5f, 0, 0), LE_Sunlight);
	for (INT i = 0; i < 257; i++)
		AddLight(FVector(10, 0, 0), 0);
	AddLight(FVector(5000, 0, 0), 0); // out of reach
	Model->Lights.AddItem(nullptr);

	AActor* Drawn = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	Drawn->MaxLights = 8;
	Drawn->DrawScale = 1.f;
	Drawn->DrawScale3D = FVector(-1, 1, 1); // mirrored
	// The sphere is set by hand, so the distance to the lights doesn't depend on any mesh.
	Drawn->GetActorRenderData()->BoundingSphere = FSphere(FVector(0, 0, 0), 10.f);
	Drawn->XLevel = Level;
	Drawn->RenderLeaves.AddItem(0);
	APlayerController* Viewer =
	    ConstructObject<APlayerController>(APlayerController::StaticClass(), UObject::GetTransientPackage());
	Viewport->Actor = Viewer;
	// Counts the lights that carry the current tag. Each gathering raises the global tag by one,
	// so marks left by earlier modes drop out without being cleared.
	auto Tagged = [&]()
	{
		INT N = 0;
		for (AActor* L : Lights)
			N += L->LightRenderData->ConsideredTag == GConsideredTag;
		return N;
	};
	// Mode 16 is listed twice because its option decides: lit with option 1, not lit with option
	// 0.
	const struct
	{
		INT Mode, Option;
		bool Lit;
	} Modes[] = {{5, 0, true}, {7, 0, true}, {8, 0, true}, {30, 0, true}, {16, 1, true},
	             {16, 0, false}, {1, 0, false}, {13, 0, false}};
	for (const auto& M : Modes)
	{
		Viewer->RendMap = M.Mode;
		Viewer->RendOption = M.Option;
		RI.Calls.clear();
		FActorSceneNode Node(Viewport, &Viewport->BackBufferTarget, Drawn, Viewer, FVector(-100, 0, 0),
		                     FRotator(0, 0, 0), 90.f);
		// Read after the node is built, so that the difference shows only what Render does.
		const INT Before = GConsideredTag;
		Node.Render(&RI);
		if (M.Lit)
		{
			// The sunlight whatever its distance, then 255 of the rest.
			EXPECT_EQ(GConsideredTag, Before + 1) << M.Mode;
			EXPECT_EQ(Lights[0]->LightRenderData->ConsideredTag, GConsideredTag) << M.Mode;
			// One sunlight and 255 near lights make 256. Near lights 1 to 255 fill the places, so
			// number 257 stays untagged although it is as close as the others.
			EXPECT_EQ(Tagged(), 256) << M.Mode;
			EXPECT_NE(Lights[257]->LightRenderData->ConsideredTag, GConsideredTag);
		}
		else
			EXPECT_EQ(GConsideredTag, Before) << M.Mode;
		// The mirrored actor culls the other side.
		EXPECT_EQ(RI.Count("SetCullMode 1"), 1) << M.Mode;
	}
	Viewport->Actor = nullptr;
}

TEST_F(RenderActorTest, APawnGlowsBehindItsMesh)
{
	UObject* Transient = UObject::GetTransientPackage();
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Transient);
	T->USize = 64;
	T->VSize = 64;
	APawn* Pawn = ConstructObject<APawn>(APawn::StaticClass(), Transient);
	Pawn->DrawType = DT_Mesh;
	Pawn->Mesh = ZrSkelKit::KitBuildMesh(Transient);
	Pawn->Texture = T;
	Pawn->Style = 1;
	Pawn->DrawScale = 2.f;
	Pawn->DrawScale3D = FVector(1, 1, 1);
	// The radius sets how far back the glow lies, 0.8 · 25 = 20, and the height below sets its
	// size, with a factor of 50 · 0.02 = 1.
	Pawn->CollisionRadius = 25.f;
	Pawn->CollisionHeight = 50.f;
	Pawn->Location = FVector(0, 0, 0);
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	// The viewer looks from -X at a pawn in the origin, so behind the pawn means towards +X.
	Node.ViewLocation = FVector(-100, 0, 0);
	Node.PixelStepX = FVector(0, 1, 0);
	Node.PixelStepY = FVector(0, 0, -1);
	FDynamicActor* Proxy = Pawn->GetActorRenderData();

	// Without its flag, no sprite.
	Proxy->Render(&Node, nullptr, nullptr, &RI);
	EXPECT_TRUE(RI.SpriteCorners.empty());
	Pawn->bGlowSprite = 1;
	Proxy->Render(&Node, nullptr, nullptr, &RI);
	ASSERT_EQ(RI.SpriteCorners.size(), 1u);
	// 100 away: f = sqrt(100 * 0.0004) * 50 * 0.02 = 0.2; half sizes
	// 0.45 f * 64 / 2 across and f * 64 / 2 up, 20 (0.8 of the radius)
	// behind the pawn; brightening.
	const FVector First = RI.SpriteCorners[0];
	EXPECT_NEAR(First.X, 20.f, 1e-3f);
	// The glow is narrower than it is high: 2.88 to the side against 6.4 up. The pawn's own
	// DrawScale of 2 has no part in either.
	EXPECT_NEAR(First.Y, -0.45f * 0.2f * 32.f, 1e-3f);
	EXPECT_NEAR(First.Z, -0.2f * 32.f, 1e-3f);
	// This is the blending that style 6 gives in SpriteBlendingByStyle, although the pawn's own
	// style is 1.
	EXPECT_EQ(Cast<UFinalBlend>(RI.LastMaterial)->FrameBufferBlending, 6);
	// Beyond 2500 the glow stops growing.
	Node.ViewLocation = FVector(-10000, 0, 0);
	Proxy->Render(&Node, nullptr, nullptr, &RI);
	ASSERT_EQ(RI.SpriteCorners.size(), 2u);
	// At 2500 the root is sqrt(2500 · 0.0004) = 1 and f stays there. Without the limit, a distance
	// of 10000 would give 2 and a corner at -64.
	EXPECT_NEAR(RI.SpriteCorners[1].Z, -1.f * 32.f, 1e-3f);
	// The pawn is as it was.
	EXPECT_EQ(Pawn->Location, FVector(0, 0, 0));
	EXPECT_EQ(Pawn->DrawScale, 2.f);
	EXPECT_EQ(Pawn->DrawScale3D, FVector(1, 1, 1));
	EXPECT_EQ(Pawn->Style, 1);
	EXPECT_EQ(Pawn->DrawType, DT_Mesh);
}

TEST_F(RenderActorTest, ActorsOnBonesDrawWithTheirParent)
{
	UObject* Transient = UObject::GetTransientPackage();
	UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Transient);
	// With a draw scale of 1 this makes a sprite's half size 2, the offset expected of the corner
	// below.
	T->USize = 4;
	AActor* Parent = ConstructObject<AActor>(AActor::StaticClass(), Transient);
	Parent->DrawType = DT_Mesh;
	Parent->Mesh = ZrSkelKit::KitBuildMesh(Transient);
	Parent->DrawScale = 1.f;
	Parent->DrawScale3D = FVector(1, 1, 1);
	Parent->Location = FVector(0, 0, 0);
	// Links the actor both ways, through its Base and the parent's list. All of them start at
	// (500, 500, 500), so an actor that the drawing has placed on a bone can be told from one left
	// alone.
	auto Attach = [&](const TCHAR* Bone)
	{
		AActor* A = ConstructObject<AActor>(AActor::StaticClass(), Transient);
		A->DrawType = DT_Sprite;
		A->Texture = T;
		A->DrawScale = 1.f;
		A->DrawScale3D = FVector(1, 1, 1);
		A->Location = FVector(500, 500, 500);
		A->AttachmentBone = Bone ? FName(Bone) : FName(NAME_None);
		A->Base = Parent;
		Parent->AttachedActors.AddItem(A);
		return A;
	};
	AActor* OnArm = Attach(TEXT("Arm"));
	AActor* Loose = Attach(nullptr);     // on no bone: drawn on its own
	AActor* Far = Attach(TEXT("Spine")); // beyond its cull distance
	// The viewer is 100 from the parent, so a limit of 50 hides an actor on its spine and the 500
	// set later shows it.
	Far->CullDistance = 50.f;
	AActor* Gone = Attach(TEXT("Spine"));
	Gone->bDeleteMe = 1;
	APlayerController* Viewer = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
	Viewer->ShowFlags = SHOW_PlayerDefault;
	Viewer->RendMap = RMODE_PlayerDefault;
	Viewer->CullBias = 1.f;
	Viewport->Actor = Viewer;
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	Node.ViewLocation = FVector(-100, 0, 0);
	Node.PixelStepX = FVector(0, 1, 0);
	Node.PixelStepY = FVector(0, 0, -1);
	Parent->GetActorRenderData()->Render(&Node, nullptr, nullptr, &RI);
	// Only the arm's sprite, where the bone put it.
	ASSERT_EQ(RI.SpriteCorners.size(), 1u);
	EXPECT_NE(OnArm->Location, FVector(500, 500, 500));
	// The first corner is the lower left one: half a size of 2 back along right (+Y) and along up
	// (+Z).
	EXPECT_EQ(RI.SpriteCorners[0], OnArm->Location - FVector(0, 2, 2));
	EXPECT_EQ(Loose->Location, FVector(500, 500, 500));
	// An actor that is culled isn't moved to its bone either, so its location can be out of date
	// while it is hidden.
	EXPECT_EQ(Far->Location, FVector(500, 500, 500));
	EXPECT_EQ(Gone->Location, FVector(500, 500, 500));
	// Near enough, the spine's actor draws too.
	Far->CullDistance = 500.f;
	Parent->GetActorRenderData()->Render(&Node, nullptr, nullptr, &RI);
	// The list is not cleared between the draws: one sprite from the first, then the arm's and the
	// spine's from the second.
	EXPECT_EQ(RI.SpriteCorners.size(), 3u);
	EXPECT_NE(Far->Location, FVector(500, 500, 500));
	Viewport->Actor = nullptr;
}

TEST_F(RenderActorTest, ASkeletalMeshIsLitAboutItsRootBone)
{
	UObject* Transient = UObject::GetTransientPackage();
	UModel* Model = ConstructObject<UModel>(UModel::StaticClass(), Transient);
	FLeaf Leaf;
	Leaf.Zone = 0;
	Leaf.LightList = 0;
	Leaf.SecondList = -1;
	Leaf.Mask = 0;
	Model->Leaves.AddItem(Leaf);
	// A light of reach 100 at 200 above the actor.
	AActor* Light = ConstructObject<AActor>(AActor::StaticClass(), Transient);
	Light->LightType = LT_Steady;
	Light->LightBrightness = 100.f;
	Light->LightRadius = 3.f;
	Light->Location = FVector(0, 0, 200);
	Model->Lights.AddItem(Light);
	Model->Lights.AddItem(nullptr);

	AActor* Figure = ConstructObject<AActor>(AActor::StaticClass(), Transient);
	Figure->DrawType = DT_Mesh;
	Figure->DrawScale = 1.f;
	Figure->DrawScale3D = FVector(1, 1, 1);
	Figure->MaxLights = 8;
	FDynamicActor* Proxy = nullptr;
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	// Filled in by hand because RenderActor is called directly, without a level drawing pass to
	// set it up. The model is where the actor's leaf and its lights are found.
	FRenderState State;
	State.SceneNode = &Node;
	State.RenderInterface = &RI;
	State.Model = Model;
	// Draws the figure with its root bone at the given height and tells whether the light was
	// considered for it. Each call uses a new mesh, so the heights don't affect each other.
	auto Reached = [&](FLOAT RootHeight)
	{
		USkeletalMesh* Mesh = ZrSkelKit::KitBuildMesh(Transient);
		Mesh->RefSkeleton(0).Position = FVector(0, 0, RootHeight);
		Figure->Mesh = Mesh;
		// Without this the figure could keep the render data made for the mesh of the call before.
		Figure->ClearRenderData();
		Proxy = Figure->GetActorRenderData();
		// The sphere stays about the origin in both calls, so only the root bone's height can
		// change the outcome.
		Proxy->BoundingSphere = FSphere(FVector(0, 0, 0), 10.f);
		Figure->RenderLeaves.Empty();
		Figure->RenderLeaves.AddItem(0);
		RenderActor(&State, Proxy);
		return Light->GetLightRenderData()->ConsideredTag == GConsideredTag;
	};
	// The sphere about the actor's origin is 200 away; about a root bone
	// 150 up it is 50 away.
	EXPECT_FALSE(Reached(0.f));
	// With the bone 150 up, the light at 200 is 50 away and within its reach of 100. From the
	// origin even the sphere's radius of 10 leaves a gap, as 200 is more than 110.
	EXPECT_TRUE(Reached(150.f));
}
