// Editable convex polygons.
#include "ZrFPoly.h"

#include "ZrBspMath.h"

using ZrBsp::Clamp;

// Edits convex polygons kept in fixed arrays of MAX_VERTICES points: cuts them by planes, cleans
// their outlines, derives normals, tests points and lines against them and stores them. Vertex
// order and Normal belong together, since the side tests take edge ^ Normal as pointing outwards;
// code that flips one must flip the other. Both plane splitters classify the vertices first, build
// pieces in local copies through FPieceWriter and write to the caller only when the cut succeeds.
// Finalize runs Fix before it derives a normal and texture axes, so near-duplicate points are gone
// by then.
IMPLEMENT_CLASS(UPolys)

namespace
{
// Thresholds of the plane classifications.
constexpr FLOAT THRESH_SPLIT_POLY_WITH_PLANE = 0.25f;
constexpr FLOAT THRESH_SPLIT_POLY_PRECISELY = 0.01f;
constexpr FLOAT THRESH_POINTS_ARE_SAME = 0.002f;
constexpr FLOAT THRESH_ZERO_NORM_SQUARED = 0.0001f;

// Appends to a piece, never past its vertex array; false on overflow.
struct FPieceWriter
{
	FPoly* Poly;
	bool Overflow = false;
	void Add(const FVector& V)
	{
		if (!Poly)
			return;
		if (Poly->NumVertices >= FPoly::MAX_VERTICES)
		{
			Overflow = true;
			return;
		}
		Poly->Vertices[Poly->NumVertices++] = V;
	}
};

// A split that cannot be made counts as lying on the side it reaches
// furthest into.
INT RefusedSplit(const TCHAR* Where, FLOAT Largest, FLOAT Smallest)
{
	GLog->Logf(NAME_Warning, TEXT("%s: Too many vertices, not split"), Where);
	// With Largest 3 and Smallest -5 the test is 3 >= 5, so the polygon counts as back. A tie
	// counts as front.
	return Largest >= -Smallest ? POLYSPLIT_Front : POLYSPLIT_Back;
}
} // namespace

void FPoly::Init()
{
	Base = Normal = TextureU = TextureV = FVector(0, 0, 0);
	for (FVector& V : Vertices)
		V = FVector(0, 0, 0);
	PolyFlags = 0;
	Actor = nullptr;
	Material = nullptr;
	Label = NAME_None;
	NumVertices = 0;
	LinkIndex = INDEX_NONE;
	BrushPolyIndex = INDEX_NONE;
	SavePolyIndex = INDEX_NONE;
	SmoothingMask = 0;
	Reserved = 0;
	// The same default that operator<< gives to polygons from archives without a stored scale.
	LightMapScale = 32.f;
}

// Turns the polygon over by negating the normal and reversing the vertex order together. With an
// odd count the middle vertex stays where it is.
void FPoly::Reverse()
{
	Normal = -Normal;
	const INT N = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	for (INT i = 0; i < N / 2; i++)
		std::swap(Vertices[i], Vertices[N - 1 - i]);
}

// Compacts the array in place, comparing each vertex with the last one kept. Prev starts at the
// final vertex, so a first point that repeats the last is dropped as well. For A, A', B, C with A'
// almost on A, the result is A, B, C. Fewer than three survivors give a count of 0, so callers
// never see a count of 1 or 2.
INT FPoly::Fix()
{
	guard(FPoly::Fix);
	const INT N = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	INT Prev = N - 1;
	INT j = 0;
	for (INT i = 0; i < N; i++)
	{
		const FVector& A = Vertices[i];
		const FVector& B = Vertices[Prev];
		const FVector D = A - B;
		// The tolerance holds per axis: points 0.003 apart in X alone stay separate.
		if (D.X > -THRESH_POINTS_ARE_SAME && D.X < THRESH_POINTS_ARE_SAME && D.Y > -THRESH_POINTS_ARE_SAME &&
		    D.Y < THRESH_POINTS_ARE_SAME && D.Z > -THRESH_POINTS_ARE_SAME && D.Z < THRESH_POINTS_ARE_SAME)
		{
			GLog->Logf(NAME_Warning, TEXT("FPoly::Fix: Collapsed a point"));
			continue;
		}
		Vertices[j] = Vertices[i];
		Prev = j;
		j++;
	}
	NumVertices = j >= 3 ? j : 0;
	return NumVertices;
	unguard;
}

