// Rain and snow: the weather particles' birth (with the blocker trace done
// once per life), their fall, drift, fade and rebirth, the spawn box that
// leads the viewer, and the one batch of camera-space quads they draw as.
#include "AxWeatherEffect.h"
#include "ZrParticlesPrivate.h"
#include "ZrEngineShells.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrMaterial.h"
#include "ZrModifier.h"
#include "ZrModel.h"
#include "ZrSceneNode.h"
#include "ZrStats.h"
#include "ZrTexture.h"

// Keeps a fixed pool of weather particles around the viewer and draws those in front of the camera
// as one stream of quads. PreCalc sizes the pool and works out the sub-image layout; Tick then
// ages and moves the particles and hands spent ones to InitParticle, which traces once against the
// blockers to learn at what life the fall is stopped. Render moves the spawn box to the viewer,
// marks what is visible and passes the shared stream, whose GetStreamData writes the vertices. The
// tmp_ globals carry layout and glow from Render to GetStreamData, so they must be set before the
// stream is handed over.
IMPLEMENT_CLASS(AxWeatherEffect)

FLOAT tmp_texU = 0.f, tmp_texV = 0.f, tmp_ScaleGlow = 0.f;
INT tmp_numCols = 1, tmp_numRows = 1;

namespace
{
// One end + (other end − that end) · rand()/max.
FLOAT WeatherRange(const FRange& R)
{
	return R.Min + (R.Max - R.Min) * (FLOAT(appRand()) / FLOAT(ZR_RAND_MAX));
}

UBOOL WeatherDedicated(const AActor* A)
{
	return A->Level && A->Level->NetMode == NM_DedicatedServer;
}
} // namespace

// Made on the first call and the same object from then on, so what one effect writes into it stays
// until the next one overwrites it.
FWeatherQuadStream& appWeatherStream()
{
	static FWeatherQuadStream Stream;
	return Stream;
}

void FWeatherQuadStream::GetStreamData(void* InDest)
{
	// Writes exactly VertexCount vertices, or none without an emitter or a destination. Particles
	// are taken in pool order and those left over once the stream is full are dropped.
	DynamicVertex* D = reinterpret_cast<DynamicVertex*>(InDest);
	if (!Emitter || !D)
		return;
	INT Written = 0;
	const INT Cols = tmp_numCols > 0 ? tmp_numCols : 1;
	for (INT i = 0; i < Emitter->Particles.Num() && Written + 4 <= VertexCount; i++)
	{
		const FWeatherPcl& P = Emitter->Particles(i);
		if (!P.bVisible)
			continue;
		// 1.
		const FLOAT S = P.Size / 2.f > 1.f ? P.Size / 2.f : 1.f;
		// Life runs from 1 down to 0. Alpha climbs slowly until Life is 0.05 and then drops
		// quickly; the factors make both branches meet at 255 there (0.95 * 268.42 and 0.05 *
		// 5100). At Life 0.5 with S and DistanceFade at 1 it is 134. Sizes above 2 raise it
		// further, hence the clamp.
		FLOAT A = P.Life >= 0.05f ? (1.f - P.Life) * S * P.DistanceFade * 268.42105f
		                          : P.Life * S * P.DistanceFade * 5100.f;
		// Written so that a NaN fails the first test and becomes 0.
		A = A > 0.f ? (A < 255.f ? A : 255.f) : 0.f;
		const INT Grey = appTrunc(A * tmp_ScaleGlow);
		const BYTE G = BYTE(Grey < 0 ? 0 : Grey > 255 ? 255 : Grey);
		const FColor Packed = appDeviceOrderColor(FColor(G, G, G, BYTE(appTrunc(A))));
		DWORD C;
		appMemcpy(&C, &Packed, 4);
		// 2.
		const INT Row = INT(P.Frame) / Cols, Column = INT(P.Frame) - Row * Cols;
		// Frames are numbered row by row: with 4 columns, frame 5 is row 1, column 1, so U runs
		// from 0.25 to 0.5.
		const FLOAT U0 = FLOAT(Column) * tmp_texU, V0 = FLOAT(Row) * tmp_texV;
		const FLOAT U1 = U0 + tmp_texU, V1 = V0 + tmp_texV;
		// 3.
		const FVector C0 = WorldToCamera.TransformFVector(P.Location);
		auto Put = [&](const FVector& At, FLOAT U, FLOAT V)
		{
			D->Position = At;
			D->Color = C;
			D->U = U;
			D->V = V;
			D++;
		};
		if (Emitter->WeatherType == 0)
		{
			// Type 0 draws a streak from the particle to where its velocity takes it in 0.03
			// seconds, so a speed of 1000 gives 30 units. The width is laid along the camera's X
			// axis.
			const FVector C1 = WorldToCamera.TransformFVector(P.Location + P.Velocity * 0.03f);
			Put(FVector(C0.X + P.Size, C0.Y, C0.Z), U1, V0);
			Put(FVector(C0.X - P.Size, C0.Y, C0.Z), U0, V0);
			Put(FVector(C1.X - P.Size, C1.Y, C1.Z), U0, V1);
			Put(FVector(C1.X + P.Size, C1.Y, C1.Z), U1, V1);
		}
		else
		{
			// Other types draw a diamond with its corners Size away on the camera's X and Y axes,
			// so it faces the viewer whatever the velocity.
			Put(FVector(C0.X, C0.Y + P.Size, C0.Z), U0, V0);
			Put(FVector(C0.X - P.Size, C0.Y, C0.Z), U0, V1);
			Put(FVector(C0.X, C0.Y - P.Size, C0.Z), U1, V1);
			Put(FVector(C0.X + P.Size, C0.Y, C0.Z), U1, V0);
		}
		Written += 4;
	}
	// Quads the particles did not fill stay degenerate.
	for (; Written < VertexCount; Written++)
	{
		appMemzero(D, sizeof(*D));
		D++;
	}
}

