// Tagged property lists: the tag's stored form, only differences from the
// defaults written, reading across changed classes, hostile tag lists.
#include "PropertyCompoundSupport.h"

#include <gtest/gtest.h>

using namespace ZrObjTest;
using namespace ZrPropTest;

namespace
{
UClass* NewClass(const char* Stem)
{
	// The running number keeps class names apart when tests use the same stem, as two of them do
	// with "Sizes".
	static INT Serial = 0;
	return MakeClass(*FString::Printf(TEXT("Tagged%s%i"), *FString(Stem), ++Serial));
}

// Finds a property's value by name in a raw block. The name must exist in S and T must be the type
// really stored there, since neither is checked. Index counts whole elements of the property, each
// ElementSize bytes.
template <class T> T& ValueOf(BYTE* Data, UStruct* S, const TCHAR* Name, INT Index = 0)
{
	UProperty* P = FindField<UProperty>(S, Name);
	return *reinterpret_cast<T*>(Data + P->Offset + Index * P->ElementSize);
}

void SetBool(BYTE* Data, UStruct* S, const TCHAR* Name, UBOOL On)
{
	UBoolProperty* P = static_cast<UBoolProperty*>(FindField<UProperty>(S, Name));
	BITFIELD& Word = *reinterpret_cast<BITFIELD*>(Data + P->Offset);
	// Bools can share one word, so only the bit in BitMask may change; writing the whole word
	// would alter the neighbours.
	Word = On ? (Word | P->BitMask) : (Word & ~P->BitMask);
}

UBOOL GetBool(BYTE* Data, UStruct* S, const TCHAR* Name)
{
	UBoolProperty* P = static_cast<UBoolProperty*>(FindField<UProperty>(S, Name));
	return (*reinterpret_cast<BITFIELD*>(Data + P->Offset) & P->BitMask) != 0;
}

// The golden class: INT Health; bool bA, bB; INT Slots[3]; FString S;
// Vector Where.
struct FGolden
{
	UClass* C;
	UStruct* Vec;

	// Each instance builds a class of its own, so a test may change the defaults without affecting
	// another. The order of the AddProp calls is also the order in which the tags appear in the
	// saved bytes.
	FGolden()
	{
		EnsureObjects();
		Vec = MakeVectorStruct();
		C = NewClass("Golden");
		AddProp<UIntProperty>(C, TEXT("Health"));
		AddProp<UBoolProperty>(C, TEXT("bA"));
		AddProp<UBoolProperty>(C, TEXT("bB"));
		AddProp<UIntProperty>(C, TEXT("Slots"), 0, 3);
		AddProp<UStrProperty>(C, TEXT("S"));
		AddProp<UStructProperty>(C, TEXT("Where"))->Struct = Vec;
		FinishClass(C);
		ValueOf<INT>(C->Defaults.GetData(), C, TEXT("Health")) = 100;
	}
};

// With a DefaultsClass, values equal to its defaults are left out; with null, every element is
// written.
TArray<BYTE> Save(UStruct* S, BYTE* Data, UClass* DefaultsClass)
{
	TArray<BYTE> Bytes;
	FPkgWriter Writer(Bytes);
	S->SerializeTaggedProperties(Writer, Data, DefaultsClass);
	return Bytes;
}

// A fresh block holding the class's defaults, as objects start.
void FillDefaults(FValueBlock& B, UClass* C)
{
	// Copies property by property, not as one flat block, so strings and arrays go through their
	// own property's copy.
	for (UProperty* P = C->PropertyLink; P; P = P->PropertyLinkNext)
		P->CopyCompleteValue(*B + P->Offset, C->Defaults.GetData() + P->Offset);
}
} // namespace

