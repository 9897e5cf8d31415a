/*
 * Checks what properties do with values: text import and export, comparing, copying, clearing,
 * destroying, link flags, saving as bytes and sending as bits, and then delegates and instanced
 * objects. Most tests work on an FScalars, a linked struct with its own data block. They store a
 * raw value at a property's offset, call the property's methods on that address and look at the
 * block or the output again. The delegate tests use FDelegateSetup, whose class carries a
 * signature and functions that do or do not match it. A property must be linked before its offset
 * is used, and a class finished before an object of it is made.
 */
#include "PropertyTestSupport.h"
#include "ZrObjectRefs.h"
#include "ZrOutputDevice.h"
#include "ZrFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ZrPropTest;
using ZrObjTest::EnsureObjects;
using ZrObjTest::Narrow;

namespace
{
// One struct with a property of every scalar kind, and a data block.
struct FScalars
{
	UStruct* S;
	UByteProperty* Byte;
	UByteProperty* EnumByte;
	UIntProperty* Int;
	// BoolA and BoolB are added one after the other so that they share one word; the copy, compare
	// and clear checks on single bits depend on it.
	UBoolProperty* BoolA;
	UBoolProperty* BoolB;
	UFloatProperty* Float;
	UNameProperty* Name;
	UStrProperty* Str;
	UPointerProperty* Ptr;
	UObjectProperty* Obj;
	UClassProperty* Cls;
	UEnum* Enum;
	// Aligned because tests cast addresses inside it to FName, FString and pointer types. The
	// constructor checks that the linked size fits into the 256 bytes.
	alignas(16) BYTE Data[256];

	// The order matters: properties are added first, Link then gives them offsets, and the block
	// is cleared last. All-zero bytes serve as the empty value of each kind here: an empty string,
	// the name None, a null reference, a false boolean.
	FScalars()
	{
		S = MakeStruct();
		Byte = AddProp<UByteProperty>(S, TEXT("B"));
		EnumByte = AddProp<UByteProperty>(S, TEXT("E"));
		Int = AddProp<UIntProperty>(S, TEXT("I"));
		BoolA = AddProp<UBoolProperty>(S, TEXT("bA"));
		BoolB = AddProp<UBoolProperty>(S, TEXT("bB"));
		Float = AddProp<UFloatProperty>(S, TEXT("F"));
		Name = AddProp<UNameProperty>(S, TEXT("N"));
		Str = AddProp<UStrProperty>(S, TEXT("S"));
		Ptr = AddProp<UPointerProperty>(S, TEXT("P"));
		Obj = AddProp<UObjectProperty>(S, TEXT("O"));
		Cls = AddProp<UClassProperty>(S, TEXT("C"));
		Enum = ConstructObject<UEnum>(UEnum::StaticClass(), S, FName(TEXT("EColour")));
		Enum->Names.AddItem(FName(TEXT("CO_Red")));
		Enum->Names.AddItem(FName(TEXT("CO_Green")));
		Enum->Names.AddItem(FName(TEXT("CO_Blue")));
		EnumByte->Enum = Enum;
		// These limits drive the import tests: Obj takes text buffers, and Cls takes classes that
		// derive from UFactory.
		Obj->PropertyClass = UTextBuffer::StaticClass();
		Cls->PropertyClass = UClass::StaticClass();
		Cls->MetaClass = UFactory::StaticClass();
		FArchive Ar;
		S->Link(Ar, 1);
		check(S->PropertiesSize <= INT(sizeof(Data)));
		appMemzero(Data, sizeof(Data));
	}
	// The string is the one value in the block that owns memory, so it is the one that has to be
	// destroyed. Code that overwrites the block must leave a valid FString at this place.
	~FScalars() { Str->DestroyValue(Data + Str->Offset); }
	// A property of another FScalars works here too, since the constructor adds the same
	// properties in the same order and the offsets agree.
	BYTE* At(UProperty* P) { return Data + P->Offset; }
	FString Export(UProperty* P, DWORD Flags = 0)
	{
		FString Out;
		P->ExportTextItem(Out, At(P), nullptr, Flags);
		return Out;
	}
};

// One row of ImportTable. Advance counts the characters from the start of Text to the returned
// position, and it is compared just for rows that succeed; Exported is compared for failing rows
// as well.
struct FImportCase
{
	INT Kind; // index into the property list below
	const char16_t* Text;
	DWORD Flags;
	UBOOL Ok;
	INT Advance;
	const char* Exported; // the value exported afterwards (no flags)
};
} // namespace

TEST(ScalarProperty, ImportTable)
{
	EnsureObjects();
	// The byte text "300x" reads three digits and keeps the low byte, 300 - 256 = 44. Text without
	// digits fails for a byte but gives 0 with no advance for an int, while a float consumes the
	// word and gives 0. The quoted string advances 14: seven characters up to the end of the first
	// word, a space, four for the two escaped quotes, one x and the closing quote. An undelimited
	// string takes the whole text yet returns its start. The pointer value 4294967296 is 2^32, one
	// more than 32 bits can hold.
	const FImportCase Cases[] = {
	    // byte
	    {0, u"200", 0, 1, 3, "200"},
	    {0, u"300x", 0, 1, 3, "44"},
	    {0, u"x1", 0, 0, 0, "0"},
	    {0, u"-1", 0, 0, 0, "0"},
	    // byte with an enumeration
	    {1, u"CO_Blue", 0, 1, 7, "CO_Blue"},
	    {1, u"co_green,", 0, 1, 8, "CO_Green"},
	    {1, u"1", 0, 1, 1, "CO_Green"},
	    {1, u"CO_Purple", 0, 0, 0, "CO_Red"},
	    {1, u"7", 0, 1, 1, "(INVALID)"},
	    // int
	    {2, u"12abc", 0, 1, 2, "12"},
	    {2, u"-45,", 0, 1, 3, "-45"},
	    {2, u"abc", 0, 1, 0, "0"},
	    // bool
	    {3, u"TRUE", 0, 1, 4, "True"},
	    {3, u"1", 0, 1, 1, "True"},
	    {3, u"False", 0, 1, 5, "False"},
	    {3, u"0", 0, 1, 1, "False"},
	    {3, u"yes", 0, 0, 0, "False"},
	    {3, u"\"true\"", 0, 1, 6, "True"},
	    // float
	    {5, u"1.5)", 0, 1, 3, "1.500000"},
	    {5, u"-2.25,x", 0, 1, 5, "-2.250000"},
	    {5, u"junk", 0, 1, 4, "0.000000"},
	    // name
	    {6, u"Hello there", 0, 1, 5, "Hello"},
	    {6, u"\"Two words\"", 0, 1, 11, "Two words"},
	    {6, u"Pkg.Obj", 0, 1, 3, "Pkg"},
	    // string
	    {7, u"free text, all of it", 0, 1, 0, "free text, all of it"},
	    {7, u"\"quoted \\\"x\\\"\" rest", PORT_Delimited, 1, 14, "quoted \"x\""},
	    {7, u"plain rest", PORT_Delimited, 1, 5, "plain"},
	    // pointer
	    {8, u"4294967296", 0, 1, 10, "4294967296"},
	    {8, u"zz", 0, 1, 0, "0"},
	};
	for (const FImportCase& C : Cases)
	{
		// A fresh block per row, so a failed import must leave the zero value behind, which for
		// the enumeration exports as its first name, CO_Red.
		FScalars T;
		// The positions in this list are what Kind refers to; reordering it changes the meaning of
		// the table.
		UProperty* Props[] = {T.Byte, T.EnumByte, T.Int, T.BoolA, T.BoolB, T.Float, T.Name, T.Str, T.Ptr};
		UProperty* P = Props[C.Kind];
		SCOPED_TRACE(Narrow(C.Text));
		const TCHAR* After = P->ImportText(C.Text, T.At(P), C.Flags);
		if (C.Ok)
		{
			ASSERT_NE(After, nullptr);
			// The returned pointer lies inside the text passed in, so the difference is the number
			// of characters consumed.
			EXPECT_EQ(After - C.Text, C.Advance);
		}
		else
		{
			EXPECT_EQ(After, nullptr);
		}
		EXPECT_EQ(Narrow(T.Export(P)), C.Exported);
	}
}

