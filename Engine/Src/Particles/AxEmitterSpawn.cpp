// Legacy particles are born: the source shapes (sphere, line, ring, radial
// shells and balls, static-mesh surfaces through the shared triangle cache
// and its octree, the owner's skeleton), their ranges of life, size, mass,
// colour, frame and spin, and the branch spawner's forked chains.
#include "AxEmitter.h"
#include "ZrParticlesPrivate.h"
#include "ZrLevel.h"
#include "ZrMesh.h"
#include "ZrStaticMesh.h"

#include <cmath>

namespace
{
// Draws once even when both ends are equal. A range of 2 to 6 with a draw of 0.25 gives 3, and a
// reversed range simply runs the other way.
FLOAT PclSpawnRange(const FRange& R)
{
	return R.Min + (R.Max - R.Min) * appQRandFraction();
}

// A point on the unit sphere from two draws (z first).
FVector PclUnitSphere()
{
	// Spreading the height evenly, not the polar angle, keeps points from crowding at the poles. Q
	// is floored at 0 so the square root gets no negative argument; at Z = 1 the result is (0, 0,
	// 1).
	const FLOAT Z = 2.f * appQRandFraction() - 1.f;
	const FLOAT Theta = 2.f * FLOAT(PI) * appQRandFraction();
	const FLOAT Q = 1.f - Z * Z;
	const FLOAT S = Q > 0.f ? appSqrt(Q) : 0.f;
	return FVector(S * FLOAT(std::cos(Theta)), S * FLOAT(std::sin(Theta)), Z);
}

// The engine's rand() as 2·rand()/max − 1.
FLOAT PclSignedRand()
{
	return 2.f * FLOAT(appRand()) / FLOAT(ZR_RAND_MAX) - 1.f;
}

// Rejection draws are bounded: after this many the last one is taken.
constexpr INT PCL_MAX_REJECTIONS = 1000;

// F can exceed 1 because the caller multiplies its draw by ScaleGlow, so the result is clamped
// rather than left to wrap in the byte. With ends 100 and 200, F = 1.5 gives 250 and F = 2 gives
// 300, stored as 255. The subtraction is done in floats, so Min may be above Max.
BYTE PclByteChannel(BYTE Min, BYTE Max, FLOAT F)
{
	const INT V = appTrunc(FLOAT(Min) + (FLOAT(Max) - FLOAT(Min)) * F);
	return BYTE(V < 0 ? 0 : V > 255 ? 255 : V);
}

// Packs degrees into a signed byte at 127 steps per 360 degrees. 90 gives 31.75, cut to 31; -90
// gives -31, whose low eight bits (225) read back as -31 in the signed type.
SBYTE PclSpinByte(FLOAT Degrees)
{
	const INT V = appTrunc(Degrees * 127.f / 360.f);
	return SBYTE(BYTE(DWORD(V) & 0xFF));
}

// The owner's skeleton: a point along a bone (mesh-space joints through the
// instance's mesh-to-world frame), false without a skeletal owner.
UBOOL PclSkeletonPoint(AxEmitter* E, FVector& Out)
{
	AActor* Owner = E->Owner;
	if (!Owner || !Owner->Mesh || !Owner->Mesh->IsA(USkeletalMesh::StaticClass()))
		return 0;
	UMeshInstance* Instance = Owner->Mesh->MeshGetInstance(Owner);
	if (!Instance)
		return 0;
	TArray<FVector> Joints;
	// Joints come in pairs, a position and then the offset to the parent joint. Fewer than two
	// entries would make Bones 0 and the modulo below divide by zero.
	if (!appGetMeshJointsAndNormals(Owner, &Joints) || Joints.Num() < 2)
		return 0;
	const INT Bones = Joints.Num() / 2;
	// One draw: the joint data holds no bone scales to reject by.
	const INT B = appRand() % Bones;
	const FMatrix ToWorld = Instance->MeshToWorld();
	const FVector Bone = ToWorld.TransformFVector(Joints(B * 2));
	// Bone 0 has no parent here, so both ends coincide and the point falls on the joint itself.
	const FVector Parent = B > 0 ? ToWorld.TransformFVector(Joints(B * 2) + Joints(B * 2 + 1)) : Bone;
	const FLOAT T = FLOAT(appRand()) / FLOAT(ZR_RAND_MAX);
	Out = Bone + (Parent - Bone) * T;
	// Out is already written when this returns false, so a caller may use it only after a true
	// return.
	return appIsFinite(Out);
}
} // namespace

