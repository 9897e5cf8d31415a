// The vertex mesh instance's frames: the pose from frame interpolation and
// tweening, placement in the world, bounds, materials and the level of
// detail of a draw.
#include "ZrActor.h"
#include "ZrMeshMatrices.h"
#include "ZrVertMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns the stored frames of a vertex mesh into a pose and answers what drawing needs to know
// about it. GetFrame blends two neighbouring frames, or during a tween moves the cached pose
// towards the new sequence, then copies the result out per vertex or per wedge. The cache carries
// over between calls, so the tween result depends on the earlier ones. Level of detail is a count
// of leading vertices to keep: appVertMeshLodVerts chooses it, and appVertMeshLodIndices lists the
// faces that survive it. Placement matrices take the pose from mesh space into the world.
FVector VertPosition(const FMeshVert& V)
{
	return FVector(FLOAT(V.X), FLOAT(V.Y), FLOAT(V.Z));
}

// Components are stored with 512 added, so 512 means 0 and 0 means -512. The result is not
// normalized.
FVector VertNormal(const FMeshNorm& N)
{
	return FVector(FLOAT(N.X) - 512.f, FLOAT(N.Y) - 512.f, FLOAT(N.Z) - 512.f);
}

// Whether the mesh holds every frame's positions and normals.
UBOOL VertFramesStored(const UVertMesh* M)
{
	// Both arrays lie frame after frame, ModelVerts entries each. Checking the full count once
	// lets GetFrame index any valid frame without further tests.
	const INT Count = M->ModelVerts * M->AnimFrames;
	return M->ModelVerts > 0 && M->AnimFrames > 0 && M->Verts.Num() >= Count && M->Normals.Num() >= Count;
}

// i mod N for any i (N > 0).
INT VertWrap(INT I, INT N)
{
	// The % operator keeps the sign of I: -1 % 10 is -1, which becomes 9.
	const INT R = I % N;
	return R < 0 ? R + N : R;
}

} // namespace

// Matrices apply from left to right. The physics pose leaves out the mesh's origin and rotation
// and the actor's PrePivot; otherwise the origin is removed first, in unscaled mesh units. Both
// pointers must be valid.
FMatrix appVertMeshPlacement(const UVertMesh* M, const AActor* A, UBOOL bPhysicsPose)
{
	const FVector S(A->DrawScale3D.X * A->DrawScale * M->Scale.X, A->DrawScale3D.Y * A->DrawScale * M->Scale.Y,
	                A->DrawScale3D.Z * A->DrawScale * M->Scale.Z);
	if (bPhysicsPose)
		return appMeshScaleMatrix(S) * appMeshRotationMatrix(A->Rotation) * appMeshTranslationMatrix(A->Location);
	return appMeshTranslationMatrix(-M->Origin) * appMeshScaleMatrix(S) * appMeshRotationMatrix(M->RotOrigin) *
	       appMeshRotationMatrix(A->Rotation) * appMeshTranslationMatrix(A->Location + A->PrePivot);
}

FMeshAnimSeq* UVertMeshInstance::GetFrameSeq()
{
	UVertMesh* M = GetVertMesh();
	FMeshAnimSeq* S = GetAnimSeq(AnimSequence);
	// A sequence outside the mesh's frames counts as none.
	return M && S && S->NumFrames >= 1 && S->StartFrame >= 0 && S->StartFrame + S->NumFrames <= M->AnimFrames ? S
	                                                                                                         : nullptr;
}

