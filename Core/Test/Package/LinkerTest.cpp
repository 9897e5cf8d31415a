// The loader's tables against golden bytes of the format, the export hash,
// load contexts, and the script code walk.
#include "ZrFileManagerLinux.h"
#include "PackageTestSupport.h"

using namespace ZrPkgTest;
using ZrObjTest::Narrow;

namespace
{
class LinkerTest : public ZrPkgTest::FPackageFixture
{
protected:
	// Opens the file's loader without creating anything.
	ULinkerLoad* Open(const char* File, const TArray<BYTE>& Bytes, DWORD Flags = Quiet | LF_SkipVerify)
	{
		const FString Path = Dir.Save(File, Bytes);
		// The loader is fetched between BeginLoad and EndLoad, which must stay paired, so nothing
		// may return between them. The result is null when the file is refused.
		UObject::BeginLoad();
		ULinkerLoad* L = UObject::GetPackageLinker(nullptr, *Path, Flags, nullptr, nullptr, 0);
		UObject::EndLoad();
		return L;
	}

};

// Takes ints so that character literals, script tokens and values above 127 fit in one list; BYTE
// keeps the low eight bits.
TArray<BYTE> ByteArray(std::initializer_list<int> L)
{
	TArray<BYTE> Out;
	for (int B : L)
		Out.AddItem(BYTE(B));
	return Out;
}
} // namespace

// One name besides None, no imports, one export of one data byte, written
// out by hand from the format.
TEST_F(LinkerTest, TestWriterMatchesGoldenBytesAndTheLoaderReadsThem)
{
	FTestPackage P;
	TArray<BYTE> Data;
	Data.AddItem(0);
	P.Export(0, 0, 0, TEXT("Obj"), Data, 0x00070004);
	// The offsets follow from the sizes: the header takes 64 bytes, the names 10 and 9, so the
	// data sits at 83 and both tables at 84, the import table being empty. In compact form 83 is
	// 0x53 0x01: the low six bits give 19, 0x40 marks a second byte, and that byte adds 64.
	const TArray<BYTE> Golden = ByteArray({
	    0xC1, 0x83, 0x2A, 0x9E, 0x7F, 0x00, 0x1D, 0x00,             // tag, version 127 / licensee 29
	    0x01, 0x00, 0x00, 0x00,                                     // flags: downloadable
	    0x02, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,             // 2 names at 64
	    0x01, 0x00, 0x00, 0x00, 0x54, 0x00, 0x00, 0x00,             // 1 export at 84
	    0x00, 0x00, 0x00, 0x00, 0x54, 0x00, 0x00, 0x00,             // 0 imports at 84
	    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,             // GUID
	    0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,             //
	    0x01, 0x00, 0x00, 0x00,                                     // one generation:
	    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,             // 1 export, 2 names
	    0x05, 'N',  'o',  'n',  'e',  0x00, 0x00, 0x00, 0x07, 0x00, // "None", context flags
	    0x04, 'O',  'b',  'j',  0x00, 0x00, 0x00, 0x07, 0x00,       // "Obj"
	    0x00,                                                       // the data, at 83
	    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         // class 0 (Class), super 0, outer 0
	    0x01, 0x04, 0x00, 0x07, 0x00,                               // name 1, flags
	    0x01, 0x53, 0x01,                                           // size 1, at 83 (compact 53 01)
	});
	const TArray<BYTE> Written = P.Write();
	ASSERT_EQ(Written.Num(), Golden.Num());
	for (INT i = 0; i < Golden.Num(); i++)
		EXPECT_EQ(Written(i), Golden(i)) << "byte " << i;

	// The loader gets the hand-written bytes, so its part of the test does not rest on
	// FTestPackage.
	ULinkerLoad* L = Open("Golden.q", Golden);
	ASSERT_NE(L, nullptr);
	EXPECT_EQ(Narrow(L->LinkerRoot->GetName()), "Golden");
	ASSERT_EQ(L->NameMap.Num(), 2);
	EXPECT_EQ(Narrow(*L->NameMap(1)), "Obj");
	ASSERT_EQ(L->ExportMap.Num(), 1);
	const FObjectExport& E = L->ExportMap(0);
	EXPECT_EQ(E.ClassIndex, 0);
	EXPECT_EQ(E.SerialOffset, 83);
	EXPECT_EQ(E.SerialSize, 1);
	EXPECT_EQ(E.ObjectFlags, 0x00070004u);
	EXPECT_EQ(E._Object, nullptr);
	// Class index 0 means that the export is itself a class, which is why its class reads as
	// Core's Class.
	EXPECT_EQ(L->GetExportClassName(0), FName(NAME_Class));
	EXPECT_EQ(L->GetExportClassPackage(0), FName(NAME_Core));
	EXPECT_EQ(L->FindExportIndex(NAME_Class, NAME_Core, L->NameMap(1), INDEX_NONE), 0);
	EXPECT_EQ(L->Success, 1);
	EXPECT_TRUE(L->LinksToCode() == 0);
}

