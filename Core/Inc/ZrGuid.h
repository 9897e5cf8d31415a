// 128-bit globally unique identifiers: time-based (version 1) UUIDs whose
// node is the machine's IPv4 address.
#pragma once

#include "CoreTypes.h"
#include "ZrString.h"

struct FGuid
{
	DWORD A = 0, B = 0, C = 0, D = 0;

	constexpr FGuid() = default;
	constexpr FGuid(DWORD InA, DWORD InB, DWORD InC, DWORD InD) : A(InA), B(InB), C(InC), D(InD) {}

	friend constexpr bool operator==(const FGuid& X, const FGuid& Y)
	{
		return X.A == Y.A && X.B == Y.B && X.C == Y.C && X.D == Y.D;
	}
	friend constexpr bool operator!=(const FGuid& X, const FGuid& Y) { return !(X == Y); }
	DWORD& operator[](INT Index) { return (&A)[Index & 3]; }
	const DWORD& operator[](INT Index) const { return (&A)[Index & 3]; }
	UBOOL IsValid() const { return (A | B | C | D) != 0; }
	void Invalidate() { A = B = C = D = 0; }

	// The text form: 32 upper-case hexadecimal digits, A first.
	FString String() const;
	// The 16 bytes of the UUID in its standard field order (each word most
	// significant byte first), and back.
	void ToBytes(BYTE Out[16]) const;
	static FGuid FromBytes(const BYTE In[16]);
};

inline DWORD GetTypeHash(const FGuid& G)
{
	return G.A ^ G.B ^ G.C ^ G.D;
}

/*-----------------------------------------------------------------------------
    The generator (the DCE reference algorithm). Timestamps are 100 ns
    intervals since 15 October 1582. The generator's own small random
    stream is separate from every other random stream in the engine.
-----------------------------------------------------------------------------*/

class FGuidGenerator
{
public:
	// Source of the current timestamp.
	typedef QWORD (*FClockFunc)();
	// Source of the local IPv4 address (network byte order, 0 for none).
	typedef DWORD (*FAddressFunc)();

	FGuidGenerator(FClockFunc InClock, FAddressFunc InAddress) : Clock(InClock), Address(InAddress) {}

	// Sets up the random stream and the clock sequence. Init mixes the
	// current timestamp and the process id into the stream; Seed sets its
	// mixing value directly (tests) and reads the clock for time_last.
	void Init();
	void Seed(DWORD RandIrand);
	UBOOL IsInitialised() const { return bInitialised; }

	// Fills 16 bytes with a new UUID, initialising on the first call.
	void Create(BYTE Out[16]);

	// The next 16-bit word of the generator's random stream.
	_WORD RandomWord();

	_WORD GetClockSeq() const { return ClockSeq; }
	QWORD GetTimeLast() const { return TimeLast; }

	// The real timestamp: wall-clock microseconds since 1970, in 100 ns
	// steps since 1582.
	static QWORD SystemTimestamp();

private:
	void NodeIdentifier(BYTE Node[6]);

	FClockFunc Clock;
	FAddressFunc Address;
	QWORD TimeLast = 0;
	_WORD ClockSeq = 0;
	_WORD TimeAdjust = 0;
	DWORD rand_m = 0, rand_ia = 0, rand_ib = 0, rand_irand = 0;
	UBOOL bInitialised = 0;
};

// Offset between 15 October 1582 and 1 January 1970 in 100 ns steps.
enum : QWORD
{
	GUID_EPOCH_OFFSET = 0x01B21DD213814000ull
};

// Fills 16 bytes with a new UUID from the process-wide generator; does
// nothing for a null pointer. Game thread only.
void appGetGUID(void* Out);
FGuid appCreateGuid();
