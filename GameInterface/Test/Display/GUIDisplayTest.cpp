// The menu fixture's page (System/MenuGame.q) drawn by the real OpenGL
// device and canvas on Mesa under a virtual X display, read back and
// compared with the rectangles its layout gives by the component rules.
#include "DisplayTestSupport.h"
#include "MenuFixtureLayout.h"
#include "ObjectTestSupport.h"
#include "OpenGLDrv.h"
#include "TestSupport.h"
#include "ZrGameInterface.h"
#include "ZrGameNatives.h"
#include "ZrMalloc.h"

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
enum
{
	W = 640,
	H = 480,
};

UViewport* Viewport()
{
	static BYTE Stand[16];
	return reinterpret_cast<UViewport*>(Stand);
}

// The SDL window behind the stand-in viewport.
SDL_Surface* GSurface = nullptr;
void InstallViewportHooks()
{
	GRenderViewportHooks.GetSizeX = [](UViewport*) { return GSurface ? INT(GSurface->w) : 0; };
	GRenderViewportHooks.GetSizeY = [](UViewport*) { return GSurface ? INT(GSurface->h) : 0; };
	GRenderViewportHooks.ResizeViewport = [](UViewport*, DWORD, INT X, INT Y, UBOOL) -> UBOOL
	{
		GSurface = SDL_SetVideoMode(X, Y, 0, SDL_OPENGL);
		return GSurface != nullptr;
	};
	GRenderViewportHooks.ClearPendingFrame = [](UViewport*) {};
	GRenderViewportHooks.GetGamma = [](UViewport*, FLOAT& B, FLOAT& C, FLOAT& G) -> UBOOL
	{
		B = C = 0.5f;
		G = 1.f;
		return 1;
	};
}

class FDisplayEnvironment : public testing::Environment
{
public:
	void SetUp() override
	{
		std::string Error;
		ASSERT_TRUE(ZrUseFixtureDisplay(ZR_XVFB_DISPLAY_FILE, Error)) << Error;
		Home = ZrUseTempHome("zr-gui-home");
		ASSERT_FALSE(Home.empty());
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
		InstallViewportHooks();
	}
	void TearDown() override
	{
		ZrTestRemoveTree(Home);
	}

private:
	std::string Home;
};

using MenuFixture::FRect;

bool SameRGB(const FColor& P, const unsigned char* RGB)
{
	return P.R == RGB[0] && P.G == RGB[1] && P.B == RGB[2];
}

