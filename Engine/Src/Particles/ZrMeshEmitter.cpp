// The mesh emitter: the mesh's extent for particle collision, the box
// growth, and a copy of the mesh drawn at every live particle with the
// mesh's own materials or through the actor's particle material.
#include "ZrParticlesPrivate.h"
#include "ZrRenderLevel.h"

// Draws a static mesh at each active particle and sizes the emitter's collision extent and
// bounding box to suit. Initialize derives MeshExtent from the mesh, and UpdateParticles uses it
// to widen the box that the base class leaves behind. RenderParticles turns that box into the
// lighting sphere, binds the mesh's buffers once, then goes section by section, setting one
// material and drawing every active slot with its own transform and colour. The base class method
// runs first in each override, because the steps after it replace or extend its results.
IMPLEMENT_CLASS(UMeshEmitter)

namespace
{
// One instance of each serves all mesh emitters. RenderParticles writes the modifier's Material
// just before use, so nothing stored in it outlasts a section.
UColorModifier* GParticleColorModifier = nullptr;
UShader* GParticleWireframeShader = nullptr;

// Where a particle's copy of the mesh goes: less the owner's pre-pivot,
// scaled by the particle's size, turned by its spin, at its place, and
// under a relative system with the owner.
FMatrix ParticleMeshMatrix(const UMeshEmitter* E, const FParticle& P)
{
	// Spin is in whole rotator units, with SpinSpeed.X driving yaw, Y pitch and Z roll. A speed of
	// 1000.5 at Time 2 from an initial 100 gives 2101.
	FRotator Spin(0, 0, 0);
	if (E->bSpin)
	{
		Spin.Pitch = appTrunc(P.SpinSpeed.Y * P.Time + P.InitialSpin.Y);
		Spin.Yaw = appTrunc(P.SpinSpeed.X * P.Time + P.InitialSpin.X);
		Spin.Roll = appTrunc(P.SpinSpeed.Z * P.Time + P.InitialSpin.Z);
	}
	const FVector PrePivot = E->Owner ? E->Owner->PrePivot : FVector(0, 0, 0);
	const FLOAT Sizes[3] = {P.Size.X, P.Size.Y, P.Size.Z};
	FMatrix M;
	FVector Origin = P.Location;
	// Each row is one mesh axis, turned and then scaled. Taking Row times the pre-pivot off Origin
	// puts the mesh point at PrePivot on the particle's location: with PrePivot.Z 10, size 2 and
	// no spin, Origin drops by 20 and the point at Z 10 scales to 20, which cancels it.
	for (INT r = 0; r < 3; r++)
	{
		FVector Axis(r == 0, r == 1, r == 2);
		if (E->bSpin)
			Axis = appParticleRotate(Axis, Spin);
		const FVector Row = Axis * Sizes[r];
		M.M[r][0] = Row.X;
		M.M[r][1] = Row.Y;
		M.M[r][2] = Row.Z;
		M.M[r][3] = 0.f;
		Origin -= Row * (r == 0 ? PrePivot.X : r == 1 ? PrePivot.Y : PrePivot.Z);
	}
	M.M[3][0] = Origin.X;
	M.M[3][1] = Origin.Y;
	M.M[3][2] = Origin.Z;
	M.M[3][3] = 1.f;
	// Vectors are rows here, with the translation in row 3, so the owner's matrix on the right
	// applies after the particle's own.
	if (E->CoordinateSystem == PTCS_Relative && E->Owner)
		M = M * appParticleOwnerMatrix(E->Owner);
	return M;
}
} // namespace

UColorModifier* UMeshEmitter::SharedColorModifier()
{
	return appSharedTempObject(GParticleColorModifier, TEXT("ParticleMeshColorModifier"));
}

UShader* UMeshEmitter::SharedWireframeShader()
{
	// Wireframe is set only when the object is made. The helper fills the global through its
	// reference argument, which is why the global can be returned below.
	if (!GParticleWireframeShader)
		appSharedTempObject(GParticleWireframeShader, TEXT("ParticleMeshWireframeShader"))->Wireframe = 1;
	return GParticleWireframeShader;
}

