// Bit stream throughput: single bits, bounded integers, byte runs at odd
// offsets, and the raw bit copy. Rates are in stream bits per second.
#include "ZrBitStream.h"

#include <benchmark/benchmark.h>

#include "BenchSupport.h"

#include <vector>

namespace
{
// The stream benchmarks share this length, 32,768 bits or 4,096 bytes. Writers start a fresh
// stream of that capacity in each pass, while readers go over one seeded buffer of that size, so a
// pass handles close to the same amount in either direction.
enum
{
	STREAM_BITS = 8 * 4096
};

// For benchmarks whose passes all handle the same number of bits. The counter holds the total, and
// kIsRate divides it by the elapsed time. Where the count depends on the values, the benchmark
// adds up the stream's own position instead.
void SetBitRate(benchmark::State& State, SQWORD BitsPerIteration)
{
	State.counters["bits/s"] = benchmark::Counter(
	    static_cast<double>(BitsPerIteration) * static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_WriteBit(benchmark::State& State)
{
	for (auto _ : State)
	{
		FBitWriter W(STREAM_BITS);
		// i & 5 yields 0, 1, 0, 1, 4, 5, 4, 5 and repeats, so WriteBit also gets nonzero values
		// other than 1.
		for (INT i = 0; i < STREAM_BITS; i++)
			W.WriteBit(static_cast<BYTE>(i & 5));
		benchmark::DoNotOptimize(W.GetData());
	}
	SetBitRate(State, STREAM_BITS);
}

void BM_ReadBit(benchmark::State& State)
{
	const std::vector<BYTE> Data = ZrBench::SeededBytes(STREAM_BITS / 8);
	for (auto _ : State)
	{
		FBitReader R(Data.data(), STREAM_BITS);
		DWORD Sum = 0;
		for (INT i = 0; i < STREAM_BITS; i++)
			Sum += R.ReadBit();
		benchmark::DoNotOptimize(Sum);
	}
	SetBitRate(State, STREAM_BITS);
}

// Integers below a maximum: range(0) is the maximum.
void BM_WriteInt(benchmark::State& State)
{
	const DWORD Max = static_cast<DWORD>(State.range(0));
	// Bits needed for values below Max, used to fit the count to the stream: 3 gives 2 bits and
	// 16,384 integers, 1023 gives 10 bits and 3,276. Max must be at least 2, since a width of 0
	// would divide by zero below.
	const INT Width = appCeilLogTwo(Max);
	const INT Count = STREAM_BITS / Width;
	SQWORD Bits = 0;
	for (auto _ : State)
	{
		FBitWriter W(STREAM_BITS);
		DWORD V = 0x9E3779B9u;
		for (INT i = 0; i < Count; i++)
		{
			// The remainder keeps the value below Max, the range WriteInt is told to encode.
			W.WriteInt(V % Max, Max);
			V = V * 1664525u + 1013904223u;
		}
		Bits += W.GetNumBits();
		benchmark::DoNotOptimize(W.GetData());
	}
	State.counters["bits/s"] = benchmark::Counter(static_cast<double>(Bits), benchmark::Counter::kIsRate);
	State.counters["ints/s"] = benchmark::Counter(static_cast<double>(Count) * static_cast<double>(State.iterations()),
	                                              benchmark::Counter::kIsRate);
}

void BM_ReadInt(benchmark::State& State)
{
	const DWORD Max = static_cast<DWORD>(State.range(0));
	const std::vector<BYTE> Data = ZrBench::SeededBytes(STREAM_BITS / 8);
	SQWORD Bits = 0;
	SQWORD Ints = 0;
	for (auto _ : State)
	{
		FBitReader R(Data.data(), STREAM_BITS);
		DWORD Sum = 0;
		// The largest maximum registered needs 31 bits, so with 32 left a read cannot run past the
		// end. How many integers fit depends on the data, hence the separate count.
		while (R.GetBitsLeft() >= 32)
		{
			Sum += R.ReadInt(Max);
			Ints++;
		}
		Bits += R.GetPosBits();
		benchmark::DoNotOptimize(Sum);
	}
	State.counters["bits/s"] = benchmark::Counter(static_cast<double>(Bits), benchmark::Counter::kIsRate);
	State.counters["ints/s"] = benchmark::Counter(static_cast<double>(Ints), benchmark::Counter::kIsRate);
}

// Runs of range(0) bytes written one bit off the byte grid.
void BM_WriteBytesOdd(benchmark::State& State)
{
	const INT Bytes = static_cast<INT>(State.range(0));
	std::vector<BYTE> Src = ZrBench::SeededBytes(static_cast<SIZE_T>(Bytes));
	// Eight bits are held back to leave room for the leading single bit: runs of 64 bytes give
	// 32,760 / 512 = 63 of them.
	const INT Runs = (STREAM_BITS - 8) / (Bytes * 8);
	for (auto _ : State)
	{
		FBitWriter W(STREAM_BITS);
		// This one bit shifts what follows off the byte grid, so each source byte lands across two
		// stream bytes. It is left out of the reported rate.
		W.WriteBit(1);
		for (INT i = 0; i < Runs; i++)
			W.Serialize(Src.data(), Bytes);
		benchmark::DoNotOptimize(W.GetData());
	}
	SetBitRate(State, static_cast<SQWORD>(Runs) * Bytes * 8);
}

void BM_ReadBytesOdd(benchmark::State& State)
{
	const INT Bytes = static_cast<INT>(State.range(0));
	const std::vector<BYTE> Data = ZrBench::SeededBytes(STREAM_BITS / 8);
	std::vector<BYTE> Out(static_cast<SIZE_T>(Bytes));
	const INT Runs = (STREAM_BITS - 8) / (Bytes * 8);
	for (auto _ : State)
	{
		FBitReader R(Data.data(), STREAM_BITS);
		// Skips one bit so that the byte runs start off the grid, as in the write benchmark.
		R.ReadBit();
		for (INT i = 0; i < Runs; i++)
			R.Serialize(Out.data(), Bytes);
		benchmark::DoNotOptimize(Out.data());
	}
	SetBitRate(State, static_cast<SQWORD>(Runs) * Bytes * 8);
}

// The mix a replicated actor update writes: a bit, a field index, a packed
// value, a float.
void BM_WriteMixed(benchmark::State& State)
{
	SQWORD Bits = 0;
	for (auto _ : State)
	{
		FBitWriter W(STREAM_BITS);
		DWORD V = 12345;
		FLOAT F = 1.5f;
		// A round takes at most 1 + 6 + 20 + 32 = 59 bits, so 64 left is enough for a whole one
		// and the writer never overflows.
		while (W.GetBitsLeft() >= 64)
		{
			W.WriteBit(1);
			W.WriteInt(V % 37, 37);
			W.WriteInt(V % 1048576, 1048576);
			W << F;
			V = V * 1664525u + 1013904223u;
		}
		Bits += W.GetNumBits();
		benchmark::DoNotOptimize(W.GetData());
	}
	State.counters["bits/s"] = benchmark::Counter(static_cast<double>(Bits), benchmark::Counter::kIsRate);
}

void BM_BitsCpy(benchmark::State& State)
{
	const INT Count = static_cast<INT>(State.range(0));
	// The two extra bytes cover the starting offsets: 64 bits from offset 5 end at bit 69, in the
	// ninth of 10 bytes.
	const std::vector<BYTE> Src = ZrBench::SeededBytes(static_cast<SIZE_T>(Count / 8 + 2));
	std::vector<BYTE> Dest(static_cast<SIZE_T>(Count / 8 + 2));
	for (auto _ : State)
	{
		// The offsets 5 and 3 differ, so the copy has to shift bits and cannot move whole bytes.
		appBitsCpy(Dest.data(), 5, Src.data(), 3, Count);
		benchmark::DoNotOptimize(Dest.data());
	}
	SetBitRate(State, Count);
}
} // namespace

BENCHMARK(BM_WriteBit);
BENCHMARK(BM_ReadBit);
// The maxima cover a tiny range, a power of two, one just below a power of two, and a 31-bit one.
BENCHMARK(BM_WriteInt)->Arg(3)->Arg(256)->Arg(1023)->Arg(0x7FFFFFFF);
BENCHMARK(BM_ReadInt)->Arg(3)->Arg(256)->Arg(1023)->Arg(0x7FFFFFFF);
BENCHMARK(BM_WriteBytesOdd)->Arg(1)->Arg(4)->Arg(64);
BENCHMARK(BM_ReadBytesOdd)->Arg(1)->Arg(4)->Arg(64);
BENCHMARK(BM_WriteMixed);
BENCHMARK(BM_BitsCpy)->Arg(64)->Arg(4096);
