// The object system's console commands, console calls of script functions
// and the script profile.
#include "ConfigTestSupport.h"
#include "ObjectRefsTestSupport.h"
#include "PackageTestSupport.h"
#include "TestSupport.h"
#include "ZrCoreInit.h"
#include "ZrLaunchGlobals.h"
#include "ZrPlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace ZrRefsTest;

namespace
{
// Sends GLog's lines to Lines while it lives.
class FGLogScope
{
public:
	// Lines is declared before Saved, so the capture device exists before GLog is pointed at it.
	// The old device is read in the initialiser list, ahead of the assignment in the body. Scopes
	// may nest, provided they end in reverse order, which locals do by themselves.
	FGLogScope() : Saved(GLog) { GLog = &Lines; }
	~FGLogScope() { GLog = Saved; }
	FLines Lines;

private:
	FOutputDevice* Saved;
};

using ZrTest::Wide;

// Hands one console line to the object system and returns non-zero when the command was
// recognised. The widened string is a temporary that lives until the full expression ends, so its
// c_str() pointer stays valid for the whole call.
UBOOL Exec(const std::string& Cmd, FOutputDevice& Ar)
{
	return UObject::StaticExec(Wide(Cmd).c_str(), Ar);
}

// Runs Cmd, expects it handled, returns its lines.
std::vector<std::string> RunCmd(const std::string& Cmd)
{
	FLines Out;
	// EXPECT is needed here because the fatal ASSERT form cannot be used in a function that
	// returns a value. After a failed expectation the lines gathered so far still reach the
	// caller, whose own comparison then adds more detail.
	EXPECT_TRUE(Exec(Cmd, Out)) << Cmd;
	return Out.Lines;
}

// Format must consume exactly one int. A result longer than 63 characters is cut by snprintf to
// fit the buffer together with its terminator.
std::string Fmt(const char* Format, INT Value)
{
	char Buf[64];
	std::snprintf(Buf, sizeof(Buf), Format, Value);
	return Buf;
}

// A class "<Base><n>" inside package Pkg deriving from Super, with:
// Count (int, category "Numbers"), Label (string, category "Display"),
// Vals (int[3]), List (dynamic int array), Handle (native pointer), Secret
// (native int), Wrapped (a struct holding a pointer).
struct FExecThingClass
{
	// The struct holds plain pointers and has no destructor, so leaving a test's scope does not
	// destroy the class or its properties. That is why the name is made unique per instance: later
	// tests run against the same object table.
	UClass* Class;
	std::string Name;
	UIntProperty* Count;
	UStrProperty* Label;
	UIntProperty* Vals;
	UArrayProperty* List;
	UPointerProperty* Handle;
	UIntProperty* Secret;
	UStructProperty* Wrapped;

	// Builds the class in a fixed order: create and name it, move it into Pkg, add the properties,
	// then finish it. With Finish zero the last step is left out and the class has no defaults, so
	// the caller must call FinishClass itself before the test ends.
	FExecThingClass(UObject* Pkg, const char* Base, UClass* Super = UObject::StaticClass(), DWORD PropFlags = 0,
	                UBOOL Finish = 1)
	{
		ZrObjTest::EnsureObjects();
		const std::u16string N = Unique(Base);
		Name = N8(N);
		Class = ZrPropTest::MakeClass(N.c_str(), Super);
		Class->Rename(N.c_str(), Pkg);
		Class->ClassConfigName = FName(TEXT("System"));
		// The order of the AddProp calls matters beyond layout: the OBJ DUMP tests expect Count,
		// Label, Vals and List in this sequence. Count and Label get a category and the others
		// none, which is what the HIDE and SHOW filters are tested against.
		Count = ZrPropTest::AddProp<UIntProperty>(Class, TEXT("Count"), PropFlags);
		Count->Category = FName(TEXT("Numbers"));
		Label = ZrPropTest::AddProp<UStrProperty>(Class, TEXT("Label"), PropFlags);
		Label->Category = FName(TEXT("Display"));
		Vals = ZrPropTest::AddProp<UIntProperty>(Class, TEXT("Vals"), PropFlags, 3);
		List = ZrPropTest::AddProp<UArrayProperty>(Class, TEXT("List"), PropFlags);
		// A dynamic array needs a property describing its elements. It is created with List as its
		// outer, not the class, so it does not become a field of the class, and it is in place
		// before FinishClass runs.
		List->Inner = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), List, FName(TEXT("List")));
		Handle = ZrPropTest::AddProp<UPointerProperty>(Class, TEXT("Handle"), PropFlags);
		Secret = ZrPropTest::AddProp<UIntProperty>(Class, TEXT("Secret"), PropFlags | CPF_Native);
		UStruct* S = ZrPropTest::MakeStruct();
		ZrPropTest::AddProp<UIntProperty>(S, TEXT("Tag"));
		ZrPropTest::AddProp<UPointerProperty>(S, TEXT("Ptr"));
		FArchive Ar;
		// The struct is linked before a property refers to it, so its own layout is settled by the
		// time the class that embeds it is finished.
		S->Link(Ar, 1);
		Wrapped = ZrPropTest::AddProp<UStructProperty>(Class, TEXT("Wrapped"), PropFlags);
		Wrapped->Struct = S;
		if (Finish)
			ZrPropTest::FinishClass(Class);
	}
	UObject* New(UObject* Outer, const TCHAR* ObjName)
	{
		return UObject::StaticConstructObject(Class, Outer, FName(ObjName));
	}
	// Gives typed access to element i of a property inside an object. T must match the property's
	// real storage, because the cast checks nothing, and i must stay below the array size. It is
	// static because a property of a base class also addresses instances of a subclass.
	template <typename T> static T& At(UObject* Obj, UProperty* P, INT i = 0)
	{
		return *reinterpret_cast<T*>(P->ElementAddress(reinterpret_cast<BYTE*>(Obj), i));
	}
	// Like At, but addresses the class's default values instead of an instance. It needs a
	// finished class, since Defaults holds no data before that.
	template <typename T> T& Def(UProperty* P, INT i = 0)
	{
		return *reinterpret_cast<T*>(P->ElementAddress(Class->Defaults.GetData(), i));
	}
};

// Name is an output: it receives the narrow form of the generated package name, which the tests
// splice into command lines and expected paths.
UPackage* NewPackage(std::string& Name)
{
	const std::u16string N = Unique("ExecPkg");
	Name = N8(N);
	return UObject::CreatePackage(nullptr, N.c_str());
}

/*-----------------------------------------------------------------------------
    Dispatch.
-----------------------------------------------------------------------------*/

TEST(ObjectExec, CommandWordsDecideWhetherTheLineIsHandled)
{
	ZrObjTest::EnsureObjects();
	// The command word must match as a whole, so DUMPNATIVESX and GETX are not handled, while case
	// and leading blanks do not matter. Handled does not mean successful: a bare GET or a SET on
	// an unknown class counts as handled, but OBJ without a known second word does not.
	struct FCase
	{
		const char* Cmd;
		bool Handled;
	} Cases[] = {
	    {"DUMPNATIVES", true}, {"  dumpnatives", true}, {"DUMPNATIVESX", false}, {"FLY", false},
	    {"", false},           {"OBJ", false},          {"OBJ NOPE", false},     {"GETX Object Foo", false},
	    {"GET", true},         {"obj hash", true},      {"GTIME", true},         {"SET Nope X 1", true},
	};
	for (const FCase& C : Cases)
	{
		// Some of these commands answer through GLog instead of the device they are given, GTIME
		// for one, so both outputs are captured afresh for each case.
		FGLogScope Log;
		FLines Out;
		EXPECT_EQ(Exec(C.Cmd, Out) != 0, C.Handled) << C.Cmd;
	}
}

/*-----------------------------------------------------------------------------
    GET, GETALL, SET, POKE.
-----------------------------------------------------------------------------*/

