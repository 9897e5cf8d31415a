// Demos: a net driver whose one connection writes its packets to a demo
// file (recording) or reads them from one (playback), the demo file's
// header and record readers, and the demo clock.
#pragma once

#include "ZrNet.h"

class ULevel;

/*-----------------------------------------------------------------------------
    The demo file.

    Header: the 17 signature bytes, their sum (int32), the map, the game
    class, goal score, time limit, client-recording flag, server name, time
    stamp, then a package count and one record (name, GUID, generation) per
    package. Then records to the end of the file: frame time (float), frame
    number (int32), byte count (int32; 0 marks a new frame), the packet.
-----------------------------------------------------------------------------*/

// The signature: "KORRIN DEMO FILE" and the byte 0x1A.
constexpr INT DEMO_SIGNATURE_BYTES = 17;
extern const BYTE GDemoSignature[DEMO_SIGNATURE_BYTES];
// The sum of the signature's byte values.
INT appDemoSignatureSum();

// Most packages a demo header may list.
constexpr INT MAX_DEMO_PACKAGES = 1024;
// The largest packet a record may hold; a larger byte count is damage.
constexpr INT MAX_DEMO_PACKET = 4096;
// Longest string of the header (characters, terminator included).
constexpr INT MAX_DEMO_HEADER_STRING = 1024;

struct FDemoPackage
{
	FString Name;
	FGuid Guid;
	INT Generation = 0;
};
ZR_DECLARE_RELOCATABLE(FDemoPackage)

struct FDemoHeader
{
	FString Map;
	FString GameClass;
	INT GoalScore = 0;
	INT TimeLimit = 0;
	INT ClientRecording = 0;
	FString ServerName;
	FString TimeStamp;
	TArray<FDemoPackage> Packages;
};

// Writes the header, signature first.
void appWriteDemoHeader(FArchive& Ar, FDemoHeader& Header);
// Reads the header (the signature bytes are not looked at, only their sum
// at offset 17); false with Error set when the sum differs, a count or
// string is out of bounds or the file ends early.
UBOOL appReadDemoHeader(FArchive& Ar, FDemoHeader& Header, FString& Error);

// One record's fixed part.
struct FDemoRecordHead
{
	FLOAT FrameTime = 0.f;
	INT Frame = 0;
	INT Count = 0;
};
enum EDemoRead
{
	DEMOREAD_Record, // a record was read
	DEMOREAD_End,    // the file ended where a record would begin
	DEMOREAD_Damaged // a record is cut short, or its values are out of bounds
};
// Reads the next record; Packet gets its bytes (at most MAX_DEMO_PACKET).
// Why says what is damaged.
EDemoRead appReadDemoRecord(FArchive& Ar, FDemoRecordHead& Head, TArray<BYTE>& Packet, FString* Why = nullptr);

/*-----------------------------------------------------------------------------
    UDemoRecDriver.
-----------------------------------------------------------------------------*/

// DemoPath: the demo file (the URL's map part). DemoArchive: the writer
// while recording, the reader while playing back. bTimeDemo: no pacing.
// bDemoEnded: playback has ended (then commands fall through). bLoopDemo:
// playback restarts at the end. bFrameLate: this frame started after its
// recorded time. PlaybackStartTime/Frame: where the frame-rate figure
// starts. FrameDelta: the current frame's time. PendingDelta: recording's
// time since the last recorded frame.
class UDemoRecDriver : public UNetDriver
{
	DECLARE_CLASS(UDemoRecDriver, UNetDriver, CLASS_Transient | CLASS_Config, Engine)
public:
	FString DemoPath;
	FString DemoSpectatorClass;
	FArchive* DemoArchive = nullptr;
	UBOOL bTimeDemo = 0;
	UBOOL bDemoEnded = 0;
	UBOOL bLoopDemo = 0;
	UBOOL bFrameLate = 0;
	DOUBLE PlaybackStartTime = 0.0;
	DOUBLE LastFrameRealTime = 0.0;
	INT DemoFrame = 0;
	INT PlaybackStartFrame = 0;
	FLOAT FrameDelta = 0.f;
	FURL PlaybackURL;
	DOUBLE LastRecordTime = 0.0;
	FLOAT PendingDelta = 0.f;
	// Playback: the header as read; the ending's message and error.
	FDemoHeader Header;
	FString EndMessage;
	FString ReadError;
	// Playback: the frame number of the last record read. The recorder
	// numbers its records with rising frames, one at a time; a record that
	// jumps further ahead is damage (it would be pushed back for ever).
	INT LastRecordFrame = 0;

