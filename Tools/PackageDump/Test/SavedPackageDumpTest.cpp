// PackageDump against files written by the engine's own saver: the tables
// it reads must be those the loader reads, its property text must give
// every saved value, and the script code it walks must be the code the
// class was built with, token by token.
#include "DumpLoaderCompare.h"
#include "PackageDump.h"
#include "PackageTestSupport.h"
#include "SavedKindsSupport.h"
#include "ScriptKit.h"
#include "TestSupport.h"
#include "ZrFileManagerLinux.h"

#include <map>
#include <string>
#include <vector>

using namespace ZrPkgTest;
using namespace ZrSavedKinds;
using ZrObjTest::Narrow;

namespace
{
using ZrTest::UniqueName;

class SavedPackageDumpTest : public ::testing::Test
{
protected:
	~SavedPackageDumpTest() noexcept override {}
	void SetUp() override
	{
		ZrObjTest::EnsureObjects();
		OldClient = GIsClient;
		OldServer = GIsServer;
		GIsClient = GIsServer = 1;
		FM.Init(0);
		OldManager = GFileManager;
		GFileManager = &FM;
		OldPaths = GPackageSearchPaths;
		GPackageSearchPaths.Paths.Empty();
		GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir.Root.c_str())) + TEXT("/*.q"));
		// New package GUIDs ask for the host's address under this lock.
		OldHostLock = gethostbyname_mutex;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
	}
	void TearDown() override
	{
		ResetAllLoaders();
		gethostbyname_mutex = OldHostLock;
		GPackageSearchPaths = OldPaths;
		GFileManager = OldManager;
		GIsClient = OldClient;
		GIsServer = OldServer;
	}

	// Saves Pkg as <its name>.q in the folder; the path.
	FString SaveAs(UObject* Pkg)
	{
		const std::string Path = Dir.Root + "/" + Narrow(Pkg->GetName()) + ".q";
		Dir.Files.push_back(Path);
		FStringOutputDevice Errors;
		const FString WPath(appFromAnsi(Path.c_str()));
		EXPECT_TRUE(UObject::SavePackage(Pkg, nullptr, RF_Public, *WPath, &Errors)) << Narrow(Errors);
		return WPath;
	}

	// Opens the file with the engine's loader (tables only).
	ULinkerLoad* OpenLoader(const FString& Path)
	{
		UObject::BeginLoad();
		ULinkerLoad* L = UObject::GetPackageLinker(nullptr, *Path, LF_Quiet | LF_NoWarning, nullptr, nullptr, 0);
		UObject::EndLoad();
		return L;
	}

	// Every table entry the dump read is the loader's, and every export's
	// data reads whole.
	void ExpectSameTables(const FPackageDump& D, ULinkerLoad* L)
	{
		ZrDumpTest::ExpectDumpMatchesLoader(D, L);
		for (INT i = 0; i < D.Exports.Num(); i++)
			EXPECT_EQ(Narrow(D.Exports(i).DataError), "") << i;
	}

	// The export of D named Path ("Thing", "Holder.Vec"); null when none.
	static const FDumpExport* FindExport(const FPackageDump& D, const char* Path)
	{
		for (INT i = 0; i < D.Exports.Num(); i++)
			if (Narrow(D.ExportPath(i)) == Path)
				return &D.Exports(i);
		return nullptr;
	}

	FPackageDir Dir;
	FFileManagerLinux FM;
	FFileManager* OldManager = nullptr;
	FPackageSearchPaths OldPaths;
	FCriticalSection HostLock;
	FCriticalSection* OldHostLock = nullptr;
	UBOOL OldClient = 0, OldServer = 0;
};

// The tagged properties of an export as "Name[Index]" -> value text, with
// the type code.
std::map<std::string, std::pair<INT, std::string>> PropertyTexts(const FDumpExport& E)
{
	std::map<std::string, std::pair<INT, std::string>> Out;
	for (INT i = 0; i < E.Properties.Num(); i++)
	{
		const FDumpProperty& P = E.Properties(i);
		Out[Narrow(P.Name) + "[" + std::to_string(P.ArrayIndex) + "]"] = {P.Type, Narrow(P.Value)};
	}
	return Out;
}

// The bytes of a value as PackageDump spells them ("0A FF ...").
std::string HexOf(const TArray<BYTE>& Bytes)
{
	std::string Out;
	char Buf[4];
	for (INT i = 0; i < Bytes.Num(); i++)
	{
		snprintf(Buf, sizeof(Buf), "%s%02X", i ? " " : "", Bytes(i));
		Out += Buf;
	}
	return Out;
}
} // namespace

