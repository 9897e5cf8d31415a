// FURL: parsing, text forms, options, ini sections and the archive form.
#include "Engine.h"
#include "EngineTestSupport.h"

#include "IniTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ZrTest::NarrowAscii;
using ZrTest::Wide;
// The options joined with "|", for one-line comparisons.
std::string Options(const FURL& U)
{
	// The bar goes before entries after the first, so two options give "a=2|B". One empty option
	// joins to "", the same text as no options at all, so a test that must tell them apart also
	// checks Op.Num().
	std::string Out;
	for (INT i = 0; i < U.Op.Num(); i++)
		Out += (i ? "|" : "") + NarrowAscii(U.Op(i));
	return Out;
}

// Keeps the lines logged while it lives (with the system object's filter
// open, so that Debug lines pass too).
class FURLCaptureLog : public FOutputDevice
{
public:
	// Both globals are saved in the initializer list, before the body replaces them; saving them
	// later would make the destructor put this object back as GLog. Captures may nest only in
	// strict scope order, since each restores what it found.
	FURLCaptureLog() : Saved(GLog), SavedSysCreated(GSysCreated)
	{
		GLog = this;
		GSysCreated = 1;
	}
	// Restoring in the destructor also covers the early return of a failed ASSERT, which would
	// otherwise leave GLog pointing at a dead object on the stack.
	~FURLCaptureLog()
	{
		GLog = Saved;
		GSysCreated = SavedSysCreated;
	}
	// Text and event are pushed together, so Lines[i] and Events[i] belong to the same call. The
	// text is narrowed into its own string and doesn't depend on V afterwards.
	void Serialize(const TCHAR* V, EName Event) override
	{
		Lines.push_back(NarrowAscii(V));
		Events.push_back(Event);
	}
	std::vector<std::string> Lines;
	std::vector<EName> Events;

private:
	FOutputDevice* Saved;
	UBOOL SavedSysCreated;
};

// Known defaults, as the main ini of the install tree gives them.
class FURLTest : public ::testing::Test
{
protected:
	// The defaults are static members of FURL, shared by the whole process, and the expected
	// values in the tests rest on them. They are set here by hand, so these tests need no ini
	// file.
	void SetUp() override
	{
		FURL::DefaultProtocol = TEXT("korrin");
		FURL::DefaultProtocolDescription = TEXT("Zarnak Korrin Protocol");
		FURL::DefaultName = TEXT("Player");
		FURL::DefaultMap = TEXT("Index.krv");
		FURL::DefaultLocalMap = TEXT("Index.krv");
		FURL::DefaultNetBrowseMap = TEXT("Entry.krv");
		FURL::DefaultHost = TEXT("");
		FURL::DefaultPortal = TEXT("");
		FURL::DefaultMapExt = TEXT("krv");
		FURL::DefaultSaveExt = TEXT("qsa");
		FURL::DefaultPort = 7777;
	}
	void TearDown() override
	{
		// StaticExit empties the texts but leaves the port as it was, so the port is cleared
		// separately. Otherwise 7777 would leak into the next test.
		FURL::StaticExit();
		FURL::DefaultPort = 0;
	}

	// The wide text is held in a named local so that its pointer stays valid while the constructor
	// reads it. Partial and relative travel need a Base; without one the constructor stops with a
	// fatal assertion.
	static FURL Parse(const std::string& Text, ETravelType Type = TRAVEL_Absolute, const FURL* Base = nullptr)
	{
		const std::u16string W = Wide(Text);
		return FURL(Base, W.c_str(), Type);
	}
	// Checks the seven-part state of a URL with nothing taken from a text, apart from bValid,
	// which the caller has to check itself.
	static void ExpectDefaults(const FURL& U)
	{
		EXPECT_EQ(NarrowAscii(U.Protocol), "korrin");
		EXPECT_EQ(NarrowAscii(U.Host), "");
		EXPECT_EQ(U.Port, 7777);
		EXPECT_EQ(NarrowAscii(U.Map), "Index.krv");
		EXPECT_EQ(NarrowAscii(U.Portal), "");
		EXPECT_EQ(U.Op.Num(), 0);
	}
};

/*-----------------------------------------------------------------------------
    Parsing.
-----------------------------------------------------------------------------*/

struct FParseCase
{
	// One row of the parse table: the text, travel type and base that go in, then the expected
	// parts. Texts are narrow here and widened by Parse.
	const char* Text;
	ETravelType Type;
	int BaseKind; // 0 none, 1 a remote base with options, 2 a local base with LOAD/QUIET/Name=Bob, 3 Name=Bob,Team=0
	const char* Protocol;
	const char* Host;
	int Port;
	const char* Map;
	const char* Portal;
	// Expected options in the joined form that Options() gives, in order; "" stands for none or
	// for a single empty one, as in the row "MapA?".
	const char* Options;
	int bValid;
};

// Starts from a default URL, so kinds 2 and 3 keep the default protocol, host, port and map and
// differ from it only in their options. Kind 0 gives the plain defaults, but the table then passes
// no base at all.
FURL MakeBase(int Kind)
{
	FURL B;
	switch (Kind)
	{
	case 1:
		B.Protocol = TEXT("korrin");
		B.Host = TEXT("example.org");
		B.Port = 9000;
		B.Map = TEXT("MapA");
		B.Portal = TEXT("P1");
		// This form of new appends an element to the array and constructs it there. It bypasses
		// AddOption, so no key is replaced and the order is exactly as written.
		new (B.Op) FString(TEXT("Name=Bob"));
		// Of this base's options the rows expect Name=Bob and LOAD=1 to be carried on, but never
		// PUSH.
		new (B.Op) FString(TEXT("PUSH"));
		new (B.Op) FString(TEXT("LOAD=1"));
		break;
	case 2:
		// The bare words LOAD and quiet are dropped on partial travel, whatever their case, while
		// LOAD=1 of kind 1 stays. Only Name=Bob is left in the rows that use this base.
		new (B.Op) FString(TEXT("LOAD"));
		new (B.Op) FString(TEXT("quiet"));
		new (B.Op) FString(TEXT("Name=Bob"));
		break;
	case 3:
		new (B.Op) FString(TEXT("Name=Bob"));
		new (B.Op) FString(TEXT("Team=0"));
		// No row with this base expects the password: absolute travel carries Name and Team on,
		// but not this option.
		new (B.Op) FString(TEXT("Password=x"));
		break;
	default:
		break;
	}
	return B;
}