	UDemoRecDriver();
	void Destroy() override;

	void LowLevelDestroy() override;
	FString LowLevelGetNetworkNumber() override { return FString(); }
	UBOOL InitConnect(FNetworkNotify* InNotify, FURL& ConnectURL, FString& Error) override;
	UBOOL InitListen(FNetworkNotify* InNotify, FURL& ListenURL, FString& Error) override;
	void TickDispatch(FLOAT DeltaTime) override;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	UBOOL IsDemoDriver() override { return 1; }

	UBOOL InitBase(UBOOL bConnect, FNetworkNotify* InNotify, FURL& URL, FString& Error);
	// The demo clock, once per tick before TickDispatch. DeltaTime may be
	// rewritten during playback; true when recording and a frame started.
	UBOOL UpdateDemoTime(FLOAT* DeltaTime, FLOAT TimeDilation);
	ULevel* GetLevel();
	void SpawnDemoRecSpectator(UNetConnection* Connection);
	// Whether the driver records (it has no server connection).
	UBOOL IsRecording() const { return ServerConnection == nullptr; }

private:
	void EndPlayback(const TCHAR* Why);
	// A time demo under EXITAFTERDEMO: the benchmark files of its figure.
	void WriteTimeDemoResults(FLOAT FPS);
};

class UDemoRecConnection : public UNetConnection
{
	DECLARE_CLASS(UDemoRecConnection, UNetConnection, CLASS_Transient | CLASS_Config, Engine)
public:
	UDemoRecConnection() {}
	// Sets up a connection of Driver: no acknowledgements, 512-byte packets.
	void InitDemo(UNetDriver* InDriver, const FURL& InURL);
	FString LowLevelGetRemoteAddress() override { return FString(); }
	FString LowLevelDescribe() override { return FString(TEXT("Demo recording driver connection")); }
	void LowLevelSend(void* Data, INT Count) override;
	void FlushNet() override;
	UBOOL IsNetReady(UBOOL /*Saturate*/) override { return 1; }
	void HandleClientPlayer(APlayerController* Controller) override;
	UDemoRecDriver* GetDriver() { return static_cast<UDemoRecDriver*>(Driver); }
};

// The demo folder's path for a demo name ("../Demos/<name>.demox"); false
// when the name is not a bare name (no folders, no "..", nothing absolute).
UBOOL appDemoFilePath(const TCHAR* Name, FString& OutPath);

// The benchmark files a measured run leaves in the per-user "Benchmark"
// folder: the main loop's benchmark and a time demo write them alike.
// Made at the moment the run ends: the stamp of that moment, the header
// (build, machine, video and the command line with its passwords masked)
// and the folders.
struct FBenchmarkFiles
{
	FString Stamp;
	FString Header;

	explicit FBenchmarkFiles(UBOOL bWithCSVs = 0);
	// "..\\Benchmark\\<Name>" with Line appended (read whole, empty when
	// missing).
	static void AppendTo(const TCHAR* Name, const FString& Line);
	// "..\\Benchmark\\<Folder>\\<Prefix>-<Stamp>.<Extension>".
	FString Stamped(const TCHAR* Folder, const TCHAR* Prefix, const TCHAR* Extension) const;
	// Flushes the log and copies this run's log file to Logs\\korrin-<Stamp>.log.
	void CopyLog() const;
	// UPT: "dummy.ben" holding the figure.
	static void WriteDummy(FLOAT Figure);
};
