// Expression and statement tokens run on functions made in memory.
#include "ScriptTestSupport.h"

using namespace ZrScriptTest;

namespace
{
// The run stops at the return, so the end token is never executed; it only closes the code. A jump
// patched to the position just before this call lands on the return.
void Finish(FCode& C)
{
	C.Byte(EX_Return).Byte(EX_Nothing).Byte(EX_EndOfScript);
}
} // namespace

TEST(Tokens, StaticArrayIndexIsClamped)
{
	struct
	{
		INT Index;
		INT Expect;
		const char* Message;
	} Cases[] = {{2, 12, ""}, {5, 14, "out of bounds (5/5)"}, {-1, 10, "out of bounds (-1/5)"}};
	for (const auto& Case : Cases)
	{
		FTestFunc F(2, 0, 5);
		// The five elements lie one after another from the first local. IntLocal(1) is the second
		// variable, not Arr[1], and receives the element read.
		INT* Arr = &F.IntLocal(0);
		for (INT i = 0; i < 5; i++)
			Arr[i] = 10 + i;
		FCode C;
		// The index is written before the array. Index 5 is clamped to 4 and reads 14, index -1 is
		// clamped to 0 and reads 10; both are logged and the run goes on.
		C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(1)).Byte(EX_ArrayElement).IntConst(Case.Index).Tok(
		    EX_LocalVariable, F.Ints(0));
		Finish(C);
		F.SetCode(C);
		ASSERT_TRUE(VerifyScript(F.Func));
		FLogCatcher Log;
		F.Run(UObject::GetTransientPackage());
		EXPECT_EQ(F.IntLocal(1), Case.Expect) << Case.Index;
		EXPECT_NE(Log.Str().find(Case.Message), std::string::npos) << Log.Str();
	}
}

TEST(Tokens, ContextThroughNoneSkipsTheMember)
{
	FTestFunc F(2);
	// A value other than 0, so that a zeroed result can be told from one never written.
	F.IntLocal(1) = 55;
	// In the context, the word 5 is the length of the member to skip, a token byte and a four-byte
	// reference; the byte 4 is the size of the result to zero.
	FCode C;
	// I1 = None.I0 (member skipped, result zeroed); then I0 = 3.
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(1)).Byte(EX_Context).Byte(EX_NoObject).Word(5).Byte(4).Tok(
	    EX_LocalVariable, F.Ints(0));
	// This assignment works only if the run resumes exactly behind the skipped member.
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).IntConst(3);
	Finish(C);
	F.SetCode(C);
	ASSERT_TRUE(VerifyScript(F.Func));
	FLogCatcher Log;
	F.Run(UObject::GetTransientPackage());
	EXPECT_EQ(F.IntLocal(1), 0);
	EXPECT_EQ(F.IntLocal(0), 3);
	EXPECT_NE(Log.Str().find("Warning: "), std::string::npos);
	EXPECT_NE(Log.Str().find("Accessed None"), std::string::npos) << Log.Str();
}

TEST(Tokens, AssignThroughNoneGoesToScratch)
{
	FTestFunc F(1);
	FCode C;
	// The value 8 is still read, as the code after it could not be found otherwise, but it is
	// stored in scratch memory and the local keeps its 0.
	C.Byte(EX_Let).Byte(EX_Context).Byte(EX_NoObject).Word(5).Byte(4).Tok(EX_LocalVariable, F.Ints(0)).IntConst(8);
	Finish(C);
	F.SetCode(C);
	ASSERT_TRUE(VerifyScript(F.Func));
	FLogCatcher Log;
	F.Run(UObject::GetTransientPackage());
	EXPECT_EQ(F.IntLocal(0), 0);
	EXPECT_NE(Log.Str().find("Attempt to assign variable through None\n"), std::string::npos) << Log.Str();
}

