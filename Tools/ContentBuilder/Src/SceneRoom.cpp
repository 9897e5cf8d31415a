// The scene room: the test game's TestSceneManager and TestSceneCamera, and
// the map "SceneRoom" (Maps/SceneRoom.krv): the kit's zoned room with three
// interpolation points, a look-at marker, a subtitles actor and five scenes
// (Inc/SceneRoomLayout.h):
// - "Intro": a straight move to P1, a Bezier move to P2 with both handles,
//   a pause at P2 and a move back to P0 whose duration follows from its
//   speed; a sub-action of every kind (a trigger "Mid", a field of view to
//   60, three subtitles of no duration, a fade to black at the end); its
//   end event is "IntroDone";
// - "Fast": a pause of 10 seconds with a scene speed of 2;
// - "Empty": one action of no duration; its end event is "EmptyDone";
// - "Blind": a move whose scene stores no viewer;
// - "NoPoint": a scene whose first action has no point.
// Every scene logs its events as "TestSceneManager <Tag> <Event>" and, a
// tenth of a second after play begins, reports its path: "TestSceneManager
// <Tag> Report Samples=<scene samples> Actions=<count>", then per action
// "TestSceneManager <Tag> Action <i> Samples=<n> PathDistance=<d>
// DurationMs=<milliseconds>". A TestSceneStarter starts them all a moment
// later.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "SceneRoomLayout.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <functional>
#include <initializer_list>

