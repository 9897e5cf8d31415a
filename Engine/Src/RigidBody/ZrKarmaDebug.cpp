// The rigid-body console commands (the debug-draw switches), the debug lines
// of models, contacts, repulsors and constraints, the map checks, and the
// model queries the mesh code uses.
#include "ZrKarmaPrivate.h"

#include <algorithm>
#include <cmath>

namespace
{
const FColor GBodyColor(0, 255, 128, 255);
const FColor GSleepColor(0, 96, 255, 255);
const FColor GContactColor(255, 255, 0, 255);
const FColor GRepulsorColor(255, 0, 255, 255);
const FColor GJointColor(255, 64, 0, 255);
const FColor GLimitColor(255, 160, 0, 255);
const FColor GOriginColor(255, 255, 255, 255);

// Pairs a console word with the bit it toggles. A new switch needs a row in the table below, its
// name in the usage text of KExecCommand, and a test of its bit where the lines are drawn.
struct FKDrawWord
{
	const TCHAR* Word;
	DWORD Flag;
};
const FKDrawWord GDrawWords[] = {{TEXT("COLLISION"), KDRAW_Collision}, {TEXT("CONTACTS"), KDRAW_Contacts},
                                 {TEXT("REPULSORS"), KDRAW_Repulsors}, {TEXT("WHEEL"), KDRAW_Wheel},
                                 {TEXT("JOINTS"), KDRAW_Joints},       {TEXT("LIMITS"), KDRAW_Limits},
                                 {TEXT("ORIGINS"), KDRAW_Origins}};

// A cross of three lines at a point.
void Cross(KLineDrawFn LineFn, const FVector& At, FLOAT Size, const FColor& Color)
{
	LineFn(At - FVector(Size, 0, 0), At + FVector(Size, 0, 0), Color);
	LineFn(At - FVector(0, Size, 0), At + FVector(0, Size, 0), Color);
	LineFn(At - FVector(0, 0, Size), At + FVector(0, 0, Size), Color);
}

// A circle of Sides lines about Center in the plane of X and Y.
void Circle(KLineDrawFn LineFn, const FVector& Center, const FVector& X, const FVector& Y, FLOAT Radius,
            const FColor& Color)
{
	// X and Y must be unit vectors at right angles, or the figure is an ellipse. The loop runs
	// from 1 to Sides inclusive, in steps of 22.5 degrees, so the last line ends back where Last
	// started.
	const INT Sides = 16;
	FVector Last = Center + X * Radius;
	for (INT i = 1; i <= Sides; i++)
	{
		const FLOAT A = 2.f * PI * i / Sides;
		const FVector Next = Center + (X * appCos(A) + Y * appSin(A)) * Radius;
		LineFn(Last, Next, Color);
		Last = Next;
	}
}
} // namespace

/*-----------------------------------------------------------------------------
    Console commands.
-----------------------------------------------------------------------------*/

