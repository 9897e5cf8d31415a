/*
 * Checks how TLazyArray stores its elements, defers reading them and gives them up again, against
 * golden bytes and exact archive positions. Tests save an array into a byte buffer at a chosen
 * offset and version, then read it back through a reader that tracks its attached arrays. The sign
 * of SavedPos carries the state: positive means the data waits at that position, negative means it
 * was loaded from there, zero means no archive stands behind the array. The global GLazyLoad picks
 * deferred or immediate reading, so it is set through a scope object before a read.
 */
#include "TestSupport.h"
#include "ZrLazyArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using ZrTest::FBytes;
using ZrTest::ToBytes;

// Keeps the lazy arrays that read from it, as the package loader does, and
// counts the bytes it hands out.
struct FLazyRecordingReader : FBufferReader
{
	std::vector<FLazyLoader*> Loaders;
	INT BytesRead = 0;
	FLazyRecordingReader(const FBytes& In, INT Version) : FBufferReader(In.data(), INT(In.size()))
	{
		PackageVersion = Version;
	}
	// Detaches without loading, so an array that outlives the reader is not left pointing at it.
	~FLazyRecordingReader() noexcept(false) override { DetachAll(0); }
	void Serialize(void* V, INT Length) override
	{
		BytesRead += Length;
		FBufferReader::Serialize(V, Length);
	}
	void AttachLazyLoader(FLazyLoader* L) override
	{
		// The position taken here is where Load later returns to, so it must be recorded while the
		// archive stands at the element count: 104 in the new form saved at 100, 10 in the old
		// form saved at 10.
		L->SavedAr = this;
		L->SavedPos = Tell();
		Loaders.push_back(L);
	}
	void DetachLazyLoader(FLazyLoader* L) override
	{
		const auto It = std::find(Loaders.begin(), Loaders.end(), L);
		EXPECT_NE(It, Loaders.end()) << "detached a lazy array that was never attached";
		EXPECT_EQ(std::count(Loaders.begin(), Loaders.end(), L), 1);
		if (It != Loaders.end())
			Loaders.erase(It);
		L->SavedAr = nullptr;
		L->SavedPos = 0;
	}
	// What a loader does when it is reset: optionally load, then let go.
	void DetachAll(UBOOL LoadFirst)
	{
		for (FLazyLoader* L : Loaders)
		{
			// Load needs SavedAr and SavedPos, so it runs before they are cleared. It must not
			// attach or detach anything, because the loop is walking Loaders.
			if (LoadFirst)
				L->Load();
			L->SavedAr = nullptr;
			L->SavedPos = 0;
		}
		Loaders.clear();
	}
};

struct FLazyScope
{
	UBOOL Saved = GLazyLoad;
	explicit FLazyScope(UBOOL Value) { GLazyLoad = Value; }
	~FLazyScope() { GLazyLoad = Saved; }
};

// A writer positioned at Offset.
FBytes SaveAt(INT Offset, TLazyArray<BYTE>& A, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	TArray<BYTE> Out;
	FBufferWriter W(Out);
	W.SetVer(Version);
	W.Seek(Offset);
	W << A;
	EXPECT_FALSE(W.IsError());
	return ToBytes(Out);
}

TLazyArray<BYTE>& ThreeBytes()
{
	// Shared by its callers and filled on the first call only, so a test must not change it.
	static TLazyArray<BYTE> A;
	if (!A.Num())
	{
		A.AddItem(0x11);
		A.AddItem(0x22);
		A.AddItem(0x33);
	}
	return A;
}

// Neither loads nor saves.
struct FLazyArrayWalker : FArchive
{
	FBytes Bytes;
	void Serialize(void* V, INT Length) override
	{
		Bytes.insert(Bytes.end(), static_cast<BYTE*>(V), static_cast<BYTE*>(V) + Length);
	}
};

