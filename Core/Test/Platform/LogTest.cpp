/*
 * Tests the output devices: the log file, the string, throwing and null devices, the console
 * feedback context, and the choice of the log file's name. The LogFile fixture gives each of its
 * tests a fresh folder and an FOutputDeviceFile, and the tests compare the file's text, split by
 * Lines, with what an FRecordDevice installed as GLogHook heard. Much of the behaviour hangs on
 * globals such as GSysCreated, GUnicodeOS, GLog and the flags on names, so whatever a test changes
 * has to be put back before its local devices go away.
 */
#include "TestSupport.h"
#include "ZrError.h"
#include "ZrLogHook.h"
#include "ZrMallocAnsi.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using ZrTest::ReadFile;
using ZrTest::TextOrEmpty;

// A line end at the very end of the text adds no empty element, so the size equals the number of
// lines written, the opening line included.
std::vector<std::string> Lines(const std::string& S)
{
	std::vector<std::string> Out;
	std::string Line;
	std::istringstream In(S);
	while (std::getline(In, Line))
		Out.push_back(Line);
	return Out;
}

// Records every line it receives.
class FRecordDevice : public FOutputDevice
{
public:
	std::vector<std::pair<INT, std::u16string>> Lines;
	// The text is copied into a string of its own, so a record does not depend on the caller's
	// buffer after the call.
	void Serialize(const TCHAR* V, EName Event) override { Lines.emplace_back(Event, TextOrEmpty(V)); }
};

// A temporary folder with a log file device writing into it; restores the
// global switches the tests change.
class LogFile : public testing::Test
{
protected:
	void SetUp() override
	{
		// Names must exist before the tests set flags on them or log under them.
		if (!FName::GetInitialized())
			FName::StaticInit();
		// mkdtemp overwrites the X characters in place, so this has to be a writable array and not
		// a pointer to a literal.
		char Template[] = "/tmp/zrlogXXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Dir = Template;
		Path = Dir + "/Test.log";
		TCHAR Name[1024];
		appFromAnsi(Path.c_str(), Name, 1024);
		// The file is opened by the first line logged, not here. Tests rely on this to set
		// GUnicodeOS or put an old file at Path beforehand.
		Log = new FOutputDeviceFile(Name);
		SavedSys = GSysCreated;
		SavedHook = GLogHook;
		SavedUnicode = GUnicodeOS;
	}
	void TearDown() override
	{
		// The hook goes back before Log is deleted: a test's recorder is a local that no longer
		// exists by now, and nothing written during the deletion may reach it.
		GLogHook = SavedHook;
		delete Log;
		GSysCreated = SavedSys;
		GUnicodeOS = SavedUnicode;
		// Suppression flags belong to the shared names, not to the device, so without this they
		// would silence lines in later tests.
		for (EName N : {NAME_Log, NAME_DevNet, NAME_Init, NAME_Warning})
			FName(N).ClearFlags(RF_Suppress);
		// rmdir removes only an empty folder, so the file has to go first.
		unlink(Path.c_str());
		rmdir(Dir.c_str());
	}
	std::string Contents()
	{
		// Lines may still sit in the device's buffer, and the file is read back separately by its
		// path.
		Log->Flush();
		return ReadFile(Path);
	}

	std::string Dir, Path;
	FOutputDeviceFile* Log = nullptr;
	UBOOL SavedSys = 0, SavedUnicode = 0;
	FOutputDevice* SavedHook = nullptr;
};
} // namespace

TEST_F(LogFile, FirstLineOpensTheLog)
{
	GSysCreated = 0;
	Log->Logf(NAME_Init, TEXT("Starting %i"), 7);
	const std::vector<std::string> L = Lines(Contents());
	ASSERT_EQ(L.size(), 2u);
	EXPECT_TRUE(std::regex_match(
	    L[0],
	    std::regex("Log: Log file open, [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}")))
	    << L[0];
	EXPECT_EQ(L[1], "Init: Starting 7");
	struct stat St;
	ASSERT_EQ(stat(Path.c_str(), &St), 0);
	EXPECT_EQ(St.st_mode & 0777, 0600u);
}

