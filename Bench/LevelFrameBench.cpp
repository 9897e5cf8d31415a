// The level view of the generated FixtureRoom (the install tree's
// Maps/FixtureRoom.krv): the visibility walk and render pass of each of its
// three starts on a render interface that ignores what it is handed; and
// the Start frame through FLevelSceneNode::Render on the OpenGL device at
// 640x480 (glFinish at the end) against a raw GL loop in this program that
// draws the same frame's triangles with the same passes and textures, both
// as the device decoded them (caught once from a frame of the device), run
// under Xvfb. And 1,000 static crates of the mesh kit drawn on the device:
// from the level's static-mesh batches against each crate drawn on its own
// from its mesh's buffers. And the room from the test HUD's portal camera:
// a 320x240 DrawPortal against the 640x480 main view of that camera. And
// the first frame of plain Korrin: the shipped main menu (KorrinMenus.q)
// over the Start view, on the device against the same frame's triangles
// and canvas tiles caught and drawn by hand.
#include "EngineBenchSupport.h"
#include "FixtureRoomLayout.h"
#include "TerrainViewLayout.h"
#include "GUIBenchSupport.h"
#include "MeshKit.h"
#include "StartMenuLayout.h"
#include "ScriptKit.h"
#include "ZrCanvasActors.h"
#include "ZrNullRenderInterface.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"
#include "ZrStaticMeshBatch.h"
#include "ZrStaticMeshRender.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

#include <SDL/SDL.h>

// A client without a window: the viewport's outer.
class ULevelFrameBenchClient : public UClient
{
	DECLARE_CLASS(ULevelFrameBenchClient, UClient, CLASS_Transient, EngineBench)
public:
	ULevelFrameBenchClient() {}
};
IMPLEMENT_CLASS(ULevelFrameBenchClient)

namespace
{
typedef UOpenGLRenderDevice GL;

// A 640x480 viewport of a windowless client, its controller viewing in the
// default mode.
UViewport* BenchViewport(APlayerController*& Controller)
{
	UObject* Transient = UObject::GetTransientPackage();
	UClient* Client = ConstructObject<UClient>(ULevelFrameBenchClient::StaticClass(), Transient);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Viewport->SizeX = 640;
	Viewport->SizeY = 480;
	Controller = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
	Controller->RendMap = RMODE_PlayerDefault;
	Controller->ShowFlags = SHOW_PlayerDefault;
	Viewport->Actor = Controller;
	for (UObject* O : std::initializer_list<UObject*>{Client, Viewport, Controller})
		O->AddToRoot();
	return Viewport;
}

/*-----------------------------------------------------------------------------
    1,000 crates, batched and one by one.
-----------------------------------------------------------------------------*/

constexpr INT BENCH_CRATES = 1000;

struct FCrateBench
{
	ULevel* Level = nullptr;
	UViewport* Viewport = nullptr;
	APlayerController* Controller = nullptr;
	// The same places twice: crates in the level's batches, and crates of
	// no batch.
	std::vector<AActor*> Batched, Own;
};

FCrateBench& CrateBench()
{
	static FCrateBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	Tried = true;
	ZrBench::StartEngineObjects();
	ZrBench::FSilentLog Silent;
	FString Error;
	UStaticMesh* Crate =
	    appMeshKitBuild(UObject::GetTransientPackage(), TEXT("BatchBenchCrate"), appMeshKitCrate(), 2, Error);
	if (!Crate)
		return B;
	Crate->AddToRoot();
	ULevel* Level = ZrBench::NewRootedLevel(TEXT("CrateBatchBench"));
	Level->Model = ConstructObject<UModel>(UModel::StaticClass(), Level->GetOuter());
	UEngine* Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
	Engine->UseStaticMeshBatching = 1;
	Engine->VideoMemorySize = 0;
	Level->Engine = Engine;
	// 40 rows of 25 ahead of the eye, 80 units apart.
	auto Place = [&](INT i)
	{
		AActor* A = ConstructObject<AActor>(AActor::StaticClass(), Level->GetOuter());
		A->DrawType = DT_StaticMesh;
		A->StaticMesh = Crate;
		A->bStatic = 1;
		A->bUnlit = 1;
		A->DrawScale = 1.f;
		A->DrawScale3D = FVector(1, 1, 1);
		A->XLevel = Level;
		A->Location = FVector(300.f + 80.f * FLOAT(i / 25), -960.f + 80.f * FLOAT(i % 25), 0.f);
		A->ClearRenderData();
		A->GetActorRenderData();
		return A;
	};
	for (INT i = 0; i < BENCH_CRATES; i++)
	{
		AActor* A = Place(i);
		Level->Actors.AddItem(A);
		B.Batched.push_back(A);
		B.Own.push_back(Place(i));
	}
	Level->BuildRenderData();
	for (AActor* A : B.Batched)
		if (A->SectionBatchSlots.Num() != Crate->Sections.Num())
			return B;
	B.Viewport = BenchViewport(B.Controller);
	B.Controller->XLevel = Level;
	B.Level = Level;
	return B;
}

// Draws the crates of one set as the eye above the field sees them.
template <typename DrawT> void DrawCrateFrame(benchmark::State& State, DrawT&& Draw)
{
	FCrateBench& B = CrateBench();
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(1);
	if (!B.Level)
	{
		State.SkipWithError("the crates were not batched");
		return;
	}
	if (!Device)
	{
		State.SkipWithError("no display (set DISPLAY, e.g. under Xvfb)");
		return;
	}
	B.Viewport->RenDev = Device;
	FCameraSceneNode Node(B.Viewport, &B.Viewport->BackBufferTarget, B.Controller, FVector(-400, 0, 900),
	                      FRotator(-8192, 0, 0), 90.f);
	for (auto _ : State)
	{
		FRenderInterface* RI = Device->Lock(B.Viewport, nullptr, nullptr);
		RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.f, 1, 0);
		RI->SetTransform(TT_WorldToCamera, Node.WorldToView);
		RI->SetTransform(TT_CameraToScreen, Node.ViewToScreen);
		{
			FMemStackMark Mark(GSceneMem);
			Draw(B, Node, RI);
		}
		Device->Unlock(RI);
		GL::glFinish();
	}
	State.counters["crates/s"] =
	    benchmark::Counter(FLOAT(State.iterations()) * FLOAT(BENCH_CRATES), benchmark::Counter::kIsRate);
}

