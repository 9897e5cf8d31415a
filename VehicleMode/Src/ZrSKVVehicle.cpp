// The vehicle-mode package's classes, member tables and registration; the
// common vehicle tick and network receive, and the craft's aim capture.
#include "ZrVehicleMode.h"

#include "ZrActorEvents.h"
#include "ZrEngineNames.h"
#include "ZrKarma.h"
#include "ZrLevel.h"
#include "ZrParticleSystem.h"
#include "ZrPerception.h"
#include "ZrProjector.h"

#include <cmath>

// IMPLEMENT_CLASS needs only the class; TSuper is accepted because the class list passes two
// arguments to whatever macro it is given.
#define ZR_SKV_IMPLEMENT(TClass, TSuper) IMPLEMENT_CLASS(TClass)
// The same list is expanded three times: here to implement the classes, below for the class
// entries and again for the member tables. A class added to it is picked up by all three.
ZR_VEHICLEMODE_SCRIPT_CLASSES(ZR_SKV_IMPLEMENT)
#undef ZR_SKV_IMPLEMENT

namespace
{
// The slot's address is stored beside the function so that registration can see whether the class
// exists without calling StaticClass.
#define ZR_SKV_CLASS_ENTRY(TClass, TSuper) {TEXT(#TClass), &TClass::StaticClass, TClass::StaticClassSlot()},
const FNativeClassInfo GSkirvaneClasses[] = {ZR_VEHICLEMODE_SCRIPT_CLASSES(ZR_SKV_CLASS_ENTRY)};
#undef ZR_SKV_CLASS_ENTRY

const FNativeLookupInfo GSkirvaneLookups[] = {
    {TEXT("FindSkirvaneASKVWeaponNative"), &appFindSkirvaneWeaponNative},
};

// False, and not a compile error, for a class without a usable TMemberTable, which lets the full
// class list be run through AddSkirvaneTable.
template <class T>
concept HasSkirvaneTable = requires { TMemberTable<T>::Count; };

// A class's table when it has fields of its own.
template <class T>
void AddSkirvaneTable(TArray<FMemberTableInfo>& Tables, const TCHAR* Name)
{
	// The branch is discarded at compile time for a class without a table, so appMemberTableInfo
	// is never instantiated for it.
	if constexpr (HasSkirvaneTable<T>)
		Tables.AddItem(appMemberTableInfo<T>(Name));
}
} // namespace

const FMemberTableInfo* appVehicleModeMemberTables(INT& Count)
{
	// Filled on the first call and left alone afterwards, so the returned pointer stays good for
	// later callers. Adding to it later could move the storage under them.
	static TArray<FMemberTableInfo> Tables;
	if (!Tables.Num())
	{
#define ZR_SKV_TABLE_ENTRY(T, Super) AddSkirvaneTable<T>(Tables, TEXT(#T));
		ZR_VEHICLEMODE_SCRIPT_CLASSES(ZR_SKV_TABLE_ENTRY)
#undef ZR_SKV_TABLE_ENTRY
	}
	Count = Tables.Num();
	return Tables.GetData();
}

const FNativePackageInfo& appVehicleModePackageInfo()
{
	INT Count = 0;
	const FMemberTableInfo* Tables = appVehicleModeMemberTables(Count);
	// The tables are handed over on every call, while Info below is built only once.
	appRegisterNativeMemberTables(TEXT("Skirvane"), Tables, Count);
	static const FNativePackageInfo Info = {TEXT("Skirvane"), GSkirvaneClasses, ARRAY_COUNT(GSkirvaneClasses),
	                                        GSkirvaneLookups, ARRAY_COUNT(GSkirvaneLookups)};
	return Info;
}

