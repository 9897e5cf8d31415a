// The editor's terrain vertex selection: picking with mirroring, boxes,
// soft selection with a cosine falloff, and vertical moves that always
// start again from the heights the vertices had when the move began.
#include "ZrTerrain.h"
#include "ZrTerrainPrivate.h"
#include "ZrTerrainTools.h"

#include "ZrRotatorAxes.h"
#include "ZrTexture.h"

#include <algorithm>
#include <cmath>

namespace
{
UBOOL InsideMap(const ATerrainInfo* T, INT X, INT Y)
{
	return X >= 0 && Y >= 0 && X < T->MapSizeX && Y < T->MapSizeY;
}

INT FindSelected(const ATerrainInfo* T, INT X, INT Y)
{
	for (INT i = 0; i < T->SelectedVertices.Num(); i++)
		if (T->SelectedVertices(i).X == X && T->SelectedVertices(i).Y == Y)
			return i;
	return INDEX_NONE;
}

FSelectedTerrainVertex NewEntry(ATerrainInfo* T, INT X, INT Y, FLOAT Weight)
{
	FSelectedTerrainVertex V;
	V.X = X;
	V.Y = Y;
	V.OldHeight = T->GetHeightmap(X, Y);
	V.Weight = Weight;
	V.Delta = 0.f;
	return V;
}
} // namespace

UBOOL ATerrainInfo::GetClosestVertex(const FVector& Location, FVector* OutPosition, INT* OutX, INT* OutY)
{
	guard(ATerrainInfo::GetClosestVertex);
	const FVector L = Location - ToHeightmap.Origin;
	// Rounds to the nearest vertex. Floor rather than truncation keeps points just off the low
	// edge outside: -0.6 becomes -1, where truncation would give 0.
	const INT X = appFloor((L | ToHeightmap.XAxis) + 0.5f), Y = appFloor((L | ToHeightmap.YAxis) + 0.5f);
	if (OutX)
		*OutX = X;
	if (OutY)
		*OutY = Y;
	if (!InsideMap(this, X, Y) || !Vertices.IsValidIndex(X + Y * MapSizeX))
		return 0;
	if (OutPosition)
		*OutPosition = Vertices(X + Y * MapSizeX);
	return 1;
	unguard;
}

// Toggles one vertex: a selected one is removed, an unselected one is added with Strength as its
// weight, so 50 gives 0.5. Only an add returns 1, and SelectVertex goes on to the mirrored
// vertices only then.
UBOOL ATerrainInfo::SelectVertexX(INT X, INT Y)
{
	guard(ATerrainInfo::SelectVertexX);
	const INT i = FindSelected(this, X, Y);
	if (i != INDEX_NONE)
	{
		SelectedVertices.Remove(i);
		return 0;
	}
	// A mirrored vertex past the map's edge is not selected.
	if (!InsideMap(this, X, Y))
		return 0;
	SelectedVertices.AddItem(NewEntry(this, X, Y, GTerrainTools.GetStrength() * 0.01f));
	return 1;
	unguard;
}

UBOOL ATerrainInfo::SelectVertex(FVector Location)
{
	guard(ATerrainInfo::SelectVertex);
	INT X = 0, Y = 0;
	if (!GetClosestVertex(Location, nullptr, &X, &Y))
		return 0;
	// A pending pick takes the height before the toggle, so it works even if this click deselects
	// the vertex. One click uses it up.
	if (GTerrainTools.PickFlattenHeight)
	{
		GTerrainTools.FlattenHeight = GetHeightmap(X, Y);
		GTerrainTools.PickFlattenHeight = 0;
	}
	if (!SelectVertexX(X, Y))
		return 0;
	// With W at 256, column 10 mirrors to 246. Column 0 mirrors to 256, which SelectVertexX
	// refuses on a map 256 wide.
	const INT W = HeightMap ? HeightMap->USize : MapSizeX, H = HeightMap ? HeightMap->VSize : MapSizeY;
	switch (GTerrainTools.GetMirrorAxis())
	{
	case 1:
		return SelectVertexX(W - X, Y);
	case 2:
		return SelectVertexX(X, H - Y);
	case 3:
		if (SelectVertexX(W - X, Y) && SelectVertexX(X, H - Y))
			return SelectVertexX(W - X, H - Y);
		return 0;
	default:
		return 1;
	}
	unguard;
}

