// The BSP node lists on a small hand-made model: the fan indices, which
// dynamic lights touch a node, hit testing node by node, the fall-off
// textures and the stencil pass's compare functions.
#include "Actor/ActorTestSupport.h"
#include "Level/LevelTestSupport.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Overridden calls become text lines in the order they arrive, so a whole draw can be compared
// with one expected list of strings. Calls it does not override fall through to the base class and
// leave no line.
class FListRecorder : public FIgnoringRenderInterface
{
public:
	std::vector<std::string> Calls;
	FIndexBuffer* Indices = nullptr;
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT) override
	{
		Indices = Buffer;
		// The device reads the indices at once.
		std::vector<_WORD> Data(size_t(Buffer->GetSize() / 2));
		// The copy is thrown away. The call is here to run the buffer's own filling code during
		// the draw, as an upload would. The vector holds GetSize() / 2 elements because an index
		// takes two bytes.
		Buffer->GetContents(Data.data());
		return 0;
	}
	void DrawPrimitive(EPrimitiveType, INT First, INT Count, INT, INT) override
	{
		// First counts indices and Count counts triangles, so a draw that follows two triangles
		// shows First 6.
		Calls.push_back("Draw " + std::to_string(First) + " " + std::to_string(Count));
	}
	void PushHit(const BYTE* Data, INT) override
	{
		// The bytes are read in place as the hit proxy object itself, so they must still hold that
		// object while this call runs.
		const HHitProxy* Hit = reinterpret_cast<const HHitProxy*>(Data);
		Calls.push_back(std::string("PushHit ") + (Hit->IsA(TEXT("HBspSurf")) ? "HBspSurf " : "? ") +
		                std::to_string(static_cast<const HBspSurf*>(Hit)->iSurf));
	}
	void PopHit(INT, UBOOL) override { Calls.push_back("PopHit"); }
	void SetStencilOp(ECompareFunction Test, DWORD Ref, DWORD Mask, EStencilOp, EStencilOp, EStencilOp Pass,
	                  DWORD Write) override
	{
		// The two fail operations are left out of the line. The longest possible text is 58
		// characters (8 for the word and its space, 11 for each signed number, 8 for each hex
		// number, 4 spaces), which fits in 96.
		char Line[96];
		snprintf(Line, sizeof(Line), "Stencil %d %08X %08X %d %08X", INT(Test), unsigned(Ref), unsigned(Mask),
		         INT(Pass), unsigned(Write));
		Calls.push_back(Line);
	}
};

class UBspListTestClient : public UClient
{
	DECLARE_CLASS(UBspListTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UBspListTestClient() {}
};

// A model of one section: node i is a polygon of Sizes[i] vertices whose
// first vertex is at First[i] in the section's stream, on the plane z = 0
// facing +Z, its sphere at (0, 0, 0) of radius 10.
UModel* MakeModel(std::initializer_list<INT> Sizes, std::initializer_list<INT> First, DWORD SectionFlags = 0)
{
	UModel* Model = ConstructObject<UModel>(UModel::StaticClass(), UObject::GetTransientPackage());
	// All nodes start on this one surface. A test that needs to tell surfaces apart adds another
	// and changes a node's SurfaceIndex afterwards.
	FBspSurf Surf;
	Surf.PolyFlags = SectionFlags;
	Model->Surfs.AddItem(Surf);
	FBspSection Section;
	Section.PolyFlags = SectionFlags;
	Section.LightMapTexture = 0;
	Section.NumNodes = INT(Sizes.size());
	// Last becomes the highest end of any node's vertex range, and the stream is sized to it so
	// that every range lies inside. Sizes {5, 3} with First {100, 0} end at 105 and 3, so the
	// stream gets 105 vertices.
	INT Last = 0;
	auto F = First.begin();
	for (INT N : Sizes)
	{
		FBspNode Node;
		Node.Plane = FPlane(0, 0, 1, 0);
		Node.NumVertices = BYTE(N);
		Node.SurfaceIndex = 0;
		Node.SectionIndex = 0;
		// F steps along with Sizes, so First needs an entry for each size.
		Node.SectionVertexIndex = *F++;
		Node.SphereBound = FSphere(FVector(0, 0, 0), 10.f);
		Last = std::max(Last, Node.SectionVertexIndex + N);
		Model->Nodes.AddItem(Node);
	}
	// The vertices are zeroed, so all positions are the origin until a test sets them. That is
	// enough for tests that look at indices, bounds and light lists only.
	Section.Stream.Vertices.AddZeroed(Last);
	Model->Sections.AddItem(Section);
	return Model;
}
} // namespace
IMPLEMENT_CLASS(UBspListTestClient)

