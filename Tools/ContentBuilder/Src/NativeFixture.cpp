// The actor-natives fixture: the test game's NativeProbe and
// NativeErrorProbe, and the map "NativeFixture" (Maps/NativeFixture.krv):
// the kit's unzoned room with a TestVolume (the box brush, 64..192,
// -32..160, -80..16), the NativeProbe inside it at (100, 50, -20) with a
// colliding TestActor beside it, two warp zone infos (unit coordinates, and
// a half turn about Z), a TestWeapon, the NativeErrorProbe and the
// DebugDrawProbe.
//
// The probe's state code calls the collision and drawing setters, the
// volume test, the render bounding sphere, the warp conversions, the
// console, clipboard, speech, timing and force-feedback natives and the
// game info's natives, and logs "NativeProbe <native> <result>" for each;
// its Touch and UnTouch log too. The error probe sleeps a second and ends
// with Error("done"); its Destroyed logs. The debug-drawing probe draws
// 100,000 one-frame and as many staying debug lines after half a second
// and logs "DebugDrawProbe calls 100000".
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"

#include <utility>

namespace
{
// The generator places the probe here and also stores this point in its Home property, to which
// the script returns after its trip outside.
const FVector NativeFxHome(100.f, 50.f, -20.f);
// Its X of -300 lies below the box's lower bound of 64, so the volume can't contain a probe
// standing here.
const FVector NativeFxOutside(-300.f, -300.f, -20.f);

// Log("<Tag> " $ Text $ <Expr>, 'ScriptLog').
void ProbeLog(FScriptAssembler& A, const TCHAR* Tag, const TCHAR* Text, const FPhysFxPiece& Expr = nullptr)
{
	// Adds one space after the tag only. A Text that is followed by Expr has to bring its own
	// trailing space: "Warp " gives "NativeProbe Warp " and then the value.
	const FString Head = FString::Printf(TEXT("%s %s"), Tag, Text);
	if (Expr)
		PhysFxLog(A, {PhysFxText(Head), Expr});
	else
		PhysFxLog(A, {PhysFxText(Head)});
}

// string(<Expr>) through Cast.
FPhysFxPiece AsString(BYTE Cast, const FPhysFxPiece& Expr)
{
	// Cast and Expr are captured by value because the returned piece is run after this function
	// has ended.
	return [Cast, Expr](FScriptAssembler& A)
	{
		A.Token(EX_PrimitiveCast).Byte(Cast);
		Expr(A);
	};
}

// Object.<Call> for an object variable of the caller.
void InContext(FScriptAssembler& A, UProperty* Object, BYTE ResultSize, const FPhysFxPiece& Call)
{
	// Call has to write the whole member call with its EndParms, as EndSkip follows directly.
	// ResultSize is the byte size of the call's result, or 0 for a statement.
	A.Token(EX_Context).InstanceVar(Object).ContextMember(ResultSize);
	Call(A);
	A.EndSkip();
}

// Level.Game.<Call>.
void InGame(FScriptAssembler& A, BYTE ResultSize, const FPhysFxPiece& Call)
{
	UProperty* LevelProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	UProperty* GameProp = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("Game"));
	// Two nested contexts: the inner one reads Game from Level, the outer one runs Call on that
	// game info. The inner size is a pointer's, the outer one is that of Call's result.
	A.Token(EX_Context).Token(EX_Context).InstanceVar(LevelProp).ContextMember(sizeof(UObject*));
	A.InstanceVar(GameProp).EndSkip().ContextMember(ResultSize);
	Call(A);
	A.EndSkip();
}

// PostBeginPlay: GotoState(State).
UBOOL StartInState(FScriptClassBuilder& B, const TCHAR* State)
{
	UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler Q;
	// The label argument is left out, so the state starts at its "Begin" label. This is why
	// OpenProbe gives its label that very name.
	Q.Native(113).NameConst(FName(State)).Nothing().EndParms();
	Q.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	return Post && B.SetCode(Post, Q);
}

