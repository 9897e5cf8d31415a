/*
 * Exercises the life of an object from class registration through construction, naming, lookup,
 * renaming and destruction to shutdown. Small test classes supply the cases: a base and a subclass
 * for casts, a name ending in a digit, two overrides that skip their base, and one that counts its
 * Destroy calls. The ordinary tests share one process, so each calls EnsureObjects first and those
 * that use named packages pick their own names. Fatal paths and whole start-up and shutdown runs
 * happen in child processes, which report through their exit code and error text.
 */
#include "ObjectTestSupport.h"
#include "ZrArchive.h"
#include "ZrError.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"
#include "ZrSystem.h"
#include "ZrLinker.h"
#include "ZrSubsystem.h"
#include "ZrExport.h"
#include "ZrFactory.h"
#include "ZrCommandlet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using ZrObjTest::EnsureObjects;
using ZrObjTest::Narrow;

namespace
{
// Test classes: a plain object class, a subclass, and classes whose
// lifecycle overrides forget their base.
class UTestThing : public UObject
{
	DECLARE_CLASS(UTestThing, UObject, 0, CoreTest)
public:
	// The constructor does not set it, so what a new object holds here comes from the class
	// defaults.
	INT Value;
	UTestThing() {}
};

// Stands one level below UTestThing, so that casts, lookups and registration can be tried in both
// directions of the hierarchy.
class UTestSubThing : public UTestThing
{
	DECLARE_CLASS(UTestSubThing, UTestThing, 0, CoreTest)
public:
	UTestSubThing() {}
};

// The name ends in a digit on purpose, for the test of generated names.
class UTestFoo2 : public UObject
{
	DECLARE_CLASS(UTestFoo2, UObject, 0, CoreTest)
public:
	UTestFoo2() {}
};

class UTestBadDestroy : public UObject
{
	DECLARE_CLASS(UTestBadDestroy, UObject, 0, CoreTest)
public:
	UTestBadDestroy() {}
	// Does not call the base, so the base never marks the object as destroyed. ConditionalDestroy
	// finds that out after the call and stops the program.
	void Destroy() override {}
};

class UTestBadPostLoad : public UObject
{
	DECLARE_CLASS(UTestBadPostLoad, UObject, 0, CoreTest)
public:
	UTestBadPostLoad() {}
	// The same omission for PostLoad, found by ConditionalPostLoad.
	void PostLoad() override {}
};

class UTestCounted : public UObject
{
	DECLARE_CLASS(UTestCounted, UObject, 0, CoreTest)
public:
	// Shared by all objects of the class, so a test sets it to zero right before the calls it
	// wants counted.
	static INT Destroys;
	UTestCounted() {}
	void Destroy() override
	{
		Destroys++;
		UObject::Destroy();
	}
};
INT UTestCounted::Destroys = 0;

// A null outer makes a top-level package. Objects of different tests can then carry the same name
// without replacing one another.
UPackage* TestPackage(const TCHAR* Name)
{
	return UObject::CreatePackage(nullptr, Name);
}
} // namespace

IMPLEMENT_CLASS(UTestThing)
IMPLEMENT_CLASS(UTestSubThing)
IMPLEMENT_CLASS(UTestFoo2)
IMPLEMENT_CLASS(UTestBadDestroy)
IMPLEMENT_CLASS(UTestBadPostLoad)
IMPLEMENT_CLASS(UTestCounted)