TEST(ScalarProperty, ExportForms)
{
	EnsureObjects();
	FScalars T;
	// An invalid enumeration value.
	*T.At(T.EnumByte) = 200;
	// The enumeration has three names, so 200 has no name to print.
	EXPECT_EQ(Narrow(T.Export(T.EnumByte)), "(INVALID)");
	// A name: delimited forms.
	EXPECT_EQ(Narrow(T.Export(T.Name, PORT_Delimited)), "");
	// The empty name prints as None in the plain form, whereas the delimited form above leaves the
	// output empty.
	EXPECT_EQ(Narrow(T.Export(T.Name)), "None");
	*reinterpret_cast<FName*>(T.At(T.Name)) = FName(TEXT("Thing"));
	EXPECT_EQ(Narrow(T.Export(T.Name, PORT_Delimited)), "\"Thing\"");
	// A string: delimited forms, nothing escaped.
	EXPECT_EQ(Narrow(T.Export(T.Str, PORT_Delimited)), "");
	*reinterpret_cast<FString*>(T.At(T.Str)) = TEXT("a b");
	EXPECT_EQ(Narrow(T.Export(T.Str, PORT_Delimited)), "\"a b\"");
	EXPECT_EQ(Narrow(T.Export(T.Str)), "a b");
	// A bool with the language's words.
	appStrcpy(GTrue, TEXT("Wahr"));
	*reinterpret_cast<BITFIELD*>(T.At(T.BoolB)) = T.BoolB->BitMask;
	// The localized form takes its word from GTrue. Import accepts that word as well, without
	// regard to case and without the flag, as the "wahr" check below shows.
	EXPECT_EQ(Narrow(T.Export(T.BoolB, PORT_Localized)), "Wahr");
	EXPECT_EQ(Narrow(T.Export(T.BoolA, PORT_Localized)), "False");
	EXPECT_NE(T.BoolB->ImportText(TEXT("wahr"), T.At(T.BoolB), 0), nullptr);
	// GTrue is shared by the whole process, so the old word has to return before another test
	// runs. The checks in between are EXPECT and not ASSERT, which would leave the function before
	// this line.
	appStrcpy(GTrue, TEXT("True"));
	// Objects.
	EXPECT_EQ(Narrow(T.Export(T.Obj)), "None");
	UTextBuffer* Buf = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass(), UObject::GetTransientPackage(),
	                                                FName(TEXT("PropTestBuffer")));
	*reinterpret_cast<UObject**>(T.At(T.Obj)) = Buf;
	// An object of exactly the property's class exports as a bare path. The enum stored next is of
	// another class, so its class name and quotes are added around the path.
	EXPECT_EQ(Narrow(T.Export(T.Obj)), Narrow(Buf->GetPathName()));
	*reinterpret_cast<UObject**>(T.At(T.Obj)) = T.Enum;
	EXPECT_EQ(Narrow(T.Export(T.Obj)), "Enum'" + Narrow(T.Enum->GetPathName()) + "'");
}

TEST(ScalarProperty, ObjectImport)
{
	EnsureObjects();
	FScalars T;
	UTextBuffer* Buf = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass(), UObject::GetTransientPackage(),
	                                                FName(TEXT("ImportBuffer")));
	// A reference to the slot itself, so each check below sees what the latest import left there.
	UObject*& Ref = *reinterpret_cast<UObject**>(T.At(T.Obj));
	const FString Path = Buf->GetPathName();

	EXPECT_NE(T.Obj->ImportText(*Path, T.At(T.Obj), 0), nullptr);
	EXPECT_EQ(Ref, Buf);
	EXPECT_NE(T.Obj->ImportText(TEXT("None"), T.At(T.Obj), 0), nullptr);
	EXPECT_EQ(Ref, nullptr);

	const FString Qualified = FString(TEXT("TextBuffer'")) + Path + TEXT("' tail");
	const TCHAR* After = T.Obj->ImportText(*Qualified, T.At(T.Obj), 0);
	ASSERT_NE(After, nullptr);
	// Import stops right after the closing quote, which lets a caller go on parsing a longer list.
	EXPECT_EQ(Narrow(After), " tail");
	EXPECT_EQ(Ref, Buf);

	// A class name that names no class fails, reporting when asked.
	FStringOutputDevice Warnings;
	FFeedbackContext* OldWarn = GWarn;
	(void)OldWarn;
	const FString BadClass = FString(TEXT("NoSuchClass'")) + Path + TEXT("'");
	EXPECT_EQ(T.Obj->ImportText(*BadClass, T.At(T.Obj), 0), nullptr);
	// A missing closing quote fails.
	const FString Open = FString(TEXT("TextBuffer'")) + Path;
	EXPECT_EQ(T.Obj->ImportText(*Open, T.At(T.Obj), 0), nullptr);
	// A plain path of an object of another class is not found.
	EXPECT_EQ(T.Obj->ImportText(*T.Enum->GetPathName(), T.At(T.Obj), PORT_ReportErrors), nullptr);
	// Ref held Buf at the last successful import, so null here means that the failures since then
	// did not leave the old object in place.
	EXPECT_EQ(Ref, nullptr);
	// The qualified form of an object of another class is never kept.
	const FString Wrong = FString(TEXT("Enum'")) + T.Enum->GetPathName() + TEXT("'");
	EXPECT_EQ(T.Obj->ImportText(*Wrong, T.At(T.Obj), 0), nullptr);
	EXPECT_EQ(Ref, nullptr);
}

