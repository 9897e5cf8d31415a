// The craft fixture: the package "CraftGame" (System/CraftGame.q) over the
// vehicle mode's package, and the map "CraftFixture"
// (Maps/CraftFixture.krv): a long lane (X -2000..6000, Y -400..400, floor
// at Z -256) whose east end is a wall, and a target post beside the lane.
//
// TestCar: a wheeled craft on Animations/Buggy.qkx (torque and steering
// curves, four forward gears, all four wheels powered) carrying TestTurret
// (a turret weapon on Animations/Turret.qkx, bones TurretYaw, TurretPitch,
// Muzzle) and one gunner seat (TestSeat) with a turret of its own. It logs
// "Jumping", "TakeImpactDamage <magnitude>" and "CheckReset" when they are
// raised, keeps ImpactTicksLeft at 3 while its body reports an impact, and
// once a second logs "TestCar at X,Y,Z vel V gear G rpm R gun P,Y,R seat
// P,Y,R yaw Y peak Z rot P,Y,R clock H:M:S.MS" (ForwardVel, Gear,
// EngineRPM, both guns' CurrentAim,
// its yaw and the highest Z of its origin since the last "Jumping").
// TestTurret logs "AttemptFire" when asked to fire and then waits a second.
// CarDriver: a plain controller in the car's seat that plays timed inputs,
// fire held all along with its focus on the post, logging each phase
// ("CarDriver throttle" 4 s, "CarDriver release" 1 s, "CarDriver brake"
// (throttle -1 held 5 s: braking, then backing), "CarDriver coast" 1 s,
// "CarDriver rise" (rise -1 held 1 s), "CarDriver jump" 2 s, then
// "CarDriver wall": full throttle until the wall). A bot in the gunner
// seat is focused on the post.
//
// North of the lane an airfield (X -2000..6000, Y 600..1400, 3000 high):
// TestTread, a tread craft that TreadDriver turns on the spot ("TreadDriver
// turn", steering 1 held 6 s, then "TreadDriver stop"); TestPlane, a plane
// craft (lift and drag curves) at the west end of its runway that
// PlaneDriver flies at full throttle ("PlaneDriver throttle"). Each logs
// once a second "TestTread at X,Y,Z rot P,Y,R OutputThrottle T
// OutputSteering S clock H:M:S.MS" and "TestPlane at X,Y,Z rot P,Y,R
// CurrentThrust T clock H:M:S.MS".
// On a lane of their own (Y 250): TestHover, a hover craft on four
// downward repulsors (its KParams), and TestChopper, a chopper without
// gravity (GravityScale 0), each logging "<Name> at X,Y,Z out O rot P,Y,R
// clock H:M:S.MS" once a second (OutputThrust, OutputRise). HoverDriver drives 4 s ("HoverDriver
// drive"), then leaves the seat ("HoverDriver leave", bDriving off, 4 s);
// ChopperDriver holds rise 0 for 5 s ("ChopperDriver hold"), rise 1 for
// 2 s ("ChopperDriver climb"), rise 0 for 1 s ("ChopperDriver stop"); both
// log "<Name> done". The level's StallZ lies above the ceiling.
//
// In the airfield's east (X 1300..2000, Y 1100) a web: TestWebLauncher
// logs "TestWebLauncher fire" ten seconds in (time for a client to join
// and watch), spawns a TestWebLeader and calls its Fire, which sets the
// web up as a weapon's script does: LaunchTime, ProjTeam 1, the leader
// itself as ball 0 (ProjNumber 0, Leader itself), four TestWebBall spawned
// abreast 80 apart along Y (ProjNumber 1 to 4, the middle one straight at
// the tread, each led by the leader), the list Projectiles in that order,
// then every ball's flight (projectile physics at 800 a second east) and
// its timer. The web's tuning (springs, drag, gravity curve, the pull of
// TestTread's vehicles within 120, any team) is the leader's defaults;
// the target is ParkedTread, a TestTread without driver or timer. The
// balls are replicated to every client as simulated proxies with position
// updates (bSendMovement, bSimulatedPositionUpdates, bRelevantToAll), so
// that a client spawns its own copies, follows their flight and loses them
// with the server's; each copy's simulated Tick puts it in its leader's
// list at its number, so the client's own update of the web pulls and
// springs its copies too. Each ball logs every 0.1 s "TestWebBall <ProjNumber>
// at X,Y,Z bSucked True|False clock H:M:S.MS" (the clock of the tick that
// left it there); one that hits or touches (not another ball) sticks to it
// (AttachedTo, no physics) and logs "TestWebBall <ProjNumber> stuck to
// <its Tag>". "DetonateWeb" logs
// "DetonateWeb clock H:M:S.MS" and ends the web: the balls destroyed, the
// leader last. A still web (the package's own leader and one ball, no
// timer lines) lies 200 in front of the player start across its view at
// eye height (X -1700, Y 260 and 340, Z -196), its beam drawn from the
// first ball to the second.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "CraftFixtureLayout.h"
#include "FixtureWriting.h"
#include "ScriptWriting.h"
#include "ZrBeamEmitter.h"
#include "ZrKarma.h"
#include "ZrParticleSystem.h"
#include "ZrVehicleMode.h"

#include <vector>

namespace
{
const FLOAT CraftFxFloor = CRAFTFX_FLOOR;
// The buggy's wheel centres lie 8 below the actor, radius 14.
const FLOAT CraftFxRide = 22.f;
const FVector CraftFxCarStart(-1700.f, -150.f, CraftFxFloor + CraftFxRide + 1.f);
const FVector CraftFxPost(1500.f, 330.f, CraftFxFloor + 100.f);
// The web's parked target, and where its middle ball starts.
const FVector CraftFxParkedTread(2000.f, 1100.f, CraftFxFloor + 13.f);
const FVector CraftFxWebStart(1300.f, 1100.f, CraftFxFloor + 20.f);
const INT CraftFxWebBalls = 5;
// The fired web: its balls this far apart along Y (the springs' rest),
// flying east at this speed, of this team; fired this many seconds into
// the level (time for a client to join and watch it), its leader spawned
// this far from the launcher.
const FLOAT CraftFxWebSpacing = 80.f;
const FLOAT CraftFxWebSpeed = 800.f;
const BYTE CraftFxWebTeam = 1;
const FLOAT CraftFxWebFireAt = 10.f;
const FVector CraftFxWebLeaderOffset(100.f, -CraftFxWebSpacing * (CraftFxWebBalls / 2), 0.f);
// The still web (Inc/CraftFixtureLayout.h).
const FLOAT CraftFxStillWebX = CRAFTFX_STILL_WEB_X;
const FLOAT (&CraftFxStillWebY)[2] = CRAFTFX_STILL_WEB_Y;
const FLOAT CraftFxStillWebZ = CRAFTFX_STILL_WEB_Z;
const BYTE (&GCraftFxBeamColour)[3] = CRAFTFX_BEAM_COLOUR;

enum : INT
{
	CFX_N_GotoState = 113,
	CFX_N_Sleep = 256,
	CFX_N_Less_FloatFloat = 176,
	CFX_N_VSize = 225,
	CFX_N_SetPhysics = 3970,
	CFX_N_Add_VectorVector = 215,
	CFX_N_Destroy = 279,
};
// A script function native code calls by name.
const DWORD CFX_FUNC_Event = 0x00000800;

// A field of an object by its script name (the tables of the craft and
// the weapon pawn are read by name); null when the class has none.
template <class T>
T* CraftFxField(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = Obj ? appFindScriptField(Obj->GetClass(), Name) : nullptr;
	return P ? reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset) : nullptr;
}
template <class T>
void CraftFxSet(UObject* Obj, const TCHAR* Name, T Value)
{
	if (T* F = CraftFxField<T>(Obj, Name))
		*F = Value;
}
void CraftFxSetBool(UObject* Obj, const TCHAR* Name, UBOOL Value)
{
	UProperty* P = Obj ? appFindScriptField(Obj->GetClass(), Name) : nullptr;
	if (!P || !P->IsA(UBoolProperty::StaticClass()))
		return;
	DWORD* Word = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	const DWORD Mask = static_cast<UBoolProperty*>(P)->BitMask;
	*Word = Value ? (*Word | Mask) : (*Word & ~Mask);
}
void CraftFxCurve(UObject* Obj, const TCHAR* Name, std::initializer_list<std::pair<FLOAT, FLOAT>> Points)
{
	if (FInterpCurve* C = CraftFxField<FInterpCurve>(Obj, Name))
	{
		C->Reset();
		for (const auto& P : Points)
			C->AddPoint(P.first, P.second);
	}
}

// PostBeginPlay goes to the state Name, which this adds.
UState* CraftFxStartIn(FScriptClassBuilder& B, const TCHAR* Name)
{
	UFunction* Post = B.AddFunction(TEXT("PostBeginPlay"));
	FScriptAssembler Q;
	Q.Native(CFX_N_GotoState).NameConst(FName(Name)).Nothing().EndParms();
	Q.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Post, Q);
	return B.AddState(Name);
}
// State's code: A, run from its one label Begin.
void CraftFxStateCode(FScriptClassBuilder& B, UState* State, FScriptAssembler& A, const FSkLabel& Begin)
{
	TArray<FSkLabel> Labels;
	Labels.AddItem(Begin);
	const INT Table = A.LabelTable(Labels);
	B.SetStateCode(State, A, Table);
}

// Log("<Text>" $ string(<float parameter>)) or Log("<Text>").
void CraftFxLogEvent(FScriptClassBuilder& B, const TCHAR* Event, const TCHAR* Text, const TCHAR* FloatParm = nullptr)
{
	UFunction* F = B.AddFunction(Event);
	UProperty* Parm = FloatParm ? B.AddParm(F, FloatParm, FSkType::Float()) : nullptr;
	FScriptAssembler A;
	if (Parm)
		PhysFxLog(A, {PhysFxText(Text), PhysFxString(CST_FloatToString, Parm, 1)});
	else
		PhysFxLog(A, {PhysFxText(Text)});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
}