void BM_CratesFromTheLevelsBatches(benchmark::State& State)
{
	DrawCrateFrame(State,
	               [](FCrateBench& B, FLevelSceneNode& Node, FRenderInterface* RI)
	               {
		               FStaticMeshBatchList* List = FStaticMeshBatchList::Create(B.Level);
		               for (AActor* A : B.Batched)
			               RenderBatchedStaticMesh(A, List);
		               List->Render(&Node, RI);
	               });
	State.counters["batches"] = FLOAT(CrateBench().Level ? CrateBench().Level->MeshBatches.Num() : 0);
}
BENCHMARK(BM_CratesFromTheLevelsBatches)->Unit(benchmark::kMillisecond);

void BM_CratesEachFromItsOwnBuffers(benchmark::State& State)
{
	DrawCrateFrame(State,
	               [](FCrateBench& B, FLevelSceneNode& Node, FRenderInterface* RI)
	               {
		               for (AActor* A : B.Own)
			               RenderStaticMesh(A->ActorRenderData, &Node, nullptr, nullptr, RI);
	               });
}
BENCHMARK(BM_CratesEachFromItsOwnBuffers)->Unit(benchmark::kMillisecond);
} // namespace

#ifdef ZR_GAME_DIR
namespace
{

struct FRoomBench
{
	ULevel* Level = nullptr;
	UViewport* Viewport = nullptr;
	APlayerController* Controller = nullptr;
	// The start whose frame the device and the raw loop draw.
	FFixtureRoomPlace Eye = GFixtureRoomStarts[0];
};

// The GUI's and the game natives' classes, registered before Engine.q
// loads (the start menu's frame needs them; registered after the package,
// its script classes of those names would clash); false when the packages
// were loaded without them.
bool StartMenuClasses()
{
	static bool Registered = false, Tried = false;
	if (Tried)
		return Registered;
	Tried = true;
	ZrBench::StartEngineObjects();
	// A module is ready when its classes are registered, or when the
	// package holding them has no script class of the name yet.
	auto Ready = [](const FNativePackageInfo& Info, const TCHAR* Package, const TCHAR* Class)
	{
		bool bAll = true;
		for (INT i = 0; i < Info.NumClasses; i++)
			bAll = bAll && *Info.Classes[i].Slot;
		UPackage* P = FindObject<UPackage>(nullptr, Package);
		return bAll || !P || !FindObject<UClass>(P, Class);
	};
	if (!Ready(appGameNativesPackageInfo(), TEXT("Engine"), TEXT("CacheManager")) ||
	    !Ready(appGameInterfacePackageInfo(), TEXT("RIraradede"), TEXT("GUIController")))
		return false;
	RegisterGameInterfaceClasses();
	RegisterGameNativesClasses();
	Registered = true;
	return true;
}

// The map loaded with what it imports, and a viewport whose controller
// stands in it; no level when the install tree's packages did not load.
FRoomBench& RoomBench()
{
	static FRoomBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	Tried = true;
	StartMenuClasses();
	ULevel* Level = ZrBench::LoadFixtureRoom();
	if (!Level)
		return B;
	B.Viewport = BenchViewport(B.Controller);
	B.Controller->XLevel = Level;
	B.Level = Level;
	return B;
}

// Renders the level as the start Start sees it.
void DrawStart(FRoomBench& B, const FFixtureRoomPlace& Start, FRenderInterface* RI, UBOOL bWholeNode)
{
	B.Viewport->NextStencilBit = 1;
	FCameraSceneNode Node(B.Viewport, &B.Viewport->BackBufferTarget, B.Controller, FVector(Start.X, Start.Y, Start.Z),
	                      FRotator(0, Start.Yaw, 0), FIXROOM_VIEW_FOV);
	if (bWholeNode)
		Node.Render(RI);
	else
		RenderLevel(&Node, RI);
}

void BM_FixtureRoomVisibilityAndPass(benchmark::State& State)
{
	FRoomBench& B = RoomBench();
	if (!B.Level)
	{
		State.SkipWithError("FixtureRoom did not load");
		return;
	}
	const FFixtureRoomPlace& Start = GFixtureRoomStarts[State.range(0)];
	FIgnoringRenderInterface RI;
	for (auto _ : State)
		DrawStart(B, Start, &RI, 0);
	std::string Label;
	for (const TCHAR* C = Start.Tag; *C; C++)
		Label += char(*C);
	State.SetLabel(Label);
}
BENCHMARK(BM_FixtureRoomVisibilityAndPass)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

/*-----------------------------------------------------------------------------
    The Start frame on the device, and the same frame by hand.
-----------------------------------------------------------------------------*/

// One caught draw: its matrices, its vertices (position, colour, eight UV
// pairs), its 16-bit triangle indices and the device's decoded passes.
struct FCaughtDraw
{
	FMatrix Projection, ModelView;
	GLenum Mode = GL_TRIANGLES;
	std::vector<FLOAT> Positions;
	std::vector<DWORD> Colors;
	std::vector<FLOAT> UVs[8];
	std::vector<_WORD> Indices;
	std::vector<FOpenGLMaterialState> Passes;
	GLuint Buffer = 0, IndexBuffer = 0;
	size_t ColorOffset = 0, UVOffset[8] = {};
	// The face culling the device drew with.
	GLboolean Cull = GL_FALSE;
	GLint CullFace = GL_BACK, FrontFace = GL_CCW;
	// A clear between draws (a child view's depth clear): no triangles.
	UBOOL bClearDepth = 0;
};

// Passes everything to the device's render interface and keeps a copy of
// each triangle draw as the device sees it (canvas quads are not caught:
// the view draws none of its own).
class FCatchingInterface : public ZrBench::FForwardingRenderInterface
{
public:
	FOpenGLRenderInterface* Device;
	std::vector<FCaughtDraw> Draws;

