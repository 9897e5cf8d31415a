// Struct properties: layout, text forms and their messages, copies and
// destruction, package forms and the packed network forms.
#include "PropertyCompoundSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace ZrObjTest;
using namespace ZrPropTest;

namespace
{
// An owner struct holding one struct property "V" of Inner.
struct FStructFixture
{
	UStruct* Inner;
	UStruct* Owner;
	UStructProperty* P;

	// Inner must already be linked when it is passed in, since the owner's layout is worked out
	// from it. An ArrayDim above 1 makes "V" a static array of structs, as the copy test uses.
	explicit FStructFixture(UStruct* InInner, INT ArrayDim = 1) : Inner(InInner)
	{
		Owner = MakeStruct();
		P = AddProp<UStructProperty>(Owner, TEXT("V"), 0, ArrayDim);
		// The struct type has to be in place before the owner is linked: linking sizes "V" from
		// it, and Value() relies on the resulting Offset and ElementSize.
		P->Struct = Inner;
		LinkStruct(Owner);
	}
	// Returns the address of element Index of "V" inside a block made for Owner. Nothing checks
	// Index, so it must stay below the ArrayDim given to the constructor.
	BYTE* Value(FValueBlock& B, INT Index = 0) { return *B + P->Offset + Index * P->ElementSize; }
};

FLOAT* Floats(BYTE* P)
{
	return reinterpret_cast<FLOAT*>(P);
}
INT* Ints(BYTE* P)
{
	return reinterpret_cast<INT*>(P);
}

// Struct Holder {INT A[4]; FString S; TArray<FString> L}.
UStruct* MakeHolder()
{
	// Mixes a plain static array with two members that own heap memory, so one struct exercises
	// indexed keys, quoting, nested lists and deep copies. Members are added in the order the
	// export tests expect to see them.
	UStruct* S = MakeNamedStruct(TEXT("Holder"));
	AddProp<UIntProperty>(S, TEXT("A"), 0, 4);
	AddProp<UStrProperty>(S, TEXT("S"));
	AddArray<UStrProperty>(S, TEXT("L"));
	LinkStruct(S);
	return S;
}
} // namespace

TEST(StructProperty, LayoutFollowsTheLargestMemberAlignment)
{
	EnsureObjects();
	// These mirrors let the compiler supply the expected layout, so the checks hold for any
	// pointer size. With 8-byte pointers, In lands at 4 (INT alignment), C at 12, P at 16 (pointer
	// alignment), D at 32, and tail padding brings the whole to 40.
	struct FInnerMirror
	{
		INT I;
		BYTE B;
	};
	struct FPtrMirror
	{
		BYTE B;
		UObject* O;
	};
	struct FOuterMirror
	{
		BYTE B;
		FInnerMirror In;
		BYTE C;
		FPtrMirror P;
		BYTE D;
	};
	// Inner structs are linked before the outer one, because the outer layout needs their finished
	// size and alignment.
	UStruct* InnerS = MakeNamedStruct(TEXT("InnerMirror"));
	AddProp<UIntProperty>(InnerS, TEXT("I"));
	AddProp<UByteProperty>(InnerS, TEXT("B"));
	LinkStruct(InnerS);
	UStruct* PtrS = MakeNamedStruct(TEXT("PtrMirror"));
	AddProp<UByteProperty>(PtrS, TEXT("B"));
	AddProp<UObjectProperty>(PtrS, TEXT("O"));
	LinkStruct(PtrS);
	UStruct* OuterS = MakeStruct();
	AddProp<UByteProperty>(OuterS, TEXT("B"));
	AddProp<UStructProperty>(OuterS, TEXT("In"))->Struct = InnerS;
	AddProp<UByteProperty>(OuterS, TEXT("C"));
	AddProp<UStructProperty>(OuterS, TEXT("P"))->Struct = PtrS;
	AddProp<UByteProperty>(OuterS, TEXT("D"));
	LinkStruct(OuterS);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
	EXPECT_EQ(Member<UProperty>(OuterS, TEXT("In"))->Offset, INT(offsetof(FOuterMirror, In)));
	EXPECT_EQ(Member<UProperty>(OuterS, TEXT("In"))->ElementSize, INT(sizeof(FInnerMirror)));
	EXPECT_EQ(Member<UProperty>(OuterS, TEXT("C"))->Offset, INT(offsetof(FOuterMirror, C)));
	EXPECT_EQ(Member<UProperty>(OuterS, TEXT("P"))->Offset, INT(offsetof(FOuterMirror, P)));
	EXPECT_EQ(Member<UProperty>(OuterS, TEXT("D"))->Offset, INT(offsetof(FOuterMirror, D)));
	EXPECT_EQ(OuterS->PropertiesSize, INT(sizeof(FOuterMirror)));
#pragma GCC diagnostic pop
	EXPECT_EQ(Member<UProperty>(OuterS, TEXT("In"))->GetID(), TAG_Struct);
	// The C++ form of a struct property is the struct's name with an F in front, so "InnerMirror"
	// becomes "FInnerMirror".
	FStringOutputDevice Out;
	Member<UProperty>(OuterS, TEXT("In"))->ExportCppItem(Out, 0);
	EXPECT_EQ(Narrow(Out), "FInnerMirror");
}