// The three turns don't commute: each works on the result of the one before. Yaw turns X towards Y
// and pitch turns X towards Z, so a quarter turn of yaw takes (1, 0, 0) to (0, 1, 0).
FVector appPclRotate(const FRotator& R, const FVector& P)
{
	// Roll about X, then pitch about Y, then yaw about Z.
	const FLOAT CR = GMath.CosTab(R.Roll), SR = GMath.SinTab(R.Roll);
	const FLOAT CP = GMath.CosTab(R.Pitch), SP = GMath.SinTab(R.Pitch);
	const FLOAT CY = GMath.CosTab(R.Yaw), SY = GMath.SinTab(R.Yaw);
	FVector V(P.X, P.Y * CR + P.Z * SR, P.Z * CR - P.Y * SR);
	V = FVector(V.X * CP - V.Z * SP, V.Y, V.X * SP + V.Z * CP);
	return FVector(V.X * CY - V.Y * SY, V.X * SY + V.Y * CY, V.Z);
}

// Rotates first and then moves. P is an offset in the actor's own axes, and no draw scale is
// applied.
FVector appPclLocalToWorld(const AActor* Actor, const FVector& P)
{
	return Actor->Location + appPclRotate(Actor->Rotation, P);
}

/*-----------------------------------------------------------------------------
    InitParticle.
-----------------------------------------------------------------------------*/