FLOAT FPoly::Area() const
{
	const INT N = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	if (N < 3)
		return 0.f;
	FLOAT Result = 0.f;
	FVector S1 = Vertices[1] - Vertices[0];
	for (INT i = 2; i < N; i++)
	{
		const FVector S2 = Vertices[i] - Vertices[0];
		Result += (S1 ^ S2).Size();
		S1 = S2;
	}
	return Result;
}

// Sorts the polygon against the plane and, when FrontPoly is given, cuts it. With a null FrontPoly
// only the verdict is returned, which is how RemoveColinears uses it. The output pieces are
// written only when the result is POLYSPLIT_Split, and BackPoly may be null. Pieces inherit all
// fields of this polygon and are marked PF_Fragment.
INT FPoly::SplitWithPlane(const FVector& PlaneBase, const FVector& PlaneNormal, FPoly* FrontPoly, FPoly* BackPoly,
                          INT VeryPrecise) const
{
	guard(FPoly::SplitWithPlane);
	check(NumVertices >= 3);
	check(NumVertices <= MAX_VERTICES);
	const FLOAT T = VeryPrecise ? THRESH_SPLIT_POLY_PRECISELY : THRESH_SPLIT_POLY_WITH_PLANE;
	enum
	{
		V_FRONT,
		V_BACK,
		V_EITHER
	};
	// A vertex within T of the plane has no side of its own and takes over that of the vertex
	// before it.
	INT Status = V_EITHER;
	FLOAT Dist = 0.f, MaxDist = 0.f, MinDist = 0.f;
	for (INT i = 0; i < NumVertices; i++)
	{
		Dist = (Vertices[i] - PlaneBase) | PlaneNormal;
		if (i == 0 || Dist > MaxDist)
			MaxDist = Dist;
		if (i == 0 || Dist < MinDist)
			MinDist = Dist;
		if (Dist > +T)
			Status = V_FRONT;
		else if (Dist < -T)
			Status = V_BACK;
	}
	// With T = 0.25, distances of 0.1 and -0.2 are coplanar, 3 and -0.2 are front, and 3 and -2 go
	// on to be split.
	if (MaxDist < T && MinDist > -T)
		return POLYSPLIT_Coplanar;
	if (MaxDist < T)
		return POLYSPLIT_Back;
	if (MinDist > -T)
		return POLYSPLIT_Front;
	if (!FrontPoly)
		return POLYSPLIT_Split;

	// Work on copies, so that a refused split leaves the caller's pieces
	// untouched (and the pieces may be this polygon).
	FPoly Front = *this, Back = *this;
	Front.NumVertices = Back.NumVertices = 0;
	Front.PolyFlags |= PF_Fragment;
	Back.PolyFlags |= PF_Fragment;
	FPieceWriter F{&Front}, B{&Back};

	// Dist and Status are those of the last vertex, the first "previous".
	INT j = NumVertices - 1;
	for (INT i = 0; i < NumVertices; i++)
	{
		const FLOAT PrevDist = Dist;
		const INT PrevStatus = Status;
		Dist = (Vertices[i] - PlaneBase) | PlaneNormal;
		if (Dist > +T)
			Status = V_FRONT;
		else if (Dist < -T)
			Status = V_BACK;
		// else keeps the previous status

		if (Status == PrevStatus)
		{
			(Status == V_FRONT ? F : B).Add(Vertices[i]);
		}
		else if (PrevDist < -T || PrevDist >= T)
		{
			// The previous vertex is clear of the plane, so the edge is cut and the new point goes
			// to both pieces. From distance 4 to -1 the fraction is -4 / -5 = 0.8 of the edge.
			const FVector Edge = Vertices[i] - Vertices[j];
			const FVector I = Vertices[j] + Edge * (((PlaneBase - Vertices[j]) | PlaneNormal) / (Edge | PlaneNormal));
			FPieceWriter& Left = PrevStatus == V_FRONT ? F : B;
			FPieceWriter& Entered = Status == V_FRONT ? F : B;
			Left.Add(I);
			Entered.Add(I);
			Entered.Add(Vertices[i]);
		}
		else
		{
			// The previous vertex lies within the tolerance and serves as the cut point itself. It
			// belongs to the piece being left already, so only the piece being entered needs it;
			// computing a crossing here would add a near-duplicate.
			FPieceWriter& Entered = Status == V_FRONT ? F : B;
			Entered.Add(Vertices[j]);
			Entered.Add(Vertices[i]);
		}
		j = i;
	}
	if (F.Overflow || B.Overflow)
		return RefusedSplit(TEXT("FPoly::SplitWithPlane"), MaxDist, MinDist);

	// Fix returns 0 for a piece that collapses. The whole polygon then counts as lying on the
	// other side, and the caller's pieces stay unwritten.
	if (Front.Fix() < 3)
	{
		GLog->Logf(NAME_Warning, TEXT("FPoly::SplitWithPlane: Ignored front sliver"));
		return POLYSPLIT_Back;
	}
	if (Back.Fix() < 3)
	{
		GLog->Logf(NAME_Warning, TEXT("FPoly::SplitWithPlane: Ignored back sliver"));
		return POLYSPLIT_Front;
	}
	*FrontPoly = Front;
	if (BackPoly)
		*BackPoly = Back;
	return POLYSPLIT_Split;
	unguard;
}

