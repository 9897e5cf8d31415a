// The common vehicle tick and network receive in the engine tests' world:
// script subclasses of the vehicle, the weapon and the effects record the
// events the tick raises.
#include "AI/AITestSupport.h"
#include "TurretTestSupport.h"
#include "ZrPerception.h"
#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A client for the local player's viewport.
class USkvTestClient : public UClient
{
	DECLARE_CLASS(USkvTestClient, UClient, CLASS_Transient, SkvTest)
public:
	USkvTestClient() {}
};
IMPLEMENT_CLASS(USkvTestClient)

namespace
{
using namespace ZrAITest;

// A native for script: the controller leaves the level's list and clears
// its own link.
void execLeaveList(UObject* Self, FFrame& Stack, void*)
{
	P_FINISH;
	AController* C = static_cast<AController*>(Self);
	appRemoveFromControllerList(C->Level, C);
	C->NextController = nullptr;
}
INT LeaveListSlot()
{
	static INT Slot = -1;
	if (Slot < 0)
	{
		for (INT i = EX_Max - 1; i >= EX_FirstNative && Slot < 0; i--)
			if ((GNatives[i] == &ZrExecUndefined || !GNatives[i]) && i != AiRecordSlot())
				Slot = i;
		GRegisterNative(Slot, &execLeaveList);
	}
	return Slot;
}

// Script classes whose events record themselves.
struct FSkvClasses
{
	UClass* Vehicle = nullptr;
	UClass* Weapon = nullptr;
	UClass* Effect = nullptr;
	UClass* Sparks = nullptr;
	UClass* Bot = nullptr;
	UClass* LeavingBot = nullptr;
	UClass* Player = nullptr;

