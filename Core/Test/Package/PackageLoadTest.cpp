// Loading packages written by the tests' own package writer: objects,
// imports of native classes, imports of another package's exports, script
// code, and damaged files that must be refused without leaving anything.
#include "DamagedPackages.h"
#include "ZrFileManagerLinux.h"
#include "PackageTestSupport.h"
#include "PropertyCompoundSupport.h"
#include "TestSupport.h"

using namespace ZrPkgTest;
using ZrObjTest::Narrow;

namespace
{
// The package and file names of one test, unique in the process.
struct FPkgNames
{
	std::string Pkg;
	std::string File;
};
FPkgNames UniqueNames(const char* Stem)
{
	static int Counter = 0;
	const std::string Pkg = std::string(Stem) + std::to_string(++Counter);
	return {Pkg, Pkg + ".q"};
}

using ZrTest::ToFString;

INT CountLoaders()
{
	return UObject::GObjLoaders.Num();
}

// A package with the import of Core.TextBuffer and two exports of it.
FTestPackage TwoTextBuffers(INT* OutClassRef = nullptr)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBufferClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	P.Export(TextBufferClass, 0, 0, TEXT("First"), P.TextBufferData());
	P.Export(TextBufferClass, 0, 0, TEXT("Second"), P.TextBufferData());
	if (OutClassRef)
		*OutClassRef = TextBufferClass;
	return P;
}

// The data of a plain struct holding Code (its in-memory size given).
TArray<BYTE> StructData(FTestPackage& P, const TCHAR* Name, const TArray<BYTE>& Code, INT MemorySize)
{
	TArray<BYTE> D = P.PlainData(); // no properties
	D.AddItem(0);                   // super field
	D.AddItem(0);                   // next
	D.AddItem(0);                   // script text
	D.AddItem(0);                   // children
	const TArray<BYTE> FriendlyName = Compact(P.Name(Name));
	for (INT i = 0; i < FriendlyName.Num(); i++)
		D.AddItem(FriendlyName(i));
	for (INT i = 0; i < 12; i++) // licensee field, line, text position
		D.AddItem(0);
	for (INT i = 0; i < 4; i++)
		D.AddItem(BYTE(MemorySize >> (8 * i)));
	for (INT i = 0; i < Code.Num(); i++)
		D.AddItem(Code(i));
	return D;
}

TArray<BYTE> ByteList(std::initializer_list<int> L)
{
	TArray<BYTE> Out;
	for (int B : L)
		Out.AddItem(BYTE(B));
	return Out;
}
} // namespace

// A public class "Holder" in Pkg deriving from Object, with no properties
// yet: the tests add theirs and link it.
static UClass* NewHolderClass(UPackage* Pkg)
{
	UClass* Holder = ConstructObject<UClass>(UClass::StaticClass(), Pkg, FName(TEXT("Holder")), RF_Public);
	Holder->SuperField = UObject::StaticClass();
	Holder->Children = nullptr;
	Holder->ClassFlags = 0;
	Holder->ClassWithin = UObject::StaticClass();
	Holder->ClassConstructor = UObject::StaticClass()->ClassConstructor;
	Holder->ClassVTable = UObject::StaticClass()->ClassVTable;
	Holder->PropertiesSize = UObject::StaticClass()->GetPropertiesSize();
	Holder->FriendlyName = Holder->GetFName();
	return Holder;
}

class PackageLoadTest : public ZrPkgTest::FPackageFixture
{
protected:
	UObject* Load(const FPkgNames& N, const TArray<BYTE>& Bytes, DWORD Flags = Quiet)
	{
		const FString Path = Dir.Save(N.File.c_str(), Bytes);
		return UObject::LoadPackage(nullptr, *Path, Flags);
	}
	UObject* Find(const FPkgNames& N, const char* Obj)
	{
		return UObject::StaticFindObject(nullptr, ANY_PACKAGE, *(ToFString(N.Pkg) + TEXT(".") + ToFString(Obj)));
	}
};

