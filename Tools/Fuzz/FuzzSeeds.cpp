// Writes the seed corpus of the package fuzzer: small valid packages made
// by the tests' package writer (plain objects, imports in groups, tagged
// properties, script code, an older version) and a script class saved
// through its own serialisers.
//
//   ZrFuzzSeeds <directory>
#include "PackageTestSupport.h"
#include "ScriptKit.h"

#include <stdio.h>
#include <string>

using namespace ZrPkgTest;

namespace
{
UBOOL WriteSeed(const std::string& Dir, const char* Name, const TArray<BYTE>& Bytes)
{
	const std::string Path = Dir + "/" + Name;
	FILE* F = fopen(Path.c_str(), "wb");
	if (!F)
		return 0;
	const UBOOL Ok = !Bytes.Num() || fwrite(Bytes.GetData(), 1, Bytes.Num(), F) == size_t(Bytes.Num());
	return fclose(F) == 0 && Ok;
}

void Add(TArray<BYTE>& To, const TArray<BYTE>& From)
{
	for (INT i = 0; i < From.Num(); i++)
		To.AddItem(From(i));
}
void Add(TArray<BYTE>& To, std::initializer_list<int> From)
{
	for (int B : From)
		To.AddItem(BYTE(B));
}

TArray<BYTE> PlainObjects(INT Version)
{
	FTestPackage P;
	P.Version = Version;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	const INT PackageClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Package"));
	const INT Group = P.Export(PackageClass, 0, 0, TEXT("Group"), TArray<BYTE>());
	P.Export(TextBuffer, 0, 0, TEXT("First"), P.PlainData());
	P.Export(TextBuffer, 0, Group, TEXT("Second"), P.PlainData());
	return P.Write();
}

TArray<BYTE> TaggedObject()
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	TArray<BYTE> D;
	// Unknown properties of each size form, skipped by the loader.
	Add(D, Compact(P.Name(TEXT("Count"))));
	Add(D, {0x22, 0x01, 0x00, 0x00, 0x00});
	Add(D, Compact(P.Name(TEXT("bOn"))));
	Add(D, {0xD3, 0x00});
	Add(D, Compact(P.Name(TEXT("Title"))));
	Add(D, {0x5D, 0x04, 0x03, 'H', 'i', 0x00});
	Add(D, Compact(P.Name(TEXT("Where"))));
	D.AddItem(0xBA);
	Add(D, Compact(P.Name(TEXT("Vector"))));
	D.AddItem(0x05);
	for (INT i = 0; i < 12; i++)
		D.AddItem(BYTE(i));
	Add(D, Compact(P.Name(TEXT("None"))));
	P.Export(TextBuffer, 0, 0, TEXT("Thing"), D);
	return P.Write();
}

TArray<BYTE> StructWithCode()
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT StructClass = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("Struct"));
	TArray<BYTE> D = P.PlainData();
	for (INT i = 0; i < 4; i++) // super, next, script text, children
		D.AddItem(0);
	Add(D, Compact(P.Name(TEXT("Coded"))));
	for (INT i = 0; i < 12; i++) // licensee field, line, text position
		D.AddItem(0);
	// A final call with a debug record, a string, a default case, a jump,
	// a label table would need alignment: left to the script class seed.
	const BYTE Code[] = {0x1C, 0x00, 0x25, 0x16, 0x42, 100, 0,    0,    0,    1,    0,    0,    0,    2,
	                     0,    0,    0,    3,    0x1F, 'a', 0x00, 0x0A, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x47};
	const INT MemorySize = INT(sizeof(Code)) + 3;
	for (INT i = 0; i < 4; i++)
		D.AddItem(BYTE(MemorySize >> (8 * i)));
	for (BYTE B : Code)
		D.AddItem(B);
	P.Export(StructClass, 0, 0, TEXT("Coded"), D);
	return P.Write();
}

TArray<BYTE> ScriptClass()
{
	FScriptClassBuilder B(TEXT("FuzzSeedSrc"), TEXT("Gadget"));
	UEnum* Mode = B.AddEnum(TEXT("EMode"), {TEXT("MODE_Off"), TEXT("MODE_On")});
	UStruct* Pair = B.AddStruct(TEXT("Pair"));
	B.AddProperty(Pair, TEXT("A"), FSkType::Int());
	UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
	B.AddProperty(TEXT("Mode"), FSkType::Byte(Mode));
	B.AddProperty(TEXT("bOn"), FSkType::Bool());
	B.AddProperty(TEXT("Title"), FSkType::String());
	B.AddProperty(TEXT("Both"), FSkType::StructOf(Pair));
	B.AddProperty(TEXT("List"), FSkType::Array(FSkType::Int()));
	B.AddConst(TEXT("MaxCount"), TEXT("10"));
	UFunction* AddFunc = B.AddFunction(TEXT("Add"));
	UProperty* X = B.AddParm(AddFunc, TEXT("X"), FSkType::Int());
	B.AddReturn(AddFunc, FSkType::Int());
	{
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Count).IntConst(70000);
		A.Token(EX_Return).LocalVar(X);
		B.SetCode(AddFunc, A);
	}
	UState* Idle = B.AddState(TEXT("Idle"));
	{
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		A.Bind(Begin);
		A.StringConst(TEXT("x"));
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		const INT Table = A.LabelTable(Labels);
		B.SetStateCode(Idle, A, Table);
	}
	B.SetDefaultInt(TEXT("Count"), 42);
	B.SetDefaultString(TEXT("Title"), TEXT("Gizmo"));
	if (!B.Finish())
		return TArray<BYTE>();
	UObject::StaticConstructObject(B.GetClass(), B.GetPackage(), FName(TEXT("Thing")), RF_Public);
	FTestPackage P;
	FTestObjectSaver Saver(B.GetPackage(), P);
	Saver.SaveAll();
	return P.Write();
}
} // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		fprintf(stderr, "usage: ZrFuzzSeeds <directory>\n");
		return 2;
	}
	appInstallDefaultMalloc();
	FName::StaticInit();
	RegisterCoreClasses();
	UObject::StaticInit();
	const std::string Dir = argv[1];
	const TArray<BYTE> Script = ScriptClass();
	const UBOOL Ok = WriteSeed(Dir, "plain.q", PlainObjects(127)) && WriteSeed(Dir, "old67.q", PlainObjects(67)) &&
	                 WriteSeed(Dir, "tagged.q", TaggedObject()) && WriteSeed(Dir, "code.q", StructWithCode()) &&
	                 Script.Num() && WriteSeed(Dir, "class.q", Script);
	if (!Ok)
	{
		fprintf(stderr, "ZrFuzzSeeds: cannot write the seeds into %s\n", argv[1]);
		return 1;
	}
	return 0;
}