// LODRequest goes in as the number of vertices wanted and comes out as the number posed, which can
// be lower during a tween. Without a usable mesh it becomes 0 and the output stays untouched.
void UVertMeshInstance::GetFrame(AActor* Owner, FLevelSceneNode* SceneNode, FVector* ResultVerts, INT Stride,
                                 INT& LODRequest, DWORD TaskFlag)
{
	guard(UVertMeshInstance::GetFrame);
	UVertMesh* M = GetVertMesh();
	if (!M || !VertFramesStored(M))
	{
		LODRequest = 0;
		return;
	}
	const INT MV = M->ModelVerts;
	const INT N = std::max(0, std::min(LODRequest, MV));
	UBOOL bNew = 0;
	// A different mesh or vertex count makes the cached pose meaningless. The zeroed cache must
	// not serve as a tween's start, so bNew forces a pose straight from the frames.
	if (!CachedVerts.Num() || CachedMesh != M || CachedVerts.Num() != MV)
	{
		CachedVerts.Empty(MV);
		CachedNormals.Empty(MV);
		CachedVerts.AddZeroed(MV);
		CachedNormals.AddZeroed(MV);
		TweenAlpha = 1.f;
		CachedMesh = M;
		TweenSequence = NAME_None;
		LastTweenFrame = 0.f;
		bNew = 1;
	}
	const FMeshAnimSeq* Seq = GetFrameSeq();
	if (AnimFrame >= 0.f || bNew)
	{
		LODRequest = CachedLODVerts = N;
		INT A = 0, B = 0;
		FLOAT Alpha = 0.f;
		if (Seq)
		{
			// With StartFrame 20, 10 frames and position 0.95, F is 9.5: frame 29 is blended
			// halfway with frame 20, because the wrap joins the end to the start. A tween with a
			// new cache is clamped to the first frame.
			const FLOAT F = std::max(AnimFrame, 0.f) * FLOAT(Seq->NumFrames);
			const INT I = appFloor(F);
			Alpha = F - FLOAT(I);
			A = Seq->StartFrame + VertWrap(I, Seq->NumFrames);
			B = Seq->StartFrame + VertWrap(I + 1, Seq->NumFrames);
		}
		const INT BaseA = A * MV, BaseB = B * MV;
		for (INT v = 0; v < N; v++)
		{
			const FVector PA = VertPosition(M->Verts(BaseA + v)), NA = VertNormal(M->Normals(BaseA + v));
			if (Alpha > 0.f)
			{
				CachedVerts(v) = PA + (VertPosition(M->Verts(BaseB + v)) - PA) * Alpha;
				CachedNormals(v) = NA + (VertNormal(M->Normals(BaseB + v)) - NA) * Alpha;
			}
			else
			{
				CachedVerts(v) = PA;
				CachedNormals(v) = NA;
			}
		}
	}
	else
	{
		// Tweening: the cached pose moves towards the sequence's first frame.
		const INT Kept = std::min(CachedLODVerts, N);
		CachedLODVerts = LODRequest = Kept;
		const INT Target = Seq ? Seq->StartFrame : 0;
		const FLOAT Start = Seq ? -1.f / FLOAT(Seq->NumFrames) : 0.f;
		// T is the share of the remaining tween covered since the last call. Going from -0.1 to
		// -0.08 gives 0.2, then to -0.04 gives 0.5. A second call at the same frame gives 0 and
		// leaves the pose alone.
		FLOAT T = 1.f - AnimFrame / LastTweenFrame;
		UBOOL bRestart = 0;
		if (TweenSequence != AnimSequence)
		{
			TweenAlpha = 0.f;
			bRestart = 1;
		}
		else if (!(T >= 0.f && T <= 1.f))
			bRestart = 1;
		if (bRestart)
		{
			LastTweenFrame = Start;
			T = 0.f;
			TweenSequence = AnimSequence;
		}
		// Accumulates the progress: 0.2 followed by a T of 0.5 makes 0.6, the same as the distance
		// covered from -0.1 to -0.04.
		TweenAlpha = (1.f - TweenAlpha) * T + TweenAlpha;
		const INT Base = Target * MV;
		// The pose is now so close to the target that missing vertices can be taken directly from
		// the target frame, which restores the requested detail.
		if (TweenAlpha > 0.97f)
		{
			T = 0.f;
			if (Kept < N)
			{
				for (INT v = Kept; v < N; v++)
				{
					CachedVerts(v) = VertPosition(M->Verts(Base + v));
					CachedNormals(v) = VertNormal(M->Normals(Base + v));
				}
				CachedLODVerts = LODRequest = N;
			}
		}
		if (T > 0.f)
			for (INT v = 0; v < Kept; v++)
			{
				CachedVerts(v) += (VertPosition(M->Verts(Base + v)) - CachedVerts(v)) * T;
				CachedNormals(v) += (VertNormal(M->Normals(Base + v)) - CachedNormals(v)) * T;
			}
		LastTweenFrame = AnimFrame;
	}
	if (SceneNode)
		DrawAnimStats(Owner, SceneNode);
	if (!ResultVerts)
		return;
	BYTE* Out = reinterpret_cast<BYTE*>(ResultVerts);
	// This form writes bare positions, one per model vertex, so the buffer needs room for
	// LODRequest entries.
	if (TaskFlag == 1)
	{
		for (INT v = 0; v < LODRequest; v++)
			*reinterpret_cast<FVector*>(Out + v * Stride) = CachedVerts(v);
		return;
	}
	// This form writes a position and then a normal per wedge, so Stride must cover at least two
	// vectors. Wedges of dropped vertices keep their old contents.
	for (INT w = 0; w < M->Wedges.Num(); w++)
	{
		const INT V = M->Wedges(w).VertexIndex;
		if (V >= LODRequest)
			continue;
		FVector* Entry = reinterpret_cast<FVector*>(Out + w * Stride);
		Entry[0] = CachedVerts(V);
		Entry[1] = CachedNormals(V);
	}
	unguard;
}

