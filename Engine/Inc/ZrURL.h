// FURL: the address of a level or of a server.
//
// Text form: protocol ":" "//" host ":" port "/" map, then "?" before each
// option and "#" before a portal; every part is optional. A URL is built
// either from a file name or by parsing a text relative to a base URL with a
// travel type; it prints back to text, carries options (a key, "=" and a
// value, or a bare word) that can be added, replaced, removed, read from and
// written to an ini section, compares with another URL and serialises
// itself. The defaults of every part come from the section "URL" of the main
// ini, loaded once by StaticInit at engine start-up.
//
// A text that does not parse gives the default URL with bValid 0; callers
// test bValid and report the failure in their own words. A URL is a plain
// value; everything here runs on the game thread.
#pragma once

#include "Core.h"
#include "ZrMemberTable.h"
#include "ZrLoginRules.h"

// How a parsed text combines with its base URL.
enum ETravelType : BYTE
{
	TRAVEL_Absolute = 0, // a new URL; only the base's identity options carry over
	TRAVEL_Partial = 1,  // the base's options remain
	TRAVEL_Relative = 2, // the base's protocol, host, port, map, portal and options remain
};

// The fields are the no-init kinds because the script struct URL mirrors
// them inside objects; every constructor here sets each one.
class FURL
{
public:
	FStringNoInit Protocol; // a protocol equal to DefaultProtocol (any case) is internal
	FStringNoInit Host;     // empty for a local level
	INT Port;
	FStringNoInit Map;
	TArrayNoInit<FString> Op; // options in order; the key is the text before the first "="
	FStringNoInit Portal;     // entry point in the map; empty for none
	INT bValid;               // 1 when the text parsed as a URL

	// The defaults, from the main ini's section "URL" (StaticInit).
	static FStringNoInit DefaultProtocol;
	static FStringNoInit DefaultProtocolDescription;
	static FStringNoInit DefaultName;
	static FStringNoInit DefaultMap;
	static FStringNoInit DefaultLocalMap;
	static FStringNoInit DefaultNetBrowseMap;
	static FStringNoInit DefaultHost;
	static FStringNoInit DefaultPortal;
	static FStringNoInit DefaultMapExt; // without the dot
	static FStringNoInit DefaultSaveExt;
	static INT DefaultPort;

	// Loads the eleven defaults (a missing key gives an empty text, port 0).
	static void StaticInit();
	// Empties every default text; DefaultPort keeps its number.
	static void StaticExit();

	// The default URL with Map = Filename unchanged (DefaultMap when null).
	explicit FURL(const TCHAR* Filename = nullptr);
	// Parses TextURL relative to Base. TextURL must be given, and Base for
	// partial and relative travel (fatal assertions otherwise). At most the
	// first 1023 characters take part.
	FURL(const FURL* Base, const TCHAR* TextURL, ETravelType Type);

	// The text form. bFullyQualified always writes the protocol;
	// bMaskPasswords replaces password options by "?PASSWORD=XXXXX" and
	// "?ADMINPASSWORD=XXXXX" (for logs and displays).
	FString String(UBOOL bFullyQualified = 0, UBOOL bMaskPasswords = 0) const;
	// "?" before each option, joined; bLeaveOutIdentity drops the options
	// keyed Name, Class, Character and Team. Each option taken is logged
	// (event Debug) with its password masked.
	FString OptionString(UBOOL bLeaveOutIdentity = 0) const;

	UBOOL IsInternal() const;
	UBOOL IsLocalInternal() const;

	// Adds the option, replacing in place the first one with the same key
	// (any case); a bare word replaces only an equal bare word.
	void AddOption(const TCHAR* Str);
	// Removes every option that begins with Key (any case) and, for each,
	// resets Key in the ini section from "Default.ini" (File "System") or
	// "DefUser.ini" (any other file), or deletes it when that has no value.
	// Section null means "DefaultPlayer", File null the user ini.
	void RemoveOption(const TCHAR* Key, const TCHAR* Section = nullptr, const TCHAR* Filename = nullptr);
	// Adds every key=value line of the section as an option.
	void LoadURLConfig(const TCHAR* Section, const TCHAR* Filename = nullptr);
	// Writes the options that hold "=" (only the one keyed Key when given) as
	// keys of the section; nothing is flushed to disk.
	void SaveURLConfig(const TCHAR* Section, const TCHAR* Key = nullptr, const TCHAR* Filename = nullptr) const;

	// True when an option equals Test (any case).
	UBOOL HasOption(const TCHAR* Test) const;
	// A copy of the rest of the first option that begins with Match (any
	// case), else Default. Pass keys with their "=" ("Name=") to read values.
	FString GetOption(const TCHAR* Match, const TCHAR* Default) const;

	// Protocol, host, map (any case), port and the options pairwise (any
	// case) equal; portal and validity take no part.
	UBOOL operator==(const FURL& Other) const;
	UBOOL operator!=(const FURL& Other) const { return !(*this == Other); }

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

// The mask that stands for a password option in logs and displays
// ("?PASSWORD=XXXXX" or "?ADMINPASSWORD=XXXXX", with its "?"), or null when
// the option carries no password.
const TCHAR* appURLPasswordMask(const TCHAR* Option);
// URL without its password options, for what is written to disk (saved
// games, hub files) or sent on to another host.
FURL appWithoutPasswords(const FURL& URL);
