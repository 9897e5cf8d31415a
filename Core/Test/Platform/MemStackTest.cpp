/*
 * Exercises FMemStack as a bump allocator: pushes take bytes from the top chunk, a push that does
 * not fit puts another chunk on top, and released chunks go to a static free list shared by the
 * stacks. The fixture supplies two stacks, drains that list around each test and collects log
 * lines in HookLogLines, so chunk addresses, sizes and messages can be compared exactly.
 * FreeChunks moves held chunks to the list and Exit empties the list, so cleanup calls them in
 * that order. The death tests use no fixture and expect exit code 1 with a matching message.
 */
#include "TestSupport.h"
#include "ZrMalloc.h"
#include "ZrMemStack.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
using ZrTest::HookLogLines;
using ZrTest::RecordHookLog;

INT ChunkCount(const FMemStack& Mem)
{
	INT Count = 0;
	for (FMemStack::FTaggedMemory* Chunk = Mem.GetTopChunk(); Chunk; Chunk = Chunk->Next)
		Count++;
	return Count;
}

// Compares addresses without reading through Wanted, so it can also be asked about a chunk that a
// stack still holds.
bool OnFreeList(const FMemStack::FTaggedMemory* Wanted)
{
	for (const FMemStack::FTaggedMemory* Chunk = FMemStack::UnusedChunks; Chunk; Chunk = Chunk->Next)
		if (Chunk == Wanted)
			return true;
	return false;
}

// The mask works for powers of two: 8 gives 7, so the low three address bits must be clear, and 1
// gives 0, which accepts any address.
bool IsAligned(const void* P, INT Alignment)
{
	return (reinterpret_cast<PTRINT>(P) & static_cast<PTRINT>(Alignment - 1)) == 0;
}

// Every test starts and ends with an empty shared free list, so chunk sizes
// and reuse are exactly what the test made.
class MemStackTest : public testing::Test
{
protected:
	void SetUp() override
	{
		DrainFreeList();
		HookLogLines.clear();
		GMemStackLogHook = RecordHookLog;
	}
	void TearDown() override
	{
		// Both stacks hand over their chunks before the drain. The other way round, those chunks
		// would land on the free list after it was emptied and be reused by the next test.
		A.FreeChunks(nullptr);
		B.FreeChunks(nullptr);
		DrainFreeList();
		GMemStackLogHook = nullptr;
	}
	// UnusedChunks is static, so the Exit of any stack empties it. Scratch holds no chunk itself,
	// which means that this Exit has no leak to report.
	static void DrainFreeList()
	{
		FMemStack Scratch;
		Scratch.Exit();
		ASSERT_EQ(FMemStack::UnusedChunks, nullptr);
	}

	FMemStack A;
	FMemStack B;
};
} // namespace

TEST_F(MemStackTest, InitLeavesTheStackEmpty)
{
	A.Init(65536);
	EXPECT_EQ(A.GetDefaultChunkSize(), 65536);
	EXPECT_EQ(A.GetTop(), nullptr);
	EXPECT_EQ(A.GetEnd(), nullptr);
	EXPECT_EQ(A.GetTopChunk(), nullptr);
	EXPECT_EQ(A.GetByteCount(), 0);
}

TEST_F(MemStackTest, ChunkHeaderIsHostSized)
{
	EXPECT_EQ(sizeof(FMemStack::FTaggedMemory), 16u);
	A.Init(65536);
	BYTE* P = A.PushBytes(16, 8);
	FMemStack::FTaggedMemory* Chunk = A.GetTopChunk();
	ASSERT_NE(Chunk, nullptr);
	// The header comes out of the default size: 65536 - 16 = 65520 bytes are left for data.
	EXPECT_EQ(Chunk->DataSize, 65520u);
	EXPECT_EQ(Chunk->Next, nullptr);
	EXPECT_EQ(P, Chunk->Data());
	EXPECT_EQ(Chunk->Data(), reinterpret_cast<BYTE*>(Chunk) + 16);
	EXPECT_TRUE(IsAligned(Chunk->Data(), 16));
	EXPECT_EQ(A.GetEnd(), Chunk->Data() + 65520);
	EXPECT_EQ(A.GetByteCount(), 16);
}

