// The archive base, in-memory archives, the compact index and the string's
// archive form.
#include "ZrArchive.h"
#include "ZrString.h"

#include <climits>

/*-----------------------------------------------------------------------------
    FArchive.
-----------------------------------------------------------------------------*/

void FArchive::SerializeBits(void* V, INT LengthBits)
{
	guard(FArchive::SerializeBits);
	if (LengthBits <= 0)
		return;
	Serialize(V, (LengthBits + 7) / 8);
	// Bits beyond the count never carry stale data.
	if (Loading && (LengthBits & 7))
		static_cast<BYTE*>(V)[LengthBits / 8] &= static_cast<BYTE>((1u << (LengthBits & 7)) - 1);
	unguard;
}

void FArchive::SerializeInt(DWORD& Value, DWORD /*Max*/)
{
	*this << Value;
}

// The shared discarding archive, made at load time with the archive defaults.
FArchiveDummySave GArchiveDummySave;

/*-----------------------------------------------------------------------------
    FCompactIndex.
-----------------------------------------------------------------------------*/

INT appCompactIndexSize(INT Value)
{
	const DWORD V = Value < 0 ? 0u - static_cast<DWORD>(Value) : static_cast<DWORD>(Value);
	return V < 0x40u ? 1 : V < 0x2000u ? 2 : V < 0x100000u ? 3 : V < 0x8000000u ? 4 : 5;
}

// Encodes Value into Out; returns the number of bytes.
static INT EncodeCompactIndex(INT Value, BYTE* Out)
{
	DWORD V = Value < 0 ? 0u - static_cast<DWORD>(Value) : static_cast<DWORD>(Value);
	INT Num = 0;
	Out[Num++] = static_cast<BYTE>((Value < 0 ? 0x80 : 0) | (V < 0x40 ? V : ((V & 0x3F) + 0x40)));
	if (Out[0] & 0x40)
	{
		V >>= 6;
		// Up to three bytes of 7 bits with a continuation bit, then 8 bits.
		for (INT i = 0; i < 3; i++)
		{
			Out[Num++] = static_cast<BYTE>(V < 0x80 ? V : ((V & 0x7F) + 0x80));
			if (!(Out[Num - 1] & 0x80))
				return Num;
			V >>= 7;
		}
		Out[Num++] = static_cast<BYTE>(V);
	}
	return Num;
}

FArchive& operator<<(FArchive& Ar, FCompactIndex& I)
{
	guard(FCompactIndex <<);
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		// Walkers and counters: 4 plain bytes.
		Ar << I.Value;
		return Ar;
	}
	if (Ar.IsSaving())
	{
		BYTE Bytes[5];
		const INT Num = EncodeCompactIndex(I.Value, Bytes);
		Ar.Serialize(Bytes, Num);
		return Ar;
	}

	// Loading: one byte at a time, never past the end of the data.
	I.Value = 0;
	BYTE Bytes[5] = {};
	INT Num = 0;
	for (;;)
	{
		if (Ar.IsError())
			return Ar;
		if (Ar.AtEnd())
		{
			Ar.SetError();
			return Ar;
		}
		Ar.Serialize(&Bytes[Num], 1);
		if (Ar.IsError())
			return Ar;
		Num++;
		const BYTE Continue = Num == 1 ? 0x40 : 0x80;
		if (Num == 5 || !(Bytes[Num - 1] & Continue))
			break;
	}
	// Rebuild from the last byte back to the first, in 64 bits so that a
	// value beyond 32 bits is seen rather than wrapped.
	QWORD Magnitude = 0;
	for (INT i = Num - 1; i >= 1; i--)
		Magnitude = i == 4 ? Bytes[4] : (Magnitude << 7) + (Bytes[i] & 0x7F);
	Magnitude = (Magnitude << 6) + (Bytes[0] & 0x3F);
	const UBOOL Negative = (Bytes[0] & 0x80) != 0;
	if (Magnitude > (Negative ? 0x80000000ull : 0x7FFFFFFFull))
	{
		Ar.SetError();
		return Ar;
	}
	I.Value = Negative ? static_cast<INT>(0u - static_cast<DWORD>(Magnitude)) : static_cast<INT>(Magnitude);
	return Ar;
	unguard;
}

/*-----------------------------------------------------------------------------
    FBufferWriter.
-----------------------------------------------------------------------------*/

void FBufferWriter::Serialize(void* InData, INT Length)
{
	guard(FBufferWriter::Serialize);
	if (Length <= 0)
	{
		if (Length < 0)
			SetError();
		return;
	}
	const SQWORD End = static_cast<SQWORD>(Pos) + Length;
	if (Pos < 0 || End > MAXINT)
	{
		SetError(1);
		return;
	}
	const INT OldNum = Bytes->Num();
	if (End > OldNum)
	{
		Bytes->Add(static_cast<INT>(End) - OldNum);
		// Bytes skipped by a Seek past the end never hold stale heap data.
		if (Pos > OldNum)
			appMemzero(Bytes->GetData() + OldNum, static_cast<SIZE_T>(Pos - OldNum));
	}
	appMemcpy(Bytes->GetData() + Pos, InData, static_cast<SIZE_T>(Length));
	Pos = static_cast<INT>(End);
	unguard;
}

