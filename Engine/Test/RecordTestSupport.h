// Helpers shared by the stored-record tests: archives that store names and
// object references the way a package does (compact indices), byte-table
// builders for expected stored forms, and generic round-trip, truncation
// and huge-count checks.
#pragma once

#include "Engine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace ZrRecordTest
{
using ZrTest::FBytes;
using ZrTest::ToBytes;

// Stand-in objects: object K (1 <= K <= RECORD_TEST_OBJECTS) is the address
// K * 16, never dereferenced; it is stored as the compact index K, none as
// 0, as a package's import and export maps make them.
enum
{
	RECORD_TEST_OBJECTS = 15
};
inline UObject* Obj(INT K)
{
	return reinterpret_cast<UObject*>(static_cast<uintptr_t>(K) * 16);
}
inline INT ObjIndex(UObject* O)
{
	return static_cast<INT>(reinterpret_cast<uintptr_t>(O) / 16);
}
// A name by its index (indices of the hard-coded table only).
inline FName Name(INT Index)
{
	return FName(static_cast<EName>(Index));
}

// Little-endian pieces of expected byte strings, written independently of
// the archives.
inline void PutBytes(FBytes& Out, std::initializer_list<BYTE> In)
{
	Out.insert(Out.end(), In.begin(), In.end());
}
inline void PutRaw(FBytes& Out, const void* P, size_t N)
{
	const BYTE* B = static_cast<const BYTE*>(P);
	Out.insert(Out.end(), B, B + N);
}
inline void Put16(FBytes& Out, _WORD V)
{
	Out.push_back(static_cast<BYTE>(V));
	Out.push_back(static_cast<BYTE>(V >> 8));
}
inline void Put32(FBytes& Out, DWORD V)
{
	for (INT i = 0; i < 4; i++)
		Out.push_back(static_cast<BYTE>(V >> (8 * i)));
}
inline void Put64(FBytes& Out, QWORD V)
{
	for (INT i = 0; i < 8; i++)
		Out.push_back(static_cast<BYTE>(V >> (8 * i)));
}
inline void PutF(FBytes& Out, FLOAT F)
{
	DWORD V;
	std::memcpy(&V, &F, 4);
	Put32(Out, V);
}

// The same pieces as a chain.
class FByteTable
{
public:
	FBytes Bytes;
	FByteTable& U8(BYTE V)
	{
		Bytes.push_back(V);
		return *this;
	}
	FByteTable& U16(_WORD V)
	{
		Put16(Bytes, V);
		return *this;
	}
	FByteTable& I32(INT V) { return U32(static_cast<DWORD>(V)); }
	FByteTable& U32(DWORD V)
	{
		Put32(Bytes, V);
		return *this;
	}
	FByteTable& F32(FLOAT V)
	{
		PutF(Bytes, V);
		return *this;
	}
	FByteTable& F32s(std::initializer_list<FLOAT> Vs)
	{
		for (FLOAT V : Vs)
			F32(V);
		return *this;
	}
	FByteTable& List(std::initializer_list<BYTE> Vs)
	{
		PutBytes(Bytes, Vs);
		return *this;
	}
	// Compact index of a value below 64 (one byte).
	FByteTable& Small(INT V)
	{
		EXPECT_TRUE(V >= 0 && V < 64);
		return U8(static_cast<BYTE>(V));
	}
};

// Saves like a package (or, not persistent, like a counting archive):
// names and objects as compact indices.
class FRecordWriter : public FBufferArchive
{
public:
	explicit FRecordWriter(INT Version = DEFAULT_PACKAGE_VERSION, UBOOL InPersistent = 1)
	{
		PackageVersion = Version;
		Persistent = InPersistent;
	}
	FArchive& operator<<(FName& N) override
	{
		INT Index = N.GetIndex();
		FArchive& Ar = *this;
		return Ar << AR_INDEX(Index);
	}
	FArchive& operator<<(UObject*& O) override
	{
		INT Index = ObjIndex(O);
		EXPECT_TRUE(Index >= 0 && Index <= RECORD_TEST_OBJECTS) << "object outside the test table";
		FArchive& Ar = *this;
		return Ar << AR_INDEX(Index);
	}
	using FArchive::operator<<;
	FBytes Bytes() { return ToBytes(GetBytes()); }
};

// Loads like a package: persistent, names and objects as compact indices
// (an object index outside the table sets the error flag), lazy arrays
// attached at their data and kept until the reader goes, as the package
// loader does.
class FRecordReader : public FBufferReader
{
public:
	std::vector<FLazyLoader*> Loaders;

	FRecordReader(const FBytes& In, INT Version = DEFAULT_PACKAGE_VERSION, UBOOL InKnowsSize = 1)
	    : FBufferReader(In.data(), static_cast<INT>(In.size())), KnowsSize(InKnowsSize)
	{
		PackageVersion = Version;
	}
	~FRecordReader() noexcept(false) override
	{
		for (FLazyLoader* L : Loaders)
		{
			L->SavedAr = nullptr;
			L->SavedPos = 0;
		}
	}
	// A stream (a network link) does not know how much data follows.
	INT TotalSize() override { return KnowsSize ? FBufferReader::TotalSize() : INDEX_NONE; }
	FArchive& operator<<(FName& N) override
	{
		INT Index = 0;
		FArchive& Ar = *this;
		Ar << AR_INDEX(Index);
		N = Index >= 0 && Index < 256 ? Name(Index) : FName();
		return *this;
	}
	FArchive& operator<<(UObject*& O) override
	{
		INT Index = 0;
		FArchive& Ar = *this;
		Ar << AR_INDEX(Index);
		if (Index < 0 || Index > RECORD_TEST_OBJECTS)
		{
			SetError();
			O = nullptr;
		}
		else
			O = Index ? Obj(Index) : nullptr;
		return *this;
	}
	using FArchive::operator<<;
	void AttachLazyLoader(FLazyLoader* L) override
	{
		L->SavedAr = this;
		L->SavedPos = Tell();
		Loaders.push_back(L);
	}
	void DetachLazyLoader(FLazyLoader* L) override
	{
		Loaders.erase(std::remove(Loaders.begin(), Loaders.end(), L), Loaders.end());
		L->SavedAr = nullptr;
		L->SavedPos = 0;
	}

private:
	UBOOL KnowsSize;
};

template <typename T> FBytes Save(T& Value, INT Version = FArchive::DEFAULT_PACKAGE_VERSION, UBOOL Persistent = 1)
{
	FRecordWriter W(Version, Persistent);
	W << Value;
	EXPECT_FALSE(W.IsError());
	return W.Bytes();
}

// Loads Value from Bytes; true when every byte was used without error.
template <typename T> bool Load(const FBytes& Bytes, T& Value, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	FRecordReader R(Bytes, Version);
	R << Value;
	return !R.IsError() && R.Tell() == static_cast<INT>(Bytes.size());
}

// Saves Sample, loads it back into a fresh record and saves that again:
// the bytes must be the same and every one of them used.
template <typename T> void ExpectRoundTrip(T& Sample, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	const FBytes First = Save(Sample, Version);
	T Loaded;
	ASSERT_TRUE(Load(First, Loaded, Version));
	EXPECT_EQ(Save(Loaded, Version), First);
}

// Every proper prefix of a saved array (element data cut off) sets the
// error flag and leaves the array empty, whether or not the archive knows
// its size.
template <typename T> void ExpectTruncationRefused(const FBytes& Whole, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	for (size_t Cut = 0; Cut < Whole.size(); Cut++)
	{
		for (UBOOL KnowsSize : {1, 0})
		{
			FBytes Part(Whole.begin(), Whole.begin() + Cut);
			FRecordReader R(Part, Version, KnowsSize);
			TArray<T> A;
			R << A;
			EXPECT_TRUE(R.IsError()) << "cut at " << Cut << " of " << Whole.size() << (KnowsSize ? "" : " (stream)");
			EXPECT_EQ(A.Num(), 0) << "cut at " << Cut;
		}
	}
}

// The same for a one-element array holding Sample.
template <typename T> void ExpectTruncationFails(T& Sample, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	TArray<T> One;
	new (One) T(Sample);
	ExpectTruncationRefused<T>(Save(One, Version), Version);
}

// A count far beyond the data: refused, nothing large reserved.
template <typename T> void ExpectHugeCountRefused(INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	for (UBOOL KnowsSize : {1, 0})
	{
		// Compact index 0x07FFFFFF, then a few bytes.
		const FBytes Bytes = {0x7F, 0xFF, 0xFF, 0x7F, 0x01, 0x02, 0x03};
		FRecordReader R(Bytes, Version, KnowsSize);
		TArray<T> A;
		R << A;
		EXPECT_TRUE(R.IsError());
		EXPECT_EQ(A.Num(), 0);
		EXPECT_LE(A.Max(), 1 << 20);
	}
	// A negative count.
	const FBytes Negative = {0x81, 0x00};
	FRecordReader R(Negative, Version);
	TArray<T> A;
	R << A;
	EXPECT_TRUE(R.IsError());
	EXPECT_EQ(A.Num(), 0);
}
} // namespace ZrRecordTest