TEST(ScalarProperty, ClassImportChecksTheMetaClass)
{
	EnsureObjects();
	FScalars T;
	UObject*& Ref = *reinterpret_cast<UObject**>(T.At(T.Cls));
	EXPECT_NE(T.Cls->ImportText(TEXT("TextBufferFactory"), T.At(T.Cls), 0), nullptr);
	// The name alone is enough to find the class, and it passes because it derives from UFactory,
	// the meta class set in FScalars.
	EXPECT_EQ(Ref, UTextBufferFactory::StaticClass());
	// A class that does not derive from the meta class gives null and
	// still succeeds.
	EXPECT_NE(T.Cls->ImportText(TEXT("TextBuffer"), T.At(T.Cls), 0), nullptr);
	EXPECT_EQ(Ref, nullptr);
	// An object that is not a class is not found as one.
	UObjectProperty* AnyObj = T.Obj;
	AnyObj->PropertyClass = UObject::StaticClass();
	T.Cls->PropertyClass = UObject::StaticClass();
	const FString Path = T.Enum->GetPathName();
	// With PropertyClass widened to UObject, the path may name an object that is not a class.
	// Import still returns a position in the text, but the slot ends up null, so callers cannot
	// take a non-null return as proof of a stored class.
	EXPECT_NE(T.Cls->ImportText(*Path, T.At(T.Cls), 0), nullptr);
	EXPECT_EQ(Ref, nullptr);
	EXPECT_EQ(T.Cls->GetID(), 5);
}

// Runs the properties of A on the blocks of both A and B, which is valid because their layouts are
// equal. A null second argument to Identical means comparison with the empty value.
TEST(ScalarProperty, CompareCopyClear)
{
	EnsureObjects();
	FScalars A;
	FScalars B;
	// Strings copy deeply and compare case-sensitively.
	FString& SA = *reinterpret_cast<FString*>(A.At(A.Str));
	FString& SB = *reinterpret_cast<FString*>(B.At(A.Str));
	SA = TEXT("Hello");
	EXPECT_FALSE(A.Str->Identical(A.At(A.Str), nullptr));
	EXPECT_TRUE(A.Str->HasValue(A.At(A.Str)));
	A.Str->CopyCompleteValue(B.At(A.Str), A.At(A.Str));
	EXPECT_TRUE(A.Str->Identical(A.At(A.Str), B.At(A.Str)));
	// Compares the addresses of the two character buffers: after a deep copy the texts are equal
	// but the memory is not shared, so changing SB leaves SA alone.
	EXPECT_NE(*SA, *SB);
	SB = TEXT("hello");
	EXPECT_FALSE(A.Str->Identical(A.At(A.Str), B.At(A.Str)));
	// Copying a value onto itself must keep it; a copy that freed the destination first would lose
	// the source.
	A.Str->CopySingleValue(A.At(A.Str), A.At(A.Str));
	EXPECT_EQ(Narrow(SA), "Hello");
	A.Str->ClearValue(A.At(A.Str));
	EXPECT_TRUE(A.Str->Identical(A.At(A.Str), nullptr));
	EXPECT_FALSE(A.Str->HasValue(A.At(A.Str)));

	// Bools copy and compare only their own bit.
	BITFIELD& WA = *reinterpret_cast<BITFIELD*>(A.At(A.BoolA));
	BITFIELD& WB = *reinterpret_cast<BITFIELD*>(B.At(A.BoolA));
	// The precondition for the checks below: both booleans live in one word, so WA and WB hold the
	// two bits side by side.
	EXPECT_EQ(A.BoolA->Offset, A.BoolB->Offset);
	WA = A.BoolA->BitMask;
	WB = B.BoolB->BitMask;
	EXPECT_FALSE(A.BoolA->Identical(&WA, &WB));
	EXPECT_FALSE(A.BoolB->Identical(&WA, &WB));
	A.BoolA->CopySingleValue(&WB, &WA);
	// With masks 1 and 2, WA is 1 and WB is 2. Copying BoolA sets bit 1 in WB and keeps the other,
	// giving 3; clearing BoolB then leaves 1.
	EXPECT_EQ(WB, A.BoolA->BitMask | A.BoolB->BitMask);
	A.BoolB->ClearValue(reinterpret_cast<BYTE*>(&WB));
	EXPECT_EQ(WB, A.BoolA->BitMask);
	EXPECT_TRUE(A.BoolA->HasValue(reinterpret_cast<BYTE*>(&WB)));
	EXPECT_FALSE(A.BoolB->HasValue(reinterpret_cast<BYTE*>(&WB)));

	// Floats: a negative zero equals zero; the cleared value is all bits 0.
	FLOAT& F = *reinterpret_cast<FLOAT*>(A.At(A.Float));
	// Negative zero has its sign bit set, so a comparison of raw bytes would call it different
	// from zero; the comparison has to be by value.
	F = -0.0f;
	EXPECT_TRUE(A.Float->Identical(&F, nullptr));
	EXPECT_FALSE(A.Float->HasValue(A.At(A.Float)));
	A.Float->ClearValue(A.At(A.Float));
	EXPECT_TRUE(appMemIsZero(&F, sizeof(F)));

	// Names, pointers, objects, bytes.
	*reinterpret_cast<FName*>(A.At(A.Name)) = FName(TEXT("Something"));
	EXPECT_TRUE(A.Name->HasValue(A.At(A.Name)));
	A.Name->ClearValue(A.At(A.Name));
	EXPECT_TRUE(A.Name->Identical(A.At(A.Name), nullptr));
	*reinterpret_cast<PTRINT*>(A.At(A.Ptr)) = PTRINT(1) << 40;
	// Bit 40 lies above the low 32 bits, so a copy of four bytes would lose it.
	A.Ptr->CopySingleValue(B.At(A.Ptr), A.At(A.Ptr));
	EXPECT_EQ(*reinterpret_cast<PTRINT*>(B.At(A.Ptr)), PTRINT(1) << 40);
	*reinterpret_cast<UObject**>(A.At(A.Obj)) = A.Enum;
	A.Obj->CopyCompleteValue(B.At(A.Obj), A.At(A.Obj));
	EXPECT_TRUE(A.Obj->Identical(A.At(A.Obj), B.At(A.Obj)));
	EXPECT_FALSE(A.Obj->Identical(A.At(A.Obj), nullptr));
}

