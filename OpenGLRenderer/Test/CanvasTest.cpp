// The canvas, its text and natives, and the 2-D batcher, checked through the
// batcher's pending vertices and the recording render interface.
#include "Kit/RenderTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace ZrRenderTest;

namespace
{
// A tile as the batcher holds it: screen rectangle, texel rectangle (the
// texture coordinates times the material's size), colour.
struct FTile
{
	FLOAT X1, Y1, X2, Y2, U1, V1, U2, V2;
	FColor Color;
};

// Gives each test a fresh 800 x 600 canvas whose batcher draws into a recording interface. Tests
// look either at the vertices still pending in the batcher (Tiles) or at the calls a flush has
// recorded (DrawLines).
class CanvasTest : public testing::Test
{
protected:
	FRecordingRenderInterface RI;
	UCanvas* Canvas = nullptr;
	UFont* Font = nullptr;
	UTexture* Page = nullptr;
	UBOOL SavedOpenGL = 0;

	void SetUp() override
	{
		EnsureRenderObjects();
		// GIsOpenGL is a global that decides colour order and pixel offset, so it is set before
		// the batcher is made and put back in TearDown for the tests that follow.
		SavedOpenGL = GIsOpenGL;
		GIsOpenGL = 1;
		Canvas = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
		Canvas->Batcher = new FCanvasUtil(nullptr, &RI);
		Canvas->Batcher->SetSize(800, 600);
		Canvas->ColorScale = FPlane(1, 1, 1, 1);
		Canvas->RenderStyle = RSTY_Normal;
		Canvas->TextScaleX = Canvas->TextScaleY = 1.f;
		Canvas->PenColor = FColor(255, 255, 255, 255);
		Canvas->ClipWidth = 800.f;
		Canvas->ClipHeight = 600.f;
		Canvas->ScreenWidth = 800;
		Canvas->ScreenHeight = 600;
	}
	void TearDown() override
	{
		// The pending vertices are dropped first, so that the batcher is deleted with nothing left
		// to draw.
		Canvas->Batcher->Vertices.Empty();
		Canvas->Batcher->NumPrimitives = 0;
		delete Canvas->Batcher;
		Canvas->Batcher = nullptr;
		delete Canvas;
		GIsOpenGL = SavedOpenGL;
	}

	// A font of 10 x 12 glyphs for codes 0..255 on one page, gap 2.
	UFont* TestFont()
	{
		if (!Font)
		{
			Font = ConstructObject<UFont>(UFont::StaticClass(), UObject::GetTransientPackage());
			Page = SolidKitTexture(256, 256, FColor(255, 255, 255, 255));
			Font->Textures.AddItem(Page);
			for (INT c = 0; c < 256; c++)
			{
				FFontCharacter G{};
				// Glyphs sit in cells of 16 x 16 texels, sixteen to a row. 'a' is code 97, which
				// gives column 1 and row 6, so its texels start at (16, 96).
				G.StartU = (c % 16) * 16;
				G.StartV = (c / 16) * 16;
				G.USize = 10;
				G.VSize = 12;
				G.TextureIndex = 0;
				Font->Characters.AddItem(G);
			}
			// With a gap of 2 each glyph moves the text on by 12 pixels at scale 1. Tests that
			// want round tens set Kerning to 0; the font belongs to one fixture, so this does not
			// leak into another test.
			Font->Kerning = 2;
			Font->Scale = 1.f;
		}
		return Font;
	}

	// Turns the pending vertices back into rectangles, using the batcher's current material for
	// the texel scale. A flush empties the vertices, so call this before flushing; without a
	// material or size the coordinates stay unscaled.
	std::vector<FTile> Tiles()
	{
		std::vector<FTile> Out;
		FCanvasUtil* B = Canvas->Batcher;
		UMaterial* M = B->CurrentMaterial;
		FLOAT Us = M && M->MaterialUSize() ? FLOAT(M->MaterialUSize()) : 1.f;
		FLOAT Vs = M && M->MaterialVSize() ? FLOAT(M->MaterialVSize()) : 1.f;
		// A tile is two triangles of six vertices, and vertices 0 and 2 of them are opposite
		// corners, which is enough to recover the rectangle.
		for (INT i = 0; i + 5 < B->Vertices.Num(); i += 6)
		{
			const FCanvasVertex& A = B->Vertices(i);
			const FCanvasVertex& C = B->Vertices(i + 2);
			// The batcher's stream is dynamic: its colours are in the
			// device's order, R, G, B, A for OpenGL.
			BYTE Bytes[4];
			appMemcpy(Bytes, &A.Color, 4);
			const FColor Col = GIsOpenGL ? FColor(Bytes[0], Bytes[1], Bytes[2], Bytes[3])
			                             : FColor(Bytes[2], Bytes[1], Bytes[0], Bytes[3]);
			Out.push_back({A.X, A.Y, C.X, C.Y, A.U * Us, A.V * Vs, C.U * Us, C.V * Vs, Col});
		}
		return Out;
	}

	// Keeps the material and draw calls of the recording, in order, and leaves out state calls the
	// flush tests do not compare.
	std::vector<std::string> DrawLines() const
	{
		std::vector<std::string> Out;
		for (const std::string& L : RI.Lines())
			if (L.rfind("DrawPrimitive", 0) == 0 || L.rfind("SetMaterial", 0) == 0)
				Out.push_back(L);
		return Out;
	}

