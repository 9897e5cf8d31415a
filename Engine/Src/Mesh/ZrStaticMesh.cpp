// Static meshes: the classes, the stored forms of every version, the check
// of loaded render data, the load-time conversions of older data, the
// editor hooks, bounds and the mesh data key.
#include "ZrStaticMesh.h"

#include "ZrMeshPrivate.h"

#include "ZrActor.h"
#include "ZrMaterial.h"
#include "ZrModel.h"
#include "ZrKarma.h"

// Loads static meshes from several archive layouts, checks their render data and brings older data
// up to the current build. Serialize picks the layout by version and, where streams are stored,
// ends with ValidateRenderData. PostLoad continues on the same object: legacy buffers become
// SourceTriangles, triangles get material slots, older builds are rebuilt and a missing key is
// created. SourceTriangles may be loaded lazily, so code that walks it calls Load first. The other
// methods answer bounds queries, react to editor events and compute the key from the section
// records.
IMPLEMENT_CLASS(UStaticMesh)
IMPLEMENT_CLASS(UStaticMeshInstance)
IMPLEMENT_CLASS(AStaticMeshActor)

namespace
{
// Reads or writes an object reference whose object must be of class
// Class; a loaded reference to an object of another class is a load error
// naming Owner.
template <class T> void SerializeTypedRef(FArchive& Ar, T*& Ref, UClass* Class, const UObject* Owner, const TCHAR* What)
{
	UObject* Obj = reinterpret_cast<UObject*>(Ref);
	Ar << Obj;
	if (!Ar.IsLoading())
		return;
	if (Obj && (!Class || !Obj->IsA(Class)))
	{
		const FString Found = Obj->GetFullName();
		// Cleared before the throw, so the holder is not left with a pointer to an object of the
		// wrong class.
		Ref = nullptr;
		appThrowf(TEXT("%s: its %s is %s, not a %s"), Owner ? *Owner->GetFullName() : TEXT("StaticMesh"), What, *Found,
		          Class ? Class->GetName() : TEXT("known class"));
	}
	Ref = reinterpret_cast<T*>(Obj);
}
// Takes the class from T itself; the form above serves references whose class is found at run
// time, such as the legacy vertex object.
template <class T> void SerializeTypedRef(FArchive& Ar, T*& Ref, const UObject* Owner, const TCHAR* What)
{
	SerializeTypedRef(Ar, Ref, T::StaticClass(), Owner, What);
}

// Moves the archive past Count values that no field keeps. T decides how many bytes are consumed,
// so it must match the stored type or everything read afterwards is shifted.
template <typename T> void Discard(FArchive& Ar, INT Count = 1)
{
	for (INT i = 0; i < Count; i++)
	{
		T Value{};
		Ar << Value;
	}
}

// Restores the lazy-load switch however the scope ends.
struct FLazyLoadForcedOn
{
	UBOOL Saved;
	FLazyLoadForcedOn() : Saved(GLazyLoad) { GLazyLoad = 1; }
	~FLazyLoadForcedOn() { GLazyLoad = Saved; }
};

// Constants of the mesh data key: the weight of a section's largest index,
// the checksum's width, the bit that keeps the random part non-zero and the
// multiplier that sets the checksum above the random part.
constexpr DWORD KEY_WEIGHT = 3;
constexpr DWORD KEY_MASK = 0xFFFF;
constexpr DWORD KEY_SET_BIT = 0x8000;
constexpr DWORD KEY_MULTIPLIER = 0x10000;
} // namespace

UPrimitive* appStaticMeshPrimitive(UStaticMesh* StaticMesh)
{
	// The conversion to the base class needs the full definition of UStaticMesh, which is included
	// here; a null mesh comes back as null.
	return StaticMesh;
}

/*-----------------------------------------------------------------------------
    Streams.
-----------------------------------------------------------------------------*/

INT FStaticMeshVertexStream::GetComponents(FVertexComponent* Components)
{
	Components[0] = FVertexComponent(CT_Float3, FVF_Position);
	Components[1] = FVertexComponent(CT_Float3, FVF_Normal);
	return 2;
}

void FStaticMeshVertexStream::GetStreamData(void* Dest)
{
	if (Vertices.Num())
		appMemcpy(Dest, Vertices.GetData(), SIZE_T(Vertices.Num()) * sizeof(FStaticMeshVertex));
}

// Hands out a pointer into Vertices itself, not a copy, so it holds only until the array is
// resized. An index outside the array, including 0 on an empty mesh, gives null.
void FStaticMeshVertexStream::GetRawStreamData(void** Dest, INT FirstVertex)
{
	*Dest = Vertices.IsValidIndex(FirstVertex) ? &Vertices(FirstVertex) : nullptr;
}

