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

	// RANDSEED=n on the command line fixes the random stream (simulated
	// packet loss, spawn choices...) so that a run can be repeated.
	DWORD Seed = 0;
	if (Parse(appCmdLine(), TEXT("RANDSEED="), Seed))
		appRandInit(Seed);
	else
		appRandInit(GUseFixedTimeStep ? 0 : appCycles());

	if (!GStatGraph)
		GStatGraph = new FStatGraph();
	if (!GTempLineBatcher)
		GTempLineBatcher = new FTempLineBatcher();
	LightingTables.Build();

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
			LoadObject<UClass>(C->GetOuter(), C->GetName(), nullptr, LF_NoWarning | LF_Quiet, nullptr);

	GLog->Log(NAME_Init, TEXT("Zarnak engine initialized"));
	unguard;
}

UClass* appLoadOptionalClass(UClass* Base, const TCHAR* Reference, FString& Why)
{
	guard(appLoadOptionalClass);
	Why.Empty();
	try
	{
		UClass* Class = UObject::StaticLoadClass(Base, nullptr, Reference, nullptr,
		                                         LF_Throw | LF_Quiet | LF_NoWarning, nullptr);
		if (!Class)
			Why = FString::Printf(TEXT("no class for %s"), Reference);
		return Class;
	}
	catch (FLoadError& Error)
	{
		Why = *Error;
		return nullptr;
	}
	unguard;
}