TEST_F(MemStackTest, ChunkSizeFollowsDefault)
{
	struct Case
	{
		INT DefaultChunkSize;
		SQWORD Request;
		INT Alignment;
		DWORD ExpectedData;
	};
	// The expected size is the larger of the default less its 16-byte header and request plus
	// alignment. For {4096, 16, 4} that is max(4080, 20) = 4080; for {0, 100, 8} the default
	// offers nothing and 100 + 8 = 108 wins.
	const Case Cases[] = {
	    {65536, 16, 8, 65520},       // the default chunk
	    {65536, 65504, 16, 65520},   // request plus alignment just fits the default
	    {65536, 65505, 16, 65521},   // one more byte: a chunk of exactly size + alignment
	    {65536, 100000, 16, 100016}, // larger than the default: its own chunk
	    {65536, 1 << 20, 4096, (1 << 20) + 4096},
	    {4096, 16, 4, 4080},
	    {0, 100, 8, 108}, // never initialised: chunks are exactly what is asked
	    {16, 0, 1, 1},    // default no larger than the header
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.DefaultChunkSize << " " << C.Request << " " << C.Alignment);
		FMemStack S;
		S.Init(C.DefaultChunkSize);
		BYTE* P = S.PushBytes(C.Request, C.Alignment);
		ASSERT_NE(S.GetTopChunk(), nullptr);
		EXPECT_EQ(S.GetTopChunk()->DataSize, C.ExpectedData);
		EXPECT_TRUE(IsAligned(P, C.Alignment));
		// Rounding the start up costs at most Alignment - 1 bytes, so a chunk of request plus
		// alignment holds the block wherever its data begins.
		EXPECT_LE(P + C.Request, S.GetEnd());
		if (C.Request)
			memset(P, 0xab, static_cast<size_t>(C.Request));
		// Returns the chunk to the allocator before the next case. If it stayed on the free list,
		// the 4096 case could be handed the chunk of more than a megabyte and its DataSize check
		// would fail.
		S.FreeChunks(nullptr);
		S.Exit();
	}
}

TEST_F(MemStackTest, PushesShareAChunkUntilItIsFull)
{
	A.Init(1024); // 1008 data bytes
	BYTE* First = A.PushBytes(500, 1);
	BYTE* Second = A.PushBytes(500, 1);
	EXPECT_EQ(Second, First + 500);
	EXPECT_EQ(ChunkCount(A), 1);
	EXPECT_EQ(A.GetByteCount(), 1000);

	// Exactly the bytes that remain: still the same chunk.
	BYTE* Third = A.PushBytes(8, 1);
	EXPECT_EQ(Third, First + 1000);
	EXPECT_EQ(A.GetTop(), A.GetEnd());
	EXPECT_EQ(ChunkCount(A), 1);

	// Nothing remains: even one byte opens a new chunk.
	FMemStack::FTaggedMemory* Below = A.GetTopChunk();
	BYTE* Fourth = A.PushBytes(1, 1);
	EXPECT_EQ(ChunkCount(A), 2);
	EXPECT_EQ(A.GetTopChunk()->Next, Below);
	EXPECT_EQ(Fourth, A.GetTopChunk()->Data());
	// The lower chunk counts with its whole 1008 bytes, the new top chunk with the one byte used.
	EXPECT_EQ(A.GetByteCount(), 1008 + 1);
}

TEST_F(MemStackTest, ZeroBytesGiveAUsablePointer)
{
	A.Init(256);
	// An empty stack has no address to return, so even a zero-byte push must open a chunk. The
	// second one finds the top already aligned and does not move it, hence the equal pointers.
	BYTE* P = A.PushBytes(0, 8);
	EXPECT_NE(P, nullptr);
	EXPECT_NE(A.GetTopChunk(), nullptr);
	BYTE* Q = A.PushBytes(0, 8);
	EXPECT_EQ(P, Q);
}

