// What Engine's code asks of the content cache, which the module
// GameNatives keeps and registers at start (appSetContentCache). With none
// registered (Engine's own tests, tools) every answer is empty and the
// callers fall back to the registry and the files.
#pragma once

#include "Core.h"

// A game type of the cache: its class and the prefix of its maps' names.
struct FCachedGameType
{
	FString ClassName;
	FString MapPrefix;
};
ZR_DECLARE_RELOCATABLE(FCachedGameType)

class FContentCache
{
public:
	virtual ~FContentCache() noexcept(false) {}
	// The cached game types, in record order.
	virtual void GetGameTypes(TArray<FCachedGameType>& Out) = 0;
	// The cached maps' names and acronyms, in record order.
	virtual void GetMapNames(TArray<FString>& Names, TArray<FString>& Acronyms) = 0;
	// The registry enumeration served from the cache, by meta-class name:
	// false when the cache does not serve it (nothing written).
	virtual UBOOL CacheInt(FString& Name, const FString& MetaClass, INT Index) = 0;
	virtual UBOOL CacheInt(FString& Name, FString& Description, const FString& MetaClass, INT Index) = 0;
	virtual UBOOL CacheInt(TArray<FString>& Names, const FString& MetaClass) = 0;
	virtual UBOOL CacheInt(TArray<FString>& Names, TArray<FString>& Descriptions, const FString& MetaClass) = 0;
};

// The registered cache, or null.
FContentCache* appContentCache();
// Registers the cache (null for none); returns the one it replaces.
FContentCache* appSetContentCache(FContentCache* Cache);
