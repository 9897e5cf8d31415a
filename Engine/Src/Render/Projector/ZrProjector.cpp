// Projector actors: the attachment record and its keep rule, attaching to
// terrain, BSP and actors, detaching and abandoning, the script natives,
// the editor hooks, the drawing material chain and the wireframe.
#include "Engine.h"
#include "ZrProjector.h"
#include "ZrLineBatcher.h"
#include "ZrTriangleClipper.h"

#include <algorithm>

// Puts a projector's material onto what its volume touches and takes it off again. Attach computes
// the volume, copies it into a reference-counted FProjectorRenderInfo and either lists that record
// with the level or hands it to terrain, BSP and actors. Detach and Abandon cut the record's link
// to the projector and give up the projector's reference. The appKeep functions then release the
// entries of a list whose Keep refuses them. GetMaterial turns a record into a chain of shared
// materials for drawing.
IMPLEMENT_CLASS(AProjector)

/*-----------------------------------------------------------------------------
    The attachment record.
-----------------------------------------------------------------------------*/

FProjectorRenderInfo::FProjectorRenderInfo(AProjector* InProjector, DOUBLE InExpiryTime, FLOAT InFadeInDuration)
    : Projector(InProjector), ExpiryTime(InExpiryTime), AttachTime(GCurrentTime), FadeInDuration(InFadeInDuration)
{
	guard(FProjectorRenderInfo::FProjectorRenderInfo);
	check(InProjector);
	// The values are copied because the record can outlive its projector. The volume must be up to
	// date by now, so Attach calls CalcMatrix before it creates the record.
	Material = InProjector->ProjectedMaterial;
	GradientBitmap = InProjector->GradientBitmap;
	BaseMaterialBlend = InProjector->BaseMaterialBlend;
	FrameBufferBlend = InProjector->FrameBufferBlend;
	for (INT i = 0; i < 6; i++)
		VolumePlanes[i] = InProjector->VolumePlanes[i];
	GradientTransform = InProjector->GradientTransform;
	const FBox& Box = InProjector->VolumeBox;
	VolumeCenter = (Box.Min + Box.Max) * 0.5f;
	VolumeExtent = (Box.Max - Box.Min) * 0.5f;
	if (InProjector->FieldOfView != 0)
		RenderFlags |= PRI_Perspective;
	if (InProjector->bIncludeUnlitSurfaces)
		RenderFlags |= PRI_IncludeUnlit;
	// The flag needs both the switch and a bitmap, so code that sees it can count on a bitmap
	// having been set.
	if (InProjector->bUseGradient && InProjector->GradientBitmap)
		RenderFlags |= PRI_Gradient;
	if (InProjector->bMaskByBaseAlpha)
		RenderFlags |= PRI_BaseAlpha;
	if (InProjector->bIncludeBackFaces)
		RenderFlags |= PRI_BackFaces;
	Refresh(InProjector);
	unguard;
}

void FProjectorRenderInfo::Refresh(AProjector* From)
{
	// Takes over the values that follow the projector's placement. CalcMatrix calls this while a
	// record is held, which keeps a rotating projector's record turning with it; materials and
	// blend modes stay as they were at creation.
	ProjectionTransform = From->ProjectionTransform;
	InverseProjectionTransform = ProjectionTransform.Inverse();
	Direction = From->Direction();
	Location = From->Location;
	TraceDistance = FLOAT(From->TraceDistance);
	DrawScale = From->DrawScale;
	FieldOfView = From->FieldOfView;
	bClipBsp = From->bClipBsp ? 1 : 0;
	bClipStaticMeshes = From->bClipStaticMeshes ? 1 : 0;
	bAttachActors = From->bAttachActors ? 1 : 0;
	bAttachStaticMeshes = From->bAttachStaticMeshes ? 1 : 0;
}

void FProjectorRenderInfo::RemoveReference()
{
	guard(FProjectorRenderInfo::RemoveReference);
	// The last reference deletes the record, so a caller must not touch it after giving up its
	// own.
	if (--ReferenceCount > 0)
		return;
	// The level's list holds a reference while it lists the record.
	if (Projector && Projector->XLevel)
		for (FProjectorRenderInfo* Listed : Projector->XLevel->ProjectorInfos)
			if (Listed == this)
				appErrorf(TEXT("%s's FProjectorRenderInfo is being deleted even though it's still referenced by "
				               "ULevel::DynamicProjectors"),
				          *Projector->GetPathName());
	delete this;
	unguard;
}

