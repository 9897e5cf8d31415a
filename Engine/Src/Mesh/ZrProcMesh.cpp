// The spring mesh: its simulation data built from a static mesh, the
// spring step, pokes and the rebake of its lighting.
#include "ZrProcMesh.h"

#include "ZrActorRecords.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrStats.h"
#include "ZrTexture.h"

// Simulates a static mesh as a sheet of springs in which each vertex slides along its rest normal.
// CalcMeshData copies the mesh into ProcVerts, the positions and normals that change, and
// MeshData, which holds offsets, velocities, links and faces. Tick then runs TickSprings, which
// adds kicks, pushes from touching actors and pulls between linked vertices to the velocities
// before integrating them into offsets and positions. ProcPling changes the offsets directly, and
// the next unfrozen step turns them into positions. Both vertex arrays share one index, so they
// must be rebuilt together.
IMPLEMENT_CLASS(AxProcMesh)

namespace
{
// The kick speed from a fraction drawn (the difference taken as the
// parameters' order gives it).
FLOAT KickSpeed(const AxProcMesh& Mesh, FLOAT Fraction)
{
	return Mesh.KickSpeed1 + Fraction * (Mesh.KickSpeed1 - Mesh.KickSpeed2);
}

// The share of vertices kicked, kept to 0..1 (NaN counts as 0).
FLOAT SafeKickFraction(FLOAT Fraction)
{
	if (!(Fraction > 0.f))
		return 0.f;
	return Fraction > 1.f ? 1.f : Fraction;
}

UBOOL IsPinned(const FProcVertData& V)
{
	// LinkWeight doubles as the pinned flag. Weights of free vertices are positive once built, so
	// -1 cannot be mistaken for one. The integration skips pinned vertices.
	return V.LinkWeight == -1.f;
}

// Does the light vary (gone, without render data, or dynamic)?
UBOOL LightVaries(UObject* LightActor)
{
	AActor* Light = LightActor && LightActor->IsA(AActor::StaticClass()) ? static_cast<AActor*>(LightActor) : nullptr;
	return !Light || Light->bDeleteMe || !Light->LightRenderData || Light->LightRenderData->Dynamic;
}
} // namespace

/*-----------------------------------------------------------------------------
    Helpers.
-----------------------------------------------------------------------------*/

UBOOL AddUniqueLink(TArray<FProcMeshLink>& Links, _WORD A, _WORD B, FLOAT Weight)
{
	// Links have no direction, so A-B and B-A count as the same one. The result tells the caller
	// whether to raise the link counts, which must happen once per link. The search is linear, so
	// building many links grows costly.
	for (INT i = 0; i < Links.Num(); i++)
		if ((Links(i).A == A && Links(i).B == B) || (Links(i).A == B && Links(i).B == A))
			return 0;
	FProcMeshLink L;
	L.A = A;
	L.B = B;
	L.Weight = Weight;
	Links.AddItem(L);
	return 1;
}

INT CountEdges(TArray<FProcMeshFace>& Faces, _WORD A, _WORD B)
{
	INT Count = 0;
	for (INT f = 0; f < Faces.Num(); f++)
		for (INT c = 0; c < 3; c++)
		{
			const _WORD P = Faces(f).Index[c], Q = Faces(f).Index[(c + 1) % 3];
			if ((P == A && Q == B) || (P == B && Q == A))
			{
				Count++;
				// Leaving after the first match counts faces rather than edge uses, so a
				// degenerate face that names the edge twice still adds 1.
				break;
			}
		}
	return Count;
}

