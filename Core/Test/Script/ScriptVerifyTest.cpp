// The verifier of loaded code: damaged code is refused with a reason.
#include "ScriptTestSupport.h"

#include <functional>

using namespace ZrScriptTest;

namespace
{
struct FBadCase
{
	const char* Name;
	std::function<void(FCode&, FTestFunc&)> Build;
};

const FCode& Ending(FCode& C)
{
	C.Byte(EX_Return).Byte(EX_Nothing).Byte(EX_EndOfScript);
	return C;
}
} // namespace

TEST(Verify, WellFormedCodePasses)
{
	FTestFunc F(2, 1);
	FCode C;
	C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).IntConst(4);
	C.Byte(EX_LetBool).Tok(EX_LocalVariable, F.Bools(0)).Byte(EX_True);
	C.Byte(EX_JumpIfNot).Word(0).Byte(EX_BoolVariable).Tok(EX_LocalVariable, F.Bools(0));
	C.Byte(EX_DebugInfo).Int(100).Int(1).Int(2).Byte(DI_Let);
	F.SetCode(Ending(C));
	FString Error;
	EXPECT_TRUE(VerifyScript(F.Func, &Error)) << ZrObjTest::Narrow(Error);
}

TEST(Verify, DamagedCodeIsRefused)
{
	const FBadCase Cases[] = {
	    {"unknown token", [](FCode& C, FTestFunc&) { Ending(C.Byte(0x03)); }},
	    {"unknown token 0x48", [](FCode& C, FTestFunc&) { Ending(C.Byte(0x48)); }},
	    {"jump past the end", [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_Jump).Word(0x4000)); }},
	    {"jump into an operand", [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_IntConst).Int(0).Byte(EX_Jump).Word(2)); }},
	    {"truncated operand", [](FCode& C, FTestFunc&) { C.Byte(EX_Return).Byte(EX_IntConst).Byte(1); }},
	    {"runs off its end", [](FCode& C, FTestFunc&) { C.Byte(EX_Nothing); }},
	    {"debug info version", [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_DebugInfo).Int(7).Int(0).Int(0).Byte(0)); }},
	    {"variable not a property",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_Let).Tok(EX_LocalVariable, F.Func).IntConst(1)); }},
	    {"variable refers to nothing",
	     [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_Let).Byte(EX_LocalVariable).Int(0x7FFFFFF0).IntConst(1)); }},
	    {"bool variable of an int",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_BoolVariable).Tok(EX_LocalVariable, F.Ints(0))); }},
	    {"bool variable of a constant",
	     [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_BoolVariable).IntConst(0)); }},
	    {"context skip mismatch",
	     [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_Context).Byte(EX_Self).Word(9).Byte(4).IntConst(1)); }},
	    {"unregistered native", [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_ExtendedNative + 15).Byte(0xF0).Byte(EX_EndFunctionParms)); }},
	    {"parameters without their end", [](FCode& C, FTestFunc&) { C.Native(NATIVE_AddInt).IntConst(1); }},
	    {"unknown cast", [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_PrimitiveCast).Byte(70).IntConst(1)); }},
	    {"cast to a non-class",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_DynamicCast).Obj(F.Func).Byte(EX_Self)); }},
	    {"struct compare of a property",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_StructCmpEq).Obj(F.Ints(0)).Byte(EX_Self).Byte(EX_Self)); }},
	    {"case target out of range",
	     [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_Case).Word(0x7000).IntConst(1)); }},
	    // Found by the script fuzz target: a statement that is the end of a
	    // parameter list steps back onto itself for ever.
	    {"end of parameters as a statement",
	     [](FCode& C, FTestFunc& F)
	     { Ending(C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).IntConst(1).Byte(EX_EndFunctionParms)); }},
	    {"end of parameters as a value",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_EndFunctionParms)); }},
	    {"end of script before the end",
	     [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_Nothing).Byte(EX_EndOfScript).Byte(EX_Nothing)); }},
	    // Found by the script fuzz target: the switch runs along its cases
	    // and takes whatever it finds there for one.
	    {"switch without a case",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_Switch).Byte(4).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_Nothing)); }},
	    {"case linked to a jump",
	     [](FCode& C, FTestFunc& F)
	     {
		     C.Byte(EX_Switch).Byte(4).Tok(EX_LocalVariable, F.Ints(0));
		     const INT At = C.Pos();
		     C.Byte(EX_Case).Word(0).Byte(EX_IntConstByte).Byte(3);
		     C.PatchWord(At + 1, C.Pos());
		     C.Byte(EX_Jump).Word(0).Byte(EX_Case).Word(0xFFFF);
		     Ending(C);
	     }},
	    // Found by the script fuzz target: a return has no handler inside a
	    // statement (the runner takes it), so it was an unknown token there.
	    {"return as a value",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_Return).IntConst(1)); }},
	    // Found by the script fuzz target: a handler that takes a variable's
	    // address gives its operand no place for a value.
	    {"assignment to a constant", [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_Let).IntConst(1).IntConst(2)); }},
	    {"bool assignment to self", [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_LetBool).Byte(EX_Self).Byte(EX_True)); }},
	    {"element of a constant",
	     [](FCode& C, FTestFunc& F)
	     { Ending(C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_DynArrayElement).Byte(EX_IntZero).Byte(EX_IntOne)); }},
	    {"length of a constant",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_DynArrayLength).Byte(EX_IntOne)); }},
	    // Found by the script fuzz target: an object operand cut off by the
	    // end of the code stopped the walk without a reason, and the code
	    // was taken as checked.
	    {"object operand cut off at the end",
	     [](FCode& C, FTestFunc& F) { C.Byte(EX_Return).Byte(146).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_InstanceVariable); }},
	    {"local operand cut off at the end",
	     [](FCode& C, FTestFunc&) { C.Byte(EX_Return).Byte(EX_LocalVariable).Byte(1).Byte(0); }},
	    // Found by the script fuzz target while the typed pass was built: a
	    // jump to a token inside a statement ran an end of parameters as a
	    // statement, which steps onto itself for ever.
	    {"jump into the middle of a statement",
	     [](FCode& C, FTestFunc& F)
	     {
		     C.Byte(EX_JumpIfNot).Word(0x14).Native(NATIVE_LessInt).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_IntZero);
		     C.Byte(EX_EndFunctionParms);
		     C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Native(NATIVE_AddInt).Byte(EX_IntOne).Byte(EX_IntOne);
		     C.Byte(EX_EndFunctionParms);
		     Ending(C);
	     }},
	    // Found by the script fuzz target: a case linked to itself is
	    // compared for ever; one two switches of other kinds lead to is
	    // compared as the other's kind.
	    {"case linked to itself",
	     [](FCode& C, FTestFunc& F)
	     {
		     C.Byte(EX_Switch).Byte(4).Tok(EX_LocalVariable, F.Ints(0));
		     const INT At = C.Pos();
		     C.Byte(EX_Case).Word(0).Byte(EX_IntConstByte).Byte(3);
		     C.PatchWord(At + 1, At);
		     C.Byte(EX_Case).Word(0xFFFF);
		     Ending(C);
	     }},
	    {"case shared by switches of other kinds",
	     [](FCode& C, FTestFunc& F)
	     {
		     C.Byte(EX_Switch).Byte(4).Tok(EX_LocalVariable, F.Ints(0));
		     const INT First = C.Pos();
		     C.Byte(EX_Case).Word(0).Byte(EX_IntConstByte).Byte(3);
		     C.Byte(EX_Switch).Byte(0).Byte(EX_StringConst).Byte('a').Byte(0);
		     C.PatchWord(First + 1, C.Pos());
		     C.Byte(EX_Case).Word(0xFFFF);
		     Ending(C);
	     }},
	    // Found by the script fuzz target: an extended native naming an
	    // extended native chained for as long as the code went on.
	    {"extended native naming an extended native",
	     [](FCode& C, FTestFunc&)
	     {
		     for (INT i = 0; i < 64; i++)
			     C.Byte(EX_ExtendedNative).Byte(EX_ExtendedNative);
		     Ending(C);
	     }},
	    // Found by the script fuzz target: an iterator's end token where no
	    // iterator's loop takes it has no handler, and the program stops.
	    {"end of an iterator outside any iterator",
	     [](FCode& C, FTestFunc& F)
	     {
		     C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Tok(EX_LocalVariable, F.Ints(0));
		     Ending(C.Byte(EX_Self).Byte(EX_Nothing).Byte(EX_IteratorNext).Byte(EX_Nothing));
	     }},
	    {"iterator pop outside any iterator", [](FCode& C, FTestFunc&) { Ending(C.Byte(EX_IteratorPop)); }},
	    {"end of an iterator as a value",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_IteratorNext)); }},
	    // The script fuzz target's first find: a value of one kind stored
	    // in a variable of another (an object in a string, freed as text).
	    {"object stored in an int", [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_Let).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_Self)); }},
	    {"int stored in a bool variable with a plain assignment",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_LetBool).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_IntOne)); }},
	    {"delegate assignment of an int",
	     [](FCode& C, FTestFunc& F) { Ending(C.Byte(EX_LetDelegate).Tok(EX_LocalVariable, F.Ints(0)).Byte(EX_IntZero)); }},
	};
	for (const FBadCase& Case : Cases)
	{
		FTestFunc F(1);
		FCode C;
		Case.Build(C, F);
		F.SetCode(C);
		FString Error;
		EXPECT_FALSE(VerifyScript(F.Func, &Error)) << Case.Name;
		EXPECT_GT(Error.Len(), 0) << Case.Name;
		if (!strcmp(Case.Name, "jump into the middle of a statement"))
		{
			EXPECT_NE(Error.InStr(TEXT("jump into the middle of a statement")), INDEX_NONE) << ZrObjTest::Narrow(Error);
		}
	}
}

