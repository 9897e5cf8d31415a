// The object system's use of the core services: script digests, field sort
// orders, class dependencies, the name pass of the purge, hard-coded names,
// the command line, the object flags and object-keyed maps.
#include "ZrObjFlags.h" // first: the flag set stands on its own

#include "ObjectTestSupport.h"
#include "ZrArchive.h"
#include "ZrChecksum.h"
#include "ZrFile.h"
#include "ZrMap.h"
#include "ZrProp.h"
#include "ZrSort.h"
#include "ZrLinker.h"
#include "ZrFactory.h"

#include <gtest/gtest.h>

#include <unistd.h>

using ZrObjTest::EnsureObjects;
using ZrObjTest::Narrow;

namespace
{
// Adds no state or behaviour of its own, so the tests below can make plain objects of a known
// class. The names it brings in leave out the C++ prefix: WireThing for the class and CoreWireTest
// for its package, and the exit purge test looks for both.
class UWireThing : public UObject
{
	DECLARE_CLASS(UWireThing, UObject, 0, CoreWireTest)
public:
	UWireThing() {}
};

// Runs Ar over a fresh struct holding Bytes as its bytecode; returns the
// struct.
UStruct* SerializeScript(FArchive& Ar, const TArray<BYTE>& Bytes)
{
	// A new struct for each call means that a digest read afterwards can come from no earlier
	// Serialize on the same struct.
	UStruct* S = ConstructObject<UStruct>(UStruct::StaticClass());
	S->Script = Bytes;
	S->Serialize(Ar);
	return S;
}

// Turns the text into bytecode without its terminator, so "\x0b\x0b\x0b" gives three bytes. The
// loop ends at the first zero byte, so a script that contains 0x00 can't be written this way.
TArray<BYTE> Bytes(const char* Text)
{
	TArray<BYTE> Out;
	for (const char* P = Text; *P; P++)
		Out.AddItem(static_cast<BYTE>(*P));
	return Out;
}
} // namespace

IMPLEMENT_CLASS(UWireThing)

/*-----------------------------------------------------------------------------
    Object flags.
-----------------------------------------------------------------------------*/

// The name-entry bits share the object-flag set and its values.
static_assert(RF_Unreached == 0x00000002);
// One bit serves two purposes. Whether 0x400 means keyword or drop-refs depends on whether the
// flags belong to a name entry or to an object, so neither constant can be moved alone.
static_assert(RF_KeywordName == 0x00000400 && RF_KeywordName == RF_DropRefs);
static_assert(RF_Suppress == 0x00001000 && RF_Suppress == RF_StateChanged);
static_assert(RF_Native == 0x04000000);
// Together with the next assertion this pins RF_Temporary: public and keep-unreferenced make
// 0x00080004, native adds 0x04000000, and the remaining 0x00004000 has to come from RF_Temporary.
static_assert((RF_Public | RF_Temporary | RF_KeepUnreferenced | RF_Native) == 0x04084004);
static_assert((RF_Public | RF_KeepUnreferenced) == 0x00080004);
// This is the top bit of a 32-bit word, so a flag set that holds it turns negative if it is kept
// in a signed INT.
static_assert(RF_DestroyRouted == 0x80000000);

/*-----------------------------------------------------------------------------
    Script digest.
-----------------------------------------------------------------------------*/

TEST(ScriptDigest, IsTheMD5OfTheBytecodeInMemory)
{
	EnsureObjects();
	struct FCase
	{
		const char* Script;
		UBOOL Saving;
		const char* Digest;
	};
	// Rows three and four must agree: saving three tokens adds 0x47 ('G'), while a script that
	// already ends in it gets no second one. The last row shows that an empty script gets no end
	// token even when saving. In "\x0bG" the hex escape stops before G because G is no hex digit;
	// a letter from A to F there would be read as part of the number.
	const FCase Cases[] = {
	    {"", 0, "d41d8cd98f00b204e9800998ecf8427e"},
	    // Three EX_Nothing tokens.
	    {"\x0b\x0b\x0b", 0, "370a49d06ff803ceda61faf9a7616ffd"},
	    // Saving ends the bytecode with 0x47 first; the digest covers it.
	    {"\x0b\x0b\x0b", 1, "005f35195e068ba9c6ca70c8943161dc"},
	    {"\x0b\x0b\x0bG", 1, "005f35195e068ba9c6ca70c8943161dc"},
	    {"", 1, "d41d8cd98f00b204e9800998ecf8427e"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Script);
		FArchive Walker;
		FBufferArchive Writer;
		// Binding by reference keeps the dynamic type, so Serialize still sees a saving archive
		// when the writer is chosen.
		FArchive& Ar = C.Saving ? static_cast<FArchive&>(Writer) : Walker;
		UStruct* S = SerializeScript(Ar, Bytes(C.Script));
		EXPECT_EQ(Narrow(S->FunctionMD5()), C.Digest);
	}
}

