// Demos with the generated Engine.q and TestGame loaded (in a fresh
// process, as the replication tests): a dedicated server in the box room
// records a TestNetActor whose values change every frame into a real demo
// file; the demo driver plays the file back into the same level, where the
// actor's copy must take the recorded values frame by frame. Damaged copies
// of the file end playback with an error, never a crash; the recording
// clock keeps the server's tick rate.
#include "EngineTestSupport.h"
#include "Level/LevelTestSupport.h"
#include "NetTestKit.h"
#include "Object/BasePackagesSupport.h"
#include "Object/HeadlessClient.h"
#include "SkAssembler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

using ZrBaseTest::ChildPassed;
using ZrBaseTest::EndChild;
using ZrBaseTest::FBaseLoad;
using ZrBaseTest::Narrow;
using ZrBaseTest::RunChild;
using ZrBaseTest::SystemDir;

namespace
{
using ZrEngineTest::Field;

// The playback's owner: takes every channel, keeps the control lines, and
// spawns the copies in the level.
class FPlayNotify : public FNetworkNotify
{
public:
	ULevel* Level;
	std::vector<std::string> Lines;
	explicit FPlayNotify(ULevel* InLevel) : Level(InLevel) {}
	EAcceptConnection NotifyAcceptingConnection() override { return ACCEPTC_Reject; }
	void NotifyAcceptedConnection(UNetConnection*) override {}
	UBOOL NotifyAcceptingChannel(UChannel*) override { return 1; }
	ULevel* NotifyGetLevel() override { return Level; }
	void NotifyReceivedText(UNetConnection*, const TCHAR* Text) override { Lines.push_back(Narrow(Text)); }
	void NotifyReceivedFile(UNetConnection*, INT, const TCHAR*, UBOOL, INT) override {}
	UBOOL NotifySendingFile(UNetConnection*, FGuid) override { return 0; }
	void NotifyProgress(const TCHAR*, const TCHAR*, const TCHAR*, FLOAT) override {}
};

class FDemoWorld
{
public:
	ZrNetTest::FTestClock Clock;
	ZrNetTest::FTestPair* Pair = nullptr;
	ULevel* Level = nullptr;
	UObject* Game = nullptr;
	std::string Dir;

	bool Start(FBaseLoad& Load)
	{
		if (!(Load.Start() && UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning) &&
		      UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning) &&
		      UObject::LoadPackage(nullptr, TEXT("TestGame"), LF_NoWarning)))
			return false;
		GIsScriptable = 1;
		appInitEngineNames();
		Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
		const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/BoxRoom.krv");
		UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning);
		Level = Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
		if (!Level)
			return false;
		ZrNetTest::EnsureNetObjects();
		Pair = new ZrNetTest::FTestPair();
		Pair->ServerDriver->Notify = Level;
		UPackageMap* Master = Pair->ServerDriver->MasterMap;
		UObject::BeginLoad();
		Master->AddLinker(Level->GetLinker());
		Master->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("Engine"), LF_NoWarning, nullptr, nullptr));
		Master->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("TestGame"), LF_NoWarning, nullptr, nullptr));
		UObject::EndLoad();
		Master->Compute();
		Level->NetDriver = Pair->ServerDriver;
		Level->GetLevelInfo()->NetMode = NM_DedicatedServer;
		Level->GetLevelInfo()->bPlayBegun = 1;
		char Template[] = "/tmp/zrdemoXXXXXX";
		if (!mkdtemp(Template))
			return false;
		Dir = Template;
		return true;
	}
	// The child ends without running destructors: the tests remove the
	// folder before they end.
	void RemoveDir()
	{
		if (!Dir.empty())
			std::system(("rm -rf '" + Dir + "'").c_str());
		Dir.clear();
	}
	~FDemoWorld()
	{
		if (Level)
		{
			Level->NetDriver = nullptr;
			Level->DemoRecDriver = nullptr;
		}
		delete Pair;
		if (!Dir.empty())
			std::system(("rm -rf '" + Dir + "'").c_str());
	}
	UClass* Class(const TCHAR* Name) { return FindObject<UClass>(Game, Name); }
	FString File(const char* Name) { return FString(appFromAnsi((Dir + "/" + Name).c_str())); }
};

std::vector<BYTE> ReadAll(const FString& Path)
{
	std::vector<BYTE> Out;
	if (FILE* F = std::fopen(Narrow(*Path).c_str(), "rb"))
	{
		BYTE Buf[4096];
		size_t N;
		while ((N = std::fread(Buf, 1, sizeof(Buf), F)) > 0)
			Out.insert(Out.end(), Buf, Buf + N);
		std::fclose(F);
	}
	return Out;
}

void WriteAll(const FString& Path, const std::vector<BYTE>& Bytes)
{
	FILE* F = std::fopen(Narrow(*Path).c_str(), "wb");
	ASSERT_NE(F, nullptr);
	if (!Bytes.empty())
		std::fwrite(Bytes.data(), 1, Bytes.size(), F);
	std::fclose(F);
}

// A recording of Count frames of 0.05 s that carry no packets.
bool WriteEmptyFrames(const FString& Path, INT Count)
{
	FArchive* Ar = GFileManager->CreateFileWriter(*Path);
	if (!Ar)
		return false;
	FDemoHeader H;
	appWriteDemoHeader(*Ar, H);
	for (INT f = 1; f <= Count; f++)
	{
		FLOAT Time = 0.05f;
		INT Zero = 0;
		*Ar << Time << f << Zero;
	}
	delete Ar;
	return true;
}

