// The string operators and functions of script, the string-discarding
// token, and the registration and name table of the value natives.
#include "ZrNativesValueTypes.h"
#include "ZrProp.h"
#include "ZrScriptFast.h"

using namespace ZrNativeArgs;

namespace
{
// Whether the operands from Code up to the end of the parameters only read:
// constants and plain variables under their built-in handlers. While they
// are evaluated no string variable can change, so an operand before them
// may be read where it lies.
UBOOL OperandsOnlyRead(const BYTE* Code)
{
	for (INT Count = 0; Count < 8; Count++)
	{
		const BYTE Token = *Code;
		if (Token == EX_EndFunctionParms)
			return 1;
		if (GNatives[Token] != ZrBuiltinTokenHandler(Token))
			return 0;
		switch (Token)
		{
		case EX_LocalVariable:
		case EX_InstanceVariable:
		case EX_IntConst:
		case EX_FloatConst: Code += 1 + 4; break;
		case EX_IntConstByte: Code += 2; break;
		case EX_Nothing:
		case EX_IntZero:
		case EX_IntOne:
		case EX_True:
		case EX_False: Code += 1; break;
		case EX_StringConst:
			for (Code++; *Code; Code++)
			{
			}
			Code++;
			break;
		default: return 0;
		}
	}
	return 0;
}

// Whether the operand at Code is a plain string variable (a local or
// instance variable token with its built-in handler).
UBOOL IsPlainStringVariable(const BYTE* Code)
{
	const BYTE Token = *Code;
	if ((Token != EX_LocalVariable && Token != EX_InstanceVariable) || GNatives[Token] != ZrBuiltinTokenHandler(Token))
		return 0;
	const DWORD Ref = appReadUnaligned<DWORD>(Code + 1);
	UObject* Obj = Ref - 1 < 0x7FFFFFFFu ? UObject::GetIndexedObject(static_cast<INT>(Ref - 1)) : nullptr;
	return Obj && Obj->GetClass() == UStrProperty::StaticClass() && static_cast<UProperty*>(Obj)->ArrayDim == 1;
}

// A string operand that is only read. A plain string variable is read
// where it lies: the token runs without a result, which leaves the globals
// as it always does and skips the copy. Anything else is stepped into
// Temp. The reference holds until the next operand runs, so this is for a
// native's last operand.
const FString& ReadStringOperand(FFrame& Stack, FString& Temp)
{
	if (IsPlainStringVariable(Stack.Code))
	{
		Stack.Step(Stack.Object, nullptr);
		return *reinterpret_cast<const FString*>(GPropAddr);
	}
	Stack.Step(Stack.Object, &Temp);
	return Temp;
}

// The same for an operand that more operands follow: read in place only
// when those only read (OperandsOnlyRead), so that the variable holds its
// value until the native has used it.
const FString& ReadLeadingStringOperand(FFrame& Stack, FString& Temp)
{
	if (IsPlainStringVariable(Stack.Code) && OperandsOnlyRead(Stack.Code + 1 + 4))
	{
		Stack.Step(Stack.Object, nullptr);
		return *reinterpret_cast<const FString*>(GPropAddr);
	}
	Stack.Step(Stack.Object, &Temp);
	return Temp;
}

// The text of a last string operand that is only searched for: a string
// constant of the code is read into Chars (as its token reads it, at most
// 1023 characters) without making a string; anything else as
// ReadStringOperand reads it.
template <INT N> const TCHAR* ReadStringText(FFrame& Stack, FString& Temp, TCHAR (&Chars)[N])
{
	if (*Stack.Code == EX_StringConst && GNatives[EX_StringConst] == ZrBuiltinTokenHandler(EX_StringConst))
	{
		const BYTE* Start = Stack.Code + 1;
		INT Len = 0;
		while (Start[Len] && Len < N)
			Len++;
		if (Len < N)
		{
			const INT Keep = Len < 1023 ? Len : 1023;
			for (INT i = 0; i < Keep; i++)
				Chars[i] = Start[i];
			Chars[Keep] = 0;
			Stack.Code = const_cast<BYTE*>(Start) + Len + 1;
			return Chars;
		}
	}
	return *ReadStringOperand(Stack, Temp);
}

// Length of a text.
INT TextLen(const TCHAR* S)
{
	INT N = 0;
	while (S[N])
		N++;
	return N;
}

// A string of Count characters from S (no data when Count is 0).
FString MakeString(const TCHAR* S, INT Count)
{
	FString Out;
	if (Count > 0)
	{
		TArray<TCHAR>& Chars = Out.GetCharArray();
		Chars.Add(Count + 1);
		appMemcpy(Chars.GetData(), S, SQWORD(Count) * sizeof(TCHAR));
		Chars(Count) = 0;
	}
	return Out;
}

// Whether a string of ALen + Extra + BLen characters stays within the cap;
// when it does not, the operation What is refused with one script warning.
// The characters a string that fits copies count toward the runaway limit.
UBOOL StringFits(FFrame& Stack, const TCHAR* What, INT ALen, INT Extra, INT BLen)
{
	const SQWORD Len = SQWORD(ALen) + Extra + BLen;
	if (Len <= SCRIPT_MAX_STRING_LEN)
	{
		ZrChargeScriptWork(Stack, Len * SQWORD(sizeof(TCHAR)));
		return 1;
	}
	Stack.Reportf(NAME_Warning, TEXT("%s refused: its string of %i characters would pass the string length cap of %i"),
	              What, INT(Len > SQWORD(MAXINT) ? SQWORD(MAXINT) : Len), INT(SCRIPT_MAX_STRING_LEN));
	return 0;
}

// A followed by B.
FString Join(const TCHAR* A, INT ALen, const TCHAR* B, INT BLen)
{
	FString Out;
	if (ALen + BLen > 0)
	{
		TArray<TCHAR>& Chars = Out.GetCharArray();
		Chars.Add(ALen + BLen + 1);
		appMemcpy(Chars.GetData(), A, SQWORD(ALen) * sizeof(TCHAR));
		appMemcpy(Chars.GetData() + ALen, B, SQWORD(BLen) * sizeof(TCHAR));
		Chars(ALen + BLen) = 0;
	}
	return Out;
}

FString JoinBlank(const FString& A, const TCHAR* B, INT BLen)
{
	FString Out;
	TArray<TCHAR>& Chars = Out.GetCharArray();
	const INT ALen = A.Len();
	Chars.Add(ALen + BLen + 2);
	appMemcpy(Chars.GetData(), *A, SQWORD(ALen) * sizeof(TCHAR));
	Chars(ALen) = ' ';
	appMemcpy(Chars.GetData() + ALen + 1, B, SQWORD(BLen) * sizeof(TCHAR));
	Chars(ALen + BLen + 1) = 0;
	return Out;
}

// The first position of Find in S (identical code units), -1 when there is
// none or Find is empty.
INT Find(const TCHAR* S, const TCHAR* Find)
{
	if (!*Find)
		return INDEX_NONE;
	const TCHAR* At = appStrstr(S, Find);
	return At ? INT(At - S) : INDEX_NONE;
}

TCHAR FoldUpper(TCHAR C)
{
	return (C >= 'a' && C <= 'z') ? TCHAR(C - ('a' - 'A')) : C;
}
TCHAR FoldLower(TCHAR C)
{
	return (C >= 'A' && C <= 'Z') ? TCHAR(C + ('a' - 'A')) : C;
}
FString MapChars(const FString& S, TCHAR (*Map)(TCHAR))
{
	FString Out(S);
	for (INT i = 0; i < Out.Len(); i++)
		Out[i] = Map(Out[i]);
	return Out;
}

INT Sign(INT V)
{
	return V < 0 ? -1 : V > 0 ? 1 : 0;
}
} // namespace

