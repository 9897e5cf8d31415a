// Per-class configuration: loading, saving, per-object sections, global
// properties, clearing and resetting, and the refusal of file names that
// would leave the configuration folders.
#include "ConfigTestSupport.h"
#include "ZrSystem.h"

#include <gtest/gtest.h>

using namespace ZrConfigTest;

namespace
{
// A configurable native class whose instances load another object's
// configuration when told of a change.
class UConfigReentry : public UObject
{
	// CLASS_Config is set here so that classes derived from this one can have their own values
	// loaded by the same call that triggers PostEditChange.
	DECLARE_CLASS(UConfigReentry, UObject, CLASS_Config, CoreTest)
public:
	// Shared by every instance and by the class defaults. While it is null, PostEditChange adds
	// nothing to the base behaviour, so a test sets it just before the load it studies and clears
	// it right after.
	static UObject* Target;
	UConfigReentry() {}
	void PostEditChange() override
	{
		// The load happens in the middle of whatever load sent the notification, which is what
		// makes it nested.
		if (Target)
			Target->LoadConfig();
		UObject::PostEditChange();
	}
};
UObject* UConfigReentry::Target = nullptr;

// MakeSettings fills the class, its section name and one pointer per property, and tests read or
// write values through At and those pointers. A test that builds its own classes leaves the
// property pointers null and must not use them.
class ClassConfig : public FConfigTest
{
protected:
	// Class Pkg.Name with one property of every scalar kind, a static
	// array and a dynamic array, all configurable.
	void MakeSettings(DWORD ClassFlags = CLASS_Config, const TCHAR* ConfigName = u"System")
	{
		// New names on each call keep the sections apart, because some tests call this several
		// times in a loop. Each call also overwrites the members below, so objects of an earlier
		// class can no longer be read through them.
		PkgName = Unique("CfgPkg");
		ClassName = Unique("Settings");
		// This is the text between the brackets in the ini, package and class joined by a dot.
		// Tests that build their own class get the same form from GetPathName.
		Section = Narrow(PkgName.c_str()) + "." + Narrow(ClassName.c_str());
		// The configuration name picks the file: System is kept in Korrin.ini, while another plain
		// name such as Lonely is kept in Lonely.ini.
		Class = MakeClass(Package(PkgName), ClassName, UObject::StaticClass(), ClassFlags, ConfigName);
		Byte = Prop<UByteProperty>(Class, u"Level");
		Int = Prop<UIntProperty>(Class, u"Count");
		Bool = Prop<UBoolProperty>(Class, u"bOn");
		Float = Prop<UFloatProperty>(Class, u"Speed");
		Name = Prop<UNameProperty>(Class, u"Tag");
		Str = Prop<UStrProperty>(Class, u"Title");
		// Three elements, stored in the ini under one key per index: Slots[0], Slots[1] and
		// Slots[2].
		Slots = Prop<UIntProperty>(Class, u"Slots", CPF_Config, 3);
		// A dynamic array has no index in its key. The key List is repeated, one line per element.
		List = ArrayProp<UIntProperty>(Class, u"List");
		// Flags of 0 leave out CPF_Config, so this one shows that loading and saving skip ordinary
		// properties.
		Plain = Prop<UIntProperty>(Class, u"Plain", 0);
		// All properties are added before Finish, and objects are made only after it.
		Finish(Class);
	}