// Longer than the 1023 characters that the parser takes, so a text ending in it is cut inside the
// option.
const std::string LongOption(2000, 'x');

TEST_F(FURLTest, ParsesTheTableOfTexts)
{
	// clang-format off
	const FParseCase Cases[] = {
	    // An option alone: relative keeps the base, absolute takes the default map.
	    {"?Opt", TRAVEL_Relative, 1, "korrin", "example.org", 9000, "MapA", "P1", "Name=Bob|LOAD=1|Opt", 1},
	    {"?Opt", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "Opt", 1},
	    {"?Opt", TRAVEL_Partial, 1, "korrin", "", 7777, "Index.krv", "", "Name=Bob|LOAD=1|Opt", 1},
	    // Nothing at all names nothing.
	    {"", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"   ", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"#P1", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    // Maps, options and portals.
	    {"MapA?", TRAVEL_Absolute, 0, "korrin", "", 7777, "MapA", "", "", 1},
	    {"   MapA", TRAVEL_Absolute, 0, "korrin", "", 7777, "MapA", "", "", 1},
	    {"MapA#P1#P2", TRAVEL_Absolute, 0, "korrin", "", 7777, "MapA", "P2", "", 1},
	    {"MapA?A=1?a=2?B", TRAVEL_Absolute, 0, "korrin", "", 7777, "MapA", "", "a=2|B", 1},
	    {"MapA/P1/", TRAVEL_Absolute, 0, "korrin", "", 7777, "MapA", "P1", "", 1},
	    {"MapA/P1/x", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"Map A", TRAVEL_Absolute, 0, "korrin", "", 7777, "Map A", "", "", 1},
	    {"MapA?Name=A B", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"MapA#P 1", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"MapB", TRAVEL_Relative, 1, "korrin", "example.org", 9000, "MapB", "P1", "Name=Bob|LOAD=1", 1},
	    // A drive letter makes a plain file name (and drops a portal).
	    {"C:\\Maps\\MapA", TRAVEL_Absolute, 0, "korrin", "", 7777, "C:\\Maps\\MapA", "", "", 1},
	    {"C:\\MapA#P1", TRAVEL_Absolute, 0, "korrin", "", 7777, "C:\\MapA", "", "", 1},
	    // Hosts and ports.
	    {"1.2.3.4:7778", TRAVEL_Absolute, 0, "korrin", "1.2.3.4", 7778, "Index.krv", "", "", 1},
	    {"1.2.3.4:7778/MapA#P1", TRAVEL_Absolute, 0, "korrin", "1.2.3.4", 7778, "MapA", "P1", "", 1},
	    {"1.2.3.4:x", TRAVEL_Absolute, 0, "korrin", "1.2.3.4", 0, "Index.krv", "", "", 1},
	    {"1.2.3.4", TRAVEL_Absolute, 0, "korrin", "1.2.3.4", 7777, "Index.krv", "", "", 1},
	    {"a b.org", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"korrin://1.2.3.4:7778/MapA", TRAVEL_Absolute, 0, "korrin", "1.2.3.4", 7778, "MapA", "", "", 1},
	    {"http://example.org/MapA/x/y", TRAVEL_Absolute, 0, "http", "example.org", 7777, "MapA/x/y", "", "", 1},
	    // Map and saved-game file names are not hosts; a letter after the extension makes a host.
	    {"MapA.krv", TRAVEL_Absolute, 0, "korrin", "", 7777, "MapA.krv", "", "", 1},
	    {"MapA.KRV?Game=X", TRAVEL_Absolute, 0, "korrin", "", 7777, "MapA.KRV", "", "Game=X", 1},
	    {"Save1.qsa", TRAVEL_Absolute, 0, "korrin", "", 7777, "Save1.qsa", "", "", 1},
	    {"MapA.krvx", TRAVEL_Absolute, 0, "korrin", "MapA.krvx", 7777, "Index.krv", "", "", 1},
	    {"MapA.krv1", TRAVEL_Absolute, 0, "korrin", "MapA.krv1", 7777, "Index.krv", "", "", 1},
	    {".krv", TRAVEL_Absolute, 0, "korrin", "", 7777, ".krv", "", "", 1},
	    // The host marker.
	    {"//localhost/MapA", TRAVEL_Absolute, 0, "korrin", "", 7777, "localhost", "MapA", "", 1},
	    {"/MapA", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"file:MapA", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"FILE://x.org/MapA", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    // Carried options.
	    {"MapB", TRAVEL_Partial, 2, "korrin", "", 7777, "MapB", "", "Name=Bob", 1},
	    {"MapB?name=Ann", TRAVEL_Partial, 2, "korrin", "", 7777, "MapB", "", "name=Ann", 1},
	    {"MapB?Team=1", TRAVEL_Absolute, 3, "korrin", "", 7777, "MapB", "", "Team=1|Name=Bob", 1},
	    {"MapB?NameTag=X", TRAVEL_Absolute, 3, "korrin", "", 7777, "MapB", "", "NameTag=X|Team=0", 1},
	    {"MapB?Name", TRAVEL_Absolute, 3, "korrin", "", 7777, "MapB", "", "Name|Name=Bob|Team=0", 1},
	    {"http://x.org/MapB", TRAVEL_Absolute, 3, "http", "x.org", 7777, "MapB", "", "", 1},
	    // Control characters never reach options or portals.
	    {"MapA?Name=A\tB", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"MapA?Name=A\nB", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"MapA#P\x01", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	    {"MapA/P\x7f", TRAVEL_Absolute, 0, "korrin", "", 7777, "Index.krv", "", "", 0},
	};
	// clang-format on
	for (const FParseCase& C : Cases)
	{
		// Names the row in every failure reported during this pass, including those raised inside
		// ExpectDefaults, whose own line numbers don't tell which row failed.
		SCOPED_TRACE(std::string("text '") + C.Text + "' type " + std::to_string(int(C.Type)));
		const FURL Base = MakeBase(C.BaseKind);
		// A null base is passed for kind 0, as absolute travel allows. A partial or relative row
		// must therefore have a kind other than 0, or the constructor would end the test process.
		const FURL U = Parse(C.Text, C.Type, C.BaseKind ? &Base : nullptr);
		EXPECT_EQ(U.bValid, C.bValid);
		EXPECT_EQ(NarrowAscii(U.Protocol), C.Protocol);
		EXPECT_EQ(NarrowAscii(U.Host), C.Host);
		EXPECT_EQ(U.Port, C.Port);
		EXPECT_EQ(NarrowAscii(U.Map), C.Map);
		EXPECT_EQ(NarrowAscii(U.Portal), C.Portal);
		EXPECT_EQ(Options(U), C.Options);
		// A refused text must leave nothing half parsed. "MapA?Name=A B" begins with a usable map,
		// yet the blank in the option makes the whole URL fall back to Index.krv with no options.
		if (!U.bValid)
			ExpectDefaults(U);
	}
}

// The question mark alone creates an option of length 0, and printing writes it back as a trailing
// "?", so the text survives a round trip.
TEST_F(FURLTest, AnEmptyOptionIsKeptAndPrinted)
{
	const FURL U = Parse("MapA?");
	// The count is checked because the joined form would be empty with or without the option; it
	// also guards the index on the next line.
	ASSERT_EQ(U.Op.Num(), 1);
	EXPECT_EQ(U.Op(0).Len(), 0);
	EXPECT_EQ(NarrowAscii(U.String()), "MapA?");
}

TEST_F(FURLTest, OnlyTheFirst1023CharactersArePartOfTheText)
{
	const FURL U = Parse("MapA?" + LongOption);
	ASSERT_EQ(U.Op.Num(), 1);
	// "MapA?" takes 5 of the 1023 characters, which leaves 1018 for the option.
	EXPECT_EQ(U.Op(0).Len(), 1023 - 5);
	// A blank beyond the cut is never seen.
	EXPECT_TRUE(Parse("MapA?" + LongOption + " x").bValid);
}

// One line only is expected from a base with three options: Team=0 gives way to the Team=1 of the
// text, the password isn't carried, and Name=Bob is the one added and logged.
TEST_F(FURLTest, IdentityOptionsCarriedByAbsoluteTravelAreLogged)
{
	// The base is made before the capture starts, so that the line count covers the parse alone.
	const FURL Base = MakeBase(3);
	FURLCaptureLog Log;
	const FURL U = Parse("MapB?Team=1", TRAVEL_Absolute, &Base);
	ASSERT_EQ(Log.Lines.size(), 1u);
	EXPECT_EQ(Log.Lines[0], "URL: Adding default option Name=Bob");
	EXPECT_EQ(Log.Events[0], NAME_Log);
}

// EXPECT_DEATH runs its statement in a child process and matches the text against what that
// prints, so this process and its defaults are untouched. The texts name the argument that the
// assertion is about.
TEST_F(FURLTest, MissingTextOrBaseIsAFatalAssertion)
{
	EXPECT_DEATH((void)FURL(nullptr, nullptr, TRAVEL_Absolute), "TextURL");
	EXPECT_DEATH((void)FURL(nullptr, TEXT("MapA"), TRAVEL_Partial), "Base");
	EXPECT_DEATH((void)FURL(nullptr, TEXT("MapA"), TRAVEL_Relative), "Base");
}

// The constructor with a file name doesn't parse: the blank, the colon and "?z" all stay in the
// map, and no option is split off.
TEST_F(FURLTest, DefaultConstructorTakesTheFileNameUnchanged)
{
	const FURL Named(TEXT("C:/x y.krv?z"));
	EXPECT_EQ(NarrowAscii(Named.Map), "C:/x y.krv?z");
	EXPECT_EQ(NarrowAscii(Named.Protocol), "korrin");
	EXPECT_EQ(Named.Port, 7777);
	EXPECT_EQ(Named.bValid, 1);
	EXPECT_EQ(NarrowAscii(FURL().Map), "Index.krv");
	EXPECT_TRUE(FURL().IsLocalInternal());
	FURL Remote;
	// IsInternal looks at the protocol only, ignoring case; IsLocalInternal also wants an empty
	// host. Hence a host alone turns the second one false and not the first.
	Remote.Host = TEXT("h");
	EXPECT_TRUE(Remote.IsInternal());
	EXPECT_FALSE(Remote.IsLocalInternal());
	Remote.Protocol = TEXT("KORRIN");
	EXPECT_TRUE(Remote.IsInternal());
	Remote.Protocol = TEXT("http");
	EXPECT_FALSE(Remote.IsInternal());
}

/*-----------------------------------------------------------------------------
    Text forms.
-----------------------------------------------------------------------------*/

TEST_F(FURLTest, PrintsTheTextForm)
{
	// The fields are filled in directly instead of by parsing, so that combinations such as an
	// upper-case protocol or an empty map can be printed.
	struct FCase
	{
		const char* Protocol;
		const char* Host;
		int Port;
		const char* Map;
		const char* Portal;
		int bFull;
		const char* Expected;
	};
	const FCase Cases[] = {
	    {"korrin", "", 7777, "MapA", "", 0, "MapA"},
	    {"korrin", "", 7777, "MapA", "", 1, "korrin:MapA"},
	    {"KORRIN", "", 7777, "MapA", "P1", 0, "MapA#P1"},
	    {"korrin", "", 7778, "MapA", "", 0, ":7778/MapA"},
	    {"korrin", "1.2.3.4", 7777, "MapA", "", 0, "1.2.3.4/MapA"},
	    {"korrin", "1.2.3.4", 7778, "", "", 1, "korrin://1.2.3.4:7778/"},
	    {"http", "", 7777, "MapA", "", 0, "http:MapA"},
	    {"http", "x.org", 80, "a/b", "", 0, "http://x.org:80/a/b"},
	};
	for (const FCase& C : Cases)
	{
		FURL U;
		// The temporary wide string lives until the end of the statement, so its pointer may be
		// used for this assignment only.
		U.Protocol = Wide(C.Protocol).c_str();
		U.Host = Wide(C.Host).c_str();
		U.Port = C.Port;
		U.Map = Wide(C.Map).c_str();
		U.Portal = Wide(C.Portal).c_str();
		EXPECT_EQ(NarrowAscii(U.String(C.bFull)), C.Expected);
	}
}

// Masking goes by the whole key, ignoring case: Passwords and XPassword keep their values. A
// masked option prints its key in upper case and a fixed XXXXX, which gives away neither the value
// nor its length.
TEST_F(FURLTest, MasksPasswordsOnRequest)
{
	const FURL U = Parse("MapA?password=abc?AdminPassword=def?Name=Bob?Passwords=1?XPassword=2#P1");
	ASSERT_TRUE(U.bValid);
	EXPECT_EQ(NarrowAscii(U.String(0, 1)),
	          "MapA?PASSWORD=XXXXX?ADMINPASSWORD=XXXXX?Name=Bob?Passwords=1?XPassword=2#P1");
	EXPECT_EQ(NarrowAscii(U.String(0, 0)), "MapA?password=abc?AdminPassword=def?Name=Bob?Passwords=1?XPassword=2#P1");
}

// The returned text holds the real passwords, since it is used as option text; only the logged
// lines are masked. With the argument 1, Name=, Team=, Class= and character= are left out, while
// the bare word Name stays because it has no value.
TEST_F(FURLTest, OptionStringLogsEachOptionWithPasswordsMasked)
{
	const FURL U = Parse("MapA?Name=Bob?PASSWORD=secret?Team=1?Name?Class=X?character=Y?Color=2?adminpassword=top");
	ASSERT_TRUE(U.bValid);
	{
		// The inner scope ends this capture before the second one begins, so each counts only its
		// own lines.
		FURLCaptureLog Log;
		EXPECT_EQ(NarrowAscii(U.OptionString()),
		          "?Name=Bob?PASSWORD=secret?Team=1?Name?Class=X?character=Y?Color=2?adminpassword=top");
		ASSERT_EQ(Log.Lines.size(), 8u);
		EXPECT_EQ(Log.Lines[0], "Option(0): Name=Bob");
		EXPECT_EQ(Log.Lines[1], "Option(1): PASSWORD=XXXXX");
		EXPECT_EQ(Log.Lines[7], "Option(7): ADMINPASSWORD=XXXXX");
		for (size_t i = 0; i < Log.Lines.size(); i++)
		{
			EXPECT_EQ(Log.Events[i], NAME_Debug);
			EXPECT_EQ(Log.Lines[i].find("secret"), std::string::npos);
			EXPECT_EQ(Log.Lines[i].find("top"), std::string::npos);
		}
	}
	{
		FURLCaptureLog Log;
		EXPECT_EQ(NarrowAscii(U.OptionString(1)), "?PASSWORD=secret?Name?Color=2?adminpassword=top");
		ASSERT_EQ(Log.Lines.size(), 4u);
		EXPECT_EQ(Log.Lines[0], "Option(1): PASSWORD=XXXXX");
		// The number is the option's place in Op, not a count of the lines: the four that are kept
		// are 1, 3, 6 and 7.
		EXPECT_EQ(Log.Lines[1], "Option(3): Name");
	}
}

/*-----------------------------------------------------------------------------
    Options.
-----------------------------------------------------------------------------*/

TEST_F(FURLTest, AddOptionReplacesTheSameKeyInPlace)
{
	// A bare word and a key with a value never replace each other. "push" replaces Push, but
	// "Push=1" is appended beside it, and "PUSH=2" then replaces that one. An empty option matches
	// only an empty one, so adding "" twice leaves one.
	struct FCase
	{
		const char* Add;
		const char* Expected;
	};
	// Each row adds to the options the rows before it left.
	const FCase Cases[] = {
	    {"Name=Bob", "PushX|Name=Bob|Team=1|Push"},
	    {"push", "PushX|Name=Bob|Team=1|push"},
	    {"Push=1", "PushX|Name=Bob|Team=1|push|Push=1"},
	    {"PUSH=2", "PushX|Name=Bob|Team=1|push|PUSH=2"},
	    {"Team", "PushX|Name=Bob|Team=1|push|PUSH=2|Team"},
	    {"", "PushX|Name=Bob|Team=1|push|PUSH=2|Team|"},
	    {"", "PushX|Name=Bob|Team=1|push|PUSH=2|Team|"},
	    {"=x", "PushX|Name=Bob|Team=1|push|PUSH=2|Team||=x"},
	};
	// The start options go in without AddOption. PushX stands first to show that a key which
	// merely begins with the same letters is passed over.
	FURL U;
	for (const char* Start : {"PushX", "name=Joe", "Team=1", "Push"})
		new (U.Op) FString(Wide(Start).c_str());
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Add);
		U.AddOption(Wide(C.Add).c_str());
		EXPECT_EQ(Options(U), C.Expected);
	}
}

// GetOption matches the start of an option and returns what follows, so the "=" belongs in the
// key: "Name=" passes NameX=1 and finds Bob, while "name" stops at NameX=1 and returns "X=1".
// HasOption compares the whole option, so "Name" isn't found although Name=Bob is there.
TEST_F(FURLTest, LooksOptionsUp)
{
	FURL U = Parse("MapA?NameX=1?Name=Bob?LOAD");
	EXPECT_EQ(NarrowAscii(U.GetOption(TEXT("Name="), TEXT("none"))), "Bob");
	EXPECT_EQ(NarrowAscii(U.GetOption(TEXT("name"), TEXT("none"))), "X=1");
	EXPECT_EQ(NarrowAscii(U.GetOption(TEXT("Team="), TEXT("none"))), "none");
	// A null default is allowed and comes back as an empty text.
	EXPECT_EQ(NarrowAscii(U.GetOption(TEXT("Team="), nullptr)), "");
	EXPECT_TRUE(U.HasOption(TEXT("load")));
	EXPECT_FALSE(U.HasOption(TEXT("LOA")));
	EXPECT_FALSE(U.HasOption(TEXT("Name")));
	// The value is a copy: it outlives the option.
	const FString Value = U.GetOption(TEXT("Name="), TEXT(""));
	U.Op.Empty();
	U.AddOption(TEXT("Name=Somebody else entirely"));
	EXPECT_EQ(NarrowAscii(Value), "Bob");
}

// Each unequal case changes one thing from A: the order of the options, the port, the host, the
// map, or the number of options.
TEST_F(FURLTest, EqualityIgnoresPortalAndCaseButNotOrder)
{
	const FURL A = Parse("1.2.3.4:7778/MapA?A=1?B=2#P1");
	EXPECT_TRUE(A == Parse("1.2.3.4:7778/mapa?a=1?b=2#P2"));
	EXPECT_FALSE(A == Parse("1.2.3.4:7778/MapA?B=2?A=1#P1"));
	EXPECT_FALSE(A == Parse("1.2.3.4:7779/MapA?A=1?B=2#P1"));
	EXPECT_FALSE(A == Parse("1.2.3.5:7778/MapA?A=1?B=2#P1"));
	EXPECT_FALSE(A == Parse("1.2.3.4:7778/MapB?A=1?B=2#P1"));
	EXPECT_FALSE(A == Parse("1.2.3.4:7778/MapA?A=1#P1"));
	// Validity takes no part in the comparison, so two equal URLs may still differ in whether they
	// can be used.
	FURL Invalid = A;
	Invalid.bValid = 0;
	EXPECT_TRUE(A == Invalid);
}

/*-----------------------------------------------------------------------------
    The archive form.
-----------------------------------------------------------------------------*/

TEST_F(FURLTest, ArchiveFormRoundTrips)
{
	// Protocol, host and port differ from the defaults, so a field that the reader skipped would
	// show up as a default value.
	FURL Out = Parse("http://x.org:81/MapA?Name=Bob?LOAD#P1");
	Out.bValid = 0; // stored as it is
	FBufferArchive Writer;
	Writer << Out;
	ASSERT_FALSE(Writer.IsError());

	FBufferReader Reader(Writer.GetBytes());
	// The target starts with another map and an option of its own: loading has to replace the
	// options, not append to them.
	FURL In(TEXT("Other"));
	In.AddOption(TEXT("Stale"));
	Reader << In;
	EXPECT_FALSE(Reader.IsError());
	// Reaching the end exactly shows that the reader takes as many bytes as the writer wrote; a
	// URL followed by other data would otherwise shift what comes after it.
	EXPECT_EQ(Reader.Tell(), Reader.TotalSize());
	EXPECT_EQ(NarrowAscii(In.Protocol), "http");
	EXPECT_EQ(NarrowAscii(In.Host), "x.org");
	EXPECT_EQ(In.Port, 81);
	EXPECT_EQ(NarrowAscii(In.Map), "MapA");
	EXPECT_EQ(NarrowAscii(In.Portal), "P1");
	EXPECT_EQ(Options(In), "Name=Bob|LOAD");
	EXPECT_EQ(In.bValid, 0);

	// The fields in their order: protocol, host, map, portal, options, port, validity.
	FBufferArchive Manual;
	// The same bytes are built by hand, because a round trip alone would still pass if reader and
	// writer changed their order together.
	FString Strings[] = {TEXT("http"), TEXT("x.org"), TEXT("MapA"), TEXT("P1")};
	for (FString& S : Strings)
		Manual << S;
	TArray<FString> Ops;
	new (Ops) FString(TEXT("Name=Bob"));
	new (Ops) FString(TEXT("LOAD"));
	INT Port = 81, Valid = 0;
	Manual << Ops << Port << Valid;
	// The sizes must agree before the bytes are compared, or the comparison could run past the
	// shorter buffer.
	ASSERT_EQ(Manual.Num(), Writer.Num());
	EXPECT_EQ(appMemcmp(Manual.GetData(), Writer.GetData(), Manual.Num()), 0);
}

// Cuts at each length from 0 up to one byte short of the whole. Validity is the last field, so
// even the longest cut breaks into it, and no shorter form passes for a complete one.
TEST_F(FURLTest, ACutArchiveSetsTheErrorFlag)
{
	FBufferArchive Writer;
	FURL Out = Parse("MapA?Name=Bob#P1");
	Writer << Out;
	for (INT Cut = 0; Cut < Writer.Num(); Cut++)
	{
		FBufferReader Reader(Writer.GetData(), Cut);
		FURL In;
		Reader << In;
		EXPECT_TRUE(Reader.IsError()) << "cut at " << Cut;
	}
}

/*-----------------------------------------------------------------------------
    Ini sections, under a temporary home.
-----------------------------------------------------------------------------*/

class FURLConfigTest : public FIniTempHomeTest
{
protected:
	// The order matters: the base makes the temporary home, the ini names and files are put in
	// place, Init reads them, GConfig is pointed at the cache, and only then does StaticInit read
	// the defaults through it.
	void SetUp() override
	{
		FIniTempHomeTest::SetUp();
		SavedConfig = GConfig;
		appStrcpy(SavedUserIni, GUserIni);
		appStrcpy(GUserIni, TEXT("User.ini"));
		appStrcpy(SavedIni, GIni);
		appStrcpy(GIni, TEXT("Korrin.ini"));
		// The two defaults files lack some keys on purpose: Name has a default but Team has none,
		// GoalScore has one but TimeLimit has none. The RemoveOption tests use both kinds.
		WriteInstalled("DefUser.ini", "[DefaultPlayer]\nName=Player\n");
		WriteInstalled("Default.ini", "[URL]\nMap=Index.krv\n[Engine.GameInfo]\nGoalScore=25\n");
		// LocalMap differs from Map here, so a default loaded from the wrong key is noticed.
		WriteBytes("Korrin.ini", "[URL]\nProtocol=korrin\nProtocolDescription=Zarnak Korrin Protocol\nName=Player\n"
		                         "Map=Index.krv\nLocalMap=Local.krv\nNetBrowseMap=Entry.krv\nHost=\nPortal=\n"
		                         "MapExt=krv\nSaveExt=qsa\nPort=7777\n"
		                         "[Engine.GameInfo]\nGoalScore=10\nTimeLimit=20\n");
		// Team stands twice: loading must end with the later value, and removing must take out
		// both lines.
		WriteBytes("User.ini", "[DefaultPlayer]\nName=Bob\nTeam=3\nTeam=4\nClass=Pkg.Hero\n[Other]\nA=1\n");
		Cache = new FConfigCacheIni();
		Cache->Init(TEXT("Korrin.ini"), TEXT("User.ini"), 0);
		GConfig = Cache;
		FURL::StaticInit();
	}
	void TearDown() override
	{
		FURL::StaticExit();
		FURL::DefaultPort = 0;
		// The global goes back to its old value before the cache is deleted, so it never points at
		// a freed object.
		GConfig = SavedConfig;
		appStrcpy(GUserIni, SavedUserIni);
		appStrcpy(GIni, SavedIni);
		delete Cache;
		FIniTempHomeTest::TearDown();
	}

	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	TCHAR SavedUserIni[INI_NAME_CHARS];
	TCHAR SavedIni[INI_NAME_CHARS];
};

// StaticExit is followed by a second StaticInit, which shows that the defaults can be loaded again
// after being emptied.
TEST_F(FURLConfigTest, StaticInitLoadsTheElevenDefaults)
{
	EXPECT_EQ(NarrowAscii(FURL::DefaultProtocol), "korrin");
	EXPECT_EQ(NarrowAscii(FURL::DefaultProtocolDescription), "Zarnak Korrin Protocol");
	EXPECT_EQ(NarrowAscii(FURL::DefaultName), "Player");
	EXPECT_EQ(NarrowAscii(FURL::DefaultMap), "Index.krv");
	EXPECT_EQ(NarrowAscii(FURL::DefaultLocalMap), "Local.krv");
	EXPECT_EQ(NarrowAscii(FURL::DefaultNetBrowseMap), "Entry.krv");
	EXPECT_EQ(NarrowAscii(FURL::DefaultHost), "");
	EXPECT_EQ(NarrowAscii(FURL::DefaultPortal), "");
	EXPECT_EQ(NarrowAscii(FURL::DefaultMapExt), "krv");
	EXPECT_EQ(NarrowAscii(FURL::DefaultSaveExt), "qsa");
	EXPECT_EQ(FURL::DefaultPort, 7777);

	FURL::StaticExit();
	EXPECT_EQ(FURL::DefaultProtocol.Len(), 0);
	EXPECT_EQ(FURL::DefaultSaveExt.Len(), 0);
	EXPECT_EQ(FURL::DefaultPort, 7777);

	// Missing keys give empty texts and port 0.
	GConfig->EmptySection(TEXT("URL"), TEXT("System"));
	// The port was still 7777 after StaticExit, so the 0 that follows is written by this call and
	// not left over.
	FURL::StaticInit();
	EXPECT_EQ(FURL::DefaultMap.Len(), 0);
	EXPECT_EQ(FURL::DefaultPort, 0);
}

// Reads the ini from the system directory of the source tree, not the one that SetUp wrote, and
// parses it without GConfig.
TEST_F(FURLConfigTest, TheInstalledMainIniHoldsTheElevenKeys)
{
	const std::string Text = Get(std::string(ZR_SYSTEM_DIR) + "/Default.ini");
	FConfigFile File;
	const std::u16string W = Wide(Text);
	File.ReadText(W.c_str(), INT(W.size()));
	FConfigSection* Sec = File.FindSection(TEXT("URL"));
	ASSERT_NE(Sec, nullptr);
	for (const TCHAR* Key : {TEXT("Protocol"), TEXT("ProtocolDescription"), TEXT("Name"), TEXT("Map"),
	                         TEXT("LocalMap"), TEXT("NetBrowseMap"), TEXT("Host"), TEXT("Portal"), TEXT("MapExt"),
	                         TEXT("SaveExt"), TEXT("Port")})
		EXPECT_NE(Sec->FindValue(Key), nullptr) << NarrowAscii(Key);
	// With the eleven keys found above, a count of 11 leaves no room for further entries in the
	// section.
	EXPECT_EQ(Sec->Num(), 11);
	EXPECT_EQ(NarrowAscii(*Sec->FindValue(TEXT("MapExt"))), "krv");
	EXPECT_EQ(NarrowAscii(*Sec->FindValue(TEXT("SaveExt"))), "qsa");
	EXPECT_EQ(NarrowAscii(*Sec->FindValue(TEXT("Port"))), "7777");
}

// Section lines go in as if by AddOption. Team=3 and then Team=4 replace Team=1 in its place, so
// Team=4 comes first, and Name and Class are appended. A missing section adds nothing. Without a
// file argument the user ini is read; "System" selects the main ini, hence GoalScore=10 and not
// the 25 of Default.ini.
TEST_F(FURLConfigTest, LoadURLConfigAddsTheSectionsLines)
{
	FURL U = FURL(nullptr, TEXT("MapA?Team=1?LOAD"), TRAVEL_Absolute);
	U.LoadURLConfig(TEXT("DefaultPlayer"));
	EXPECT_EQ(Options(U), "Team=4|LOAD|Name=Bob|Class=Pkg.Hero");
	U.LoadURLConfig(TEXT("Missing"));
	U.LoadURLConfig(TEXT("Engine.GameInfo"), TEXT("System"));
	EXPECT_EQ(Options(U), "Team=4|LOAD|Name=Bob|Class=Pkg.Hero|GoalScore=10|TimeLimit=20");
}

// RemoveOption works on two places at once, the URL's options and the ini section, and the changed
// ini is on disk when it returns: no flush is called here before the file is read.
TEST_F(FURLConfigTest, RemoveOptionFallsBackToTheDefaultsFiles)
{
	FURL U = FURL(nullptr, TEXT("MapA?Name=Bob?Team=3?TeamColor=2?Class=X"), TRAVEL_Absolute);
	// Key with a default in "DefUser.ini": set from it and written to disk.
	U.RemoveOption(TEXT("name"));
	EXPECT_EQ(Options(U), "Team=3|TeamColor=2|Class=X");
	EXPECT_NE(ReadBytes("User.ini").find("Name=Player\n"), std::string::npos) << ReadBytes("User.ini");
	EXPECT_EQ(ReadBytes("User.ini").find("Name=Bob"), std::string::npos);
	// Key without a default: every line of it goes; "Team" also matches "TeamColor=".
	U.RemoveOption(TEXT("Team"));
	EXPECT_EQ(Options(U), "Class=X");
	EXPECT_EQ(ReadBytes("User.ini").find("Team="), std::string::npos) << ReadBytes("User.ini");
	EXPECT_NE(ReadBytes("User.ini").find("Class=Pkg.Hero"), std::string::npos);
	// No key: nothing happens.
	U.RemoveOption(nullptr);
	EXPECT_EQ(Options(U), "Class=X");
}

// GoalScore goes from 10 back to the 25 of Default.ini, while TimeLimit, which has no default
// there, loses its line.
TEST_F(FURLConfigTest, RemoveOptionOfTheMainIniReadsDefaultIni)
{
	FURL U;
	U.AddOption(TEXT("GoalScore=99"));
	U.AddOption(TEXT("TimeLimit=5"));
	U.RemoveOption(TEXT("GoalScore"), TEXT("Engine.GameInfo"), TEXT("System"));
	U.RemoveOption(TEXT("TimeLimit"), TEXT("Engine.GameInfo"), TEXT("System"));
	EXPECT_EQ(U.Op.Num(), 0);
	const std::string Main = ReadBytes("Korrin.ini");
	EXPECT_NE(Main.find("GoalScore=25\n"), std::string::npos) << Main;
	EXPECT_EQ(Main.find("TimeLimit"), std::string::npos) << Main;
}

// The option leaves the URL even when the ini has no such section. The ini side then does nothing:
// it neither creates Fresh.ini nor touches the user ini.
TEST_F(FURLConfigTest, RemoveOptionLeavesAMissingSectionAlone)
{
	FURL U;
	U.AddOption(TEXT("Name=Bob"));
	U.RemoveOption(TEXT("Name"), TEXT("NoSuchSection"));
	EXPECT_EQ(U.Op.Num(), 0);
	U.AddOption(TEXT("Name=Bob"));
	U.RemoveOption(TEXT("Name"), TEXT("DefaultPlayer"), TEXT("Fresh.ini"));
	EXPECT_EQ(U.Op.Num(), 0);
	EXPECT_FALSE(UserExists("Fresh.ini"));
	EXPECT_NE(ReadBytes("User.ini").find("Name=Bob"), std::string::npos);
}

// Options without "=" such as LOAD are not written, and the value begins after the first "=", so
// "Skin=a=b" stores "a=b". An option holding a line break is dropped whole, because its second
// half would become a key of its own in the file.
TEST_F(FURLConfigTest, SaveURLConfigWritesOptionsWithValues)
{
	FURL U = FURL(nullptr, TEXT("MapA?Name=Ann?LOAD?Team=2?Skin=a=b"), TRAVEL_Absolute);
	// A value of 3000 characters shows that it isn't cut to some fixed buffer on the way to the
	// ini.
	const std::string Long(3000, 'v');
	U.AddOption(Wide("Long=" + Long).c_str());
	U.AddOption(TEXT("Bad=a\nInjected=1"));
	U.SaveURLConfig(TEXT("DefaultPlayer"));
	// Nothing reaches the disk until the file is flushed.
	EXPECT_NE(ReadBytes("User.ini").find("Name=Bob"), std::string::npos);
	EXPECT_EQ(NarrowAscii(GConfig->GetStr(TEXT("DefaultPlayer"), TEXT("Name"), TEXT("User"))), "Ann");
	EXPECT_EQ(NarrowAscii(GConfig->GetStr(TEXT("DefaultPlayer"), TEXT("Team"), TEXT("User"))), "2");
	EXPECT_EQ(NarrowAscii(GConfig->GetStr(TEXT("DefaultPlayer"), TEXT("Skin"), TEXT("User"))), "a=b");
	EXPECT_EQ(NarrowAscii(GConfig->GetStr(TEXT("DefaultPlayer"), TEXT("LOAD"), TEXT("User"))), "");
	FString Value;
	GConfig->GetString(TEXT("DefaultPlayer"), TEXT("Long"), Value, TEXT("User"));
	EXPECT_EQ(Value.Len(), 3000);
	GConfig->Flush(0, TEXT("User"));
	const std::string Saved = ReadBytes("User.ini");
	EXPECT_NE(Saved.find("Name=Ann\n"), std::string::npos) << Saved;
	EXPECT_EQ(Saved.find("Injected"), std::string::npos) << Saved;
	EXPECT_EQ(Saved.find("Bad="), std::string::npos) << Saved;

	// With a key only that option is written.
	FURL Only = FURL(nullptr, TEXT("MapA?Name=Cid?Team=9"), TRAVEL_Absolute);
	// The key is matched ignoring case. Name keeps the Ann of the earlier save, although this URL
	// says Cid.
	Only.SaveURLConfig(TEXT("DefaultPlayer"), TEXT("team"));
	EXPECT_EQ(NarrowAscii(GConfig->GetStr(TEXT("DefaultPlayer"), TEXT("Name"), TEXT("User"))), "Ann");
	EXPECT_EQ(NarrowAscii(GConfig->GetStr(TEXT("DefaultPlayer"), TEXT("Team"), TEXT("User"))), "9");
}
} // namespace

