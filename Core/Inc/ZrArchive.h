// Archives: the one abstraction every byte of persistent or transmitted data
// passes through, the primitive serialisers, in-memory archives and the
// compact index.
//
// Byte order: persistent data (files, network) is little-endian, which is
// this host's order, so every primitive moves in one Serialize call whether
// the archive is persistent or not. 2-byte characters are stored
// little-endian on every archive too ('A' is 41 00).
//
// Errors: a concrete archive that cannot move the bytes asked for sets
// Error (and CriticalError when the rest of the stream is lost); readers of
// untrusted data zero-fill what they could not read, so a caller that checks
// IsError() after a batch of reads never sees stale memory.
#pragma once

#include "CoreTypes.h"
#include "ZrTemplate.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "persistent data is host order on this host");

class FName;
class UObject;
class FLazyLoader;

/*-----------------------------------------------------------------------------
    FArchive.
-----------------------------------------------------------------------------*/

class FArchive
{
public:
	enum
	{
		DEFAULT_PACKAGE_VERSION = 127,
		DEFAULT_NET_VERSION = 3140,
		DEFAULT_LICENSEE_VERSION = 29,
	};
	// The network bit writer marks network data with this bit of NetVersion.
	static constexpr DWORD NET_VERSION_NETWORK_BIT = 0x80000000u;

	FArchive() = default;
	FArchive(const FArchive&) = default;
	FArchive& operator=(const FArchive&) = default;
	// May throw: a derived archive's members (arrays) may raise fatal errors
	// from their destructors.
	virtual ~FArchive() noexcept(false) {}

	// The single byte transfer: reads into or writes from V, Length bytes.
	virtual void Serialize(void* /*V*/, INT /*Length*/) {}
	// (Count + 7) / 8 bytes; when loading, bits beyond Count in the last
	// byte are cleared.
	virtual void SerializeBits(void* V, INT LengthBits);
	// The whole 32-bit value, whatever the maximum (bit streams use only the
	// bits the maximum needs).
	virtual void SerializeInt(DWORD& Value, DWORD Max);
	virtual void Preload(UObject* /*Object*/) {}
	virtual void CountBytes(SIZE_T /*InNum*/, SIZE_T /*InMax*/) {}
	virtual FArchive& operator<<(FName& /*Name*/) { return *this; }
	virtual FArchive& operator<<(UObject*& /*Res*/) { return *this; }
	virtual INT MapName(FName* /*Name*/) { return 0; }
	virtual INT MapObject(UObject* /*Object*/) { return 0; }
	virtual INT Tell() { return INDEX_NONE; }
	virtual INT TotalSize() { return INDEX_NONE; }
	virtual UBOOL AtEnd()
	{
		const INT Pos = Tell();
		return Pos != INDEX_NONE && Pos >= TotalSize();
	}
	virtual UBOOL AtStopper()
	{
		const INT Pos = Tell();
		return Pos != INDEX_NONE && Stopper != INDEX_NONE && Pos >= Stopper;
	}
	virtual void SetStopper(INT InStopper) { Stopper = InStopper; }
	virtual void Seek(INT /*InPos*/) {}
	virtual void AttachLazyLoader(FLazyLoader* /*LazyLoader*/) {}
	virtual void DetachLazyLoader(FLazyLoader* /*LazyLoader*/) {}
	virtual void Precache(INT /*HintCount*/) {}
	virtual void Flush() {}
	virtual UBOOL Close() { return !Error; }
	virtual UBOOL GetError() { return Error; }

	// Bytes left to read when the archive knows its position and size, else
	// -1 (unknown). Loaders bound counts from data by it.
	SQWORD BytesLeft()
	{
		const INT Pos = Tell();
		const INT Size = TotalSize();
		if (Pos == INDEX_NONE || Size == INDEX_NONE)
			return -1;
		return Size > Pos ? static_cast<SQWORD>(Size) - Pos : 0;
	}

