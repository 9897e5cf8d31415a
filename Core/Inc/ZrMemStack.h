// The memory stack: a chunked scratch allocator released back to marks.
#pragma once

#include "CoreTypes.h"

#include <new>

/*-----------------------------------------------------------------------------
    FMemStack.

    Short-lived scratch memory (collision results, path lists, render
    batches) is pushed onto a stack and released all at once by returning to
    a mark taken earlier. An allocation moves a pointer inside a large chunk;
    a release costs nothing per object.

    A chunk is one block from GMalloc (tag "MemChunk"): a 16-byte header
    (FTaggedMemory) followed by its data, so with a default chunk size of
    65536 a chunk holds 65520 data bytes. Chunks are never returned to the
    allocator during play: a stack that lets go of a chunk puts it on the
    process-wide free list UnusedChunks, and every stack takes its next chunk
    from there (first fit) before asking GMalloc. Only Exit gives the free
    list back to GMalloc.

    Sizes are 64-bit byte counts. A request that is negative or larger than
    MaxAllocSize, or an alignment that is not a power of two up to
    MaxAlignment, is a fatal assertion: sizes computed from data never wrap.

    Game thread only: the free list has no lock, and worker threads never
    touch a memory stack.
-----------------------------------------------------------------------------*/

class FMemStack
{
public:
	// The header of a chunk; the data follows it.
	struct FTaggedMemory
	{
		FTaggedMemory* Next; // the chunk below this one, or the next free chunk
		DWORD DataSize;      // bytes of data

		BYTE* Data() { return reinterpret_cast<BYTE*>(this) + sizeof(FTaggedMemory); }
		const BYTE* Data() const { return reinterpret_cast<const BYTE*>(this) + sizeof(FTaggedMemory); }
	};

	// The host size of the header; a chunk's data starts 16-byte aligned.
	enum
	{
		ChunkHeaderSize = 16
	};
	// The largest single request in bytes, and the largest alignment. Their
	// sum fits a signed 32-bit count, so every chunk size does too.
	static constexpr SQWORD MaxAllocSize = SQWORD(MAXINT) - 0x20000;
	static constexpr INT MaxAlignment = 0x10000;
	// The alignment of untyped pushes and placement new.
	static constexpr INT DefaultAlignment = 8;

	// The free list shared by every stack of the process.
	static inline FTaggedMemory* UnusedChunks = nullptr;

	// Constant-initialised: a global stack is usable (empty, default chunk
	// size 0) before any constructor runs, whatever the start-up order.
	constexpr FMemStack() = default;
	FMemStack(const FMemStack&) = delete;
	FMemStack& operator=(const FMemStack&) = delete;

	// Sets the size of a fresh chunk, header included; the stack is empty.
	void Init(INT InDefaultChunkSize);
	// Reports chunks still held, then returns the shared free list to
	// GMalloc. Chunks this stack still holds are not released.
	void Exit();
	// Logs one leak line for every chunk still held, from the top down.
	void Tick() const;
	// Bytes in use: the used part of the top chunk, all of every chunk below.
	SQWORD GetByteCount() const;

	// Size bytes at the given alignment; the memory is not cleared.
	inline BYTE* PushBytes(SQWORD AllocSize, INT Alignment)
	{
		CheckRequest(AllocSize, Alignment);
		const PTRINT Mask = static_cast<PTRINT>(Alignment) - 1;
		const PTRINT Result = (reinterpret_cast<PTRINT>(Top) + Mask) & ~Mask;
		const PTRINT NewTop = Result + static_cast<PTRINT>(AllocSize);
		if (ZR_UNLIKELY(NewTop > reinterpret_cast<PTRINT>(End) || !Top))
			return PushBytesNewChunk(AllocSize, Alignment);
		Top = reinterpret_cast<BYTE*>(NewTop);
		return reinterpret_cast<BYTE*>(Result);
	}
	inline BYTE* Allocate(SQWORD AllocSize, INT Alignment) { return PushBytes(AllocSize, Alignment); }

	// Pushes a chunk of at least MinSize data bytes (from the free list or
	// GMalloc) and returns the start of its data.
	BYTE* AllocateNewChunk(SQWORD MinSize);
	// Moves chunks from the top to the free list until NewTopChunk is on
	// top (null: all of them). NewTopChunk must be one of this stack's
	// chunks.
	void FreeChunks(FTaggedMemory* NewTopChunk);