void ATerrainInfo::SelectVerticesInBox(const FBox& Box)
{
	guard(ATerrainInfo::SelectVerticesInBox);
	const FVector A = Box.Min - ToHeightmap.Origin, B = Box.Max - ToHeightmap.Origin;
	// Clamped to the map first: a huge box visits only the map's vertices.
	auto Clamp = [](FLOAT V, INT Size) { return appTrunc(std::clamp(V, -1.f, FLOAT(Size))); };
	// The range -1 to Size lets a box beside the map select nothing: left of it x1 becomes -1,
	// below x0 = 0; right of it x0 becomes MapSizeX, above x1 = MapSizeX - 1.
	const INT x0 = std::max(Clamp(A | ToHeightmap.XAxis, MapSizeX), 0);
	const INT y0 = std::max(Clamp(A | ToHeightmap.YAxis, MapSizeY), 0);
	const INT x1 = std::min(Clamp(B | ToHeightmap.XAxis, MapSizeX), MapSizeX - 1);
	const INT y1 = std::min(Clamp(B | ToHeightmap.YAxis, MapSizeY), MapSizeY - 1);
	SelectedVertices.Empty();
	for (INT y = y0; y <= y1; y++)
		for (INT x = x0; x <= x1; x++)
			SelectedVertices.AddItem(NewEntry(this, x, y, 1.f));
	unguard;
}

void ATerrainInfo::SoftSelect(FLOAT InnerRadius, FLOAT OuterRadius)
{
	guard(ATerrainInfo::SoftSelect);
	// Rebases each entry on the current height, so the next move starts from here. This happens
	// even when the radii are then rejected.
	for (FSelectedTerrainVertex& V : SelectedVertices)
	{
		V.Delta = 0.f;
		V.OldHeight = GetHeightmap(V.X, V.Y);
	}
	if (!appIsFinite(InnerRadius) || !appIsFinite(OuterRadius))
		return;
	FVector Forward, AY, AZ;
	appRotatorAxes(Rotation, Forward, AY, AZ);
	// Converts the outer radius to vertex steps to bound the search: if 1024 units span 8
	// vertices, K is 9. The cap limits the window for huge radii.
	const FVector Step = Forward * OuterRadius;
	const FLOAT R = FVector(Step | ToHeightmap.XAxis, Step | ToHeightmap.YAxis, 0).Size();
	const INT K = appTrunc(std::min(R + 1.f, FLOAT(std::max(MapSizeX, MapSizeY) + 1)));
	const FLOAT Strength = GTerrainTools.GetStrength() * 0.01f;
	// The count is fixed before the loop adds entries; otherwise each new vertex would become a
	// source and the selection would keep spreading.
	const INT Sources = SelectedVertices.Num();
	for (INT s = 0; s < Sources; s++)
	{
		// A copy, because AddItem below may move the array's storage.
		const FSelectedTerrainVertex Source = SelectedVertices(s);
		if (!Vertices.IsValidIndex(Source.X + Source.Y * MapSizeX))
			continue;
		const FVector P = Vertices(Source.X + Source.Y * MapSizeX);
		const INT X0 = std::max(Source.X - K, 0), X1 = std::min(Source.X + K, MapSizeX - 1);
		const INT Y0 = std::max(Source.Y - K, 0), Y1 = std::min(Source.Y + K, MapSizeY - 1);
		auto Distance = [&](INT x, INT y)
		{
			const FVector& V = Vertices(x + y * MapSizeX);
			return FVector(V.X - P.X, V.Y - P.Y, 0).Size();
		};
		// M becomes the farthest distance below OuterRadius, cut to a whole number. The falloff
		// ends there, not at OuterRadius itself.
		FLOAT M = 0.f;
		for (INT y = Y0; y <= Y1; y++)
			for (INT x = X0; x <= X1; x++)
			{
				const FLOAT d = Distance(x, y);
				if (d < OuterRadius && d > M)
					M = FLOAT(appTrunc(d));
			}
		const FLOAT F = FLOAT(appTrunc(M - InnerRadius));
		for (INT y = Y0; y <= Y1; y++)
			for (INT x = X0; x <= X1; x++)
			{
				const FLOAT d = Distance(x, y);
				if (d - InnerRadius > F)
					continue;
				FLOAT w = 1.f;
				// Full weight up to InnerRadius, then half a cosine wave down to 0 at F. With
				// InnerRadius 256 and M 1000, F is 744, so distance 628 gives half the source's
				// weight.
				if (d > InnerRadius)
					w = F > 0.f ? Source.Weight * (0.5f + 0.5f * std::cos(3.14159265f * (d - InnerRadius) / F)) : 0.f;
				const FLOAT Weight = w * Strength;
				if (!(Weight > 0.f))
					continue;
				// Overlapping sources keep the larger weight instead of adding up, and no vertex
				// is listed twice.
				const INT i = FindSelected(this, x, y);
				if (i != INDEX_NONE)
					SelectedVertices(i).Weight = std::max(SelectedVertices(i).Weight, Weight);
				else
					SelectedVertices.AddItem(NewEntry(this, x, y, Weight));
			}
	}
	unguard;
}