TEST(TaggedProperties, GoldenBytesHoldOnlyDifferences)
{
	FGolden G;
	FValueBlock V(G.C);
	FillDefaults(V, G.C);
	SetBool(*V, G.C, TEXT("bA"), 1);
	// Elements are compared one by one: 0 and 1 still match their defaults, so a single tag with
	// index 2 is stored.
	ValueOf<INT>(*V, G.C, TEXT("Slots"), 2) = 7;
	ValueOf<FString>(*V, G.C, TEXT("S")) = TEXT("hi");
	ValueOf<FLOAT>(*V, G.C, TEXT("Where"), 0) = 1.f;
	const TArray<BYTE> Bytes = Save(G.C, *V, G.C);

	// Health equals its default (100) and bB is clear: neither is stored.
	TArray<BYTE> Expected;
	FPkgWriter Golden(Expected);
	FName bA(TEXT("bA")), Slots(TEXT("Slots")), S(TEXT("S")), Where(TEXT("Where")), Vector(NAME_Vector),
	    None(NAME_None);
	// An info byte holds the type in its low four bits, a size code in the next three and a flag
	// in the top one. For a bool the flag is the value itself: 0xD3 is set, code 5, type 3. No
	// value bytes follow, so the size byte behind it is 0.
	BYTE BoolInfo = 0xD3, ZeroSize = 0;
	Golden << bA << BoolInfo << ZeroSize;
	// For other types the top bit says that an element index follows. 0xA2 is that bit, code 2 for
	// four bytes, and type 2.
	BYTE SlotInfo = 0xA2, SlotIndex = 2;
	INT Seven = 7;
	Golden << Slots << SlotInfo << SlotIndex << Seven;
	TArray<BYTE> StringForm;
	FPkgWriter StringWriter(StringForm);
	FString Hi(TEXT("hi"));
	StringWriter << Hi;
	ASSERT_LT(StringForm.Num(), 256);
	// The string's stored length decides the form: four bytes have a size code of their own
	// (0x2D), while any other length below 256 takes code 5 (0x5D) and a size byte.
	BYTE StrInfo = StringForm.Num() == 4 ? 0x2D : 0x5D;
	Golden << S << StrInfo;
	if (StrInfo == 0x5D)
	{
		BYTE Size = static_cast<BYTE>(StringForm.Num());
		Golden << Size;
	}
	Golden.Serialize(StringForm.GetData(), StringForm.Num());
	// Code 3 stands for the 12 bytes of the three floats. The struct's name sits between the info
	// byte and the value and is not counted in that size.
	BYTE StructInfo = 0x3A;
	FLOAT X = 1.f, Zero = 0.f;
	Golden << Where << StructInfo << Vector << X << Zero << Zero;
	Golden << None;
	ASSERT_EQ(Bytes.Num(), Expected.Num());
	EXPECT_EQ(appMemcmp(Bytes.GetData(), Expected.GetData(), Bytes.Num()), 0);

	// Loading restores everything over the defaults.
	FValueBlock W(G.C);
	// Health was not stored, so the 100 checked below can only come from this step. Loading leaves
	// alone what the list does not mention.
	FillDefaults(W, G.C);
	FPkgReader Reader(Bytes);
	G.C->SerializeTaggedProperties(Reader, *W, G.C);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_EQ(ValueOf<INT>(*W, G.C, TEXT("Health")), 100);
	EXPECT_TRUE(GetBool(*W, G.C, TEXT("bA")));
	EXPECT_FALSE(GetBool(*W, G.C, TEXT("bB")));
	EXPECT_EQ(ValueOf<INT>(*W, G.C, TEXT("Slots"), 2), 7);
	EXPECT_EQ(Narrow(ValueOf<FString>(*W, G.C, TEXT("S"))), "hi");
	EXPECT_EQ(ValueOf<FLOAT>(*W, G.C, TEXT("Where")), 1.f);
}

TEST(TaggedProperties, AllDefaultsIsTheSingleTerminator)
{
	FGolden G;
	FValueBlock V(G.C);
	FillDefaults(V, G.C);
	const TArray<BYTE> Bytes = Save(G.C, *V, G.C);
	// The name None is stored as the single byte 0, and it ends every list.
	ASSERT_EQ(Bytes.Num(), 1);
	EXPECT_EQ(Bytes(0), 0);
	// A stored bool that is now clear while its default is set reads clear.
	SetBool(G.C->Defaults.GetData(), G.C, TEXT("bB"), 1);
	FValueBlock W(G.C);
	// The target starts with the bit set, so the final check fails unless the stored tag really
	// clears it. The tag is written at all because a clear value now differs from the default.
	SetBool(*W, G.C, TEXT("bB"), 1);
	SetBool(*V, G.C, TEXT("bB"), 0);
	const TArray<BYTE> Clear = Save(G.C, *V, G.C);
	FPkgReader Reader(Clear);
	G.C->SerializeTaggedProperties(Reader, *W, G.C);
	EXPECT_FALSE(GetBool(*W, G.C, TEXT("bB")));
}

