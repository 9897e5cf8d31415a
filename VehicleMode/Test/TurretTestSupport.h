// The turret tests' world: a level with actor collision and scripting on,
// a turret mesh (a Base root, TurretYaw on it, TurretPitch 20 above that,
// Muzzle 30 ahead of the pitch bone; the turned bones lie below the root,
// whose controller rotations the skeleton applies mirrored), script
// classes whose events
// count their calls, and helpers that place weapons, seats and blockers.
#pragma once

#include "ObjectTestSupport.h"
#include "SkClassBuilder.h"
#include "TestSupport.h"
#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ZrTurretTest
{
using ZrTest::Narrow;

inline void EnsureVehicleMode()
{
	ZrObjTest::EnsureObjects();
	RegisterEngineClasses();
	RegisterVehicleModeClasses();
}

// Every log line while it lives, as "Event: text".
class FTurretLog final : public FOutputDevice
{
public:
	std::vector<std::string> Lines;
	FTurretLog() : Saved(GLog), SavedSysCreated(GSysCreated)
	{
		GLog = this;
		GSysCreated = 1;
	}
	~FTurretLog()
	{
		GLog = Saved;
		GSysCreated = SavedSysCreated;
	}
	void Serialize(const TCHAR* V, EName Event) override { Lines.push_back(Narrow(*FName(Event)) + ": " + Narrow(V)); }
	INT Count(const std::string& Line) const
	{
		INT N = 0;
		for (const std::string& L : Lines)
			N += L == Line ? 1 : 0;
		return N;
	}
	INT CountPrefix(const std::string& Prefix) const
	{
		INT N = 0;
		for (const std::string& L : Lines)
			N += L.rfind(Prefix, 0) == 0 ? 1 : 0;
		return N;
	}

private:
	FOutputDevice* Saved;
	UBOOL SavedSysCreated;
};

// A client for the viewport of a local player (its class object lives in
// WeaponTurretTest.cpp).
class UTurretTestClient : public UClient
{
	DECLARE_CLASS(UTurretTestClient, UClient, CLASS_Transient, TurretTest)
public:
	UTurretTestClient() {}
};

// The turret's bones: name, parent, offset from the parent.
struct FTurretBone
{
	const TCHAR* Name;
	INT Parent;
	FVector Offset;
};
inline const FTurretBone GTurretBones[] = {
    {TEXT("Base"), 0, FVector(0, 0, 0)},
    {TEXT("TurretYaw"), 0, FVector(0, 0, 0)},
    {TEXT("TurretPitch"), 1, FVector(0, 0, 20)},
    {TEXT("Muzzle"), 2, FVector(30, 0, 0)},
};

// The turret's skeleton with a one-key reference animation.
inline USkeletalMesh* BuildTurretMesh(UObject* Outer)
{
	USkeletalMesh* M = ConstructObject<USkeletalMesh>(USkeletalMesh::StaticClass(), Outer, NAME_None);
	M->Scale = FVector(1, 1, 1);
	UMeshAnimation* A = ConstructObject<UMeshAnimation>(UMeshAnimation::StaticClass(), Outer, NAME_None);
	FMeshAnimSeq* Seq = new (A->AnimSeqs) FMeshAnimSeq();
	Seq->Name = FName(TEXT("Rest"));
	Seq->NumFrames = 1;
	Seq->Rate = 1.f;
	MotionChunk* C = new (A->MotionChunks) MotionChunk();
	C->TrackTime = 1.f;
	for (const FTurretBone& Src : GTurretBones)
	{
		FMeshBone* B = new (M->RefSkeleton) FMeshBone();
		B->Name = FName(Src.Name);
		B->Orientation = FQuat(0, 0, 0, 1);
		B->Position = Src.Offset;
		B->ParentIndex = Src.Parent;
		FNamedBone* N = new (A->RefBones) FNamedBone();
		N->Name = B->Name;
		N->ParentIndex = Src.Parent;
		AnalogTrack* T = new (C->Tracks) AnalogTrack();
		T->KeyRotations.AddItem(FQuat(0, 0, 0, 1));
		T->KeyPositions.AddItem(Src.Offset);
		T->KeyTimes.AddItem(0.f);
	}
	M->DefaultAnimation = A;
	return M;
}

// An int or object property of a script class, read and written by name.
template <class T> T& ScriptField(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	EXPECT_NE(P, nullptr) << Narrow(Name);
	static T Dummy{};
	return P ? *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset) : Dummy;
}
inline INT ScriptCount(UObject* Obj, const TCHAR* Name)
{
	return ScriptField<INT>(Obj, Name);
}
inline void SetScriptBool(UObject* Obj, const TCHAR* Name, UBOOL Value)
{
	UBoolProperty* P = FindField<UBoolProperty>(Obj->GetClass(), Name);
	ASSERT_NE(P, nullptr);
	DWORD& Word = *reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	Word = Value ? (Word | P->BitMask) : (Word & ~P->BitMask);
}

