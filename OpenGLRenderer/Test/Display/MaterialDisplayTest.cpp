// Materials drawn by Mesa: stream colours, clamp modes, every output
// blending and final-blend mode over grey against its analytic colour, a
// point light and distance fog. One draw and one read-back per case, in an
// orthographic view (identity transforms: positions are clip space).
#include "Kit/RenderTestKit.h"
#include "TestSupport.h"
#include "ZrActorRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace ZrRenderTest;

namespace
{
using namespace DisplaySize;
const FColor Grey(128, 128, 128, 255);

// Runs each test twice, with UseVBO 0 and then 1. Begin opens a frame and End closes it and reads
// it back. RI is non-null only between the two, and TearDown relies on that to tell whether a
// frame is still open.
class MaterialDisplay : public testing::TestWithParam<int>
{
protected:
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;
	FRenderInterface* RI = nullptr;

	void SetUp() override
	{
		Device = NewDevice();
		Device->MaxTextureUnits = 8;
		Device->LevelOfAnisotropy = 1;
		Device->UseVBO = GetParam();
		ASSERT_TRUE(Device->Init());
		ASSERT_TRUE(Device->SetRes(TestViewport(), W, H, 0, 4));
	}
	void TearDown() override
	{
		// RI is still set here when a test returned between Begin and End, as a failed ASSERT in
		// the test body does. The frame is then closed before the device exits.
		if (RI)
			Device->Unlock(RI);
		Device->Exit(TestViewport());
		Device->ConditionalDestroy();
		// Checked after Exit, so a GL error logged during shutdown fails the test as well as one
		// logged while drawing.
		EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
	}
	template <class C> C* New()
	{
		return ConstructObject<C>(C::StaticClass(), UObject::GetTransientPackage());
	}
	// Locks, clears to Background, identity transforms, no lighting.
	void Begin(FColor Background)
	{
		RI = Device->Lock(TestViewport(), nullptr, nullptr);
		RI->Clear(1, Background, 1, 1.0f, 0, 0);
		for (INT t = 0; t < 3; t++)
			RI->SetTransform(ETransformType(t), FMatrix::Identity);
		// The first two arguments switch dynamic and static lighting. Tests that need other
		// lighting call EnableLighting again after Begin, which overrides this.
		RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0));
	}
	std::vector<FColor> End()
	{
		Device->Unlock(RI);
		// Cleared straight after the unlock so that TearDown does not unlock the same frame again.
		RI = nullptr;
		std::vector<FColor> Pixels(W * H);
		// Flag 0 gives rows from the top down, so pixel (x, y) is at y * W + x with y = 0 at the
		// top of the view.
		Device->ReadPixels(TestViewport(), Pixels.data(), 0);
		return Pixels;
	}
	// A quad over the view from the dynamic buffer: positions at depth Z,
	// vertex colour Color (B, G, R, A order), texture coordinates 0..1.
	void DrawQuad(FColor Color, FLOAT Z = 0.5f)
	{
		BYTE* Buffer = nullptr;
		// The stride of 24 is 12 bytes of position, 4 of colour and 8 of texture coordinates, the
		// offsets used by the copies below. A failed ASSERT leaves only this helper: the caller
		// goes on and still reaches End.
		ASSERT_EQ(RI->LockDynBuffer(&Buffer, 4, 24, DVF_Position | DVF_Diffuse | DVF_TexCoord0), 4);
		const FLOAT Corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
		for (INT v = 0; v < 4; v++)
		{
			const FLOAT Pos[3] = {Corners[v][0], Corners[v][1], Z};
			// V runs against clip-space Y: the top edge (Y = 1) gets V = 0 and the bottom edge (Y
			// = -1) gets V = 1, so the first texture row appears at the top of the read-back.
			const FLOAT UV[2] = {(Corners[v][0] + 1) * 0.5f, (1 - Corners[v][1]) * 0.5f};
			appMemcpy(Buffer + v * 24, Pos, 12);
			appMemcpy(Buffer + v * 24 + 12, &Color, 4);
			appMemcpy(Buffer + v * 24 + 16, UV, 8);
		}
		RI->DrawDynQuads(1);
	}
	// Draws one full-view quad in a frame of its own and returns the centre pixel. The vertices
	// are white and opaque so that they do not tint the material's colour.
	FColor DrawOverGrey(UMaterial* M)
	{
		Begin(Grey);
		RI->SetMaterial(M, nullptr, nullptr, nullptr);
		DrawQuad(FColor(255, 255, 255, 255));
		return End()[(H / 2) * W + W / 2];
	}
};