TEST_F(PackageLoadTest, ObjectsLoadAndImportsBindToNativeClasses)
{
	const FPkgNames N = UniqueNames("LoadTwo");
	FTestPackage P = TwoTextBuffers();
	UObject* Pkg = Load(N, P.Write());
	ASSERT_NE(Pkg, nullptr);
	EXPECT_TRUE(Pkg->IsA(UPackage::StaticClass()));
	EXPECT_EQ(static_cast<UPackage*>(Pkg)->PackageFlags, DWORD(PKG_Downloadable));
	for (const char* Name : {"First", "Second"})
	{
		SCOPED_TRACE(Name);
		UObject* Obj = Find(N, Name);
		ASSERT_NE(Obj, nullptr);
		EXPECT_EQ(Obj->GetClass(), UTextBuffer::StaticClass());
		EXPECT_EQ(Obj->GetOuter(), Pkg);
		EXPECT_FALSE(Obj->GetFlags() & (RF_NeedLoad | RF_NeedPostLoad));
		EXPECT_TRUE(Obj->GetFlags() & RF_Public);
	}
	// The loader stays open and knows its tables.
	ULinkerLoad* L = static_cast<ULinkerLoad*>(Find(N, "First")->GetLinker());
	ASSERT_NE(L, nullptr);
	EXPECT_EQ(L->LinkerRoot, Pkg);
	EXPECT_EQ(L->ExportMap.Num(), 2);
	EXPECT_EQ(L->ImportMap.Num(), 2);
	EXPECT_EQ(Narrow(L->GetImportFullName(1)), "Class Core.TextBuffer");
	EXPECT_EQ(Narrow(L->GetExportFullName(0)), "TextBuffer " + N.Pkg + ".First");
	EXPECT_EQ(L->Summary.Guid, (FGuid{1, 2, 3, 4}));
	EXPECT_EQ(L->QuickMD5().Len(), 32);
	EXPECT_FALSE(L->LinksToCode());
	// Loading again reuses the loader and the objects.
	EXPECT_EQ(UObject::LoadPackage(nullptr, *(ToFString(Dir.Root) + TEXT("/") + ToFString(N.File)), Quiet), Pkg);
}

TEST_F(PackageLoadTest, QuickDigestIsStableAndFollowsTheGuid)
{
	auto DigestOf = [&](const FGuid& G)
	{
		const FPkgNames N = UniqueNames("Digest");
		FTestPackage P = TwoTextBuffers();
		P.Guid = G;
		EXPECT_NE(Load(N, P.Write()), nullptr);
		UObject* Obj = Find(N, "First");
		return Obj && Obj->GetLinker() ? Narrow(Obj->GetLinker()->QuickMD5()) : std::string();
	};
	const std::string A = DigestOf(FGuid{1, 2, 3, 4});
	// The package name is not in the digest: another file of the same
	// content gives the same digest.
	EXPECT_EQ(A, DigestOf(FGuid{1, 2, 3, 4}));
	EXPECT_NE(A, DigestOf(FGuid{1, 2, 3, 5}));
}

