// CRC-32, MD5 and the small bit and block helpers.
#include "ZrChecksum.h"

#include "ZrMalloc.h"
#include "ZrMem.h"

/*-----------------------------------------------------------------------------
    Tables, computed by the compiler.
-----------------------------------------------------------------------------*/

namespace
{
// The polynomial leaves out its top term, x^32, because that bit is the one shifted out of the
// register. The register runs most significant bit first, so the tables and both CRC loops shift
// left and index by the top byte.
constexpr DWORD CRCPolynomial = 0x04C11DB7;

// Sixteen tables for processing sixteen bytes per step: table 0 is
// GCRCTable, table k gives the register after byte i followed by k zero
// bytes. The result equals feeding the bytes one at a time through table 0.
constexpr INT CRCSlices = 16;
struct FCRCTables
{
	DWORD T[CRCSlices][256];
};

// Table 0 comes from the polynomial bit by bit, and each further table comes from the one before
// it, so k has to run upwards.
constexpr FCRCTables MakeCRCTables()
{
	FCRCTables Tables{};
	for (DWORD i = 0; i < 256; i++)
	{
		// The byte starts in the top eight bits, where the register meets its next input byte. For
		// i = 1 seven shifts give 0x80000000, and the eighth shifts that bit out and leaves the
		// polynomial itself, which is entry 1.
		DWORD CRC = i << 24;
		for (INT Bit = 0; Bit < 8; Bit++)
			CRC = (CRC & 0x80000000u) ? (CRC << 1) ^ CRCPolynomial : (CRC << 1);
		Tables.T[0][i] = CRC;
	}
	for (INT k = 1; k < CRCSlices; k++)
		for (INT i = 0; i < 256; i++)
		{
			const DWORD Prev = Tables.T[k - 1][i];
			// This is the plain one-byte step with a zero input byte: the top byte of Prev leaves
			// the register and table 0 supplies its effect on the rest.
			Tables.T[k][i] = (Prev << 8) ^ Tables.T[0][Prev >> 24];
		}
	return Tables;
}

alignas(64) constexpr FCRCTables CRCTables = MakeCRCTables();

// Entry j is the number of bits needed to write j: 0 gives 0, 1 gives 1, 255 gives 8 and 256 gives
// 9. The size is 257 so that 256 itself is a legal index.
struct FLogTable
{
	BYTE T[257];
};

constexpr FLogTable MakeLogTable()
{
	FLogTable Logs{};
	for (INT j = 0; j < 257; j++)
	{
		BYTE Len = 0;
		for (INT v = j; v; v >>= 1)
			Len++;
		Logs.T[j] = Len;
	}
	return Logs;
}

constexpr FLogTable LogTable = MakeLogTable();

static_assert(CRCTables.T[0][1] == 0x04C11DB7);
static_assert(LogTable.T[0] == 0 && LogTable.T[1] == 1 && LogTable.T[255] == 8 && LogTable.T[256] == 9);

} // namespace

// The names other modules index: references to the tables above, bound at
// compile time.
constinit const DWORD (&GCRCTable)[256] = CRCTables.T[0];
constinit const BYTE (&GLogs)[257] = LogTable.T;

void appInitChecksums()
{
	guard(appInitChecksums);
	// The tables are built by the compiler; this only proves they are there.
	check(GCRCTable[1] == CRCPolynomial);
	check(GLogs[256] == 9);
	unguard;
}

/*-----------------------------------------------------------------------------
    CRC-32.
-----------------------------------------------------------------------------*/