TEST(Verify, DeepNestingIsRefused)
{
	FTestFunc F(1);
	FCode C;
	for (INT i = 0; i < SCRIPT_MAX_NESTING + 10; i++)
		C.Byte(EX_DynArrayLength);
	C.Tok(EX_LocalVariable, F.Ints(0));
	F.SetCode(Ending(C));
	EXPECT_FALSE(VerifyScript(F.Func));
}

// Found by the script fuzz target: nested calls as deep as the nesting
// count allows, each walking its out operand again, ran the check out of
// stack in a sanitized build. The walk's stack is bounded as well: such code
// is checked or refused as nested too deeply, never a crash.
TEST(Verify, DeeplyNestedCallsEndTheWalk)
{
	FTestFunc F(1, 0, 1, 1);
	FCode C;
	C.Byte(EX_Return);
	const INT Levels = SCRIPT_MAX_NESTING - 2;
	for (INT i = 0; i < Levels; i++)
		C.Native(NATIVE_AddInt).Tok(EX_LocalVariable, F.Ints(0));
	C.Byte(EX_IntOne);
	for (INT i = 0; i < Levels; i++)
		C.Byte(EX_EndFunctionParms);
	F.SetCode(Ending(C));
	FString Error;
	if (!VerifyScript(F.Func, &Error))
	{
		EXPECT_NE(Error.InStr(TEXT("nested too deeply")), INDEX_NONE) << ZrObjTest::Narrow(Error);
	}
}