	static const FSkvClasses& Get()
	{
		static FSkvClasses C;
		if (!C.Vehicle)
		{
			{
				FScriptClassBuilder B(TEXT("SkvTestScripts"), TEXT("SkvCar"), ASKVVehicle::StaticClass());
				AddRecordingEvent(B, TEXT("TakeImpactDamage"), {{TEXT("M"), 'f'}});
				AddRecordingEvent(B, TEXT("ClientVehicleExplosion"), {{TEXT("bFinal"), 'u'}});
				AddRecordingEvent(B, TEXT("CheckReset"), {});
				AddRecordingEvent(B, TEXT("DestroyAppearance"), {});
				AddRecordingEvent(B, TEXT("NeedsFlip"), {});
				C.Vehicle = FAiClasses::Finish(B);
			}
			{
				FScriptClassBuilder B(TEXT("SkvTestScripts"), TEXT("SkvGun"), ASKVWeapon::StaticClass());
				AddRecordingEvent(B, TEXT("AttemptFire"), {{TEXT("C"), 'o', AController::StaticClass()}, {TEXT("bAlt"), 'u'}});
				C.Weapon = FAiClasses::Finish(B);
			}
			{
				FScriptClassBuilder B(TEXT("SkvTestScripts"), TEXT("SkvSmoke"), ASKVDamagedEffect::StaticClass());
				AddRecordingEvent(B, TEXT("UpdateDamagedEffect"), {{TEXT("bFlame"), 'u'}, {TEXT("Speed"), 'f'}});
				C.Effect = FAiClasses::Finish(B);
			}
			{
				FScriptClassBuilder B(TEXT("SkvTestScripts"), TEXT("SkvSparks"), ASKVImpactSparks::StaticClass());
				AddRecordingEvent(B, TEXT("UpdateSparks"), {{TEXT("R"), 'f'}});
				C.Sparks = FAiClasses::Finish(B);
			}
			{
				FScriptClassBuilder B(TEXT("SkvTestScripts"), TEXT("SkvBot"), AAIController::StaticClass());
				AddRecordingEvent(B, TEXT("ReceiveWarning"),
				                  {{TEXT("Shooter"), 'o', APawn::StaticClass()}, {TEXT("ProjSpeed"), 'f'}});
				C.Bot = FAiClasses::Finish(B);
			}
			{
				// A bot that leaves the controller list when warned (its
				// own link cleared), then records the warning.
				AiRecordSlot();
				FScriptClassBuilder B(TEXT("SkvTestScripts"), TEXT("SkvLeavingBot"), AAIController::StaticClass());
				UFunction* F = B.AddFunction(TEXT("ReceiveWarning"));
				UProperty* Shooter = B.AddParm(F, TEXT("Shooter"), FSkType::Object(APawn::StaticClass()));
				UProperty* Speed = B.AddParm(F, TEXT("ProjSpeed"), FSkType::Float());
				FScriptAssembler A;
				A.Native(LeaveListSlot()).EndParms();
				A.Native(AiRecordSlot()).NameConst(FName(TEXT("ReceiveWarning"))).LocalVar(Shooter).LocalVar(Speed);
				A.Nothing().EndParms().Token(EX_Return).Nothing().Token(EX_EndOfScript);
				B.SetCode(F, A);
				C.LeavingBot = FAiClasses::Finish(B);
			}
			{
				// The shake's vector and rotator as structs of their
				// layout; it records the offset's X and the rotation's
				// pitch.
				FScriptClassBuilder B(TEXT("SkvTestScripts"), TEXT("SkvPlayer"), APlayerController::StaticClass());
				UStruct* VecS = B.AddStruct(TEXT("SkvVector"));
				UProperty* X = nullptr;
				for (const TCHAR* Member : {TEXT("X"), TEXT("Y"), TEXT("Z")})
				{
					UProperty* P = B.AddProperty(VecS, Member, FSkType::Float());
					X = X ? X : P;
				}
				UStruct* RotS = B.AddStruct(TEXT("SkvRotator"));
				UProperty* Pitch = nullptr;
				for (const TCHAR* Member : {TEXT("Pitch"), TEXT("Yaw"), TEXT("Roll")})
				{
					UProperty* P = B.AddProperty(RotS, Member, FSkType::Int());
					Pitch = Pitch ? Pitch : P;
				}
				UFunction* F = B.AddFunction(TEXT("SetAmbientShake"));
				B.AddParm(F, TEXT("FalloffStartTime"), FSkType::Float());
				B.AddParm(F, TEXT("FalloffTime"), FSkType::Float());
				UProperty* Off = B.AddParm(F, TEXT("OffsetMag"), FSkType::StructOf(VecS));
				B.AddParm(F, TEXT("OffsetRate"), FSkType::Float());
				UProperty* Rot = B.AddParm(F, TEXT("RotMag"), FSkType::StructOf(RotS));
				B.AddParm(F, TEXT("RotRate"), FSkType::Float());
				FScriptAssembler A;
				A.Native(AiRecordSlot()).NameConst(FName(TEXT("SetAmbientShake"))).Nothing();
				A.Token(EX_StructMember).Object(X).LocalVar(Off);
				A.Token(EX_StructMember).Object(Pitch).LocalVar(Rot);
				A.EndParms().Token(EX_Return).Nothing().Token(EX_EndOfScript);
				B.SetCode(F, A);
				C.Player = FAiClasses::Finish(B);
			}
		}
		return C;
	}
};

class VehicleTickTest : public FWorldTest
{
protected:
	ASKVVehicle* Car = nullptr;
	ASKVWeapon* Gun = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		RegisterEngineClasses();
		RegisterVehicleModeClasses();
		GAiEvents.clear();
		Car = Place<ASKVVehicle>(FSkvClasses::Get().Vehicle, FVector(0, 0, -200), 0, 40.f, 20.f);
		ASSERT_NE(Car, nullptr);
		Car->Health = 100;
		Car->HealthMax = 100.f;
		Car->DisintegrationHealth = -1000.f;
		Car->ResetTime = -100.f;
		Info->TimeSeconds = 10.f;
	}
	void TearDown() override
	{
		GAiEvents.clear();
		FWorldTest::TearDown();
	}
	INT Count(const char* Name) const
	{
		INT N = 0;
		for (const FAiEvent& E : GAiEvents)
			N += E.Name == Name;
		return N;
	}
	const FAiEvent* Last(const char* Name) const
	{
		const FAiEvent* Found = nullptr;
		for (const FAiEvent& E : GAiEvents)
			if (E.Name == Name)
				Found = &E;
		return Found;
	}
	INT CountActors(UClass* Class) const
	{
		INT N = 0;
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (Level->Actors(i) && !Level->Actors(i)->bDeleteMe && Level->Actors(i)->GetClass() == Class)
				N++;
		return N;
	}
	void Tick(FLOAT Dt = 0.1f)
	{
		Info->TimeSeconds += Dt;
		// The controller ticks first.
		if (Car->Controller)
			Car->Controller->bTicked = Level->TickParity;
		EXPECT_TRUE(Car->Tick(Dt, LEVELTICK_All));
	}
	// A driven car: a bot in the seat and a gun that does not track aim.
	AAIController* Drive()
	{
		AAIController* Bot = Place<AAIController>(FSkvClasses::Get().Bot, FVector(0, 0, -200), 0);
		APawn* Driver = Place<APawn>(APawn::StaticClass(), FVector(0, 0, 100), 0);
		Gun = Place<ASKVWeapon>(FSkvClasses::Get().Weapon, FVector(0, 0, -180), 0);
		Gun->bTracksAim = 0;
		Car->Driver = Driver;
		Car->Controller = Bot;
		Bot->Pawn = Car;
		Car->Weapons.AddItem(Gun);
		return Bot;
	}
};

