// The rigid-body tests' world: the zoned box room (floor at Z -256) with a
// rigid-body world, and bodies placed in it.
#pragma once

#include "WorldTestSupport.h"

namespace ZrRigidTest
{
using namespace ZrWorldTest;

const FLOAT Floor = -256.f;

class FRigidTest : public FWorldTest
{
protected:
	EBspKitShape RoomShape() const override { return BSPKIT_Room; }

	void SetUp() override
	{
		FWorldTest::SetUp();
		KInitGameKarma();
		ASSERT_NE(KGData, nullptr);
		Saved = *KGData;
		Info->KarmaGravScale = 1.f;
		Info->KarmaTimeScale = 1.f;
		// The kill height and the normal gravity of the script defaults.
		Info->KillZ = -1000000.f;
		if (APhysicsVolume* V = Info->GetDefaultPhysicsVolume())
			V->Gravity = FVector(0, 0, -950.f);
		KInitLevelKarma(Level);
		ASSERT_NE(Level->KWorld, nullptr);
	}
	void TearDown() override
	{
		if (Level)
			KTermLevelKarma(Level);
		if (KGData)
			*KGData = Saved;
		FWorldTest::TearDown();
	}

	// Parameters of a body.
	UKarmaParams* Params(FLOAT Mass = 10.f, FLOAT Friction = 0.6f, UClass* Class = nullptr)
	{
		UKarmaParams* P = static_cast<UKarmaParams*>(
		    UObject::StaticConstructObject(Class ? Class : UKarmaParams::StaticClass(), Pkg));
		P->Mass = Mass;
		P->Friction = Friction;
		P->GravityScale = 1.f;
		return P;
	}
	// A rigid-body actor of Class at Where: a box of the half sizes Radius
	// and Height (or a sphere of Radius), with a body.
	template <class T = AKActor>
	T* Body(const FVector& Where, FLOAT Radius = 16.f, FLOAT Height = 16.f, UKarmaParams* P = nullptr,
	        UClass* Class = nullptr)
	{
		T* A = Place<T>(Class ? Class : T::StaticClass(), Where, WF_CollideActors, Radius, Height);
		if (!A)
			return nullptr;
		A->KParams = P ? P : Params();
		A->bBlockKarma = 1;
		A->Physics = PHYS_Karma;
		KInitActorKarma(A);
		return A;
	}
	// Ticks the level's world and every body's actor, Ticks times.
	void Run(INT Ticks, FLOAT Delta = 0.02f)
	{
		for (INT t = 0; t < Ticks; t++)
		{
			KTickLevelKarma(Level, Delta);
			for (INT i = 0; i < Level->Actors.Num(); i++)
				if (AActor* A = Level->Actors(i))
					if (A->Physics == PHYS_Karma && !A->bDeleteMe)
						A->physKarma(Delta);
		}
	}
	UBOOL Warned(const char* Part) const
	{
		for (const std::string& L : Log->Lines)
			if (L.rfind("Warning: ", 0) == 0 && L.find(Part) != std::string::npos)
				return 1;
		return 0;
	}
	INT CountWarned(const char* Part) const
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			if (L.rfind("Warning: ", 0) == 0 && L.find(Part) != std::string::npos)
				N++;
		return N;
	}

	KGDataRecord Saved;
};
} // namespace ZrRigidTest