TEST(Verify, LocalOutsideTheFrameIsRefused)
{
	FTestFunc Small(1);
	FTestFunc Big(8);
	FCode C;
	C.Byte(EX_Let).Tok(EX_LocalVariable, Big.Ints(7)).IntConst(1);
	Small.SetCode(Ending(C));
	EXPECT_FALSE(VerifyScript(Small.Func));
}

// Found by the script fuzz target: another function's local inside this
// function's frame reads this frame with that function's layout (a string
// over two ints).
TEST(Verify, LocalOfAnotherFunctionIsRefused)
{
	for (const BYTE Token : {BYTE(EX_LocalVariable), BYTE(EX_NativeParm)})
	{
		FTestFunc F(2);
		FTestFunc Other(2);
		FCode C;
		C.Byte(EX_Let).Tok(Token, Other.Ints(1)).IntConst(1);
		F.SetCode(Ending(C));
		FString Error;
		EXPECT_FALSE(VerifyScript(F.Func, &Error)) << INT(Token);
		EXPECT_NE(Error.InStr(TEXT("local variable of another function")), INDEX_NONE) << ZrObjTest::Narrow(Error);
		FCode Own;
		Own.Byte(EX_Let).Tok(Token, F.Ints(1)).IntConst(1);
		F.SetCode(Ending(Own));
		EXPECT_TRUE(VerifyScript(F.Func)) << INT(Token);
	}
}