TEST_F(VehicleTickTest, DamageEffectFollowsTheSmokeThreshold)
{
	Car->DamagedEffectClass = FSkvClasses::Get().Effect;
	Car->DamagedEffectSmokeFraction = 0.5f;
	Car->DamagedEffectFireFraction = 0.25f;
	// Exactly at the threshold: one emitter, kept over further ticks.
	Car->Health = 50;
	Tick();
	ASSERT_NE(Car->DamagedEffect, nullptr);
	ASKVDamagedEffect* First = Car->DamagedEffect;
	EXPECT_EQ(First->Base, Car);
	Tick();
	Tick();
	EXPECT_EQ(Car->DamagedEffect, First);
	EXPECT_EQ(CountActors(FSkvClasses::Get().Effect), 1);
	// Told once about the flame state; again only when it changes.
	EXPECT_EQ(Count("UpdateDamagedEffect"), 0);
	Car->Health = 20;
	Tick();
	ASSERT_EQ(Count("UpdateDamagedEffect"), 1);
	EXPECT_EQ(Last("UpdateDamagedEffect")->Number, 1);
	Tick();
	EXPECT_EQ(Count("UpdateDamagedEffect"), 1);
	// Repaired above the threshold: the emitter goes.
	Car->Health = 51;
	Tick();
	EXPECT_EQ(Car->DamagedEffect, nullptr);
}

// The refusal outlives neither the car nor a map change: a car that comes
// after the first was destroyed and collected is warned about on its own.
TEST_F(VehicleTickTest, AStrayDamageEffectClassIsDestroyedWithOneWarningPerCar)
{
	auto Warnings = [&]
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			N += L.find("is not an SKVDamagedEffect") != std::string::npos;
		return N;
	};
	auto Damage = [&]
	{
		Car->DamagedEffectClass = AEmitter::StaticClass();
		Car->DamagedEffectSmokeFraction = 1.f;
		Car->Health = 10;
		for (INT i = 0; i < 5; i++)
			Tick();
		EXPECT_EQ(Car->DamagedEffect, nullptr);
		EXPECT_EQ(CountActors(AEmitter::StaticClass()), 0);
	};
	Damage();
	EXPECT_EQ(Warnings(), 1);

	// Destroyed and deleted, and a car spawned under its name.
	const FName OldName = Car->GetFName();
	ASSERT_TRUE(Level->DestroyActor(Car));
	Level->CleanupDestroyed(1);
	Car = Cast<ASKVVehicle>(
	    Level->SpawnActor(FSkvClasses::Get().Vehicle, OldName, FVector(0, 0, -200), FRotator(0, 0, 0), nullptr, 1));
	ASSERT_NE(Car, nullptr);
	ASSERT_EQ(Car->GetFName(), OldName);
	Car->HealthMax = 100.f;
	Damage();
	EXPECT_EQ(Warnings(), 2);

	// Destroyed and collected with the garbage, as a map change does.
	ASSERT_TRUE(Level->DestroyActor(Car));
	Level->CleanupDestroyed(1);
	UObject::CollectGarbage(RF_Native);
	Car = Place<ASKVVehicle>(FSkvClasses::Get().Vehicle, FVector(0, 0, -200), 0, 40.f, 20.f);
	ASSERT_NE(Car, nullptr);
	Car->HealthMax = 100.f;
	Damage();
	EXPECT_EQ(Warnings(), 3);
}

