// URLs: the minimal part the engine object needs (construction, copying,
// the archive form and the class-wide defaults).
#include "Engine.h"

FStringNoInit FURL::DefaultProtocol;
FStringNoInit FURL::DefaultProtocolDescription;
FStringNoInit FURL::DefaultName;
FStringNoInit FURL::DefaultMap;
FStringNoInit FURL::DefaultLocalMap;
FStringNoInit FURL::DefaultNetBrowseMap;
FStringNoInit FURL::DefaultHost;
FStringNoInit FURL::DefaultPortal;
FStringNoInit FURL::DefaultMapExt;
FStringNoInit FURL::DefaultSaveExt;
INT FURL::DefaultPort = 0;

FURL::FURL(const TCHAR* Filename)
    : Protocol(DefaultProtocol), Host(DefaultHost), Port(DefaultPort), Map(Filename ? FString(Filename) : DefaultMap),
      Op(), Portal(DefaultPortal), bValid(1)
{
}

FURL::FURL(const FURL& Other)
    : Protocol(Other.Protocol), Host(Other.Host), Port(Other.Port), Map(Other.Map), Op(), Portal(Other.Portal),
      bValid(Other.bValid)
{
	Op = Other.Op;
}

FURL& FURL::operator=(const FURL& Other)
{
	if (this != &Other)
	{
		Protocol = Other.Protocol;
		Host = Other.Host;
		Port = Other.Port;
		Map = Other.Map;
		Op = Other.Op;
		Portal = Other.Portal;
		bValid = Other.bValid;
	}
	return *this;
}

void FURL::StaticInit()
{
	guard(FURL::StaticInit);
	struct
	{
		FStringNoInit* Value;
		const TCHAR* Key;
	} Keys[] = {
	    {&DefaultProtocol, TEXT("Protocol")},     {&DefaultProtocolDescription, TEXT("ProtocolDescription")},
	    {&DefaultName, TEXT("Name")},             {&DefaultMap, TEXT("Map")},
	    {&DefaultLocalMap, TEXT("LocalMap")},     {&DefaultNetBrowseMap, TEXT("NetBrowseMap")},
	    {&DefaultHost, TEXT("Host")},             {&DefaultPortal, TEXT("Portal")},
	    {&DefaultMapExt, TEXT("MapExt")},         {&DefaultSaveExt, TEXT("SaveExt")},
	};
	for (auto& K : Keys)
	{
		FString Value;
		*K.Value = GConfig && GConfig->GetString(TEXT("URL"), K.Key, Value) ? Value : FString();
	}
	FString Port;
	DefaultPort = GConfig && GConfig->GetString(TEXT("URL"), TEXT("Port"), Port) ? appAtoi(*Port) : 0;
	unguard;
}

void FURL::StaticExit()
{
	guard(FURL::StaticExit);
	for (FStringNoInit* S : {&DefaultProtocol, &DefaultProtocolDescription, &DefaultName, &DefaultMap, &DefaultLocalMap,
	                         &DefaultNetBrowseMap, &DefaultHost, &DefaultPortal, &DefaultMapExt, &DefaultSaveExt})
		S->Empty();
	unguard;
}

FArchive& operator<<(FArchive& Ar, FURL& U)
{
	guard(FURL<<);
	Ar << U.Protocol << U.Host << U.Map << U.Portal << U.Op << U.Port << U.bValid;
	return Ar;
	unguard;
}
