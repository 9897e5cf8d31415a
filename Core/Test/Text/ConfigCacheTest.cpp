// The ini cache: the text format, merging, lookups, aliases, flushing and
// the files on disk.
#include "ZrConfigCacheIni.h"
#include "IniTestSupport.h"
#include "TestSupport.h"
#include "ZrString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZrTest::Narrow;

namespace
{
// The length comes from appStrlen, so the text ends at its first zero character.
FConfigFile ParseIni(const char16_t* Text)
{
	FConfigFile File;
	File.ReadText(Text, appStrlen(Text));
	return File;
}

std::string GetText(const FConfigFile& File)
{
	return Narrow(*File.GetText());
}

struct FParseCase
{
	const char16_t* Text;
	const char16_t* Section;
	const char16_t* Key;
	// A null covers both a missing section and a missing key in a section that exists.
	const char* Expected; // null: missing
};

// Pins down what the reader keeps and drops. Section and key names ignore letter case and the last
// of repeated keys wins. Blanks around "=" belong to the key and the value, so "Key = Value" is
// found as "Key " and not as "Key". A header must start its line and be closed, pairs before the
// first header are dropped, and ";" starts no comment: a line that has "=" is stored like any
// other.
TEST(ConfigFileTest, ReadsTheFormat)
{
	// Trailing blanks are cut but a tab stops the cut, so "  v \t  " gives "  v \t". One pair of
	// outer quotes is removed, which needs two quote characters: a single one stays as the value,
	// and an inner one survives.
	const FParseCase Cases[] = {
	    {u"[A]\nk=1\nk=2", u"A", u"k", "2"},
	    {u"[A]\nk=1\nk=2", u"a", u"K", "2"},
	    {u"[A]\nv=\"x y\"  ", u"A", u"v", "x y"},
	    {u"[A]\nKey = Value", u"A", u"Key ", " Value"},
	    {u"[A]\nKey = Value", u"A", u"Key", nullptr},
	    {u" [B]\nx=1", u"B", u"x", nullptr},
	    {u" [B]\nx=1", u" [B]", u"x", nullptr},
	    {u"[]\nx=1", u"", u"x", "1"},
	    {u"x=1\n[A]\ny=2", u"A", u"x", nullptr},
	    {u"[A]\r\n\r\n\r\nk=v\r\n", u"A", u"k", "v"},
	    {u"[A]\rk=v\r", u"A", u"k", "v"},
	    {u"[A]\n;note=1", u"A", u";note", "1"},
	    {u"[A]\n; just words", u"A", u"; just words", nullptr},
	    {u"[A]\nk=a=b", u"A", u"k", "a=b"},
	    {u"[A]\nk=\"", u"A", u"k", "\""},
	    {u"[A]\nk=\"\"", u"A", u"k", ""},
	    {u"[A]\nk=\"a\"b\"", u"A", u"k", "a\"b"},
	    {u"[A]\nk=  v \t  ", u"A", u"k", "  v \t"},
	    {u"[A]\n=empty key", u"A", u"", "empty key"},
	    {u"[A]\nk=1\n[B]\nk=2\n[A]\nk=3", u"A", u"k", "3"},
	    {u"[A]\nk=1\n[B]\nk=2\n[A]\nk=3", u"B", u"k", "2"},
	    {u"[A", u"[A", u"k", nullptr},
	};
	for (const FParseCase& C : Cases)
	{
		FConfigFile File = ParseIni(C.Text);
		FConfigSection* Sec = File.FindSection(C.Section);
		const FString* Value = Sec ? Sec->FindValue(C.Key) : nullptr;
		SCOPED_TRACE(Narrow(C.Text));
		if (C.Expected)
		{
			// ASSERT leaves the test here on null, before the next line dereferences it.
			ASSERT_NE(Value, nullptr);
			EXPECT_EQ(Narrow(**Value), C.Expected);
		}
		else
		{
			EXPECT_EQ(Value, nullptr);
		}
	}
}

// The pairs form a multimap: both values of k are kept in file order, although a lookup returns
// just the last.
TEST(ConfigFileTest, RepeatedKeysSurviveARoundTrip)
{
	FConfigFile File = ParseIni(u"junk before\n[A]\nk=1\nk=2\n\n[B]\nv=\"x y\"  \nKey = Value\n");
	EXPECT_EQ(File.FindSection(u"A")->Num(), 2);
	EXPECT_EQ(GetText(File), "[A]\nk=1\nk=2\n\n[B]\nv=x y\nKey = Value\n\n");
	// Quotes changes the writing alone. The blank after "=" is part of the value, so it ends up
	// inside the quotes.
	File.Quotes = 1;
	EXPECT_EQ(GetText(File), "[A]\nk=\"1\"\nk=\"2\"\n\n[B]\nv=\"x y\"\nKey =\" Value\"\n\n");
}

TEST(ConfigFileTest, ControlCharactersAreWrittenAsBlanks)
{
	// A value set from script with a line break must not write a line of
	// its own (a forged section or key); tabs and DEL go too.
	FConfigFile File;
	// Section names, keys and values all get the same treatment. One blank replaces one character,
	// so "\r\n" leaves two blanks.
	File.FindOrAddSection(u"A").Add(u"Banner", u"x\r\n[Engine.GameEngine]\r\nServerActors=Evil");
	File.FindOrAddSection(u"A").Add(u"K\ney", u"a\tb\x7f");
	File.FindOrAddSection(u"S\nX").Add(u"k", u"v");
	EXPECT_EQ(GetText(File), "[A]\nBanner=x  [Engine.GameEngine]  ServerActors=Evil\nK ey=a b \n\n[S X]\nk=v\n\n");
	// Read back, the value stays on its own line.
	const std::string Text = GetText(File);
	// The output is plain ASCII here, so widening it byte by byte gives the same text.
	FConfigFile Again = ParseIni(std::u16string(Text.begin(), Text.end()).c_str());
	EXPECT_EQ(Again.FindSection(u"Engine.GameEngine"), nullptr);
}

TEST(ConfigFileTest, SectionsContinueAndKeepTheirOrder)
{
	// [b] reopens [B], so z=3 joins it, and the section keeps its first spelling and its first
	// place in the file.
	FConfigFile File = ParseIni(u"[B]\nx=1\n[A]\ny=2\n[b]\nz=3\n");
	EXPECT_EQ(File.Num(), 2);
	EXPECT_EQ(GetText(File), "[B]\nx=1\nz=3\n\n[A]\ny=2\n\n");
}

TEST(ConfigFileTest, LongLinesAreCut)
{
	std::u16string Text = u"[A]\nk=";
	Text.append(100000, u'v');
	Text += u"\nnext=1\n";
	FConfigFile File = ParseIni(Text.c_str());
	const FString* Value = File.FindSection(u"A")->FindValue(u"k");
	ASSERT_NE(Value, nullptr);
	// The limit counts the whole line and "k=" uses two characters of it. The rest of the long
	// line is dropped, not read as another line, so the key after it is still found.
	EXPECT_EQ(Value->Len(), FConfigFile::MAX_INI_LINE - 2);
	EXPECT_EQ(Narrow(**File.FindSection(u"A")->FindValue(u"next")), "1");
}

TEST(ConfigFileTest, GarbledTextNeverFails)
{
	// A fixed stream of bytes that favours the characters the reader cares
	// about, including zeros in the middle of lines.
	const char16_t Alphabet[] = u"[]=\"\r\n \x00ab\xFF\x263A";
	// A fixed seed makes a failing round repeatable. It carries on from round to round, so the
	// texts differ; the first one has 12345 % 2000 = 345 characters.
	DWORD Seed = 12345;
	INT Checked = 0;
	for (INT Round = 0; Round < 200; Round++)
	{
		std::u16string Text;
		const INT Len = INT(Seed % 2000);
		for (INT i = 0; i < Len; i++)
		{
			Seed = Seed * 1103515245u + 12345u;
			// The upper bits are used because the low bits of such a generator repeat after short
			// cycles. The -1 leaves out the terminator of the literal.
			Text += Alphabet[(Seed >> 16) % (ARRAY_COUNT(Alphabet) - 1)];
		}
		FConfigFile File;
		File.ReadText(Text.data(), INT(Text.size()));
		// Merging the text into its own result runs the second reading path on the same input.
		File.CombineText(Text.data(), INT(Text.size()));
		const FString Out = File.GetText();
		// Written text reads back as it was written, unless a key begins
		// with "[" and its value ends with "]": that line becomes a header
		// (the format has no escapes). Then the text written from the read-
		// back reads back unchanged.
		UBOOL HeaderLike = 0;
		for (FConfigFile::TConstIterator It(File); It; ++It)
			for (FConfigSection::TConstIterator P(It.Value()); P; ++P)
			{
				const FString Line = P.Key() + TEXT("=") + P.Value();
				// A key "[a" with the value "b]" is written as "[a=b]", which reads back as a
				// header.
				HeaderLike |= Line.Len() > 0 && (*Line)[0] == '[' && (*Line)[Line.Len() - 1] == ']';
			}
		FConfigFile Again;
		Again.ReadText(*Out, Out.Len());
		const FString AgainText = Again.GetText();
		if (!HeaderLike)
		{
			EXPECT_EQ(std::u16string(*AgainText), std::u16string(*Out)) << "round " << Round;
		}
		// Holds for the header-like rounds too: one read-back is enough to reach a stable text.
		FConfigFile Third;
		Third.ReadText(*AgainText, AgainText.Len());
		EXPECT_EQ(std::u16string(*Third.GetText()), std::u16string(*AgainText)) << "round " << Round;
		// Counts the rounds that took the strict comparison, so that the exception above can't
		// quietly swallow the test.
		Checked += !HeaderLike;
	}
	// Most rounds compare the read-back itself.
	EXPECT_GT(Checked, 150);
}

// Paths is a list key, so merged values are added behind the existing ones with their incoming
// spelling. Plain is not: its last value changes from older to new in place, the earlier one
// stays, and the stored spelling is kept. Unknown keys and sections are appended.
TEST(ConfigFileTest, CombineGrowsListsAndReplacesPlainKeys)
{
	FConfigFile File = ParseIni(u"[Core.System]\nPaths=a\nPaths=b\nPaths=c\nPlain=old\nPlain=older\nKeep=1\n");
	const std::u16string Merged = u"[core.system]\npaths=d\nPATHS=e\nplain=new\nAdded=2\n[New]\nz=1\n";
	File.CombineText(Merged.data(), INT(Merged.size()));
	EXPECT_EQ(GetText(File),
	          "[Core.System]\nPaths=a\nPaths=b\nPaths=c\nPlain=old\nPlain=new\nKeep=1\npaths=d\nPATHS=e\n"
	          "Added=2\n\n[New]\nz=1\n\n");
	// Merging doesn't count as a change that has to be saved.
	EXPECT_EQ(File.Dirty, 0u);

	const char16_t* Lists[] = {u"ServerActors", u"serverpackages", u"Suppress", u"EditPackages"};
	for (const char16_t* Key : Lists)
	{
		FConfigFile L;
		const std::u16string Text = std::u16string(u"[S]\n") + Key + u"=1\n";
		L.ReadText(Text.data(), INT(Text.size()));
		// The same value is merged twice on purpose: a list key grows to two pairs even for an
		// equal value, where a plain key would stay at one.
		L.CombineText(Text.data(), INT(Text.size()));
		EXPECT_EQ(L.FindSection(u"S")->Num(), 2) << Narrow(Key);
	}
}

/*-----------------------------------------------------------------------------
    The cache over files.
-----------------------------------------------------------------------------*/

class ConfigCacheTest : public FIniTempHomeTest
{
protected:
	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		Cache.Init(u"Main.ini", u"Person.ini", 1);
	}
	void TearDown() override
	{
		// The cache goes before the base fixture is torn down, because its destructor can still
		// write dirty files.
		delete &Cache;
		FIniTempHomeTest::TearDown();
	}

