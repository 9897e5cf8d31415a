// The force and torque a body has gathered for its next solve (what the
// pre-step and the craft's force models added), in world units, for tests
// that check force models on real bodies.
#include "ZrKarmaPrivate.h"

UBOOL KGetGatheredForce(AActor* Actor, FVector& Force, FVector& Torque)
{
	Force = FVector(0, 0, 0);
	Torque = FVector(0, 0, 0);
	FKarmaModel* M = Actor ? Actor->getKModel() : nullptr;
	if (!M || !M->Body)
		return 0;
	const dReal* F = dBodyGetForce(M->Body);
	const dReal* T = dBodyGetTorque(M->Body);
	Force = FVector(FLOAT(F[0]), FLOAT(F[1]), FLOAT(F[2]));
	Torque = FVector(FLOAT(T[0]), FLOAT(T[1]), FLOAT(T[2]));
	return 1;
}