constexpr INT Frames = 20;

// Records Frames frames of a TestNetActor whose Counter is 3 x the frame
// number and whose Label names the frame.
void Record(FDemoWorld& W, const FString& Path)
{
	UDemoRecDriver* Rec = ConstructObject<UDemoRecDriver>(UDemoRecDriver::StaticClass());
	FURL U;
	U.Map = Path;
	FString Error;
	ASSERT_TRUE(Rec->InitListen(W.Level, U, Error)) << Narrow(*Error);
	W.Level->DemoRecDriver = Rec;
	AActor* A = W.Level->SpawnActor(W.Class(TEXT("TestNetActor")), NAME_None, FVector(10, 20, 30), FRotator(0, 0, 0),
	                                nullptr, 1);
	ASSERT_NE(A, nullptr);
	A->RemoteRole = ROLE_SimulatedProxy;
	A->bRelevantToAll = 1;
	for (INT f = 1; f <= Frames; f++)
	{
		Field<INT>(A, TEXT("Counter")) = 3 * f;
		Field<FString>(A, TEXT("Label")) = FString::Printf(TEXT("frame%i"), f);
		FLOAT Dt = 0.05f;
		ZrNetTest::FTestClock::Now += Dt;
		// A replicated call of frame 10 goes into the recording too.
		if (f == 10)
		{
			UFunction* F = A->FindFunctionChecked(FName(TEXT("ClientPing")));
			INT Parms[4] = {7, 0, 0, 0};
			A->ProcessEvent(F, Parms);
		}
		// A dedicated server records every tick.
		EXPECT_TRUE(Rec->UpdateDemoTime(&Dt, 1.f));
		Rec->TickDispatch(Dt);
		W.Level->TickDemoRecord(Dt);
		Rec->TickFlush();
	}
	EXPECT_EQ(Rec->DemoFrame, Frames);
	W.Level->DemoRecDriver = nullptr;
	appNetDestroyObject(Rec);
	W.Level->DestroyActor(A);
}

// The copy of TestNetActor that playback made, if any.
AActor* CopyOf(UDemoRecDriver* Play, UClass* C)
{
	UNetConnection* Conn = Play->ServerConnection;
	for (INT i = 0; Conn && i < MAX_CHANNELS; i++)
		if (UActorChannel* Ch = Cast<UActorChannel>(Conn->Channels[i]))
			if (Ch->Actor && Ch->Actor->GetClass() == C)
				return Ch->Actor;
	return nullptr;
}

// Plays Path back (as a time demo) into the level; Each is called after
// every tick. Returns the driver, still alive, for inspection; null when
// the file was refused (Error says why).
UDemoRecDriver* Play(FDemoWorld& W, FPlayNotify& Notify, const FString& Path, FString& Error,
                     const std::function<void(UDemoRecDriver*)>& Each = nullptr)
{
	UDemoRecDriver* Driver = ConstructObject<UDemoRecDriver>(UDemoRecDriver::StaticClass());
	FURL U;
	U.Map = Path;
	U.AddOption(TEXT("timedemo"));
	if (!Driver->InitConnect(&Notify, U, Error))
	{
		appNetDestroyObject(Driver);
		return nullptr;
	}
	W.Level->NetDriver = nullptr;
	W.Level->GetLevelInfo()->NetMode = NM_Client;
	W.Level->DemoRecDriver = Driver;
	for (INT Tick = 0; Tick < 400 && Driver->ServerConnection->State != USOCK_Closed; Tick++)
	{
		FLOAT Dt = 0.05f;
		ZrNetTest::FTestClock::Now += Dt;
		Driver->UpdateDemoTime(&Dt, 1.f);
		Driver->TickDispatch(Dt);
		Driver->TickFlush();
		// The recorded player would open the connection; this recording
		// has none, so the test opens it once the welcome has arrived.
		// The package list is the one the demo pending level builds from
		// the USES lines and the map load computes: the server's.
		if (Driver->ServerConnection->State == USOCK_Pending && !Notify.Lines.empty() &&
		    Notify.Lines.back().rfind("WELCOME", 0) == 0)
		{
			Driver->ServerConnection->PackageMap->Copy(W.Pair->ServerDriver->MasterMap);
			Driver->ServerConnection->State = USOCK_Open;
		}
		if (Each)
			Each(Driver);
	}
	W.Level->DemoRecDriver = nullptr;
	W.Level->NetDriver = W.Pair->ServerDriver;
	W.Level->GetLevelInfo()->NetMode = NM_DedicatedServer;
	return Driver;
}
} // namespace