	// Held on the heap so that TearDown decides when the destructor runs. The reference must not
	// be used after that.
	FConfigCacheIni& Cache = *new FConfigCacheIni();
};

// Null and the System names give the main ini, the User names the user ini, in any letter case.
// Other names get ".ini" added unless they end in a known extension: ".int" and ".qtx" stay, while
// ".b" and ".x" count as part of the name. A bare ".ini" has no name before it and is extended as
// well.
TEST_F(ConfigCacheTest, ResolvesNames)
{
	struct FCase
	{
		const char16_t* Given;
		const char* Resolved;
	} Cases[] = {
	    {nullptr, "Main.ini"},     {u"System", "Main.ini"},     {u"system.INI", "Main.ini"},
	    {u"User", "Person.ini"},   {u"user.ini", "Person.ini"}, {u"Foo", "Foo.ini"},
	    {u"Core.int", "Core.int"}, {u"Core.qtx", "Core.qtx"}, {u"a.b", "a.b.ini"},
	    {u"Some.x", "Some.x.ini"}, {u".ini", ".ini.ini"},       {u"", ".ini"},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Narrow(*Cache.ResolveFilename(C.Given)), C.Resolved) << (C.Given ? Narrow(C.Given) : "null");
}

TEST_F(ConfigCacheTest, ReadsTheLastOfRepeatedKeys)
{
	WriteBytes("Main.ini", "[A]\nk=1\nk=2\n");
	FString Value;
	EXPECT_TRUE(Cache.GetString(u"A", u"k", Value));
	EXPECT_EQ(Narrow(*Value), "2");
	// A rewrite would add a blank line after the section, so identical bytes prove that the file
	// was left alone.
	Cache.Flush(1);
	// Nothing changed, so nothing was written.
	EXPECT_EQ(ReadBytes("Main.ini"), "[A]\nk=1\nk=2\n");
}