TEST(StructProperty, ExportTable)
{
	EnsureObjects();
	FStructFixture F(MakeVectorStruct());
	struct FCase
	{
		FLOAT Value[3];
		const FLOAT* Default;
		const char* Text;
	};
	const FLOAT Zero[3] = {0, 0, 0};
	const FLOAT OneThree[3] = {1, 0, 3};
	// A member is written when it differs from the default, and a null default counts as all
	// zeros. So {1,2,3} against {1,0,3} gives just Y, while {0,0,0} gives the same result with a
	// null default as with an explicit zero one. When nothing differs the text is empty, not "()".
	const FCase Cases[] = {
	    {{1, 2, 3}, nullptr, "(X=1.000000,Y=2.000000,Z=3.000000)"},
	    {{0, 2, 0}, nullptr, "(Y=2.000000)"},
	    {{1, 2, 3}, OneThree, "(Y=2.000000)"},
	    {{0, 0, 0}, Zero, ""},
	    {{0, 0, 0}, nullptr, ""},
	    {{1, 0, 3}, OneThree, ""},
	};
	for (const FCase& C : Cases)
	{
		// D is filled and passed just for the cases that have a default; the others hand a null
		// pointer to the export.
		FValueBlock V(F.Owner), D(F.Owner);
		appMemcpy(F.Value(V), C.Value, 12);
		if (C.Default)
			appMemcpy(F.Value(D), C.Default, 12);
		EXPECT_EQ(Narrow(ExportItem(F.P, F.Value(V), C.Default ? F.Value(D) : nullptr)), C.Text);
	}
}

TEST(StructProperty, ImportTable)
{
	EnsureObjects();
	FStructFixture F(MakeVectorStruct());
	struct FCase
	{
		// After is compared for successful cases alone, so failing rows leave it empty. What a
		// failed import leaves in the value is not pinned down here.
		const TCHAR* Text;
		bool Ok;
		FLOAT After[3];
		const TCHAR* Message;
	};
	// Each row starts from {5,6,7}, so a 5, 6 or 7 in After marks a member the text left alone.
	// Names ignore case, a trailing comma is accepted, and an empty value as in "(X=,Y=2)" keeps
	// the old X. Spaces are not trimmed from keys: ", Y" looks up " Y", hence the two spaces in
	// that message. An unknown member is logged and skipped with its nested parentheses, so
	// "(W=(1,(2)),Y=4)" still sets Y. X has one element, so X[1] is out of bounds, and an index
	// too long for an integer must fail likewise and not wrap into range.
	const FCase Cases[] = {
	    {TEXT("(X=1,Z=3)"), true, {1, 6, 3}, nullptr},
	    {TEXT("(x=1,y=2,z=-3.5)"), true, {1, 2, -3.5f}, nullptr},
	    {TEXT("()"), true, {5, 6, 7}, nullptr},
	    {TEXT("(X=1,)"), true, {1, 6, 7}, nullptr},
	    {TEXT("(X=,Y=2)"), true, {5, 2, 7}, nullptr},
	    {TEXT("(X=1,W=2)"), true, {1, 6, 7}, TEXT("Unknown member W in V")},
	    {TEXT("(X=1, Y=2)"), true, {1, 6, 7}, TEXT("Unknown member  Y in V")},
	    {TEXT("(W=(1,(2)),Y=4)"), true, {5, 4, 7}, TEXT("Unknown member W in V")},
	    {TEXT("(X=1"), false, {}, TEXT("V::ImportText: Bad termination in: (X=1")},
	    {TEXT("X=1"), false, {}, TEXT("V::ImportText: Struct missing '(' in: X=1")},
	    {TEXT("(W=(1,2"), false, {}, TEXT("V::ImportText: Incomplete parenthesised struct in: ")},
	    {TEXT("(X[1]=5)"), false, {}, TEXT("V::ImportText: Array index out of bounds in: (X[1]=5)")},
	    {TEXT("(X[a]=5)"), false, {}, TEXT("V::ImportText: Illegal array element in: (X[a]=5)")},
	    {TEXT("(X)"), false, {}, TEXT("V::ImportText: Illegal or missing key name in: (X)")},
	    {TEXT("(X[99999999999999999999]=5)"), false, {}, TEXT("Array index out of bounds")},
	};
	for (const FCase& C : Cases)
	{
		FValueBlock V(F.Owner);
		const FLOAT Start[3] = {5, 6, 7};
		appMemcpy(F.Value(V), Start, 12);
		// A fresh capture for each row keeps a message logged by one case from satisfying the
		// next.
		FCaptureLog Log;
		const TCHAR* End = F.P->ImportText(C.Text, F.Value(V), 0);
		EXPECT_EQ(End != nullptr, C.Ok) << Narrow(C.Text);
		if (End)
		{
			// Success also means the whole text was consumed: the returned pointer must stand on
			// the terminating zero.
			EXPECT_EQ(*End, 0) << Narrow(C.Text);
			EXPECT_EQ(appMemcmp(F.Value(V), C.After, 12), 0) << Narrow(C.Text);
		}
		if (C.Message)
		{
			EXPECT_TRUE(Log.Has(C.Message)) << Narrow(C.Text) << " logged: " << Narrow(Log.Text);
		}
	}
}

