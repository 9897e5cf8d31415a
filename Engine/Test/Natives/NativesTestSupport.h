// Helpers of the actor native tests: script classes (an actor and a
// controller) whose properties carry the natives' arguments and results,
// a runner for code assembled on the spot, and a recording native that
// iterator bodies call with the loop's actor.
#pragma once

#include "WorldTestSupport.h"

#include <functional>
#include <vector>

namespace ZrNativesTest
{
using namespace ZrWorldTest;

// The properties of a test class.
struct FNtClass
{
	UClass* Class = nullptr;
	UProperty* Vec = nullptr;     // vector argument
	UProperty* Vec2 = nullptr;    // second vector argument
	UProperty* Vec3 = nullptr;    // third vector argument
	UProperty* HitLoc = nullptr;  // out vector
	UProperty* HitNorm = nullptr; // out vector
	UProperty* HitMat = nullptr;  // out material
	UProperty* Found = nullptr;   // actor result / loop actor
	UProperty* Other = nullptr;   // actor argument
	UProperty* Rot = nullptr;     // rotator argument
	UProperty* bResult = nullptr; // bool result
	UProperty* Radius = nullptr;  // float argument
	UProperty* Goal = nullptr;    // how far the Touch event moves the actor
	UProperty* bUnTouched = nullptr; // set by the UnTouch event
};

// The slot of the recording native in GNatives (the first free one from
// the top), and what it recorded.
inline std::vector<AActor*> GRecorded;
inline void execRecordActor(UObject*, FFrame& Stack, void*)
{
	P_GET_OBJECT(AActor, A);
	P_FINISH;
	GRecorded.push_back(A);
}
inline INT RecordSlot()
{
	static INT Slot = -1;
	if (Slot < 0)
	{
		for (INT i = EX_Max - 1; i >= EX_FirstNative && Slot < 0; i--)
			if (GNatives[i] == &ZrExecUndefined || !GNatives[i])
				Slot = i;
		GRegisterNative(Slot, &execRecordActor);
	}
	return Slot;
}

inline FNtClass MakeNtClass(const TCHAR* ClassName, UClass* Super)
{
	FNtClass T;
	FScriptClassBuilder B(TEXT("NativesTestScripts"), ClassName, Super);
	UClass* Material = FindObject<UClass>(ANY_PACKAGE, TEXT("Material"));
	// Structs laid out as FVector and FRotator.
	UStruct* VecS = B.AddStruct(TEXT("NtVector"));
	for (const TCHAR* F : {TEXT("X"), TEXT("Y"), TEXT("Z")})
		B.AddProperty(VecS, F, FSkType::Float());
	UStruct* RotS = B.AddStruct(TEXT("NtRotator"));
	for (const TCHAR* F : {TEXT("Pitch"), TEXT("Yaw"), TEXT("Roll")})
		B.AddProperty(RotS, F, FSkType::Int());
	T.Vec = B.AddProperty(TEXT("Vec"), FSkType::StructOf(VecS));
	T.Vec2 = B.AddProperty(TEXT("Vec2"), FSkType::StructOf(VecS));
	T.Vec3 = B.AddProperty(TEXT("Vec3"), FSkType::StructOf(VecS));
	T.HitLoc = B.AddProperty(TEXT("HitLoc"), FSkType::StructOf(VecS));
	T.HitNorm = B.AddProperty(TEXT("HitNorm"), FSkType::StructOf(VecS));
	T.HitMat = B.AddProperty(TEXT("HitMat"), FSkType::Object(Material ? Material : UObject::StaticClass()));
	T.Found = B.AddProperty(TEXT("Found"), FSkType::Object(AActor::StaticClass()));
	T.Other = B.AddProperty(TEXT("Other"), FSkType::Object(AActor::StaticClass()));
	T.Rot = B.AddProperty(TEXT("Rot"), FSkType::StructOf(RotS));
	T.bResult = B.AddProperty(TEXT("bResult"), FSkType::Bool());
	T.Radius = B.AddProperty(TEXT("Radius"), FSkType::Float());
	T.Goal = B.AddProperty(TEXT("Goal"), FSkType::StructOf(VecS));
	// Touch: moves the actor by Goal (far enough ends the touch).
	UFunction* Touch = B.AddFunction(TEXT("Touch"));
	B.AddParm(Touch, TEXT("Other"), FSkType::Object(AActor::StaticClass()));
	{
		FScriptAssembler A;
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, T.bResult).Native(266).InstanceVar(T.Goal).EndParms();
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(Touch, A);
	}
	// UnTouch: sets bUnTouched.
	T.bUnTouched = B.AddProperty(TEXT("bUnTouched"), FSkType::Bool());
	UFunction* UnTouch = B.AddFunction(TEXT("UnTouch"));
	B.AddParm(UnTouch, TEXT("Other"), FSkType::Object(AActor::StaticClass()));
	{
		FScriptAssembler A;
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, T.bUnTouched).True();
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(UnTouch, A);
	}
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	T.Class = B.GetClass();
	T.Class->AddToRoot();
	return T;
}

