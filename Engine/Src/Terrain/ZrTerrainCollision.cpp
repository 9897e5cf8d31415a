// Terrain collision: lines and swept boxes walk the quads under their path
// in heightmap space, zero-extent lines reject whole sectors by their
// boxes, and each quad's two triangles are tested; point checks are short
// vertical box sweeps.
#include "ZrTerrain.h"
#include "ZrTerrainPrivate.h"

#include "ZrEngineStats.h"
#include "ZrStats.h"

namespace
{
INT ClampIndex(INT V, INT Max)
{
	return V < 0 ? 0 : V > Max ? Max : V;
}

FLOAT AbsF(FLOAT V)
{
	return V < 0.f ? -V : V;
}

// Adds the elapsed cycles when it goes out of scope, so every return in LineCheck after its
// declaration is counted without further code.
struct FTerrainCollisionTimer
{
	DWORD Start = appCycles();
	~FTerrainCollisionTimer() { GStats.AddDword(GEngineStats.STATS_Collision_Terrain, appCycles() - Start); }
};
} // namespace

// Nonzero means that the quad still has to be tested. Quads outside the sector grid and missing
// sectors also give 1, so doubt costs time but never a hit.
UBOOL SectorRejectFailed(ATerrainInfo* Info, BYTE* Cache, const FVector& Start, const FVector& End,
                         const FVector& Direction, const FVector& OneOverDirection, INT QuadX, INT QuadY)
{
	const INT S = Info->EffectiveSectorSize();
	const INT SX = QuadX / S, SY = QuadY / S;
	if (QuadX < 0 || QuadY < 0 || SX >= Info->SectorCountX || SY >= Info->SectorCountY)
		return 1;
	const INT Index = SX + Info->SectorCountX * SY;
	if (!Info->Sectors.IsValidIndex(Index) || !Info->Sectors(Index))
		return 1;
	// 0 is not tested yet, 1 is missed, 2 is crossed; each sector's box is therefore tested at
	// most once per line.
	BYTE& B = Cache[Index];
	if (B == 0)
		B = FLineBoxIntersection(Info->Sectors(Index)->BoundingBox, Start, End, Direction, OneOverDirection) ? 2 : 1;
	return B != 1;
}

UBOOL ATerrainInfo::LineCheckWithQuad(INT QuadX, INT QuadY, FCheckResult& Result, const FVector& End,
                                      const FVector& Start, const FVector& Extent, DWORD TraceFlags,
                                      UBOOL bIncludeHidden)
{
	if (bDeleteMe || QuadX < 0 || QuadY < 0 || QuadX > MapSizeX - 2 || QuadY > MapSizeY - 2)
		return 0;
	const INT q = QuadX + QuadY * MapSizeX;
	if (!bIncludeHidden && !ZrTerrain::BitOf(QuadVisibilityBitmap, q))
		return 0;
	const FLOAT s = bInverted ? -1.f : 1.f;
	// The surface is moved by the box's half height instead of the box, so the sweep becomes a
	// plain line; an inverted terrain is moved down.
	const FVector Lift(0, 0, s * Extent.Z);
	const FVector A = Vertices(q) + Lift, B = Vertices(q + 1) + Lift;
	const FVector C = Vertices(q + 1 + MapSizeX) + Lift, D = Vertices(q + MapSizeX) + Lift;
	const FVector Dir = End - Start;
	const UBOOL bTurned = ZrTerrain::BitOf(EdgeTurnBitmap, q);

	struct FTri
	{
		FVector P[3];
		FVector Normal;
		FVector PlanePoint;
	} Tris[2];
	auto Cross = [s](const FVector& U, const FVector& V) { return s > 0.f ? U ^ V : V ^ U; };
	// The quad is split along A to C, or along B to D when its edge is turned. The corner order
	// sets the direction of the normals.
	if (!bTurned)
	{
		Tris[0] = {{A, B, C}, Cross(B - A, C - A), A};
		Tris[1] = {{A, C, D}, Cross(C - A, D - A), C};
	}
	else
	{
		Tris[0] = {{A, B, D}, Cross(B - A, D - A), A};
		Tris[1] = {{D, B, C}, Cross(B - D, C - D), C};
	}

	UBOOL bHit = 0;
	for (const FTri& T : Tris)
	{
		const FLOAT Len = T.Normal.SizeSquared();
		const FVector N = Len < 1e-8f ? FVector(0, 0, 0) : T.Normal * (1.f / appSqrt(Len));
		// Only lines running against the normal can hit. This also drops triangles without area,
		// whose normal is zero, and lines without length, so the divisions below never meet a zero
		// divisor.
		if (!((N | Dir) < -0.0001f))
			continue;
		const FVector Back = Start - End;
		const FLOAT W = N | T.PlanePoint;
		const FVector P = End + Back * ((W - (End | N)) / (Back | N));
		// Result carries the best hit from quad to quad, and only a nearer one replaces it.
		if (Result.Actor && (Result.Location - Start).SizeSquared() <= (P - Start).SizeSquared())
			continue;
		const FLOAT DirSq = Dir.SizeSquared();
		const FLOAT t = ((P - Start) | Dir) / DirSq;
		if (!(t >= 0.f && t <= 1.f))
			continue;
		// Undoes the inversion, so that the edge vectors crossed with it point out of the triangle
		// for both kinds of terrain.
		const FVector n = N * s;
		UBOOL bInside = 1;
		for (INT e = 0; e < 3 && bInside; e++)
		{
			const FVector& V0 = T.P[e];
			const FVector& V1 = T.P[(e + 1) % 3];
			bInside = ((P - V0) | ((V1 - V0) ^ n)) <= Extent.X;
		}
		if (!bInside)
			continue;
		// Stops half a unit short of the surface: on a line of 100 units, a hit at 0.4 is reported
		// at 0.395.
		FLOAT Time = t - 0.5f / appSqrt(DirSq);
		Time = Time < 0.f ? 0.f : Time > 1.f ? 1.f : Time;
		Result.Location = Start + Dir * Time;
		Result.Normal = N;
		Result.Time = Time;
		Result.Material =
		    (TraceFlags & TRACE_WantMaterial) && DomMaterialBitmap.IsValidIndex(q) ? DomMaterialBitmap(q) : nullptr;
		Result.Actor = this;
		Result.Primitive = nullptr;
		if (Owner)
		{
			const FCoords O = Owner->ToWorld();
			Result.Normal = FVector(N | O.XAxis, N | O.YAxis, N | O.ZAxis);
		}
		bHit = 1;
	}
	return bHit;
}

