// Bit streams: bit copy, writer, writer mark and reader.
#include "ZrBitStream.h"

const BYTE GShift[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
const BYTE GMask[8] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F};

/*-----------------------------------------------------------------------------
    appBitsCpy.
-----------------------------------------------------------------------------*/

// Copies Count (1..8) bits; reads at most the two source bytes holding them
// and writes at most the two destination bytes holding them.
static inline void CopySmallBits(BYTE* Dest, SQWORD DestBit, const BYTE* Src, SQWORD SrcBit, INT Count)
{
	const BYTE* S = Src + (SrcBit >> 3);
	const INT SrcShift = static_cast<INT>(SrcBit & 7);
	DWORD Bits = static_cast<DWORD>(S[0]) >> SrcShift;
	if (SrcShift + Count > 8)
		Bits |= static_cast<DWORD>(S[1]) << (8 - SrcShift);
	Bits &= (1u << Count) - 1;

	BYTE* D = Dest + (DestBit >> 3);
	const INT DestShift = static_cast<INT>(DestBit & 7);
	const DWORD Mask = ((1u << Count) - 1) << DestShift;
	Bits <<= DestShift;
	D[0] = static_cast<BYTE>((D[0] & ~Mask) | (Bits & Mask));
	if (DestShift + Count > 8)
		D[1] = static_cast<BYTE>((D[1] & ~(Mask >> 8)) | ((Bits & Mask) >> 8));
}

void appBitsCpy(BYTE* Dest, INT DestBit, const BYTE* Src, INT SrcBit, INT Count)
{
	guardSlow(appBitsCpy);
	if (Count <= 0)
		return;
	SQWORD D = DestBit;
	SQWORD S = SrcBit;
	INT Left = Count;

	// Bring the destination to a byte boundary.
	if (D & 7)
	{
		const INT Head = Left < 8 - static_cast<INT>(D & 7) ? Left : 8 - static_cast<INT>(D & 7);
		CopySmallBits(Dest, D, Src, S, Head);
		D += Head;
		S += Head;
		Left -= Head;
	}

	// Whole destination bytes.
	if (Left >= 8)
	{
		BYTE* DP = Dest + (D >> 3);
		const BYTE* SP = Src + (S >> 3);
		const INT Bytes = Left >> 3;
		const INT Shift = static_cast<INT>(S & 7);
		if (Shift == 0)
		{
			appMemcpy(DP, SP, static_cast<SIZE_T>(Bytes));
		}
		else
		{
			// Every source byte read here holds bits of the run: the run of
			// 8n bits starting at bit Shift of SP[0] ends in SP[n].
			INT i = 0;
			for (; i + 8 <= Bytes; i += 8)
			{
				const QWORD Word = appReadUnaligned<QWORD>(SP + i);
				const QWORD Out = (Word >> Shift) | (static_cast<QWORD>(SP[i + 8]) << (64 - Shift));
				appWriteUnaligned<QWORD>(DP + i, Out);
			}
			for (; i < Bytes; i++)
				DP[i] = static_cast<BYTE>((SP[i] >> Shift) | (SP[i + 1] << (8 - Shift)));
		}
		D += static_cast<SQWORD>(Bytes) << 3;
		S += static_cast<SQWORD>(Bytes) << 3;
		Left &= 7;
	}

	if (Left)
		CopySmallBits(Dest, D, Src, S, Left);
	unguardSlow;
}

/*-----------------------------------------------------------------------------
    FBitWriter.
-----------------------------------------------------------------------------*/

FBitWriter::FBitWriter(INT InMaxBits) : Buffer(), NumBits(0), MaxBits(InMaxBits > 0 ? InMaxBits : 0)
{
	guard(FBitWriter::FBitWriter);
	Buffer.AddZeroed(static_cast<INT>((static_cast<SQWORD>(MaxBits) + 7) >> 3));
	Saving = 1;
	Persistent = 1;
	NetVersion = static_cast<INT>(static_cast<DWORD>(NetVersion) | NET_VERSION_NETWORK_BIT);
	unguard;
}

