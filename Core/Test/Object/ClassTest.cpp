/*
 * Builds structs, functions, states and classes in memory and checks what linking, binding and
 * serialising make of them. MakeSubStruct and AddUnnamedProp put a type together by hand, and Link
 * then works out offsets, bit masks, sizes and chains, so properties are added before Link and
 * results read after it. Other tests look at native classes that already exist, and the last one
 * sends a class through a reference finder and a writer with default blocks of different lengths.
 * Each test calls EnsureObjects first, because it works on the object system's own classes.
 */
#include "ObjectTestSupport.h"
#include "ZrArchive.h"
#include "ZrError.h"
#include "ZrObjectRefs.h"
#include "ZrProp.h"
#include "ZrFactory.h"

#include <gtest/gtest.h>

using ZrObjTest::EnsureObjects;
using ZrObjTest::Narrow;

namespace
{
// A script-like struct made at run time in the transient package.
UStruct* MakeSubStruct(UStruct* Super, INT SuperSize = 0)
{
	UStruct* S = ConstructObject<UStruct>(UStruct::StaticClass());
	S->SuperField = Super;
	S->Children = nullptr;
	// Lets a struct claim a size without having properties or being linked, which is enough for it
	// to act as a super.
	S->PropertiesSize = SuperSize;
	return S;
}

// The property has no offset until Owner is linked. Order of calls is order of layout.
template <class T> T* AddUnnamedProp(UStruct* Owner, DWORD Flags = 0, INT ArrayDim = 1)
{
	T* P = ConstructObject<T>(T::StaticClass(), Owner);
	P->ArrayDim = ArrayDim;
	P->PropertyFlags = Flags;
	// Children in declaration order: append at the tail.
	UField** Tail = &Owner->Children;
	// Tail points at the link and not at the node, so an empty list needs no special case: the
	// first property is written straight into Children.
	while (*Tail)
		Tail = &(*Tail)->Next;
	*Tail = P;
	P->Next = nullptr;
	return P;
}
} // namespace

TEST(Struct, SizeRoundsUpFromTheSuper)
{
	EnsureObjects();
	UStruct* Super = MakeSubStruct(nullptr, 41);
	UStruct* S = MakeSubStruct(Super);
	FArchive Ar;
	// The second argument asks for the properties to be laid out again.
	S->Link(Ar, 1);
	// The super's 41 bytes are rounded up to the next multiple of 4, even though S adds no
	// property.
	EXPECT_EQ(S->PropertiesSize, 44);
}

TEST(Struct, BoolsPackFromTheLowestBit)
{
	EnsureObjects();
	UStruct* S = MakeSubStruct(nullptr);
	// One more than the 32 bits of a word, so the last bool has to open a second word.
	UBoolProperty* Bools[33];
	for (INT i = 0; i < 33; i++)
		Bools[i] = AddUnnamedProp<UBoolProperty>(S);
	UIntProperty* I = AddUnnamedProp<UIntProperty>(S);
	// The word at offset 4 still has 31 free bits, but the int in between ends the run, so this
	// bool starts a new word.
	UBoolProperty* After = AddUnnamedProp<UBoolProperty>(S);
	FArchive Ar;
	S->Link(Ar, 1);
	for (INT i = 0; i < 32; i++)
	{
		EXPECT_EQ(Bools[i]->Offset, 0);
		EXPECT_EQ(Bools[i]->BitMask, 1u << i);
	}
	EXPECT_EQ(Bools[32]->Offset, 4);
	EXPECT_EQ(Bools[32]->BitMask, 1u);
	EXPECT_EQ(I->Offset, 8);
	EXPECT_EQ(After->Offset, 12);
	EXPECT_EQ(After->BitMask, 1u);
	// Four words: 32 bools at 0, the last of the 33 at 4, the int at 8 and the final bool at 12.
	EXPECT_EQ(S->PropertiesSize, 16);

	// Linking with Props off keeps every stored offset and mask.
	Bools[3]->Offset = 100;
	Bools[3]->BitMask = 0x40;
	S->Link(Ar, 0);
	EXPECT_EQ(Bools[3]->Offset, 100);
	EXPECT_EQ(Bools[3]->BitMask, 0x40u);
	EXPECT_EQ(S->PropertiesSize, 16);
}

