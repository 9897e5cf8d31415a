/*
 * Checks how arrays are stored: a compact count, then either one block for bytes or the elements
 * one at a time. Recording archives note the length of the calls they receive, so the tests can
 * judge the call pattern as well as the bytes. SaveArray and LoadArray wrap them for a chosen
 * package version, which must match on both sides because some element types change layout with
 * it. The later tests feed damaged or truncated data and expect an error, an empty array without a
 * buffer, and memory use that follows the data and not the promised count.
 */
#include "ZrArraySerialize.h"
#include "ZrColor.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using ZrTest::FPeakScope;

#include <cstring>
#include <vector>

namespace
{
using ZrTest::FBytes;
using ZrTest::ToBytes;

// A writer that also keeps every Serialize length and CountBytes report.
struct FRecordingWriter : FBufferWriter
{
	std::vector<INT> Lengths;
	std::vector<std::pair<SIZE_T, SIZE_T>> Counts;
	// The version set here is what Ver returns to element serialisers, so one writer type can
	// produce old and new layouts.
	explicit FRecordingWriter(TArray<BYTE>& Out, INT Version = DEFAULT_PACKAGE_VERSION) : FBufferWriter(Out)
	{
		Persistent = 1;
		PackageVersion = Version;
	}
	void Serialize(void* V, INT Length) override
	{
		// Noted before the call is forwarded, so a zero-length request appears in the list too.
		Lengths.push_back(Length);
		FBufferWriter::Serialize(V, Length);
	}
	void CountBytes(SIZE_T Num, SIZE_T Max) override { Counts.push_back({Num, Max}); }
};

struct FRecordingReader : FBufferReader
{
	std::vector<INT> Lengths;
	FRecordingReader(const FBytes& In, INT Version = DEFAULT_PACKAGE_VERSION) : FBufferReader(In.data(), INT(In.size()))
	{
		PackageVersion = Version;
	}
	void Serialize(void* V, INT Length) override
	{
		// The length is noted even if the base class then refuses the read, so the list shows what
		// was asked for and not what arrived.
		Lengths.push_back(Length);
		FBufferReader::Serialize(V, Length);
	}
};

using ZrTest::FSizelessReader;

// Neither loads nor saves: sees the count as a plain 32-bit value.
struct FRecordingWalker : FArchive
{
	std::vector<INT> Lengths;
	FBytes Bytes;
	std::vector<std::pair<SIZE_T, SIZE_T>> Counts;
	void Serialize(void* V, INT Length) override
	{
		Lengths.push_back(Length);
		// The bytes are copied as they lie in memory, so the expected values in the walker test
		// assume a little-endian machine.
		Bytes.insert(Bytes.end(), static_cast<BYTE*>(V), static_cast<BYTE*>(V) + Length);
	}
	void CountBytes(SIZE_T Num, SIZE_T Max) override { Counts.push_back({Num, Max}); }
};

// The array is a non-const reference because one operator serves saving and loading alike. The
// write itself must succeed, otherwise the calling test fails here.
template <typename T> FBytes SaveArray(TArray<T>& A, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	TArray<BYTE> Out;
	FRecordingWriter Ar(Out, Version);
	Ar << A;
	EXPECT_FALSE(Ar.IsError());
	return ToBytes(Out);
}

// Returns the error flag, so the tests read as EXPECT_FALSE for a good load and EXPECT_TRUE for a
// refused one.
template <typename T>
UBOOL LoadArray(const FBytes& Bytes, TArray<T>& A, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	FRecordingReader Ar(Bytes, Version);
	Ar << A;
	return Ar.IsError();
}

// A record with a serialiser of its own and a default that old forms keep.
struct FTestRecord
{
	FString Name;
	INT Value = 0;
	INT Extra = 7; // stored from version 100 on
	friend FArchive& operator<<(FArchive& Ar, FTestRecord& R)
	{
		Ar << R.Name << R.Value;
		// The version decides whether the field exists in the stream. Below 100 it is neither
		// written nor read, and the member keeps what construction gave it.
		if (Ar.Ver() >= 100)
			Ar << R.Extra;
		return Ar;
	}
};

// A plain record without a constructor: what an old form lacks reads as 0.
struct FPlainRecord
{
	INT A;
	INT B; // stored from version 100 on
	friend FArchive& operator<<(FArchive& Ar, FPlainRecord& R)
	{
		Ar << R.A;
		if (Ar.Ver() >= 100)
			Ar << R.B;
		return Ar;
	}
};
} // namespace