template <class T> T& Field(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

class GUIDisplay : public testing::Test
{
protected:
	ZrTest::FLogCapture Log;
	UOpenGLRenderDevice* Device = nullptr;

	void SetUp() override
	{
		ZrObjTest::EnsureObjects();
		// Named log lines (warnings) pass, as in the running program.
		GSysCreated = 1;
		GIsClient = GIsServer = 1;
		GIsScriptable = 1;
		GInitRunaway();
		RegisterEngineClasses();
		RegisterOpenGLDrvClasses();
		RegisterGameInterfaceClasses();
		RegisterGameNativesClasses();
		static FFileManagerLinux Files;
		Files.SetHomeDir(TEXT(""));
		Files.Init(0);
		GFileManager = &Files;
		for (const char* Base : {"/System/Core.q", "/System/Engine.q", "/System/VAzar.q", "/System/RIraradede.q",
		                         "/System/MenuGame.q", "/Textures/Fonts.qtx"})
		{
			const FString Path = FString(appFromAnsi((std::string(ZR_GAME_DIR) + Base).c_str()));
			ASSERT_NE(UObject::LoadPackage(nullptr, *Path, LF_NoWarning), nullptr)
			    << Base << "\n"
			    << [&] {
				       std::string All;
				       for (const std::string& L : Log.NarrowLines())
					       All += L + "\n";
				       return All;
			       }();
		}
		Device = static_cast<UOpenGLRenderDevice*>(
		    UObject::StaticConstructObject(UOpenGLRenderDevice::StaticClass(), UObject::GetTransientPackage()));
		Device->MaxTextureUnits = 8;
		Device->LevelOfAnisotropy = 1;
		ASSERT_TRUE(Device->Init());
		ASSERT_TRUE(Device->SetRes(Viewport(), W, H, 0, 4));
	}
	void TearDown() override
	{
		if (Device)
		{
			Device->Exit(Viewport());
			Device->ConditionalDestroy();
		}
	}

	// The menu fixture's saved page, wired to Controller (null when it
	// cannot be found).
	UGUIPage* FixturePage(UGUIController* Controller)
	{
		UPackage* Menu = FindObject<UPackage>(nullptr, TEXT("MenuGame"));
		UClass* PageClass = Menu ? FindObject<UClass>(Menu, TEXT("FixturePage")) : nullptr;
		EXPECT_NE(PageClass, nullptr);
		Controller->ResX = W;
		Controller->ResY = H;
		UGUIPage* Page = Menu ? FindObject<UGUIPage>(Menu, appFromAnsi(MenuFixture::PageName)) : nullptr;
		if (!Page || Page->GetClass() != PageClass)
		{
			ADD_FAILURE() << "no fixture page";
			return nullptr;
		}
		Page->Controller = Controller;
		Page->InitializeControls();
		EXPECT_EQ(Page->Controls.Num(), MenuFixture::NumBoxes);
		for (UGUIComponent* C : Page->Controls)
		{
			C->Controller = Controller;
			C->MenuOwner = Page;
			C->ParentPage = Page;
			if (UGUIMultiComponent* M = Cast<UGUIMultiComponent>(C))
			{
				M->InitializeControls();
				for (UGUIComponent* Inner : M->Controls)
				{
					Inner->Controller = Controller;
					Inner->ParentPage = Page;
				}
			}
		}
		return Page;
	}

	// One frame on a black screen: what Pass draws on the canvas, read back
	// (empty when the device does not lock).
	std::vector<FColor> DrawFrame(const std::function<void(UCanvas*)>& Pass)
	{
		FRenderInterface* RI = Device->Lock(Viewport(), nullptr, nullptr);
		EXPECT_NE(RI, nullptr);
		if (!RI)
			return {};
		RI->Clear(1, FColor(0, 0, 0, 255), 1, 1.0f, 0, 0);
		UCanvas* Canvas = ConstructObject<UCanvas>(UCanvas::StaticClass(), UObject::GetTransientPackage());
		Canvas->Batcher = new FCanvasUtil(nullptr, RI);
		Canvas->Batcher->SetSize(W, H);
		Canvas->ColorScale = FPlane(1, 1, 1, 1);
		Canvas->RenderStyle = 1;
		Canvas->TextScaleX = Canvas->TextScaleY = 1.f;
		Canvas->ClipWidth = W;
		Canvas->ClipHeight = H;
		Canvas->ScreenWidth = W;
		Canvas->ScreenHeight = H;
		Pass(Canvas);
		Canvas->Batcher->Flush();
		delete Canvas->Batcher;
		Canvas->Batcher = nullptr;
		Device->Unlock(RI);
		std::vector<FColor> Pixels(W * H);
		Device->ReadPixels(Viewport(), Pixels.data(), 0);
		return Pixels;
	}
};
} // namespace

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);
	appInstallDefaultMalloc();
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	testing::AddGlobalTestEnvironment(new FDisplayEnvironment);
	// The run's folder holds the temporary home, also the one a death-test
	// child makes and cannot remove.
	FZrTestTempRoot TempRoot;
	return RUN_ALL_TESTS();
}

TEST_F(GUIDisplay, FixturePageDrawsEachBoxInItsRectangle)
{
	UGUIController* Controller =
	    ConstructObject<UGUIController>(UGUIController::StaticClass(), UObject::GetTransientPackage());
	UGUIPage* Page = FixturePage(Controller);
	ASSERT_NE(Page, nullptr);
	const std::vector<FColor> Pixels = DrawFrame(
	    [&](UCanvas* Canvas)
	    {
		    Page->PreDraw(Canvas);
		    Page->Draw(Canvas);
	    });
	ASSERT_EQ(Pixels.size(), size_t(W * H));

	std::vector<FRect> Rects;
	for (const auto& B : MenuFixture::Boxes)
		Rects.push_back(MenuFixture::ExpectedRect(B, W, H));
	// Inside each box (a pixel off the edges) its state's colour or its
	// caption; the heavier of the overlapping pair wins the overlap; the
	// disabled box shows its state-4 image.
	const INT Low = 2, High = 3;
	for (INT b = 0; b < MenuFixture::NumBoxes; b++)
	{
		const FRect& R = Rects[b];
		INT Inside = 0, Own = 0, Foreign = 0;
		for (INT y = 0; y < H; y++)
			for (INT x = 0; x < W; x++)
			{
				if (!R.Holds(x, y, 1.f))
					continue;
				if (b == Low && Rects[High].Holds(x, y, -1.f))
					continue;
				const FColor P = Pixels[y * W + x];
				Inside++;
				if (SameRGB(P, MenuFixture::StateColors[MenuFixture::Boxes[b].MenuState]))
					Own++;
				else
				{
					bool Other = false;
					for (INT s = 0; s < 5; s++)
						Other = Other || (s != MenuFixture::Boxes[b].MenuState && SameRGB(P, MenuFixture::StateColors[s]));
					Foreign += Other || (P.R == 0 && P.G == 0 && P.B == 0);
				}
			}
		EXPECT_GT(Inside, 0) << MenuFixture::Boxes[b].Name;
		EXPECT_GT(Own, Inside / 2) << MenuFixture::Boxes[b].Name;
		EXPECT_EQ(Foreign, 0) << MenuFixture::Boxes[b].Name;
	}
	// Nothing outside the boxes (a pixel of slack at the edges): the clear
	// colour, so captions stay inside their boxes.
	INT Stray = 0;
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
		{
			bool InAny = false;
			for (const FRect& R : Rects)
				InAny = InAny || R.Holds(x, y, -1.f);
			const FColor P = Pixels[y * W + x];
			if (!InAny && (P.R || P.G || P.B))
				Stray++;
		}
	EXPECT_EQ(Stray, 0);
	// The captions were drawn: pixels of the pixel box that are not its
	// state's colour, and none of them black.
	INT Text = 0;
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
			Text += Rects[1].Holds(x, y, 1.f) &&
			        !SameRGB(Pixels[y * W + x], MenuFixture::StateColors[MenuFixture::Boxes[1].MenuState]);
	EXPECT_GT(Text, 10);
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}

