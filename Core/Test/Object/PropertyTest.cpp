/*
 * Checks the reading of text tokens and what properties do with values, flags, bytes and C++
 * declarations. The token tests run ReadToken and HexDigit over literal text; the rest build a
 * struct with MakeStruct, hang properties on it with AddProp and call the method under test. Tests
 * that look at values or header text link the struct first, since linking gives the properties
 * their offsets. Serialization goes through FNameWriter into a byte array and back through
 * FNameReader, which must stay mirror images of each other.
 */
#include "PropertyTestSupport.h"
#include "ZrOutputDevice.h"
#include "ZrFactory.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZrPropTest;
using ZrObjTest::EnsureObjects;
using ZrObjTest::Narrow;

namespace
{
// One row of the table: Text and Dotted go in, the copied token and the distance the returned
// pointer moved come out. Advance is not looked at when Token is null.
struct FTokenCase
{
	const char16_t* Text;
	// Nonzero lets a dot continue the token, so Pkg.Group.Obj is read whole (13 characters)
	// instead of stopping after Pkg (3).
	UBOOL Dotted;
	const char* Token; // nullptr: the read fails
	INT Advance;       // characters consumed
};
} // namespace

TEST(ReadToken, Table)
{
	EnsureObjects();
	// Advance counts source characters, not token characters. The first row has two quotes, a, b
	// and the three characters of the escape \41, so 7 are consumed for the 3-character token aAb.
	// A character that cannot start a word, such as a space or an opening bracket, comes back as
	// the token with an advance of 0, so a caller that loops over tokens has to step over it
	// itself.
	const FTokenCase Cases[] = {
	    {u"\"a\\41b\"", 0, "aAb", 7},
	    {u"\"a\\\\b\"", 0, "a\\b", 6},
	    {u"abc def", 0, "abc", 3},
	    {u" abc", 0, " ", 0},
	    {u"Pkg.Group.Obj", 0, "Pkg", 3},
	    {u"Pkg.Group.Obj", 1, "Pkg.Group.Obj", 13},
	    {u"a-b_c", 0, "a-b_c", 5},
	    {u"a-b_c", 1, "a-b_c", 5},
	    {u"", 0, "", 0},
	    {u"(x", 0, "(", 0},
	    {u"\"abc\ndef\"", 0, nullptr, 0},
	    {u"\"abc", 0, nullptr, 0},
	    // An escape cut off by the end of the text never reads past it.
	    {u"\"ab\\4", 0, nullptr, 0},
	    {u"\"ab\\", 0, nullptr, 0},
	};
	for (const FTokenCase& C : Cases)
	{
		TCHAR Buf[PROPERTY_TOKEN_MAX];
		const TCHAR* After = ReadToken(C.Text, Buf, PROPERTY_TOKEN_MAX, C.Dotted);
		SCOPED_TRACE(Narrow(C.Text));
		// A failed read is judged by the null pointer alone; nothing is expected of the buffer's
		// content.
		if (!C.Token)
		{
			EXPECT_EQ(After, nullptr);
			continue;
		}
		// An assertion, not an expectation, because the subtraction below needs a valid pointer.
		ASSERT_NE(After, nullptr);
		EXPECT_EQ(Narrow(Buf), C.Token);
		EXPECT_EQ(After - C.Text, C.Advance);
	}
}