TEST(BspDrawList, FansAroundEachNodesFirstVertex)
{
	ZrActorTest::StartObjects();
	UModel* Model = MakeModel({5, 3}, {100, 0});
	FBspNodeList List;
	// Scene memory taken after the mark is given back when the mark goes out of scope, so it is
	// set before the list is filled.
	FMemStackMark Mark(GSceneMem);
	List.Init(Model, 0);
	List.AddNode(0);
	EXPECT_EQ(List.NumNodes, 1);
	// A fan over N vertices has N - 2 triangles: 5 give 3, which makes 9 indices and the 18 bytes
	// expected below.
	EXPECT_EQ(List.NumTriangles, 3);
	FBspIndexBuffer Buffer(&List);
	EXPECT_EQ(Buffer.GetSize(), 18);
	EXPECT_EQ(Buffer.GetIndexSize(), 2);
	EXPECT_EQ(Buffer.GetCacheId() & 0xFF, 0xE2u);
	_WORD Indices[9];
	Buffer.GetContents(Indices);
	// Triangle i of the fan is first, first + i + 2, first + i + 1. The last two run against the
	// stored vertex order, so (100, 101, 102) in the stream is drawn as (100, 102, 101).
	const _WORD Expected[9] = {100, 102, 101, 100, 103, 102, 100, 104, 103};
	for (INT i = 0; i < 9; i++)
		EXPECT_EQ(Indices[i], Expected[i]) << i;
	// These are bounds and not exact values: the buffer may report a wider range than 100 to 104,
	// but a narrower one would leave out vertices that are drawn.
	EXPECT_LE(Buffer.MinIndex, 100);
	EXPECT_GE(Buffer.MaxIndex, 104);
	// A node without render data is left out.
	Model->Nodes(1).SectionVertexIndex = -1;
	List.AddNode(1);
	EXPECT_EQ(List.NumNodes, 1);
}

