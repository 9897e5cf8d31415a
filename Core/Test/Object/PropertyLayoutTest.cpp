/*
 * Checks that linking a reflected struct gives its properties the offsets, and its booleans the
 * bit masks, that the C++ compiler gives the matching native members, and that an object's
 * variables can be found by name and kind. BuildMirror repeats the members of FMirror in the same
 * order, so the two layouts are compared number by number. The lookup test builds a class pair,
 * writes raw values into an object through the property offsets and reads them back with the Find
 * calls. EnsureObjects comes first in each test, before any object is made.
 */
#include "PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>

using namespace ZrPropTest;
using ZrObjTest::EnsureObjects;
using ZrObjTest::Narrow;

namespace
{
// The native mirror of a struct with a member of every scalar kind: runs of
// booleans open and close with a zero-width field.
struct FMirror
{
	BYTE B;
	INT I;
	BITFIELD : 0;
	BITFIELD bOne : 1;
	BITFIELD bTwo : 1;
	BITFIELD bThree : 1;
	BITFIELD : 0;
	BYTE B2;
	UObject* O;
	FLOAT F;
	FName N;
	FStringNoInit S;
	BYTE B3;
	// Without this zero-width field the compiler may pack bAlone into the unused bytes right after
	// B3; the field moves it to the start of a fresh BITFIELD word, where a reflected boolean run
	// begins.
	BITFIELD : 0;
	BITFIELD bAlone : 1;
	BITFIELD : 0;
	UClass* C;
	BYTE B4;
	PTRINT P;
	BYTE B5;
	FScriptDelegate D;
	TArrayNoInit<INT> A;
	BYTE B6;
	INT Many[3];
	BYTE Tail;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct FExpect
{
	const TCHAR* Name;
	size_t Offset;
};
// The booleans are absent because offsetof cannot be applied to a bit-field; the mask test covers
// them. The names must match those passed to AddProp, since FindField looks them up by text.
const FExpect Expected[] = {
    {TEXT("B"), offsetof(FMirror, B)},       {TEXT("I"), offsetof(FMirror, I)},
    {TEXT("B2"), offsetof(FMirror, B2)},     {TEXT("O"), offsetof(FMirror, O)},
    {TEXT("F"), offsetof(FMirror, F)},       {TEXT("N"), offsetof(FMirror, N)},
    {TEXT("S"), offsetof(FMirror, S)},       {TEXT("B3"), offsetof(FMirror, B3)},
    {TEXT("C"), offsetof(FMirror, C)},       {TEXT("B4"), offsetof(FMirror, B4)},
    {TEXT("P"), offsetof(FMirror, P)},       {TEXT("B5"), offsetof(FMirror, B5)},
    {TEXT("D"), offsetof(FMirror, D)},       {TEXT("A"), offsetof(FMirror, A)},
    {TEXT("B6"), offsetof(FMirror, B6)},     {TEXT("Many"), offsetof(FMirror, Many)},
    {TEXT("Tail"), offsetof(FMirror, Tail)},
};
#pragma GCC diagnostic pop

// A member added to or moved in FMirror must be changed here at the same position, and in
// Expected. Link comes after the last AddProp, because the tests read the offsets, masks and total
// size that it leaves behind.
UStruct* BuildMirror()
{
	UStruct* S = MakeStruct();
	AddProp<UByteProperty>(S, TEXT("B"));
	AddProp<UIntProperty>(S, TEXT("I"));
	AddProp<UBoolProperty>(S, TEXT("bOne"));
	AddProp<UBoolProperty>(S, TEXT("bTwo"));
	AddProp<UBoolProperty>(S, TEXT("bThree"));
	AddProp<UByteProperty>(S, TEXT("B2"));
	AddProp<UObjectProperty>(S, TEXT("O"));
	AddProp<UFloatProperty>(S, TEXT("F"));
	AddProp<UNameProperty>(S, TEXT("N"));
	AddProp<UStrProperty>(S, TEXT("S"));
	AddProp<UByteProperty>(S, TEXT("B3"));
	AddProp<UBoolProperty>(S, TEXT("bAlone"));
	AddProp<UClassProperty>(S, TEXT("C"));
	AddProp<UByteProperty>(S, TEXT("B4"));
	AddProp<UPointerProperty>(S, TEXT("P"));
	AddProp<UByteProperty>(S, TEXT("B5"));
	AddProp<UDelegateProperty>(S, TEXT("D"));
	AddProp<UArrayProperty>(S, TEXT("A"));
	AddProp<UByteProperty>(S, TEXT("B6"));
	// Zero flags and an array dimension of 3: one property covers the whole array, so its GetSize
	// is 3 * 4 = 12.
	AddProp<UIntProperty>(S, TEXT("Many"), 0, 3);
	AddProp<UByteProperty>(S, TEXT("Tail"));
	FArchive Ar;
	S->Link(Ar, 1);
	return S;
}
} // namespace

TEST(PropertyLayout, OffsetsEqualTheNativeMirror)
{
	EnsureObjects();
	UStruct* S = BuildMirror();
	for (const FExpect& E : Expected)
	{
		UProperty* P = FindField<UProperty>(S, E.Name);
		ASSERT_NE(P, nullptr) << Narrow(E.Name);
		EXPECT_EQ(P->Offset, INT(E.Offset)) << Narrow(E.Name);
	}
	// Tail follows an INT array, so the struct ends in padding and sizeof exceeds Tail's offset
	// plus one; the linked size has to be rounded up in the same way.
	EXPECT_EQ(S->PropertiesSize, INT(sizeof(FMirror)));
	EXPECT_EQ(FindField<UProperty>(S, TEXT("Many"))->GetSize(), INT(sizeof(FMirror::Many)));
}

TEST(PropertyLayout, BoolMasksEqualTheNativeBitFields)
{
	EnsureObjects();
	UStruct* S = BuildMirror();
	struct FBit
	{
		const TCHAR* Name;
		// A setter function is used because C++ has no pointer to a bit-field.
		void (*Set)(FMirror&);
	};
	const FBit Bits[] = {
	    {TEXT("bOne"), [](FMirror& M) { M.bOne = 1; }},
	    {TEXT("bTwo"), [](FMirror& M) { M.bTwo = 1; }},
	    {TEXT("bThree"), [](FMirror& M) { M.bThree = 1; }},
	    {TEXT("bAlone"), [](FMirror& M) { M.bAlone = 1; }},
	};
	for (const FBit& Bit : Bits)
	{
		// Zeroed raw bytes with no constructor run: the one bit that Set writes is the only one
		// set, so a mask that hits any other bit shows up.
		alignas(FMirror) BYTE Raw[sizeof(FMirror)] = {};
		FMirror& M = *reinterpret_cast<FMirror*>(Raw);
		Bit.Set(M);
		for (const FBit& Other : Bits)
		{
			UBoolProperty* P = static_cast<UBoolProperty*>(FindField<UProperty>(S, Other.Name));
			ASSERT_NE(P, nullptr);
			BITFIELD Word = 0;
			appMemcpy(&Word, Raw + P->Offset, sizeof(Word));
			// Comparing the name pointers is enough, since both loops walk the same Bits array.
			EXPECT_EQ((Word & P->BitMask) != 0, Bit.Name == Other.Name)
			    << Narrow(Bit.Name) << " " << Narrow(Other.Name);
			EXPECT_TRUE(P->HasValue(Raw + P->Offset) == (Bit.Name == Other.Name));
		}
	}
	// Masks count up from the lowest bit in declaration order: the first boolean has 1 << 0 = 1,
	// the third 1 << 2 = 4.
	EXPECT_EQ(static_cast<UBoolProperty*>(FindField<UProperty>(S, TEXT("bOne")))->BitMask, 0x1u);
	EXPECT_EQ(static_cast<UBoolProperty*>(FindField<UProperty>(S, TEXT("bThree")))->BitMask, 0x4u);
}

TEST(PropertyLayout, MasksNeverTravelInFiles)
{
	EnsureObjects();
	UStruct* S = MakeStruct();
	UBoolProperty* B = AddProp<UBoolProperty>(S, TEXT("bFlag"));
	FArchive Ar;
	S->Link(Ar, 1);
	TArray<BYTE> Saved;
	FBufferWriter W(Saved);
	B->Serialize(W);
	TArray<BYTE> Counted;
	FBufferWriter Plain(Counted);
	// The qualified call skips the override and writes just the base part. Equal byte counts then
	// show that UBoolProperty adds nothing, such as its mask, to the stream.
	B->UProperty::Serialize(Plain);
	EXPECT_EQ(Saved.Num(), Counted.Num());
}

/*-----------------------------------------------------------------------------
    Lookup by name.
-----------------------------------------------------------------------------*/

namespace
{
struct FLookup
{
	UClass* Base;
	UClass* Derived;
	UObject* Obj;
};

// Serial makes the class names differ from call to call. Base is finished before Derived is made
// from it, so the subclass builds on a complete super.
FLookup BuildLookupClasses()
{
	static INT Serial = 0;
	Serial++;
	FLookup L;
	L.Base = MakeClass(*FString::Printf(TEXT("LookupBase%i"), Serial));
	AddProp<UFloatProperty>(L.Base, TEXT("Speed"));
	AddProp<UIntProperty>(L.Base, TEXT("Health"));
	AddProp<UIntProperty>(L.Base, TEXT("Slots"), 0, 3);
	AddProp<UBoolProperty>(L.Base, TEXT("bA"));
	AddProp<UBoolProperty>(L.Base, TEXT("bB"));
	AddProp<UNameProperty>(L.Base, TEXT("Tag"));
	AddProp<UPointerProperty>(L.Base, TEXT("Handle"));
	UObjectProperty* O = AddProp<UObjectProperty>(L.Base, TEXT("Target"));
	O->PropertyClass = UObject::StaticClass();
	UClassProperty* C = AddProp<UClassProperty>(L.Base, TEXT("Kind"));
	C->PropertyClass = UClass::StaticClass();
	C->MetaClass = UObject::StaticClass();
	UArrayProperty* A = AddProp<UArrayProperty>(L.Base, TEXT("List"));
	// The inner property describes one element and belongs to the array property, not to the
	// class. Its size of 4 is what FindArrayProperty hands back.
	A->Inner = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), A);
	A->Inner->ElementSize = 4;
	AddProp<UStructProperty>(L.Base, TEXT("Where"));
	FinishClass(L.Base);
	L.Derived = MakeClass(*FString::Printf(TEXT("LookupDerived%i"), Serial), L.Base);
	AddProp<UIntProperty>(L.Derived, TEXT("health"));
	FinishClass(L.Derived);
	L.Obj = UObject::StaticConstructObject(L.Derived, UObject::GetTransientPackage());
	return L;
}