	// Accessors, for marks, statistics and tests.
	BYTE* GetTop() const { return Top; }
	BYTE* GetEnd() const { return End; }
	FTaggedMemory* GetTopChunk() const { return TopChunk; }
	INT GetDefaultChunkSize() const { return DefaultChunkSize; }
	// Chunks on the shared free list, and their data bytes.
	static INT CountUnusedChunks();
	static SQWORD UnusedChunkBytes();

	// A request is checked before any arithmetic on it.
	static inline void CheckRequest(SQWORD AllocSize, INT Alignment)
	{
		if (ZR_UNLIKELY(AllocSize < 0 || AllocSize > MaxAllocSize))
			appFailAssert("AllocSize>=0 && AllocSize<=MaxAllocSize", __FILE__, __LINE__);
		if (ZR_UNLIKELY(Alignment <= 0 || Alignment > MaxAlignment || (Alignment & (Alignment - 1)) != 0))
			appFailAssert("Alignment is a power of two up to MaxAlignment", __FILE__, __LINE__);
	}

private:
	friend class FMemStackMark;

	BYTE* PushBytesNewChunk(SQWORD AllocSize, INT Alignment);

	BYTE* Top = nullptr;               // next free byte in the current chunk
	BYTE* End = nullptr;               // end of the current chunk's data
	INT DefaultChunkSize = 0;          // size of a fresh chunk, header included
	FTaggedMemory* TopChunk = nullptr; // the chunk in use; null when empty
};

static_assert(sizeof(FMemStack::FTaggedMemory) == FMemStack::ChunkHeaderSize, "chunk header is the host size");

// Receives (event name, text) for the stacks' log lines (the leak report).
// Null sends them through appEarlyLog, which the log device routes to GLog.
typedef void (*FMemStackLogHook)(const TCHAR* Event, const TCHAR* Text);
extern FMemStackLogHook GMemStackLogHook;

// General temporaries (set up by core start-up) and engine temporaries (set
// up by the engine).
extern FMemStack GMem;
extern FMemStack GEngineMem;

/*-----------------------------------------------------------------------------
    FMemStackMark.

    Records a stack's Top and TopChunk; popping the mark (explicitly or when
    it goes out of scope) releases everything pushed since. A mark may be
    popped more than once; each pop returns to the recorded position. Marks
    on one stack are popped innermost first.
-----------------------------------------------------------------------------*/

class FMemStackMark
{
public:
	explicit FMemStackMark(FMemStack& InMem) : Mem(InMem), Top(InMem.Top), SavedChunk(InMem.TopChunk) {}
	~FMemStackMark() { Pop(); }
	FMemStackMark(const FMemStackMark&) = delete;
	FMemStackMark& operator=(const FMemStackMark&) = delete;

	void Pop()
	{
		if (SavedChunk != Mem.TopChunk)
			Mem.FreeChunks(SavedChunk);
		Mem.Top = Top;
	}

	FMemStack& GetStack() const { return Mem; }
	BYTE* GetTop() const { return Top; }
	FMemStack::FTaggedMemory* GetChunk() const { return SavedChunk; }

private:
	FMemStack& Mem;
	BYTE* Top;
	FMemStack::FTaggedMemory* SavedChunk;
};

/*-----------------------------------------------------------------------------
    Typed pushes.

    New<T>(Mem, Count)          Count uninitialised elements
    NewZeroed<T>(Mem, Count)    Count elements of zero bytes
    NewOned<T>(Mem, Count)      Count elements of 0xFF bytes

    No constructor runs; T is plain data. Count is an element count from 0
    up; the byte size is computed in 64 bits and checked.
-----------------------------------------------------------------------------*/

enum EMemZeroed
{
	MEM_Zeroed = 1
};
enum EMemOned
{
	MEM_Oned = 1
};

// Count elements of Size bytes, as a checked 64-bit byte count.
inline SQWORD appMemStackBytes(SQWORD Size, INT Count)
{
	if (ZR_UNLIKELY(Count < 0 || Size < 0 || (Size && Count > FMemStack::MaxAllocSize / Size)))
		appFailAssert("Count>=0 && Count*Size<=MaxAllocSize", __FILE__, __LINE__);
	return Size * Count;
}