TEST(Struct, HostSizesAndAlignments)
{
	EnsureObjects();
	UStruct* S = MakeSubStruct(nullptr);
	UByteProperty* B = AddUnnamedProp<UByteProperty>(S);
	UObjectProperty* O = AddUnnamedProp<UObjectProperty>(S);
	UStrProperty* Str = AddUnnamedProp<UStrProperty>(S);
	UIntProperty* I = AddUnnamedProp<UIntProperty>(S, 0, 3);
	FArchive Ar;
	S->Link(Ar, 1);
	EXPECT_EQ(B->Offset, 0);
	EXPECT_EQ(O->Offset, 8);
	EXPECT_EQ(O->ElementSize, 8);
	EXPECT_EQ(Str->Offset, 16);
	EXPECT_EQ(Str->ElementSize, 16);
	EXPECT_EQ(I->Offset, 32);
	// The byte sits at 0, the pointer is aligned to 8, the string takes 16 to 32 and the three
	// ints 32 to 44. The total is then rounded up to 48 for the 8-byte alignment.
	EXPECT_EQ(S->PropertiesSize, 48);
	// The reference chain holds the object and string-free kinds only.
	EXPECT_EQ(S->RefLink, O);
	EXPECT_EQ(O->NextRef, nullptr);
	// Every property is in the property chain, own first.
	INT Count = 0;
	for (UProperty* P = S->PropertyLink; P; P = P->PropertyLinkNext)
		Count++;
	EXPECT_EQ(Count, 4);
}

TEST(Struct, FunctionBoolsTakeAWordEach)
{
	EnsureObjects();
	UClass* Owner = UTextBuffer::StaticClass();
	UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
	UBoolProperty* A = AddUnnamedProp<UBoolProperty>(F, CPF_Parameter);
	UBoolProperty* B = AddUnnamedProp<UBoolProperty>(F, CPF_Parameter | CPF_ReturnValue);
	FArchive Ar;
	F->Link(Ar, 1);
	EXPECT_EQ(A->Offset, 0);
	// In a plain struct these two would share one word with masks 1 and 2. In a function each
	// takes its own 4 bytes and the lowest bit.
	EXPECT_EQ(B->Offset, 4);
	EXPECT_EQ(A->BitMask, 1u);
	EXPECT_EQ(B->BitMask, 1u);
	EXPECT_EQ(F->GetReturnProperty(), B);
	EXPECT_EQ(F->GetOwnerClass(), Owner);
}

TEST(Struct, FieldIterationAndLookup)
{
	EnsureObjects();
	UStruct* Super = MakeSubStruct(nullptr);
	UIntProperty* SuperProp = AddUnnamedProp<UIntProperty>(Super);
	SuperProp->Rename(TEXT("Health"));
	UStruct* S = MakeSubStruct(Super);
	UIntProperty* Own = AddUnnamedProp<UIntProperty>(S);
	Own->Rename(TEXT("Health"));
	UFloatProperty* Other = AddUnnamedProp<UFloatProperty>(S);
	FArchive Ar;
	// The super is linked first because S starts its own properties where the super's size ends.
	Super->Link(Ar, 1);
	S->Link(Ar, 1);
	// Names match in any case of letters, and a struct's own field hides one of the same name in
	// its super.
	EXPECT_EQ(FindField<UProperty>(S, TEXT("HEALTH")), Own);
	EXPECT_EQ(FindField<UProperty>(Super, TEXT("health")), SuperProp);
	// The name exists but belongs to a property, so a search for functions passes over it.
	EXPECT_EQ(FindField<UFunction>(S, TEXT("Health")), nullptr);
	INT N = 0;
	for (TFieldIterator<UProperty> It(S); It; ++It)
		N++;
	// Two properties of S and one of the super. The hidden Health is still visited.
	EXPECT_EQ(N, 3);
	N = 0;
	for (TFieldIterator<UFloatProperty> It(S); It; ++It)
	{
		EXPECT_EQ(*It, Other);
		N++;
	}
	EXPECT_EQ(N, 1);
	// The super's int fills the first 4 bytes.
	EXPECT_EQ(Own->Offset, 4);
}

