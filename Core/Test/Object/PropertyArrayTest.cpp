// Dynamic array, fixed array and map properties: text forms, copies,
// destruction, package and network forms, hostile counts.
#include "PropertyCompoundSupport.h"

#include <gtest/gtest.h>

using namespace ZrObjTest;
using namespace ZrPropTest;

namespace
{
// A struct holding one dynamic array "A" of T, and a value block of it.
template <class T> struct FArrayFixture
{
	UStruct* S;
	UArrayProperty* A;

	// The order matters: the property is added with its flags before linking, because linking
	// fixes Offset and derives further flags from them. Tests may use A->Offset and build value
	// blocks from S once this is done.
	explicit FArrayFixture(DWORD Flags = 0)
	{
		EnsureObjects();
		S = MakeStruct();
		A = AddArray<T>(S, TEXT("A"), Flags);
		LinkStruct(S);
	}
};

// Replaces the array's contents with Ints. Value must point at the array itself, that is at the
// block's start plus the property's Offset.
void SetInts(UArrayProperty* A, BYTE* Value, const std::vector<INT>& Ints)
{
	FArray& Array = *reinterpret_cast<FArray*>(Value);
	// Without this, Add would append to the old elements while the loop writes from index 0:
	// setting {1, 2} over {9, 9, 9} would leave five elements.
	A->ClearValue(Value);
	// FArray doesn't know its element type, so the size is passed along with the count.
	Array.Add(static_cast<INT>(Ints.size()), sizeof(INT));
	for (size_t i = 0; i < Ints.size(); i++)
		static_cast<INT*>(Array.GetData())[i] = Ints[i];
}

// Returns a copy, so the result stays usable after the array changes. An empty array has equal
// start and end pointers and gives an empty vector.
std::vector<INT> GetInts(BYTE* Value)
{
	FArray& Array = *reinterpret_cast<FArray*>(Value);
	return std::vector<INT>(static_cast<INT*>(Array.GetData()), static_cast<INT*>(Array.GetData()) + Array.Num());
}
} // namespace

TEST(ArrayProperty, LinksAsAHostArrayAndNeedsConstruction)
{
	FArrayFixture<UStrProperty> F;
	// The array property's own size is that of the array header, whatever it holds. The stride
	// between elements is the inner property's ElementSize, and the inner offset is 0 because it
	// counts from the start of an element.
	EXPECT_EQ(F.A->ElementSize, INT(sizeof(FArray)));
	EXPECT_EQ(F.A->Offset % 8, 0);
	EXPECT_NE(F.A->PropertyFlags & CPF_NeedCtorLink, 0u);
	EXPECT_EQ(F.A->Inner->Offset, 0);
	EXPECT_EQ(F.A->Inner->ElementSize, INT(sizeof(FString)));
	EXPECT_EQ(F.A->GetID(), TAG_Array);

	UStruct* S = MakeStruct();
	// CPF_Native is set before linking and suppresses CPF_NeedCtorLink, which the same kind of
	// array gets without it.
	UArrayProperty* Native = AddArray<UIntProperty>(S, TEXT("N"), CPF_Native);
	LinkStruct(S);
	EXPECT_EQ(Native->PropertyFlags & CPF_NeedCtorLink, 0u);
}

