// PackageDump --model: reads the BSP models of a package from the bytes of
// their exports, on its own (not through the engine's loader), prints their
// counts and runs the structural checks.
#include "PackageDump.h"

#include <algorithm>
#include <cmath>
#include <stdio.h>
#include <string.h>
#include <vector>

namespace
{
// A bounded little-endian reader; any read past the end sets Bad.
struct FModelReader
{
	const BYTE* Data;
	INT Size;
	INT Pos = 0;
	bool Bad = false;
	FString Why;

	FModelReader(const BYTE* InData, INT InSize) : Data(InData), Size(InSize) {}

	bool Need(INT N)
	{
		if (Bad || N < 0 || N > Size - Pos)
		{
			if (!Bad)
				Why = FString::Printf(TEXT("data ends at byte %i"), Pos);
			Bad = true;
			return false;
		}
		return true;
	}
	BYTE Byte()
	{
		return Need(1) ? Data[Pos++] : 0;
	}
	template <typename T> T Value()
	{
		T V = 0;
		if (Need(INT(sizeof(T))))
		{
			memcpy(&V, Data + Pos, sizeof(T));
			Pos += INT(sizeof(T));
		}
		return V;
	}
	INT Int() { return Value<INT>(); }
	FLOAT Float() { return Value<FLOAT>(); }
	void Skip(INT N)
	{
		if (Need(N))
			Pos += N;
	}
	// The compact index: sign and six bits, then seven bits a byte.
	INT Compact()
	{
		const BYTE B0 = Byte();
		INT V = B0 & 0x3F;
		if (B0 & 0x40)
		{
			INT Shift = 6;
			for (INT i = 0; i < 4; i++)
			{
				const BYTE B = Byte();
				V |= INT(B & 0x7F) << Shift;
				Shift += 7;
				if (!(B & 0x80))
					break;
			}
		}
		return (B0 & 0x80) ? -V : V;
	}
	// An array count, refused when MinBytes each cannot fit in what is left.
	INT Count(INT MinBytes)
	{
		const INT N = Compact();
		if (!Bad && (N < 0 || SQWORD(N) * MinBytes > Size - Pos))
		{
			Why = FString::Printf(TEXT("array count %i at byte %i does not fit"), N, Pos);
			Bad = true;
		}
		return Bad ? 0 : N;
	}
};

struct FVec
{
	FLOAT X, Y, Z;
};
struct FNodeRec
{
	FLOAT Plane[4];
	BYTE Flags;
	INT VertexPool, Surface, Children[3], CollisionBound, RenderBound;
	BYTE Zones[2], NumVertices;
	INT Leaves[2];
};
struct FSurfRec
{
	INT BasePoint, Normal, TextureU, TextureV;
	DWORD PolyFlags;
};
// One shadow bitmap of a light map, as stored.
struct FLightBitmapRec
{
	INT LightActor = 0;
	std::vector<BYTE> Bits;
	INT SizeX = 0, SizeY = 0, Stride = 0;
	INT MinX = 0, MinY = 0, MaxX = -1, MaxY = -1;
};
struct FLightMapRec
{
	INT Page = 0, Surface = 0, Zone = 0, OffsetX = 0, OffsetY = 0, SizeX = 0, SizeY = 0;
	FLOAT Frame[16 + 9];
	std::vector<FLightBitmapRec> Bitmaps;
};
struct FLightMapPageRec
{
	std::vector<INT> LightMaps;
};
struct FModelRec
{
	FLOAT Box[6];
	std::vector<FVec> Vectors, Points;
	std::vector<FNodeRec> Nodes;
	std::vector<FSurfRec> Surfs;
	std::vector<INT> VertPoints;
	INT NumZones = 0;
	INT NumBounds = 0;
	std::vector<INT> Hulls;
	std::vector<INT> LeafZones;
	INT NumLights = 0;
	INT RootOutside = 0;
	INT NumSections = 0, NumLightMaps = 0, NumLightMapTextures = 0;
	std::vector<FLightMapRec> LightMaps;
	std::vector<FLightMapPageRec> Pages;
};

void ReadVectors(FModelReader& R, std::vector<FVec>& Out)
{
	const INT N = R.Count(12);
	for (INT i = 0; i < N && !R.Bad; i++)
	{
		const FLOAT X = R.Float(), Y = R.Float(), Z = R.Float();
		Out.push_back({X, Y, Z});
	}
}

bool ReadModel(FModelReader& R, INT Ver, FModelRec& M)
{
	// The primitive: its box and sphere.
	for (FLOAT& F : M.Box)
		F = R.Float();
	R.Skip(1 + 12 + (Ver >= 62 ? 4 : 0));
	ReadVectors(R, M.Vectors);
	ReadVectors(R, M.Points);
	const INT NumNodes = R.Count(16 + 8 + 1 + 7 + 3 + 8);
	for (INT i = 0; i < NumNodes && !R.Bad; i++)
	{
		FNodeRec N;
		for (FLOAT& F : N.Plane)
			F = R.Float();
		R.Skip(8);
		N.Flags = R.Byte();
		N.VertexPool = R.Compact();
		N.Surface = R.Compact();
		for (INT& C : N.Children)
			C = R.Compact();
		N.CollisionBound = R.Compact();
		N.RenderBound = R.Compact();
		if (Ver >= 70)
			R.Skip(Ver <= 122 ? 32 : 16);
		N.Zones[0] = R.Byte();
		N.Zones[1] = R.Byte();
		N.NumVertices = R.Byte();
		N.Leaves[0] = R.Int();
		N.Leaves[1] = R.Int();
		R.Skip(Ver >= 101 ? 12 : Ver >= 93 ? 8 : Ver == 92 ? 4 : 0);
		M.Nodes.push_back(N);
	}
	const INT NumSurfs = R.Count(11);
	for (INT i = 0; i < NumSurfs && !R.Bad; i++)
	{
		FSurfRec S;
		R.Compact();
		S.PolyFlags = DWORD(R.Int());
		S.BasePoint = R.Compact();
		S.Normal = R.Compact();
		S.TextureU = R.Compact();
		S.TextureV = R.Compact();
		if (Ver <= 100)
			R.Compact();
		R.Compact();
		if (Ver <= 77)
			R.Skip(4);
		R.Compact();
		if (Ver >= 87)
			R.Skip(16);
		if (Ver >= 106)
			R.Skip(4);
		M.Surfs.push_back(S);
	}
	const INT NumVerts = R.Count(2);
	for (INT i = 0; i < NumVerts && !R.Bad; i++)
	{
		M.VertPoints.push_back(R.Compact());
		R.Compact();
	}
	R.Int();
	M.NumZones = R.Int();
	if (!R.Bad && (M.NumZones < 0 || M.NumZones > 64))
	{
		R.Why = FString::Printf(TEXT("NumZones %i is outside 0..64"), M.NumZones);
		R.Bad = true;
	}
	for (INT z = 0; z < M.NumZones && !R.Bad; z++)
	{
		R.Compact();
		R.Skip(8 + 8 + 4);
	}
	R.Compact();
	if (Ver < 105 && !R.Bad)
	{
		R.Why = TEXT("models older than version 105 are not read");
		R.Bad = true;
	}
	M.NumBounds = R.Count(25);
	R.Skip(M.NumBounds * 25);
	const INT NumHulls = R.Count(4);
	for (INT i = 0; i < NumHulls && !R.Bad; i++)
		M.Hulls.push_back(R.Int());
	const INT NumLeaves = R.Count(11);
	for (INT i = 0; i < NumLeaves && !R.Bad; i++)
	{
		M.LeafZones.push_back(R.Compact());
		R.Compact();
		R.Compact();
		R.Skip(8);
	}
	M.NumLights = R.Count(1);
	for (INT i = 0; i < M.NumLights && !R.Bad; i++)
		R.Compact();
	M.RootOutside = R.Int();
	R.Int();
	M.NumSections = R.Count(18);
	for (INT i = 0; i < M.NumSections && !R.Bad; i++)
	{
		const INT NumVertices = R.Count(Ver >= 109 ? 40 : 28);
		R.Skip(NumVertices * (Ver >= 109 ? 40 : 28));
		R.Int();
		R.Compact();
		R.Skip(12);
	}
	if (Ver == 105 || Ver == 106)
	{
		const INT N = R.Count(1);
		for (INT i = 0; i < N && !R.Bad; i++)
			R.Compact();
	}
	// Light maps: seven indices, the world-to-texel matrix, the texel
	// frame, the shadow bitmaps, the level and the revision.
	M.NumLightMaps = R.Count(107);
	for (INT i = 0; i < M.NumLightMaps && !R.Bad; i++)
	{
		FLightMapRec L;
		INT* Indices[7] = {&L.Page, &L.Surface, &L.Zone, &L.OffsetX, &L.OffsetY, &L.SizeX, &L.SizeY};
		for (INT* Index : Indices)
			*Index = R.Compact();
		for (FLOAT& F : L.Frame)
			F = R.Float();
		if (Ver >= 107)
		{
			const INT NumBitmaps = R.Count(10);
			for (INT b = 0; b < NumBitmaps && !R.Bad; b++)
			{
				FLightBitmapRec B;
				B.LightActor = R.Compact();
				const INT NumBits = R.Count(1);
				if (R.Need(NumBits))
				{
					B.Bits.assign(R.Data + R.Pos, R.Data + R.Pos + NumBits);
					R.Pos += NumBits;
				}
				B.SizeX = R.Int();
				B.SizeY = R.Int();
				if (Ver > 90)
					B.Stride = R.Int();
				if (Ver > 106)
				{
					B.MinX = R.Int();
					B.MinY = R.Int();
					B.MaxX = R.Int();
					B.MaxY = R.Int();
				}
				L.Bitmaps.push_back(std::move(B));
			}
			if (Ver == 107)
				R.Skip(4);
		}
		if (Ver >= 110)
		{
			R.Compact();
			R.Skip(4);
		}
		M.LightMaps.push_back(std::move(L));
	}
	if (Ver >= 107 && Ver <= 109)
		R.Skip(4);
	// Light-map pages: the level, the light maps placed on it, the cache id
	// and revision, and from version 116 its stored texels (two lazy byte
	// arrays, the format byte, width, height and revision).
	if (Ver >= 110)
		M.NumLightMapTextures = R.Count(14);
	for (INT i = 0; i < M.NumLightMapTextures && !R.Bad; i++)
	{
		FLightMapPageRec P;
		R.Compact();
		const INT NumMaps = R.Count(4);
		for (INT k = 0; k < NumMaps && !R.Bad; k++)
			P.LightMaps.push_back(R.Int());
		R.Skip(8 + 4);
		if (Ver >= 116)
		{
			for (INT Mip = 0; Mip < 2 && !R.Bad; Mip++)
			{
				if (Ver >= 62)
					R.Int();
				R.Skip(R.Count(1));
			}
			R.Skip(1 + 12);
		}
		M.Pages.push_back(std::move(P));
	}
	if (!R.Bad && R.Pos != R.Size)
	{
		R.Why = FString::Printf(TEXT("%i bytes follow the model"), R.Size - R.Pos);
		R.Bad = true;
	}
	return !R.Bad;
}

// The structural checks; empty when they pass.
// Whether edge e (P to Q) is covered by reversed edges lying on its line:
// their stretches of P..Q, taken together, reach from P to Q.
bool EdgeCovered(const FModelRec& M, const std::vector<INT>& From, const std::vector<INT>& To, size_t e)
{
	const FVec& P = M.Points[From[e]];
	const FVec& Q = M.Points[To[e]];
	const DOUBLE Dx = DOUBLE(Q.X) - P.X, Dy = DOUBLE(Q.Y) - P.Y, Dz = DOUBLE(Q.Z) - P.Z;
	const DOUBLE Len2 = Dx * Dx + Dy * Dy + Dz * Dz;
	if (Len2 <= 0)
		return false;
	// The parameter of a point along P..Q, and its distance off the line.
	auto Along = [&](const FVec& V, DOUBLE& T)
	{
		const DOUBLE Vx = DOUBLE(V.X) - P.X, Vy = DOUBLE(V.Y) - P.Y, Vz = DOUBLE(V.Z) - P.Z;
		T = (Vx * Dx + Vy * Dy + Vz * Dz) / Len2;
		const DOUBLE Ox = Vx - T * Dx, Oy = Vy - T * Dy, Oz = Vz - T * Dz;
		return Ox * Ox + Oy * Oy + Oz * Oz < 1e-4;
	};
	std::vector<std::pair<DOUBLE, DOUBLE>> Spans;
	for (size_t f = 0; f < From.size(); f++)
	{
		DOUBLE T0 = 0, T1 = 0;
		if (f == e || !Along(M.Points[From[f]], T0) || !Along(M.Points[To[f]], T1) || !(T1 < T0))
			continue;
		Spans.push_back({T1, T0});
	}
	std::sort(Spans.begin(), Spans.end());
	DOUBLE Reached = 0;
	const DOUBLE Slack = 1e-4;
	for (const auto& S : Spans)
		if (S.first <= Reached + Slack && S.second > Reached)
			Reached = S.second;
	return Reached >= 1 - Slack;
}

// The light maps: each on a page that lists it, inside the page, on a
// surface and zone of the model, its texel frame finite; each bitmap of a
// light actor, its rectangle inside the map, its rows as wide as the
// rectangle (bits past it clear), and some texel lit (a build keeps no dark
// bitmap). Pages list existing light maps, each once.
FString CheckLightMaps(const FModelRec& M, INT ZoneLimit)
{
	const INT PageSide = 512, MaxSide = 256;
	std::vector<INT> Listed(M.LightMaps.size(), -1);
	for (size_t p = 0; p < M.Pages.size(); p++)
		for (INT L : M.Pages[p].LightMaps)
		{
			if (L < 0 || size_t(L) >= M.LightMaps.size())
				return FString::Printf(TEXT("light-map page %i lists light map %i"), INT(p), L);
			if (Listed[L] != -1)
				return FString::Printf(TEXT("light map %i is listed twice"), L);
			Listed[L] = INT(p);
		}
	for (size_t i = 0; i < M.LightMaps.size(); i++)
	{
		const FLightMapRec& L = M.LightMaps[i];
		const INT I = INT(i);
		if (L.Page < 0 || size_t(L.Page) >= M.Pages.size() || Listed[i] != L.Page)
			return FString::Printf(TEXT("light map %i: page %i does not list it"), I, L.Page);
		if (L.Surface < 0 || size_t(L.Surface) >= M.Surfs.size() || L.Zone < 0 || L.Zone >= ZoneLimit)
			return FString::Printf(TEXT("light map %i: surface %i or zone %i out of range"), I, L.Surface, L.Zone);
		if (L.SizeX < 1 || L.SizeY < 1 || L.SizeX > MaxSide || L.SizeY > MaxSide || L.OffsetX < 0 || L.OffsetY < 0 ||
		    L.OffsetX > PageSide - L.SizeX || L.OffsetY > PageSide - L.SizeY)
			return FString::Printf(TEXT("light map %i: %ix%i at %i,%i does not fit its page"), I, L.SizeX, L.SizeY,
			                       L.OffsetX, L.OffsetY);
		for (FLOAT F : L.Frame)
			if (!std::isfinite(F))
				return FString::Printf(TEXT("light map %i: its texel frame is not finite"), I);
		for (size_t b = 0; b < L.Bitmaps.size(); b++)
		{
			const FLightBitmapRec& B = L.Bitmaps[b];
			const INT Bi = INT(b);
			if (B.LightActor == 0)
				return FString::Printf(TEXT("light map %i, bitmap %i: no light"), I, Bi);
			if (B.MinX < 0 || B.MinY < 0 || B.MaxX >= L.SizeX || B.MaxY >= L.SizeY || B.SizeX != B.MaxX - B.MinX + 1 ||
			    B.SizeY != B.MaxY - B.MinY + 1 || B.SizeX < 1 || B.SizeY < 1)
				return FString::Printf(
				    TEXT("light map %i, bitmap %i: rectangle %i,%i..%i,%i (%ix%i) is not in the map"), I, Bi, B.MinX,
				    B.MinY, B.MaxX, B.MaxY, B.SizeX, B.SizeY);
			if (B.Stride != (B.SizeX + 7) / 8 || SQWORD(B.Bits.size()) != SQWORD(B.SizeY) * B.Stride)
				return FString::Printf(TEXT("light map %i, bitmap %i: %i bytes in rows of %i for %ix%i texels"), I, Bi,
				                       INT(B.Bits.size()), B.Stride, B.SizeX, B.SizeY);
			bool bAny = false;
			for (INT y = 0; y < B.SizeY; y++)
				for (INT x = 0; x < 8 * B.Stride; x++)
				{
					const bool bOn = (B.Bits[size_t(y) * B.Stride + x / 8] >> (x % 8)) & 1;
					if (bOn && x >= B.SizeX)
						return FString::Printf(TEXT("light map %i, bitmap %i: a bit past its rows' end"), I, Bi);
					bAny = bAny || bOn;
				}
			if (!bAny)
				return FString::Printf(TEXT("light map %i, bitmap %i: every texel dark"), I, Bi);
		}
	}
	return FString();
}

FString CheckModel(const FModelRec& M)
{
	const INT NumNodes = INT(M.Nodes.size());
	const INT ZoneLimit = M.NumZones > 1 ? M.NumZones : 1;
	auto In = [](INT I, size_t N) { return I >= 0 && size_t(I) < N; };
	auto NoneOrIn = [&](INT I, size_t N) { return I == -1 || In(I, N); };
	for (size_t v = 0; v < M.VertPoints.size(); v++)
		if (!In(M.VertPoints[v], M.Points.size()))
			return FString::Printf(TEXT("vertex %i names no point"), INT(v));
	for (size_t s = 0; s < M.Surfs.size(); s++)
		if (!NoneOrIn(M.Surfs[s].BasePoint, M.Points.size()) || !NoneOrIn(M.Surfs[s].Normal, M.Vectors.size()) ||
		    !NoneOrIn(M.Surfs[s].TextureU, M.Vectors.size()) || !NoneOrIn(M.Surfs[s].TextureV, M.Vectors.size()))
			return FString::Printf(TEXT("surface %i names a point or vector out of range"), INT(s));
	for (size_t l = 0; l < M.LeafZones.size(); l++)
		if (!In(M.LeafZones[l], size_t(ZoneLimit)))
			return FString::Printf(TEXT("leaf %i is in zone %i"), INT(l), M.LeafZones[l]);
	std::vector<INT> EdgeFrom, EdgeTo;
	for (INT n = 0; n < NumNodes; n++)
	{
		const FNodeRec& N = M.Nodes[n];
		for (INT c = 0; c < 3; c++)
			if (!NoneOrIn(N.Children[c], M.Nodes.size()))
				return FString::Printf(TEXT("node %i: child %i out of range"), n, c);
		if (!NoneOrIn(N.Surface, M.Surfs.size()))
			return FString::Printf(TEXT("node %i: surface %i out of range"), n, N.Surface);
		if (!NoneOrIn(N.Leaves[0], M.LeafZones.size()) || !NoneOrIn(N.Leaves[1], M.LeafZones.size()) ||
		    !NoneOrIn(N.RenderBound, size_t(M.NumBounds)))
			return FString::Printf(TEXT("node %i: a leaf or bound out of range"), n);
		if (N.Zones[0] >= ZoneLimit || N.Zones[1] >= ZoneLimit)
			return FString::Printf(TEXT("node %i: zone out of range"), n);
		if (N.NumVertices && (N.NumVertices < 3 || N.NumVertices > 16))
			return FString::Printf(TEXT("node %i: polygon of %i vertices"), n, INT(N.NumVertices));
		if (N.NumVertices && (N.VertexPool < 0 || SQWORD(N.VertexPool) + N.NumVertices > SQWORD(M.VertPoints.size())))
			return FString::Printf(TEXT("node %i: vertices past the pool"), n);
		// Points on the plane, the winding agreeing with the normal.
		DOUBLE Nx = 0, Ny = 0, Nz = 0;
		for (INT v = 0; v < N.NumVertices; v++)
		{
			const FVec& P = M.Points[M.VertPoints[N.VertexPool + v]];
			const FVec& Q = M.Points[M.VertPoints[N.VertexPool + (v + 1) % N.NumVertices]];
			const DOUBLE D = N.Plane[0] * P.X + N.Plane[1] * P.Y + N.Plane[2] * P.Z - N.Plane[3];
			if (std::fabs(D) > 0.01)
				return FString::Printf(TEXT("node %i: a point lies %f off its plane"), n, D);
			if (P.X < M.Box[0] || P.Y < M.Box[1] || P.Z < M.Box[2] || P.X > M.Box[3] || P.Y > M.Box[4] ||
			    P.Z > M.Box[5])
				return FString::Printf(TEXT("node %i: a point lies outside the bounding box"), n);
			Nx += DOUBLE(P.Y) * Q.Z - DOUBLE(P.Z) * Q.Y;
			Ny += DOUBLE(P.Z) * Q.X - DOUBLE(P.X) * Q.Z;
			Nz += DOUBLE(P.X) * Q.Y - DOUBLE(P.Y) * Q.X;
			// A non-solid node (a sheet between two zones) bounds nothing:
			// its edges lie on the solid's and match none.
			if (!(N.Flags & 0x01))
			{
				EdgeFrom.push_back(M.VertPoints[N.VertexPool + v]);
				EdgeTo.push_back(M.VertPoints[N.VertexPool + (v + 1) % N.NumVertices]);
			}
		}
		if (N.NumVertices && Nx * N.Plane[0] + Ny * N.Plane[1] + Nz * N.Plane[2] <= 0)
			return FString::Printf(TEXT("node %i: the winding disagrees with the normal"), n);
		if (N.CollisionBound != -1)
		{
			if (!In(N.CollisionBound, M.Hulls.size()))
				return FString::Printf(TEXT("node %i: hull run out of range"), n);
			size_t k = size_t(N.CollisionBound);
			INT Refs = 0;
			for (; k < M.Hulls.size() && M.Hulls[k] != -1; k++)
				if (++Refs > 64 || M.Hulls[k] < 0 || (M.Hulls[k] & ~0x40000000) >= NumNodes)
					return FString::Printf(TEXT("node %i: bad hull run"), n);
			if (k + 7 > M.Hulls.size())
				return FString::Printf(TEXT("node %i: hull run without its end and box"), n);
			FLOAT B[6];
			memcpy(B, &M.Hulls[k + 1], sizeof(B));
			const DOUBLE Sx = (B[0] + B[3]) * 0.5, Sy = (B[1] + B[4]) * 0.5, Sz = (B[2] + B[5]) * 0.5;
			for (size_t r = size_t(N.CollisionBound); r < k; r++)
			{
				const FNodeRec& H = M.Nodes[M.Hulls[r] & ~0x40000000];
				const DOUBLE Sign = (M.Hulls[r] & 0x40000000) ? -1.0 : 1.0;
				const DOUBLE D = Sign * (H.Plane[0] * Sx + H.Plane[1] * Sy + H.Plane[2] * Sz - H.Plane[3]);
				if (!(D < 0))
					return FString::Printf(TEXT("node %i: the hull's sample point is not behind its planes"), n);
			}
		}
	}
	// Every edge is matched by one reversed edge, or (where a neighbour's
	// edge is cut by a vertex in its middle, a T-junction) covered by
	// reversed edges along it.
	for (size_t e = 0; e < EdgeFrom.size(); e++)
	{
		INT Matches = 0;
		for (size_t f = 0; f < EdgeFrom.size(); f++)
			Matches += EdgeFrom[f] == EdgeTo[e] && EdgeTo[f] == EdgeFrom[e];
		if (Matches > 1 || (!Matches && !EdgeCovered(M, EdgeFrom, EdgeTo, e)))
			return FString::Printf(TEXT("edge %i-%i is matched %i times"), EdgeFrom[e], EdgeTo[e], Matches);
	}
	if (NumNodes)
	{
		std::vector<BYTE> Seen(NumNodes, 0);
		std::vector<INT> Stack{0};
		Seen[0] = 1;
		INT Reached = 1;
		while (!Stack.empty())
		{
			const INT n = Stack.back();
			Stack.pop_back();
			for (INT c : M.Nodes[n].Children)
			{
				if (c == -1)
					continue;
				if (Seen[c])
					return FString::Printf(TEXT("node %i is reached twice"), c);
				Seen[c] = 1;
				Reached++;
				Stack.push_back(c);
			}
		}
		if (Reached != NumNodes)
			return FString::Printf(TEXT("%i nodes are not reached from node 0"), NumNodes - Reached);
	}
	return CheckLightMaps(M, ZoneLimit);
}
} // namespace