TEST(State, FunctionHashMeetsTheLaterFunctionFirst)
{
	EnsureObjects();
	UClass* Owner = UTextBuffer::StaticClass();
	UState* St = ConstructObject<UState>(UState::StaticClass(), Owner, FName(TEXT("TestStateA")));
	// Two function names in one bucket: indices 256 apart.
	UFunction* F1 = ConstructObject<UFunction>(UFunction::StaticClass(), St, FName(TEXT("HashFuncOne")));
	// The table has 256 buckets, chosen by the low 8 bits of the name's index.
	const INT Bucket = F1->GetFName().GetIndex() & 255;
	UFunction* F2 = nullptr;
	// Name indices cannot be chosen, so names are tried until one falls into the same bucket. F2
	// stays null if none does, and the assertion below stops the test.
	for (INT i = 0; i < 1000 && !F2; i++)
	{
		const FName Candidate(*FString::Printf(TEXT("HashFuncProbe%i"), i));
		if ((Candidate.GetIndex() & 255) == Bucket)
			F2 = ConstructObject<UFunction>(UFunction::StaticClass(), St, Candidate);
	}
	ASSERT_NE(F2, nullptr);
	St->Children = F1;
	F1->Next = F2;
	F2->Next = nullptr;
	FArchive Ar;
	St->Link(Ar, 1);
	// Link goes through F1 and then F2 and puts each at the head of the bucket, so the later one
	// is met first and leads on to the earlier.
	EXPECT_EQ(St->VfHash[Bucket], F2);
	EXPECT_EQ(F2->HashNext, F1);
}

TEST(Class, ReplicatedArrayPropertyGetsOneRecordPerElement)
{
	EnsureObjects();
	UClass* C = ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("RepPkg")),
	                                    FName(TEXT("RepClass")));
	// Without a super there are no inherited records, so the counts and indices below start at 0.
	C->SuperField = nullptr;
	UIntProperty* A = AddUnnamedProp<UIntProperty>(C, CPF_Net, 1);
	UIntProperty* B = AddUnnamedProp<UIntProperty>(C, CPF_Net, 3);
	FArchive Ar;
	C->Link(Ar, 1);
	EXPECT_EQ(C->NetFields.Num(), 2);
	// One record for A and three for B. RepIndex is the first record of a property, so B's
	// elements are records 1 to 3 and record 3 is element 2.
	ASSERT_EQ(C->ClassReps.Num(), 4);
	EXPECT_EQ(A->RepIndex, 0);
	EXPECT_EQ(B->RepIndex, 1);
	EXPECT_EQ(C->ClassReps(3).Property, B);
	EXPECT_EQ(C->ClassReps(3).Index, 2);
	EXPECT_EQ(Narrow(C->GetNameCPP()), "URepClass");
}

TEST(Class, StaticConstructorRunsOnlyForClassesThatHaveOne)
{
	EnsureObjects();
	// UTextBufferFactory and UFactory each declare one; UTextBuffer uses
	// UObject's and so does not run it again.
	EXPECT_NE(UTextBufferFactory::StaticClass()->ClassStaticConstructor,
	          UFactory::StaticClass()->ClassStaticConstructor);
	EXPECT_EQ(UTextBuffer::StaticClass()->ClassStaticConstructor, UObject::StaticClass()->ClassStaticConstructor);
	// Defaults objects answer as their class.
	UObject* Def = UPackage::StaticClass()->GetDefaultObject();
	EXPECT_EQ(Def->GetClass(), UPackage::StaticClass());
	// The defaults object has no index, so code that looks objects up by index must not be given
	// one.
	EXPECT_EQ(Def->GetIndex(), INDEX_NONE);
	EXPECT_EQ(GetDefault<UPackage>(), reinterpret_cast<UPackage*>(Def));
}