// " rot P,Y,R clock H:M:S.MS" (without the rotation when bRotation is
// clear): the rotation, and the level's clock (the machine's wall clock at
// the tick, milliseconds as an integer), which a client on the same machine
// reads too, so that the lines of both compare by time.
FPhysFxPiece CraftFxRotAndClock(UBOOL bRotation)
{
	UProperty* Rotation = PhysFxProp(AActor::StaticClass(), TEXT("Rotation"));
	UProperty* LevelProp = PhysFxProp(AActor::StaticClass(), TEXT("Level"));
	std::vector<FPhysFxPiece> Pieces;
	if (bRotation)
		Pieces = {PhysFxText(TEXT(" rot ")), PhysFxString(CST_RotatorToString, Rotation)};
	Pieces.push_back(PhysFxText(TEXT(" clock ")));
	const TCHAR* Clock[] = {TEXT("Hour"), TEXT("Minute"), TEXT("Second"), TEXT("Millisecond")};
	for (INT i = 0; i < 4; i++)
	{
		if (i)
			Pieces.push_back(PhysFxText(i == 3 ? TEXT(".") : TEXT(":")));
		UProperty* Field = PhysFxProp(ALevelInfo::StaticClass(), Clock[i]);
		Pieces.push_back(
		    [LevelProp, Field](FScriptAssembler& A)
		    {
			    A.Token(EX_PrimitiveCast).Byte(CST_IntToString);
			    A.Token(EX_Context).InstanceVar(LevelProp).ContextMember(4).InstanceVar(Field).EndSkip();
		    });
	}
	// Piece0 $ Piece1 $ ...
	return [Pieces](FScriptAssembler& A)
	{
		for (size_t i = 1; i < Pieces.size(); i++)
			A.Native(N_Concat_StrStr);
		for (size_t i = 0; i < Pieces.size(); i++)
		{
			Pieces[i](A);
			if (i)
				A.EndParms();
		}
	};
}

UBOOL MakeTestCar(UClass* Craft, UClass* Seat, FString& Error)
{
	guard(MakeTestCar);
	FScriptClassBuilder B(TEXT("CraftGame"), TEXT("TestCar"), Craft);
	UProperty* KParams = PhysFxProp(AActor::StaticClass(), TEXT("KParams"));
	UProperty* Impact = PhysFxProp(UKarmaParamsCollision::StaticClass(), TEXT("ImpactVector"));
	UProperty* TicksLeft = PhysFxProp(Craft, TEXT("ImpactTicksLeft"));
	UProperty* Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
	UProperty* Weapons = PhysFxProp(Craft, TEXT("Weapons"));
	UProperty* Seats = PhysFxProp(Craft, TEXT("WeaponPawns"));
	UProperty* Aim = PhysFxProp(ASKVWeapon::StaticClass(), TEXT("CurrentAim"));
	UProperty* SeatGun = Seat ? PhysFxProp(Seat, TEXT("Gun")) : nullptr;
	if (!KParams || !Impact || !TicksLeft || !Location || !Weapons || !Seats || !Aim)
	{
		Error = TEXT("TestCar: the vehicle mode's classes have no script side");
		return 0;
	}
	UProperty* PeakZ = B.AddProperty(TEXT("PeakZ"), FSkType::Float());
	UStruct* VectorStruct = FindObject<UStruct>(ANY_PACKAGE, TEXT("Vector"));
	UProperty* VecZ = VectorStruct ? FindField<UProperty>(VectorStruct, TEXT("Z")) : nullptr;
	UProperty* Rotation = PhysFxProp(AActor::StaticClass(), TEXT("Rotation"));
	UStruct* RotatorStruct = FindObject<UStruct>(ANY_PACKAGE, TEXT("Rotator"));
	UProperty* RotYaw = RotatorStruct ? FindField<UProperty>(RotatorStruct, TEXT("Yaw")) : nullptr;
	if (!VecZ || !Rotation || !RotYaw)
	{
		Error = TEXT("TestCar: no Vector.Z or Rotator.Yaw");
		return 0;
	}
	// Jumping: PeakZ = Location.Z; Log("Jumping").
	{
		UFunction* F = B.AddFunction(TEXT("Jumping"));
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(PeakZ).Token(EX_StructMember).Object(VecZ).InstanceVar(Location);
		PhysFxLog(A, {PhysFxText(TEXT("Jumping"))});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	CraftFxLogEvent(B, TEXT("TakeImpactDamage"), TEXT("TakeImpactDamage "), TEXT("ImpactMagnitude"));
	CraftFxLogEvent(B, TEXT("CheckReset"), TEXT("CheckReset"));
	// Tick: if (PeakZ < Location.Z) PeakZ = Location.Z;
	// if (0 < VSize(KarmaParamsCollision(KParams).ImpactVector))
	// ImpactTicksLeft = 3;
	{
		UFunction* F = B.AddFunction(TEXT("Tick"));
		B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler A;
		const FSkLabel Done = A.NewLabel();
		const FSkLabel NotHigher = A.NewLabel();
		A.JumpIfNot(NotHigher).Native(CFX_N_Less_FloatFloat).InstanceVar(PeakZ);
		A.Token(EX_StructMember).Object(VecZ).InstanceVar(Location).EndParms();
		A.Token(EX_Let).InstanceVar(PeakZ).Token(EX_StructMember).Object(VecZ).InstanceVar(Location);
		A.Bind(NotHigher);
		A.JumpIfNot(Done).Native(CFX_N_Less_FloatFloat).FloatConst(0.f).Native(CFX_N_VSize);
		A.Token(EX_Context).Token(EX_DynamicCast).Object(UKarmaParamsCollision::StaticClass()).InstanceVar(KParams);
		A.ContextMember(12).InstanceVar(Impact).EndSkip();
		A.EndParms().EndParms();
		A.Token(EX_Let).InstanceVar(TicksLeft).IntConst(3);
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// Timer: the once-a-second line.
	{
		UFunction* F = B.AddFunction(TEXT("Timer"));
		FScriptAssembler A;
		auto Field = [&](const TCHAR* Name, BYTE Cast) -> FPhysFxPiece
		{
			UProperty* P = PhysFxProp(Craft, Name);
			if (!P)
				return PhysFxText(TEXT("?"));
			return PhysFxString(Cast, P);
		};
		UProperty* Gear = PhysFxProp(Craft, TEXT("Gear"));
		const FPhysFxPiece GunAim = [&](FScriptAssembler& X)
		{
			X.Token(EX_PrimitiveCast).Byte(CST_RotatorToString);
			X.Token(EX_Context).Token(EX_DynArrayElement).IntConst(0).InstanceVar(Weapons);
			X.ContextMember(12).InstanceVar(Aim).EndSkip();
		};
		const FPhysFxPiece SeatAim = [&](FScriptAssembler& X)
		{
			if (!SeatGun)
			{
				X.StringConst(TEXT("?"));
				return;
			}
			X.Token(EX_PrimitiveCast).Byte(CST_RotatorToString);
			X.Token(EX_Context).Token(EX_Context).Token(EX_DynArrayElement).IntConst(0).InstanceVar(Seats);
			X.ContextMember(8).InstanceVar(SeatGun).EndSkip();
			X.ContextMember(12).InstanceVar(Aim).EndSkip();
		};
		PhysFxLog(A, {PhysFxText(TEXT("TestCar at ")), PhysFxString(CST_VectorToString, Location),
		              PhysFxText(TEXT(" vel ")), Field(TEXT("ForwardVel"), CST_FloatToString),
		              PhysFxText(TEXT(" gear ")), Gear ? PhysFxString(CST_IntToString, Gear) : PhysFxText(TEXT("?")),
		              PhysFxText(TEXT(" rpm ")), Field(TEXT("EngineRPM"), CST_FloatToString), PhysFxText(TEXT(" gun ")),
		              GunAim, PhysFxText(TEXT(" seat ")), SeatAim, PhysFxText(TEXT(" yaw ")),
		              [&](FScriptAssembler& X)
		              {
			              X.Token(EX_PrimitiveCast).Byte(CST_IntToString);
			              X.Token(EX_StructMember).Object(RotYaw).InstanceVar(Rotation);
		              },
		              PhysFxText(TEXT(" peak ")), PhysFxString(CST_FloatToString, PeakZ), CraftFxRotAndClock(1)});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error);
	unguard;
}

// AttemptFire(Controller C, bool bAltFire): logs, then waits a second.
UBOOL MakeTestTurret(UClass* Weapon, FString& Error)
{
	guard(MakeTestTurret);
	FScriptClassBuilder B(TEXT("CraftGame"), TEXT("TestTurret"), Weapon);
	UProperty* Countdown = PhysFxProp(Weapon, TEXT("FireCountdown"));
	if (!Countdown)
	{
		Error = TEXT("TestTurret: no FireCountdown");
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("AttemptFire"), CFX_FUNC_Event);
	B.AddParm(F, TEXT("C"), FSkType::Object(AController::StaticClass()));
	B.AddParm(F, TEXT("bAltFire"), FSkType::Bool());
	B.AddReturn(F, FSkType::Bool());
	FScriptAssembler A;
	PhysFxLog(A, {PhysFxText(TEXT("AttemptFire"))});
	A.Token(EX_Let).InstanceVar(Countdown).FloatConst(1.f);
	A.Token(EX_Return).Token(EX_True).Token(EX_EndOfScript);
	B.SetCode(F, A);
	if (!appFinishScriptClass(B, Error))
		return 0;
	// The turret follows its aim: the weapon's tick takes the tracking flag
	// from the class defaults.
	UClass* C = B.GetClass();
	for (const TCHAR* Flag : {TEXT("bTracksAim"), TEXT("bInstantAim"), TEXT("bActive")})
		if (UProperty* P = appFindScriptField(C, Flag))
			if (P->IsA(UBoolProperty::StaticClass()))
				*reinterpret_cast<DWORD*>(C->GetDefaults() + P->Offset) |= static_cast<UBoolProperty*>(P)->BitMask;
	return 1;
	unguard;
}

// The timed driver: Car is the craft it drives.
UBOOL MakeCarDriver(UClass* Vehicle, FString& Error)
{
	guard(MakeCarDriver);
	UProperty* Throttle = PhysFxProp(AVehicle::StaticClass(), TEXT("ThrottleInput"));
	UProperty* Rise = PhysFxProp(AVehicle::StaticClass(), TEXT("VerticalInput"));
	UProperty* Fire = PhysFxProp(AVehicle::StaticClass(), TEXT("bFireHeld"));
	if (!Throttle || !Rise || !Fire)
	{
		Error = TEXT("CarDriver: the vehicle has no inputs");
		return 0;
	}
	FScriptClassBuilder B(TEXT("CraftGame"), TEXT("CarDriver"), AController::StaticClass());
	UProperty* Car = B.AddProperty(TEXT("Car"), FSkType::Object(Vehicle));
	UState* Driving = CraftFxStartIn(B, TEXT("Driving"));
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	A.Bind(Begin);
	A.Token(EX_LetBool).Token(EX_Context).InstanceVar(Car).ContextMember(4).BoolVar(EX_InstanceVariable, Fire);
	A.EndSkip().Token(EX_True);
	auto Input = [&](UProperty* P, FLOAT Value)
	{
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Car).ContextMember(4).InstanceVar(P).EndSkip().FloatConst(Value);
	};
	auto Phase = [&](const TCHAR* Name, UProperty* P, FLOAT Value, FLOAT Seconds)
	{
		PhysFxLog(A, {PhysFxText(FString(TEXT("CarDriver ")) + Name)});
		Input(P, Value);
		if (Seconds > 0.f)
			A.Native(CFX_N_Sleep).FloatConst(Seconds).EndParms();
	};
	Phase(TEXT("throttle"), Throttle, 1.f, 4.f);
	Phase(TEXT("release"), Throttle, 0.f, 1.f);
	Phase(TEXT("brake"), Throttle, -1.f, 5.f);
	Phase(TEXT("coast"), Throttle, 0.f, 1.f);
	Phase(TEXT("rise"), Rise, -1.f, 1.f);
	Phase(TEXT("jump"), Rise, 0.f, 2.f);
	Phase(TEXT("wall"), Throttle, 1.f, 0.f);
	A.Token(EX_Stop);
	CraftFxStateCode(B, Driving, A, Begin);
	return appFinishScriptClass(B, Error);
	unguard;
}

// A craft class that logs "<Name> at <Location> rot <Rotation>" and the
// named float fields once a second.
UBOOL MakeLoggingCraft(UClass* Craft, const TCHAR* Name, std::initializer_list<const TCHAR*> Fields, FString& Error)
{
	guard(MakeLoggingCraft);
	FScriptClassBuilder B(TEXT("CraftGame"), Name, Craft);
	UProperty* Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
	UProperty* Rotation = PhysFxProp(AActor::StaticClass(), TEXT("Rotation"));
	if (!Location || !Rotation)
	{
		Error = FString::Printf(TEXT("%s: no Location or Rotation"), Name);
		return 0;
	}
	std::vector<FPhysFxPiece> Pieces = {PhysFxText(FString(Name) + TEXT(" at ")),
	                                    PhysFxString(CST_VectorToString, Location), PhysFxText(TEXT(" rot ")),
	                                    PhysFxString(CST_RotatorToString, Rotation)};
	for (const TCHAR* Field : Fields)
	{
		UProperty* P = PhysFxProp(Craft, Field);
		if (!P)
		{
			Error = FString::Printf(TEXT("%s: no %s"), Name, Field);
			return 0;
		}
		Pieces.push_back(PhysFxText(FString(TEXT(" ")) + Field + TEXT(" ")));
		Pieces.push_back(PhysFxString(CST_FloatToString, P));
	}
	Pieces.push_back(CraftFxRotAndClock(0));
	UFunction* F = B.AddFunction(TEXT("Timer"));
	FScriptAssembler A;
	// Log(Piece0 $ Piece1 $ ..., 'ScriptLog').
	A.Native(N_Log);
	for (size_t i = 1; i < Pieces.size(); i++)
		A.Native(N_Concat_StrStr);
	for (size_t i = 0; i < Pieces.size(); i++)
	{
		Pieces[i](A);
		if (i)
			A.EndParms();
	}
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
	unguard;
}

// A timed driver like CarDriver: Craft is the vehicle it drives; each
// phase logs "<Name> <phase>", sets one input and waits (0 s: the last
// phase, held).
struct FCraftFxPhase
{
	const TCHAR* Name;
	const TCHAR* Input;
	FLOAT Value, Seconds;
};
UBOOL MakeCraftDriver(const TCHAR* Name, std::initializer_list<FCraftFxPhase> Phases, FString& Error)
{
	guard(MakeCraftDriver);
	FScriptClassBuilder B(TEXT("CraftGame"), Name, AController::StaticClass());
	UProperty* Craft = B.AddProperty(TEXT("Craft"), FSkType::Object(AVehicle::StaticClass()));
	UState* Driving = CraftFxStartIn(B, TEXT("Driving"));
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	A.Bind(Begin);
	for (const FCraftFxPhase& P : Phases)
	{
		UProperty* Input = PhysFxProp(AVehicle::StaticClass(), P.Input);
		if (!Input)
		{
			Error = FString::Printf(TEXT("%s: the vehicle has no %s"), Name, P.Input);
			return 0;
		}
		PhysFxLog(A, {PhysFxText(FString(Name) + TEXT(" ") + P.Name)});
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Craft).ContextMember(4).InstanceVar(Input).EndSkip().FloatConst(
		    P.Value);
		if (P.Seconds > 0.f)
			A.Native(CFX_N_Sleep).FloatConst(P.Seconds).EndParms();
	}
	A.Token(EX_Stop);
	CraftFxStateCode(B, Driving, A, Begin);
	return appFinishScriptClass(B, Error);
	unguard;
}