	explicit FCatchingInterface(FRenderInterface* InReal)
	    : FForwardingRenderInterface(InReal), Device(static_cast<FOpenGLRenderInterface*>(InReal))
	{
		Stack.emplace_back();
	}
	void PushState() override
	{
		Real->PushState();
		Stack.push_back(Stack.back());
	}
	void PopState() override
	{
		Real->PopState();
		if (Stack.size() > 1)
			Stack.pop_back();
	}
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override
	{
		Real->Clear(UseColor, Color, UseDepth, Depth, UseStencil, Stencil);
		if (UseDepth)
		{
			Draws.emplace_back();
			Draws.back().bClearDepth = 1;
		}
	}
	void SetTransform(ETransformType Type, const FMatrix& M) override
	{
		Real->SetTransform(Type, M);
		Stack.back().Transforms[INT(Type) & 3] = M;
	}
	INT SetVertexStreams(EVertexShader Shader, FVertexStream** Streams, INT NumStreams) override
	{
		FState& S = Stack.back();
		S.Streams.assign(Streams, Streams + std::max(NumStreams, 0));
		S.StreamFirst = 0;
		return Real->SetVertexStreams(Shader, Streams, NumStreams);
	}
	INT SetDynamicStream(EVertexShader Shader, FVertexStream* Stream) override
	{
		FState& S = Stack.back();
		S.Streams.assign(1, Stream);
		S.StreamFirst = Real->SetDynamicStream(Shader, Stream);
		return S.StreamFirst;
	}
	INT SetIndexBuffer(FIndexBuffer* Buffer, INT BaseVertexIndex) override
	{
		FState& S = Stack.back();
		S.Indices = Buffer;
		S.IndexFirst = 0;
		S.BaseVertexIndex = BaseVertexIndex;
		return Real->SetIndexBuffer(Buffer, BaseVertexIndex);
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT BaseVertexIndex) override
	{
		FState& S = Stack.back();
		S.Indices = Buffer;
		S.BaseVertexIndex = BaseVertexIndex;
		S.IndexFirst = Real->SetDynamicIndexBuffer(Buffer, BaseVertexIndex);
		return S.IndexFirst;
	}
	void DrawPrimitive(EPrimitiveType Type, INT FirstIndex, INT NumPrimitives, INT MinIndex, INT MaxIndex) override
	{
		Real->DrawPrimitive(Type, FirstIndex, NumPrimitives, MinIndex, MaxIndex);
		if (Type != PT_TriangleList && Type != PT_TriangleStrip && Type != PT_TriangleFan)
			return;
		const size_t Before = Draws.size();
		Catch(Type, FirstIndex, NumPrimitives);
		if (Draws.size() == Before)
			return;
		FCaughtDraw& D = Draws.back();
		D.Cull = GL::glIsEnabled(GL_CULL_FACE);
		GL::glGetIntegerv(GL_CULL_FACE_MODE, &D.CullFace);
		GL::glGetIntegerv(GL_FRONT_FACE, &D.FrontFace);
	}

private:
	struct FState
	{
		FMatrix Transforms[4] = {FMatrix::Identity, FMatrix::Identity, FMatrix::Identity, FMatrix::Identity};
		std::vector<FVertexStream*> Streams;
		INT StreamFirst = 0;
		FIndexBuffer* Indices = nullptr;
		INT IndexFirst = 0, BaseVertexIndex = 0;
	};
	std::vector<FState> Stack;