// Unlike SplitWithPlane, this cuts by the plain sign of the distance, with zero as front, and uses
// the tolerance only for the verdict. Pieces are not run through Fix and not marked PF_Fragment.
INT FPoly::SplitWithPlaneFast(const FPlane Plane, FPoly* FrontPoly, FPoly* BackPoly) const
{
	guard(FPoly::SplitWithPlaneFast);
	enum
	{
		V_FRONT = 0,
		V_BACK = 1
	};
	const INT N = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	INT Status[MAX_VERTICES];
	FLOAT Dist[MAX_VERTICES];
	bool Front = false, Back = false;
	FLOAT MaxDist = 0.f, MinDist = 0.f;
	for (INT i = 0; i < N; i++)
	{
		Dist[i] = Plane.PlaneDot(Vertices[i]);
		Status[i] = Dist[i] < 0.f ? V_BACK : V_FRONT;
		MaxDist = i == 0 || Dist[i] > MaxDist ? Dist[i] : MaxDist;
		MinDist = i == 0 || Dist[i] < MinDist ? Dist[i] : MinDist;
		if (Dist[i] < -THRESH_SPLIT_POLY_WITH_PLANE)
			Back = true;
		else if (Dist[i] > THRESH_SPLIT_POLY_WITH_PLANE)
			Front = true;
	}
	if (!Front)
		return Back ? POLYSPLIT_Back : POLYSPLIT_Coplanar;
	if (!Back)
		return POLYSPLIT_Front;
	if (!FrontPoly)
		return POLYSPLIT_Split;

	FPoly Pieces[2];
	Pieces[0].NumVertices = Pieces[1].NumVertices = 0;
	// The order matches V_FRONT = 0 and V_BACK = 1, so a status indexes its piece directly.
	FPieceWriter W[2] = {{&Pieces[0]}, {&Pieces[1]}};
	INT j = N - 1;
	for (INT i = 0; i < N; i++)
	{
		if (Status[i] == Status[j])
			W[Status[i]].Add(Vertices[i]);
		else
		{
			// The ends lie on different sides, so the edge crosses the plane. For the plane Z = 10
			// and an edge from Z = 14 to Z = 4, the fraction is (10 - 14) / -10 = 0.4, which lands
			// on Z = 10.
			const FVector Edge = Vertices[i] - Vertices[j];
			const FVector I = Vertices[j] + Edge * ((Plane.W - (static_cast<const FVector&>(Plane) | Vertices[j])) /
			                                        (static_cast<const FVector&>(Plane) | Edge));
			W[0].Add(I);
			W[1].Add(I);
			W[Status[i]].Add(Vertices[i]);
		}
		j = i;
	}
	if (W[0].Overflow || W[1].Overflow)
		return RefusedSplit(TEXT("FPoly::SplitWithPlaneFast"), MaxDist, MinDist);
	FPoly* Out[2] = {FrontPoly, BackPoly};
	for (INT s = 0; s < 2; s++)
	{
		if (!Out[s])
			continue;
		// Only the vertices, Base, Normal and PolyFlags are written; other fields of the output
		// keep the values they had.
		Out[s]->NumVertices = Pieces[s].NumVertices;
		for (INT v = 0; v < Pieces[s].NumVertices; v++)
			Out[s]->Vertices[v] = Pieces[s].Vertices[v];
		Out[s]->Base = Base;
		Out[s]->Normal = Normal;
		Out[s]->PolyFlags = PolyFlags;
	}
	return POLYSPLIT_Split;
	unguard;
}

