// The BSP kit.
#include "BspKit.h"

namespace
{
constexpr FLOAT KIT_POINT_TOLERANCE = 0.01f;
constexpr FLOAT KIT_FACE_SIZE = 16384.f;
// The solid around a room reaches this far from the origin on each axis.
constexpr FLOAT KIT_WORLD_HALF = 32768.f;

// Index of an equal vector (within the tolerance) in Pool, appended when
// there is none.
INT PoolIndex(TTransArray<FVector>& Pool, const FVector& V)
{
	for (INT i = 0; i < Pool.Num(); i++)
	{
		const FVector D = Pool(i) - V;
		if (appFabs(D.X) < KIT_POINT_TOLERANCE && appFabs(D.Y) < KIT_POINT_TOLERANCE &&
		    appFabs(D.Z) < KIT_POINT_TOLERANCE)
			return i;
	}
	return Pool.AddItem(V);
}

// A large square on Plane whose winding agrees with the plane's normal.
FPoly BigFace(const FPlane& Plane)
{
	const FVector N = Plane;
	const FVector Ref = appFabs(N.Z) < 0.9f ? FVector(0, 0, 1) : FVector(1, 0, 0);
	const FVector U = (N ^ Ref).SafeNormal();
	FVector V = (N ^ U).SafeNormal();
	const FVector C = N * Plane.W;
	FPoly P;
	P.NumVertices = 4;
	P.Vertices[0] = C - U * KIT_FACE_SIZE - V * KIT_FACE_SIZE;
	P.Vertices[1] = C + U * KIT_FACE_SIZE - V * KIT_FACE_SIZE;
	P.Vertices[2] = C + U * KIT_FACE_SIZE + V * KIT_FACE_SIZE;
	P.Vertices[3] = C - U * KIT_FACE_SIZE + V * KIT_FACE_SIZE;
	if ((((P.Vertices[1] - P.Vertices[0]) ^ (P.Vertices[2] - P.Vertices[0])) | N) < 0.f)
		P.Reverse();
	P.Normal = N;
	P.Base = P.Vertices[0];
	return P;
}

// A hull's box after its run: Min X, Y, Z, then Max X, Y, Z, as floats.
void PutBox(TArray<INT>& Hulls, const FBox& Box)
{
	const FLOAT F[6] = {Box.Min.X, Box.Min.Y, Box.Min.Z, Box.Max.X, Box.Max.Y, Box.Max.Z};
	for (FLOAT V : F)
	{
		INT I;
		appMemcpy(&I, &V, sizeof(I));
		Hulls.AddItem(I);
	}
}
FLOAT GetFloat(const TArray<INT>& Hulls, INT Index)
{
	FLOAT F;
	appMemcpy(&F, &Hulls(Index), sizeof(F));
	return F;
}
} // namespace

const TCHAR* appBspKitShapeName(EBspKitShape Shape)
{
	switch (Shape)
	{
	case BSPKIT_Room:
		return TEXT("Room");
	case BSPKIT_RoomUnzoned:
		return TEXT("RoomUnzoned");
	case BSPKIT_Box:
		return TEXT("Box");
	case BSPKIT_Wedge:
		return TEXT("Wedge");
	default:
		return TEXT("None");
	}
}

UBOOL appBspKitShapeIsRoom(EBspKitShape Shape)
{
	return Shape == BSPKIT_Room || Shape == BSPKIT_RoomUnzoned;
}

