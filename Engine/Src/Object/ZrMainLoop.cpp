// The main loop.
#include "ZrMainLoop.h"

#include "ZrDemoRecDriver.h"
#include "ZrEngineStats.h"
#include "ZrStats.h"

#include <cmath>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

// Open sets Fd only once non-blocking mode is on, and a failed Open has already put the flags back
// itself.
FStdinCommands::~FStdinCommands()
{
	if (Fd >= 0)
		appRestoreDescriptorFlags();
}

UBOOL FStdinCommands::Open(INT InFd)
{
	guard(FStdinCommands::Open);
	GLog->Log(NAME_Init, TEXT("ServerReadsStdin: Setting stdin non-blocking."));
	// Poll reads the descriptor directly with read(), past the C library, so stdio must not hold
	// input back in a buffer of its own.
	if (InFd == 0)
		setvbuf(stdin, nullptr, _IONBF, 0);
	// F_SETFL replaces the whole set of status flags, so the present ones are fetched to add
	// O_NONBLOCK to them.
	const int Flags = fcntl(InFd, F_GETFL, 0);
	if (Flags == -1)
		return 0;
	// The blocking mode comes back however the process ends, a fatal error
	// or a crash included: the descriptor is shared with the shell.
	appKeepDescriptorFlags(InFd);
	if (fcntl(InFd, F_SETFL, Flags | O_NONBLOCK) == -1)
	{
		appRestoreDescriptorFlags();
		GLog->Log(NAME_Warning, TEXT("Failed to set stdin non-blocking."));
		return 0;
	}
	Fd = InFd;
	bReading = 1;
	return 1;
	unguard;
}

// Makes at most one read a call, so input can't hold up a frame for long. What does not fit waits
// in the descriptor: 300 pending bytes take three calls, of 127, 127 and 46.
void FStdinCommands::Poll(UEngine* Engine)
{
	guard(stdin_reading);
	if (!bReading)
		return;
	ANSICHAR Buffer[128];
	const ssize_t Count = read(Fd, Buffer, 127);
	if (Count < 0)
	{
		const int Error = errno;
		// Nothing typed yet, or a signal broke in: reading goes on at the next call. Any other
		// error ends it for good through bReading.
		if (Error == EAGAIN || Error == EWOULDBLOCK || Error == EINTR)
			return;
		GLog->Logf(NAME_Warning, TEXT("read(stdin) failed! errno=%d"), Error);
		bReading = 0;
		return;
	}
	Feed(Buffer, INT(Count), Engine);
	unguard;
}

// Line and bOverlong outlast the call, so a command split over several reads is put together
// before it runs. The empty line between the two characters of "\r\n" is ignored.
void FStdinCommands::Feed(const ANSICHAR* Bytes, INT Count, UEngine* Engine)
{
	guard(FStdinCommands::Feed);
	for (INT i = 0; i < Count; i++)
	{
		// Going through BYTE keeps characters above 127 positive where ANSICHAR is signed: 0xE9
		// becomes 233.
		const BYTE Byte = BYTE(Bytes[i]);
		if (Byte == '\r' || Byte == '\n')
		{
			if (bOverlong)
				GLog->Logf(NAME_Warning, TEXT("A console line longer than %i characters was dropped"), INT(MAX_LINE));
			else if (Line.Len() && Engine)
				Engine->Exec(*Line, *GLog);
			Line.Empty();
			bOverlong = 0;
			continue;
		}
		if (Byte == 0 || bOverlong)
			continue;
		if (Line.Len() >= MAX_LINE)
		{
			// The whole line is given up rather than cut, since a shortened command could mean
			// something else. The flag swallows the rest up to the line break.
			bOverlong = 1;
			Line.Empty();
			continue;
		}
		Line += FString::Chr(TCHAR(Byte));
	}
	unguard;
}

