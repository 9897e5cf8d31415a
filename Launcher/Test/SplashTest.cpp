// The splash window under a virtual X server (Xvfb), with the splash picture
// that the build generates into the install tree.
//
// Two ways of looking: the launcher run in-process with a test engine that
// keeps frames going while the window is looked up with xwininfo, and the
// real program, which ends through the fatal path right after the splash
// (there is no engine class yet), watched by an X event listener on the root
// window (xev) so that even a short-lived window is seen.
//
// Skipped when Xvfb, xwininfo or xev is not on PATH.
#include "TestSupport.h"
#include "ZrLaunch.h"

#include "MissingEngineIni.h"
#include "SoftwareGL.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
const char* const GSplashBitmap = ZR_GAME_DIR "/Help/KorrinLogo.bmp";

bool OnPath(const char* Name)
{
	const char* Path = getenv("PATH");
	std::string Dirs = Path ? Path : "";
	for (size_t Start = 0; Start <= Dirs.size();)
	{
		size_t End = Dirs.find(':', Start);
		if (End == std::string::npos)
			End = Dirs.size();
		const std::string Candidate = Dirs.substr(Start, End - Start) + "/" + Name;
		if (End > Start && access(Candidate.c_str(), X_OK) == 0)
			return true;
		Start = End + 1;
	}
	return false;
}

using ZrTest::ReadFile;

// The width and height in a BMP file's header; false when it is none.
bool BitmapSize(const std::string& Path, int& Width, int& Height)
{
	const std::string B = ReadFile(Path);
	if (B.size() < 26 || B[0] != 'B' || B[1] != 'M')
		return false;
	auto Get32 = [&](size_t At)
	{ return int(BYTE(B[At]) | BYTE(B[At + 1]) << 8 | BYTE(B[At + 2]) << 16 | DWORD(BYTE(B[At + 3])) << 24); };
	Width = Get32(18);
	Height = Get32(22);
	return Width > 0 && Height > 0;
}

// Starts Args with the process environment plus Env ("NAME=value", replacing
// a variable of the same name), standard output to OutFd (or /dev/null when
// -1), standard error to /dev/null. The child's id, or -1.
pid_t SpawnProcess(const std::vector<std::string>& Args, const std::vector<std::string>& Env, int OutFd = -1)
{
	std::vector<std::string> Vars = Env;
	for (char** E = environ; *E; E++)
	{
		const std::string Var = *E;
		bool bReplaced = false;
		for (const std::string& New : Env)
			bReplaced |= Var.compare(0, New.find('=') + 1, New, 0, New.find('=') + 1) == 0;
		if (!bReplaced)
			Vars.push_back(Var);
	}
	std::vector<char*> Argv, Envp;
	for (const std::string& A : Args)
		Argv.push_back(const_cast<char*>(A.c_str()));
	Argv.push_back(nullptr);
	for (const std::string& V : Vars)
		Envp.push_back(const_cast<char*>(V.c_str()));
	Envp.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	if (OutFd >= 0)
		posix_spawn_file_actions_adddup2(&Actions, OutFd, 1);
	else
		posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t Pid = -1;
	const int Err = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
	posix_spawn_file_actions_destroy(&Actions);
	return Err == 0 ? Pid : -1;
}

// Waits up to Seconds for the child; its exit status, or -1 (killed after
// the wait, or ended by a signal).
int WaitChild(pid_t Pid, double Seconds)
{
	int Status = 0;
	for (double Waited = 0.0; Waited < Seconds; Waited += 0.01)
	{
		const pid_t R = waitpid(Pid, &Status, WNOHANG);
		if (R == Pid)
			return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
		if (R < 0)
			return -1;
		usleep(10000);
	}
	kill(Pid, SIGKILL);
	waitpid(Pid, &Status, 0);
	return -1;
}

// Runs the program to its end and returns what it wrote on standard output.
std::string Capture(const std::vector<std::string>& Args, const std::vector<std::string>& Env)
{
	int Fds[2];
	if (pipe2(Fds, O_CLOEXEC) != 0)
		return std::string();
	const pid_t Pid = SpawnProcess(Args, Env, Fds[1]);
	close(Fds[1]);
	std::string Out;
	char Buf[4096];
	ssize_t N;
	while (Pid > 0 && (N = read(Fds[0], Buf, sizeof(Buf))) > 0)
		Out.append(Buf, size_t(N));
	close(Fds[0]);
	if (Pid > 0)
		WaitChild(Pid, 30.0);
	return Out;
}

