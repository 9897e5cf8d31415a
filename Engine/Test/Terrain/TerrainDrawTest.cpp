// Drawing terrain through a recording render interface (pass order, merged
// batches, lights, lighting modes, the wireframe and low-quality paths, the
// layer outline), the moving projector buffers, static lighting from the
// stored light records and the decoration placement and fading.
#include "RecordedCalls.h"
#include "TerrainTestSupport.h"
#include "ZrActorRecords.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrMaterial.h"
#include "ZrNullRenderInterface.h"
#include "ZrProjector.h"
#include "ZrSceneNode.h"
#include "ZrSceneVisibility.h"
#include "ZrShader.h"
#include "ZrStaticMesh.h"
#include "ZrTerrainRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class UTerrainDrawTestDevice : public URenderDevice
{
	DECLARE_CLASS(UTerrainDrawTestDevice, URenderDevice, CLASS_Transient, EngineTest)
public:
	FRenderCaps Caps = {1, 0, 1};
	UTerrainDrawTestDevice() {}
	FRenderCaps* GetRenderCaps() override { return &Caps; }
};
class UTerrainDrawTestClient : public UClient
{
	DECLARE_CLASS(UTerrainDrawTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UTerrainDrawTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UTerrainDrawTestDevice)
IMPLEMENT_CLASS(UTerrainDrawTestClient)

namespace
{
using namespace ZrTerrainTest;

// What a terrain pass material said when it was set.
struct FPassSeen
{
	INT Method;
	UBOOL bFirst;
	std::vector<UMaterial*> Textures;
};

class FTerrainRecorder : public FIgnoringRenderInterface, public FRecordedCalls
{
public:
	std::vector<FVertexStream*> Streams;
	std::vector<FPassSeen> Passes;
	std::vector<UMaterial*> Materials;
	std::vector<FDynamicLight*> Lights;
	std::vector<std::vector<_WORD>> Dynamic;
	std::vector<FIndexBuffer*> Bound;

	INT SetVertexStreams(EVertexShader, FVertexStream** In, INT Num) override
	{
		Streams.push_back(Num ? In[0] : nullptr);
		Calls.push_back("SetVertexStreams " + std::to_string(Num));
		return 0;
	}
	INT SetIndexBuffer(FIndexBuffer* Buffer, INT) override
	{
		Bound.push_back(Buffer);
		Calls.push_back("SetIndexBuffer");
		return 0;
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT) override
	{
		std::vector<_WORD> I(size_t(Buffer->GetSize() / 2), 0);
		if (!I.empty())
			Buffer->GetContents(I.data());
		Dynamic.push_back(I);
		Calls.push_back("SetDynamicIndexBuffer");
		return 7;
	}
	void SetMaterial(UMaterial* Material, FString*, UMaterial**, INT*) override
	{
		Materials.push_back(Material);
		if (UTerrainMaterial* T = Cast<UTerrainMaterial>(Material))
		{
			FPassSeen P{T->RenderMethod, T->FirstPass != 0, {}};
			for (const FTerrainMaterialLayer& L : T->Layers)
				P.Textures.push_back(L.Texture);
			Passes.push_back(P);
		}
		Calls.push_back("SetMaterial");
	}
	void SetLight(INT Index, FDynamicLight* Light, FLOAT) override
	{
		Calls.push_back("SetLight " + std::to_string(Index));
		Lights.push_back(Light);
	}
	void EnableLighting(UBOOL D, UBOOL S, UBOOL M, FBaseTexture* L, UBOOL O, FSphere Sphere) override
	{
		Calls.push_back("EnableLighting " + std::to_string(D) + std::to_string(S) + std::to_string(M) +
		                std::to_string(L != nullptr) + std::to_string(O) + " " + std::to_string(INT(Sphere.W)));
	}
	void DrawPrimitive(EPrimitiveType Type, INT First, INT Count, INT Min, INT Max) override
	{
		Calls.push_back("Draw " + std::to_string(INT(Type)) + " " + std::to_string(First) + " " +
		                std::to_string(Count) + " " + std::to_string(Min) + " " + std::to_string(Max));
	}
	void SetGlobalColor(FColor C) override
	{
		Calls.push_back("Color " + std::to_string(C.R) + " " + std::to_string(C.G) + " " + std::to_string(C.B) + " " +
		                std::to_string(C.A));
	}
};

// Sees boxes whose lowest Y is below Limit.
class FRowVisibility : public FVisibilityInterface
{
public:
	FLOAT Limit;
	explicit FRowVisibility(FLOAT InLimit) : Limit(InLimit) {}
	UBOOL Visible(const FBox& Box) override { return Box.Min.Y < Limit; }
	UBOOL Visible(const FSphere&) override { return 1; }
};

class TerrainDrawTest : public FTerrainTest
{
protected:
	FTerrainRecorder RI;
	UViewport* Viewport = nullptr;
	APlayerController* Viewer = nullptr;
	UTerrainDrawTestDevice* Device = nullptr;
	UEngine* Engine = nullptr;
	FColor SavedWire;
	UBOOL SavedOpenGL = 0;