INT FStaticMeshColorStream::GetComponents(FVertexComponent* Components)
{
	Components[0] = FVertexComponent(CT_Color, FVF_Specular);
	return 1;
}

/*-----------------------------------------------------------------------------
    Record forms.
-----------------------------------------------------------------------------*/

FArchive& operator<<(FArchive& Ar, FStaticMeshSection& S)
{
	guard(FStaticMeshSection <<);
	const INT V = Ar.Ver(), L = Ar.LicenseeVer();
	if (V <= VER_STATICMESH_LEGACY_OBJECTS)
	{
		if (V > VER_STATICMESH_OLD_NOTHING)
			Ar << S.bStrip;
		else if (Ar.IsLoading())
			S.bStrip = 0;
		SerializeTypedRef(Ar, S.LegacyMaterial, nullptr, TEXT("section material"));
		Discard<DWORD>(Ar);
		// Kept apart from FirstIndex because it counts into the legacy index object, which
		// ConvertLegacyData reads, and not into IndexBuffer.
		Ar << S.LegacyFirstIndex << S.NumTriangles;
		Discard<_WORD>(Ar, 2);
	}
	else if (V <= VER_STATICMESH_STREAMS)
	{
		Ar << S.bStrip << S.NumTriangles << S.NumPrimitives;
		SerializeTypedRef(Ar, S.LegacyMaterial, nullptr, TEXT("section material"));
		Discard<DWORD>(Ar);
		// This layout stored vertices, index buffers and UVs inside the section. They are read
		// into locals only to reach the next record and are dropped at the end of the scope.
		TArray<FStaticMeshVertex> Vertices;
		Ar << Vertices;
		Discard<INT>(Ar);
		FRawIndexBuffer First, Second;
		Ar << First << Second;
		if (V > VER_STATICMESH_OLD_INTS)
		{
			TArray<FStaticMeshUVStream> UVs;
			Ar << UVs;
		}
	}
	else
		Ar << S.bStrip << S.FirstIndex << S.MinVertexIndex << S.MaxVertexIndex << S.NumTriangles << S.NumPrimitives;
	if (L > 4 && V <= VER_STATICMESH_OLD_INTS)
		Discard<BYTE>(Ar);
	return Ar;
	unguard;
}

FArchive& operator<<(FArchive& Ar, FStaticMeshVertex& Vert)
{
	const INT V = Ar.Ver();
	Ar << Vert.Position << Vert.Normal;
	// Older vertices carried extra values after the normal: two floats, two more above licensee
	// version 4, and four bytes in exactly one version. For example, licensee version 5 skips four
	// floats, or 16 bytes.
	if (V <= VER_STATICMESH_STREAMS)
	{
		Discard<FLOAT>(Ar, 2);
		if (Ar.LicenseeVer() > 4)
			Discard<FLOAT>(Ar, 2);
		if (V == VER_STATICMESH_COLOR_VERTEX)
			Discard<BYTE>(Ar, 4);
	}
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FStaticMeshTriangle& T)
{
	guard(FStaticMeshTriangle <<);
	const INT V = Ar.Ver(), L = Ar.LicenseeVer();
	if (V > VER_STATICMESH_OLD_INTS)
	{
		for (FVector& P : T.Vertices)
			Ar << P;
		Ar << T.NumUVs;
		// The count drives writes into the record's fixed slots.
		if (T.NumUVs < 0 || T.NumUVs > STATICMESH_TRIANGLE_UV_SLOTS)
		{
			// The count is zeroed before the throw, so the record cannot keep a value that later
			// loops would use to index its slots.
			const INT Bad = T.NumUVs;
			T.NumUVs = 0;
			appThrowf(TEXT("static mesh triangle: NumUVs %i is outside 0..%i"), Bad, INT(STATICMESH_TRIANGLE_UV_SLOTS));
		}
		// The archive holds one channel for all three corners before the next channel, while the
		// array is indexed by corner first. Swapping the loops would still compile but would
		// misread any triangle with two or more channels.
		for (INT c = 0; c < T.NumUVs; c++)
			for (INT Corner = 0; Corner < 3; Corner++)
				Ar << T.UVs[Corner][c];
		for (FColor& C : T.Colors)
			Ar << C;
	}
	else
	{
		// The old form stores each corner whole: position, three unused floats, then one UV pair,
		// or two from licensee version 5 on. The channel count is not stored and is derived from
		// the licensee version below.
		for (INT Corner = 0; Corner < 3; Corner++)
		{
			Ar << T.Vertices[Corner];
			Discard<FLOAT>(Ar, 3);
			Ar << T.UVs[Corner][0];
			if (L >= 5)
				Ar << T.UVs[Corner][1];
		}
		if (Ar.IsLoading())
		{
			// Old records have no corner colours, so white is filled in.
			for (FColor& C : T.Colors)
				C = FColor(255, 255, 255, 255);
			T.NumUVs = L >= 5 ? 2 : 1;
		}
	}
	if (V <= VER_STATICMESH_STREAMS)
	{
		Discard<FLOAT>(Ar, 3);
		UObject* Material = T.LegacyMaterial;
		Ar << Material;
		// A reference to something other than a material is dropped quietly here, whereas
		// SerializeTypedRef would fail the load.
		if (Ar.IsLoading())
			T.LegacyMaterial = Material && Material->IsA(UMaterial::StaticClass()) ? Material : nullptr;
		Ar << T.LegacyPolyFlags;
	}
	else
		Ar << T.MaterialIndex;
	Ar << T.SmoothingMask;
	if (V <= VER_STATICMESH_STREAMS)
	{
		if (L > 1)
			Discard<BYTE>(Ar);
		if (L > 24)
			Discard<DWORD>(Ar, 3);
	}
	return Ar;
	unguard;
}

