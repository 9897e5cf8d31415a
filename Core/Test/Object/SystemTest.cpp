// The system object: its settings from "Core.System", the suppression of
// event names, the search paths it publishes and its console commands.
#include "ZrConfigCacheIni.h"
#include "ObjectTestSupport.h"
#include "TempHome.h"
#include "TestSupport.h"
#include "ZrError.h"
#include "ZrPackageFind.h"
#include "ZrPlatform.h"
#include "ZrStartup.h"
#include "ZrSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using ZrObjTest::Narrow;

namespace
{
// Paths and Suppress lines are mixed to show that each list gathers its own key and keeps the
// order of the file.
const char SystemIni[] = "[Core.System]\n"
                         "PurgeCacheDays=14\n"
                         "SavePath=../Save\n"
                         "CachePath=../Cache\n"
                         "CacheExt=.qxx\n"
                         "CacheRecordPath=../System/*.qcl\n"
                         "MusicPath=../Music\n"
                         "SpeechPath=../Speech\n"
                         "Paths=../System/*.q\n"
                         "Suppress=DevNet\n"
                         "Paths=../Maps/*.krv\n"
                         "Suppress=\n"
                         "Suppress=SysTestEventName\n"
                         "Suppress=AVeryLongEventNameThatCannotFitIntoTheNameTableBecauseItIsFarTooLongX\n"
                         "Paths=../Textures/*.qtx\n"
                         "\n";

// Runs the system object against a real ini cache in a temporary home. The configuration, the
// debug flag and the package search paths are global, so each is saved here and put back after the
// test.
class FSystemTest : public FTempHomeTest
{
protected:
	void SetUp() override
	{
		FTempHomeTest::SetUp();
		ZrObjTest::EnsureObjects();
		// Written before the cache is initialised, so that the cache finds the file.
		Put(Install + "/Korrin.ini", SystemIni);
		SavedConfig = GConfig;
		Cache = static_cast<FConfigCacheIni*>(FConfigCacheIni::Factory());
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;
		SavedAllowDebug = GAllowDebugCrashCommands;
		// A full copy, since publishing a system's paths overwrites the global one.
		SavedPaths = new FPackageSearchPaths(GPackageSearchPaths);
	}
	void TearDown() override
	{
		GPackageSearchPaths = *SavedPaths;
		delete SavedPaths;
		GAllowDebugCrashCommands = SavedAllowDebug;
		// EXIT and RELAUNCH leave this flag and a pending relaunch behind; the next test must
		// start without them.
		GIsRequestingExit = 0;
		appCancelRelaunch();
		// Restored before the cache is deleted, so that GConfig never points to a freed object.
		GConfig = SavedConfig;
		delete Cache;
		FTempHomeTest::TearDown();
	}