// A record whose file form is smaller than its memory form, like a wedge.
struct FTestWedge
{
	_WORD VertexIndex;
	FLOAT U, V;
	// Field by field, so the two padding bytes after VertexIndex never reach the file: 2 + 4 + 4 =
	// 10.
	friend FArchive& operator<<(FArchive& Ar, FTestWedge& W) { return Ar << W.VertexIndex << W.U << W.V; }
};
} // namespace

ZR_DECLARE_LAZY_STORED_SIZE(FTestWedge, LAZY_STORED_SIZE_FMeshWedge)

static_assert(TLazyStoredSize<FMeshWedge>::Value == 10, "a wedge takes 10 bytes in old files");
static_assert(TLazyStoredSize<FVector>::Value == 12);
static_assert(TLazyStoredSize<FStaticMeshTriangle>::Value == 260);

TEST(LazyArrayTest, NewArrayIsEmptyAndUnattached)
{
	TLazyArray<BYTE> A;
	EXPECT_EQ(A.SavedAr, nullptr);
	EXPECT_EQ(A.SavedPos, 0);
	EXPECT_EQ(A.Num(), 0);
}

TEST(LazyArrayTest, SavingWritesTheEndPositionFirst)
{
	const FBytes Bytes = SaveAt(100, ThreeBytes());
	// 100 skipped bytes, 4 for the end position, 1 for the compact count and 3 elements: the end
	// is 108, stored low byte first.
	ASSERT_EQ(Bytes.size(), 108u);
	EXPECT_EQ(FBytes(Bytes.begin() + 100, Bytes.end()), FBytes({108, 0, 0, 0, 3, 0x11, 0x22, 0x33}));
}

TEST(LazyArrayTest, OldVersionsAndWalkersSeeThePlainForm)
{
	EXPECT_EQ(SaveAt(0, ThreeBytes(), 61), FBytes({3, 0x11, 0x22, 0x33}));
	FLazyArrayWalker W;
	W << ThreeBytes();
	EXPECT_EQ(W.Bytes, FBytes({3, 0, 0, 0, 0x11, 0x22, 0x33}));
}

TEST(LazyArrayTest, LoadingReadsAtOnceUnlessLazy)
{
	const FBytes Bytes = SaveAt(100, ThreeBytes());
	{
		FLazyScope Lazy(0);
		FLazyRecordingReader Ar(Bytes, FArchive::DEFAULT_PACKAGE_VERSION);
		Ar.Seek(100);
		TLazyArray<BYTE> A;
		Ar << A;
		EXPECT_FALSE(Ar.IsError());
		EXPECT_EQ(Ar.Tell(), 108);
		EXPECT_EQ(ToBytes(A), FBytes({0x11, 0x22, 0x33}));
		EXPECT_EQ(A.SavedPos, -104);
		EXPECT_EQ(A.SavedAr, &Ar);
	}
	{
		FLazyScope Lazy(1);
		FLazyRecordingReader Ar(Bytes, FArchive::DEFAULT_PACKAGE_VERSION);
		Ar.Seek(100);
		TLazyArray<BYTE> A;
		Ar << A;
		EXPECT_FALSE(Ar.IsError());
		EXPECT_EQ(A.Num(), 0);
		EXPECT_EQ(A.SavedPos, 104);
		EXPECT_EQ(Ar.Tell(), 108);
		// Only the four-byte end position was read; the jump to 108 skipped count and elements.
		EXPECT_EQ(Ar.BytesRead, 4);

		// Load restores the archive's position.
		Ar.Seek(50);
		A.Load();
		EXPECT_EQ(Ar.Tell(), 50);
		EXPECT_EQ(ToBytes(A), FBytes({0x11, 0x22, 0x33}));
		EXPECT_EQ(A.SavedPos, -104);
		const INT Read = Ar.BytesRead;
		A.Load();
		EXPECT_EQ(Ar.BytesRead, Read) << "a second Load reads nothing";

		// Unload frees the memory and turns -104 back into 104, which lets the next Load read the
		// data again.
		A.Unload();
		EXPECT_EQ(A.Num(), 0);
		EXPECT_EQ(A.Max(), 0);
		EXPECT_EQ(A.SavedPos, 104);
		A.Load();
		EXPECT_EQ(ToBytes(A), FBytes({0x11, 0x22, 0x33}));
		EXPECT_GT(Ar.BytesRead, Read);
	}
}