// A modal page over the fixture page: the controller draws the page below
// modulated by the active page's MenuColor (divided by 255), so each box
// shows its state's colour scaled by it, within 2 per channel.
TEST_F(GUIDisplay, InactivePagesAreDimmedByTheActivePagesColour)
{
	UGUIController* Controller =
	    ConstructObject<UGUIController>(UGUIController::StaticClass(), UObject::GetTransientPackage());
	UGUIPage* Below = FixturePage(Controller);
	ASSERT_NE(Below, nullptr);
	UGUIPage* Modal = ConstructObject<UGUIPage>(UGUIPage::StaticClass(), UObject::GetTransientPackage());
	Modal->Controller = Controller;
	Modal->bShowThrough = 1;
	const FColor Dim(160, 96, 224, 255);
	Modal->MenuColor = Dim;
	Below->MenuColor = FColor(255, 255, 255, 255);
	Controller->OwnerViewport = ConstructObject<UPlayer>(UPlayer::StaticClass(), UObject::GetTransientPackage());
	Controller->MenuStack.AddItem(Below);
	Controller->MenuStack.AddItem(Modal);
	Controller->ActivePage = Modal;
	Controller->bDimInactivePages = 1;
	const std::vector<FColor> Pixels = DrawFrame(
	    [&](UCanvas* Canvas)
	    {
		    Below->PreDraw(Canvas);
		    Modal->PreDraw(Canvas);
		    Controller->NativePostRender(Canvas);
	    });
	ASSERT_EQ(Pixels.size(), size_t(W * H));
	auto Scaled = [&](const unsigned char* RGB)
	{ return FColor(BYTE(RGB[0] * Dim.R / 255), BYTE(RGB[1] * Dim.G / 255), BYTE(RGB[2] * Dim.B / 255), 255); };
	auto Near = [](const FColor& P, const FColor& Want)
	{ return std::abs(P.R - Want.R) <= 2 && std::abs(P.G - Want.G) <= 2 && std::abs(P.B - Want.B) <= 2; };
	const INT Low = 2, High = 3;
	std::vector<FRect> Rects;
	for (const auto& B : MenuFixture::Boxes)
		Rects.push_back(MenuFixture::ExpectedRect(B, W, H));
	for (INT b = 0; b < MenuFixture::NumBoxes; b++)
	{
		const FColor Want = Scaled(MenuFixture::StateColors[MenuFixture::Boxes[b].MenuState]);
		INT Inside = 0, Own = 0, Undimmed = 0;
		for (INT y = 0; y < H; y++)
			for (INT x = 0; x < W; x++)
			{
				if (!Rects[b].Holds(x, y, 1.f) || (b == Low && Rects[High].Holds(x, y, -1.f)))
					continue;
				const FColor P = Pixels[y * W + x];
				Inside++;
				Own += Near(P, Want);
				Undimmed += SameRGB(P, MenuFixture::StateColors[MenuFixture::Boxes[b].MenuState]);
			}
		EXPECT_GT(Inside, 0) << MenuFixture::Boxes[b].Name;
		EXPECT_GT(Own, Inside / 2) << MenuFixture::Boxes[b].Name;
		EXPECT_EQ(Undimmed, 0) << MenuFixture::Boxes[b].Name;
	}
	// Without dimming the same frame shows the colours as they are.
	Controller->bDimInactivePages = 0;
	const std::vector<FColor> Plain = DrawFrame([&](UCanvas* Canvas) { Controller->NativePostRender(Canvas); });
	ASSERT_EQ(Plain.size(), size_t(W * H));
	INT Inside = 0, Own = 0;
	for (INT y = 0; y < H; y++)
		for (INT x = 0; x < W; x++)
			if (Rects[0].Holds(x, y, 1.f))
			{
				Inside++;
				Own += SameRGB(Plain[y * W + x], MenuFixture::StateColors[MenuFixture::Boxes[0].MenuState]);
			}
	EXPECT_GT(Own, Inside / 2);
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}

