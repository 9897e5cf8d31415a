// Images, section backgrounds and cool images on the recording canvas: a
// material at its own size cut to the box and aligned, a texel rectangle
// stretched, the client insets; the section's columns and its refused
// arrangements; the cool image's fades with the platform generator.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
class GUIImagesTest : public FGUIControllerTest
{
protected:
	void SetUp() override
	{
		FGUIControllerTest::SetUp();
		Page = NewPage(TEXT("ImagesPage"));
		Controller->MenuStack.AddItem(Page);
		Controller->ActivePage = Page;
	}
	UTexture* Material(INT U, INT V)
	{
		UTexture* T = New<UTexture>();
		T->USize = U;
		T->VSize = V;
		return T;
	}
	UGUIImage* Picture(BYTE ImageStyle, BYTE Align)
	{
		UGUIImage* I = Place<UGUIImage>(Page, UGUIImage::StaticClass(), 20, 30, 100, 50);
		I->Image = Material(64, 64);
		I->ImageStyle = ImageStyle;
		I->ImageAlign = Align;
		I->X1 = I->Y1 = I->X2 = I->Y2 = -1;
		I->ImageColor = FColor(255, 255, 255, 255);
		return I;
	}
	UGUIPage* Page = nullptr;
};
} // namespace

TEST_F(GUIImagesTest, AnImageDrawsByItsStyleAndAlignment)
{
	const struct
	{
		BYTE Style, Align;
		INT X1, Y1, X2, Y2;
		const char* Op;
		FLOAT X, Y, XL, YL, U, V, UL, VL;
	} Cases[] = {
	    // Its own size cut to the box: 64 x 50.
	    {0, 0, -1, -1, -1, -1, "DrawTile", 20, 30, 64, 50, 0, 0, 64, 50},
	    {0, 2, -1, -1, -1, -1, "DrawTile", 56, 30, 64, 50, 0, 0, 64, 50},
	    {0, 1, -1, -1, -1, -1, "DrawTile", -12, 5, 64, 50, 0, 0, 64, 50},
	    // A texel rectangle stretched over the whole box.
	    {1, 0, 0, 0, 32, 16, "DrawTile", 20, 30, 100, 50, 0, 0, 32, 16},
	    {1, 0, -1, -1, -1, -1, "DrawTileStretched", 20, 30, 100, 50, 0, 0, 0, 0},
	    {2, 1, -1, -1, -1, -1, "DrawTileScaleBound", -30, 5, 100, 50, 0, 0, 0, 0},
	    {6, 0, -1, -1, -1, -1, "DrawTile", 20, 30, 100, 50, 0, 0, 100, 50},
	};
	for (const auto& C : Cases)
	{
		Calls().clear();
		UGUIImage* I = Picture(C.Style, C.Align);
		I->X1 = C.X1;
		I->Y1 = C.Y1;
		I->X2 = C.X2;
		I->Y2 = C.Y2;
		I->Draw(Canvas);
		std::vector<FCanvasCall> Ops = CallsOf(C.Op);
		ASSERT_EQ(Ops.size(), 1u) << INT(C.Style) << " " << INT(C.Align);
		const FCanvasCall& D = Ops[0];
		EXPECT_FLOAT_EQ(D.X, C.X) << INT(C.Style) << " " << INT(C.Align);
		EXPECT_FLOAT_EQ(D.Y, C.Y) << INT(C.Style) << " " << INT(C.Align);
		EXPECT_FLOAT_EQ(D.XL, C.XL);
		EXPECT_FLOAT_EQ(D.YL, C.YL);
		EXPECT_FLOAT_EQ(D.U, C.U);
		EXPECT_FLOAT_EQ(D.V, C.V);
		EXPECT_FLOAT_EQ(D.UL, C.UL);
		EXPECT_FLOAT_EQ(D.VL, C.VL);
	}
	// No material: nothing, not even the shadow.
	Calls().clear();
	UGUIImage* I = Picture(0, 0);
	I->DropShadow = Material(8, 8);
	I->DropShadowX = 3;
	I->Image = nullptr;
	I->Draw(Canvas);
	EXPECT_TRUE(Calls().empty());
	// The client insets cut the inner bounds only.
	I->ClientInsets[0] = 0.1f;
	I->ClientInsets[3] = 0.2f;
	I->UpdateBounds();
	EXPECT_FLOAT_EQ(I->Bounds[0], 20.f);
	EXPECT_FLOAT_EQ(I->InnerBounds[0], 30.f);
	EXPECT_FLOAT_EQ(I->InnerBounds[3], 70.f);
}