TEST_F(PackageLoadTest, StaticLoadObjectLoadsOneObjectAndFindsNativeObjects)
{
	const FPkgNames N = UniqueNames("LoadOne");
	FTestPackage P = TwoTextBuffers();
	const FString Path = Dir.Save(N.File.c_str(), P.Write());
	UObject* Obj = UObject::StaticLoadObject(UTextBuffer::StaticClass(), nullptr, *(ToFString(N.Pkg) + TEXT(".Second")),
	                                         *Path, Quiet, nullptr);
	ASSERT_NE(Obj, nullptr);
	EXPECT_EQ(Narrow(Obj->GetPathName()), N.Pkg + ".Second");
	// Only what was asked for is made.
	EXPECT_EQ(Find(N, "First"), nullptr);

	// A native class of a linked package loads without any file.
	EXPECT_EQ(
	    UObject::StaticLoadObject(UClass::StaticClass(), nullptr, TEXT("Core.TextBuffer"), nullptr, Quiet, nullptr),
	    UTextBuffer::StaticClass());
	EXPECT_EQ(
	    UObject::StaticLoadClass(UObject::StaticClass(), nullptr, TEXT("Core.TextBuffer"), nullptr, Quiet, nullptr),
	    UTextBuffer::StaticClass());
	// A class that is not derived from the base is refused.
	EXPECT_EQ(
	    UObject::StaticLoadClass(UField::StaticClass(), nullptr, TEXT("Core.TextBuffer"), nullptr, Quiet, nullptr),
	    nullptr);
	// With LF_VerifyOnly nothing is made, and the answer is a yes or no.
	UBOOL Exists = 0;
	EXPECT_EQ(UObject::StaticLoadObject(UTextBuffer::StaticClass(), nullptr, *(ToFString(N.Pkg) + TEXT(".First")),
	                                    *Path, Quiet | LF_VerifyOnly, nullptr, &Exists),
	          nullptr);
	EXPECT_TRUE(Exists);
	EXPECT_EQ(Find(N, "First"), nullptr);
	EXPECT_EQ(UObject::StaticLoadObject(UTextBuffer::StaticClass(), nullptr, *(ToFString(N.Pkg) + TEXT(".Third")),
	                                    *Path, Quiet | LF_VerifyOnly, nullptr, &Exists),
	          nullptr);
	EXPECT_FALSE(Exists);
	EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
}

TEST_F(PackageLoadTest, ImportsBindToAnotherPackagesExports)
{
	// Package B holds a text buffer; package A's export is a text buffer
	// too, and A imports B's object (found on the search path).
	const FPkgNames NB = UniqueNames("Source");
	FTestPackage B = TwoTextBuffers();
	Dir.Save(NB.File.c_str(), B.Write());
	const FPkgNames NA = UniqueNames("User");
	FTestPackage A;
	const INT CorePkg = A.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBufferClass = A.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	const INT BPkg = A.Import(TEXT("Core"), TEXT("Package"), 0, *ToFString(NB.Pkg));
	const INT BObj = A.Import(TEXT("Core"), TEXT("TextBuffer"), BPkg, TEXT("Second"));
	// Object data of a text buffer holding nothing but an object reference
	// would need a property; the import is reached through CreateImport.
	A.Export(TextBufferClass, 0, 0, TEXT("Mine"), A.TextBufferData());

	FPackageSearchPaths Saved = GPackageSearchPaths;
	GPackageSearchPaths.Paths.Empty();
	GPackageSearchPaths.Paths.AddItem(ToFString(Dir.Root) + TEXT("/*.q"));
	const INT Before = CountLoaders();
	UObject* Pkg = Load(NA, A.Write());
	GPackageSearchPaths = Saved;
	ASSERT_NE(Pkg, nullptr);
	// Both packages are open, and the import is bound to B's export.
	EXPECT_EQ(CountLoaders(), Before + 2);
	ULinkerLoad* L = Find(NA, "Mine")->GetLinker();
	ASSERT_NE(L, nullptr);
	const FObjectImport& Imp = L->ImportMap(-BObj - 1);
	ASSERT_NE(Imp.SourceLinker, nullptr);
	EXPECT_EQ(Imp.SourceIndex, 1);
	UObject::BeginLoad();
	UObject* Other = L->CreateImport(-BObj - 1);
	UObject::EndLoad();
	ASSERT_NE(Other, nullptr);
	EXPECT_EQ(Narrow(Other->GetPathName()), NB.Pkg + ".Second");
	// After the transaction the binding to a non-native object is dropped;
	// the native class stays bound.
	EXPECT_EQ(L->ImportMap(-BObj - 1).XObject, nullptr);
	EXPECT_EQ(L->ImportMap(-TextBufferClass - 1).XObject, UTextBuffer::StaticClass());
}

