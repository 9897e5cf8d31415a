/*
 * Tests the process-wide name table behind FName: the fixed indices of the hard-coded names,
 * lookup and hashing, deletion and reuse of indices, and the archive form of a single entry. The
 * table is shared by the tests of the process, so those that need it call EnsureNames first, and
 * many take unused texts from FreshText and compare slot counts with a value read beforehand.
 * Cases that end the process, or need a table of their own, run in a child through EXPECT_EXIT.
 * The last test checks name lookup against a separate walk of the hash chains.
 */
#include "TestSupport.h"
#include "ZrArchive.h"
#include "ZrError.h"
#include "ZrMap.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"
#include "ZrString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// A second StaticInit is fatal, so the table is started only when needed; this lets the tests run
// alone or in any order.
void EnsureNames()
{
	if (!FName::GetInitialized())
		FName::StaticInit();
}

using ZrTest::TextOrEmpty;

// A text that is in no table yet.
std::u16string FreshText(const char* Prefix)
{
	// One counter serves all prefixes, so two calls never give the same text. The prefix has to be
	// short enough for the number to fit into the 64 characters, or the texts would no longer
	// differ.
	static INT Serial = 0;
	char Buf[64];
	std::snprintf(Buf, sizeof(Buf), "%s_%d", Prefix, Serial++);
	return std::u16string(Buf, Buf + std::char_traits<char>::length(Buf));
}

std::vector<BYTE> Bytes(const FBufferArchive& Ar)
{
	return std::vector<BYTE>(Ar.GetData(), Ar.GetData() + Ar.Num());
}

// Reads one entry from Data at package version Ver.
FNameEntry ReadEntry(const std::vector<BYTE>& Data, INT Ver, UBOOL* OutError = nullptr)
{
	FBufferReader Reader(Data.data(), static_cast<INT>(Data.size()));
	// The version selects the stored form and must be set before the entry is read: 61 and 63 mean
	// null-terminated bytes, the newer versions a counted text.
	Reader.SetVer(Ver);
	FNameEntry E;
	Reader << E;
	if (OutError)
		*OutError = Reader.IsError();
	return E;
}

// Uses up the freed indices, so the next new name takes a new slot.
void DrainFreeIndices()
{
	// New names take freed indices first, and the slot count grows only when none are left. The
	// first growth therefore shows that the free list is empty.
	const INT Slots = FName::GetMaxNames();
	while (FName::GetMaxNames() == Slots)
		FName(FreshText("Drain").c_str());
}

// The keyword names: script keywords and built-in types.
bool IsKeyword(INT i)
{
	// The ranges span 163 indices, but the start-up table holds only 124 keyword names, because
	// some indices in them are unused. Apply this only to indices that have an entry.
	return i == 0 || (i >= 80 && i <= 95) || (i >= 102 && i <= 107) || i == 117 || (i >= 119 && i <= 122) ||
	       (i >= 600 && i <= 732) || i == 849 || i == 850;
}

// In a child: restarts the table and prints what it holds.
[[noreturn]] void ReportFreshTable()
{
	// A forked child inherits the parent's table, so one that is already running is shut down
	// first to get a fresh count.
	if (FName::GetInitialized())
		FName::StaticExit();
	FName::StaticInit();
	INT Count = 0, Native = 0, Keywords = 0, Misplaced = 0, BadKeyword = 0;
	for (INT i = 0; i < FName::GetMaxNames(); i++)
		if (const FNameEntry* E = FName::GetEntry(i))
		{
			Count++;
			Native += !!(E->Flags & RF_Native);
			Keywords += !!(E->Flags & RF_KeywordName);
			Misplaced += E->Index != i;
			// Counts a wrong flag in either direction: a keyword without it and another name with
			// it.
			BadKeyword += !!(E->Flags & RF_KeywordName) != IsKeyword(i);
		}
	FStringOutputDevice Out;
	FName::DisplayHash(Out);
	// EXPECT_EXIT matches its pattern against stderr, so the figures go there.
	std::fprintf(stderr, "count=%d native=%d keywords=%d misplaced=%d badkeyword=%d slots=%d [%s]\n", Count, Native,
	             Keywords, Misplaced, BadKeyword, FName::GetMaxNames(), appToAnsi(*Out));
	FName(TEXT("OneMoreName"));
	FStringOutputDevice After;
	FName::DisplayHash(After);
	std::fprintf(stderr, "after [%s]\n", appToAnsi(*After));
	std::fflush(stderr);
	// Ends the child with code 0 and without running static destructors or exit handlers.
	std::_Exit(0);
}
} // namespace

