// The real program on the virtual display, for the process tests of the
// window: it starts from the install tree in a fresh home with the test
// display, is found by its caption, takes keys from xdotool and ends on
// SIGTERM.
#pragma once

#include "SoftwareGL.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ExpectedFrame.h"

extern char** environ;

namespace
{
std::string ReadText(const std::string& Path)
{
	std::ifstream F(Path, std::ios::binary);
	std::stringstream S;
	S << F.rdbuf();
	return S.str();
}

std::string Display()
{
	std::string Number;
	std::ifstream File(ZR_XVFB_DISPLAY_FILE);
	File >> Number;
	return Number.empty() ? std::string() : ":" + Number;
}

pid_t Spawn(std::vector<std::string> Args, const std::vector<std::string>& Env)
{
	std::vector<char*> Argv, Envp;
	for (std::string& A : Args)
		Argv.push_back(A.data());
	Argv.push_back(nullptr);
	std::vector<std::string> EnvCopy = Env;
	for (std::string& E : EnvCopy)
		Envp.push_back(E.data());
	Envp.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t Pid = 0;
	const int Rc = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
	posix_spawn_file_actions_destroy(&Actions);
	return Rc == 0 ? Pid : -1;
}

int Wait(pid_t Pid)
{
	int Status = 0;
	if (waitpid(Pid, &Status, 0) != Pid)
		return -1;
	return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// xdotool on the test display; its exit status.
int XDo(const std::string& Disp, std::vector<std::string> Args)
{
	Args.insert(Args.begin(), "xdotool");
	return Wait(Spawn(Args, {"DISPLAY=" + Disp, "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin")}));
}

// The standard output of a command run by the shell on the test display.
std::string Capture(const std::string& Disp, const std::string& Command)
{
	std::string Out;
	if (FILE* P = popen(("DISPLAY='" + Disp + "' " + Command).c_str(), "r"))
	{
		char Buf[256];
		while (fgets(Buf, sizeof(Buf), P))
			Out += Buf;
		pclose(P);
	}
	return Out;
}

// The program's product name, its window's caption.
std::string Product()
{
	const std::string Int = ReadText(std::string(ZR_SYSTEM_DIR) + "/Korrin.int");
	const size_t At = Int.find("Product=");
	if (At == std::string::npos)
		return std::string();
	const size_t End = Int.find_first_of("\r\n", At);
	return Int.substr(At + 8, End == std::string::npos ? std::string::npos : End - At - 8);
}

bool WaitFor(const std::function<bool()>& Ready, int Seconds)
{
	for (int i = 0; i < Seconds * 10; i++)
	{
		if (Ready())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return Ready();
}

class KorrinWindow : public ::testing::Test
{
protected:
	std::string Root, User, Shots, Disp;
	pid_t Pid = -1;

	void SetUp() override
	{
		Disp = Display();
		ASSERT_FALSE(Disp.empty()) << "no display in " << ZR_XVFB_DISPLAY_FILE;
		char Template[] = "/tmp/zr-korrin-window-XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Root = Template;
		User = Root + "/xdg/zarnak-korrin/System/";
		Shots = Root + "/xdg/zarnak-korrin/ScreenShots/";
	}
	void TearDown() override
	{
		if (Pid > 0)
		{
			kill(Pid, SIGKILL);
			Wait(Pid);
		}
		const std::string Cmd = "rm -rf '" + Root + "'";
		if (!Root.empty() && system(Cmd.c_str()) != 0)
			ADD_FAILURE() << "could not remove " << Root;
	}
	// The user's main ini, unless a test wrote one: the shipped one with the
	// test start (TestMap as the local map, the test game's GUI controller)
	// instead of the start menus.
	void WriteTestStartIni()
	{
		if (!ReadText(User + "Korrin.ini").empty())
			return;
		ASSERT_EQ(system(("mkdir -p '" + User + "'").c_str()), 0);
		std::ofstream Out(User + "Korrin.ini");
		Out << TestStartIni();
	}
	// The shipped main ini with the test start.
	static std::string TestStartIni()
	{
		std::istringstream In(ReadText(std::string(ZR_SYSTEM_DIR) + "/Default.ini"));
		std::string Out;
		for (std::string L; std::getline(In, L);)
		{
			if (L.rfind("LocalMap=", 0) == 0)
				L = "LocalMap=TestMap.krv";
			else if (L.rfind("GUIController=", 0) == 0)
				L = "GUIController=TestGame.TestGUIController";
			Out += L + "\n";
		}
		return Out;
	}
	void Start(const std::vector<std::string>& Extra = {}, const std::vector<std::string>& ExtraEnv = {})
	{
		WriteTestStartIni();
		// A start URL is the first word of the command line; switches follow.
		std::vector<std::string> Args = {std::string(ZR_SYSTEM_DIR) + "/Korrin"};
		for (const std::string& E : Extra)
			if (!E.empty() && E[0] != '-')
				Args.push_back(E);
		Args.push_back("-log");
		for (const std::string& E : Extra)
			if (E.empty() || E[0] == '-')
				Args.push_back(E);
		// Sound plays into OpenAL Soft's null backend unless a test says
		// otherwise.
		std::vector<std::string> Env = {
		    "HOME=" + Root,       "XDG_DATA_HOME=" + Root + "/xdg",
		    "DISPLAY=" + Disp,    "SDL_VIDEODRIVER=x11",
		    "PATH=/usr/bin:/bin", ZrShaderCacheVar(),
		    ZrRasterThreadsVar(), "LSAN_OPTIONS=" + std::string(getenv("LSAN_OPTIONS") ? getenv("LSAN_OPTIONS") : "")};
		bool Drivers = false;
		for (const std::string& E : ExtraEnv)
			Drivers = Drivers || E.rfind("ALSOFT_DRIVERS=", 0) == 0;
		if (!Drivers)
			Env.push_back("ALSOFT_DRIVERS=null");
		Env.insert(Env.end(), ExtraEnv.begin(), ExtraEnv.end());
		Pid = Spawn(Args, Env);
		ASSERT_GT(Pid, 0);
	}
	std::string Log() { return ReadText(User + "Korrin.log"); }
	// The program's window, found by its caption as any X client finds it
	// (xdotool waits for it, at most 30 s): its id, empty when none.
	std::string FindWindow()
	{
		const std::string Name = Product();
		if (Name.empty() || Name.find('\'') != std::string::npos)
			return std::string();
		std::string Id = Capture(Disp, "timeout 30 xdotool search --sync --name '" + Name + "' 2>/dev/null");
		Id = Id.substr(0, Id.find('\n'));
		return Id.find_first_not_of("0123456789") == std::string::npos ? Id : std::string();
	}
	// "WxH" of a window as the X server has it.
	std::string WindowSize(const std::string& Id)
	{
		const std::string Geometry = Capture(Disp, "xdotool getwindowgeometry " + Id + " 2>/dev/null");
		const size_t At = Geometry.find("Geometry: ");
		if (At == std::string::npos)
			return Geometry;
		const std::string Rest = Geometry.substr(At + 10);
		return Rest.substr(0, Rest.find_first_of(" \n"));
	}
	// An empty home: no user ini, log or screenshots of an earlier start.
	void FreshHome() { ASSERT_EQ(system(("rm -rf '" + Root + "/xdg' && mkdir -p '" + User + "'").c_str()), 0); }
	bool Logged(const std::string& Text) { return Log().find(Text) != std::string::npos; }
	// Types Cmd into the console and Return until File (in ScreenShots)
	// is written. On a loaded machine the first keys can reach the window
	// before the client reads them: a Return ends whatever part of a line
	// arrived, and the command is typed again, at most three times.
	bool TypeUntilShot(const std::string& Cmd, const std::string& File)
	{
		const std::string Shot = Shots + File;
		for (int Try = 0; Try < 3; Try++)
		{
			if (Try > 0 && XDo(Disp, {"key", "Return"}) != 0)
				return false;
			if (XDo(Disp, {"type", "--delay", "60", Cmd}) != 0 || XDo(Disp, {"key", "Return"}) != 0)
				return false;
			if (WaitFor(
			        [&]
			        {
				        struct stat S;
				        return stat(Shot.c_str(), &S) == 0 && S.st_size > 54;
			        },
			        15))
				return true;
		}
		return false;
	}
	// The user's ini with a player name and the given input bindings.
	void WriteUserIni(const std::string& Bindings)
	{
		ASSERT_EQ(system(("mkdir -p '" + User + "'").c_str()), 0);
		std::ofstream Ini(User + "User.ini");
		Ini << "[DefaultPlayer]\nName=Player\n[Engine.Input]\n" << Bindings;
	}
	// Presses Key (bound to a shot) until File appears in ScreenShots as a
	// whole picture, read into Picture; a key pressed before the client
	// reads the window is pressed again, at most three times. An earlier
	// picture of that name is removed first.
	bool PressUntilShot(const std::string& Key, const std::string& File, FPicture& Picture)
	{
		const std::string Shot = Shots + File;
		unlink(Shot.c_str());
		for (int Try = 0; Try < 3; Try++)
		{
			if (XDo(Disp, {"key", Key}) != 0)
				return false;
			if (WaitFor([&] { return Picture.Read(Shot); }, 10))
				return true;
		}
		return false;
	}
	int Stop()
	{
		kill(Pid, SIGTERM);
		const int Status = Wait(Pid);
		Pid = -1;
		return Status;
	}
};
} // namespace
