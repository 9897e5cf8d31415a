// A level becomes a game server: its net driver listens, the client rates
// are set, and the configured server actors are spawned.
#include "ZrActor.h"
#include "ZrContentCache.h"
#include "ZrGameEngine.h"
#include "ZrLevel.h"
#include "ZrNet.h"

namespace
{
// Spawns one line of the server actor list: a class name, then blank-
// separated KEY=VALUE settings of configurable properties.
void SpawnServerActor(ULevel* Level, const TCHAR* Line)
{
	guard(SpawnServerActor);
	// Str is one cursor for the whole line. ParseToken moves it past the class name here, and the
	// loop below reads the settings from where it stopped.
	const TCHAR* Str = Line;
	TCHAR ClassName[240];
	if (!ParseToken(Str, ClassName, ARRAY_COUNT(ClassName), 1))
		return;
	GLog->Logf(NAME_DevNet, TEXT("Spawning: %s"), ClassName);
	// A class that cannot be loaded is skipped: a typing error in the ini
	// does not end the server.
	UClass* Class = UObject::StaticLoadClass(AActor::StaticClass(), nullptr, ClassName, nullptr, LF_NoWarning, nullptr);
	if (!Class)
	{
		GLog->Logf(NAME_Warning, TEXT("Server actor class %s could not be loaded"), ClassName);
		return;
	}
	AActor* Actor = Level->SpawnActor(Class);
	TCHAR Setting[1024];
	while (Actor && ParseToken(Str, Setting, ARRAY_COUNT(Setting), 1))
	{
		// The split is at the first '=', so "Name=a=b" sets Name to "a=b". A token without '=' is
		// passed over and the next one is read.
		TCHAR* Equals = appStrchr(Setting, '=');
		if (!Equals)
			continue;
		*Equals = 0;
		// The value is written straight into the spawned actor, not into its class defaults, so
		// other actors of the class keep theirs. SpawnActor has already returned, so code that ran
		// inside it saw the values from before these settings.
		for (TFieldIterator<UProperty> It(Actor->GetClass()); It; ++It)
			if (appStricmp(It->GetName(), Setting) == 0 && (It->PropertyFlags & CPF_Config))
				It->ImportText(Equals + 1, reinterpret_cast<BYTE*>(Actor) + It->Offset, 0);
	}
	unguard;
}
} // namespace

UBOOL ULevel::Listen(FString& Error)
{
	guard(ULevel::Listen);
	if (NetDriver)
	{
		Error = appGameEngineError(TEXT("NetAlready"));
		return 0;
	}
	if (!GetLinker())
	{
		Error = appGameEngineError(TEXT("NetListen"));
		return 0;
	}
	UClass* DriverClass = StaticLoadClass(UNetDriver::StaticClass(), nullptr, TEXT("ini:Engine.Engine.NetworkDevice"),
	                                      nullptr, LF_Fatal, nullptr);
	NetDriver = ConstructObject<UNetDriver>(DriverClass, GetTransientPackage());
	if (!NetDriver->InitListen(this, URL, Error))
	{
		GLog->Logf(TEXT("Failed to listen: %s"), *Error);
		// NetDriver was set before InitListen ran. If it stayed set after a failure, the next
		// Listen would stop at NetAlready.
		appNetDestroyObject(NetDriver);
		NetDriver = nullptr;
		return 0;
	}

	static const UBOOL LanPlay = ParseParam(appCmdLine(), TEXT("lanplay"));
	ALevelInfo* Info = GetLevelInfo();
	// MaxClientRate goes in by reference and may come back lower. Without a game the player count
	// is 0, which leaves out the cap for large games.
	appListenRates(NetDriver->MaxClientRate, NetDriver->MaxInternetClientRate, LanPlay,
	               Info && Info->Game ? Info->Game->MaxPlayers : 0);

	UGameEngine* GameEngine = Cast<UGameEngine>(Engine);
	if (GameEngine)
	{
		GameEngine->BuildServerMasterMap(NetDriver, this);
		for (INT i = 0; i < GameEngine->ServerActors.Num(); i++)
			SpawnServerActor(this, *GameEngine->ServerActors(i));
	}
	if (Info)
	{
		Info->NetMode = Engine && Engine->Client ? NM_ListenServer : NM_DedicatedServer;
		Info->ServerTravelCountdown = NetDriver->ServerTravelPause;
	}
	return 1;
	unguard;
}

// Both steps can only lower the rate. Off the LAN, 20000 with an internet rate of 8000 becomes
// 8000, while an internet rate of 2500 or less is ignored. The player cap holds on a LAN too:
// 20000 stays for 16 players and becomes 10000 for 17.
void appListenRates(INT& MaxClientRate, INT MaxInternetClientRate, UBOOL bLanPlay, INT MaxPlayers)
{
	if (!bLanPlay && MaxInternetClientRate < MaxClientRate && MaxInternetClientRate > 2500)
		MaxClientRate = MaxInternetClientRate;
	if (MaxPlayers > 16 && MaxClientRate > 10000)
		MaxClientRate = 10000;
}

/*-----------------------------------------------------------------------------
    Default game type by map name.
-----------------------------------------------------------------------------*/

namespace
{
FContentCache* GContentCache = nullptr;
}

FContentCache* appContentCache()
{
	return GContentCache;
}

// Nothing is deleted here. The caller gets the previous cache back and can restore it later.
FContentCache* appSetContentCache(FContentCache* Cache)
{
	FContentCache* Old = GContentCache;
	GContentCache = Cache;
	return Old;
}

FString GetDefaultGameType(const TCHAR* MapFile)
{
	guard(GetDefaultGameType);
	TArray<FCachedGameType> Games;
	if (FContentCache* Cache = appContentCache())
		Cache->GetGameTypes(Games);
	for (INT i = 0; i < Games.Num(); i++)
	{
		const FCachedGameType& G = Games(i);
		const INT Len = G.MapPrefix.Len();
		// The length test comes first so that MapFile[Len] lies inside the name. Prefix "DM" takes
		// "dm-Pit" but not "DMX-Pit", whose third character is no dash. The first matching entry
		// wins.
		if (appStrlen(MapFile) > Len && appStrnicmp(MapFile, *G.MapPrefix, Len) == 0 && MapFile[Len] == '-')
			return G.ClassName;
	}
	return FString();
	unguard;
}

void ULevel::CheckDefaultGameType(const TCHAR* MapName)
{
	guard(ULevel::CheckDefaultGameType);
	const TCHAR* File = MapName;
	for (const TCHAR* P = MapName; *P; P++)
		if (*P == '\\' || *P == '/')
			File = P + 1;
	// This walks the level infos in memory, not just this level's. An info whose game class is
	// already loaded keeps it. The walk ends at the first info that gets a new type.
	for (TObjectIterator<ALevelInfo> It; It; ++It)
	{
		if (It->DefaultGameType.Len() &&
		    StaticFindObject(UClass::StaticClass(), reinterpret_cast<UObject*>(ANY_PACKAGE), *It->DefaultGameType))
			continue;
		const FString GameType = GetDefaultGameType(File);
		if (GameType.Len())
		{
			It->DefaultGameType = GameType;
			GLog->Logf(TEXT("Set default game type to %s"), *GameType);
			return;
		}
	}
	unguard;
}
