// libFuzzer target over the cache-record files: each input is written as a
// cache file, loaded (line ends, byte-order marks), collected by kind with
// and without duplicates, and every line's body goes to the reader of its
// kind. Records must carry their index; the manager writes nothing back.
#include "FuzzSupport.h"
#include "ZrGameNatives.h"

#include <stdint.h>
#include <string>
#include <sys/stat.h>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;
UCacheManager* GManager = nullptr;

void Fail(const char* What)
{
	fprintf(stderr, "cache invariant broken: %s\n", What);
	abort();
}

void RegisterCacheClasses()
{
	RegisterEngineClasses();
	RegisterGameNativesClasses();
}

template <class TRecord> void CheckIndices(const TArray<TRecord>& Records)
{
	for (INT i = 0; i < Records.Num(); i++)
		if (Records(i).ListIndex != i)
			Fail("a record's index is not its place");
}
} // namespace

std::string GCachePath;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzcache", "unused.qcl", &RegisterCacheClasses);
	// The cache folder "../System/" of a System folder of its own; no
	// per-user folder.
	GFuzzFiles.SetHomeDir(TEXT(""));
	const std::string System = GFuzzFile.Dir + "/System";
	if (mkdir(System.c_str(), 0700) != 0 || chdir(System.c_str()) != 0)
		abort();
	GCachePath = System + "/Fuzz.qcl";
	atexit(
	    []
	    {
		    unlink(GCachePath.c_str());
		    rmdir((GFuzzFile.Dir + "/System").c_str());
	    });
	GManager = ConstructObject<UCacheManager>(UCacheManager::StaticClass());
	GManager->AddToRoot();
	// The manager lives across inputs: the purge after each one must not
	// take it.
	ZrFuzz::KeepExistingObjects();
	GLog = GNull;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	FILE* F = fopen(GCachePath.c_str(), "wb");
	if (!F || (Size && fwrite(Data, 1, Size, F) != Size))
		abort();
	fclose(F);
	GManager->DefaultContent.Empty();
	GManager->DefaultContent.AddZeroed(3);

	struct FKind
	{
		const TCHAR* Name;
		UBOOL (UCacheManager::*Reader)(const TCHAR*);
	};
	const FKind Kinds[] = {{TEXT("Map"), &UCacheManager::ParseMap},
	                       {TEXT("Game"), &UCacheManager::ParseGame},
	                       {TEXT("Weapon"), &UCacheManager::ParseWeapon},
	                       {TEXT("Mutator"), &UCacheManager::ParseMutator},
	                       {TEXT("Crosshair"), &UCacheManager::ParseCrosshair},
	                       {TEXT("Vehicle"), &UCacheManager::ParseVehicle},
	                       {TEXT("Announcer"), &UCacheManager::ParseAnnouncer}};
	{
		FCacheFileManager Files(CFF_Append);
		Files.Init();
		if (Files.Initialized() != 1)
			Fail("the input file is not loaded");
		TArray<FString> All;
		Files.GetCacheLines(All, nullptr, 1);
		for (const FKind& K : Kinds)
		{
			TArray<FString> Unique, Lines;
			Files.GetCacheLines(Unique, K.Name, 0);
			Files.GetCacheLines(Lines, K.Name, 1);
			if (Unique.Num() > Lines.Num() || Lines.Num() > All.Num())
				Fail("more lines of a kind than lines");
			for (INT i = 0; i < Lines.Num(); i++)
			{
				if (appCacheLineKind(*Lines(i)) != K.Name)
					Fail("a line of another kind");
				// The body: after "Kind=", without one "(" and one ")".
				FString Body = Lines(i).Mid(appStrlen(K.Name) + 1);
				if (Body.Len() && Body[0] == '(')
					Body = Body.Mid(1);
				if (Body.Len() && Body[Body.Len() - 1] == ')')
					Body = Body.Left(Body.Len() - 1);
				(GManager->*K.Reader)(*Body);
			}
		}
		if (Files.CacheFiles(0).bChanged)
			Fail("reading changed the file");
	}
	CheckIndices(GManager->MapRecords);
	CheckIndices(GManager->GameRecords);
	CheckIndices(GManager->WeaponRecords);
	CheckIndices(GManager->MutatorRecords);
	CheckIndices(GManager->CrosshairRecords);
	CheckIndices(GManager->VehicleRecords);
	CheckIndices(GManager->AnnouncerRecords);
	for (INT i = 0; i < GManager->MapRecords.Num(); i++)
		if (GManager->MapRecords(i).MapName.Len() > MAX_CACHE_VALUE_CHARS ||
		    GManager->MapRecords(i).ExtraInfo.Len() > MAX_CACHE_VALUE_CHARS)
			Fail("a value beyond its limit");
	GManager->ReleaseCache();
	ZrFuzz::PurgeLoadedObjects();
	return 0;
}
