// Every expression and statement token of the interpreter, run from code
// that ScriptKit builds in memory: a table of cases, each with the code that
// exercises its token and the result it must give. The token handlers are
// counted while the cases run, so a case that never reaches its token
// fails, and every token without a case is reported by name.
#include "CallsTestSupport.h"
#include "NativeNumbers.h"

#include <functional>
#include <set>
#include <string>
#include <utility>

using namespace SkCallsTest;

namespace
{
// The tokens of the expression and statement handlers.
const std::pair<const char*, BYTE> GRequiredTokens[] = {
    {"LocalVariable", EX_LocalVariable},
    {"InstanceVariable", EX_InstanceVariable},
    {"DefaultVariable", EX_DefaultVariable},
    {"Switch", EX_Switch},
    {"Jump", EX_Jump},
    {"JumpIfNot", EX_JumpIfNot},
    {"Stop", EX_Stop},
    {"Assert", EX_Assert},
    {"Case", EX_Case},
    {"Nothing", EX_Nothing},
    {"GotoLabel", EX_GotoLabel},
    {"Let", EX_Let},
    {"DynArrayElement", EX_DynArrayElement},
    {"ClassContext", EX_ClassContext},
    {"LetBool", EX_LetBool},
    {"EndFunctionParms", EX_EndFunctionParms},
    {"Self", EX_Self},
    {"Context", EX_Context},
    {"ArrayElement", EX_ArrayElement},
    {"IntConst", EX_IntConst},
    {"FloatConst", EX_FloatConst},
    {"StringConst", EX_StringConst},
    {"ObjectConst", EX_ObjectConst},
    {"NameConst", EX_NameConst},
    {"ByteConst", EX_ByteConst},
    {"IntZero", EX_IntZero},
    {"IntOne", EX_IntOne},
    {"True", EX_True},
    {"False", EX_False},
    {"NativeParm", EX_NativeParm},
    {"NoObject", EX_NoObject},
    {"IntConstByte", EX_IntConstByte},
    {"BoolVariable", EX_BoolVariable},
    {"StructCmpEq", EX_StructCmpEq},
    {"StructCmpNe", EX_StructCmpNe},
    {"UnicodeStringConst", EX_UnicodeStringConst},
    {"StructMember", EX_StructMember},
    {"DynArrayLength", EX_DynArrayLength},
    {"DynArrayInsert", EX_DynArrayInsert},
    {"DynArrayRemove", EX_DynArrayRemove},
    {"EndOfScript", EX_EndOfScript},
};

enum
{
	// Token bytes from 0 up to 0x47 are counted. Both tables are indexed by the byte itself, so a
	// token with a higher value needs a larger number here before it can have a case.
	COUNTED_TOKENS = 0x48,
};

/*-----------------------------------------------------------------------------
    Counting the handlers.
-----------------------------------------------------------------------------*/

INT GHits[COUNTED_TOKENS];
// The handlers that were in GNatives before the counters went in. They are what CountingThunk
// calls, so the entries must stay filled for as long as the thunks are installed.
Native GSaved[COUNTED_TOKENS];

// A handler is not told which byte it was called for, so each byte gets its own instance with the
// number built in.
template <INT B> void CountingThunk(UObject* Context, FFrame& Stack, void* Result)
{
	// Counts before the real handler runs, so the hit is recorded even if the handler does not
	// return.
	GHits[B]++;
	GSaved[B](Context, Stack, Result);
}

// Goes through the bytes in order, saving each handler before putting the thunk in its place.
// Installing twice without RemoveCounters between would save the thunks themselves, and each thunk
// would then call itself without end.
template <INT... B> void InstallCounters(std::integer_sequence<INT, B...>)
{
	((GSaved[B] = GNatives[B], GNatives[B] = &CountingThunk<B>), ...);
}

void RemoveCounters()
{
	// Puts back what InstallCounters saved, so it must only run after it: before that, GSaved
	// holds null entries.
	for (INT B = 0; B < COUNTED_TOKENS; B++)
		GNatives[B] = GSaved[B];
}

/*-----------------------------------------------------------------------------
    The class the cases run in.
-----------------------------------------------------------------------------*/

struct FTokenClass
{
	// Stays open after the constructor: FCoverageClass adds the case functions to the same builder
	// and then calls Finish, so no object can be made from a bare FTokenClass.
	FScriptClassBuilder B;
	UStruct* Pair = nullptr;
	UProperty* PairA = nullptr;
	UProperty* PairB = nullptr;
	UProperty* IntVar = nullptr;
	UProperty* BoolVar = nullptr;
	UProperty* Fixed = nullptr;
	UProperty* Dyn = nullptr;
	UProperty* P1 = nullptr;
	UProperty* P2 = nullptr;
	UProperty* Other = nullptr;
	UState* Waiting = nullptr;