UBOOL FProjectorRenderInfo::Keep(DOUBLE Now, UBOOL bDrawable)
{
	// An ExpiryTime of 0 means the record does not expire, and it is then kept even while
	// projectors cannot be drawn.
	if (ExpiryTime != 0.0)
	{
		if (!bDrawable)
			return 0;
		if (!(ExpiryTime > Now))
			return 0;
		// A record with an expiry also goes if it was not seen for more than a second. Last seen
		// at 10.5, it is dropped at 12 even if it expires at 20. A LastSeenTime of 0 means not
		// seen yet.
		if (LastSeenTime != 0.0 && Now - LastSeenTime > 1.0)
			return 0;
	}
	// Only a kept record is stamped; TimeFade reads the stamp as its current time.
	LastSeenTime = Now;
	return 1;
}

FLOAT FProjectorRenderInfo::TimeFade() const
{
	FLOAT F = 1.f;
	// Fades out over the last second: with expiry at 20 and last seen at 19.75 the factor is 0.25.
	if (ExpiryTime != 0.0)
		F = ZrMathDetail::FClamp(FLOAT(ExpiryTime - LastSeenTime), 0.f, 1.f);
	// Fades in linearly from AttachTime: 0.5 seconds into a duration of 2 gives 0.25. The two
	// fades multiply, and testing the duration first avoids a division by zero.
	if (FadeInDuration > 0.f)
		F *= std::min(FLOAT(GCurrentTime - AttachTime), FadeInDuration) / FadeInDuration;
	return F;
}

FLOAT FProjectorRenderInfo::Gradient(const FVector& P) const
{
	if (!(RenderFlags & PRI_Gradient) || TraceDistance <= 0.f)
		return 1.f;
	// Falls from 1 at Location to 0 at TraceDistance: 25 units along a depth of 100 give 0.75.
	// Points behind Location are held at 1.
	return ZrMathDetail::FClamp(1.f - ((P - Location) | Direction) / TraceDistance, 0.f, 1.f);
}

FArchive& operator<<(FArchive& Ar, FProjectorRenderInfo& Info)
{
	// The archive sees local copies, so it learns of the references but cannot change the record's
	// own pointers.
	UObject* Projector = Info.Projector;
	UObject* Material = Info.Material;
	UObject* Gradient = Info.GradientBitmap;
	Ar << Projector << Material << Gradient;
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FStaticProjectorInfo& Info)
{
	if (Info.RenderInfo)
		Ar << *Info.RenderInfo;
	UObject* Material = Info.Material;
	return Ar << Material;
}

// Gives up the shared record and then deletes this one, so it must already be out of its list.
void FStaticProjectorInfo::Release()
{
	if (RenderInfo)
		RenderInfo->RemoveReference();
	RenderInfo = nullptr;
	delete this;
}

void appKeepProjectorInfos(TArray<FProjectorRenderInfo*>& Infos, DOUBLE Now, UBOOL bDrawable)
{
	// Removing an entry moves the next one into its place, so the index advances only past entries
	// that are kept.
	for (INT i = 0; i < Infos.Num();)
	{
		FProjectorRenderInfo* Info = Infos(i);
		if (Info && Info->Keep(Now, bDrawable))
		{
			i++;
			continue;
		}
		// The entry leaves the list before its reference goes, since that call may delete the
		// record and the list must not hold a dead pointer.
		Infos.Remove(i);
		if (Info)
			Info->RemoveReference();
	}
}

void appKeepStaticProjectors(TArray<FStaticProjectorInfo*>& Records, DOUBLE Now, UBOOL bDrawable)
{
	for (INT i = 0; i < Records.Num();)
	{
		FStaticProjectorInfo* Record = Records(i);
		// An entry without a render record cannot be drawn and is dropped like an expired one.
		if (Record && Record->RenderInfo && Record->RenderInfo->Keep(Now, bDrawable))
		{
			i++;
			continue;
		}
		Records.Remove(i);
		if (Record)
			Record->Release();
	}
}

UBOOL appProjectorsDrawable(UClient* Client, URenderDevice* RenDev)
{
	return Client && Client->Decals && Client->Projectors && RenDev && RenDev->SupportsDecals;
}