// A virtual X server on a display number it picks itself, stopped when the
// object goes. In a death-test child, the parent's server is used.
class FXvfb
{
public:
	~FXvfb()
	{
		if (Pid > 0)
		{
			kill(Pid, SIGTERM);
			WaitChild(Pid, 10.0);
			unsetenv("ZR_SPLASH_TEST_DISPLAY");
		}
	}
	bool Start()
	{
		if (const char* Inherited = getenv("ZR_SPLASH_TEST_DISPLAY"))
		{
			Display = Inherited;
			return true;
		}
		// Xvfb writes the display number to the pipe once it accepts
		// clients.
		int Fds[2];
		if (pipe(Fds) != 0)
			return false;
		fcntl(Fds[0], F_SETFD, FD_CLOEXEC);
		Pid = SpawnProcess({"Xvfb", "-displayfd", std::to_string(Fds[1]), "-noreset", "-nolisten", "tcp", "-screen",
		                    "0", "1024x768x24"},
		                   {});
		close(Fds[1]);
		std::string Number;
		pollfd P = {Fds[0], POLLIN, 0};
		while (Pid > 0 && Number.find('\n') == std::string::npos && poll(&P, 1, 10000) > 0)
		{
			char C[16];
			const ssize_t N = read(Fds[0], C, sizeof(C));
			if (N <= 0)
				break;
			Number.append(C, size_t(N));
		}
		close(Fds[0]);
		if (Number.find('\n') == std::string::npos)
			return false;
		Display = ":" + Number.substr(0, Number.find('\n'));
		setenv("ZR_SPLASH_TEST_DISPLAY", Display.c_str(), 1);
		return true;
	}
	std::string Display;

private:
	pid_t Pid = -1;
};

std::string DisplayVar(const std::string& Display)
{
	return "DISPLAY=" + Display;
}

// The number of windows directly below the root.
int RootChildren(const std::string& Display)
{
	const std::string Tree = Capture({"xwininfo", "-root", "-tree"}, {DisplayVar(Display)});
	std::smatch M;
	if (!std::regex_search(Tree, M, std::regex("\\n\\s*(\\d+) child(ren)?[.:]")))
		return -1;
	return std::stoi(M[1]);
}

// Whether a window of that size is mapped and viewable on the display.
bool ViewableWindowOfSize(const std::string& Display, int Width, int Height)
{
	const std::string Tree = Capture({"xwininfo", "-root", "-tree"}, {DisplayVar(Display)});
	const std::regex Line("(0x[0-9a-f]+) .*\\s(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s");
	for (std::sregex_iterator It(Tree.begin(), Tree.end(), Line), End; It != End; ++It)
		if (std::stoi((*It)[2]) == Width && std::stoi((*It)[3]) == Height)
		{
			const std::string Info = Capture({"xwininfo", "-id", (*It)[1]}, {DisplayVar(Display)});
			if (Info.find("Map State: IsViewable") != std::string::npos)
				return true;
		}
	return false;
}

std::string MakeTempDir()
{
	char Template[] = "/tmp/zrsplashXXXXXX";
	return mkdtemp(Template) ? std::string(Template) : std::string();
}

// Shared set-up: skips without the X tools, starts the server, reads the
// picture's size and makes (or, in a death-test child, takes over) the
// temporary folder.
class SplashTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		if (!OnPath("Xvfb") || !OnPath("xwininfo") || !OnPath("xev"))
			GTEST_SKIP() << "Xvfb, xwininfo or xev is not installed";
		ASSERT_TRUE(BitmapSize(GSplashBitmap, Width, Height)) << "no splash bitmap at " << GSplashBitmap;
		ASSERT_TRUE(Server.Start()) << "Xvfb did not start";
		if (const char* Inherited = getenv("ZR_SPLASH_TEST_ROOT"))
			Root = Inherited;
		else
		{
			Root = MakeTempDir();
			ASSERT_FALSE(Root.empty());
			setenv("ZR_SPLASH_TEST_ROOT", Root.c_str(), 1);
			bOwner = true;
		}
	}
	void TearDown() override
	{
		if (!bOwner)
			return;
		unsetenv("ZR_SPLASH_TEST_ROOT");
		(void)system(("rm -rf '" + Root + "'").c_str());
	}
	std::vector<std::string> ProgramEnv() const
	{
		return {DisplayVar(Server.Display),       "SDL_VIDEODRIVER=x11", "HOME=" + Root + "/home",
		        "XDG_DATA_HOME=" + Root + "/xdg", ZrShaderCacheVar(),    ZrRasterThreadsVar()};
	}
	FXvfb Server;
	std::string Root;
	bool bOwner = false;
	int Width = 0, Height = 0;
};
} // namespace

/*-----------------------------------------------------------------------------
    In-process: a test engine keeps the program running while it looks.
-----------------------------------------------------------------------------*/

namespace
{
// The engine's verdict, the child's exit status: 0 when what was expected
// was seen.
int GSplashVerdict = 60;
} // namespace

