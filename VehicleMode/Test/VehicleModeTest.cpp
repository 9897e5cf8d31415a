// The vehicle-mode package: its classes as registered, the turret's pitch
// limit and the craft input byte.
#include "ObjectTestSupport.h"
#include "TestSupport.h"
#include "ZrVehicleMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using ZrTest::Narrow;

void EnsureVehicleMode()
{
	ZrObjTest::EnsureObjects();
	RegisterEngineClasses();
	RegisterVehicleModeClasses();
}

TEST(VehicleModeClasses, AreRegisteredInSkirvaneWithTheirSupersAndFlags)
{
	EnsureVehicleMode();
	const struct
	{
		UClass* Class;
		const char* Name;
		UClass* Super;
		DWORD Flags;
	} Cases[] = {
	    {ASKVVehicle::StaticClass(), "SKVVehicle", ASVehicle::StaticClass(), 0x804},
	    {ASKVWheeledCraft::StaticClass(), "SKVWheeledCraft", ASKVVehicle::StaticClass(), 0x804},
	    {ASKVTreadCraft::StaticClass(), "SKVTreadCraft", ASKVVehicle::StaticClass(), 0x804},
	    {ASKVHoverCraft::StaticClass(), "SKVHoverCraft", ASKVVehicle::StaticClass(), 0x804},
	    {ASKVPlaneCraft::StaticClass(), "SKVPlaneCraft", ASKVVehicle::StaticClass(), 0x804},
	    {ASKVChopperCraft::StaticClass(), "SKVChopperCraft", ASKVVehicle::StaticClass(), 0x804},
	    {ASKVWeapon::StaticClass(), "SKVWeapon", AActor::StaticClass(), 0x800},
	    {ASKVWeaponPawn::StaticClass(), "SKVWeaponPawn", AVehicle::StaticClass(), 0x804},
	    {ASKVRVWebProjectile::StaticClass(), "SKVRVWebProjectile", AProjectile::StaticClass(), 0x800},
	    {ASKVRVWebProjectileLeader::StaticClass(), "SKVRVWebProjectileLeader", ASKVRVWebProjectile::StaticClass(),
	     0x800},
	    {ASKVDamagedEffect::StaticClass(), "SKVDamagedEffect", AEmitter::StaticClass(), 0},
	    {ASKVImpactSparks::StaticClass(), "SKVImpactSparks", AEmitter::StaticClass(), 0},
	    {ASKVHeadlightProjector::StaticClass(), "SKVHeadlightProjector", AProjector::StaticClass(), 0},
	    {ASKVHeadlightCorona::StaticClass(), "SKVHeadlightCorona", ALight::StaticClass(), 0},
	    {ASKVWeaponAmbientEmitter::StaticClass(), "SKVWeaponAmbientEmitter", AEmitter::StaticClass(), 0},
	};
	for (const auto& C : Cases)
	{
		ASSERT_NE(C.Class, nullptr) << C.Name;
		EXPECT_EQ(Narrow(C.Class->GetName()), C.Name);
		EXPECT_EQ(Narrow(C.Class->GetOuter()->GetName()), "Skirvane") << C.Name;
		EXPECT_EQ(C.Class->GetSuperClass(), C.Super) << C.Name;
		EXPECT_EQ(C.Class->ClassFlags & 0x804u, C.Flags) << C.Name;
		EXPECT_EQ(C.Class->ClassConfigName, FName(TEXT("System"))) << C.Name;
		EXPECT_EQ(C.Class->ClassWithin, UObject::StaticClass()) << C.Name;
	}
	// The effect and engine supers come from "Engine".
	EXPECT_EQ(Narrow(ASVehicle::StaticClass()->GetOuter()->GetName()), "Engine");
	// The weapon's native binds by name; other names find nothing.
	EXPECT_NE(appFindSkirvaneWeaponNative(TEXT("intASKVWeaponexecLimitPitch")), nullptr);
	EXPECT_EQ(appFindSkirvaneWeaponNative(TEXT("intASKVWeaponexecSetAim")), nullptr);
	EXPECT_EQ(Narrow(*SKIRVANE_AttemptFire), "AttemptFire");
}

class WeaponPitchTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		EnsureVehicleMode();
		Weapon = ConstructObject<ASKVWeapon>(ASKVWeapon::StaticClass());
	}
	void TearDown() override { Weapon->ConditionalDestroy(); }
	ASKVWeapon* Weapon = nullptr;
};

