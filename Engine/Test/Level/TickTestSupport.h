// Helpers of the tick tests: script actor classes whose events and state
// code log what happens ("<Tag> Tick", "<Tag> Timer", "<Tag> Woke"...), and
// a level made in process that the tests tick.
#pragma once

#include "LevelTestSupport.h"

#include <functional>
#include <optional>

namespace ZrTickTest
{
using namespace ZrLevelTest;

// A script class of the package "TickTestScripts" with the properties the
// state code uses and these events and states:
//  events Tick(DeltaTime), Timer, Destroyed, RecoverFromBadStateCode, each
//  logging "<Tag> <Event>" under ScriptLog;
//  state Sleeping: log "<Tag> Start", Sleep(SleepTime), log "<Tag> Woke";
//  state Other: log "<Tag> Other";
//  state Timing: SetTimer(TimerRate, bLoop);
//  state Spawning: Spawned = Spawn(SpawnClass); SpawningTagged adds
//  SpawnTag as the tag; state Destroying: bDestroyed = Destroy();
//  state Looping: jumps to itself for ever;
//  states Chain0 .. Chain5: log "<Tag> ChainN", then go to the next.
struct FTickClass
{
	UClass* Class = nullptr;
	UProperty* SleepTime = nullptr;
	UProperty* TimerRate = nullptr;
	UProperty* bLoop = nullptr;
	UProperty* SpawnClass = nullptr;
	UProperty* Spawned = nullptr;
	UProperty* SpawnTag = nullptr;
	UProperty* bDestroyed = nullptr;
};

inline void AddLog(FScriptAssembler& A, const FString& Text)
{
	A.Native(231).StringConst(*Text).NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

inline void AddStateCode(FScriptClassBuilder& B, const TCHAR* StateName,
                         const std::function<void(FScriptAssembler&, FSkLabel)>& Body)
{
	UState* S = B.AddState(StateName);
	FScriptAssembler A;
	const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
	A.Bind(Begin);
	Body(A, Begin);
	A.Token(EX_Stop);
	TArray<FSkLabel> Labels;
	Labels.AddItem(Begin);
	const INT Table = A.LabelTable(Labels);
	EXPECT_TRUE(B.SetStateCode(S, A, Table)) << Narrow(*B.GetError());
}

inline FTickClass MakeTickClass(const TCHAR* ClassName, const TCHAR* Tag, UClass* Super = AActor::StaticClass())
{
	FTickClass T;
	FScriptClassBuilder B(TEXT("TickTestScripts"), ClassName, Super);
	T.SleepTime = B.AddProperty(TEXT("SleepTime"), FSkType::Float());
	T.TimerRate = B.AddProperty(TEXT("TimerRate"), FSkType::Float());
	T.bLoop = B.AddProperty(TEXT("bLoop"), FSkType::Bool());
	T.SpawnClass = B.AddProperty(TEXT("SpawnClass"), FSkType::Class(AActor::StaticClass()));
	T.Spawned = B.AddProperty(TEXT("Spawned"), FSkType::Object(AActor::StaticClass()));
	T.SpawnTag = B.AddProperty(TEXT("SpawnTag"), FSkType::Name());
	T.bDestroyed = B.AddProperty(TEXT("bDestroyed"), FSkType::Bool());

	const TCHAR* Events[] = {TEXT("Tick"), TEXT("Timer"), TEXT("Destroyed"), TEXT("RecoverFromBadStateCode")};
	for (const TCHAR* E : Events)
	{
		UFunction* F = B.AddFunction(E);
		if (appStrcmp(E, TEXT("Tick")) == 0)
			B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler A;
		AddLog(A, FString::Printf(TEXT("%s %s"), Tag, appStrcmp(E, TEXT("RecoverFromBadStateCode")) == 0
		                                                   ? TEXT("Recover")
		                                                   : E));
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}

	AddStateCode(B, TEXT("Sleeping"), [&](FScriptAssembler& A, FSkLabel) {
		AddLog(A, FString::Printf(TEXT("%s Start"), Tag));
		A.Native(256).InstanceVar(T.SleepTime).EndParms();
		AddLog(A, FString::Printf(TEXT("%s Woke"), Tag));
	});
	AddStateCode(B, TEXT("Other"),
	             [&](FScriptAssembler& A, FSkLabel) { AddLog(A, FString::Printf(TEXT("%s Other"), Tag)); });
	AddStateCode(B, TEXT("Timing"), [&](FScriptAssembler& A, FSkLabel) {
		A.Native(280).InstanceVar(T.TimerRate).BoolVar(EX_InstanceVariable, T.bLoop).EndParms();
	});
	AddStateCode(B, TEXT("Spawning"), [&](FScriptAssembler& A, FSkLabel) {
		A.Token(EX_Let).InstanceVar(T.Spawned).Native(278).InstanceVar(T.SpawnClass).EndParms();
	});
	AddStateCode(B, TEXT("SpawningTagged"), [&](FScriptAssembler& A, FSkLabel) {
		A.Token(EX_Let).InstanceVar(T.Spawned).Native(278).InstanceVar(T.SpawnClass).Nothing().InstanceVar(
		    T.SpawnTag).EndParms();
	});
	AddStateCode(B, TEXT("Destroying"), [&](FScriptAssembler& A, FSkLabel) {
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, T.bDestroyed).Native(279).EndParms();
	});
	AddStateCode(B, TEXT("Looping"), [&](FScriptAssembler& A, FSkLabel Begin) { A.Jump(Begin); });
	for (INT i = 0; i < 6; i++)
		AddStateCode(B, *FString::Printf(TEXT("Chain%i"), i), [&](FScriptAssembler& A, FSkLabel) {
			AddLog(A, FString::Printf(TEXT("%s Chain%i"), Tag, i));
			if (i < 5)
				A.Native(113).NameConst(FName(*FString::Printf(TEXT("Chain%i"), i + 1))).Nothing().EndParms();
		});

	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	T.Class = B.GetClass();
	T.Class->AddToRoot();
	return T;
}

// The tick test classes, made once per process.
struct FTickClasses
{
	FTickClass Actor;  // tag "A"
	FTickClass Second; // tag "B"
	FTickClass Third;  // tag "C"
	FTickClass Pawn;   // tag "P", a pawn
	FTickClass Controller; // tag "K", a controller