void UEngine::InitAudio()
{
	guard(UEngine::InitAudio);
	if (!SoundEnabled || !GIsClient || ParseParam(appCmdLine(), TEXT("NOSOUND")))
		return;
	// A missing audio device means no sound, with one warning.
	FString Why;
	UClass* AudioClass = appLoadOptionalClass(UAudioSubsystem::StaticClass(), TEXT("ini:Engine.Engine.AudioDevice"), Why);
	if (!AudioClass)
	{
		GLog->Logf(NAME_Warning, TEXT("No audio device: %s"), *Why);
		return;
	}
	AudioDevice = ConstructObject<UAudioSubsystem>(AudioClass, GetTransientPackage());
	if (!AudioDevice->Init())
	{
		GLog->Log(NAME_Error, TEXT("Audio initialization failed."));
		// Its own Destroy releases what the failed start left behind.
		appNetDestroyObject(AudioDevice);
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
	delete GStatGraph;
	GStatGraph = nullptr;
	// What debug drawing left queued: nothing where no view draws it.
	if (GTempLineBatcher)
		GLog->Logf(TEXT("Debug drawing: %i items queued at exit"), GTempLineBatcher->NumItems());
	delete GTempLineBatcher;
	GTempLineBatcher = nullptr;
	USubsystem::Destroy();
	unguard;
}

namespace
{
// The STAT groups: the flags a group toggles, sets or clears.
struct FStatGroup
{
	const TCHAR* Word;
	enum EAction
	{
		Toggle,
		Set,
		Clear
	} Action;
	INT UEngine::* Flags[8];
};

const FStatGroup GStatGroups[] = {
    {TEXT("ANIM"), FStatGroup::Toggle, {&UEngine::StatAnim}},
    {TEXT("LIGHT"), FStatGroup::Toggle, {&UEngine::StatLight}},
    {TEXT("DEFAULT"), FStatGroup::Clear,
     {&UEngine::StatHistograph, &UEngine::StatAnim, &UEngine::StatRender, &UEngine::StatHardware,
      &UEngine::StatMatinee, &UEngine::StatGame, &UEngine::StatAudio, &UEngine::StatNet}},
    {TEXT("RESET"), FStatGroup::Clear,
     {&UEngine::StatHistograph, &UEngine::StatAnim, &UEngine::StatRender, &UEngine::StatHardware,
      &UEngine::StatMatinee, &UEngine::StatGame, &UEngine::StatAudio, &UEngine::StatNet}},
    {TEXT("FPS"), FStatGroup::Toggle, {&UEngine::StatFps}},
    {TEXT("RENDER"), FStatGroup::Toggle, {&UEngine::StatRender}},
    {TEXT("HARDWARE"), FStatGroup::Toggle, {&UEngine::StatHardware}},
    {TEXT("GAME"), FStatGroup::Toggle, {&UEngine::StatGame}},
    {TEXT("HISTOGRAPH"), FStatGroup::Toggle, {&UEngine::StatHistograph}},
    {TEXT("XBOXMEM"), FStatGroup::Toggle, {&UEngine::StatXboxMem}},
    {TEXT("MATINEE"), FStatGroup::Toggle, {&UEngine::StatMatinee}},
    {TEXT("AUDIO"), FStatGroup::Toggle, {&UEngine::StatAudio}},
    {TEXT("NET"), FStatGroup::Toggle, {&UEngine::StatNet}},
    {TEXT("ALL"), FStatGroup::Set,
     {&UEngine::StatNet, &UEngine::StatFps, &UEngine::StatRender, &UEngine::StatHardware, &UEngine::StatMatinee,
      &UEngine::StatGame, &UEngine::StatAudio}},
    {TEXT("NONE"), FStatGroup::Clear,
     {&UEngine::StatNet, &UEngine::StatAnim, &UEngine::StatFps, &UEngine::StatRender, &UEngine::StatHardware,
      &UEngine::StatMatinee, &UEngine::StatGame, &UEngine::StatAudio}},
};

// STAT <group>: false for a word that names no group (nothing changes).
UBOOL ExecStat(UEngine* Engine, const TCHAR* Str)
{
	for (const FStatGroup& Group : GStatGroups)
	{
		if (!ParseCommand(&Str, Group.Word))
			continue;
		for (INT UEngine::* Flag : Group.Flags)
			if (Flag)
				Engine->*Flag = Group.Action == FStatGroup::Toggle ? !(Engine->*Flag) : Group.Action == FStatGroup::Set;
		// Only the groups that time their work need the clock.
		GIsClocking = Engine->StatAnim || Engine->StatRender || Engine->StatHardware || Engine->StatMatinee ||
		              Engine->StatGame || Engine->StatAudio || Engine->StatNet;
		return 1;
	}
	return 0;
}

// CRACKURL <url>: the parts of the URL, or "BAD URL".
void ExecCrackURL(const TCHAR* Str, FOutputDevice& Ar)
{
	FURL URL(nullptr, Str, TRAVEL_Absolute);
	if (!URL.bValid)
	{
		Ar.Log(TEXT("BAD URL"));
		return;
	}
	Ar.Logf(TEXT("     Protocol: %s"), *URL.Protocol);
	Ar.Logf(TEXT("         Host: %s"), *URL.Host);
	Ar.Logf(TEXT("         Port: %i"), URL.Port);
	Ar.Logf(TEXT("          Map: %s"), *URL.Map);
	Ar.Logf(TEXT("   NumOptions: %i"), URL.Op.Num());
	// Passwords are shown masked, as everywhere on screen.
	for (INT i = 0; i < URL.Op.Num(); i++)
	{
		const TCHAR* Mask = appURLPasswordMask(*URL.Op(i));
		Ar.Logf(TEXT("     Option %i: %s"), i, Mask ? Mask + 1 : *URL.Op(i));
	}
	Ar.Logf(TEXT("       Portal: %s"), *URL.Portal);
	Ar.Logf(TEXT("       String: '%s'"), *URL.String(0, 1));
}

// texstats: one record per cached texture.
struct FTextureSizeSort
{
	UBitmapMaterial* Texture;
	DWORD Size;
	// The render texture measured.
	FTexture* Interface;
};
// By size, smallest first.
INT Compare(const FTextureSizeSort& A, const FTextureSizeSort& B)
{
	return A.Size < B.Size ? -1 : A.Size > B.Size ? 1 : 0;
}

// Bytes per texel of a texture format, as a fraction (DXT1 is half a byte),
// and bits per pixel; 0 for formats without a size.
struct FTexelSize
{
	INT Times;
	INT Divide;
	INT BitsPerPixel;
};
FTexelSize TexelSizeOf(INT Format)
{
	switch (Format)
	{
	case TEXF_P8:
	case TEXF_DXT3:
	case TEXF_DXT5:
	case TEXF_L8:
		return {1, 1, 8};
	case TEXF_RAW32:
	case TEXF_RGBA8:
		return {4, 1, 32};
	case TEXF_RAW16:
	case TEXF_G16:
		return {2, 1, 16};
	case TEXF_DXT1:
		return {1, 2, 4};
	case TEXF_RAW24:
		return {3, 1, 24};
	default:
		return {0, 1, 0};
	}
}

// The bytes of a texture's mips from its first mip up to its mip count, in
// 64 bits; a shift past the word's width leaves nothing.
QWORD TextureBytes(FBaseTexture& Texture)
{
	const FTexelSize Texel = TexelSizeOf(Texture.GetFormat());
	const INT Width = Texture.GetWidth(), Height = Texture.GetHeight();
	QWORD Total = 0;
	for (INT Mip = Texture.GetFirstMip(); Mip < Texture.GetNumMips(); Mip++)
	{
		if (Mip < 0 || Mip >= 32 || Width <= 0 || Height <= 0)
			continue;
		const QWORD Texels = QWORD(DWORD(Width) >> Mip) * QWORD(DWORD(Height) >> Mip);
		Total += Texels * QWORD(Texel.Times) / QWORD(Texel.Divide);
	}
	return Total;
}

// A byte count shown in a 32-bit field.
DWORD ShownBytes(QWORD Bytes)
{
	return Bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : DWORD(Bytes);
}

// texstats: every bitmap whose texture the render device holds, smallest
// first, then the total.
void ExecTexStats(UEngine* Engine, FOutputDevice& Ar)
{
	TArray<FTextureSizeSort> Sizes;
	QWORD Total = 0;
	URenderDevice* Device = Engine->RenderDevice;
	for (INT i = 0; Device && i < UObject::GetObjectTableSize(); i++)
	{
		UBitmapMaterial* Bitmap = Cast<UBitmapMaterial>(UObject::GetIndexedObject(i));
		FBaseTexture* Base = Bitmap ? Bitmap->GetRenderInterface() : nullptr;
		FTexture* Texture = Base ? Base->GetTextureInterface() : nullptr;
		if (!Texture || !Device->ResourceCached(Texture->GetCacheId()))
			continue;
		const QWORD Bytes = TextureBytes(*Texture);
		Total += Bytes;
		Sizes.AddItem(FTextureSizeSort{Bitmap, ShownBytes(Bytes), Texture});
	}
	Sort(Sizes.GetData(), Sizes.Num());
	for (const FTextureSizeSort& Entry : Sizes)
	{
		FTexture* Texture = Entry.Interface;
		const INT FirstMip = Texture->GetFirstMip();
		const DWORD Shift = FirstMip >= 0 && FirstMip < 32 ? DWORD(FirstMip) : 0;
		Ar.Logf(TEXT("%u bytes\t%ux%u\t%u mips\t%u BPP: %s"), Entry.Size, DWORD(Texture->GetWidth()) >> Shift,
		        DWORD(Texture->GetHeight()) >> Shift, DWORD(Texture->GetNumMips() - FirstMip),
		        DWORD(TexelSizeOf(Texture->GetFormat()).BitsPerPixel), *Entry.Texture->GetFullName());
	}
	Ar.Logf(TEXT("Total texture size: %u bytes"), ShownBytes(Total));
}
} // namespace

UBOOL UEngine::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UEngine::Exec);
	const TCHAR* Str = Cmd;
	// The platform, the object system and the block cache answer through
	// the core handler.
	if (GExec && GExec->Exec(Cmd, Ar))
		return 1;
	if (Client && Client->Exec(Cmd, Ar))
		return 1;
	if (AudioDevice && AudioDevice->Exec(Cmd, Ar))
		return 1;
	if (GStatGraph && GStatGraph->Exec(Cmd, Ar))
		return 1;

	if (ParseCommand(&Str, TEXT("FLUSH")))
	{
		Flush(1);
		Ar.Log(TEXT("Flushed engine caches"));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("CLOCK")))
	{
		GIsClocking = !GIsClocking;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("STAT")))
		return ExecStat(this, Str);
	if (ParseCommand(&Str, TEXT("texstats")))
	{
		ExecTexStats(this, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHIP")))
	{
		GShowBuildLabel = !GShowBuildLabel;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("CRACKURL")))
	{
		ExecCrackURL(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("RENDEREMULATE")))
	{
		EHardwareEmulationMode Mode = HEM_None;
		if (ParseCommand(&Str, TEXT("gf1")) || ParseCommand(&Str, TEXT("gf2")))
			Mode = HEM_GeForce;
		else if (ParseCommand(&Str, TEXT("xbox")))
			Mode = HEM_Console;
		if (RenderDevice)
			RenderDevice->SetEmulationMode(Mode);
		return 1;
	}
	return 0;
	unguard;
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

UViewport* appFirstViewport(UEngine* Engine)
{
	if (!Engine || !Engine->Client || Engine->Client->Viewports.Num() == 0)
		return nullptr;
	return Engine->Client->Viewports(0);
}

UBOOL appPumpFirstViewport(UEngine* Engine)
{
	guard(appPumpFirstViewport);
	UViewport* Viewport = appFirstViewport(Engine);
	if (!Viewport)
		return 0;
	Viewport->UpdateInput(0, 0.f);
	return 1;
	unguard;
}

UBOOL appExecFirstViewport(UEngine* Engine, const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(appExecFirstViewport);
	UViewport* Viewport = appFirstViewport(Engine);
	if (!Viewport)
		return 0;
	Viewport->Exec(Cmd, Ar);
	return 1;
	unguard;
}

UBOOL appFirstViewportMapName(UEngine* Engine, FString& Out)
{
	UViewport* Viewport = appFirstViewport(Engine);
	if (!Viewport)
		return 0;
	if (Viewport->Actor && Viewport->Actor->XLevel)
		Out = Viewport->Actor->XLevel->GetOuter()->GetName();
	return 1;
}

void UEngine::Draw(UViewport* /*Viewport*/, UBOOL /*Blit*/, BYTE* /*HitData*/, INT* /*HitSize*/) {}