template <typename T> inline T* New(FMemStack& Mem, INT Count = 1, INT Align = alignof(T))
{
	return reinterpret_cast<T*>(Mem.PushBytes(appMemStackBytes(sizeof(T), Count), Align));
}
template <typename T> inline T* NewZeroed(FMemStack& Mem, INT Count = 1, INT Align = alignof(T))
{
	const SQWORD Bytes = appMemStackBytes(sizeof(T), Count);
	BYTE* Result = Mem.PushBytes(Bytes, Align);
	memset(Result, 0, static_cast<size_t>(Bytes));
	return reinterpret_cast<T*>(Result);
}
template <typename T> inline T* NewOned(FMemStack& Mem, INT Count = 1, INT Align = alignof(T))
{
	const SQWORD Bytes = appMemStackBytes(sizeof(T), Count);
	BYTE* Result = Mem.PushBytes(Bytes, Align);
	memset(Result, 0xff, static_cast<size_t>(Bytes));
	return reinterpret_cast<T*>(Result);
}

/*-----------------------------------------------------------------------------
    Placement construction on a stack.

    new(Mem) T(...)                  one object
    new(Mem, Count) T                room for Count objects, the first constructed
    new(Mem, MEM_Zeroed, Count) T    the same, zero-filled before construction
    new(Mem, MEM_Oned, Count) T      the same, 0xFF-filled before construction

    Alignment is DefaultAlignment, or the type's own where that is larger.
    Nothing is ever deleted: the memory goes back when the mark is popped.
-----------------------------------------------------------------------------*/

inline void* operator new(size_t Size, FMemStack& Mem, INT Count = 1, INT Align = FMemStack::DefaultAlignment)
{
	return Mem.PushBytes(appMemStackBytes(static_cast<SQWORD>(Size), Count), Align);
}
inline void* operator new(size_t Size, FMemStack& Mem, EMemZeroed, INT Count = 1,
                          INT Align = FMemStack::DefaultAlignment)
{
	const SQWORD Bytes = appMemStackBytes(static_cast<SQWORD>(Size), Count);
	void* Result = Mem.PushBytes(Bytes, Align);
	memset(Result, 0, static_cast<size_t>(Bytes));
	return Result;
}
inline void* operator new(size_t Size, FMemStack& Mem, EMemOned, INT Count = 1, INT Align = FMemStack::DefaultAlignment)
{
	const SQWORD Bytes = appMemStackBytes(static_cast<SQWORD>(Size), Count);
	void* Result = Mem.PushBytes(Bytes, Align);
	memset(Result, 0xff, static_cast<size_t>(Bytes));
	return Result;
}
// Over-aligned types: the compiler passes the type's alignment.
inline void* operator new(size_t Size, std::align_val_t Align, FMemStack& Mem, INT Count = 1)
{
	return Mem.PushBytes(appMemStackBytes(static_cast<SQWORD>(Size), Count), static_cast<INT>(Align));
}
inline void* operator new(size_t Size, std::align_val_t Align, FMemStack& Mem, EMemZeroed, INT Count = 1)
{
	const SQWORD Bytes = appMemStackBytes(static_cast<SQWORD>(Size), Count);
	void* Result = Mem.PushBytes(Bytes, static_cast<INT>(Align));
	memset(Result, 0, static_cast<size_t>(Bytes));
	return Result;
}
inline void* operator new(size_t Size, std::align_val_t Align, FMemStack& Mem, EMemOned, INT Count = 1)
{
	const SQWORD Bytes = appMemStackBytes(static_cast<SQWORD>(Size), Count);
	void* Result = Mem.PushBytes(Bytes, static_cast<INT>(Align));
	memset(Result, 0xff, static_cast<size_t>(Bytes));
	return Result;
}

// Called only when a constructor in a placement expression throws: the
// memory stays on the stack until its mark is popped.
inline void operator delete(void*, FMemStack&, INT, INT) {}
inline void operator delete(void*, FMemStack&, EMemZeroed, INT, INT) {}
inline void operator delete(void*, FMemStack&, EMemOned, INT, INT) {}
inline void operator delete(void*, std::align_val_t, FMemStack&, INT) {}
inline void operator delete(void*, std::align_val_t, FMemStack&, EMemZeroed, INT) {}
inline void operator delete(void*, std::align_val_t, FMemStack&, EMemOned, INT) {}