// A key longer than 63 characters leaves its 64th in place, which fails as
// an illegal key name.
TEST(StructProperty, LongKeyFailsAsIllegal)
{
	EnsureObjects();
	FStructFixture F(MakeVectorStruct());
	FValueBlock V(F.Owner);
	FString Long = TEXT("(");
	// Seventy characters pass the limit by seven, so the parser meets another K where it needs '='
	// or '['.
	for (INT i = 0; i < 70; i++)
		Long += TEXT("K");
	Long += TEXT("=1)");
	FCaptureLog Log;
	EXPECT_EQ(F.P->ImportText(*Long, F.Value(V), 0), nullptr);
	EXPECT_TRUE(Log.Has(TEXT("Illegal or missing key name")));
}

TEST(StructProperty, StaticArrayMembers)
{
	EnsureObjects();
	FStructFixture F(MakeHolder());
	FValueBlock V(F.Owner);
	FCaptureLog Log;
	// Empty brackets mean element 0, so "A[]=4" sets A[0]. The elements may come in any order.
	ASSERT_NE(F.P->ImportText(TEXT("(A[2]=5,A[]=4)"), F.Value(V), 0), nullptr);
	EXPECT_EQ(Ints(F.Value(V))[2], 5);
	EXPECT_EQ(Ints(F.Value(V))[0], 4);
	// Index 9 is well outside and 4 is the first one past the end of A[4]; both must be refused.
	// The export below then shows that neither attempt changed A.
	EXPECT_EQ(F.P->ImportText(TEXT("(A[9]=5)"), F.Value(V), 0), nullptr);
	EXPECT_EQ(F.P->ImportText(TEXT("(A[4]=5)"), F.Value(V), 0), nullptr);
	// Each non-zero element is written with its own index; the zero elements and the empty S and L
	// are left out.
	EXPECT_EQ(Narrow(ExportItem(F.P, F.Value(V))), "(A[0]=4,A[2]=5)");
}

TEST(StructProperty, StringAndArrayMembersTextRoundTrip)
{
	EnsureObjects();
	FStructFixture F(MakeHolder());
	FValueBlock V(F.Owner), W(F.Owner);
	// The comma inside the quotes and those inside the nested list must not end a member's value.
	// The text is already in member order with no zero values, so the export has to reproduce it
	// exactly.
	const TCHAR* Text = TEXT("(A[1]=7,S=\"a, b\",L=(\"x\",\"y\"))");
	ASSERT_NE(F.P->ImportText(Text, F.Value(V), 0), nullptr);
	EXPECT_EQ(Narrow(ExportItem(F.P, F.Value(V))), Narrow(Text));
	ASSERT_NE(F.P->ImportText(*ExportItem(F.P, F.Value(V)), F.Value(W), 0), nullptr);
	EXPECT_TRUE(F.P->Identical(F.Value(V), F.Value(W)));
}

