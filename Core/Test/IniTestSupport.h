// A temporary home and working folder for tests of the ini cache and the
// localisation lookup: HOME and XDG_DATA_HOME point into it while it lives,
// and files are written and read where the cache keeps them.
#pragma once

#include "CoreTypes.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ZrTest
{
class FIniTempHome
{
public:
	FIniTempHome()
	{
		char Template[] = "/tmp/zrinitestXXXXXX";
		Root = mkdtemp(Template);
		SaveEnv("HOME", SavedHome, HadHome);
		SaveEnv("XDG_DATA_HOME", SavedXdg, HadXdg);
		setenv("HOME", Root.c_str(), 1);
		setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
		char Cwd[4096];
		SavedCwd = getcwd(Cwd, sizeof(Cwd)) ? Cwd : "/";
		Dir = Root + "/work";
		mkdir(Dir.c_str(), 0700);
		if (chdir(Dir.c_str()) != 0)
			abort();
	}
	~FIniTempHome()
	{
		if (chdir(SavedCwd.c_str()) != 0)
			abort();
		RestoreEnv("HOME", SavedHome, HadHome);
		RestoreEnv("XDG_DATA_HOME", SavedXdg, HadXdg);
		const std::string Cmd = "rm -rf '" + Root + "'";
		if (system(Cmd.c_str()) != 0)
		{
		}
	}
	// Where the cache keeps a file of that name.
	std::string Path(const std::string& Name) const { return Dir + "/" + Name; }
	void WriteBytes(const std::string& Name, const std::string& Bytes) const
	{
		const int Fd = open(Path(Name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
		if (Fd < 0 || write(Fd, Bytes.data(), Bytes.size()) != ssize_t(Bytes.size()))
			abort();
		close(Fd);
	}
	// The file's bytes; "<missing>" when it does not exist.
	std::string ReadBytes(const std::string& Name) const
	{
		const int Fd = open(Path(Name).c_str(), O_RDONLY | O_CLOEXEC);
		if (Fd < 0)
			return "<missing>";
		std::string Out;
		char Buf[4096];
		for (ssize_t N; (N = read(Fd, Buf, sizeof(Buf))) > 0;)
			Out.append(Buf, size_t(N));
		close(Fd);
		return Out;
	}
	bool Exists(const std::string& Name) const { return access(Path(Name).c_str(), F_OK) == 0; }
	int Mode(const std::string& Name) const
	{
		struct stat St;
		return stat(Path(Name).c_str(), &St) == 0 ? int(St.st_mode & 0777) : -1;
	}

	std::string Root;
	std::string Dir;

private:
	static void SaveEnv(const char* Name, std::string& Saved, bool& Had)
	{
		const char* V = getenv(Name);
		Had = V != nullptr;
		Saved = V ? V : "";
	}
	static void RestoreEnv(const char* Name, const std::string& Saved, bool Had)
	{
		if (Had)
			setenv(Name, Saved.c_str(), 1);
		else
			unsetenv(Name);
	}
	std::string SavedHome, SavedXdg, SavedCwd;
	bool HadHome = false, HadXdg = false;
};
} // namespace ZrTest