// Anchors at several points of the enum: an inserted or dropped name that shifts the numbers
// behind it stops the build.
static_assert(NAME_None == 0 && NAME_ByteProperty == 1 && NAME_PointerProperty == 16);
static_assert(NAME_Destroyed == 301 && NAME_Tick == 336 && NAME_All == 363 && NAME_SceneEnded == 365);
static_assert(NAME_Vect == 600 && NAME_Map == 732 && NAME_RecordCache == 927);
static_assert(NAME_Log == 760 && NAME_UserPrompt == 794 && NAME_DevKarma == 863);

TEST(Name, HardcodedNamesKeepTheirIndices)
{
	EnsureNames();
	const struct
	{
		const TCHAR* Text;
		INT Index;
	} Cases[] = {
	    {TEXT("None"), 0},       {TEXT("Core"), 20},         {TEXT("Engine"), 21},
	    {TEXT("System"), 744},   {TEXT("User"), 745},        {TEXT("Log"), 760},
	    {TEXT("Critical"), 761}, {TEXT("Init"), 762},        {TEXT("Exit"), 763},
	    {TEXT("Warning"), 767},  {TEXT("ExecWarning"), 768}, {TEXT("ScriptWarning"), 769},
	    {TEXT("DevNet"), 772},   {TEXT("Title"), 788},       {TEXT("Error"), 789},
	    {TEXT("Heading"), 790},  {TEXT("SubHeading"), 791},  {TEXT("FriendlyError"), 792},
	    {TEXT("Progress"), 793}, {TEXT("UserPrompt"), 794},
	};
	for (const auto& C : Cases)
	{
		// For a text that is already in the table the three modes must agree; they differ only in
		// adding a missing name and in marking it native.
		for (EFindName Mode : {FNAME_FindOnly, FNAME_FindOrAdd, FNAME_FindOrAddNative})
			EXPECT_EQ(FName(C.Text, Mode).GetIndex(), C.Index) << TextOrEmpty(C.Text).size();
		EXPECT_EQ(TextOrEmpty(*FName(static_cast<EName>(C.Index))), TextOrEmpty(C.Text));
		EXPECT_EQ(FName::FindHardcoded(C.Text), C.Index);
		EXPECT_TRUE(FName(static_cast<EName>(C.Index)).GetFlags() & RF_Native);
	}
	EXPECT_EQ(FName(TEXT("log")).GetIndex(), 760);
	EXPECT_EQ(FName(TEXT("LOG"), FNAME_FindOnly), NAME_Log);
	EXPECT_EQ(FName(TEXT("none")), NAME_None);
	EXPECT_EQ(FName(TEXT("NONE")), NAME_None);
	// The empty text is not a name of its own but maps to None.
	EXPECT_EQ(FName(TEXT("")), NAME_None);
	EXPECT_TRUE(FName(NAME_None).GetFlags() & RF_KeywordName);
	EXPECT_FALSE(FName(NAME_Log).GetFlags() & RF_KeywordName);
}

TEST(Name, FindOnlyAddsNothing)
{
	EnsureNames();
	const INT Before = FName::GetMaxNames();
	// A failed search returns None, so None cannot be told from "not found" by the result alone.
	EXPECT_EQ(FName(TEXT("NoSuchNameAnywhere"), FNAME_FindOnly), NAME_None);
	EXPECT_EQ(FName::GetMaxNames(), Before);
}

TEST(Name, AddedNamesStartAboveTheReservedIndicesAndKeepTheirCase)
{
	EnsureNames();
	const FName A(TEXT("MixedCaseName"));
	// Indices below the limit are reserved for hard-coded names, including the unused ones between
	// them.
	EXPECT_GE(A.GetIndex(), INT(MAX_HARDCODED_NAME_INDEX));
	EXPECT_EQ(FName(TEXT("MIXEDCASENAME")), A);
	EXPECT_EQ(FName(TEXT("mixedcasename"), FNAME_FindOnly), A);
	// The entry keeps the spelling it was first added with; later spellings only find it.
	EXPECT_EQ(TextOrEmpty(*FName(TEXT("MIXEDCASENAME"))), TextOrEmpty(TEXT("MixedCaseName")));
	EXPECT_FALSE(A.GetFlags() & RF_Native);
	EXPECT_NE(FName(TEXT("MixedCaseName2")), A);

	// The native mode marks an existing name too.
	FName(TEXT("mixedCASEname"), FNAME_FindOrAddNative);
	// A sees the change because the flags live in the table entry and not in the FName.
	EXPECT_TRUE(A.GetFlags() & RF_Native);

	// Texts made at run time are not limited in length.
	const std::u16string Long(100, u'q');
	EXPECT_EQ(TextOrEmpty(*FName(Long.c_str())), Long);
}

