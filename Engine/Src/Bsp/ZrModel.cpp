// The BSP model: records, package form, load checks and maintenance.
#include <algorithm>
#include "ZrModel.h"

#include "ZrActor.h"
#include "ZrBspMath.h"

// Reads and writes a level's BSP model, checks it after loading and keeps its arrays in order.
// Serialize runs the record operators in package order, reading and dropping what older versions
// stored, then calls ValidateModel, which ends in ValidateLightMaps, and last
// DropUnusableStaticLightMaps. PostLoad then builds the surfaces' node lists, which no package
// holds. Later walks such as BoxLeaves follow indices without checking them again, so they depend
// on those load checks having passed. GNodeCache is scratch memory shared by all models, so a walk
// that uses it must finish before another begins.
IMPLEMENT_CLASS(UModel)

TArray<INT> GNodeCache;

/*-----------------------------------------------------------------------------
    Records.
-----------------------------------------------------------------------------*/

FBspNode::FBspNode()
    : Plane(0, 0, 0, 0), ZoneMask(0), VertexPoolIndex(INDEX_NONE), SurfaceIndex(INDEX_NONE),
      Children{INDEX_NONE, INDEX_NONE, INDEX_NONE}, SphereBound(0), CollisionBoundIndex(INDEX_NONE),
      RenderBoundIndex(INDEX_NONE), Zones{0, 0}, NumVertices(0), NodeFlags(0), Leaves{INDEX_NONE, INDEX_NONE},
      SectionIndex(INDEX_NONE), SectionVertexIndex(INDEX_NONE), LightMapIndex(INDEX_NONE), Projectors()
{
}

// Fields go through in exactly the order the package stores them, so moving one shifts everything
// read after it. On loading, flags outside NF_StoredMask are cleared whatever the package holds.
FArchive& operator<<(FArchive& Ar, FBspNode& N)
{
	guard(FBspNode <<);
	Ar << N.Plane << N.ZoneMask << N.NodeFlags;
	Ar << AR_INDEX(N.VertexPoolIndex) << AR_INDEX(N.SurfaceIndex) << AR_INDEX(N.Children[0])
	   << AR_INDEX(N.Children[1]) << AR_INDEX(N.Children[2]) << AR_INDEX(N.CollisionBoundIndex)
	   << AR_INDEX(N.RenderBoundIndex);
	if (Ar.Ver() >= VER_BSP_NODE_SPHERE)
	{
		Ar << N.SphereBound.X << N.SphereBound.Y << N.SphereBound.Z << N.SphereBound.W;
		// These versions stored a second sphere after the first. Its four floats are read only to
		// move the archive on to the zones.
		if (Ar.Ver() <= VER_BSP_NODE_SECOND_SPHERE_LAST)
		{
			FLOAT Discard[4] = {0, 0, 0, 0};
			Ar << Discard[0] << Discard[1] << Discard[2] << Discard[3];
		}
	}
	Ar << N.Zones[0] << N.Zones[1] << N.NumVertices;
	Ar << N.Leaves[0] << N.Leaves[1];
	if (Ar.Ver() >= VER_BSP_NODE_SECTION)
	{
		Ar << N.SectionIndex << N.SectionVertexIndex << N.LightMapIndex;
		// The index has to be read even here, because its bytes are in the stream. It is then
		// dropped, so the node counts as having no light map.
		if (Ar.IsLoading() && Ar.Ver() < VER_BSP_NODE_LIGHTMAP_INDEX)
			N.LightMapIndex = INDEX_NONE;
	}
	else
	{
		INT Discard = 0;
		// Before the section fields existed, version 92 stored one INT here and later versions
		// two, while versions below 92 stored nothing. Reading the wrong number would misplace
		// every node that follows.
		if (Ar.Ver() == 92)
			Ar << Discard;
		else if (Ar.Ver() >= 93)
			Ar << Discard << Discard;
		if (Ar.IsLoading())
			N.SectionIndex = N.SectionVertexIndex = N.LightMapIndex = INDEX_NONE;
	}
	// Projectors are never in a package; only reference collection and
	// memory counting see them, and they hold no objects here.
	if (Ar.IsLoading())
		N.NodeFlags &= NF_StoredMask;
	return Ar;
	unguard;
}

// The light-map scale of 32 matches the value the load operator gives to packages too old to store
// one. Nodes starts empty and is filled by UModel::PostLoad.
FBspSurf::FBspSurf()
    : Material(nullptr), PolyFlags(0), BasePointIndex(INDEX_NONE), NormalIndex(INDEX_NONE),
      TextureUIndex(INDEX_NONE), TextureVIndex(INDEX_NONE), BrushPolyIndex(INDEX_NONE), Actor(nullptr), Nodes(),
      Plane(0, 0, 0, 0), LightMapScale(32.f)
{
}

