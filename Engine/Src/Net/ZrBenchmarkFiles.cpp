// The benchmark files of a measured run (the main loop's benchmark and a
// time demo under EXITAFTERDEMO).
#include "ZrDemoRecDriver.h"
#include "Engine.h"

FBenchmarkFiles::FBenchmarkFiles(UBOOL bWithCSVs)
{
	guard(FBenchmarkFiles::FBenchmarkFiles);
	INT Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec;
	appSystemTime(Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec);
	Stamp = FString::Printf(TEXT("%i-%02i-%02i-%02i-%02i-%02i"), Year, Month, Day, Hour, Min, Sec);
	// Passwords on the command line stay out of the result files.
	FString CmdLine;
	appMaskPasswords(appCmdLine(), CmdLine);
	Header = FString::Printf(TEXT("%s\r\n%s\r\n%s\r\n%s\r\n\r\n%s\r\n\r\n"), GBuildLabel, GMachineOS, GMachineCPU,
	                         GMachineVideo, *CmdLine);
	if (bWithCSVs)
		GFileManager->MakeDirectory(TEXT("..\\Benchmark\\CSVs"), 1);
	GFileManager->MakeDirectory(TEXT("..\\Benchmark\\Results"), 1);
	GFileManager->MakeDirectory(TEXT("..\\Benchmark\\Logs"), 1);
	unguard;
}

void FBenchmarkFiles::AppendTo(const TCHAR* Name, const FString& Line)
{
	guard(FBenchmarkFiles::AppendTo);
	const FString Path = FString(TEXT("..\\Benchmark\\")) + Name;
	FString Text;
	appLoadFileToString(Text, *Path);
	Text += Line;
	appSaveStringToFile(Text, *Path);
	unguard;
}

FString FBenchmarkFiles::Stamped(const TCHAR* Folder, const TCHAR* Prefix, const TCHAR* Extension) const
{
	return FString::Printf(TEXT("..\\Benchmark\\%s\\%s-%s.%s"), Folder, Prefix, *Stamp, Extension);
}

void FBenchmarkFiles::CopyLog() const
{
	guard(FBenchmarkFiles::CopyLog);
	// Copy the log file this run writes (LOG= may have named another one).
	GLog->Flush();
	const FOutputDeviceFile* LogFile = dynamic_cast<const FOutputDeviceFile*>(GLog);
	const TCHAR* LogName = LogFile && LogFile->GetFilename()[0] ? LogFile->GetFilename() : TEXT("Korrin.log");
	GFileManager->Copy(*Stamped(TEXT("Logs"), TEXT("korrin"), TEXT("log")), LogName, 1, 0, 0, FILECOPY_Normal,
	                   nullptr);
	unguard;
}

void FBenchmarkFiles::WriteDummy(FLOAT Figure)
{
	if (ParseParam(appCmdLine(), TEXT("UPT")))
		appSaveStringToFile(FString::Printf(TEXT("%f"), DOUBLE(Figure)), TEXT("dummy.ben"));
}
