// The member tables: every boolean lands in the word and bit the script
// linker gives it, and the tables describe whole classes.
#include "Engine.h"
#include "ZrEngineTables.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The byte offset and bit a setter changes in a zeroed block.
bool FindSetBit(const FMemberTableInfo& T, void (*Setter)(void*), INT& Offset, INT& Bit)
{
	// The 16 bytes beyond Size leave room for a setter that writes near the end. The scan stops at
	// Size, so a bit set beyond it counts as not found.
	std::vector<BYTE> Block(size_t(T.Size) + 16, 0);
	BYTE* Data = Block.data();
	Setter(Data);
	for (INT i = 0; i < T.Size; i++)
		if (Data[i])
		{
			DWORD Word = 0;
			// Rounds down to the 32-bit word: a change in byte 9 is looked up in the word at
			// offset 8, and on a little-endian machine the value 2 there is bit 9.
			const INT WordAt = i & ~3;
			appMemcpy(&Word, Data + WordAt, 4);
			// Matches a word with exactly one bit set. A setter that touched two, giving 3 for
			// example, finds no match and the search fails.
			for (Bit = 0; Bit < 32; Bit++)
				if (Word == (1u << Bit))
				{
					Offset = WordAt;
					return true;
				}
			return false;
		}
	return false;
}
} // namespace

TEST(MemberTables, BooleansSitWhereTheLinkerPutsThem)
{
	INT NumTables = 0;
	const FMemberTableInfo* Tables = appEngineMemberTables(NumTables);
	ASSERT_GT(NumTables, 0);
	INT Checked = 0;
	for (INT t = 0; t < NumTables; t++)
	{
		const FMemberTableInfo& T = Tables[t];
		for (INT i = 0; i < T.Count; i++)
		{
			if (T.Rows[i].Kind != EMemberKind::Bool)
				continue;
			// BoolSetters is indexed by row, in step with Rows, not by the count of booleans.
			ASSERT_NE(T.BoolSetters[i], nullptr);
			INT Offset = -1, Bit = -1;
			ASSERT_TRUE(FindSetBit(T, T.BoolSetters[i], Offset, Bit));
			const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i);
			EXPECT_EQ(Offset, Place.Offset) << appToAnsi(T.ClassName) << "." << appToAnsi(T.Rows[i].Name);
			EXPECT_EQ(Bit, Place.Bit) << appToAnsi(T.ClassName) << "." << appToAnsi(T.Rows[i].Name);
			Checked++;
		}
		// Walking past the last row gives the end of the layout. It equals the class size only if
		// the rows account for the whole class.
		EXPECT_EQ(ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, T.Count).End, T.Size) << appToAnsi(T.ClassName);
	}
	// Keeps the test from passing when the tables hold hardly any boolean to compare.
	EXPECT_GT(Checked, 3);
}

TEST(MemberTables, EngineBooleanWordFollowsCacheSize)
{
	// SoundEnabled is the first boolean and ServerReadsStdin the third, in
	// the word right after CacheSizeMegs and VideoMemorySize.
	const FMemberTableInfo T = appMemberTableInfo<UEngine>(TEXT("UEngine"));
	const INT Sound = ZrMemberLayout::IndexOf(T.Rows, T.Count, TEXT("SoundEnabled"));
	const INT Stdin = ZrMemberLayout::IndexOf(T.Rows, T.Count, TEXT("ServerReadsStdin"));
	const INT Cache = ZrMemberLayout::IndexOf(T.Rows, T.Count, TEXT("CacheSizeMegs"));
	ASSERT_GE(Sound, 0);
	ASSERT_GE(Stdin, 0);
	const auto PSound = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, Sound);
	const auto PStdin = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, Stdin);
	const INT Video = ZrMemberLayout::IndexOf(T.Rows, T.Count, TEXT("VideoMemorySize"));
	// Neighbouring rows are required first, since the offsets compared below assume nothing lies
	// between the two.
	ASSERT_EQ(Video, Cache + 1);
	EXPECT_EQ(ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, Video).Offset,
	          ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, Cache).Offset + 4);
	EXPECT_EQ(PSound.Offset, ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, Video).Offset + 4);
	EXPECT_EQ(PSound.Bit, 0);
	EXPECT_EQ(PStdin.Offset, PSound.Offset);
	EXPECT_EQ(PStdin.Bit, 2);
	// The first row starts where the base class ends.
	EXPECT_EQ(ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, 0).Offset, INT(sizeof(USubsystem)));
}