TEST(Name, HashFoldsOnlyAtoZ)
{
	EXPECT_EQ(FName::HashText(TEXT("")), 0);
	EXPECT_EQ(FName::HashText(TEXT("abcxyz")), FName::HashText(TEXT("ABCXYZ")));
	for (const TCHAR* S : {TEXT("Log"), TEXT("a"), TEXT("\u263a")})
	{
		// The result serves as a bin number, so it must lie from 0 to HASH_COUNT - 1 for any
		// character.
		EXPECT_GE(FName::HashText(S), 0);
		EXPECT_LT(FName::HashText(S), INT(FName::HASH_COUNT));
	}
}

TEST(Name, EventTextsForTheLog)
{
	EnsureNames();
	EXPECT_EQ(TextOrEmpty(FName::SafeString(NAME_Warning)), TextOrEmpty(TEXT("Warning")));
	// Index 17 is an unused slot, and the next two lie above and below the table. All three give a
	// fixed text, so logging an unknown event still works.
	EXPECT_EQ(TextOrEmpty(FName::SafeString(static_cast<EName>(17))), TextOrEmpty(TEXT("Uninitialized")));
	EXPECT_EQ(TextOrEmpty(FName::SafeString(static_cast<EName>(1 << 30))), TextOrEmpty(TEXT("Uninitialized")));
	EXPECT_EQ(TextOrEmpty(FName::SafeString(static_cast<EName>(-5))), TextOrEmpty(TEXT("Uninitialized")));
	EXPECT_FALSE(FName::IsSuppressed(static_cast<EName>(1 << 30)));
	// The flag is set on the shared entry through a temporary FName and is cleared again below, or
	// DevNet would stay suppressed for the tests that follow.
	FName(NAME_DevNet).SetFlags(RF_Suppress);
	EXPECT_TRUE(FName::IsSuppressed(NAME_DevNet));
	FName(NAME_DevNet).ClearFlags(RF_Suppress);
	EXPECT_FALSE(FName::IsSuppressed(NAME_DevNet));
}

TEST(Name, DisplayHashCountsEveryName)
{
	EnsureNames();
	FStringOutputDevice Out;
	FName::DisplayHash(Out);
	// rfind with position 0 tests whether the text starts with "Hash: ".
	EXPECT_EQ(TextOrEmpty(*Out).rfind(u"Hash: ", 0), 0u) << TextOrEmpty(*Out).size();
	EXPECT_NE(TextOrEmpty(*Out).find(u"/4096 hash bins"), std::u16string::npos);
}

// GoogleTest runs suites whose name ends in DeathTest before the others, so no Name test has
// started the table in the parent yet. The Early case depends on that.
TEST(NameDeathTest, FatalMisuse)
{
	// Each child starts without a name table.
	EXPECT_EXIT(FName(TEXT("Early")), testing::ExitedWithCode(1), "FName constructed before FName::StaticInit");
	// A null text is fatal, unlike the empty text, which means None.
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    FName(nullptr);
	    },
	    testing::ExitedWithCode(1), "Assertion failed: Name");
	// Index 760 already belongs to Log, so placing a second entry there must stop the program
	// instead of replacing the first.
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    FName::Hardcode(AllocateNameEntry(TEXT("Again"), NAME_Log, RF_Native, nullptr));
	    },
	    testing::ExitedWithCode(1), "Hardcoded name 760 was duplicated");
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    FName::StaticInit();
	    },
	    testing::ExitedWithCode(1), "Assertion failed: !Initialized");
}