namespace
{
// A piece of a logged line: code that leaves a string.
using FScenePiece = std::function<void(FScriptAssembler&)>;

// The text is copied into an FString that the closure owns, so the piece does not depend on how
// long the caller's buffer lives. Nothing is emitted until SceneLog calls the piece.
FScenePiece SceneText(const TCHAR* Text)
{
	const FString Copy(Text);
	return [Copy](FScriptAssembler& A) { A.StringConst(*Copy); };
}

// string(Expression) of a cast.
FScenePiece SceneString(BYTE Cast, std::function<void(FScriptAssembler&)> Expression)
{
	return [Cast, Expression](FScriptAssembler& A)
	{
		// Script code is written in prefix order: the cast token and its kind must stand before
		// the operand that Expression emits.
		A.Token(EX_PrimitiveCast).Byte(Cast);
		Expression(A);
	};
}

// Log("TestSceneManager " $ string(Tag) $ Piece0 $ ..., 'ScriptLog').
void SceneLog(FScriptAssembler& A, UProperty* Tag, std::initializer_list<FScenePiece> Pieces)
{
	// The fixed prefix and the manager's own tag become the first two pieces, so there are at
	// least two operands even when Pieces is empty.
	std::vector<FScenePiece> All = {SceneText(TEXT("TestSceneManager ")),
	                                SceneString(CST_NameToString, [Tag](FScriptAssembler& X) { X.InstanceVar(Tag); })};
	All.insert(All.end(), Pieces.begin(), Pieces.end());
	A.Native(N_Log);
	// Concatenation takes two strings, so n pieces need n - 1 operators, all opened before the
	// first operand. " SceneStarted" with its time makes four pieces and therefore three
	// operators, nested to the left.
	for (size_t i = 1; i < All.size(); i++)
		A.Native(N_Concat_StrStr);
	for (size_t i = 0; i < All.size(); i++)
	{
		All[i](A);
		// The first piece is only the left operand of the innermost concatenation and closes
		// nothing. Each later piece completes one operator, so the number of EndParms here matches
		// the operators opened above.
		if (i > 0)
			A.EndParms();
	}
	// The name is Log's second argument, and this last EndParms closes the Log call itself. It
	// must come after the concatenations are closed.
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

// The script properties that the emitted code refers to, looked up once by appMakeSceneTestClasses
// and shared by the emitters below. The struct only points at them; the classes own them.
struct FSceneFields
{
	UProperty* Tag = nullptr;
	UProperty* Viewer = nullptr;
	UProperty* SceneActions = nullptr;
	// Belongs to the scene manager and covers the whole scene, unlike PathSamples, which is looked
	// up on UMatAction and belongs to a single action.
	UProperty* ScenePathSamples = nullptr;
	UProperty* PathSamples = nullptr;
	UProperty* PathDistance = nullptr;
	// In seconds; the report multiplies it by 1000.
	UProperty* Duration = nullptr;
	// TimeSeconds is a property of the level info, so emitted code has to go through this object
	// reference to read it.
	UProperty* Level = nullptr;
	UProperty* TimeSeconds = nullptr;
	UProperty* Playing = nullptr;
	UProperty* FovAngle = nullptr;
	// A lookup by name gives null when a property does not exist, and the emitters use these
	// pointers without testing them. This has to hold before AddSceneEvents, AddSceneReport or
	// MakeSceneStarter is called; a new field belongs in this test too.
	UBOOL Found() const
	{
		return Tag && Viewer && SceneActions && ScenePathSamples && PathSamples && PathDistance && Duration && Level &&
		       TimeSeconds && Playing && FovAngle;
	}
};

// SceneActions[Index].<Member>, of a value of Size bytes.
std::function<void(FScriptAssembler&)> SceneActionMember(const FSceneFields& F, UProperty* Index, UProperty* Member,
                                                         BYTE Size)
{
	// The property pointer is copied out so that the returned closure does not hold a reference to
	// F.
	UProperty* Actions = F.SceneActions;
	return [Actions, Index, Member, Size](FScriptAssembler& A)
	{
		// The object expression comes first: the array element, written as index and then array.
		// ContextMember then takes the size in bytes of the value read, which must match Member: 4
		// for a float, sizeof(FArray) for an array.
		A.Token(EX_Context).Token(EX_DynArrayElement).LocalVar(Index).InstanceVar(Actions);
		A.ContextMember(Size).InstanceVar(Member).EndSkip();
	};
}

// " at <Level.TimeSeconds>".
FScenePiece SceneTimeText(const FSceneFields& F)
{
	UProperty* Level = F.Level;
	UProperty* Time = F.TimeSeconds;
	return [Level, Time](FScriptAssembler& A)
	{
		// This piece is a complete concatenation with its own EndParms, so to the caller it counts
		// as one string operand, just like a plain text.
		A.Native(N_Concat_StrStr).StringConst(TEXT(" at ")).Token(EX_PrimitiveCast).Byte(CST_FloatToString);
		A.Token(EX_Context).InstanceVar(Level).ContextMember(4).InstanceVar(Time).EndSkip().EndParms();
	};
}

// The report: the scene's samples and actions, then each action's samples,
// path length and duration.
void AddSceneReport(FScriptClassBuilder& B, const FSceneFields& F)
{
	// Runs on the TimerInterval that PlaceScene stores in the manager, and only once per scene
	// because PlaceScene also clears bTimerRepeats.
	UFunction* Timer = B.AddFunction(TEXT("Timer"));
	UProperty* I = B.AddLocal(Timer, TEXT("i"), FSkType::Int());
	FScriptAssembler A;
	// The pieces capture F by reference here, which holds because SceneLog calls them before it
	// returns.
	SceneLog(A, F.Tag,
	         {SceneText(TEXT(" Report Samples=")),
	          SceneString(CST_IntToString,
	                      [&F](FScriptAssembler& X) { X.Token(EX_DynArrayLength).InstanceVar(F.ScenePathSamples); }),
	          SceneText(TEXT(" Actions=")),
	          SceneString(CST_IntToString,
	                      [&F](FScriptAssembler& X) { X.Token(EX_DynArrayLength).InstanceVar(F.SceneActions); })});
	A.Token(EX_Let).LocalVar(I).IntZero();
	// The loop tests at its top, so a scene with no actions would log the first line alone. Labels
	// may be used in a jump before they are bound, as Done is here.
	const FSkLabel Loop = A.NewLabel();
	const FSkLabel Done = A.NewLabel();
	A.Bind(Loop);
	// JumpIfNot is followed by its condition, i < SceneActions.Length, and leaves for Done when
	// that is false. With four actions the body runs for i = 0 to 3.
	A.JumpIfNot(Done).Native(N_Less_IntInt).LocalVar(I);
	A.Token(EX_DynArrayLength).InstanceVar(F.SceneActions).EndParms();
	// The three readers share the loop variable I, so each emitted read uses the value i has at
	// run time. Only their sizes differ, since PathSamples is an array and the other two are
	// floats.
	const auto Samples = SceneActionMember(F, I, F.PathSamples, BYTE(sizeof(FArray)));
	const auto Distance = SceneActionMember(F, I, F.PathDistance, 4);
	const auto Duration = SceneActionMember(F, I, F.Duration, 4);
	SceneLog(A, F.Tag,
	         {SceneText(TEXT(" Action ")), SceneString(CST_IntToString, [I](FScriptAssembler& X) { X.LocalVar(I); }),
	          SceneText(TEXT(" Samples=")),
	          SceneString(CST_IntToString,
	                      [Samples](FScriptAssembler& X)
	                      {
		                      // The length token takes an array expression as its operand, here
		                      // the member read through the action, so it must be emitted before
		                      // Samples.
		                      X.Token(EX_DynArrayLength);
		                      Samples(X);
	                      }),
	          SceneText(TEXT(" PathDistance=")), SceneString(CST_FloatToString, Distance),
	          SceneText(TEXT(" DurationMs=")),
	          SceneString(CST_FloatToString,
	                      [Duration](FScriptAssembler& X)
	                      {
		                      // Multiplication is a native call in prefix form: operator,
		                      // Duration, the constant, then EndParms. A Duration of 1.5 gives
		                      // 1500.
		                      X.Native(N_Multiply_FloatFloat);
		                      Duration(X);
		                      X.FloatConst(1000.f).EndParms();
	                      })});
	A.Native(N_PreIncrement_Int).LocalVar(I).EndParms();
	A.Jump(Loop);
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Timer, A);
}

// The scene events: each logs; SceneStarted stores as the viewer the first
// player controller for Intro, else (or when there is none) SceneCamera;
// SceneEnded also logs a player controller viewer's field of view;
// TriggerEvent names its event.
void AddSceneEvents(FScriptClassBuilder& B, const FSceneFields& F, UProperty* Camera)
{
	{
		UFunction* Started = B.AddFunction(TEXT("SceneStarted"));
		// Declared as a plain Actor although the iterator below asks for player controllers. It
		// can therefore be stored in Viewer without a cast.
		UProperty* PC = B.AddLocal(Started, TEXT("PC"), FSkType::Object(AActor::StaticClass()));
		FScriptAssembler A;
		// The start is logged before the viewer is chosen, so the line appears whether or not a
		// viewer is found.
		SceneLog(A, F.Tag, {SceneText(TEXT(" SceneStarted")), SceneTimeText(F)});
		// Viewer = None; if (Tag == 'Intro') foreach DynamicActors(class'
		// PlayerController', PC) if (Viewer == None) Viewer = PC;
		A.Token(EX_Let).InstanceVar(F.Viewer).NoObject();
		// Scenes with another tag jump over the search to NotIntro and go straight on to the
		// SceneCamera fallback.
		const FSkLabel NotIntro = A.NewLabel();
		A.JumpIfNot(NotIntro).Native(N_EqualEqual_NameName).InstanceVar(F.Tag).NameConst(FName(TEXT("Intro")));
		A.EndParms();
		const FSkLabel End = A.NewLabel();
		// An iterator needs four parts in this order: the call, the label to leave for when no
		// actors remain, IteratorNext at the end of the body, and IteratorPop at that label.
		A.Iterator();
		A.Native(N_DynamicActors).ObjectConst(APlayerController::StaticClass()).LocalVar(PC).EndParms();
		A.IteratorEnd(End);
		const FSkLabel Taken = A.NewLabel();
		// The loop does not stop at a match. This test keeps the first controller found: with two
		// in the level, the second sees Viewer already set and jumps to Taken.
		A.JumpIfNot(Taken).Native(N_EqualEqual_ObjectObject).InstanceVar(F.Viewer).NoObject().EndParms();
		A.Token(EX_Let).InstanceVar(F.Viewer).LocalVar(PC);
		A.Bind(Taken);
		A.Token(EX_IteratorNext);
		A.Bind(End);
		// The pop stands behind the End label, so it runs once when the iteration is over, even if
		// no controller was found. Jumping out of the body past it would leave the iterator on the
		// stack.
		A.Token(EX_IteratorPop);
		A.Bind(NotIntro);
		// if (Viewer == None) Viewer = SceneCamera;
		const FSkLabel HasViewer = A.NewLabel();
		// Reached by both routes: other scenes arrive with Viewer still None, and Intro does so
		// when no controller was found. For a scene placed with bBlind, SceneCamera is None as
		// well, so Viewer stays None.
		A.JumpIfNot(HasViewer).Native(N_EqualEqual_ObjectObject).InstanceVar(F.Viewer).NoObject().EndParms();
		A.Token(EX_Let).InstanceVar(F.Viewer).InstanceVar(Camera);
		A.Bind(HasViewer);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Started, A);
	}
	{
		UFunction* Ended = B.AddFunction(TEXT("SceneEnded"));
		FScriptAssembler A;
		SceneLog(A, F.Tag, {SceneText(TEXT(" SceneEnded")), SceneTimeText(F)});
		// if (PlayerController(Viewer) != None) Log(... " FovAngle " $
		// string(PlayerController(Viewer).FovAngle));
		const FSkLabel NoController = A.NewLabel();
		// Emits PlayerController(Viewer). It is used for the test and again for the read, because
		// the script evaluates the cast afresh each time; the cast gives None for a viewer of
		// another class, such as TestSceneCamera.
		auto Controller = [&F](FScriptAssembler& X)
		{ X.Token(EX_DynamicCast).Object(APlayerController::StaticClass()).InstanceVar(F.Viewer); };
		// Without this test the second line would also be logged for camera viewers, whose cast
		// has no FovAngle to read.
		A.JumpIfNot(NoController).Native(N_NotEqual_ObjectObject);
		Controller(A);
		A.NoObject().EndParms();
		UProperty* Fov = F.FovAngle;
		SceneLog(A, F.Tag,
		         {SceneText(TEXT(" Viewer FovAngle ")),
		          SceneString(CST_FloatToString,
		                      [Controller, Fov](FScriptAssembler& X)
		                      {
			                      X.Token(EX_Context);
			                      Controller(X);
			                      X.ContextMember(4).InstanceVar(Fov).EndSkip();
		                      })});
		A.Bind(NoController);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Ended, A);
	}
	{
		// The parameters are declared in the order a caller passes them. Other and EventInstigator
		// go unused in the body but must stay, since they are part of the call's layout.
		UFunction* Trigger = B.AddFunction(TEXT("TriggerEvent"));
		UProperty* EventName = B.AddParm(Trigger, TEXT("EventName"), FSkType::Name());
		B.AddParm(Trigger, TEXT("Other"), FSkType::Object(AActor::StaticClass()));
		B.AddParm(Trigger, TEXT("EventInstigator"), FSkType::Object(APawn::StaticClass()));
		FScriptAssembler A;
		SceneLog(A, F.Tag,
		         {SceneText(TEXT(" TriggerEvent ")),
		          SceneString(CST_NameToString, [EventName](FScriptAssembler& X) { X.LocalVar(EventName); }),
		          SceneTimeText(F)});
		// The emitted body only logs and returns. It makes no call to the parent's TriggerEvent,
		// so this override does not pass the event on to other actors.
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Trigger, A);
	}
}

