// The mesh reader: the binary data of vertex meshes, skeletal meshes and
// animation sets after their tagged properties, read from the format on its
// own into the stored records, then checked with the engine's load checks.
#include "PackageDump.h"
#include "PackageDumpReader.h"
#include "ZrSkeletalMesh.h"

namespace
{
// A counted array: the compact count, refused when its elements (at least
// MinBytes each) cannot fit in what is left; each element read by Each.
template <typename T, typename F> void ReadArray(FDumpReader& R, TArray<T>& Out, INT MinBytes, const TCHAR* What, F Each)
{
	const INT Count = R.Compact(What);
	if (!R.Ok())
		return;
	if (Count < 0 || SQWORD(Count) * MinBytes > R.Left())
	{
		R.Fail(FString::Printf(TEXT("%s: %i entries"), What, Count));
		return;
	}
	Out.Empty(Count);
	for (INT i = 0; i < Count && R.Ok(); i++)
		Each(*new (Out) T());
}

void SkipArray(FDumpReader& R, INT ElementBytes, const TCHAR* What)
{
	const INT Count = R.Compact(What);
	if (R.Ok() && (Count < 0 || SQWORD(Count) * ElementBytes > R.Left()))
		R.Fail(FString::Printf(TEXT("%s: %i entries"), What, Count));
	else
		R.Skip(Count * ElementBytes);
}

// A count whose elements take at least MinBytes each; 0 (and the reader
// failed) when they cannot fit.
INT ReadCount(FDumpReader& R, INT MinBytes, const TCHAR* What)
{
	const INT Count = R.Compact(What);
	if (R.Ok() && (Count < 0 || SQWORD(Count) * MinBytes > R.Left()))
		R.Fail(FString::Printf(TEXT("%s: %i entries"), What, Count));
	return R.Ok() ? Count : 0;
}

// A counted array of names; its count.
INT ReadNameCount(FDumpReader& R, const TCHAR* What)
{
	const INT Count = ReadCount(R, 1, What);
	for (INT i = 0; i < Count && R.Ok(); i++)
		R.Compact(What);
	return Count;
}

FVector Vec(FDumpReader& R)
{
	FVector V;
	V.X = R.Float(TEXT("vector"));
	V.Y = R.Float(TEXT("vector"));
	V.Z = R.Float(TEXT("vector"));
	return V;
}

// A lazy array: from version 62 its end offset, then the plain array.
template <typename T, typename F>
void ReadLazy(FDumpReader& R, INT Version, TArray<T>& Out, INT MinBytes, const TCHAR* What, F Each)
{
	if (Version >= 62)
		R.Int(TEXT("lazy array end"));
	ReadArray(R, Out, MinBytes, What, Each);
}

void ReadWedge(FDumpReader& R, FMeshWedge& W)
{
	W.VertexIndex = R.Word(TEXT("wedge point"));
	W.U = R.Float(TEXT("wedge U"));
	W.V = R.Float(TEXT("wedge V"));
}

void ReadFace(FDumpReader& R, FMeshFace& F)
{
	for (INT c = 0; c < 3; c++)
		F.iWedge[c] = R.Word(TEXT("face wedge"));
	F.MaterialIndex = R.Word(TEXT("face material"));
}

void ReadWords(FDumpReader& R, TArray<_WORD>& Out, const TCHAR* What)
{
	ReadArray(R, Out, 2, What, [&](_WORD& W) { W = R.Word(What); });
}

void ReadSkelSections(FDumpReader& R, TArray<FSkelMeshSection>& Out)
{
	ReadArray(R, Out, 18, TEXT("sections"),
	          [&](FSkelMeshSection& S)
	          {
		          _WORD* Fields[] = {&S.MaterialIndex, &S.FirstIndex, &S.MinIndex, &S.MaxIndex, &S.RangeCount,
		                             &S.BoneIndex,     &S.Reserved,   &S.FirstFace, &S.NumFaces};
		          for (_WORD* F : Fields)
			          *F = R.Word(TEXT("section"));
	          });
}

void ReadIndexBuffer(FDumpReader& R, FRawIndexBuffer& B)
{
	ReadWords(R, B.Indices, TEXT("indices"));
	B.Revision = R.Int(TEXT("index revision"));
}

void ReadAnimVertices(FDumpReader& R, TArray<FAnimMeshVertex>& Out)
{
	ReadArray(R, Out, 32, TEXT("vertices"),
	          [&](FAnimMeshVertex& V)
	          {
		          V.Position = Vec(R);
		          V.Normal = Vec(R);
		          V.U = R.Float(TEXT("U"));
		          V.V = R.Float(TEXT("V"));
	          });
}

void ReadLevel(FDumpReader& R, INT Version, FStaticLODModel& M)
{
	ReadArray(R, M.SkinningData, 4, TEXT("skinning data"), [&](DWORD& W) { W = R.Dword(TEXT("skinning word")); });
	ReadArray(R, M.SkinPoints, 16, TEXT("skin points"),
	          [&](FSkinPoint& P)
	          {
		          P.Point = Vec(R);
		          P.Normal.Unpack(R.Dword(TEXT("skin normal")));
	          });
	M.NumDynWedges = R.Int(TEXT("NumDynWedges"));
	ReadSkelSections(R, M.SmoothSections);
	ReadSkelSections(R, M.RigidSections);
	ReadIndexBuffer(R, M.SmoothIndexBuffer);
	ReadIndexBuffer(R, M.RigidIndexBuffer);
	M.SkinStream.Revision = R.Int(TEXT("skin stream revision"));
	M.SkinStream.Reserved = R.Int(TEXT("skin stream reserved"));
	M.SkinStream.bStreamCallback = R.Int(TEXT("skin stream callback"));
	ReadAnimVertices(R, M.SkinStream.Vertices);
	ReadLazy(R, Version, M.Influences, 8, TEXT("level influences"),
	         [&](FVertInfluence& I)
	         {
		         I.Weight = R.Float(TEXT("weight"));
		         I.VertexIndex = R.Word(TEXT("influence point"));
		         I.BoneIndex = R.Word(TEXT("influence bone"));
	         });
	ReadLazy(R, Version, M.Wedges, 10, TEXT("level wedges"), [&](FMeshWedge& W) { ReadWedge(R, W); });
	ReadLazy(R, Version, M.Faces, 8, TEXT("level faces"), [&](FMeshFace& F) { ReadFace(R, F); });
	ReadLazy(R, Version, M.Points, 12, TEXT("level points"), [&](FVector& P) { P = Vec(R); });
	M.DisplayFactor = R.Float(TEXT("DisplayFactor"));
	M.LODHysteresis = R.Float(TEXT("LODHysteresis"));
	M.NumSharedPoints = R.Int(TEXT("NumSharedPoints"));
	M.MaxInfluences = R.Int(TEXT("MaxInfluences"));
	M.Reserved1 = R.Int(TEXT("level reserved"));
	M.Reserved2 = R.Int(TEXT("level reserved"));
}

void ReadSeqs(FDumpReader& R, INT Version, TArray<FMeshAnimSeq>& Out)
{
	ReadArray(R, Out, 14, TEXT("sequences"),
	          [&](FMeshAnimSeq& S)
	          {
		          if (Version >= 115)
			          S.Reserved = R.Float(TEXT("sequence reserved"));
		          R.Compact(TEXT("sequence name"));
		          const INT Groups = R.Compact(TEXT("sequence groups"));
		          if (R.Ok() && (Groups < 0 || Groups > R.Left()))
			          R.Fail(FString::Printf(TEXT("sequence groups: %i entries"), Groups));
		          for (INT g = 0; g < Groups && R.Ok(); g++)
			          R.Compact(TEXT("sequence group"));
		          S.StartFrame = R.Int(TEXT("StartFrame"));
		          S.NumFrames = R.Int(TEXT("NumFrames"));
		          ReadArray(R, S.Notifys, 5, TEXT("notifies"),
		                    [&](FMeshAnimNotify& N)
		                    {
			                    N.Time = R.Float(TEXT("notify time"));
			                    R.Compact(TEXT("notify function"));
			                    if (Version >= 112)
				                    R.Compact(TEXT("notify object"));
		                    });
		          S.Rate = R.Float(TEXT("Rate"));
	          });
}

// The level-of-detail part common to vertex and skeletal meshes.
struct FLodPart
{
	INT InternalVersion = 0, ModelVerts = 0, NumVerts = 0;
	TArray<_WORD> FaceLevel, WedgeCollapse;
	TArray<FMeshFace> Faces;
	TArray<FMeshWedge> Wedges;
	INT NumMaterials = 0;
};

void ReadLodPart(FDumpReader& R, INT Version, FLodPart& L)
{
	// The primitive: box (six floats and a flag byte), sphere.
	R.Skip(25);
	R.Skip(Version >= 62 ? 16 : 12);
	L.InternalVersion = R.Int(TEXT("InternalVersion"));
	L.ModelVerts = R.Int(TEXT("ModelVerts"));
	L.NumVerts = R.Compact(TEXT("positions"));
	if (R.Ok() && (L.NumVerts < 0 || SQWORD(L.NumVerts) * 4 > R.Left()))
		R.Fail(FString::Printf(TEXT("positions: %i entries"), L.NumVerts));
	R.Skip(L.NumVerts * 4);
	if (L.InternalVersion <= 1)
		SkipArray(R, 38, TEXT("old triangles"));
	TArray<INT> Textures;
	ReadArray(R, Textures, 1, TEXT("textures"), [&](INT& T) { T = R.Compact(TEXT("texture")); });
	R.Skip(24 + 12);
	if (L.InternalVersion <= 1)
		SkipArray(R, 2, TEXT("old words"));
	ReadWords(R, L.FaceLevel, TEXT("face levels"));
	ReadArray(R, L.Faces, 8, TEXT("faces"), [&](FMeshFace& F) { ReadFace(R, F); });
	ReadWords(R, L.WedgeCollapse, TEXT("wedge collapses"));
	ReadArray(R, L.Wedges, 10, TEXT("wedges"), [&](FMeshWedge& W) { ReadWedge(R, W); });
	L.NumMaterials = R.Compact(TEXT("materials"));
	if (R.Ok() && (L.NumMaterials < 0 || SQWORD(L.NumMaterials) * 8 > R.Left()))
		R.Fail(FString::Printf(TEXT("materials: %i entries"), L.NumMaterials));
	R.Skip(L.NumMaterials * 8);
	R.Skip(24);
	if (L.InternalVersion > 2)
	{
		R.Int(TEXT("ImpostorPresent"));
		R.Compact(TEXT("ImpostorMaterial"));
		R.Skip(12 + 12 + 12 + 4 + 12);
	}
	if (L.InternalVersion > 3)
		R.Float(TEXT("TesselationFactor"));
}

FString CheckVertMesh(FDumpReader& R, INT Version, FOutputDevice& Out)
{
	FLodPart L;
	ReadLodPart(R, Version, L);
	TArray<FAnimMeshVertex> Stream;
	ReadAnimVertices(R, Stream);
	R.Int(TEXT("stream revision"));
	SkipArray(R, 4, TEXT("stored positions"));
	SkipArray(R, 4, TEXT("stored floats"));
	TArray<FMeshAnimSeq> Seqs;
	ReadSeqs(R, Version, Seqs);
	const INT NumNormals = R.Compact(TEXT("normals"));
	if (R.Ok() && (NumNormals < 0 || SQWORD(NumNormals) * 4 > R.Left()))
		R.Fail(FString::Printf(TEXT("normals: %i entries"), NumNormals));
	R.Skip(NumNormals * 4);
	R.Int(TEXT("FrameVerts"));
	const INT Frames = R.Int(TEXT("AnimFrames"));
	const INT Boxes = R.Compact(TEXT("frame boxes"));
	if (R.Ok() && (Boxes < 0 || SQWORD(Boxes) * 25 > R.Left()))
		R.Fail(FString::Printf(TEXT("frame boxes: %i entries"), Boxes));
	R.Skip(Boxes * 25);
	const INT Spheres = R.Compact(TEXT("frame spheres"));
	const INT SphereBytes = Version >= 62 ? 16 : 12;
	if (R.Ok() && (Spheres < 0 || SQWORD(Spheres) * SphereBytes > R.Left()))
		R.Fail(FString::Printf(TEXT("frame spheres: %i entries"), Spheres));
	R.Skip(Spheres * SphereBytes);
	if (!R.Ok())
		return R.Error;
	Out.Logf(TEXT("  Vertices %i Frames %i Faces %i Wedges %i Sequences %i"), L.ModelVerts, Frames, L.Faces.Num(),
	         L.Wedges.Num(), Seqs.Num());
	const FVertMeshFacts Facts = {{L.ModelVerts, L.NumVerts, &L.FaceLevel, &L.Faces, &L.WedgeCollapse, &L.Wedges,
	                               L.NumMaterials},
	                              Frames,
	                              NumNormals,
	                              Boxes,
	                              Spheres,
	                              &Seqs};
	return appCheckVertMesh(Facts);
}

FString CheckSkeletalMesh(FDumpReader& R, INT Version, FOutputDevice& Out)
{
	FLodPart L;
	ReadLodPart(R, Version, L);
	SkipArray(R, 12, TEXT("legacy points"));
	TArray<FMeshBone> Bones;
	ReadArray(R, Bones, 57, TEXT("bones"),
	          [&](FMeshBone& B)
	          {
		          R.Compact(TEXT("bone name"));
		          B.Flags = R.Dword(TEXT("bone flags"));
		          R.Skip(11 * 4);
		          B.ChildCount = R.Int(TEXT("bone children"));
		          B.ParentIndex = R.Int(TEXT("bone parent"));
	          });
	R.Compact(TEXT("DefaultAnimation"));
	R.Int(TEXT("SkeletalDepth"));
	TArray<VWeightIndex> Groups;
	ReadArray(R, Groups, 5, TEXT("weight groups"),
	          [&](VWeightIndex& G)
	          {
		          ReadWords(R, G.PointIndices, TEXT("weight group points"));
		          G.FirstInfluence = R.Int(TEXT("weight group start"));
	          });
	SkipArray(R, 4, TEXT("legacy influences"));
	const INT Aliases = ReadNameCount(R, TEXT("aliases"));
	const INT AliasBones = ReadNameCount(R, TEXT("alias bones"));
	const INT AliasCoords = R.Compact(TEXT("alias frames"));
	if (R.Ok() && (AliasCoords < 0 || SQWORD(AliasCoords) * 48 > R.Left()))
		R.Fail(FString::Printf(TEXT("alias frames: %i entries"), AliasCoords));
	R.Skip(AliasCoords * 48);
	TArray<FStaticLODModel> Levels;
	TArray<FVector> RawPoints;
	TArray<FMeshWedge> RawWedges;
	TArray<VTriangle> RawTriangles;
	TArray<FVertInfluence> RawInfluences;
	TArray<_WORD> RawCollapse, RawLevels;
	if (L.InternalVersion <= 1)
	{
		SkipArray(R, 18, TEXT("old sections"));
		SkipArray(R, 18, TEXT("old sections"));
		SkipArray(R, 2, TEXT("old words"));
	}
	else
	{
		ReadArray(R, Levels, 60, TEXT("levels"), [&](FStaticLODModel& M) { ReadLevel(R, Version, M); });
		R.Compact(TEXT("DefaultAnimationMesh"));
		ReadLazy(R, Version, RawPoints, 12, TEXT("raw points"), [&](FVector& P) { P = Vec(R); });
		ReadLazy(R, Version, RawWedges, 10, TEXT("raw wedges"), [&](FMeshWedge& W) { ReadWedge(R, W); });
		ReadLazy(R, Version, RawTriangles, 12, TEXT("raw triangles"),
		         [&](VTriangle& T)
		         {
			         for (INT c = 0; c < 3; c++)
				         T.WedgeIndex[c] = R.Word(TEXT("triangle wedge"));
			         T.MatIndex = R.Byte(TEXT("triangle material"));
			         T.AuxMatIndex = R.Byte(TEXT("triangle material"));
			         T.SmoothingGroups = R.Dword(TEXT("smoothing groups"));
		         });
		ReadLazy(R, Version, RawInfluences, 8, TEXT("raw influences"),
		         [&](FVertInfluence& I)
		         {
			         I.Weight = R.Float(TEXT("weight"));
			         I.VertexIndex = R.Word(TEXT("influence point"));
			         I.BoneIndex = R.Word(TEXT("influence bone"));
		         });
		ReadLazy(R, Version, RawCollapse, 2, TEXT("raw collapses"), [&](_WORD& W) { W = R.Word(TEXT("collapse")); });
		ReadLazy(R, Version, RawLevels, 2, TEXT("raw face levels"), [&](_WORD& W) { W = R.Word(TEXT("face level")); });
	}
	if (Version > 119)
		R.Dword(TEXT("AuthKey"));
	INT Boxes = 0, BoxModels = 0;
	if (Version > 121)
	{
		R.Compact(TEXT("KarmaProps"));
		const UBOOL Flag = Version > 123, Extents = Version > 124;
		const INT ShapeFlagBytes = (Flag ? 4 : 0) + (Extents ? 8 : 0);
		const INT Spheres = ReadCount(R, 17, TEXT("collision spheres"));
		for (INT i = 0; i < Spheres && R.Ok(); i++)
		{
			R.Compact(TEXT("sphere bone"));
			R.Skip(16 + ShapeFlagBytes);
		}
		Boxes = ReadCount(R, 25, TEXT("collision boxes"));
		for (INT i = 0; i < Boxes && R.Ok(); i++)
		{
			R.Compact(TEXT("box bone"));
			R.Skip(24 + ShapeFlagBytes);
		}
		BoxModels = ReadCount(R, 1, TEXT("box models"));
		for (INT i = 0; i < BoxModels && R.Ok(); i++)
			R.Compact(TEXT("box model"));
	}
	if (Version > 126)
		R.Compact(TEXT("CollisionMesh"));
	if (!R.Ok())
		return R.Error;
	Out.Logf(TEXT("  Bones %i Levels %i Points %i Wedges %i Triangles %i"), Bones.Num(), Levels.Num(), RawPoints.Num(),
	         RawWedges.Num(), RawTriangles.Num());
	for (INT l = 0; l < Levels.Num(); l++)
		Out.Logf(TEXT("  Level %i: Faces %i Wedges %i Points %i"), l, Levels(l).Faces.Num(), Levels(l).NumDynWedges,
		         Levels(l).Points.Num());
	const FSkeletalMeshFacts Facts = {&Bones,        Aliases,        AliasBones,     AliasCoords, Boxes,
	                                  BoxModels,     &RawPoints,     &RawWedges,     &RawTriangles, &RawInfluences,
	                                  &RawCollapse,  &RawLevels,     &Levels};
	FString Fault = appCheckSkeletalMeshTables(Facts);
	if (!Fault.Len() && L.InternalVersion > 1)
		Fault = appCheckSkeletalRawData(Facts);
	return Fault;
}

FString CheckMeshAnimation(FDumpReader& R, INT Version, FOutputDevice& Out)
{
	R.Int(TEXT("AnimVersion"));
	TArray<FNamedBone> Bones;
	ReadArray(R, Bones, 9, TEXT("bones"),
	          [&](FNamedBone& B)
	          {
		          R.Compact(TEXT("bone name"));
		          B.Flags = R.Dword(TEXT("bone flags"));
		          B.ParentIndex = R.Int(TEXT("bone parent"));
	          });
	auto ReadTrack = [&](AnalogTrack& T)
	{
		T.Flags = R.Dword(TEXT("track flags"));
		ReadArray(R, T.KeyRotations, 16, TEXT("rotation keys"),
		          [&](FQuat& Q)
		          {
			          Q.X = R.Float(TEXT("quat"));
			          Q.Y = R.Float(TEXT("quat"));
			          Q.Z = R.Float(TEXT("quat"));
			          Q.W = R.Float(TEXT("quat"));
		          });
		ReadArray(R, T.KeyPositions, 12, TEXT("position keys"), [&](FVector& V) { V = Vec(R); });
		ReadArray(R, T.KeyTimes, 4, TEXT("key times"), [&](FLOAT& F) { F = R.Float(TEXT("key time")); });
	};
	TArray<MotionChunk> Chunks;
	ReadArray(R, Chunks, 30, TEXT("motion chunks"),
	          [&](MotionChunk& C)
	          {
		          C.RootSpeed = Vec(R);
		          C.TrackTime = R.Float(TEXT("TrackTime"));
		          C.StartBone = R.Int(TEXT("StartBone"));
		          C.Flags = R.Dword(TEXT("chunk flags"));
		          ReadArray(R, C.BoneIndices, 4, TEXT("bone indices"), [&](INT& I) { I = R.Int(TEXT("bone index")); });
		          ReadArray(R, C.Tracks, 4, TEXT("tracks"), ReadTrack);
		          ReadTrack(C.RootTrack);
	          });
	TArray<FMeshAnimSeq> Seqs;
	ReadSeqs(R, Version, Seqs);
	if (!R.Ok())
		return R.Error;
	Out.Logf(TEXT("  Bones %i Chunks %i Sequences %i"), Bones.Num(), Chunks.Num(), Seqs.Num());
	return appCheckMeshAnimation(Bones, Chunks, Seqs);
}
} // namespace