TEST_F(LinkerTest, ExportHashFindsTheHigherOfTwoEqualExports)
{
	FTestPackage P;
	P.Export(0, 0, 0, TEXT("Twin"), TArray<BYTE>());
	P.Export(0, 0, 0, TEXT("Twin"), TArray<BYTE>());
	P.Export(0, 0, 0, TEXT("Other"), TArray<BYTE>());
	ULinkerLoad* L = Open("Twins.q", P.Write());
	ASSERT_NE(L, nullptr);
	const FName Twin(TEXT("Twin"));
	// New records go to the head of their chain, so of two equal exports the search meets the
	// later one first: 1, then 0.
	EXPECT_EQ(L->FindExportIndex(NAME_Class, NAME_Core, Twin, INDEX_NONE), 1);
	EXPECT_EQ(L->FindExportIndex(NAME_Class, NAME_Core, FName(TEXT("Other")), INDEX_NONE), 2);
	EXPECT_EQ(L->FindExportIndex(NAME_Class, NAME_Core, FName(TEXT("Absent")), INDEX_NONE), INDEX_NONE);
	// The bucket of a record is the one its chain is in.
	const INT Bucket = LinkerHashBucket(NAME_Class, NAME_Core, Twin);
	// The mask keeps the bucket within 0 to 255. A name's index is given at run time, so the
	// expected bucket is computed here, not written as a number.
	EXPECT_EQ(Bucket, INT((DWORD(NAME_Class) * 7 + DWORD(NAME_Core) * 31 + DWORD(Twin.GetIndex())) & 255));
	EXPECT_EQ(L->ExportHash[Bucket], 1);
	EXPECT_EQ(L->ExportMap(1)._iHashNext, 0);
}

TEST_F(LinkerTest, NamesAndExportsOutsideTheContextAreLeftOut)
{
	// A server only: client-only names read as None, client-only exports
	// are not made.
	GIsClient = 0;
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	P.Name(TEXT("ClientOnlyName"), RF_ForClient);
	P.Export(TextBuffer, 0, 0, TEXT("ForClients"), P.TextBufferData(), DWORD(RF_Public) | RF_ForClient);
	P.Export(TextBuffer, 0, 0, TEXT("ForAll"), P.TextBufferData());
	const FString Path = Dir.Save("Context.q", P.Write());
	UObject* Pkg = UObject::LoadPackage(nullptr, *Path, Quiet);
	ASSERT_NE(Pkg, nullptr);
	EXPECT_EQ(FindObject<UObject>(Pkg, TEXT("ForClients")), nullptr);
	UObject* All = FindObject<UObject>(Pkg, TEXT("ForAll"));
	ASSERT_NE(All, nullptr);
	ULinkerLoad* L = All->GetLinker();
	ASSERT_NE(L, nullptr);
	// The entry keeps its slot and reads as None; dropping it would shift the name indices used by
	// the rest of the file. Asking P.Name for a known text gives its existing index.
	EXPECT_EQ(L->NameMap(P.Name(TEXT("ClientOnlyName"))), FName(NAME_None));
	EXPECT_EQ(L->ExportMap(0)._Object, nullptr);
}

TEST_F(LinkerTest, OldVersionsAreRefusedWithoutAUserToAsk)
{
	FTestPackage P = FTestPackage();
	// 59 is refused and 68, in the second package, accepted; the limit lies between them.
	P.Version = 59;
	P.Export(0, 0, 0, TEXT("Old"), TArray<BYTE>());
	EXPECT_EQ(Open("Old.q", P.Write()), nullptr);
	FTestPackage Q;
	Q.Version = 68;
	Q.Export(0, 0, 0, TEXT("Newer"), TArray<BYTE>());
	EXPECT_NE(Open("Newer.q", Q.Write()), nullptr);
}

TEST_F(LinkerTest, ResetLoadersClosesLoadersAndDetachesTheirObjects)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	P.Export(TextBuffer, 0, 0, TEXT("Kept"), P.TextBufferData());
	const FString Path = Dir.Save("Resettable.q", P.Write());
	// LoadPackage, unlike Open, creates the objects; Kept then links to its loader until
	// ResetLoaders cuts the link.
	UObject* Pkg = UObject::LoadPackage(nullptr, *Path, Quiet);
	ASSERT_NE(Pkg, nullptr);
	UObject* Kept = FindObject<UObject>(Pkg, TEXT("Kept"));
	ASSERT_NE(Kept, nullptr);
	ASSERT_NE(Kept->GetLinker(), nullptr);
	const INT Before = UObject::GObjLoaders.Num();
	UObject::ResetLoaders(Pkg, 0, 1);
	EXPECT_EQ(UObject::GObjLoaders.Num(), Before - 1);
	// The object stays, without its loader.
	EXPECT_EQ(FindObject<UObject>(Pkg, TEXT("Kept")), Kept);
	EXPECT_EQ(Kept->GetLinker(), nullptr);
	EXPECT_EQ(Kept->GetLinkerIndex(), INDEX_NONE);
}

