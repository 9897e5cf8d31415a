// Projectors: actors that throw a material onto the world inside a
// projection volume (a box, or a frustum for a perspective projector), the
// shared collision primitive that finds the actors inside a volume, and
// the shadow bitmap material that renders an actor's silhouette for a
// projector to throw (Engine/Src/Render/Projector/).
#pragma once

#include <algorithm>

#include "ZrActor.h"
#include "ZrActorRecords.h"
#include "ZrMaterial.h"
#include "ZrPrimitive.h"

class FRenderInterface;
class UParticleMaterial;
class UViewport;
class FAuxRenderTarget;

typedef TNoInit<FPlane> FPlaneNoInit;

// The projector's settings, then what CalcMatrix computes. A projector
// receives only actors whose Tag is its AttachTag (the actor's own row)
// when that is not None. bUnreadAttachFlag is the script's, no native code
// reads it.
#define ZR_APROJECTOR_MEMBERS(M)                                                                                       \
	M(BYTE, BYTE, BaseMaterialBlend, 1, CPF_Edit, "")                                                                  \
	M(BYTE, BYTE, FrameBufferBlend, 1, CPF_Edit, "")                                                                   \
	M(OBJECT, UMaterial*, ProjectedMaterial, 1, CPF_Edit, "Material")                                                  \
	M(INT, INT, FieldOfView, 1, CPF_Edit, "")                                                                          \
	M(INT, INT, TraceDistance, 1, CPF_Edit, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAttachBsp, 1, CPF_Edit, "")                                                                     \
	M(BOOL, BITFIELD, bAttachTerrain, 1, CPF_Edit, "")                                                                 \
	M(BOOL, BITFIELD, bAttachStaticMeshes, 1, CPF_Edit, "")                                                            \
	M(BOOL, BITFIELD, bAttachParticles, 1, CPF_Edit, "")                                                               \
	M(BOOL, BITFIELD, bAttachActors, 1, CPF_Edit, "")                                                                  \
	M(BOOL, BITFIELD, bUnreadAttachFlag, 1, CPF_Edit, "")                                                              \
	M(BOOL, BITFIELD, bClipBsp, 1, CPF_Edit, "")                                                                       \
	M(BOOL, BITFIELD, bClipStaticMeshes, 1, CPF_Edit, "")                                                              \
	M(BOOL, BITFIELD, bIncludeUnlitSurfaces, 1, CPF_Edit, "")                                                          \
	M(BOOL, BITFIELD, bUseGradient, 1, CPF_Edit, "")                                                                   \
	M(BOOL, BITFIELD, bIncludeBackFaces, 1, CPF_Edit, "")                                                              \
	M(BOOL, BITFIELD, bMaskByBaseAlpha, 1, CPF_Edit, "")                                                               \
	M(BOOL, BITFIELD, bRenderDynamically, 1, CPF_Edit, "")                                                             \
	M(BOOL, BITFIELD, bSkipOwner, 1, CPF_Edit, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FPlaneNoInit, VolumePlanes, 6, CPF_Transient, "Plane")                                                   \
	M(STRUCT, FVectorNoInit, VolumeCorners, 8, CPF_Transient, "Vector")                                                \
	M(STRUCT, FBoxNoInit, VolumeBox, 1, CPF_Transient, "Box")                                                          \
	M(POINTER, FProjectorRenderInfo*, RenderInfo, 1, DWORD(CPF_Native) | CPF_Transient, "")                            \
	M(OBJECT, UBitmapMaterial*, GradientBitmap, 1, CPF_Edit, "BitmapMaterial")                                         \
	M(STRUCT, FMatrixNoInit, GradientTransform, 1, CPF_Transient, "Matrix")                                            \
	M(STRUCT, FMatrixNoInit, ProjectionTransform, 1, CPF_Transient, "Matrix")                                          \
	M(STRUCT, FVectorNoInit, LastAttachLocation, 1, CPF_Transient, "Vector")

class AProjector : public AActor
{
	DECLARE_CLASS(AProjector, AActor, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_APROJECTOR_MEMBERS)

	AProjector() {}

	// AActor.
	void Destroy() override;
	void PostEditChange() override;
	void PostEditLoad() override;
	void PostEditMove() override;
	void TickSpecial(FLOAT DeltaSeconds) override;
	UBOOL ShouldTrace(AActor* SourceActor, DWORD TraceFlags) override;
	UPrimitive* GetPrimitive() override;