TEST_F(VehicleTickTest, ExplosionsResetsAndImpactsRaiseTheirEventsOnce)
{
	// Health 0 at DisintegrationHealth 0 disintegrates, once.
	Car->Health = 0;
	Car->DisintegrationHealth = 0.f;
	Tick();
	Tick();
	EXPECT_TRUE(Car->bDisintegrateVehicle);
	ASSERT_EQ(Count("ClientVehicleExplosion"), 1);
	EXPECT_EQ(Last("ClientVehicleExplosion")->Number, 1);

	// A reset time inside this tick, undriven: "CheckReset" once; one in the
	// past never.
	GAiEvents.clear();
	Car->ResetTime = Info->TimeSeconds + 0.05f;
	Tick();
	Tick();
	EXPECT_EQ(Count("CheckReset"), 1);
	Drive();
	Car->ResetTime = Info->TimeSeconds + 0.05f;
	Tick();
	EXPECT_EQ(Count("CheckReset"), 1) << "a driven vehicle does not reset";

	// An impact above the threshold: one event, the count cleared; below it
	// the count runs down.
	UKarmaParams* KP = ConstructObject<UKarmaParams>(UKarmaParams::StaticClass(), Pkg);
	Car->KParams = KP;
	Car->ImpactThreshold = 100.f;
	KP->ImpactVector = FVector(0, 60, 80);
	Car->ImpactTicksLeft = 3;
	Tick();
	EXPECT_EQ(Count("TakeImpactDamage"), 0);
	EXPECT_EQ(Car->ImpactTicksLeft, 2);
	KP->ImpactVector = FVector(0, 300, 400);
	Tick();
	ASSERT_EQ(Count("TakeImpactDamage"), 1);
	EXPECT_FLOAT_EQ(Last("TakeImpactDamage")->Value, 500.f);
	EXPECT_EQ(Car->ImpactTicksLeft, 0);
	Tick();
	EXPECT_EQ(Count("TakeImpactDamage"), 1);
}

TEST_F(VehicleTickTest, NetReceiveTurnsTheTriggersIntoOneEventEach)
{
	Car->ExplosionCount = 2;
	Car->OldExplosionCount = 0;
	Car->PostNetReceive();
	ASSERT_EQ(Count("ClientVehicleExplosion"), 1) << "two explosions in one update give one event";
	EXPECT_EQ(Last("ClientVehicleExplosion")->Number, 0);
	EXPECT_EQ(Car->OldExplosionCount, 2);
	Car->bDestroyAppearance = 1;
	Car->bDisintegrateVehicle = 1;
	Car->PostNetReceive();
	EXPECT_EQ(Count("DestroyAppearance"), 1);
	EXPECT_EQ(Count("ClientVehicleExplosion"), 2);
	EXPECT_EQ(Last("ClientVehicleExplosion")->Number, 1);
	EXPECT_FALSE(Car->bDestroyAppearance);
	EXPECT_FALSE(Car->bDisintegrateVehicle);
	Car->PostNetReceive();
	EXPECT_EQ(Count("ClientVehicleExplosion"), 2);
}

TEST_F(VehicleTickTest, FireWinsOverAltFireWhichNeedsTheFlag)
{
	AAIController* Bot = Drive();
	const struct
	{
		bool bFire, bAlt, bHasAlt;
		INT Attempts, AltFlag;
		const char* What;
	} Cases[] = {
	    {true, true, true, 1, 0, "both held: the normal fire"},
	    {false, true, false, 0, 0, "alt fire without bHasAltFire"},
	    {false, true, true, 1, 1, "alt fire with bHasAltFire"},
	    {false, false, true, 0, 0, "nothing held"},
	};
	for (const auto& C : Cases)
	{
		GAiEvents.clear();
		Car->bFireHeld = C.bFire;
		Car->bAltFireHeld = C.bAlt;
		Car->bHasAltFire = C.bHasAlt;
		Tick();
		ASSERT_EQ(Count("AttemptFire"), C.Attempts) << C.What;
		if (C.Attempts)
		{
			EXPECT_EQ(Last("AttemptFire")->Other, Bot) << C.What;
			EXPECT_EQ(Last("AttemptFire")->Number, C.AltFlag) << C.What;
		}
	}
	// A weapon still counting down does not fire.
	GAiEvents.clear();
	Car->bFireHeld = 1;
	Gun->FireCountdown = 0.5f;
	Tick();
	EXPECT_EQ(Count("AttemptFire"), 0);
}

