// The turret weapon (its aim, its bones, the client's firing events and the
// pitch limit bound by name), the gunner seat that operates one, and the
// spring-linked web projectile.
#include "ZrVehicleMode.h"

#include "ZrActorEvents.h"
#include "ZrBeamEmitter.h"
#include "ZrLevel.h"
#include "ZrParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
const FNativeTableRow GSkirvaneASKVWeaponNatives[] = {
    {TEXT("intASKVWeaponexecLimitPitch"), ZR_NATIVE(ASKVWeapon, execLimitPitch)},
    {nullptr, nullptr},
};

// The trace flags of every aim trace (world geometry included).
constexpr DWORD SKV_AimTraceFlags = 0xBF;

// The direction of the rotator (Pitch, 0, 0).
FVector SKVPitchDirection(INT Pitch)
{
	return FRotator(Pitch, 0, 0).Vector();
}

// (A - B) mod 65536, without signed overflow for values from script.
INT SKVTurnDiff(INT A, INT B)
{
	return INT((DWORD(A) - DWORD(B)) & 65535u);
}

// (A + B) mod 65536.
INT SKVTurnSum(INT A, INT B)
{
	return INT((DWORD(A) + DWORD(B)) & 65535u);
}

// D normalised, left as it is below a squared length of 1e-8.
FVector SKVAimDirection(FVector D)
{
	const FLOAT Squared = D.SizeSquared();
	if (Squared >= 1e-8f)
		D *= 1.f / appSqrt(Squared);
	return D;
}

// A world direction's rotation in the frame of Frame.
FRotator SKVLocalRotation(const FVector& D, const FRotator& Frame)
{
	return D.TransformVectorBy(GMath.UnitCoords / Frame).Rotation();
}

// Whether an actor is gone or going (script may destroy what a tick holds).
UBOOL SKVGone(const AActor* A)
{
	return !A || A->bDeleteMe;
}

// Whether nothing blocks the line from Start to End for Source.
UBOOL SKVLineClear(AActor* Self, AActor* Source, const FVector& End, const FVector& Start)
{
	if (!Self->XLevel)
		return 1;
	FCheckResult Hit(1.f);
	return Self->XLevel->SingleLineCheck(Hit, Source, End, Start, SKV_AimTraceFlags, FVector(0, 0, 0));
}

// The seat list of a vehicle: its mirrored WeaponPawns where the class
// declares them natively, otherwise the script array of that name (seat
// references only); null when the class has neither.
template <class TVehicle> TArray<ASKVWeaponPawn*>* SKVSeatsOf(TVehicle* Vehicle)
{
	if constexpr (requires { Vehicle->WeaponPawns; })
		return &Vehicle->WeaponPawns;
	else
	{
		UArrayProperty* Seats = FindField<UArrayProperty>(Vehicle->GetClass(), TEXT("WeaponPawns"));
		UObjectProperty* Inner = Seats ? Cast<UObjectProperty>(Seats->Inner) : nullptr;
		if (!Inner || !Inner->PropertyClass || !Inner->PropertyClass->IsChildOf(ASKVWeaponPawn::StaticClass()))
			return nullptr;
		return reinterpret_cast<TArray<ASKVWeaponPawn*>*>(reinterpret_cast<BYTE*>(Vehicle) + Seats->Offset);
	}
}

void SKVSetLineTraces(AActor* A, UBOOL bBlock)
{
	if (A)
		A->bBlockLineTraces = bBlock ? 1 : 0;
}
} // namespace

void* appFindSkirvaneWeaponNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GSkirvaneASKVWeaponNatives, Name));
}

TArray<ASKVWeaponPawn*>* appSKVVehicleSeats(ASKVVehicle* Vehicle)
{
	return Vehicle ? SKVSeatsOf(Vehicle) : nullptr;
}

/*-----------------------------------------------------------------------------
    ASKVWeapon: the pitch limit.
-----------------------------------------------------------------------------*/

