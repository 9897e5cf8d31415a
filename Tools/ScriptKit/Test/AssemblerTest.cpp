/*
 * Checks the script assembler byte by byte and the text form by a full round trip. The SkAssembler
 * tests build short sequences and compare offsets, skips, native encodings, label tables and error
 * messages with values worked out by hand. The SkText test assembles a longer program, compares
 * its listing with a fixed text, and assembles that listing again to get the same bytes.
 */
#include "ScriptKit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using ZrTest::Narrow;

// A small class whose fields the code refers to.
struct FGoldenClass
{
	explicit FGoldenClass(const TCHAR* Name) : B(TEXT("SkGolden"), Name) {}
	// Has to stay the first member, and Func has to stay ahead of Parm and Local: members are
	// initialised in declaration order, and these initialisers use the earlier ones.
	FScriptClassBuilder B;
	UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
	UProperty* Other = B.AddProperty(TEXT("Other"), FSkType::Object(UObject::StaticClass()));
	UProperty* Flag = B.AddProperty(TEXT("Flag"), FSkType::Bool());
	UFunction* Func = B.AddFunction(TEXT("Run"));
	UProperty* Parm = B.AddParm(Func, TEXT("Amount"), FSkType::Int());
	UProperty* Local = B.AddLocal(Func, TEXT("Temp"), FSkType::Float());
};

std::vector<BYTE> Bytes(std::initializer_list<BYTE> List)
{
	return std::vector<BYTE>(List);
}
// Both overloads yield a std::vector, which gtest can compare and print when a check fails.
std::vector<BYTE> Bytes(const TArray<BYTE>& Code)
{
	return std::vector<BYTE>(Code.GetData(), Code.GetData() + Code.Num());
}
} // namespace

TEST(SkAssembler, ForwardAndBackwardJumpsGetTheirOffsets)
{
	FScriptAssembler A;
	const FSkLabel Top = A.NewLabel(TEXT("Top"));
	const FSkLabel Out = A.NewLabel(TEXT("Out"));
	A.Bind(Top);
	// Out is still unbound here, so its operand is filled in later. JumpIfNot takes three bytes,
	// True one and Jump three, which puts Out at 7.
	A.JumpIfNot(Out).True();
	A.Jump(Top);
	A.Bind(Out).Token(EX_Stop);
	TArray<BYTE> Code;
	ASSERT_TRUE(A.Finish(Code)) << Narrow(A.GetError());
	// JumpIfNot 0007 True; Jump 0000; Stop.
	EXPECT_EQ(Bytes(Code), Bytes({EX_JumpIfNot, 0x07, 0x00, EX_True, EX_Jump, 0x00, 0x00, EX_Stop}));
}

TEST(SkAssembler, NestedSkipsMeasureTheirExpressions)
{
	FGoldenClass G(TEXT("SkipClass"));
	FScriptAssembler A;
	// Other.Other.Count: a context inside a context's member.
	A.Token(EX_Context).InstanceVar(G.Other).ContextMember(8);
	A.Token(EX_Context).InstanceVar(G.Other).ContextMember(4);
	A.InstanceVar(G.Count);
	// Skips close in reverse order, the inner one first. Both end at the same byte, as the
	// variable is the last thing in either.
	A.EndSkip();
	A.EndSkip();
	TArray<BYTE> Code;
	ASSERT_TRUE(A.Finish(Code)) << Narrow(A.GetError());
	// Each Context is a token, a five-byte variable and three bytes of skip and size. The outer
	// skip therefore sits at 6 and its size at 8, while the inner Context starts at 9 with its
	// skip at 15 and its size at 17.
	ASSERT_EQ(Code.Num(), 1 + 5 + 3 + 1 + 5 + 3 + 5);
	// Outer skip covers the inner context (1 + 5 + 3 + 5 bytes).
	EXPECT_EQ(Code(6) | (Code(7) << 8), 14);
	EXPECT_EQ(Code(8), 8);
	// Inner skip covers the variable (5 bytes).
	EXPECT_EQ(Code(15) | (Code(16) << 8), 5);
	EXPECT_EQ(Code(17), 4);
}

