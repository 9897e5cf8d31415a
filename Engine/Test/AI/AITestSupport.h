// Helpers of the AI tests: script subclasses of the controllers, the game
// info, the weapon, its fire mode and the sight trigger whose events record
// themselves through one test native, and pawns placed in the world tests'
// box room.
#pragma once

#include "WorldTestSupport.h"

#include "ZrRegistration.h"

#include <functional>
#include <string>
#include <vector>

namespace ZrAITest
{
using namespace ZrWorldTest;

// One event a test class received.
struct FAiEvent
{
	UObject* Self;
	std::string Name;
	UObject* Other;
	FLOAT Value;
	INT Number;
};
inline std::vector<FAiEvent> GAiEvents;

// The recording native: (name, optional object, optional float, optional
// int).
inline void execAiRecord(UObject* Self, FFrame& Stack, void*)
{
	P_GET_NAME(Name);
	P_GET_OBJECT(UObject, Other);
	P_GET_FLOAT(Value);
	P_GET_INT(Number);
	P_FINISH;
	GAiEvents.push_back(FAiEvent{Self, Narrow(*Name), Other, Value, Number});
}
inline INT AiRecordSlot()
{
	static INT Slot = -1;
	if (Slot < 0)
	{
		for (INT i = EX_Max - 1; i >= EX_FirstNative && Slot < 0; i--)
			if (GNatives[i] == &ZrExecUndefined || !GNatives[i])
				Slot = i;
		GRegisterNative(Slot, &execAiRecord);
	}
	return Slot;
}

// The parameters of a recorded event, as (name, kind) pairs; kinds: 'o'
// object of class, 'f' float, 'i' int, 'b' byte, 'u' bool.
struct FAiParm
{
	const TCHAR* Name;
	char Kind;
	UClass* Class = nullptr;
};

// Adds event Name with the given parameters; its body records the name,
// the first object parameter, the first float and the first int (a byte or
// a bool is recorded as the int).
inline void AddRecordingEvent(FScriptClassBuilder& B, const TCHAR* Name, std::initializer_list<FAiParm> Parms)
{
	UFunction* F = B.AddFunction(Name);
	UProperty* Obj = nullptr;
	UProperty* Flt = nullptr;
	UProperty* Int = nullptr;
	UProperty* Byt = nullptr;
	UProperty* Bool = nullptr;
	for (const FAiParm& P : Parms)
	{
		if (P.Kind == 'o')
		{
			UProperty* Prop = B.AddParm(F, P.Name, FSkType::Object(P.Class ? P.Class : UObject::StaticClass()));
			Obj = Obj ? Obj : Prop;
		}
		else if (P.Kind == 'f')
		{
			UProperty* Prop = B.AddParm(F, P.Name, FSkType::Float());
			Flt = Flt ? Flt : Prop;
		}
		else if (P.Kind == 'i')
		{
			UProperty* Prop = B.AddParm(F, P.Name, FSkType::Int());
			Int = Int ? Int : Prop;
		}
		else if (P.Kind == 'u')
		{
			UProperty* Prop = B.AddParm(F, P.Name, FSkType::Bool());
			Bool = Bool ? Bool : Prop;
		}
		else
		{
			UProperty* Prop = B.AddParm(F, P.Name, FSkType::Byte());
			Byt = Byt ? Byt : Prop;
		}
	}
	FScriptAssembler A;
	A.Native(AiRecordSlot()).NameConst(FName(Name));
	if (Obj)
		A.LocalVar(Obj);
	else
		A.Nothing();
	if (Flt)
		A.LocalVar(Flt);
	else
		A.Nothing();
	if (Int)
		A.LocalVar(Int);
	else if (Byt)
		A.Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(Byt);
	else if (Bool)
		A.Token(EX_PrimitiveCast).Byte(CST_BoolToInt).LocalVar(Bool);
	else
		A.Nothing();
	A.EndParms();
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	B.SetCode(F, A);
}

struct FAiClasses
{
	UClass* Bot = nullptr;       // AI controller
	UClass* Player = nullptr;    // player controller
	UClass* Game = nullptr;      // game info
	UClass* Weapon = nullptr;    // weapon
	UClass* SwapWeapon = nullptr; // weapon whose class swaps the buttons
	UClass* Fire = nullptr;      // fire mode
	UClass* Trigger = nullptr;   // sight trigger