// Allows 2 steps per channel for 8-bit rounding in the blend. Alpha is not compared.
void ExpectNear(FColor Got, INT R, INT G, INT B, const std::string& What)
{
	EXPECT_NEAR(Got.R, R, 2) << What;
	EXPECT_NEAR(Got.G, G, 2) << What;
	EXPECT_NEAR(Got.B, B, 2) << What;
}

// Rounds to nearest and then saturates as the frame buffer does: 200 + 128 = 328 becomes 255, and
// 63.75 becomes 64.
INT Clamp255(DOUBLE V)
{
	return std::clamp(INT(V + 0.5), 0, 255);
}

// Analytic blends of a source S (alpha A, 0..1) over destination D, per
// channel in 0..255.
typedef DOUBLE (*FBlend)(DOUBLE S, DOUBLE A, DOUBLE D);
} // namespace

INSTANTIATE_TEST_SUITE_P(VBO, MaterialDisplay, testing::Values(0, 1));

TEST_P(MaterialDisplay, RedTriangleFromEveryStreamKind)
{
	// Static: FColor order, reordered when cached. A dynamic hint and the
	// dynamic stream: packed R, G, B, A as GL reads it.
	for (INT Kind = 0; Kind < 3; Kind++)
	{
		Begin(FColor(0, 0, 0, 255));
		RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
		const FLOAT Corners[3][3] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {-1, 1, 0.5f}};
		FTestVertexStream Stream;
		Stream.Stride = 16;
		Stream.Size = 48;
		Stream.Components.push_back(FVertexComponent(CT_Color, FVF_Diffuse));
		Stream.Dynamic = Kind == 1;
		Stream.Bytes.resize(48);
		// The same red in two byte orders: B, G, R, A for the static stream (Kind 0) and R, G, B,
		// A for the other two. Swapping them would draw blue.
		const BYTE RedFColor[4] = {0, 0, 255, 255}, RedPacked[4] = {255, 0, 0, 255};
		for (INT v = 0; v < 3; v++)
		{
			appMemcpy(&Stream.Bytes[v * 16], Corners[v], 12);
			appMemcpy(&Stream.Bytes[v * 16 + 12], Kind >= 1 ? RedPacked : RedFColor, 4);
		}
		// Kinds 0 and 1 take the same call and differ in the Dynamic flag and byte order; Kind 2
		// goes through the dynamic stream call.
		if (Kind < 2)
		{
			FVertexStream* Streams[1] = {&Stream};
			RI->SetVertexStreams(VS_FixedFunction, Streams, 1);
		}
		else
			RI->SetDynamicStream(VS_FixedFunction, &Stream);
		RI->DrawPrimitive(PT_TriangleList, 0, 1, 0, 2);
		const std::vector<FColor> Pixels = End();
		// The lower-left half of the view, split along the diagonal.
		INT Red = 0, Other = 0;
		for (INT y = 0; y < H; y++)
			for (INT x = 0; x < W; x++)
			{
				const FColor C = Pixels[y * W + x];
				// The bottom-left pixel gives 0 and the top-right nearly 2. Pixels between 0.99
				// and 1.01 go unchecked, because which side of the edge they fall on depends on
				// rasterisation.
				const FLOAT Diagonal = FLOAT(x) / W + FLOAT(H - 1 - y) / H; // below 1 inside
				if (Diagonal < 0.99f)
				{
					// The pixel's own alpha is put into the expected colour, so only red, green
					// and blue are compared.
					EXPECT_EQ(C, FColor(255, 0, 0, C.A)) << Kind << " inside at " << x << "," << y;
					Red += C.R == 255 && C.G == 0 && C.B == 0;
				}
				else if (Diagonal > 1.01f)
				{
					EXPECT_EQ(C.R + C.G + C.B, 0) << Kind << " outside at " << x << "," << y;
					Other++;
				}
				// Stops at the first bad pixel instead of reporting thousands. End has already
				// run, so no frame is left open.
				if (HasFailure())
					return;
			}
		// The checked inside region is 0.99 * 0.99, about 98%, of the half view; 97% leaves a
		// little room for counting whole pixels.
		EXPECT_GT(Red, W * H / 2 * 97 / 100);
	}
}