// Keeps nothing: the record is parsed only so that the archive ends up behind it. The parameter is
// therefore unnamed, and the array Serialize reads these into is a local.
FArchive& operator<<(FArchive& Ar, FStaticMeshCollisionPrimitive& /*P*/)
{
	guard(FStaticMeshCollisionPrimitive <<);
	TArray<INT> Triangles;
	Ar << Triangles;
	FBox Box;
	Ar << Box;
	// The trailing shape data follows only when the triangle list is empty, and its length depends
	// on the archive version. Version 90, for instance, skips 4 and then 9 floats, without the 12
	// floats or the object reference.
	if (!Triangles.Num())
	{
		Discard<FLOAT>(Ar, 4);
		if (Ar.Ver() <= 82)
			Discard<FLOAT>(Ar, 12);
		if (Ar.Ver() > 79)
			Discard<FLOAT>(Ar, 9);
		if (Ar.Ver() > 94)
		{
			UObject* Ref = nullptr;
			Ar << Ref;
		}
	}
	return Ar;
	unguard;
}

/*-----------------------------------------------------------------------------
    UStaticMesh.
-----------------------------------------------------------------------------*/

UStaticMesh::UStaticMesh()
{
	BoundingBox = FBox(0);
	BoundingBox.IsValid = 0;
}

