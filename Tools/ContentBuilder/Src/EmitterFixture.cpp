// The map "EmitterFixture" (Maps/EmitterFixture.krv): the kit's zoned room
// with five emitter actors and a logger, every place and setting from
// Inc/EmitterFixtureLayout.h. The map package holds its own script classes:
// "FixtureEmitter" (a particle emitter), "FixtureEmitterActor" (an emitter
// actor whose Destroyed logs "Emitter <Tag> Destroyed") and "EmitterLogger",
// which logs every tick "Emitter <Tag> live <n>" for each actor still there
// and, for Fountain and Bouncer, "Emitter <Tag> p0 time <t> at X,Y,Z color
// R,G,B,A" read from the script-visible particle in slot 0; at 2 seconds it
// calls Looper's Kill ("Emitter Looper Kill").
//
// - Fountain: 10 slots at 8 a second, a life of 1 s, velocity (100, 0, 200),
//   acceleration (0, 0, -400), red at half its life and blue at its end.
// - Bouncer: particles falling from rest onto the floor, bounced at half
//   their speed, resting below a squared speed of 100.
// - Burst: five particles at once of half a second, destroyed when done.
// - Looper: respawning particles of half a second until it is killed.
// - ServerOnly: of no use on a dedicated server, without a remote role.
// No emitter stops for being unseen (a server never draws).
#include "BspKit.h"
#include "ContentBuilder.h"
#include "EmitterFixtureLayout.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
FVector EmitterFxVector(const FLOAT (&V)[3])
{
	return FVector(V[0], V[1], V[2]);
}

UBOOL FinishEmitterFxClass(FScriptClassBuilder& B, FString& Error)
{
	if (!B.Finish() || B.HasError())
	{
		Error = FString::Printf(TEXT("%s: %s"), B.GetClass() ? B.GetClass()->GetName() : TEXT("?"), *B.GetError());
		return 0;
	}
	return 1;
}

// string(Tag) of the actor in the instance variable Actor.
FPhysFxPiece EmitterFxTag(UProperty* Actor)
{
	UProperty* TagProp = PhysFxProp(AActor::StaticClass(), TEXT("Tag"));
	return [Actor, TagProp](FScriptAssembler& A)
	{
		A.Token(EX_PrimitiveCast).Byte(CST_NameToString);
		A.Token(EX_Context).InstanceVar(Actor).ContextMember(4).InstanceVar(TagProp).EndSkip();
	};
}

// Actor.Emitters[0] as an expression.
void EmitterFxFirstEmitter(FScriptAssembler& A, UProperty* Actor)
{
	UProperty* List = PhysFxProp(AEmitter::StaticClass(), TEXT("Emitters"));
	A.Token(EX_DynArrayElement).IntZero();
	A.Token(EX_Context).InstanceVar(Actor).ContextMember(16).InstanceVar(List).EndSkip();
}

UClass* MakeFixtureEmitter(FString& Error)
{
	FScriptClassBuilder B(TEXT("EmitterFixture"), TEXT("FixtureEmitter"), UParticleEmitter::StaticClass());
	return FinishEmitterFxClass(B, Error) ? B.GetClass() : nullptr;
}