TEST(ArrayProperty, ImportTable)
{
	FArrayFixture<UIntProperty> F;
	struct FCase
	{
		std::vector<INT> Before;
		const TCHAR* Text;
		DWORD Flags;
		bool Ok;
		std::vector<INT> After;
		// Counts the characters taken, closing bracket included: "(5,6)tail" stops after 5.
		INT Consumed;
	};
	// A blank slot depends on the flags. Over {4, 5, 6}, "(,,7)" with PORT_LocalizedOnly keeps the
	// old values and gives {4, 5, 7}, while flags 0 give {0, 0, 7}. The text also sets the length,
	// so "(1)" cuts three elements down to one. A comma just before the closing bracket opens no
	// further element: "(1,)" yields one, but "(1,,3)" yields three with 0 in the middle.
	const FCase Cases[] = {
	    {{}, TEXT("(1,2,3)"), 0, true, {1, 2, 3}, 7},
	    {{9, 9, 9, 9, 9}, TEXT("(1,2,3)"), 0, true, {1, 2, 3}, 7},
	    {{4, 5, 6}, TEXT("(1,2,3)"), PORT_LocalizedOnly, true, {1, 2, 3}, 7},
	    {{4, 5, 6}, TEXT("(1)"), PORT_LocalizedOnly, true, {1}, 3},
	    {{4, 5, 6}, TEXT("(,,7)"), PORT_LocalizedOnly, true, {4, 5, 7}, 5},
	    {{4, 5, 6}, TEXT("(,,7)"), 0, true, {0, 0, 7}, 5},
	    {{}, TEXT("(1,,3)"), 0, true, {1, 0, 3}, 6},
	    {{}, TEXT("(1,)"), 0, true, {1}, 4},
	    {{}, TEXT("()"), 0, true, {}, 2},
	    {{}, TEXT("(5,6)tail"), 0, true, {5, 6}, 5},
	    {{7}, TEXT("1,2"), 0, false, {7}, 0},
	    {{}, TEXT("(1,2"), 0, false, {}, 0},
	    {{}, TEXT("(1;2)"), 0, false, {}, 0},
	    {{}, TEXT(""), 0, false, {}, 0},
	};
	for (const FCase& C : Cases)
	{
		FValueBlock V(F.S);
		BYTE* Value = *V + F.A->Offset;
		SetInts(F.A, Value, C.Before);
		const TCHAR* End = F.A->ImportText(C.Text, Value, C.Flags);
		EXPECT_EQ(End != nullptr, C.Ok) << Narrow(C.Text);
		if (C.Ok && End)
		{
			EXPECT_EQ(End - C.Text, C.Consumed) << Narrow(C.Text);
			EXPECT_EQ(GetInts(Value), C.After) << Narrow(C.Text);
		}
		// For failing rows the contents are compared just when there was something to keep: "1,2"
		// lacks the opening bracket and must leave {7} alone. What "(1,2" or "(1;2)" leaves behind
		// is not checked.
		if (!C.Ok && C.Before.size())
		{
			EXPECT_EQ(GetInts(Value), C.After) << Narrow(C.Text);
		}
	}
}

TEST(ArrayProperty, ExportTable)
{
	FArrayFixture<UIntProperty> F;
	struct FCase
	{
		std::vector<INT> Value;
		// Null means that no default is handed to the export, which differs from handing over an
		// empty one.
		const std::vector<INT>* Default;
		DWORD Flags;
		const TCHAR* Text;
	};
	const std::vector<INT> Def57 = {5, 7};
	const std::vector<INT> DefShort = {5};
	// With PORT_LocalizedOnly an element equal to its default is left blank. Against the shorter
	// default {5}, the value {5, 6, 0} gives "(,6,)": 5 matches, 6 has no counterpart and isn't
	// zero, and 0 counts as unchanged because a missing counterpart is taken as zero. With flags 0
	// the default is ignored. An empty array exports as no text at all, not as "()".
	const FCase Cases[] = {
	    {{}, nullptr, 0, TEXT("")},
	    {{5, 6}, nullptr, 0, TEXT("(5,6)")},
	    {{5, 6}, &Def57, PORT_LocalizedOnly, TEXT("(,6)")},
	    {{5, 7}, &Def57, PORT_LocalizedOnly, TEXT("(,)")},
	    {{5, 6, 0}, &DefShort, PORT_LocalizedOnly, TEXT("(,6,)")},
	    {{5, 6}, &Def57, 0, TEXT("(5,6)")},
	    {{-1}, nullptr, 0, TEXT("(-1)")},
	};
	for (const FCase& C : Cases)
	{
		FValueBlock V(F.S), D(F.S);
		SetInts(F.A, *V + F.A->Offset, C.Value);
		if (C.Default)
			SetInts(F.A, *D + F.A->Offset, *C.Default);
		EXPECT_EQ(Narrow(ExportItem(F.A, *V + F.A->Offset, C.Default ? *D + F.A->Offset : nullptr, C.Flags)),
		          Narrow(C.Text));
	}
}