TEST(StructProperty, CopiesAndDestroysStructsWithStrings)
{
	EnsureObjects();
	FStructFixture F(MakeHolder(), 2);
	// The string members must make the struct property itself carry the flag, since the outer
	// struct sees just "V" and not what lies inside it.
	EXPECT_NE(F.P->PropertyFlags & CPF_NeedCtorLink, 0u);
	FValueBlock Dest(F.Owner);
	{
		// Src lives in this inner scope so that it is gone before Dest is read again below. Had
		// the copy shared string or array memory with Src, the later exports would read freed
		// data.
		FValueBlock Src(F.Owner);
		ASSERT_NE(F.P->ImportText(TEXT("(S=\"first\",L=(\"p\",\"q\"))"), F.Value(Src, 0), 0), nullptr);
		ASSERT_NE(F.P->ImportText(TEXT("(S=\"second\",A[3]=1)"), F.Value(Src, 1), 0), nullptr);
		// Dest[1] starts with its own string and list, so the copy has to replace live values.
		// Src[1] has an empty L, which must wipe out "z"; the last export confirms it by showing
		// no L.
		ASSERT_NE(F.P->ImportText(TEXT("(S=\"old\",L=(\"z\"))"), F.Value(Dest, 1), 0), nullptr);
		// One call copies both elements of the static array, not just the first.
		F.P->CopyCompleteValue(F.Value(Dest), F.Value(Src));
		EXPECT_TRUE(F.P->Identical(F.Value(Dest, 0), F.Value(Src, 0)));
		EXPECT_TRUE(F.P->Identical(F.Value(Dest, 1), F.Value(Src, 1)));
		EXPECT_FALSE(F.P->Identical(F.Value(Dest, 0), F.Value(Src, 1)));
	}
	EXPECT_EQ(Narrow(ExportItem(F.P, F.Value(Dest, 0))), "(S=\"first\",L=(\"p\",\"q\"))");
	EXPECT_EQ(Narrow(ExportItem(F.P, F.Value(Dest, 1))), "(A[3]=1,S=\"second\")");
}

// Has-value and clear look at every element of every member.
TEST(StructProperty, HasValueAndClearSeeEveryElement)
{
	EnsureObjects();
	FStructFixture F(MakeHolder());
	FValueBlock V(F.Owner);
	EXPECT_FALSE(F.P->HasValue(F.Value(V)));
	// A null second value stands for an all-zero one, so Identical with null is the opposite of
	// HasValue.
	EXPECT_TRUE(F.P->Identical(F.Value(V), nullptr));
	// Only the last element of A is set, so a check that stopped at A[0] would call the struct
	// empty.
	Ints(F.Value(V))[3] = 9;
	EXPECT_TRUE(F.P->HasValue(F.Value(V)));
	EXPECT_FALSE(F.P->Identical(F.Value(V), nullptr));
	// The text does not mention A, so A[3] is still 9 here, and the clear has to deal with the
	// integer, the string and the list together.
	ASSERT_NE(F.P->ImportText(TEXT("(S=\"s\",L=(\"l\"))"), F.Value(V), 0), nullptr);
	F.P->ClearValue(F.Value(V));
	EXPECT_FALSE(F.P->HasValue(F.Value(V)));
	EXPECT_EQ(Ints(F.Value(V))[3], 0);
}

