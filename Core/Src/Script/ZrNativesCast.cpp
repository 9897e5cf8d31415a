// The primitive conversions of script: among byte, int, bool, float,
// string, name and object. Each steps its one operand into a zeroed local
// of the source type and writes the converted value; it reads no
// end-of-parameters token. They sit in GCasts at their cast codes and are
// also bound by name.
#include "ZrClass.h"
#include "ZrFloat.h"
#include "ZrNativeCatalogue.h"
#include "ZrObject.h"
#include "ZrProp.h"
#include "ZrString.h"
#include "ZrNativesValueTypes.h"

#include <cmath>

namespace
{
// The expression is run on the frame's own object, not on the context passed to the conversion,
// which is why the functions below leave that parameter unnamed. An operand that writes nothing
// yields zero.
template <typename T> T StepOperand(FFrame& Stack)
{
	T V{};
	Stack.Step(Stack.Object, &V);
	return V;
}

void execByteToInt(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<INT*>(Result) = StepOperand<BYTE>(Stack);
}
void execByteToBool(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<UBOOL*>(Result) = StepOperand<BYTE>(Stack) ? 1 : 0;
}
void execByteToFloat(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<FLOAT*>(Result) = StepOperand<BYTE>(Stack);
}
// Keeps the low eight bits: 300 gives 44 and -1 gives 255. Nothing is clamped.
void execIntToByte(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<BYTE*>(Result) = static_cast<BYTE>(static_cast<DWORD>(StepOperand<INT>(Stack)) & 0xFF);
}
void execIntToBool(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<UBOOL*>(Result) = StepOperand<INT>(Stack) ? 1 : 0;
}
void execIntToFloat(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<FLOAT*>(Result) = static_cast<FLOAT>(StepOperand<INT>(Stack));
}
// The operand is read as a full DWORD, and bit 0 alone decides the result.
void execBoolToByte(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<BYTE*>(Result) = static_cast<BYTE>(StepOperand<DWORD>(Stack) & 1);
}
void execBoolToInt(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<INT*>(Result) = static_cast<INT>(StepOperand<DWORD>(Stack) & 1);
}
void execBoolToFloat(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<FLOAT*>(Result) = (StepOperand<DWORD>(Stack) & 1) ? 1.f : 0.f;
}
void execFloatToByte(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<BYTE*>(Result) = appTruncByte(StepOperand<FLOAT>(Stack));
}
void execFloatToInt(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<INT*>(Result) = appTrunc(StepOperand<FLOAT>(Stack));
}
// Both zeros give false. The value is not truncated first, so 0.25 is true although its integer
// part is 0.
void execFloatToBool(UObject*, FFrame& Stack, void* Result)
{
	// NaN is not equal to zero: true.
	*static_cast<UBOOL*>(Result) = StepOperand<FLOAT>(Stack) == 0.f ? 0 : 1;
}
void execObjectToBool(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<UBOOL*>(Result) = StepOperand<UObject*>(Stack) != nullptr;
}
void execNameToBool(UObject*, FFrame& Stack, void* Result)
{
	// The local starts as NAME_None, so an operand that writes nothing converts to false.
	FName N = NAME_None;
	Stack.Step(Stack.Object, &N);
	*static_cast<UBOOL*>(Result) = N != NAME_None;
}
// The text is read as an integer first and then cut to its low eight bits, as in execIntToByte:
// "300" gives 44.
void execStringToByte(UObject*, FFrame& Stack, void* Result)
{
	FString S;
	Stack.Step(Stack.Object, &S);
	*static_cast<BYTE*>(Result) = static_cast<BYTE>(static_cast<DWORD>(appAtoi(*S)) & 0xFF);
}
void execStringToInt(UObject*, FFrame& Stack, void* Result)
{
	FString S;
	Stack.Step(Stack.Object, &S);
	*static_cast<INT*>(Result) = appAtoi(*S);
}
void execStringToBool(UObject*, FFrame& Stack, void* Result)
{
	FString S;
	Stack.Step(Stack.Object, &S);
	UBOOL V;
	// The words are tried before the number, without regard to case. GTrue and GFalse are the
	// texts execBoolToString writes, so its output converts back to the same value. Other text
	// goes by its number: "2" is true, "0" is false.
	if (appStricmp(*S, TEXT("True")) == 0 || appStricmp(*S, GTrue) == 0)
		V = 1;
	else if (appStricmp(*S, TEXT("False")) == 0 || appStricmp(*S, GFalse) == 0)
		V = 0;
	else
		V = appAtoi(*S) != 0;
	*static_cast<UBOOL*>(Result) = V;
}
void execStringToFloat(UObject*, FFrame& Stack, void* Result)
{
	FString S;
	Stack.Step(Stack.Object, &S);
	*static_cast<FLOAT*>(Result) = appAtof(*S);
}
// An integer's decimal text, as "%i" writes it, without the formatter.
FString ZrCastIntText(INT V)
{
	// The longest text, "-2147483648", takes 11 characters and the terminator one more, so 16
	// leave room.
	TCHAR Text[16];
	TCHAR* P = Text + ARRAY_COUNT(Text) - 1;
	*P = 0;
	// The magnitude is formed in unsigned arithmetic because the lowest INT has no positive
	// counterpart: -2147483648 becomes 2147483648, where a signed negation would overflow.
	DWORD U = V < 0 ? 0u - DWORD(V) : DWORD(V);
	// Digits come out lowest first, so the text is built backwards from the terminator. The body
	// runs at least once, which makes 0 the text "0" and not an empty one.
	do
	{
		*--P = TCHAR('0' + U % 10);
		U /= 10;
	} while (U);
	if (V < 0)
		*--P = '-';
	return FString(P);
}
void execByteToString(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<FString*>(Result) = ZrCastIntText(INT(StepOperand<BYTE>(Stack)));
}
void execIntToString(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<FString*>(Result) = ZrCastIntText(StepOperand<INT>(Stack));
}
void execBoolToString(UObject*, FFrame& Stack, void* Result)
{
	*static_cast<FString*>(Result) = StepOperand<DWORD>(Stack) ? GTrue : GFalse;
}
void execFloatToString(UObject*, FFrame& Stack, void* Result)
{
	// ZrFixed2Text needs this size: its fallback branch writes up to 47 characters and a
	// terminator.
	TCHAR Text[48];
	const INT Len = ZrFixed2Text(StepOperand<FLOAT>(Stack), Text);
	*static_cast<FString*>(Result) = FString(Len, Text);
}
void execObjectToString(UObject*, FFrame& Stack, void* Result)
{
	UObject* Obj = StepOperand<UObject*>(Stack);
	// Never the localised "none" text.
	*static_cast<FString*>(Result) = Obj ? Obj->GetPathName() : FString(TEXT("None"));
}
void execNameToString(UObject*, FFrame& Stack, void* Result)
{
	FName N = NAME_None;
	Stack.Step(Stack.Object, &N);
	*static_cast<FString*>(Result) = *N;
}

// The -1 stands where a numbered native has its number, since a conversion is entered by cast code
// alone. The name carries the prefix that ZrBindNativeByName builds for a native of UObject.
#define ZR_CAST(Func, Code)                                                                                            \
	{                                                                                                                  \
		TEXT("intUObjectexec" #Func), &exec##Func, -1, Code                                                            \
	}
const FObjectNativeEntry GCastEntries[] = {
    ZR_CAST(ByteToInt, CST_ByteToInt),           ZR_CAST(ByteToBool, CST_ByteToBool),
    ZR_CAST(ByteToFloat, CST_ByteToFloat),       ZR_CAST(IntToByte, CST_IntToByte),
    ZR_CAST(IntToBool, CST_IntToBool),           ZR_CAST(IntToFloat, CST_IntToFloat),
    ZR_CAST(BoolToByte, CST_BoolToByte),         ZR_CAST(BoolToInt, CST_BoolToInt),
    ZR_CAST(BoolToFloat, CST_BoolToFloat),       ZR_CAST(FloatToByte, CST_FloatToByte),
    ZR_CAST(FloatToInt, CST_FloatToInt),         ZR_CAST(FloatToBool, CST_FloatToBool),
    ZR_CAST(ObjectToBool, CST_ObjectToBool),     ZR_CAST(NameToBool, CST_NameToBool),
    ZR_CAST(StringToByte, CST_StringToByte),     ZR_CAST(StringToInt, CST_StringToInt),
    ZR_CAST(StringToBool, CST_StringToBool),     ZR_CAST(StringToFloat, CST_StringToFloat),
    ZR_CAST(ByteToString, CST_ByteToString),     ZR_CAST(IntToString, CST_IntToString),
    ZR_CAST(BoolToString, CST_BoolToString),     ZR_CAST(FloatToString, CST_FloatToString),
    ZR_CAST(ObjectToString, CST_ObjectToString), ZR_CAST(NameToString, CST_NameToString),
};
#undef ZR_CAST
} // namespace

// Only hands out the rows, which have no end row; Count bounds them.
const FObjectNativeEntry* ZrCastNatives(INT& Count)
{
	Count = ARRAY_COUNT(GCastEntries);
	return GCastEntries;
}

// Writes V with two decimals and a terminator to Out, which must hold 48 characters, and returns
// the length without the terminator.
INT ZrFixed2Text(FLOAT V, TCHAR* Out)
{
	// A float has 24 significant bits, so V * 100 is exact in a double; the
	// default rounding of nearbyint is to the nearest, ties to even, as the
	// formatter rounds.
	const DOUBLE Hundredths = std::fabs(DOUBLE(V)) * 100.0;
	// The test is negated so that a NaN, for which every ordered comparison is false, takes this
	// branch along with infinities and huge values. Below the limit the hundredths fit a 64-bit
	// integer, so the conversion further down stays in range.
	if (!(Hundredths < 9.0e18))
	{
		const FString Text = FString::Printf(TEXT("%.2f"), DOUBLE(V));
		// The largest finite float has 39 digits before the point, so with sign and decimals it
		// takes 43 characters and is not cut.
		const INT Len = Text.Len() < 47 ? Text.Len() : 47;
		appMemcpy(Out, *Text, SQWORD(Len) * sizeof(TCHAR));
		Out[Len] = 0;
		return Len;
	}
	// Ties go to the even neighbour: 0.125 is 12.5 hundredths and becomes 12, "0.12", while 0.375
	// is 37.5 and becomes 38, "0.38".
	QWORD U = QWORD(std::nearbyint(Hundredths));
	TCHAR Digits[24];
	INT N = 0;
	// At least three digits are produced, so a value below one still has a leading zero and both
	// decimals: 0.05 is 5 hundredths, stored as 5, 0, 0 and written as "0.05".
	do
	{
		Digits[N++] = TCHAR('0' + U % 10);
		U /= 10;
	} while (U || N < 3);
	INT Len = 0;
	// The sign bit is tested, not V < 0, so negative zero is written as "-0.00", as the formatter
	// writes it.
	if (std::signbit(V))
		Out[Len++] = '-';
	// The digits are stored lowest first: 2.5 is stored as 0, 5, 2. Those above index 1 are the
	// whole part and go out from the top, then the two decimals follow the point.
	while (N > 2)
		Out[Len++] = Digits[--N];
	Out[Len++] = '.';
	Out[Len++] = Digits[1];
	Out[Len++] = Digits[0];
	Out[Len] = 0;
	return Len;
}
