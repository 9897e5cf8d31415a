// The stand-by allocator, the global allocator pointer and the out-of-memory
// path.
#include "FMalloc.h"
#include "FMallocAnsi.h"

#include <cstdio>
#include <cstdlib>

const TCHAR MallocErrorFormat[] = TEXT("Called %s before memory init");

FMallocErrorHook GMallocErrorHook = nullptr;
FMallocLogHook GMallocLogHook = nullptr;

// Both are constant-initialised: GMalloc is valid before any constructor runs.
FMallocError MallocError;
FMalloc* GMalloc = &MallocError;

/*-----------------------------------------------------------------------------
	FMallocError.
-----------------------------------------------------------------------------*/

void FMallocError::Called(const TCHAR* Operation)
{
	if (GMallocErrorHook)
		GMallocErrorHook(MallocErrorFormat, Operation);
}

void* FMallocError::Malloc(SIZE_T, const TCHAR*)
{
	Called(TEXT("appMalloc"));
	return nullptr;
}
void* FMallocError::Realloc(void*, SIZE_T, const TCHAR*)
{
	Called(TEXT("appRealloc"));
	return nullptr;
}
void FMallocError::Free(void*)
{
	Called(TEXT("appFree"));
}
void FMallocError::DumpAllocs()
{
	Called(TEXT("appDumpAllocs"));
}
void FMallocError::HeapCheck()
{
	Called(TEXT("appHeapCheck"));
}
void FMallocError::Init()
{
	Called(TEXT("FMallocError::Init"));
}
void FMallocError::Exit()
{
	Called(TEXT("FMallocError::Exit"));
}

/*-----------------------------------------------------------------------------
	FMallocAnsi.
-----------------------------------------------------------------------------*/

void FMallocAnsi::DumpAllocs()
{
	guard(FMallocAnsi::DumpAllocs);
	if (GMallocLogHook)
		GMallocLogHook(TEXT("Exit"), TEXT("Allocation checking disabled"));
	unguard;
}

void appInstallDefaultMalloc()
{
	guard(appInstallDefaultMalloc);
	static FMallocAnsi DefaultMalloc;
	if (GMalloc != &DefaultMalloc)
	{
		GMalloc = &DefaultMalloc;
		GMalloc->Init();
	}
	unguard;
}

/*-----------------------------------------------------------------------------
	Out of memory.
-----------------------------------------------------------------------------*/

// Until the error device exists this goes straight to the terminal and ends
// the process with status 1, like a failed assertion. The error device takes
// this over (it reports through GError, which unwinds to the launcher).
void appOutOfMemory(SIZE_T Bytes, const TCHAR* Tag)
{
	char TagText[64];
	SIZE_T i = 0;
	if (Tag)
		for (; Tag[i] && i < sizeof(TagText) - 1; i++)
			TagText[i] = static_cast<char>(Tag[i]);
	TagText[i] = 0;
	fprintf(stderr, "Out of memory: ran out of virtual memory allocating %llu bytes (%s)\n",
	        static_cast<unsigned long long>(Bytes), TagText);
	fputs("\n\nExiting due to error\n", stderr);
	fflush(nullptr);
	_Exit(1);
}