TEST_F(MemStackTest, AlignmentTable)
{
	A.Init(65536);
	for (INT Alignment = 1; Alignment <= FMemStack::MaxAlignment; Alignment *= 2)
	{
		SCOPED_TRACE(Alignment);
		A.PushBytes(3, 1); // leave Top odd
		BYTE* P = A.PushBytes(40, Alignment);
		EXPECT_TRUE(IsAligned(P, Alignment));
		EXPECT_GE(P, A.GetTopChunk()->Data());
		EXPECT_LE(P + 40, A.GetEnd());
		// Padding goes in front of the block: the top ends up exactly 40 bytes after the aligned
		// pointer, with nothing added behind.
		EXPECT_EQ(A.GetTop(), P + 40);
		memset(P, 0, 40);
	}
}

TEST_F(MemStackTest, AlignmentRoundingThatPassesEndOpensANewChunk)
{
	// Leaves 80 - 16 = 64 data bytes, of which the next push uses one.
	A.Init(16 + 64);
	A.PushBytes(1, 1);
	// 64 bytes at 64 would need the rounding plus 64: beyond this chunk.
	BYTE* P = A.PushBytes(64, 64);
	EXPECT_EQ(ChunkCount(A), 2);
	EXPECT_TRUE(IsAligned(P, 64));
	// Request plus alignment, 64 + 64 = 128, is more than the default's 64 data bytes, so it sets
	// the new chunk's size.
	EXPECT_EQ(A.GetTopChunk()->DataSize, 128u);
	EXPECT_LE(P + 64, A.GetEnd());
}

TEST_F(MemStackTest, ReleasedChunkIsReusedByAnotherStack)
{
	A.Init(65536);
	B.Init(65536);
	FMemStack::FTaggedMemory* Chunk;
	{
		// The mark is taken on an empty stack, so leaving the scope releases the chunk. Its
		// address is kept outside the scope to recognise it on the free list and later in B.
		FMemStackMark Mark(A);
		A.PushBytes(100, 8);
		Chunk = A.GetTopChunk();
	}
	EXPECT_EQ(A.GetTopChunk(), nullptr);
	EXPECT_EQ(FMemStack::UnusedChunks, Chunk);
	EXPECT_EQ(FMemStack::CountUnusedChunks(), 1);

	BYTE* P = B.PushBytes(200, 8);
	EXPECT_EQ(B.GetTopChunk(), Chunk);
	EXPECT_EQ(P, Chunk->Data());
	EXPECT_EQ(FMemStack::UnusedChunks, nullptr);
}

TEST_F(MemStackTest, FreeListIsFirstFit)
{
	A.Init(1024);
	// Three chunks of 1008, 5016 and 1008 data bytes.
	{
		FMemStackMark Mark(A);
		// 5000 + 16 = 5016 exceeds the default and gets its own chunk, which has 16 bytes left
		// after the push. The 1000 bytes do not fit there and open a third chunk, where 1000 + 8 =
		// 1008 just matches the default.
		A.PushBytes(100, 8);
		A.PushBytes(5000, 16);
		A.PushBytes(1000, 8);
	}
	// Released top first, so the list reads 1008 (bottom), 5016, 1008.
	ASSERT_EQ(FMemStack::CountUnusedChunks(), 3);
	FMemStack::FTaggedMemory* Head = FMemStack::UnusedChunks;
	FMemStack::FTaggedMemory* Big = Head->Next;
	ASSERT_EQ(Head->DataSize, 1008u);
	ASSERT_EQ(Big->DataSize, 5016u);

	// Too big for the head: the first one that fits is taken.
	B.Init(1024);
	// Needs 3000 + 8 = 3008 bytes, so the search passes over the 1008-byte head and unlinks the
	// second entry. The head must stay in place, as checked below.
	B.PushBytes(3000, 8);
	EXPECT_EQ(B.GetTopChunk(), Big);
	EXPECT_EQ(FMemStack::CountUnusedChunks(), 2);
	EXPECT_EQ(FMemStack::UnusedChunks, Head);

	// Nothing on the list is big enough: a new chunk of exactly size + alignment.
	B.PushBytes(9000, 8);
	EXPECT_EQ(B.GetTopChunk()->DataSize, 9008u);
	EXPECT_FALSE(OnFreeList(B.GetTopChunk()));
	EXPECT_EQ(FMemStack::CountUnusedChunks(), 2);

	// A small request that does not fit the rest of the top chunk takes the head.
	B.PushBytes(500, 8);
	// The 9008-byte chunk has 8 bytes left after its 9000, too few for 500. Of the two free chunks
	// of 1008 bytes, the first is taken.
	EXPECT_EQ(B.GetTopChunk(), Head);
	EXPECT_EQ(FMemStack::CountUnusedChunks(), 1);
}

