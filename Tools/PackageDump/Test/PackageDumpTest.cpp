// PackageDump against the engine's loader: packages written by the tests'
// own writer (by hand and through the objects' serialisers) must read the
// same in both, and damaged files must give an error, never a crash.
#include "PackageDump.h"
#include "DamagedPackages.h"
#include "DumpLoaderCompare.h"
#include "PackageDumpReader.h"
#include "PackageFixtures.h"
#include "TestSupport.h"
#include "ZrFileManagerLinux.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

using namespace ZrPkgTest;
using ZrObjTest::Narrow;
using ZrPkgFixtures::Append;

namespace
{
FString W(const std::string& S)
{
	return FString(appFromAnsi(S.c_str()));
}

using ZrTest::UniqueName;

TArray<BYTE> Bytes(std::initializer_list<int> L)
{
	TArray<BYTE> Out;
	for (int B : L)
		Out.AddItem(BYTE(B));
	return Out;
}

// A package of imports at three depths and exports in a group.
FTestPackage Fixture()
{
	return ZrPkgFixtures::GroupedTextBuffers();
}

class PackageDumpTest : public FPackageFixture
{
protected:
	// Writes the bytes as a new package file; its path.
	FString Save(const std::string& Pkg, const TArray<BYTE>& Data) { return Dir.Save((Pkg + ".q").c_str(), Data); }

	// Opens the file with the engine's loader (tables only).
	ULinkerLoad* OpenLoader(const FString& Path)
	{
		UObject::BeginLoad();
		ULinkerLoad* L = UObject::GetPackageLinker(nullptr, *Path, LF_Quiet | LF_NoWarning, nullptr, nullptr, 0);
		UObject::EndLoad();
		return L;
	}

	// Everything PackageDump read matches what the loader read.
	void ExpectSameAsLoader(const FPackageDump& D, ULinkerLoad* L) { ZrDumpTest::ExpectDumpMatchesLoader(D, L); }
};
} // namespace

/*-----------------------------------------------------------------------------
    Compact indices.
-----------------------------------------------------------------------------*/

TEST(PackageDumpCompact, DecodesTheStoredForms)
{
	struct FCase
	{
		INT Value;
		std::initializer_list<int> Stored;
	};
	const FCase Cases[] = {
	    {0, {0x00}},
	    {1, {0x01}},
	    {63, {0x3F}},
	    {64, {0x40, 0x01}},
	    {100, {0x64, 0x01}},
	    {-1, {0x81}},
	    {-64, {0xC0, 0x01}},
	    {300, {0x6C, 0x04}},
	    {-300, {0xEC, 0x04}},
	    {8191, {0x7F, 0x7F}},
	    {8192, {0x40, 0x80, 0x01}},
	    {1048576, {0x40, 0x80, 0x80, 0x01}},
	    {134217728, {0x40, 0x80, 0x80, 0x80, 0x01}},
	    {2147483647, {0x7F, 0xFF, 0xFF, 0xFF, 0x0F}},
	    {INT(0x80000000u), {0xC0, 0x80, 0x80, 0x80, 0x10}},
	    {0, {0x80}}, // negative zero
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Value);
		const TArray<BYTE> B = Bytes(C.Stored);
		FDumpReader R(B.GetData(), 0, B.Num());
		EXPECT_EQ(R.Compact(TEXT("test")), C.Value);
		EXPECT_TRUE(R.Ok());
		EXPECT_EQ(R.Left(), 0);
		// Cut short: an error, not a read past the end.
		FDumpReader Short(B.GetData(), 0, B.Num() - 1);
		Short.Compact(TEXT("test"));
		EXPECT_FALSE(Short.Ok());
	}
}

TEST(PackageDumpCompact, AgreesWithTheArchiveEncoderOverTheRange)
{
	DWORD Seed = 12345;
	for (INT i = 0; i < 20000; i++)
	{
		Seed = Seed * 1664525u + 1013904223u;
		// Every magnitude class: shift a random word right by 0 to 31.
		const INT V = static_cast<INT>(Seed >> (i % 32));
		const INT Value = (i & 1) ? -V : V;
		const TArray<BYTE> B = Compact(Value);
		FDumpReader R(B.GetData(), 0, B.Num());
		ASSERT_EQ(R.Compact(TEXT("test")), Value) << i;
		ASSERT_EQ(R.Left(), 0);
	}
}

/*-----------------------------------------------------------------------------
    Tables against the loader.
-----------------------------------------------------------------------------*/