CMainLoop::CMainLoop(UEngine* InEngine, UBOOL InPumpAndThrottle)
    : Engine(InEngine), bPumpAndThrottle(InPumpAndThrottle)
{
	guard(CMainLoop::CMainLoop);
	check(Engine);
	GIsRunning = 1;
	LastFrameTime = TickRateStartTime = appSeconds();
	BenchmarkSkipFrames = 10;
	BenchmarkTime = 0.f;
	BenchmarkFrameLimit = 0;
	TickRateFrames = 0;
	BenchmarkFrame = 0;

	// A benchmark runs "SECONDS=" seconds of 30 frames. Without a positive
	// value there is nothing to measure: no slots, and the run ends after
	// its first frame.
	INT Seconds = 0;
	if (Parse(appCmdLine(), TEXT("SECONDS="), Seconds))
		BenchmarkFrameLimit = Seconds <= 0 ? 0 : 30 * (Seconds > MAX_BENCHMARK_SECONDS ? MAX_BENCHMARK_SECONDS : Seconds);
	// With SECONDS=60 the limit is 30 * 60 = 1800 frames, which gives 1800 - 10 + 1 = 1791 slots.
	const INT Slots = BenchmarkFrameLimit - BenchmarkSkipFrames + 1;
	if (BenchmarkFrameLimit > 0 && Slots > 0)
	{
		BenchmarkStatLines.AddZeroed(Slots);
		BenchmarkFrameTimes.AddZeroed(Slots);
	}
	LastFrameCycles = appCycles();
	// A fixed seed gives each benchmark run the same sequence of random numbers.
	if (GIsBenchmarking)
		appRandInit(0);
	bRecordMovie = ParseParam(appCmdLine(), TEXT("RECORDMOVIE"));
	// A dedicated server may take console commands on standard input.
	if (!GIsClient && Engine->ServerReadsStdin)
	{
		Stdin = new FStdinCommands();
		if (!Stdin->Open(0))
		{
			delete Stdin;
			Stdin = nullptr;
		}
	}
	unguard;
}

