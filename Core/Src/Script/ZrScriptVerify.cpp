// The code walker and the verifier of loaded script code. The verifier
// runs over every function, state and class when its package loads, so
// that the interpreter only runs code whose tokens are known, whose
// operands and jump targets lie inside the code, and whose property and
// object operands are of the right kind: a local variable is one of the
// function's own, and a variable or function read on the code's own object
// belongs to its class or a class above it. (What is read on another object
// through a context is checked against that object when it runs.)
#include "ZrClass.h"
#include "ZrProp.h"
#include "ZrScriptCore.h"

extern INT GScriptScratchSize;

namespace
{
class FCodeWalker
{
public:
	FCodeWalker(const BYTE* InCode, INT InSize, UStruct* InNode, UBOOL InCheck)
	    : Code(InCode), Size(InSize), Node(InNode), Check(InCheck)
	{
	}

	// Ctx: the expression runs on an object other than the code's own (the
	// member of a context, or what a member hands its context on to).
	UBOOL Expr(INT& Pos, INT Depth = 0, UBOOL Ctx = 0);
	UBOOL Fail(INT Pos, const TCHAR* Why)
	{
		if (Error.Len() == 0)
			Error = FString::Printf(TEXT("%s at %04X: %s"), Node ? *Node->GetFullName() : TEXT("None"), Pos, Why);
		return 0;
	}

	const BYTE* Code;
	INT Size;
	UStruct* Node;
	UBOOL Check;
	FString Error;
	TArray<BYTE> TokenStart; // 1 where a token begins
	TArray<INT> Targets;     // jump targets to check at the end
	TArray<INT> TargetFrom;
	TArray<INT> CaseTargets; // the cases a case links to, checked at the end
	TArray<INT> CaseFrom;

private:
	// The depth of the call an iterator token marks while it is walked (-1:
	// none): its end offset follows its parameters.
	INT IteratorCallDepth = -1;