// Structs without defaults write every element.
TEST(TaggedProperties, StructValuesWriteEverything)
{
	EnsureObjects();
	UStruct* S = MakeNamedStruct(TEXT("Everything"));
	AddProp<UIntProperty>(S, TEXT("A"), 0, 2);
	LinkStruct(S);
	FValueBlock V(S);
	const TArray<BYTE> Bytes = Save(S, *V, nullptr);
	// Two tags of an integer each (the second with index 1), then None.
	const INT NameSize = appCompactIndexSize(FName(TEXT("A")).GetIndex());
	// Each tag is the name, an info byte and four value bytes. The second adds one index byte, and
	// None takes the last one. With a two-byte name that makes 2 * 7 + 1 + 1 = 16.
	EXPECT_EQ(Bytes.Num(), 2 * (NameSize + 1 + 4) + 1 + 1);
}

TEST(TaggedProperties, ElementIndexForms)
{
	EnsureObjects();
	UClass* C = NewClass("Big");
	// One more than the highest index tested, 20000.
	AddProp<UIntProperty>(C, TEXT("Big"), 0, 20001);
	FinishClass(C);
	struct FCase
	{
		INT Index;
		std::vector<BYTE> Form;
	};
	// Indexes below 128 take one byte. Up to 16383 they take two, high byte first, with 0x80 added
	// to the first: 200 is 0x00C8 and becomes 80 C8. Larger ones take four with 0xC0 added: 20000
	// is 0x4E20 and becomes C0 00 4E 20. The cases sit on both sides of each limit.
	const FCase Cases[] = {
	    {1, {0x01}},
	    {127, {0x7F}},
	    {128, {0x80, 0x80}},
	    {200, {0x80, 0xC8}},
	    {16383, {0xBF, 0xFF}},
	    {16384, {0xC0, 0x00, 0x40, 0x00}},
	    {20000, {0xC0, 0x00, 0x4E, 0x20}},
	};
	for (const FCase& Case : Cases)
	{
		FValueBlock V(C), W(C);
		ValueOf<INT>(*V, C, TEXT("Big"), Case.Index) = 0x11223344;
		const TArray<BYTE> Bytes = Save(C, *V, C);
		const INT NameSize = appCompactIndexSize(FName(TEXT("Big")).GetIndex());
		// Name, info byte, index form, four value bytes and the terminator.
		ASSERT_EQ(Bytes.Num(), NameSize + 1 + INT(Case.Form.size()) + 4 + 1) << Case.Index;
		EXPECT_EQ(Bytes(NameSize), 0xA2);
		for (size_t i = 0; i < Case.Form.size(); i++)
			EXPECT_EQ(Bytes(NameSize + 1 + INT(i)), Case.Form[i]) << Case.Index;
		FPkgReader Reader(Bytes);
		C->SerializeTaggedProperties(Reader, *W, C);
		EXPECT_EQ(ValueOf<INT>(*W, C, TEXT("Big"), Case.Index), 0x11223344) << Case.Index;
		EXPECT_TRUE(Reader.AtEnd());
	}
}

