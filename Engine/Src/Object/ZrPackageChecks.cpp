// The package checksum database (Packages.md5) and the quick package digest.
#include "Engine.h"

/*-----------------------------------------------------------------------------
    The quick digest of a package file.
-----------------------------------------------------------------------------*/

UBOOL UMasterMD5Commandlet::DoQuickMD5(const TCHAR* Filename, FString& OutDigest, FString& OutGuid)
{
	guard(UMasterMD5Commandlet::DoQuickMD5);
	FArchive* Ar = GFileManager->CreateFileReader(Filename, 0, GNull);
	if (!Ar)
	{
		GWarn->Logf(TEXT("  ERROR: Could not open %s for reading!"), Filename);
		GWarn->Log(TEXT(" "));
		return 0;
	}
	BYTE Digest[16];
	FGuid Guid;
	FString Error;
	const UBOOL Ok = appQuickPackageDigest(*Ar, Digest, Guid, Error);
	delete Ar;
	if (!Ok)
	{
		// A damaged file is reported and skipped like one that cannot be
		// opened.
		GWarn->Logf(TEXT("  ERROR: Could not read %s: %s"), Filename, *Error);
		GWarn->Log(TEXT(" "));
		return 0;
	}
	OutDigest.Empty();
	for (INT i = 0; i < 16; i++)
		OutDigest += FString::Printf(TEXT("%02x"), INT(Digest[i]));
	OutGuid = FString::Printf(TEXT("%08X%08X%08X%08X"), Guid.A, Guid.B, Guid.C, Guid.D);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    The database.
-----------------------------------------------------------------------------*/

UPackageCheckInfo* UGameEngine::FindPackageCheck(const TCHAR* PackageID) const
{
	for (INT i = 0; i < PackageChecks.Num(); i++)
		if (PackageChecks(i) && appStricmp(*PackageChecks(i)->PackageID, PackageID) == 0)
			return PackageChecks(i);
	return nullptr;
}

INT UGameEngine::MD5RevisionLevel() const
{
	INT Level = -1;
	for (INT i = 0; i < PackageChecks.Num(); i++)
		if (PackageChecks(i) && PackageChecks(i)->RevisionLevel > Level)
			Level = PackageChecks(i)->RevisionLevel;
	return Level;
}

UBOOL UGameEngine::LoadMD5Database(FString& Error)
{
	guard(UGameEngine::LoadMD5Database);
	MD5Package = LoadPackage(nullptr, TEXT("Packages.md5"), LF_NoWarning);
	if (!MD5Package)
	{
		// "Could not load %s": a localised format, filled only when it
		// asks for exactly the one text.
		const TCHAR* Format = LocalizeError(TEXT("FailedMD5Load"), TEXT("Engine"));
		if (!*Format)
			Format = TEXT("FailedMD5Load");
		TCHAR Text[1024];
		appFormatChecked(Text, ARRAY_COUNT(Text), Format, TEXT("Packages.md5"));
		Error = appStrchr(Format, '%') ? FString(Text) : FString::Printf(TEXT("%s: Packages.md5"), Format);
		return 0;
	}
	PackageChecks.Empty();
	for (INT i = 0; i < GetObjectTableSize(); i++)
	{
		UObject* Obj = GetIndexedObject(i);
		if (Obj && Obj->IsA(UPackageCheckInfo::StaticClass()) && Obj->IsIn(MD5Package))
			PackageChecks.AddItem(static_cast<UPackageCheckInfo*>(Obj));
	}
	return 1;
	unguard;
}

void UGameEngine::AddMD5(const TCHAR* PackageID, const TCHAR* Digest, INT Revision)
{
	guard(UGameEngine::AddMD5);
	if (UPackageCheckInfo* Info = FindPackageCheck(PackageID))
	{
		if (Info->RevisionLevel < Revision)
		{
			debugf(TEXT("Updating Revision level for %s to %i"), PackageID, Revision);
			Info->RevisionLevel = Revision;
		}
		if (Info->VerifyID(Digest))
			return;
		GLog->Logf(NAME_DevNet, TEXT("Updating MD5 for %s [%s]"), PackageID, Digest);
		new (Info->AllowedIDs) FString(Digest);
		return;
	}
	GLog->Logf(NAME_DevNet, TEXT("Adding MD5 Entry for %s [%s]"), PackageID, Digest);
	if (!MD5Package)
		MD5Package = CreatePackage(nullptr, TEXT("Packages"));
	UPackageCheckInfo* Info =
	    ConstructObject<UPackageCheckInfo>(UPackageCheckInfo::StaticClass(), MD5Package, NAME_None, RF_Public);
	PackageChecks.AddItem(Info);
	Info->PackageID = PackageID;
	Info->AllowedIDs.Empty();
	new (Info->AllowedIDs) FString(Digest);
	Info->Native = 1;
	Info->RevisionLevel = Revision;
	unguard;
}

void UGameEngine::DefaultMD5()
{
	guard(UGameEngine::DefaultMD5);
	TArray<FString> Packages;
	if (GConfig)
	{
		static TCHAR Buffer[32768];
		if (GConfig->GetSection(TEXT("Editor.EditorEngine"), Buffer, ARRAY_COUNT(Buffer)))
			for (const TCHAR* P = Buffer; *P; P += appStrlen(P) + 1)
				if (appStrnicmp(P, TEXT("EditPackages="), 13) == 0)
					Packages.AddItem(FString(P + 13));
	}
	UMasterMD5Commandlet* Digester =
	    ConstructObject<UMasterMD5Commandlet>(UMasterMD5Commandlet::StaticClass(), GetTransientPackage());
	FString Running;
	for (INT i = 0; i < Packages.Num(); i++)
	{
		FString Digest, Guid;
		if (!Digester->DoQuickMD5(*(Packages(i) + TEXT(".q")), Digest, Guid))
			continue;
		AddMD5(*Guid, *Digest, 0);
		if (i < 30)
			Running += Digest;
	}
	FMD5Context Ctx;
	appMD5Init(&Ctx);
	for (INT i = 0; i < Running.Len(); i++)
	{
		const TCHAR C = (*Running)[i];
		const BYTE B[2] = {BYTE(C >> 8), BYTE(C)};
		appMD5Update(&Ctx, const_cast<BYTE*>(B), 2);
	}
	appMD5Final(GMD5, &Ctx);
	FString Text;
	for (INT i = 0; i < 16; i++)
		Text += FString::Printf(TEXT("%02x"), INT(GMD5[i]));
	debugf(TEXT("Global MD5: [%s]"), *Text);
	delete Digester;
	unguard;
}

UBOOL UGameEngine::SaveMD5Database(const TCHAR* Filename)
{
	guard(UGameEngine::SaveMD5Database);
	if (!MD5Package)
	{
		debugf(TEXT("Could not save Packages.MD5"));
		return 0;
	}
	debugf(TEXT("Saving Packages.md5..."));
	const UBOOL Saved = SavePackage(MD5Package, nullptr, RF_Public, Filename, GWarn);
	if (!Saved)
		GWarn->Logf(NAME_Warning, TEXT("Saving Packages.md5 failed"));
	return Saved;
	unguard;
}

void UGameEngine::ServerUpdateMD5()
{
	guard(UGameEngine::ServerUpdateMD5);
	for (INT i = 0; i < GObjLoaders.Num(); i++)
	{
		ULinkerLoad* Linker = GObjLoaders(i);
		if (!Linker || !Linker->LinksToCode())
			continue;
		const FGuid& G = Linker->Summary.Guid;
		const FString ID = FString::Printf(TEXT("%08X%08X%08X%08X"), G.A, G.B, G.C, G.D);
		const FString Digest = Linker->QuickMD5();
		UPackageCheckInfo* Info = FindPackageCheck(*ID);
		if (!Info)
		{
			if (!MD5Package)
				MD5Package = CreatePackage(nullptr, TEXT("Packages"));
			Info = ConstructObject<UPackageCheckInfo>(UPackageCheckInfo::StaticClass(), MD5Package, NAME_None,
			                                          RF_Public);
			PackageChecks.AddItem(Info);
			Info->PackageID = ID;
			Info->AllowedIDs.Empty();
			new (Info->AllowedIDs) FString(Digest);
			Info->Native = 0;
			Info->RevisionLevel = 0;
			debugf(TEXT("Adding temporary MD5 Database record for %s [%s]"), *Linker->LinkerRoot->GetFullName(),
			       *Digest);
		}
		else if (!Info->VerifyID(Digest))
		{
			new (Info->AllowedIDs) FString(Digest);
			debugf(TEXT("Adding temporary MD5 entry for %s"), *Linker->LinkerRoot->GetFullName());
		}
	}
	unguard;
}