// The flags are read after Link, which adds them according to the kind of property and the flags
// it was declared with. CPF_NeedCtorLink also puts a property on the constructor chain counted at
// the end.
TEST(ScalarProperty, LinkFlags)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UStrProperty* Str = AddProp<UStrProperty>(S);
	UStrProperty* NativeStr = AddProp<UStrProperty>(S, nullptr, CPF_Native);
	UPointerProperty* Ptr = AddProp<UPointerProperty>(S);
	UObjectProperty* Plain = AddProp<UObjectProperty>(S);
	UObjectProperty* Owned = AddProp<UObjectProperty>(S, nullptr, CPF_ExportObject | CPF_InlineObject);
	// Export without inline is not enough: Owned needs both flags to get CPF_NeedCtorLink, while
	// CPF_AutoInstance suffices by itself for Auto.
	UObjectProperty* Half = AddProp<UObjectProperty>(S, nullptr, CPF_ExportObject);
	UObjectProperty* Auto = AddProp<UObjectProperty>(S, nullptr, CPF_AutoInstance);
	UDelegateProperty* Del = AddProp<UDelegateProperty>(S);
	FArchive Ar;
	S->Link(Ar, 1);
	EXPECT_TRUE(Str->PropertyFlags & CPF_NeedCtorLink);
	EXPECT_FALSE(NativeStr->PropertyFlags & CPF_NeedCtorLink);
	EXPECT_TRUE(Ptr->PropertyFlags & CPF_Transient);
	EXPECT_FALSE(Plain->PropertyFlags & CPF_NeedCtorLink);
	EXPECT_TRUE(Owned->PropertyFlags & CPF_NeedCtorLink);
	EXPECT_FALSE(Half->PropertyFlags & CPF_NeedCtorLink);
	EXPECT_TRUE(Auto->PropertyFlags & CPF_NeedCtorLink);
	EXPECT_TRUE(Del->PropertyFlags & CPF_NeedCtorLink);
	// The constructor chain holds exactly those.
	INT Count = 0;
	for (UProperty* P = S->ConstructorLink; P; P = P->ConstructorLinkNext)
		Count++;
	// Str, Owned, Auto and Del. The native string is left out although it is a string.
	EXPECT_EQ(Count, 4);
}

TEST(ScalarProperty, StringDestruction)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	// An array dimension of 3: one DestroyValue call has to walk all three strings. Values[1]
	// stays empty, so an empty element in the middle must not end the walk.
	UStrProperty* Str = AddProp<UStrProperty>(S, TEXT("Names"), 0, 3);
	FArchive Ar;
	S->Link(Ar, 1);
	FString Values[3];
	Values[0] = TEXT("one");
	Values[2] = TEXT("three");
	Str->DestroyValue(Values);
	for (const FString& V : Values)
	{
		// Destroyed strings must be left empty, because the array's own destructors run over them
		// again at the end of the test.
		EXPECT_EQ(V.Len(), 0);
		EXPECT_TRUE(V.IsEmpty());
	}
	// A property never linked frees nothing and says so.
	UStrProperty* Unlinked = AddProp<UStrProperty>(MakeStruct(), TEXT("Loose"));
	Unlinked->Offset = 0;
	// With a zero element size the property does not know how far apart its values lie.
	// DestroyValue leaves Keep alone, and the string is released by its own destructor.
	Unlinked->ElementSize = 0;
	FString Keep = TEXT("kept");
	Unlinked->DestroyValue(&Keep);
	EXPECT_EQ(Narrow(Keep), "kept");
}

TEST(ScalarProperty, PackageRoundTrip)
{
	EnsureObjects();
	FScalars A;
	FScalars B;
	*A.At(A.Byte) = 0xAB;
	*reinterpret_cast<INT*>(A.At(A.Int)) = -77;
	*reinterpret_cast<BITFIELD*>(A.At(A.BoolB)) = A.BoolB->BitMask;
	*reinterpret_cast<FLOAT*>(A.At(A.Float)) = 3.25f;
	*reinterpret_cast<FString*>(A.At(A.Str)) = TEXT("saved");
	TArray<BYTE> Bytes;
	FBufferWriter W(Bytes);
	// The values follow one another without names or tags, so the reading loop must use the same
	// list in the same order.
	UProperty* Props[] = {A.Byte, A.Int, A.BoolA, A.BoolB, A.Float, A.Str};
	for (UProperty* P : Props)
		P->SerializeItem(W, A.At(P));
	// A bool travels as one whole byte.
	TArray<BYTE> StrBytes;
	FBufferWriter StrWriter(StrBytes);
	StrWriter << *reinterpret_cast<FString*>(A.At(A.Str));
	// The string is written alone to learn its size; the other five values take 11 bytes. The two
	// booleans use a byte each although they share one word in memory.
	EXPECT_EQ(Bytes.Num(), 1 + 4 + 1 + 1 + 4 + StrBytes.Num());
	FBufferReader R(Bytes);
	for (UProperty* P : Props)
		P->SerializeItem(R, B.At(P));
	EXPECT_FALSE(R.IsError());
	// The whole struct can be compared because the members that were not saved are still zero in
	// both blocks.
	EXPECT_TRUE(A.S->StructCompare(A.Data, B.Data));
}

// A class property still being built has no meta class yet. Reference
// walks over it see a null reference; only writing it out is refused.
TEST(ScalarProperty, ClassPropertyWithoutMetaClassWalksButNeverSaves)
{
	EnsureObjects();
	UStruct* Owner = MakeStruct();
	UClassProperty* Half = AddProp<UClassProperty>(Owner, TEXT("Half"));
	Half->PropertyClass = UClass::StaticClass();
	// This archive counts references to one object, here UClass. Half->PropertyClass refers to it,
	// and the missing meta class must neither stop the walk nor set the error flag; the two walks
	// together give one hit.
	FArchiveFindCulprit Walk(UClass::StaticClass());
	Half->Serialize(Walk);
	Owner->Serialize(Walk);
	EXPECT_FALSE(Walk.IsError());
	EXPECT_EQ(Walk.Hits, 1);
	EXPECT_EQ(Half->MetaClass, nullptr);
	// The block runs in a child process, so the abort does not end this test run. The text is
	// matched against the child's error output, so the failure message has to mention MetaClass.
	EXPECT_DEATH(
	    {
		    EnsureObjects();
		    UClassProperty* P = AddProp<UClassProperty>(MakeStruct(), TEXT("Half"));
		    TArray<BYTE> Bytes;
		    FBufferWriter W(Bytes);
		    P->Serialize(W);
	    },
	    "MetaClass");
}

