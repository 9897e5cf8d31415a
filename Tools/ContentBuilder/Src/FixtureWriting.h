// What the hand-made fixture maps share: the planes of a box, a brush
// actor's model and scales, solid world geometry, a physics volume's
// settings, colour textures, plain particle emitters, walls, starts and movers, logged lines and a
// rigid body's replicated state.
#pragma once

#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <functional>
#include <initializer_list>
#include <vector>

// The six planes of the box [X0, X1] x [Y0, Y1] x [Z0, Z1].
inline TArray<FPlane> appFixtureBoxPlanes(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
{
	TArray<FPlane> P;
	P.AddItem(FPlane(1, 0, 0, X1));
	P.AddItem(FPlane(-1, 0, 0, -X0));
	P.AddItem(FPlane(0, 1, 0, Y1));
	P.AddItem(FPlane(0, -1, 0, -Y0));
	P.AddItem(FPlane(0, 0, 1, Z1));
	P.AddItem(FPlane(0, 0, -1, -Z0));
	return P;
}

// Places an actor of Class at Where in Level, unrotated (static ones too, as
// a map editor places them); on failure the first Error names the class.
inline AActor* appFixturePlace(ULevel* Level, UClass* Class, const FVector& Where, FString& Error)
{
	AActor* A = Class ? Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1)
	                  : nullptr;
	if (!A && !Error.Len())
		Error = FString::Printf(TEXT("could not place %s"), Class ? Class->GetName() : TEXT("a fixture class"));
	return A;
}

// Gives an actor (a brush, a volume or a mover) its model, unscaled.
inline void appFixtureSetBrush(AActor* A, UModel* M)
{
	A->Brush = M;
	A->DrawScale = 1.f;
	A->DrawScale3D = FVector(1, 1, 1);
	A->PrePivot = FVector(0, 0, 0);
	if (ABrush* B = Cast<ABrush>(A))
	{
		B->MainScale = GMath.UnitScale;
		B->PostScale = GMath.UnitScale;
	}
}

// A static brush that blocks as world geometry.
inline void appFixtureMakeSolid(ABrush* B)
{
	B->bStatic = 1;
	B->bCollideActors = 1;
	B->bBlockActors = 1;
	B->bBlockLineTraces = 1;
	B->bBlockExtentChecks = 1;
	B->bWorldGeometry = 1;
}

// A static physics volume of normal gravity, friction and speed limit.
inline void appFixtureMakeVolume(APhysicsVolume* V)
{
	V->bStatic = 1;
	V->bCollideActors = 1;
	V->bBlockExtentChecks = 1;
	V->Priority = 5;
	V->Gravity = FVector(0, 0, -950.f);
	V->TerminalVelocity = 2500.f;
	V->GroundFriction = 8.f;
}

// A falling pawn of Class at Where (Radius by Height, colliding, blocking
// and able to walk, swim and jump) under a new controller of
// ControllerClass (an AI controller class) heading far east.
APawn* appPlaceFallingPawn(ULevel* Level, UClass* Class, const FVector& Where, UClass* ControllerClass, FLOAT Radius,
                           FLOAT Height, FString& Error);

// A texture of 8 x 8 texels of one colour, named Name in Outer.
inline UTexture* appFixtureColourTexture(UObject* Outer, const TCHAR* Name, const BYTE (&C)[3], BYTE Alpha = 255)
{
	UTexture* T = appNewGeneratedTexture(Outer, Name, TEXF_RGBA8, 8, 8, 1);
	const FColor Colour(C[0], C[1], C[2], Alpha);
	for (INT t = 0; t < 64; t++)
		appMemcpy(&T->Mips(0).DataArray(t * 4), &Colour, 4);
	return T;
}

// The fixtures' mesh package, StaticMeshes/FixtureMeshes.qsx from the
// content built before (quietly null without it).
inline UObject* appLoadFixtureMeshes(const FContentContext& Context)
{
	return UObject::LoadPackage(nullptr, *Context.Path(TEXT("StaticMeshes/FixtureMeshes.qsx")),
	                            LF_Quiet | LF_NoWarning);
}

// The mesh Name of FixtureMeshes, null without it.
inline UStaticMesh* appFixtureMesh(const FContentContext& Context, const TCHAR* Name)
{
	UObject* Meshes = appLoadFixtureMeshes(Context);
	return Meshes ? FindObject<UStaticMesh>(Meshes, Name) : nullptr;
}

// FixtureMeshes.Crate; without it Context's report logs "<Who>: no
// FixtureMeshes.Crate".
inline UStaticMesh* appFixtureCrate(const FContentContext& Context, const TCHAR* Who)
{
	UStaticMesh* Crate = appFixtureMesh(Context, TEXT("Crate"));
	if (!Crate)
		Context.Report->Log(*FString::Printf(TEXT("%s: no FixtureMeshes.Crate"), Who));
	return Crate;
}