// The order of the statements is the file format, so a field can be added only behind a new
// version test and never moved. Licensee versions add fields of their own, independent of the main
// version.
void UStaticMesh::Serialize(FArchive& Ar)
{
	guard(UStaticMesh::Serialize);
	const INT V = Ar.Ver(), L = Ar.LicenseeVer();
	// The old layouts can only be read: their discarded fields have no member to be written from.
	if (V <= VER_STATICMESH_BUILD_VERSION && !Ar.IsLoading())
		appFailAssert("Ar.IsLoading()", __FILE__, __LINE__);
	if (V > VER_STATICMESH_PRIMITIVE)
		UPrimitive::Serialize(Ar);
	else
		UObject::Serialize(Ar);
	if (V <= VER_STATICMESH_LEGACY_OBJECTS)
	{
		SerializeTypedRef(Ar, LegacyVertexObject, appLegacyVertexClass(), this, TEXT("legacy vertex object"));
		SerializeTypedRef(Ar, LegacyIndexObject, appLegacyIndexClass(), this, TEXT("legacy index object"));
	}
	Ar << Sections;
	Ar << BoundingBox;
	if (V <= VER_STATICMESH_OLD_NOTHING)
		Discard<UObject*>(Ar);
	if (V <= VER_STATICMESH_LEGACY_OBJECTS)
	{
		TArray<FStaticMeshLightInfo> Lights;
		Ar << Lights;
		Discard<FLOAT>(Ar, 12);
	}
	if (V > VER_STATICMESH_OLD_NOTHING)
	{
		if (V <= VER_STATICMESH_STREAMS)
		{
			TArray<FStaticMeshCollisionPrimitive> Primitives;
			Ar << Primitives;
		}
		if (V <= VER_STATICMESH_LEGACY_OBJECTS)
			Discard<INT>(Ar);
	}
	if (V > VER_STATICMESH_STREAMS)
	{
		Ar << VertexStream.Vertices << VertexStream.Revision;
		Ar << ColorStream.Colors << ColorStream.Revision;
		Ar << AlphaStream.Colors << AlphaStream.Revision;
		Ar << UVStreams;
		Ar << IndexBuffer << WireIndexBuffer;
		SerializeTypedRef(Ar, CollisionHull, this, TEXT("collision hull"));
		// The tree is given the vertex count, so the vertex stream has to be read before it.
		if (V > VER_STATICMESH_KDOP)
			kDOPTree.Serialize(Ar, VertexStream.Vertices.Num(), *GetFullName());
		else
		{
			TArray<FStaticMeshCollisionTriangle> OldTriangles;
			TArray<FStaticMeshCollisionNode> OldNodes;
			Ar << OldTriangles << OldNodes;
			if (Ar.IsLoading())
				kDOPTree.Empty();
		}
		if (V <= VER_STATICMESH_NATIVE_FLAGS)
		{
			// These flags were once stored as whole integers. They pass through locals, and any
			// non-zero value loads as 1.
			INT Line = UseSimpleLineCollision, Box = UseSimpleBoxCollision, Color = UseVertexColor;
			Ar << Line << Box << Color;
			if (Ar.IsLoading())
			{
				UseSimpleLineCollision = Line != 0;
				UseSimpleBoxCollision = Box != 0;
				UseVertexColor = Color != 0;
			}
		}
	}
	if (V > VER_STATICMESH_LEGACY_OBJECT_FIRST && V <= VER_STATICMESH_LEGACY_OBJECTS)
		Ar << LegacyObject;
	if (V > VER_STATICMESH_TRIANGLES)
	{
		if (V > VER_STATICMESH_LAZY_TRIANGLES)
		{
			// With the switch on, the triangles may stay unread until Load is called. The object
			// covers only this block, so the setting returns to its former value straight
			// afterwards.
			FLazyLoadForcedOn Forced;
			Ar << SourceTriangles;
		}
		else
		{
			// The older form is a plain array, so it goes through a local copy in either
			// direction.
			TArray<FStaticMeshTriangle> Triangles;
			if (!Ar.IsLoading())
				Triangles = SourceTriangles;
			Ar << Triangles;
			if (Ar.IsLoading())
				SourceTriangles = Triangles;
		}
	}
	if (V <= VER_STATICMESH_BUILD_VERSION)
		BuildVersion = STATICMESH_BUILD_LEGACY;
	else if (Ar.IsLoading())
		Ar << BuildVersion;
	else if (Ar.IsSaving())
	{
		// Saving stamps the current build number into the object as well as the file. An archive
		// that neither loads nor saves leaves the number alone.
		BuildVersion = STATICMESH_BUILD_VERSION;
		Ar << BuildVersion;
	}
	if (L == 22)
		Discard<FLOAT>(Ar);
	else if (L > 22)
		Ar << SmoothingThresholds;
	if (Ar.IsLoading() && V <= VER_STATICMESH_OLD_INTS)
	{
		if (L > 23)
			Discard<INT>(Ar);
		if (L > 24)
			Discard<INT>(Ar);
	}
	if (V > VER_STATICMESH_RIGID_BODY)
		SerializeTypedRef(Ar, RigidBodyProps, this, TEXT("rigid-body properties"));
	if (V > VER_STATICMESH_KEY)
		Ar << AuthenticationKey;
	// Archives without a licensee version count the derived data two lower
	// from 6 on.
	if (Ar.IsLoading() && L == 0 && BuildVersion > 5)
		BuildVersion += 2;
	// Runs last because it needs the streams, the sections and the adjusted BuildVersion. On
	// failure the checked arrays and the tree are emptied before the throw, so no out-of-range
	// index stays behind in the object.
	if (Ar.IsLoading() && !Ar.IsError() && V > VER_STATICMESH_STREAMS)
	{
		FString Error;
		if (!ValidateRenderData(Error))
		{
			Sections.Empty();
			VertexStream.Vertices.Empty();
			ColorStream.Colors.Empty();
			AlphaStream.Colors.Empty();
			UVStreams.Empty();
			IndexBuffer.Indices.Empty();
			WireIndexBuffer.Indices.Empty();
			kDOPTree.Empty();
			appThrowf(TEXT("%s: %s"), *GetFullName(), *Error);
		}
	}
	unguard;
}