	void SetUp() override
	{
		FTerrainTest::SetUp();
		// The passes the OpenGL device gets: one alpha-mapped layer each.
		SavedOpenGL = GIsOpenGL;
		GIsOpenGL = 1;
		UObject* Transient = UObject::GetTransientPackage();
		UClient* Client = ConstructObject<UTerrainDrawTestClient>(UTerrainDrawTestClient::StaticClass(), Transient);
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 64;
		Viewport->SizeY = 48;
		Device = ConstructObject<UTerrainDrawTestDevice>(UTerrainDrawTestDevice::StaticClass(), Transient);
		Viewport->RenDev = Device;
		Viewer = ConstructObject<APlayerController>(APlayerController::StaticClass(), Transient);
		Viewer->RendMap = 5;
		ULevel* ViewLevel = ConstructObject<ULevel>(ULevel::StaticClass(), Transient);
		ViewLevel->Model = ConstructObject<UModel>(UModel::StaticClass(), Transient);
		ViewLevel->Model->Nodes.AddZeroed(1);
		Viewer->XLevel = ViewLevel;
		Viewport->Actor = Viewer;
		Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
		SavedWire = Engine->TerrainWireColor;
		Engine->TerrainWireColor = FColor(11, 22, 33, 255);
		Engine->RenderDevice = Device;
		Level->Engine = Engine;
	}
	void TearDown() override
	{
		GIsOpenGL = SavedOpenGL;
		if (Engine)
		{
			Engine->TerrainWireColor = SavedWire;
			Engine->RenderDevice = nullptr;
		}
		if (Viewport)
			Viewport->RenDev = nullptr;
		if (Level)
			Level->Engine = nullptr;
		FTerrainTest::TearDown();
	}
	// A flat terrain of Size vertices, sectors of 8; layer i is opaque from
	// column From[i] on (0 everywhere) and clear before it.
	ATerrainInfo* Flat(INT Size, std::vector<INT> From)
	{
		ATerrainInfo* T = MakeTerrain(FVector(0, 0, 0), Size, FVector(10, 10, 256), 8, [](INT, INT) { return 32767; });
		if (!T)
			return nullptr;
		for (size_t i = 0; i < From.size(); i++)
		{
			T->Layers[i].Material = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
			T->Layers[i].AlphaMap = FlatAlpha(Pkg, Size, 0);
			BYTE* A = Texels(T->Layers[i].AlphaMap);
			for (INT y = 0; y < Size; y++)
				for (INT x = From[i]; x < Size; x++)
					A[x + y * Size] = 255;
			T->Layers[i].TexScaleU = T->Layers[i].TexScaleV = 1.f;
		}
		T->PostEditChange();
		return T;
	}
	void Draw(ATerrainInfo* T, FVisibilityInterface* Visibility = nullptr, std::vector<FDynamicLight*> Lights = {})
	{
		APlayerController* Saved = Viewport->Actor;
		Viewport->Actor = nullptr;
		FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
		Viewport->Actor = Saved;
		Node.ViewLocation = FVector(0, 0, 500);
		T->Render(&Node, &RI, Visibility, Lights.data(), INT(Lights.size()), nullptr, 0);
	}
};
} // namespace

// Within a stream every sector's first pass draws before any later pass;
// merged batches cover both sectors' index ranges in one call.
TEST_F(TerrainDrawTest, FirstPassesLeadAndEqualStateMerges)
{
	ATerrainInfo* T = Flat(16, {0, 4});
	ASSERT_NE(T, nullptr);
	ASSERT_EQ(T->Sectors.Num(), 4);
	ASSERT_EQ(T->VertexStreams.Num(), 1);
	Draw(T);
	ASSERT_FALSE(RI.Passes.empty());
	bool bLater = false;
	for (const FPassSeen& P : RI.Passes)
	{
		if (!P.bFirst)
			bLater = true;
		EXPECT_FALSE(bLater && P.bFirst) << "a first pass after a later one";
	}
	EXPECT_TRUE(bLater);

	// Two sectors of the one stream and combination, no lights.
	const struct
	{
		INT Merge;
		INT Draws;
	} Cases[] = {{1, 1}, {0, 2}};
	ATerrainInfo* One = Flat(16, {0});
	ASSERT_NE(One, nullptr);
	FRowVisibility Row0(One->Sectors(0)->BoundingBox.Max.Y - 1.f);
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Merge);
		Device->Caps.MergeTerrainBatches = C.Merge;
		RI.Calls.clear();
		Draw(One, &Row0);
		const std::vector<std::string> Draws = RI.Matching("Draw ");
		ASSERT_EQ(INT(Draws.size()), C.Draws);
		if (C.Merge)
		{
			// Both sectors' quads, over the union of their vertex ranges.
			const FTerrainSectorRenderPass& A = One->Sectors(0)->RenderPasses(0);
			const FTerrainSectorRenderPass& B = One->Sectors(1)->RenderPasses(0);
			EXPECT_EQ(Draws[0], "Draw 0 7 " + std::to_string(A.NumTriangles + B.NumTriangles) + " " +
			                        std::to_string(std::min(A.MinIndex, B.MinIndex)) + " " +
			                        std::to_string(std::max(A.MaxIndex, B.MaxIndex)));
		}
	}
}