TEST_F(PackageDumpTest, TablesMatchTheLoader)
{
	const std::string Name = UniqueName("DumpTables");
	FTestPackage P = Fixture();
	const FString Path = Save(Name, P.Write());
	FStringOutputDevice Out;
	FPackageDump D;
	ASSERT_TRUE(FPackageDump::DumpFile(*Path, Out, PDO_All, &D)) << Narrow(D.Error);
	EXPECT_EQ(Narrow(D.PackageName), Name);
	ExpectSameAsLoader(D, OpenLoader(Path));

	// The text names every name, import and export.
	const std::string Text = Narrow(Out);
	const std::string Lines[] = {"Class Core.TextBuffer",
	                             "Package Core",
	                             "TextBuffer " + Name + ".Pics.Second",
	                             "Package " + Name + ".Pics",
	                             "Quick digest " + Narrow(D.QuickMD5()),
	                             "1: Core  flags 00070000",
	                             "Generation 0: 3 exports, "};
	for (const std::string& Line : Lines)
		EXPECT_NE(Text.find(Line), std::string::npos) << Line << "\n" << Text;
	EXPECT_EQ(Text.find("Error"), std::string::npos) << Text;
}

TEST_F(PackageDumpTest, OlderVersionsReadLikeTheLoaderReadsThem)
{
	// Below 68 the summary holds a heritage table instead of generations;
	// below 64 names are zero-terminated 8-bit texts (the test writer
	// writes counted strings, so only 64 and up are written here).
	for (INT Version : {64, 67, 68, 127, 300})
	{
		SCOPED_TRACE(Version);
		const std::string Name = UniqueName("DumpVersion");
		FTestPackage P = Fixture();
		P.Version = Version;
		const FString Path = Save(Name, P.Write());
		FPackageDump D;
		ASSERT_TRUE(D.ReadFile(*Path)) << Narrow(D.Error);
		EXPECT_EQ(D.Version(), Version);
		ExpectSameAsLoader(D, OpenLoader(Path));
		ResetAllLoaders();
	}
}