// The surface's Nodes list is not part of the package form. Old packages also carry an extra index
// and a pair of texture pans, which are read and thrown away.
FArchive& operator<<(FArchive& Ar, FBspSurf& S)
{
	guard(FBspSurf <<);
	Ar << S.Material << S.PolyFlags;
	Ar << AR_INDEX(S.BasePointIndex) << AR_INDEX(S.NormalIndex) << AR_INDEX(S.TextureUIndex)
	   << AR_INDEX(S.TextureVIndex);
	if (Ar.Ver() <= VER_BSP_SURF_OLD_INDEX_LAST)
	{
		INT Discard = 0;
		Ar << AR_INDEX(Discard);
	}
	Ar << AR_INDEX(S.BrushPolyIndex);
	if (Ar.Ver() <= VER_BSP_SURF_PANS_LAST)
	{
		SWORD PanU = 0, PanV = 0;
		Ar << PanU << PanV;
	}
	Ar << S.Actor;
	// A field missing from an old package is set explicitly on loading, so a record that already
	// held values does not keep them.
	if (Ar.Ver() >= VER_BSP_SURF_PLANE)
		Ar << S.Plane;
	else if (Ar.IsLoading())
		S.Plane = FPlane(0, 0, 0, 0);
	if (Ar.Ver() >= VER_FPOLY_LIGHTMAP_SCALE)
		Ar << S.LightMapScale;
	else if (Ar.IsLoading())
		S.LightMapScale = 32.f;
	return Ar;
	unguard;
}

FLightMap::FLightMap()
    : Level(nullptr), TextureIndex(INDEX_NONE), SurfaceIndex(INDEX_NONE), ZoneIndex(INDEX_NONE), OffsetX(0),
      OffsetY(0), SizeX(0), SizeY(0), Revision(0), WorldToLightMap(), Origin(), XAxis(), YAxis(), Bitmaps(),
      DynamicLights()
{
}

// Stores the placement, the matrix and, by version, the bitmaps and level. DynamicLights is not
// stored. The indices and sizes are taken as they come here and are checked later by
// ValidateLightMaps.
FArchive& operator<<(FArchive& Ar, FLightMap& L)
{
	guard(FLightMap <<);
	Ar << AR_INDEX(L.TextureIndex) << AR_INDEX(L.SurfaceIndex) << AR_INDEX(L.ZoneIndex) << AR_INDEX(L.OffsetX)
	   << AR_INDEX(L.OffsetY) << AR_INDEX(L.SizeX) << AR_INDEX(L.SizeY);
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
			Ar << L.WorldToLightMap.M[i][j];
	Ar << L.Origin << L.XAxis << L.YAxis;
	if (Ar.Ver() >= VER_LIGHTMAP_BITMAPS)
	{
		Ar << L.Bitmaps;
		// Exactly one version wrote an extra INT after the bitmaps, hence the test for equality
		// rather than a range.
		if (Ar.Ver() == VER_LIGHTMAP_BITMAPS)
		{
			INT Unused = 0;
			Ar << Unused;
		}
	}
	if (Ar.Ver() >= VER_LIGHTMAP_LEVEL)
		Ar << L.Level << L.Revision;
	else if (Ar.IsLoading())
	{
		L.Level = nullptr;
		L.Revision = 0;
	}
	return Ar;
	unguard;
}

// The same few variables are read into again and again, since only the number of bytes consumed
// matters. Up to version 91 a record is 16 fixed bytes, two compact indices and 12 more bytes.
// Version 92 has 138 fixed bytes (two INTs, 32 floats, two bytes) and then four compact indices,
// and from version 96 nine more floats come before those indices.
FArchive& operator<<(FArchive& Ar, FLightMapIndex& /*L*/)
{
	guard(FLightMapIndex <<);
	// Read to be skipped: nothing is kept.
	INT I = 0;
	FLOAT F = 0.f;
	BYTE B = 0;
	if (Ar.Ver() > 91)
	{
		Ar << I << I;
		for (INT k = 0; k < 32; k++)
			Ar << F;
		Ar << B << B;
	}
	else
	{
		Ar << I << F << F << F;
	}
	if (Ar.Ver() > 95)
		for (INT k = 0; k < 9; k++)
			Ar << F;
	Ar << AR_INDEX(I) << AR_INDEX(I);
	if (Ar.Ver() > 91)
		Ar << AR_INDEX(I) << AR_INDEX(I);
	else
	{
		I = 0;
		Ar << F << F << I;
	}
	return Ar;
	unguard;
}

/*-----------------------------------------------------------------------------
    UModel: construction and package form.
-----------------------------------------------------------------------------*/

