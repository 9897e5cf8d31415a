// Cinematics: the scene manager, its actions and sub-actions, the viewer
// orientation record, the curve evaluator of camera paths, the look-at
// marker, the subtitles actor and the spline object.
//
// A scene manager placed in a map moves a viewer (as a rule the player's
// view) along the interpolation points of its actions, one action after
// the other, turns it by its orientation and runs the actions' timed
// sub-actions on the way. Every scene fraction ("Pct") is a fraction of the
// whole scene: elapsed scene seconds over the scene's total seconds.
//
// Every class here is a script class of the package Engine whose layout is
// its member table; values that only script uses are reserved at their
// width (the ScriptData rows).
#pragma once

#include "ZrActor.h"

class ASceneManager;
class UMatAction;
class UMatSubAction;

// Sub-action states.
enum ESubActionStatus
{
	SASTATUS_Waiting = 0,
	SASTATUS_Running = 1,
	SASTATUS_Ending = 2,
	SASTATUS_Expired = 3,
};

// Viewer orientation modes.
enum EOrientationMode
{
	CAMORIENT_None = 0,
	CAMORIENT_LookAtActor = 1,
	CAMORIENT_FacePath = 2,
	CAMORIENT_Interpolate = 3,
	CAMORIENT_Dolly = 4,
};

// Subtitle commands.
enum ESST_Mode : BYTE
{
	ESST_AdvanceLine = 0,
};

// Points sampled per camera move.
enum
{
	MATINEE_PATH_SAMPLES = 100
};

/*-----------------------------------------------------------------------------
    FOrientation: how the viewer is turned.
-----------------------------------------------------------------------------*/

// Mode, the actors looked at and followed, the ease-in time, the turn-the-
// other-way flags (32-bit booleans), the orientation sub-action that holds
// the record, the ease's window as scene fractions and the rotation the
// ease starts from.
#define ZR_FORIENTATION_MEMBERS(M)                                                                                     \
	M(BYTE, BYTE, Mode, 1, CPF_Edit, "")                                                                               \
	M(OBJECT, AActor*, LookAtActor, 1, CPF_Edit, "Actor")                                                              \
	M(OBJECT, AActor*, DollyActor, 1, CPF_Edit, "Actor")                                                               \
	M(FLOAT, FLOAT, EaseInTime, 1, CPF_Edit, "")                                                                       \
	M(INT, INT, bOtherWayPitch, 1, CPF_Edit, "")                                                                       \
	M(INT, INT, bOtherWayYaw, 1, CPF_Edit, "")                                                                         \
	M(INT, INT, bOtherWayRoll, 1, CPF_Edit, "")                                                                        \
	M(OBJECT, UMatSubAction*, SourceSubAction, 1, 0, "MatSubAction")                                                   \
	M(FLOAT, FLOAT, EaseStartPct, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, EaseEndPct, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, EaseSpanPct, 1, 0, "")                                                                             \
	M(STRUCT, FRotatorNoInit, EaseFromRotation, 1, 0, "Rotator")

struct FOrientation
{
	ZR_DECLARE_MEMBERS(ZR_FORIENTATION_MEMBERS)

	// A default-made record: face the path, no actors, no ease, no turn
	// flags, no source sub-action (the ease window and start rotation
	// zero).
	FOrientation()
	    : Mode(CAMORIENT_FacePath), LookAtActor(nullptr), DollyActor(nullptr), EaseInTime(0.f), bOtherWayPitch(0),
	      bOtherWayYaw(0), bOtherWayRoll(0), SourceSubAction(nullptr), EaseStartPct(0.f), EaseEndPct(0.f),
	      EaseSpanPct(0.f), EaseFromRotation(FRotator(0, 0, 0))
	{
	}
	// Leaves memory as it is (a member of an object filled with defaults).
	explicit FOrientation(ENoInit) {}
};
typedef TNoInit<FOrientation> FOrientationNoInit;

/*-----------------------------------------------------------------------------
    FBezier: the curve evaluator of camera moves.
-----------------------------------------------------------------------------*/