	// The new object holds no settings until LoadSystemConfigNative is called, and it does not
	// become GSys.
	static USystem* NewSystem()
	{
		return ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
	}

	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	UBOOL SavedAllowDebug = 0;
	// Kept on the heap: its destructor may throw, a fixture's may not.
	FPackageSearchPaths* SavedPaths = nullptr;
};

TEST_F(FSystemTest, StartsEmpty)
{
	USystem* Sys = NewSystem();
	ASSERT_NE(Sys, nullptr);
	EXPECT_EQ(Sys->PurgeCacheDays, 0);
	EXPECT_EQ(Sys->SavePath.Len(), 0);
	EXPECT_EQ(Sys->Paths.Num(), 0);
	EXPECT_EQ(Sys->Suppress.Num(), 0);
}

TEST_F(FSystemTest, TheListsNameTheirInnerProperties)
{
	NewSystem();
	const struct
	{
		const TCHAR* Array;
		const char* Inner;
	} Cases[] = {{TEXT("Paths"), "StrProperty0"}, {TEXT("Suppress"), "NameProperty0"}};
	for (const auto& Case : Cases)
	{
		// Looked up on the class, not on an object, so the names hold for every system object.
		UArrayProperty* Array = FindField<UArrayProperty>(USystem::StaticClass(), Case.Array);
		ASSERT_NE(Array, nullptr) << Narrow(Case.Array);
		ASSERT_NE(Array->Inner, nullptr);
		EXPECT_EQ(Narrow(Array->Inner->GetName()), Case.Inner);
	}
}

TEST_F(FSystemTest, LoadsItsSettingsFromCoreSystem)
{
	USystem* Sys = NewSystem();
	Sys->LoadSystemConfigNative();
	EXPECT_EQ(Sys->PurgeCacheDays, 14);
	EXPECT_EQ(Narrow(Sys->SavePath), "../Save");
	EXPECT_EQ(Narrow(Sys->CachePath), "../Cache");
	EXPECT_EQ(Narrow(Sys->CacheExt), ".qxx");
	EXPECT_EQ(Narrow(Sys->CacheRecordPath), "../System/*.qcl");
	EXPECT_EQ(Narrow(Sys->MusicPath), "../Music");
	EXPECT_EQ(Narrow(Sys->SpeechPath), "../Speech");
	// The lists in file order; an empty name and one too long for the name
	// table are left out.
	ASSERT_EQ(Sys->Paths.Num(), 3);
	EXPECT_EQ(Narrow(Sys->Paths(0)), "../System/*.q");
	EXPECT_EQ(Narrow(Sys->Paths(1)), "../Maps/*.krv");
	EXPECT_EQ(Narrow(Sys->Paths(2)), "../Textures/*.qtx");
	// Four Suppress lines are in the file and two survive, so the positions in the list are not
	// those of the lines.
	ASSERT_EQ(Sys->Suppress.Num(), 2);
	EXPECT_TRUE(Sys->Suppress(0) == NAME_DevNet);
	EXPECT_EQ(Narrow(*Sys->Suppress(1)), "SysTestEventName");
}

TEST_F(FSystemTest, MissingSettingsStayEmpty)
{
	Put(User + "Other.ini", "[Core.System]\nCacheExt=.x\n");
	USystem* Sys = NewSystem();
	Sys->LoadSystemConfigNative();
	// Proves that the lists were filled, otherwise the empty ones below would show nothing.
	ASSERT_EQ(Sys->Paths.Num(), 3);
	// Reading another file replaces everything read before.
	Sys->LoadSystemConfigNative(TEXT("Other.ini"));
	EXPECT_EQ(Sys->PurgeCacheDays, 0); // no purge without the key
	EXPECT_EQ(Narrow(Sys->CacheExt), ".x");
	EXPECT_EQ(Sys->SavePath.Len(), 0);
	EXPECT_EQ(Sys->Paths.Num(), 0);
	EXPECT_EQ(Sys->Suppress.Num(), 0);
}

TEST_F(FSystemTest, SuppressionMarksTheNames)
{
	USystem* Sys = NewSystem();
	Sys->LoadSystemConfigNative();
	const FName Name(TEXT("SysTestEventName"));
	// The flag sits on the entry in the shared name table, not on this FName. Its earlier state is
	// noted so that the test can leave DevNet as it found it.
	const DWORD DevNetBefore = FName(NAME_DevNet).GetFlags() & RF_Suppress;
	// Loading only fills the list; the names are marked by ApplySuppression.
	EXPECT_EQ(Name.GetFlags() & RF_Suppress, 0u);
	Sys->ApplySuppression();
	EXPECT_NE(Name.GetFlags() & RF_Suppress, 0u);
	EXPECT_NE(FName(NAME_DevNet).GetFlags() & RF_Suppress, 0u);
	// The mark would outlive the system object and silence the event in later tests.
	Name.ClearFlags(RF_Suppress);
	if (!DevNetBefore)
		FName(NAME_DevNet).ClearFlags(RF_Suppress);
}

TEST_F(FSystemTest, PublishesThePackageSearchPaths)
{
	USystem* Sys = NewSystem();
	Sys->LoadSystemConfigNative();
	Sys->PublishPackageSearchPaths();
	// The same as the package lookup's own reader gives.
	FPackageSearchPaths Direct;
	ASSERT_TRUE(appLoadPackageSearchPaths(Direct));
	// Has to hold before the loop, which indexes both lists with one counter.
	ASSERT_EQ(GPackageSearchPaths.Paths.Num(), Direct.Paths.Num());
	for (INT i = 0; i < Direct.Paths.Num(); i++)
		EXPECT_EQ(Narrow(GPackageSearchPaths.Paths(i)), Narrow(Direct.Paths(i)));
	EXPECT_EQ(GPackageSearchPaths.PurgeCacheDays, 14);
	EXPECT_EQ(Narrow(GPackageSearchPaths.CachePath), Narrow(Direct.CachePath));
	EXPECT_EQ(Narrow(GPackageSearchPaths.CacheExt), ".qxx");
	EXPECT_EQ(Narrow(GPackageSearchPaths.SavePath), "../Save");
	EXPECT_EQ(Narrow(GPackageSearchPaths.SpeechPath), "../Speech");
}

TEST_F(FSystemTest, Commands)
{
	// Handled tells whether the command was recognised, not whether it did anything: MEMSTAT and
	// APP count as handled although they only report that they are not available. Case and leading
	// blanks do not matter, but the whole word must match, so EXITNOW and DEBUGCRASH are not taken
	// for EXIT and DEBUG CRASH.
	struct FCase
	{
		const char16_t* Cmd;
		UBOOL Handled;
		const char* Output;
		UBOOL RequestsExit;
	} Cases[] = {
	    {u"MEMSTAT", 1, "MEMSTAT command not available.", 0},
	    {u"memstat", 1, "MEMSTAT command not available.", 0},
	    {u"APP", 1, "APP command not available.", 0},
	    {u"EXIT", 1, "Closing by request", 1},
	    {u"  exit", 1, "Closing by request", 1},
	    {u"EXITNOW", 0, "", 0},
	    {u"DEBUG", 0, "", 0},
	    {u"DEBUG SOMETHING", 0, "", 0},
	    {u"DEBUGCRASH", 0, "", 0},
	    {u"NOSUCHCOMMAND", 0, "", 0},
	    {u"", 0, "", 0},
	};
	USystem* Sys = NewSystem();
	for (const FCase& C : Cases)
	{
		// Cleared for each row, as an EXIT row would otherwise make the rows after it fail.
		GIsRequestingExit = 0;
		FStringOutputDevice Out;
		ZrTest::FLogCapture Log;
		EXPECT_EQ(Sys->Exec(C.Cmd, Out), C.Handled) << Narrow(C.Cmd);
		EXPECT_EQ(Narrow(Out), C.Output) << Narrow(C.Cmd);
		EXPECT_EQ(GIsRequestingExit, C.RequestsExit) << Narrow(C.Cmd);
	}
	FStringOutputDevice Out;
	EXPECT_FALSE(Sys->Exec(nullptr, Out));
}

TEST_F(FSystemTest, RelaunchPassesOnlyTheAddress)
{
	USystem* Sys = NewSystem();
	// An unsaved change in the user ini, which the relaunch has to write out before the program
	// ends.
	Cache->SetString(TEXT("Test"), TEXT("Changed"), TEXT("1"), TEXT("User"));
	FStringOutputDevice Out;
	ZrTest::FLogCapture Log;
	EXPECT_TRUE(Sys->Exec(TEXT("RELAUNCH 127.0.0.1:7777?Password=secret?Game=X -log -other"), Out));
	ASSERT_NE(appPendingRelaunch(), nullptr);
	// Only the first word after the command is kept, behind the word server; -log and -other are
	// dropped. The password stays readable here because the new process needs it.
	EXPECT_EQ(Narrow(appPendingRelaunch()), "server 127.0.0.1:7777?Password=secret?Game=X");
	EXPECT_TRUE(GIsRequestingExit);
	// The log shows the password masked.
	EXPECT_TRUE(Log.Has("Log: Relaunch: 127.0.0.1:7777?PASSWORD=XXXXX?Game=X -log -other"));
	// Searches every captured line, so the password may not slip out through a different message
	// either.
	for (const std::string& L : Log.NarrowLines())
		EXPECT_EQ(L.find("secret"), std::string::npos) << L;
	// Changed ini files were written first.
	EXPECT_NE(Get(User + "User.ini").find("Changed=1"), std::string::npos);
}

TEST_F(FSystemTest, RelaunchRefusesUnusableAddresses)
{
	USystem* Sys = NewSystem();
	// No address at all, blanks only, double quotes, a single quote and a control character.
	const char16_t* Bad[] = {u"RELAUNCH", u"RELAUNCH   ", u"RELAUNCH \"quoted\"", u"RELAUNCH a'b", u"RELAUNCH a\x01b"};
	for (const char16_t* Cmd : Bad)
	{
		FStringOutputDevice Out;
		ZrTest::FLogCapture Log;
		// Still reported as handled: the command was recognised and answered with a refusal, and
		// neither a relaunch nor an exit is left pending.
		EXPECT_TRUE(Sys->Exec(Cmd, Out)) << Narrow(Cmd);
		EXPECT_EQ(appPendingRelaunch(), nullptr) << Narrow(Cmd);
		EXPECT_FALSE(GIsRequestingExit) << Narrow(Cmd);
		EXPECT_EQ(Narrow(Out), "Relaunch refused: not a usable start address.") << Narrow(Cmd);
	}
}

TEST_F(FSystemTest, DebugCrashCommandsNeedTheFlag)
{
	GAllowDebugCrashCommands = 0;
	USystem* Sys = NewSystem();
	// Without the flag these four are handled but only print the refusal, unlike an unknown word
	// after DEBUG, which is not handled at all.
	for (const char16_t* Cmd : {u"DEBUG CRASH", u"DEBUG GPF", u"debug recurse", u"DEBUG EATMEM"})
	{
		FStringOutputDevice Out;
		EXPECT_TRUE(Sys->Exec(Cmd, Out)) << Narrow(Cmd);
		EXPECT_EQ(Narrow(Out), "DEBUG crash commands are not available here.");
	}
	EXPECT_FALSE(GIsCriticalError);
}

TEST_F(FSystemTest, DebugCrashIsFatalWhenAllowed)
{
	GAllowDebugCrashCommands = 1;
	// The log goes to stderr because that is the output a death test compares with the expected
	// text. If the command returned, exit(0) would end the child with the wrong code and the test
	// would fail.
	EXPECT_EXIT(
	    {
		    ZrTest::FStderrLog Log;
		    GLog = &Log;
		    FStringOutputDevice Out;
		    NewSystem()->Exec(TEXT("DEBUG CRASH"), Out);
		    exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Zarnak crashed at your request");
}

TEST_F(FSystemTest, CreatedOnceRootedAndClearedWhenDestroyed)
{
	// Runs in a child process, as it replaces and destroys the global system object. Both globals
	// are reset so that the first appCreateSystem really creates one, and the second call must
	// leave it in place. Each check has its own bit in the exit code, so a failure can be read
	// from it: 4 alone, for example, means the object was not rooted. The object is taken from the
	// root before it is destroyed, and its destruction must clear GSys.
	EXPECT_EXIT(
	    {
		    const FName Name(TEXT("SysTestEventName"));
		    GSysCreated = 0;
		    GSys = nullptr;
		    appCreateSystem();
		    USystem* First = GSys;
		    appCreateSystem();
		    int Fail = 0;
		    Fail |= (First == nullptr || GSys != First) << 0;
		    Fail |= (!GSysCreated) << 1;
		    Fail |= (!UObject::IsRooted(First)) << 2;
		    Fail |= ((Name.GetFlags() & RF_Suppress) == 0) << 3;
		    Fail |= (GPackageSearchPaths.Paths.Num() != 3) << 4;
		    Fail |= (First && First->GetOuter() != UObject::GetTransientPackage()) << 5;
		    First->RemoveFromRoot();
		    First->ConditionalDestroy();
		    Fail |= (GSys != nullptr) << 6;
		    exit(Fail);
	    },
	    ::testing::ExitedWithCode(0), "");
}
} // namespace