TEST_F(VehicleTickTest, ADedicatedServerAimsAndFiresButShowsNothing)
{
	AAIController* Bot = Drive();
	Gun->bTracksAim = 1;
	Gun->Mesh = ZrTurretTest::BuildTurretMesh(Pkg);
	Gun->YawBone = FName(TEXT("TurretYaw"));
	Gun->PitchBone = FName(TEXT("TurretPitch"));
	Gun->PitchUpLimit = 16000;
	Gun->PitchDownLimit = -16000;
	Gun->YawLimitRange = 65535.f;
	Bot->Focus = nullptr;
	Bot->FocalPoint = FVector(300, 40, -200);
	Info->NetMode = NM_DedicatedServer;
	Car->bFireHeld = 1;
	Car->DamagedEffectClass = FSkvClasses::Get().Effect;
	Car->DamagedEffectSmokeFraction = 1.f;
	Car->Health = 10;
	ASKVHeadlightCorona* Corona = Place<ASKVHeadlightCorona>(ASKVHeadlightCorona::StaticClass(), FVector(0, 0, 0), 0);
	Car->HeadlightCoronas.AddItem(Corona);
	Car->bDriving = 1;
	Tick();
	EXPECT_EQ(Count("AttemptFire"), 1);
	EXPECT_EQ(Gun->CurrentHitLocation, FVector(300, 40, -200));
	EXPECT_EQ(Car->DamagedEffect, nullptr);
	EXPECT_FALSE(Corona->bCorona);
	// A listen server shows them.
	Info->NetMode = NM_ListenServer;
	Tick();
	EXPECT_NE(Car->DamagedEffect, nullptr);
	EXPECT_TRUE(Corona->bCorona);
}

// A driver's controller that is going counts as none (a client destroys the
// controllers its map holds, and the vehicle may still point at one): the
// gun keeps its aim and nothing fires.
TEST_F(VehicleTickTest, AGoingControllerNeitherAimsNorFires)
{
	AAIController* Bot = Drive();
	Gun->bTracksAim = 1;
	Bot->Focus = nullptr;
	Bot->FocalPoint = FVector(300, 40, -200);
	Car->bFireHeld = 1;
	const FVector Before = Gun->CurrentHitLocation;
	Level->DestroyActor(Bot);
	ASSERT_TRUE(Bot->bDeleteMe);
	Tick();
	EXPECT_EQ(Count("AttemptFire"), 0);
	EXPECT_EQ(Gun->CurrentHitLocation, Before);
}

TEST_F(VehicleTickTest, AnAIDriverAimsAtItsFocusOrWhereItLastSawItsEnemy)
{
	AAIController* Bot = Place<AAIController>(FSkvClasses::Get().Bot, FVector(0, 0, -200), 0);
	ANavigationPoint* Node = Place<ANavigationPoint>(APathNode::StaticClass(), FVector(200, 0, -200), 0);
	AActor* Target = PlaceActor(FVector(0, 300, -200), WF_CollideActors);
	APawn* Enemy = Place<APawn>(APawn::StaticClass(), FVector(-300, 0, -200), 0);
	Bot->FocalPoint = FVector(1, 2, 3);
	Bot->EnemySeenLocation = FVector(-250, 10, -200);
	const struct
	{
		AActor* Focus;
		APawn* Enemy;
		FVector Expected;
		const char* What;
	} Cases[] = {
	    {nullptr, Enemy, FVector(1, 2, 3), "no focus: the focal point"},
	    {Node, Enemy, FVector(-250, 10, -200), "a path node with an enemy: the enemy's last seen place"},
	    {Node, nullptr, FVector(200, 0, -200), "a path node without an enemy: the node"},
	    {Target, Enemy, FVector(0, 300, -200), "a colliding focus: its location"},
	};
	for (const auto& C : Cases)
	{
		Bot->Focus = C.Focus;
		Bot->Enemy = C.Enemy;
		EXPECT_EQ(ASKVVehicle::AIAimPoint(Bot), C.Expected) << C.What;
	}
}