// Gathers counts and pointers, not copies, so Facts is good only while the mesh's arrays stay
// unchanged, here for the length of the call.
UBOOL UStaticMesh::ValidateRenderData(FString& Error) const
{
	guard(UStaticMesh::ValidateRenderData);
	FStaticMeshRenderFacts Facts;
	Facts.NumVertices = VertexStream.Vertices.Num();
	Facts.NumColors = ColorStream.Colors.Num();
	Facts.NumAlphas = AlphaStream.Colors.Num();
	for (INT i = 0; i < UVStreams.Num(); i++)
	{
		Facts.UVCounts.AddItem(UVStreams(i).UVs.Num());
		Facts.UVChannels.AddItem(UVStreams(i).UVChannel);
	}
	Facts.Indices = &IndexBuffer.Indices;
	Facts.WireIndices = &WireIndexBuffer.Indices;
	Facts.Sections = &Sections;
	Facts.NumMaterials = Materials.Num();
	Facts.BuildVersion = BuildVersion;
	return appValidateStaticMeshRenderData(Facts, Error);
	unguard;
}

// Stops at the first broken rule, describes it in Error and returns 0; on success Error is left as
// it was. Working from plain facts, it needs no mesh object. Null index or section pointers count
// as empty, so data with no vertices, indices or sections can pass.
UBOOL appValidateStaticMeshRenderData(const FStaticMeshRenderFacts& F, FString& Error)
{
	guard(appValidateStaticMeshRenderData);
	const INT NumVertices = F.NumVertices;
	if (NumVertices > STATICMESH_MAX_VERTICES)
	{
		Error = FString::Printf(TEXT("%i vertices, more than 16-bit indices reach"), NumVertices);
		return 0;
	}
	if (F.NumColors != NumVertices || F.NumAlphas != NumVertices)
	{
		Error = FString::Printf(TEXT("stream counts differ: %i vertices, %i colours, %i alphas"), NumVertices,
		                        F.NumColors, F.NumAlphas);
		return 0;
	}
	if (F.UVCounts.Num() > STATICMESH_MAX_UV_STREAMS)
	{
		Error = FString::Printf(TEXT("%i UV streams, more than %i"), F.UVCounts.Num(), INT(STATICMESH_MAX_UV_STREAMS));
		return 0;
	}
	for (INT i = 0; i < F.UVCounts.Num(); i++)
	{
		if (F.UVCounts(i) != NumVertices)
		{
			Error = FString::Printf(TEXT("stream counts differ: %i vertices, %i in UV stream %i"), NumVertices,
			                        F.UVCounts(i), i);
			return 0;
		}
		// A stream's position doubles as its channel number, so stream 1 must say channel 1; gaps
		// and reordered channels are refused.
		if (!F.UVChannels.IsValidIndex(i) || F.UVChannels(i) != i)
		{
			Error = FString::Printf(TEXT("UV stream %i is channel %i"), i,
			                        F.UVChannels.IsValidIndex(i) ? F.UVChannels(i) : -1);
			return 0;
		}
	}
	static const TArray<_WORD> NoIndices;
	const TArray<_WORD>& Indices = F.Indices ? *F.Indices : NoIndices;
	const TArray<_WORD>* Buffers[2] = {&Indices, F.WireIndices ? F.WireIndices : &NoIndices};
	// Both buffers obey the same limit. With 100 vertices the largest index allowed is 99, and
	// with none a single index is already an error.
	for (INT b = 0; b < 2; b++)
		for (INT i = 0; i < Buffers[b]->Num(); i++)
			if (INT((*Buffers[b])(i)) >= NumVertices)
			{
				Error =
				    FString::Printf(TEXT("%s index %i is %i, outside %i vertices"),
				                    b ? TEXT("wireframe") : TEXT("triangle"), i, INT((*Buffers[b])(i)), NumVertices);
				return 0;
			}
	const INT NumSections = F.Sections ? F.Sections->Num() : 0;
	for (INT i = 0; i < NumSections; i++)
	{
		const FStaticMeshSection& S = (*F.Sections)(i);
		// Empty sections draw nothing, so their ranges are not checked; AxProcMesh::Render skips
		// them by the same test.
		if (!S.NumPrimitives)
			continue;
		// A strip needs two indices to start and one per triangle, a list three per triangle: 10
		// primitives take 12 or 30 indices.
		const INT Count = S.bStrip ? INT(S.NumPrimitives) + 2 : 3 * INT(S.NumPrimitives);
		if (INT(S.FirstIndex) + Count > Indices.Num())
		{
			Error = FString::Printf(TEXT("section %i (%i indices from %i) leaves the %i indices"), i, Count,
			                        INT(S.FirstIndex), Indices.Num());
			return 0;
		}
		// MaxVertexIndex is inclusive, so it must stay below the vertex count, not merely reach
		// it.
		if (S.MinVertexIndex > S.MaxVertexIndex || INT(S.MaxVertexIndex) >= NumVertices)
		{
			Error = FString::Printf(TEXT("section %i vertex range %i..%i is outside %i vertices"), i,
			                        INT(S.MinVertexIndex), INT(S.MaxVertexIndex), NumVertices);
			return 0;
		}
	}
	// One section per material slot is a rule of the current build only. Older data may arrive
	// here before PostLoad has created its slots, so it is not held to it.
	if (F.BuildVersion == STATICMESH_BUILD_VERSION && NumSections != F.NumMaterials)
	{
		Error = FString::Printf(TEXT("%i sections for %i material slots"), NumSections, F.NumMaterials);
		return 0;
	}
	return 1;
	unguard;
}

