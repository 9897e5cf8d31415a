// Writes the kDOP fuzz target's seed corpus into the folder given: stored
// trees built from a few triangle lists (load mode), and the lists
// themselves (build mode).
#include "Engine.h"
#include "FuzzKDop.h"

#include <stdio.h>
#include <string>

namespace
{
using namespace ZrFuzzKDop;

// Replaces an existing file. A failed open or a short write ends the program with status 1, so the
// remaining seeds are not written.
void WriteFile(const std::string& Path, const TArray<BYTE>& Bytes)
{
	FILE* F = fopen(Path.c_str(), "wb");
	if (!F || fwrite(Bytes.GetData(), 1, size_t(Bytes.Num()), F) != size_t(Bytes.Num()))
	{
		perror(Path.c_str());
		exit(1);
	}
	fclose(F);
}
} // namespace

int main(int argc, char** argv)
{
	if (argc != 2)
	{
		fprintf(stderr, "usage: ZrFuzzKDopSeeds <folder>\n");
		return 1;
	}
	appInstallDefaultMalloc();
	const INT Counts[] = {0, 5, 6, 40, 300};
	for (const INT Count : Counts)
	{
		// Triangle i uses vertices i to i + 2, so 5 triangles need 7 vertices.
		const INT NumVertices = Count ? Count + 2 : 3;
		// Must fit the header's two bytes; the largest here is 300 * 7 + 1 = 2101.
		const DWORD Seed = DWORD(Count * 7 + 1);
		TArray<FStaticMeshVertex> Vertices;
		// The target rebuilds these same positions from the count and seed in the header, so the
		// stored tree fits its vertices.
		MakeVertices(NumVertices, Seed, Vertices);
		TArray<BYTE> BuildInput;
		WriteHeader(BuildInput, 1, NumVertices, Seed);
		TArray<FkDOPBuildCollisionTriangle> Triangles;
		for (INT i = 0; i < Count; i++)
		{
			// All four values are already below the target's modulo limits, so it rebuilds exactly
			// this list.
			const _WORD W[4] = {_WORD(i), _WORD(i + 1), _WORD(i + 2), _WORD(i % 3)};
			for (const _WORD V : W)
			{
				BuildInput.AddItem(BYTE(V & 0xFF));
				BuildInput.AddItem(BYTE(V >> 8));
			}
			Triangles.AddItem(FkDOPBuildCollisionTriangle(W[0], W[1], W[2], W[3], Vertices(W[0]).Position,
			                                              Vertices(W[1]).Position, Vertices(W[2]).Position));
		}
		FkDOPTree Tree;
		Tree.Build(Vertices, Triangles);
		TArray<BYTE> Stored;
		WriteHeader(Stored, 0, NumVertices, Seed);
		FBufferWriter Writer(Stored);
		// Moves past the five header bytes already in Stored, so that the tree follows them
		// instead of overwriting them.
		Writer.Seek(Stored.Num());
		Tree.Serialize(Writer, NumVertices);
		const std::string Base = std::string(argv[1]) + "/kdop-" + std::to_string(Count);
		WriteFile(Base + "-stored", Stored);
		WriteFile(Base + "-build", BuildInput);
	}
	return 0;
}