TEST(ObjectStartup, CoreClassesAreRegisteredWithFlagsAndSizes)
{
	EnsureObjects();
	UPackage* Core = FindObject<UPackage>(nullptr, TEXT("Core"));
	ASSERT_NE(Core, nullptr);
	// One row per class. The Flags column leaves out CLASS_Native, which is added in the
	// comparison because all rows need it. Within is the class an object's outer must have;
	// UObject there means no restriction.
	const struct
	{
		UClass* Class;
		const char* Name;
		INT Size;
		DWORD Flags;
		UClass* Super;
		UClass* Within;
	} Cases[] = {
	    {UObject::StaticClass(), "Object", sizeof(UObject), CLASS_Abstract, nullptr, UObject::StaticClass()},
	    {UField::StaticClass(), "Field", sizeof(UField), CLASS_Abstract, UObject::StaticClass(),
	     UObject::StaticClass()},
	    {UStruct::StaticClass(), "Struct", sizeof(UStruct), 0, UField::StaticClass(), UObject::StaticClass()},
	    {UState::StaticClass(), "State", sizeof(UState), CLASS_IsAUState, UStruct::StaticClass(),
	     UObject::StaticClass()},
	    {UClass::StaticClass(), "Class", sizeof(UClass), CLASS_IsAUState, UState::StaticClass(),
	     UPackage::StaticClass()},
	    {UFunction::StaticClass(), "Function", sizeof(UFunction), CLASS_IsAUFunction, UStruct::StaticClass(),
	     UState::StaticClass()},
	    {UConst::StaticClass(), "Const", sizeof(UConst), 0, UField::StaticClass(), UStruct::StaticClass()},
	    {UEnum::StaticClass(), "Enum", sizeof(UEnum), 0, UField::StaticClass(), UStruct::StaticClass()},
	    {UProperty::StaticClass(), "Property", sizeof(UProperty), CLASS_Abstract | CLASS_IsAUProperty,
	     UField::StaticClass(), UField::StaticClass()},
	    {UBoolProperty::StaticClass(), "BoolProperty", sizeof(UBoolProperty),
	     CLASS_IsAUProperty | CLASS_IsAUBoolProperty, UProperty::StaticClass(), UField::StaticClass()},
	    {UClassProperty::StaticClass(), "ClassProperty", sizeof(UClassProperty),
	     CLASS_IsAUProperty | CLASS_IsAUObjectProperty, UObjectProperty::StaticClass(), UField::StaticClass()},
	    {UPackage::StaticClass(), "Package", sizeof(UPackage), 0, UObject::StaticClass(), UObject::StaticClass()},
	    {ULinkerLoad::StaticClass(), "LinkerLoad", sizeof(ULinkerLoad), CLASS_Transient, ULinker::StaticClass(),
	     UObject::StaticClass()},
	    {USubsystem::StaticClass(), "Subsystem", sizeof(USubsystem), CLASS_Abstract | CLASS_Transient,
	     UObject::StaticClass(), UObject::StaticClass()},
	    {USystem::StaticClass(), "System", sizeof(USystem), CLASS_Config | CLASS_Transient,
	     USubsystem::StaticClass(), UObject::StaticClass()},
	    {UCommandlet::StaticClass(), "Commandlet", sizeof(UCommandlet),
	     CLASS_Abstract | CLASS_Transient | CLASS_Localized, UObject::StaticClass(), UObject::StaticClass()},
	    {UTextBufferFactory::StaticClass(), "TextBufferFactory", sizeof(UTextBufferFactory), 0,
	     UFactory::StaticClass(), UObject::StaticClass()},
	    {UPackageMap::StaticClass(), "PackageMap", sizeof(UPackageMap), CLASS_Transient, UObject::StaticClass(),
	     UObject::StaticClass()},
	};
	for (const auto& C : Cases)
	{
		// Names the row in a failure message, since the checks below are the same lines for all
		// classes.
		SCOPED_TRACE(C.Name);
		ASSERT_NE(C.Class, nullptr);
		EXPECT_EQ(Narrow(C.Class->GetName()), C.Name);
		// The registered size must equal the C++ size, and the defaults must be just as long,
		// because new objects are filled from them.
		EXPECT_EQ(C.Class->GetPropertiesSize(), C.Size);
		EXPECT_EQ(C.Class->ClassFlags, C.Flags | CLASS_Native);
		EXPECT_EQ(C.Class->GetSuperClass(), C.Super);
		EXPECT_EQ(C.Class->ClassWithin, C.Within);
		EXPECT_EQ(C.Class->GetClass(), UClass::StaticClass());
		EXPECT_EQ(C.Class->GetOuter(), Core);
		EXPECT_NE(C.Class->GetIndex(), INDEX_NONE);
		// Comparing the masked flags with the mask itself requires all four bits to be set; other
		// flags may be set or not.
		EXPECT_EQ(C.Class->GetFlags() & 0x04084004u, 0x04084004u);
		EXPECT_EQ(C.Class->Defaults.Num(), C.Size);
		// System is the config name even of classes without CLASS_Config, such as Object.
		EXPECT_EQ(C.Class->ClassConfigName, NAME_System);
		EXPECT_EQ(C.Class->FriendlyName, C.Class->GetFName());
	}
	// The exporter lives in Editor.
	EXPECT_EQ(Narrow(UObjectExporterT3D::StaticClass()->GetOuter()->GetName()), "Editor");
	EXPECT_EQ(Narrow(UObjectExporterT3D::StaticClass()->GetPathName()), "Editor.ObjectExporterT3D");
	EXPECT_EQ(Narrow(UClass::StaticClass()->GetFullName()), "Class Core.Class");
	// The C++ name has the prefix letter that the registered name lacks.
	EXPECT_EQ(Narrow(UClass::StaticClass()->GetNameCPP()), "UClass");
}