// The order is the package, its names, the member tables with the package info, then the classes
// and the native lookups. The name constants must be set before a native raises an event through
// them.
void RegisterVehicleModeClasses()
{
	guard(RegisterVehicleModeClasses);
	appRegisterLinkedPackage(TEXT("Skirvane"));
	// The natives raise script events through the package's name constants.
	if (SKIRVANE_AttemptFire == NAME_None)
		RegisterNamesSkirvane();
	const FNativePackageInfo& Info = appVehicleModePackageInfo();
	// A slot that is already filled is skipped, so a repeated call does not ask for those classes
	// again.
	for (INT i = 0; i < Info.NumClasses; i++)
		if (!*Info.Classes[i].Slot)
			Info.Classes[i].StaticClass();
	for (INT i = 0; i < Info.NumLookups; i++)
		GRegisterNativeLookup(Info.Lookups[i].Func);
	unguard;
}

/*-----------------------------------------------------------------------------
    The common vehicle tick and network receive.
-----------------------------------------------------------------------------*/

namespace
{
// Aims the weapon at Point; whether it can reach that pitch.
UBOOL SKVVSetAim(ASKVWeapon* W, const FVector& Point, const FRotator& Forward)
{
	return W->SetAim(Point, Forward);
}

// Whether the actor is gone or going (a script event may destroy it).
UBOOL SKVVGone(const AActor* A)
{
	// Null counts as gone, so callers need no separate null test. A living pointer is read through
	// bDeleteMe, so the object's memory must still be there.
	return !A || A->bDeleteMe;
}

// A driver input as a client sent it: -1..1, NaN as none.
FLOAT SKVVInput(FLOAT V)
{
	// NaN is the only value that differs from itself. It has to be caught before the clamp, where
	// both comparisons would be false and let it through; an infinity is simply cut to 1 or -1.
	if (!(V == V))
		return 0.f;
	return V < -1.f ? -1.f : (V > 1.f ? 1.f : V);
}

// The level's local player controller, or null.
APlayerController* SKVVLocalPlayer(ALevelInfo* Info)
{
	APlayerController* Found = nullptr;
	appControllerWalk(Info,
	                  [&](AController* C)
	                  {
		                  APlayerController* PC = Cast<APlayerController>(C);
		                  if (PC && PC->LocalPlayerController())
			                  Found = PC;
		                  return Found != nullptr;
	                  });
	// Null when no controller passes both tests, as on a machine without a local player; the view
	// shake then has nobody to act on.
	return Found;
}

// Carries the weapon and the craft's rotation through the untyped Context of TraceDriverAim. It
// lives on Tick's stack and is valid only during that trace.
struct FSKVVAimContext
{
	ASKVWeapon* Weapon;
	FRotator Forward;
};
UBOOL SKVVAcceptAim(void* Context, const FVector& Point)
{
	FSKVVAimContext* C = static_cast<FSKVVAimContext*>(Context);
	// Accepting also aims: SetAim has already turned the weapon when this says yes. A weapon that
	// is gone counts as accepted, which ends the trace at once and makes Tick skip its fallback
	// aim.
	return SKVVGone(C->Weapon) ? 1 : SKVVSetAim(C->Weapon, Point, C->Forward);
}

// A stray damage-effect class warned about once per vehicle: it is not
// spawned again for that vehicle. While the list is full of live vehicles,
// a stray class is refused without a try.
FObjectWarnList& SKVVStrayEffectVehicles()
{
	static FObjectWarnList Vehicles(TEXT("SKVVehicle DamagedEffectClass"), 4096);
	return Vehicles;
}
UBOOL SKVVStrayEffectRefused(const ASKVVehicle* V)
{
	// Call only with DamagedEffectClass set: once the list is full, the class is read through
	// without a null test.
	FObjectWarnList& Vehicles = SKVVStrayEffectVehicles();
	if (Vehicles.Has(V))
		return 1;
	return Vehicles.IsFull() && !V->DamagedEffectClass->IsChildOf(ASKVDamagedEffect::StaticClass());
}

// The client's and listen server's part of the tick: headlights, the
// damage emitter, sparks and the view shake of walking players nearby.
void SKVVTickPresentation(ASKVVehicle* V, FLOAT DeltaSeconds)
{
	// Spawning, Kill and the script events below can end the vehicle, so V is tested again after
	// them and the rest is dropped if it has gone.
	ALevelInfo* Info = V->Level;
	const FLOAT Now = Info ? Info->TimeSeconds : 0.f;
	if (V->HeadlightProjector && !SKVVGone(V->HeadlightProjector))
	{
		// Detached on every tick and attached again only while driven, so the light is projected
		// anew from where the craft is now and stays off when nobody drives.
		V->HeadlightProjector->Detach(0);
		if (V->bDriving)
			V->HeadlightProjector->Attach(0.f);
	}
	for (INT i = 0; i < V->HeadlightCoronas.Num(); i++)
		if (ASKVHeadlightCorona* Corona = V->HeadlightCoronas(i))
			Corona->bCorona = V->bDriving;

	if (V->DamagedEffectClass && V->XLevel && !SKVVStrayEffectRefused(V))
	{
		// Cut to a whole number: a fraction of 0.5 with a HealthMax of 301 gives 150. Health 150
		// starts the smoke, 151 ends it.
		const INT Threshold = INT(V->DamagedEffectSmokeFraction * V->HealthMax);
		if (V->Health <= Threshold && !V->DamagedEffect)
		{
			const FCoords Frame = GMath.UnitCoords / V->Rotation;
			const FVector Offset = V->DamagedEffectOffset.TransformVectorBy(Frame);
			AActor* Spawned = V->XLevel->SpawnActor(V->DamagedEffectClass, NAME_None, V->Location + Offset, V->Rotation,
			                                        nullptr, 0, 0, V, V->Instigator);
			if (SKVVGone(V))
				return;
			if (ASKVDamagedEffect* Effect = Cast<ASKVDamagedEffect>(Spawned))
			{
				// Stored before SetBase, so the vehicle already knows its emitter when attaching
				// it triggers anything.
				V->DamagedEffect = Effect;
				Effect->SetBase(V, FVector(0, 0, 1), 1);
				if (SKVVGone(V))
					return;
			}
			else if (Spawned)
			{
				// Not a damage emitter: it would be spawned again every
				// tick. It goes, and this vehicle spawns no more.
				if (SKVVStrayEffectVehicles().First(V))
					GLog->Logf(NAME_Warning,
					           TEXT("%s: DamagedEffectClass %s is not an SKVDamagedEffect; no damage effect"),
					           V->GetName(), V->DamagedEffectClass->GetName());
				if (!SKVVGone(Spawned))
					V->XLevel->DestroyActor(Spawned);
				if (SKVVGone(V))
					return;
			}
		}
		else if (V->Health > Threshold && V->DamagedEffect)
		{
			ASKVDamagedEffect* Effect = V->DamagedEffect;
			// Cleared before Kill, so the vehicle no longer points at an emitter that is ending.
			V->DamagedEffect = nullptr;
			if (!SKVVGone(Effect))
				Effect->Kill();
			if (SKVVGone(V))
				return;
		}
	}
	// An emitter that ended by other means is forgotten here, which lets a later tick spawn a new
	// one if health is still low.
	if (V->DamagedEffect && SKVVGone(V->DamagedEffect))
		V->DamagedEffect = nullptr;
	if (V->DamagedEffect)
	{
		const UBOOL bOnFire = FLOAT(V->Health) < V->DamagedEffectFireFraction * V->HealthMax;
		const FLOAT Speed = V->Velocity.Size();
		// The event goes out only when the fire state flips or the speed has moved more than 250
		// from the last one sent. After a report at 1000, a speed of 1200 is silent and 1251 is
		// sent. Since the stored speed changes only on sending, slow changes add up instead of
		// getting lost.
		if (bOnFire != UBOOL(V->bDamagedEffectOnFire) || std::fabs(Speed - V->LastDamagedEffectSpeed) > 250.f)
		{
			ASKVDamagedEffectEvents::UpdateDamagedEffect_Parms Parms{bOnFire, Speed};
			appSendActorEvent(V->DamagedEffect, SKIRVANE_UpdateDamagedEffect, &Parms, 0);
			if (SKVVGone(V))
				return;
			V->bDamagedEffectOnFire = bOnFire;
			V->LastDamagedEffectSpeed = Speed;
		}
	}

	ASKVImpactSparks* Sparks = V->ImpactSparks;
	if (Sparks && !SKVVGone(Sparks))
	{
		UKarmaParamsCollision* KC = Cast<UKarmaParamsCollision>(V->KParams);
		if (KC && KC->bContactingLevel && V->XLevel)
		{
			KC->CalcContactRegion();
			const FVector N = KC->ContactRegionNormal;
			// Takes out the part of the velocity along the contact normal. With velocity (300, 0,
			// -100) and normal (0, 0, 1), the slide is (300, 0, 0); over 0.05 seconds at a
			// SparkAdvance of 1, the sparks are placed 15 units ahead of the contact centre.
			const FVector Slide = V->Velocity - N * (V->Velocity | N);
			V->XLevel->FarMoveActor(Sparks, KC->ContactRegionCenter + Slide * DeltaSeconds * V->SparkAdvance, 0, 0, 0);
			if (!SKVVGone(Sparks))
			{
				FCheckResult Hit(1.f);
				// A move of no distance, used only to turn the sparks to face along the normal.
				V->XLevel->MoveActor(Sparks, FVector(0, 0, 0), N.Rotation(), Hit);
			}
			if (!SKVVGone(Sparks))
			{
				ASKVImpactSparksEvents::UpdateSparks_Parms Parms{KC->ContactRegionRadius, V->Velocity};
				appSendActorEvent(Sparks, SKIRVANE_UpdateSparks, &Parms, 0);
			}
		}
		else if (Sparks->bSparksActive)
		{
			// Without contact, a zero radius and velocity are sent, but only while the sparks
			// still report themselves active.
			ASKVImpactSparksEvents::UpdateSparks_Parms Parms{0.f, FVector(0, 0, 0)};
			appSendActorEvent(Sparks, SKIRVANE_UpdateSparks, &Parms, 0);
		}
		if (SKVVGone(V))
			return;
	}

	if (V->bEnableViewShake && (V->bDriving || !V->bViewShakeOnlyWhenDriven) && Now - V->LastShakeTime > 0.5f)
	{
		APlayerController* PC = SKVVLocalPlayer(Info);
		APawn* P = PC ? PC->Pawn : nullptr;
		UBOOL bSeat = 0;
		// A gunner's pawn is one of the seats, so a match keeps riders out of the shake. Null
		// seats never match because P is not null inside the loop.
		for (INT i = 0; P && i < V->WeaponPawns.Num(); i++)
			bSeat |= static_cast<APawn*>(V->WeaponPawns(i)) == P;
		if (P && P->Physics == PHYS_Walking && !bSeat)
		{
			// No radius shakes nothing.
			FLOAT F = 0.f;
			// Fades with the square of the distance: with a radius of 2000, a player at 1000 gets
			// 1 - 0.25 = 0.75 and one at 2000 or beyond gets nothing.
			if (V->ShakeRadius > 0.f)
				F = 1.f - (V->Location - P->Location).SizeSquared() / (V->ShakeRadius * V->ShakeRadius);
			F = F < 0.f ? 0.f : (F > 1.f ? 1.f : F);
			if (F > 0.f)
			{
				const FRotator RotMag(INT(FLOAT(V->ShakeRotMag.Pitch) * F), INT(FLOAT(V->ShakeRotMag.Yaw) * F),
				                      INT(FLOAT(V->ShakeRotMag.Roll) * F));
				APlayerControllerEvents::SetAmbientShake_Parms Shake{
				    Now + 0.7f, 0.5f, V->ShakeOffsetMag * F, V->ShakeOffsetRate, RotMag, V->ShakeRotRate};
				appSendActorEvent(PC, ENGINE_SetAmbientShake, &Shake, 0);
				if (SKVVGone(V))
					return;
			}
		}
		// Set even when nobody was shaken, so the search for the local player also runs at most
		// about twice a second.
		V->LastShakeTime = Now;
	}
}
} // namespace