class FBezier
{
public:
	virtual ~FBezier() {}
	// Appends NumPoints points of the cubic Bezier curve of the four
	// control points (P0, P1, P2, P3) at equal steps of the parameter,
	// evaluated by forward differences, and returns the length of the
	// polyline through them. One point or fewer: P0 alone, length 0.
	FLOAT Evaluate(FVector* ControlPoints, INT NumPoints, TArray<FVector>* Out);
};

/*-----------------------------------------------------------------------------
    Actions.
-----------------------------------------------------------------------------*/

class UMatObject : public UObject
{
	DECLARE_CLASS(UMatObject, UObject, 0, Engine)
public:
	UMatObject() {}
};

class UMeshObject : public UObject
{
	DECLARE_CLASS(UMeshObject, UObject, 0, Engine)
public:
	UMeshObject() {}
};

// The point the action moves to, its duration, its sub-actions, the Bezier
// handles leaving and arriving at its point, the speed that may set its
// duration, its move's length and points, and its window of the scene.
// MatActionTail keeps the end on 8 bytes (the kinds add members).
#define ZR_UMATACTION_MEMBERS(M)                                                                                       \
	M(OBJECT, AInterpolationPoint*, InterpolationPoint, 1, CPF_Edit, "InterpolationPoint")                             \
	M(STR, FStringNoInit, ScriptNote, 1, CPF_Edit, "")                                                                 \
	M(FLOAT, FLOAT, Duration, 1, CPF_Edit, "")                                                                         \
	M(ARRAY, TArrayNoInit<UMatSubAction*>, SubActionList, 1, CPF_Edit, "object:MatSubAction")                          \
	M(INT, INT, ScriptData, 1, CPF_Edit, "")                                                                           \
	M(STRUCT, FVectorNoInit, OutHandle, 1, CPF_Edit, "Vector")                                                         \
	M(STRUCT, FVectorNoInit, InHandle, 1, CPF_Edit, "Vector")                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDurationFromSpeed, 1, CPF_Edit, "")                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, MoveSpeed, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, PathDistance, 1, CPF_Transient, "")                                                                \
	M(ARRAY, TArrayNoInit<FVector>, PathSamples, 1, CPF_Transient, "struct:Vector")                                    \
	M(FLOAT, FLOAT, StartPct, 1, CPF_Transient, "")                                                                    \
	M(FLOAT, FLOAT, EndPct, 1, CPF_Transient, "")                                                                      \
	M(FLOAT, FLOAT, SpanPct, 1, CPF_Transient, "")                                                                     \
	M(INT, INT, MatActionTail, 1, CPF_Native | CPF_Transient, "")

class UMatAction : public UMatObject
{
	DECLARE_CLASS(UMatAction, UMatObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UMATACTION_MEMBERS)
	UMatAction() {}

	// A point being destroyed is let go.
	void PostLoad() override;
	// Prepares the selected scene's path again.
	void PostEditChange() override;

	// Sets this action's arriving handle and the previous action's leaving
	// handle so that this action's move is the straight segment.
	void StraightenBezierHandles(ASceneManager* Scene);
};

// PathStyle: 0 a straight move, anything else a Bezier move. The tail
// keeps the class's end on 8 bytes, where C++ ends it.
#define ZR_UACTIONMOVECAMERA_MEMBERS(M)                                                                                \
	M(BYTE, BYTE, PathStyle, 1, CPF_Edit, "")                                                                          \
	M(BYTE, BYTE, MoveCameraTail, 7, CPF_Native | CPF_Transient, "")

class UActionMoveCamera : public UMatAction
{
	DECLARE_CLASS(UActionMoveCamera, UMatAction, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UACTIONMOVECAMERA_MEMBERS)
	UActionMoveCamera() {}
};

class UActionPause : public UMatAction
{
	DECLARE_CLASS(UActionPause, UMatAction, 0, Engine)
public:
	UActionPause() {}
};

class AMatDemoActor : public AActor
{
	DECLARE_CLASS(AMatDemoActor, AActor, 0, Engine)
public:
	AMatDemoActor() {}
};

class ALookTarget : public AKeypoint
{
	DECLARE_CLASS(ALookTarget, AKeypoint, 0, Engine)
public:
	ALookTarget() {}
};

/*-----------------------------------------------------------------------------
    Sub-actions.
-----------------------------------------------------------------------------*/

