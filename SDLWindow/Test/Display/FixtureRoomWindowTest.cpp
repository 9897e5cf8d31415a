// The FixtureRoom map in the real windowed client, in a fresh home: the
// game puts the view at the start the URL's portal names (Start when it
// names none), the level's render data are built once for the first view
// (one batch a skin of the three static crates: 24 vertices of 36 bytes
// and 36 indices a crate), nothing logs an error, and SIGTERM ends the
// program with status 0.
#include "KorrinWindowSupport.h"

#include "FixtureRoomLayout.h"

namespace
{
class FixtureRoomWindow : public KorrinWindow
{
protected:
	// The game's line for start S.
	static std::string ViewLine(const FFixtureRoomPlace& S)
	{
		std::string Tag;
		for (const TCHAR* C = S.Tag; *C; C++)
			Tag += char(*C);
		char Text[256];
		snprintf(Text, sizeof(Text), "FixtureGame view %s at %d,%d,%d yaw %d", Tag.c_str(), int(S.X), int(S.Y),
		         int(S.Z), S.Yaw);
		return Text;
	}
	static size_t Count(const std::string& Text, const std::string& What)
	{
		size_t N = 0;
		for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1))
			N++;
		return N;
	}
	// Starts the client on URL, waits for the view line of Start and a few
	// frames, stops it; the log.
	std::string RunView(const std::string& URL, const FFixtureRoomPlace& S)
	{
		FreshHome();
		Start({URL, "-windowed"});
		const std::string Line = ViewLine(S);
		EXPECT_TRUE(WaitFor([&] { return Logged(Line) && Logged("Static mesh batches"); }, 90)) << Log();
		// A few more frames.
		std::this_thread::sleep_for(std::chrono::milliseconds(500));
		EXPECT_EQ(Stop(), 0);
		return Log();
	}
};
} // namespace

TEST_F(FixtureRoomWindow, TheViewStartsAtTheNamedStart)
{
	const std::string L = RunView("FixtureRoom", GFixtureRoomStarts[0]);
	EXPECT_NE(L.find(ViewLine(GFixtureRoomStarts[0])), std::string::npos) << L;
	EXPECT_EQ(Count(L, "Static mesh batches: 2592 vertex bytes, 216 index bytes"), 1u) << L;
	EXPECT_EQ(L.find("Error: "), std::string::npos) << L;
	EXPECT_EQ(L.find("Critical: "), std::string::npos) << L;

	const std::string M = RunView("FixtureRoom#Mirror", GFixtureRoomStarts[1]);
	EXPECT_NE(M.find(ViewLine(GFixtureRoomStarts[1])), std::string::npos) << M;
	EXPECT_EQ(M.find("Critical: "), std::string::npos) << M;
}