void CMainLoop::RunLoop()
{
	guard(CMainLoop::RunLoop);
	if (!GIsRunning || GIsRequestingExit)
		return;

	GStats.Clear();

	if (Stdin)
		Stdin->Poll(Engine);

	if (GIsBenchmarking)
	{
		// Restarting the clock here leaves the warm-up frames out of the average. With a limit of
		// 1800, time is summed over frames 10 to 1799, which are the 1790 frames
		// WriteBenchmarkResults divides by.
		if (BenchmarkFrame == BenchmarkSkipFrames)
			BenchmarkTime = 0.f;
		else if (BenchmarkFrame > BenchmarkFrameLimit)
			appRequestExit(0);
	}

	DOUBLE Now = appSeconds();
	const FLOAT RealStep = FLOAT(Now - LastFrameTime);

	{
		guard(UpdateWorld);
		if (GUseFixedTimeStep)
		{
			// The world advances by the fixed step however long the frame really took.
			// BenchmarkFrame is counted in this branch only, so a benchmark depends on
			// GUseFixedTimeStep.
			GDeltaTime = GFixedTimeStep;
			GCurrentTime += GFixedTimeStep;
			if (BenchmarkFrame < BenchmarkFrameLimit)
				BenchmarkTime += RealStep;
			BenchmarkFrame++;
		}
		else
		{
			GCurrentTime = Now;
			GDeltaTime = RealStep;
		}
		Engine->Tick(GDeltaTime);
		unguard;
	}

	// The time base went backwards during the tick: start over from now.
	if (appSeconds() < Now)
	{
		Now = appSeconds();
		GCurrentTime = Now;
		TickRateStartTime = Now;
	}

	// This is the time the frame began, so the next RealStep also covers this frame's sleep and
	// message pump.
	LastFrameTime = Now;
	TickRateFrames++;
	if (Now > TickRateStartTime + 1.0)
	{
		Engine->CurrentTickRate = GUseFixedTimeStep ? 1.f / GFixedTimeStep
		                                            : FLOAT(TickRateFrames / (Now - TickRateStartTime));
		TickRateFrames = 0;
		TickRateStartTime = Now;
	}

	if (!GUseFixedTimeStep && bPumpAndThrottle)
	{
		guard(EnforceTickRate);
		const FLOAT MaxTickRate = Engine->GetMaxTickRate();
		if (MaxTickRate > 0.f)
		{
			// Sleeps for what is left of the frame: at 50 ticks a second, with 12 ms used, 20 - 12
			// = 8 ms.
			FLOAT Delta = FLOAT(1.0 / MaxTickRate - (appSeconds() - LastFrameTime));
			appSleep(Delta > 0.f ? Delta : 0.f);
		}
		unguard;
	}

	if (bPumpAndThrottle)
	{
		guard(MessagePump);
		appPumpFirstViewport(Engine);
		unguard;
	}

	if (bRecordMovie)
		appExecFirstViewport(Engine, TEXT("shot"), *GLog);

	// Frame statistics (the counters may not be registered: the checked
	// writes drop them then).
	const DWORD NowCycles = appCycles();
	// Unsigned subtraction gives the right count even when the cycle counter wraps once in
	// between.
	GStats.SetDword(GEngineStats.STATS_Frame_Frame, NowCycles - LastFrameCycles);
	GStats.SetDword(GEngineStats.STATS_Game_Script, GScriptCycles);
	GScriptCycles = 0;
	LastFrameCycles = appCycles();

	if (GIsBenchmarking && BenchmarkStatLines.Num() > 0)
	{
		const INT B = BenchmarkFrame;
		if (B == 1)
		{
			GStats.UpdateString(BenchmarkStatLines(0), 1);
			BenchmarkFrameTimes(0) = 0.f;
		}
		else
		{
			// Frames 2 to 12 all write slot 1, so the warm-up is overwritten. From there the slot
			// is B - 11, so frame 13 fills slot 2, and with a limit of 1800 the last one used is
			// 1789.
			INT Slot = 1;
			if (B - 10 >= 2)
			{
				const INT Last = BenchmarkFrameLimit - 10;
				Slot = (B - 10 < Last ? B - 10 : Last) - 1;
			}
			if (BenchmarkStatLines.IsValidIndex(Slot))
			{
				GStats.UpdateString(BenchmarkStatLines(Slot), 0);
				BenchmarkFrameTimes(Slot) =
				    FLOAT(DOUBLE(GStats.GetDword(GEngineStats.STATS_Frame_Frame)) * GSecondsPerCycle * 1000.0);
			}
		}
	}
	unguard;
}

// The results are written while the slots still hold their lines and Engine can still be asked for
// the map name, so Engine must outlive the loop.
CMainLoop::~CMainLoop()
{
	guard(CMainLoop::~CMainLoop);
	GIsRunning = 0;
	delete Stdin;
	Stdin = nullptr;
	if (GIsBenchmarking)
		WriteBenchmarkResults();
	BenchmarkStatLines.Empty();
	BenchmarkFrameTimes.Empty();
	unguard;
}