// The window in seconds after the action's start, the status, the label of
// the statistics line and the window as scene fractions. MatSubActionTail
// keeps the end on 8 bytes (the kinds add members).
#define ZR_UMATSUBACTION_MEMBERS(M)                                                                                    \
	M(FLOAT, FLOAT, Delay, 1, CPF_Edit, "")                                                                            \
	M(FLOAT, FLOAT, Duration, 1, CPF_Edit, "")                                                                         \
	M(INT, INT, ScriptData, 1, CPF_Edit, "")                                                                           \
	M(BYTE, BYTE, Status, 1, CPF_Transient, "")                                                                        \
	M(STR, FStringNoInit, TypeLabel, 1, CPF_Edit, "")                                                                  \
	M(FLOAT, FLOAT, StartPct, 1, CPF_Transient, "")                                                                    \
	M(FLOAT, FLOAT, EndPct, 1, CPF_Transient, "")                                                                      \
	M(FLOAT, FLOAT, SpanPct, 1, CPF_Transient, "")                                                                     \
	M(INT, INT, MatSubActionTail, 1, CPF_Native | CPF_Transient, "")

class UMatSubAction : public UMatObject
{
	DECLARE_CLASS(UMatSubAction, UMatObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UMATSUBACTION_MEMBERS)
	UMatSubAction() {}

	// Prepares the selected scene's path again.
	void PostEditChange() override;

	// Advances the status for a scene fraction; false only from the call
	// that moves an ending sub-action to expired. The kinds apply their
	// effect after this step while they run.
	virtual UBOOL Update(FLOAT ScenePct, ASceneManager* Scene);
	// The line of the matinee statistics.
	virtual FString GetStatString();
	// Running or ending.
	virtual UBOOL IsRunning();

	// The name of the status ("SASTATUS_Running"; "Unknown" for others).
	FString GetStatusDesc();
};

// Fade to (bToColor) or from the colour.
#define ZR_USUBACTIONFADE_MEMBERS(M)                                                                                   \
	M(STRUCT, FColor, Color, 1, CPF_Edit, "Color")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bToColor, 1, CPF_Edit, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")

class USubActionFade : public UMatSubAction
{
	DECLARE_CLASS(USubActionFade, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONFADE_MEMBERS)
	USubActionFade() {}

	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override;
};

// The event handed to the scene's TriggerEvent (and a tail to 8 bytes).
#define ZR_USUBACTIONTRIGGER_MEMBERS(M)                                                                                \
	M(NAME, FNameNoInit, Event, 1, CPF_Edit, "")                                                                       \
	M(INT, INT, TriggerTail, 1, CPF_Native | CPF_Transient, "")

class USubActionTrigger : public UMatSubAction
{
	DECLARE_CLASS(USubActionTrigger, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONTRIGGER_MEMBERS)
	USubActionTrigger() {}

	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override;
};

// Start and end values of the interpolating kinds (field of view in
// degrees, time dilation, play speed).
#define ZR_USUBACTIONRANGE_MEMBERS(M)                                                                                  \
	M(FLOAT, FLOAT, Start, 1, CPF_Edit, "")                                                                            \
	M(FLOAT, FLOAT, End, 1, CPF_Edit, "")

class USubActionFOV : public UMatSubAction
{
	DECLARE_CLASS(USubActionFOV, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONRANGE_MEMBERS)
	USubActionFOV() {}

	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override;
};

// Bounds of the random offsets, in rotation units.
#define ZR_USUBACTIONCAMERASHAKE_MEMBERS(M)                                                                            \
	M(FLOAT, FLOAT, PitchLow, 1, CPF_Edit, "")                                                                         \
	M(FLOAT, FLOAT, PitchHigh, 1, CPF_Edit, "")                                                                        \
	M(FLOAT, FLOAT, YawLow, 1, CPF_Edit, "")                                                                           \
	M(FLOAT, FLOAT, YawHigh, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, RollLow, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, RollHigh, 1, CPF_Edit, "")

class USubActionCameraShake : public UMatSubAction
{
	DECLARE_CLASS(USubActionCameraShake, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONCAMERASHAKE_MEMBERS)
	USubActionCameraShake() {}

	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override;
};

