// Localised text lookup through the ini cache.
#include "ZrConfigCacheIni.h"
#include "IniTestSupport.h"
#include "TestSupport.h"
#include "ZrChar.h"
#include "ZrCoreGlobals.h"
#include "ZrFile.h"
#include "ZrLocalize.h"
#include "ZrOutputDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZrTest::Narrow;

namespace
{
// Keeps "Event: Text" lines, with the localisation event spelt out (the
// name table need not be running).
class FEventLog : public FOutputDevice
{
public:
	// Takes over GLog for as long as the object lives. The destructor puts back the device found
	// here, so overlapping instances must end in reverse order.
	FEventLog() : Saved(GLog) { GLog = this; }
	~FEventLog() { GLog = Saved; }
	void Serialize(const TCHAR* V, EName Event) override
	{
		Captured.push_back((Event == NAME_Localization ? "Localization" : "Other") + std::string(": ") + Narrow(V));
	}
	bool Has(const std::string& Line) const
	{
		for (const std::string& L : Captured)
			if (L == Line)
				return true;
		return false;
	}
	const std::vector<std::string>& Lines() const { return Captured; }
	void Clear() { Captured.clear(); }

private:
	FOutputDevice* Saved;
	std::vector<std::string> Captured;
};

// Gives each test its own config cache and a small Core package in two languages. The globals it
// changes are saved first and restored in TearDown.
class LocalizeTest : public FIniTempHomeTest
{
protected:
	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		SavedStarted = GIsStarted;
		SavedConfig = GConfig;
		SavedSys = GSysCreated;
		// The text is copied, not its address, because the tests overwrite GCmdLine in place.
		appStrcpy(SavedCmdLine, GCmdLine);
		GIsStarted = 1;
		GSysCreated = 1;
		// An empty command line keeps a -showlangerror given to the test program from changing the
		// results.
		GCmdLine[0] = 0;
		Cache = new FConfigCacheIni();
		Cache->Init(u"Main.ini", u"Person.ini", 1);
		GConfig = Cache;
		appSetLanguage(u"det");
		// Foo exists only in the int file and Both in the two files, so with det as the language
		// Foo exercises the fallback and Both the direct hit.
		WriteInstalled("Core.int", "[Errors]\nFoo=Int foo\nBoth=Int both\n[General]\nYes=Yes\n");
		WriteInstalled("Core.det", "[Errors]\nBoth=Det both\n");
	}
	void TearDown() override
	{
		appSetLanguage(nullptr);
		// GConfig is switched back before the cache is deleted, so it never points at a dead
		// object.
		GConfig = SavedConfig;
		GIsStarted = SavedStarted;
		GSysCreated = SavedSys;
		appStrcpy(GCmdLine, SavedCmdLine);
		delete Cache;
		FIniTempHomeTest::TearDown();
	}

	FConfigCacheIni* Cache = nullptr;
	// Being a member, it is the log device before SetUp runs and until after TearDown.
	FEventLog Log;
	UBOOL SavedStarted = 0;
	UBOOL SavedSys = 0;
	FConfigCache* SavedConfig = nullptr;
	TCHAR SavedCmdLine[CMDLINE_CHARS];
};

TEST_F(LocalizeTest, BeforeStartUpTheKeyIsTheText)
{
	// Either missing condition, not started or no config, is enough to get the key back as the
	// text, without a warning.
	GIsStarted = 0;
	EXPECT_EQ(Narrow(LocalizeError(u"Foo")), "Foo");
	TCHAR Buffer[16];
	EXPECT_NE(LocalizeBig(u"Errors", u"Foo", u"Core", nullptr, 0, Buffer, 16), 0);
	EXPECT_EQ(Narrow(Buffer), "Foo");
	GIsStarted = 1;
	GConfig = nullptr;
	EXPECT_EQ(Narrow(LocalizeError(u"Foo")), "Foo");
	EXPECT_TRUE(Log.Lines().empty());
}

TEST_F(LocalizeTest, LanguageFileFirst)
{
	EXPECT_EQ(Narrow(LocalizeError(u"Both")), "Det both");
	// A language given in the call overrides the one that is set.
	EXPECT_EQ(Narrow(Localize(u"Errors", u"Both", u"Core", u"int")), "Int both");
	EXPECT_TRUE(Log.Lines().empty());
	EXPECT_EQ(Narrow(Localize("Errors", "Both")), "Det both");
	EXPECT_EQ(Narrow(LocalizeError("Both")), "Det both");
}

