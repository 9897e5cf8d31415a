// Bit streams: the archives every value on the wire passes through.
//
// Bit order: bit k of a stream is bit (k & 7) of byte k >> 3, the bit with
// value 1 << (k & 7); the first bit written is the least significant bit of
// the first byte. Both archives are persistent, so the archive primitives
// send multi-byte values least significant byte first: a 32-bit integer
// takes 32 consecutive stream bits, bit i of the value at position start + i.
//
// Capacity: a writer has a fixed capacity in bits and never grows; a reader
// holds a private copy of its data. An operation that does not fit sets the
// archive's error flag (the overflow flag) and leaves the stream as it was;
// the flag never blocks a later operation that still fits. Nothing is ever
// read or written outside the buffers, whatever the counts and maxima.
//
// Integers below a maximum (SerializeInt, WriteInt, ReadInt): a value in
// 0 .. Max-1 goes least significant bit first, and a bit is sent only while
// it can still change the result. A power-of-two maximum takes exactly
// log2(Max) bits; other maxima take a width that depends on the value (with
// Max 1023, 511 takes 9 bits and 5 takes 10). Max 1 sends nothing and reads
// 0. Max 0 leaves no value to send: it transfers no bits and sets the error
// flag on both ends.
#pragma once

#include "Core.h"

// Entry i = 1 << i.
extern const BYTE GShift[8];
// Entry i = (1 << i) - 1.
extern const BYTE GMask[8];

// Copies Count bits so that bit SrcBit + i of Src lands at bit DestBit + i of
// Dest. Destination bits outside the range keep their values; only the
// source bytes holding copied bits are read. Count <= 0 does nothing. The
// ranges must not overlap.
void appBitsCpy(BYTE* Dest, INT DestBit, const BYTE* Src, INT SrcBit, INT Count);

/*-----------------------------------------------------------------------------
    FBitWriter.
-----------------------------------------------------------------------------*/

class FBitWriter : public FArchive
{
	friend struct FBitWriterMark;

public:
	// An empty writer of InMaxBits bits (a negative capacity is 0).
	explicit FBitWriter(INT InMaxBits = 0);

	void Serialize(void* Src, INT LengthBytes) override;
	void SerializeBits(void* Src, INT LengthBits) override;
	void SerializeInt(DWORD& Value, DWORD Max) override;

	void WriteInt(DWORD Value, DWORD Max);
	// Appends one bit: set when In is non-zero.
	void WriteBit(BYTE In);

	BYTE* GetData() { return Buffer.GetData(); }
	const BYTE* GetData() const { return Buffer.GetData(); }
	INT GetNumBytes() const { return (NumBits + 7) >> 3; }
	INT GetNumBits() const { return NumBits; }
	INT GetMaxBits() const { return MaxBits; }
	INT GetBitsLeft() const { return MaxBits - NumBits; }
	void SetOverflowed() { SetError(); }

private:
	// (MaxBits + 7) / 8 bytes; bits at and beyond NumBits are always zero.
	TArray<BYTE> Buffer;
	INT NumBits = 0;
	INT MaxBits = 0;
};

/*-----------------------------------------------------------------------------
    FBitWriterMark: a saved length of a writer, to roll an attempt back.
-----------------------------------------------------------------------------*/

struct FBitWriterMark
{
	UBOOL bWasError = 0;
	INT NumBits = 0;

	FBitWriterMark() = default;
	explicit FBitWriterMark(const FBitWriter& Writer) : bWasError(Writer.IsError()), NumBits(Writer.NumBits) {}

	INT GetNumBits() const { return NumBits; }
	// Truncates the writer back to the mark: the bits from the mark on are
	// cleared so they can be written again, and the writer's error flag and
	// length are those of the mark.
	void Pop(FBitWriter& Writer) const;
};

/*-----------------------------------------------------------------------------
    FBitReader.
-----------------------------------------------------------------------------*/

class FBitReader : public FArchive
{
public:
	// A reader over a copy of the (InNumBits + 7) / 8 bytes at Src (bits of
	// the last byte beyond the count are copied but never read). A null Src
	// gives zero bits of that count; a negative count gives an empty reader
	// with the error flag set.
	explicit FBitReader(const BYTE* Src = nullptr, INT InNumBits = 0);

	// Refills this reader with the next Count bits of Src. When Src has
	// fewer bits left (or Count is negative), Src gets the error flag,
	// nothing is taken from it and this reader holds zero bits.
	void SetData(FBitReader& Src, INT Count);

	void Serialize(void* Dest, INT LengthBytes) override;
	// Zeroes the (Count + 7) / 8 destination bytes, then reads Count bits
	// into them; a read that does not fit sets the error flag and reads
	// nothing.
	void SerializeBits(void* Dest, INT LengthBits) override;
	void SerializeInt(DWORD& Value, DWORD Max) override;
	UBOOL AtEnd() override { return Error || PosBits == NumBits; }
	// Byte positions, so that loaders can bound counts by the data left: the
	// position rounds down and the size up, so the bytes left are never
	// understated (at most one byte too many).
	INT Tell() override { return PosBits >> 3; }
	INT TotalSize() override { return (NumBits + 7) >> 3; }

	DWORD ReadInt(DWORD Max)
	{
		DWORD Value = 0;
		SerializeInt(Value, Max);
		return Value;
	}
	// The next bit, 0 or 1; 0 with the error flag when the reader is exhausted.
	BYTE ReadBit();

	BYTE* GetData() { return Buffer.GetData(); }
	const BYTE* GetData() const { return Buffer.GetData(); }
	INT GetNumBytes() const { return (NumBits + 7) >> 3; }
	INT GetNumBits() const { return NumBits; }
	INT GetPosBits() const { return PosBits; }
	INT GetBitsLeft() const { return NumBits - PosBits; }
	void SetOverflowed() { SetError(); }

private:
	TArray<BYTE> Buffer;
	INT NumBits = 0;
	INT PosBits = 0;
};