TArray<FPlane> appBspKitShapePlanes(EBspKitShape Shape)
{
	TArray<FPlane> P;
	switch (Shape)
	{
	case BSPKIT_Room:
	case BSPKIT_RoomUnzoned:
		// Facing in: the front of each wall is the room.
		P.AddItem(FPlane(1, 0, 0, -512));
		P.AddItem(FPlane(-1, 0, 0, -512));
		P.AddItem(FPlane(0, 1, 0, -512));
		P.AddItem(FPlane(0, -1, 0, -512));
		P.AddItem(FPlane(0, 0, 1, -256));
		P.AddItem(FPlane(0, 0, -1, -256));
		break;
	case BSPKIT_Box:
		P.AddItem(FPlane(1, 0, 0, 192));
		P.AddItem(FPlane(-1, 0, 0, -64));
		P.AddItem(FPlane(0, 1, 0, 160));
		P.AddItem(FPlane(0, -1, 0, 32));
		P.AddItem(FPlane(0, 0, 1, 16));
		P.AddItem(FPlane(0, 0, -1, 80));
		break;
	case BSPKIT_Wedge:
	{
		// Base -200..-40 in X, -100..100 in Y, floor at Z = -64, ridge along
		// Y at X = -120, Z = 16.
		const FVector Left = FVector(-80, 0, 80).SafeNormal();
		const FVector Right = FVector(80, 0, 80).SafeNormal();
		P.AddItem(FPlane(Left, Left | FVector(-120, 0, 16)));
		P.AddItem(FPlane(Right, Right | FVector(-120, 0, 16)));
		P.AddItem(FPlane(0, 1, 0, 100));
		P.AddItem(FPlane(0, -1, 0, 100));
		P.AddItem(FPlane(0, 0, -1, 64));
		break;
	}
	default:
		break;
	}
	return P;
}

UModel* appBspKitBuildConvex(UObject* Outer, const TCHAR* Name, const TArray<FPlane>& Planes, UBOOL bRoom,
                             INT NumZones, FString& Error)
{
	guard(appBspKitBuildConvex);
	const INT N = Planes.Num();
	if (N < 4 || N > MAX_HULL_REFS - 1)
	{
		Error = FString::Printf(TEXT("%i planes make no convex body the kit builds"), N);
		return nullptr;
	}
	// The faces: each plane's square clipped to the inside of the others
	// (the front of a room's planes, the back of a brush's).
	TArray<FPoly> Faces;
	for (INT i = 0; i < N; i++)
	{
		FPoly Face = BigFace(Planes(i));
		for (INT j = 0; j < N && Face.NumVertices; j++)
		{
			if (j == i)
				continue;
			const FVector Normal = bRoom ? FVector(Planes(j)) : -FVector(Planes(j));
			Face.Split(Normal, FVector(Planes(j)) * Planes(j).W);
		}
		if (Face.NumVertices < 3 || Face.Fix() < 3)
		{
			Error = FString::Printf(TEXT("plane %i leaves no face"), i);
			return nullptr;
		}
		Face.Normal = Planes(i);
		Face.Base = Face.Vertices[0];
		Face.TextureU = Face.TextureV = FVector(0, 0, 0);
		if (Face.Finalize(1) != 0)
		{
			Error = FString::Printf(TEXT("face %i does not finalize"), i);
			return nullptr;
		}
		Face.BrushPolyIndex = i;
		Faces.AddItem(Face);
	}

	UModel* Model =
	    static_cast<UModel*>(UObject::StaticConstructObject(UModel::StaticClass(), Outer, FName(Name), RF_Public));
	Model->EmptyModel(1, 0);
	Model->Polys = static_cast<UPolys*>(
	    UObject::StaticConstructObject(UPolys::StaticClass(), Outer, FName(*(FString(Name) + TEXT("Polys"))),
	                                   RF_Public | RF_Undoable));
	Model->RootOutside = bRoom ? 0 : 1;
	Model->NumZones = NumZones;
	if (bRoom)
	{
		FLeaf Leaf;
		Leaf.Zone = NumZones ? 1 : 0;
		Leaf.LightList = INDEX_NONE;
		Leaf.SecondList = INDEX_NONE;
		Leaf.Mask = 0;
		Model->Leaves.AddItem(Leaf);
	}

	TArray<FVector> AllPoints;
	for (INT i = 0; i < N; i++)
	{
		const FPoly& Face = Faces(i);
		Model->Polys->Element.AddItem(Face);

		FBspSurf Surf;
		Surf.PolyFlags = Face.PolyFlags;
		Surf.NormalIndex = PoolIndex(Model->Vectors, Face.Normal);
		Surf.TextureUIndex = PoolIndex(Model->Vectors, Face.TextureU);
		Surf.TextureVIndex = PoolIndex(Model->Vectors, Face.TextureV);
		Surf.BasePointIndex = PoolIndex(Model->Points, Face.Base);
		Surf.BrushPolyIndex = i;
		Surf.Plane = Planes(i);
		const INT SurfIndex = Model->Surfs.AddItem(Surf);

		FBspNode Node;
		Node.Plane = Planes(i);
		Node.ZoneMask = NumZones ? 0x3 : 0x1;
		Node.SurfaceIndex = SurfIndex;
		Node.VertexPoolIndex = Model->Verts.Num();
		Node.NumVertices = BYTE(Face.NumVertices);
		for (INT v = 0; v < Face.NumVertices; v++)
		{
			FVert Vert;
			Vert.PointIndex = PoolIndex(Model->Points, Face.Vertices[v]);
			Vert.SideLink = INDEX_NONE;
			Model->Verts.AddItem(Vert);
			AllPoints.AddItem(Face.Vertices[v]);
		}
		Node.SphereBound = FSphere(Face.Vertices, Face.NumVertices);
		const INT Next = i + 1 < N ? i + 1 : INDEX_NONE;
		if (bRoom)
		{
			// Front chain: the front of the last wall is the room's leaf.
			Node.Children[1] = Next;
			Node.Leaves[1] = Next == INDEX_NONE ? 0 : INDEX_NONE;
			Node.Zones[0] = 0;
			Node.Zones[1] = NumZones ? 1 : 0;
			// The solid behind this wall: its plane, and the box of the
			// space behind it within the kit's world box.
			Node.CollisionBoundIndex = Model->LeafHulls.Num();
			Model->LeafHulls.AddItem(i);
			Model->LeafHulls.AddItem(INDEX_NONE);
			FBox Box(FVector(-KIT_WORLD_HALF, -KIT_WORLD_HALF, -KIT_WORLD_HALF),
			         FVector(KIT_WORLD_HALF, KIT_WORLD_HALF, KIT_WORLD_HALF));
			for (INT a = 0; a < 3; a++)
			{
				const FLOAT Na = (&Planes(i).X)[a];
				if (Na > 0.999f)
					(&Box.Max.X)[a] = Planes(i).W / Na;
				else if (Na < -0.999f)
					(&Box.Min.X)[a] = Planes(i).W / Na;
			}
			PutBox(Model->LeafHulls, Box);
		}
		else
			Node.Children[0] = Next;
		Model->Nodes.AddItem(Node);
	}
	if (!bRoom)
	{
		// The body behind every plane: one hull on the last node.
		Model->Nodes(N - 1).CollisionBoundIndex = Model->LeafHulls.Num();
		for (INT i = 0; i < N; i++)
			Model->LeafHulls.AddItem(i);
		Model->LeafHulls.AddItem(INDEX_NONE);
		const FBox Box(AllPoints.GetData(), AllPoints.Num());
		PutBox(Model->LeafHulls, Box);
	}
	Model->BuildBound();
	Model->PostLoad();
	if (!appBspKitCheck(*Model, Error))
		return nullptr;
	return Model;
	unguard;
}

