// Writes "Maps/ParticleView.krv": one emitter of each kind in the kit
// room before a wall of one colour (Inc/ParticleViewLayout.h), every one
// in solid textures of its own colour, played with FixtureRoom's game.
#include "ContentBuilder.h"
#include "Engine.h"
#include "FixtureWriting.h"
#include "ParticleViewLayout.h"

namespace
{
// A placed emitter actor: drawn as particles, kept by clients (a joined
// client runs its own copy), not colliding.
AEmitter* PlaceParticleViewActor(ULevel* Level, const FParticleViewPlace& At, FString& Error)
{
	AEmitter* A = static_cast<AEmitter*>(Level->SpawnActor(AEmitter::StaticClass(), NAME_None,
	                                                       FVector(At.X, At.Y, At.Z), FRotator(0, At.Yaw, 0),
	                                                       nullptr, 1, 0, nullptr, nullptr, 1));
	if (!A)
	{
		// Error goes on to the final log line of appGenerateParticleView, so a failed placement is
		// reported by the tag of its place.
		Error = FString::Printf(TEXT("could not place %s"), At.Tag);
		return nullptr;
	}
	A->Tag = FName(At.Tag);
	A->DrawType = DT_Particle;
	appFixtureKeepOnClients(A);
	return A;
}

// An emitter of the actor with the view's plain settings: its colour's
// texture, white particles of size Size that live Life seconds and stay
// where they are born, Slots of them, depth tested.
template <class T>
T* ParticleViewEmitter(AEmitter* Owner, UObject* Pkg, const TCHAR* Name, UTexture* Texture, INT Slots, FLOAT Life,
                       FLOAT Size)
{
	// The cast holds because the object is made from T's own class. T must therefore be an emitter
	// class that has the fields set below.
	T* E = static_cast<T*>(appFixtureEmitter(T::StaticClass(), Pkg, Name, Slots, Life, Size));
	// Texture may be null: the mesh emitter passes none and takes its look from its actor's Skins.
	E->Texture = Texture;
	E->DrawStyle = PTDS_Regular;
	E->bZTest = 1;
	// Depth is tested but not written by default. The opaque sprite and the mesh turn writing on
	// after this call.
	E->bZWrite = 0;
	Owner->Emitters.AddItem(E);
	return E;
}
} // namespace

