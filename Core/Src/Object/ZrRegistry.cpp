// The registry of drivers, objects and preferences, read from the [Public]
// sections of the localisation files, and setting properties from a
// parameter text.
#include "ZrRegistry.h"

#include "ZrConfigCache.h"
#include "ZrFileManager.h"
#include "ZrChar.h"
#include "ZrConfig.h"
#include "ZrCoreClasses.h"
#include "ZrLocalize.h"
#include "ZrParse.h"
#include "ZrPlatform.h"
#include "ZrSystem.h"

// Builds an in-memory registry from text files and answers queries on it. Both query methods go
// through CacheDrivers, which refills the two shared lists when the language has changed or a
// refresh is forced. It looks for .int files along the search paths, has ReadPublicSection append
// the entries of each file or its translation, and lets AddLanguages add the languages last.
// ParseParms stands apart and sets an object's properties from Name=value text.
TArray<FRegistryObjectInfo> UObject::GObjDrivers;
TArray<FPreferencesInfo> UObject::GObjPreferences;
// Language the lists were filled for; while it is empty, CacheDrivers fills them.
TCHAR UObject::GObjCachedLanguage[32] = {};

namespace
{
enum
{
	// One [Public] section is read through a buffer of this many characters.
	PUBLIC_SECTION_CHARS = 31500,
};

// The value of one Field=value item of a registry line; empty when absent.
FString Field(const TCHAR* Line, const TCHAR* Match)
{
	FString Value;
	Parse(Line, Match, Value);
	return Value;
}

// Reads the Key=Value texts of a [Public] section into the registry.
void ReadPublicSection(const TCHAR* Pairs)
{
	// The texts lie end to end, each with its own terminator, and an empty one closes the list.
	for (const TCHAR* Pair = Pairs; *Pair; Pair += appStrlen(Pair) + 1)
	{
		const TCHAR* Equals = appStrchr(Pair, '=');
		if (!Equals || Pair[0] == ';' || Pair[0] == '!')
			continue;
		const FString Key = FString(Pair).Left(static_cast<INT>(Equals - Pair));
		// The value without its enclosing parentheses.
		FString Value(Equals + 1);
		if (Value.Len() && Value[0] == '(')
			Value = Value.Mid(1);
		if (Value.Len() && Value[Value.Len() - 1] == ')')
			Value = Value.Left(Value.Len() - 1);
		const TCHAR* Line = *Value;
		if (appStricmp(*Key, TEXT("Object")) == 0)
		{
			// Appends first and fills through the reference; a field the line lacks ends empty.
			FRegistryObjectInfo& Info = *new (UObject::GObjDrivers) FRegistryObjectInfo;
			Info.Name = Field(Line, TEXT("Name="));
			Info.Class = Field(Line, TEXT("Class="));
			Info.MetaClass = Field(Line, TEXT("MetaClass="));
			Info.Description = Field(Line, TEXT("Description="));
			Info.Autodetect = Field(Line, TEXT("Autodetect="));
		}
		else if (appStricmp(*Key, TEXT("Preferences")) == 0)
		{
			FPreferencesInfo& Info = *new (UObject::GObjPreferences) FPreferencesInfo;
			Info.Caption = Field(Line, TEXT("Caption="));
			Info.ParentCaption = Field(Line, TEXT("Parent="));
			Info.Class = Field(Line, TEXT("Class="));
			const FString Category = Field(Line, TEXT("Category="));
			// A name the table can hold; kept through name purges.
			if (Category.Len() && Category.Len() < NAME_SIZE)
				Info.Category = FName(*Category, FNAME_FindOrAddNative);
			ParseUBOOL(Line, TEXT("Immediate="), Info.Immediate);
		}
	}
}

// The language entries: one per file "Core.<ext>" in the working folder,
// except program and symbol files.
void AddLanguages()
{
	if (!GFileManager)
		return;
	const TArray<FString> Found = GFileManager->FindFiles(TEXT("Core.*"), 1, 0);
	const FString MetaClass = ULanguage::StaticClass()->GetPathName();
	for (INT i = 0; i < Found.Num(); i++)
	{
		const FString& File = Found(i);
		// The filter goes by the last dot and the name by the first: Core.int gives int, while
		// Core.x.so is skipped.
		const INT LastDot = File.InStr(TEXT("."), 1);
		const TCHAR* Ext = LastDot >= 0 ? *File + LastDot : TEXT("");
		if (!appStricmp(Ext, TEXT(".so")) || !appStricmp(Ext, TEXT(".q")) || !appStricmp(Ext, TEXT(".ilk")))
			continue;
		const INT FirstDot = File.InStr(TEXT("."));
		FRegistryObjectInfo& Info = *new (UObject::GObjDrivers) FRegistryObjectInfo;
		Info.Name = File.Mid(FirstDot + 1);
		Info.Class = TEXT("Class");
		// Lets GetRegistryObjects find the entry when asked for UClass with ULanguage as
		// MetaClass.
		Info.MetaClass = MetaClass;
	}
}
} // namespace