// Returns 0 for a hit and 1 for none. The first call on a loaded terrain also pays for its build.
INT ATerrainInfo::LineCheck(FCheckResult& Result, const FVector& End, const FVector& Start, const FVector& Extent,
                            DWORD TraceFlags, UBOOL bIncludeHidden)
{
	guard(ATerrainInfo::LineCheck);
	CheckComputeDataOnLoad();
	if (!HasUsableData() || !appIsFinite(End) || !appIsFinite(Start) || !appIsFinite(Extent))
		return 1;
	FTerrainCollisionTimer Timer;
	const FVector HS = Start.TransformPointBy(ToHeightmap), HE = End.TransformPointBy(ToHeightmap);
	const FVector D = HE - HS;
	const FLOAT DSq = D.SizeSquared();
	const FVector U = DSq >= 1e-8f ? D * (1.f / appSqrt(DSq)) : FVector(0, 0, 0);
	// The box's half width in quads: with a scale of 100, an extent of 50 gives 0.5.
	const FLOAT e = AbsF(Extent | ToHeightmap.XAxis);
	if (!appIsFinite(HS) || !appIsFinite(HE) || !appIsFinite(e))
		return 1;

	FMemStackMark Mark(GMem);
	BYTE* Cache = nullptr;
	FVector Direction(0, 0, 0), OneOverDirection(0, 0, 0);
	const INT NumSectors = SectorCountX * SectorCountY;
	// Only lines without extent use the sector boxes, which are not widened for a swept box. The
	// cache needs exactly one byte per sector.
	if (Extent.IsZero() && NumSectors > 0 && Sectors.Num() == NumSectors)
	{
		Cache = reinterpret_cast<BYTE*>(GMem.PushBytes(NumSectors, 8));
		appMemzero(Cache, NumSectors);
		Direction = End - Start;
		OneOverDirection = FVector(1.f / Direction.X, 1.f / Direction.Y, 1.f / Direction.Z);
	}

	const FLOAT Sx = HS.X - U.X * e, Ex = HE.X + U.X * e;
	const FLOAT Sy = HS.Y - U.Y * e, Ey = HE.Y + U.Y * e;
	// Quad indices stay clamped to the last quad (MapSize - 2); only a
	// segment wholly past the far edge (MapSize - 1) misses, so one within
	// the last column or row still hits.
	const INT MaxX = MapSizeX - 2, MaxY = MapSizeY - 2;
	const INT EdgeX = MapSizeX - 1, EdgeY = MapSizeY - 1;
	if ((Sx < 0.f && Ex < 0.f) || (Sy < 0.f && Ey < 0.f) || (Sx > EdgeX && Ex > EdgeX) || (Sy > EdgeY && Ey > EdgeY))
	{
		Mark.Pop();
		return 1;
	}
	// LineCheckWithQuad takes a set Actor for an earlier hit, so a leftover from the caller would
	// hide real ones.
	Result.Actor = nullptr;
	UBOOL bAny = 0;
	auto Test = [&](INT X, INT Y)
	{
		if (Cache && !SectorRejectFailed(this, Cache, Start, End, Direction, OneOverDirection, X, Y))
			return 0;
		const UBOOL bHit = LineCheckWithQuad(X, Y, Result, End, Start, Extent, TraceFlags, bIncludeHidden);
		bAny |= bHit;
		return INT(bHit);
	};

	const INT X0 = ClampIndex(appTrunc(Sx), MaxX), X1 = ClampIndex(appTrunc(Ex), MaxX);
	if (X0 == X1)
	{
		const INT Y0 = ClampIndex(appTrunc(Sy), MaxY), Y1 = ClampIndex(appTrunc(Ey), MaxY);
		if (Y0 == Y1)
			Test(X0, Y0);
		else
		{
			// The line as X = K * Y + B. Y0 and Y1 differ here, so Ey - Sy can't be zero. Each row
			// is tested from where the line enters it to where it leaves, widened by e.
			const FLOAT K = (Ex - Sx) / (Ey - Sy), B = Ex - K * Ey;
			const INT Step = Y1 > Y0 ? 1 : -1;
			INT FirstRow = -1;
			for (INT y = Y0;; y += Step)
			{
				const FLOAT A0 = K * y + B, A1 = K * (y + 1) + B;
				const INT From = ClampIndex(appTrunc((A0 < A1 ? A0 : A1) - e), MaxX);
				const INT To = ClampIndex(appTrunc((A0 < A1 ? A1 : A0) + e), MaxX);
				for (INT x = From; x <= To; x++)
					if (Test(x, y) && FirstRow < 0)
						FirstRow = y;
				// A wide box may touch a nearer triangle in a later row, so the walk goes on until
				// it is more than e rows past the first hit. With e 0.5 and a hit in row 10, row
				// 11 is still tested.
				if (FirstRow >= 0 && AbsF(FLOAT(y - FirstRow)) > e)
					break;
				if (y == Y1)
					break;
			}
		}
	}
	else
	{
		const FLOAT K = (Ey - Sy) / (Ex - Sx), B = Ey - K * Ex;
		const INT Step = X1 > X0 ? 1 : -1;
		INT FirstColumn = -1;
		for (INT x = X0;; x += Step)
		{
			const FLOAT A0 = K * x + B, A1 = K * (x + 1) + B;
			const INT From = ClampIndex(appTrunc((A0 < A1 ? A0 : A1) - e), MaxY);
			const INT To = ClampIndex(appTrunc((A0 < A1 ? A1 : A0) + e), MaxY);
			for (INT y = From; y <= To; y++)
				if (Test(x, y) && FirstColumn < 0)
					FirstColumn = x;
			if (FirstColumn >= 0 && AbsF(FLOAT(x - FirstColumn)) > e)
				break;
			if (x == X1)
				break;
		}
	}
	Mark.Pop();
	return bAny ? 0 : 1;
	unguard;
}

INT ATerrainInfo::PointCheck(FCheckResult& Result, const FVector& Location, const FVector& Extent, UBOOL bIncludeHidden)
{
	guard(ATerrainInfo::PointCheck);
	const FVector Up(0, 0, Extent.Z);
	// Sweeps a flat box from top to bottom. For a location at 110, Extent.Z 40 and ground at 100,
	// the hit lies at 100.5 and is raised to 140.5, where the box rests on the ground. With
	// Extent.Z zero the line has no length and nothing is hit.
	if (LineCheck(Result, Location - Up, Location + Up, FVector(Extent.X, Extent.Y, 0), 0, bIncludeHidden) == 0)
	{
		Result.Location.Z += Extent.Z;
		return 0;
	}
	return 1;
	unguard;
}