	// Runs a canvas native on Canvas with the operands given as code.
	void RunNative(Native Func, const std::vector<BYTE>& Operands)
	{
		// The owner class is made once for all tests and rooted, so that it outlives each of them;
		// a new function node holds the operands of each call.
		static UClass* Owner = nullptr;
		if (!Owner)
		{
			Owner = ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("CanvasTestPkg")),
			                                FName(TEXT("CanvasTestOwner")));
			Owner->SuperField = nullptr;
			Owner->AddToRoot();
		}
		UFunction* Node = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
		for (BYTE B : Operands)
			Node->Script.AddItem(B);
		// The end marker follows the last operand, so a native that looks for an optional argument
		// finds the end of the list instead. A test can therefore leave that argument out.
		Node->Script.AddItem(EX_EndFunctionParms);
		Node->Script.AddItem(EX_Nothing);
		FFrame Stack(Canvas, Node, 0, nullptr);
		Func(Canvas, Stack, nullptr);
		Node->Script.Empty();
	}
};

// Operand encoders.
void PutObject(std::vector<BYTE>& Code, UObject* Obj)
{
	Code.push_back(EX_ObjectConst);
	// In script code an object operand is its token followed by a four-byte reference, not a
	// pointer, hence the encoding before the bytes are copied.
	const DWORD Ref = appEncodeScriptObject(Obj);
	const BYTE* P = reinterpret_cast<const BYTE*>(&Ref);
	Code.insert(Code.end(), P, P + 4);
}
void PutFloat(std::vector<BYTE>& Code, FLOAT V)
{
	Code.push_back(EX_FloatConst);
	const BYTE* P = reinterpret_cast<const BYTE*>(&V);
	Code.insert(Code.end(), P, P + 4);
}
std::vector<BYTE> TileOperands(UObject* Mat, std::initializer_list<FLOAT> Values)
{
	std::vector<BYTE> Code;
	PutObject(Code, Mat);
	for (FLOAT V : Values)
		PutFloat(Code, V);
	return Code;
}

// Compares positions and texels but not the colour, which is why the expected tiles leave it as
// {}. Texels get a small tolerance because Tiles multiplies normalised coordinates back by the
// material's size.
void ExpectTile(const FTile& T, const FTile& E, const char* What)
{
	SCOPED_TRACE(What);
	EXPECT_FLOAT_EQ(T.X1, E.X1);
	EXPECT_FLOAT_EQ(T.Y1, E.Y1);
	EXPECT_FLOAT_EQ(T.X2, E.X2);
	EXPECT_FLOAT_EQ(T.Y2, E.Y2);
	EXPECT_NEAR(T.U1, E.U1, 1e-4);
	EXPECT_NEAR(T.V1, E.V1, 1e-4);
	EXPECT_NEAR(T.U2, E.U2, 1e-4);
	EXPECT_NEAR(T.V2, E.V2, 1e-4);
}
} // namespace

/*-----------------------------------------------------------------------------
    Tiles.
-----------------------------------------------------------------------------*/

TEST_F(CanvasTest, StretchedTilesCutTheMaterialIntoItsPieces)
{
	UTexture* M = SolidKitTexture(32, 32, FColor(255, 255, 255, 255));
	Canvas->RenderStyle = RSTY_Normal;
	// The 32 x 32 material is cut into 16-texel halves. Its corners keep their size, so the middle
	// spans 10 + 16 = 26 to 110 - 16 = 94 across and 36 to 54 down, and is filled from the single
	// texel at 16.
	Canvas->DrawTileStretched(M, 10, 20, 100, 50);
	// Edges (top, bottom), sides (left, right), centre, then the corners.
	const FTile Nine[] = {
	    {26, 20, 94, 36, 16, 0, 17, 16, {}},   {26, 54, 94, 70, 16, 16, 17, 32, {}},
	    {10, 36, 26, 54, 0, 16, 16, 17, {}},   {94, 36, 110, 54, 16, 16, 32, 17, {}},
	    {26, 36, 94, 54, 16, 16, 17, 17, {}},  {10, 20, 26, 36, 0, 0, 16, 16, {}},
	    {94, 20, 110, 36, 16, 0, 32, 16, {}},  {10, 54, 26, 70, 0, 16, 16, 32, {}},
	    {94, 54, 110, 70, 16, 16, 32, 32, {}},
	};
	std::vector<FTile> T = Tiles();
	ASSERT_EQ(T.size(), 9u);
	for (size_t i = 0; i < 9; i++)
		ExpectTile(T[i], Nine[i], ("piece " + std::to_string(i)).c_str());
	// The pen is left at the tile's position, not moved past its width.
	EXPECT_EQ(Canvas->PenX, 10.f);
	EXPECT_EQ(Canvas->PenY, 20.f);

	// Into 20 x 20: the outer 10 x 10 of each quarter.
	Canvas->Batcher->Flush();
	// Half of 20 is less than the 16-pixel corner, so the corners are cropped rather than
	// squeezed: the right ones start at texel 32 - 10 = 22, and no edges or centre remain.
	Canvas->DrawTileStretched(M, 0, 0, 20, 20);
	const FTile Corners[] = {{0, 0, 10, 10, 0, 0, 10, 10, {}},
	                         {10, 0, 20, 10, 22, 0, 32, 10, {}},
	                         {0, 10, 10, 20, 0, 22, 10, 32, {}},
	                         {10, 10, 20, 20, 22, 22, 32, 32, {}}};
	T = Tiles();
	ASSERT_EQ(T.size(), 4u);
	for (size_t i = 0; i < 4; i++)
		ExpectTile(T[i], Corners[i], ("corner " + std::to_string(i)).c_str());

	// Stretched or scaled: whole 16 x 16 quarters into 10 x 10.
	Canvas->Batcher->Flush();
	Canvas->DrawTileStretchedOrScaled(M, 0, 0, 20, 20, -1, -1);
	const FTile Quarters[] = {{0, 0, 10, 10, 0, 0, 16, 16, {}},
	                          {10, 0, 20, 10, 16, 0, 32, 16, {}},
	                          {0, 10, 10, 20, 0, 16, 16, 32, {}},
	                          {10, 10, 20, 20, 16, 16, 32, 32, {}}};
	T = Tiles();
	ASSERT_EQ(T.size(), 4u);
	for (size_t i = 0; i < 4; i++)
		ExpectTile(T[i], Quarters[i], ("quarter " + std::to_string(i)).c_str());
}