TEST(ScriptDigest, FollowsTheBytecodeOnEverySerialize)
{
	EnsureObjects();
	FArchive Ar;
	UStruct* S = SerializeScript(Ar, Bytes("\x0b\x0b\x0b"));
	// The digest of the three tokens is already stored at this point. Getting the digest of empty
	// input after the second Serialize shows that the old value is replaced even when there is no
	// bytecode left.
	S->Script.Empty();
	S->Serialize(Ar);
	EXPECT_EQ(Narrow(S->FunctionMD5()), "d41d8cd98f00b204e9800998ecf8427e");
}

/*-----------------------------------------------------------------------------
    Sort orders of fields.
-----------------------------------------------------------------------------*/

TEST(FieldSort, ReplicatedFieldsFollowTheirExportOrder)
{
	EnsureObjects();
	ULinkerLoad* Linker = ConstructObject<ULinkerLoad>(ULinkerLoad::StaticClass());
	UClass* C = ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("WireSortPkg")),
	                                    FName(TEXT("WireSortClass")));
	// With no super class and an empty child list, the properties added below are the only
	// candidates for NetFields.
	C->SuperField = nullptr;
	C->Children = nullptr;
	// Declared in this order, exported at these positions.
	const INT ExportIndex[] = {7, 2, 11, 0, 5, 9, 1, 8, 3, 6, 10, 4};
	TArray<UIntProperty*> Props;
	for (INT i = 0; i < static_cast<INT>(ARRAY_COUNT(ExportIndex)); i++)
	{
		UIntProperty* P = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), C);
		P->ArrayDim = 1;
		P->PropertyFlags = CPF_Net;
		P->SetLinker(Linker, ExportIndex[i]);
		// Pushing at the head leaves the child list in reverse order of declaration, starting with
		// export index 4, then 10. Neither that list nor the declaration order is sorted, so the
		// expected order can't come about by chance.
		P->Next = C->Children;
		C->Children = P;
		Props.AddItem(P);
	}
	FArchive Ar;
	// Linking collects the CPF_Net properties into NetFields and puts them in order; the flag and
	// the linker index must therefore be set before this call.
	C->Link(Ar, 1);
	ASSERT_EQ(C->NetFields.Num(), static_cast<INT>(ARRAY_COUNT(ExportIndex)));
	for (INT i = 0; i < C->NetFields.Num(); i++)
		EXPECT_EQ(C->NetFields(i)->GetLinkerIndex(), i);
	// Undoes the made-up links, since the indices name no exports that were ever put into this
	// linker.
	for (UIntProperty* P : Props)
		P->SetLinker(nullptr, INDEX_NONE);
}

TEST(FieldSort, CompareKeys)
{
	EnsureObjects();
	ULinkerLoad* Linker = ConstructObject<ULinkerLoad>(ULinkerLoad::StaticClass());
	UClass* Owner = ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("WireFuncPkg")),
	                                        FName(TEXT("WireFuncClass")));
	UFunction* A = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
	UFunction* B = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
	A->SetLinker(Linker, 3);
	B->SetLinker(Linker, 8);
	// The casts choose the overload. As UField pointers the two compare by linker index, here 3
	// against 8; as UFunction pointers they compare by CycleCount further down.
	EXPECT_LT(Compare(static_cast<UField*>(A), static_cast<UField*>(B)), 0);
	EXPECT_GT(Compare(static_cast<UField*>(B), static_cast<UField*>(A)), 0);
	// Without a loader on either side the two are equal.
	B->SetLinker(nullptr, 1);
	// B now has index 1 and A still has 3, so comparing the bare indices would give a nonzero
	// result. Both argument orders are tried because either side may be the one without a linker.
	EXPECT_EQ(Compare(static_cast<UField*>(A), static_cast<UField*>(B)), 0);
	EXPECT_EQ(Compare(static_cast<UField*>(B), static_cast<UField*>(A)), 0);
	A->SetLinker(nullptr, INDEX_NONE);
	B->SetLinker(nullptr, INDEX_NONE);

	// Functions: most time first, as unsigned 64-bit counts.
	struct FCase
	{
		QWORD A, B;
		INT Sign;
	};
	// Sign -1 means that A sorts first, which is the case for the larger count. The last two rows
	// rule out signed or subtracting comparisons: 0x8000000000000000 is negative as a signed
	// value, and B - A for 1 and 0xFFFFFFFFFFFFFFFF is -2 when read as signed, although A must
	// come last.
	const FCase Cases[] = {
	    {10, 5, -1}, {5, 10, 1}, {7, 7, 0}, {0x8000000000000000ull, 1, -1}, {1, 0xFFFFFFFFFFFFFFFFull, 1},
	};
	for (const FCase& C : Cases)
	{
		A->CycleCount = C.A;
		B->CycleCount = C.B;
		const INT R = Compare(A, B);
		// Reduces the result to -1, 0 or 1, because just the sign of Compare matters: a result of
		// -5 becomes 0 - 1 = -1.
		EXPECT_EQ((R > 0) - (R < 0), C.Sign) << C.A << " " << C.B;
	}
	UFunction* Funcs[] = {A, B, ConstructObject<UFunction>(UFunction::StaticClass(), Owner)};
	A->CycleCount = 5;
	B->CycleCount = 0x9000000000000000ull;
	Funcs[2]->CycleCount = 40;
	// The counts are 5, 0x9000000000000000 and 40, so the order becomes B, the unnamed function,
	// A. Checking both ends settles the middle one.
	Sort(Funcs, 3);
	EXPECT_EQ(Funcs[0], B);
	EXPECT_EQ(Funcs[2], A);
}