// TestSceneStarter: once the scenes have reported their paths it starts
// every TestSceneManager of the level, logging "TestSceneStarter starts
// <Tag> at <Level.TimeSeconds>" for each:
//     foreach AllActors(class'TestSceneManager', Scene)
//     { Log("TestSceneStarter starts " $ string(Scene.Tag) $ " at " $ ...); Scene.bPlaying = true; }
UBOOL MakeSceneStarter(const TCHAR* Pkg, UClass* SceneClass, const FSceneFields& F, FString& Error)
{
	// SceneClass must already be finished, because it is both the type of the local below and the
	// class the iterator looks for.
	FScriptClassBuilder B(Pkg, TEXT("TestSceneStarter"), AActor::StaticClass());
	B.SetDefaultFloat(TEXT("TimerInterval"), SCENEROOM_START_DELAY);
	UFunction* Timer = B.AddFunction(TEXT("Timer"));
	UProperty* Scene = B.AddLocal(Timer, TEXT("Scene"), FSkType::Object(SceneClass));
	FScriptAssembler A;
	const FSkLabel End = A.NewLabel();
	A.Iterator().Native(N_AllActors).ObjectConst(SceneClass).LocalVar(Scene).EndParms();
	A.IteratorEnd(End);
	// Two concatenations for three operands: the text, the scene's tag and the time piece. The
	// EndParms after the tag closes the inner one, the EndParms after the time closes the outer
	// one.
	A.Native(N_Log).Native(N_Concat_StrStr).Native(N_Concat_StrStr).StringConst(TEXT("TestSceneStarter starts "));
	A.Token(EX_PrimitiveCast).Byte(CST_NameToString);
	// Tag is read from the iterated scene, not from the starter itself, hence the context; the
	// value's size is that of a name.
	A.Token(EX_Context).LocalVar(Scene).ContextMember(BYTE(sizeof(FName))).InstanceVar(F.Tag).EndSkip();
	A.EndParms();
	// The time comes from the starter's own Level, which is the same level the scenes are in.
	SceneTimeText(F)(A);
	A.EndParms().NameConst(FName(TEXT("ScriptLog"))).EndParms();
	// The target of a bool assignment is itself an expression, so the context sits between the
	// LetBool token and the value. Here it sets bPlaying on the scene being visited.
	A.Token(EX_LetBool).Token(EX_Context).LocalVar(Scene).ContextMember(4);
	A.BoolVar(EX_InstanceVariable, F.Playing).EndSkip().True();
	A.Token(EX_IteratorNext);
	A.Bind(End);
	A.Token(EX_IteratorPop);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Timer, A);
	return appFinishScriptClass(B, Error);
}