// Size codes: 1, 2, 4, 12 and 16 bytes need no size field; the others get
// an 8-, 16- or 32-bit one.
TEST(TaggedProperties, SizeForms)
{
	EnsureObjects();
	UClass* C = NewClass("Sizes");
	AddArray<UByteProperty>(C, TEXT("Blob"));
	FinishClass(C);
	struct FCase
	{
		// The compact count takes one byte for the small arrays, two for 298 and three near 65536,
		// so 298 bytes make a value of 300 and 65532 make 65535, the largest size that fits the
		// 16-bit field. One byte more moves to code 7.
		INT Count; // bytes in the array; the value adds its compact count
		INT Size;
		BYTE Code;
		INT SizeBytes;
	};
	const FCase Cases[] = {
	    {0, 1, 0, 0},     {3, 4, 2, 0},         {11, 12, 3, 0},       {15, 16, 4, 0},       {4, 5, 5, 1},
	    {298, 300, 6, 2}, {65532, 65535, 6, 2}, {65533, 65536, 7, 4}, {69997, 70000, 7, 4},
	};
	for (const FCase& Case : Cases)
	{
		FValueBlock V(C), W(C);
		TArray<BYTE>& Blob = ValueOf<TArray<BYTE>>(*V, C, TEXT("Blob"));
		for (INT i = 0; i < Case.Count; i++)
			Blob.AddItem(static_cast<BYTE>(i * 7));
		if (Case.Count == 0)
		{
			// An empty array equals the default: make the default differ.
			ValueOf<TArray<BYTE>>(C->Defaults.GetData(), C, TEXT("Blob")).AddItem(1);
		}
		const TArray<BYTE> Bytes = Save(C, *V, C);
		// Undone right after saving, so that later cases again compare with an empty default.
		if (Case.Count == 0)
			ValueOf<TArray<BYTE>>(C->Defaults.GetData(), C, TEXT("Blob")).Empty();
		const INT NameSize = appCompactIndexSize(FName(TEXT("Blob")).GetIndex());
		ASSERT_EQ(Bytes.Num(), NameSize + 1 + Case.SizeBytes + Case.Size + 1) << Case.Size;
		EXPECT_EQ(Bytes(NameSize), static_cast<BYTE>(TAG_Array | (Case.Code << 4))) << Case.Size;
		// Starts at zero because only SizeBytes bytes are copied in; they are the low ones, as the
		// size is stored lowest byte first.
		INT Stored = 0;
		appMemcpy(&Stored, Bytes.GetData() + NameSize + 1, Case.SizeBytes);
		if (Case.SizeBytes)
		{
			EXPECT_EQ(Stored, Case.Size);
		}
		// A leftover element proves that loading replaces the array. If it appended, or skipped
		// the empty case, the comparison below would fail.
		ValueOf<TArray<BYTE>>(*W, C, TEXT("Blob")).AddItem(9);
		FPkgReader Reader(Bytes);
		C->SerializeTaggedProperties(Reader, *W, C);
		EXPECT_FALSE(Reader.IsError());
		EXPECT_TRUE(Member<UProperty>(C, TEXT("Blob"))
		                ->Identical(*V + Member<UProperty>(C, TEXT("Blob"))->Offset,
		                            *W + Member<UProperty>(C, TEXT("Blob"))->Offset));
	}
}

// The counted size asks the saving archive how it maps names.
TEST(TaggedProperties, CountedSizeUsesTheArchiveMapping)
{
	EnsureObjects();
	UClass* C = NewClass("Named");
	AddProp<UNameProperty>(C, TEXT("Tag"));
	FinishClass(C);
	class FSmallNames : public FPkgWriter
	{
	public:
		using FPkgWriter::FPkgWriter;
		// Maps each name but None to index 3, which takes one byte in compact form however large
		// the real index is.
		INT MapName(FName* Name) override { return *Name == NAME_None ? 0 : 3; }
	};
	FValueBlock V(C);
	ValueOf<FName>(*V, C, TEXT("Tag")) = FName(TEXT("SomeRatherUnusualTagName"));
	TArray<BYTE> Bytes;
	FSmallNames Small(Bytes);
	// Both tags describe the same value and differ only in the archive passed in, so a difference
	// in Size comes from its name mapping.
	FPropertyTag SmallTag(Small, Member<UProperty>(C, TEXT("Tag")), 0, *V + Member<UProperty>(C, TEXT("Tag"))->Offset);
	EXPECT_EQ(SmallTag.Size, 1);
	EXPECT_EQ(SmallTag.Info, TAG_Name | (0 << 4));
	FPkgWriter Real(Bytes);
	FPropertyTag RealTag(Real, Member<UProperty>(C, TEXT("Tag")), 0, *V + Member<UProperty>(C, TEXT("Tag"))->Offset);
	EXPECT_EQ(RealTag.Size, appCompactIndexSize(FName(TEXT("SomeRatherUnusualTagName")).GetIndex()));
}