TEST_F(TerrainDrawTest, NineLightsKeepTheFirstEight)
{
	ATerrainInfo* T = Flat(8, {0});
	ASSERT_NE(T, nullptr);
	std::vector<FDynamicLight> Store(9);
	std::vector<FDynamicLight*> Lights;
	for (FDynamicLight& L : Store)
	{
		L.Dynamic = 1;
		L.Position = FVector(0, 0, 50);
		L.Radius = 100.f;
		Lights.push_back(&L);
	}
	// A light with neither flag, and one out of reach, are never taken.
	FDynamicLight Quiet, Far;
	Quiet.Position = FVector(0, 0, 10);
	Far.Dynamic = 1;
	Far.Position = FVector(5000, 0, 0);
	Far.Radius = 10.f;
	Lights.insert(Lights.begin(), &Far);
	Lights.insert(Lights.begin(), &Quiet);
	Draw(T, nullptr, Lights);
	ASSERT_EQ(RI.Lights.size(), 8u);
	for (INT k = 0; k < 8; k++)
		EXPECT_EQ(RI.Lights[k], &Store[k]) << k;
}

TEST_F(TerrainDrawTest, RenderModesChooseLightingAndPath)
{
	ATerrainInfo* T = Flat(8, {0});
	ASSERT_NE(T, nullptr);
	const struct
	{
		BYTE Mode;
		const char* Lighting;
	} Cases[] = {{6, "EnableLighting 00000 0"}, {7, "EnableLighting 11101 -1"}, {5, "EnableLighting 11100 -1"}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(INT(C.Mode));
		Viewer->RendMap = C.Mode;
		RI.Calls.clear();
		Draw(T);
		EXPECT_EQ(RI.Matching("EnableLighting")[0], C.Lighting);
	}
	// The wireframe view: each sector's complete list in the wire colour;
	// no layer material.
	Viewer->RendMap = 1;
	RI.Calls.clear();
	RI.Materials.clear();
	RI.Passes.clear();
	RI.Bound.clear();
	Draw(T);
	EXPECT_TRUE(RI.Passes.empty());
	ASSERT_EQ(RI.Bound.size(), 1u);
	EXPECT_EQ(RI.Bound[0], &T->Sectors(0)->AllTrianglesIndexBuffer);
	ASSERT_EQ(RI.Materials.size(), 1u);
	UShader* Wire = Cast<UShader>(RI.Materials[0]);
	ASSERT_NE(Wire, nullptr);
	EXPECT_TRUE(Wire->Wireframe);
	UConstantColor* C = Cast<UConstantColor>(Wire->Diffuse);
	ASSERT_NE(C, nullptr);
	EXPECT_EQ(C->Color, FColor(11, 22, 33, 255));
	EXPECT_EQ(RI.Count("SetDynamicIndexBuffer"), 0);
	// The software device's single texture.
	Viewer->RendMap = 5;
	UTexture* Low = MakeTexture(Pkg, TEXF_RGBA8, 4, 4);
	T->LowQualityTexture = Low;
	Device->LowQualityTerrain = 1;
	RI.Materials.clear();
	Draw(T);
	ASSERT_EQ(RI.Materials.size(), 1u);
	EXPECT_EQ(RI.Materials[0], Low);
	Device->LowQualityTerrain = 0;
	T->LowQualityTexture = nullptr;
}

// Under the editor, ShowLayerMask bit 3 outlines the passes that draw layer
// 3, each once.
TEST_F(TerrainDrawTest, LayerMaskOutlinesItsLayersPasses)
{
	ATerrainInfo* T = Flat(8, {0, 2, 4, 6});
	ASSERT_NE(T, nullptr);
	const UBOOL Saved = GIsEditor;
	GIsEditor = 1;
	T->ShowLayerMask = 1 << 3;
	RI.Calls.clear();
	RI.Dynamic.clear();
	RI.Passes.clear();
	Draw(T);
	GIsEditor = Saved;
	INT WithLayer3 = 0;
	for (const FTerrainSectorRenderPass& P : T->Sectors(0)->RenderPasses)
		for (INT L : T->RenderCombinations(P.RenderCombinationNum).Layers)
			WithLayer3 += L == 3;
	EXPECT_EQ(WithLayer3, 1);
	// The layered batches, then one outline.
	EXPECT_EQ(RI.Dynamic.size(), RI.Passes.size() + size_t(WithLayer3));
	T->ShowLayerMask = 0;
}

