/*
 * Exercises the process-wide name table through FName: fixed indices, lookup modes, case folding,
 * flags and the misuses that end the process. The ordinary tests share one table, which
 * EnsureNames builds on first need, so each calls it before touching a name. Entries and flags
 * left by one test stay visible to the next, which is why a flag set for a check is cleared again.
 * The death tests build their table only inside the child process.
 */
#include "ZrError.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"

#include <gtest/gtest.h>

namespace
{
void EnsureNames()
{
	// StaticInit asserts that it has not run before, so this guard lets the tests run alone or in
	// any order.
	if (!FName::GetInitialized())
		FName::StaticInit();
}

std::u16string Text(const TCHAR* S)
{
	return std::u16string(S ? S : u"");
}
} // namespace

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
		// FNAME_FindOnly goes first: the name must be found before a mode that could add it has
		// run.
		for (EFindName Mode : {FNAME_FindOnly, FNAME_FindOrAdd, FNAME_FindOrAddNative})
			EXPECT_EQ(FName(C.Text, Mode).GetIndex(), C.Index) << Text(C.Text).size();
		EXPECT_EQ(Text(*FName(static_cast<EName>(C.Index))), Text(C.Text));
		EXPECT_EQ(FName::FindHardcoded(C.Text), C.Index);
		EXPECT_TRUE(FName(static_cast<EName>(C.Index)).GetFlags() & RF_Native);
	}
	EXPECT_EQ(FName(TEXT("log")).GetIndex(), 760);
	EXPECT_EQ(FName(TEXT("LOG"), FNAME_FindOnly), NAME_Log);
	EXPECT_EQ(FName(TEXT("none")), NAME_None);
	EXPECT_EQ(FName(TEXT("NONE")), NAME_None);
	EXPECT_EQ(FName(TEXT("")), NAME_None);
	EXPECT_TRUE(FName(NAME_None).GetFlags() & RF_KeywordName);
	EXPECT_FALSE(FName(NAME_Log).GetFlags() & RF_KeywordName);
}

TEST(Name, FindOnlyAddsNothing)
{
	EnsureNames();
	const INT Before = FName::GetMaxNames();
	// NAME_None is also the answer for a missing name, so the count is compared as well to show
	// that nothing was added.
	EXPECT_EQ(FName(TEXT("NoSuchNameAnywhere"), FNAME_FindOnly), NAME_None);
	EXPECT_EQ(FName::GetMaxNames(), Before);
}

TEST(Name, AddedNamesStartAboveTheReservedIndicesAndKeepTheirCase)
{
	EnsureNames();
	const FName A(TEXT("MixedCaseName"));
	EXPECT_GE(A.GetIndex(), INT(MAX_HARDCODED_NAME_INDEX));
	EXPECT_EQ(FName(TEXT("MIXEDCASENAME")), A);
	EXPECT_EQ(FName(TEXT("mixedcasename"), FNAME_FindOnly), A);
	// The first spelling wins: a lookup in capitals finds the entry of A and returns its
	// mixed-case text.
	EXPECT_EQ(Text(*FName(TEXT("MIXEDCASENAME"))), Text(TEXT("MixedCaseName")));
	// Must precede the FNAME_FindOrAddNative lookup below, which sets the flag on this same entry.
	EXPECT_FALSE(A.GetFlags() & RF_Native);
	EXPECT_NE(FName(TEXT("MixedCaseName2")), A);

	// The native mode marks an existing name too.
	FName(TEXT("mixedCASEname"), FNAME_FindOrAddNative);
	EXPECT_TRUE(A.GetFlags() & RF_Native);

	// Texts made at run time are not limited in length.
	const std::u16string Long(100, u'q');
	EXPECT_EQ(Text(*FName(Long.c_str())), Long);
}

TEST(Name, HashFoldsOnlyAtoZ)
{
	EXPECT_EQ(FName::HashText(TEXT("")), 0);
	EXPECT_EQ(FName::HashText(TEXT("abcxyz")), FName::HashText(TEXT("ABCXYZ")));
	for (const TCHAR* S : {TEXT("Log"), TEXT("a"), TEXT("\u263a")})
	{
		EXPECT_GE(FName::HashText(S), 0);
		EXPECT_LT(FName::HashText(S), INT(FName::HASH_COUNT));
	}
}

TEST(Name, EventTextsForTheLog)
{
	EnsureNames();
	EXPECT_EQ(Text(FName::SafeString(NAME_Warning)), Text(TEXT("Warning")));
	// An index without a name (17), one far past the table and a negative one all give the
	// placeholder text.
	EXPECT_EQ(Text(FName::SafeString(static_cast<EName>(17))), Text(TEXT("Uninitialized")));
	EXPECT_EQ(Text(FName::SafeString(static_cast<EName>(1 << 30))), Text(TEXT("Uninitialized")));
	EXPECT_EQ(Text(FName::SafeString(static_cast<EName>(-5))), Text(TEXT("Uninitialized")));
	EXPECT_FALSE(FName::IsSuppressed(static_cast<EName>(1 << 30)));
	// The flag lands in the table entry, not in the temporary FName, so a separate lookup sees it.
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
	// Searching backwards from position 0 can match only at the start, making this a prefix check.
	EXPECT_EQ(Text(*Out).rfind(u"Hash: ", 0), 0u) << Text(*Out).size();
	EXPECT_NE(Text(*Out).find(u"/4096 hash bins"), std::u16string::npos);
}

// GoogleTest runs suites named *DeathTest ahead of the others, so the suffix matters: a table
// built earlier would be inherited by a forked child.
TEST(NameDeathTest, FatalMisuse)
{
	// Each child starts without a name table.
	EXPECT_EXIT(FName(TEXT("Early")), testing::ExitedWithCode(1), "FName constructed before FName::StaticInit");
	EXPECT_EXIT(
	    {
		    EnsureNames();
		    FName(nullptr);
	    },
	    testing::ExitedWithCode(1), "Assertion failed: Name");
	// NAME_Log is index 760, the number expected in the message.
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