TEST_F(PackageLoadTest, MissingImportsFailAndLeaveNothing)
{
	struct FCase
	{
		const char* What;
		const TCHAR* ClassPackage;
		const TCHAR* ClassName;
		const TCHAR* Object;
	};
	const FCase Cases[] = {
	    {"missing class in a native package", TEXT("Core"), TEXT("Class"), TEXT("NoSuchClass")},
	    {"object of a missing class", TEXT("Core"), TEXT("NoSuchKind"), TEXT("TextBuffer")},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		const FPkgNames N = UniqueNames("Missing");
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT Cls = P.Import(C.ClassPackage, C.ClassName, CorePkg, C.Object);
		P.Export(Cls, 0, 0, TEXT("First"), P.PlainData());
		const INT Before = CountLoaders();
		EXPECT_EQ(Load(N, P.Write()), nullptr);
		EXPECT_EQ(CountLoaders(), Before);
		EXPECT_EQ(Find(N, "First"), nullptr);
		EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
	}
	// A missing package is an error too.
	const FPkgNames N = UniqueNames("MissingPkg");
	FTestPackage P;
	const INT Pkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("NoSuchPackageAnywhere"));
	P.Import(TEXT("Core"), TEXT("TextBuffer"), Pkg, TEXT("Thing"));
	P.Export(0, 0, 0, TEXT("Unused"), TArray<BYTE>());
	EXPECT_EQ(Load(N, P.Write()), nullptr);
	// With lenient loading the package opens and is marked.
	const FPkgNames N2 = UniqueNames("Lenient");
	FTestPackage P2 = TwoTextBuffers();
	// Class and object unknown: a broken import.
	P2.Import(TEXT("Core"), TEXT("NoSuchKind"), -1, TEXT("Thing"));
	UObject* Lenient = Load(N2, P2.Write(), Quiet | LF_Lenient);
	ASSERT_NE(Lenient, nullptr);
	EXPECT_TRUE(static_cast<UPackage*>(Lenient)->PackageFlags & PKG_BrokenImports);
}

TEST_F(PackageLoadTest, ScriptCodeLoadsTokenByToken)
{
	const FPkgNames N = UniqueNames("Code");
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
	const INT TextBufferClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	// EX_ObjectConst (class TextBuffer), EX_NameConst (Core), EX_Nothing,
	// EX_EndOfScript: on disk the operands are compact references, in
	// memory 4 bytes each.
	TArray<BYTE> Code = ByteList({EX_ObjectConst});
	Code.AddItem(Compact(TextBufferClass)(0));
	Code.AddItem(EX_NameConst);
	Code.AddItem(Compact(P.Name(TEXT("Core")))(0));
	Code.AddItem(EX_Nothing);
	Code.AddItem(EX_EndOfScript);
	P.Export(StructClass, 0, 0, TEXT("Coded"), StructData(P, TEXT("Coded"), Code, 1 + 4 + 1 + 4 + 1 + 1));
	ASSERT_NE(Load(N, P.Write()), nullptr);
	UStruct* S = Cast<UStruct>(Find(N, "Coded"));
	ASSERT_NE(S, nullptr);
	ASSERT_EQ(S->Script.Num(), 12);
	EXPECT_EQ(S->Script(0), EX_ObjectConst);
	EXPECT_EQ(appDecodeScriptObject(appReadUnaligned<DWORD>(&S->Script(1))), UTextBuffer::StaticClass());
	EXPECT_EQ(S->Script(5), EX_NameConst);
	EXPECT_EQ(appReadUnaligned<INT>(&S->Script(6)), INT(NAME_Core));
	EXPECT_EQ(S->Script(10), EX_Nothing);
	EXPECT_EQ(S->Script(11), EX_EndOfScript);
}