namespace
{
// A package map stand-in: sends objects by index, refuses the enum object.
class UTestPackageMap : public UPackageMap
{
public:
	// The object to turn down. While it is null, a null reference is what gets refused.
	UObject* Refused = nullptr;
	// The class argument is ignored, so this map lets an object of any class through and the type
	// check is left to the property. The reference is serialized before the comparison, so on
	// reading the object that was just received is tested.
	UBOOL SerializeObject(FArchive& Ar, UClass*, UObject*& Obj) override
	{
		Ar << Obj;
		return Obj != Refused;
	}
	UTestPackageMap() : UPackageMap() {}
};
} // namespace

// Writes eight values into one bit stream, checks its length, then reads them into a second block
// through the same properties. No package map is needed, as the list holds no object references.
TEST(ScalarProperty, NetworkRoundTrip)
{
	EnsureObjects();
	FScalars A;
	FScalars B;
	*A.At(A.Byte) = 0xC3;
	*A.At(A.EnumByte) = 2;
	*reinterpret_cast<INT*>(A.At(A.Int)) = 123456;
	*reinterpret_cast<BITFIELD*>(A.At(A.BoolB)) = A.BoolB->BitMask;
	*reinterpret_cast<FLOAT*>(A.At(A.Float)) = -1.5f;
	*reinterpret_cast<FName*>(A.At(A.Name)) = FName(TEXT("NetName"));
	*reinterpret_cast<FString*>(A.At(A.Str)) = TEXT("over the wire");
	FTestBitArchive Ar;
	UProperty* Props[] = {A.Byte, A.EnumByte, A.Int, A.BoolA, A.BoolB, A.Float, A.Name, A.Str};
	for (UProperty* P : Props)
		EXPECT_TRUE(P->NetSerializeItem(Ar, nullptr, A.At(P)));
	// 8 + 2 + 32 + 1 + 1 + 32 + 32 (name index) + string.
	const INT Fixed = 8 + 2 + 32 + 1 + 1 + 32 + 32;
	FTestBitArchive StrBits;
	StrBits << *reinterpret_cast<FString*>(A.At(A.Str));
	EXPECT_EQ(Ar.NumBits, Fixed + StrBits.NumBits);
	// Turns the same archive from writing to reading, so values come back in the order in which
	// they were written.
	Ar.StartReading();
	for (UProperty* P : Props)
	{
		EXPECT_TRUE(P->NetSerializeItem(Ar, nullptr, B.At(P)));
		for (INT i = 0; i < P->ArrayDim; i++)
			EXPECT_TRUE(P->Identical(A.At(P), B.At(P))) << Narrow(P->GetName());
	}
	EXPECT_FALSE(Ar.IsError());
	EXPECT_TRUE(A.S->StructCompare(A.Data, B.Data));
	// Reading on past the end sets the error flag.
	INT Extra = 0;
	// The loop above consumed exactly what was written, so one further INT must run past the end.
	Ar << Extra;
	EXPECT_TRUE(Ar.IsError());
}

// The number of bits is the smallest that holds the highest index, with an upper limit of 8. Five
// names have the highest index 4 and need 3 bits, nine have 8 and need 4, and 300 names stay at 8
// because the value is a byte. With no name or one name there is nothing to tell apart, hence 0
// bits.
TEST(ScalarProperty, EnumBitsAndClamping)
{
	EnsureObjects();
	FScalars T;
	EXPECT_EQ(T.Byte->GetNetBits(), 8);
	const struct
	{
		INT Names;
		INT Bits;
	} Cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 4}, {256, 8}, {300, 8}};
	for (const auto& C : Cases)
	{
		// Just the number of names matters for the width, so NAME_None is added repeatedly.
		T.Enum->Names.Empty();
		for (INT i = 0; i < C.Names; i++)
			T.Enum->Names.AddItem(FName(NAME_None));
		EXPECT_EQ(T.EnumByte->GetNetBits(), C.Bits) << C.Names;
	}
	// Three names: a received 3 is clamped to 2.
	T.Enum->Names.Empty();
	for (INT i = 0; i < 3; i++)
		T.Enum->Names.AddItem(FName(NAME_None));
	FTestBitArchive Ar;
	BYTE Three = 3;
	// Two bits can carry a 3 although the last valid index is 2. It is written directly to the
	// archive, as a sender with a longer enumeration could do.
	Ar.SerializeBits(&Three, 2);
	Ar.StartReading();
	BYTE Got = 0xFF;
	T.EnumByte->NetSerializeItem(Ar, nullptr, &Got);
	EXPECT_EQ(Got, 2);
	// One name: nothing is sent and the value is 0.
	T.Enum->Names.Empty();
	T.Enum->Names.AddItem(FName(NAME_None));
	FTestBitArchive Empty;
	BYTE Value = 5;
	T.EnumByte->NetSerializeItem(Empty, nullptr, &Value);
	EXPECT_EQ(Empty.NumBits, 0);
	Empty.StartReading();
	// Reading zero bits must still store a value: the 5 from before becomes 0, and the empty
	// stream is not an error.
	T.EnumByte->NetSerializeItem(Empty, nullptr, &Value);
	EXPECT_EQ(Value, 0);
	EXPECT_FALSE(Empty.IsError());
}

TEST(ScalarProperty, NetworkObjectsThroughThePackageMap)
{
	EnsureObjects();
	FScalars A;
	// Built in zeroed memory and never destroyed: a stand-in outside the
	// object table.
	alignas(UTestPackageMap) static BYTE MapMemory[sizeof(UTestPackageMap)];
	// Must come before the placement new, as clearing afterwards would wipe out what the
	// constructor set up, including the virtual table pointer.
	appMemzero(MapMemory, sizeof(MapMemory));
	UTestPackageMap& Map = *new (MapMemory) UTestPackageMap;
	UTextBuffer* Buf = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass());
	UObject*& Ref = *reinterpret_cast<UObject**>(A.At(A.Obj));
	Ref = Buf;
	FTestBitArchive Ar;
	EXPECT_TRUE(A.Obj->NetSerializeItem(Ar, &Map, A.At(A.Obj)));
	Map.Refused = Buf;
	// The map still writes the reference but returns false, and the property has to pass that
	// result on to its caller.
	EXPECT_FALSE(A.Obj->NetSerializeItem(Ar, &Map, A.At(A.Obj)));
	// A reference of the wrong class from a peer is dropped.
	Map.Refused = nullptr;
	UObject* Wrong = A.Enum;
	FTestBitArchive Bad;
	A.Obj->NetSerializeItem(Bad, nullptr, &Wrong);
	Bad.StartReading();
	// Ref is given a valid object first, so the null checked below is the result of the read. The
	// received enum does not fit a property that takes text buffers, and the call reports this
	// with false.
	Ref = Buf;
	EXPECT_FALSE(A.Obj->NetSerializeItem(Bad, &Map, A.At(A.Obj)));
	EXPECT_EQ(Ref, nullptr);
}

