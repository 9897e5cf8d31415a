/*
 * Checks that guard and unguard keep ZrGuardBlock::GuardIndex balanced both on normal return and
 * when an exception unwinds the frames, and that a failed check ends the process with status 1.
 */
#include "CoreTypes.h"

#include <gtest/gtest.h>

namespace
{
INT Depth(INT N)
{
	guard(Depth);
	if (N == 0)
		return ZrGuardBlock::GuardIndex;
	return Depth(N - 1);
	unguard;
}

void Thrower(INT N)
{
	guard(Thrower);
	if (N == 0)
		throw FFatalError{};
	Thrower(N - 1);
	unguard;
}
} // namespace

TEST(GuardStack, PushesAndPopsBalanced)
{
	const INT Base = ZrGuardBlock::GuardIndex;
	// Three guarded frames are open, for N = 2, 1 and 0, when the innermost reads the index.
	EXPECT_EQ(Depth(2), Base + 3);
	EXPECT_EQ(ZrGuardBlock::GuardIndex, Base);
	// Deeper than the stack records: the index keeps counting and comes back.
	EXPECT_EQ(Depth(9000), Base + 9001);
	EXPECT_EQ(ZrGuardBlock::GuardIndex, Base);
}

TEST(GuardStack, UnwindingPops)
{
	const INT Base = ZrGuardBlock::GuardIndex;
	EXPECT_THROW(Thrower(3), FFatalError);
	EXPECT_EQ(ZrGuardBlock::GuardIndex, Base);
}

TEST(GuardStackDeathTest, FailedCheckEndsWithStatusOne)
{
	EXPECT_EXIT(check(1 + 1 == 3), testing::ExitedWithCode(1), "Assertion failed: 1 \\+ 1 == 3");
}