void CalculateLighting(UStaticMesh* Mesh, UStaticMeshInstance* Instance, AActor* Actor)
{
	guard(CalculateLighting);
	if (!Mesh || !Instance || !Actor)
		return;
	const FMatrix M = Actor->LocalToWorld();
	// The lights below add to the colours, so these must start from black or a second bake would
	// brighten the first.
	for (INT i = 0; i < Instance->ColorStream.Colors.Num(); i++)
		Instance->ColorStream.Colors(i) = FColor(0, 0, 0, 0);
	Instance->ColorStream.Revision++;
	for (INT l = 0; l < Instance->LightInfos.Num(); l++)
	{
		FStaticMeshLightInfo& Info = Instance->LightInfos(l);
		if (LightVaries(Info.LightActor))
		{
			// Light that varies is left out of the bake. CalcMeshData later compares this mark
			// with the light's state to see whether the bake is stale.
			Info.Applied = 0;
			continue;
		}
		FDynamicLight* Light = static_cast<AActor*>(Info.LightActor)->GetLightRenderData();
		const TArray<FStaticMeshVertex>& Verts = Mesh->VertexStream.Vertices;
		for (INT i = 0; i < Verts.Num() && i < Instance->ColorStream.Colors.Num(); i++)
		{
			// Visibility holds one bit per vertex, lowest bit first: vertex 10 is bit 2 of byte 1.
			// A vertex past the end of the bits counts as unlit.
			if (i / 8 >= Info.VisibilityBits.Num() || !(Info.VisibilityBits(i / 8) & (1 << (i % 8))))
				continue;
			const FVector P = M.TransformFVector(Verts(i).Position);
			const FVector N = M.TransformNormal(Verts(i).Normal).SafeNormal();
			const FLOAT I = Light->SampleIntensity(P, N);
			FColor& C = Instance->ColorStream.Colors(i);
			auto Add = [&](BYTE& Channel, FLOAT LightChannel)
			{
				// A channel of 1 at intensity 1 gives 127 after rounding down. Two such lights
				// reach 254 and a third stops at 255 instead of wrapping the byte.
				INT Value = appFloor(LightChannel * 0.5f * I * 255.f);
				Value = Value < 0 ? 0 : Value > 255 ? 255 : Value;
				const INT Sum = INT(Channel) + Value;
				Channel = BYTE(Sum > 255 ? 255 : Sum);
			};
			Add(C.R, Light->Color.X);
			Add(C.G, Light->Color.Y);
			Add(C.B, Light->Color.Z);
		}
		Info.Applied = 1;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Life cycle.
-----------------------------------------------------------------------------*/

void AxProcMesh::Spawned()
{
	CalcMeshData();
}

void AxProcMesh::PostLoad()
{
	guard(AxProcMesh::PostLoad);
	AActor::PostLoad();
	CalcMeshData();
	unguard;
}

void AxProcMesh::PostEditChange()
{
	guard(AxProcMesh::PostEditChange);
	AActor::PostEditChange();
	CalcMeshData();
	unguard;
}

void AxProcMesh::FreeMeshData()
{
	delete MeshData;
	// The null pointer is what TickSprings, RecomputeNormals and ProcPling test before touching
	// the data.
	MeshData = nullptr;
}

void AxProcMesh::Destroy()
{
	guard(AxProcMesh::Destroy);
	FreeMeshData();
	ProcVerts.Empty();
	AActor::Destroy();
	unguard;
}

void AxProcMesh::CalcMeshData()
{
	guard(AxProcMesh::CalcMeshData);
	KickCountdown = 0.f;
	if (!StaticMesh)
	{
		ProcVerts.Empty();
		if (MeshData)
		{
			MeshData->Verts.Empty();
			MeshData->Faces.Empty();
			MeshData->Links.Empty();
			MeshData->Shared.Empty();
			// Forgetting the built mesh makes a later assignment of the same mesh rebuild the
			// emptied tables.
			MeshData->BuiltMesh = nullptr;
		}
		return;
	}
	// The build is keyed on the mesh and the rigid-edge setting. While both are unchanged, the
	// current offsets and velocities are kept.
	if (MeshData && MeshData->BuiltMesh == StaticMesh && MeshData->BuiltRigidEdges == INT(bRigidEdges))
		return;
	if (!MeshData)
		MeshData = new FProcMeshData();
	FProcMeshData& D = *MeshData;
	D.BuiltMesh = StaticMesh;
	D.BuiltRigidEdges = bRigidEdges;
	ProcVerts.Empty();
	D.Verts.Empty();
	D.Faces.Empty();
	D.Links.Empty();

	// A light should be applied exactly when it does not vary, so equal values mean the bake is
	// stale. One stale light is enough, because CalculateLighting redoes them all. This has to
	// precede the vertex loop, which copies the baked colours.
	if (MeshLightingInstance)
		for (INT l = 0; l < MeshLightingInstance->LightInfos.Num(); l++)
			if ((MeshLightingInstance->LightInfos(l).Applied != 0) ==
			    (LightVaries(MeshLightingInstance->LightInfos(l).LightActor) != 0))
			{
				CalculateLighting(StaticMesh, MeshLightingInstance, this);
				break;
			}

	const TArray<FStaticMeshVertex>& Mesh = StaticMesh->VertexStream.Vertices;
	const INT NumVerts = Mesh.Num();
	ProcVerts.AddZeroed(NumVerts);
	D.Verts.AddZeroed(NumVerts);
	const FLOAT KickChance = SafeKickFraction(KickFraction);
	for (INT i = 0; i < NumVerts; i++)
	{
		FProcMeshVertex& PV = ProcVerts(i);
		PV.Position = Mesh(i).Position;
		// The normal starts at zero because RecomputeNormals adds to what is there.
		PV.Normal = FVector(0, 0, 0);
		PV.Color = FColor(255, 255, 255, 255);
		if (MeshLightingInstance && MeshLightingInstance->ColorStream.Colors.Num() > i)
			PV.Color = MeshLightingInstance->ColorStream.Colors(i);
		if (StaticMesh->UVStreams.Num() && StaticMesh->UVStreams(0).UVs.IsValidIndex(i))
		{
			PV.U = StaticMesh->UVStreams(0).UVs(i).U;
			PV.V = StaticMesh->UVStreams(0).UVs(i).V;
		}
		FProcVertData& V = D.Verts(i);
		V.Offset = 0.f;
		V.Velocity = 0.f;
		V.Softness = 1.f;
		V.RestPosition = Mesh(i).Position;
		V.RestNormal = Mesh(i).Normal;
		if (appQRandFraction() <= KickChance)
			V.Velocity = KickSpeed(*this, appQRandFraction());
	}
	// Each weight starts at 1 to count the vertex itself; the link pass adds 1 per link and the
	// result is inverted at the end.
	for (INT i = 0; i < NumVerts; i++)
		D.Verts(i).LinkWeight = 1.f;

	D.Shared.Empty();
	// Vertices that agree in position and normal are paired, and the lower index of each pair is
	// pinned. TickSprings later copies First over Second, so the pair cannot drift apart. All
	// pairs are compared, so 1000 vertices take 499500 tests.
	for (INT i = 0; i < NumVerts; i++)
		for (INT j = i + 1; j < NumVerts; j++)
			if (ProcVerts(i).Position == ProcVerts(j).Position && D.Verts(i).RestNormal == D.Verts(j).RestNormal)
			{
				FProcMeshShared S;
				S.First = _WORD(i);
				S.Second = _WORD(j);
				D.Shared.AddItem(S);
				D.Verts(i).LinkWeight = -1.f;
			}
	GLog->Logf(TEXT("ProcMesh %d shared verts."), D.Shared.Num());

	// Faces: each section read as a triangle list; what the index buffer
	// does not hold stays {0, 0, 0}.
	const TArray<_WORD>& Indices = StaticMesh->IndexBuffer.Indices;
	for (INT s = 0; s < StaticMesh->Sections.Num(); s++)
	{
		const FStaticMeshSection& Section = StaticMesh->Sections(s);
		const INT First = D.Faces.Num();
		D.Faces.AddZeroed(Section.NumTriangles);
		if (!Indices.Num())
			continue;
		// The smaller count bounds the loop, so writes stay within the faces just added for this
		// section.
		const INT Count = Section.NumPrimitives < Section.NumTriangles ? Section.NumPrimitives : Section.NumTriangles;
		for (INT t = 0; t < Count; t++)
		{
			// With FirstIndex 30, triangle 2 reads indices 36 to 38.
			const INT At = INT(Section.FirstIndex) + 3 * t;
			if (At + 2 >= Indices.Num())
				break;
			for (INT c = 0; c < 3; c++)
				D.Faces(First + t).Index[c] = Indices(At + c) < NumVerts ? Indices(At + c) : 0;
		}
	}

	if (bRigidEdges)
	{
		INT Rigid = 0;
		for (INT f = 0; f < D.Faces.Num(); f++)
			for (INT c = 0; c < 3; c++)
			{
				const _WORD A = D.Faces(f).Index[c], B = D.Faces(f).Index[(c + 1) % 3];
				// An edge found in one face only is an open border, and both its ends are pinned.
				// For faces {0, 1, 2} and {0, 2, 3}, edge 0-2 counts 2 and pins nothing, while
				// edge 0-1 counts 1 and pins 0 and 1.
				if (CountEdges(D.Faces, A, B) == 1)
				{
					if (A < NumVerts)
						D.Verts(A).LinkWeight = -1.f;
					if (B < NumVerts)
						D.Verts(B).LinkWeight = -1.f;
					Rigid++;
				}
			}
		GLog->Logf(TEXT("xProcMesh numRigidVerts=%d"), Rigid);
	}

	// Links are made after the pinning above, because an edge between two pinned vertices needs no
	// link and pinned vertices must keep their -1.
	for (INT f = 0; f < D.Faces.Num(); f++)
		for (INT c = 0; c < 3; c++)
		{
			const _WORD A = D.Faces(f).Index[c], B = D.Faces(f).Index[(c + 1) % 3];
			if (A >= NumVerts || B >= NumVerts)
				continue;
			if (IsPinned(D.Verts(A)) && IsPinned(D.Verts(B)))
				continue;
			if (AddUniqueLink(D.Links, A, B, 1.f))
			{
				if (!IsPinned(D.Verts(A)))
					D.Verts(A).LinkWeight += 1.f;
				if (!IsPinned(D.Verts(B)))
					D.Verts(B).LinkWeight += 1.f;
			}
		}
	for (INT i = 0; i < NumVerts; i++)
		if (!IsPinned(D.Verts(i)))
			D.Verts(i).LinkWeight = 1.f / D.Verts(i).LinkWeight;

	// The softness map: a palettised texture read at each vertex's UV.
	UTexture* Map =
	    UV2Material && UV2Material->IsA(UTexture::StaticClass()) ? static_cast<UTexture*>(UV2Material) : nullptr;
	if (Map && Map->Format == TEXF_P8)
	{
		FMipmap* Mip = nullptr;
		// The search takes the first mip that holds data once loaded, which need not be mip 0.
		for (INT m = 0; m < Map->Mips.Num() && !Mip; m++)
		{
			Map->Mips(m).DataArray.Load();
			if (Map->Mips(m).DataArray.Num())
				Mip = &Map->Mips(m);
		}
		// The size product is taken in 64 bits so that large dimensions cannot overflow and pass
		// the test.
		if (!Mip || !Map->Palette || Mip->USize <= 0 || Mip->VSize <= 0 ||
		    SQWORD(Mip->USize) * Mip->VSize > Mip->DataArray.Num())
			GLog->Logf(NAME_Warning, TEXT("%s: its softness map %s has no usable data, ignored"), *GetFullName(),
			           *Map->GetFullName());
		else
			for (INT i = 0; i < NumVerts; i++)
			{
				// Coordinates outside the map are clamped, not tiled: a U of 1.3 on a 64-wide mip
				// gives 83 and is held to 63.
				INT U = appTrunc(ProcVerts(i).U * FLOAT(Mip->USize));
				INT V = appTrunc(ProcVerts(i).V * FLOAT(Mip->VSize));
				U = U < 0 ? 0 : U >= Mip->USize ? Mip->USize - 1 : U;
				V = V < 0 ? 0 : V >= Mip->VSize ? Mip->VSize - 1 : V;
				const BYTE Index = Mip->DataArray(V * Mip->USize + U);
				if (Index >= Map->Palette->Colors.Num())
					continue;
				const FColor C = Map->Palette->Colors(Index);
				const FLOAT R = C.R / 255.f, G = C.G / 255.f, B = C.B / 255.f;
				// Nearly black texels pin the vertex; for the others the red channel alone sets
				// the softness, so a red of 51 gives 0.2.
				if (R + G + B < 0.1f)
					D.Verts(i).LinkWeight = -1.f;
				else
					D.Verts(i).Softness = R;
			}
	}
	RecomputeNormals();
	unguard;
}

void AxProcMesh::RecomputeNormals()
{
	if (!MeshData)
		return;
	const INT NumVerts = ProcVerts.Num();
	for (INT f = 0; f < MeshData->Faces.Num(); f++)
	{
		const _WORD* I = MeshData->Faces(f).Index;
		if (I[0] >= NumVerts || I[1] >= NumVerts || I[2] >= NumVerts)
			continue;
		const FVector Pa = ProcVerts(I[0]).Position, Pb = ProcVerts(I[1]).Position, Pc = ProcVerts(I[2]).Position;
		// The cross product is not normalised, so its length is twice the face's area and larger
		// faces weigh more in the sum. The caller must zero the normals first.
		const FVector N = (Pa - Pb) ^ (Pc - Pb);
		for (INT c = 0; c < 3; c++)
			ProcVerts(I[c]).Normal += N;
	}
}

/*-----------------------------------------------------------------------------
    The step.
-----------------------------------------------------------------------------*/

UBOOL AxProcMesh::TickSprings(FLOAT DeltaTime)
{
	guard(AxProcMesh::TickSprings);
	// The simulation pauses once the mesh has gone undrawn for more than a second, which saves the
	// work for meshes out of view.
	if (!MeshData || !Level || Level->TimeSeconds - LastDrawnTime > 1.f)
		return 0;
	const DWORD StartCycles = appCycles();
	FProcMeshData& D = *MeshData;
	const INT NumVerts = D.Verts.Num() < ProcVerts.Num() ? D.Verts.Num() : ProcVerts.Num();

	KickCountdown -= DeltaTime;
	const FLOAT Kicks = SafeKickFraction(KickFraction);
	if (KickCountdown <= 0.f && Kicks > 0.f && NumVerts > 0)
	{
		KickCountdown = KickInterval1 + appQRandFraction() * (KickInterval1 - KickInterval2);
		// The count is rounded down, so a share of 0.1 of 45 vertices kicks 4, and a small mesh
		// may get none. The same vertex can be drawn twice and then receives both kicks.
		const INT Count = appTrunc(Kicks * FLOAT(NumVerts));
		for (INT k = 0; k < Count; k++)
		{
			const DWORD Index = appQRandIndex(DWORD(NumVerts));
			D.Verts(INT(Index)).Velocity += KickSpeed(*this, appQRandFraction()) * D.Verts(INT(Index)).Softness;
		}
	}

	UBOOL bTouched = 0;
	for (INT t = 0; t < TouchingActors.Num(); t++)
	{
		AActor* Toucher = TouchingActors(t);
		if (!Toucher || Toucher->bDeleteMe)
			continue;
		UPrimitive* Primitive = Toucher->GetPrimitive();
		const FVector Cylinder(Toucher->CollisionRadius, Toucher->CollisionRadius, Toucher->CollisionHeight);
		// An actor without a primitive is represented by the box around its collision cylinder.
		const FBox World = Primitive ? Primitive->GetCollisionBoundingBox(Toucher)
		                             : FBox(Toucher->Location - Cylinder, Toucher->Location + Cylinder);
		const FBox Local = World.TransformBy(WorldToLocal());
		const FVector Corners[2] = {Local.Min, Local.Max};
		// The box is moved into mesh space, where ProcVerts lives, and replaced by a sphere around
		// its corners so that each vertex needs just one distance test.
		const FSphere Sphere(Corners, 2);
		const FVector Centre(Sphere.X, Sphere.Y, Sphere.Z);
		const FLOAT RadiusSquared = Sphere.W * Sphere.W;
		// The negated test also drops a NaN radius, which would otherwise reach the division
		// below.
		if (!(RadiusSquared > 0.f))
			continue;
		FVector Push = Toucher->Velocity;
		// A fifth of the speed is added downwards, so even level movement presses on the sheet: a
		// velocity of (100, 0, 0) pushes with Z = -20.
		Push.Z -= 0.2f * Toucher->Velocity.Size();
		for (INT i = 0; i < NumVerts; i++)
		{
			const FLOAT DistSquared = (ProcVerts(i).Position - Centre).SizeSquared();
			if (!(DistSquared < RadiusSquared))
				continue;
			const FLOAT Scale = PushScale * MaxTouchImpulse * DistSquared / RadiusSquared;
			// The dot product keeps the part of the push along the rest normal, the one direction
			// in which a vertex can move.
			FLOAT Impulse = (Push * Scale) | D.Verts(i).RestNormal;
			Impulse = Impulse < -MaxTouchImpulse  ? -MaxTouchImpulse
			          : Impulse > MaxTouchImpulse ? MaxTouchImpulse
			                                      : Impulse;
			D.Verts(i).Velocity += Impulse * D.Verts(i).Softness;
			bTouched = 1;
		}
	}

	for (INT l = 0; l < D.Links.Num(); l++)
	{
		const FProcMeshLink& L = D.Links(l);
		if (L.A >= NumVerts || L.B >= NumVerts)
			continue;
		FProcVertData &A = D.Verts(L.A), &B = D.Verts(L.B);
		// Offsets stay fixed during this loop and velocities alone change, so a link does not see
		// the effect of earlier ones. With offsets 0 and 4 and weights of 0.25, A gains 1 and B
		// loses 1.
		A.Velocity += (B.Offset - A.Offset) * A.LinkWeight;
		B.Velocity += (A.Offset - B.Offset) * B.LinkWeight;
	}

	UBOOL bMoved = 0;
	if (!FreezeMotion)
	{
		FLOAT Remaining = DeltaTime;
		// The time is held between 0.001 and 0.1 so that a long frame cannot blow up the springs;
		// the negated test sends NaN to the lower bound.
		if (!(Remaining >= 0.001f))
			Remaining = 0.001f;
		if (Remaining > 0.1f)
			Remaining = 0.1f;
		// Slices of at most 0.025 keep the integration stable: 0.06 runs as 0.025, 0.025 and 0.01.
		// The loop ends at 0.0001 so that rounding residue does not cost another step.
		while (Remaining > 0.0001f)
		{
			const FLOAT Step = Remaining < 0.025f ? Remaining : 0.025f;
			Remaining -= Step;
			for (INT i = 0; i < NumVerts; i++)
			{
				FProcVertData& V = D.Verts(i);
				if (IsPinned(V))
					continue;
				// The order matters: the restoring force changes the velocity, damping reduces it,
				// and the offset then uses the new velocity.
				V.Velocity += -V.Offset * Step * RestoreForce * V.Softness;
				V.Velocity *= 1.f - Step * Damping;
				V.Offset += V.Velocity * Step * MoveScale;
				V.Offset = V.Offset < MinOffset ? MinOffset : (V.Offset < MaxOffset ? V.Offset : MaxOffset);
				// The position is rebuilt from the rest pose each time, so rounding errors do not
				// build up in it.
				ProcVerts(i).Position = V.RestPosition + V.RestNormal * V.Offset;
			}
			bMoved = 1;
		}
	}

	if (bMoved || bTouched)
	{
		// RecomputeNormals accumulates, so the normals of the previous step must be cleared first.
		for (INT i = 0; i < ProcVerts.Num(); i++)
			ProcVerts(i).Normal = FVector(0, 0, 0);
		RecomputeNormals();
		// The copy comes after the normals are summed, since each twin has gathered only the faces
		// that use its own index and the seam would otherwise show in the shading.
		for (INT s = 0; s < D.Shared.Num(); s++)
		{
			const FProcMeshShared& S = D.Shared(s);
			if (S.First >= ProcVerts.Num() || S.Second >= ProcVerts.Num())
				continue;
			ProcVerts(S.Second).Position = ProcVerts(S.First).Position;
			ProcVerts(S.Second).Normal = ProcVerts(S.First).Normal;
		}
	}
	GStats.AddDword(GEngineStats.STATS_Particle_Particles, DWORD(NumVerts));
	GStats.AddDword(GEngineStats.STATS_Particle_SpriteSetup, appCycles() - StartCycles);
	return 1;
	unguard;
}

UBOOL AxProcMesh::Tick(FLOAT DeltaTime, ELevelTick TickType)
{
	guard(AxProcMesh::Tick);
	TickSprings(DeltaTime);
	return AActor::Tick(DeltaTime, TickType);
	unguard;
}

/*-----------------------------------------------------------------------------
    Pokes.
-----------------------------------------------------------------------------*/

void AxProcMesh::ProcPling(const FVector& Position, FLOAT Strength, FLOAT Radius, FVector& HitLocation,
                           FVector& HitNormal)
{
	guard(AxProcMesh::ProcPling);
	// Both outputs are filled before the early returns, so the caller gets defined values even
	// when there is no mesh data.
	HitLocation = Position;
	HitNormal = FVector(0, 0, 1);
	if (!MeshData || !MeshData->Verts.Num())
		return;
	const INT NumVerts = MeshData->Verts.Num() < ProcVerts.Num() ? MeshData->Verts.Num() : ProcVerts.Num();
	if (!NumVerts)
		return;
	const FVector L = WorldToLocal().TransformFVector(Position);
	// A radius of 0 pokes just the nearest vertex.
	if (Radius == 0.f)
	{
		INT Best = 0;
		FLOAT BestDist = 10000000.f;
		for (INT i = 0; i < NumVerts; i++)
		{
			const FLOAT Dist = (ProcVerts(i).Position - L).SizeSquared();
			if (Dist < BestDist)
			{
				BestDist = Dist;
				Best = i;
			}
		}
		// The poke moves the offset, not the velocity; with a strength of 2 and a PushScale of 0.5
		// it drops by 1. The next unfrozen step limits it to MinOffset and MaxOffset.
		MeshData->Verts(Best).Offset -= Strength * PushScale;
		return;
	}
	const FLOAT RadiusSquared = Radius * Radius;
	for (INT i = 0; i < NumVerts; i++)
	{
		const FLOAT Dist = (ProcVerts(i).Position - L).SizeSquared();
		if (Dist < RadiusSquared)
			MeshData->Verts(i).Offset -= Strength * PushScale * Dist / RadiusSquared;
	}
	unguard;
}

void AxProcMesh::execProcPling(FFrame& Stack, void* /*Result*/)
{
	FVector Position(0, 0, 0);
	// Parameters must be read in the order the script call wrote them, with P_FINISH after the
	// last and before the call.
	Stack.Step(Stack.Object, &Position);
	P_GET_FLOAT(Strength);
	P_GET_FLOAT(Radius);
	ZR_P_GET_REF(FVector, HitLocation, FVector(0, 0, 0));
	ZR_P_GET_REF(FVector, HitNormal, FVector(0, 0, 0));
	P_FINISH;
	ProcPling(Position, Strength, Radius, *HitLocation, *HitNormal);
}

namespace
{
const Native GProcPling = ZR_NATIVE(AxProcMesh, execProcPling);
} // namespace

void* appFindEngineProcMeshNative(const TCHAR* Name)
{
	// The result points to a static object, so the caller must not free it; any other name, or
	// null, gives null.
	if (Name && appStrcmp(Name, TEXT("intAxProcMeshexecProcPling")) == 0)
		return const_cast<Native*>(&GProcPling);
	return nullptr;
}