// Taking a reference to an array of exactly three floats makes the compiler reject layout
// constants of another length.
FVector ScenePoint(const FLOAT (&P)[3])
{
	return FVector(P[0], P[1], P[2]);
}

// The map under construction.
struct FSceneMap
{
	// The outer of the actions and sub-actions that Make constructs, so they are saved with the
	// map.
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	// Holds the first failure only; appGenerateSceneRoom logs it at the end.
	FString Error;
	// Running number for object names. It is shared by the scenes and never reset.
	INT Objects = 0;

	// Returns null on failure, including a null Class, and callers must test for that. Tags and
	// other settings are left to the caller.
	AActor* Spawn(UClass* Class, const FVector& Where, const FRotator& Rotation = FRotator(0, 0, 0))
	{
		AActor* A =
		    Class ? Level->SpawnActor(Class, NAME_None, Where, Rotation, nullptr, 1, 0, nullptr, nullptr, 1) : nullptr;
		// An earlier message is kept, so the log names the cause and not a failure that followed
		// from it.
		if (!A && !Error.Len())
			Error = FString::Printf(TEXT("could not place %s"), Class ? Class->GetName() : TEXT("a missing class"));
		return A;
	}
	// Builds the name from scene, class and counter, so two objects of one class in one scene do
	// not collide. The third object made for Intro is its pause and gets the number 2.
	template <class T> T* Make(const TCHAR* Scene)
	{
		return ConstructObject<T>(
		    T::StaticClass(), Pkg,
		    FName(*FString::Printf(TEXT("%s%s%i"), Scene, T::StaticClass()->GetName(), Objects++)));
	}
	// Point may be null, which the NoPoint scene uses on purpose. The action belongs to no scene
	// until PlaceScene adds it to SceneActions.
	template <class T> T* Action(const TCHAR* Scene, FLOAT Duration, AInterpolationPoint* Point)
	{
		T* A = Make<T>(Scene);
		A->Duration = Duration;
		A->InterpolationPoint = Point;
		return A;
	}
	// Attaches the sub-action to its action at once, so the order of calls is the order in
	// SubActionList. Settings of the particular kind are filled in through the returned pointer.
	template <class T> T* Sub(const TCHAR* Scene, UMatAction* Action, FLOAT Delay, FLOAT Duration)
	{
		T* S = Make<T>(Scene);
		S->Delay = Delay;
		S->Duration = Duration;
		Action->SubActionList.AddItem(S);
		return S;
	}
};

// A scene of the room: its manager tagged Tag, its camera (stored as the
// viewer unless bBlind), its actions and end event.
ASceneManager* PlaceScene(FSceneMap& M, UClass* SceneClass, UClass* CameraClass, const TCHAR* Tag,
                          std::initializer_list<UMatAction*> Actions, const TCHAR* EndEvent, UBOOL bBlind)
{
	ASceneManager* Scene = static_cast<ASceneManager*>(M.Spawn(SceneClass, ScenePoint(SCENEROOM_P[0])));
	AActor* Camera = M.Spawn(CameraClass, ScenePoint(SCENEROOM_P[0]));
	// SceneCamera is added to the class by appMakeSceneTestClasses and has no C++ member, so it is
	// found by name and written through its offset.
	UProperty* CameraProp = SceneClass ? FindField<UProperty>(SceneClass, TEXT("SceneCamera")) : nullptr;
	// A null here makes the caller give up the map, so actors already spawned are not saved. If
	// only the property is absent, M.Error stays empty.
	if (!Scene || !Camera || !CameraProp)
		return nullptr;
	Scene->Tag = FName(Tag);
	Camera->Tag = FName(*FString::Printf(TEXT("%sCamera"), Tag));
	// The pointer is stored at the property's offset inside the scene object. The property must be
	// an object reference, which is how appMakeSceneTestClasses declares it.
	if (!bBlind)
		*reinterpret_cast<AActor**>(reinterpret_cast<BYTE*>(Scene) + CameraProp->Offset) = Camera;
	// The list order is the order of the path, so callers pass the actions in the sequence they
	// are to play.
	for (UMatAction* A : Actions)
		Scene->SceneActions.AddItem(A);
	Scene->EndEventName = EndEvent ? FName(EndEvent) : FName(NAME_None);
	Scene->TimerInterval = SCENEROOM_REPORT_DELAY;
	Scene->bTimerRepeats = 0;
	return Scene;
}
} // namespace