	static UClass* Finish(FScriptClassBuilder& B)
	{
		EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
		UClass* C = B.GetClass();
		C->AddToRoot();
		return C;
	}
	static void ControllerEvents(FScriptClassBuilder& B)
	{
		AddRecordingEvent(B, TEXT("SeePlayer"), {{TEXT("Seen"), 'o', APawn::StaticClass()}});
		AddRecordingEvent(B, TEXT("SeeMonster"), {{TEXT("Seen"), 'o', APawn::StaticClass()}});
		AddRecordingEvent(B, TEXT("HearNoise"),
		                  {{TEXT("Loudness"), 'f'}, {TEXT("NoiseMaker"), 'o', AActor::StaticClass()}});
		AddRecordingEvent(B, TEXT("EnemyNotVisible"), {});
		AddRecordingEvent(B, TEXT("DelayedWarning"), {});
		AddRecordingEvent(B, TEXT("MonitoredPawnAlert"), {});
	}
	static FAiClasses& Get()
	{
		static FAiClasses* C = nullptr;
		if (C)
			return *C;
		C = new FAiClasses();
		{
			FScriptClassBuilder B(TEXT("AITestScripts"), TEXT("AiBot"), AAIController::StaticClass());
			ControllerEvents(B);
			C->Bot = Finish(B);
		}
		{
			FScriptClassBuilder B(TEXT("AITestScripts"), TEXT("AiPlayer"), APlayerController::StaticClass());
			ControllerEvents(B);
			AddRecordingEvent(B, TEXT("KickWarning"), {});
			AddRecordingEvent(B, TEXT("InitInputSystem"), {});
			AddRecordingEvent(B, TEXT("PlayerTick"), {{TEXT("DeltaTime"), 'f'}});
			AddRecordingEvent(B, TEXT("SendClientAdjustment"), {});
			C->Player = Finish(B);
		}
		{
			FScriptClassBuilder B(TEXT("AITestScripts"), TEXT("AiGame"), AGameInfo::StaticClass());
			AddRecordingEvent(B, TEXT("KickIdler"), {{TEXT("PC"), 'o', APlayerController::StaticClass()}});
			C->Game = Finish(B);
		}
		for (INT Swap = 0; Swap < 2; Swap++)
		{
			FScriptClassBuilder B(TEXT("AITestScripts"), Swap ? TEXT("AiSwapWeapon") : TEXT("AiWeapon"),
			                      AWeapon::StaticClass());
			AddRecordingEvent(B, TEXT("WeaponTick"), {{TEXT("DeltaTime"), 'f'}});
			AddRecordingEvent(B, TEXT("ServerStartFire"), {{TEXT("Mode"), 'b'}});
			AddRecordingEvent(B, TEXT("StopFire"), {{TEXT("Mode"), 'i'}});
			AddRecordingEvent(B, TEXT("ClientStartFire"), {{TEXT("Mode"), 'i'}});
			AddRecordingEvent(B, TEXT("ClientStopFire"), {{TEXT("Mode"), 'i'}});
			UClass* Made = Finish(B);
			// (The native class has no script property here: the default is
			// set in the class defaults.)
			if (Swap)
				reinterpret_cast<AWeapon*>(Made->GetDefaults())->SwapFireButtons = 1;
			(Swap ? C->SwapWeapon : C->Weapon) = Made;
		}
		{
			FScriptClassBuilder B(TEXT("AITestScripts"), TEXT("AiFire"), UWeaponFire::StaticClass());
			AddRecordingEvent(B, TEXT("Timer"), {});
			AddRecordingEvent(B, TEXT("ModeTick"), {{TEXT("DeltaTime"), 'f'}});
			AddRecordingEvent(B, TEXT("ModeDoFire"), {});
			AddRecordingEvent(B, TEXT("ModeHoldFire"), {});
			C->Fire = Finish(B);
		}
		{
			FScriptClassBuilder B(TEXT("AITestScripts"), TEXT("AiSightTrigger"), ALineOfSightTrigger::StaticClass());
			AddRecordingEvent(B, TEXT("PlayerSeesMe"), {{TEXT("PC"), 'o', APlayerController::StaticClass()}});
			C->Trigger = Finish(B);
		}
		return *C;
	}
};

// A native of the perception table bound to a function of Class, called
// on Obj with the assembled parameters.
inline void CallNative(FWorldTest* /*Test*/, UObject* Obj, const TCHAR* Row,
                const std::function<void(FScriptAssembler&)>& Args, void* Result)
{
	Native* Found = static_cast<Native*>(appFindEnginePerceptionNative(Row));
	ASSERT_NE(Found, nullptr) << Narrow(Row);
	FScriptAssembler A;
	Args(A);
	A.EndParms();
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	UFunction* Node = ConstructObject<UFunction>(UFunction::StaticClass(), Obj->GetClass());
	ASSERT_TRUE(A.Finish(Node)) << Narrow(*A.GetError());
	FFrame Stack(Obj, Node, 0, nullptr);
	(*Found)(Obj, Stack, Result);
}
// The box room with the recording classes; pawns and controllers made in
// pairs and linked into the level's controller list.
class FAITest : public FWorldTest
{
protected:
	FAiClasses* AC = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		AC = &FAiClasses::Get();
		GAiEvents.clear();
		appSRandInit(0);
		Info->TimeSeconds = 100.f;
		Level->LevelTime = 100.0;
		Info->NetMode = NM_DedicatedServer;
	}