UBOOL FPackageDump::DumpModels(const BYTE* Data, INT Size, FOutputDevice& Out) const
{
	guard(FPackageDump::DumpModels);
	UBOOL Ok = 1;
	for (INT i = 0; i < Exports.Num(); i++)
	{
		const FDumpExport& E = Exports(i);
		if (ExportClassName(i) != TEXT("Model"))
			continue;
		Out.Logf(TEXT("Model %s"), *ExportPath(i));
		const SQWORD Start = SQWORD(E.SerialOffset) + E.SerialSize - E.TrailingBytes;
		if (E.TrailingBytes <= 0 || Start < 0 || Start + E.TrailingBytes > Size || E.DataError.Len())
		{
			Out.Logf(TEXT("Error: the model's data cannot be found"));
			Ok = 0;
			continue;
		}
		FModelReader R(Data + Start, E.TrailingBytes);
		FModelRec M;
		if (!ReadModel(R, Version(), M))
		{
			Out.Logf(TEXT("Error: %s"), *R.Why);
			Ok = 0;
			continue;
		}
		INT Runs = 0;
		for (const FNodeRec& N : M.Nodes)
			Runs += N.CollisionBound != -1;
		Out.Logf(TEXT("  Nodes %i"), INT(M.Nodes.size()));
		Out.Logf(TEXT("  Surfs %i"), INT(M.Surfs.size()));
		Out.Logf(TEXT("  Verts %i"), INT(M.VertPoints.size()));
		Out.Logf(TEXT("  Points %i"), INT(M.Points.size()));
		Out.Logf(TEXT("  Vectors %i"), INT(M.Vectors.size()));
		Out.Logf(TEXT("  Leaves %i"), INT(M.LeafZones.size()));
		Out.Logf(TEXT("  NumZones %i"), M.NumZones);
		Out.Logf(TEXT("  HullRuns %i"), Runs);
		Out.Logf(TEXT("  LeafHulls %i"), INT(M.Hulls.size()));
		Out.Logf(TEXT("  Bounds %i"), M.NumBounds);
		Out.Logf(TEXT("  Lights %i"), M.NumLights);
		Out.Logf(TEXT("  Sections %i"), M.NumSections);
		Out.Logf(TEXT("  LightMaps %i"), M.NumLightMaps);
		Out.Logf(TEXT("  LightMapTextures %i"), M.NumLightMapTextures);
		INT NumBitmaps = 0;
		for (const FLightMapRec& L : M.LightMaps)
			NumBitmaps += INT(L.Bitmaps.size());
		Out.Logf(TEXT("  LightBitmaps %i"), NumBitmaps);
		Out.Logf(TEXT("  RootOutside %i"), M.RootOutside);
		// The polygon flags the surfaces carry, each once.
		std::vector<DWORD> Flags;
		for (const FSurfRec& S : M.Surfs)
			if (S.PolyFlags && std::find(Flags.begin(), Flags.end(), S.PolyFlags) == Flags.end())
				Flags.push_back(S.PolyFlags);
		std::sort(Flags.begin(), Flags.end());
		FString FlagText;
		for (DWORD F : Flags)
			FlagText += FString::Printf(TEXT(" 0x%x"), F);
		if (FlagText.Len())
			Out.Logf(TEXT("  SurfaceFlags%s"), *FlagText);
		const FString Fault = CheckModel(M);
		if (Fault.Len())
		{
			Out.Logf(TEXT("Error: %s"), *Fault);
			Ok = 0;
		}
		else
			Out.Logf(TEXT("  Checks passed"));
	}
	return Ok;
	unguard;
}