UBOOL appProjectorsDrawable()
{
	// The render device is reached through the client's engine; if either is absent the answer is
	// no.
	UClient* Client = UTexture::__Client;
	return appProjectorsDrawable(Client, Client && Client->Engine ? Client->Engine->RenderDevice : nullptr);
}

UMaterial* FProjectorRenderInfo::GetMaterial(FSceneNode* /*Node*/, UMaterial* SurfaceMaterial)
{
	guard(FProjectorRenderInfo::GetMaterial);
	// The three materials are shared by all records and refilled on each call, so a returned chain
	// holds this record's values only until the next call.
	static UProjectorMaterial* ProjectorMaterial = nullptr;
	static UProjectorMaterial* ProjectorMaterialFallback1 = nullptr;
	static UProjectorMaterial* ProjectorMaterialFallback2 = nullptr;
	UProjectorMaterial* Chain[3] = {
	    appSharedTempObject(ProjectorMaterial, TEXT("ProjectorMaterial")),
	    appSharedTempObject(ProjectorMaterialFallback1, TEXT("ProjectorMaterialFallback1")),
	    appSharedTempObject(ProjectorMaterialFallback2, TEXT("ProjectorMaterialFallback2")),
	};
	// Each material falls back to the next, and the last one to the surface's own material.
	Chain[0]->FallbackMaterial = Chain[1];
	Chain[1]->FallbackMaterial = Chain[2];
	Chain[2]->FallbackMaterial = SurfaceMaterial;
	UBOOL bTwoSided = 0;
	if (UShader* Shader = Cast<UShader>(SurfaceMaterial))
		bTwoSided = Shader->TwoSided ? 1 : 0;
	else if (UFinalBlend* Blend = Cast<UFinalBlend>(SurfaceMaterial))
		bTwoSided = Blend->TwoSided ? 1 : 0;
	for (UProjectorMaterial* M : Chain)
	{
		M->GradientBitmap = GradientBitmap;
		M->ProjectedMaterial = Material;
		M->SurfaceMaterial = SurfaceMaterial;
		M->BaseMaterialBlend = BaseMaterialBlend;
		M->FrameBufferBlend = FrameBufferBlend;
		M->ProjectionTransform = ProjectionTransform;
		M->GradientTransform = GradientTransform;
		M->UseFallback = 0;
		M->bPerspective = (RenderFlags & PRI_Perspective) != 0;
		M->bIncludeUnlitSurfaces = (RenderFlags & PRI_IncludeUnlit) != 0;
		M->bUseGradient = (RenderFlags & PRI_Gradient) != 0;
		M->bMaskByBaseAlpha = (RenderFlags & PRI_BaseAlpha) != 0;
		M->bIncludeBackFaces = (RenderFlags & PRI_BackFaces) != 0;
		M->bPrecomputedCoords = 0;
		M->bSurfaceTwoSided = bTwoSided;
	}
	// The fallbacks do without the gradient, and the last one also takes in back faces. This must
	// come after the loop, which sets these switches from the flags.
	Chain[1]->bUseGradient = 0;
	Chain[2]->bUseGradient = 0;
	Chain[2]->bIncludeBackFaces = 1;
	return Chain[0];
	unguard;
}

/*-----------------------------------------------------------------------------
    Attaching and detaching.
-----------------------------------------------------------------------------*/

FVector AProjector::Direction() const
{
	return (GMath.UnitCoords / Rotation).XAxis;
}

DOUBLE AProjector::LevelTime()
{
	return Level ? DOUBLE(Level->TimeSeconds) : 0.0;
}