ZR_DECLARE_RELOCATABLE(FTestRecord)

TEST(ArraySerializeTest, EmptyArrayIsOneZeroByteAndLoadingFreesTheBuffer)
{
	TArray<INT> Empty;
	EXPECT_EQ(SaveArray(Empty), FBytes({0x00}));

	TArray<INT> A;
	// Two old elements give the array a buffer, without which the checks for zero capacity and a
	// null pointer below would prove nothing.
	A.AddItem(1);
	A.AddItem(2);
	ASSERT_GT(A.Max(), 0);
	EXPECT_FALSE(LoadArray(FBytes({0x00}), A));
	EXPECT_EQ(A.Num(), 0);
	EXPECT_EQ(A.Max(), 0);
	EXPECT_EQ(A.GetData(), nullptr);
}

TEST(ArraySerializeTest, LoadingReplacesOldElementsWithExactCapacity)
{
	TArray<FString> Source;
	new (Source) FString(TEXT("one"));
	new (Source) FString(TEXT("two"));
	const FBytes Bytes = SaveArray(Source);

	TArray<FString> A;
	// Forty old strings force a capacity well above 2, so the exact capacity afterwards shows that
	// the old buffer was not simply reused.
	for (INT i = 0; i < 40; i++)
		new (A) FString(TEXT("old element"));
	EXPECT_FALSE(LoadArray(Bytes, A));
	ASSERT_EQ(A.Num(), 2);
	EXPECT_EQ(A.Max(), 2);
	EXPECT_EQ(A(0), TEXT("one"));
	EXPECT_EQ(A(1), TEXT("two"));
}

TEST(ArraySerializeTest, ByteArrayIsCountThenOneBlock)
{
	TArray<BYTE> A;
	A.AddItem(0xAA);
	A.AddItem(0xBB);
	A.AddItem(0xCC);
	TArray<BYTE> Out;
	FRecordingWriter W(Out);
	W << A;
	EXPECT_EQ(ToBytes(Out), FBytes({0x03, 0xAA, 0xBB, 0xCC}));
	// One call for the one-byte count and one for all three elements. Larger element types get a
	// call per element instead, as the word test shows.
	EXPECT_EQ(W.Lengths, std::vector<INT>({1, 3}));

	FRecordingReader R(ToBytes(Out));
	TArray<BYTE> B;
	R << B;
	EXPECT_FALSE(R.IsError());
	EXPECT_EQ(B.Num(), 3);
	EXPECT_EQ(B.Max(), 3);
	EXPECT_EQ(ToBytes(B), FBytes({0xAA, 0xBB, 0xCC}));
	// The count byte, then all data in one call.
	EXPECT_EQ(R.Lengths, std::vector<INT>({1, 3}));
}

TEST(ArraySerializeTest, EmptyByteArrayStillMakesOneZeroLengthCall)
{
	TArray<BYTE> A;
	TArray<BYTE> Out;
	FRecordingWriter W(Out);
	W << A;
	// The data call is made even for length 0, so an archive that watches its calls sees the same
	// pattern for empty and filled byte arrays.
	EXPECT_EQ(W.Lengths, std::vector<INT>({1, 0}));

	FRecordingReader R(ToBytes(Out));
	R << A;
	EXPECT_EQ(R.Lengths, std::vector<INT>({1, 0}));
	EXPECT_FALSE(R.IsError());
}