namespace ZrNativesB
{
void execConcat_StringString(UObject*, FFrame& Stack, void* Res)
{
	guard(execConcat_StringString);
	FString TempA, TempB;
	const FString& A = ReadLeadingStringOperand(Stack, TempA);
	const FString& B = ReadStringOperand(Stack, TempB);
	P_FINISH;
	// Refused, the result is the left operand.
	if (!StringFits(Stack, TEXT("Concatenation ($)"), A.Len(), 0, B.Len()))
		Result(Res, A);
	else
		Result(Res, Join(*A, A.Len(), *B, B.Len()));
	unguard;
}

void execConcatEqual_StringString(UObject*, FFrame& Stack, void* Res)
{
	guard(execConcatEqual_StringString);
	TOut<FString> A(Stack);
	const FString B = Get<FString>(Stack);
	P_FINISH;
	const FString Old = A.Get();
	// Refused, the operand keeps its value.
	if (StringFits(Stack, TEXT("Concatenation ($=)"), Old.Len(), 0, B.Len()))
		A.Set(Join(*Old, Old.Len(), *B, B.Len()));
	Result(Res, A.Get());
	unguard;
}

void execAt_StringString(UObject*, FFrame& Stack, void* Res)
{
	guard(execAt_StringString);
	FString TempA, TempB;
	const FString& A = ReadLeadingStringOperand(Stack, TempA);
	const FString& B = ReadStringOperand(Stack, TempB);
	P_FINISH;
	if (!StringFits(Stack, TEXT("Concatenation (@)"), A.Len(), 1, B.Len()))
		Result(Res, A);
	else
		Result(Res, JoinBlank(A, *B, B.Len()));
	unguard;
}

void execAtEqual_StringString(UObject*, FFrame& Stack, void* Res)
{
	guard(execAtEqual_StringString);
	TOut<FString> A(Stack);
	const FString B = Get<FString>(Stack);
	P_FINISH;
	// The appended text is at most 4095 characters: the blank and the
	// first 4094 of B.
	const INT BLen = B.Len() < 4094 ? B.Len() : 4094;
	const FString Old = A.Get();
	if (StringFits(Stack, TEXT("Concatenation (@=)"), Old.Len(), 1, BLen))
		A.Set(JoinBlank(Old, *B, BLen));
	Result(Res, A.Get());
	unguard;
}

#define ZR_STRING_COMPARE(Name, Op)                                                                                    \
	void exec##Name(UObject*, FFrame& Stack, void* Res)                                                                \
	{                                                                                                                  \
		guard(exec##Name);                                                                                             \
		FString TempA, TempB;                                                                                          \
		const FString& A = ReadLeadingStringOperand(Stack, TempA);                                                     \
		const FString& B = ReadStringOperand(Stack, TempB);                                                            \
		P_FINISH;                                                                                                      \
		Result<UBOOL>(Res, appStrcmp(*A, *B) Op 0);                                                                    \
		unguard;                                                                                                       \
	}
ZR_STRING_COMPARE(Less_StringString, <)
ZR_STRING_COMPARE(Greater_StringString, >)
ZR_STRING_COMPARE(LessEqual_StringString, <=)
ZR_STRING_COMPARE(GreaterEqual_StringString, >=)
ZR_STRING_COMPARE(EqualEqual_StringString, ==)
ZR_STRING_COMPARE(NotEqual_StringString, !=)
#undef ZR_STRING_COMPARE

void execComplementEqual_StringString(UObject*, FFrame& Stack, void* Res)
{
	guard(execComplementEqual_StringString);
	const FString A = Get<FString>(Stack);
	const FString B = Get<FString>(Stack);
	P_FINISH;
	Result<UBOOL>(Res, appStricmp(*A, *B) == 0);
	unguard;
}

void execSubtractEqual_StringString(UObject*, FFrame& Stack, void* Res)
{
	guard(execSubtractEqual_StringString);
	TOut<FString> A(Stack);
	const FString B = Get<FString>(Stack);
	P_FINISH;
	FString Rest = A.Get();
	FString Accum;
	UBOOL Found = 0;
	const INT BLen = B.Len();
	for (INT P = Find(*Rest, *B); P != INDEX_NONE; P = Find(*Rest, *B))
	{
		Found = 1;
		Accum += MakeString(*Rest, P);
		Rest = MakeString(*Rest + P + BLen, Rest.Len() - P - BLen);
	}
	if (Found)
		A.Set(Join(*Accum, Accum.Len(), *Rest, Rest.Len()));
	Result(Res, A.Get());
	unguard;
}

void execLen(UObject*, FFrame& Stack, void* Res)
{
	guard(execLen);
	FString Temp;
	const FString& S = ReadStringOperand(Stack, Temp);
	P_FINISH;
	Result<INT>(Res, S.Len());
	unguard;
}

void execInStr(UObject*, FFrame& Stack, void* Res)
{
	guard(execInStr);
	FString TempS, TempT;
	const FString& S = ReadLeadingStringOperand(Stack, TempS);
	TCHAR Chars[128];
	const TCHAR* T = ReadStringText(Stack, TempT, Chars);
	P_FINISH;
	Result<INT>(Res, Find(*S, T));
	unguard;
}

void execMid(UObject*, FFrame& Stack, void* Res)
{
	guard(execMid);
	FString Temp;
	const FString& S = ReadLeadingStringOperand(Stack, Temp);
	const INT I = Get<INT>(Stack);
	const INT J = Get<INT>(Stack, 65535);
	P_FINISH;
	const DWORD L = DWORD(S.Len());
	DWORD Start = DWORD(I);
	if (Start > L)
		Start = L;
	DWORD End = DWORD(I) + DWORD(J);
	if (End < Start)
		End = Start;
	else if (End > L)
		End = L;
	Result(Res, MakeString(*S + Start, INT(End - Start)));
	unguard;
}

void execLeft(UObject*, FFrame& Stack, void* Res)
{
	guard(execLeft);
	FString Temp;
	const FString& S = ReadLeadingStringOperand(Stack, Temp);
	INT I = Get<INT>(Stack);
	P_FINISH;
	I = I < 0 ? 0 : (I > S.Len() ? S.Len() : I);
	Result(Res, MakeString(*S, I));
	unguard;
}

void execRight(UObject*, FFrame& Stack, void* Res)
{
	guard(execRight);
	FString Temp;
	const FString& S = ReadLeadingStringOperand(Stack, Temp);
	INT I = Get<INT>(Stack);
	P_FINISH;
	I = I < 0 ? 0 : (I > S.Len() ? S.Len() : I);
	Result(Res, MakeString(*S + S.Len() - I, I));
	unguard;
}

void execCaps(UObject*, FFrame& Stack, void* Res)
{
	guard(execCaps);
	FString Temp;
	const FString& S = ReadStringOperand(Stack, Temp);
	P_FINISH;
	Result(Res, MapChars(S, &FoldUpper));
	unguard;
}

void execLocs(UObject*, FFrame& Stack, void* Res)
{
	guard(execLocs);
	FString Temp;
	const FString& S = ReadStringOperand(Stack, Temp);
	P_FINISH;
	Result(Res, MapChars(S, &FoldLower));
	unguard;
}

void execStrCmp(UObject*, FFrame& Stack, void* Res)
{
	guard(execStrCmp);
	const FString S = Get<FString>(Stack);
	const FString T = Get<FString>(Stack);
	const INT N = Get<INT>(Stack, -1);
	const UBOOL bCase = Get<UBOOL>(Stack, 0);
	P_FINISH;
	INT Cmp;
	if (N == 0)
		Cmp = 0;
	else if (N < 0)
		Cmp = bCase ? appStrcmp(*S, *T) : appStricmp(*S, *T);
	else
		Cmp = bCase ? appStrncmp(*S, *T, N) : appStrnicmp(*S, *T, N);
	Result<INT>(Res, Sign(Cmp));
	unguard;
}

void execRepl(UObject*, FFrame& Stack, void* Res)
{
	guard(execRepl);
	const FString Src = Get<FString>(Stack);
	const FString Match = Get<FString>(Stack);
	const FString With = Get<FString>(Stack);
	const UBOOL bCase = Get<UBOOL>(Stack, 0);
	P_FINISH;
	const FString Key = bCase ? Match : MapChars(Match, &FoldUpper);
	const FString Hay = bCase ? Src : MapChars(Src, &FoldUpper);
	const INT MatchLen = Match.Len();
	// One walk finds the matches (each search starts after the last match,
	// so the work stays linear in the source), the longest string the
	// replacement passes through is checked against the cap, and the result
	// is built once.
	TArray<INT> At;
	for (INT From = 0;;)
	{
		const INT P = Find(*Hay + From, *Key);
		if (P == INDEX_NONE)
			break;
		At.AddItem(From + P);
		From += P + MatchLen;
	}
	if (At.Num() == 0)
	{
		Result(Res, Src);
		return;
	}
	// Each replacement changes the length by the same step, so the longest
	// string is the first replacement's or the last one's.
	const SQWORD Step = SQWORD(With.Len()) - MatchLen;
	const SQWORD Longest = SQWORD(Src.Len()) + (Step > 0 ? Step * At.Num() : Step);
	if (!StringFits(Stack, TEXT("Repl"), INT(Longest > SQWORD(MAXINT) ? SQWORD(MAXINT) : Longest), 0, 0))
	{
		// Refused, the result is the source as it was.
		Result(Res, Src);
		return;
	}
	const INT Len = INT(SQWORD(Src.Len()) + Step * At.Num());
	FString Out;
	if (Len > 0)
	{
		TArray<TCHAR>& Chars = Out.GetCharArray();
		Chars.Add(Len + 1);
		TCHAR* To = Chars.GetData();
		INT From = 0;
		for (INT i = 0; i < At.Num(); i++)
		{
			appMemcpy(To, *Src + From, SQWORD(At(i) - From) * sizeof(TCHAR));
			To += At(i) - From;
			appMemcpy(To, *With, SQWORD(With.Len()) * sizeof(TCHAR));
			To += With.Len();
			From = At(i) + MatchLen;
		}
		appMemcpy(To, *Src + From, SQWORD(Src.Len() - From) * sizeof(TCHAR));
		Chars(Len) = 0;
	}
	Result(Res, Out);
	unguard;
}

void execEval(UObject*, FFrame& Stack, void* Res)
{
	guard(execEval);
	const UBOOL C = Get<UBOOL>(Stack);
	const FString A = Get<FString>(Stack);
	const FString B = Get<FString>(Stack);
	P_FINISH;
	Result(Res, C ? A : B);
	unguard;
}

void execChr(UObject*, FFrame& Stack, void* Res)
{
	guard(execChr);
	const INT I = Get<INT>(Stack);
	P_FINISH;
	const TCHAR C = TCHAR(DWORD(I) & 0xFFFF);
	Result(Res, MakeString(&C, C ? 1 : 0));
	unguard;
}

void execAsc(UObject*, FFrame& Stack, void* Res)
{
	guard(execAsc);
	FString Temp;
	const FString& S = ReadStringOperand(Stack, Temp);
	P_FINISH;
	Result<INT>(Res, INT((*S)[0]));
	unguard;
}

void execDivide(UObject*, FFrame& Stack, void* Res)
{
	guard(execDivide);
	const FString Src = Get<FString>(Stack);
	const FString Divider = Get<FString>(Stack);
	TOut<FString> L(Stack);
	TOut<FString> R(Stack);
	P_FINISH;
	const INT P = Find(*Src, *Divider);
	if (P == INDEX_NONE)
	{
		Result<UBOOL>(Res, 0);
		return;
	}
	const INT After = P + Divider.Len();
	L.Set(MakeString(*Src, P));
	R.Set(MakeString(*Src + After, Src.Len() - After));
	Result<UBOOL>(Res, 1);
	unguard;
}

void execSplit(UObject*, FFrame& Stack, void* Res)
{
	guard(execSplit);
	const FString Src = Get<FString>(Stack);
	const FString Divider = Get<FString>(Stack);
	TOut<TArray<FString>> Parts(Stack);
	P_FINISH;
	TArray<FString> Pieces;
	const TCHAR* Rest = *Src;
	for (INT P = Find(Rest, *Divider); P != INDEX_NONE; P = Find(Rest, *Divider))
	{
		new (Pieces) FString(MakeString(Rest, P));
		Rest += P + Divider.Len();
	}
	new (Pieces) FString(MakeString(Rest, TextLen(Rest)));
	Parts.Set(Pieces);
	Result<INT>(Res, Pieces.Num());
	unguard;
}

void execEatString(UObject* Context, FFrame& Stack, void*)
{
	guard(execEatString);
	FString Discarded;
	Stack.Step(Context, &Discarded);
	unguard;
}
} // namespace ZrNativesB

/*-----------------------------------------------------------------------------
    Registration and name table.
-----------------------------------------------------------------------------*/

namespace
{
enum ENativeKind
{
	N,
	C,
	T
};
struct FNativeBEntry
{
	Native Func;
	ENativeKind Kind;
	INT Number;
};
#define ZR_NATIVE_B_ENTRY(Name, Kind, Number) {&ZrNativesB::exec##Name, Kind, Number},
const FNativeBEntry GNativesB[] = {ZR_STRING_NATIVES(ZR_NATIVE_B_ENTRY) ZR_VECTOR_NATIVES(ZR_NATIVE_B_ENTRY)
                                       ZR_ROTATOR_NATIVES(ZR_NATIVE_B_ENTRY) ZR_QUAT_NATIVES(ZR_NATIVE_B_ENTRY)};
#undef ZR_NATIVE_B_ENTRY
} // namespace

#define ZR_NATIVE_B_ROW(Name, Kind, Number) {TEXT("intUObjectexec") TEXT(#Name), &ZrNativesB::exec##Name},
const FNativeNameRow GCoreUObjectNativesB[] = {ZR_STRING_NATIVES(ZR_NATIVE_B_ROW) ZR_VECTOR_NATIVES(ZR_NATIVE_B_ROW)
                                                   ZR_ROTATOR_NATIVES(ZR_NATIVE_B_ROW)
                                                       ZR_QUAT_NATIVES(ZR_NATIVE_B_ROW){nullptr, nullptr}};
#undef ZR_NATIVE_B_ROW

void* FindCoreUObjectNativeB(const TCHAR* Name)
{
	guard(FindCoreUObjectNativeB);
	if (!Name)
		return nullptr;
	for (const FNativeNameRow* Row = GCoreUObjectNativesB; Row->Name; Row++)
		if (appStrcmp(Row->Name, Name) == 0)
			return const_cast<Native*>(&Row->Func);
	return nullptr;
	unguard;
}

void RegisterCoreNativesB()
{
	guard(RegisterCoreNativesB);
	static UBOOL Registered = 0;
	if (Registered)
		return;
	Registered = 1;
	for (const FNativeBEntry& E : GNativesB)
	{
		if (E.Kind == C)
			GRegisterCast(E.Number, E.Func);
		else
			GRegisterNative(E.Number, E.Func);
	}
	unguard;
}