TEST(BspDrawList, WhichLightsTouchANode)
{
	ZrActorTest::StartObjects();
	FMemStackMark Mark(GSceneMem);
	AActor* Sun = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	Sun->LightEffect = LE_Sunlight;
	AActor* Point = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	Point->LightEffect = 0;
	// The nodes face +Z. A sun touches them when its direction runs against that normal (dot
	// product -1), or along it (+1) if the section is two-sided. At 0 it grazes the plane and does
	// not count, even two-sided.
	struct FCase
	{
		const char* What;
		AActor* Actor;
		FVector Position, Direction;
		// A point light touches a node when the distance between centres is at most the sum of the
		// radii. With the node's 10 and the light's 20, a distance of 30 still counts and 30.01
		// does not.
		FLOAT Radius;
		DWORD Flags;
		UBOOL Touches;
	} Cases[] = {
	    {"sun from above", Sun, FVector(0, 0, 0), FVector(0, 0, -1), 0, 0, 1},
	    {"sun along the plane", Sun, FVector(0, 0, 0), FVector(1, 0, 0), 0, PF_TwoSided, 0},
	    {"sun from behind, one-sided", Sun, FVector(0, 0, 0), FVector(0, 0, 1), 0, 0, 0},
	    {"sun from behind, two-sided", Sun, FVector(0, 0, 0), FVector(0, 0, 1), 0, PF_TwoSided, 1},
	    {"spheres just touching", Point, FVector(30, 0, 0), FVector(0, 0, 0), 20.f, 0, 1},
	    {"spheres apart", Point, FVector(30.01f, 0, 0), FVector(0, 0, 0), 20.f, 0, 0},
	    {"unlit section", Point, FVector(0, 0, 0), FVector(0, 0, 0), 20.f, 0x400000, 0},
	};
	for (const FCase& C : Cases)
	{
		// Two nodes are used so that the test also shows that a light gets one list shared by the
		// nodes it touches, not one list per node.
		UModel* Model = MakeModel({4, 4}, {0, 4}, C.Flags);
		FDynamicLight Light;
		Light.Actor = C.Actor;
		Light.Position = C.Position;
		Light.Direction = C.Direction;
		Light.Radius = C.Radius;
		Light.Dynamic = 1;
		FDynamicLight* Lights[1] = {&Light};
		FBspDrawList List;
		List.Init(Model, 0);
		List.AddNode(0, Lights, 1, nullptr, 0, nullptr);
		List.AddNode(1, Lights, 1, nullptr, 0, nullptr);
		INT NumLists = 0;
		for (TSceneLink<FBspLightDrawList*>* L = List.LightLists; L; L = L->Next)
		{
			NumLists++;
			EXPECT_EQ(L->Element->NumNodes, 2) << C.What << ": one list holds both nodes";
			EXPECT_EQ(L->Element->Light, &Light);
		}
		EXPECT_EQ(NumLists, C.Touches ? 1 : 0) << C.What;
		// A light that is not dynamic never gets a list.
		Light.Dynamic = 0;
		// A new list is needed here, because the first one may already hold a light list from the
		// dynamic pass.
		FBspDrawList Still;
		Still.Init(Model, 0);
		Still.AddNode(0, Lights, 1, nullptr, 0, nullptr);
		EXPECT_EQ(Still.LightLists, nullptr) << C.What;
	}
}

TEST(BspDrawList, HitTestingDrawsNodeByNodeInsideItsSurface)
{
	ZrActorTest::StartObjects();
	FMemStackMark Mark(GSceneMem);
	UModel* Model = MakeModel({4, 3}, {0, 4});
	Model->Surfs.AddItem(Model->Surfs(0));
	// With a surface of its own for each node, the recorded PushHit lines tell which node was
	// drawn.
	Model->Nodes(1).SurfaceIndex = 1;
	UObject* Transient = UObject::GetTransientPackage();
	UBspListTestClient* Client = ConstructObject<UBspListTestClient>(UBspListTestClient::StaticClass(), Transient);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Viewport->SizeX = 64;
	Viewport->SizeY = 48;
	FListRecorder RI;
	// The viewport now points at a local object, so the pointer is cleared below before RI goes
	// out of scope.
	Viewport->FrameInterface = &RI;
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	FBspDrawList List;
	List.Init(Model, 0);
	List.AddNode(0, nullptr, 0, nullptr, 0, &Node);
	List.AddNode(1, nullptr, 0, nullptr, 0, &Node);
	List.Render(&Node, &RI);
	// Normally both fans go out in one call: 2 triangles for the four-sided node and 1 for the
	// three-sided one, from index 0.
	EXPECT_EQ(RI.Calls, std::vector<std::string>({"Draw 0 3"}));
	RI.Calls.clear();
	Viewport->bHitTestFrame = 1;
	List.Render(&Node, &RI);
	// When hit testing, each node is drawn between its own push and pop. The second one starts at
	// index 6, after the first node's 2 triangles of 3 indices.
	EXPECT_EQ(RI.Calls, std::vector<std::string>(
	                        {"PushHit HBspSurf 0", "Draw 0 2", "PopHit", "PushHit HBspSurf 1", "Draw 6 1", "PopHit"}));
	Viewport->bHitTestFrame = 0;
	Viewport->FrameInterface = nullptr;
	HBspSurf Surf(3);
	EXPECT_EQ(ZrActorTest::Narrow(Surf.GetName()), "HBspSurf");
	// The class test ignores case and also accepts the names of base classes.
	EXPECT_TRUE(Surf.IsA(TEXT("hbspsurf")));
	EXPECT_TRUE(Surf.IsA(TEXT("HHitProxy")));
	EXPECT_FALSE(Surf.IsA(TEXT("HActor")));

	// Stencil lists: a limited view keeps to its own bit (compare 6), the
	// main view writes where no other bit is (compare 3).
	FBspStencilDrawList Stencil;
	Stencil.Init(Model, 0);
	Stencil.StencilMask = 4;
	Stencil.AddNode(0);
	Node.StencilMask = 2;
	Stencil.Render(&Node, &RI);
	Node.StencilMask = 0;
	Stencil.Render(&Node, &RI);
	// Calls still holds the hit-testing lines from above, so the stencil lines are picked out by
	// their prefix before comparing.
	std::vector<std::string> Ops;
	for (const std::string& C : RI.Calls)
		if (C.rfind("Stencil", 0) == 0)
			Ops.push_back(C);
	// In both lines the write mask is the list's own bit, 4. The limited view uses its bit 2 as
	// reference and mask; the main view, whose mask is 0, uses the complement of 4, which is
	// FFFFFFFB.
	EXPECT_EQ(Ops, std::vector<std::string>({"Stencil 6 00000002 00000002 3 00000004",
	                                         "Stencil 3 FFFFFFFB FFFFFFFB 3 00000004"}));
}