INT ASKVWeapon::LimitPitch(INT Pitch, FRotator ForwardRotation, INT WeaponYaw) const
{
	// The carrier's orientation, and the orientation of its right axis (a
	// quarter turn from forward, zero roll): blended by the weapon's yaw
	// relative to the carrier, one step per quarter turn, the blend's pitch
	// is the carrier's tilt seen along the weapon.
	const FCoords Forward = GMath.UnitCoords / ForwardRotation;
	const FQuat Base = FCoordsQuaternion(Forward);
	const FRotator SideRotation = Forward.YAxis.Rotation();
	const FQuat Side = FCoordsQuaternion(GMath.UnitCoords / SideRotation);
	const FLOAT T = FLOAT(SKVTurnDiff(WeaponYaw, ForwardRotation.Yaw)) / 16384.f;
	const FQuat Blend = SlerpQuat(Base, Side, T);
	const INT P = FQuaternionCoords(Blend).OrthoRotation().Pitch & 65535;

	const INT Up = SKVTurnSum(PitchUpLimit, P);
	const INT Down = SKVTurnSum(PitchDownLimit, P);
	const INT Pp = Pitch & 65535;
	if (Down > Up)
	{
		// The allowed arc runs from Down up through 0 to Up.
		if (Pp <= Up || Pp >= Down)
			return Pp;
		return (Pp - Up < Down - Pp) ? Up : Down;
	}
	if (Down <= Pp && Pp <= Up)
		return Pp;
	const FVector D = SKVPitchDirection(Pp);
	return ((SKVPitchDirection(Up) | D) > (SKVPitchDirection(Down) | D)) ? Up : Down;
}

void ASKVWeapon::execLimitPitch(FFrame& Stack, void* Result)
{
	// The yaw left out is the current aim's direction carried into the
	// world by the weapon's rotation.
	const FCoords Frame = GMath.UnitCoords / Rotation;
	const FVector Aim = CurrentAim.Vector();
	const FVector World = Frame.XAxis * Aim.X + Frame.YAxis * Aim.Y + Frame.ZAxis * Aim.Z;
	const INT AimYaw = World.Rotation().Yaw;

	P_GET_INT(Pitch);
	FRotator ForwardRotation(0, 0, 0);
	Stack.Step(Stack.Object, &ForwardRotation);
	P_GET_INT_OPTX(WeaponYaw, AimYaw);
	P_FINISH;
	*static_cast<INT*>(Result) = LimitPitch(Pitch, ForwardRotation, WeaponYaw);
}

/*-----------------------------------------------------------------------------
    ASKVWeapon: aiming.
-----------------------------------------------------------------------------*/

namespace
{
// Turns the turret's bones to a pitch and yaw relative to the weapon: one
// rotator each for two bones, or the combined one for a single bone.
void SKVTurnBones(ASKVWeapon* W, USkeletalMeshInstance* I, INT Pitch, INT Yaw)
{
	Pitch &= 65535;
	Yaw &= 65535;
	if (W->YawBone != W->PitchBone)
	{
		I->SetBoneRotation(W->YawBone, FRotator(0, -Yaw, 0), 0, 1.f);
		I->SetBoneRotation(W->PitchBone, FRotator(-Pitch, 0, 0), 0, 1.f);
		return;
	}
	const FCoords Turned = GMath.UnitCoords * FRotator(0, Yaw, 0) * FRotator(Pitch, 0, 0);
	I->SetBoneRotation(W->YawBone, Turned.OrthoRotation(), 0, 1.f);
}

// The signed shortest turn from C to T (mod 65536), kept to -Step..Step.
INT SKVTurnToward(INT C, INT T, INT Step)
{
	const INT Up = SKVTurnDiff(T, C);
	const INT D = Up < 32768 ? Up : -SKVTurnDiff(C, T);
	return D < -Step ? -Step : (D > Step ? Step : D);
}

FLOAT SKVLevelTime(const AActor* A)
{
	return A->Level ? A->Level->TimeSeconds : 0.f;
}
} // namespace

USkeletalMeshInstance* ASKVWeapon::AimInstance()
{
	guard(ASKVWeapon::AimInstance);
	if (Mesh && Mesh->IsA(USkeletalMesh::StaticClass()))
		if (UMeshInstance* Any = Mesh->MeshGetInstance(this))
			if (USkeletalMeshInstance* Instance = Any->GetUSkeletalMeshInstance())
				return Instance;
	// Every call and tick meets the same fault: one line per weapon.
	if (!bMeshWarned)
	{
		bMeshWarned = 1;
		if (!Mesh)
			GLog->Logf(NAME_Warning, TEXT("SKVWeapon %s doesn't have a mesh!"), GetName());
		else if (!Mesh->IsA(USkeletalMesh::StaticClass()))
			GLog->Logf(NAME_Warning, TEXT("SKVWeapon %s doesn't have a skeletal mesh!"), GetName());
		else
			GLog->Logf(NAME_Warning, TEXT("SKVWeapon %s doesn't have a skeletal mesh instance!"), GetName());
	}
	return nullptr;
	unguard;
}