// Transient properties stay out of persistent archives, deprecated ones
// out of every saved list.
TEST(TaggedProperties, SkippedKindsAreNotWritten)
{
	EnsureObjects();
	UClass* C = NewClass("Skips");
	AddProp<UIntProperty>(C, TEXT("Temp"), CPF_Transient);
	AddProp<UIntProperty>(C, TEXT("Old"), CPF_Deprecated);
	// Native properties are left out as well.
	AddProp<UIntProperty>(C, TEXT("Own"), CPF_Native);
	FinishClass(C);
	FValueBlock V(C);
	ValueOf<INT>(*V, C, TEXT("Temp")) = 1;
	ValueOf<INT>(*V, C, TEXT("Old")) = 2;
	ValueOf<INT>(*V, C, TEXT("Own")) = 3;
	// All three values differ from their defaults, yet only the terminator is written.
	EXPECT_EQ(Save(C, *V, C).Num(), 1);
}

/*-----------------------------------------------------------------------------
    Reading across changed classes.
-----------------------------------------------------------------------------*/

TEST(TaggedProperties, LoadingSurvivesRenamedRemovedAndRetypedProperties)
{
	EnsureObjects();
	UStruct* Vec = MakeVectorStruct();
	// Built by the same helper as Vec but under another name, so the mismatch rests on the
	// struct's name.
	UStruct* Other = MakeVectorStruct(TEXT("OtherVector"));
	UClass* Old = NewClass("Old");
	AddProp<UIntProperty>(Old, TEXT("Kept"));
	AddProp<UIntProperty>(Old, TEXT("NowFloat"));
	AddProp<UByteProperty>(Old, TEXT("ByteToFloat"));
	AddProp<UIntProperty>(Old, TEXT("Removed"));
	AddProp<UIntProperty>(Old, TEXT("Grown"), 0, 3);
	AddProp<UIntProperty>(Old, TEXT("Shrunk"), 0, 4);
	AddProp<UStructProperty>(Old, TEXT("Place"))->Struct = Vec;
	// The string is stored behind the troublesome tags and arrives intact only if each of those
	// was passed over by exactly its size.
	AddProp<UStrProperty>(Old, TEXT("Last"));
	FinishClass(Old);

	UClass* New = NewClass("New");
	AddProp<UFloatProperty>(New, TEXT("Added"));
	AddProp<UFloatProperty>(New, TEXT("NowFloat"));
	AddProp<UFloatProperty>(New, TEXT("ByteToFloat"));
	AddArray<UIntProperty>(New, TEXT("Grown"));
	AddProp<UIntProperty>(New, TEXT("Shrunk"), 0, 2);
	AddProp<UStructProperty>(New, TEXT("Place"))->Struct = Other;
	AddProp<UStrProperty>(New, TEXT("Last"));
	// First in the old class and last in the new one: tags find their property by name, not by
	// position.
	AddProp<UIntProperty>(New, TEXT("Kept"));
	FinishClass(New);
	// Nonzero defaults tell "left alone" apart from "cleared" for a refused value and for a
	// property the old data never had.
	ValueOf<FLOAT>(New->Defaults.GetData(), New, TEXT("NowFloat")) = 0.5f;
	ValueOf<FLOAT>(New->Defaults.GetData(), New, TEXT("Added")) = 9.f;

	FValueBlock V(Old);
	ValueOf<INT>(*V, Old, TEXT("Kept")) = 42;
	ValueOf<INT>(*V, Old, TEXT("NowFloat")) = 3;
	ValueOf<BYTE>(*V, Old, TEXT("ByteToFloat")) = 200;
	ValueOf<INT>(*V, Old, TEXT("Removed")) = 5;
	ValueOf<INT>(*V, Old, TEXT("Grown"), 0) = 10;
	// Element 1 stays at its default and gets no tag, so the new dynamic array has to create it
	// when index 2 arrives.
	ValueOf<INT>(*V, Old, TEXT("Grown"), 2) = 30;
	ValueOf<INT>(*V, Old, TEXT("Shrunk"), 1) = 11;
	// Index 3 lies outside the new dimension of 2 and must be dropped, while index 1 is still
	// read.
	ValueOf<INT>(*V, Old, TEXT("Shrunk"), 3) = 33;
	ValueOf<FLOAT>(*V, Old, TEXT("Place"), 0) = 4.f;
	ValueOf<FString>(*V, Old, TEXT("Last")) = TEXT("end");
	const TArray<BYTE> Bytes = Save(Old, *V, Old);

	FValueBlock W(New);
	FillDefaults(W, New);
	FCaptureLog Log;
	FPkgReader Reader(Bytes);
	New->SerializeTaggedProperties(Reader, *W, New);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_EQ(ValueOf<INT>(*W, New, TEXT("Kept")), 42);
	EXPECT_EQ(ValueOf<FLOAT>(*W, New, TEXT("Added")), 9.f);
	EXPECT_EQ(ValueOf<FLOAT>(*W, New, TEXT("NowFloat")), 0.5f);
	// A byte is converted to a float, while the integer in NowFloat is refused and leaves the
	// default 0.5.
	EXPECT_EQ(ValueOf<FLOAT>(*W, New, TEXT("ByteToFloat")), 200.f);
	const TArray<INT>& Grown = ValueOf<TArray<INT>>(*W, New, TEXT("Grown"));
	// The highest stored index, 2, sets the length to 3; the gap at 1 is zero.
	ASSERT_EQ(Grown.Num(), 3);
	EXPECT_EQ(Grown(0), 10);
	EXPECT_EQ(Grown(1), 0);
	EXPECT_EQ(Grown(2), 30);
	EXPECT_EQ(ValueOf<INT>(*W, New, TEXT("Shrunk"), 1), 11);
	// The old 4.0 is skipped along with its struct, although the layouts agree.
	EXPECT_EQ(ValueOf<FLOAT>(*W, New, TEXT("Place"), 0), 0.f);
	EXPECT_EQ(Narrow(ValueOf<FString>(*W, New, TEXT("Last"))), "end");
	EXPECT_TRUE(Log.Has(TEXT("Type mismatch in NowFloat")));
	EXPECT_TRUE(Log.Has(TEXT("Converting in Grown")));
	EXPECT_TRUE(Log.Has(TEXT("Array bounds in Shrunk")));
	EXPECT_TRUE(Log.Has(TEXT("Property Place of")));
	EXPECT_TRUE(Log.Has(TEXT("struct type mismatch Vector/OtherVector")));
	// A removed property is skipped silently.
	EXPECT_FALSE(Log.Has(TEXT("Removed")));
}