/*-----------------------------------------------------------------------------
    Delegates.
-----------------------------------------------------------------------------*/

namespace
{
// A function of Owner with the given parameter kinds (true: out).
UFunction* MakeFunction(UClass* Owner, const TCHAR* Name, std::initializer_list<std::pair<UClass*, bool>> Parms)
{
	// The function belongs to Owner, and its parameters in turn belong to the function.
	UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Owner, FName(Name));
	F->Children = nullptr;
	for (const auto& Parm : Parms)
	{
		UProperty* P = static_cast<UProperty*>(UObject::StaticConstructObject(Parm.first, F));
		P->ArrayDim = 1;
		P->PropertyFlags = CPF_Parameter | (Parm.second ? DWORD(CPF_OutParameter) : 0);
		// Walks to the end of the list to append, so parameters stay in the order of the
		// initializer list. Pushing them to the front would reverse the signature.
		UField** Tail = &F->Children;
		while (*Tail)
			Tail = &(*Tail)->Next;
		*Tail = P;
	}
	FArchive Ar;
	F->Link(Ar, 1);
	// Owner's children: functions are found through the class chain.
	F->Next = Owner->Children;
	// The old children were hooked behind F first; with the two steps swapped they would be lost.
	// From here on FindField can reach the function through the class.
	Owner->Children = F;
	return F;
}

// A class with one delegate and one object of it. OnHit is the signature and Good repeats its
// parameters; NotOut differs just in the out flag of the second one, and Fewer lacks the second
// one altogether.
struct FDelegateSetup
{
	UClass* C;
	UDelegateProperty* D;
	UObject* Obj;
	FDelegateSetup()
	{
		static INT Serial = 0;
		Serial++;
		C = MakeClass(*FString::Printf(TEXT("DelegateOwner%i"), Serial));
		MakeFunction(C, TEXT("OnHit"), {{UIntProperty::StaticClass(), false}, {UFloatProperty::StaticClass(), true}});
		MakeFunction(C, TEXT("Good"), {{UIntProperty::StaticClass(), false}, {UFloatProperty::StaticClass(), true}});
		MakeFunction(C, TEXT("NotOut"), {{UIntProperty::StaticClass(), false}, {UFloatProperty::StaticClass(), false}});
		MakeFunction(C, TEXT("Fewer"), {{UIntProperty::StaticClass(), false}});
		// The property is named with a two-character prefix and a
		// ten-character suffix around its signature's name.
		D = AddProp<UDelegateProperty>(C, TEXT("__OnHit__Delegate"));
		// Comes after the functions and the property, and before the object, which needs the
		// finished size of the class.
		FinishClass(C);
		Obj = UObject::StaticConstructObject(C, UObject::GetTransientPackage(),
		                                     FName(*FString::Printf(TEXT("DelegateTarget%i"), Serial)));
	}
};
} // namespace

// Shows that a bad binding is not a parse failure: import consumes the whole text in each case and
// returns its end, and the delegate is bound just when the object exists and the function matches
// the signature.
TEST(DelegateProperty, ImportChecksTheSignature)
{
	EnsureObjects();
	FDelegateSetup T;
	FScriptDelegate V;
	const FString Name = T.Obj->GetName();
	const struct
	{
		FString Text;
		const char* Function; // nullptr: unbound
	} Cases[] = {
	    {Name + TEXT(".Good"), "Good"},
	    {Name + TEXT(".good"), "Good"},
	    {Name + TEXT(".NotOut"), nullptr},
	    {Name + TEXT(".Fewer"), nullptr},
	    {Name + TEXT(".Missing"), nullptr},
	    {Name, nullptr},
	    {FString(TEXT("NoSuchObject.Good")), nullptr},
	    {Name + TEXT(".") +
	         FString::Printf(TEXT("%s"), TEXT("X123456789012345678901234567890123456789012345678901234567890123")),
	     nullptr},
	};
	for (const auto& C : Cases)
	{
		// A stale binding is put in before each case, so an unbound result proves that import
		// cleared both fields.
		V.Object = T.Obj;
		V.FunctionName = FName(TEXT("Stale"));
		const TCHAR* After = T.D->ImportText(*C.Text, reinterpret_cast<BYTE*>(&V), 0);
		SCOPED_TRACE(Narrow(C.Text));
		ASSERT_NE(After, nullptr);
		EXPECT_EQ(*After, 0);
		if (C.Function)
		{
			EXPECT_EQ(V.Object, T.Obj);
			EXPECT_EQ(Narrow(*V.FunctionName), C.Function);
		}
		else
		{
			EXPECT_EQ(V.Object, nullptr);
			EXPECT_EQ(V.FunctionName, FName(NAME_None));
		}
	}
	// Export.
	FString Out;
	V.Object = T.Obj;
	V.FunctionName = FName(TEXT("Good"));
	T.D->ExportTextItem(Out, reinterpret_cast<BYTE*>(&V), nullptr, 0);
	EXPECT_EQ(Narrow(Out), Narrow(Name) + ".Good");
	Out.Empty();
	V.Object = nullptr;
	T.D->ExportTextItem(Out, reinterpret_cast<BYTE*>(&V), nullptr, 0);
	// FunctionName still holds Good here; without an object it is not printed.
	EXPECT_EQ(Narrow(Out), "None.None");
}

// The sender writes its delegate whether or not the function fits, so the receiver has to check it
// against the signature.
TEST(DelegateProperty, NetworkValueIsChecked)
{
	EnsureObjects();
	FDelegateSetup T;
	T.D->SignatureFunction = FindField<UFunction>(T.C, TEXT("OnHit"));
	for (const TCHAR* Func : {TEXT("Good"), TEXT("NotOut"), TEXT("Missing")})
	{
		FScriptDelegate Sent;
		Sent.Object = T.Obj;
		Sent.FunctionName = FName(Func);
		FTestBitArchive Ar;
		T.D->NetSerializeItem(Ar, nullptr, &Sent);
		Ar.StartReading();
		FScriptDelegate Got;
		// Reading reports success even for a name that is missing or has the wrong parameters; the
		// caller sees the rejection as a null object.
		EXPECT_TRUE(T.D->NetSerializeItem(Ar, nullptr, &Got));
		const UBOOL Bound = appStricmp(Func, TEXT("Good")) == 0;
		EXPECT_EQ(Got.Object, Bound ? T.Obj : nullptr) << Narrow(Func);
	}
}