TEST(BspDrawList, FallOffTextures)
{
	ZrActorTest::StartObjects();
	FBspLinearLightAttenuationTexture Linear;
	FBspQuadraticLightAttenuationTexture Quadratic;
	EXPECT_EQ(Linear.GetWidth(), 64);
	EXPECT_EQ(Linear.GetFormat(), 5);
	EXPECT_EQ(Linear.GetUClamp(), 1);
	EXPECT_EQ(Linear.GetCacheId() & 0xFF, 0xE0u);
	std::vector<BYTE> L(64 * 64 * 4), Q(64 * 64 * 4);
	// The row stride is given in bytes, 64 texels of 4, and the format passed is the one GetFormat
	// reports.
	Linear.GetTextureData(0, L.data(), 64 * 4, 5, 0);
	Quadratic.GetTextureData(0, Q.data(), 64 * 4, 5, 0);
	// Rows are 64 texels wide with 4 bytes each, so texel (31, 31), next to the middle, starts at
	// byte (31 * 64 + 31) * 4 = 8060.
	auto At = [](const std::vector<BYTE>& T, INT X, INT Y) { return &T[size_t((Y * 64 + X) * 4)]; };
	const BYTE* C = At(L, 31, 31);
	// In the linear texture the first three bytes are half of the fourth, rounded down: 249 gives
	// 124 here, and 8 gives 4 near the edge. In the quadratic one all four are equal at the
	// middle.
	EXPECT_EQ(std::vector<BYTE>(C, C + 4), std::vector<BYTE>({124, 124, 124, 249}));
	C = At(Q, 31, 31);
	EXPECT_EQ(std::vector<BYTE>(C, C + 4), std::vector<BYTE>({249, 249, 249, 249}));
	// The two outermost columns must be fully zero. The textures are clamped, so a coordinate past
	// the edge repeats the border texel and has to find no light there.
	for (INT X : {0, 1})
		for (const std::vector<BYTE>* T : {&L, &Q})
		{
			C = At(*T, X, 31);
			EXPECT_EQ(std::vector<BYTE>(C, C + 4), std::vector<BYTE>({0, 0, 0, 0})) << X;
		}
	C = At(L, 2, 31);
	EXPECT_EQ(std::vector<BYTE>(C, C + 4), std::vector<BYTE>({4, 4, 4, 8}));
}