TEST(ObjectExec, GetPrintsTheDefaultValue)
{
	std::string Pkg;
	UPackage* P = NewPackage(Pkg);
	FExecThingClass T(P, "GetThing");
	T.Def<INT>(T.Count) = 42;
	T.Def<FString>(T.Label) = TEXT("hello");
	EXPECT_EQ(RunCmd("GET " + T.Name + " Count"), (std::vector<std::string>{"42"}));
	// The property name is matched without regard to case, and the next command shows that the
	// class may also be given by its full path.
	EXPECT_EQ(RunCmd("GET " + T.Name + " label"), (std::vector<std::string>{"hello"}));
	EXPECT_EQ(RunCmd("GET " + Pkg + "." + T.Name + " Count"), (std::vector<std::string>{"42"}));

	// The last argument leaves the class unfinished, so it has properties but no default values.
	// GET then prints one empty line without a warning, whereas SET refuses with a message.
	FExecThingClass Bare(P, "BareThing", UObject::StaticClass(), 0, 0);
	EXPECT_EQ(RunCmd("GET " + Bare.Name + " Count"), (std::vector<std::string>{""}));
	EXPECT_EQ(RunCmd("SET " + Bare.Name + " Count 4"),
	          (std::vector<std::string>{"!Class " + Bare.Name + " has no defaults to set"}));
	// A class must not stay without defaults: serialising it reads them.
	ZrPropTest::FinishClass(Bare.Class);
}