UModel::UModel() : Nodes(this), Verts(this), Vectors(this), Points(this), Surfs(this)
{
	// EmptyModel does not touch RootOutside, so it is set here and keeps its value whenever the
	// model is emptied later.
	RootOutside = 1;
	// Clears the surface data too but creates no Polys object, so Polys may be null and the
	// methods below test it before use.
	EmptyModel(1, 0);
}

// The order of the reads is the package layout. Locals named Old or Discard exist to consume data
// that a given version stored, and must stay even though nothing uses their values.
void UModel::Serialize(FArchive& Ar)
{
	guard(UModel::Serialize);
	Super::Serialize(Ar);
	const UBOOL Loading = Ar.IsLoading();
	// Transaction archives skip the large arrays and carry only the rest of the model.
	if (!Ar.IsTrans())
		Ar << Vectors << Points << Nodes << Surfs << Verts;
	Ar << SharedSideCount << NumZones;
	// The count bounds the fixed Zones array, so it is checked before the loop that fills it. It
	// is zeroed before the throw so that the object is not left holding a bad count.
	if (Loading && !Ar.IsError() && (NumZones < 0 || NumZones > FBSPNODE_MAX_ZONES))
	{
		const INT Bad = NumZones;
		NumZones = 0;
		appThrowf(TEXT("%s: NumZones %i is outside 0..%i"), *GetFullName(), Bad, (INT)FBSPNODE_MAX_ZONES);
	}
	// The loop keeps its own upper limit because the check above runs only on loading and only
	// while the archive has no error.
	for (INT i = 0; i < NumZones && i < FBSPNODE_MAX_ZONES && !Ar.IsError(); i++)
		Ar << Zones[i].ZoneActor << Zones[i].Connectivity << Zones[i].Visibility << Zones[i].LastRenderTime;
	Ar << *reinterpret_cast<UObject**>(&Polys);
	// The cast above lets the archive store any kind of object in Polys, so its class is checked
	// before anything uses it as UPolys. The name is copied first because the pointer is cleared
	// before the message is built.
	if (Loading && Polys && !Polys->IsA(UPolys::StaticClass()))
	{
		const FString Found = Polys->GetFullName();
		Polys = nullptr;
		appThrowf(TEXT("%s: its polygons are %s, not a Polys object"), *GetFullName(), *Found);
	}
	if (Polys && !Ar.IsTrans())
		Ar.Preload(Polys);
	if (Ar.Ver() <= 91)
	{
		TArray<FLightMapIndex> OldIndices;
		TArray<BYTE> OldBytes;
		Ar << OldIndices << OldBytes;
	}
	else if (Ar.Ver() < VER_MODEL_SECTIONS)
	{
		TArray<FLightMapIndex> OldIndices;
		TArray<FLightBitmap> OldBitmaps;
		Ar << OldIndices << OldBitmaps;
	}
	Ar << Bounds << LeafHulls << Leaves << Lights;
	Ar << RootOutside << Linked;
	// Version 92 stored a single vertex stream and the versions after it an array of them, until
	// sections took their place. Anything below 92 has nothing here.
	if (Ar.Ver() == 92)
	{
		FBspVertexStream Old;
		Ar << Old;
	}
	else if (Ar.Ver() >= 93 && Ar.Ver() < VER_MODEL_SECTIONS)
	{
		TArray<FBspVertexStream> Old;
		Ar << Old;
	}
	else if (Ar.Ver() >= VER_MODEL_SECTIONS)
		Ar << Sections;
	if (Ar.Ver() == 105 || Ar.Ver() == 106)
	{
		TArray<UObject*> OldTextures;
		Ar << OldTextures;
	}
	if (Ar.Ver() >= VER_MODEL_SECTIONS)
	{
		Ar << LightMaps;
		// The light maps are read in full before being emptied, since the data after them can only
		// be reached by passing over them.
		if (Loading && Ar.Ver() < VER_MODEL_LIGHTMAPS_KEPT)
			LightMaps.Empty();
	}
	if (Ar.Ver() >= 107 && Ar.Ver() <= 109)
	{
		INT Discard = 0;
		Ar << Discard;
	}
	if (Ar.Ver() >= VER_MODEL_LIGHTMAP_TEXTURES)
		Ar << LightMapTextures;

	// Validation waits until every array is in, because the checks compare indices in one array
	// with the size of another. An archive already in error is not validated.
	if (Loading && !Ar.IsError())
	{
		FString Error;
		if (!ValidateModel(Error))
		{
			// Nothing may walk a damaged tree: leave an empty one behind.
			Nodes.Empty();
			Surfs.Empty();
			LeafHulls.Empty();
			appThrowf(TEXT("%s: %s"), *GetFullName(), *Error);
		}
		DropUnusableStaticLightMaps();
	}
	unguard;
}