// The script classes of the tests, made once.
struct FTurretScripts
{
	// SKVWeapon whose firing events count themselves ("Flashes", "HitFx",
	// "OwnerFx", "Fires", "AltFires"; AttemptFire keeps its controller in
	// "Firer"); FlashMuzzleFlash destroys the weapon while "bDieOnFlash".
	UClass* Turret = nullptr;
	// An actor whose SetEmitterStatus counts "Ons" and "Offs".
	UClass* Emitter = nullptr;
	// SKVVehicle with a WeaponPawns list of seats.
	UClass* Craft = nullptr;

	static FTurretScripts& Get()
	{
		static FTurretScripts* Scripts = nullptr;
		if (!Scripts)
		{
			Scripts = new FTurretScripts();
			Scripts->Build();
		}
		return *Scripts;
	}

private:
	static void CountingEvent(FScriptClassBuilder& B, const TCHAR* Event, UProperty* Count, UProperty* DieFlag)
	{
		UFunction* F = B.AddFunction(Event);
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Count).Native(146).InstanceVar(Count).IntOne().EndParms();
		if (DieFlag)
		{
			const FSkLabel Done = A.NewLabel();
			A.JumpIfNot(Done).BoolVar(EX_InstanceVariable, DieFlag);
			A.Native(279).EndParms();
			A.Bind(Done);
		}
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	void Build()
	{
		{
			FScriptClassBuilder B(TEXT("TurretTestScripts"), TEXT("TestTurretWeapon"), ASKVWeapon::StaticClass());
			UProperty* Flashes = B.AddProperty(TEXT("Flashes"), FSkType::Int());
			UProperty* HitFx = B.AddProperty(TEXT("HitFx"), FSkType::Int());
			UProperty* OwnerFx = B.AddProperty(TEXT("OwnerFx"), FSkType::Int());
			UProperty* Fires = B.AddProperty(TEXT("Fires"), FSkType::Int());
			UProperty* AltFires = B.AddProperty(TEXT("AltFires"), FSkType::Int());
			UProperty* Firer = B.AddProperty(TEXT("Firer"), FSkType::Object(AController::StaticClass()));
			UProperty* Die = B.AddProperty(TEXT("bDieOnFlash"), FSkType::Bool());
			CountingEvent(B, TEXT("FlashMuzzleFlash"), Flashes, Die);
			CountingEvent(B, TEXT("ClientSpawnHitEffects"), HitFx, nullptr);
			CountingEvent(B, TEXT("OwnerEffects"), OwnerFx, nullptr);
			UFunction* F = B.AddFunction(TEXT("AttemptFire"));
			UProperty* C = B.AddParm(F, TEXT("C"), FSkType::Object(AController::StaticClass()));
			UProperty* Alt = B.AddParm(F, TEXT("bAltFire"), FSkType::Bool());
			B.AddReturn(F, FSkType::Bool());
			FScriptAssembler A;
			const FSkLabel Primary = A.NewLabel(), Done = A.NewLabel();
			A.Token(EX_Let).InstanceVar(Firer).LocalVar(C);
			A.JumpIfNot(Primary).BoolVar(EX_LocalVariable, Alt);
			A.Token(EX_Let).InstanceVar(AltFires).Native(146).InstanceVar(AltFires).IntOne().EndParms();
			A.Jump(Done);
			A.Bind(Primary);
			A.Token(EX_Let).InstanceVar(Fires).Native(146).InstanceVar(Fires).IntOne().EndParms();
			A.Bind(Done);
			A.Token(EX_Return).False().Token(EX_EndOfScript);
			B.SetCode(F, A);
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			Turret = B.GetClass();
			Turret->AddToRoot();
		}
		{
			FScriptClassBuilder B(TEXT("TurretTestScripts"), TEXT("TestFiringEmitter"), AActor::StaticClass());
			UProperty* Ons = B.AddProperty(TEXT("Ons"), FSkType::Int());
			UProperty* Offs = B.AddProperty(TEXT("Offs"), FSkType::Int());
			UFunction* F = B.AddFunction(TEXT("SetEmitterStatus"));
			UProperty* On = B.AddParm(F, TEXT("bEnabled"), FSkType::Bool());
			FScriptAssembler A;
			const FSkLabel Off = A.NewLabel(), Done = A.NewLabel();
			A.JumpIfNot(Off).BoolVar(EX_LocalVariable, On);
			A.Token(EX_Let).InstanceVar(Ons).Native(146).InstanceVar(Ons).IntOne().EndParms();
			A.Jump(Done);
			A.Bind(Off);
			A.Token(EX_Let).InstanceVar(Offs).Native(146).InstanceVar(Offs).IntOne().EndParms();
			A.Bind(Done);
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(F, A);
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			Emitter = B.GetClass();
			Emitter->AddToRoot();
		}
		{
			FScriptClassBuilder B(TEXT("TurretTestScripts"), TEXT("TestTurretCraft"), ASKVVehicle::StaticClass());
			if (!FindField<UProperty>(ASKVVehicle::StaticClass(), TEXT("WeaponPawns")))
				B.AddProperty(TEXT("WeaponPawns"), FSkType::Array(FSkType::Object(ASKVWeaponPawn::StaticClass())));
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			Craft = B.GetClass();
			Craft->AddToRoot();
		}
	}
};