TEST(ArrayProperty, StringElementsAreQuotedAndRoundTrip)
{
	FArrayFixture<UStrProperty> F;
	FValueBlock V(F.S), W(F.S);
	BYTE* Value = *V + F.A->Offset;
	const TCHAR* Text = TEXT("(\"a\",\"b c\",\"x,y\")");
	ASSERT_NE(F.A->ImportText(Text, Value, 0), nullptr);
	// The untyped array in the block has the layout of TArray<FString>, so it can be read through
	// that type.
	TArray<FString>& Strings = *reinterpret_cast<TArray<FString>*>(Value);
	ASSERT_EQ(Strings.Num(), 3);
	EXPECT_EQ(Narrow(Strings(1)), "b c");
	// The comma inside the quotes belongs to the string and doesn't separate elements.
	EXPECT_EQ(Narrow(Strings(2)), "x,y");
	const FString Out = ExportItem(F.A, Value);
	EXPECT_EQ(Narrow(Out), Narrow(Text));
	// The exported text goes into a second block, so the comparison can't succeed on values left
	// over from the first import.
	ASSERT_NE(F.A->ImportText(*Out, *W + F.A->Offset, 0), nullptr);
	EXPECT_TRUE(F.A->Identical(Value, *W + F.A->Offset));
}

// Each element kind survives export and import.
TEST(ArrayProperty, TextRoundTripsPerElementKind)
{
	EnsureObjects();
	struct FCase
	{
		// A lambda without captures converts to a plain function pointer, which lets one table
		// hold builders for different element types.
		UArrayProperty* (*Make)(UStruct*);
		const TCHAR* Text;
	};
	// Each text must be spelled exactly as the export writes it, because the two are compared
	// character by character: floats with six decimals, names and strings in quotes, booleans as
	// True and False.
	const FCase Cases[] = {
	    {[](UStruct* S) { return AddArray<UIntProperty>(S, TEXT("A")); }, TEXT("(1,-2,300000)")},
	    {[](UStruct* S) { return AddArray<UFloatProperty>(S, TEXT("A")); }, TEXT("(1.500000,-2.000000)")},
	    {[](UStruct* S) { return AddArray<UByteProperty>(S, TEXT("A")); }, TEXT("(0,255,7)")},
	    {[](UStruct* S) { return AddArray<UNameProperty>(S, TEXT("A")); }, TEXT("(\"Vector\",\"Rotator\")")},
	    {[](UStruct* S) { return AddArray<UBoolProperty>(S, TEXT("A")); }, TEXT("(True,False,True)")},
	    {[](UStruct* S) { return AddArray<UStrProperty>(S, TEXT("A")); }, TEXT("(\"one\",\"two\")")},
	};
	for (const FCase& C : Cases)
	{
		UStruct* S = MakeStruct();
		UArrayProperty* A = C.Make(S);
		// Must follow Make and come before the value blocks, since it sets the offset and size
		// that they depend on.
		LinkStruct(S);
		FValueBlock V(S), W(S);
		ASSERT_NE(A->ImportText(C.Text, *V + A->Offset, 0), nullptr) << Narrow(C.Text);
		const FString Out = ExportItem(A, *V + A->Offset);
		EXPECT_EQ(Narrow(Out), Narrow(C.Text));
		ASSERT_NE(A->ImportText(*Out, *W + A->Offset, 0), nullptr);
		EXPECT_TRUE(A->Identical(*V + A->Offset, *W + A->Offset)) << Narrow(C.Text);
	}
}

TEST(ArrayProperty, IdenticalHasValueAndClear)
{
	FArrayFixture<UIntProperty> F;
	FValueBlock V(F.S), W(F.S);
	BYTE* A = *V + F.A->Offset;
	BYTE* B = *W + F.A->Offset;
	// A null second value stands for the default, so an empty array equals it and a filled one
	// doesn't.
	EXPECT_TRUE(F.A->Identical(A, nullptr));
	EXPECT_FALSE(F.A->HasValue(A));
	SetInts(F.A, A, {1, 2});
	SetInts(F.A, B, {1, 2});
	EXPECT_TRUE(F.A->Identical(A, B));
	EXPECT_FALSE(F.A->Identical(A, nullptr));
	EXPECT_TRUE(F.A->HasValue(A));
	SetInts(F.A, B, {1, 3});
	EXPECT_FALSE(F.A->Identical(A, B));
	// {1} is a prefix of {1, 2}; the differing length alone has to make them unequal.
	SetInts(F.A, B, {1});
	EXPECT_FALSE(F.A->Identical(A, B));
	F.A->ClearValue(A);
	EXPECT_EQ(reinterpret_cast<FArray*>(A)->Num(), 0);
	// Max 0 and a null data pointer show that ClearValue gives the storage back and doesn't merely
	// reset the count.
	EXPECT_EQ(reinterpret_cast<FArray*>(A)->Max(), 0);
	EXPECT_EQ(reinterpret_cast<FArray*>(A)->GetData(), nullptr);
}