TEST(LazyArrayTest, UnloadKeepsDataThatWasNeverLoaded)
{
	TLazyArray<BYTE> Built;
	Built.AddItem(5);
	// SavedPos is 0 here: nothing could bring the item back, so it stays.
	Built.Unload();
	EXPECT_EQ(Built.Num(), 1);

	FLazyScope Lazy(1);
	const FBytes Bytes = SaveAt(0, ThreeBytes());
	FLazyRecordingReader Ar(Bytes, FArchive::DEFAULT_PACKAGE_VERSION);
	TLazyArray<BYTE> A;
	Ar << A;
	A.Unload();
	EXPECT_EQ(A.SavedPos, 4);
	EXPECT_EQ(A.Num(), 0);
}

TEST(LazyArrayTest, OldFormIsSteppedOverByStoredElementSize)
{
	TArray<FVector> Five;
	for (INT i = 0; i < 5; i++)
		Five.AddItem(FVector(FLOAT(i), 0, 0));
	TArray<BYTE> Out;
	FBufferWriter W(Out);
	W.SetVer(61);
	W.Seek(10);
	W << Five;
	INT Trailer = 0x7E7E7E7E;
	W << Trailer;
	const FBytes Bytes = ToBytes(Out);

	for (UBOOL LazyLoad : {0u, 1u})
	{
		SCOPED_TRACE(LazyLoad);
		FLazyScope Lazy(LazyLoad);
		FLazyRecordingReader Ar(Bytes, 61);
		Ar.Seek(10);
		TLazyArray<FVector> A;
		Ar << A;
		EXPECT_FALSE(Ar.IsError());
		// The old form has no end position, so the step is computed: 1 count byte plus 5 vectors
		// of 12 bytes takes 10 to 71.
		EXPECT_EQ(Ar.Tell(), 10 + 1 + 60);
		EXPECT_EQ(A.Num(), LazyLoad ? 0 : 5);
		A.Load();
		ASSERT_EQ(A.Num(), 5);
		EXPECT_EQ(A(4).X, 4.f);
		EXPECT_EQ(A.SavedPos, -10);
		INT Back = 0;
		Ar << Back;
		EXPECT_EQ(Back, Trailer);
	}
}

TEST(LazyArrayTest, OldWedgeFormStepsTenBytesPerWedge)
{
	// A wedge is 12 bytes in memory but 10 in the file.
	static_assert(sizeof(FTestWedge) == 12);
	TArray<FTestWedge> Wedges;
	Wedges.AddItem(FTestWedge{1, 0.5f, 0.25f});
	Wedges.AddItem(FTestWedge{2, 0.75f, 1.f});
	TArray<BYTE> Out;
	FBufferWriter W(Out);
	W.SetVer(61);
	W.Seek(5);
	W << Wedges;
	BYTE After = 0x5A;
	W << After;
	const FBytes Bytes = ToBytes(Out);
	ASSERT_EQ(Bytes.size(), 5u + 1 + 2 * 10 + 1);

	FLazyScope Lazy(1);
	FLazyRecordingReader Ar(Bytes, 61);
	Ar.Seek(5);
	TLazyArray<FTestWedge> A;
	Ar << A;
	// 5 + 1 + 2 * 10 = 26. Stepping by the memory size would give 30, past the end of the 27
	// bytes.
	EXPECT_EQ(Ar.Tell(), 26);
	BYTE Next = 0;
	Ar << Next;
	EXPECT_EQ(Next, 0x5A);
	A.Load();
	ASSERT_EQ(A.Num(), 2);
	EXPECT_EQ(A(1).VertexIndex, 2);
	EXPECT_EQ(A(1).U, 0.75f);
	EXPECT_FALSE(Ar.IsError());
}