TEST_F(TerrainDrawTest, OutcodesAndMovingProjectorTriangles)
{
	FPlane Planes[6];
	for (INT i = 0; i < 6; i++)
		Planes[i] = FPlane(i == 0 ? 1.f : 0.f, i == 1 ? 1.f : 0.f, i >= 2 ? 1.f : 0.f, 0.f);
	// On a plane counts as behind it.
	EXPECT_EQ(CheckVertexForProjector(FVector(1, 1, 1), Planes), 0);
	EXPECT_EQ(CheckVertexForProjector(FVector(0, 1, 1), Planes), 1);
	EXPECT_EQ(CheckVertexForProjector(FVector(-1, -1, -1), Planes), 0x3F);

	ATerrainInfo* T = Flat(16, {0});
	ASSERT_NE(T, nullptr);
	UTerrainSector* S = T->Sectors(1);
	// A frustum that takes everything but hidden quads.
	FProjectorRenderInfo Info;
	for (INT i = 0; i < 6; i++)
		Info.VolumePlanes[i] = FPlane(0, 0, 1, -1000.f);
	const INT Hidden = (S->OffsetX + 1) + (S->OffsetY + 2) * T->MapSizeX;
	T->QuadVisibilityBitmap(Hidden >> 5) &= ~(1u << (Hidden & 31));
	FDynamicTerrainProjector P(T, S, &Info, 0, 0, 3, 3, nullptr);
	EXPECT_EQ(P.GetSize(), 4 * 4 * 12);
	std::vector<_WORD> Out(size_t(P.GetSize() / 2), 0);
	P.GetContents(Out.data());
	EXPECT_EQ(P.NumTriangles, 2 * 15);
	EXPECT_EQ(P.MinIndex, S->VertexOffset);
	EXPECT_EQ(P.MaxIndex, S->VertexOffset + 3 + 1 + 4 * (S->QuadsX + 1));
	for (INT t = 0; t < P.NumTriangles * 3; t++)
	{
		const INT Local = Out[t] - S->VertexOffset, x = Local % (S->QuadsX + 1), y = Local / (S->QuadsX + 1);
		EXPECT_TRUE(x <= 4 && y <= 4) << Local;
	}
	// Every corner behind one plane: nothing.
	Info.VolumePlanes[2] = FPlane(0, 0, 1, 1000.f);
	FDynamicTerrainProjector None(T, S, &Info, 0, 0, 3, 3, nullptr);
	None.GetContents(Out.data());
	EXPECT_EQ(None.NumTriangles, 0);
	// A box reaching far past the grid visits each sector once, at once.
	INT Visits = 0;
	appForProjectorSectors(-2000000000, -2000000000, 2000000000, 2000000000, 2, 3, 4, 2, 2,
	                       [&](const FProjectorSectorSpan& Span) {
		                       Visits++;
		                       EXPECT_TRUE(Span.X0 == 0 && Span.Y0 == 0 && Span.X1 == 1 && Span.Y1 == 1);
	                       });
	EXPECT_EQ(Visits, 12);
	HTerrain Hit(T);
	EXPECT_TRUE(Hit.IsA(TEXT("hhitproxy")));
	EXPECT_EQ(Hit.GetActor(), T);
}

/*-----------------------------------------------------------------------------
    Static lighting.
-----------------------------------------------------------------------------*/