TEST_F(GUIImagesTest, ASectionArrangesItsComponentsInColumns)
{
	UGUISectionBackground* S = Place<UGUISectionBackground>(Page, UGUISectionBackground::StaticClass(), 0, 0, 400, 300);
	TArray<UGUIComponent*> Parts;
	for (INT i = 0; i < 5; i++)
	{
		UGUIComponent* C = Place<UGUIComponent>(Page, UGUIComponent::StaticClass(), 0, 0, 10, 20);
		Parts.AddItem(C);
	}
	// 5 in 2 columns: rows of 2, so three columns, the third beyond the area.
	S->AutoPosition(Parts, 0, 0, 200, 100, 2, 0.f);
	const FLOAT Lefts[] = {0, 0, 100, 100, 200};
	const FLOAT Tops[] = {0, 50, 0, 50, 0};
	for (INT i = 0; i < 5; i++)
	{
		EXPECT_FLOAT_EQ(Parts(i)->ActualLeft(), Lefts[i]) << i;
		EXPECT_FLOAT_EQ(Parts(i)->ActualTop(), Tops[i]) << i;
		EXPECT_FLOAT_EQ(Parts(i)->ActualWidth(), 100.f);
	}
	// Refused arrangements warn and move nothing.
	Parts(0)->SetDims(10, 20, 7, 7);
	TArray<UGUIComponent*> None;
	S->AutoPosition(Parts, 0, 0, 200, 100, 0, 0.f);
	S->AutoPosition(Parts, 0, 0, 200, 100, 2, -1.f);
	S->AutoPosition(None, 0, 0, 200, 100, 2, 0.f);
	EXPECT_FLOAT_EQ(Parts(0)->ActualLeft(), 7.f);
	INT Refused = 0;
	for (const std::string& L : Log->NarrowLines())
		Refused += L.find("AutoPosition() refused") != std::string::npos;
	EXPECT_EQ(Refused, 3);
	// Fewer components than columns still make one row.
	TArray<UGUIComponent*> One;
	One.AddItem(Parts(0));
	S->AutoPosition(One, 0, 0, 200, 100, 4, 0.f);
	EXPECT_FLOAT_EQ(Parts(0)->ActualLeft(), 0.f);
	EXPECT_FLOAT_EQ(Parts(0)->ActualWidth(), 50.f);
}

TEST_F(GUIImagesTest, ACoolImageFadesInThenDrawsItsNextTimesFromTheGenerator)
{
	UCoolImage* C = Place<UCoolImage>(Page, UCoolImage::StaticClass(), 0, 0, 640, 480);
	C->Image = Material(16, 8);
	C->FadeTimeA = 1.f;
	C->FadeTimeB = 3.f;
	C->DelayA = 2.f;
	C->DelayB = 5.f;
	FAnimInfo A{};
	A.X = 100.f;
	A.Y = 200.f;
	A.Scale = 2.f;
	A.FadeTime = 0.1f;
	A.TargetAlpha = 200.f;
	A.Speed = 1.f;
	C->AnimList.AddItem(A);
	// A copy waiting for its delay only counts down.
	A.Delay = 1.f;
	C->AnimList.AddItem(A);
	Controller->RenderDelta = 0.5f;
	appRandInit(1234);
	const FLOAT R1 = FLOAT(double(appRand()) / 2147483648.0), R2 = FLOAT(double(appRand()) / 2147483648.0);
	appRandInit(1234);
	C->Draw(Canvas);
	const FAnimInfo& Faded = C->AnimList(0);
	EXPECT_FLOAT_EQ(Faded.Alpha, 200.f);
	EXPECT_FLOAT_EQ(Faded.TargetAlpha, 0.f);
	// Products of three factors, not a bound plus a scaled range.
	EXPECT_FLOAT_EQ(Faded.FadeTime, 1.f * R1 * 2.f);
	EXPECT_FLOAT_EQ(Faded.Delay, 2.f * R2 * 3.f);
	EXPECT_FLOAT_EQ(C->AnimList(1).Delay, 0.5f);
	std::vector<FCanvasCall> Tiles = CallsOf("DrawTile");
	ASSERT_EQ(Tiles.size(), 2u);
	EXPECT_FLOAT_EQ(Tiles[0].X, 100.f);
	EXPECT_FLOAT_EQ(Tiles[0].XL, 32.f);
	EXPECT_FLOAT_EQ(Tiles[0].YL, 16.f);
	EXPECT_NEAR(Tiles[0].TileColor.W, 200.f / 255.f, 1e-5f);
	// Visible copies drift: up and right by their speed.
	Calls().clear();
	C->DrawCount = 0;
	C->Draw(Canvas);
	EXPECT_FLOAT_EQ(C->AnimList(0).X, 101.f);
	EXPECT_FLOAT_EQ(C->AnimList(0).Y, 199.f);
	// A fade of no length reaches its target at once.
	C->AnimList(1).Delay = 0.f;
	C->AnimList(1).FadeTime = 0.f;
	C->AnimList(1).TargetAlpha = 0.f;
	C->AnimList(1).Alpha = 90.f;
	C->DrawCount = 0;
	C->Draw(Canvas);
	EXPECT_FLOAT_EQ(C->AnimList(1).Alpha, 0.f);
}