// An image grid of 2 x 3 fixed cells at (40, 40), 360 x 240, six elements
// of solid 64 x 64 images but element 2, element 4 locked, element 5
// selected: the cells follow the grid's rule (inner width / columns, inner
// height / rows), an element without an image takes no cell (element 3
// shows in element 2's cell), unselected images are drawn grey
// (colour x 128 / 255), the selected one at full colour, the sixth cell
// stays clear.
TEST_F(GUIDisplay, ImageGridCellsShowTheirImagesGreyAndTheSelectedFull)
{
	UObject* Transient = UObject::GetTransientPackage();
	auto Solid = [&](BYTE R, BYTE G, BYTE B, BYTE A = 255)
	{
		UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Transient);
		T->Format = TEXF_RGBA8;
		T->USize = T->UClamp = 64;
		T->VSize = T->VClamp = 64;
		T->UBits = T->VBits = 6;
		FMipmap* M = new (T->Mips) FMipmap(6, 6);
		M->USize = M->VSize = 64;
		M->DataArray.Add(64 * 64 * 4);
		FColor* Texels = reinterpret_cast<FColor*>(M->DataArray.GetData());
		for (INT i = 0; i < 64 * 64; i++)
			Texels[i] = FColor(R, G, B, A);
		return T;
	};
	const BYTE Colours[6][3] = {{200, 40, 40}, {40, 200, 40}, {0, 0, 0}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}};
	UGUIController* Controller = ConstructObject<UGUIController>(UGUIController::StaticClass(), Transient);
	Controller->ResX = W;
	Controller->ResY = H;
	UGUIPage* Page = ConstructObject<UGUIPage>(UGUIPage::StaticClass(), Transient);
	Page->Controller = Controller;
	UGUIVertImageList* Grid = ConstructObject<UGUIVertImageList>(UGUIVertImageList::StaticClass(), Transient);
	Grid->Controller = Controller;
	Grid->MenuOwner = Grid->ParentPage = Page;
	Grid->bPixelDims = 1;
	Grid->bVisible = 1;
	Grid->SetDims(360.f, 240.f, 40.f, 40.f);
	Grid->CellStyle = 1;
	Grid->VisibleRows = 2;
	Grid->VisibleCols = 3;
	Grid->LockedImage = Solid(255, 255, 255);
	Grid->SelectionColor = FColor(255, 255, 255, 255);
	Grid->Elements.AddZeroed(6);
	for (INT i = 0; i < 6; i++)
		Grid->Elements(i).Image = i == 2 ? nullptr : Solid(Colours[i][0], Colours[i][1], Colours[i][2]);
	Grid->Elements(4).Locked = 1;
	Grid->ItemCount = 6;
	Grid->Index = 5;
	const std::vector<FColor> Pixels = DrawFrame(
	    [&](UCanvas* Canvas)
	    {
		    Grid->PreDraw(Canvas);
		    Grid->Draw(Canvas);
	    });
	ASSERT_EQ(Pixels.size(), size_t(W * H));
	EXPECT_EQ(Grid->ItemWidth, 120.f);
	EXPECT_EQ(Grid->ItemHeight, 120.f);
	auto Near = [](const FColor& P, INT R, INT G, INT B)
	{ return std::abs(P.R - R) <= 2 && std::abs(P.G - G) <= 2 && std::abs(P.B - B) <= 2; };
	// Cell k holds element Items[k]; cell 3 (element 4) is locked.
	const INT Items[6] = {0, 1, 3, 4, 5, -1};
	for (INT k = 0; k < 6; k++)
	{
		if (Items[k] == 4)
			continue;
		const INT L = 40 + (k % 3) * 120, T = 40 + (k / 3) * 120;
		const BYTE* C = Items[k] >= 0 ? Colours[Items[k]] : nullptr;
		const bool bFull = Items[k] == 5;
		INT Inside = 0, Own = 0;
		for (INT y = T + 2; y < T + 118; y++)
			for (INT x = L + 2; x < L + 118; x++)
			{
				const FColor P = Pixels[y * W + x];
				Inside++;
				if (!C)
					Own += Near(P, 0, 0, 0);
				else if (bFull)
					Own += Near(P, C[0], C[1], C[2]);
				else
					Own += Near(P, C[0] * 128 / 255, C[1] * 128 / 255, C[2] * 128 / 255);
			}
		EXPECT_EQ(Own, Inside) << "cell " << k;
	}
	EXPECT_FALSE(Log.HasPrefix("Log: OpenGL Error"));
}