TEST_F(PackageLoadTest, DamagedScriptCodeIsRefused)
{
	struct FCase
	{
		const char* What;
		std::initializer_list<int> Code;
		INT MemorySize;
	};
	const FCase Cases[] = {
	    {"invalid token", {0x03, EX_EndOfScript}, 2},
	    {"operand past the end", {EX_IntConst, 1, 2}, 3},
	    {"stored size too small", {EX_Nothing, EX_Nothing, EX_EndOfScript}, 2},
	    {"jump outside the code", {EX_Jump, 0xFF, 0x7F, EX_EndOfScript}, 4},
	    {"unaligned label table", {EX_Nothing, EX_LabelTable, 0, 0, 0, 0, 0, EX_EndOfScript}, 11},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		const FPkgNames N = UniqueNames("BadCode");
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
		P.Export(StructClass, 0, 0, TEXT("Coded"), StructData(P, TEXT("Coded"), ByteList(C.Code), C.MemorySize));
		const INT Before = CountLoaders();
		EXPECT_EQ(Load(N, P.Write()), nullptr);
		EXPECT_EQ(Find(N, "Coded"), nullptr);
		EXPECT_EQ(CountLoaders(), Before);
		EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
		EXPECT_EQ(UObject::GObjLoaded.Num(), 0);
	}
}

TEST_F(PackageLoadTest, DamagedFilesAreRefusedWithoutLeftovers)
{
	FTestPackage Good = TwoTextBuffers();
	const TArray<BYTE> GoodBytes = Good.Write();
	// Export table entries start after the import table; the first
	// export's class reference is its first byte.
	const INT ExportOffset = appReadUnaligned<INT>(&GoodBytes(24));
	const INT ImportOffset = appReadUnaligned<INT>(&GoodBytes(32));
	struct FCase
	{
		const char* What;
		TArray<BYTE> Bytes;
		// Part of the text of the warning the user sees.
		const char* Error;
	};
	auto WithExportByte = [&](INT At, BYTE V)
	{
		TArray<BYTE> B = GoodBytes;
		B(ExportOffset + At) = V;
		return B;
	};
	auto WithImportByte = [&](INT At, BYTE V)
	{
		TArray<BYTE> B = GoodBytes;
		B(ImportOffset + At) = V;
		return B;
	};
	// The forms PackageDump's tests share, then damage inside the tables.
	std::vector<FCase> Cases;
	for (const ZrDamagedPackages::FDamagedForm& F : ZrDamagedPackages::Forms())
		Cases.push_back({F.What, F.Make(GoodBytes), F.LoaderError});
	const FCase TableCases[] = {
	    {"file cut inside the export table", ZrDamagedPackages::Truncate(GoodBytes, GoodBytes.Num() - 3),
	     "damaged export table at entry 1"},
	    {"export class is a bad import", WithExportByte(0, 0x80 | 0x3F), "export 0 has a bad reference (class -63,"},
	    {"export class is a bad export", WithExportByte(0, 0x3F), "export 0 has a bad reference (class 63,"},
	    {"export is its own class", WithExportByte(0, 0x01), "export 0 is its own class or super"},
	    {"name index past the table", WithImportByte(0, 0x3F), "Bad name index 63/"},
	    // Import 1 (the class) gets import 1 as its outer: a loop. Import 0
	    // takes 7 bytes (three one-byte names and its outer); import 1's
	    // outer follows its two names.
	    {"import outer loops", ZrDamagedPackages::Patch32(GoodBytes, ImportOffset + 7 + 2, -2),
	     "the outers of import 1 loop"},
	};
	for (const FCase& C : TableCases)
		Cases.push_back(C);
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		const FPkgNames N = UniqueNames("Damaged");
		const INT Before = CountLoaders();
		const INT ObjectsBefore = UObject::GetObjectTableSize() - UObject::GObjAvailable.Num();
		ZrTest::FLogCapture Log;
		// Without warning flags the failure is reported (before the system
		// object exists, as here, only its "Log" line passes the filter).
		EXPECT_EQ(Load(N, C.Bytes, 0), nullptr);
		const std::vector<std::string> Lines = Log.NarrowLines();
		EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(),
		                        [&](const std::string& L) { return L.find(C.Error) != std::string::npos; }))
		    << "expected a report with \"" << C.Error << "\", got:\n"
		    << testing::PrintToString(Lines);
		EXPECT_EQ(CountLoaders(), Before);
		EXPECT_EQ(Find(N, "First"), nullptr);
		EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
		// At most the package object itself is left.
		EXPECT_LE(UObject::GetObjectTableSize() - UObject::GObjAvailable.Num(), ObjectsBefore + 1);
	}
}