void AxWeatherEffect::UpdateWeatherBox()
{
	// A range may have its ends swapped, so the smaller and the larger are sorted out per axis;
	// 500 to -500 still gives a box from -500 to 500.
	WeatherBoxMin = SpawnOrigin + FVector(PMin(SpawnBoxX.Min, SpawnBoxX.Max), PMin(SpawnBoxY.Min, SpawnBoxY.Max),
	                                      PMin(SpawnBoxZ.Min, SpawnBoxZ.Max));
	WeatherBoxMax = SpawnOrigin + FVector(PMax(SpawnBoxX.Min, SpawnBoxX.Max), PMax(SpawnBoxY.Min, SpawnBoxY.Max),
	                                      PMax(SpawnBoxZ.Min, SpawnBoxZ.Max));
}

void AxWeatherEffect::PreCalc()
{
	// Brings the settings into range and derives from them what the other methods read. It runs
	// after spawning, loading and editing, so it must work on values that come straight from a
	// package.
	guard(AxWeatherEffect::PreCalc);
	if (NumParticles < 0)
		NumParticles = 0;
	if (NumParticles > PCL_MAX_WEATHER_PARTICLES)
		NumParticles = PCL_MAX_WEATHER_PARTICLES;
	// The pool is rebuilt only when the count changes, so other edits leave live particles alone.
	// New entries are zeroed: their Life of 0 makes the next permitted Tick give birth to them.
	if (Particles.Num() != NumParticles)
	{
		Particles.Empty(NumParticles);
		Particles.AddZeroed(NumParticles);
	}
	SpawnOrigin = LastViewLocation = Location;
	// The negated test also catches NaN, which an ordinary comparison with 1 would let through.
	if (!(NumCols >= 1.f) || !appIsFinite(NumCols))
		NumCols = 1.f;
	if (!(NumRows >= 1.f) || !appIsFinite(NumRows))
		NumRows = 1.f;
	NumCols = PMin(NumCols, FLOAT(PCL_MAX_SUBDIVISIONS));
	NumRows = PMin(NumRows, FLOAT(PCL_MAX_SUBDIVISIONS));
	// 4 columns and 2 rows give a frame size of 0.25 by 0.5 and 8 frames. Both counts are at least
	// 1 by now, so the divisions are valid.
	FrameUSize = 1.f / NumCols;
	FrameVSize = 1.f / NumRows;
	NumFrames = FLOAT(appTrunc(NumCols * NumRows));
	UpdateWeatherBox();
	if (XLevel)
		CacheBlockers();
	unguard;
}

void AxWeatherEffect::CacheBlockers()
{
	guard(AxWeatherEffect::CacheBlockers);
	Blockers.Empty();
	if (!XLevel)
		return;
	// Set even when no volume matches, so that Tick doesn't search the actors again each frame. It
	// comes after the level test, so a call without a level doesn't count as done.
	BlockersCached = 1;
	for (INT i = 0; i < XLevel->Actors.Num(); i++)
		if (AVolume* V = Cast<AVolume>(XLevel->Actors(i)))
			if (V->Tag == Tag)
				Blockers.AddItem(V);
	unguard;
}

