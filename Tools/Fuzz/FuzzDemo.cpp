// libFuzzer target over demo files: the header and record readers on the
// bytes as they are, then the demo driver playing the bytes back from a
// temporary file into an owner that accepts every channel (control lines,
// actor channels without a level), fed tick by tick until it ends. Nothing
// may assert, read out of bounds, hang or end the program: a damaged file
// only ends playback.
#include "NetTestKit.h"
#include "ZrFileManagerLinux.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
FFileManagerLinux GDemoFiles;
std::string GPath;

class FDemoNotify : public ZrNetTest::FTestNotify
{
public:
	FDemoNotify() { bAcceptAllChannels = 1; }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	appInitEngineNames();
	GSysCreated = 1;
	GDemoFiles.Init(0);
	GFileManager = &GDemoFiles;
	char Template[] = "/tmp/zrfuzzdemoXXXXXX";
	if (!mkdtemp(Template))
		abort();
	GPath = std::string(Template) + "/Fuzz.demox";
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > 1 << 20)
		return 0;
	// The readers alone.
	{
		FBufferReader Ar(Data, INT(Size));
		FDemoHeader Header;
		FString Error;
		if (appReadDemoHeader(Ar, Header, Error))
		{
			if (Header.Packages.Num() > MAX_DEMO_PACKAGES)
				abort();
			FDemoRecordHead Head;
			TArray<BYTE> Packet;
			for (INT i = 0; i < 1 << 20 && appReadDemoRecord(Ar, Head, Packet) == DEMOREAD_Record; i++)
				if (Packet.Num() != Head.Count || Head.Count > MAX_DEMO_PACKET)
					abort();
		}
	}
	// The driver.
	FILE* F = fopen(GPath.c_str(), "wb");
	if (!F)
		abort();
	if (Size)
		fwrite(Data, 1, Size, F);
	fclose(F);
	ZrNetTest::FTestClock Clock;
	FDemoNotify Notify;
	UDemoRecDriver* Driver = ConstructObject<UDemoRecDriver>(UDemoRecDriver::StaticClass());
	FURL URL;
	URL.Map = FString(appFromAnsi(GPath.c_str()));
	URL.AddOption(TEXT("timedemo"));
	FString Error;
	if (Driver->InitConnect(&Notify, URL, Error))
	{
		// Every tick takes at least one record of 12 bytes or more.
		for (size_t Tick = 0; Tick < Size / 12 + 4 && Driver->ServerConnection->State != USOCK_Closed; Tick++)
		{
			FLOAT Dt = 0.05f;
			ZrNetTest::FTestClock::Now += Dt;
			Driver->UpdateDemoTime(&Dt, 1.f);
			Driver->TickDispatch(Dt);
			Driver->TickFlush();
			if (Tick == 2 && Driver->ServerConnection->State == USOCK_Pending)
				Driver->ServerConnection->State = USOCK_Open;
		}
	}
	appNetDestroyObject(Driver);
	return 0;
}
