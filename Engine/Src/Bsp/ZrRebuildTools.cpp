// The rebuild presets and their ini storage.
#include "ZrRebuildTools.h"

// Keeps a list of named rebuild presets and a separate working copy, Current, that the two
// functions at the end read. Init fills the list from the ini and must run before Shutdown, which
// empties the ini section and writes the list back. SetCurrent copies a preset into Current, and
// Save copies Current into a preset, so edits to one don't reach the other until such a call.
FRebuildTools GRebuildTools;

void FRebuildOptions::Init()
{
	BuildSetting1 = 2;
	LightingFlags = 0x4F;
	BuildSetting2 = 15;
	BuildSetting3 = 70;
	LightMapSetting = 7;
	BuildSetting4 = 0;
	BuildSetting5 = 0;
	BuildFlag = 1;
}

FRebuildTools::~FRebuildTools()
{
	delete Current;
	Current = nullptr;
}

namespace
{
// Splits at every comma, empty parts included.
TArray<FString> SplitAtCommas(const FString& Text)
{
	TArray<FString> Parts;
	FString Part;
	for (INT i = 0; i < Text.Len(); i++)
	{
		if (Text[i] == ',')
		{
			Parts.AddItem(Part);
			Part = FString();
		}
		else
			Part += FString::Chr(Text[i]);
	}
	// The last part has no comma after it, so "a,,b" gives three parts and an empty text gives
	// one.
	Parts.AddItem(Part);
	return Parts;
}
} // namespace

void FRebuildTools::Init()
{
	guard(FRebuildTools::Init);
	Options.Empty();
	new (Options) FRebuildOptions();
	delete Current;
	// Set before the loop because Save starts each preset as a copy of Current; the three fields
	// the ini doesn't hold keep these values.
	Current = new FRebuildOptions(Options(0));
	INT NumItems = 0;
	if (GConfig)
		GConfig->GetInt(REBUILD_INI_SECTION, TEXT("NumItems"), NumItems, REBUILD_INI_FILE);
	if (NumItems > REBUILD_MAX_CONFIGS)
	{
		GLog->Logf(NAME_Warning, TEXT("Rebuild Configs: NumItems %i, reading the first %i"), NumItems,
		           INT(REBUILD_MAX_CONFIGS));
		NumItems = REBUILD_MAX_CONFIGS;
	}
	for (INT i = 0; i < NumItems && GConfig; i++)
	{
		FString Value;
		if (!GConfig->GetString(REBUILD_INI_SECTION, *FString::Printf(TEXT("Config%i"), i), Value, REBUILD_INI_FILE))
			continue;
		const TArray<FString> Parts = SplitAtCommas(Value);
		// A name and five numbers; an entry with any other count is skipped.
		if (Parts.Num() != 6)
			continue;
		FRebuildOptions* O = Save(Parts(0));
		if (!O)
			continue;
		O->BuildSetting2 = appAtoi(*Parts(1));
		O->BuildSetting1 = appAtoi(*Parts(2));
		O->LightingFlags = appAtoi(*Parts(3));
		O->BuildSetting3 = appAtoi(*Parts(4));
		O->LightMapSetting = appAtoi(*Parts(5));
	}
	unguard;
}

void FRebuildTools::Shutdown()
{
	guard(FRebuildTools::Shutdown);
	if (GConfig)
	{
		// Emptied first, or a list cut from five presets to three would leave Config3 and Config4
		// behind.
		GConfig->EmptySection(REBUILD_INI_SECTION, REBUILD_INI_FILE);
		GConfig->SetString(REBUILD_INI_SECTION, TEXT("NumItems"), *FString::Printf(TEXT("%i"), Options.Num()),
		                   REBUILD_INI_FILE, 1);
		for (INT i = 0; i < Options.Num(); i++)
		{
			const FRebuildOptions& O = Options(i);
			// BuildSetting2 goes before BuildSetting1, the order in which Init reads them back.
			GConfig->SetString(REBUILD_INI_SECTION, *FString::Printf(TEXT("Config%i"), i),
			                   *FString::Printf(TEXT("%s,%i,%i,%i,%i,%i"), *O.Name, O.BuildSetting2, O.BuildSetting1,
			                                    O.LightingFlags, O.BuildSetting3, O.LightMapSetting),
			                   REBUILD_INI_FILE, 1);
		}
	}
	delete Current;
	Current = nullptr;
	unguard;
}

void FRebuildTools::SetCurrent(FString Name)
{
	guard(FRebuildTools::SetCurrent);
	FRebuildOptions* O = GetFromName(Name);
	if (!O)
	{
		GLog->Logf(NAME_Warning, TEXT("Rebuild Configs: no preset \"%s\""), *Name);
		return;
	}
	if (!Current)
		Current = new FRebuildOptions(*O);
	else
		*Current = *O;
	unguard;
}

FRebuildOptions* FRebuildTools::GetFromName(FString Name)
{
	const INT i = GetIdxFromName(Name);
	// Points into Options, so it holds only until the array grows or shrinks.
	return i == INDEX_NONE ? nullptr : &Options(i);
}

INT FRebuildTools::GetIdxFromName(FString Name)
{
	for (INT i = 0; i < Options.Num(); i++)
		if (appStricmp(*Options(i).Name, *Name) == 0)
			return i;
	return INDEX_NONE;
}

FRebuildOptions* FRebuildTools::Save(FString Name)
{
	guard(FRebuildTools::Save);
	// A comma in the name would give Init a seventh part, and the entry would be dropped on load.
	if (Name.InStr(TEXT(",")) != INDEX_NONE)
	{
		GLog->Logf(NAME_Warning, TEXT("Rebuild Configs: a preset name may not hold a comma"));
		return nullptr;
	}
	FRebuildOptions* O = GetFromName(Name);
	if (!O)
		O = new (Options) FRebuildOptions();
	if (Current)
		*O = *Current;
	// Set after the copy, which overwrites the name with that of Current.
	O->Name = Name;
	return O;
	unguard;
}

void FRebuildTools::Delete(FString Name)
{
	const INT i = GetIdxFromName(Name);
	if (i != INDEX_NONE)
		Options.Remove(i);
}

INT appRebuildLightMapSetting()
{
	// Without a Current, the value comes from a freshly constructed set of options.
	return GRebuildTools.Current ? GRebuildTools.Current->LightMapSetting : FRebuildOptions().LightMapSetting;
}

INT appRebuildLightingFlags()
{
	return GRebuildTools.Current ? GRebuildTools.Current->LightingFlags : FRebuildOptions().LightingFlags;
}
