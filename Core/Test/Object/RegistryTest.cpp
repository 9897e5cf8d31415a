// The registry of drivers, objects and preferences read from the [Public]
// sections of localisation files, and ParseParms.
#include "ConfigTestSupport.h"
#include "ZrRegistry.h"
#include "ZrSystem.h"
#include "ZrSubsystem.h"
#include "ZrFactory.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ZrConfigTest;

namespace
{
// Points GSys at a system object of its own, whose search paths lead into the test's directory, so
// that the registry sees only files a test has written. The registry's lists are static members of
// UObject and outlive a test, which is why they are emptied afterwards.
class Registry : public FConfigTest
{
protected:
	void SetUp() override
	{
		FConfigTest::SetUp();
		SavedSys = GSys;
		Sys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
		// Only the directory part of a pattern matters to the registry: the tests put .int and
		// .det files there and they are found although the patterns ask for .q and .zx.
		Sys->Paths.AddItem(W(Root + "/install/System/*.q").c_str());
		Sys->Paths.AddItem(W(Root + "/install/Extra/*.zx").c_str());
		// An entry without directory or wildcard; every query has to cope with it in the list.
		Sys->Paths.AddItem(u"NoPatternHere");
		GSys = Sys;
		// With no cached language the next query takes the current one as new and rebuilds the
		// lists.
		UObject::GObjCachedLanguage[0] = 0;
	}
	void TearDown() override
	{
		// Put back before the lists are emptied, so later code no longer reaches this test's
		// paths.
		GSys = SavedSys;
		UObject::GObjDrivers.Empty();
		UObject::GObjPreferences.Empty();
		UObject::GObjCachedLanguage[0] = 0;
		FConfigTest::TearDown();
	}
	// Writes a file below the install directory. The extension is part of Name, so it serves for
	// .det files too.
	void Int(const std::string& Dir, const std::string& Name, const std::string& Text)
	{
		Put(Root + "/install/" + Dir + "/" + Name, Text);
	}
	// Keeps the order of the list. Tests that read several files from one directory sort the
	// result, as the order of files there is not fixed.
	static std::vector<std::string> Names(const TArray<FRegistryObjectInfo>& List)
	{
		std::vector<std::string> Out;
		for (INT i = 0; i < List.Num(); i++)
			Out.push_back(Narrow(*List(i).Name));
		return Out;
	}

