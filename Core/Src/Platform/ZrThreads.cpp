// The recursive critical section.
#include "ZrThreads.h"

// Builds a recursive lock from a plain pthread mutex by keeping the owner's thread id and a
// nesting count beside it. Lock takes the mutex only on a thread's first entry, and Unlock gives
// it back when the count returns to zero. The scope class ties one such pair to a block, so early
// returns release too.
FCriticalSection* gethostbyname_mutex = nullptr;

FCriticalSection::FCriticalSection()
{
	guard(FCriticalSection::FCriticalSection);
	const int rc = pthread_mutex_init(&Block.mutex, nullptr);
	check(rc == 0);
	Block.tid.store(0, std::memory_order_relaxed);
	Block.refcount.store(0, std::memory_order_relaxed);
	unguard;
}

FCriticalSection::~FCriticalSection()
{
	guard(FCriticalSection::~FCriticalSection);
	const int rc = pthread_mutex_destroy(&Block.mutex);
	check(rc == 0);
	unguard;
}

void FCriticalSection::Lock()
{
	FLockBlock* block = &Block;
	const pthread_t self = pthread_self();
	// A relaxed read is enough, because only this thread ever stores its own id here.
	if (block->tid.load(std::memory_order_relaxed) == self)
	{
		block->refcount.fetch_add(1, std::memory_order_relaxed);
		return;
	}
	const int rc = pthread_mutex_lock(&block->mutex);
	check(rc == 0);
	check(block->refcount == 0);
	block->tid.store(self, std::memory_order_relaxed);
	block->refcount.store(1, std::memory_order_relaxed);
}

void FCriticalSection::Unlock()
{
	FLockBlock* block = &Block;
	const pthread_t self = pthread_self();
	check(self == block->tid);
	const INT Count = block->refcount.fetch_sub(1, std::memory_order_relaxed) - 1;
	check(block->refcount >= 0);
	if (Count == 0)
	{
		// The owner is cleared while the mutex is still held; done later, it could wipe out the
		// next owner's id.
		block->tid.store(0, std::memory_order_relaxed);
		const int rc = pthread_mutex_unlock(&block->mutex);
		check(rc == 0);
	}
}

UBOOL FCriticalSection::IsLockedByCurrentThread() const
{
	return Block.tid.load(std::memory_order_relaxed) == pthread_self();
}

FScopeCriticalSection::FScopeCriticalSection(FCriticalSection* InSection) : Section(InSection)
{
	guard(FScopeCriticalSection::FScopeCriticalSection);
	check(Section);
	Section->Lock();
	unguard;
}

FScopeCriticalSection::~FScopeCriticalSection()
{
	guard(FScopeCriticalSection::~FScopeCriticalSection);
	Section->Unlock();
	unguard;
}
