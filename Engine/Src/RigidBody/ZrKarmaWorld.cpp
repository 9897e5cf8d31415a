// The rigid-body layer's global data and each level's world: made with the
// game and the level, stepped in fixed sub-steps by the level's tick (the
// contact update with the level's own collision, the actors' pre-steps, then
// ODE's solver), and ended with the level.
#include "ZrKarmaPrivate.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

KGDataRecord* KGData = nullptr;

namespace
{
// Every model by its actor, so that an actor's model is found (and ended)
// without reading the actor's level.
TMap<const AActor*, FKarmaModel*>& ModelsByActor()
{
	static TMap<const AActor*, FKarmaModel*> Map;
	return Map;
}

// ODE's messages go to the log. Its errors and internal errors end the
// process after the handler returns; the checks of this layer keep ODE from
// reaching them, and the log says what happened if one is reached.
void LogOdeMessage(const TCHAR* Kind, int Num, const char* Msg, va_list Ap)
{
	char Text[512];
	vsnprintf(Text, sizeof(Text), Msg, Ap);
	if (GLog)
	{
		GLog->Logf(NAME_Warning, TEXT("ODE %s %i: %s"), Kind, Num, appFromAnsi(Text));
		GLog->Flush();
	}
}
void OdeMessage(int Num, const char* Msg, va_list Ap)
{
	LogOdeMessage(TEXT("message"), Num, Msg, Ap);
}
// ODE ends the process after these: the text goes to the terminal too.
void OdeFatal(const TCHAR* Kind, int Num, const char* Msg, va_list Ap)
{
	va_list Copy;
	va_copy(Copy, Ap);
	fprintf(stderr, "ODE %s %i: ", appToAnsi(Kind), Num);
	vfprintf(stderr, Msg, Copy);
	fprintf(stderr, "\n");
	va_end(Copy);
	LogOdeMessage(Kind, Num, Msg, Ap);
}
void OdeError(int Num, const char* Msg, va_list Ap)
{
	OdeFatal(TEXT("error"), Num, Msg, Ap);
}
void OdeDebug(int Num, const char* Msg, va_list Ap)
{
	OdeFatal(TEXT("internal error"), Num, Msg, Ap);
}

UBOOL GOdeStarted = 0;

void StartOde()
{
	if (GOdeStarted)
		return;
	dSetMessageHandler(OdeMessage);
	dSetErrorHandler(OdeError);
	dSetDebugHandler(OdeDebug);
	dInitODE2(0);
	GOdeStarted = 1;
}

/*-----------------------------------------------------------------------------
    The level's geometry: a custom class whose collider asks the level.
-----------------------------------------------------------------------------*/

INT GLevelGeomClass = -1;

int LevelCollider(dGeomID LevelGeom, dGeomID Other, int Flags, dContactGeom* Contacts, int Skip)
{
	FKarmaWorld* World = static_cast<FKarmaWorld*>(dGeomGetData(LevelGeom));
	// No exception may cross ODE's frames: a failed check is no contact.
	try
	{
		return appKarmaCollideLevel(World, Other, Contacts, Flags & 0xFFFF, Skip);
	}
	catch (...)
	{
		return 0;
	}
}

dColliderFn* LevelColliderFor(int Num)
{
	return Num == dBoxClass || Num == dSphereClass ? &LevelCollider : nullptr;
}

void LevelAABB(dGeomID, dReal AABB[6])
{
	dInfiniteAABB(nullptr, AABB);
}
} // namespace

INT appKarmaLevelGeomClass()
{
	if (GLevelGeomClass < 0)
	{
		dGeomClass Class = {};
		Class.bytes = 0;
		Class.collider = &LevelColliderFor;
		Class.aabb = &LevelAABB;
		GLevelGeomClass = dCreateGeomClass(&Class);
	}
	return GLevelGeomClass;
}

/*-----------------------------------------------------------------------------
    Models by actor.
-----------------------------------------------------------------------------*/

FKarmaModel* appKarmaFindModel(const AActor* Actor)
{
	FKarmaModel** Found = Actor ? ModelsByActor().Find(Actor) : nullptr;
	return Found ? *Found : nullptr;
}

void appKarmaSetModel(const AActor* Actor, FKarmaModel* Model)
{
	if (Model)
		ModelsByActor().Set(Actor, Model);
	else
		ModelsByActor().Remove(Actor);
}