void FBitWriter::SerializeBits(void* Src, INT LengthBits)
{
	guardSlow(FBitWriter::SerializeBits);
	if (LengthBits < 0 || static_cast<SQWORD>(NumBits) + LengthBits > MaxBits)
	{
		SetError();
		return;
	}
	if (LengthBits == 1)
	{
		if (static_cast<const BYTE*>(Src)[0] & 1)
			Buffer(NumBits >> 3) |= GShift[NumBits & 7];
		NumBits++;
		return;
	}
	appBitsCpy(Buffer.GetData(), NumBits, static_cast<const BYTE*>(Src), 0, LengthBits);
	NumBits += LengthBits;
	unguardSlow;
}

void FBitWriter::Serialize(void* Src, INT LengthBytes)
{
	guardSlow(FBitWriter::Serialize);
	const SQWORD Bits = static_cast<SQWORD>(LengthBytes) * 8;
	if (LengthBytes < 0 || NumBits + Bits > MaxBits)
	{
		SetError();
		return;
	}
	SerializeBits(Src, static_cast<INT>(Bits));
	unguardSlow;
}

void FBitWriter::SerializeInt(DWORD& Value, DWORD Max)
{
	WriteInt(Value, Max);
}

void FBitWriter::WriteInt(DWORD Value, DWORD Max)
{
	guardSlow(FBitWriter::WriteInt);
	// No value lies below a maximum of 0.
	if (Max == 0 || static_cast<SQWORD>(NumBits) + appCeilLogTwo(Max) > MaxBits)
	{
		SetError();
		return;
	}
	// The width for this value: bit k goes while the bits below it plus
	// 1 << k stay below Max. At most appCeilLogTwo(Max) bits, as every
	// Mask sent is below Max.
	INT Width = 0;
	for (QWORD Mask = 1; (Value & (Mask - 1)) + Mask < Max && Mask <= 0x80000000u; Mask <<= 1)
		Width++;
	if (Width == 0)
		return;
	// OR the bits in: the buffer is zero from NumBits on.
	const QWORD Bits = (static_cast<QWORD>(Value) & ((1ull << Width) - 1)) << (NumBits & 7);
	BYTE* Data = Buffer.GetData() + (NumBits >> 3);
	const INT Bytes = ((NumBits & 7) + Width + 7) >> 3;
	for (INT i = 0; i < Bytes; i++)
		Data[i] |= static_cast<BYTE>(Bits >> (i * 8));
	NumBits += Width;
	unguardSlow;
}

void FBitWriter::WriteBit(BYTE In)
{
	if (NumBits >= MaxBits)
	{
		SetError();
		return;
	}
	if (In)
		Buffer(NumBits >> 3) |= GShift[NumBits & 7];
	NumBits++;
}

/*-----------------------------------------------------------------------------
    FBitWriterMark.
-----------------------------------------------------------------------------*/

void FBitWriterMark::Pop(FBitWriter& Writer) const
{
	guard(FBitWriterMark::Pop);
	// A mark of another, larger writer would leave this one past its buffer.
	check(NumBits >= 0 && NumBits <= Writer.MaxBits);
	BYTE* Data = Writer.Buffer.GetData();
	if (NumBits & 7)
		Data[NumBits >> 3] &= GMask[NumBits & 7];
	const INT Start = (NumBits + 7) >> 3;
	const INT End = Writer.GetNumBytes();
	if (End > Start)
		appMemzero(Data + Start, static_cast<SIZE_T>(End - Start));
	Writer.Error = bWasError;
	Writer.NumBits = NumBits;
	unguard;
}

/*-----------------------------------------------------------------------------
    FBitReader.
-----------------------------------------------------------------------------*/

FBitReader::FBitReader(const BYTE* Src, INT InNumBits) : Buffer(), NumBits(0), PosBits(0)
{
	guard(FBitReader::FBitReader);
	Loading = 1;
	Persistent = 1;
	NetVersion = static_cast<INT>(static_cast<DWORD>(NetVersion) | NET_VERSION_NETWORK_BIT);
	if (InNumBits < 0)
	{
		SetError();
		return;
	}
	NumBits = InNumBits;
	const INT Bytes = static_cast<INT>((static_cast<SQWORD>(InNumBits) + 7) >> 3);
	Buffer.AddZeroed(Bytes);
	if (Src && Bytes)
		appMemcpy(Buffer.GetData(), Src, static_cast<SIZE_T>(Bytes));
	unguard;
}