	static FTickClasses& Get()
	{
		static FTickClasses* C = nullptr;
		if (!C)
		{
			C = new FTickClasses();
			C->Actor = MakeTickClass(TEXT("TkActor"), TEXT("A"));
			C->Second = MakeTickClass(TEXT("TkSecond"), TEXT("B"));
			C->Third = MakeTickClass(TEXT("TkThird"), TEXT("C"));
			C->Pawn = MakeTickClass(TEXT("TkPawn"), TEXT("P"), APawn::StaticClass());
			C->Controller = MakeTickClass(TEXT("TkController"), TEXT("K"), AController::StaticClass());
		}
		return *C;
	}
};

template <class T> T& Var(UObject* Obj, UProperty* P)
{
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

// A level made in process, scripting on, play begun, the stand-in counters
// cleared; a captured log.
class FTickTest : public testing::Test
{
protected:
	UBOOL SavedScriptable = 0;
	UBOOL SavedFixed = 0;
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;
	FLevelLog* Log = nullptr;
	std::optional<FLevelLog> LogHolder;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		if (!GEngineMem.GetDefaultChunkSize())
			GEngineMem.Init(65536);
		SavedScriptable = GIsScriptable;
		SavedFixed = GUseFixedTimeStep;
		GIsScriptable = 1;
		GUseFixedTimeStep = 0;
		GInitRunaway();
		FTickClasses::Get();
		Level = NewLevel();
		Info = Level->GetLevelInfo();
		GTickStandIns = FTickStandInCalls();
		LogHolder.emplace();
		Log = &*LogHolder;
	}
	void TearDown() override
	{
		LogHolder.reset();
		for (ULevel* L : Levels)
			L->RemoveFromRoot();
		GIsScriptable = SavedScriptable;
		GUseFixedTimeStep = SavedFixed;
	}

	ULevel* NewLevel()
	{
		static INT Counter = 0;
		UPackage* P = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("TickTest%i"), Counter++));
		ULevel* L = ULevel::CreateLevel(P, NAME_None, nullptr, 1);
		L->AddToRoot();
		L->GetLevelInfo()->bPlayBegun = 1;
		L->GetLevelInfo()->TimeDilation = 1.f;
		L->GetLevelInfo()->DetailMode = 1;
		Levels.push_back(L);
		return L;
	}

	AActor* Spawn(UClass* Class, AActor* Owner = nullptr, ULevel* InLevel = nullptr)
	{
		ULevel* L = InLevel ? InLevel : Level;
		return L->SpawnActor(Class, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1, 0, Owner);
	}
	static void Start(AActor* Actor, const TCHAR* State)
	{
		Actor->GotoState(FName(State));
		Actor->GotoLabel(NAME_Begin);
	}
	void Tick(FLOAT Delta = 0.1f, ELevelTick Type = LEVELTICK_All) { Level->Tick(Type, Delta); }
	// The script lines logged since the last call.
	std::vector<std::string> Take()
	{
		std::vector<std::string> Out = Log->Script;
		Log->Clear();
		return Out;
	}
	static INT Count(const std::vector<std::string>& Lines, const std::string& Line)
	{
		INT N = 0;
		for (const std::string& L : Lines)
			N += L == Line;
		return N;
	}

private:
	std::vector<ULevel*> Levels;
};
} // namespace ZrTickTest
