// A recorded demo's header for the demo page: map, game, limits, who
// recorded it and when, and the packages it needs that are not installed.
// The header is read into a record of its own and copied out only when it
// read whole; a header that runs past the file or its bounds is no demo.
#include "ZrGUIPrivate.h"

#include "ZrDemoRecDriver.h"
#include "ZrPackageFind.h"

#include <memory>

UBOOL appGUIGetDemoHeader(const FString& DemoName, FGUIDemoInfo& Info)
{
	guard(appGUIGetDemoHeader);
	if (!DemoName.Len())
	{
		Info.MapName = TEXT("No demo name specified for GetDemoHeader() !");
		return 0;
	}
	const FString Path = FString(TEXT("..\\Demos\\")) + DemoName;
	// The name is a file of the demo folder, nothing more.
	std::unique_ptr<FArchive> Reader;
	if (appIsBarePackageName(*DemoName) && GFileManager)
		Reader.reset(GFileManager->CreateFileReader(*Path, 0, GNull));
	if (!Reader || Reader->TotalSize() <= DEMO_SIGNATURE_BYTES)
	{
		Info.MapName = FString::Printf(TEXT("Could not load %s"), *Path);
		return 0;
	}
	FDemoHeader Header;
	FString Error;
	const UBOOL bRead = appReadDemoHeader(*Reader, Header, Error);
	Reader.reset();
	if (!bRead)
	{
		Info.MapName = FString::Printf(TEXT("Demo %s is not a valid Demo"), *DemoName);
		return 0;
	}
	Info.MapName = Header.Map;
	Info.GameType = Header.GameClass;
	Info.ScoreLimit = Header.GoalScore;
	Info.TimeLimit = Header.TimeLimit;
	Info.ClientSide = Header.ClientRecording;
	Info.RecordedBy = Header.ServerName;
	Info.Timestamp = Header.TimeStamp;
	INT Missing = 0;
	for (INT i = 0; i < Header.Packages.Num(); i++)
	{
		const FDemoPackage& P = Header.Packages(i);
		TCHAR Found[1024];
		if (appFindUntrustedPackageFile(*P.Name, &P.Guid, Found, ARRAY_COUNT(Found), P.Generation))
			continue;
		Info.ReqPackages += Missing++ ? FString::Printf(TEXT(", %s"), *P.Name) : P.Name;
	}
	return 1;
	unguard;
}

void UGUIController::execGetDEMHeader(FFrame& Stack, void* Result)
{
	P_GET_STR(DemoName);
	ZR_P_GET_REF(FString, MapName, FString());
	ZR_P_GET_REF(FString, GameType, FString());
	ZR_P_GET_REF(INT, ScoreLimit, 0);
	ZR_P_GET_REF(INT, TimeLimit, 0);
	ZR_P_GET_REF(INT, ClientSide, 0);
	ZR_P_GET_REF(FString, RecordedBy, FString());
	ZR_P_GET_REF(FString, Timestamp, FString());
	ZR_P_GET_REF(FString, ReqPackages, FString());
	P_FINISH;
	FGUIDemoInfo Info;
	Info.MapName = *MapName;
	Info.GameType = *GameType;
	Info.ScoreLimit = *ScoreLimit;
	Info.TimeLimit = *TimeLimit;
	Info.ClientSide = *ClientSide;
	Info.RecordedBy = *RecordedBy;
	Info.Timestamp = *Timestamp;
	Info.ReqPackages = *ReqPackages;
	const UBOOL bRead = appGUIGetDemoHeader(DemoName, Info);
	*MapName = Info.MapName;
	*GameType = Info.GameType;
	*ScoreLimit = Info.ScoreLimit;
	*TimeLimit = Info.TimeLimit;
	*ClientSide = Info.ClientSide;
	*RecordedBy = Info.RecordedBy;
	*Timestamp = Info.Timestamp;
	*ReqPackages = Info.ReqPackages;
	*static_cast<UBOOL*>(Result) = bRead;
}