/*-----------------------------------------------------------------------------
    Class dependencies.
-----------------------------------------------------------------------------*/

TEST(Dependency, ChecksumOfTheScriptText)
{
	EnsureObjects();
	UClass* C = ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("WireDepPkg")),
	                                    FName(TEXT("WireDepClass")));
	// No class, or no source buffer: 0.
	EXPECT_EQ(FDependency(nullptr, 0).ScriptTextCRC, 0u);
	C->ScriptText = nullptr;
	FDependency NoText(C, 1);
	EXPECT_EQ(NoText.Class, C);
	EXPECT_EQ(NoText.Deep, 1u);
	EXPECT_EQ(NoText.ScriptTextCRC, 0u);
	// The class still has no source, so a fresh checksum is 0 and matches the stored 0.
	EXPECT_TRUE(NoText.IsUpToDate());

	UTextBuffer* Text = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass(), C);
	C->ScriptText = Text;
	// An empty buffer checks as the empty text.
	EXPECT_EQ(FDependency(C, 0).ScriptTextCRC, appStrCrc(TEXT("")));
	// The empty text and a missing buffer share the checksum 0. That is why NoText, taken before
	// the buffer existed, still counts as up to date on the next line.
	EXPECT_EQ(appStrCrc(TEXT("")), 0u);
	EXPECT_TRUE(NoText.IsUpToDate());

	Text->Text = TEXT("class WireDepClass extends Object;");
	// The checksum is taken once, at construction. IsUpToDate compares it with the class's present
	// text, so it turns false after an edit and true again once the same text is put back.
	FDependency Dep(C, 0);
	EXPECT_EQ(Dep.ScriptTextCRC, appStrCrc(TEXT("class WireDepClass extends Object;")));
	EXPECT_NE(Dep.ScriptTextCRC, 0u);
	EXPECT_TRUE(Dep.IsUpToDate());
	Text->Text = TEXT("class WireDepClass extends Object; var int X;");
	EXPECT_FALSE(Dep.IsUpToDate());
	Text->Text = TEXT("class WireDepClass extends Object;");
	EXPECT_TRUE(Dep.IsUpToDate());
	// Without a buffer the fresh checksum is 0. This differs from the stored one because that was
	// checked to be nonzero above.
	C->ScriptText = nullptr;
	EXPECT_FALSE(Dep.IsUpToDate());

	// The archive form carries the stored checksum, not a fresh one.
	FBufferArchive Writer;
	// The class has no source text at this moment, so a freshly computed checksum would be written
	// as 0; reading back the nonzero value proves that the stored one travels. The eight bytes are
	// Deep and the checksum, and the class pointer adds none.
	Writer << Dep;
	ASSERT_EQ(Writer.Num(), 4 + 4);
	FBufferReader Reader(Writer.GetBytes());
	FDependency Back;
	Reader << Back;
	EXPECT_EQ(Back.Deep, 0u);
	EXPECT_EQ(Back.ScriptTextCRC, Dep.ScriptTextCRC);
}

TEST(DependencyDeathTest, UpToDateNeedsAClass)
{
	// A default-built dependency has no class, and the check ends the process with code 1. The
	// statement runs in a child process, so the test program itself goes on.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    FDependency Empty;
		    Empty.IsUpToDate();
	    },
	    testing::ExitedWithCode(1), "Class != nullptr");
}