// Each frame looks at the display. "ZR_SPLASH_EXPECT=shown" waits (up to
// about ten seconds) for a viewable window of the picture's size;
// "ZR_SPLASH_EXPECT=none" checks after a few frames that no window exists.
class USplashTestEngine : public UGameEngine
{
	DECLARE_CLASS(USplashTestEngine, UGameEngine, CLASS_Transient, Engine)

public:
	INT Frames;
	USplashTestEngine() {}
	// The base engine's start-up only: the test install has no map to go
	// to and no client.
	void Init() override { UEngine::Init(); }
	FLOAT GetMaxTickRate() override { return 50.f; }
	void Tick(FLOAT) override
	{
		const std::string Display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
		const std::string Expect = getenv("ZR_SPLASH_EXPECT") ? getenv("ZR_SPLASH_EXPECT") : "";
		const int W = atoi(getenv("ZR_SPLASH_W") ? getenv("ZR_SPLASH_W") : "0");
		const int H = atoi(getenv("ZR_SPLASH_H") ? getenv("ZR_SPLASH_H") : "0");
		Frames++;
		if (Expect == "shown")
		{
			if (ViewableWindowOfSize(Display, W, H))
				GSplashVerdict = 0;
			else if (Frames < 500)
				return;
			else
				GSplashVerdict = 61;
		}
		else
		{
			if (Frames < 5)
				return;
			GSplashVerdict = RootChildren(Display) == 0 ? 0 : 62;
		}
		appRequestExit(0);
	}
};
IMPLEMENT_CLASS(USplashTestEngine)

namespace
{
void RegisterSplashTestEngine()
{
	USplashTestEngine::StaticClass();
}

// Runs the launcher in this process on a fresh install tree holding the
// build's splash picture; called inside a death-test child.
int RunLauncherWithSplash(const std::string& Root, std::vector<const char*> Args)
{
	const std::string Install = Root + "/install";
	if (system(("mkdir -p '" + Install + "/System' '" + Install +
	            "/Help' && cp '" ZR_SYSTEM_DIR "/DefUser.ini' '" ZR_SYSTEM_DIR "/Packages.md5' '" + Install +
	            "/System/' && cp '" + GSplashBitmap + "' '" + Install + "/Help/'")
	               .c_str()) != 0)
		return 90;
	std::ofstream Ini(Install + "/System/Default.ini");
	Ini << "[Engine.Engine]\nGameEngine=Engine.SplashTestEngine\n";
	Ini.close();
	setenv("HOME", (Root + "/home").c_str(), 1);
	setenv("XDG_DATA_HOME", (Root + "/xdg").c_str(), 1);
	setenv("SDL_VIDEODRIVER", "x11", 1);
	if (chdir((Install + "/System").c_str()) != 0)
		return 91;
	GLauncherSetsWorkingDir = 0;
	GLauncherAfterRegistration = &RegisterSplashTestEngine;
	if (!FName::GetInitialized())
		FName::StaticInit();
	Args.insert(Args.begin(), "LauncherTests");
	const int Status = LauncherMain(INT(Args.size()), const_cast<ANSICHAR**>(Args.data()));
	return Status != 0 ? 70 + Status : GSplashVerdict;
}
} // namespace

TEST_F(SplashTest, WindowOfThePictureSizeAppears)
{
	EXPECT_EXIT(
	    {
		    setenv("DISPLAY", Server.Display.c_str(), 1);
		    setenv("ZR_SPLASH_EXPECT", "shown", 1);
		    setenv("ZR_SPLASH_W", std::to_string(Width).c_str(), 1);
		    setenv("ZR_SPLASH_H", std::to_string(Height).c_str(), 1);
		    exit(RunLauncherWithSplash(Root, {}));
	    },
	    ::testing::ExitedWithCode(0), "");
}

TEST_F(SplashTest, NoSplashSwitchOpensNoWindow)
{
	for (const char* Switch : {"-nosplash", "-LOG", "-SERVER"})
		EXPECT_EXIT(
		    {
			    setenv("DISPLAY", Server.Display.c_str(), 1);
			    setenv("ZR_SPLASH_EXPECT", "none", 1);
			    exit(RunLauncherWithSplash(Root, {Switch}));
		    },
		    ::testing::ExitedWithCode(0), "")
		    << Switch;
}

/*-----------------------------------------------------------------------------
    The real program, watched through the root window's events.
-----------------------------------------------------------------------------*/