TEST(StructProperty, PackageFormsRawOrTagged)
{
	EnsureObjects();
	FStructFixture Vec(MakeVectorStruct());
	FValueBlock V(Vec.Owner), W(Vec.Owner);
	const FLOAT Value[3] = {1.5f, -2, 3};
	appMemcpy(Vec.Value(V), Value, 12);
	TArray<BYTE> Bytes;
	FPkgWriter Writer(Bytes);
	Vec.P->SerializeItem(Writer, Vec.Value(V));
	// A vector is stored raw: three 4-byte floats, with no names, tags or end marker.
	ASSERT_EQ(Bytes.Num(), 12);
	EXPECT_EQ(appMemcmp(Bytes.GetData(), Value, 12), 0);
	FPkgReader Reader(Bytes);
	Vec.P->SerializeItem(Reader, Vec.Value(W));
	EXPECT_EQ(appMemcmp(Vec.Value(W), Value, 12), 0);

	// Any other struct goes tagged: every member written, then None.
	UStruct* PairS = MakeNamedStruct(TEXT("Pair"));
	UIntProperty* A = AddProp<UIntProperty>(PairS, TEXT("A"));
	AddProp<UIntProperty>(PairS, TEXT("B"));
	LinkStruct(PairS);
	FStructFixture Pair(PairS);
	FValueBlock P(Pair.Owner), Q(Pair.Owner);
	Ints(Pair.Value(P))[0] = 5;
	// B is 0 in P but 99 in Q. Loading must bring it to 0, which works because zero members are
	// written too; skipping them would leave the 99 in place.
	Ints(Pair.Value(Q))[1] = 99;
	TArray<BYTE> Tagged;
	FPkgWriter TagWriter(Tagged);
	Pair.P->SerializeItem(TagWriter, Pair.Value(P));
	// Each tag: name, info 0x22 (integer, 4 bytes), the value; then None.
	TArray<BYTE> Expected;
	// The expected bytes go through the same kind of writer, so names are encoded the same way on
	// both sides and the comparison covers the order and content of the tags.
	FPkgWriter Golden(Expected);
	for (INT i = 0; i < 2; i++)
	{
		FName Name = i == 0 ? A->GetFName() : FName(TEXT("B"));
		BYTE Info = 0x22;
		INT Value = i == 0 ? 5 : 0;
		Golden << Name << Info << Value;
	}
	FName None(NAME_None);
	Golden << None;
	ASSERT_EQ(Tagged.Num(), Expected.Num());
	EXPECT_EQ(appMemcmp(Tagged.GetData(), Expected.GetData(), Expected.Num()), 0);
	FPkgReader TagReader(Tagged);
	Pair.P->SerializeItem(TagReader, Pair.Value(Q));
	EXPECT_FALSE(TagReader.IsError());
	EXPECT_TRUE(Pair.P->Identical(Pair.Value(P), Pair.Value(Q)));

	// Old packages hold every struct raw.
	TArray<BYTE> Old;
	FPkgWriter OldWriter(Old);
	// At this licensee version the same Pair takes two raw INTs, 8 bytes, where the default
	// version of the writer above gave tags.
	OldWriter.SetLicenseeVer(27);
	Pair.P->SerializeItem(OldWriter, Pair.Value(P));
	EXPECT_EQ(Old.Num(), 8);
}

/*-----------------------------------------------------------------------------
    Network forms.
-----------------------------------------------------------------------------*/

namespace
{
// Ints lists the ranged integers the archive records, as pairs of value and exclusive upper bound.
// Out is what the receiver ends up with after rounding and clamping.
struct FNetCase
{
	FLOAT In[3];
	std::vector<std::pair<DWORD, DWORD>> Ints;
	FLOAT Out[3];
};
} // namespace

TEST(StructPropertyNet, PackedVectorTable)
{
	EnsureObjects();
	FStructFixture F(MakeVectorStruct());
	// Largest magnitude the packed form carries, 1048575; bigger components are clamped to plus or
	// minus this.
	const INT Max = (1 << 20) - 1;
	// Components are rounded to whole numbers with halves going up (1000.5 to 1001, -0.5 to 0).
	// The first integer sent is B - 1, where B is the bit count fitting the largest magnitude, at
	// least 1. Each component then goes as its value plus 2^B, below 2^(B+1). In the first row
	// 1001 needs B = 10, so 9 is sent, then 0 + 1024, -1 + 1024 = 1023 and 1001 + 1024 = 2025,
	// each below 2048.
	const FNetCase Cases[] = {
	    {{0.4f, -0.6f, 1000.5f}, {{9, 20}, {1024, 2048}, {1023, 2048}, {2025, 2048}}, {0, -1, 1001}},
	    {{0, 0.49f, -0.5f}, {{0, 20}, {2, 4}, {2, 4}, {2, 4}}, {0, 0, 0}},
	    {{1, -1, 0}, {{0, 20}, {3, 4}, {1, 4}, {2, 4}}, {1, -1, 0}},
	    {{5e6f, -5e6f, 7},
	     {{19, 20}, {(1u << 20) + Max, 1u << 21}, {(1u << 20) - Max, 1u << 21}, {(1u << 20) + 7, 1u << 21}},
	     {FLOAT(Max), FLOAT(-Max), 7}},
	};
	for (const FNetCase& C : Cases)
	{
		FValueBlock V(F.Owner), W(F.Owner);
		appMemcpy(F.Value(V), C.In, 12);
		FRangedBitArchive Bits;
		EXPECT_TRUE(F.P->NetSerializeItem(Bits, nullptr, F.Value(V)));
		EXPECT_EQ(Bits.Ints, C.Ints);
		const INT B = INT(C.Ints[0].first) + 1;
		// The size takes 5 bits (a value below 20) and each component B + 1. With B = 10 that is 5
		// + 3 * 11 = 38 bits.
		EXPECT_EQ(Bits.NumBits, 5 + 3 * (B + 1));
		Bits.StartReading();
		Bits.Ints.clear();
		EXPECT_TRUE(F.P->NetSerializeItem(Bits, nullptr, F.Value(W)));
		EXPECT_FALSE(Bits.IsError());
		// The reader must consume exactly what was written; a leftover or missing bit would shift
		// everything that follows in a real stream.
		EXPECT_EQ(Bits.ReadPos, Bits.NumBits);
		for (INT i = 0; i < 3; i++)
			EXPECT_EQ(Floats(F.Value(W))[i], C.Out[i]) << i;
	}
}