TEST(DemoChild, RecordAndPlayBack)
{
	FBaseLoad Load;
	FDemoWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestNetActor"));
	ASSERT_NE(C, nullptr);
	const FString Path = W.File("good.demox");
	Record(W, Path);
	if (HasFatalFailure())
		return;

	// The header as the demo browser reads it.
	{
		FArchive* Ar = GFileManager->CreateFileReader(*Path);
		ASSERT_NE(Ar, nullptr);
		FDemoHeader H;
		FString Error;
		EXPECT_TRUE(appReadDemoHeader(*Ar, H, Error)) << Narrow(*Error);
		EXPECT_EQ(H.ClientRecording, 0);
		// The server's package list: the map's and the script packages.
		std::vector<std::string> Names;
		for (INT i = 0; i < H.Packages.Num(); i++)
			Names.push_back(Narrow(*H.Packages(i).Name));
		EXPECT_NE(std::find(Names.begin(), Names.end(), "Engine"), Names.end());
		EXPECT_NE(std::find(Names.begin(), Names.end(), "TestGame"), Names.end());
		// Records: the packets of InitListen carry frame 0; then each frame
		// starts with its marker; frames rise one by one.
		INT Last = 0, Markers = 0;
		FDemoRecordHead Head;
		TArray<BYTE> Packet;
		EDemoRead R;
		while ((R = appReadDemoRecord(*Ar, Head, Packet)) == DEMOREAD_Record)
		{
			EXPECT_TRUE(Head.Frame == Last || Head.Frame == Last + 1) << Head.Frame;
			if (Head.Count == 0)
			{
				Markers++;
				EXPECT_EQ(Head.Frame, Last + 1);
				EXPECT_FLOAT_EQ(Head.FrameTime, 0.05f);
			}
			else if (Last == 0)
			{
				EXPECT_EQ(Head.Frame, 0);
			}

			Last = Head.Frame;
		}
		EXPECT_EQ(R, DEMOREAD_End);
		EXPECT_EQ(Markers, Frames);
		delete Ar;
	}

	// Playback: the recorded lines arrive, and from the frame the copy
	// exists on, its values are those of the frame it shows.
	FPlayNotify Notify(W.Level);
	FString Error;
	ZrLevelTest::FLevelLog Log;
	std::vector<std::pair<INT, INT>> Seen; // frame, counter
	std::vector<std::string> Labels;
	UDemoRecDriver* Driver = Play(W, Notify, Path, Error,
	                              [&](UDemoRecDriver* D)
	                              {
		                              if (AActor* Copy = CopyOf(D, C))
			                              if (D->ServerConnection->State == USOCK_Open)
			                              {
				                              Seen.push_back({D->DemoFrame, Field<INT>(Copy, TEXT("Counter"))});
				                              Labels.push_back(Narrow(*Field<FString>(Copy, TEXT("Label"))));
			                              }
	                              });
	ASSERT_NE(Driver, nullptr) << Narrow(*Error);
	ASSERT_GE(Notify.Lines.size(), 4u);
	EXPECT_EQ(Notify.Lines[0].rfind("USES ", 0), 0u) << Notify.Lines[0];
	EXPECT_EQ(Notify.Lines.back().rfind("WELCOME LEVEL=BoxRoom", 0), 0u) << Notify.Lines.back();
	EXPECT_NE(Notify.Lines.back().find("SERVERDEMO TICKRATE="), std::string::npos);
	EXPECT_TRUE(Driver->bDemoEnded);
	EXPECT_EQ(Driver->ServerConnection->State, USOCK_Closed);
	EXPECT_EQ(Narrow(*Driver->ReadError), "");
	EXPECT_NE(Narrow(*Driver->EndMessage).find("fps)"), std::string::npos) << Narrow(*Driver->EndMessage);
	ASSERT_GE(Seen.size(), size_t(Frames / 2));
	for (size_t i = 0; i < Seen.size(); i++)
	{
		if (Seen[i].first > Frames)
			break;
		EXPECT_EQ(Seen[i].second, 3 * Seen[i].first) << "frame " << Seen[i].first;
		EXPECT_EQ(Labels[i], "frame" + std::to_string(Seen[i].first));
	}
	// The recorded call ran on the copy once, with its argument.
	EXPECT_EQ(std::count(Log.Script.begin(), Log.Script.end(), std::string("ClientPing 7")), 1);
	// After the end, every command falls through the driver.
	FStringOutputDevice Out;
	EXPECT_FALSE(Driver->Exec(TEXT("STOPDEMO"), Out));
	EXPECT_FALSE(Driver->Exec(TEXT("DEMOREC"), Out));
	appNetDestroyObject(Driver);
	W.RemoveDir();
	EndChild();
}