FKarmaModel* appKarmaModelOfParams(const UObject* Params)
{
	for (TMap<const AActor*, FKarmaModel*>::TIterator It(ModelsByActor()); It; ++It)
		if (It.Value()->Owner && It.Value()->Owner->KParams == Params)
			return It.Value();
	return nullptr;
}

FKarmaModel* AActor::getKModel() const
{
	return appKarmaFindModel(this);
}

FKarmaWorld* appKarmaWorldOf(ULevel* Level)
{
	return Level ? static_cast<FKarmaWorld*>(Level->KWorld) : nullptr;
}

/*-----------------------------------------------------------------------------
    The game's data.
-----------------------------------------------------------------------------*/

void KInitGameKarma()
{
	guard(KInitGameKarma);
	StartOde();
	if (!KGData)
		KGData = new KGDataRecord;
	unguard;
}

void KTermGameKarma()
{
	guard(KTermGameKarma);
	if (KGData && KGData->bShutdown && KGData->MeshGeometries <= 0 && ModelsByActor().Num() == 0)
	{
		delete KGData;
		KGData = nullptr;
	}
	unguard;
}


/*-----------------------------------------------------------------------------
    A level's world.
-----------------------------------------------------------------------------*/

void KInitLevelKarma(ULevel* Level)
{
	guard(KInitLevelKarma);
	if (!Level || Level->KWorld || !KGData)
		return;
	StartOde();
	FKarmaWorld* W = new FKarmaWorld;
	W->Level = Level;
	W->World = dWorldCreate();
	W->Space = dHashSpaceCreate(nullptr);
	W->ContactGroup = dJointGroupCreate(0);
	// Gravity is each body's own force (its volume's gravity), so the
	// world's is zero.
	dWorldSetGravity(W->World, 0, 0, 0);
	dWorldSetERP(W->World, 0.2);
	dWorldSetCFM(W->World, 1e-5);
	dWorldSetContactMaxCorrectingVel(W->World, 2.0);
	dWorldSetContactSurfaceLayer(W->World, 0.002);
	dWorldSetQuickStepNumIterations(W->World, 20);
	dWorldSetAutoDisableFlag(W->World, 1);
	dWorldSetAutoDisableLinearThreshold(W->World, 0.03);
	dWorldSetAutoDisableAngularThreshold(W->World, 0.05);
	dWorldSetAutoDisableSteps(W->World, 15);
	dWorldSetAutoDisableTime(W->World, 0);
	W->LevelGeom = dCreateGeom(appKarmaLevelGeomClass());
	dGeomSetData(W->LevelGeom, W);
	dSpaceAdd(W->Space, W->LevelGeom);
	Level->KWorld = W;
	unguard;
}

void KTermLevelKarma(ULevel* Level)
{
	guard(KTermLevelKarma);
	if (!Level)
		return;
	if (FKarmaWorld* W = appKarmaWorldOf(Level))
	{
		// Vehicles let go of their wheels' groups first: no wheel keeps a
		// handle the world frees.
		for (FKarmaModel* M : W->Models)
			if (ASVehicle* V = Cast<ASVehicle>(M->Owner))
				KTermSVehicleDynamics(V);
		appKarmaDestroyKitGroups(W);
		while (W->Joints.Num())
			appKarmaDestroyJoint(W->Joints.Last());
		while (W->Models.Num())
			appKarmaDestroyModel(W->Models.Last());
		dJointGroupDestroy(W->ContactGroup);
		dGeomDestroy(W->LevelGeom);
		dSpaceDestroy(W->Space);
		dWorldDestroy(W->World);
		delete W;
	}
	Level->KWorld = Level->KBridge = Level->KLevelModel = Level->KFrameworkData = nullptr;
	Level->KContactGenActors.Empty();
	Level->Ragdolls.Empty();
	KTermLevelRagdollBuffers(Level);
	// The game may have ended while this level's bodies remained.
	if (KGData && KGData->bShutdown)
		KTermGameKarma();
	unguard;
}

/*-----------------------------------------------------------------------------
    Contacts.
-----------------------------------------------------------------------------*/

