// The allocator interface behind GMalloc, and the helpers every heap user
// goes through.
#pragma once

#include "CoreTypes.h"

/*-----------------------------------------------------------------------------
    FMalloc.

    Every heap allocation that is not an object of the object system goes
    through GMalloc. Each request carries a short tag naming its user
    ("FArray", "new", ...); the allocators here accept and ignore it. Sizes
    are 64-bit byte counts. GMalloc is thread-safe.
-----------------------------------------------------------------------------*/

class FMalloc
{
public:
	virtual void* Malloc(SIZE_T Count, const TCHAR* Tag) = 0;
	virtual void* Realloc(void* Original, SIZE_T Count, const TCHAR* Tag) = 0;
	virtual void Free(void* Original) = 0;
	virtual void DumpAllocs() = 0;
	virtual void HeapCheck() = 0;
	virtual void Init() = 0;
	virtual void Exit() = 0;

protected:
	// Allocators are static objects; nothing deletes one through this base.
	~FMalloc() = default;
};

/*-----------------------------------------------------------------------------
    FMallocError: the stand-by allocator.

    GMalloc points here from program load until core start-up installs the
    real allocator. Every operation refuses service: it reports "Called %s
    before memory init" with its own name through GMallocErrorHook and returns
    null or nothing. Until the error device exists the hook is empty, so an
    early call only returns null.
-----------------------------------------------------------------------------*/

class FMallocError final : public FMalloc
{
public:
	void* Malloc(SIZE_T Count, const TCHAR* Tag) override;
	void* Realloc(void* Original, SIZE_T Count, const TCHAR* Tag) override;
	void Free(void* Original) override;
	void DumpAllocs() override;
	void HeapCheck() override;
	void Init() override;
	void Exit() override;

private:
	static void Called(const TCHAR* Operation);
};

// The format FMallocError reports with; the operation's name fills %s.
extern const TCHAR MallocErrorFormat[];

// Receives (format, operation name) for every use of the stand-by allocator.
// Null until the error device is installed; it is then wired to GError.
typedef void (*FMallocErrorHook)(const TCHAR* Format, const TCHAR* Operation);
extern FMallocErrorHook GMallocErrorHook;

// Receives (event name, text) for the allocator's log lines (DumpAllocs).
// Null until the log exists; it is then wired to GLog.
typedef void (*FMallocLogHook)(const TCHAR* Event, const TCHAR* Text);
extern FMallocLogHook GMallocLogHook;

// The stand-by allocator, and the allocator in use.
extern FMallocError MallocError;
extern FMalloc* GMalloc;

// Installs the C-heap allocator (FMallocAnsi) in GMalloc and initialises it,
// as core start-up does. For test and benchmark mains; calling it again is
// harmless.
void appInstallDefaultMalloc();

// Reports that Bytes could not be allocated for Tag and ends the process.
// This is the one fatal path for exhausted memory.
ZR_NORETURN void appOutOfMemory(SIZE_T Bytes, const TCHAR* Tag);

/*-----------------------------------------------------------------------------
    Helpers.
-----------------------------------------------------------------------------*/

inline void* appMalloc(SIZE_T Count, const TCHAR* Tag)
{
	return GMalloc->Malloc(Count, Tag);
}
inline void* appRealloc(void* Original, SIZE_T Count, const TCHAR* Tag)
{
	return GMalloc->Realloc(Original, Count, Tag);
}
inline void appFree(void* Original)
{
	GMalloc->Free(Original);
}