// A failed string read empties the caller's buffer or string, while a failed number read leaves
// the variable as it was, so callers can preset a default for numbers.
TEST_F(ConfigCacheTest, MissingValuesGiveFalseWithoutCaching)
{
	TCHAR Buffer[16] = u"junk";
	EXPECT_FALSE(Cache.GetString(u"A", u"k", Buffer, 16, u"Nowhere"));
	EXPECT_EQ(Buffer[0], 0);
	EXPECT_EQ(Cache.Num(), 0);
	FString Str(u"junk");
	EXPECT_FALSE(Cache.GetString(u"A", u"k", Str, u"Nowhere"));
	EXPECT_TRUE(Str.IsEmpty());
	EXPECT_EQ(Narrow(Cache.GetStr(u"A", u"k", u"Nowhere")), "");
	INT I = 7;
	EXPECT_FALSE(Cache.GetInt(u"A", u"k", I, u"Nowhere"));
	EXPECT_EQ(I, 7);

	WriteBytes("There.ini", "[A]\nk=v\n");
	EXPECT_FALSE(Cache.GetString(u"B", u"k", Buffer, 16, u"There"));
	EXPECT_FALSE(Cache.GetString(u"A", u"x", Buffer, 16, u"There"));
	EXPECT_TRUE(Cache.GetString(u"A", u"k", Buffer, 16, u"There"));
	// The three reads of There.ini share one cached file, and the missing Nowhere.ini added none.
	EXPECT_EQ(Cache.Num(), 1);
}

