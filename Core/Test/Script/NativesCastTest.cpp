// The primitive conversions, run through GCasts at their cast codes and
// through the PrimitiveCast token.
#include "NativesMathSupport.h"
#include "ZrString.h"

#include <cmath>
#include <vector>

using namespace ZrNativesTest;
using ZrObjTest::Narrow;

namespace
{
// The From helpers write one constant operand as script code and run the cast at Code on it. R
// must be the type that cast writes, as with CST_FloatToInt and INT, since the caller names both
// and nothing here checks that they match.
template <typename R> R FromFloat(INT Code, FLOAT V)
{
	FCode C;
	F(C, V);
	return CallCast<R>(Code, C);
}
template <typename R> R FromInt(INT Code, INT V)
{
	FCode C;
	C.IntConst(V);
	return CallCast<R>(Code, C);
}
template <typename R> R FromByte(INT Code, BYTE V)
{
	// A byte operand is two bytes of code: the constant token, then the raw value.
	FCode C;
	C.Byte(EX_ByteConst).Byte(V);
	return CallCast<R>(Code, C);
}
template <typename R> R FromString(INT Code, const char* V)
{
	FCode C;
	S(C, V);
	return CallCast<R>(Code, C);
}
// A bool operand holding any word: an int constant stepped into the bool's
// local.
template <typename R> R FromBoolWord(INT Code, INT Word)
{
	return FromInt<R>(Code, Word);
}

// In each row the expected byte is the low byte of the expected int, so the byte cast saturates as
// an int first. 3.0e10 becomes 2147483647, whose low byte is 255; NaN becomes 0x80000000, whose
// low byte is 0; -2.9 is cut to -2, giving 254. Only the two zeros are false; NaN counts as true.
TEST(NativesCast, FloatConversionsSaturate)
{
	struct
	{
		FLOAT V;
		INT Int;
		BYTE Byte;
		UBOOL Bool;
	} const Cases[] = {
	    {2.9f, 2, 2, 1},
	    {-2.9f, -2, 254, 1},
	    {3.0e10f, 2147483647, 255, 1},
	    {-3.0e10f, INT(0x80000000), 0, 1},
	    {NaN, INT(0x80000000), 0, 1},
	    {Inf, 2147483647, 255, 1},
	    {-Inf, INT(0x80000000), 0, 1},
	    {256.7f, 256, 0, 1},
	    {-1.5f, -1, 255, 1},
	    {0.f, 0, 0, 0},
	    {-0.f, 0, 0, 0},
	    {2147483520.f, 2147483520, 0x80, 1},
	    {2147483648.f, 2147483647, 255, 1},
	    {-2147483648.f, INT(0x80000000), 0, 1},
	};
	for (const auto& K : Cases)
	{
		EXPECT_EQ(FromFloat<INT>(CST_FloatToInt, K.V), K.Int) << K.V;
		EXPECT_EQ(FromFloat<BYTE>(CST_FloatToByte, K.V), K.Byte) << K.V;
		EXPECT_EQ(FromFloat<UBOOL>(CST_FloatToBool, K.V), K.Bool) << K.V;
	}
}

TEST(NativesCast, IntegerAndBoolConversions)
{
	// Only the low byte is kept, without saturation: 300 is 256 + 44, and -1 has all bits set.
	EXPECT_EQ(FromInt<BYTE>(CST_IntToByte, 300), 44);
	EXPECT_EQ(FromInt<BYTE>(CST_IntToByte, -1), 255);
	EXPECT_EQ(FromInt<UBOOL>(CST_IntToBool, -7), 1u);
	EXPECT_EQ(FromInt<UBOOL>(CST_IntToBool, 0), 0u);
	EXPECT_EQ(Bits(FromInt<FLOAT>(CST_IntToFloat, 16777217)), Bits(16777216.f)); // ties to even
	// Floats are two apart above 2^24. 16777219 lies midway between 16777218 and 16777220 and must
	// go up, while 16777217 above had to go down, so neither truncation nor always rounding up
	// passes both.
	EXPECT_EQ(Bits(FromInt<FLOAT>(CST_IntToFloat, 16777219)), Bits(16777220.f));
	EXPECT_EQ(FromInt<FLOAT>(CST_IntToFloat, INT(0x80000000)), -2147483648.f);
	EXPECT_EQ(FromByte<INT>(CST_ByteToInt, 200), 200);
	EXPECT_EQ(FromByte<UBOOL>(CST_ByteToBool, 2), 1u);
	EXPECT_EQ(FromByte<UBOOL>(CST_ByteToBool, 0), 0u);
	EXPECT_EQ(FromByte<FLOAT>(CST_ByteToFloat, 255), 255.f);
	// Bit 0 of the bool word for the numbers, any bit for the text.
	EXPECT_EQ(FromBoolWord<INT>(CST_BoolToInt, 2), 0);
	// The result is the masked bit and not the word: 3 has bit 0 set and gives 1, where 2 gave 0.
	EXPECT_EQ(FromBoolWord<BYTE>(CST_BoolToByte, 3), 1);
	EXPECT_EQ(FromBoolWord<FLOAT>(CST_BoolToFloat, 1), 1.f);
	EXPECT_EQ(FromBoolWord<FLOAT>(CST_BoolToFloat, 2), 0.f);
	// Word 2 is the telling case: its bit 0 is clear, so it reads as 0 for a number but as true
	// for text. The expected text comes from GTrue because that buffer can hold another language's
	// word.
	EXPECT_EQ(Narrow(FromBoolWord<FString>(CST_BoolToString, 2)), Narrow(GTrue));
	EXPECT_EQ(Narrow(FromBoolWord<FString>(CST_BoolToString, 0)), Narrow(GFalse));
}

TEST(NativesCast, StringConversions)
{
	// The words true and false match in any letter case; other text follows its leading number, so
	// "12abc" is true with value 12, while "yes" has no number and is false. The byte is again the
	// low byte of the int: "300" gives 44.
	struct
	{
		const char* Text;
		UBOOL Bool;
		INT Int;
		BYTE Byte;
		FLOAT Float;
	} const Cases[] = {
	    {"TRUE", 1, 0, 0, 0.f},   {"true", 1, 0, 0, 0.f},     {"tRuE", 1, 0, 0, 0.f}, {"false", 0, 0, 0, 0.f},
	    {"FALSE", 0, 0, 0, 0.f},  {"0", 0, 0, 0, 0.f},        {"", 0, 0, 0, 0.f},     {"yes", 0, 0, 0, 0.f},
	    {"2", 1, 2, 2, 2.f},      {"12abc", 1, 12, 12, 12.f}, {"abc", 0, 0, 0, 0.f},  {"300", 1, 300, 44, 300.f},
	    {"-1", 1, -1, 255, -1.f}, {"2.5", 1, 2, 2, 2.5f},
	};
	for (const auto& K : Cases)
	{
		EXPECT_EQ(FromString<UBOOL>(CST_StringToBool, K.Text), K.Bool) << K.Text;
		EXPECT_EQ(FromString<INT>(CST_StringToInt, K.Text), K.Int) << K.Text;
		EXPECT_EQ(FromString<BYTE>(CST_StringToByte, K.Text), K.Byte) << K.Text;
		EXPECT_EQ(FromString<FLOAT>(CST_StringToFloat, K.Text), K.Float) << K.Text;
	}
	// The localised texts count too.
	TCHAR Saved[64];
	// GTrue is shared by the whole process, so its text is saved and put back for the tests that
	// run later. The check in between must stay an EXPECT: a failing ASSERT would return before
	// the restore.
	appStrcpy(Saved, GTrue);
	appStrcpy(GTrue, TEXT("Wahr"));
	EXPECT_EQ(FromString<UBOOL>(CST_StringToBool, "wahr"), 1u);
	appStrcpy(GTrue, Saved);
}

TEST(NativesCast, TextForms)
{
	EXPECT_EQ(Narrow(FromFloat<FString>(CST_FloatToString, 1.f)), "1.00");
	EXPECT_EQ(Narrow(FromFloat<FString>(CST_FloatToString, -0.5f)), "-0.50");
	EXPECT_EQ(Narrow(FromFloat<FString>(CST_FloatToString, 2.345f)), Narrow(FString::Printf(TEXT("%.2f"), 2.345)));
	// The lowest int has no positive counterpart, so code that negates first and then prints
	// digits would overflow here.
	EXPECT_EQ(Narrow(FromInt<FString>(CST_IntToString, INT(0x80000000))), "-2147483648");
	EXPECT_EQ(Narrow(FromByte<FString>(CST_ByteToString, 255)), "255");
	FCode None;
	O(None, nullptr);
	EXPECT_EQ(Narrow(CallCast<FString>(CST_ObjectToString, None)), "None");
	EXPECT_EQ(CallCast<UBOOL>(CST_ObjectToBool, None), 0u);
	UObject* Pkg = UObject::CreatePackage(nullptr, TEXT("CastPkg"));
	// The inner object is a package only because some named object is needed; its text is the
	// outer's name, a dot and its own name.
	UObject* Obj = ConstructObject<UPackage>(UPackage::StaticClass(), Pkg, FName(TEXT("Inner")));
	FCode Some;
	O(Some, Obj);
	EXPECT_EQ(Narrow(CallCast<FString>(CST_ObjectToString, Some)), "CastPkg.Inner");
	EXPECT_EQ(CallCast<UBOOL>(CST_ObjectToBool, Some), 1u);
	FCode Name;
	N(Name, FName(TEXT("SomeName")));
	EXPECT_EQ(Narrow(CallCast<FString>(CST_NameToString, Name)), "SomeName");
	EXPECT_EQ(CallCast<UBOOL>(CST_NameToBool, Name), 1u);
	FCode NoName;
	N(NoName, FName(NAME_None));
	EXPECT_EQ(CallCast<UBOOL>(CST_NameToBool, NoName), 0u);
}

TEST(NativesCast, TableHoldsEveryConversionAtItsCode)
{
	EnsureNatives();
	INT Count = 0;
	const FObjectNativeEntry* E = ZrCastNatives(Count);
	EXPECT_EQ(Count, 24);
	// Conversions have no native number, hence -1, and are reached through their cast code. The
	// lookup by name returns the address of the table's Func field, not the function pointer
	// itself, so the row must outlive whoever keeps the result.
	for (INT i = 0; i < Count; i++)
	{
		EXPECT_EQ(E[i].Number, -1);
		EXPECT_EQ(GCasts[E[i].CastCode], E[i].Func) << E[i].CastCode;
		EXPECT_EQ(ZrFindObjectNativeA(E[i].Name), &E[i].Func);
	}
	// Codes without a conversion must hold the filler, so a stray cast code reaches a known
	// handler.
	EXPECT_EQ(GCasts[70], &ZrExecUndefined);
	EXPECT_EQ(GCasts[56], &ZrExecUndefined);
	EXPECT_EQ(GCasts[90], &ZrExecUndefined);
	EXPECT_EQ(GCastDuplicate, 0);
	EXPECT_EQ(GNativeDuplicate, 0);
}

TEST(NativesCast, PrimitiveCastTokenDispatches)
{
	EnsureNatives();
	INT Result = 0;
	FCode D;
	// The handler is called directly, so the code starts after the token: first the cast code,
	// then the operand. -7.9 is cut towards zero to -7; rounding down would give -8.
	D.Byte(CST_FloatToInt);
	F(D, -7.9f);
	EXPECT_EQ(Call(GNatives[EX_PrimitiveCast], D, Result, nullptr, 1), 0);
	EXPECT_EQ(Result, -7);
}
} // namespace

