// Saved games: the current level as a package in a numbered slot, with the
// slot's copies of the hub stack's levels.
#include "Engine.h"

namespace
{
// The progress picture shown while saving: loaded, told to start, painted
// once and destroyed. A missing class only costs the picture.
void PaintSavingVignette(UGameEngine* Engine, ULevel* Level)
{
	guard(PaintSavingVignette);
	static UBOOL Warned = 0;
	UClass* Class = UObject::StaticLoadClass(AVignette::StaticClass(), nullptr, TEXT("RIraradede.TestVignette"),
	                                         nullptr, LF_NoWarning | LF_Quiet, nullptr);
	if (!Class)
	{
		if (!Warned)
			GLog->Logf(NAME_Warning, TEXT("SaveGame: no progress picture (RIraradede.TestVignette)"));
		Warned = 1;
		return;
	}
	AVignette* Vignette = Cast<AVignette>(Level->SpawnActor(Class));
	if (!Vignette)
		return;
	appSendActorEvent(Vignette, ENGINE_Init, nullptr, 0);
	Engine->PaintProgress(Vignette, 1.f);
	Level->DestroyActor(Vignette);
	unguard;
}
} // namespace

UBOOL appSaveLevelWithoutPasswords(ULevel* Level, const TCHAR* Filename)
{
	guard(appSaveLevelWithoutPasswords);
	// The running level keeps its URL; the file gets it without passwords.
	const FURL Kept = Level->URL;
	Level->URL = appWithoutPasswords(Kept);
	const UBOOL Saved = UObject::SavePackage(Level->GetOuter(), Level, 0, Filename, GLog);
	Level->URL = Kept;
	return Saved;
	unguard;
}

UBOOL appSaveHubCopies(INT Slot, INT Pushed)
{
	guard(appSaveHubCopies);
	for (INT i = 0; i < Pushed; i++)
	{
		const FString From = appHubFilename(i), To = appSavedHubFilename(Slot, i);
		const DWORD Result = GFileManager->Copy(*To, *From, 1);
		if (Result != COPY_OK)
		{
			GLog->Logf(NAME_Warning, TEXT("SaveGame %i: could not copy %s to %s (%u)"), Slot, *From, *To, Result);
			return 0;
		}
	}
	// Copies of deeper levels belong to an older game of this slot.
	for (INT i = Pushed > 0 ? Pushed : 0; i >= 0 && GFileManager->FileSize(*appSavedHubFilename(Slot, i)) > 0; i++)
		if (!GFileManager->Delete(*appSavedHubFilename(Slot, i)))
		{
			GLog->Logf(NAME_Warning, TEXT("SaveGame %i: could not delete %s"), Slot, *appSavedHubFilename(Slot, i));
			return 0;
		}
	return 1;
	unguard;
}

void UGameEngine::SaveGame(INT Position)
{
	guard(UGameEngine::SaveGame);
	ALevelInfo* Info = GLevel ? GLevel->GetLevelInfo() : nullptr;
	if (!Info)
	{
		GLog->Logf(NAME_Warning, TEXT("SaveGame %i: no level to save"), Position);
		return;
	}
	const FString SavePath = GSys ? FString(GSys->SavePath) : FString(TEXT("../Save"));
	GFileManager->MakeDirectory(*SavePath, 0);
	const FString Filename = appSaveGameFilename(Position);
	Info->LevelAction = 2;
	PaintSavingVignette(this, GLevel);
	if (GWarn)
		GWarn->BeginSlowTask(LocalizeProgress(TEXT("Saving"), TEXT("Engine")), 1);
	GLevel->CleanupDestroyed(1);
	UBOOL Saved = appSaveLevelWithoutPasswords(GLevel, *Filename);
	if (Saved)
		Saved = appSaveHubCopies(Position, Info->HubStackLevel);
	if (!Saved)
		GLog->Logf(NAME_Warning, TEXT("SaveGame %i failed"), Position);
	// Movers take their positions from the map again, whatever came of it.
	for (INT i = 0; i < GLevel->Actors.Num(); i++)
		if (AMover* Mover = Cast<AMover>(GLevel->Actors(i)))
			Mover->SavedPosition = FVector(-1.f, -1.f, -1.f);
	if (GWarn)
		GWarn->EndSlowTask();
	Info->LevelAction = 0;
	GCache.Flush(0);
	unguard;
}