	void Catch(EPrimitiveType Type, INT FirstIndex, INT NumPrimitives)
	{
		const FState& S = Stack.back();
		if (S.Streams.empty() || NumPrimitives <= 0)
			return;
		FCaughtDraw D;
		D.Mode = Type == PT_TriangleStrip ? GL_TRIANGLE_STRIP : Type == PT_TriangleFan ? GL_TRIANGLE_FAN : GL_TRIANGLES;
		const INT Elements = Type == PT_TriangleList ? NumPrimitives * 3 : NumPrimitives + 2;
		D.Projection = S.Transforms[TT_CameraToScreen];
		D.ModelView = S.Transforms[TT_LocalToWorld] * S.Transforms[TT_WorldToCamera];
		for (INT p = 0; p < Device->CurrentState->NumMaterialStates; p++)
			D.Passes.push_back(*Device->CurrentState->MaterialStates[p]);
		// The source vertex of each element, in the streams' own numbering.
		std::vector<INT> Sources;
		if (S.Indices)
		{
			std::vector<_WORD> All(size_t(std::max(S.Indices->GetSize(), 0) / 2));
			S.Indices->GetContents(All.data());
			for (INT i = 0; i < Elements; i++)
			{
				const INT At = FirstIndex - S.IndexFirst + i;
				if (At < 0 || At >= INT(All.size()))
					return;
				Sources.push_back(S.BaseVertexIndex + All[size_t(At)] - S.StreamFirst);
			}
		}
		else
			for (INT i = 0; i < Elements; i++)
				Sources.push_back(FirstIndex - S.StreamFirst + i);
		// Each stream's bytes and where its components lie.
		struct FRead
		{
			std::vector<BYTE> Bytes;
			INT Stride = 0, Position = -1, Color = -1, UV[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
		};
		std::vector<FRead> Reads(S.Streams.size());
		for (size_t s = 0; s < S.Streams.size(); s++)
		{
			FRead& R = Reads[s];
			R.Bytes.resize(size_t(std::max(S.Streams[s]->GetSize(), 0)));
			S.Streams[s]->GetStreamData(R.Bytes.data());
			R.Stride = S.Streams[s]->GetStride();
			FVertexComponent C[MAX_VERTEX_COMPONENTS];
			const INT N = S.Streams[s]->GetComponents(C);
			INT Offset = 0;
			for (INT c = 0; c < N; c++)
			{
				if (C[c].Function == FVF_Position)
					R.Position = Offset;
				else if (C[c].Function == FVF_Diffuse && C[c].Type == CT_Color)
					R.Color = Offset;
				else if (C[c].Function >= FVF_TexCoord0 && C[c].Function <= FVF_TexCoord7 && C[c].Type != CT_Color)
					R.UV[C[c].Function - FVF_TexCoord0] = Offset;
				Offset += appComponentSize(C[c].Type);
			}
		}
		std::map<INT, _WORD> Packed;
		for (INT Source : Sources)
		{
			auto Found = Packed.find(Source);
			if (Found == Packed.end())
			{
				const _WORD Index = _WORD(Packed.size());
				Packed[Source] = Index;
				D.Indices.push_back(Index);
				FLOAT Position[3] = {0, 0, 0}, UV[8][2] = {};
				DWORD Color = 0xFFFFFFFFu;
				for (const FRead& R : Reads)
				{
					const size_t At = size_t(Source) * size_t(R.Stride);
					if (Source < 0 || At + size_t(R.Stride) > R.Bytes.size())
						continue;
					if (R.Position >= 0)
						appMemcpy(Position, &R.Bytes[At + size_t(R.Position)], sizeof(Position));
					if (R.Color >= 0)
						appMemcpy(&Color, &R.Bytes[At + size_t(R.Color)], sizeof(Color));
					for (INT u = 0; u < 8; u++)
						if (R.UV[u] >= 0)
							appMemcpy(UV[u], &R.Bytes[At + size_t(R.UV[u])], sizeof(UV[u]));
				}
				D.Positions.insert(D.Positions.end(), Position, Position + 3);
				D.Colors.push_back(Color);
				for (INT u = 0; u < 8; u++)
					D.UVs[u].insert(D.UVs[u].end(), UV[u], UV[u] + 2);
			}
			else
				D.Indices.push_back(Found->second);
		}
		Draws.push_back(std::move(D));
	}
};

// The screen's pixels as the last frame left them.
std::vector<DWORD> ReadFrame()
{
	std::vector<DWORD> Pixels(640 * 480);
	GL::glReadPixels(0, 0, 640, 480, GL_BGRA, GL_UNSIGNED_BYTE, Pixels.data());
	return Pixels;
}

// The device's Start frame as the catch drew it.
std::vector<DWORD>& DeviceStartPixels()
{
	static std::vector<DWORD> Pixels;
	return Pixels;
}

// The Start frame caught from the device afresh, its arrays in buffer
// objects (the passes name the device's cached textures, which other
// frames may have let go since an earlier catch).
std::vector<FCaughtDraw>& CaughtStartFrame(UOpenGLRenderDevice* Device, FRoomBench& B,
                                           const std::function<void(FRenderInterface*)>& Over = {})
{
	static std::vector<FCaughtDraw> Draws;
	for (FCaughtDraw& D : Draws)
		for (GLuint* Name : {&D.Buffer, &D.IndexBuffer})
			if (*Name)
				GL::glDeleteBuffersARB(1, Name);
	Draws.clear();
	FRenderInterface* RI = Device->Lock(B.Viewport, nullptr, nullptr);
	FCatchingInterface Catcher(RI);
	Catcher.Clear(1, FColor(0, 0, 0, 255), 1, 1.f, 1, 0);
	DrawStart(B, B.Eye, &Catcher, 1);
	if (Over)
		Over(&Catcher);
	Device->Unlock(RI);
	DeviceStartPixels() = ReadFrame();
	Draws = std::move(Catcher.Draws);
	for (FCaughtDraw& D : Draws)
	{
		if (D.bClearDepth)
			continue;
		const size_t Count = D.Colors.size();
		std::vector<BYTE> Bytes(Count * (12 + 4 + 8 * 8));
		appMemcpy(Bytes.data(), D.Positions.data(), Count * 12);
		D.ColorOffset = Count * 12;
		appMemcpy(Bytes.data() + D.ColorOffset, D.Colors.data(), Count * 4);
		for (INT u = 0; u < 8; u++)
		{
			D.UVOffset[u] = Count * (16 + 8 * size_t(u));
			appMemcpy(Bytes.data() + D.UVOffset[u], D.UVs[u].data(), Count * 8);
		}
		GL::glGenBuffersARB(1, &D.Buffer);
		GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, D.Buffer);
		GL::glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(Bytes.size()), Bytes.data(), GL_STATIC_DRAW_ARB);
		GL::glGenBuffersARB(1, &D.IndexBuffer);
		GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, D.IndexBuffer);
		GL::glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(D.Indices.size() * 2), D.Indices.data(),
		                    GL_STATIC_DRAW_ARB);
	}
	GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
	GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
	return Draws;
}

UOpenGLRenderDevice* FrameDevice(benchmark::State& State, FRoomBench& B)
{
	if (!B.Level)
	{
		State.SkipWithError("FixtureRoom did not load");
		return nullptr;
	}
	UOpenGLRenderDevice* Device = ZrBench::GLDevice(1);
	if (!Device || !GL::SUPPORTS_GL_ARB_vertex_buffer_object)
	{
		State.SkipWithError("no display with buffer objects (set DISPLAY, e.g. under Xvfb)");
		return nullptr;
	}
	// The room's frames lock the device with the bench's viewport (the
	// hooks still answer for the window): the room's scripted texture asks
	// the locked viewport for its device and frame.
	B.Viewport->RenDev = Device;
	return Device;
}