// TestHover and TestChopper: once a second "<Name> at X,Y,Z out O"
// (OutputThrust, OutputRise).
UBOOL MakeFlyingCraft(const TCHAR* Name, UClass* Craft, const TCHAR* Output, FString& Error)
{
	guard(MakeFlyingCraft);
	FScriptClassBuilder B(TEXT("CraftGame"), Name, Craft);
	UProperty* Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
	UProperty* Out = PhysFxProp(Craft, Output);
	if (!Location || !Out)
	{
		Error = FString::Printf(TEXT("%s: no Location or %s"), Name, Output);
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("Timer"));
	FScriptAssembler A;
	PhysFxLog(A, {PhysFxText(FString(Name) + TEXT(" at ")), PhysFxString(CST_VectorToString, Location),
	              PhysFxText(TEXT(" out ")), PhysFxString(CST_FloatToString, Out), CraftFxRotAndClock(1)});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
	unguard;
}

// A timed driver of a flying craft (its property Craft): each phase logs
// "<Name> <phase>", sets one input (or, with no input, clears bDriving)
// and waits; the last logs "<Name> done".
struct FCraftFlyPhase
{
	const TCHAR* Name;
	const TCHAR* Input; // null: leave the seat (bDriving off)
	FLOAT Value, Seconds;
};
UBOOL MakeFlyingDriver(const TCHAR* Name, std::initializer_list<FCraftFlyPhase> Phases, FString& Error)
{
	guard(MakeFlyingDriver);
	UProperty* Driving = PhysFxProp(AVehicle::StaticClass(), TEXT("bDriving"));
	if (!Driving)
	{
		Error = FString::Printf(TEXT("%s: the vehicle has no bDriving"), Name);
		return 0;
	}
	FScriptClassBuilder B(TEXT("CraftGame"), Name, AController::StaticClass());
	UProperty* Craft = B.AddProperty(TEXT("Craft"), FSkType::Object(ASKVVehicle::StaticClass()));
	UState* State = CraftFxStartIn(B, TEXT("Driving"));
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	A.Bind(Begin);
	for (const FCraftFlyPhase& P : Phases)
	{
		PhysFxLog(A, {PhysFxText(FString::Printf(TEXT("%s %s"), Name, P.Name))});
		if (P.Input)
		{
			UProperty* In = PhysFxProp(AVehicle::StaticClass(), P.Input);
			if (!In)
			{
				Error = FString::Printf(TEXT("%s: the vehicle has no %s"), Name, P.Input);
				return 0;
			}
			A.Token(EX_Let).Token(EX_Context).InstanceVar(Craft).ContextMember(4).InstanceVar(In).EndSkip();
			A.FloatConst(P.Value);
		}
		else
		{
			A.Token(EX_LetBool).Token(EX_Context).InstanceVar(Craft).ContextMember(4);
			A.BoolVar(EX_InstanceVariable, Driving).EndSkip().Token(EX_False);
		}
		if (P.Seconds > 0.f)
			A.Native(CFX_N_Sleep).FloatConst(P.Seconds).EndParms();
	}
	PhysFxLog(A, {PhysFxText(FString::Printf(TEXT("%s done"), Name))});
	A.Token(EX_Stop);
	CraftFxStateCode(B, State, A, Begin);
	return appFinishScriptClass(B, Error);
	unguard;
}