TEST_F(LogFile, EarlyFilterPassesOnlyLogAndInit)
{
	GSysCreated = 0;
	Log->Logf(NAME_Warning, TEXT("dropped %s"), TEXT("w"));
	Log->Log(NAME_Exit, TEXT("dropped too"));
	Log->Log(NAME_Log, TEXT("kept log"));
	Log->Logf(TEXT("kept plain %i"), 1);
	Log->Log(NAME_Init, TEXT("kept init"));
	GSysCreated = 1;
	Log->Log(NAME_Warning, TEXT("now kept"));
	const std::vector<std::string> L = Lines(Contents());
	// The opening line plus the four kept ones. Logf without a name counts as "Log" and so passes
	// the early filter.
	ASSERT_EQ(L.size(), 5u);
	EXPECT_EQ(L[1], "Log: kept log");
	EXPECT_EQ(L[2], "Log: kept plain 1");
	EXPECT_EQ(L[3], "Init: kept init");
	EXPECT_EQ(L[4], "Warning: now kept");
}

TEST_F(LogFile, SuppressedNamesAreNotWrittenNorHooked)
{
	GSysCreated = 1;
	FRecordDevice Hook;
	GLogHook = &Hook;
	// Looking the name up by its text reaches the same entry as NAME_DevNet, so the flag affects
	// the calls below that use the constant.
	FName(TEXT("DevNet")).SetFlags(RF_Suppress);
	Log->Logf(NAME_DevNet, TEXT("net %i"), 1);
	// Calling Serialize directly skips Log and Logf, which shows that suppression holds at this
	// level too.
	Log->Serialize(TEXT("direct"), NAME_DevNet);
	Log->Logf(NAME_Log, TEXT("log %i"), 2);
	const std::vector<std::string> L = Lines(Contents());
	ASSERT_EQ(L.size(), 2u);
	EXPECT_EQ(L[1], "Log: log 2");
	ASSERT_EQ(Hook.Lines.size(), 2u); // the opening line and "log 2"
	EXPECT_EQ(Hook.Lines[1].second, u"log 2");

	// A suppressed "Log" drops the plain forms as well.
	FName(NAME_Log).SetFlags(RF_Suppress);
	Log->Log(TEXT("gone"));
	Log->Logf(TEXT("gone %i"), 3);
	Log->Log(NAME_Log, FString(TEXT("gone")));
	EXPECT_EQ(Lines(Contents()).size(), 2u);
	// Fatal lines are never suppressed.
	FName(NAME_Critical).SetFlags(RF_Suppress);
	Log->Serialize(TEXT("fatal"), NAME_Critical);
	// The fixture's TearDown does not clear this name, so the test does it itself.
	FName(NAME_Critical).ClearFlags(RF_Suppress);
	EXPECT_EQ(Lines(Contents()).back(), "Critical: fatal");
}

TEST_F(LogFile, TitleReachesOnlyTheHook)
{
	GSysCreated = 1;
	FRecordDevice Hook;
	GLogHook = &Hook;
	Log->Log(NAME_Title, TEXT("Window title"));
	// The one line in the file is the opening line.
	EXPECT_EQ(Lines(Contents()).size(), 1u);
	ASSERT_FALSE(Hook.Lines.empty());
	EXPECT_EQ(Hook.Lines.back(), std::make_pair(INT(NAME_Title), std::u16string(u"Window title")));
}

TEST_F(LogFile, EightBitLinesNarrowAndCut)
{
	GUnicodeOS = 0;
	// 196 fits in one byte and stays 0xC4; 8364 does not fit and becomes 0x7F.
	const TCHAR Wide[] = {196, 8364, 0};
	Log->Log(Wide);
	std::u16string Long(3000, u'x');
	Log->Log(Long.c_str());
	const std::vector<std::string> L = Lines(Contents());
	ASSERT_EQ(L.size(), 3u);
	EXPECT_EQ(L[1], std::string("Log: \xC4\x7F"));
	// "%s: %s%s" into 1024 characters: 1023 of them reach the file.
	EXPECT_EQ(L[2].size(), 1023u);
}

TEST_F(LogFile, UnicodeLinesAreTwoByte)
{
	GUnicodeOS = 1;
	Log->Log(TEXT("\u263a"));
	const std::string C = Contents();
	std::u16string Wide(C.size() / 2, 0);
	// Copying the bytes avoids reading 16-bit units through a char pointer. The file is in the
	// machine's own byte order, so the mark reads back as 0xFEFF.
	memcpy(Wide.data(), C.data(), Wide.size() * 2);
	ASSERT_FALSE(Wide.empty());
	EXPECT_EQ(Wide[0], 0xFEFF);
	// After the mark, the opening text fills positions 1 to 20. Positions 21 and 22 already belong
	// to the date, which varies, so they are compared with themselves.
	EXPECT_EQ(Wide.substr(1, 22), u"Log: Log file open, " + Wide.substr(21, 2));
	EXPECT_NE(Wide.find(u"\nLog: \u263a\n"), std::u16string::npos);
}

