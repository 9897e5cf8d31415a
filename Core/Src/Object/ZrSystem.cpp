// The system object: its settings, its console commands and its creation
// during the platform's start-up.
#include "ZrSystem.h"

#include "ZrConfigCache.h"
#include "ZrConfigCacheIni.h"
#include "ZrMalloc.h"
#include "ZrChar.h"
#include "ZrConfig.h"
#include "ZrError.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrPackageFind.h"
#include "ZrParse.h"
#include "ZrPlatform.h"
#include "ZrStartup.h"

USystem* GSys = nullptr;

#ifdef NDEBUG
UBOOL GAllowDebugCrashCommands = 0;
#else
UBOOL GAllowDebugCrashCommands = 1;
#endif

/*-----------------------------------------------------------------------------
    Settings.
-----------------------------------------------------------------------------*/

void USystem::StaticConstructor()
{
	guard(USystem::StaticConstructor);
	appDeclareNativeProperty<UIntProperty>(this, &PurgeCacheDays, TEXT("PurgeCacheDays"), CPF_Config);
	appDeclareNativeProperty<UStrProperty>(this, &SavePath, TEXT("SavePath"), CPF_Config);
	appDeclareNativeProperty<UStrProperty>(this, &CachePath, TEXT("CachePath"), CPF_Config);
	appDeclareNativeProperty<UStrProperty>(this, &CacheExt, TEXT("CacheExt"), CPF_Config);
	appDeclareNativeProperty<UStrProperty>(this, &CacheRecordPath, TEXT("CacheRecordPath"), CPF_Config);
	appDeclareNativeProperty<UStrProperty>(this, &MusicPath, TEXT("MusicPath"), CPF_Config);
	appDeclareNativeProperty<UStrProperty>(this, &SpeechPath, TEXT("SpeechPath"), CPF_Config);
	appDeclareNativeArrayProperty<UStrProperty>(this, &Paths, TEXT("Paths"), CPF_Config, TEXT("StrProperty0"));
	appDeclareNativeArrayProperty<UNameProperty>(this, &Suppress, TEXT("Suppress"), CPF_Config, TEXT("NameProperty0"));
	unguard;
}

void USystem::LoadSystemConfigNative(const TCHAR* Filename)
{
	guard(USystem::LoadSystemConfigNative);
	if (!GConfig)
		return;
	// Restoring the (empty) defaults first: keys the file lacks end empty.
	LoadConfig(0, nullptr, Filename, 1);

	// A suppressed name must be an event name as written: the lines that
	// are empty or too long for the name table are dropped, element by
	// element in the order the array was read.
	TArray<FName> Kept;
	if (FConfigSection* Settings = GConfig->GetSectionPrivate(TEXT("Core.System"), 0, 1, Filename))
	{
		const auto& Pairs = Settings->GetPairs();
		INT k = 0;
		for (INT i = 0; i < Pairs.Num() && k < Suppress.Num(); i++)
		{
			if (!(Pairs(i).Key == TEXT("Suppress")))
				continue;
			const INT Len = Pairs(i).Value.Len();
			if (Len > 0 && Len < NAME_SIZE && Suppress(k) != NAME_None)
				Kept.AddItem(Suppress(k));
			k++;
		}
	}
	Suppress.Empty();
	for (INT i = 0; i < Kept.Num(); i++)
		Suppress.AddItem(Kept(i));
	unguard;
}

void USystem::ApplySuppression() const
{
	guard(USystem::ApplySuppression);
	for (INT i = 0; i < Suppress.Num(); i++)
		if (Suppress(i) != NAME_None)
			Suppress(i).SetFlags(RF_Suppress);
	unguard;
}

void USystem::PublishPackageSearchPaths() const
{
	guard(USystem::PublishPackageSearchPaths);
	FPackageSearchPaths& Out = GPackageSearchPaths;
	Out.Empty();
	for (INT i = 0; i < Paths.Num(); i++)
		Out.Paths.AddItem(Paths(i));
	Out.CachePath = CachePath;
	Out.CacheExt = CacheExt;
	Out.PurgeCacheDays = PurgeCacheDays;
	Out.SavePath = SavePath;
	Out.CacheRecordPath = CacheRecordPath;
	Out.MusicPath = MusicPath;
	Out.SpeechPath = SpeechPath;
	unguard;
}

void USystem::Destroy()
{
	guard(USystem::Destroy);
	// Lines keep passing the log filter after this (GSysCreated stays set):
	// the shutdown's own lines under "Exit" must still reach the log.
	if (GSys == this)
		GSys = nullptr;
	Super::Destroy();
	unguard;
}

/*-----------------------------------------------------------------------------
    Creation.
-----------------------------------------------------------------------------*/