void AProjector::Attach(FLOAT FadeInDuration)
{
	guard(AProjector::Attach);
	UClient* Client = UTexture::__Client;
	// A missing client does not stop the attachment; a client that cannot show projectors does.
	if (Client && !(Client->Projectors && Client->Engine && Client->Engine->RenderDevice &&
	                Client->Engine->RenderDevice->SupportsDecals))
		return;
	if (!ProjectedMaterial || (Level && Level->NetMode == NM_DedicatedServer))
		return;
	// A held record would be lost: let it go first.
	if (RenderInfo)
		Detach(1);
	// The new record copies the planes, box and transforms, so they are computed first.
	CalcMatrix();
	if (GIsEditor)
	{
		// PostEditMove compares against this to see whether the projector has moved.
		LastAttachLocation = Location;
		SetZone(0, 1);
	}
	RenderInfo = new FProjectorRenderInfo(this, 0.0, FadeInDuration);
	// This reference belongs to the projector and is given up in Detach or Abandon.
	RenderInfo->AddReference();
	const DWORD StartCycles = appCycles();
	if (bRenderDynamically)
	{
		if (XLevel && XLevel->ProjectorInfos.FindItemIndex(RenderInfo) == INDEX_NONE)
		{
			// The level's list needs a reference of its own, or the record could be deleted while
			// still listed.
			RenderInfo->AddReference();
			XLevel->ProjectorInfos.AddItem(RenderInfo);
		}
	}
	else
	{
		// Terrain of the projector's zone.
		AZoneInfo* Zone = Region.Zone;
		if (bAttachTerrain && Zone)
		{
			for (ATerrainInfo* Terrain : Zone->Terrains)
			{
				if (!Terrain)
					continue;
				// In heightmap space one unit is one quad, so the box's rounded corners give the
				// range of quads directly.
				const FBox Box = VolumeBox.TransformBy(Terrain->ToHeightmap);
				const INT MinX = appFloor(Box.Min.X), MaxX = appFloor(Box.Max.X);
				const INT MinY = appFloor(Box.Min.Y), MaxY = appFloor(Box.Max.Y);
				const INT S = Terrain->EffectiveSectorSize();
				appForProjectorSectors(MinX, MinY, MaxX, MaxY, S, Terrain->SectorCountX, Terrain->SectorCountY, S, S,
				                       [&](const FProjectorSectorSpan& Span) {
					                       // Sectors are stored row by row: with 4 sectors across,
					                       // X = 2 and Y = 1 give index 6.
					                       const INT Index = Span.SectorX + Span.SectorY * Terrain->SectorCountX;
					                       UTerrainSector* Sector =
					                           Terrain->Sectors.IsValidIndex(Index) ? Terrain->Sectors(Index) : nullptr;
					                       if (!Sector || !Sector->BoundingBox.Intersect(VolumeBox))
						                       return;
					                       FProjectorSectorSpan Clamped = Span;
					                       auto Keep = [](INT V, INT Hi) { return V < 0 ? 0 : (V > Hi ? Hi : V); };
					                       const INT SX = Span.SectorX * S, SY = Span.SectorY * S;
					                       // The range becomes relative to the sector and is
					                       // clamped to its quads. With S = 16, sector 1 and quads
					                       // 20 to 40, it is 4 to 24, cut to 4 to 15. The inner
					                       // max keeps the upper limit at 0 for a sector without
					                       // quads.
					                       Clamped.X0 = Keep(MinX - SX, std::max(Sector->QuadsX - 1, 0));
					                       Clamped.X1 = Keep(MaxX - SX, std::max(Sector->QuadsX - 1, 0));
					                       Clamped.Y0 = Keep(MinY - SY, std::max(Sector->QuadsY - 1, 0));
					                       Clamped.Y1 = Keep(MaxY - SY, std::max(Sector->QuadsY - 1, 0));
					                       Sector->AttachProjector(this, RenderInfo, Clamped.X0, Clamped.Y0, Clamped.X1,
					                                               Clamped.Y1);
				                       });
			}
		}
		// BSP nodes the volume touches.
		UModel* Model = XLevel ? XLevel->Model : nullptr;
		if (bAttachBsp && Model)
		{
			TArray<INT> Nodes;
			Model->ConvexVolumeMultiCheck(VolumeBox, VolumePlanes, 6, Direction(), Nodes);
			// The planes are passed along only when the projection is to be clipped on BSP.
			for (INT iNode : Nodes)
				Model->AttachProjector(iNode, RenderInfo, bClipBsp ? static_cast<FPlane*>(VolumePlanes) : nullptr);
		}
		// Actors inside the volume.
		if ((bAttachStaticMeshes || bAttachActors) && XLevel && XLevel->CollisionHash)
		{
			FMemStackMark Mark(GMem);
			for (FCheckResult* Hit = XLevel->CollisionHash->ActorEncroachmentCheck(GMem, this, Location, Rotation,
			                                                                       TRACE_ProjectorReceivers, 0);
			     Hit; Hit = Hit->Next)
			{
				AActor* A = Hit->Actor;
				if (!A || A->bDeleteMe || !A->bAcceptsProjectors)
					continue;
				// An AttachTag of None accepts any actor; otherwise the tags must match.
				if (AttachTag != NAME_None && A->Tag != AttachTag)
					continue;
				if (bSkipOwner && A == Owner)
					continue;
				// For a static actor, constructing the clipper does the whole job, so the object
				// is not used afterwards. Other actors attach the projector themselves. An
				// AxEmitter that neither switch lets in is still attached by the last branch.
				if (bAttachStaticMeshes && A->StaticMesh)
				{
					if (A->bStatic)
						FTriangleClipper Clipper(A, RenderInfo);
					else
						A->AttachProjector(this);
				}
				else if (bAttachActors && !A->StaticMesh)
					A->AttachProjector(this);
				else if (A->IsA(AxEmitter::StaticClass()))
					A->AttachProjector(this);
			}
		}
	}
	GStats.AddDword(GEngineStats.STATS_Projector_Attach, appCyclesSince(StartCycles));
	unguard;
}