// Rebuilds the link from each surface to its nodes, the reverse of SurfaceIndex. Nodes without a
// surface hold INDEX_NONE and are passed over. Entries are appended without clearing the lists, so
// a second run would list every node twice.
void UModel::PostLoad()
{
	guard(UModel::PostLoad);
	for (INT i = 0; i < Nodes.Num(); i++)
	{
		const INT s = Nodes(i).SurfaceIndex;
		if (Surfs.IsValidIndex(s))
			Surfs(s).Nodes.AddItem(i);
	}
	Super::PostLoad();
	unguard;
}

void UModel::Destroy()
{
	guard(UModel::Destroy);
	// Runs before the base class tears the object down, while the nodes that carry the projector
	// lists still exist.
	ReleaseProjectors();
	Super::Destroy();
	unguard;
}

void UModel::Rename(const TCHAR* NewName, UObject* NewOuter)
{
	guard(UModel::Rename);
	// The polygons move along only when they share the model's outer, and they keep their name.
	// This has to come before Super::Rename, which changes the outer that the comparison reads.
	// With a null NewOuter they stay where they are.
	if (NewOuter && Polys && Polys->GetOuter() == GetOuter())
		Polys->Rename(Polys->GetName(), NewOuter);
	Super::Rename(NewName, NewOuter);
	unguard;
}

/*-----------------------------------------------------------------------------
    Load checks.
-----------------------------------------------------------------------------*/