namespace
{
const INT MAX_PAIR_CONTACTS = 16;
const dReal ROLLING_RESISTANCE = 0.005;

FKarmaModel* ModelOf(dGeomID Geom)
{
	return dGeomGetClass(Geom) == GLevelGeomClass ? nullptr : static_cast<FKarmaModel*>(dGeomGetData(Geom));
}

void NearCallback(void* Data, dGeomID G1, dGeomID G2)
{
	FKarmaWorld* W = static_cast<FKarmaWorld*>(Data);
	dBodyID B1 = dGeomGetBody(G1);
	dBodyID B2 = dGeomGetBody(G2);
	// Sleeping and static things do not touch each other; joined bodies
	// do not collide.
	if ((!B1 || !dBodyIsEnabled(B1)) && (!B2 || !dBodyIsEnabled(B2)))
		return;
	if (B1 && B2 && dAreConnectedExcluding(B1, B2, dJointTypeContact))
		return;
	// A ragdoll's parts do not collide with each other.
	{
		const FKarmaModel* P1 = ModelOf(G1);
		const FKarmaModel* P2 = ModelOf(G2);
		if (P1 && P2 && P1->Skeleton && P1->Skeleton == P2->Skeleton)
			return;
	}
	if (W->ContactsThisStep >= KGData->MaxContacts)
	{
		if (!W->bWarnedContacts)
			GLog->Logf(NAME_Warning, TEXT("Rigid bodies: more than %i contacts in one step; the rest are dropped"),
			           KGData->MaxContacts);
		W->bWarnedContacts = 1;
		return;
	}
	dContact Contacts[MAX_PAIR_CONTACTS];
	const INT Room = std::min(MAX_PAIR_CONTACTS, KGData->MaxContacts - W->ContactsThisStep);
	const INT Num = dCollide(G1, G2, Room, &Contacts[0].geom, sizeof(dContact));
	if (Num <= 0)
		return;
	FKarmaModel* M1 = ModelOf(G1);
	FKarmaModel* M2 = ModelOf(G2);
	const UBOOL bLevel = !M1 || !M2;
	const FLOAT Friction = M1 && M2 ? appSqrt(M1->Friction * M2->Friction) : (M1 ? M1->Friction : M2->Friction);
	const FLOAT Restitution = std::max(M1 ? M1->Restitution : 0.f, M2 ? M2->Restitution : 0.f);
	// Spheres meet a little rolling resistance, so that a rolling ball
	// comes to rest.
	const UBOOL bRolls = (M1 && M1->bSphere) || (M2 && M2->bSphere);
	for (INT i = 0; i < Num; i++)
	{
		dContact& C = Contacts[i];
		C.surface.mode = dContactBounce | dContactApprox1 | dContactSoftCFM | (bRolls ? dContactRolling : 0);
		C.surface.rho = C.surface.rho2 = ROLLING_RESISTANCE;
		C.surface.rhoN = 0;
		C.surface.mu = Friction;
		C.surface.bounce = Restitution;
		C.surface.bounce_vel = 0.2;
		C.surface.soft_cfm = 1e-4;
		dJointID J = dJointCreateContact(W->World, W->ContactGroup, &C);
		dJointAttach(J, B1, B2);
		W->ContactsThisStep++;
		// A body's record of its level contacts: the normal points away
		// from the level (toward the body).
		if (bLevel)
		{
			FKarmaModel* M = M1 ? M1 : M2;
			FKContactPoint P;
			P.Position = appKarmaToUnits(C.geom.pos);
			P.Normal = appKarmaVec(C.geom.normal) * (M1 ? 1.f : -1.f);
			P.Depth = FLOAT(C.geom.depth * K_ME2UScale);
			M->Contacts.AddItem(P);
			W->LastContacts.AddItem(P);
			if (M->Body)
			{
				const INT n = W->LevelFeedback.Num();
				const INT Block = n / FKarmaWorld::FeedbackBlockSize;
				if (Block >= W->FeedbackBlocks.Num())
					W->FeedbackBlocks.AddItem(new dJointFeedback[FKarmaWorld::FeedbackBlockSize]);
				dJointFeedback* F = &W->FeedbackBlocks(Block)[n % FKarmaWorld::FeedbackBlockSize];
				*F = dJointFeedback{};
				dJointSetFeedback(J, F);
				W->LevelFeedback.AddItem(FKarmaWorld::FLevelFeedback{M, P.Normal, F, M1 == nullptr});
			}
		}
	}
}

// The actor's gravity in metres per second squared.
FVector GravityOf(AActor* Actor, FKarmaModel* M)
{
	FVector G = Actor->PhysicsVolume ? Actor->PhysicsVolume->Gravity : FVector(0, 0, -950.f);
	ALevelInfo* Info = Actor->Level;
	FLOAT Scale = Info ? Info->KarmaGravScale : 1.f;
	if (!appKarmaFinite(Scale) || std::fabs(Scale) > 100.f)
	{
		appKarmaRefuse(M, KFIELD_Gravity, TEXT("a gravity scale that is not finite or too large"));
		Scale = 1.f;
	}
	G *= Scale * M->GravityScale * K_U2MEScale;
	if (!appKarmaSaneVector(G, 1e4f))
	{
		appKarmaRefuse(M, KFIELD_Gravity, TEXT("a gravity that is not finite or too large"));
		return FVector(0, 0, -19.f);
	}
	return G;
}

// A step of the world: models ended while it runs are freed when it ends.
struct FKarmaStepScope
{
	FKarmaWorld* W;
	explicit FKarmaStepScope(FKarmaWorld* InWorld) : W(InWorld) { W->Stepping++; }
	~FKarmaStepScope()
	{
		if (--W->Stepping > 0)
			return;
		for (INT i = W->Models.Num() - 1; i >= 0; i--)
			if (i < W->Models.Num() && W->Models(i)->bRemoved)
				appKarmaDestroyModel(W->Models(i));
	}
	FKarmaStepScope(const FKarmaStepScope&) = delete;
	FKarmaStepScope& operator=(const FKarmaStepScope&) = delete;
};
} // namespace

