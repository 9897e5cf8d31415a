// libFuzzer target over the package loader: every input is written as a
// package file and loaded whole (tables, imports, exports, object data and
// script code). A load error is the expected answer to damaged input; a
// fatal error, a failed check, a crash or a sanitizer report is a fault of
// the loader. The same bytes go through PackageDump's reader and printer,
// which read the same untrusted files.
#include "FuzzSupport.h"
#include "PackageDump.h"

#include <stdint.h>

namespace
{
ZrFuzz::FFuzzFile GFuzzFile;
FFileManagerLinux GFuzzFiles;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzz", "FuzzPkg.q");
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 24))
		return 0;
	GFuzzFile.Write(Data, Size);
	const INT Fatal = appRunGuarded(
	    [&]
	    {
		    UObject::LoadPackage(nullptr, GFuzzFile.WidePath, LF_Quiet | LF_NoWarning);
		    ZrFuzz::PurgeLoadedObjects();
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