// Numbers from 0x70 to 0xFF are their own token. Others split into 0x60 plus the high part and a
// low byte: 784 is 3 * 256 + 16, so 0x63 0x10. 0x10 needs the long form too, being too low for a
// native token.
TEST(SkAssembler, NativeNumbersPickTheirForm)
{
	struct FCase
	{
		INT Number;
		std::initializer_list<BYTE> Expected;
	} Cases[] = {
	    {0x70, {0x70}}, {0xFF, {0xFF}}, {0x96, {0x96}}, {784, {0x63, 0x10}}, {0x10, {0x60, 0x10}}, {4095, {0x6F, 0xFF}},
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler A;
		A.Native(C.Number);
		TArray<BYTE> Code;
		ASSERT_TRUE(A.Finish(Code));
		EXPECT_EQ(Bytes(Code), Bytes(C.Expected)) << C.Number;
	}
	FScriptAssembler Bad;
	// The largest high part is 15, so 4095 is the last number that fits and 4096 must fail.
	Bad.Native(4096);
	EXPECT_TRUE(Bad.HasError());
}

TEST(SkAssembler, LabelTableIsAlignedAndEndsWithNone)
{
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	A.Bind(Begin).Token(EX_Stop);
	TArray<FSkLabel> Labels;
	Labels.AddItem(Begin);
	// The token takes one byte and the entries behind it must start at a multiple of four. After
	// Stop at 0, that puts the token at 3 with pads at 1 and 2. The returned offset is that of the
	// first entry, not of the token.
	const INT Table = A.LabelTable(Labels);
	TArray<BYTE> Code;
	ASSERT_TRUE(A.Finish(Code)) << Narrow(A.GetError());
	EXPECT_EQ(Table, 4);
	// Stop, two Nothing pads, the token, then two entries.
	ASSERT_EQ(Code.Num(), 4 + 16);
	EXPECT_EQ(Code(1), EX_Nothing);
	EXPECT_EQ(Code(2), EX_Nothing);
	EXPECT_EQ(Code(3), EX_LabelTable);
	INT Name0, Off0, Name1;
	// Each entry is a name index and an offset of four bytes each, so the closing None starts at
	// 12.
	appMemcpy(&Name0, &Code(4), 4);
	appMemcpy(&Off0, &Code(8), 4);
	appMemcpy(&Name1, &Code(12), 4);
	EXPECT_EQ(Name0, FName(TEXT("Begin")).GetIndex());
	EXPECT_EQ(Off0, 0);
	EXPECT_EQ(Name1, INT(NAME_None));
}

TEST(SkAssembler, ErrorsAreReportedNotFatal)
{
	struct FCase
	{
		const char* What;
		// A plain function pointer is enough, since the lambdas below capture nothing.
		void (*Build)(FScriptAssembler&);
		const char* Expect;
	} Cases[] = {
	    {"unbound label", [](FScriptAssembler& A) { A.Jump(A.NewLabel(TEXT("Nowhere"))); }, "never bound"},
	    {"label bound twice",
	     [](FScriptAssembler& A)
	     {
		     FSkLabel L = A.NewLabel(TEXT("Twice"));
		     A.Bind(L).Token(EX_Nothing).Bind(L);
	     },
	     "bound twice"},
	    {"open skip", [](FScriptAssembler& A) { A.Skip().IntZero(); }, "still open"},
	    {"close without open", [](FScriptAssembler& A) { A.EndSkip(); }, "without an open skip"},
	    {"wide char in 8-bit string", [](FScriptAssembler& A) { A.StringConst(TEXT("a\x0100")); }, "8-bit"},
	    {"foreign label", [](FScriptAssembler& A) { A.Jump(FSkLabel{5}); }, "does not belong"},
	};
	for (const FCase& C : Cases)
	{
		FScriptAssembler A;
		C.Build(A);
		TArray<BYTE> Code;
		// EXPECT instead of ASSERT lets the remaining cases run after one fails. What names the
		// case in the output.
		EXPECT_FALSE(A.Finish(Code)) << C.What;
		EXPECT_NE(Narrow(A.GetError()).find(C.Expect), std::string::npos) << C.What << ": " << Narrow(A.GetError());
	}
}

