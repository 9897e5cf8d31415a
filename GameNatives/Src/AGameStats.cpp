// The game statistics actor's map query.
#include "ZrGameInfoActors.h"

// Answers script's query for the current map's file name: the exec function copies the map from
// the level's URL, or gives an empty string without a level, and the table names that native.
IMPLEMENT_CLASS(AGameStats)

void AGameStats::execGetMapFileName(FFrame& Stack, void* Result)
{
	guard(AGameStats::execGetMapFileName);
	P_FINISH;
	if (Result)
		*static_cast<FString*>(Result) = XLevel ? FString(*XLevel->URL.Map) : FString();
	unguard;
}

namespace
{
const FNativeTableRow GGameStatsNatives[] = {
    {TEXT("intAGameStatsexecGetMapFileName"), ZR_NATIVE(AGameStats, execGetMapFileName)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineGameStatsNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GGameStatsNatives, Name));
}
