// The replication conditions of the vehicle mode's replicated classes: for
// each, the properties one update of one actor channel considers, in order,
// after its base's list. Every list runs only while its own class keeps
// native replication and the actor has authority; the comparisons are the
// engine's (ZrActorReplication.h).
#include "ZrActorReplication.h"
#include "ZrVehicleMode.h"

namespace
{
// A class's replicated properties, found by name in the class the first
// time its list runs and kept for the run. A name the class lacks (a
// package from elsewhere or a damaged one) refuses the class's native
// replication with one warning: from then on its list is its base's alone.
template <INT N> struct TSKVRepProps
{
	// Filled in the order of the names given to Resolve, so the lists can index it with their
	// enumerators.
	UProperty* P[N] = {};
	// 0 not looked up yet, 1 all found, 2 a name is missing.
	INT State = 0;

	// The answer is kept after the first call: later calls skip the lookup and don't look at Class
	// or Names again. A TSKVRepProps object therefore has to stay with one class and one name
	// array.
	UBOOL Resolve(UClass* Class, const TCHAR* const (&Names)[N])
	{
		if (State == 0)
		{
			// Starts from success, and a single miss moves it to 2, from which nothing brings it
			// back. With 11 names and one missing, ten pointers are set, one is null and the
			// answer is still no.
			State = 1;
			for (INT i = 0; i < N; i++)
				if (!(P[i] = appFindRepProperty(Class, Names[i])))
					State = 2;
		}
		// Callers return on a no before they index P, so a null entry never reaches the list
		// builder.
		return State == 1;
	}
};

// The gate every list shares: the class whose list it is keeps native
// replication, and this machine has authority over the actor.
UBOOL SKVRepGate(const AActor* Actor, const UClass* Class)
{
	// The flag is read from the class passed in, not from the actor's own class. In a chain of
	// lists, one level may therefore add nothing while the levels above and below it still add
	// theirs.
	return (Class->ClassFlags & CLASS_NativeReplication) && Actor->Role == ROLE_Authority;
}

// The lists of the four craft that only add their state struct: appended
// without comparison while the gate holds and the craft is net-dirty.
INT* SKVRepStateStruct(AActor* Craft, UClass* Class, TSKVRepProps<1>& Props, const TCHAR* const (&Names)[1], INT* Ptr,
                       BYTE* Recent, UPackageMap* Map, UActorChannel* Channel)
{
	// The tests run left to right, so names are looked up only once the gate has held. Returning
	// Ptr unchanged keeps what the base list has already added.
	if (!SKVRepGate(Craft, Class) || !Props.Resolve(Class, Names) || !Craft->bRepDirty)
		return Ptr;
	// The builder goes on from the position the base list reached, and its own position afterwards
	// is what the caller gets back.
	FRepList R = appMakeRepList(Craft, Recent, Ptr, Map, Channel);
	// The hover, plane and tread craft set bRepDirty whenever PackState stores an awake body, so a
	// craft at rest is not marked from there.
	R.Add(Props.P[0]);
	return R.Ptr;
}
} // namespace

/*-----------------------------------------------------------------------------
    The vehicle.
-----------------------------------------------------------------------------*/