TEST(BspDrawList, LightVerticesCarryTheLightsColourAndFallOff)
{
	ZrActorTest::StartObjects();
	FMemStackMark Mark(GSceneMem);
	UModel* Model = MakeModel({3}, {0});
	// This points into the stream's own storage, so it holds only while no vertices are added.
	FBspVertex* V = &Model->Sections(0).Stream.Vertices(0);
	V[0].Position = FVector(0, 0, 0);
	V[1].Position = FVector(10, 0, 0);
	V[2].Position = FVector(0, 10, 0);
	AActor* Actor = ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
	Actor->LightEffect = 0;
	FDynamicLight Light;
	Light.Actor = Actor;
	Light.Position = FVector(0, 0, 0);
	Light.Radius = 20.f;
	Light.Color = FPlane(1, 0.5f, 0, 1);
	FBspLightDrawList List;
	List.Init(Model, 0);
	// The list is used on its own here, without an FBspDrawList to fill in its light, so the light
	// is set by hand before the stream is made.
	List.Light = &Light;
	List.AddNode(0);
	FBspLightVertexStream Stream(&List);
	// A vertex is 32 bytes: position at 0, colour at 12, and two coordinate pairs at 16 and 24.
	// Three vertices make the 96 bytes of Out.
	EXPECT_EQ(Stream.GetStride(), 32);
	EXPECT_EQ(Stream.GetSize(), 96);
	FVertexComponent Comp[MAX_VERTEX_COMPONENTS];
	ASSERT_EQ(Stream.GetComponents(Comp), 4);
	const INT Pairs[4][2] = {{1, 0}, {4, 2}, {2, 4}, {2, 5}};
	for (INT i = 0; i < 4; i++)
	{
		EXPECT_EQ(Comp[i].Type, Pairs[i][0]);
		EXPECT_EQ(Comp[i].Function, Pairs[i][1]);
	}
	// These globals decide the byte order of the colour. They are fixed for this one call and put
	// back at once, so that later tests find them unchanged.
	const UBOOL SavedGL = GIsOpenGL, SavedRev = GIsOpenGLRevComps;
	GIsOpenGL = 1;
	GIsOpenGLRevComps = 0;
	BYTE Out[96];
	Stream.GetStreamData(Out);
	GIsOpenGL = SavedGL;
	GIsOpenGLRevComps = SavedRev;
	// In the plane: full brightness (R, G, B, A on OpenGL), the light's
	// foot at the texture's middle.
	EXPECT_EQ(Out[12], 255);
	// Half brightness is 0.5 * 255 = 127.5, cut down to 127 and not rounded up.
	EXPECT_EQ(Out[13], 127);
	EXPECT_EQ(Out[14], 0);
	EXPECT_EQ(Out[15], 255);
	FLOAT UV[2];
	// The pair is copied out because a byte buffer need not be aligned for FLOAT.
	appMemcpy(UV, Out + 24, 8);
	EXPECT_FLOAT_EQ(UV[0], 0.5f);
	EXPECT_FLOAT_EQ(UV[1], 0.5f);
	// Beyond its radius a light gives black and finite coordinates.
	Light.Position = FVector(0, 0, 25);
	// The light is 25 above the plane but reaches only 20, so its sphere no longer cuts the plane.
	// This call runs with the restored byte order, which is why the three colour bytes are only
	// checked together for zero.
	Stream.GetStreamData(Out);
	EXPECT_EQ(Out[12] | Out[13] | Out[14], 0);
	appMemcpy(UV, Out + 24, 8);
	EXPECT_TRUE(std::isfinite(UV[0]) && std::isfinite(UV[1]));
}

namespace
{
class UBspListTestDevice : public URenderDevice
{
	DECLARE_CLASS(UBspListTestDevice, URenderDevice, CLASS_Transient, EngineTest)
public:
	UBspListTestDevice() {}
};

// The light maps a section is drawn with.
class FLightMapRecorder : public FListRecorder
{
public:
	std::vector<FBaseTexture*> LightMaps;
	void EnableLighting(UBOOL, UBOOL, UBOOL, FBaseTexture* LightMap, UBOOL, FSphere) override
	{
		// One entry is kept per call, in call order and with whatever pointer was passed, so the
		// tests search the list instead of comparing it whole.
		LightMaps.push_back(LightMap);
	}
};
} // namespace
IMPLEMENT_CLASS(UBspListTestDevice)

namespace
{
// A lit view of a model's section 0 through a device with compressed light
// maps on or off: the light maps its draw list is drawn with.
struct FLitSectionView
{
	UViewport* Viewport = nullptr;
	UBspListTestDevice* Device = nullptr;
	APlayerController* Viewer = nullptr;