// The orientation the viewer switches to.
#define ZR_USUBACTIONORIENTATION_MEMBERS(M) M(STRUCT, FOrientationNoInit, Orientation, 1, CPF_Edit, "Orientation")

class USubActionOrientation : public UMatSubAction
{
	DECLARE_CLASS(USubActionOrientation, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONORIENTATION_MEMBERS)
	USubActionOrientation() {}

	// A look-at actor being destroyed is let go.
	void PostLoad() override;
	// Never in the level editor (its scan picks the orientation there).
	UBOOL IsRunning() override;
	// Switches the scene's orientation once, then expires.
	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override;
};

class USubActionGameSpeed : public UMatSubAction
{
	DECLARE_CLASS(USubActionGameSpeed, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONRANGE_MEMBERS)
	USubActionGameSpeed() {}

	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override;
};

class USubActionSceneSpeed : public UMatSubAction
{
	DECLARE_CLASS(USubActionSceneSpeed, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONRANGE_MEMBERS)
	USubActionSceneSpeed() {}

	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override;
};

// The subtitle command sent (an ESST_Mode), and a tail to 8 bytes.
#define ZR_USUBACTIONSUBTITLE_MEMBERS(M)                                                                               \
	M(BYTE, BYTE, SubTitleMode, 1, CPF_Edit, "")                                                                       \
	M(BYTE, BYTE, SubTitleTail, 7, CPF_Native | CPF_Transient, "")

class USubActionSubTitle : public UMatSubAction
{
	DECLARE_CLASS(USubActionSubTitle, UMatSubAction, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USUBACTIONSUBTITLE_MEMBERS)
	USubActionSubTitle() {}

	UBOOL Update(FLOAT ScenePct, ASceneManager* Scene) override;
	FString GetStatString() override;
};

/*-----------------------------------------------------------------------------
    Subtitles and splines.
-----------------------------------------------------------------------------*/

// A scene's subtitle lines and the index of the one shown.
#define ZR_ASCENESUBTITLES_MEMBERS(M)                                                                                  \
	M(ARRAY, TArrayNoInit<FString>, Lines, 1, CPF_Edit, "string")                                                      \
	M(INT, INT, LineIndex, 1, 0, "")

class ASceneSubtitles : public AInfo
{
	DECLARE_CLASS(ASceneSubtitles, AInfo, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ASCENESUBTITLES_MEMBERS)
	ASceneSubtitles() {}

	// Carries out one subtitle command (mode 0 advances LineIndex). An
	// operation of its own: a script event on this actor goes through
	// AActor::ProcessEvent.
	using AActor::ProcessEvent;
	void ProcessEvent(ESST_Mode Mode);
	void execProcessEvent(FFrame& Stack, void* Result);
};

// One cubic segment for a position and one for a rotation over a shared
// time range, the clock and the time-step smoother (and a tail to 8
// bytes).
#define ZR_USPLINE_MEMBERS(M)                                                                                          \
	M(STRUCT, FVectorNoInit, PosA, 1, 0, "Vector")                                                                     \
	M(STRUCT, FVectorNoInit, PosB, 1, 0, "Vector")                                                                     \
	M(STRUCT, FVectorNoInit, PosC, 1, 0, "Vector")                                                                     \
	M(STRUCT, FVectorNoInit, PosD, 1, 0, "Vector")                                                                     \
	M(STRUCT, FRotatorNoInit, RotA, 1, 0, "Rotator")                                                                   \
	M(STRUCT, FRotatorNoInit, RotB, 1, 0, "Rotator")                                                                   \
	M(STRUCT, FRotatorNoInit, RotC, 1, 0, "Rotator")                                                                   \
	M(STRUCT, FRotatorNoInit, RotD, 1, 0, "Rotator")                                                                   \
	M(FLOAT, FLOAT, StartTime, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, EndTime, 1, 0, "")                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bInitialized, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, CurrentTime, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, DeltaHistory, 5, 0, "")                                                                            \
	M(INT, INT, DeltaIndex, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, DeltaSum, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRotationSpline, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, DeltaCount, 1, 0, "")                                                                                  \
	M(INT, INT, SplineTail, 1, CPF_Native | CPF_Transient, "")

class USpline : public UObject
{
	DECLARE_CLASS(USpline, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_USPLINE_MEMBERS)
	USpline() {}