// Appends code to a function that is still being written: F receives a local and A the
// instructions, but no return, end of script or SetCode. The caller supplies those. Each path in
// the emitted code ends at Done, so whatever the caller appends still runs.
UBOOL appEmitHUDSubtitles(FScriptClassBuilder& B, UFunction* F, FScriptAssembler& A, FString& Error)
{
	guard(appEmitHUDSubtitles);
	UProperty* Subtitles = FindField<UProperty>(AHUD::StaticClass(), TEXT("SubtitleActor"));
	UProperty* Lines = FindField<UProperty>(ASceneSubtitles::StaticClass(), TEXT("Lines"));
	UProperty* Index = FindField<UProperty>(ASceneSubtitles::StaticClass(), TEXT("LineIndex"));
	if (!Subtitles || !Lines || !Index)
	{
		Error = TEXT("TestHUD: no SubtitleActor, Lines or LineIndex");
		return 0;
	}
	// These three persist between calls of F, which a local could not do; they are transient, so
	// they are not saved.
	UProperty* Sought = B.AddProperty(TEXT("bSubtitlesSought"), FSkType::Bool(), CPF_Transient);
	UProperty* Logged = B.AddProperty(TEXT("bSubtitleLogged"), FSkType::Bool(), CPF_Transient);
	UProperty* Shown = B.AddProperty(TEXT("ShownSubtitle"), FSkType::Int(), CPF_Transient);
	UProperty* Found = B.AddLocal(F, TEXT("FoundSubtitles"), FSkType::Object(AActor::StaticClass()));
	// if (!bSubtitlesSought) { bSubtitlesSought = true; foreach AllActors(
	// class'SceneSubtitles', FoundSubtitles) if (SubtitleActor == None)
	// SubtitleActor = SceneSubtitles(FoundSubtitles); }
	const FSkLabel Searched = A.NewLabel();
	// The flag is set before the search, not after a success. A level without a subtitles actor is
	// therefore searched once and not on each call.
	A.JumpIfNot(Searched).Native(N_Not_PreBool).BoolVar(EX_InstanceVariable, Sought).EndParms();
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Sought).True();
	const FSkLabel End = A.NewLabel();
	A.Iterator();
	A.Native(N_AllActors).ObjectConst(ASceneSubtitles::StaticClass()).LocalVar(Found).EndParms();
	A.IteratorEnd(End);
	const FSkLabel Taken = A.NewLabel();
	// Keeps the first actor found, and also leaves alone a SubtitleActor that was set before the
	// search.
	A.JumpIfNot(Taken).Native(N_EqualEqual_ObjectObject).InstanceVar(Subtitles).NoObject().EndParms();
	// FoundSubtitles is declared as an Actor, so it needs the cast before it can be stored in
	// SubtitleActor.
	A.Token(EX_Let).InstanceVar(Subtitles).Token(EX_DynamicCast).Object(ASceneSubtitles::StaticClass()).LocalVar(Found);
	A.Bind(Taken);
	A.Token(EX_IteratorNext);
	A.Bind(End);
	A.Token(EX_IteratorPop);
	A.Bind(Searched);
	// if (SubtitleActor != None && (!bSubtitleLogged || SubtitleActor.
	// LineIndex != ShownSubtitle))
	const FSkLabel Done = A.NewLabel();
	const FSkLabel Changed = A.NewLabel();
	// Both emitters read through SubtitleActor and may only be used behind the None test at the
	// Done jump below.
	auto IndexOf = [Subtitles, Index](FScriptAssembler& X)
	{ X.Token(EX_Context).InstanceVar(Subtitles).ContextMember(4).InstanceVar(Index).EndSkip(); };
	auto LinesOf = [Subtitles, Lines](FScriptAssembler& X)
	{ X.Token(EX_Context).InstanceVar(Subtitles).ContextMember(BYTE(sizeof(FArray))).InstanceVar(Lines).EndSkip(); };
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).InstanceVar(Subtitles).NoObject().EndParms();
	// Two jumps make up the "or". On the first pass bSubtitleLogged is false and control goes
	// straight to Changed, so the line is logged even if LineIndex equals ShownSubtitle's initial
	// 0. Later, 0 against 0 leaves for Done, while 1 against 0 falls through to Changed.
	A.JumpIfNot(Changed).BoolVar(EX_InstanceVariable, Logged);
	A.JumpIfNot(Done).Native(N_NotEqual_IntInt);
	IndexOf(A);
	A.InstanceVar(Shown).EndParms();
	A.Bind(Changed);
	// bSubtitleLogged = true; ShownSubtitle = SubtitleActor.LineIndex;
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Logged).True();
	// Stored before the range test, so an index outside the lines is also remembered and "none" is
	// logged once per change. The code below works on this copy.
	A.Token(EX_Let).InstanceVar(Shown);
	IndexOf(A);
	// if (ShownSubtitle >= 0 && ShownSubtitle < SubtitleActor.Lines.Length)
	//     Log("TestHUD subtitle " $ string(ShownSubtitle) $ " " $
	//         SubtitleActor.Lines[ShownSubtitle]);
	// else Log("TestHUD subtitle none");
	const FSkLabel Outside = A.NewLabel();
	// The two halves of the "and" share one exit. With three lines, -1 fails the first test, 3
	// fails the second, and 0 to 2 reach the log with the text.
	A.JumpIfNot(Outside).Native(N_GreaterEqual_IntInt).InstanceVar(Shown).IntZero().EndParms();
	A.JumpIfNot(Outside).Native(N_Less_IntInt).InstanceVar(Shown).Token(EX_DynArrayLength);
	LinesOf(A);
	A.EndParms();
	A.Native(N_Log).Native(N_Concat_StrStr).Native(N_Concat_StrStr).Native(N_Concat_StrStr);
	A.StringConst(TEXT("TestHUD subtitle "));
	A.Token(EX_PrimitiveCast).Byte(CST_IntToString).InstanceVar(Shown).EndParms();
	A.StringConst(TEXT(" ")).EndParms();
	// An array element is written index first, then array. The range test above keeps this index
	// inside Lines.
	A.Token(EX_DynArrayElement).InstanceVar(Shown);
	LinesOf(A);
	A.EndParms();
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
	// Skips the "none" branch, which follows directly.
	A.Jump(Done);
	A.Bind(Outside);
	A.Native(N_Log).StringConst(TEXT("TestHUD subtitle none")).NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Bind(Done);
	// Errors recorded by the builder while properties and locals were added show up here; in that
	// case Error is not filled in by this function.
	return !B.HasError();
	unguard;
}

