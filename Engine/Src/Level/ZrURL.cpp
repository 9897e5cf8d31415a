// FURL: parsing, text forms, options, ini sections and the archive form.
#include "ZrURL.h"

/*-----------------------------------------------------------------------------
    The defaults.
-----------------------------------------------------------------------------*/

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
// Kept out of the key table below because it is a number; StaticInit reads it as text and converts
// it.
INT FURL::DefaultPort = 0;

namespace
{
// The defaults with their keys in the section "URL".
struct FURLDefaultKey
{
	FString* Value;
	const TCHAR* Key;
};
// StaticInit and StaticExit both walk this table, so a new text default needs only its static
// member and a row here.
const FURLDefaultKey GURLDefaultKeys[] = {
    {&FURL::DefaultProtocol, TEXT("Protocol")},
    {&FURL::DefaultProtocolDescription, TEXT("ProtocolDescription")},
    {&FURL::DefaultName, TEXT("Name")},
    {&FURL::DefaultMap, TEXT("Map")},
    {&FURL::DefaultLocalMap, TEXT("LocalMap")},
    {&FURL::DefaultNetBrowseMap, TEXT("NetBrowseMap")},
    {&FURL::DefaultHost, TEXT("Host")},
    {&FURL::DefaultPortal, TEXT("Portal")},
    {&FURL::DefaultMapExt, TEXT("MapExt")},
    {&FURL::DefaultSaveExt, TEXT("SaveExt")},
};

// The longest text the parser looks at.
constexpr INT URL_TEXT_CHARS = 1024;
// The section buffer of LoadURLConfig, in characters.
constexpr INT URL_CONFIG_CHARS = 32000;

// Options that partial and relative travel never carry over.
const TCHAR* const GTransientOptions[] = {TEXT("PUSH"), TEXT("POP"), TEXT("PEER"), TEXT("LOAD"), TEXT("QUIET")};
// Prefixes of the player's identity options, carried over by absolute travel.
const TCHAR* const GIdentityOptions[] = {TEXT("Name="),  TEXT("Team="),  TEXT("Character="),    TEXT("Class="),
                                         TEXT("Skin="),  TEXT("Face="),  TEXT("Voice="), TEXT("OverrideClass=")};
// Keys that OptionString leaves out on request.
const TCHAR* const GIdentityKeys[] = {TEXT("Name"), TEXT("Class"), TEXT("Character"), TEXT("Team")};

// Index of the earlier of the first A and the first B in S, or -1.
INT FindEither(const FString& S, TCHAR A, TCHAR B)
{
	for (INT i = 0; i < S.Len(); i++)
		if (S[i] == A || S[i] == B)
			return i;
	return -1;
}

// Passing the same character twice turns the search for either into a search for one.
INT FindChar(const FString& S, TCHAR C)
{
	return FindEither(S, C, C);
}

// Control characters never reach options or portals: options go to the user
// ini as lines, and both travel to peers and logs.
UBOOL HasControlChar(const FString& S)
{
	// A space is 32 and passes; the parser tests for spaces separately.
	for (INT i = 0; i < S.Len(); i++)
		if (S[i] < 32 || S[i] == 127)
			return 1;
	return 0;
}

UBOOL IsAsciiAlnum(TCHAR C)
{
	return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

// True when Text begins with Ext (any case, over Ext's length) and the
// character after it is not an ASCII letter or digit.
UBOOL BeginsWithExtension(const TCHAR* Text, const FString& Ext)
{
	// The loop proves that Text has at least Len characters, so reading Text[Len] below stays
	// within its terminator. With Ext "abc", the texts "abc/x" and "ABC" match and "abcd" does
	// not.
	const INT Len = Ext.Len();
	for (INT i = 0; i < Len; i++)
		if (!Text[i])
			return 0;
	return appStrnicmp(Text, *Ext, Len) == 0 && !IsAsciiAlnum(Text[Len]);
}

// The option's text for a log line: the mask (without its "?") for a
// password, else the option itself.
const TCHAR* LoggedOption(const FString& Option)
{
	// The result points either at a constant or into Option, so it must be used while Option is
	// alive and unchanged.
	const TCHAR* Mask = appURLPasswordMask(*Option);
	return Mask ? Mask + 1 : *Option;
}
} // namespace

// Returns constant text that replaces both the "?" and the option, or null when the option is no
// password. The lengths 14 and 9 include the "=", so a bare "PASSWORD" is not masked.
const TCHAR* appURLPasswordMask(const TCHAR* Option)
{
	if (!Option)
		return nullptr;
	// The longer key first: "ADMINPASSWORD=" is not a "PASSWORD=".
	if (appStrnicmp(Option, TEXT("ADMINPASSWORD="), 14) == 0)
		return TEXT("?ADMINPASSWORD=XXXXX");
	if (appStrnicmp(Option, TEXT("PASSWORD="), 9) == 0)
		return TEXT("?PASSWORD=XXXXX");
	return nullptr;
}

void FURL::StaticInit()
{
	guard(FURL::StaticInit);
	for (const FURLDefaultKey& D : GURLDefaultKeys)
	{
		// Emptied first so that a start without a config does not keep values from an earlier one.
		D.Value->Empty();
		if (GConfig)
			GConfig->GetString(TEXT("URL"), D.Key, *D.Value);
	}
	FString PortText;
	if (GConfig)
		GConfig->GetString(TEXT("URL"), TEXT("Port"), PortText);
	DefaultPort = appAtoi(*PortText);
	unguard;
}

void FURL::StaticExit()
{
	guard(FURL::StaticExit);
	for (const FURLDefaultKey& D : GURLDefaultKeys)
		D.Value->Empty();
	unguard;
}

/*-----------------------------------------------------------------------------
    Construction.
-----------------------------------------------------------------------------*/

FURL::FURL(const TCHAR* Filename)
    : Protocol(DefaultProtocol), Host(DefaultHost), Port(DefaultPort), Map(Filename ? FString(Filename) : DefaultMap),
      Op(TArray<FString>()), Portal(DefaultPortal), bValid(1)
{
}

// Works in stages: defaults, values taken from Base, options and portal, then protocol, host, port
// and map. A stage that finds bad text only clears bValidText; the later stages test it, and the
// end replaces the whole object with the defaults.
FURL::FURL(const FURL* Base, const TCHAR* TextURL, ETravelType Type)
    : Protocol(DefaultProtocol), Host(DefaultHost), Port(DefaultPort), Map(DefaultMap), Op(TArray<FString>()),
      Portal(DefaultPortal), bValid(1)
{
	guard(FURL::FURL);
	check(TextURL);
	// For absolute travel Base may be null; it then serves only as the source of identity options.
	if (Type == TRAVEL_Partial || Type == TRAVEL_Relative)
		check(Base);

	// The parser's working copy: at most the first 1023 characters.
	FString Text;
	{
		// Counted by hand so that no more than 1023 characters of TextURL are ever read, however
		// long it is.
		INT Len = 0;
		while (Len < URL_TEXT_CHARS - 1 && TextURL[Len])
			Len++;
		Text = FString(Len, TextURL);
	}

	// Relative travel starts from every part of Base, while partial travel takes only its options.
	if (Type == TRAVEL_Relative)
	{
		Protocol = Base->Protocol;
		Host = Base->Host;
		Map = Base->Map;
		Portal = Base->Portal;
		Port = Base->Port;
	}
	if (Type == TRAVEL_Partial || Type == TRAVEL_Relative)
	{
		// Transient words are compared as whole options, so "LOAD" is dropped while "LOAD=x" is
		// carried over.
		for (INT i = 0; i < Base->Op.Num(); i++)
		{
			UBOOL bTransient = 0;
			for (const TCHAR* Word : GTransientOptions)
				if (appStricmp(*Base->Op(i), Word) == 0)
					bTransient = 1;
			if (!bTransient)
				new (Op) FString(Base->Op(i));
		}
	}

	INT Start = 0;
	while (Start < Text.Len() && Text[Start] == ' ')
		Start++;
	FString Address = Text.Mid(Start);

	UBOOL bValidText = 1;
	UBOOL bHostPresent = 0;
	UBOOL bMapPresent = 0;

	// Options and portal: each piece is introduced by the "?" or "#" before it.
	const INT FirstDelim = FindEither(Address, '?', '#');
	if (FirstDelim >= 0)
	{
		FString Rest = Address.Mid(FirstDelim);
		Address = Address.Left(FirstDelim);
		// Rest always begins with its delimiter. For "?Name=A#P", Next is 6 counted from after the
		// "?", the piece is "Name=A" and Rest becomes "#P".
		while (bValidText && Rest.Len())
		{
			const TCHAR Delim = Rest[0];
			const INT Next = FindEither(Rest.Mid(1), '?', '#');
			const FString Piece = Next >= 0 ? Rest.Mid(1, Next) : Rest.Mid(1);
			Rest = Next >= 0 ? Rest.Mid(Next + 1) : FString();
			// A space or control character makes the whole URL invalid. AddOption replaces an
			// option with the same key, so the text wins over what was copied from Base. Of
			// several portals the last one stays.
			if (FindChar(Piece, ' ') >= 0 || HasControlChar(Piece))
				bValidText = 0;
			else if (Delim == '?')
				AddOption(*Piece);
			else
				Portal = Piece;
		}
	}

	FString MapText;
	UBOOL bHasMapText = 0;
	if (bValidText)
	{
		// Must come before the protocol test, since the colon here belongs to the drive. The whole
		// address becomes the map, a portal from the text is dropped, and bHasMapText stays 0 so
		// that the map stage below leaves Map alone.
		if (Address.Len() > 2 && Address[1] == ':')
		{
			// A file name with a drive letter.
			Protocol = DefaultProtocol;
			Map = Address;
			Portal = DefaultPortal;
			Host = FString();
			bHostPresent = 1;
			bMapPresent = 1;
		}
		else
		{
			// Protocol.
			const INT Colon = FindChar(Address, ':');
			const INT Dot = FindChar(Address, '.');
			// A colon after the first dot introduces a port, not a protocol: in "a.b:7777" the dot
			// is at 1 and the colon at 3, so the protocol is left as it was.
			if (Colon >= 2 && (Dot < 0 || Colon < Dot))
			{
				Protocol = Address.Left(Colon);
				Address = Address.Mid(Colon + 1);
				if (appStricmp(*Protocol, TEXT("file")) == 0)
					bValidText = 0;
			}

			// Host marker.
			if (bValidText && Address.Len() && Address[0] == '/')
			{
				// A single leading slash is an error. Two announce a host, so the default or
				// inherited host is cleared even if no name follows.
				if (Address.Len() < 2 || Address[1] != '/')
					bValidText = 0;
				else
				{
					Address = Address.Mid(2);
					Host = FString();
					bHostPresent = 1;
				}
			}

			// Host and port, unless the address is a map or saved-game file name.
			bHasMapText = 1;
			// Until a host is recognised the whole address counts as the map.
			MapText = Address;
			const INT HostDot = FindChar(Address, '.');
			if (bValidText && HostDot > 0)
			{
				const TCHAR* AfterDot = *Address + HostDot + 1;
				if (!BeginsWithExtension(AfterDot, DefaultMapExt) && !BeginsWithExtension(AfterDot, DefaultSaveExt))
				{
					// For "a.b:7777/M" the slash at 8 gives the map text "M", the colon gives port
					// 7777, and the host is "a.b".
					FString HostText = Address;
					const INT Slash = FindChar(HostText, '/');
					if (Slash >= 0)
					{
						MapText = HostText.Mid(Slash + 1);
						HostText = HostText.Left(Slash);
					}
					else
					{
						// A host alone names no map, so the map stage is skipped and the Map
						// chosen below stands.
						bHasMapText = 0;
						MapText = FString();
					}
					const INT PortColon = FindChar(HostText, ':');
					if (PortColon >= 0)
					{
						Port = appAtoi(*HostText.Mid(PortColon + 1));
						HostText = HostText.Left(PortColon);
					}
					Host = HostText;
					// Naming a host discards a map inherited from Base. The default map fits only
					// the default protocol; others start with none.
					Map = appStricmp(*Protocol, *DefaultProtocol) == 0 ? DefaultMap : FString();
					bHostPresent = 1;
				}
			}
		}
	}

	// Identity options of the base follow an absolute travel.
	if (bValidText && Type == TRAVEL_Absolute && Base && IsInternal())
	{
		// Runs after the protocol is known, because IsInternal depends on it, and after the text's
		// own options are in, because those take precedence.
		for (INT i = 0; i < Base->Op.Num(); i++)
		{
			const FString& BaseOp = Base->Op(i);
			UBOOL bIdentity = 0;
			for (const TCHAR* Prefix : GIdentityOptions)
				if (appStrnicmp(*BaseOp, Prefix, appStrlen(Prefix)) == 0)
					bIdentity = 1;
			if (!bIdentity)
				continue;
			// Always found, since each identity prefix ends with "=".
			const INT Equals = FindChar(BaseOp, '=');
			const FString Key = BaseOp.Left(Equals);
			// The key is passed without its "=", so an existing "Name=B" yields "=B", which is not
			// empty, and the base's "Name=A" is left out.
			if (GetOption(*Key, TEXT("")).Len() == 0)
			{
				new (Op) FString(BaseOp);
				GLog->Logf(TEXT("URL: Adding default option %s"), *BaseOp);
			}
		}
	}

	// Map and portal.
	if (bValidText && bHasMapText && MapText.Len())
	{
		// Only the default protocol reads a slash as the start of a portal: "M/P" and "M/P/" both
		// give map "M" and portal "P", replacing one given with "#", while "M/P/Q" is invalid.
		// Other protocols keep the whole path in Map.
		if (IsInternal())
		{
			bMapPresent = 1;
			const INT Slash = FindChar(MapText, '/');
			if (Slash >= 0)
			{
				FString After = MapText.Mid(Slash + 1);
				MapText = MapText.Left(Slash);
				const INT Further = FindChar(After, '/');
				if (Further >= 0)
				{
					if (Further + 1 < After.Len())
						bValidText = 0;
					else
						After = After.Left(Further);
				}
				Portal = After;
			}
		}
		Map = MapText;
	}

	// The portal is tested again because one taken from the map text has not been through the
	// piece test above.
	if (bValidText && (FindChar(Protocol, ' ') >= 0 || FindChar(Host, ' ') >= 0 || FindChar(Portal, ' ') >= 0 ||
	                   HasControlChar(Portal)))
		bValidText = 0;
	// Text that yields no host, map or option is invalid. Options carried over from Base count, so
	// empty text can still be valid for partial travel.
	if (bValidText && !bHostPresent && !bMapPresent && Op.Num() == 0)
		bValidText = 0;

	// Drops everything gathered so far, including parts of Base. The default object is marked
	// valid, so bValid has to be written after this assignment.
	if (!bValidText)
		*this = FURL();
	bValid = bValidText;
	unguard;
}

/*-----------------------------------------------------------------------------
    Text forms.
-----------------------------------------------------------------------------*/

FString FURL::String(UBOOL bFullyQualified, UBOOL bMaskPasswords) const
{
	// Leaves out the parts that equal the defaults. With host "a.b", a port 7777 that is not the
	// default, map "M", option "Name=A" and portal "P", the short form is "a.b:7777/M?Name=A#P".
	guard(FURL::String);
	FString Result;
	const UBOOL bOtherHost = appStricmp(*Host, *DefaultHost) != 0;
	if (appStricmp(*Protocol, *DefaultProtocol) != 0 || bFullyQualified)
	{
		Result += Protocol;
		Result += TEXT(":");
		if (bOtherHost)
			Result += TEXT("//");
	}
	// A differing port needs the host before it, so the host is written even when it is the
	// default one.
	if (bOtherHost || Port != DefaultPort)
	{
		Result += Host;
		if (Port != DefaultPort)
			Result += FString::Printf(TEXT(":%i"), Port);
		Result += TEXT("/");
	}
	if (Map.Len())
		Result += Map;
	for (INT i = 0; i < Op.Num(); i++)
	{
		// The mask brings its own "?", so only the unmasked branch adds one.
		const TCHAR* Mask = bMaskPasswords ? appURLPasswordMask(*Op(i)) : nullptr;
		if (Mask)
			Result += Mask;
		else
		{
			Result += TEXT("?");
			Result += Op(i);
		}
	}
	if (Portal.Len())
	{
		Result += TEXT("#");
		Result += Portal;
	}
	return Result;
	unguard;
}

// The returned text holds passwords in full; only the log line is masked. A caller that shows or
// logs the result must mask it itself.
FString FURL::OptionString(UBOOL bLeaveOutIdentity) const
{
	guard(FURL::OptionString);
	FString Result;
	for (INT i = 0; i < Op.Num(); i++)
	{
		const FString& Option = Op(i);
		if (bLeaveOutIdentity)
		{
			// Identity options are recognised by their key, so an option without "=" is kept even
			// when it reads "Name".
			const INT Equals = FindChar(Option, '=');
			if (Equals >= 0)
			{
				const FString Key = Option.Left(Equals);
				UBOOL bIdentity = 0;
				for (const TCHAR* IdKey : GIdentityKeys)
					if (appStricmp(*Key, IdKey) == 0)
						bIdentity = 1;
				if (bIdentity)
					continue;
			}
		}
		Result += TEXT("?");
		Result += Option;
		GLog->Logf(NAME_Debug, TEXT("Option(%i): %s"), i, LoggedOption(Option));
	}
	return Result;
	unguard;
}

UBOOL FURL::IsInternal() const
{
	return appStricmp(*Protocol, *DefaultProtocol) == 0;
}

// An empty host means that the map is opened on this machine.
UBOOL FURL::IsLocalInternal() const
{
	return IsInternal() && Host.Len() == 0;
}

/*-----------------------------------------------------------------------------
    Options.
-----------------------------------------------------------------------------*/

void FURL::AddOption(const TCHAR* Str)
{
	guard(FURL::AddOption);
	if (!Str)
		return;
	// Comparing the "=" or the terminator as well keeps longer keys apart. "Name=B" compares 5
	// characters and replaces "Name=A"; "PUSH" also compares 5, so it does not match "PUSHX".
	const TCHAR* Equals = appStrchr(Str, '=');
	// The key with its "=", or the whole text with its terminator.
	const INT Match = Equals ? INT(Equals - Str) + 1 : appStrlen(Str) + 1;
	for (INT i = 0; i < Op.Num(); i++)
		if (appStrnicmp(*Op(i), Str, Match) == 0)
		{
			// Replaced in place, so the order of the options does not change.
			Op(i) = Str;
			return;
		}
	new (Op) FString(Str);
	unguard;
}

// Takes the option out of this URL and puts its ini entry back to the default. Key is given
// without "=", because it is also used as the ini key.
void FURL::RemoveOption(const TCHAR* Key, const TCHAR* Section, const TCHAR* Filename)
{
	guard(FURL::RemoveOption);
	if (!Key)
		return;
	if (!Section)
		Section = TEXT("DefaultPlayer");
	if (!Filename)
		Filename = GUserIni;
	const INT KeyLen = appStrlen(Key);
	// Walks backwards so that removing an entry does not shift those still to be visited.
	for (INT i = Op.Num() - 1; i >= 0; i--)
	{
		if (appStrnicmp(*Op(i), Key, KeyLen) != 0)
			continue;
		// Without a config or the section only the ini work is skipped; the option is removed from
		// the URL all the same.
		if (GConfig && GConfig->GetSectionPrivate(Section, 0, 0, Filename))
		{
			const UBOOL bMainIni = appStricmp(Filename, TEXT("System")) == 0;
			const TCHAR* DefaultsFile = bMainIni ? TEXT("Default.ini") : TEXT("DefUser.ini");
			// Flushing selects files by their own names: the main ini by GIni.
			const TCHAR* FlushName = bMainIni ? GIni : Filename;
			FString Value;
			GConfig->GetString(Section, Key, Value, DefaultsFile);
			// A default value is written back over the saved one. Without a default the key itself
			// is deleted, and the file is flushed only if there was something to delete.
			if (Value.Len())
			{
				GConfig->SetString(Section, Key, *Value, Filename);
				GConfig->Flush(0, FlushName);
			}
			else
			{
				// Reading the defaults file may have moved the cached files:
				// look the section up again.
				FConfigSection* Sec = GConfig->GetSectionPrivate(Section, 0, 0, Filename);
				if (Sec && Sec->MultiRemove(FString(Key)) > 0)
					GConfig->Flush(0, FlushName);
			}
		}
		Op.Remove(i);
	}
	unguard;
}

// Merges through AddOption, so a line in the section replaces an option with the same key that the
// URL already has, and a later line replaces an earlier one.
void FURL::LoadURLConfig(const TCHAR* Section, const TCHAR* Filename)
{
	guard(FURL::LoadURLConfig);
	if (!GConfig || !Section)
		return;
	if (!Filename)
		Filename = GUserIni;
	TArray<TCHAR> Buffer;
	Buffer.AddZeroed(URL_CONFIG_CHARS);
	GConfig->GetSection(Section, Buffer.GetData(), URL_CONFIG_CHARS, Filename);
	// "key=value" texts, each followed by a zero, the list ended by one more.
	const TCHAR* End = Buffer.GetData() + URL_CONFIG_CHARS;
	for (const TCHAR* Line = Buffer.GetData(); Line < End && *Line;)
	{
		const TCHAR* LineEnd = Line;
		while (LineEnd < End && *LineEnd)
			LineEnd++;
		// A text that runs into the end of the buffer has no terminator and may be cut short, so
		// it is dropped rather than added.
		if (LineEnd == End)
			break;
		AddOption(Line);
		Line = LineEnd + 1;
	}
	unguard;
}

// Stores the options that have a value; a null Key stores them all, otherwise only the one named.
// It changes the config but does not flush it.
void FURL::SaveURLConfig(const TCHAR* Section, const TCHAR* Key, const TCHAR* Filename) const
{
	guard(FURL::SaveURLConfig);
	if (!GConfig || !Section)
		return;
	if (!Filename)
		Filename = GUserIni;
	for (INT i = 0; i < Op.Num(); i++)
	{
		const FString& Option = Op(i);
		const INT Equals = FindChar(Option, '=');
		// An option with a control character would break the ini's lines.
		if (Equals < 0 || HasControlChar(Option))
			continue;
		const FString OptionKey = Option.Left(Equals);
		if (Key && appStricmp(*OptionKey, Key) != 0)
			continue;
		// Split at the first "=", so a value may itself contain one: "A=b=c" is stored under "A"
		// as "b=c".
		GConfig->SetString(Section, *OptionKey, *Option.Mid(Equals + 1), Filename);
	}
	unguard;
}

// Compares the whole option, so it suits flags: "Name" does not find "Name=A".
UBOOL FURL::HasOption(const TCHAR* Test) const
{
	if (!Test)
		return 0;
	for (INT i = 0; i < Op.Num(); i++)
		if (appStricmp(*Op(i), Test) == 0)
			return 1;
	return 0;
}

// Returns what follows Match in the first option that begins with it. Pass the "=" too to get the
// bare value: on "Name=A", "Name=" gives "A" and "Name" gives "=A".
FString FURL::GetOption(const TCHAR* Match, const TCHAR* Default) const
{
	guard(FURL::GetOption);
	if (Match)
	{
		const INT Len = appStrlen(Match);
		for (INT i = 0; i < Op.Num(); i++)
			if (appStrnicmp(*Op(i), Match, Len) == 0)
				return FString(*Op(i) + Len);
	}
	return FString(Default ? Default : TEXT(""));
	unguard;
}

/*-----------------------------------------------------------------------------
    Comparison and the archive form.
-----------------------------------------------------------------------------*/

UBOOL FURL::operator==(const FURL& Other) const
{
	// Portal and bValid take no part in the comparison. Options must match in the same order, so
	// equal sets in a different order compare as unequal.
	if (appStricmp(*Protocol, *Other.Protocol) != 0 || appStricmp(*Host, *Other.Host) != 0 ||
	    appStricmp(*Map, *Other.Map) != 0 || Port != Other.Port || Op.Num() != Other.Op.Num())
		return 0;
	for (INT i = 0; i < Op.Num(); i++)
		if (appStricmp(*Op(i), *Other.Op(i)) != 0)
			return 0;
	return 1;
}

FArchive& operator<<(FArchive& Ar, FURL& U)
{
	guard(FURL<<);
	// One statement serves both loading and saving, so this order is the stored format; changing
	// it breaks data written earlier.
	Ar << U.Protocol << U.Host << U.Map << U.Portal << U.Op << U.Port << U.bValid;
	return Ar;
	unguard;
}

// Works on a copy and leaves URL untouched. Password options are removed whole, not masked as in
// String.
FURL appWithoutPasswords(const FURL& URL)
{
	FURL Result = URL;
	for (INT i = Result.Op.Num() - 1; i >= 0; i--)
		if (appIsPasswordOption(*Result.Op(i)))
			Result.Op.Remove(i);
	return Result;
}