// A web ball's script (TestWebBall and TestWebLeader): the timer's line,
// and sticking to what it hits.
UBOOL AddWebBallScript(FScriptClassBuilder& B, const TCHAR* Name, FString& Error)
{
	guard(AddWebBallScript);
	UClass* Ball = ASKVRVWebProjectile::StaticClass();
	UProperty* Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
	UProperty* Velocity = PhysFxProp(AActor::StaticClass(), TEXT("Velocity"));
	UProperty* Tag = PhysFxProp(AActor::StaticClass(), TEXT("Tag"));
	UProperty* Number = PhysFxProp(Ball, TEXT("ProjNumber"));
	UProperty* Sucked = PhysFxProp(Ball, TEXT("bSucked"));
	UProperty* Attached = PhysFxProp(Ball, TEXT("AttachedTo"));
	UProperty* LeaderProp = PhysFxProp(Ball, TEXT("Leader"));
	UProperty* Balls = PhysFxProp(ASKVRVWebProjectileLeader::StaticClass(), TEXT("Projectiles"));
	UStruct* Vector = FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector"));
	if (!Location || !Velocity || !Tag || !Number || !Sucked || !Attached || !LeaderProp || !Balls || !Vector)
	{
		Error = FString::Printf(TEXT("%s: the web projectile has no script side"), Name);
		return 0;
	}
	// The timer runs before the ball's move of the tick, so Location is
	// where the last tick left it: the line takes that tick's clock, which
	// Tick keeps (ClockBefore = ClockNow; ClockNow = " clock ...").
	UProperty* ClockNow = B.AddProperty(TEXT("ClockNow"), FSkType::String());
	UProperty* ClockBefore = B.AddProperty(TEXT("ClockBefore"), FSkType::String());
	// Tick also puts the ball in its leader's list at its number, as a
	// weapon's script has its balls do: the list is not replicated, and so
	// a client's copies of a fired web join their own leader's list (which
	// the web's update walks) when they arrive; on the server the entry is
	// already there. if (Leader != None) { Index = ProjNumber;
	// Leader.Projectiles[Index] = self; } It is simulated: it runs on the
	// clients' copies too.
	{
		UFunction* F = B.AddFunction(TEXT("Tick"), FUNC_Simulated);
		B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
		UProperty* Index = B.AddLocal(F, TEXT("Index"), FSkType::Int());
		FScriptAssembler A;
		const FSkLabel Listed = A.NewLabel();
		A.JumpIfNot(Listed).Native(N_NotEqual_ObjectObject).InstanceVar(LeaderProp).NoObject().EndParms();
		A.Token(EX_Let).LocalVar(Index).InstanceVar(Number);
		A.Token(EX_Let).Token(EX_Context).InstanceVar(LeaderProp).ContextMember(8);
		A.Token(EX_DynArrayElement).LocalVar(Index).InstanceVar(Balls).EndSkip();
		A.Self();
		A.Bind(Listed);
		A.Token(EX_Let).InstanceVar(ClockBefore).InstanceVar(ClockNow);
		A.Token(EX_Let).InstanceVar(ClockNow);
		CraftFxRotAndClock(0)(A);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("Timer"));
		FScriptAssembler A;
		PhysFxLog(A, {PhysFxText(TEXT("TestWebBall ")), PhysFxString(CST_IntToString, Number), PhysFxText(TEXT(" at ")),
		              PhysFxString(CST_VectorToString, Location), PhysFxText(TEXT(" bSucked ")),
		              [Sucked](FScriptAssembler& X)
		              { X.Token(EX_PrimitiveCast).Byte(CST_BoolToString).BoolVar(EX_InstanceVariable, Sucked); },
		              [ClockBefore](FScriptAssembler& X) { X.InstanceVar(ClockBefore); }});
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// HitWall (the level, a blocking actor) and Touch (a vehicle it flies
	// into; another ball does not count): if (AttachedTo == None) {
	// AttachedTo = Wall; SetPhysics(PHYS_None); Velocity = vect(0,0,0);
	// Log(...); }
	for (const UBOOL bTouch : {0, 1})
	{
		UFunction* F = B.AddFunction(bTouch ? TEXT("Touch") : TEXT("HitWall"));
		if (!bTouch)
			B.AddParm(F, TEXT("HitNormal"), FSkType::StructOf(Vector));
		UProperty* Wall = B.AddParm(F, bTouch ? TEXT("Other") : TEXT("Wall"), FSkType::Object(AActor::StaticClass()));
		FScriptAssembler A;
		const FSkLabel Done = A.NewLabel();
		A.JumpIfNot(Done).Native(N_EqualEqual_ObjectObject).InstanceVar(Attached).NoObject().EndParms();
		if (bTouch)
		{
			A.JumpIfNot(Done).Native(N_EqualEqual_ObjectObject);
			A.Token(EX_DynamicCast).Object(Ball).LocalVar(Wall).NoObject().EndParms();
		}
		A.Token(EX_Let).InstanceVar(Attached).LocalVar(Wall);
		A.Native(CFX_N_SetPhysics).ByteConst(PHYS_None).EndParms();
		A.Token(EX_Let).InstanceVar(Velocity).VectorConst(0.f, 0.f, 0.f);
		PhysFxLog(A, {PhysFxText(TEXT("TestWebBall ")), PhysFxString(CST_IntToString, Number),
		              PhysFxText(TEXT(" stuck to ")),
		              [Wall, Tag](FScriptAssembler& X)
		              {
			              X.Token(EX_PrimitiveCast).Byte(CST_NameToString);
			              X.Token(EX_Context).LocalVar(Wall).ContextMember(4).InstanceVar(Tag).EndSkip();
		              }});
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// A fired ball as the game has its projectiles: spawned on the server,
	// replicated to every client (the airfield lies out of a player's
	// sight) as a simulated proxy that flies on its own between updates,
	// its position and velocity kept coming (the springs and the pull bend
	// its flight); a small collision cylinder that touches but does not
	// block.
	B.SetDefaultByte(TEXT("RemoteRole"), ROLE_SimulatedProxy);
	B.SetDefaultBool(TEXT("bRelevantToAll"), 1);
	B.SetDefaultBool(TEXT("bSendMovement"), 1);
	B.SetDefaultBool(TEXT("bSimulatedPositionUpdates"), 1);
	B.SetDefaultBool(TEXT("bHidden"), 1);
	B.SetDefaultBool(TEXT("bCollideActors"), 1);
	B.SetDefaultBool(TEXT("bBlockActors"), 0);
	B.SetDefaultBool(TEXT("bCollideWorld"), 1);
	B.SetDefaultFloat(TEXT("CollisionRadius"), 4.f);
	B.SetDefaultFloat(TEXT("CollisionHeight"), 4.f);
	B.SetDefaultFloat(TEXT("MaxSpeed"), 3000.f);
	return !B.HasError();
	unguard;
}

// TestWebBall; TestWebLeader, the web's tuning in its defaults (Fire: the
// launch and the team, the other balls spawned abreast, each numbered and
// led, the list in web order, then every ball's flight; DetonateWeb: its
// line, then every ball destroyed, the leader last); and TestWebLauncher
// (CraftFxWebFireAt in: its line, a leader spawned, then Web.Fire()).
UBOOL MakeWebClasses(UClass* TreadClass, FString& Error)
{
	guard(MakeWebClasses);
	UClass* BallClass = nullptr;
	{
		FScriptClassBuilder B(TEXT("CraftGame"), TEXT("TestWebBall"), ASKVRVWebProjectile::StaticClass());
		if (!AddWebBallScript(B, TEXT("TestWebBall"), Error) || !appFinishScriptClass(B, Error))
			return 0;
		BallClass = B.GetClass();
	}
	UClass* LeaderClass = ASKVRVWebProjectileLeader::StaticClass();
	FScriptClassBuilder B(TEXT("CraftGame"), TEXT("TestWebLeader"), LeaderClass);
	if (!AddWebBallScript(B, TEXT("TestWebLeader"), Error))
		return 0;
	UProperty* Balls = PhysFxProp(LeaderClass, TEXT("Projectiles"));
	UProperty* Launch = PhysFxProp(LeaderClass, TEXT("LaunchTime"));
	UProperty* Team = PhysFxProp(LeaderClass, TEXT("ProjTeam"));
	UProperty* LeaderProp = PhysFxProp(ASKVRVWebProjectile::StaticClass(), TEXT("Leader"));
	UProperty* Number = PhysFxProp(ASKVRVWebProjectile::StaticClass(), TEXT("ProjNumber"));
	UProperty* Velocity = PhysFxProp(AActor::StaticClass(), TEXT("Velocity"));
	UProperty* Location = PhysFxProp(AActor::StaticClass(), TEXT("Location"));
	UProperty* LevelProp = PhysFxProp(AActor::StaticClass(), TEXT("Level"));
	UProperty* TimeSeconds = PhysFxProp(ALevelInfo::StaticClass(), TEXT("TimeSeconds"));
	if (!Balls || !Launch || !Team || !LeaderProp || !Number || !Velocity || !Location || !LevelProp || !TimeSeconds)
	{
		Error = TEXT("TestWebLeader: the web's leader has no script side");
		return 0;
	}
	// The springs, the drag, a touch of gravity and the tread's pull.
	B.SetDefaultInt(TEXT("BeamEmitterIndex"), 0);
	B.SetDefaultFloat(TEXT("SpringLength"), CraftFxWebSpacing);
	B.SetDefaultFloat(TEXT("SpringStiffness"), 20.f);
	B.SetDefaultFloat(TEXT("SpringDamping"), 2.f);
	B.SetDefaultFloat(TEXT("SpringMaxForce"), 400.f);
	B.SetDefaultFloat(TEXT("SpringExplodeLength"), 260.f);
	B.SetDefaultFloat(TEXT("FlightDrag"), 0.f);
	B.SetDefaultFloat(TEXT("AttachedNeighbourDrag"), 1.f);
	B.SetDefaultBool(TEXT("bEnableSuck"), 1);
	B.SetDefaultBool(TEXT("bSuckAnyTeam"), 1);
	B.SetDefaultFloat(TEXT("SuckReach"), 120.f);
	B.SetDefaultFloat(TEXT("SuckForce"), 100.f);
	B.SetDefaultVector(TEXT("SuckOffset"), FVector(0.f, 0.f, 0.f));
	B.SetDefaultFloat(TEXT("SuckVelocityInherit"), 0.f);
	// Projectiles[i].<Field> as the target of a let, or a call on it.
	auto BallField = [&](FScriptAssembler& A, INT i, UProperty* Field, BYTE Size)
	{
		A.Token(EX_Context).Token(EX_DynArrayElement).IntConst(i).InstanceVar(Balls);
		A.ContextMember(Size).InstanceVar(Field).EndSkip();
	};
	auto OnBall = [&](FScriptAssembler& A, INT i, BYTE Size)
	{
		A.Token(EX_Context).Token(EX_DynArrayElement).IntConst(i).InstanceVar(Balls);
		A.ContextMember(Size);
	};
	UFunction* Fire = B.AddFunction(TEXT("Fire"));
	{
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Launch).Token(EX_Context).InstanceVar(LevelProp);
		A.ContextMember(4).InstanceVar(TimeSeconds).EndSkip();
		A.Token(EX_Let).InstanceVar(Team).ByteConst(CraftFxWebTeam);
		A.Token(EX_Let).InstanceVar(LeaderProp).Self();
		A.Token(EX_Let).Token(EX_DynArrayElement).IntZero().InstanceVar(Balls).Self();
		for (INT i = 1; i < CraftFxWebBalls; i++)
		{
			// Projectiles[i] = Spawn(class'TestWebBall',,, Location + vect(0, Spacing * i, 0));
			A.Token(EX_Let).Token(EX_DynArrayElement).IntConst(i).InstanceVar(Balls);
			A.Native(N_Spawn).ObjectConst(BallClass).Nothing().Nothing();
			A.Native(CFX_N_Add_VectorVector).InstanceVar(Location).VectorConst(0.f, CraftFxWebSpacing * i, 0.f).EndParms();
			A.Nothing().EndParms();
			A.Token(EX_Let);
			BallField(A, i, Number, 4);
			A.IntConst(i);
			A.Token(EX_Let);
			BallField(A, i, LeaderProp, 8);
			A.Self();
		}
		for (INT i = 0; i < CraftFxWebBalls; i++)
		{
			A.Token(EX_Let);
			BallField(A, i, Velocity, 12);
			A.VectorConst(CraftFxWebSpeed, 0.f, 0.f);
			OnBall(A, i, 0);
			A.Native(CFX_N_SetPhysics).ByteConst(PHYS_Projectile).EndParms().EndSkip();
			OnBall(A, i, 0);
			A.Native(N_SetTimer).FloatConst(0.1f).True().EndParms().EndSkip();
		}
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Fire, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("DetonateWeb"), CFX_FUNC_Event);
		FScriptAssembler A;
		PhysFxLog(A, {PhysFxText(TEXT("DetonateWeb")), CraftFxRotAndClock(0)});
		for (INT i = CraftFxWebBalls - 1; i > 0; i--)
		{
			OnBall(A, i, 4);
			A.Native(CFX_N_Destroy).EndParms().EndSkip();
		}
		A.Native(CFX_N_Destroy).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	if (!appFinishScriptClass(B, Error))
		return 0;
	// The gravity curve and the classes that pull, in the defaults too.
	FInterpCurve* Gravity = appDefaultOf<FInterpCurve>(B.GetClass(), TEXT("GravityScaleCurve"));
	TArray<UClass*>* Suckable = appDefaultOf<TArray<UClass*>>(B.GetClass(), TEXT("SuckableClasses"));
	if (!Gravity || !Suckable || !TreadClass)
	{
		Error = TEXT("TestWebLeader: no GravityScaleCurve or SuckableClasses, or no TestTread");
		return 0;
	}
	Gravity->Reset();
	Gravity->AddPoint(0.f, 0.02f);
	Gravity->AddPoint(30.f, 0.02f);
	Suckable->Empty();
	Suckable->AddItem(TreadClass);
	Fire = FindField<UFunction>(B.GetClass(), TEXT("Fire"));

	FScriptClassBuilder L(TEXT("CraftGame"), TEXT("TestWebLauncher"), AActor::StaticClass());
	UProperty* Web = L.AddProperty(TEXT("Web"), FSkType::Object(B.GetClass()));
	UState* Firing = CraftFxStartIn(L, TEXT("Firing"));
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	A.Bind(Begin);
	A.Native(CFX_N_Sleep).FloatConst(CraftFxWebFireAt).EndParms();
	PhysFxLog(A, {PhysFxText(TEXT("TestWebLauncher fire"))});
	// Web = Spawn(class'TestWebLeader',,, Location + LeaderOffset); Web.Fire();
	A.Token(EX_Let).InstanceVar(Web).Native(N_Spawn).ObjectConst(B.GetClass()).Nothing().Nothing();
	A.Native(CFX_N_Add_VectorVector).InstanceVar(Location);
	A.VectorConst(CraftFxWebLeaderOffset.X, CraftFxWebLeaderOffset.Y, CraftFxWebLeaderOffset.Z).EndParms();
	A.Nothing().EndParms();
	A.Token(EX_Context).InstanceVar(Web).ContextMember(0).FinalFunction(Fire).EndParms().EndSkip();
	A.Token(EX_Stop);
	CraftFxStateCode(L, Firing, A, Begin);
	return appFinishScriptClass(L, Error);
	unguard;
}