UBOOL UModel::ValidateModel(FString& Error) const
{
	// Stops at the first problem, describes it in Error and returns 0; the model itself is not
	// changed. The index ranges are checked before the tree walk, which uses the child links
	// directly.
	guard(UModel::ValidateModel);
	const INT NumNodes = Nodes.Num();
	auto InRange = [](INT Index, INT Num) { return Index >= 0 && Index < Num; };
	auto NoneOrIn = [](INT Index, INT Num) { return Index == INDEX_NONE || (Index >= 0 && Index < Num); };
	if (NumZones < 0 || NumZones > FBSPNODE_MAX_ZONES)
	{
		Error = FString::Printf(TEXT("NumZones %i is outside 0..%i"), NumZones, (INT)FBSPNODE_MAX_ZONES);
		return 0;
	}
	// A model without zones still has zone 0, so with NumZones 0 or 1 the only valid zone is 0,
	// and with NumZones 5 the valid ones are 0 to 4.
	const INT ZoneLimit = NumZones > 1 ? NumZones : 1;

	// Unlike most links below, a vertex may not leave its point unset: INDEX_NONE is refused here.
	for (INT i = 0; i < Verts.Num(); i++)
		if (!InRange(Verts(i).PointIndex, Points.Num()))
		{
			Error = FString::Printf(TEXT("vertex %i names point %i of %i"), i, Verts(i).PointIndex, Points.Num());
			return 0;
		}
	for (INT i = 0; i < Surfs.Num(); i++)
	{
		const FBspSurf& S = Surfs(i);
		if (!NoneOrIn(S.BasePointIndex, Points.Num()) || !NoneOrIn(S.NormalIndex, Vectors.Num()) ||
		    !NoneOrIn(S.TextureUIndex, Vectors.Num()) || !NoneOrIn(S.TextureVIndex, Vectors.Num()))
		{
			Error = FString::Printf(TEXT("surface %i names a point or vector out of range"), i);
			return 0;
		}
	}
	// Each leaf's run of lights is read up to its null entry: the run must
	// have one before the list ends.
	INT LastNull = -1;
	// Finding the last null once is enough for all leaves: a run has an end exactly when it starts
	// at or before that entry. With lights {A, null, B}, LastNull is 1, so a run from 0 or 1 ends
	// but one from 2 does not. With no null at all, LastNull stays -1 and every run that starts
	// inside the list is refused.
	for (INT l = Lights.Num() - 1; l >= 0 && LastNull < 0; l--)
		if (!Lights(l))
			LastNull = l;
	for (INT i = 0; i < Leaves.Num(); i++)
	{
		if (Leaves(i).LightList >= 0 && Leaves(i).LightList < Lights.Num() && Leaves(i).LightList > LastNull)
		{
			Error = FString::Printf(TEXT("leaf %i: its run of lights from %i has no end"), i, Leaves(i).LightList);
			return 0;
		}
		if (!InRange(Leaves(i).Zone, ZoneLimit))
		{
			Error = FString::Printf(TEXT("leaf %i is in zone %i of %i"), i, Leaves(i).Zone, ZoneLimit);
			return 0;
		}
		if (!NoneOrIn(Leaves(i).LightList, Lights.Num()))
		{
			Error = FString::Printf(TEXT("leaf %i starts its lights at %i of %i"), i, Leaves(i).LightList, Lights.Num());
			return 0;
		}
	}

	for (INT i = 0; i < NumNodes; i++)
	{
		const FBspNode& N = Nodes(i);
		for (INT c = 0; c < 3; c++)
			if (!NoneOrIn(N.Children[c], NumNodes))
			{
				Error = FString::Printf(TEXT("node %i: child %i is %i of %i nodes"), i, c, N.Children[c], NumNodes);
				return 0;
			}
		// Zero means the node has no polygon; otherwise it needs at least a triangle and must not
		// exceed what an FPoly can hold.
		if (N.NumVertices != 0 && (N.NumVertices < 3 || N.NumVertices > FPoly::MAX_VERTICES))
		{
			Error = FString::Printf(TEXT("node %i claims a polygon of %i vertices"), i, INT(N.NumVertices));
			return 0;
		}
		// The sum is made in 64 bits, because a start index near the INT limit plus the count
		// would overflow and could seem to fit. The pool index of a node without a polygon is not
		// examined.
		if (N.NumVertices != 0 &&
		    (N.VertexPoolIndex < 0 || static_cast<SQWORD>(N.VertexPoolIndex) + N.NumVertices > Verts.Num()))
		{
			Error = FString::Printf(TEXT("node %i: vertices %i..%i past the pool of %i"), i, N.VertexPoolIndex,
			                        N.VertexPoolIndex + INT(N.NumVertices), Verts.Num());
			return 0;
		}
		if (!NoneOrIn(N.SurfaceIndex, Surfs.Num()))
		{
			Error = FString::Printf(TEXT("node %i: SurfaceIndex %i past %i surfaces"), i, N.SurfaceIndex, Surfs.Num());
			return 0;
		}
		if (N.NumVertices != 0 && N.SurfaceIndex == INDEX_NONE)
		{
			Error = FString::Printf(TEXT("node %i has a polygon but no surface"), i);
			return 0;
		}
		if (!NoneOrIn(N.RenderBoundIndex, Bounds.Num()) || !NoneOrIn(N.Leaves[0], Leaves.Num()) ||
		    !NoneOrIn(N.Leaves[1], Leaves.Num()) || !NoneOrIn(N.SectionIndex, Sections.Num()) ||
		    !NoneOrIn(N.LightMapIndex, LightMaps.Num()))
		{
			Error = FString::Printf(TEXT("node %i: a bound, leaf, section or light-map index is out of range"), i);
			return 0;
		}
		if (N.Zones[0] >= ZoneLimit || N.Zones[1] >= ZoneLimit)
		{
			Error = FString::Printf(TEXT("node %i: zones %i and %i, not below %i"), i, INT(N.Zones[0]),
			                        INT(N.Zones[1]), ZoneLimit);
			return 0;
		}
		// A hull run is a list of node references ended by INDEX_NONE and followed by six entries
		// for its box. A run at 10 with four references has its terminator at 14 and its box at 15
		// to 20, so LeafHulls needs at least 21 entries.
		if (N.CollisionBoundIndex != INDEX_NONE)
		{
			if (!InRange(N.CollisionBoundIndex, LeafHulls.Num()))
			{
				Error = FString::Printf(TEXT("node %i: hull run at %i of %i"), i, N.CollisionBoundIndex,
				                        LeafHulls.Num());
				return 0;
			}
			INT k = N.CollisionBoundIndex, Refs = 0;
			while (k < LeafHulls.Num() && LeafHulls(k) != INDEX_NONE)
			{
				const INT Ref = LeafHulls(k);
				// A reference may carry HULL_FLIP_BIT on top of the node index, so the bit is
				// masked off before the range test.
				if (Ref < 0 || (Ref & ~HULL_FLIP_BIT) >= NumNodes)
				{
					Error = FString::Printf(TEXT("node %i: hull reference %i is no node"), i, Ref);
					return 0;
				}
				// Exactly MAX_HULL_REFS references are accepted; one more is refused.
				if (++Refs > MAX_HULL_REFS)
				{
					Error = FString::Printf(TEXT("node %i: hull run of more than %i references"), i,
					                        (INT)MAX_HULL_REFS);
					return 0;
				}
				k++;
			}
			if (k >= LeafHulls.Num())
			{
				Error = FString::Printf(TEXT("node %i: hull run without its terminator"), i);
				return 0;
			}
			if (static_cast<SQWORD>(k) + 1 + 6 > LeafHulls.Num())
			{
				Error = FString::Printf(TEXT("node %i: hull run without its box"), i);
				return 0;
			}
		}
	}

	// The tree: every node reached exactly once from node 0 through its
	// three links.
	if (NumNodes > 0)
	{
		// The walk uses its own stack, so a very deep tree cannot exhaust the call stack. A node
		// is marked when it is pushed rather than when it is popped, which catches a second parent
		// even while the node is still waiting.
		TArray<BYTE> Seen;
		Seen.AddZeroed(NumNodes);
		TArray<INT> Stack;
		Stack.AddItem(0);
		Seen(0) = 1;
		INT Reached = 1;
		while (Stack.Num())
		{
			const INT n = Stack(Stack.Num() - 1);
			Stack.Remove(Stack.Num() - 1);
			for (INT c = 0; c < 3; c++)
			{
				const INT Child = Nodes(n).Children[c];
				if (Child == INDEX_NONE)
					continue;
				// This rejects shared children as well as loops. A link back to node 0 is caught
				// too, as the root was marked before the walk began.
				if (Seen(Child))
				{
					Error = FString::Printf(TEXT("node %i is reached twice (from node %i)"), Child, n);
					return 0;
				}
				Seen(Child) = 1;
				Reached++;
				Stack.AddItem(Child);
			}
		}
		// Nodes cut off from the root are refused as well. With three nodes where 0 links only to
		// 1, Reached is 2 and the message reports 1 of 3.
		if (Reached != NumNodes)
		{
			Error = FString::Printf(TEXT("%i of %i nodes are not reached from node 0"), NumNodes - Reached, NumNodes);
			return 0;
		}
	}
	return ValidateLightMaps(Error);
	unguard;
}