/*-----------------------------------------------------------------------------
    FBufferReader.
-----------------------------------------------------------------------------*/

FBufferReader::FBufferReader(const TArray<BYTE>& InBytes) : Bytes(InBytes)
{
	Loading = 1;
	Persistent = 1;
}

FBufferReader::FBufferReader(const void* InData, INT Length)
{
	guard(FBufferReader::FBufferReader);
	Loading = 1;
	Persistent = 1;
	if (InData && Length > 0)
	{
		Bytes.Add(Length);
		appMemcpy(Bytes.GetData(), InData, static_cast<SIZE_T>(Length));
	}
	unguard;
}

void FBufferReader::Serialize(void* OutData, INT Length)
{
	guard(FBufferReader::Serialize);
	if (Length <= 0)
	{
		if (Length < 0)
			SetError();
		return;
	}
	if (Pos < 0 || static_cast<SQWORD>(Pos) + Length > Bytes.Num())
	{
		appMemzero(OutData, static_cast<SIZE_T>(Length));
		SetError();
		Pos = Bytes.Num();
		return;
	}
	appMemcpy(OutData, Bytes.GetData() + Pos, static_cast<SIZE_T>(Length));
	Pos += Length;
	unguard;
}

void FBufferReader::Seek(INT InPos)
{
	if (InPos < 0 || InPos > Bytes.Num())
	{
		SetError();
		InPos = InPos < 0 ? 0 : Bytes.Num();
	}
	Pos = InPos;
}

/*-----------------------------------------------------------------------------
    The string's archive form.
-----------------------------------------------------------------------------*/

// Reads a string of Count characters (negative: 2-byte characters) into a
// new string. A string is read in pieces, so an archive that cannot say how
// much data is left still never makes us allocate much more than it holds.
static UBOOL LoadString(FArchive& Ar, INT Count, FString& Out)
{
	guard(LoadString);
	if (Count == INT_MIN)
	{
		Ar.SetError(1);
		return 0;
	}
	const UBOOL Wide = Count < 0;
	const INT Magnitude = Wide ? -Count : Count;
	if (Ar.GetMaxSerializeSize() && Magnitude > Ar.GetMaxSerializeSize())
	{
		Ar.SetError(1);
		return 0;
	}
	const SQWORD Needed = static_cast<SQWORD>(Magnitude) * (Wide ? 2 : 1);
	const SQWORD Left = Ar.BytesLeft();
	if (Left >= 0 && Needed > Left)
	{
		Ar.SetError(1);
		return 0;
	}

	enum
	{
		PIECE = 32768
	};
	TArray<TCHAR>& Chars = Out.GetCharArray();
	INT Done = 0;
	while (Done < Magnitude && !Ar.IsError())
	{
		const INT Piece = Magnitude - Done < PIECE ? Magnitude - Done : PIECE;
		Chars.Add(Piece);
		TCHAR* Dest = Chars.GetData() + Done;
		if (Wide)
			Ar.Serialize(Dest, Piece * static_cast<INT>(sizeof(TCHAR)));
		else
		{
			BYTE Narrow[PIECE];
			Ar.Serialize(Narrow, Piece);
			for (INT i = 0; i < Piece; i++)
				Dest[i] = Narrow[i];
		}
		Done += Piece;
	}
	if (Ar.IsError())
		return 0;
	// Never trust the terminator from the data.
	Chars(Magnitude - 1) = 0;
	if (Magnitude == 1)
		Chars.Empty();
	else
		Chars.Shrink();
	return 1;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FString& S)
{
	guard(FString <<);
	Ar.CountBytes(static_cast<SIZE_T>(S.Num()) * sizeof(TCHAR), static_cast<SIZE_T>(S.Max()) * sizeof(TCHAR));
	if (Ar.IsLoading())
	{
		FCompactIndex Count;
		Ar << Count;
		if (Ar.IsError())
			return Ar;
		FString Loaded;
		if (Count.Value != 0 && !LoadString(Ar, Count.Value, Loaded))
			return Ar; // damaged: the string stays as it was
		S = static_cast<FString&&>(Loaded);
		return Ar;
	}

	const INT Num = S.Num();
	FCompactIndex SaveNum(appIsPureAnsi(*S) ? Num : -Num);
	Ar << SaveNum;
	if (SaveNum.Value > 0)
	{
		BYTE Narrow[1024];
		for (INT Done = 0; Done < Num;)
		{
			const INT Piece = Num - Done < 1024 ? Num - Done : 1024;
			for (INT i = 0; i < Piece; i++)
			{
				const TCHAR C = S[Done + i];
				Narrow[i] = C > 255 ? 127 : static_cast<BYTE>(C);
			}
			Ar.Serialize(Narrow, Piece);
			Done += Piece;
		}
	}
	else if (SaveNum.Value < 0)
	{
		Ar.Serialize(S.GetCharArray().GetData(), Num * static_cast<INT>(sizeof(TCHAR)));
	}
	return Ar;
	unguard;
}