FVector ASKVVehicle::AIAimPoint(AController* C)
{
	// The controller must not be null. Without a focus actor its focal point is used.
	AActor* A = C->Focus;
	if (!A)
		return C->FocalPoint;
	// The remembered enemy position is used only when the focus is a navigation point that neither
	// collides nor is a projectile target, and there is an enemy. A bot walking to such a point
	// thus aims at its enemy and not at the path.
	if (A->bCollideActors || A->bProjTarget || !C->Enemy || !A->IsA(ANavigationPoint::StaticClass()))
		return A->Location;
	return C->EnemySeenLocation;
}

FVector ASKVVehicle::TraceDriverAim(const FVector& L, const FRotator& R, FLOAT Range, FAimAccept Accept,
                                    void* Context, UBOOL& bAccepted)
{
	guard(ASKVVehicle::TraceDriverAim);
	const FVector F = R.Vector();
	// The start is moved forward along the view by the camera's distance from the craft. A camera
	// 400 units behind starts the trace 400 units ahead of itself, past what lies between it and
	// the craft; Range counts from there.
	const FVector S0 = L + F * (Location - L).Size();
	const FVector E = S0 + F * Range;
	bAccepted = 0;
	FVector T = S0;
	AActor* Source = this;
	// At most three hits are looked at. If none is accepted, the far end is returned with
	// bAccepted at 0.
	for (INT i = 0; i < 3 && XLevel; i++)
	{
		FCheckResult Hit(1.f);
		if (XLevel->SingleLineCheck(Hit, Source, E, T, 0xbf) || !Hit.Actor)
			return E;
		T = Hit.Location;
		AActor* H = Hit.Actor;
		// Accept is asked only about actors that pass one of the flags, since asking it may
		// already turn the weapon.
		if ((H->bWorldGeometry || H->bBlockActors || H->bStopsAimTrace) && Accept(Context, Hit.Location))
		{
			bAccepted = 1;
			return Hit.Location;
		}
		// The next line starts at this hit with the hit actor as its source, so it does not stop
		// on the same actor again.
		Source = H;
	}
	return E;
	unguard;
}