void CMainLoop::WriteBenchmarkResults()
{
	guard(CMainLoop::WriteBenchmarkResults);
	const INT N = BenchmarkFrameLimit - BenchmarkSkipFrames;
	if (N <= 0 || BenchmarkStatLines.Num() < N)
	{
		debugf(TEXT("Benchmark: no frames measured (a positive SECONDS= is needed); no results written"));
		return;
	}
	const UBOOL OnlyLow = ParseParam(appCmdLine(), TEXT("ONLYLOGLOWFPS"));

	// A dedicated server has no viewport and so no map to name.
	FString MapName(TEXT("Unknown"));
	appFirstViewportMapName(Engine, MapName);

	const FBenchmarkFiles Files(1);
	const FString& Header = Files.Header;
	FString Text = Header;
	FString Low;
	if (OnlyLow)
	{
		INT High = 0;
		for (INT i = 1; i < N; i++)
			if (BenchmarkFrameTimes(i) > 100.f)
				High++;
		Low = FString::Printf(TEXT("High frametimes: %i / %i == %f percent \r\n\r\n"), High, N,
		                      DOUBLE(FLOAT(High) * 100.f / FLOAT(N)));
		Text += Low;
	}

	const FLOAT Average = FLOAT(N) / BenchmarkTime;
	FLOAT Cap = 0.f;
	if (!Parse(appCmdLine(), TEXT("MAXFPS="), Cap) || !(Cap > 0.f))
		Cap = 80.f;
	const FLOAT Floor = 1000.f / Cap;
	FLOAT Sum = 0.f, MinFps = 1000.f, MaxFps = 0.f;
	for (INT i = 1; i < N; i++)
	{
		const FLOAT T = BenchmarkFrameTimes(i);
		const FLOAT F = 1000.f / T;
		// A frame quicker than the cap allows counts as if it ran at the cap. At 80 fps Floor is
		// 12.5 ms, so a 5 ms frame adds 12.5 and a 20 ms frame adds 20: very fast frames can't
		// make up for slow ones in Score.
		Sum += T > Floor ? T : Floor;
		MinFps = F < MinFps ? F : MinFps;
		MaxFps = F > MaxFps ? F : MaxFps;
	}
	const FLOAT Score = FLOAT(N) / Sum * 1000.f;
	// The generator was seeded with 0, so this number depends on how many were drawn during the
	// run. Differing values in two logs show that the runs did not play out alike.
	const INT R = appRand();

	for (INT i = 0; i < N; i++)
		if (!OnlyLow || i == 0 || BenchmarkFrameTimes(i) > 100.f)
			Text += BenchmarkStatLines(i);

	appSaveStringToFile(Text, *Files.Stamped(TEXT("CSVs"), TEXT("stats"), TEXT("csv")));

	FBenchmarkFiles::AppendTo(TEXT("benchmark.log"),
	                          FString::Printf(TEXT("%f / %f / %f fps -- Score = %f        rand[%i]\r\n"), DOUBLE(MinFps),
	                                          DOUBLE(Average), DOUBLE(MaxFps), DOUBLE(Score), R));

	Text = Header;
	if (OnlyLow)
		Text += Low;
	Text += FString::Printf(TEXT("%f / %f / %f fps         rand[%i]\r\nScore = %f\r\n"), DOUBLE(MinFps),
	                        DOUBLE(Average), DOUBLE(MaxFps), R, DOUBLE(Score));
	appSaveStringToFile(Text, *Files.Stamped(TEXT("Results"), TEXT("avgfps"), TEXT("log")));

	FBenchmarkFiles::AppendTo(TEXT("lowframerate.log"),
	                          FString::Printf(TEXT("%s\r\n%f / %f / %f fps\r\nScore = %f\r\n%s\r\n"), *MapName,
	                                          DOUBLE(MinFps), DOUBLE(Average), DOUBLE(MaxFps), DOUBLE(Score), *Low));

	FBenchmarkFiles::WriteDummy(Average);
	Files.CopyLog();
	unguard;
}

void MainLoop(UEngine* Engine)
{
	guard(MainLoop);
	check(Engine);
	// The memory comes from GMalloc through placement new, so the destructor is called by hand
	// below and the block goes back to GMalloc; a plain delete would not match.
	CMainLoop* Loop = new (GMalloc->Malloc(sizeof(CMainLoop), TEXT("new"))) CMainLoop(Engine, 1);
	while (GIsRunning && !GIsRequestingExit)
	{
		Loop->RunLoop();
		appPollExitSignals();
	}
	Loop->~CMainLoop();
	GMalloc->Free(Loop);
	unguard;
}
