// The Fire package in a fresh process: its seven classes with their supers,
// flags and configuration, the generated Fire.q loaded onto them with
// every row where the native class has it, its record in Packages.md5, and
// a Fire.q whose member moved refused by the load's layout check.
#include "ChildTests.h"
#include "FireTestSupport.h"
#include "PackageDump.h"
#include "ZrFileManagerLinux.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdlib.h>

using namespace ZrFireTest;

namespace
{
// Looks through the struct's own fields and not those of its super, so an inherited member counts
// as missing. The type test comes before the cast because the list can hold fields other than
// properties. Returns null when nothing matches.
UProperty* OwnFireProperty(UStruct* S, const FString& Name)
{
	for (UField* F = S->Children; F; F = F->Next)
		if (F->IsA(UProperty::StaticClass()) && appStricmp(F->GetName(), *Name) == 0)
			return static_cast<UProperty*>(F);
	return nullptr;
}

// An ASSERT here leaves only this function, so the caller still goes on to the remaining tables.
void CompareFireTable(UStruct* S, const FMemberTableInfo& T)
{
	const std::string What = Narrow(T.ClassName);
	ASSERT_NE(S, nullptr) << What;
	EXPECT_NE(S->GetLinker(), nullptr) << What << " was not loaded from the file";
	EXPECT_EQ(S->GetPropertiesSize(), T.Size) << What;
	for (INT i = 0; i < T.Count; i++)
	{
		const FMemberRow& R = T.Rows[i];
		// Such a row is not looked up as a property, but it stays in the table that Walk reads, so
		// it can still affect the places of the rows after it.
		if (R.Kind == EMemberKind::Bits)
			continue;
		UProperty* P = OwnFireProperty(S, R.Name);
		ASSERT_NE(P, nullptr) << What << "." << Narrow(R.Name);
		const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i);
		EXPECT_EQ(P->Offset, Place.Offset) << What << "." << Narrow(R.Name);
		if (R.Kind == EMemberKind::Bool)
		{
			ASSERT_TRUE(P->IsA(UBoolProperty::StaticClass())) << What << "." << Narrow(R.Name);
			// Several bools can share one word, so the offset alone does not identify one. Bit 3,
			// for example, needs the mask 8.
			EXPECT_EQ(static_cast<UBoolProperty*>(P)->BitMask, 1u << Place.Bit) << What << "." << Narrow(R.Name);
		}
	}
}

// A file that cannot be opened gives an empty vector, which the caller has to check.
std::vector<BYTE> ReadFireBytes(const std::string& Path)
{
	std::ifstream F(Path, std::ios::binary);
	return std::vector<BYTE>(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}

// Sets the stored array dimension of Class's property Property in package
// bytes (its data: an empty tagged list, super and next fields, then the
// dimension).
bool SetFirePropertyDim(std::vector<BYTE>& Bytes, const char* Class, const char* Property, INT Dim)
{
	FPackageDump Dump;
	if (!Dump.Read(Bytes.data(), INT(Bytes.size())))
		return false;
	auto NameOf = [&](INT Index) { return Index >= 0 && Index < Dump.Names.Num() ? Narrow(*Dump.Names(Index).Text) : ""; };
	for (INT i = 0; i < Dump.Exports.Num(); i++)
	{
		const FDumpExport& E = Dump.Exports(i);
		// Outer counts exports from 1, so 5 means Exports(4); zero and negative values do not name
		// an export. The class name is compared too, because another class may have a property
		// with the same name.
		if (NameOf(E.ObjectName) != Property || E.Outer <= 0 || E.Outer > Dump.Exports.Num() ||
		    NameOf(Dump.Exports(E.Outer - 1).ObjectName) != Class)
			continue;
		FBufferReader Reader(Bytes.data() + E.SerialOffset, E.SerialSize);
		// These three are stored as compact indices of varying length, so they have to be read to
		// find where the dimension starts. If each took one byte, it would be at SerialOffset + 3.
		INT None = 0, Super = 0, Next = 0;
		Reader << AR_INDEX(None) << AR_INDEX(Super) << AR_INDEX(Next);
		const INT At = E.SerialOffset + Reader.Tell();
		// Overwrites four bytes in place, so the file keeps its length and the other offsets stay
		// valid. memcpy is used because the position need not be aligned.
		memcpy(Bytes.data() + At, &Dim, 4);
		return true;
	}
	return false;
}

struct FFireClassRow
{
	const TCHAR* Name;
	const TCHAR* Super;
	// Holds the flag bit itself, or 0, so that it can be compared directly with the masked
	// ClassFlags.
	DWORD Abstract;
};

// Registers the native classes first and then loads the packages that Fire builds on. Fire.q is
// left to the caller, since one test loads the installed file and the other a changed one.
void StartFireChild(const char* Dir)
{
	ZrObjTest::EnsureObjects();
	RegisterEngineClasses();
	RegisterProceduralTexturesClasses();
	GIsClient = GIsServer = 1;
	static FFileManagerLinux Files;
	Files.SetHomeDir(TEXT(""));
	Files.Init(0);
	GFileManager = &Files;
	for (const char* Name : {"Core", "Engine"})
	{
		const FString Path = FString(appFromAnsi(Dir)) + TEXT("/") + appFromAnsi(Name) + TEXT(".q");
		ASSERT_NE(UObject::LoadPackage(nullptr, *Path, LF_NoWarning), nullptr) << Name;
	}
}
} // namespace