// Copies are deep: the source can change or die without touching the copy.
TEST(ArrayProperty, CopiesStringsDeeply)
{
	FArrayFixture<UStrProperty> F;
	// Declared outside the inner scope so that it outlives Src; the strings are read after the
	// source block has been destroyed.
	FValueBlock Dest(F.S);
	{
		FValueBlock Src(F.S);
		ASSERT_NE(F.A->ImportText(TEXT("(\"alpha\",\"beta\")"), *Src + F.A->Offset, 0), nullptr);
		// The destination starts with three strings, so the copy has to release them and shrink to
		// two elements.
		ASSERT_NE(F.A->ImportText(TEXT("(\"old\",\"old\",\"old\")"), *Dest + F.A->Offset, 0), nullptr);
		F.A->CopySingleValue(*Dest + F.A->Offset, *Src + F.A->Offset);
		// Separate element storage is needed but not enough, as two arrays could still share the
		// characters of their strings. The change to the source and its destruction below cover
		// that.
		EXPECT_NE(reinterpret_cast<FArray*>(*Dest + F.A->Offset)->GetData(),
		          reinterpret_cast<FArray*>(*Src + F.A->Offset)->GetData());
		Src.At<TArray<FString>>(TEXT("A"))(0) = TEXT("changed");
	}
	TArray<FString>& Copy = Dest.At<TArray<FString>>(TEXT("A"));
	ASSERT_EQ(Copy.Num(), 2);
	EXPECT_EQ(Narrow(Copy(0)), "alpha");
	EXPECT_EQ(Narrow(Copy(1)), "beta");
}

TEST(ArrayProperty, NestedArraysOfStringsCopyAndFree)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UArrayProperty* Outer = AddProp<UArrayProperty>(S, TEXT("A"));
	// The two levels are wired by hand, each inner property being created inside the one that
	// holds it. All of it must be in place before LinkStruct, which works down through both
	// levels, as the flag checks show.
	UArrayProperty* Inner = ConstructObject<UArrayProperty>(UArrayProperty::StaticClass(), Outer);
	Inner->Inner = ConstructObject<UStrProperty>(UStrProperty::StaticClass(), Inner);
	Outer->Inner = Inner;
	LinkStruct(S);
	EXPECT_NE(Inner->PropertyFlags & CPF_NeedCtorLink, 0u);
	EXPECT_NE(Inner->Inner->PropertyFlags & CPF_NeedCtorLink, 0u);

	FValueBlock Dest(S);
	// The blank middle slot is an empty inner array. It exports as blank again because an empty
	// array has no text, so the whole string survives the round trip.
	const TCHAR* Text = TEXT("((\"a\",\"b\"),,(\"c\"))");
	{
		FValueBlock Src(S);
		ASSERT_NE(Outer->ImportText(Text, *Src + Outer->Offset, 0), nullptr);
		EXPECT_EQ(Narrow(ExportItem(Outer, *Src + Outer->Offset)), Narrow(Text));
		Outer->CopyCompleteValue(*Dest + Outer->Offset, *Src + Outer->Offset);
		EXPECT_TRUE(Outer->Identical(*Dest + Outer->Offset, *Src + Outer->Offset));
	}
	TArray<TArray<FString>>& Copy = Dest.At<TArray<TArray<FString>>>(TEXT("A"));
	ASSERT_EQ(Copy.Num(), 3);
	ASSERT_EQ(Copy(0).Num(), 2);
	EXPECT_EQ(Narrow(Copy(0)(1)), "b");
	EXPECT_EQ(Copy(1).Num(), 0);
	// Copying onto itself changes nothing.
	Outer->CopyCompleteValue(*Dest + Outer->Offset, *Dest + Outer->Offset);
	// Source and destination are the same address in that call, so a copy that emptied its
	// destination first would have lost "c". Copy refers to the array header inside the block and
	// therefore stays valid.
	EXPECT_EQ(Narrow(Copy(2)(0)), "c");
}