UBOOL KExecCommand(const TCHAR* Cmd, FOutputDevice* Ar)
{
	guard(KExecCommand);
	// ParseCommand moves Cmd past a word it matches, so the words below are read from what follows
	// KDRAW. Returning 0 leaves the command to others; from here on it counts as handled, even
	// with no world or an unknown word.
	if (!Cmd || !ParseCommand(&Cmd, TEXT("KDRAW")))
		return 0;
	if (!KGData)
	{
		if (Ar)
			Ar->Log(TEXT("No rigid-body world"));
		return 1;
	}
	for (const FKDrawWord& W : GDrawWords)
		if (ParseCommand(&Cmd, W.Word))
		{
			// The flag is flipped before the message is built, so the log tells the new state.
			KGData->DebugDrawFlags ^= W.Flag;
			if (Ar)
				Ar->Logf(TEXT("KDRAW %s %s"), W.Word, (KGData->DebugDrawFlags & W.Flag) ? TEXT("on") : TEXT("off"));
			return 1;
		}
	if (Ar)
		Ar->Log(TEXT("KDRAW COLLISION, CONTACTS, REPULSORS, WHEEL, JOINTS, LIMITS or ORIGINS"));
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Debug lines.
-----------------------------------------------------------------------------*/

void KLineDraw(const FVector& Start, const FVector& End, const FColor& Color)
{
	// The line is counted even when there is no queue to draw it.
	if (KGData)
		KGData->LinesDrawn++;
	if (FTempLineBatcher* Queue = appDebugDrawQueue())
		Queue->AddLine(Start, End, Color);
}

// Draws one model through the caller's LineFn, in world units. Only the three model flags matter
// here; joints, limits and origins belong to KLevelDebugDrawConstraints.
void KModelDraw(FKarmaModel* M, INT DrawFlags, KLineDrawFn LineFn)
{
	guard(KModelDraw);
	if (!M || !LineFn || !(DrawFlags & (KDRAW_Collision | KDRAW_Contacts | KDRAW_Repulsors)))
		return;
	const FCoords C = appKarmaBodyCoords(M);
	if (DrawFlags & KDRAW_Collision)
	{
		// A model without a body has no sleep state and takes the waking colour.
		const FColor Color = M->Body && !dBodyIsEnabled(M->Body) ? GSleepColor : GBodyColor;
		if (M->bSphere)
		{
			Circle(LineFn, C.Origin, C.XAxis, C.YAxis, M->Radius, Color);
			Circle(LineFn, C.Origin, C.XAxis, C.ZAxis, M->Radius, Color);
			Circle(LineFn, C.Origin, C.YAxis, C.ZAxis, M->Radius, Color);
		}
		else
		{
			// The twelve edges: from each corner with a negative
			// coordinate to its neighbour along that axis.
			const FVector E[3] = {C.XAxis * M->HalfExtent.X, C.YAxis * M->HalfExtent.Y, C.ZAxis * M->HalfExtent.Z};
			// Bit a of Corner set means the positive side of axis a. Corner 5 (binary 101) lies at
			// +X, -Y, +Z and draws one edge, along Y; corner 0 draws three and corner 7 none, so
			// no edge is drawn twice.
			for (INT Corner = 0; Corner < 8; Corner++)
			{
				FVector P = C.Origin;
				for (INT a = 0; a < 3; a++)
					P += (Corner & (1 << a)) ? E[a] : -E[a];
				for (INT a = 0; a < 3; a++)
					if (!(Corner & (1 << a)))
						LineFn(P, P + E[a] * 2.f, Color);
			}
		}
	}
	if (DrawFlags & KDRAW_Contacts)
		for (const FKContactPoint& P : M->Contacts)
			LineFn(P.Position, P.Position + P.Normal * 16.f, GContactColor);
	if ((DrawFlags & KDRAW_Repulsors) && M->Owner)
		if (UKarmaParams* Params = Cast<UKarmaParams>(M->Owner->KParams))
			for (AKRepulsor* R : Params->Repulsors)
				if (R && appKarmaSaneVector(R->ProbeOffset, 1e5f) && appKarmaSaneVector(R->ProbeDirection, 1e5f) &&
				    appKarmaFinite(R->Reach))
				{
					// Offset and direction are in the body's frame and are turned as
					// appKarmaApplyRepulsors turns them, so the line lies on the traced probe. The
					// direction is normalised, so its own length does not stretch the line beyond
					// Reach.
					const FVector O = R->ProbeOffset, D = R->ProbeDirection;
					const FVector Start = C.Origin + C.XAxis * O.X + C.YAxis * O.Y + C.ZAxis * O.Z;
					const FVector Dir = (C.XAxis * D.X + C.YAxis * D.Y + C.ZAxis * D.Z).SafeNormal();
					LineFn(Start, Start + Dir * R->Reach, GRepulsorColor);
				}
	unguard;
}

// Takes its switches from KGData and not from an argument, so a direct caller also draws only what
// the console has turned on.
void KLevelDebugDrawConstraints(ULevel* Level)
{
	guard(KLevelDebugDrawConstraints);
	FKarmaWorld* W = appKarmaWorldOf(Level);
	if (!W || !KGData)
		return;
	const DWORD Flags = KGData->DebugDrawFlags;
	for (FKarmaJoint* J : W->Joints)
	{
		AKConstraint* C = J->Constraint;
		// The motor of a cone limit is a joint of its own with no constraint; it is passed over
		// here, and its constraint is drawn once, through the ball joint.
		if (!C || C->bDeleteMe)
			continue;
		// The same axes appKarmaMakeJoint builds: the long Z line is a hinge's axis, the short X
		// line its forward direction.
		const FCoords Axes = GMath.UnitCoords / C->Rotation;
		if (Flags & KDRAW_Joints)
		{
			Cross(KLineDraw, C->Location, 8.f, GJointColor);
			KLineDraw(C->Location, C->Location + Axes.ZAxis * 32.f, GJointColor);
			KLineDraw(C->Location, C->Location + Axes.XAxis * 16.f, GJointColor);
		}
		if (Flags & KDRAW_Limits)
			if (AKHinge* H = Cast<AKHinge>(C))
				if (H->bLimited && appKarmaFinite(H->LowAngle) && appKarmaFinite(H->HighAngle))
					for (FLOAT A : {H->LowAngle, H->HighAngle})
					{
						// Angles are in degrees from the X axis toward Y: a limit of 0 points
						// along X, one of 90 along Y.
						const FLOAT R = A * PI / 180.f;
						const FVector Dir = Axes.XAxis * appCos(R) + Axes.YAxis * appSin(R);
						KLineDraw(C->Location, C->Location + Dir * 24.f, GLimitColor);
					}
		// A null model is the world's side of the joint and has no origin to mark.
		if (Flags & KDRAW_Origins)
			for (FKarmaModel* M : {J->Model1, J->Model2})
				if (M)
				{
					const FCoords B = appKarmaBodyCoords(M);
					Cross(KLineDraw, B.Origin, 4.f, GOriginColor);
					KLineDraw(C->Location, B.Origin, GOriginColor);
				}
	}
	unguard;
}

void appKarmaDrawWorld(FKarmaWorld* W)
{
	if (!KGData || !KGData->DebugDrawFlags)
		return;
	const DWORD Flags = KGData->DebugDrawFlags;
	// Each pass runs only when one of its own flags is set, so showing joints alone does not walk
	// the models.
	if (Flags & (KDRAW_Collision | KDRAW_Contacts | KDRAW_Repulsors))
		for (FKarmaModel* M : W->Models)
			KModelDraw(M, Flags, KLineDraw);
	if (Flags & (KDRAW_Joints | KDRAW_Limits | KDRAW_Origins))
		KLevelDebugDrawConstraints(W->Level);
}

/*-----------------------------------------------------------------------------
    Map checks.
-----------------------------------------------------------------------------*/

void KCheckActor(AActor* Actor)
{
	guard(KCheckActor);
	if (!Actor || !GWarn)
		return;
	if (Actor->Physics == PHYS_Karma && !appIsKarmaConstraint(Actor))
	{
		// The cast gives null for a missing object and for one of another class, so both get the
		// first message. The mass is looked at only when the cast succeeds.
		UKarmaParams* Params = Cast<UKarmaParams>(Actor->KParams);
		if (!Params)
			GWarn->MapCheck_Add(1, Actor,
			                    *FString::Printf(TEXT("%s : rigid body without rigid-body parameters (defaults used)"),
			                                     Actor->GetName()));
		else if (!appKarmaSaneMass(Params->Mass))
			GWarn->MapCheck_Add(0, Actor,
			                    *FString::Printf(TEXT("%s : rigid body with a mass that is not usable"), Actor->GetName()));
		// The finite test is needed beside the comparison, because a NaN radius is not less than
		// 0.5 and would pass.
		if (!appKarmaFinite(Actor->CollisionRadius) || Actor->CollisionRadius < 0.5f)
			GWarn->MapCheck_Add(1, Actor,
			                    *FString::Printf(TEXT("%s : rigid body with a tiny collision radius"), Actor->GetName()));
	}
	if (Actor->KParams && !Actor->KParams->IsA(UKarmaParamsCollision::StaticClass()))
		GWarn->MapCheck_Add(1, Actor,
		                    *FString::Printf(TEXT("%s : KParams is not a rigid-body parameters object"), Actor->GetName()));
	unguard;
}

void AKConstraint::CheckForErrors()
{
	guard(AKConstraint::CheckForErrors);
	if (GWarn)
	{
		// This test must come first: two null actors are also equal, and would be reported as an
		// actor joined to itself. A single null actor is allowed and means a joint to the world.
		if (!JointActor1 && !JointActor2)
			GWarn->MapCheck_Add(0, this, *FString::Printf(TEXT("%s : constraint joins no actor"), GetName()));
		else if (JointActor1 == JointActor2)
			GWarn->MapCheck_Add(0, this, *FString::Printf(TEXT("%s : constraint joins an actor to itself"), GetName()));
		for (AActor* A : {JointActor1, JointActor2})
			if (A && A->Physics != PHYS_Karma)
				GWarn->MapCheck_Add(
				    1, this, *FString::Printf(TEXT("%s : joined actor %s is not a rigid body"), GetName(), A->GetName()));
	}
	Super::CheckForErrors();
	unguard;
}

/*-----------------------------------------------------------------------------
    Model queries.
-----------------------------------------------------------------------------*/

void McdModelGetAABB(FKarmaModel* M, float Min[3], float Max[3])
{
	// ODE orders the box as min and max per axis, so axis 2 reads Box[4] and Box[5]. The results
	// stay in metres, and a model without geometry gives zeros.
	dReal Box[6] = {0, 0, 0, 0, 0, 0};
	if (M && M->Geom)
		dGeomGetAABB(M->Geom, Box);
	for (INT i = 0; i < 3; i++)
	{
		Min[i] = float(Box[i * 2]);
		Max[i] = float(Box[i * 2 + 1]);
	}
}

namespace
{
// Casts a segment, in metres, against one model's geometry. Returns 0 and leaves Result untouched
// when nothing is hit or the input is unusable.
int ModelLineSeg(FKarmaModel* M, const float Start[3], const float End[3], McdLineSegIntersectResult* Result)
{
	if (!M || !M->Geom || !Result)
		return 0;
	const dReal D[3] = {End[0] - Start[0], End[1] - Start[1], End[2] - Start[2]};
	const dReal Length = std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]);
	// Written as a negated comparison so that NaN fails too; a segment of no length would
	// otherwise divide by zero below.
	if (!(Length > 1e-9) || !std::isfinite(Length))
		return 0;
	// The ray is in no space, so nothing else frees it. It is destroyed before the result is
	// tested, which covers both ways out; Hit holds its own values and stays valid.
	dGeomID Ray = dCreateRay(nullptr, Length);
	dGeomRaySet(Ray, Start[0], Start[1], Start[2], D[0] / Length, D[1] / Length, D[2] / Length);
	dContactGeom Hit;
	const int Num = dCollide(Ray, M->Geom, 1, &Hit, sizeof(dContactGeom));
	dGeomDestroy(Ray);
	if (Num <= 0)
		return 0;
	for (INT i = 0; i < 3; i++)
	{
		Result->Position[i] = float(Hit.pos[i]);
		Result->Normal[i] = float(Hit.normal[i]);
	}
	// For a ray, ODE's depth is the distance from its start, not a fraction. From (0,0,0) to
	// (3,0,4) the length is 5, and a hit halfway gives 2.5.
	Result->Distance = float(Hit.depth);
	return 1;
}
} // namespace

// One function serves spheres and boxes alike, since dCollide picks the test by the geometry's
// class.
McdLineSegIntersectFn McdGeometryGetLineSegIntersectFnPtr(FKarmaModel* /*Model*/)
{
	return &ModelLineSeg;
}

void McdModelUpdate(FKarmaModel* M)
{
	// Only geometry without a body is placed by hand. ODE moves a body's geometry itself, and
	// setting the position of such geometry would move the body.
	if (!M || M->Body || !M->Owner || !M->Geom)
		return;
	// A frozen ragdoll's static parts move as one with their actor.
	if (M->Skeleton)
	{
		appKarmaFollowFrozenRagdoll(M);
		return;
	}
	dReal P[3];
	// Location is in world units while ODE works in metres, so it is converted before the geometry
	// is placed.
	appKarmaToMetres(M->Owner->Location, P);
	dMatrix3 R;
	appKarmaRotatorToMatrix(M->Owner->Rotation, R);
	dGeomSetPosition(M->Geom, P[0], P[1], P[2]);
	dGeomSetRotation(M->Geom, R);
}
