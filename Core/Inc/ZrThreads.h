// The engine's one lock type: a recursive mutex for its owner thread, and
// its scope guard.
#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <pthread.h>

/*-----------------------------------------------------------------------------
    FCriticalSection.

    A plain (non-recursive) POSIX mutex plus the owning thread and a count.
    The owner may lock again; each Lock needs one Unlock. Unlocking from a
    thread that does not own the section, or more often than it was locked,
    is a fatal assertion. The owner is read before the mutex is taken: a
    thread can only find its own id there while it holds the lock.

    The lock block lives inside the object (no heap allocation), so a
    section can be built before the allocator is up.
-----------------------------------------------------------------------------*/

class FCriticalSection
{
public:
	FCriticalSection();
	~FCriticalSection();
	FCriticalSection(const FCriticalSection&) = delete;
	FCriticalSection& operator=(const FCriticalSection&) = delete;

	void Lock();
	void Unlock();

	// For tests and diagnostics: the recursion count of the current owner
	// (0 when free) and whether the calling thread holds the section.
	INT GetLockCount() const { return Block.refcount.load(std::memory_order_relaxed); }
	UBOOL IsLockedByCurrentThread() const;

private:
	struct FLockBlock
	{
		pthread_mutex_t mutex;
		std::atomic<pthread_t> tid{0};
		std::atomic<INT> refcount{0};
	};
	FLockBlock Block;
};

/*-----------------------------------------------------------------------------
    FScopeCriticalSection: locks on construction, unlocks on destruction.
-----------------------------------------------------------------------------*/

class FScopeCriticalSection
{
public:
	explicit FScopeCriticalSection(FCriticalSection* InSection);
	~FScopeCriticalSection();
	FScopeCriticalSection(const FScopeCriticalSection&) = delete;
	FScopeCriticalSection& operator=(const FScopeCriticalSection&) = delete;

private:
	FCriticalSection* Section;
};

// Serialises host-name lookups between the game thread and the resolve
// threads. Created last by the core start-up, destroyed last at exit.
extern FCriticalSection* gethostbyname_mutex;
