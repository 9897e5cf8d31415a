// The package-digest check of connections: the client's report of the code
// packages it has loaded (scrambled and cut into lines), the server's
// decoding and lookup in the package checksum database, and small services
// over the same data.
#include "Engine.h"

namespace
{
// The rolling shift of the report's characters runs modulo this. Digest
// entries hold only hexadecimal digits ('0' 0x30 to 'f' 0x66), so every
// scrambled character stays between '0' and '}': printable, never a blank
// or anything that would cut a control-line value.
enum : INT
{
	DIGEST_SHIFT_MODULUS = 24,
	DIGEST_ENTRY_CHARS = 64,
	DIGEST_GUID_CHARS = 32,
};

TCHAR DigestShift(DWORD Running)
{
	return TCHAR(Running % DIGEST_SHIFT_MODULUS);
}

// The GUID text of a loaded package: its four parts, eight digits each.
FString GuidText(const FGuid& G)
{
	return FString::Printf(TEXT("%08X%08X%08X%08X"), G.A, G.B, G.C, G.D);
}

// The checksum records by package GUID text for one report: a report of
// many packages looks each up in a table made once (a walk of the records
// per package grows with the square of a large report); a small one walks
// the records as FindPackageCheck does. Either way the first record in list
// order whose GUID text matches, case ignored, is the one found.
class FDigestCheckIndex
{
public:
	FDigestCheckIndex(const UGameEngine& InEngine, INT NumPackages) : Engine(InEngine)
	{
		if (SQWORD(NumPackages) * Engine.PackageChecks.Num() <= DIRECT_WALK_LIMIT)
			return;
		bIndexed = 1;
		for (INT i = 0; i < Engine.PackageChecks.Num(); i++)
		{
			UPackageCheckInfo* Info = Engine.PackageChecks(i);
			if (!Info)
				continue;
			const FString Upper = Info->PackageID.Caps();
			if (!ByGuid.Find(Upper))
				ByGuid.Set(*Upper, Info);
		}
	}
	UPackageCheckInfo* Find(const FString& Guid) const
	{
		if (!bIndexed)
			return Engine.FindPackageCheck(*Guid);
		UPackageCheckInfo* const* Found = ByGuid.Find(Guid.Caps());
		return Found ? *Found : nullptr;
	}

private:
	enum : INT
	{
		DIRECT_WALK_LIMIT = 4096,
	};
	const UGameEngine& Engine;
	UBOOL bIndexed = 0;
	TMap<FString, UPackageCheckInfo*> ByGuid;
};
} // namespace

void (*GDigestEntriesHook)(TArray<FString>& Entries) = nullptr;

TArray<FString> appDigestReportLines(const TArray<FString>& Entries, INT Key, INT LineLimit)
{
	guard(appDigestReportLines);
	TArray<FString> Lines;
	if (LineLimit < 1)
		LineLimit = 1;
	DWORD Running = DWORD(Key);
	FString Line;
	for (INT c = 0; c < DIGEST_ENTRY_CHARS; c++)
		for (INT e = 0; e < Entries.Num(); e++)
		{
			const TCHAR Ch = c < Entries(e).Len() ? (*Entries(e))[c] : TCHAR('0');
			const TCHAR One[2] = {TCHAR(Ch + DigestShift(Running++)), 0};
			Line += One;
			if (Line.Len() >= LineLimit)
			{
				Lines.AddItem(Line);
				Line.Empty();
			}
		}
	if (Line.Len())
		Lines.AddItem(Line);
	return Lines;
	unguard;
}

TArray<FString> appLoadedCodePackageDigests()
{
	guard(appLoadedCodePackageDigests);
	TArray<FString> Entries;
	for (INT i = 0; i < UObject::GetLoaderCount(); i++)
	{
		ULinkerLoad* Linker = UObject::GetLoader(i);
		if (Linker && Linker->LinksToCode())
			Entries.AddItem(GuidText(Linker->Summary.Guid) + Linker->QuickMD5());
	}
	return Entries;
	unguard;
}