TEST(ArrayProperty, PackageFormIsCountThenElements)
{
	FArrayFixture<UIntProperty> F;
	FValueBlock V(F.S), W(F.S);
	SetInts(F.A, *V + F.A->Offset, {1, -2, 0x01020304});
	TArray<BYTE> Bytes;
	FPkgWriter Writer(Bytes);
	F.A->SerializeItem(Writer, *V + F.A->Offset);
	// One byte for the count 3, then three INTs with the low byte first: -2 is FE FF FF FF and
	// 0x01020304 is 04 03 02 01. That makes 1 + 3 * 4 = 13 bytes.
	const BYTE Expected[] = {3, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1};
	ASSERT_EQ(Bytes.Num(), INT(sizeof(Expected)));
	EXPECT_EQ(appMemcmp(Bytes.GetData(), Expected, sizeof(Expected)), 0);

	// Six elements are in place beforehand, so loading must shrink the array to the stored three
	// and not just overwrite the front.
	SetInts(F.A, *W + F.A->Offset, {9, 9, 9, 9, 9, 9});
	FPkgReader Reader(Bytes);
	F.A->SerializeItem(Reader, *W + F.A->Offset);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(GetInts(*W + F.A->Offset), (std::vector<INT>{1, -2, 0x01020304}));
}

TEST(ArrayProperty, StringArrayPackageRoundTrip)
{
	FArrayFixture<UStrProperty> F;
	FValueBlock V(F.S), W(F.S);
	// The empty string in the middle must survive as an element of its own.
	ASSERT_NE(F.A->ImportText(TEXT("(\"x\",\"\",\"long text\")"), *V + F.A->Offset, 0), nullptr);
	ASSERT_NE(F.A->ImportText(TEXT("(\"stale\")"), *W + F.A->Offset, 0), nullptr);
	TArray<BYTE> Bytes;
	FPkgWriter Writer(Bytes);
	F.A->SerializeItem(Writer, *V + F.A->Offset);
	FPkgReader Reader(Bytes);
	F.A->SerializeItem(Reader, *W + F.A->Offset);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(F.A->Identical(*V + F.A->Offset, *W + F.A->Offset));
}

TEST(ArrayProperty, CountZeroFreesStorage)
{
	FArrayFixture<UIntProperty> F;
	FValueBlock V(F.S);
	SetInts(F.A, *V + F.A->Offset, {1, 2, 3});
	// A single byte with the count 0 is the complete stored form of an empty array.
	const BYTE Zero[] = {0};
	FBufferReader Reader(Zero, 1);
	F.A->SerializeItem(Reader, *V + F.A->Offset);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(reinterpret_cast<FArray*>(*V + F.A->Offset)->GetData(), nullptr);
	EXPECT_EQ(reinterpret_cast<FArray*>(*V + F.A->Offset)->Max(), 0);
}

// Untrusted counts: the error flag, an empty array, nothing large allocated.
TEST(ArrayProperty, HostileCountsAreRefused)
{
	FArrayFixture<UStrProperty> F;
	struct FCase
	{
		std::vector<BYTE> Bytes;
		const char* What;
	};
	// In the count's packed form, 0x80 in the first byte is the sign and 0x40 says that more bytes
	// follow, leaving six value bits; later bytes carry seven each. So 0x81 is -1, and 0x40 0x01
	// is 0 + (1 << 6) = 64. The bytes 7F FF FF FF 07 give 30 one bits, or 1073741823.
	const FCase Cases[] = {
	    {{0x81}, "negative count"},
	    {{0x7F, 0xFF, 0xFF, 0xFF, 0x07}, "count far beyond the data"},
	    {{0x40, 0x01, 1, 'a', 0}, "count 64 with one element present"},
	    {{0x02, 0x02, 'a', 0}, "second element missing"},
	    {{0x01, 0x7F, 0xFF, 0xFF, 0xFF, 0x07}, "element string length beyond the data"},
	};
	for (const FCase& C : Cases)
	{
		FValueBlock V(F.S);
		// Filled beforehand so that the empty result must come from the load itself and not from
		// an untouched block.
		ASSERT_NE(F.A->ImportText(TEXT("(\"keep\")"), *V + F.A->Offset, 0), nullptr);
		FBufferReader Reader(C.Bytes.data(), INT(C.Bytes.size()));
		F.A->SerializeItem(Reader, *V + F.A->Offset);
		EXPECT_TRUE(Reader.IsError()) << C.What;
		// Elements read before the error don't stay either: in the "second element missing" row
		// the first string is complete, yet the array ends up empty.
		EXPECT_EQ(reinterpret_cast<FArray*>(*V + F.A->Offset)->Num(), 0) << C.What;
		EXPECT_EQ(reinterpret_cast<FArray*>(*V + F.A->Offset)->GetData(), nullptr) << C.What;
	}
}