/*-----------------------------------------------------------------------------
    Every property kind.
-----------------------------------------------------------------------------*/

TEST_F(SavedPackageDumpTest, SavedKindsReadAsTheLoaderReadsThem)
{
	const std::string SrcName = UniqueName("DumpKindsSrc");
	UPackage* Src = UObject::CreatePackage(nullptr, appFromAnsi(SrcName.c_str()));
	UObject* Shared = UObject::StaticConstructObject(UTextBuffer::StaticClass(), Src, FName(TEXT("Shared")), RF_Public);
	SaveAs(Src);

	const std::string Name = UniqueName("DumpKinds");
	FKindsPackage P(Name, Shared);
	const FString Path = SaveAs(P.Pkg);

	FStringOutputDevice Out;
	FPackageDump D;
	ASSERT_TRUE(FPackageDump::DumpFile(*Path, Out, PDO_All, &D)) << Narrow(D.Error) << "\n" << Narrow(Out);
	EXPECT_EQ(Narrow(D.PackageName), Name);
	ExpectSameTables(D, OpenLoader(Path));
	// The import from the second package, and its package, are there.
	INT SharedImport = INDEX_NONE;
	for (INT i = 0; i < D.Imports.Num(); i++)
		if (Narrow(D.ImportFullName(i)) == "TextBuffer " + SrcName + ".Shared")
			SharedImport = i;
	ASSERT_NE(SharedImport, INDEX_NONE) << Narrow(Out);
	EXPECT_EQ(Narrow(D.RefText(D.Imports(SharedImport).Outer)), SrcName);
	for (INT i = 0; i < D.Exports.Num(); i++)
	{
		// Objects of Core's kinds leave nothing unread.
		EXPECT_EQ(D.Exports(i).TrailingBytes, 0) << Narrow(D.ExportFullName(i));
	}

	const FDumpExport* Thing = FindExport(D, "Thing");
	const FDumpExport* Other = FindExport(D, "Other");
	ASSERT_NE(Thing, nullptr) << Narrow(Out);
	ASSERT_NE(Other, nullptr) << Narrow(Out);
	const auto Props = PropertyTexts(*Thing);
	// Compound values are shown as their stored bytes: the expected bytes
	// are those of the values set in memory.
	auto Ints = [](std::initializer_list<INT> L)
	{
		TArray<BYTE> B;
		for (INT V : L)
			for (INT k = 0; k < 4; k++)
				B.AddItem(BYTE(DWORD(V) >> (8 * k)));
		return B;
	};
	TArray<BYTE> ArrayA;
	ArrayA.AddItem(5);
	{
		const TArray<BYTE> Values = Ints({-3, -2, 1, 6, 13});
		for (INT i = 0; i < Values.Num(); i++)
			ArrayA.AddItem(Values(i));
	}
	struct FCase
	{
		const char* Key;
		INT Type;
		std::string Value;
	};
	const std::string O = SrcName + ".Shared";
	const std::string Peer = Name + ".Other";
	const FCase Cases[] = {
	    {"B[0]", 1, "200"},
	    {"I[0]", 2, "-123456"},
	    {"Flag2[0]", 3, "true"},
	    {"F[0]", 4, "0.156250"},
	    {"O[0]", 5, O},
	    {"Peer[0]", 5, Peer},
	    {"C[0]", 5, "Core.TextBuffer"},
	    {"N[0]", 6, "SomeSavedName"},
	    {"S[0]", 13, "'Text with \"quotes\" and \\u263A'"},
	    {"A[0]", 9, HexOf(ArrayA)},
	    {"FI[0]", 2, "10"},
	    {"FI[2]", 2, "30"},
	    {"FS[1]", 13, "'second of two'"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Key);
		auto It = Props.find(Case.Key);
		ASSERT_NE(It, Props.end()) << Narrow(Out);
		EXPECT_EQ(It->second.first, Case.Type);
		EXPECT_EQ(It->second.second, Case.Value);
	}
	// Values left at their defaults are not stored.
	for (const char* Absent : {"Flag[0]", "FI[1]", "FS[0]"})
		EXPECT_EQ(Props.count(Absent), 0u) << Absent;
	// The compound kinds are there with their stored bytes, which hold
	// the texts and names that were set.
	for (const char* Present : {"AS[0]", "AV[0]", "V[0]", "FA[0]"})
		EXPECT_EQ(Props.count(Present), 1u) << Present << "\n" << Narrow(Out);
	// Arrays of strings: the count and each text with its length.
	EXPECT_EQ(Props.at("AS[0]").second, "03 06 66 69 72 73 74 00 00 06 74 68 69 72 64 00");
	// The fixed array of floats: 0, 2, 0, 4.
	EXPECT_EQ(Props.at("FA[0]").second, HexOf(Ints({0, 0x40000000, 0, 0x40800000})));
	// Structs and arrays of structs are tagged lists of their members:
	// the values and the names set in them are in their bytes.
	auto NameBytes = [&](const char* Text)
	{
		for (INT i = 0; i < D.Names.Num(); i++)
			if (Narrow(D.Names(i).Text) == Text)
				return HexOf(Compact(i));
		return std::string("missing name ") + Text;
	};
	EXPECT_EQ(Props.at("V[0]").first, 10);
	const std::string VBytes = Props.at("V[0]").second;
	EXPECT_NE(VBytes.find(HexOf(Ints({INT(0xC0E80000)}))), std::string::npos) << VBytes; // Y = -7.25
	EXPECT_NE(VBytes.find("06 " + NameBytes("VecTag")), std::string::npos) << VBytes;
	const std::string AVBytes = Props.at("AV[0]").second;
	EXPECT_EQ(AVBytes.substr(0, 3), "02 ") << AVBytes;
	EXPECT_NE(AVBytes.find(HexOf(Ints({0x3FC00000}))), std::string::npos) << AVBytes; // X = 1.5
	EXPECT_NE(AVBytes.find("06 " + NameBytes("ElementTag")), std::string::npos) << AVBytes;
	EXPECT_EQ(AVBytes.find("..."), std::string::npos) << AVBytes;
	EXPECT_EQ(AVBytes.substr(AVBytes.size() - 2), "00") << AVBytes;
	// The second object: its own values.
	const auto OtherProps = PropertyTexts(*Other);
	ASSERT_EQ(OtherProps.count("I[0]"), 1u);
	EXPECT_EQ(OtherProps.at("I[0]").second, "99");
	ASSERT_EQ(OtherProps.count("Flag[0]"), 1u);
	EXPECT_EQ(OtherProps.at("Flag[0]").second, "true");
	ASSERT_EQ(OtherProps.count("Peer[0]"), 1u);
	EXPECT_EQ(OtherProps.at("Peer[0]").second, Name + ".Thing");
}