void UObject::CacheDrivers(UBOOL ForceRefresh)
{
	guard(UObject::CacheDrivers);
	const TCHAR* Language = GetLanguage();
	if (!ForceRefresh && GObjCachedLanguage[0] && appStricmp(GObjCachedLanguage, Language) == 0)
		return;
	appStrncpy(GObjCachedLanguage, Language, ARRAY_COUNT(GObjCachedLanguage));
	// The readers only append, so without this a refresh would repeat the entries.
	GObjPreferences.Empty();
	GObjDrivers.Empty();

	if (GSys && GConfig && GFileManager)
	{
		TArray<TCHAR> Buffer;
		Buffer.AddZeroed(PUBLIC_SECTION_CHARS);
		for (INT p = 0; p < GSys->Paths.Num(); p++)
		{
			// Entries are relative to the program's folder; an absolute one
			// stands as written.
			const FString& Entry = GSys->Paths(p);
			const FString Pattern = Entry.Len() && Entry[0] == '/' ? Entry : FString(appBaseDir()) + Entry;
			const INT Star = Pattern.InStr(TEXT("*."));
			if (Star < 0)
				continue;
			const FString Dir = Pattern.Left(Star);
			// The .int files decide what is read; a translation with no .int file beside it is not
			// found.
			const TArray<FString> Files = GFileManager->FindFiles(*(Dir + TEXT("*.int")), 1, 0);
			for (INT f = 0; f < Files.Num(); f++)
			{
				const FString IntPath = Dir + Files(f);
				if (IntPath.Len() < 4)
					continue;
				// With language fra, Core.int becomes Core.fra.
				const FString LangPath = IntPath.Left(IntPath.Len() - 4) + TEXT(".") + Language;
				TCHAR* Text = Buffer.GetData();
				// Two zeros form an empty list, so ReadPublicSection meets a valid end even if
				// nothing is written.
				Text[0] = Text[1] = 0;
				if (!GConfig->GetSection(TEXT("Public"), Text, PUBLIC_SECTION_CHARS, *LangPath))
				{
					Text[0] = Text[1] = 0;
					// The .int section stands in as a whole when the translated one cannot be had;
					// the two are not merged.
					if (!GConfig->GetSection(TEXT("Public"), Text, PUBLIC_SECTION_CHARS, *IntPath))
						continue;
				}
				ReadPublicSection(Text);
			}
		}
	}
	AddLanguages();
	unguard;
}

void UObject::GetRegistryObjects(TArray<FRegistryObjectInfo>& Results, UClass* Class, UClass* MetaClass,
                                 UBOOL ForceRefresh)
{
	guard(UObject::GetRegistryObjects);
	check(Class);
	// Asking for classes needs a MetaClass to tell which ones.
	check(Class != UClass::StaticClass() || MetaClass);
	CacheDrivers(ForceRefresh);
	const FString MetaName = MetaClass ? MetaClass->GetPathName() : FString();
	for (INT i = 0; i < GObjDrivers.Num(); i++)
	{
		const FRegistryObjectInfo& Info = GObjDrivers(i);
		// Class is matched by bare name but MetaClass by path name, both ignoring case. Matches
		// are added to what Results already holds, unlike in GetPreferences.
		if (appStricmp(*Info.Class, Class->GetName()) == 0 && appStricmp(*Info.MetaClass, *MetaName) == 0)
			new (Results) FRegistryObjectInfo(Info);
	}
	unguard;
}

void UObject::GetPreferences(TArray<FPreferencesInfo>& Results, const TCHAR* ParentCaption, UBOOL ForceRefresh)
{
	guard(UObject::GetPreferences);
	CacheDrivers(ForceRefresh);
	Results.Empty();
	const TCHAR* Parent = ParentCaption ? ParentCaption : TEXT("");
	for (INT i = 0; i < GObjPreferences.Num(); i++)
		if (appStricmp(*GObjPreferences(i).ParentCaption, Parent) == 0)
			new (Results) FPreferencesInfo(GObjPreferences(i));
	unguard;
}

void UObject::ParseParms(const TCHAR* Parms)
{
	guard(UObject::ParseParms);
	if (!Parms || !GetClass())
		return;
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(GetClass()); It; ++It)
	{
		UProperty* P = *It;
		// Properties declared by UObject itself cannot be set this way, nor can ones without a
		// size.
		if (P->GetOuter() == UObject::StaticClass() || P->ElementSize <= 0)
			continue;
		const FString Match = FString::Printf(TEXT("%s="), P->GetName());
		FString Value;
		// For a property Count, the text Count=5 hands 5 to its ImportText. A property the text
		// does not name keeps its value.
		if (Parse(Parms, *Match, Value))
			P->ImportText(*Value, P->ElementAddress(reinterpret_cast<BYTE*>(this)), PORT_Localized);
	}
	unguard;
}