TEST_F(ConfigCacheTest, BuffersCutValues)
{
	WriteBytes("Main.ini", "[A]\nk=abcdefgh\n");
	TCHAR Buffer[4];
	// The size includes the terminator, so 4 leaves room for "abc". A cut value still counts as
	// found, but a size of 0 has no room even for the terminator and fails.
	EXPECT_TRUE(Cache.GetString(u"A", u"k", Buffer, 4));
	EXPECT_EQ(Narrow(Buffer), "abc");
	EXPECT_FALSE(Cache.GetString(u"A", u"k", Buffer, 0));
}

// The return value tells that the key exists, not that its text is well formed: GetInt on "yes"
// returns true and stores 0. For a bool, "true" in any letter case or the number 1 is true; 2 and
// -3 are false.
TEST_F(ConfigCacheTest, TypedReads)
{
	WriteBytes("Main.ini", "[B]\nt=true\nT=TRUE\none=1\ntwo=2\nword=yes\nneg=-3\nf=2.5\nspace= 1\n");
	struct FCase
	{
		const char16_t* Key;
		UBOOL Bool;
		INT Int;
	} Cases[] = {
	    {u"t", 1, 0}, {u"one", 1, 1}, {u"two", 0, 2}, {u"word", 0, 0}, {u"neg", 0, -3}, {u"space", 1, 1},
	};
	for (const auto& C : Cases)
	{
		// 99 is no expected result, so a read that stores nothing is noticed.
		UBOOL B = 99;
		INT I = 99;
		EXPECT_TRUE(Cache.GetBool(u"B", C.Key, B));
		EXPECT_TRUE(Cache.GetInt(u"B", C.Key, I));
		EXPECT_EQ(B, C.Bool) << Narrow(C.Key);
		EXPECT_EQ(I, C.Int) << Narrow(C.Key);
	}
	FLOAT F = 0;
	EXPECT_TRUE(Cache.GetFloat(u"B", u"f", F));
	EXPECT_EQ(F, 2.5f);
	UBOOL B = 99;
	EXPECT_FALSE(Cache.GetBool(u"B", u"missing", B));
	EXPECT_EQ(B, 99u);
}