TEST(SkText, GoldenDisassemblyAndByteIdenticalRoundTrip)
{
	FGoldenClass G(TEXT("GoldenClass"));
	ASSERT_TRUE(G.B.Finish()) << Narrow(G.B.GetError());
	FScriptAssembler A;
	const FSkLabel Loop = A.NewLabel(TEXT("Loop"));
	const FSkLabel Done = A.NewLabel(TEXT("Done"));
	const FSkLabel Case2 = A.NewLabel(TEXT("Case2"));
	const FSkLabel Default = A.NewLabel(TEXT("Default"));
	// Count = 26;
	A.Token(EX_Let).InstanceVar(G.Count).IntConst(26);
	// while (Flag) { Other.Count = Amount; }
	A.Bind(Loop);
	A.JumpIfNot(Done).BoolVar(EX_InstanceVariable, G.Flag);
	A.Token(EX_Let).Token(EX_Context).InstanceVar(G.Other).ContextMember(4).InstanceVar(G.Count).EndSkip();
	A.LocalVar(G.Parm);
	A.Jump(Loop);
	A.Bind(Done);
	// switch (Amount) { case 1: Temp = 1.5; case 2: default: }
	A.Switch(4).LocalVar(G.Parm);
	// Each Case holds the offset of the next one, forming a chain: 0032 leads to 0041, that one to
	// 0046, and the default ends it.
	A.Case(Case2).IntOne();
	A.Token(EX_Let).LocalVar(G.Local).FloatConst(1.5f);
	A.Bind(Case2).Case(Default).IntConstByte(2);
	A.Bind(Default).DefaultCase();
	// Log("a\"b", 'Tag') through a native with debug info, then a skip.
	A.Native(231).StringConst(TEXT("a\"b")).NameConst(FName(TEXT("Tag"))).EndParms().DebugInfo(100, 7, 0, 0x40);
	// The z ends the \x escape because it is not a hex digit. The string is two characters and a
	// terminator, so with its token the skipped expression is 1 + 3 * 2 = 7 bytes.
	A.Skip().UnicodeStringConst(TEXT("\x0100z")).EndSkip();
	A.Token(EX_Return).Token(EX_Nothing);
	TArray<BYTE> Code;
	ASSERT_TRUE(A.Finish(Code)) << Narrow(A.GetError());

	FString Text;
	FString Error;
	ASSERT_TRUE(SkDisassemble(Code, Text, &Error)) << Narrow(Error);
	// Offsets follow from the operand sizes: DebugInfo at 0055 is a token, three INTs and a byte,
	// 14 in all, so Skip stands at 0063. The Context's skip and size bytes lie after its object,
	// which is why the member starts at 001E and not 001B.
	const char* Expected = "0000  Let\n"
	                       "0001    InstanceVariable SkGolden.GoldenClass.Count\n"
	                       "0006    IntConst 26\n"
	                       "000B  JumpIfNot @002B\n"
	                       "000E    BoolVariable\n"
	                       "000F      InstanceVariable SkGolden.GoldenClass.Flag\n"
	                       "0014  Let\n"
	                       "0015    Context skip=0005 size=4\n"
	                       "0016      InstanceVariable SkGolden.GoldenClass.Other\n"
	                       "001E      InstanceVariable SkGolden.GoldenClass.Count\n"
	                       "0023    LocalVariable SkGolden.GoldenClass.Run.Amount\n"
	                       "0028  Jump @000B\n"
	                       "002B  Switch 4\n"
	                       "002D    LocalVariable SkGolden.GoldenClass.Run.Amount\n"
	                       "0032  Case @0041\n"
	                       "0035    IntOne\n"
	                       "0036  Let\n"
	                       "0037    LocalVariable SkGolden.GoldenClass.Run.Temp\n"
	                       "003C    FloatConst 1.5\n"
	                       "0041  Case @0046\n"
	                       "0044    IntConstByte 2\n"
	                       "0046  Case default\n"
	                       "0049  Native 231\n"
	                       "004A    StringConst \"a\\\"b\"\n"
	                       "004F    NameConst Tag\n"
	                       "0054    EndFunctionParms\n"
	                       "0055    DebugInfo 100 7 0 64\n"
	                       "0063  Skip skip=0007\n"
	                       "0066    UnicodeStringConst u\"\\u0100z\"\n"
	                       "006D  Return\n"
	                       "006E    Nothing\n"
	                       "006F  ; end\n";
	EXPECT_EQ(Narrow(Text), Expected);

	TArray<BYTE> Again;
	// Variables appear in the text by path and are looked up again by it, so the class G built has
	// to exist still at this point.
	ASSERT_TRUE(SkAssembleText(*Text, Again, Error)) << Narrow(Error);
	// Equal bytes show that the listing loses nothing, including the skips, which are measured
	// anew and not copied from the text.
	EXPECT_EQ(Bytes(Again), Bytes(Code));
}
