// Time-based UUIDs.
#include "ZrGuid.h"

#include "ZrChar.h"
#include "ZrFormat.h"
#include "ZrMem.h"
#include "ZrPlatform.h"

#include <sys/time.h>
#include <unistd.h>

// Builds 16-byte time-based UUIDs and converts them between bytes, four 32-bit words and hex text.
// The two global functions share one lazily built generator, which seeds itself on its first
// Create. Each Create picks a node, reads the clock and compares it with the last reading to
// settle the clock sequence and the tick adjustment, so state carried between calls keeps the
// results apart.
FString FGuid::String() const
{
	return FString::Printf(TEXT("%08X%08X%08X%08X"), A, B, C, D);
}

void FGuid::ToBytes(BYTE Out[16]) const
{
	for (INT i = 0; i < 4; i++)
	{
		// Indexes the four words as an array starting at A, so B, C and D must follow it without
		// gaps. The high byte goes first on any host: 0x01020304 becomes 01 02 03 04.
		const DWORD W = (&A)[i];
		Out[i * 4 + 0] = BYTE(W >> 24);
		Out[i * 4 + 1] = BYTE(W >> 16);
		Out[i * 4 + 2] = BYTE(W >> 8);
		Out[i * 4 + 3] = BYTE(W);
	}
}

FGuid FGuid::FromBytes(const BYTE In[16])
{
	FGuid G;
	for (INT i = 0; i < 4; i++)
		(&G.A)[i] = (DWORD(In[i * 4]) << 24) | (DWORD(In[i * 4 + 1]) << 16) | (DWORD(In[i * 4 + 2]) << 8) |
		            DWORD(In[i * 4 + 3]);
	return G;
}

QWORD FGuidGenerator::SystemTimestamp()
{
	timeval Now;
	gettimeofday(&Now, nullptr);
	// Counts in 100 ns ticks: 2 s and 5 us give 20000050 before the offset is added.
	return QWORD(Now.tv_sec) * 10000000ull + QWORD(Now.tv_usec) * 10ull + GUID_EPOCH_OFFSET;
}

_WORD FGuidGenerator::RandomWord()
{
	rand_m += 7;
	// Wraps by subtraction instead of a modulo: 9970 + 7 = 9977 exceeds the limit and becomes 106.
	if (rand_m > 9972u)
		rand_m -= 9871u;
	rand_ia += 1907;
	if (rand_ia > 99990u)
		rand_ia -= 89989u;
	rand_ib += 73939;
	if (rand_ib > 224728u)
		rand_ib -= 96233u;
	rand_irand = rand_irand * rand_m + rand_ia + rand_ib;
	return _WORD((rand_irand >> 16) ^ (rand_irand & 0x3FFF));
}

void FGuidGenerator::Seed(DWORD RandIrand)
{
	guard(FGuidGenerator::Seed);
	rand_m = 971;
	rand_ia = 11113;
	rand_ib = 104322;
	rand_irand = RandIrand;
	TimeLast = Clock();
	TimeAdjust = 0;
	// Draws from the generator, so the four rand_ values must be set first.
	ClockSeq = RandomWord();
	bInitialised = 1;
	unguard;
}

void FGuidGenerator::Init()
{
	guard(FGuidGenerator::Init);
	const QWORD Now = Clock();
	const DWORD Mix =
	    DWORD(Now & 0xFFFF) ^ DWORD((Now >> 16) & 0xFFFF) ^ DWORD((Now >> 32) & 0xFFFF) ^ DWORD(Now >> 48);
	Seed(4181u + Mix + DWORD(getpid()));
	unguard;
}

void FGuidGenerator::NodeIdentifier(BYTE Node[6])
{
	// The address is in network byte order: its bytes go out as they lie.
	const DWORD IP = Address ? Address() : 0;
	if (IP != 0)
	{
		appMemcpy(Node, &IP, 4);
	}
	else
	{
		const _WORD Hi = RandomWord();
		const _WORD Lo = RandomWord();
		const DWORD R = (DWORD(Hi) << 16) | Lo;
		Node[0] = BYTE(R >> 24);
		Node[1] = BYTE(R >> 16);
		Node[2] = BYTE(R >> 8);
		Node[3] = BYTE(R);
	}
	const _WORD Extra = RandomWord();
	Node[4] = BYTE(Extra >> 8);
	Node[5] = BYTE(Extra);
}

void FGuidGenerator::Create(BYTE Out[16])
{
	guard(FGuidGenerator::Create);
	if (!bInitialised)
		Init();

	BYTE Node[6];
	NodeIdentifier(Node);

	QWORD Now;
	for (;;)
	{
		Now = Clock();
		if (Now < TimeLast)
		{
			// The clock went back: a new clock sequence keeps the UUIDs apart.
			ClockSeq = _WORD((ClockSeq + 1) & 0x3FFF);
			// Zero is skipped: 0x3FFF + 1 masks to 0 and becomes 1.
			if (ClockSeq == 0)
				ClockSeq = 1;
			TimeAdjust = 0;
			break;
		}
		if (Now > TimeLast)
		{
			TimeAdjust = 0;
			break;
		}
		if (TimeAdjust < 32767)
		{
			TimeAdjust++;
			break;
		}
		// Too many in one tick: wait for the clock to move on.
	}
	// Stores the raw reading without TimeAdjust, so the next call compares clock with clock.
	TimeLast = Now;
	const QWORD Stamp = Now + TimeAdjust;

	const DWORD TimeLow = DWORD(Stamp);
	const _WORD TimeMid = _WORD(Stamp >> 32);
	// The top four bits hold version 1: 0x0ABC becomes 0x1ABC.
	const _WORD TimeHiAndVersion = _WORD(((Stamp >> 48) & 0x0FFF) | 0x1000);
	const BYTE ClockSeqHi = BYTE(((ClockSeq >> 8) & 0x3F) | 0x80);
	const BYTE ClockSeqLow = BYTE(ClockSeq & 0xFF);

	Out[0] = BYTE(TimeLow >> 24);
	Out[1] = BYTE(TimeLow >> 16);
	Out[2] = BYTE(TimeLow >> 8);
	Out[3] = BYTE(TimeLow);
	Out[4] = BYTE(TimeMid >> 8);
	Out[5] = BYTE(TimeMid);
	Out[6] = BYTE(TimeHiAndVersion >> 8);
	Out[7] = BYTE(TimeHiAndVersion);
	Out[8] = ClockSeqHi;
	Out[9] = ClockSeqLow;
	appMemcpy(Out + 10, Node, 6);
	unguard;
}

static FGuidGenerator& GlobalGuidGenerator()
{
	static FGuidGenerator Generator(FGuidGenerator::SystemTimestamp, appGetLocalIP);
	return Generator;
}

void appGetGUID(void* Out)
{
	guard(appGetGUID);
	if (!Out)
		return;
	BYTE Bytes[16];
	GlobalGuidGenerator().Create(Bytes);
	appMemcpy(Out, Bytes, 16);
	unguard;
}

FGuid appCreateGuid()
{
	guard(appCreateGuid);
	BYTE Bytes[16];
	appGetGUID(Bytes);
	return FGuid::FromBytes(Bytes);
	unguard;
}