// A value reader that stops short or runs long never leaves later tags out
// of step.
TEST(TaggedProperties, WrongSizesResumeAtTheTagEnd)
{
	EnsureObjects();
	UClass* C = NewClass("Sizes");
	AddProp<UIntProperty>(C, TEXT("First"));
	AddProp<UIntProperty>(C, TEXT("Second"));
	FinishClass(C);
	TArray<BYTE> Bytes;
	FPkgWriter W(Bytes);
	FName First(TEXT("First")), Second(TEXT("Second")), None(NAME_None);
	// Code 5 with a size byte of 8 claims twice what an integer reads. Without a jump to the tag's
	// end, the four junk bytes would be taken for the next tag's name.
	BYTE LongInfo = TAG_Int | (5 << 4), LongSize = 8;
	INT One = 1, Junk = -1, Two = 2;
	W << First << LongInfo << LongSize << One << Junk;
	BYTE Info = TAG_Int | (2 << 4);
	W << Second << Info << Two << None;
	FValueBlock V(C);
	FCaptureLog Log;
	FPkgReader Reader(Bytes);
	C->SerializeTaggedProperties(Reader, *V, C);
	// A wrong size is logged but does not fail the load.
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(ValueOf<INT>(*V, C, TEXT("First")), 1);
	EXPECT_EQ(ValueOf<INT>(*V, C, TEXT("Second")), 2);
	EXPECT_TRUE(Log.Has(TEXT("Tag First of")));
	EXPECT_TRUE(Log.Has(TEXT("size mismatch.  Serialized 4 but expected 8")));
}

/*-----------------------------------------------------------------------------
    Hostile lists.
-----------------------------------------------------------------------------*/

namespace
{
struct FHostile
{
	UClass* C;
	// One property for each way a tag can go wrong: a plain integer, a fixed array, a string, a
	// dynamic array and a struct.
	FHostile()
	{
		EnsureObjects();
		C = NewClass("Hostile");
		AddProp<UIntProperty>(C, TEXT("A"));
		AddProp<UIntProperty>(C, TEXT("Arr"), 0, 2);
		AddProp<UStrProperty>(C, TEXT("S"));
		AddArray<UStrProperty>(C, TEXT("L"));
		AddProp<UStructProperty>(C, TEXT("Where"))->Struct = MakeVectorStruct();
		FinishClass(C);
	}
};
} // namespace

