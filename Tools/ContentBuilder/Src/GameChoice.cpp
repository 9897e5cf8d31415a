// System/GameChoice.q: classes a URL's "Game=" may name that cannot be the
// game, each of which the map load passes over for its next choice:
// - AbstractGame: a game class marked abstract;
// - NoDeleteGame: a game class whose actors are no-delete;
// - StaticGame: a game class whose actors are static;
// - NotAGame: an info class that is no game;
// - VanishingGame: a game class that destroys itself in PreBeginPlay.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptWriting.h"

namespace
{
// Actor.Destroy's native number.
constexpr INT GAMECHOICE_N_Destroy = 279;

UBOOL MakeGameChoiceClasses(FString& Error)
{
	guard(MakeGameChoiceClasses);
	const TCHAR* Pkg = TEXT("GameChoice");
	{
		FScriptClassBuilder B(Pkg, TEXT("AbstractGame"), AGameInfo::StaticClass(), CLASS_Abstract);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	for (const TCHAR* Flag : {TEXT("bNoDelete"), TEXT("bStatic")})
	{
		FScriptClassBuilder B(Pkg, appStricmp(Flag, TEXT("bStatic")) ? TEXT("NoDeleteGame") : TEXT("StaticGame"),
		                      AGameInfo::StaticClass());
		B.SetDefaultBool(Flag, 1);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		FScriptClassBuilder B(Pkg, TEXT("NotAGame"), AInfo::StaticClass());
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// PreBeginPlay: Destroy();
		FScriptClassBuilder B(Pkg, TEXT("VanishingGame"), AGameInfo::StaticClass());
		UFunction* F = B.AddFunction(TEXT("PreBeginPlay"));
		FScriptAssembler A;
		A.Native(GAMECHOICE_N_Destroy).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!F || !B.SetCode(F, A) || !appFinishScriptClass(B, Error))
		{
			if (!Error.Len())
				Error = FString::Printf(TEXT("VanishingGame: %s"), *B.GetError());
			return 0;
		}
	}
	return 1;
	unguard;
}
} // namespace

UBOOL appGenerateGameChoice(const FContentContext& Context)
{
	guard(appGenerateGameChoice);
	FString Error;
	if (!FindObject<UClass>(nullptr, TEXT("GameChoice.AbstractGame")) && !MakeGameChoiceClasses(Error))
	{
		Context.Report->Logf(TEXT("GameChoice: %s"), *Error);
		return 0;
	}
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("GameChoice"));
	return Pkg && Context.MakeFolder(TEXT("System")) &&
	       appSaveGeneratedPackage(Context, Pkg, TEXT("System/GameChoice.q"), RF_Public);
	unguard;
}