// An event of one actor parameter (or none) that logs "<Tag> <Event>".
UBOOL LoggingEvent(FScriptClassBuilder& B, const TCHAR* Tag, const TCHAR* Event, UBOOL bActorParm)
{
	UFunction* F = B.AddFunction(Event);
	if (!F)
		return 0;
	// An overriding event needs the parameters of the function it overrides: Touch and UnTouch
	// take the other actor, Destroyed takes none.
	if (bActorParm)
		B.AddParm(F, TEXT("Other"), FSkType::Object(AActor::StaticClass()));
	FScriptAssembler A;
	ProbeLog(A, Tag, Event);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	return B.SetCode(F, A);
}

// A probe's logging events, its start in State and the opening of the
// state's code: the Begin label and a sleep of Delay seconds. Null (with
// Error) when the class could not take them.
UState* OpenProbe(FScriptClassBuilder& B, const TCHAR* Tag, const TCHAR* State,
                  std::initializer_list<std::pair<const TCHAR*, UBOOL>> Events, FLOAT Delay, FScriptAssembler& A,
                  FSkLabel& Begin, FString& Error)
{
	// The state doesn't exist yet at this point. The emitted code refers to it by name only, so
	// AddState can follow below.
	UBOOL bOk = StartInState(B, State);
	// After a failure no further event is added, so the builder's error text still belongs to the
	// step that failed.
	for (const auto& E : Events)
		bOk = bOk && LoggingEvent(B, Tag, E.first, E.second);
	if (!bOk)
	{
		Error = FString::Printf(TEXT("%s: %s"), Tag, *B.GetError());
		return nullptr;
	}
	// Begin and A are handed back to the caller, which appends the rest of the state's code to A
	// and passes both to CloseProbe.
	Begin = A.NewLabel(TEXT("Begin"));
	A.Bind(Begin);
	A.Native(256).FloatConst(Delay).EndParms();
	return B.AddState(State);
}

// Stops the state code, gives it its label table and finishes the class.
UBOOL CloseProbe(FScriptClassBuilder& B, UState* State, FScriptAssembler& A, FSkLabel Begin, FString& Error)
{
	// Ends the state's code, so execution doesn't run on past the last statement.
	A.Token(EX_Stop);
	TArray<FSkLabel> Labels;
	Labels.AddItem(Begin);
	// The label table lets the state find Begin by name. It has to be attached before the class is
	// finished.
	B.SetStateCode(State, A, A.LabelTable(Labels));
	return appFinishScriptClass(B, Error);
}