TEST_F(PackageDumpTest, OldNameTableAndHeritageAreRead)
{
	// Version 63: names as zero-terminated texts, heritage table of two
	// GUIDs (the last is the package's).
	TArray<BYTE> F;
	FBufferWriter Wr(F);
	DWORD Tag = 0x9E2A83C1u;
	INT FileVersion = 63, Zero = 0, NameCount = 2, NameOffset = 44, HeritageCount = 2;
	DWORD Flags = 1;
	Wr << Tag << FileVersion << Flags << NameCount << NameOffset;
	Wr << Zero << Zero << Zero << Zero; // no exports, no imports
	INT HeritageOffset = 0;             // patched below
	Wr << HeritageCount << HeritageOffset;
	for (const char* N : {"None", "Pkg"})
	{
		for (const char* C = N; *C; C++)
		{
			BYTE B = BYTE(*C);
			Wr << B;
		}
		BYTE End = 0;
		DWORD NameFlags = 0x70000;
		Wr << End << NameFlags;
	}
	HeritageOffset = Wr.Tell();
	for (DWORD V : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
		Wr << V;
	Wr.Seek(40);
	Wr << HeritageOffset;
	FPackageDump D;
	ASSERT_TRUE(D.Read(F.GetData(), F.Num())) << Narrow(D.Error);
	EXPECT_EQ(D.Guid, (FGuid{5, 6, 7, 8}));
	ASSERT_EQ(D.Names.Num(), 2);
	EXPECT_EQ(Narrow(D.Names(1).Text), "Pkg");
	ASSERT_EQ(D.GenerationExports.Num(), 1);
	EXPECT_EQ(D.GenerationNames(0), 2);
}

TEST_F(PackageDumpTest, QuickDigestIsStableAndCoversWhatItShould)
{
	auto DigestOf = [&](FTestPackage P)
	{
		const std::string Name = UniqueName("DumpDigest");
		const FString Path = Save(Name, P.Write());
		FPackageDump D;
		EXPECT_TRUE(D.ReadFile(*Path)) << Narrow(D.Error);
		ULinkerLoad* L = OpenLoader(Path);
		EXPECT_NE(L, nullptr);
		if (L)
		{
			EXPECT_EQ(Narrow(D.QuickMD5()), Narrow(L->QuickMD5()));
		}
		ResetAllLoaders();
		return Narrow(D.QuickMD5());
	};
	const std::string Base = DigestOf(Fixture());
	EXPECT_EQ(Base.size(), 32u);
	// The same content gives the same digest whatever the file's name.
	EXPECT_EQ(Base, DigestOf(Fixture()));
	FTestPackage OtherGuid = Fixture();
	OtherGuid.Guid.D = 5;
	EXPECT_NE(Base, DigestOf(OtherGuid));
	// A name's first two characters and flags are in it; the rest is not.
	// (Name 6 is the export name "First".)
	FTestPackage ThirdChar = Fixture();
	ThirdChar.Names(6).GetCharArray()(2) = 'q';
	FTestPackage Renamed = Fixture();
	Renamed.Names(6).GetCharArray()(1) = 'q';
	FTestPackage Reflagged = Fixture();
	Reflagged.NameFlags(6) = DWORD(RF_LoadContextFlags) | DWORD(RF_Public);
	EXPECT_EQ(Base, DigestOf(ThirdChar));
	EXPECT_NE(Base, DigestOf(Renamed));
	EXPECT_NE(Base, DigestOf(Reflagged));
	// Import and export tables are not in it.
	FTestPackage MoreExports = Fixture();
	MoreExports.Exports(1).Flags |= RF_Native;
	EXPECT_EQ(Base, DigestOf(MoreExports));
}

/*-----------------------------------------------------------------------------
    Object data.
-----------------------------------------------------------------------------*/

TEST_F(PackageDumpTest, TaggedPropertiesAreDecoded)
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	auto N = [&](const TCHAR* T) { return Compact(P.Name(T)); };
	TArray<BYTE> D;
	// Count = -5 (int, size code 2).
	Append(D, N(TEXT("Count")));
	Append(D, Bytes({0x22, 0xFB, 0xFF, 0xFF, 0xFF}));
	// bOn = true: type 3, size code 5, value bit, size byte 0.
	Append(D, N(TEXT("bOn")));
	Append(D, Bytes({0xD3, 0x00}));
	// Speed[200] = 1.5 (float, two-byte index).
	Append(D, N(TEXT("Speed")));
	Append(D, Bytes({0xA4, 0x80, 0xC8, 0x00, 0x00, 0xC0, 0x3F}));
	// Big[20000] = byte 7 (four-byte index).
	Append(D, N(TEXT("Big")));
	Append(D, Bytes({0x81, 0xC0, 0x00, 0x4E, 0x20, 0x07}));
	// Tag = 'Core' (name).
	Append(D, N(TEXT("Tag")));
	D.AddItem(0x56);
	D.AddItem(1);
	Append(D, N(TEXT("Core")));
	// Title = "Hi" (string, size code 5, 4 bytes).
	Append(D, N(TEXT("Title")));
	Append(D, Bytes({0x5D, 0x04, 0x03, 'H', 'i', 0x00}));
	// Target = the TextBuffer class (object reference).
	Append(D, N(TEXT("Target")));
	Append(D, Bytes({0x05}));
	Append(D, Compact(TextBuffer));
	// Where: struct Vector, 12 bytes.
	Append(D, N(TEXT("Where")));
	D.AddItem(0x3A);
	Append(D, N(TEXT("Vector")));
	for (INT i = 0; i < 12; i++)
		D.AddItem(BYTE(i));
	// Blob: 300 bytes of an unknown kind (size code 6).
	Append(D, N(TEXT("Blob")));
	Append(D, Bytes({0x6E, 0x2C, 0x01}));
	for (INT i = 0; i < 300; i++)
		D.AddItem(BYTE(i));
	Append(D, N(TEXT("None")));
	P.Export(TextBuffer, 0, 0, TEXT("Thing"), D);

	const FString Path = Save(UniqueName("DumpTags"), P.Write());
	FPackageDump Dump;
	FStringOutputDevice Out;
	ASSERT_TRUE(FPackageDump::DumpFile(*Path, Out, PDO_All, &Dump)) << Narrow(Dump.Error);
	const FDumpExport& E = Dump.Exports(0);
	EXPECT_EQ(E.TrailingBytes, 0);
	struct FExpect
	{
		const char* Name;
		INT Type, Size, Index;
		const char* Value;
	};
	const FExpect Expected[] = {
	    {"Count", 2, 4, 0, "-5"},
	    {"bOn", 3, 0, 0, "true"},
	    {"Speed", 4, 4, 200, "1.500000"},
	    {"Big", 1, 1, 20000, "7"},
	    {"Tag", 6, 1, 0, "Core"},
	    {"Title", 13, 4, 0, "'Hi'"},
	    {"Target", 5, 1, 0, "Core.TextBuffer"},
	    {"Where", 10, 12, 0, "00 01 02 03 04 05 06 07 08 09 0A 0B"},
	};
	ASSERT_EQ(E.Properties.Num(), INT(ARRAY_COUNT(Expected)) + 1);
	for (INT i = 0; i < INT(ARRAY_COUNT(Expected)); i++)
	{
		SCOPED_TRACE(Expected[i].Name);
		const FDumpProperty& Prop = E.Properties(i);
		EXPECT_EQ(Narrow(Prop.Name), Expected[i].Name);
		EXPECT_EQ(Prop.Type, Expected[i].Type);
		EXPECT_EQ(Prop.Size, Expected[i].Size);
		EXPECT_EQ(Prop.ArrayIndex, Expected[i].Index);
		EXPECT_EQ(Narrow(Prop.Value), Expected[i].Value);
	}
	EXPECT_EQ(Narrow(E.Properties(7).StructName), "Vector");
	EXPECT_EQ(E.Properties(8).Size, 300);
	EXPECT_NE(Narrow(Out).find("Speed[200] = 1.500000  (type 4, 4 bytes)"), std::string::npos) << Narrow(Out);
}