void AProjector::Detach(INT bClearSeen)
{
	guard(AProjector::Detach);
	if (!RenderInfo)
		return;
	const DOUBLE Now = LevelTime();
	// Others may go on holding the record, and it must not point to a projector that may soon be
	// gone.
	RenderInfo->Projector = nullptr;
	// Expiring now makes Keep refuse the record at its next check. At time 0 the value -1 is used,
	// because 0 would mean no expiry.
	RenderInfo->ExpiryTime = Now == 0.0 ? -1.0 : Now;
	if (bClearSeen)
		RenderInfo->LastSeenTime = 0.0;
	// The member is cleared before the reference is given up, since that may delete the record.
	FProjectorRenderInfo* Info = RenderInfo;
	RenderInfo = nullptr;
	Info->RemoveReference();
	unguard;
}

void AProjector::Abandon()
{
	guard(AProjector::Abandon);
	if (!RenderInfo)
		return;
	// Unlike Detach this leaves ExpiryTime alone, so the projection stays on its receivers until
	// the expiry already set, if there is one.
	RenderInfo->Projector = nullptr;
	FProjectorRenderInfo* Info = RenderInfo;
	RenderInfo = nullptr;
	Info->RemoveReference();
	unguard;
}

/*-----------------------------------------------------------------------------
    Engine hooks.
-----------------------------------------------------------------------------*/

void AProjector::PostEditChange()
{
	AActor::PostEditChange();
	// A record copies its settings when it is created, so an edit needs a new one.
	Detach(1);
	Attach(0.f);
}

void AProjector::PostEditLoad()
{
	SetZone(0, 0);
	Attach(0.f);
}

void AProjector::PostEditMove()
{
	if (Location != LastAttachLocation)
	{
		Detach(1);
		Attach(0.f);
	}
}

void AProjector::Destroy()
{
	guard(AProjector::Destroy);
	// Must come before the parent's Destroy, so that no record keeps a pointer to the dead
	// projector.
	Detach(1);
	AActor::Destroy();
	unguard;
}

void AProjector::TickSpecial(FLOAT /*DeltaSeconds*/)
{
	// Only a projector that turns by itself needs its volume again each tick; the held record is
	// refreshed along with it.
	if (Physics == PHYS_Rotating)
		CalcMatrix();
}

UBOOL AProjector::ShouldTrace(AActor* SourceActor, DWORD TraceFlags)
{
	if (TraceFlags & TRACE_HitProjectors)
		return 1;
	return AActor::ShouldTrace(SourceActor, TraceFlags);
}

UPrimitive* AProjector::GetPrimitive()
{
	// One primitive, created on first use, serves all projectors, because its checks read the
	// volume from the owner.
	if (!GProjectorPrimitive)
		GProjectorPrimitive = ConstructObject<UProjectorPrimitive>(UProjectorPrimitive::StaticClass(),
		                                                           UObject::GetTransientPackage());
	return GProjectorPrimitive;
}

/*-----------------------------------------------------------------------------
    Particles and the editor's wireframe.
-----------------------------------------------------------------------------*/

