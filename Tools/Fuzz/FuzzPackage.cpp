// libFuzzer target over the package loader: every input is written as a
// package file and loaded whole (tables, imports, exports, object data and
// script code). A load error is the expected answer to damaged input; a
// fatal error, a failed check, a crash or a sanitizer report is a fault of
// the loader. The same bytes go through PackageDump's reader and printer,
// which read the same untrusted files.
#include "Core.h"
#include "FFileManagerLinux.h"
#include "PackageDump.h"
#include "ZrLinker.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
FFileManagerLinux GFuzzFiles;
std::string GFuzzDir;
std::string GFuzzFile;
TCHAR GFuzzPath[1024];
// The objects that exist before any input: everything else is purged after
// each input.
TArray<UObject*> GKeep;

void PurgeLoadedObjects()
{
	UObject::ResetLoaders(nullptr, 0, 1);
	// For triage: ZR_FUZZ_CHECK_OUTERS=1 stops at the first input after which
	// an object outlives its outer (a load that left something half-made).
	if (getenv("ZR_FUZZ_CHECK_OUTERS"))
	{
		TArray<UObject*> Live;
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			if (UObject* Obj = UObject::GetIndexedObject(i))
				Live.AddItem(Obj);
		for (INT i = 0; i < Live.Num(); i++)
			if (Live(i)->GetOuter() && Live.FindItemIndex(Live(i)->GetOuter()) == INDEX_NONE)
			{
				fprintf(stderr, "object %i outlived its outer\n", Live(i)->GetIndex());
				abort();
			}
	}
	UBOOL Any = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj || (i < GKeep.Num() && GKeep(i) == Obj))
			continue;
		// A package may give its exports the native flag; only the program's
		// own objects are really native, and they are all kept.
		Obj->ClearFlags(RF_Native);
		Obj->SetFlags(RF_Unreached);
		Any = 1;
	}
	if (Any)
		UObject::PurgeGarbage();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	FName::StaticInit();
	RegisterCoreClasses();
	UObject::StaticInit();
	GIsClient = GIsServer = 1;
	GFuzzFiles.Init(0);
	GFileManager = &GFuzzFiles;
	char Template[] = "/tmp/zrfuzzXXXXXX";
	if (!mkdtemp(Template))
	{
		perror("mkdtemp");
		abort();
	}
	GFuzzDir = Template;
	GFuzzFile = GFuzzDir + "/FuzzPkg.q";
	appFromAnsi(GFuzzFile.c_str(), GFuzzPath, ARRAY_COUNT(GFuzzPath));
	atexit(
	    []
	    {
		    unlink(GFuzzFile.c_str());
		    rmdir(GFuzzDir.c_str());
	    });
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		GKeep.AddItem(UObject::GetIndexedObject(i));
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 24))
		return 0;
	FILE* F = fopen(GFuzzFile.c_str(), "wb");
	if (!F)
		abort();
	if (Size && fwrite(Data, 1, Size, F) != Size)
		abort();
	fclose(F);
	const INT Fatal = appRunGuarded(
	    [&]
	    {
		    UObject::LoadPackage(nullptr, GFuzzPath, LF_Quiet | LF_NoWarning);
		    PurgeLoadedObjects();
		    FPackageDump Dump;
		    Dump.PackageName = TEXT("FuzzPkg");
		    Dump.Read(Data, static_cast<INT>(Size));
		    FStringOutputDevice Text;
		    Dump.Print(Text);
	    });
	// Damaged data must never reach the fatal road.
	if (Fatal)
		abort();
	return 0;
}