	FTokenClass() : B(TEXT("SkTokens"), *Unique(TEXT("Tokens")))
	{
		static const FSkType IntType = FSkType::Int();
		Pair = B.AddStruct(TEXT("Pair"));
		// The members' offsets count from the start of the struct, so they mean nothing until the
		// offset of P1 or P2 is added, as PairOf does.
		PairA = B.AddProperty(Pair, TEXT("A"), FSkType::Int());
		PairB = B.AddProperty(Pair, TEXT("B"), FSkType::Int());
		IntVar = B.AddProperty(TEXT("IntVar"), FSkType::Int());
		BoolVar = B.AddProperty(TEXT("BoolVar"), FSkType::Bool());
		// A fixed array of three elements, the 3 that the out-of-bounds message reports as
		// "(5/3)".
		Fixed = B.AddProperty(TEXT("Fixed"), FSkType::Int(), 0, 3);
		Dyn = B.AddProperty(TEXT("Dyn"), FSkType::Array(IntType));
		P1 = B.AddProperty(TEXT("P1"), FSkType::StructOf(Pair));
		P2 = B.AddProperty(TEXT("P2"), FSkType::StructOf(Pair));
		Other = B.AddProperty(TEXT("Other"), FSkType::Object(UObject::StaticClass()));
		// A default other than zero lets the cases tell three sources apart: 7 is the default, 5
		// is what a setup wrote into the object, and 0 is a result that was never written.
		B.SetDefaultInt(TEXT("IntVar"), 7);
		// A state whose code has the labels Begin and Loop.
		Waiting = B.AddState(TEXT("Waiting"));
		FScriptAssembler A;
		// Begin and Loop lead to different tokens, Nothing and Stop, so a GotoLabel case can tell
		// from the token at the frame's code pointer which label was taken.
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		const FSkLabel Loop = A.NewLabel(TEXT("Loop"));
		A.Bind(Begin).Nothing();
		A.Bind(Loop).Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		Labels.AddItem(Loop);
		const INT Table = A.LabelTable(Labels);
		EXPECT_TRUE(B.SetStateCode(Waiting, A, Table)) << Narrow(B.GetError());
	}
	UClass* Class() const { return B.GetClass(); }
	TArray<INT>& DynOf(UObject* Obj) { return Var<TArray<INT>>(Obj, Dyn); }
	INT& FixedOf(UObject* Obj, INT i)
	{
		// Steps through the elements from the property's offset with no range check, so i has to
		// be 0, 1 or 2.
		return reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + Fixed->Offset)[i];
	}
	// The parameter Pair hides the struct of the same name: here it is the variable, P1 or P2, and
	// Member is PairA or PairB.
	INT& PairOf(UObject* Obj, UProperty* Pair, UProperty* Member)
	{
		return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + Pair->Offset + Member->Offset);
	}
	void SetBool(UObject* Obj, UBOOL On)
	{
		// A script bool is one bit of a DWORD that it may share with others, so only the bit in
		// BitMask changes and the rest of the word is kept.
		DWORD& Word = Var<DWORD>(Obj, BoolVar);
		const DWORD Mask = static_cast<UBoolProperty*>(BoolVar)->BitMask;
		Word = On ? (Word | Mask) : (Word & ~Mask);
	}
	UBOOL GetBool(UObject* Obj)
	{
		// Comparing with zero turns the masked bit, whatever its position, into 0 or 1.
		return (Var<DWORD>(Obj, BoolVar) & static_cast<UBoolProperty*>(BoolVar)->BitMask) != 0;
	}
};

/*-----------------------------------------------------------------------------
    The cases.
-----------------------------------------------------------------------------*/

// What a case's function returns.
struct FExpect
{
	// Kind does two jobs: ReturnType declares the case's function with it, and RunCase uses it to
	// choose how the result is read and which of the fields below it is compared with.
	ESkKind Kind = ESkKind::Int;
	INT I = 0;
	FLOAT F = 0.f;
	FString S;
	// The object and class a case runs with do not exist yet when the table is built, so an object
	// result is named by its role and turned into a pointer in RunCase.
	enum EWhich
	{
		Value,
		SelfObject,
		NoObject,
		TheClass,
	} Which = Value;
};
FExpect Int(INT V)
{
	FExpect E;
	E.I = V;
	return E;
}
FExpect Bool(UBOOL V)
{
	FExpect E = Int(V);
	E.Kind = ESkKind::Bool;
	return E;
}
FExpect Byte(BYTE V)
{
	FExpect E = Int(V);
	E.Kind = ESkKind::Byte;
	return E;
}
FExpect Float(FLOAT V)
{
	FExpect E;
	E.Kind = ESkKind::Float;
	E.F = V;
	return E;
}
FExpect Str(const FString& V)
{
	FExpect E;
	E.Kind = ESkKind::String;
	E.S = V;
	return E;
}
FExpect Name(const TCHAR* V)
{
	// The name is kept as text in S and compared as text, so building the table adds nothing to
	// the name table.
	FExpect E = Str(V);
	E.Kind = ESkKind::Name;
	return E;
}
FExpect Obj(FExpect::EWhich Which)
{
	FExpect E;
	E.Kind = ESkKind::Object;
	E.Which = Which;
	return E;
}

// Called once while the class is built. It receives the function as well as the assembler because
// a case may need to add locals to it.
typedef std::function<void(FTokenClass&, UFunction*, FScriptAssembler&)> FCodeFunc;
// Called with the object of one run: Setup before the function, Check after its result has been
// compared.
typedef std::function<void(FTokenClass&, UObject*)> FObjectFunc;

struct FTokenCase
{
	// Names the token the case is for. It must be spelled as in GRequiredTokens, since the tests
	// look up the token byte from this text, and several cases may share a token.
	const char* Token;
	FCodeFunc Code;
	FExpect Expect;
	FObjectFunc Setup = nullptr;
	FObjectFunc Check = nullptr;
	// A line the case must log, or the text of a fatal error that ends the
	// program (such a case runs in a child process).
	const char* Log = nullptr;
	// When set, the case is left out of the ordinary run, and Expect then serves only to give the
	// function its return type.
	const char* Fatal = nullptr;
};

FString Repeat(TCHAR C, INT N)
{
	FString S;
	for (INT i = 0; i < N; i++)
		S += FString::Chr(C);
	return S;
}