TEST(ObjectExec, GetAndGetAllWarnAboutUnknownNames)
{
	std::string Pkg;
	FExecThingClass T(NewPackage(Pkg), "WarnThing");
	// Each command must yield exactly one line, which shows that it stops at the first name it
	// cannot resolve: a bare GET complains about the class and says nothing of the missing
	// property. An absent name leaves the message ending in a blank.
	struct FCase
	{
		std::string Cmd;
		std::string Line;
	} Cases[] = {
	    {"GET", "!Unrecognized class "},
	    {"GET NoSuchClassAtAll Count", "!Unrecognized class NoSuchClassAtAll"},
	    {"GET " + T.Name, "!Unrecognized property "},
	    {"GET " + T.Name + " Nope", "!Unrecognized property Nope"},
	    {"GETALL NoSuchClassAtAll Count", "!Unrecognized class NoSuchClassAtAll"},
	    {"GETALL " + T.Name + " Nope", "!Unrecognized property Nope"},
	    {"SET " + T.Name + " Nope 3", "!Unrecognized property Nope"},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(RunCmd(C.Cmd), (std::vector<std::string>{C.Line})) << C.Cmd;
}

TEST(ObjectExec, GetAllPrintsClassDefaultsAndEveryInstance)
{
	std::string Pkg;
	UPackage* P = NewPackage(Pkg);
	FExecThingClass T(P, "AllThing");
	// Sub declares its own Count, Vals and so on besides the ones inherited from T, under the same
	// names. The test goes through T's properties even for B, so the expected rows show that
	// GETALL looks the property up on the class named in the command.
	FExecThingClass Sub(P, "AllSub", T.Class);
	UObject* A = T.New(P, TEXT("A"));
	UObject* B = Sub.New(P, TEXT("B"));
	for (INT i = 0; i < 3; i++)
	{
		FExecThingClass::At<INT>(A, T.Vals, i) = i + 1;
		FExecThingClass::At<INT>(B, T.Vals, i) = 10 * (i + 1);
		// T's defaults change only after Sub was finished and both objects were made, so neither
		// Sub's defaults nor the instances pick up the 7. GETALL therefore shows (7,7,7) for T
		// alone and (0,0,0) for Sub.
		T.Def<INT>(T.Vals, i) = 7;
	}
	FExecThingClass::At<INT>(A, T.Count, 0) = 5;
	// Lines come in object-table order (freed slots are reused, so not
	// necessarily in creation order), numbered from 0.
	auto Numbered = [](std::vector<std::pair<UObject*, std::string>> Rows)
	{
		// Sorting comes before numbering, because the index belongs to the printed position and
		// not to the object. Out.size() is read before the push, so the first row gets "0) " and
		// the second "1) ".
		std::stable_sort(Rows.begin(), Rows.end(),
		                 [](const auto& X, const auto& Y) { return X.first->GetIndex() < Y.first->GetIndex(); });
		std::vector<std::string> Out;
		for (const auto& Row : Rows)
			Out.push_back(std::to_string(Out.size()) + ") " + Row.second);
		return Out;
	};
	EXPECT_EQ(RunCmd("GETALL " + T.Name + " Vals"),
	          Numbered({{T.Class, "Class " + Pkg + "." + T.Name + ".Vals = (7,7,7)"},
	                    {Sub.Class, "Class " + Pkg + "." + Sub.Name + ".Vals = (0,0,0)"},
	                    {A, T.Name + " " + Pkg + ".A.Vals = (1,2,3)"},
	                    {B, Sub.Name + " " + Pkg + ".B.Vals = (10,20,30)"}}));
	// HIDECLASSES drops the rows for class defaults, and the numbering closes up: the two
	// instances are 0 and 1, with no gaps left for the hidden rows.
	EXPECT_EQ(RunCmd("GETALL " + T.Name + " Count HIDECLASSES"),
	          Numbered({{A, T.Name + " " + Pkg + ".A.Count = 5"}, {B, Sub.Name + " " + Pkg + ".B.Count = 0"}}));
}

TEST(ObjectExec, PokeSetsOneObject)
{
	std::string Pkg;
	UPackage* P = NewPackage(Pkg);
	FExecThingClass T(P, "PokeThing");
	UObject* A = T.New(P, TEXT("A"));
	UObject* B = T.New(P, TEXT("B"));
	EXPECT_EQ(RunCmd("POKE " + T.Name + " " + Pkg + ".A Count   77"),
	          (std::vector<std::string>{"POKED " + Pkg + ".A.Count"}));
	// The extra blanks before 77 are skipped. B and the class defaults are checked as well, since
	// a POKE that reached beyond the named object would otherwise go unnoticed.
	EXPECT_EQ(FExecThingClass::At<INT>(A, T.Count), 77);
	EXPECT_EQ(FExecThingClass::At<INT>(B, T.Count), 0);
	EXPECT_EQ(T.Def<INT>(T.Count), 0);
	// The value is the rest of the line, so a string with a blank in it needs no quotes here.
	RunCmd("POKE " + T.Name + " " + Pkg + ".B Label some text");
	EXPECT_EQ(Narrow(*FExecThingClass::At<FString>(B, T.Label)), "some text");
}

TEST(ObjectExec, PokeWarnings)
{
	std::string Pkg;
	UPackage* P = NewPackage(Pkg);
	FExecThingClass T(P, "PokeWarn");
	T.New(P, TEXT("A"));
	// The cases follow the order in which the command resolves its words: class, object, property.
	// The object must be given by its path: plain "A" is not found although such an object exists
	// inside the package.
	struct FCase
	{
		std::string Cmd;
		std::string Line;
	} Cases[] = {
	    {"POKE", "!No class specified!"},
	    {"POKE NoSuchClassAtAll", "!Unrecognized class NoSuchClassAtAll"},
	    {"POKE " + T.Name, "!No object specified!"},
	    {"POKE " + T.Name + " " + Pkg + ".Nobody Count 1", "!Unrecognized object " + Pkg + ".Nobody"},
	    {"POKE " + T.Name + " A Count 1", "!Unrecognized object A"},
	    {"POKE " + T.Name + " " + Pkg + ".A", "!No property specified!"},
	    {"POKE " + T.Name + " " + Pkg + ".A Nope 1", "!Unrecognized property Nope"},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(RunCmd(C.Cmd), (std::vector<std::string>{C.Line})) << C.Cmd;
}

// Text must never write a raw pointer: native properties, pointers and
// structs holding one are refused by POKE and SET.
TEST(ObjectExec, PokeAndSetRefuseNativeAndPointerProperties)
{
	std::string Pkg;
	UPackage* P = NewPackage(Pkg);
	FExecThingClass T(P, "RefuseThing");
	UObject* A = T.New(P, TEXT("A"));
	struct FCase
	{
		const char* Property;
		const char* Warning;
	} Cases[] = {
	    {"Handle", "!Property Handle holds a native pointer and cannot be set from the console"},
	    {"Wrapped", "!Property Wrapped holds a native pointer and cannot be set from the console"},
	    {"Secret", "!Property Secret is native and cannot be set from the console"},
	};
	for (const FCase& C : Cases)
	{
		// Each property is tried through both commands and with both a plain number and struct
		// syntax. The warning must be the same in all four forms, so the refusal depends on the
		// property and not on how the text would parse.
		for (const std::string& Cmd :
		     {"POKE " + T.Name + " " + Pkg + ".A " + C.Property + " 4660", "SET " + T.Name + " " + C.Property + " 4660",
		      "POKE " + T.Name + " " + Pkg + ".A " + C.Property + " (Tag=1,Ptr=4660)",
		      "SET " + T.Name + " " + C.Property + " (Tag=1,Ptr=4660)"})
			EXPECT_EQ(RunCmd(Cmd), (std::vector<std::string>{C.Warning})) << Cmd;
	}
	EXPECT_EQ(FExecThingClass::At<PTRINT>(A, T.Handle), PTRINT(0));
	EXPECT_EQ(T.Def<PTRINT>(T.Handle), PTRINT(0));
	EXPECT_EQ(FExecThingClass::At<INT>(A, T.Secret), 0);
	// The struct is compared byte by byte, so its harmless Tag member is covered too. A command
	// that imported "(Tag=1,Ptr=4660)" in part before refusing would leave a 1 behind and fail
	// here.
	const BYTE* Wrapped = T.Wrapped->ElementAddress(reinterpret_cast<BYTE*>(A));
	for (INT i = 0; i < T.Wrapped->ElementSize; i++)
		EXPECT_EQ(Wrapped[i], 0) << i;
}

class ObjectExecConfig : public ZrConfigTest::FConfigTest
{
protected:
	void SetUp() override
	{
		// The base fixture is set up first and torn down last, so the change to GIni lies entirely
		// within its lifetime.
		FConfigTest::SetUp();
		appStrcpy(SavedIni, GIni);
		// GIni supplies the file name that SETINI and GETINI repeat in their messages, so fixing
		// it here makes the expected lines below predictable.
		appStrcpy(GIni, TEXT("Korrin.ini"));
	}
	void TearDown() override
	{
		appStrcpy(GIni, SavedIni);
		FConfigTest::TearDown();
	}
	// Holds the previous GIni text between SetUp and TearDown. It is a copy, because GIni is a
	// character buffer that is overwritten in place.
	TCHAR SavedIni[INI_NAME_CHARS];
};

TEST_F(ObjectExecConfig, SetChangesEveryInstanceAndTheDefaultsAndSavesConfig)
{
	std::string Pkg;
	UPackage* P = NewPackage(Pkg);
	FExecThingClass T(P, "SetThing", UObject::StaticClass(), CPF_Config);
	// Both levels are marked: the constructor put CPF_Config on the properties, and the class
	// itself gets CLASS_Config here, before SET runs.
	T.Class->ClassFlags |= CLASS_Config;
	UObject* A = T.New(P, TEXT("A"));
	UObject* B = T.New(P, TEXT("B"));
	// A successful SET prints nothing, unlike POKE, which confirms. It reaches both instances and
	// the defaults.
	EXPECT_EQ(RunCmd("SET " + T.Name + " Count   31"), (std::vector<std::string>{}));
	EXPECT_EQ(FExecThingClass::At<INT>(A, T.Count), 31);
	EXPECT_EQ(FExecThingClass::At<INT>(B, T.Count), 31);
	EXPECT_EQ(T.Def<INT>(T.Count), 31);
	FString Saved;
	// The saved value is found in the section named by the class's path, package first, under the
	// property's name. It is stored as text, hence the comparison with "31" and not with a number.
	EXPECT_TRUE(GConfig->GetString(*FString(Wide(Pkg + "." + T.Name).c_str()), TEXT("Count"), Saved));
	EXPECT_EQ(Narrow(*Saved), "31");
}

TEST_F(ObjectExecConfig, SetIniReplacesOrAddsAKey)
{
	GConfig->SetString(TEXT("Engine.Thing"), TEXT("Speed"), TEXT("1"));
	// The key is typed in lower case although it was stored as Speed. The message repeats the
	// typed spelling, but the existing entry is replaced; the key count of 1 at the end rules out
	// a second entry beside it.
	EXPECT_EQ(RunCmd("SETINI Engine.Thing speed 5"),
	          (std::vector<std::string>{"Successfully set the value of Engine.Thing.speed in Korrin.ini to 5"}));
	EXPECT_EQ(Narrow(GConfig->GetStr(TEXT("Engine.Thing"), TEXT("Speed"))), "5");
	// The quotes group the value into one token and are not stored with it. The section did not
	// exist before, so this also covers creating one.
	EXPECT_EQ(RunCmd("SETINI New.Section Mass \"12 kg\""),
	          (std::vector<std::string>{"Successfully added New.Section.Mass to Korrin.ini with value of 12 kg"}));
	EXPECT_EQ(Narrow(GConfig->GetStr(TEXT("New.Section"), TEXT("Mass"))), "12 kg");
	FConfigSection* Sec = GConfig->GetSectionPrivate(TEXT("Engine.Thing"), 0, 1);
	ASSERT_NE(Sec, nullptr);
	EXPECT_EQ(Sec->Num(), 1);
}

TEST_F(ObjectExecConfig, GetIniPrintsAKeyAndChangesNothing)
{
	GConfig->SetString(TEXT("Engine.Thing"), TEXT("Speed"), TEXT("9"));
	// SetString has just changed the file in memory, so it is flushed first. Any Dirty flag seen
	// at the end could then come only from the GETINI commands.
	GConfig->Flush(0);
	EXPECT_EQ(RunCmd("GETINI Engine.Thing SPEED"),
	          (std::vector<std::string>{"Value of Engine.Thing.SPEED in Korrin.ini is 9"}));
	EXPECT_EQ(RunCmd("GETINI Engine.Thing Mass"),
	          (std::vector<std::string>{"Property Mass does not exist in section Engine.Thing of Korrin.ini"}));
	EXPECT_EQ(RunCmd("GETINI No.Such.Section Mass"),
	          (std::vector<std::string>{"Property Mass does not exist in section No.Such.Section of Korrin.ini"}));
	// Asking for a key in an unknown section must not create that section as a side effect of the
	// lookup.
	EXPECT_EQ(GConfig->GetSectionPrivate(TEXT("No.Such.Section"), 0, 1), nullptr);
	FConfigFile* File = Cache->Find(nullptr, 0);
	ASSERT_NE(File, nullptr);
	EXPECT_FALSE(File->Dirty);
}

TEST_F(ObjectExecConfig, IniCommandsWarnAboutMissingTokens)
{
	struct FCase
	{
		const char* Cmd;
		const char* Line;
	} Cases[] = {
	    {"SETINI", "!Couldn't parse classname! Usage: setini package.classname propertyname value"},
	    {"SETINI A.B", "!Couldn't parse property! Usage: setini package.classname propertyname value"},
	    {"SETINI A.B Key", "!Couldn't parse value! Usage: setini package.classname propertyname value"},
	    {"GETINI", "!Couldn't parse classname! Usage: getini package.classname propertyname"},
	    {"GETINI A.B", "!Couldn't parse property! Usage: getini package.classname propertyname"},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(RunCmd(C.Cmd), (std::vector<std::string>{C.Line})) << C.Cmd;
	// The last SETINI case names a section and a key but no value. The section must still be
	// absent, which shows that the command parses all its tokens before it writes.
	EXPECT_EQ(GConfig->GetSectionPrivate(TEXT("A.B"), 0, 1), nullptr);
}

/*-----------------------------------------------------------------------------
    OBJ listings.
-----------------------------------------------------------------------------*/

TEST(ObjectExec, ObjRefsPrintsReferencersAndTheRoute)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* B = G.Node(TEXT("B"));
	// Two separate slots of A point at B. They appear as one referencer with the count (2), not as
	// two lines.
	FGraph::Ref(A, 0) = B;
	FGraph::Ref(A, 2) = B;
	FRootScope Roots{A};
	EXPECT_EQ(RunCmd("OBJ REFS CLASS=RefsNode NAME=" + G.PackageName + ".B"),
	          (std::vector<std::string>{"", "Referencers of " + G.Full("B") + ":", "   " + G.Full("A") + " (2)", "",
	                                    "Shortest reachability from root to " + G.Full("B") + ":",
	                                    "   " + G.Full("A") + " (root)", "   " + G.Full("B"), ""}));
	// Only the end of this output is checked, counted back from the last line, so the test does
	// not depend on who else refers to A. Since A is itself a root, its route is a single entry.
	const std::vector<std::string> Root = RunCmd("OBJ REFS CLASS=RefsNode NAME=" + G.PackageName + ".A");
	ASSERT_GE(Root.size(), 3u);
	EXPECT_EQ(Root[Root.size() - 3], "Shortest reachability from root to " + G.Full("A") + ":");
	EXPECT_EQ(Root[Root.size() - 2], "   " + G.Full("A") + " (root)");
}

TEST(ObjectExec, ObjRefsOfUnrootedAndNativeObjects)
{
	FGraph G;
	G.Node(TEXT("Lonely"));
	// NAME comes before CLASS here, so the options may be given in either order. An object with no
	// referencers still gets both headings, with a note in place of the route.
	EXPECT_EQ(RunCmd("OBJ REFS NAME=" + G.PackageName + ".Lonely CLASS=RefsNode"),
	          (std::vector<std::string>{"", "Referencers of " + G.Full("Lonely") + ":", "",
	                                    "Shortest reachability from root to " + G.Full("Lonely") + ":",
	                                    "   (Object is not currently rooted)", ""}));
	const std::vector<std::string> Native = RunCmd("OBJ REFS CLASS=Class NAME=Field");
	ASSERT_GE(Native.size(), 3u);
	EXPECT_EQ(Native[Native.size() - 3], "Shortest reachability from root to Class Core.Field:");
	EXPECT_EQ(Native[Native.size() - 2], "   Class Core.Field (native)");
	// Missing options and names that cannot be resolved are handled silently: RunCmd still expects
	// the command to be recognised, but no line comes out.
	for (const char* Bad : {"OBJ REFS", "OBJ REFS CLASS=RefsNode", "OBJ REFS CLASS=NoClassHere NAME=X",
	                        "OBJ REFS CLASS=RefsNode NAME=Nobody"})
		EXPECT_EQ(RunCmd(Bad), (std::vector<std::string>{})) << Bad;
}

TEST(ObjectExec, ObjRefMapByClassAndNameOrByToken)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	UObject* B = G.Node(TEXT("B"));
	FGraph::Ref(A, 0) = B;
	// At DEPTH=1 B is not listed under A, yet it is counted, so the total is 1. The same two lines
	// are expected whether A is found by class and name or by its bare path.
	const std::vector<std::string> Expected = {"  " + G.Full("A") + " references:",
	                                           " Total number of objects referenced directly or indirectly by " +
	                                               G.Full("A") + ": 1"};
	EXPECT_EQ(RunCmd("OBJ REFMAP CLASS=RefsNode NAME=" + G.PackageName + ".A DEPTH=1"), Expected);
	EXPECT_EQ(RunCmd("OBJ REFMAP " + G.PackageName + ".A DEPTH=1"), Expected);
	EXPECT_EQ(RunCmd("OBJ REFMAP NoSuchThing"), (std::vector<std::string>{" No NoSuchThing objects found!"}));
	// Without a name the command answers in two places: the complaint about parameters goes to
	// GLog, while the "not found" line, with an empty name in it, goes to the output device.
	FGLogScope Log;
	EXPECT_EQ(RunCmd("OBJ REFMAP"), (std::vector<std::string>{" No  objects found!"}));
	EXPECT_EQ(Log.Lines.Lines, (std::vector<std::string>{"Invalid parameters for REFMAP!"}));
}

TEST(ObjectExec, ObjClassesPrintsTheTreeFromObject)
{
	ZrObjTest::EnsureObjects();
	UClass* Base = ZrPropTest::MakeClass(TEXT("ExecTreeBase"));
	ZrPropTest::MakeClass(TEXT("ExecTreeLeaf"), Base);
	const std::vector<std::string> Lines = RunCmd("OBJ CLASSES");
	ASSERT_FALSE(Lines.empty());
	EXPECT_EQ(Lines[0], "Object");
	// Other classes are in the tree too, so the position is searched for. Two blanks of indent
	// mean one level below Object and four mean two levels.
	size_t At = 0;
	while (At < Lines.size() && Lines[At] != "  ExecTreeBase")
		At++;
	// Guards the read of the next line and also covers a failed search, in which case At equals
	// the line count.
	ASSERT_LT(At + 1, Lines.size());
	EXPECT_EQ(Lines[At + 1], "    ExecTreeLeaf");
	size_t FieldAt = 0;
	while (FieldAt < Lines.size() && Lines[FieldAt] != "  Field")
		FieldAt++;
	ASSERT_LT(FieldAt + 2, Lines.size());
	EXPECT_EQ(Lines[FieldAt + 1].find("    "), 0u); // Field's subclasses below it
}

TEST(ObjectExec, ObjDependenciesListsOutsideReferences)
{
	FGraph P("DepPkg");
	FGraph Q("DepOther");
	UObject* A = P.Node(TEXT("A"));
	UObject* B = P.Node(TEXT("B"));
	FGraph::Ref(A, 0) = B;
	FGraph::Ref(B, 0) = Q.Node(TEXT("X"));
	// The package's objects come in object table order; a slot freed by an
	// earlier test may put B first.
	const std::vector<std::string> OfA = {"   " + P.Full("A") + " references:", "      Package " + P.PackageName};
	const std::vector<std::string> OfB = {"   " + P.Full("B") + " references:", "      Package " + P.PackageName,
	                                      "      " + Q.Full("X")};
	const UBOOL AFirst = A->GetIndex() < B->GetIndex();
	std::vector<std::string> Want = {"Dependencies of " + P.PackageName + ":"};
	for (const std::vector<std::string>& Part : {AFirst ? OfA : OfB, AFirst ? OfB : OfA})
		Want.insert(Want.end(), Part.begin(), Part.end());
	// EXCLUDE3 takes effect: the node class, which lives in a package named Package, is missing
	// from the list. EXCLUDE16 does not, as X from the other package is still listed, so a number
	// that high is outside the range the command reads.
	EXPECT_EQ(RunCmd("OBJ DEPENDENCIES PACKAGE=" + P.PackageName + " EXCLUDE3=Package EXCLUDE16=" + Q.PackageName),
	          Want);
	// Naming a package in an EXCLUDE option creates it when it does not exist. Checking for its
	// absence first and its presence afterwards pins that side effect down.
	EXPECT_EQ(FindObject<UPackage>(nullptr, TEXT("DepFresh")), nullptr);
	const std::vector<std::string> Lines =
	    RunCmd("OBJ DEPENDENCIES EXCLUDE0=DepFresh PACKAGE=" + P.PackageName + " EXCLUDE1=" + Q.PackageName);
	EXPECT_NE(FindObject<UPackage>(nullptr, TEXT("DepFresh")), nullptr);
	// One title plus three lines for each of the two nodes: its heading, its package and its
	// class, so 1 + 2 * 3 = 7. X is gone because EXCLUDE1 does take effect, and the class line is
	// back because Package is no longer excluded.
	ASSERT_EQ(Lines.size(), 7u);
	EXPECT_EQ(Lines[6], "      Class Package.RefsNode");
	EXPECT_EQ(RunCmd("OBJ DEPENDENCIES PACKAGE=NoPackageNamedSo"), (std::vector<std::string>{}));
	EXPECT_EQ(RunCmd("OBJ DEPENDENCIES"), (std::vector<std::string>{}));
}

TEST(ObjectExec, ObjListOfOnePackage)
{
	FGraph G;
	G.Node(TEXT("A"));
	// Both byte columns equal the node's property size, since it owns no further memory. The class
	// table divides that size by 1024 as an integer, so a size below 1024 shows as 0K.
	const INT Size = NodeClass()->GetPropertiesSize();
	EXPECT_EQ(RunCmd("OBJ LIST PACKAGE=" + G.PackageName),
	          (std::vector<std::string>{"Objects:", "", "Object  NumBytes  MaxBytes",
	                                    G.Full("A") + " " + Fmt(" %10i", Size) + " " + Fmt(" %10i", Size), "",
	                                    " Class  Count  NumBytes   MaxBytes ",
	                                    " RefsNode  " + Fmt("%6i", 1) + "  " + Fmt("%10i", Size / 1024) + "K  " +
	                                        Fmt("%10i", Size / 1024) + "K",
	                                    "", "1 Objects (0.000M / 0.000M)"}));
}

TEST(ObjectExec, ObjListFilters)
{
	FGraph G;
	UObject* A = G.Node(TEXT("A"));
	G.Node(TEXT("Inner"), A);
	FGraph Other;
	Other.Node(TEXT("Elsewhere"));
	// Keeps just the class and path of each object row. "RefsNode " is 9 characters long, so the
	// search from position 9 finds the blank after the path. Rows of the class table begin with a
	// blank and therefore do not match.
	auto ObjectLines = [](const std::vector<std::string>& Lines)
	{
		std::vector<std::string> Out;
		for (const std::string& L : Lines)
			if (L.rfind("RefsNode ", 0) == 0)
				Out.push_back(L.substr(0, L.find(' ', 9)));
		return Out;
	};
	const std::string Pkg = G.PackageName;
	// INSIDE also takes objects nested deeper, such as A.Inner, while PACKAGE takes only those
	// directly in the package. The result is sorted because rows come in object table order.
	std::vector<std::string> Sorted = ObjectLines(RunCmd("OBJ LIST INSIDE=" + Pkg));
	std::sort(Sorted.begin(), Sorted.end());
	EXPECT_EQ(Sorted, (std::vector<std::string>{"RefsNode " + Pkg + ".A", "RefsNode " + Pkg + ".A.Inner"}));
	EXPECT_EQ(ObjectLines(RunCmd("OBJ LIST PACKAGE=" + Pkg)), (std::vector<std::string>{"RefsNode " + Pkg + ".A"}));
	EXPECT_EQ(ObjectLines(RunCmd("OBJ LIST CLASS=RefsNode PACKAGE=" + Other.PackageName)),
	          (std::vector<std::string>{"RefsNode " + Other.PackageName + ".Elsewhere"}));
	EXPECT_EQ(ObjectLines(RunCmd("OBJ LIST CLASS=Package PACKAGE=" + Pkg)), (std::vector<std::string>{}));
}

TEST(ObjectExec, ObjListOfAnUnknownClassListsNothing)
{
	ZrObjTest::EnsureObjects();
	EXPECT_EQ(RunCmd("OBJ LIST CLASS=NoClassHere"),
	          (std::vector<std::string>{"Objects:", "", "0 Objects (0.000M / 0.000M)"}));
}

TEST(ObjectExec, ObjListWithoutFiltersPrintsOnlyTheClassTable)
{
	FGraph G;
	G.Node(TEXT("A"));
	const std::vector<std::string> Lines = RunCmd("OBJ LIST");
	ASSERT_GE(Lines.size(), 6u);
	EXPECT_EQ(Lines[2], " Class  Count  NumBytes   MaxBytes ");
	// Freed slots in the table are null and are skipped. The count is compared with the total
	// printed just before, so nothing may create or destroy objects in between.
	INT Count = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		Count += UObject::GetIndexedObject(i) ? 1 : 0;
	EXPECT_EQ(Lines.back().rfind(std::to_string(Count) + " Objects (", 0), 0u) << Lines.back();
	for (const std::string& L : Lines)
		EXPECT_NE(L, "Object  NumBytes  MaxBytes");
}

TEST(ObjectExec, MarkAndMarkCheckListObjectsMadeSince)
{
	FGraph G;
	// Called for its effect: the node class has to exist before the mark, or it would be listed
	// among the new objects beside Late when this test is the first to need it.
	NodeClass();
	FGLogScope Log;
	FLines Out;
	EXPECT_TRUE(Exec("OBJ MARK", Out));
	G.Node(TEXT("Late"));
	EXPECT_TRUE(Exec("OBJ MARKCHECK", Out));
	// Both commands report through GLog and leave the device they are given empty.
	EXPECT_TRUE(Out.Lines.empty());
	EXPECT_EQ(Log.Lines.Lines, (std::vector<std::string>{"Marking objects", "Unmarked objects:", G.Full("Late")}));
}

TEST(ObjectExec, FixedGLogAnswers)
{
	ZrObjTest::EnsureObjects();
	struct FCase
	{
		const char* Cmd;
		const char* Line;
	} Cases[] = {
	    {"OBJ ISACOUNT", "TRACK_ISA not define for this build."},
	    {"OBJ ISARESET", "TRACK_ISA not define for this build."},
	    {"GTIME", "GTime = 0.000000"},
	};
	for (const FCase& C : Cases)
	{
		// A new scope per case keeps each answer apart, so the comparison can demand exactly one
		// line in GLog and none in the command's own output.
		FGLogScope Log;
		EXPECT_EQ(RunCmd(C.Cmd), (std::vector<std::string>{})) << C.Cmd;
		EXPECT_EQ(Log.Lines.Lines, (std::vector<std::string>{C.Line})) << C.Cmd;
	}
}

TEST(ObjectExec, ObjLinkersStartsWithItsTitle)
{
	ZrObjTest::EnsureObjects();
	const std::vector<std::string> Lines = RunCmd("OBJ LINKERS");
	ASSERT_FALSE(Lines.empty());
	EXPECT_EQ(Lines[0], "Linkers:");
	// One line per open loader follows the title. The loader count is read after the command,
	// which holds as long as listing loaders opens or closes none.
	EXPECT_EQ(Lines.size(), size_t(UObject::GObjLoaders.Num()) + 1);
}

TEST(ObjectExec, ObjLinkersDescribesEachOpenLoader)
{
	ZrObjTest::EnsureObjects();
	const UBOOL OldClient = GIsClient, OldServer = GIsServer;
	GIsClient = GIsServer = 1;
	FFileManagerLinux FM;
	FM.Init(0);
	FFileManager* OldManager = GFileManager;
	// The package below is written and loaded through this local file manager. The old pointer
	// goes back before FM leaves scope.
	GFileManager = &FM;
	{
		ZrPkgTest::FPackageDir Dir;
		ZrPkgTest::FTestPackage P;
		// Together with None this makes 300 names. The table takes 300 * 4 = 1200 bytes, shown as
		// 1K. The entries take 299 * (16 + 8 * 2) = 9568 bytes, with two bytes per character and
		// the terminator as the eighth, shown as 9K.
		for (INT i = 0; i < 299; i++)
			P.Name(*FString::Printf(TEXT("Name%03i"), i)); // 7 characters each
		const std::u16string Name = Unique("LinkPkg");
		const FString Path = Dir.Save((N8(Name) + ".q").c_str(), P.Write());
		ASSERT_NE(UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning), nullptr);
		const std::vector<std::string> Lines = RunCmd("OBJ LINKERS");
		// 300 names of 4 bytes; 299 entries (None is not counted) of a
		// 16-byte header and 8 characters.
		const std::string Expected =
		    Narrow(*Path) + " (Package " + N8(Name) + "): Names=300 (1K/9K) Imports=0 (0K) Exports=0 (0K) Gen=1 Lazy=0";
		// Loaders left open by earlier tests may be listed as well, so the line is searched for
		// and not expected at a fixed position.
		EXPECT_NE(std::find(Lines.begin(), Lines.end(), Expected), Lines.end()) << Lines.back();
		// The loaders are dropped while both the directory object and this file manager still
		// exist. The inner block then ends, and only after it is the global pointer restored.
		ZrPkgTest::ResetAllLoaders();
	}
	GFileManager = OldManager;
	GIsClient = OldClient;
	GIsServer = OldServer;
}