	// The smoothed time step: the mean of the last five steps (of fewer
	// right after an Init).
	FLOAT smoothDeltaTime(FLOAT Step);
	// Declared for script's sake; writes nothing and answers 0.
	INT CalcSplinePos(FLOAT Time, FVector& Pos, FVector& Deriv, FVector& Deriv2);

	// What the natives do once their parameters are read: false (and a
	// line under Error) for an empty time range, an uninitialised spline or
	// a clock outside the range; the Next operations write the step taken
	// whenever the checks before it pass.
	UBOOL InitSplinePath(FLOAT InStartTime, FVector StartPos, FVector StartDeriv, FLOAT InEndTime, FVector EndPos,
	                     FVector EndDeriv);
	UBOOL InitSplineRot(FLOAT InStartTime, FRotator StartRot, FRotator StartRotDeriv, FLOAT InEndTime, FRotator EndRot,
	                    FRotator EndRotDeriv);
	UBOOL NextSplinePos(FLOAT DeltaTime, FVector& Pos, FVector& PosDeriv, FVector& PosDeriv2, FLOAT& UsedDelta,
	                    UBOOL bSmooth, UBOOL bAddDelta);
	UBOOL NextSplineRot(FLOAT DeltaTime, FRotator& Rot, FRotator& RotDeriv, FRotator& RotDeriv2, FLOAT& UsedDelta,
	                    UBOOL bSmooth, UBOOL bAddDelta);

	void execInitSplinePath(FFrame& Stack, void* Result);
	void execInitSplineRot(FFrame& Stack, void* Result);
	void execNextSplinePos(FFrame& Stack, void* Result);
	void execNextSplineRot(FFrame& Stack, void* Result);
};

/*-----------------------------------------------------------------------------
    ASceneManager.
-----------------------------------------------------------------------------*/

// The actions in play order; the retrigger and viewport-cinematics flags;
// the end and start events; the fraction played, the action covering it,
// the play speed and the total seconds; the viewer and the instigator of
// the scene's events; the playing flags and the scene seconds played; the
// path points of all moves; the sub-actions in scene order; the orientation
// in force and the one the editor applied; the ease; this frame's shake;
// the dolly offset; the abort flag.
#define ZR_ASCENEMANAGER_MEMBERS(M)                                                                                    \
	M(ARRAY, TArrayNoInit<UMatAction*>, SceneActions, 1, CPF_Edit, "object:MatAction")                                 \
	M(INT, INT, ScriptData0, 1, CPF_Edit, "")                                                                          \
	M(INT, INT, ScriptData1, 1, CPF_Edit, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRetriggerAtEnd, 1, CPF_Edit, "")                                                                \
	M(BOOL, BITFIELD, bViewportCinematics, 1, CPF_Edit, "")                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, ScriptData2, 1, CPF_Edit, "")                                                                          \
	M(NAME, FNameNoInit, EndEventName, 1, CPF_Edit, "")                                                                \
	M(NAME, FNameNoInit, StartEventName, 1, CPF_Edit, "")                                                              \
	M(INT, INT, ScriptData3, 1, CPF_Edit, "")                                                                          \
	M(INT, INT, ScriptData4, 1, CPF_Edit, "")                                                                          \
	M(FLOAT, FLOAT, PctComplete, 1, CPF_Transient, "")                                                                 \
	M(OBJECT, UMatAction*, ActiveAction, 1, CPF_Transient, "MatAction")                                                \
	M(FLOAT, FLOAT, PlaySpeed, 1, CPF_Transient, "")                                                                   \
	M(FLOAT, FLOAT, TotalTime, 1, CPF_Transient, "")                                                                   \
	M(OBJECT, AActor*, Viewer, 1, CPF_Transient, "Actor")                                                              \
	M(OBJECT, APawn*, InstigatorPawn, 1, CPF_Transient, "Pawn")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPlaying, 1, CPF_Transient, "")                                                                  \
	M(BOOL, BITFIELD, bStarted, 1, CPF_Transient, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, ElapsedTime, 1, CPF_Transient, "")                                                                 \
	M(ARRAY, TArrayNoInit<FVector>, ScenePathSamples, 1, CPF_Transient, "struct:Vector")                               \
	M(ARRAY, TArrayNoInit<UMatSubAction*>, SceneSubActions, 1, CPF_Transient, "object:MatSubAction")                   \
	M(STRUCT, FOrientationNoInit, ViewOrientation, 1, CPF_Transient, "Orientation")                                    \
	M(STRUCT, FOrientationNoInit, EditorOrientation, 1, CPF_Transient, "Orientation")                                  \
	M(INT, INT, bEaseDone, 1, CPF_Transient, "")                                                                       \
	M(FLOAT, FLOAT, EaseBlend, 1, CPF_Transient, "")                                                                   \
	M(FLOAT, FLOAT, EaseTimeLeft, 1, CPF_Transient, "")                                                                \
	M(FLOAT, FLOAT, EaseTotalTime, 1, CPF_Transient, "")                                                               \
	M(FLOAT, FLOAT, EaseSpeed, 1, CPF_Transient, "")                                                                   \
	M(FLOAT, FLOAT, EaseAccel, 1, CPF_Transient, "")                                                                   \
	M(STRUCT, FVectorNoInit, ShakeRotation, 1, CPF_Transient, "Vector")                                                \
	M(STRUCT, FVectorNoInit, DollyDelta, 1, CPF_Transient, "Vector")                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAborted, 1, CPF_Transient, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")