/*-----------------------------------------------------------------------------
    Script code.
-----------------------------------------------------------------------------*/

namespace
{
// One token of a code listing: its in-memory offset, its nesting depth,
// the token byte (natives by number) and the text of its operands.
struct FListedToken
{
	INT Offset = 0;
	INT Depth = 0;
	INT Token = -1;
	std::string Operands;
	bool operator==(const FListedToken& O) const { return Offset == O.Offset && Depth == O.Depth && Token == O.Token; }
};

std::ostream& operator<<(std::ostream& Os, const FListedToken& T)
{
	char Buf[64];
	snprintf(Buf, sizeof(Buf), "%04X depth %i token %02X", T.Offset, T.Depth, T.Token);
	return Os << Buf << " [" << T.Operands << "]";
}

INT HexValue(const std::string& S, size_t At, size_t Digits)
{
	INT V = 0;
	for (size_t i = At; i < At + Digits; i++)
	{
		const char C = i < S.size() ? S[i] : 'x';
		if (C >= '0' && C <= '9')
			V = V * 16 + (C - '0');
		else if (C >= 'A' && C <= 'F')
			V = V * 16 + (C - 'A' + 10);
		else
			return -1;
	}
	return V;
}

// Splits "<indent><word><operands>" after the offset column.
void SplitHead(const std::string& Rest, FListedToken& T, std::string& Word)
{
	size_t i = 0;
	while (i < Rest.size() && Rest[i] == ' ')
		i++;
	T.Depth = INT(i / 2);
	const size_t End = Rest.find(' ', i);
	Word = Rest.substr(i, End == std::string::npos ? std::string::npos : End - i);
	T.Operands = End == std::string::npos ? std::string() : Rest.substr(End + 1);
}

// PackageDump's code lines of one export: "      XXXX: <indent>EX_Name ...".
std::vector<FListedToken> DumpedTokens(const FDumpExport& E)
{
	std::vector<FListedToken> Out;
	for (INT i = 0; i < E.DataLines.Num(); i++)
	{
		const std::string L = Narrow(E.DataLines(i));
		if (L.size() < 12 || L.compare(0, 6, "      ") || L.compare(10, 2, ": ") || HexValue(L, 6, 4) < 0)
			continue;
		FListedToken T;
		T.Offset = HexValue(L, 6, 4);
		std::string Word;
		SplitHead(L.substr(12), T, Word);
		if (Word.compare(0, 7, "Native(") == 0)
			T.Token = atoi(Word.c_str() + 7);
		else if (Word.compare(0, 13, "EX_HighNative") == 0)
			T.Token = 0x60 + atoi(Word.c_str() + 13);
		else
			for (INT b = 0; b < 0x60; b++)
				if (Narrow(appDumpTokenName(BYTE(b))) == Word)
					T.Token = b;
		Out.push_back(T);
	}
	return Out;
}

// ScriptKit's disassembly lines: "XXXX  <indent>Name ...".
std::vector<FListedToken> DisassembledTokens(const FString& Text)
{
	std::vector<FListedToken> Out;
	const std::string All = Narrow(Text);
	size_t Start = 0;
	while (Start < All.size())
	{
		size_t End = All.find('\n', Start);
		if (End == std::string::npos)
			End = All.size();
		const std::string L = All.substr(Start, End - Start);
		Start = End + 1;
		if (L.size() < 7 || L.compare(4, 2, "  ") || HexValue(L, 0, 4) < 0 || L.find("; end") != std::string::npos)
			continue;
		FListedToken T;
		T.Offset = HexValue(L, 0, 4);
		std::string Word;
		SplitHead(L.substr(6), T, Word);
		if (Word == "Native")
			T.Token = atoi(T.Operands.c_str());
		else if (Word.compare(0, 10, "HighNative") == 0)
			T.Token = 0x60 + atoi(Word.c_str() + 10);
		else
			T.Token = SkFindToken(appFromAnsi(Word.c_str()));
		Out.push_back(T);
	}
	return Out;
}

// Whether both listings spell the operands of this token alike: tokens
// whose operands are only numbers, names and object paths.
bool SameOperandForm(INT Token)
{
	if (Token < 0 || Token >= 0x60)
		return false;
	const FSkTokenInfo* Info = SkGetTokenInfo(BYTE(Token));
	if (!Info)
		return false;
	for (const char* L = Info->Layout; *L; L++)
		if (!strchr("ibnoep", *L))
			return false;
	return true;
}
} // namespace