TEST(Name, EveryPartOfTheHardcodedTable)
{
	EnsureNames();
	const struct
	{
		INT Index;
		const TCHAR* Text;
	} Cases[] = {
	    {1, TEXT("ByteProperty")},
	    {7, TEXT("DelegateProperty")},
	    {16, TEXT("PointerProperty")},
	    {22, TEXT("Editor")},
	    {28, TEXT("ZarnakGame")},
	    {37, TEXT("GUIVko")},
	    {80, TEXT("Byte")},
	    {93, TEXT("CompressedPosition")},
	    {95, TEXT("Quat")},
	    {100, TEXT("Begin")},
	    {117, TEXT("Enum")},
	    {122, TEXT("Always")},
	    {150, TEXT("Field")},
	    {163, TEXT("PlayerInput")},
	    {301, TEXT("Destroyed")},
	    {305, TEXT("Probe5")},
	    {336, TEXT("Tick")},
	    {358, TEXT("Probe58")},
	    {363, TEXT("All")},
	    {364, TEXT("SceneStarted")},
	    {365, TEXT("SceneEnded")},
	    {600, TEXT("Vect")},
	    {634, TEXT("Default")},
	    {674, TEXT("Package")},
	    {714, TEXT("Delegate")},
	    {732, TEXT("Map")},
	    {740, TEXT("Tag")},
	    {743, TEXT("RemoteRole")},
	    {808, TEXT("DefaultColor")},
	    {820, TEXT("KeyType")},
	    {849, TEXT("ParseConfig")},
	    {850, TEXT("Cache")},
	    {863, TEXT("DevKarma")},
	    {910, TEXT("Long")},
	    {911, TEXT("ShitBag")},
	    {927, TEXT("RecordCache")},
	};
	for (const auto& C : Cases)
	{
		// Adds the index to the failure messages of the checks in this round.
		SCOPED_TRACE(C.Index);
		// FNAME_FindOnly is essential here: an adding mode would create a missing name and hide
		// the gap.
		EXPECT_EQ(FName(C.Text, FNAME_FindOnly).GetIndex(), C.Index);
		EXPECT_EQ(TextOrEmpty(*FName(static_cast<EName>(C.Index))), TextOrEmpty(C.Text));
		EXPECT_EQ(FName::FindHardcoded(C.Text), C.Index);
		EXPECT_EQ(!!(FName(static_cast<EName>(C.Index)).GetFlags() & RF_KeywordName), IsKeyword(C.Index));
	}
	// Gaps in the reserved range hold nothing.
	for (INT Gap : {17, 18, 19, 25, 89, 101, 108, 116, 164, 300, 366, 599, 733, 741, 795, 834, 864, 926})
	{
		// An unused index has no entry, yet an FName made from it still has a printable text,
		// "None".
		EXPECT_EQ(FName::GetEntry(Gap), nullptr) << Gap;
		EXPECT_EQ(TextOrEmpty(*FName(static_cast<EName>(Gap))), TextOrEmpty(TEXT("None"))) << Gap;
	}
	EXPECT_GE(FName::GetMaxNames(), INT(MAX_HARDCODED_NAME_INDEX));
}

// Start-up in a fresh table: exactly the hard-coded names, all native, the
// keyword flags where they belong, and DisplayHash's figures.
TEST(NameDeathTest, StartUpTableAndHashFigures)
{
	// The 928 slots run from 0 to RecordCache at 927. The 330 names fill 318 bins, so 12 of them
	// share a bin with an earlier one. One more name lands either in a used bin or in a new one,
	// hence 318 or 319. The brackets are escaped because the text is a regular expression.
	EXPECT_EXIT(
	    ReportFreshTable(), testing::ExitedWithCode(0),
	    "count=330 native=330 keywords=124 misplaced=0 badkeyword=0 slots=928 \\[Hash: 330 names, 318/4096 hash "
	    "bins\\]\nafter \\[Hash: 331 names, 31[89]/4096 hash bins\\]");
}