// Cuts along the diagonal from vertex m to vertex 0, and both halves keep those two points. With 7
// vertices m is 3: this polygon keeps 0 to 3, and the other half gets 3, 4, 5, 6 and 0. Three
// vertices or fewer cannot be halved and raise an error.
void FPoly::SplitInHalf(FPoly* OtherHalf)
{
	guard(FPoly::SplitInHalf);
	const INT m = NumVertices / 2;
	if (NumVertices <= 3 || NumVertices > MAX_VERTICES)
		appErrorf(TEXT("FPoly::SplitInHalf: %i Vertices"), NumVertices);
	*OtherHalf = *this;
	OtherHalf->NumVertices = (NumVertices - m) + 1;
	NumVertices = m + 1;
	for (INT i = 0; i < OtherHalf->NumVertices - 1; i++)
		OtherHalf->Vertices[i] = Vertices[i + m];
	OtherHalf->Vertices[OtherHalf->NumVertices - 1] = Vertices[0];
	PolyFlags |= PF_Fragment;
	OtherHalf->PolyFlags |= PF_Fragment;
	unguard;
}

// Keeps the part in front of the plane and returns its vertex count, or 0 when the polygon counts
// as behind; in that case the polygon itself is left as it was. Coplanar polygons are kept whole.
INT FPoly::Split(const FVector& PlaneNormal, const FVector& PlaneBase, INT NoOverflow)
{
	guard(FPoly::Split);
	const FPlane Plane(PlaneBase, PlaneNormal);
	// Here the polygon is only classified, never cut, so its vertex count cannot grow.
	if (NoOverflow && NumVertices > 13)
		return SplitWithPlaneFast(Plane, nullptr, nullptr) == POLYSPLIT_Back ? 0 : NumVertices;
	FPoly Front, Back;
	switch (SplitWithPlaneFast(Plane, &Front, &Back))
	{
	case POLYSPLIT_Back:
		return 0;
	case POLYSPLIT_Split:
		*this = Front;
		return NumVertices;
	default:
		return NumVertices;
	}
	unguard;
}

INT FPoly::CalcNormal(INT bSilent)
{
	const INT N = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	Normal = FVector(0, 0, 0);
	for (INT i = 2; i < N; i++)
		Normal += (Vertices[i - 1] - Vertices[0]) ^ (Vertices[i] - Vertices[0]);
	// The summed cross products are as long as twice the area, so the squared limit of 0.0001
	// refuses areas below 0.005. Normal then keeps the short sum, and the return value of 1 means
	// failure.
	if (Normal.SizeSquared() < THRESH_ZERO_NORM_SQUARED)
	{
		if (!bSilent)
			GLog->Logf(NAME_Warning, TEXT("FPoly::CalcNormal: Zero-area polygon"));
		return 1;
	}
	Normal = Normal.SafeNormal();
	return 0;
}