TEST_P(MaterialDisplay, TheSecondColourStreamIsTheVerticesOwnColour)
{
	// Streams as a static mesh binds them: positions, then its colours as
	// the second (specular) colour, then baked light as the first.
	const FColor Red(255, 0, 0, 255), Green(0, 255, 0, 255);
	const FLOAT Corners[6][3] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 0.5f},
	                             {-1, -1, 0.5f}, {1, 1, 0.5f},  {-1, 1, 0.5f}};
	FTestVertexStream Positions;
	Positions.Stride = 12;
	Positions.Size = 72;
	Positions.Components = {FVertexComponent(CT_Float3, FVF_Position)};
	Positions.Bytes.assign(reinterpret_cast<const BYTE*>(Corners), reinterpret_cast<const BYTE*>(Corners) + 72);
	// Builds a stream of six equal colours, 6 * 4 = 24 bytes, one per vertex of the two triangles.
	// Function decides whether they are bound as the first or the second colour. The caller owns
	// the stream and must keep it alive until the draw is done.
	auto ColorStream = [](EFixedVertexFunction Function, FColor C)
	{
		auto* S = new FTestVertexStream;
		S->Stride = 4;
		S->Size = 24;
		S->Components = {FVertexComponent(CT_Color, Function)};
		for (INT v = 0; v < 6; v++)
			S->Bytes.insert(S->Bytes.end(), reinterpret_cast<const BYTE*>(&C), reinterpret_cast<const BYTE*>(&C) + 4);
		return std::unique_ptr<FTestVertexStream>(S);
	};
	const auto Own = ColorStream(FVF_Specular, Red), Light = ColorStream(FVF_Diffuse, Green);
	// R, G and B are the expected result. The rows run in order on one device, and the second
	// depends on the first having just drawn with colours. Half ambient scales the red to 128,
	// while the baked green replaces the vertices' red whether dynamic lighting is on or off.
	const struct
	{
		const char* What;
		UBOOL Dynamic, Static, WithOwn, WithLight;
		FColor Ambient;
		INT R, G, B;
	} Cases[] = {
	    {"lit, white ambient", 1, 1, 1, 0, FColor(255, 255, 255, 255), 255, 0, 0},
	    // The colours stay out of the material once the vertices have none.
	    {"no colours after them", 1, 1, 0, 0, FColor(255, 255, 255, 255), 255, 255, 255},
	    {"lit, half ambient", 1, 1, 1, 0, FColor(128, 128, 128, 255), 128, 0, 0},
	    {"static only", 0, 1, 1, 0, FColor(0, 0, 0, 255), 255, 0, 0},
	    {"every switch off", 0, 0, 1, 0, FColor(0, 0, 0, 255), 255, 255, 255},
	    {"baked light first", 0, 1, 1, 1, FColor(0, 0, 0, 255), 0, 255, 0},
	    {"baked light lit", 1, 1, 1, 1, FColor(0, 0, 0, 255), 0, 255, 0},
	};
	// A shader of them (its colour one vertex colour, its opacity another)
	// blends by their alpha, lit or not.
	UShader* Blend = New<UShader>();
	Blend->Diffuse = New<UVertexColor>();
	Blend->Opacity = New<UVertexColor>();
	const auto HalfRed = ColorStream(FVF_Specular, FColor(255, 0, 0, 128));
	for (const UBOOL Dynamic : {0, 1})
	{
		Begin(Grey);
		RI->EnableLighting(Dynamic, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0));
		// White ambient leaves the vertex colour at full strength, so the lit and unlit passes
		// expect the same result.
		RI->SetAmbientLight(FColor(255, 255, 255, 255));
		RI->SetMaterial(Blend, nullptr, nullptr, nullptr);
		FVertexStream* Streams[2] = {&Positions, HalfRed.get()};
		RI->SetVertexStreams(VS_FixedFunction, Streams, 2);
		RI->DrawPrimitive(PT_TriangleList, 0, 2, 0, 5);
		// A is about 0.502, so red becomes 255 * A + 128 * (1 - A) = 191.75, rounded to 192, and
		// green and blue become 63.75, rounded to 64.
		const DOUBLE A = 128 / 255.0;
		ExpectNear(End()[(H / 2) * W + W / 2], Clamp255(255 * A + 128 * (1 - A)), Clamp255(128 * (1 - A)),
		           Clamp255(128 * (1 - A)), Dynamic ? "blended, lit" : "blended");
	}
	for (const auto& C : Cases)
	{
		Begin(FColor(0, 0, 0, 255));
		RI->EnableLighting(C.Dynamic, C.Static, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0));
		RI->SetAmbientLight(C.Ambient);
		RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
		FVertexStream* Streams[3] = {&Positions};
		INT N = 1;
		if (C.WithOwn)
			Streams[N++] = Own.get();
		if (C.WithLight)
			Streams[N++] = Light.get();
		RI->SetVertexStreams(VS_FixedFunction, Streams, N);
		RI->DrawPrimitive(PT_TriangleList, 0, 2, 0, 5);
		const std::vector<FColor> Pixels = End();
		// The centre lies on the diagonal the two triangles share; the other two points lie near
		// the top-left and bottom-right corners, one in each triangle.
		for (const INT At : {(H / 2) * W + W / 2, 10 * W + 10, (H - 10) * W + W - 10})
			ExpectNear(Pixels[At], C.R, C.G, C.B, C.What);
	}
}

