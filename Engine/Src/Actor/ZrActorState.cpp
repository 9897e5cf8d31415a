// State code and latent actions of actors (stepping an actor's state code
// each tick, the sleep, animation and interpolation waits, the recovery
// from bad or runaway state code) and the script natives that spawn and
// destroy actors and set their timers.
//
// Every native here reads its parameters through the shared helpers of
// ZrScriptCore.h (P_GET_*, P_FINISH): one evaluation step per parameter
// into a local holding the parameter's default, then the end of the
// parameters.
#include "ZrNativeCatalogue.h"
#include "ZrActor.h"
#include "ZrActorEvents.h"
#include "ZrClass.h"
#include "ZrContentLists.h"
#include "ZrEngineNames.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrMesh.h"
#include "ZrRegistration.h"
#include "ZrStats.h"

namespace
{
// The LATENT_ values serve twice: SetLatentAction stores one in the state frame, and ProcessState
// uses the stored value as an index into GNatives to call the poll. GActorNatives registers the
// polls under these same constants, which keeps the stored action and the table slot in step.
enum
{
	// The state flag of states whose code also runs on simulated proxies.
	STATE_Simulated = 0x00000004,
	// The latent actions, by the fixed number of their poll natives.
	LATENT_Sleep = 384,
	// While this wait lasts, LatentFloat holds the channel number; during LATENT_Sleep the same
	// field holds the seconds left. The state frame has room for one latent action, so the two
	// uses do not meet as long as a new wait starts only after the old one has ended.
	LATENT_FinishAnim = 385,
	// 302 is the poll; the native that starts this wait has its own number, 301, in the table
	// below. This wait leaves LatentFloat alone and looks only at bInterpolating.
	LATENT_FinishInterpolation = 302,
	// Statements of state code one ProcessState call runs at most.
	STATE_CODE_STEP_LIMIT = 1000000,
	// State changes after which the state code goes on in the next tick.
	STATE_CHANGE_LIMIT = 4,
};

// The full name of the state frame's current state ("None" without).
FString StateFullName(AActor* Actor)
{
	// Called while reporting broken state code, when the frame or its state may be missing, so
	// both are tested before the name is read.
	FStateFrame* SF = Actor->GetStateFrame();
	return SF && SF->StateNode ? SF->StateNode->GetFullName() : FString(TEXT("None"));
}

// Sets the latent action of the actor's state frame (when it has one).
void SetLatentAction(AActor* Actor, INT Action)
{
	// An actor without a state frame is left unchanged, so a latent native called on it starts no
	// wait. Action 0 ends a wait; the polls pass it once their condition is met.
	if (FStateFrame* SF = Actor->GetStateFrame())
		SF->LatentAction = Action;
}
} // namespace

/*-----------------------------------------------------------------------------
    State code.
-----------------------------------------------------------------------------*/

void AActor::InitExecution()
{
	UObject::InitExecution();
}

// Runs one tick of state code in two stages: first the poll of a pending latent action, then
// statements until one of them starts a new wait, the code ends, the actor is destroyed or a limit
// is hit. A wait that its poll ends lets the code go on in this same call, without losing a tick.
void AActor::ProcessState(FLOAT DeltaSeconds)
{
	guard(AActor::ProcessState);
	FStateFrame* SF = GetStateFrame();
	// No frame or a null Code means that there is nothing to run. Code is also null after the
	// runaway check below has cleared it, so such an actor stops here until something gives it
	// code again.
	if (!SF || !SF->Code || bDeleteMe)
		return;
	// Away from the authority, only states flagged STATE_Simulated run. A frame without a state
	// counts as not simulated, and a pending latent action is not polled either, because this
	// return comes before the poll.
	if (Role != ROLE_Authority && !(SF->StateNode && (SF->StateNode->StateFlags & STATE_Simulated)))
		return;
	// Remembered before the poll and the first statement, so that a later difference in StateNode
	// shows a state change made during this call.
	UState* OldState = SF->StateNode;

	// Script can enter script again, for example when a statement ticks or signals another actor.
	// Only the entry that raises the tag from 0 to 1 measures time; if inner entries measured as
	// well, their cycles would be counted twice in GScriptCycles.
	const UBOOL bOutermost = ++GScriptEntryTag == 1;
	const DWORD EntryCycles = bOutermost ? appScriptCycles() : 0;

	// The range test keeps the value inside GNatives before it is used as an index; zero means
	// that no wait is pending.
	if (SF->LatentAction)
	{
		// A latent action that names no native (saved or damaged data)
		// ends the wait.
		if (SF->LatentAction > 0 && SF->LatentAction < EX_Max)
		{
			// The poll receives the tick length through its Result argument, which is an input
			// here: execPollSleep reads it back as a FLOAT. The copy keeps DeltaSeconds itself out
			// of the poll's reach.
			FLOAT Delta = DeltaSeconds;
			// A poll whose condition is met sets LatentAction to 0 through SetLatentAction, which
			// is what lets the loop below start. Otherwise the action stays set and the loop body
			// is not entered in this tick.
			GNatives[SF->LatentAction](this, *SF, &Delta);
		}
		else
			SF->LatentAction = 0;
	}

	// Both counts begin at zero in each call, so the limits apply per actor and tick and not over
	// the life of a state.
	INT Steps = 0;
	INT StateChanges = 0;
	// Taken once, outside the loop: alloca gives its memory back only when the function returns,
	// so a call inside the loop would use up more stack with every statement.
	BYTE* Buffer = static_cast<BYTE*>(alloca(GScriptScratchSize));
	// All four conditions are tested again after each statement, since any statement may destroy
	// the actor, stop the state, start a latent wait or run into bad code. Sleep, for example,
	// only sets LatentAction; it is this test that actually suspends the code.
	while (!bDeleteMe && SF->Code && !SF->LatentAction && !bBadStateCode)
	{
		// The one buffer is reused for all statements of the call, so it has to be prepared for
		// the statement at Code before that statement is stepped.
		ZrClearStatementBuffer(SF->Code, Buffer);
		ZrStepStatement(*SF, this, Buffer);
		// Catches state code that loops without reaching a latent native, for example a jump back
		// to a label with no Sleep in between. Without a limit such a loop would hold up the whole
		// level tick.
		if (Steps++ > STATE_CODE_STEP_LIMIT)
		{
			// The flag leads straight into the recovery branch below, in the same pass of the
			// loop.
			bBadStateCode = 1;
			// Cleared before the recovery event is sent, so the event finds the runaway code
			// already stopped and any code it sets afterwards is not wiped out here.
			SF->Code = nullptr;
			GLog->Logf(NAME_Critical,
			           TEXT("%s Infinite loop in state code - possibly because of state change to %s during execution "
			                "of subexpression"),
			           *GetFullName(), *StateFullName(this));
		}
		// The flag can come from the step limit just above or from ExecutingBadStateCode while the
		// statement ran. Testing it here covers both with a single recovery event.
		if (bBadStateCode)
		{
			// The loop is left right after the event, even if its handler has cleared
			// bBadStateCode or moved the actor to another state; new code begins with the next
			// call at the earliest.
			appSendActorEvent(this, ENGINE_RecoverFromBadStateCode, nullptr, 0);
			break;
		}
		// Only a different StateNode counts, so a jump within the current state, or a change back
		// to the same state within one statement, is not seen as a state change.
		if (SF->StateNode != OldState)
		{
			OldState = SF->StateNode;
			// States that keep sending the actor on to each other would otherwise spin until the
			// step limit. With a limit of 4, the first four changes are followed at once and the
			// fifth leaves the loop; Code stays set, so the new state goes on from there in the
			// next tick.
			if (++StateChanges > STATE_CHANGE_LIMIT)
				break;
		}
	}

	// The tag is lowered in every call that raised it, whichever way the loop ended. A path that
	// left between the two would keep the tag above zero, and later calls would no longer count as
	// outermost.
	if (--GScriptEntryTag == 0 && bOutermost)
		GScriptCycles += appScriptCyclesSince(EntryCycles);
	unguard;
}

