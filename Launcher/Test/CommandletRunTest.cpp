// The command-line tools on the real program: "zrc" (the install tree's
// link to Korrin) lists and runs the commandlets, logs to zrc.log, serves a
// dedicated server with console lines on standard input, unpacks mod
// archives into the per-user tree (and nowhere else) and keeps the package
// checksum database.
#include "KorrinProcess.h"
#include "ModArchiveBuilder.h"
#include "ProgramRun.h"
#include "ZrPackageSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ZrProgramRun;

namespace
{
std::string SystemDirOfBuild()
{
	const std::string Exe = ZR_KORRIN_EXE;
	return Exe.substr(0, Exe.rfind('/'));
}
std::string ZrcExe()
{
	return SystemDirOfBuild() + "/zrc";
}
bool WriteBytes(const std::string& Path, const std::string& Bytes)
{
	std::ofstream Out(Path, std::ios::binary);
	Out << Bytes;
	return bool(Out);
}
std::string Quoted(const std::string& S)
{
	return "'" + S + "'";
}
int Count(const std::string& Text, const std::string& What)
{
	int N = 0;
	for (size_t At = Text.find(What); At != std::string::npos; At = Text.find(What, At + 1))
		N++;
	return N;
}
// Every file under Dir with its contents, for before-and-after snapshots.
void Snapshot(const std::string& Dir, std::map<std::string, std::string>& Out)
{
	DIR* D = opendir(Dir.c_str());
	if (!D)
		return;
	while (dirent* E = readdir(D))
	{
		const std::string Name = E->d_name;
		if (Name == "." || Name == "..")
			continue;
		const std::string Path = Dir + "/" + Name;
		struct stat St;
		if (lstat(Path.c_str(), &St) != 0)
			continue;
		if (S_ISDIR(St.st_mode))
			Snapshot(Path, Out);
		else if (Name != "zrc.log")
			Out[Path] = ReadFile(Path);
	}
	closedir(D);
}

class CommandletRunTest : public FProgramRunTest
{
protected:
	std::string UserRoot() const { return Root + "/xdg/zarnak-korrin"; }
	std::string ZrcLog() const { return UserRoot() + "/System/zrc.log"; }
	FProgramRun Zrc(const std::string& Args) { return RunKorrin(Root, Args, ZrcExe()); }
};
} // namespace

TEST_F(CommandletRunTest, HelpListsTheCommandletsAndAnUnknownNameFails)
{
	const FProgramRun Help = Zrc("help");
	EXPECT_EQ(Help.Status, 0) << Help.Stdout;
	for (const char* Name : {"server", "qmodunpack", "mastermd5"})
		EXPECT_NE(Help.Stdout.find(std::string("  ") + Name + "\n"), std::string::npos) << Help.Stdout;
	// The tools log to zrc.log, not to the game's log.
	EXPECT_NE(ReadFile(ZrcLog()).find("Command line: help"), std::string::npos);
	EXPECT_FALSE(Exists(LogPath()));

	const FProgramRun Unknown = Zrc("nosuch");
	EXPECT_EQ(Unknown.Status, 1);
	EXPECT_NE(Unknown.Stdout.find("  mastermd5"), std::string::npos) << Unknown.Stdout;
	// Any case names the commandlet; "Package.Class" loads it.
	EXPECT_EQ(Zrc("MasterMD5 -s").Status, 0);
	const FProgramRun ByClass = Zrc("Engine.MasterMD5Commandlet -s");
	EXPECT_EQ(ByClass.Status, 0);
	EXPECT_NE(ByClass.Stdout.find(" Highest Revision Level    : 0"), std::string::npos) << ByClass.Stdout;
	// A class that is not a commandlet is none.
	EXPECT_EQ(Zrc("Engine.GameEngine").Status, 1);
}

