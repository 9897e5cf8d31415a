// Writes the script fuzz target's seed corpus into the folder given: bodies
// of "Main" assembled with ScriptKit over the class of FuzzScript.h (lets
// of every kind of local and property, the int, float, string and vector
// operators, branches, a bounded loop, a switch, calls of the helper, the
// string function, the delegate and Main itself, dynamic-array access, a
// cast, members read and called through a context, and a loop the runaway
// check ends). Each passes the verifier.
//
//   ZrFuzzScriptSeeds <folder>
#include "FuzzScript.h"

#include <functional>
#include <stdio.h>
#include <string>

// Each entry of the GSeeds table pairs a name with a function that emits one body of Main, token
// by token, into an assembler. The main function starts the script class once, then for each entry
// assembles the body, installs it as the script of Main, verifies it and only then writes the
// bytes to a file. The class is shared by all entries, while the assembler is new for each. The
// first failure ends the run, and files already written stay in the folder.
IMPLEMENT_CLASS(UFuzzScriptBase)

namespace
{
using ZrFuzzScript::FFuzzClass;

// Native numbers of the operators the seeds use.
enum
{
	SEED_Concat = 112,
	SEED_Len = 125,
	SEED_Less_IntInt = 150,
	SEED_Greater_IntInt = 151,
	SEED_Add_IntInt = 146,
	SEED_Subtract_IntInt = 147,
	SEED_Multiply_FloatFloat = 171,
	SEED_Add_FloatFloat = 174,
	SEED_Add_VectorVector = 215,
	SEED_VSize = 225,
};

struct FSeed
{
	// Serves as the file name inside the folder and as the label in error messages, so it must be
	// unique: a second entry with the same name would overwrite the first one's file.
	const char* Name;
	std::function<void(FScriptAssembler&, FFuzzClass&)> Body;
};

// Closes a body with a return that carries no value and the end marker. Bodies that already
// returned a value still need it as their last tokens.
void Ending(FScriptAssembler& A)
{
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
}

const FSeed GSeeds[] = {
    {"return-sum",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     A.Token(EX_Return).Native(SEED_Add_IntInt).LocalVar(C.A).InstanceVar(C.IntProp).EndParms();
	     Ending(A);
     }},
    {"loop-helper",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     // for (L0 = 0; L0 < 10; L0++) IntProp = Helper(L0);
	     const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
	     A.Token(EX_Let).LocalVar(C.L0).IntZero();
	     // Top is bound before the test, so each pass evaluates it again. End is used here before
	     // it is bound, and the Bind after the back jump settles it.
	     A.Bind(Top).JumpIfNot(End).Native(SEED_Less_IntInt).LocalVar(C.L0).IntConstByte(10).EndParms();
	     A.Token(EX_Let).InstanceVar(C.IntProp).VirtualFunction(FName(TEXT("Helper"))).LocalVar(C.L0).EndParms();
	     A.Token(EX_Let).LocalVar(C.L0).Native(SEED_Add_IntInt).LocalVar(C.L0).IntOne().EndParms();
	     A.Jump(Top).Bind(End);
	     A.Token(EX_Return).LocalVar(C.L0);
	     Ending(A);
     }},
    {"strings",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     A.Token(EX_Let).LocalVar(C.LS).Native(SEED_Concat).LocalVar(C.S).StringConst(TEXT("-x")).EndParms();
	     // StrProp is both an argument of Join and the target of the assignment.
	     A.Token(EX_Let).InstanceVar(C.StrProp).FinalFunction(C.Join).LocalVar(C.LS).InstanceVar(C.StrProp).EndParms();
	     A.Token(EX_Return).Native(SEED_Len).InstanceVar(C.StrProp).EndParms();
	     Ending(A);
     }},
    {"floats-vectors",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     A.Token(EX_Let).LocalVar(C.LF).Native(SEED_Multiply_FloatFloat).LocalVar(C.F).FloatConst(2.f).EndParms();
	     A.Token(EX_Let).LocalVar(C.LV).Native(SEED_Add_VectorVector).InstanceVar(C.VecProp).VectorConst(1.f, 2.f, 3.f)
	         .EndParms();
	     // Operators nest in prefix order: FloatProp = VSize(LV) + LF. The first EndParms closes
	     // VSize, the second the addition.
	     A.Token(EX_Let).InstanceVar(C.FloatProp).Native(SEED_Add_FloatFloat).Native(SEED_VSize).LocalVar(C.LV)
	         .EndParms().LocalVar(C.LF).EndParms();
	     A.Token(EX_Return).Token(EX_PrimitiveCast).Byte(CST_FloatToInt).InstanceVar(C.FloatProp);
	     Ending(A);
     }},
    {"arrays",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     // IntList[A & 3]-like: IntList[L1] = A; Fixed[2] = IntList.Length.
	     A.Token(EX_Let).LocalVar(C.L1).IntConstByte(2);
	     // The index expression comes before the array expression, and the value to store comes
	     // last.
	     A.Token(EX_Let).Token(EX_DynArrayElement).LocalVar(C.L1).InstanceVar(C.IntList).LocalVar(C.A);
	     A.Token(EX_Let).Token(EX_ArrayElement).IntConstByte(2).InstanceVar(C.Fixed);
	     // This is the right-hand side of the assignment opened just above, not a statement of its
	     // own.
	     A.Token(EX_DynArrayLength).InstanceVar(C.IntList);
	     A.Token(EX_Let).Token(EX_DynArrayElement).IntZero().LocalVar(C.LA).Token(EX_DynArrayLength).InstanceVar(C.IntList);
	     A.Token(EX_Return).Token(EX_DynArrayLength).LocalVar(C.LA);
	     Ending(A);
     }},
    {"switch-bools",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     const FSkLabel Break = A.NewLabel(), Next = A.NewLabel(), Last = A.NewLabel();
	     A.Token(EX_LetBool).BoolVar(EX_LocalVariable, C.LB).Native(SEED_Less_IntInt).LocalVar(C.A).IntConstByte(2)
	         .EndParms();
	     A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, C.BoolProp).BoolVar(EX_LocalVariable, C.LB);
	     A.Switch(4).LocalVar(C.A);
	     // A case names the label to try next when its value does not match. With A = 3 the body
	     // sets IntProp to 33 and jumps to Break, so 33 is returned.
	     A.Case(Next).IntConstByte(3);
	     A.Token(EX_Let).InstanceVar(C.IntProp).IntConst(33);
	     A.Jump(Break);
	     A.Bind(Next).Case(Last).IntZero();
	     // No jump follows, so A = 0 sets NameProp and then falls through into the default, which
	     // sets ObjProp as well.
	     A.Token(EX_Let).InstanceVar(C.NameProp).NameConst(FName(TEXT("Main")));
	     A.Bind(Last).DefaultCase();
	     A.Token(EX_Let).InstanceVar(C.ObjProp).Self();
	     A.Bind(Break);
	     A.Token(EX_Return).InstanceVar(C.IntProp);
	     Ending(A);
     }},
    {"recurse",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     // if (A > 0) return Main(A - 1, F, S) + 1;
	     const FSkLabel Done = A.NewLabel();
	     A.JumpIfNot(Done).Native(SEED_Greater_IntInt).LocalVar(C.A).IntZero().EndParms();
	     // The EndParms calls close from the inside out: the subtraction, the call of Main, then
	     // the addition. With A = 2 the calls return 0, 1 and 2 in turn.
	     A.Token(EX_Return).Native(SEED_Add_IntInt).VirtualFunction(FName(TEXT("Main")))
	         .Native(SEED_Subtract_IntInt).LocalVar(C.A).IntOne().EndParms().LocalVar(C.F).LocalVar(C.S).EndParms()
	         .IntOne().EndParms();
	     A.Bind(Done).Token(EX_Return).IntZero();
	     Ending(A);
     }},
    {"delegate",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     A.Token(EX_LetDelegate).InstanceVar(C.Handler).Token(EX_DelegateProperty).Name(FName(TEXT("Helper")));
	     A.Token(EX_Return).DelegateFunction(C.Handler, FName(TEXT("Helper"))).LocalVar(C.A).EndParms();
	     Ending(A);
     }},
    {"contexts",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     // ObjProp = Self; FuzzClass(ObjProp).IntProp = A;
	     // return FuzzClass(ObjProp).Helper(FuzzClass(ObjProp).IntProp);
	     auto On = [&]() -> FScriptAssembler&
	     { return A.Token(EX_Context).Token(EX_DynamicCast).Object(C.B.GetClass()).InstanceVar(C.ObjProp); };
	     A.Token(EX_Let).InstanceVar(C.ObjProp).Self();
	     // The assignment is opened alone because On appends straight to the same assembler, so
	     // statement order here is token order.
	     A.Token(EX_Let);
	     On().ContextMember(4).InstanceVar(C.IntProp).EndSkip();
	     A.LocalVar(C.A);
	     A.Token(EX_Return);
	     On().ContextMember(4).VirtualFunction(FName(TEXT("Helper")));
	     // The argument has its own context inside the one still open for Helper. The first
	     // EndSkip closes the inner member, EndParms the argument list, and the last EndSkip the
	     // outer member.
	     On().ContextMember(4).InstanceVar(C.IntProp).EndSkip().EndParms().EndSkip();
	     Ending(A);
     }},
    {"runaway",
     [](FScriptAssembler& A, FFuzzClass& C)
     {
	     const FSkLabel Top = A.NewLabel();
	     A.Bind(Top).Token(EX_Let).LocalVar(C.L0).Native(SEED_Add_IntInt).LocalVar(C.L0).IntOne().EndParms();
	     A.Jump(Top);
	     Ending(A);
     }},
};

