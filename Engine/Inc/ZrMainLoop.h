// The main loop: ticks the engine frame by frame, measures the tick rate,
// holds the frame rate to the engine's limit, pumps the first viewport's
// input and fills the frame statistics. In benchmark mode it counts the
// frames, ends the run after "SECONDS=" times 30 fixed-step frames and
// writes the benchmark result files when it is destroyed.
#pragma once

#include "ZrEngine.h"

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