TEST(ArraySerializeTest, LargeByteArrayMovesInOneCall)
{
	TArray<BYTE> A;
	// This is 3145728 elements, a count that lies between 1048576 and 134217727 and so takes four
	// compact bytes, each read by a call of its own.
	A.Add(3 << 20);
	for (INT i = 0; i < A.Num(); i++)
		A(i) = BYTE(i * 7);
	const FBytes Bytes = SaveArray(A);
	FRecordingReader R(Bytes);
	TArray<BYTE> B;
	R << B;
	EXPECT_FALSE(R.IsError());
	EXPECT_EQ(B.Num(), A.Num());
	EXPECT_EQ(B.Max(), A.Num());
	EXPECT_EQ(R.Lengths.size(), 5u); // 4 count bytes, 1 data block
	EXPECT_EQ(memcmp(A.GetData(), B.GetData(), size_t(A.Num())), 0);
}

TEST(ArraySerializeTest, PrimitiveElementsAreLittleEndianOneByOne)
{
	TArray<_WORD> Words;
	Words.AddItem(0x1234);
	Words.AddItem(0xABCD);
	TArray<BYTE> Out;
	FRecordingWriter W(Out);
	W << Words;
	EXPECT_EQ(ToBytes(Out), FBytes({0x02, 0x34, 0x12, 0xCD, 0xAB}));
	// The count, then two bytes per word in separate calls. Elements wider than a byte must go
	// through their own operator to get the fixed byte order.
	EXPECT_EQ(W.Lengths, std::vector<INT>({1, 2, 2}));

	TArray<INT> Ints;
	Ints.AddItem(-2);
	EXPECT_EQ(SaveArray(Ints), FBytes({0x01, 0xFE, 0xFF, 0xFF, 0xFF}));
	TArray<DWORD> Dwords;
	Dwords.AddItem(0x01020304u);
	EXPECT_EQ(SaveArray(Dwords), FBytes({0x01, 0x04, 0x03, 0x02, 0x01}));
	TArray<FLOAT> Floats;
	Floats.AddItem(1.0f);
	EXPECT_EQ(SaveArray(Floats), FBytes({0x01, 0x00, 0x00, 0x80, 0x3F}));

	TArray<_WORD> Back;
	EXPECT_FALSE(LoadArray(SaveArray(Words), Back));
	ASSERT_EQ(Back.Num(), 2);
	EXPECT_EQ(Back(0), 0x1234);
	EXPECT_EQ(Back(1), 0xABCD);
}

TEST(ArraySerializeTest, MathValuesRoundTrip)
{
	TArray<FVector> V;
	V.AddItem(FVector(1, 2, 3));
	TArray<FQuat> Q;
	Q.AddItem(FQuat(1, 2, 3, 4));
	TArray<FPlane> P;
	P.AddItem(FPlane(5, 6, 7, 8));
	TArray<FCoords> C;
	C.AddItem(FCoords(FVector(1, 2, 3), FVector(4, 5, 6), FVector(7, 8, 9), FVector(10, 11, 12)));
	TArray<FBox> B;
	B.AddItem(FBox(FVector(-1, -2, -3), FVector(1, 2, 3)));

	struct FCase
	{
		FBytes Bytes;
		// The leading 1 is the count byte. Coordinates are four vectors of 12 bytes, and a box is
		// two vectors plus a single byte for its validity, hence 25.
		size_t Size;
	} Cases[] = {{SaveArray(V), 1 + 12},
	             {SaveArray(Q), 1 + 16},
	             {SaveArray(P), 1 + 16},
	             {SaveArray(C), 1 + 48},
	             {SaveArray(B), 1 + 25}};
	for (const FCase& Case : Cases)
		EXPECT_EQ(Case.Bytes.size(), Case.Size);

	TArray<FVector> V2;
	TArray<FQuat> Q2;
	TArray<FPlane> P2;
	TArray<FCoords> C2;
	TArray<FBox> B2;
	EXPECT_FALSE(LoadArray(Cases[0].Bytes, V2));
	EXPECT_FALSE(LoadArray(Cases[1].Bytes, Q2));
	EXPECT_FALSE(LoadArray(Cases[2].Bytes, P2));
	EXPECT_FALSE(LoadArray(Cases[3].Bytes, C2));
	EXPECT_FALSE(LoadArray(Cases[4].Bytes, B2));
	EXPECT_EQ(V2(0), V(0));
	EXPECT_EQ(Q2(0), Q(0));
	EXPECT_EQ(P2(0).W, 8.f);
	EXPECT_EQ(C2(0), C(0));
	EXPECT_EQ(B2(0).Min, B(0).Min);
	EXPECT_EQ(B2(0).Max, B(0).Max);
	EXPECT_EQ(B2(0).IsValid, 1);
	// The float bytes of X in member order.
	EXPECT_EQ(FBytes(Cases[0].Bytes.begin() + 1, Cases[0].Bytes.begin() + 5), FBytes({0x00, 0x00, 0x80, 0x3F}));
}