// Dynamic arrays are not replicated: nothing is sent and the receiver's
// value stays as it was.
TEST(ArrayProperty, NetworkFormSendsNothing)
{
	FArrayFixture<UIntProperty> F;
	FValueBlock V(F.S), W(F.S);
	SetInts(F.A, *V + F.A->Offset, {1, 2, 3});
	SetInts(F.A, *W + F.A->Offset, {7});
	FTestBitArchive Bits;
	// The return value is true although no bits are written, so a caller can't tell from it that
	// the array was left out.
	EXPECT_TRUE(F.A->NetSerializeItem(Bits, nullptr, *V + F.A->Offset));
	EXPECT_EQ(Bits.NumBits, 0);
	Bits.StartReading();
	// The receiver must read nothing as well; taking even one bit would run past the end of the
	// empty stream and set the error flag.
	EXPECT_TRUE(F.A->NetSerializeItem(Bits, nullptr, *W + F.A->Offset));
	EXPECT_FALSE(Bits.IsError());
	EXPECT_EQ(GetInts(*W + F.A->Offset), std::vector<INT>{7});
}

TEST(ArrayProperty, DeclarationText)
{
	FArrayFixture<UStrProperty> F;
	FStringOutputDevice Out;
	// The last argument picks the declared type: 0 gives TArrayNoInit and 1 gives TArray, with the
	// same element text.
	F.A->ExportCppItem(Out, 0);
	EXPECT_EQ(Narrow(Out), "TArrayNoInit<FString>");
	FStringOutputDevice Struct;
	F.A->ExportCppItem(Struct, 1);
	EXPECT_EQ(Narrow(Struct), "TArray<FString>");
}

TEST(ArrayProperty, IsLocalizedThroughItsElements)
{
	FArrayFixture<UStrProperty> F;
	EXPECT_FALSE(F.A->IsLocalized());
	// The flag is set on the inner property alone; the array has to ask its element type to report
	// it.
	F.A->Inner->PropertyFlags |= CPF_Localized;
	EXPECT_TRUE(F.A->IsLocalized());
}

TEST(ArrayPropertyDeathTest, NativeDeclarationChecksItsInner)
{
	// Each block runs in a child process, and its error output must match the pattern given last.
	// Here the first AddCppProperty succeeds and the second trips the check, so an array accepts
	// its inner property once.
	EXPECT_DEATH(
	    {
		    EnsureObjects();
		    UArrayProperty* A = ConstructObject<UArrayProperty>(UArrayProperty::StaticClass(), MakeStruct());
		    A->AddCppProperty(ConstructObject<UIntProperty>(UIntProperty::StaticClass(), A));
		    A->AddCppProperty(ConstructObject<UIntProperty>(UIntProperty::StaticClass(), A));
	    },
	    "!Inner");
	EXPECT_DEATH(
	    {
		    EnsureObjects();
		    UArrayProperty* A = ConstructObject<UArrayProperty>(UArrayProperty::StaticClass(), MakeStruct());
		    A->AddCppProperty(nullptr);
	    },
	    "Property");
	// The count 0 is refused even though the inner property is valid. The pattern accepts the
	// failed expression with or without spaces around the operator.
	EXPECT_DEATH(
	    {
		    EnsureObjects();
		    UFixedArrayProperty* A =
		        ConstructObject<UFixedArrayProperty>(UFixedArrayProperty::StaticClass(), MakeStruct());
		    A->AddCppProperty(ConstructObject<UIntProperty>(UIntProperty::StaticClass(), A), 0);
	    },
	    "InCount>0|InCount > 0");
}

/*-----------------------------------------------------------------------------
    Fixed arrays.
-----------------------------------------------------------------------------*/

namespace
{
// Creates the element property inside the array property and adds both to S. The caller must still
// link S before using Offset or ElementSize.
template <class T> UFixedArrayProperty* AddFixed(UStruct* S, const TCHAR* Name, INT Count)
{
	UFixedArrayProperty* P = AddProp<UFixedArrayProperty>(S, Name);
	P->AddCppProperty(ConstructObject<T>(T::StaticClass(), P), Count);
	return P;
}
} // namespace