TEST(Tokens, ByteSwitchAndFallThrough)
{
	// 1 matches the first case and falls through, giving 10 and 20; 2 enters at the second case,
	// giving 0 and 20; 9 matches neither and takes the default, giving 99 and 0.
	for (INT Value : {1, 2, 9})
	{
		FTestFunc F(2);
		FCode C;
		// switch (byte Value) { case 1: I0 = 10; case 2: I1 = 20; break; default: I0 = 99; }
		C.Byte(EX_Switch).Byte(1).Byte(EX_ByteConst).Byte(Value);
		const INT Case1 = C.Pos();
		C.Byte(EX_Case).Word(0).Byte(EX_ByteConst).Byte(1);
		C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).IntConst(10);
		const INT Case2 = C.Pos();
		// The word of a case sits one byte behind its token, hence the + 1. It links to the next
		// case, where the switch goes on when the value does not match.
		C.PatchWord(Case1 + 1, Case2);
		C.Byte(EX_Case).Word(0).Byte(EX_ByteConst).Byte(2);
		C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(1)).IntConst(20);
		C.Byte(EX_Jump);
		const INT Break = C.Pos();
		C.Word(0);
		C.PatchWord(Case2 + 1, C.Pos());
		// 0xFFFF marks the default: no further case follows and there is no value to compare.
		C.Byte(EX_Case).Word(0xFFFF);
		C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).IntConst(99);
		// The break lands behind the default, on the return that Finish writes.
		C.PatchWord(Break, C.Pos());
		Finish(C);
		F.SetCode(C);
		ASSERT_TRUE(VerifyScript(F.Func));
		F.Run(UObject::GetTransientPackage());
		EXPECT_EQ(F.IntLocal(0), Value == 1 ? 10 : (Value == 9 ? 99 : 0)) << Value;
		EXPECT_EQ(F.IntLocal(1), Value == 9 ? 0 : 20) << Value;
	}
}

TEST(Tokens, BoolVariablesAndConstants)
{
	FTestFunc F(3, 2);
	FCode C;
	C.Byte(EX_LetBool).Tok(EX_LocalVariable, F.Bools(1)).Byte(EX_True);
	// 200 is above 127, so a byte read as signed would give -56.
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_IntConstByte).Byte(200);
	// EX_BoolVariable turns the masked bit into a plain 0 or 1, which the cast then widens to an
	// int.
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(1)).Byte(EX_PrimitiveCast).Byte(CST_BoolToInt).Byte(EX_BoolVariable).Tok(
	    EX_LocalVariable, F.Bools(1));
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(2)).Byte(EX_PrimitiveCast).Byte(CST_BoolToInt).Byte(EX_BoolVariable).Tok(
	    EX_LocalVariable, F.Bools(0));
	// An assertion that holds does nothing, and the run goes on to the return.
	C.Byte(EX_Assert).Word(12).Byte(EX_True);
	Finish(C);
	F.SetCode(C);
	ASSERT_TRUE(VerifyScript(F.Func));
	F.Run(UObject::GetTransientPackage());
	EXPECT_EQ(F.IntLocal(0), 200);
	EXPECT_EQ(F.IntLocal(1), 1);
	EXPECT_EQ(F.IntLocal(2), 0);
	// The whole word equals the mask of the second bool, so setting it touched no other bit.
	const DWORD Word = *reinterpret_cast<DWORD*>(F.Locals() + F.Bools(1)->Offset);
	EXPECT_EQ(Word, F.Bools(1)->BitMask);
}

TEST(Tokens, FailedAssertionIsFatal)
{
	FTestFunc F(1);
	FCode C;
	// The word is the script line number that the message repeats.
	C.Byte(EX_Assert).Word(42).Byte(EX_False);
	Finish(C);
	F.SetCode(C);
	EXPECT_EXIT(
	    {
		    F.Run(UObject::GetTransientPackage());
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Assertion failed, line 42");
}

TEST(Tokens, EndOfScriptIsFatal)
{
	FTestFunc F(1);
	FCode C;
	// With no return before it, the end token itself is executed, and that is fatal.
	C.Byte(EX_EndOfScript);
	F.SetCode(C);
	EXPECT_EXIT(
	    {
		    F.Run(UObject::GetTransientPackage());
		    _Exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Execution beyond end of script!");
}