// The script events a scene raises.
#define ZR_ASCENEMANAGER_EVENTS(E, P)                                                                                  \
	E(SceneStarted, )                                                                                                  \
	E(SceneEnded, )                                                                                                    \
	E(TriggerEvent, P(NAME, FName, EventName, 0, "") P(OBJECT, AActor*, Other, 0, "Actor")                             \
	                    P(OBJECT, APawn*, EventInstigator, 0, "Pawn"))

class ASceneManager : public AInfo
{
	DECLARE_CLASS(ASceneManager, AInfo, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ASCENEMANAGER_MEMBERS)
	// Both orientations face the path; the ease is done, at full blend.
	ASceneManager();

	// Actor hooks.
	void PostBeginPlay() override;
	void PostEditChange() override;
	void CheckForErrors() override;
	// Plays the scene while bPlaying is set.
	UBOOL Tick(FLOAT DeltaTime, ELevelTick TickType) override;

	// Playback: the start and end steps (each raises its script event), the
	// viewer's place, turn and the sub-actions for a fraction.
	void SceneStarted();
	void SceneEnded();
	void UpdateViewerFromPct(FLOAT ScenePct);
	// The end of a playing with its end event or retrigger.
	void EndScene();
	// Raises TriggerEvent with the viewer and the instigator.
	void RaiseTriggerEvent(FName EventName);
	// The viewer, none while it is being destroyed.
	AActor* LiveViewer();

	void execAbortScene(FFrame& Stack, void* Result);
	void execGetTotalSceneTime(FFrame& Stack, void* Result);

	// The time line (scene fractions of actions and sub-actions).
	void SetSceneStartTime();
	FLOAT GetTotalSceneTime();
	UMatAction* GetActionFromPct(FLOAT ScenePct);
	FLOAT GetActionPctFromScenePct(FLOAT ScenePct);
	void RefreshSubActions(FLOAT ScenePct);
	void SetCurrentTime(FLOAT Time);

	// Camera paths.
	void PreparePath();
	void DeletePathSamples();
	void StraightenBezierHandles();
	FVector GetLocation(TArray<FVector>* Samples, FLOAT ScenePct);

	// Viewer orientation.
	void ChangeOrientation(FOrientation NewOrientation);
	// One step of the ease toward the orientation in force (level time).
	void AdvanceEase(FLOAT DeltaTime);
	FRotator GetRotation(TArray<FVector>* Samples, FLOAT ScenePct, FVector Location, FRotator Rotation,
	                     UMatAction* Action, INT);

	// The editor's preview of the pawns that scripted sequences animate
	// (GMatineeTools holds it): a new build for this scene (editor mode
	// only); the rebuild when a record went stale or another scene built
	// it, then every preview actor posed for the fraction; the preview
	// actors deleted and the pawns out of wireframe.
	void InitializePreviewActors();
	void UpdatePreviewActors(FLOAT ScenePct);
	void CleanupPreviewActors();
};