namespace
{
class TerrainLightTest : public TerrainDrawTest
{
protected:
	ATerrainInfo* T = nullptr;
	void SetUp() override
	{
		TerrainDrawTest::SetUp();
		Zone->AmbientHue = 0;
		Zone->AmbientSaturation = 255;
		Zone->AmbientBrightness = 100;
		Info->LightBrightnessScale = 1.f;
		T = Flat(8, {0});
		ASSERT_NE(T, nullptr);
	}
	ALight* Light(const FVector& Where, BYTE Effect, BYTE Brightness)
	{
		ALight* L = static_cast<ALight*>(Level->SpawnActor(ALight::StaticClass(), NAME_None, Where));
		L->LightType = 1;
		L->LightEffect = Effect;
		L->LightBrightness = Brightness;
		L->LightSaturation = 255;
		L->LightRadius = 40;
		L->bStatic = L->bNoDelete = 1;
		L->Rotation = FRotator(-16384, 0, 0);
		return L;
	}
	FColor StreamColor(UTerrainSector* S, INT k) { return T->VertexStreams(S->StreamIndex).Vertices(S->VertexOffset + k).Color; }
	FColor Ambient()
	{
		T->Sectors(0)->StaticLightRecords.Empty();
		T->Sectors(0)->StaticLight(1);
		return StreamColor(T->Sectors(0), 0);
	}
	void Record(UTerrainSector* S, AActor* L, UBOOL bAll)
	{
		FTerrainSectorLightInfo* R = new (S->StaticLightRecords) FTerrainSectorLightInfo();
		R->LightActor = L;
		R->VisibilityBits.AddZeroed(((S->QuadsX + 1) * (S->QuadsY + 1) + 7) / 8);
		if (bAll)
			for (BYTE& B : R->VisibilityBits)
				B = 0xFF;
	}
};
} // namespace

TEST_F(TerrainLightTest, RecordsAddAmbientAndSubtractLast)
{
	UTerrainSector* S = T->Sectors(0);
	// No record: the zone's ambient, opaque.
	const FColor A = Ambient();
	EXPECT_EQ(A.A, 255);
	EXPECT_GT(A.R, 0);
	// An additive sunlight, and a subtractive light listed first: the
	// subtraction still applies after the addition.
	ALight* Sun = Light(FVector(0, 0, 200), 20, 60);
	ALight* Dark = Light(FVector(0, 0, 30), 19, 255);
	Record(S, Sun, 1);
	S->StaticLight(1);
	const FColor Lit = StreamColor(S, 0);
	EXPECT_GT(Lit.R, A.R);
	S->StaticLightRecords.Empty();
	Record(S, Dark, 1);
	Record(S, Sun, 1);
	S->StaticLight(1);
	const FColor Darkened = StreamColor(S, 4);
	EXPECT_LT(Darkened.R, Lit.R);
	// The terrain's colours follow the stream.
	EXPECT_EQ(T->VertexColors(4), Darkened);
	// Short bits read as clear; a record without a light is skipped.
	S->StaticLightRecords.Empty();
	Record(S, Sun, 1);
	S->StaticLightRecords(0).VisibilityBits.Remove(1, S->StaticLightRecords(0).VisibilityBits.Num() - 1);
	Record(S, nullptr, 1);
	S->StaticLight(1);
	EXPECT_EQ(StreamColor(S, 0), Lit);
	EXPECT_EQ(StreamColor(S, 20), A);
	// Without bForce only a dynamic or edited light relights.
	S->StaticLightRecords.Empty();
	Record(S, Sun, 1);
	const FColor Before = StreamColor(S, 20);
	T->VertexStreams(S->StreamIndex).Vertices(S->VertexOffset + 20).Color = FColor(1, 2, 3, 4);
	S->StaticLight(0);
	EXPECT_EQ(StreamColor(S, 20), FColor(1, 2, 3, 4));
	Sun->bLightChanged = 1;
	S->StaticLight(0);
	EXPECT_NE(StreamColor(S, 20), FColor(1, 2, 3, 4));
	(void)Before;
}

// The editor's lighting: a sunlight reaches everything without a range test;
// a point light out of reach of a sector's sphere leaves no record there;
// with the shadow flag clear nothing is traced; hidden interior vertices
// get no bit, border vertices do.
TEST_F(TerrainLightTest, IlluminateMarksWhatEachLightReaches)
{
	ALight* Sun = Light(FVector(0, 0, 200), 20, 60);
	ALight* Lamp = Light(FVector(-35, -35, 20), 0, 200);
	Lamp->LightRadius = 1; // 50 units
	// Quads around interior vertex (2, 2) and a border vertex's only quad
	// hidden.
	for (INT q : {1 + 1 * 8, 2 + 1 * 8, 1 + 2 * 8, 2 + 2 * 8, 0 + 0 * 8})
		T->QuadVisibilityBitmap(q >> 5) &= ~(1u << (q & 31));
	T->Update(0.f);
	T->bShadowTraced = 0;
	const UBOOL Saved = GIsEditor;
	GIsEditor = 1;
	T->GetPrimitive()->Illuminate(T, 0);
	GIsEditor = Saved;
	UTerrainSector* S = T->Sectors(0);
	ASSERT_EQ(T->Sectors.Num(), 1);
	INT SunRecord = -1, LampRecord = -1;
	for (INT r = 0; r < S->StaticLightRecords.Num(); r++)
		(S->StaticLightRecords(r).LightActor == Sun ? SunRecord : LampRecord) = r;
	ASSERT_GE(SunRecord, 0);
	ASSERT_GE(LampRecord, 0);
	auto Bit = [&](INT r, INT x, INT y)
	{
		const INT k = x + y * 8;
		return (S->StaticLightRecords(r).VisibilityBits(k >> 3) >> (k & 7)) & 1;
	};
	EXPECT_EQ(Bit(SunRecord, 2, 2), 0) << "hidden interior vertex";
	EXPECT_EQ(Bit(SunRecord, 0, 0), 1) << "border vertex over a hidden quad";
	EXPECT_EQ(Bit(SunRecord, 7, 7), 1);
	EXPECT_EQ(Bit(LampRecord, 0, 0), 1);
	EXPECT_EQ(Bit(LampRecord, 7, 7), 0) << "out of the lamp's reach";
	// The unsmoothed colours in a texture of their own; the outer ring kept.
	UTexture* Traced = FindObject<UTexture>(T->GetOuter(), *FString::Printf(TEXT("%sRayTrace"), T->GetName()));
	ASSERT_NE(Traced, nullptr);
	EXPECT_EQ(Traced->USize, 8);
	FColor Corner;
	appMemcpy(&Corner, Texels(Traced), 4);
	EXPECT_EQ(Corner.R, T->VertexColors(0).R);
}