// A dynamic array of 16 MB and a runaway counter 20,000 jumps short of the
// limit: moving or clearing the whole array twice passes it.
constexpr INT LargeArrayNum = 1 << 22;
void LargeArrayNearTheRunawayLimit(FTokenClass& C, UObject* O)
{
	// 4,194,304 elements of 4 bytes each make 16,777,216 bytes, the size the runaway cases rely
	// on.
	C.DynOf(O).AddZeroed(LargeArrayNum);
	GInitRunaway();
	// Has to follow GInitRunaway, which would otherwise wipe out the raised count. The count
	// outlives the case, so one that runs in this process resets it in its Check.
	SetScriptRunaway(SCRIPT_RUNAWAY_LIMIT - 20000);
}

// The list is built on the first call and shared from then on. A case's position is its identity:
// FCoverageClass names the function after it and RunCase uses the same index for both, so the
// order must not change while the program runs.
const std::vector<FTokenCase>& Cases()
{
	static const std::vector<FTokenCase> List = {
	    // Variables.
	    {"LocalVariable",
	     [](FTokenClass& C, UFunction* F, FScriptAssembler& A)
	     {
		     UProperty* L = C.B.AddLocal(F, TEXT("L"), FSkType::Int());
		     A.Token(EX_Let).LocalVar(L).IntConst(41);
		     A.Token(EX_Return).LocalVar(L);
	     },
	     Int(41)},
	    {"InstanceVariable",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).InstanceVar(C.IntVar); }, Int(5),
	     [](FTokenClass& C, UObject* O) { Var<INT>(O, C.IntVar) = 5; }},
	    {"DefaultVariable",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).DefaultVar(C.IntVar); }, Int(7),
	     [](FTokenClass& C, UObject* O) { Var<INT>(O, C.IntVar) = 5; }},
	    {"NativeParm",
	     [](FTokenClass& C, UFunction* F, FScriptAssembler& A)
	     {
		     // The local is written through one token and read back through another, so 12 comes
		     // out only if both lead to the same variable.
		     UProperty* L = C.B.AddLocal(F, TEXT("L"), FSkType::Int());
		     A.Token(EX_Let).LocalVar(L).IntConst(12);
		     A.Token(EX_Return).NativeParm(L);
	     },
	     Int(12)},
	    {"BoolVariable",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).BoolVar(EX_InstanceVariable, C.BoolVar); },
	     Bool(1), [](FTokenClass& C, UObject* O) { C.SetBool(O, 1); }},
	    {"Self", [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).Self(); },
	     Obj(FExpect::SelfObject)},

	    // Arrays.
	    {"ArrayElement",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).Token(EX_ArrayElement).IntOne().InstanceVar(C.Fixed); },
	     Int(20),
	     [](FTokenClass& C, UObject* O)
	     {
		     // Fills the array with 10, 20, 30; index 1 then reads 20, a value found in no other
		     // element.
		     for (INT i = 0; i < 3; i++)
			     C.FixedOf(O, i) = 10 * (i + 1);
	     }},
	    {"ArrayElement",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).Token(EX_ArrayElement).IntConst(5).InstanceVar(C.Fixed); },
	     Int(30),
	     [](FTokenClass& C, UObject* O)
	     {
		     // Index 5 is reported and clamped to the last element, index 2, which holds 30. A
		     // read that gave up would return 0 instead.
		     for (INT i = 0; i < 3; i++)
			     C.FixedOf(O, i) = 10 * (i + 1);
	     },
	     nullptr, "Accessed array 'Fixed' out of bounds (5/3)"},
	    {"DynArrayElement",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).Token(EX_DynArrayElement).IntConst(2).InstanceVar(C.Dyn); },
	     Int(6),
	     [](FTokenClass& C, UObject* O)
	     {
		     for (INT V : {4, 5, 6})
			     C.DynOf(O).AddItem(V);
	     }},
	    {"DynArrayElement",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Assigning past the end grows the array.
		     A.Token(EX_Let).Token(EX_DynArrayElement).IntConst(4).InstanceVar(C.Dyn).IntConst(9);
		     // Reads the new element back through the same token, so the result depends on the
		     // assignment having really grown the array.
		     A.Token(EX_Return).Token(EX_DynArrayElement).IntConst(4).InstanceVar(C.Dyn);
	     },
	     Int(9), [](FTokenClass& C, UObject* O) { C.DynOf(O).AddItem(1); },
	     [](FTokenClass& C, UObject* O)
	     {
		     // Index 4 needs five elements. The old one keeps its value 1, and those in the gap,
		     // such as index 3, are zero.
		     ASSERT_EQ(C.DynOf(O).Num(), 5);
		     EXPECT_EQ(C.DynOf(O)(0), 1);
		     EXPECT_EQ(C.DynOf(O)(3), 0);
	     }},
	    {"DynArrayLength",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).Token(EX_DynArrayLength).InstanceVar(C.Dyn); },
	     Int(3),
	     [](FTokenClass& C, UObject* O)
	     {
		     for (INT V : {4, 5, 6})
			     C.DynOf(O).AddItem(V);
	     }},
	    {"DynArrayLength",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // As the target of an assignment the length token resizes the array: from one element
		     // to five, with the 8 kept at the front and zeros behind it.
		     A.Token(EX_Let).Token(EX_DynArrayLength).InstanceVar(C.Dyn).IntConst(5);
		     A.Token(EX_Return).Token(EX_DynArrayLength).InstanceVar(C.Dyn);
	     },
	     Int(5), [](FTokenClass& C, UObject* O) { C.DynOf(O).AddItem(8); },
	     [](FTokenClass& C, UObject* O)
	     {
		     EXPECT_EQ(C.DynOf(O)(0), 8);
		     EXPECT_EQ(C.DynOf(O)(4), 0);
	     }},
	    {"DynArrayInsert",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // The operands are the array, the index and the count: two elements go in at index 1.
		     A.Token(EX_DynArrayInsert).InstanceVar(C.Dyn).IntOne().IntConst(2);
		     A.Token(EX_Return).Token(EX_DynArrayLength).InstanceVar(C.Dyn);
	     },
	     Int(5),
	     [](FTokenClass& C, UObject* O)
	     {
		     for (INT V : {4, 5, 6})
			     C.DynOf(O).AddItem(V);
	     },
	     [](FTokenClass& C, UObject* O)
	     {
		     // The inserted elements are zero, and 5 and 6 have moved up by two places.
		     const INT Want[] = {4, 0, 0, 5, 6};
		     for (INT i = 0; i < 5; i++)
			     EXPECT_EQ(C.DynOf(O)(i), Want[i]) << i;
	     }},
	    {"DynArrayInsert",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Past the end: clamped, the elements are appended.
		     A.Token(EX_DynArrayInsert).InstanceVar(C.Dyn).IntConst(7).IntConst(2);
		     A.Token(EX_Return).Token(EX_DynArrayLength).InstanceVar(C.Dyn);
	     },
	     Int(6),
	     [](FTokenClass& C, UObject* O)
	     {
		     for (INT V : {1, 2, 3, 4})
			     C.DynOf(O).AddItem(V);
	     },
	     [](FTokenClass& C, UObject* O)
	     {
		     // Index 7 was clamped to 4, the old length, so the last old element is still at 3 and
		     // the first new one follows it.
		     EXPECT_EQ(C.DynOf(O)(3), 4);
		     EXPECT_EQ(C.DynOf(O)(4), 0);
	     },
	     "Attempt to insert 2 elements at 7 an 4-element array 'Dyn'"},
	    {"DynArrayElement",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Reading past the end: zero, reported.
		     A.Token(EX_Return).Token(EX_DynArrayElement).IntConst(3).InstanceVar(C.Dyn);
	     },
	     Int(0),
	     [](FTokenClass& C, UObject* O)
	     {
		     // With three elements index 3 is the first one past the end. Unlike an assignment,
		     // the read must leave the length at 3.
		     for (INT V : {4, 5, 6})
			     C.DynOf(O).AddItem(V);
	     },
	     [](FTokenClass& C, UObject* O) { EXPECT_EQ(C.DynOf(O).Num(), 3); },
	     "Accessed array 'Dyn' out of bounds (3/3)"},
	    {"DynArrayRemove",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Removes one element at index 0; 5 then moves to the front, and reading it shows
		     // that the rest closed up.
		     A.Token(EX_DynArrayRemove).InstanceVar(C.Dyn).IntZero().IntOne();
		     A.Token(EX_Return).Token(EX_DynArrayElement).IntZero().InstanceVar(C.Dyn);
	     },
	     Int(5),
	     [](FTokenClass& C, UObject* O)
	     {
		     for (INT V : {4, 5, 6})
			     C.DynOf(O).AddItem(V);
	     },
	     [](FTokenClass& C, UObject* O) { EXPECT_EQ(C.DynOf(O).Num(), 2); }},
	    {"DynArrayRemove",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Elements 3 and 4 of a 4-element array: only element 3 goes.
		     A.Token(EX_DynArrayRemove).InstanceVar(C.Dyn).IntConst(3).IntConst(2);
		     A.Token(EX_Return).Token(EX_DynArrayLength).InstanceVar(C.Dyn);
	     },
	     Int(3),
	     [](FTokenClass& C, UObject* O)
	     {
		     for (INT V : {1, 2, 3, 4})
			     C.DynOf(O).AddItem(V);
	     },
	     nullptr, "Attempt to remove elements 3 through 4 in an 4-element array 'Dyn'"},
	    {"DynArrayInsert",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Each insert at the front moves 16 MB: two of them count as more
		     // jumps than are left before the runaway limit.
		     A.Token(EX_DynArrayInsert).InstanceVar(C.Dyn).IntZero().IntOne();
		     A.Token(EX_DynArrayInsert).InstanceVar(C.Dyn).IntZero().IntOne();
		     // Not reached, since the limit ends the program first. The expected 0 is there for
		     // the return type.
		     A.Token(EX_Return).Token(EX_DynArrayLength).InstanceVar(C.Dyn);
	     },
	     Int(0), LargeArrayNearTheRunawayLimit, nullptr, nullptr, "Runaway loop detected"},
	    {"DynArrayInsert",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Appending to the same array moves nothing: no runaway.
		     A.Token(EX_DynArrayInsert).InstanceVar(C.Dyn).IntConst(LargeArrayNum).IntOne();
		     // The first insert made the array one longer, so the end is now at LargeArrayNum + 1.
		     // Using the old index again would place the element before the last one and move it.
		     A.Token(EX_DynArrayInsert).InstanceVar(C.Dyn).IntConst(LargeArrayNum + 1).IntOne();
		     A.Token(EX_Return).Token(EX_DynArrayLength).InstanceVar(C.Dyn);
	     },
	     Int(LargeArrayNum + 2), LargeArrayNearTheRunawayLimit, [](FTokenClass&, UObject*) { GInitRunaway(); }},
	    {"DynArrayLength",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Clearing 16 MB twice for a new length counts the same way.
		     A.Token(EX_Let).Token(EX_DynArrayLength).InstanceVar(C.Dyn).IntZero();
		     // Going through zero means that this assignment has to fill all 4,194,304 elements
		     // anew.
		     A.Token(EX_Let).Token(EX_DynArrayLength).InstanceVar(C.Dyn).IntConst(LargeArrayNum);
		     A.Token(EX_Return).Token(EX_DynArrayLength).InstanceVar(C.Dyn);
	     },
	     Int(0), LargeArrayNearTheRunawayLimit, nullptr, nullptr, "Runaway loop detected"},

	    // Structs.
	    {"StructMember",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).Token(EX_StructMember).Object(C.PairB).InstanceVar(C.P1); },
	     Int(8), [](FTokenClass& C, UObject* O) { C.PairOf(O, C.P1, C.PairB) = 8; }},
	    {"StructCmpEq",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).Token(EX_StructCmpEq).Object(C.Pair).InstanceVar(C.P1).InstanceVar(C.P2); },
	     Bool(1),
	     [](FTokenClass& C, UObject* O)
	     {
		     // Both members match in both structs, as equality needs; the values differ from each
		     // other so that mixed-up members would show.
		     C.PairOf(O, C.P1, C.PairA) = C.PairOf(O, C.P2, C.PairA) = 3;
		     C.PairOf(O, C.P1, C.PairB) = C.PairOf(O, C.P2, C.PairB) = 4;
	     }},
	    {"StructCmpNe",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).Token(EX_StructCmpNe).Object(C.Pair).InstanceVar(C.P1).InstanceVar(C.P2); },
	     Bool(1),
	     [](FTokenClass& C, UObject* O)
	     {
		     // A matches and only B differs, 0 against 1, so a comparison that stopped at the
		     // first member would wrongly find the structs equal.
		     C.PairOf(O, C.P1, C.PairA) = C.PairOf(O, C.P2, C.PairA) = 3;
		     C.PairOf(O, C.P2, C.PairB) = 1;
	     }},

	    // Contexts.
	    {"Context",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A) {
		     // The member expression lies between ContextMember and EndSkip, and InstanceVar in it
		     // refers to the object that Other points to.
		     A.Token(EX_Return).Token(EX_Context).InstanceVar(C.Other).ContextMember(4).InstanceVar(C.IntVar).EndSkip();
	     },
	     Int(33),
	     [](FTokenClass& C, UObject* O)
	     {
		     // A second object of the same class holds 33 while the running object still has its
		     // default 7, so the result shows which of the two was read.
		     UObject* Target = Make(C.Class());
		     Var<INT>(Target, C.IntVar) = 33;
		     Var<UObject*>(O, C.Other) = Target;
	     }},
	    {"Context",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A) {
		     // The same code with Other left at None: the read gives 0, not the 7 that the running
		     // object has in IntVar.
		     A.Token(EX_Return).Token(EX_Context).InstanceVar(C.Other).ContextMember(4).InstanceVar(C.IntVar).EndSkip();
	     },
	     Int(0), nullptr, nullptr, "Accessed None 'Other'"},
	    {"ClassContext",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A) {
		     // The context is the class itself, so no second object is needed: DefaultVar reads
		     // the class default, 7.
		     A.Token(EX_Return)
		         .Token(EX_ClassContext)
		         .ObjectConst(C.Class())
		         .ContextMember(4)
		         .DefaultVar(C.IntVar)
		         .EndSkip();
	     },
	     Int(7)},

	    // Assignment.
	    {"Let",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     A.Token(EX_Let).InstanceVar(C.IntVar).IntConst(99);
		     A.Token(EX_Return).InstanceVar(C.IntVar);
	     },
	     Int(99)},
	    {"Let",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // A member of None: the value goes nowhere, both reports made.
		     A.Token(EX_Let)
		         .Token(EX_Context)
		         .InstanceVar(C.Other)
		         .ContextMember(4)
		         .InstanceVar(C.IntVar)
		         .EndSkip()
		         .IntConst(5);
		     // Reads the variable of the running object, to show that the 5 meant for None did not
		     // end up there.
		     A.Token(EX_Return).InstanceVar(C.IntVar);
	     },
	     // The object's own variable keeps its default.
	     Int(7), nullptr, nullptr, "Attempt to assign variable through None\n"},
	    {"LetBool",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, C.BoolVar).True();
		     A.Token(EX_Return).BoolVar(EX_InstanceVariable, C.BoolVar);
	     },
	     Bool(1), nullptr, [](FTokenClass& C, UObject* O) { EXPECT_TRUE(C.GetBool(O)); }},

	    // Control flow.
	    {"Switch",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     // Each case carries the label of the next one, where it goes when its value does not
		     // match. Here 2 fails against 1, jumps to Second, matches there and returns 20.
		     const FSkLabel Second = A.NewLabel(), Default = A.NewLabel();
		     A.Switch(4).IntConst(2);
		     A.Case(Second).IntOne();
		     A.Token(EX_Return).IntConst(10);
		     // The label is bound before the case token, so that the jump lands on the case and
		     // its value gets compared.
		     A.Bind(Second).Case(Default).IntConst(2);
		     A.Token(EX_Return).IntConst(20);
		     A.Bind(Default).DefaultCase();
		     A.Token(EX_Return).IntConst(30);
	     },
	     Int(20)},
	    {"Switch",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     // Strings match whatever their letter case.
		     const FSkLabel Default = A.NewLabel();
		     A.Switch(0).StringConst(TEXT("abc"));
		     A.Case(Default).StringConst(TEXT("ABC"));
		     A.Token(EX_Return).IntConst(1);
		     A.Bind(Default).DefaultCase();
		     A.Token(EX_Return).IntConst(2);
	     },
	     Int(1)},
	    {"Case",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // The first case's statements run into the second case, whose
		     // value is evaluated and ignored.
		     const FSkLabel Second = A.NewLabel(), Default = A.NewLabel();
		     A.Switch(4).IntOne();
		     A.Case(Second).IntOne();
		     A.Token(EX_Let).InstanceVar(C.IntVar).IntConst(70);
		     // The switch value is 1, so comparing it with 5 here would jump to Default and return
		     // 0. The expected 70 shows that running in from above skips the comparison.
		     A.Bind(Second).Case(Default).IntConst(5);
		     A.Token(EX_Return).InstanceVar(C.IntVar);
		     A.Bind(Default).DefaultCase();
		     A.Token(EX_Return).IntZero();
	     },
	     Int(70)},
	    {"Jump",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     // The label is used before it is bound, so the assembler has to fill in the target
		     // later. A result of 1 would mean that the jump fell through.
		     const FSkLabel There = A.NewLabel();
		     A.Jump(There);
		     A.Token(EX_Return).IntConst(1);
		     A.Bind(There).Token(EX_Return).IntConst(2);
	     },
	     Int(2)},
	    {"JumpIfNot",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     const FSkLabel There = A.NewLabel();
		     A.JumpIfNot(There).False();
		     A.Token(EX_Return).IntConst(1);
		     A.Bind(There).Token(EX_Return).IntConst(2);
	     },
	     Int(2)},
	    {"JumpIfNot",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     const FSkLabel There = A.NewLabel();
		     // The counterpart of the case before: with a true condition the code goes straight on
		     // and returns 1.
		     A.JumpIfNot(There).True();
		     A.Token(EX_Return).IntConst(1);
		     A.Bind(There).Token(EX_Return).IntConst(2);
	     },
	     Int(1)},
	    {"Stop",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Nothing after Stop runs, the return value included.
		     A.Token(EX_Let).InstanceVar(C.IntVar).IntOne();
		     A.Token(EX_Stop);
		     A.Token(EX_Let).InstanceVar(C.IntVar).IntConst(2);
		     // If this ran, the result would be 3; the parameter buffer starts zeroed, so 0 shows
		     // that nothing was written to it.
		     A.Token(EX_Return).IntConst(3);
	     },
	     Int(0), nullptr, [](FTokenClass& C, UObject* O) { EXPECT_EQ(Var<INT>(O, C.IntVar), 1); }},
	    {"Assert",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     A.Assert(12).True();
		     A.Token(EX_Return).IntConst(3);
	     },
	     Int(3)},
	    {"Assert",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     // The number given here is the line that the fatal message reports.
		     A.Assert(12).False();
		     A.Token(EX_Return).IntConst(3);
	     },
	     Int(0), nullptr, nullptr, nullptr, "Assertion failed, line 12"},
	    {"Nothing",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     A.Nothing().Nothing();
		     A.Token(EX_Return).IntConst(4);
	     },
	     Int(4)},
	    {"GotoLabel",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     // Moves the object's state code, not the running function, so the next statement
		     // still runs and returns 1.
		     A.Token(EX_GotoLabel).NameConst(FName(TEXT("Loop")));
		     A.Token(EX_Return).IntOne();
	     },
	     Int(1),
	     [](FTokenClass&, UObject* O)
	     {
		     // The order matters: without the state frame that InitExecution sets up, GotoState
		     // has no effect and there is no code for a label to be found in.
		     O->InitExecution();
		     O->GotoState(FName(TEXT("Waiting")));
	     },
	     [](FTokenClass& C, UObject* O)
	     {
		     // Has to hold before the code pointer is read. Stop is the token at Loop; at Begin it
		     // would be Nothing.
		     ASSERT_NE(O->GetStateFrame()->Code, nullptr);
		     EXPECT_EQ(*O->GetStateFrame()->Code, EX_Stop);
		     EXPECT_EQ(O->GetStateFrame()->Node, C.Waiting);
	     }},
	    {"GotoLabel",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     A.Token(EX_GotoLabel).NameConst(FName(TEXT("Nowhere")));
		     A.Token(EX_Return).IntOne();
	     },
	     Int(1),
	     [](FTokenClass&, UObject* O)
	     {
		     // The object is in a state that does have labels, so the search really runs and fails
		     // on the name. A failed search clears the code pointer and is logged.
		     O->InitExecution();
		     O->GotoState(FName(TEXT("Waiting")));
	     },
	     [](FTokenClass&, UObject* O) { EXPECT_EQ(O->GetStateFrame()->Code, nullptr); },
	     "GotoLabel (Nowhere): Label not found"},
	    {"EndFunctionParms",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     // Lerp's optional clamp flag is left out: reading it meets
		     // the end of the parameters, which keeps its default.
		     A.Token(EX_Return).Native(N_Lerp).FloatConst(0.5f).FloatConst(2.f).FloatConst(4.f).EndParms();
	     },
	     Float(3.f)},
	    {"EndOfScript",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_EndOfScript).Token(EX_Return).IntOne(); },
	     Int(0), nullptr, nullptr, nullptr, "Execution beyond end of script!"},

	    // Constants.
	    {"IntConst", [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).IntConst(-123456); },
	     Int(-123456)},
	    {"FloatConst", [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).FloatConst(-2.5f); },
	     Float(-2.5f)},
	    {"StringConst",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).StringConst(TEXT("Hello")); },
	     Str(TEXT("Hello"))},
	    {"StringConst",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     {
		     // A 2000-character constant: only its first 1023 characters
		     // reach the string, and the code goes on after it.
		     A.Token(EX_Return).StringConst(*Repeat('x', 2000));
	     },
	     Str(Repeat('x', 1023))},
	    {"UnicodeStringConst",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A)
	     { A.Token(EX_Return).UnicodeStringConst(u"\u263A smile \u0100"); },
	     Str(u"\u263A smile \u0100")},
	    {"ObjectConst",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).ObjectConst(C.Class()); },
	     Obj(FExpect::TheClass)},
	    {"NameConst",
	     [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).NameConst(FName(TEXT("Loop"))); },
	     Name(TEXT("Loop"))},
	    {"ByteConst", [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).ByteConst(200); },
	     Byte(200)},
	    {"IntConstByte", [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).IntConstByte(200); },
	     Int(200)},
	    {"IntZero",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // The variable starts at 5 here, so the returned 0 has to come from the assignment.
		     A.Token(EX_Let).InstanceVar(C.IntVar).IntZero();
		     A.Token(EX_Return).InstanceVar(C.IntVar);
	     },
	     Int(0), [](FTokenClass& C, UObject* O) { Var<INT>(O, C.IntVar) = 5; }},
	    {"IntOne", [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).IntOne(); }, Int(1)},
	    {"True", [](FTokenClass&, UFunction*, FScriptAssembler& A) { A.Token(EX_Return).True(); }, Bool(1)},
	    {"False",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // The bit is set beforehand, so the case fails if the assignment does nothing.
		     A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, C.BoolVar).False();
		     A.Token(EX_Return).BoolVar(EX_InstanceVariable, C.BoolVar);
	     },
	     Bool(0), [](FTokenClass& C, UObject* O) { C.SetBool(O, 1); },
	     [](FTokenClass& C, UObject* O) { EXPECT_FALSE(C.GetBool(O)); }},
	    {"NoObject",
	     [](FTokenClass& C, UFunction*, FScriptAssembler& A)
	     {
		     // Other first points to the object itself, so a null result shows that the reference
		     // was cleared.
		     A.Token(EX_Let).InstanceVar(C.Other).NoObject();
		     A.Token(EX_Return).InstanceVar(C.Other);
	     },
	     Obj(FExpect::NoObject), [](FTokenClass& C, UObject* O) { Var<UObject*>(O, C.Other) = O; }},
	};
	return List;
}