// Its name is Package, which is why messages further down show transient objects with paths such
// as Package.TestThing.
TEST(ObjectStartup, TransientPackageIsRootedAndNamedAfterItsClass)
{
	EnsureObjects();
	UPackage* Transient = UObject::GetTransientPackage();
	ASSERT_NE(Transient, nullptr);
	EXPECT_TRUE(UObject::IsRooted(Transient));
	EXPECT_EQ(Narrow(Transient->GetName()), "Package");
	EXPECT_EQ(Transient->GetOuter(), nullptr);
	EXPECT_TRUE(Transient->IsValid());
}

TEST(ObjectStartup, ClassCreatedAfterStartupRegistersAtOnceSuperFirst)
{
	EnsureObjects();
	// The subclass's first use creates and registers its super first.
	UClass* Sub = UTestSubThing::StaticClass();
	// Asked for after the subclass on purpose. The other way round the base would already exist,
	// and the test would not show that the subclass brings it in.
	UClass* Base = UTestThing::StaticClass();
	EXPECT_EQ(Sub->GetSuperClass(), Base);
	EXPECT_NE(Base->GetIndex(), INDEX_NONE);
	EXPECT_NE(Sub->GetIndex(), INDEX_NONE);
	// The package comes from the last argument of DECLARE_CLASS, and the leading U of the C++ name
	// is dropped.
	EXPECT_EQ(Narrow(Sub->GetPathName()), "CoreTest.TestSubThing");
	EXPECT_EQ(Sub->GetPropertiesSize(), INT(sizeof(UTestSubThing)));
}

TEST(Object, UniqueNamesCountPerClassAndDropTrailingDigits)
{
	EnsureObjects();
	UPackage* Pkg = TestPackage(TEXT("UniqueNames"));
	UTestThing* A = ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg);
	UTestThing* B = ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg);
	EXPECT_EQ(Narrow(A->GetName()), "TestThing0");
	EXPECT_EQ(Narrow(B->GetName()), "TestThing1");
	// The digit at the end of TestFoo2 is dropped before the number is added, so the first name is
	// TestFoo0 and not TestFoo20.
	UTestFoo2* F0 = ConstructObject<UTestFoo2>(UTestFoo2::StaticClass(), Pkg);
	UTestFoo2* F1 = ConstructObject<UTestFoo2>(UTestFoo2::StaticClass(), Pkg);
	EXPECT_EQ(Narrow(F0->GetName()), "TestFoo0");
	EXPECT_EQ(Narrow(F1->GetName()), "TestFoo1");
	// A taken candidate is skipped.
	ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg, FName(TEXT("TestThing2")));
	// The next number would be 2, but the object made just above holds that name, so the search
	// goes on to 3.
	UTestThing* D = ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg);
	EXPECT_EQ(Narrow(D->GetName()), "TestThing3");
}