TEST(FixedArrayProperty, TextTable)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UFixedArrayProperty* P = AddFixed<UIntProperty>(S, TEXT("F"), 3);
	LinkStruct(S);
	// Unlike a dynamic array, the elements lie in the struct itself: 3 * 4 = 12 bytes.
	EXPECT_EQ(P->ElementSize, 12);
	struct FCase
	{
		const TCHAR* Text;
		bool Ok;
		INT Values[3];
	};
	// The number of elements must match exactly, so both "(1,2)" and "(1,2,3,4)" are refused,
	// whereas a dynamic array would take its length from the text. The zeros in failing rows are
	// not compared with anything.
	const FCase Cases[] = {
	    {TEXT("(1,2,3)"), true, {1, 2, 3}}, {TEXT("(1,2)"), false, {}},   {TEXT("(1,2,3,4)"), false, {}},
	    {TEXT("1,2,3"), false, {}},         {TEXT("(1,2;3)"), false, {}}, {TEXT("(-1,0,7)"), true, {-1, 0, 7}},
	};
	for (const FCase& C : Cases)
	{
		FValueBlock V(S);
		const TCHAR* End = P->ImportText(C.Text, *V + P->Offset, 0);
		EXPECT_EQ(End != nullptr, C.Ok) << Narrow(C.Text);
		if (End)
		{
			// Success also means that the whole text was used up, closing bracket included.
			EXPECT_EQ(*End, 0);
			EXPECT_EQ(appMemcmp(*V + P->Offset, C.Values, 12), 0) << Narrow(C.Text);
			EXPECT_EQ(Narrow(ExportItem(P, *V + P->Offset)), Narrow(C.Text));
		}
	}
	FStringOutputDevice Out;
	P->ExportCppItem(Out, 0);
	EXPECT_EQ(Narrow(Out), "INT[3]");
}

TEST(FixedArrayProperty, StringsAreCopiedAndDestroyedPerElement)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UFixedArrayProperty* P = AddFixed<UStrProperty>(S, TEXT("F"), 2);
	LinkStruct(S);
	EXPECT_NE(P->PropertyFlags & CPF_NeedCtorLink, 0u);
	FValueBlock V(S), W(S);
	ASSERT_NE(P->ImportText(TEXT("(\"a\",\"b\")"), *V + P->Offset, 0), nullptr);
	// Imports over strings that are already live, so the old "a" and "b" must be replaced in
	// place. The copy below is then expected to start with "c".
	ASSERT_NE(P->ImportText(TEXT("(\"c\",\"d\")"), *V + P->Offset, 0), nullptr);
	P->CopyCompleteValue(*W + P->Offset, *V + P->Offset);
	EXPECT_TRUE(P->Identical(*W + P->Offset, *V + P->Offset));
	EXPECT_EQ(Narrow(W.At<FString>(TEXT("F"))), "c");
	TArray<BYTE> Bytes;
	FPkgWriter Writer(Bytes);
	P->SerializeItem(Writer, *V + P->Offset);
	// A third block that has held no values, so equality after loading can come just from the
	// stored bytes.
	FValueBlock X(S);
	FPkgReader Reader(Bytes);
	P->SerializeItem(Reader, *X + P->Offset);
	EXPECT_TRUE(P->Identical(*X + P->Offset, *V + P->Offset));
}

/*-----------------------------------------------------------------------------
    Maps (declared only).
-----------------------------------------------------------------------------*/

TEST(MapProperty, DeclaredButHoldsNothing)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UMapProperty* M = AddProp<UMapProperty>(S, TEXT("M"));
	M->Key = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), M);
	M->Value = ConstructObject<UStrProperty>(UStrProperty::StaticClass(), M);
	LinkStruct(S);
	EXPECT_EQ(M->Offset % 8, 0);
	// The header of a map has the same size whatever it holds, so TMap<INT, INT> serves as the
	// measure although this map's value is a string.
	EXPECT_EQ(M->ElementSize, INT(sizeof(TMap<INT, INT>)));
	EXPECT_EQ(M->GetID(), TAG_Map);
	FValueBlock V(S);
	const TCHAR* Text = TEXT("(1=\"a\")");
	// Getting back the start of the text means that nothing was consumed, while the non-null
	// pointer means that the import didn't fail.
	EXPECT_EQ(M->ImportText(Text, *V + M->Offset, 0), Text);
	EXPECT_EQ(Narrow(ExportItem(M, *V + M->Offset)), "");
	EXPECT_TRUE(M->Identical(*V + M->Offset, nullptr));
	EXPECT_FALSE(M->HasValue(*V + M->Offset));
	TArray<BYTE> Bytes;
	FPkgWriter Writer(Bytes);
	M->SerializeItem(Writer, *V + M->Offset);
	EXPECT_EQ(Bytes.Num(), 0);
	FStringOutputDevice Out;
	M->ExportCppItem(Out, 0);
	EXPECT_EQ(Narrow(Out), "TMap<INT,FString>");
}

