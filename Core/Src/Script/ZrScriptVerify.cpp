// The code walker and the verifier of loaded script code. The verifier
// runs over every function, state and class when its package loads, so
// that the interpreter only runs code whose tokens are known, whose
// operands and jump targets lie inside the code, and whose property and
// object operands are of the right kind.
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

	UBOOL Expr(INT& Pos, INT Depth = 0);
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

private:
	// The depth of the call an iterator token marks while it is walked (-1:
	// none): its end offset follows its parameters.
	INT IteratorCallDepth = -1;

	UBOOL Need(INT Pos, INT Count) const { return Pos >= 0 && Count >= 0 && SQWORD(Pos) + Count <= Size; }
	UBOOL ReadObj(INT& Pos, UObject*& Obj)
	{
		if (!Need(Pos, 4))
			return 0;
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
	UBOOL Token(INT Start, INT& Pos, INT B, INT Depth);
};

UBOOL FCodeWalker::Expr(INT& Pos, INT Depth)
{
	if (Depth > SCRIPT_MAX_NESTING)
		return Fail(Pos, TEXT("expressions nested too deeply"));
	if (!Need(Pos, 1))
		return Fail(Pos, TEXT("expression runs past the end of the code"));
	const INT Start = Pos;
	if (Check)
		TokenStart(Start) = 1;
	const INT B = Code[Pos++];
	return Token(Start, Pos, B, Depth);
}

UBOOL FCodeWalker::Token(INT Start, INT& Pos, INT B, INT Depth)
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
		return 1;
	case EX_InstanceVariable:
	case EX_DefaultVariable:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, nullptr, P))
			return 0;
		if (Check)
		{
			UStruct* Owner = P->GetOuterStruct();
			if (!Owner || !Owner->IsA(UClass::StaticClass()) ||
			    SQWORD(P->Offset) + P->GetSize() > Owner->PropertiesSize)
				return Fail(Start, TEXT("instance variable outside its class"));
		}
		return 1;
	case EX_Return:
	case EX_GotoLabel:
	case EX_EatString:
	case EX_DynArrayLength:
		return Expr(Pos, Depth + 1);
	case EX_Switch:
		return Skip(Pos, 1) && Expr(Pos, Depth + 1);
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
	case EX_LetDelegate:
	case EX_DynArrayElement:
	case EX_ArrayElement:
		return Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1);
	case EX_New:
		return Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1);
	case EX_Context:
	case EX_ClassContext:
	{
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (!Need(Pos, 3))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const INT SkipCount = appReadUnaligned<_WORD>(Code + Pos);
		Pos += 3;
		const INT MemberStart = Pos;
		if (!Expr(Pos, Depth + 1))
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
	case EX_Nothing:
	case EX_Stop:
	case EX_EndFunctionParms:
	case EX_Self:
	case EX_IntZero:
	case EX_IntOne:
	case EX_True:
	case EX_False:
	case EX_NoObject:
	case EX_IteratorPop:
	case EX_IteratorNext:
	case EX_EndOfScript:
		return 1;
	case EX_VirtualFunction:
	case EX_GlobalFunction:
		return Skip(Pos, 4) && Params(Pos, Depth);
	case EX_FinalFunction:
		if (!ReadObj(Pos, Obj))
			return 0;
		if (Check && (!Obj || !Obj->IsA(UFunction::StaticClass())))
			return Fail(Start, TEXT("call of something that is not a function"));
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
		return Expr(Pos, Depth + 1);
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
		return Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1);
	case EX_StructMember:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, nullptr, P))
			return 0;
		if (Check)
		{
			UStruct* S = P->GetOuterStruct();
			if (!S || !S->IsA(UStruct::StaticClass()) || S->PropertiesSize > SCRIPT_MAX_FRAME ||
			    S->PropertiesSize < 0 || SQWORD(P->Offset) + P->GetSize() > S->PropertiesSize)
				return Fail(Start, TEXT("struct member outside its struct"));
		}
		return Expr(Pos, Depth + 1);
	case EX_PrimitiveCast:
		if (!Skip(Pos, 1))
			return 0;
		if (Check && GCasts[Code[Pos - 1] < CST_Max ? Code[Pos - 1] : 0] == &ZrExecUndefined)
			return Fail(Start, TEXT("unknown cast code"));
		return Expr(Pos, Depth + 1);
	case EX_DynArrayInsert:
	case EX_DynArrayRemove:
		return Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1) && Expr(Pos, Depth + 1);
	case EX_DebugInfo:
		if (!Skip(Pos, 13))
			return 0;
		if (Check && appReadUnaligned<INT>(Code + Pos - 13) != DEBUGINFO_VERSION)
			return Fail(Start, TEXT("debug information of an unknown version"));
		return 1;
	case EX_DelegateFunction:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, UDelegateProperty::StaticClass(), P))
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
			return Token(Start, Pos, Number, Depth);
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
				break;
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
