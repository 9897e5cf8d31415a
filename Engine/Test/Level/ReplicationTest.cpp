// Replication with the generated Engine.q loaded (in a fresh process: the
// script sides of the engine classes stay bound for the rest of it): the
// names of the condition tables, the native conditions of 7 classes as
// tables of cases, the actor channel's bunches and the server pass on the
// test transport with the box room.
#include "Object/BasePackagesSupport.h"
#include "LevelTestSupport.h"
#include "NetTestKit.h"
#include "TickTestSupport.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using ZrBaseTest::ChildPassed;
using ZrBaseTest::EndChild;
using ZrBaseTest::FBaseLoad;
using ZrBaseTest::LoadBase;
using ZrBaseTest::Narrow;
using ZrBaseTest::RunChild;
using ZrBaseTest::SystemDir;

namespace
{
// The property names (with [element] for fixed arrays) of rep indices.
std::vector<std::string> RepNames(UClass* Class, const INT* Begin, const INT* End)
{
	std::vector<std::string> Out;
	for (const INT* It = Begin; It < End; It++)
	{
		if (*It < 0 || *It >= Class->ClassReps.Num())
		{
			Out.push_back("?");
			continue;
		}
		const FRepRecord& R = Class->ClassReps(*It);
		std::string Name = Narrow(R.Property->GetName());
		if (R.Property->ArrayDim > 1)
			Name += "[" + std::to_string(R.Index) + "]";
		Out.push_back(Name);
	}
	return Out;
}

template <class T> T* MakeActor(ALevelInfo* Info, UClass* Class = T::StaticClass())
{
	T* A = static_cast<T*>(UObject::StaticConstructObject(Class, UObject::GetTransientPackage()));
	A->Level = Info;
	A->Role = ROLE_Authority;
	return A;
}

// One evaluation of an actor's conditions against a last-sent block taken
// from the actor as it was when the evaluation was made.
class FEval
{
public:
	AActor* Actor;
	UClass* Class;
	TArray<BYTE> Recent;
	UActorChannel* Channel;
	UPackageMapLevel* Map;

	explicit FEval(AActor* InActor) : Actor(InActor), Class(InActor->GetClass())
	{
		Snapshot();
		Channel = ConstructObject<UActorChannel>(UActorChannel::StaticClass());
		Channel->LastFullSendTime = -1.0;
		Map = ConstructObject<UPackageMapLevel>(UPackageMapLevel::StaticClass());
		Map->Connection = nullptr;
	}
	~FEval() { UObject::ExitProperties(Recent.GetData(), Class); }
	void Snapshot()
	{
		if (Recent.Num())
			UObject::ExitProperties(Recent.GetData(), Class);
		Recent.Empty();
		Recent.AddZeroed(Class->Defaults.Num());
		UObject::InitProperties(Recent.GetData(), Recent.Num(), Class, reinterpret_cast<BYTE*>(Actor), Recent.Num());
	}
	// The channel keeps a block of its own, a copy of the snapshot.
	void GiveChannelBlock()
	{
		Channel->LastSent.AddZeroed(Recent.Num());
		UObject::InitProperties(Channel->LastSent.GetData(), Recent.Num(), Class, Recent.GetData(), Recent.Num());
	}
	template <class V> V& Old(const TCHAR* Name)
	{
		UProperty* P = FindField<UProperty>(Class, Name);
		EXPECT_NE(P, nullptr) << Narrow(Name);
		return *reinterpret_cast<V*>(Recent.GetData() + P->Offset);
	}
	std::vector<std::string> Run()
	{
		INT List[1024];
		INT* End = Actor->GetOptimizedRepList(Recent.GetData(), nullptr, List, Map, Channel);
		return RepNames(Class, List, End);
	}
};

using FNames = std::vector<std::string>;
} // namespace

/*-----------------------------------------------------------------------------
    The condition tables resolve in the generated classes.
-----------------------------------------------------------------------------*/

TEST(ReplicationChild, TableNamesResolve)
{
	FBaseLoad Load;
	ASSERT_TRUE(LoadBase(Load));
	struct
	{
		UClass* Class;
		std::vector<const TCHAR*> Names;
	} Tables[] = {
	    {AActor::StaticClass(),
	     {TEXT("Location"),
	      TEXT("Rotation"),
	      TEXT("Velocity"),
	      TEXT("Base"),
	      TEXT("bOnlyDrawIfAttached"),
	      TEXT("RelativeLocation"),
	      TEXT("RelativeRotation"),
	      TEXT("AttachmentBone"),
	      TEXT("bFixedRotationDir"),
	      TEXT("bRotateToDesired"),
	      TEXT("RotationRate"),
	      TEXT("DesiredRotation"),
	      TEXT("Physics"),
	      TEXT("AmbientSound"),
	      TEXT("SoundRadius"),
	      TEXT("SoundVolume"),
	      TEXT("SoundPitch"),
	      TEXT("SoundOcclusion"),
	      TEXT("DrawScale"),
	      TEXT("DrawType"),
	      TEXT("bCollideActors"),
	      TEXT("bCollideWorld"),
	      TEXT("bOnlyOwnerSee"),
	      TEXT("Texture"),
	      TEXT("RepSkin"),
	      TEXT("bClientTrigger"),
	      TEXT("Style"),
	      TEXT("PrePivot"),
	      TEXT("bProjTarget"),
	      TEXT("bBlockActors"),
	      TEXT("CollisionRadius"),
	      TEXT("CollisionHeight"),
	      TEXT("bIgnoreEncroachers"),
	      TEXT("Owner"),
	      TEXT("Inventory"),
	      TEXT("Instigator"),
	      TEXT("AmbientGlow"),
	      TEXT("ScaleGlow"),
	      TEXT("bUnlit"),
	      TEXT("Mesh"),
	      TEXT("SimAnim"),
	      TEXT("StaticMesh"),
	      TEXT("LightType"),
	      TEXT("LightEffect"),
	      TEXT("LightBrightness"),
	      TEXT("LightHue"),
	      TEXT("LightSaturation"),
	      TEXT("LightRadius"),
	      TEXT("LightPeriod"),
	      TEXT("LightPhase"),
	      TEXT("bSpecialLit"),
	      TEXT("OverlayMaterial"),
	      TEXT("OverlayTimer"),
	      TEXT("bHidden"),
	      TEXT("Role"),
	      TEXT("RemoteRole"),
	      TEXT("bNetOwner"),
	      TEXT("bTearOff")}},
	    {APawn::StaticClass(), {TEXT("PawnPosition"),     TEXT("PlayerReplicationInfo"),
	                            TEXT("ViewPitch"),        TEXT("Health"),
	                            TEXT("HealthMax"),        TEXT("Controller"),
	                            TEXT("SelectedItem"),     TEXT("GroundSpeed"),
	                            TEXT("WaterSpeed"),       TEXT("AirSpeed"),
	                            TEXT("AccelRate"),        TEXT("JumpZ"),
	                            TEXT("AirControl"),       TEXT("bCanWallDodge"),
	                            TEXT("PitchUpLimit"),     TEXT("PitchDownLimit"),
	                            TEXT("bSteadyFiring"),    TEXT("HitDamageType"),
	                            TEXT("TakeHitLocation"),  TEXT("AnimAction"),
	                            TEXT("bSimulateGravity"), TEXT("bIsCrouched"),
	                            TEXT("bIsWalking"),       TEXT("bIsTyping"),
	                            TEXT("DrivenVehicle"),    TEXT("bSpecialHUD"),
	                            TEXT("HeadScale"),        TEXT("ShieldStrength"),
	                            TEXT("TearOffMomentum"),  TEXT("HitFx"),
	                            TEXT("HitFxTicker")}},
	    {AVehicle::StaticClass(),
	     {TEXT("bDriving"), TEXT("bTeamLocked"), TEXT("Driver"), TEXT("Team"), TEXT("bVehicleDestroyed"),
	      TEXT("WheelsScale"), TEXT("bHUDTrackVehicle")}},
	    {AController::StaticClass(),
	     {TEXT("PlayerReplicationInfo"), TEXT("Pawn"), TEXT("Adrenaline"), TEXT("PawnClass"),
	      TEXT("bAdrenalineEnabled")}},
	    {APlayerController::StaticClass(),
	     {TEXT("GameReplicationInfo"), TEXT("VoiceReplicationInfo"), TEXT("ChatManager"), TEXT("TargetViewRotation"),
	      TEXT("TargetEyeHeight")}},
	    {APhysicsVolume::StaticClass(), {TEXT("Gravity")}},
	    {ALevelInfo::StaticClass(),
	     {TEXT("Pauser"), TEXT("TimeDilation"), TEXT("DefaultGravity"), TEXT("KarmaTimeScale"),
	      TEXT("RagdollTimeScale"), TEXT("KarmaGravScale")}},
	    {APlayerReplicationInfo::StaticClass(),
	     {TEXT("Score"),         TEXT("Deaths"),         TEXT("HasFlag"),
	      TEXT("Ping"),          TEXT("PacketLoss"),     TEXT("PlayerVolume"),
	      TEXT("PlayerZone"),    TEXT("PlayerName"),     TEXT("Team"),
	      TEXT("TeamID"),        TEXT("bAdmin"),         TEXT("bIsFemale"),
	      TEXT("bIsSpectator"),  TEXT("bOnlySpectator"), TEXT("bWaitingPlayer"),
	      TEXT("bReadyToPlay"),  TEXT("bOutOfLives"),    TEXT("CharacterName"),
	      TEXT("ActiveChannel"), TEXT("VoiceID"),        TEXT("VoiceMemberMask"),
	      TEXT("PlayerID"),      TEXT("VoiceTypeName"),  TEXT("bBot"),
	      TEXT("bNoTeam"),       TEXT("StartTime"),      TEXT("CustomReplicationInfo")}},
	    {AGameReplicationInfo::StaticClass(),
	     {TEXT("bStopCountDown"),
	      TEXT("bMatchHasBegun"),
	      TEXT("Winner"),
	      TEXT("FlagPos"),
	      TEXT("MatchID"),
	      TEXT("FlagTarget"),
	      TEXT("FlagState"),
	      TEXT("Teams"),
	      TEXT("GameName"),
	      TEXT("GameClass"),
	      TEXT("bTeamGame"),
	      TEXT("bNoTeamSkins"),
	      TEXT("bForceTeamSkins"),
	      TEXT("bForceNoPlayerLights"),
	      TEXT("bAllowPlayerLights"),
	      TEXT("bFastWeaponSwitching"),
	      TEXT("bNoTeamChanges"),
	      TEXT("WeaponBerserk"),
	      TEXT("RemainingTime"),
	      TEXT("ElapsedTime"),
	      TEXT("ServerName"),
	      TEXT("ShortName"),
	      TEXT("AdminName"),
	      TEXT("AdminEmail"),
	      TEXT("ServerRegion"),
	      TEXT("MessageOfTheDay"),
	      TEXT("GoalScore"),
	      TEXT("TimeLimit"),
	      TEXT("MaxLives"),
	      TEXT("VoiceReplicationInfo"),
	      TEXT("MinNetPlayers"),
	      TEXT("TeamSymbols"),
	      TEXT("BotDifficulty"),
	      TEXT("RemainingMinute")}},
	    {ATeamInfo::StaticClass(),
	     {TEXT("Score"), TEXT("HomeBase"), TEXT("TeamName"), TEXT("TeamIndex"), TEXT("TeamColor"),
	      TEXT("AltTeamColor")}},
	    {AVoiceChatReplicationInfo::StaticClass(),
	     {TEXT("bEnableVoiceChat"), TEXT("bPrivateChat"), TEXT("BroadcastRadius"), TEXT("PublicMask"),
	      TEXT("LocalMask"), TEXT("DefaultChannel")}},
	    {AInventory::StaticClass(), {TEXT("ThirdPersonActor"), TEXT("Charge")}},
	    {AWeapon::StaticClass(), {TEXT("Ammo"), TEXT("AmmoCharge")}},
	    {AAmmunition::StaticClass(), {TEXT("AmmoAmount")}},
	    {APowerups::StaticClass(), {TEXT("bActivatable"), TEXT("bActive"), TEXT("NumCopies")}},
	    {AWeaponAttachment::StaticClass(),
	     {TEXT("mHitLocation"), TEXT("SpawnHitCount"), TEXT("FlashCount"), TEXT("FiringMode"), TEXT("bAutoFire")}},
	};
	for (auto& T : Tables)
		for (const TCHAR* Name : T.Names)
		{
			UProperty* P = FindObject<UProperty>(T.Class, Name);
			ASSERT_NE(P, nullptr) << Narrow(T.Class->GetName()) << "." << Narrow(Name);
			EXPECT_TRUE(P->PropertyFlags & CPF_Net) << Narrow(T.Class->GetName()) << "." << Narrow(Name);
		}
	// Switches the conditions read that are not replicated themselves.
	EXPECT_NE(FindObject<UProperty>(APawn::StaticClass(), TEXT("bPackedPawnPosition")), nullptr);
	EXPECT_NE(FindObject<UProperty>(APickup::StaticClass(), TEXT("bHiddenStateOnly")), nullptr);
	for (const TCHAR* Name : {TEXT("bUseBroadcastRadius"), TEXT("ProximityRange")})
	{
		UProperty* P = FindObject<UProperty>(AVoiceChatReplicationInfo::StaticClass(), Name);
		ASSERT_NE(P, nullptr) << Narrow(Name);
		EXPECT_FALSE(P->PropertyFlags & CPF_Net) << Narrow(Name);
	}

	// The voice chat settings: a configurable class with native conditions
	// under the replication info, and the controller's and the game
	// state's references to it typed as such.
	{
		UClass* Voice = AVoiceChatReplicationInfo::StaticClass();
		EXPECT_EQ(Voice->GetSuperClass(), AReplicationInfo::StaticClass());
		EXPECT_EQ(Voice->ClassFlags & 0x804u, 0x804u);
		EXPECT_NE(Voice->GetLinker(), nullptr);
		EXPECT_EQ(Voice->GetPropertiesSize(), INT(sizeof(AVoiceChatReplicationInfo)));
		for (UClass* Holder : {APlayerController::StaticClass(), AGameReplicationInfo::StaticClass()})
		{
			UObjectProperty* P = FindField<UObjectProperty>(Holder, TEXT("VoiceReplicationInfo"));
			ASSERT_NE(P, nullptr) << Narrow(Holder->GetName());
			EXPECT_EQ(P->PropertyClass, Voice) << Narrow(Holder->GetName());
		}
	}

	// Classes with native conditions leave none of their own properties to
	// script conditions.
	UPackageMap* Map = ConstructObject<UPackageMapLevel>(UPackageMapLevel::StaticClass());
	UObject::BeginLoad();
	Map->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("Engine"), LF_NoWarning, nullptr, nullptr));
	UObject::EndLoad();
	Map->Compute();
	INT Checked = 0;
	for (TObjectIterator<UClass> It; It; ++It)
	{
		UClass* Class = *It;
		if (!(Class->ClassFlags & CLASS_NativeReplication) || Class->GetOuter() != AActor::StaticClass()->GetOuter())
			continue;
		FClassNetCache* Cache = Map->GetClassNetCache(Class);
		ASSERT_NE(Cache, nullptr) << Narrow(Class->GetName());
		for (INT i = 0; i < Cache->ScriptRepFields.Num(); i++)
		{
			UProperty* P = Cast<UProperty>(Cache->ScriptRepFields(i)->Field);
			EXPECT_FALSE(P && P->GetOwnerClass() == Class) << Narrow(Class->GetName()) << "." << Narrow(P->GetName());
		}
		Checked++;
	}
	EXPECT_GE(Checked, 18);

	// The voice chat settings in particular: the six replicated properties
	// have fields on the wire, all under native conditions; the two others
	// none.
	{
		UClass* Voice = AVoiceChatReplicationInfo::StaticClass();
		FClassNetCache* Cache = Map->GetClassNetCache(Voice);
		ASSERT_NE(Cache, nullptr);
		for (const TCHAR* Name : {TEXT("bEnableVoiceChat"), TEXT("bPrivateChat"), TEXT("BroadcastRadius"),
		                          TEXT("PublicMask"), TEXT("LocalMask"), TEXT("DefaultChannel")})
		{
			UField* F = FindField<UField>(Voice, Name);
			ASSERT_NE(F, nullptr) << Narrow(Name);
			FFieldNetCache* Net = Cache->GetFromField(F);
			ASSERT_NE(Net, nullptr) << Narrow(Name);
			EXPECT_LE(Net->NetIndex, Cache->GetMaxIndex()) << Narrow(Name);
			for (INT i = 0; i < Cache->ScriptRepFields.Num(); i++)
				EXPECT_NE(Cache->ScriptRepFields(i)->Field, F) << Narrow(Name);
		}
		for (const TCHAR* Name : {TEXT("bUseBroadcastRadius"), TEXT("ProximityRange")})
			EXPECT_EQ(Cache->GetFromField(FindField<UField>(Voice, Name)), nullptr) << Narrow(Name);
	}
	EndChild();
}

