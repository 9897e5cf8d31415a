// String natives whose last operand is a plain string variable read it
// where it lies: the same results and the same interpreter globals as a
// copied operand, also when the native's result goes into that variable.
#include "CallsTestSupport.h"
#include "NativeNumbers.h"

using namespace SkCallsTest;

namespace
{
class ScriptStringOperand : public FScriptOn
{
};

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
		if (!Cases[i].bLocal)
		{
			EXPECT_EQ(GPropAddr, reinterpret_cast<BYTE*>(&Var<FString>(Obj, Tag))) << Narrow(Cases[i].Name);
			EXPECT_EQ(GPropObject, Obj) << Narrow(Cases[i].Name);
		}
	}
	Obj->ProcessEvent(CapsSelf, nullptr);
	EXPECT_EQ(Narrow(Var<FString>(Obj, Tag)), "KORRIN");
}
} // namespace