	// Makes the attachment record and hands it to what the volume reaches:
	// terrain, then BSP, then actors. A held record is detached first.
	virtual void Attach(FLOAT FadeInDuration);
	// Lets the record go: it expires now, and every holder drops it at its
	// next look.
	virtual void Detach(INT bClearSeen);
	// Lets the record go but leaves the projection where it lies (until its
	// expiry, if any).
	virtual void Abandon();
	// Recomputes the volume, its box and the texture transforms.
	virtual void CalcMatrix();
	// Fills projector slot Slot (0..7) of a particle material.
	void UpdateParticleMaterial(UParticleMaterial* Material, INT Slot);
	// The volume's edges (cyan) and box (yellow).
	void RenderWireframe(FRenderInterface* RI);
	// The frustum and direction, then the actor's selection guides.
	void RenderEditorSelected(FLevelSceneNode* SceneNode, FRenderInterface* RI, FDynamicActor* FDA) override;

	// The direction the projector faces.
	FVector Direction() const;
	// The level game time, 0 without a level.
	DOUBLE LevelTime();

	void execAttachProjector(FFrame& Stack, void* Result);
	void execDetachProjector(FFrame& Stack, void* Result);
	void execAbandonProjector(FFrame& Stack, void* Result);
	void execAttachActor(FFrame& Stack, void* Result);
	void execDetachActor(FFrame& Stack, void* Result);
};

// The collision primitive of every projector: its answers come from the
// projector passed as the owner.
class UProjectorPrimitive : public UPrimitive
{
	DECLARE_CLASS(UProjectorPrimitive, UPrimitive, 0, Engine)
public:
	UProjectorPrimitive() {}

	void Destroy() override;
	INT PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
	               DWORD ExtraNodeFlags) override;
	INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
	              DWORD ExtraNodeFlags, DWORD TraceFlags) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	INT UseCylinderCollision(const AActor* Owner) override;
	FVector GetEncroachExtent(AActor* Owner) override;
	FVector GetEncroachCenter(AActor* Owner) override;
};

// The shared projector primitive, made by the first AProjector::GetPrimitive.
extern UProjectorPrimitive* GProjectorPrimitive;

// Result[i][j] = sum over k of A[i][k] * B[k][j].
void MatrixMultiply(FMatrix& Result, const FMatrix& A, const FMatrix& B);

// The rows of each terrain sector that a projector's heightmap box covers:
// the sector's quad range, clamped into it. False when the sector lies
// outside the terrain's sector grid.
struct FProjectorSectorSpan
{
	INT SectorX, SectorY;
	INT X0, Y0, X1, Y1;
};
// Calls Visit for every sector of a SectorsX by SectorsY grid of S-quad
// sectors (QuadsX by QuadsY quads each) that the heightmap box
// MinX..MaxX, MinY..MaxY reaches.
template <class TVisit>
void appForProjectorSectors(INT MinX, INT MinY, INT MaxX, INT MaxY, INT S, INT SectorsX, INT SectorsY, INT QuadsX,
                            INT QuadsY, TVisit&& Visit)
{
	if (S <= 0)
		return;
	// The quotient range clamped to the grid first: a far box or a tiny
	// scale visits the same sectors without walking the empty rows.
	const INT SY0 = std::max(MinY / S, 0), SY1 = std::min(MaxY / S, SectorsY - 1);
	const INT SX0 = std::max(MinX / S, 0), SX1 = std::min(MaxX / S, SectorsX - 1);
	for (INT sy = SY0; sy <= SY1; sy++)
	{
		for (INT sx = SX0; sx <= SX1; sx++)
		{
			auto Keep = [](INT V, INT Hi) { return V < 0 ? 0 : (V > Hi ? (Hi < 0 ? 0 : Hi) : V); };
			FProjectorSectorSpan Span;
			Span.SectorX = sx;
			Span.SectorY = sy;
			Span.X0 = Keep(MinX - sx * S, QuadsX - 1);
			Span.Y0 = Keep(MinY - sy * S, QuadsY - 1);
			Span.X1 = Keep(MaxX - sx * S, QuadsX - 1);
			Span.Y1 = Keep(MaxY - sy * S, QuadsY - 1);
			Visit(Span);
		}
	}
}

// Projectors onto particles: when Candidate is a projector that projects
// onto particles and whose tag filter is none or Tag, fills projector slot
// Index of Material and answers 1.
UBOOL appUpdateParticleProjector(AActor* Candidate, FName Tag, UParticleMaterial* Material, INT Index);

// The name lookup of the projector's script natives.
void* appFindEngineProjectorNative(const TCHAR* Name);

ZR_MEMBER_TABLE(AProjector, ZR_APROJECTOR_MEMBERS, ZR_NO_EVENTS)

// The projector classes in registration order, and their script classes.
#define ZR_PROJECTOR_CLASSES(X)                                                                                        \
	X(AProjector)                                                                                                      \
	X(UProjectorPrimitive)                                                                                             \
	X(UShadowBitmapMaterial)
#define ZR_PROJECTOR_CLASS_TABLES(X)                                                                                   \
	X(AProjector, AActor)                                                                                              \
	X(UProjectorPrimitive, UPrimitive)                                                                                 \
	X(UShadowBitmapMaterial, UBitmapMaterial)