void FPoly::Transform(const FModelCoords& Coords, const FVector& PreSubtract, const FVector& PostAdd,
                      FLOAT Orientation)
{
	TextureU = TextureU.TransformVectorBy(Coords.VectorXform);
	TextureV = TextureV.TransformVectorBy(Coords.VectorXform);
	Base = (Base - PreSubtract).TransformVectorBy(Coords.PointXform) + PostAdd;
	const INT N = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	for (INT i = 0; i < N; i++)
		Vertices[i] = (Vertices[i] - PreSubtract).TransformVectorBy(Coords.PointXform) + PostAdd;
	// A negative orientation mirrors the polygon, which turns its winding round. Normal is
	// transformed separately, so the vertices are reversed to agree with it again.
	if (Orientation < 0.f)
		for (INT i = 0; i < N / 2; i++)
			std::swap(Vertices[i], Vertices[N - 1 - i]);
	Normal = Normal.TransformVectorBy(Coords.VectorXform).SafeNormal();
}

// Drops vertices that add no corner, then checks convexity. Returns 1 when the outline is convex
// and 0 when it collapses or bulges inwards. A return of 0 can leave vertices already removed.
INT FPoly::RemoveColinears()
{
	guard(FPoly::RemoveColinears);
	FVector SidePlaneNormal[MAX_VERTICES];
	NumVertices = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	for (INT i = 0; i < NumVertices; i++)
	{
		const INT j = (i + NumVertices - 1) % NumVertices;
		SidePlaneNormal[i] = (Vertices[i] - Vertices[j]) ^ Normal;
		if (SidePlaneNormal[i].SizeSquared() < 1e-8f)
		{
			for (INT k = i; k < NumVertices - 1; k++)
				Vertices[k] = Vertices[k + 1];
			if (--NumVertices <= 2)
			{
				NumVertices = 0;
				return 0;
			}
			// The next vertex has moved into this slot, so the same index must be visited again.
			i--;
		}
		else
			SidePlaneNormal[i] = SidePlaneNormal[i].SafeNormal();
	}
	for (INT i = 0; i < NumVertices; i++)
	{
		const INT k = (i + 1) % NumVertices;
		const FVector D = SidePlaneNormal[i] - SidePlaneNormal[k];
		// Entry i belongs to the edge ending at vertex i and entry k to the edge leaving it. Equal
		// normals mean that vertex i sits on a straight run, and the next entry covers the merged
		// edge.
		if (D.X > -0.0001f && D.X < 0.0001f && D.Y > -0.0001f && D.Y < 0.0001f && D.Z > -0.0001f && D.Z < 0.0001f)
		{
			for (INT m = i; m < NumVertices - 1; m++)
			{
				Vertices[m] = Vertices[m + 1];
				SidePlaneNormal[m] = SidePlaneNormal[m + 1];
			}
			if (--NumVertices <= 2)
			{
				NumVertices = 0;
				return 0;
			}
			i--;
		}
		else
		{
			// Side planes face outwards, so a vertex in front of one shows that the outline is not
			// convex.
			const INT Res = SplitWithPlane(Vertices[i], SidePlaneNormal[i], nullptr, nullptr, 0);
			if (Res == POLYSPLIT_Front || Res == POLYSPLIT_Split)
				return 0;
		}
	}
	return 1;
	unguard;
}

INT FPoly::DoesLineIntersect(FVector Start, FVector End, FVector* Intersect)
{
	if (NumVertices < 1)
		return 0;
	const FLOAT D1 = (Start - Vertices[0]) | Normal;
	const FLOAT D2 = (End - Vertices[0]) | Normal;
	// Both ends strictly on one side cannot meet the plane. With distances 6 and -2 the crossing
	// lies at -6 / -8 = 0.75 of the segment.
	if ((D1 < 0.f && D2 < 0.f) || (D1 > 0.f && D2 > 0.f))
		return 0;
	const FVector I = Start + (End - Start) * (((Vertices[0] - Start) | Normal) / ((End - Start) | Normal));
	if (Intersect)
		*Intersect = I;
	// Touching the plane exactly at an end is no hit. Intersect has been written by now, so it
	// tells of a hit only when the return value is 1.
	if (I == Start || I == End)
		return 0;
	return OnPoly(I);
}