/*-----------------------------------------------------------------------------
    The script code walk.
-----------------------------------------------------------------------------*/

namespace
{
// The walk tests hand-make code that is damaged or only partly walkable.
// Such a struct must not outlive its test: anything that later serialises
// every object (referencers, collection, listings) would walk that code.
struct FScratchStructs
{
	TArray<UStruct*> Made;

	UStruct* Make(const TArray<BYTE>& Code)
	{
		UStruct* S = ConstructObject<UStruct>(UStruct::StaticClass());
		S->Script = Code;
		Made.AddItem(S);
		return S;
	}
	~FScratchStructs()
	{
		for (INT i = 0; i < Made.Num(); i++)
			delete Made(i);
	}
};
} // namespace

TEST(ScriptWalk, NeutralWalkEndsWhereEachExpressionEnds)
{
	// These tests have no fixture, so the object system must be brought up before a struct is
	// constructed.
	ZrObjTest::EnsureObjects();
	struct FCase
	{
		const char* What;
		std::initializer_list<int> Code;
		// Offset just past the last byte the walk should consume. Debug info takes 1 + 4 + 4 + 4 +
		// 1 = 14 bytes after the two of the call, giving 16; with version 99 it is not taken as
		// part of the call, giving 2.
		INT End;
	};
	// A case offset of 0xFFFF marks the default and has no value after it, hence 3 against 4. The
	// first unicode character, 0x0100, has a zero low byte, so the string must be scanned in
	// two-byte units. The label table starts at 3, which puts its entries at 4, a multiple of
	// four; two entries of eight bytes end at 20.
	const FCase Cases[] = {
	    {"native call with debug info of version 100",
	     {0x70, EX_EndFunctionParms, EX_DebugInfo, 100, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, EX_Nothing},
	     16},
	    {"native call with debug info of another version",
	     {0x70, EX_EndFunctionParms, EX_DebugInfo, 99, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3},
	     2},
	    {"default case", {EX_Case, 0xFF, 0xFF, EX_Nothing}, 3},
	    {"case with value", {EX_Case, 0x10, 0x00, EX_IntOne}, 4},
	    {"unicode string", {EX_UnicodeStringConst, 0x00, 0x01, 0x41, 0x00, 0x00, 0x00}, 7},
	    {"empty string", {EX_StringConst, 0x00}, 2},
	    {"high native", {0x63, 0x10, EX_EndFunctionParms}, 3},
	    {"label table",
	     {EX_Nothing, EX_Nothing, EX_Nothing, EX_LabelTable, 5, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
	     20},
	};
	FScratchStructs Scratch;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TArray<BYTE> Code;
		for (int B : C.Code)
			Code.AddItem(BYTE(B));
		UStruct* S = Scratch.Make(Code);
		FArchive Neutral;
		INT iCode = 0;
		while (iCode < C.End && iCode < Code.Num())
			S->SerializeExpr(iCode, Neutral);
		EXPECT_EQ(iCode, C.End);
		// The walk leaves the code as it was.
		for (INT i = 0; i < Code.Num(); i++)
			EXPECT_EQ(S->Script(i), Code(i));
	}
}

TEST(ScriptWalk, LoadingDamagedCodeIsALoadErrorNotAFatalOne)
{
	ZrObjTest::EnsureObjects();
	// An int operand needs four bytes and has two. The label table at 1 puts its entries at 2, off
	// the four-byte boundary.
	const std::initializer_list<int> Bad[] = {
	    {0x03},                                              // invalid token
	    {EX_IntConst, 1, 2},                                 // operand past the end
	    {EX_Nothing, EX_LabelTable, 0, 0, 0, 0, 0, 0, 0, 0}, // label table out of line
	};
	FScratchStructs Scratch;
	for (const std::initializer_list<int>& Code : Bad)
	{
		TArray<BYTE> Bytes;
		for (int B : Code)
			Bytes.AddItem(BYTE(B));
		UStruct* S = Scratch.Make(TArray<BYTE>());
		// The script is sized with zeroes first and the walk fills it from the reader, so its full
		// length is known from the start.
		S->Script.AddZeroed(Bytes.Num());
		FBufferReader Reader(Bytes);
		INT iCode = 0;
		UBOOL Threw = 0;
		try
		{
			while (iCode < S->Script.Num())
				S->SerializeExpr(iCode, Reader);
		}
		catch (FLoadError&)
		{
			// Only FLoadError counts; another exception type would escape and fail the test.
			Threw = 1;
		}
		EXPECT_TRUE(Threw);
	}
}
