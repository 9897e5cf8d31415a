// The game package's natives and the file log: decoration texts wrapped
// as tables, player records parsed from lines and loaded from files, the
// aimed attachment's aim, the pickup base's marker and the user logs on
// real files in a temporary home.
#include "CacheTestSupport.h"
#include "ScriptKit.h"
#include "ZrLinker.h"

#include <fstream>
#include <sys/stat.h>

using namespace ZrCacheTest;

namespace
{
// N must not be negative: the cast to size_t would turn -1 into an enormous length.
FString Repeated(char16_t C, INT N)
{
	return FString(std::u16string(size_t(N), C).c_str());
}

// Fixture that collects the objects a test makes in Made and destroys them at the end. Objects
// created by the tested code itself, such as a loaded decoration text or the player cache, have to
// be pushed onto Made by the test.
class GamePackageTest : public FCacheFilesTest
{
protected:
	void TearDown() override
	{
		// The objects go first, while what the base fixture set up is still there. An object that
		// a test destroys itself must be taken out of Made beforehand, or it would be destroyed
		// twice.
		for (UObject* O : Made)
			O->ConditionalDestroy();
		FCacheFilesTest::TearDown();
	}
	template <class T> T* Make()
	{
		T* O = ConstructObject<T>(T::StaticClass());
		Made.push_back(O);
		return O;
	}
	// Parses Text into a new object and returns its rows as narrow strings, so that a whole result
	// can be compared with a table entry at once.
	std::vector<std::string> Wrap(const TCHAR* Text, INT Columns)
	{
		UDecoText* Deco = Make<UDecoText>();
		ParseDecoText(Deco, Text, Columns);
		std::vector<std::string> Out;
		for (INT i = 0; i < Deco->Lines.Num(); i++)
			Out.push_back(S(Deco->Lines(i)));
		return Out;
	}
	std::vector<UObject*> Made;
};

TEST_F(GamePackageTest, DecorationTextsWrapGreedily)
{
	// With 5 columns "aa bb" fills a row exactly, the space at the break is dropped and "cc"
	// follows. A bar forces a break, so "a||b" has an empty row in the middle, and a space after a
	// bar is kept. A word wider than the row is not split: "abcdefgh" stays whole. Empty text
	// still gives one empty row.
	const struct
	{
		const TCHAR* Text;
		INT Columns;
		std::vector<std::string> Rows;
	} Cases[] = {
	    {TEXT("Hello world"), 5, {"Hello", " world", ""}},
	    {TEXT("aa bb cc"), 5, {"aa bb", "cc"}},
	    {TEXT("ab|cd"), 5, {"ab", "cd"}},
	    {TEXT("ab| cd"), 5, {"ab", " cd"}},
	    {TEXT("a||b"), 5, {"a", "", "b"}},
	    {TEXT(""), 5, {""}},
	    {TEXT("abcdefgh ij"), 5, {"abcdefgh", "ij"}},
	    {TEXT("ab abcdefgh"), 5, {"ab", " abcdefgh", ""}},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Wrap(C.Text, C.Columns), C.Rows) << S(C.Text);
	// Column counts out of range.
	EXPECT_EQ(Wrap(TEXT("a b"), 2000), (std::vector<std::string>{"a b"}));
	// The excessive count is reported, yet the text is still parsed: "a b" came back as one row.
	EXPECT_TRUE(Logged("Error: Couldn't parse DecoText into 2000 columns (only 1023 are supported)"));
	// With 0 columns the result is an object without rows, not null, and the text passed in is
	// kept as its TextName.
	UDecoText* None = UxUtil::LoadDecoText(TEXT("plain text"), 0);
	ASSERT_NE(None, nullptr);
	Made.push_back(None);
	EXPECT_EQ(None->Lines.Num(), 0);
	EXPECT_EQ(S(None->TextName), "plain text");
	EXPECT_TRUE(Logged("Error: Couldn't parse DecoText into 0 columns"));
}

TEST_F(GamePackageTest, DecorationTextsLoadByName)
{
	// The part before the dot selects the file XPlayers.int, the part after it the key in
	// [DecoText]. With 8 columns "one two" takes 7; adding " three" would make 13, so "three"
	// starts the second row.
	WriteInstalled("XPlayers.int", "[DecoText]\nShort=one two three\n");
	UDecoText* Deco = UxUtil::LoadDecoText(TEXT("XPlayers.Short"), 8);
	ASSERT_NE(Deco, nullptr);
	Made.push_back(Deco);
	ASSERT_EQ(Deco->Lines.Num(), 2);
	EXPECT_EQ(S(Deco->Lines(0)), "one two");
	EXPECT_EQ(S(Deco->Lines(1)), "three");
	// A key that is not in the file gives null and a log line; a name with nothing after its dot
	// gives null as well.
	EXPECT_EQ(UxUtil::LoadDecoText(TEXT("XPlayers.Missing"), 8), nullptr);
	EXPECT_TRUE(Logged("RecordCache: Couldn't load DecoText XPlayers.Missing from XPlayers.int"));
	EXPECT_EQ(UxUtil::LoadDecoText(TEXT("XMaps."), 8), nullptr);
}

TEST_F(GamePackageTest, RecordLinesBecomeRecords)
{
	UCachePlayers* Cache = Make<UCachePlayers>();
	const TArray<FString> None;
	// An empty value still makes a record, filled with the defaults checked below: the name
	// "Player" and the text "XPlayers.Default".
	CacheParseLine(*Cache, TEXT("Player"), TEXT(""), TEXT("x"), None);
	// The key matches without regard to case, and the comma inside the quotes belongs to the value
	// of Sex instead of starting a new field.
	CacheParseLine(*Cache, TEXT("player"), TEXT("DefaultName=Ann,UseSpecular=true,TeamFace=1,BotUse=257,Sex=\"F, x\""),
	               TEXT("x"), None);
	CacheParseLine(*Cache, TEXT("Player2"), TEXT("DefaultName=Nobody"), TEXT("x"), None);
	// "Player2" is a different key, not a numbered "Player", so the third line adds nothing.
	ASSERT_EQ(Cache->PlayerRecords.Num(), 2);
	const FPlayerRecord& Bare = Cache->PlayerRecords(0);
	EXPECT_EQ(S(Bare.DefaultName), "Player");
	EXPECT_EQ(S(Bare.Text), "XPlayers.Default");
	EXPECT_EQ(Bare.Species, nullptr);
	// ListIndex equals the record's position in PlayerRecords: 0 here and 1 for Ann.
	EXPECT_EQ(Bare.ListIndex, 0);
	const FPlayerRecord& Ann = Cache->PlayerRecords(1);
	EXPECT_EQ(S(Ann.DefaultName), "Ann");
	// The word "true" leaves UseSpecular off, while the digit 1 switches TeamFace on. BotUse=257
	// arrives as 1, which is 257 - 256, the low byte of the number.
	EXPECT_FALSE(Ann.UseSpecular);
	EXPECT_TRUE(Ann.TeamFace);
	EXPECT_EQ(Ann.BotUse, 1);
	EXPECT_EQ(S(Ann.Sex), "F, x");
	EXPECT_EQ(Ann.ListIndex, 1);

	// A network client's server lists its packages: the game package is
	// always allowed, an absent one drops the record.
	TArray<FString> Allowed;
	Allowed.AddItem(TEXT("Other"));
	CacheParseLine(*Cache, TEXT("Player"), TEXT("DefaultName=Foo,Species=VAzar.Foo"), TEXT("x"), Allowed);
	CacheParseLine(*Cache, TEXT("Player"), TEXT("DefaultName=Gone,Species=Absent.X"), TEXT("x"), Allowed);
	// Two records existed before; only Foo joins them, at index 2.
	ASSERT_EQ(Cache->PlayerRecords.Num(), 3);
	EXPECT_EQ(S(Cache->PlayerRecords(2).DefaultName), "Foo");
	EXPECT_TRUE(Logged("Warning: Attempted to load a Species (Absent.X) that's not configured on the server"));
}

TEST_F(GamePackageTest, RecordFilesAreFoundByTheirExtension)
{
	// A record extension of four letters: the base name drops the whole
	// extension and its dot, not the last four characters.
	WriteInstalled("Team.play", "[Players]\nPlayer=(DefaultName=Ann)\nPlayer=(DefaultName=Bo)\nOther=1\n");
	WriteInstalled("Team.q", "not a record file");
	Sys->Paths.Empty();
	// The only search path ends in *.q, but the records are in a .play file. The lookup therefore
	// has to take the directory from the path and the extension from RecordExtension; Team.q must
	// not be read in its place.
	Sys->Paths.AddItem(TEXT("../System/*.q"));
	UxUtil* Util = Make<UxUtil>();
	Util->RecordSection = TEXT("Players");
	Util->RecordExtension = TEXT("play");
	// The cache is made from the class's defaults, which tests set too.
	UCachePlayers* Defaults = static_cast<UCachePlayers*>(UCachePlayers::StaticClass()->GetDefaultObject());
	Defaults->RecordSection = Util->RecordSection;
	Defaults->RecordExtension = Util->RecordExtension;
	// The first call creates PlayerCache and reads the file; the second one below finds it present
	// and fills the list from it, which the log line proves.
	Util->GetPlayerList();
	ASSERT_NE(Util->PlayerCache, nullptr);
	Made.push_back(Util->PlayerCache);
	// Each "Player" line of the section becomes a record; "Other=1" does not.
	ASSERT_EQ(Util->PlayerCache->PlayerRecords.Num(), 2);
	EXPECT_EQ(S(Util->PlayerCache->PlayerRecords(1).DefaultName), "Bo");
	Util->GetPlayerList();
	EXPECT_TRUE(Logged("RecordCache: Filling PlayerList From Cache"));
	// The defaults are shared by every later cache of this class, so they are emptied again for
	// the tests that follow.
	Defaults->RecordSection.Empty();
	Defaults->RecordExtension.Empty();
}

TEST_F(GamePackageTest, AttachmentsFollowTheAim)
{
	APawn* Pawn = Make<APawn>();
	AAimedAttachment* Att = Make<AAimedAttachment>();
	Att->Instigator = Pawn;
	Att->BaseOffset = FVector(0, 0, 10);
	Att->AimOffsetScale = FVector(100, 100, 100);
	Pawn->Location = FVector(1, 2, 3);
	// Angles have 65536 units to a turn, so 49152 points straight down and 32768 has a sine of 0.
	// Walking takes the pitch from ViewPitch, 192 * 256 = 49152, and ignores Rotation.Pitch;
	// flying takes Rotation.Pitch. Looking straight down lowers the offset by the full drop, 10 -
	// 8 = 2. At 32768 nothing is dropped, and a drop of 0 or below has no effect.
	const struct
	{
		BYTE Physics;
		INT Pitch;
		BYTE ViewPitch;
		FLOAT Drop;
		INT ExpectPitch;
		FLOAT ExpectZ; // the height of the offset without the aim
	} Cases[] = {
	    {PHYS_Walking, 60000, 0, 8.f, 0, 10.f},
	    {PHYS_Flying, 49152, 0, 8.f, 49152, 2.f},
	    {PHYS_Flying, 32768, 0, 8.f, 32768, 10.f},
	    {PHYS_Flying, 49152, 0, 0.f, 49152, 10.f},
	    {PHYS_Flying, 49152, 0, -4.f, 49152, 10.f},
	    {PHYS_Walking, 0, 192, 8.f, 49152, 2.f},
	};
	for (const auto& C : Cases)
	{
		Pawn->Physics = C.Physics;
		Pawn->Rotation = FRotator(C.Pitch, 0, 0);
		Pawn->ViewPitch = C.ViewPitch;
		Att->DownPitchDrop = C.Drop;
		FVector Where;
		FRotator Turn;
		ASSERT_TRUE(Att->ComputeAim(Where, Turn));
		EXPECT_EQ(Turn.Pitch, C.ExpectPitch);
		// The expected place is the pawn's location plus the aim direction times 100 plus the
		// offset. For the second row Z is about 3 - 100 + 2 = -95. The sine and cosine come from
		// the engine's own tables, so table rounding does not upset the comparison.
		const FLOAT Sin = GMath.SinTab(C.ExpectPitch), Cos = GMath.CosTab(C.ExpectPitch);
		EXPECT_FLOAT_EQ(Where.X, 1.f + Cos * 100.f) << C.Pitch;
		EXPECT_FLOAT_EQ(Where.Z, 3.f + Sin * 100.f + C.ExpectZ) << C.Pitch;
	}
	// A place that is not finite moves nothing; no live instigator neither.
	Att->AimOffsetScale = FVector(std::numeric_limits<FLOAT>::infinity(), 0, 0);
	FVector Where;
	FRotator Turn;
	EXPECT_FALSE(Att->ComputeAim(Where, Turn));
	// The scale is made finite again, so the two refusals below can only come from the instigator:
	// first one marked as deleted, then none at all.
	Att->AimOffsetScale = FVector(0, 0, 0);
	Pawn->bDeleteMe = 1;
	EXPECT_FALSE(Att->ComputeAim(Where, Turn));
	Att->Instigator = nullptr;
	EXPECT_FALSE(Att->ComputeAim(Where, Turn));
}

TEST_F(GamePackageTest, PickupBasesMarkOnlyForTheScout)
{
	AxPickUpBase* Base = Make<AxPickUpBase>();
	// An actor that is not a scout, or no actor, gives 0: no marker was attempted.
	EXPECT_EQ(Base->AddMyMarker(Make<AActor>()), 0);
	EXPECT_EQ(Base->AddMyMarker(nullptr), 0);
	// A scout, but no marker could be spawned: attempted all the same.
	EXPECT_EQ(Base->AddMyMarker(Make<AScout>()), 1);
	EXPECT_EQ(Base->MyMarker, nullptr);
	// Clearing has to cope with a base that has no marker.
	Base->ClearMarker();
	EXPECT_EQ(Base->MyMarker, nullptr);
}

class FileLogTest : public GamePackageTest
{
protected:
	// ReadBytes returns "<missing>" for a file that does not exist, which keeps an absent log
	// distinct from an empty one.
	std::string UserLog(const std::string& Name) { return ReadBytes("../UserLogs/" + Name); }
};

TEST_F(FileLogTest, LogsAreWrittenUnderATemporaryName)
{
	AFileLog* L = Make<AFileLog>();
	// No log is open yet, so this line is dropped; the file checked below starts with "plain".
	L->WriteLine(TEXT("before"));
	// The two dots and the slash become three underscores, the next slash and the dot in "x.y" one
	// each. The extension "exe" is not accepted and turns into "log".
	L->OpenLog(TEXT("../Stats/x.y"), TEXT("exe"), 0);
	EXPECT_EQ(S(L->LogPath), "../UserLogs/___Stats_x_y.log");
	EXPECT_TRUE(Logged("Log: Opening user log ../UserLogs/___Stats_x_y.log"));
	L->WriteLine(TEXT("plain"));
	// Characters are written as single bytes: U+00E9 becomes E9, while U+263A does not fit and
	// becomes 7F. With CR LF after each line the first two lines take 7 + 5 = 12 bytes, the length
	// given to the string below.
	L->WriteLine(u"\u00e9 \u263a");
	const std::string Long(5000, 'w');
	L->WriteLine(Repeated(u'w', 5000));
	L->FinishLog();
	EXPECT_EQ(UserLog("___Stats_x_y.log"), std::string("plain\r\n\xE9 \x7F\r\n", 12) + Long + "\r\n");
	// FinishLog moves the file to its final name, so nothing is left under the .tmp name.
	EXPECT_EQ(UserLog("___Stats_x_y.log.tmp"), "<missing>");
	// The log grants no permission to the group or to others.
	EXPECT_EQ(UserMode("../UserLogs/___Stats_x_y.log") & 0077, 0);
	L->WriteLine(TEXT("after"));
	// Without the replace flag the old lines stay; with it they go.
	L->OpenLog(TEXT("../Stats/x.y"), TEXT("log"), 0);
	L->WriteLine(TEXT("more"));
	// Opening a second log finishes the one still open, which is why its lines can be read under
	// the final name below. "HTML" is an accepted extension and keeps its case.
	L->OpenLog(TEXT("Page"), TEXT("HTML"), 0);
	EXPECT_EQ(S(L->LogPath), "../UserLogs/Page.HTML");
	EXPECT_EQ(UserLog("___Stats_x_y.log").substr(0, 7), "plain\r\n");
	EXPECT_EQ(UserLog("___Stats_x_y.log").substr(UserLog("___Stats_x_y.log").size() - 6), "more\r\n");
	// An empty extension means "log", so this is the same file as before, now replaced.
	L->OpenLog(TEXT("../Stats/x.y"), TEXT(""), 1);
	L->WriteLine(TEXT("fresh"));
	// Destroying the object finishes its log too. It is then removed from Made, because TearDown
	// would otherwise destroy it again.
	L->ConditionalDestroy();
	Made.erase(std::find(Made.begin(), Made.end(), L));
	EXPECT_EQ(UserLog("___Stats_x_y.log"), "fresh\r\n");
	// Opened but never written to: the file exists and is empty.
	EXPECT_EQ(UserLog("Page.HTML"), "");
}

TEST_F(FileLogTest, NamesAreMadeSafeAndLogsStopAtTheirLimit)
{
	// Separators, colons, dots, control characters and 7F become underscores. U+00E9 fits into one
	// byte and stays; U+263A does not and is replaced.
	const struct
	{
		const char16_t* Name;
		std::string Safe;
	} Names[] = {
	    {u"a\\b:c/d.e", "a_b_c_d_e"},
	    {u"tab\there\x7f", "tab_here_"},
	    {u"\u00e9t\u00e9\u263a", "\xE9t\xE9_"},
	};
	for (const auto& N : Names)
	{
		FString Safe = AFileLog::SafeLogName(N.Name);
		std::string Bytes;
		// Each character is cut to its low byte, so U+00E9 is compared as E9.
		for (INT i = 0; i < Safe.Len(); i++)
			Bytes += char((*Safe)[i]);
		EXPECT_EQ(Bytes, N.Safe) << Narrow(N.Name);
	}
	EXPECT_EQ(AFileLog::SafeLogName(Repeated(u'n', 300)).Len(), 200);

	AFileLog* L = Make<AFileLog>();
	L->OpenLog(TEXT("Big"), TEXT("txt"), 1);
	// With the CR LF that WriteLine adds, a chunk is exactly 1 << 20 bytes, so sixteen of them
	// reach the limit of 16 << 20 without passing it.
	const FString Chunk = Repeated(u'z', (1 << 20) - 2);
	for (INT i = 0; i < 16; i++)
		L->WriteLine(Chunk);
	EXPECT_EQ(L->LoggedBytes, 16 << 20);
	// Even one character needs 3 bytes more than are left. Both lines are dropped, but only the
	// first may warn.
	L->WriteLine(TEXT("x"));
	L->WriteLine(TEXT("y"));
	L->FinishLog();
	INT Warnings = 0;
	// rfind with position 0 tests for a prefix; the comparison adds 1 for each matching line.
	for (const std::string& Line : Log->NarrowLines())
		Warnings += Line.rfind("Warning: User log ../UserLogs/Big.txt is full", 0) == 0;
	EXPECT_EQ(Warnings, 1);
	struct stat St = {};
	ASSERT_EQ(stat(UserPath("../UserLogs/Big.txt").c_str(), &St), 0);
	EXPECT_EQ(St.st_size, 16 << 20);
}
// OpenLog called by script: code that a package of the download cache
// holds, or a log of a class from there, opens nothing and warns; the same
// call from an installed package opens the log.
TEST_F(FileLogTest, ScriptOfADownloadedPackageOpensNoLog)
{
	Sys->CachePath = TEXT("../Cache");
	// A linker whose file lies under CachePath marks whatever is attached to it as downloaded. No
	// such file has to exist; only the name is set.
	ULinkerLoad* Cached = ConstructObject<ULinkerLoad>(ULinkerLoad::StaticClass(), UObject::GetTransientPackage());
	Cached->Filename = TEXT("../Cache/0123456789ABCDEF0123456789ABCDEF.qxx");
	FScriptClassBuilder B(TEXT("FileLogTestPkg"), TEXT("DownloadedFileLog"), AFileLog::StaticClass());
	ASSERT_TRUE(B.Finish()) << S(B.GetError());
	UClass* Downloaded = B.GetClass();
	// The code and the object's class are tested separately, since either one is enough for a
	// refusal. The case that opens must stay last: it leaves Downloaded.txt behind, and the
	// earlier cases check that this file is missing.
	const struct
	{
		const char* Who;
		UClass* Class;
		UBOOL bCodeCached;
		bool bOpens;
	} Cases[] = {
	    {"code from the cache", AFileLog::StaticClass(), 1, false},
	    {"a class from the cache", Downloaded, 0, false},
	    {"installed code", AFileLog::StaticClass(), 0, true},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Who);
		Log->Clear();
		AFileLog* L = static_cast<AFileLog*>(ConstructObject<AFileLog>(Case.Class));
		Made.push_back(L);
		// OpenLog("Downloaded", "txt") as the code of a function.
		FScriptAssembler A;
		// Nothing stands for the omitted third parameter. The code starts at the parameters,
		// without a call token, because execOpenLog is called directly.
		A.StringConst(TEXT("Downloaded")).StringConst(TEXT("txt")).Nothing().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		UFunction* Code = ConstructObject<UFunction>(UFunction::StaticClass(), Case.Class);
		ASSERT_TRUE(A.Finish(Code)) << S(A.GetError());
		if (Case.bCodeCached)
			Code->SetLinker(Cached, INDEX_NONE);
		if (Case.Class == Downloaded)
			Downloaded->SetLinker(Cached, INDEX_NONE);
		FFrame Stack(L, Code, 0, nullptr);
		L->execOpenLog(Stack, nullptr);
		// The linkers are detached before the checks, so that neither the function nor the class,
		// which outlives this round, still refers to Cached.
		Code->SetLinker(nullptr, INDEX_NONE);
		Downloaded->SetLinker(nullptr, INDEX_NONE);
		// A refusal must still consume all parameters; otherwise the script would go on in the
		// middle of them. The EX_Return placed after them shows where reading stopped.
		EXPECT_EQ(Stack.Code && *Stack.Code == EX_Return, true) << "the parameters are read either way";
		EXPECT_EQ(L->LogWriter != nullptr, Case.bOpens);
		EXPECT_EQ(Logged("Warning: Refused to open the user log 'Downloaded' for a downloaded package's script"),
		          !Case.bOpens);
		EXPECT_EQ(Logged("Log: Opening user log ../UserLogs/Downloaded.txt"), Case.bOpens);
		// While the log is open it exists only under its .tmp name; the final name is checked
		// after FinishLog.
		EXPECT_EQ(UserLog("Downloaded.txt.tmp") != "<missing>", Case.bOpens);
		L->FinishLog();
		EXPECT_EQ(UserLog("Downloaded.txt") != "<missing>", Case.bOpens);
	}
}
} // namespace