TEST(LazyArrayTest, ArchiveThatKeepsNoLoadersStepsOverTheData)
{
	FLazyScope Lazy(0);
	FBytes Bytes = SaveAt(0, ThreeBytes());
	Bytes.push_back(0x99);
	FBufferReader Ar(Bytes.data(), INT(Bytes.size()));
	TLazyArray<BYTE> A;
	Ar << A;
	// A plain FBufferReader does not take the array, so even with lazy loading off the elements
	// are skipped and Load has nothing to read from.
	EXPECT_EQ(A.SavedAr, nullptr);
	EXPECT_EQ(A.SavedPos, 0);
	EXPECT_EQ(A.Num(), 0);
	EXPECT_EQ(Ar.Tell(), 8);
	A.Load();
	EXPECT_EQ(A.Num(), 0);
	BYTE Next = 0;
	Ar << Next;
	EXPECT_EQ(Next, 0x99);
	EXPECT_FALSE(Ar.IsError());
}

TEST(LazyArrayTest, DestructionAndLoaderResetDetach)
{
	FLazyScope Lazy(1);
	const FBytes Bytes = SaveAt(0, ThreeBytes());
	FLazyRecordingReader Ar(Bytes, FArchive::DEFAULT_PACKAGE_VERSION);
	{
		TLazyArray<BYTE> A;
		Ar.Seek(0);
		Ar << A;
		EXPECT_EQ(Ar.Loaders.size(), 1u);
	}
	EXPECT_TRUE(Ar.Loaders.empty());

	TLazyArray<BYTE> B;
	Ar.Seek(0);
	Ar << B;
	// A copy is never attached, so it never detaches.
	TLazyArray<BYTE> Copy(B);
	EXPECT_EQ(Copy.SavedAr, nullptr);
	Ar.DetachAll(1);
	EXPECT_EQ(B.SavedAr, nullptr);
	EXPECT_EQ(B.SavedPos, 0);
	EXPECT_EQ(ToBytes(B), FBytes({0x11, 0x22, 0x33}));
	// After the reset there is no archive to reload from, so Unload must leave the loaded bytes
	// alone.
	B.Unload();
	EXPECT_EQ(B.Num(), 3);
}

// Damaged forms set the error flag, leave the array unattached and empty,
// and never move the archive to a position the data did not give.
TEST(LazyArrayTest, DamagedFormsAreRefused)
{
	// End 2 lies before position 4, where the data starts, and 0xFF is 255 in a six-byte file. In
	// a compact count 0x3F is 63, 0x81 is -1, and 0x40 announces a second byte that is not there.
	struct FCase
	{
		const char* What;
		INT Version;
		FBytes Bytes;
	} Cases[] = {
	    {"end before the data", 127, {2, 0, 0, 0, 1, 7}},
	    {"end beyond the data", 127, {0xFF, 0, 0, 0, 1, 7}},
	    {"negative end", 127, {0xFF, 0xFF, 0xFF, 0xFF, 1, 7}},
	    {"truncated end", 127, {6, 0}},
	    {"count beyond the data, new form", 127, {6, 0, 0, 0, 0x3F, 7}},
	    {"old form, count beyond the data", 61, {0x3F, 7}},
	    {"old form, negative count", 61, {0x81, 7}},
	    {"old form, truncated count", 61, {0x40}},
	};
	for (UBOOL LazyLoad : {0u, 1u})
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			SCOPED_TRACE(LazyLoad);
			FLazyScope Lazy(LazyLoad);
			FLazyRecordingReader Ar(Case.Bytes, Case.Version);
			TLazyArray<BYTE> A;
			Ar << A;
			// In lazy mode a bad count in the new form only comes to light here.
			A.Load();
			EXPECT_TRUE(Ar.IsError());
			EXPECT_EQ(A.Num(), 0);
			EXPECT_LE(Ar.Tell(), INT(Case.Bytes.size()));
		}
}