TEST_F(PackageDumpTest, ScriptClassSavedThroughItsSerialisersReadsWhole)
{
	// A class with properties, a struct, a constant, an enumeration, a
	// function with code, a state with a label table, defaults, and an
	// object of the class with values: written through the objects' own
	// serialisers.
	FTestPackage P;
	FString BuildError;
	ASSERT_TRUE(ZrPkgFixtures::ScriptClassPackage(*W(UniqueName("DumpSrc")), P, BuildError)) << Narrow(BuildError);
	const std::string Name = UniqueName("DumpScript");
	const FString Path = Save(Name, P.Write());

	FStringOutputDevice Out;
	FPackageDump D;
	ASSERT_TRUE(FPackageDump::DumpFile(*Path, Out, PDO_All, &D)) << Narrow(D.Error) << "\n" << Narrow(Out);
	const std::string Text = Narrow(Out);
	for (const char* Expected :
	     {"EX_Let", "EX_InstanceVariable", "EX_IntConst 70000", "EX_Return", "EX_LocalVariable", "EX_StringConst 'x'",
	      "EX_NameConst Idle", "EX_LabelTable Begin@0x0000 None@", "Count = 42", "Count = -7", "Title = 'Gizmo'",
	      "Enum: MODE_Off MODE_On", "Const: '10'"})
		EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;
	for (INT i = 0; i < D.Exports.Num(); i++)
	{
		EXPECT_EQ(Narrow(D.Exports(i).DataError), "") << i;
		// Everything of the Core kinds is understood to the last byte.
		EXPECT_EQ(D.Exports(i).TrailingBytes, 0) << Narrow(D.ExportFullName(i));
	}

	// The loader reads the same tables, and the code sizes the dump found
	// are those of the loaded code.
	ExpectSameAsLoader(D, OpenLoader(Path));
	UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	INT Structs = 0;
	for (INT i = 0; i < D.Exports.Num(); i++)
	{
		UStruct* S =
		    Cast<UStruct>(UObject::StaticFindObject(nullptr, ANY_PACKAGE, *(W(Name) + TEXT(".") + D.ExportPath(i))));
		if (!S)
			continue;
		Structs++;
		EXPECT_EQ(D.Exports(i).ScriptSize, S->Script.Num()) << Narrow(D.ExportFullName(i));
		if (S->Script.Num())
		{
			EXPECT_GT(D.Exports(i).ScriptTokens, 0);
		}
	}
	EXPECT_GE(Structs, 4); // class, struct, function, state
}

/*-----------------------------------------------------------------------------
    Damaged input.
-----------------------------------------------------------------------------*/