UBOOL WriteSeed(const std::string& Path, const TArray<BYTE>& Bytes)
{
	FILE* F = fopen(Path.c_str(), "wb");
	if (!F)
		return 0;
	// An empty array skips fwrite and counts as written.
	const UBOOL Ok = !Bytes.Num() || fwrite(Bytes.GetData(), 1, size_t(Bytes.Num()), F) == size_t(Bytes.Num());
	// The file is closed before Ok is looked at, so the handle is released even after a short
	// write, and an error while flushing also fails the seed.
	return fclose(F) == 0 && Ok;
}
} // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		fprintf(stderr, "usage: ZrFuzzScriptSeeds <folder>\n");
		return 2;
	}
	FFuzzClass* Class = ZrFuzzScript::StartScript();
	if (!Class)
		return 1;
	for (const FSeed& Seed : GSeeds)
	{
		FScriptAssembler A;
		Seed.Body(A, *Class);
		TArray<BYTE> Code;
		ANSICHAR Why[1024] = "";
		if (!A.Finish(Code))
			appToAnsi(*A.GetError(), Why, sizeof(Why));
		else
		{
			// The seed must pass the check the target makes first.
			Class->Main->Script = Code;
			FString Error;
			if (!VerifyScript(Class->Main, &Error))
				appToAnsi(*Error, Why, sizeof(Why));
		}
		if (Why[0])
		{
			fprintf(stderr, "seed %s: %s\n", Seed.Name, Why);
			return 1;
		}
		if (!WriteSeed(std::string(argv[1]) + "/" + Seed.Name, Code))
		{
			perror(Seed.Name);
			return 1;
		}
	}
	return 0;
}