struct FCraftFxMap
{
	ULevel* Level = nullptr;
	UPackage* Pkg = nullptr;
	FString Error;

	AActor* Spawn(UClass* Class, const FVector& Where) { return appFixturePlace(Level, Class, Where, Error); }
	// Kept by clients and relevant to all, as the map placed it.
	static void Shared(AActor* A)
	{
		A->bNoDelete = 1;
		A->RemoteRole = ROLE_SimulatedProxy;
		A->bRelevantToAll = 1;
	}
	// A hidden pawn that sits in a seat.
	APawn* Occupant(const FVector& Where)
	{
		APawn* P = static_cast<APawn*>(Spawn(APawn::StaticClass(), Where));
		if (P)
		{
			P->bHidden = 1;
			P->SetCollision(0, 0);
			P->bCollideWorld = 0;
			P->Physics = PHYS_None;
		}
		return P;
	}
	// A box body named Name of Mass and Friction and Extent, under full
	// gravity, its spin a little damped.
	UKarmaParams* BoxBody(const TCHAR* Name, FLOAT Mass, FLOAT Friction, const FVector& Extent)
	{
		UKarmaParams* P = ConstructObject<UKarmaParams>(UKarmaParams::StaticClass(), Pkg, FName(Name));
		P->Mass = Mass;
		P->Friction = Friction;
		P->GravityScale = 1.f;
		P->AngularDamping = 0.05f;
		P->BoxExtent = Extent;
		return P;
	}
	// A craft tagged Tag on the body P, in a collision cylinder of Radius
	// and Height that blocks, with 1000 health, blows up to ImpactThreshold
	// taken without harm, never reset and entered from 100 units.
	static void CraftBody(ASKVVehicle* V, UKarmaParams* P, const TCHAR* Tag, FLOAT Radius, FLOAT Height,
	                      FLOAT ImpactThreshold)
	{
		V->KParams = P;
		V->Tag = FName(Tag);
		V->Physics = PHYS_Karma;
		V->CollisionRadius = Radius;
		V->CollisionHeight = Height;
		V->SetCollision(1, 1);
		V->bBlockKarma = 1;
		V->bCollideWorld = 0;
		V->Health = 1000;
		V->HealthMax = 1000.f;
		V->DisintegrationHealth = -1000.f;
		V->ImpactThreshold = ImpactThreshold;
		V->ResetTime = -1.f;
		V->EntryRadius = 100.f;
	}
	// A craft of Class at Where on a box body, timed once a second, driven
	// by a hidden pawn and a controller of DriverClass.
	ASVehicle* Craft(UClass* Class, UClass* DriverClass, USkeletalMesh* Mesh, const FVector& Where, FLOAT Mass,
	                 FLOAT Friction, const FVector& Extent)
	{
		ASVehicle* V = static_cast<ASVehicle*>(Spawn(Class, Where));
		if (!V)
			return nullptr;
		V->KParams = BoxBody(*FString::Printf(TEXT("%sParams"), Class->GetName()), Mass, Friction, Extent);
		V->Tag = FName(Class->GetName());
		V->Mesh = Mesh;
		V->DrawType = DT_Mesh;
		V->Physics = PHYS_Karma;
		V->CollisionRadius = Extent.X;
		V->CollisionHeight = Extent.Z;
		V->SetCollision(1, 1);
		V->bBlockKarma = 1;
		V->bCollideWorld = 0;
		V->TimerInterval = 1.f;
		V->bTimerRepeats = 1;
		V->Health = 1000;
		V->HealthMax = 1000.f;
		V->EntryRadius = 100.f;
		CraftFxSet<FLOAT>(V, TEXT("DisintegrationHealth"), -1000.f);
		CraftFxSet<FLOAT>(V, TEXT("ImpactThreshold"), 100000.f);
		CraftFxSet<FLOAT>(V, TEXT("ResetTime"), -1.f);
		Shared(V);
		APawn* Driver = Occupant(Where);
		AController* C = Driver ? static_cast<AController*>(Spawn(DriverClass, Where)) : nullptr;
		if (!C)
			return nullptr;
		V->Driver = Driver;
		V->bDriving = 1;
		V->Controller = C;
		C->Pawn = V;
		*CraftFxField<AVehicle*>(C, TEXT("Craft")) = V;
		return V;
	}
	// The tread craft, turning on the spot, and the plane at the west end
	// of its runway.
	UBOOL AirfieldCraft(UPackage* Game, USkeletalMesh* Mesh)
	{
		UClass* TreadClass = FindObject<UClass>(Game, TEXT("TestTread"));
		UClass* PlaneClass = FindObject<UClass>(Game, TEXT("TestPlane"));
		UClass* TreadDriver = FindObject<UClass>(Game, TEXT("TreadDriver"));
		UClass* PlaneDriver = FindObject<UClass>(Game, TEXT("PlaneDriver"));
		if (!TreadClass || !PlaneClass || !TreadDriver || !PlaneDriver)
		{
			Error = TEXT("no TestTread, TestPlane or their drivers");
			return 0;
		}
		// Forces in newtons (the rigid-body layer's metres), speeds in
		// units a second.
		ASVehicle* Tread = Craft(TreadClass, TreadDriver, Mesh, FVector(-1000.f, 1150.f, CraftFxFloor + 13.f), 20.f, 0.2f,
		                         FVector(48.f, 32.f, 12.f));
		ASVehicle* Plane = Craft(PlaneClass, PlaneDriver, Mesh, FVector(-1800.f, 800.f, CraftFxFloor + 11.f), 10.f, 0.05f,
		                         FVector(40.f, 40.f, 10.f));
		if (!Tread || !Plane)
			return 0;
		const struct
		{
			const TCHAR* Name;
			FLOAT Value;
		} TreadTuning[] = {{TEXT("MaxThrust"), 600.f},         {TEXT("SteerTorque"), 300.f},
		                   {TEXT("ForwardDamping"), 1.f},      {TEXT("SteerForwardDamping"), 0.f},
		                   {TEXT("LateralDamping"), 2.f},      {TEXT("ParkingDamping"), 2.f},
		                   {TEXT("YawDamping"), 120.f},        {TEXT("ThrottlePitchTorque"), 0.f},
		                   {TEXT("PitchDamping"), 100.f},      {TEXT("SteerRollTorque"), 0.f},
		                   {TEXT("RollDamping"), 100.f},       {TEXT("SteerInvertThrottle"), -0.5f}},
		  PlaneTuning[] = {{TEXT("AirFactor"), 4e-4f},         {TEXT("MaxThrust"), 60.f},
		                   {TEXT("ThrustRate"), 120.f},        {TEXT("PitchInputTorque"), 0.f},
		                   {TEXT("RollInputTorque"), 0.f}};
		for (const auto& T : TreadTuning)
			CraftFxSet<FLOAT>(Tread, T.Name, T.Value);
		for (const auto& T : PlaneTuning)
			CraftFxSet<FLOAT>(Plane, T.Name, T.Value);
		// Lift by the angle-of-attack key (twice the angle in degrees): 1
		// with the nose on the flight path, none once the flight path lies
		// 10 degrees above the nose; little drag.
		CraftFxCurve(Plane, TEXT("LiftCurve"), {{-180.f, 0.f}, {-20.f, 0.f}, {0.f, 1.f}, {30.f, 1.5f}, {180.f, 0.f}});
		CraftFxCurve(Plane, TEXT("DragCurve"), {{-180.f, 0.5f}, {0.f, 0.1f}, {180.f, 0.5f}});
		return 1;
	}
	// A turret on the turret mesh, hard-attached to Carrier.
	ASKVWeapon* Turret(UClass* Class, USkeletalMesh* Mesh, AActor* Carrier, const FVector& Offset)
	{
		ASKVWeapon* W = static_cast<ASKVWeapon*>(Spawn(Class, Carrier->Location + Offset));
		if (!W)
			return nullptr;
		W->Mesh = Mesh;
		W->DrawType = DT_Mesh;
		W->YawBone = FName(TEXT("TurretYaw"));
		W->PitchBone = FName(TEXT("TurretPitch"));
		W->FireBone = FName(TEXT("Muzzle"));
		W->PitchUpLimit = 12000;
		W->PitchDownLimit = -3000;
		W->YawLimitRange = 65535.f;
		W->TurnRate = 0.5f;
		W->AimTraceRange = 8000.f;
		W->bActive = 1;
		W->bTracksAim = 1;
		W->bInstantAim = 1;
		W->SetCollision(0, 0);
		W->bCollideWorld = 0;
		// No owner in the map: a client that does not own the carrier has
		// none (the owner goes to the owning connection alone), so its copy
		// turns toward the replicated CurrentHitLocation.
		Shared(W);
		// Carried along: a base kept through the map's save.
		W->SetBase(Carrier, FVector(0, 0, 1), 0);
		return W;
	}
};