// The return type of a case's function.
FSkType ReturnType(const FExpect& E)
{
	// An object type needs a class as well as its kind, and UObject covers each object a case
	// returns. The other kinds are complete by themselves.
	switch (E.Kind)
	{
	case ESkKind::Object:
		return FSkType::Object(UObject::StaticClass());
	default:
		return FSkType::Make(E.Kind);
	}
}

// Builds the token class with one function per case ("Case<i>").
struct FCoverageClass : FTokenClass
{
	// Holds one function per case, in the order of Cases(), so one index serves both.
	TArray<UFunction*> Funcs;
	FCoverageClass()
	{
		const std::vector<FTokenCase>& List = Cases();
		for (size_t i = 0; i < List.size(); i++)
		{
			UFunction* F = B.AddFunction(*FString::Printf(TEXT("Case%i"), INT(i)));
			B.AddReturn(F, ReturnType(List[i].Expect));
			FScriptAssembler A;
			// Runs after the return value is declared and before SetCode, because the case may
			// still add locals to F that its code refers to.
			List[i].Code(*this, F, A);
			// Compiled code ends with the end-of-script token.
			A.Token(EX_EndOfScript);
			// The assembler's own error is checked first, so that a failure names the case whose
			// code could not be built.
			EXPECT_FALSE(A.HasError()) << List[i].Token << ": " << Narrow(A.GetError());
			EXPECT_TRUE(B.SetCode(F, A)) << List[i].Token << ": " << Narrow(B.GetError());
			Funcs.AddItem(F);
		}
		// Called once, after the last function, and before any object is made.
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
	}
};