UBOOL MakeNativeProbe(const TCHAR* Pkg, FString& Error)
{
	guard(MakeNativeProbe);
	const TCHAR* Tag = TEXT("NativeProbe");
	UClass* Actor = AActor::StaticClass();
	// Records only the first missing function and lets the lookups go on, so that one test of
	// Error after the last of them is enough. Error has to be empty on entry, since any older text
	// would count as a failure there.
	auto Func = [&](UClass* Class, const TCHAR* Name) -> UFunction*
	{
		UFunction* F = FindField<UFunction>(Class, Name);
		if (!F && !Error.Len())
			Error = FString::Printf(TEXT("NativeProbe: %s declares no %s"), Class->GetName(), Name);
		return F;
	};
	UFunction* OnlyAffectPawns = Func(Actor, TEXT("OnlyAffectPawns"));
	UFunction* SetDrawScale = Func(Actor, TEXT("SetDrawScale"));
	UFunction* SetDrawScale3D = Func(Actor, TEXT("SetDrawScale3D"));
	UFunction* SetDrawType = Func(Actor, TEXT("SetDrawType"));
	UFunction* SetStaticMesh = Func(Actor, TEXT("SetStaticMesh"));
	UFunction* Sphere = Func(Actor, TEXT("GetRenderBoundingSphere"));
	UFunction* Console = Func(Actor, TEXT("ConsoleCommand"));
	UFunction* Copy = Func(Actor, TEXT("CopyObjectToClipboard"));
	UFunction* Speak = Func(Actor, TEXT("TextToSpeech"));
	UFunction* DebugClock = Func(Actor, TEXT("DebugClock"));
	UFunction* DebugUnclock = Func(Actor, TEXT("DebugUnclock"));
	UFunction* Clock = Func(Actor, TEXT("Clock"));
	UFunction* UnClock = Func(Actor, TEXT("UnClock"));
	UFunction* ResetFilter = Func(Actor, TEXT("ResetStaticFilterState"));
	UFunction* Hidden = Func(Actor, TEXT("ShouldBeHidden"));
	UFunction* Supported = Func(Actor, TEXT("ForceFeedbackSupported"));
	UFunction* Encompasses = Func(AVolume::StaticClass(), TEXT("Encompasses"));
	UFunction* NetworkNumber = Func(AGameInfo::StaticClass(), TEXT("GetNetworkNumber"));
	UFunction* ParseKill = Func(AGameInfo::StaticClass(), TEXT("ParseKillMessage"));
	UFunction* Grammar = Func(AGameInfo::StaticClass(), TEXT("LoadSRGrammar"));
	UFunction* InitFires = Func(AWeapon::StaticClass(), TEXT("InitWeaponFires"));
	UStruct* SphereStruct = FindObject<UStruct>(UObject::StaticClass(), TEXT("Sphere"));
	UStruct* VectorStruct = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	UStruct* RotatorStruct = FindObject<UStruct>(UObject::StaticClass(), TEXT("Rotator"));
	if (Error.Len())
		return 0;
	if (!SphereStruct || !VectorStruct || !RotatorStruct)
	{
		Error = TEXT("NativeProbe: no Sphere, Vector or Rotator");
		return 0;
	}

	// Created only after the lookups have succeeded, so the function pointers used below are known
	// not to be null.
	FScriptClassBuilder B(Pkg, Tag, Actor);
	const FSkType Vec = FSkType::StructOf(VectorStruct);
	// The map generator fills this property, the next three, Home and Outside by name on the
	// placed probe. A name changed here has to change there too, or the map isn't built.
	UProperty* Volume = B.AddProperty(TEXT("ProbeVolume"), FSkType::Object(AVolume::StaticClass()));
	UProperty* HalfTurn = B.AddProperty(TEXT("HalfTurnZone"), FSkType::Object(AWarpZoneInfo::StaticClass()));
	UProperty* UnitZone = B.AddProperty(TEXT("UnitZone"), FSkType::Object(AWarpZoneInfo::StaticClass()));
	UProperty* Weapon = B.AddProperty(TEXT("ProbeWeapon"), FSkType::Object(AWeapon::StaticClass()));
	UProperty* Home = B.AddProperty(TEXT("Home"), Vec);
	UProperty* Outside = B.AddProperty(TEXT("Outside"), Vec);
	// State code can't declare locals, so this and the other working values are properties of the
	// probe.
	UProperty* Loc = B.AddProperty(TEXT("WarpLoc"), Vec);
	UProperty* Vel = B.AddProperty(TEXT("WarpVel"), Vec);
	UProperty* Rot = B.AddProperty(TEXT("WarpRot"), FSkType::StructOf(RotatorStruct));
	UProperty* Bounds = B.AddProperty(TEXT("Bounds"), FSkType::StructOf(SphereStruct));
	UProperty* Timing = B.AddProperty(TEXT("Timing"), FSkType::Float());
	UProperty* Text = B.AddProperty(TEXT("Answer"), FSkType::String());
	UProperty* OnlyPawns = FindField<UProperty>(Actor, TEXT("bOnlyAffectPawns"));
	UProperty* DrawScaleProp = FindField<UProperty>(Actor, TEXT("DrawScale"));
	UProperty* LocationProp = FindField<UProperty>(Actor, TEXT("Location"));
	UProperty* RotationProp = FindField<UProperty>(Actor, TEXT("Rotation"));
	FScriptAssembler A;
	FSkLabel Begin;
	UState* Probing =
	    OpenProbe(B, Tag, TEXT("Probing"), {{TEXT("Touch"), 1}, {TEXT("UnTouch"), 1}}, 0.5f, A, Begin, Error);
	if (!Probing)
		return 0;

	// SetCollision: off, on (a touch begins with the actor beside), kept
	// (nothing), off (the touch ends), on.
	const struct
	{
		const TCHAR* Marker;
		INT Collide; // -1: left out
	} Switches[] = {{TEXT("SetCollision false 1"), 0}, {TEXT("SetCollision true 1"), 1}, {TEXT("SetCollision keep"), -1},
	                {TEXT("SetCollision false 2"), 0}, {TEXT("SetCollision true 2"), 1}};
	for (const auto& S : Switches)
	{
		// Logged before the switch, so that a Touch or UnTouch line caused by it follows its
		// marker in the log.
		ProbeLog(A, Tag, S.Marker);
		A.Native(262);
		// An argument left out tells the native to keep the present setting, which differs from
		// passing false. The two blocking arguments are left out in every case.
		if (S.Collide < 0)
			A.Nothing();
		else if (S.Collide)
			A.True();
		else
			A.False();
		A.Nothing().Nothing().EndParms();
	}
	ProbeLog(A, Tag, TEXT("SetCollision done"));

	// OnlyAffectPawns(true), its flag, and back.
	A.FinalFunction(OnlyAffectPawns).True().EndParms();
	// A bool property is one bit of a shared word, so it is read through BoolVar and not as a
	// plain instance variable.
	ProbeLog(A, Tag, TEXT("OnlyAffectPawns "),
	         AsString(CST_BoolToString, [&](FScriptAssembler& X) { X.BoolVar(EX_InstanceVariable, OnlyPawns); }));
	A.FinalFunction(OnlyAffectPawns).False().EndParms();

	// SetCollisionSize(30, 40): true.
	ProbeLog(A, Tag, TEXT("SetCollisionSize "),
	         AsString(CST_BoolToString,
	                  [](FScriptAssembler& X) { X.Native(283).FloatConst(30.f).FloatConst(40.f).EndParms(); }));

	// The drawing setters, ending at draw scale 1.
	A.FinalFunction(SetDrawScale).FloatConst(1.5f).EndParms();
	ProbeLog(A, Tag, TEXT("SetDrawScale "), PhysFxString(CST_FloatToString, DrawScaleProp));
	A.FinalFunction(SetDrawScale3D).VectorConst(1.f, 1.f, 1.f).EndParms();
	A.FinalFunction(SetDrawType).ByteConst(1).EndParms();
	A.FinalFunction(SetStaticMesh).NoObject().EndParms();
	// Back to 1 before the bounding sphere is taken, so that the 1.5 from above can't affect it.
	A.FinalFunction(SetDrawScale).FloatConst(1.f).EndParms();
	ProbeLog(A, Tag, TEXT("SetDrawScale3D SetDrawType SetStaticMesh done"));

	// The render bounding sphere: the cylinder's (radius 50) at the probe.
	A.Token(EX_Let).InstanceVar(Bounds).FinalFunction(Sphere).EndParms();
	// Builds the text of one sphere component. M is a local of this lambda, so the inner one
	// copies it to stay valid until the log is written.
	auto Member = [&](const TCHAR* Name)
	{
		UProperty* M = FindField<UProperty>(SphereStruct, Name);
		return AsString(CST_FloatToString,
		                [M, Bounds](FScriptAssembler& X) { X.Token(EX_StructMember).Object(M).InstanceVar(Bounds); });
	};
	// W is the radius. The cylinder set by SetCollisionSize has radius 30 and half height 40, and
	// sqrt(900 + 1600) = 50, so new sizes there change this line.
	PhysFxLog(A, {PhysFxText(TEXT("NativeProbe GetRenderBoundingSphere ")), Member(TEXT("X")), PhysFxText(TEXT(" ")),
	              Member(TEXT("Y")), PhysFxText(TEXT(" ")), Member(TEXT("Z")), PhysFxText(TEXT(" ")),
	              Member(TEXT("W"))});

	// The volume holds the probe; not once it stands outside.
	auto LogEncompasses = [&]
	{
		ProbeLog(A, Tag, TEXT("Encompasses "),
		         AsString(CST_BoolToString,
		                  [&](FScriptAssembler& X)
		                  {
			                  InContext(X, Volume, 4,
			                            [&](FScriptAssembler& Y) { Y.FinalFunction(Encompasses).Self().EndParms(); });
		                  }));
	};
	LogEncompasses();
	A.Native(267).InstanceVar(Outside).EndParms();
	LogEncompasses();
	// The probe has to be home again before its Location is copied for the warps; otherwise the
	// unit zone's line would show the outside point.
	A.Native(267).InstanceVar(Home).EndParms();

	// The warps: velocity (1, 0, 0) through the half turn and back; the
	// probe's location through the unit zone.
	A.Token(EX_Let).InstanceVar(Loc).InstanceVar(LocationProp);
	A.Token(EX_Let).InstanceVar(Vel).VectorConst(1.f, 0.f, 0.f);
	A.Token(EX_Let).InstanceVar(Rot).InstanceVar(RotationProp);
	// The natives write their results back into Loc, Vel and Rot, so each call starts from what
	// the last one left. The probe's own location and rotation are only copied and don't change.
	auto Carry = [&](UProperty* Zone, INT Number)
	{
		InContext(A, Zone, 0,
		          [&](FScriptAssembler& X)
		          { X.Native(Number).InstanceVar(Loc).InstanceVar(Vel).InstanceVar(Rot).EndParms(); });
	};
	// The half turn makes (1, 0, 0) into (-1, 0, 0), and the opposite call after it restores (1,
	// 0, 0). Loc is turned and restored along with it, which is why the unit zone below still gets
	// the probe's location.
	Carry(HalfTurn, 315);
	ProbeLog(A, Tag, TEXT("UnWarp "), PhysFxString(CST_VectorToString, Vel));
	Carry(HalfTurn, 314);
	ProbeLog(A, Tag, TEXT("Warp "), PhysFxString(CST_VectorToString, Vel));
	// Unit coordinates change nothing, so this logs the point that went in, (100, 50, -20).
	Carry(UnitZone, 315);
	ProbeLog(A, Tag, TEXT("UnWarp unit "), PhysFxString(CST_VectorToString, Loc));

	// A console command's output.
	A.Token(EX_Let).InstanceVar(Text).FinalFunction(Console).StringConst(TEXT("get IpDrv.TcpNetDriver ConnectionTimeout"));
	A.Nothing().EndParms();
	ProbeLog(A, Tag, TEXT("ConsoleCommand "), [&](FScriptAssembler& X) { X.InstanceVar(Text); });

	// The clipboard, speech (no viewport on a server), timing, the filter
	// state and the hidden-class test.
	A.FinalFunction(Copy).Self().EndParms();
	// Where a call has no result to print, a "done" line after it shows that the state code got
	// past it.
	ProbeLog(A, Tag, TEXT("CopyObjectToClipboard done"));
	A.FinalFunction(Speak).StringConst(TEXT("hello")).FloatConst(0.5f).EndParms();
	ProbeLog(A, Tag, TEXT("TextToSpeech done"));
	A.FinalFunction(DebugClock).EndParms();
	A.FinalFunction(DebugUnclock).EndParms();
	A.Token(EX_Let).InstanceVar(Timing).FloatConst(0.f);
	A.FinalFunction(Clock).InstanceVar(Timing).EndParms();
	A.FinalFunction(UnClock).InstanceVar(Timing).EndParms();
	// The measured time differs between runs, so the log holds only whether it is at least zero,
	// which gives a text that can be compared.
	ProbeLog(A, Tag, TEXT("UnClock "),
	         AsString(CST_BoolToString,
	                  [&](FScriptAssembler& X)
	                  { X.Native(N_GreaterEqual_FloatFloat).InstanceVar(Timing).FloatConst(0.f).EndParms(); }));
	A.FinalFunction(ResetFilter).EndParms();
	ProbeLog(A, Tag, TEXT("ShouldBeHidden "),
	         AsString(CST_BoolToString, [&](FScriptAssembler& X) { X.FinalFunction(Hidden).EndParms(); }));

	// Force feedback: every routine, and never supported.
	A.Native(566).StringConst(TEXT("Hit")).EndParms();
	A.Native(567).Nothing().EndParms();
	A.Native(568).StringConst(TEXT("Spring")).FloatConst(0.5f).FloatConst(-0.25f).EndParms();
	A.Native(569).StringConst(TEXT("Base")).Nothing().Nothing().Nothing().EndParms();
	ProbeLog(A, Tag, TEXT("ForceFeedbackSupported "),
	         AsString(CST_BoolToString, [&](FScriptAssembler& X) { X.FinalFunction(Supported).Nothing().EndParms(); }));

	// The game info's natives.
	A.Token(EX_Let).InstanceVar(Text);
	// Completes the assignment opened just before: the let has its target and this call supplies
	// the value. %k stands for the killer and %o for the victim, so Answer becomes "Ann killed
	// Bob".
	InGame(A, sizeof(FString),
	       [&](FScriptAssembler& X)
	       {
		       X.FinalFunction(ParseKill).StringConst(TEXT("Ann")).StringConst(TEXT("Bob"));
		       X.StringConst(TEXT("%k killed %o")).EndParms();
	       });
	ProbeLog(A, Tag, TEXT("ParseKillMessage "), [&](FScriptAssembler& X) { X.InstanceVar(Text); });
	A.Token(EX_Let).InstanceVar(Text);
	InGame(A, sizeof(FString), [&](FScriptAssembler& X) { X.FinalFunction(NetworkNumber).EndParms(); });
	ProbeLog(A, Tag, TEXT("GetNetworkNumber "), [&](FScriptAssembler& X) { X.InstanceVar(Text); });
	// No assignment precedes this call, so its result size is 0.
	InGame(A, 0, [&](FScriptAssembler& X) { X.FinalFunction(Grammar).StringConst(TEXT("<grammar/>")).EndParms(); });
	ProbeLog(A, Tag, TEXT("LoadSRGrammar done"));

	// The weapon's fire modes (it has none).
	InContext(A, Weapon, 0, [&](FScriptAssembler& X) { X.FinalFunction(InitFires).EndParms(); });
	ProbeLog(A, Tag, TEXT("InitWeaponFires done"));

	// The last line of the sequence; a log without it shows that the state code stopped earlier,
	// after the last line it does hold.
	ProbeLog(A, Tag, TEXT("finished"));
	return CloseProbe(B, Probing, A, Begin, Error);
	unguard;
}