TEST(Name, HashValues)
{
	// Bins of the a-z-folding CRC mixing function, worked out independently.
	const struct
	{
		// The fixed numbers catch a hash that changes while remaining consistent with itself. None
		// and NONE share bin 1570, but accented letters do not fold, so the two accented texts
		// fall into 2034 and 2220.
		const TCHAR* Text;
		INT Bin;
	} Cases[] = {
	    {TEXT(""), 0},
	    {TEXT("None"), 1570},
	    {TEXT("NONE"), 1570},
	    {TEXT("Core"), 59},
	    {TEXT("Log"), 1250},
	    {TEXT("Tick"), 1166},
	    {TEXT("Destroyed"), 2892},
	    {TEXT("a"), 2036},
	    {TEXT("A"), 2036},
	    {TEXT("\u263a"), 3628},
	    {TEXT("ZarnakGame"), 3250},
	    {TEXT("zarnakgame"), 3250},
	    {TEXT("\u00e9t\u00e9"), 2034},
	    {TEXT("\u00c9T\u00c9"), 2220},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(FName::HashText(C.Text), C.Bin) << TextOrEmpty(C.Text).size();
}

TEST(Name, OnlyAtoZFoldingFindsTheSameEntry)
{
	EnsureNames();
	// Latin-1 letters compare equal but hash apart, so they make two names.
	const FName Lower(TEXT("\u00e9t\u00e9Word"));
	const FName Upper(TEXT("\u00c9T\u00c9WORD"));
	// The names can be told apart only by their bins, because the comparison treats the texts as
	// equal; in a shared bin the second would find the first.
	if (FName::HashText(TEXT("\u00e9t\u00e9Word")) != FName::HashText(TEXT("\u00c9T\u00c9WORD")))
	{
		EXPECT_NE(Lower, Upper);
	}
	// Only the a-z letters differ from the first spelling here, so it must find that entry.
	EXPECT_EQ(FName(TEXT("\u00e9t\u00e9WORD"), FNAME_FindOnly), Lower);
}

TEST(Name, NewNamesHeadTheirHashChain)
{
	EnsureNames();
	// Three new texts that share one bin.
	std::vector<std::u16string> Same;
	const std::u16string Seed = FreshText("ChainSeed");
	// This only computes the bin; the texts are not added until all three have been found.
	const INT Bin = FName::HashText(Seed.c_str());
	Same.push_back(Seed);
	// With 4096 bins, about one text in 4096 hits the wanted one, so two more take some 8000 tries
	// on average. The upper limit ends the loop if the hash never comes back to the bin.
	for (INT i = 0; Same.size() < 3 && i < 2000000; i++)
	{
		const std::u16string T = FreshText("Chain");
		if (FName::HashText(T.c_str()) == Bin)
			Same.push_back(T);
	}
	// Must be an ASSERT, since the code below indexes three elements.
	ASSERT_EQ(Same.size(), 3u);
	std::vector<FName> Made;
	for (const std::u16string& T : Same)
	{
		Made.push_back(FName(T.c_str()));
		EXPECT_EQ(FName::GetHashHead(Bin)->Index, Made.back().GetIndex());
	}
	// The chain runs newest first.
	const FNameEntry* E = FName::GetHashHead(Bin);
	EXPECT_EQ(E->Index, Made[2].GetIndex());
	// Older names may follow Made[0] in the same bin, so the end of the chain is not checked.
	EXPECT_EQ(E->HashNext->Index, Made[1].GetIndex());
	EXPECT_EQ(E->HashNext->HashNext->Index, Made[0].GetIndex());

	// Deleting the middle one keeps the others reachable.
	FName::DeleteEntry(Made[1].GetIndex());
	EXPECT_EQ(FName(Same[0].c_str(), FNAME_FindOnly), Made[0]);
	EXPECT_EQ(FName(Same[2].c_str(), FNAME_FindOnly), Made[2]);
	EXPECT_EQ(FName(Same[1].c_str(), FNAME_FindOnly), NAME_None);
	// The head's link must now skip the deleted entry and lead straight to Made[0].
	EXPECT_EQ(FName::GetHashHead(Bin)->HashNext->Index, Made[0].GetIndex());
	// Deleting the head moves the next one up.
	FName::DeleteEntry(Made[2].GetIndex());
	EXPECT_EQ(FName::GetHashHead(Bin)->Index, Made[0].GetIndex());
	FName::DeleteEntry(Made[0].GetIndex());
	EXPECT_EQ(FName(Same[0].c_str(), FNAME_FindOnly), NAME_None);
	// One past the last bin and a negative bin both give null.
	EXPECT_EQ(FName::GetHashHead(FName::HASH_COUNT), nullptr);
	EXPECT_EQ(FName::GetHashHead(-1), nullptr);
}

TEST(Name, DeletedIndicesAreReusedNewestFirst)
{
	EnsureNames();
	// Without this, indices freed by earlier tests would be handed out first, and the exact
	// indices expected below would not come true.
	DrainFreeIndices();
	const std::u16string TA = FreshText("GoneA"), TB = FreshText("GoneB"), TC = FreshText("GoneC");
	const FName A(TA.c_str()), B(TB.c_str()), C(TC.c_str());
	const INT Slots = FName::GetMaxNames();
	// The order of the two deletions matters. Freed indices are handed out last in, first out, so
	// after A and then C the next new name gets C's index and the one after it A's.
	FName::DeleteEntry(A.GetIndex());
	FName::DeleteEntry(C.GetIndex());
	EXPECT_EQ(FName::GetEntry(A.GetIndex()), nullptr);
	EXPECT_EQ(FName(TA.c_str(), FNAME_FindOnly), NAME_None);
	EXPECT_EQ(FName(TB.c_str(), FNAME_FindOnly), B);

	const std::u16string TD = FreshText("NewD"), TE = FreshText("NewE"), TF = FreshText("NewF");
	EXPECT_EQ(FName(TD.c_str()).GetIndex(), C.GetIndex());
	EXPECT_EQ(FName(TE.c_str()).GetIndex(), A.GetIndex());
	EXPECT_EQ(FName::GetMaxNames(), Slots);
	// Both freed indices are used up by now, so this name opens a new slot at the old end of the
	// table.
	EXPECT_EQ(FName(TF.c_str()).GetIndex(), Slots);
	EXPECT_EQ(FName::GetMaxNames(), Slots + 1);
	EXPECT_EQ(TextOrEmpty(*FName(TE.c_str(), FNAME_FindOnly)), TE);
	// A name added anew after deletion starts with no flags.
	EXPECT_EQ(FName(TE.c_str()).GetFlags(), 0u);
}

TEST(Name, FlagsAndTheNativeMode)
{
	EnsureNames();
	const std::u16string T = FreshText("Flagged");
	FName N(T.c_str());
	EXPECT_EQ(N.GetFlags(), 0u);
	N.SetFlags(RF_Unreached);
	EXPECT_EQ(N.GetFlags(), DWORD(RF_Unreached));
	N.ClearFlags(RF_Unreached);
	EXPECT_EQ(N.GetFlags(), 0u);
	// Finding an existing name in native mode keeps its index and only adds the flag.
	EXPECT_EQ(FName(T.c_str(), FNAME_FindOrAddNative), N);
	EXPECT_EQ(N.GetFlags(), DWORD(RF_Native));
	const std::u16string T2 = FreshText("BornNative");
	EXPECT_EQ(FName(T2.c_str(), FNAME_FindOrAddNative).GetFlags(), DWORD(RF_Native));
	// Out-of-range and empty slots have no flags and ignore changes.
	const FName Gap(static_cast<EName>(17));
	// Index 17 has no entry to hold flags, so the call must do nothing and not write through a
	// null entry.
	Gap.SetFlags(RF_Native);
	EXPECT_EQ(Gap.GetFlags(), 0u);
	EXPECT_FALSE(Gap.IsValid());
	EXPECT_FALSE(FName(static_cast<EName>(1 << 30)).IsValid());
	EXPECT_TRUE(FName(NAME_Tick).IsValid());
}

TEST(Name, MapKeys)
{
	EnsureNames();
	TMap<FName, INT> Map;
	Map.Set(FName(NAME_Tick), 1);
	Map.Set(FName(TEXT("MapKeyName")), 2);
	// Different spellings work as the same key because they resolve to the same index before the
	// map is searched.
	EXPECT_EQ(Map.FindRef(FName(TEXT("TICK"))), 1);
	EXPECT_EQ(Map.FindRef(FName(TEXT("mapkeyname"))), 2);
	EXPECT_EQ(Map.Find(FName(NAME_Log)), nullptr);
	// The hash of a name is its index, and Tick is 336.
	EXPECT_EQ(GetTypeHash(FName(NAME_Tick)), 336u);
}

TEST(NameDeathTest, DeletingWhatMayNotBeDeleted)
{
	// A native name must not be deleted, since code refers to it by a fixed index.
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    FName::DeleteEntry(NAME_Tick);
	    },
	    testing::ExitedWithCode(1), "Assertion failed: .*RF_Native");
	// Deleting an unused slot is fatal, which also means that no name may be deleted twice.
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    FName::DeleteEntry(17);
	    },
	    testing::ExitedWithCode(1), "Assertion failed");
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    FName::DeleteEntry(-1);
	    },
	    testing::ExitedWithCode(1), "Assertion failed");
	// GetMaxNames is one past the last valid index, so this checks the upper limit exactly.
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    FName::DeleteEntry(FName::GetMaxNames());
	    },
	    testing::ExitedWithCode(1), "Assertion failed");
	// The protection follows the flag at the time of the call, not the way the name was added.
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    const FName N(TEXT("MadeNativeLater"));
		    N.SetFlags(RF_Native);
		    FName::DeleteEntry(N.GetIndex());
	    },
	    testing::ExitedWithCode(1), "Assertion failed: .*RF_Native");
	// The old form can be read but not written, so saving at version 61 is fatal.
	EXPECT_EXIT(
	    {
		    FNameEntry E;
		    appStrcpy(E.Name, TEXT("Old"));
		    FBufferArchive Ar;
		    Ar.SetVer(61);
		    Ar << E;
	    },
	    testing::ExitedWithCode(1), "Assertion failed: Ar.IsLoading");
}