// Catches every log line while alive.
struct FLogCatch : public FOutputDevice
{
	FString Text;
	FOutputDevice* Saved;
	UBOOL SavedSys;
	// Both globals are saved in the initializers, before the body replaces them; the destructor
	// puts them back.
	FLogCatch() : Saved(GLog), SavedSys(GSysCreated)
	{
		GLog = this;
		// Lets warnings through to GLog as in a started program; several cases wait for one.
		GSysCreated = 1;
	}
	~FLogCatch()
	{
		GLog = Saved;
		GSysCreated = SavedSys;
	}
	void Serialize(const TCHAR* V, EName) override
	{
		Text += V;
		// Ends each message with a line break, so a case can ask for a message that stops at a
		// given word, as the one about assigning through None does.
		Text += TEXT("\n");
	}
};

// Runs case i on a fresh object and checks its result.
void RunCase(FCoverageClass& C, size_t i)
{
	const FTokenCase& Case = Cases()[i];
	UFunction* F = C.Funcs(INT(i));
	UObject* O = Make(C.Class());
	// Runs before the log is caught, so what Setup logs does not count as the case's output.
	if (Case.Setup)
		Case.Setup(C, O);
	TArray<BYTE> Parms;
	// Zeroed, so a function that ends without returning leaves a 0 or an empty value to compare.
	Parms.AddZeroed(F->ParmsSize + 16);
	FLogCatch Log;
	O->ProcessEvent(F, Parms.GetData());
	const BYTE* Ret = Parms.GetData() + F->ReturnValueOffset;
	const FExpect& E = Case.Expect;
	switch (E.Kind)
	{
	case ESkKind::Int:
		// The result lies at an offset in a plain byte buffer, which need not be aligned for its
		// type.
		EXPECT_EQ(appReadUnaligned<INT>(Ret), E.I);
		break;
	case ESkKind::Bool:
		EXPECT_EQ(appReadUnaligned<DWORD>(Ret) != 0, E.I != 0);
		break;
	case ESkKind::Byte:
		EXPECT_EQ(*Ret, E.I);
		break;
	case ESkKind::Float:
		EXPECT_EQ(appReadUnaligned<FLOAT>(Ret), E.F);
		break;
	case ESkKind::Name:
		EXPECT_EQ(Narrow(*appReadUnaligned<FName>(Ret)), Narrow(E.S));
		break;
	case ESkKind::String:
	{
		FString& S = *reinterpret_cast<FString*>(Parms.GetData() + F->ReturnValueOffset);
		EXPECT_EQ(Narrow(S), Narrow(E.S));
		// The buffer frees only its own bytes and knows nothing of the string in it, so the string
		// has to be destroyed by hand, once, after the comparison.
		S.~FString();
		break;
	}
	case ESkKind::Object:
	{
		UObject* Got = appReadUnaligned<UObject*>(Ret);
		UObject* Want = E.Which == FExpect::SelfObject ? O : E.Which == FExpect::TheClass ? C.Class() : nullptr;
		EXPECT_EQ(Got, Want);
		break;
	}
	default:
		ADD_FAILURE() << "no check for this return kind";
	}
	// The log is still being caught here, so a line logged by Check would count too.
	if (Case.Check)
		Case.Check(C, O);
	if (Case.Log)
		EXPECT_NE(Narrow(Log.Text).find(Case.Log), std::string::npos) << Narrow(Log.Text);
	else
		EXPECT_EQ(Narrow(Log.Text), "");
}