// Appends triangles taken from the legacy vertex and index objects to SourceTriangles. If either
// object yields no data it returns without adding any, and a section that points outside the data
// is skipped and counted without stopping the others.
void UStaticMesh::ConvertLegacyData()
{
	guard(UStaticMesh::ConvertLegacyData);
	if (!SourceTriangles.Num())
		SourceTriangles.Load();
	const TArray<FUntransformedVertex>* Verts = appLegacyVertices(LegacyVertexObject);
	const TArray<_WORD>* Indices = appLegacyIndices(LegacyIndexObject);
	if (!Verts || !Indices)
		return;
	INT Skipped = 0;
	for (INT s = 0; s < Sections.Num(); s++)
	{
		const FStaticMeshSection& Section = Sections(s);
		const INT First = Section.LegacyFirstIndex;
		const INT Needed = Section.bStrip ? (Section.NumPrimitives ? INT(Section.NumPrimitives) + 2 : 0)
		                                  : 3 * INT(Section.NumTriangles);
		// The section's indices and every vertex they name must exist.
		UBOOL bInside = First + Needed <= Indices->Num();
		// The range test above makes each index readable, and the loop ends at the first index
		// that names no vertex. A list section of 4 triangles starting at 6 reads indices 6 to 17,
		// so the buffer must hold at least 18.
		for (INT i = 0; bInside && i < Needed; i++)
			bInside = INT((*Indices)(First + i)) < Verts->Num();
		if (!bInside)
		{
			Skipped++;
			continue;
		}
		// Legacy vertices supply a position and one UV pair here; colour becomes white and
		// smoothing 0. The material comes from the section, and PostLoad later turns it into a
		// slot index.
		auto AddTriangle = [&](INT I0, INT I1, INT I2)
		{
			FStaticMeshTriangle T;
			const INT Corners[3] = {I0, I1, I2};
			for (INT c = 0; c < 3; c++)
			{
				const FUntransformedVertex& V = (*Verts)(Corners[c]);
				T.Vertices[c] = V.Position;
				T.UVs[c][0].U = V.U;
				T.UVs[c][0].V = V.V;
				T.Colors[c] = FColor(255, 255, 255, 255);
			}
			T.SmoothingMask = 0;
			T.NumUVs = 1;
			T.LegacyMaterial = Section.LegacyMaterial;
			SourceTriangles.AddItem(T);
		};
		if (Section.bStrip)
		{
			for (INT j = 0; j < Section.NumPrimitives; j++)
			{
				const INT A = (*Indices)(First + j), B = (*Indices)(First + j + 1), C = (*Indices)(First + j + 2);
				if (A == B || A == C || B == C)
					continue;
				// Winding alternates along a strip, so odd steps swap the first two corners.
				// Indices 3, 4, 5, 6 give (3, 4, 5) and then (5, 4, 6), which face the same way.
				if (j & 1)
					AddTriangle(B, A, C);
				else
					AddTriangle(A, B, C);
			}
		}
		else
			for (INT j = 0; j < Section.NumTriangles; j++)
				AddTriangle((*Indices)(First + 3 * j), (*Indices)(First + 3 * j + 1), (*Indices)(First + 3 * j + 2));
	}
	if (Skipped)
		GLog->Logf(NAME_Warning, TEXT("%s: %i legacy sections leave their vertex or index data, skipped"),
		           *GetFullName(), Skipped);
	unguard;
}

