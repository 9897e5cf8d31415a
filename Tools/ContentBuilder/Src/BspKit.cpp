// The BSP kit.
#include "BspKit.h"

#include <cmath>
#include <vector>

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

UModel* appBspKitBuildConvex(UObject* Outer, const TCHAR* Name, const TArray<FPlane>& Planes, UBOOL bRoom, INT NumZones,
                             FString& Error)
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
	Model->Polys = static_cast<UPolys*>(UObject::StaticConstructObject(
	    UPolys::StaticClass(), Outer, FName(*(FString(Name) + TEXT("Polys"))), RF_Public | RF_Undoable));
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

void appBspKitSetLook(UModel* Model, INT SurfIndex, const FBspKitLook& Look)
{
	if (!Model || !Model->Surfs.IsValidIndex(SurfIndex))
		return;
	FBspSurf& Surf = Model->Surfs(SurfIndex);
	const UBOOL bMapped = !Look.TextureU.IsZero() || !Look.TextureV.IsZero();
	Surf.Material = Look.Material;
	Surf.PolyFlags = Look.PolyFlags;
	Surf.TextureUIndex = PoolIndex(Model->Vectors, Look.TextureU);
	Surf.TextureVIndex = PoolIndex(Model->Vectors, Look.TextureV);
	if (bMapped)
		Surf.BasePointIndex = PoolIndex(Model->Points, Look.TextureBase);
	// (A sheet's polygon is its brush's, not the model's.)
	if (!Surf.Actor && Model->Polys && Model->Polys->Element.IsValidIndex(Surf.BrushPolyIndex))
	{
		FPoly& Poly = Model->Polys->Element(Surf.BrushPolyIndex);
		Poly.Material = Look.Material;
		Poly.PolyFlags = Look.PolyFlags;
		Poly.TextureU = Look.TextureU;
		Poly.TextureV = Look.TextureV;
		if (bMapped)
			Poly.Base = Look.TextureBase;
	}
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

/*-----------------------------------------------------------------------------
    Composite models: convex regions added to and cut from one another.
-----------------------------------------------------------------------------*/

namespace
{
// A convex cell in double precision: inside is X*x + Y*y + Z*z <= W on
// every plane. Hulls and the leaf checks are worked out on cells.
struct FCellPlane
{
	double X, Y, Z, W;
};
struct FCellPoint
{
	double X, Y, Z;
};
constexpr double CELL_TOLERANCE = 1e-3;

FCellPlane CellPlane(const FPlane& P, bool bFlip)
{
	return bFlip ? FCellPlane{-P.X, -P.Y, -P.Z, -P.W} : FCellPlane{P.X, P.Y, P.Z, P.W};
}
double CellDot(const FCellPlane& P, const FCellPoint& V)
{
	return P.X * V.X + P.Y * V.Y + P.Z * V.Z - P.W;
}
// The half-spaces of the kit's world box.
void AddWorldBox(std::vector<FCellPlane>& H)
{
	for (INT a = 0; a < 3; a++)
		for (INT s = -1; s <= 1; s += 2)
		{
			FCellPlane P{0, 0, 0, KIT_WORLD_HALF};
			(&P.X)[a] = s;
			H.push_back(P);
		}
}
// The corners of the cell: every point where three planes meet that lies
// behind all of them, once each.
std::vector<FCellPoint> CellCorners(const std::vector<FCellPlane>& H)
{
	std::vector<FCellPoint> Out;
	const size_t N = H.size();
	for (size_t i = 0; i < N; i++)
		for (size_t j = i + 1; j < N; j++)
			for (size_t k = j + 1; k < N; k++)
			{
				const FCellPlane &A = H[i], &B = H[j], &C = H[k];
				const FCellPoint BC{B.Y * C.Z - B.Z * C.Y, B.Z * C.X - B.X * C.Z, B.X * C.Y - B.Y * C.X};
				const FCellPoint CA{C.Y * A.Z - C.Z * A.Y, C.Z * A.X - C.X * A.Z, C.X * A.Y - C.Y * A.X};
				const FCellPoint AB{A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
				const double Det = A.X * BC.X + A.Y * BC.Y + A.Z * BC.Z;
				if (std::fabs(Det) < 1e-9)
					continue;
				const FCellPoint V{(A.W * BC.X + B.W * CA.X + C.W * AB.X) / Det,
				                   (A.W * BC.Y + B.W * CA.Y + C.W * AB.Y) / Det,
				                   (A.W * BC.Z + B.W * CA.Z + C.W * AB.Z) / Det};
				bool Inside = true;
				for (size_t m = 0; m < N && Inside; m++)
					Inside = CellDot(H[m], V) <= CELL_TOLERANCE;
				for (size_t m = 0; m < Out.size() && Inside; m++)
					Inside =
					    !(std::fabs(Out[m].X - V.X) < CELL_TOLERANCE && std::fabs(Out[m].Y - V.Y) < CELL_TOLERANCE &&
					      std::fabs(Out[m].Z - V.Z) < CELL_TOLERANCE);
				if (Inside)
					Out.push_back(V);
			}
	return Out;
}
// How many corners lie on plane P: three or more make it a face of the cell.
INT CornersOn(const FCellPlane& P, const std::vector<FCellPoint>& Corners)
{
	INT N = 0;
	for (const FCellPoint& V : Corners)
		N += std::fabs(CellDot(P, V)) < CELL_TOLERANCE;
	return N;
}
FCellPoint Centroid(const std::vector<FCellPoint>& Corners)
{
	FCellPoint C{0, 0, 0};
	for (const FCellPoint& V : Corners)
	{
		C.X += V.X;
		C.Y += V.Y;
		C.Z += V.Z;
	}
	const double N = Corners.empty() ? 1.0 : double(Corners.size());
	return FCellPoint{C.X / N, C.Y / N, C.Z / N};
}
FVector ToVector(const FCellPoint& V)
{
	return FVector(FLOAT(V.X), FLOAT(V.Y), FLOAT(V.Z));
}

// One step down the tree: the node, and whether the walk went to its front.
struct FCellStep
{
	INT Node;
	UBOOL bFront;
};
// The half-spaces of the cell at the end of Path within the world box.
std::vector<FCellPlane> PathCell(const UModel& Model, const std::vector<FCellStep>& Path)
{
	std::vector<FCellPlane> H;
	for (const FCellStep& S : Path)
		H.push_back(CellPlane(Model.Nodes(S.Node).Plane, S.bFront != 0));
	AddWorldBox(H);
	return H;
}

// A polygon of the boundary: its face's plane (front toward empty space)
// and surface.
struct FKitFace
{
	FPoly Poly;
	FPlane Plane;
	INT Surf;
	// A sheet between two zones: a non-solid node, empty on both sides.
	UBOOL bSheet = 0;
};

FVector PolyCentre(const FPoly& P)
{
	FVector C(0, 0, 0);
	for (INT v = 0; v < P.NumVertices; v++)
		C += P.Vertices[v];
	return P.NumVertices ? C / FLOAT(P.NumVertices) : C;
}

class FCompositeBuilder
{
public:
	FCompositeBuilder(UModel* InModel, INT InZones, const TArray<FBspKitRegion>& InRegions)
	    : Model(InModel), NumZones(InZones), Regions(InRegions)
	{
	}

	// The node of the subtree holding Faces (not empty).
	INT Build(std::vector<FKitFace> Faces)
	{
		if (!Error.IsEmpty())
			return INDEX_NONE;
		if (++Depth > 200)
		{
			Error = TEXT("the tree grows too deep");
			return INDEX_NONE;
		}
		const INT Best = ChooseSplitter(Faces);
		const FPlane Split = Faces[Best].Plane;
		const FVector Normal = Split, Base = Normal * Split.W;
		std::vector<FKitFace> Front, Back, Coplanar;
		for (size_t f = 0; f < Faces.size(); f++)
		{
			if (INT(f) == Best)
				continue;
			FKitFace& K = Faces[f];
			FKitFace F = K, B = K;
			switch (K.Poly.SplitWithPlane(Base, Normal, &F.Poly, &B.Poly, 1))
			{
			case POLYSPLIT_Coplanar:
				if ((FVector(K.Plane) | Normal) <= 0.f)
				{
					Error = TEXT("two boundary faces lie back to back");
					return INDEX_NONE;
				}
				Coplanar.push_back(K);
				break;
			case POLYSPLIT_Front:
				Front.push_back(K);
				break;
			case POLYSPLIT_Back:
				Back.push_back(K);
				break;
			default:
				Front.push_back(F);
				Back.push_back(B);
				break;
			}
		}
		const INT Node = AddNode(Faces[Best]);
		const UBOOL bSheet = Faces[Best].bSheet;
		INT Last = Node;
		for (const FKitFace& K : Coplanar)
		{
			const INT Next = AddNode(K);
			Model->Nodes(Last).Children[2] = Next;
			Last = Next;
		}
		Path.push_back({Node, 1});
		if (Front.empty())
			Model->Nodes(Node).Leaves[1] = AddLeaf(Model->Nodes(Node).Zones[1]);
		else
		{
			const INT Child = Build(Front);
			Model->Nodes(Node).Children[1] = Child;
		}
		Path.back().bFront = 0;
		if (Back.empty())
		{
			// Sheets are split last, when nothing but sheets is left: the
			// space around them is empty on both sides.
			if (bSheet)
				Model->Nodes(Node).Leaves[0] = AddLeaf(Model->Nodes(Node).Zones[0]);
			else
				AddHull(Node);
		}
		else
		{
			const INT Child = Build(Back);
			Model->Nodes(Node).Children[0] = Child;
		}
		Path.pop_back();
		Depth--;
		return Node;
	}

	// Every node's zone mask (the zones of its sides, its leaves and its
	// subtree, coplanar nodes included) and render bound (the box of the
	// polygons and empty leaves of the same). Children come after their
	// parents.
	void FinishBounds()
	{
		const INT N = Model->Nodes.Num();
		TArray<FBox> Boxes;
		Boxes.AddZeroed(N);
		for (INT n = N - 1; n >= 0; n--)
		{
			FBspNode& Node = Model->Nodes(n);
			QWORD Mask = (QWORD(1) << Node.Zones[0]) | (QWORD(1) << Node.Zones[1]);
			FBox Box(0);
			for (INT v = 0; v < Node.NumVertices; v++)
				Box += Model->Points(Model->Verts(Node.VertexPoolIndex + v).PointIndex);
			for (INT c = 0; c < 3; c++)
				if (Node.Children[c] != INDEX_NONE)
				{
					Mask |= Model->Nodes(Node.Children[c]).ZoneMask;
					if (Boxes(Node.Children[c]).IsValid)
						Box += Boxes(Node.Children[c]);
				}
			for (INT s = 0; s < 2; s++)
				if (Node.Leaves[s] != INDEX_NONE)
				{
					Mask |= QWORD(1) << Model->Leaves(Node.Leaves[s]).Zone;
					// The leaf's space too: what stands in it is found by
					// the walk only when the node's bound is seen.
					if (size_t(Node.Leaves[s]) < LeafBoxes.size() && LeafBoxes[Node.Leaves[s]].IsValid)
						Box += LeafBoxes[Node.Leaves[s]];
				}
			Node.ZoneMask = Mask;
			Boxes(n) = Box;
		}
		for (INT n = 0; n < N; n++)
			if (Boxes(n).IsValid)
				Model->Nodes(n).RenderBoundIndex = Model->Bounds.AddItem(Boxes(n));
	}

	FString Error;

private:
	UModel* Model;
	INT NumZones;
	const TArray<FBspKitRegion>& Regions;
	INT Depth = 0;
	std::vector<FCellStep> Path;
	// The box of every empty leaf's cell, by leaf.
	std::vector<FBox> LeafBoxes;

	INT DefaultZone() const { return NumZones ? 1 : 0; }

	// An empty leaf at the end of Path, in the zone its cell lies in
	// (Fallback for a cell without volume).
	INT AddLeaf(INT Fallback)
	{
		const std::vector<FCellPoint> Corners = CellCorners(PathCell(*Model, Path));
		FLeaf Leaf;
		Leaf.Zone = Corners.size() < 4 ? Fallback : appBspKitRegionsZone(Regions, ToVector(Centroid(Corners)), DefaultZone());
		if (!Leaf.Zone)
			Leaf.Zone = Fallback;
		Leaf.LightList = INDEX_NONE;
		Leaf.SecondList = INDEX_NONE;
		Leaf.Mask = 0;
		const INT Index = Model->Leaves.AddItem(Leaf);
		FBox Box(0);
		for (const FCellPoint& C : Corners)
			Box += ToVector(C);
		LeafBoxes.resize(size_t(Index) + 1, FBox(0));
		LeafBoxes[Index] = Box;
		return Index;
	}

	// The face whose plane splits the fewest others, then halves them best;
	// sheets only when nothing else is left.
	static INT ChooseSplitter(const std::vector<FKitFace>& Faces)
	{
		INT Best = 0, BestScore = 0x7FFFFFFF;
		UBOOL bOnlySheets = 1;
		for (const FKitFace& F : Faces)
			bOnlySheets = bOnlySheets && F.bSheet;
		for (size_t c = 0; c < Faces.size(); c++)
		{
			if (Faces[c].bSheet && !bOnlySheets)
				continue;
			const FVector Normal = Faces[c].Plane, Base = Normal * Faces[c].Plane.W;
			INT Splits = 0, Front = 0, Back = 0;
			for (size_t f = 0; f < Faces.size(); f++)
			{
				if (f == c)
					continue;
				switch (Faces[f].Poly.SplitWithPlane(Base, Normal, nullptr, nullptr, 1))
				{
				case POLYSPLIT_Front:
					Front++;
					break;
				case POLYSPLIT_Back:
					Back++;
					break;
				case POLYSPLIT_Split:
					Splits++;
					break;
				default:
					break;
				}
			}
			const INT Score = 8 * Splits + (Front > Back ? Front - Back : Back - Front);
			if (Score < BestScore)
			{
				BestScore = Score;
				Best = INT(c);
			}
		}
		return Best;
	}

	INT AddNode(const FKitFace& K)
	{
		FBspNode Node;
		Node.Plane = K.Plane;
		Node.ZoneMask = NumZones ? 0x3 : 0x1;
		Node.SurfaceIndex = K.Surf;
		Node.VertexPoolIndex = Model->Verts.Num();
		Node.NumVertices = BYTE(K.Poly.NumVertices);
		for (INT v = 0; v < K.Poly.NumVertices; v++)
		{
			FVert Vert;
			Vert.PointIndex = PoolIndex(Model->Points, K.Poly.Vertices[v]);
			Vert.SideLink = INDEX_NONE;
			Model->Verts.AddItem(Vert);
		}
		Node.SphereBound = FSphere(K.Poly.Vertices, K.Poly.NumVertices);
		// The zones half a unit in front of the polygon and, for a sheet,
		// behind it; solid behind every other node.
		const FVector Centre = PolyCentre(K.Poly), N = K.Plane;
		Node.Zones[1] = BYTE(appBspKitRegionsZone(Regions, Centre + N * 0.5f, DefaultZone()));
		Node.Zones[0] = K.bSheet ? BYTE(appBspKitRegionsZone(Regions, Centre - N * 0.5f, DefaultZone())) : 0;
		if (K.bSheet)
			Node.NodeFlags |= NF_NonSolid;
		return Model->Nodes.AddItem(Node);
	}

	// The hull of the solid cell behind Node: the planes of the path that
	// bound it, then the box of its corners.
	void AddHull(INT Node)
	{
		const std::vector<FCellPlane> H = PathCell(*Model, Path);
		const std::vector<FCellPoint> Corners = CellCorners(H);
		// A cell without volume holds nothing a box could touch.
		if (Corners.size() < 4)
			return;
		TArray<INT> Refs;
		for (size_t s = 0; s < Path.size(); s++)
			if (CornersOn(H[s], Corners) >= 3)
				Refs.AddItem(Path[s].Node | (Path[s].bFront ? HULL_FLIP_BIT : 0));
		if (Refs.Num() > MAX_HULL_REFS)
		{
			Error = FString::Printf(TEXT("node %i: a cell of %i faces"), Node, Refs.Num());
			return;
		}
		FBox Box(0);
		for (const FCellPoint& V : Corners)
			Box += ToVector(V);
		Model->Nodes(Node).CollisionBoundIndex = Model->LeafHulls.Num();
		for (INT r = 0; r < Refs.Num(); r++)
			Model->LeafHulls.AddItem(Refs(r));
		Model->LeafHulls.AddItem(INDEX_NONE);
		PutBox(Model->LeafHulls, Box);
	}
};
} // namespace

INT appBspKitRegionsZone(const TArray<FBspKitRegion>& Regions, const FVector& Point, INT DefaultZone)
{
	if (appBspKitRegionsSolid(Regions, Point))
		return 0;
	// Strictly inside first, then within a hair of a region's planes (a
	// point on the open face between two empty regions).
	for (FLOAT Tolerance : {0.f, 0.01f})
		for (INT r = 0; r < Regions.Num(); r++)
		{
			if (Regions(r).bSolid)
				continue;
			bool Inside = true;
			for (INT p = 0; p < Regions(r).Planes.Num() && Inside; p++)
				Inside = Regions(r).Planes(p).PlaneDot(Point) < Tolerance;
			if (Inside)
				return Regions(r).Zone ? Regions(r).Zone : DefaultZone;
		}
	return 0;
}

UBOOL appBspKitRegionsSolid(const TArray<FBspKitRegion>& Regions, const FVector& Point)
{
	UBOOL bInEmpty = 0;
	for (INT r = 0; r < Regions.Num(); r++)
	{
		bool Inside = true;
		for (INT p = 0; p < Regions(r).Planes.Num() && Inside; p++)
			Inside = Regions(r).Planes(p).PlaneDot(Point) < 0.f;
		if (!Inside)
			continue;
		if (Regions(r).bSolid)
			return 1;
		bInEmpty = 1;
	}
	return !bInEmpty;
}

namespace
{
TArray<FPlane> BoxPlanes(const FVector& Min, const FVector& Max)
{
	TArray<FPlane> P;
	P.AddItem(FPlane(1, 0, 0, Max.X));
	P.AddItem(FPlane(-1, 0, 0, -Min.X));
	P.AddItem(FPlane(0, 1, 0, Max.Y));
	P.AddItem(FPlane(0, -1, 0, -Min.Y));
	P.AddItem(FPlane(0, 0, 1, Max.Z));
	P.AddItem(FPlane(0, 0, -1, -Min.Z));
	return P;
}
FBspKitRegion MakeRegion(const TArray<FPlane>& Planes, UBOOL bSolid)
{
	FBspKitRegion R;
	R.Planes = Planes;
	R.bSolid = bSolid;
	return R;
}
} // namespace

TArray<FBspKitRegion> appBspKitStepRoomRegions()
{
	TArray<FBspKitRegion> R;
	R.AddItem(MakeRegion(BoxPlanes(FVector(-512, -512, -256), FVector(512, 512, 256)), 0));
	R.AddItem(MakeRegion(BoxPlanes(FVector(150, -100, -384), FVector(350, 100, -200)), 0));
	R.AddItem(MakeRegion(BoxPlanes(FVector(100, -400, -256), FVector(300, -200, -226)), 1));
	R.AddItem(MakeRegion(BoxPlanes(FVector(100, 200, -256), FVector(300, 400, -216)), 1));
	// The ramp's top passes through the floor's edge at X -200.
	const FLOAT NZ = 0.72f;
	const FLOAT NX = appSqrt(1.f - NZ * NZ);
	TArray<FPlane> Ramp;
	Ramp.AddItem(FPlane(NX, 0, NZ, NX * -200.f + NZ * -256.f));
	Ramp.AddItem(FPlane(-1, 0, 0, 400));
	Ramp.AddItem(FPlane(0, 1, 0, 400));
	Ramp.AddItem(FPlane(0, -1, 0, -150));
	Ramp.AddItem(FPlane(0, 0, -1, 256));
	R.AddItem(MakeRegion(Ramp, 1));
	return R;
}

UModel* appBspKitBuildComposite(UObject* Outer, const TCHAR* Name, const TArray<FBspKitRegion>& Regions, INT NumZones,
                                FString& Error)
{
	return appBspKitBuildComposite(Outer, Name, Regions, TArray<FBspKitSheet>(), NumZones, Error);
}

UModel* appBspKitBuildComposite(UObject* Outer, const TCHAR* Name, const TArray<FBspKitRegion>& Regions,
                                const TArray<FBspKitSheet>& Sheets, INT NumZones, FString& Error)
{
	guard(appBspKitBuildComposite);
	UModel* Model =
	    static_cast<UModel*>(UObject::StaticConstructObject(UModel::StaticClass(), Outer, FName(Name), RF_Public));
	Model->EmptyModel(1, 0);
	Model->Polys = static_cast<UPolys*>(UObject::StaticConstructObject(
	    UPolys::StaticClass(), Outer, FName(*(FString(Name) + TEXT("Polys"))), RF_Public | RF_Undoable));
	Model->RootOutside = 0;
	Model->NumZones = NumZones;

	// The boundary: each region's faces, cut by every other region they
	// reach, keeping the pieces with empty space in front and solid behind.
	std::vector<FKitFace> Boundary;
	for (INT r = 0; r < Regions.Num(); r++)
	{
		const TArray<FPlane>& Planes = Regions(r).Planes;
		if (Planes.Num() < 4)
		{
			Error = FString::Printf(TEXT("region %i: %i planes make no convex body"), r, Planes.Num());
			return nullptr;
		}
		for (INT i = 0; i < Planes.Num(); i++)
		{
			FPoly Face = BigFace(Planes(i));
			for (INT j = 0; j < Planes.Num() && Face.NumVertices; j++)
				if (j != i)
					Face.Split(-FVector(Planes(j)), FVector(Planes(j)) * Planes(j).W);
			if (Face.NumVertices < 3 || Face.Fix() < 3)
			{
				Error = FString::Printf(TEXT("region %i: plane %i leaves no face"), r, i);
				return nullptr;
			}
			// The face of an empty region faces into it.
			FPlane Plane = Planes(i);
			Face.Normal = Plane;
			if (!Regions(r).bSolid)
			{
				Face.Reverse();
				Plane = Plane.Flip();
			}
			const FBspKitLook Look = i < Regions(r).Looks.Num() ? Regions(r).Looks(i) : FBspKitLook();
			const UBOOL bMapped = !Look.TextureU.IsZero() || !Look.TextureV.IsZero();
			Face.Base = bMapped ? Look.TextureBase : Face.Vertices[0];
			Face.TextureU = Look.TextureU;
			Face.TextureV = Look.TextureV;
			Face.PolyFlags = Look.PolyFlags;
			Face.Material = Look.Material;
			if (Face.Finalize(1) != 0)
			{
				Error = FString::Printf(TEXT("region %i: face %i does not finalize"), r, i);
				return nullptr;
			}
			Face.Base = bMapped ? Look.TextureBase : Face.Vertices[0];
			TArray<FPoly> Pieces;
			Pieces.AddItem(Face);
			for (INT s = 0; s < Regions.Num(); s++)
			{
				if (s == r)
					continue;
				const TArray<FPlane>& Cut = Regions(s).Planes;
				TArray<FPoly> Next;
				for (INT p = 0; p < Pieces.Num(); p++)
				{
					FPoly Inside = Pieces(p);
					bool Reaches = true;
					for (INT c = 0; c < Cut.Num() && Reaches; c++)
						Reaches = Inside.SplitWithPlane(FVector(Cut(c)) * Cut(c).W, Cut(c), nullptr, nullptr, 1) !=
						          POLYSPLIT_Front;
					bool Left = Reaches;
					if (!Reaches)
						Next.AddItem(Inside);
					for (INT c = 0; c < Cut.Num() && Left; c++)
					{
						FPoly F, B;
						switch (Inside.SplitWithPlane(FVector(Cut(c)) * Cut(c).W, Cut(c), &F, &B, 1))
						{
						case POLYSPLIT_Split:
							Next.AddItem(F);
							Inside = B;
							break;
						case POLYSPLIT_Front:
							Next.AddItem(Inside);
							Left = false;
							break;
						default:
							break;
						}
					}
					if (Left)
						Next.AddItem(Inside);
				}
				Pieces = Next;
			}
			INT Surf = INDEX_NONE;
			for (INT p = 0; p < Pieces.Num(); p++)
			{
				FPoly& Piece = Pieces(p);
				FVector Centre(0, 0, 0);
				for (INT v = 0; v < Piece.NumVertices; v++)
					Centre += Piece.Vertices[v];
				Centre /= FLOAT(Piece.NumVertices);
				const FVector N = Plane;
				if (appBspKitRegionsSolid(Regions, Centre + N * 0.5f) ||
				    !appBspKitRegionsSolid(Regions, Centre - N * 0.5f))
					continue;
				Piece.PolyFlags = Face.PolyFlags;
				Piece.Normal = N;
				Piece.Base = Face.Base;
				Piece.Material = Face.Material;
				const INT PolyIndex = Model->Polys->Element.AddItem(Piece);
				if (Surf == INDEX_NONE)
				{
					FBspSurf S;
					S.PolyFlags = Face.PolyFlags;
					S.Material = Face.Material;
					S.NormalIndex = PoolIndex(Model->Vectors, N);
					S.TextureUIndex = PoolIndex(Model->Vectors, Piece.TextureU);
					S.TextureVIndex = PoolIndex(Model->Vectors, Piece.TextureV);
					S.BasePointIndex = PoolIndex(Model->Points, Piece.Base);
					S.BrushPolyIndex = PolyIndex;
					S.Plane = Plane;
					Surf = Model->Surfs.AddItem(S);
				}
				Boundary.push_back({Piece, Plane, Surf});
			}
		}
	}
	if (Boundary.empty())
	{
		Error = TEXT("the regions bound no solid");
		return nullptr;
	}
	for (INT s = 0; s < Sheets.Num(); s++)
	{
		const FPoly& P = Sheets(s).Poly;
		if (P.NumVertices < 3 || P.Normal.IsZero())
		{
			Error = FString::Printf(TEXT("sheet %i has no polygon"), s);
			return nullptr;
		}
		FBspSurf S;
		S.PolyFlags = P.PolyFlags;
		S.Material = P.Material;
		S.Actor = P.Actor;
		S.NormalIndex = PoolIndex(Model->Vectors, P.Normal);
		S.TextureUIndex = PoolIndex(Model->Vectors, P.TextureU);
		S.TextureVIndex = PoolIndex(Model->Vectors, P.TextureV);
		S.BasePointIndex = PoolIndex(Model->Points, P.Vertices[0]);
		S.BrushPolyIndex = P.BrushPolyIndex;
		S.Plane = FPlane(P.Normal, P.Normal | P.Vertices[0]);
		FKitFace K{P, S.Plane, Model->Surfs.AddItem(S)};
		K.bSheet = 1;
		Boundary.push_back(K);
	}
	FCompositeBuilder Builder(Model, NumZones, Regions);
	Builder.Build(Boundary);
	if (Builder.Error.IsEmpty())
		Builder.FinishBounds();
	if (!Builder.Error.IsEmpty())
	{
		Error = Builder.Error;
		return nullptr;
	}
	Model->BuildBound();
	Model->PostLoad();
	if (!appBspKitCheckComposite(*Model, Regions, Error))
		return nullptr;
	return Model;
	unguard;
}

UModel* appBspKitBuildStepRoom(UObject* Outer, INT NumZones, FString& Error)
{
	return appBspKitBuildComposite(Outer, TEXT("StepRoom"), appBspKitStepRoomRegions(), NumZones, Error);
}

// The polygons of a composite model are cut wherever another region's face
// crosses them and again by the tree, so their edges meet the neighbours'
// edges part-way (T-junctions): the convex kit's check that every edge is
// matched by a reversed one holds nowhere here. What the checks rely on is
// checked instead: the planes, the polygons on them, the hulls, and that
// every leaf's cell is as solid or empty as the regions say, at its centre
// and near each of its corners.
UBOOL appBspKitCheckComposite(const UModel& Model, const TArray<FBspKitRegion>& Regions, FString& Error)
{
	guard(appBspKitCheckComposite);
	if (!Model.ValidateModel(Error))
		return 0;
	if (!Model.Nodes.Num())
	{
		Error = TEXT("the model has no nodes");
		return 0;
	}
	for (INT n = 0; n < Model.Nodes.Num(); n++)
	{
		const FBspNode& Node = Model.Nodes(n);
		if (appFabs(FVector(Node.Plane).Size() - 1.f) > 1e-4f)
		{
			Error = FString::Printf(TEXT("node %i: the plane's normal is not of unit length"), n);
			return 0;
		}
		if (!Node.NumVertices)
		{
			Error = FString::Printf(TEXT("node %i has no polygon"), n);
			return 0;
		}
		FPoly Poly;
		Poly.NumVertices = Node.NumVertices;
		for (INT v = 0; v < Node.NumVertices; v++)
		{
			const FVector P = Model.Points(Model.Verts(Node.VertexPoolIndex + v).PointIndex);
			Poly.Vertices[v] = P;
			if (appFabs(Node.Plane.PlaneDot(P)) > KIT_POINT_TOLERANCE)
			{
				Error = FString::Printf(TEXT("node %i: a point lies off the node's plane"), n);
				return 0;
			}
			const FBox& B = Model.BoundingBox;
			if (!(B.IsValid && P.X >= B.Min.X && P.Y >= B.Min.Y && P.Z >= B.Min.Z && P.X <= B.Max.X && P.Y <= B.Max.Y &&
			      P.Z <= B.Max.Z))
			{
				Error = FString::Printf(TEXT("node %i: a point lies outside the bounding box"), n);
				return 0;
			}
		}
		if (Poly.CalcNormal(1) || (Poly.Normal | Node.Plane) < 0.99f)
		{
			Error = FString::Printf(TEXT("node %i: the winding disagrees with the normal"), n);
			return 0;
		}
	}
	// Every leaf's cell, walked from the root with the path that reaches it.
	// The zone masks and render bounds hold their subtrees (children come
	// after their parents).
	const INT DefaultZone = Model.NumZones ? 1 : 0;
	for (INT n = Model.Nodes.Num() - 1; n >= 0; n--)
	{
		const FBspNode& Node = Model.Nodes(n);
		QWORD Need = (QWORD(1) << Node.Zones[0]) | (QWORD(1) << Node.Zones[1]);
		for (INT c = 0; c < 3; c++)
			if (Node.Children[c] != INDEX_NONE)
			{
				const FBspNode& Child = Model.Nodes(Node.Children[c]);
				Need |= Child.ZoneMask;
				if (Child.RenderBoundIndex != INDEX_NONE &&
				    (Node.RenderBoundIndex == INDEX_NONE ||
				     !Model.Bounds(Node.RenderBoundIndex).ExpandBy(KIT_POINT_TOLERANCE).IsInside(
				         Model.Bounds(Child.RenderBoundIndex).Min) ||
				     !Model.Bounds(Node.RenderBoundIndex).ExpandBy(KIT_POINT_TOLERANCE).IsInside(
				         Model.Bounds(Child.RenderBoundIndex).Max)))
				{
					Error = FString::Printf(TEXT("node %i: the render bound misses child %i's"), n, Node.Children[c]);
					return 0;
				}
			}
		for (INT s = 0; s < 2; s++)
			if (Node.Leaves[s] != INDEX_NONE)
				Need |= QWORD(1) << Model.Leaves(Node.Leaves[s]).Zone;
		if ((Node.ZoneMask & Need) != Need)
		{
			Error = FString::Printf(TEXT("node %i: the zone mask misses zones of its subtree"), n);
			return 0;
		}
		for (INT v = 0; v < Node.NumVertices; v++)
		{
			const FVector P = Model.Points(Model.Verts(Node.VertexPoolIndex + v).PointIndex);
			if (Node.RenderBoundIndex == INDEX_NONE ||
			    !Model.Bounds(Node.RenderBoundIndex).ExpandBy(KIT_POINT_TOLERANCE).IsInside(P))
			{
				Error = FString::Printf(TEXT("node %i: a point lies outside the render bound"), n);
				return 0;
			}
		}
	}
	// Every leaf's cell, walked from the root with the path that reaches it
	// and whether the space there is empty (as the engine's walks decide:
	// the front of a solid-forming node is empty, its back solid, and a
	// non-solid node changes nothing).
	struct FFrame
	{
		INT Node;
		std::vector<FCellStep> Path;
		bool Outside;
	};
	std::vector<FFrame> Stack;
	Stack.push_back({0, {}, Model.RootOutside != 0});
	INT Leaves = 0;
	while (!Stack.empty())
	{
		FFrame F = Stack.back();
		Stack.pop_back();
		const FBspNode& Node = Model.Nodes(F.Node);
		const bool SolidForming = Node.NumVertices && !(Node.NodeFlags & NF_NotSolidMask);
		for (INT Side = 0; Side < 2; Side++)
		{
			std::vector<FCellStep> Path = F.Path;
			Path.push_back({F.Node, UBOOL(Side)});
			const bool Outside = SolidForming ? Side == 1 : F.Outside;
			if (Node.Children[Side] != INDEX_NONE)
			{
				Stack.push_back({Node.Children[Side], Path, Outside});
				continue;
			}
			const std::vector<FCellPlane> H = PathCell(Model, Path);
			const std::vector<FCellPoint> Corners = CellCorners(H);
			if (Corners.size() < 4)
				continue;
			const FCellPoint C = Centroid(Corners);
			const bool Solid = !Outside;
			// Samples: the centre, and each corner moved a tenth of the way
			// to it; those within a hair of a region's plane tell nothing.
			for (size_t s = 0; s <= Corners.size(); s++)
			{
				FCellPoint P = C;
				if (s < Corners.size())
					P = FCellPoint{Corners[s].X + (C.X - Corners[s].X) * 0.1, Corners[s].Y + (C.Y - Corners[s].Y) * 0.1,
					               Corners[s].Z + (C.Z - Corners[s].Z) * 0.1};
				const FVector V = ToVector(P);
				FLOAT Margin = 1e30f;
				for (INT r = 0; r < Regions.Num(); r++)
					for (INT p = 0; p < Regions(r).Planes.Num(); p++)
						Margin = std::fmin(Margin, appFabs(Regions(r).Planes(p).PlaneDot(V)));
				if (Margin < 0.05f)
					continue;
				if ((appBspKitRegionsSolid(Regions, V) != 0) != Solid)
				{
					Error = FString::Printf(TEXT("node %i: the %s leaf holds %s space at (%.2f, %.2f, %.2f)"), F.Node,
					                        Solid ? TEXT("solid") : TEXT("empty"),
					                        Solid ? TEXT("empty") : TEXT("solid"), V.X, V.Y, V.Z);
					return 0;
				}
			}
			Leaves++;
			if (!Solid)
			{
				const INT Zone = appBspKitRegionsZone(Regions, ToVector(C), DefaultZone);
				if (Node.Leaves[Side] == INDEX_NONE || Model.Leaves(Node.Leaves[Side]).Zone != Zone)
				{
					Error = FString::Printf(TEXT("node %i: the empty leaf on side %i is not in zone %i"), F.Node,
					                        Side, Zone);
					return 0;
				}
				continue;
			}
			// The hull: its planes and box hold the cell's centre.
			if (Node.CollisionBoundIndex == INDEX_NONE)
			{
				Error = FString::Printf(TEXT("node %i: a solid leaf without a hull"), F.Node);
				return 0;
			}
			const FVector Centre = ToVector(C);
			INT k = Node.CollisionBoundIndex;
			for (; Model.LeafHulls(k) != INDEX_NONE; k++)
			{
				const INT Ref = Model.LeafHulls(k);
				FPlane P = Model.Nodes(Ref & ~HULL_FLIP_BIT).Plane;
				if (Ref & HULL_FLIP_BIT)
					P = P.Flip();
				if (!(P.PlaneDot(Centre) < 0.f))
				{
					Error =
					    FString::Printf(TEXT("node %i: the cell's centre is not behind hull plane %i"), F.Node, Ref);
					return 0;
				}
			}
			const FVector Min(GetFloat(Model.LeafHulls, k + 1), GetFloat(Model.LeafHulls, k + 2),
			                  GetFloat(Model.LeafHulls, k + 3));
			const FVector Max(GetFloat(Model.LeafHulls, k + 4), GetFloat(Model.LeafHulls, k + 5),
			                  GetFloat(Model.LeafHulls, k + 6));
			if (!(Centre.X > Min.X && Centre.Y > Min.Y && Centre.Z > Min.Z && Centre.X < Max.X && Centre.Y < Max.Y &&
			      Centre.Z < Max.Z))
			{
				Error = FString::Printf(TEXT("node %i: the cell's centre is outside the hull's box"), F.Node);
				return 0;
			}
		}
	}
	if (!Leaves)
	{
		Error = TEXT("no leaf has a cell");
		return 0;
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

/*-----------------------------------------------------------------------------
    Leaf light lists.
-----------------------------------------------------------------------------*/

void appBspKitFillLeafLights(ULevel* Level)
{
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model)
		return;
	ALevelInfo* Info = Level->GetLevelInfo();
	// The static lights with their zones.
	TArray<AActor*> Lights;
	TArray<INT> Zones;
	for (INT i = 0; i < Level->Actors.Num(); i++)
	{
		AActor* A = Level->Actors(i);
		if (!A || A->bDeleteMe || !A->LightType || A->bDynamicLight)
			continue;
		Lights.AddItem(A);
		Zones.AddItem(Model->PointRegion(Info, A->Location).ZoneNumber);
	}
	Model->Lights.Empty();
	for (INT l = 0; l < Model->Leaves.Num(); l++)
	{
		FLeaf& Leaf = Model->Leaves(l);
		Leaf.LightList = INDEX_NONE;
		const INT First = Model->Lights.Num();
		for (INT i = 0; i < Lights.Num(); i++)
			if (Lights(i)->LightEffect == LE_Sunlight || Zones(i) == Leaf.Zone)
				Model->Lights.AddItem(Lights(i));
		if (Model->Lights.Num() > First)
		{
			Model->Lights.AddItem(nullptr);
			Leaf.LightList = First;
		}
	}
}