TEST(ObjectExec, GetCutsTheValueToItsBuffer)
{
	std::string Pkg;
	FExecThingClass T(NewPackage(Pkg), "LongThing");
	FString Long;
	for (INT i = 0; i < 400; i++)
		Long += TEXT("y");
	// 400 characters go in and 255 come out, which makes 256 with a terminator. The value is cut
	// without a warning or a second line.
	T.Def<FString>(T.Label) = Long;
	EXPECT_EQ(RunCmd("GET " + T.Name + " Label"), (std::vector<std::string>{std::string(255, 'y')}));
}

/*-----------------------------------------------------------------------------
    OBJ DUMP.
-----------------------------------------------------------------------------*/

struct FDumpFixture
{
	std::string Pkg;
	UPackage* P;
	FExecThingClass T;
	UObject* A;
	// Members are initialised in the order of their declaration, and this relies on it: Pkg must
	// be a constructed string before NewPackage writes to it, and P must be set before T places
	// its class there.
	FDumpFixture() : P(NewPackage(Pkg)), T(P, "DumpThing")
	{
		A = T.New(P, TEXT("A"));
		FExecThingClass::At<INT>(A, T.Count) = 3;
		FExecThingClass::At<FString>(A, T.Label) = TEXT("hi");
		// The numbers written here, 4 to 6 for the fixed array and 8 and 9 for the dynamic one,
		// are repeated as text in Values(). The two must be changed together.
		for (INT i = 0; i < 3; i++)
			FExecThingClass::At<INT>(A, T.Vals, i) = i + 4;
		TArray<INT>& List = FExecThingClass::At<TArray<INT>>(A, T.List);
		List.AddItem(8);
		List.AddItem(9);
	}
	std::string Header(bool Recursive = false) const
	{
		return std::string("*** Property dump for object ") + (Recursive ? "(Recursive) " : "") + "'" + T.Name + " " +
		       Pkg + ".A' ***";
	}
	// Everything except the pointer-holding and native properties, which
	// never port.
	std::vector<std::string> Values(bool Count, bool Label, bool Rest) const
	{
		// Count and Label can be switched separately because each has its own category. Rest
		// stands for the properties without one. Fixed arrays print their index in square brackets
		// and dynamic arrays in round ones.
		std::vector<std::string> Out;
		if (Count)
			Out.push_back("  Count=3");
		if (Label)
			Out.push_back("  Label=hi");
		if (Rest)
			for (const char* L : {"  Vals[0]=4", "  Vals[1]=5", "  Vals[2]=6", "  List(0)=8", "  List(1)=9"})
				Out.push_back(L);
		return Out;
	}
};

