// The memory cache: a fixed block of memory holding derived data that can
// be rebuilt at any time (light-map texels, light lists, lookups), each
// block known by a 64-bit id chosen by its owner.
//
// An owner asks for its block every frame (Get); when it is missing it
// builds it (Create). Both return the block locked once; the owner unlocks
// it when done, within the frame. When space runs out, Create evicts the
// cheapest run of neighbouring unlocked blocks. A block's cost starts at its
// size and loses a 32nd every tick in which it is not used.
//
// GCache is the one instance the engine uses. Game thread only.
#pragma once

#include "CoreTypes.h"

class FMemCache
{
public:
	enum
	{
		HASH_COUNT = 16384,
		// What one lock adds to an item's eviction cost: no window holding a
		// locked item can ever be cheaper than the starting best.
		COST_INFINITE = 0x1000000,
	};

	// One stretch of the cache memory, used or free. The stretch ends where
	// the next item's Data begins.
	class FCacheItem
	{
	public:
		QWORD Id;               // owner's id, 0 for free space
		BYTE* Data;             // start of the stretch
		_WORD Time;             // cache tick (low 16 bits) when last created or fetched
		BYTE Segment;           // segment of the memory the stretch lies in
		INT Cost;               // eviction cost: the created size, decayed over time
		INT Locks;              // locks held; kept apart from the cost so decay never touches it
		FCacheItem* LinearNext; // neighbours in memory order
		FCacheItem* LinearPrev;
		FCacheItem* HashNext; // next item in the same hash bucket

		UBOOL IsLocked() const { return Locks > 0; }
		// The cost as eviction sees it: every lock adds COST_INFINITE.
		SQWORD EffectiveCost() const { return SQWORD(Cost) + SQWORD(Locks) * COST_INFINITE; }
		INT GetSize() const { return INT(LinearNext->Data - Data); }
		// Releases one lock taken by Get or Create. Unlocking an item that
		// holds no lock is a fatal error.
		void Unlock()
		{
			check(Locks > 0);
			Locks--;
		}
	};

	// Receives each formatted line of a dump.
	typedef void (*FLineFunc)(void* Context, const TCHAR* Line);

	constexpr FMemCache() {}
	FMemCache(const FMemCache&) = delete;
	FMemCache& operator=(const FMemCache&) = delete;

	// Bytes of memory, number of item records, an optional memory block of
	// that many bytes (null to allocate one), segment size (0 for one
	// segment). The cache never frees a block it was given.
	void Init(INT BytesToAllocate, INT MaxItems, void* Mem = nullptr, INT SegSize = 0);
	// Checks the state and frees the item records; frees the memory block too
	// when FreeMemory is set and the cache allocated it.
	void Exit(UBOOL FreeMemory);

	// Returns the block's data rounded up to Align and locks it once, or null
	// when the id is not cached.
	BYTE* Get(QWORD Id, FCacheItem*& Item, INT Align = 1)
	{
		NumGets++;
		if (Id == MruId && MruItem)
		{
			Item = MruItem;
			Item->Locks++;
			return AlignPtr(Item->Data, Align);
		}
		return GetSlow(Id, Item, Align);
	}
	// Makes room for a block of Size bytes (plus Pad spare bytes that must be
	// free behind it), evicting the cheapest run of unlocked items, and
	// returns it locked once. An unlocked block cached under the same id is
	// replaced; a locked one is a fatal error.
	BYTE* Create(QWORD Id, FCacheItem*& Item, INT CreateSize, INT Align = 1, INT SafetyPad = 0);
	// Flushes the item with exactly Id when Mask is all ones; otherwise every
	// item whose low 32 bits agree with Id's under Mask (an Id of 0 flushes
	// everything). Flushing a locked item is a fatal error unless
	// IgnoreLocked is set, in which case it stays.
	void Flush(QWORD Id = 0, DWORD Mask = ~0u, UBOOL IgnoreLocked = 0);
	// Once per frame: unused items decay, the most-recently-used memory is
	// cleared and the tick counter advances.
	void Tick();
	// Verifies every invariant; a broken one is a fatal assertion.
	void CheckState();

	// Answers "DUMPCACHE" by writing one line per item, in memory order, to
	// the line sink; returns false for any other command.
	UBOOL Exec(const TCHAR* Cmd, FLineFunc Out, void* Context);
	// The same for any output device with Log(const TCHAR*).
	template <typename TDevice> UBOOL Exec(const TCHAR* Cmd, TDevice& Ar)
	{
		return Exec(
		    Cmd, [](void* Context, const TCHAR* Line) { static_cast<TDevice*>(Context)->Log(Line); }, &Ar);
	}
	// Writes the one-line statistics into Result (at least 1024 characters)
	// and resets the per-frame counters.
	void Status(TCHAR* Result);

	// The hash bucket of an id.
	static DWORD GHash(QWORD Id)
	{
		const DWORD L = DWORD(Id);
		return (L ^ (L >> 12) ^ (L >> 24)) & (HASH_COUNT - 1);
	}

	// Read-only views for statistics and tests.
	UBOOL IsInitialized() const { return Initialized; }
	DWORD GetTime() const { return Time; }
	INT GetMemTotal() const { return MemTotal; }
	BYTE* GetCacheMemory() const { return CacheMemory; }
	FCacheItem* GetFirstItem() const { return CacheItems; }
	FCacheItem* GetLastItem() const { return LastItem; }

private:
	static BYTE* AlignPtr(BYTE* P, INT Align)
	{
		return reinterpret_cast<BYTE*>((PTRINT(P) + PTRINT(Align) - 1) & ~(PTRINT(Align) - 1));
	}
	BYTE* GetSlow(QWORD Id, FCacheItem*& Item, INT Align);
	FCacheItem* FindItem(QWORD Id) const;
	FCacheItem* TakeUnusedItem();
	void CreateFreeSpace(BYTE* Start, FCacheItem* Prev, FCacheItem* Next, INT Segment);
	void MergeWithPrev(FCacheItem* Item);
	void Unhash(FCacheItem* Item);
	FCacheItem* FlushItem(FCacheItem* Item, UBOOL IgnoreLocked);
	ZR_NORETURN void CreateFailed(QWORD Id, INT CreateSize, INT SafetyPad, INT Align);

	UBOOL Initialized = 0;
	UBOOL OwnsMemory = 0;
	DWORD Time = 0;
	QWORD MruId = 0;
	FCacheItem* MruItem = nullptr;
	FCacheItem* Items = nullptr;
	FCacheItem* CacheItems = nullptr;
	FCacheItem* LastItem = nullptr;
	FCacheItem* UnusedItems = nullptr;
	FCacheItem* HashItems[HASH_COUNT] = {};
	BYTE* CacheMemory = nullptr;

public:
	// Statistics. The cycle figures are in time-base cycles; Status reports
	// them in milliseconds.
	INT NumGets = 0;
	INT NumCreates = 0;
	DWORD CreateCycles = 0;
	DWORD GetCycles = 0;
	DWORD TickCycles = 0;
	INT ItemsFresh = 0;
	INT ItemsStale = 0;
	INT ItemsTotal = 0;
	INT ItemGaps = 0;
	INT MemFresh = 0;
	INT MemStale = 0;

private:
	INT MemTotal = 0;
};

// The engine's memory cache.
extern FMemCache GCache;