TEST_F(ConfigCacheTest, SetStringWritesOnFlushWithPrivateMode)
{
	Cache.SetString(u"Sec", u"Key", u"Value");
	Cache.SetInt(u"Sec", u"Int", -42);
	Cache.SetBool(u"Sec", u"Bool", 1);
	Cache.SetFloat(u"Sec", u"Float", 1.5f);
	EXPECT_FALSE(UserExists("Main.ini"));
	Cache.Flush(0);
	// Bools are written as a word and floats with six decimals. These bytes are what users find in
	// their files.
	EXPECT_EQ(ReadBytes("Main.ini"), "[Sec]\nKey=Value\nInt=-42\nBool=True\nFloat=1.500000\n\n");
	// Owner read and write alone, as an ini can hold passwords.
	EXPECT_EQ(UserMode("Main.ini"), 0600);
	EXPECT_EQ(Cache.Find(nullptr, 0)->Dirty, 0u);
}

// SetString looks for the key without regard to letter case, but compares the value exactly with
// the last one stored. With k=a and k=True, it is True that is compared and replaced.
TEST_F(ConfigCacheTest, ReplaceFlagAndLetterCase)
{
	WriteBytes("Main.ini", "[S]\nk=a\nk=True\nPass=secret\n");
	FConfigFile* File = Cache.Find(nullptr, 0);
	ASSERT_NE(File, nullptr);

	// Exactly the same text: nothing to store.
	Cache.SetString(u"S", u"K", u"True");
	EXPECT_EQ(File->Dirty, 0u);

	// A change of letter case alone is a change (passwords).
	Cache.SetString(u"S", u"Pass", u"SECRET");
	EXPECT_EQ(File->Dirty, 1u);
	Cache.SetString(u"S", u"k", u"TRUE");
	// The last argument 0 adds another pair instead of replacing one, and it goes to the end of
	// the section, after Pass.
	Cache.SetString(u"S", u"k", u"more", nullptr, 0);
	Cache.Flush(1);
	EXPECT_EQ(ReadBytes("Main.ini"), "[S]\nk=a\nk=TRUE\nPass=SECRET\nk=more\n\n");
}