UBOOL UModel::ValidateLightMaps(FString& Error) const
{
	guard(UModel::ValidateLightMaps);
	// The light maps and their pages are package data that the lighting
	// code indexes without checks of its own.
	const INT ZoneLimit = NumZones > 1 ? NumZones : 1;
	// A light map's cache id holds its index in 16 bits.
	if (LightMaps.Num() > 65536)
	{
		Error = FString::Printf(TEXT("%i light maps, more than 65536"), LightMaps.Num());
		return 0;
	}
	for (INT i = 0; i < LightMaps.Num(); i++)
	{
		const FLightMap& L = LightMaps(i);
		if (L.SizeX < 1 || L.SizeX > LIGHTMAP_MAX_SIZE || L.SizeY < 1 || L.SizeY > LIGHTMAP_MAX_SIZE ||
		    L.OffsetX < 0 || L.OffsetY < 0 || L.OffsetX + L.SizeX > LIGHTMAP_TEXTURE_WIDTH ||
		    L.OffsetY + L.SizeY > LIGHTMAP_TEXTURE_WIDTH)
		{
			Error = FString::Printf(TEXT("light map %i: %ix%i at %i,%i does not fit its page"), i, L.SizeX, L.SizeY,
			                        L.OffsetX, L.OffsetY);
			return 0;
		}
		// No page (-1) is allowed: packages older than the pages have none.
		if (L.SurfaceIndex < 0 || L.SurfaceIndex >= Surfs.Num() || L.ZoneIndex < 0 || L.ZoneIndex >= ZoneLimit ||
		    L.TextureIndex < INDEX_NONE || L.TextureIndex >= LightMapTextures.Num())
		{
			Error = FString::Printf(TEXT("light map %i: surface %i, zone %i or page %i out of range"), i,
			                        L.SurfaceIndex, L.ZoneIndex, L.TextureIndex);
			return 0;
		}
		for (INT b = 0; b < L.Bitmaps.Num(); b++)
		{
			const FLightBitmap& B = L.Bitmaps(b);
			// Negative sizes count as 0 here; converted straight to QWORD they would become huge
			// numbers. The 64-bit product cannot overflow for two INT factors.
			const QWORD Need = QWORD(std::max(B.Stride, 0)) * QWORD(std::max(B.SizeY, 0));
			// A row takes one bit per texel rounded up to whole bytes, so 10 texels need a stride
			// of at least 2. Min and Max are inclusive: MinX 4 and MaxX 13 must go with SizeX 10.
			// The bounds are tested before the subtractions, which therefore work only on values
			// inside the light map.
			if (B.SizeX < 0 || B.SizeY < 0 || B.Stride < (B.SizeX + 7) / 8 || QWORD(B.Bits.Num()) < Need ||
			    B.MinX < 0 || B.MinY < 0 || B.MinX > B.MaxX || B.MinY > B.MaxY || B.MaxX >= L.SizeX ||
			    B.MaxY >= L.SizeY || B.SizeX != B.MaxX - B.MinX + 1 || B.SizeY != B.MaxY - B.MinY + 1)
			{
				Error = FString::Printf(TEXT("light map %i: bitmap %i is damaged"), i, b);
				return 0;
			}
		}
	}
	// The pages list light maps by index, the reverse of TextureIndex, so these lists need their
	// own range check.
	for (INT t = 0; t < LightMapTextures.Num(); t++)
		for (INT Child : LightMapTextures(t).LightMaps)
			if (Child < 0 || Child >= LightMaps.Num())
			{
				Error = FString::Printf(TEXT("light-map page %i lists light map %i of %i"), t, Child, LightMaps.Num());
				return 0;
			}
	return 1;
	unguard;
}

