// libFuzzer target over the login dialogue: control lines from the input
// go to a listening level's NotifyReceivedText (the server's side) or to a
// pending level's (the client's side), on one connection of the in-memory
// test transport. Whatever the lines say, nothing may assert, read out of
// bounds or end the program; a line may only close its own connection or
// end the pending connect.
//
// Input: byte 0 = mode (bit 0: the server's side, bit 1: cheat protection
// on); the rest is split into lines at '\n', each byte one Latin-1
// character. A line "@" on the server's side stands for the right LOGIN
// response to the last challenge.
#include "NetTestKit.h"

#include <stdint.h>

namespace
{
ULevel* GLevelUnderTest = nullptr;
UGameEngine* GEngineUnderTest = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	appInstallDefaultMalloc();
	ZrNetTest::EnsureNetObjects();
	appInitEngineNames();
	GEngineUnderTest = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	GEngineUnderTest->AddToRoot();
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("FuzzLoginLevel"));
	GLevelUnderTest = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
	GLevelUnderTest->AddToRoot();
	GLevelUnderTest->Engine = GEngineUnderTest;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 65536)
		return 0;
	ZrNetTest::FTestClock Clock;
	appRandInit(1);
	const BYTE Mode = Data[0];
	GEngineUnderTest->bCheatProtection = (Mode & 2) != 0;
	ZrNetTest::FTestWire Wire;
	UNetPendingLevel* Pending = nullptr;
	FNetworkNotify* Notify = GLevelUnderTest;
	if (!(Mode & 1))
	{
		Pending = ConstructObject<UNetPendingLevel>(UNetPendingLevel::StaticClass(), UObject::GetTransientPackage());
		Pending->Engine = GEngineUnderTest;
		Pending->URL = FURL(nullptr, TEXT("127.0.0.1/FuzzMap?Name=Fuzz"), TRAVEL_Absolute);
		Notify = Pending;
	}
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, Notify, Mode & 1, Connection);
	if (Mode & 1)
	{
		GLevelUnderTest->NetDriver = Driver;
		Connection->CreateChannel(CHTYPE_Control, 0, 0);
	}
	else
		Pending->NetDriver = Driver;

	FString Line;
	auto Deliver = [&]()
	{
		if (Connection->State == USOCK_Closed)
			return;
		if (Mode & 1)
		{
			if (Line == TEXT("@"))
				Line = FString::Printf(TEXT("LOGIN RESPONSE=%i URL=FuzzMap?Name=Fuzz"),
				                       GEngineUnderTest->ChallengeResponse(Connection->Challenge));
			GLevelUnderTest->NotifyReceivedText(Connection, *Line);
		}
		else
			Pending->NotifyReceivedText(Connection, *Line);
		Line.Empty();
	};
	for (size_t i = 1; i < Size; i++)
	{
		if (Data[i] == '\n')
			Deliver();
		else
		{
			const TCHAR One[2] = {TCHAR(Data[i] ? Data[i] : ' '), 0};
			Line += One;
		}
	}
	Deliver();
	if (Pending && Connection->State != USOCK_Closed)
		Pending->Tick(0.01f);

	if (Mode & 1)
		GLevelUnderTest->NetDriver = nullptr;
	else
	{
		Pending->NetDriver = nullptr;
		appNetDestroyObject(Pending);
	}
	appNetDestroyObject(Driver);
	Wire.Queue.clear();
	// The packages USES lines create are collected now and then.
	static INT Runs = 0;
	if (++Runs % 1000 == 0)
		UObject::CollectGarbage(RF_Native);
	return 0;
}