FMatrix UVertMeshInstance::MeshToWorld()
{
	UVertMesh* M = GetVertMesh();
	return M && Actor ? appVertMeshPlacement(M, Actor, bPhysicsPose) : FMatrix::Identity;
}

void UVertMeshInstance::GetMeshVerts(AActor* Owner, FVector* ResultVerts, INT Stride, INT& LODRequest)
{
	guard(UVertMeshInstance::GetMeshVerts);
	UVertMesh* M = GetVertMesh();
	if (!M || !Owner || !ResultVerts)
	{
		LODRequest = 0;
		return;
	}
	TArray<FVector> Local;
	// Sized for the whole mesh because GetFrame limits the request to ModelVerts, not to the
	// caller's buffer.
	Local.AddZeroed(std::max(M->ModelVerts, 0));
	GetFrame(Owner, nullptr, Local.GetData(), sizeof(FVector), LODRequest, 1);
	const FMatrix ToWorld = appVertMeshPlacement(M, Owner, bPhysicsPose);
	BYTE* Out = reinterpret_cast<BYTE*>(ResultVerts);
	for (INT v = 0; v < LODRequest && v < Local.Num(); v++)
		*reinterpret_cast<FVector*>(Out + v * Stride) = ToWorld.TransformFVector(Local(v));
	unguard;
}

FBox UVertMeshInstance::GetRenderBoundingBox(const AActor*)
{
	UVertMesh* M = GetVertMesh();
	if (!M)
		return Mesh ? Mesh->BoundingBox : FBox(0);
	const FMeshAnimSeq* Seq = GetFrameSeq();
	if (Seq && AnimFrame >= 0.f && M->FrameBoxes.Num() >= M->AnimFrames)
	{
		// The added 1 is a whole cycle that the wrap removes: 0.95 with 10 frames gives 19, hence
		// frames 9 and 0. A blend of two frames stays inside the union of their boxes.
		const INT I = appFloor((AnimFrame + 1.f) * FLOAT(Seq->NumFrames));
		return M->FrameBoxes(Seq->StartFrame + VertWrap(I, Seq->NumFrames)) +
		       M->FrameBoxes(Seq->StartFrame + VertWrap(I + 1, Seq->NumFrames));
	}
	return M->BoundingBox;
}

FSphere UVertMeshInstance::GetRenderBoundingSphere(const AActor*)
{
	return Mesh ? Mesh->BoundingSphere : FSphere(0);
}

