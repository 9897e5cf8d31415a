// The engine's commandlets: their tool flags, the dedicated server and the
// mod-archive unpacker. The checksum database tool is ZrMasterMD5Commandlet.cpp.
#include "Engine.h"
#include "ZrFileManagerArc.h"
#include "ZrMainLoop.h"

/*-----------------------------------------------------------------------------
    Tool flags.
-----------------------------------------------------------------------------*/

const FCommandletToolFlags GCommandletToolFlags[4] = {
    {TEXT("UServerCommandlet"), {1, 1, 0, 0, 1, -1}},
    {TEXT("UQModUnpackCommandlet"), {1, 1, 1, 1, 1, 1}},
    {TEXT("UMasterMD5Commandlet"), {1, 1, 1, 1, 1, 1}},
    // The content cache's export tool (module GameNatives).
    {TEXT("UExportCacheCommandlet"), {0, 1, 1, 1, 1, 1}},
};

void appApplyCommandletToolFlags(UCommandlet* Commandlet, const TCHAR* ClassName)
{
	for (const FCommandletToolFlags& Row : GCommandletToolFlags)
	{
		if (appStrcmp(Row.ClassName, ClassName) != 0)
			continue;
		const SBYTE* F = Row.Flags;
		if (F[0] >= 0)
			Commandlet->ToolFlag1 = F[0];
		if (F[1] >= 0)
			Commandlet->ToolFlag2 = F[1];
		if (F[2] >= 0)
			Commandlet->ToolFlag3 = F[2];
		if (F[3] >= 0)
			Commandlet->ToolFlag4 = F[3];
		if (F[4] >= 0)
			Commandlet->ToolFlag5 = F[4];
		if (F[5] >= 0)
			Commandlet->ToolFlag6 = F[5];
	}
}

// The static constructors run on the class defaults.
void UServerCommandlet::StaticConstructor()
{
	appApplyCommandletToolFlags(this, TEXT("UServerCommandlet"));
}

void UQModUnpackCommandlet::StaticConstructor()
{
	appApplyCommandletToolFlags(this, TEXT("UQModUnpackCommandlet"));
}

void UMasterMD5Commandlet::StaticConstructor()
{
	appApplyCommandletToolFlags(this, TEXT("UMasterMD5Commandlet"));
}

/*-----------------------------------------------------------------------------
    The dedicated server.
-----------------------------------------------------------------------------*/