TEST_F(LogFile, ClosingAndReopeningAppends)
{
	Log->Log(TEXT("first"));
	// This is the device's own TearDown, not the fixture's. It writes the closing line and closes
	// the file, and the next line logged opens it again for appending.
	Log->TearDown();
	EXPECT_FALSE(Log->IsOpen());
	Log->Log(TEXT("second"));
	const std::vector<std::string> L = Lines(Contents());
	ASSERT_EQ(L.size(), 5u);
	EXPECT_EQ(L[1], "Log: first");
	// rfind with position 0 can match only at the start, so this is a prefix test that ignores the
	// date.
	EXPECT_EQ(L[2].rfind("Log: Log file closed, ", 0), 0u);
	EXPECT_EQ(L[3].rfind("Log: Log file open, ", 0), 0u);
	EXPECT_EQ(L[4], "Log: second");
}

TEST_F(LogFile, FirstOpenReplacesAnOldFile)
{
	{
		// The inner block closes this stream, so the old text is on disk before the device opens
		// the file.
		std::ofstream Old(Path);
		Old << "old contents\n";
	}
	Log->Log(TEXT("new"));
	const std::vector<std::string> L = Lines(Contents());
	ASSERT_EQ(L.size(), 2u);
	EXPECT_EQ(L[1], "Log: new");
}

TEST_F(LogFile, UnopenableFileGoesDeadButHookStillHears)
{
	FRecordDevice Hook;
	GLogHook = &Hook;
	// Declared after Hook and therefore destroyed before it, while GLogHook still points at a live
	// recorder.
	FOutputDeviceFile Bad(TEXT("/nonexistent-dir/zr/x.log"));
	Bad.Log(TEXT("lost"));
	EXPECT_TRUE(Bad.IsDead());
	Bad.Log(TEXT("lost again"));
	// Just the two texts: the failed open sends no opening line to the hook.
	ASSERT_EQ(Hook.Lines.size(), 2u);
	EXPECT_EQ(Hook.Lines[1].second, u"lost again");
}

TEST_F(LogFile, ConcurrentLinesStayWhole)
{
	GSysCreated = 1;
	std::vector<std::thread> Threads;
	for (INT t = 0; t < 4; t++)
		Threads.emplace_back(
		    [this, t]
		    {
			    // t is captured by value because the outer loop goes on changing its own copy
			    // while the threads run.
			    for (INT i = 0; i < 200; i++)
				    Log->Logf(NAME_Log, TEXT("thread %i line %i"), t, i);
		    });
	for (std::thread& T : Threads)
		T.join();
	const std::vector<std::string> L = Lines(Contents());
	// Four threads with 200 lines each, plus the opening line. The order between threads is left
	// open; the pattern must match a whole line, so mixed texts would fail.
	ASSERT_EQ(L.size(), 801u);
	for (size_t i = 1; i < L.size(); i++)
		EXPECT_TRUE(std::regex_match(L[i], std::regex("Log: thread [0-3] line [0-9]+"))) << L[i];
}

TEST(OutputDevice, LogfCutsAt4095Characters)
{
	FStringOutputDevice Out;
	const std::u16string Long(5000, u'y');
	const UBOOL Saved = GSysCreated;
	GSysCreated = 1;
	Out.Logf(NAME_Warning, TEXT("%s"), Long.c_str());
	// 4096 characters including the closing zero leave 4095 for text.
	EXPECT_EQ(Out.Len(), 4095);
	GSysCreated = Saved;
	// The string device appends the bare texts.
	FStringOutputDevice Two;
	Two.Log(TEXT("a"));
	Two.Logf(TEXT("%i"), 12);
	EXPECT_EQ(TextOrEmpty(*Two), u"a12");
}

TEST(OutputDevice, ThrowDeviceCarriesItsText)
{
	try
	{
		GThrow->Log(TEXT("write failed"));
		FAIL() << "GThrow returned";
	}
	catch (const FLoadError& E)
	{
		EXPECT_EQ(TextOrEmpty(*E), u"write failed");
	}
	GNull->Log(TEXT("nothing happens"));
}