// The actors' UpdateURL and GetUrlOption on the game engine's last URL.
TEST_F(FURLConfigTest, UpdateURLAndGetUrlOption)
{
	// The object system and the engine classes have to be ready before an engine object can be
	// constructed.
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->LastURL = FURL(nullptr, TEXT("MapA?Name=Ann?Team=1?TeamColor=3?Listen"), TRAVEL_Absolute);
	const std::string IniBefore = ReadBytes("User.ini");
	// Set without saving: read back, the user ini untouched.
	appUpdateURL(Engine, TEXT("Name"), TEXT("Bob"), 0);
	EXPECT_EQ(NarrowAscii(*appGetUrlOption(Engine, TEXT("Name"))), "Bob");
	// Flushing first makes the comparison meaningful: a change waiting in the cache would reach
	// the file here.
	GConfig->Flush(0);
	EXPECT_EQ(ReadBytes("User.ini"), IniBefore);
	// Saved over Name=Ann in another case: the key is replaced in place and
	// written to [DefaultPlayer].
	appUpdateURL(Engine, TEXT("name"), TEXT("Cleo"), 1);
	EXPECT_EQ(Options(Engine->LastURL), "name=Cleo|Team=1|TeamColor=3|Listen");
	GConfig->Flush(0);
	// The first letter is left out because the key may be stored as Name or as name.
	EXPECT_NE(ReadBytes("User.ini").find("ame=Cleo"), std::string::npos) << ReadBytes("User.ini");
	// Emptied: Team goes, TeamColor (which begins with it) too, and the
	// ini's Team resets from DefUser.ini, which has none.
	appUpdateURL(Engine, TEXT("Team"), TEXT(""), 0);
	// An empty value removes the option instead of storing "Team=". The ini changes too, even with
	// the save flag at 0 and with no flush, since the file read next has already lost its Team
	// lines.
	EXPECT_EQ(Options(Engine->LastURL), "name=Cleo|Listen");
	EXPECT_EQ(ReadBytes("User.ini").find("Team="), std::string::npos) << ReadBytes("User.ini");
	// The prefix sought is "Na=", and a bare word has no value.
	EXPECT_EQ(NarrowAscii(*appGetUrlOption(Engine, TEXT("Na"))), "");
	EXPECT_EQ(NarrowAscii(*appGetUrlOption(Engine, TEXT("Listen"))), "");
	EXPECT_EQ(NarrowAscii(*appGetUrlOption(Engine, TEXT("Missing"))), "");
	// Names that would match every option or make another key are refused,
	// and so are values that would start another option.
	for (const TCHAR* Bad : {TEXT(""), TEXT("A=B"), TEXT("A?B"), TEXT("A\nB")})
	{
		// Each refused name is tried both with an empty value, which would remove, and with a
		// value to save, which would write.
		appUpdateURL(Engine, Bad, TEXT(""), 0);
		appUpdateURL(Engine, Bad, TEXT("x"), 1);
		EXPECT_EQ(NarrowAscii(*appGetUrlOption(Engine, Bad)), "");
	}
	// Accepted as it stands, this value would read back as two options, Skin=a and Password=x.
	appUpdateURL(Engine, TEXT("Skin"), TEXT("a?Password=x"), 0);
	EXPECT_EQ(Options(Engine->LastURL), "name=Cleo|Listen");
	// A name with a bracket would be written as a line that reads back as a
	// section header, losing the keys after it: refused, the user ini byte
	// for byte as it was. Values keep their brackets (clan tags).
	GConfig->Flush(0);
	const std::string IniBeforeBracket = ReadBytes("User.ini");
	for (const TCHAR* Bad : {TEXT("[X"), TEXT("X]"), TEXT("[X]")})
	{
		// The name "[X" with the value "Y]" would make the line "[X=Y]", which begins and ends
		// like a section header. That is why the value here ends in a bracket.
		appUpdateURL(Engine, Bad, TEXT("Y]"), 1);
		GConfig->Flush(0);
		EXPECT_EQ(ReadBytes("User.ini"), IniBeforeBracket) << NarrowAscii(Bad);
	}
	EXPECT_EQ(Options(Engine->LastURL), "name=Cleo|Listen");
	// A bracket in the value does no harm, because the line starts with the key: "Name=[Clan]Bob".
	appUpdateURL(Engine, TEXT("Name"), TEXT("[Clan]Bob"), 1);
	EXPECT_EQ(NarrowAscii(*appGetUrlOption(Engine, TEXT("Name"))), "[Clan]Bob");
	GConfig->Flush(0);
	EXPECT_NE(ReadBytes("User.ini").find("ame=[Clan]Bob"), std::string::npos) << ReadBytes("User.ini");
	// Without a game engine there is nothing to change.
	appUpdateURL(nullptr, TEXT("Name"), TEXT("Bob"), 0);
	EXPECT_EQ(NarrowAscii(*appGetUrlOption(nullptr, TEXT("Name"))), "");
}
