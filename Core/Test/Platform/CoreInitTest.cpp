// Core start-up and shutdown, run end to end: the core-boot program starts
// in a temporary installation with a temporary home, and the tests look at
// its exit status, its output, its log and the files it leaves.
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

// POSIX leaves this declaration to the program. Boot hands it on, so the child sees the same
// environment as the test.
extern char** environ;

namespace
{
// The tests compare the created ini file with this text byte for byte and count its two Paths
// lines in the log. A change here needs the expected numbers changed as well.
const char DefaultIni[] = "[Core.System]\n"
                          "Paths=../System/*.q\n"
                          "Paths=../Maps/*.krv\n"
                          "PurgeCacheDays=30\n"
                          "\n"
                          "[Engine.Engine]\n"
                          "Language=int\n"
                          "\n";
const char DefUserIni[] = "[DefaultPlayer]\nName=Player\n\n";

// Each test sets up files, runs the boot program as a separate process and judges what it left
// behind. A crash or a fatal exit therefore ends the child and not the test run. User is used with
// its trailing slash, Install without one.
class FCoreBootTest : public FTempHomeTest
{
protected:
	struct FRun
	{
		// Stays -1 when the program could not be started or was ended by a signal, so it differs
		// from an orderly exit with 0 or 1.
		int Status = -1;
		std::string Out;
		// The text of Korrin.log after the run, whatever ini names the run was given.
		std::string Log;
	};

	void InstallDefaults()
	{
		Put(Install + "/Default.ini", DefaultIni);
		Put(Install + "/DefUser.ini", DefUserIni);
	}

	// Runs the core-boot program in the installation's System folder.
	FRun Boot(const std::vector<std::string>& Args)
	{
		FRun Result;
		const std::string OutName = Root + "/boot.out";
		posix_spawn_file_actions_t Actions;
		posix_spawn_file_actions_init(&Actions);
		// Only standard output is caught. O_TRUNC keeps the output of an earlier boot in the same
		// test out of this result.
		posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, OutName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		std::vector<char*> Argv;
		// posix_spawn takes pointers to non-const characters, hence the casts. The strings belong
		// to Args, which outlives the call.
		Argv.push_back(const_cast<char*>(ZR_CORE_BOOT));
		for (const std::string& A : Args)
			Argv.push_back(const_cast<char*>(A.c_str()));
		// The argument list has to end with a null pointer.
		Argv.push_back(nullptr);
		pid_t Pid = 0;
		if (posix_spawn(&Pid, ZR_CORE_BOOT, &Actions, nullptr, Argv.data(), environ) == 0)
		{
			int WaitStatus = 0;
			// Waits for the end of the child, so the output and the log are complete before they
			// are read below.
			if (waitpid(Pid, &WaitStatus, 0) == Pid && WIFEXITED(WaitStatus))
				Result.Status = WEXITSTATUS(WaitStatus);
		}
		posix_spawn_file_actions_destroy(&Actions);
		Result.Out = Get(OutName);
		Result.Log = Get(User + "Korrin.log");
		return Result;
	}