TEST_F(MemStackTest, MarksNestAndRelease)
{
	A.Init(1024);
	BYTE* Base = A.PushBytes(10, 1);
	FMemStackMark Outer(A);
	BYTE* OuterTop = A.GetTop();
	EXPECT_EQ(OuterTop, Base + 10);
	A.PushBytes(200, 8);
	FMemStack::FTaggedMemory* OuterChunk = A.GetTopChunk();
	{
		FMemStackMark Inner(A);
		BYTE* InnerTop = A.GetTop();
		// Each of these needs a chunk of 2000 + 8 = 2008 bytes and leaves 8 behind, so the second
		// push cannot share with the first.
		A.PushBytes(2000, 8); // a new chunk
		A.PushBytes(2000, 8); // and another
		EXPECT_EQ(ChunkCount(A), 3);
		Inner.Pop();
		EXPECT_EQ(ChunkCount(A), 1);
		EXPECT_EQ(A.GetTop(), InnerTop);
		EXPECT_EQ(A.GetTopChunk(), OuterChunk);
		// The end pointer must come back together with the top; left pointing into a released
		// chunk, it would give later pushes a wrong limit.
		EXPECT_EQ(A.GetEnd(), OuterChunk->Data() + OuterChunk->DataSize);
		EXPECT_EQ(FMemStack::CountUnusedChunks(), 2);

		// A mark can be popped again; the pushes after it go with it.
		A.PushBytes(2000, 8); // takes a chunk back from the free list
		EXPECT_EQ(FMemStack::CountUnusedChunks(), 1);
		Inner.Pop();
		EXPECT_EQ(A.GetTop(), InnerTop);
		EXPECT_EQ(FMemStack::CountUnusedChunks(), 2);
		A.PushBytes(30, 8);
	} // the destructor pops it once more
	// OuterTop lies 10 bytes into 16-byte aligned data, so OuterTop % 8 is 2 and the padding (8 -
	// 2) % 8 = 6: the top is at 10 + 6 + 200 = 216. The outer % 8 turns a padding of 8 into 0 for
	// an address that is already aligned. The last 30-byte push has been undone by the destructor.
	EXPECT_EQ(A.GetTop(), OuterTop + 200 + (8 - reinterpret_cast<PTRINT>(OuterTop) % 8) % 8);
	Outer.Pop();
	EXPECT_EQ(A.GetTop(), OuterTop);
	EXPECT_EQ(A.GetByteCount(), 10);
}

TEST_F(MemStackTest, MarkOnAnEmptyStackReleasesEveryChunk)
{
	// Gives 512 - 16 = 496 data bytes. A push of 300 leaves 196, so each push needs a chunk of its
	// own.
	A.Init(512);
	{
		FMemStackMark Mark(A);
		for (INT i = 0; i < 20; i++)
			A.PushBytes(300, 8);
		EXPECT_EQ(ChunkCount(A), 20);
	}
	// A mark taken before the first push records the empty state, so popping it brings back null
	// pointers and not the start of the first chunk.
	EXPECT_EQ(A.GetTop(), nullptr);
	EXPECT_EQ(A.GetEnd(), nullptr);
	EXPECT_EQ(A.GetTopChunk(), nullptr);
	EXPECT_EQ(A.GetByteCount(), 0);
	EXPECT_EQ(FMemStack::CountUnusedChunks(), 20);
	EXPECT_EQ(FMemStack::UnusedChunkBytes(), 20 * 496);
}

TEST_F(MemStackTest, ByteCountCountsFullChunksBelowTheTop)
{
	A.Init(1024);
	A.PushBytes(1000, 8);
	A.PushBytes(96, 8);
	A.PushBytes(24, 8);
	EXPECT_EQ(ChunkCount(A), 2);
	// The 8 bytes left unused when the 96-byte push moved on are counted too: 1008 + 96 + 24 =
	// 1128, not the 1120 that were requested.
	EXPECT_EQ(A.GetByteCount(), 1008 + 120);
}