TEST_F(ConfigCacheTest, UnicodeValuesRoundTrip)
{
	Cache.SetString(u"S", u"Smile", u"a\x263A");
	Cache.Flush(1);
	const std::string Bytes = ReadBytes("Main.ini");
	ASSERT_GE(Bytes.size(), 2u);
	// One character outside the 8-bit range turns the whole file into 2-byte text. Either byte
	// order is accepted, since the mark tells the reader which one it is.
	EXPECT_TRUE((Bytes[0] == '\xFF' && Bytes[1] == '\xFE') || (Bytes[0] == '\xFE' && Bytes[1] == '\xFF'));
	EXPECT_EQ(Cache.GetStr(u"S", u"Smile"), std::u16string(u"a\x263A"));

	// A little-endian file with a byte-order mark reads as 2-byte text.
	const char Little[] = "\xFF\xFE[\0S\0]\0\n\0k\0=\0\x3A\x26";
	// The explicit length is needed because the bytes contain zeros; the -1 drops the literal's
	// terminator. The last two bytes, 3A 26, are 0x263A with the low byte first.
	WriteBytes("Wide.ini", std::string(Little, sizeof(Little) - 1));
	EXPECT_EQ(Cache.GetStr(u"S", u"k", u"Wide"), std::u16string(u"\x263A"));
}

// Dirty is cleared by a successful save alone, so a later Flush tries again once the path is free.
TEST_F(ConfigCacheTest, FailedWriteKeepsTheChange)
{
	// A folder where the file should go makes the save fail.
	ASSERT_EQ(system(("mkdir -p '" + UserPath("Blocked.ini") + "'").c_str()), 0);
	Cache.SetString(u"S", u"k", u"v", u"Blocked");
	FConfigFile* File = Cache.Find(u"Blocked", 0);
	ASSERT_NE(File, nullptr);
	// Flush(0) keeps the file in the cache, which is why File may still be used below.
	Cache.Flush(0);
	EXPECT_EQ(File->Dirty, 1u);
	ASSERT_EQ(rmdir(UserPath("Blocked.ini").c_str()), 0);
	Cache.Flush(0);
	EXPECT_EQ(File->Dirty, 0u);
	EXPECT_EQ(ReadBytes("Blocked.ini"), "[S]\nk=v\n\n");
}

// Reading falls back to the installed file while the user has no copy. Saving creates the user's
// copy and leaves the installed one untouched, and from then on the user's copy wins.
TEST_F(ConfigCacheTest, InstalledFilesAreReadAndUserCopiesWritten)
{
	WriteInstalled("Main.ini", "[S]\nk=installed\n");
	EXPECT_EQ(Cache.GetStr(u"S", u"k"), std::u16string(u"installed"));
	Cache.SetString(u"S", u"k", u"mine");
	Cache.Flush(1);
	EXPECT_EQ(ReadBytes("Main.ini"), "[S]\nk=mine\n\n");
	EXPECT_EQ(Get(Install + "/Main.ini"), "[S]\nk=installed\n");
	EXPECT_EQ(Cache.GetStr(u"S", u"k"), std::u16string(u"mine"));
}

TEST_F(ConfigCacheTest, GetSectionFitsPairsIntoTheBuffer)
{
	WriteBytes("Main.ini", "[S]\nKey=Value\nA=B\n[Empty]\n");
	TCHAR Buffer[64];
	// The filler shows which characters a call wrote.
	for (TCHAR& C : Buffer)
		C = 'x';
	// Each pair ends with a zero and one more zero ends the list. "Key=Value" needs 9 + 2 = 11
	// characters, so with 10 the list is empty, yet the call succeeds because the section exists.
	EXPECT_TRUE(Cache.GetSection(u"S", Buffer, 10));
	EXPECT_EQ(Buffer[0], 0);
	EXPECT_EQ(Buffer[1], 'x');

	// Exactly enough for the first pair. Adding "A=B" would take 15, so it is left out whole, not
	// cut.
	EXPECT_TRUE(Cache.GetSection(u"S", Buffer, 11));
	EXPECT_EQ(std::u16string(Buffer, 11), std::u16string(u"Key=Value\0\0", 11));

	EXPECT_TRUE(Cache.GetSection(u"S", Buffer, 64));
	EXPECT_EQ(std::u16string(Buffer, 15), std::u16string(u"Key=Value\0A=B\0\0", 15));

	// An empty section succeeds with an empty list; a missing one fails.
	EXPECT_TRUE(Cache.GetSection(u"Empty", Buffer, 64));
	EXPECT_EQ(Buffer[0], 0);
	EXPECT_FALSE(Cache.GetSection(u"None", Buffer, 64));
}