/*-----------------------------------------------------------------------------
    Tables and registration.
-----------------------------------------------------------------------------*/

// The name lookups of the cinematic classes' script natives.
void* appFindEngineSceneManagerNative(const TCHAR* Name);
void* appFindEngineSceneSubtitlesNative(const TCHAR* Name);
void* appFindEngineSplineNative(const TCHAR* Name);

ZR_STRUCT_TABLE(FOrientation, ZR_FORIENTATION_MEMBERS)

ZR_MEMBER_TABLE(UMatObject, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UMeshObject, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UMatAction, ZR_UMATACTION_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UActionMoveCamera, ZR_UACTIONMOVECAMERA_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UActionPause, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(AMatDemoActor, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ALookTarget, ZR_NO_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UMatSubAction, ZR_UMATSUBACTION_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USubActionFade, ZR_USUBACTIONFADE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USubActionTrigger, ZR_USUBACTIONTRIGGER_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USubActionFOV, ZR_USUBACTIONRANGE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USubActionCameraShake, ZR_USUBACTIONCAMERASHAKE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USubActionOrientation, ZR_USUBACTIONORIENTATION_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USubActionGameSpeed, ZR_USUBACTIONRANGE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USubActionSceneSpeed, ZR_USUBACTIONRANGE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USubActionSubTitle, ZR_USUBACTIONSUBTITLE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ASceneSubtitles, ZR_ASCENESUBTITLES_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(USpline, ZR_USPLINE_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(ASceneManager, ZR_ASCENEMANAGER_MEMBERS, ZR_ASCENEMANAGER_EVENTS)

// The cinematic classes in registration order (the order of the program's
// class catalogue).
#define ZR_CINEMATICS_CLASSES(X)                                                                                       \
	X(USpline)                                                                                                         \
	X(ALookTarget)                                                                                                     \
	X(USubActionSubTitle)                                                                                              \
	X(UMatSubAction)                                                                                                   \
	X(UMatObject)                                                                                                      \
	X(USubActionSceneSpeed)                                                                                            \
	X(USubActionGameSpeed)                                                                                             \
	X(USubActionOrientation)                                                                                           \
	X(USubActionCameraShake)                                                                                           \
	X(USubActionFOV)                                                                                                   \
	X(USubActionTrigger)                                                                                               \
	X(USubActionFade)                                                                                                  \
	X(AMatDemoActor)                                                                                                   \
	X(UActionPause)                                                                                                    \
	X(UMatAction)                                                                                                      \
	X(UActionMoveCamera)                                                                                               \
	X(UMeshObject)                                                                                                     \
	X(ASceneManager)                                                                                                   \
	X(ASceneSubtitles)

// The struct, X(Struct, OwnerClass), and the classes, X(Class, SuperClass),
// super classes first.
#define ZR_CINEMATICS_STRUCT_TABLES(X) X(FOrientation, ASceneManager)
#define ZR_CINEMATICS_CLASS_TABLES(X)                                                                                  \
	X(UMatObject, UObject)                                                                                             \
	X(UMeshObject, UObject)                                                                                            \
	X(UMatAction, UMatObject)                                                                                          \
	X(UActionMoveCamera, UMatAction)                                                                                   \
	X(UActionPause, UMatAction)                                                                                        \
	X(UMatSubAction, UMatObject)                                                                                       \
	X(USubActionFade, UMatSubAction)                                                                                   \
	X(USubActionTrigger, UMatSubAction)                                                                                \
	X(USubActionFOV, UMatSubAction)                                                                                    \
	X(USubActionCameraShake, UMatSubAction)                                                                            \
	X(USubActionOrientation, UMatSubAction)                                                                            \
	X(USubActionGameSpeed, UMatSubAction)                                                                              \
	X(USubActionSceneSpeed, UMatSubAction)                                                                             \
	X(USubActionSubTitle, UMatSubAction)                                                                               \
	X(AMatDemoActor, AActor)                                                                                           \
	X(ALookTarget, AKeypoint)                                                                                          \
	X(ASceneSubtitles, AInfo)                                                                                          \
	X(USpline, UObject)                                                                                                \
	X(ASceneManager, AInfo)