FVector ASKVWeapon::GetAimStart() const
{
	guard(ASKVWeapon::GetAimStart);
	ASKVWeapon* Self = const_cast<ASKVWeapon*>(this);
	UMeshInstance* Any = Mesh ? Mesh->MeshGetInstance(Self) : nullptr;
	USkeletalMeshInstance* Instance = Any ? Any->GetUSkeletalMeshInstance() : nullptr;
	if (!Instance)
		return Location;
	// A bone the mesh lacks aims from the root.
	const INT Bone = Instance->MatchRefBone(FireBone);
	return Instance->GetBoneCoords(DWORD(Bone < 0 ? 0 : Bone)).Origin;
	unguard;
}

UBOOL ASKVWeapon::SetAim(FVector TargetLocation, FRotator ForwardRotation)
{
	guard(ASKVWeapon::SetAim);
	if (AimDisabledUntil > SKVLevelTime(this))
		return 1;
	USkeletalMeshInstance* Instance = AimInstance();
	if (!Instance)
		return 1;
	CurrentHitLocation = TargetLocation;
	bRepDirty = 1;

	const FVector Start = GetAimStart();
	FVector D = TargetLocation - Start;
	FRotator A = D.Rotation();
	const INT Limited = LimitPitch(A.Pitch, ForwardRotation, A.Yaw);
	const UBOOL bReachable = (A.Pitch & 65535) == Limited;
	if (bInstantAim && bTracksAim)
	{
		if (!bReachable)
		{
			A.Pitch = Limited;
			D = A.Vector();
		}
		else
			D = SKVAimDirection(D);
		CurrentAim = SKVLocalRotation(D, Rotation);
		SKVTurnBones(this, Instance, CurrentAim.Pitch, CurrentAim.Yaw);
		if (!bReachable)
			bOnTarget = 0;
		else if (!Instigator || !Instigator->IsHumanControlled())
			bOnTarget = 1;
		else
			bOnTarget = SKVLineClear(this, Instigator, CurrentHitLocation, Start) ? 1 : 0;
	}
	return bReachable;
	unguard;
}