TEST_F(PackageLoadTest, DamagedObjectDataIsRefused)
{
	FTestPackage P = TwoTextBuffers();
	// A property name past the name table, and data shorter than its size.
	P.Exports(1).Data = Compact(1000);
	const FPkgNames N = UniqueNames("BadData");
	EXPECT_EQ(Load(N, P.Write()), nullptr);
	EXPECT_EQ(Find(N, "First"), nullptr);
	EXPECT_EQ(Find(N, "Second"), nullptr);

	FTestPackage Q = TwoTextBuffers();
	Q.Exports(0).Data.AddItem(0); // one byte the object does not read
	const FPkgNames N2 = UniqueNames("LongData");
	EXPECT_EQ(Load(N2, Q.Write()), nullptr);
	EXPECT_EQ(Find(N2, "First"), nullptr);
}

TEST_F(PackageLoadTest, LoadErrorsFollowTheFlags)
{
	// LF_Throw hands the error text to the caller.
	UBOOL Threw = 0;
	try
	{
		UObject::LoadPackage(nullptr, TEXT("/nonexistent/NoFile.q"), Quiet | LF_Throw);
	}
	catch (FLoadError& E)
	{
		Threw = 1;
		EXPECT_NE(appStrfind(*E, TEXT("FileNotFound")), nullptr) << Narrow(*E);
	}
	EXPECT_TRUE(Threw);
	EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
	// An empty name opens nothing.
	EXPECT_EQ(UObject::LoadPackage(nullptr, TEXT(""), Quiet), nullptr);
	// A bare name without outer or file.
	EXPECT_EQ(UObject::StaticLoadObject(UObject::StaticClass(), nullptr, TEXT("Lonely"), nullptr, Quiet, nullptr),
	          nullptr);
	EXPECT_EQ(UObject::GObjBeginLoadCount, 0);
}

TEST(PackageLoadDeath, FatalFlagEndsTheProgram)
{
	EXPECT_EXIT(
	    {
		    ZrObjTest::EnsureObjects();
		    UObject::LoadPackage(nullptr, TEXT("/nonexistent/NoFile.q"), LF_Fatal);
	    },
	    ::testing::ExitedWithCode(1), "");
}