TEST(Object, TransientObjectsAreNamedAfterTheirClass)
{
	EnsureObjects();
	UTestThing* A = ConstructObject<UTestThing>(UTestThing::StaticClass());
	UTestThing* B = ConstructObject<UTestThing>(UTestThing::StaticClass());
	// Same class, name and outer, yet two objects: unnamed transient objects do not replace each
	// other the way objects with a given name do.
	EXPECT_NE(A, B);
	EXPECT_EQ(A->GetOuter(), UObject::GetTransientPackage());
	EXPECT_EQ(Narrow(A->GetName()), "TestThing");
	EXPECT_EQ(Narrow(B->GetName()), "TestThing");
	// The switch is global, so it goes back to 0 right after the one construction that needs it.
	// Left on, it would change the names that other tests compare.
	GTransientNaming = 1;
	UTestThing* C = ConstructObject<UTestThing>(UTestThing::StaticClass());
	GTransientNaming = 0;
	EXPECT_NE(Narrow(C->GetName()), "TestThing");
}

TEST(Object, ReplacementKeepsTheSlotAndMemory)
{
	EnsureObjects();
	UPackage* Pkg = TestPackage(TEXT("Replace"));
	// RF_Native is given here and not in the second call, so finding it on the new object shows
	// that the flag was carried over.
	UTestThing* A = ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg, FName(TEXT("Same")), RF_Native);
	// A mark in the old contents. If the memory were reused without being set up again, 7 would
	// still be there.
	A->Value = 7;
	const INT Index = A->GetIndex();
	UTestThing* B = ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg, FName(TEXT("Same")));
	// The second object is built in the memory of the first. The old pointer stays usable as an
	// address but now leads to the new object.
	EXPECT_EQ(A, B);
	EXPECT_EQ(B->GetIndex(), Index);
	EXPECT_EQ(UObject::GetIndexedObject(Index), B);
	EXPECT_TRUE(B->GetFlags() & RF_Native);
	EXPECT_EQ(B->Value, 0); // fresh from the class defaults
	EXPECT_EQ(FindObject<UTestThing>(Pkg, TEXT("Same")), B);
}