	UBOOL Need(INT Pos, INT Count) const { return Pos >= 0 && Count >= 0 && SQWORD(Pos) + Count <= Size; }
	UBOOL ReadObj(INT& Pos, UObject*& Obj)
	{
		if (!Need(Pos, 4))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const DWORD Ref = appReadUnaligned<DWORD>(Code + Pos);
		Obj = appDecodeScriptObject(Ref);
		Pos += 4;
		if (Check && Ref != 0 && !Obj)
			return Fail(Pos - 4, TEXT("object operand refers to nothing"));
		return 1;
	}
	UBOOL Skip(INT& Pos, INT Count)
	{
		if (!Need(Pos, Count))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		Pos += Count;
		return 1;
	}
	UBOOL Target(INT From, INT To)
	{
		if (To < 0 || To >= Size)
			return Fail(From, TEXT("jump target outside the code"));
		Targets.AddItem(To);
		TargetFrom.AddItem(From);
		return 1;
	}
	UBOOL Property(INT Pos, UObject* Obj, UClass* Kind, UProperty*& Out)
	{
		Out = nullptr;
		if (!Check)
			return 1;
		if (!Obj || !Obj->IsA(Kind ? Kind : UProperty::StaticClass()))
			return Fail(Pos, TEXT("operand is not a property of the right kind"));
		Out = static_cast<UProperty*>(Obj);
		if (Out->ArrayDim < 1 || Out->ElementSize < 0 || SQWORD(Out->ArrayDim) * Out->ElementSize > SCRIPT_MAX_FRAME ||
		    Out->Offset < 0)
			return Fail(Pos, TEXT("property size out of bounds"));
		const INT ValueSize = Out->GetSize();
		if (ValueSize > GScriptScratchSize)
			GScriptScratchSize = ValueSize;
		return 1;
	}
	UBOOL Params(INT& Pos, INT Depth)
	{
		while (Need(Pos, 1) && Code[Pos] != EX_EndFunctionParms)
			if (!Expr(Pos, Depth + 1))
				return 0;
		if (!Need(Pos, 1))
			return Fail(Pos, TEXT("parameter list without its end"));
		Pos++;
		// Finishing a call looks at the byte after its end for debug
		// information, so a call may not be the last thing in the code.
		if (Pos >= Size)
			return Fail(Pos, TEXT("parameter list ends the code"));
		// An iterator call's end offset follows its parameters at once: that
		// byte is an operand, never debug information.
		if (Depth == IteratorCallDepth)
			return 1;
		if (Need(Pos, 1) && Code[Pos] == EX_DebugInfo)
			return Expr(Pos, Depth + 1);
		return 1;
	}
	UBOOL Token(INT Start, INT& Pos, INT B, INT Depth, UBOOL Ctx);
	// The expression at Pos is a delegate variable or a delegate value (a
	// delegate assignment copies one whole delegate).
	UBOOL DelegateValue(INT Pos) const;
	// The expression at Pos names a variable (what an assignment, an array
	// element or an array's length works on: the handlers take its address
	// and give it no place for a value). Length: an array's length may be
	// assigned.
	UBOOL Variable(INT Pos, UBOOL Length) const;
	// The class whose objects run the code (the class of a function or
	// state, or the class itself).
	UClass* CodeClass() const { return Node ? Node->GetOwnerClass() : nullptr; }
	// A class member read or called on the code's own object must be one of
	// its class or of a class above it.
	UBOOL OwnMember(INT Start, UStruct* Owner, UBOOL Ctx, const TCHAR* Why)
	{
		if (!Check || Ctx)
			return 1;
		UClass* Class = CodeClass();
		if (!Owner || !Class || !Class->IsChildOf(Owner))
			return Fail(Start, Why);
		return 1;
	}
};

UBOOL FCodeWalker::Expr(INT& Pos, INT Depth, UBOOL Ctx)
{
	if (Depth > SCRIPT_MAX_NESTING)
		return Fail(Pos, TEXT("expressions nested too deeply"));
	if (!Need(Pos, 1))
		return Fail(Pos, TEXT("expression runs past the end of the code"));
	const INT Start = Pos;
	if (Check)
		TokenStart(Start) = 1;
	const INT B = Code[Pos++];
	// Inside a statement every token runs through its handler; a return or
	// a label table has none (the runner and the state code take them).
	if (Check && Depth > 0 && B < EX_ExtendedNative && GNatives[B] == &ZrExecUndefined)
		return Fail(Start, TEXT("token that is not an expression inside a statement"));
	return Token(Start, Pos, B, Depth, Ctx);
}

UBOOL FCodeWalker::Variable(INT Pos, UBOOL Length) const
{
	if (!Need(Pos, 1))
		return 0;
	FCodeWalker Walk(Code, Size, nullptr, 0);
	switch (Code[Pos])
	{
	case EX_LocalVariable:
	case EX_InstanceVariable:
	case EX_DefaultVariable:
	case EX_NativeParm:
	case EX_BoolVariable: return 1;
	case EX_DynArrayLength: return Length && Variable(Pos + 1, 0);
	case EX_StructMember: return Variable(Pos + 5, 0);
	case EX_ArrayElement:
	case EX_DynArrayElement:
	{
		// The array follows the index.
		INT Array = Pos + 1;
		return Walk.Expr(Array, 1) && Variable(Array, 0);
	}
	case EX_Context:
	case EX_ClassContext:
	{
		INT Member = Pos + 1;
		return Walk.Expr(Member, 1) && Variable(Member + 3, Length);
	}
	default: return 0;
	}
}

UBOOL FCodeWalker::DelegateValue(INT Pos) const
{
	if (!Need(Pos, 1))
		return 0;
	switch (Code[Pos])
	{
	case EX_DelegateProperty: return 1;
	case EX_LocalVariable:
	case EX_InstanceVariable:
	case EX_DefaultVariable:
	{
		if (!Need(Pos + 1, 4))
			return 0;
		UObject* Obj = appDecodeScriptObject(appReadUnaligned<DWORD>(Code + Pos + 1));
		return Obj && Obj->IsA(UDelegateProperty::StaticClass());
	}
	case EX_Context:
	case EX_ClassContext:
	{
		// The member follows the object expression and the skip count.
		FCodeWalker Walk(Code, Size, nullptr, 0);
		INT Member = Pos + 1;
		return Walk.Expr(Member, 1) && DelegateValue(Member + 3);
	}
	default: return 0;
	}
}

UBOOL FCodeWalker::Token(INT Start, INT& Pos, INT B, INT Depth, UBOOL Ctx)
{
	UObject* Obj = nullptr;
	UProperty* P = nullptr;
	switch (B)
	{
	case EX_LocalVariable:
	case EX_NativeParm:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, nullptr, P))
			return 0;
		if (Check && (!Node->IsA(UFunction::StaticClass()) || SQWORD(P->Offset) + P->GetSize() > Node->PropertiesSize))
			return Fail(Start, TEXT("local variable outside the function's frame"));
		// Another function's local has another frame's layout.
		if (Check && P->GetOuter() != Node)
			return Fail(Start, TEXT("local variable of another function"));
		return 1;
	case EX_InstanceVariable:
	case EX_DefaultVariable:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, nullptr, P))
			return 0;
		if (Check)
		{
			UStruct* Owner = ZrOuterStruct(P);
			if (!Owner || !Owner->IsA(UClass::StaticClass()) ||
			    SQWORD(P->Offset) + P->GetSize() > Owner->PropertiesSize)
				return Fail(Start, TEXT("instance variable outside its class"));
			return OwnMember(Start, Owner, Ctx, TEXT("instance variable of another class"));
		}
		return 1;
	case EX_Return:
	case EX_GotoLabel:
		return Expr(Pos, Depth + 1);
	case EX_EatString:
		return Expr(Pos, Depth + 1, Ctx);
	case EX_DynArrayLength:
		if (Check && !Variable(Pos, 0))
			return Fail(Start, TEXT("array length of something that is not a variable"));
		return Expr(Pos, Depth + 1, Ctx);
	case EX_Switch:
		// The switch runs along its chain of cases, which starts right
		// after the value.
		if (!Skip(Pos, 1) || !Expr(Pos, Depth + 1))
			return 0;
		if (Check && (!Need(Pos, 1) || Code[Pos] != EX_Case))
			return Fail(Start, TEXT("switch without a case after its value"));
		return 1;
	case EX_Jump:
		if (!Need(Pos, 2))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		Pos += 2;
		return !Check || Target(Start, appReadUnaligned<_WORD>(Code + Pos - 2));
	case EX_JumpIfNot:
		if (!Need(Pos, 2))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		Pos += 2;
		if (Check && !Target(Start, appReadUnaligned<_WORD>(Code + Pos - 2)))
			return 0;
		return Expr(Pos, Depth + 1);
	case EX_Assert:
	case EX_Skip:
		return Skip(Pos, 2) && Expr(Pos, Depth + 1);
	case EX_Case:
	{
		if (!Need(Pos, 2))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const _WORD Next = appReadUnaligned<_WORD>(Code + Pos);
		Pos += 2;
		if (Next == 0xFFFF)
			return 1;
		if (Check && !Target(Start, Next))
			return 0;
		if (Check)
		{
			CaseTargets.AddItem(Next);
			CaseFrom.AddItem(Start);
		}
		return Expr(Pos, Depth + 1);
	}
	case EX_LabelTable:
		for (;;)
		{
			if (!Need(Pos, 8))
				return Fail(Pos, TEXT("label table runs past the end of the code"));
			const INT Name = appReadUnaligned<INT>(Code + Pos);
			const INT Offset = appReadUnaligned<INT>(Code + Pos + 4);
			Pos += 8;
			if (Name == NAME_None)
				return 1;
			if (Check && (!FName::GetEntry(Name) || !Target(Start, Offset)))
				return Fail(Start, TEXT("bad label entry"));
		}
	case EX_Let:
	case EX_LetBool:
		if (Check && !Variable(Pos, B == EX_Let))
			return Fail(Start, TEXT("assignment to something that is not a variable"));
		return Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1);
	case EX_LetDelegate:
	{
		const INT Left = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		const INT Right = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (Check && (!DelegateValue(Left) || !DelegateValue(Right)))
			return Fail(Start, TEXT("delegate assignment of something that is not a delegate"));
		return 1;
	}
	case EX_DynArrayElement:
	case EX_ArrayElement:
	{
		// The index runs on the code's own object, the array on the context.
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (Check && !Variable(Pos, 0))
			return Fail(Start, TEXT("element of something that is not a variable"));
		return Expr(Pos, Depth + 1, Ctx);
	}
	case EX_New:
		return Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1);
	case EX_Context:
	case EX_ClassContext:
	{
		// An object context is found on the current object, a class context
		// on the code's own; the member runs on what was found.
		if (!Expr(Pos, Depth + 1, B == EX_Context ? Ctx : 0))
			return 0;
		if (!Need(Pos, 3))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const INT SkipCount = appReadUnaligned<_WORD>(Code + Pos);
		Pos += 3;
		const INT MemberStart = Pos;
		if (!Expr(Pos, Depth + 1, 1))
			return 0;
		if (Check && Pos - MemberStart != SkipCount)
			return Fail(Start, TEXT("context skip does not match its member expression"));
		return 1;
	}
	case EX_MetaCast:
	case EX_DynamicCast:
		if (!ReadObj(Pos, Obj))
			return 0;
		if (Check && Obj && !Obj->IsA(UClass::StaticClass()))
			return Fail(Start, TEXT("cast to something that is not a class"));
		return Expr(Pos, Depth + 1);
	case EX_EndFunctionParms:
		// Only a parameter list ends with it (Params takes it); anywhere
		// else in code that runs it steps back onto itself and the code
		// never moves on. The code of a native function is the list of its
		// parameters that it reads when it is sent as an event, never run.
		// (The run-time skip of verified code passes it as a token.)
		if (!Check || (Depth == 0 && Node && Node->IsA(UFunction::StaticClass()) &&
		               (static_cast<UFunction*>(Node)->FunctionFlags & FUNC_Native)))
			return 1;
		return Fail(Start, TEXT("end of parameters outside a parameter list"));
	case EX_EndOfScript:
		// The code's last byte; running into it is fatal.
		if (Check && Pos != Size)
			return Fail(Start, TEXT("end of script before the end of the code"));
		return 1;
	case EX_Nothing:
	case EX_Stop:
	case EX_Self:
	case EX_IntZero:
	case EX_IntOne:
	case EX_True:
	case EX_False:
	case EX_NoObject:
	case EX_IteratorPop:
	case EX_IteratorNext:
		return 1;
	case EX_VirtualFunction:
	case EX_GlobalFunction:
		return Skip(Pos, 4) && Params(Pos, Depth);
	case EX_FinalFunction:
		if (!ReadObj(Pos, Obj))
			return 0;
		if (Check && (!Obj || !Obj->IsA(UFunction::StaticClass())))
			return Fail(Start, TEXT("call of something that is not a function"));
		if (Check && !OwnMember(Start, static_cast<UFunction*>(Obj)->GetOwnerClass(), Ctx,
		                        TEXT("call of a function of another class")))
			return 0;
		return Params(Pos, Depth);
	case EX_IntConst:
	case EX_FloatConst:
	case EX_NameConst:
		if (!Skip(Pos, 4))
			return 0;
		if (Check && B == EX_NameConst && !FName::GetEntry(appReadUnaligned<INT>(Code + Pos - 4)))
			return Fail(Start, TEXT("name operand is not a name"));
		return 1;
	case EX_ObjectConst:
		return ReadObj(Pos, Obj);
	case EX_StringConst:
		while (Need(Pos, 1) && Code[Pos])
			Pos++;
		return Skip(Pos, 1);
	case EX_UnicodeStringConst:
		while (Need(Pos, 2) && appReadUnaligned<_WORD>(Code + Pos))
			Pos += 2;
		return Skip(Pos, 2);
	case EX_RotationConst:
	case EX_VectorConst:
		return Skip(Pos, 12);
	case EX_ByteConst:
	case EX_IntConstByte:
		return Skip(Pos, 1);
	case EX_BoolVariable:
	{
		if (!Need(Pos, 5))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const BYTE Inner = Code[Pos];
		if (Check)
		{
			if (Inner != EX_LocalVariable && Inner != EX_InstanceVariable && Inner != EX_DefaultVariable)
				return Fail(Start, TEXT("bool variable without a variable token"));
			UObject* Bool = appDecodeScriptObject(appReadUnaligned<DWORD>(Code + Pos + 1));
			if (!Bool || !Bool->IsA(UBoolProperty::StaticClass()))
				return Fail(Start, TEXT("bool variable of a property that is not a bool"));
		}
		return Expr(Pos, Depth + 1, Ctx);
	}
	case EX_Iterator:
	{
		const INT SavedIteratorDepth = IteratorCallDepth;
		IteratorCallDepth = Depth + 1;
		const UBOOL CallOk = Expr(Pos, Depth + 1);
		IteratorCallDepth = SavedIteratorDepth;
		return CallOk && Skip(Pos, 2) &&
		       (!Check || Target(Start, INT(appReadUnaligned<_WORD>(Code + Pos - 2)) + 1));
	}
	case EX_StructCmpEq:
	case EX_StructCmpNe:
		if (!ReadObj(Pos, Obj))
			return 0;
		if (Check && (!Obj || !Obj->IsA(UStruct::StaticClass()) ||
		              static_cast<UStruct*>(Obj)->PropertiesSize > SCRIPT_MAX_FRAME))
			return Fail(Start, TEXT("struct comparison of something that is not a struct"));
		return Expr(Pos, Depth + 1, Ctx) && Expr(Pos, Depth + 1, Ctx);
	case EX_StructMember:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, nullptr, P))
			return 0;
		if (Check)
		{
			UStruct* S = ZrOuterStruct(P);
			if (!S || !S->IsA(UStruct::StaticClass()) || S->PropertiesSize > SCRIPT_MAX_FRAME ||
			    S->PropertiesSize < 0 || SQWORD(P->Offset) + P->GetSize() > S->PropertiesSize)
				return Fail(Start, TEXT("struct member outside its struct"));
		}
		return Expr(Pos, Depth + 1, Ctx);
	case EX_PrimitiveCast:
		if (!Skip(Pos, 1))
			return 0;
		if (Check && GCasts[Code[Pos - 1] < CST_Max ? Code[Pos - 1] : 0] == &ZrExecUndefined)
			return Fail(Start, TEXT("unknown cast code"));
		return Expr(Pos, Depth + 1);
	case EX_DynArrayInsert:
	case EX_DynArrayRemove:
		if (Check && !Variable(Pos, 0))
			return Fail(Start, TEXT("array operation on something that is not a variable"));
		return Expr(Pos, Depth + 1, Ctx) && Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1);
	case EX_DebugInfo:
		if (!Skip(Pos, 13))
			return 0;
		if (Check && appReadUnaligned<INT>(Code + Pos - 13) != DEBUGINFO_VERSION)
			return Fail(Start, TEXT("debug information of an unknown version"));
		return 1;
	case EX_DelegateFunction:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, UDelegateProperty::StaticClass(), P))
			return 0;
		// The delegate is read from the object the call runs on.
		if (Check && !OwnMember(Start, ZrOuterStruct(P), Ctx, TEXT("delegate of another class")))
			return 0;
		return Skip(Pos, 4) && Params(Pos, Depth);
	case EX_DelegateProperty:
		return Skip(Pos, 4);
	default:
		break;
	}
	if (B >= EX_ExtendedNative && B < EX_FirstNative)
	{
		if (!Skip(Pos, 1))
			return 0;
		const INT Number = (B - EX_ExtendedNative) * 256 + Code[Pos - 1];
		if (Number < EX_FirstNative)
			return Token(Start, Pos, Number, Depth, Ctx);
		B = Number;
	}
	if (B >= EX_FirstNative)
	{
		if (Check && GNatives[B] == &ZrExecUndefined)
			return Fail(Start, TEXT("call of a native nobody registered"));
		return Params(Pos, Depth);
	}
	return Fail(Start, TEXT("unknown code token"));
}