// Builds the level, places all actors first, then fills their emitters, and saves only if every
// step succeeded. Returns 0 on failure.
UBOOL appGenerateParticleView(const FContentContext& Context)
{
	guard(appGenerateParticleView);
	UStaticMesh* Crate = appFixtureCrate(Context, TEXT("ParticleView"));
	// Leaving here is harmless to GTransientNaming, which is changed only further down.
	if (!Crate)
		return 0;
	// From here to the restore near the end there must be no early return, or the changed global
	// would outlive this function. Failures travel through bOk instead.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	ULevel* Level = appNewKitLevel(TEXT("ParticleView"), 1, Error);
	UBOOL bOk = Level != nullptr && Context.MakeFolder(TEXT("Maps"));
	if (bOk)
	{
		// FixtureRoom's game: its HUD draws nothing over the view.
		Level->GetLevelInfo()->DefaultGameType = TEXT("FixtureRoom.FixtureGame");
		// FixtureRoom's game views from the start tagged "Start".
		appFixtureTagKitStart(Level, PVIEW_START.Tag);
		// The emitters and their textures are created in the package that holds the level, so
		// their names must differ from one another.
		UObject* Pkg = Level->GetOuter();

		// The wall, first in the list: opaque, drawn before the emitters.
		bOk = appFixturePlaceWall(Level, Crate, PVIEW_CRATE_HALF, PVIEW_WALL.Tag, FVector(PVIEW_WALL.X, PVIEW_WALL.Y, PVIEW_WALL.Z),
		                          FVector(PVIEW_WALL_HALF[0], PVIEW_WALL_HALF[1], PVIEW_WALL_HALF[2]), TEXT("ParticleWallSkin"),
		                          GParticleViewWallColor) != nullptr;
		// Each placement runs only if the one before it succeeded, so a non-null BeamEnd at the
		// end of the chain proves that the wall and all seven emitter actors exist.
		AEmitter* Sprite = bOk ? PlaceParticleViewActor(Level, PVIEW_SPRITE, Error) : nullptr;
		AEmitter* Blend = Sprite ? PlaceParticleViewActor(Level, PVIEW_BLEND, Error) : nullptr;
		AEmitter* Mesh = Blend ? PlaceParticleViewActor(Level, PVIEW_MESH, Error) : nullptr;
		AEmitter* Sparks = Mesh ? PlaceParticleViewActor(Level, PVIEW_SPARKS, Error) : nullptr;
		AEmitter* Trail = Sparks ? PlaceParticleViewActor(Level, PVIEW_TRAIL, Error) : nullptr;
		AEmitter* Beam = Trail ? PlaceParticleViewActor(Level, PVIEW_BEAM, Error) : nullptr;
		AEmitter* Fountain = Beam ? PlaceParticleViewActor(Level, PVIEW_FOUNTAIN, Error) : nullptr;
		AActor* BeamEnd = Fountain ? Level->SpawnActor(AKeypoint::StaticClass(), NAME_None,
		                                           FVector(PVIEW_BEAM_END.X, PVIEW_BEAM_END.Y, PVIEW_BEAM_END.Z),
		                                           FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1)
		                        : nullptr;
		bOk = BeamEnd != nullptr;
		if (bOk)
		{
			// The beam's end point below looks for this same tag; the two must stay equal.
			BeamEnd->Tag = FName(PVIEW_BEAM_END.Tag);
			// Long-lived particles, one a slot, born at once.
			const FLOAT Forever = 1.e6f;
			USpriteEmitter* S = ParticleViewEmitter<USpriteEmitter>(
			    Sprite, Pkg, TEXT("ParticleSpriteEmitter"),
			    appFixtureColourTexture(Pkg, TEXT("ParticleSpriteSkin"), GParticleViewSpriteColor), 1, Forever,
			    PVIEW_SPRITE_HALF);
			// At 100 particles a second the single slot is filled after about a hundredth of a
			// second.
			S->InitialFillRate = 100.f;
			S->bZWrite = 1;

			const struct
			{
				const TCHAR* Name;
				BYTE Style;
				FLOAT OffsetY;
				const BYTE (&Colour)[3];
			} Blends[] = {{TEXT("ParticleAlpha"), PTDS_AlphaBlend, PVIEW_ALPHA_OFFSET_Y, GParticleViewAlphaColor},
			              {TEXT("ParticleAdditive"), PTDS_Translucent, PVIEW_ADDITIVE_OFFSET_Y,
			               GParticleViewAdditiveColor}};
			for (const auto& B : Blends)
			{
				// Both emitters belong to the one Blend actor. The names derive from the table:
				// "ParticleAlpha" gives "ParticleAlphaEmitter" and "ParticleAlphaSkin".
				USpriteEmitter* E = ParticleViewEmitter<USpriteEmitter>(
				    Blend, Pkg, *FString::Printf(TEXT("%sEmitter"), B.Name),
				    appFixtureColourTexture(Pkg, *FString::Printf(TEXT("%sSkin"), B.Name), B.Colour, PVIEW_BLEND_ALPHA), 1,
				    Forever, PVIEW_SPRITE_HALF);
				// Replaces the PTDS_Regular set by ParticleViewEmitter; depth writing stays off
				// for these see-through sprites.
				E->DrawStyle = B.Style;
				// Moves each sprite sideways from the shared actor, so the two blend styles can be
				// told apart.
				E->SpawnOffset = FVector(0, B.OffsetY, 0);
				E->InitialFillRate = 100.f;
			}

			UMeshEmitter* M = ParticleViewEmitter<UMeshEmitter>(Mesh, Pkg, TEXT("ParticleMeshEmitter"), nullptr, 1,
			                                                     Forever, PVIEW_MESH_SIZE);
			M->StaticMesh = Crate;
			M->InitialFillRate = 100.f;
			M->bZWrite = 1;
			UTexture* MeshSkin = appFixtureColourTexture(Pkg, TEXT("ParticleMeshSkin"), GParticleViewMeshColor);
			// Emptied first so that the two additions land in slots 0 and 1, both with the same
			// colour.
			Mesh->Skins.Empty();
			Mesh->Skins.AddItem(MeshSkin);
			Mesh->Skins.AddItem(MeshSkin);

			USparkEmitter* K = ParticleViewEmitter<USparkEmitter>(
			    Sparks, Pkg, TEXT("ParticleSparkEmitter"),
			    appFixtureColourTexture(Pkg, TEXT("ParticleSparkSkin"), GParticleViewSparkColor), 40, PVIEW_SPARK_LIFE, 1.f);
			// At 20 births a second, the 40 slots hold every live spark as long as a life is at
			// most 2 seconds.
			K->ParticlesPerSecond = K->InitialFillRate = 20.f;
			K->bRespawn = 1;
			K->InitialVelocityRange = FRangeVector(FVector(0, PVIEW_SPARK_SPEED, 0));
			K->SegmentCountRange = FRange(3.f);
			K->SegmentIntervalRange = FRange(0.1f);

			UTrailEmitter* R = ParticleViewEmitter<UTrailEmitter>(
			    Trail, Pkg, TEXT("ParticleTrailEmitter"),
			    appFixtureColourTexture(Pkg, TEXT("ParticleTrailSkin"), GParticleViewTrailColor), 6, PVIEW_TRAIL_LIFE,
			    PVIEW_TRAIL_HALF);
			R->ParticlesPerSecond = R->InitialFillRate = PVIEW_TRAIL_RATE;
			R->bRespawn = 1;
			R->InitialVelocityRange = FRangeVector(FVector(0, PVIEW_TRAIL_SPEED, 0));
			R->TrailPointLimit = 40;
			R->PointSpacing = 10.f;
			R->bCrossedStrips = 1;

			UBeamEmitter* E = ParticleViewEmitter<UBeamEmitter>(
			    Beam, Pkg, TEXT("ParticleBeamEmitter"),
			    appFixtureColourTexture(Pkg, TEXT("ParticleBeamSkin"), GParticleViewBeamColor), 1, Forever, PVIEW_BEAM_HALF);
			E->InitialFillRate = 100.f;
			E->EndPointMode = PTEP_Actor;
			FParticleBeamEndPoint End;
			// The end is found by tag, not by pointer, and the zero offset puts it right on the
			// keypoint.
			End.ActorTag = FName(PVIEW_BEAM_END.Tag);
			End.Offset = FRangeVector(0.f);
			End.Weight = 1.f;
			E->EndPoints.AddItem(End);
			E->CoarsePointCount = 2;
			E->FinePointCount = 8;
			E->TextureUScale = E->TextureVScale = 1.f;
			E->BranchEmitter = -1;

			// The fountain: drops born all the time, flying up and
			// falling back, fading as they go.
			USpriteEmitter* F = ParticleViewEmitter<USpriteEmitter>(
			    Fountain, Pkg, TEXT("ParticleFountainEmitter"),
			    appFixtureColourTexture(Pkg, TEXT("ParticleFountainSkin"), GParticleViewFountainColor),
			    INT(PVIEW_FOUNTAIN_RATE * PVIEW_FOUNTAIN_LIFE) + 2, PVIEW_FOUNTAIN_LIFE, PVIEW_FOUNTAIN_HALF);
			F->DrawStyle = PTDS_Translucent;
			// The slot count above is births a second times life, plus 2 to cover the fraction INT
			// drops and a little overlap. A rate of 25 and a life of 1.5, for example, would give
			// 37 + 2 = 39 slots.
			F->ParticlesPerSecond = F->InitialFillRate = PVIEW_FOUNTAIN_RATE;
			F->bRespawn = 1;
			// Sideways speed is symmetric about zero, while upward speed varies from 60 to 100
			// percent of the rise, so the drops peak at different heights.
			F->InitialVelocityRange =
			    FRangeVector(FRange(-PVIEW_FOUNTAIN_SPREAD, PVIEW_FOUNTAIN_SPREAD), FRange(-PVIEW_FOUNTAIN_SPREAD, PVIEW_FOUNTAIN_SPREAD),
			                 FRange(0.6f * PVIEW_FOUNTAIN_RISE, PVIEW_FOUNTAIN_RISE));
			F->Acceleration = FVector(0, 0, -PVIEW_FOUNTAIN_FALL);
			F->bFadeOut = 1;
			// Fading takes the second half of the life: a drop living 2 seconds would start to
			// fade after 1.
			F->FadeOutStart = 0.5f * PVIEW_FOUNTAIN_LIFE;
			F->FadeOutAmount = FPlane(1, 1, 1, 1);
		}
		// The room's looks, lit from above the viewer.
		bOk = bOk && appDressKitRoom(Level, {FVector(-128, -256, 200)}, Error);
		// The short circuit keeps a half-built level from being saved.
		bOk = bOk && appSaveKitMap(Context, Level, TEXT("Maps/ParticleView.krv"));
	}
	// Success and failure both pass here, so the caller gets its naming mode back either way.
	GTransientNaming = SavedNaming;
	// Some steps, such as making the folder or placing the wall, are not given Error, so it can be
	// empty here and the general text stands in.
	if (!bOk)
		Context.Report->Logf(TEXT("ParticleView: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}