// A particle emitter of Class named Name in Outer with the fixtures' plain
// settings: Slots particles (one slot each) of size Size that live Life
// seconds, white, kept at low detail, opaque, updated drawn or not, taking
// no other emitter's places, speeds or collisions.
inline UParticleEmitter* appFixtureEmitter(UClass* Class, UObject* Outer, const TCHAR* Name, INT Slots, FLOAT Life,
                                           FLOAT Size = 1.f)
{
	UParticleEmitter* E =
	    static_cast<UParticleEmitter*>(UObject::StaticConstructObject(Class, Outer, FName(Name), RF_Public));
	E->MaxParticles = Slots;
	E->LifetimeRange = FRange(Life);
	E->ColorTintRange = FRangeVector(1.f);
	E->InitialSizeRange = FRangeVector(Size);
	E->BounceDampingRange = FRangeVector(1.f);
	E->CollisionLimitRange = FRange(1.f);
	E->LowDetailShare = 1.f;
	E->Opacity = 1.f;
	E->UndrawnTimeout = 0.f;
	E->LocationSourceEmitter = E->VelocitySourceEmitter = E->CollisionSpawnEmitter = -1;
	return E;
}

// A placed view actor kept by clients (a joined client runs its own copy):
// shown, not static, never deleted, not replicated, not colliding.
inline void appFixtureKeepOnClients(AActor* A)
{
	A->bHidden = 0;
	A->bStatic = 0;
	A->bNoDelete = 1;
	A->RemoteRole = 0;
	A->bCollideActors = 0;
}

// Tags the kit level's player start Tag and makes it the head of the
// navigation list (FixtureRoom's game finds its view by that tag).
inline void appFixtureTagKitStart(ULevel* Level, const TCHAR* Tag)
{
	for (AActor* A : Level->Actors)
		if (A && A->IsA(APlayerStart::StaticClass()))
		{
			A->Tag = FName(Tag);
			Level->GetLevelInfo()->NavigationPointList = static_cast<ANavigationPoint*>(A);
		}
}

// An opaque, unlit wall: the crate mesh (CrateHalf from its centre to a
// face) scaled to Half, skinned on both sides in a texture SkinName of
// colour C in the level's package.
inline AActor* appFixturePlaceWall(ULevel* Level, UStaticMesh* Crate, FLOAT CrateHalf, const TCHAR* Tag,
                                   const FVector& Where, const FVector& Half, const TCHAR* SkinName, const BYTE (&C)[3])
{
	AActor* Wall = Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr,
	                                 1, 0, nullptr, nullptr, 1);
	if (!Wall)
		return nullptr;
	UTexture* WallSkin = appFixtureColourTexture(Level->GetOuter(), SkinName, C);
	Wall->Tag = FName(Tag);
	Wall->DrawType = DT_StaticMesh;
	Wall->StaticMesh = Crate;
	Wall->DrawScale = 1.f;
	Wall->DrawScale3D = Half / CrateHalf;
	Wall->bHidden = 0;
	Wall->bUnlit = 1;
	Wall->Skins.Empty();
	Wall->Skins.AddItem(WallSkin);
	Wall->Skins.AddItem(WallSkin);
	return Wall;
}

// Starts a mover platform of the given collision size moving from the start
// of play to its key 1 at Offset from where it stands, at Rate.
inline void appFixtureStartMover(AMover* M, FLOAT Radius, FLOAT Height, const FVector& Offset, FLOAT Rate)
{
	M->bCollideActors = 1;
	M->bBlockActors = 1;
	M->bBlockExtentChecks = 1;
	M->bBlockLineTraces = 1;
	M->CollisionRadius = Radius;
	M->CollisionHeight = Height;
	M->Spawned();
	M->KeyPosition[1] = Offset;
	M->PrevPosition = M->Location;
	M->PrevRotation = M->Rotation;
	M->CurrentKey = 1;
	M->MoveAlpha = 0.f;
	M->MoveRate = Rate;
	M->bInterpolating = 1;
	M->Physics = PHYS_MovingBrush;
}

/*-----------------------------------------------------------------------------
    Logged lines of fixture scripts.
-----------------------------------------------------------------------------*/

// A piece of a logged line: code that leaves a string.
using FPhysFxPiece = std::function<void(FScriptAssembler&)>;

inline UProperty* PhysFxProp(UClass* Class, const TCHAR* Name)
{
	return FindField<UProperty>(Class, Name);
}

