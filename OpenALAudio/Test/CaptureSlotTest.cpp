// The microphone is open only while the client's server has given it a
// talker slot: none at start-up, none on a server without voice chat, open
// (and recording, handed to the voice module) once the slot's record is
// there, closed when the client leaves that server; one that does not open
// is tried again only for the next slot.
#include "NetTestKit.h"
#include "VoiceTestSupport.h"

namespace
{
class UCaptureSlotTestClient : public UClient
{
	DECLARE_CLASS(UCaptureSlotTestClient, UClient, CLASS_Transient, ALAudioTest)
public:
	UCaptureSlotTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UCaptureSlotTestClient)

namespace
{
using namespace ZrALTest;

// What the device did with its microphones.
struct FMicrophones
{
	INT Made = 0;
	INT Opened = 0;
	INT Closed = 0;
	UBOOL bOpens = 1;
	class FCountingCapture* Last = nullptr;
};
FMicrophones GMicrophones;

// A microphone fed from a buffer that counts its opening and closing.
class FCountingCapture : public FBufferCaptureDevice
{
public:
	UBOOL bOpen = 0;
	UBOOL Init() override
	{
		GMicrophones.Made++;
		GMicrophones.Last = this;
		if (!GMicrophones.bOpens)
			return 0;
		GMicrophones.Opened++;
		bOpen = 1;
		return 1;
	}
	~FCountingCapture() override
	{
		if (bOpen)
			GMicrophones.Closed++;
		if (GMicrophones.Last == this)
			GMicrophones.Last = nullptr;
	}
};

class FCaptureSlotTest : public FALAudioTest
{
protected:
	FAudioCaptureDevice* (*SavedMaker)() = nullptr;
	void SetUp() override
	{
		FALAudioTest::SetUp();
		ZrNetTest::EnsureNetObjects();
		SavedMaker = UALAudioSubsystem::MakeCaptureDevice;
		GMicrophones = FMicrophones();
	}
	void TearDown() override
	{
		UALAudioSubsystem::MakeCaptureDevice = SavedMaker;
		FALAudioTest::TearDown();
	}
};
} // namespace

TEST_F(FCaptureSlotTest, TheMicrophoneIsOpenOnlyWhileTheServerGivesATalkerSlot)
{
	UALAudioSubsystem::MakeCaptureDevice = []() -> FAudioCaptureDevice* { return new FCountingCapture; };
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	// Nothing is open at start-up.
	EXPECT_EQ(UAudioSubsystem::CaptureDevice, nullptr);
	EXPECT_EQ(D->VoiceModule->CaptureDevice, nullptr);
	EXPECT_EQ(GMicrophones.Made, 0);

	UObject* Transient = UObject::GetTransientPackage();
	UClient* Client = ConstructObject<UClient>(UCaptureSlotTestClient::StaticClass(), Transient);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	ULevel* Level =
	    ULevel::CreateLevel(UObject::CreatePackage(nullptr, TEXT("CaptureSlotLevel")), NAME_None, nullptr, 1);
	ASSERT_NE(Level, nullptr);
	Level->AddToRoot();
	APlayerController* Local =
	    Cast<APlayerController>(Level->SpawnActor(APlayerController::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_NE(Local, nullptr);
	Viewport->Actor = Local;
	D->SetViewport(Viewport);

	// A game of its own, then a server without voice chat: never opened.
	D->Update(nullptr);
	ZrNetTest::FTestWire Wire;
	ZrNetTest::FTestNotify Notify;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, &Notify, 0, Connection);
	Level->NetDriver = Driver;
	D->Update(nullptr);
	UVoiceChannel* Channel = Cast<UVoiceChannel>(Connection->CreateChannel(CHTYPE_Voice, 1));
	ASSERT_NE(Channel, nullptr);
	Channel->VoiceIndex = 5;
	Connection->VoiceChannel = Channel;
	D->Update(nullptr);
	EXPECT_EQ(GMicrophones.Made, 0) << "a channel without the client's record is no slot";

	// The slot is given: the microphone opens once and records for the
	// voice module.
	Driver->VoiceInfos[5] = NewRecord(CODEC_96WB, 7, 5);
	for (INT Frame = 0; Frame < 3; Frame++)
		D->Update(nullptr);
	EXPECT_EQ(GMicrophones.Made, 1);
	EXPECT_EQ(GMicrophones.Opened, 1);
	ASSERT_NE(GMicrophones.Last, nullptr);
	EXPECT_EQ(UAudioSubsystem::CaptureDevice, GMicrophones.Last);
	EXPECT_EQ(D->VoiceModule->CaptureDevice, GMicrophones.Last);
	EXPECT_TRUE(GMicrophones.Last->bCapturing);

	// Leaving the server closes it.
	Level->NetDriver = nullptr;
	D->Update(nullptr);
	EXPECT_EQ(GMicrophones.Closed, 1);
	EXPECT_EQ(UAudioSubsystem::CaptureDevice, nullptr);
	EXPECT_EQ(D->VoiceModule->CaptureDevice, nullptr);

	// A microphone that does not open is tried once per slot.
	GMicrophones.bOpens = 0;
	Level->NetDriver = Driver;
	for (INT Frame = 0; Frame < 3; Frame++)
		D->Update(nullptr);
	EXPECT_EQ(GMicrophones.Made, 2);
	EXPECT_EQ(UAudioSubsystem::CaptureDevice, nullptr);
	Level->NetDriver = nullptr;
	D->Update(nullptr);
	GMicrophones.bOpens = 1;
	Level->NetDriver = Driver;
	D->Update(nullptr);
	EXPECT_EQ(GMicrophones.Made, 3);
	EXPECT_EQ(GMicrophones.Opened, 2);

	// The device's shutdown closes what is open.
	DestroyDevice(D);
	EXPECT_EQ(GMicrophones.Closed, 2);
	EXPECT_EQ(UAudioSubsystem::CaptureDevice, nullptr);

	Level->NetDriver = nullptr;
	appNetDestroyObject(Driver);
	Viewport->Actor = nullptr;
	Level->RemoveFromRoot();
}

// OpenAL Soft's own capture device (this machine may have none: its wave
// backend only plays): a slot opens it or logs that it cannot, and leaving
// the server leaves nothing open.
TEST_F(FCaptureSlotTest, TheOpenALMicrophoneFollowsTheSlot)
{
	UALAudioSubsystem* D = NewDevice();
	ASSERT_TRUE(D->Init());
	UObject* Transient = UObject::GetTransientPackage();
	UClient* Client = ConstructObject<UClient>(UCaptureSlotTestClient::StaticClass(), Transient);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	ULevel* Level =
	    ULevel::CreateLevel(UObject::CreatePackage(nullptr, TEXT("CaptureSlotOpenAL")), NAME_None, nullptr, 1);
	ASSERT_NE(Level, nullptr);
	Level->AddToRoot();
	APlayerController* Local =
	    Cast<APlayerController>(Level->SpawnActor(APlayerController::StaticClass(), NAME_None, FVector(0, 0, 0)));
	Viewport->Actor = Local;
	D->SetViewport(Viewport);
	ZrNetTest::FTestWire Wire;
	ZrNetTest::FTestNotify Notify;
	UTestNetConnection* Connection = nullptr;
	UTestNetDriver* Driver = ZrNetTest::MakeLoneDriver(Wire, &Notify, 0, Connection);
	UVoiceChannel* Channel = Cast<UVoiceChannel>(Connection->CreateChannel(CHTYPE_Voice, 1));
	ASSERT_NE(Channel, nullptr);
	Channel->VoiceIndex = 3;
	Connection->VoiceChannel = Channel;
	Driver->VoiceInfos[3] = NewRecord(CODEC_48NB, 4, 3);
	Level->NetDriver = Driver;
	std::vector<std::string> Lines;
	{
		ZrTest::FLogCapture Capture;
		D->Update(nullptr);
		D->Update(nullptr);
		Lines = Capture.NarrowLines();
	}
	INT Told = 0;
	for (const std::string& L : Lines)
		Told += L.find("ALAudio: Using ALC_EXT_capture to record audio.") != std::string::npos ||
		        L.find("ALAudio: Couldn't find a means to record audio.") != std::string::npos;
	EXPECT_EQ(Told, 1) << "one attempt for the slot";
	EXPECT_EQ(D->VoiceModule->CaptureDevice, UAudioSubsystem::CaptureDevice);
	Level->NetDriver = nullptr;
	D->Update(nullptr);
	EXPECT_EQ(UAudioSubsystem::CaptureDevice, nullptr);
	EXPECT_EQ(D->VoiceModule->CaptureDevice, nullptr);

	appNetDestroyObject(Driver);
	Viewport->Actor = nullptr;
	Level->RemoveFromRoot();
}