TEST_F(PackageLoadTest, ClassWithPropertiesOfEachKindRoundTrips)
{
	using namespace ZrPropTest;
	// Built in memory in one package, written through the objects' own
	// serialisers, loaded as another package.
	const FPkgNames Src = UniqueNames("PropSrc");
	UPackage* SrcPkg = UObject::CreatePackage(nullptr, *ToFString(Src.Pkg));
	UClass* Holder = NewHolderClass(SrcPkg);
	UStruct* Vec = ConstructObject<UStruct>(UStruct::StaticClass(), Holder, FName(TEXT("Vec")), RF_Public);
	Vec->FriendlyName = Vec->GetFName();
	AddProp<UFloatProperty>(Vec, TEXT("X"));
	AddProp<UFloatProperty>(Vec, TEXT("Y"));
	LinkStruct(Vec);
	UByteProperty* PB = AddProp<UByteProperty>(Holder, TEXT("B"));
	UIntProperty* PInt = AddProp<UIntProperty>(Holder, TEXT("I"));
	UBoolProperty* PFlag = AddProp<UBoolProperty>(Holder, TEXT("Flag"));
	UFloatProperty* PF = AddProp<UFloatProperty>(Holder, TEXT("F"));
	UNameProperty* PN = AddProp<UNameProperty>(Holder, TEXT("N"));
	UStrProperty* PS = AddProp<UStrProperty>(Holder, TEXT("S"));
	UObjectProperty* PO = AddProp<UObjectProperty>(Holder, TEXT("O"));
	PO->PropertyClass = UObject::StaticClass();
	UArrayProperty* PA = AddArray<UIntProperty>(Holder, TEXT("A"));
	UStructProperty* PV = AddProp<UStructProperty>(Holder, TEXT("V"));
	PV->Struct = Vec;
	FinishClass(Holder);
	UObject* Thing = UObject::StaticConstructObject(Holder, SrcPkg, FName(TEXT("Thing")), RF_Public);
	BYTE* T = reinterpret_cast<BYTE*>(Thing);
	T[PB->Offset] = 7;
	*reinterpret_cast<INT*>(T + PInt->Offset) = -12345;
	*reinterpret_cast<DWORD*>(T + PFlag->Offset) |= PFlag->BitMask;
	*reinterpret_cast<FLOAT*>(T + PF->Offset) = 2.5f;
	*reinterpret_cast<FName*>(T + PN->Offset) = FName(TEXT("Core"));
	*reinterpret_cast<FString*>(T + PS->Offset) = TEXT("hello");
	*reinterpret_cast<UObject**>(T + PO->Offset) = UTextBuffer::StaticClass();
	TArray<INT>& Arr = *reinterpret_cast<TArray<INT>*>(T + PA->Offset);
	Arr.AddItem(1);
	Arr.AddItem(2);
	Arr.AddItem(3);
	reinterpret_cast<FLOAT*>(T + PV->Offset)[1] = 9.0f;
	// One default that differs from the super class's.
	*reinterpret_cast<INT*>(Holder->GetDefaults() + PInt->Offset) = 4;

	FTestPackage P;
	FTestObjectSaver Saver(SrcPkg, P);
	Saver.SaveAll();
	const FPkgNames Dst = UniqueNames("PropDst");
	UObject* Pkg = Load(Dst, P.Write());
	ASSERT_NE(Pkg, nullptr);

	UClass* Loaded = FindObject<UClass>(Pkg, TEXT("Holder"));
	ASSERT_NE(Loaded, nullptr);
	EXPECT_NE(Loaded, Holder);
	EXPECT_EQ(Loaded->GetSuperClass(), UObject::StaticClass());
	EXPECT_EQ(Loaded->GetPropertiesSize(), Holder->GetPropertiesSize());
	// A loaded class keeps its defaults as text, against its super class.
	EXPECT_EQ(Narrow(Loaded->DefaultPropText), "I=4\r\n");
	struct FKind
	{
		const TCHAR* Name;
		UClass* Kind;
	};
	const FKind Kinds[] = {
	    {TEXT("B"), UByteProperty::StaticClass()},    {TEXT("I"), UIntProperty::StaticClass()},
	    {TEXT("Flag"), UBoolProperty::StaticClass()}, {TEXT("F"), UFloatProperty::StaticClass()},
	    {TEXT("N"), UNameProperty::StaticClass()},    {TEXT("S"), UStrProperty::StaticClass()},
	    {TEXT("O"), UObjectProperty::StaticClass()},  {TEXT("A"), UArrayProperty::StaticClass()},
	    {TEXT("V"), UStructProperty::StaticClass()},
	};
	for (const FKind& K : Kinds)
	{
		SCOPED_TRACE(Narrow(K.Name));
		UProperty* Prop = FindField<UProperty>(Loaded, K.Name);
		ASSERT_NE(Prop, nullptr);
		EXPECT_EQ(Prop->GetClass(), K.Kind);
		UProperty* Orig = FindField<UProperty>(Holder, K.Name);
		EXPECT_EQ(Prop->Offset, Orig->Offset);
	}
	EXPECT_EQ(static_cast<UObjectProperty*>(FindField<UProperty>(Loaded, TEXT("O")))->PropertyClass,
	          UObject::StaticClass());
	EXPECT_EQ(static_cast<UStructProperty*>(FindField<UProperty>(Loaded, TEXT("V")))->Struct,
	          FindObject<UStruct>(Loaded, TEXT("Vec")));

	UObject* Copy = FindObject<UObject>(Pkg, TEXT("Thing"));
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetClass(), Loaded);
	BYTE* C = reinterpret_cast<BYTE*>(Copy);
	EXPECT_EQ(C[PB->Offset], 7);
	EXPECT_EQ(*reinterpret_cast<INT*>(C + PInt->Offset), -12345);
	EXPECT_TRUE(*reinterpret_cast<DWORD*>(C + PFlag->Offset) & PFlag->BitMask);
	EXPECT_EQ(*reinterpret_cast<FLOAT*>(C + PF->Offset), 2.5f);
	EXPECT_EQ(*reinterpret_cast<FName*>(C + PN->Offset), FName(NAME_Core));
	EXPECT_EQ(Narrow(*reinterpret_cast<FString*>(C + PS->Offset)), "hello");
	EXPECT_EQ(*reinterpret_cast<UObject**>(C + PO->Offset), UTextBuffer::StaticClass());
	const TArray<INT>& CopyArr = *reinterpret_cast<TArray<INT>*>(C + PA->Offset);
	ASSERT_EQ(CopyArr.Num(), 3);
	EXPECT_EQ(CopyArr(2), 3);
	EXPECT_EQ(reinterpret_cast<FLOAT*>(C + PV->Offset)[1], 9.0f);
}