TEST(Replication, TableNamesResolve)
{
	EXPECT_EQ(RunChild("ReplicationChild.TableNamesResolve", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

/*-----------------------------------------------------------------------------
    Conditions.
-----------------------------------------------------------------------------*/

TEST(ReplicationChild, ActorConditions)
{
	FBaseLoad Load;
	ASSERT_TRUE(LoadBase(Load));
	ALevelInfo* Info = MakeActor<ALevelInfo>(nullptr);
	AActor* StaticBase = MakeActor<AActor>(Info, AInfo::StaticClass());
	StaticBase->bStatic = 1;
	AActor* Runtime = MakeActor<AActor>(Info, AInfo::StaticClass());
	UObject* Plain = UObject::GetTransientPackage();

	struct FCase
	{
		const char* What;
		std::function<void(AActor*)> Before; // state of the last update
		std::function<void(AActor*, FEval&)> Change;
		FNames Expected;
		UBOOL bKeepDirty;
	};
	auto Base = [&](AActor* A)
	{
		A->RemoteRole = ROLE_SimulatedProxy;
		A->bSendMovement = 1;
		A->bRepInitial = 0;
		A->bRepDirty = 1;
		A->DrawType = 1;
	};
	FCase Cases[] = {
	    {"initial-only actor after its first update", [&](AActor* A) { Base(A); A->bInitialActorPropsOnly = 1; },
	     [](AActor* A, FEval&) { A->bHidden = 1; }, {}, 0},
	    {"initial-only actor, first update: no owner", [&](AActor* A)
	     {
		     Base(A);
		     A->bInitialActorPropsOnly = 1;
		     A->bRepInitial = 1;
		     A->bNetOwner = 1;
	     },
	     [&](AActor* A, FEval&)
	     {
		     A->Owner = StaticBase;
		     A->bHidden = 1;
	     },
	     {"bHidden"}, 0},
	    {"leaves its base", [&](AActor* A)
	     {
		     Base(A);
		     A->Base = StaticBase;
	     },
	     [](AActor* A, FEval&) { A->Base = nullptr; }, {"Location", "Base"}, 0},
	    {"leaves its base and moves: Location once", [&](AActor* A)
	     {
		     Base(A);
		     A->Base = StaticBase;
		     A->bSimulatedPositionUpdates = 1;
	     },
	     [](AActor* A, FEval&)
	     {
		     A->Base = nullptr;
		     A->Location = FVector(5, 0, 0);
	     },
	     {"Location", "Base"}, 0},
	    {"attached to a moving base", [&](AActor* A) { Base(A); },
	     [&](AActor* A, FEval&)
	     {
		     A->Base = StaticBase;
		     A->RelativeLocation = FVector(1, 2, 3);
		     A->Location = FVector(7, 0, 0);
	     },
	     {"Base", "RelativeLocation", "Location"}, 0},
	    {"simulated proxy moving without position updates", [&](AActor* A) { Base(A); },
	     [](AActor* A, FEval&)
	     {
		     A->Location = FVector(10, 0, 0);
		     A->Velocity = FVector(1, 0, 0);
	     },
	     {}, 0},
	    {"simulated proxy with position updates", [&](AActor* A)
	     {
		     Base(A);
		     A->bSimulatedPositionUpdates = 1;
		     A->DrawType = 2;
	     },
	     [](AActor* A, FEval&)
	     {
		     A->Location = FVector(10, 0, 0);
		     A->Rotation = FRotator(0, 100, 0);
		     A->Velocity = FVector(1, 0, 0);
	     },
	     {"Location", "Rotation", "Velocity"}, 0},
	    {"autonomous proxy, initial", [&](AActor* A)
	     {
		     Base(A);
		     A->RemoteRole = ROLE_AutonomousProxy;
		     A->DrawType = 2;
		     A->bRepInitial = 1;
	     },
	     [](AActor* A, FEval&)
	     {
		     A->Rotation = FRotator(0, 100, 0);
		     A->Location = FVector(10, 0, 0);
	     },
	     {"Rotation"}, 0},
	    {"karma after the initial update", [&](AActor* A)
	     {
		     Base(A);
		     A->RemoteRole = ROLE_DumbProxy;
	     },
	     [](AActor* A, FEval&)
	     {
		     A->Physics = PHYS_Karma;
		     A->Location = FVector(10, 0, 0);
	     },
	     {"Physics"}, 0},
	    {"ambient sound without the dirty flag", [&](AActor* A)
	     {
		     Base(A);
		     A->bRepDirty = 0;
	     },
	     [&](AActor* A, FEval&) { A->AmbientSound = reinterpret_cast<USound*>(Plain); }, {"AmbientSound"}, 0},
	    {"no authority", [&](AActor* A)
	     {
		     Base(A);
		     A->Role = ROLE_SimulatedProxy;
	     },
	     [](AActor* A, FEval&) { A->bHidden = 1; }, {}, 0},
	    {"owner the connection cannot refer to, none sent before", [&](AActor* A)
	     {
		     Base(A);
		     A->bNetOwner = 1;
	     },
	     [&](AActor* A, FEval&) { A->Owner = Runtime; }, {}, 1},
	    {"owner the connection cannot refer to, one sent before", [&](AActor* A)
	     {
		     Base(A);
		     A->bNetOwner = 1;
		     A->Owner = StaticBase;
	     },
	     [&](AActor* A, FEval&) { A->Owner = Runtime; }, {"Owner"}, 1},
	    {"hidden and torn off", [&](AActor* A) { Base(A); },
	     [](AActor* A, FEval&)
	     {
		     A->bHidden = 1;
		     A->bTearOff = 1;
	     },
	     {"bHidden", "bTearOff"}, 0},
	};
	for (FCase& C : Cases)
	{
		AActor* A = MakeActor<AActor>(Info, AInfo::StaticClass());
		C.Before(A);
		FEval E(A);
		C.Change(A, E);
		EXPECT_EQ(E.Run(), C.Expected) << C.What;
		EXPECT_EQ(E.Channel->bKeepDirty, C.bKeepDirty) << C.What;
	}
	EndChild();
}

TEST(Replication, ActorConditions)
{
	EXPECT_EQ(RunChild("ReplicationChild.ActorConditions", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// A package's Pawn without a property its conditions name: the class's
// native replication is refused with one warning, its properties are sent
// by no native condition, and the actor's conditions still run for it.
UProperty* appFindRepProperty(UClass* Class, const TCHAR* Name);

TEST(ReplicationChild, AClassLackingAPropertyIsRefused)
{
	FBaseLoad Load;
	ASSERT_TRUE(LoadBase(Load));
	struct FWarnings : public FOutputDevice
	{
		std::vector<std::string> Lines;
		void Serialize(const TCHAR* V, EName Event) override
		{
			if (Event == NAME_Warning)
				Lines.push_back(Narrow(V));
		}
	} Warnings;
	FOutputDevice* SavedLog = GLog;
	const UBOOL SavedSysCreated = GSysCreated;
	GLog = &Warnings;
	GSysCreated = 1;
	UProperty* Health = FindField<UProperty>(APawn::StaticClass(), TEXT("Health"));
	ASSERT_NE(Health, nullptr);
	Health->Rename(TEXT("HealthOfAnotherPackage"));
	ALevelInfo* Info = MakeActor<ALevelInfo>(nullptr);
	APawn* P = MakeActor<APawn>(Info);
	P->RemoteRole = ROLE_SimulatedProxy;
	P->bRepDirty = 1;
	P->bTearOff = 1;
	FEval E(P);
	P->DrawScale = 3.f;
	P->Health = 7;
	E.Run();
	EXPECT_EQ(APawn::StaticClass()->ClassFlags & CLASS_NativeReplication, 0u);
	P->DrawScale = 4.f;
	const FNames Second = E.Run();
	EXPECT_NE(std::find(Second.begin(), Second.end(), "DrawScale"), Second.end()) << ::testing::PrintToString(Second);
	EXPECT_EQ(std::find(Second.begin(), Second.end(), "HealthOfAnotherPackage"), Second.end());
	EXPECT_EQ(appFindRepProperty(APawn::StaticClass(), TEXT("Health")), nullptr);
	GLog = SavedLog;
	GSysCreated = SavedSysCreated;
	ASSERT_EQ(Warnings.Lines.size(), 1u) << ::testing::PrintToString(Warnings.Lines);
	EXPECT_NE(Warnings.Lines[0].find("declares no replicated property Health: its native replication is refused"),
	          std::string::npos)
	    << Warnings.Lines[0];
	EndChild();
}

TEST(Replication, AClassLackingAPropertyIsRefused)
{
	EXPECT_EQ(RunChild("ReplicationChild.AClassLackingAPropertyIsRefused", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

TEST(ReplicationChild, ClassConditions)
{
	FBaseLoad Load;
	ASSERT_TRUE(LoadBase(Load));
	ALevelInfo* Info = MakeActor<ALevelInfo>(nullptr);
	Info->TimeSeconds = 100.f;
	AActor* Mappable = MakeActor<AActor>(Info, AInfo::StaticClass());
	Mappable->bStatic = 1;

	// Pawn: packing, the keep-alive refresh and the throttle.
	{
		APawn* P = MakeActor<APawn>(Info);
		P->RemoteRole = ROLE_SimulatedProxy;
		P->bSendMovement = 1;
		P->bPackedPawnPosition = 1;
		P->Physics = PHYS_Walking;
		P->bRepDirty = 0;
		FEval E(P);
		// The channel keeps its own block: packing writes into it.
		E.GiveChannelBlock();
		P->Velocity = FVector(100, 0, 0);
		P->Location = FVector(5, 0, 0);
		INT List[256];
		INT* End = P->GetOptimizedRepList(E.Channel->LastSent.GetData(), nullptr, List, E.Map, E.Channel);
		EXPECT_EQ(RepNames(P->GetClass(), List, End), FNames{"PawnPosition"});
		EXPECT_EQ(P->PawnPosition.VelX, 100.f);
		EXPECT_EQ(E.Channel->LastFullSendTime, 100.0);
		// Within 0.09 s: at most the packed position and the replication
		// info.
		Info->TimeSeconds = 100.05f;
		P->Velocity = FVector(50, 0, 0);
		P->bIsCrouched = 1;
		P->bRepDirty = 1;
		End = P->GetOptimizedRepList(E.Channel->LastSent.GetData(), nullptr, List, E.Map, E.Channel);
		EXPECT_EQ(RepNames(P->GetClass(), List, End), FNames{"PawnPosition"});
		EXPECT_EQ(E.Channel->LastFullSendTime, 100.0);
		// Standing still more than a second after the last packing: the
		// refresh with (0, 0, -1), then with (0, 0, -2).
		P->Velocity = FVector(50, 0, 0);
		P->bRepDirty = 0;
		Info->TimeSeconds = 101.2f;
		End = P->GetOptimizedRepList(E.Channel->LastSent.GetData(), nullptr, List, E.Map, E.Channel);
		EXPECT_EQ(RepNames(P->GetClass(), List, End), FNames{"PawnPosition"});
		EXPECT_EQ(P->PawnPosition.VelZ, -1.f);
		// The refresh made the last-sent velocity (0, 0, -1); the true
		// velocity goes out next.
		End = P->GetOptimizedRepList(E.Channel->LastSent.GetData(), nullptr, List, E.Map, E.Channel);
		EXPECT_EQ(P->PawnPosition.VelX, 50.f);
		// Another connection's block still holds the true velocity; its
		// refresh while PawnPosition holds (0, 0, -1) uses -2.
		P->PawnPosition.VelX = 0.f;
		P->PawnPosition.VelZ = -1.f;
		FEval Other(P);
		Other.GiveChannelBlock();
		Info->TimeSeconds = 103.f;
		End = P->GetOptimizedRepList(Other.Channel->LastSent.GetData(), nullptr, List, Other.Map, Other.Channel);
		EXPECT_EQ(P->PawnPosition.VelZ, -2.f);
		// The owner never gets the packed position.
		P->bNetOwner = 1;
		P->Velocity = FVector(1, 2, 3);
		Info->TimeSeconds = 110.f;
		End = P->GetOptimizedRepList(E.Channel->LastSent.GetData(), nullptr, List, E.Map, E.Channel);
		for (const std::string& N : RepNames(P->GetClass(), List, End))
			EXPECT_NE(N, "PawnPosition");
	}

	// Player replication info: a case-only name change is not sent; the
	// owner never gets Ping.
	{
		APlayerReplicationInfo* R = MakeActor<APlayerReplicationInfo>(Info);
		R->bInitialActorPropsOnly = 1;
		R->PlayerName = TEXT("Kestrel");
		R->bRepDirty = 1;
		FEval E(R);
		R->PlayerName = TEXT("KESTREL");
		R->Ping = 40;
		EXPECT_EQ(E.Run(), FNames{"Ping"});
		R->bNetOwner = 1;
		EXPECT_EQ(E.Run(), FNames{});
		R->PlayerName = TEXT("Osprey");
		EXPECT_EQ(E.Run(), FNames{"PlayerName"});
	}

	// Game replication info: Teams element 1 alone; GoalScore only
	// initially, RemainingMinute after.
	{
		AGameReplicationInfo* G = MakeActor<AGameReplicationInfo>(Info);
		G->bInitialActorPropsOnly = 1;
		G->bRepDirty = 1;
		FEval E(G);
		G->Teams[1] = reinterpret_cast<ATeamInfo*>(Mappable);
		G->GoalScore = 20;
		G->RemainingMinute = 3;
		EXPECT_EQ(E.Run(), (FNames{"Teams[1]", "RemainingMinute"}));
		G->bRepInitial = 1;
		EXPECT_EQ(E.Run(), (FNames{"Teams[1]", "GoalScore"}));
	}

	// Voice chat settings: with voice chat off only its switch goes, and
	// only initially; the rest by the dirty and initial flags, the radius
	// only while script uses it.
	{
		AVoiceChatReplicationInfo* V = MakeActor<AVoiceChatReplicationInfo>(Info);
		V->bInitialActorPropsOnly = 1;
		FEval E(V);
		V->bPrivateChat = 1;
		V->BroadcastRadius = 900.f;
		V->PublicMask = 3;
		V->LocalMask = 4;
		V->DefaultChannel = 2;
		V->ProximityRange = 700.f;
		const struct
		{
			const char* What;
			UBOOL bEnable, bUseRadius, bInitial, bDirty;
			FNames Expected;
		} Cases[] = {
		    {"off, initial", 0, 1, 1, 1, {}},
		    {"off, later", 0, 1, 0, 1, {}},
		    {"on, neither flag", 1, 1, 0, 0, {}},
		    {"on, dirty", 1, 1, 0, 1, {"PublicMask", "LocalMask", "DefaultChannel"}},
		    {"on, initial", 1, 1, 1, 0, {"bEnableVoiceChat", "bPrivateChat", "BroadcastRadius", "DefaultChannel"}},
		    {"on, initial, no radius", 1, 0, 1, 0, {"bEnableVoiceChat", "bPrivateChat", "DefaultChannel"}},
		    {"on, both",
		     1,
		     1,
		     1,
		     1,
		     {"bEnableVoiceChat", "bPrivateChat", "BroadcastRadius", "PublicMask", "LocalMask", "DefaultChannel"}},
		};
		for (const auto& C : Cases)
		{
			V->bEnableVoiceChat = C.bEnable;
			V->bUseBroadcastRadius = C.bUseRadius;
			V->bRepInitial = C.bInitial;
			V->bRepDirty = C.bDirty;
			EXPECT_EQ(E.Run(), C.Expected) << C.What;
		}
		// Disabled, but the last-sent block says it was on: the switch
		// alone goes with the initial update.
		E.Old<BITFIELD>(TEXT("bEnableVoiceChat")) = ~BITFIELD(0);
		V->bEnableVoiceChat = 0;
		V->bRepInitial = 1;
		V->bRepDirty = 1;
		EXPECT_EQ(E.Run(), FNames{"bEnableVoiceChat"});
		// A proxy sends nothing.
		V->Role = ROLE_SimulatedProxy;
		EXPECT_EQ(E.Run(), FNames{});
	}

	// Level info: the karma scales only with the initial update.
	{
		ALevelInfo* L = MakeActor<ALevelInfo>(Info);
		L->bRepDirty = 1;
		FEval E(L);
		L->KarmaTimeScale = 2.f;
		L->TimeDilation = 0.5f;
		EXPECT_EQ(E.Run(), FNames{"TimeDilation"});
		L->bRepInitial = 1;
		EXPECT_EQ(E.Run(), (FNames{"TimeDilation", "KarmaTimeScale"}));
	}

	// Weapon attachment: FlashCount to the owner only with its effects flag.
	{
		AWeaponAttachment* W = MakeActor<AWeaponAttachment>(Info);
		W->bRepDirty = 1;
		W->bNetOwner = 1;
		FEval E(W);
		W->FlashCount = 1;
		EXPECT_EQ(E.Run(), (FNames{}));
		W->bRepOwnerEffects = 1;
		EXPECT_EQ(E.Run(), (FNames{"FlashCount"}));
		W->bNetOwner = 0;
		W->bRepOwnerEffects = 0;
		EXPECT_EQ(E.Run(), (FNames{"bNetOwner", "FlashCount"}));
	}

	// Weapon: AmmoCharge reaches the owner without the dirty flag; an
	// ammunition the connection cannot refer to keeps the channel dirty.
	{
		AWeapon* W = MakeActor<AWeapon>(Info);
		W->bNetOwner = 1;
		FEval E(W);
		W->AmmoCharge[0] = 5;
		W->Ammo[1] = reinterpret_cast<AAmmunition*>(MakeActor<AActor>(Info, AInfo::StaticClass()));
		EXPECT_EQ(E.Run(), (FNames{"AmmoCharge[0]"}));
		EXPECT_TRUE(E.Channel->bKeepDirty);
	}

	// Pickup with only its hidden state: bHidden, and initially Rotation.
	{
		APickup* P = MakeActor<APickup>(Info);
		P->bHiddenStateOnly = 1;
		P->bRepDirty = 1;
		P->RemoteRole = ROLE_SimulatedProxy;
		P->bSendMovement = 1;
		FEval E(P);
		P->bHidden = 1;
		P->Rotation = FRotator(1, 2, 3);
		P->Location = FVector(1, 2, 3);
		EXPECT_EQ(E.Run(), (FNames{"bHidden"}));
		P->bRepInitial = 1;
		EXPECT_EQ(E.Run(), (FNames{"bHidden", "Rotation"}));
	}

	// Marking: only replicated properties make the actor dirty.
	{
		AActor* A = MakeActor<AActor>(Info, AInfo::StaticClass());
		A->bRepDirty = 0;
		A->NetDirty(nullptr);
		EXPECT_FALSE(A->bRepDirty);
		A->NetDirty(FindField<UProperty>(AActor::StaticClass(), TEXT("Tag")));
		EXPECT_FALSE(A->bRepDirty);
		A->NetDirty(FindField<UProperty>(AActor::StaticClass(), TEXT("bHidden")));
		EXPECT_TRUE(A->bRepDirty);
	}
	EndChild();
}

TEST(Replication, ClassConditions)
{
	EXPECT_EQ(RunChild("ReplicationChild.ClassConditions", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

/*-----------------------------------------------------------------------------
    The actor channel and the server pass on the test transport.
-----------------------------------------------------------------------------*/

namespace
{
// The box room listening on the test transport, with one client whose
// player controller is logged in.
class FNetWorld
{
public:
	ZrNetTest::FTestClock Clock;
	ZrNetTest::FTestPair* Pair = nullptr;
	ULevel* Level = nullptr;
	UObject* Game = nullptr;
	UNetConnection* Conn = nullptr;
	UNetDriver* Driver = nullptr;
	APlayerController* PC = nullptr;

	bool Start(FBaseLoad& Load, UClass* (*ControllerClass)() = nullptr)
	{
		if (!LoadBase(Load))
			return false;
		// The events the pass sends (PlayerCalcView, ClientMessage) by name.
		appInitEngineNames();
		Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
		const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/BoxRoom.krv");
		UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning);
		Level = Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
		if (!Level)
			return false;
		ZrNetTest::EnsureNetObjects();
		Pair = new ZrNetTest::FTestPair();
		Driver = Pair->ServerDriver;
		Conn = Pair->ServerSide;
		Level->NetDriver = Driver;
		Driver->RelevantTimeout = 5.f;
		Driver->SpawnPrioritySeconds = 1.f;
		UObject::BeginLoad();
		Conn->PackageMap->AddLinker(Level->GetLinker());
		Conn->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("Engine"), LF_NoWarning, nullptr, nullptr));
		Conn->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("TestGame"), LF_NoWarning, nullptr, nullptr));
		UObject::EndLoad();
		Conn->PackageMap->Compute();
		PC = static_cast<APlayerController*>(
		    Level->SpawnActor(ControllerClass ? ControllerClass() : APlayerController::StaticClass()));
		if (!PC)
			return false;
		PC->RemoteRole = ROLE_None;
		Conn->Actor = PC;
		PC->Player = Conn;
		Level->GetLevelInfo()->RemoteRole = ROLE_None;
		Level->LevelTime = 10.0;
		Driver->Time = 100.0;
		Conn->LastReceiveTime = Driver->Time;
		return true;
	}
	~FNetWorld()
	{
		if (Level)
			Level->NetDriver = nullptr;
		delete Pair;
	}
	// A test actor replicated to everyone.
	AActor* SpawnReplicated(FVector Location = FVector(0, 0, 0))
	{
		UClass* Class = FindObject<UClass>(Game, TEXT("TestActor"));
		AActor* A = Level->SpawnActor(Class, NAME_None, Location, FRotator(0, 0, 0), nullptr, 1);
		EXPECT_NE(A, nullptr);
		A->RemoteRole = ROLE_SimulatedProxy;
		A->bRelevantToAll = 1;
		A->NetUpdateRate = 100.f;
		A->NetPriority = 1.f;
		return A;
	}
	UActorChannel* ChannelOf(AActor* A)
	{
		UActorChannel** Found = Conn->ActorChannels.Find(A);
		return Found ? *Found : nullptr;
	}
	// One pass one second later with plenty of bandwidth (unless Budget).
	INT Pass(FLOAT Dt = 1.f, INT Budget = 1000000)
	{
		Level->LevelTime += Dt;
		Driver->Time += Dt;
		Conn->LastReceiveTime = Driver->Time;
		Conn->FlushNet();
		Conn->QueuedBytes = -Budget;
		return Level->ServerTickClients(Dt);
	}
};

// One field of a decoded actor bunch.
struct FDecodedField
{
	std::string Name;
	INT Element;
	INT Value; // bytes and booleans
};

// The bunches of the datagrams sent so far, read the way a client would:
// packet header, then per bunch its header and payload.
struct FDecodedBunch
{
	INT ChIndex = 0;
	UBOOL bOpen = 0, bClose = 0, bReliable = 0;
	std::vector<BYTE> Payload;
	INT PayloadBits = 0;
};

std::vector<FDecodedBunch> DecodeDatagram(const std::vector<BYTE>& Data, INT MaxPacket)
{
	std::vector<FDecodedBunch> Out;
	// The terminator is the last 1 bit.
	INT Bits = INT(Data.size()) * 8;
	while (Bits > 0 && !(Data[(Bits - 1) / 8] & (1 << ((Bits - 1) % 8))))
		Bits--;
	FBitReader R(Data.data(), Bits - 1);
	R.ReadInt(MAX_PACKET_NUMBER);
	while (!R.AtEnd())
	{
		if (R.ReadBit())
		{
			R.ReadInt(MAX_PACKET_NUMBER);
			continue;
		}
		FDecodedBunch B;
		const BYTE bControl = R.ReadBit();
		if (bControl)
		{
			B.bOpen = R.ReadBit();
			B.bClose = R.ReadBit();
		}
		B.bReliable = R.ReadBit();
		B.ChIndex = INT(R.ReadInt(MAX_CHANNELS));
		if (B.bReliable)
			R.ReadInt(MAX_RELIABLE_SEQUENCE);
		if (B.bReliable || B.bOpen)
			R.ReadInt(MAX_CHANNEL_TYPES);
		B.PayloadBits = INT(R.ReadInt(DWORD(MaxPacket * 8)));
		B.Payload.assign((B.PayloadBits + 7) / 8, 0);
		R.SerializeBits(B.Payload.data(), B.PayloadBits);
		if (R.IsError())
			break;
		Out.push_back(B);
	}
	return Out;
}

// The property fields of an actor bunch after its opening data.
std::vector<FDecodedField> DecodeFields(FBitReader& R, UPackageMap* Map, UClass* Class)
{
	std::vector<FDecodedField> Fields;
	FClassNetCache* Cache = Map->GetClassNetCache(Class);
	while (Cache && !R.AtEnd() && R.GetBitsLeft() > 0)
	{
		const INT Index = INT(R.ReadInt(DWORD(Cache->GetMaxIndex())));
		FFieldNetCache* Field = Cache->GetFromIndex(Index);
		UProperty* P = Field ? Cast<UProperty>(Field->Field) : nullptr;
		if (!P || R.IsError())
			break;
		FDecodedField F{Narrow(P->GetName()), 0, 0};
		if (P->ArrayDim != 1)
		{
			BYTE E = 0;
			R << E;
			F.Element = E;
		}
		alignas(16) BYTE Value[256] = {};
		if (P->ElementSize > INT(sizeof(Value)))
			break;
		P->NetSerializeItem(R, Map, Value);
		if (Cast<UBoolProperty>(P))
			F.Value = (*reinterpret_cast<BITFIELD*>(Value) & static_cast<UBoolProperty*>(P)->BitMask) ? 1 : 0;
		else if (P->ElementSize == 1)
			F.Value = Value[0];
		Fields.push_back(F);
	}
	return Fields;
}

const FDecodedField* FindDecoded(const std::vector<FDecodedField>& Fields, const char* Name)
{
	for (const FDecodedField& F : Fields)
		if (F.Name == Name)
			return &F;
	return nullptr;
}
} // namespace

TEST(ReplicationChild, ActorChannelSending)
{
	FBaseLoad Load;
	FNetWorld W;
	ASSERT_TRUE(W.Start(Load));
	ZrNetTest::FTestWire& Wire = W.Pair->Wire;
	Wire.bRecordSent = 1;

	// The opening bunch: class, compressed location, then the properties;
	// a Role change goes under RemoteRole's field and the other way round.
	AActor* A = W.SpawnReplicated(FVector(0.4f, -0.6f, 3.f));
	UActorChannel* Ch = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
	ASSERT_NE(Ch, nullptr);
	Ch->SetChannelActor(A);
	EXPECT_EQ(W.ChannelOf(A), Ch);
	UProperty* RoleProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Role"));
	UProperty* RemoteRoleProp = FindField<UProperty>(AActor::StaticClass(), TEXT("RemoteRole"));
	Ch->LastSent(RoleProp->Offset) = 0;
	Ch->LastSent(RemoteRoleProp->Offset) = 0;
	Wire.Sent.clear();
	Ch->ReplicateActor();
	W.Conn->FlushNet();
	ASSERT_EQ(Wire.Sent.size(), 1u);
	std::vector<FDecodedBunch> Bunches = DecodeDatagram(Wire.Sent[0].Data, W.Conn->MaxPacket);
	ASSERT_EQ(Bunches.size(), 1u);
	EXPECT_TRUE(Bunches[0].bOpen);
	EXPECT_TRUE(Bunches[0].bReliable);
	{
		FBitReader R(Bunches[0].Payload.data(), Bunches[0].PayloadBits);
		EXPECT_EQ(R.ReadBit(), 0); // an object by package index
		EXPECT_EQ(INT(R.ReadInt(DWORD(W.Conn->PackageMap->GetMaxObjectIndex()))),
		          W.Conn->PackageMap->ObjectToIndex(A->GetClass()));
		// 0.4, -0.6, 3: Bits 2, then 4, 3, 7 under bound 8 (bytes 81 3B).
		DWORD Packed = 0;
		for (INT i = 0; i < 14; i++)
			Packed |= DWORD(R.ReadBit()) << i;
		EXPECT_EQ(Packed & 0xFF, 0x81u);
		EXPECT_EQ(Packed >> 8, 0x3Bu);
		std::vector<FDecodedField> Fields = DecodeFields(R, W.Conn->PackageMap, A->GetClass());
		const FDecodedField* UnderRemote = FindDecoded(Fields, "RemoteRole");
		const FDecodedField* UnderRole = FindDecoded(Fields, "Role");
		ASSERT_NE(UnderRemote, nullptr);
		ASSERT_NE(UnderRole, nullptr);
		EXPECT_EQ(UnderRemote->Value, ROLE_Authority);
		EXPECT_EQ(UnderRole->Value, ROLE_SimulatedProxy);
	}
	EXPECT_FALSE(Ch->bChannelDirty);
	EXPECT_EQ(Ch->LastSendTime, W.Driver->Time);

	// A later update is unreliable; a NAK of its packet makes its reps dirty.
	A->bHidden = 1;
	Ch->bChannelDirty = 1;
	Wire.Sent.clear();
	Ch->ReplicateActor();
	W.Conn->FlushNet();
	ASSERT_EQ(Wire.Sent.size(), 1u);
	Bunches = DecodeDatagram(Wire.Sent[0].Data, W.Conn->MaxPacket);
	ASSERT_EQ(Bunches.size(), 1u);
	EXPECT_FALSE(Bunches[0].bReliable);
	UProperty* HiddenProp = FindField<UProperty>(AActor::StaticClass(), TEXT("bHidden"));
	const INT HiddenRep = HiddenProp->RepIndex;
	const INT PacketId = Ch->Retirements(HiddenRep).OutPacketId;
	EXPECT_NE(PacketId, INDEX_NONE);
	EXPECT_FALSE(Ch->Retirements(HiddenRep).bReliable);
	EXPECT_EQ(Ch->DirtyReps.Num(), 0);
	Ch->ReceivedNak(PacketId);
	EXPECT_NE(Ch->DirtyReps.FindItemIndex(HiddenRep), INDEX_NONE);
	EXPECT_TRUE(Ch->bChannelDirty);
	Ch->ReplicateActor();
	EXPECT_EQ(Ch->DirtyReps.Num(), 0);

	// An object the connection cannot refer to yet keeps the channel dirty.
	AActor* NoChannel = W.SpawnReplicated();
	AActor* B = W.SpawnReplicated();
	B->bSendInstigator = 1;
	B->Instigator = reinterpret_cast<APawn*>(NoChannel);
	UActorChannel* ChB = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
	ChB->SetChannelActor(B);
	ChB->ReplicateActor();
	EXPECT_TRUE(ChB->bChannelDirty);
	EXPECT_TRUE(ChB->bStillInitial);

	// An autonomous proxy the connection does not own goes out as a
	// simulated proxy; the server's value stays.
	AActor* Auto = W.SpawnReplicated();
	Auto->RemoteRole = ROLE_AutonomousProxy;
	Auto->Instigator = reinterpret_cast<APawn*>(Auto);
	UActorChannel* ChAuto = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
	ChAuto->SetChannelActor(Auto);
	ChAuto->LastSent(RemoteRoleProp->Offset) = 0;
	W.Conn->FlushNet();
	Wire.Sent.clear();
	ChAuto->ReplicateActor();
	W.Conn->FlushNet();
	EXPECT_EQ(Auto->RemoteRole, ROLE_AutonomousProxy);
	ASSERT_EQ(Wire.Sent.size(), 1u);
	Bunches = DecodeDatagram(Wire.Sent[0].Data, W.Conn->MaxPacket);
	ASSERT_EQ(Bunches.size(), 1u);
	{
		FBitReader R(Bunches[0].Payload.data(), Bunches[0].PayloadBits);
		UObject* Cls = nullptr;
		W.Conn->PackageMap->SerializeObject(R, UClass::StaticClass(), Cls);
		FVector Loc;
		SerializeCompressedLocation(R, Loc);
		std::vector<FDecodedField> Fields = DecodeFields(R, W.Conn->PackageMap, Auto->GetClass());
		const FDecodedField* UnderRole = FindDecoded(Fields, "Role");
		ASSERT_NE(UnderRole, nullptr);
		EXPECT_EQ(UnderRole->Value, ROLE_SimulatedProxy);
	}

	// A one-shot actor: one unreliable bunch that closes the channel, then
	// the sent-temporaries list; destroying the channel before its packet
	// was acknowledged forgets the actor again.
	AActor* Shot = W.SpawnReplicated();
	Shot->bOneShotChannel = 1;
	UActorChannel* ChShot = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
	ChShot->SetChannelActor(Shot);
	EXPECT_EQ(ChShot->LastSent.Num(), 0);
	W.Conn->FlushNet();
	Wire.Sent.clear();
	ChShot->ReplicateActor();
	W.Conn->FlushNet();
	Bunches = DecodeDatagram(Wire.Sent[0].Data, W.Conn->MaxPacket);
	ASSERT_EQ(Bunches.size(), 1u);
	EXPECT_FALSE(Bunches[0].bReliable);
	EXPECT_TRUE(Bunches[0].bClose);
	EXPECT_TRUE(ChShot->Closing);
	EXPECT_EQ(W.ChannelOf(Shot), nullptr);
	EXPECT_NE(W.Conn->SentTemporaries.FindItemIndex(Shot), INDEX_NONE);
	appNetDestroyObject(ChShot);
	EXPECT_EQ(W.Conn->SentTemporaries.FindItemIndex(Shot), INDEX_NONE);

	// Describe.
	EXPECT_EQ(Narrow(*Ch->Describe()).rfind("Actor=" + Narrow(*A->GetFullName()) + " (Role=4 RemoteRole=2) ", 0), 0u);
	Ch->Close();
	EXPECT_EQ(Narrow(*Ch->Describe()).rfind("Actor=None ", 0), 0u);
	EndChild();
}

TEST(Replication, ActorChannelSending)
{
	EXPECT_EQ(RunChild("ReplicationChild.ActorChannelSending", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// A bunch that fills up ends the call early: what was written goes out (the
// opening bunch always, with its class and location), the rest stays for
// the next calls, and the channel stays dirty and still initial until the
// whole first update is out. The packet size is that of the connection for
// the whole case, so the bunch headers read back with the same bound.
TEST(ReplicationChild, AFullBunchLeavesTheRestForTheNextCall)
{
	FBaseLoad Load;
	FNetWorld W;
	ASSERT_TRUE(W.Start(Load));
	ZrNetTest::FTestWire& Wire = W.Pair->Wire;
	Wire.bRecordSent = 1;
	const INT FullPacket = W.Conn->MaxPacket;
	auto Changed = [&]() {
		AActor* A = W.SpawnReplicated(FVector(10.f, 20.f, 30.f));
		A->bHidden = 1;
		A->DrawScale = 2.f;
		A->DrawType = 2;
		A->AmbientGlow = 3;
		A->ScaleGlow = 2.f;
		A->Style = 2;
		A->LightType = 1;
		A->LightBrightness = 100.f;
		A->LightRadius = 5.f;
		A->LightHue = 7;
		return A;
	};
	// One call's bunches, read back with the connection's packet size.
	struct FCall
	{
		std::vector<FDecodedBunch> Bunches;
		std::vector<std::string> Fields;
		INT OpeningBits = 0;
	};
	auto Replicate = [&](UActorChannel* Ch) {
		FCall Call;
		W.Conn->FlushNet();
		Wire.Sent.clear();
		Ch->ReplicateActor();
		W.Conn->FlushNet();
		for (const auto& Datagram : Wire.Sent)
			for (const FDecodedBunch& B : DecodeDatagram(Datagram.Data, W.Conn->MaxPacket))
			{
				Call.Bunches.push_back(B);
				FBitReader R(B.Payload.data(), B.PayloadBits);
				if (B.bOpen)
				{
					UObject* Cls = nullptr;
					W.Conn->PackageMap->SerializeObject(R, UClass::StaticClass(), Cls);
					EXPECT_EQ(Cls, Ch->ActorClass);
					FVector Loc;
					SerializeCompressedLocation(R, Loc);
					EXPECT_EQ(Loc, FVector(10.f, 20.f, 30.f));
					Call.OpeningBits = R.GetPosBits();
				}
				for (const FDecodedField& F : DecodeFields(R, W.Conn->PackageMap, Ch->ActorClass))
					Call.Fields.push_back(F.Name + "[" + std::to_string(F.Element) + "]");
				EXPECT_FALSE(R.IsError());
			}
		Wire.Sent.clear();
		return Call;
	};
	auto NewChannel = [&](AActor* A) {
		UActorChannel* Ch = Cast<UActorChannel>(W.Conn->CreateChannel(CHTYPE_Actor, 1));
		EXPECT_NE(Ch, nullptr);
		if (Ch)
			Ch->SetChannelActor(A);
		return Ch;
	};

	// The whole opening update of one changed actor, for reference.
	UActorChannel* ChWhole = NewChannel(Changed());
	ASSERT_NE(ChWhole, nullptr);
	const FCall Whole = Replicate(ChWhole);
	ASSERT_EQ(Whole.Bunches.size(), 1u);
	ASSERT_GE(Whole.Fields.size(), 4u) << "enough fields to split";
	EXPECT_FALSE(ChWhole->bChannelDirty);
	const INT OpeningBits = Whole.OpeningBits;
	const INT FieldBits = Whole.Bunches[0].PayloadBits - OpeningBits;
	ASSERT_GT(OpeningBits, 0);
	std::vector<std::string> Expected = Whole.Fields;
	std::sort(Expected.begin(), Expected.end());

	// Bunches with room for the opening data and a share of the fields
	// (in percent; 0: the opening data and not one field).
	for (const INT Share : {0, 10, 25, 50, 75, 90})
	{
		SCOPED_TRACE("share " + std::to_string(Share));
		AActor* A = Changed();
		UActorChannel* Ch = NewChannel(A);
		ASSERT_NE(Ch, nullptr);
		W.Conn->FlushNet();
		W.Conn->MaxPacket = (MAX_BUNCH_OVERHEAD_BITS + OpeningBits + FieldBits * Share / 100 + 7) / 8;
		W.Conn->InitOut();
		const DOUBLE SentBefore = Ch->LastSendTime;

		// The opening bunch goes out even when not one field fits.
		const FCall First = Replicate(Ch);
		ASSERT_EQ(First.Bunches.size(), 1u);
		EXPECT_TRUE(First.Bunches[0].bOpen);
		EXPECT_TRUE(First.Bunches[0].bReliable);
		EXPECT_EQ(First.OpeningBits, OpeningBits);
		EXPECT_LT(First.Fields.size(), Whole.Fields.size());
		EXPECT_TRUE(Ch->bChannelDirty);
		EXPECT_TRUE(Ch->bStillInitial);
		EXPECT_EQ(Ch->LastSendTime, SentBefore) << "a filled bunch is not a finished update";
		EXPECT_NE(Ch->OpenPacketId, INDEX_NONE);

		// The next calls send the rest, unreliably and without opening data,
		// until the update is whole; the channel is clean then.
		std::vector<std::string> Joined = First.Fields;
		for (INT Call = 0; Call < 16 && Ch->bChannelDirty; Call++)
		{
			W.Driver->Time += 0.1;
			const FCall Next = Replicate(Ch);
			for (const FDecodedBunch& B : Next.Bunches)
			{
				EXPECT_FALSE(B.bOpen);
				EXPECT_FALSE(B.bReliable);
			}
			Joined.insert(Joined.end(), Next.Fields.begin(), Next.Fields.end());
		}
		std::sort(Joined.begin(), Joined.end());
		EXPECT_EQ(Joined, Expected);
		EXPECT_FALSE(Ch->bChannelDirty);
		EXPECT_FALSE(Ch->bStillInitial);
		EXPECT_EQ(Ch->LastSendTime, W.Driver->Time);
		EXPECT_EQ(Ch->DirtyReps.Num(), 0);

		// Nothing is left to send: a further call sends no field.
		Ch->bChannelDirty = 1;
		EXPECT_TRUE(Replicate(Ch).Fields.empty());
		W.Conn->FlushNet();
		W.Conn->MaxPacket = FullPacket;
		W.Conn->InitOut();
	}
	EndChild();
}

TEST(Replication, AFullBunchLeavesTheRestForTheNextCall)
{
	EXPECT_EQ(RunChild("ReplicationChild.AFullBunchLeavesTheRestForTheNextCall", {{"ZR_BASE_DIR", SystemDir()}}),
	          ChildPassed);
}

namespace
{
// A player controller whose ClientMessage logs "Msg" (ScriptLog).
UClass* MessageControllerClass()
{
	FScriptClassBuilder B(TEXT("ReplicationTestScripts"), TEXT("MsgController"), APlayerController::StaticClass());
	UFunction* F = B.AddFunction(TEXT("ClientMessage"));
	B.AddParm(F, TEXT("S"), FSkType::String());
	B.AddParm(F, TEXT("Type"), FSkType::Name());
	FScriptAssembler A;
	ZrTickTest::AddLog(A, TEXT("Msg"));
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}
} // namespace

TEST(ReplicationChild, ServerPass)
{
	FBaseLoad Load;
	FNetWorld W;
	GIsScriptable = 1;
	ASSERT_TRUE(W.Start(Load, &MessageControllerClass));
	W.Level->GetLevelInfo()->bPlayBegun = 1;

	// No connection: nothing at all.
	{
		TArray<UNetConnection*> Saved = W.Driver->ClientConnections;
		W.Driver->ClientConnections.Empty();
		EXPECT_EQ(W.Level->ServerTickClients(0.1f), 0);
		W.Driver->ClientConnections = Saved;
	}

	// An owner-only actor without an owner is never sent; with
	// bRelevantToAll it goes through the shared list.
	AActor* OwnerOnly = W.SpawnReplicated();
	OwnerOnly->bRelevantToAll = 0;
	OwnerOnly->bOwnerOnlyRelevant = 1;
	for (INT i = 0; i < 3; i++)
		W.Pass();
	EXPECT_EQ(W.ChannelOf(OwnerOnly), nullptr);
	OwnerOnly->bRelevantToAll = 1;
	W.Pass();
	EXPECT_NE(W.ChannelOf(OwnerOnly), nullptr);
	OwnerOnly->bOwnerOnlyRelevant = 0;

	// A channel closes after RelevantTimeout, not before, and reopens.
	AActor* Fading = W.SpawnReplicated();
	W.Pass();
	UActorChannel* First = W.ChannelOf(Fading);
	ASSERT_NE(First, nullptr);
	Fading->bRelevantToAll = 0;
	Fading->bHidden = 1;
	Fading->bBlockActors = 0;
	for (INT i = 0; i < 4; i++)
	{
		W.Pass();
		EXPECT_EQ(W.ChannelOf(Fading), First) << "second " << i + 1;
	}
	W.Pass();
	W.Pass();
	EXPECT_EQ(W.ChannelOf(Fading), nullptr);
	EXPECT_TRUE(First->Closing);
	Fading->bRelevantToAll = 1;
	W.Pass();
	UActorChannel* Second = W.ChannelOf(Fading);
	EXPECT_NE(Second, nullptr);
	EXPECT_NE(Second, First);

	// Saturation: the pass stops when the connection is full, and the
	// relevant rest is due again at the next pass.
	std::vector<AActor*> Crowd;
	for (INT i = 0; i < 40; i++)
		Crowd.push_back(W.SpawnReplicated(FVector(FLOAT(i), 0, 0)));
	const INT Done = W.Pass(1.f, 120);
	INT WithChannel = 0, Due = 0;
	for (AActor* A : Crowd)
	{
		if (W.ChannelOf(A))
			WithChannel++;
		else
		{
			EXPECT_EQ(A->NetUpdateDue, FLOAT(W.Level->LevelTime - 1.0));
			Due++;
		}
	}
	EXPECT_GT(WithChannel, 0);
	EXPECT_LT(WithChannel, 40);
	EXPECT_GT(Done, 0);
	EXPECT_EQ(Due, 40 - WithChannel);
	// With room again everything goes out.
	W.Pass();
	for (AActor* A : Crowd)
		EXPECT_NE(W.ChannelOf(A), nullptr);

	// A connection that received nothing for 1.5 s gets nothing.
	AActor* Late = W.SpawnReplicated();
	W.Level->LevelTime += 1.0;
	W.Driver->Time += 2.0;
	W.Conn->QueuedBytes = -1000000;
	EXPECT_EQ(W.Level->ServerTickClients(1.f), 0);
	EXPECT_EQ(W.ChannelOf(Late), nullptr);

	// The status line once a second, when the level time crosses a whole
	// second.
	{
		ZrLevelTest::FLevelLog Log;
		W.Level->LevelTime = 10.01;
		W.Level->TickNetServer(0.03f);
		W.Level->LevelTime = 10.04;
		W.Level->TickNetServer(0.03f);
		INT Titles = 0;
		for (const std::string& L : Log.Lines)
			Titles += L.rfind("Title: ", 0) == 0;
		EXPECT_EQ(Titles, 1);
	}
	// Tick by tick at 0.03 s: only the tick from 9.98 to 10.01 logs it.
	{
		const struct
		{
			DOUBLE Time;
			UBOOL bLine;
		} Ticks[] = {{9.92, 0}, {9.95, 0}, {9.98, 0}, {10.01, 1}, {10.04, 0}, {10.07, 0}, {10.97, 0}};
		for (const auto& T : Ticks)
		{
			ZrLevelTest::FLevelLog Log;
			W.Level->LevelTime = T.Time;
			W.Level->TickNetServer(0.03f);
			std::vector<std::string> Titles;
			for (const std::string& L : Log.Lines)
				if (L.rfind("Title: ", 0) == 0)
					Titles.push_back(L);
			EXPECT_EQ(Titles.size(), size_t(T.bLine)) << "at " << T.Time;
		}
	}

	// A changed actor marks its channel dirty on the server's net tick.
	UActorChannel* FadingChannel = W.ChannelOf(Fading);
	ASSERT_NE(FadingChannel, nullptr);
	FadingChannel->bChannelDirty = 0;
	Fading->bRepDirty = 1;
	W.Level->FirstNetRelevantActor = 0;
	W.Conn->QueuedBytes = 1000000; // nothing is sent: the mark stays
	W.Level->TickNetServer(0.01f);
	EXPECT_TRUE(FadingChannel->bChannelDirty);
	EXPECT_FALSE(Fading->bRepDirty);
	EndChild();
}

TEST(Replication, ServerPass)
{
	EXPECT_EQ(RunChild("ReplicationChild.ServerPass", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

namespace
{
// A player controller whose PlayerCalcView gives no view actor.
UClass* BlindControllerClass()
{
	FScriptClassBuilder B(TEXT("ReplicationTestScripts"), TEXT("BlindController"), APlayerController::StaticClass());
	UFunction* F = B.AddFunction(TEXT("PlayerCalcView"));
	UProperty* ViewActor = B.AddParm(F, TEXT("ViewActor"), FSkType::Object(AActor::StaticClass()), SK_CPF_OutParm);
	B.AddParm(F, TEXT("CameraLocation"),
	          FSkType::StructOf(FindObjectChecked<UStruct>(UObject::StaticClass(), TEXT("Vector"))), SK_CPF_OutParm);
	B.AddParm(F, TEXT("CameraRotation"),
	          FSkType::StructOf(FindObjectChecked<UStruct>(UObject::StaticClass(), TEXT("Rotator"))), SK_CPF_OutParm);
	FScriptAssembler A;
	A.Token(EX_Let).LocalVar(ViewActor).NoObject();
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	B.SetCode(F, A);
	EXPECT_TRUE(B.Finish());
	B.GetClass()->AddToRoot();
	return B.GetClass();
}

INT CountLinesWith(const ZrLevelTest::FLevelLog& Log, const std::string& Part)
{
	INT N = 0;
	for (const std::string& L : Log.Lines)
		N += L.find(Part) != std::string::npos;
	return N;
}
} // namespace

// The pass where its inputs are out of range, and saturation pinned to one
// candidate: a world whose only candidates are the actors each part makes.
TEST(ReplicationChild, PassLimitsAndMends)
{
	FBaseLoad Load;
	FNetWorld W;
	GIsScriptable = 1;
	ASSERT_TRUE(W.Start(Load));
	W.Level->GetLevelInfo()->bPlayBegun = 1;
	const INT LocationOffset = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"))->Offset;
	auto SentX = [&](AActor* A) -> FLOAT
	{
		UActorChannel* Ch = W.ChannelOf(A);
		if (!Ch || Ch->LastSent.Num() < LocationOffset + INT(sizeof(FVector)))
			return -1.f;
		return reinterpret_cast<FVector*>(Ch->LastSent.GetData() + LocationOffset)->X;
	};

	// Saturation at candidate 10 of 40. The opening of a fresh actor costs
	// the same bits for every one of them (all alike, at one place), so two
	// passes over fresh actors, with room for one packet, give the packet
	// header and the cost of one; the third pass has bytes for exactly ten.
	{
		W.Conn->FlushNet();
		W.Conn->MaxPacket = 4096;
		W.Conn->InitOut();
		// One pass a second later with Budget bytes; the bits it wrote, which
		// must fit in the one packet.
		auto PassBits = [&](INT Budget, INT* Replicated = nullptr) -> INT
		{
			W.Level->LevelTime += 1.0;
			W.Driver->Time += 1.0;
			W.Conn->LastReceiveTime = W.Driver->Time;
			W.Conn->FlushNet();
			W.Pair->Wire.Queue.clear();
			W.Conn->QueuedBytes = -Budget;
			const INT Packets = W.Conn->OutPackets;
			const INT Done = W.Level->ServerTickClients(1.f);
			if (Replicated)
				*Replicated = Done;
			EXPECT_EQ(W.Conn->OutPackets, Packets) << "the pass filled a packet";
			return W.Conn->Out.GetNumBits();
		};
		auto Fresh = [&](INT Count)
		{
			std::vector<AActor*> Made;
			for (INT i = 0; i < Count; i++)
				Made.push_back(W.SpawnReplicated(FVector(100, 0, 0)));
			return Made;
		};
		auto Gone = [&](const std::vector<AActor*>& Made)
		{
			for (AActor* A : Made)
				W.Level->DestroyActor(A);
		};
		// Whatever the map replicates is sent first; unchanged, it costs
		// nothing afterwards.
		PassBits(1000000);
		INT Others = 0;
		ASSERT_EQ(PassBits(1000000, &Others), 0);
		std::vector<AActor*> Made = Fresh(1);
		const INT One = PassBits(1000000);
		Gone(Made);
		Made = Fresh(40);
		const INT Forty = PassBits(1000000);
		for (AActor* A : Made)
			EXPECT_NE(W.ChannelOf(A), nullptr);
		Gone(Made);
		ASSERT_EQ((Forty - One) % 39, 0) << One << " " << Forty;
		const INT Each = (Forty - One) / 39;
		const INT Header = One - Each;
		ASSERT_GT(Each, 8);
		// After nine the connection still has room; the tenth fills it.
		const INT Budget = (Header + 10 * Each + 7) / 8 - 1;
		ASSERT_LE((Header + 9 * Each + 7) / 8, Budget);
		std::vector<AActor*> Crowd = Fresh(40);
		INT Done = 0;
		PassBits(Budget, &Done);
		INT WithChannel = 0;
		for (AActor* A : Crowd)
		{
			if (W.ChannelOf(A))
				WithChannel++;
			else
				EXPECT_EQ(A->NetUpdateDue, FLOAT(W.Level->LevelTime - 1.0));
		}
		EXPECT_EQ(WithChannel, 10);
		EXPECT_GE(Done, 10);
		EXPECT_LE(Done, 10 + Others);
		// The next pass with room sends the other thirty.
		PassBits(1000000);
		for (AActor* A : Crowd)
			EXPECT_NE(W.ChannelOf(A), nullptr);
		Gone(Crowd);
		W.Conn->FlushNet();
		W.Pair->Wire.Queue.clear();
		W.Conn->MaxPacket = 512;
		W.Conn->InitOut();
	}

	// An update rate that is not a positive number: the actor is due every
	// pass (one warning for its class), never stranded.
	{
		ZrLevelTest::FLevelLog Log;
		std::vector<AActor*> Odd;
		for (const FLOAT Rate :
		     {0.f, -5.f, std::numeric_limits<FLOAT>::quiet_NaN(), std::numeric_limits<FLOAT>::infinity()})
		{
			Odd.push_back(W.SpawnReplicated());
			Odd.back()->NetUpdateRate = Rate;
			// Its location goes with every update.
			Odd.back()->RemoteRole = ROLE_DumbProxy;
			Odd.back()->bSendMovement = 1;
		}
		for (INT Step = 1; Step <= 3; Step++)
		{
			for (AActor* A : Odd)
			{
				A->Location.X = FLOAT(Step * 10);
				W.Conn->SetActorDirty(A);
			}
			W.Pass(0.25f);
			for (size_t i = 0; i < Odd.size(); i++)
			{
				EXPECT_EQ(SentX(Odd[i]), FLOAT(Step * 10)) << "rate " << i << " pass " << Step;
				EXPECT_EQ(Odd[i]->NetUpdateDue, FLOAT(W.Level->LevelTime)) << "rate " << i;
			}
		}
		EXPECT_EQ(CountLinesWith(Log, "is not a positive rate"), 1);
		for (AActor* A : Odd)
			A->NetUpdateRate = 100.f;
	}

	// A game without participants (or with a negative count): the
	// bandwidth divisor stays at least 1.
	{
		AGameInfo* Game = static_cast<AGameInfo*>(
		    UObject::StaticConstructObject(AGameInfo::StaticClass(), UObject::GetTransientPackage()));
		ALevelInfo* Info = W.Level->GetLevelInfo();
		AGameInfo* SavedGame = Info->Game;
		Info->Game = Game;
		AActor* A = W.SpawnReplicated();
		A->RemoteRole = ROLE_DumbProxy;
		A->bSendMovement = 1;
		const struct
		{
			INT Count, Extra;
		} Counts[] = {{0, 0}, {-3, 1}, {0, -1}, {-2147483647 - 1, -1}, {2147483647, 1}};
		INT Step = 0;
		for (const auto& C : Counts)
		{
			Game->ParticipantCount = C.Count;
			Game->ExtraParticipantCount = C.Extra;
			A->Location.X = FLOAT(++Step);
			W.Conn->SetActorDirty(A);
			W.Pass();
			EXPECT_EQ(SentX(A), FLOAT(Step)) << C.Count << " " << C.Extra;
		}
		Info->Game = SavedGame;
	}

	// A script PlayerCalcView that gives no view actor: the connection is
	// skipped for the pass with a warning, and served again once it gives
	// one.
	{
		APlayerController* Seeing = W.PC;
		APlayerController* Blind = static_cast<APlayerController*>(W.Level->SpawnActor(BlindControllerClass()));
		ASSERT_NE(Blind, nullptr);
		Blind->RemoteRole = ROLE_None;
		W.Conn->Actor = Blind;
		Blind->Player = W.Conn;
		ZrLevelTest::FLevelLog Log;
		AActor* A = W.SpawnReplicated();
		EXPECT_EQ(W.Pass(), 0);
		EXPECT_EQ(W.ChannelOf(A), nullptr);
		EXPECT_EQ(CountLinesWith(Log, "returned no view actor"), 1);
		W.Conn->Actor = Seeing;
		Blind->Player = nullptr;
		EXPECT_GT(W.Pass(), 0);
		EXPECT_NE(W.ChannelOf(A), nullptr);
	}
	EndChild();
}

TEST(Replication, PassLimitsAndMends)
{
	EXPECT_EQ(RunChild("ReplicationChild.PassLimitsAndMends", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

// Hostile or broken peers: each row does something to the first client
// while a second client, honest, must keep receiving a moving actor.
TEST(ReplicationChild, HostilePeers)
{
	FBaseLoad Load;
	FNetWorld W;
	GIsScriptable = 1;
	ASSERT_TRUE(W.Start(Load, &MessageControllerClass));
	W.Level->GetLevelInfo()->bPlayBegun = 1;
	UNetConnection* Bad = W.Conn;

	// The honest second client.
	UTestNetDriver* OtherDriver = nullptr;
	UTestNetConnection* OtherClient = nullptr;
	UNetConnection* Good = W.Pair->AddClient(OtherDriver, OtherClient);
	UObject::BeginLoad();
	for (const TCHAR* Pkg : {TEXT("Engine"), TEXT("TestGame")})
		Good->PackageMap->AddLinker(UObject::GetPackageLinker(nullptr, Pkg, LF_NoWarning, nullptr, nullptr));
	Good->PackageMap->AddLinker(W.Level->GetLinker());
	UObject::EndLoad();
	Good->PackageMap->Compute();
	APlayerController* GoodPC = static_cast<APlayerController*>(W.Level->SpawnActor(W.PC->GetClass()));
	ASSERT_NE(GoodPC, nullptr);
	GoodPC->RemoteRole = ROLE_None;
	GoodPC->Player = Good;
	Good->Actor = GoodPC;

	AActor* Mover = W.SpawnReplicated(FVector(0, 0, 0));
	Mover->RemoteRole = ROLE_DumbProxy;
	Mover->bSendMovement = 1;
	const INT LocationOffset = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"))->Offset;
	auto SentLocation = [&](UNetConnection* C) -> FVector
	{
		UActorChannel** Ch = C->ActorChannels.Find(Mover);
		if (!Ch || (*Ch)->LastSent.Num() < LocationOffset + INT(sizeof(FVector)))
			return FVector(-1, -1, -1);
		return *reinterpret_cast<FVector*>((*Ch)->LastSent.GetData() + LocationOffset);
	};
	// One pass a tenth of a second later; the actor steps on first. The bad
	// client is heard from unless it is silent.
	UBOOL bBadSilent = 0;
	auto Pass = [&]()
	{
		Mover->Location.X += 10.f;
		Mover->bRepDirty = 1;
		W.Level->LevelTime += 0.1;
		W.Driver->Time += 0.1;
		for (UNetConnection* C : {Bad, Good})
		{
			if (C != Bad || !bBadSilent)
				C->LastReceiveTime = W.Driver->Time;
			C->FlushNet();
			C->QueuedBytes = -1000000;
		}
		W.Level->TickNetServer(0.1f);
		W.Pair->Wire.Queue.clear(); // nobody answers
		// A pass may find the actor not yet due (its update time is a float).
		EXPECT_GE(SentLocation(Good).X, Mover->Location.X - 10.f) << "the honest client falls behind";
	};
	Pass();
	ASSERT_EQ(SentLocation(Bad), FVector(Mover->Location));

	// A client that never acknowledges: 200 reliable calls, each in a
	// packet of its own, never acknowledged; the buffer fills, nothing
	// asserts.
	{
		UClass* NetActor = FindObject<UClass>(W.Game, TEXT("TestNetActor"));
		ASSERT_NE(NetActor, nullptr);
		AActor* Pinged = W.Level->SpawnActor(NetActor);
		ASSERT_NE(Pinged, nullptr);
		Pinged->SetOwner(W.PC);
		Pinged->RemoteRole = ROLE_SimulatedProxy;
		// A standalone level runs every call here: calls go out from a server.
		const BYTE SavedNetMode = W.Level->GetLevelInfo()->NetMode;
		W.Level->GetLevelInfo()->NetMode = NM_DedicatedServer;
		UFunction* Ping = Pinged->FindFunctionChecked(FName(TEXT("ClientPing")));
		ZrLevelTest::FLevelLog Log;
		for (INT i = 0; i < 200; i++)
		{
			INT Parms[4] = {i + 1, 0, 0, 0};
			Pinged->ProcessEvent(Ping, Parms);
			Bad->FlushNet(); // one bunch each: nothing merges
			W.Pair->Wire.Queue.clear();
			if (i % 20 == 0)
				Pass();
		}
		UActorChannel** Ch = Bad->ActorChannels.Find(Pinged);
		ASSERT_NE(Ch, nullptr);
		// 127 records fill the reliable buffer (the first call shares its
		// record with the opening bunch); the other 73 calls overflow and
		// are dropped with a log line.
		EXPECT_EQ((*Ch)->NumOutRec, RELIABLE_BUFFER - 1);
		INT Overflowed = 0;
		for (const std::string& L : Log.Lines)
			Overflowed += L == "DevNetTraffic: RPC bunch overflowed";
		EXPECT_EQ(Overflowed, 200 - (RELIABLE_BUFFER - 1));
		EXPECT_TRUE(Log.Script.empty()) << "a call ran on the server";
		W.Level->GetLevelInfo()->NetMode = SavedNetMode;
		EXPECT_EQ(Bad->State, USOCK_Open);
		EXPECT_GE(SentLocation(Bad).X, Mover->Location.X - 10.f) << "unreliable updates still go out";
	}

	// Silent for 2 s: it gets nothing, and again everything once it is heard.
	{
		bBadSilent = 1;
		const FVector Before = SentLocation(Bad);
		for (INT i = 0; i < 20; i++)
			Pass();
		EXPECT_LE(SentLocation(Bad).X, Before.X + 150.f) << "sent to for at most 1.5 s";
		EXPECT_NE(SentLocation(Bad), FVector(Mover->Location));
		bBadSilent = 0;
		Pass();
		Pass();
		EXPECT_GE(SentLocation(Bad).X, Mover->Location.X - 10.f);
	}

	// NETSPEED out of range is clamped to [1800, MaxClientRate].
	{
		struct
		{
			const TCHAR* Line;
			INT Speed;
		} Speeds[] = {{TEXT("NETSPEED 1"), 1800},
		              {TEXT("NETSPEED 1000000000"), W.Driver->MaxClientRate},
		              {TEXT("NETSPEED -5"), 1800},
		              {TEXT("NETSPEED 99999999999999999999"), -1},
		              {TEXT("NETSPEED"), 1800}};
		for (const auto& S : Speeds)
		{
			W.Level->NotifyReceivedText(Bad, S.Line);
			if (S.Speed >= 0)
			{
				EXPECT_EQ(Bad->NetSpeed, S.Speed) << Narrow(S.Line);
			}
			EXPECT_GE(Bad->NetSpeed, 1800) << Narrow(S.Line);
			EXPECT_LE(Bad->NetSpeed, W.Driver->MaxClientRate) << Narrow(S.Line);
			Pass();
		}
	}

	// USERFLAG 3: the flags are taken; the statistics lines come in pairs.
	{
		W.Level->NotifyReceivedText(Bad, TEXT("USERFLAG 3"));
		EXPECT_EQ(Bad->UserFlags, 3);
		INT Lines = 0;
		for (INT i = 0; i < 6; i++)
		{
			ZrLevelTest::FLevelLog Log;
			const FLOAT BadBefore = SentLocation(Bad).X, GoodBefore = SentLocation(Good).X;
			// Every other tick nothing moves.
			if (i & 1)
			{
				Mover->Location.X += 10.f;
				Mover->bRepDirty = 1;
			}
			W.Level->LevelTime += 0.1;
			W.Driver->Time += 0.1;
			for (UNetConnection* C : {Bad, Good})
			{
				C->LastReceiveTime = W.Driver->Time;
				C->FlushNet();
				C->QueuedBytes = -1000000;
			}
			W.Level->TickNetServer(0.1f);
			W.Pair->Wire.Queue.clear();
			const UBOOL bSent = SentLocation(Bad).X != BadBefore || SentLocation(Good).X != GoodBefore;
			const INT Msgs = INT(std::count(Log.Script.begin(), Log.Script.end(), std::string("Msg")));
			EXPECT_TRUE(Msgs == 0 || Msgs == 2) << "tick " << i;
			EXPECT_TRUE(bSent || !(i & 1)) << "tick " << i;
			Lines += Msgs;
		}
		EXPECT_EQ(Lines % 2, 0);
		EXPECT_GT(Lines, 0) << "no statistics line at all";
	}

	// The flags by value: bit 1 asks for the pass line, bit 2 for the
	// socket times; a tick that replicated nothing (both clients full)
	// sends none.
	{
		const struct
		{
			const TCHAR* Line;
			INT Expected; // lines in a tick that replicated
		} Flags[] = {
		    {TEXT("USERFLAG 0"), 0}, {TEXT("USERFLAG 1"), 1}, {TEXT("USERFLAG 2"), 1}, {TEXT("USERFLAG 3"), 2}};
		for (const auto& F : Flags)
		{
			W.Level->NotifyReceivedText(Bad, F.Line);
			for (const UBOOL bFull : {0, 1, 0})
			{
				ZrLevelTest::FLevelLog Log;
				// Ticks of 0.05 s, 0.2 s apart: the mover is due at every one.
				Mover->Location.X += 10.f;
				Mover->bRepDirty = 1;
				W.Level->LevelTime += 0.2;
				W.Driver->Time += 0.2;
				for (UNetConnection* C : {Bad, Good})
				{
					C->LastReceiveTime = W.Driver->Time;
					C->FlushNet();
					C->QueuedBytes = bFull ? 1000000 : -1000000;
				}
				const FLOAT GoodBefore = SentLocation(Good).X;
				W.Level->TickNetServer(0.05f);
				W.Pair->Wire.Queue.clear();
				const INT Msgs = INT(std::count(Log.Script.begin(), Log.Script.end(), std::string("Msg")));
				EXPECT_EQ(Msgs, bFull ? 0 : F.Expected) << Narrow(F.Line) << (bFull ? ", full" : "");
				EXPECT_EQ(SentLocation(Good).X != GoodBefore, !bFull) << Narrow(F.Line);
			}
		}
	}
	EndChild();
}

TEST(Replication, HostilePeers)
{
	EXPECT_EQ(RunChild("ReplicationChild.HostilePeers", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}

/*-----------------------------------------------------------------------------
    The mover's conditions.
-----------------------------------------------------------------------------*/

TEST(ReplicationChild, MoverConditions)
{
	FBaseLoad Load;
	ASSERT_TRUE(LoadBase(Load));
	ALevelInfo* Info = MakeActor<ALevelInfo>(nullptr);
	AMover* M = MakeActor<AMover>(Info);
	// Neither the dirty flag nor the initial update matters: each property
	// goes when it changed.
	M->bRepDirty = 0;
	M->bSendMovement = 0;
	M->RemoteRole = ROLE_None;
	FEval E(M);
	EXPECT_EQ(E.Run(), FNames{});
	M->SimInterpolate = FVector(30, 50, 517);
	M->SimOldRotYaw = 1000;
	M->StoppedPosition = 1;
	EXPECT_EQ(E.Run(), (FNames{"SimOldRotYaw", "SimInterpolate", "StoppedPosition"}));
	M->SimOldPos = FVector(1, 2, 3);
	M->RealPosition = FVector(4, 5, 6);
	M->RealRotation = FRotator(0, 7, 0);
	M->SimOldRotPitch = 1;
	M->SimOldRotRoll = 2;
	E.Snapshot();
	EXPECT_EQ(E.Run(), FNames{});
	M->SimOldPos = FVector(1, 2, 4);
	M->RealPosition = FVector(4, 5, 7);
	M->RealRotation = FRotator(0, 8, 0);
	M->SimOldRotPitch = 3;
	M->SimOldRotRoll = 4;
	EXPECT_EQ(E.Run(), (FNames{"SimOldPos", "SimOldRotPitch", "SimOldRotRoll", "RealPosition", "RealRotation"}));
	E.Snapshot();
	// Velocity goes with the mover's own, and stands twice when Actor's
	// movement group sends it too (a falling mover seen as a dumb proxy).
	M->Velocity = FVector(0, 0, 50);
	EXPECT_EQ(E.Run(), FNames{"Velocity"});
	M->bSendMovement = 1;
	M->RemoteRole = ROLE_DumbProxy;
	M->Physics = PHYS_Falling;
	E.Old<BYTE>(TEXT("Physics")) = PHYS_Falling;
	E.Old<BYTE>(TEXT("RemoteRole")) = ROLE_DumbProxy;
	EXPECT_EQ(E.Run(), (FNames{"Velocity", "Velocity"}));
	// Without authority nothing of the mover's own.
	M->Role = ROLE_SimulatedProxy;
	M->SimInterpolate = FVector(1, 1, 1);
	const FNames NoAuthority = E.Run();
	EXPECT_EQ(std::count(NoAuthority.begin(), NoAuthority.end(), std::string("SimInterpolate")), 0);
	EndChild();
}

TEST(Replication, MoverConditions)
{
	EXPECT_EQ(RunChild("ReplicationChild.MoverConditions", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}