TEST(CompoundProperty, UnlinkedDestructionIsReportedNotPerformed)
{
	EnsureObjects();
	// None of the three properties is linked or given an inner type, so there is nothing to tell
	// how the bytes should be destroyed. DestroyValue is expected to log its message and return.
	UMapProperty* M = ConstructObject<UMapProperty>(UMapProperty::StaticClass(), MakeStruct());
	UFixedArrayProperty* F = ConstructObject<UFixedArrayProperty>(UFixedArrayProperty::StaticClass(), MakeStruct());
	UStructProperty* S = ConstructObject<UStructProperty>(UStructProperty::StaticClass(), MakeStruct());
	BYTE Junk[64] = {};
	// Must exist before the DestroyValue calls, because it has to catch what they log.
	FCaptureLog Log;
	M->DestroyValue(Junk);
	F->DestroyValue(Junk);
	S->DestroyValue(Junk);
	EXPECT_TRUE(Log.Has(TEXT("Bad UMapProperty destruction")));
	EXPECT_TRUE(Log.Has(TEXT("Bad UFixedArrayProperty destruction")));
	EXPECT_TRUE(Log.Has(TEXT("Bad UStructProperty destruction")));
}

// Arrays of structs holding strings: each element stored as its own tagged
// list, copied deeply, freed once.
TEST(ArrayProperty, ArraysOfStructsWithStrings)
{
	EnsureObjects();
	UStruct* Entry = MakeNamedStruct(TEXT("Entry"));
	AddProp<UIntProperty>(Entry, TEXT("Id"));
	AddProp<UStrProperty>(Entry, TEXT("Label"));
	// Entry is linked before the struct that contains it, since the array's element size rests on
	// Entry's finished layout.
	LinkStruct(Entry);
	UStruct* S = MakeStruct();
	UArrayProperty* A = AddProp<UArrayProperty>(S, TEXT("A"));
	UStructProperty* Inner = ConstructObject<UStructProperty>(UStructProperty::StaticClass(), A);
	Inner->Struct = Entry;
	A->Inner = Inner;
	LinkStruct(S);
	// The string in Label is what makes the struct need construction, and the flag passes up from
	// there to the inner property.
	EXPECT_NE(Inner->PropertyFlags & CPF_NeedCtorLink, 0u);

	FValueBlock V(S), W(S), X(S);
	// The blank middle entry has Id 0 and an empty label, and the third leaves out Id. The export
	// drops members at their default in the same way, so the text comes back unchanged.
	const TCHAR* Text = TEXT("((Id=1,Label=\"one\"),,(Label=\"three\"))");
	ASSERT_NE(A->ImportText(Text, *V + A->Offset, 0), nullptr);
	EXPECT_EQ(Narrow(ExportItem(A, *V + A->Offset)), Narrow(Text));
	TArray<BYTE> Bytes;
	FPkgWriter Writer(Bytes);
	A->SerializeItem(Writer, *V + A->Offset);
	FPkgReader Reader(Bytes);
	A->SerializeItem(Reader, *W + A->Offset);
	EXPECT_FALSE(Reader.IsError());
	// Reaching the end exactly shows that the load took as many bytes as were written, with no
	// element's list read short or too far.
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_TRUE(A->Identical(*V + A->Offset, *W + A->Offset));
	A->CopyCompleteValue(*X + A->Offset, *W + A->Offset);
	// Clears the source of the last copy before comparing. X still equals V, so its strings are
	// its own.
	A->ClearValue(*W + A->Offset);
	EXPECT_TRUE(A->Identical(*V + A->Offset, *X + A->Offset));
}