// The debug-drawing probe: after half a second, DEBUGDRAW_PROBE_CALLS
// one-frame and as many staying debug lines in one go, then its log line.
constexpr INT DEBUGDRAW_PROBE_CALLS = 100000;

UBOOL MakeDebugDrawProbe(const TCHAR* Pkg, FString& Error)
{
	guard(MakeDebugDrawProbe);
	const TCHAR* Tag = TEXT("DebugDrawProbe");
	UFunction* Line = FindField<UFunction>(AActor::StaticClass(), TEXT("DrawDebugLine"));
	UFunction* Staying = FindField<UFunction>(AActor::StaticClass(), TEXT("DrawStayingDebugLine"));
	if (!Line || !Staying)
	{
		Error = TEXT("DebugDrawProbe: Actor declares no DrawDebugLine or DrawStayingDebugLine");
		return 0;
	}
	FScriptClassBuilder B(Pkg, Tag, AActor::StaticClass());
	// Both the loop's counter and the number logged at the end.
	UProperty* Count = B.AddProperty(TEXT("Calls"), FSkType::Int());
	FScriptAssembler A;
	FSkLabel Begin;
	UState* Drawing = OpenProbe(B, Tag, TEXT("Drawing"), {}, 0.5f, A, Begin, Error);
	if (!Drawing)
		return 0;
	// for (Calls = 0; Calls < N; ++Calls) { DrawDebugLine(...); DrawStayingDebugLine(...); }
	A.Token(EX_Let).InstanceVar(Count).IntConst(0);
	const FSkLabel Loop = A.NewLabel(), Done = A.NewLabel();
	A.Bind(Loop);
	// The test comes before the body, so the body runs for 0 to 99,999 and Calls holds 100,000
	// when the jump to Done is taken.
	A.JumpIfNot(Done).Native(N_Less_IntInt).InstanceVar(Count).IntConst(DEBUGDRAW_PROBE_CALLS).EndParms();
	// This loop runs while the code is being assembled and puts one call of each function into the
	// script loop's body. The script thus draws 200,000 lines in all, though it logs 100,000
	// passes.
	for (UFunction* F : {Line, Staying})
	{
		A.FinalFunction(F).VectorConst(0.f, 0.f, 0.f).VectorConst(100.f, 0.f, 0.f);
		// The colour as red, green and blue bytes: pure red.
		A.ByteConst(255).ByteConst(0).ByteConst(0).EndParms();
	}
	A.Native(N_PreIncrement_Int).InstanceVar(Count).EndParms();
	A.Jump(Loop);
	A.Bind(Done);
	ProbeLog(A, Tag, TEXT("calls "), PhysFxString(CST_IntToString, Count));
	return CloseProbe(B, Drawing, A, Begin, Error);
	unguard;
}