// The server commandlet runs the launcher's loop: a line split over reads
// runs once, the current tick rate follows the maximum, EXIT ends it with
// status 0 and the pipe's flags as they were.
TEST_F(CommandletRunTest, ServerReadsConsoleLinesAndEndsCleanly)
{
	ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, {{"Engine.Engine", "ServerReadsStdin", "True"}}));
	int Pipe[2];
	ASSERT_EQ(pipe2(Pipe, O_CLOEXEC), 0);
	const int FlagsBefore = fcntl(Pipe[0], F_GETFL);
	const pid_t Pid = ZrKorrin::Spawn(Root, {"server", "TestMap"}, ZrcExe(), Pipe[0]);
	ASSERT_GT(Pid, 0);
	std::string Log = WaitForLog(ZrcLog(), "Game engine initialized");
	if (Log.find("Game engine initialized") == std::string::npos)
	{
		close(Pipe[0]);
		close(Pipe[1]);
		StopKorrin(Pid);
		FAIL() << Log;
	}
	auto Send = [&](const std::string& Text)
	{ return write(Pipe[1], Text.data(), Text.size()) == ssize_t(Text.size()); };
	EXPECT_TRUE(Send("NAMECOUNT\r\nGETMAX"));
	usleep(200000);
	EXPECT_TRUE(Send("TICKRATE\n"));
	const std::regex Rate("\\n(?:\\w+: )?([0-9]+\\.[0-9]{6})\\r?\\n");
	std::smatch Max;
	std::string Tail;
	for (int i = 0; i < 100; i++)
	{
		Log = ReadFile(ZrcLog());
		const size_t At = Log.find("Name count is: ");
		Tail = At == std::string::npos ? std::string() : Log.substr(At);
		if (std::regex_search(Tail, Max, Rate))
			break;
		usleep(100000);
	}
	ASSERT_FALSE(Max.empty()) << Log;
	const double MaxRate = std::stod(Max[1].str());
	EXPECT_EQ(Count(Log, "Name count is: "), 1) << Log;
	EXPECT_NE(Log.find("ServerReadsStdin: Setting stdin non-blocking."), std::string::npos);

	// After three seconds the measured rate is near the limit (asked up to
	// three times a second apart; each sleep may overrun on a loaded
	// machine, so a tenth of the limit is allowed).
	sleep(3);
	const std::regex Number("\\n?(?:\\w+: )?([0-9]+\\.[0-9]{6})\\r?\\n");
	double Closest = -1;
	const double Allowed = MaxRate > 10 ? MaxRate / 10 : 1.0;
	for (int Ask = 0; Ask < 3 && (Closest < 0 || std::abs(Closest - MaxRate) > Allowed); Ask++)
	{
		const size_t Mark = ReadFile(ZrcLog()).size();
		EXPECT_TRUE(Send("GETCURRENTTICKRATE\n"));
		std::smatch Current;
		for (int i = 0; i < 50; i++)
		{
			Tail = ReadFile(ZrcLog()).substr(Mark);
			if (std::regex_search(Tail, Current, Number))
				break;
			usleep(100000);
		}
		ASSERT_FALSE(Current.empty());
		const double Rate = std::stod(Current[1].str());
		if (Closest < 0 || std::abs(Rate - MaxRate) < std::abs(Closest - MaxRate))
			Closest = Rate;
		sleep(1);
	}
	if (MaxRate > 0)
	{
		EXPECT_NEAR(Closest, MaxRate, Allowed);
	}

	EXPECT_TRUE(Send("EXIT\n"));
	const int Status = WaitForExit(Pid, 30);
	Log = ReadFile(ZrcLog());
	EXPECT_NE(Log.find("Closing by request"), std::string::npos) << Log;
	ASSERT_TRUE(WIFEXITED(Status)) << Status;
	EXPECT_EQ(WEXITSTATUS(Status), 0) << Log;
	EXPECT_EQ(fcntl(Pipe[0], F_GETFL), FlagsBefore);
	close(Pipe[0]);
	close(Pipe[1]);
}

