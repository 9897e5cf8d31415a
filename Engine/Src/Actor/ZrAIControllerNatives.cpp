// Controller natives that need no route search: air steering of AI
// controllers, the latent landing wait, the end of a sleep, and adding to
// and removing from the level's controller list.
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrLevel.h"
#include "ZrPerception.h"

namespace
{
// The latent actions, by the number of their poll natives.
constexpr INT LATENT_SleepAction = 384;
constexpr INT LATENT_WaitForLanding = 528;
} // namespace

void AAIController::AirSteering(FLOAT /*DeltaTime*/)
{
	guard(AAIController::AirSteering);
	APawn* P = Pawn;
	if (!P)
		return;
	if (!bAirSteering || Skill < 2.f)
	{
		P->AirSteeringVelocity = FVector(0, 0, 0);
		return;
	}
	if (P->Velocity.Z < 0.f && P->PhysicsVolume)
	{
		const APhysicsVolume* Default =
		    reinterpret_cast<const APhysicsVolume*>(P->PhysicsVolume->GetClass()->GetDefaults());
		if (Default && P->PhysicsVolume->Gravity.Z > 0.9f * Default->Gravity.Z)
			return;
	}
	P->Acceleration = -FVector(P->AirSteeringVelocity) * P->AccelRate;
	P->Acceleration.Z = 0.f;
	unguard;
}

void AController::execWaitForLanding(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	LatentFloat = 4.f;
	if (Pawn && Pawn->Physics == PHYS_Falling)
		if (FStateFrame* SF = GetStateFrame())
			SF->LatentAction = LATENT_WaitForLanding;
}

void AController::execPollWaitForLanding(FFrame& /*Stack*/, void* Result)
{
	FStateFrame* SF = GetStateFrame();
	if (!SF)
		return;
	if (Pawn && Pawn->Physics != PHYS_Falling)
	{
		SF->LatentAction = 0;
		return;
	}
	LatentFloat -= *static_cast<FLOAT*>(Result);
	if (LatentFloat < 0.f)
		appSendActorEvent(this, ENGINE_LongFall, nullptr, 0);
}

void AController::execStopWaiting(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	FStateFrame* SF = GetStateFrame();
	if (SF && SF->LatentAction == LATENT_SleepAction)
		LatentFloat = -1.f;
}

void AController::execAddController(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	if (!Level)
		return;
	// A controller already listed is unlinked first, so that the list never
	// loops through it.
	appRemoveFromControllerList(Level, this);
	NextController = Level->ControllerList;
	Level->ControllerList = this;
}

void AController::execRemoveController(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	appRemoveFromControllerList(Level, this);
}

void appRemoveFromControllerList(ALevelInfo* Info, AController* C)
{
	guard(appRemoveFromControllerList);
	if (!Info || !C)
		return;
	if (Info->ControllerList == C)
	{
		Info->ControllerList = C->NextController;
		return;
	}
	appControllerWalk(Info,
	                  [&](AController* Prev)
	                  {
		                  if (Prev->NextController != C)
			                  return 0;
		                  Prev->NextController = C->NextController;
		                  return 1;
	                  });
	unguard;
}