DWORD appMemCrc(const void* InData, INT Length, DWORD CRC)
{
	const BYTE* Data = static_cast<const BYTE*>(InData);
	// The register is inverted on entry and again on exit, so the two cancel between calls.
	// Passing the result for one block as CRC for the next gives the same value as one call over
	// both blocks joined.
	CRC = ~CRC;
	// An empty or null block undoes the inversion and hands back the CRC it was given.
	if (Length <= 0 || !Data)
		return ~CRC;
	const DWORD(&T)[CRCSlices][256] = CRCTables.T;
	// Sixteen bytes per step: the first four are folded into the register
	// (most significant first), the other twelve index the lower tables.
	// The words are read little-endian (the host order), so byte j of a
	// word is bits 8j to 8j+7.
	while (Length >= 16)
	{
		const DWORD W0 = appReadUnaligned<DWORD>(Data), W1 = appReadUnaligned<DWORD>(Data + 4);
		const DWORD W2 = appReadUnaligned<DWORD>(Data + 8), W3 = appReadUnaligned<DWORD>(Data + 12);
		// The swap puts the first byte in memory at the top of the word, where the byte loop below
		// would combine it with the top of the register.
		const DWORD Hi = CRC ^ __builtin_bswap32(W0);
		// Each byte uses the table numbered by how many bytes follow it in the step: byte 0 has
		// fifteen after it and uses T[15], byte 15 has none and uses T[0].
		CRC = T[15][Hi >> 24] ^ T[14][(Hi >> 16) & 0xFF] ^ T[13][(Hi >> 8) & 0xFF] ^ T[12][Hi & 0xFF] ^
		      T[11][W1 & 0xFF] ^ T[10][(W1 >> 8) & 0xFF] ^ T[9][(W1 >> 16) & 0xFF] ^ T[8][W1 >> 24] ^
		      T[7][W2 & 0xFF] ^ T[6][(W2 >> 8) & 0xFF] ^ T[5][(W2 >> 16) & 0xFF] ^ T[4][W2 >> 24] ^
		      T[3][W3 & 0xFF] ^ T[2][(W3 >> 8) & 0xFF] ^ T[1][(W3 >> 16) & 0xFF] ^ T[0][W3 >> 24];
		Data += 16;
		Length -= 16;
	}
	// The remaining 0 to 15 bytes go one at a time. A length of 20 takes one wide step and four of
	// these.
	while (Length-- > 0)
		CRC = (CRC << 8) ^ T[0][(CRC >> 24) ^ *Data++];
	return ~CRC;
}

namespace
{
// Each character is fed as two bytes, low byte first, and the terminator is left out. A null text
// gives 0, the same as an empty one. The second lookup needs C >> 8 to stay below 256, so
// characters may be no wider than 16 bits.
template <UBOOL bCaps> DWORD StrCrc(const TCHAR* Text)
{
	DWORD CRC = 0xFFFFFFFF;
	if (Text)
	{
		const DWORD(&T)[256] = CRCTables.T[0];
		for (; *Text; Text++)
		{
			TCHAR C = *Text;
			// Only the letters a to z are folded; accented and other letters keep their case and
			// so still change the result.
			if (bCaps && C >= 'a' && C <= 'z')
				C = static_cast<TCHAR>(C - ('a' - 'A'));
			CRC = (CRC << 8) ^ T[(CRC >> 24) ^ (C & 0xFF)];
			CRC = (CRC << 8) ^ T[(CRC >> 24) ^ (C >> 8)];
		}
	}
	return ~CRC;
}
} // namespace

DWORD appStrCrc(const TCHAR* Text)
{
	return StrCrc<0>(Text);
}

DWORD appStrCrcCaps(const TCHAR* Text)
{
	return StrCrc<1>(Text);
}

/*-----------------------------------------------------------------------------
    MD5.
-----------------------------------------------------------------------------*/

namespace
{
// The first byte is 0x80 and the rest are zero. appMD5Final takes between 1 and 64 bytes from
// here, so the array can't be shorter than one block.
constexpr BYTE MD5Padding[64] = {0x80};

// N must be 1 to 31, since a shift by 32 is undefined; the steps below use 4 to 23.
inline DWORD RotateLeft(DWORD X, INT N)
{
	return (X << N) | (X >> (32 - N));
}
// A bitwise choice: where a bit of X is set the result takes Y, elsewhere Z. MD5G does the same
// with Z choosing between X and Y.
inline DWORD MD5F(DWORD X, DWORD Y, DWORD Z)
{
	return (X & Y) | (~X & Z);
}
inline DWORD MD5G(DWORD X, DWORD Y, DWORD Z)
{
	return (X & Z) | (Y & ~Z);
}
inline DWORD MD5H(DWORD X, DWORD Y, DWORD Z)
{
	return X ^ Y ^ Z;
}
inline DWORD MD5I(DWORD X, DWORD Y, DWORD Z)
{
	return Y ^ (X | ~Z);
}
// One step rewrites only its first register, with sums that wrap at 32 bits. The calls pass the
// registers in the turning order a, d, c, b, so the one just written serves as b in the next step
// and no values need moving.
#define ZR_MD5_STEP(F, a, b, c, d, x, s, ac)                                                                           \
	{                                                                                                                  \
		(a) += F((b), (c), (d)) + (x) + static_cast<DWORD>(ac);                                                        \
		(a) = RotateLeft((a), (s));                                                                                    \
		(a) += (b);                                                                                                    \
	}
} // namespace

