// The archive form of dynamic arrays, and of the math values arrays hold.
//
// An array is stored as its count (a compact index; a plain 32-bit value in
// archives that neither load nor save), then its elements, index 0 first,
// each in its element type's own form. Byte arrays move their bytes in one
// Serialize call; every other element goes through its own operator<<, so
// integers and floats are stored little-endian one by one. The capacity is
// never stored: after loading it equals the count.
//
// Loading never trusts the count:
// - a negative count, or a count whose elements cannot fit in the bytes the
//   archive has left (when it knows its size), sets the archive's error flag
//   and leaves the array empty, with nothing allocated;
// - the whole array is reserved at once only when that reservation is small
//   or in proportion to the bytes left; otherwise it grows by the array's
//   growth rule as elements actually arrive, so a hostile count in an
//   archive that cannot tell its size costs no more memory than the data
//   that was really there;
// - when the data runs out (or any read fails) part way, loading stops, the
//   array is left empty and the error flag stays set for the caller.
// New elements are zero-filled before their default constructor (if any)
// runs, so a field that an older stored form lacks reads as zero unless the
// type's constructor gives it a default.
#pragma once

#include "CoreTypes.h"
#include "ZrArchive.h"
#include "ZrColor.h"
#include "ZrMath.h"
#include "ZrMathQuat.h"
#include "ZrString.h"
#include "ZrTemplate.h"

#include <type_traits>

/*-----------------------------------------------------------------------------
    Stored sizes.

    TArchiveMinElementSize<T>: the fewest bytes one element's stored form can
    take in a byte-oriented archive. Loaders compare a count against the
    bytes left with it. Every form takes at least one byte (a name or an
    object reference is at least a one-byte compact index); fixed-size forms
    declare their size so that damaged counts are caught sooner.
-----------------------------------------------------------------------------*/

template <typename T> struct TArchiveMinElementSize
{
	static constexpr INT Value = std::is_arithmetic_v<T> ? static_cast<INT>(sizeof(T)) : 1;
};

#define ZR_DECLARE_ARCHIVE_MIN_SIZE(Type, Bytes)                                                                       \
	template <> struct TArchiveMinElementSize<Type>                                                                    \
	{                                                                                                                  \
		static constexpr INT Value = (Bytes);                                                                          \
	};

// Byte sizes of the math values' stored forms (FSphere: 12 in old packages).
enum
{
	ARCHIVE_SIZE_FVector = 12,
	ARCHIVE_SIZE_FPlane = 16,
	ARCHIVE_SIZE_FQuat = 16,
	ARCHIVE_SIZE_FCoords = 48,
	ARCHIVE_SIZE_FBox = 25,
	ARCHIVE_SIZE_FSphereOld = 12,
	ARCHIVE_SIZE_FColor = 4,
};

// The package version from which a sphere stores its radius.
enum
{
	VER_SPHERE_RADIUS = 62
};

ZR_DECLARE_ARCHIVE_MIN_SIZE(FVector, ARCHIVE_SIZE_FVector)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FPlane, ARCHIVE_SIZE_FPlane)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FQuat, ARCHIVE_SIZE_FQuat)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FCoords, ARCHIVE_SIZE_FCoords)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FBox, ARCHIVE_SIZE_FBox)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FSphere, ARCHIVE_SIZE_FSphereOld)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FColor, ARCHIVE_SIZE_FColor)

/*-----------------------------------------------------------------------------
    Math values: 32-bit floats in member order.
-----------------------------------------------------------------------------*/

inline FArchive& operator<<(FArchive& Ar, FVector& V)
{
	return Ar << V.X << V.Y << V.Z;
}
inline FArchive& operator<<(FArchive& Ar, FPlane& P)
{
	return Ar << P.X << P.Y << P.Z << P.W;
}
inline FArchive& operator<<(FArchive& Ar, FQuat& Q)
{
	return Ar << Q.X << Q.Y << Q.Z << Q.W;
}
inline FArchive& operator<<(FArchive& Ar, FCoords& C)
{
	return Ar << C.Origin << C.XAxis << C.YAxis << C.ZAxis;
}
inline FArchive& operator<<(FArchive& Ar, FBox& B)
{
	return Ar << B.Min << B.Max << B.IsValid;
}
// Centre, then the radius from package version 62 on; an older form has no
// radius, and loading one gives radius 0.
inline FArchive& operator<<(FArchive& Ar, FSphere& S)
{
	Ar << S.X << S.Y << S.Z;
	if (Ar.Ver() >= VER_SPHERE_RADIUS)
		Ar << S.W;
	else if (Ar.IsLoading())
		S.W = 0.f;
	return Ar;
}