	// Accessors.
	INT Ver() const { return PackageVersion; }
	INT NetVer() const { return NetVersion & 0x7FFFFFFF; }
	INT NetVerRaw() const { return NetVersion; }
	INT LicenseeVer() const { return LicenseeVersion; }
	UBOOL IsLoading() const { return Loading; }
	UBOOL IsSaving() const { return Saving; }
	UBOOL IsTrans() const { return Transacting; }
	UBOOL IsPersistent() const { return Persistent; }
	UBOOL IsNet() const { return (static_cast<DWORD>(NetVersion) & NET_VERSION_NETWORK_BIT) != 0; }
	UBOOL IsError() const { return Error; }
	UBOOL IsCriticalError() const { return CriticalError; }
	UBOOL ForEdit() const { return ForEditor; }
	// The two spare flags are the "for client" and "for server" flags the
	// object system reads; both are set in every archive.
	UBOOL ForClient() const { return SpareFlagA; }
	UBOOL ForServer() const { return SpareFlagB; }
	UBOOL GetStructCodeSerialized() const { return StructCodeSerialized; }
	UBOOL UsePackedNetStructs() const { return PackedNetStructs; }
	INT GetMaxSerializeSize() const { return MaxSerializeSize; }
	INT GetStopper() const { return Stopper; }

	// Setters for the owners of an archive (loaders, the network layer).
	void SetVer(INT InVer) { PackageVersion = InVer; }
	void SetNetVer(INT InVer) { NetVersion = InVer; }
	void SetLicenseeVer(INT InVer) { LicenseeVersion = InVer; }
	void SetForEdit(UBOOL In) { ForEditor = In; }
	void SetStructCodeSerialized(UBOOL In) { StructCodeSerialized = In; }
	void SetPackedNetStructs(UBOOL In) { PackedNetStructs = In; }
	void SetMaxSerializeSize(INT In) { MaxSerializeSize = In; }
	// Marks a failure; a critical one makes the rest of the data unusable.
	void SetError(UBOOL Critical = 0)
	{
		Error = 1;
		if (Critical)
			CriticalError = 1;
	}

protected:
	INT PackageVersion = DEFAULT_PACKAGE_VERSION;
	INT NetVersion = DEFAULT_NET_VERSION;
	INT LicenseeVersion = DEFAULT_LICENSEE_VERSION;
	UBOOL Loading = 0;
	UBOOL Saving = 0;
	UBOOL Transacting = 0;
	UBOOL Persistent = 0;
	UBOOL ForEditor = 1;
	UBOOL SpareFlagA = 1;
	UBOOL SpareFlagB = 1;
	UBOOL Error = 0;
	UBOOL CriticalError = 0;
	UBOOL StructCodeSerialized = 0;
	UBOOL PackedNetStructs = 1;
	INT MaxSerializeSize = 0;
	INT Stopper = INDEX_NONE;
};

/*-----------------------------------------------------------------------------
    Primitive serialisers: one Serialize call per value, little-endian.
-----------------------------------------------------------------------------*/

inline FArchive& operator<<(FArchive& Ar, ANSICHAR& V)
{
	Ar.Serialize(&V, 1);
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, BYTE& V)
{
	Ar.Serialize(&V, 1);
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, SBYTE& V)
{
	Ar.Serialize(&V, 1);
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, _WORD& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, SWORD& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}
// The 2-byte character: little-endian like every 16-bit value.
inline FArchive& operator<<(FArchive& Ar, TCHAR& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, DWORD& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, INT& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, FLOAT& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, QWORD& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, SQWORD& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}
inline FArchive& operator<<(FArchive& Ar, DOUBLE& V)
{
	Ar.Serialize(&V, sizeof(V));
	return Ar;
}

/*-----------------------------------------------------------------------------
    FCompactIndex: a 32-bit signed value in 1 to 5 bytes.

    First byte: sign (0x80), continuation (0x40), 6 value bits; then up to
    three bytes of continuation (0x80) and 7 value bits; a fifth byte holds
    8 value bits. Magnitudes below 64 take 1 byte, below 8192 2, below
    1048576 3, below 134217728 4, all others 5. An archive that neither
    loads nor saves passes the value as 4 plain bytes.

    Loading a damaged index (a value beyond 32 bits, or bytes missing at
    the end of the data) sets the archive's error flag and yields 0.
-----------------------------------------------------------------------------*/

struct FCompactIndex
{
	INT Value = 0;
	FCompactIndex() = default;
	explicit FCompactIndex(INT In) : Value(In) {}
	friend FArchive& operator<<(FArchive& Ar, FCompactIndex& I);
};

// Bytes the compact form of Value takes.
INT appCompactIndexSize(INT Value);

// Writes or reads an INT in compact form.
#define AR_INDEX(intref) (*reinterpret_cast<FCompactIndex*>(&(intref)))