TEST_F(WeaponPitchTest, LimitPitchKeepsTheArcOnALevelCarrier)
{
	const FRotator Level(0, 0, 0);
	const struct
	{
		INT Down, Up, Pitch, Expected;
		const char* What;
	} Cases[] = {
	    // Down > Up: the arc runs from Down up through 0 to Up.
	    {-2000, 8000, 1000, 1000, "inside, above 0"},
	    {-2000, 8000, 64000, 64000, "inside, below 0"},
	    {-2000, 8000, -1000, 64536, "a negative pitch comes back in 0..65535"},
	    {-2000, 8000, 9000, 8000, "in the gap, nearer Up"},
	    {-2000, 8000, 62000, 63536, "in the gap, nearer Down"},
	    {-2000, 8000, 35768, 63536, "in the gap, a tie gives Down"},
	    // Down <= Up: the arc does not pass 0; directions decide.
	    {2000, 8000, 4000, 4000, "inside a raised arc"},
	    {2000, 8000, 10000, 8000, "above a raised arc"},
	    {2000, 8000, 0, 2000, "below a raised arc"},
	};
	for (const auto& C : Cases)
	{
		Weapon->PitchDownLimit = C.Down;
		Weapon->PitchUpLimit = C.Up;
		EXPECT_EQ(Weapon->LimitPitch(C.Pitch, Level, 0), C.Expected) << C.What;
		EXPECT_EQ(Weapon->LimitPitch(C.Pitch, Level, 16384), C.Expected) << C.What << " (weapon to the side)";
	}
}

TEST_F(WeaponPitchTest, LimitPitchFollowsTheCarriersTilt)
{
	Weapon->PitchDownLimit = 0;
	Weapon->PitchUpLimit = 4000;
	// A carrier nosed up by 2000: a weapon looking ahead sees the limits
	// raised by the tilt.
	const FRotator NoseUp(2000, 0, 0);
	EXPECT_NEAR(Weapon->LimitPitch(0, NoseUp, 0), 2000, 2);
	EXPECT_NEAR(Weapon->LimitPitch(10000, NoseUp, 0), 6000, 2);
	// The carrier's yaw alone changes nothing.
	const FRotator Turned(0, 12000, 0);
	EXPECT_EQ(Weapon->LimitPitch(10000, Turned, 12000), 4000);
	EXPECT_EQ(Weapon->LimitPitch(-500, Turned, 30000), 0);
	// A carrier rolled sideways tilts a narrow arc by its roll for a weapon
	// looking to its side, not for one looking ahead.
	Weapon->PitchDownLimit = -100;
	Weapon->PitchUpLimit = 100;
	const FRotator Rolled(0, 0, 3000);
	const INT Side = Weapon->LimitPitch(0, Rolled, 16384);
	EXPECT_NEAR(Side < 32768 ? Side : 65536 - Side, 2900, 4) << Side;
	EXPECT_EQ(Weapon->LimitPitch(0, Rolled, 0), 0);
}

TEST(CraftInput, PacksAxesToAByteAndBack)
{
	const struct
	{
		FLOAT Value;
		INT Packed;
	} Packs[] = {{1.f, 255}, {-1.f, 0},    {0.f, 128},   {0.5f, 192},         {-0.5f, 64},
	             {0.004f, 129}, {7.f, 255}, {-7.f, 0}, {ZrTest::NaN, 128}, {ZrTest::Inf, 255}};
	for (const auto& P : Packs)
		EXPECT_EQ(INT(appPackCraftInput(P.Value)), P.Packed) << P.Value;
	EXPECT_FLOAT_EQ(appUnpackCraftInput(192), 64.f / 127.f);
	EXPECT_FLOAT_EQ(appUnpackCraftInput(64), -0.5f);
	EXPECT_FLOAT_EQ(appUnpackCraftInput(128), 0.f);
	EXPECT_FLOAT_EQ(appUnpackCraftInput(255), 1.f);
	EXPECT_FLOAT_EQ(appUnpackCraftInput(0), -1.f);
	// Every byte survives a round trip.
	for (INT B = 0; B < 256; B++)
		EXPECT_EQ(INT(appPackCraftInput(appUnpackCraftInput(BYTE(B)))), B);
}
} // namespace