// The hover craft and the chopper on a lane of their own (Y 250, the car's
// is -150), each with its timed driver and a seated occupant, looking
// straight ahead (+X).
UBOOL PlaceFlyingCraft(FCraftFxMap& M, UPackage* Game)
{
	guard(PlaceFlyingCraft);
	UClass* HoverClass = FindObject<UClass>(Game, TEXT("TestHover"));
	UClass* ChopperClass = FindObject<UClass>(Game, TEXT("TestChopper"));
	UClass* HoverDriverClass = FindObject<UClass>(Game, TEXT("HoverDriver"));
	UClass* ChopperDriverClass = FindObject<UClass>(Game, TEXT("ChopperDriver"));
	if (!HoverClass || !ChopperClass || !HoverDriverClass || !ChopperDriverClass)
	{
		M.Error = TEXT("no TestHover, TestChopper or their drivers");
		return 0;
	}
	auto Craft = [&](UClass* Class, const TCHAR* Tag, const FVector& Where, FLOAT Gravity) -> ASKVVehicle*
	{
		ASKVVehicle* V = static_cast<ASKVVehicle*>(M.Spawn(Class, Where));
		if (!V)
			return nullptr;
		UKarmaParams* P = ConstructObject<UKarmaParams>(UKarmaParams::StaticClass(), M.Pkg,
		                                                FName(*FString::Printf(TEXT("%sParams"), Tag)));
		P->Mass = 10.f;
		P->Friction = 0.5f;
		P->GravityScale = Gravity;
		P->AngularDamping = 0.5f;
		P->LinearDamping = 0.f;
		P->BoxExtent = FVector(48.f, 32.f, 16.f);
		M.CraftBody(V, P, Tag, 48.f, 16.f, 1e6f);
		V->TimerInterval = 1.f;
		V->bTimerRepeats = 1;
		M.Shared(V);
		// The heading control's tuning, the same names in both classes.
		const struct
		{
			const TCHAR* Name;
			FLOAT Value;
		} Tuning[] = {{TEXT("MaxThrustForce"), 40.f},    {TEXT("ForwardDamping"), 0.2f},  {TEXT("MaxStrafeForce"), 30.f},
		              {TEXT("LateralDamping"), 0.2f},    {TEXT("TurnTorqueFactor"), 5.f}, {TEXT("TurnTorqueMax"), 3.f},
		              {TEXT("YawDamping"), 2.f},         {TEXT("MaxYawRate"), 1.f},       {TEXT("PitchTorqueFactor"), 1.f},
		              {TEXT("PitchTorqueMax"), 1.f},     {TEXT("PitchDamping"), 4.f},     {TEXT("RollTorqueTurnFactor"), 1.f},
		              {TEXT("RollTorqueStrafeFactor"), 1.f}, {TEXT("RollTorqueMax"), 1.f}, {TEXT("RollDamping"), 4.f},
		              {TEXT("MaxRiseForce"), 10.f},      {TEXT("UpDamping"), 0.5f},      {TEXT("TurbulenceMagnitude"), 2.f},
		              {TEXT("TurbulenceInterval"), 0.5f}};
		for (const auto& T : Tuning)
			CraftFxSet<FLOAT>(V, T.Name, T.Value);
		return V;
	};
	auto Seat = [&](ASKVVehicle* V, UClass* DriverClass) -> UBOOL
	{
		APawn* Occupant = V ? M.Occupant(V->Location) : nullptr;
		AController* C = Occupant ? static_cast<AController*>(M.Spawn(DriverClass, V->Location)) : nullptr;
		if (!C)
			return 0;
		V->Driver = Occupant;
		V->bDriving = 1;
		V->Controller = C;
		C->Pawn = V;
		C->FocalPoint = V->Location + FVector(10000.f, 0.f, 0.f);
		*CraftFxField<ASKVVehicle*>(C, TEXT("Craft")) = V;
		return 1;
	};
	ASKVVehicle* Hover = Craft(HoverClass, TEXT("TestHover"), FVector(3000.f, 250.f, CraftFxFloor + 60.f), 1.f);
	ASKVVehicle* Chopper = Craft(ChopperClass, TEXT("TestChopper"), FVector(4500.f, 250.f, CraftFxFloor + 120.f), 0.f);
	if (!Hover || !Chopper || !Seat(Hover, HoverDriverClass) || !Seat(Chopper, ChopperDriverClass))
		return 0;
	// Four downward repulsors at the hover craft's corners, in its KParams.
	UKarmaParams* P = static_cast<UKarmaParams*>(Hover->KParams);
	for (INT i = 0; i < 4; i++)
	{
		AKRepulsor* R = static_cast<AKRepulsor*>(M.Spawn(AKRepulsor::StaticClass(), Hover->Location));
		if (!R)
			return 0;
		R->bNoDelete = 1;
		R->SetCollision(0, 0);
		R->bCollideWorld = 0;
		R->ProbeOffset = FVector(i & 1 ? 40.f : -40.f, i & 2 ? 24.f : -24.f, 0.f);
		R->ProbeDirection = FVector(0.f, 0.f, -1.f);
		R->Reach = 60.f;
		R->Stiffness = 150.f;
		R->Damping = 20.f;
		P->Repulsors.AddItem(R);
	}
	return 1;
	unguard;
}
// A ball's effect: an emitter based on the ball with its beam, short-lived
// and respawned, so that it follows the end point the web sets, and pinned
// there; disabled until the web's first update.
AEmitter* WebEffect(FCraftFxMap& M, ASKVRVWebProjectile* Ball, UTexture* Skin)
{
	AEmitter* Effect = static_cast<AEmitter*>(M.Spawn(AEmitter::StaticClass(), Ball->Location));
	if (!Effect)
		return nullptr;
	Effect->Tag = FName(*FString::Printf(TEXT("%sEffect"), *Ball->Tag));
	Effect->DrawType = DT_Particle;
	appFixtureKeepOnClients(Effect);
	Effect->SetBase(Ball, FVector(0, 0, 1), 0);
	UBeamEmitter* E = static_cast<UBeamEmitter*>(appFixtureEmitter(
	    UBeamEmitter::StaticClass(), M.Pkg, *FString::Printf(TEXT("%sBeam"), *Ball->Tag), 1, 0.05f, 4.f));
	E->InitialFillRate = 100.f;
	E->bRespawn = 1;
	E->ParticlesPerSecond = 40.f;
	E->Texture = Skin;
	E->DrawStyle = PTDS_Regular;
	E->bZTest = 1;
	E->bZWrite = 0;
	E->EndPointMode = PTEP_Absolute;
	FParticleBeamEndPoint End;
	End.ActorTag = NAME_None;
	End.Offset = FRangeVector(0.f);
	End.Weight = 1.f;
	E->EndPoints.AddItem(End);
	E->CoarsePointCount = 2;
	E->FinePointCount = 2;
	E->TextureUScale = E->TextureVScale = 1.f;
	E->BranchEmitter = -1;
	E->bDisabled = 1;
	Effect->Emitters.AddItem(E);
	Ball->WebEffect = Effect;
	return Effect;
}