TEST(NameEntryArchive, EmptyConstructedEntry)
{
	const FNameEntry E;
	// Index -1 marks an entry that is not in the table; 0 would mean None.
	EXPECT_EQ(E.Index, -1);
	EXPECT_EQ(E.Flags, 0u);
	EXPECT_EQ(E.HashNext, nullptr);
	EXPECT_EQ(TextOrEmpty(*E), TextOrEmpty(TEXT("")));
}

TEST(NameEntryArchive, WrittenForm)
{
	const struct
	{
		// The count in front of the text includes the terminator, so "Ab" is stored as 3. It is
		// negative for 16-bit text, and an empty name is a zero count with no text at all. The
		// four flag bytes follow, lowest first.
		const TCHAR* Name;
		DWORD Flags;
		std::vector<BYTE> Expected;
	} Cases[] = {
	    {TEXT("Ab"), 0x04000000u, {0x03, 'A', 'b', 0, 0x00, 0x00, 0x00, 0x04}},
	    {TEXT("\u263a"), 0x00000010u, {0x82, 0x3A, 0x26, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00}},
	    {TEXT(""), 0x12345678u, {0x00, 0x78, 0x56, 0x34, 0x12}},
	};
	for (const auto& C : Cases)
	{
		FNameEntry E;
		appStrcpy(E.Name, C.Name);
		E.Flags = C.Flags;
		FBufferArchive Ar;
		Ar << E;
		EXPECT_EQ(Bytes(Ar), C.Expected) << TextOrEmpty(C.Name).size();
		// Writing must leave the entry as it was.
		EXPECT_EQ(TextOrEmpty(E.Name), TextOrEmpty(C.Name));
		EXPECT_EQ(E.Flags, C.Flags);
		UBOOL Error = 1;
		// Reads the expected bytes and not the ones just written, so both directions are held to
		// the same fixed form.
		const FNameEntry Back = ReadEntry(C.Expected, FArchive::DEFAULT_PACKAGE_VERSION, &Error);
		EXPECT_FALSE(Error);
		EXPECT_EQ(TextOrEmpty(Back.Name), TextOrEmpty(C.Name));
		EXPECT_EQ(Back.Flags, C.Flags);
	}
}