	FLitSectionView()
	{
		UObject* Transient = UObject::GetTransientPackage();
		UBspListTestClient* Client = ConstructObject<UBspListTestClient>(UBspListTestClient::StaticClass(), Transient);
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 64;
		Viewport->SizeY = 48;
		Device = ConstructObject<UBspListTestDevice>(UBspListTestDevice::StaticClass(), Transient);
		Viewport->RenDev = Device;
		Viewer = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		Viewer->RendMap = 5;
		// A level with a BSP node: no wireframe view.
		ULevel* ViewLevel = ConstructObject<ULevel>(ULevel::StaticClass(), Transient);
		ViewLevel->Model = ConstructObject<UModel>(UModel::StaticClass(), Transient);
		ViewLevel->Model->Nodes.AddZeroed(1);
		Viewer->XLevel = ViewLevel;
	}
	~FLitSectionView() { Viewport->RenDev = nullptr; }
	// A copy would share the viewport, and its destructor would take the device away from the view
	// still in use.
	FLitSectionView(const FLitSectionView&) = delete;
	FLitSectionView& operator=(const FLitSectionView&) = delete;

	std::vector<FBaseTexture*> Draw(UModel* Model, UBOOL bCompressed)
	{
		// The mark is declared first and so destroyed last, after the node and the draw list that
		// use scene memory.
		FMemStackMark Mark(GSceneMem);
		Device->UseCompressedLightmaps = bCompressed;
		FLightMapRecorder RI;
		Viewport->FrameInterface = &RI;
		// The scene node is built while the viewport has no actor, and the viewer is put in place
		// before anything is added or drawn. Keep this order: the constructor must not see the
		// viewer, but the draw needs it.
		Viewport->Actor = nullptr;
		FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
		Viewport->Actor = Viewer;
		FBspDrawList List;
		List.Init(Model, 0);
		List.AddNode(0, nullptr, 0, nullptr, 0, &Node);
		List.Render(&Node, &RI);
		// Both pointers are cleared before returning, since RI is local. The light maps are
		// returned as a copy, so they outlive it.
		Viewport->Actor = nullptr;
		Viewport->FrameInterface = nullptr;
		return RI.LightMaps;
	}
};

bool Holds(const std::vector<FBaseTexture*>& LightMaps, FBaseTexture* T)
{
	return std::find(LightMaps.begin(), LightMaps.end(), T) != LightMaps.end();
}

// Fills a page's precomputed texels: 512 x 512 of Format, mip 0 of its
// size, mip 1 of Mip1Bytes.
void FillPage(FLightMapTexture& Page, INT Format, INT Size, SQWORD Mip0Bytes, SQWORD Mip1Bytes)
{
	Page.StaticTexture.Format = BYTE(Format);
	Page.StaticTexture.Width = Page.StaticTexture.Height = Size;
	for (INT m = 0; m < 2; m++)
	{
		// AddZeroed appends, so without emptying first a page filled again for the next case would
		// keep the old bytes and have the wrong size.
		Page.StaticTexture.Data[m].Empty();
		Page.StaticTexture.Data[m].AddZeroed(INT(m ? Mip1Bytes : Mip0Bytes));
	}
}
} // namespace