void appMD5Init(FMD5Context* Context)
{
	// The count is in bits, not bytes, with the low word first.
	Context->count[0] = Context->count[1] = 0;
	Context->state[0] = 0x67452301;
	Context->state[1] = 0xefcdab89;
	Context->state[2] = 0x98badcfe;
	Context->state[3] = 0x10325476;
	appMemzero(Context->buffer, sizeof(Context->buffer));
}

// Between calls the buffer holds the 0 to 63 bytes that don't yet fill a block, and their number
// is derived from the bit count. Input may therefore arrive in pieces of any size with the same
// digest.
void appMD5Update(FMD5Context* Context, const BYTE* Input, DWORD InputLen)
{
	if (!InputLen)
		return;
	// Bytes already waiting in the block buffer.
	DWORD Index = (Context->count[0] >> 3) & 0x3F;
	// The length in bits, carried into the high word.
	const DWORD LowBits = InputLen << 3;
	// An unsigned sum smaller than what was added has wrapped: 0xFFFFFFF8 + 8 gives 0, which is
	// below 8, so one is carried.
	if ((Context->count[0] += LowBits) < LowBits)
		Context->count[1]++;
	// These are the top three bits that the shift by 3 pushed out of LowBits. For 0x20000000 bytes
	// LowBits is 0 and the high word gains 1.
	Context->count[1] += InputLen >> 29;

	// With 60 bytes waiting and 100 arriving, 4 complete the buffered block, the next 64 are
	// hashed straight from Input, and the last 32 go to the start of the buffer.
	const DWORD PartLen = 64 - Index;
	DWORD i = 0;
	if (InputLen >= PartLen)
	{
		appMemcpy(&Context->buffer[Index], Input, PartLen);
		appMD5Transform(Context->state, Context->buffer);
		for (i = PartLen; InputLen - i >= 64; i += 64)
			appMD5Transform(Context->state, &Input[i]);
		Index = 0;
	}
	appMemcpy(&Context->buffer[Index], &Input[i], InputLen - i);
}

void appMD5Final(BYTE* Digest, FMD5Context* Context)
{
	BYTE Bits[8];
	// The length is saved before padding, because the appMD5Update calls below advance the count
	// as well.
	appMD5Encode(Bits, Context->count, 8);
	// Pad to 56 bytes modulo 64, then the length.
	const DWORD Index = (Context->count[0] >> 3) & 0x3F;
	// Eight bytes must stay free for the length. Index 55 gets 1 byte of padding, while index 56
	// gets 64 and runs into a further block.
	const DWORD PadLen = Index < 56 ? 56 - Index : 120 - Index;
	appMD5Update(Context, MD5Padding, PadLen);
	// These eight bytes fill the block exactly, so this call runs the last transform and the state
	// is final before it is encoded.
	appMD5Update(Context, Bits, 8);
	appMD5Encode(Digest, Context->state, 16);
	// Wiping clears the state too, so the context needs appMD5Init before it is used again.
	appMemzero(Context, sizeof(*Context));
}