TEST(OutputDevice, AllocatorAndEarlyHooksReachTheDevices)
{
	if (!FName::GetInitialized())
		FName::StaticInit();
	FRecordDevice Rec;
	FOutputDevice* SavedLog = GLog;
	// appInstallOutputDevices redirects the log, the early log and the allocator hooks together,
	// so all four pointers are saved first.
	auto SavedEarly = GEarlyLogFunc;
	auto SavedMallocLog = GMallocLogHook;
	auto SavedMallocError = GMallocErrorHook;
	const UBOOL SavedSys = GSysCreated;
	GSysCreated = 1;
	appInstallOutputDevices(&Rec, nullptr, nullptr);
	FMallocAnsi Ansi;
	Ansi.DumpAllocs();
	// The early log takes its event as text. "Init" is found among the names, and a text that
	// matches none is logged as "Log".
	appEarlyLog(TEXT("Init"), TEXT("early"));
	appEarlyLog(TEXT("SomethingUnknown"), TEXT("as log"));
	// Restored before the first assertion, because a failing ASSERT_EQ leaves the test at once and
	// the globals would keep pointing at the local Rec.
	GLog = SavedLog;
	GEarlyLogFunc = SavedEarly;
	GMallocLogHook = SavedMallocLog;
	GMallocErrorHook = SavedMallocError;
	GSysCreated = SavedSys;
	ASSERT_EQ(Rec.Lines.size(), 3u);
	EXPECT_EQ(Rec.Lines[0], std::make_pair(INT(NAME_Exit), std::u16string(u"Allocation checking disabled")));
	EXPECT_EQ(Rec.Lines[1], std::make_pair(INT(NAME_Init), std::u16string(u"early")));
	EXPECT_EQ(Rec.Lines[2], std::make_pair(INT(NAME_Log), std::u16string(u"as log")));
}

/*-----------------------------------------------------------------------------
    The console feedback context.
-----------------------------------------------------------------------------*/

namespace
{
class FTestContext : public FContextSupplier
{
public:
	FString GetContext() override { return FString(TEXT("MyLevel.Actor3")); }
};

struct FFeedbackFixture
{
	FFeedbackContextAnsi Warn;
	FRecordDevice Aux, LogRec;
	FOutputDevice* SavedLog;
	FFeedbackFixture() : SavedLog(GLog)
	{
		if (!FName::GetInitialized())
			FName::StaticInit();
		// Separate recorders for AuxOut and GLog let a test check that both receive the same
		// lines.
		Warn.AuxOut = &Aux;
		GLog = &LogRec;
	}
	// Runs before the members are destroyed, so GLog never points at a dead LogRec.
	~FFeedbackFixture() { GLog = SavedLog; }
};
} // namespace

TEST(FeedbackContext, HeadingsAreCentredInDashes)
{
	FFeedbackFixture F;
	F.Warn.Serialize(TEXT("Hello"), NAME_Heading);
	const std::u16string Seventy(70, u'h');
	F.Warn.Serialize(Seventy.c_str(), NAME_Heading);
	F.Warn.Serialize(TEXT("Loading"), NAME_SubHeading);
	ASSERT_EQ(F.Aux.Lines.size(), 3u);
	// 70 - 5 leaves 65 dashes; half rounded down, 32, goes to the left and the other 33 to the
	// right. A heading of 70 characters leaves no room and gets none.
	EXPECT_EQ(F.Aux.Lines[0].second, std::u16string(32, u'-') + u"Hello" + std::u16string(33, u'-'));
	EXPECT_EQ(F.Aux.Lines[1].second, Seventy);
	EXPECT_EQ(F.Aux.Lines[2].second, u"Loading...");
	EXPECT_EQ(F.LogRec.Lines, F.Aux.Lines);
}

TEST(FeedbackContext, WarningsAndErrorsCountAndTakeTheContext)
{
	FFeedbackFixture F;
	F.Warn.Serialize(TEXT("bare"), NAME_Warning);
	FTestContext Ctx;
	F.Warn.SetContext(&Ctx);
	F.Warn.Serialize(TEXT("with context"), NAME_Warning);
	F.Warn.Serialize(TEXT("script"), NAME_ScriptWarning);
	F.Warn.Serialize(TEXT("bad"), NAME_Error);
	// Without a supplier no prefix is added, and Warn no longer points at Ctx.
	F.Warn.SetContext(nullptr);
	F.Warn.Serialize(TEXT("plain"), NAME_Log);
	ASSERT_EQ(F.Aux.Lines.size(), 5u);
	EXPECT_EQ(F.Aux.Lines[0].second, u"bare");
	EXPECT_EQ(F.Aux.Lines[1].second, u"MyLevel.Actor3 : Warning, with context");
	EXPECT_EQ(F.Aux.Lines[2].second, u"MyLevel.Actor3 : ScriptWarning, script");
	EXPECT_EQ(F.Aux.Lines[3].second, u"MyLevel.Actor3 : Error, bad");
	EXPECT_EQ(F.Aux.Lines[4].second, u"plain");
	// NAME_ScriptWarning counts as a warning too: two plain ones and one script warning make
	// three.
	EXPECT_EQ(F.Warn.WarningCount, 3);
	EXPECT_EQ(F.Warn.ErrorCount, 1);
}

