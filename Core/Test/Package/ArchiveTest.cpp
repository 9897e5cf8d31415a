/*
 * Turns values into bytes and back through the archive classes and compares both sides with
 * literal expectations. SaveValue writes one value into a fresh buffer and returns its bytes;
 * LoadValue reads one value from given bytes and can report the error flag. The early tests fix
 * defaults, positions, byte order and bounds, and the later ones pin the variable-length index and
 * the string form that is built on it. Damaged indices and oversized strings go both to a reader
 * that knows its size and to one that does not, because the end of the data shows itself
 * differently to the two.
 */
#include "ZrArchive.h"
#include "ZrString.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using ZrTest::FPeakScope;

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using ZrTest::FBytes;
using ZrTest::ToBytes;

// Takes the value by copy because the stream operator needs something it may modify, so
// temporaries and literals can be passed. A write error fails the calling test here, which lets
// callers compare only the bytes.
template <typename T> FBytes SaveValue(T Value, UBOOL Persistent = 1)
{
	TArray<BYTE> Out;
	struct FWriter : FBufferWriter
	{
		// A plain buffer writer is not persistent, so this local type sets the protected flag from
		// its constructor to cover both kinds of archive.
		FWriter(TArray<BYTE>& B, UBOOL P) : FBufferWriter(B) { Persistent = P; }
	} Ar(Out, Persistent);
	Ar << Value;
	EXPECT_FALSE(Ar.IsError());
	return ToBytes(Out);
}

// A caller that passes no Error pointer sees only the value; a failed load then shows up as a
// wrong value and not as an error.
template <typename T> T LoadValue(const FBytes& Bytes, UBOOL* Error = nullptr)
{
	FBufferReader Ar(Bytes.data(), INT(Bytes.size()));
	T Value{};
	Ar << Value;
	if (Error)
		*Error = Ar.IsError();
	return Value;
}

using ZrTest::FSizelessReader;

TEST(ArchiveTest, Defaults)
{
	FArchive Ar;
	EXPECT_EQ(Ar.Ver(), 127);
	EXPECT_EQ(Ar.NetVer(), 3140);
	EXPECT_EQ(Ar.LicenseeVer(), 29);
	EXPECT_FALSE(Ar.IsLoading());
	EXPECT_FALSE(Ar.IsSaving());
	EXPECT_FALSE(Ar.IsTrans());
	EXPECT_FALSE(Ar.IsPersistent());
	EXPECT_FALSE(Ar.IsNet());
	EXPECT_TRUE(Ar.ForEdit());
	EXPECT_TRUE(Ar.ForClient());
	EXPECT_TRUE(Ar.ForServer());
	EXPECT_FALSE(Ar.IsError());
	EXPECT_FALSE(Ar.IsCriticalError());
	EXPECT_FALSE(Ar.GetStructCodeSerialized());
	EXPECT_TRUE(Ar.UsePackedNetStructs());
	EXPECT_EQ(Ar.GetMaxSerializeSize(), 0);
	EXPECT_EQ(Ar.GetStopper(), -1);
	EXPECT_EQ(Ar.Tell(), -1);
	EXPECT_EQ(Ar.TotalSize(), -1);
	EXPECT_FALSE(Ar.AtEnd());
	// Position and stopper are both -1 at this point, so a bare comparison of the two would say
	// yes. The expected answer is no because an archive without a position can't have reached
	// anything.
	EXPECT_FALSE(Ar.AtStopper());
	Ar.SetStopper(0);
	EXPECT_FALSE(Ar.AtStopper()); // no position
	EXPECT_EQ(Ar.MapName(nullptr), 0);
	EXPECT_EQ(Ar.MapObject(nullptr), 0);
	EXPECT_TRUE(Ar.Close());

	// The network marker bit leaves the version readable.
	Ar.SetNetVer(INT(3140u | FArchive::NET_VERSION_NETWORK_BIT));
	EXPECT_TRUE(Ar.IsNet());
	EXPECT_EQ(Ar.NetVer(), 3140);

	// Without an argument the error is an ordinary one. It is enough to make Close report failure,
	// but the critical flag stays clear until SetError(1) below.
	Ar.SetError();
	EXPECT_TRUE(Ar.GetError());
	EXPECT_FALSE(Ar.IsCriticalError());
	EXPECT_FALSE(Ar.Close());
	// Archives are plain values.
	FArchive Copy(Ar);
	EXPECT_TRUE(Copy.IsError());
	EXPECT_TRUE(Copy.IsNet());
	// The copy was taken before this call, so it holds the ordinary error and the network flag
	// only.
	Ar.SetError(1);
	EXPECT_TRUE(Ar.IsCriticalError());
}

