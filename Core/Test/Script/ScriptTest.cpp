// The interpreter core: native tables, frames and their reports, limits,
// debug opcodes and the extended-native prefixes.
#include "ScriptTestSupport.h"
#include "ZrError.h"
#include "ZrFile.h"

using namespace ZrScriptTest;
using ZrObjTest::Narrow;

namespace
{
// The two markers write different values, so a linker that folds identical functions cannot give
// them one address. The table checks below compare addresses.
void execMarkA(UObject*, FFrame&, void* Result)
{
	*static_cast<INT*>(Result) = 1;
}
void execMarkB(UObject*, FFrame&, void* Result)
{
	*static_cast<INT*>(Result) = 2;
}

// A body: a loop of Count jumps, then return.
FCode JumpLoop()
{
	// The jump takes three bytes, a token and a word, so its target 3 is the next statement. One
	// run therefore makes exactly one jump, which the limit tests count on.
	FCode C;
	// 0: Jump 3 ; 3: Return Nothing
	C.Byte(EX_Jump).Word(3);
	C.Byte(EX_Return).Byte(EX_Nothing);
	C.Byte(EX_EndOfScript);
	return C;
}
} // namespace

// A slot without a native holds ZrExecUndefined and not null, so a stray token still reaches a
// handler. UndefinedTokenIsFatal runs token 0x03 to show what that handler does.
TEST(NativeTable, EmptySlotsHoldTheFiller)
{
	ZrObjTest::EnsureObjects();
	RegisterCoreNatives();
	EXPECT_EQ(GNatives[0x03], &ZrExecUndefined);
	EXPECT_EQ(GNatives[0x15], &ZrExecUndefined);
	EXPECT_EQ(GNatives[EX_Max - 1], &ZrExecUndefined);
	EXPECT_NE(GNatives[EX_Let], &ZrExecUndefined);
	EXPECT_EQ(GCasts[70], &ZrExecUndefined);
	// Zero here means that no core native was registered twice or with a number outside the table.
	EXPECT_EQ(GNativeDuplicate, 0);
}