TEST(ReadToken, LengthLimits)
{
	EnsureObjects();
	TCHAR Buf[PROPERTY_TOKEN_MAX];
	// The two lengths sit on either side of the limit: 1022 characters still fit the buffer, 1023
	// do not. Quotes do not count towards it, so the quoted and the plain text change over at the
	// same length.
	for (INT Len : {1022, 1023})
	{
		FString Quoted = TEXT("\"");
		FString Plain;
		for (INT i = 0; i < Len; i++)
		{
			Quoted += TEXT("x");
			Plain += TEXT("x");
		}
		Quoted += TEXT("\"");
		const TCHAR* QuotedAfter = ReadToken(*Quoted, Buf, PROPERTY_TOKEN_MAX);
		const TCHAR* PlainAfter = ReadToken(*Plain, Buf, PROPERTY_TOKEN_MAX);
		if (Len == 1022)
		{
			// Both quotes are consumed as well: 1022 + 2 = 1024 characters, against 1022 for the
			// plain text.
			EXPECT_EQ(QuotedAfter, *Quoted + Len + 2);
			EXPECT_EQ(PlainAfter, *Plain + Len);
		}
		else
		{
			EXPECT_EQ(QuotedAfter, nullptr);
			EXPECT_EQ(PlainAfter, nullptr);
		}
	}
	// Tiny buffers never overrun.
	EXPECT_EQ(ReadToken(TEXT("abc"), Buf, 1), nullptr);
	// A token that does not fit makes the whole read fail; it is not cut short to the size of the
	// buffer.
	EXPECT_EQ(ReadToken(TEXT("abc"), Buf, 2), nullptr);
}

TEST(ReadToken, HexDigit)
{
	// A character that is no hex digit gives 0, also one far outside ASCII such as 0x663. The
	// result alone therefore cannot tell a bad digit from '0', and the caller has to check the
	// character if that matters.
	const struct
	{
		TCHAR C;
		INT V;
	} Cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15}, {'g', 0}, {' ', 0}, {0x663, 0}};
	for (const auto& C : Cases)
		EXPECT_EQ(HexDigit(C.C), C.V) << INT(C.C);
}

TEST(Property, ExportTextAgainstDefaults)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UIntProperty* I = AddProp<UIntProperty>(S, TEXT("Count"), 0, 2);
	UIntProperty* L = AddProp<UIntProperty>(S, TEXT("Loc"), CPF_Localized);
	FArchive Ar;
	S->Link(Ar, 1);
	// Laid out as the linked struct: Count has two elements and takes Data[0] and Data[1], Loc
	// follows in Data[2]. Delta differs only in Data[1], 8 against 7.
	INT Data[3] = {5, 7, 9};
	INT Delta[3] = {5, 8, 9};
	const BYTE* D = reinterpret_cast<const BYTE*>(Data);
	FString Out = TEXT("stale");
	// Element 0 is 5 in both blocks, so nothing is exported, yet the old text in Out is still
	// cleared.
	EXPECT_FALSE(I->ExportText(0, Out, D, reinterpret_cast<const BYTE*>(Delta), 0));
	EXPECT_EQ(Narrow(Out), "");
	EXPECT_TRUE(I->ExportText(1, Out, D, reinterpret_cast<const BYTE*>(Delta), 0));
	EXPECT_EQ(Narrow(Out), "7");
	// The same block as data and default always exports.
	EXPECT_TRUE(I->ExportText(0, Out, D, D, 0));
	EXPECT_EQ(Narrow(Out), "5");
	// Without defaults, zero is the default.
	INT Zero[3] = {0, 0, 0};
	EXPECT_FALSE(I->ExportText(0, Out, reinterpret_cast<const BYTE*>(Zero), nullptr, 0));
	// Localised-only export skips what is not localised.
	EXPECT_FALSE(I->ExportText(0, Out, D, D, PORT_LocalizedOnly));
	// Loc passes the filter through CPF_Localized and reads its 9 from Data[2], behind both
	// elements of Count.
	EXPECT_TRUE(L->ExportText(0, Out, D, D, PORT_LocalizedOnly));
	EXPECT_EQ(Narrow(Out), "9");
	// An index outside the array exports nothing.
	EXPECT_FALSE(I->ExportText(2, Out, D, D, 0));
}