// Mixes one 64-byte block into the four state words through 64 steps, sixteen to a round. Each
// round uses every word of the block once, in its own order.
void appMD5Transform(DWORD* State, const BYTE* Block)
{
	DWORD a = State[0], b = State[1], c = State[2], d = State[3];
	DWORD x[16];
	appMD5Decode(x, Block, 64);

	// Round 1.
	ZR_MD5_STEP(MD5F, a, b, c, d, x[0], 7, 0xd76aa478);
	ZR_MD5_STEP(MD5F, d, a, b, c, x[1], 12, 0xe8c7b756);
	ZR_MD5_STEP(MD5F, c, d, a, b, x[2], 17, 0x242070db);
	ZR_MD5_STEP(MD5F, b, c, d, a, x[3], 22, 0xc1bdceee);
	ZR_MD5_STEP(MD5F, a, b, c, d, x[4], 7, 0xf57c0faf);
	ZR_MD5_STEP(MD5F, d, a, b, c, x[5], 12, 0x4787c62a);
	ZR_MD5_STEP(MD5F, c, d, a, b, x[6], 17, 0xa8304613);
	ZR_MD5_STEP(MD5F, b, c, d, a, x[7], 22, 0xfd469501);
	ZR_MD5_STEP(MD5F, a, b, c, d, x[8], 7, 0x698098d8);
	ZR_MD5_STEP(MD5F, d, a, b, c, x[9], 12, 0x8b44f7af);
	ZR_MD5_STEP(MD5F, c, d, a, b, x[10], 17, 0xffff5bb1);
	ZR_MD5_STEP(MD5F, b, c, d, a, x[11], 22, 0x895cd7be);
	ZR_MD5_STEP(MD5F, a, b, c, d, x[12], 7, 0x6b901122);
	ZR_MD5_STEP(MD5F, d, a, b, c, x[13], 12, 0xfd987193);
	ZR_MD5_STEP(MD5F, c, d, a, b, x[14], 17, 0xa679438e);
	ZR_MD5_STEP(MD5F, b, c, d, a, x[15], 22, 0x49b40821);

	// Round 2.
	ZR_MD5_STEP(MD5G, a, b, c, d, x[1], 5, 0xf61e2562);
	// The word index rises by 5 modulo 16 in this round: 1, 6, 11, 0 and so on.
	ZR_MD5_STEP(MD5G, d, a, b, c, x[6], 9, 0xc040b340);
	ZR_MD5_STEP(MD5G, c, d, a, b, x[11], 14, 0x265e5a51);
	ZR_MD5_STEP(MD5G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
	ZR_MD5_STEP(MD5G, a, b, c, d, x[5], 5, 0xd62f105d);
	ZR_MD5_STEP(MD5G, d, a, b, c, x[10], 9, 0x02441453);
	ZR_MD5_STEP(MD5G, c, d, a, b, x[15], 14, 0xd8a1e681);
	ZR_MD5_STEP(MD5G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
	ZR_MD5_STEP(MD5G, a, b, c, d, x[9], 5, 0x21e1cde6);
	ZR_MD5_STEP(MD5G, d, a, b, c, x[14], 9, 0xc33707d6);
	ZR_MD5_STEP(MD5G, c, d, a, b, x[3], 14, 0xf4d50d87);
	ZR_MD5_STEP(MD5G, b, c, d, a, x[8], 20, 0x455a14ed);
	ZR_MD5_STEP(MD5G, a, b, c, d, x[13], 5, 0xa9e3e905);
	ZR_MD5_STEP(MD5G, d, a, b, c, x[2], 9, 0xfcefa3f8);
	ZR_MD5_STEP(MD5G, c, d, a, b, x[7], 14, 0x676f02d9);
	ZR_MD5_STEP(MD5G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

	// Round 3.
	ZR_MD5_STEP(MD5H, a, b, c, d, x[5], 4, 0xfffa3942);
	// Here the index rises by 3 modulo 16, starting from 5.
	ZR_MD5_STEP(MD5H, d, a, b, c, x[8], 11, 0x8771f681);
	ZR_MD5_STEP(MD5H, c, d, a, b, x[11], 16, 0x6d9d6122);
	ZR_MD5_STEP(MD5H, b, c, d, a, x[14], 23, 0xfde5380c);
	ZR_MD5_STEP(MD5H, a, b, c, d, x[1], 4, 0xa4beea44);
	ZR_MD5_STEP(MD5H, d, a, b, c, x[4], 11, 0x4bdecfa9);
	ZR_MD5_STEP(MD5H, c, d, a, b, x[7], 16, 0xf6bb4b60);
	ZR_MD5_STEP(MD5H, b, c, d, a, x[10], 23, 0xbebfbc70);
	ZR_MD5_STEP(MD5H, a, b, c, d, x[13], 4, 0x289b7ec6);
	ZR_MD5_STEP(MD5H, d, a, b, c, x[0], 11, 0xeaa127fa);
	ZR_MD5_STEP(MD5H, c, d, a, b, x[3], 16, 0xd4ef3085);
	ZR_MD5_STEP(MD5H, b, c, d, a, x[6], 23, 0x04881d05);
	ZR_MD5_STEP(MD5H, a, b, c, d, x[9], 4, 0xd9d4d039);
	ZR_MD5_STEP(MD5H, d, a, b, c, x[12], 11, 0xe6db99e5);
	ZR_MD5_STEP(MD5H, c, d, a, b, x[15], 16, 0x1fa27cf8);
	ZR_MD5_STEP(MD5H, b, c, d, a, x[2], 23, 0xc4ac5665);

	// Round 4.
	ZR_MD5_STEP(MD5I, a, b, c, d, x[0], 6, 0xf4292244);
	// Here the index rises by 7 modulo 16, starting from 0.
	ZR_MD5_STEP(MD5I, d, a, b, c, x[7], 10, 0x432aff97);
	ZR_MD5_STEP(MD5I, c, d, a, b, x[14], 15, 0xab9423a7);
	ZR_MD5_STEP(MD5I, b, c, d, a, x[5], 21, 0xfc93a039);
	ZR_MD5_STEP(MD5I, a, b, c, d, x[12], 6, 0x655b59c3);
	ZR_MD5_STEP(MD5I, d, a, b, c, x[3], 10, 0x8f0ccc92);
	ZR_MD5_STEP(MD5I, c, d, a, b, x[10], 15, 0xffeff47d);
	ZR_MD5_STEP(MD5I, b, c, d, a, x[1], 21, 0x85845dd1);
	ZR_MD5_STEP(MD5I, a, b, c, d, x[8], 6, 0x6fa87e4f);
	ZR_MD5_STEP(MD5I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
	ZR_MD5_STEP(MD5I, c, d, a, b, x[6], 15, 0xa3014314);
	ZR_MD5_STEP(MD5I, b, c, d, a, x[13], 21, 0x4e0811a1);
	ZR_MD5_STEP(MD5I, a, b, c, d, x[4], 6, 0xf7537e82);
	ZR_MD5_STEP(MD5I, d, a, b, c, x[11], 10, 0xbd3af235);
	ZR_MD5_STEP(MD5I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
	ZR_MD5_STEP(MD5I, b, c, d, a, x[9], 21, 0xeb86d391);

	// The result is added to the old state rather than replacing it, which chains each block to
	// those before it.
	State[0] += a;
	State[1] += b;
	State[2] += c;
	State[3] += d;
}

// Len counts bytes and should be a multiple of 4, as a shorter tail is not written. Shifts fix the
// order whatever the host's: 0x67452301 becomes 01 23 45 67.
void appMD5Encode(BYTE* Output, const DWORD* Input, INT Len)
{
	for (INT i = 0, j = 0; j + 3 < Len; i++, j += 4)
	{
		Output[j] = static_cast<BYTE>(Input[i] & 0xFF);
		Output[j + 1] = static_cast<BYTE>((Input[i] >> 8) & 0xFF);
		Output[j + 2] = static_cast<BYTE>((Input[i] >> 16) & 0xFF);
		Output[j + 3] = static_cast<BYTE>((Input[i] >> 24) & 0xFF);
	}
}

// The inverse of appMD5Encode. Each byte is widened to DWORD before its shift, so a high byte of
// 0x80 or more doesn't run into the sign bit of an int.
void appMD5Decode(DWORD* Output, const BYTE* Input, INT Len)
{
	for (INT i = 0, j = 0; j + 3 < Len; i++, j += 4)
		Output[i] =
		    DWORD(Input[j]) | (DWORD(Input[j + 1]) << 8) | (DWORD(Input[j + 2]) << 16) | (DWORD(Input[j + 3]) << 24);
}

/*-----------------------------------------------------------------------------
    Block swap.
-----------------------------------------------------------------------------*/

void appMemswap(void* InA, void* InB, SIZE_T Size)
{
	BYTE* A = static_cast<BYTE*>(InA);
	BYTE* B = static_cast<BYTE*>(InB);
	if (!Size || A == B)
		return;
	// The blocks overlap when their starts lie closer than Size. The lower address is subtracted
	// from the higher, so the distance can't go negative before the cast.
	const UBOOL bOverlap = A < B ? static_cast<SIZE_T>(B - A) < Size : static_cast<SIZE_T>(A - B) < Size;
	if (!bOverlap)
	{
		// Disjoint blocks exchange piece by piece through a small buffer.
		BYTE Temp[256];
		while (Size)
		{
			// A size of 600 goes in pieces of 256, 256 and 88.
			const SIZE_T Piece = Size < sizeof(Temp) ? Size : sizeof(Temp);
			appMemcpy(Temp, A, Piece);
			appMemcpy(A, B, Piece);
			appMemcpy(B, Temp, Piece);
			A += Piece;
			B += Piece;
			Size -= Piece;
		}
		return;
	}
	// Overlapping blocks: A aside, B over A, the copy over B.
	guard(appMemswap);
	BYTE* Temp = static_cast<BYTE*>(appMalloc(Size, TEXT("appMemswap")));
	if (!Temp)
		return;
	appMemcpy(Temp, A, Size);
	// The two ranges share bytes, so this copy must be a move; the other two copies have the
	// separate block on one side.
	appMemmove(A, B, Size);
	// B ends up with all of A's old bytes, and the shared bytes follow B. With 1 2 3 4 in memory,
	// A at the first byte, B at the second and Size 3, the result is 2 1 2 3.
	appMemcpy(B, Temp, Size);
	appFree(Temp);
	unguard;
}