void AxEmitter::InitParticle(INT Index)
{
	// Fills one slot in ten ordered steps, doing nothing when the index is out of range. The
	// source sets place and speed before the owner's velocity is added, and the random frame of
	// step 9 replaces whatever step 5 chose.
	guard(AxEmitter::InitParticle);
	FParticleTArray* Array = GetParticles();
	if (!Array || Index < 0 || Index >= Array->Num())
		return;
	ParticleT& P = (*Array)(Index);
	// 1.
	const FVector SavedLocation = Location;
	// In local space the emitter stands at the origin while the particle is made, so the location
	// comes out relative to it. Location is put back at the end; a return added between the two
	// would leave the emitter at the origin.
	if (bLocalSpace)
		Location = FVector(0, 0, 0);
	const FVector L = Location;
	// 2.
	switch (SpawnSource)
	{
	case PSS_Sphere:
	{
		// Place and direction use separate sphere draws, so where a particle starts says nothing
		// about where it heads. Points lie on the surface of an ellipsoid whose half axes are
		// SpawnExtent, not inside it.
		const FLOAT S = PclSpawnRange(ParticleSpeed);
		const FVector U1 = PclUnitSphere();
		const FVector U2 = PclUnitSphere();
		P.Location = L + U2 * SpawnExtent;
		P.Velocity = (EmitDirection + U1 * DirectionSpread) * S;
		break;
	}
	case PSS_Ring:
	{
		// Pairs outside the unit disc are redrawn so that the corners of the square don't favour
		// some angles, then the pair is pushed out to the rim: (0.3, 0.4) has length 0.5 and
		// becomes (0.6, 0.8). The ring lies across the actor's X axis. A draw of exactly (0, 0)
		// gives a particle at the centre with no speed.
		const FLOAT S = PclSpawnRange(ParticleSpeed);
		FLOAT Y = 0.f, Z = 0.f;
		for (INT n = 0; n < PCL_MAX_REJECTIONS; n++)
		{
			Y = PclSignedRand();
			Z = PclSignedRand();
			if (Y * Y + Z * Z <= 1.f)
				break;
		}
		const FLOAT Len = appSqrt(Y * Y + Z * Z);
		const FVector D = appPclRotate(Rotation, Len > 0.f ? FVector(0, Y / Len, Z / Len) : FVector(0, 0, 0));
		P.Location = L + D * SpawnExtent;
		P.Velocity = D * S;
		break;
	}
	case PSS_SphereRadial:
	{
		const FLOAT S = PclSpawnRange(ParticleSpeed);
		// The same unit vector gives both the place and the heading, so particles fly straight out
		// from the centre.
		const FVector U = PclUnitSphere();
		P.Location = L + U * SpawnExtent;
		P.Velocity = U * S;
		break;
	}
	case PSS_BallRadial:
	{
		const FLOAT S = PclSpawnRange(ParticleSpeed);
		// Draws in a cube, rejects what lies outside the unit ball and normalises the rest, so
		// these particles also start on the shell. If the bound is reached, the last draw is
		// normalised like any other.
		FVector D(0, 0, 0);
		for (INT n = 0; n < PCL_MAX_REJECTIONS; n++)
		{
			D = FVector(PclSignedRand(), PclSignedRand(), PclSignedRand());
			if (D.SizeSquared() <= 1.f)
				break;
		}
		const FLOAT Len = D.Size();
		D = Len > 0.f ? D / Len : FVector(0, 0, 0);
		P.Location = L + D * SpawnExtent;
		P.Velocity = D * S;
		break;
	}
	case PSS_Line:
	{
		const FLOAT T = appQRandFraction();
		// In local space TargetPoint is used as an offset from the emitter, and otherwise as a
		// world position. The unit sphere offset then thickens the line by SpawnExtent.
		const FVector Base = bLocalSpace ? TargetPoint * T : L + (TargetPoint - L) * T;
		const FVector U = PclUnitSphere();
		P.Location = Base + U * SpawnExtent;
		break;
	}
	case PSS_StaticMesh:
		if (SourceMeshActor)
		{
			const FLOAT S = PclSpawnRange(ParticleSpeed);
			// Result starts at the emitter's own place because the call leaves it alone when it
			// finds no triangle. SpawnExtent has two other meanings here: X is the search radius
			// and Z lifts the particle afterwards.
			FVector Result = L;
			GetRandStaticMeshVertex(Result, SourceMeshActor, L, SpawnExtent.X);
			P.Location = Result;
			P.Location.Z += SpawnExtent.Z;
			const FVector U = PclUnitSphere();
			P.Velocity = (EmitDirection + U * DirectionSpread) * S;
		}
		break;
	case PSS_OwnerSkeleton:
	{
		FVector Point;
		if (PclSkeletonPoint(this, Point))
		{
			const FLOAT S = PclSpawnRange(ParticleSpeed);
			const FVector U = PclUnitSphere();
			// Owner can be used without a test because PclSkeletonPoint returns true only with
			// one. The last term carries over the emitter's offset from its owner.
			P.Location = Point + U * SpawnExtent + (L - Owner->Location);
			const FVector U2 = PclUnitSphere();
			P.Velocity = (EmitDirection + U2 * DirectionSpread) * S;
		}
		break;
	}
	default:
		break;
	}
	// 3.
	if (Owner && OwnerVelocityScale > 0.f)
		P.Velocity += Owner->Velocity * OwnerVelocityScale;
	// 4.
	P.Delay = PclSpawnRange(SpawnDelay);
	P.Life = PclSpawnRange(ParticleLife);
	// A life of 0 gives no inverse span.
	P.InvLifeSpan = P.Life != 0.f && appIsFinite(1.f / P.Life) ? 1.f / P.Life : 0.f;
	P.Size = PclSpawnRange(ParticleSize);
	P.Mass = PclSpawnRange(ParticleMass);
	// 5.
	if (bBlendFrames)
		P.Frame = 0;
	else
	{
		// A LastFrame below 1 truncates to 0 and gives frame 0 without a draw, so the index call
		// isn't asked to choose from an empty range.
		const INT N = appTrunc(LastFrame);
		P.Frame = N > 0 ? BYTE(appQRandIndex(DWORD(N))) : 0;
	}
	// 6.
	const FColor& C0 = ParticleColor[0];
	const FColor& C1 = ParticleColor[1];
	if (C0 == C1)
		P.Color = C0;
	else
	{
		// One draw serves the four channels, which keeps the colour on the straight line between
		// the two ends. Equal ends skip both the draw and ScaleGlow.
		const FLOAT F = appQRandFraction() * ScaleGlow;
		P.Color.R = PclByteChannel(C0.R, C1.R, F);
		P.Color.G = PclByteChannel(C0.G, C1.G, F);
		P.Color.B = PclByteChannel(C0.B, C1.B, F);
		P.Color.A = PclByteChannel(C0.A, C1.A, F);
	}
	// 7.
	if (bRandomRotation)
	{
		// The mask keeps 0 to 32767, which is half a turn in rotator units of 65536 to the circle.
		P.Rotation.Yaw = INT(appQRandIndex(0x80000000u) & 0x7FFF);
		P.Rotation.Pitch = INT(appQRandIndex(0x80000000u) & 0x7FFF);
		P.Rotation.Roll = INT(appQRandIndex(0x80000000u) & 0x7FFF);
	}
	else if (DrawStyle != PDS_Mesh)
		P.Rotation = FRotator(0, 0, 0);
	else if (bLocalSpace)
		P.Rotation.Roll = Rotation.Roll;
	else
		P.Rotation = Rotation;
	// 8.
	if (SpinRate.Min == 0.f && SpinRate.Max == 0.f)
	{
		P.Spin = 0.f;
		P.AxisSpin[0] = P.AxisSpin[1] = P.AxisSpin[2] = 0;
	}
	else
	{
		// Degrees become rotator units: 90 gives 16383.75, cut to 16383. Spin and the three axis
		// bytes are separate draws from the same range, so they generally differ.
		P.Spin = FLOAT(appTrunc(PclSpawnRange(SpinRate) * 65535.f / 360.f));
		for (INT a = 0; a < 3; a++)
			P.AxisSpin[a] = PclSpinByte(PclSpawnRange(SpinRate));
	}
	// 9.
	if (bRandomFrame)
		P.Frame = BYTE(appQRandIndex(0x80000000u) & 7);
	// 10.
	LiveParticles++;
	// Links this particle to the one spawned before it, so LastSpawned must be read before the
	// next line replaces it. Only the low 16 bits are kept, and -1 stays -1.
	P.PrevIndex = SWORD(_WORD(DWORD(LastSpawned) & 0xFFFF));
	LastSpawned = Index;
	if (bLocalSpace)
		Location = SavedLocation;
	unguard;
}

