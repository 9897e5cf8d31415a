// Archives for the stored-record tests: object references go through a
// small table as compact indices (index + 1, 0 for none), as a package's
// import and export maps make them; the reader keeps the lazy arrays it
// loads, as the package loader does.
#pragma once

#include "Engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ZrRecordTest
{
typedef std::vector<BYTE> FBytes;

// Stand-ins for objects: distinct addresses that are never dereferenced.
inline UObject* FakeObject(INT N)
{
	return reinterpret_cast<UObject*>(static_cast<uintptr_t>(0x1000 * N));
}
inline const std::vector<UObject*>& ObjectTable()
{
	static const std::vector<UObject*> Table = {FakeObject(1), FakeObject(2), FakeObject(3)};
	return Table;
}

inline FBytes ToBytes(const TArray<BYTE>& A)
{
	return FBytes(A.GetData(), A.GetData() + A.Num());
}

// Little-endian pieces of expected byte strings.
inline void Put32(FBytes& Out, DWORD V)
{
	for (INT i = 0; i < 4; i++)
		Out.push_back(static_cast<BYTE>(V >> (8 * i)));
}
inline void PutF(FBytes& Out, FLOAT F)
{
	DWORD V;
	std::memcpy(&V, &F, 4);
	Put32(Out, V);
}
inline void Put64(FBytes& Out, QWORD V)
{
	for (INT i = 0; i < 8; i++)
		Out.push_back(static_cast<BYTE>(V >> (8 * i)));
}
inline void PutBytes(FBytes& Out, std::initializer_list<BYTE> In)
{
	Out.insert(Out.end(), In.begin(), In.end());
}

class FRecordWriter : public FBufferArchive
{
public:
	explicit FRecordWriter(INT Version = DEFAULT_PACKAGE_VERSION)
	{
		PackageVersion = Version;
		Persistent = 1;
	}
	FArchive& operator<<(UObject*& Obj) override
	{
		const auto& Table = ObjectTable();
		const auto It = std::find(Table.begin(), Table.end(), Obj);
		INT Index = Obj && It != Table.end() ? static_cast<INT>(It - Table.begin()) + 1 : 0;
		EXPECT_TRUE(!Obj || Index) << "object outside the test table";
		FArchive& Ar = *this;
		return Ar << AR_INDEX(Index);
	}
	using FArchive::operator<<;
	FBytes Bytes() const { return ToBytes(GetBytes()); }
};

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
	FArchive& operator<<(UObject*& Obj) override
	{
		INT Index = 0;
		FArchive& Ar = *this;
		Ar << AR_INDEX(Index);
		const auto& Table = ObjectTable();
		if (Index < 0 || Index > static_cast<INT>(Table.size()))
		{
			SetError();
			Obj = nullptr;
		}
		else
			Obj = Index ? Table[Index - 1] : nullptr;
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

template <typename T> FBytes Save(T& Value, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	FRecordWriter W(Version);
	W << Value;
	EXPECT_FALSE(W.IsError());
	return W.Bytes();
}

// Loads Value from Bytes; returns whether the archive is free of errors and
// read everything.
template <typename T> bool Load(const FBytes& Bytes, T& Value, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	FRecordReader R(Bytes, Version);
	R << Value;
	return !R.IsError() && R.Tell() == static_cast<INT>(Bytes.size());
}

// Every proper prefix of a saved array (element data cut off) must set the
// error flag and leave the array empty.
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
			EXPECT_TRUE(R.IsError()) << "cut at " << Cut << (KnowsSize ? "" : " (stream)");
			EXPECT_EQ(A.Num(), 0) << "cut at " << Cut;
		}
	}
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