TEST(Object, DottedNameLookup)
{
	EnsureObjects();
	UPackage* Outer = TestPackage(TEXT("LookPkg"));
	// With a null outer the dots are resolved from the top, so Group is made inside the LookPkg
	// package that already exists.
	UPackage* Group = UObject::CreatePackage(nullptr, TEXT("LookPkg.Group"));
	EXPECT_EQ(Group->GetOuter(), Outer);
	UTestThing* T = ConstructObject<UTestThing>(UTestThing::StaticClass(), Group, FName(TEXT("Deep")));
	EXPECT_EQ(Narrow(T->GetPathName()), "LookPkg.Group.Deep");
	// The argument is where the path stops, and that object is left out. Stopping at the object
	// itself leaves nothing to print, which gives None.
	EXPECT_EQ(Narrow(T->GetPathName(Outer)), "Group.Deep");
	EXPECT_EQ(Narrow(T->GetPathName(T)), "None");
	EXPECT_EQ(Narrow(GetFullNameSafe(nullptr)), "None");

	EXPECT_EQ(FindObject<UTestThing>(nullptr, TEXT("LookPkg.Group.Deep")), T);
	// With ANY_PACKAGE the path may leave out levels: Deep lies in LookPkg.Group, not directly in
	// LookPkg, and is still found.
	EXPECT_EQ(FindObject<UTestThing>(ANY_PACKAGE, TEXT("LookPkg.Deep")), T);
	EXPECT_EQ(FindObject<UTestThing>(ANY_PACKAGE, TEXT("Deep")), T);
	// A null outer means top level only, and a given outer means its direct children only. Neither
	// search goes down into groups, so both this lookup and the next one miss.
	EXPECT_EQ(FindObject<UTestThing>(nullptr, TEXT("Deep")), nullptr);
	EXPECT_EQ(FindObject<UTestThing>(Outer, TEXT("Deep")), nullptr);
	EXPECT_EQ(FindObject<UClass>(ANY_PACKAGE, TEXT("Core.Class")), UClass::StaticClass());
	EXPECT_EQ(FindObject<UClass>(nullptr, TEXT("Class")), nullptr);
	// The name and outer match but the class does not: Deep is a UTestThing, which is not a
	// UTestSubThing.
	EXPECT_EQ(FindObject<UTestSubThing>(Group, TEXT("Deep")), nullptr);
	// The last argument asks for the exact class. Deep is a kind of UObject but its class is
	// UTestThing, so it does not match.
	EXPECT_EQ(UObject::StaticFindObject(UObject::StaticClass(), Group, TEXT("Deep"), 1), nullptr);
	EXPECT_EQ(FindObject<UTestThing>(nullptr, TEXT("NoSuchPkg.Deep")), nullptr);
	EXPECT_EQ(FindObject<UTestThing>(nullptr, TEXT("ini:Section.Key")), nullptr);

	// A text that has never been a name adds none.
	const INT Names = FName::GetMaxNames();
	// Lookups must not fill the name table with texts that were merely asked about; the count
	// before and after shows it.
	EXPECT_EQ(FindObject<UObject>(ANY_PACKAGE, TEXT("NeverANameQqq")), nullptr);
	EXPECT_EQ(FName::GetMaxNames(), Names);
	EXPECT_EQ(UObject::GetIndexedObject(-1), nullptr);
	// Valid indices run from 0 to the table size less one, so the size itself is already out of
	// range and gives null instead of a fault.
	EXPECT_EQ(UObject::GetIndexedObject(UObject::GetObjectTableSize()), nullptr);
}

TEST(Object, CastAndIsA)
{
	EnsureObjects();
	UTestSubThing* Sub = ConstructObject<UTestSubThing>(UTestSubThing::StaticClass());
	UTestThing* Base = ConstructObject<UTestThing>(UTestThing::StaticClass());
	EXPECT_EQ(Cast<UTestThing>(Sub), Sub);
	EXPECT_EQ(Cast<UTestSubThing>(Sub), Sub);
	// A failed cast gives null, as does a cast of null, so a caller that must tell the two apart
	// has to check the pointer first.
	EXPECT_EQ(Cast<UTestSubThing>(Base), nullptr);
	EXPECT_EQ(Cast<UClass>(Base), nullptr);
	EXPECT_EQ(Cast<UTestThing>(nullptr), nullptr);
	EXPECT_EQ(ConstCast<UTestThing>(static_cast<const UObject*>(Sub)), Sub);
	EXPECT_TRUE(Sub->IsA(UObject::StaticClass()));
	EXPECT_TRUE(Sub->IsA(UTestThing::StaticClass()));
	EXPECT_FALSE(Base->IsA(UTestSubThing::StaticClass()));
	// By name: the class and its supers, never a class below it; a text
	// that is no name yet is no class and becomes no name.
	EXPECT_TRUE(Sub->IsAByName(TEXT("TestSubThing")));
	EXPECT_TRUE(Sub->IsAByName(TEXT("TestThing")));
	EXPECT_TRUE(Sub->IsAByName(FName(TEXT("Object"))));
	EXPECT_FALSE(Base->IsAByName(TEXT("TestSubThing")));
	EXPECT_FALSE(Base->IsAByName(NAME_None));
	const INT Names = FName::GetMaxNames();
	EXPECT_FALSE(Sub->IsAByName(TEXT("NeverAClassNameQqq")));
	EXPECT_EQ(FName::GetMaxNames(), Names);
	// The class object of UClass is itself an object of type UClass, and UClass derives from
	// UState, so the cast succeeds.
	EXPECT_EQ(Cast<UState>(UClass::StaticClass()), UClass::StaticClass());
	EXPECT_EQ(CastChecked<UTestThing>(Sub), Sub);
	EXPECT_TRUE(Sub->IsIn(UObject::GetTransientPackage()));
	// Being in null holds for any object here, as the chain of outers ends in null.
	EXPECT_TRUE(Sub->IsIn(nullptr));
	EXPECT_FALSE(UObject::GetTransientPackage()->IsIn(Sub));
	// FlagCast decides by a class flag instead of the chain of supers. Class objects carry
	// CLASS_IsAUState but not CLASS_IsAUFunction, as the table in the first test shows.
	EXPECT_EQ((FlagCast<UFunction, CLASS_IsAUFunction>(UClass::StaticClass())), nullptr);
	EXPECT_EQ((FlagCast<UState, CLASS_IsAUState>(UClass::StaticClass())), UClass::StaticClass());
	EXPECT_EQ((FlagCast<UState, CLASS_IsAUState>(nullptr)), nullptr);
}