UClass* MakeFixtureEmitterActor(FString& Error)
{
	FScriptClassBuilder B(TEXT("EmitterFixture"), TEXT("FixtureEmitterActor"), AEmitter::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Destroyed"));
	FScriptAssembler A;
	PhysFxLog(A, {PhysFxText(TEXT("Emitter ")), PhysFxString(CST_NameToString, PhysFxProp(AActor::StaticClass(), TEXT("Tag"))),
	              PhysFxText(TEXT(" Destroyed"))});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	if (!F || !B.SetCode(F, A))
	{
		Error = TEXT("FixtureEmitterActor: no Destroyed");
		return nullptr;
	}
	return FinishEmitterFxClass(B, Error) ? B.GetClass() : nullptr;
}

// The logger (see the head of this file). Watched names its five actor
// properties in the order it logs them.
UClass* MakeEmitterLogger(UClass* ActorClass, FString& Error)
{
	UStruct* Particle = FindObject<UStruct>(UParticleEmitter::StaticClass(), TEXT("Particle"));
	UStruct* Color = FindObject<UStruct>(UObject::StaticClass(), TEXT("Color"));
	UProperty* Particles = PhysFxProp(UParticleEmitter::StaticClass(), TEXT("Particles"));
	UProperty* LiveProp = PhysFxProp(UParticleEmitter::StaticClass(), TEXT("LiveParticleCount"));
	UProperty* LevelProp = PhysFxProp(AActor::StaticClass(), TEXT("Level"));
	UProperty* TimeSeconds = PhysFxProp(ALevelInfo::StaticClass(), TEXT("TimeSeconds"));
	UFunction* Kill = FindField<UFunction>(AEmitter::StaticClass(), TEXT("Kill"));
	UProperty* P0Time = Particle ? FindField<UProperty>(Particle, TEXT("Time")) : nullptr;
	UProperty* P0Location = Particle ? FindField<UProperty>(Particle, TEXT("Location")) : nullptr;
	UProperty* P0Color = Particle ? FindField<UProperty>(Particle, TEXT("Color")) : nullptr;
	if (!Particle || !Color || !Particles || !LiveProp || !LevelProp || !TimeSeconds || !Kill || !P0Time ||
	    !P0Location || !P0Color)
	{
		Error = TEXT("EmitterLogger: the Engine classes have no particle script side");
		return nullptr;
	}
	FScriptClassBuilder B(TEXT("EmitterFixture"), TEXT("EmitterLogger"), AActor::StaticClass());
	const TCHAR* Names[] = {TEXT("Fountain"), TEXT("Bouncer"), TEXT("Burst"), TEXT("Looper"), TEXT("ServerOnly")};
	UProperty* Watched[5];
	for (INT i = 0; i < 5; i++)
		Watched[i] = B.AddProperty(Names[i], FSkType::Object(ActorClass));
	UProperty* Emitter = B.AddProperty(TEXT("FirstEmitter"), FSkType::Object(UParticleEmitter::StaticClass()));
	UProperty* P0 = B.AddProperty(TEXT("P0"), FSkType::StructOf(Particle));
	UProperty* Killed = B.AddProperty(TEXT("Killed"), FSkType::Int());
	UFunction* Tick = B.AddFunction(TEXT("Tick"));
	B.AddParm(Tick, TEXT("DeltaTime"), FSkType::Float());
	FScriptAssembler A;
	for (INT i = 0; i < 5; i++)
	{
		const FSkLabel Next = A.NewLabel();
		// if (X != None && X.Emitters[0] != None)
		A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).InstanceVar(Watched[i]).NoObject().EndParms();
		A.Token(EX_Let).InstanceVar(Emitter);
		EmitterFxFirstEmitter(A, Watched[i]);
		A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).InstanceVar(Emitter).NoObject().EndParms();
		// Log("Emitter " $ Tag $ " live " $ FirstEmitter.LiveParticleCount)
		PhysFxLog(A, {PhysFxText(TEXT("Emitter ")), EmitterFxTag(Watched[i]), PhysFxText(TEXT(" live ")),
		              [Emitter, LiveProp](FScriptAssembler& X)
		              {
			              X.Token(EX_PrimitiveCast).Byte(CST_IntToString);
			              X.Token(EX_Context).InstanceVar(Emitter).ContextMember(4).InstanceVar(LiveProp).EndSkip();
		              }});
		if (i < 2)
		{
			// P0 = FirstEmitter.Particles[0], once the emitter has slots.
			A.JumpIfNot(Next).Native(N_Less_IntInt).IntZero();
			A.Token(EX_Context).InstanceVar(Emitter).ContextMember(4).Token(EX_DynArrayLength).InstanceVar(Particles).EndSkip();
			A.EndParms();
			A.Token(EX_Let).InstanceVar(P0).Token(EX_DynArrayElement).IntZero();
			A.Token(EX_Context).InstanceVar(Emitter).ContextMember(16).InstanceVar(Particles).EndSkip();
			auto Member = [P0](UProperty* M, BYTE Cast)
			{
				return [P0, M, Cast](FScriptAssembler& X)
				{ X.Token(EX_PrimitiveCast).Byte(Cast).Token(EX_StructMember).Object(M).InstanceVar(P0); };
			};
			auto Channel = [P0, P0Color, Color](const TCHAR* Name)
			{
				UProperty* C = FindField<UProperty>(Color, Name);
				return [P0, P0Color, C](FScriptAssembler& X)
				{
					X.Token(EX_PrimitiveCast).Byte(CST_ByteToString);
					X.Token(EX_StructMember).Object(C).Token(EX_StructMember).Object(P0Color).InstanceVar(P0);
				};
			};
			PhysFxLog(A, {PhysFxText(TEXT("Emitter ")), EmitterFxTag(Watched[i]), PhysFxText(TEXT(" p0 time ")),
			              Member(P0Time, CST_FloatToString), PhysFxText(TEXT(" at ")),
			              Member(P0Location, CST_VectorToString), PhysFxText(TEXT(" color ")), Channel(TEXT("R")),
			              PhysFxText(TEXT(",")), Channel(TEXT("G")), PhysFxText(TEXT(",")), Channel(TEXT("B")),
			              PhysFxText(TEXT(",")), Channel(TEXT("A"))});
		}
		A.Bind(Next);
	}
	// if (Killed == 0 && Level.TimeSeconds >= 2 && Looper != None)
	// { Looper.Kill(); Killed = 1; Log("Emitter Looper Kill"); }
	const FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).Native(N_EqualEqual_IntInt).InstanceVar(Killed).IntZero().EndParms();
	A.JumpIfNot(Done).Native(179);
	A.Token(EX_Context).InstanceVar(LevelProp).ContextMember(4).InstanceVar(TimeSeconds).EndSkip();
	A.FloatConst(EMITTERFX_KILL_TIME).EndParms();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).InstanceVar(Watched[3]).NoObject().EndParms();
	A.Token(EX_Context).InstanceVar(Watched[3]).ContextMember(0).FinalFunction(Kill).EndParms().EndSkip();
	A.Token(EX_Let).InstanceVar(Killed).IntOne();
	PhysFxLog(A, {PhysFxText(TEXT("Emitter Looper Kill"))});
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	if (!B.SetCode(Tick, A))
	{
		Error = FString::Printf(TEXT("EmitterLogger: %s"), *A.GetError());
		return nullptr;
	}
	return FinishEmitterFxClass(B, Error) ? B.GetClass() : nullptr;
}
} // namespace

