// The turret weapon: its pitch limit and the script native that reaches it.
#include "ZrVehicleMode.h"

namespace
{
const FNativeTableRow GSkirvaneASKVWeaponNatives[] = {
    {TEXT("intASKVWeaponexecLimitPitch"), ZR_NATIVE(ASKVWeapon, execLimitPitch)},
    {nullptr, nullptr},
};

// The direction of the rotator (Pitch, 0, 0).
FVector SKVPitchDirection(INT Pitch)
{
	return FRotator(Pitch, 0, 0).Vector();
}
} // namespace

void* appFindSkirvaneWeaponNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GSkirvaneASKVWeaponNatives, Name));
}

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
	const FLOAT T = FLOAT((WeaponYaw - ForwardRotation.Yaw) & 65535) / 16384.f;
	const FQuat Blend = SlerpQuat(Base, Side, T);
	const INT P = FQuaternionCoords(Blend).OrthoRotation().Pitch & 65535;

	const INT Up = (PitchUpLimit + P) & 65535;
	const INT Down = (PitchDownLimit + P) & 65535;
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