/*-----------------------------------------------------------------------------
    The source mesh.
-----------------------------------------------------------------------------*/

void GetRandStaticMeshVertex(FVector& Result, AStaticMeshActor* Actor, FVector Origin, FLOAT Radius)
{
	// Picks a point on a triangle of the actor's mesh near Origin. Two caches make repeated calls
	// cheap: the triangle data and octree, kept per mesh, and the list of nearby triangles, kept
	// per origin and radius. Both outlive the call and are shared by its callers. An early return
	// leaves Result as the caller set it.
	guard(GetRandStaticMeshVertex);
	// 1.
	UStaticMesh* Mesh = Actor ? Actor->StaticMesh : nullptr;
	if (!Mesh)
		return;
	// A radius of 0 stands for the default of 600, not for an empty search.
	if (Radius == 0.f)
		Radius = 600.f;
	if (!appIsFinite(Radius) || !appIsFinite(Origin))
		return;
	// 2.
	if (cachedMesh != Mesh || !cachedTriData.Num())
	{
		cachedMesh = Mesh;
		// The triangles are a lazily loaded array, so they must be loaded before their count is
		// read.
		Mesh->SourceTriangles.Load();
		const INT NumTris = Mesh->SourceTriangles.Num();
		// The old index list and tree items number triangles of the previous mesh, so they are
		// cleared together with the data. The new entries are zeroed and keep the mesh's own
		// numbering, even for triangles skipped below.
		cachedTriIndex.Empty();
		cachedTriData.Empty(NumTris);
		cachedTriData.AddZeroed(NumTris);
		cachedMaxArea = -99999.9f;
		cachedOctTree.DestroyChildren();
		cachedOctTree.Items.Empty();
		// The root holds every finite triangle (a damaged bounding box
		// need not).
		FBox Root(0);
		for (INT k = 0; k < NumTris; k++)
			for (INT v = 0; v < 3; v++)
				if (appIsFinite(Mesh->SourceTriangles(k).Vertices[v]))
					Root += Mesh->SourceTriangles(k).Vertices[v];
		cachedOctTree.Bounds = Root;
		for (INT k = 0; k < NumTris; k++)
		{
			const FStaticMeshTriangle& T = Mesh->SourceTriangles(k);
			if (!appIsFinite(T.Vertices[0]) || !appIsFinite(T.Vertices[1]) || !appIsFinite(T.Vertices[2]))
				continue;
			const FBox Box(T.Vertices, 3);
			PclSourceTri& D = cachedTriData(k);
			D.Center = Box.GetCenter();
			// Squared half diagonal of the box, a bound on how far the triangle reaches from
			// Center. A flat box of 6 by 8 gives 9 + 16 = 25.
			D.RadiusSq = (D.Center - Box.Max).SizeSquared();
			// Half the length of the cross product of two edges is the area. The loop below
			// divides by the largest area, which puts the weights in 0 to 1 for use as a chance of
			// acceptance.
			D.AreaWeight = ((T.Vertices[0] - T.Vertices[1]) ^ (T.Vertices[2] - T.Vertices[1])).Size() * 0.5f;
			if (D.AreaWeight > cachedMaxArea)
				cachedMaxArea = D.AreaWeight;
			INT Depth = 0, MaxDepth = 16;
			// A triangle for which no node is returned gets no place in the tree, so the search
			// below cannot find it.
			if (OctNode<INT>* Node = cachedOctTree.GetContainingNode(Box, Depth, MaxDepth))
				Node->Items.AddItem(k);
		}
		// All-zero areas weigh 1.
		for (INT k = 0; k < NumTris; k++)
			cachedTriData(k).AreaWeight = cachedMaxArea > 0.f ? cachedTriData(k).AreaWeight / cachedMaxArea : 1.f;
	}
	// 3.
	const INT Previous = cachedTriIndex.Num();
	if (Origin != cachedOrigin || Radius != cachedRadius)
	{
		cachedOrigin = Origin;
		cachedRadius = Radius;
		// Mesh points and world points differ here by the actor's Location alone; the last step
		// adds the same shift back.
		const FVector LocalPoint = Origin - Actor->Location;
		TArray<OctNode<INT>*> Nodes;
		cachedOctTree.ExtentMark(LocalPoint, FVector(Radius, Radius, Radius), Nodes);
		TArray<INT> Found;
		for (INT n = 0; n < Nodes.Num(); n++)
			for (INT i = 0; i < Nodes(n)->Items.Num(); i++)
			{
				const INT k = Nodes(n)->Items(i);
				// The nodes give only a coarse choice, so each triangle is tested again. The
				// squares are added, not the lengths: a radius of 3 and a triangle radius of 4
				// accept centres nearer than 5, not 7.
				if (k >= 0 && k < cachedTriData.Num() &&
				    (cachedTriData(k).Center - LocalPoint).SizeSquared() < Radius * Radius + cachedTriData(k).RadiusSq)
					Found.AddItem(k);
			}
		// Only a query that finds some replaces the list.
		if (Found.Num())
		{
			cachedTriIndex.Empty(Previous > Found.Num() ? Previous : Found.Num());
			for (INT i = 0; i < Found.Num(); i++)
				cachedTriIndex.AddItem(Found(i));
		}
	}
	// 4.
	if (Previous == 0 || !cachedTriIndex.Num())
		return;
	// 5.
	const FLOAT R1 = appQRandFraction(), R2 = appQRandFraction();
	// The weights add up to 1 and none is negative for draws in 0 to 1, so the point stays on the
	// triangle. Draws of 0.5 and 0.5 give 0.5, 0.25 and 0.25.
	const FLOAT W0 = 1.f - R1, W1 = R1 * R2, W2 = R1 - R1 * R2;
	INT Pick = cachedTriIndex(INT(appQRandIndex(DWORD(cachedTriIndex.Num()))));
	// Accepts a triangle with a chance equal to its relative area, so one of weight 0.25 passes
	// about one time in four. After ten refusals the last pick is used untested, which bounds the
	// loop.
	for (INT Try = 0; Try < 10; Try++)
	{
		if (appQRandFraction() <= cachedTriData(Pick).AreaWeight)
			break;
		Pick = cachedTriIndex(INT(appQRandIndex(DWORD(cachedTriIndex.Num()))));
	}
	if (Pick < 0 || Pick >= Mesh->SourceTriangles.Num())
		return;
	// 6.
	const FStaticMeshTriangle& T = Mesh->SourceTriangles(Pick);
	Result = Actor->Location + T.Vertices[0] * W0 + T.Vertices[1] * W1 + T.Vertices[2] * W2;
	unguard;
}