TEST(StructPropertyNet, UnpackedWhenTheFlagIsClear)
{
	EnsureObjects();
	FStructFixture F(MakeVectorStruct());
	FValueBlock V(F.Owner), W(F.Owner);
	const FLOAT In[3] = {0.4f, -0.6f, 1000.5f};
	appMemcpy(F.Value(V), In, 12);
	FRangedBitArchive Bits;
	Bits.SetPackedNetStructs(0);
	F.P->NetSerializeItem(Bits, nullptr, F.Value(V));
	// Three full 32-bit floats, so the fractions that packing would round away come back bit for
	// bit.
	EXPECT_EQ(Bits.NumBits, 96);
	EXPECT_TRUE(Bits.Ints.empty());
	Bits.StartReading();
	F.P->NetSerializeItem(Bits, nullptr, F.Value(W));
	EXPECT_EQ(appMemcmp(F.Value(W), In, 12), 0);
}

TEST(StructPropertyNet, PackedRotator)
{
	EnsureObjects();
	UStruct* Rot = MakeNamedStruct(TEXT("Rotator"));
	AddProp<UIntProperty>(Rot, TEXT("Pitch"));
	AddProp<UIntProperty>(Rot, TEXT("Yaw"));
	AddProp<UIntProperty>(Rot, TEXT("Roll"));
	LinkStruct(Rot);
	FStructFixture F(Rot);
	struct FCase
	{
		INT In[3];
		INT Bits;
		INT Out[3];
	};
	// Each axis keeps just bits 8 to 15 and costs one flag bit, plus 8 more when that byte is not
	// zero. So {16384, 0, -256} takes 9 + 1 + 9 = 19 bits. -256 has the low word 0xFF00 and
	// returns as 65280; 255 has a zero high byte and returns as 0; 131071 wraps to 0xFFFF and also
	// gives 65280.
	const FCase Cases[] = {
	    {{16384, 0, -256}, 19, {16384, 0, 65280}},
	    {{0, 0, 0}, 3, {0, 0, 0}},
	    {{255, 256, 65535 + 65536}, 19, {0, 256, 65280}},
	};
	for (const FCase& C : Cases)
	{
		FValueBlock V(F.Owner), W(F.Owner);
		appMemcpy(F.Value(V), C.In, 12);
		FRangedBitArchive Bits;
		F.P->NetSerializeItem(Bits, nullptr, F.Value(V));
		EXPECT_EQ(Bits.NumBits, C.Bits);
		Bits.StartReading();
		F.P->NetSerializeItem(Bits, nullptr, F.Value(W));
		EXPECT_EQ(appMemcmp(F.Value(W), C.Out, 12), 0) << C.In[0];
	}
}

