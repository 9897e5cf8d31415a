// The GUI package in a fresh process: its 57 classes with their bases,
// flags and configuration, the native rows found by exact name, and the
// generated RIraradede.q loaded onto the classes with every row where the
// native class has it.
#include "ChildTests.h"
#include "GUITestSupport.h"

#include <stdlib.h>

using namespace ZrGUITest;

namespace
{
// Looks only at the fields S declares itself, so an inherited property gives null. Case is
// ignored.
UProperty* OwnProperty(UStruct* S, const FString& Name)
{
	for (UField* F = S->Children; F; F = F->Next)
		if (F->IsA(UProperty::StaticClass()) && appStricmp(F->GetName(), *Name) == 0)
			return static_cast<UProperty*>(F);
	return nullptr;
}

// A fatal assertion returns only from this function, so one bad table does not keep the caller
// from checking the rest.
void CompareWithTable(UStruct* S, const FMemberTableInfo& T)
{
	const std::string What = Narrow(T.ClassName);
	ASSERT_NE(S, nullptr) << What;
	// The native registration alone would also give a class of this name; a linker shows that the
	// script side came from the package file.
	EXPECT_NE(S->GetLinker(), nullptr) << What << " was not loaded from the file";
	EXPECT_EQ(S->GetPropertiesSize(), T.Size) << What;
	for (INT i = 0; i < T.Count; i++)
	{
		// Bits rows are not looked up as properties, but they stay in the table handed to Walk,
		// which places row i by its index among all the rows.
		const FMemberRow& R = T.Rows[i];
		if (R.Kind == EMemberKind::Bits)
			continue;
		// A delegate's property goes by a name derived from the row's, so the row's own name would
		// not find it.
		const FString Name = R.Kind == EMemberKind::Delegate ? appDelegatePropertyName(R.Name) : FString(R.Name);
		UProperty* P = OwnProperty(S, Name);
		ASSERT_NE(P, nullptr) << What << "." << Narrow(Name);
		const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i);
		EXPECT_EQ(P->Offset, Place.Offset) << What << "." << Narrow(Name);
		if (R.Kind == EMemberKind::Bool)
		{
			ASSERT_TRUE(P->IsA(UBoolProperty::StaticClass())) << What << "." << Narrow(Name);
			// Bools can share one offset, so the bit has to match too: a Place.Bit of 3 must give
			// a mask of 8.
			EXPECT_EQ(static_cast<UBoolProperty*>(P)->BitMask, 1u << Place.Bit) << What << "." << Narrow(Name);
		}
	}
}

struct FClassRow
{
	const TCHAR* Name;
	const TCHAR* Super;
	DWORD Flags; // the configuration and transient bits
};
} // namespace

TEST(GUIPackageTest, FreshProcessRegistersAndLoadsThePackage)
{
	// Registered classes, loaded packages and the globals set by the child last as long as the
	// process, and the counts below would suffer from other tests' leftovers. The variable hands
	// over the directory to load from.
	EXPECT_EQ(ZrRunChildTest("GUIPackageChild.ClassesNativesAndScriptSide", {{"ZR_GUI_SYSTEM_DIR", ZR_SYSTEM_DIR}}),
	          ZrChildPassed);
}