TEST(ArraySerializeTest, SphereRadiusIsStoredFromVersion62)
{
	TArray<FSphere> S;
	S.AddItem(FSphere(FVector(1, 2, 3), 4));
	S.AddItem(FSphere(FVector(5, 6, 7), 8));
	// Three floats per sphere at version 61, four from 62 on, after one count byte: 25 bytes
	// against 33.
	EXPECT_EQ(SaveArray(S, 61).size(), 1u + 2 * 12);
	EXPECT_EQ(SaveArray(S, 62).size(), 1u + 2 * 16);

	TArray<FSphere> Loaded;
	// This load leaves radii of 4 and 8 in the array, which the old-form load below has to replace
	// with 0.
	EXPECT_FALSE(LoadArray(SaveArray(S, 62), Loaded, 62));
	EXPECT_EQ(Loaded(1).W, 8.f);
	// An old form has no radius: it loads as 0, whatever the array held.
	EXPECT_FALSE(LoadArray(SaveArray(S, 61), Loaded, 61));
	ASSERT_EQ(Loaded.Num(), 2);
	EXPECT_EQ(Loaded(0).X, 1.f);
	EXPECT_EQ(Loaded(0).W, 0.f);
	EXPECT_EQ(Loaded(1).W, 0.f);
	// A single sphere that starts with radius 9 must end with 0 as well, so the reset can't depend
	// on the array clearing its elements.
	FSphere One(FVector(1, 1, 1), 9);
	FBufferReader R(SaveArray(S, 61).data() + 1, 12);
	R.SetVer(61);
	R << One;
	EXPECT_EQ(One.W, 0.f);
}

TEST(ArraySerializeTest, ColorIsBgraInMemoryAndRgbaStored)
{
	FColor C(1, 2, 3, 4);
	BYTE Memory[4];
	memcpy(Memory, &C, 4);
	// Red 1, green 2, blue 3 and alpha 4 lie as 3, 2, 1, 4 in memory. The stored form below is 1,
	// 2, 3, 4, so a raw copy of the struct would swap red and blue.
	EXPECT_EQ(FBytes(Memory, Memory + 4), FBytes({3, 2, 1, 4}));
	EXPECT_EQ(alignof(FColor), 4u);

	TArray<FColor> A;
	A.AddItem(C);
	EXPECT_EQ(SaveArray(A), FBytes({0x01, 0x01, 0x02, 0x03, 0x04}));
	TArray<FColor> B;
	EXPECT_FALSE(LoadArray(SaveArray(A), B));
	EXPECT_EQ(B(0), C);

	// The packed vertex colour lies in memory exactly as the colour does.
	const DWORD Word = appPackVertexColor(C);
	memcpy(Memory, &Word, 4);
	EXPECT_EQ(FBytes(Memory, Memory + 4), FBytes({3, 2, 1, 4}));
}

