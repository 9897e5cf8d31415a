// The Object natives that read and write a property by its name as text,
// and the list of per-object configuration sections of an ini file.
#include "ConfigTestSupport.h"
#include "NativesMathSupport.h"

#include <string>
#include <vector>

using namespace ZrNativesTest;
using ZrConfigTest::FConfigTest;
using ZrObjTest::Narrow;

namespace
{
// A property flag: the property is constant to script.
constexpr DWORD PropConst = 0x00000002;

class NativesPropertyText : public FConfigTest
{
protected:
	UClass* Class = nullptr;
	UIntProperty* Count = nullptr;
	UIntProperty* Trio = nullptr;
	UStrProperty* Title = nullptr;
	UBoolProperty* On = nullptr;
	UIntProperty* Fixed = nullptr;
	UIntProperty* Hidden = nullptr;
	UObject* Obj = nullptr;

	void SetUp() override
	{
		FConfigTest::SetUp();
		EnsureNatives();
		const std::u16string Name = Unique("PropText");
		Class = MakeClass(Package(Unique("PropTextPkg")), Name, UObject::StaticClass(), 0);
		Count = Prop<UIntProperty>(Class, u"Count", 0);
		Trio = Prop<UIntProperty>(Class, u"Trio", 0, 3);
		Title = Prop<UStrProperty>(Class, u"Title", 0);
		On = Prop<UBoolProperty>(Class, u"bOn", 0);
		Fixed = Prop<UIntProperty>(Class, u"Fixed", PropConst);
		Hidden = Prop<UIntProperty>(Class, u"Hidden", 0);
		for (UProperty* P : std::initializer_list<UProperty*>{Count, Trio, Title, On, Fixed})
			P->SetFlags(RF_Public);
		Hidden->ClearFlags(RF_Public);
		Finish(Class);
		Obj = New(Class, UObject::GetTransientPackage());
	}

	std::string Get(const char* PropName)
	{
		FCode C;
		S(C, PropName);
		return Narrow(CallName<FString>("GetPropertyText", C, Obj));
	}
	UBOOL Set(const char* PropName, const char* Value)
	{
		FCode C;
		S(S(C, PropName), Value);
		return CallName<UBOOL>("SetPropertyText", C, Obj);
	}
};
} // namespace

TEST_F(NativesPropertyText, GetExportsEveryElementJoinedByCommas)
{
	At<INT>(Obj, Count) = -42;
	for (INT i = 0; i < 3; i++)
		At<INT>(Obj, Trio, i) = i + 1;
	At<FString>(Obj, Title) = FString(u"Hello there");
	struct
	{
		const char* Name;
		std::string Want;
	} Cases[] = {
	    {"Count", "-42"},
	    // The name is found whatever its letter case.
	    {"COUNT", "-42"},
	    {"Trio", "1,2,3"},
	    {"Title", "Hello there"},
	    {"Fixed", "0"},
	    // Missing or not public: nothing.
	    {"Hidden", ""},
	    {"NoSuchProperty", ""},
	    {"", ""},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Get(C.Name), C.Want) << C.Name;
	// Booleans are exported with the language's words.
	EXPECT_EQ(Get("bOn"), Narrow(GFalse));
	At<DWORD>(Obj, On) |= On->BitMask;
	EXPECT_EQ(Get("bOn"), Narrow(GTrue));
}

TEST_F(NativesPropertyText, SetImportsIntoTheFirstElementOfPublicVariablesOnly)
{
	At<INT>(Obj, Fixed) = 5;
	At<INT>(Obj, Hidden) = 6;
	struct
	{
		const char* Name;
		const char* Value;
		UBOOL Want;
	} Cases[] = {
	    {"Count", "17", 1},
	    {"title", "Set by name", 1},
	    {"Trio", "9", 1},
	    {"bOn", "True", 1},
	    // Constant, not public or missing: refused, nothing changes.
	    {"Fixed", "1", 0},
	    {"Hidden", "1", 0},
	    {"Nothing", "1", 0},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Set(C.Name, C.Value), C.Want) << C.Name;
	EXPECT_EQ(At<INT>(Obj, Count), 17);
	EXPECT_EQ(Narrow(At<FString>(Obj, Title)), "Set by name");
	EXPECT_EQ(At<INT>(Obj, Trio, 0), 9);
	EXPECT_EQ(At<INT>(Obj, Trio, 1), 0);
	EXPECT_TRUE(At<DWORD>(Obj, On) & On->BitMask);
	EXPECT_EQ(At<INT>(Obj, Fixed), 5);
	EXPECT_EQ(At<INT>(Obj, Hidden), 6);
	// Whatever the import makes of the text, the answer is 1; the round
	// trip through the text gives the value back.
	EXPECT_EQ(Set("Count", "not a number"), 1u);
	EXPECT_EQ(Set("Count", "-3"), 1u);
	EXPECT_EQ(Get("Count"), "-3");
}

TEST_F(NativesPropertyText, PerObjectNamesListsTheClassSectionsInFileOrder)
{
	// "Engine.q" exists in the working folder, so "Engine.Foo" is a class's
	// section; "Nowhere.Bar" has no package file and is kept when no class
	// is asked for.
	WriteInstalled("Engine.q", "x");
	WriteInstalled("PerObj.ini", "[First Widget]\nA=1\n"
	                             "[Engine.Foo]\nB=2\n"
	                             "[Other Gadget]\nC=3\n"
	                             "[Second widget]\nD=4\n"
	                             "[Nowhere.Bar]\nE=5\n"
	                             "[Plain]\nF=6\n");
	auto List = [&](std::initializer_list<const char*> Args, INT Extra = -1)
	{
		FCode C;
		for (const char* A : Args)
			S(C, A);
		if (Extra >= 0)
			C.Byte(EX_IntConst).Int(Extra);
		std::vector<std::string> Out;
		TArray<FString> Got = CallName<TArray<FString>>("GetPerObjectNames", C, Obj);
		for (INT i = 0; i < Got.Num(); i++)
			Out.push_back(Narrow(Got(i)));
		return Out;
	};
	typedef std::vector<std::string> FList;
	EXPECT_EQ(List({"PerObj.ini", "Widget"}), (FList{"First Widget", "Second widget"}));
	EXPECT_EQ(List({"PerObj.ini", "Gadget"}), (FList{"Other Gadget"}));
	// No class: every section but the class's.
	EXPECT_EQ(List({"PerObj.ini", ""}),
	          (FList{"First Widget", "Other Gadget", "Second widget", "Nowhere.Bar", "Plain"}));
	EXPECT_EQ(List({"PerObj.ini", "Widget"}, 1), (FList{"First Widget"}));
	EXPECT_EQ(List({"PerObj.ini", "Widget"}, 0), FList{});
	// The class left out: the object's own class, which no section names.
	EXPECT_EQ(List({"PerObj.ini"}), FList{});
	// Only bare file names in the main ini's folder are read.
	ZrConfigTest::FEventLogCapture Log;
	EXPECT_EQ(List({"../PerObj.ini", ""}), FList{});
	EXPECT_EQ(List({"/etc/PerObj.ini", ""}), FList{});
	EXPECT_TRUE(Log.Contains("bad ini name")) << (Log.Lines.empty() ? "" : Log.Lines[0]);
}
