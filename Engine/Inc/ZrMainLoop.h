// The main loop: ticks the engine frame by frame, measures the tick rate,
// holds the frame rate to the engine's limit, pumps the first viewport's
// input and fills the frame statistics. In benchmark mode it counts the
// frames, ends the run after "SECONDS=" times 30 fixed-step frames and
// writes the benchmark result files when it is destroyed.
#pragma once

#include "ZrEngine.h"

// A dedicated server's console on standard input: each pass reads what is
// waiting without blocking, and every completed line runs through the
// engine's Exec with GLog as its output (the result is not used).
class FStdinCommands
{
public:
	// Lines longer than this many characters are dropped whole, with a
	// warning, instead of growing without end.
	enum
	{
		MAX_LINE = 4096
	};
	FStdinCommands() {}
	// Puts the descriptor back into blocking mode when it was switched.
	~FStdinCommands();
	FStdinCommands(const FStdinCommands&) = delete;
	FStdinCommands& operator=(const FStdinCommands&) = delete;

	// Switches Fd to non-blocking reads ("ServerReadsStdin: Setting stdin
	// non-blocking."); false when it cannot be read that way.
	UBOOL Open(INT Fd);
	// One read of at most 127 bytes; the completed lines go to Engine. A
	// read error other than "nothing waiting" stops reading for good.
	void Poll(UEngine* Engine);
	// The bytes of one read, each an 8-bit character: at every carriage
	// return or line feed the line so far, when not empty, runs; the rest
	// waits for a later read.
	void Feed(const ANSICHAR* Bytes, INT Count, UEngine* Engine);
	UBOOL IsReading() const { return bReading; }

private:
	INT Fd = -1;
	UBOOL bReading = 0;
	UBOOL bOverlong = 0;
	FString Line;
};

class CMainLoop
{
public:
	UEngine* Engine;
	UBOOL bPumpAndThrottle;
	DOUBLE LastFrameTime;
	DOUBLE TickRateStartTime;
	INT TickRateFrames;
	DWORD LastFrameCycles;
	INT BenchmarkFrame;
	INT BenchmarkSkipFrames;
	INT BenchmarkFrameLimit;
	FLOAT BenchmarkTime;
	TArray<FString> BenchmarkStatLines;
	TArray<FLOAT> BenchmarkFrameTimes;
	UBOOL bRecordMovie;
	// A dedicated server's console (ServerReadsStdin); null otherwise.
	FStdinCommands* Stdin = nullptr;

	// The longest benchmark accepted ("SECONDS=" above it is cut).
	enum
	{
		MAX_BENCHMARK_SECONDS = 3600
	};

	CMainLoop(UEngine* InEngine, UBOOL InPumpAndThrottle);
	// Ends the run; writes the benchmark results when benchmarking.
	~CMainLoop();
	CMainLoop(const CMainLoop&) = delete;
	CMainLoop& operator=(const CMainLoop&) = delete;

	// Runs one frame.
	void RunLoop();

private:
	void WriteBenchmarkResults();
};

// Runs the engine until an exit is requested or the run is stopped.
void MainLoop(UEngine* Engine);
