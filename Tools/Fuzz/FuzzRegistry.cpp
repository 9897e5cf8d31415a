// libFuzzer target over the registry's section walk: each input is written
// as the only ".int" file of a package folder that the system's paths name,
// and the registry is rebuilt from it. The objects and preferences read
// come from the file's [Public] pairs (no more entries than pairs), the
// lookups by class and by parent caption return only what matches, and a
// walk of the preference tree (which the file may make cyclic) stays
// bounded.
#include "FuzzSupport.h"
#include "ZrConfigCacheIni.h"
#include "ZrRegistry.h"
#include "ZrSystem.h"

#include <stdint.h>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

void Fail(const char* What)
{
	fprintf(stderr, "registry invariant broken: %s\n", What);
	abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzzreg", "Fuzz.int");
	GConfig = FConfigCacheIni::Factory();
	GIsStarted = 1;
	GLog = GNull;
	GSys = ConstructObject<USystem>(USystem::StaticClass(), UObject::GetTransientPackage());
	GSys->AddToRoot();
	TCHAR Pattern[1100];
	appFromAnsi((GFuzzFile.Dir + "/*.q").c_str(), Pattern, ARRAY_COUNT(Pattern));
	GSys->Paths.AddItem(Pattern);
	ZrFuzz::KeepExistingObjects();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	GFuzzFile.Write(Data, Size);
	GConfig->UnloadFile(GFuzzFile.WidePath);

	// At most one entry per pair of the [Public] section.
	FConfigFile File;
	File.Read(GFuzzFile.WidePath);
	const FConfigSection* Public = File.FindSection(TEXT("Public"));
	const INT MaxEntries = Public ? Public->Num() : 0;

	UObject::CacheDrivers(1);
	// The language entries come from the working folder, not the file.
	INT Languages = 0;
	for (INT i = 0; i < UObject::GObjDrivers.Num(); i++)
		if (appStricmp(*UObject::GObjDrivers(i).MetaClass, *ULanguage::StaticClass()->GetPathName()) == 0)
			Languages++;
	if (UObject::GObjDrivers.Num() - Languages + UObject::GObjPreferences.Num() > MaxEntries)
		Fail("more entries than pairs of the section");

	TArray<FRegistryObjectInfo> Found;
	UObject::GetRegistryObjects(Found, UClass::StaticClass(), USubsystem::StaticClass(), 0);
	for (INT i = 0; i < Found.Num(); i++)
		if (appStricmp(*Found(i).Class, TEXT("Class")) != 0 ||
		    appStricmp(*Found(i).MetaClass, *USubsystem::StaticClass()->GetPathName()) != 0)
			Fail("an object of another class or meta class");

	// The preference tree from the root, breadth first, each caption once.
	TArray<FString> Queue;
	Queue.AddItem(FString());
	INT Visited = 0;
	for (INT q = 0; q < Queue.Num(); q++)
	{
		TArray<FPreferencesInfo> Children;
		UObject::GetPreferences(Children, *Queue(q), 0);
		for (INT c = 0; c < Children.Num(); c++)
		{
			if (appStricmp(*Children(c).ParentCaption, *Queue(q)) != 0)
				Fail("a preference under another parent");
			if (Queue.FindItemIndex(Children(c).Caption) == INDEX_NONE)
				Queue.AddItem(Children(c).Caption);
			if (++Visited > UObject::GObjPreferences.Num() * (UObject::GObjPreferences.Num() + 1))
				Fail("the preference walk does not end");
		}
	}
	return 0;
}