TEST(Object, RootSet)
{
	EnsureObjects();
	UTestThing* T = ConstructObject<UTestThing>(UTestThing::StaticClass());
	T->AddToRoot();
	// Added twice and removed once, and the object is no longer rooted: the root set does not
	// count. Two owners rooting the same object would undo each other.
	T->AddToRoot();
	EXPECT_TRUE(UObject::IsRooted(T));
	T->RemoveFromRoot();
	EXPECT_FALSE(UObject::IsRooted(T));
}

TEST(Object, RenameRefusesATakenName)
{
	EnsureObjects();
	UPackage* Pkg = TestPackage(TEXT("RenamePkg"));
	UTestThing* A = ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg, FName(TEXT("First")));
	UTestThing* B = ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg, FName(TEXT("Second")));
	// A clash is refused without an error. The caller has to look at the name afterwards to know
	// whether the rename took place.
	B->Rename(TEXT("First"));
	EXPECT_EQ(Narrow(B->GetName()), "Second");
	EXPECT_EQ(FindObject<UTestThing>(Pkg, TEXT("First")), A);
	B->Rename(TEXT("Third"));
	EXPECT_EQ(FindObject<UTestThing>(Pkg, TEXT("Third")), B);
	// The old name must stop working too, or a lookup would still lead to the renamed object.
	EXPECT_EQ(FindObject<UTestThing>(Pkg, TEXT("Second")), nullptr);
	// Without a name: a fresh unique one in the new outer.
	UPackage* Other = TestPackage(TEXT("RenameOther"));
	B->Rename(nullptr, Other);
	EXPECT_EQ(B->GetOuter(), Other);
	// The generated name is not fixed, so the object is asked for it instead of comparing with a
	// literal.
	EXPECT_EQ(FindObject<UTestThing>(Other, B->GetName()), B);
}

TEST(Object, DestroyRoutesOnce)
{
	EnsureObjects();
	UTestCounted* T = ConstructObject<UTestCounted>(UTestCounted::StaticClass());
	// Fetched before anything is freed. Creating the class later could take the freed slot for the
	// class object, and the index check at the end would fail.
	UClass* ThingClass = UTestThing::StaticClass();
	UTestCounted::Destroys = 0;
	EXPECT_TRUE(T->ConditionalDestroy());
	// The first call returns true and does the work; the second finds the object already destroyed
	// and returns false, so Destroy runs once.
	EXPECT_FALSE(T->ConditionalDestroy());
	EXPECT_EQ(UTestCounted::Destroys, 1);
	// Read before the delete, since T can't be used after it.
	const INT Index = T->GetIndex();
	delete T;
	EXPECT_EQ(UObject::GetIndexedObject(Index), nullptr);
	// The freed slot is the next one used.
	UTestThing* N = ConstructObject<UTestThing>(ThingClass);
	EXPECT_EQ(N->GetIndex(), Index);
}

