// String natives whose last operand is a plain string variable read it
// where it lies: the same results and the same interpreter globals as a
// copied operand, also when the native's result goes into that variable.
// An earlier operand is read in place only when the operands after it
// cannot change it.
#include "CallsTestSupport.h"
#include "NativeNumbers.h"

using namespace SkCallsTest;

namespace
{
class ScriptStringOperand : public FScriptOn
{
};

// Each case returns the native's result straight from the function, then the test looks at the
// interpreter globals that the last operand left behind. All functions have to be added before
// Finish, so one loop builds them and a second one runs them.
TEST_F(ScriptStringOperand, VariablesReadInPlaceGiveTheCopiesResults)
{
	FScriptClassBuilder B(TEXT("SkStringOperand"), *Unique(TEXT("Strings")), UCallsDoomable::StaticClass());
	UProperty* Tag = B.AddProperty(TEXT("Tag"), FSkType::String());
	B.SetDefaultString(TEXT("Tag"), TEXT("Korrin"));
	struct FCase
	{
		const TCHAR* Name;
		INT Expected;
		UBOOL bLocal; // the operand is a local set to "rr" first
		INT Native;
	};
	// InStrOfLocal looks for "rr" in "Korrin" and finds it at index 2; the two Len cases count 6
	// and 2 characters.
	const FCase Cases[] = {
	    {TEXT("LenOfInstance"), 6, 0, N_Len},
	    {TEXT("LenOfLocal"), 2, 1, N_Len},
	    {TEXT("AscOfInstance"), 'K', 0, N_Asc},
	    {TEXT("InStrOfLocal"), 2, 1, N_InStr},
	};
	UFunction* Funcs[ARRAY_COUNT(Cases)] = {};
	UProperty* Locals[ARRAY_COUNT(Cases)] = {};
	for (INT i = 0; i < INT(ARRAY_COUNT(Cases)); i++)
	{
		const FCase& C = Cases[i];
		UFunction* F = Funcs[i] = B.AddFunction(C.Name);
		B.AddReturn(F, FSkType::Int());
		UProperty* L = Locals[i] = B.AddLocal(F, TEXT("L"), FSkType::String());
		FScriptAssembler A;
		if (C.bLocal)
			A.Token(EX_Let).LocalVar(L).StringConst(TEXT("rr"));
		A.Token(EX_Return).Native(C.Native);
		// InStr takes two strings. Tag goes first as the text to search, so the operand under test
		// is still the last one.
		if (C.Native == N_InStr)
			A.InstanceVar(Tag);
		if (C.bLocal)
			A.LocalVar(L);
		else
			A.InstanceVar(Tag);
		A.EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}
	// Tag = Caps(Tag): the native reads the variable it is about to replace.
	UFunction* CapsSelf = B.AddFunction(TEXT("CapsSelf"));
	{
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Tag).Native(N_Caps).InstanceVar(Tag).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(CapsSelf, A)) << Narrow(B.GetError());
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UObject* Obj = Make(B.GetClass());
	for (INT i = 0; i < INT(ARRAY_COUNT(Cases)); i++)
	{
		INT Ret = -1;
		Obj->ProcessEvent(Funcs[i], &Ret);
		EXPECT_EQ(Ret, Cases[i].Expected) << Narrow(Cases[i].Name);
		// The operand token left the globals on its variable, as always.
		EXPECT_EQ(GProperty, Cases[i].bLocal ? Locals[i] : Tag) << Narrow(Cases[i].Name);
		// The address is checked for the instance variable only: a local lies in the call's frame,
		// which is gone once ProcessEvent returns.
		if (!Cases[i].bLocal)
		{
			EXPECT_EQ(GPropAddr, reinterpret_cast<BYTE*>(&Var<FString>(Obj, Tag))) << Narrow(Cases[i].Name);
			EXPECT_EQ(GPropObject, Obj) << Narrow(Cases[i].Name);
		}
	}
	// Runs after the other cases because it changes Tag, which they expect to be "Korrin".
	Obj->ProcessEvent(CapsSelf, nullptr);
	EXPECT_EQ(Narrow(Var<FString>(Obj, Tag)), "KORRIN");
}