// The human driver's aim trace along +X from the camera at the car.
struct FAimRecord
{
	std::vector<FVector> Asked;
	UBOOL Answer = 0;
	static UBOOL Accept(void* Context, const FVector& Point)
	{
		FAimRecord* R = static_cast<FAimRecord*>(Context);
		R->Asked.push_back(Point);
		return R->Answer;
	}
};

TEST_F(VehicleTickTest, TheAimTraceStopsOnlyWhereTheWeaponAccepts)
{
	// Camera 100 behind the car looking east: S0 is the car's place, E 600
	// further on (inside the room).
	Car->Location = FVector(-400, 0, -200);
	const FVector L = Car->Location - FVector(100, 0, 0);
	const FRotator R(0, 0, 0);
	const FVector E = Car->Location + FVector(600, 0, 0);
	// Three pawns that do not block actors stand in the way: each trace
	// continues past the last one hit, and the third ends at E.
	APawn* P[4];
	for (INT i = 0; i < 4; i++)
	{
		P[i] = Place<APawn>(APawn::StaticClass(), Car->Location + FVector(100.f + 100.f * i, 0, 0),
		                    WF_CollideActors | WF_LineTraces, 20.f, 40.f);
	}
	FAimRecord Rec;
	UBOOL bAccepted = 1;
	EXPECT_EQ(Car->TraceDriverAim(L, R, 600.f, &FAimRecord::Accept, &Rec, bAccepted), E);
	EXPECT_FALSE(bAccepted);
	EXPECT_TRUE(Rec.Asked.empty()) << "non-blocking pawns are never aimed at";
	// One that stops aim traces is offered; refused, the trace goes on.
	P[1]->bStopsAimTrace = 1;
	Rec.Answer = 0;
	EXPECT_EQ(Car->TraceDriverAim(L, R, 600.f, &FAimRecord::Accept, &Rec, bAccepted), E);
	ASSERT_EQ(Rec.Asked.size(), 1u);
	EXPECT_NEAR(Rec.Asked[0].X, P[1]->Location.X - 20.f, 1.f);
	// Accepted, it is the aim point.
	Rec.Asked.clear();
	Rec.Answer = 1;
	const FVector Hit = Car->TraceDriverAim(L, R, 600.f, &FAimRecord::Accept, &Rec, bAccepted);
	EXPECT_TRUE(bAccepted);
	EXPECT_EQ(Hit, Rec.Asked[0]);
	// Nothing in the way: E at once.
	for (APawn* X : P)
		X->SetCollision(0, 0);
	Rec.Asked.clear();
	EXPECT_EQ(Car->TraceDriverAim(L, R, 600.f, &FAimRecord::Accept, &Rec, bAccepted), E);
	EXPECT_TRUE(Rec.Asked.empty());
}

TEST_F(VehicleTickTest, OnlyKarmaParamsCheckTheFlip)
{
	Car->bCheckFlip = 1;
	UKarmaParamsCollision* Plain = ConstructObject<UKarmaParamsCollision>(UKarmaParamsCollision::StaticClass(), Pkg);
	Plain->bContactingLevel = 1;
	Car->KParams = Plain;
	Tick(1.f);
	EXPECT_EQ(Count("NeedsFlip"), 0);
	UKarmaParams* Full = ConstructObject<UKarmaParams>(UKarmaParams::StaticClass(), Pkg);
	Full->bContactingLevel = 1;
	Car->KParams = Full;
	Tick(1.f);
	EXPECT_EQ(Count("NeedsFlip"), 1);
	EXPECT_FLOAT_EQ(Car->LastFlipCheckTime, Info->TimeSeconds);
	// Rate-limited to one check every half second.
	Tick(0.2f);
	EXPECT_EQ(Count("NeedsFlip"), 1);
}

