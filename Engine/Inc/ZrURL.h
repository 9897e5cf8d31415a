// A URL: protocol, host, port, map, options and portal of a place the game
// can travel to, with its class-wide defaults from the [URL] section.
#pragma once

#include "Core.h"
#include "ZrMemberTable.h"

class FURL
{
public:
	FStringNoInit Protocol;
	FStringNoInit Host;
	INT Port;
	FStringNoInit Map;
	TArrayNoInit<FString> Op;
	FStringNoInit Portal;
	INT bValid;

	// A default URL naming Filename (the default map when null).
	explicit FURL(const TCHAR* Filename = nullptr);
	FURL(const FURL& Other);
	FURL& operator=(const FURL& Other);
	~FURL() {}

	static FStringNoInit DefaultProtocol;
	static FStringNoInit DefaultProtocolDescription;
	static FStringNoInit DefaultName;
	static FStringNoInit DefaultMap;
	static FStringNoInit DefaultLocalMap;
	static FStringNoInit DefaultNetBrowseMap;
	static FStringNoInit DefaultHost;
	static FStringNoInit DefaultPortal;
	static FStringNoInit DefaultMapExt;
	static FStringNoInit DefaultSaveExt;
	static INT DefaultPort;

	// Loads the class-wide defaults from the main ini's [URL] section.
	static void StaticInit();
	// Frees them.
	static void StaticExit();

	friend FArchive& operator<<(FArchive& Ar, FURL& U);
};
ZR_DECLARE_RELOCATABLE(FURL)

// The script struct URL mirrors it.
#define ZR_FURL_MEMBERS(M)                                                                                             \
	M(STR, FStringNoInit, Protocol, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, Host, 1, 0, "")                                                                              \
	M(INT, INT, Port, 1, 0, "")                                                                                        \
	M(STR, FStringNoInit, Map, 1, 0, "")                                                                               \
	M(ARRAY, TArrayNoInit<FString>, Op, 1, 0, "string")                                                                \
	M(STR, FStringNoInit, Portal, 1, 0, "")                                                                            \
	M(INT, INT, bValid, 1, 0, "")

ZR_STRUCT_TABLE(FURL, ZR_FURL_MEMBERS)