UBOOL ASKVWeapon::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(ASKVWeapon::Tick);
	if (!AActor::Tick(DeltaTime, TickType))
		return 0;
	if (bDeleteMe || !bActive || (TickType == LEVELTICK_ViewportsOnly && !PlayerControlled()))
		return 1;

	// The owner's firing effects once the weapon is ready again while its
	// driver, a local player, holds the matching fire button.
	if (FireCountdown > 0.f)
	{
		FireCountdown -= DeltaTime;
		AVehicle* Carrier = Cast<AVehicle>(Owner);
		if (FireCountdown <= 0.f && Level && Level->NetMode != NM_DedicatedServer && Carrier &&
		    Carrier->IsLocallyControlled() && Carrier->IsHumanControlled() &&
		    (bIsAltFireWeapon ? Carrier->bAltFireHeld : Carrier->bFireHeld))
		{
			appSendActorEvent(this, SKIRVANE_OwnerEffects, nullptr, 0);
			if (bDeleteMe)
				return 1;
		}
	}

	// A player who freezes the aim stops the tracking; otherwise it follows
	// the class default.
	if (Instigator && Instigator->Controller)
	{
		APlayerController* PC = Instigator->Controller->GetAPlayerController();
		if (PC && PC->bFreezeWeaponAim)
			bTracksAim = 0;
		else
			bTracksAim = static_cast<ASKVWeapon*>(GetClass()->GetDefaultObject())->bTracksAim;
	}

	// Instant turrets aim in SetAim; only a client's copy without an owner
	// turns here.
	if (!bTracksAim || (bInstantAim && !(Role < ROLE_Authority && !Owner)) || AimDisabledUntil > SKVLevelTime(this))
		return 1;
	USkeletalMeshInstance* Instance = AimInstance();
	if (!Instance)
		return 1;

	// The target, relative to the weapon, and its world yaw.
	const FVector Start = GetAimStart();
	FRotator Target(0, 0, 0);
	INT WorldYaw = 0;
	if (!bForceCenterAim)
	{
		const FVector D = SKVAimDirection(CurrentHitLocation - Start);
		WorldYaw = D.Rotation().Yaw;
		Target = SKVLocalRotation(D, Rotation);
	}

	// Toward it by at most one step (a whole turn is a step of 0).
	const INT Step = appTrunc(DeltaTime * TurnRate * 65536.f) & 65535;
	const INT OldYaw = CurrentAim.Yaw & 65535, OldPitch = CurrentAim.Pitch & 65535;
	INT NewYaw = OldYaw + SKVTurnToward(OldYaw, Target.Yaw, Step);
	INT NewPitch = OldPitch + SKVTurnToward(OldPitch, Target.Pitch, Step);

	if (bForceCenterAim)
		bOnTarget = 0;
	else
	{
		// The carrier's rotation tilts the pitch limits.
		FRotator Carrier = Rotation;
		if (ASKVWeaponPawn* Seat = Cast<ASKVWeaponPawn>(Instigator))
			Carrier = Seat->VehicleBase ? Seat->VehicleBase->Rotation : FRotator(0, 0, 0);
		else if (Instigator)
			Carrier = Instigator->Rotation;
		NewPitch = LimitPitch(NewPitch, Carrier, WorldYaw);
		const UBOOL bYawThere = SKVTurnDiff(NewYaw, Target.Yaw) == 0;
		const UBOOL bPitchThere = SKVTurnDiff(NewPitch, Target.Pitch) == 0;
		if (!Instigator || !Instigator->IsHumanControlled())
			bOnTarget = bYawThere && (bPitchThere || NewPitch == LimitPitch(Target.Pitch, Carrier, WorldYaw));
		else
			bOnTarget = bYawThere && bPitchThere && SKVLineClear(this, Instigator, CurrentHitLocation, Start);
	}

	// The yaw arc, measured back from YawLimitEnd (65535 or more is free).
	const INT LimitEnd = appTrunc(YawLimitEnd), LimitStart = appTrunc(YawLimitStart);
	if (FLOAT(SKVTurnDiff(LimitEnd, NewYaw)) > YawLimitRange)
		NewYaw = SKVTurnDiff(LimitStart, NewYaw) < SKVTurnDiff(NewYaw, LimitEnd) ? LimitStart : LimitEnd;

	CurrentAim = FRotator(NewPitch & 65535, NewYaw & 65535, 0);
	SKVTurnBones(this, Instance, CurrentAim.Pitch, CurrentAim.Yaw);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    ASKVWeapon: the client's side and small hooks.
-----------------------------------------------------------------------------*/

namespace
{
void SKVSetEmitterStatus(ASKVWeapon* W, UBOOL bEnabled)
{
	if (SKVGone(W->FiringEmitter))
		return;
	ASKVWeaponEvents::SetEmitterStatus_Parms Parms{bEnabled ? 1u : 0u};
	appSendActorEvent(W->FiringEmitter, SKIRVANE_SetEmitterStatus, &Parms, 0);
}
} // namespace

void ASKVWeapon::PostNetReceive()
{
	guard(ASKVWeapon::PostNetReceive);
	AActor::PostNetReceive();
	if (bCopiedToVehicle)
		if (AVehicle* Carrier = Cast<AVehicle>(Owner))
			Carrier->bCopiedFromWeapon = 1;
	// Several shots between two updates are one flash; a counter back at 0
	// switches the emitter off without one.
	if (FlashCount != OldFlashCount)
	{
		OldFlashCount = FlashCount;
		if (FlashCount)
		{
			appSendActorEvent(this, SKIRVANE_FlashMuzzleFlash, nullptr, 0);
			if (bDeleteMe)
				return;
			SKVSetEmitterStatus(this, 1);
		}
		else
			SKVSetEmitterStatus(this, 0);
		if (bDeleteMe)
			return;
	}
	if (HitCount != OldHitCount)
	{
		OldHitCount = HitCount;
		if (HitCount)
			appSendActorEvent(this, SKIRVANE_ClientSpawnHitEffects, nullptr, 0);
	}
	unguard;
}

FLOAT ASKVWeapon::GetAmbientVolume(FLOAT /*Attenuation*/)
{
	const FLOAT Volume = FLOAT(SoundVolume) / 510.f;
	return bAmbientFullVolume ? Volume : Volume * AmbientSoundScaling;
}