void UVertMeshInstance::SetScale(FVector NewScale)
{
	UVertMesh* M = GetVertMesh();
	if (!M)
		return;
	M->Scale = NewScale;
	// Takes 1/128 of the radius under the largest scale: radius 64 at scale 2 gives 1. It reads
	// BoundingSphere, so bounds must be built first. The change is made on the mesh, not on this
	// instance.
	M->LODRadius = M->BoundingSphere.W * std::max({std::fabs(NewScale.X), std::fabs(NewScale.Y), std::fabs(NewScale.Z)}) *
	               0.0078125f;
}

UMaterial* UVertMeshInstance::GetMaterial(INT Index, AActor* Owner)
{
	UVertMesh* M = GetVertMesh();
	if (Owner)
		if (UMaterial* Skin = Owner->GetSkin(Index))
			return Skin;
	if (!M)
		return nullptr;
	// Index 0 is held back here so that the owner's first skin can replace the mesh's first
	// texture. Indices past the end fall back to that texture.
	if (Index != 0 && Index >= 0 && Index < M->Textures.Num())
		return M->Textures(Index);
	if (Owner && Owner->Skins.Num() > 0)
		return Owner->Skins(0);
	if (Index >= 0 && Index < M->Textures.Num())
		return M->Textures(Index);
	if (Index >= M->Textures.Num() && M->Textures.Num())
		return M->Textures(0);
	return nullptr;
}

void UVertMeshInstance::MeshBuildBounds()
{
	guard(UVertMeshInstance::MeshBuildBounds);
	UVertMesh* M = GetVertMesh();
	if (!M)
		return;
	GWarn->StatusUpdatef(0, 0, TEXT("Bounding mesh"));
	// Frames that have no bounds entry (or no positions) are skipped.
	const INT PerFrame = M->FrameVerts;
	TArray<FVector> All;
	for (INT f = 0; f < M->AnimFrames && PerFrame > 0 && (f + 1) * PerFrame <= M->Verts.Num(); f++)
	{
		TArray<FVector> Points;
		for (INT v = 0; v < PerFrame; v++)
			Points.AddItem(VertPosition(M->Verts(f * PerFrame + v)));
		if (f < M->FrameBoxes.Num())
			M->FrameBoxes(f) = FBox(Points.GetData(), Points.Num());
		if (f < M->FrameSpheres.Num())
			M->FrameSpheres(f) = FSphere(Points.GetData(), Points.Num());
		for (INT v = 0; v < Points.Num(); v++)
			All.AddItem(Points(v));
	}
	// The whole-mesh bounds come from the points of every frame visited, in stored units before
	// Scale is applied.
	M->BoundingBox = FBox(All.GetData(), All.Num());
	M->BoundingSphere = FSphere(All.GetData(), All.Num());
	GLog->Logf(TEXT("Mesh: %s BoundingBox (%f,%f,%f)-(%f,%f,%f) BoundingSphere (%f,%f,%f) %f  animframes: %i"),
	           M->GetName(), M->BoundingBox.Min.X, M->BoundingBox.Min.Y, M->BoundingBox.Min.Z, M->BoundingBox.Max.X,
	           M->BoundingBox.Max.Y, M->BoundingBox.Max.Z, M->BoundingSphere.X, M->BoundingSphere.Y,
	           M->BoundingSphere.Z, M->BoundingSphere.W, M->AnimFrames);
	unguard;
}

