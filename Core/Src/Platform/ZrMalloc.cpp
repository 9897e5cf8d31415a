// The stand-by allocator, the global allocator pointer and the out-of-memory
// path.
#include "ZrMalloc.h"
#include "ZrMallocAnsi.h"
#include "ZrError.h"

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

// Reported through GError like every fatal condition; the fatal road does
// not return (it unwinds to the launcher or ends the process with status 1).
void appOutOfMemory(SIZE_T Bytes, const TCHAR* Tag)
{
	GError->Logf(TEXT("Out of memory: ran out of virtual memory allocating %I64u bytes (%s)"),
	             static_cast<QWORD>(Bytes), Tag ? Tag : TEXT(""));
	// Only a replaced error device that returns gets here.
	fputs("\n\nExiting due to error\n", stdout);
	fflush(nullptr);
	_Exit(1);
}