// Makes the classes in order of dependence: the camera, then the manager with a property of the
// camera's type, then the starter that iterates over managers. A failure returns 0 and leaves the
// later ones unmade.
UBOOL appMakeSceneTestClasses(const TCHAR* Pkg, FString& Error)
{
	guard(appMakeSceneTestClasses);
	UClass* CameraClass = nullptr;
	{
		// TestSceneCamera: the viewer of a scene where no player is; four
		// times a second it logs "TestSceneCamera <Tag> at X,Y,Z rotation
		// P,Y,R".
		FScriptClassBuilder B(Pkg, TEXT("TestSceneCamera"), AActor::StaticClass());
		B.SetDefaultFloat(TEXT("TimerInterval"), 0.25f);
		B.SetDefaultBool(TEXT("bTimerRepeats"), 1);
		UProperty* Tag = FindField<UProperty>(AActor::StaticClass(), TEXT("Tag"));
		UProperty* Location = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
		UProperty* Rotation = FindField<UProperty>(AActor::StaticClass(), TEXT("Rotation"));
		if (!Tag || !Location || !Rotation)
		{
			Error = TEXT("TestSceneCamera: no Tag, Location or Rotation");
			return 0;
		}
		UFunction* Timer = B.AddFunction(TEXT("Timer"));
		FScriptAssembler A;
		// Five concatenations, four here and one on the next line, for six operands: three texts,
		// the tag, the location and the rotation. Adding an operand needs one more operator here
		// and one more EndParms below.
		A.Native(N_Log).Native(N_Concat_StrStr).Native(N_Concat_StrStr).Native(N_Concat_StrStr).Native(N_Concat_StrStr);
		A.Native(N_Concat_StrStr).StringConst(TEXT("TestSceneCamera "));
		A.Token(EX_PrimitiveCast).Byte(CST_NameToString).InstanceVar(Tag).EndParms();
		A.StringConst(TEXT(" at ")).EndParms();
		A.Token(EX_PrimitiveCast).Byte(CST_VectorToString).InstanceVar(Location).EndParms();
		A.StringConst(TEXT(" rotation ")).EndParms();
		A.Token(EX_PrimitiveCast).Byte(CST_RotatorToString).InstanceVar(Rotation).EndParms();
		A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Timer, A);
		// The class has to be finished before CameraClass is used as a property type below.
		if (!appFinishScriptClass(B, Error))
			return 0;
		CameraClass = B.GetClass();
	}
	// TestSceneManager: logs its events, stores SceneCamera as its viewer
	// and reports its path.
	FScriptClassBuilder B(Pkg, TEXT("TestSceneManager"), ASceneManager::StaticClass());
	UProperty* Camera = B.AddProperty(TEXT("SceneCamera"), FSkType::Object(CameraClass));
	// The names are looked up on the class that declares them: actor, scene manager, action, level
	// info and player controller.
	FSceneFields F;
	F.Tag = FindField<UProperty>(AActor::StaticClass(), TEXT("Tag"));
	F.Viewer = FindField<UProperty>(ASceneManager::StaticClass(), TEXT("Viewer"));
	F.SceneActions = FindField<UProperty>(ASceneManager::StaticClass(), TEXT("SceneActions"));
	F.ScenePathSamples = FindField<UProperty>(ASceneManager::StaticClass(), TEXT("ScenePathSamples"));
	F.PathSamples = FindField<UProperty>(UMatAction::StaticClass(), TEXT("PathSamples"));
	F.PathDistance = FindField<UProperty>(UMatAction::StaticClass(), TEXT("PathDistance"));
	F.Duration = FindField<UProperty>(UMatAction::StaticClass(), TEXT("Duration"));
	F.Level = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	F.TimeSeconds = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("TimeSeconds"));
	F.Playing = FindField<UProperty>(ASceneManager::StaticClass(), TEXT("bPlaying"));
	F.FovAngle = FindField<UProperty>(APlayerController::StaticClass(), TEXT("FovAngle"));
	if (!Camera || !F.Found())
	{
		Error = TEXT("TestSceneManager: the scene manager's script fields are missing");
		return 0;
	}
	AddSceneEvents(B, F, Camera);
	AddSceneReport(B, F);
	// The starter needs the finished manager class, so this cannot be moved behind the return.
	if (!appFinishScriptClass(B, Error))
		return 0;
	return MakeSceneStarter(Pkg, B.GetClass(), F, Error);
	unguard;
}

