// Whole-file access of the ini cache, through GFileManager: reads look in
// the per-user directory first, writes go there, atomically.
#include "ZrIniFileIO.h"

#include "ZrFileManager.h"
#include "ZrFile.h"
#include "ZrOutputDevice.h"

INT appIniFileSize(const TCHAR* Filename)
{
	guard(appIniFileSize);
	return Filename && *Filename ? GFileManager->FileSize(Filename) : -1;
	unguard;
}

UBOOL appIniLoadText(FString& Result, const TCHAR* Filename)
{
	guard(appIniLoadText);
	Result.Empty();
	const INT Size = appIniFileSize(Filename);
	if (Size < 0 || Size > MAX_INI_FILE_BYTES)
		return 0;
	if (!appLoadFileToString(Result, Filename, GFileManager))
	{
		Result.Empty();
		return 0;
	}
	return 1;
	unguard;
}

UBOOL appIniSaveText(const FString& Text, const TCHAR* Filename)
{
	guard(appIniSaveText);
	if (!Filename || !*Filename)
		return 0;
	return appSaveStringToFile(Text, Filename, GFileManager, 0, 1);
	unguard;
}

UBOOL appIniDeleteFile(const TCHAR* Filename)
{
	guard(appIniDeleteFile);
	return Filename && *Filename && GFileManager->Delete(Filename, 0, 0);
	unguard;
}
