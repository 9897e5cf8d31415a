/*
 * Tests the heap allocator FMallocAnsi, the app helpers that forward to GMalloc, and MallocError,
 * the allocator that stands in before memory is set up. Reports are caught through
 * GMallocErrorHook and GMallocLogHook, which tests set just around the calls they watch and clear
 * afterwards. Requests that must fail run as death tests, since a failed allocation ends the
 * process.
 */
#include "TestSupport.h"
#include "ZrMalloc.h"
#include "ZrMallocAnsi.h"
#include "ZrMem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using ZrTest::AllowNullFromHeap;

// 2 to the power of 62, far beyond what the heap can supply, yet still positive when read as a
// signed 64-bit number.
const SIZE_T Huge = static_cast<SIZE_T>(1) << 62;

std::u16string LastFormat, LastOperation;
INT HookCalls = 0;
// Format and operation name are kept apart, so a test sees the raw "%s" text as well as the name
// meant to fill it.
void RecordError(const TCHAR* Format, const TCHAR* Operation)
{
	HookCalls++;
	LastFormat = Format;
	LastOperation = Operation;
}

using ZrTest::HookLogLines;
using ZrTest::RecordHookLog;
} // namespace

TEST(MallocAnsi, ReallocNullToZeroGivesNull)
{
	FMallocAnsi M;
	EXPECT_EQ(M.Realloc(nullptr, 0, TEXT("Test")), nullptr);
}

TEST(MallocAnsi, ReallocToZeroFreesAndGivesNull)
{
	FMallocAnsi M;
	void* Block = M.Malloc(64, TEXT("Test"));
	ASSERT_NE(Block, nullptr);
	// The sanitizer build reports a leak if the block were kept.
	EXPECT_EQ(M.Realloc(Block, 0, TEXT("Test")), nullptr);
}

TEST(MallocAnsi, ReallocNullGivesFreshBlockAndKeepsContents)
{
	FMallocAnsi M;
	BYTE* Block = static_cast<BYTE*>(M.Realloc(nullptr, 16, TEXT("Test")));
	ASSERT_NE(Block, nullptr);
	for (INT i = 0; i < 16; i++)
		Block[i] = static_cast<BYTE>(i + 1);
	// Growing this far may move the block, so the returned pointer replaces the old one, which
	// must not be used again.
	Block = static_cast<BYTE*>(M.Realloc(Block, 100000, TEXT("Test")));
	ASSERT_NE(Block, nullptr);
	for (INT i = 0; i < 16; i++)
		EXPECT_EQ(Block[i], i + 1);
	Block = static_cast<BYTE*>(M.Realloc(Block, 4, TEXT("Test")));
	// After shrinking to 4 bytes, only the first four may still be read.
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(Block[i], i + 1);
	M.Free(Block);
}

// Freeing null reports nothing and does nothing: no output, no error, no
// log line, and the heap serves the next request as before.
TEST(MallocAnsi, FreeNullIsHarmless)
{
	FMallocAnsi M;
	HookCalls = 0;
	HookLogLines.clear();
	GMallocErrorHook = RecordError;
	GMallocLogHook = RecordHookLog;
	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	// Null is freed both directly on M and through appFree, which uses GMalloc.
	M.Free(nullptr);
	appFree(nullptr);
	M.HeapCheck();
	const std::string Out = testing::internal::GetCapturedStdout();
	const std::string Err = testing::internal::GetCapturedStderr();
	// The hooks are cleared before the expectations, so later output cannot end up in the records.
	GMallocErrorHook = nullptr;
	GMallocLogHook = nullptr;
	EXPECT_EQ(Out, "");
	EXPECT_EQ(Err, "");
	EXPECT_EQ(HookCalls, 0);
	EXPECT_TRUE(HookLogLines.empty());
	BYTE* Block = static_cast<BYTE*>(M.Malloc(8, TEXT("Test")));
	ASSERT_NE(Block, nullptr);
	appMemset(Block, 7, 8);
	M.Free(Block);
}

TEST(MallocAnsi, DumpAllocsWritesOneExitLine)
{
	HookLogLines.clear();
	GMallocLogHook = RecordHookLog;
	FMallocAnsi M;
	M.DumpAllocs();
	GMallocLogHook = nullptr;
	ASSERT_EQ(HookLogLines.size(), 1u);
	EXPECT_EQ(HookLogLines[0], u"Exit: Allocation checking disabled");
}