void UMeshEmitter::Initialize(INT MaxParticles)
{
	guard(UMeshEmitter::Initialize);
	UParticleEmitter::Initialize(MaxParticles);
	if (StaticMesh)
	{
		// Half the box on each axis, and not negative even if Min and Max are swapped: 6 and -2
		// have centre 2 and give 4. Without a mesh, MeshExtent keeps its earlier value.
		const FBox& B = StaticMesh->BoundingBox;
		const FVector Centre = (B.Min + B.Max) * 0.5f;
		MeshExtent = FVector(PMax(B.Min.X, B.Max.X) - Centre.X, PMax(B.Min.Y, B.Max.Y) - Centre.Y,
		                     PMax(B.Min.Z, B.Max.Z) - Centre.Z);
	}
	// Must follow the base Initialize, which sets ActiveExtentScale to the bare
	// CollisionExtentScale.
	ActiveExtentScale = FVector(CollisionExtentScale.X * MeshExtent.X, CollisionExtentScale.Y * MeshExtent.Y,
	                            CollisionExtentScale.Z * MeshExtent.Z);
	unguard;
}

void UMeshEmitter::PostEditChange()
{
	guard(UMeshEmitter::PostEditChange);
	UParticleEmitter::PostEditChange();
	// The base class rebuilds only on a changed slot count or bResetOnEdit, so a newly chosen mesh
	// could leave MeshExtent stale. Rebuilding on every edit drops the live particles.
	CleanUp();
	Initialize(MaxParticles);
	unguard;
}

INT UMeshEmitter::UpdateParticles(FLOAT DeltaTime)
{
	guard(UMeshEmitter::UpdateParticles);
	const INT Live = UParticleEmitter::UpdateParticles(DeltaTime);
	FLOAT M = PMax(InitialSizeRange.X.Min, InitialSizeRange.X.Max);
	// Under bUniformSize the Y and Z ranges are left out of the peak size.
	if (!bUniformSize)
		M = PMax(M, PMax(PMax(InitialSizeRange.Y.Min, InitialSizeRange.Y.Max),
		                 PMax(InitialSizeRange.Z.Min, InitialSizeRange.Z.Max)));
	const FLOAT S = PeakSizeFactor * M;
	if (BoundingBox.IsValid)
	{
		// A box corner lies at most 1.73 times the largest half extent from the centre, so the
		// factor 2 covers any spin of a mesh centred on its origin. With S 3 and extent (4, 2, 1)
		// the box grows by 24.
		const FLOAT Grow = 2.f * S * PMax(MeshExtent.X, PMax(MeshExtent.Y, MeshExtent.Z));
		// A growth that is infinite or NaN is dropped, as it would spoil the whole box.
		if (appIsFinite(Grow))
			BoundingBox = BoundingBox.ExpandBy(Grow);
		if (Owner)
		{
			// The pre-pivot shifts each copy by up to its own length times the particle's size, in
			// a direction that depends on spin.
			const FLOAT Pivot = S * Owner->PrePivot.Size();
			if (appIsFinite(Pivot))
				BoundingBox = BoundingBox.ExpandBy(Pivot);
		}
	}
	return Live;
	unguard;
}

