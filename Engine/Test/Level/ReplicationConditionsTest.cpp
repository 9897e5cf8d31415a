// Replication conditions with the generated Engine.q loaded (in a fresh
// process: the script sides of the engine classes stay bound for the rest
// of it): the names of the condition tables, and the native conditions of
// the actor classes and the mover as tables of cases.
#include "Object/BasePackagesSupport.h"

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
		// An index outside the table becomes a question mark, so a bad list fails the comparison
		// instead of reading past the table.
		if (*It < 0 || *It >= Class->ClassReps.Num())
		{
			Out.push_back("?");
			continue;
		}
		const FRepRecord& R = Class->ClassReps(*It);
		std::string Name = Narrow(R.Property->GetName());
		// An element of a fixed array carries its index, as in Teams[1]; a property with a single
		// element has its bare name.
		if (R.Property->ArrayDim > 1)
			Name += "[" + std::to_string(R.Index) + "]";
		Out.push_back(Name);
	}
	return Out;
}

// The actor is constructed without being spawned, so nothing fills in its level or role. Level is
// needed for conditions that read the clock, and the authority role for those that send only from
// the authority. The cast is unchecked: Class has to fit T.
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
	// Stands for what the other side was last sent. It has the size of the class defaults and owns
	// its strings and arrays, apart from those of the actor.
	TArray<BYTE> Recent;
	UActorChannel* Channel;
	UPackageMapLevel* Map;

	explicit FEval(AActor* InActor) : Actor(InActor), Class(InActor->GetClass())
	{
		Snapshot();
		Channel = ConstructObject<UActorChannel>(UActorChannel::StaticClass());
		// A time before any level time in these tests, so the first evaluation does not count as
		// following a full send.
		Channel->LastFullSendTime = -1.0;
		Map = ConstructObject<UPackageMapLevel>(UPackageMapLevel::StaticClass());
		// Without a connection the map cannot refer to an actor made at run time, while a static
		// one still works; the owner and ammunition cases rest on this difference.
		Map->Connection = nullptr;
	}
	// The array knows only bytes, so the strings and arrays that live inside the block have to be
	// released before it goes.
	~FEval() { UObject::ExitProperties(Recent.GetData(), Class); }
	void Snapshot()
	{
		// On the first call the block is still empty and there is nothing to release.
		if (Recent.Num())
			UObject::ExitProperties(Recent.GetData(), Class);
		Recent.Empty();
		// InitProperties copies into memory that has to be zero beforehand: a string assigned over
		// leftover bytes would take them for a buffer of its own.
		Recent.AddZeroed(Class->Defaults.Num());
		// The actor itself is handed in where class defaults usually stand, so the block holds the
		// actor's values of this moment.
		UObject::InitProperties(Recent.GetData(), Recent.Num(), Class, reinterpret_cast<BYTE*>(Actor), Recent.Num());
	}
	// The channel keeps a block of its own, a copy of the snapshot.
	void GiveChannelBlock()
	{
		Channel->LastSent.AddZeroed(Recent.Num());
		UObject::InitProperties(Channel->LastSent.GetData(), Recent.Num(), Class, Recent.GetData(), Recent.Num());
	}
	// Gives access to one property in the last-sent block, so that a test can plant what the other
	// side is supposed to have. The name has to exist in the class or a base of it, and V has to
	// match the way the property is stored: BITFIELD for a switch, BYTE for an enum.
	template <class V> V& Old(const TCHAR* Name)
	{
		UProperty* P = FindField<UProperty>(Class, Name);
		EXPECT_NE(P, nullptr) << Narrow(Name);
		return *reinterpret_cast<V*>(Recent.GetData() + P->Offset);
	}
	// Lists what would be sent now, compared with Recent. Recent is not brought up to date here,
	// so a change shows up in each further run until Snapshot is called; several tests run twice
	// and count on that.
	std::vector<std::string> Run()
	{
		// No size goes along with the list, so the array has to be large enough for the longest
		// one. The call returns the end of what it wrote.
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
			// The class is given as the outer object, so a property inherited from a base is not
			// found: each name has to be declared by the very class it is listed under.
			UProperty* P = FindObject<UProperty>(T.Class, Name);
			ASSERT_NE(P, nullptr) << Narrow(T.Class->GetName()) << "." << Narrow(Name);
			EXPECT_TRUE(P->PropertyFlags & CPF_Net) << Narrow(T.Class->GetName()) << "." << Narrow(Name);
		}
	// Switches the conditions read that are not replicated themselves.
	EXPECT_NE(FindObject<UProperty>(APawn::StaticClass(), TEXT("bPackedPawnPosition")), nullptr);
	EXPECT_NE(FindObject<UProperty>(APickup::StaticClass(), TEXT("bHiddenStateOnly")), nullptr);
	for (const TCHAR* Name : {TEXT("bUseBroadcastRadius"), TEXT("ProximityRange")})
	{
		// Both properties belong to the class but are not replicated; the conditions may read them
		// but have nothing to send for them.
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
		// A linker shows that the class came out of the loaded package and does not exist in
		// native code alone.
		EXPECT_NE(Voice->GetLinker(), nullptr);
		// The generated layout has to be as large as the C++ class. With a different size, native
		// code and script would disagree about where members lie.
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
	// The linker has to be fetched between BeginLoad and EndLoad, and the package has to be in the
	// map before Compute, since the caches asked for below come from that.
	UObject::BeginLoad();
	Map->AddLinker(UObject::GetPackageLinker(nullptr, TEXT("Engine"), LF_NoWarning, nullptr, nullptr));
	UObject::EndLoad();
	Map->Compute();
	INT Checked = 0;
	for (TObjectIterator<UClass> It; It; ++It)
	{
		UClass* Class = *It;
		// Restricted to classes of the package AActor lives in; only that one was added to the
		// map.
		if (!(Class->ClassFlags & CLASS_NativeReplication) || Class->GetOuter() != AActor::StaticClass()->GetOuter())
			continue;
		FClassNetCache* Cache = Map->GetClassNetCache(Class);
		ASSERT_NE(Cache, nullptr) << Narrow(Class->GetName());
		for (INT i = 0; i < Cache->ScriptRepFields.Num(); i++)
		{
			UProperty* P = Cast<UProperty>(Cache->ScriptRepFields(i)->Field);
			// Script fields inherited from a base are allowed; just the class's own properties
			// count. The message reads P only when the check has failed, and then P is not null.
			EXPECT_FALSE(P && P->GetOwnerClass() == Class) << Narrow(Class->GetName()) << "." << Narrow(P->GetName());
		}
		Checked++;
	}
	// Keeps the loop from passing without having looked at enough classes, for instance when the
	// flag is not set on any.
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
			// An index above the maximum could not be written to the connection in the range the
			// receiver reads.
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
	// The child test does the work in its own process, and this one only reports whether it
	// passed. The name has to be that of the child test above.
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
	// Being static, this actor is one the connection can refer to; Runtime is not static and so
	// cannot be referred to.
	AActor* StaticBase = MakeActor<AActor>(Info, AInfo::StaticClass());
	StaticBase->bStatic = 1;
	AActor* Runtime = MakeActor<AActor>(Info, AInfo::StaticClass());
	UObject* Plain = UObject::GetTransientPackage();

	struct FCase
	{
		const char* What;
		std::function<void(AActor*)> Before; // state of the last update
		// Runs after the snapshot, so what it alters is what differs from the last update.
		std::function<void(AActor*, FEval&)> Change;
		FNames Expected;
		// Whether the channel has to stay dirty because something could not be sent yet.
		UBOOL bKeepDirty;
	};
	// The common starting point: a simulated proxy with movement, dirty, past its initial update.
	// Each case calls it first and then overrides what it needs.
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
		     // On the first update even an initial-only actor sends its changed properties, but
		     // Owner stays out although it changed and the connection belongs to the owner.
		     A->Owner = StaticBase;
		     A->bHidden = 1;
	     },
	     {"bHidden"}, 0},
	    {"leaves its base", [&](AActor* A)
	     {
		     Base(A);
		     // Location is expected although it did not change: once the base is gone, the other
		     // side needs an absolute position.
		     A->Base = StaticBase;
	     },
	     [](AActor* A, FEval&) { A->Base = nullptr; }, {"Location", "Base"}, 0},
	    {"leaves its base and moves: Location once", [&](AActor* A)
	     {
		     Base(A);
		     A->Base = StaticBase;
		     // Two reasons now call for Location, the lost base and the move itself, and it may
		     // still be listed just once.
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
		     // The list has the base first, then the relative position, then the absolute one. The
		     // comparison includes the order.
		     A->Base = StaticBase;
		     A->RelativeLocation = FVector(1, 2, 3);
		     A->Location = FVector(7, 0, 0);
	     },
	     {"Base", "RelativeLocation", "Location"}, 0},
	    {"simulated proxy moving without position updates", [&](AActor* A) { Base(A); },
	     [](AActor* A, FEval&)
	     {
		     // Both values change and nothing is sent: without bSimulatedPositionUpdates the proxy
		     // is left to move by itself.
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
		     // For an autonomous proxy the changed Location stays out even on the initial update,
		     // and Rotation alone is sent.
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
		     // The change of Physics is sent, but under karma the new Location is not, as the
		     // initial update is over.
		     A->Physics = PHYS_Karma;
		     A->Location = FVector(10, 0, 0);
	     },
	     {"Physics"}, 0},
	    {"ambient sound without the dirty flag", [&](AActor* A)
	     {
		     // AmbientSound does not wait for the dirty flag. The pointer given below is no sound
		     // at all; it serves as a value that differs from the last one.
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
		     // An owner that cannot be referred to counts as none. None was sent before, so there
		     // is nothing to list, but the channel stays dirty so that the owner can follow later.
		     Base(A);
		     A->bNetOwner = 1;
	     },
	     [&](AActor* A, FEval&) { A->Owner = Runtime; }, {}, 1},
	    {"owner the connection cannot refer to, one sent before", [&](AActor* A)
	     {
		     // The same unreachable owner again, but the other side still has StaticBase: Owner is
		     // listed to replace it, and the channel stays dirty as well.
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
		// The order matters: Before sets the old state, FEval copies it, and Change makes the
		// difference. A change made ahead of the copy would not show.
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
	// Replaces the log while the test runs and keeps the warnings alone, so that other log lines
	// do not disturb the count.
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
	// Renaming makes the class lack Health without a second package. It happens before the first
	// evaluation, and the child process ends with the test, so the name is not put back.
	Health->Rename(TEXT("HealthOfAnotherPackage"));
	ALevelInfo* Info = MakeActor<ALevelInfo>(nullptr);
	APawn* P = MakeActor<APawn>(Info);
	P->RemoteRole = ROLE_SimulatedProxy;
	P->bRepDirty = 1;
	P->bTearOff = 1;
	FEval E(P);
	P->DrawScale = 3.f;
	P->Health = 7;
	// The result of the first run is left aside; what counts is that afterwards the class no
	// longer has the flag for native replication.
	E.Run();
	EXPECT_EQ(APawn::StaticClass()->ClassFlags & CLASS_NativeReplication, 0u);
	// Changed once more to show that a later run still goes through the actor's own conditions and
	// lists DrawScale, while the renamed property stays out.
	P->DrawScale = 4.f;
	const FNames Second = E.Run();
	EXPECT_NE(std::find(Second.begin(), Second.end(), "DrawScale"), Second.end()) << ::testing::PrintToString(Second);
	EXPECT_EQ(std::find(Second.begin(), Second.end(), "HealthOfAnotherPackage"), Second.end());
	EXPECT_EQ(appFindRepProperty(APawn::StaticClass(), TEXT("Health")), nullptr);
	// Restored ahead of the assertion below, which may leave the function while Warnings, a local,
	// is still the log.
	GLog = SavedLog;
	GSysCreated = SavedSysCreated;
	// Two evaluations and a lookup by name took place, and still there is just one warning.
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
		// The packed position does not wait for the dirty flag: it is expected although the flag
		// is off.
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
		// The channel notes the level time, 100, as its last full send; the throttle below counts
		// from there.
		EXPECT_EQ(E.Channel->LastFullSendTime, 100.0);
		// Within 0.09 s: at most the packed position and the replication
		// info.
		Info->TimeSeconds = 100.05f;
		P->Velocity = FVector(50, 0, 0);
		// The crouch changes and the actor is dirty, yet at 100.05 only 0.05 s have passed since
		// the full send, so bIsCrouched has to wait. The full send time stays at 100, because a
		// throttled update does not count as one.
		P->bIsCrouched = 1;
		P->bRepDirty = 1;
		End = P->GetOptimizedRepList(E.Channel->LastSent.GetData(), nullptr, List, E.Map, E.Channel);
		EXPECT_EQ(RepNames(P->GetClass(), List, End), FNames{"PawnPosition"});
		EXPECT_EQ(E.Channel->LastFullSendTime, 100.0);
		// Standing still more than a second after the last packing: the
		// refresh with (0, 0, -1), then with (0, 0, -2).
		P->Velocity = FVector(50, 0, 0);
		P->bRepDirty = 0;
		// The last packing was at 100.05, so 1.15 s have passed. The velocity is still the (50, 0,
		// 0) sent then, and without the refresh nothing would go out.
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
		// The pawn's PawnPosition is shared by all connections. It already reads -1, so another -1
		// would be no change to it; -2 makes the refresh visible.
		P->PawnPosition.VelZ = -1.f;
		FEval Other(P);
		Other.GiveChannelBlock();
		Info->TimeSeconds = 103.f;
		End = P->GetOptimizedRepList(Other.Channel->LastSent.GetData(), nullptr, List, Other.Map, Other.Channel);
		EXPECT_EQ(P->PawnPosition.VelZ, -2.f);
		// The owner never gets the packed position.
		P->bNetOwner = 1;
		// Velocity and time have both moved on far enough for a packing, so the owner flag alone
		// keeps PawnPosition out.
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
		// Keeps the actor's own conditions silent after the initial update, so that the lists
		// below show this class's properties alone. The game and voice infos are set up the same
		// way.
		R->bInitialActorPropsOnly = 1;
		R->PlayerName = TEXT("Kestrel");
		R->bRepDirty = 1;
		FEval E(R);
		// Names are compared without regard to case, so Kestrel and KESTREL count as equal and
		// only Ping is left to send.
		R->PlayerName = TEXT("KESTREL");
		R->Ping = 40;
		EXPECT_EQ(E.Run(), FNames{"Ping"});
		// The change of bNetOwner itself is not listed, as it belongs to the actor's properties,
		// which are switched off here.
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
		// The conditions only need a pointer the connection can refer to, so a static actor does
		// instead of a team. Elements are compared one by one, hence Teams[1] without Teams[0].
		G->Teams[1] = reinterpret_cast<ATeamInfo*>(Mappable);
		G->GoalScore = 20;
		G->RemainingMinute = 3;
		EXPECT_EQ(E.Run(), (FNames{"Teams[1]", "RemainingMinute"}));
		// GoalScore changed before the first run but appears only now. RemainingMinute, still
		// different from the last-sent value, drops out.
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
		// Changed along with the rest but never expected below, since it is not replicated.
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
		// All cases use the one snapshot taken before the changes, so each starts from the same
		// last-sent values. The two masks follow the dirty flag, bPrivateChat and the radius the
		// initial one, and DefaultChannel goes with either. In the cases that are off, the switch
		// equals its last-sent value, which leaves the list empty.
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
		// The line above sets all bits of the stored word, so the switch reads as on whichever bit
		// it uses.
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
		// Both values change at once. TimeDilation goes by the dirty flag, while KarmaTimeScale is
		// held back until bRepInitial is set.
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
		// bNetOwner was 1 when the snapshot was taken and is now 0, so it is listed too: this
		// actor is not initial-only, and its own properties are sent.
		EXPECT_EQ(E.Run(), (FNames{"bNetOwner", "FlashCount"}));
	}

	// Weapon: AmmoCharge reaches the owner without the dirty flag; an
	// ammunition the connection cannot refer to keeps the channel dirty.
	{
		AWeapon* W = MakeActor<AWeapon>(Info);
		W->bNetOwner = 1;
		FEval E(W);
		W->AmmoCharge[0] = 5;
		// Not static, so the connection cannot refer to it. It counts as no ammunition, which
		// equals the last-sent value, and therefore Ammo[1] is missing from the list.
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
		// Location changes and movement is on, yet the position is not expected in either run;
		// Rotation joins on the initial update.
		P->Location = FVector(1, 2, 3);
		EXPECT_EQ(E.Run(), (FNames{"bHidden"}));
		P->bRepInitial = 1;
		EXPECT_EQ(E.Run(), (FNames{"bHidden", "Rotation"}));
	}

	// Marking: only replicated properties make the actor dirty.
	{
		AActor* A = MakeActor<AActor>(Info, AInfo::StaticClass());
		A->bRepDirty = 0;
		// The three calls go from no property over Tag, which is not replicated, to bHidden, which
		// is. The flag has to stay clear until the last, since nothing resets it in between.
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
	// None of the flags above is set, and the three changes are sent all the same. The expected
	// order is that of the conditions, not of the assignments here.
	M->SimInterpolate = FVector(30, 50, 517);
	M->SimOldRotYaw = 1000;
	M->StoppedPosition = 1;
	EXPECT_EQ(E.Run(), (FNames{"SimOldRotYaw", "SimInterpolate", "StoppedPosition"}));
	M->SimOldPos = FVector(1, 2, 3);
	M->RealPosition = FVector(4, 5, 6);
	M->RealRotation = FRotator(0, 7, 0);
	M->SimOldRotPitch = 1;
	M->SimOldRotRoll = 2;
	// The new snapshot takes in the five values just set and the three before them, so the next
	// run has to be empty.
	E.Snapshot();
	EXPECT_EQ(E.Run(), FNames{});
	// In each vector and rotator a single component changes, which has to be enough for the whole
	// property to go.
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
	// Physics and RemoteRole were just changed on the mover. The same values are planted as last
	// sent, so that neither shows up beside the two entries for Velocity.
	E.Old<BYTE>(TEXT("Physics")) = PHYS_Falling;
	E.Old<BYTE>(TEXT("RemoteRole")) = ROLE_DumbProxy;
	EXPECT_EQ(E.Run(), (FNames{"Velocity", "Velocity"}));
	// Without authority nothing of the mover's own.
	M->Role = ROLE_SimulatedProxy;
	M->SimInterpolate = FVector(1, 1, 1);
	const FNames NoAuthority = E.Run();
	// The mover's property is counted instead of comparing the whole list, so the check does not
	// depend on what else the run returns.
	EXPECT_EQ(std::count(NoAuthority.begin(), NoAuthority.end(), std::string("SimInterpolate")), 0);
	EndChild();
}

TEST(Replication, MoverConditions)
{
	EXPECT_EQ(RunChild("ReplicationChild.MoverConditions", {{"ZR_BASE_DIR", SystemDir()}}), ChildPassed);
}