// The cast is unchecked: T must be the real kind of the named property. A missing name gives null.
template <class T> T* Prop(UClass* C, const TCHAR* Name)
{
	return static_cast<T*>(FindField<UProperty>(C, Name));
}
} // namespace

TEST(PropertyLookup, ByKindAndName)
{
	EnsureObjects();
	FLookup L = BuildLookupClasses();
	ASSERT_NE(L.Obj, nullptr);
	BYTE* Base = reinterpret_cast<BYTE*>(L.Obj);
	UFloatProperty* Speed = Prop<UFloatProperty>(L.Base, TEXT("Speed"));
	*reinterpret_cast<FLOAT*>(Base + Speed->Offset) = 2.5f;

	FLOAT F = 0;
	EXPECT_EQ(L.Obj->FindFloatProperty(TEXT("speed"), &F), 1);
	EXPECT_EQ(F, 2.5f);
	// Another kind of the same name is not found, and nothing is written.
	INT I = -1;
	EXPECT_EQ(L.Obj->FindIntProperty(TEXT("Speed"), &I), 0);
	EXPECT_EQ(I, -1);
	EXPECT_EQ(L.Obj->FindIntProperty(TEXT("NoSuch"), &I), 0);

	// The subclass's own property hides the super's.
	UIntProperty* Own = Prop<UIntProperty>(L.Derived, TEXT("health"));
	// Obj holds both variables, as the names differ only in case. This makes sure that 11 goes
	// into the subclass's slot and 22 into the inherited one.
	ASSERT_EQ(Own->GetOuter(), L.Derived);
	UIntProperty* Inherited = static_cast<UIntProperty*>(FindField<UProperty>(L.Base, TEXT("Health")));
	*reinterpret_cast<INT*>(Base + Own->Offset) = 11;
	*reinterpret_cast<INT*>(Base + Inherited->Offset) = 22;
	EXPECT_EQ(L.Obj->FindIntProperty(TEXT("HEALTH"), &I), 1);
	EXPECT_EQ(I, 11);

	// A static array hands back element 0.
	UIntProperty* Slots = Prop<UIntProperty>(L.Base, TEXT("Slots"));
	reinterpret_cast<INT*>(Base + Slots->Offset)[0] = 7;
	reinterpret_cast<INT*>(Base + Slots->Offset)[1] = 8;
	EXPECT_EQ(L.Obj->FindIntProperty(TEXT("Slots"), &I), 1);
	EXPECT_EQ(I, 7);

	// A bool hands back its whole word.
	UBoolProperty* BB = Prop<UBoolProperty>(L.Base, TEXT("bB"));
	*reinterpret_cast<BITFIELD*>(Base + BB->Offset) |= BB->BitMask;
	INT Word = 0;
	EXPECT_EQ(L.Obj->FindBoolProperty(TEXT("bA"), &Word), 1);
	EXPECT_NE(Word, 0);
	// bA itself is clear; the nonzero result is the bit of bB, which shares the word. A caller has
	// to apply the mask to learn the state of one boolean.
	EXPECT_EQ(DWORD(Word), BB->BitMask);

	FName Tag;
	*reinterpret_cast<FName*>(Base + Prop<UNameProperty>(L.Base, TEXT("Tag"))->Offset) = FName(TEXT("Marker"));
	EXPECT_EQ(L.Obj->FindFNameProperty(TEXT("tag"), &Tag), 1);
	EXPECT_EQ(Narrow(*Tag), "Marker");

	// Starts at 1 so that the 0 read back proves a write.
	PTRINT Handle = 1;
	EXPECT_EQ(L.Obj->FindPointerProperty(TEXT("Handle"), &Handle), 1);
	EXPECT_EQ(Handle, 0);

	// Object lookups give the location; class properties are object ones.
	UObject** Where = nullptr;
	EXPECT_EQ(L.Obj->FindObjectProperty(TEXT("Target"), &Where), 1);
	EXPECT_EQ(reinterpret_cast<BYTE*>(Where), Base + Prop<UProperty>(L.Base, TEXT("Target"))->Offset);
	EXPECT_EQ(L.Obj->FindObjectProperty(TEXT("Kind"), &Where), 1);

	FArray* List = nullptr;
	INT ElementSize = 0;
	EXPECT_EQ(L.Obj->FindArrayProperty(TEXT("list"), &List, &ElementSize), 1);
	EXPECT_EQ(reinterpret_cast<BYTE*>(List), Base + Prop<UProperty>(L.Base, TEXT("List"))->Offset);
	EXPECT_EQ(ElementSize, 4);

	BYTE* StructValue = nullptr;
	EXPECT_EQ(L.Obj->FindStructProperty(TEXT("Where"), &StructValue), 1);
	EXPECT_EQ(StructValue, Base + Prop<UProperty>(L.Base, TEXT("Where"))->Offset);
	EXPECT_EQ(L.Obj->FindStructProperty(TEXT("Speed"), &StructValue), 0);
}
