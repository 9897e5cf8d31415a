// The level's collision with bodies, asked of the level's own checks so that
// ODE and the game agree on what is solid: the box check of the body's
// bounds first, then line probes from the body's centre to its corners and
// faces (a box) or along fourteen directions (a sphere). And the repulsors,
// traced before each sub-step's contacts.
#include "ZrKarmaPrivate.h"

#include <algorithm>

namespace
{
// How far beyond the shape a probe reaches (world units).
const FLOAT PROBE_MARGIN = 1.f;

// The probes of a unit box: its eight corners and six face centres.
const FLOAT GBoxProbes[14][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1},
                                 {1, -1, 1},   {-1, 1, 1},  {1, 1, 1},   {1, 0, 0},  {-1, 0, 0},
                                 {0, 1, 0},    {0, -1, 0},  {0, 0, 1},   {0, 0, -1}};

// A contact from the level toward the body at Position (world units): the
// level geometry is ODE's first geometry, so the normal points from the
// body into the level.
void PutContact(dContactGeom& C, dGeomID LevelGeom, dGeomID Other, const FVector& Position, const FVector& Normal,
                FLOAT Depth)
{
	appKarmaToMetres(Position, C.pos);
	C.normal[0] = -Normal.X;
	C.normal[1] = -Normal.Y;
	C.normal[2] = -Normal.Z;
	C.normal[3] = 0;
	C.depth = Depth * K_U2MEScale;
	C.g1 = LevelGeom;
	C.g2 = Other;
	C.side1 = C.side2 = -1;
}
} // namespace

INT appKarmaCollideLevel(FKarmaWorld* World, dGeomID Other, dContactGeom* Out, INT MaxContacts, INT Skip)
{
	if (!World || !World->Level || MaxContacts <= 0)
		return 0;
	FKarmaModel* M = static_cast<FKarmaModel*>(dGeomGetData(Other));
	if (!M || !M->Owner || M->Owner->bDeleteMe)
		return 0;
	ULevel* Level = World->Level;
	const FCoords C = appKarmaBodyCoords(M);
	// The box check: nothing near the body's bounds, no contact.
	dReal Box[6];
	dGeomGetAABB(Other, Box);
	const FVector Lo(FLOAT(Box[0] * K_ME2UScale), FLOAT(Box[2] * K_ME2UScale), FLOAT(Box[4] * K_ME2UScale));
	const FVector Hi(FLOAT(Box[1] * K_ME2UScale), FLOAT(Box[3] * K_ME2UScale), FLOAT(Box[5] * K_ME2UScale));
	if (!appKarmaFinite(Lo) || !appKarmaFinite(Hi))
		return 0;
	const FVector Slack(1.f, 1.f, 1.f);
	FCheckResult Near(1.f);
	if (!Level->EncroachingWorldGeometry(Near, (Lo + Hi) * 0.5f, (Hi - Lo) * 0.5f + Slack, 0,
	                                     Level->GetLevelInfo()))
		return 0;

	INT Num = 0;
	// A contact that only touches holds the body as well: each probe reaches
	// a little beyond the shape, and a touch within that margin is a contact
	// of no depth (without it a resting body would fall for a step and be
	// pushed back on the next, over and over).
	auto Add = [&](const FVector& Position, const FVector& Normal, FLOAT Depth)
	{
		if (Num >= MaxContacts || !(Depth > -PROBE_MARGIN) || !appKarmaFinite(Normal))
			return;
		Depth = std::max(Depth, 0.f);
		dContactGeom& Contact = *reinterpret_cast<dContactGeom*>(reinterpret_cast<BYTE*>(Out) + Num * Skip);
		PutContact(Contact, World->LevelGeom, Other, Position, Normal, Depth);
		Num++;
	};
	for (const FLOAT* P : GBoxProbes)
	{
		FVector Local(P[0], P[1], P[2]);
		FVector End;
		// A sphere is probed along the world's axes and diagonals (it looks
		// the same every way it turns, and straight down is always probed).
		if (M->bSphere)
			End = C.Origin + Local.SafeNormal() * M->Radius;
		else
			End = C.Origin + C.XAxis * (Local.X * M->HalfExtent.X) + C.YAxis * (Local.Y * M->HalfExtent.Y) +
			      C.ZAxis * (Local.Z * M->HalfExtent.Z);
		const FVector Reach = End + (End - C.Origin).SafeNormal() * PROBE_MARGIN;
		FCheckResult Hit(1.f);
		if (Level->SingleLineCheck(Hit, M->Owner, Reach, C.Origin, TRACE_World))
			continue;
		FVector N = Hit.Normal;
		if (M->bSphere)
		{
			// The sphere against the surface it met: probed again straight
			// toward that surface, its deepest point.
			FCheckResult Square(1.f);
			if (!Level->SingleLineCheck(Square, M->Owner, C.Origin - N * (M->Radius + PROBE_MARGIN), C.Origin,
			                            TRACE_World))
				Hit = Square;
			N = Hit.Normal;
			const FLOAT Dist = (C.Origin - Hit.Location) | N;
			const FLOAT Depth = M->Radius - Dist;
			UBOOL bSeen = 0;
			for (INT i = 0; i < Num && !bSeen; i++)
			{
				dContactGeom& Prev = *reinterpret_cast<dContactGeom*>(reinterpret_cast<BYTE*>(Out) + i * Skip);
				bSeen = -(Prev.normal[0] * N.X + Prev.normal[1] * N.Y + Prev.normal[2] * N.Z) > 0.99;
			}
			if (!bSeen)
				Add(C.Origin - N * Dist, N, Depth);
		}
		else
			Add(End, N, (Hit.Location - End) | N);
	}
	return Num;
}