// The float text is written without the formatter: it must be the
// formatter's "%.2f" for every float, ties, signed zeros, the
// largest values, infinities and NaN included.
TEST(NativesCast, FloatTextsAreTheFormattersFixedForm)
{
	// 0.125, 0.375 and -0.625 are exact in binary and so are true ties at two places, while 0.005
	// and 0.015 only look like ties. -0.004 rounds to zero but must keep its sign.
	std::vector<FLOAT> Values = {0.f,      -0.f,     0.005f,   0.015f,    0.125f,   0.375f,   -0.125f,  -0.625f,
	                             1e-3f,    -1e-3f,   -0.004f,  2.345f,    99.995f,  999.999f, 1e10f,    9e16f,
	                             1e17f,    9.2e16f,  4.5e16f,  3.4e38f,   -3.4e38f, 1.17549435e-38f, 1e-45f,
	                             INFINITY, -INFINITY, std::nanf(""), -std::nanf("")};
	// Seeded random values: every bit pattern, and short decimals (ties).
	DWORD Seed = 95;
	auto Next = [&Seed]() {
		// The arithmetic wraps at 32 bits, and the fixed seed gives the same values on every run,
		// so a failure can be repeated.
		Seed = Seed * 1664525u + 1013904223u;
		return Seed;
	};
	for (INT i = 0; i < 20000; i++)
	{
		// The raw bits are copied into a float, which also reaches denormals, infinities and NaNs
		// that ordinary arithmetic on small numbers would miss.
		const DWORD Bits = Next();
		FLOAT F;
		appMemcpy(&F, &Bits, sizeof(F));
		Values.push_back(F);
		Values.push_back(FLOAT(INT(Next() % 2000001u) - 1000000) / 1000.f);
		// Eighths from -1250 to 1250 are exact in a float, so odd ones are true ties: a remainder
		// of 10001 gives 1 / 8 = 0.125.
		Values.push_back(FLOAT(INT(Next() % 20001u) - 10000) / 8.f);
	}
	for (FLOAT V : Values)
	{
		const std::string Want = Narrow(FString::Printf(TEXT("%.2f"), DOUBLE(V)));
		// ASSERT stops at the first mismatch; with over sixty thousand values, one faulty rule
		// could otherwise flood the output.
		ASSERT_EQ(Narrow(FromFloat<FString>(CST_FloatToString, V)), Want) << V;
	}
}