TEST_F(MemStackTest, FramesRunOnRecycledChunks)
{
	A.Init(4096);
	B.Init(4096);
	// Collects distinct chunk addresses over all frames. Both stacks use the same default size and
	// no push comes near it, so the chunks are interchangeable between them and a frame with the
	// same pushes needs no new one.
	std::set<FMemStack::FTaggedMemory*> Seen;
	size_t AfterFirstFrame = 0;
	for (INT Frame = 0; Frame < 8; Frame++)
	{
		FMemStackMark MarkA(A);
		FMemStackMark MarkB(B);
		for (INT i = 0; i < 30; i++)
		{
			memset(A.PushBytes(500 + i, 8), 1, 500 + i);
			memset(B.PushBytes(700 - i, 16), 2, 700 - i);
		}
		for (FMemStack::FTaggedMemory* C = A.GetTopChunk(); C; C = C->Next)
			Seen.insert(C);
		for (FMemStack::FTaggedMemory* C = B.GetTopChunk(); C; C = C->Next)
			Seen.insert(C);
		if (Frame == 0)
			AfterFirstFrame = Seen.size();
		// After the first frame every chunk comes from the free list.
		EXPECT_EQ(Seen.size(), AfterFirstFrame);
		EXPECT_EQ(FMemStack::CountUnusedChunks(), 0);
	}
	EXPECT_GT(AfterFirstFrame, 2u);
	// The marks of the last frame have been popped, so each chunk ever seen must be on the free
	// list; a smaller count would mean that one was lost.
	EXPECT_EQ(Seen.size(), static_cast<size_t>(FMemStack::CountUnusedChunks()));
}

TEST_F(MemStackTest, ExitReportsChunksStillHeld)
{
	A.Init(65536);
	A.PushBytes(16, 8);
	B.Init(1024);
	{
		FMemStackMark Mark(B);
		B.PushBytes(10, 8);
	}
	ASSERT_EQ(FMemStack::CountUnusedChunks(), 1);
	// Exit works on the shared list, so it also frees the chunk that B released. For the chunk A
	// still holds it logs the data size, 65520, not the 16 bytes in use.
	A.Exit();
	ASSERT_EQ(HookLogLines.size(), 1u);
	EXPECT_EQ(HookLogLines[0], u"Error: Leak detected using FMemStack [Size: 65520]");
	// The free list went back to the allocator; the held chunk did not.
	EXPECT_EQ(FMemStack::UnusedChunks, nullptr);
	EXPECT_NE(A.GetTopChunk(), nullptr);
	EXPECT_EQ(A.GetByteCount(), 16);
}

TEST_F(MemStackTest, TickListsHeldChunksFromTheTopDown)
{
	A.Init(1024);
	A.PushBytes(100, 8);
	A.PushBytes(3000, 8);
	// Tick reports the held chunks without releasing them, so the count stays 2. The sizes are
	// 3000 + 8 = 3008 and 1024 - 16 = 1008.
	A.Tick();
	const std::vector<std::u16string> Expected = {
	    u"Error: Leak detected using FMemStack [Size: 3008]",
	    u"Error: Leak detected using FMemStack [Size: 1008]",
	};
	EXPECT_EQ(HookLogLines, Expected);
	EXPECT_EQ(ChunkCount(A), 2);

	HookLogLines.clear();
	A.FreeChunks(nullptr);
	A.Exit();
	EXPECT_TRUE(HookLogLines.empty());
}

TEST_F(MemStackTest, InitAgainHandsHeldChunksToTheFreeList)
{
	A.Init(1024);
	A.PushBytes(100, 8);
	FMemStack::FTaggedMemory* Chunk = A.GetTopChunk();
	A.Init(2048);
	EXPECT_EQ(A.GetTopChunk(), nullptr);
	EXPECT_EQ(A.GetDefaultChunkSize(), 2048);
	EXPECT_TRUE(OnFreeList(Chunk));
}