inline FPhysFxPiece PhysFxText(const FString& Text)
{
	return [Text](FScriptAssembler& A) { A.StringConst(*Text); };
}

// string(<the variable>): an instance variable, or a local one (or a
// parameter) when bLocal is set.
inline FPhysFxPiece PhysFxString(BYTE Cast, UProperty* Var, UBOOL bLocal = 0)
{
	return [Cast, Var, bLocal](FScriptAssembler& A)
	{
		A.Token(EX_PrimitiveCast).Byte(Cast);
		if (bLocal)
			A.LocalVar(Var);
		else
			A.InstanceVar(Var);
	};
}

// Log(Piece0 $ Piece1 $ ..., 'ScriptLog').
inline void PhysFxLog(FScriptAssembler& A, std::initializer_list<FPhysFxPiece> Pieces)
{
	A.Native(N_Log);
	for (size_t i = 1; i < Pieces.size(); i++)
		A.Native(N_Concat_StrStr);
	UBOOL bFirst = 1;
	for (const FPhysFxPiece& P : Pieces)
	{
		P(A);
		if (!bFirst)
			A.EndParms();
		bFirst = 0;
	}
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

/*-----------------------------------------------------------------------------
    A rigid body's replicated state.
-----------------------------------------------------------------------------*/

// The server's body state (RepState, with bRepStateValid once filled),
// replicated while the server has authority; on a client, whether a
// received state waits for the body (bNewRepState), and how many it has
// taken (StatesTaken).
struct FRepBodyState
{
	UFunction* GetState = nullptr;
	UProperty* Role = nullptr;
	UProperty* RepState = nullptr;
	UProperty* bRepStateValid = nullptr;
	UProperty* bNewRepState = nullptr;
	UProperty* StatesTaken = nullptr;
	FSkType StateType;
};

// Adds the state's properties to B (and sets bNotifyNetReceive).
FRepBodyState appAddRepBodyState(FScriptClassBuilder& B, UStruct* StateStruct, UFunction* GetState, UProperty* Role);
// Tick (the server packs its body's state), the event ReceivedEvent (a
// filled state waits for the body) and KUpdateState (the waiting state goes
// to the body once).
void appAddRepBodyStateFunctions(FScriptClassBuilder& B, const FRepBodyState& S, const TCHAR* ReceivedEvent);
// The replication conditions: the state travels while the server has
// authority.
void appAddRepBodyStateReplication(FScriptClassBuilder& B, const FRepBodyState& S);

// FixtureRoom's hanging meshes (FixtureRoomHangings.cpp): the lit crate's
// skins and the overlay's white texture in the room's textures; the map's
// ScreenPainter class (its paint event draws the two halves in Top and
// Bottom and the text); the overlay's material in the map package; the
// player's commands TestOverlay and TestBlur; the lit crate (lit by the
// leaves' static lights), TwoPanes and Screen placed with the painter.
void appAddFixtureRoomHangingTextures(UPackage* Textures);
UClass* appMakeScreenPainter(const TCHAR* Pkg, UMaterial* Top, UMaterial* Bottom, FString& Error);
UMaterial* appMakeFixtureRoomOverlay(UObject* Pkg, UPackage* Textures);
// FixtureRoom's game classes (FixtureHUD, FixturePlayerController,
// FixtureGame) made in package Pkg; without Overlay the player has no
// TestOverlay and TestBlur commands.
UBOOL appMakeFixtureGameClasses(const TCHAR* Pkg, UMaterial* Overlay, FString& Error);
UBOOL appAddCameraEffectCommands(FScriptClassBuilder& B, UMaterial* OverlayMaterial);
UBOOL appPlaceFixtureRoomHangings(ULevel* Level, UObject* Meshes, UPackage* Textures, UClass* Painter,
                                  FString& Error);
// The membrane's plinger class, and the plinger placed with the start that
// looks at the membrane (the membrane's spring set to swing).
UClass* appMakeMembranePlinger(const TCHAR* Pkg, FString& Error);
UBOOL appPlaceMembranePlinger(ULevel* Level, UClass* Plinger, FString& Error);

// Dresses the level's model in the kit room looks (Inc/KitRoomLooks.h):
// every surface takes its floor, wall or ceiling texture by the way it
// faces, a hidden static light goes at each of Lights, every zone gets the
// looks' ambient light, and the light maps are built. The textures go in
// the level's package. On failure Error says why.
UBOOL appDressKitRoom(ULevel* Level, const std::vector<FVector>& Lights, FString& Error);
// The looks' textures alone, for a map that keeps its own light (or none:
// its surfaces then show the textures unshaded).
UBOOL appDressKitRoomSurfaces(ULevel* Level, FString& Error);