/*-----------------------------------------------------------------------------
    Stepping.
-----------------------------------------------------------------------------*/

void KWorldStepSafeTime(ULevel* Level, FLOAT DeltaSeconds)
{
	guard(KWorldStepSafeTime);
	FKarmaWorld* W = appKarmaWorldOf(Level);
	if (!W || !KGData)
		return;
	if (!appKarmaSaneStep(DeltaSeconds) || DeltaSeconds > 1.f)
	{
		if (!W->bWarnedStep)
			GLog->Logf(NAME_Warning, TEXT("Rigid bodies: refused a step of %f seconds"), DeltaSeconds);
		W->bWarnedStep = 1;
		return;
	}
	// Script runs in the pre-steps (a vehicle's UpdateVehicle) and may end
	// any body: the loops below walk the models by index and skip ended
	// ones, which stay listed until the step is over.
	FKarmaStepScope Scope(W);
	// The contact update: each simulated actor's own contact work (its
	// repulsors), then the collision of every body with the level and with
	// each other.
	dJointGroupEmpty(W->ContactGroup);
	W->ContactsThisStep = 0;
	W->LastContacts.Empty();
	W->LevelFeedback.Empty(W->LevelFeedback.Num());
	for (INT i = 0; i < W->Models.Num(); i++)
	{
		FKarmaModel* M = W->Models(i);
		if (!M->Body || !dBodyIsEnabled(M->Body) || !M->Owner)
			continue;
		M->Contacts.Empty();
		if (appKarmaIsActorModel(M))
			M->Owner->preContactUpdate();
	}
	dSpaceCollide(W->Space, W, &NearCallback);
	for (INT i = 0; i < W->Models.Num(); i++)
	{
		FKarmaModel* M = W->Models(i);
		if (M->Owner)
			if (UKarmaParamsCollision* P = Cast<UKarmaParamsCollision>(M->Owner->KParams))
				P->bContactingLevel = M->Contacts.Num() > 0;
	}
	// The pre-step of each awake body's actor (gravity first: the actor
	// may add to it or cancel it).
	for (INT i = 0; i < W->Models.Num(); i++)
	{
		FKarmaModel* M = W->Models(i);
		if (!M->Body || !dBodyIsEnabled(M->Body) || !M->Owner)
			continue;
		const FVector G = GravityOf(M->Owner, M);
		dMass MassInfo;
		dBodyGetMass(M->Body, &MassInfo);
		dBodyAddForce(M->Body, MassInfo.mass * G.X, MassInfo.mass * G.Y, MassInfo.mass * G.Z);
		if (appKarmaIsActorModel(M))
			M->Owner->preKarmaStep(DeltaSeconds);
	}
	// Ragdolls' cone limits and bone lifters.
	appKarmaStepRagdolls(W, DeltaSeconds);
	// The kit's contact groups (a vehicle's wheels) join the solve; a wheel
	// script took out of its vehicle has none.
	appKarmaDropLostWheels(W);
	appKarmaAddKitContacts(W);
	dWorldQuickStep(W->World, DeltaSeconds);
	appKarmaReadKitForces(W);
	// Each level contact's impulse on its body along the contact normal:
	// the solve's force on that body times the step, in kilogram world
	// units per second. A body keeps the largest of the tick.
	for (const FKarmaWorld::FLevelFeedback& L : W->LevelFeedback)
	{
		if (L.Model->bRemoved)
			continue;
		const dReal* F = L.bSecondBody ? L.Feedback->f2 : L.Feedback->f1;
		const FLOAT Along = FLOAT(F[0] * L.Normal.X + F[1] * L.Normal.Y + F[2] * L.Normal.Z);
		const FLOAT Impulse = Along * DeltaSeconds * K_ME2UScale;
		if (appKarmaFinite(Impulse) && Impulse > L.Model->TickImpact)
		{
			L.Model->TickImpact = Impulse;
			L.Model->TickImpactNormal = L.Normal;
		}
	}
	W->StepsTaken++;
	unguard;
}