TEST(ArraySerializeTest, WalkerSeesCountBytesThenPlainCountAndEveryElement)
{
	TArray<INT> A;
	A.AddItem(5);
	A.AddItem(6);
	A.AddItem(7);
	FRecordingWalker W;
	W << A;
	ASSERT_EQ(W.Counts.size(), 1u);
	// The report is in bytes and not elements: 12 used, and the capacity times four reserved.
	EXPECT_EQ(W.Counts[0].first, 3 * sizeof(INT));
	EXPECT_EQ(W.Counts[0].second, size_t(A.Max()) * sizeof(INT));
	// The first 4 is the count, which this archive receives as a plain integer; the other three
	// are the elements.
	EXPECT_EQ(W.Lengths, std::vector<INT>({4, 4, 4, 4}));
	EXPECT_EQ(W.Bytes, FBytes({3, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0}));

	// Saving and loading archives get the same report first.
	TArray<BYTE> Out;
	FRecordingWriter Saver(Out);
	Saver << A;
	ASSERT_EQ(Saver.Counts.size(), 1u);
	EXPECT_EQ(Saver.Counts[0].first, 3 * sizeof(INT));
}

TEST(ArraySerializeTest, RecordsUseTheirOwnSerialiserAndDefaults)
{
	TArray<FTestRecord> A;
	FTestRecord* R = new (A) FTestRecord;
	R->Name = TEXT("first");
	R->Value = 11;
	// Both Extra values differ from the default of 7, so a stored value and a defaulted one can't
	// be confused.
	R->Extra = 99;
	R = new (A) FTestRecord;
	R->Name = TEXT("second");
	R->Value = 22;
	R->Extra = 98;

	TArray<FTestRecord> New;
	EXPECT_FALSE(LoadArray(SaveArray(A, 100), New, 100));
	ASSERT_EQ(New.Num(), 2);
	EXPECT_EQ(New(1).Name, TEXT("second"));
	EXPECT_EQ(New(1).Extra, 98);

	// An older form lacks Extra: the record's own default applies.
	TArray<FTestRecord> Old;
	// Saved and loaded at 99 on both sides. A mismatch would shift the stream by four bytes per
	// record, because nothing in it marks the missing field.
	EXPECT_FALSE(LoadArray(SaveArray(A, 99), Old, 99));
	ASSERT_EQ(Old.Num(), 2);
	EXPECT_EQ(Old(0).Name, TEXT("first"));
	EXPECT_EQ(Old(0).Value, 11);
	EXPECT_EQ(Old(0).Extra, 7);
}

TEST(ArraySerializeTest, PlainRecordFieldsMissingFromOldFormsAreZero)
{
	TArray<FPlainRecord> A;
	A.AddItem(FPlainRecord{1, 2});
	A.AddItem(FPlainRecord{3, 4});
	const FBytes Old = SaveArray(A, 99);
	// One count byte and one integer for each of the two records; B is left out at version 99.
	EXPECT_EQ(Old.size(), 1u + 2 * 4);

	// Fill the heap with a pattern so a missing field would show as garbage.
	for (INT Round = 0; Round < 4; Round++)
	{
		TArray<FPlainRecord> Junk;
		for (INT i = 0; i < 64; i++)
			Junk.AddItem(FPlainRecord{-1, -1});
	}
	TArray<FPlainRecord> B;
	// The array itself also starts with -1 in both fields, so neither reused elements nor recycled
	// heap memory may show through in B.
	B.AddItem(FPlainRecord{-1, -1});
	EXPECT_FALSE(LoadArray(Old, B, 99));
	ASSERT_EQ(B.Num(), 2);
	EXPECT_EQ(B(0).A, 1);
	EXPECT_EQ(B(0).B, 0);
	EXPECT_EQ(B(1).A, 3);
	EXPECT_EQ(B(1).B, 0);
}