void ASKVWeapon::PostRender(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(ASKVWeapon::PostRender);
	if (bCallInstigatorPostRender && Instigator)
		Instigator->PostRender(SceneNode, RI);
	unguard;
}

/*-----------------------------------------------------------------------------
    ASKVWeaponPawn.
-----------------------------------------------------------------------------*/

UBOOL ASKVWeaponPawn::IsJoinedTo(const AActor* Other) const
{
	return (Other && Other == VehicleBase) || AActor::IsJoinedTo(Other);
}

UBOOL ASKVWeaponPawn::ReachedDesiredRotation()
{
	if (Gun && Gun->Mesh && Gun->YawBone != NAME_None)
		return Gun->bOnTarget;
	return APawn::ReachedDesiredRotation();
}

UBOOL ASKVWeaponPawn::SharingVehicleWith(APawn* P)
{
	if (!VehicleBase || !P)
		return 0;
	return P == VehicleBase || P->SharingVehicleWith(VehicleBase);
}

AVehicle* ASKVWeaponPawn::GetVehicleBase()
{
	return VehicleBase;
}

namespace
{
// Sets or clears the zero-extent trace flag on a seat's vehicle parts: its
// driver, the vehicle, the vehicle's driver, every seat of the vehicle and
// its driver, and the gun's live projectiles (empty entries dropped on the
// clearing pass).
void SKVSetPartsBlockTraces(ASKVWeaponPawn* Seat, UBOOL bBlock)
{
	SKVSetLineTraces(Seat->Driver, bBlock);
	if (ASKVVehicle* Vehicle = Seat->VehicleBase)
	{
		SKVSetLineTraces(Vehicle, bBlock);
		SKVSetLineTraces(Vehicle->Driver, bBlock);
		if (TArray<ASKVWeaponPawn*>* Seats = appSKVVehicleSeats(Vehicle))
			for (INT i = 0; i < Seats->Num(); i++)
				if (ASKVWeaponPawn* Other = (*Seats)(i))
				{
					SKVSetLineTraces(Other, bBlock);
					SKVSetLineTraces(Other->Driver, bBlock);
				}
	}
	if (ASKVWeapon* Gun = Seat->Gun)
		for (INT i = Gun->Projectiles.Num() - 1; i >= 0; i--)
		{
			if (AProjectile* P = Gun->Projectiles(i))
				SKVSetLineTraces(P, bBlock);
			else if (!bBlock)
				Gun->Projectiles.Remove(i);
		}
}
} // namespace

void ASKVWeaponPawn::AimFromView(APlayerController* PC, const FRotator& VehicleRotation)
{
	guard(ASKVWeaponPawn::AimFromView);
	APlayerControllerEvents::PlayerCalcView_Parms View{PC, PC->Location, Controller->Rotation};
	appSendActorEvent(PC, ENGINE_PlayerCalcView, &View, 0);
	if (SKVGone(this) || SKVGone(Gun) || !XLevel)
		return;

	// The camera point moved forward to the seat's distance; every trace
	// ends at the range's end along the view.
	const FVector X = View.CameraRotation.Vector();
	const FVector Start = View.CameraLocation + X * (Location - View.CameraLocation).Size();
	const FVector End = Start + X * Gun->AimTraceRange;
	SKVSetPartsBlockTraces(this, 0);
	FVector TraceStart = Start;
	AActor* Source = this;
	UBOOL bAimed = 0;
	for (INT Trace = 0; Trace < 3 && !bAimed; Trace++)
	{
		FCheckResult Hit(1.f);
		if (XLevel->SingleLineCheck(Hit, Source, End, TraceStart, SKV_AimTraceFlags, FVector(0, 0, 0)))
		{
			Gun->SetAim(End, VehicleRotation);
			bAimed = 1;
			break;
		}
		// A hit that stops aim traces ends them when the gun reaches it;
		// anything else is passed, the next trace starting at the hit with
		// the hit actor as its source.
		TraceStart = Hit.Location;
		AActor* H = Hit.Actor;
		if (H && (H->bWorldGeometry || H->bBlockActors || H->bStopsAimTrace) &&
		    Gun->SetAim(Hit.Location, VehicleRotation))
			bAimed = 1;
		else if (H)
			Source = H;
	}
	if (!bAimed)
		Gun->SetAim(End, VehicleBase ? VehicleBase->Rotation : Rotation);
	SKVSetPartsBlockTraces(this, 1);
	unguard;
}