TEST(StructPropertyNet, PackedQuatNeverGivesNaN)
{
	EnsureObjects();
	UStruct* Quat = MakeNamedStruct(TEXT("Quat"));
	// The order matters: the cases are copied in as four consecutive floats, X first and W last.
	for (const TCHAR* N : {TEXT("X"), TEXT("Y"), TEXT("Z"), TEXT("W")})
		AddProp<UFloatProperty>(Quat, N);
	LinkStruct(Quat);
	FStructFixture F(Quat);
	struct FCase
	{
		// Sent is the sender's own value after the call, because packing may change it in place;
		// Out is what the receiver rebuilds.
		FLOAT In[4];
		FLOAT Sent[4];
		FLOAT Out[4];
	};
	const FLOAT NaN = std::nanf("");
	// W is not sent but rebuilt as the square root of 1 - X² - Y² - Z², which is never negative. A
	// negative W therefore makes the sender flip all four signs, which keeps the same rotation: X
	// = 0.6, W = -0.8 becomes -0.6, and the receiver gets sqrt(1 - 0.36) = 0.8. With X = 2 the sum
	// is -3 and W becomes 0. A NaN component arrives as 0.
	const FCase Cases[] = {
	    {{0.6f, 0, 0, -0.8f}, {-0.6f, -0.f, -0.f, 0.8f}, {-0.6f, 0, 0, 0.8f}},
	    {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}},
	    {{2, 0, 0, 1}, {2, 0, 0, 1}, {2, 0, 0, 0}},
	    {{NaN, 0, 0, 1}, {NaN, 0, 0, 1}, {0, 0, 0, 1}},
	};
	for (const FCase& C : Cases)
	{
		FValueBlock V(F.Owner), W(F.Owner);
		appMemcpy(F.Value(V), C.In, 16);
		FRangedBitArchive Bits;
		F.P->NetSerializeItem(Bits, nullptr, F.Value(V));
		// Three 32-bit floats for X, Y and Z.
		EXPECT_EQ(Bits.NumBits, 96);
		for (INT i = 0; i < 4; i++)
		{
			// NaN compares unequal to everything, itself included, so it needs its own check.
			if (std::isnan(C.Sent[i]))
				EXPECT_TRUE(std::isnan(Floats(F.Value(V))[i]));
			else
				EXPECT_FLOAT_EQ(Floats(F.Value(V))[i], C.Sent[i]) << "sender " << i;
		}
		Bits.StartReading();
		F.P->NetSerializeItem(Bits, nullptr, F.Value(W));
		for (INT i = 0; i < 4; i++)
		{
			EXPECT_FALSE(std::isnan(Floats(F.Value(W))[i]));
			EXPECT_NEAR(Floats(F.Value(W))[i], C.Out[i], 1e-6) << "receiver " << i;
		}
	}
}

TEST(StructPropertyNet, PackedPlaneAndCompressedPosition)
{
	EnsureObjects();
	UStruct* Plane = MakeNamedStruct(TEXT("Plane"));
	for (const TCHAR* N : {TEXT("X"), TEXT("Y"), TEXT("Z"), TEXT("W")})
		AddProp<UFloatProperty>(Plane, N);
	LinkStruct(Plane);
	FStructFixture P(Plane);
	FValueBlock V(P.Owner), W(P.Owner);
	const FLOAT In[4] = {1.4f, -2.6f, 40000, 3};
	// Each component is rounded to a whole number and sent as a signed 16-bit value, 64 bits in
	// all. Unlike the vector form there is no clamp: 40000 wraps to 40000 - 65536 = -25536.
	const FLOAT Out[4] = {1, -3, -25536, 3};
	appMemcpy(P.Value(V), In, 16);
	FRangedBitArchive Bits;
	P.P->NetSerializeItem(Bits, nullptr, P.Value(V));
	EXPECT_EQ(Bits.NumBits, 64);
	Bits.StartReading();
	P.P->NetSerializeItem(Bits, nullptr, P.Value(W));
	EXPECT_EQ(appMemcmp(P.Value(W), Out, 16), 0);

	UStruct* Vec = MakeVectorStruct();
	UStruct* Rot = MakeNamedStruct(TEXT("Rotator"));
	AddProp<UIntProperty>(Rot, TEXT("Pitch"));
	AddProp<UIntProperty>(Rot, TEXT("Yaw"));
	AddProp<UIntProperty>(Rot, TEXT("Roll"));
	LinkStruct(Rot);
	UStruct* Pos = MakeNamedStruct(TEXT("CompressedPosition"));
	AddProp<UStructProperty>(Pos, TEXT("Location"))->Struct = Vec;
	AddProp<UStructProperty>(Pos, TEXT("Rotation"))->Struct = Rot;
	AddProp<UStructProperty>(Pos, TEXT("Velocity"))->Struct = Vec;
	LinkStruct(Pos);
	// Three 12-byte members without padding; the copies at +12 and +24 below depend on this.
	ASSERT_EQ(Pos->PropertiesSize, 36);
	FStructFixture C(Pos);
	FValueBlock A(C.Owner), B(C.Owner);
	const FLOAT Loc[3] = {10, -20, 30.4f};
	const INT RotIn[3] = {0x1234, -0x100, 777};
	const FLOAT Vel[3] = {0, 0, -1};
	appMemcpy(C.Value(A), Loc, 12);
	appMemcpy(C.Value(A) + 12, RotIn, 12);
	appMemcpy(C.Value(A) + 24, Vel, 12);
	FRangedBitArchive PosBits;
	C.P->NetSerializeItem(PosBits, nullptr, C.Value(A));
	// Location and Velocity each give four ranged integers, a size and three components, and the
	// rotation adds none.
	EXPECT_EQ(PosBits.Ints.size(), 8u);
	PosBits.StartReading();
	C.P->NetSerializeItem(PosBits, nullptr, C.Value(B));
	const FLOAT LocOut[3] = {10, -20, 30};
	// Pitch and Yaw keep their high byte, 0x1234 becoming 0x1200 and -0x100 becoming 0xFF00. Roll
	// is not carried: 777 is 0x309 and would have come back as 0x300 in the plain rotator form,
	// but the receiver has 0.
	const INT RotOut[3] = {0x1200, 0xFF00, 0};
	EXPECT_EQ(appMemcmp(C.Value(B), LocOut, 12), 0);
	EXPECT_EQ(appMemcmp(C.Value(B) + 12, RotOut, 12), 0);
	EXPECT_EQ(appMemcmp(C.Value(B) + 24, Vel, 12), 0);
}