void appCreateSystem()
{
	guard(appCreateSystem);
	if (GSys)
		return;
	UClass* SystemClass = USystem::StaticClass();
	check(SystemClass != nullptr);
	USystem* Sys = ConstructObject<USystem>(SystemClass, UObject::GetTransientPackage());
	check(Sys != nullptr);
	Sys->LoadSystemConfigNative();
	Sys->AddToRoot();
	GSys = Sys;
	Sys->ApplySuppression();
	Sys->PublishPackageSearchPaths();
	GSysCreated = 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Commands.
-----------------------------------------------------------------------------*/

namespace
{
// DEBUG GPF: an invalid memory access, reported by the crash handler.
__attribute__((no_sanitize("address", "undefined"))) ZR_NOINLINE void WriteThroughNull(volatile INT* P)
{
	*P = 1;
}

// DEBUG RECURSE: recursion without end, until the stack runs out.
volatile INT GRecurseSink = 0;
volatile INT GRecurseLimit = MAXINT;
ZR_NOINLINE INT Recurse(INT Depth)
{
	guard(Recurse);
	if (Depth >= GRecurseLimit)
		return 0;
	volatile BYTE Frame[256];
	Frame[Depth & 255] = BYTE(Depth);
	GRecurseSink = Frame[Depth & 255];
	return Recurse(Depth + 1) + Frame[(Depth + 1) & 255];
	unguard;
}

// DEBUG EATMEM: allocations until the allocator gives up.
ZR_NORETURN void EatMemory()
{
	guard(EatMemory);
	for (;;)
	{
		void* Block = appMalloc(65536, TEXT("EatMem"));
		if (!Block)
			appOutOfMemory(65536, TEXT("EatMem"));
		appMemzero(Block, 65536);
	}
	unguard;
}
} // namespace

UBOOL USystem::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(USystem::Exec);
	const TCHAR* Str = Cmd ? Cmd : TEXT("");
	if (ParseCommand(&Str, TEXT("MEMSTAT")))
	{
		Ar.Log(TEXT("MEMSTAT command not available."));
		return 1;
	}
	else if (ParseCommand(&Str, TEXT("EXIT")))
	{
		Ar.Log(TEXT("Closing by request"));
		appRequestExit(0);
		return 1;
	}
	else if (ParseCommand(&Str, TEXT("APP")))
	{
		Ar.Log(TEXT("APP command not available."));
		return 1;
	}
	else if (ParseCommand(&Str, TEXT("RELAUNCH")))
	{
		FString Masked;
		appMaskPasswords(Str, Masked);
		GLog->Logf(TEXT("Relaunch: %s"), *Masked);
		if (GConfig)
			GConfig->Flush(0);
		// Only the start address goes to the new process; options after the
		// first blank stay behind.
		TCHAR Address[MAX_RELAUNCH_CHARS + 1];
		INT Len = 0;
		while (Str[Len] && Str[Len] != ' ' && Len < MAX_RELAUNCH_CHARS)
		{
			Address[Len] = Str[Len];
			Len++;
		}
		Address[Len] = 0;
		if (!appRelaunchServerOnExit(Address))
			Ar.Log(TEXT("Relaunch refused: not a usable start address."));
		return 1;
	}
	else if (ParseCommand(&Str, TEXT("DEBUG")))
	{
		const TCHAR* Word = Str;
		const UBOOL IsCrashCommand = ParseCommand(&Word, TEXT("CRASH")) || ParseCommand(&Word, TEXT("GPF")) ||
		                             ParseCommand(&Word, TEXT("RECURSE")) || ParseCommand(&Word, TEXT("EATMEM"));
		if (!IsCrashCommand)
			return 0;
		if (!GAllowDebugCrashCommands)
		{
			Ar.Log(TEXT("DEBUG crash commands are not available here."));
			return 1;
		}
		if (ParseCommand(&Str, TEXT("CRASH")))
		{
			GError->Logf(TEXT("%s"), TEXT("Zarnak crashed at your request"));
			return 1;
		}
		else if (ParseCommand(&Str, TEXT("GPF")))
		{
			Ar.Log(TEXT("Zarnak crashing with voluntary GPF"));
			GLog->Flush();
			WriteThroughNull(nullptr);
			return 1;
		}
		else if (ParseCommand(&Str, TEXT("RECURSE")))
		{
			Ar.Log(TEXT("Recursing"));
			GLog->Flush();
			Recurse(0);
			return 1;
		}
		else if (ParseCommand(&Str, TEXT("EATMEM")))
		{
			Ar.Log(TEXT("Eating up all available memory"));
			GLog->Flush();
			EatMemory();
		}
		return 0;
	}
	return 0;
	unguard;
}