TEST(Property, Port)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UIntProperty* Plain = AddProp<UIntProperty>(S, TEXT("Plain"));
	UIntProperty* Transient = AddProp<UIntProperty>(S, TEXT("Temp"), CPF_Transient);
	UIntProperty* TransientCat = AddProp<UIntProperty>(S, TEXT("TempCat"), CPF_Transient);
	UIntProperty* Named = AddProp<UIntProperty>(S, TEXT("Class"));
	UIntProperty* NoPort = AddProp<UIntProperty>(S, TEXT("Hidden"), CPF_NoPort);
	UIntProperty* Empty = AddProp<UIntProperty>(S, TEXT("Empty"));
	FArchive Ar;
	S->Link(Ar, 1);
	// The category is the only thing that sets TempCat apart from Temp, and it is enough to make a
	// transient property portable.
	TransientCat->Category = FName(TEXT("Display"));
	// Changed only after Link, so the struct was laid out with the dimension AddProp gave it.
	Empty->ArrayDim = 0;
	EXPECT_TRUE(Plain->Port());
	EXPECT_FALSE(Transient->Port());
	EXPECT_TRUE(TransientCat->Port());
	// Refused for its name, Class; in flags and type it equals Plain.
	EXPECT_FALSE(Named->Port());
	EXPECT_FALSE(NoPort->Port());
	EXPECT_FALSE(Empty->Port());
}

TEST(Property, KindIdentifiers)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	// Object and class properties share the number 5, so the number does not always identify the
	// property class. The sequence also has gaps: 8, 11 and 12 belong to none of these kinds.
	const struct
	{
		UProperty* P;
		INT Id;
	} Cases[] = {
	    {AddProp<UByteProperty>(S), 1},        {AddProp<UIntProperty>(S), 2},      {AddProp<UBoolProperty>(S), 3},
	    {AddProp<UFloatProperty>(S), 4},       {AddProp<UObjectProperty>(S), 5},   {AddProp<UNameProperty>(S), 6},
	    {AddProp<UDelegateProperty>(S), 7},    {AddProp<UClassProperty>(S), 5},    {AddProp<UArrayProperty>(S), 9},
	    {AddProp<UStructProperty>(S), 10},     {AddProp<UStrProperty>(S), 13},     {AddProp<UMapProperty>(S), 14},
	    {AddProp<UFixedArrayProperty>(S), 15}, {AddProp<UPointerProperty>(S), 16},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(C.P->GetID(), C.Id) << Narrow(C.P->GetClass()->GetName());
}

namespace
{
// Serialises a property into bytes with a memory archive that writes names
// as their indices.
class FNameWriter : public FBufferWriter
{
public:
	using FBufferWriter::FBufferWriter;
	FArchive& operator<<(FName& N) override
	{
		INT I = N.GetIndex();
		return *this << I;
	}
	FArchive& operator<<(UObject*& Obj) override
	{
		// Null is stored as -1, which leaves 0 free as a real object index. The reader takes any
		// negative number as null.
		INT I = Obj ? Obj->GetIndex() : -1;
		return *this << I;
	}
};
// The counterpart of FNameWriter. The indices refer to the running process's name and object
// tables, so the bytes have meaning only while those tables still hold the same entries.
class FNameReader : public FBufferReader
{
public:
	using FBufferReader::FBufferReader;
	FArchive& operator<<(FName& N) override
	{
		INT I = 0;
		*this << I;
		N = FName(static_cast<EName>(I));
		return *this;
	}
	FArchive& operator<<(UObject*& Obj) override
	{
		INT I = 0;
		*this << I;
		Obj = I < 0 ? nullptr : UObject::GetIndexedObject(I);
		return *this;
	}
};

// Used only to compare sizes, so the tests depend on what a flag adds and not on the full length
// of the format.
INT SerializedSize(UProperty* P)
{
	TArray<BYTE> Bytes;
	FNameWriter W(Bytes);
	P->Serialize(W);
	return Bytes.Num();
}
} // namespace