TEST(ObjectExec, ObjDumpPrintsPortedProperties)
{
	FDumpFixture F;
	const std::vector<std::string> Lines = RunCmd("OBJ DUMP CLASS=" + F.T.Name + " NAME=" + F.Pkg + ".A");
	ASSERT_GE(Lines.size(), 2u);
	EXPECT_EQ(Lines[0], "");
	EXPECT_EQ(Lines[1], F.Header());
	const std::vector<std::string> Body(Lines.begin() + 2, Lines.end());
	// Lines for the pointer-holding and native properties are taken out before comparing, so the
	// test passes whether or not the command prints them and makes no claim about their text.
	std::vector<std::string> Ported;
	for (const std::string& L : Body)
		if (L.rfind("  Handle", 0) != 0 && L.rfind("  Secret", 0) != 0 && L.rfind("  Wrapped", 0) != 0)
			Ported.push_back(L);
	EXPECT_EQ(Ported, F.Values(true, true, true));
	// Giving only the object's path must produce the same output as class and name together. Here
	// the complete lines are compared, including those filtered out above.
	EXPECT_EQ(RunCmd("OBJ DUMP " + F.Pkg + ".A"), Lines);
}

TEST(ObjectExec, ObjDumpHideAndShowByCategoryOrDeclaringClass)
{
	FDumpFixture F;
	auto Body = [](const std::vector<std::string>& Lines)
	{
		std::vector<std::string> Out;
		// Starts at 2 to skip the empty line and the header that precede the values.
		for (size_t i = 2; i < Lines.size(); i++)
			if (Lines[i].rfind("  Handle", 0) != 0 && Lines[i].rfind("  Secret", 0) != 0 &&
			    Lines[i].rfind("  Wrapped", 0) != 0)
				Out.push_back(Lines[i]);
		return Out;
	};
	const std::string Obj = "OBJ DUMP " + F.Pkg + ".A ";
	EXPECT_EQ(Body(RunCmd(Obj + "HIDE=Display")), F.Values(true, false, true));
	// Several names may be joined by a comma, and they match without regard to case.
	EXPECT_EQ(Body(RunCmd(Obj + "HIDE=display,NUMBERS")), F.Values(false, false, true));
	EXPECT_EQ(Body(RunCmd(Obj + "SHOW=Numbers")), F.Values(true, false, false));
	// The name of the class that declares a property works in place of a category. Here it covers
	// everything, including the properties that have no category.
	EXPECT_EQ(Body(RunCmd(Obj + "SHOW=" + F.T.Name)), F.Values(true, true, true));
	EXPECT_EQ(Body(RunCmd(Obj + "HIDE=" + F.T.Name)), F.Values(false, false, false));
	// With both options present HIDE decides: SHOW=Numbers on its own would leave just Count, but
	// the uncategorised properties still appear and only Label is gone.
	EXPECT_EQ(Body(RunCmd(Obj + "HIDE=Display SHOW=Numbers")), F.Values(true, false, true));
}