	std::u16string PkgName, ClassName;
	std::string Section;
	UClass* Class = nullptr;
	UByteProperty* Byte = nullptr;
	UIntProperty* Int = nullptr;
	UBoolProperty* Bool = nullptr;
	UFloatProperty* Float = nullptr;
	UNameProperty* Name = nullptr;
	UStrProperty* Str = nullptr;
	UIntProperty* Slots = nullptr;
	UArrayProperty* List = nullptr;
	UIntProperty* Plain = nullptr;
};

TEST_F(ClassConfig, LoadsEveryKindFromTheClassSection)
{
	MakeSettings();
	// Only Slots[1] is given, so the elements on both sides of it test a missing key. The comma in
	// Title must stay part of the string and not split it.
	WriteBytes("Korrin.ini", "[" + Section +
	                             "]\nLevel=7\nCount=-12\nbOn=True\nSpeed=2.5\nTag=Fast\nTitle=Big Title, really\n"
	                             "Slots[1]=5\nList=1\nList=2\nPlain=99\n");
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	// A value other than zero shows that the load leaves the element alone, as a reset to zero
	// would be visible.
	At<INT>(Obj, Slots, 0) = 4;
	Obj->LoadConfig();
	EXPECT_EQ(At<BYTE>(Obj, Byte), 7);
	EXPECT_EQ(At<INT>(Obj, Int), -12);
	// A bool is one bit of a DWORD, so it has to be read through its mask and not compared as a
	// whole word.
	EXPECT_NE(At<DWORD>(Obj, Bool) & Bool->BitMask, 0u);
	EXPECT_FLOAT_EQ(At<FLOAT>(Obj, Float), 2.5f);
	EXPECT_EQ(Narrow(*At<FName>(Obj, Name)), "Fast");
	EXPECT_EQ(Narrow(*At<FString>(Obj, Str)), "Big Title, really");
	// A static array element without its key keeps its value.
	EXPECT_EQ(At<INT>(Obj, Slots, 0), 4);
	EXPECT_EQ(At<INT>(Obj, Slots, 1), 5);
	EXPECT_EQ(At<INT>(Obj, Slots, 2), 0);
	// The count is asserted, not just expected, because the next two lines index the array.
	ASSERT_EQ(IntArray(Obj, List).Num(), 2);
	EXPECT_EQ(IntArray(Obj, List)(0), 1);
	EXPECT_EQ(IntArray(Obj, List)(1), 2);
	// Not a configuration property.
	EXPECT_EQ(At<INT>(Obj, Plain), 0);
}

TEST_F(ClassConfig, AClassWithoutTheConfigFlagLoadsNothing)
{
	// The properties still carry CPF_Config here, so the class flag alone stops the load.
	MakeSettings(0);
	WriteBytes("Korrin.ini", "[" + Section + "]\nCount=3\nList=1\n");
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	Obj->LoadConfig();
	EXPECT_EQ(At<INT>(Obj, Int), 0);
	EXPECT_EQ(IntArray(Obj, List).Num(), 0);
}

TEST_F(ClassConfig, MissingKeysKeepTheirValues)
{
	MakeSettings();
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	// No ini has been written in this test, so every key is missing.
	At<INT>(Obj, Int) = 41;
	IntArray(Obj, List).AddItem(8);
	Obj->LoadConfig();
	EXPECT_EQ(At<INT>(Obj, Int), 41);
	ASSERT_EQ(IntArray(Obj, List).Num(), 1);
	EXPECT_EQ(IntArray(Obj, List)(0), 8);
	// Loading must not create the user's file as a side effect.
	EXPECT_FALSE(UserExists("Korrin.ini"));
}

TEST_F(ClassConfig, SaveWritesOnlyItsSectionAndTheDefaultsFollow)
{
	MakeSettings();
	// The file starts with a foreign section, two List lines that will become stale and a key,
	// Extra, that matches no property. A save has to keep the first and the last and replace the
	// List lines.
	WriteBytes("Korrin.ini", "[Other.Section]\nKeep=1\n[" + Section + "]\nList=1\nList=2\nExtra=x\n");
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	Obj->LoadConfig();
	At<INT>(Obj, Int) = 6;
	At<FString>(Obj, Str) = u"Hello";
	At<INT>(Obj, Slots, 2) = 9;
	// The new elements 3, 4 and 5 share no value with the loaded 1 and 2, so any old line left in
	// the text can be told apart.
	IntArray(Obj, List).Empty();
	for (INT V : {3, 4, 5})
		IntArray(Obj, List).AddItem(V);
	// The later search for the word Plain fails if a save writes a property without CPF_Config.
	At<INT>(Obj, Plain) = 77;
	Obj->SaveConfig();

	const std::string Text = UserFile("Korrin.ini");
	EXPECT_NE(Text.find("[Other.Section]\nKeep=1\n"), std::string::npos) << Text;
	EXPECT_NE(Text.find("Count=6\n"), std::string::npos) << Text;
	EXPECT_NE(Text.find("Title=Hello\n"), std::string::npos) << Text;
	// The static array is written whole, zeros included, although only element 2 was changed.
	EXPECT_NE(Text.find("Slots[0]=0\nSlots[1]=0\nSlots[2]=9\n"), std::string::npos) << Text;
	EXPECT_NE(Text.find("Extra=x\n"), std::string::npos) << Text;
	EXPECT_EQ(Text.find("Plain"), std::string::npos) << Text;
	// One line per element, in element order, and no stale line.
	EXPECT_NE(Text.find("List=3\nList=4\nList=5\n"), std::string::npos) << Text;
	EXPECT_EQ(Text.find("List=1"), std::string::npos) << Text;
	EXPECT_EQ(Text.find("List=2"), std::string::npos) << Text;

	// The test never writes to the defaults itself, so 6 and the three elements can only have come
	// from SaveConfig.
	UObject* Defaults = Class->GetDefaultObject();
	EXPECT_EQ(At<INT>(Defaults, Int), 6);
	ASSERT_EQ(IntArray(Defaults, List).Num(), 3);
	EXPECT_EQ(IntArray(Defaults, List)(2), 5);

	// A second object reads back what the first one saved.
	UObject* Second = New(Class, UObject::GetTransientPackage());
	Second->LoadConfig();
	EXPECT_EQ(Narrow(*At<FString>(Second, Str)), "Hello");
}

TEST_F(ClassConfig, AnEmptyArrayLeavesNoLine)
{
	MakeSettings();
	WriteBytes("Korrin.ini", "[" + Section + "]\nList=1\n");
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	Obj->LoadConfig();
	// The file already has a List line, so the save must delete the key and not merely write
	// nothing for it.
	IntArray(Obj, List).Empty();
	Obj->SaveConfig();
	EXPECT_EQ(UserFile("Korrin.ini").find("List"), std::string::npos);
}

TEST_F(ClassConfig, NothingIsSavedDuringDemoPlayback)
{
	MakeSettings();
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	At<INT>(Obj, Int) = 6;
	// This is a global that affects every later save. It is set back before the first check, and
	// the second save then proves that the flag was the only thing holding the first one back.
	GDemoPlayback = 1;
	Obj->SaveConfig();
	GDemoPlayback = 0;
	EXPECT_FALSE(UserExists("Korrin.ini"));
	Obj->SaveConfig();
	EXPECT_TRUE(UserExists("Korrin.ini"));
}

TEST_F(ClassConfig, PerObjectSectionsAndFiles)
{
	// Bob, a Robot inside package Bots: section "Bob Robot" of Bots.ini;
	// a native class leaves its name out.
	const std::u16string Bots = Unique("Bots");
	UPackage* Pkg = Package(Bots);
	// CLASS_PerObjectConfig moves the values from a section for the class to a section for each
	// named object.
	UClass* Robot = MakeClass(Pkg, u"Robot" + Unique(""), UObject::StaticClass(), CLASS_Config | CLASS_PerObjectConfig);
	UIntProperty* Power = Prop<UIntProperty>(Robot, u"Power");
	Finish(Robot);
	UClass* Drone = MakeClass(Pkg, u"Drone" + Unique(""), UObject::StaticClass(), CLASS_Config | CLASS_PerObjectConfig);
	UIntProperty* DronePower = Prop<UIntProperty>(Drone, u"Power");
	Finish(Drone);
	// The flag is set before any Drone is made, because creation already loads and the flag
	// decides the section name: Ann alone for a native class, Ann followed by the class name
	// otherwise.
	Drone->SetFlags(RF_Native);

	// The file is named after the package that contains the objects, not after the configuration
	// name of the class.
	const std::string File = Narrow(Bots.c_str()) + ".ini";
	// The last section is a decoy. If the native class kept its name in the section, Ann would
	// load 1 instead of 8.
	WriteBytes(File, "[Bob " + Narrow(Robot->GetName()) + "]\nPower=5\n[Ann]\nPower=8\n[Ann " +
	                     Narrow(Drone->GetName()) + "]\nPower=1\n");
	// Loaded when created.
	UObject* Bob = New(Robot, Pkg, u"Bob");
	EXPECT_EQ(At<INT>(Bob, Power), 5);
	UObject* Ann = New(Drone, Pkg, u"Ann");
	EXPECT_EQ(At<INT>(Ann, DronePower), 8);
	// The class defaults use the class's configuration name instead.
	EXPECT_EQ(At<INT>(Robot->GetDefaultObject(), Power), 0);

	At<INT>(Bob, Power) = 11;
	Bob->SaveConfig();
	// The save goes back to the section the object was loaded from, so 5 is replaced by 11 in
	// place.
	EXPECT_NE(UserFile(File).find("[Bob " + Narrow(Robot->GetName()) + "]\nPower=11\n"), std::string::npos)
	    << UserFile(File);
}

TEST_F(ClassConfig, GlobalPropertiesLiveInTheDeclaringClassSection)
{
	const std::u16string PkgName = Unique("GPkg");
	UPackage* Pkg = Package(PkgName);
	UClass* A = MakeClass(Pkg, Unique("A"), UObject::StaticClass(), CLASS_Config);
	// CPF_GlobalConfig is added to CPF_Config. Own has no global flag and serves as the
	// comparison.
	UIntProperty* Shared = Prop<UIntProperty>(A, u"Shared", DWORD(CPF_Config) | CPF_GlobalConfig);
	UIntProperty* Own = Prop<UIntProperty>(A, u"Own");
	Finish(A);
	UClass* B = MakeClass(Pkg, Unique("B"), A, CLASS_Config);
	Finish(B);
	const std::string SecA = Narrow(*A->GetPathName());
	const std::string SecB = Narrow(*B->GetPathName());
	// Both sections hold both keys with different values, so each result names its source. For an
	// object of B, Shared must be 3 from A's section and not 30, while Own must be 40 from B's
	// section and not 4.
	WriteBytes("Korrin.ini", "[" + SecA + "]\nShared=3\nOwn=4\n[" + SecB + "]\nShared=30\nOwn=40\n");
	UObject* Obj = New(B, UObject::GetTransientPackage());
	Obj->LoadConfig();
	EXPECT_EQ(At<INT>(Obj, Shared), 3);
	EXPECT_EQ(At<INT>(Obj, Own), 40);

	// Saving from the subclass writes the global value into A's section and
	// every class below A sees it.
	At<INT>(Obj, Shared) = 12;
	Obj->SaveConfig();
	const std::string Text = UserFile("Korrin.ini");
	EXPECT_NE(Text.find("[" + SecA + "]\nShared=12\n"), std::string::npos) << Text;
	EXPECT_EQ(At<INT>(A->GetDefaultObject(), Shared), 12);
	// B's defaults follow too, though the value was written under A's name.
	EXPECT_EQ(At<INT>(B->GetDefaultObject(), Shared), 12);
}

TEST_F(ClassConfig, PropagationAndIterationReachSubclassesAndInstances)
{
	const std::u16string PkgName = Unique("TPkg");
	UPackage* Pkg = Package(PkgName);
	UClass* A = MakeClass(Pkg, Unique("A"), UObject::StaticClass(), CLASS_Config);
	UIntProperty* Shared = Prop<UIntProperty>(A, u"Shared", DWORD(CPF_Config) | CPF_GlobalConfig);
	Finish(A);
	UClass* B = MakeClass(Pkg, Unique("B"), A, CLASS_Config);
	Finish(B);
	// Both instances exist before the file is written and are never loaded directly, so 21 can
	// reach them only through the call on A's defaults.
	UObject* OfA = New(A, UObject::GetTransientPackage());
	UObject* OfB = New(B, UObject::GetTransientPackage());
	WriteBytes("Korrin.ini", "[" + Narrow(*A->GetPathName()) + "]\nShared=21\n");
	// Iterating from A's defaults reaches B's defaults, and notification
	// reaches every instance.
	A->GetDefaultObject()->LoadConfig(0, nullptr, nullptr, 0, 1, 1);
	EXPECT_EQ(At<INT>(A->GetDefaultObject(), Shared), 21);
	EXPECT_EQ(At<INT>(B->GetDefaultObject(), Shared), 21);
	EXPECT_EQ(At<INT>(OfA, Shared), 21);
	EXPECT_EQ(At<INT>(OfB, Shared), 21);
}

TEST_F(ClassConfig, ClearRestoresTheDefaultText)
{
	MakeSettings();
	// The defaults are changed before the default text is made from them. ClearConfig later takes
	// its values from that text, so the order matters.
	At<INT>(Class->GetDefaultObject(), Int) = 5;
	IntArray(Class->GetDefaultObject(), List).AddItem(10);
	IntArray(Class->GetDefaultObject(), List).AddItem(20);
	appFillDefaultPropText(Class);
	EXPECT_NE(Narrow(*Class->DefaultPropText).find("Count=5\r\n"), std::string::npos);
	// The default text has its own syntax: lines end in CR LF and array elements carry an index in
	// parentheses, unlike the repeated List lines of the ini.
	EXPECT_NE(Narrow(*Class->DefaultPropText).find("List(0)=10\r\nList(1)=20\r\n"), std::string::npos);

	WriteBytes("Korrin.ini", "[" + Section + "]\nCount=1\nTitle=T\nList=7\n[Keep]\nA=1\n");
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	Obj->LoadConfig();
	// The loaded 1 differs from the default 5, otherwise the check after clearing would prove
	// nothing.
	ASSERT_EQ(At<INT>(Obj, Int), 1);

	// One property: its keys go, the others stay, the value comes back from
	// the default text. The reload is traced, and reaches the object.
	FEventLogCapture Log;
	Obj->ClearConfig(nullptr, u"Count");
	EXPECT_TRUE(Log.Contains("Clearing configuration for property 'Count'"));
	EXPECT_FALSE(Log.Contains("DIDN'T LOAD"));
	EXPECT_FALSE(Log.Contains("TWICE"));
	// Neither mark may stay on the object once the call has returned.
	EXPECT_EQ(Obj->GetFlags() & (RF_CmdMarked | RF_ConfigPending), 0u);
	EXPECT_EQ(At<INT>(Obj, Int), 5);
	EXPECT_EQ(Narrow(*At<FString>(Obj, Str)), "T");
	std::string Text = UserFile("Korrin.ini");
	EXPECT_EQ(Text.find("Count="), std::string::npos) << Text;
	EXPECT_NE(Text.find("Title=T"), std::string::npos) << Text;

	// A property whose key is not in the ini still reloads.
	At<INT>(Obj, Int) = 99;
	Obj->ClearConfig(nullptr, u"Count");
	EXPECT_EQ(At<INT>(Obj, Int), 5);

	// Everything: the section goes, arrays come back from the default text.
	Obj->ClearConfig();
	// Title was T until now and was never given a default, so it comes back empty.
	EXPECT_EQ(At<FString>(Obj, Str).Len(), 0);
	// The single loaded element 7 gives way to the two default elements 10 and 20.
	ASSERT_EQ(IntArray(Obj, List).Num(), 2);
	EXPECT_EQ(IntArray(Obj, List)(1), 20);
	Text = UserFile("Korrin.ini");
	EXPECT_EQ(Text.find(Section), std::string::npos) << Text;
	EXPECT_NE(Text.find("[Keep]"), std::string::npos) << Text;
}

TEST_F(ClassConfig, ClearingTheLastSectionDeletesTheFile)
{
	// The file will hold this one section and nothing else, so clearing it leaves nothing to
	// store.
	MakeSettings(CLASS_Config, u"Lonely");
	WriteBytes("Lonely.ini", "[" + Section + "]\nCount=1\n");
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	Obj->LoadConfig();
	EXPECT_EQ(At<INT>(Obj, Int), 1);
	Obj->ClearConfig();
	EXPECT_FALSE(UserExists("Lonely.ini"));
	EXPECT_EQ(At<INT>(Obj, Int), 0);
}

TEST_F(ClassConfig, ResetCopiesMatchingKeysFromTheShippedDefaults)
{
	PkgName = Unique("RPkg");
	Class = MakeClass(Package(PkgName), Unique("Reset"), UObject::StaticClass(), CLASS_Config);
	// Four elements, so that index 3 is valid in the shipped key Foo(3).
	UIntProperty* Foo = Prop<UIntProperty>(Class, u"Foo", CPF_Config, 4);
	UIntProperty* FooBar = Prop<UIntProperty>(Class, u"FooBar");
	Finish(Class);
	Section = Narrow(*Class->GetPathName());
	// The keys test how names are matched. Foo, Foo[0] and Foo(3) all belong to the property Foo,
	// while FooBar only begins with the same letters and New matches no property.
	WriteInstalled("Default.ini", "[" + Section + "]\nFoo=1\nFoo[0]=2\nFoo(3)=3\nFooBar=4\nNew=5\n");
	WriteBytes("Korrin.ini", "[" + Section + "]\nFoo[0]=20\nFooBar=40\nMine=6\n");
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	// With a name given, the matching shipped keys replace the user's: Foo[0] goes from 20 to 2,
	// and Foo and Foo(3) are added. FooBar stays at 40 and New is not copied.
	UObject::ResetConfig(Class, u"Foo");
	const std::string Text = UserFile("Korrin.ini");
	EXPECT_NE(Text.find("Foo[0]=2\n"), std::string::npos) << Text;
	EXPECT_NE(Text.find("Foo=1\n"), std::string::npos) << Text;
	EXPECT_NE(Text.find("Foo(3)=3\n"), std::string::npos) << Text;
	EXPECT_NE(Text.find("FooBar=40\n"), std::string::npos) << Text;
	EXPECT_EQ(Text.find("New="), std::string::npos) << Text;
	// Element 0 takes 2 from the indexed key and not 1 from the bare Foo.
	EXPECT_EQ(At<INT>(Class->GetDefaultObject(), Foo, 0), 2);
	// The object is not loaded by the test, so the reset itself must reload the defaults and
	// existing instances.
	EXPECT_EQ(At<INT>(Obj, Foo, 0), 2);

	// Without a name: every key of the default section; the user's own key
	// survives.
	UObject::ResetConfig(Class);
	const std::string All = UserFile("Korrin.ini");
	EXPECT_NE(All.find("FooBar=4\n"), std::string::npos) << All;
	EXPECT_NE(All.find("New=5\n"), std::string::npos) << All;
	EXPECT_NE(All.find("Mine=6\n"), std::string::npos) << All;
	EXPECT_EQ(At<INT>(Obj, FooBar), 4);
}

TEST_F(ClassConfig, ResetClearsWhenThereIsNoShippedSection)
{
	// A class configured elsewhere than System and User, and a class whose
	// section Default.ini lacks, are cleared instead.
	for (const TCHAR* ConfigName : {u"Elsewhere", u"System"})
	{
		// Each round gets a new class and section, so the second does not depend on what the first
		// left behind.
		MakeSettings(CLASS_Config, ConfigName);
		const std::string File = Narrow(ConfigName) == "System" ? "Korrin.ini" : "Elsewhere.ini";
		// Count=3 lies in a section of another name. If it were picked up, the object would end at
		// 3 and not at 0.
		WriteInstalled("Default.ini", "[Unrelated]\nCount=3\n");
		// The Keep section stays after clearing, so the file still exists when its text is read
		// below.
		WriteBytes(File, "[" + Section + "]\nCount=9\n[Keep]\nA=1\n");
		UObject* Obj = New(Class, UObject::GetTransientPackage());
		Obj->LoadConfig();
		ASSERT_EQ(At<INT>(Obj, Int), 9) << File;
		UObject::ResetConfig(Class);
		EXPECT_EQ(At<INT>(Obj, Int), 0) << File;
		EXPECT_EQ(UserFile(File).find(Section), std::string::npos) << File;
	}
}

TEST_F(ClassConfig, NamesThatLeaveTheConfigFolderAreRefused)
{
	// The names try a parent folder, the bare dots, an absolute path, a backslash separator and an
	// extension other than ini.
	for (const TCHAR* Bad : {u"../Escape", u"..", u"/tmp/Escape", u"Sub\\Escape", u"Escape.sh"})
	{
		MakeSettings(CLASS_Config, Bad);
		UObject* Obj = New(Class, UObject::GetTransientPackage());
		At<INT>(Obj, Int) = 3;
		// A new capture in each round, so a refusal logged for one name cannot count for the next.
		FEventLogCapture Log;
		Obj->SaveConfig();
		Obj->LoadConfig();
		Obj->ClearConfig();
		EXPECT_TRUE(Log.Contains("refused")) << Narrow(Bad);
	}
	// These are the places where the names above would have landed had they been joined to a
	// configuration folder.
	EXPECT_FALSE(Exists(Root + "/install/Escape.ini"));
	EXPECT_FALSE(Exists(Root + "/xdg/zarnak-korrin/Escape.ini"));
	EXPECT_FALSE(Exists("/tmp/Escape.ini"));
	EXPECT_FALSE(Exists(Install + "/Escape.sh"));
	EXPECT_FALSE(Exists(User + "Escape.sh"));

	// A per-object section's file comes from the outer's name.
	UClass* PerObject = MakeClass(Package(Unique("POPkg")), Unique("Per"), UObject::StaticClass(),
	                              CLASS_Config | CLASS_PerObjectConfig);
	Prop<UIntProperty>(PerObject, u"Power");
	Finish(PerObject);
	// The outer's name would give the file name ../Evil.ini, so the check must also cover names
	// that do not come from the class.
	UPackage* Evil = ConstructObject<UPackage>(UPackage::StaticClass(), nullptr, FName(u"../Evil"));
	// The capture is opened before the object is made, because creating a per-object instance
	// already loads its configuration.
	FEventLogCapture Log;
	UObject* Obj = New(PerObject, Evil, u"Thing");
	Obj->SaveConfig();
	EXPECT_TRUE(Log.Contains("refused"));
	// User ends in a slash, which is cut off for the count. Zero entries also covers the loop
	// above: no refused name left a file in the user folder.
	EXPECT_EQ(CountEntries(User.substr(0, User.size() - 1)), 0);
}

TEST(ConfigNames, PlainNames)
{
	struct FCase
	{
		const TCHAR* Name;
		// When set, the only extension accepted is ini, in any case of letters. When clear, the
		// name must have no extension: Bots.ini passes with 1 and fails with 0.
		UBOOL IniOnly;
		bool Plain;
	} Cases[] = {{u"System", 1, true},    {u"Bots", 1, true},      {u"Bots.ini", 1, true}, {u"Bots.INI", 1, true},
	             {u"Bots.int", 1, false}, {u"Bots.ini", 0, false}, {u"../Bots", 1, false}, {u"a/b", 1, false},
	             {u"a\\b", 1, false},     {u"C:x", 1, false},      {u".ini", 1, false},    {u".hidden", 0, false},
	             {u"", 1, false},         {nullptr, 1, false},     {u"a..ini", 1, false},  {u"det", 0, true}};
	// The result is a UBOOL, so it is compared with 0 to get a bool. The message handles the null
	// case apart, since Narrow needs a string.
	for (const FCase& C : Cases)
		EXPECT_EQ(appIsPlainConfigName(C.Name, C.IniOnly) != 0, C.Plain) << (C.Name ? Narrow(C.Name) : "null");
}

TEST_F(ClassConfig, TheSystemObjectReadsItsDeclaredSettings)
{
	// The system class declares its settings natively and reads them
	// through the per-class configuration.
	EXPECT_NE(FindField<UArrayProperty>(USystem::StaticClass(), u"Suppress"), nullptr);
	EXPECT_NE(FindField<UIntProperty>(USystem::StaticClass(), u"PurgeCacheDays"), nullptr);
	// Paths appears twice and fills a dynamic array of two, in file order.
	WriteBytes("Korrin.ini", "[Core.System]\nPurgeCacheDays=3\nPaths=../A/*.q\nPaths=../B/*.q\nSuppress=DevNet\n");
	USystem* Sys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
	Sys->LoadSystemConfigNative();
	EXPECT_EQ(Sys->PurgeCacheDays, 3);
	ASSERT_EQ(Sys->Paths.Num(), 2);
	EXPECT_EQ(Narrow(*Sys->Paths(1)), "../B/*.q");
	ASSERT_EQ(Sys->Suppress.Num(), 1);
	// The text DevNet has to become the built-in name and not just an equal string.
	EXPECT_TRUE(Sys->Suppress(0) == NAME_DevNet);
}

TEST_F(ClassConfig, ANestedLoadDoesNotChangeTheOuterLoad)
{
	// Notification calls PostEditChange, which here loads an object of an
	// unrelated class; the outer load still loads its own class's values.
	UPackage* Pkg = Package(Unique("NPkg"));
	// B takes the PostEditChange override from its parent, so notifying an instance of B loads
	// Target.
	UClass* B = MakeClass(Pkg, Unique("B"), UConfigReentry::StaticClass(), CLASS_Config);
	UIntProperty* Level = Prop<UIntProperty>(B, u"Level");
	Finish(B);
	UClass* C = MakeClass(Pkg, Unique("C"), UObject::StaticClass(), CLASS_Config);
	UIntProperty* Other = Prop<UIntProperty>(C, u"Other");
	Finish(C);
	WriteBytes("Korrin.ini",
	           "[" + Narrow(*B->GetPathName()) + "]\nLevel=4\n[" + Narrow(*C->GetPathName()) + "]\nOther=2\n");
	UObject* Target = New(C, UObject::GetTransientPackage());
	// The instance must exist before the load, since notification reaches only objects that are
	// already there.
	UObject* Instance = New(B, UObject::GetTransientPackage());
	UConfigReentry::Target = Target;
	// Iteration is off and notification on. If the nested load of C replaced the outer load's
	// class or section, Level would be looked up in the wrong place and would miss its 4.
	B->GetDefaultObject()->LoadConfig(0, nullptr, nullptr, 0, 0, 1);
	// The pointer is static and outlives the test, so it is cleared before anything else can send
	// a notification.
	UConfigReentry::Target = nullptr;
	EXPECT_EQ(At<INT>(Target, Other), 2);
	EXPECT_EQ(At<INT>(Instance, Level), 4);
	EXPECT_EQ(At<INT>(B->GetDefaultObject(), Level), 4);
}
} // namespace

IMPLEMENT_CLASS(UConfigReentry)