namespace
{
// Has no initialisers, so constructing it without parentheses writes nothing and the bytes
// prepared by the allocator stay visible to the tests.
struct FPod
{
	INT X, Y, Z;
};
// Aligned beyond what ordinary types need. The initialiser of Tag shows that a constructor ran,
// while Bytes is left as the allocator filled it.
struct alignas(64) FWide
{
	BYTE Bytes[64];
	INT Tag = 7;
};
struct FCounted
{
	INT Value;
	explicit FCounted(INT V) : Value(V) {}
};
} // namespace

TEST_F(MemStackTest, TypedPushes)
{
	A.Init(65536);
	FPod* Raw = New<FPod>(A, 10);
	EXPECT_TRUE(IsAligned(Raw, alignof(FPod)));
	EXPECT_EQ(A.GetByteCount(), SQWORD(10 * sizeof(FPod)));

	// A fresh chunk might hold zeros by chance. Dirtying the bytes ahead of the top makes sure
	// that the zeros seen next were written by NewZeroed.
	memset(A.GetTop(), 0x5a, 256); // dirty the next bytes
	FPod* Zeroed = NewZeroed<FPod>(A, 5);
	for (INT i = 0; i < 5; i++)
		EXPECT_TRUE(Zeroed[i].X == 0 && Zeroed[i].Y == 0 && Zeroed[i].Z == 0);
	INT* Oned = NewOned<INT>(A, 4);
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(Oned[i], -1);

	double* D = New<double>(A, 3, 32);
	EXPECT_TRUE(IsAligned(D, 32));

	BYTE* Before = A.GetTop();
	New<FPod>(A, 0);
	EXPECT_EQ(A.GetTop(), Before);
}

TEST_F(MemStackTest, PlacementNew)
{
	A.Init(65536);
	FMemStackMark Mark(A);
	A.PushBytes(1, 1);
	FCounted* C = new (A) FCounted(42);
	EXPECT_EQ(C->Value, 42);
	EXPECT_TRUE(IsAligned(C, FMemStack::DefaultAlignment));

	A.PushBytes(1, 1);
	FWide* W = new (A) FWide;
	EXPECT_TRUE(IsAligned(W, 64));
	EXPECT_EQ(W->Tag, 7);

	memset(A.GetTop(), 0x33, 1024);
	FPod* Z = new (A, MEM_Zeroed) FPod;
	EXPECT_TRUE(Z->X == 0 && Z->Y == 0 && Z->Z == 0);
	BYTE* Room = A.GetTop();
	// Reserves and fills room for four objects but constructs one. Index 11 below is the last INT
	// of that room, 4 * 3 - 1, and the distance check adds whatever padding precedes O.
	FPod* O = new (A, MEM_Oned, 4) FPod;
	EXPECT_EQ(O->X, -1);
	EXPECT_EQ(A.GetTop() - Room, SQWORD(4 * sizeof(FPod)) + (reinterpret_cast<BYTE*>(O) - Room));
	EXPECT_EQ(reinterpret_cast<INT*>(O)[11], -1);

	FWide* WZ = new (A, MEM_Zeroed) FWide;
	EXPECT_TRUE(IsAligned(WZ, 64));
	EXPECT_EQ(WZ->Bytes[0], 0);
}

TEST_F(MemStackTest, GlobalStacksAreUsableWithoutConstruction)
{
	// Constant-initialised: empty, whatever ran before.
	EXPECT_EQ(GEngineMem.GetTopChunk(), nullptr);
	GMem.Init(65536);
	{
		FMemStackMark Mark(GMem);
		New<INT>(GMem, 100);
		EXPECT_EQ(GMem.GetTopChunk()->DataSize, 65520u);
	}
	GEngineMem.Init(65536);
	BYTE* P = GEngineMem.PushBytes(8, 8);
	EXPECT_NE(P, nullptr);
	EXPECT_EQ(FMemStack::CountUnusedChunks(), 0); // GEngineMem took the chunk GMem released
	// The fixture does not know the global stacks, so a chunk left here would stay held for later
	// tests. Freeing it before Exit also keeps the log empty.
	GEngineMem.FreeChunks(nullptr);
	GMem.Exit();
	GEngineMem.Exit();
	EXPECT_TRUE(HookLogLines.empty());
}