TEST_F(CanvasTest, JustifiedPatternAndColourTiles)
{
	UTexture* Wide = SolidKitTexture(64, 32, FColor(255, 255, 255, 255));
	// The 64 x 32 material grows by 100 / 64 to fill the width, which makes it 100 x 50.
	// Justification 1 halves the 50 pixels left over, so it runs from 25 to 75.
	Canvas->DrawTileJustified(Wide, 0, 0, 100, 100, 1);
	std::vector<FTile> T = Tiles();
	ASSERT_EQ(T.size(), 1u);
	ExpectTile(T[0], {0, 25, 100, 75, 0, 0, 64, 32, {}}, "justified");

	Canvas->Batcher->Flush();
	UTexture* Square = SolidKitTexture(64, 64, FColor(255, 255, 255, 255));
	// Pattern texels follow the screen position, so neighbouring tiles line up. At scale 0.5, X =
	// 100 gives 50, plus one texture width of 64 makes 114, and 32 pixels cover 16 texels, ending
	// at 130.
	Canvas->DrawPattern(Square, 100, 50, 32, 32, 0.5f, 0, 0, 0, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
	T = Tiles();
	ASSERT_EQ(T.size(), 1u);
	ExpectTile(T[0], {100, 50, 132, 82, 114, 89, 130, 105, {}}, "pattern");

	Canvas->Batcher->Flush();
	// Colour parts are held between 0 and 1 before they become bytes, so 2 gives 255 and -1 gives
	// 0. The conversion cuts off the fraction: 0.5 * 255 = 127.5 becomes 127.
	Canvas->DrawTile(Square, 0, 0, 1, 1, 0, 0, 1, 1, 0, FPlane(2, 0.5f, -1, 1), FPlane(0, 0, 0, 0));
	T = Tiles();
	ASSERT_EQ(T.size(), 1u);
	EXPECT_EQ(T[0].Color.R, 255);
	EXPECT_EQ(T[0].Color.G, 127);
	EXPECT_EQ(T[0].Color.B, 0);
	EXPECT_EQ(T[0].Color.A, 255);
	// Red comes first in the stream, as OpenGL reads four bytes.
	EXPECT_EQ(reinterpret_cast<const BYTE*>(&Canvas->Batcher->Vertices(0).Color)[0], 255);
	EXPECT_EQ(reinterpret_cast<const BYTE*>(&Canvas->Batcher->Vertices(0).Color)[2], 0);

	// The override alpha leaves the canvas in the alpha style.
	Canvas->bOverrideAlpha = 1;
	Canvas->OverrideAlpha = 0.5f;
	Canvas->DrawTile(Square, 0, 0, 1, 1, 0, 0, 1, 1, 0, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
	EXPECT_EQ(Canvas->RenderStyle, RSTY_Alpha);
	EXPECT_EQ(Tiles().back().Color.A, 127);
}

TEST_F(CanvasTest, TheTransformMapsPixelsToClipSpace)
{
	const struct
	{
		UBOOL OpenGL;
		// Under OpenGL pixel (0, 0) is the top left corner of clip space and (800, 600) the bottom
		// right. In the other mode the corner lies at (0.5, 0.5), half a pixel in.
		FLOAT X, Y, CX, CY;
	} Cases[] = {{1, 0, 0, -1, 1}, {1, 400, 300, 0, 0}, {1, 800, 600, 1, -1}, {0, 0.5f, 0.5f, -1, 1}};
	for (const auto& C : Cases)
	{
		GIsOpenGL = C.OpenGL;
		// The size is set again after the flag changes, so that the matrices are worked out for
		// the mode under test.
		Canvas->Batcher->SetSize(800, 600);
		const FPlane P = Canvas->Batcher->ScreenToCanvas.TransformFPlane(FPlane(C.X, C.Y, 0, 1));
		EXPECT_NEAR(P.X, C.CX, 1e-5) << C.X;
		EXPECT_NEAR(P.Y, C.CY, 1e-5) << C.Y;
		const FPlane Back = Canvas->Batcher->CanvasToScreen.TransformFPlane(P);
		EXPECT_NEAR(Back.X, C.X, 1e-3);
	}
	GIsOpenGL = 1;
}

TEST_F(CanvasTest, FlushesFollowMaterialsAndStyles)
{
	UTexture* A = SolidKitTexture(8, 8, FColor(255, 0, 0, 255));
	UTexture* B = SolidKitTexture(8, 8, FColor(0, 255, 0, 255));
	const FPlane White(1, 1, 1, 1), Fog(0, 0, 0, 0);
	// Nothing pending: no call at all.
	Canvas->Batcher->Flush();
	EXPECT_TRUE(RI.Calls.empty());

	// Two textured tiles of one texture, translucent then additive: a
	// flush between them (one draw each).
	Canvas->RenderStyle = RSTY_Translucent;
	Canvas->DrawTile(A, 0, 0, 8, 8, 0, 0, 8, 8, 0, White, Fog);
	Canvas->RenderStyle = RSTY_Additive;
	Canvas->DrawTile(A, 8, 0, 8, 8, 0, 0, 8, 8, 0, White, Fog);
	Canvas->Batcher->Flush();
	// The third number is the triangle count and the last the highest vertex index. One tile has 2
	// triangles and vertices 0 to 5; the second draw starts at 0 again because the flush emptied
	// the batch.
	EXPECT_EQ(DrawLines(), (std::vector<std::string>{"SetMaterial(material)", "DrawPrimitive(0,0,2,0,5)",
	                                                 "SetMaterial(material)", "DrawPrimitive(0,0,2,0,5)"}));

	// Two shader tiles in different styles: one run, no flush between.
	RI.Clear();
	UShader* S = ConstructObject<UShader>(UShader::StaticClass(), UObject::GetTransientPackage());
	Canvas->RenderStyle = RSTY_Translucent;
	Canvas->DrawTile(S, 0, 0, 8, 8, 0, 0, 8, 8, 0, White, Fog);
	Canvas->RenderStyle = RSTY_Additive;
	Canvas->DrawTile(S, 8, 0, 8, 8, 0, 0, 8, 8, 0, White, Fog);
	Canvas->Batcher->Flush();
	// Both tiles share one draw: 4 triangles over vertices 0 to 11. The style change does not
	// split them, as the shader is not wrapped in a blend the way a plain texture is.
	EXPECT_EQ(DrawLines(), (std::vector<std::string>{"SetMaterial(material)", "DrawPrimitive(0,0,4,0,11)"}));

	// Alternating textures in the normal style: one draw per run.
	RI.Clear();
	Canvas->RenderStyle = RSTY_Normal;
	for (UTexture* T : {A, A, B, A})
		Canvas->DrawTile(T, 0, 0, 8, 8, 0, 0, 8, 8, 0, White, Fog);
	Canvas->Batcher->Flush();
	// A, A, B, A makes three runs, each with one SetMaterial and one DrawPrimitive.
	EXPECT_EQ(DrawLines().size(), 6u);
	// The flush's state: pushed, fog off, transforms, the dynamic stream.
	const std::vector<std::string> L = RI.Lines();
	ASSERT_GE(L.size(), 10u);
	EXPECT_EQ(L[0], "PushState()");
	EXPECT_EQ(L.back(), "PopState()");
}

TEST_F(CanvasTest, BlendWrapperTakesTheStylesBlend)
{
	UTexture* A = SolidKitTexture(8, 8, FColor(255, 0, 0, 255));
	const struct
	{
		BYTE Style;
		BYTE Blending;
		UBOOL AlphaTest;
		BYTE Ref;
	} Cases[] = {{RSTY_Masked, 0, 1, 127},  {RSTY_Translucent, 4, 0, 0}, {RSTY_Modulated, 1, 0, 0},
	             {RSTY_Alpha, 2, 1, 0},     {RSTY_Additive, 6, 1, 0},   {RSTY_Subtractive, 5, 0, 0}};
	for (const auto& C : Cases)
	{
		Canvas->RenderStyle = C.Style;
		Canvas->DrawTile(A, 0, 0, 8, 8, 0, 0, 8, 8, 0, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
		// For these styles the batcher's material is a final blend around the texture, not the
		// texture itself. It is looked at before the flush, while the tile is still pending.
		UFinalBlend* B = Cast<UFinalBlend>(Canvas->Batcher->CurrentMaterial);
		ASSERT_NE(B, nullptr) << INT(C.Style);
		EXPECT_EQ(B->Material, A);
		EXPECT_EQ(B->FrameBufferBlending, C.Blending) << INT(C.Style);
		EXPECT_EQ(B->AlphaTest != 0, C.AlphaTest != 0) << INT(C.Style);
		// The reference value is compared only where alpha testing is on; otherwise it has no
		// effect on the picture.
		if (C.AlphaTest)
		{
			EXPECT_EQ(B->AlphaRef, C.Ref);
		}
		Canvas->Batcher->Flush();
	}
	Canvas->RenderStyle = RSTY_Normal;
	Canvas->DrawTile(A, 0, 0, 8, 8, 0, 0, 8, 8, 0, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
	// The normal style needs no wrapper, so the texture itself is the current material again, even
	// after the loop has used wrappers around it.
	EXPECT_EQ(Canvas->Batcher->CurrentMaterial, A);
}

TEST_F(CanvasTest, SetClipAndMissingMaterials)
{
	Canvas->PenX = 5;
	Canvas->SetClip(10, 20, 300, 200);
	EXPECT_EQ(Canvas->OriginX, 10.f);
	EXPECT_EQ(Canvas->OriginY, 20.f);
	EXPECT_EQ(Canvas->ClipWidth, 300.f);
	EXPECT_EQ(Canvas->ClipHeight, 200.f);
	// The pen is relative to the clip rectangle, so the 5 set before must not survive a new one.
	EXPECT_EQ(Canvas->PenX, 0.f);
	Canvas->DrawTileStretched(nullptr, 1, 2, 3, 4);
	Canvas->DrawTileJustified(nullptr, 1, 2, 3, 4, 1);
	Canvas->DrawTile(nullptr, 0, 0, 1, 1, 0, 0, 1, 1, 0, FPlane(1, 1, 1, 1), FPlane(0, 0, 0, 0));
	EXPECT_EQ(Canvas->Batcher->Vertices.Num(), 0);
	EXPECT_EQ(Canvas->PenX, 1.f); // the stretched tile assigns the pen first
}

/*-----------------------------------------------------------------------------
    Text.
-----------------------------------------------------------------------------*/

TEST_F(CanvasTest, GlyphsAdvanceByWidthSpacingAndGap)
{
	UFont* F = TestFont();
	Canvas->SpacingX = 1.f;
	FPlane Color(1, 1, 1, 1);
	// One glyph moves on by its width 10, the spacing 1 and the font's gap 2, which makes 13;
	// three glyphs give 39.
	EXPECT_EQ(DrawString(Canvas, F, 1.f, 1.f, 0, 0, TEXT("a"), Color, 0, 0), 13);
	EXPECT_EQ(DrawString(Canvas, F, 1.5f, 1.5f, 0, 0, TEXT("a"), Color, 0, 0), 19);
	EXPECT_EQ(DrawString(Canvas, F, 1.f, 1.f, 0, 0, TEXT("abc"), Color, 0, 0), 39);
	// A colour code lasts to the end of its call.
	Canvas->Batcher->Vertices.Empty();
	FPlane Coded(1, 1, 1, 0.5f);
	// Code 27 takes the next three characters as red, green and blue, and draws no glyph. Blue 1
	// becomes 1 / 255 and the alpha returns to 1, so 'a' keeps alpha 127 and 'b' has 255. The
	// plane is passed by reference and shows the change afterwards.
	const TCHAR Text[] = {'a', 27, 255, 255, 1, 'b', 0};
	DrawString(Canvas, F, 1.f, 1.f, 0, 0, Text, Coded, 0, 0);
	EXPECT_NEAR(Coded.Z, 1.f / 255.f, 1e-6);
	EXPECT_EQ(Coded.W, 1.f);
	std::vector<FTile> T = Tiles();
	ASSERT_EQ(T.size(), 2u);
	EXPECT_LE(T[1].Color.B, 1);
	EXPECT_EQ(T[1].Color.A, 255);
	EXPECT_EQ(T[0].Color.B, 255);
	EXPECT_EQ(T[0].Color.A, 127);
}

TEST_F(CanvasTest, HotKeysUnderlineTheMarkedGlyph)
{
	UFont* F = TestFont();
	FPlane Color(1, 1, 1, 1);
	// Character 4 marks the glyph after it and takes no room, so the advance is three glyphs of
	// 12. The underscore is a fourth tile at the same X as 'b' and does not move the text on.
	const TCHAR Text[] = {'a', 4, 'b', 'c', 0};
	const INT Advance = DrawString(Canvas, F, 1.f, 1.f, 0, 0, Text, Color, 0, 1);
	EXPECT_EQ(Advance, 36); // a, b, c
	std::vector<FTile> T = Tiles();
	ASSERT_EQ(T.size(), 4u); // a, b, the underscore over b, c
	EXPECT_EQ(T[1].X1, 12.f);
	EXPECT_EQ(T[2].X1, 12.f);
	// '_' is code 95, thus column 15 of the page and texel 240.
	EXPECT_EQ(T[2].U1, FLOAT(('_' % 16) * 16));
	EXPECT_EQ(T[3].X1, 24.f);
}

TEST_F(CanvasTest, ClippedGlyphsAreCut)
{
	UFont* F = TestFont();
	FPlane Color(1, 1, 1, 1);
	Canvas->ClipWidth = 100;
	// 'a' covers -5 to 5, so its left half is cut and its texels start 5 further in, at 21 instead
	// of 16.
	DrawString(Canvas, F, 1.f, 1.f, -5, 0, TEXT("ab"), Color, 1, 0);
	std::vector<FTile> T = Tiles();
	ASSERT_EQ(T.size(), 2u);
	EXPECT_EQ(T[0].X1, 0.f);
	EXPECT_EQ(T[0].X2, 5.f);
	EXPECT_NEAR(T[0].U1, FLOAT(('a' % 16) * 16) + 5.f, 1e-3);
	// Entirely outside: not drawn, the next glyph still moves on.
	Canvas->Batcher->Vertices.Empty();
	// 'a' lies at -20 to -10 and is skipped, but still counts 12, which puts 'b' at -8 to 2,
	// partly visible. The returned advance covers both glyphs.
	EXPECT_EQ(DrawString(Canvas, F, 1.f, 1.f, -20, 0, TEXT("ab"), Color, 1, 0), 24);
	EXPECT_EQ(Tiles().size(), 1u);
}

TEST_F(CanvasTest, WrappedPrintBreaksAtWords)
{
	UFont* F = TestFont();
	F->Kerning = 0;
	Canvas->ClipWidth = 100;
	INT XL = 0, YL = 0;
	// At 10 pixels a character the first line holds "aaaa bbbb", 90 wide, since the third word
	// would pass 100. XL is the widest line and YL two lines of 12.
	Canvas->WrappedPrint(RSTY_Normal, XL, YL, F, 1.f, 1.f, 0, TEXT("aaaa bbbb cccc"));
	EXPECT_EQ(XL, 90);
	EXPECT_EQ(YL, 24);
	EXPECT_EQ(Canvas->PenX, 0.f);
	EXPECT_EQ(Canvas->PenY, 24.f);
	std::vector<FTile> T = Tiles();
	// The space inside a line counts as a tile, the one at the break does not: 9 + 4 = 13. Tile 9
	// is the first of the second line.
	ASSERT_EQ(T.size(), 13u); // 'aaaa bbbb' and 'cccc'
	EXPECT_EQ(T[9].Y1, 12.f);
	EXPECT_EQ(T[9].X1, 0.f);

	// Measuring moves the pen as printing does; an empty text nothing.
	Canvas->PenX = Canvas->PenY = 0;
	// RSTY_None measures without drawing, but callers still have to reckon with a moved pen.
	Canvas->WrappedPrint(RSTY_None, XL, YL, F, 1.f, 1.f, 0, TEXT("aaaa bbbb cccc"));
	EXPECT_EQ(Canvas->PenY, 24.f);
	Canvas->WrappedPrint(RSTY_None, XL, YL, F, 1.f, 1.f, 0, TEXT(""));
	EXPECT_EQ(XL, 0);
	EXPECT_EQ(YL, 0);
	EXPECT_EQ(Canvas->PenY, 24.f);
	// A line feed ends the line; the text after it goes on the next line.
	Canvas->PenY = 0;
	Canvas->WrappedPrint(RSTY_None, XL, YL, F, 1.f, 1.f, 0, TEXT("ab\ncd"));
	EXPECT_EQ(YL, 24);
	EXPECT_EQ(XL, 20);
	// A colour code ends with its line.
	Canvas->Batcher->Vertices.Empty();
	Canvas->PenY = 0;
	const TCHAR Coded[] = {27, 1, 1, 1, 'a', 'a', ' ', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 'b', 0};
	Canvas->ClipWidth = 90;
	// The text is 110 pixels wide in a clip of 90, so it breaks after "aa" and the eight b's go on
	// the next line, back in the canvas colour.
	Canvas->WrappedPrint(RSTY_Normal, XL, YL, F, 1.f, 1.f, 0, Coded);
	T = Tiles();
	ASSERT_EQ(T.size(), 10u);
	EXPECT_LE(T[0].Color.R, 1);
	EXPECT_EQ(T.back().Color.R, 255);
}

TEST_F(CanvasTest, MeasuringSplittingAndJustifying)
{
	UFont* F = TestFont();
	Canvas->SpacingX = 1;
	FLOAT XL = -1, YL = -1;
	Canvas->ClippedStrLen(F, 1.f, 1.f, XL, YL, TEXT("ab"));
	// The last glyph counts its bare width, without spacing or gap: 13 for 'a' and 10 for 'b'.
	EXPECT_EQ(XL, 23.f);
	EXPECT_EQ(YL, 12.f);

	Canvas->SpacingX = 0;
	F->Kerning = 0;
	Canvas->TextFont = F;
	const struct
	{
		const TCHAR* Text;
		FLOAT Width;
		// Separators next to each other give empty lines, and an empty text gives none. At width 0
		// each line still takes one character, so the split comes to an end.
		std::vector<std::string> Lines;
	} Cases[] = {{TEXT("one|two"), 200, {"one", "two"}},
	             {TEXT("||x"), 200, {"", "", "x"}},
	             {TEXT("aaaa bbbb cccc"), 100, {"aaaa bbbb", "cccc"}},
	             {TEXT("abc"), 0, {"a", "b", "c"}},
	             {TEXT(""), 100, {}}};
	for (const auto& C : Cases)
	{
		TArray<FString> Out;
		Canvas->WrapStringToArray(C.Text, &Out, C.Width, nullptr, '|');
		std::vector<std::string> Got;
		for (INT i = 0; i < Out.Num(); i++)
			Got.push_back(Narrow(*Out(i)));
		EXPECT_EQ(Got, C.Lines) << Narrow(C.Text);
	}
	// A colour code carries on into the next lines.
	TArray<FString> Out;
	const TCHAR Coded[] = {27, 9, 9, 9, 'a', 'a', ' ', 'b', 'b', 0};
	Canvas->WrapStringToArray(Coded, &Out, 25, nullptr, '|');
	ASSERT_EQ(Out.Num(), 2);
	// The second line is the four-character colour code repeated, followed by "bb". Each line can
	// thus be drawn on its own in the right colour.
	EXPECT_EQ(Out(1).Len(), 6);
	EXPECT_EQ((*Out(1))[0], 27);

	// Justified: a 40-pixel text in a 100-pixel box.
	for (const auto& [Just, Pen] : {std::pair<BYTE, FLOAT>{1, 30.f}, {2, 60.f}, {0, 0.f}})
	{
		// The text leaves 60 pixels free: mode 1 puts half before it, mode 2 all of it, mode 0
		// none. Vertically (20 - 12) / 2 gives 4. The clip width used for the box is put back
		// afterwards.
		Canvas->DrawTextJustifiedText(Just, 0, 0, 100, 20, TEXT("abcd"));
		EXPECT_EQ(Canvas->PenX, Pen) << INT(Just);
		EXPECT_EQ(Canvas->PenY, 4.f);
		EXPECT_EQ(Canvas->ClipWidth, 800.f);
	}
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

TEST_F(CanvasTest, TileNativesMoveThePen)
{
	UTexture* M = SolidKitTexture(64, 32, FColor(255, 255, 255, 255));
	Canvas->PenX = 10;
	Canvas->PenY = 5;
	Canvas->SpacingX = 2;
	Canvas->LineHeight = 20;
	// The pen moves by the tile's width and SpacingX: 10 + 32 + 2 = 44. LineHeight keeps the
	// larger of its value and the tile's height, so 20 stays here and 8 becomes 16 below.
	RunNative(GNatives[466], TileOperands(M, {32, 16, 0, 0, 64, 32}));
	EXPECT_EQ(Canvas->PenX, 44.f);
	EXPECT_EQ(Canvas->PenY, 5.f);
	EXPECT_EQ(Canvas->LineHeight, 20.f);
	Canvas->LineHeight = 8;
	Canvas->RenderStyle = RSTY_None;
	Canvas->Batcher->Vertices.Empty();
	RunNative(GNatives[466], TileOperands(M, {32, 16, 0, 0, 64, 32}));
	EXPECT_EQ(Canvas->LineHeight, 16.f);
	// RSTY_None draws nothing, yet the pen moves on as for a visible tile: 44 + 34 = 78.
	EXPECT_EQ(Canvas->PenX, 78.f);
	EXPECT_EQ(Canvas->Batcher->Vertices.Num(), 0);

	// Clipped at the left and the bottom.
	Canvas->RenderStyle = RSTY_Normal;
	Canvas->PenX = -25;
	Canvas->PenY = 10;
	Canvas->SpacingX = 0;
	Canvas->ClipWidth = 200;
	Canvas->ClipHeight = 40;
	// 25 of the 100 pixels are cut at the left, which is 16 of the 64 texels. Downwards 30 of 50
	// pixels remain, so the texels end at 32 * 30 / 50 = 19.2.
	RunNative(GNatives[468], TileOperands(M, {100, 50, 0, 0, 64, 32}));
	std::vector<FTile> T = Tiles();
	ASSERT_EQ(T.size(), 1u);
	ExpectTile(T[0], {0, 10, 75, 40, 16, 0, 64, 19.2f, {}}, "clipped");
	EXPECT_EQ(Canvas->PenX, 75.f);

	// Beyond the clip width: nothing drawn, the pen ends at the clip edge.
	Canvas->Batcher->Vertices.Empty();
	Canvas->PenX = 250;
	Canvas->PenY = 0;
	Canvas->SpacingX = 3;
	RunNative(GNatives[468], TileOperands(M, {10, 10, 0, 0, 64, 32}));
	EXPECT_EQ(Canvas->Batcher->Vertices.Num(), 0);
	// The pen is pulled back to the clip width of 200, then the spacing of 3 is added.
	EXPECT_EQ(Canvas->PenX, 203.f);

	// The forwarding natives pass the pen without the origin.
	Canvas->Batcher->Vertices.Empty();
	Canvas->OriginX = Canvas->OriginY = 100;
	Canvas->PenX = 10;
	Canvas->PenY = 5;
	RunNative(static_cast<Native*>(appFindEngineCanvasNative(TEXT("intUCanvasexecDrawTileStretched")))[0],
	          TileOperands(M, {64, 32}));
	// The last piece is the bottom right corner. The 64 x 32 tile is split in halves, so it starts
	// 32 after the pen; with the origin added it would lie 100 further right.
	EXPECT_EQ(Tiles().back().X1, 10.f + 32.f);
}

TEST_F(CanvasTest, TextNativesKeepThePenRules)
{
	Canvas->TextFont = TestFont();
	Canvas->PenX = 10.75f;
	Canvas->PenY = -3.5f;
	// The string is followed by two float constants, each a token and four zero bytes, in the
	// places of the two values the native measures.
	std::vector<BYTE> Code{EX_StringConst, 'a', 'b', 0, EX_FloatConst, 0, 0, 0, 0, EX_FloatConst, 0, 0, 0, 0};
	RunNative(GNatives[464], Code);
	// The pen loses its fraction towards zero: -3.5 becomes -3, where rounding down would give -4.
	EXPECT_EQ(Canvas->PenX, 10.f);
	EXPECT_EQ(Canvas->PenY, -3.f);

	// A one-line text from (5, 20) with LineHeight 16.
	Canvas->SpacingX = 0;
	TestFont()->Kerning = 0;
	Canvas->PenX = 5;
	Canvas->PenY = 20;
	Canvas->LineHeight = 16;
	// With the last operand false the pen stays behind the text: 5 + 40 = 45 across and 20 + 12 =
	// 32 down, and LineHeight keeps 16.
	RunNative(GNatives[465], {EX_StringConst, 'a', 'b', 'c', 'd', 0, EX_False});
	EXPECT_EQ(Canvas->PenX, 45.f);
	EXPECT_EQ(Canvas->PenY, 32.f);
	EXPECT_EQ(Canvas->LineHeight, 16.f);
	Canvas->PenX = 5;
	Canvas->PenY = 20;
	// Leaving the operand out ends the line as well: the pen returns to 0, moves down a further 16
	// to 48, and LineHeight starts again from 0.
	RunNative(GNatives[465], {EX_StringConst, 'a', 'b', 'c', 'd', 0});
	EXPECT_EQ(Canvas->PenX, 0.f);
	EXPECT_EQ(Canvas->PenY, 48.f);
	EXPECT_EQ(Canvas->LineHeight, 0.f);
}

TEST_F(CanvasTest, WrapTextCutsTheFirstLine)
{
	UFont* F = TestFont();
	F->Kerning = 0;
	const struct
	{
		// A first word wider than the limit stays whole: "abcde" takes 50 pixels against 35. The
		// space at the break goes to neither part, and width 0 still takes one character.
		const TCHAR* Text;
		FLOAT Width;
		const char* Line;
		const char* Rest;
	} Cases[] = {{TEXT("abcde fghij"), 35, "abcde", "fghij"},
	             {TEXT("ab cd"), 25, "ab", "cd"},
	             {TEXT("a"), 5, "a", ""},
	             {TEXT(""), 5, "", ""},
	             {TEXT("abc"), 0, "a", "bc"}};
	for (const auto& C : Cases)
	{
		FString Text(C.Text), Line;
		// The call changes both strings: Line receives the first line and Text keeps what is left,
		// so it can be repeated until Text is empty.
		appCanvasWrapText(Text, Line, C.Width, F, 1.f);
		EXPECT_EQ(Narrow(*Line), C.Line) << Narrow(C.Text);
		EXPECT_EQ(Narrow(*Text), C.Rest) << Narrow(C.Text);
	}
	FString Text(TEXT("no font")), Line;
	// With no font nothing can be measured, so the whole text becomes the line and nothing is left
	// over.
	appCanvasWrapText(Text, Line, 10, nullptr, 1.f);
	EXPECT_EQ(Narrow(*Line), "no font");
	EXPECT_EQ(Text.Len(), 0);
}

/*-----------------------------------------------------------------------------
    Vertex pools.
-----------------------------------------------------------------------------*/

TEST_F(CanvasTest, VertexPoolsFitReuseAndExpire)
{
	// The pools hang on a global list that other tests may have filled, so each part begins by
	// emptying it.
	appFreeVertexPools();
	FTestVertexStream S1000, S900, S1100;
	S1000.Size = 1000;
	S900.Size = 900;
	S1100.Size = 1100;
	FVertexPool* P1 = GetVertexPool(&S1000);
	EXPECT_EQ(P1->Size, 1000);
	P1->SetClient(&S1000);
	EXPECT_EQ(GetVertexPool(&S1000), P1); // bound to this very stream
	FVertexPool* P2 = GetVertexPool(&S900); // P1 is bound: a new pool
	EXPECT_NE(P2, P1);
	P1->SetClient(nullptr);
	// Both pools are too small for 1100 bytes, even though the first is free again, so a new one
	// is made.
	EXPECT_EQ(GetVertexPool(&S1100)->Size, 1100);

	// Best fit, then nearest the head among equals.
	appFreeVertexPools();
	FTestVertexStream A, B, Need;
	A.Size = 1200;
	B.Size = 1100;
	Need.Size = 1000;
	FVertexPool* PA = GetVertexPool(&A);
	// The 1200-byte pool is bound while the second is requested, or it would be handed out for
	// 1100 as well. Once freed, the need for 1000 goes to the pool with 100 bytes to spare rather
	// than 200.
	PA->SetClient(&A);
	FVertexPool* PB = GetVertexPool(&B);
	PA->SetClient(nullptr);
	EXPECT_EQ(GetVertexPool(&Need), PB);
	// Equal slack: the one nearer the head (the later one).
	appFreeVertexPools();
	FTestVertexStream C1100;
	C1100.Size = 1100;
	FVertexPool* First = GetVertexPool(&B);
	First->SetClient(&B);
	FVertexPool* Second = GetVertexPool(&C1100);
	First->SetClient(nullptr);
	EXPECT_NE(First, Second);
	EXPECT_EQ(GetVertexPool(&Need), Second);
	// The pool PB pointed to went with appFreeVertexPools above, so it has to name a live one
	// before it is used again.
	PB = Second;

	// Revision offset after rebinding: last 7, new client at 1 reports 9.
	FTestVertexStream Other;
	Other.Revision = 1;
	PB->Revision = 7;
	PB->SetClient(&Other);
	// The reported revision must go on rising when the client changes, or the device would take
	// the old contents as current. The last value 7 plus 1 is added to the client's own 1; asking
	// twice does not raise it.
	EXPECT_EQ(PB->GetRevision(), 9);
	EXPECT_EQ(PB->GetRevision(), 9);

	// Life: a pool not marked dies at the next update; a used one lasts
	// 1000 updates.
	appFreeVertexPools();
	FVertexPool* Fresh = GetVertexPool(&A);
	(void)Fresh;
	UpdateVertexPools(nullptr);
	EXPECT_EQ(VertexPools, nullptr);
	FVertexPool* Used = GetVertexPool(&A);
	Used->SetClient(&A);
	Used->FramesLeft = 1000;
	// The first update also unbinds the client. After 999 updates one frame is left and the pool
	// is still the list's head; the next update removes it.
	for (INT i = 0; i < 999; i++)
		UpdateVertexPools(nullptr);
	EXPECT_EQ(VertexPools, Used);
	EXPECT_EQ(Used->Client, nullptr);
	UpdateVertexPools(nullptr);
	EXPECT_EQ(VertexPools, nullptr);
	appFreeVertexPools();
}