TEST(Class, NativeClassBindsThroughTheLookupTable)
{
	EnsureObjects();
	UPackage* Core = FindObject<UPackage>(nullptr, TEXT("Core"));
	// The entry is found by the prefix autoclass and the C++ class name. An unknown name gives
	// null and not an error.
	EXPECT_EQ(Core->GetDllExport(TEXT("autoclassUClass"), 0), UClass::StaticClassSlot());
	EXPECT_EQ(Core->GetDllExport(TEXT("autoclassUNoSuchThing"), 0), nullptr);
	UClass* C = UTextBuffer::StaticClass();
	const FClassConstructor Saved = C->ClassConstructor;
	// Cleared so that Bind has to find the constructor again. The class is in use by other tests,
	// so Bind must put the same value back.
	C->ClassConstructor = nullptr;
	C->Bind();
	EXPECT_EQ(C->ClassConstructor, Saved);
}

// A class made in memory may have properties before it has defaults, or a
// block shorter than its layout. Reference walks and saves must hold up:
// only a block that covers every property is walked or stored.
TEST(Class, DefaultsAreWalkedAndSavedOnlyWhenTheyCoverTheProperties)
{
	EnsureObjects();
	UClass* C = ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("NoDefPkg")),
	                                    FName(TEXT("NoDefClass")));
	C->SuperField = UObject::StaticClass();
	C->ClassWithin = UObject::StaticClass();
	UObjectProperty* Ref = AddUnnamedProp<UObjectProperty>(C);
	Ref->PropertyClass = UObject::StaticClass();
	// These 16 bytes come after the reference, so a block cut by 4 bytes loses part of the ints
	// and not the pointer.
	AddUnnamedProp<UIntProperty>(C, 0, 4);
	FArchive Linker;
	C->Link(Linker, 1);
	const INT Size = C->GetPropertiesSize();
	// Makes sure that a block of Size - 4 bytes still holds the whole pointer. The short case then
	// fails to be walked because of its length and not because the reference is missing.
	ASSERT_GT(Size, Ref->Offset + INT(sizeof(UObject*)) + 4);
	UObject* Target = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass());

	struct FCase
	{
		const char* What;
		INT Bytes;
		UBOOL Walked;
		UBOOL Saved;
	};
	const FCase Cases[] = {
	    {"no defaults block", 0, 0, 1},
	    {"a block short of the layout", Size - 4, 0, 0},
	    {"a block that covers the layout", Size, 1, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		C->Defaults.Empty();
		C->Defaults.AddZeroed(Case.Bytes);
		// An empty block has no storage to write the pointer into.
		if (Case.Bytes)
			*reinterpret_cast<UObject**>(C->Defaults.GetData() + Ref->Offset) = Target;
		FArchiveFindCulprit Walk(Target);
		C->Serialize(Walk);
		// The pointer in the defaults is what the finder can count, so one hit means that the
		// block was walked and none that it was skipped.
		EXPECT_EQ(Walk.Hits, Case.Walked ? 1 : 0);
		TArray<BYTE> Bytes;
		FBufferWriter Writer(Bytes);
		UBOOL Threw = 0;
		try
		{
			C->Serialize(Writer);
		}
		catch (FLoadError&)
		{
			Threw = 1;
		}
		// Only the short block makes the save throw. An empty one is stored, as a class without
		// defaults is a valid state.
		EXPECT_EQ(Threw, !Case.Saved);
	}
	// Leaves the class with no block, and so with no pointer to Target, once the cases are done.
	C->Defaults.Empty();
}