UBOOL MakeNativeErrorProbe(const TCHAR* Pkg, FString& Error)
{
	guard(MakeNativeErrorProbe);
	const TCHAR* Tag = TEXT("NativeErrorProbe");
	FScriptClassBuilder B(Pkg, Tag, AActor::StaticClass());
	FScriptAssembler A;
	FSkLabel Begin;
	// Destroyed is logged because Error, called in the state, destroys its actor; the log line
	// proves that this happened.
	UState* Failing = OpenProbe(B, Tag, TEXT("Failing"), {{TEXT("Destroyed"), 0}}, 1.f, A, Begin, Error);
	if (!Failing)
		return 0;
	A.Native(233).StringConst(TEXT("done")).EndParms();
	return CloseProbe(B, Failing, A, Begin, Error);
	unguard;
}
} // namespace

UBOOL appMakeNativeProbeClasses(const TCHAR* Pkg, FString& Error)
{
	// Stops at the first class that fails, so Error describes that class. The later ones depend on
	// this as well: MakeNativeProbe treats text in Error as its own failure.
	return MakeNativeProbe(Pkg, Error) && MakeNativeErrorProbe(Pkg, Error) && MakeDebugDrawProbe(Pkg, Error);
}

UBOOL appGenerateNativeFixture(const FContentContext& Context)
{
	guard(appGenerateNativeFixture);
	UPackage* Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
	// Yields null for each class when the package itself is missing, so the one test below covers
	// both cases.
	auto GameClass = [Game](const TCHAR* Name) { return Game ? FindObject<UClass>(Game, Name) : nullptr; };
	UClass* Probe = GameClass(TEXT("NativeProbe"));
	UClass* ErrorProbe = GameClass(TEXT("NativeErrorProbe"));
	UClass* DrawProbe = GameClass(TEXT("DebugDrawProbe"));
	UClass* VolumeClass = GameClass(TEXT("TestVolume"));
	UClass* Neighbour = GameClass(TEXT("TestActor"));
	UClass* WeaponClass = GameClass(TEXT("TestWeapon"));
	if (!Probe || !ErrorProbe || !DrawProbe || !VolumeClass || !Neighbour || !WeaponClass)
	{
		Context.Report->Log(TEXT("NativeFixture: the TestGame classes are not made"));
		return 0;
	}
	// There is no return between here and the line that restores the value. A new step should
	// report failure through bOk and not leave early, or the changed naming would stay in force
	// for whatever is generated next.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("NativeFixture"));
	ULevel* Level = appStartMapLevel(Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_RoomUnzoned, Pkg, Error);
	// Built only when the room was, so testing Box alone is enough for both models.
	UModel* Box = Room ? appBspKitBuild(BSPKIT_Box, Pkg, Error) : nullptr;
	// Keeps the text of the first failure only. The actors are tested together once all have been
	// tried, so no result may be used before that test.
	auto Spawn = [&](UClass* Class, const FVector& Where) -> AActor*
	{
		AActor* A = Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1);
		if (!A && !Error.Len())
			Error = FString::Printf(TEXT("could not place %s"), Class->GetName());
		return A;
	};
	UBOOL bOk = Box && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		// The level gets its room before any actor is spawned into it.
		Level->Model = Room;
		ALevelInfo* Info = Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		Info->DefaultGameType = TEXT("TestGame.TestGame");
		AActor* Start = Spawn(APlayerStart::StaticClass(), FVector(-256, -256, -128));
		// At the origin, so that the box brush's own coordinates are also its world coordinates
		// and the bounds hold as they stand.
		AActor* Volume = Spawn(VolumeClass, FVector(0, 0, 0));
		AWarpZoneInfo* Unit = static_cast<AWarpZoneInfo*>(Spawn(AWarpZoneInfo::StaticClass(), FVector(-200, 200, 0)));
		AWarpZoneInfo* Half = static_cast<AWarpZoneInfo*>(Spawn(AWarpZoneInfo::StaticClass(), FVector(-200, -200, 0)));
		AActor* Weapon = Spawn(WeaponClass, FVector(-100, 0, 0));
		// Only 10 units from the probe, while the two radii of 20 set below add up to 40. The
		// cylinders overlap, so switching the probe's collision on starts a touch without any
		// movement.
		AActor* Beside = Spawn(Neighbour, NativeFxHome + FVector(10, 0, 0));
		AActor* P = Spawn(Probe, NativeFxHome);
		AActor* E = Spawn(ErrorProbe, FVector(-100, -100, 0));
		AActor* D = Spawn(DrawProbe, FVector(-100, 100, 0));
		bOk = Start && Volume && Unit && Half && Weapon && Beside && P && E && D;
		if (bOk)
		{
			appFixtureSetBrush(Volume, Box);
			Unit->WarpCoords = GMath.UnitCoords;
			// Origin, then the X, Y and Z axes: X and Y are reversed and Z is kept, which is a
			// half turn about Z.
			Half->WarpCoords = FCoords(FVector(0, 0, 0), FVector(-1, 0, 0), FVector(0, -1, 0), FVector(0, 0, 1));
			for (AActor* Solid : {Beside, P})
			{
				Solid->bCollideActors = 1;
				Solid->bBlockExtentChecks = 1;
				Solid->CollisionRadius = 20.f;
				Solid->CollisionHeight = 20.f;
			}
			// Writes the pointer straight into the placed probe's memory at the property's offset.
			// The typed lookup finds object properties only; an unknown name returns 0 and so
			// fails the build.
			auto SetObject = [&](const TCHAR* Name, UObject* Value)
			{
				UObjectProperty* Prop = FindField<UObjectProperty>(Probe, Name);
				if (Prop)
					*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(P) + Prop->Offset) = Value;
				return Prop != nullptr;
			};
			// This lookup accepts a property of any type and the write covers a whole FVector, so
			// Name has to be that of a vector property.
			auto SetVector = [&](const TCHAR* Name, const FVector& Value)
			{
				UProperty* Prop = FindField<UProperty>(Probe, Name);
				if (Prop)
					*reinterpret_cast<FVector*>(reinterpret_cast<BYTE*>(P) + Prop->Offset) = Value;
				return Prop != nullptr;
			};
			bOk = SetObject(TEXT("ProbeVolume"), Volume) && SetObject(TEXT("HalfTurnZone"), Half) &&
			      SetObject(TEXT("UnitZone"), Unit) && SetObject(TEXT("ProbeWeapon"), Weapon) &&
			      SetVector(TEXT("Home"), NativeFxHome) && SetVector(TEXT("Outside"), NativeFxOutside);
		}
		// Saved only when every actor and property is in place, so a failed build writes no map.
		bOk = bOk && appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/NativeFixture.krv"), 0, Level);
	}
	GTransientNaming = SavedNaming;
	// A property that wasn't found sets no Error text, so the general message stands in for it.
	if (!bOk)
		Context.Report->Logf(TEXT("NativeFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