/*-----------------------------------------------------------------------------
    Fatal checks.
-----------------------------------------------------------------------------*/

TEST(MemStackDeathTest, BadRequestsAreFatal)
{
	struct Case
	{
		SQWORD Size;
		INT Alignment;
		const char* Pattern;
	};
	// The two shifted sizes have their low 32 bits zero, so a check made after narrowing to INT
	// would see 0 and let them through. An alignment must be a power of two from 1 to
	// MaxAlignment, which rules out 0, 3, 24, -8 and twice the maximum.
	const Case Cases[] = {
	    {-1, 8, "AllocSize"},
	    {SQWORD(-1) << 40, 8, "AllocSize"},
	    {FMemStack::MaxAllocSize + 1, 8, "AllocSize"},
	    {SQWORD(1) << 40, 8, "AllocSize"},
	    {16, 0, "Alignment"},
	    {16, 3, "Alignment"},
	    {16, 24, "Alignment"},
	    {16, -8, "Alignment"},
	    {16, FMemStack::MaxAlignment * 2, "Alignment"},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.Size << " " << C.Alignment);
		EXPECT_EXIT(
		    {
			    FMemStack S;
			    S.Init(65536);
			    S.PushBytes(C.Size, C.Alignment);
		    },
		    testing::ExitedWithCode(1), C.Pattern);
	}
}

TEST(MemStackDeathTest, CountsThatOverflowAreFatal)
{
	FMemStack S;
	S.Init(65536);
	EXPECT_EXIT(New<QWORD>(S, -1), testing::ExitedWithCode(1), "Count");
	EXPECT_EXIT(New<QWORD>(S, MAXINT), testing::ExitedWithCode(1), "Count");
	EXPECT_EXIT(NewZeroed<FPod>(S, 0x7fffffff), testing::ExitedWithCode(1), "Count");
	// 0x10000000 objects of 12 bytes are 3221225472 bytes, more than a signed 32-bit size can
	// hold, although the count itself fits. The count has to be refused before the product is
	// used.
	EXPECT_EXIT(new (S, 0x10000000) FPod, testing::ExitedWithCode(1), "Count");
	EXPECT_EXIT(S.Init(-1), testing::ExitedWithCode(1), "InDefaultChunkSize");
	EXPECT_EXIT(S.AllocateNewChunk(-5), testing::ExitedWithCode(1), "MinSize");
}

TEST(MemStackDeathTest, PoppingAMarkOfAnotherStackIsFatal)
{
	// FreeChunks is given the chunk to stop at. T's chunk is not in S's chain, so the walk could
	// not end there and must be stopped with an error.
	EXPECT_EXIT(
	    {
		    FMemStack S;
		    FMemStack T;
		    S.Init(1024);
		    T.Init(1024);
		    S.PushBytes(8, 8);
		    T.PushBytes(8, 8);
		    FMemStackMark Mark(T);
		    S.FreeChunks(T.GetTopChunk());
	    },
	    testing::ExitedWithCode(1), "held by this stack");
}

TEST(MemStackDeathTest, PoppingMarksOutOfOrderIsFatalOnceTheirChunksAreGone)
{
	// The inner mark refers to the first chunk. Outer.Pop releases from the top down, which puts
	// that chunk at the head of the free list, and the first push on Other takes it. S then holds
	// nothing, so popping the inner mark finds its chunk missing. Inner is allocated with new so
	// that the test decides when it is popped.
	EXPECT_EXIT(
	    {
		    FMemStack S;
		    FMemStack Other;
		    S.Init(1024);
		    Other.Init(1024);
		    FMemStackMark Outer(S);
		    S.PushBytes(800, 8);
		    FMemStackMark* Inner = new FMemStackMark(S);
		    S.PushBytes(800, 8); // second chunk
		    S.PushBytes(800, 8); // third chunk
		    Outer.Pop();         // all chunks to the free list
		    Other.PushBytes(800, 8);
		    Other.PushBytes(800, 8); // the inner mark's chunk now belongs to Other
		    Inner->Pop();
	    },
	    testing::ExitedWithCode(1), "held by this stack");
}
