// Helpers shared by the stored-record tests: archives that store names and
// object references the way a package does (compact indices), a byte-table
// builder, and generic round-trip and truncation checks.
#pragma once

#include "Engine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ZrRecordTest
{
typedef std::vector<BYTE> FBytes;

// Stand-in objects: object K (K >= 1) is the address K * 16, never
// dereferenced; it is stored as the compact index K, none as 0.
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

class FTestWriter : public FBufferWriter
{
public:
	FTestWriter(TArray<BYTE>& Out, INT Version, UBOOL InPersistent) : FBufferWriter(Out)
	{
		PackageVersion = Version;
		Persistent = InPersistent;
	}
	FArchive& operator<<(FName& N) override
	{
		INT Index = N.GetIndex();
		return *this << AR_INDEX(Index);
	}
	FArchive& operator<<(UObject*& O) override
	{
		INT Index = ObjIndex(O);
		return *this << AR_INDEX(Index);
	}
};

// Loads like a package: persistent, names and objects as compact indices,
// lazy arrays attached at their data (so they load at once while GLazyLoad
// is 0).
class FTestReader : public FBufferReader
{
public:
	FTestReader(const FBytes& In, INT Version) : FBufferReader(In.data(), static_cast<INT>(In.size()))
	{
		PackageVersion = Version;
	}
	FArchive& operator<<(FName& N) override
	{
		INT Index = 0;
		*this << AR_INDEX(Index);
		N = Index >= 0 && Index < 256 ? Name(Index) : FName();
		return *this;
	}
	FArchive& operator<<(UObject*& O) override
	{
		INT Index = 0;
		*this << AR_INDEX(Index);
		O = Index > 0 ? Obj(Index) : nullptr;
		return *this;
	}
	void AttachLazyLoader(FLazyLoader* L) override
	{
		L->SavedAr = this;
		L->SavedPos = Tell();
	}
	void DetachLazyLoader(FLazyLoader* L) override { L->SavedAr = nullptr; }
};

// Little-endian byte tables, written independently of the archives.
class FByteTable
{
public:
	FBytes Bytes;
	FByteTable& U8(BYTE V)
	{
		Bytes.push_back(V);
		return *this;
	}
	FByteTable& U16(_WORD V) { return Raw(&V, sizeof(V)); }
	FByteTable& I32(INT V) { return Raw(&V, sizeof(V)); }
	FByteTable& U32(DWORD V) { return Raw(&V, sizeof(V)); }
	FByteTable& F32(FLOAT V) { return Raw(&V, sizeof(V)); }
	FByteTable& F32s(std::initializer_list<FLOAT> Vs)
	{
		for (FLOAT V : Vs)
			F32(V);
		return *this;
	}
	FByteTable& List(std::initializer_list<BYTE> Vs)
	{
		Bytes.insert(Bytes.end(), Vs.begin(), Vs.end());
		return *this;
	}
	// Compact index of a value below 64 (one byte).
	FByteTable& Small(INT V)
	{
		EXPECT_TRUE(V >= 0 && V < 64);
		return U8(static_cast<BYTE>(V));
	}

private:
	FByteTable& Raw(const void* P, size_t N)
	{
		const BYTE* B = static_cast<const BYTE*>(P);
		Bytes.insert(Bytes.end(), B, B + N);
		return *this;
	}
};

template <typename T> FBytes Save(T& Value, INT Version = FArchive::DEFAULT_PACKAGE_VERSION, UBOOL Persistent = 1)
{
	TArray<BYTE> Out;
	FTestWriter Ar(Out, Version, Persistent);
	Ar << Value;
	EXPECT_FALSE(Ar.IsError());
	return FBytes(Out.GetData(), Out.GetData() + Out.Num());
}

// Loads Value from Bytes; true when every byte was used without error.
template <typename T> bool LoadAll(const FBytes& Bytes, T& Value, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	FTestReader Ar(Bytes, Version);
	Ar << Value;
	return !Ar.IsError() && Ar.Tell() == static_cast<INT>(Bytes.size());
}

// Saves Sample, loads it back into a fresh record and saves that again:
// the bytes must be the same and every one of them used.
template <typename T> void ExpectRoundTrip(T& Sample, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	const FBytes First = Save(Sample, Version);
	T Loaded;
	ASSERT_TRUE(LoadAll(First, Loaded, Version));
	EXPECT_EQ(Save(Loaded, Version), First);
}

// Every proper prefix of Sample's stored form, loaded as a one-element
// array, sets the error flag and leaves the array empty.
template <typename T> void ExpectTruncationFails(T& Sample, INT Version = FArchive::DEFAULT_PACKAGE_VERSION)
{
	TArray<T> One;
	new (One) T(Sample);
	const FBytes Full = Save(One, Version);
	for (size_t Cut = 0; Cut < Full.size(); Cut++)
	{
		const FBytes Part(Full.begin(), Full.begin() + Cut);
		FTestReader Ar(Part, Version);
		TArray<T> Loaded;
		Ar << Loaded;
		EXPECT_TRUE(Ar.IsError()) << "cut at " << Cut << " of " << Full.size();
		EXPECT_EQ(Loaded.Num(), 0) << "cut at " << Cut;
	}
}
} // namespace ZrRecordTest
