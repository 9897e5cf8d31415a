// Lazy-loading arrays: arrays whose data a package file may leave on disk
// until it is first used.
//
// From package version 62 the archive form is the file position just behind
// the array (a signed 32-bit value), then the array in its plain form, so a
// reader can step over the data with one Seek. Older files store the plain
// array alone; a reader then computes the end from the count and the fixed
// stored size of one element (TLazyStoredSize).
//
// A loading archive that keeps lazy arrays (the package loader) records each
// one through AttachLazyLoader and sets SavedAr and SavedPos; Load reads the
// data from there, at once when GLazyLoad is 0 or on first use otherwise.
// The base archive records nothing, so an array loaded through it stays
// unattached and empty: its data is stepped over.
#pragma once

#include "CoreTypes.h"
#include "ZrArchive.h"
#include "ZrArraySerialize.h"
#include "ZrTemplate.h"

// When set, loading leaves lazy arrays unread until their owners call Load.
extern UBOOL GLazyLoad;

// The package version from which lazy arrays store their end position.
enum
{
	VER_LAZY_ARRAY_END_OFFSET = 62
};

/*-----------------------------------------------------------------------------
    FLazyLoader: what a loading archive keeps of each lazy array.
-----------------------------------------------------------------------------*/

class FLazyLoader
{
public:
	// The archive the data is loaded from; null while unattached.
	FArchive* SavedAr = nullptr;
	// Where the data starts in SavedAr: above 0 attached and not loaded,
	// below 0 loaded (the magnitude is the position), 0 unattached (so data
	// at position 0 of an archive can never be attached; package data never
	// starts there).
	INT SavedPos = 0;

	virtual void Load() = 0;
	virtual void Unload() = 0;

protected:
	FLazyLoader() = default;
	FLazyLoader(const FLazyLoader&) = default;
	FLazyLoader& operator=(const FLazyLoader&) = default;
	// Never destroyed through this base.
	~FLazyLoader() = default;
};

/*-----------------------------------------------------------------------------
    Stored element sizes of the old form.

    Below version 62 a reader steps over a lazy array by count times the
    size one element takes in the file. These are stored sizes, fixed by the
    file format (a wedge takes 10 bytes in a file, whatever its size in
    memory). Every element type of a lazy array with an archive form has one.
-----------------------------------------------------------------------------*/

enum ELazyStoredSize
{
	LAZY_STORED_SIZE_BYTE = 1,
	LAZY_STORED_SIZE_WORD = 2,
	LAZY_STORED_SIZE_FVector = 12,
	LAZY_STORED_SIZE_FMeshWedge = 10,
	LAZY_STORED_SIZE_VTriangle = 12,
	LAZY_STORED_SIZE_FVertInfluence = 8,
	LAZY_STORED_SIZE_FMeshFace = 8,
	LAZY_STORED_SIZE_FStaticMeshTriangle = 260,
};

// Defined only for element types that have an old stored form.
template <typename T> struct TLazyStoredSize;

#define ZR_DECLARE_LAZY_STORED_SIZE(Type, Bytes)                                                                       \
	template <> struct TLazyStoredSize<Type>                                                                           \
	{                                                                                                                  \
		static constexpr INT Value = (Bytes);                                                                          \
	};

struct FMeshWedge;
struct VTriangle;
struct FVertInfluence;
struct FMeshFace;
struct FStaticMeshTriangle;

ZR_DECLARE_LAZY_STORED_SIZE(BYTE, LAZY_STORED_SIZE_BYTE)
ZR_DECLARE_LAZY_STORED_SIZE(_WORD, LAZY_STORED_SIZE_WORD)
ZR_DECLARE_LAZY_STORED_SIZE(FVector, LAZY_STORED_SIZE_FVector)
ZR_DECLARE_LAZY_STORED_SIZE(FMeshWedge, LAZY_STORED_SIZE_FMeshWedge)
ZR_DECLARE_LAZY_STORED_SIZE(VTriangle, LAZY_STORED_SIZE_VTriangle)
ZR_DECLARE_LAZY_STORED_SIZE(FVertInfluence, LAZY_STORED_SIZE_FVertInfluence)
ZR_DECLARE_LAZY_STORED_SIZE(FMeshFace, LAZY_STORED_SIZE_FMeshFace)
ZR_DECLARE_LAZY_STORED_SIZE(FStaticMeshTriangle, LAZY_STORED_SIZE_FStaticMeshTriangle)

