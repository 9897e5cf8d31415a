// Temporary folders of the tests, and the folder of one test run that holds
// them.
//
// A test process does not always get to remove what it made: a death-test
// child re-executes the program, runs the fixture's set-up and then dies, and
// a child-helper test ends with _exit, so neither runs a destructor or a
// tear-down. So the top test process makes one folder for the run
// (FZrTestTempRoot, /tmp/zrtestXXXXXX, named in ZR_TEST_TMPDIR), every
// temporary folder of the fixtures is made inside it (ZrTestMakeTempDir),
// also by the children, which inherit the variable, and the top process
// removes it, with whatever its children left, when its tests have run.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The variable that names the run's folder to the test processes it starts.
inline constexpr const char* ZrTestTmpDirVar = "ZR_TEST_TMPDIR";

// Removes Path and everything in it (folders that were made read-only or
// closed too); symbolic links are removed, never followed. True when
// nothing is left at Path.
inline bool ZrTestRemoveTree(const std::string& Path)
{
	struct stat St;
	if (Path.empty() || lstat(Path.c_str(), &St) != 0)
		return true;
	if (S_ISDIR(St.st_mode))
	{
		if ((St.st_mode & 0700) != 0700)
			chmod(Path.c_str(), (St.st_mode & 07777) | 0700);
		if (DIR* D = opendir(Path.c_str()))
		{
			while (dirent* E = readdir(D))
				if (strcmp(E->d_name, ".") && strcmp(E->d_name, ".."))
					ZrTestRemoveTree(Path + "/" + E->d_name);
			closedir(D);
		}
		rmdir(Path.c_str());
	}
	else
		unlink(Path.c_str());
	return lstat(Path.c_str(), &St) != 0;
}

// The folder that temporary folders go in: the run's folder when a test
// process made one, else /tmp.
inline std::string ZrTestTempParent()
{
	const char* Run = getenv(ZrTestTmpDirVar);
	struct stat St;
	if (Run && Run[0] == '/' && stat(Run, &St) == 0 && S_ISDIR(St.st_mode))
		return Run;
	return "/tmp";
}

// A fresh folder <parent>/<Prefix>XXXXXX (mode 0700); empty when it could
// not be made.
inline std::string ZrTestMakeTempDir(const char* Prefix)
{
	std::string Template = ZrTestTempParent() + "/" + Prefix + "XXXXXX";
	return mkdtemp(Template.data()) ? Template : std::string();
}

// The run's folder, made by the top test process (the one that finds no
// run folder named yet, or an empty name) and removed with everything in it when this object
// ends; a child process that finds the variable leaves both alone. Open to
// every user like /tmp, for children that give up the super-user's
// privileges before they make their folders.
class FZrTestTempRoot
{
public:
	FZrTestTempRoot()
	{
		const char* Run = getenv(ZrTestTmpDirVar);
		if (Run && Run[0])
			return;
		char Template[] = "/tmp/zrtestXXXXXX";
		if (!mkdtemp(Template))
			return;
		if (chmod(Template, 01777) != 0)
		{
			rmdir(Template);
			return;
		}
		Root = Template;
		setenv(ZrTestTmpDirVar, Template, 1);
	}
	~FZrTestTempRoot()
	{
		if (Root.empty())
			return;
		unsetenv(ZrTestTmpDirVar);
		ZrTestRemoveTree(Root);
	}
	FZrTestTempRoot(const FZrTestTempRoot&) = delete;
	FZrTestTempRoot& operator=(const FZrTestTempRoot&) = delete;

	// The folder this process made; empty in a child.
	std::string Root;
};