namespace
{
// Listens to the creation, resizing and mapping of every top-level window on
// the display, writing xev's report to a file.
class FWindowWatch
{
public:
	FWindowWatch(const std::string& InDisplay, const std::string& InFile) : Display(InDisplay), File(InFile)
	{
		const int Fd = open(File.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
		if (Fd < 0)
			return;
		Pid = SpawnProcess({"xev", "-root", "-event", "substructure"}, {DisplayVar(Display)}, Fd);
		close(Fd);
	}
	~FWindowWatch()
	{
		if (Pid > 0)
		{
			kill(Pid, SIGTERM);
			WaitChild(Pid, 10.0);
		}
	}
	// Opens and closes a small window of another program until the report
	// shows one: everything the server did before is reported by then. The
	// first probes may come before the listener has chosen its events. False
	// when none shows. A probe may take seconds to start on a loaded
	// machine: each attempt waits half a second longer than the last (at
	// most 39 s in all), and stops waiting as soon as its window shows.
	bool Sync()
	{
		for (int Attempt = 0; Attempt < 12; Attempt++)
		{
			const size_t Before = Count(ProbeCreated);
			const pid_t Probe = SpawnProcess({"xev", "-geometry", "131x97"}, {DisplayVar(Display)});
			bool bSeen = false;
			for (int i = 0; i < 50 * (Attempt + 1) && Probe > 0 && !bSeen; i++, usleep(10000))
				bSeen = Count(ProbeCreated) > Before;
			if (Probe > 0)
			{
				kill(Probe, SIGTERM);
				WaitChild(Probe, 10.0);
			}
			if (bSeen)
				return true;
		}
		return false;
	}
	// Whether a top-level window was given that size and then mapped.
	bool SawMappedWindowOfSize(int Width, int Height) const
	{
		const std::string Report = ReadFile(File);
		const std::regex Sized("window (0x[0-9a-f]+), \\(-?\\d+,-?\\d+\\), width " + std::to_string(Width) +
		                       ", height " + std::to_string(Height) + ",");
		for (std::sregex_iterator It(Report.begin(), Report.end(), Sized), End; It != End; ++It)
		{
			const std::regex Mapped("MapNotify event[^\\n]*\\n\\s*event 0x[0-9a-f]+, window " + (*It)[1].str() + ",");
			if (std::regex_search(Report.begin() + (*It).position(), Report.end(), Mapped))
				return true;
		}
		return false;
	}
	// Top-level windows created on the display other than the probes'.
	size_t OtherWindows() const { return Count("CreateNotify event") - Count(ProbeCreated); }
	bool Running() const { return Pid > 0; }

private:
	size_t Count(const std::string& What) const
	{
		const std::string Report = ReadFile(File);
		size_t N = 0;
		for (size_t At = Report.find(What); At != std::string::npos; At = Report.find(What, At + 1))
			N++;
		return N;
	}
	// How the creation of a probe's window reads in the report.
	static constexpr const char* ProbeCreated = ", width 131, height 97\nborder_width";
	std::string Display, File;
	pid_t Pid = -1;
};
} // namespace

TEST_F(SplashTest, ProgramShowsThePictureBeforeItsFatalEnd)
{
	FWindowWatch Watch(Server.Display, Root + "/xev.txt");
	ASSERT_TRUE(Watch.Running());
	ASSERT_TRUE(Watch.Sync());
	// An engine class the program lacks: it ends through the fatal path.
	ASSERT_TRUE(WriteMissingEngineIni(Root + "/xdg/zarnak-korrin/System"));
	const pid_t Korrin = SpawnProcess({ZR_KORRIN_EXE}, ProgramEnv());
	ASSERT_GT(Korrin, 0);
	// A loaded machine may take long to start and end the program.
	EXPECT_EQ(WaitChild(Korrin, 180.0), 1);
	ASSERT_TRUE(Watch.Sync());
	EXPECT_TRUE(Watch.SawMappedWindowOfSize(Width, Height)) << ReadFile(Root + "/xev.txt");
	EXPECT_NE(ReadFile(Root + "/xdg/zarnak-korrin/System/Korrin.log").find("Exiting."), std::string::npos);
}

TEST_F(SplashTest, ProgramWithNoSplashOpensNoWindow)
{
	FWindowWatch Watch(Server.Display, Root + "/xev.txt");
	ASSERT_TRUE(Watch.Running());
	ASSERT_TRUE(Watch.Sync());
	ASSERT_TRUE(WriteMissingEngineIni(Root + "/xdg/zarnak-korrin/System"));
	const pid_t Korrin = SpawnProcess({ZR_KORRIN_EXE, "-nosplash"}, ProgramEnv());
	ASSERT_GT(Korrin, 0);
	EXPECT_EQ(WaitChild(Korrin, 60.0), 1);
	ASSERT_TRUE(Watch.Sync());
	EXPECT_EQ(Watch.OtherWindows(), 0u) << ReadFile(Root + "/xev.txt");
	EXPECT_FALSE(Watch.SawMappedWindowOfSize(Width, Height));
}
