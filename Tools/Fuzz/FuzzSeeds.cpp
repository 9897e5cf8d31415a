// Writes the seed corpus of the package fuzzer: small valid packages made
// by the tests' package writer (plain objects, imports in groups, tagged
// properties, script code, an older version) and a script class saved
// through its own serialisers, and every input the fuzzer found before
// (FuzzFinds.h), so that each stays covered.
//
//   ZrFuzzSeeds <directory>
#include "FuzzFinds.h"
#include "PackageFixtures.h"

#include <stdio.h>
#include <string>

using namespace ZrPkgTest;
using ZrPkgFixtures::Append;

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

TArray<BYTE> TaggedObject()
{
	FTestPackage P;
	const INT CorePkg = P.Import(TEXT("Core"), TEXT("Package"), 0, TEXT("Core"));
	const INT TextBuffer = P.Import(TEXT("Core"), TEXT("Class"), CorePkg, TEXT("TextBuffer"));
	TArray<BYTE> D;
	// Unknown properties of each size form, skipped by the loader.
	Append(D, Compact(P.Name(TEXT("Count"))));
	Append(D, {0x22, 0x01, 0x00, 0x00, 0x00});
	Append(D, Compact(P.Name(TEXT("bOn"))));
	Append(D, {0xD3, 0x00});
	Append(D, Compact(P.Name(TEXT("Title"))));
	Append(D, {0x5D, 0x04, 0x03, 'H', 'i', 0x00});
	Append(D, Compact(P.Name(TEXT("Where"))));
	D.AddItem(0xBA);
	Append(D, Compact(P.Name(TEXT("Vector"))));
	D.AddItem(0x05);
	for (INT i = 0; i < 12; i++)
		D.AddItem(BYTE(i));
	Append(D, Compact(P.Name(TEXT("None"))));
	P.Export(TextBuffer, 0, 0, TEXT("Thing"), D);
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
	FTestPackage Script;
	FString BuildError;
	const UBOOL Ok = WriteSeed(Dir, "plain.q", ZrPkgFixtures::GroupedTextBuffers(127).Write()) &&
	                 WriteSeed(Dir, "old67.q", ZrPkgFixtures::GroupedTextBuffers(67).Write()) &&
	                 WriteSeed(Dir, "tagged.q", TaggedObject()) &&
	                 WriteSeed(Dir, "code.q", ZrPkgFixtures::StructWithCode().Write()) &&
	                 ZrPkgFixtures::ScriptClassPackage(TEXT("FuzzSeedSrc"), Script, BuildError) &&
	                 WriteSeed(Dir, "class.q", Script.Write());
	UBOOL FindsOk = Ok;
	const TArray<BYTE> ClassSeed = Ok ? Script.Write() : TArray<BYTE>();
	INT Round = 0;
	for (const ZrFuzzFinds::FFuzzFind& Find : ZrFuzzFinds::Finds())
	{
		TArray<BYTE> Data;
		const std::string Name = "find" + std::to_string(Round++) + ".q";
		FindsOk = FindsOk && ZrFuzzFinds::Apply(Find, ClassSeed, Data) && WriteSeed(Dir, Name.c_str(), Data);
	}
	if (!FindsOk)
	{
		fprintf(stderr, "ZrFuzzSeeds: cannot write the seeds into %s\n", argv[1]);
		return 1;
	}
	return 0;
}