// Tests the point against the side planes only, with 0.1 of slack, and not its distance from the
// polygon's own plane. DoesLineIntersect passes a point already on that plane; other callers need
// OnPlane as well.
INT FPoly::OnPoly(FVector Point)
{
	const INT N = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	for (INT i = 0; i < N; i++)
	{
		const INT j = (i + N - 1) % N;
		FVector Side = (Vertices[i] - Vertices[j]) ^ Normal;
		if (Side.SizeSquared() >= 1e-8f)
			Side = Side.SafeNormal();
		if (((Point - Vertices[i]) | Side) > 0.1f)
			return 0;
	}
	return 1;
}

INT FPoly::OnPlane(FVector Point)
{
	const FLOAT D = (Point - Vertices[0]) | Normal;
	return D > -0.1f && D < 0.1f;
}

void FPoly::InsertVertex(INT InPos, FVector Vertex)
{
	guard(FPoly::InsertVertex);
	// A position equal to the count is allowed and appends the vertex.
	check(InPos <= NumVertices);
	if (NumVertices >= MAX_VERTICES || InPos < 0)
	{
		GLog->Logf(NAME_Warning, TEXT("FPoly::InsertVertex: Polygon is full"));
		return;
	}
	FVector Temp[MAX_VERTICES];
	for (INT i = 0; i < InPos; i++)
		Temp[i] = Vertices[i];
	Temp[InPos] = Vertex;
	for (INT i = InPos; i < NumVertices; i++)
		Temp[i + 1] = Vertices[i];
	NumVertices++;
	for (INT i = 0; i < NumVertices; i++)
		Vertices[i] = Temp[i];
	unguard;
}

FVector FPoly::GetTextureSize()
{
	// Materials report no size of their own yet: every polygon maps as one
	// without a material.
	return FVector(256.f, 256.f, 0.f);
}

// Returns 0 when the polygon is ready for use. On failure it returns -1 if NoError is set and
// otherwise raises an error. A normal or texture axis that is already set is kept.
INT FPoly::Finalize(INT NoError)
{
	guard(FPoly::Finalize);
	Fix();
	if (NumVertices < 3)
	{
		GLog->Logf(NAME_Warning, TEXT("FPoly::Finalize: Not enough vertices (%i)"), NumVertices);
		if (NoError)
			return -1;
		appErrorf(TEXT("FPoly::Finalize: Not enough vertices (%i)"), NumVertices);
	}
	if (Normal.X == 0.f && Normal.Y == 0.f && Normal.Z == 0.f && NumVertices > 2)
	{
		if (CalcNormal(0))
		{
			GLog->Logf(NAME_Warning, TEXT("FPoly::Finalize: Normalization failed, verts=%i, size=%f"), NumVertices,
			           Normal.Size());
			if (NoError)
				return -1;
			appErrorf(TEXT("FPoly::Finalize: Normalization failed, verts=%i, size=%f"), NumVertices, Normal.Size());
		}
	}
	if (TextureU == FVector(0, 0, 0) && TextureV == FVector(0, 0, 0))
	{
		for (INT i = 1; i < NumVertices; i++)
		{
			// U is perpendicular to the line between the two vertices, and V to both U and the
			// normal. For the normal (0,0,1) and a difference of (1,0,0), U is (0,-1,0) and V is
			// (1,0,0). If either comes out zero, the next vertex is tried.
			TextureU = ((Vertices[0] - Vertices[i]) ^ Normal).SafeNormal();
			TextureV = (Normal ^ TextureU).SafeNormal();
			if (TextureU.SizeSquared() != 0.f && TextureV.SizeSquared() != 0.f)
				break;
		}
	}
	return 0;
	unguard;
}

INT FPoly::Faces(const FPoly& Test) const
{
	// Polygons in one plane never face each other, whichever way they point. For unit normals
	// 0.9999 allows a tilt of about 0.8 degrees.
	if (appFabs((Base - Test.Base) | Normal) < 0.01f && appFabs(Normal | Test.Normal) > 0.9999f)
		return 0;
	const INT TN = Clamp(Test.NumVertices, 0, (INT)MAX_VERTICES);
	const INT N = Clamp(NumVertices, 0, (INT)MAX_VERTICES);
	for (INT i = 0; i < TN; i++)
	{
		if (((Test.Vertices[i] - Base) | Normal) >= 0.f)
		{
			for (INT j = 0; j < N; j++)
				if (((Vertices[j] - Test.Base) | Test.Normal) < 0.f)
					return 1;
			// The inner test does not depend on i, so further vertices of Test could not change
			// the answer.
			return 0;
		}
	}
	return 0;
}

