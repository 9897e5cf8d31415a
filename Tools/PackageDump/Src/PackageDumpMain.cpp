// PackageDump: prints package files as text.
//
//   PackageDump [--summary] [--names] [--imports] [--exports] [--digest] <file>...
//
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

int Usage()
{
	fprintf(stderr, "usage: PackageDump [--summary] [--names] [--imports] [--exports] [--digest] <file>...\n");
	return 2;
}
} // namespace

int main(int argc, char** argv)
{
	appInstallDefaultMalloc();
	DWORD Options = 0;
	bool bDigest = false;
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
			if (bDigest)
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