INT* ASKVVehicle::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                      UActorChannel* Channel)
{
	guard(ASKVVehicle::GetOptimizedRepList);
	// The base goes first because this list continues from the pointer it returns. Retire is only
	// handed on; nothing below uses it.
	Ptr = AVehicle::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// The enumerators index both Names and Props.P, and NumReps sizes them. A new property needs
	// its enumerator and its name at the same position.
	enum
	{
		ActiveWeaponRep,
		ExplosionCountRep,
		DestroyAppearanceRep,
		DisintegrateVehicleRep,
		NumReps
	};
	// A name too many does not compile, but one too few leaves a null entry at the end, so the two
	// lists must be changed together.
	static const TCHAR* const Names[NumReps] = {TEXT("ActiveWeapon"), TEXT("ExplosionCount"),
	                                            TEXT("bDestroyAppearance"), TEXT("bDisintegrateVehicle")};
	// Static, so one lookup serves all vehicles for the run instead of being repeated for every
	// actor and channel.
	static TSKVRepProps<NumReps> Props;
	UClass* Class = ASKVVehicle::StaticClass();
	if (!SKVRepGate(this, Class) || !Props.Resolve(Class, Names) || !bRepDirty)
		return Ptr;
	FRepList R = appMakeRepList(this, Recent, Ptr, Map, Channel);
	// Only the owning connection is offered the weapon index; the other properties go to the rest
	// as well.
	if (bNetOwner)
		R.RepByte(Props.P[ActiveWeaponRep]);
	// The receiver compares this count with OldExplosionCount in PostNetReceive, and a difference
	// raises the explosion event there.
	R.RepByte(Props.P[ExplosionCountRep]);
	// This flag and the next act as one-time orders on the receiver, which clears them once it has
	// raised their events.
	R.RepBool(Props.P[DestroyAppearanceRep]);
	R.RepBool(Props.P[DisintegrateVehicleRep]);
	return R.Ptr;
	unguard;
}

/*-----------------------------------------------------------------------------
    The wheeled craft.
-----------------------------------------------------------------------------*/

INT* ASKVWheeledCraft::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                           UActorChannel* Channel)
{
	guard(ASKVWheeledCraft::GetOptimizedRepList);
	Ptr = ASKVVehicle::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// The order carries meaning here: the loops below run over ranges of these values, 3 to 5 for
	// the charged jump and 6 to 10 for the daredevil thresholds. A property put inside a range is
	// sent under that range's condition and as a 32-bit value.
	enum
	{
		CarStateRep,
		AllowAirControlRep,
		AllowChargingJumpRep,
		JumpChargeTimeRep,
		MaxJumpForceRep,
		MaxJumpSpinRep,
		ThreshDistanceRep,
		ThreshTimeRep,
		ThreshSpinRep,
		ThreshPitchRep,
		ThreshRollRep,
		NumReps
	};
	// The enumerators are shorter than the property names, so only the position ties
	// ThreshDistanceRep to DaredevilThreshInAirDistance.
	static const TCHAR* const Names[NumReps] = {TEXT("CarState"),
	                                            TEXT("bAllowAirControl"),
	                                            TEXT("bAllowChargingJump"),
	                                            TEXT("JumpChargeTime"),
	                                            TEXT("MaxJumpForce"),
	                                            TEXT("MaxJumpSpin"),
	                                            TEXT("DaredevilThreshInAirDistance"),
	                                            TEXT("DaredevilThreshInAirTime"),
	                                            TEXT("DaredevilThreshInAirSpin"),
	                                            TEXT("DaredevilThreshInAirPitch"),
	                                            TEXT("DaredevilThreshInAirRoll")};
	static TSKVRepProps<NumReps> Props;
	UClass* Class = ASKVWheeledCraft::StaticClass();
	if (!SKVRepGate(this, Class) || !Props.Resolve(Class, Names) || !bRepDirty)
		return Ptr;
	FRepList R = appMakeRepList(this, Recent, Ptr, Map, Channel);
	// The state struct is added without a comparison, as for the other craft; the settings after
	// it go through the comparing calls.
	R.Add(Props.P[CarStateRep]);
	R.RepBool(Props.P[AllowAirControlRep]);
	// Considered outside its own branch, so that switching it off can still be sent while the
	// three jump values are left out.
	R.RepBool(Props.P[AllowChargingJumpRep]);
	if (bAllowChargingJump)
		for (INT i = JumpChargeTimeRep; i <= MaxJumpSpinRep; i++)
			R.Rep32(Props.P[i]);
	// bTrackDaredevil is not in this list; it only decides here whether the five thresholds are
	// considered.
	if (bTrackDaredevil)
		for (INT i = ThreshDistanceRep; i <= ThreshRollRep; i++)
			R.Rep32(Props.P[i]);
	return R.Ptr;
	unguard;
}

/*-----------------------------------------------------------------------------
    The tread craft.
-----------------------------------------------------------------------------*/