TEST(Demo, RecordAndPlayBack)
{
	EXPECT_EQ(RunChild("DemoChild.RecordAndPlayBack", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// Damaged copies of a good recording: refused at the header, or ended
// during playback with the reason kept; never a crash or a hang.
TEST(DemoChild, DamagedFiles)
{
	FBaseLoad Load;
	FDemoWorld W;
	ASSERT_TRUE(W.Start(Load));
	const FString Path = W.File("good.demox");
	Record(W, Path);
	if (HasFatalFailure())
		return;
	const std::vector<BYTE> Good = ReadAll(Path);
	ASSERT_GT(Good.size(), 200u);
	// Where the records start: the header's length.
	FArchive* Ar = GFileManager->CreateFileReader(*Path);
	ASSERT_NE(Ar, nullptr);
	FDemoHeader H;
	FString HeaderError;
	ASSERT_TRUE(appReadDemoHeader(*Ar, H, HeaderError));
	const size_t Records = size_t(Ar->Tell());
	delete Ar;

	auto Put32 = [](std::vector<BYTE>& B, size_t At, DWORD V) { appMemcpy(&B[At], &V, 4); };
	// A header of its own whose package count (its last field) is huge.
	std::vector<BYTE> BigCount;
	{
		FBufferArchive Buf;
		FDemoHeader Big;
		appWriteDemoHeader(Buf, Big);
		BigCount.assign(Buf.GetData(), Buf.GetData() + Buf.Num());
		Put32(BigCount, BigCount.size() - 4, 0x7FFFFFFF);
	}
	struct FCase
	{
		const char* Name;
		std::function<void(std::vector<BYTE>&)> Damage;
		const char* OpenError; // refused by InitConnect with this text, or null
		bool bEndsWithError;   // played, but ends with a read error
	};
	const FCase Cases[] = {
	    {"empty file", [](std::vector<BYTE>& B) { B.clear(); }, "Incompatible Demo file (probably an earlier version)",
	     false},
	    {"signature sum differs", [&](std::vector<BYTE>& B) { Put32(B, 17, 1234); },
	     "Incompatible Demo file (probably an earlier version)", false},
	    {"signature bytes altered, sum kept",
	     [](std::vector<BYTE>& B)
	     {
		     B[0] = 'X';
		     B[1] = 'Y';
	     },
	     nullptr, false},
	    {"cut inside the header", [&](std::vector<BYTE>& B) { B.resize(30); }, "Damaged demo file header", false},
	    {"huge package count", [&](std::vector<BYTE>& B) { B = BigCount; }, "Damaged demo file header", false},
	    {"cut inside a record's fixed part", [&](std::vector<BYTE>& B) { B.resize(Records + 5); }, nullptr, true},
	    {"cut inside a packet", [&](std::vector<BYTE>& B) { B.resize(Records + 12 + 5); }, nullptr, true},
	    {"byte count above the packet limit", [&](std::vector<BYTE>& B) { Put32(B, Records + 8, 0x7FFFFFFF); }, nullptr,
	     true},
	    {"negative byte count", [&](std::vector<BYTE>& B) { Put32(B, Records + 8, 0xFFFFFFF0u); }, nullptr, true},
	    {"frame time not a number", [&](std::vector<BYTE>& B) { Put32(B, Records, 0x7FC00000u); }, nullptr, true},
	    {"negative frame number", [&](std::vector<BYTE>& B) { Put32(B, Records + 4, 0x80000000u); }, nullptr, true},
	    {"garbage packets",
	     [&](std::vector<BYTE>& B)
	     {
		     DWORD Seed = 7;
		     for (size_t i = Records + 12; i < B.size(); i++)
		     {
			     Seed = Seed * 1103515245u + 12345u;
			     if ((Seed >> 24) < 40)
				     B[i] = BYTE(Seed >> 16);
		     }
	     },
	     nullptr, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		std::vector<BYTE> Bytes = Good;
		Case.Damage(Bytes);
		const FString Damaged = W.File("damaged.demox");
		WriteAll(Damaged, Bytes);
		FPlayNotify Notify(W.Level);
		FString Error;
		UDemoRecDriver* Driver = Play(W, Notify, Damaged, Error);
		if (Case.OpenError)
		{
			EXPECT_EQ(Driver, nullptr);
			EXPECT_EQ(Narrow(*Error), Case.OpenError);
			continue;
		}
		ASSERT_NE(Driver, nullptr) << Narrow(*Error);
		EXPECT_TRUE(Driver->bDemoEnded);
		EXPECT_EQ(Driver->ServerConnection->State, USOCK_Closed);
		if (Case.bEndsWithError)
		{
			EXPECT_NE(Narrow(*Driver->ReadError), "");
		}
		else if (std::string(Case.Name) != "garbage packets")
		{
			EXPECT_EQ(Narrow(*Driver->ReadError), "");
		}
		appNetDestroyObject(Driver);
	}

	// A record whose frame number jumps ahead of the one before it by more
	// than a frame would wait for ever: playback ends with the error at once.
	size_t MarkerAt = 0;
	INT MarkerFrame = 0;
	for (size_t At = Records; At + 12 <= Good.size();)
	{
		INT Frame, Count;
		appMemcpy(&Frame, &Good[At + 4], 4);
		appMemcpy(&Count, &Good[At + 8], 4);
		if (Count == 0 && Frame == 5)
		{
			MarkerAt = At;
			MarkerFrame = Frame;
			break;
		}
		At += 12 + size_t(Count);
	}
	ASSERT_NE(MarkerAt, 0u);
	for (const DWORD Jump : {0x7FFFFFFFu, DWORD(MarkerFrame + 1)})
	{
		SCOPED_TRACE(Jump);
		std::vector<BYTE> Bytes = Good;
		Put32(Bytes, MarkerAt + 4, Jump);
		const FString Damaged = W.File("jump.demox");
		WriteAll(Damaged, Bytes);
		FPlayNotify Notify(W.Level);
		FString Error;
		const DOUBLE Start = appSeconds();
		UDemoRecDriver* Driver = Play(W, Notify, Damaged, Error);
		ASSERT_NE(Driver, nullptr) << Narrow(*Error);
		EXPECT_LT(appSeconds() - Start, 1.0);
		EXPECT_TRUE(Driver->bDemoEnded);
		EXPECT_EQ(Driver->ServerConnection->State, USOCK_Closed);
		EXPECT_EQ(Narrow(*Driver->ReadError), "Demo record with a bad frame number");
		EXPECT_LE(Driver->DemoFrame, MarkerFrame + 1);
		appNetDestroyObject(Driver);
	}
	W.RemoveDir();
	EndChild();
}

TEST(Demo, DamagedFiles)
{
	EXPECT_EQ(RunChild("DemoChild.DamagedFiles", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

namespace
{
// A player controller whose ClientMessage logs its text (ScriptLog).
UClass* DemoMessageControllerClass()
{
	FScriptClassBuilder B(TEXT("DemoTestScripts"), TEXT("DemoMsgController"), APlayerController::StaticClass());
	UFunction* F = B.AddFunction(TEXT("ClientMessage"));
	UProperty* S = B.AddParm(F, TEXT("S"), FSkType::String());
	B.AddParm(F, TEXT("Type"), FSkType::Name());
	FScriptAssembler A;
	A.Native(231).LocalVar(S).NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}
} // namespace

// The demo pending level checks the recorded package list: the recording's
// own lines find every package here and welcome it without a download; a
// list longer than any recording holds is refused; each missing package
// tells the player, and the error is the last one's; while files are
// pending the recording stands still.
TEST(DemoChild, PendingLevelChecksTheRecordedPackages)
{
	FBaseLoad Load;
	FDemoWorld W;
	ASSERT_TRUE(W.Start(Load));
	const FString Path = W.File("pending.demox");
	Record(W, Path);
	if (HasFatalFailure())
		return;
	// The demo driver named as the shipped configuration names it.
	const std::string IniPath = W.Dir + "/Demo.ini";
	if (FILE* Ini = std::fopen(IniPath.c_str(), "w"))
	{
		std::fputs("[Engine.Engine]\nDemoRecordingDevice=Engine.DemoRecDriver\n", Ini);
		std::fclose(Ini);
	}
	const FString IniWide(appFromAnsi(IniPath.c_str()));
	FConfigCacheIni* Config = new FConfigCacheIni();
	Config->Init(*IniWide, *IniWide, 0);
	FConfigCache* const SavedConfig = GConfig;
	const FString SavedIni = GIni;
	const UBOOL SavedStarted = GIsStarted;
	GConfig = Config;
	appStrcpy(GIni, *IniWide);
	// The messages are the localized ones, and the map is found where the
	// game keeps its maps.
	GIsStarted = 1;
	GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/*.krv"));
	UObject* Transient = UObject::GetTransientPackage();
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
	UHeadlessClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), Transient);
	Client->Engine = Engine;
	Engine->Client = Client;
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	if (Client->Viewports.FindItemIndex(Viewport) == INDEX_NONE)
		Client->Viewports.AddItem(Viewport);
	APlayerController* Player =
	    static_cast<APlayerController*>(UObject::StaticConstructObject(DemoMessageControllerClass(), Transient));
	Player->ScriptInit(W.Level->GetLevelInfo());
	Player->AddToRoot();
	Viewport->Actor = Player;
	FURL U;
	U.Map = Path;
	U.AddOption(TEXT("timedemo"));
	auto Open = [&]()
	{
		UDemoPlayPendingLevel* P = UDemoPlayPendingLevel::Create(Engine, U);
		EXPECT_EQ(Narrow(*P->Error), "");
		EXPECT_NE(P->DemoRecDriver, nullptr);
		return P;
	};
	auto Close = [](UDemoPlayPendingLevel* P)
	{
		if (P->DemoRecDriver)
			appNetDestroyObject(P->DemoRecDriver);
		P->DemoRecDriver = nullptr;
		appNetDestroyObject(P);
	};

	// The recording's own lines: every package is here.
	{
		UDemoPlayPendingLevel* P = Open();
		ASSERT_NE(P->DemoRecDriver, nullptr);
		UNetConnection* Conn = P->DemoRecDriver->ServerConnection;
		for (INT Tick = 0; Tick < 50 && !P->bWelcomed && !P->Error.Len(); Tick++)
		{
			ZrNetTest::FTestClock::Now += 0.05;
			P->Tick(0.05f);
		}
		EXPECT_TRUE(P->bWelcomed);
		EXPECT_EQ(Narrow(*P->Error), "");
		EXPECT_EQ(P->PendingFiles, 0);
		EXPECT_EQ(Conn->Download, nullptr);
		EXPECT_EQ(Narrow(*P->URL.Map), "BoxRoom");
		EXPECT_GE(Conn->PackageMap->List.Num(), 3);

		// Files pending: the recording's frame does not move on.
		auto* Demo = static_cast<UDemoRecDriver*>(P->DemoRecDriver);
		const INT Frame = Demo->DemoFrame;
		P->PendingFiles = 1;
		for (INT Tick = 0; Tick < 5; Tick++)
		{
			ZrNetTest::FTestClock::Now += 0.05;
			P->Tick(0.05f);
		}
		EXPECT_EQ(Demo->DemoFrame, Frame);
		P->PendingFiles = 0;
		for (INT Tick = 0; Tick < 5; Tick++)
		{
			ZrNetTest::FTestClock::Now += 0.05;
			P->Tick(0.05f);
		}
		EXPECT_GT(Demo->DemoFrame, Frame);
		Close(P);
	}

	// One package line more than a recording may hold.
	{
		UDemoPlayPendingLevel* P = Open();
		ASSERT_NE(P->DemoRecDriver, nullptr);
		UNetConnection* Conn = P->DemoRecDriver->ServerConnection;
		Conn->PackageMap->List.Empty();
		for (INT i = 0; i < 1025 && !P->Error.Len(); i++)
			P->NotifyReceivedText(Conn, *FString::Printf(TEXT("USES GUID=%08X000000000000000000000000 PKG=Many%i "
			                                                  "FLAGS=0 SIZE=10 GEN=1"),
			                                             i + 1, i));
		EXPECT_EQ(Narrow(*P->Error), "Damaged demo: too many packages");
		EXPECT_EQ(Conn->PackageMap->List.Num(), 1024);
		EXPECT_EQ(Conn->State, USOCK_Closed);
		Close(P);
	}

	// Two packages missing here: the player hears of each, the error is
	// the second's, and nothing is welcomed.
	{
		UDemoPlayPendingLevel* P = Open();
		ASSERT_NE(P->DemoRecDriver, nullptr);
		UNetConnection* Conn = P->DemoRecDriver->ServerConnection;
		Conn->PackageMap->List.Empty();
		ZrLevelTest::FLevelLog Log;
		P->NotifyReceivedText(Conn, TEXT("USES GUID=11111111222222223333333344444444 PKG=NoSuchDemoPkgA FLAGS=0 SIZE=10 GEN=1"));
		P->NotifyReceivedText(Conn, TEXT("USES GUID=55555555666666667777777788888888 PKG=NoSuchDemoPkgB FLAGS=0 SIZE=10 GEN=1"));
		P->NotifyReceivedText(Conn, TEXT("WELCOME LEVEL=BoxRoom LONE=0"));
		TCHAR Second[512];
		appFormatChecked(Second, ARRAY_COUNT(Second), LocalizeError(TEXT("DemoFileMissing"), TEXT("Engine")),
		                 TEXT("NoSuchDemoPkgB"));
		std::vector<std::string> Missing;
		for (const std::string& L : Log.Script)
			if (L.find("(DemoFileMissing)") != std::string::npos)
				Missing.push_back(L);
		ASSERT_EQ(Missing.size(), 2u);
		EXPECT_NE(Missing[0].find("NoSuchDemoPkgA"), std::string::npos) << Missing[0];
		EXPECT_NE(Missing[1].find("NoSuchDemoPkgB"), std::string::npos) << Missing[1];
		EXPECT_EQ(Narrow(*P->Error), Narrow(Second));
		EXPECT_FALSE(P->bWelcomed);
		EXPECT_EQ(Conn->State, USOCK_Closed);
		Close(P);
	}

	Viewport->Actor = nullptr;
	Player->RemoveFromRoot();
	GConfig = SavedConfig;
	appStrcpy(GIni, *SavedIni);
	GIsStarted = SavedStarted;
	W.RemoveDir();
	EndChild();
}

TEST(Demo, PendingLevelChecksTheRecordedPackages)
{
	EXPECT_EQ(RunChild("DemoChild.PendingLevelChecksTheRecordedPackages", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

namespace
{
// A clock that moves a millisecond each time it is read: the pacing's busy
// wait ends when it reaches the due time.
DOUBLE GSteppingNow = 0.0;
DOUBLE SteppingClock()
{
	return GSteppingNow += 0.001;
}
} // namespace

// The demo clock: recording keeps the server's tick rate (a dedicated
// server records every tick); playback paces frames to their recorded
// time, scaled by the dilation the caller passes.
TEST(DemoChild, Clock)
{
	FBaseLoad Load;
	FDemoWorld W;
	ASSERT_TRUE(W.Start(Load));
	FPlayNotify Notify(W.Level);
	struct
	{
		ENetMode Mode;
		INT Rate;
		INT Ticks;
		INT Frames;
		FLOAT FrameTime;
	} Cases[] = {
	    {NM_ListenServer, 20, 100, 20, 0.05f},
	    {NM_Standalone, 20, 100, 20, 0.05f},
	    {NM_DedicatedServer, 20, 100, 100, 0.01f},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(INT(Case.Mode));
		W.Level->GetLevelInfo()->NetMode = Case.Mode;
		UDemoRecDriver* Rec = ConstructObject<UDemoRecDriver>(UDemoRecDriver::StaticClass());
		Rec->Notify = &Notify;
		Rec->NetServerMaxTickRate = Case.Rate;
		Rec->LastRecordTime = ZrNetTest::FTestClock::Now;
		INT Recorded = 0;
		for (INT t = 0; t < Case.Ticks; t++)
		{
			// A hair over the tick, so that float sums do not straddle a
			// frame boundary.
			ZrNetTest::FTestClock::Now += 0.01 + 1e-6;
			FLOAT Dt = 0.01f;
			if (Rec->UpdateDemoTime(&Dt, 1.f))
			{
				Recorded++;
				EXPECT_NEAR(Rec->FrameDelta, Case.FrameTime, 1e-4f);
			}
		}
		EXPECT_EQ(Recorded, Case.Frames);
		EXPECT_EQ(Rec->DemoFrame, Case.Frames);
		appNetDestroyObject(Rec);
	}
	W.Level->GetLevelInfo()->NetMode = NM_DedicatedServer;

	// Pacing: a frame of 0.05 s is due 0.05 s after the last one when the
	// level ticks the driver (its dilation x 0.90909), and 0.05/1.1 s after
	// it when the pending level does (1.0).
	const FString Path = W.File("paced.demox");
	ASSERT_TRUE(WriteEmptyFrames(Path, 4));
	struct
	{
		FLOAT Dilation;
		DOUBLE Due;
	} Paces[] = {{0.90909088f, 0.05}, {1.f, 0.05 / 1.1}};
	for (const auto& Pace : Paces)
	{
		SCOPED_TRACE(Pace.Dilation);
		UDemoRecDriver* Driver = ConstructObject<UDemoRecDriver>(UDemoRecDriver::StaticClass());
		FURL U;
		U.Map = Path;
		FString Error;
		ASSERT_TRUE(Driver->InitConnect(&Notify, U, Error)) << Narrow(*Error);
		Driver->ServerConnection->State = USOCK_Open;
		GSteppingNow = 500.0;
		GNetSeconds = &SteppingClock;
		Driver->LastFrameRealTime = 500.0;
		FLOAT Dt = 0.01f;
		Driver->UpdateDemoTime(&Dt, Pace.Dilation);
		EXPECT_FALSE(Driver->bFrameLate);
		EXPECT_FLOAT_EQ(Dt, 0.05f);
		EXPECT_NEAR(Driver->LastFrameRealTime - 500.0, Pace.Due, 0.003);
		// A frame whose time has passed is late and not waited for.
		Driver->LastFrameRealTime = GSteppingNow - 0.2;
		const DOUBLE Before = GSteppingNow;
		Driver->UpdateDemoTime(&Dt, Pace.Dilation);
		EXPECT_TRUE(Driver->bFrameLate);
		EXPECT_LT(GSteppingNow - Before, 0.01);
		GNetSeconds = &ZrNetTest::FTestClock::Read;
		// STOPDEMO closes the connection without an end message; the
		// driver is not the level's, so nothing else goes.
		FStringOutputDevice Out;
		EXPECT_TRUE(Driver->Exec(TEXT("STOPDEMO"), Out));
		EXPECT_EQ(Driver->ServerConnection->State, USOCK_Closed);
		EXPECT_FALSE(Driver->bLoopDemo);
		Driver->TickDispatch(0.01f);
		EXPECT_EQ(Narrow(*Driver->EndMessage), "");
		appNetDestroyObject(Driver);
	}
	W.RemoveDir();
	EndChild();
}

TEST(Demo, Clock)
{
	EXPECT_EQ(RunChild("DemoChild.Clock", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// A frame that plays back late skips drawing the level: the level tick
// clears the first viewport's render-level word and nothing else of its
// canvas; a frame on time, a level without a demo driver and a viewport
// without a canvas leave it as it was.
TEST(DemoChild, ALateFrameSkipsDrawingTheLevel)
{
	FBaseLoad Load;
	FDemoWorld W;
	ASSERT_TRUE(W.Start(Load));
	FPlayNotify Notify(W.Level);
	const FString Path = W.File("late.demox");
	ASSERT_TRUE(WriteEmptyFrames(Path, 16));
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	UClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	ASSERT_NE(Viewport->Canvas, nullptr);
	UCanvas* Canvas = Viewport->Canvas;
	Engine->Client = Client;
	Engine->GLevel = W.Level;
	W.Level->Engine = Engine;
	UProperty* RenderWorld = FindField<UProperty>(Canvas->GetClass(), TEXT("bRenderWorld"));
	ASSERT_NE(RenderWorld, nullptr);
	const INT CanvasBytes = Canvas->GetClass()->GetPropertiesSize();
	auto Snapshot = [&]() {
		const BYTE* Bytes = reinterpret_cast<const BYTE*>(Canvas);
		return std::vector<BYTE>(Bytes + sizeof(UObject), Bytes + CanvasBytes);
	};
	const struct
	{
		const char* Name;
		bool bDriver;
		bool bCanvas;
		bool bLate;
		INT Expected;
	} Cases[] = {
	    {"late", true, true, true, 0},
	    {"on time", true, true, false, 1},
	    {"no demo driver", false, true, true, 1},
	    {"no canvas", true, false, true, 1},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		UDemoRecDriver* Driver = ConstructObject<UDemoRecDriver>(UDemoRecDriver::StaticClass());
		FURL U;
		U.Map = Path;
		FString Error;
		ASSERT_TRUE(Driver->InitConnect(&Notify, U, Error)) << Narrow(*Error);
		Driver->ServerConnection->State = USOCK_Open;
		GSteppingNow = 800.0;
		GNetSeconds = &SteppingClock;
		Driver->LastFrameRealTime = Case.bLate ? GSteppingNow - 0.2 : GSteppingNow;
		W.Level->DemoRecDriver = Case.bDriver ? Driver : nullptr;
		Canvas->bRenderWorld = 1;
		Viewport->Canvas = Case.bCanvas ? Canvas : nullptr;
		std::vector<BYTE> Expected = Snapshot();
		*reinterpret_cast<INT*>(Expected.data() + RenderWorld->Offset - sizeof(UObject)) = Case.Expected;
		W.Level->Tick(LEVELTICK_All, 0.01f);
		Viewport->Canvas = Canvas;
		GNetSeconds = &ZrNetTest::FTestClock::Read;
		if (Case.bDriver)
		{
			EXPECT_EQ(Driver->bFrameLate, UBOOL(Case.bLate));
		}
		EXPECT_EQ(Canvas->bRenderWorld, Case.Expected);
		EXPECT_TRUE(Snapshot() == Expected) << "only the render-level word changes";
		W.Level->DemoRecDriver = nullptr;
		appNetDestroyObject(Driver);
	}
	W.Level->Engine = nullptr;
	Engine->GLevel = nullptr;
	Engine->Client = nullptr;
	W.RemoveDir();
	EndChild();
}

TEST(Demo, ALateFrameSkipsDrawingTheLevel)
{
	EXPECT_EQ(RunChild("DemoChild.ALateFrameSkipsDrawingTheLevel", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

namespace
{
// The values a native stand-in for ClientPing was called with.
std::vector<INT> GNativePings;
void execTestNativePing(UObject*, FFrame& Stack, void*)
{
	P_GET_INT(Value);
	P_FINISH;
	GNativePings.push_back(Value);
}
} // namespace

// A replicated native called from script while a demo records: its
// argument (here "++Counter") is evaluated once; the recording and the
// call that runs on the server see the same value.
TEST(DemoChild, RecordedCallsEvaluateTheirArgumentsOnce)
{
	FBaseLoad Load;
	FDemoWorld W;
	ASSERT_TRUE(W.Start(Load));
	UClass* C = W.Class(TEXT("TestNetActor"));
	ASSERT_NE(C, nullptr);
	UFunction* Ping = FindField<UFunction>(C, TEXT("ClientPing"));
	ASSERT_NE(Ping, nullptr);
	UProperty* Counter = FindField<UProperty>(C, TEXT("Counter"));
	ASSERT_NE(Counter, nullptr);
	const DWORD SavedFlags = Ping->FunctionFlags;
	const Native SavedFunc = Ping->Func;
	Ping->FunctionFlags |= FUNC_Native;
	Ping->Func = &execTestNativePing;

	UDemoRecDriver* Rec = ConstructObject<UDemoRecDriver>(UDemoRecDriver::StaticClass());
	FURL U;
	U.Map = W.File("count.demox");
	FString Error;
	ASSERT_TRUE(Rec->InitListen(W.Level, U, Error)) << Narrow(*Error);
	W.Level->DemoRecDriver = Rec;
	AActor* A = W.Level->SpawnActor(C, NAME_None, FVector(10, 20, 30), FRotator(0, 0, 0), nullptr, 1);
	ASSERT_NE(A, nullptr);
	A->RemoteRole = ROLE_SimulatedProxy;
	A->bRelevantToAll = 1;
	Field<INT>(A, TEXT("Counter")) = 30;

	// ClientPing(++Counter) as compiled script calls it.
	FScriptAssembler Call;
	Call.Native(163).InstanceVar(Counter).EndParms().EndParms().Token(EX_Nothing);
	TArray<BYTE> Code = Call.GetCode();
	for (INT f = 1; f <= 3; f++)
	{
		FLOAT Dt = 0.05f;
		ZrNetTest::FTestClock::Now += Dt;
		EXPECT_TRUE(Rec->UpdateDemoTime(&Dt, 1.f));
		if (f == 2)
		{
			FFrame Stack(A);
			Stack.Code = Code.GetData();
			A->CallFunction(Stack, nullptr, Ping);
			// The caller's code has moved past the call's parameters.
			EXPECT_EQ(Stack.Code, Code.GetData() + Code.Num() - 1);
		}
		Rec->TickDispatch(Dt);
		W.Level->TickDemoRecord(Dt);
		Rec->TickFlush();
	}
	EXPECT_EQ(Field<INT>(A, TEXT("Counter")), 31);
	EXPECT_EQ(GNativePings, std::vector<INT>{31});

	W.Level->DemoRecDriver = nullptr;
	appNetDestroyObject(Rec);
	W.Level->DestroyActor(A);
	Ping->FunctionFlags = SavedFlags;
	Ping->Func = SavedFunc;
	W.RemoveDir();
	EndChild();
}

TEST(Demo, RecordedCallsEvaluateTheirArgumentsOnce)
{
	EXPECT_EQ(RunChild("DemoChild.RecordedCallsEvaluateTheirArgumentsOnce", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

// Demo names from the console or a URL name a file of the Demos folder
// only.
TEST(Demo, DemoNamesAreBareFileNames)
{
	const std::string Long(129, 'a');
	const struct
	{
		std::string Name;
		const char* Path; // null: refused
	} Cases[] = {
	    {"procdemo", "../Demos/procdemo.demox"},
	    {"Foo-47107250", "../Demos/Foo-47107250.demox"},
	    {"%p_x", "../Demos/%p_x.demox"},
	    {"", nullptr},
	    {"a/b", nullptr},
	    {"..\\x", nullptr},
	    {"/etc/passwd", nullptr},
	    {".hidden", nullptr},
	    {"..", nullptr},
	    {"c:x", nullptr},
	    {"tab\there", nullptr},
	    {Long, nullptr},
	};
	for (const auto& Case : Cases)
	{
		FString Path;
		const UBOOL bOk = appDemoFilePath(appFromAnsi(Case.Name.c_str()), Path);
		EXPECT_EQ(bOk != 0, Case.Path != nullptr) << Case.Name;
		if (Case.Path && bOk)
		{
			EXPECT_EQ(Narrow(*Path), Case.Path);
		}
	}
}