TEST_F(PackageDumpTest, DamagedFilesGiveClearErrors)
{
	const TArray<BYTE> Good = Fixture().Write();
	FPackageDump Probe;
	ASSERT_TRUE(Probe.Read(Good.GetData(), Good.Num()));

	auto WithExportData = [](const TArray<BYTE>& Data)
	{
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
		P.Export(StructClass, 0, 0, TEXT("Thing"), Data);
		return P.Write();
	};
	auto StructWithCode = [&](std::initializer_list<int> Code, INT MemorySize)
	{
		TArray<BYTE> D = Bytes({0, 0, 0, 0, 0, 0}); // None, super, next, text, children, friendly name None
		for (INT i = 0; i < 12; i++)
			D.AddItem(0);
		for (INT i = 0; i < 4; i++)
			D.AddItem(BYTE(MemorySize >> (8 * i)));
		Append(D, Bytes(Code));
		return WithExportData(D);
	};

	struct FCase
	{
		const char* What;
		TArray<BYTE> File;
		const char* Error;
	};
	// The forms the core loader's tests share, then damage inside the data.
	std::vector<FCase> Cases;
	for (const ZrDamagedPackages::FDamagedForm& F : ZrDamagedPackages::Forms())
		Cases.push_back({F.What, F.Make(Good), F.DumpError});
	const FCase DataCases[] = {
	    {"bad token", StructWithCode({0x03}, 1), "bad script token 03"},
	    {"operand past the code", StructWithCode({0x1D, 1, 2, 3, 4}, 3), "overruns the code"},
	    {"code ends early", StructWithCode({0x1D, 1, 2}, 5), "bytes needed"},
	    {"unaligned label table", StructWithCode({0x0B, 0x0C, 0, 0}, 10), "not aligned"},
	    {"script size beyond the data", StructWithCode({0x0B}, 1000), "bad script size 1000"},
	    {"property name outside the table", WithExportData(Bytes({0x3F})), "property name 63 outside"},
	};
	for (const FCase& C : DataCases)
		Cases.push_back(C);
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FPackageDump D;
		EXPECT_FALSE(D.Read(C.File.GetData(), C.File.Num()));
		EXPECT_NE(Narrow(D.Error).find(C.Error), std::string::npos) << Narrow(D.Error);
	}

	// A tagged value longer than the object's data.
	{
		FTestPackage P;
		const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
		const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
		TArray<BYTE> D = Compact(P.Name(TEXT("Count")));
		Append(D, Bytes({0x72, 0x00, 0x10, 0x00, 0x00}));
		P.Export(TextBuffer, 0, 0, TEXT("Thing"), D);
		const TArray<BYTE> F = P.Write();
		FPackageDump Dump;
		EXPECT_FALSE(Dump.Read(F.GetData(), F.Num()));
		EXPECT_NE(Narrow(Dump.Error).find("value of Count overruns"), std::string::npos) << Narrow(Dump.Error);
		EXPECT_NE(Narrow(Dump.Error).find("TextBuffer"), std::string::npos) << Narrow(Dump.Error);
	}
	// An outer's outer outside its table: refused before any chain is
	// followed.
	for (INT Variant = 0; Variant < 3; Variant++)
	{
		SCOPED_TRACE(Variant);
		FTestPackage P = Fixture();
		if (Variant == 0)
		{
			P.Imports(1).Outer = -3;
			P.Imports(2).Outer = -1000;
		}
		else if (Variant == 1)
		{
			P.Exports(0).Outer = 2;
			P.Exports(1).Outer = 1000;
		}
		else
			P.Imports(2).Outer = INT(0x80000000u);
		const TArray<BYTE> F = P.Write();
		FPackageDump Dump;
		EXPECT_FALSE(Dump.Read(F.GetData(), F.Num()));
		EXPECT_NE(Narrow(Dump.Error).find("bad"), std::string::npos) << Narrow(Dump.Error);
		FStringOutputDevice Out;
		Dump.Print(Out);
	}
	// Outers that loop.
	{
		FTestPackage P = Fixture();
		P.Exports(0).Outer = 3;
		P.Exports(2).Outer = 1;
		const TArray<BYTE> F = P.Write();
		FPackageDump Dump;
		EXPECT_FALSE(Dump.Read(F.GetData(), F.Num()));
		EXPECT_NE(Narrow(Dump.Error).find("loop"), std::string::npos) << Narrow(Dump.Error);
		FStringOutputDevice Out;
		Dump.Print(Out);
		EXPECT_NE(Narrow(Out).find("Error: the outers of export"), std::string::npos);
	}
}