// Frames of the room on the device, each cleared, drawn by Draw(RI) and
// finished; the first frames upload the level and compile the driver's
// shaders, untimed, and one more counts the frame's samples.
template <typename DrawT>
void TimeRoomFrames(benchmark::State& State, UOpenGLRenderDevice* Device, FRoomBench& B, DrawT&& Draw)
{
	auto Frame = [&]()
	{
		FRenderInterface* RI = Device->Lock(B.Viewport, nullptr, nullptr);
		RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.f, 1, 0);
		Draw(RI);
		Device->Unlock(RI);
		GL::glFinish();
	};
	for (INT i = 0; i < 3; i++)
		Frame();
	State.counters["samples"] = ZrBench::FrameSamples(Frame);
	for (auto _ : State)
		Frame();
}

void BM_FixtureRoomStartFrameDevice(benchmark::State& State)
{
	FRoomBench& B = RoomBench();
	UOpenGLRenderDevice* Device = FrameDevice(State, B);
	if (!Device)
		return;
	ZrBench::FSilentLog Silent;
	TimeRoomFrames(State, Device, B, [&](FRenderInterface* RI) { DrawStart(B, GFixtureRoomStarts[0], RI, 1); });
	State.counters["draws"] = FLOAT(CaughtStartFrame(Device, B).size());
}
BENCHMARK(BM_FixtureRoomStartFrameDevice)->Unit(benchmark::kMicrosecond);

// The room from the HUD's portal camera: a 320x240 DrawPortal (the canvas
// native, its parameters read from script code as a HUD passes them: the
// black tile, the state pushed and popped, the view in the top-right
// quarter) against the main view of the same camera, 640x480 through
// FLevelSceneNode::Render.
void PortalCameraFrame(benchmark::State& State, UBOOL bPortal)
{
	FRoomBench& B = RoomBench();
	UOpenGLRenderDevice* Device = FrameDevice(State, B);
	if (!Device)
		return;
	ZrBench::FSilentLog Silent;
	const FFixtureRoomPlace& Cam = FIXROOM_PORTAL_CAMERA;
	static UCanvas* Canvas = nullptr;
	static UFunction* Parms = nullptr;
	if (!Canvas)
	{
		Canvas = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
		Canvas->AddToRoot();
		FScriptAssembler A;
		A.IntConst(320).IntZero().IntConst(320).IntConst(240).ObjectConst(B.Controller);
		A.VectorConst(Cam.X, Cam.Y, Cam.Z).RotationConst(0, Cam.Yaw, 0).Nothing().Nothing().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		Parms = ConstructObject<UFunction>(UFunction::StaticClass(), UCanvas::StaticClass());
		Parms->AddToRoot();
		A.Finish(Parms);
	}
	Canvas->Viewport = B.Viewport;
	TimeRoomFrames(State, Device, B,
	               [&](FRenderInterface* RI)
	               {
		               B.Viewport->NextStencilBit = 1;
		               B.Viewport->FrameInterface = RI;
		               if (bPortal)
		               {
			               FFrame Stack(Canvas, Parms, 0, nullptr);
			               appCanvasExecDrawPortal(Canvas, Stack, nullptr);
		               }
		               else
			               DrawStart(B, Cam, RI, 1);
		               B.Viewport->FrameInterface = nullptr;
	               });
}

void BM_FixtureRoomPortal320x240(benchmark::State& State)
{
	PortalCameraFrame(State, 1);
}
BENCHMARK(BM_FixtureRoomPortal320x240)->Unit(benchmark::kMicrosecond);

void BM_FixtureRoomPortalCameraMainView(benchmark::State& State)
{
	PortalCameraFrame(State, 0);
}
BENCHMARK(BM_FixtureRoomPortalCameraMainView)->Unit(benchmark::kMicrosecond);

