// Localised properties: where each value is looked up, struct and array
// keys, per-object texts, reports of missing texts, and the language
// switch at run time.
#include "ConfigTestSupport.h"
#include "ZrParse.h"

#include <gtest/gtest.h>

using namespace ZrConfigTest;

namespace
{
class LocalizedProp : public FConfigTest
{
protected:
	// Class Menu<n> in package Menus<n> with a localised Title and a
	// localised static array Names[3].
	void MakeMenu(DWORD ClassFlags = CLASS_Localized)
	{
		// Fresh names keep classes and text files of different tests apart.
		PkgName = Unique("Menus");
		ClassName = Unique("Menu");
		Pkg = Package(PkgName);
		Class = MakeClass(Pkg, ClassName, UObject::StaticClass(), ClassFlags);
		Title = Prop<UStrProperty>(Class, u"Title", CPF_Localized);
		Names = Prop<UStrProperty>(Class, u"Names", CPF_Localized, 3);
		// Has no CPF_Localized, so a text for it in the file must be ignored.
		Plain = Prop<UStrProperty>(Class, u"Plain", 0);
		// Comes after the last Prop, as in the other tests here that build a class.
		Finish(Class);
	}
	// The extension is the language and the file name is the package, so a package has one file
	// per language.
	void Loc(const std::string& Ext, const std::string& Text)
	{
		WriteInstalled(Narrow(PkgName.c_str()) + "." + Ext, Text);
	}
	std::string Sec() const { return "[" + Narrow(ClassName.c_str()) + "]\n"; }