	static bool HasLine(const std::string& Text, const std::string& Line)
	{
		// Matches a whole line only. The newline put in front lets the first line match as well;
		// the last line counts only if it ends with a newline.
		return ("\n" + Text).find("\n" + Line + "\n") != std::string::npos;
	}
	// A missing file gives 0, which cannot be mistaken for the time set by SetOldTime.
	static time_t ModTime(const std::string& Path)
	{
		struct stat St;
		return stat(Path.c_str(), &St) == 0 ? St.st_mtime : 0;
	}
	static void SetOldTime(const std::string& Path)
	{
		// A fixed time far in the past, in whole seconds. Any rewrite would replace it with the
		// present, so no test has to sleep to see the difference.
		struct utimbuf Times = {1000000, 1000000};
		utime(Path.c_str(), &Times);
	}
};

TEST_F(FCoreBootTest, CreatesIniFilesFromTheDefaultsAndLogsItsIdentity)
{
	InstallDefaults();
	// The second argument carries two passwords, which must reach the log only as a mask.
	const FRun R = Boot({"-nothing", "?Password=secret?AdminPassword=hidden"});
	ASSERT_EQ(R.Status, 0) << R.Out << R.Log;
	EXPECT_EQ(Get(User + "Korrin.ini"), DefaultIni);
	EXPECT_EQ(Get(User + "User.ini"), DefUserIni);
	// Readable and writable by the owner only.
	EXPECT_EQ(Mode(User + "Korrin.ini"), 0600);
	// The defaults stay as they are; nothing else appears in the install.
	EXPECT_EQ(Get(Install + "/Default.ini"), DefaultIni);
	// The two entries are the default files that InstallDefaults wrote.
	EXPECT_EQ(CountEntries(Install), 2);
	EXPECT_FALSE(Exists(User + "Build.ini"));

	EXPECT_TRUE(HasLine(R.Log, "Init: Version: 3183 (127.29)")) << R.Log;
	// The mask has five characters for both six-letter passwords, and the option names appear in
	// capitals.
	EXPECT_TRUE(HasLine(R.Log, "Init: Command line: -nothing ?PASSWORD=XXXXX?ADMINPASSWORD=XXXXX")) << R.Log;
	// The whole log is searched, so no other line may repeat the password either.
	EXPECT_EQ(R.Log.find("secret"), std::string::npos);
	EXPECT_EQ(R.Log.find("hidden"), std::string::npos);
	EXPECT_TRUE(HasLine(R.Log, "Init: (This is Linux patch version 3183.0)"));
	EXPECT_TRUE(HasLine(R.Log, "Init: Ini:Korrin.ini   UserIni:User.ini"));
	EXPECT_TRUE(HasLine(R.Log, "Init: Character set: Unicode"));
	EXPECT_NE(R.Log.find("Init: Compiled: "), std::string::npos);
	// Start-up and shutdown in order.
	const size_t Started = R.Log.find("Log: CoreBoot: started");
	const size_t PreExit = R.Log.find("Exit: Preparing to exit.");
	const size_t Exiting = R.Log.find("Exit: Exiting.");
	// These must stop the test: npos is the largest size_t, so a missing later line would pass the
	// order checks below.
	ASSERT_NE(Started, std::string::npos);
	ASSERT_NE(PreExit, std::string::npos);
	ASSERT_NE(Exiting, std::string::npos);
	EXPECT_LT(Started, PreExit);
	EXPECT_LT(PreExit, Exiting);
	EXPECT_TRUE(HasLine(R.Log, "Log: FileManager: Reading 0 GByte 0 MByte 0 KByte 0 Bytes from HD took 0.000000 "
	                           "seconds (0.000000 reading, 0.000000 seeking)."));
	// The search paths come from the system object.
	EXPECT_TRUE(HasLine(R.Log, "Log: CoreBoot: search paths 2"));
}

TEST_F(FCoreBootTest, WritesOnlyChangedIniFilesAtExit)
{
	InstallDefaults();
	Put(User + "Korrin.ini", DefaultIni);
	Put(User + "User.ini", DefUserIni);
	SetOldTime(User + "Korrin.ini");
	SetOldTime(User + "User.ini");

	// A run that changes no setting must leave both times alone.
	FRun R = Boot({});
	ASSERT_EQ(R.Status, 0) << R.Out;
	EXPECT_EQ(ModTime(User + "Korrin.ini"), 1000000);
	EXPECT_EQ(ModTime(User + "User.ini"), 1000000);

	// This switch changes a value in User.ini only. Korrin.ini keeps its old time, so each file is
	// written for its own changes.
	R = Boot({"-bootsetini"});
	ASSERT_EQ(R.Status, 0) << R.Out;
	EXPECT_EQ(ModTime(User + "Korrin.ini"), 1000000);
	EXPECT_NE(Get(User + "User.ini").find("[CoreBoot]\nTouched=1\n"), std::string::npos) << Get(User + "User.ini");
}

TEST_F(FCoreBootTest, IniAndUserIniSwitchesNameTheFiles)
{
	InstallDefaults();
	const FRun R = Boot({"INI=Custom.ini", "USERINI=Mine.ini"});
	ASSERT_EQ(R.Status, 0) << R.Out;
	EXPECT_EQ(Get(User + "Custom.ini"), DefaultIni);
	EXPECT_EQ(Get(User + "Mine.ini"), DefUserIni);
	// The standard names must not be created beside the chosen ones.
	EXPECT_FALSE(Exists(User + "Korrin.ini"));
	EXPECT_FALSE(Exists(User + "User.ini"));
	EXPECT_TRUE(HasLine(R.Log, "Init: Ini:Custom.ini   UserIni:Mine.ini"));
}

TEST_F(FCoreBootTest, CommandFileReplacesTheCommandLineAndIsDeleted)
{
	InstallDefaults();
	const std::string CommandFile = Root + "/command.txt";
	Put(CommandFile, "-SERVER -LOG");
	const FRun R = Boot({"COMMAND=" + CommandFile});
	ASSERT_EQ(R.Status, 0) << R.Out;
	// The line from the file stands alone: the COMMAND= argument itself is no longer part of it.
	EXPECT_TRUE(HasLine(R.Log, "Init: Command line: -SERVER -LOG")) << R.Log;
	EXPECT_FALSE(Exists(CommandFile));
}

TEST_F(FCoreBootTest, UnreadableCommandFileIsFatal)
{
	InstallDefaults();
	const FRun R = Boot({"COMMAND=" + Root + "/missing.txt"});
	// A failed assertion ends in an orderly exit with 1; an end by signal would show as -1.
	EXPECT_EQ(R.Status, 1);
	// The message quotes the checked expression, spaces and all, so renaming a variable there
	// breaks this comparison.
	EXPECT_NE(R.Out.find("Assertion failed: appLoadFileToString(Command,CommandFile,GFileManager)"), std::string::npos)
	    << R.Out;
	EXPECT_NE(R.Out.find("Exiting due to error"), std::string::npos);
}

TEST_F(FCoreBootTest, SuppressListDropsEventNames)
{
	struct FCase
	{
		const char* Extra;
		// Whether the DevNet line is expected in the log. The third case shows that the list may
		// hold several names and that letter case does not matter.
		bool bLogged;
	} Cases[] = {
	    {"", true},
	    {"Suppress=DevNet\n", false},
	    {"Suppress=DevLoad\nSuppress=devnet\n", false},
	    {"Suppress=DevLoad\n", true},
	};
	for (const FCase& C : Cases)
	{
		// The defaults are read only when Korrin.ini is missing, so the one from the previous
		// round is removed below. The log goes too, or an old line could satisfy the check.
		Put(Install + "/Default.ini", std::string("[Core.System]\n") + C.Extra + "\n");
		Put(Install + "/DefUser.ini", DefUserIni);
		(void)system(("rm -f '" + User + "Korrin.ini' '" + User + "Korrin.log'").c_str());
		const FRun R = Boot({"-bootdevnet"});
		ASSERT_EQ(R.Status, 0) << R.Out;
		EXPECT_EQ(HasLine(R.Log, "DevNet: CoreBoot: a DevNet line"), C.bLogged) << C.Extra << R.Log;
	}
}

TEST_F(FCoreBootTest, MissingDefaultIniIsFatal)
{
	Put(Install + "/DefUser.ini", DefUserIni);
	const FRun R = Boot({});
	EXPECT_EQ(R.Status, 1);
	// The configuration cache does not exist yet: the localised text is its
	// key.
	EXPECT_EQ(R.Out.rfind("MissingIni", 0), 0u) << R.Out;
	EXPECT_NE(R.Out.find("\n\nExiting due to error\n"), std::string::npos) << R.Out;
	EXPECT_TRUE(HasLine(R.Log, "Critical: MissingIni")) << R.Log;
	// A failed start must not leave a half-made settings file, which the next start would take as
	// present.
	EXPECT_FALSE(Exists(User + "Korrin.ini"));
}

TEST_F(FCoreBootTest, MissingDefUserIniIsFatal)
{
	Put(Install + "/Default.ini", DefaultIni);
	const FRun R = Boot({});
	EXPECT_EQ(R.Status, 1);
	// rfind with position 0 looks at the start of the text only, so this asks whether the output
	// begins with the key. This key differs from the one for Default.ini.
	EXPECT_EQ(R.Out.rfind("MisingIni", 0), 0u) << R.Out;
	EXPECT_NE(R.Out.find("Exiting due to error"), std::string::npos);
}

TEST_F(FCoreBootTest, NoIniFileIsMadeWhenOneExists)
{
	// Both present: the defaults are not needed at all.
	Put(User + "Korrin.ini", "[Core.System]\nPaths=../Own/*.q\n");
	// InstallDefaults is not called here: a start that still wanted the defaults would end with
	// status 1, as in the tests above.
	Put(User + "User.ini", DefUserIni);
	const FRun R = Boot({});
	ASSERT_EQ(R.Status, 0) << R.Out;
	EXPECT_EQ(Get(User + "Korrin.ini"), "[Core.System]\nPaths=../Own/*.q\n");
	EXPECT_TRUE(HasLine(R.Log, "Log: CoreBoot: search paths 1"));
}

TEST_F(FCoreBootTest, ModWithoutDescriptionIsBadMod)
{
	InstallDefaults();
	(void)system(("mkdir -p '" + Root + "/install/Empty'").c_str());
	// An existing folder without a description, a name that does not exist, and two names that
	// lead out of the mod's place all have to end in the same way.
	for (const char* Mod : {"-MOD=Empty", "-MOD=NoSuchMod", "-MOD=../System", "-MOD=.."})
	{
		const FRun R = Boot({Mod});
		EXPECT_EQ(R.Status, 1) << Mod;
		EXPECT_EQ(R.Out.rfind("BadMod", 0), 0u) << Mod << ": " << R.Out;
		EXPECT_NE(R.Out.find("Exiting due to error"), std::string::npos);
	}
}

TEST_F(FCoreBootTest, ModMergesItsDefaultsAndIgnoresIni)
{
	InstallDefaults();
	// The description file is what makes the folder acceptable as a mod; the folder Empty above
	// lacks it.
	Put(Root + "/install/MyMod/KORVOMOD.ini", "[Mod]\n");
	Put(Root + "/install/MyMod/System/Default.ini", "[Core.System]\nPaths=../MyMod/*.q\nPurgeCacheDays=5\n");
	const FRun R = Boot({"-MOD=MyMod", "INI=Other.ini"});
	ASSERT_EQ(R.Status, 0) << R.Out;
	EXPECT_TRUE(HasLine(R.Log, "Init: Ini:..\\MyMod\\system\\MyMod.ini   UserIni:..\\MyMod\\system\\MyModUser.ini"))
	    << R.Log;
	EXPECT_FALSE(Exists(User + "Other.ini"));
	const std::string Ini = Get(Root + "/xdg/zarnak-korrin/MyMod/system/MyMod.ini");
	// The merge treats the keys differently: PurgeCacheDays is replaced in its place, 30 by 5,
	// while the mod's Paths line joins the two base lines at the end of the section. That gives
	// the three search paths checked below.
	EXPECT_NE(Ini.find("Paths=../System/*.q\nPaths=../Maps/*.krv\nPurgeCacheDays=5\nPaths=../MyMod/*.q\n"),
	          std::string::npos)
	    << Ini;
	// The mod brings no DefUser.ini, so the user settings come from the base file.
	EXPECT_EQ(Get(Root + "/xdg/zarnak-korrin/MyMod/system/MyModUser.ini"), DefUserIni);
	EXPECT_TRUE(HasLine(R.Log, "Log: CoreBoot: search paths 3"));
}

TEST_F(FCoreBootTest, BuildLabelFromBuildIni)
{
	InstallDefaults();
	Put(Install + "/Build.ini", "[BuildVersion]\nLabel=1234\n");
	const FRun R = Boot({});
	ASSERT_EQ(R.Status, 0) << R.Out;
	const size_t At = R.Log.find("Init: Build label: ");
	ASSERT_NE(At, std::string::npos) << R.Log;
	// Cuts out the one line, without its newline.
	const std::string Line = R.Log.substr(At, R.Log.find('\n', At) - At);
	EXPECT_GE(Line.size(), std::string(" Build 1234").size());
	// 11 is the length of " Build 1234". Only the end of the line is compared, so the text before
	// the label may vary.
	EXPECT_EQ(Line.substr(Line.size() - 11), " Build 1234") << Line;
}

TEST_F(FCoreBootTest, ConsoleCommandsOfTheSystemObject)
{
	InstallDefaults();
	FRun R = Boot({"-bootexec=EXIT"});
	ASSERT_EQ(R.Status, 0) << R.Out;
	EXPECT_TRUE(HasLine(R.Log, "Log: Closing by request")) << R.Log;
	EXPECT_TRUE(HasLine(R.Log, "Log: appRequestExit(0)"));

	// The plus sign stands for a space, as the logged command shows. An unknown command is
	// reported and the program still ends with 0.
	R = Boot({"-bootexec=DEBUG+NOTHING"});
	ASSERT_EQ(R.Status, 0) << R.Out;
	EXPECT_TRUE(HasLine(R.Log, "Log: CoreBoot: command not handled: DEBUG NOTHING")) << R.Log;
}

TEST_F(FCoreBootTest, DebugCrashCommandsOnlyInDeveloperBuilds)
{
	InstallDefaults();
	const FRun Crash = Boot({"-bootexec=DEBUG+CRASH"});
	const FRun Gpf = Boot({"-bootexec=DEBUG+GPF"});
#ifdef NDEBUG
	// The branch follows NDEBUG as set for this test, so the boot program has to be built with the
	// same setting.
	EXPECT_EQ(Crash.Status, 0);
	EXPECT_TRUE(HasLine(Crash.Log, "Log: DEBUG crash commands are not available here.")) << Crash.Log;
	EXPECT_EQ(Gpf.Status, 0);
#else
	EXPECT_EQ(Crash.Status, 1);
	EXPECT_EQ(Crash.Out.rfind("Zarnak crashed at your request", 0), 0u) << Crash.Out;
	EXPECT_TRUE(HasLine(Crash.Log, "Critical: Zarnak crashed at your request")) << Crash.Log;
	// The fault is a real SIGSEGV, yet the status is 1 and not -1: the program catches the signal,
	// reports it and exits by itself.
	EXPECT_EQ(Gpf.Status, 1);
	EXPECT_TRUE(HasLine(Gpf.Log, "Log: Zarnak crashing with voluntary GPF")) << Gpf.Log;
	EXPECT_NE(Gpf.Out.find("Signal: SIGSEGV [segmentation fault]"), std::string::npos) << Gpf.Out;
#endif
}
} // namespace