UBOOL appGenerateSceneRoom(const FContentContext& Context)
{
	guard(appGenerateSceneRoom);
	UPackage* Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
	UClass* SceneClass = Game ? FindObject<UClass>(Game, TEXT("TestSceneManager")) : nullptr;
	UClass* CameraClass = Game ? FindObject<UClass>(Game, TEXT("TestSceneCamera")) : nullptr;
	UClass* StarterClass = Game ? FindObject<UClass>(Game, TEXT("TestSceneStarter")) : nullptr;
	// The map places instances of these classes, so appMakeSceneTestClasses must have run for the
	// package TestGame first.
	if (!SceneClass || !CameraClass || !StarterClass)
	{
		Context.Report->Logf(TEXT("SceneRoom: the test game's scene classes are not made"));
		return 0;
	}
	// The global is changed for the whole construction and put back near the end. There is no
	// return in between; one added there would have to restore it too.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FSceneMap M;
	M.Pkg = UObject::CreatePackage(nullptr, TEXT("SceneRoom"));
	M.Level = appStartMapLevel(M.Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_Room, M.Pkg, M.Error);
	UBOOL bOk = Room && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		M.Level->Model = Room;
		ALevelInfo* Info = M.Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		Info->DefaultGameType = TEXT("TestGame.TestGame");
		AZoneInfo* Zone = static_cast<AZoneInfo*>(M.Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
		bOk = Zone && M.Spawn(APlayerStart::StaticClass(), FVector(-400, 0, -150));
	}
	// Cleared to null, so a point that was not placed can be told from one that was.
	AInterpolationPoint* P[3] = {};
	ALookTarget* Look = nullptr;
	if (bOk)
	{
		for (INT i = 0; i < 3 && bOk; i++)
		{
			const FRotator R(SCENEROOM_P_ROTATION[i][0], SCENEROOM_P_ROTATION[i][1], SCENEROOM_P_ROTATION[i][2]);
			P[i] = static_cast<AInterpolationPoint*>(
			    M.Spawn(AInterpolationPoint::StaticClass(), ScenePoint(SCENEROOM_P[i]), R));
			bOk = P[i] != nullptr;
			if (bOk)
				P[i]->Tag = FName(*FString::Printf(TEXT("P%i"), i));
		}
		Look = static_cast<ALookTarget*>(M.Spawn(ALookTarget::StaticClass(), ScenePoint(SCENEROOM_LOOK_TARGET)));
		ASceneSubtitles* Subtitles =
		    static_cast<ASceneSubtitles*>(M.Spawn(ASceneSubtitles::StaticClass(), FVector(0, 0, 0)));
		// The loop may have stopped early, so its result is combined with the two actors placed
		// after it.
		bOk = bOk && Look && Subtitles;
		if (bOk)
		{
			Look->Tag = FName(TEXT("LookTarget"));
			for (const TCHAR* Line : SCENEROOM_SUBTITLES)
				Subtitles->Lines.AddItem(FString(Line));
			// The index starts at the first line, which the HUD's range test accepts.
			Subtitles->LineIndex = 0;
		}
	}
	if (bOk)
	{
		// Intro.
		const TCHAR* S = TEXT("Intro");
		// An action names the point it moves to; the start of its path comes from the action
		// before it.
		UActionMoveCamera* ToP1 = M.Action<UActionMoveCamera>(S, SCENEROOM_INTRO_LINEAR_SECONDS, P[1]);
		UActionMoveCamera* ToP2 = M.Action<UActionMoveCamera>(S, SCENEROOM_INTRO_BEZIER_SECONDS, P[2]);
		ToP2->PathStyle = 1;
		// The curve lies between P1 and P2, so its handles are split over two actions: the one
		// leaving P1 is stored in the action that arrives there, the one entering P2 in ToP2.
		ToP1->OutHandle = ScenePoint(SCENEROOM_INTRO_OUT_HANDLE);
		ToP2->InHandle = ScenePoint(SCENEROOM_INTRO_IN_HANDLE);
		UActionPause* Pause = M.Action<UActionPause>(S, SCENEROOM_INTRO_PAUSE_SECONDS, P[2]);
		// The duration of 0 is a placeholder, as bDurationFromSpeed has it worked out from
		// MoveSpeed.
		UActionMoveCamera* Back = M.Action<UActionMoveCamera>(S, 0.f, P[0]);
		Back->bDurationFromSpeed = 1;
		Back->MoveSpeed = SCENEROOM_INTRO_MOVE_SPEED;

		USubActionOrientation* Face = M.Sub<USubActionOrientation>(S, ToP1, 0.f, 0.f);
		// Reset to defaults first, so that only the mode, target and ease time set below differ
		// from them.
		Face->Orientation = FOrientation();
		Face->Orientation.Mode = CAMORIENT_LookAtActor;
		Face->Orientation.LookAtActor = Look;
		Face->Orientation.EaseInTime = 1.f;
		USubActionFOV* Fov = M.Sub<USubActionFOV>(S, ToP1, 0.f, SCENEROOM_INTRO_LINEAR_SECONDS);
		Fov->Start = 0.f;
		Fov->End = SCENEROOM_INTRO_FOV_END;
		USubActionCameraShake* Shake = M.Sub<USubActionCameraShake>(S, ToP1, 1.f, 0.5f);
		Shake->PitchLow = Shake->YawLow = Shake->RollLow = -64.f;
		Shake->PitchHigh = Shake->YawHigh = Shake->RollHigh = 64.f;
		// First of three advances of the subtitle line, spread over ToP1, ToP2 and the pause. Each
		// has no duration, so it is a single step.
		M.Sub<USubActionSubTitle>(S, ToP1, 0.5f, 0.f)->SubTitleMode = ESST_AdvanceLine;
		M.Sub<USubActionTrigger>(S, ToP2, 1.5f, 0.f)->Event = FName(TEXT("Mid"));
		M.Sub<USubActionSubTitle>(S, ToP2, 1.f, 0.f)->SubTitleMode = ESST_AdvanceLine;
		USubActionGameSpeed* Game = M.Sub<USubActionGameSpeed>(S, ToP2, 0.f, SCENEROOM_INTRO_BEZIER_SECONDS);
		// Equal start and end values of 1 run this kind of sub-action without altering the speed;
		// the scene speed on the pause does the same.
		Game->Start = Game->End = 1.f;
		M.Sub<USubActionSubTitle>(S, Pause, 0.5f, 0.f)->SubTitleMode = ESST_AdvanceLine;
		USubActionSceneSpeed* Speed = M.Sub<USubActionSceneSpeed>(S, Pause, 0.f, SCENEROOM_INTRO_PAUSE_SECONDS);
		Speed->Start = Speed->End = 1.f;
		// Delay and duration place the end of the fade at 4 seconds, while the length of Back
		// follows from its speed. Changing MoveSpeed or the points shifts the fade against the end
		// of the scene.
		USubActionFade* Fade = M.Sub<USubActionFade>(S, Back, 3.f, 1.f);
		Fade->Color = FColor(0, 0, 0, 255);
		Fade->bToColor = 1;
		bOk = PlaceScene(M, SceneClass, CameraClass, S, {ToP1, ToP2, Pause, Back}, TEXT("IntroDone"), 0) != nullptr;
	}
	if (bOk)
	{
		// Fast: a long pause played at twice the speed.
		const TCHAR* S = TEXT("Fast");
		// The speed sub-action lasts as long as the pause. At 10 seconds and a speed of 2 the
		// scene should take about 5 seconds of level time, which its logged start and end times
		// show.
		UActionPause* Pause = M.Action<UActionPause>(S, SCENEROOM_FAST_PAUSE_SECONDS, P[0]);
		USubActionSceneSpeed* Speed = M.Sub<USubActionSceneSpeed>(S, Pause, 0.f, SCENEROOM_FAST_PAUSE_SECONDS);
		Speed->Start = Speed->End = SCENEROOM_FAST_SPEED;
		bOk = PlaceScene(M, SceneClass, CameraClass, S, {Pause}, nullptr, 0) != nullptr;
	}
	if (bOk)
	{
		// Empty: no time at all.
		const TCHAR* S = TEXT("Empty");
		// The scene has one action, so its report still counts Actions=1, but there is no time for
		// it to play in.
		bOk = PlaceScene(M, SceneClass, CameraClass, S, {M.Action<UActionPause>(S, 0.f, P[0])}, TEXT("EmptyDone"), 0) !=
		      nullptr;
	}
	if (bOk)
	{
		// Blind: no viewer is stored.
		const TCHAR* S = TEXT("Blind");
		// The last argument leaves SceneCamera unset. The camera actor is still placed, tagged
		// BlindCamera, and keeps logging its position.
		bOk = PlaceScene(M, SceneClass, CameraClass, S,
		                 {M.Action<UActionMoveCamera>(S, 1.f, P[0]), M.Action<UActionMoveCamera>(S, 1.f, P[1])},
		                 nullptr, 1) != nullptr;
	}
	if (bOk)
	{
		// NoPoint: the first action has no point, so the moves from and to
		// it have no samples.
		const TCHAR* S = TEXT("NoPoint");
		bOk = PlaceScene(M, SceneClass, CameraClass, S,
		                 {M.Action<UActionMoveCamera>(S, 1.f, nullptr), M.Action<UActionMoveCamera>(S, 1.f, P[1]),
		                  M.Action<UActionMoveCamera>(S, 1.f, P[2])},
		                 nullptr, 0) != nullptr;
	}
	// The starter comes after the scenes, so that on its tick they have
	// reported.
	if (bOk)
		bOk = M.Spawn(StarterClass, FVector(0, 0, 0)) != nullptr;
	if (bOk)
		bOk = appSaveGeneratedPackage(Context, M.Pkg, TEXT("Maps/SceneRoom.krv"), 0, M.Level);
	// Restored on success and on failure alike, before the result is reported.
	GTransientNaming = SavedNaming;
	// Some failures leave no message, such as a room folder that could not be made or a null from
	// PlaceScene for a property it did not find; the general text covers those.
	if (!bOk)
		Context.Report->Logf(TEXT("SceneRoom: %s"), M.Error.Len() ? *M.Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