TEST(DelegateProperty, CopyBindsToTheNewOwner)
{
	EnsureObjects();
	FDelegateSetup T;
	BYTE* Base = reinterpret_cast<BYTE*>(T.Obj);
	// The destination lies inside T.Obj at the property's offset, as it would when the object's
	// defaults are copied in.
	FScriptDelegate& Dest = *reinterpret_cast<FScriptDelegate*>(Base + T.D->Offset);
	FScriptDelegate Src;
	// A default that names the class binds to the owner.
	Src.Object = T.C;
	Src.FunctionName = FName(TEXT("Good"));
	// The fourth argument is the object that will own the copy. Src.Object is the class, and
	// storing it unchanged would leave the delegate pointing at the class instead of at the
	// instance.
	T.D->CopyCompleteValue(&Dest, &Src, nullptr, T.Obj, 0);
	EXPECT_EQ(Dest.Object, T.Obj);
	// A function name on another object binds to the container.
	Src.Object = T.D;
	T.D->CopyCompleteValue(&Dest, &Src, nullptr, T.Obj, 0);
	EXPECT_EQ(Dest.Object, T.Obj);
	// Unbound stays as it is.
	Src.FunctionName = NAME_None;
	T.D->CopyCompleteValue(&Dest, &Src, nullptr, T.Obj, 0);
	// Dest pointed at T.Obj before this call, so T.D here shows that the source was copied
	// unchanged: with no function name there is nothing to bind again.
	EXPECT_EQ(Dest.Object, T.D);
	// Without an owner, a plain copy.
	Src.FunctionName = FName(TEXT("Good"));
	T.D->CopyCompleteValue(&Dest, &Src, nullptr, nullptr, 0);
	EXPECT_EQ(Dest.Object, T.D);
	EXPECT_TRUE(T.D->HasValue(reinterpret_cast<BYTE*>(&Dest)));
	T.D->ClearValue(reinterpret_cast<BYTE*>(&Dest));
	EXPECT_TRUE(T.D->Identical(&Dest, nullptr));
}

// An object is duplicated when three things meet: the property has both the export and the inline
// flag, the last argument asks for instancing, and the source is not null.
TEST(ObjectProperty, InstancedCopyMakesAPrivateObject)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UObjectProperty* Owned = AddProp<UObjectProperty>(S, TEXT("Part"), CPF_ExportObject | CPF_InlineObject);
	UObjectProperty* Shared = AddProp<UObjectProperty>(S, TEXT("Ref"));
	Owned->PropertyClass = Shared->PropertyClass = UTextBuffer::StaticClass();
	FArchive Ar;
	S->Link(Ar, 1);
	UTextBuffer* Template = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass());
	UTextBuffer* OwnerObj = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass());
	UObject* Src = Template;
	UObject* Dest = nullptr;
	Owned->CopyCompleteValue(&Dest, &Src, nullptr, OwnerObj, 1);
	ASSERT_NE(Dest, nullptr);
	EXPECT_NE(Dest, Template);
	EXPECT_EQ(Dest->GetClass(), UTextBuffer::StaticClass());
	// The new object is placed beside its owner, in the same outer, and not inside the owner.
	EXPECT_EQ(Dest->GetOuter(), OwnerObj->GetOuter());
	// Without instancing, or for a plain reference, the pointer is shared.
	Owned->CopyCompleteValue(&Dest, &Src, nullptr, OwnerObj, 0);
	EXPECT_EQ(Dest, Template);
	// Dest already equals Template from the call before, so without this reset the next check
	// would prove nothing.
	Dest = nullptr;
	Shared->CopyCompleteValue(&Dest, &Src, nullptr, OwnerObj, 1);
	EXPECT_EQ(Dest, Template);
	// A null default stays null.
	Src = nullptr;
	Owned->CopyCompleteValue(&Dest, &Src, nullptr, OwnerObj, 1);
	EXPECT_EQ(Dest, nullptr);
}

// Top refers to a Mid (once and in a list), each Mid to a Leaf, all
// automated: constructing a Top copies the tree at every level, inside the
// new object's outer. Their base declares the object header as a transient
// property, as the generated Object class does: an instanced copy keeps
// its own header (outer, name) and does not take the default object's.
TEST(ObjectProperty, NestedAutomatedObjectsAreInstancedAtEveryLevel)
{
	EnsureObjects();
	UClass* Base = MakeClass(TEXT("NestedBase"));
	// Cuts the class off from its super and starts its size at 0, so that Header begins at offset
	// 0 and lies exactly over the bytes of the object header.
	Base->SuperField = nullptr;
	Base->PropertiesSize = 0;
	// Counts the header in 8-byte pointers, so Header spans sizeof(UObject) bytes; the assertion
	// below fails if that size is not a multiple of 8.
	AddProp<UPointerProperty>(Base, TEXT("Header"), CPF_Native | CPF_Transient, INT(sizeof(UObject) / 8));
	FinishClass(Base);
	ASSERT_EQ(Base->GetPropertiesSize(), INT(sizeof(UObject)));
	UClass* Leaf = MakeClass(TEXT("NestedLeaf"), Base);
	FinishClass(Leaf);
	// The classes are built from the leaf upwards, because each PropertyClass needs the class one
	// level below it.
	UClass* Mid = MakeClass(TEXT("NestedMid"), Base);
	UObjectProperty* MidLeaf = AddProp<UObjectProperty>(Mid, TEXT("Leaf"), CPF_AutoInstance);
	MidLeaf->PropertyClass = Leaf;
	FinishClass(Mid);
	UClass* Top = MakeClass(TEXT("NestedTop"), Base);
	UObjectProperty* TopMid = AddProp<UObjectProperty>(Top, TEXT("Mid"), CPF_AutoInstance);
	TopMid->PropertyClass = Mid;
	UArrayProperty* TopList = AddProp<UArrayProperty>(Top, TEXT("List"), CPF_AutoInstance);
	UObjectProperty* Inner = ConstructObject<UObjectProperty>(UObjectProperty::StaticClass(), TopList);
	// The flag is set on the element property as well as on the list, as it is the elements that
	// have to be duplicated.
	Inner->PropertyFlags = CPF_AutoInstance;
	Inner->PropertyClass = Mid;
	TopList->Inner = Inner;
	FinishClass(Top);

	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("NestedPkg"));
	UObject* LeafTemplate = UObject::StaticConstructObject(Leaf, Pkg, FName(TEXT("LeafTemplate")));
	UObject* MidTemplate = UObject::StaticConstructObject(Mid, Pkg, FName(TEXT("MidTemplate")));
	ASSERT_NE(MidTemplate, nullptr);
	auto At = [](UObject* Obj, UProperty* P) -> BYTE* { return reinterpret_cast<BYTE*>(Obj) + P->Offset; };
	*reinterpret_cast<UObject**>(At(MidTemplate, MidLeaf)) = LeafTemplate;
	// The templates are hung into the defaults before the object is made, since construction takes
	// its values from there. The same MidTemplate goes into both the single reference and the
	// list.
	UObject* Defaults = Top->GetDefaultObject();
	*reinterpret_cast<UObject**>(At(Defaults, TopMid)) = MidTemplate;
	reinterpret_cast<TArray<UObject*>*>(At(Defaults, TopList))->AddItem(MidTemplate);

	// One level: a copy made for an owner keeps its own header.
	UObject* Copy = UObject::StaticConstructObject(Leaf, Pkg, NAME_None, 0, LeafTemplate, UObject::GErrorDevice(),
	                                               MidTemplate);
	ASSERT_NE(Copy, nullptr);
	ASSERT_EQ(Copy->GetOuter(), Pkg);
	ASSERT_NE(Copy->GetFName(), NAME_None);
	ASSERT_EQ(Copy->GetClass(), Leaf);

	UObject* Obj = UObject::StaticConstructObject(Top, Pkg, FName(TEXT("TopObject")));
	ASSERT_NE(Obj, nullptr);
	const TArray<UObject*>& List = *reinterpret_cast<TArray<UObject*>*>(At(Obj, TopList));
	ASSERT_EQ(List.Num(), 1);
	// The single reference and the list element go through the same checks, so both ways of
	// holding a Mid have to instance it and the Leaf below.
	for (UObject* M : {*reinterpret_cast<UObject**>(At(Obj, TopMid)), List(0)})
	{
		ASSERT_NE(M, nullptr);
		EXPECT_NE(M, MidTemplate);
		EXPECT_EQ(M->GetClass(), Mid);
		EXPECT_EQ(M->GetOuter(), Pkg);
		EXPECT_NE(M->GetFName(), NAME_None);
		// Finding the copy by its own name shows that it is registered under that name, and that
		// the name was not overwritten while values were copied.
		EXPECT_EQ(UObject::StaticFindObject(Mid, Pkg, M->GetName()), M);
		UObject* L = *reinterpret_cast<UObject**>(At(M, MidLeaf));
		ASSERT_NE(L, nullptr);
		EXPECT_NE(L, LeafTemplate);
		EXPECT_EQ(L->GetClass(), Leaf);
		EXPECT_EQ(L->GetOuter(), Pkg);
	}
	// Every copy is private.
	EXPECT_NE(*reinterpret_cast<UObject**>(At(Obj, TopMid)), List(0));
	// Both leaves stem from the single LeafTemplate, so different pointers here mean that
	// instancing went on below each Mid separately.
	EXPECT_NE(*reinterpret_cast<UObject**>(At(*reinterpret_cast<UObject**>(At(Obj, TopMid)), MidLeaf)),
	          *reinterpret_cast<UObject**>(At(List(0), MidLeaf)));
}