/*-----------------------------------------------------------------------------
    Array loading helpers.
-----------------------------------------------------------------------------*/

namespace ZrArraySerialize
{
// Arrays up to this many bytes are reserved in one go whatever the count
// claims; larger ones only when the bytes left justify them, else they grow
// by the array's growth rule as their elements arrive.
constexpr SQWORD RESERVE_BYTES = 1 << 20;
// How many times the remaining bytes an up-front reservation may take
// (in-memory records are often larger than their stored form).
constexpr SQWORD RESERVE_PER_STORED_BYTE = 4;

// Reads and checks a loaded count. Returns -1 (with the error flag set) for
// a damaged count; else the count and, in Reserve, how many elements to
// reserve before the first is read.
inline INT LoadCount(FArchive& Ar, INT MinElementSize, INT ElementSize, INT& Reserve)
{
	INT Count = 0;
	Ar << AR_INDEX(Count);
	Reserve = 0;
	if (Ar.IsError())
		return -1;
	if (Count < 0)
	{
		Ar.SetError();
		return -1;
	}
	const SQWORD Left = Ar.BytesLeft();
	if (Left >= 0 && static_cast<SQWORD>(Count) * MinElementSize > Left)
	{
		Ar.SetError();
		return -1;
	}
	const SQWORD Bytes = static_cast<SQWORD>(Count) * ElementSize;
	if (Bytes <= RESERVE_BYTES || (Left >= 0 && Bytes <= Left * RESERVE_PER_STORED_BYTE))
		Reserve = Count;
	else
		Reserve = static_cast<INT>(RESERVE_BYTES / ElementSize);
	return Count;
}
} // namespace ZrArraySerialize

/*-----------------------------------------------------------------------------
    The array operator.
-----------------------------------------------------------------------------*/

template <typename T> FArchive& operator<<(FArchive& Ar, TArray<T>& A)
{
	guard(TArray <<);
	Ar.CountBytes(static_cast<SIZE_T>(A.Num()) * sizeof(T), static_cast<SIZE_T>(A.Max()) * sizeof(T));
	if constexpr (std::is_same_v<T, BYTE>)
	{
		if (Ar.IsLoading())
		{
			INT Reserve = 0;
			const INT Count = ZrArraySerialize::LoadCount(Ar, 1, 1, Reserve);
			A.Empty(Count > 0 ? Reserve : 0);
			if (Count <= 0)
			{
				Ar.Serialize(A.GetData(), 0);
				if (Count < 0)
					A.Empty();
				return Ar;
			}
			// The bytes in as few pieces as the reservation allows: one
			// Serialize call for every array whose size the archive vouches for.
			INT Done = 0;
			while (Done < Count)
			{
				const INT Piece = Done == 0 ? Reserve : (Count - Done < Done ? Count - Done : Done);
				A.Add(Piece);
				Ar.Serialize(A.GetData() + Done, Piece);
				Done += Piece;
				if (Ar.IsError())
				{
					A.Empty();
					return Ar;
				}
			}
			A.Shrink();
		}
		else
		{
			INT Count = A.Num();
			Ar << AR_INDEX(Count);
			Ar.Serialize(A.GetData(), A.Num());
		}
	}
	else
	{
		if (Ar.IsLoading())
		{
			INT Reserve = 0;
			const INT Count =
			    ZrArraySerialize::LoadCount(Ar, TArchiveMinElementSize<T>::Value, static_cast<INT>(sizeof(T)), Reserve);
			A.Empty(Count > 0 ? Reserve : 0);
			for (INT i = 0; i < Count; i++)
			{
				// A zeroed slot, then the element's own defaults.
				const INT Index = A.AddZeroed(1);
				T* Element = &A(Index);
				if constexpr (std::is_default_constructible_v<T> && !std::is_trivially_default_constructible_v<T>)
					::new (Element) T();
				Ar << *Element;
				if (Ar.IsError())
				{
					A.Empty();
					return Ar;
				}
			}
			A.Shrink();
		}
		else
		{
			INT Count = A.Num();
			Ar << AR_INDEX(Count);
			for (INT i = 0; i < A.Num(); i++)
				Ar << A(i);
		}
	}
	return Ar;
	unguard;
}