void FBitReader::SetData(FBitReader& Src, INT Count)
{
	guard(FBitReader::SetData);
	Error = 0;
	NumBits = 0;
	PosBits = 0;
	Buffer.Empty();
	// Checked before the buffer is sized, so a hostile count allocates
	// nothing.
	if (Count < 0 || Count > Src.GetBitsLeft())
	{
		Src.SetError();
		return;
	}
	Buffer.AddZeroed((Count + 7) >> 3);
	Src.SerializeBits(Buffer.GetData(), Count);
	if (!Src.IsError())
		NumBits = Count;
	unguard;
}

void FBitReader::SerializeBits(void* Dest, INT LengthBits)
{
	guardSlow(FBitReader::SerializeBits);
	if (LengthBits < 0)
	{
		SetError();
		return;
	}
	BYTE* Out = static_cast<BYTE*>(Dest);
	if (LengthBits == 1)
	{
		Out[0] = 0;
		if (PosBits >= NumBits)
		{
			SetError();
			return;
		}
		if (Buffer(PosBits >> 3) & GShift[PosBits & 7])
			Out[0] |= 1;
		PosBits++;
		return;
	}
	appMemzero(Out, static_cast<SIZE_T>((static_cast<SQWORD>(LengthBits) + 7) >> 3));
	if (static_cast<SQWORD>(PosBits) + LengthBits > NumBits)
	{
		SetError();
		return;
	}
	appBitsCpy(Out, 0, Buffer.GetData(), PosBits, LengthBits);
	PosBits += LengthBits;
	unguardSlow;
}

void FBitReader::Serialize(void* Dest, INT LengthBytes)
{
	guardSlow(FBitReader::Serialize);
	if (LengthBytes < 0)
	{
		SetError();
		return;
	}
	const SQWORD Bits = static_cast<SQWORD>(LengthBytes) * 8;
	if (PosBits + Bits > NumBits)
	{
		appMemzero(Dest, static_cast<SIZE_T>(LengthBytes));
		SetError();
		return;
	}
	SerializeBits(Dest, static_cast<INT>(Bits));
	unguardSlow;
}

void FBitReader::SerializeInt(DWORD& OutValue, DWORD Max)
{
	guardSlow(FBitReader::SerializeInt);
	// No value lies below a maximum of 0.
	if (Max == 0)
	{
		OutValue = 0;
		SetError();
		return;
	}
	// The result stays below Max: a bit is read only while adding it keeps
	// the value below Max.
	// Up to 32 bits from any bit offset lie in 5 bytes; only bytes of the
	// buffer are read, and only bits below NumBits are used.
	const INT First = PosBits >> 3;
	const INT Last = First + 5 < Buffer.Num() ? First + 5 : Buffer.Num();
	QWORD Window = 0;
	for (INT i = First; i < Last; i++)
		Window |= static_cast<QWORD>(Buffer(i)) << ((i - First) * 8);
	Window >>= PosBits & 7;
	const INT Avail = NumBits - PosBits;
	QWORD Value = 0;
	INT Used = 0;
	for (QWORD Mask = 1; Value + Mask < Max; Mask <<= 1)
	{
		if (Used >= Avail)
		{
			SetError();
			break;
		}
		if ((Window >> Used) & 1)
			Value += Mask;
		Used++;
	}
	PosBits += Used;
	OutValue = static_cast<DWORD>(Value);
	unguardSlow;
}

BYTE FBitReader::ReadBit()
{
	if (PosBits >= NumBits)
	{
		SetError();
		return 0;
	}
	const BYTE Bit = (Buffer(PosBits >> 3) & GShift[PosBits & 7]) ? 1 : 0;
	PosBits++;
	return Bit;
}