// Runs one statement per case and compares all three variables afterwards, so a wrong result and
// an unwanted change to an operand both show. SetTag is the awkward operand: it replaces Tag while
// the native that called for it has already taken Tag as its first operand.
TEST_F(ScriptStringOperand, EarlierOperandsKeepTheirValueWhateverFollows)
{
	enum
	{
		N_Concat = 112,
		N_At = 168,
		N_Left = 128,
		N_Mid = 127,
		N_EqualEqual_StrStr = 122,
	};
	FScriptClassBuilder B(TEXT("SkStringOperand"), *Unique(TEXT("Leading")), UCallsDoomable::StaticClass());
	UProperty* Tag = B.AddProperty(TEXT("Tag"), FSkType::String());
	UProperty* Out = B.AddProperty(TEXT("Out"), FSkType::String());
	UProperty* Num = B.AddProperty(TEXT("Num"), FSkType::Int());
	// SetTag(): Tag = "X"; return "Y".
	UFunction* SetTag = B.AddFunction(TEXT("SetTag"));
	B.AddReturn(SetTag, FSkType::String());
	{
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Tag).StringConst(TEXT("X"));
		A.Token(EX_Return).StringConst(TEXT("Y"));
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(SetTag, A)) << Narrow(B.GetError());
	}
	struct FCase
	{
		const TCHAR* Name;
		// Writes the statement under test into the assembler; L is a string local that each
		// function gets, used or not.
		std::function<void(FScriptAssembler&, UProperty* L)> Body; // the statement
		const char* Tag;                                        // afterwards
		const char* Out;
		INT Num;
	};
	// Starts an assignment to Out and returns the assembler, so that a case can chain the value
	// onto it.
	auto IntoOut = [&](FScriptAssembler& A) -> FScriptAssembler& { return A.Token(EX_Let).InstanceVar(Out); };
	const FCase Cases[] = {
	    {TEXT("ConcatSelf"), [&](FScriptAssembler& A, UProperty*) {
		     // The same variable serves as both operands, and neither read may disturb the other.
		     IntoOut(A).Native(N_Concat).InstanceVar(Tag).InstanceVar(Tag).EndParms();
	     }, "Korrin", "KorrinKorrin", 0},
	    {TEXT("ConcatIntoItself"), [&](FScriptAssembler& A, UProperty*) {
		     // The result replaces the variable that the first operand was read from, so "Korrin"
		     // has to be fully used before Tag is overwritten.
		     A.Token(EX_Let).InstanceVar(Tag).Native(N_Concat).InstanceVar(Tag).StringConst(TEXT("!")).EndParms();
	     }, "Korrin!", "", 0},
	    {TEXT("ConcatThenACallThatChangesIt"), [&](FScriptAssembler& A, UProperty*) {
		     // Tag is "Korrin" when the first operand is read and "X" once the second has run. The
		     // result must be "KorrinY"; reading Tag late would give "XY". The first EndParms
		     // closes the call to SetTag, the second closes the native.
		     IntoOut(A).Native(N_Concat).InstanceVar(Tag).VirtualFunction(FName(TEXT("SetTag"))).EndParms().EndParms();
	     }, "X", "KorrinY", 0},
	    {TEXT("AtLocal"), [&](FScriptAssembler& A, UProperty* L) {
		     A.Token(EX_Let).LocalVar(L).StringConst(TEXT("rr"));
		     IntoOut(A).Native(N_At).InstanceVar(Tag).LocalVar(L).EndParms();
	     }, "Korrin", "Korrin rr", 0},
	    {TEXT("LeftIntoItself"), [&](FScriptAssembler& A, UProperty*) {
		     A.Token(EX_Let).InstanceVar(Tag).Native(N_Left).InstanceVar(Tag).IntConstByte(3).EndParms();
	     }, "Kor", "", 0},
	    {TEXT("MidWithoutItsCount"), [&](FScriptAssembler& A, UProperty*) {
		     // Nothing stands in for the count, so Mid takes the rest of the string: "Korrin" from
		     // index 2 is "rrin".
		     IntoOut(A).Native(N_Mid).InstanceVar(Tag).IntConstByte(2).Nothing().EndParms();
	     }, "Korrin", "rrin", 0},
	    {TEXT("InStrOfAConstant"), [&](FScriptAssembler& A, UProperty*) {
		     // "rin" starts at the second r of "Korrin", index 3.
		     A.Token(EX_Let).InstanceVar(Num).Native(N_InStr).InstanceVar(Tag).StringConst(TEXT("rin")).EndParms();
	     }, "Korrin", "", 3},
	    {TEXT("InStrOfAnEmptyConstant"), [&](FScriptAssembler& A, UProperty*) {
		     A.Token(EX_Let).InstanceVar(Num).Native(N_InStr).InstanceVar(Tag).StringConst(TEXT("")).EndParms();
	     }, "Korrin", "", -1},
	    {TEXT("CompareThenACallThatChangesIt"), [&](FScriptAssembler& A, UProperty*) {
		     A.Token(EX_Let).InstanceVar(Num).Native(N_EqualEqual_StrStr).InstanceVar(Tag);
		     A.VirtualFunction(FName(TEXT("SetTag"))).EndParms().EndParms();
	     }, "X", "", 0},
	};
	UFunction* Funcs[ARRAY_COUNT(Cases)] = {};
	for (INT i = 0; i < INT(ARRAY_COUNT(Cases)); i++)
	{
		UFunction* F = Funcs[i] = B.AddFunction(Cases[i].Name);
		UProperty* L = B.AddLocal(F, TEXT("L"), FSkType::String());
		FScriptAssembler A;
		Cases[i].Body(A, L);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UObject* Obj = Make(B.GetClass());
	for (INT i = 0; i < INT(ARRAY_COUNT(Cases)); i++)
	{
		SCOPED_TRACE(Narrow(Cases[i].Name));
		// The object is shared by all cases and several of them change it, so each one starts from
		// the same three values.
		Var<FString>(Obj, Tag) = TEXT("Korrin");
		Var<FString>(Obj, Out) = TEXT("");
		Var<INT>(Obj, Num) = 0;
		Obj->ProcessEvent(Funcs[i], nullptr);
		EXPECT_EQ(Narrow(Var<FString>(Obj, Tag)), Cases[i].Tag);
		EXPECT_EQ(Narrow(Var<FString>(Obj, Out)), Cases[i].Out);
		EXPECT_EQ(Var<INT>(Obj, Num), Cases[i].Num);
	}
}
} // namespace
