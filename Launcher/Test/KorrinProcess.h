// Starting the real program from the build's install tree in a test's own
// home, and the facts around it: its log, its user ini, the network it
// listens on.
//
// The launcher tests run under cmake/NetNamespace.sh: inside a private
// network namespace (ZR_NET_NAMESPACE=1) a server may take the ini's port;
// on the machine's own network (ZR_NET_NAMESPACE=0, where no namespace is
// allowed) every server test takes free ports on 127.0.0.1 instead.
#pragma once

#include "TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ZrKorrin
{
using ZrTest::ReadFile;

// The per-user System folder of a test root.
inline std::string UserDir(const std::string& Root)
{
	return Root + "/xdg/zarnak-korrin/System/";
}

// Whether the tests run in a private network namespace.
inline bool InPrivateNetwork()
{
	const char* V = getenv("ZR_NET_NAMESPACE");
	return V && V[0] == '1';
}

// Whether UDP port Port is free on every address.
inline bool UdpPortFree(int Port)
{
	const int Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (Fd < 0)
		return false;
	sockaddr_in A{};
	A.sin_family = AF_INET;
	A.sin_addr.s_addr = htonl(INADDR_ANY);
	A.sin_port = htons(uint16_t(Port));
	const bool Free = bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof(A)) == 0;
	close(Fd);
	return Free;
}

// A UDP port the system hands out (bound and let go at once), 0 if none.
inline int HandedOutPort()
{
	const int Fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	sockaddr_in A{};
	A.sin_family = AF_INET;
	socklen_t Len = sizeof(A);
	int Port = 0;
	if (Fd >= 0 && bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof(A)) == 0 &&
	    getsockname(Fd, reinterpret_cast<sockaddr*>(&A), &Len) == 0)
		Port = ntohs(A.sin_port);
	if (Fd >= 0)
		close(Fd);
	return Port;
}

// A server port for a test: the ini's 7777 in a private namespace; else a
// port that the system hands out, with Spare more free ports after it.
inline int ServerPort(int Spare = 1)
{
	if (InPrivateNetwork())
		return 7777;
	for (int Try = 0; Try < 200; Try++)
	{
		const int Port = HandedOutPort();
		bool Free = Port > 0 && Port + Spare < 65536;
		for (int i = 0; Free && i <= Spare; i++)
			Free = UdpPortFree(Port + i);
		if (Free)
			return Port;
	}
	return 0;
}

// A UDP port the system hands out with the next one free too (the server
// may take the one after its own), none of Taken or beside them: ports for
// servers that run side by side, in a private namespace too.
inline int FreePort(const std::set<int>& Taken)
{
	for (int Try = 0; Try < 200; Try++)
	{
		const int Port = HandedOutPort();
		bool Free = Port > 0 && Port + 1 < 65536 && UdpPortFree(Port) && UdpPortFree(Port + 1);
		for (int Near = Port - 1; Free && Near <= Port + 2; Near++)
			Free = !Taken.count(Near);
		if (Free)
			return Port;
	}
	return 0;
}

// Whether the child Pid still runs; one that has ended is reaped.
inline bool Running(pid_t Pid)
{
	int Status = 0;
	return Pid > 0 && waitpid(Pid, &Status, WNOHANG) == 0;
}

// One ini setting: section, key, value.
struct FIniSetting
{
	std::string Section;
	std::string Key;
	std::string Value;
};

// The settings of the test start the shipped ini no longer makes: TestMap
// as the local map (no menu) and the test game's GUI controller.
inline std::vector<FIniSetting> TestStartSettings()
{
	return {{"URL", "LocalMap", "TestMap.krv"}, {"Engine.Engine", "GUIController", "TestGame.TestGUIController"}};
}

