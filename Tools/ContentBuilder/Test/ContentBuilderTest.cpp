// The generated content: the list of generators, the splash picture and the
// file it becomes, and the executable's command line.
#include "ContentBuilder.h"
#include "PackageDump.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{
std::string MakeTempDir()
{
	char Template[] = "/tmp/zrcontentXXXXXX";
	return mkdtemp(Template) ? std::string(Template) : std::string();
}
void RemoveTree(const std::string& Dir)
{
	if (Dir.rfind("/tmp/zrcontent", 0) == 0)
		(void)system(("rm -rf '" + Dir + "'").c_str());
}
std::vector<unsigned char> ReadBytes(const std::string& Path)
{
	std::ifstream F(Path, std::ios::binary);
	return std::vector<unsigned char>(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}
DWORD Get32(const std::vector<unsigned char>& B, size_t At)
{
	return DWORD(B[At]) | DWORD(B[At + 1]) << 8 | DWORD(B[At + 2]) << 16 | DWORD(B[At + 3]) << 24;
}
using ZrTest::ToFString;

// Collects the reports.
class FReportLines : public FOutputDevice
{
public:
	std::vector<std::string> Lines;
	void Serialize(const TCHAR* V, EName) override
	{
		ANSICHAR Line[2048];
		appToAnsi(V, Line, ARRAY_COUNT(Line));
		Lines.push_back(Line);
	}
};

// Runs the executable with the arguments; its exit status, -1 when it did
// not exit normally.
int RunBuilder(std::vector<std::string> Args)
{
	Args.insert(Args.begin(), ZR_CONTENTBUILDER_EXE);
	std::vector<char*> Argv;
	for (std::string& A : Args)
		Argv.push_back(A.data());
	Argv.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t Pid = 0;
	const int Err = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
	posix_spawn_file_actions_destroy(&Actions);
	if (Err != 0)
		return -2;
	int Status = 0;
	if (waitpid(Pid, &Status, 0) != Pid)
		return -3;
	return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

class ContentBuilderTest : public ::testing::Test
{
protected:
	void SetUp() override { Dir = MakeTempDir(); }
	void TearDown() override { RemoveTree(Dir); }
	static void TearDownTestSuite() { FreshTree().Remove(); }
	FContentContext Context() { return FContentContext{ToFString(Dir), GFileManager, &Report}; }
	std::string Dir;
	FReportLines Report;

	// One fresh tree written the way the build writes it, step by step as
	// the tests ask for more of it (each step needs the ones before): the
	// core packages and fonts, the textures, the meshes, the test maps.
	enum EStep
	{
		StepNone,
		StepCore,
		StepTextures,
		StepMeshes,
		StepMaps
	};
	struct FFreshTree
	{
		std::string Dir;
		EStep Reached = StepNone;
		bool bFailed = false;
		FReportLines Report;
		// The tree's folder once it holds Step, or an empty string when a
		// step failed.
		const std::string& Reach(EStep Step)
		{
			static const std::string None;
			if (Dir.empty() && !bFailed)
				Dir = MakeTempDir();
			while (!bFailed && !Dir.empty() && Reached < Step)
			{
				const EStep Next = EStep(Reached + 1);
				bool bOk = true;
				if (Next == StepCore)
					bOk = appBuildContent(FContentContext{ToFString(Dir), GFileManager, &Report}) &&
					      RunBuilder({"--fonts", Dir}) == 0;
				else if (Next == StepTextures)
					bOk = RunBuilder({"--textures", Dir}) == 0;
				else if (Next == StepMeshes)
					bOk = RunBuilder({"--meshes", Dir}) == 0;
				else
					for (const char* Part : {"--test-content", "--ai-fixture", "--fixture-room", "--procedural"})
						bOk = bOk && RunBuilder({Part, Dir}) == 0;
				bFailed = !bOk;
				Reached = Next;
			}
			return bFailed ? None : Dir;
		}
		void Remove()
		{
			RemoveTree(Dir);
			Dir.clear();
			Reached = StepNone;
			bFailed = false;
		}
	};
	static FFreshTree& FreshTree()
	{
		static FFreshTree Tree;
		return Tree;
	}
};
} // namespace

TEST(ContentGenerators, NamesAreUniqueAndFound)
{
	INT Count = 0;
	const FContentGenerator* Generators = appContentGenerators(Count);
	ASSERT_GE(Count, 1);
	for (INT i = 0; i < Count; i++)
	{
		ASSERT_TRUE(Generators[i].Name && Generators[i].Generate);
		EXPECT_EQ(appFindContentGenerator(Generators[i].Name), &Generators[i]);
		for (INT j = i + 1; j < Count; j++)
			EXPECT_NE(appStricmp(Generators[i].Name, Generators[j].Name), 0);
	}
	EXPECT_NE(appFindContentGenerator(TEXT("SPLASH")), nullptr);
	EXPECT_EQ(appFindContentGenerator(TEXT("nothing")), nullptr);
	EXPECT_EQ(appFindContentGenerator(nullptr), nullptr);
}

TEST(SplashPicture, GradientBoxAndLettersAreWhereExpected)
{
	TArray<FColor> Pixels;
	appDrawSplash(Pixels);
	ASSERT_EQ(Pixels.Num(), SPLASH_WIDTH * SPLASH_HEIGHT);
	auto At = [&](INT X, INT Y) { return Pixels(Y * SPLASH_WIDTH + X); };
	// The gradient runs from blue at the top to violet at the bottom.
	EXPECT_LT(At(5, 5).R, At(5, SPLASH_HEIGHT - 5).R);
	EXPECT_LT(At(5, 5).B, At(5, SPLASH_HEIGHT - 5).B);
	EXPECT_EQ(At(0, 0), At(SPLASH_WIDTH - 1, 0));
	// The box's border and its panel.
	EXPECT_EQ(At(41, 120), FColor(224, 184, 88));
	EXPECT_EQ(At(SPLASH_WIDTH - 42, 120), FColor(224, 184, 88));
	EXPECT_EQ(At(60, 60), FColor(16, 14, 30));
	// Some letter cells are lit inside the box, none outside it.
	INT Lit = 0;
	for (INT y = 0; y < SPLASH_HEIGHT; y++)
		for (INT x = 0; x < SPLASH_WIDTH; x++)
			if (At(x, y) == FColor(244, 208, 112))
			{
				Lit++;
				EXPECT_TRUE(x > 44 && x < SPLASH_WIDTH - 44 && y > 54 && y < SPLASH_HEIGHT - 54) << x << "," << y;
			}
	EXPECT_GT(Lit, 1000);
	// Every pixel is opaque or was written: no black holes from a missed fill.
	for (INT i = 0; i < Pixels.Num(); i++)
		ASSERT_NE(Pixels(i), FColor(0, 0, 0, 0)) << i;
	// The same picture every time.
	TArray<FColor> Again;
	appDrawSplash(Again);
	EXPECT_EQ(appMemcmp(Pixels.GetData(), Again.GetData(), Pixels.Num() * sizeof(FColor)), 0);
}

TEST_F(ContentBuilderTest, WritesTheSplashBitmap)
{
	ASSERT_FALSE(Dir.empty());
	ASSERT_TRUE(appBuildContent(Context(), TEXT("splash")));
	const std::vector<unsigned char> B = ReadBytes(Dir + "/Help/KorrinLogo.bmp");
	ASSERT_EQ(SQWORD(B.size()), appBitmapFileSize(SPLASH_WIDTH, SPLASH_HEIGHT));
	EXPECT_EQ(B[0], 'B');
	EXPECT_EQ(B[1], 'M');
	EXPECT_EQ(Get32(B, 2), DWORD(B.size()));
	EXPECT_EQ(Get32(B, 18), DWORD(SPLASH_WIDTH));
	EXPECT_EQ(Get32(B, 22), DWORD(SPLASH_HEIGHT));
	EXPECT_EQ(B[28], 24);
	// Bottom-up rows: the file's first pixel is the picture's bottom left.
	TArray<FColor> Pixels;
	appDrawSplash(Pixels);
	const FColor BottomLeft = Pixels((SPLASH_HEIGHT - 1) * SPLASH_WIDTH);
	const size_t Data = Get32(B, 10);
	EXPECT_EQ(B[Data + 0], BottomLeft.B);
	EXPECT_EQ(B[Data + 1], BottomLeft.G);
	EXPECT_EQ(B[Data + 2], BottomLeft.R);
	ASSERT_EQ(Report.Lines.size(), 2u);
	EXPECT_NE(Report.Lines[0].find("KorrinLogo.bmp (400x240)"), std::string::npos);
	// The window icon beside it: magenta corners (left out of its mask), a
	// gold disc.
	EXPECT_NE(Report.Lines[1].find("Zarnak.bmp (32x32)"), std::string::npos);
	const std::vector<unsigned char> Icon = ReadBytes(Dir + "/Help/Zarnak.bmp");
	ASSERT_EQ(SQWORD(Icon.size()), appBitmapFileSize(32, 32));
	const size_t IconData = Get32(Icon, 10);
	EXPECT_EQ(Icon[IconData + 0], 255);
	EXPECT_EQ(Icon[IconData + 1], 0);
	EXPECT_EQ(Icon[IconData + 2], 255);
	const size_t Centre = IconData + (16 * 32 + 3) * 3;
	EXPECT_EQ(Icon[Centre + 2], 224);
}

TEST_F(ContentBuilderTest, UnknownNamesFailTheRun)
{
	struct
	{
		const TCHAR* Only;
		bool Ok;
		bool Written;
	} Cases[] = {
	    {TEXT("splash"), true, true},          {TEXT("Splash"), true, true},   {TEXT("nothing"), false, false},
	    {TEXT("splash,nothing"), false, true}, {TEXT("splash,"), false, true}, {TEXT(",,"), false, false},
	};
	for (auto& C : Cases)
	{
		RemoveTree(Dir);
		Dir = MakeTempDir();
		EXPECT_EQ(bool(appBuildContent(Context(), C.Only)), C.Ok);
		EXPECT_EQ(ReadBytes(Dir + "/Help/KorrinLogo.bmp").empty(), !C.Written);
	}
}

TEST_F(ContentBuilderTest, UnwritableTreeFails)
{
	FContentContext Bad{TEXT("/proc/zr-no-such-tree"), GFileManager, &Report};
	EXPECT_FALSE(appBuildContent(Bad));
	EXPECT_FALSE(Report.Lines.empty());
}

TEST_F(ContentBuilderTest, ExecutableCommandLine)
{
	struct
	{
		std::vector<std::string> Args;
		int Status;
	} Cases[] = {
	    {{"--list"}, 0},
	    {{}, 2},
	    {{"--out"}, 2},
	    {{"--out", "relative/dir"}, 2},
	    {{"--bogus"}, 2},
	    {{"--out", std::string(5000, '/')}, 2},
	    {{"--out", "/proc/zr-no-such-tree"}, 1},
	    {{"--out", Dir, "--only", "nothing"}, 1},
	    {{"--out", Dir + "/", "--only", "splash"}, 0},
	    {{"--fonts", "relative/dir"}, 2},
	    {{"--fonts", "/proc/zr-no-such-tree"}, 1},
	};
	for (auto& C : Cases)
		EXPECT_EQ(RunBuilder(C.Args), C.Status) << (C.Args.empty() ? "" : C.Args[0]);
	EXPECT_FALSE(ReadBytes(Dir + "/Help/KorrinLogo.bmp").empty());
}

// The build writes the same bytes as a fresh run: the content is
// reproducible.
TEST_F(ContentBuilderTest, BuildTreeHoldsTheSameBytes)
{
	// The fonts need the Engine classes, so they are written by a process
	// of their own, as the build does.
	const std::string Fresh = FreshTree().Reach(StepCore);
	ASSERT_FALSE(Fresh.empty());
	for (const char* File : {"/Help/KorrinLogo.bmp", "/System/Core.q", "/System/Engine.q", "/Textures/Fonts.qtx",
	                         "/System/SDLDrv.q", "/System/OpenGLDrv.q", "/System/NullDrv.q", "/System/Fire.q"})
	{
		const std::vector<unsigned char> Built = ReadBytes(std::string(ZR_GAME_DIR) + File);
		ASSERT_FALSE(Built.empty()) << File;
		EXPECT_EQ(Built, ReadBytes(Fresh + File)) << File;
	}
}

// The meshes: a fresh run writes the bytes of the build's (the data key's
// random part comes from the seeded stream), and PackageDump's own reader
// passes them through the engine's load checks.
TEST_F(ContentBuilderTest, MeshPackageIsReproducibleAndPassesItsChecks)
{
	// The figure's sound notify plays a tone of the sound fixture.
	const std::string Fresh = FreshTree().Reach(StepMeshes);
	ASSERT_FALSE(Fresh.empty());
	// The figure, its animations and the flag; the buggy and its animations.
	for (const auto& [File, Meshes] : {std::pair{"/Animations/Figure.qkx", 3}, std::pair{"/Animations/Buggy.qkx", 2}})
	{
		const std::vector<unsigned char> Built = ReadBytes(std::string(ZR_GAME_DIR) + File);
		ASSERT_FALSE(Built.empty()) << File;
		EXPECT_EQ(Built, ReadBytes(Fresh + File)) << File;
		FPackageDump Dump;
		ASSERT_TRUE(Dump.Read(Built.data(), INT(Built.size()))) << appToAnsi(*Dump.Error);
		FReportLines Lines;
		EXPECT_TRUE(Dump.DumpMeshes(Built.data(), INT(Built.size()), Lines)) << File;
		INT Passed = 0;
		for (const std::string& L : Lines.Lines)
			Passed += L == "  Checks passed";
		EXPECT_EQ(Passed, Meshes) << File;
	}
}

// The static-mesh package is the same in a fresh run over a fresh tree,
// and PackageDump's mesh reader passes it.
TEST_F(ContentBuilderTest, MeshPackageHoldsTheSameBytesInAFreshRun)
{
	const std::string Fresh = FreshTree().Reach(StepMeshes);
	ASSERT_FALSE(Fresh.empty());
	const char* File = "/StaticMeshes/FixtureMeshes.qsx";
	const std::vector<unsigned char> Built = ReadBytes(std::string(ZR_GAME_DIR) + File);
	ASSERT_FALSE(Built.empty());
	EXPECT_EQ(Built, ReadBytes(Fresh + File));
	FPackageDump Dump;
	FStringOutputDevice Text;
	ASSERT_TRUE(Dump.Read(Built.data(), INT(Built.size())));
	EXPECT_TRUE(Dump.DumpStaticMeshes(Built.data(), INT(Built.size()), Text));
}

// The test maps of a fresh run over a fresh tree hold the bytes of the
// build's: the navigation fixture's network, which the path builder makes
// while the map is written, and the lit FixtureRoom's light maps and
// traced shadow bitmaps come out the same every time; PackageDump's own
// reader passes every light map and bitmap of the FixtureRoom.
TEST_F(ContentBuilderTest, TestMapsHoldTheSameBytesInAFreshRun)
{
	const std::string Fresh = FreshTree().Reach(StepMaps);
	ASSERT_FALSE(Fresh.empty());
	for (const char* File : {"/Maps/AIFixture.krv", "/Maps/TestMap.krv", "/Maps/FixtureRoom.krv",
	                         "/Textures/FixtureRoomTex.qtx", "/Textures/Procedural.qtx", "/Maps/ProceduralFixture.krv"})
	{
		const std::vector<unsigned char> Built = ReadBytes(std::string(ZR_GAME_DIR) + File);
		ASSERT_FALSE(Built.empty()) << File;
		EXPECT_EQ(Built, ReadBytes(Fresh + File)) << File;
	}
	const std::vector<unsigned char> Map = ReadBytes(Fresh + "/Maps/FixtureRoom.krv");
	FPackageDump Dump;
	ASSERT_TRUE(Dump.Read(Map.data(), INT(Map.size()))) << appToAnsi(*Dump.Error);
	FReportLines Lines;
	EXPECT_TRUE(Dump.DumpModels(Map.data(), INT(Map.size()), Lines));
	INT Bitmaps = 0;
	for (const std::string& L : Lines.Lines)
	{
		EXPECT_EQ(L.find("Error"), std::string::npos) << L;
		if (L.rfind("  LightBitmaps ", 0) == 0)
			Bitmaps += atoi(L.c_str() + 15);
	}
	EXPECT_GT(Bitmaps, 5);
}