TEST_F(VehicleTickTest, ShakeFallsToNothingAtTheRadius)
{
	APlayerController* PC = Place<APlayerController>(FSkvClasses::Get().Player, FVector(0, 0, -200), 0);
	UClient* Client = ConstructObject<USkvTestClient>(USkvTestClient::StaticClass(), UObject::GetTransientPackage());
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	PC->Player = Viewport;
	PC->NextController = Info->ControllerList;
	Info->ControllerList = PC;
	APawn* Walker = Place<APawn>(APawn::StaticClass(), Car->Location, 0);
	Walker->Physics = PHYS_Walking;
	PC->Pawn = Walker;
	Car->bEnableViewShake = 1;
	Car->ShakeRotMag = FRotator(100, 200, 300);
	Car->ShakeOffsetMag = FVector(10, 20, 30);
	// f = 1 - d^2 / R^2: full at the vehicle, none at the radius.
	const struct
	{
		FLOAT Radius, Distance;
		BYTE Physics;
		INT Shakes;
		FLOAT OffsetX;
		INT RotPitch;
		const char* What;
	} Cases[] = {
	    {500.f, 0.f, PHYS_Walking, 1, 10.f, 100, "at the vehicle"},
	    {500.f, 250.f, PHYS_Walking, 1, 7.5f, 75, "half way out"},
	    {500.f, 500.f, PHYS_Walking, 0, 0.f, 0, "exactly at the radius"},
	    {0.f, 0.f, PHYS_Walking, 0, 0.f, 0, "no radius"},
	    {500.f, 0.f, PHYS_Falling, 0, 0.f, 0, "not walking"},
	};
	for (const auto& C : Cases)
	{
		GAiEvents.clear();
		Car->ShakeRadius = C.Radius;
		Walker->Location = Car->Location + FVector(C.Distance, 0, 0);
		Walker->Physics = C.Physics;
		Car->LastShakeTime = -100.f;
		Tick();
		ASSERT_EQ(Count("SetAmbientShake"), C.Shakes) << C.What;
		if (C.Shakes)
		{
			EXPECT_FLOAT_EQ(Last("SetAmbientShake")->Value, C.OffsetX) << C.What;
			EXPECT_EQ(Last("SetAmbientShake")->Number, C.RotPitch) << C.What;
		}
		if (C.Physics == PHYS_Walking)
		{
			EXPECT_FLOAT_EQ(Car->LastShakeTime, Info->TimeSeconds) << C.What;
		}
	}
	PC->Player = nullptr;
	Info->ControllerList = PC->NextController;
}

TEST_F(VehicleTickTest, AnEventTheClassLacksWarnsOnceAndTheTickGoesOn)
{
	ASKVVehicle* Bare = Place<ASKVVehicle>(ASKVVehicle::StaticClass(), FVector(100, 100, -200), 0);
	Bare->Health = 0;
	Bare->HealthMax = 100.f;
	Bare->DisintegrationHealth = 0.f;
	Bare->ResetTime = Info->TimeSeconds + 0.05f;
	Info->TimeSeconds += 0.1f;
	EXPECT_TRUE(Bare->Tick(0.1f, LEVELTICK_All));
	Bare->bDisintegrateVehicle = 0;
	Bare->ResetTime = Info->TimeSeconds + 0.05f;
	Info->TimeSeconds += 0.1f;
	EXPECT_TRUE(Bare->Tick(0.1f, LEVELTICK_All));
	INT Explosion = 0, Reset = 0;
	for (const std::string& L : Log->Lines)
	{
		Explosion += L.find("Failed to find function ClientVehicleExplosion") != std::string::npos;
		Reset += L.find("Failed to find function CheckReset") != std::string::npos;
	}
	EXPECT_EQ(Explosion, 1);
	EXPECT_EQ(Reset, 1);
	EXPECT_TRUE(Bare->bDisintegrateVehicle) << "the tick went on to the disintegration again";
}

TEST_F(VehicleTickTest, ClientInputsAreClampedAndNaNIsNoInput)
{
	Car->SteerInput = ZrTest::NaN;
	Car->ThrottleInput = 7.f;
	Car->VerticalInput = -ZrTest::Inf;
	Tick();
	EXPECT_EQ(Car->SteerInput, 0.f);
	EXPECT_EQ(Car->ThrottleInput, 1.f);
	EXPECT_EQ(Car->VerticalInput, -1.f);
}