	// A pawn that sees and hears: full visibility, sight radius 1000,
	// looking everywhere, hearing threshold 1000, same zone.
	APawn* MakePawn(const FVector& Where, FLOAT Radius = 20.f, FLOAT Height = 40.f)
	{
		APawn* P = Place<APawn>(APawn::StaticClass(), Where, WF_Solid, Radius, Height);
		if (!P)
			return nullptr;
		P->Visibility = 128;
		P->SightRadius = 1000.f;
		P->PeripheralVision = -1.f;
		P->HearingThreshold = 1000.f;
		P->Alertness = 0.f;
		P->bHearSameZone = 1;
		P->SelfNoiseScale = 1.f;
		P->Health = 100;
		P->bProjTarget = 1;
		return P;
	}
	// A controller of Class (the recording bot by default) possessing
	// Pawn (may be null), at the head of the level's controller list.
	template <class T = AController> T* MakeController(APawn* Pawn, UClass* Class = nullptr)
	{
		AController* C = static_cast<AController*>(
		    Level->SpawnActor(Class ? Class : AC->Bot, NAME_None, Pawn ? Pawn->Location : FVector(0, 0, 0)));
		EXPECT_NE(C, nullptr);
		if (!C)
			return nullptr;
		C->Pawn = Pawn;
		if (Pawn)
		{
			Pawn->Controller = C;
			C->Rotation = Pawn->Rotation;
		}
		C->NextController = Info->ControllerList;
		Info->ControllerList = C;
		return static_cast<T*>(C);
	}
	// A thin wall (a blocking actor) at Where.
	AActor* Wall(const FVector& Where, FLOAT Radius, FLOAT Height)
	{
		AActor* A = PlaceActor(Where, WF_Solid | WF_WorldGeometry, Radius, Height);
		return A;
	}
	// A weapon of Class held by Holder, with two recording fire modes.
	AWeapon* MakeWeapon(UClass* Class, APawn* Holder, UWeaponFire** OutModes = nullptr)
	{
		AWeapon* W = static_cast<AWeapon*>(Level->SpawnActor(Class, NAME_None, FVector(0, 0, 0)));
		EXPECT_NE(W, nullptr);
		if (!W)
			return nullptr;
		W->Instigator = Holder;
		Holder->Weapon = W;
		for (INT i = 0; i < 2; i++)
		{
			UWeaponFire* M = ConstructObject<UWeaponFire>(AC->Fire, W);
			M->OwnerWeapon = W;
			M->FiringPawn = Holder;
			M->ModeLevel = Info;
			W->WeaponFires[i] = M;
			if (OutModes)
				OutModes[i] = M;
		}
		return W;
	}
	INT Count(const char* Name, UObject* Self = nullptr) const
	{
		INT N = 0;
		for (const FAiEvent& E : GAiEvents)
			if (E.Name == Name && (!Self || E.Self == Self))
				N++;
		return N;
	}
	const FAiEvent* Find(const char* Name, UObject* Self = nullptr) const
	{
		for (const FAiEvent& E : GAiEvents)
			if (E.Name == Name && (!Self || E.Self == Self))
				return &E;
		return nullptr;
	}
	void SetTime(FLOAT T)
	{
		Info->TimeSeconds = T;
		Level->LevelTime = T;
	}
};
} // namespace ZrAITest