TEST(GUIPackageChild, ClassesNativesAndScriptSide)
{
	// Without the variable this is an ordinary run of the test program, so the test skips itself
	// and leaves the shared process alone.
	const char* Dir = getenv("ZR_GUI_SYSTEM_DIR");
	if (!Dir)
		GTEST_SKIP() << "started by GUIPackageTest.FreshProcessRegistersAndLoadsThePackage";
	ZrObjTest::EnsureObjects();
	RegisterEngineClasses();
	RegisterGameInterfaceClasses();
	// The game package's player records, which the character list holds.
	RegisterGameNativesClasses();

	UPackage* Package = FindObject<UPackage>(nullptr, TEXT("RIraradede"));
	ASSERT_NE(Package, nullptr);
	// Counted before any package file is loaded, so these are the classes that native registration
	// alone creates.
	INT Count = 0;
	for (TObjectIterator<UClass> It; It; ++It)
		if (It->GetOuter() == Package)
			Count++;
	EXPECT_EQ(Count, 57);
	// A sample of 15 of the 57 classes. Flags of 0 means that neither the config nor the transient
	// bit may be set; other bits are masked out before the comparison.
	const FClassRow Rows[] = {
	    {TEXT("GUI"), TEXT("Object"), 0},
	    {TEXT("GUIComponent"), TEXT("GUI"), 0},
	    {TEXT("GUIMultiComponent"), TEXT("GUIComponent"), 0},
	    {TEXT("GUIPage"), TEXT("GUIMultiComponent"), 0},
	    {TEXT("GUITabPanel"), TEXT("GUIPanel"), 0},
	    {TEXT("GUICheckBoxButton"), TEXT("GUIGFXButton"), 0},
	    {TEXT("GUIScrollText"), TEXT("GUIList"), 0},
	    {TEXT("GUITreeList"), TEXT("GUIVertList"), 0},
	    {TEXT("GUICharacterList"), TEXT("GUICircularList"), 0},
	    {TEXT("GUIFont"), TEXT("GUI"), 0},
	    {TEXT("GUIStyles"), TEXT("GUI"), 0},
	    {TEXT("GUIToolTip"), TEXT("GUIComponent"), CLASS_Config},
	    {TEXT("PropertyManagerBase"), TEXT("Object"), 0},
	    {TEXT("GUIController"), TEXT("BaseGUIController"), CLASS_Config},
	    {TEXT("HudBase"), TEXT("HUD"), CLASS_Config | CLASS_Transient},
	};
	for (const FClassRow& R : Rows)
	{
		UClass* C = FindObject<UClass>(Package, R.Name);
		ASSERT_NE(C, nullptr) << Narrow(R.Name);
		ASSERT_NE(C->GetSuperClass(), nullptr) << Narrow(R.Name);
		EXPECT_EQ(Narrow(C->GetSuperClass()->GetName()), Narrow(R.Super)) << Narrow(R.Name);
		EXPECT_EQ(C->ClassFlags & (CLASS_Config | CLASS_Transient), R.Flags) << Narrow(R.Name);
		EXPECT_EQ(Narrow(*C->ClassConfigName), "System") << Narrow(R.Name);
		EXPECT_EQ(C->ClassWithin, UObject::StaticClass()) << Narrow(R.Name);
	}

	// The rows are found by their exact names only.
	EXPECT_NE(appFindGUIComponentNative(TEXT("intUGUIComponentexecActualWidth")), nullptr);
	EXPECT_EQ(appFindGUIComponentNative(TEXT("intuguicomponentexecactualwidth")), nullptr);
	EXPECT_NE(appFindGUIFontNative(TEXT("intUGUIFontexecGetFont")), nullptr);
	EXPECT_EQ(appFindGUIStylesNative(TEXT("intUGUIStylesexecdraw")), nullptr);
	// The component natives keep their numbers too.
	EXPECT_EQ(GNatives[820], *static_cast<Native*>(appFindGUIComponentNative(TEXT("intUGUIComponentexecActualWidth"))));

	GIsClient = GIsServer = 1;
	// Static because GFileManager keeps pointing at it after this function has returned.
	static FFileManagerLinux Files;
	Files.SetHomeDir(TEXT(""));
	Files.Init(0);
	GFileManager = &Files;
	// The GUI package comes last because it uses the others: its character list, for one, holds a
	// struct from VAzar.
	for (const char* Name : {"Core", "Engine", "VAzar", "RIraradede"})
	{
		const FString Path = FString(appFromAnsi(Dir)) + TEXT("/") + appFromAnsi(Name) + TEXT(".q");
		ASSERT_NE(UObject::LoadPackage(nullptr, *Path, LF_NoWarning), nullptr) << Name;
	}
	INT Tables = 0;
	const FMemberTableInfo* T = appGameInterfaceMemberTables(Tables);
	// There can be more tables than classes because those whose name starts with F describe plain
	// structs.
	ASSERT_EQ(Tables, 62);
	for (INT t = 0; t < Tables; t++)
	{
		// The names match once the prefix letter is dropped. Classes and functions are structs to
		// this iterator too, so an F table accepts only an object whose class is exactly UStruct,
		// and any other table only one whose class is not. With no match Found stays null, which
		// CompareWithTable reports.
		UStruct* Found = nullptr;
		for (TObjectIterator<UStruct> It; It && !Found; ++It)
			if (It->IsIn(Package) && appStrcmp(It->GetName(), T[t].ClassName + 1) == 0 &&
			    (T[t].ClassName[0] == 'F') == (It->GetClass() == UStruct::StaticClass()))
				Found = *It;
		CompareWithTable(Found, T[t]);
	}
	// The character list holds the game package's own player records.
	{
		UArrayProperty* Players = FindField<UArrayProperty>(UGUICharacterList::StaticClass(), TEXT("PlayerList"));
		ASSERT_NE(Players, nullptr);
		UStructProperty* Inner = Cast<UStructProperty>(Players->Inner);
		ASSERT_NE(Inner, nullptr);
		ASSERT_NE(Inner->Struct, nullptr);
		EXPECT_EQ(Narrow(Inner->Struct->GetPathName()), "VAzar.xUtil.PlayerRecord");
		// Script and native code both step through the same array. If their record sizes differed,
		// they would disagree from the second element on.
		EXPECT_EQ(Inner->Struct->GetPropertiesSize(), INT(sizeof(FPlayerRecord)));
	}
	// Every declared native is bound, by name.
	INT NumNatives = 0;
	const FGUINativeDecl* Natives = appGameInterfaceNatives(NumNatives);
	EXPECT_EQ(NumNatives, 58);
	for (INT i = 0; i < NumNatives; i++)
	{
		UClass* C = FindObject<UClass>(Package, Natives[i].ClassName + 1);
		ASSERT_NE(C, nullptr);
		UFunction* F = FindField<UFunction>(C, Natives[i].Name);
		ASSERT_NE(F, nullptr) << Narrow(Natives[i].Name);
		EXPECT_TRUE(F->FunctionFlags & FUNC_Native) << Narrow(Natives[i].Name);
		// With no number to go by, the name is the only way to the native, and a filled Func shows
		// that it was found.
		EXPECT_EQ(F->iNative, 0) << Narrow(Natives[i].Name);
		EXPECT_NE(F->Func, nullptr) << Narrow(Natives[i].Name);
	}
	// The package checksum database lists the package with its digest.
	ULinkerLoad* Linker = nullptr;
	for (TObjectIterator<ULinkerLoad> It; It; ++It)
		if (It->LinkerRoot == Package)
			Linker = *It;
	ASSERT_NE(Linker, nullptr);
	const FGuid& G = Linker->Summary.Guid;
	// The padding keeps the ID at 32 digits: a part of 0x1F becomes 0000001F. Without it, a GUID
	// with a small part would not match its record.
	const FString ID = FString::Printf(TEXT("%08X%08X%08X%08X"), G.A, G.B, G.C, G.D);
	UObject* Database =
	    UObject::LoadPackage(nullptr, *(FString(appFromAnsi(Dir)) + TEXT("/Packages.md5")), LF_NoWarning);
	ASSERT_NE(Database, nullptr);
	UPackageCheckInfo* Record = nullptr;
	for (TObjectIterator<UPackageCheckInfo> It; It; ++It)
		if (It->IsIn(Database) && It->PackageID == ID)
			Record = *It;
	ASSERT_NE(Record, nullptr) << Narrow(ID);
	ASSERT_EQ(Record->AllowedIDs.Num(), 1);
	// Ties the record to the file just loaded: a package rebuilt without its database entry fails
	// here or at the lookup by ID.
	EXPECT_EQ(Narrow(Record->AllowedIDs(0)), Narrow(Linker->QuickMD5()));
	EXPECT_EQ(Record->Native, 1);

	// Natives that native code calls by name, so that script may answer.
	for (const auto& [Class, Name] : {std::pair{UGUIFont::StaticClass(), TEXT("GetFont")},
	                                  std::pair{UGUIController::StaticClass(), TEXT("GetStyle")},
	                                  std::pair{UGUIController::StaticClass(), TEXT("GetMenuFont")}})
	{
		// Here only the native flag and the bound function matter; unlike in the loop above, the
		// number is not checked.
		UFunction* F = FindField<UFunction>(Class, Name);
		ASSERT_NE(F, nullptr) << Narrow(Name);
		EXPECT_TRUE(F->FunctionFlags & FUNC_Native) << Narrow(Name);
		EXPECT_NE(F->Func, nullptr) << Narrow(Name);
	}
	// Reached only when no fatal assertion has returned earlier.
	ZrEndChild();
}