struct FNtClasses
{
	FNtClass Actor;
	FNtClass Controller;
	static FNtClasses& Get()
	{
		static FNtClasses* C = nullptr;
		if (!C)
		{
			C = new FNtClasses();
			C->Actor = MakeNtClass(TEXT("NtActor"), AActor::StaticClass());
			C->Controller = MakeNtClass(TEXT("NtController"), AController::StaticClass());
		}
		return *C;
	}
};

// The level's collision structure with a count of the actors filed and
// taken out: an octree behind a counting front.
class FCountingCollisionHash : public FCollisionHashBase
{
public:
	INT Adds = 0;
	INT Removes = 0;

	FCountingCollisionHash() : Inner(new FCollisionOctree) {}
	~FCountingCollisionHash() noexcept(false) override { delete Inner; }
	void Reset() { Adds = Removes = 0; }
	void Tick() override { Inner->Tick(); }
	void AddActor(AActor* Actor) override
	{
		Adds++;
		Inner->AddActor(Actor);
	}
	void RemoveActor(AActor* Actor) override
	{
		Removes++;
		Inner->RemoveActor(Actor);
	}
	FCheckResult* ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start, const FVector& Extent,
	                             DWORD TraceFlags, DWORD ExtraNodeFlags, AActor* SourceActor) override
	{
		return Inner->ActorLineCheck(Mem, End, Start, Extent, TraceFlags, ExtraNodeFlags, SourceActor);
	}
	FCheckResult* ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent, DWORD TraceFlags,
	                              DWORD ExtraNodeFlags, UBOOL bSingleResult) override
	{
		return Inner->ActorPointCheck(Mem, Location, Extent, TraceFlags, ExtraNodeFlags, bSingleResult);
	}
	FCheckResult* ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
	                               DWORD ExtraNodeFlags) override
	{
		return Inner->ActorRadiusCheck(Mem, Location, Radius, ExtraNodeFlags);
	}
	FCheckResult* ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location, FRotator Rotation,
	                                     DWORD TraceFlags, DWORD ExtraNodeFlags) override
	{
		return Inner->ActorEncroachmentCheck(Mem, Actor, Location, Rotation, TraceFlags, ExtraNodeFlags);
	}
	FCheckResult* ActorOverlapCheck(FMemStack& Mem, AActor* Actor, FBox* Box, UBOOL bBlockKarmaOnly) override
	{
		return Inner->ActorOverlapCheck(Mem, Actor, Box, bBlockKarmaOnly);
	}
	void CheckActorNotReferenced(AActor* Actor) override { Inner->CheckActorNotReferenced(Actor); }
	void CheckIsEmpty() override { Inner->CheckIsEmpty(); }
	void CheckActorLocations(ULevel* InLevel) override { Inner->CheckActorLocations(InLevel); }

	// Puts a counting structure in place of the level's, with its actors.
	static FCountingCollisionHash* Install(ULevel* Level)
	{
		Level->SetActorCollision(0);
		FCountingCollisionHash* Hash = new FCountingCollisionHash;
		Level->CollisionHash = Hash;
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (AActor* A = Level->Actors(i))
				if (A->bCollideActors)
					Hash->Inner->AddActor(A);
		return Hash;
	}

private:
	FCollisionOctree* Inner;
};

template <class T> T& Var(UObject* Obj, UProperty* P)
{
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}
inline UBOOL BoolVar(UObject* Obj, UProperty* P)
{
	return (Var<BITFIELD>(Obj, P) & static_cast<UBoolProperty*>(P)->BitMask) ? 1 : 0;
}