TEST(NameEntryArchive, LongTextsAreWrittenWholeAndReadCut)
{
	EnsureNames();
	const std::u16string Long(100, u'k');
	const FName N(Long.c_str());
	FNameEntry* Entry = FName::GetEntry(N.GetIndex());
	ASSERT_NE(Entry, nullptr);
	// An entry made by the table holds the text in full, even beyond NAME_SIZE.
	EXPECT_EQ(TextOrEmpty(Entry->Name), Long);
	FBufferArchive Ar;
	Ar << *Entry;
	// The count is 101 with the terminator, too large for the six value bits of a single count
	// byte, so it takes two. The total is 107 bytes.
	ASSERT_EQ(Ar.Num(), 1 + 1 + 101 + 4); // two-byte count, text, flags
	EXPECT_EQ(TextOrEmpty(Entry->Name), Long);
	UBOOL Error = 1;
	const FNameEntry Back = ReadEntry(Bytes(Ar), FArchive::DEFAULT_PACKAGE_VERSION, &Error);
	EXPECT_FALSE(Error);
	// A separately constructed entry has fixed room, so reading cuts the text to NAME_SIZE - 1
	// characters and does not treat that as an error.
	EXPECT_EQ(TextOrEmpty(Back.Name), Long.substr(0, NAME_SIZE - 1));
}