// A level made in process (no BSP: world geometry is actors that carry
// bWorldGeometry) with its play begun.
class FTurretWorld : public ::testing::Test
{
protected:
	UBOOL SavedScriptable = 0;
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;
	USkeletalMesh* TurretMesh = nullptr;
	std::optional<FTurretLog> Log;
	static inline INT Counter = 0;

	void SetUp() override
	{
		EnsureVehicleMode();
		appInitEngineNames();
		SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
		FTurretScripts::Get();
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("TurretTest%i"), Counter++));
		Level = static_cast<ULevel*>(UObject::StaticConstructObject(ULevel::StaticClass(), Pkg));
		Level->AddToRoot();
		Info = static_cast<ALevelInfo*>(Level->SpawnActor(ALevelInfo::StaticClass()));
		ASSERT_NE(Info, nullptr);
		Level->SpawnBrush();
		Info->bPlayBegun = 1;
		Level->SetActorCollision(1);
		TurretMesh = BuildTurretMesh(Pkg);
		Log.emplace();
	}
	void TearDown() override
	{
		Log.reset();
		Level->SetActorCollision(0);
		Level->RemoveFromRoot();
		GIsScriptable = SavedScriptable;
	}

	template <class T> T* Spawn(UClass* Class, const FVector& Where = FVector(0, 0, 0))
	{
		AActor* A = Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1);
		EXPECT_NE(A, nullptr);
		return static_cast<T*>(A);
	}

	// A turret on the turret mesh that tracks its aim, turns at TurnRate
	// and may pitch from -16000 through 0 to 16000, yaw free.
	ASKVWeapon* NewTurret(const FVector& Where = FVector(0, 0, 0), UClass* Class = nullptr)
	{
		ASKVWeapon* W = Spawn<ASKVWeapon>(Class ? Class : FTurretScripts::Get().Turret, Where);
		W->Mesh = TurretMesh;
		W->DrawType = DT_Mesh;
		W->DrawScale = 1.f;
		W->DrawScale3D = FVector(1, 1, 1);
		W->YawBone = FName(TEXT("TurretYaw"));
		W->PitchBone = FName(TEXT("TurretPitch"));
		W->FireBone = FName(TEXT("Muzzle"));
		W->PitchUpLimit = 16000;
		W->PitchDownLimit = -16000;
		W->YawLimitRange = 65535.f;
		W->TurnRate = 1.f;
		W->bActive = 1;
		W->bTracksAim = 1;
		W->AimTraceRange = 1000.f;
		return W;
	}
	// Sets the class default of bTracksAim (what every tick resets it to).
	static void SetDefaultTracksAim(UClass* Class, UBOOL Value)
	{
		reinterpret_cast<ASKVWeapon*>(Class->GetDefaults())->bTracksAim = Value ? 1 : 0;
	}

	// An actor that zero-extent aim traces hit: cylinder Radius x Height.
	AActor* Blocker(const FVector& Where, UBOOL bBlockActors, UBOOL bGeometry, FLOAT Radius = 20.f)
	{
		AActor* A = Spawn<AActor>(AActor::StaticClass(), Where);
		if (A->bCollideActors)
			Level->CollisionHash->RemoveActor(A);
		SetTraced(A, bBlockActors, Radius);
		A->bWorldGeometry = bGeometry ? 1 : 0;
		Level->CollisionHash->AddActor(A);
		return A;
	}
	template <class T> T* TracedPawn(UClass* Class, const FVector& Where, UBOOL bBlockActors = 1)
	{
		T* P = Spawn<T>(Class, Where);
		if (P->bCollideActors)
			Level->CollisionHash->RemoveActor(P);
		SetTraced(P, bBlockActors, 20.f);
		Level->CollisionHash->AddActor(P);
		return P;
	}
	static void SetTraced(AActor* A, UBOOL bBlockActors, FLOAT Radius)
	{
		A->bCollideActors = 1;
		A->bBlockActors = bBlockActors ? 1 : 0;
		A->bProjTarget = 1;
		A->bBlockLineTraces = 1;
		A->bBlockExtentChecks = 1;
		A->bUseCylinderCollision = 1;
		A->CollisionRadius = Radius;
		A->CollisionHeight = 40.f;
		A->bStatic = 0;
		A->bCanMove = 1;
	}
	// Ticks an actor as the level would once its owner (and a pawn's
	// controller) has ticked.
	UBOOL TickNow(AActor* A, FLOAT DeltaTime, ELevelTick TickType = LEVELTICK_All)
	{
		if (A->Owner)
			A->Owner->bTicked = Level->TickParity;
		if (APawn* P = A->GetAPawn())
			if (P->Controller)
				P->Controller->bTicked = Level->TickParity;
		return A->Tick(DeltaTime, TickType);
	}
	USkeletalMeshInstance* Instance(ASKVWeapon* W) { return W->Mesh->MeshGetInstance(W)->GetUSkeletalMeshInstance(); }
	// The world pose of a turret bone, refreshed for a new frame.
	FCoords Bone(ASKVWeapon* W, const TCHAR* Name)
	{
		GTicks++;
		USkeletalMeshInstance* I = Instance(W);
		return I->GetBoneCoords(DWORD(I->MatchRefBone(FName(Name))));
	}
};
} // namespace ZrTurretTest