// Gives the particle a new place, speed, life and frame, then traces its whole fall in advance so
// that Tick needs no collision test. The trace uses the velocity at birth; later drift does not
// change HitLife.
void AxWeatherEffect::InitParticle(FWeatherPcl& P)
{
	// 1.
	const FLOAT X = WeatherRange(SpawnBoxX);
	const FLOAT Y = WeatherRange(SpawnBoxY);
	const FLOAT Z = WeatherRange(SpawnBoxZ);
	P.Location = SpawnOrigin + FVector(X, Y, Z);
	// 2.
	P.Velocity = FallDirection * WeatherRange(ParticleSpeed);
	// Life is a fraction, not seconds: a drawn lifetime of 4 seconds gives an InvLifeSpan of 0.25,
	// taken off per second.
	P.Life = 1.f;
	const FLOAT T = WeatherRange(ParticleLife);
	P.InvLifeSpan = T != 0.f && appIsFinite(1.f / T) ? 1.f / T : 0.f;
	P.HitLife = 0.f;
	P.Size = WeatherRange(ParticleSize);
	// 3.
	P.Frame = BYTE(appQRandIndex(DWORD(NumFrames > 0.f ? appTrunc(NumFrames) : 0)));
	// 4.
	if (!appIsFinite(P.Location) || !appIsFinite(P.Velocity) || !appIsFinite(T))
		return;
	// The first blocker in list order that is hit settles the matter, and the rest aren't tested.
	for (INT b = 0; b < Blockers.Num(); b++)
	{
		AVolume* V = Blockers(b);
		if (!V || !V->Brush || V->bDeleteMe)
			continue;
		// Moves world points into the brush's own space, where its pivot rather than its Location
		// is the reference.
		const FVector Shift = V->PrePivot - V->Location;
		FCheckResult Hit(1.f);
		if (V->Brush->LineCheck(Hit, nullptr, P.Location + P.Velocity * T + Shift, P.Location + Shift,
		                        FVector(0, 0, 0), 0, 0) == 0)
		{
			// Turns the hit's fraction of the path into a Life value. A hit a quarter of the way
			// down gives 0.75; once Life is below that, Tick stops moving the particle and Render
			// hides it, but it is reborn only when Life runs out.
			P.HitLife = 1.f - Hit.Time;
			break;
		}
	}
}

UBOOL AxWeatherEffect::WeatherAllowed()
{
	if (bHidden || WeatherDedicated(this) || !Level || Level->DetailMode == 0)
		return 0;
	if (bHighDetailOnly && Level->DetailMode != 2)
		return 0;
	// Without a client there is no setting to consult, and the weather counts as allowed.
	UClient* Client = UTexture::__Client;
	return !Client || Client->WeatherEffects;
}

UBOOL AxWeatherEffect::Tick(FLOAT DeltaSeconds, ELevelTick TickType)
{
	guard(AxWeatherEffect::Tick);
	if (WeatherAllowed() && appIsFinite(DeltaSeconds))
	{
		// A loaded effect finds its blockers once its level is there.
		if (!BlockersCached && XLevel)
			CacheBlockers();
		const DWORD Start = appCycles();
		const FLOAT Dt = DeltaSeconds;
		const UBOOL bFade = FadeRadius > 0.f && appIsFinite(FadeRadius);
		// The fade is linear in the squared distance, which saves a square root. With a radius of
		// 1000, a particle 500 away keeps 1 - 0.25 = 0.75.
		const FLOAT InvR2 = bFade ? 1.f / (FadeRadius * FadeRadius) : 0.f;
		for (INT i = 0; i < Particles.Num(); i++)
		{
			FWeatherPcl& P = Particles(i);
			P.Life -= Dt * P.InvLifeSpan;
			if (P.Life > 0.f && P.HitLife <= P.Life)
			{
				P.Location += P.Velocity * Dt;
				// A fade radius of 0 or less fades nothing.
				P.DistanceFade = bFade ? 1.f - (P.Location - LastViewLocation).SizeSquared() * InvR2 : 1.f;
				// Comparing the value with itself catches NaN. Ending the life here lets the test
				// at the foot of the loop place the particle afresh in the same pass.
				if (P.DistanceFade <= 0.f || !(P.DistanceFade == P.DistanceFade))
					P.Life = 0.f;
				if (WeatherType == 1)
				{
					// Type 1 drifts: once a tick each moving particle may get a sideways push of
					// -20 to 20 on X and Y. A component beyond 40 is cut to three quarters, so 48
					// becomes 36 and the drift doesn't build up.
					const FLOAT R = FLOAT(appRand()) / FLOAT(ZR_RAND_MAX);
					if (R <= DriftChance)
					{
						P.Velocity.X += 40.f * (FLOAT(appRand()) / FLOAT(ZR_RAND_MAX)) - 20.f;
						P.Velocity.Y += 40.f * (FLOAT(appRand()) / FLOAT(ZR_RAND_MAX)) - 20.f;
						if (PAbs(P.Velocity.X) > 40.f)
							P.Velocity.X *= 0.75f;
						if (PAbs(P.Velocity.Y) > 40.f)
							P.Velocity.Y *= 0.75f;
					}
				}
			}
			if (!(P.Life > 0.f))
				InitParticle(P);
		}
		GStats.AddDword(GEngineStats.STATS_Particle_SpriteSetup, appCycles() - Start);
	}
	return AActor::Tick(DeltaSeconds, TickType);
	unguard;
}