// The number -1 is ignored, a number with no slot is recorded as a duplicate, and a second
// registration replaces the first and is recorded too. The child tells which check failed by its
// exit code: 2 for bad native numbers, 3 for the cast, 4 for the real duplicate.
TEST(NativeTable, RegistrationEdgeCases)
{
	// Runs in a child: it changes the tables.
	EXPECT_EXIT(
	    {
		    ZrResetNativeTables();
		    const Native Before = GNatives[4000];
		    EXPECT_EQ(GRegisterNative(-1, &execMarkA), 0);
		    EXPECT_EQ(GNatives[4000], Before);
		    for (INT Bad : {4096, 5000, -2})
		    {
			    // Cleared each round, so the number read back comes from this registration and not
			    // from the one before.
			    GNativeDuplicate = 0;
			    GRegisterNative(Bad, &execMarkA);
			    if (GNativeDuplicate != Bad)
				    _Exit(2);
		    }
		    GRegisterCast(255, &execMarkA);
		    if (GCastDuplicate != 255)
			    _Exit(3);
		    GNativeDuplicate = 0;
		    GRegisterNative(4090, &execMarkA);
		    GRegisterNative(4090, &execMarkB);
		    if (GNatives[4090] != &execMarkB || GNativeDuplicate != 4090)
			    _Exit(4);
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(0), "");
}

TEST(NativeTable, DuplicateRegistrationIsFatalAtTheFirstTick)
{
	// Registering only records the duplicate; the first StaticTick ends the process. Should the
	// tick return, _Exit(0) gives the wrong exit code and the test fails.
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    GRegisterNative(4091, &execMarkA);
		    GRegisterNative(4091, &execMarkB);
		    UObject::StaticTick();
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Duplicate native registered: 4091");
}

TEST(Frame, ReportShowsTheOffsetInFourHexDigits)
{
	FTestFunc F(1);
	FCode C;
	// 0x1A filler bytes put the return at offset 0x1A, the offset the frame below is given. The
	// code is never run; the frame only reports.
	for (INT i = 0; i < 0x1A; i++)
		C.Byte(EX_Nothing);
	C.Byte(EX_Return).Byte(EX_Nothing).Byte(EX_EndOfScript);
	F.SetCode(C);
	FLogCatcher Log;
	FFrame Stack(UObject::GetTransientPackage(), F.Func, 0x1A, F.Locals());
	Stack.Reportf(NAME_Warning, TEXT("Hello %i"), 7);
	EXPECT_NE(Log.Str().find(":001A) Hello 7"), std::string::npos) << Log.Str();
	EXPECT_NE(Log.Str().find("Warning: "), std::string::npos);
}

TEST(Frame, StrictMakesWarningsFatal)
{
	// GIsStrict is set in the child alone, so the tests that follow still see warnings as
	// warnings.
	EXPECT_EXIT(
	    {
		    FTestFunc F(1);
		    F.SetCode(JumpLoop());
		    GIsStrict = 1;
		    FFrame Stack(UObject::GetTransientPackage(), F.Func, 0, F.Locals());
		    Stack.Reportf(NAME_Warning, TEXT("Accessed None"));
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Accessed None");
}

TEST(Limits, TheJumpPastTheLimitIsReported)
{
	FTestFunc F(1);
	F.SetCode(JumpLoop());
	GInitRunaway();
	// One below the limit: the jump of the first run reaches the limit and is still allowed, and
	// the jump of the second run passes it.
	SetScriptRunaway(SCRIPT_RUNAWAY_LIMIT - 1);
	F.Run(UObject::GetTransientPackage());
	EXPECT_EQ(GetScriptRunaway(), SCRIPT_RUNAWAY_LIMIT);
	EXPECT_EXIT(
	    {
		    F.Run(UObject::GetTransientPackage());
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Runaway loop detected \\(over 10000000 iterations\\)");
	// The fatal run counted in the child only. Here the counter still stands at the limit, and the
	// next script to jump would be stopped.
	GInitRunaway();
}

TEST(Limits, NoRunawayResetsTheCounter)
{
	FTestFunc F(1);
	F.SetCode(JumpLoop());
	// The command line is shared by the whole process, so it is saved here and put back before the
	// test ends.
	TCHAR Saved[CMDLINE_CHARS];
	appStrcpy(Saved, GCmdLine);
	appStrcpy(GCmdLine, TEXT("-norunaway"));
	// The counter starts at the limit, so the single jump goes past it. With -norunaway that sets
	// the counter back to 0 and the run goes on.
	SetScriptRunaway(SCRIPT_RUNAWAY_LIMIT);
	F.Run(UObject::GetTransientPackage());
	EXPECT_EQ(GetScriptRunaway(), 0);
	appStrcpy(GCmdLine, Saved);
	GInitRunaway();
}

TEST(Limits, RecursionAboveTheLimitIsFatal)
{
	FTestFunc F(1);
	F.SetCode(JumpLoop());
	FFrame Stack(UObject::GetTransientPackage(), F.Func, 0, F.Locals());
	GInitRunaway();
	// Entries up to the limit must succeed; the next one, made in the child, is the fatal one.
	for (INT i = 0; i < SCRIPT_RECURSION_LIMIT; i++)
		ASSERT_TRUE(ZrEnterScriptBody(Stack));
	EXPECT_EXIT(
	    {
		    ZrEnterScriptBody(Stack);
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Infinite script recursion \\(250 calls\\) detected");
	// The entries above were never left, so the depth is still at the limit. GInitRunaway clears
	// the depth along with the jump counter.
	GInitRunaway();
	EXPECT_EQ(GetScriptRecurse(), 0);
}

TEST(DebugInfo, OpCodeNames)
{
	// A token without a name gives null, so a caller has to check before using the text.
	EXPECT_EQ(GetOpCodeName(0x05), nullptr);
	EXPECT_EQ(GetOpCodeName(0x80), nullptr);
	EXPECT_EQ(Narrow(GetOpCodeName(0x33)), "PrevStackState");
	EXPECT_EQ(Narrow(GetOpCodeName(0x72)), "ContinueFor");
}

TEST(DebugInfo, VersionHundredTakesThirteenBytes)
{
	FTestFunc F(1);
	FCode C;
	// After the token come three ints and a byte, 3 * 4 + 1 = 13 bytes. If the reader took more or
	// fewer, the assignment would be read from the wrong place and 9 would not reach the local.
	C.Byte(EX_DebugInfo).Int(100).Int(5).Int(6).Byte(DI_Let);
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).IntConst(9);
	C.Byte(EX_Return).Byte(EX_Nothing).Byte(EX_EndOfScript);
	F.SetCode(C);
	F.Run(UObject::GetTransientPackage());
	EXPECT_EQ(F.IntLocal(0), 9);
}

TEST(DebugInfo, OtherVersionIsABadToken)
{
	FTestFunc F(1);
	FCode C;
	C.Byte(EX_DebugInfo).Int(99).Int(0).Int(0).Byte(0);
	C.Byte(EX_Return).Byte(EX_Nothing).Byte(EX_EndOfScript);
	F.SetCode(C);
	EXPECT_EXIT(
	    {
		    F.Run(UObject::GetTransientPackage());
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Unknown code token 42");
}

TEST(Tokens, UndefinedTokenIsFatal)
{
	FTestFunc F(1);
	FCode C;
	// The code is run without VerifyScript, which would refuse it, so the interpreter itself has
	// to stop at the token.
	C.Byte(0x03).Byte(EX_Return).Byte(EX_Nothing).Byte(EX_EndOfScript);
	F.SetCode(C);
	EXPECT_EXIT(
	    {
		    F.Run(UObject::GetTransientPackage());
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Unknown code token 03");
}

TEST(Tokens, ExtendedPrefixReachesTheSameSlot)
{
	FTestFunc F(2);
	FCode C;
	// I0 = AddInt(2, 3) through prefix 15; I1 = prefix 0 + IntConst.
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Native(NATIVE_AddInt).IntConst(2).IntConst(3).Byte(
	    EX_EndFunctionParms);
	// Prefix 0 adds 0 * 256 to the byte after it, so the slot is that of EX_IntConst and the int
	// operand follows as usual.
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(1)).Byte(EX_ExtendedNative).Byte(EX_IntConst).Int(77);
	C.Byte(EX_Return).Byte(EX_Nothing).Byte(EX_EndOfScript);
	F.SetCode(C);
	F.Run(UObject::GetTransientPackage());
	EXPECT_EQ(F.IntLocal(0), 5);
	EXPECT_EQ(F.IntLocal(1), 77);
}

TEST(Tokens, IntegerLoop)
{
	FTestFunc F(1, 0, 1, 1);
	FCode C;
	// while (I < 1000) I = I + 1; return I;
	const INT Top = C.Pos();
	C.Byte(EX_JumpIfNot);
	// The exit of the loop is not known yet: the word is written as 0 and patched once the body is
	// complete.
	const INT Patch = C.Pos();
	C.Word(0).Native(NATIVE_LessInt).Tok(EX_LocalVariable, F.Ints(0)).IntConst(1000).Byte(EX_EndFunctionParms);
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Native(NATIVE_AddInt).Tok(EX_LocalVariable, F.Ints(0)).Byte(
	    EX_IntOne).Byte(EX_EndFunctionParms);
	// Back to the condition, not to the body, so the test is made again before each pass.
	C.Byte(EX_Jump).Word(Top);
	C.PatchWord(Patch, C.Pos());
	C.Byte(EX_Return).Tok(EX_LocalVariable, F.Ints(0));
	C.Byte(EX_EndOfScript);
	F.SetCode(C);
	ASSERT_TRUE(VerifyScript(F.Func));
	INT Result = 0;
	GInitRunaway();
	F.Run(UObject::GetTransientPackage(), &Result);
	EXPECT_EQ(Result, 1000);
	// Conditional jumps count whether taken or not: 1001 tests of the condition and 1000 jumps
	// back make 2001.
	EXPECT_EQ(GetScriptRunaway(), 2001);
	GInitRunaway();
}
