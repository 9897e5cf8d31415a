// A temporary installation and home for file tests: HOME and XDG_DATA_HOME
// point into a fresh folder (zrfilesXXXXXX in the run's folder,
// TestTempDirs.h), the working directory is its install/System
// folder, and a file manager over it is GFileManager. Everything is
// restored and removed afterwards.
#pragma once

#include "ZrFileManagerLinux.h"
#include "ZrChar.h"
#include "ZrOutputDevice.h"
#include "TestTempDirs.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class FTempHomeTest : public ::testing::Test
{
protected:
	// The folder is made first and every step is recorded as it is taken,
	// so that a set-up that stops early is still undone by TearDown.
	void SetUp() override
	{
		Root = ZrTestMakeTempDir("zrfiles");
		ASSERT_FALSE(Root.empty()) << "cannot make a temporary folder in " << ZrTestTempParent();
		Install = Root + "/install/System";
		ASSERT_EQ(system(("mkdir -p '" + Install + "' '" + Root + "/home'").c_str()), 0);
		SaveEnv("HOME", OldHome, bHadHome);
		SaveEnv("XDG_DATA_HOME", OldXdg, bHadXdg);
		bEnvSaved = true;
		setenv("HOME", (Root + "/home").c_str(), 1);
		setenv("XDG_DATA_HOME", (Root + "/xdg").c_str(), 1);
		char Cwd[1024];
		ASSERT_NE(getcwd(Cwd, sizeof(Cwd)), nullptr);
		OldCwd = Cwd;
		ASSERT_EQ(chdir(Install.c_str()), 0);
		User = Root + "/xdg/zarnak-korrin/System/";
		SavedServices = GLogFileServices;
		FM.Init(0);
		OldManager = GFileManager;
		GFileManager = &FM;
		bManagerSet = true;
	}
	void TearDown() override
	{
		if (bManagerSet)
		{
			GFileManager = OldManager;
			GLogFileServices = SavedServices;
			bManagerSet = false;
		}
		if (!OldCwd.empty() && chdir(OldCwd.c_str()) != 0)
			ADD_FAILURE() << "cannot return to " << OldCwd;
		if (bEnvSaved)
		{
			RestoreEnv("HOME", OldHome, bHadHome);
			RestoreEnv("XDG_DATA_HOME", OldXdg, bHadXdg);
			bEnvSaved = false;
		}
		if (!ZrTestRemoveTree(Root))
			ADD_FAILURE() << "cannot remove " << Root;
	}

	static void SaveEnv(const char* Name, std::string& Value, bool& bHad)
	{
		const char* V = getenv(Name);
		bHad = V != nullptr;
		Value = V ? V : "";
	}
	static void RestoreEnv(const char* Name, const std::string& Value, bool bHad)
	{
		if (bHad)
			setenv(Name, Value.c_str(), 1);
		else
			unsetenv(Name);
	}

	// Writes a file with the given bytes, making its folders.
	static void Put(const std::string& Path, const std::string& Bytes)
	{
		const std::string::size_type Slash = Path.rfind('/');
		if (Slash != std::string::npos)
			(void)system(("mkdir -p '" + Path.substr(0, Slash) + "'").c_str());
		std::ofstream F(Path, std::ios::binary | std::ios::trunc);
		F.write(Bytes.data(), std::streamsize(Bytes.size()));
	}
	static std::string Get(const std::string& Path)
	{
		std::ifstream F(Path, std::ios::binary);
		std::stringstream S;
		S << F.rdbuf();
		return S.str();
	}
	static bool Exists(const std::string& Path)
	{
		struct stat St;
		return lstat(Path.c_str(), &St) == 0;
	}
	static int Mode(const std::string& Path)
	{
		struct stat St;
		return stat(Path.c_str(), &St) == 0 ? int(St.st_mode & 0777) : -1;
	}
	// Entries of a folder (no "." or ".."), for leftover checks.
	static int CountEntries(const std::string& Dir)
	{
		int Count = 0;
		if (DIR* D = opendir(Dir.c_str()))
		{
			while (dirent* E = readdir(D))
				if (std::string(E->d_name) != "." && std::string(E->d_name) != "..")
					Count++;
			closedir(D);
		}
		return Count;
	}
	static std::u16string W(const std::string& S)
	{
		std::u16string Out;
		for (unsigned char C : S)
			Out += char16_t(C);
		return Out;
	}

	FFileManagerLinux FM;
	FFileManager* OldManager = nullptr;
	FLogFileServices SavedServices{};
	std::string Root, Install, User, OldCwd, OldHome, OldXdg;
	bool bHadHome = false, bHadXdg = false;
	bool bEnvSaved = false, bManagerSet = false;
};