class TokenCoverage : public FScriptOn
{
protected:
	void SetUp() override
	{
		FScriptOn::SetUp();
		// The counts are global and would otherwise carry over from the test before.
		appMemzero(GHits, sizeof(GHits));
		InstallCounters(std::make_integer_sequence<INT, COUNTED_TOKENS>());
	}
	void TearDown() override
	{
		// Undone in reverse order: the real handlers are back before the base class cleans up.
		RemoveCounters();
		FScriptOn::TearDown();
	}
};
} // namespace

// First compares the two tables by name in both directions, then runs each case that is not fatal
// and checks that its own token's count went up.
TEST_F(TokenCoverage, EveryTokenHasACaseThatReachesIt)
{
	const std::vector<FTokenCase>& List = Cases();
	// The table's names are the tokens' own.
	std::set<std::string> Required;
	for (const auto& T : GRequiredTokens)
	{
		Required.insert(T.first);
		const FSkTokenInfo* Info = SkGetTokenInfo(T.second);
		ASSERT_NE(Info, nullptr) << T.first;
		EXPECT_EQ(Narrow(Info->Name), T.first);
	}
	// A set keeps one copy of each name, so a row entered twice brings the size below the number
	// of rows.
	EXPECT_EQ(Required.size(), 41u);

	std::string Uncovered;
	for (const auto& T : GRequiredTokens)
	{
		bool Found = false;
		for (const FTokenCase& Case : List)
			Found = Found || T.first == std::string(Case.Token);
		if (!Found)
			Uncovered += std::string(" ") + T.first;
	}
	EXPECT_EQ(Uncovered, "") << "tokens without a case:" << Uncovered;
	// The other direction: a misspelled name in the case table would otherwise count for no token.
	for (const FTokenCase& Case : List)
		EXPECT_TRUE(Required.count(Case.Token)) << "case for an unknown token " << Case.Token;

	FCoverageClass C;
	ASSERT_FALSE(C.B.HasError()) << Narrow(C.B.GetError());
	std::string NotReached;
	for (size_t i = 0; i < List.size(); i++)
	{
		if (List[i].Fatal)
			continue;
		SCOPED_TRACE(std::string(List[i].Token) + " (case " + std::to_string(i) + ")");
		const INT Byte = SkFindToken(*FString(List[i].Token));
		// Stops here on an unknown name, whose negative result must not be used as an index below.
		ASSERT_GE(Byte, 0);
		const INT Before = GHits[Byte];
		RunCase(C, i);
		// Compares with the count from before the run, because common tokens such as Let and
		// IntConst are also hit by the cases of others.
		if (GHits[Byte] == Before)
			NotReached += std::string(" ") + List[i].Token + "#" + std::to_string(i);
	}
	EXPECT_EQ(NotReached, "") << "cases that never ran their token:" << NotReached;
}