TEST(ObjectExec, ObjDumpRecursiveHeaderAndMissingObject)
{
	FDumpFixture F;
	const std::vector<std::string> Lines = RunCmd("OBJ DUMP " + F.Pkg + ".A RECURSE=TRUE");
	ASSERT_GE(Lines.size(), 2u);
	EXPECT_EQ(Lines[1], F.Header(true));
	// The recursive form is the text export of the object: whole lines,
	// one blank of indent, every value that is not empty.
	const std::vector<std::string> Body(Lines.begin() + 2, Lines.end());
	EXPECT_EQ(Body, (std::vector<std::string>{" Count=3\r\n", " Label=\"hi\"\r\n", " Vals(0)=4\r\n", " Vals(1)=5\r\n",
	                                          " Vals(2)=6\r\n", " List(0)=8\r\n", " List(1)=9\r\n"}));
	// The message quotes what is left of the line after the object's name has been taken off,
	// hence the empty quotes here and the trailing words in the next case.
	EXPECT_EQ(RunCmd("OBJ DUMP Nobody.Here"), (std::vector<std::string>{"!No objects found using command ''"}));
	EXPECT_EQ(RunCmd("OBJ DUMP Nobody.Here trailing words"),
	          (std::vector<std::string>{"!No objects found using command 'trailing words'"}));
}

TEST(ObjectExec, ObjDumpCutsLongValues)
{
	FDumpFixture F;
	FString Long;
	for (INT i = 0; i < 3000; i++)
		Long += TEXT("x");
	FExecThingClass::At<FString>(F.A, F.T.Label) = Long;
	const std::vector<std::string> Lines = RunCmd("OBJ DUMP " + F.Pkg + ".A SHOW=Display");
	// The empty line, the header and Label. The 3000 characters are cut to 960, and the rest is
	// dropped without being carried to another line.
	ASSERT_EQ(Lines.size(), 3u);
	EXPECT_EQ(Lines[2], "  Label=" + std::string(960, 'x'));
}

/*-----------------------------------------------------------------------------
    Console functions and the profile.
-----------------------------------------------------------------------------*/

// What the console test function received: each parameter as text.
struct FConsoleCall
{
	INT Calls = 0;
	UObject* Context = nullptr;
	std::vector<std::string> Parms;
};
// The recording function is a plain function pointer with no room for test state, so it reports
// through this global. SetUp resets it before each test of the fixture.
FConsoleCall GConsoleCall;

// Stands in as the native body of the functions built by the fixture. It walks the parameter
// properties of the running function in declaration order and exports each from the frame's
// locals. Calls adds up over a test, while Context and Parms describe the latest call.
void RecordConsoleCall(UObject* Context, FFrame& Stack, void*)
{
	GConsoleCall.Calls++;
	GConsoleCall.Context = Context;
	GConsoleCall.Parms.clear();
	for (TFieldIterator<UProperty> It(Stack.Node); It; ++It)
	{
		FString Value;
		It->ExportText(0, Value, Stack.Locals, Stack.Locals, PORT_None);
		GConsoleCall.Parms.push_back(Narrow(*Value));
	}
}

struct FConsoleClass
{
	UClass* Class;
	// Creates a parameter but does not attach it: Func() chains the result into the function's
	// children afterwards. Extra carries further property flags, such as the one for optional
	// parameters.
	template <class T> static T* Parm(UObject* Outer, const TCHAR* Name, DWORD Extra = 0)
	{
		T* P = ConstructObject<T>(T::StaticClass(), Outer, FName(Name));
		P->ArrayDim = 1;
		P->PropertyFlags = CPF_Parm | Extra;
		return P;
	}
};