// Unlike the validation before it, this does not refuse the model: a page whose precomputed texels
// cannot be used loses only those and the rest of the page stays.
void UModel::DropUnusableStaticLightMaps()
{
	guard(UModel::DropUnusableStaticLightMaps);
	INT Dropped = 0;
	for (INT t = 0; t < LightMapTextures.Num(); t++)
	{
		FStaticLightMapTexture& Static = LightMapTextures(t).StaticTexture;
		// The empty texture every generated page stores is none already.
		const UBOOL bEmpty = !Static.Width && !Static.Height && !Static.Format;
		if (bEmpty || appIsUsableStaticLightMap(Static))
			continue;
		// Detached, so that nothing reads the texels back later.
		for (TLazyArray<BYTE>& Mip : Static.Data)
		{
			// The archive has to be told while SavedAr still points to it, so detaching comes
			// before the pointer is cleared.
			if (Mip.SavedAr)
				Mip.SavedAr->DetachLazyLoader(&Mip);
			Mip.SavedAr = nullptr;
			Mip.SavedPos = 0;
			Mip.Empty();
		}
		// With format and size all zero the page looks like one that never had a static texture,
		// so another pass would skip it as empty.
		Static.Format = 0;
		Static.Width = Static.Height = 0;
		Dropped++;
	}
	if (Dropped)
		GLog->Logf(NAME_Warning, TEXT("%s: %i light-map pages hold precomputed texels of no usable size or format; "
		                              "they are lit without them"),
		           *GetFullName(), Dropped);
	unguard;
}

/*-----------------------------------------------------------------------------
    Maintenance.
-----------------------------------------------------------------------------*/

void UModel::EmptyModel(INT EmptySurfInfo, INT EmptyPolys)
{
	guard(UModel::EmptyModel);
	// Comes before the arrays are emptied, because the projector lists live in the nodes.
	ReleaseProjectors();
	Nodes.Empty();
	Bounds.Empty();
	LeafHulls.Empty();
	Leaves.Empty();
	Verts.Empty();
	Lights.Empty();
	LightMaps.Empty();
	DirtyLightMaps.Empty();
	LightMapTextures.Empty();
	Sections.Empty();
	// Points, vectors and surfaces can outlive the tree, so a caller that wants to keep them
	// passes 0. Verts is emptied either way.
	if (EmptySurfInfo)
	{
		Vectors.Empty();
		Points.Empty();
		Surfs.Empty();
	}
	if (EmptyPolys)
		Polys = static_cast<UPolys*>(StaticConstructObject(UPolys::StaticClass(), GetOuter(), NAME_None, RF_Undoable));
	NumZones = 0;
	SharedSideCount = 4;
	// Every slot is reset, not just the first NumZones. Each zone starts connected only to itself,
	// so zone 3 gets the value 8, and sees all zones, as every visibility bit is set.
	for (INT z = 0; z < FBSPNODE_MAX_ZONES; z++)
	{
		Zones[z].ZoneActor = nullptr;
		Zones[z].Connectivity = QWORD(1) << z;
		Zones[z].Visibility = ~QWORD(0);
	}
	unguard;
}

// Works from the brush polygons, not from the BSP nodes or points, so it has to be called again
// after the polygons change.
void UModel::BuildBound()
{
	guard(UModel::BuildBound);
	if (Polys && Polys->Element.Num())
	{
		TArray<FVector> Pts;
		for (INT i = 0; i < Polys->Element.Num(); i++)
		{
			const FPoly& P = Polys->Element(i);
			// The count is also held to the size of the fixed Vertices array, so a polygon with
			// too large a count cannot be read past its end.
			for (INT j = 0; j < P.NumVertices && j < FPoly::MAX_VERTICES; j++)
				Pts.AddItem(P.Vertices[j]);
		}
		BoundingBox = FBox(Pts.GetData(), Pts.Num());
		BoundingSphere = FSphere(Pts.GetData(), Pts.Num());
	}
	else
		BoundingBox = FBox(0);
	unguard;
}

// Edits the polygons in place, so calling it twice applies the shift twice. The tree, the points
// and the bounds are not updated here.
void UModel::TransformPolys(const FVector& PrePivot, const FVector& Location)
{
	guard(UModel::TransformPolys);
	if (!Polys)
		return;
	// The unit system for points and its transpose for vectors: neither
	// rotates nor scales.
	const FCoords Unit(FVector(0, 0, 0));
	const FModelCoords Coords(Unit, Unit.Transpose());
	for (INT i = 0; i < Polys->Element.Num(); i++)
		Polys->Element(i).Transform(Coords, PrePivot, Location, 0.f);
	unguard;
}

void UModel::Transform(ABrush* Owner)
{
	guard(UModel::Transform);
	check(Owner);
	// Called before the polygons change, since a recorder can only save the old state while it is
	// still there.
	if (Polys)
		Polys->Element.ModifyAllItems();
	TransformPolys(Owner->PrePivot, Owner->Location);
	unguard;
}

