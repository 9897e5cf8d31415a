// The ListFixture page's start lines on the real program under Xvfb: the
// maps of the content cache, the music files, a demo recorded by the real
// server and a damaged copy of it with their headers, the fixture mod with
// its logo and the profiles of the per-user Saves folder. Skipped without
// Xvfb.
#include "ListFixtureSaves.h"
#include "MenuControlsLayout.h"
#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <regex>

using namespace ZrXvfb;

namespace
{
class ListFixtureDataRun : public FXvfbRunTest
{
};
} // namespace

TEST_F(ListFixtureDataRun, TheStartLinesListTheMenusData)
{
	mkdir((Root + "/home").c_str(), 0700);
	ASSERT_EQ(ZrListFixture::RecordListDemo(Root), "");
	ASSERT_EQ(ZrListFixture::PrepareListSaves(Root), "");
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "GUIController", MenuControls::ControllerClass}}));
	std::vector<BYTE> Frame;
	std::string Log;
	RunUntil({"ListFixture", "-windowed"}, "ListFixture profiles", 0, Frame, Log);
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	for (const char* Line :
	     {"ListFixture demo listdemo.demox 1 TestMap \n",
	      "ListFixture demo broken.demox 0 Demo broken.demox is not a valid Demo \n",
	      "ListFixture mod FixtureMod Fixture Mod FixtureModLogo.Logo\n", "ListFixture profiles Ann Bob\n"})
		EXPECT_NE(Log.find(Line), std::string::npos) << Line << "\n" << Log;
	std::smatch Ogg, Maps;
	ASSERT_TRUE(std::regex_search(Log, Ogg, std::regex("ListFixture ogg([^\\n]*)\\n"))) << Log;
	EXPECT_NE((" " + Ogg[1].str() + " ").find(" Stream3s.ogg "), std::string::npos) << Ogg[0];
	ASSERT_TRUE(std::regex_search(Log, Maps, std::regex("ListFixture maps ([0-9]+)\\n"))) << Log;
	EXPECT_GT(std::stoi(Maps[1]), 0);
}
