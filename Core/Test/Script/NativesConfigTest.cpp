// The configuration natives of script (SaveConfig, StaticSaveConfig,
// ResetConfig, ClearConfig, StaticClearConfig) act through the class's
// configuration file.
#include "ConfigTestSupport.h"
#include "NativesMathSupport.h"

#include <gtest/gtest.h>

using namespace ZrConfigTest;

namespace
{
// Each test must call MakeSettings first: until then the class and property pointers are null and
// the section name is empty.
class NativesConfig : public FConfigTest
{
protected:
	void MakeSettings()
	{
		PkgName = Unique("NatCfgPkg");
		ClassName = Unique("NatSettings");
		Section = Narrow(PkgName.c_str()) + "." + Narrow(ClassName.c_str());
		// The class is given the configuration name System, yet the tests find its values in
		// Korrin.ini, under a section named package, dot, class.
		Class = MakeClass(Package(PkgName), ClassName, UObject::StaticClass(), CLASS_Config, u"System");
		Count = Prop<UIntProperty>(Class, u"Count");
		Title = Prop<UStrProperty>(Class, u"Title");
		Finish(Class);
	}
	template <typename R = INT> void Run(const char* Func, UObject* Obj, const char* PropName = nullptr)
	{
		ZrNativesTest::FCode C;
		// A null PropName writes no operand at all, while an empty string writes an empty string
		// operand. The two are different calls for a native that takes a property name.
		if (PropName)
			ZrNativesTest::S(C, PropName);
		ZrNativesTest::CallName<R>(Func, C, Obj);
	}

	std::u16string PkgName, ClassName;
	std::string Section;
	UClass* Class = nullptr;
	UIntProperty* Count = nullptr;
	UStrProperty* Title = nullptr;
};
} // namespace

TEST_F(NativesConfig, SaveAndClearFromScript)
{
	MakeSettings();
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	At<INT>(Obj, Count) = 42;
	At<FString>(Obj, Title) = u"Saved";
	Run("SaveConfig", Obj);
	std::string Text = UserFile("Korrin.ini");
	EXPECT_NE(Text.find("[" + Section + "]"), std::string::npos) << Text;
	EXPECT_NE(Text.find("Count=42\n"), std::string::npos) << Text;

	// The class's defaults save through StaticSaveConfig.
	At<INT>(Class->GetDefaultObject(), Count) = 7;
	// Obj itself still holds 42, so finding 7 in the file shows that the values came from the
	// default object.
	Run("StaticSaveConfig", Obj);
	EXPECT_NE(UserFile("Korrin.ini").find("Count=7\n"), std::string::npos);

	// One property cleared: its key goes, the other stays.
	Run("ClearConfig", Obj, "Count");
	// Text is a copy of the file's contents, so it must be read again after each native that
	// changes the file.
	Text = UserFile("Korrin.ini");
	EXPECT_EQ(Text.find("Count="), std::string::npos) << Text;
	EXPECT_NE(Text.find("Title=Saved"), std::string::npos) << Text;

	// An empty name clears every configuration property of the class.
	Run("StaticClearConfig", Obj, "");
	Text = UserFile("Korrin.ini");
	EXPECT_EQ(Text.find("Title="), std::string::npos) << Text;
}

TEST_F(NativesConfig, ResetConfigReadsTheDefaultIni)
{
	MakeSettings();
	WriteBytes("Default.ini", "[" + Section + "]\nCount=11\n");
	WriteBytes("Korrin.ini", "[" + Section + "]\nCount=3\n");
	UObject* Obj = New(Class, UObject::GetTransientPackage());
	Obj->LoadConfig();
	// This has to hold before the reset: the two files differ, and unless 3 was loaded from
	// Korrin.ini, the 11 below would prove nothing.
	ASSERT_EQ(At<INT>(Obj, Count), 3);
	Run("ResetConfig", Obj, "");
	// A new object loads its value afresh, so 11 shows that the reset reached the stored
	// configuration and not just Obj.
	UObject* Fresh = New(Class, UObject::GetTransientPackage());
	Fresh->LoadConfig();
	EXPECT_EQ(At<INT>(Fresh, Count), 11);
}