TEST(FirePackageTest, FreshProcessRegistersAndLoadsThePackage)
{
	EXPECT_EQ(ZrRunChildTest("FirePackageChild.ClassesAndScriptSide", {{"ZR_FIRE_SYSTEM_DIR", ZR_GAME_DIR "/System"}}),
	          ZrChildPassed);
}

TEST(FirePackageChild, ClassesAndScriptSide)
{
	const char* Dir = getenv("ZR_FIRE_SYSTEM_DIR");
	if (!Dir)
		GTEST_SKIP() << "started by FirePackageTest.FreshProcessRegistersAndLoadsThePackage";
	StartFireChild(Dir);
	// Looked up before Fire.q is loaded, so the package has to exist from the registration of the
	// native classes alone.
	UPackage* Package = FindObject<UPackage>(nullptr, TEXT("Fire"));
	ASSERT_NE(Package, nullptr);
	const FFireClassRow Rows[] = {
	    {TEXT("FractalTexture"), TEXT("Texture"), CLASS_Abstract}, {TEXT("FireTexture"), TEXT("FractalTexture"), 0},
	    {TEXT("WaterTexture"), TEXT("FractalTexture"), CLASS_Abstract}, {TEXT("WaveTexture"), TEXT("WaterTexture"), 0},
	    {TEXT("FluidTexture"), TEXT("WaterTexture"), 0},           {TEXT("WetTexture"), TEXT("WaterTexture"), 0},
	    {TEXT("IceTexture"), TEXT("FractalTexture"), 0},
	};
	const FString Path = FString(appFromAnsi(Dir)) + TEXT("/Fire.q");
	ASSERT_NE(UObject::LoadPackage(nullptr, *Path, LF_NoWarning), nullptr);
	INT Count = 0;
	// Counts what is really in the package, so a class that has no row above is noticed as well.
	for (TObjectIterator<UClass> It; It; ++It)
		if (It->GetOuter() == Package)
			Count++;
	EXPECT_EQ(Count, 7);
	for (const FFireClassRow& R : Rows)
	{
		UClass* C = FindObject<UClass>(Package, R.Name);
		ASSERT_NE(C, nullptr) << Narrow(R.Name);
		ASSERT_NE(C->GetSuperClass(), nullptr) << Narrow(R.Name);
		EXPECT_EQ(Narrow(C->GetSuperClass()->GetName()), Narrow(R.Super)) << Narrow(R.Name);
		EXPECT_EQ(C->ClassFlags & CLASS_Abstract, R.Abstract) << Narrow(R.Name);
		EXPECT_EQ(Narrow(*C->ClassConfigName), "System") << Narrow(R.Name);
		// The size after loading the script side must still be that of the C++ object, or script
		// and native code would disagree on where members lie.
		EXPECT_EQ(C->GetPropertiesSize(), C->NativeSize) << Narrow(R.Name);
	}
	INT Tables = 0;
	const FMemberTableInfo* T = appProceduralTexturesMemberTables(Tables);
	ASSERT_EQ(Tables, 7);
	for (INT t = 0; t < Tables; t++)
	{
		UStruct* Found = nullptr;
		// The name is compared without its first letter: UFireTexture becomes FireTexture. An F
		// name must match a plain UStruct and any other name must not, which keeps a struct from
		// being taken for a class.
		for (TObjectIterator<UStruct> It; It && !Found; ++It)
			if (It->IsIn(Package) && appStrcmp(It->GetName(), T[t].ClassName + 1) == 0 &&
			    (T[t].ClassName[0] == 'F') == (It->GetClass() == UStruct::StaticClass()))
				Found = *It;
		CompareFireTable(Found, T[t]);
	}
	// The package checksum database lists the package with its digest.
	ULinkerLoad* Linker = nullptr;
	for (TObjectIterator<ULinkerLoad> It; It; ++It)
		if (It->LinkerRoot == Package)
			Linker = *It;
	ASSERT_NE(Linker, nullptr);
	const FGuid& G = Linker->Summary.Guid;
	// Four words of eight hex digits each make the 32-character key under which the database files
	// the package.
	const FString ID = FString::Printf(TEXT("%08X%08X%08X%08X"), G.A, G.B, G.C, G.D);
	UObject* Database =
	    UObject::LoadPackage(nullptr, *(FString(appFromAnsi(Dir)) + TEXT("/Packages.md5")), LF_NoWarning);
	ASSERT_NE(Database, nullptr);
	UPackageCheckInfo* Record = nullptr;
	for (TObjectIterator<UPackageCheckInfo> It; It; ++It)
		if (It->IsIn(Database) && It->PackageID == ID)
			Record = *It;
	ASSERT_NE(Record, nullptr) << Narrow(ID);
	// With exactly one digest allowed, the match below cannot pass over a further, outdated entry.
	ASSERT_EQ(Record->AllowedIDs.Num(), 1);
	EXPECT_EQ(Narrow(Record->AllowedIDs(0)), Narrow(Linker->QuickMD5()));
	ZrEndChild();
}