void appKarmaApplyRepulsors(AActor* Actor, FKarmaModel* M, FLOAT /*DeltaSeconds*/)
{
	UKarmaParams* Params = Cast<UKarmaParams>(Actor->KParams);
	if (!Params || !M->Body || !Actor->XLevel)
		return;
	const FCoords C = appKarmaBodyCoords(M);
	for (INT i = 0; i < Params->Repulsors.Num(); i++)
	{
		AKRepulsor* R = Params->Repulsors(i);
		if (!R || R->bDeleteMe || !R->bRepulsorActive)
			continue;
		const FVector Offset = R->ProbeOffset;
		const FVector Dir = R->ProbeDirection;
		if (!appKarmaSaneVector(Offset, 1e5f) || !appKarmaSaneVector(Dir, 1e5f) || Dir.IsZero() ||
		    !appKarmaFinite(R->Reach) || R->Reach <= 0.f || R->Reach > 1e5f || !appKarmaFinite(R->Stiffness) ||
		    R->Stiffness < 0.f || !appKarmaFinite(R->Damping) || R->Damping < 0.f)
		{
			appKarmaRefuse(M, KFIELD_Repulsor, TEXT("a repulsor whose probe is not finite or not positive"));
			continue;
		}
		const FVector Start = C.Origin + C.XAxis * Offset.X + C.YAxis * Offset.Y + C.ZAxis * Offset.Z;
		const FVector WorldDir = (C.XAxis * Dir.X + C.YAxis * Dir.Y + C.ZAxis * Dir.Z).SafeNormal();
		const FVector End = Start + WorldDir * R->Reach;
		FCheckResult Hit(1.f);
		UBOOL bHit = !Actor->XLevel->SingleLineCheck(Hit, Actor, End, Start, TRACE_AllColliding & ~TRACE_HitVolumes);
		if (bHit && Hit.Actor && !Actor->KRepulsorsShouldHit(Hit.Actor))
			bHit = 0;
		R->bRepulsorInContact = bHit;
		if (!bHit)
		{
			R->ContactDepth = 0.f;
			continue;
		}
		// A spring along the probe: its compression in metres, damped by
		// the probe point's speed toward the surface.
		const FLOAT Depth = R->Reach * (1.f - Hit.Time);
		R->ContactDepth = Depth;
		R->ContactNormal = Hit.Normal;
		dReal P[3];
		appKarmaToMetres(Start, P);
		dVector3 PointVel;
		dBodyGetPointVel(M->Body, P[0], P[1], P[2], PointVel);
		const FLOAT Closing = FLOAT(PointVel[0] * WorldDir.X + PointVel[1] * WorldDir.Y + PointVel[2] * WorldDir.Z);
		const FLOAT Push = std::max(0.f, R->Stiffness * Depth * K_U2MEScale + R->Damping * Closing);
		if (!appKarmaFinite(Push) || Push > 1e9f)
			continue;
		dBodyAddForceAtPos(M->Body, -WorldDir.X * Push, -WorldDir.Y * Push, -WorldDir.Z * Push, P[0], P[1], P[2]);
	}
}