TEST_F(TerrainLightTest, LightMapWarningsOncePerTerrain)
{
	const struct
	{
		BYTE Format;
		INT Size;
		const char* Warning;
	} Cases[] = {{TEXF_L8, 8, "VertexLightMap must be 32 bit color!"},
	             {TEXF_RGBA8, 16, "VertexLightMap must match heightfield dimesions!"}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Warning);
		T->bLightWarned = 0;
		T->VertexLightMap = MakeTexture(Pkg, C.Format, C.Size, C.Size);
		// Without the editor's feedback the warnings go to the log.
		FFeedbackContext* SavedWarn = GWarn;
		GWarn = nullptr;
		auto Count = [&]()
		{
			INT N = 0;
			for (const std::string& L : Log->Lines)
				N += L.find(C.Warning) != std::string::npos;
			return N;
		};
		const INT Before = Count();
		T->SmoothColors();
		T->SmoothColors();
		GWarn = SavedWarn;
		EXPECT_EQ(Count(), Before + 1);
	}
	T->VertexLightMap = nullptr;
}

/*-----------------------------------------------------------------------------
    Decorations.
-----------------------------------------------------------------------------*/

namespace
{
class TerrainDecoTest : public TerrainDrawTest
{
protected:
	ATerrainInfo* T = nullptr;
	UStaticMesh* Mesh = nullptr;
	void SetUp() override
	{
		TerrainDrawTest::SetUp();
		T = MakeTerrain(FVector(0, 0, 0), 16, FVector(10, 10, 256), 8, [](INT X, INT Y) { return 32767 + 30 * X + 7 * Y; });
		ASSERT_NE(T, nullptr);
		Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
		Mesh->BoundingBox = FBox(FVector(-4, -4, 0), FVector(4, 4, 8));
		FDecorationLayer* D = new (T->DecoLayers) FDecorationLayer();
		appMemzero(D, sizeof(*D));
		D->LayerEnabled = 1;
		D->StaticMesh = Mesh;
		D->DensityMap = FlatAlpha(Pkg, 16, 128);
		D->ScaleRangeX = D->ScaleRangeY = D->ScaleRangeZ = FDecoRange{0.5f, 2.f};
		D->DensityScaleRange = FDecoRange{1.f, 1.f};
		D->FadeDistanceRange = FDecoRange{100.f, 200.f};
		D->TriesPerQuad = 3;
		D->Seed = 11;
		D->FollowSlope = 1;
		T->PostEditChange();
	}
	std::vector<FVector> Places(INT Sector)
	{
		std::vector<FVector> Out;
		for (const FDecoInfo& E : T->DecoLayerData(0).Sectors(Sector).Decorations)
			Out.push_back(E.Location);
		return Out;
	}
};
} // namespace

TEST_F(TerrainDecoTest, PlacementRepeatsAndRegrowsSectorBySector)
{
	ASSERT_EQ(T->DecoLayerData.Num(), 1);
	const std::vector<FVector> First0 = Places(0), First3 = Places(3);
	EXPECT_GT(First0.size(), 20u);
	// A second build gives the same lists.
	T->DecoLayerData.Empty();
	T->Update(0.f);
	EXPECT_EQ(Places(0), First0);
	EXPECT_EQ(Places(3), First3);
	// Raising a corner of sector 3 regrows sector 3 alone, with the same
	// random sequence (the same count, higher points).
	const std::vector<FVector> Other = Places(0);
	T->SetHeightmap(15, 15, 40000);
	T->Update(0.f, 13, 13, 16, 16);
	EXPECT_EQ(Places(0), Other);
	ASSERT_EQ(Places(3).size(), First3.size());
	EXPECT_NE(Places(3), First3);
	// Hostile counts: tries are capped, and data that disagrees with the
	// layers is regrown.
	T->DecoLayers(0).TriesPerQuad = 0x7FFFFFFF;
	T->DecoLayerData(0).Sectors.Remove(0, 2);
	T->UpdateDecorations(0);
	ASSERT_EQ(T->DecoLayerData(0).Sectors.Num(), T->Sectors.Num());
	EXPECT_LE(Places(0).size(), size_t(8 * 8 * TERRAIN_MAX_TRIES_PER_QUAD));
}