TEST(Object, StateFrameWithoutFlagIsFreedBySerialize)
{
	EnsureObjects();
	UTestThing* T = ConstructObject<UTestThing>(UTestThing::StaticClass());
	T->InitExecution();
	ASSERT_NE(T->GetStateFrame(), nullptr);
	EXPECT_EQ(T->GetStateFrame()->Node, UTestThing::StaticClass());
	// The frame is still allocated but the flag now says there is none. Serialize goes by the flag
	// and frees the frame, so the two agree again.
	T->ClearFlags(RF_HasStateFrame);
	FArchive Ar;
	T->Serialize(Ar);
	EXPECT_EQ(T->GetStateFrame(), nullptr);
	EXPECT_TRUE(T->GetFlags() & RF_SerializeRouted);
}

TEST(Object, AllocationErrorsGoToTheCallersDevice)
{
	EnsureObjects();
	// Each case expects a null result plus its own text on this device. It is replaced by an empty
	// one between cases, so text from an earlier failure can't satisfy a later check.
	FStringOutputDevice Out;
	EXPECT_EQ(UObject::StaticConstructObject(nullptr, UObject::GetTransientPackage(), NAME_None, 0, nullptr, &Out),
	          nullptr);
	EXPECT_NE(Narrow(*Out).find("Empty class for object None"), std::string::npos);
	Out = FStringOutputDevice();
	EXPECT_EQ(UObject::StaticConstructObject(UField::StaticClass(), UObject::GetTransientPackage(), NAME_None, 0,
	                                         nullptr, &Out),
	          nullptr);
	EXPECT_NE(Narrow(*Out).find("Abstract"), std::string::npos);
	Out = FStringOutputDevice();
	// A null outer is for packages; UTestThing is not one.
	EXPECT_EQ(UObject::StaticConstructObject(UTestThing::StaticClass(), nullptr, NAME_None, 0, nullptr, &Out),
	          nullptr);
	EXPECT_NE(Narrow(*Out).find("NotPackaged"), std::string::npos);
	Out = FStringOutputDevice();
	// A function must live in a state.
	EXPECT_EQ(UObject::StaticConstructObject(UFunction::StaticClass(), UObject::GetTransientPackage(), NAME_None, 0,
	                                         nullptr, &Out),
	          nullptr);
	EXPECT_NE(Narrow(*Out).find("NotWithin"), std::string::npos);
}

// EXPECT_EXIT runs its block in a child process and matches the error text there, so the fatal
// exit does not end the test program.
TEST(ObjectDeathTest, LifecycleRoutingFaultsAreFatal)
{
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    ConstructObject<UTestBadDestroy>(UTestBadDestroy::StaticClass())->ConditionalDestroy();
	    },
	    testing::ExitedWithCode(1), "TestBadDestroy Package.TestBadDestroy failed to route Destroy");
	// The flag is set by hand because the object was constructed, not loaded. It tells
	// ConditionalPostLoad that there is a PostLoad to route.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    UTestBadPostLoad* T = ConstructObject<UTestBadPostLoad>(UTestBadPostLoad::StaticClass());
		    T->SetFlags(RF_NeedPostLoad);
		    T->ConditionalPostLoad();
	    },
	    testing::ExitedWithCode(1), "failed to route PostLoad");
}