// The caught frame by hand: per draw its matrices, arrays and indices from
// buffer objects, and per pass the blending, depth and texture stages the
// device decoded.
// The caught frame by hand, as a function of its own: its state is set
// afresh, and what it changes is left changed.
std::function<void()> RawFrameOf(UOpenGLRenderDevice* Device, const std::vector<FCaughtDraw>& Draws)
{
	static const GLenum Names[16] = {GL_COMBINE_RGB_ARB,    GL_COMBINE_ALPHA_ARB,  GL_RGB_SCALE_ARB,
	                                 GL_ALPHA_SCALE,        GL_SOURCE0_RGB_ARB,    GL_SOURCE1_RGB_ARB,
	                                 GL_SOURCE2_RGB_ARB,    GL_SOURCE0_ALPHA_ARB,  GL_SOURCE1_ALPHA_ARB,
	                                 GL_SOURCE2_ALPHA_ARB,  GL_OPERAND0_RGB_ARB,   GL_OPERAND1_RGB_ARB,
	                                 GL_OPERAND2_RGB_ARB,   GL_OPERAND0_ALPHA_ARB, GL_OPERAND1_ALPHA_ARB,
	                                 GL_OPERAND2_ALPHA_ARB};
	return [Device, &Draws]()
	{
		// Nothing of the device's state is relied on: among others, the
		// unlocked device leaves an empty scissor box, which would clip
		// the whole frame away.
		GL::glViewport(0, 0, 640, 480);
		GL::glDisable(GL_SCISSOR_TEST);
		GL::glDisable(GL_STENCIL_TEST);
		GL::glDisable(GL_FOG);
		GL::glDisable(GL_POLYGON_OFFSET_FILL);
		GL::glMatrixMode(GL_TEXTURE);
		for (INT s = 0; s < Device->NumTextureUnits; s++)
		{
			GL::glActiveTextureARB(GL_TEXTURE0_ARB + s);
			GL::glLoadIdentity();
			for (GLenum Gen : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
				GL::glDisable(Gen);
			GL::glDisable(GL_TEXTURE_CUBE_MAP_ARB);
		}
		GL::glDepthMask(GL_TRUE);
		GL::glClearColor(0.f, 0.f, 0.f, 1.f);
		GL::glClearDepth(1.0);
		GL::glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
		GL::glEnable(GL_DEPTH_TEST);
		GL::glDepthFunc(GL_LEQUAL);
		GL::glDisable(GL_CULL_FACE);
		GL::glDisable(GL_LIGHTING);
		GL::glEnableClientState(GL_VERTEX_ARRAY);
		GL::glEnableClientState(GL_COLOR_ARRAY);
		for (const FCaughtDraw& D : Draws)
		{
			if (D.bClearDepth)
			{
				GL::glDepthMask(GL_TRUE);
				GL::glClear(GL_DEPTH_BUFFER_BIT);
				continue;
			}
			if (D.Cull)
			{
				GL::glEnable(GL_CULL_FACE);
				GL::glCullFace(D.CullFace);
			}
			else
				GL::glDisable(GL_CULL_FACE);
			GL::glFrontFace(D.FrontFace);
			GL::glMatrixMode(GL_PROJECTION);
			GL::glLoadMatrixf(&D.Projection.M[0][0]);
			GL::glMatrixMode(GL_MODELVIEW);
			GL::glLoadMatrixf(&D.ModelView.M[0][0]);
			GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, D.Buffer);
			GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, D.IndexBuffer);
			GL::glVertexPointer(3, GL_FLOAT, 0, nullptr);
			GL::glColorPointer(4, GL_UNSIGNED_BYTE, 0, reinterpret_cast<const void*>(D.ColorOffset));
			for (const FOpenGLMaterialState& Pass : D.Passes)
			{
				const UBOOL bBlend = Pass.SrcBlend != GL_ONE || Pass.DstBlend != GL_ZERO;
				if (bBlend)
				{
					GL::glEnable(GL_BLEND);
					GL::glBlendFunc(Pass.SrcBlend, Pass.DstBlend);
				}
				else
					GL::glDisable(GL_BLEND);
				GL::glDepthMask(Pass.ZWrite ? GL_TRUE : GL_FALSE);
				if (Pass.ZTest)
					GL::glEnable(GL_DEPTH_TEST);
				else
					GL::glDisable(GL_DEPTH_TEST);
				if (Pass.AlphaTest)
				{
					GL::glEnable(GL_ALPHA_TEST);
					GL::glAlphaFunc(GL_GREATER, Pass.AlphaRef / 255.f);
				}
				else
					GL::glDisable(GL_ALPHA_TEST);
				for (INT s = 0; s < Device->NumTextureUnits; s++)
				{
					GL::glActiveTextureARB(GL_TEXTURE0_ARB + s);
					GL::glClientActiveTextureARB(GL_TEXTURE0_ARB + s);
					if (s >= Pass.StagesUsed)
					{
						GL::glDisable(GL_TEXTURE_2D);
						GL::glDisableClientState(GL_TEXTURE_COORD_ARRAY);
						continue;
					}
					const FOpenGLMaterialStateStage& St = Pass.Stages[s];
					GL::glEnable(GL_TEXTURE_2D);
					GL::glBindTexture(GL_TEXTURE_2D, St.Texture ? St.Texture->TextureName : 0);
					GL::glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
					const GLint Values[16] = {St.ColorOp,       St.AlphaOp,       GLint(St.ColorScale),
					                          GLint(St.AlphaScale), St.ColorSource0, St.ColorSource1,
					                          St.ColorSource2,  St.AlphaSource0,  St.AlphaSource1,
					                          St.AlphaSource2,  St.ColorOperand0, St.ColorOperand1,
					                          St.ColorOperand2, St.AlphaOperand0, St.AlphaOperand1,
					                          St.AlphaOperand2};
					for (INT v = 0; v < 16; v++)
						GL::glTexEnvi(GL_TEXTURE_ENV, Names[v], Values[v]);
					const FColor& K = Pass.ConstantColor;
					const GLfloat Constant[4] = {K.R / 255.f, K.G / 255.f, K.B / 255.f, K.A / 255.f};
					GL::glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, Constant);
					const INT UV = St.TexCoordIndex >= 0 && St.TexCoordIndex < 8 ? St.TexCoordIndex : 0;
					GL::glEnableClientState(GL_TEXTURE_COORD_ARRAY);
					GL::glTexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(D.UVOffset[UV]));
				}
				GL::glDrawElements(D.Mode, GLsizei(D.Indices.size()), GL_UNSIGNED_SHORT, nullptr);
			}
		}
		GL::glActiveTextureARB(GL_TEXTURE0_ARB);
		GL::glClientActiveTextureARB(GL_TEXTURE0_ARB);
		GL::glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
		GL::glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
		GL::glFinish();
	};
}