TEST_F(CommandletRunTest, UnpacksAModArchiveIntoThePerUserTree)
{
	const std::string Sys = SystemDirOfBuild();
	const std::string Pack = ReadFile(Sys + "/Core.q");
	const std::string Map = ReadFile(Sys + "/../Maps/TestMap.krv");
	ASSERT_FALSE(Pack.empty());
	ASSERT_FALSE(Map.empty());
	const std::string Archive = Root + "/Pack.qmod";
	ASSERT_TRUE(WriteBytes(Archive, ZrTest::BuildArchive({
	                                    {"System\\Pack.q", Pack},
	                                    {"Maps\\PackMap.krv", Map},
	                                    {"manifest.ini", "[Setup]\n"},
	                                    {"System\\manifest.ini", "[Setup]\n"},
	                                    {"System\\Empty.txt", ""},
	                                    {"System\\Present.txt", "from the archive"},
	                                })));
	ASSERT_EQ(system(("mkdir -p '" + UserRoot() + "/System'").c_str()), 0);
	ASSERT_TRUE(WriteBytes(UserRoot() + "/System/Present.txt", "already here"));

	const FProgramRun List = Zrc("qmodunpack -l " + Quoted(Archive));
	EXPECT_EQ(List.Status, 0);
	EXPECT_EQ(List.Stdout.rfind("Pack.q\n", 0), 0u) << List.Stdout;
	EXPECT_NE(List.Stdout.find("\n../Maps/PackMap.krv\n"), std::string::npos) << List.Stdout;
	EXPECT_NE(List.Stdout.find("\n../manifest.ini\n"), std::string::npos) << List.Stdout;
	EXPECT_EQ(List.Stdout.find("\nmanifest.ini\n"), std::string::npos) << List.Stdout;
	EXPECT_FALSE(Exists(UserRoot() + "/System/Pack.q"));

	const FProgramRun Unknown = Zrc("qmodunpack -y " + Quoted(Archive));
	EXPECT_NE(Unknown.Stdout.find("Unknown Command [-y]"), std::string::npos) << Unknown.Stdout;
	const FProgramRun NoName = Zrc("qmodunpack -x");
	EXPECT_EQ(NoName.Status, 1);
	EXPECT_NE(ReadFile(ZrcLog()).find("Source file not specified"), std::string::npos);

	// Upper-case X extracts too.
	const FProgramRun Extract = Zrc("qmodunpack -X " + Quoted(Archive));
	EXPECT_EQ(Extract.Status, 0) << Extract.Stdout;
	EXPECT_NE(Extract.Stdout.find("    Unpacked 4 files."), std::string::npos) << Extract.Stdout;
	EXPECT_NE(Extract.Stdout.find("(perhaps file already exists?)"), std::string::npos) << Extract.Stdout;
	EXPECT_TRUE(ReadFile(UserRoot() + "/System/Pack.q") == Pack);
	EXPECT_TRUE(ReadFile(UserRoot() + "/Maps/PackMap.krv") == Map);
	EXPECT_EQ(ReadFile(UserRoot() + "/manifest.ini"), "[Setup]\n");
	EXPECT_FALSE(Exists(UserRoot() + "/System/manifest.ini"));
	EXPECT_TRUE(Exists(UserRoot() + "/System/Empty.txt"));
	EXPECT_EQ(ReadFile(UserRoot() + "/System/Present.txt"), "already here");
	// Nothing lands in the install tree.
	EXPECT_FALSE(Exists(Sys + "/Pack.q"));

	// The unpacked map plays.
	const pid_t Pid = SpawnKorrin(Root, {"SERVER", "PackMap"});
	ASSERT_GT(Pid, 0);
	const std::string Log = WaitForLog(LogPath(), "Game engine initialized");
	StopKorrin(Pid);
	EXPECT_NE(Log.find("Game engine initialized"), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log.substr(0, 4000);
}

// Entries that would leave the installation write nothing anywhere and the
// run fails; so does a damaged archive.
TEST_F(CommandletRunTest, AnArchiveReachingOutsideWritesNothing)
{
	const std::string Outside = Root + "/outside";
	ASSERT_EQ(mkdir(Outside.c_str(), 0700), 0);
	ASSERT_TRUE(WriteBytes(Outside + "/keep", "kept"));
	const std::vector<std::vector<ZrTest::FFile>> Archives = {
	    {{"System\\" + Outside + "/x", "escaped"}},
	    {{"Maps\\..\\..\\outside\\x", "escaped"}},
	};
	// A first run settles the per-user ini files.
	ASSERT_EQ(Zrc("help").Status, 0);
	for (size_t i = 0; i < Archives.size(); i++)
	{
		const std::string Archive = Root + "/Bad" + std::to_string(i) + ".qmod";
		ASSERT_TRUE(WriteBytes(Archive, ZrTest::BuildArchive(Archives[i])));
		std::map<std::string, std::string> Before, After;
		Snapshot(Root, Before);
		const FProgramRun Run = Zrc("qmodunpack -x " + Quoted(Archive));
		Snapshot(Root, After);
		EXPECT_EQ(Run.Status, 1) << Run.Stdout;
		EXPECT_TRUE(Before == After) << i;
		EXPECT_FALSE(Exists(Outside + "/x"));
	}
	const std::string Damaged = Root + "/Damaged.qmod";
	std::string Bytes = ZrTest::BuildArchive({{"System\\A.txt", "payload"}});
	Bytes[2] ^= 0x55;
	ASSERT_TRUE(WriteBytes(Damaged, Bytes));
	EXPECT_EQ(Zrc("qmodunpack -x " + Quoted(Damaged)).Status, 1);
	EXPECT_FALSE(Exists(UserRoot() + "/System/A.txt"));
}

TEST_F(CommandletRunTest, ChecksumDatabaseIsBuiltListedAndRevised)
{
	const std::string Sys = SystemDirOfBuild();
	const std::string UserSys = UserRoot() + "/System";
	// The shipped database, brief: Core.q, Engine.q, RIraradede.q, Fire.q,
	// VAzar.q, Skirvane.q and KorrinMenus.q.
	const FProgramRun Shipped = Zrc("mastermd5 -s -b");
	EXPECT_EQ(Shipped.Status, 0);
	EXPECT_EQ(Count(Shipped.Stdout, "\t0\n"), 7) << Shipped.Stdout;

	const FProgramRun Create = Zrc("mastermd5 -c *.q");
	EXPECT_EQ(Create.Status, 0) << Create.Stdout;
	EXPECT_NE(Create.Stdout.find("Creating a new MD5 Database..."), std::string::npos);
	EXPECT_TRUE(Exists(UserSys + "/Packages.md5"));
	const std::string Text = ReadFile(UserSys + "/Packages.txt");
	const std::regex Record("[0-9A-F]{32}MD5=[0-9a-f]{32}\n\n");
	EXPECT_TRUE(std::regex_match(Text, std::regex("([0-9A-F]{32}MD5=[0-9a-f]{32}\n\n)+"))) << Text;
	const int Records = int(std::distance(std::sregex_iterator(Text.begin(), Text.end(), Record), std::sregex_iterator()));
	EXPECT_GE(Records, 2);

	// Adding the same files again changes nothing.
	EXPECT_EQ(Zrc("mastermd5 -a *.q").Status, 0);
	EXPECT_EQ(Count(ReadFile(ZrcLog()), " is already allowed"), Records);

	EXPECT_EQ(Zrc("mastermd5 -r 3").Status, 0);
	const FProgramRun Show = Zrc("mastermd5 -s");
	EXPECT_EQ(Count(Show.Stdout, "[rl=3]"), Records) << Show.Stdout;
	EXPECT_EQ(Count(Show.Stdout, "[rl="), Records);
	EXPECT_NE(Show.Stdout.find(" Highest Revision Level    : 3"), std::string::npos);
	const std::string Saved = ReadFile(UserSys + "/Packages.md5");
	const FProgramRun Illegal = Zrc("mastermd5 -r -1");
	EXPECT_NE(Illegal.Stdout.find("Illegal revision number"), std::string::npos);
	EXPECT_EQ(ReadFile(UserSys + "/Packages.md5"), Saved);

	// A full digest agrees with md5sum, the GUID with the file's summary.
	const std::string MapPath = Sys + "/../Maps/TestMap.krv";
	const FProgramRun Full = Zrc("mastermd5 -f ../Maps/TestMap.krv");
	const std::string Sum = ZrKorrin::Capture("md5sum '" + MapPath + "'").substr(0, 32);
	EXPECT_NE(Full.Stdout.find("  MD5 = [" + Sum + "]"), std::string::npos) << Full.Stdout;
	const std::string MapBytes = ReadFile(MapPath);
	TArray<BYTE> Bytes;
	Bytes.Add(INT(MapBytes.size()));
	memcpy(Bytes.GetData(), MapBytes.data(), MapBytes.size());
	FBufferReader Ar(Bytes);
	FPackageFileSummary Summary;
	Ar << Summary;
	char Guid[40];
	snprintf(Guid, sizeof(Guid), "%08X%08X%08X%08X", Summary.Guid.A, Summary.Guid.B, Summary.Guid.C, Summary.Guid.D);
	EXPECT_NE(Full.Stdout.find(std::string(" GUID = [") + Guid + "]"), std::string::npos) << Full.Stdout;

	// Statements for the master server: quotes doubled, a backslash refused.
	const FProgramRun Pell = Zrc("mastermd5 -p *.q 7 \"a'b\"");
	EXPECT_NE(Pell.Stdout.find(", 7, 'a''b Core.q');"), std::string::npos) << Pell.Stdout;
	const FProgramRun Escaped = Zrc("mastermd5 -p *.q 7 \"a\\\\'b\"");
	EXPECT_EQ(Escaped.Stdout.find("INSERT INTO"), std::string::npos) << Escaped.Stdout;
	EXPECT_NE(Escaped.Stdout.find("Skipping Core.q"), std::string::npos) << Escaped.Stdout;

	// A folder where the database goes: the save fails, and so does the run.
	ASSERT_EQ(unlink((UserSys + "/Packages.md5").c_str()), 0);
	ASSERT_EQ(mkdir((UserSys + "/Packages.md5").c_str(), 0700), 0);
	const FProgramRun Blocked = Zrc("mastermd5 -c *.q");
	EXPECT_NE(Blocked.Stdout.find("Failed!"), std::string::npos) << Blocked.Stdout;
	EXPECT_EQ(Blocked.Status, 1);
}

// The cache export tool on the generated standard map: "-v TG-CacheRoom.krv
// Out.qcl" writes the per-user Out.qcl (the map's line, the title's quote
// and backslash escaped, its line break a blank, so no record of its own) and
// ends 0; a pattern that names no package kind shows the usage and ends 1.
TEST_F(CommandletRunTest, ExportCacheWritesTheMapsLineIntoThePerUserFile)
{
	const FProgramRun Export = Zrc("exportcache -v TG-CacheRoom.krv Out.qcl");
	EXPECT_EQ(Export.Status, 0) << Export.Stdout << ReadFile(ZrcLog());
	const std::string Out = ReadFile(UserRoot() + "/System/Out.qcl");
	ASSERT_FALSE(Out.empty()) << ReadFile(ZrcLog());
	EXPECT_NE(Out.find("MapName=\"TG-CacheRoom\""), std::string::npos) << Out;
	EXPECT_NE(Out.find("Cache \\\"Room\\\" \\\\ one Game=(ClassName=Evil.Game)"), std::string::npos) << Out;
	// The registry's test game is exported beside the map; no line is
	// the title's.
	EXPECT_EQ(("\n" + Out).find("\nGame=(ClassName=Evil"), std::string::npos) << Out;
	EXPECT_EQ(Out.find("Evil.Game)\n"), std::string::npos) << Out;
	EXPECT_NE(ReadFile(ZrcLog()).find("Exporting TG-CacheRoom"), std::string::npos) << ReadFile(ZrcLog());

	// The export keeps a map's stored title although its localisation
	// file has another.
	const FProgramRun Extra = Zrc("exportcache TG-Extra.krv Out.qcl");
	EXPECT_EQ(Extra.Status, 0) << Extra.Stdout << ReadFile(ZrcLog());
	const std::string ExtraOut = ReadFile(UserRoot() + "/System/Out.qcl");
	EXPECT_NE(ExtraOut.find("FallbackName=\"Extra\""), std::string::npos) << ExtraOut;
	EXPECT_EQ(ExtraOut.find("Extra Localised"), std::string::npos) << ExtraOut;

	const FProgramRun Usage = Zrc("exportcache x.txt");
	EXPECT_EQ(Usage.Status, 1);
	EXPECT_NE(ReadFile(ZrcLog()).find("Only .q and .krv supported!"), std::string::npos) << ReadFile(ZrcLog());
}