	std::u16string PkgName, ClassName;
	UPackage* Pkg = nullptr;
	UClass* Class = nullptr;
	UStrProperty* Title = nullptr;
	UStrProperty* Names = nullptr;
	UStrProperty* Plain = nullptr;
};

TEST_F(LocalizedProp, DefaultsReadTheirClassSectionInTheCurrentLanguage)
{
	MakeMenu();
	// Names[0] is left out on purpose and stays empty, while Plain has a text that must not be
	// taken. The [Main] section is for the object of that name, not for the class.
	Loc("int", Sec() + "Title=Main menu\nNames[1]=Second\nNames[2]=Third\nPlain=no\n[Main]\nTitle=Page\n");
	Loc("det", Sec() + "Title=Hauptmenue\n[Main]\nTitle=Seite\n");
	UObject* Defaults = Class->GetDefaultObject();
	Defaults->LoadLocalized();
	EXPECT_EQ(Narrow(*At<FString>(Defaults, Title)), "Main menu");
	EXPECT_EQ(At<FString>(Defaults, Names, 0).Len(), 0);
	EXPECT_EQ(Narrow(*At<FString>(Defaults, Names, 1)), "Second");
	EXPECT_EQ(At<FString>(Defaults, Plain).Len(), 0);

	UObject* Page = New(Class, Pkg, u"Main");
	Page->LoadLocalized();
	EXPECT_EQ(Narrow(*At<FString>(Page, Title)), "Page");

	// Switching the language reloads every object and the class defaults:
	// the language's own file first, the .int file for what it lacks.
	UObject::SetLanguage(u"det");
	EXPECT_EQ(Narrow(*At<FString>(Page, Title)), "Seite");
	EXPECT_EQ(Narrow(UObject::GetLanguage()), "det");
	EXPECT_EQ(Narrow(*At<FString>(Defaults, Title)), "Hauptmenue");
	// The .det file has no Names[2], so this text comes from the .int file although the Title
	// beside it is German.
	EXPECT_EQ(Narrow(*At<FString>(Defaults, Names, 2)), "Third");
	// Upper case selects the same language, and the .int texts replace the German ones again.
	UObject::SetLanguage(u"INT");
	EXPECT_EQ(Narrow(*At<FString>(Defaults, Title)), "Main menu");
	EXPECT_EQ(Narrow(*At<FString>(Page, Title)), "Page");
}

TEST_F(LocalizedProp, AClassWithoutTheFlagKeepsItsValues)
{
	// Title still has CPF_Localized, but without CLASS_Localized on the class its properties are
	// not looked up.
	MakeMenu(0);
	Loc("int", Sec() + "Title=Main menu\n");
	UObject* Defaults = Class->GetDefaultObject();
	At<FString>(Defaults, Title) = u"Kept";
	Defaults->LoadLocalized();
	EXPECT_EQ(Narrow(*At<FString>(Defaults, Title)), "Kept");
}

TEST_F(LocalizedProp, ObjectsReadTheirOwnSection)
{
	MakeMenu();
	// [Button1] is a decoy: a per-object button that read a section of its own name would get
	// "Wrong".
	Loc("int", "[Page1]\nTitle=First page\n[Button1]\nTitle=Wrong\n[Page1x]\nButton1.Title=Press\n");
	UObject* Page = New(Class, Pkg, u"Page1");
	Page->LoadLocalized();
	EXPECT_EQ(Narrow(*At<FString>(Page, Title)), "First page");

	// Per object: key "<name>.<property>" in the section of its outer, in
	// the file of the outer's outer.
	UObject* Outer = New(Class, Pkg, u"Page1x");
	// Its outer is Page1x and the outer of that is Pkg, so the text comes from the package's file,
	// section [Page1x], key Button1.Title.
	UObject* Button = UObject::StaticConstructObject(Class, Outer, FName(u"Button1"), RF_LocalizedPerObject);
	FEventLogCapture Log;
	Button->LoadLocalized();
	EXPECT_EQ(Narrow(*At<FString>(Button, Title)), "Press");
	// Never reported missing, whatever it holds.
	At<FString>(Button, Names, 0) = u"Something";
	Button->LoadLocalized();
	EXPECT_FALSE(Log.Contains("No localization")) << (Log.Lines.empty() ? "" : Log.Lines[0]);
}

TEST_F(LocalizedProp, StructMembersAndArrayElementsHaveDottedKeys)
{
	PkgName = Unique("Menus");
	ClassName = Unique("Dialog");
	Pkg = Package(PkgName);
	UStruct* CaptionStruct = ZrPropTest::MakeStruct();
	UStrProperty* Text = ZrPropTest::AddProp<UStrProperty>(CaptionStruct, u"Text", CPF_Localized);
	UStrProperty* Hint = ZrPropTest::AddProp<UStrProperty>(CaptionStruct, u"Hint", CPF_Localized);
	UStrProperty* Id = ZrPropTest::AddProp<UStrProperty>(CaptionStruct, u"Id", 0);
	FArchive Ar;
	// Links the struct before the class uses it, so its members have their offsets.
	CaptionStruct->Link(Ar, 1);
	Class = MakeClass(Pkg, ClassName, UObject::StaticClass(), CLASS_Localized);
	UStructProperty* Caption = Prop<UStructProperty>(Class, u"Caption", CPF_Localized);
	Caption->Struct = CaptionStruct;
	UStructProperty* Tabs = Prop<UStructProperty>(Class, u"Tabs", CPF_Localized, 3);
	Tabs->Struct = CaptionStruct;
	Finish(Class);
	// The index belongs to the property and the member follows the dot. Id is not localised, so
	// its text is ignored.
	Loc("int", Sec() + "Caption.Text=Open\nCaption.Hint=Opens a file\nCaption.Id=no\nTabs[2].Text=Third tab\n");
	UObject* Defaults = Class->GetDefaultObject();
	Defaults->LoadLocalized();
	// An element is found from the start of the object, and a member then by its offset within the
	// struct. For Tabs[2] the index picks the third element first.
	BYTE* CaptionData = Caption->ElementAddress(reinterpret_cast<BYTE*>(Defaults));
	EXPECT_EQ(Narrow(**reinterpret_cast<FString*>(CaptionData + Text->Offset)), "Open");
	EXPECT_EQ(Narrow(**reinterpret_cast<FString*>(CaptionData + Hint->Offset)), "Opens a file");
	EXPECT_EQ(reinterpret_cast<FString*>(CaptionData + Id->Offset)->Len(), 0);
	BYTE* Tab2 = Tabs->ElementAddress(reinterpret_cast<BYTE*>(Defaults), 2);
	EXPECT_EQ(Narrow(**reinterpret_cast<FString*>(Tab2 + Text->Offset)), "Third tab");
}

TEST_F(LocalizedProp, TextsMissingFromTheLanguageAreReportedForTransientObjects)
{
	// Only the .int file holds the texts: each use of one is reported when
	// the value it replaces needed a text of the language.
	MakeMenu();
	UObject* Defaults = Class->GetDefaultObject();
	At<FString>(Defaults, Title) = u"English";
	UObject* InPackage = New(Class, Pkg, u"Kept");
	UObject* Transient = New(Class, UObject::GetTransientPackage());
	const std::string TransientPkg = Narrow(UObject::GetTransientPackage()->GetName());
	Loc("int", "[Kept]\nTitle=Kept int\n");
	// The transient object's name is generated, so the section name is read from the object
	// itself.
	WriteInstalled(TransientPkg + ".int", "[" + Narrow(Transient->GetName()) + "]\nTitle=Transient int\n");
	// No .det file is written, so both lookups have to fall back to .int.
	UObject::SetLanguage(u"det");
	// Set after the switch, because SetLanguage reloads the objects itself and would overwrite the
	// value.
	At<FString>(InPackage, Title) = u"English";
	At<FString>(Transient, Title) = u"English";
	FEventLogCapture Log;
	InPackage->LoadLocalized();
	EXPECT_EQ(Narrow(*At<FString>(InPackage, Title)), "Kept int");
	EXPECT_FALSE(Log.Contains("No localization"));
	Transient->LoadLocalized();
	EXPECT_EQ(Narrow(*At<FString>(Transient, Title)), "Transient int");
	// The report names package, section and key, then the language that lacks the text.
	EXPECT_TRUE(Log.Contains("No localization: " + TransientPkg + "." + Narrow(Transient->GetName()) + ".Title (det)"));
}

TEST_F(LocalizedProp, LongTextsAreCut)
{
	MakeMenu();
	Loc("int", Sec() + "Title=" + std::string(9000, 'x') + "\n");
	UObject* Defaults = Class->GetDefaultObject();
	Defaults->LoadLocalized();
	// The text is shortened and still stored: 909 of the 9000 characters are lost.
	EXPECT_EQ(At<FString>(Defaults, Title).Len(), 8091);
}

TEST_F(LocalizedProp, TheLanguageChangesTheCommonWords)
{
	WriteInstalled("Core.det", "[General]\nTrue=Wahr\nFalse=Falsch\nYes=Ja\nNo=Nein\nNone=Nichts\n");
	UObject::SetLanguage(u"det");
	EXPECT_EQ(Narrow(GTrue), "Wahr");
	EXPECT_EQ(Narrow(GFalse), "Falsch");
	EXPECT_EQ(Narrow(GYes), "Ja");
	EXPECT_EQ(Narrow(GNo), "Nein");
	EXPECT_EQ(Narrow(GNone), "Nichts");
	// Starts as 0, so only a recognised "Wahr" can turn it on. The parser thus follows the words
	// of the current language.
	UBOOL On = 0;
	EXPECT_TRUE(ParseUBOOL(u"Go=Wahr", u"Go=", On));
	EXPECT_TRUE(On);
	// The words are global, so this also gives later tests the English ones back.
	UObject::SetLanguage(u"int");
	EXPECT_EQ(Narrow(GTrue), "True");
}

TEST_F(LocalizedProp, LanguagesAndPackagesMustBePlainNames)
{
	FEventLogCapture Log;
	// Between them these hold a slash, a backslash and a dot, characters that would change which
	// file a language name leads to.
	for (const TCHAR* Bad : {u"../det", u"a/b", u"x.y", u"det\\x"})
	{
		UObject::SetLanguage(Bad);
		// A refused name leaves the current language as it was.
		EXPECT_EQ(Narrow(UObject::GetLanguage()), "int") << Narrow(Bad);
	}
	EXPECT_TRUE(Log.Contains("refused"));

	UPackage* Evil = ConstructObject<UPackage>(UPackage::StaticClass(), nullptr, FName(u"../Evil"));
	UClass* C = MakeClass(Evil, Unique("Bad"), UObject::StaticClass(), CLASS_Localized);
	UStrProperty* T = Prop<UStrProperty>(C, u"Title", CPF_Localized);
	Finish(C);
	// Put where "../Evil.int" leads from a directory directly under install. The file exists, so
	// an empty Title shows that the package name was not followed.
	Put(Root + "/install/Evil.int", "[" + Narrow(C->GetName()) + "]\nTitle=Escaped\n");
	C->GetDefaultObject()->LoadLocalized();
	EXPECT_EQ(At<FString>(C->GetDefaultObject(), T).Len(), 0);
}
} // namespace
