/*
 * Checks a recursive lock that knows its owner. One thread takes it twice and reads the count as
 * it unwinds, then a second thread takes it to prove that it was really released. Four threads
 * then contend for a plain counter through nested scope guards. Misuse runs in death-test
 * children, because a wrong unlock ends the process with status 1 and an assertion text.
 */
#include "ZrThreads.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(CriticalSection, RecursionByOwnerLeavesItFreeAfterMatchingUnlocks)
{
	FCriticalSection Section;
	Section.Lock();
	Section.Lock();
	EXPECT_EQ(Section.GetLockCount(), 2);
	EXPECT_TRUE(Section.IsLockedByCurrentThread());
	Section.Unlock();
	EXPECT_EQ(Section.GetLockCount(), 1);
	EXPECT_TRUE(Section.IsLockedByCurrentThread());
	Section.Unlock();
	EXPECT_EQ(Section.GetLockCount(), 0);
	EXPECT_FALSE(Section.IsLockedByCurrentThread());

	// Free again: another thread takes and releases it.
	UBOOL bTaken = 0;
	std::thread Other(
	    [&]
	    {
		    Section.Lock();
		    bTaken = Section.IsLockedByCurrentThread();
		    Section.Unlock();
	    });
	// The join orders the other thread's write to bTaken before the read below.
	Other.join();
	EXPECT_TRUE(bTaken);
	EXPECT_EQ(Section.GetLockCount(), 0);
}

TEST(CriticalSection, ScopeGuardsNestAndExcludeOtherThreads)
{
	FCriticalSection Section;
	INT Counter = 0;
	std::vector<std::thread> Threads;
	for (INT t = 0; t < 4; t++)
		Threads.emplace_back(
		    [&]
		    {
			    for (INT i = 0; i < 5000; i++)
			    {
				    FScopeCriticalSection Outer(&Section);
				    FScopeCriticalSection Inner(&Section);
				    // Reading and writing back are separate steps, so two threads inside at once
				    // would lose an update and miss 4 * 5000 = 20000.
				    const INT Seen = Counter;
				    Counter = Seen + 1;
			    }
		    });
	for (std::thread& T : Threads)
		T.join();
	EXPECT_EQ(Counter, 20000);
	EXPECT_EQ(Section.GetLockCount(), 0);
}

TEST(CriticalSectionDeathTest, UnlockFromAnotherThreadIsFatal)
{
	EXPECT_EXIT(
	    {
		    FCriticalSection Section;
		    Section.Lock();
		    std::thread Other([&] { Section.Unlock(); });
		    Other.join();
	    },
	    testing::ExitedWithCode(1), "self == block->tid");
}

TEST(CriticalSectionDeathTest, UnlockingMoreOftenThanLockedIsFatal)
{
	struct FCase
	{
		INT Locks;
		INT Unlocks;
	};
	// With {3, 4} three unlocks bring the count back to 0, and the fourth finds no owner.
	const FCase Cases[] = {{0, 1}, {1, 2}, {3, 4}};
	for (const FCase& C : Cases)
	{
		EXPECT_EXIT(
		    {
			    FCriticalSection Section;
			    for (INT i = 0; i < C.Locks; i++)
				    Section.Lock();
			    for (INT i = 0; i < C.Unlocks; i++)
				    Section.Unlock();
		    },
		    testing::ExitedWithCode(1), "self == block->tid")
		    << C.Locks << " locks, " << C.Unlocks << " unlocks";
	}
}