// A damaged package can chain into a class's fields a property laid out in
// another struct, past the end of the class's data. Loading that class is a
// load error; the class's defaults are never written out of bounds.
TEST_F(PackageLoadTest, ClassWhosePropertiesOutgrowItsDataFailsToLoad)
{
	using namespace ZrPropTest;
	const FPkgNames Src = UniqueNames("OutgrowSrc");
	UPackage* SrcPkg = UObject::CreatePackage(nullptr, *ToFString(Src.Pkg));
	UClass* Holder = NewHolderClass(SrcPkg);
	UStruct* Big = ConstructObject<UStruct>(UStruct::StaticClass(), Holder, FName(TEXT("Big")), RF_Public);
	Big->FriendlyName = Big->GetFName();
	AddProp<UIntProperty>(Big, TEXT("Pad"), 0, 256);
	UIntProperty* Far = AddProp<UIntProperty>(Big, TEXT("Far"));
	LinkStruct(Big);
	UIntProperty* Near = AddProp<UIntProperty>(Holder, TEXT("Near"));
	FinishClass(Holder);
	ASSERT_GT(Far->Offset, Holder->GetPropertiesSize());

	// Saved with the foreign property chained in and a default for it, the
	// block grown for the save only.
	const INT Size = Holder->Defaults.Num();
	Near->Next = Far;
	Holder->Defaults.AddZeroed(Far->Offset + 4 - Size);
	*reinterpret_cast<INT*>(Holder->Defaults.GetData() + Far->Offset) = 99;
	FTestPackage P;
	FTestObjectSaver Saver(SrcPkg, P);
	Saver.SaveAll();
	Near->Next = nullptr;
	Far->Next = nullptr;
	Holder->Defaults.Remove(Size, Holder->Defaults.Num() - Size);

	const FPkgNames Dst = UniqueNames("OutgrowDst");
	Load(Dst, P.Write());
	EXPECT_EQ(Find(Dst, "Holder"), nullptr);
}