// The cases that stop the program run in a child each.
TEST_F(TokenCoverage, FatalTokensStopTheProgram)
{
	const std::vector<FTokenCase>& List = Cases();
	INT Fatal = 0;
	for (size_t i = 0; i < List.size(); i++)
	{
		if (!List[i].Fatal)
			continue;
		Fatal++;
		SCOPED_TRACE(List[i].Token);
		// The statement runs only in the child, which may come up without an object system, so it
		// starts the names, the core classes and the objects in that order. The class is built in
		// the child as well, and the parent only matches the text that the child leaves behind.
		EXPECT_DEATH(
		    {
			    if (!FName::GetInitialized())
				    FName::StaticInit();
			    if (!UObject::GetInitialized())
			    {
				    RegisterCoreClasses();
				    UObject::StaticInit();
			    }
			    GIsScriptable = 1;
			    FCoverageClass C;
			    UObject* O = Make(C.Class());
			    if (List[i].Setup)
				    List[i].Setup(C, O);
			    INT Parms[8] = {};
			    O->ProcessEvent(C.Funcs(INT(i)), Parms);
		    },
		    List[i].Fatal);
	}
	// The two runaway loops, the failed assertion and the end of script. A fatal case that lost
	// its text would be skipped by the loop above; this count makes that visible.
	EXPECT_EQ(Fatal, 4);
}