/*-----------------------------------------------------------------------------
    Branches.
-----------------------------------------------------------------------------*/

void SpawnBranchParticles(AxEmitter* E, INT* Slots, INT Count)
{
	// Builds a jagged line from the emitter to TargetPoint, with side forks, out of the slots
	// given. The particles form chains through PrevIndex, which here leads to the next point along
	// the chain. The slot numbers are checked before anything is written, so one bad number spawns
	// nothing.
	guard(SpawnBranchParticles);
	FParticleTArray* Array = E->GetParticles();
	if (!Array || Count < 2)
		return;
	const INT NumSlots = Array->Num();
	for (INT i = 0; i < Count; i++)
		if (Slots[i] < 0 || Slots[i] >= NumSlots)
			return;
	const FVector D = E->TargetPoint - E->Location;
	const FLOAT N = D.Size();
	const FVector Dir = N > 0.f ? D / N : FVector(0, 0, 0);
	const FLOAT Life = E->ParticleLife.Min;
	const FLOAT Size = E->ParticleSize.Min;
	// ExtraSpriteSize serves here as the chance that a new point starts a fork.
	const FLOAT Probability = E->ExtraSpriteSize;
	E->LiveParticles += Count;
	// Clears the slot, so fields not set here, such as Velocity, are zero. AxisSpin[0] is no spin
	// in a chain: it is 1 on a chain's first point and 0 on the others. A Prev of -1 ends the
	// chain.
	auto Write = [&](INT Slot, const FVector& At, INT bStart, INT Prev)
	{
		ParticleT& P = (*Array)(Slot);
		appMemzero(&P, sizeof(P));
		P.Life = Life;
		P.InvLifeSpan = Life != 0.f && appIsFinite(1.f / Life) ? 1.f / Life : 0.f;
		P.Size = Size;
		P.Location = At;
		P.Color = FColor(255, 255, 255, 255);
		P.AxisSpin[0] = SBYTE(bStart);
		P.PrevIndex = SWORD(Prev);
	};
	Write(Slots[0], E->Location, 1, Slots[1]);
	Write(Slots[1], E->TargetPoint, 0, -1);
	INT Next = 2;
	// Each pass walks the main chain; at most Count steps a pass.
	while (Next < Count)
	{
		// Each step puts one new point between A and B and moves on to B, so a pass roughly
		// doubles the chain: 0-1 becomes 0-2-1, and then 0-3-2-4-1.
		INT A = Slots[0];
		INT Steps = 0;
		while (Next < Count && Steps++ < Count)
		{
			const INT B = (*Array)(A).PrevIndex;
			if (B < 0 || B >= NumSlots)
				break;
			const FVector PA = (*Array)(A).Location, PB = (*Array)(B).Location;
			const INT New = Slots[Next++];
			// Lands 40 to 60 per cent of the way along the segment and is then pushed aside by up
			// to SpawnExtent on each axis.
			const FVector At = PA + (PB - PA) * (0.4f + 0.2f * appQRandFraction()) + PclUnitSphere() * E->SpawnExtent;
			Write(New, At, 0, B);
			(*Array)(A).PrevIndex = SWORD(New);
			// A fork uses two slots, and asking for three leaves at least one to go on refining
			// the main chain. No main link leads into a fork, so later passes don't divide it.
			if (appQRandFraction() < Probability && Count - Next >= 3)
			{
				const INT Start = Slots[Next++], End = Slots[Next++];
				// The random part of the fork grows with the whole distance: with N = 200 and a
				// spread of 1 it is 20 units long, on top of one unit along Dir.
				const FVector Tip = At + Dir + PclUnitSphere() * E->DirectionSpread * N * 0.1f;
				Write(Start, At, 1, End);
				Write(End, Tip, 0, -1);
			}
			A = B;
		}
	}
	unguard;
}