TEST_P(MaterialDisplay, CheckerUnderBothClampModes)
{
	const FColor A(255, 0, 0, 255), B(0, 0, 255, 255);
	UTexture* Checker = MakeKitTexture(2, 2, {A, B, B, A});
	for (BYTE Clamp = 0; Clamp < 2; Clamp++)
	{
		// The same texture object is drawn in both passes, so a device that held on to the first
		// clamp mode would fail the second.
		Checker->UClampMode = Checker->VClampMode = Clamp;
		const std::vector<FColor> Pixels = [&]
		{
			Begin(Grey);
			RI->SetMaterial(Checker, nullptr, nullptr, nullptr);
			DrawQuad(FColor(255, 255, 255, 255));
			return End();
		}();
		// Texel centres sit at the quarter points of the view.
		ExpectNear(Pixels[(H / 4) * W + W / 4], 255, 0, 0, "top left");
		ExpectNear(Pixels[(H / 4) * W + 3 * W / 4], 0, 0, 255, "top right");
		ExpectNear(Pixels[(3 * H / 4) * W + W / 4], 0, 0, 255, "bottom left");
		ExpectNear(Pixels[(3 * H / 4) * W + 3 * W / 4], 255, 0, 0, "bottom right");
		// At the left edge, wrapping mixes in the far texel; clamping does
		// not.
		const FColor Edge = Pixels[(H / 4) * W];
		// Column 0 lies about halfway between the near red texel and, when wrapping, the far blue
		// one, so blue comes to about 127. The limit of 64 leaves room for filtering differences.
		if (Clamp)
			ExpectNear(Edge, 255, 0, 0, "clamped edge");
		else
			EXPECT_GT(Edge.B, 64) << "wrapped edge";
	}
}

