// Devices go through their own Destroy before they are freed: an audio
// device whose start failed, and a viewport's input object and render
// device. (A plain delete reaches only the object base's Destroy, so what
// the device's own Destroy releases would be lost; the sanitizer build
// reports such a leak or a second free.)
#include "EngineTestSupport.h"
#include "Object/HeadlessClient.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
INT GAudioDestroyed = 0;
INT GInputDestroyed = 0;
INT GDeviceDestroyed = 0;
INT GDeviceExits = 0;
INT GDeviceFlushes = 0;

// An audio device that holds memory when its start fails; its Destroy
// gives it back.
class UFailingAudioDevice : public UAudioSubsystem
{
	DECLARE_CLASS(UFailingAudioDevice, UAudioSubsystem, CLASS_Transient, Engine)
public:
	void* Buffer = nullptr;
	UFailingAudioDevice() {}
	UBOOL Init() override
	{
		Buffer = appMalloc(4096, TEXT("FailingAudioDevice"));
		return 0;
	}
	void Destroy() override
	{
		appFree(Buffer);
		Buffer = nullptr;
		GAudioDestroyed++;
		Super::Destroy();
	}
};

class UCountingInput : public UInput
{
	DECLARE_CLASS(UCountingInput, UInput, CLASS_Transient, EngineTest)
public:
	UCountingInput() {}
	void Destroy() override
	{
		GInputDestroyed++;
		Super::Destroy();
	}
};

class UCountingRenderDevice : public URenderDevice
{
	DECLARE_CLASS(UCountingRenderDevice, URenderDevice, CLASS_Transient, EngineTest)
public:
	void* Resources = nullptr;
	UCountingRenderDevice() {}
	void Exit(UViewport*) override { GDeviceExits++; }
	void Flush(UViewport*) override { GDeviceFlushes++; }
	void Destroy() override
	{
		appFree(Resources);
		Resources = nullptr;
		GDeviceDestroyed++;
		Super::Destroy();
	}
};
} // namespace
IMPLEMENT_CLASS(UFailingAudioDevice)
IMPLEMENT_CLASS(UCountingInput)
IMPLEMENT_CLASS(UCountingRenderDevice)

namespace
{
class FDeviceDestroyTest : public FTempHomeTest
{
protected:
	FConfigCacheIni* Cache = nullptr;
	FConfigCache* SavedConfig = nullptr;
	TCHAR SavedIni[1024] = {};
	UBOOL SavedClient = 0;

	void SetUp() override
	{
		FTempHomeTest::SetUp();
		ZrEngineTest::EnsureObjects();
		RegisterEngineClasses();
		appInitEngineNames();
		SavedConfig = GConfig;
		appStrcpy(SavedIni, GIni);
		SavedClient = GIsClient;
		GAudioDestroyed = GInputDestroyed = GDeviceDestroyed = GDeviceExits = GDeviceFlushes = 0;
	}
	void TearDown() override
	{
		GConfig = SavedConfig;
		appStrcpy(GIni, SavedIni);
		delete Cache;
		GIsClient = SavedClient;
		FTempHomeTest::TearDown();
	}
	// A main ini of its own with these lines.
	void UseIni(const std::string& Text)
	{
		const std::string Path = Root + "/DeviceDestroy.ini";
		std::ofstream(Path) << Text;
		const FString Wide(appFromAnsi(Path.c_str()));
		Cache = new FConfigCacheIni();
		Cache->Init(*Wide, *Wide, 0);
		GConfig = Cache;
		appStrcpy(GIni, *Wide);
	}
};
} // namespace

TEST_F(FDeviceDestroyTest, AudioDeviceThatFailsToStartIsDestroyedWhole)
{
	const FString Path = UFailingAudioDevice::StaticClass()->GetPathName();
	UseIni("[Engine.Engine]\nAudioDevice=" + ZrTest::Narrow(*Path) + "\n");
	GIsClient = 1;
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->SoundEnabled = 1;
	Engine->InitAudio();
	EXPECT_EQ(Engine->AudioDevice, nullptr);
	EXPECT_EQ(GAudioDestroyed, 1);
}