TEST_F(ConfigCacheTest, GetSectionPrivate)
{
	// With 0 as the second argument nothing is created, neither a file nor a section.
	EXPECT_EQ(Cache.GetSectionPrivate(u"S", 0, 1, u"Absent"), nullptr);
	EXPECT_EQ(Cache.Num(), 0);

	WriteBytes("Main.ini", "[S]\nk=v\n");
	FConfigSection* Sec = Cache.GetSectionPrivate(u"S", 0, 1);
	ASSERT_NE(Sec, nullptr);
	EXPECT_EQ(Cache.Find(nullptr, 0)->Dirty, 0u);
	EXPECT_EQ(Cache.GetSectionPrivate(u"T", 0, 0), nullptr);

	// With 1 as the second argument the section is created, and the file is dirty afterwards. The
	// caller fills the section through the pointer, so without that mark the next Flush would not
	// save the pair.
	Sec = Cache.GetSectionPrivate(u"T", 1, 1);
	ASSERT_NE(Sec, nullptr);
	Sec->Add(u"x", u"y");
	EXPECT_EQ(Cache.Find(nullptr, 0)->Dirty, 1u);
	Cache.Flush(0);
	EXPECT_EQ(ReadBytes("Main.ini"), "[S]\nk=v\n\n[T]\nx=y\n\n");
}

// EmptySection saves at once, with no Flush needed. A section that isn't there leaves the file's
// bytes alone.
TEST_F(ConfigCacheTest, EmptySection)
{
	WriteBytes("Main.ini", "[A]\nk=1\n[B]\nk=2\n");
	Cache.EmptySection(u"a");
	EXPECT_EQ(ReadBytes("Main.ini"), "[B]\nk=2\n\n");
	Cache.EmptySection(u"Missing");
	EXPECT_EQ(ReadBytes("Main.ini"), "[B]\nk=2\n\n");

	// Removing the last section deletes the file; the cache keeps it empty.
	Cache.EmptySection(u"B", u"System");
	EXPECT_FALSE(UserExists("Main.ini"));
	TArray<FString> Names;
	EXPECT_FALSE(Cache.GetSectionNames(Names));
	EXPECT_EQ(Cache.Num(), 1);

	// The user alias flushes the user ini itself.
	WriteBytes("Person.ini", "[A]\nk=1\n[B]\nk=2\n");
	Cache.EmptySection(u"B", u"User");
	EXPECT_EQ(ReadBytes("Person.ini"), "[A]\nk=1\n\n");
	// The alias must be resolved before the path is built, or a file named after the alias would
	// appear.
	EXPECT_FALSE(UserExists("User.ini"));
	Cache.EmptySection(u"A", u"user");
	EXPECT_FALSE(UserExists("Person.ini"));
}

// Section names come in file order and include sections without pairs, which are also kept when
// the file is written.
TEST_F(ConfigCacheTest, UserAliasInNamesAndFlush)
{
	WriteBytes("Person.ini", "[One]\n[Two]\nk=v\n");
	TArray<FString> Names;
	EXPECT_TRUE(Cache.GetSectionNames(Names, u"User"));
	ASSERT_EQ(Names.Num(), 2);
	EXPECT_EQ(Narrow(*Names(0)), "One");
	EXPECT_EQ(Narrow(*Names(1)), "Two");

	Cache.SetString(u"Two", u"k", u"w", u"User");
	Cache.Flush(1, u"Person");
	EXPECT_EQ(ReadBytes("Person.ini"), "[One]\n\n[Two]\nk=w\n\n");
	// A short name writes the file but does not forget it.
	EXPECT_EQ(Cache.Num(), 1);
	// The full name matches without regard to letter case, and this time the file is forgotten.
	Cache.Flush(1, u"person.INI");
	EXPECT_EQ(Cache.Num(), 0);
}