/*-----------------------------------------------------------------------------
    Names and the purge.
-----------------------------------------------------------------------------*/

TEST(PurgeDeathTest, NamePassDeletesUnreachedNamesThatAreNotNative)
{
	// Three names cover the cases: marked, marked but native, and unmarked. Only the first may go.
	// A gtest expectation that fails in the child wouldn't reach the parent, so each check has its
	// own exit code instead, and _exit leaves without running exit handlers or static destructors.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    const FName Plain(TEXT("WirePlainName"));
		    const FName Native(TEXT("WireNativeName"), FNAME_FindOrAddNative);
		    const FName Kept(TEXT("WireKeptName"));
		    Plain.SetFlags(RF_Unreached);
		    Native.SetFlags(RF_Unreached);
		    const INT PlainIndex = Plain.GetIndex();
		    const INT Objects = UObject::GetObjectTableSize();
		    UObject::PurgeGarbage();
		    if (FName(TEXT("WirePlainName"), FNAME_FindOnly) != NAME_None || FName::GetEntry(PlainIndex))
			    _exit(2);
		    if (FName(TEXT("WireNativeName"), FNAME_FindOnly) != Native || !(Native.GetFlags() & RF_Unreached))
			    _exit(3);
		    if (FName(TEXT("WireKeptName"), FNAME_FindOnly) != Kept)
			    _exit(4);
		    // Nothing was marked among the objects: all stay.
		    if (UObject::GetObjectTableSize() != Objects || !UObject::GetTransientPackage()->IsValid())
			    _exit(5);
		    // The freed index is the next one given out.
		    if (FName(TEXT("WireFreshName")).GetIndex() != PlainIndex)
			    _exit(6);
		    _exit(0);
	    },
	    testing::ExitedWithCode(0), "");
}

// Names of objects, packages and native classes alike go at exit...
const TCHAR* const GExitGone[] = {TEXT("WireExitObject"), TEXT("WireExitPkg"),  TEXT("WireHeldOnlyNatively"),
                                  TEXT("WireThing"),      TEXT("CoreWireTest"), TEXT("Commandlet")};
// ... while native and hard-coded names stay.
const TCHAR* const GExitStay[] = {TEXT("WireNativeExitName"),
                                  TEXT("ZarnakI"),
                                  TEXT("ZarnakShare"),
                                  TEXT("Transient"),
                                  TEXT("Core"),
                                  TEXT("Tick"),
                                  TEXT("System")};

// Exit code 10 + i tells which entry of GExitGone survived, so 12 stands for WireHeldOnlyNatively;
// the codes 3 to 5 stay clear of that range. Held shows that an FName in a C++ variable doesn't
// keep its entry alive: its index can still be read after StaticExit, but the entry behind it is
// gone. FNAME_FindOnly matters here, because a lookup that adds names would bring back what it
// looks for.
TEST(PurgeDeathTest, ExitPurgeDeletesEveryNameThatIsNotNative)
{
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("WireExitPkg"));
		    ConstructObject<UWireThing>(UWireThing::StaticClass(), Pkg, FName(TEXT("WireExitObject")));
		    const FName Held(TEXT("WireHeldOnlyNatively"));
		    const FName Native(TEXT("WireNativeExitName"), FNAME_FindOrAddNative);
		    UObject::StaticExit();
		    for (INT i = 0; i < static_cast<INT>(ARRAY_COUNT(GExitGone)); i++)
			    if (FName(GExitGone[i], FNAME_FindOnly) != NAME_None)
				    _exit(10 + i);
		    if (FName::GetEntry(Held.GetIndex()))
			    _exit(3);
		    for (const TCHAR* Text : GExitStay)
			    if (FName(Text, FNAME_FindOnly) == NAME_None)
				    _exit(4);
		    if (FName(TEXT("Tick"), FNAME_FindOnly) != NAME_Tick || FName(Native) != Native)
			    _exit(5);
		    _exit(0);
	    },
	    testing::ExitedWithCode(0), "");
}

TEST(HardcodedNames, TransientNamesFollowTheClassAndRemapNamesAreNative)
{
	EnsureObjects();
	EXPECT_EQ(UObject::GetTransientPackage()->GetFName(), FName(NAME_Package));
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("WireTransientPkg"));
	// NAME_Transient is not taken as the object's name; the object is named after its class
	// instead.
	UWireThing* A = ConstructObject<UWireThing>(UWireThing::StaticClass(), Pkg, FName(NAME_Transient));
	EXPECT_EQ(Narrow(A->GetName()), "WireThing");
	// The lower-case spelling finds the hard-coded entry, so name lookup ignores case.
	EXPECT_EQ(FName(TEXT("transient"), FNAME_FindOnly), FName(NAME_Transient));
	for (const TCHAR* Text : {TEXT("ZarnakI"), TEXT("ZarnakShare")})
	{
		// Looked up without adding, so the name must have been registered during startup.
		const FName N(Text, FNAME_FindOnly);
		ASSERT_NE(N, NAME_None);
		EXPECT_TRUE(N.GetFlags() & RF_Native);
	}
}