// Reports an unknown token and marks the actor; it does not stop the code itself. When the token
// turns up in a statement run by ProcessState, the flag is seen there as soon as the statement
// returns, and the recovery event follows.
void AActor::ExecutingBadStateCode(FFrame& Stack)
{
	guard(AActor::ExecutingBadStateCode);
	// Code already points past the token that was read, so the faulty one is at index -1. A null
	// Code is logged as token 00.
	GLog->Logf(NAME_Critical, TEXT("Unknown code token %02X - attempt to recover by setting bBadStateCode for actors"),
	           INT(Stack.Code ? Stack.Code[-1] : 0));
	GLog->Logf(TEXT("Problem is in %s possibly because of state change to %s during execution of subexpression"),
	           *GetFullName(), *StateFullName(this));
	bBadStateCode = 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Animation waits: a loop's cycle under way becomes its last; the wait
    lasts while the channel plays short of its last frame.
-----------------------------------------------------------------------------*/

namespace
{
// Whether Anim (the actor whose mesh plays) must be waited for on Channel;
// stops the channel's looping first.
UBOOL NeedsAnimWait(AActor* Anim, INT Channel)
{
	// Without an actor or a mesh there is no animation to wait for. AController passes its Pawn,
	// which may be null.
	if (!Anim || !Anim->Mesh)
		return 0;
	// Looping is stopped before the questions below are asked, so they concern a channel that is
	// playing its final cycle. This makes the function more than a query: calling it changes how
	// the animation goes on, even when the answer is that no wait is needed.
	UMeshInstance* Inst = Anim->Mesh->MeshGetInstance(Anim);
	if (Inst->IsAnimLooping(Channel))
		Inst->AnimStopLooping(Channel);
	// An idle channel starts no wait, so LatentAction stays 0 and the state code carries on with
	// its next statement in the same tick.
	if (!Anim->IsAnimating(Channel))
		return 0;
	return !Anim->Mesh->MeshGetInstance(Anim)->IsAnimPastLastFrame(Channel);
}

UBOOL AnimWaitOver(AActor* Anim, INT Channel)
{
	// The actor or its mesh can go away while the wait is on, for example when a controller loses
	// its pawn. That counts as finished; any other answer would leave the state code waiting for
	// an animation that cannot end.
	if (!Anim || !Anim->Mesh)
		return 1;
	UMeshInstance* Inst = Anim->Mesh->MeshGetInstance(Anim);
	if (!Anim->IsAnimating(Channel))
		return 1;
	return Inst->IsAnimPastLastFrame(Channel) != 0;
}
} // namespace

// Expects the channel in LatentFloat, where execFinishAnim has just put it. The latent action is
// set only if there is something to wait for; otherwise FinishAnim returns like an ordinary
// native.
void AActor::StartAnimPoll()
{
	if (NeedsAnimWait(this, appTrunc(LatentFloat)))
		SetLatentAction(this, LATENT_FinishAnim);
}

// The query behind execPollFinishAnim. Unlike StartAnimPoll it changes nothing, so it can be asked
// once per tick.
UBOOL AActor::CheckAnimFinished(INT Channel)
{
	return AnimWaitOver(this, Channel);
}

// A controller waits on its pawn's animation: no pawn, or a pawn without a
// mesh, means no wait. The wait is the controller's own.
void AController::StartAnimPoll()
{
	// The mesh belongs to the pawn, while LatentFloat and the latent action belong to the
	// controller, whose own state code is the one that pauses.
	if (NeedsAnimWait(Pawn, appTrunc(LatentFloat)))
		SetLatentAction(this, LATENT_FinishAnim);
}

UBOOL AController::CheckAnimFinished(INT Channel)
{
	// Pawn is read afresh at each poll. If the controller gets another pawn during the wait, the
	// new pawn's channel decides when it ends; with no pawn it ends at the next poll.
	return AnimWaitOver(Pawn, Channel);
}

/*-----------------------------------------------------------------------------
    Latent natives and their polls.
-----------------------------------------------------------------------------*/

void AActor::execSleep(FFrame& Stack, void* /*Result*/)
{
	// The P_GET lines must stand in the order of the script function's parameters, because each
	// one evaluates the next expression in the code stream. P_FINISH then moves past the end of
	// the list, and has to run before the native does its work.
	P_GET_FLOAT(Seconds);
	P_FINISH;
	// A value that is not finite becomes 0. Left as it was, it would never pass the comparison in
	// execPollSleep and the actor would sleep for ever.
	LatentFloat = appCheckTickFloat(this, TEXT("Sleep"), Seconds, 0.f);
	// Set even for zero or negative seconds, so Sleep(0) still gives up the rest of this tick and
	// ends at the next poll.
	SetLatentAction(this, LATENT_Sleep);
}

void AActor::execFinishAnim(FFrame& Stack, void* /*Result*/)
{
	P_GET_INT(Channel);
	P_FINISH;
	// The channel has to be stored before StartAnimPoll reads it. A FLOAT holds whole numbers
	// exactly up to 16777216, so truncating it later gives the same channel back.
	LatentFloat = FLOAT(Channel);
	StartAnimPoll();
}

void AActor::execFinishInterpolation(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	// The wait begins without looking at bInterpolating. If nothing is interpolating, the first
	// poll ends it, so the call still costs the rest of the current tick.
	SetLatentAction(this, LATENT_FinishInterpolation);
}

void AActor::execPollSleep(FFrame& /*Stack*/, void* Result)
{
	// Result carries the tick length in from ProcessState; nothing is written back through it.
	const FLOAT DeltaSeconds = *static_cast<FLOAT*>(Result);
	LatentFloat -= DeltaSeconds;
	// Ends the sleep at the tick nearest to the wanted time, not at the first one past it.
	// Sleep(0.3) with ticks of 0.125 leaves 0.175 after the first poll, which is more than 0.0625,
	// and 0.05 after the second, which is less, so the code resumes after 0.25 seconds instead of
	// 0.375.
	if (DOUBLE(LatentFloat) < DOUBLE(DeltaSeconds) * 0.5)
		SetLatentAction(this, 0);
}

void AActor::execPollFinishAnim(FFrame& /*Stack*/, void* /*Result*/)
{
	// The channel travels from FinishAnim to this poll in LatentFloat, so nothing else may write
	// that field while the wait is on.
	if (CheckAnimFinished(appTrunc(LatentFloat)))
		SetLatentAction(this, 0);
}

void AActor::execPollFinishInterpolation(FFrame& /*Stack*/, void* /*Result*/)
{
	if (!bInterpolating)
		SetLatentAction(this, 0);
}

/*-----------------------------------------------------------------------------
    Spawning, destroying and timers.
-----------------------------------------------------------------------------*/

void AActor::execSpawn(FFrame& Stack, void* Result)
{
	// Parameters come off the code stream in this order: class, owner, tag, location, rotation.
	// Changing the order here would read the wrong expressions for every script that calls Spawn.
	P_GET_OBJECT(UClass, SpawnClass);
	P_GET_OBJECT(AActor, SpawnOwner);
	P_GET_NAME(SpawnTag);
	// Location and rotation are stepped by hand because their defaults are the spawning actor's
	// own values. An argument left out in script leaves the local untouched, so the new actor
	// appears where this one stands.
	FVector SpawnLocation = Location;
	Stack.Step(Stack.Object, &SpawnLocation);
	FRotator SpawnRotation = Rotation;
	Stack.Step(Stack.Object, &SpawnRotation);
	P_FINISH;

	// Started after P_FINISH, so script run to evaluate the arguments is not booked as spawning
	// time.
	const DWORD Start = appCycles();
	AActor* Spawned = nullptr;
	// Without a class or a level the result is null, which script can test for. The spawner's
	// Instigator is handed on to the new actor.
	if (SpawnClass && XLevel)
		Spawned = XLevel->SpawnActor(SpawnClass, NAME_None, SpawnLocation, SpawnRotation, nullptr, 0, 0, SpawnOwner,
		                             Instigator, 0);
	// With no tag given, the actor keeps the Tag it was spawned with. The new tag is set after
	// SpawnActor has returned, so code that runs during the spawn still sees the earlier one.
	if (Spawned && SpawnTag != NAME_None)
		Spawned->Tag = SpawnTag;
	GStats.AddDword(GEngineStats.STATS_Game_Spawning, appCyclesSince(Start));
	*static_cast<AActor**>(Result) = Spawned;
}

void AActor::execDestroy(FFrame& Stack, void* Result)
{
	// The parameters are finished first, while the actor is still alive. Script receives the
	// level's answer, or 0 for an actor that is in no level.
	P_FINISH;
	*static_cast<UBOOL*>(Result) = XLevel ? XLevel->DestroyActor(this) : 0;
}

void AActor::execSetTimer(FFrame& Stack, void* /*Result*/)
{
	P_GET_FLOAT(Rate);
	P_GET_UBOOL(bLoop);
	P_FINISH;
	// The three timer fields are replaced together, so a second SetTimer call drops the running
	// timer along with the time it had gathered.
	bTimerRepeats = bLoop ? 1 : 0;
	TimerCounter = 0.f;
	// UpdateTimers runs only for an interval above zero, so a Rate of 0 or less switches the timer
	// off, and so does one that is not finite, which becomes 0 here.
	TimerInterval = appCheckTickFloat(this, TEXT("TimerInterval"), Rate, 0.f);
}

/*-----------------------------------------------------------------------------
    Registration.
-----------------------------------------------------------------------------*/

namespace
{
// One row serves two ways of binding: by name through FindActorNative and by number through
// RegisterEngineActorNatives. A row with neither a name nor a number could not be reached.
struct FActorNative
{
	const TCHAR* Name; // null for a poll (by number only)
	INT Number;
	// FindActorNative hands out the address of this field, so the rows must stay in place for as
	// long as anyone may hold such a pointer; the table's static storage sees to that.
	Native Func;
};
// A name consists of "int", the C++ class name, "exec" and the function name. The part up to and
// including "exec" must match the prefix used by one of the lookup functions below, or the row
// cannot be found by name.
const FActorNative GActorNatives[] = {
    {TEXT("intAActorexecSleep"), 256, ZR_NATIVE(AActor, execSleep)},
    {TEXT("intAActorexecFinishAnim"), 261, ZR_NATIVE(AActor, execFinishAnim)},
    {TEXT("intAActorexecSpawn"), 278, ZR_NATIVE(AActor, execSpawn)},
    {TEXT("intAActorexecDestroy"), 279, ZR_NATIVE(AActor, execDestroy)},
    {TEXT("intAActorexecSetTimer"), 280, ZR_NATIVE(AActor, execSetTimer)},
    {TEXT("intAActorexecFinishInterpolation"), 301, ZR_NATIVE(AActor, execFinishInterpolation)},
    {nullptr, LATENT_FinishInterpolation, ZR_NATIVE(AActor, execPollFinishInterpolation)},
    {nullptr, LATENT_Sleep, ZR_NATIVE(AActor, execPollSleep)},
    {nullptr, LATENT_FinishAnim, ZR_NATIVE(AActor, execPollFinishAnim)},
    // Movement, placement, traces and iterators (ZrActorNatives.cpp,
    // ZrActorIterators.cpp); -1: bound by name only.
    {TEXT("intAActorexecMove"), 266, ZR_NATIVE(AActor, execMove)},
    {TEXT("intAActorexecSetLocation"), 267, ZR_NATIVE(AActor, execSetLocation)},
    {TEXT("intAActorexecSetOwner"), 272, ZR_NATIVE(AActor, execSetOwner)},
    {TEXT("intAActorexecTrace"), 277, ZR_NATIVE(AActor, execTrace)},
    {TEXT("intAActorexecSetBase"), 298, ZR_NATIVE(AActor, execSetBase)},
    {TEXT("intAActorexecSetRotation"), 299, ZR_NATIVE(AActor, execSetRotation)},
    {TEXT("intAActorexecAllActors"), 304, ZR_NATIVE(AActor, execAllActors)},
    {TEXT("intAActorexecChildActors"), 305, ZR_NATIVE(AActor, execChildActors)},
    {TEXT("intAActorexecBasedActors"), 306, ZR_NATIVE(AActor, execBasedActors)},
    {TEXT("intAActorexecTouchingActors"), 307, ZR_NATIVE(AActor, execTouchingActors)},
    {TEXT("intAActorexecTraceActors"), 309, ZR_NATIVE(AActor, execTraceActors)},
    {TEXT("intAActorexecRadiusActors"), 310, ZR_NATIVE(AActor, execRadiusActors)},
    {TEXT("intAActorexecVisibleActors"), 311, ZR_NATIVE(AActor, execVisibleActors)},
    {TEXT("intAActorexecVisibleCollidingActors"), 312, ZR_NATIVE(AActor, execVisibleCollidingActors)},
    {TEXT("intAActorexecDynamicActors"), 313, ZR_NATIVE(AActor, execDynamicActors)},
    {TEXT("intAActorexecCollidingActors"), 321, ZR_NATIVE(AActor, execCollidingActors)},
    {TEXT("intAActorexecFastTrace"), 548, ZR_NATIVE(AActor, execFastTrace)},
    // Sound, music and streams (ZrSoundNatives.cpp).
    {TEXT("intAActorexecPlaySound"), 264, ZR_NATIVE(AActor, execPlaySound)},
    {TEXT("intAActorexecPlayOwnedSound"), -1, ZR_NATIVE(AActor, execPlayOwnedSound)},
    {TEXT("intAActorexecDemoPlaySound"), -1, ZR_NATIVE(AActor, execDemoPlaySound)},
    {TEXT("intAActorexecGetSoundDuration"), -1, ZR_NATIVE(AActor, execGetSoundDuration)},
    {TEXT("intAActorexecPlayMusic"), -1, ZR_NATIVE(AActor, execPlayMusic)},
    {TEXT("intAActorexecStopMusic"), -1, ZR_NATIVE(AActor, execStopMusic)},
    {TEXT("intAActorexecStopAllMusic"), -1, ZR_NATIVE(AActor, execStopAllMusic)},
    {TEXT("intAActorexecAllowMusicPlayback"), -1, ZR_NATIVE(AActor, execAllowMusicPlayback)},
    {TEXT("intAActorexecPlayStream"), -1, ZR_NATIVE(AActor, execPlayStream)},
    {TEXT("intAActorexecSeekStream"), -1, ZR_NATIVE(AActor, execSeekStream)},
    {TEXT("intAActorexecStopStream"), -1, ZR_NATIVE(AActor, execStopStream)},
    {TEXT("intAActorexecPauseStream"), -1, ZR_NATIVE(AActor, execPauseStream)},
    {TEXT("intAActorexecAdjustVolume"), -1, ZR_NATIVE(AActor, execAdjustVolume)},
    {TEXT("intAPlayerControllerexecClientHearSound"), -1, ZR_NATIVE(APlayerController, execClientHearSound)},
    {TEXT("intAActorexecSetRelativeLocation"), -1, ZR_NATIVE(AActor, execSetRelativeLocation)},
    {TEXT("intAActorexecSetRelativeRotation"), -1, ZR_NATIVE(AActor, execSetRelativeRotation)},
    {TEXT("intAActorexecAttachToBone"), -1, ZR_NATIVE(AActor, execAttachToBone)},
    {TEXT("intAActorexecDetachFromBone"), -1, ZR_NATIVE(AActor, execDetachFromBone)},
    {TEXT("intAActorexecIsJoinedTo"), -1, ZR_NATIVE(AActor, execIsJoinedTo)},
    {TEXT("intAActorexecTraceThisActor"), -1, ZR_NATIVE(AActor, execTraceThisActor)},
    // The rigid-body natives (RigidBody/ZrKarmaNatives.cpp).
    {TEXT("intAActorexecKGetRigidBodyState"), -1, ZR_NATIVE(AActor, execKGetRigidBodyState)},
    {TEXT("intAActorexecKIsAwake"), -1, ZR_NATIVE(AActor, execKIsAwake)},
    {TEXT("intAActorexecKWake"), -1, ZR_NATIVE(AActor, execKWake)},
    {TEXT("intAActorexecKAddImpulse"), -1, ZR_NATIVE(AActor, execKAddImpulse)},
    {TEXT("intAActorexecKAddAngularImpulse"), -1, ZR_NATIVE(AActor, execKAddAngularImpulse)},
    {TEXT("intAActorexecKIsRagdollAvailable"), -1, ZR_NATIVE(AActor, execKIsRagdollAvailable)},
    {TEXT("intAActorexecKMakeRagdollAvailable"), -1, ZR_NATIVE(AActor, execKMakeRagdollAvailable)},
    {TEXT("intAActorexecKFreezeRagdoll"), -1, ZR_NATIVE(AActor, execKFreezeRagdoll)},
    {TEXT("intAActorexecKSetSkelVel"), -1, ZR_NATIVE(AActor, execKSetSkelVel)},
    {TEXT("intAActorexecKGetSkelMass"), -1, ZR_NATIVE(AActor, execKGetSkelMass)},
    {TEXT("intAActorexecKAddBoneLifter"), -1, ZR_NATIVE(AActor, execKAddBoneLifter)},
    {TEXT("intAActorexecKRemoveLifterFromBone"), -1, ZR_NATIVE(AActor, execKRemoveLifterFromBone)},
    {TEXT("intAActorexecKRemoveAllBoneLifters"), -1, ZR_NATIVE(AActor, execKRemoveAllBoneLifters)},
    // Collision and drawing setters, volumes, warp zones
    // (ZrActorNativesCollision.cpp).
    {TEXT("intAActorexecSetCollision"), 262, ZR_NATIVE(AActor, execSetCollision)},
    {TEXT("intAActorexecSetCollisionSize"), 283, ZR_NATIVE(AActor, execSetCollisionSize)},
    {TEXT("intAActorexecOnlyAffectPawns"), -1, ZR_NATIVE(AActor, execOnlyAffectPawns)},
    {TEXT("intAActorexecSetDrawScale"), -1, ZR_NATIVE(AActor, execSetDrawScale)},
    {TEXT("intAActorexecSetStaticMesh"), -1, ZR_NATIVE(AActor, execSetStaticMesh)},
    {TEXT("intAActorexecSetDrawType"), -1, ZR_NATIVE(AActor, execSetDrawType)},
    {TEXT("intAActorexecSetDrawScale3D"), -1, ZR_NATIVE(AActor, execSetDrawScale3D)},
    {TEXT("intAActorexecGetRenderBoundingSphere"), -1, ZR_NATIVE(AActor, execGetRenderBoundingSphere)},
    {TEXT("intAVolumeexecEncompasses"), -1, ZR_NATIVE(AVolume, execEncompasses)},
    {TEXT("intAWarpZoneInfoexecWarp"), 314, ZR_NATIVE(AWarpZoneInfo, execWarp)},
    {TEXT("intAWarpZoneInfoexecUnWarp"), 315, ZR_NATIVE(AWarpZoneInfo, execUnWarp)},
    // Class, download-cache, map and skin lists (ZrActorNativesLists.cpp).
    {TEXT("intAActorexecGetNextInt"), -1, &appNativeGetNextInt},
    {TEXT("intAActorexecGetAllInt"), -1, &appNativeGetAllInt},
    {TEXT("intAActorexecGetNextIntDesc"), -1, &appNativeGetNextIntDesc},
    {TEXT("intAActorexecGetAllIntDesc"), -1, &appNativeGetAllIntDesc},
    {TEXT("intAActorexecGetCacheEntry"), -1, &appNativeGetCacheEntry},
    {TEXT("intAActorexecMoveCacheEntry"), -1, &appNativeMoveCacheEntry},
    {TEXT("intAActorexecGetURLMap"), 547, &appNativeGetURLMap},
    {TEXT("intAActorexecGetNextSkin"), 545, &appNativeGetNextSkin},
    {TEXT("intAActorexecGetMapName"), 539, &appNativeGetMapName},
    {TEXT("intAGameInfoexecLoadMapList"), -1, &appNativeLoadMapList},
    // Console, clipboard, speech, errors, timing (ZrActorNativesConsole.cpp).
    {TEXT("intAActorexecError"), 233, ZR_NATIVE(AActor, execError)},
    {TEXT("intAActorexecConsoleCommand"), -1, ZR_NATIVE(AActor, execConsoleCommand)},
    {TEXT("intAActorexecCopyObjectToClipboard"), -1, ZR_NATIVE(AActor, execCopyObjectToClipboard)},
    {TEXT("intAActorexecTextToSpeech"), -1, ZR_NATIVE(AActor, execTextToSpeech)},
    {TEXT("intAActorexecDebugClock"), -1, ZR_NATIVE(AActor, execDebugClock)},
    {TEXT("intAActorexecDebugUnclock"), -1, ZR_NATIVE(AActor, execDebugUnclock)},
    {TEXT("intAActorexecClock"), -1, ZR_NATIVE(AActor, execClock)},
    {TEXT("intAActorexecUnClock"), -1, ZR_NATIVE(AActor, execUnClock)},
    {TEXT("intAActorexecResetStaticFilterState"), -1, ZR_NATIVE(AActor, execResetStaticFilterState)},
    {TEXT("intAActorexecShouldBeHidden"), -1, ZR_NATIVE(AActor, execShouldBeHidden)},
    {TEXT("intAWeaponexecInitWeaponFires"), -1, ZR_NATIVE(AWeapon, execInitWeaponFires)},
    // Colour operators and debug drawing (ZrActorNativesDebugDraw.cpp).
    {TEXT("intAActorexecMultiply_ColorFloat"), 552, ZR_NATIVE(AActor, execMultiply_ColorFloat)},
    {TEXT("intAActorexecMultiply_FloatColor"), 550, ZR_NATIVE(AActor, execMultiply_FloatColor)},
    {TEXT("intAActorexecAdd_ColorColor"), 551, ZR_NATIVE(AActor, execAdd_ColorColor)},
    {TEXT("intAActorexecSubtract_ColorColor"), 549, ZR_NATIVE(AActor, execSubtract_ColorColor)},
    {TEXT("intAActorexecDrawDebugLine"), -1, ZR_NATIVE(AActor, execDrawDebugLine)},
    {TEXT("intAActorexecDrawStayingDebugLine"), -1, ZR_NATIVE(AActor, execDrawStayingDebugLine)},
    {TEXT("intAActorexecClearStayingDebugLines"), -1, ZR_NATIVE(AActor, execClearStayingDebugLines)},
    {TEXT("intAActorexecDrawDebugCircle"), -1, ZR_NATIVE(AActor, execDrawDebugCircle)},
    {TEXT("intAActorexecDrawDebugSphere"), -1, ZR_NATIVE(AActor, execDrawDebugSphere)},
    // The HUD's lines (ZrHUDNatives.cpp).
    {TEXT("intAHUDexecDraw3DLine"), -1, ZR_NATIVE(AHUD, execDraw3DLine)},
    {TEXT("intAHUDexecDrawCanvasLine"), -1, ZR_NATIVE(AHUD, execDrawCanvasLine)},
    {TEXT("intAHUDexecStaticDrawCanvasLine"), -1, ZR_NATIVE(AHUD, execStaticDrawCanvasLine)},
    // Game info and force feedback (ZrActorNativesGame.cpp).
    {TEXT("intAGameInfoexecGetNetworkNumber"), -1, ZR_NATIVE(AGameInfo, execGetNetworkNumber)},
    {TEXT("intAGameInfoexecParseKillMessage"), -1, ZR_NATIVE(AGameInfo, execParseKillMessage)},
    {TEXT("intAGameInfoexecLoadSRGrammar"), -1, ZR_NATIVE(AGameInfo, execLoadSRGrammar)},
    // Saved data objects (ZrDataObjectNatives.cpp).
    {TEXT("intAGameInfoexecGetSavedGames"), -1, ZR_NATIVE(AGameInfo, execGetSavedGames)},
    {TEXT("intAGameInfoexecCreateDataObject"), -1, ZR_NATIVE(AGameInfo, execCreateDataObject)},
    {TEXT("intAGameInfoexecLoadDataObject"), -1, ZR_NATIVE(AGameInfo, execLoadDataObject)},
    {TEXT("intAGameInfoexecDeleteDataObject"), -1, ZR_NATIVE(AGameInfo, execDeleteDataObject)},
    {TEXT("intAGameInfoexecAllDataObjects"), -1, ZR_NATIVE(AGameInfo, execAllDataObjects)},
    {TEXT("intAGameInfoexecSavePackage"), -1, ZR_NATIVE(AGameInfo, execSavePackage)},
    {TEXT("intAGameInfoexecDeletePackage"), -1, ZR_NATIVE(AGameInfo, execDeletePackage)},
    // Travel, addresses and URLs (ZrActorNativesTravel.cpp).
    {TEXT("intAActorexecUpdateURL"), -1, ZR_NATIVE(AActor, execUpdateURL)},
    {TEXT("intAActorexecGetUrlOption"), -1, ZR_NATIVE(AActor, execGetUrlOption)},
    {TEXT("intAPlayerControllerexecClientTravel"), -1, ZR_NATIVE(APlayerController, execClientTravel)},
    {TEXT("intAPlayerControllerexecGetPlayerNetworkAddress"), -1,
     ZR_NATIVE(APlayerController, execGetPlayerNetworkAddress)},
    {TEXT("intAPlayerControllerexecGetServerNetworkAddress"), -1,
     ZR_NATIVE(APlayerController, execGetServerNetworkAddress)},
    {TEXT("intAPlayerControllerexecCopyToClipboard"), -1, ZR_NATIVE(APlayerController, execCopyToClipboard)},
    {TEXT("intAPlayerControllerexecPasteFromClipboard"), -1, ZR_NATIVE(APlayerController, execPasteFromClipboard)},
    {TEXT("intAPlayerControllerexecGetURLProtocol"), -1, ZR_NATIVE(APlayerController, execGetURLProtocol)},
    {TEXT("intALevelInfoexecDetailChange"), -1, ZR_NATIVE(ALevelInfo, execDetailChange)},
    {TEXT("intALevelInfoexecUpdateDistanceFogLOD"), -1, ZR_NATIVE(ALevelInfo, execUpdateDistanceFogLOD)},
    {TEXT("intALevelInfoexecForceLoadTexture"), -1, ZR_NATIVE(ALevelInfo, execForceLoadTexture)},
    {TEXT("intALevelInfoexecGetLocalURL"), -1, ZR_NATIVE(ALevelInfo, execGetLocalURL)},
    {TEXT("intALevelInfoexecIsDemoBuild"), -1, ZR_NATIVE(ALevelInfo, execIsDemoBuild)},
    {TEXT("intALevelInfoexecIsSoftwareRendering"), -1, ZR_NATIVE(ALevelInfo, execIsSoftwareRendering)},
    {TEXT("intALevelInfoexecGetAddressURL"), -1, ZR_NATIVE(ALevelInfo, execGetAddressURL)},
    {TEXT("intALevelInfoexecIsEntry"), -1, ZR_NATIVE(ALevelInfo, execIsEntry)},
    {TEXT("intALevelInfoexecIsPendingConnection"), -1, ZR_NATIVE(ALevelInfo, execIsPendingConnection)},
    {TEXT("intAActorexecPlayFeedbackEffect"), 566, ZR_NATIVE(AActor, execPlayFeedbackEffect)},
    {TEXT("intAActorexecStopFeedbackEffect"), 567, ZR_NATIVE(AActor, execStopFeedbackEffect)},
    {TEXT("intAActorexecChangeSpringFeedbackEffect"), 568, ZR_NATIVE(AActor, execChangeSpringFeedbackEffect)},
    {TEXT("intAActorexecChangeBaseParamsFeedbackEffect"), 569,
     ZR_NATIVE(AActor, execChangeBaseParamsFeedbackEffect)},
    {TEXT("intAActorexecForceFeedbackSupported"), -1, ZR_NATIVE(AActor, execForceFeedbackSupported)},
    // Animation and bones (ZrAnimNatives.cpp).
    {TEXT("intAActorexecPlayAnim"), 259, ZR_NATIVE(AActor, execPlayAnim)},
    {TEXT("intAActorexecLoopAnim"), 260, ZR_NATIVE(AActor, execLoopAnim)},
    {TEXT("intAActorexecHasAnim"), 263, ZR_NATIVE(AActor, execHasAnim)},
    {TEXT("intAActorexecIsAnimating"), 282, ZR_NATIVE(AActor, execIsAnimating)},
    {TEXT("intAActorexecTweenAnim"), 294, ZR_NATIVE(AActor, execTweenAnim)},
    {TEXT("intAActorexecStopAnimating"), -1, ZR_NATIVE(AActor, execStopAnimating)},
    {TEXT("intAActorexecAnimStopLooping"), -1, ZR_NATIVE(AActor, execAnimStopLooping)},
    {TEXT("intAActorexecFreezeAnimAt"), -1, ZR_NATIVE(AActor, execFreezeAnimAt)},
    {TEXT("intAActorexecSetAnimFrame"), -1, ZR_NATIVE(AActor, execSetAnimFrame)},
    {TEXT("intAActorexecIsTweening"), -1, ZR_NATIVE(AActor, execIsTweening)},
    {TEXT("intAActorexecGetMeshName"), -1, ZR_NATIVE(AActor, execGetMeshName)},
    {TEXT("intAActorexecGetAnimParams"), -1, ZR_NATIVE(AActor, execGetAnimParams)},
    {TEXT("intAActorexecAnimIsInGroup"), -1, ZR_NATIVE(AActor, execAnimIsInGroup)},
    {TEXT("intAActorexecLinkSkelAnim"), -1, ZR_NATIVE(AActor, execLinkSkelAnim)},
    {TEXT("intAActorexecLinkMesh"), -1, ZR_NATIVE(AActor, execLinkMesh)},
    {TEXT("intAActorexecBoneRefresh"), -1, ZR_NATIVE(AActor, execBoneRefresh)},
    {TEXT("intAActorexecGetBoneCoords"), -1, ZR_NATIVE(AActor, execGetBoneCoords)},
    {TEXT("intAActorexecGetBoneRotation"), -1, ZR_NATIVE(AActor, execGetBoneRotation)},
    {TEXT("intAActorexecGetClosestBone"), -1, ZR_NATIVE(AActor, execGetClosestBone)},
    {TEXT("intAActorexecGetRootLocation"), -1, ZR_NATIVE(AActor, execGetRootLocation)},
    {TEXT("intAActorexecGetRootRotation"), -1, ZR_NATIVE(AActor, execGetRootRotation)},
    {TEXT("intAActorexecGetRootLocationDelta"), -1, ZR_NATIVE(AActor, execGetRootLocationDelta)},
    {TEXT("intAActorexecGetRootRotationDelta"), -1, ZR_NATIVE(AActor, execGetRootRotationDelta)},
    {TEXT("intAActorexecLockRootMotion"), -1, ZR_NATIVE(AActor, execLockRootMotion)},
    {TEXT("intAActorexecAnimBlendParams"), -1, ZR_NATIVE(AActor, execAnimBlendParams)},
    {TEXT("intAActorexecAnimBlendToAlpha"), -1, ZR_NATIVE(AActor, execAnimBlendToAlpha)},
    {TEXT("intAActorexecGetNotifyChannel"), -1, ZR_NATIVE(AActor, execGetNotifyChannel)},
    {TEXT("intAActorexecEnableChannelNotify"), -1, ZR_NATIVE(AActor, execEnableChannelNotify)},
    {TEXT("intAActorexecSetBoneScale"), -1, ZR_NATIVE(AActor, execSetBoneScale)},
    {TEXT("intAActorexecSetBoneLocation"), -1, ZR_NATIVE(AActor, execSetBoneLocation)},
    {TEXT("intAActorexecSetBoneRotation"), -1, ZR_NATIVE(AActor, execSetBoneRotation)},
    {TEXT("intAActorexecSetBoneDirection"), -1, ZR_NATIVE(AActor, execSetBoneDirection)},
    // The player controller's natives (AI/ZrPlayerControllerNatives.cpp).
    {TEXT("intAPlayerControllerexecFindStairRotation"), 524, ZR_NATIVE(APlayerController, execFindStairRotation)},
    {TEXT("intAPlayerControllerexecResetKeyboard"), 544, ZR_NATIVE(APlayerController, execResetKeyboard)},
    {TEXT("intAPlayerControllerexecCheckSpeedHack"), -1, ZR_NATIVE(APlayerController, execCheckSpeedHack)},
    {TEXT("intAPlayerControllerexecSetNetSpeed"), -1, ZR_NATIVE(APlayerController, execSetNetSpeed)},
    {TEXT("intAPlayerControllerexecGetDefaultURL"), -1, ZR_NATIVE(APlayerController, execGetDefaultURL)},
    {TEXT("intAPlayerControllerexecGetEntryLevel"), -1, ZR_NATIVE(APlayerController, execGetEntryLevel)},
    {TEXT("intAPlayerControllerexecSetViewTarget"), -1, ZR_NATIVE(APlayerController, execSetViewTarget)},
    {TEXT("intAPlayerControllerexecResetInput"), -1, ZR_NATIVE(APlayerController, execResetInput)},
    {TEXT("intAPlayerControllerexecConsoleCommand"), -1, ZR_NATIVE(APlayerController, execConsoleCommand)},
    {TEXT("intAZoneInfoexecZoneActors"), 308, ZR_NATIVE(AZoneInfo, execZoneActors)},
    {TEXT("intANavigationPointexecSetBaseDistance"), -1, ZR_NATIVE(ANavigationPoint, execSetBaseDistance)},
};
} // namespace

// The native of the table named Name, when Name is one of Prefix's class.
static void* FindActorNative(const TCHAR* Name, const TCHAR* Prefix)
{
	// The prefix limits each lookup to its own class: "intAHUDexecDraw3DLine" asked for under
	// "intAActorexec" gives null, although the table holds it. The fallbacks further down are
	// reached only by names that pass this test.
	if (!Name || appStrncmp(Name, Prefix, appStrlen(Prefix)) != 0)
		return nullptr;
	// The result points to the table's function pointer and is not the function's own address, so
	// a caller has to read through it once. The constness is cast away only to fit void*; the
	// table must not be written through it. Rows without a name are skipped before the comparison.
	for (const FActorNative& N : GActorNatives)
		if (N.Name && appStrcmp(N.Name, Name) == 0)
			return const_cast<Native*>(&N.Func);
	// This table is asked first, so a row here wins over a perception or physics native of the
	// same name.
	if (void* Found = appFindEnginePerceptionNative(Name))
		return Found;
	return appFindEnginePhysicsNative(Name);
}

void* appFindEngineActorNative(const TCHAR* Name)
{
	return FindActorNative(Name, TEXT("intAActorexec"));
}

void* appFindEnginePlayerControllerNative(const TCHAR* Name)
{
	// The local table goes first, so a native listed in it takes precedence over the catalogue's
	// entry.
	if (void* Found = FindActorNative(Name, TEXT("intAPlayerControllerexec")))
		return Found;
	// The catalogue's table answers for the natives not built here.
	return FindEngineAPlayerControllerNative(Name);
}

void* appFindEngineZoneInfoNative(const TCHAR* Name)
{
	return FindActorNative(Name, TEXT("intAZoneInfoexec"));
}

void* appFindEngineNavigationPointNative(const TCHAR* Name)
{
	return FindActorNative(Name, TEXT("intANavigationPointexec"));
}

void* appFindEngineVolumeNative(const TCHAR* Name)
{
	return FindActorNative(Name, TEXT("intAVolumeexec"));
}

void* appFindEngineWarpZoneInfoNative(const TCHAR* Name)
{
	return FindActorNative(Name, TEXT("intAWarpZoneInfoexec"));
}

void* appFindEngineGameInfoNative(const TCHAR* Name)
{
	if (void* Found = FindActorNative(Name, TEXT("intAGameInfoexec")))
		return Found;
	// The catalogue's table answers for the natives not built here.
	return FindEngineAGameInfoNative(Name);
}

void* appFindEngineLevelInfoNative(const TCHAR* Name)
{
	if (void* Found = FindActorNative(Name, TEXT("intALevelInfoexec")))
		return Found;
	// The catalogue's table answers for the natives not built here.
	return FindEngineALevelInfoNative(Name);
}

void* appFindEngineWeaponNative(const TCHAR* Name)
{
	return FindActorNative(Name, TEXT("intAWeaponexec"));
}

void* appFindEngineHUDNative(const TCHAR* Name)
{
	return FindActorNative(Name, TEXT("intAHUDexec"));
}

// Fills the numbered slots of GNatives; rows numbered -1 are left to the lookup by name. This has
// to happen before actors with a pending latent action are ticked, because ProcessState calls the
// polls straight from slots 302, 384 and 385.
void RegisterEngineActorNatives()
{
	guard(RegisterEngineActorNatives);
	// Each slot once: registering again (a second start-up in a test
	// process) leaves the table as it is.
	for (const FActorNative& N : GActorNatives)
		if (N.Number >= 0 && GNatives[N.Number] != N.Func)
			GRegisterNative(N.Number, N.Func);
	RegisterEnginePhysicsNatives();
	RegisterEnginePerceptionNatives();
	unguard;
}