TEST_F(TerrainDecoTest, FadeAtTheRangeEnds)
{
	FDecorationLayer& L = T->DecoLayers(0);
	FDecoSectorInfo& D = T->DecoLayerData(0).Sectors(0);
	D.Decorations.Empty();
	D.Decorations.AddZeroed(3);
	for (INT i = 0; i < 3; i++)
	{
		D.Decorations(i).Scale = FVector(1, 1, 1);
		D.Decorations(i).SortKey = i;
	}
	D.Location = FVector(0, 0, 500);
	for (INT s = 1; s < T->Sectors.Num(); s++)
		T->DecoLayerData(0).Sectors(s).Decorations.Empty();
	Mesh->Sections.AddZeroed(1);
	Mesh->Sections(0).NumPrimitives = 2;
	const struct
	{
		FLOAT Min, Max;
		FLOAT Distances[3];
		INT Alphas[3];
	} Cases[] = {
	    // At Max: fade 0; beyond: not drawn; within Min: opaque.
	    {100.f, 200.f, {200.f, 200.5f, 50.f}, {0, -1, 255}},
	    // Min = Max: every one up to it opaque.
	    {150.f, 150.f, {150.f, 149.f, 151.f}, {255, 255, -1}},
	};
	FRowVisibility All(1e9f);
	for (const auto& C : Cases)
	{
		L.FadeDistanceRange = FDecoRange{C.Min, C.Max};
		for (INT i = 0; i < 3; i++)
			D.Decorations(i).Location = FVector(C.Distances[i], 0, 500);
		D.Decorations(0).Color = D.Decorations(1).Color = D.Decorations(2).Color = FColor(10, 20, 30, 255);
		RI.Calls.clear();
		APlayerController* Saved = Viewport->Actor;
		Viewport->Actor = nullptr;
		FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
		Viewport->Actor = Saved;
		Node.ViewLocation = FVector(0, 0, 500);
		T->RenderDecorations(&Node, &RI, &All);
		std::vector<std::string> Want;
		for (INT i = 0; i < 3; i++)
			if (C.Alphas[i] >= 0)
				Want.push_back("Color 10 20 30 " + std::to_string(C.Alphas[i]));
		EXPECT_EQ(RI.Matching("Color "), Want) << C.Min << " " << C.Max;
	}
}

TEST_F(TerrainDecoTest, FarDecorationsKeepTheirOrder)
{
	// Front to back over distances on both sides of 32768: a key whose
	// distance half is 16 bits would tie the far two and order them by
	// index.
	FDecorationLayer& L = T->DecoLayers(0);
	L.SortMode = 2;
	L.FadeDistanceRange = FDecoRange{1e6f, 1e6f};
	FDecoSectorInfo& D = T->DecoLayerData(0).Sectors(0);
	D.Decorations.Empty();
	D.Decorations.AddZeroed(4);
	const FLOAT Distances[4] = {40000.f, 50.f, 33000.f, 32000.f};
	for (INT i = 0; i < 4; i++)
	{
		FDecoInfo& E = D.Decorations(i);
		E.Scale = FVector(1, 1, 1);
		E.SortKey = i;
		E.Location = FVector(Distances[i], 0, 500);
		E.Color = FColor(BYTE(i), 0, 0, 255);
	}
	D.Location = FVector(0, 0, 500);
	for (INT s = 1; s < T->Sectors.Num(); s++)
		T->DecoLayerData(0).Sectors(s).Decorations.Empty();
	Mesh->Sections.AddZeroed(1);
	Mesh->Sections(0).NumPrimitives = 2;
	FRowVisibility All(1e9f);
	APlayerController* Saved = Viewport->Actor;
	Viewport->Actor = nullptr;
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	Viewport->Actor = Saved;
	Node.ViewLocation = FVector(0, 0, 500);
	RI.Calls.clear();
	T->RenderDecorations(&Node, &RI, &All);
	EXPECT_EQ(RI.Matching("Color "), (std::vector<std::string>{"Color 1 0 0 255", "Color 3 0 0 255", "Color 2 0 0 255",
	                                                           "Color 0 0 0 255"}));
	// The index half survives the frame's distance.
	for (INT i = 0; i < 4; i++)
	{
		const FDecoInfo& E = D.Decorations(i);
		EXPECT_EQ(E.SortKey & 0xFFFFFFFF, E.Color.R);
		EXPECT_EQ(E.SortKey >> 32, SQWORD(E.Distance));
	}
}