INT* ASKVTreadCraft::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                         UActorChannel* Channel)
{
	guard(ASKVTreadCraft::GetOptimizedRepList);
	Ptr = ASKVVehicle::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	static const TCHAR* const Names[1] = {TEXT("TreadState")};
	// Names and Props are statics of this function and not of the shared helper. One static in the
	// helper would serve all four craft, and the first craft to resolve would fix the property for
	// the rest.
	static TSKVRepProps<1> Props;
	return SKVRepStateStruct(this, ASKVTreadCraft::StaticClass(), Props, Names, Ptr, Recent, Map, Channel);
	unguard;
}

/*-----------------------------------------------------------------------------
    The hover craft.
-----------------------------------------------------------------------------*/

INT* ASKVHoverCraft::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                         UActorChannel* Channel)
{
	guard(ASKVHoverCraft::GetOptimizedRepList);
	Ptr = ASKVVehicle::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// The struct holds the linear velocity times 10 and the angular velocity times 1000;
	// PostNetReceive scales both back.
	static const TCHAR* const Names[1] = {TEXT("HoverState")};
	static TSKVRepProps<1> Props;
	return SKVRepStateStruct(this, ASKVHoverCraft::StaticClass(), Props, Names, Ptr, Recent, Map, Channel);
	unguard;
}

/*-----------------------------------------------------------------------------
    The plane craft.
-----------------------------------------------------------------------------*/

INT* ASKVPlaneCraft::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                         UActorChannel* Channel)
{
	guard(ASKVPlaneCraft::GetOptimizedRepList);
	Ptr = ASKVVehicle::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// This state has a third input, ServerRise, and its inputs are plain floats, which the
	// receiver clamps to -1..1 again.
	static const TCHAR* const Names[1] = {TEXT("PlaneState")};
	static TSKVRepProps<1> Props;
	return SKVRepStateStruct(this, ASKVPlaneCraft::StaticClass(), Props, Names, Ptr, Recent, Map, Channel);
	unguard;
}

/*-----------------------------------------------------------------------------
    The chopper craft.
-----------------------------------------------------------------------------*/

INT* ASKVChopperCraft::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                           UActorChannel* Channel)
{
	guard(ASKVChopperCraft::GetOptimizedRepList);
	Ptr = ASKVVehicle::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	// The text must match the property's name in the class. If it is not found, State becomes 2
	// and the chopper sends only the vehicle's list.
	static const TCHAR* const Names[1] = {TEXT("CopState")};
	static TSKVRepProps<1> Props;
	return SKVRepStateStruct(this, ASKVChopperCraft::StaticClass(), Props, Names, Ptr, Recent, Map, Channel);
	unguard;
}

/*-----------------------------------------------------------------------------
    The turret weapon and the gunner seat.
-----------------------------------------------------------------------------*/

INT* ASKVWeapon::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                     UActorChannel* Channel)
{
	guard(ASKVWeapon::GetOptimizedRepList);
	// The weapon is no vehicle, so its list starts from the plain actor's.
	Ptr = AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	enum
	{
		CurrentHitLocationRep,
		FlashCountRep,
		HitCountRep,
		LastHitLocationRep,
		ActiveRep,
		ForceCenterAimRep,
		CallInstigatorPostRenderRep,
		TeamRep,
		NumReps
	};
	static const TCHAR* const Names[NumReps] = {
	    TEXT("CurrentHitLocation"),        TEXT("FlashCount"), TEXT("HitCount"),
	    TEXT("LastHitLocation"),           TEXT("bActive"),    TEXT("bForceCenterAim"),
	    TEXT("bCallInstigatorPostRender"), TEXT("Team")};
	static TSKVRepProps<NumReps> Props;
	UClass* Class = ASKVWeapon::StaticClass();
	if (!SKVRepGate(this, Class) || !Props.Resolve(Class, Names) || !bRepDirty)
		return Ptr;
	FRepList R = appMakeRepList(this, Recent, Ptr, Map, Channel);
	// The owner draws its own aim and muzzle flashes.
	if (!bNetOwner)
	{
		R.RepVec(Props.P[CurrentHitLocationRep]);
		R.RepByte(Props.P[FlashCountRep]);
	}
	// From here on the owner is included too: hit results are offered to every connection, unlike
	// the aim point and flash count above.
	R.RepByte(Props.P[HitCountRep]);
	R.RepVec(Props.P[LastHitLocationRep]);
	R.RepBool(Props.P[ActiveRep]);
	R.RepBool(Props.P[ForceCenterAimRep]);
	R.RepBool(Props.P[CallInstigatorPostRenderRep]);
	R.RepByte(Props.P[TeamRep]);
	return R.Ptr;
	unguard;
}