TEST(ArchiveTest, StopperNeedsAPosition)
{
	TArray<BYTE> Bytes;
	FBufferWriter Ar(Bytes);
	INT V = 0;
	// Two 4-byte values put the position at 8, the number the stopper checks below are built
	// around: 8 matches, 9 does not.
	Ar << V << V;
	EXPECT_FALSE(Ar.AtStopper());
	Ar.SetStopper(8);
	EXPECT_TRUE(Ar.AtStopper());
	Ar.SetStopper(9);
	EXPECT_FALSE(Ar.AtStopper());
	EXPECT_TRUE(Ar.AtEnd());
	// With the position back at 4, four written bytes lie ahead, so the end is no longer reached
	// although the buffer is unchanged.
	Ar.Seek(4);
	EXPECT_FALSE(Ar.AtEnd());
}

TEST(ArchiveTest, PrimitivesAreLittleEndianOnEveryArchive)
{
	// The expected bytes are the same for both settings: the persistent flag must not influence
	// the byte order or width of a primitive.
	for (const UBOOL Persistent : {0u, 1u})
	{
		EXPECT_EQ(SaveValue<INT>(0x12345678, Persistent), (FBytes{0x78, 0x56, 0x34, 0x12}));
		EXPECT_EQ(SaveValue<DWORD>(0xCAFEBABE, Persistent), (FBytes{0xBE, 0xBA, 0xFE, 0xCA}));
		EXPECT_EQ(SaveValue<FLOAT>(1.0f, Persistent), (FBytes{0x00, 0x00, 0x80, 0x3F}));
		EXPECT_EQ(SaveValue<TCHAR>(u'A', Persistent), (FBytes{0x41, 0x00}));
		// A character above 0xFF shows that both bytes are written: 0x263A becomes 3A 26.
		EXPECT_EQ(SaveValue<TCHAR>(u'\u263a', Persistent), (FBytes{0x3A, 0x26}));
		EXPECT_EQ(SaveValue<_WORD>(0x1234, Persistent), (FBytes{0x34, 0x12}));
		EXPECT_EQ(SaveValue<SWORD>(-2, Persistent), (FBytes{0xFE, 0xFF}));
		EXPECT_EQ(SaveValue<QWORD>(0x0102030405060708ull, Persistent),
		          (FBytes{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
		EXPECT_EQ(SaveValue<DOUBLE>(1.0, Persistent), (FBytes{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
		EXPECT_EQ(SaveValue<BYTE>(0xAB, Persistent), (FBytes{0xAB}));
		EXPECT_EQ(SaveValue<SBYTE>(-1, Persistent), (FBytes{0xFF}));
		EXPECT_EQ(SaveValue<ANSICHAR>('z', Persistent), (FBytes{'z'}));
	}
	EXPECT_EQ(LoadValue<INT>({0x78, 0x56, 0x34, 0x12}), 0x12345678);
	EXPECT_EQ(LoadValue<FLOAT>({0x00, 0x00, 0x80, 0x3F}), 1.0f);
	EXPECT_EQ(LoadValue<TCHAR>({0x41, 0x00}), u'A');
	// These values go through both helpers, so they prove that sign and width survive the trip,
	// not what the stored bytes look like.
	EXPECT_EQ(LoadValue<SQWORD>(SaveValue<SQWORD>(-1234567890123ll)), -1234567890123ll);
	EXPECT_EQ(LoadValue<DOUBLE>(SaveValue<DOUBLE>(-0.125)), -0.125);
	EXPECT_EQ(LoadValue<SWORD>(SaveValue<SWORD>(-300)), -300);
}

TEST(ArchiveTest, SerializeBitsClearsTheBitsBeyondTheCount)
{
	struct FCase
	{
		INT Bits;
		FBytes Expected; // the 3 target bytes afterwards
	};
	// Twelve bits occupy two bytes: the first arrives whole, the second is masked with 0x0F, and
	// the third target byte keeps its 0xEE. One bit leaves 0x01 of the first byte. Zero and
	// negative counts move nothing and raise no error.
	const FCase Cases[] = {
	    {12, {0xFF, 0x0F, 0xEE}}, {16, {0xFF, 0xFF, 0xEE}}, {1, {0x01, 0xEE, 0xEE}},
	    {8, {0xFF, 0xEE, 0xEE}},  {0, {0xEE, 0xEE, 0xEE}},  {-5, {0xEE, 0xEE, 0xEE}},
	};
	for (const FCase& C : Cases)
	{
		FBufferReader Ar(FBytes{0xFF, 0xFF, 0xFF}.data(), 3);
		BYTE Target[3] = {0xEE, 0xEE, 0xEE};
		Ar.SerializeBits(Target, C.Bits);
		EXPECT_EQ(FBytes(Target, Target + 3), C.Expected) << C.Bits;
		EXPECT_FALSE(Ar.IsError());
	}
	// Saving does not touch the source.
	TArray<BYTE> Out;
	FBufferWriter W(Out);
	BYTE Source[2] = {0xFF, 0xFF};
	W.SerializeBits(Source, 12);
	// The mask belongs to loading alone. Twelve bits go out as two full bytes, with the four
	// surplus bits still set.
	EXPECT_EQ(ToBytes(Out), (FBytes{0xFF, 0xFF}));
	EXPECT_EQ(Source[1], 0xFF);

	// SerializeInt moves the whole 32-bit value whatever the maximum.
	DWORD V = 0x01020304;
	W.SerializeInt(V, 4);
	// Two bytes came from SerializeBits above and four from this value, although a maximum of 4
	// would fit in far fewer bits.
	EXPECT_EQ(Out.Num(), 6);
}

TEST(ArchiveTest, BufferWriterGrowthAndSeek)
{
	TArray<BYTE> Bytes;
	FBufferWriter Ar(Bytes);
	EXPECT_TRUE(Ar.IsSaving());
	EXPECT_FALSE(Ar.IsLoading());
	EXPECT_FALSE(Ar.IsPersistent());
	BYTE Ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
	Ar.Serialize(Ten, 10);
	EXPECT_EQ(Bytes.Num(), 10);
	// The buffer grows with slack, so its capacity runs ahead of the ten bytes held. Tell and
	// TotalSize follow the bytes, not the capacity.
	EXPECT_EQ(Bytes.Max(), 45);
	EXPECT_EQ(Ar.Tell(), 10);
	EXPECT_EQ(Ar.TotalSize(), 10);

	// Writing inside the existing data overwrites in place: four bytes change, the other six stay,
	// and the size remains 10.
	Ar.Seek(0);
	DWORD V = 0xFFFFFFFF;
	Ar << V;
	EXPECT_EQ(Bytes.Num(), 10);
	EXPECT_EQ(ToBytes(Bytes), (FBytes{0xFF, 0xFF, 0xFF, 0xFF, 4, 5, 6, 7, 8, 9}));

	// A gap left by a seek past the end is zero-filled.
	Ar.Seek(12);
	BYTE B = 0x77;
	Ar << B;
	EXPECT_EQ(Bytes.Num(), 13);
	EXPECT_EQ(Bytes(10), 0);
	EXPECT_EQ(Bytes(11), 0);
	EXPECT_EQ(Bytes(12), 0x77);
	EXPECT_FALSE(Ar.IsError());

	// A write at a negative position never touches memory.
	Ar.Seek(-4);
	Ar << V;
	EXPECT_TRUE(Ar.IsError());
	// The count from the previous step is unchanged, so the refused write neither added nor
	// removed bytes.
	EXPECT_EQ(Bytes.Num(), 13);
}

TEST(ArchiveTest, BufferArchiveOwnsItsBytes)
{
	FBufferArchive Ar;
	INT V = 0x12345678;
	FString S(TEXT("abc"));
	Ar << V << S;
	// The integer takes four bytes. The string follows as a one-byte count of 4, which includes
	// the terminator, then three characters and the terminator, which makes nine in total.
	EXPECT_EQ(ToBytes(Ar.GetBytes()), (FBytes{0x78, 0x56, 0x34, 0x12, 0x04, 'a', 'b', 'c', 0}));
	EXPECT_EQ(Ar.Num(), 9);

	FBufferReader In(Ar.GetBytes());
	INT V2 = 0;
	FString S2;
	In << V2 << S2;
	EXPECT_EQ(V2, V);
	EXPECT_EQ(std::u16string(*S2), u"abc");
	EXPECT_TRUE(In.AtEnd());
	EXPECT_FALSE(In.IsError());
}

TEST(ArchiveTest, BufferReaderNeverReadsOutOfBounds)
{
	const FBytes Data = {1, 2, 3};
	FBufferReader Ar(Data.data(), 3);
	EXPECT_TRUE(Ar.IsLoading());
	EXPECT_TRUE(Ar.IsPersistent());
	EXPECT_EQ(Ar.TotalSize(), 3);
	_WORD W = 0;
	Ar << W;
	EXPECT_EQ(W, 0x0201);
	// One byte is left and four are wanted. The pattern in D makes it visible that the failed read
	// overwrites the target, and the position ends at 3, the size of the data.
	DWORD D = 0xDEADBEEF;
	Ar << D;
	EXPECT_TRUE(Ar.IsError());
	EXPECT_EQ(D, 0u); // zero-filled, never stale
	EXPECT_EQ(Ar.Tell(), 3);
	EXPECT_FALSE(Ar.Close());

	FBufferReader Seeker(Data.data(), 3);
	// The position just behind the last byte is valid and counts as the end. One further is an
	// error, and the refused seek leaves the position where it was.
	Seeker.Seek(3);
	EXPECT_FALSE(Seeker.IsError());
	EXPECT_TRUE(Seeker.AtEnd());
	Seeker.Seek(4);
	EXPECT_TRUE(Seeker.IsError());
	EXPECT_EQ(Seeker.Tell(), 3);

	FBufferReader Negative(Data.data(), 3);
	BYTE B;
	// A negative length must be caught before it reaches a copy, where it would turn into a huge
	// unsigned size.
	Negative.Serialize(&B, -1);
	EXPECT_TRUE(Negative.IsError());

	// A null buffer of length 0 can be constructed; only the read from it fails, and it still
	// clears its target.
	FBufferReader Empty(nullptr, 0);
	BYTE E = 9;
	Empty << E;
	EXPECT_TRUE(Empty.IsError());
	EXPECT_EQ(E, 0);
}

TEST(ArchiveTest, CountingArchives)
{
	FArchiveCountMem Mem;
	FString S(TEXT("abc"));
	S += TEXT("d"); // capacity above the count
	Mem << S;
	// Memory is counted in bytes at two per character. Num includes the terminator, and Max
	// exceeds it because of the append above.
	EXPECT_EQ(Mem.GetNum(), SIZE_T(S.Num()) * 2);
	EXPECT_EQ(Mem.GetMax(), SIZE_T(S.Max()) * 2);
	EXPECT_FALSE(Mem.IsLoading());
	EXPECT_FALSE(Mem.IsSaving());

	FArchiveCountBytes Count;
	FString W(TEXT("\u263a"));
	INT V = 1;
	Count << V << S << W;
	// Four bytes for the integer, then 1 + 5 for "abcd" with its terminator, then 1 + 4 for the
	// wide string, whose two characters, terminator included, take two bytes each.
	EXPECT_EQ(Count.GetCount(), 4 + 1 + 5 + 1 + 4);
}

TEST(ArchiveTest, TheSharedDummySaveDiscardsWhatIsWritten)
{
	FArchive& Ar = GArchiveDummySave;
	EXPECT_EQ(Ar.Ver(), 127);
	EXPECT_EQ(Ar.NetVer(), 3140);
	EXPECT_EQ(Ar.LicenseeVer(), 29);
	EXPECT_TRUE(Ar.IsSaving());
	EXPECT_FALSE(Ar.IsLoading());
	EXPECT_FALSE(Ar.IsPersistent());

	// 64 MiB written leave memory flat: no allocation at all, and the
	// resident size does not grow with what was written.
	auto ResidentBytes = []
	{
		long Pages = 0, Resident = 0;
		if (FILE* F = fopen("/proc/self/statm", "r"))
		{
			if (fscanf(F, "%ld %ld", &Pages, &Resident) != 2)
				Resident = 0;
			fclose(F);
		}
		return Resident * 4096L;
	};
	std::vector<BYTE> Chunk(64 * 1024, 0xA5);
	FString S(TEXT("a string that is written and forgotten"));
	// Taken after the chunk and the string exist, so their own memory is part of the baseline and
	// not of the growth.
	const long Before = ResidentBytes();
	FPeakScope Scope;
	for (INT i = 0; i < 1024; i++)
	{
		Ar.Serialize(Chunk.data(), INT(Chunk.size()));
		Ar << S;
	}
	EXPECT_EQ(Scope.Peak.Peak, 0u);
	// The 8 MiB margin leaves room for unrelated changes of the process, yet lies far below the 64
	// MiB that keeping the data would cost.
	EXPECT_LT(ResidentBytes() - Before, 8L * 1024 * 1024);
	EXPECT_FALSE(Ar.IsError());
	EXPECT_EQ(Ar.Tell(), INDEX_NONE);
}

/*-----------------------------------------------------------------------------
    Compact indices.
-----------------------------------------------------------------------------*/

struct FCompactCase
{
	INT Value;
	FBytes Bytes;
};
// In the first byte, bit 7 is the sign, bit 6 says more follows, and six bits hold the lowest part
// of the magnitude. Later bytes carry seven bits each, with bit 7 as the continuation. For 300 the
// low six bits are 44, stored as 0x2C | 0x40 = 0x6C, and 300 >> 6 = 4 follows. The rows sit on
// both sides of the length changes at 64, 8192, 1048576 and 134217728.
const FCompactCase CompactCases[] = {
    {0, {0x00}},
    {1, {0x01}},
    {63, {0x3F}},
    {-63, {0xBF}},
    {64, {0x40, 0x01}},
    {100, {0x64, 0x01}},
    {-1, {0x81}},
    {-64, {0xC0, 0x01}},
    {300, {0x6C, 0x04}},
    {-300, {0xEC, 0x04}},
    {8191, {0x7F, 0x7F}},
    {-8191, {0xFF, 0x7F}},
    {8192, {0x40, 0x80, 0x01}},
    {-8192, {0xC0, 0x80, 0x01}},
    {1048575, {0x7F, 0xFF, 0x7F}},
    {1048576, {0x40, 0x80, 0x80, 0x01}},
    {134217727, {0x7F, 0xFF, 0xFF, 0x7F}},
    {134217728, {0x40, 0x80, 0x80, 0x80, 0x01}},
    {-134217728, {0xC0, 0x80, 0x80, 0x80, 0x01}},
    {2147483647, {0x7F, 0xFF, 0xFF, 0xFF, 0x0F}},
    {-2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    {INT_MIN, {0xC0, 0x80, 0x80, 0x80, 0x10}},
};

TEST(ArchiveTest, CompactIndexGoldenBytes)
{
	for (const FCompactCase& C : CompactCases)
	{
		EXPECT_EQ(SaveValue(FCompactIndex(C.Value)), C.Bytes) << C.Value;
		EXPECT_EQ(appCompactIndexSize(C.Value), INT(C.Bytes.size())) << C.Value;
		// Starts as set, so the check below also proves that LoadValue really stored a cleared
		// flag.
		UBOOL Error = 1;
		EXPECT_EQ(LoadValue<FCompactIndex>(C.Bytes, &Error).Value, C.Value);
		EXPECT_FALSE(Error) << C.Value;
	}
}

TEST(ArchiveTest, CompactIndexRoundTripsAroundEveryBoundary)
{
	std::vector<INT> Values;
	for (INT Shift = 0; Shift < 31; Shift++)
		for (INT Delta = -2; Delta <= 2; Delta++)
		{
			// Computed in 64 bits around each power of two, which covers the points where the
			// encoding gains a byte. Small shifts produce duplicates, which do no harm.
			const SQWORD V = (SQWORD(1) << Shift) + Delta;
			if (V <= INT_MAX)
			{
				Values.push_back(INT(V));
				Values.push_back(INT(-V));
			}
		}
	// The loop stops near 2^30, so the two lowest values are added by hand. INT_MIN matters most
	// because its magnitude has no positive counterpart in 32 bits.
	Values.push_back(INT_MIN);
	Values.push_back(INT_MIN + 1);
	for (const INT V : Values)
	{
		const FBytes Bytes = SaveValue(FCompactIndex(V));
		EXPECT_EQ(INT(Bytes.size()), appCompactIndexSize(V));
		UBOOL Error = 1;
		EXPECT_EQ(LoadValue<FCompactIndex>(Bytes, &Error).Value, V);
		EXPECT_FALSE(Error);
	}
}

TEST(ArchiveTest, CompactIndexOnAWalkerIsFourPlainBytes)
{
	FArchiveCountBytes Count;
	struct FWalker : FArchiveCountBytes
	{
		// Clearing the flag turns the counter into an archive that neither loads nor saves, and
		// the index is then passed on as an ordinary integer.
		FWalker() { Saving = 0; }
	} Walker;
	FCompactIndex I(1);
	Walker << I;
	EXPECT_EQ(Walker.GetCount(), 4);
	Count << I;
	EXPECT_EQ(Count.GetCount(), 1);
	INT Plain = 5;
	// AR_INDEX gives a plain integer the compact form: 5 needs one byte, which raises the count
	// from 1 to 2.
	Count << AR_INDEX(Plain);
	EXPECT_EQ(Count.GetCount(), 2);
}

TEST(ArchiveTest, DamagedCompactIndexSetsErrorAndYieldsZero)
{
	// The fifth byte is shifted left by 27, so 0x10 there means 2^31. That magnitude is legal only
	// with the sign bit and nothing else set, as INT_MIN; 0x20 would be 2^32.
	const FBytes Damaged[] = {
	    {},                             // nothing at all
	    {0x40},                         // continuation, then the end
	    {0x7F, 0xFF, 0xFF},             // three continuations, then the end
	    {0x7F, 0xFF, 0xFF, 0xFF},       // four, then the end
	    {0x7F, 0xFF, 0xFF, 0xFF, 0xFF}, // a fifth byte beyond 32 bits
	    {0x40, 0x80, 0x80, 0x80, 0x10}, // +2^31 does not fit
	    {0xC1, 0x80, 0x80, 0x80, 0x10}, // -(2^31 + 1) does not fit
	    {0x7F, 0xFF, 0xFF, 0xFF, 0x20}, // bit 32 set
	};
	for (const FBytes& Bytes : Damaged)
	{
		UBOOL Error = 0;
		EXPECT_EQ(LoadValue<FCompactIndex>(Bytes, &Error).Value, 0) << Bytes.size();
		EXPECT_TRUE(Error) << Bytes.size();

		// A reader that cannot tell its end fails the same way.
		FSizelessReader Sizeless(Bytes);
		// The non-zero start shows that a failed load resets the index instead of leaving it
		// alone.
		FCompactIndex I(77);
		Sizeless << I;
		EXPECT_EQ(I.Value, 0);
		EXPECT_TRUE(Sizeless.IsError());
	}
	// Negative zero reads as 0 and is not an error.
	UBOOL Error = 1;
	EXPECT_EQ(LoadValue<FCompactIndex>({0x80}, &Error).Value, 0);
	EXPECT_FALSE(Error);
	// Extra bytes after a complete index are left for the next read.
	FBufferReader Ar(FBytes{0x01, 0x02}.data(), 2);
	FCompactIndex I;
	Ar << I;
	EXPECT_EQ(I.Value, 1);
	EXPECT_EQ(Ar.Tell(), 1);
}

/*-----------------------------------------------------------------------------
    Strings.
-----------------------------------------------------------------------------*/

TEST(ArchiveTest, StringGoldenBytes)
{
	struct FCase
	{
		const TCHAR* Text;
		FBytes Bytes;
	};
	const FCase Cases[] = {
	    {TEXT(""), {0x00}},
	    {TEXT("abc"), {0x04, 0x61, 0x62, 0x63, 0x00}},
	    {TEXT("\u263a"), {0x82, 0x3A, 0x26, 0x00, 0x00}},
	    {TEXT("A\u263a"), {0x83, 0x41, 0x00, 0x3A, 0x26, 0x00, 0x00}},
	    {TEXT("\u00e9\u00ff"), {0x03, 0xE9, 0xFF, 0x00}},
	};
	for (const FCase& C : Cases)
	{
		FString S(C.Text);
		EXPECT_EQ(SaveValue(S), C.Bytes);
		FString Loaded(TEXT("previous"));
		UBOOL Error = 1;
		FBufferReader Ar(C.Bytes.data(), INT(C.Bytes.size()));
		Ar << Loaded;
		EXPECT_FALSE(Ar.IsError());
		EXPECT_TRUE(Ar.AtEnd());
		Error = Ar.IsError();
		EXPECT_FALSE(Error);
		EXPECT_EQ(std::u16string(*Loaded), std::u16string(C.Text));
		EXPECT_EQ(Loaded.Num(), S.Num());
		// The old text "previous" was longer than some of the cases, so this also shows that its
		// buffer is not kept.
		EXPECT_EQ(Loaded.Max(), S.Num());
	}
}

TEST(ArchiveTest, StringFromEightBitTextStoresBytes)
{
	// Widened unsigned, so it narrows back to the same bytes.
	const ANSICHAR Text[] = {static_cast<ANSICHAR>(0xE9), 0};
	// Where ANSICHAR is signed, a sign-extending conversion would yield 0xFFE9 and push the string
	// into the 2-byte form.
	EXPECT_EQ(SaveValue(FString(Text)), (FBytes{0x02, 0xE9, 0x00}));
}

TEST(ArchiveTest, StringLoadEdgeCases)
{
	struct FCase
	{
		FBytes Bytes;
		const char16_t* Result; // null: load fails, string unchanged
		UBOOL Critical;
	};
	// With the terminator missing, the last character gives way to it: a count of 3 over "abc"
	// loads as "ab". A count the data can't satisfy is a critical error, while an index that is
	// itself broken raises only the ordinary one.
	const FCase Cases[] = {
	    {{0x01, 0x00}, u"", 0},                       // a lone terminator gives the empty string
	    {{0x81, 0x00, 0x00}, u"", 0},                 // the same, 2-byte
	    {{0x03, 'a', 'b', 'c'}, u"ab", 0},            // missing terminator: terminated anyway
	    {{0x82, 'x', 0, 'y', 0}, u"x", 0},            // 2-byte, missing terminator
	    {{0x04, 'a', 'b'}, nullptr, 1},               // count beyond the data
	    {{0x84, 'a', 0, 'b', 0, 'c', 0}, nullptr, 1}, // 2-byte count beyond the data
	    {{0x7F, 0xFF, 0xFF, 0xFF, 0x0F}, nullptr, 1}, // huge count, no data
	    {{0xC0, 0x80, 0x80, 0x80, 0x10}, nullptr, 1}, // count INT_MIN
	    {{0x40}, nullptr, 0},                         // damaged count
	};
	for (const FCase& C : Cases)
	{
		FString S(TEXT("keep"));
		FBufferReader Ar(C.Bytes.data(), INT(C.Bytes.size()));
		Ar << S;
		if (C.Result)
		{
			EXPECT_FALSE(Ar.IsError());
			EXPECT_EQ(std::u16string(*S), C.Result);
			if (!*C.Result)
			{
				// An empty result holds no elements at all, not a lone terminator.
				EXPECT_EQ(S.Num(), 0);
			}
		}
		else
		{
			EXPECT_TRUE(Ar.IsError()) << C.Bytes.size();
			EXPECT_EQ(Ar.IsCriticalError(), C.Critical) << C.Bytes.size();
			EXPECT_EQ(std::u16string(*S), u"keep");
		}
	}
}

TEST(ArchiveTest, StringLimitCountsCharacters)
{
	const FBytes Wide = SaveValue(FString(TEXT("\u263a\u263a\u263a"))); // count -4, 8 bytes
	struct FLimited : FBufferReader
	{
		// The limit is a protected member, so a derived reader sets it.
		FLimited(const FBytes& B, INT Limit) : FBufferReader(B.data(), INT(B.size())) { MaxSerializeSize = Limit; }
	};
	{
		// Three characters and a terminator are four, which just meets the limit even though they
		// fill eight bytes. With a limit of 3 the load below is refused and the string keeps its
		// text.
		FLimited Ar(Wide, 4);
		FString S;
		Ar << S;
		EXPECT_FALSE(Ar.IsError());
		EXPECT_EQ(S.Len(), 3);
	}
	{
		FLimited Ar(Wide, 3);
		FString S(TEXT("keep"));
		Ar << S;
		EXPECT_TRUE(Ar.IsError());
		EXPECT_TRUE(Ar.IsCriticalError());
		EXPECT_EQ(std::u16string(*S), u"keep");
	}
}

TEST(ArchiveTest, HostileStringAllocatesNothingLarge)
{
	const FBytes Hostile[] = {
	    {0x7F, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 'b'}, // 2^31 - 1 bytes promised
	    {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 'b'}, // 2^31 - 1 2-byte characters promised
	    {0xC0, 0x80, 0x80, 0x80, 0x10},           // INT_MIN
	};
	for (const FBytes& Bytes : Hostile)
	{
		FPeakScope Scope;
		{
			// Knows its size: refused before anything is allocated.
			FBufferReader Ar(Bytes.data(), INT(Bytes.size()));
			// Reset after the reader is built, so that the figure covers the load alone.
			Scope.Peak.Peak = 0;
			FString S;
			Ar << S;
			EXPECT_TRUE(Ar.IsError());
			EXPECT_EQ(S.Num(), 0);
			EXPECT_EQ(Scope.Peak.Peak, 0u);
		}
		{
			// Cannot tell its size: read in pieces, so the allocation stays
			// near what the data actually held.
			FSizelessReader Ar(Bytes);
			Scope.Peak.Peak = 0;
			FString S;
			Ar << S;
			EXPECT_TRUE(Ar.IsError());
			EXPECT_EQ(S.Num(), 0);
			EXPECT_LE(Scope.Peak.Peak, SIZE_T(256) * 1024);
		}
	}
}

TEST(ArchiveTest, LongStringsRoundTripInPieces)
{
	FString Narrow, Wide;
	for (INT i = 0; i < 70000; i++)
	{
		Narrow += TCHAR('a' + i % 26);
		// These characters start at 0x400, so none fits in one byte and the string has to take the
		// wide form.
		Wide += TCHAR(0x400 + i % 200);
	}
	for (FString* S : {&Narrow, &Wide})
	{
		FBufferArchive Out;
		Out << *S;
		// With the terminator there are 70001 characters, a count that lies between 8192 and
		// 1048575 and so takes three bytes.
		EXPECT_EQ(Out.Num(), (S == &Narrow ? 1 : 2) * 70001 + 3);
		{
			FBufferReader In(Out.GetBytes());
			FString Loaded;
			In << Loaded;
			EXPECT_FALSE(In.IsError());
			EXPECT_TRUE(Loaded == *S);
			EXPECT_EQ(Loaded.Max(), Loaded.Num());
		}
		{
			FSizelessReader In(ToBytes(Out.GetBytes()));
			FString Loaded;
			In << Loaded;
			EXPECT_FALSE(In.IsError());
			EXPECT_EQ(appStrcmp(*Loaded, **S), 0);
		}
	}
}
} // namespace