TEST(ObjectDeathTest, FatalLookupsAndCasts)
{
	// Cast passes null through, while CastChecked treats it as a failure.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    CastChecked<UTestThing>(static_cast<UObject*>(nullptr));
	    },
	    testing::ExitedWithCode(1), "Cast of NULL to TestThing failed");
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    CastChecked<UTestSubThing>(ConstructObject<UTestThing>(UTestThing::StaticClass()));
	    },
	    testing::ExitedWithCode(1), "Cast of TestThing Package.TestThing to TestSubThing failed");
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    FindObjectChecked<UTestThing>(ANY_PACKAGE, TEXT("Nowhere"));
	    },
	    testing::ExitedWithCode(1), "ObjectNotFound");
	// The class passed in must be the template type or derive from it. Here it is the base, so the
	// result could not be used as a UTestSubThing.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    ConstructObject<UTestSubThing>(UTestThing::StaticClass());
	    },
	    testing::ExitedWithCode(1), "Class->IsChildOf");
	// The name is taken by an object of another class. Replacement in place reuses the memory of
	// the old object, which this test allows for the same class but not for a subclass object
	// replaced by its base.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("SubReplace"));
		    ConstructObject<UTestSubThing>(UTestSubThing::StaticClass(), Pkg, FName(TEXT("X")));
		    ConstructObject<UTestThing>(UTestThing::StaticClass(), Pkg, FName(TEXT("X")));
	    },
	    testing::ExitedWithCode(1), "NoReplace");
}

TEST(ObjectDeathTest, FreshStartRegistersPendingClassesAndExitPurgesEverything)
{
	// The child needs a process where start-up has not run. Google Test runs suites named
	// DeathTest before the others, and this suite calls EnsureObjects only inside child blocks; a
	// call outside one would break this test. Exit codes 2 to 5 tell which step failed: pending
	// class, start-up, purge, class object. The ten objects are not rooted, and the counter is
	// reset after they are made, so StaticExit alone has to account for all 10.
	EXPECT_EXIT(
	    {
		    FName::StaticInit();
		    // Made before start-up: waits in the pending chain.
		    UClass* Early = UTestThing::StaticClass();
		    if (Early->GetIndex() != INDEX_NONE)
			    _exit(2);
		    RegisterCoreClasses();
		    UObject::StaticInit();
		    if (Early->GetIndex() == INDEX_NONE || !FindObject<UPackage>(nullptr, TEXT("CoreTest")))
			    _exit(3);
		    UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("Doomed"));
		    for (INT i = 0; i < 10; i++)
			    ConstructObject<UTestCounted>(UTestCounted::StaticClass(), Pkg);
		    UTestCounted::Destroys = 0;
		    UObject::StaticExit();
		    if (UTestCounted::Destroys != 10 || UObject::GetObjectTableSize() != 0 || UObject::GetInitialized())
			    _exit(4);
		    // Native class objects are destroyed, never deleted.
		    if (!(Early->GetFlags() & RF_Destroyed))
			    _exit(5);
		    _exit(0);
	    },
	    testing::ExitedWithCode(0), "");
}

TEST(ObjectDeathTest, ShutdownAfterErrorRunsOnce)
{
	// The second call must do no harm, and the flag must be on all live objects afterwards. Code 2
	// means that one was passed over.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    UObject::StaticShutdownAfterError();
		    UObject::StaticShutdownAfterError();
		    for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			    if (UObject* Obj = UObject::GetIndexedObject(i))
				    if (!(Obj->GetFlags() & RF_ErrorShutdownDone))
					    _exit(2);
		    _exit(0);
	    },
	    testing::ExitedWithCode(0), "");
	// A tick is not allowed while a load is open. The counter is raised directly to imitate one,
	// and needs no reset because it changes in the child only.
	EXPECT_EXIT(
	    {
		    EnsureObjects();
		    UObject::GObjBeginLoadCount = 1;
		    UObject::StaticTick();
	    },
	    testing::ExitedWithCode(1), "GObjBeginLoadCount == 0");
}
