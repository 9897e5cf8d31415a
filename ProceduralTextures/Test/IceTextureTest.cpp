// The ice texture: panning and swinging, redraws only when the position
// moves, dragging, mismatched glass, and both redraws against the
// reference.
#include "FireTestSupport.h"

#include <cmath>

using namespace ZrFireTest;

namespace
{
using FIceTextureTest = FFireTest;

// Assigns the two pictures and then runs PostLoad, which checks the glass against the source. The
// order matters, because PostLoad has to see both pictures. It returns Ice so that calls can wrap
// Make.
UIceTexture* IceWith(UIceTexture* Ice, UTexture* Glass, UTexture* Source)
{
	Ice->GlassTexture = Glass;
	Ice->SourceTexture = Source;
	Ice->PostLoad();
	return Ice;
}
} // namespace

TEST_F(FIceTextureTest, AStillPanRedrawsOnce)
{
	UIceTexture* Ice = IceWith(Make<UIceTexture>(64, 64), MakePicture(64, 64, 1), MakePicture(64, 64, 2));
	// A null CopiedTo means that the glass fitted and no scaled copy was made.
	ASSERT_EQ(Ice->CopiedTo, nullptr);
	Ice->ConstantTimeTick();
	EXPECT_EQ(Ice->bForceRedraw, 0);
	// Mark the bitmap: later steps at the same position leave it alone.
	BYTE* T = Ice->Bitmap();
	// A redraw would overwrite these marks. Two of them make a match by chance less likely.
	T[5] = 77;
	T[6] = 78;
	for (INT i = 0; i < 50; i++)
		Ice->ConstantTimeTick();
	EXPECT_EQ(T[5], 77);
	EXPECT_EQ(T[6], 78);
}

TEST_F(FIceTextureTest, PanSpeedsAndSwingTime)
{
	UIceTexture* Ice = IceWith(Make<UIceTexture>(64, 64), MakePicture(64, 64, 1), MakePicture(64, 64, 2));
	// Speed 128 stands still and 129 pans by 2 * (128 - 129) = -2 texels a second. The 120 steps
	// make up one second.
	Ice->HorizPanSpeed = 129;
	for (INT i = 0; i < 120; i++)
		Ice->ConstantTimeTick();
	EXPECT_NEAR(Ice->BaseU, -2.f, 1e-3f);
	EXPECT_NEAR(Ice->TimeCounter, 120.f, 1e-2f);

	UIceTexture* Swing = IceWith(Make<UIceTexture>(64, 64), MakePicture(64, 64, 1), MakePicture(64, 64, 2));
	Swing->PanStyle = 1;
	Swing->TimeStyle = 0;
	for (INT i = 0; i < 120; i++)
		Swing->ConstantTimeTick();
	EXPECT_NEAR(Swing->TimeCounter, 120.f, 1e-2f);
	// The second line shows that the default rate plus 1 is 12, so the angle is about 1.728. Its
	// sine times 45 is about 44.4, which rounds to 44.
	const FLOAT Angle = Swing->TimeCounter * (Swing->SwingRate + 1) * 0.0012f;
	EXPECT_NEAR(Angle, 120.f * 12 * 0.0012f, 1e-2f);
	EXPECT_EQ(Swing->PosU, FLOAT(std::floor(45.0 * std::sin(double(Angle)) + 0.5)));

	// A frame-time ice texture steps with the frame's time.
	Swing->TimeStyle = 1;
	// Half a second adds 60 to the counter, 120 a second as with fixed steps.
	Swing->Tick(0.5f);
	EXPECT_NEAR(Swing->TimeCounter, 180.f, 1e-2f);
}

TEST_F(FIceTextureTest, DraggingMovesTheBase)
{
	UIceTexture* Ice = IceWith(Make<UIceTexture>(64, 64), MakePicture(64, 64, 1), MakePicture(64, 64, 2));
	// The first call, with the button up, only sets the last position. The second drags 5 texels
	// to the right, which moves the base by -5, and PosU follows without a tick.
	Ice->MousePosition(0, 10.f, 10.f);
	Ice->MousePosition(1, 15.f, 10.f);
	EXPECT_FLOAT_EQ(Ice->BaseU, -5.f);
	EXPECT_FLOAT_EQ(Ice->PosU, -5.f);
	EXPECT_FLOAT_EQ(Ice->BaseV, 0.f);
}