TEST(TaggedProperties, HostileTagsAreSkippedBySize)
{
	FHostile H;
	FName A(TEXT("A")), Arr(TEXT("Arr")), Where(TEXT("Where")), Unknown(TEXT("NoSuchProperty")), Bogus(TEXT("Bogus")),
	    None(NAME_None);
	TArray<BYTE> Bytes;
	FPkgWriter W(Bytes);
	INT Value = 77;
	// An unknown name, an unknown type (11) on a known name, an index beyond
	// the dimension, a struct of another name: each skipped by its size.
	BYTE IntInfo = TAG_Int | (2 << 4);
	W << Unknown << IntInfo << Value;
	// Three bytes have no size code of their own, so code 5 and a size byte are used. The size is
	// all a reader needs to get past a type it does not know.
	BYTE OddInfo = 11 | (5 << 4), OddSize = 3;
	BYTE Odd[3] = {1, 2, 3};
	W << A << OddInfo << OddSize << Odd[0] << Odd[1] << Odd[2];
	// The top bit announces an index byte; 5 is beyond the two elements of Arr.
	BYTE IndexInfo = TAG_Int | (2 << 4) | 0x80, BadIndex = 5;
	W << Arr << IndexInfo << BadIndex << Value;
	BYTE StructInfo = TAG_Struct | (3 << 4);
	FLOAT F3[3] = {1, 2, 3};
	W << Where << StructInfo << Bogus << F3[0] << F3[1] << F3[2];
	// Then a good value, which must still be read.
	INT Good = 5;
	// The same name as the refused tag above: an earlier mismatch must not block a later good
	// value.
	W << A << IntInfo << Good << None;

	FValueBlock V(H.C);
	FCaptureLog Log;
	FPkgReader Reader(Bytes);
	H.C->SerializeTaggedProperties(Reader, *V, H.C);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_TRUE(Reader.AtEnd());
	EXPECT_EQ(ValueOf<INT>(*V, H.C, TEXT("A")), 5);
	// The 77 meant for index 5 must not land in a valid element either.
	EXPECT_EQ(ValueOf<INT>(*V, H.C, TEXT("Arr"), 1), 0);
	EXPECT_EQ(ValueOf<FLOAT>(*V, H.C, TEXT("Where"), 0), 0.f);
	EXPECT_TRUE(Log.Has(TEXT("Type mismatch in A")));
	EXPECT_TRUE(Log.Has(TEXT("Array bounds in Arr")));
	EXPECT_TRUE(Log.Has(TEXT("struct type mismatch Bogus/Vector")));
}

TEST(TaggedProperties, ImpossibleSizesFailTheLoad)
{
	FHostile H;
	FName A(TEXT("A")), None(NAME_None);
	struct FCase
	{
		BYTE Info;
		INT Size;
		INT SizeBytes;
		const char* What;
	};
	const FCase Cases[] = {
	    {TAG_Int | (7 << 4), 1000, 4, "size beyond the data"},
	    {TAG_Int | (7 << 4), -4, 4, "negative size"},
	    {TAG_Int | (6 << 4), 60000, 2, "16-bit size beyond the data"},
	    {TAG_Int | (4 << 4), 16, 0, "coded size beyond the data"},
	};
	for (const FCase& Case : Cases)
	{
		TArray<BYTE> Bytes;
		FPkgWriter W(Bytes);
		BYTE Info = Case.Info;
		W << A << Info;
		// Writes the low SizeBytes bytes of Size, or nothing for the coded size, whose 16 bytes
		// follow from code 4 alone.
		W.Serialize(const_cast<INT*>(&Case.Size), Case.SizeBytes);
		// Four value bytes are all that follows, whatever the size claims.
		INT Value = 3;
		W << Value;
		FValueBlock V(H.C);
		FCaptureLog Log;
		FPkgReader Reader(Bytes);
		H.C->SerializeTaggedProperties(Reader, *V, H.C);
		EXPECT_TRUE(Reader.IsError()) << Case.What;
		// A still being 0 and not 3 shows that the size is checked before the value is read.
		EXPECT_EQ(ValueOf<INT>(*V, H.C, TEXT("A")), 0) << Case.What;
	}
}