TEST_F(LocalizeTest, FallsBackToTheDefaultLanguageWithAWarning)
{
	// The warning names the language that lacked the text, det, and not the one that supplied it.
	EXPECT_EQ(Narrow(LocalizeError(u"Foo")), "Int foo");
	EXPECT_TRUE(Log.Has("Localization: No localization: Core.Errors.Foo (det)"));

	Log.Clear();
	// The final 1 keeps the fallback but silences its warning.
	EXPECT_EQ(Narrow(Localize(u"Errors", u"Foo", u"Core", nullptr, 1)), "Int foo");
	EXPECT_TRUE(Log.Lines().empty());

	// With this switch the int text is no longer used: the result is a marker naming language,
	// package, section and key, even when the warning is turned off.
	appStrcpy(GCmdLine, u"Map.krv -showlangerror");
	EXPECT_EQ(Narrow(Localize(u"Errors", u"Foo", u"Core", nullptr, 1)), "<?det?Core.Errors.Foo?>");
	TCHAR Buffer[64];
	EXPECT_NE(LocalizeBig(u"Errors", u"Foo", u"Core", nullptr, 1, Buffer, 64), 0);
	EXPECT_EQ(Narrow(Buffer), "<?det?Core.Errors.Foo?>");
}

TEST_F(LocalizeTest, MissingEverywhere)
{
	// Under det, a key missing from both files gives an empty text and no warning; the warning
	// appears once int itself is the language.
	EXPECT_EQ(Narrow(LocalizeError(u"Nope")), "");
	EXPECT_TRUE(Log.Lines().empty());

	appSetLanguage(u"int");
	EXPECT_EQ(Narrow(LocalizeError(u"Nope")), "");
	EXPECT_TRUE(Log.Has("Localization: No localization: Core.Errors.Nope (int)"));

	Log.Clear();
	appStrcpy(GCmdLine, u"-SHOWLANGERROR");
	TCHAR Buffer[64] = u"junk";
	// Even with the switch on, LocalizeBig signals this miss by returning 0 and clearing the old
	// buffer text, whereas LocalizeError returns the marker.
	EXPECT_EQ(LocalizeBig(u"Errors", u"Nope", u"Core", nullptr, 0, Buffer, 64), 0);
	EXPECT_EQ(Buffer[0], 0);
	EXPECT_TRUE(Log.Lines().empty());
	EXPECT_EQ(Narrow(LocalizeError(u"Nope")), "<?int?Core.Errors.Nope?>");

	// A package without any files.
	EXPECT_EQ(Narrow(Localize(u"Errors", u"Foo", u"Nothing", u"det")), "");
}

TEST_F(LocalizeTest, LongTexts)
{
	std::string Long = "[Errors]\nLong=";
	for (INT i = 0; i < 2000; i++)
		Long += char('a' + i % 26);
	WriteInstalled("Big.int", Long + "\n");
	appSetLanguage(u"int");
	// Localize cuts its result at 1023 characters, so longer texts need LocalizeBig with a buffer
	// of the caller's own.
	EXPECT_EQ(appStrlen(Localize(u"Errors", u"Long", u"Big")), 1023);
	static TCHAR Buffer[8092];
	EXPECT_NE(LocalizeBig(u"Errors", u"Long", u"Big", nullptr, 0, Buffer, 8092), 0);
	EXPECT_EQ(appStrlen(Buffer), 2000);
	// 1999 % 26 is 23, so the last character is 'x' and the text arrived whole.
	EXPECT_EQ(Buffer[1999], 'a' + 1999 % 26);
}

TEST_F(LocalizeTest, ShortcutSections)
{
	appSetLanguage(u"int");
	// The same key has a different value in each section, so a shortcut that reads the wrong
	// section shows up.
	WriteInstalled("Pkg.int", "[Errors]\nK=E\n[Progress]\nK=P\n[Query]\nK=Q\n[General]\nK=G\n");
	EXPECT_EQ(Narrow(LocalizeError(u"K", u"Pkg")), "E");
	EXPECT_EQ(Narrow(LocalizeProgress(u"K", u"Pkg")), "P");
	EXPECT_EQ(Narrow(LocalizeQuery(u"K", u"Pkg")), "Q");
	EXPECT_EQ(Narrow(LocalizeGeneral(u"K", u"Pkg")), "G");
	EXPECT_EQ(Narrow(LocalizeProgress("K", u"Pkg")), "P");
	EXPECT_EQ(Narrow(LocalizeQuery("K", u"Pkg")), "Q");
	EXPECT_EQ(Narrow(LocalizeGeneral("K", u"Pkg")), "G");
}

TEST_F(LocalizeTest, LanguageSetting)
{
	EXPECT_FALSE(appIsOnConsole());
	// The console state follows from the language name: it is off under det and on under UCE.
	appSetLanguage(u"UCE");
	EXPECT_TRUE(appIsOnConsole());
	// An empty name selects the default language, int.
	appSetLanguage(u"");
	EXPECT_EQ(Narrow(appGetLanguage()), "int");
	appSetLanguage(u"averyveryveryveryveryverylonglanguagename");
	EXPECT_EQ(appStrlen(appGetLanguage()), 31);
}
} // namespace