// Walks and checks one struct's own code.
UBOOL VerifyCode(UStruct* S, FString* Error)
{
	const INT Size = S->Script.Num();
	if (Size == 0)
		return 1;
	FCodeWalker W(S->Script.GetData(), Size, S, 1);
	if (Size > SCRIPT_MAX_CODE + 1)
		W.Fail(0, TEXT("code too large"));
	else if (S->PropertiesSize < 0 || S->PropertiesSize > SCRIPT_MAX_FRAME)
		W.Fail(0, TEXT("frame too large"));
	else
	{
		W.TokenStart.AddZeroed(Size);
		INT Pos = 0;
		INT Last = 0;
		while (Pos < Size)
		{
			Last = Pos;
			if (!W.Expr(Pos))
			{
				// Every refusal has its reason; one without is still one.
				if (W.Error.Len() == 0)
					W.Fail(Pos, TEXT("damaged code"));
				break;
			}
		}
		if (W.Error.Len() == 0)
		{
			const BYTE End = S->Script(Last);
			if (End != EX_EndOfScript && End != EX_Return && End != EX_Stop && End != EX_Jump)
				W.Fail(Last, TEXT("code runs off its end"));
		}
		for (INT i = 0; W.Error.Len() == 0 && i < W.Targets.Num(); i++)
			if (!W.TokenStart(W.Targets(i)))
				W.Fail(W.TargetFrom(i), TEXT("jump into the middle of a token"));
		// A case links only to the next case of its switch.
		for (INT i = 0; W.Error.Len() == 0 && i < W.CaseTargets.Num(); i++)
			if (S->Script(W.CaseTargets(i)) != EX_Case)
				W.Fail(W.CaseFrom(i), TEXT("case linked to something that is not a case"));
	}
	if (W.Error.Len())
	{
		if (Error)
			*Error = W.Error;
		return 0;
	}
	if (S->PropertiesSize > GScriptScratchSize)
		GScriptScratchSize = S->PropertiesSize;
	return 1;
}
} // namespace

UBOOL ZrSkipExpr(const BYTE* Start, INT Size, INT& Pos)
{
	FCodeWalker W(Start, Size, nullptr, 0);
	return W.Expr(Pos);
}

UBOOL VerifyScript(UStruct* Struct, FString* Error)
{
	guard(VerifyScript);
	if (!Struct)
		return 1;
	if (!VerifyCode(Struct, Error))
		return 0;
	// Functions and states inside the struct (a class's or a state's own).
	for (UField* F = Struct->Children; F; F = F->Next)
		if (F->IsA(UStruct::StaticClass()) && F->GetOuter() == Struct && !F->IsA(UProperty::StaticClass()))
			if (!VerifyScript(static_cast<UStruct*>(F), Error))
				return 0;
	return 1;
	unguard;
}