void AxWeatherEffect::UpdateViewer(FLevelSceneNode* SceneNode)
{
	guard(AxWeatherEffect::UpdateViewer);
	const FLOAT Now = Level ? Level->TimeSeconds : 0.f;
	FLOAT T = Now - LastDrawnTime;
	// The elapsed time is held between 0.0001 and 10 seconds, since the lead below divides by it
	// and the clock may not have moved between two draws.
	T = T > 0.0001f ? (T < 10.f ? T : 10.f) : 0.0001f;
	LastDrawnTime = Now;
	const FVector Origin = SceneNode->ViewLocation;
	ViewDirection = SceneNode->ViewToWorld.TransformNormal(FVector(0, 0, 1)).SafeNormal();
	// Must be taken before LastViewLocation is replaced on the next line, or the movement would
	// come out as zero.
	const FVector M = Origin - LastViewLocation;
	LastViewLocation = Origin;
	ViewerMoveDist = M.Size();
	if (!(ViewerMoveDist > 0.001f) || !appIsFinite(ViewerMoveDist))
	{
		ViewerMoveDir = FVector(0, 0, 0);
		ViewerMoveDist = 0.f;
	}
	else
		ViewerMoveDir = M / ViewerMoveDist;
	SpawnOrigin = Origin;
	if (ViewerMoveDist > 0.f)
	{
		// Distance over time is the viewer's speed, so the box runs one second ahead, up to 300
		// units: moving 2 units in 0.01 seconds leads by 200. Fast viewers thus move into weather
		// already falling.
		const FLOAT Lead = ViewerMoveDist / T;
		SpawnOrigin += ViewerMoveDir * (Lead < 300.f ? Lead : 300.f);
	}
	APhysicsVolume* V = PhysicsVolume;
	if (V && V->Brush && Level && V != Level->GetDefaultPhysicsVolume())
	{
		FCheckResult Hit(1.f);
		// When the lead point lies outside the effect's own physics volume, a trace from there
		// back towards the actor finds the boundary, and the origin is pulled onto it.
		if (V->Brush->PointCheck(Hit, V, SpawnOrigin, FVector(0, 0, 0), 0) != 0)
		{
			FCheckResult Line(1.f);
			if (V->Brush->LineCheck(Line, V, Location, SpawnOrigin, FVector(0, 0, 0), 0, 0) == 0)
				SpawnOrigin = Line.Location;
		}
	}
	// Comes last because the box is built from the final SpawnOrigin.
	UpdateWeatherBox();
	unguard;
}