// The web's lane in the airfield's east: the parked tread, the five balls
// abreast west of it with their beams, and the launcher.
UBOOL PlaceWeb(FCraftFxMap& M, UPackage* Game)
{
	guard(PlaceWeb);
	UClass* TreadClass = FindObject<UClass>(Game, TEXT("TestTread"));
	UClass* LeaderClass = FindObject<UClass>(Game, TEXT("TestWebLeader"));
	UClass* BallClass = FindObject<UClass>(Game, TEXT("TestWebBall"));
	UClass* LauncherClass = FindObject<UClass>(Game, TEXT("TestWebLauncher"));
	if (!TreadClass || !LeaderClass || !BallClass || !LauncherClass)
	{
		M.Error = TEXT("no TestTread or web classes");
		return 0;
	}
	// The target: a tread craft on its box body, parked (no driver, no
	// timer line).
	ASKVTreadCraft* Tread = static_cast<ASKVTreadCraft*>(M.Spawn(TreadClass, CraftFxParkedTread));
	if (!Tread)
		return 0;
	// Its collision cylinder is what the balls meet.
	M.CraftBody(Tread, M.BoxBody(TEXT("ParkedTreadParams"), 20.f, 0.6f, FVector(48.f, 32.f, 12.f)), TEXT("ParkedTread"),
	            48.f, 12.f, 1e6f);
	Tread->Mesh = nullptr;
	// A ball's flight sweeps a box: the tread stops boxes.
	Tread->bBlockExtentChecks = 1;
	Tread->bBlockLineTraces = 1;
	Tread->TimerInterval = 0.f;
	Tread->ParkingDamping = 2.f;
	Tread->ForwardDamping = 1.f;
	Tread->LateralDamping = 2.f;
	Tread->YawDamping = 120.f;
	Tread->PitchDamping = 100.f;
	Tread->RollDamping = 100.f;
	M.Shared(Tread);

	UTexture* Skin = appFixtureColourTexture(M.Pkg, TEXT("WebBeamSkin"), GCraftFxBeamColour);
	// A web that stays where it is, in view of the player start (the lane's
	// west end, looking east): the package's own leader and ball at eye
	// height across the view, their spring at rest, no timer lines.
	ASKVRVWebProjectileLeader* Still = nullptr;
	for (INT i = 0; i < 2; i++)
	{
		ASKVRVWebProjectile* Ball = static_cast<ASKVRVWebProjectile*>(
		    M.Spawn(i ? ASKVRVWebProjectile::StaticClass() : ASKVRVWebProjectileLeader::StaticClass(),
		            FVector(CraftFxStillWebX, CraftFxStillWebY[i], CraftFxStillWebZ)));
		if (!Ball)
			return 0;
		if (!i)
			Still = static_cast<ASKVRVWebProjectileLeader*>(Ball);
		Ball->Tag = FName(*FString::Printf(TEXT("StillWebBall%i"), i));
		Ball->ProjNumber = i;
		Ball->Leader = Still;
		Still->Projectiles.AddItem(Ball);
		Ball->Physics = PHYS_None;
		Ball->SetCollision(0, 0);
		Ball->bCollideWorld = 0;
		Ball->bHidden = 1;
		Ball->TimerInterval = 0.f;
		M.Shared(Ball);
		if (!i && !WebEffect(M, Ball, Skin))
			return 0;
	}
	Still->SpringLength = CraftFxStillWebY[1] - CraftFxStillWebY[0];
	Still->SpringExplodeLength = 1e6f;
	Still->BeamEmitterIndex = 0;
	// The launcher, whose script spawns the fired web.
	AActor* Launcher = M.Spawn(LauncherClass, CraftFxWebStart - CraftFxWebLeaderOffset -
	                                              FVector(0.f, CraftFxWebSpacing * (CraftFxWebBalls / 2), 0.f));
	if (!Launcher)
		return 0;
	Launcher->Tag = FName(TEXT("TestWebLauncher"));
	Launcher->bHidden = 1;
	return 1;
	unguard;
}
} // namespace