UBOOL appGenerateEmitterFixture(const FContentContext& Context)
{
	guard(appGenerateEmitterFixture);
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("EmitterFixture"));
	ULevel* Level = appStartMapLevel(Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	UBOOL bOk = Room != nullptr && Context.MakeFolder(TEXT("Maps"));
	auto Spawn = [&](UClass* Class, const FVector& Where) -> AActor*
	{
		AActor* A = Class ? Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr,
		                                      nullptr, 1)
		                  : nullptr;
		if (!A && !Error.Len())
			Error = FString::Printf(TEXT("could not place %s"), Class ? Class->GetName() : TEXT("a fixture class"));
		return A;
	};
	if (bOk)
	{
		Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(Spawn(AZoneInfo::StaticClass(), FVector(0, 0, 0)));
		bOk = Zone != nullptr;
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
	}
	UClass* EmitterClass = bOk ? MakeFixtureEmitter(Error) : nullptr;
	UClass* ActorClass = EmitterClass ? MakeFixtureEmitterActor(Error) : nullptr;
	UClass* LoggerClass = ActorClass ? MakeEmitterLogger(ActorClass, Error) : nullptr;
	bOk = bOk && LoggerClass;
	AEmitter* Actors[5] = {};
	if (bOk)
	{
		ALevelInfo* Info = Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		const FLOAT* Places[5] = {EMITTERFX_FOUNTAIN, EMITTERFX_BOUNCER, EMITTERFX_BURST, EMITTERFX_LOOPER,
		                          EMITTERFX_SERVERONLY};
		const TCHAR* Tags[5] = {TEXT("Fountain"), TEXT("Bouncer"), TEXT("Burst"), TEXT("Looper"), TEXT("ServerOnly")};
		for (INT i = 0; i < 5 && bOk; i++)
		{
			Actors[i] = static_cast<AEmitter*>(
			    Spawn(ActorClass, FVector(Places[i][0], Places[i][1], Places[i][2])));
			bOk = Actors[i] != nullptr;
			if (bOk)
			{
				Actors[i]->Tag = FName(Tags[i]);
				Actors[i]->bStatic = 0;
				Actors[i]->bNoDelete = 0;
				Actors[i]->bCollideActors = 0;
			}
		}
	}
	if (bOk)
	{
		// Fountain.
		UParticleEmitter* F =
		    appFixtureEmitter(EmitterClass, Pkg, TEXT("FountainEmitter"), EMITTERFX_FOUNTAIN_SLOTS, 1.f);
		F->InitialFillRate = F->ParticlesPerSecond = EMITTERFX_FOUNTAIN_RATE;
		F->InitialVelocityRange = FRangeVector(EmitterFxVector(EMITTERFX_FOUNTAIN_VELOCITY));
		F->Acceleration = EmitterFxVector(EMITTERFX_FOUNTAIN_ACCELERATION);
		F->bColorOverLife = 1;
		FParticleColorScale Red, Blue;
		Red.LifeFraction = 0.5f;
		Red.Color = FColor(255, 0, 0, 255);
		Blue.LifeFraction = 1.f;
		Blue.Color = FColor(0, 0, 255, 255);
		F->ColorOverLife.AddItem(Red);
		F->ColorOverLife.AddItem(Blue);
		Actors[0]->Emitters.AddItem(F);

		// Bouncer.
		UParticleEmitter* B = appFixtureEmitter(EmitterClass, Pkg, TEXT("BouncerEmitter"), 4, 100.f);
		B->InitialFillRate = 8.f;
		B->bCollide = 1;
		B->Acceleration = FVector(0, 0, EMITTERFX_BOUNCER_GRAVITY);
		B->BounceDampingRange = FRangeVector(EMITTERFX_BOUNCER_DAMPING);
		B->RestSpeedSquared = EMITTERFX_BOUNCER_REST_SPEED_SQUARED;
		B->SpawnBoxRange = FRangeVector(FRange(-50.f, 50.f), FRange(-50.f, 50.f), FRange(0.f));
		Actors[1]->Emitters.AddItem(B);

		// Burst.
		UParticleEmitter* U =
		    appFixtureEmitter(EmitterClass, Pkg, TEXT("BurstEmitter"), EMITTERFX_BURST_SLOTS, EMITTERFX_BURST_LIFE);
		U->InitialFillRate = EMITTERFX_BURST_FILL_RATE;
		Actors[2]->Emitters.AddItem(U);
		Actors[2]->bDestroyOnFinish = 1;

		// Looper.
		UParticleEmitter* L = appFixtureEmitter(EmitterClass, Pkg, TEXT("LooperEmitter"), 4, EMITTERFX_LOOPER_LIFE);
		L->InitialFillRate = L->ParticlesPerSecond = 8.f;
		L->bRespawn = 1;
		Actors[3]->Emitters.AddItem(L);

		// ServerOnly.
		UParticleEmitter* S = appFixtureEmitter(EmitterClass, Pkg, TEXT("ServerOnlyEmitter"), 4, 1.f);
		S->InitialFillRate = S->ParticlesPerSecond = 8.f;
		Actors[4]->Emitters.AddItem(S);
		Actors[4]->bRemoveOnDedicatedServer = 1;
		Actors[4]->RemoteRole = 0;

		// The logger last: it ticks after the emitters.
		AActor* Logger = Spawn(LoggerClass, FVector(0, 0, 0));
		bOk = Logger != nullptr;
		if (bOk)
		{
			const TCHAR* Names[] = {TEXT("Fountain"), TEXT("Bouncer"), TEXT("Burst"), TEXT("Looper"),
			                        TEXT("ServerOnly")};
			for (INT i = 0; i < 5; i++)
			{
				UProperty* P = FindField<UProperty>(LoggerClass, Names[i]);
				bOk = bOk && P;
				if (P)
					*reinterpret_cast<AActor**>(reinterpret_cast<BYTE*>(Logger) + P->Offset) = Actors[i];
			}
		}
	}
	if (bOk)
		bOk = appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/EmitterFixture.krv"), 0, Level);
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("EmitterFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
