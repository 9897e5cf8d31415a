// The package checksum database of the install tree, System/Packages.md5:
// the game engine's own database (UGameEngine::AddMD5, SaveMD5Database)
// filled with one record per base package the builder wrote.
#include "ContentBuilder.h"
#include "Engine.h"

// Digests the listed package files one by one, collects the results in a temporary engine object
// and saves them as one database. The files must already be in SystemDir, since they are read from
// disk.
const TCHAR* const GChecksumPackages[7] = {TEXT("Core"), TEXT("Engine"), TEXT("RIraradede"), TEXT("Fire"),
                                           TEXT("VAzar"), TEXT("Skirvane"), TEXT("KorrinMenus")};

UBOOL appWriteChecksumDatabase(const TCHAR* SystemDir, FOutputDevice& Report)
{
	guard(appWriteChecksumDatabase);
	// The engine object serves only as the holder of the records; no game is started.
	UGameEngine* Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
	Engine->MD5Package = UObject::CreatePackage(nullptr, TEXT("Packages"));
	UMasterMD5Commandlet* Digester =
	    ConstructObject<UMasterMD5Commandlet>(UMasterMD5Commandlet::StaticClass(), UObject::GetTransientPackage());
	UBOOL Ok = 1;
	for (const TCHAR* Name : GChecksumPackages)
	{
		const FString File = FString::Printf(TEXT("%s/%s.q"), SystemDir, Name);
		FString Digest, Guid;
		if (!Digester->DoQuickMD5(*File, Digest, Guid))
		{
			Report.Logf(TEXT("Packages.md5: cannot read %s"), *File);
			Ok = 0;
			// Leaves the loop rather than the function, so the digester is still deleted below.
			break;
		}
		// The GUID goes first here, while DoQuickMD5 returns the digest first.
		Engine->AddMD5(*Guid, *Digest, 0);
	}
	delete Digester;
	const FString Path = FString::Printf(TEXT("%s/Packages.md5"), SystemDir);
	// After a failed read nothing is saved. The stamp works on the saved file, so it has to come
	// second.
	if (Ok && (!Engine->SaveMD5Database(*Path) || !appStampStableGuid(*Path, TEXT("Packages"), GFileManager)))
	{
		Report.Logf(TEXT("Could not write %s"), *Path);
		Ok = 0;
	}
	if (Ok)
		Report.Logf(TEXT("Wrote %s (%i records)"), *Path, Engine->PackageChecks.Num());
	return Ok;
	unguard;
}