void ATerrainInfo::SoftDeselect()
{
	guard(ATerrainInfo::SoftDeselect);
	// Any weight other than exactly 1 goes, including vertices picked at a lower strength. Remove
	// shifts the next entry into slot i, so i advances only when an entry stays.
	for (INT i = 0; i < SelectedVertices.Num();)
		if (SelectedVertices(i).Weight != 1.f)
			SelectedVertices.Remove(i);
		else
			i++;
	unguard;
}

void ATerrainInfo::MoveVertices(FLOAT Delta)
{
	guard(ATerrainInfo::MoveVertices);
	if (!SelectedVertices.Num())
		return;
	for (FSelectedTerrainVertex& V : SelectedVertices)
	{
		// Delta adds up over calls and is applied to OldHeight, so truncation and clamping do not
		// build up. From 32768 at weight 0.5, two moves of 32 give 32640, then 32512; a positive
		// Delta lowers the stored height.
		V.Delta += Delta;
		const INT H = std::clamp(appTrunc(V.OldHeight - 8.f * V.Delta * V.Weight), 0, 65535);
		if (InsideMap(this, V.X, V.Y))
			SetHeightmap(V.X, V.Y, _WORD(H));
	}
	UpdateFromSelectedVertices();
	unguard;
}

void ATerrainInfo::ResetMove()
{
	guard(ATerrainInfo::ResetMove);
	if (!SelectedVertices.Num())
		return;
	for (FSelectedTerrainVertex& V : SelectedVertices)
	{
		V.Delta = 0.f;
		if (InsideMap(this, V.X, V.Y))
			SetHeightmap(V.X, V.Y, _WORD(std::clamp(V.OldHeight, 0, 65535)));
	}
	UpdateFromSelectedVertices();
	unguard;
}

FBox ATerrainInfo::GetSelectedVerticesBounds()
{
	// Starts inside out so that the first vertex sets both corners. With nothing selected the box
	// stays inverted.
	FBox B(FVector(MapSizeX, MapSizeY, 0), FVector(-MapSizeX, -MapSizeY, 0));
	B.IsValid = 1;
	for (const FSelectedTerrainVertex& V : SelectedVertices)
		B += FVector(V.X, V.Y, 0);
	return B;
}

void ATerrainInfo::UpdateFromSelectedVertices()
{
	guard(ATerrainInfo::UpdateFromSelectedVertices);
	const FBox B = GetSelectedVerticesBounds();
	// The updated region reaches one vertex beyond the selection: columns 10 to 12 refresh 9 to
	// 13, within the map's limits.
	Update(0.f, appTrunc(std::max(B.Min.X - 1.f, 0.f)), appTrunc(std::max(B.Min.Y - 1.f, 0.f)),
	       appTrunc(std::min(B.Max.X + 1.f, FLOAT(MapSizeX))), appTrunc(std::min(B.Max.Y + 1.f, FLOAT(MapSizeY))), 1);
	unguard;
}