UBOOL ASKVVehicle::Tick(FLOAT DeltaSeconds, ELevelTick TickType)
{
	guard(ASKVVehicle::Tick);
	// Zero is returned only when the base tick returned it. A vehicle that ends during this tick
	// still gives 1, so a derived tick has to test bDeleteMe as well.
	if (!ASVehicle::Tick(DeltaSeconds, TickType))
		return 0;
	if (SKVVGone(this))
		return 1;
	if (TickType == LEVELTICK_ViewportsOnly && !PlayerControlled())
		return 1;
	ALevelInfo* Info = Level;
	const FLOAT Now = Info ? Info->TimeSeconds : 0.f;
	// The driver's inputs may come from a client.
	SteerInput = SKVVInput(SteerInput);
	// The limited values are written back to the fields, so the craft ticks, which call this one
	// first, and the script both read them in range.
	ThrottleInput = SKVVInput(ThrottleInput);
	VerticalInput = SKVVInput(VerticalInput);

	// Gunner seats ride on their guns.
	for (INT i = 0; i < WeaponPawns.Num() && XLevel; i++)
		if (ASKVWeaponPawn* Seat = WeaponPawns(i))
			if (ASKVWeapon* Gun = Seat->Gun)
				XLevel->FarMoveActor(Seat, Gun->Location, 0, 1, 1);

	if (Role == ROLE_Authority)
	{
		// Upside down: the script decides whether everyone must leave.
		if (bCheckFlip && Now - LastFlipCheckTime > 0.5f)
		{
			UKarmaParams* KP = Cast<UKarmaParams>(KParams);
			if (KP && (KP->bContactingLevel || bAnyWheelTouching))
			{
				// The answer starts at 0, so a script that sets nothing leaves everybody seated.
				ASKVVehicleEvents::NeedsFlip_Parms Flip{0};
				appSendActorEvent(this, ENGINE_NeedsFlip, &Flip, 0);
				if (SKVVGone(this))
					return 1;
				if (Flip.ReturnValue)
				{
					if (Driver)
					{
						ASKVVehicleEvents::KDriverLeave_Parms Leave{1, 0};
						appSendActorEvent(this, ENGINE_KDriverLeave, &Leave, 0);
						if (SKVVGone(this))
							return 1;
					}
					// Num is read again on each pass because the leave event may change the array.
					for (INT i = 0; i < WeaponPawns.Num(); i++)
						if (ASKVWeaponPawn* Seat = WeaponPawns(i))
							if (!SKVVGone(Seat) && Seat->Driver)
							{
								ASKVWeaponPawnEvents::KDriverLeave_Parms Leave{1, 0};
								appSendActorEvent(Seat, ENGINE_KDriverLeave, &Leave, 0);
								if (SKVVGone(this))
									return 1;
							}
				}
				// Set only after a check made in contact, so a craft that was in the air for
				// longer is asked on the first tick it touches something.
				LastFlipCheckTime = Now;
			}
		}
		// Pawns on foot ahead are warned of the vehicle.
		if (Controller && Now - LastRunOverWarningTime > 0.5f && Velocity.SizeSquared() > MinRunOverSpeed * MinRunOverSpeed)
		{
			const FLOAT Speed2 = Velocity.SizeSquared();
			const FVector D = Speed2 < 1e-8f ? FVector(0, 0, 0) : Velocity / appSqrt(Speed2);
			APlayerReplicationInfo* OwnPRI = PlayerReplicationInfo;
			// Bounds the walk, so a controller list that links back into itself ends with a
			// warning instead of hanging the tick.
			const INT Limit = Info ? appControllerWalkLimit(Info) : 0;
			INT Steps = 0;
			for (AController* C = Info ? Info->ControllerList : nullptr; C;)
			{
				if (++Steps > Limit)
				{
					appWarnControllerLoop(Info, Limit);
					break;
				}
				// The next link first: the event may change the list.
				AController* Next = C->NextController;
				APawn* P = C->Pawn;
				// Needs a team on both sides. A pawn without one counts as not on the same team
				// and is warned.
				const UBOOL bSameTeam = OwnPRI && OwnPRI->Team && C->PlayerReplicationInfo &&
				                        C->PlayerReplicationInfo->Team == OwnPRI->Team;
				if (C != Controller && P && !P->IsA(AVehicle::StaticClass()) && !bSameTeam)
				{
					FVector Rel = P->Location - Location;
					// Compares squares, so the reach is about 1.41 times the speed: at 1000 units
					// a second, pawns within some 1414 units are considered.
					if (Rel.SizeSquared() < 2.f * Speed2)
					{
						const FLOAT R2 = Rel.SizeSquared();
						Rel = R2 < 1e-8f ? FVector(0, 0, 0) : Rel / appSqrt(R2);
						// Both vectors have length 1, so this compares the cosine of the angle
						// between travel and pawn; a RunOverWarningAim of 0.5 would mean within 60
						// degrees.
						if ((D | Rel) > RunOverWarningAim)
						{
							AControllerEvents::ReceiveWarning_Parms Warn{this, appSqrt(Speed2), D};
							appSendActorEvent(C, ENGINE_ReceiveWarning, &Warn, 0);
							if (SKVVGone(this))
								return 1;
						}
					}
				}
				C = Next;
			}
			LastRunOverWarningTime = Now;
		}
		// Impacts the rigid body recorded become damage.
		if (ImpactTicksLeft > 0 && KParams)
		{
			UKarmaParamsCollision* KC = Cast<UKarmaParamsCollision>(KParams);
			// Without collision parameters the size is 0, so the tick only counts down.
			const FLOAT Magnitude = KC ? KC->ImpactVector.Size() : 0.f;
			if (Magnitude > ImpactThreshold)
			{
				ASKVVehicleEvents::TakeImpactDamage_Parms Damage{Magnitude};
				appSendActorEvent(this, SKIRVANE_TakeImpactDamage, &Damage, 0);
				if (SKVVGone(this))
					return 1;
				// Ends the window after the event, so one recorded impact is not turned into
				// damage again on the following ticks.
				ImpactTicksLeft = 0;
			}
			else
				ImpactTicksLeft--;
		}
		// Seats without health of their own share the vehicle's.
		for (INT i = 0; i < WeaponPawns.Num(); i++)
			if (ASKVWeaponPawn* Seat = WeaponPawns(i))
				if (!Seat->bHasOwnHealth && Seat->Health != Health)
				{
					// Copied one way, from vehicle to seat, and the seat is marked for sending
					// only when the number really changed.
					Seat->Health = Health;
					Seat->bRepDirty = 1;
				}
		// The server's own final explosion, once.
		if (!bDisintegrateVehicle && FLOAT(Health) <= DisintegrationHealth)
		{
			// Set before the event, so neither the script it runs nor the next tick can start the
			// final explosion again.
			bDisintegrateVehicle = 1;
			ASKVVehicleEvents::ClientVehicleExplosion_Parms Boom{1};
			appSendActorEvent(this, SKIRVANE_ClientVehicleExplosion, &Boom, 0);
			if (SKVVGone(this))
				return 1;
		}
	}

	if (Driver)
	{
		if (!SKVVGone(Driver))
			Driver->LastDrawnTime = LastDrawnTime;
		ASKVWeapon* W = ActiveWeapon < Weapons.Num() ? Weapons(ActiveWeapon) : nullptr;
		// A controller that is going counts as none (a client destroys the
		// controllers its map holds; the vehicle may still point at one).
		if (!SKVVGone(Controller) && W && !SKVVGone(W))
		{
			if (W->bTracksAim)
			{
				APlayerController* PC = Controller->GetAPlayerController();
				if (!PC)
					SKVVSetAim(W, AIAimPoint(Controller), Rotation);
				else
				{
					// Filled with the controller's own location and rotation first, so a script
					// that leaves them alone still gives a usable view.
					APlayerControllerEvents::PlayerCalcView_Parms View{PC, PC->Location, PC->Rotation};
					appSendActorEvent(PC, ENGINE_PlayerCalcView, &View, 0);
					if (SKVVGone(this))
						return 1;
					if (!SKVVGone(W))
					{
						// The trace passes through the driver, the seats and
						// their drivers, and the weapon's own projectiles.
						TArray<AActor*> Passed;
						auto Pass = [&](AActor* A)
						{
							// Only actors that were blocking are changed and noted, so the restore
							// below never switches on a flag that was off before.
							if (A && !SKVVGone(A) && A->bBlockLineTraces)
							{
								A->bBlockLineTraces = 0;
								Passed.AddItem(A);
							}
						};
						Pass(Driver);
						for (INT i = 0; i < WeaponPawns.Num(); i++)
							if (ASKVWeaponPawn* Seat = WeaponPawns(i))
							{
								Pass(Seat);
								Pass(Seat->Driver);
							}
						for (INT i = 0; i < W->Projectiles.Num();)
						{
							if (!W->Projectiles(i))
							{
								// The index stays where it is, because the removal moves the next
								// projectile into this place.
								W->Projectiles.Remove(i);
								continue;
							}
							Pass(W->Projectiles(i));
							i++;
						}
						FSKVVAimContext Context{W, Rotation};
						UBOOL bAccepted = 0;
						const FVector End = TraceDriverAim(View.CameraLocation, View.CameraRotation,
						                                   W->AimTraceRange, &SKVVAcceptAim, &Context, bAccepted);
						// Nothing on the line was accepted, so the weapon is aimed at the far end,
						// whether or not it can reach that pitch.
						if (!bAccepted && !SKVVGone(W))
							SKVVSetAim(W, End, Rotation);
						// Has to run after every trace: a return placed between the Pass calls and
						// this loop would leave these actors passable to line traces.
						for (INT i = 0; i < Passed.Num(); i++)
							if (!SKVVGone(Passed(i)))
								Passed(i)->bBlockLineTraces = 1;
					}
				}
			}
			if (Role == ROLE_Authority && !SKVVGone(W) && W->FireCountdown <= 0.f)
			{
				// The main fire wins when both buttons are held; the alternate counts only for a
				// weapon that has it.
				UBOOL bFire = 0, bAlt = 0;
				if (bFireHeld)
					bFire = 1;
				else if (bAltFireHeld && bHasAltFire)
					bFire = bAlt = 1;
				if (bFire)
				{
					ASKVWeaponEvents::AttemptFire_Parms Fire{Controller, bAlt, 0};
					appSendActorEvent(W, SKIRVANE_AttemptFire, &Fire, 0);
					if (SKVVGone(this))
						return 1;
				}
			}
		}
	}
	else if (Role == ROLE_Authority)
	{
		// An empty vehicle asks whether to reset once its time falls in
		// this tick.
		if (Now >= ResetTime && Now - DeltaSeconds < ResetTime)
		{
			// The condition holds for one tick. With ResetTime 100 and steps of 0.05, it is true
			// at 100.02, since 99.97 lies before 100, and false at 100.07.
			appSendActorEvent(this, SKIRVANE_CheckReset, nullptr, 0);
			if (SKVVGone(this))
				return 1;
		}
	}

	// A dedicated server draws nothing, so it stops before the presentation part.
	if (Info && Info->NetMode == NM_DedicatedServer)
		return 1;
	SKVVTickPresentation(this, DeltaSeconds);
	return 1;
	unguard;
}