void RawStartFrame(benchmark::State& State, FRoomBench& B, const std::function<void(FRenderInterface*)>& Over = {})
{
	UOpenGLRenderDevice* Device = FrameDevice(State, B);
	if (!Device)
		return;
	std::vector<FCaughtDraw>& Draws = CaughtStartFrame(Device, B, Over);
	INT Triangles = 0;
	for (const FCaughtDraw& D : Draws)
		Triangles += INT(D.Indices.size() / 3);
	const std::function<void()> Frame = RawFrameOf(Device, Draws);
	// The device keeps its context's state as it left it (blending and
	// depth bias stay on, combiner values it sent are not sent again): the
	// hand loop's changes are undone after its frames.
	GL::glPushAttrib(GL_ALL_ATTRIB_BITS);
	GL::glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
	// The first frames compile the driver's shaders.
	for (INT i = 0; i < 3; i++)
		Frame();
	const double Samples = ZrBench::FrameSamples(Frame);
	// Lit draws (the lit crate, the panes) are drawn here with their
	// vertex colours, unlit: their pixels differ, their samples do not.
	const std::vector<DWORD> Pixels = ReadFrame();
	INT Apart = 0;
	for (size_t i = 0; i < Pixels.size(); i++)
		Apart += i >= DeviceStartPixels().size() || ((Pixels[i] ^ DeviceStartPixels()[i]) & 0xFFFFFF) != 0;
	for (auto _ : State)
		Frame();
	GL::glPopClientAttrib();
	GL::glPopAttrib();
	Device->ResetTextureUnitStates();
	State.counters["draws"] = FLOAT(Draws.size());
	State.counters["triangles"] = FLOAT(Triangles);
	State.counters["samples"] = Samples;
	State.counters["pixels apart"] = FLOAT(Apart);
}

void BM_FixtureRoomStartFrameRawGL(benchmark::State& State)
{
	RawStartFrame(State, RoomBench());
}
BENCHMARK(BM_FixtureRoomStartFrameRawGL)->Unit(benchmark::kMicrosecond);

/*-----------------------------------------------------------------------------
    The TerrainView frame: its terrain passes, decorations and decal on the
    device, and the same frame by hand.
-----------------------------------------------------------------------------*/