TEST_F(ConfigCacheTest, DetachAndUnload)
{
	Cache.SetString(u"S", u"k", u"v", u"Kept");
	// Detaching cuts the file off from saving, so the pending change doesn't reach the disk.
	Cache.Detach(u"Kept");
	Cache.Flush(0);
	EXPECT_FALSE(UserExists("Kept.ini"));

	WriteBytes("Person.ini", "[S]\nk=disk\n");
	Cache.SetString(u"S", u"k", u"memory", u"User");
	// Unloading throws the unsaved value away. The next access loads the file again, which gives a
	// clean state and the text on disk.
	Cache.UnloadFile(u"User");
	EXPECT_FALSE(Cache.Find(u"Person.ini", 0)->Dirty);
	EXPECT_EQ(Cache.GetStr(u"S", u"k", u"User"), std::u16string(u"disk"));
}

TEST_F(ConfigCacheTest, ExitAndDestructionWriteDirtyFiles)
{
	Cache.SetString(u"S", u"k", u"1");
	// Exit saves and empties the cache. TearDown still deletes the same object later, so the
	// destructor has to cope with a cache that has already exited.
	Cache.Exit();
	EXPECT_EQ(Cache.Num(), 0);
	EXPECT_EQ(ReadBytes("Main.ini"), "[S]\nk=1\n\n");

	FConfigCache* Other = FConfigCacheIni::Factory();
	Other->Init(u"Other.ini", u"OtherUser.ini", 1);
	Other->SetString(u"S", u"k", u"2", u"User");
	// No Flush or Exit comes first: the destructor, reached through the base class pointer, has to
	// save the change itself.
	delete Other;
	EXPECT_EQ(ReadBytes("OtherUser.ini"), "[S]\nk=2\n\n");
}

TEST_F(ConfigCacheTest, Dump)
{
	WriteBytes("Main.ini", "[S]\n");
	// Loads the file, so that the map has one item to report.
	Cache.Find(nullptr, 0);
	FStringOutputDevice Out;
	Cache.Dump(Out);
	const std::string Text = Narrow(*Out);
	// rfind with position 0 checks that the text starts with this heading.
	EXPECT_EQ(Text.rfind("Files map:", 0), 0u) << Text;
	// The slot count comes from the map itself, so a change to its hashing or first size shows up
	// here.
	EXPECT_NE(Text.find("TMapBase: 1 items, 8 hash slots"), std::string::npos) << Text;
}

TEST_F(ConfigCacheTest, DamagedFilesReadSafely)
{
	// Binary bytes, a huge line, a sparse file beyond the size limit.
	std::string Junk = "[S]\nk=";
	// 37 is odd, so the pattern runs through all 256 byte values, zeros and line ends included.
	// The test asks just that the key is found, not what its value is.
	for (INT i = 0; i < 70000; i++)
		Junk += char((i * 37) & 0xFF);
	WriteBytes("Junk.ini", Junk);
	TCHAR Buffer[256];
	EXPECT_TRUE(Cache.GetString(u"S", u"k", Buffer, 256, u"Junk"));

	// Seven bytes: the mark, two whole characters and half of a third. The reader must cope with
	// an odd length.
	WriteBytes("Odd.ini", std::string("\xFF\xFE[\0S\0]", 7));
	EXPECT_FALSE(Cache.GetString(u"S", u"k", Buffer, 256, u"Odd"));

	const int Fd = open(UserPath("Huge.ini").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
	ASSERT_GE(Fd, 0);
	// Growing the file this way gives it its size without writing 64 MB of data. The reader
	// refuses it, so no section names are returned.
	ASSERT_EQ(ftruncate(Fd, 64ll * 1024 * 1024), 0);
	close(Fd);
	TArray<FString> Names;
	EXPECT_FALSE(Cache.GetSectionNames(Names, u"Huge"));
}
} // namespace