// A level (the world tests' box room), the test classes, a recording
// native.
class FNativesTest : public FWorldTest
{
protected:
	FNtClass* NA = nullptr;
	FNtClass* NC = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		NA = &FNtClasses::Get().Actor;
		NC = &FNtClasses::Get().Controller;
		RecordSlot();
		GRecorded.clear();
	}

	// A test-class actor at Where (no collision unless asked).
	AActor* Caller(const FVector& Where, DWORD Flags = 0, FNtClass* C = nullptr)
	{
		return Place((C ? C : NA)->Class, Where, Flags);
	}

	// Runs the statements Body writes as a function body of Obj's class,
	// on Obj, until the closing return. Returns false when the frame
	// stopped early.
	UBOOL Run(UObject* Obj, const std::function<void(FScriptAssembler&)>& Body)
	{
		FScriptAssembler A;
		Body(A);
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		UFunction* Node = ConstructObject<UFunction>(UFunction::StaticClass(), Obj->GetClass());
		if (!A.Finish(Node))
		{
			ADD_FAILURE() << Narrow(*A.GetError());
			return 0;
		}
		FFrame Stack(Obj, Node, 0, nullptr);
		BYTE* Buffer = static_cast<BYTE*>(appMalloc(GScriptScratchSize, TEXT("NativesTest")));
		while (Stack.Code && *Stack.Code != EX_Return)
		{
			appMemzero(Buffer, GScriptScratchSize);
			Stack.Step(Obj, Buffer);
		}
		appFree(Buffer);
		return Stack.Code != nullptr;
	}

	// A native function of the test class bound to the by-name native Row
	// ("intAActorexecSetRelativeLocation"), called through a final call.
	UFunction* ByName(UClass* Class, const TCHAR* Row)
	{
		const FString Name = FString(Row).Mid(FString(Row).InStr(TEXT("exec")) + 4);
		if (UFunction* F = FindObject<UFunction>(Class, *Name))
			return F;
		Native* Found = static_cast<Native*>(appFindEngineActorNative(Row));
		EXPECT_NE(Found, nullptr) << Narrow(Row);
		UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Class, FName(*Name));
		F->FunctionFlags |= FUNC_Native;
		F->Func = Found ? *Found : nullptr;
		return F;
	}

	// Calls the native Func on Context directly, its operands assembled by
	// Args and evaluated on Caller (the frame's object), the result into
	// Result. False when the native did not read exactly its operands.
	UBOOL CallNative(UObject* Context, UObject* Caller, Native Func,
	                 const std::function<void(FScriptAssembler&)>& Args, void* Result)
	{
		FScriptAssembler A;
		Args(A);
		A.EndParms();
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		UFunction* Node = ConstructObject<UFunction>(UFunction::StaticClass(), Caller->GetClass());
		if (!A.Finish(Node))
		{
			ADD_FAILURE() << Narrow(*A.GetError());
			return 0;
		}
		FFrame Stack(Caller, Node, 0, nullptr);
		Func(Context, Stack, Result);
		return Stack.Code && *Stack.Code == EX_Return;
	}
	// The native of a by-name row ("intAActorexecSetCollision") or of a
	// fixed number.
	static Native NativeOf(const TCHAR* Row, void* (*Lookup)(const TCHAR*) = &appFindEngineActorNative)
	{
		Native* Found = static_cast<Native*>(Lookup(Row));
		EXPECT_NE(Found, nullptr) << Narrow(Row);
		return Found ? *Found : nullptr;
	}
	static Native NativeOf(INT Number) { return GNatives[Number]; }

	// An iterator loop: the token, the call Call writes (from the native's
	// number to the end of its parameters), the end offset, a body that
	// records Found and, with bBreak, leaves the loop in its first pass.
	void Loop(FScriptAssembler& A, const std::function<void(FScriptAssembler&)>& Call, UProperty* Found,
	          UBOOL bBreak = 0)
	{
		const FSkLabel End = A.NewLabel();
		const FSkLabel After = A.NewLabel();
		A.Iterator();
		Call(A);
		A.IteratorEnd(End);
		A.Native(RecordSlot()).InstanceVar(Found).EndParms();
		if (bBreak)
			A.Token(EX_IteratorPop).Jump(After);
		else
			A.Token(EX_IteratorNext);
		A.Bind(End);
		A.Token(EX_IteratorPop);
		A.Bind(After);
	}
};
} // namespace ZrNativesTest
