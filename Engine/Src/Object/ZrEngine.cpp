// The engine base object.
#include "Engine.h"

#define ZR_DEFINE_ENGINE_NAME(Name) FName ENGINE_##Name;
ZR_ENGINE_NAMES(ZR_DEFINE_ENGINE_NAME)
#undef ZR_DEFINE_ENGINE_NAME

void appInitEngineNames()
{
	guard(appInitEngineNames);
#define ZR_MAKE_ENGINE_NAME(Name) ENGINE_##Name = FName(TEXT(#Name), FNAME_FindOrAddNative);
	ZR_ENGINE_NAMES(ZR_MAKE_ENGINE_NAME)
#undef ZR_MAKE_ENGINE_NAME
	unguard;
}

namespace
{
enum : INT
{
	// The block cache takes its size as a 32-bit byte count.
	MaxCacheSizeMegs = 2047,
	DefaultCacheSizeMegs = 32,
};
} // namespace

void UEngine::StaticConstructor()
{
	guard(UEngine::StaticConstructor);
	appDeclareNativeProperty<UIntProperty>(this, &CacheSizeMegs, TEXT("CacheSizeMegs"), CPF_Config);
	unguard;
}

void UEngine::Serialize(FArchive& Ar)
{
	guard(UEngine::Serialize);
	USubsystem::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&CylinderPrimitive) << *reinterpret_cast<UObject**>(&Client)
	   << *reinterpret_cast<UObject**>(&AudioDevice) << *reinterpret_cast<UObject**>(&RenderDevice);
	unguard;
}

void UEngine::Init()
{
	guard(UEngine::Init);
	appInitEngineNames();
	FURL::StaticInit();
	GEngineMem.Init(65536);

	// The cache's size is computed in 64 bits and kept to what it can hold.
	INT Megs = CacheSizeMegs;
	if (Megs <= 0 || Megs > MaxCacheSizeMegs)
	{
		const INT Clamped = Megs <= 0 ? DefaultCacheSizeMegs : MaxCacheSizeMegs;
		GWarn->Logf(NAME_Warning, TEXT("CacheSizeMegs=%i is out of range; using %i"), Megs, Clamped);
		Megs = Clamped;
	}
	const QWORD CacheBytes = QWORD(Megs) * 1048576ull;
	GCache.Init(INT(CacheBytes), 4096);
	GEngineStats.Init();

	appRandInit(GUseFixedTimeStep ? 0 : appCycles());

	if (!GTempLineBatcher)
		GTempLineBatcher = new FTempLineBatcher();

	CylinderPrimitive = ConstructObject<UPrimitive>(UPrimitive::StaticClass(), GetTransientPackage());

	AddToRoot();
	GGlobalTempObjects = ConstructObject<UGlobalTempObjects>(UGlobalTempObjects::StaticClass(), GetTransientPackage());
	GGlobalTempObjects->AddToRoot();

	// Native classes whose package has not been loaded get their script
	// side now (quietly: a class without one stays unbound).
	TArray<UClass*> Unbound;
	for (TObjectIterator<UClass> It; It; ++It)
		if (!It->GetLinker() && It->GetOuter() && (It->GetFlags() & RF_Native))
			Unbound.AddItem(*It);
	for (UClass* C : Unbound)
		if (!C->GetLinker())
			StaticLoadObject(UClass::StaticClass(), C->GetOuter(), C->GetName(), nullptr, LF_NoWarning | LF_Quiet, nullptr);

	GLog->Log(NAME_Init, TEXT("Zarnak engine initialized"));
	unguard;
}

void UEngine::InitAudio()
{
	guard(UEngine::InitAudio);
	if (!SoundEnabled || !GIsClient || ParseParam(appCmdLine(), TEXT("NOSOUND")))
		return;
	UClass* AudioClass =
	    StaticLoadClass(UAudioSubsystem::StaticClass(), nullptr, TEXT("ini:Engine.Engine.AudioDevice"), nullptr, LF_Fatal, nullptr);
	AudioDevice = ConstructObject<UAudioSubsystem>(AudioClass, GetTransientPackage());
	if (!AudioDevice->Init())
	{
		GLog->Log(NAME_Error, TEXT("Audio initialization failed."));
		delete AudioDevice;
		AudioDevice = nullptr;
	}
	unguard;
}

void UEngine::Destroy()
{
	guard(UEngine::Destroy);
	RemoveFromRoot();
	AudioDevice = nullptr;
	Client = nullptr;
	FURL::StaticExit();
	GEngineMem.Exit();
	GCache.Exit(1);
	delete GTempLineBatcher;
	GTempLineBatcher = nullptr;
	USubsystem::Destroy();
	unguard;
}

UBOOL UEngine::Exec(const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/)
{
	return 0;
}

void UEngine::Flush(UBOOL AllowPrecache)
{
	guard(UEngine::Flush);
	GCache.Flush(0);
	if (Client)
		Client->Flush(AllowPrecache);
	unguard;
}

void UEngine::UpdateGamma()
{
	if (Client)
		Client->UpdateGamma();
}

void UEngine::RestoreGamma()
{
	if (Client)
		Client->RestoreGamma();
}

INT UEngine::ChallengeResponse(INT /*Challenge*/)
{
	return 0;
}

void UEngine::SetProgress(const TCHAR*, const TCHAR*, const TCHAR*, FLOAT) {}

void UEngine::Tick(FLOAT /*DeltaSeconds*/) {}

FLOAT UEngine::GetMaxTickRate()
{
	return GIsEditor ? 30.f : 0.f;
}

// No client class is linked into this build yet, so no engine has a
// viewport: the main loop and the launcher skip their viewport steps.
UViewport* appFirstViewport(UEngine* /*Engine*/)
{
	return nullptr;
}

UBOOL appPumpFirstViewport(UEngine* Engine)
{
	return appFirstViewport(Engine) != nullptr;
}

UBOOL appExecFirstViewport(UEngine* Engine, const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/)
{
	return appFirstViewport(Engine) != nullptr;
}

UBOOL appFirstViewportMapName(UEngine* Engine, FString& /*Out*/)
{
	return appFirstViewport(Engine) != nullptr;
}
