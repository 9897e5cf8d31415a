// The community map list file: entries back to back (number, heading, body
// text, address) with no signature or count, the end of the file ending
// the list. It lives in the per-user System folder and is replaced whole
// on every save. Nothing here logs.
#include "ZrGUIPrivate.h"

#include <memory>

void appGUIReadBrelmList(TArray<FeBrelmMap>& Maps)
{
	guard(appGUIReadBrelmList);
	Maps.Empty();
	if (!GFileManager)
		return;
	std::unique_ptr<FArchive> Reader(GFileManager->CreateFileReader(GUI_BRELM_FILE, 0, GNull));
	if (!Reader)
		return;
	// An entry that does not read whole ends the list; those before it stay.
	while (!Reader->AtEnd())
	{
		FeBrelmMap Map;
		*Reader << Map.MapNumber << Map.MapHeader << Map.MapBody << Map.MapURL;
		if (Reader->IsError())
			break;
		Maps.AddItem(Map);
	}
	unguard;
}

UBOOL appGUISaveBrelmList(const TArray<FeBrelmMap>& Maps)
{
	guard(appGUISaveBrelmList);
	if (!GFileManager)
		return 0;
	std::unique_ptr<FArchive> Writer(GFileManager->CreateFileWriter(GUI_BRELM_FILE, FILEWRITE_Atomic, GNull));
	if (!Writer)
		return 0;
	for (INT i = 0; i < Maps.Num(); i++)
	{
		FeBrelmMap Map = Maps(i);
		*Writer << Map.MapNumber << Map.MapHeader << Map.MapBody << Map.MapURL;
	}
	const UBOOL bWritten = !Writer->IsError() && Writer->Close();
	return bWritten;
	unguard;
}

void UGUIController::execGetBrelmList(FFrame& Stack, void*)
{
	ZR_P_GET_REF(TArray<INT>, MapNumbers, TArray<INT>());
	ZR_P_GET_REF(TArray<FString>, MapHeaders, TArray<FString>());
	ZR_P_GET_REF(TArray<FString>, MapBodies, TArray<FString>());
	ZR_P_GET_REF(TArray<FString>, MapURLs, TArray<FString>());
	P_FINISH;
	TArray<FeBrelmMap> Maps;
	appGUIReadBrelmList(Maps);
	MapNumbers->Empty();
	MapHeaders->Empty();
	MapBodies->Empty();
	MapURLs->Empty();
	for (INT i = 0; i < Maps.Num(); i++)
	{
		MapNumbers->AddItem(Maps(i).MapNumber);
		MapHeaders->AddItem(Maps(i).MapHeader);
		MapBodies->AddItem(Maps(i).MapBody);
		MapURLs->AddItem(Maps(i).MapURL);
	}
}

void UGUIController::execSaveBrelmList(FFrame& Stack, void*)
{
	TArray<FeBrelmMap> Maps;
	Stack.Step(Stack.Object, &Maps);
	P_FINISH;
	appGUISaveBrelmList(Maps);
}