// Writes the user's main ini (Korrin.ini in the user folder) as the install
// tree's Default.ini with Settings applied: a key of the section is
// replaced (every line of it), a missing key is added at the section's end,
// a missing section is appended.
inline bool WriteUserIni(const std::string& Root, const std::vector<FIniSetting>& Settings)
{
	std::vector<std::string> Lines;
	{
		std::istringstream In(ReadFile(ZR_SYSTEM_DIR "/Default.ini"));
		for (std::string L; std::getline(In, L);)
			Lines.push_back(L);
	}
	if (Lines.empty())
		return false;
	for (const FIniSetting& S : Settings)
	{
		const std::string Header = "[" + S.Section + "]";
		size_t Start = Lines.size();
		for (size_t i = 0; i < Lines.size(); i++)
			if (Lines[i] == Header)
				Start = i;
		if (Start == Lines.size())
		{
			Lines.push_back(Header);
			Lines.push_back(S.Key + "=" + S.Value);
			continue;
		}
		size_t End = Start + 1;
		while (End < Lines.size() && !(Lines[End].size() && Lines[End][0] == '['))
			End++;
		bool Done = false;
		for (size_t i = Start + 1; i < End; i++)
			if (Lines[i].compare(0, S.Key.size() + 1, S.Key + "=") == 0)
			{
				Lines[i] = Done ? std::string() : S.Key + "=" + S.Value;
				Done = true;
			}
		if (!Done)
			Lines.insert(Lines.begin() + long(End), S.Key + "=" + S.Value);
	}
	if (system(("mkdir -p '" + UserDir(Root) + "'").c_str()) != 0)
		return false;
	std::ofstream Out(UserDir(Root) + "Korrin.ini", std::ios::binary);
	for (const std::string& L : Lines)
		Out << L << "\n";
	return bool(Out);
}

// Starts the real program headless in the test's home with Args, its output
// dropped (and its standard input from StdinFd when that is not -1); its
// process id, or -1.
inline pid_t Spawn(const std::string& Root, const std::vector<std::string>& Args,
                   const std::string& Exe = ZR_KORRIN_EXE, int StdinFd = -1)
{
	std::vector<std::string> Env = {"HOME=" + Root + "/home", "XDG_DATA_HOME=" + Root + "/xdg",
	                                "SDL_VIDEODRIVER=dummy"};
	std::vector<char*> Envp;
	for (std::string& E : Env)
		Envp.push_back(E.data());
	Envp.push_back(nullptr);
	std::vector<std::string> Words = {Exe};
	Words.insert(Words.end(), Args.begin(), Args.end());
	std::vector<char*> Argv;
	for (std::string& W : Words)
		Argv.push_back(W.data());
	Argv.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	if (StdinFd >= 0)
		posix_spawn_file_actions_adddup2(&Actions, StdinFd, 0);
	pid_t Pid = 0;
	const int Rc = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
	posix_spawn_file_actions_destroy(&Actions);
	return Rc == 0 ? Pid : -1;
}

// Waits up to Seconds for Text (or a fatal line) in the program's log;
// the log as last read.
inline std::string WaitForUserLog(const std::string& Root, const std::string& Text, double Seconds = 30.0)
{
	std::string Log;
	for (int i = 0; i < int(Seconds * 10); i++)
	{
		Log = ReadFile(UserDir(Root) + "Korrin.log");
		if (Log.find(Text) != std::string::npos || Log.find("Critical: ") != std::string::npos)
			break;
		usleep(100000);
	}
	return Log;
}

// Ends a started program with TERM (unless it ended already); its exit
// status, or -1 when it did not exit normally within Seconds.
inline int Stop(pid_t Pid, double Seconds = 30.0)
{
	int Status = 0;
	pid_t Done = waitpid(Pid, &Status, WNOHANG);
	if (Done == 0)
	{
		kill(Pid, SIGTERM);
		for (int i = 0; i < int(Seconds * 10) && (Done = waitpid(Pid, &Status, WNOHANG)) == 0; i++)
			usleep(100000);
		if (Done == 0)
		{
			kill(Pid, SIGKILL);
			waitpid(Pid, &Status, 0);
			return -1;
		}
	}
	return Done == Pid && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Runs a command line (test-made, no outside text) and returns its standard
// output.
inline std::string Capture(const std::string& Cmd)
{
	std::string Out;
	if (FILE* P = popen(Cmd.c_str(), "r"))
	{
		char Buf[4096];
		size_t N;
		while ((N = fread(Buf, 1, sizeof(Buf), P)) > 0)
			Out.append(Buf, N);
		pclose(P);
	}
	return Out;
}
} // namespace ZrKorrin