TEST(Property, SerializedForm)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UIntProperty* Plain = AddProp<UIntProperty>(S, TEXT("A"));
	UIntProperty* Net = AddProp<UIntProperty>(S, TEXT("B"), CPF_Net);
	UIntProperty* Comment = AddProp<UIntProperty>(S, TEXT("C"), CPF_HasComment);
	Comment->CommentText = TEXT("Hello");
	FArchive Ar;
	S->Link(Ar, 1);
	const INT Base = SerializedSize(Plain);
	// CPF_Net costs exactly two bytes. The round trip below stores 0x1234 in RepOffset, a value
	// that needs both of them.
	EXPECT_EQ(SerializedSize(Net), Base + 2);
	EXPECT_GT(SerializedSize(Comment), Base);

	// A round trip: the loaded property has no offset until linked.
	Net->ArrayDim = 3;
	Net->Category = FName(TEXT("Movement"));
	Net->RepOffset = 0x1234;
	TArray<BYTE> Bytes;
	FNameWriter W(Bytes);
	Net->Serialize(W);
	// Copy starts without CPF_Net, so its flags, dimension, category and RepOffset can only have
	// come from the bytes.
	UIntProperty* Copy = AddProp<UIntProperty>(S, TEXT("D"));
	// A planted value: the offset belongs to the layout and not to the stored form, so loading has
	// to set it back to 0.
	Copy->Offset = 40;
	FNameReader R(Bytes);
	Copy->Serialize(R);
	EXPECT_FALSE(R.IsError());
	EXPECT_EQ(Copy->ArrayDim, 3);
	EXPECT_EQ(Copy->PropertyFlags, DWORD(CPF_Net));
	EXPECT_EQ(Copy->Category, Net->Category);
	EXPECT_EQ(Copy->RepOffset, 0x1234);
	EXPECT_EQ(Copy->Offset, 0);
}

TEST(Property, LoadedArrayDimensionIsBounded)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UIntProperty* P = AddProp<UIntProperty>(S, TEXT("A"));
	// Zero, a negative and the largest INT. With the last, the dimension times a four-byte element
	// would no longer fit an INT.
	for (INT Bad : {0, -1, 0x7fffffff})
	{
		// Saving does not check the dimension, so the same property can produce the bad bytes and
		// then load them.
		P->ArrayDim = Bad;
		TArray<BYTE> Bytes;
		FNameWriter W(Bytes);
		P->Serialize(W);
		FNameReader R(Bytes);
		EXPECT_THROW(P->Serialize(R), FLoadError) << Bad;
		// The refused dimension must not stay in the property; it falls back to 1 before the error
		// leaves Serialize.
		EXPECT_EQ(P->ArrayDim, 1);
	}
}

TEST(Property, LoadedBooleanStaticArrayIsRefused)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UBoolProperty* P = AddProp<UBoolProperty>(S, TEXT("Flags"));
	// Ordinary dimensions, not out of range as such: the round trip above loads an INT property
	// with 3. They are refused here because the property is a boolean.
	for (INT Dim : {2, 8})
	{
		P->ArrayDim = Dim;
		TArray<BYTE> Bytes;
		FNameWriter W(Bytes);
		P->Serialize(W);
		FNameReader R(Bytes);
		EXPECT_THROW(P->Serialize(R), FLoadError) << Dim;
		// The refusal shows twice, as an exception and as the archive's error state.
		EXPECT_TRUE(R.IsError());
		EXPECT_EQ(P->ArrayDim, 1);
	}
	// A single boolean loads as before.
	P->ArrayDim = 1;
	TArray<BYTE> Bytes;
	FNameWriter W(Bytes);
	P->Serialize(W);
	FNameReader R(Bytes);
	P->Serialize(R);
	EXPECT_FALSE(R.IsError());
}