void AProjector::UpdateParticleMaterial(UParticleMaterial* Material, INT Slot)
{
	if (!Material || Slot < 0 || Slot >= 8)
		return;
	FParticleProjectorInfo& Info = Material->Projectors[Slot];
	// The cast gives null for a material that is not a bitmap.
	Info.Texture = Cast<UBitmapMaterial>(ProjectedMaterial);
	Info.Matrix = ProjectionTransform;
	Info.bProjected = FieldOfView != 0;
	Info.BlendingOp = FrameBufferBlend;
}

UBOOL appUpdateParticleProjector(AActor* Candidate, FName Tag, UParticleMaterial* Material, INT Index)
{
	AProjector* P = Cast<AProjector>(Candidate);
	// The projector must allow particles and have a material, and its AttachTag must be None or
	// match.
	if (!P || !P->bAttachParticles || !P->ProjectedMaterial || (P->AttachTag != NAME_None && P->AttachTag != Tag))
		return 0;
	if (Index < 0 || Index >= 8)
		return 0;
	P->UpdateParticleMaterial(Material, Index);
	return 1;
}

void AProjector::RenderWireframe(FRenderInterface* RI)
{
	guard(AProjector::RenderWireframe);
	RI->SetTransform(TT_LocalToWorld, FMatrix::Identity);
	FLineBatcher Lines(RI, 1);
	const FColor Cyan(0, 255, 255, 255);
	// The first four edges join the near corners and the next four the far ones. The last four
	// link corner i to corner i + 4, the order in which CalcMatrix fills them.
	static const INT Edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
	                                 {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
	for (const auto& E : Edges)
		Lines.DrawLine(VolumeCorners[E[0]], VolumeCorners[E[1]], Cyan);
	Lines.DrawBox(VolumeBox, FColor(255, 255, 0, 255));
	unguard;
}

/*-----------------------------------------------------------------------------
    Script natives.
-----------------------------------------------------------------------------*/

void AProjector::execAttachProjector(FFrame& Stack, void* /*Result*/)
{
	// Zero, meaning no fade, stands if script leaves the parameter out.
	FLOAT FadeInDuration = 0.f;
	Stack.Step(Stack.Object, &FadeInDuration);
	P_FINISH;
	Attach(appIsFinite(FadeInDuration) ? FadeInDuration : 0.f);
}

void AProjector::execDetachProjector(FFrame& Stack, void* /*Result*/)
{
	P_GET_UBOOL_OPTX(bClearSeen, 0);
	P_FINISH;
	Detach(bClearSeen ? 1 : 0);
}

void AProjector::execAbandonProjector(FFrame& Stack, void* /*Result*/)
{
	FLOAT Lifetime = 0.f;
	Stack.Step(Stack.Object, &Lifetime);
	P_FINISH;
	// The expiry must be set before Abandon lets go of the record. At level time 30 a Lifetime of
	// 5 gives 35; a Lifetime of 0 leaves the expiry unchanged.
	if (RenderInfo && Lifetime != 0.f && appIsFinite(Lifetime))
		RenderInfo->ExpiryTime = DOUBLE(FLOAT((Level ? Level->TimeSeconds : 0.f) + Lifetime));
	Abandon();
}

void AProjector::execAttachActor(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(AActor, A);
	P_FINISH;
	// Without a record there is nothing to attach, so the call does nothing until AttachProjector
	// has succeeded.
	if (A && RenderInfo)
		A->AttachProjector(this);
}

void AProjector::execDetachActor(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(AActor, A);
	P_FINISH;
	if (A && RenderInfo)
		A->DetachProjector(this);
}

namespace
{
// The row of nulls marks the end of the table.
const FNativeTableRow GEngineAProjectorNatives[] = {
    {TEXT("intAProjectorexecAttachProjector"), ZR_NATIVE(AProjector, execAttachProjector)},
    {TEXT("intAProjectorexecDetachProjector"), ZR_NATIVE(AProjector, execDetachProjector)},
    {TEXT("intAProjectorexecAbandonProjector"), ZR_NATIVE(AProjector, execAbandonProjector)},
    {TEXT("intAProjectorexecAttachActor"), ZR_NATIVE(AProjector, execAttachActor)},
    {TEXT("intAProjectorexecDetachActor"), ZR_NATIVE(AProjector, execDetachActor)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineProjectorNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GEngineAProjectorNatives, Name));
}