void KTickLevelKarma(ULevel* Level, FLOAT DeltaSeconds)
{
	guard(KTickLevelKarma);
	if (!KGData)
		return;
	KGData->bSteppedThisTick = 1;
	FKarmaWorld* W = appKarmaWorldOf(Level);
	if (!W)
		return;
	// Constraints whose bodies came later join now.
	for (INT i = 0; i < W->PendingConstraints.Num();)
	{
		if (appKarmaMakeJoint(W, W->PendingConstraints(i)))
			W->PendingConstraints.Remove(i);
		else
			i++;
	}
	ALevelInfo* Info = Level->GetLevelInfo();
	FLOAT Scale = Info ? Info->KarmaTimeScale : 1.f;
	if (!appKarmaFinite(Scale) || Scale < 0.f || Scale > 10.f)
		Scale = 1.f;
	if (!appKarmaFinite(DeltaSeconds) || DeltaSeconds <= 0.f)
		return;
	const FLOAT Sub = appKarmaSaneStep(KGData->SubStepSeconds) ? KGData->SubStepSeconds : 1.f / 60.f;
	for (FKarmaModel* M : W->Models)
	{
		M->TickImpact = 0.f;
		M->TickImpactNormal = FVector(0, 0, 0);
	}
	W->Carried += DeltaSeconds * Scale;
	INT Steps = 0;
	while (W->Carried >= Sub && Steps < KGData->MaxSubSteps)
	{
		KWorldStepSafeTime(Level, Sub);
		W->Carried -= Sub;
		Steps++;
	}
	W->StepsLastTick = Steps;
	// The tick's largest level impulse of each body, along its normal
	// (zero without a level contact), for the actor's script.
	for (FKarmaModel* M : W->Models)
		if (M->Owner && M->Body && appKarmaIsActorModel(M))
			if (UKarmaParamsCollision* P = Cast<UKarmaParamsCollision>(M->Owner->KParams))
				P->ImpactVector = M->TickImpactNormal * M->TickImpact;
	if (Steps)
		appKarmaReadHingeAngles(W);
	appKarmaDrawWorld(W);
	// Time beyond the sub-steps one tick may take is dropped: the world
	// runs slow rather than taking one huge step. A slow frame (a map's
	// load, a slow machine) is no fault of the content: the line goes to
	// the rigid-body layer's developer log, once per world.
	if (W->Carried >= Sub)
	{
		if (!W->bWarnedSubSteps)
			GLog->Logf(NAME_DevKarma, TEXT("Rigid bodies: a tick of %f seconds exceeds %i steps; the rest is dropped"),
			           DeltaSeconds, KGData->MaxSubSteps);
		W->bWarnedSubSteps = 1;
		W->Carried = 0.f;
	}
	unguard;
}

FKarmaWorldStats KLevelWorldStats(ULevel* Level)
{
	FKarmaWorldStats S;
	if (FKarmaWorld* W = appKarmaWorldOf(Level))
	{
		S.Bodies = W->Models.Num();
		S.Joints = W->Joints.Num();
		for (FKarmaModel* M : W->Models)
			S.Awake += M->Body && dBodyIsEnabled(M->Body);
		S.Contacts = W->ContactsThisStep;
		S.SubSteps = W->StepsLastTick;
		S.TotalSteps = W->StepsTaken;
	}
	return S;
}