TEST(FeedbackContext, TitleAndProgressStayOnTheConsole)
{
	FFeedbackFixture F;
	F.Warn.Serialize(TEXT("title"), NAME_Title);
	F.Warn.Serialize(TEXT("50%"), NAME_Progress);
	EXPECT_TRUE(F.Aux.Lines.empty());
	EXPECT_TRUE(F.LogRec.Lines.empty());
}

TEST(FeedbackContext, QuestionsAndSlowTasks)
{
	FFeedbackContextAnsi Warn;
	EXPECT_TRUE(Warn.YesNof(TEXT("Overwrite %s?"), TEXT("file")));
	EXPECT_TRUE(Warn.StatusUpdatef(1, 2, TEXT("step %i"), 1));
	Warn.BeginSlowTask(TEXT("task"), 1);
	Warn.BeginSlowTask(TEXT("inner"), 0);
	EXPECT_TRUE(GIsSlowTask);
	Warn.EndSlowTask();
	// Slow tasks nest by a counter, so the flag stays set until the outermost task has ended.
	EXPECT_TRUE(GIsSlowTask);
	Warn.EndSlowTask();
	EXPECT_FALSE(GIsSlowTask);
	// The count is back at zero, so one more end fails the check. EXPECT_EXIT runs the call in a
	// child process, and this one goes on.
	EXPECT_EXIT(Warn.EndSlowTask(), testing::ExitedWithCode(1), "Assertion failed: SlowTaskCount > 0");
}

/*-----------------------------------------------------------------------------
    Choosing the log file's name.
-----------------------------------------------------------------------------*/

namespace
{
// The services are plain function pointers that carry no data, so each case passes its command
// line and its existing files through these globals.
const TCHAR* GTestCmdLine = TEXT("");
std::vector<std::u16string> GTestExisting;
const TCHAR* TestCmdLine()
{
	return GTestCmdLine;
}
UBOOL TestExists(const TCHAR* Name)
{
	for (const std::u16string& E : GTestExisting)
		if (E == Name)
			return 1;
	return 0;
}
void TestComputer(TCHAR* Buf, INT Count)
{
	appStrncpy(Buf, TEXT("box7"), Count);
}
void TestPackage(TCHAR* Buf, INT Count)
{
	appStrncpy(Buf, TEXT("Korrin"), Count);
}
} // namespace

TEST(LogFileName, ChosenFromTheCommandLine)
{
	const FLogFileServices Saved = GLogFileServices;
	GLogFileServices.CommandLine = TestCmdLine;
	GLogFileServices.FileExists = TestExists;
	GLogFileServices.ComputerName = TestComputer;
	GLogFileServices.PackageName = TestPackage;
	// LOG= wins where ABSLOG= is given as well. Soaking ignores case, must be a whole word
	// (SOAKINGX does not count), and joins the upper-cased computer name with the first number not
	// yet in use: with 0000 taken it picks 0001. With no match the package name is used.
	const struct
	{
		const TCHAR* CmdLine;
		std::vector<std::u16string> Existing;
		const TCHAR* Expected;
	} Cases[] = {
	    {TEXT(""), {}, TEXT("Korrin.log")},
	    {TEXT("DM-Map LOG=Server.log -nosound"), {}, TEXT("Server.log")},
	    {TEXT("ABSLOG=/var/tmp/abs.log"), {}, TEXT("/var/tmp/abs.log")},
	    {TEXT("LOG=First.log ABSLOG=/x.log"), {}, TEXT("First.log")},
	    {TEXT("-SOAKING"), {}, TEXT("BOX7_SOAK_0000.log")},
	    {TEXT("-soaking"), {u"BOX7_SOAK_0000.log"}, TEXT("BOX7_SOAK_0001.log")},
	    {TEXT("SOAKINGX"), {}, TEXT("Korrin.log")},
	};
	for (const auto& C : Cases)
	{
		GTestCmdLine = C.CmdLine;
		GTestExisting = C.Existing;
		TCHAR Out[1024];
		FOutputDeviceFile::ChooseFilename(Out, ARRAY_COUNT(Out));
		EXPECT_EQ(TextOrEmpty(Out), TextOrEmpty(C.Expected)) << appToAnsi(C.CmdLine);
	}
	GLogFileServices = Saved;
}
