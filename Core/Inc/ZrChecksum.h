// Checksums and digests: the CRC-32 of quick identity checks, MD5 for
// content digests, the ceiling base-2 logarithm and the block swap.
#pragma once

#include "CoreTypes.h"

/*-----------------------------------------------------------------------------
    Tables.

    GCRCTable is the most-significant-bit-first CRC-32 table of the
    polynomial 0x04C11DB7 (no bit reflection): entry i is i << 24 shifted
    left eight times, XOR-ing the polynomial whenever the top bit was set
    before the shift. GLogs[j] is the bit length of j for 0..256 (257
    entries: index 256 is used by appCeilLogTwo).

    Both are computed by the compiler and constant-initialised, so they are
    valid before any start-up code runs, in every thread. appInitChecksums()
    is what core start-up calls in their place; it only verifies them.
-----------------------------------------------------------------------------*/

extern const DWORD (&GCRCTable)[256];
extern const BYTE (&GLogs)[257];

void appInitChecksums();

/*-----------------------------------------------------------------------------
    CRC-32.

    appMemCrc(Data, Length, CRC): the CRC-32 with polynomial 0x04C11DB7,
    register preset to all ones, no reflection and the result inverted
    (CRC-32/BZIP2): "123456789" gives 0xFC891918. Passing an earlier result
    as CRC continues that digest. A length of 0 or less adds nothing.

    appStrCrc(Text): the same register fed with every character's low byte
    and then its high byte, up to the terminator. appStrCrcCaps folds a-z to
    A-Z first and nothing else. A null text counts as empty (result 0).
-----------------------------------------------------------------------------*/

DWORD appMemCrc(const void* Data, INT Length, DWORD CRC = 0);
// appMemCrc folds buffers of 64 bytes and more with carry-less
// multiplication when the processor has it (same results as the tables);
// 0 makes it use the tables only (the differential tests).
extern UBOOL GCrcFolding;
DWORD appStrCrc(const TCHAR* Text);
DWORD appStrCrcCaps(const TCHAR* Text);

/*-----------------------------------------------------------------------------
    MD5 (RFC 1321).

    The digest equals the standard MD5 of the bytes on every host.
    appMD5Final writes 16 bytes and then clears the whole context.
-----------------------------------------------------------------------------*/

struct FMD5Context
{
	DWORD state[4];  // A, B, C, D
	DWORD count[2];  // message length in bits, low word first
	BYTE buffer[64]; // the incomplete input block
};

void appMD5Init(FMD5Context* Context);
void appMD5Update(FMD5Context* Context, const BYTE* Input, DWORD InputLen);
void appMD5Final(BYTE* Digest, FMD5Context* Context);
// One compression step of a 64-byte block into the four state words.
void appMD5Transform(DWORD* State, const BYTE* Block);
// Words to bytes and back, least significant byte first; Len is in bytes (a
// multiple of 4).
void appMD5Encode(BYTE* Output, const DWORD* Input, INT Len);
void appMD5Decode(DWORD* Output, const BYTE* Input, INT Len);

/*-----------------------------------------------------------------------------
    Small helpers.
-----------------------------------------------------------------------------*/

// The smallest n with 2^n >= Arg: 0 for 0 and 1, 1 for 2, 2 for 3 and 4,
// 32 for everything above 2^31. The bit length of Arg - 1.
inline INT appCeilLogTwo(DWORD Arg)
{
	if (Arg == 0)
		return 0;
	const DWORD Y = Arg - 1;
	const INT Shift = Y <= 256 ? 0 : Y <= 65536 ? 8 : Y <= 16777216 ? 16 : 24;
	return Shift + GLogs[Y >> Shift];
}

// Exchanges the contents of two blocks of Size bytes. Blocks that overlap
// end as copying A aside, B over A and the copy over B leaves them.
void appMemswap(void* A, void* B, SIZE_T Size);