// Gives back spare array memory without changing contents or order, so indices into these arrays
// stay valid.
void UModel::ShrinkModel()
{
	guard(UModel::ShrinkModel);
	Vectors.Shrink();
	Points.Shrink();
	Verts.Shrink();
	Nodes.Shrink();
	Surfs.Shrink();
	if (Polys)
		Polys->Element.Shrink();
	Bounds.Shrink();
	LeafHulls.Shrink();
	unguard;
}

void UModel::Modify(INT /*DoTransArrays*/)
{
	if (Polys)
		Polys->Modify();
}

// Returns a reference into Surfs for the caller to edit, so Index must be valid, and the reference
// must not be kept across anything that resizes the array. The two loops below call this only for
// the recording and ignore the reference.
FBspSurf& UModel::ModifySurf(INT Index, INT /*UpdateMaster*/)
{
	// No undo recorder runs in this program (GUndo is null), so there is
	// nothing to record.
	return Surfs(Index);
}

void UModel::ModifyAllSurfs(INT UpdateMaster)
{
	for (INT i = 0; i < Surfs.Num(); i++)
		ModifySurf(i, UpdateMaster);
}

void UModel::ModifySelectedSurfs(INT UpdateMaster)
{
	for (INT i = 0; i < Surfs.Num(); i++)
		if (Surfs(i).PolyFlags & PF_Selected)
			ModifySurf(i, UpdateMaster);
}

// Returns the indices of the BSP leaves the box may reach, walking down from node 0 and taking
// both sides wherever the box straddles a plane. An empty model or a box that is not finite gives
// an empty list. Nothing removes duplicates if several nodes name the same leaf.
TArray<INT> UModel::BoxLeaves(FBox Box)
{
	guard(UModel::BoxLeaves);
	TArray<INT> Result;
	if (!Nodes.Num())
		return Result;
	const FVector Center = Box.Min + (Box.Max - Box.Min) * 0.5f;
	const FVector Extent = (Box.Max - Box.Min) * 0.5f;
	if (!ZrBsp::IsFinite(Center) || !ZrBsp::IsFinite(Extent))
		return Result;
	// The scratch array only grows and is sized to the node count, which is the most the stack can
	// need. It must not be resized during the walk, because Stack points straight into it.
	if (GNodeCache.Num() < Nodes.Num())
		GNodeCache.Add(Nodes.Num() - GNodeCache.Num());
	const FLOAT Mn = ZrBsp::Min(Extent.X, ZrBsp::Min(Extent.Y, Extent.Z));
	const FLOAT Mx = ZrBsp::Max(Extent.X, ZrBsp::Max(Extent.Y, Extent.Z));
	// A box whose longest side is less than twice its shortest is treated as its enclosing sphere,
	// which saves the projection at each node but can reach further than the box. Half-sizes 10,
	// 10, 10 give a radius of about 17.3, while along an axis the box itself reaches only 10.
	const UBOOL bSphere = 2.f * Mn > Mx;
	const FLOAT SphereRadius = Extent.SizeSquared() > 0.f ? Extent.Size() : 0.f;
	// Each node is pushed at most once (the tree was checked at load), so
	// the stack never holds more entries than there are nodes.
	INT* Stack = GNodeCache.GetData();
	const INT Cap = Nodes.Num();
	INT Top = 0;
	Stack[Top++] = 0;
	while (Top > 0)
	{
		const FBspNode& N = Nodes(Stack[--Top]);
		// R is how far the volume reaches along the plane's normal. For a long box this is the
		// exact projection of its half-sizes, so a thin box is not widened to a large sphere.
		const FLOAT R = bSphere ? SphereRadius
		                        : appFabs(N.Plane.X * Extent.X) + appFabs(N.Plane.Y * Extent.Y) +
		                              appFabs(N.Plane.Z * Extent.Z);
		const FLOAT D = N.Plane.PlaneDot(Center);
		// D is the centre's signed distance from the plane. With R 10, a D of 4 passes both tests
		// and visits both sides, while 15 visits only Children[1] and -15 only Children[0]. Where
		// a side has no child, its leaf is the result if it has one. Children[2] is not followed.
		if (D < R)
		{
			if (N.Children[0] != INDEX_NONE)
			{
				if (Top < Cap)
					Stack[Top++] = N.Children[0];
			}
			else if (N.Leaves[0] != INDEX_NONE)
				Result.AddItem(N.Leaves[0]);
		}
		if (-D < R)
		{
			if (N.Children[1] != INDEX_NONE)
			{
				if (Top < Cap)
					Stack[Top++] = N.Children[1];
			}
			else if (N.Leaves[1] != INDEX_NONE)
				Result.AddItem(N.Leaves[1]);
		}
	}
	return Result;
	unguard;
}