// A member moved by one byte (the four script bytes before the stamp flag
// shrink to three): the load fails with the layout message, and the program
// carries on.
TEST(FirePackageTest, AMovedMemberFailsTheLoad)
{
	std::vector<BYTE> Bytes = ReadFireBytes(ZR_GAME_DIR "/System/Fire.q");
	ASSERT_FALSE(Bytes.empty());
	ASSERT_TRUE(SetFirePropertyDim(Bytes, "FireTexture", "FireBytes", 3));
	// mkdtemp writes the chosen name over the X characters, so this must be a writable array, and
	// Dir is copied from it only afterwards.
	char Template[] = "/tmp/zrfireXXXXXX";
	ASSERT_NE(mkdtemp(Template), nullptr);
	const std::string Dir = Template;
	{
		// The stream closes at the end of this block, so the whole file is written before the
		// child opens it.
		std::ofstream F(Dir + "/Fire.q", std::ios::binary);
		F.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
	}
	// Core and Engine come from the installed folder and only Fire.q from the changed one. EXPECT,
	// not ASSERT, lets the folder be removed after a failure too.
	EXPECT_EQ(ZrRunChildTest("FirePackageChild.MovedMember",
	                         {{"ZR_FIRE_SYSTEM_DIR", ZR_GAME_DIR "/System"}, {"ZR_FIRE_BAD_DIR", Dir}}),
	          ZrChildPassed);
	(void)system(("rm -rf '" + Dir + "'").c_str());
}

TEST(FirePackageChild, MovedMember)
{
	const char* Dir = getenv("ZR_FIRE_SYSTEM_DIR");
	const char* Bad = getenv("ZR_FIRE_BAD_DIR");
	if (!Dir || !Bad)
		GTEST_SKIP() << "started by FirePackageTest.AMovedMemberFailsTheLoad";
	StartFireChild(Dir);
	FString Error;
	UObject* Loaded = nullptr;
	try
	{
		// With LF_Throw the failure arrives as an FLoadError carrying the message. The assignment
		// is then never reached, so Loaded stays null.
		Loaded = UObject::LoadPackage(nullptr, *(FString(appFromAnsi(Bad)) + TEXT("/Fire.q")),
		                              LF_Throw | LF_Quiet | LF_NoWarning);
	}
	catch (FLoadError& E)
	{
		Error = *E;
	}
	EXPECT_EQ(Loaded, nullptr);
	// Only the start of the message is matched. It ends before the offset, so a change elsewhere
	// in the layout does not break this check.
	EXPECT_NE(Narrow(*Error).find("Class Fire.FireTexture: property FireBytes is 3 bytes at "), std::string::npos)
	    << Narrow(*Error);
	// The native classes still make working textures.
	EXPECT_EQ(UFireTexture::StaticClass()->GetPropertiesSize(), INT(sizeof(UFireTexture)));
	ZrEndChild();
}