TEST_F(VehicleTickTest, PawnsAheadAreWarnedOfTheVehicle)
{
	AAIController* Own = Drive();
	Gun->FireCountdown = 10.f;
	Car->Velocity = FVector(500, 0, 0);
	Car->MinRunOverSpeed = 100.f;
	Car->RunOverWarningAim = 0.5f;
	// A walker ahead, one behind, one aside beyond the reach, the car's
	// own controller: only the one ahead is warned.
	const FVector Where[] = {FVector(300, 0, 0), FVector(-300, 0, 0), FVector(0, 800, 0)};
	AAIController* Bots[3];
	for (INT i = 0; i < 3; i++)
	{
		Bots[i] = Place<AAIController>(FSkvClasses::Get().Bot, Car->Location, 0);
		Bots[i]->Pawn = Place<APawn>(APawn::StaticClass(), Car->Location + Where[i], 0);
		Bots[i]->NextController = Info->ControllerList;
		Info->ControllerList = Bots[i];
	}
	Own->NextController = Info->ControllerList;
	Info->ControllerList = Own;
	Tick();
	ASSERT_EQ(Count("ReceiveWarning"), 1);
	EXPECT_EQ(Last("ReceiveWarning")->Self, Bots[0]);
	EXPECT_EQ(Last("ReceiveWarning")->Other, Car);
	EXPECT_FLOAT_EQ(Last("ReceiveWarning")->Value, 500.f);
	EXPECT_FLOAT_EQ(Car->LastRunOverWarningTime, Info->TimeSeconds);
	// At most one pass every half second; none below the run-over speed.
	Tick(0.2f);
	EXPECT_EQ(Count("ReceiveWarning"), 1);
	Car->Velocity = FVector(50, 0, 0);
	Tick(1.f);
	EXPECT_EQ(Count("ReceiveWarning"), 1);
	Info->ControllerList = nullptr;
}

// A warned controller that leaves the list in its event: the walk took the
// next one before the event and still reaches every controller after it.
TEST_F(VehicleTickTest, TheWarningWalkSurvivesAControllerLeavingTheList)
{
	AAIController* Own = Drive();
	Gun->FireCountdown = 10.f;
	Car->Velocity = FVector(500, 0, 0);
	Car->MinRunOverSpeed = 100.f;
	Car->RunOverWarningAim = 0.5f;
	AAIController* Bots[3];
	for (INT i = 0; i < 3; i++)
	{
		Bots[i] = Place<AAIController>(FSkvClasses::Get().LeavingBot, Car->Location, 0);
		ASSERT_NE(Bots[i], nullptr);
		Bots[i]->Pawn = Place<APawn>(APawn::StaticClass(), Car->Location + FVector(200.f + 50.f * FLOAT(i), 0, 0), 0);
	}
	// Own, Bots[0], Bots[1], Bots[2].
	Info->ControllerList = Own;
	Own->NextController = Bots[0];
	Bots[0]->NextController = Bots[1];
	Bots[1]->NextController = Bots[2];
	Bots[2]->NextController = nullptr;
	Tick();
	std::vector<UObject*> Warned;
	for (const FAiEvent& E : GAiEvents)
		if (E.Name == "ReceiveWarning")
			Warned.push_back(E.Self);
	EXPECT_EQ(Warned, (std::vector<UObject*>{Bots[0], Bots[1], Bots[2]}));
	for (AAIController* B : Bots)
		EXPECT_EQ(B->NextController, nullptr);
	Info->ControllerList = nullptr;
	Own->NextController = nullptr;
}

TEST(CraftAim, CapturesFromTheControllerOrTheVehicle)
{
	ZrActorTest::StartObjects();
	RegisterEngineClasses();
	RegisterVehicleModeClasses();
	ASKVWheeledCraft* Craft = ConstructObject<ASKVWheeledCraft>(ASKVWheeledCraft::StaticClass());
	AAIController* Bot = ConstructObject<AAIController>(AAIController::StaticClass());
	Craft->Location = FVector(0, 0, 0);
	Craft->Rotation = FRotator(100, 2000, 300);
	appCaptureCraftAim(Craft);
	EXPECT_EQ(Craft->AimPitch, 100);
	EXPECT_EQ(Craft->AimYaw, 2000);
	// A computer driver: toward its focal point.
	Craft->Controller = Bot;
	Bot->Pawn = Craft;
	Bot->FocalPoint = FVector(0, 100, 0);
	appCaptureCraftAim(Craft);
	EXPECT_EQ(Craft->AimPitch, 0);
	EXPECT_NEAR(Craft->AimYaw, 16384, 1);
	appApplyCraftAim(Craft, -5, 70000);
	EXPECT_EQ(Craft->AimPitch, -5);
	EXPECT_EQ(Craft->AimYaw, 70000);
	Craft->Controller = nullptr;
	Bot->ConditionalDestroy();
	Craft->ConditionalDestroy();
}
} // namespace
