// The memory stack: chunks, the shared free list and the leak report.
#include "ZrMemStack.h"
#include "ZrMalloc.h"
#include "ZrFormat.h"
#include "ZrLogHook.h"

FMemStackLogHook GMemStackLogHook = nullptr;

// Constant-initialised, so usable whatever order start-up runs in.
constinit FMemStack GMem;
constinit FMemStack GEngineMem;

static void MemStackLog(const TCHAR* Event, const TCHAR* Text)
{
	if (GMemStackLogHook)
		GMemStackLogHook(Event, Text);
	else
		appEarlyLog(Event, Text);
}

void FMemStack::Init(INT InDefaultChunkSize)
{
	guard(FMemStack::Init);
	check(InDefaultChunkSize >= 0);
	// A stack set up again while it holds chunks hands them to the free list
	// rather than losing them.
	if (TopChunk)
		FreeChunks(nullptr);
	DefaultChunkSize = InDefaultChunkSize;
	Top = nullptr;
	End = nullptr;
	TopChunk = nullptr;
	unguard;
}

void FMemStack::Tick() const
{
	guard(FMemStack::Tick);
	for (const FTaggedMemory* Chunk = TopChunk; Chunk; Chunk = Chunk->Next)
	{
		TCHAR Line[1024];
		appSprintf(Line, TEXT("Leak detected using FMemStack [Size: %d]"), static_cast<INT>(Chunk->DataSize));
		MemStackLog(TEXT("Error"), Line);
	}
	unguard;
}

void FMemStack::Exit()
{
	guard(FMemStack::Exit);
	Tick();
	while (UnusedChunks)
	{
		FTaggedMemory* Old = UnusedChunks;
		UnusedChunks = Old->Next;
		GMalloc->Free(Old);
	}
	unguard;
}

SQWORD FMemStack::GetByteCount() const
{
	guard(FMemStack::GetByteCount);
	SQWORD Count = 0;
	for (const FTaggedMemory* Chunk = TopChunk; Chunk; Chunk = Chunk->Next)
	{
		if (Chunk == TopChunk)
			Count += Top - Chunk->Data();
		else
			Count += Chunk->DataSize;
	}
	return Count;
	unguard;
}

BYTE* FMemStack::AllocateNewChunk(SQWORD MinSize)
{
	guard(FMemStack::AllocateNewChunk);
	check(MinSize >= 0 && MinSize <= MaxAllocSize + MaxAlignment);

	// First fit from the shared free list.
	FTaggedMemory* Chunk = nullptr;
	for (FTaggedMemory** Link = &UnusedChunks; *Link; Link = &(*Link)->Next)
	{
		if (static_cast<SQWORD>((*Link)->DataSize) >= MinSize)
		{
			Chunk = *Link;
			*Link = Chunk->Next;
			break;
		}
	}

	// Otherwise a new one of at least the default size.
	if (!Chunk)
	{
		const SQWORD DefaultData = static_cast<SQWORD>(DefaultChunkSize) - ChunkHeaderSize;
		const SQWORD DataSize = MinSize > DefaultData ? MinSize : DefaultData;
		const SIZE_T Bytes = static_cast<SIZE_T>(DataSize) + ChunkHeaderSize;
		Chunk = static_cast<FTaggedMemory*>(GMalloc->Malloc(Bytes, TEXT("MemChunk")));
		if (!Chunk)
			appOutOfMemory(Bytes, TEXT("MemChunk"));
		Chunk->DataSize = static_cast<DWORD>(DataSize);
	}

	Chunk->Next = TopChunk;
	TopChunk = Chunk;
	Top = Chunk->Data();
	End = Top + Chunk->DataSize;
	return Top;
	unguard;
}

BYTE* FMemStack::PushBytesNewChunk(SQWORD AllocSize, INT Alignment)
{
	guard(FMemStack::PushBytesNewChunk);
	// Room for the request wherever the data starts.
	AllocateNewChunk(AllocSize + Alignment);
	const PTRINT Mask = static_cast<PTRINT>(Alignment) - 1;
	const PTRINT Result = (reinterpret_cast<PTRINT>(Top) + Mask) & ~Mask;
	const PTRINT NewTop = Result + static_cast<PTRINT>(AllocSize);
	check(NewTop <= reinterpret_cast<PTRINT>(End));
	Top = reinterpret_cast<BYTE*>(NewTop);
	return reinterpret_cast<BYTE*>(Result);
	unguard;
}

void FMemStack::FreeChunks(FTaggedMemory* NewTopChunk)
{
	guard(FMemStack::FreeChunks);
	while (TopChunk != NewTopChunk)
	{
		// Running off the bottom means the chunk was not this stack's: a
		// mark of another stack, or marks popped out of order.
		if (!TopChunk)
			appFailAssert("Mark's chunk is held by this stack", __FILE__, __LINE__);
		FTaggedMemory* RemoveChunk = TopChunk;
		TopChunk = TopChunk->Next;
		RemoveChunk->Next = UnusedChunks;
		UnusedChunks = RemoveChunk;
	}
	if (TopChunk)
	{
		Top = TopChunk->Data();
		End = Top + TopChunk->DataSize;
	}
	else
	{
		Top = nullptr;
		End = nullptr;
	}
	unguard;
}

INT FMemStack::CountUnusedChunks()
{
	INT Count = 0;
	for (const FTaggedMemory* Chunk = UnusedChunks; Chunk; Chunk = Chunk->Next)
		Count++;
	return Count;
}

SQWORD FMemStack::UnusedChunkBytes()
{
	SQWORD Bytes = 0;
	for (const FTaggedMemory* Chunk = UnusedChunks; Chunk; Chunk = Chunk->Next)
		Bytes += Chunk->DataSize;
	return Bytes;
}
