// The player view's letterbox: a cinematic ratio above 0 clears the frame
// black, draws the level into the centre band and puts the view scale and
// the viewport back; a ratio of 0 or one that is not a number draws no band.
#include "Object/HeadlessClient.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace ZrHeadless;

namespace
{
// Records the clears and viewports, and the view scale while the band is set.
class FBandRecorder : public FIgnoringRenderInterface
{
public:
	UViewport* Viewport = nullptr;
	std::vector<std::string> Calls;
	void SetViewport(INT X, INT Y, INT W, INT H) override
	{
		Calls.push_back("SetViewport " + std::to_string(X) + " " + std::to_string(Y) + " " + std::to_string(W) + " " +
		                std::to_string(H) + " scale " + std::to_string(Viewport->ViewAxisScaleY));
	}
	void Clear(UBOOL UseColor, FColor Color, UBOOL, FLOAT, UBOOL, DWORD) override
	{
		if (UseColor)
			Calls.push_back("ClearColor " + std::to_string(Color.R) + "," + std::to_string(Color.G) + "," +
			                std::to_string(Color.B));
	}
};
} // namespace

TEST(Letterbox, ARatioAboveZeroDrawsTheLevelInTheCentreBand)
{
	FHeadlessSetup S;
	S.Viewport->SizeX = 640;
	S.Viewport->SizeY = 480;
	S.Viewport->bRenderCinematics = 1;
	S.Canvas->bRenderWorld = 1;
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), UObject::GetTransientPackage());
	Level->Engine = S.Engine;
	ULevel* SavedLevel = S.Controller->XLevel;
	S.Controller->XLevel = Level;
	const struct
	{
		FLOAT Ratio;
		bool bBand;
	} Cases[] = {{2.f, true}, {0.f, false}, {std::numeric_limits<FLOAT>::quiet_NaN(), false}, {-2.f, false}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Ratio);
		S.Viewport->CinematicsRatio = C.Ratio;
		S.Viewport->ViewAxisScaleY = 1.f;
		FBandRecorder RI;
		RI.Viewport = S.Viewport;
		FPlayerSceneNode Node(S.Viewport, &S.Viewport->BackBufferTarget, S.Controller, FVector(0, 0, 0),
		                      FRotator(0, 0, 0), 90.f);
		Node.Render(&RI);
		EXPECT_EQ(S.Viewport->ViewAxisScaleY, 1.f);
		auto Find = [&](const std::string& Call)
		{
			for (size_t i = 0; i < RI.Calls.size(); i++)
				if (RI.Calls[i] == Call)
					return INT(i);
			return INT(-1);
		};
		const INT Band = Find("SetViewport 0 120 640 240 scale 2.000000");
		if (C.bBand)
		{
			ASSERT_GE(Band, 1) << ::testing::PrintToString(RI.Calls);
			EXPECT_EQ(RI.Calls[Band - 1], "ClearColor 0,0,0");
			INT Whole = -1;
			for (size_t i = Band + 1; i < RI.Calls.size(); i++)
				if (RI.Calls[i] == "SetViewport 0 0 640 480 scale 1.000000")
					Whole = INT(i);
			EXPECT_GT(Whole, Band) << ::testing::PrintToString(RI.Calls);
		}
		else
		{
			EXPECT_EQ(Band, -1);
			for (const std::string& Call : RI.Calls)
				EXPECT_EQ(Call.find("SetViewport 0 120"), std::string::npos) << Call;
		}
	}
	S.Controller->XLevel = SavedLevel;
}
