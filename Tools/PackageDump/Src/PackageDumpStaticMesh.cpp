// The static-mesh reader: the binary data after the tagged properties, read
// from the format on its own (the current layout, package version 126 and
// up), then checked with the engine's checks of loaded render data and of
// the kDOP tree.
#include "PackageDump.h"
#include "PackageDumpReader.h"
#include "ZrStaticMesh.h"

namespace
{
// Bytes of the fixed records of the current layout.
enum
{
	// The strip flag takes 4 bytes and the five words 2 each. These sizes must match what the
	// loops below read, since they bound the counts.
	SECTION_BYTES = 4 + 5 * 2,
	VERTEX_BYTES = 24,
	COLOR_BYTES = 4,
	UV_BYTES = 8,
	INDEX_BYTES = 2,
	KDOP_NODE_BYTES = 32,
	KDOP_TRIANGLE_BYTES = 8,
};

// A counted array whose elements take Bytes each; its count, -1 when
// damaged.
INT ReadSizedCount(FDumpReader& R, INT Bytes, const TCHAR* What)
{
	const INT Count = R.Compact(What);
	// Dividing the bytes left avoids an overflow in Count * Bytes. With 100 bytes left and 24 per
	// element, 4 passes and 5 fails. Callers may therefore multiply an accepted count by the same
	// size.
	if (!R.Ok() || Count < 0 || (Bytes > 0 && Count > R.Left() / Bytes))
	{
		// If the count itself could not be read, the reader keeps that earlier error and ignores
		// this one.
		R.Fail(FString::Printf(TEXT("%s %i is damaged"), What, Count));
		return -1;
	}
	return Count;
}

// The values are dropped; the calls only move the cursor over 25 bytes, six floats and the flag.
void ReadBox(FDumpReader& R)
{
	for (INT i = 0; i < 6; i++)
		R.Float(TEXT("bounding box"));
	R.Byte(TEXT("box valid flag"));
}

void ReadIndices(FDumpReader& R, TArray<_WORD>& Out, const TCHAR* What)
{
	const INT Count = ReadSizedCount(R, INDEX_BYTES, What);
	// A damaged count is -1, so the loop does not run, and the revision read below does nothing on
	// a failed reader.
	for (INT i = 0; i < Count && R.Ok(); i++)
		Out.AddItem(R.Word(What));
	R.Int(TEXT("index buffer revision"));
}

// The compact count at the start of an array property's value (hexadecimal
// bytes as the reader spells them out); 0 without the property.
INT ArrayPropertyCount(const FDumpExport& E, const TCHAR* Name)
{
	// The first property with the name decides. Example: a value starting 4102 gives the bytes 41
	// 02, which Compact turns into 129.
	for (INT i = 0; i < E.Properties.Num(); i++)
	{
		if (E.Properties(i).Name != Name)
			continue;
		const FString& V = E.Properties(i).Value;
		BYTE Bytes[5] = {};
		INT Got = 0;
		// Two digits make a byte, and a lone last digit is ignored. Five bytes are enough, as a
		// compact index is never longer.
		for (INT c = 0; c + 1 < V.Len() && Got < 5; c += 2)
		{
			auto Hex = [](TCHAR C) -> INT
			{
				return C >= '0' && C <= '9'   ? C - '0'
				       : C >= 'a' && C <= 'f' ? C - 'a' + 10
				       : C >= 'A' && C <= 'F' ? C - 'A' + 10
				                              : -1;
			};
			const INT H = Hex(V[c]), L = Hex(V[c + 1]);
			if (H < 0 || L < 0)
				break;
			Bytes[Got++] = BYTE(H * 16 + L);
		}
		if (!Got)
			return 0;
		// The window ends at the bytes decoded, so an index that is cut short fails and counts as
		// 0 instead of using the zeros behind it.
		FDumpReader R(Bytes, 0, Got);
		const INT Count = R.Compact(TEXT("array count"));
		return R.Ok() ? Count : 0;
	}
	return 0;
}
} // namespace