FRoomBench& TerrainBench()
{
	static FRoomBench B;
	static bool Tried = false;
	if (Tried)
		return B;
	Tried = true;
	StartMenuClasses();
	if (!ZrBench::LoadFixtureRoom())
		return B;
	ZrBench::FSilentLog Silent;
	UObject* Pkg = UObject::LoadPackage(nullptr, *(FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/TerrainView.krv")), LF_NoWarning);
	ULevel* Level = Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
	if (!Level)
		return B;
	Level->Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
	Level->AddToRoot();
	B.Viewport = BenchViewport(B.Controller);
	B.Controller->XLevel = Level;
	B.Level = Level;
	B.Eye = FFixtureRoomPlace{TEXT("Start"), TERRAINVIEW_START_X, TERRAINVIEW_START_Y, TERRAINVIEW_START_Z,
	                          TERRAINVIEW_START_YAW};
	// The client settings that draw decorations and projections.
	if (UClient* Client = Cast<UClient>(B.Viewport->GetOuter()))
		Client->DecoLayers = Client->Decals = Client->Projectors = 1;
	return B;
}

void BM_TerrainViewFrameDevice(benchmark::State& State)
{
	FRoomBench& B = TerrainBench();
	UOpenGLRenderDevice* Device = FrameDevice(State, B);
	if (!Device)
		return;
	ZrBench::FSilentLog Silent;
	TimeRoomFrames(State, Device, B, [&](FRenderInterface* RI) { DrawStart(B, B.Eye, RI, 1); });
	State.counters["draws"] = FLOAT(CaughtStartFrame(Device, B).size());
}
BENCHMARK(BM_TerrainViewFrameDevice)->Unit(benchmark::kMicrosecond);

void BM_TerrainViewFrameRawGL(benchmark::State& State)
{
	RawStartFrame(State, TerrainBench());
}
BENCHMARK(BM_TerrainViewFrameRawGL)->Unit(benchmark::kMicrosecond);

/*-----------------------------------------------------------------------------
    The first frame of plain Korrin: the start menu over the room's Start
    view, on the device, and the same triangles and tiles by hand.
-----------------------------------------------------------------------------*/

// The shipped start menus' controller (KorrinMenus.MenuController) with its
// main menu open, owned by the room bench's viewport, and the canvas the
// menus draw on; no controller when the package did not load.
struct FStartMenuBench
{
	UGUIController* Controller = nullptr;
	UCanvas* Canvas = nullptr;
};

// The controller's OpenMenu(MenuClass, Param1, Param2).
struct FStartMenuOpenParms
{
	FString MenuClass, Param1, Param2;
	UBOOL ReturnValue = 0;
};

FStartMenuBench& StartMenuBench()
{
	static FStartMenuBench M;
	static bool Tried = false;
	if (Tried)
		return M;
	Tried = true;
	FRoomBench& B = RoomBench();
	if (!B.Level || !StartMenuClasses())
		return M;
	ZrBench::FSilentLog Silent;
	GIsScriptable = 1;
	GInitRunaway();
	if (ENGINE_CloseMenu == NAME_None)
		appInitEngineNames();
	for (const TCHAR* Package : {TEXT("VAzar"), TEXT("RIraradede"), TEXT("KorrinMenus")})
		if (!UObject::LoadPackage(nullptr, Package, LF_NoWarning))
			return M;
	UClass* Class = UObject::StaticLoadClass(UGUIController::StaticClass(), nullptr, TEXT("KorrinMenus.MenuController"),
	                                nullptr, LF_NoWarning | LF_Quiet, nullptr);
	if (!Class)
		return M;
	UObject* Transient = UObject::GetTransientPackage();
	UClient* Client = Cast<UClient>(B.Viewport->GetOuter());
	if (Client && Client->Viewports.FindItemIndex(B.Viewport) == INDEX_NONE)
		Client->Viewports.AddItem(B.Viewport);
	UInteractionMaster* Master = ConstructObject<UInteractionMaster>(UInteractionMaster::StaticClass(), Transient);
	Master->Client = Client;
	Master->AddToRoot();
	UGUIController* C = static_cast<UGUIController*>(UObject::StaticConstructObject(Class, Transient));
	C->AddToRoot();
	C->OwnerViewport = B.Viewport;
	C->OwnerMaster = Master;
	C->ResX = 640;
	C->ResY = 480;
	B.Viewport->GUIController = C;
	Master->MenuController = C;
	appSendActorEvent(C, ENGINE_InitializeController, nullptr, 0);
	UFunction* OpenMenu = C->FindFunction(ENGINE_OpenMenu);
	if (!OpenMenu || OpenMenu->ParmsSize > INT(sizeof(FStartMenuOpenParms)))
		return M;
	FStartMenuOpenParms Parms;
	Parms.MenuClass = TEXT("KorrinMenus.MainMenu");
	Parms.Param2 = TEXT("MatchingViewport");
	C->ProcessEvent(OpenMenu, &Parms);
	if (!Parms.ReturnValue || !C->ActivePage)
		return M;
	// The pointer parked top-left, as a fresh start draws it.
	C->MouseX = C->MouseY = 0.f;
	M.Canvas = ZrBench::NewGUICanvas();
	M.Canvas->Viewport = B.Viewport;
	M.Controller = C;
	return M;
}

// Both render passes of the menus on the canvas over what RI drew.
void DrawStartMenu(FStartMenuBench& M, FRenderInterface* RI)
{
	M.Canvas->Batcher->RenderInterface = RI;
	M.Controller->NativePreRender(M.Canvas);
	M.Controller->NativePostRender(M.Canvas);
	M.Canvas->Batcher->Flush();
	M.Canvas->Batcher->RenderInterface = nullptr;
}

// The room's device for a benchmark of the menus over it; none (the
// benchmark skipped) without a device or when the menus did not open.
UOpenGLRenderDevice* StartMenuDevice(benchmark::State& State, FRoomBench& B, const FStartMenuBench& M)
{
	UOpenGLRenderDevice* Device = FrameDevice(State, B);
	if (Device && !M.Controller)
	{
		State.SkipWithError("the start menus did not open");
		return nullptr;
	}
	return Device;
}

void BM_StartMenuOverFixtureRoomDevice(benchmark::State& State)
{
	FRoomBench& B = RoomBench();
	FStartMenuBench& M = StartMenuBench();
	UOpenGLRenderDevice* Device = StartMenuDevice(State, B, M);
	if (!Device)
		return;
	ZrBench::FSilentLog Silent;
	TimeRoomFrames(State, Device, B,
	               [&](FRenderInterface* RI)
	               {
		               DrawStart(B, GFixtureRoomStarts[0], RI, 1);
		               DrawStartMenu(M, RI);
	               });
	State.counters["draws"] =
	    FLOAT(CaughtStartFrame(Device, B, [&](FRenderInterface* RI) { DrawStartMenu(M, RI); }).size());
	// The buttons drawn: pixels of their resting colour.
	INT Resting = 0;
	const unsigned char* RGB = StartMenu::StateColors[0];
	for (DWORD P : DeviceStartPixels())
		Resting += (P & 0xFFFFFF) == (DWORD(RGB[0]) << 16 | DWORD(RGB[1]) << 8 | DWORD(RGB[2]));
	State.counters["button pixels"] = FLOAT(Resting);
}
BENCHMARK(BM_StartMenuOverFixtureRoomDevice)->Unit(benchmark::kMicrosecond);

void BM_StartMenuOverFixtureRoomRawGL(benchmark::State& State)
{
	FRoomBench& B = RoomBench();
	FStartMenuBench& M = StartMenuBench();
	if (B.Level && !M.Controller)
	{
		State.SkipWithError("the start menus did not open");
		return;
	}
	RawStartFrame(State, B, [&](FRenderInterface* RI) { DrawStartMenu(M, RI); });
}
BENCHMARK(BM_StartMenuOverFixtureRoomRawGL)->Unit(benchmark::kMicrosecond);

// Both frames in one benchmark, alternating (which goes first swaps every
// iteration), the fastest of each kept: on a busy machine a slow stretch
// falls on both sides. The hand frame's changes to the context are undone
// after each one, and the device sends its texture stages afresh.
void BM_StartMenuOverFixtureRoomPaired(benchmark::State& State)
{
	FRoomBench& B = RoomBench();
	FStartMenuBench& M = StartMenuBench();
	UOpenGLRenderDevice* Device = StartMenuDevice(State, B, M);
	if (!Device)
		return;
	ZrBench::FSilentLog Silent;
	auto Over = [&](FRenderInterface* RI) { DrawStartMenu(M, RI); };
	const std::vector<FCaughtDraw>& Draws = CaughtStartFrame(Device, B, Over);
	const std::function<void()> Hand = RawFrameOf(Device, Draws);
	auto DeviceFrame = [&]()
	{
		FRenderInterface* RI = Device->Lock(B.Viewport, nullptr, nullptr);
		RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.f, 1, 0);
		DrawStart(B, GFixtureRoomStarts[0], RI, 1);
		Over(RI);
		Device->Unlock(RI);
		GL::glFinish();
	};
	auto HandFrame = [&]()
	{
		GL::glPushAttrib(GL_ALL_ATTRIB_BITS);
		GL::glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
		Hand();
		GL::glPopClientAttrib();
		GL::glPopAttrib();
		Device->ResetTextureUnitStates();
	};
	for (INT i = 0; i < 3; i++)
	{
		DeviceFrame();
		HandFrame();
	}
	const std::pair<double, double> Best = ZrBench::PairedBestSamples(State, 1, DeviceFrame, HandFrame);
	const double BestDevice = Best.first, BestHand = Best.second;
	State.counters["device_us"] = BestDevice * 1e6;
	State.counters["hand_us"] = BestHand * 1e6;
	State.counters["ratio"] = BestDevice / BestHand;
}
BENCHMARK(BM_StartMenuOverFixtureRoomPaired)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace
#endif