TEST(Property, NativeDeclaration)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	// Two steps: the allocation sets the class, the outer and the name, then the placement
	// constructor fills in the property and hooks it into the outer's list. The constructor takes
	// neither name nor outer, so the allocation has to come first.
	UIntProperty* I = static_cast<UIntProperty*>(
	    UObject::StaticAllocateObject(UIntProperty::StaticClass(), S, FName(TEXT("Health")), RF_Public));
	// Offset, category and flags are given by hand, as native code already fixes the layout; the
	// struct is not linked in this test.
	new (I) UIntProperty(EC_CppProperty, 12, TEXT("Stats"), CPF_Config);
	UStrProperty* Str = static_cast<UStrProperty*>(
	    UObject::StaticAllocateObject(UStrProperty::StaticClass(), S, FName(TEXT("Title")), RF_Public));
	new (Str) UStrProperty(EC_CppProperty, 16, TEXT(""), CPF_Config);
	// Natively declared properties end up in reverse order.
	EXPECT_EQ(S->Children, Str);
	EXPECT_EQ(Str->Next, I);
	EXPECT_EQ(I->ArrayDim, 1);
	EXPECT_EQ(I->Offset, 12);
	EXPECT_EQ(I->PropertyFlags, DWORD(CPF_Config));
	EXPECT_EQ(Narrow(*I->Category), "Stats");
	EXPECT_EQ(Str->Category, FName(NAME_None));
}

TEST(Property, NativeHeaderText)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UIntProperty* I = AddProp<UIntProperty>(S, TEXT("Count"));
	UIntProperty* IArr = AddProp<UIntProperty>(S, TEXT("Slots"), 0, 4);
	UIntProperty* IOut = AddProp<UIntProperty>(S, TEXT("Result"), DWORD(CPF_Parameter) | CPF_OutParameter);
	UStrProperty* Str = AddProp<UStrProperty>(S, TEXT("Title"));
	UBoolProperty* B = AddProp<UBoolProperty>(S, TEXT("bOn"));
	UBoolProperty* BOut = AddProp<UBoolProperty>(S, TEXT("bOut"), DWORD(CPF_Parameter) | CPF_OutParameter);
	UObjectProperty* O = AddProp<UObjectProperty>(S, TEXT("Owner"));
	// The class supplies the type name in the declaration, checked below as "class UTextBuffer*".
	O->PropertyClass = UTextBuffer::StaticClass();
	UDelegateProperty* D = AddProp<UDelegateProperty>(S, TEXT("OnHit"));
	FArchive Ar;
	S->Link(Ar, 1);
	// Gives each call a fresh output device, so that every expectation sees one declaration only.
	auto Text = [](UProperty* P, UBOOL Local, UBOOL Parm, UBOOL Event, UBOOL Struct)
	{
		FStringOutputDevice Out;
		P->ExportCpp(Out, Local, Parm, Event, Struct);
		return Narrow(Out);
	};
	EXPECT_EQ(Text(I, 0, 0, 0, 0), "INT Count");
	EXPECT_EQ(Text(IArr, 0, 0, 0, 0), "INT Slots[4]");
	// As a parameter the static array becomes a pointer and its size of 4 is dropped.
	EXPECT_EQ(Text(IArr, 0, 1, 0, 0), "INT* Slots");
	EXPECT_EQ(Text(IOut, 0, 1, 0, 0), "INT& Result");
	// A plain member string uses the type without initialisation; the Struct and Local flags
	// select FString, and a parameter that is not an output is passed by const reference.
	EXPECT_EQ(Text(Str, 0, 0, 0, 0), "FStringNoInit Title");
	EXPECT_EQ(Text(Str, 0, 0, 0, 1), "FString Title");
	EXPECT_EQ(Text(Str, 1, 0, 0, 0), "FString Title");
	EXPECT_EQ(Text(Str, 0, 1, 0, 0), "const FString& Title");
	// Only a class member may have a bit width in C++, so the :1 disappears for the local variable
	// and the reference below.
	EXPECT_EQ(Text(B, 0, 0, 0, 0), "BITFIELD bOn:1");
	EXPECT_EQ(Text(B, 1, 0, 0, 0), "BITFIELD bOn");
	EXPECT_EQ(Text(BOut, 0, 1, 0, 0), "BITFIELD& bOut");
	EXPECT_EQ(Text(O, 0, 0, 0, 0), "class UTextBuffer* Owner");
	EXPECT_EQ(Text(D, 0, 0, 0, 0), "FScriptDelegate OnHit");
}