INT* ASKVWeaponPawn::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                         UActorChannel* Channel)
{
	guard(ASKVWeaponPawn::GetOptimizedRepList);
	// Continues from AVehicle and not ASKVVehicle, so a seat never offers the weapon index,
	// explosion count or destruction flags of the craft's list.
	Ptr = AVehicle::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	enum
	{
		VehicleBaseRep,
		GunRep,
		NumReps
	};
	static const TCHAR* const Names[NumReps] = {TEXT("VehicleBase"), TEXT("Gun")};
	static TSKVRepProps<NumReps> Props;
	UClass* Class = ASKVWeaponPawn::StaticClass();
	// No net-dirty test: a seat joins or leaves its vehicle without marking.
	if (!SKVRepGate(this, Class) || !Props.Resolve(Class, Names))
		return Ptr;
	FRepList R = appMakeRepList(this, Recent, Ptr, Map, Channel);
	// With no net-dirty test, both references are compared on every call that passes the gate.
	R.RepObj(Props.P[VehicleBaseRep]);
	R.RepObj(Props.P[GunRep]);
	return R.Ptr;
	unguard;
}

/*-----------------------------------------------------------------------------
    The web projectile and its leader.
-----------------------------------------------------------------------------*/

INT* ASKVRVWebProjectile::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr, UPackageMap* Map,
                                              UActorChannel* Channel)
{
	guard(ASKVRVWebProjectile::GetOptimizedRepList);
	Ptr = AActor::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	enum
	{
		LeaderRep,
		ProjNumberRep,
		NumReps
	};
	static const TCHAR* const Names[NumReps] = {TEXT("Leader"), TEXT("ProjNumber")};
	static TSKVRepProps<NumReps> Props;
	UClass* Class = ASKVRVWebProjectile::StaticClass();
	// The leader class runs this list as its base, so this gate asks about the plain projectile
	// class even when the actor is a leader.
	if (!SKVRepGate(this, Class) || !Props.Resolve(Class, Names) || !bRepDirty)
		return Ptr;
	FRepList R = appMakeRepList(this, Recent, Ptr, Map, Channel);
	R.RepObj(Props.P[LeaderRep]);
	R.Rep32(Props.P[ProjNumberRep]);
	return R.Ptr;
	unguard;
}

INT* ASKVRVWebProjectileLeader::GetOptimizedRepList(BYTE* Recent, FPropertyRetirement* Retire, INT* Ptr,
                                                    UPackageMap* Map, UActorChannel* Channel)
{
	guard(ASKVRVWebProjectileLeader::GetOptimizedRepList);
	// Three lists in a row: the actor's, the web projectile's, then ProjTeam. Each has its own
	// gate, so ProjTeam can still be added when the projectile's list refused.
	Ptr = ASKVRVWebProjectile::GetOptimizedRepList(Recent, Retire, Ptr, Map, Channel);
	static const TCHAR* const Names[1] = {TEXT("ProjTeam")};
	static TSKVRepProps<1> Props;
	UClass* Class = ASKVRVWebProjectileLeader::StaticClass();
	if (!SKVRepGate(this, Class) || !Props.Resolve(Class, Names) || !bRepDirty)
		return Ptr;
	FRepList R = appMakeRepList(this, Recent, Ptr, Map, Channel);
	R.RepByte(Props.P[0]);
	return R.Ptr;
	unguard;
}