TEST_F(SavedPackageDumpTest, SavedScriptCodeMatchesTheDisassembly)
{
	const std::string PkgName = UniqueName("DumpCode");
	FScriptClassBuilder B(appFromAnsi(PkgName.c_str()), TEXT("Coder"));
	UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
	UProperty* On = B.AddProperty(TEXT("bOn"), FSkType::Bool());
	B.AddProperty(TEXT("Title"), FSkType::String());
	UProperty* Speed = B.AddProperty(TEXT("Speed"), FSkType::Float());
	UFunction* Add = B.AddFunction(TEXT("Add"));
	UProperty* X = B.AddParm(Add, TEXT("X"), FSkType::Int());
	B.AddReturn(Add, FSkType::Int());
	{
		FScriptAssembler A;
		// Count = X + 5 (the int addition native); return Count.
		A.Token(EX_Let).InstanceVar(Count).Native(146).LocalVar(X).IntConstByte(5).EndParms();
		A.Token(EX_Return).InstanceVar(Count);
		A.Token(EX_Return).Nothing();
		B.SetCode(Add, A);
	}
	UFunction* Work = B.AddFunction(TEXT("Work"));
	UProperty* N = B.AddLocal(Work, TEXT("N"), FSkType::Int());
	{
		FScriptAssembler A;
		const FSkLabel Skip = A.NewLabel();
		const FSkLabel Case2 = A.NewLabel();
		const FSkLabel Last = A.NewLabel();
		const FSkLabel End = A.NewLabel();
		// bOn = true; if (!bOn) goto Skip.
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, On).True();
		A.JumpIfNot(Skip).BoolVar(EX_InstanceVariable, On);
		// N = Add(3) through the final call, with its debug record, and
		// again through the virtual call.
		A.Token(EX_Let).LocalVar(N).FinalFunction(Add).IntConst(3).EndParms().DebugInfo(100, 7, 8, 1);
		A.Token(EX_Let).LocalVar(N).VirtualFunction(FName(TEXT("Add"))).IntConst(-70000).EndParms();
		// Self.Count = 0 through a context.
		A.Token(EX_Let).Token(EX_Context).Self().ContextMember(4).InstanceVar(Count).EndSkip().IntZero();
		A.Bind(Skip);
		// Constants of every form.
		A.Token(EX_Let).InstanceVar(Speed).FloatConst(1.25f);
		A.Token(EX_EatString).StringConst(TEXT("plain"));
		A.Token(EX_EatString).UnicodeStringConst(TEXT("wide \x263A"));
		A.Token(EX_EatString).Token(EX_PrimitiveCast).Byte(CST_NameToString).NameConst(FName(TEXT("SomeName")));
		A.Token(EX_Let).LocalVar(N).ByteConst(7);
		A.Token(EX_Let).LocalVar(N).IntOne();
		A.Token(EX_EatString)
		    .Token(EX_PrimitiveCast)
		    .Byte(CST_VectorToString)
		    .Token(EX_VectorConst)
		    .Float(1)
		    .Float(2)
		    .Float(3);
		A.Token(EX_EatString).Token(EX_PrimitiveCast).Byte(CST_RotatorToString).RotationConst(1, 2, 3);
		A.Token(EX_EatString).Token(EX_PrimitiveCast).Byte(CST_ObjectToString).ObjectConst(B.GetClass());
		A.Token(EX_EatString).Token(EX_PrimitiveCast).Byte(CST_ObjectToString).NoObject();
		// switch (N) { case 1: ...; case 2: ...; default: }
		A.Switch(4).LocalVar(N);
		A.Case(Case2).IntOne();
		A.Token(EX_Let).InstanceVar(Count).IntConst(11);
		A.Jump(End);
		A.Bind(Case2);
		A.Case(Last).IntConst(2);
		A.Token(EX_Let).InstanceVar(Count).Native(0x130).IntConst(1).IntConst(2).EndParms();
		A.Bind(Last);
		A.DefaultCase();
		A.Bind(End);
		A.Assert(42).BoolVar(EX_InstanceVariable, On);
		A.Token(EX_Return).Nothing();
		B.SetCode(Work, A);
	}
	UState* Idle = B.AddState(TEXT("Idle"));
	{
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		const FSkLabel Again = A.NewLabel(TEXT("Again"));
		A.Bind(Begin);
		A.Token(EX_Let).InstanceVar(Count).IntZero();
		A.Bind(Again);
		A.Token(EX_GotoLabel).NameConst(FName(TEXT("Begin")));
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		Labels.AddItem(Again);
		const INT Table = A.LabelTable(Labels);
		B.SetStateCode(Idle, A, Table);
	}
	ASSERT_FALSE(B.HasError()) << Narrow(B.GetError());
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	const FString Path = SaveAs(B.GetPackage());

	FStringOutputDevice Out;
	FPackageDump D;
	ASSERT_TRUE(FPackageDump::DumpFile(*Path, Out, PDO_All, &D)) << Narrow(D.Error) << "\n" << Narrow(Out);
	ExpectSameTables(D, OpenLoader(Path));

	struct FCodeCase
	{
		const char* Export;
		UStruct* Node;
	};
	const FCodeCase Cases[] = {{"Coder.Add", Add}, {"Coder.Work", Work}, {"Coder.Idle", Idle}};
	for (const FCodeCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Export);
		const FDumpExport* E = FindExport(D, Case.Export);
		ASSERT_NE(E, nullptr) << Narrow(Out);
		ASSERT_GT(Case.Node->Script.Num(), 0);
		EXPECT_EQ(E->ScriptSize, Case.Node->Script.Num());
		FString Listing, Error;
		ASSERT_TRUE(SkDisassemble(Case.Node->Script, Listing, &Error)) << Narrow(Error);
		const std::vector<FListedToken> Want = DisassembledTokens(Listing);
		const std::vector<FListedToken> Got = DumpedTokens(*E);
		EXPECT_EQ(INT(Got.size()), E->ScriptTokens);
		ASSERT_EQ(Got.size(), Want.size()) << Narrow(Listing) << "\n" << Narrow(Out);
		for (size_t i = 0; i < Want.size(); i++)
		{
			EXPECT_NE(Want[i].Token, -1) << i;
			EXPECT_EQ(Got[i], Want[i]) << "token " << i << "\n" << Narrow(Listing);
			if (Got[i] == Want[i] && SameOperandForm(Want[i].Token))
			{
				EXPECT_EQ(Got[i].Operands, Want[i].Operands) << Got[i];
			}
		}
	}
}
