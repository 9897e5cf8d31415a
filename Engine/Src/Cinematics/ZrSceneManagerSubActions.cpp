// The sub-action kinds: each begins its update with the status step and,
// while it runs, fades the view, raises an event, changes the field of
// view, shakes the view, switches the orientation, or changes the game
// speed, the scene speed or the subtitles; and each describes itself in
// one line of the matinee statistics.
//
// Start, End and the shake bounds come from content: a value that comes
// out non-finite is not written (one warning per sub-action), and the
// field of view is written within 1 to 179 degrees.
#include "Engine.h"
#include "ZrCinematicsPrivate.h"
#include "ZrMatineeTools.h"

namespace
{
// Sub-actions already warned about a value that is not a number, by index.
TArray<INT>& WarnedSubActions()
{
	static TArray<INT> Subs;
	return Subs;
}

// Whether a value is finite; warns once per sub-action when it is not.
UBOOL SubActionValueUsable(UMatSubAction* S, FLOAT Value)
{
	if (std::isfinite(Value))
		return 1;
	if (WarnedSubActions().FindItemIndex(S->GetIndex()) == INDEX_NONE)
	{
		WarnedSubActions().AddItem(S->GetIndex());
		GLog->Logf(NAME_Warning, TEXT("Matinee WARNING : %s : a value that is not a number is not applied"),
		           *S->GetFullName());
	}
	return 0;
}

// How far the scene is through the sub-action's window: 1 once it is
// ending, else the fraction of the window passed, 0.0001 to 1.
FLOAT SubActionWindowPct(UMatSubAction* S, FLOAT ScenePct)
{
	if (S->Status == SASTATUS_Ending)
		return 1.f;
	FLOAT T = (ScenePct - S->StartPct) / S->SpanPct;
	if (!(T >= 0.0001f))
		T = 0.0001f;
	if (T > 1.f)
		T = 1.f;
	return T;
}

// Start + t (End - Start), when that is a number.
UBOOL SubActionLerp(UMatSubAction* S, FLOAT Start, FLOAT End, FLOAT T, FLOAT& Out)
{
	const FLOAT Value = Start + T * (End - Start);
	if (!SubActionValueUsable(S, Value))
		return 0;
	Out = Value;
	return 1;
}

// The scene's viewer as a player controller (none while it is destroyed).
APlayerController* SubActionController(ASceneManager* Scene)
{
	return Scene ? Cast<APlayerController>(Scene->LiveViewer()) : nullptr;
}

// The status step and the running test every kind begins with: false when
// the kind applies nothing in this update (Result then holds the answer).
UBOOL SubActionApplies(UMatSubAction* S, FLOAT ScenePct, ASceneManager* Scene, UBOOL& Result)
{
	Result = S->UMatSubAction::Update(ScenePct, Scene);
	if (!Result)
		return 0;
	return S->IsRunning() && Scene;
}

// The statistics suffix of the interpolating kinds.
FString SubActionRangeText(FLOAT Start, FLOAT End)
{
	return FString::Printf(TEXT(", Start : %1.1f, End : %1.1f\n"), Start, End);
}
} // namespace

/*-----------------------------------------------------------------------------
    Fade.
-----------------------------------------------------------------------------*/

UBOOL USubActionFade::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionFade::Update);
	UBOOL Result = 1;
	if (!SubActionApplies(this, ScenePct, Scene, Result))
		return Result;
	APlayerController* PC = SubActionController(Scene);
	if (!PC)
		return 1;
	const FLOAT Channel = 1.f / 255.f;
	PC->FlashFog = FVector(Color.R * Channel, Color.G * Channel, Color.B * Channel);
	const FLOAT T = SubActionWindowPct(this, ScenePct);
	PC->FlashScale.X = bToColor ? 1.f - T : T;
	return 1;
	unguard;
}

FString USubActionFade::GetStatString()
{
	return UMatSubAction::GetStatString() + FString::Printf(TEXT("Fade [%s], Color : %d,%d,%d\n"),
	                                                        bToColor ? TEXT("Out") : TEXT("In"), INT(Color.R),
	                                                        INT(Color.G), INT(Color.B));
}

/*-----------------------------------------------------------------------------
    Trigger.
-----------------------------------------------------------------------------*/

UBOOL USubActionTrigger::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionTrigger::Update);
	UBOOL Result = 1;
	if (!SubActionApplies(this, ScenePct, Scene, Result))
		return Result;
	Scene->RaiseTriggerEvent(Event);
	return 1;
	unguard;
}

FString USubActionTrigger::GetStatString()
{
	return UMatSubAction::GetStatString() + FString::Printf(TEXT(", Event : %s\n"), *Event);
}

/*-----------------------------------------------------------------------------
    Field of view.
-----------------------------------------------------------------------------*/

UBOOL USubActionFOV::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionFOV::Update);
	UBOOL Result = 1;
	if (!SubActionApplies(this, ScenePct, Scene, Result))
		return Result;
	APlayerController* PC = SubActionController(Scene);
	if (Start == 0.f && PC)
		Start = PC->FovAngle;
	FLOAT Fov = 0.f;
	if (PC && SubActionLerp(this, Start, End, SubActionWindowPct(this, ScenePct), Fov))
		PC->FovAngle = Fov < 1.f ? 1.f : (Fov > 179.f ? 179.f : Fov);
	return 1;
	unguard;
}