// Each step feeds the next: legacy buffers become triangles, polygon flags are folded into
// materials, materials become slots, and only then is the mesh built. The key comes last because
// it is computed from the sections that Build leaves.
void UStaticMesh::PostLoad()
{
	guard(UStaticMesh::PostLoad);
	Super::PostLoad();
	if (BuildVersion == STATICMESH_BUILD_LEGACY)
		ConvertLegacyData();
	// ConvertLegacyData was the last reader of these, so the references are dropped whether or not
	// a conversion ran.
	LegacyVertexObject = nullptr;
	LegacyIndexObject = nullptr;
	LegacyObject = nullptr;
	if (BuildVersion >= 0 && BuildVersion <= 6)
	{
		if (!SourceTriangles.Num())
			SourceTriangles.Load();
		// Remembers the last conversion, so a run of triangles with equal material and flags calls
		// ConvertPolyFlagsToMaterial once. The original material is remembered, not the result,
		// because the following triangles still hold the original.
		UObject* PrevMaterial = nullptr;
		DWORD PrevFlags = 0;
		UMaterial* PrevResult = nullptr;
		UBOOL bHavePrev = 0;
		for (INT i = 0; i < SourceTriangles.Num(); i++)
		{
			FStaticMeshTriangle& T = SourceTriangles(i);
			if (!T.LegacyMaterial)
				continue;
			UMaterial* Result;
			if (bHavePrev && T.LegacyMaterial == PrevMaterial && T.LegacyPolyFlags == PrevFlags)
				Result = PrevResult;
			else
			{
				PrevMaterial = T.LegacyMaterial;
				PrevFlags = T.LegacyPolyFlags;
				Result =
				    UMaterial::ConvertPolyFlagsToMaterial(static_cast<UMaterial*>(T.LegacyMaterial), T.LegacyPolyFlags);
				PrevResult = Result;
				bHavePrev = 1;
			}
			if (Result != T.LegacyMaterial)
			{
				T.LegacyMaterial = Result;
				// The new material stands in for the flags, so they are cleared along with the
				// replacement.
				T.LegacyPolyFlags = 0;
			}
		}
	}
	if (BuildVersion <= 9)
	{
		if (!SourceTriangles.Num())
			SourceTriangles.Load();
		INT Current = INDEX_NONE;
		for (INT i = 0; i < SourceTriangles.Num(); i++)
		{
			FStaticMeshTriangle& T = SourceTriangles(i);
			UMaterial* Material = static_cast<UMaterial*>(T.LegacyMaterial);
			// A slot is opened whenever the material differs from that of the triangle before, not
			// once per distinct material: A, A, B, A gives slots 0, 0, 1, 2 in an empty list. A
			// null material gets a slot too. The INDEX_NONE test must come first, as Materials
			// cannot be indexed with it.
			if (Current == INDEX_NONE || Materials(Current).Material != Material)
			{
				FStaticMeshMaterial Slot;
				Slot.Material = Material;
				Slot.EnableCollision = 1;
				Slot.BuiltEnableCollision = 1;
				Current = Materials.AddItem(Slot);
			}
			T.MaterialIndex = Current;
			T.LegacyMaterial = nullptr;
		}
	}
	// Builds above 10 keep the render data they were loaded with.
	if (BuildVersion == 10)
		Build(1);
	else if (BuildVersion < 10)
		Build(0);
	// Zero stands for no key. A created key is never zero, because its low half has KEY_SET_BIT
	// set.
	if (AuthenticationKey == 0)
		AuthenticationKey = CreateAuthenticationKey(0);
	unguard;
}

void UStaticMesh::PostEditChange()
{
	guard(UStaticMesh::PostEditChange);
	Super::PostEditChange();
	for (INT i = 0; i < Materials.Num(); i++)
	{
		FStaticMeshMaterial& Slot = Materials(i);
		// The second flag holds the setting last handed to a build, so an edit that leaves
		// collision alone costs no rebuild.
		if (UBOOL(Slot.EnableCollision) != UBOOL(Slot.BuiltEnableCollision))
		{
			Slot.BuiltEnableCollision = Slot.EnableCollision;
			Build(0);
			break;
		}
	}
	unguard;
}

void UStaticMesh::Destroy()
{
	guard(UStaticMesh::Destroy);
	// The collision data is released while the mesh is still whole, before the base class tears it
	// down.
	KTermStaticMeshCollision(this);
	Super::Destroy();
	unguard;
}

void UStaticMesh::Rename(const TCHAR* NewName, UObject* NewOuter)
{
	guard(UStaticMesh::Rename);
	// A hull living in the same outer follows the mesh and keeps its name. This must precede the
	// base call, since GetOuter has to return the old outer for the comparison. Without a new
	// outer the hull stays put.
	if (NewOuter && CollisionHull && CollisionHull->GetOuter() == GetOuter())
		CollisionHull->Rename(CollisionHull->GetName(), NewOuter);
	Super::Rename(NewName, NewOuter);
	unguard;
}