INT UServerCommandlet::Main(const TCHAR* /*Parms*/)
{
	guard(UServerCommandlet::Main);
	TCHAR Language[256];
	if (GConfig->GetString(TEXT("Engine.Engine"), TEXT("Language"), Language, ARRAY_COUNT(Language)))
		UObject::SetLanguage(Language);
	GBaseCycles = appTimeBase();

	UClass* EngineClass = UObject::StaticLoadClass(UEngine::StaticClass(), nullptr,
	                                               TEXT("ini:Engine.Engine.GameEngine"), nullptr, LF_Fatal, nullptr);
	check(EngineClass);
	UEngine* Engine = ConstructObject<UEngine>(EngineClass, UObject::GetTransientPackage());
	check(Engine);
	Engine->Init();

	// The launcher's loop: standard input (ServerReadsStdin), the tick, the
	// tick-rate measure and the rate limit; the descriptor's flags go back
	// as they were when it ends.
	MainLoop(Engine);
	GIsRunning = 0;
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    The mod-archive unpacker.
-----------------------------------------------------------------------------*/

namespace
{
// The length of a "System\" or "System/" head (any case), else 0.
INT SystemHeadLen(const TCHAR* Name)
{
	return appStrnicmp(Name, TEXT("System"), 6) == 0 && (Name[6] == '\\' || Name[6] == '/') ? 7 : 0;
}

UBOOL IsManifestPath(const FString& Local)
{
	return appStricmp(*Local, TEXT("manifest.ini")) == 0 || appStricmp(*Local, TEXT("manifest.int")) == 0;
}

const TCHAR* EqualsLine()
{
	return TEXT("==================================================");
}
} // namespace

FString UQModUnpackCommandlet::FromArcFilename(const TCHAR* Name)
{
	const INT Head = SystemHeadLen(Name);
	FString Local = Head ? FString(Name + Head) : FString(TEXT("../")) + Name;
	for (INT i = 0; i < Local.Len(); i++)
		if (Local[i] == '\\')
			Local[i] = '/';
	return Local;
}

UBOOL UQModUnpackCommandlet::IsSafeEntryName(const TCHAR* Name)
{
	// The reader's own check accepts "System\/etc/passwd": its rest is an
	// absolute name, which the file manager would write unjoined.
	const TCHAR* Rest = Name + SystemHeadLen(Name);
	FString Path(Rest);
	for (INT i = 0; i < Path.Len(); i++)
		if (Path[i] == '\\')
			Path[i] = '/';
	return appIsSafeRelativePath(*Path);
}

INT UQModUnpackCommandlet::Main(const TCHAR* Parms)
{
	guard(UQModUnpackCommandlet::Main);
	const TCHAR* Str = Parms ? Parms : TEXT("");
	FString Mode;
	ParseToken(Str, Mode, 0);
	const UBOOL bList = appStricmp(*Mode, TEXT("-l")) == 0;
	const UBOOL bExtract = appStricmp(*Mode, TEXT("-x")) == 0;
	if (!bList && !bExtract)
	{
		GWarn->Logf(TEXT("Unknown Command [%s]"), *Mode);
		GIsRequestingExit = 1;
		return 0;
	}
	FString ArchiveName;
	if (!ParseToken(Str, ArchiveName, 0))
		appErrorf(TEXT("Source file not specified"));
	if (bExtract)
	{
		GWarn->Log(EqualsLine());
		GWarn->Logf(TEXT(" Unpacking [%s] ..."), *ArchiveName);
		GWarn->Log(EqualsLine());
	}

	FStringOutputDevice ArcErrors;
	FFileManagerArc Arc(GFileManager, *ArchiveName, 1, &ArcErrors);
	Arc.Init(0);
	if (!Arc.IsOpen())
	{
		GWarn->Logf(NAME_Error, TEXT("%s"), *Arc.GetErrorText());
		GIsRequestingExit = 1;
		return 1;
	}

	INT Count = 0;
	UBOOL bRefused = 0;
	TArray<BYTE> Buffer;
	Buffer.Add(1024);
	const TArray<FArchiveItem>& Items = Arc.GetItems();
	for (INT i = 0; i < Items.Num(); i++)
	{
		const FArchiveItem& Item = Items(i);
		const FString Local = FromArcFilename(*Item.Filename);
		if (IsManifestPath(Local))
			continue;
		if (!IsSafeEntryName(*Item.Filename))
		{
			GWarn->Logf(NAME_Warning, TEXT("Skipping [%s]: the name leaves the installation's folders"),
			            *Item.Filename);
			bRefused = 1;
			continue;
		}
		if (bList)
		{
			GWarn->Logf(TEXT("%s"), *Local);
			continue;
		}
		GWarn->Logf(TEXT(" + [%s] (%d bytes) ..."), *Local, INT(Item.Size));
		FArchive* Reader = Arc.CreateFileReader(*Local, 0, GNull);
		if (!Reader)
		{
			GWarn->Log(NAME_Warning, TEXT("Failed to create archive reader."));
			continue;
		}
		// The whole file or nothing: a copy that fails half-way leaves no
		// truncated file behind.
		FArchive* Writer =
		    GFileManager->CreateFileWriter(*Local, FILEWRITE_NoReplaceExisting | FILEWRITE_Atomic, GNull);
		if (!Writer)
		{
			GWarn->Log(NAME_Warning, TEXT("Failed to create archive writer."));
			GWarn->Log(TEXT("   (perhaps file already exists?)"));
			delete Reader;
			continue;
		}
		INT Left = INT(Item.Size);
		while (Left > 0 && !Reader->IsError() && !Writer->IsError())
		{
			const INT Piece = Left < Buffer.Num() ? Left : Buffer.Num();
			Reader->Serialize(Buffer.GetData(), Piece);
			if (Reader->IsError())
				break;
			Writer->Serialize(Buffer.GetData(), Piece);
			Left -= Piece;
		}
		const UBOOL ReadFailed = Reader->IsError();
		delete Reader;
		if (ReadFailed)
			Writer->SetError();
		const UBOOL Written = !ReadFailed && Writer->Close() && !Writer->IsError();
		delete Writer;
		if (!Written)
		{
			GWarn->Logf(NAME_Warning, TEXT("Failed to unpack [%s]: %s"), *Local,
			            ReadFailed ? TEXT("the archive could not be read") : TEXT("the file could not be written"));
			continue;
		}
		Count++;
	}
	if (bExtract)
	{
		GWarn->Log(TEXT(""));
		GWarn->Logf(TEXT("    Unpacked %d files."), Count);
		GWarn->Log(TEXT(""));
	}
	GIsRequestingExit = 1;
	// An archive that tried to write outside the installation is reported
	// as a failed run.
	return bRefused ? 1 : 0;
	unguard;
}