TEST(NameEntryArchive, OldByteForm)
{
	// The text ends at its null and four flag bytes follow, lowest first, giving 0x04000002. The
	// last byte belongs to no field and must not cause an error.
	std::vector<BYTE> Data = {'H', 'e', 'l', 'l', 'o', 0, 0x02, 0x00, 0x00, 0x04, 0xEE};
	UBOOL Error = 1;
	FNameEntry E = ReadEntry(Data, 61, &Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(TextOrEmpty(E.Name), TextOrEmpty(TEXT("Hello")));
	EXPECT_EQ(E.Flags, 0x04000002u);

	// Bytes widen as they are; characters past the 63rd are read and dropped.
	std::vector<BYTE> Long(100, 0xE9);
	Long.push_back(0);
	for (BYTE B : {0x01, 0x00, 0x00, 0x00})
		Long.push_back(B);
	E = ReadEntry(Long, 63, &Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(TextOrEmpty(E.Name), std::u16string(NAME_SIZE - 1, u'\u00e9'));
	// The correct flags show that the reader went on to the terminator after the name was full;
	// stopping at the cut would have read text bytes as flags.
	EXPECT_EQ(E.Flags, 1u);
}

// A failed read must leave an empty name and zero flags, never a half-filled entry, even where the
// text itself was complete and only the flags were short.
TEST(NameEntryArchive, HostileEntriesSetTheErrorFlag)
{
	const struct
	{
		const char* What;
		INT Ver;
		std::vector<BYTE> Data;
	} Cases[] = {
	    {"empty input", 127, {}},
	    {"count with no text", 127, {0x05}},
	    {"count beyond the data", 127, {0x7F, 0xFF, 0xFF, 0xFF, 0x07, 'a', 'b', 0}},
	    {"wide count beyond the data", 127, {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a', 0}},
	    {"smallest count", 127, {0xC0, 0x80, 0x80, 0x80, 0x10, 'a', 0}},
	    {"compact index cut short", 127, {0x40}},
	    {"flags cut short", 127, {0x02, 'a', 0, 0x01, 0x02}},
	    {"no flags", 127, {0x02, 'a', 0}},
	    {"old form without terminator", 61, {'a', 'b', 'c'}},
	    {"old form without flags", 61, {'a', 0, 1}},
	    {"old form without end", 61, std::vector<BYTE>(5000, 'x')},
	};
	for (const auto& C : Cases)
	{
		UBOOL Error = 0;
		const FNameEntry E = ReadEntry(C.Data, C.Ver, &Error);
		EXPECT_TRUE(Error) << C.What;
		EXPECT_EQ(TextOrEmpty(E.Name), TextOrEmpty(TEXT(""))) << C.What;
		EXPECT_EQ(E.Flags, 0u) << C.What;
	}
}

namespace
{
// The entry the name table's own walk finds: the text's 4096-bin chain, compared
// by text alone.
INT FindByBinWalk(const TCHAR* Text)
{
	// Goes only through the public chains and not through the FName constructor, which makes it an
	// independent check. The newest match wins, and a text that is not found gives None.
	for (const FNameEntry* E = FName::GetHashHead(FName::HashText(Text)); E; E = E->HashNext)
		if (appStricmp(Text, E->Name) == 0)
			return E->Index;
	return NAME_None;
}

// Changes only a to z, the same letters the name hash folds, so the result must still find the
// original name. It works on its own copy of the text.
std::u16string Upper(std::u16string S)
{
	for (char16_t& C : S)
		if (C >= 'a' && C <= 'z')
			C = char16_t(C - ('a' - 'A'));
	return S;
}
} // namespace

TEST(Name, LookupIndexFindsWhatTheBinWalkFindsAcrossGrowthAndDeletion)
{
	EnsureNames();
	// Enough names to double the lookup index several times; every name is
	// found, in any a-z case, by both the index and the bins.
	std::vector<std::u16string> Texts;
	std::vector<INT> Indices;
	for (INT i = 0; i < 40000; i++)
	{
		// The running number already makes each text unique; the alternating prefix only mixes the
		// stored case.
		Texts.push_back(FreshText(i % 2 ? "grow" : "Grow"));
		Indices.push_back(FName(Texts.back().c_str()).GetIndex());
	}
	// A step of 7 visits odd and even positions in turn, so both prefixes are sampled.
	for (size_t i = 0; i < Texts.size(); i += 7)
	{
		const std::u16string Up = Upper(Texts[i]);
		ASSERT_EQ(FName(Texts[i].c_str(), FNAME_FindOnly).GetIndex(), Indices[i]) << i;
		ASSERT_EQ(FName(Up.c_str(), FNAME_FindOnly).GetIndex(), Indices[i]) << i;
		ASSERT_EQ(FindByBinWalk(Up.c_str()), Indices[i]) << i;
	}
	// Hard-coded names stay found.
	EXPECT_EQ(FName(TEXT("core"), FNAME_FindOnly), FName(NAME_Core));
	EXPECT_EQ(FName(TEXT("NONE"), FNAME_FindOnly), FName(NAME_None));
	// Deleted names leave both; their indices come back for new texts,
	// which are found at once.
	for (size_t i = 0; i < Texts.size(); i += 3)
		FName::DeleteEntry(Indices[i]);
	for (size_t i = 0; i < Texts.size(); i++)
	{
		// Each third name, beginning with the first, was deleted just before and must now be
		// missing from both lookups, while the others keep their indices.
		const INT Want = i % 3 ? Indices[i] : INT(NAME_None);
		ASSERT_EQ(FName(Texts[i].c_str(), FNAME_FindOnly).GetIndex(), Want) << i;
		ASSERT_EQ(FindByBinWalk(Texts[i].c_str()), Want) << i;
	}
	const std::u16string Again = FreshText("Again");
	// Takes one of the indices just freed, so an old lookup record left under that index would
	// show up here.
	const FName Reused(Again.c_str());
	EXPECT_EQ(FName(Upper(Again).c_str(), FNAME_FindOnly), Reused);
	// Removes the rest so that the table is not left with thousands of test names. Multiples of 3
	// are skipped because they are already gone and deleting an unused index is fatal.
	for (size_t i = 1; i < Texts.size(); i++)
		if (i % 3)
			FName::DeleteEntry(Indices[i]);
	// This name sits in an index the loop above skipped, so it needs its own deletion.
	FName::DeleteEntry(Reused.GetIndex());
}