class ObjectConsole : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ZrObjTest::EnsureObjects();
		SavedScriptable = GIsScriptable;
		// ScriptConsoleExec refuses to run anything while this flag is off, as the end of
		// OnlyConsoleFunctionsAreHandled shows, so the fixture turns it on and TearDown restores
		// it.
		GIsScriptable = 1;
		GConsoleCall = FConsoleCall();
		const std::u16string Name = Unique("ConsoleThing");
		C.Class = ZrPropTest::MakeClass(Name.c_str());
		// Stays null until Finish() creates the object, so a test must call Func() as often as it
		// needs, then Finish(), and only then Console(), which dereferences Target.
		Target = nullptr;
	}
	void TearDown() override { GIsScriptable = SavedScriptable; }
	// Two-step build: functions need the class as outer before it links.
	UFunction* Func(const TCHAR* Name, DWORD Flags, std::initializer_list<const char*> Kinds)
	{
		UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), C.Class, FName(Name));
		std::vector<UProperty*> Parms;
		for (const char* K : Kinds)
		{
			const std::string Kind(K);
			// A trailing '?' marks a parameter as optional and is stripped from the kind, so
			// "obj?" becomes kind "obj" with the optional flag. Kinds must not be empty strings,
			// as the last character is read.
			const DWORD Optional = Kind.back() == '?' ? DWORD(CPF_OptionalParameter) : 0u;
			const std::string Base = Optional ? Kind.substr(0, Kind.size() - 1) : Kind;
			// The position is added to the name to keep it unique within the function: "int",
			// "str", "str" become int0, str1 and str2.
			const std::u16string PName = Wide(Base + std::to_string(Parms.size()));
			UProperty* P;
			if (Base == "int")
				P = FConsoleClass::Parm<UIntProperty>(F, PName.c_str(), Optional);
			else if (Base == "str")
				P = FConsoleClass::Parm<UStrProperty>(F, PName.c_str(), Optional);
			else
			{
				UObjectProperty* O = FConsoleClass::Parm<UObjectProperty>(F, PName.c_str(), Optional);
				// A "node" parameter accepts only the test's node class. The other object kind has
				// no class set, which leaves it unrestricted.
				O->PropertyClass = Base == "node" ? NodeClass() : nullptr;
				P = O;
			}
			Parms.push_back(P);
		}
		F->FunctionFlags = Flags;
		F->Func = &RecordConsoleCall;
		F->ReturnValueOffset = 0xFFFF;
		// Tail points at the link to fill next, so parameters are appended and keep the order of
		// Kinds. That order decides both how the command line is read and how the recorder lists
		// the values.
		UField** Tail = &F->Children;
		for (UProperty* P : Parms)
		{
			*Tail = P;
			Tail = &P->Next;
		}
		FArchive Ar;
		// Linking lays out the parameters, so it comes after they are chained and before ParmsSize
		// is read from the resulting size.
		F->Link(Ar, 1);
		F->NumParms = BYTE(Parms.size());
		F->ParmsSize = _WORD(F->GetPropertiesSize());
		// The function is appended behind the fields the class already has. This happens before
		// Finish(), which links the class with its functions in place.
		UField** ClassTail = &C.Class->Children;
		while (*ClassTail)
			ClassTail = &(*ClassTail)->Next;
		*ClassTail = F;
		F->Next = nullptr;
		return F;
	}
	UObject* Finish()
	{
		ZrPropTest::FinishClass(C.Class);
		Target = UObject::StaticConstructObject(C.Class, UObject::GetTransientPackage());
		return Target;
	}
	UBOOL Console(const char* Cmd, FOutputDevice& Ar, UObject* Executor = nullptr)
	{
		return Target->ScriptConsoleExec(Wide(Cmd).c_str(), Ar, Executor);
	}

	FConsoleClass C;
	UObject* Target;
	UBOOL SavedScriptable = 0;
};

TEST_F(ObjectConsole, LastStringTakesTheRestOfTheLine)
{
	Func(TEXT("ConSay"), FUNC_Console, {"int", "str", "str"});
	Finish();
	FLines Out;
	// The name matches in lower case and extra blanks are skipped. The first string takes one
	// word, while the last takes everything that remains, the semicolon and blanks included.
	EXPECT_TRUE(Console("consay  12 first the rest ; of it", Out));
	EXPECT_EQ(GConsoleCall.Calls, 1);
	EXPECT_EQ(GConsoleCall.Context, Target);
	EXPECT_EQ(GConsoleCall.Parms, (std::vector<std::string>{"12", "first", "the rest ; of it"}));
	EXPECT_TRUE(Out.Lines.empty());
}

TEST_F(ObjectConsole, ExecutorFillsALeadingObjectParameterThatAcceptsIt)
{
	Func(TEXT("ConWho"), FUNC_Console, {"node", "int"});
	Func(TEXT("ConAny"), FUNC_Console, {"obj", "int"});
	Finish();
	FGraph G;
	UObject* Who = G.Node(TEXT("Who"));
	FLines Out;
	EXPECT_TRUE(Console("ConWho 7", Out, Who));
	// The executor supplies the first parameter, so the typed 7 goes to the second one. For the
	// unrestricted parameter further down the export adds the class name and quotes around the
	// path.
	EXPECT_EQ(GConsoleCall.Parms, (std::vector<std::string>{G.PackageName + ".Who", "7"}));
	EXPECT_TRUE(Console("ConAny 8", Out, Who));
	EXPECT_EQ(GConsoleCall.Parms, (std::vector<std::string>{"RefsNode'" + G.PackageName + ".Who'", "8"}));
	// An executor the parameter does not accept is not passed: the text is
	// read for the parameter instead.
	EXPECT_TRUE(Console("ConWho None 9", Out, UObject::GetTransientPackage()));
	EXPECT_EQ(GConsoleCall.Parms, (std::vector<std::string>{"None", "9"}));
}

TEST_F(ObjectConsole, OptionalParameterMayBeLeftOut)
{
	Func(TEXT("ConOpt"), FUNC_Console, {"obj?"});
	Finish();
	FLines Out;
	// Nothing is typed for the parameter, yet the call goes ahead with an empty object reference
	// and without a warning.
	EXPECT_TRUE(Console("ConOpt", Out));
	EXPECT_EQ(GConsoleCall.Calls, 1);
	EXPECT_EQ(GConsoleCall.Parms, (std::vector<std::string>{"None"}));
	EXPECT_TRUE(Out.Lines.empty());
}

TEST_F(ObjectConsole, BadMandatoryParameterSkipsTheCall)
{
	Func(TEXT("ConBad"), FUNC_Console, {"node", "str"});
	Finish();
	FLines Out;
	// The command still counts as handled because the function was found. Only the call is
	// skipped, as the object's name cannot be resolved.
	EXPECT_TRUE(Console("ConBad NoSuchNodeAnywhere text", Out));
	EXPECT_EQ(GConsoleCall.Calls, 0);
	ASSERT_EQ(Out.Lines.size(), 1u);
	// The expected text comes from the same localisation lookup, so the test does not depend on
	// the language in use.
	EXPECT_EQ(Out.Lines[0], Narrow(Localize(TEXT("Errors"), TEXT("BadProperty"), TEXT("Core"))));
}

TEST_F(ObjectConsole, OnlyConsoleFunctionsAreHandled)
{
	Func(TEXT("ConQuiet"), 0, {"int"});
	Func(TEXT("ConLoud"), FUNC_Console, {});
	Finish();
	FLines Out;
	struct FCase
	{
		const char* Cmd;
		bool Handled;
	} Cases[] = {{"ConQuiet 1", false}, {"ConLoud", true},
	             {"", false},           {"NoSuchFunctionNameEver", false},
	             {"Ref0", false},       {"ConLoud extra words", true}};
	for (const FCase& C2 : Cases)
		EXPECT_EQ(Console(C2.Cmd, Out) != 0, C2.Handled) << C2.Cmd;
	// Two of the cases reach the function: ConLoud alone and ConLoud with surplus words, which are
	// ignored because it takes no parameters.
	EXPECT_EQ(GConsoleCall.Calls, 2);
	GIsScriptable = 0;
	EXPECT_FALSE(Console("ConLoud", Out));
}

