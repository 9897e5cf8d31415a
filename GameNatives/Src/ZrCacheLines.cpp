// Taking values out of the body of a cache-record line.
#include "ZrCacheManager.h"

namespace
{
// Finds a key such as "MapName=" in the body of a line and returns what follows it as text, a
// number or a localised string. The readers all build on appCacheFindKey; when it finds nothing,
// the string and integer readers leave the caller's value alone, so a default set beforehand
// stands.
inline UBOOL IsKeyChar(TCHAR C)
{
	return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9');
}
inline TCHAR FoldAZ(TCHAR C)
{
	return C >= 'a' && C <= 'z' ? TCHAR(C - 'a' + 'A') : C;
}
inline UBOOL EndsBareValue(TCHAR C)
{
	return C == 0 || C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == ',';
}
} // namespace

const TCHAR* appCacheFindKey(const TCHAR* Body, const TCHAR* Key)
{
	if (!Body || !Key || !*Key)
		return nullptr;
	for (const TCHAR* P = Body; *P; P++)
	{
		// A key may not follow a letter or digit, so "ClassName=" is not found inside
		// "PickupClassName=".
		if (P > Body && IsKeyChar(P[-1]))
			continue;
		INT i = 0;
		while (Key[i] && P[i] && FoldAZ(P[i]) == FoldAZ(Key[i]))
			i++;
		if (!Key[i])
			return P + i;
	}
	return nullptr;
}

UBOOL appCacheReadString(const TCHAR* Body, const TCHAR* Key, FString& Value, INT MaxChars)
{
	const TCHAR* P = appCacheFindKey(Body, Key);
	if (!P)
		return 0;
	TArray<TCHAR> Chars;
	auto Put = [&](TCHAR C)
	{
		if (Chars.Num() < MaxChars)
			Chars.AddItem(C);
	};
	if (*P == '"')
	{
		for (P++; *P && *P != '"'; P++)
		{
			if (P[0] == '\\' && (P[1] == '"' || P[1] == '\\'))
				P++;
			Put(*P);
		}
	}
	else
	{
		for (; !EndsBareValue(*P); P++)
			Put(*P);
	}
	Value.Empty();
	if (Chars.Num())
	{
		Chars.AddItem(0);
		Value = FString(Chars.GetData());
	}
	return 1;
}

UBOOL appCacheReadInt(const TCHAR* Body, const TCHAR* Key, INT& Value)
{
	const TCHAR* P = appCacheFindKey(Body, Key);
	if (!P)
		return 0;
	Value = appAtoi(P);
	return 1;
}

FString appCacheLocalize(const FString& Reference)
{
	guard(appCacheLocalize);
	TArray<FString> Pieces;
	FString Rest = Reference;
	INT Dot;
	// "Arena.Info.Title" gives Arena and Info here and Title from Rest below: package, section and
	// key. Text after a third dot is ignored.
	while ((Dot = Rest.InStr(TEXT("."))) >= 0 && Pieces.Num() < 3)
	{
		Pieces.AddItem(Rest.Left(Dot));
		Rest = Rest.Mid(Dot + 1);
	}
	if (Pieces.Num() < 3)
	{
		// The text after the last dot is a piece too.
		Pieces.AddItem(Rest);
		if (Pieces.Num() < 3)
			return FString();
	}
	// The package names a localisation file: only a bare name.
	if (!appIsBareNetName(*Pieces(0)))
		return FString();
	return FString(Localize(*Pieces(1), *Pieces(2), *Pieces(0), UObject::GetLanguage(), 1));
	unguard;
}

FString appCacheLocalized(const TCHAR* Body, const TCHAR* Key, const TCHAR* FallbackKey)
{
	FString Reference, Result;
	if (appCacheReadString(Body, Key, Reference))
		Result = appCacheLocalize(Reference);
	// Reached with an empty result when the key is missing, the reference is malformed or no
	// translation came back.
	if (!Result.Len())
		appCacheReadString(Body, FallbackKey, Result);
	return Result;
}