/*-----------------------------------------------------------------------------
    The command line.
-----------------------------------------------------------------------------*/

TEST(ObjectCommandLineDeathTest, StartupReadsItsSwitchesFromTheCoreCommandLine)
{
	// GCmdLine has to be filled before EnsureObjects, whose startup reads the switches. Both - and
	// / introduce a switch, and the second child shows that the bare word nogc does not count.
	// Each child changes its own copy of the globals, so no other test sees them.
	EXPECT_EXIT(
	    {
		    appStrcpy(GCmdLine, TEXT("Map.krv -nogc /Conflicts"));
		    EnsureObjects();
		    _exit(GNoGC && GCheckConflicts ? 0 : 2);
	    },
	    testing::ExitedWithCode(0), "");
	EXPECT_EXIT(
	    {
		    appStrcpy(GCmdLine, TEXT("Map.krv nogc"));
		    EnsureObjects();
		    _exit(!GNoGC && !GCheckConflicts ? 0 : 2);
	    },
	    testing::ExitedWithCode(0), "");
}

TEST(ObjectCommandLine, NoBindQuietsCheckedLookups)
{
	EnsureObjects();
	UPackage* Core = FindObject<UPackage>(nullptr, TEXT("Core"));
	// Has to come before the command line is changed: a failed ASSERT returns from the test and
	// would skip the restore at the end. The lookup below uses EXPECT for the same reason.
	ASSERT_NE(Core, nullptr);
	TCHAR Saved[CMDLINE_CHARS];
	appStrcpy(Saved, GCmdLine);
	appStrcpy(GCmdLine, TEXT("-nobind"));
	// The final 1 asks for a checked lookup. Under -nobind a missing export comes back as null.
	EXPECT_EQ(Core->GetDllExport(TEXT("autoclassUNoSuchWireThing"), 1), nullptr);
	appStrcpy(GCmdLine, Saved);
}

/*-----------------------------------------------------------------------------
    Object-keyed maps.
-----------------------------------------------------------------------------*/

TEST(ObjectMap, KeysHashByTheObjectIndex)
{
	EnsureObjects();
	EXPECT_EQ(GetTypeHash(static_cast<const UObject*>(nullptr)), 0u);
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("WireMapPkg"));
	TMap<UObject*, INT> Map;
	TArray<UObject*> Objects;
	for (INT i = 0; i < 40; i++)
	{
		UObject* Obj = ConstructObject<UWireThing>(UWireThing::StaticClass(), Pkg);
		EXPECT_EQ(GetTypeHash(Obj), static_cast<DWORD>(Obj->GetIndex()));
		Objects.AddItem(Obj);
		Map.Set(Obj, i);
	}
	// Null is an ordinary key with hash 0, so the map holds 40 + 1 = 41 entries. The value -1
	// can't be mistaken for one of the loop's values 0 to 39.
	Map.Set(nullptr, -1);
	EXPECT_EQ(Map.Num(), 41);
	for (INT i = 0; i < Objects.Num(); i++)
	{
		const INT* Found = Map.Find(Objects(i));
		ASSERT_NE(Found, nullptr);
		EXPECT_EQ(*Found, i);
	}
	ASSERT_NE(Map.Find(nullptr), nullptr);
	EXPECT_EQ(*Map.Find(nullptr), -1);
	// The package is a live object but was not added, so it must not be found by way of another
	// key.
	EXPECT_EQ(Map.Find(Pkg), nullptr);

	// Pointers to derived classes hash the same way.
	TMap<UClass*, UClass*> Supers;
	Supers.Set(UClass::StaticClass(), UState::StaticClass());
	Supers.Set(UState::StaticClass(), UStruct::StaticClass());
	EXPECT_EQ(Supers.FindRef(UClass::StaticClass()), UState::StaticClass());
	EXPECT_EQ(Supers.FindRef(UState::StaticClass()), UStruct::StaticClass());
	// FindRef gives a null value for a key that isn't in the map, where Find gives a null pointer
	// to the value.
	EXPECT_EQ(Supers.FindRef(UStruct::StaticClass()), nullptr);
}