TEST_P(MaterialDisplay, OutputBlendingOverGrey)
{
	const FColor S(200, 100, 50, 255);
	const DOUBLE Alpha = 128 / 255.0;
	// Only the row with opacity uses A. For red, 200 over 128, the rows give in turn: 200, 164,
	// 200, 201, 255 (saturated from 328), 128, 228 and 28.
	const struct
	{
		BYTE Blending;
		UBOOL Opacity;
		FBlend Blend;
	} Rows[] = {
	    {0, 0, [](DOUBLE S, DOUBLE, DOUBLE) { return S; }},
	    {0, 1, [](DOUBLE S, DOUBLE A, DOUBLE D) { return S * A + D * (1 - A); }},
	    {1, 0, [](DOUBLE S, DOUBLE, DOUBLE) { return S; }},
	    {2, 0, [](DOUBLE S, DOUBLE, DOUBLE D) { return 2 * S * D / 255; }},
	    {3, 0, [](DOUBLE S, DOUBLE, DOUBLE D) { return S + D; }},
	    {4, 0, [](DOUBLE, DOUBLE, DOUBLE D) { return D; }},
	    {5, 0, [](DOUBLE S, DOUBLE, DOUBLE D) { return S + D * (1 - S / 255); }},
	    {6, 0, [](DOUBLE S, DOUBLE, DOUBLE D) { return D * (1 - S / 255); }},
	};
	UTexture* Diffuse = SolidKitTexture(4, 4, S);
	// Black with alpha 128: opacity must come from the alpha channel. Taken from the colour it
	// would be 0 and leave the plain grey.
	UTexture* Opacity = SolidKitTexture(4, 4, FColor(0, 0, 0, 128));
	for (const auto& R : Rows)
	{
		UShader* Shader = New<UShader>();
		Shader->Diffuse = Diffuse;
		Shader->OutputBlending = R.Blending;
		if (R.Opacity)
			Shader->Opacity = Opacity;
		const FColor Got = DrawOverGrey(Shader);
		const std::string What = "OutputBlending " + std::to_string(R.Blending) + (R.Opacity ? " with opacity" : "");
		ExpectNear(Got, Clamp255(R.Blend(S.R, Alpha, 128)), Clamp255(R.Blend(S.G, Alpha, 128)),
		           Clamp255(R.Blend(S.B, Alpha, 128)), What);
	}
}

TEST_P(MaterialDisplay, FinalBlendModesOverGrey)
{
	const FColor S(200, 100, 50, 128);
	const DOUBLE Alpha = 128 / 255.0;
	// The index is the FrameBufferBlending value, so the order of the entries matters. Alpha comes
	// from the source texture itself here. In mode 3 the source is not scaled by it: green is 100
	// + 128 * (1 - A), about 164, where mode 2 gives about 114.
	const FBlend Modes[8] = {
	    [](DOUBLE S, DOUBLE, DOUBLE) { return S; },
	    [](DOUBLE S, DOUBLE, DOUBLE D) { return 2 * S * D / 255; },
	    [](DOUBLE S, DOUBLE A, DOUBLE D) { return S * A + D * (1 - A); },
	    [](DOUBLE S, DOUBLE A, DOUBLE D) { return S + D * (1 - A); },
	    [](DOUBLE S, DOUBLE, DOUBLE D) { return S + D * (1 - S / 255); },
	    [](DOUBLE S, DOUBLE, DOUBLE D) { return D * (1 - S / 255); },
	    [](DOUBLE S, DOUBLE A, DOUBLE D) { return S * A + D; },
	    [](DOUBLE, DOUBLE, DOUBLE D) { return D; },
	};
	UTexture* Source = SolidKitTexture(4, 4, S);
	for (BYTE Mode = 0; Mode < 8; Mode++)
	{
		UFinalBlend* F = New<UFinalBlend>();
		F->Material = Source;
		F->FrameBufferBlending = Mode;
		const FColor Got = DrawOverGrey(F);
		ExpectNear(Got, Clamp255(Modes[Mode](S.R, Alpha, 128)), Clamp255(Modes[Mode](S.G, Alpha, 128)),
		           Clamp255(Modes[Mode](S.B, Alpha, 128)), "FrameBufferBlending " + std::to_string(Mode));
	}
}