// Every truncation and every single-byte change of a real list loads
// without reading out of bounds (the sanitizer build checks).
TEST(TaggedProperties, DamagedListsNeverReadOutOfBounds)
{
	FHostile H;
	FValueBlock V(H.C);
	ValueOf<INT>(*V, H.C, TEXT("A")) = 1234;
	ValueOf<INT>(*V, H.C, TEXT("Arr"), 1) = 9;
	ValueOf<FString>(*V, H.C, TEXT("S")) = TEXT("text");
	TArray<FString>& L = ValueOf<TArray<FString>>(*V, H.C, TEXT("L"));
	L.AddItem(TEXT("x"));
	L.AddItem(TEXT("yy"));
	ValueOf<FLOAT>(*V, H.C, TEXT("Where"), 2) = 3.f;
	const TArray<BYTE> Bytes = Save(H.C, *V, H.C);
	FCaptureLog Log;
	INT Loads = 0;
	for (INT Cut = 0; Cut < Bytes.Num(); Cut++)
	{
		TArray<BYTE> Part;
		Part.Add(Cut);
		appMemcpy(Part.GetData(), Bytes.GetData(), Cut);
		FValueBlock W(H.C);
		FPkgReader Reader(Part);
		H.C->SerializeTaggedProperties(Reader, *W, H.C);
		// Even the longest cut lacks the terminator, so each one has to end in an error.
		EXPECT_TRUE(Reader.IsError()) << "cut at " << Cut;
		Loads++;
	}
	// Besides zero and all ones, these lie on both sides of the limits between the one-, two- and
	// four-byte index forms.
	const BYTE Patterns[] = {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF};
	for (INT At = 0; At < Bytes.Num(); At++)
		for (BYTE Pattern : Patterns)
		{
			TArray<BYTE> Changed(Bytes);
			Changed(At) = Pattern;
			FValueBlock W(H.C);
			FPkgReader Reader(Changed);
			// The error flag is not checked here, because some changes still give a well-formed
			// list.
			H.C->SerializeTaggedProperties(Reader, *W, H.C);
			Loads++;
		}
	EXPECT_GT(Loads, Bytes.Num());
}

TEST(TaggedPropertiesDeathTest, NeedsALoadingOrSavingArchive)
{
	// A plain archive is neither loading nor saving, which the function must refuse. The statement
	// runs in a child process, so it makes its own objects; the pattern is a regular expression,
	// hence the escaped brackets and bars.
	EXPECT_DEATH(
	    {
		    EnsureObjects();
		    UStruct* S = MakeStruct();
		    FArchive Walker;
		    BYTE Data[16] = {};
		    S->SerializeTaggedProperties(Walker, Data, nullptr);
	    },
	    "Ar.IsLoading\\(\\) \\|\\| Ar.IsSaving\\(\\)");
}

// A value may not run past the end of the object being read (the archive's
// stopper), even when the file goes on.
TEST(TaggedProperties, SizesAreBoundedByTheStopper)
{
	FHostile H;
	FValueBlock V(H.C);
	ValueOf<FString>(*V, H.C, TEXT("S")) = TEXT("a string of some length");
	const TArray<BYTE> Bytes = Save(H.C, *V, H.C);
	TArray<BYTE> Longer(Bytes);
	// With 64 more bytes available the data itself cannot run out, so a failure must come from the
	// stopper.
	Longer.AddZeroed(64);
	FValueBlock W(H.C);
	FPkgReader Reader(Longer);
	// The list ends with the string and the one-byte terminator, so stopping 8 bytes early cuts 7
	// bytes off the string's value.
	Reader.SetStopper(Bytes.Num() - 8);
	H.C->SerializeTaggedProperties(Reader, *W, H.C);
	EXPECT_TRUE(Reader.IsError());
	FValueBlock X(H.C);
	FPkgReader Whole(Longer);
	// A stopper exactly at the end of the list is enough: the limit is the first position that may
	// not be read.
	Whole.SetStopper(Bytes.Num());
	H.C->SerializeTaggedProperties(Whole, *X, H.C);
	EXPECT_FALSE(Whole.IsError());
	EXPECT_EQ(Narrow(ValueOf<FString>(*X, H.C, TEXT("S"))), "a string of some length");
}
