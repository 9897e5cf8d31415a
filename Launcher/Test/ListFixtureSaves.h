// What the ListFixture run lists from the per-user folders, made by the
// real program: a demo recorded by a dedicated server on TestMap
// ("DEMOREC listdemo", then "EXIT", with ServerReadsStdin=True), a copy of
// it whose header is damaged, and two profiles in Saves.
#pragma once

#include "KorrinProcess.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZrListFixture
{
// The per-user root of a test root (Demos, Saves beside System).
inline std::string UserRoot(const std::string& Root)
{
	return Root + "/xdg/zarnak-korrin/";
}

inline bool WriteBytes(const std::string& Path, const std::string& Bytes)
{
	std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
	Out.write(Bytes.data(), std::streamsize(Bytes.size()));
	return bool(Out);
}

// Records "listdemo" through `Korrin SERVER TestMap` reading its console
// from standard input; empty on success, else what went wrong (with the
// log).
inline std::string RecordListDemo(const std::string& Root, const std::string& Exe = ZR_KORRIN_EXE)
{
	// A server that ends early must fail the caller, not end it.
	signal(SIGPIPE, SIG_IGN);
	if (!ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "ServerReadsStdin", "True"}}))
		return "the user ini was not written";
	const std::string LogPath = ZrKorrin::UserDir(Root) + "Korrin.log";
	unlink(LogPath.c_str());
	int Pipe[2];
	if (pipe2(Pipe, O_CLOEXEC) != 0)
		return "no pipe";
	const pid_t Pid = ZrKorrin::Spawn(Root, {"SERVER", "TestMap", "-log"}, Exe, Pipe[0]);
	close(Pipe[0]);
	if (Pid <= 0)
	{
		close(Pipe[1]);
		return "the server did not start";
	}
	auto Send = [&](const std::string& Line)
	{ return write(Pipe[1], Line.data(), Line.size()) == ssize_t(Line.size()); };
	std::string Log = ZrKorrin::WaitForUserLog(Root, "Game engine initialized");
	bool bOk = Log.find("Game engine initialized") != std::string::npos && Send("DEMOREC listdemo\n");
	if (bOk)
	{
		Log = ZrKorrin::WaitForUserLog(Root, "Demo recording started to ../Demos/listdemo.demox");
		bOk = Log.find("Demo recording started to ../Demos/listdemo.demox") != std::string::npos;
	}
	// A few frames into the file, then the end.
	usleep(300000);
	Send("EXIT\n");
	// EXIT ends the server (the recording closes with it); TERM only when
	// it does not end in time.
	int Status = -1, Wait = 0;
	pid_t Done = 0;
	for (int i = 0; i < 300 && (Done = waitpid(Pid, &Wait, WNOHANG)) == 0; i++)
		usleep(100000);
	if (Done == Pid)
		Status = WIFEXITED(Wait) ? WEXITSTATUS(Wait) : -1;
	else
		ZrKorrin::Stop(Pid, 10.0);
	close(Pipe[1]);
	Log = ZrKorrin::ReadFile(LogPath);
	struct stat St;
	if (!bOk || Status != 0 || stat((UserRoot(Root) + "Demos/listdemo.demox").c_str(), &St) != 0 || St.st_size < 100)
		return "the demo was not recorded (status " + std::to_string(Status) + ")\n" + Log;
	return std::string();
}

// Beside the recording: "broken.demox", the recording with its signature
// sum changed (a header the menus call no demo), and the profiles
// "Ann.qvx" and "Bob.qvx" in Saves. Empty on success.
inline std::string PrepareListSaves(const std::string& Root)
{
	const std::string User = UserRoot(Root);
	std::string Demo = ZrKorrin::ReadFile(User + "Demos/listdemo.demox");
	if (Demo.size() < 21)
		return "no recording to copy";
	Demo[17] = char(Demo[17] ^ 0x5A);
	if (!WriteBytes(User + "Demos/broken.demox", Demo))
		return "broken.demox was not written";
	mkdir((User + "Saves").c_str(), 0700);
	for (const char* Name : {"Ann", "Bob"})
		if (!WriteBytes(User + "Saves/" + Name + ".qvx", std::string("profile ") + Name))
			return std::string(Name) + ".qvx was not written";
	return std::string();
}
} // namespace ZrListFixture