/*-----------------------------------------------------------------------------
    FBufferWriter: appends to a byte array the caller owns.
-----------------------------------------------------------------------------*/

class FBufferWriter : public FArchive
{
public:
	explicit FBufferWriter(TArray<BYTE>& InBytes) : Bytes(&InBytes), Pos(0) { Saving = 1; }
	// Writes at Pos, extending the array (by the array's growth rule) when
	// the write ends past its count; a gap left by a Seek past the end is
	// zero-filled.
	void Serialize(void* InData, INT Length) override;
	INT Tell() override { return Pos; }
	// No check here; a write at a negative position sets Error instead.
	void Seek(INT InPos) override { Pos = InPos; }
	INT TotalSize() override { return Bytes->Num(); }

protected:
	TArray<BYTE>* Bytes;
	INT Pos;
};

// A buffer writer with a byte array of its own.
class FBufferArchive : public TArray<BYTE>, public FBufferWriter
{
public:
	FBufferArchive() : TArray<BYTE>(), FBufferWriter(static_cast<TArray<BYTE>&>(*this)) {}
	FBufferArchive(const FBufferArchive&) = delete;
	FBufferArchive& operator=(const FBufferArchive&) = delete;
	TArray<BYTE>& GetBytes() { return *this; }
	const TArray<BYTE>& GetBytes() const { return *this; }
	using TArray<BYTE>::Num;
	using TArray<BYTE>::GetData;
};

/*-----------------------------------------------------------------------------
    FBufferReader: reads from a copy of a byte block, within its bounds.

    Loading and persistent. A read past the end sets Error, zero-fills what
    was asked for and leaves the position at the end; nothing is ever read
    out of bounds. Seeking outside 0..size sets Error and clamps.
-----------------------------------------------------------------------------*/

class FBufferReader : public FArchive
{
public:
	explicit FBufferReader(const TArray<BYTE>& InBytes);
	FBufferReader(const void* InData, INT Length);
	void Serialize(void* OutData, INT Length) override;
	INT Tell() override { return Pos; }
	INT TotalSize() override { return Bytes.Num(); }
	void Seek(INT InPos) override;

protected:
	TArray<BYTE> Bytes;
	INT Pos = 0;
};

/*-----------------------------------------------------------------------------
    FArchiveCountMem: adds up the memory figures that serialisers report
    through CountBytes (bytes in use, bytes reserved). Neither loads nor
    saves. Built for an object, it runs the object's Serialize at once;
    object references are not followed, so only what the object itself
    reports is counted.
-----------------------------------------------------------------------------*/

class FArchiveCountMem : public FArchive
{
public:
	FArchiveCountMem() = default;
	explicit FArchiveCountMem(UObject* Src);
	void CountBytes(SIZE_T InNum, SIZE_T InMax) override
	{
		NumBytes += static_cast<DWORD>(InNum);
		MaxBytes += static_cast<DWORD>(InMax);
	}
	SIZE_T GetNum() const { return NumBytes; }
	SIZE_T GetMax() const { return MaxBytes; }

	DWORD NumBytes = 0;
	DWORD MaxBytes = 0;
};

/*-----------------------------------------------------------------------------
    FArchiveCountBytes: counts the bytes that pass through Serialize without
    storing them. Saving (so serialisers produce what they would write).
-----------------------------------------------------------------------------*/

class FArchiveCountBytes : public FArchive
{
public:
	FArchiveCountBytes() { Saving = 1; }
	void Serialize(void* /*V*/, INT Length) override
	{
		if (Length > 0)
			Count += Length;
	}
	INT Tell() override { return Count < MAXINT ? static_cast<INT>(Count) : MAXINT; }
	SQWORD GetCount() const { return Count; }

protected:
	SQWORD Count = 0;
};

/*-----------------------------------------------------------------------------
    FArchiveDummySave: a saving archive that discards everything written to
    it (the archive defaults: package 127, network 3140, licensee 29).
    GArchiveDummySave is the one shared instance, made at load time, for
    serialisers run only for their side effects.
-----------------------------------------------------------------------------*/

class FArchiveDummySave : public FArchive
{
public:
	FArchiveDummySave() { Saving = 1; }
	void Serialize(void* /*V*/, INT /*Length*/) override {}
};

extern FArchiveDummySave GArchiveDummySave;