	USystem* Sys = nullptr;
	USystem* SavedSys = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(Registry, ObjectsByClassAndMetaClass)
{
	// Each row tests one rule: the brackets are optional, the meta class is compared without
	// regard to case, and a different meta class, a leading semicolon, an unknown key or another
	// section keeps an entry out.
	Int("System", "Devices.int",
	    "[Public]\n"
	    "Object=(Name=Devices.Fast,Class=Class,MetaClass=Core.Subsystem,Description=\"Fast, and quiet\")\n"
	    "Object=Name=Devices.Plain,Class=Class,MetaClass=core.subsystem\n"
	    "Object=(Name=Devices.Other,Class=Class,MetaClass=Core.Commandlet)\n"
	    "Object=(Name=Devices.Buffer,Class=TextBuffer,Autodetect=Yes)\n"
	    "Object=(Name=Devices.Meta,Class=TextBuffer,MetaClass=Core.Subsystem)\n"
	    ";Object=(Name=Devices.Comment,Class=Class,MetaClass=Core.Subsystem)\n"
	    "Unknown=(Name=Devices.Unknown,Class=Class,MetaClass=Core.Subsystem)\n"
	    "[Other]\n"
	    "Object=(Name=Devices.WrongSection,Class=Class,MetaClass=Core.Subsystem)\n");
	Int("Extra", "More.int", "[Public]\nObject=(Name=More.Slow,Class=Class,MetaClass=Core.Subsystem)\n");
	Int("Extra", "NoPublic.int", "[Private]\nObject=(Name=NoPublic.X,Class=Class,MetaClass=Core.Subsystem)\n");

	TArray<FRegistryObjectInfo> Found;
	UObject::GetRegistryObjects(Found, UClass::StaticClass(), USubsystem::StaticClass());
	// The entries of one file stay in file order, and System comes before Extra as in the search
	// paths.
	EXPECT_EQ(Names(Found), (Strings{"Devices.Fast", "Devices.Plain", "More.Slow"}));
	// The comma inside the quotes belongs to the value and does not start a new field.
	EXPECT_EQ(Narrow(*Found(0).Description), "Fast, and quiet");
	EXPECT_EQ(Narrow(*Found(0).Class), "Class");

	// Appended: the array is not emptied first. A query without a meta
	// class finds the entries whose meta class is empty; the class is
	// compared by its bare name.
	UObject::GetRegistryObjects(Found, UTextBuffer::StaticClass(), nullptr);
	// Devices.Meta has the right class too, but it names a meta class and so stays out.
	EXPECT_EQ(Names(Found), (Strings{"Devices.Fast", "Devices.Plain", "More.Slow", "Devices.Buffer"}));
	EXPECT_EQ(Narrow(*Found(3).Autodetect), "Yes");
	EXPECT_EQ(Found(3).MetaClass.Len(), 0);
}

TEST_F(Registry, TheLanguageFileReplacesTheIntFile)
{
	Int("System", "Pkg.int", "[Public]\nObject=(Name=Pkg.IntOnly,Class=Class,MetaClass=Core.Subsystem)\n");
	Int("System", "Pkg.det", "[Public]\nObject=(Name=Pkg.Det,Class=Class,MetaClass=Core.Subsystem)\n");
	Int("System", "Half.int", "[Public]\nObject=(Name=Half.Int,Class=Class,MetaClass=Core.Subsystem)\n");
	// A language file without a [Public] section does not replace anything, so Half.int still
	// counts after the switch to det, while Pkg.det pushes out Pkg.int.
	Int("System", "Half.det", "[Nothing]\nA=1\n");
	TArray<FRegistryObjectInfo> Found;
	UObject::GetRegistryObjects(Found, UClass::StaticClass(), USubsystem::StaticClass());
	// This local hides the fixture's Int method from here on, so all files have to be written
	// above.
	std::vector<std::string> Int = Names(Found);
	std::sort(Int.begin(), Int.end());
	EXPECT_EQ(Int, (Strings{"Half.Int", "Pkg.IntOnly"}));

	// Another language: rebuilt on the next query without a forced refresh.
	UObject::SetLanguage(u"det");
	Found.Empty();
	UObject::GetRegistryObjects(Found, UClass::StaticClass(), USubsystem::StaticClass());
	std::vector<std::string> Det = Names(Found);
	std::sort(Det.begin(), Det.end());
	EXPECT_EQ(Det, (Strings{"Half.Int", "Pkg.Det"}));
}

TEST_F(Registry, RebuiltOnlyForANewLanguageOrWhenForced)
{
	Int("System", "Pkg.int", "[Public]\nObject=(Name=Pkg.A,Class=Class,MetaClass=Core.Subsystem)\n");
	UObject::CacheDrivers();
	const INT Count = UObject::GObjDrivers.Num();
	// A blank entry as a marker: it survives as long as the list is left alone and vanishes with a
	// rebuild. The count therefore stays at Count + 1 until the list is built anew.
	new (UObject::GObjDrivers) FRegistryObjectInfo;
	UObject::CacheDrivers();
	EXPECT_EQ(UObject::GObjDrivers.Num(), Count + 1);
	// The same language in capitals is not a new one, so the marker stays.
	UObject::SetLanguage(u"INT");
	UObject::CacheDrivers();
	EXPECT_EQ(UObject::GObjDrivers.Num(), Count + 1);
	UObject::CacheDrivers(1);
	EXPECT_EQ(UObject::GObjDrivers.Num(), Count);
	new (UObject::GObjDrivers) FRegistryObjectInfo;
	UObject::SetLanguage(u"det");
	UObject::CacheDrivers();
	// The count is the same for det because there is no Pkg.det and the entry comes from Pkg.int
	// again.
	EXPECT_EQ(UObject::GObjDrivers.Num(), Count);
}

TEST_F(Registry, OneEntryPerLanguageFile)
{
	// None of these files has a [Public] section: the language entries come from the file
	// extensions. Libraries, packages and the like must not show up as languages, whatever the
	// case of the extension.
	for (const char* F : {"Core.int", "Core.det", "Core.so", "Core.q", "Core.ILK"})
		Put(Install + "/" + F, "[General]\nA=1\n");
	TArray<FRegistryObjectInfo> Found;
	UObject::GetRegistryObjects(Found, UClass::StaticClass(), ULanguage::StaticClass());
	std::vector<std::string> Langs = Names(Found);
	std::sort(Langs.begin(), Langs.end());
	EXPECT_EQ(Langs, (Strings{"det", "int"}));
	EXPECT_EQ(Narrow(*Found(0).MetaClass), "Core.Language");
}

TEST_F(Registry, PreferencesFormATreeByCaption)
{
	Int("System", "Prefs.int",
	    "[Public]\n"
	    "Preferences=(Caption=Advanced,Parent=)\n"
	    "Preferences=(Caption=Rendering,Parent=Advanced,Class=Prefs.Device,Category=Display,Immediate=True)\n"
	    "Preferences=(Caption=Audio,Parent=advanced,Class=Prefs.Sound,Immediate=0)\n"
	    "!Preferences=(Caption=Hidden,Parent=Advanced)\n");
	TArray<FPreferencesInfo> Found;
	// A leftover entry that has to go: unlike GetRegistryObjects, this query empties the array
	// first, so 2 entries remain and not 3.
	new (Found) FPreferencesInfo;
	UObject::GetPreferences(Found, u"Advanced");
	// Audio is found although it spells its parent in lower case, and the line that starts with an
	// exclamation mark is not an entry.
	ASSERT_EQ(Found.Num(), 2);
	EXPECT_EQ(Narrow(*Found(0).Caption), "Rendering");
	EXPECT_EQ(Narrow(*Found(0).Class), "Prefs.Device");
	EXPECT_EQ(Narrow(*Found(0).Category), "Display");
	EXPECT_TRUE(Found(0).Category.GetFlags() & RF_Native);
	EXPECT_TRUE(Found(0).Immediate);
	EXPECT_EQ(Narrow(*Found(1).Caption), "Audio");
	EXPECT_FALSE(Found(1).Immediate);
	EXPECT_TRUE(Found(1).Category == NAME_None);
	UObject::GetPreferences(Found, u"");
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Narrow(*Found(0).Caption), "Advanced");
}

TEST_F(Registry, ParseParmsSetsNamedProperties)
{
	UClass* C = MakeClass(Package(Unique("PPkg")), Unique("Parms"), UObject::StaticClass(), 0);
	UIntProperty* Speed = Prop<UIntProperty>(C, u"Speed", 0);
	UStrProperty* Title = Prop<UStrProperty>(C, u"Title", 0);
	UIntProperty* MaxSpeed = Prop<UIntProperty>(C, u"MaxSpeed", 0);
	Finish(C);
	UObject* Obj = New(C, UObject::GetTransientPackage());
	// MaxSpeed stands first on purpose, as it ends in the name of another property. A search for
	// "Speed=" that ignored word boundaries would stop inside it and give Speed the value 3.
	Obj->ParseParms(u"MaxSpeed=3 Speed=10 Title=Big");
	EXPECT_EQ(At<INT>(Obj, Speed), 10);
	EXPECT_EQ(At<INT>(Obj, MaxSpeed), 3);
	EXPECT_EQ(Narrow(*At<FString>(Obj, Title)), "Big");
	Obj->ParseParms(u"Title=\"Two words\"");
	EXPECT_EQ(Narrow(*At<FString>(Obj, Title)), "Two words");
	Obj->ParseParms(nullptr);
	// Still 10 from the first call: neither a text that does not mention Speed nor a null one
	// changes it.
	EXPECT_EQ(At<INT>(Obj, Speed), 10);
}

TEST(RegistryDeathTest, QueriesNeedAClassAndForClassesAMetaClass)
{
	TArray<FRegistryObjectInfo> Found;
	// The statement runs in a child process, so the exit and the objects set up there do not touch
	// this one.
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    UObject::GetRegistryObjects(Found, nullptr, nullptr);
	    },
	    testing::ExitedWithCode(1), "Class");
	// Null is refused only when classes are asked for; the text buffer query above may leave the
	// meta class out.
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    UObject::GetRegistryObjects(Found, UClass::StaticClass(), nullptr);
	    },
	    testing::ExitedWithCode(1), "MetaClass");
}
} // namespace
