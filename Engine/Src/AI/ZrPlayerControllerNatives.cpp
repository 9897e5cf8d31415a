// The player controller's script natives: the server's plausibility rule on
// the time a client's moves claim, the client's net speed, the default
// player options of the user ini, the entry level, the view target, input
// resets, console commands and the view pitch that follows stairs.
#include "ZrActor.h"
#include "ZrActorNatives.h"
#include "ZrEngineShells.h"
#include "ZrGameEngine.h"
#include "ZrInput.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrURL.h"

#include <cmath>

namespace
{
// How far the margin is allowed to run over after a detection, and the
// share of the elapsed time it decays by.
constexpr FLOAT SpeedHackDetectedLimit = 0.1f;
constexpr FLOAT SpeedHackDecay = 0.1f;
// Moves may claim this much more time than passes on the server.
constexpr FLOAT SpeedHackAllowance = 1.1f;
// A longer gap between moves starts the margin afresh.
constexpr FLOAT SpeedHackGap = 0.3f;
// The smallest net speed a client may set.
constexpr INT MinClientNetSpeed = 1800;

FLOAT DefaultTimeAheadLimit(APlayerController* PC)
{
	UClass* Class = PC->GetClass();
	if (Class->Defaults.Num() < INT(sizeof(APlayerController)))
		return 0.f;
	return reinterpret_cast<const APlayerController*>(Class->Defaults.GetData())->ClientTimeAheadLimit;
}
} // namespace

/*-----------------------------------------------------------------------------
    Client moves.
-----------------------------------------------------------------------------*/

UBOOL APlayerController::CheckSpeedHack(FLOAT DeltaTime)
{
	guard(APlayerController::CheckSpeedHack);
	// The claimed time comes from the client: a value that is not a
	// non-negative number is refused and changes nothing (NaN would switch
	// the rule off for good).
	if (!std::isfinite(DeltaTime) || DeltaTime < 0.f)
		return 0;
	if (!(LastMoveTime > 0.f) || !(ClientTimeAheadLimit > 0.f) || !Level)
		return 1;
	const FLOAT Now = Level->TimeSeconds;
	if (ClientTimeAhead > ClientTimeAheadLimit)
	{
		// Over the limit: every move is refused while the margin decays.
		ClientTimeAhead -= SpeedHackDecay * (Now - LastMoveTime);
		ClientTimeAheadLimit = ClientTimeAhead < ClientTimeAheadLimit ? DefaultTimeAheadLimit(this)
		                                                               : SpeedHackDetectedLimit;
		return 0;
	}
	const FLOAT Elapsed = Now - LastMoveTime;
	if (Elapsed > SpeedHackGap)
	{
		ClientTimeAhead = 0.f;
		return 1;
	}
	const FLOAT Ahead = ClientTimeAhead + DeltaTime - SpeedHackAllowance * Elapsed - ClientTimeSlack;
	ClientTimeAhead = Ahead > 0.f ? Ahead : 0.f;
	if (!(ClientTimeAhead > ClientTimeAheadLimit))
		return 1;
	ClientTimeAheadLimit = SpeedHackDetectedLimit;
	if (PlayerReplicationInfo)
		GLog->Logf(TEXT("Possible speed hack by %s"), *appNetLogText(*PlayerReplicationInfo->PlayerName));
	return 0;
	unguard;
}

void APlayerController::execCheckSpeedHack(FFrame& Stack, void* Result)
{
	P_GET_FLOAT(DeltaTime);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = CheckSpeedHack(DeltaTime);
}

void APlayerController::execSetNetSpeed(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(NewSpeed);
	P_FINISH;
	UNetDriver* Driver = XLevel ? XLevel->NetDriver : nullptr;
	if (!Player || NewSpeed <= MinClientNetSpeed || !Driver || !Driver->ServerConnection)
		return;
	const INT Speed = NewSpeed < Driver->MaxClientRate ? NewSpeed : Driver->MaxClientRate;
	Driver->ServerConnection->NetSpeed = Speed;
	Player->NetSpeed = Speed;
}

/*-----------------------------------------------------------------------------
    The player's defaults and the entry level.
-----------------------------------------------------------------------------*/

FString appDefaultPlayerOption(const FString& Option)
{
	guard(appDefaultPlayerOption);
	FURL URL(nullptr);
	URL.LoadURLConfig(TEXT("DefaultPlayer"), TEXT("User"));
	return URL.GetOption(*(Option + TEXT("=")), TEXT(""));
	unguard;
}

void APlayerController::execGetDefaultURL(FFrame& Stack, void* Result)
{
	P_GET_STR(Option);
	P_FINISH;
	*static_cast<FString*>(Result) = appDefaultPlayerOption(Option);
}

void APlayerController::execGetEntryLevel(FFrame& Stack, void* Result)
{
	P_FINISH;
	// Script reaches this from any level: without a game engine or its
	// entry level the answer is none.
	UGameEngine* Engine = XLevel ? Cast<UGameEngine>(XLevel->Engine) : nullptr;
	ULevel* Entry = Engine ? Engine->GEntry : nullptr;
	ALevelInfo* Info = Entry ? Entry->GetLevelInfo() : nullptr;
	if (!Info)
		Stack.Reportf(NAME_ScriptWarning, TEXT("GetEntryLevel: no entry level"));
	*static_cast<ALevelInfo**>(Result) = Info;
}

/*-----------------------------------------------------------------------------
    The view.
-----------------------------------------------------------------------------*/