UBOOL ASKVWeaponPawn::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(ASKVWeaponPawn::Tick);
	if (!AActor::Tick(DeltaTime, TickType))
		return 0;
	if (bDeleteMe || (TickType == LEVELTICK_ViewportsOnly && !PlayerControlled()))
		return 1;
	// A controller that is going counts as none (a client destroys the
	// controllers its map holds; the seat may still point at one).
	if (SKVGone(Gun) || SKVGone(Controller))
		return 1;

	if (Gun->bTracksAim)
	{
		// A detached seat aims with a zero vehicle rotation.
		const FRotator VehicleRotation = VehicleBase ? VehicleBase->Rotation : FRotator(0, 0, 0);
		if (APlayerController* PC = Controller->GetAPlayerController())
		{
			AimFromView(PC, VehicleRotation);
			if (SKVGone(this) || SKVGone(Gun) || SKVGone(Controller))
				return 1;
		}
		else
		{
			// A bot aims at its focus.
			const FVector Point = Controller->Focus ? Controller->Focus->Location : Controller->FocalPoint;
			Gun->SetAim(Point, VehicleRotation);
		}
	}

	// Firing is the server's; the primary button wins, the alternate one
	// needs the seat's alternate fire.
	if (Role == ROLE_Authority && Gun->FireCountdown <= 0.f)
	{
		const UBOOL bFire = bFireHeld;
		if (bFire || (bAltFireHeld && bHasAltFire))
		{
			ASKVWeaponEvents::AttemptFire_Parms Parms{Controller, bFire ? 0u : 1u, 0};
			appSendActorEvent(Gun, SKIRVANE_AttemptFire, &Parms, 0);
		}
	}
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    The web projectile.
-----------------------------------------------------------------------------*/