UBOOL FPackageDump::DumpMeshes(const BYTE* Data, INT Size, FOutputDevice& Out) const
{
	guard(FPackageDump::DumpMeshes);
	UBOOL Ok = 1;
	for (INT i = 0; i < Exports.Num(); i++)
	{
		const FDumpExport& E = Exports(i);
		const FString Class = ExportClassName(i);
		if (Class != TEXT("VertMesh") && Class != TEXT("SkeletalMesh") && Class != TEXT("MeshAnimation"))
			continue;
		Out.Logf(TEXT("%s %s"), *Class, *ExportPath(i));
		const INT Start = ExportDataStart(i, Size, Out);
		if (Start < 0)
		{
			Ok = 0;
			continue;
		}
		FDumpReader R(Data, Start, Start + E.TrailingBytes);
		FString Fault = Class == TEXT("VertMesh")       ? CheckVertMesh(R, Version(), Out)
		                : Class == TEXT("SkeletalMesh") ? CheckSkeletalMesh(R, Version(), Out)
		                                                : CheckMeshAnimation(R, Version(), Out);
		if (!Fault.Len() && R.Ok() && R.Left())
			Fault = FString::Printf(TEXT("%i bytes after the data"), R.Left());
		if (!R.Ok())
			Fault = R.Error;
		ReportChecks(Fault, Out, Ok);
	}
	return Ok;
	unguard;
}