UBOOL appGenerateCraftFixture(const FContentContext& Context)
{
	guard(appGenerateCraftFixture);
	FString Error;
	// The vehicle mode's classes as the game has them, with their script
	// side.
	RegisterVehicleModeClasses();
	if (!UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/Skirvane.q")), LF_Quiet | LF_NoWarning))
	{
		Context.Report->Log(TEXT("CraftGame: could not load System/Skirvane.q"));
		return 0;
	}
	UPackage* Game = FindObject<UPackage>(nullptr, TEXT("CraftGame"));
	if ((!Game || !FindObject<UClass>(Game, TEXT("TestCar"))) &&
	    (!MakeTestTurret(ASKVWeapon::StaticClass(), Error) ||
	     !MakeTestCar(ASKVWheeledCraft::StaticClass(), ASKVWeaponPawn::StaticClass(), Error) ||
	     !MakeCarDriver(ASKVVehicle::StaticClass(), Error)))
	{
		Context.Report->Logf(TEXT("CraftGame: %s"), *Error);
		return 0;
	}
	if (!FindObject<UClass>(FindObject<UPackage>(nullptr, TEXT("CraftGame")), TEXT("TestTread")) &&
	    (!MakeLoggingCraft(ASKVTreadCraft::StaticClass(), TEXT("TestTread"), {TEXT("OutputThrottle"), TEXT("OutputSteering")},
	                       Error) ||
	     !MakeLoggingCraft(ASKVPlaneCraft::StaticClass(), TEXT("TestPlane"), {TEXT("CurrentThrust")}, Error) ||
	     !MakeCraftDriver(TEXT("TreadDriver"),
	                      {{TEXT("turn"), TEXT("SteerInput"), 1.f, 6.f}, {TEXT("stop"), TEXT("SteerInput"), 0.f, 0.f}},
	                      Error) ||
	     !MakeCraftDriver(TEXT("PlaneDriver"), {{TEXT("throttle"), TEXT("ThrottleInput"), 1.f, 0.f}}, Error)))
	{
		Context.Report->Logf(TEXT("CraftGame: %s"), *Error);
		return 0;
	}
	if (!FindObject<UClass>(FindObject<UPackage>(nullptr, TEXT("CraftGame")), TEXT("TestHover")) &&
	    (!MakeFlyingCraft(TEXT("TestHover"), ASKVHoverCraft::StaticClass(), TEXT("OutputThrust"), Error) ||
	     !MakeFlyingCraft(TEXT("TestChopper"), ASKVChopperCraft::StaticClass(), TEXT("OutputRise"), Error) ||
	     !MakeFlyingDriver(TEXT("HoverDriver"),
	                       {{TEXT("drive"), TEXT("ThrottleInput"), 0.f, 4.f}, {TEXT("leave"), nullptr, 0.f, 4.f}},
	                       Error) ||
	     !MakeFlyingDriver(TEXT("ChopperDriver"),
	                       {{TEXT("hold"), TEXT("VerticalInput"), 0.f, 5.f}, {TEXT("climb"), TEXT("VerticalInput"), 1.f, 2.f},
	                        {TEXT("stop"), TEXT("VerticalInput"), 0.f, 1.f}},
	                       Error)))
	{
		Context.Report->Logf(TEXT("CraftGame: %s"), *Error);
		return 0;
	}
	if (!FindObject<UClass>(FindObject<UPackage>(nullptr, TEXT("CraftGame")), TEXT("TestWebLeader")) &&
	    !MakeWebClasses(FindObject<UClass>(FindObject<UPackage>(nullptr, TEXT("CraftGame")), TEXT("TestTread")), Error))
	{
		Context.Report->Logf(TEXT("CraftGame: %s"), *Error);
		return 0;
	}
	if (!FindObject<UClass>(FindObject<UPackage>(nullptr, TEXT("CraftGame")), TEXT("TestSeat")))
	{
		FScriptClassBuilder Seat(TEXT("CraftGame"), TEXT("TestSeat"), ASKVWeaponPawn::StaticClass());
		if (!appFinishScriptClass(Seat, Error))
		{
			Context.Report->Logf(TEXT("CraftGame: %s"), *Error);
			return 0;
		}
	}
	Game = FindObject<UPackage>(nullptr, TEXT("CraftGame"));
	if (!Game || !Context.MakeFolder(TEXT("System")) ||
	    !appSaveGeneratedPackage(Context, Game, TEXT("System/CraftGame.q"), RF_Public))
		return 0;
	UObject* Buggies = UObject::LoadPackage(nullptr, *Context.Path(TEXT("Animations/Buggy.qkx")), LF_Quiet | LF_NoWarning);
	UObject* Turrets = UObject::LoadPackage(nullptr, *Context.Path(TEXT("Animations/Turret.qkx")), LF_Quiet | LF_NoWarning);
	USkeletalMesh* Buggy = Buggies ? FindObject<USkeletalMesh>(Buggies, TEXT("Buggy")) : nullptr;
	USkeletalMesh* TurretMesh = Turrets ? FindObject<USkeletalMesh>(Turrets, TEXT("Turret")) : nullptr;
	UClass* CarClass = FindObject<UClass>(Game, TEXT("TestCar"));
	UClass* TurretClass = FindObject<UClass>(Game, TEXT("TestTurret"));
	UClass* SeatClass = FindObject<UClass>(Game, TEXT("TestSeat"));
	UClass* DriverClass = FindObject<UClass>(Game, TEXT("CarDriver"));
	if (!Buggy || !TurretMesh || !CarClass || !TurretClass || !SeatClass || !DriverClass)
	{
		Context.Report->Log(TEXT("CraftFixture: no Buggy or Turret mesh, or no CraftGame classes"));
		return 0;
	}

	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FCraftFxMap M;
	M.Pkg = UObject::CreatePackage(nullptr, TEXT("CraftFixture"));
	M.Level = appStartMapLevel(M.Pkg);
	TArray<FBspKitRegion> Regions;
	FBspKitRegion Lane;
	Lane.Planes = appFixtureBoxPlanes(-2000.f, 6000.f, -400.f, 400.f, CraftFxFloor, CraftFxFloor + 512.f);
	Lane.bSolid = 0;
	Regions.AddItem(Lane);
	// The airfield north of the lane, for the tread craft and the plane.
	FBspKitRegion Airfield;
	Airfield.Planes = appFixtureBoxPlanes(-2000.f, 6000.f, 600.f, 1400.f, CraftFxFloor, CraftFxFloor + 3000.f);
	Airfield.bSolid = 0;
	Regions.AddItem(Airfield);
	UModel* Model = appBspKitBuildComposite(M.Pkg, TEXT("CraftLane"), Regions, 2, M.Error);
	UBOOL bOk = Model && Context.MakeFolder(TEXT("Maps"));
	ASKVWheeledCraft* Car = nullptr;
	if (bOk)
	{
		M.Level->Model = Model;
		ALevelInfo* Info = M.Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		// FixtureRoom's game: its HUD draws nothing over the view.
		Info->DefaultGameType = TEXT("FixtureRoom.FixtureGame");
		// Flying craft stall above StallZ (their rise held at -1): above the
		// lane's ceiling.
		Info->StallZ = CraftFxFloor + 10000.f;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(M.Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		if (Zone)
			Model->Zones[1].ZoneActor = Zone;
		APlayerStart* Start =
		    static_cast<APlayerStart*>(M.Spawn(APlayerStart::StaticClass(), FVector(CRAFTFX_START[0], CRAFTFX_START[1], CRAFTFX_START[2])));
		if (Start)
		{
			Start->Tag = FName(TEXT("Start"));
			Info->NavigationPointList = Start;
		}
		// The target post beside the lane.
		AActor* Post = M.Spawn(AActor::StaticClass(), CraftFxPost);
		if (Post)
		{
			Post->Tag = FName(TEXT("Post"));
			Post->SetCollision(1, 1);
			Post->bBlockLineTraces = 1;
			Post->CollisionRadius = 16.f;
			Post->CollisionHeight = 100.f;
		}
		Car = Zone && Start && Post ? static_cast<ASKVWheeledCraft*>(M.Spawn(CarClass, CraftFxCarStart)) : nullptr;
		bOk = Car != nullptr;
		if (Car)
		{
			M.CraftBody(Car, M.BoxBody(TEXT("TestCarParams"), 20.f, 0.5f, FVector(56.f, 24.f, 10.f)), TEXT("TestCar"), 56.f,
			            14.f, 1000.f);
			Car->Mesh = Buggy;
			Car->DrawType = DT_Mesh;
			Car->TimerInterval = 1.f;
			Car->bTimerRepeats = 1;
			M.Shared(Car);
			const TCHAR* Bones[] = {TEXT("WheelFL"), TEXT("WheelFR"), TEXT("WheelRL"), TEXT("WheelRR")};
			for (INT i = 0; i < 4; i++)
			{
				USVehicleWheel* W = ConstructObject<USVehicleWheel>(USVehicleWheel::StaticClass(), M.Pkg,
				                                                    FName(*FString::Printf(TEXT("TestCarWheel%i"), i)));
				W->WheelBone = FName(Bones[i]);
				W->SpinAxis = BAXIS_Y;
				W->SteerAxis = BAXIS_Z;
				W->Radius = 14.f;
				W->PenetrationScale = 1.f;
				W->SpringSoftness = 1e-4f;
				W->SpringTravel = 10.f;
				W->MaxVisualCompression = 5.f;
				W->WheelInertia = 1.f;
				W->SteerType = i < 2 ? 1 : 0;
				W->bHandbrakeWheel = i < 2 ? 0 : 1;
				W->HandbrakeFrictionFactor = 0.5f;
				W->HandbrakeSlipFactor = 4.f;
				W->LocalCenter = FVector(i < 2 ? 40.f : -40.f, i & 1 ? 34.f : -34.f, -8.f);
				CraftFxCurve(W, TEXT("LongFrictionCurve"), {{0.f, 0.f}, {100.f, 1.f}, {200.f, 0.9f}, {100000.f, 0.9f}});
				CraftFxCurve(W, TEXT("LatSlipCurve"), {{0.f, 0.001f}, {90.f, 0.01f}});
				if (i < 2)
				{
					W->SupportBone = FName(i ? TEXT("ArmFR") : TEXT("ArmFL"));
					W->SupportBoneAxis = BAXIS_X;
				}
				Car->Wheels.AddItem(W);
			}
			// The drive: curves, four forward gears, every wheel powered.
			CraftFxSet<FLOAT>(Car, TEXT("TireLongFriction"), 1.f);
			CraftFxSet<FLOAT>(Car, TEXT("TireLatFriction"), 4.f);
			CraftFxSet<FLOAT>(Car, TEXT("TireTorqueScale"), 0.25f);
			CraftFxSet<FLOAT>(Car, TEXT("ChassisTorqueScale"), 0.1f);
			CraftFxSet<FLOAT>(Car, TEXT("BrakeFriction"), 60.f);
			CraftFxCurve(Car, TEXT("MaxSteerAngleCurve"), {{0.f, 30.f}, {1000.f, 15.f}, {100000.f, 10.f}});
			CraftFxCurve(Car, TEXT("TorqueCurve"), {{0.f, 50.f}, {4000.f, 60.f}, {6000.f, 40.f}});
			if (FLOAT* Ratios = CraftFxField<FLOAT>(Car, TEXT("GearRatios")))
			{
				const FLOAT Gears[5] = {-0.05f, 0.05f, 0.08f, 0.11f, 0.14f};
				for (INT g = 0; g < 5; g++)
					Ratios[g] = Gears[g];
			}
			CraftFxSet<INT>(Car, TEXT("NumForwardGears"), 4);
			CraftFxSet<FLOAT>(Car, TEXT("TransRatio"), 1.f);
			CraftFxSet<FLOAT>(Car, TEXT("ChangeUpPoint"), 4500.f);
			CraftFxSet<FLOAT>(Car, TEXT("ChangeDownPoint"), 1500.f);
			CraftFxSet<FLOAT>(Car, TEXT("LSDFactor"), 0.5f);
			CraftFxSet<FLOAT>(Car, TEXT("EngineBrakeFactor"), 1e-5f);
			CraftFxSet<FLOAT>(Car, TEXT("EngineBrakeRPMScale"), 0.1f);
			CraftFxSet<FLOAT>(Car, TEXT("MaxBrakeTorque"), 200.f);
			CraftFxSet<FLOAT>(Car, TEXT("SteerSpeed"), 100.f);
			CraftFxSet<FLOAT>(Car, TEXT("SpinDamping"), 1.f);
			CraftFxSet<FLOAT>(Car, TEXT("StopThreshold"), 40.f);
			CraftFxSet<FLOAT>(Car, TEXT("EngineInertia"), 0.01f);
			CraftFxSet<FLOAT>(Car, TEXT("EngineSoundRPMRange"), 6000.f);
			CraftFxSet<FLOAT>(Car, TEXT("NumPoweredWheels"), 4.f);
			CraftFxSet<FLOAT>(Car, TEXT("EngineRPM"), 0.01f);
			CraftFxSet<INT>(Car, TEXT("Gear"), 1);
			CraftFxSet<FLOAT>(Car, TEXT("MaxJumpForce"), 8000.f);
			CraftFxSet<FLOAT>(Car, TEXT("MaxJumpSpin"), 0.f);
			CraftFxSet<FLOAT>(Car, TEXT("JumpChargeTime"), 1.f);
			CraftFxSetBool(Car, TEXT("bAllowChargingJump"), 1);
		}
		// The car's turret, the gunner seat and its turret.
		ASKVWeapon* Gun = Car ? M.Turret(TurretClass, TurretMesh, Car, FVector(-10.f, 0.f, 22.f)) : nullptr;
		ASKVWeaponPawn* Seat = Gun ? static_cast<ASKVWeaponPawn*>(M.Spawn(SeatClass, Car->Location + FVector(-40, 0, 30)))
		                           : nullptr;
		ASKVWeapon* SeatGun = Seat ? M.Turret(TurretClass, TurretMesh, Car, FVector(-40.f, 0.f, 30.f)) : nullptr;
		APawn* Driver = SeatGun ? M.Occupant(Car->Location) : nullptr;
		APawn* Gunner = Driver ? M.Occupant(Car->Location) : nullptr;
		AController* CarDriver = Gunner ? static_cast<AController*>(M.Spawn(DriverClass, Car->Location)) : nullptr;
		AAIController* Bot =
		    CarDriver ? static_cast<AAIController*>(M.Spawn(AAIController::StaticClass(), Car->Location)) : nullptr;
		bOk = Bot != nullptr;
		if (bOk)
		{
			AActor* Post = nullptr;
			for (INT i = 0; i < M.Level->Actors.Num(); i++)
				if (M.Level->Actors(i) && M.Level->Actors(i)->Tag == FName(TEXT("Post")))
					Post = M.Level->Actors(i);
			Gun->Tag = FName(TEXT("TestTurret"));
			SeatGun->Tag = FName(TEXT("SeatTurret"));
			Car->Weapons.AddItem(Gun);
			Car->WeaponPawns.AddItem(Seat);
			Seat->SetCollision(0, 0);
			Seat->bCollideWorld = 0;
			Seat->Physics = PHYS_None;
			M.Shared(Seat);
			CraftFxSet<ASKVWeapon*>(Seat, TEXT("Gun"), SeatGun);
			// The driver: seated, fire held at the post.
			Car->Driver = Driver;
			Car->bDriving = 1;
			Car->Controller = CarDriver;
			CarDriver->Pawn = Car;
			CarDriver->Focus = Post;
			*CraftFxField<ASKVVehicle*>(CarDriver, TEXT("Car")) = Car;
			// The gunner: a bot focused on the post.
			Seat->Driver = Gunner;
			Seat->bDriving = 1;
			Seat->Controller = Bot;
			Bot->Pawn = Seat;
			Bot->Focus = Post;
			// The lane's and the airfield's looks, lit along their middles.
			const FLOAT LightZ = CraftFxFloor + 400.f;
			bOk = M.AirfieldCraft(Game, Buggy) && PlaceFlyingCraft(M, Game) && PlaceWeb(M, Game) &&
			      appDressKitRoom(M.Level,
			                      {FVector(-1400, 0, LightZ), FVector(0, 0, LightZ), FVector(1500, 0, LightZ),
			                       FVector(3000, 0, LightZ), FVector(4500, 0, LightZ), FVector(-1000, 1000, LightZ),
			                       FVector(1500, 1000, LightZ), FVector(4000, 1000, LightZ)},
			                      M.Error) &&
			      appSaveGeneratedPackage(Context, M.Pkg, TEXT("Maps/CraftFixture.krv"), 0, M.Level);
		}
	}
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("CraftFixture: %s"), M.Error.Len() ? *M.Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