/*-----------------------------------------------------------------------------
    TLazyArray.
-----------------------------------------------------------------------------*/

template <typename T> class TLazyArray : public FLazyLoader, public TArray<T>
{
public:
	TLazyArray() = default;
	// A copy holds the same elements but is not attached to any archive.
	TLazyArray(const TLazyArray& Other) : FLazyLoader(), TArray<T>(static_cast<const TArray<T>&>(Other)) {}
	// Copies the elements; this array stays attached as it was.
	TLazyArray& operator=(const TLazyArray& Other)
	{
		TArray<T>::operator=(Other);
		return *this;
	}
	TLazyArray& operator=(const TArray<T>& Other)
	{
		TArray<T>::operator=(Other);
		return *this;
	}
	~TLazyArray() noexcept(false)
	{
		if (SavedAr)
			SavedAr->DetachLazyLoader(this);
	}

	// Reads the data if it is attached and not yet loaded.
	void Load() override
	{
		guard(TLazyArray::Load);
		if (SavedPos <= 0 || !SavedAr)
			return;
		const INT Pos = SavedAr->Tell();
		SavedAr->Seek(SavedPos);
		*SavedAr << static_cast<TArray<T>&>(*this);
		SavedPos = -SavedPos;
		SavedAr->Seek(Pos);
		unguard;
	}
	// Gives the memory of data loaded from an archive back; a later Load
	// reads it again. Data that did not come from an archive stays.
	void Unload() override
	{
		guard(TLazyArray::Unload);
		if (SavedPos < 0)
		{
			TArray<T>::Empty();
			SavedPos = -SavedPos;
		}
		unguard;
	}

	friend FArchive& operator<<(FArchive& Ar, TLazyArray& This)
	{
		guard(TLazyArray <<);
		if (Ar.IsLoading())
			This.LoadLazy(Ar);
		else if (Ar.IsSaving() && Ar.Ver() >= VER_LAZY_ARRAY_END_OFFSET)
		{
			INT Start = Ar.Tell();
			Ar << Start;
			Ar << static_cast<TArray<T>&>(This);
			INT End = Ar.Tell();
			if (Start != INDEX_NONE)
			{
				Ar.Seek(Start);
				Ar << End;
				Ar.Seek(End);
			}
		}
		else
			Ar << static_cast<TArray<T>&>(This);
		return Ar;
		unguard;
	}

private:
	void LoadLazy(FArchive& Ar)
	{
		guard(TLazyArray::LoadLazy);
		SQWORD SeekTarget = 0;
		if (Ar.Ver() < VER_LAZY_ARRAY_END_OFFSET)
		{
			Ar.AttachLazyLoader(this);
			INT Count = 0;
			Ar << AR_INDEX(Count);
			const INT Pos = Ar.Tell();
			SeekTarget = static_cast<SQWORD>(Pos) + static_cast<SQWORD>(Count) * TLazyStoredSize<T>::Value;
			if (Ar.IsError() || Count < 0 || Pos == INDEX_NONE || !EndIsPlausible(Ar, SeekTarget))
			{
				Refuse(Ar);
				return;
			}
		}
		else
		{
			INT End = 0;
			Ar << End;
			SeekTarget = End;
			if (Ar.IsError() || !EndIsPlausible(Ar, SeekTarget))
			{
				Ar.SetError();
				return;
			}
			Ar.AttachLazyLoader(this);
		}
		if (!GLazyLoad)
			Load();
		Ar.Seek(static_cast<INT>(SeekTarget));
		unguard;
	}
	// The end of the data lies behind the current position and, when the
	// archive knows its size, within it.
	static UBOOL EndIsPlausible(FArchive& Ar, SQWORD End)
	{
		const INT Pos = Ar.Tell();
		const INT Size = Ar.TotalSize();
		if (End > MAXINT || (Pos != INDEX_NONE && End < Pos))
			return 0;
		return Size == INDEX_NONE || End <= Size;
	}
	// A damaged old form: the error flag is set and the array is left
	// unattached, so nothing ever reads from the bad position.
	void Refuse(FArchive& Ar)
	{
		Ar.SetError();
		if (SavedAr)
		{
			FArchive* Saved = SavedAr;
			Saved->DetachLazyLoader(this);
			SavedAr = nullptr;
			SavedPos = 0;
		}
	}
};