// With compressed light maps a page's precomputed texels stand in for it
// only while they are of its revision and of a usable size and format;
// the empty texture every generated page stores never does.
TEST(BspDrawList, APagesPrecomputedTexelsStandInOnlyWhenUsable)
{
	ZrActorTest::StartObjects();
	UModel* Model = MakeModel({4}, {0});
	Model->LightMapTextures.AddItem(FLightMapTexture());
	// The reference points into the model's array and is used for the whole loop, so no page may
	// be added after it is taken.
	FLightMapTexture& Page = Model->LightMapTextures(0);
	FLitSectionView View;
	const SQWORD RGBABytes = appTextureMipBytes(TEXF_RGBA8, 512, 512);
	const SQWORD DXTBytes = appTextureMipBytes(TEXF_DXT1, 512, 512);
	// Each refused case differs from a usable one in a single respect. The 256 page, for instance,
	// holds exactly the bytes its size needs, so only the size can be the reason; the short mip
	// lacks just one texel of 4 bytes.
	const struct
	{
		const char* Name;
		UBOOL bCompressed;
		INT StaticRevision;
		INT Format;
		INT Size;
		SQWORD Bytes;
		bool bStatic;
	} Cases[] = {
	    {"the setting off", 0, 3, TEXF_RGBA8, 512, RGBABytes, false},
	    {"RGBA8 of the page's revision", 1, 3, TEXF_RGBA8, 512, RGBABytes, true},
	    {"DXT1 of the page's revision", 1, 3, TEXF_DXT1, 512, DXTBytes, true},
	    {"another revision", 1, 2, TEXF_RGBA8, 512, RGBABytes, false},
	    {"the empty texture", 1, 3, 0, 0, 0, false},
	    {"a short mip", 1, 3, TEXF_RGBA8, 512, RGBABytes - 4, false},
	    {"another size", 1, 3, TEXF_RGBA8, 256, appTextureMipBytes(TEXF_RGBA8, 256, 256), false},
	    {"a format of no light map", 1, 3, TEXF_P8, 512, 512 * 512, false},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Page.Revision = 3;
		Page.StaticTexture.Revision = Case.StaticRevision;
		// Mip 1 of its size (the mip tests are below).
		FillPage(Page, Case.Format, Case.Size, Case.Bytes,
		         Case.Size ? appTextureMipBytes(Case.Format, Case.Size / 2, Case.Size / 2) : 0);
		const std::vector<FBaseTexture*> LightMaps = View.Draw(Model, Case.bCompressed);
		// The casts give both branches of the choice one common pointer type. Checking that the
		// other texture is absent as well catches a draw that uses both.
		FBaseTexture* Expected = Case.bStatic ? static_cast<FBaseTexture*>(&Page.StaticTexture) : &Page;
		EXPECT_TRUE(Holds(LightMaps, Expected));
		FBaseTexture* Other = Case.bStatic ? static_cast<FBaseTexture*>(&Page) : &Page.StaticTexture;
		EXPECT_FALSE(Holds(LightMaps, Other));
	}
}

// Mip 1 of a page's precomputed texels is checked as mip 0 is: the texels
// are handed out (to the draw list, and raw to the device) only when it
// holds exactly its size's bytes; otherwise the load drops them with one
// warning and the page is drawn as one without them.
TEST(BspDrawList, APagesSecondMipMustHoldItsSize)
{
	ZrActorTest::StartObjects();
	FLitSectionView View;
	for (INT Format : {INT(TEXF_RGBA8), INT(TEXF_DXT1)})
	{
		// For RGBA8 these are 1048576 and 262144 bytes. For DXT1, at 8 bytes per block of 4 x 4
		// texels, they are 131072 and 32768.
		const SQWORD Mip0 = appTextureMipBytes(Format, 512, 512), Mip1 = appTextureMipBytes(Format, 256, 256);
		const struct
		{
			const char* Name;
			SQWORD Bytes;
			bool bRight;
		} Cases[] = {
		    {"empty", 0, false},
		    {"short", 1, false},
		    {"one byte short", Mip1 - 1, false},
		    {"long", Mip1 + 16, false},
		    {"right", Mip1, true},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << "format " << Format << ", mip 1 " << Case.Name);
			// Each case needs a new model, because dropping the texels further down changes the
			// page for good.
			UModel* Model = MakeModel({4}, {0});
			FLightMapTexture& Page = Model->LightMapTextures(Model->LightMapTextures.AddItem(FLightMapTexture()));
			Page.Revision = Page.StaticTexture.Revision = 1;
			FillPage(Page, Format, 512, Mip0, Case.Bytes);
			EXPECT_EQ(appIsUsableStaticLightMap(Page.StaticTexture), UBOOL(Case.bRight));
			std::vector<std::string> Lines;
			{
				ZrLevelTest::FLevelLog Log;
				// Raw to the device: mip 0 always, mip 1 only when right.
				EXPECT_NE(Page.StaticTexture.GetRawTextureData(0), nullptr);
				EXPECT_EQ(Page.StaticTexture.GetRawTextureData(1) != nullptr, Case.bRight);
				// Asking a second time must give the same answer without a second warning: one
				// line in total is expected below.
				EXPECT_EQ(Page.StaticTexture.GetRawTextureData(1) != nullptr, Case.bRight);
				Lines = Log.Lines;
			}
			EXPECT_EQ(Lines.size(), Case.bRight ? 0u : 1u);
			// Even before the drop, the draw list refuses the texels by itself.
			EXPECT_EQ(Holds(View.Draw(Model, 1), &Page.StaticTexture), Case.bRight);
			{
				ZrLevelTest::FLevelLog Log;
				Model->DropUnusableStaticLightMaps();
				Lines = Log.Lines;
			}
			// This has to be an ASSERT, because Lines[0] is read next and must exist.
			ASSERT_EQ(Lines.size(), Case.bRight ? 0u : 1u);
			if (!Case.bRight)
			{
				EXPECT_NE(Lines[0].find("light-map pages hold precomputed texels of no usable size"),
				          std::string::npos)
				    << Lines[0];
			}
			EXPECT_EQ(Page.StaticTexture.Width, Case.bRight ? 512 : 0);
			const std::vector<FBaseTexture*> LightMaps = View.Draw(Model, 1);
			EXPECT_EQ(Holds(LightMaps, &Page.StaticTexture), Case.bRight);
			EXPECT_EQ(Holds(LightMaps, &Page), !Case.bRight);
		}
	}
}

