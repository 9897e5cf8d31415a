// PackageDump: prints package files as text.
//
//   PackageDump [--summary] [--names] [--imports] [--exports] [--digest] <file>...
//   PackageDump --model <file>...
//   PackageDump --textures <file>...
//   PackageDump --meshes <file>...
//
// --model reads the BSP models of each file, prints their counts and runs
// the structural checks. --textures reads every texture, palette and font
// (mips, colours, glyphs and remaps), decodes them and runs the load checks.
// --meshes reads every static mesh's data and runs the engine's checks of
// loaded render data and of its kDOP tree.
// With no section option everything is printed, the object data included.
// --digest prints only each file's quick digest and path. Exit status 0
// when every file read cleanly, 1 when one was damaged or missing, 2 for a
// bad command line.
#include "PackageDump.h"

#include <stdio.h>
#include <string.h>

namespace
{
class FOutputDeviceStdout : public FOutputDevice
{
public:
	void Serialize(const TCHAR* V, EName) override
	{
		// The low byte of each character, as the terminal gets it.
		for (const TCHAR* C = V; *C; C++)
			fputc(static_cast<int>(*C & 0xFF), stdout);
		fputc('\n', stdout);
	}
};

// Reads a file and prints its models (or its textures, palettes and fonts).
enum EDumpKind
{
	DUMP_Models,
	DUMP_Textures,
	DUMP_Meshes,
};

bool DumpModelFile(const TCHAR* Path, const char* AnsiPath, FOutputDevice& Out, EDumpKind Kind)
{
	FPackageDump Dump;
	if (!Dump.ReadFile(Path))
	{
		Out.Logf(TEXT("Error: %s"), *Dump.Error);
		return false;
	}
	FILE* F = fopen(AnsiPath, "rb");
	if (!F)
		return false;
	TArray<BYTE> Bytes;
	BYTE Buffer[65536];
	size_t Got;
	while ((Got = fread(Buffer, 1, sizeof(Buffer), F)) > 0 && Bytes.Num() < 0x40000000)
	{
		const INT At = Bytes.Add(INT(Got));
		memcpy(Bytes.GetData() + At, Buffer, Got);
	}
	fclose(F);
	if (Kind == DUMP_Textures)
		return Dump.DumpTextures(Bytes.GetData(), Bytes.Num(), Out) != 0;
	if (Kind == DUMP_Meshes)
		return Dump.DumpStaticMeshes(Bytes.GetData(), Bytes.Num(), Out) != 0 &&
		       Dump.DumpMeshes(Bytes.GetData(), Bytes.Num(), Out) != 0;
	return Dump.DumpModels(Bytes.GetData(), Bytes.Num(), Out) != 0;
}

int Usage()
{
	fprintf(stderr, "usage: PackageDump [--summary] [--names] [--imports] [--exports] [--digest] <file>...\n"
	                "       PackageDump --model <file>...\n"
	                "       PackageDump --textures <file>...\n"
	                "       PackageDump --meshes <file>...\n");
	return 2;
}
} // namespace

int main(int argc, char** argv)
{
	appInstallDefaultMalloc();
	DWORD Options = 0;
	bool bDigest = false;
	bool bModel = false;
	bool bTextures = false;
	bool bMeshes = false;
	int First = argc;
	for (int i = 1; i < argc; i++)
	{
		if (!strcmp(argv[i], "--summary"))
			Options |= PDO_Summary;
		else if (!strcmp(argv[i], "--names"))
			Options |= PDO_Names;
		else if (!strcmp(argv[i], "--imports"))
			Options |= PDO_Imports;
		else if (!strcmp(argv[i], "--exports"))
			Options |= PDO_Exports;
		else if (!strcmp(argv[i], "--digest"))
			bDigest = true;
		else if (!strcmp(argv[i], "--model"))
			bModel = true;
		else if (!strcmp(argv[i], "--textures"))
			bTextures = true;
		else if (!strcmp(argv[i], "--meshes"))
			bMeshes = true;
		else if (argv[i][0] == '-' && argv[i][1] == '-')
			return Usage();
		else
		{
			First = i;
			break;
		}
	}
	if (First >= argc)
		return Usage();
	if (!Options)
		Options = PDO_All;
	FOutputDeviceStdout Out;
	int Status = 0;
	try
	{
		for (int i = First; i < argc; i++)
		{
			TCHAR Path[1024];
			appFromAnsi(argv[i], Path, ARRAY_COUNT(Path));
			FPackageDump Dump;
			if (bModel || bTextures || bMeshes)
			{
				const EDumpKind Kind = bMeshes ? DUMP_Meshes : bTextures ? DUMP_Textures : DUMP_Models;
				if (!DumpModelFile(Path, argv[i], Out, Kind))
					Status = 1;
			}
			else if (bDigest)
			{
				const UBOOL Ok = Dump.ReadFile(Path);
				if (Dump.Tag == 0x9E2A83C1u)
					Out.Logf(TEXT("%s  %s"), *Dump.QuickMD5(), Path);
				if (!Ok)
					Out.Logf(TEXT("Error: %s"), *Dump.Error);
				Status = Ok ? Status : 1;
			}
			else if (!FPackageDump::DumpFile(Path, Out, Options, &Dump))
				Status = 1;
		}
	}
	catch (...)
	{
		fprintf(stderr, "PackageDump: internal error\n");
		return 1;
	}
	fflush(stdout);
	return Status;
}