// An audio device line naming no class leaves the engine without sound,
// with the loader's warning: the program goes on.
TEST_F(FDeviceDestroyTest, MissingAudioDeviceMeansNoSound)
{
	UseIni("[Engine.Engine]\nAudioDevice=NoSuchAudioPackage.NoSuchAudioDevice\n");
	GIsClient = 1;
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->SoundEnabled = 1;
	// Warnings are heard as in the running program.
	const UBOOL SavedSysCreated = GSysCreated;
	GSysCreated = 1;
	ZrTest::FLogCapture Log;
	Engine->InitAudio();
	GSysCreated = SavedSysCreated;
	EXPECT_EQ(Engine->AudioDevice, nullptr);
	INT Warnings = 0;
	std::string All;
	for (const std::string& Line : Log.NarrowLines())
	{
		Warnings += Line.rfind("Warning: ", 0) == 0;
		All += Line + "\n";
	}
	EXPECT_EQ(Warnings, 1) << All;
}

// A demo driver line naming no class fails the demo commands with their
// error; the program goes on.
TEST_F(FDeviceDestroyTest, BadDemoDriverLineFailsTheCommandOnly)
{
	UseIni("[Engine.Engine]\nDemoRecordingDevice=NoSuchDemoPackage.NoSuchDemoDriver\n");
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("BadDemoDriverLevel"));
	ULevel* Level = ULevel::CreateLevel(Pkg, NAME_None, Engine, 1);
	ASSERT_NE(Level, nullptr);
	FStringOutputDevice Out;
	EXPECT_TRUE(Level->Exec(TEXT("DEMOREC probe"), Out));
	EXPECT_EQ(ZrTest::Narrow(*Out).rfind("Demo recording failed: ", 0), 0u) << ZrTest::Narrow(*Out);
	EXPECT_NE(ZrTest::Narrow(*Out).find("NoSuchDemoPackage"), std::string::npos) << ZrTest::Narrow(*Out);
	EXPECT_EQ(Level->DemoRecDriver, nullptr);

	FURL PlayURL;
	PlayURL.Map = TEXT("../Demos/probe.demox");
	UDemoPlayPendingLevel* Pending = UDemoPlayPendingLevel::Create(Engine, PlayURL);
	EXPECT_EQ(Pending->DemoRecDriver, nullptr);
	EXPECT_NE(ZrTest::Narrow(*Pending->Error).find("NoSuchDemoPackage"), std::string::npos);
	appNetDestroyObject(Pending);
	Level->Engine = nullptr;
}

// A viewport takes its input object and its own render device apart
// through their Destroy; a device the engine shares is only flushed.
TEST_F(FDeviceDestroyTest, ViewportDestroysItsInputAndRenderDevice)
{
	struct FCase
	{
		bool bShared;
		INT Destroyed, Exits, Flushes;
	} const Cases[] = {{false, 1, 1, 0}, {true, 0, 0, 1}};
	for (const FCase& C : Cases)
	{
		GInputDestroyed = GDeviceDestroyed = GDeviceExits = GDeviceFlushes = 0;
		UObject* Transient = UObject::GetTransientPackage();
		UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), Transient);
		UHeadlessClient* Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), Transient);
		Client->Engine = Engine;
		Engine->Client = Client;
		UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		appNetDestroyObject(Viewport->Input);
		Viewport->Input = ConstructObject<UCountingInput>(UCountingInput::StaticClass(), Transient);
		UCountingRenderDevice* Device =
		    ConstructObject<UCountingRenderDevice>(UCountingRenderDevice::StaticClass(), Transient);
		Device->Resources = appMalloc(1024, TEXT("CountingRenderDevice"));
		Viewport->RenDev = Device;
		if (C.bShared)
			Engine->RenderDevice = Device;
		appNetDestroyObject(Viewport);
		EXPECT_EQ(GInputDestroyed, 1) << C.bShared;
		EXPECT_EQ(GDeviceDestroyed, C.Destroyed) << C.bShared;
		EXPECT_EQ(GDeviceExits, C.Exits) << C.bShared;
		EXPECT_EQ(GDeviceFlushes, C.Flushes) << C.bShared;
		Engine->RenderDevice = nullptr;
		Engine->Client = nullptr;
		if (C.bShared)
			appNetDestroyObject(Device);
		EXPECT_EQ(GDeviceDestroyed, 1) << C.bShared;
	}
}