// CopyScriptValue picks its method by the copy kind, and for each property it must have the same
// effect as CopyCompleteValue.
TEST(ScalarProperty, ScriptCopyMatchesCopyCompleteValue)
{
	EnsureObjects();
	FScalars Src;
	struct FCase
	{
		UProperty* P;
		BYTE Kind;
	} Cases[] = {
	    {Src.Byte, UProperty::SCK_Byte},     {Src.EnumByte, UProperty::SCK_Byte}, {Src.Int, UProperty::SCK_Dword},
	    {Src.BoolA, UProperty::SCK_Bool},    {Src.BoolB, UProperty::SCK_Bool},    {Src.Float, UProperty::SCK_Dword},
	    {Src.Name, UProperty::SCK_Dword},    {Src.Str, UProperty::SCK_Generic},   {Src.Ptr, UProperty::SCK_Qword},
	    {Src.Obj, UProperty::SCK_Object},    {Src.Cls, UProperty::SCK_Object},
	};
	// Every byte of the source block set (bools: both bits), the string a
	// real value.
	for (INT i = 0; i < INT(sizeof(Src.Data)); i++)
		Src.Data[i] = BYTE(0x5A + i * 7);
	*reinterpret_cast<BITFIELD*>(Src.At(Src.BoolA)) = Src.BoolA->BitMask | Src.BoolB->BitMask;
	// The pattern above has overwritten this place, so the string is built anew. An assignment
	// would treat the pattern as an existing string and try to release its pointer; the destructor
	// of Src also needs a valid string here.
	new (Src.At(Src.Str)) FString(TEXT("Copied"));
	*reinterpret_cast<FName*>(Src.At(Src.Name)) = FName(TEXT("CopiedName"));
	*reinterpret_cast<UObject**>(Src.At(Src.Obj)) = Src.Enum;
	*reinterpret_cast<UObject**>(Src.At(Src.Cls)) = UClass::StaticClass();
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(C.P->GetScriptCopyKind(), C.Kind) << Narrow(C.P->GetName());
		// Destinations that start out different (bools keep the other bit).
		for (const BYTE Fill : {BYTE(0x00), BYTE(0xFF)})
		{
			// A new pair for each fill value, both starting from the same bytes. The source has
			// both boolean bits set, so with a fill of 0 a copy that took the whole word would set
			// one bit too many.
			FScalars Fast, Slow;
			appMemset(Fast.Data, Fill, sizeof(Fast.Data));
			appMemset(Slow.Data, Fill, sizeof(Slow.Data));
			// The fill has overwritten the string bytes, and with 0xFF they are no valid string,
			// so both are built again before they are copied to or destroyed.
			new (Fast.At(Fast.Str)) FString();
			new (Slow.At(Slow.Str)) FString();
			C.P->CopyScriptValue(Fast.At(C.P), Src.At(C.P));
			C.P->CopyCompleteValue(Slow.At(C.P), Src.At(C.P));
			// The two strings own separate buffers, so their bytes differ and the text is compared
			// instead. For the other kinds the whole block is compared, which also catches a write
			// outside the property.
			if (C.P == Src.Str)
				EXPECT_EQ(Narrow(*reinterpret_cast<FString*>(Fast.At(C.P))), "Copied");
			else
				EXPECT_EQ(0, memcmp(Fast.Data, Slow.Data, sizeof(Fast.Data))) << Narrow(C.P->GetName());
		}
	}
	// A static array is copied whole, the generic way.
	UStruct* S = MakeStruct();
	UIntProperty* Arr = AddProp<UIntProperty>(S, TEXT("Arr"), 0, 3);
	FArchive Ar;
	S->Link(Ar, 1);
	// A single INT is copied as SCK_Dword; the dimension of 3 moves it to the generic path, as
	// copying four bytes would leave To[2] at 0.
	EXPECT_EQ(Arr->GetScriptCopyKind(), UProperty::SCK_Generic);
	INT From[3] = {1, 2, 3}, To[3] = {};
	Arr->CopyScriptValue(To, From);
	EXPECT_EQ(To[2], 3);
}