// A mesh that fails is reported and the rest are still dumped; the result is 0 if at least one
// failed. Data must be the whole file that Read parsed, because the offsets count from its start.
UBOOL FPackageDump::DumpStaticMeshes(const BYTE* Data, INT Size, FOutputDevice& Out) const
{
	guard(FPackageDump::DumpStaticMeshes);
	UBOOL Ok = 1;
	for (INT i = 0; i < Exports.Num(); i++)
	{
		const FDumpExport& E = Exports(i);
		if (ExportClassName(i) != TEXT("StaticMesh"))
			continue;
		Out.Logf(TEXT("StaticMesh %s"), *ExportPath(i));
		// The binary part is the end of the object's data: offset 1000, size 500 and 300 trailing
		// bytes put it at 1200. The sum is 64-bit so that it cannot wrap.
		const SQWORD Start = SQWORD(E.SerialOffset) + E.SerialSize - E.TrailingBytes;
		if (E.TrailingBytes <= 0 || Start < 0 || Start + E.TrailingBytes > Size || E.DataError.Len())
		{
			Out.Logf(TEXT("Error: the object's data cannot be found"));
			Ok = 0;
			continue;
		}
		if (Version() <= VER_STATICMESH_KDOP)
		{
			Out.Logf(TEXT("Error: the layout of package version %i is not read"), Version());
			Ok = 0;
			continue;
		}
		FDumpReader R(Data, INT(Start), INT(Start + E.TrailingBytes));
		// The primitive's box and sphere.
		ReadBox(R);
		for (INT k = 0; k < 4; k++)
			R.Float(TEXT("bounding sphere"));
		TArray<FStaticMeshSection> Sections;
		const INT NumSections = ReadSizedCount(R, SECTION_BYTES, TEXT("section count"));
		for (INT s = 0; s < NumSections && R.Ok(); s++)
		{
			FStaticMeshSection S;
			S.bStrip = R.Int(TEXT("section strip flag"));
			S.FirstIndex = R.Word(TEXT("section first index"));
			S.MinVertexIndex = R.Word(TEXT("section minimum vertex"));
			S.MaxVertexIndex = R.Word(TEXT("section maximum vertex"));
			S.NumTriangles = R.Word(TEXT("section triangles"));
			S.NumPrimitives = R.Word(TEXT("section primitives"));
			Sections.AddItem(S);
		}
		ReadBox(R);
		FStaticMeshRenderFacts Facts;
		Facts.NumVertices = ReadSizedCount(R, VERTEX_BYTES, TEXT("vertex count"));
		// A damaged count of -1 becomes a skip of zero, so the first error stays the one reported.
		// The same holds for the colours, alphas and UVs.
		R.Skip(Facts.NumVertices > 0 ? Facts.NumVertices * VERTEX_BYTES : 0);
		R.Int(TEXT("vertex revision"));
		Facts.NumColors = ReadSizedCount(R, COLOR_BYTES, TEXT("colour count"));
		R.Skip(Facts.NumColors > 0 ? Facts.NumColors * COLOR_BYTES : 0);
		R.Int(TEXT("colour revision"));
		Facts.NumAlphas = ReadSizedCount(R, COLOR_BYTES, TEXT("alpha count"));
		R.Skip(Facts.NumAlphas > 0 ? Facts.NumAlphas * COLOR_BYTES : 0);
		R.Int(TEXT("alpha revision"));
		// The smallest stream takes 9 bytes: a one-byte count of zero, a 4-byte channel and a
		// 4-byte revision.
		const INT NumUVStreams = ReadSizedCount(R, 9, TEXT("UV stream count"));
		for (INT u = 0; u < NumUVStreams && R.Ok(); u++)
		{
			const INT Count = ReadSizedCount(R, UV_BYTES, TEXT("UV count"));
			R.Skip(Count > 0 ? Count * UV_BYTES : 0);
			Facts.UVCounts.AddItem(Count);
			Facts.UVChannels.AddItem(R.Int(TEXT("UV channel")));
			R.Int(TEXT("UV revision"));
		}
		TArray<_WORD> Indices, WireIndices;
		ReadIndices(R, Indices, TEXT("index count"));
		ReadIndices(R, WireIndices, TEXT("wire index count"));
		const INT Hull = R.Compact(TEXT("collision hull"));
		FkDOPTree Tree;
		const INT NumNodes = ReadSizedCount(R, KDOP_NODE_BYTES, TEXT("kDOP node count"));
		for (INT n = 0; n < NumNodes && R.Ok(); n++)
		{
			FkDOPNode Node;
			for (FLOAT& F : Node.BoundMin)
				F = R.Float(TEXT("kDOP bounds"));
			for (FLOAT& F : Node.BoundMax)
				F = R.Float(TEXT("kDOP bounds"));
			Node.IsLeaf = R.Dword(TEXT("kDOP leaf flag"));
			Node.CountOrFirstChild = R.Word(TEXT("kDOP node"));
			Node.StartOrSecondChild = R.Word(TEXT("kDOP node"));
			Tree.Nodes.AddItem(Node);
		}
		const INT NumTreeTriangles = ReadSizedCount(R, KDOP_TRIANGLE_BYTES, TEXT("kDOP triangle count"));
		for (INT t = 0; t < NumTreeTriangles && R.Ok(); t++)
		{
			FkDOPCollisionTriangle T;
			T.Vertex1 = R.Word(TEXT("kDOP triangle"));
			T.Vertex2 = R.Word(TEXT("kDOP triangle"));
			T.Vertex3 = R.Word(TEXT("kDOP triangle"));
			T.MaterialIndex = R.Word(TEXT("kDOP triangle"));
			Tree.Triangles.AddItem(T);
		}
		// The source triangles: the end offset, then the array stepped over.
		const INT TrianglesAt = R.Tell();
		// The stored end is compared with Tell() and End, so it counts from the start of the file,
		// as the reader's positions do.
		const INT TrianglesEnd = R.Int(TEXT("source triangles end"));
		const INT NumSource = R.Ok() ? R.Compact(TEXT("source triangle count")) : 0;
		// An end before the cursor would mean stepping backwards. The elements are not decoded;
		// their count is only printed.
		if (R.Ok() && (TrianglesEnd < R.Tell() || TrianglesEnd > R.End || TrianglesEnd < TrianglesAt))
			R.Fail(FString::Printf(TEXT("source triangles end at %i, outside the data"), TrianglesEnd));
		else if (R.Ok())
			R.Skip(TrianglesEnd - R.Tell());
		Facts.BuildVersion = R.Int(TEXT("build version"));
		// Three layouts: nothing below 22, a single float at 22, and a counted array of 4-byte
		// values above it.
		if (Licensee() == 22)
			R.Float(TEXT("old threshold"));
		else if (Licensee() > 22)
		{
			const INT NumThresholds = ReadSizedCount(R, 4, TEXT("threshold count"));
			R.Skip(NumThresholds > 0 ? NumThresholds * 4 : 0);
		}
		R.Compact(TEXT("rigid-body properties"));
		const DWORD Key = R.Dword(TEXT("data key"));
		// Applied after reading, so the line printed below and the checks see the raised number: a
		// stored 6 becomes 8.
		if (Licensee() == 0 && Facts.BuildVersion > 5)
			Facts.BuildVersion += 2;
		FString Fault;
		// Bytes left over are a fault as well, since a layout that was read correctly ends exactly
		// at the key.
		if (!R.Ok())
			Fault = R.Error;
		else if (R.Left())
			Fault = FString::Printf(TEXT("%i bytes follow the data key"), R.Left());
		// These point at arrays local to this pass of the loop, so Facts must not outlive it.
		Facts.Indices = &Indices;
		Facts.WireIndices = &WireIndices;
		Facts.Sections = &Sections;
		Facts.NumMaterials = ArrayPropertyCount(E, TEXT("Materials"));
		// Printed before the faults are judged, so a damaged mesh still shows how far reading got;
		// its counts may then be partial or -1.
		Out.Logf(TEXT("  Sections %i Vertices %i UVStreams %i Indices %i WireIndices %i Hull %s"), Sections.Num(),
		         Facts.NumVertices, Facts.UVCounts.Num(), Indices.Num(), WireIndices.Num(), *RefText(Hull));
		Out.Logf(TEXT("  Tree %i nodes %i triangles, SourceTriangles %i, BuildVersion %i, Key %08x"), Tree.Nodes.Num(),
		         Tree.Triangles.Num(), NumSource, Facts.BuildVersion, Key);
		FString Error;
		// Each check runs only if nothing failed before it, so half-read data never reaches the
		// validators and the first fault is the one shown.
		if (!Fault.Len() && !appValidateStaticMeshRenderData(Facts, Error))
			Fault = Error;
		if (!Fault.Len() && !Tree.ValidateTree(Facts.NumVertices, Error))
			Fault = FString::Printf(TEXT("kDOP tree: %s"), *Error);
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