void AxWeatherEffect::Render(FLevelSceneNode* SceneNode, FRenderInterface* RI)
{
	guard(AxWeatherEffect::Render);
	if (!SceneNode || !RI)
		return;
	const DWORD Start = appCycles();
	// 1.
	UViewport* Viewport = SceneNode->Viewport;
	if (Viewport && Viewport->Actor)
	{
		const INT Map = appPlayerViewFacts(Viewport->Actor).RendMap;
		// These views skip the viewer update as well as the drawing, so the spawn box stays where
		// it was.
		if (Map == 13 || Map == 14 || Map == 15)
			return;
	}
	UClient* Client = UTexture::__Client;
	if (Client && !Client->WeatherEffects)
		return;
	// 2.
	UpdateViewer(SceneNode);
	if (Level)
		LastDrawnTime = Level->TimeSeconds;
	// Follows UpdateViewer, whose trace still needs the actor's former Location as its end point.
	// In the editor the actor stays where it was placed.
	if (!GIsEditor && XLevel)
		XLevel->FarMoveActor(this, SceneNode->ViewLocation, 0, 1);
	// 3.
	UMaterial* Skin = Skins.Num() ? Skins(0) : nullptr;
	// Tested only after the viewer update, so the spawn box follows the viewer even when there is
	// no skin to draw with.
	if (!Skin)
		return;
	tmp_texU = FrameUSize;
	tmp_texV = FrameVSize;
	tmp_numCols = appTrunc(NumCols) > 0 ? appTrunc(NumCols) : 1;
	tmp_numRows = appTrunc(NumRows) > 0 ? appTrunc(NumRows) : 1;
	tmp_ScaleGlow = ScaleGlow;
	// Two-sided: the streaks' corner order faces away from the camera.
	static UFinalBlend* WeatherBlend = nullptr;
	UFinalBlend* Blend = appSharedTempObject(WeatherBlend, TEXT("WeatherFinalBlend"));
	// The blend object is shared by the weather effects, so its settings are written again for
	// each draw.
	Blend->Material = Skin;
	Blend->TwoSided = 1;
	Blend->ZTest = 1;
	Blend->ZWrite = 0;
	Blend->AlphaTest = 0;
	Blend->FrameBufferBlending = 0;
	RI->SetMaterial(Blend, nullptr, nullptr, nullptr);
	RI->EnableLighting(0, 1, 0, nullptr, 0, FSphere(FVector(0, 0, 0), 0.f));
	// The stream's vertices are already in camera space, so both transforms are set to identity;
	// otherwise they would be transformed twice.
	RI->SetTransform(TT_WorldToCamera, FMatrix::Identity);
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	// 4.
	const FVector N = ViewDirection;
	const FLOAT D = N | SceneNode->ViewLocation;
	INT Visible = 0;
	for (INT i = 0; i < Particles.Num(); i++)
	{
		FWeatherPcl& P = Particles(i);
		// Keeps living particles that have not reached their blocker and lie on or ahead of the
		// plane through the viewer. GetStreamData reads this flag, so it must be set before the
		// stream is used.
		P.bVisible = P.Life > 0.f && (N | P.Location) - D >= 0.f && P.Life >= P.HitLife;
		Visible += P.bVisible;
	}
	// 5.
	if (Visible > 0)
	{
		const INT Quads = Visible < PCL_MAX_WEATHER_QUADS ? Visible : PCL_MAX_WEATHER_QUADS;
		FWeatherQuadStream& S = weatherStream;
		S.Emitter = this;
		S.WorldToCamera = SceneNode->WorldToView;
		// The same stream object serves each draw, so its Revision goes up to mark the contents as
		// new.
		S.Revision++;
		S.VertexCount = 4 * Quads;
		const INT First = RI->SetDynamicStream(VS_FixedFunction, &S);
		RI->DrawQuads(First, Quads);
		RI->SetTransform(TT_WorldToCamera, SceneNode->WorldToView);
	}
	// 6.
	GStats.AddDword(GEngineStats.STATS_Particle_Particles, DWORD(Visible));
	GStats.AddDword(GEngineStats.STATS_Particle_Render, appCycles() - Start);
	unguard;
}

void AxWeatherEffect::Spawned()
{
	guard(AxWeatherEffect::Spawned);
	// Must come first: InitParticle needs the pool, the frame count and the blockers that it
	// prepares.
	PreCalc();
	for (INT i = 0; i < Particles.Num(); i++)
		InitParticle(Particles(i));
	unguard;
}

void AxWeatherEffect::PostLoad()
{
	guard(AxWeatherEffect::PostLoad);
	AActor::PostLoad();
	// Gives birth to nothing itself; slots still zeroed are filled by the first Tick that runs.
	PreCalc();
	unguard;
}

void AxWeatherEffect::PostEditChange()
{
	guard(AxWeatherEffect::PostEditChange);
	AActor::PostEditChange();
	PreCalc();
	SetZone(0, 0);
	unguard;
}

void AxWeatherEffect::PostEditLoad()
{
	guard(AxWeatherEffect::PostEditLoad);
	SetZone(0, 0);
	PreCalc();
	CacheBlockers();
	unguard;
}

void AxWeatherEffect::Destroy()
{
	AActor::Destroy();
}

void AxWeatherEffect::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	AActor::SetZone(bTest, bForceRefresh);
}