INT appVertMeshLodVerts(const UVertMesh* M, FLOAT Depth, FLOAT Width, FLOAT Fov, FLOAT Level, FLOAT DrawScale,
                        FLOAT MaxDrawScale3D, FLOAT LodBias)
{
	const INT MV = M->ModelVerts;
	// Example: 250 vertices and width 640 make both bracketed terms 1. With LODRadius 9, divisor
	// 1, field of view 90, depth 106 past the offset and the other factors 1, the ratio is 9 * 530
	// / (90 * 106) = 0.5, so 125 vertices stay. The minimum depth of 1 covers near actors and
	// those behind the view.
	const DOUBLE Below = DOUBLE(M->LODDivisor) * Fov * std::max(DOUBLE(Depth) - M->LODDepthOffset, 1.0) *
	                     (MV * 0.003 + 0.25) * Level;
	const DOUBLE Ratio = (Width * 0.00109375 + 0.3) * MaxDrawScale3D * std::fabs(DrawScale) * LodBias * M->LODRadius *
	                     530.0 / Below;
	// A divisor that is not positive or a ratio that is not finite: full
	// detail.
	if (!(M->LODDivisor > 0.f) || !std::isfinite(Ratio))
		return MV;
	const DOUBLE Verts = std::floor(std::max(DOUBLE(M->LODMinVerts), MV * Ratio) + 0.5);
	// Compared as doubles before the conversion, so a huge ratio cannot overflow INT. The cap also
	// wins over LODMinVerts.
	return Verts >= MV ? MV : Verts <= 0.0 ? 0 : INT(Verts);
}

// A wedge whose vertex the level of detail drops follows WedgeCollapse until
// it names a kept vertex; at most one step per wedge, so a cycle in damaged
// tables ends. INDEX_NONE when it does not resolve.
static INT VertLodWedge(const UVertMesh* M, INT Wedge, INT LODVerts)
{
	for (INT Steps = 0; Steps <= M->Wedges.Num(); Steps++)
	{
		if (Wedge < 0 || Wedge >= M->Wedges.Num())
			return INDEX_NONE;
		if (M->Wedges(Wedge).VertexIndex < LODVerts)
			return Wedge;
		if (Wedge >= M->WedgeCollapse.Num())
			return INDEX_NONE;
		Wedge = M->WedgeCollapse(Wedge);
	}
	return INDEX_NONE;
}

void appVertMeshLodIndices(const UVertMesh* M, INT LODVerts, TArray<_WORD>& Indices, TArray<INT>& SectionFaces)
{
	Indices.Empty(M->Faces.Num() * 3);
	SectionFaces.Empty();
	for (const FLODMeshSection& S : M->LODLevels[0].Sections)
	{
		INT Appended = 0;
		for (INT f = S.FirstFace; f < S.FirstFace + S.NumFaces && f < M->Faces.Num(); f++)
		{
			// FaceLevel is the smallest vertex count at which the face is drawn: a face at 200
			// goes when 199 are kept.
			if (f < M->FaceLevel.Num() && M->FaceLevel(f) > LODVerts)
				continue;
			const FMeshFace& Face = M->Faces(f);
			// The corners are taken in reverse order, which flips the winding.
			const INT W[3] = {VertLodWedge(M, Face.iWedge[2], LODVerts), VertLodWedge(M, Face.iWedge[1], LODVerts),
			                  VertLodWedge(M, Face.iWedge[0], LODVerts)};
			if (W[0] == INDEX_NONE || W[1] == INDEX_NONE || W[2] == INDEX_NONE)
				continue;
			for (INT c = 0; c < 3; c++)
				Indices.AddItem(_WORD(W[c]));
			Appended++;
		}
		// Added even when 0, so the entries stay parallel to the sections.
		SectionFaces.AddItem(Appended);
	}
}

FMatrix appVertMeshFacingMatrix(const FVector& Location, const FVector& ViewOrigin)
{
	// A near-zero vector gives zero instead of a division by its length.
	auto Unit = [](const FVector& V) { return V.SizeSquared() < 1e-8f ? FVector(0, 0, 0) : V * (1.f / V.Size()); };
	const FVector D = Unit(ViewOrigin - Location);
	const FVector Y = Unit(FVector(D.Y, -D.X, 0.f));
	const FVector Z = Unit(D ^ Y);
	// Rows are the images of the mesh's axes, so its Z axis points at the viewer. For a viewer
	// along +X, D is (1,0,0), Y is (0,-1,0) and Z is (0,0,-1).
	return FMatrix(FPlane(Y.X, Y.Y, Y.Z, 0.f), FPlane(Z.X, Z.Y, Z.Z, 0.f), FPlane(D.X, D.Y, D.Z, 0.f),
	               FPlane(Location.X, Location.Y, Location.Z, 1.f));
}