UModel* appBspKitBuild(EBspKitShape Shape, UObject* Outer, FString& Error)
{
	const UBOOL bRoom = appBspKitShapeIsRoom(Shape);
	return appBspKitBuildConvex(Outer, appBspKitShapeName(Shape), appBspKitShapePlanes(Shape), bRoom,
	                            Shape == BSPKIT_Room ? 2 : 0, Error);
}

UBOOL appBspKitCheck(const UModel& Model, FString& Error)
{
	guard(appBspKitCheck);
	if (!Model.ValidateModel(Error))
		return 0;
	// Directed edges by point index, to match each with its reverse.
	TArray<INT> EdgeFrom, EdgeTo;
	for (INT n = 0; n < Model.Nodes.Num(); n++)
	{
		const FBspNode& Node = Model.Nodes(n);
		if (!Node.NumVertices)
			continue;
		FPoly Poly;
		Poly.NumVertices = Node.NumVertices;
		for (INT v = 0; v < Node.NumVertices; v++)
		{
			const INT P = Model.Verts(Node.VertexPoolIndex + v).PointIndex;
			const INT Q = Model.Verts(Node.VertexPoolIndex + (v + 1) % Node.NumVertices).PointIndex;
			Poly.Vertices[v] = Model.Points(P);
			if (appFabs(Node.Plane.PlaneDot(Poly.Vertices[v])) > KIT_POINT_TOLERANCE)
			{
				Error = FString::Printf(TEXT("node %i: point %i lies off the node's plane"), n, P);
				return 0;
			}
			if (!(Model.BoundingBox.IsValid && Poly.Vertices[v].X >= Model.BoundingBox.Min.X &&
			      Poly.Vertices[v].Y >= Model.BoundingBox.Min.Y && Poly.Vertices[v].Z >= Model.BoundingBox.Min.Z &&
			      Poly.Vertices[v].X <= Model.BoundingBox.Max.X && Poly.Vertices[v].Y <= Model.BoundingBox.Max.Y &&
			      Poly.Vertices[v].Z <= Model.BoundingBox.Max.Z))
			{
				Error = FString::Printf(TEXT("node %i: point %i lies outside the bounding box"), n, P);
				return 0;
			}
			EdgeFrom.AddItem(P);
			EdgeTo.AddItem(Q);
		}
		if (Poly.CalcNormal(1) || (Poly.Normal | Node.Plane) < 0.99f)
		{
			Error = FString::Printf(TEXT("node %i: the winding disagrees with the normal"), n);
			return 0;
		}
	}
	for (INT e = 0; e < EdgeFrom.Num(); e++)
	{
		INT Matches = 0;
		for (INT f = 0; f < EdgeFrom.Num(); f++)
			if (EdgeFrom(f) == EdgeTo(e) && EdgeTo(f) == EdgeFrom(e))
				Matches++;
		if (Matches != 1)
		{
			Error = FString::Printf(TEXT("edge %i-%i is matched %i times"), EdgeFrom(e), EdgeTo(e), Matches);
			return 0;
		}
	}
	// Hulls: the sample point of each hull (the centre of its box, moved a
	// unit behind each single-plane hull) lies behind every hull plane.
	for (INT n = 0; n < Model.Nodes.Num(); n++)
	{
		const INT Start = Model.Nodes(n).CollisionBoundIndex;
		if (Start == INDEX_NONE)
			continue;
		INT k = Start;
		while (Model.LeafHulls(k) != INDEX_NONE)
			k++;
		const FVector Min(GetFloat(Model.LeafHulls, k + 1), GetFloat(Model.LeafHulls, k + 2),
		                  GetFloat(Model.LeafHulls, k + 3));
		const FVector Max(GetFloat(Model.LeafHulls, k + 4), GetFloat(Model.LeafHulls, k + 5),
		                  GetFloat(Model.LeafHulls, k + 6));
		const FVector Sample = (Min + Max) * 0.5f;
		for (INT r = Start; r < k; r++)
		{
			const INT Ref = Model.LeafHulls(r);
			FPlane P = Model.Nodes(Ref & ~HULL_FLIP_BIT).Plane;
			if (Ref & HULL_FLIP_BIT)
				P = P.Flip();
			if (!(P.PlaneDot(Sample) < 0.f))
			{
				Error = FString::Printf(TEXT("node %i: the hull's sample point is not behind plane %i"), n, Ref);
				return 0;
			}
		}
	}
	return 1;
	unguard;
}

UBOOL appBspKitWriteFixtures(const TCHAR* Filename, FOutputDevice& Report)
{
	guard(appBspKitWriteFixtures);
	// The package is named after the file.
	FString Base(Filename);
	INT Slash = Base.InStr(TEXT("/"), 1);
	if (Slash != INDEX_NONE)
		Base = Base.Mid(Slash + 1);
	const INT Dot = Base.InStr(TEXT("."));
	if (Dot != INDEX_NONE)
		Base = Base.Left(Dot);
	UPackage* Pkg = UObject::CreatePackage(nullptr, *Base);
	for (INT s = 0; s < BSPKIT_Count; s++)
	{
		FString Error;
		if (!appBspKitBuild(EBspKitShape(s), Pkg, Error))
		{
			Report.Logf(TEXT("BSP kit: %s: %s"), appBspKitShapeName(EBspKitShape(s)), *Error);
			return 0;
		}
	}
	if (!UObject::SavePackage(Pkg, nullptr, RF_Public, Filename, &Report))
	{
		Report.Logf(TEXT("BSP kit: cannot save %s"), Filename);
		return 0;
	}
	Report.Logf(TEXT("%s"), Filename);
	return 1;
	unguard;
}