TEST_P(MaterialDisplay, PointLightBrightensTheCentre)
{
	Begin(FColor(0, 0, 0, 255));
	RI->EnableLighting(1, 0, 0, nullptr, 0, FSphere(FVector(0, 0, 0), -1.0f));
	// With black ambient and static lighting off, the point light alone brightens the grid.
	RI->SetAmbientLight(FColor(0, 0, 0, 0));
	FDynamicLight Light;
	Light.Color = FPlane(1, 1, 1, 1);
	// The light is 0.5 in front of the grid's centre and 1.5 from its corners. The corners are
	// still within the radius of 2 but are lit at a slant, so the test compares brightness instead
	// of expecting black there.
	Light.Position = FVector(0, 0, 0.5f);
	Light.Radius = 2.0f;
	RI->SetLight(0, &Light, 1.0f);
	RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
	// Lighting is per vertex: a grid of 8 x 8 quads, with a vertex at the
	// centre.
	constexpr INT N = 8;
	BYTE* Buffer = nullptr;
	// Position and normal take 12 bytes each. If this fails the test returns with the frame open,
	// and TearDown closes it.
	ASSERT_EQ(RI->LockDynBuffer(&Buffer, N * N * 4, 24, DVF_Position | DVF_Normal), N * N * 4);
	const INT Corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (INT q = 0; q < N * N; q++)
		for (INT v = 0; v < 4; v++)
		{
			// q % N is the column and q / N, an integer division, the row. Quad 36 is column 4,
			// row 4, so its first corner is at -1 + 2 * 4 / 8 = 0 on both axes, the centre vertex.
			// An odd N would have none.
			const FLOAT X = -1 + 2.0f * (q % N + Corners[v][0]) / N, Y = -1 + 2.0f * (q / N + Corners[v][1]) / N;
			const FLOAT Vertex[6] = {X, Y, 0, 0, 0, 1};
			appMemcpy(Buffer + (q * 4 + v) * 24, Vertex, 24);
		}
	RI->DrawDynQuads(N * N);
	const std::vector<FColor> Pixels = End();
	const FColor Centre = Pixels[(H / 2) * W + W / 2];
	const FColor Corner = Pixels[2 * W + 2];
	EXPECT_GT(Centre.R, Corner.R + 40) << INT(Centre.R) << " vs " << INT(Corner.R);
	EXPECT_GT(Centre.G, Corner.G + 40);
}

TEST_P(MaterialDisplay, FogCoversAFarQuad)
{
	Begin(FColor(0, 0, 0, 255));
	// Depth is squeezed so that z = -200 stays inside the clip volume.
	FMatrix Projection = FMatrix::Identity;
	// Scales -200 to -0.2. Unscaled, the quad would be clipped away and the black clear would
	// remain.
	Projection.M[2][2] = 0.001f;
	RI->SetTransform(TT_CameraToScreen, Projection);
	// Fog is complete at distance 100 and the quad is at 200, so none of its blue may show through
	// the green.
	RI->SetDistanceFog(1, 0.0f, 100.0f, FColor(0, 255, 0, 255));
	RI->SetMaterial(nullptr, nullptr, nullptr, nullptr);
	DrawQuad(FColor(0, 0, 255, 255), -200.0f);
	RI->SetDistanceFog(0, 0, 0, FColor(0, 0, 0, 0));
	ExpectNear(End()[(H / 2) * W + W / 2], 0, 255, 0, "fogged");
}