FString USubActionFOV::GetStatString()
{
	return UMatSubAction::GetStatString() + SubActionRangeText(Start, End);
}

/*-----------------------------------------------------------------------------
    Camera shake.
-----------------------------------------------------------------------------*/

UBOOL USubActionCameraShake::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionCameraShake::Update);
	UBOOL Result = 1;
	if (!SubActionApplies(this, ScenePct, Scene, Result))
		return Result;
	const FLOAT Bounds[3][2] = {{PitchLow, PitchHigh}, {YawLow, YawHigh}, {RollLow, RollHigh}};
	FLOAT Offset[3];
	for (INT Axis = 0; Axis < 3; Axis++)
	{
		const FLOAT R = FLOAT(appRand()) * (1.f / 2147483648.f);
		Offset[Axis] = Bounds[Axis][1] + (Bounds[Axis][0] - Bounds[Axis][1]) * R;
	}
	if (SubActionValueUsable(this, Offset[0] + Offset[1] + Offset[2]))
		Scene->ShakeRotation += FVector(Offset[0], Offset[1], Offset[2]);
	return 1;
	unguard;
}

FString USubActionCameraShake::GetStatString()
{
	return FString();
}

/*-----------------------------------------------------------------------------
    Orientation.
-----------------------------------------------------------------------------*/

UBOOL USubActionOrientation::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionOrientation::Update);
	UBOOL Result = 1;
	if (!SubActionApplies(this, ScenePct, Scene, Result))
		return Result;
	Scene->ChangeOrientation(Orientation);
	Status = SASTATUS_Expired;
	return 1;
	unguard;
}

FString USubActionOrientation::GetStatString()
{
	const FString Actor =
	    Orientation.Mode == CAMORIENT_LookAtActor
	        ? FString::Printf(TEXT(" Actor : %s,"),
	                          Orientation.LookAtActor ? Orientation.LookAtActor->GetName() : TEXT("NULL"))
	        : FString();
	return UMatSubAction::GetStatString() + FString::Printf(TEXT(", Orientation : %s,%s EaseInTime : %1.1f\n"),
	                                                        *GMatineeTools.GetOrientationDesc(Orientation.Mode), *Actor,
	                                                        Orientation.EaseInTime);
}

/*-----------------------------------------------------------------------------
    Game speed and scene speed.
-----------------------------------------------------------------------------*/

UBOOL USubActionGameSpeed::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionGameSpeed::Update);
	UBOOL Result = 1;
	if (!SubActionApplies(this, ScenePct, Scene, Result))
		return Result;
	ALevelInfo* Info = Scene->Level;
	if (!Info)
		return 1;
	if (Start == 0.f)
		Start = Info->TimeDilation;
	FLOAT Dilation = 0.f;
	if (SubActionLerp(this, Start, End, SubActionWindowPct(this, ScenePct), Dilation))
		Info->TimeDilation = Dilation;
	return 1;
	unguard;
}

FString USubActionGameSpeed::GetStatString()
{
	return UMatSubAction::GetStatString() + SubActionRangeText(Start, End);
}

UBOOL USubActionSceneSpeed::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionSceneSpeed::Update);
	UBOOL Result = 1;
	if (!SubActionApplies(this, ScenePct, Scene, Result))
		return Result;
	if (Start == 0.f)
		Start = Scene->PlaySpeed;
	// A negative speed would run the scene's clock back, so that it never
	// ends; one that is not finite would stop it. Either plays at 1.
	UBOOL bRefused = 0;
	for (FLOAT* Value : {&Start, &End})
		if (!std::isfinite(*Value) || *Value < 0.f)
		{
			*Value = 1.f;
			bRefused = 1;
		}
	if (bRefused && WarnedSubActions().FindItemIndex(GetIndex()) == INDEX_NONE)
	{
		WarnedSubActions().AddItem(GetIndex());
		GLog->Logf(NAME_Warning, TEXT("Matinee WARNING : %s : a scene speed below 0 or not finite plays at 1"),
		           *GetFullName());
	}
	FLOAT Speed = 0.f;
	if (SubActionLerp(this, Start, End, SubActionWindowPct(this, ScenePct), Speed))
		Scene->PlaySpeed = Speed;
	return 1;
	unguard;
}

FString USubActionSceneSpeed::GetStatString()
{
	return UMatSubAction::GetStatString() + SubActionRangeText(Start, End);
}

/*-----------------------------------------------------------------------------
    Subtitles.
-----------------------------------------------------------------------------*/

UBOOL USubActionSubTitle::Update(FLOAT ScenePct, ASceneManager* Scene)
{
	guard(USubActionSubTitle::Update);
	UBOOL Result = 1;
	if (!SubActionApplies(this, ScenePct, Scene, Result))
		return Result;
	APlayerController* PC = SubActionController(Scene);
	AHUD* Hud = PC ? PC->HUDActor : nullptr;
	if (Hud && Hud->SubtitleActor && !Hud->SubtitleActor->bDeleteMe)
		Hud->SubtitleActor->ProcessEvent(ESST_Mode(SubTitleMode));
	return 1;
	unguard;
}

FString USubActionSubTitle::GetStatString()
{
	return UMatSubAction::GetStatString() + FString::Printf(TEXT(", SubTitleMode : %i\n"), INT(SubTitleMode));
}