void UStaticMesh::CheckForErrors()
{
	guard(UStaticMesh::CheckForErrors);
	SourceTriangles.Load();
	const auto Match = appStaticMeshPositionsMatch;
	INT Degenerate = 0;
	for (INT i = 0; i < SourceTriangles.Num(); i++)
	{
		const FStaticMeshTriangle& T = SourceTriangles(i);
		if (Match(T.Vertices[0], T.Vertices[1]) || Match(T.Vertices[0], T.Vertices[2]) ||
		    Match(T.Vertices[1], T.Vertices[2]))
			Degenerate++;
	}
	if (Degenerate)
		appMeshWarnDevice()->Logf(NAME_Warning, TEXT("    %s has %d degenerate triangles!"), GetName(), Degenerate);
	INT Redundant = 0;
	// Compares each pair once, so the cost grows with the square of the triangle count: 1,000
	// triangles take 499,500 comparisons. The result counts pairs, so three matching triangles add
	// 3.
	for (INT i = 0; i < SourceTriangles.Num(); i++)
		for (INT k = i + 1; k < SourceTriangles.Num(); k++)
			if (TrianglesMatch(SourceTriangles(i), SourceTriangles(k)))
				Redundant++;
	if (Redundant)
		appMeshWarnDevice()->Logf(NAME_Warning, TEXT("    %s has %d redundant triangles!"), GetName(), Redundant);
	unguard;
}

FBox UStaticMesh::GetRenderBoundingBox(const AActor* /*Owner*/)
{
	return BoundingBox;
}

FSphere UStaticMesh::GetRenderBoundingSphere(const AActor* /*Owner*/)
{
	return BoundingSphere;
}

FVector UStaticMesh::GetEncroachExtent(AActor* Owner)
{
	return GetCollisionBoundingBox(Owner).GetExtent();
}

FVector UStaticMesh::GetEncroachCenter(AActor* Owner)
{
	return GetCollisionBoundingBox(Owner).GetCenter();
}

// Packs a section checksum and a random number into one value. The low half is the random part,
// the high half is the checksum XORed with it. Section 0 is multiplied by its index and adds
// nothing; a section 1 with 10 triangles and largest index 20 adds 10 + 3 * 20 = 70. Seed -1
// returns the bare checksum, and a positive Seed is added to it before packing.
DWORD UStaticMesh::CreateAuthenticationKey(INT Seed) const
{
	guard(UStaticMesh::CreateAuthenticationKey);
	DWORD Sum = 0;
	for (INT i = 0; i < Sections.Num(); i++)
		Sum += DWORD(i) * (DWORD(Sections(i).NumTriangles) + KEY_WEIGHT * DWORD(Sections(i).MaxVertexIndex));
	Sum &= KEY_MASK;
	if (Seed == -1)
		return Sum;
	if (Seed > 0)
		Sum = (Sum + DWORD(Seed)) & KEY_MASK;
	// The engine's generator alone, so that a seeded build is reproducible.
	const DWORD Random = (DWORD(appRand()) | KEY_SET_BIT) & (KEY_MULTIPLIER - 1);
	// With checksum 0x46 and random part 0x8001 the high half is 0x8047, so the key is 0x80478001.
	return Random + (Sum ^ Random) * KEY_MULTIPLIER;
	unguard;
}

UBOOL UStaticMesh::ValidateAuthenticationKey() const
{
	const DWORD Key = AuthenticationKey;
	// XORing the halves cancels the random part: 0x8047 ^ 0x8001 gives back 0x46, which must equal
	// the checksum of the present sections. Changing the sections afterwards therefore makes an
	// existing key fail.
	return ((Key / KEY_MULTIPLIER) ^ (Key % KEY_MULTIPLIER)) == CreateAuthenticationKey(-1);
}

/*-----------------------------------------------------------------------------
    UStaticMeshInstance.
-----------------------------------------------------------------------------*/

void UStaticMeshInstance::Serialize(FArchive& Ar)
{
	guard(UStaticMeshInstance::Serialize);
	Super::Serialize(Ar);
	if (Ar.Ver() > VER_STATICMESH_STREAMS)
		Ar << ColorStream;
	else
	{
		// Older archives held an array of colour streams. It is read to keep the archive in step
		// and dropped, so ColorStream keeps the contents it had.
		TArray<FRawColorStream> Old;
		Ar << Old;
	}
	if (Ar.Ver() > 109)
		Ar << LightInfos;
	unguard;
}