void ASKVVehicle::PostNetReceive()
{
	guard(ASKVVehicle::PostNetReceive);
	ASVehicle::PostNetReceive();
	if (SKVVGone(this))
		return;
	if (bDestroyAppearance)
	{
		appSendActorEvent(this, SKIRVANE_DestroyAppearance, nullptr, 0);
		if (SKVVGone(this))
			return;
		// Cleared after the event, so the next receive does not repeat it unless the flag is sent
		// again.
		bDestroyAppearance = 0;
	}
	if (ExplosionCount != OldExplosionCount)
	{
		ASKVVehicleEvents::ClientVehicleExplosion_Parms Boom{0};
		appSendActorEvent(this, SKIRVANE_ClientVehicleExplosion, &Boom, 0);
		if (SKVVGone(this))
			return;
		// Only a difference counts, not its size: a count going from 2 to 4 between two receives
		// raises one event.
		OldExplosionCount = ExplosionCount;
	}
	if (bDisintegrateVehicle)
	{
		ASKVVehicleEvents::ClientVehicleExplosion_Parms Boom{1};
		appSendActorEvent(this, SKIRVANE_ClientVehicleExplosion, &Boom, 0);
		if (SKVVGone(this))
			return;
		bDisintegrateVehicle = 0;
	}
	unguard;
}

void appCaptureCraftAim(AVehicle* Craft)
{
	if (!Craft)
		return;
	// The craft's own rotation is the aim when there is no controller.
	FRotator Aim = Craft->Rotation;
	if (AController* C = Craft->Controller)
	{
		// A player's aim is the controller's rotation, while a bot's is the direction from the
		// craft to its focal point. The PackState methods call this before they copy AimPitch and
		// AimYaw into the state; the other order would send the previous aim.
		if (Craft->IsHumanControlled())
			Aim = C->Rotation;
		else
			Aim = (C->FocalPoint - Craft->Location).Rotation();
	}
	Craft->AimPitch = Aim.Pitch;
	Craft->AimYaw = Aim.Yaw;
}

void appApplyCraftAim(AVehicle* Craft, INT AimPitch, INT AimYaw)
{
	if (!Craft)
		return;
	// The counterpart on the receiving side: PostNetReceive passes in the aim from the state, and
	// the hover craft's heading control then steers toward it.
	Craft->AimPitch = AimPitch;
	Craft->AimYaw = AimYaw;
}