TEST_F(FIceTextureTest, MismatchedGlassShowsThePictureScaled)
{
	Capture();
	UTexture* Source = MakePicture(64, 64, 5);
	UIceTexture* Ice = IceWith(Make<UIceTexture>(256, 256), MakePicture(128, 128, 1), Source);
	// The 128x128 glass does not fit the 64x64 source, so it is dropped at load with one warning.
	EXPECT_EQ(Ice->GlassTexture, nullptr);
	EXPECT_NE(Ice->CopiedTo, nullptr);
	EXPECT_EQ(Warnings(), 1);
	const BYTE* P = Source->Mips(0).DataArray.GetData();
	const BYTE* T = Ice->Bitmap();
	// One source texel covers 256 / 64 = 4 texels each way. Strides 3 and 7 sample the bitmap
	// without testing all of it.
	for (INT y = 0; y < 256; y += 3)
		for (INT x = 0; x < 256; x += 7)
			ASSERT_EQ(T[x + y * 256], P[x / 4 + (y / 4) * 64]) << x << "," << y;
	EXPECT_EQ(Ice->Palette, Source->Palette);

	// Glass set by script to another size after the load: nothing drawn,
	// one warning however often it is tried.
	UIceTexture* Later = IceWith(Make<UIceTexture>(64, 64), MakePicture(64, 64, 1), MakePicture(64, 64, 2));
	// Clearing the log makes the count below cover the late mismatch alone.
	Log->Clear();
	Later->GlassTexture = MakePicture(32, 32, 9);
	Later->bForceRedraw = 1;
	const std::vector<BYTE> Before = BitmapOf(Later);
	for (INT i = 0; i < 5; i++)
	{
		// Without the flag a still pan would skip the redraw, and the mismatch would not be met
		// again.
		Later->bForceRedraw = 1;
		Later->ConstantTimeTick();
	}
	EXPECT_EQ(BitmapOf(Later), Before);
	EXPECT_EQ(Warnings(), 1);
}

TEST_F(FIceTextureTest, BothRedrawsMatchTheReference)
{
	for (UBOOL MoveGlass : {1, 0})
		for (BYTE Style : {0, 1, 2, 3, 4})
		{
			// Unequal sides make a mix-up of width and height visible.
			UTexture* Glass = MakePicture(64, 32, 11);
			UTexture* Source = MakePicture(64, 32, 12);
			UIceTexture* Ice = Make<UIceTexture>(64, 32);
			Ice->bMoveGlass = MoveGlass;
			Ice->PanStyle = Style;
			Ice->HorizPanSpeed = 150;
			Ice->VertPanSpeed = 90;
			Ice->SwingRate = 40;
			Ice->SwingSize = 20;
			// The pan and swing settings are in place before the load step and the first tick.
			IceWith(Ice, Glass, Source);
			RefFractal::Ice R;
			R.W = 64;
			R.H = 32;
			R.Pix = BitmapOf(Ice);
			R.Glass.assign(Glass->Mips(0).DataArray.GetData(), Glass->Mips(0).DataArray.GetData() + 64 * 32);
			R.Picture.assign(Source->Mips(0).DataArray.GetData(), Source->Mips(0).DataArray.GetData() + 64 * 32);
			R.PanStyle = Style;
			R.HorizPanSpeed = 150;
			R.VertPanSpeed = 90;
			R.SwingRate = 40;
			R.SwingSize = 20;
			R.MoveGlass = MoveGlass;
			// In 90 steps, 0.75 seconds, the base pans 1.5 * (128 - 150) = -33 texels across, so
			// the wrapping at the edge is tried too.
			for (INT Step = 0; Step < 90; Step++)
			{
				Ice->ConstantTimeTick();
				R.Step();
			}
			EXPECT_EQ(BitmapOf(Ice), R.Pix) << "glass " << MoveGlass << " style " << INT(Style);
			EXPECT_EQ(Ice->LastU, R.LastU);
			EXPECT_EQ(Ice->LastV, R.LastV);
			// Guards against a match in which neither side moved.
			EXPECT_GT(R.Redraws, 1);
		}
}