void APlayerController::SetViewTarget(AActor* NewViewTarget)
{
	guard(APlayerController::SetViewTarget);
	TransientInputState = 0;
	ViewTarget = NewViewTarget;
	ViewTargetController = NewViewTarget == this ? nullptr : Cast<AController>(NewViewTarget);
	GetViewTarget();
	if (ViewTarget == this)
		ViewTargetController = nullptr;
	unguard;
}

void APlayerController::execSetViewTarget(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(AActor, NewViewTarget);
	P_FINISH;
	SetViewTarget(NewViewTarget);
}

INT APlayerController::FindStairRotation(FLOAT DeltaTime)
{
	guard(APlayerController::FindStairRotation);
	// The step comes from script: one that is no number of at most 0.33
	// seconds leaves the pitch.
	if (!Pawn || !XLevel || !std::isfinite(DeltaTime) || DeltaTime < 0.f || DeltaTime > 0.33f)
		return Rotation.Pitch;
	if (Rotation.Pitch > 32768)
		Rotation.Pitch = INT(DWORD(Rotation.Pitch) | 0xFFFF0000u);
	const INT Pitch = Rotation.Pitch;
	const FRotator Flat(0, Rotation.Yaw, 0);
	const FVector Dir = Flat.Vector();
	const FLOAT H = Pawn->CollisionHeight + Pawn->BaseEyeHeight;
	const FLOAT R = Pawn->CollisionRadius;
	const FVector Eye = Pawn->Location + FVector(0, 0, Pawn->BaseEyeHeight);
	const FVector Box(R, R, 1.f);
	auto Trace = [&](const FVector& End, const FVector& Start, DWORD Flags, const FVector& Extent)
	{
		FCheckResult Hit(1.f);
		XLevel->SingleLineCheck(Hit, Pawn, End, Start, Flags, Extent);
		return Hit;
	};
	INT StairPitch = 0;
	const FCheckResult Ahead = Trace(Eye + Dir * (2.f * H), Eye, TRACE_World, Box);
	const FLOAT Dist = 2.f * H * Ahead.Time;
	if (Dist > 0.8f * H)
	{
		const FVector Mid = Eye + Dir * (Dist * 0.5f);
		const FCheckResult Down = Trace(Mid - FVector(0, 0, 3.f * H), Mid, TRACE_World, Box);
		if (Down.Actor)
		{
			const FLOAT Drop = 3.f * H * Down.Time;
			const FVector Far = Eye + Dir * Dist;
			if (Drop < 0.7f * H - 6.f)
			{
				const FCheckResult FarDown = Trace(Far - FVector(0, 0, 3.f * H), Far, TRACE_World, Box);
				StairPitch = 3.f * H * FarDown.Time < Drop - 10.f ? 3600 : (Pitch > 0 ? Pitch : 0);
			}
			else if (Drop > 0.7f * H + 6.f)
			{
				const FCheckResult Clear = Trace(Pawn->Location + Dir * (0.9f * Dist), Pawn->Location,
				                                 TRACE_World | TRACE_AnyHit, FVector(0, 0, 0));
				if (!Clear.Actor)
				{
					const FCheckResult FarDown = Trace(Far - FVector(0, 0, 3.f * H), Far, TRACE_World, Box);
					StairPitch = 3.f * H * FarDown.Time > Drop + 10.f ? -4000 : 0;
				}
			}
		}
	}
	const INT Diff = Pitch > StairPitch ? Pitch - StairPitch : StairPitch - Pitch;
	const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
	if (Diff == 0 || Now - StairPitchSettledTime <= 0.25f)
	{
		if (Diff <= 9 && StairPitch <= 9 && StairPitch >= -9)
			StairPitchSettledTime = Now;
		return Pitch;
	}
	const FLOAT Rate = Diff <= 999 ? FLOAT(4000 / Diff) : 4.f;
	const FLOAT Step = Rate * DeltaTime;
	const FLOAT Alpha = Step < 1.f ? Step : 1.f;
	return appFloor(FLOAT(Pitch) * (1.f - Alpha) + FLOAT(StairPitch) * Alpha + 0.5f);
	unguard;
}

void APlayerController::execFindStairRotation(FFrame& Stack, void* Result)
{
	P_GET_FLOAT(DeltaTime);
	P_FINISH;
	*static_cast<INT*>(Result) = FindStairRotation(DeltaTime);
}

/*-----------------------------------------------------------------------------
    Input and commands.
-----------------------------------------------------------------------------*/

void APlayerController::execResetKeyboard(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	UViewport* Viewport = Cast<UViewport>(Player);
	if (Viewport && Viewport->Input)
		UObject::ResetConfig(Viewport->Input->GetClass());
}

void APlayerController::execResetInput(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	UViewport* Viewport = Cast<UViewport>(Player);
	if (Viewport && Viewport->Input)
		Viewport->Input->ResetInput();
}

void APlayerController::execConsoleCommand(FFrame& Stack, void* Result)
{
	P_GET_STR(Command);
	P_GET_UBOOL_OPTX(bWriteToLog, 0);
	P_FINISH;
	// The player's command chain, else the engine's.
	FExec* Target = Player ? static_cast<FExec*>(Player) : nullptr;
	if (!Target && XLevel && XLevel->Engine)
		Target = XLevel->Engine;
	*static_cast<FString*>(Result) = appScriptConsoleCommand(Target, Stack.Node, Command, bWriteToLog);
}