// Other structs go member by member, each in its own network form.
TEST(StructPropertyNet, MemberByMember)
{
	EnsureObjects();
	UStruct* S = MakeNamedStruct(TEXT("Mixed"));
	AddProp<UIntProperty>(S, TEXT("I"), 0, 2);
	AddProp<UBoolProperty>(S, TEXT("bFlag"));
	AddProp<UFloatProperty>(S, TEXT("F"));
	LinkStruct(S);
	FStructFixture F(S);
	FValueBlock V(F.Owner), W(F.Owner);
	ASSERT_NE(F.P->ImportText(TEXT("(I[0]=3,I[1]=-4,bFlag=True,F=2.5)"), F.Value(V), 0), nullptr);
	FRangedBitArchive Bits;
	F.P->NetSerializeItem(Bits, nullptr, F.Value(V));
	// Two integers, one bit for the bool, and one float: 97 bits. Both elements of the static
	// array are sent.
	EXPECT_EQ(Bits.NumBits, 32 + 32 + 1 + 32);
	Bits.StartReading();
	F.P->NetSerializeItem(Bits, nullptr, F.Value(W));
	EXPECT_TRUE(F.P->Identical(F.Value(V), F.Value(W)));
}

// Packages of version 114 and older stored a "DecorationLayer" without its
// two lighting switches: binary serialisation skips them there, with a
// warning each, and only there.
TEST(StructProperty, OldDecorationLayersSkipTheirLightingSwitches)
{
	EnsureObjects();
	struct FCase
	{
		const TCHAR* Name;
		INT Version;
		INT Bytes;
		bool bSkips;
	} const Cases[] = {
	    {TEXT("DecorationLayer"), 114, 8, true},
	    {TEXT("DecorationLayer"), 60, 8, true},
	    {TEXT("DecorationLayer"), 115, 16, false},
	    {TEXT("OtherLayer"), 114, 16, false},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(std::to_string(C.Version) + (C.bSkips ? " skips" : " keeps"));
		UStruct* S = MakeNamedStruct(C.Name);
		AddProp<UIntProperty>(S, TEXT("First"));
		AddProp<UIntProperty>(S, TEXT("LitDirectional"));
		AddProp<UIntProperty>(S, TEXT("DisregardTerrainLighting"));
		AddProp<UIntProperty>(S, TEXT("Last"));
		LinkStruct(S);
		FValueBlock Block(S);
		Block.At<INT>(TEXT("First")) = 1;
		Block.At<INT>(TEXT("LitDirectional")) = 2;
		Block.At<INT>(TEXT("DisregardTerrainLighting")) = 3;
		Block.At<INT>(TEXT("Last")) = 4;
		FBufferArchive Ar;
		Ar.SetVer(C.Version);
		FCaptureLog Log;
		S->SerializeBin(Ar, *Block, 0);
		EXPECT_EQ(Ar.Num(), C.Bytes);
		EXPECT_EQ(Log.Has(TEXT("DecoHack: skipping property LitDirectional")), C.bSkips);
		EXPECT_EQ(Log.Has(TEXT("DecoHack: skipping property DisregardTerrainLighting")), C.bSkips);
		// The last four bytes must hold Last's value, 4. This shows that skipping drops the two
		// middle members and still goes on to the one after them.
		INT LastWritten = 0;
		appMemcpy(&LastWritten, &Ar(Ar.Num() - 4), 4);
		EXPECT_EQ(LastWritten, 4);
	}
}