TEST(ObjectExec, ProfilingStackDepthSetsTheLimitAndResetsTheProfile)
{
	ZrObjTest::EnsureObjects();
	UClass* Owner = ZrPropTest::MakeClass(TEXT("ProfDepthOwner"));
	UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
	const INT Saved = GMaxScriptProfilingStackDepth;
	struct FCase
	{
		// Without a number the limit becomes 1000000. Text that is not a number is read as 0 and
		// is not rejected.
		const char* Cmd;
		INT Depth;
	} Cases[] = {{"PROFILINGSTACKDEPTH", 1000000}, {"PROFILINGSTACKDEPTH 5", 5}, {"PROFILINGSTACKDEPTH abc", 0}};
	for (const FCase& C : Cases)
	{
		// The counters are set to non-zero values again in each round, so each form of the command
		// must clear them by itself. GTicks restarts at 1, not at 0.
		F->CallCount = 3;
		F->CycleCount = 99;
		GTicks = 500;
		EXPECT_EQ(RunCmd(C.Cmd), (std::vector<std::string>{})) << C.Cmd;
		EXPECT_EQ(GMaxScriptProfilingStackDepth, C.Depth) << C.Cmd;
		EXPECT_EQ(GTicks, 1u);
		EXPECT_EQ(F->CallCount, 0u);
		EXPECT_EQ(F->CycleCount, 0u);
	}
	F->CallCount = 3;
	RunCmd("RESETPROFILE");
	EXPECT_EQ(F->CallCount, 0u);
	GMaxScriptProfilingStackDepth = Saved;
}

TEST(ObjectExec, DumpProfileListsCalledFunctionsByTime)
{
	ZrObjTest::EnsureObjects();
	// Clears counts left by earlier tests, since the dump would list any function with calls and
	// the exact comparison below would fail.
	UObject::ResetProfilingData();
	FGraph G("ProfPkg");
	UClass* Owner = ConstructObject<UClass>(UClass::StaticClass(), G.Package, FName(TEXT("Owner")));
	UFunction* Slow = ConstructObject<UFunction>(UFunction::StaticClass(), Owner, FName(TEXT("Slow")));
	UFunction* Fast = ConstructObject<UFunction>(UFunction::StaticClass(), Owner, FName(TEXT("Fast")));
	UFunction* Idle = ConstructObject<UFunction>(UFunction::StaticClass(), Owner, FName(TEXT("Idle")));
	Fast->CallCount = 2;
	Fast->CycleCount = 8000;
	Slow->CallCount = 8;
	Slow->CycleCount = 40000;
	// Idle has cycles but no calls and must not be listed: the number of calls decides whether a
	// function appears.
	Idle->CycleCount = 5;
	const DOUBLE SavedSpc = GSecondsPerCycle;
	// With one nanosecond per cycle and 4 ticks, Slow's 40000 cycles are 40 microseconds, or 10
	// per tick, and its 8 calls are 2 per tick. Fast's 8000 cycles give 2 per tick and its 2 calls
	// give 0.5. Fast is filled in first, but Slow is printed first for its larger time.
	GSecondsPerCycle = 1e-9;
	GTicks = 4;
	// The name column is 64 wide: 56 blanks plus the 8 letters of "Function", matching the row of
	// 64 dashes.
	const std::string Pad(56, ' ');
	EXPECT_EQ(
	    RunCmd("DUMPPROFILE"),
	    (std::vector<std::string>{"Profile of 4 ticks:", Pad + "Function      usec/tick   calls/tick",
	                              std::string(64, '-') + "  " + std::string(13, '-') + "  " + std::string(11, '-'),
	                              G.PackageName + ".Owner.Slow        10.0000       2.0000",
	                              G.PackageName + ".Owner.Fast         2.0000       0.5000"}));
	GSecondsPerCycle = SavedSpc;
	UObject::ResetProfilingData();
}

TEST(ObjectExec, ObjVfHashCountsEachBucket)
{
	ZrObjTest::EnsureObjects();
	UClass* Class = ZrPropTest::MakeClass(TEXT("ExecHashed"));
	for (const TCHAR* Name : {TEXT("HashOne"), TEXT("HashTwo")})
	{
		UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Class, FName(Name));
		// Each function is put at the head of the class's children before the class is finished.
		F->Next = Class->Children;
		Class->Children = F;
	}
	ZrPropTest::FinishClass(Class);
	const std::vector<std::string> Lines = RunCmd("OBJ VFHASH");
	ASSERT_FALSE(Lines.empty());
	EXPECT_EQ(Lines[0], "Class VfHashes:");
	size_t At = 0;
	while (At < Lines.size() && Lines[At] != "ExecHashed:")
		At++;
	// A class takes its name line plus 256 bucket lines, so this makes the last read, at At + 256,
	// valid and also fails when the name was not found.
	ASSERT_LT(At + 256, Lines.size());
	INT Sum = 0;
	for (INT b = 0; b < 256; b++)
	{
		INT Bucket = -1, Count = -1;
		ASSERT_EQ(std::sscanf(Lines[At + 1 + b].c_str(), "   %d: %d", &Bucket, &Count), 2);
		EXPECT_EQ(Bucket, b);
		Sum += Count;
	}
	// Which buckets the two names fall into is left open; the sum has to be 2 even if they share
	// one.
	EXPECT_EQ(Sum, 2);
	// Apart from the title, the output must divide into blocks of 257 lines, which checks the
	// shape for the other classes as well.
	EXPECT_EQ((Lines.size() - 1) % 257, 0u);
}

TEST(ObjectExec, ObjGarbageCollectsEvenUnderNoGC)
{
	FGraph G;
	UObject* Kept = G.Node(TEXT("Kept"));
	UObject* Held = G.Node(TEXT("Held"));
	G.Node(TEXT("Dropped"));
	FGraph::Ref(Kept, 0) = Held;
	// Kept is a root and Held survives through the reference from it. The package is rooted too,
	// so the lookups by path still work afterwards, and Dropped shows that a rooted package does
	// not keep its contents alive.
	FRootScope Roots{Kept, G.Package};
	const UBOOL SavedNoGC = GNoGC;
	GNoGC = 1;
	FGLogScope Log;
	EXPECT_EQ(RunCmd("OBJ GARBAGE"), (std::vector<std::string>{}));
	// The command collects despite the flag and must leave it as it was. The saved value is put
	// back only after this check.
	EXPECT_EQ(GNoGC, 1);
	GNoGC = SavedNoGC;
	EXPECT_EQ(FindObject<UObject>(ANY_PACKAGE, Wide(G.PackageName + ".Dropped").c_str()), nullptr);
	EXPECT_EQ(FindObject<UObject>(ANY_PACKAGE, Wide(G.PackageName + ".Held").c_str()), Held);
	ASSERT_FALSE(Log.Lines.Lines.empty());
	EXPECT_EQ(Log.Lines.Lines[0], "Collecting garbage");
}
} // namespace

TEST(ObjectExec, ScriptProfileSwitchesCycleCounting)
{
	ZrObjTest::EnsureObjects();
	const UBOOL Saved = GIsScriptProfiling;
	// Starts from a known off state, because the word-less form used below flips the current
	// setting instead of setting a fixed one.
	GIsScriptProfiling = 0;
	EXPECT_EQ(RunCmd("SCRIPTPROFILE ON"), (std::vector<std::string>{"Script profiling on"}));
	EXPECT_TRUE(GIsScriptProfiling);
	EXPECT_EQ(RunCmd("SCRIPTPROFILE OFF"), (std::vector<std::string>{"Script profiling off"}));
	EXPECT_FALSE(GIsScriptProfiling);
	// Without ON or OFF the command toggles: the flag is off at this point, so the first call
	// turns it on and the second, in lower case, turns it off again.
	RunCmd("SCRIPTPROFILE");
	EXPECT_TRUE(GIsScriptProfiling);
	RunCmd("scriptprofile");
	EXPECT_FALSE(GIsScriptProfiling);
	GIsScriptProfiling = Saved;
}