TEST(MallocAnsi, HelpersGoThroughGMalloc)
{
	void* Block = appMalloc(32, TEXT("Test"));
	ASSERT_NE(Block, nullptr);
	Block = appRealloc(Block, 64, TEXT("Test"));
	ASSERT_NE(Block, nullptr);
	appFree(Block);
	appInstallDefaultMalloc(); // again: harmless
	// Installing a second time must leave a working allocator in place, not the stand-by one.
	EXPECT_NE(GMalloc, static_cast<FMalloc*>(&MallocError));
}

TEST(MallocAnsiDeathTest, NullFromMallocFailsAssertionOnPtr)
{
	AllowNullFromHeap();
	// The pattern includes the file text and the line number that the check reports, so a change
	// to either makes this test fail.
	EXPECT_EXIT(
	    {
		    FMallocAnsi M;
		    M.Malloc(Huge, TEXT("Test"));
	    },
	    testing::ExitedWithCode(1),
	    "Assertion failed: Ptr \\[File:\\.\\./\\.\\./Core/Inc/FMallocAnsi\\] \\[Line: 32\\]");
}

TEST(MallocAnsiDeathTest, FailedReallocIsOutOfMemory)
{
	AllowNullFromHeap();
	// Both a first allocation and a grow of an existing block.
	EXPECT_EXIT(
	    {
		    FMallocAnsi M;
		    M.Realloc(nullptr, Huge, TEXT("Test"));
	    },
	    testing::ExitedWithCode(1), "Out of memory.*4611686018427387904 bytes \\(Test\\)");
	// The message has to carry the tag of the Realloc that failed, "Grow", and not the tag the
	// block was first allocated with.
	EXPECT_EXIT(
	    {
		    FMallocAnsi M;
		    void* Block = M.Malloc(16, TEXT("Test"));
		    M.Realloc(Block, Huge, TEXT("Grow"));
	    },
	    testing::ExitedWithCode(1), "Out of memory.*\\(Grow\\)");
}

// The stand-by allocator refuses service quietly, reporting each operation by
// name through the error hook.
TEST(MallocError, RefusesEveryOperationQuietly)
{
	struct FCase
	{
		void (*Call)();
		const char16_t* Name;
	};
	// Static because the lambdas below must convert to plain function pointers, which rules out
	// captures; a static local can be used without one.
	static void* Result;
	const FCase Cases[] = {
	    {[] { Result = MallocError.Malloc(16, TEXT("Test")); }, u"appMalloc"},
	    {[] { Result = MallocError.Realloc(nullptr, 16, TEXT("Test")); }, u"appRealloc"},
	    {[] { MallocError.Free(nullptr); }, u"appFree"},
	    {[] { MallocError.DumpAllocs(); }, u"appDumpAllocs"},
	    {[] { MallocError.HeapCheck(); }, u"appHeapCheck"},
	    {[] { MallocError.Init(); }, u"FMallocError::Init"},
	    {[] { MallocError.Exit(); }, u"FMallocError::Exit"},
	};
	for (const FCase& Case : Cases)
	{
		// With no error device the stand-by allocator prints nothing.
		Result = &Result;
		testing::internal::CaptureStderr();
		testing::internal::CaptureStdout();
		Case.Call();
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
		// Result started as its own address, so a changed value means the case assigned it and
		// must have got null. The five operations that return nothing leave it alone.
		if (Result != &Result)
		{
			EXPECT_EQ(Result, nullptr);
		}

		HookCalls = 0;
		GMallocErrorHook = RecordError;
		// The same operation again, now with the hook set: exactly one report is expected for each
		// call.
		Case.Call();
		GMallocErrorHook = nullptr;
		EXPECT_EQ(HookCalls, 1);
		EXPECT_EQ(LastFormat, u"Called %s before memory init");
		EXPECT_EQ(LastOperation, Case.Name);
	}
}

TEST(MallocError, GMallocOnStandByGivesNull)
{
	FMalloc* Saved = GMalloc;
	// appMalloc forwards to whatever GMalloc points at, so the stand-by allocator is in place for
	// this single call only.
	GMalloc = &MallocError;
	void* Block = appMalloc(16, TEXT("Test"));
	GMalloc = Saved;
	EXPECT_EQ(Block, nullptr);
}