// The decoration caps on a 64 x 64 terrain of 2-quad sectors (1024 sectors:
// a share of 256 decorations each, what one layer at full density and 64
// tries a quad fills): the layer that comes second finds its sectors'
// shares taken and is capped with one warning, the same in every sector
// and whether a sector grows alone or with the rest; layers past the count
// cap place nothing, with one warning; a dedicated server places nothing.
TEST_F(TerrainDecoTest, CapsGiveEachSectorItsShareAndWarnOnceALayer)
{
	T->Destroy();
	T = MakeTerrain(FVector(0, 0, 0), 64, FVector(10, 10, 256), 2, [](INT, INT) { return 32767; });
	ASSERT_NE(T, nullptr);
	ASSERT_EQ(T->Sectors.Num(), 32 * 32);
	const INT Share = INT(TERRAIN_MAX_TERRAIN_DECORATIONS) / T->Sectors.Num();
	ASSERT_EQ(Share, 256);
	UTexture* Full = FlatAlpha(Pkg, 64, 255);
	for (INT L = 0; L < TERRAIN_MAX_DECO_LAYERS + 2; L++)
	{
		FDecorationLayer* D = new (T->DecoLayers) FDecorationLayer();
		appMemzero(D, sizeof(*D));
		D->LayerEnabled = 1;
		D->StaticMesh = Mesh;
		D->DensityMap = Full;
		D->ScaleRangeX = D->ScaleRangeY = D->ScaleRangeZ = FDecoRange{1.f, 1.f};
		D->DensityScaleRange = FDecoRange{1.f, 1.f};
		D->TriesPerQuad = L == 0 ? 64 : 1;
		D->Seed = L;
		D->PlaceOnHiddenQuads = 1;
	}
	std::vector<std::string> Lines;
	{
		ZrLevelTest::FLevelLog Log;
		T->PostEditChange();
		Lines = Log.Lines;
	}
	auto Count = [&](const std::string& Part)
	{
		INT N = 0;
		for (const std::string& Line : Lines)
			N += Line.find(Part) != std::string::npos;
		return N;
	};
	EXPECT_EQ(Count("decoration layers; only the first 16 are placed"), 1);
	EXPECT_EQ(Count("decoration layer 0 capped"), 0);
	for (INT L = 1; L < TERRAIN_MAX_DECO_LAYERS; L++)
		EXPECT_EQ(Count("decoration layer " + std::to_string(L) + " capped: 0 decorations in sector"), 1) << L;
	EXPECT_EQ(Count("capped"), TERRAIN_MAX_DECO_LAYERS - 1);
	ASSERT_EQ(T->DecoLayerData.Num(), T->DecoLayers.Num());
	SQWORD Total = 0;
	for (INT s = 0; s < T->Sectors.Num(); s++)
	{
		// Layer 0 fills the share where its tries reach it; the sectors of
		// the last row and column have fewer quads, and their later layers
		// take what is left. Layers past the count cap hold nothing.
		const UTerrainSector* S = T->Sectors(s);
		const bool bWhole = S->QuadsX * S->QuadsY == 4;
		INT InSector = 0;
		for (INT L = 0; L < T->DecoLayers.Num(); L++)
		{
			const INT N = T->DecoLayerData(L).Sectors(s).Decorations.Num();
			InSector += N;
			if (L == 0)
				ASSERT_EQ(N, std::min(Share, S->QuadsX * S->QuadsY * 64)) << "sector " << s;
			else if (bWhole || L >= TERRAIN_MAX_DECO_LAYERS)
			{
				ASSERT_EQ(N, 0) << "layer " << L << ", sector " << s;
			}
		}
		ASSERT_LE(InSector, Share) << "sector " << s;
		Total += InSector;
	}
	EXPECT_LE(Total, SQWORD(TERRAIN_MAX_TERRAIN_DECORATIONS));
	// A sector grown alone holds what it held.
	const std::vector<FVector> Before = Places(37);
	for (INT s = 0; s < T->Sectors.Num(); s++)
		T->DecoLayerData(0).Sectors(s).Decorations.Empty();
	T->UpdateDecorations(37);
	EXPECT_EQ(Places(37), Before);
	// A dedicated server places nothing.
	T->Level->NetMode = NM_DedicatedServer;
	T->UpdateDecorations(37);
	EXPECT_TRUE(Places(37).empty());
	T->Level->NetMode = NM_Standalone;
}