INT UMeshEmitter::RenderParticles(FDynamicActor* DynActor, FLevelSceneNode* SceneNode, TList<FDynamicLight*>* Lights,
                                  FRenderInterface* RI)
{
	guard(UMeshEmitter::RenderParticles);
	// Called before the early return, so bUpdatedSinceDraw is cleared even when nothing can be
	// drawn.
	UParticleEmitter::RenderParticles(DynActor, SceneNode, Lights, RI);
	if (!StaticMesh || !RI || !Owner)
		return 0;
	UViewport* Viewport = SceneNode ? SceneNode->Viewport : nullptr;
	APlayerController* Viewer = Viewport ? Viewport->Actor : nullptr;
	const UBOOL bWire = appParticleWireframe(SceneNode);
	UBOOL bLit = 0;
	if (bUseMeshMaterials && !bWire && Viewer)
	{
		const INT Mode = Viewer->RendMap;
		bLit = Mode == 5 || Mode == 7 || Mode == 8 || Mode == 30 || (Mode == 16 && Viewer->RendOption != 0);
	}
	// The sphere encloses the box: half sides of 3, 4 and 0 give radius 5. An invalid box gives a
	// zero sphere at the origin.
	const FSphere Sphere = BoundingBox.IsValid ? FSphere((BoundingBox.Min + BoundingBox.Max) * 0.5f,
	                                                     ((BoundingBox.Max - BoundingBox.Min) * 0.5f).Size())
	                                           : FSphere(FVector(0, 0, 0), 0.f);
	RI->EnableLighting(bLit, 0, bLit, nullptr, appParticleUntextured(SceneNode), Sphere);
	if (bLit)
	{
		Owner->bUnlit = 0;
		if (DynActor)
			RI->SetAmbientLight(DynActor->AmbientColor);
		INT Index = 0;
		if (Lights)
			for (TList<FDynamicLight*>* L = Lights; L; L = L->Next)
				RI->SetLight(Index++, L->Element, 1.f);
	}
	// Room for the vertex stream and eight UV streams; the loop's bound leaves out any beyond
	// that.
	FVertexStream* Streams[9];
	INT NumStreams = 0;
	Streams[NumStreams++] = &StaticMesh->VertexStream;
	for (INT i = 0; i < StaticMesh->UVStreams.Num() && NumStreams < 9; i++)
		Streams[NumStreams++] = &StaticMesh->UVStreams(i);
	RI->SetVertexStreams(VS_FixedFunction, Streams, NumStreams);
	RI->SetIndexBuffer(&StaticMesh->IndexBuffer, 0);
	INT Draws = 0;
	const INT Used = PMin(UsedSlots, Particles.Num());
	for (INT s = 0; s < StaticMesh->Sections.Num(); s++)
	{
		const FStaticMeshSection& Section = StaticMesh->Sections(s);
		// The owner's skin for this section index wins, then the mesh's own material, then the
		// default.
		UMaterial* Material = Owner->GetSkin(s);
		if (!Material && s < StaticMesh->Materials.Num())
			Material = StaticMesh->Materials(s).Material;
		if (!Material)
			Material = UMaterial::GetDefaultMaterial();
		if (Section.NumPrimitives == 0)
			continue;
		if (!bUseMeshMaterials)
		{
			// The material belongs to the owner, so every field used is written again for each
			// section rather than trusted from an earlier draw. Without one the section is
			// skipped.
			UParticleMaterial* PM = Owner->ParticleMaterial;
			if (!PM)
				continue;
			PM->BlendMode = DrawStyle;
			// Cast yields null for a material that is not a bitmap, so Texture is null then too.
			PM->Texture = appParticleUntextured(SceneNode) ? nullptr : Cast<UBitmapMaterial>(Material);
			PM->bBlendSubImages = 0;
			PM->bTwoSided = bTwoSidedMeshes ? 1 : 0;
			PM->bUseConstantColor = 1;
			PM->bAlphaTest = bAlphaTest ? 1 : 0;
			PM->AlphaRef = AlphaRef;
			PM->bAcceptsProjectors = bAcceptsProjectors ? 1 : 0;
			PM->bZTest = bZTest ? 1 : 0;
			PM->bZWrite = bZWrite ? 1 : 0;
			PM->bWireframe = bWire ? 1 : 0;
			RI->SetMaterial(PM, nullptr, nullptr, nullptr);
		}
		else
		{
			UColorModifier* Tint = SharedColorModifier();
			// Wireframe takes precedence over tinting.
			if (bWire)
				RI->SetMaterial(SharedWireframeShader(), nullptr, nullptr, nullptr);
			else if (bTintMeshMaterials && Tint)
			{
				Tint->Material = Material;
				RI->SetMaterial(Tint, nullptr, nullptr, nullptr);
			}
			else
				RI->SetMaterial(Material, nullptr, nullptr, nullptr);
		}
		for (INT i = 0; i < Used; i++)
		{
			const FParticle& P = Particles(i);
			if (!(P.Flags & PF_Active))
				continue;
			RI->SetTransform(TT_LocalToWorld, ParticleMeshMatrix(this, P));
			RI->SetGlobalColor(P.Color);
			RI->DrawPrimitive(Section.bStrip ? PT_TriangleStrip : PT_TriangleList, Section.FirstIndex,
			                  Section.NumPrimitives, Section.MinVertexIndex, Section.MaxVertexIndex);
			// Counts draw calls, not particles: two non-empty sections and ten active particles
			// return 20.
			Draws++;
		}
	}
	return Draws;
	unguard;
}