// Each damaged input sets the error flag and leaves the array empty, with
// no buffer, whatever it held before.
TEST(ArraySerializeTest, DamagedCountsSetTheErrorFlag)
{
	struct FCase
	{
		const char* What;
		FBytes Bytes;
	} Cases[] = {
	    {"negative count", {0x81, 1, 2, 3, 4}},
	    {"count above the bytes left", {0x05, 1, 2, 3, 4}},
	    {"huge count", {0x7F, 0xFF, 0xFF, 0xFF, 0x07}},
	    {"truncated compact index", {0x40}},
	    {"count beyond 32 bits", {0x7F, 0xFF, 0xFF, 0xFF, 0xFF}},
	    {"no bytes at all", {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		TArray<BYTE> Bytes;
		Bytes.AddItem(9);
		TArray<INT> Ints;
		Ints.AddItem(9);
		TArray<FVector> Vectors;
		Vectors.AddItem(FVector(1, 2, 3));
		TArray<FString> Strings;
		new (Strings) FString(TEXT("kept?"));
		// Opened after the four arrays are filled, so the small limit below applies to the loads
		// and not to the setup.
		FPeakScope Scope;
		EXPECT_TRUE(LoadArray(Case.Bytes, Bytes));
		EXPECT_TRUE(LoadArray(Case.Bytes, Ints));
		EXPECT_TRUE(LoadArray(Case.Bytes, Vectors));
		EXPECT_TRUE(LoadArray(Case.Bytes, Strings));
		EXPECT_LT(Scope.Peak.Peak, 1024u);
		// Counts and capacities can't be negative, so a sum of zero means that all four arrays are
		// empty.
		EXPECT_EQ(Bytes.Num() + Ints.Num() + Vectors.Num() + Strings.Num(), 0);
		EXPECT_EQ(Bytes.Max() + Ints.Max() + Vectors.Max() + Strings.Max(), 0);
	}
}

TEST(ArraySerializeTest, CountFittingBytesButNotElementsIsRefused)
{
	// Count 2 with 8 bytes left: enough for two bytes or two ints, not for
	// two vectors.
	const FBytes Bytes = {0x02, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40};
	// Two vectors would need 24 bytes, so comparing the count with the bytes left is not enough;
	// the size of an element has to enter. Two floats need exactly 8, and the same bytes load as 1
	// and 2.
	TArray<FVector> V;
	EXPECT_TRUE(LoadArray(Bytes, V));
	EXPECT_EQ(V.Num(), 0);
	TArray<FLOAT> F;
	EXPECT_FALSE(LoadArray(Bytes, F));
	ASSERT_EQ(F.Num(), 2);
	EXPECT_EQ(F(0), 1.f);
	EXPECT_EQ(F(1), 2.f);
}

TEST(ArraySerializeTest, DataEndingInsideAnElementLeavesTheArrayEmpty)
{
	TArray<FString> Source;
	new (Source) FString(TEXT("alpha"));
	new (Source) FString(TEXT("beta"));
	FBytes Bytes = SaveArray(Source);
	// The cut removes the last letter and the terminator of "beta", so its count of 5 meets only
	// three bytes. "alpha" is complete by then, yet it must be dropped as well: a failed load
	// leaves no partial result.
	Bytes.resize(Bytes.size() - 2);
	TArray<FString> A;
	EXPECT_TRUE(LoadArray(Bytes, A));
	EXPECT_EQ(A.Num(), 0);
	EXPECT_EQ(A.Max(), 0);
}

TEST(ArraySerializeTest, SizelessArchiveGrowsOnlyWithTheData)
{
	// A count of 100 million, then 12 bytes: a stream cannot say the data
	// is short, so the array grows as elements arrive and stops at the end.
	FBytes Bytes;
	{
		TArray<BYTE> Out;
		FBufferWriter W(Out);
		INT Count = 100000000;
		// Written with the compact form, because that is how a loading archive reads an array
		// count.
		W << AR_INDEX(Count);
		Bytes = ToBytes(Out);
	}
	for (INT i = 0; i < 12; i++)
		Bytes.push_back(BYTE(i));

	struct FCase
	{
		const char* What;
		// The lambdas capture nothing and so convert to plain function pointers, which lets one
		// table hold runs for different element types. A result of 1 means that the error was set
		// and neither elements nor buffer remained.
		UBOOL (*Run)(const FBytes&);
	} Cases[] = {
	    {"bytes",
	     [](const FBytes& In) -> UBOOL
	     {
		     FSizelessReader Ar(In);
		     TArray<BYTE> A;
		     Ar << A;
		     return Ar.IsError() && A.Num() == 0 && A.Max() == 0;
	     }},
	    {"ints",
	     [](const FBytes& In) -> UBOOL
	     {
		     FSizelessReader Ar(In);
		     TArray<INT> A;
		     Ar << A;
		     return Ar.IsError() && A.Num() == 0 && A.Max() == 0;
	     }},
	    {"vectors",
	     [](const FBytes& In) -> UBOOL
	     {
		     // The twelve bytes hold exactly one whole vector, so this run fails at the second
		     // element and must give back the first.
		     FSizelessReader Ar(In);
		     TArray<FVector> A;
		     Ar << A;
		     return Ar.IsError() && A.Num() == 0 && A.Max() == 0;
	     }},
	    {"strings",
	     [](const FBytes& In) -> UBOOL
	     {
		     // Read as strings, the bytes give a few short ones first; then the count 7 asks for
		     // seven bytes while four are left. Elements that own memory therefore have to be
		     // released on the way out.
		     FSizelessReader Ar(In);
		     TArray<FString> A;
		     Ar << A;
		     return Ar.IsError() && A.Num() == 0 && A.Max() == 0;
	     }},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FPeakScope Scope;
		EXPECT_TRUE(Case.Run(Bytes));
		// The limit is 2 MiB. Reserving for the promised count would take 400 MB for the integers
		// and 1.2 GB for the vectors.
		EXPECT_LE(Scope.Peak.Peak, SIZE_T(2 << 20));
	}
}

TEST(ArraySerializeTest, SizelessArchiveLoadsLargeArraysWhole)
{
	TArray<INT> A;
	const INT Count = 600000; // 2.4 MB: beyond the up-front reservation
	A.Add(Count);
	for (INT i = 0; i < Count; i++)
		A(i) = i * 3;
	const FBytes IntBytes = SaveArray(A);

	FSizelessReader R1(IntBytes);
	TArray<INT> B;
	R1 << B;
	EXPECT_FALSE(R1.IsError());
	ASSERT_EQ(B.Num(), Count);
	// Growing in steps leaves slack, so the exact capacity shows that the array is trimmed once
	// the last element has arrived.
	EXPECT_EQ(B.Max(), Count);
	EXPECT_EQ(memcmp(A.GetData(), B.GetData(), sizeof(INT) * Count), 0);

	TArray<BYTE> Many;
	// Three MiB of bytes exceed the 2 MiB that the truncated case above may use, so this block has
	// to arrive over several growth steps as well.
	for (INT i = 0; i < 3 << 20; i++)
		Many.AddItem(BYTE(i * 5));
	FSizelessReader R2(SaveArray(Many));
	TArray<BYTE> C;
	R2 << C;
	EXPECT_FALSE(R2.IsError());
	ASSERT_EQ(C.Num(), Many.Num());
	EXPECT_EQ(C.Max(), Many.Num());
	EXPECT_EQ(memcmp(Many.GetData(), C.GetData(), size_t(C.Num())), 0);
}