// A loaded page's precomputed texels of no usable size or format are
// dropped with one warning; the empty ones and the usable ones stay.
TEST(BspDrawList, UnusablePrecomputedPageTexelsAreDroppedWithOneWarning)
{
	ZrActorTest::StartObjects();
	UModel* Model = MakeModel({4}, {0});
	// The last page has the right number of bytes for its size and is still dropped, so a matching
	// byte count alone is not enough. The first, with no texels at all, counts as empty and not as
	// unusable.
	const struct
	{
		INT Format;
		INT Size;
		SQWORD Bytes;
		bool bKept;
	} Pages[] = {
	    {0, 0, 0, true},
	    {TEXF_RGBA8, 512, appTextureMipBytes(TEXF_RGBA8, 512, 512), true},
	    {TEXF_RGBA8, 512, 16, false},
	    {TEXF_DXT5, 128, appTextureMipBytes(TEXF_DXT5, 128, 128), false},
	};
	for (const auto& P : Pages)
	{
		// The reference is taken anew for each page, since adding the next one may move the array.
		FLightMapTexture& Page = Model->LightMapTextures(Model->LightMapTextures.AddItem(FLightMapTexture()));
		Page.StaticTexture.Format = BYTE(P.Format);
		Page.StaticTexture.Width = Page.StaticTexture.Height = P.Size;
		Page.StaticTexture.Data[0].AddZeroed(INT(P.Bytes));
		if (P.Size)
			Page.StaticTexture.Data[1].AddZeroed(INT(appTextureMipBytes(P.Format, P.Size / 2, P.Size / 2)));
	}
	std::vector<std::string> Lines;
	{
		ZrLevelTest::FLevelLog Log;
		Model->DropUnusableStaticLightMaps();
		Lines = Log.Lines;
	}
	// Two pages are dropped, yet one line covers them both.
	EXPECT_EQ(Lines.size(), 1u);
	for (INT t = 0; t < 4; t++)
	{
		SCOPED_TRACE(t);
		const FStaticLightMapTexture& S = Model->LightMapTextures(t).StaticTexture;
		if (Pages[t].bKept)
			EXPECT_EQ(S.Width, Pages[t].Size);
		else
		{
			// A dropped page is reset to the state of an empty one: no size, format 0 and no bytes
			// in mip 0.
			EXPECT_EQ(S.Width, 0);
			EXPECT_EQ(S.Format, 0);
			EXPECT_EQ(S.Data[0].Num(), 0);
		}
	}
}