void UGameEngine::AdjustNetConnection(ULevel* Level)
{
	guard(UGameEngine::AdjustNetConnection);
	if (!Level || !Level->NetDriver || !Level->NetDriver->ServerConnection)
		return;
	UNetConnection* Connection = Level->NetDriver->ServerConnection;
	TArray<FString> Entries = appLoadedCodePackageDigests();
	if (GDigestEntriesHook)
		GDigestEntriesHook(Entries);
	const INT LineLimit = 50 + INT(appRand() % 70);
	const TArray<FString> Lines = appDigestReportLines(Entries, Connection->PackageCheckKey, LineLimit);
	Connection->Logf(TEXT("KOLT PKT=%i PKG=%i"), Lines.Num(), Entries.Num());
	for (INT i = 0; i < Lines.Num(); i++)
		Connection->Logf(TEXT("REPEAT %s"), *Lines(i));
	unguard;
}

FString UGameEngine::InitNewNetConnection(TArray<FString> Lines, INT NumPackages, INT Key)
{
	guard(UGameEngine::InitNewNetConnection);
	// No entries: nothing to look up (the login refuses such a report before
	// it gets here).
	if (NumPackages <= 0)
		return FString();
	// The report's characters in order, unscrambled; entry e holds the
	// characters at e, e + NumPackages, e + 2 * NumPackages, ...
	TArray<TCHAR> Plain;
	INT Total = 0;
	for (INT l = 0; l < Lines.Num(); l++)
		Total += Lines(l).Len();
	Plain.Add(Total);
	DWORD Running = DWORD(Key);
	INT At = 0;
	for (INT l = 0; l < Lines.Num(); l++)
		for (const TCHAR* P = *Lines(l); *P; P++)
			Plain(At++) = TCHAR(*P - DigestShift(Running++));
	FDigestCheckIndex Index(*this, NumPackages);
	// One entry at a time: at most Total / NumPackages + 1 characters.
	TArray<TCHAR> Text;
	Text.Add(Total / NumPackages + 2);
	for (INT e = 0; e < NumPackages; e++)
	{
		INT Len = 0;
		for (INT c = e; c < Total; c += NumPackages)
			Text(Len++) = Plain(c);
		Text(Len) = 0;
		const INT Take = Len < DIGEST_GUID_CHARS ? Len : DIGEST_GUID_CHARS;
		const FString Guid(Take, &Text(0));
		UPackageCheckInfo* Info = Index.Find(Guid);
		if (!Info || !Info->VerifyID(FString(Take, &Text(Len - Take))))
			return FString(&Text(0));
	}
	return FString();
	unguard;
}

INT UGameEngine::PackageRevisionLevel()
{
	return MD5RevisionLevel();
}

UBOOL UGameEngine::CheckForRogues()
{
	guard(UGameEngine::CheckForRogues);
	UNetConnection* Connection =
	    GLevel && GLevel->NetDriver ? GLevel->NetDriver->ServerConnection : nullptr;
	UPackageMap* Map = Connection ? Connection->PackageMap : nullptr;
	UBOOL Found = 0;
	for (INT i = 0; i < GObjLoaders.Num(); i++)
	{
		ULinkerLoad* Linker = GObjLoaders(i);
		if (!Linker || !Linker->LinksToCode())
			continue;
		UBOOL Known = 0;
		for (INT p = 0; Map && p < Map->List.Num() && !Known; p++)
			Known = Map->List(p).Guid == Linker->Summary.Guid;
		if (!Known)
		{
			GLog->Logf(TEXT("There is a need to remove %s"), Linker->LinkerRoot->GetName());
			Found = 1;
		}
	}
	return Found;
	unguard;
}

FString UGameEngine::InitSpecial(const TCHAR* Filename)
{
	guard(UGameEngine::InitSpecial);
	FArchive* Ar = GFileManager->CreateFileReader(Filename, 0, GNull);
	if (!Ar)
		return FString();
	enum : INT
	{
		BlockSize = 65535,
	};
	BYTE* Buffer = static_cast<BYTE*>(appMalloc(BlockSize, TEXT("InitSpecial")));
	FMD5Context Context;
	appMD5Init(&Context);
	const INT Size = Ar->TotalSize();
	while (Ar->Tell() < Size && !Ar->IsError())
	{
		const INT Left = Size - Ar->Tell();
		const INT Count = Left < BlockSize ? Left : BlockSize;
		Ar->Serialize(Buffer, Count);
		appMD5Update(&Context, Buffer, Count);
	}
	BYTE Digest[16];
	appMD5Final(Digest, &Context);
	appFree(Buffer);
	delete Ar;
	FString Text;
	for (INT i = 0; i < 16; i++)
		Text += FString::Printf(TEXT("%02x"), INT(Digest[i]));
	return Text;
	unguard;
}