TEST_F(PackageDumpTest, EveryCutAndFlippedByteIsSurvived)
{
	// A package with code: every prefix, and many single-byte changes, read
	// and printed without a crash (the sanitizer build checks the reads).
	FTestPackage P = ZrPkgFixtures::StructWithCode();
	const TArray<BYTE> Good = P.Write();
	{
		FPackageDump Dump;
		ASSERT_TRUE(Dump.Read(Good.GetData(), Good.Num())) << Narrow(Dump.Error);
		EXPECT_EQ(Dump.Exports(0).ScriptTokens, 7);
	}
	FStringOutputDevice Sink;
	for (INT Len = 0; Len < Good.Num(); Len++)
	{
		FPackageDump Dump;
		EXPECT_FALSE(Dump.Read(Good.GetData(), Len)) << Len;
		EXPECT_GT(Dump.Error.Len(), 0);
		Dump.Print(Sink);
	}
	DWORD Seed = 99;
	for (INT i = 0; i < 4000; i++)
	{
		TArray<BYTE> Bad = Good;
		Seed = Seed * 1664525u + 1013904223u;
		const INT At = static_cast<INT>((Seed >> 8) % static_cast<DWORD>(Bad.Num()));
		Seed = Seed * 1664525u + 1013904223u;
		Bad(At) = BYTE(Seed >> 24);
		FPackageDump Dump;
		if (!Dump.Read(Bad.GetData(), Bad.Num()))
		{
			EXPECT_GT(Dump.Error.Len(), 0);
		}
		Dump.Print(Sink);
	}
}

/*-----------------------------------------------------------------------------
    The executable.
-----------------------------------------------------------------------------*/

namespace
{
// Runs PackageDump with Args; its exit status and what it printed.
int RunDump(std::initializer_list<std::string> Args, std::string& Output, const std::string& OutFile)
{
	std::vector<std::string> Argv{ZR_PACKAGEDUMP_EXE};
	Argv.insert(Argv.end(), Args.begin(), Args.end());
	std::vector<char*> Ptrs;
	for (std::string& S : Argv)
		Ptrs.push_back(S.data());
	Ptrs.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, OutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	pid_t Pid = 0;
	const int Spawned = posix_spawnp(&Pid, Ptrs[0], &Actions, nullptr, Ptrs.data(), environ);
	posix_spawn_file_actions_destroy(&Actions);
	if (Spawned != 0)
		return -1;
	int Status = 0;
	waitpid(Pid, &Status, 0);
	Output.clear();
	if (FILE* F = fopen(OutFile.c_str(), "rb"))
	{
		char Buf[4096];
		size_t N;
		while ((N = fread(Buf, 1, sizeof(Buf), F)) > 0)
			Output.append(Buf, N);
		fclose(F);
	}
	return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}
} // namespace

TEST_F(PackageDumpTest, ExecutablePrintsPackagesAndReportsDamage)
{
	const std::string Name = UniqueName("DumpExe");
	const FString Path = Save(Name, Fixture().Write());
	TArray<BYTE> Junk = Bytes({1, 2, 3, 4, 5, 6, 7, 8});
	const FString JunkPath = Save(UniqueName("DumpJunk"), Junk);
	const std::string OutFile = Dir.Root + "/dump.txt";
	Dir.Files.push_back(OutFile);
	FPackageDump D;
	ASSERT_TRUE(D.ReadFile(*Path));

	std::string Output;
	EXPECT_EQ(RunDump({Narrow(Path)}, Output, OutFile), 0);
	EXPECT_NE(Output.find("TextBuffer " + Name + ".Pics.Second"), std::string::npos) << Output;
	EXPECT_EQ(RunDump({"--digest", Narrow(Path)}, Output, OutFile), 0);
	EXPECT_EQ(Output, Narrow(D.QuickMD5()) + "  " + Narrow(Path) + "\n");
	EXPECT_EQ(RunDump({"--names", Narrow(Path)}, Output, OutFile), 0);
	EXPECT_EQ(Output.find("Imports"), std::string::npos);
	EXPECT_NE(Output.find("Names (8)"), std::string::npos) << Output;
	EXPECT_EQ(RunDump({Narrow(JunkPath)}, Output, OutFile), 1);
	EXPECT_NE(Output.find("Error: not a package file"), std::string::npos) << Output;
	EXPECT_EQ(RunDump({Dir.Root + "/missing.q"}, Output, OutFile), 1);
	EXPECT_NE(Output.find("Error: cannot open"), std::string::npos) << Output;
	EXPECT_EQ(RunDump({"--bogus", Narrow(Path)}, Output, OutFile), 2);
	EXPECT_EQ(RunDump({}, Output, OutFile), 2);
}