FArchive& operator<<(FArchive& Ar, FPoly& Poly)
{
	guard(FPoly <<);
	Ar << AR_INDEX(Poly.NumVertices);
	if (Ar.IsLoading() && (Poly.NumVertices < 0 || Poly.NumVertices > FPoly::MAX_VERTICES))
	{
		// More vertices than a polygon holds: refused, never read past.
		Poly.NumVertices = 0;
		Ar.SetError();
		return Ar;
	}
	Ar << Poly.Base << Poly.Normal << Poly.TextureU << Poly.TextureV;
	for (INT i = 0; i < Poly.NumVertices; i++)
		Ar << Poly.Vertices[i];
	Ar << Poly.PolyFlags;
	Ar << Poly.Actor << Poly.Material;
	Ar << Poly.Label;
	Ar << AR_INDEX(Poly.LinkIndex) << AR_INDEX(Poly.BrushPolyIndex);
	// Older archives store texture pans, which a load folds into Base. With TextureU (2,0,0) and a
	// pan of 8, Base moves by -(2,0,0) * (8 / 4) = (-4,0,0), which raises (Vertex - Base) |
	// TextureU by 8. Saving at such a version writes zero pans, as Base holds them already.
	if (Ar.Ver() <= VER_FPOLY_TEXTURE_PANS)
	{
		_WORD PanU = 0, PanV = 0;
		Ar << PanU << PanV;
		if (Ar.IsLoading())
		{
			// The words are read unsigned but hold signed pans: 65535 means -1.
			const FLOAT U = static_cast<SWORD>(PanU), V = static_cast<SWORD>(PanV);
			const FLOAT USq = Poly.TextureU.SizeSquared(), VSq = Poly.TextureV.SizeSquared();
			// A zero axis has no pan to fold.
			if (USq > 0.f)
				Poly.Base -= Poly.TextureU * (U / USq);
			if (VSq > 0.f)
				Poly.Base -= Poly.TextureV * (V / VSq);
		}
	}
	if (Ar.Ver() >= VER_FPOLY_LIGHTMAP_SCALE)
		Ar << Poly.LightMapScale;
	else if (Ar.IsLoading())
		Poly.LightMapScale = 32.f;
	return Ar;
	unguard;
}

/*-----------------------------------------------------------------------------
    UPolys.
-----------------------------------------------------------------------------*/

void UPolys::Serialize(FArchive& Ar)
{
	guard(UPolys::Serialize);
	Super::Serialize(Ar);
	if (Ar.IsTrans())
		return;
	Ar.CountBytes(static_cast<SIZE_T>(Element.Num()) * sizeof(FPoly), static_cast<SIZE_T>(Element.Max()) * sizeof(FPoly));
	INT DbNum = Element.Num(), DbMax = DbNum;
	Ar << DbNum << DbMax;
	if (Ar.IsLoading())
	{
		// The count must fit in the bytes left.
		const SQWORD Left = Ar.BytesLeft();
		// The product is taken in 64 bits so that a huge count cannot wrap round. A negative Left
		// skips the size test.
		if (DbNum < 0 || (Left >= 0 && static_cast<SQWORD>(DbNum) * ARCHIVE_MIN_SIZE_FPoly > Left))
		{
			Ar.SetError();
			Element.Empty();
			return;
		}
		// The stored maximum is read to stay in step but not used; the array is sized by the
		// count.
		Element.Empty(DbNum);
		Element.AddZeroed(DbNum);
		for (INT i = 0; i < DbNum; i++)
			::new (&Element(i)) FPoly();
	}
	for (INT i = 0; i < Element.Num() && !Ar.IsError(); i++)
		Ar << Element(i);
	// A load is all or nothing: an error part of the way through drops the polygons already read.
	if (Ar.IsLoading() && Ar.IsError())
		Element.Empty();
	unguard;
}