namespace
{
// The largest suction query radius content may ask for.
constexpr FLOAT SKVWebMaxReach = 65536.f;

// A ball that takes part: there, and not being destroyed.
inline UBOOL SKVWebLive(const AActor* A)
{
	return A && !A->bDeleteMe;
}

inline UBOOL SKVWebFinite(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// Whether Actor's class or one of its supers is an entry of Classes; an
// empty entry matches every actor.
UBOOL SKVWebSuckable(const AActor* Actor, const TArray<UClass*>& Classes)
{
	for (INT i = 0; i < Classes.Num(); i++)
	{
		UClass* Want = Classes(i);
		if (!Want)
			return 1;
		for (UClass* C = Actor->GetClass(); C; C = static_cast<UClass*>(C->GetSuperStruct()))
			if (C == Want)
				return 1;
	}
	return 0;
}

// A class that matched the suction list but is no vehicle, reported once.
void SKVWebWarnNotVehicle(UClass* Class)
{
	static TArray<UClass*> Warned;
	if (Warned.FindItemIndex(Class) != INDEX_NONE)
		return;
	Warned.AddItem(Class);
	GLog->Logf(NAME_Warning, TEXT("SKVRVWebProjectileLeader: suckable class match %s is no vehicle; skipped"),
	           Class->GetName());
}

// The balls an update looks at: the list, cut to the first WebMaxBalls
// (one warning for the run).
INT SKVWebCount(const ASKVRVWebProjectileLeader* Leader)
{
	const INT N = Leader->Projectiles.Num();
	if (N <= ASKVRVWebProjectileLeader::WebMaxBalls)
		return N;
	static UBOOL bWarned = 0;
	if (!bWarned)
	{
		bWarned = 1;
		GLog->Logf(NAME_Warning, TEXT("%s: a web of %i balls; only the first %i take part"), Leader->GetName(), N,
		           INT(ASKVRVWebProjectileLeader::WebMaxBalls));
	}
	return ASKVRVWebProjectileLeader::WebMaxBalls;
}

// The suction search's choice for one ball.
struct FSKVWebPull
{
	FLOAT Best;
	FVector Target;
	AVehicle* Vehicle;
};

// Offers the point Offset of vehicle V (frame M) to ball B.
void SKVWebOffer(const ASKVRVWebProjectileLeader* L, ASKVRVWebProjectile* B, AVehicle* V, const FMatrix& M,
                 const FVector& Offset, FSKVWebPull& Pull)
{
	const FVector P = M.TransformFVector(Offset);
	const FVector D = B->Location - P;
	const FVector Up(M.M[2][0], M.M[2][1], M.M[2][2]);
	const FLOAT Squared = D.SizeSquared();
	if ((!L->bSuckFromAboveOnly || (D | Up) > 0.f) && Squared < Pull.Best)
	{
		Pull.Best = Squared;
		Pull.Target = P;
		Pull.Vehicle = V;
		B->bSucked = 1;
	}
}
} // namespace

void ASKVRVWebProjectile::TickAuthoritative(FLOAT DeltaTime)
{
	guard(ASKVRVWebProjectile::TickAuthoritative);
	if (SKVWebLive(Leader))
	{
		Leader->TryPreAllProjectileTick(DeltaTime);
		// Script may have ended this ball on detonation.
		if (bDeleteMe)
			return;
	}
	if (Level)
		LastTickTime = Level->TimeSeconds;
	Super::TickAuthoritative(DeltaTime);
	unguard;
}

UBOOL NeighbourIsAttached(const ASKVRVWebProjectileLeader* Leader, INT Index)
{
	const INT N = Leader ? Leader->Projectiles.Num() : 0;
	if (Index < 0 || Index >= N)
		return 0;
	if (Index > 0 && SKVWebLive(Leader->Projectiles(Index - 1)) && Leader->Projectiles(Index - 1)->AttachedTo)
		return 1;
	if (Index < N - 1 && SKVWebLive(Leader->Projectiles(Index + 1)) && Leader->Projectiles(Index + 1)->AttachedTo)
		return 1;
	return 0;
}

void ASKVRVWebProjectileLeader::TryPreAllProjectileTick(FLOAT DeltaTime)
{
	guard(ASKVRVWebProjectileLeader::TryPreAllProjectileTick);
	if (bDeleteMe || !Level)
		return;
	const FLOAT Now = Level->TimeSeconds;
	const INT N = SKVWebCount(this);
	for (INT i = 0; i < N; i++)
	{
		const ASKVRVWebProjectile* B = Projectiles(i);
		if (SKVWebLive(B) && B->LastTickTime == Now)
			return;
	}
	ApplySpringForces(DeltaTime);
	// Script may have ended the web on detonation.
	if (bDeleteMe)
		return;
	UpdateBeams(DeltaTime);
	unguard;
}

void ASKVRVWebProjectileLeader::ApplySpringForces(FLOAT /*DeltaTime*/)
{
	guard(ASKVRVWebProjectileLeader::ApplySpringForces);
	if (!Level)
		return;
	const FLOAT Scale = GravityScaleCurve.Eval(Level->TimeSeconds - LaunchTime);
	const FVector Gravity = PhysicsVolume ? PhysicsVolume->Gravity * Scale : FVector(0, 0, 0);
	// Suction's reach from content: nothing when it is not a finite
	// positive distance, and never a query of the whole level.
	FLOAT Reach = SuckReach + SuckOffset.Size();
	const UBOOL bSuck = bEnableSuck && std::isfinite(Reach) && Reach > 0.f && XLevel && XLevel->CollisionHash;
	if (Reach > SKVWebMaxReach)
		Reach = SKVWebMaxReach;
	const FVector MirroredOffset(SuckOffset.X, -SuckOffset.Y, SuckOffset.Z);
	const INT N = SKVWebCount(this);

	for (INT i = 0; i < N; i++)
	{
		ASKVRVWebProjectile* B = Projectiles(i);
		if (!SKVWebLive(B))
			continue;
		FLOAT Drag = FlightDrag;
		if (NeighbourIsAttached(this, i))
			Drag += AttachedNeighbourDrag;
		B->Acceleration = Gravity - B->Velocity * Drag;
		const UBOOL bWasSucked = B->bSucked;
		B->bSucked = 0;
		if (!bSuck || !SKVWebFinite(B->Location))
			continue;

		FSKVWebPull Pull{SuckReach * SuckReach, FVector(0, 0, 0), nullptr};
		{
			FMemStackMark Mark(GMem);
			for (FCheckResult* Hit = XLevel->CollisionHash->ActorRadiusCheck(GMem, B->Location, Reach, 0); Hit;
			     Hit = Hit->Next)
			{
				AActor* A = Hit->Actor;
				if (!SKVWebLive(A) || !SKVWebSuckable(A, SuckableClasses))
					continue;
				AVehicle* V = Cast<AVehicle>(A);
				if (!V)
				{
					SKVWebWarnNotVehicle(A->GetClass());
					continue;
				}
				if ((!bSuckAnyTeam && V->Team == ProjTeam) || (bSuckDrivenOnly && !V->bDriving))
					continue;
				const FMatrix M = V->LocalToWorld();
				SKVWebOffer(this, B, V, M, SuckOffset, Pull);
				if (bSuckMirroredPoint)
					SKVWebOffer(this, B, V, M, MirroredOffset, Pull);
			}
		}
		if (!B->bSucked)
			continue;
		FVector U = Pull.Target - B->Location;
		const FLOAT Squared = U.SizeSquared();
		U = Squared < 1e-8f ? FVector(0, 0, 0) : U * (1.f / appSqrt(Squared));
		B->Acceleration += U * SuckForce;
		// The pull starts this frame: the ball takes on some of the
		// vehicle's velocity.
		if (!bWasSucked)
			B->Velocity = Pull.Vehicle->Velocity * SuckVelocityInherit + B->Velocity * (1.f - SuckVelocityInherit);
	}

	// The springs between neighbours, their force capped.
	const FLOAT MaxForce = std::fabs(SpringMaxForce);
	for (INT i = 0; i + 1 < N; i++)
	{
		ASKVRVWebProjectile* A = Projectiles(i);
		ASKVRVWebProjectile* B = Projectiles(i + 1);
		if (!SKVWebLive(A) || !SKVWebLive(B) || (A->bSucked && B->bSucked))
			continue;
		const FVector Delta = B->Location - A->Location;
		const FLOAT L = Delta.Size();
		if (Role == ROLE_Authority && L > SpringExplodeLength)
		{
			appSendActorEvent(this, SKIRVANE_DetonateWeb, nullptr, 0);
			return;
		}
		const FVector Dir = L > 0.01f ? Delta * (1.f / L) : FVector(1, 0, 0);
		FLOAT F = -(SpringDamping * ((B->Velocity - A->Velocity) | Dir) + SpringStiffness * (L - SpringLength));
		// Not-a-number content or a huge stretch gives no force.
		if (!(MaxForce >= 0.f) || !(F == F))
			F = 0.f;
		F = F < -MaxForce ? -MaxForce : (F > MaxForce ? MaxForce : F);
		A->Acceleration -= Dir * F;
		B->Acceleration += Dir * F;
	}
	unguard;
}

void ASKVRVWebProjectileLeader::UpdateBeams(FLOAT DeltaTime)
{
	guard(ASKVRVWebProjectileLeader::UpdateBeams);
	if (bDeleteMe)
		return;
	const INT N = SKVWebCount(this);
	for (INT i = 0; i + 1 < N; i++)
	{
		ASKVRVWebProjectile* A = Projectiles(i);
		ASKVRVWebProjectile* B = Projectiles(i + 1);
		if (!SKVWebLive(A) || !SKVWebLive(B) || !SKVWebLive(A->WebEffect))
			continue;
		AEmitter* Effect = A->WebEffect;
		if (BeamEmitterIndex < 0 || BeamEmitterIndex >= Effect->Emitters.Num())
			continue;
		UBeamEmitter* E = Cast<UBeamEmitter>(Effect->Emitters(BeamEmitterIndex));
		if (!E || E->EndPoints.Num() == 0)
			continue;
		const FVector Q = B->Location + (B->Velocity + B->Acceleration * DeltaTime) * DeltaTime;
		FRangeVector& R = E->EndPoints(0).Offset;
		R.X.Min = R.X.Max = Q.X;
		R.Y.Min = R.Y.Max = Q.Y;
		R.Z.Min = R.Z.Max = Q.Z;
		// A random texture scale along the beam: its size in (0.5, 2.5],
		// either way round.
		const double First = double(appRand()) / 2147483648.0;
		const double Second = double(appRand()) / 2147483648.0;
		// A float would round the largest draws down onto 0.5.
		const FLOAT Magnitude = std::max(FLOAT(2.5 - 2.0 * First), std::nextafter(0.5f, 1.f));
		E->bDisabled = 0;
		E->TextureUScale = Second > 0.5 ? -Magnitude : Magnitude;
	}
	unguard;
}
