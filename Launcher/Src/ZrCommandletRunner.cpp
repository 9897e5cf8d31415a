// The command-line tools: "zrc <commandlet> <parameters>" runs one
// commandlet inside the program, without a window or a viewport.
#include "ZrLaunch.h"

#include <string.h>

// Only the text after the last slash is compared, exactly and with case: "/usr/bin/zrc" and "zrc"
// match, "zrc2" and "ZRC" don't.
UBOOL appIsToolProgramName(const ANSICHAR* Argv0)
{
	if (!Argv0)
		return 0;
	const ANSICHAR* Base = strrchr(Argv0, '/');
	return strcmp(Base ? Base + 1 : Argv0, "zrc") == 0;
}

namespace
{
// Accepts null, so the result of a failed load can be passed in directly. Abstract classes are
// left out because the runner has to construct an object of the class.
UBOOL IsRunnableCommandlet(UClass* Class)
{
	return Class && Class->IsChildOf(UCommandlet::StaticClass()) && !(Class->ClassFlags & CLASS_Abstract);
}

// The name without a trailing "Commandlet", in lower case.
FString ToolName(UClass* Class)
{
	FString Name = Class->GetName();
	// "Commandlet" has 10 letters. The strict comparison keeps a class called just that from
	// ending up with an empty name.
	if (Name.Len() > 10 && appStricmp(*Name.Right(10), TEXT("Commandlet")) == 0)
		Name = Name.Left(Name.Len() - 10);
	return Name.Locs();
}

void ListCommandlets()
{
	GWarn->Log(TEXT("Usage: zrc <commandlet> [parameters]"));
	GWarn->Log(TEXT("Commandlets:"));
	const TArray<FString> Names = appCommandletNames();
	for (INT i = 0; i < Names.Num(); i++)
		GWarn->Logf(TEXT("  %s"), *Names(i));
}
} // namespace

TArray<FString> appCommandletNames()
{
	TArray<FString> Names;
	// Classes from different packages can shorten to the same name, which is then listed once.
	for (TObjectIterator<UClass> It; It; ++It)
		if (IsRunnableCommandlet(*It))
			Names.AddUniqueItem(ToolName(*It));
	return Names;
}

UClass* appFindCommandletClass(const TCHAR* Word)
{
	guard(appFindCommandletClass);
	if (!Word || !*Word)
		return nullptr;
	// A dot marks "Package.Class", which may need loading first. The load is quiet, so a failure
	// comes back as null and the caller reports it.
	if (appStrchr(Word, '.'))
	{
		UClass* Class = UObject::StaticLoadClass(UCommandlet::StaticClass(), nullptr, Word, nullptr,
		                                         LF_NoWarning | LF_Quiet, nullptr);
		return IsRunnableCommandlet(Class) ? Class : nullptr;
	}
	for (TObjectIterator<UClass> It; It; ++It)
		if (IsRunnableCommandlet(*It) && appStricmp(*ToolName(*It), Word) == 0)
			return *It;
	return nullptr;
	unguard;
}

INT appRunCommandlet(const TCHAR* CmdLine)
{
	guard(appRunCommandlet);
	const TCHAR* Str = CmdLine ? CmdLine : TEXT("");
	FString Word;
	// ParseToken moves Str past the word it reads, so what remains afterwards is the commandlet's
	// own parameters.
	ParseToken(Str, Word, 0);
	if (appStricmp(*Word, TEXT("help")) == 0)
	{
		ListCommandlets();
		return 0;
	}
	UClass* Class = appFindCommandletClass(*Word);
	if (!Class)
	{
		// With no word at all there is no name to complain about, and only the list is shown.
		if (Word.Len())
			GWarn->Logf(NAME_Error, TEXT("Commandlet %s not found"), *Word);
		ListCommandlets();
		return 1;
	}
	while (*Str == ' ')
		Str++;
	UCommandlet* Commandlet = ConstructObject<UCommandlet>(Class, UObject::GetTransientPackage());
	const INT Result = Commandlet->Main(Str);
	GIsRequestingExit = 1;
	return Result;
	unguard;
}
