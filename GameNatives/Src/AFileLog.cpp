// The file log: script's own text files in "../UserLogs", written under a
// ".tmp" name while open and renamed when closed. Names are made safe, a
// log stops at FILELOG_MAX_BYTES, and script of a downloaded package opens
// nothing.
#include "ZrGameInfoActors.h"

IMPLEMENT_CLASS(AFileLog)

FString AFileLog::SafeLogName(const FString& Name)
{
	FString Out = Name.Left(FILELOG_MAX_NAME);
	for (INT i = 0; i < Out.Len(); i++)
	{
		const TCHAR C = (*Out)[i];
		if (C == '\\' || C == '.' || C == ':' || C == '/' || C < 0x20 || C == 0x7F || C > 0xFF)
			Out.GetCharArray()(i) = '_';
	}
	return Out;
}

void AFileLog::OpenLog(FString Name, FString Extension, UBOOL bReplace)
{
	guard(AFileLog::OpenLog);
	if (LogWriter)
		FinishLog();
	Name = SafeLogName(Name);
	GFileManager->MakeDirectory(TEXT("../UserLogs"), 0);
	UBOOL bKnown = 0;
	for (const TCHAR* Allowed : {TEXT("log"), TEXT("txt"), TEXT("html"), TEXT("htm")})
		bKnown = bKnown || appStricmp(*Extension, Allowed) == 0;
	if (!bKnown)
		Extension = TEXT("log");
	LogPath = FString::Printf(TEXT("../UserLogs/%s.%s"), *Name, *Extension);
	TempPath = LogPath + TEXT(".tmp");
	GLog->Logf(NAME_Log, TEXT("Opening user log %s"), *LogPath);
	if (GFileManager->FileSize(*TempPath) >= 0)
		GFileManager->Delete(*TempPath);
	if (GFileManager->FileSize(*LogPath) >= 0)
	{
		if (bReplace)
			GFileManager->Delete(*LogPath);
		else
			GFileManager->Move(*TempPath, *LogPath, 1);
	}
	LogWriter = GFileManager->CreateFileWriter(*TempPath, FILEWRITE_Append | FILEWRITE_EvenIfReadOnly, nullptr);
	const INT Existing = LogWriter ? GFileManager->FileSize(*TempPath) : 0;
	LoggedBytes = Existing > 0 ? Existing : 0;
	LogCapped = 0;
	unguard;
}

void AFileLog::WriteLine(const FString& Text)
{
	guard(AFileLog::WriteLine);
	if (!LogWriter)
		return;
	const INT Bytes = Text.Len() + 2;
	// Long lines are written whole; a line that would pass the limit is
	// dropped, with one warning per log.
	if (SQWORD(LoggedBytes) + Bytes > FILELOG_MAX_BYTES)
	{
		if (!LogCapped)
			GLog->Logf(NAME_Warning, TEXT("User log %s is full (%i bytes): further lines are dropped"), *LogPath,
			           INT(FILELOG_MAX_BYTES));
		LogCapped = 1;
		return;
	}
	// Each character in one byte (0x7F for those above 0xFF), through a
	// line-sized area.
	BYTE Area[1024];
	TArray<BYTE> Large;
	BYTE* Out = Area;
	if (Bytes > INT(sizeof(Area)))
	{
		Large.Add(Bytes);
		Out = Large.GetData();
	}
	const TCHAR* In = *Text;
	for (INT i = 0; i < Text.Len(); i++)
		Out[i] = In[i] < 256 ? BYTE(In[i]) : BYTE(0x7F);
	Out[Bytes - 2] = '\r';
	Out[Bytes - 1] = '\n';
	LogWriter->Serialize(Out, Bytes);
	LoggedBytes += Bytes;
	unguard;
}

void AFileLog::FinishLog()
{
	guard(AFileLog::FinishLog);
	if (!LogWriter)
		return;
	delete LogWriter;
	LogWriter = nullptr;
	GFileManager->Move(*LogPath, *TempPath, 1);
	unguard;
}

void AFileLog::Destroy()
{
	guard(AFileLog::Destroy);
	FinishLog();
	Super::Destroy();
	unguard;
}

void AFileLog::execOpenLog(FFrame& Stack, void*)
{
	guard(AFileLog::execOpenLog);
	P_GET_STR(Name);
	P_GET_STR_OPTX(Extension, TEXT(""));
	P_GET_UBOOL_OPTX(bReplace, 0);
	P_FINISH;
	// Script of a downloaded package writes no files here.
	if (appIsFromDownloadCache(Stack.Node) || appIsFromDownloadCache(GetClass()))
	{
		GLog->Logf(NAME_Warning, TEXT("Refused to open the user log '%s' for a downloaded package's script"),
		           *SafeLogName(Name));
		return;
	}
	OpenLog(Name, Extension, bReplace);
	unguard;
}

void AFileLog::execCloseLog(FFrame& Stack, void*)
{
	guard(AFileLog::execCloseLog);
	P_FINISH;
	FinishLog();
	unguard;
}

void AFileLog::execLogf(FFrame& Stack, void*)
{
	guard(AFileLog::execLogf);
	P_GET_STR(Text);
	P_FINISH;
	WriteLine(Text);
	unguard;
}

namespace
{
const FNativeTableRow GFileLogNatives[] = {
    {TEXT("intAFileLogexecOpenLog"), ZR_NATIVE(AFileLog, execOpenLog)},
    {TEXT("intAFileLogexecCloseLog"), ZR_NATIVE(AFileLog, execCloseLog)},
    {TEXT("intAFileLogexecLogf"), ZR_NATIVE(AFileLog, execLogf)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineFileLogNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GFileLogNatives, Name));
}
