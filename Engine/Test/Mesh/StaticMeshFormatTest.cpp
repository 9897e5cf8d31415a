// The static mesh's stored forms: older layouts read into the current
// fields, the build version's remapping and saving, the collision-only
// build of meshes stored without a tree, the lazy source triangles, and the
// check that refuses damaged render data with a load error.
#include "Mesh/StaticMeshTestSupport.h"

#include <functional>
#include <string>

using namespace ZrMeshTest;

namespace
{
class FStaticMeshFormatTest : public FMeshFixture
{
protected:
	// Writes the mesh at the given versions.
	static TArray<BYTE> Write(UStaticMesh* M, INT Ver = 127, INT Licensee = 29)
	{
		TArray<BYTE> Bytes;
		FBufferWriter W(Bytes);
		W.SetVer(Ver);
		W.SetLicenseeVer(Licensee);
		M->Serialize(W);
		return Bytes;
	}
	// Reads bytes into a fresh mesh with Slots material slots (script
	// properties travel elsewhere); the load error's text in Error.
	UStaticMesh* Read(const TArray<BYTE>& Bytes, INT Slots, std::string& Error, INT Ver = 127, INT Licensee = 29)
	{
		UStaticMesh* M = Mesh(TArray<FStaticMeshTriangle>(), 0);
		for (INT i = 0; i < Slots; i++)
			M->Materials.AddItem(FStaticMeshMaterial());
		FBufferReader R(Bytes);
		R.SetVer(Ver);
		R.SetLicenseeVer(Licensee);
		try
		{
			M->Serialize(R);
		}
		catch (FLoadError& E)
		{
			Error = ZrActorTest::Narrow(*E);
			return nullptr;
		}
		return M;
	}
};

// Writes a vertex record of a version by hand: position, normal, then what
// that version adds.
void WriteVertex(FArchive& Ar, const FStaticMeshVertex& V, INT Ver)
{
	FVector P = V.Position, N = V.Normal;
	Ar << P << N;
	if (Ver <= 111)
	{
		FLOAT Pad[2] = {7, 8};
		Ar << Pad[0] << Pad[1];
		if (Ar.LicenseeVer() > 4)
			Ar << Pad[0] << Pad[1];
		if (Ver == 111)
		{
			BYTE Colour[4] = {1, 2, 3, 4};
			for (BYTE& B : Colour)
				Ar << B;
		}
	}
}
} // namespace

TEST_F(FStaticMeshFormatTest, VertexRecordsOfOneHundredElevenSkipTheirColour)
{
	FStaticMeshVertex V;
	V.Position = FVector(1, 2, 3);
	V.Normal = FVector(0, 0, 1);
	for (const INT Ver : {110, 111, 112})
	{
		TArray<BYTE> Bytes;
		FBufferWriter W(Bytes);
		W.SetVer(Ver);
		W.SetLicenseeVer(29);
		WriteVertex(W, V, Ver);
		WriteVertex(W, V, Ver);
		FBufferReader R(Bytes);
		R.SetVer(Ver);
		R.SetLicenseeVer(29);
		FStaticMeshVertex A, B;
		R << A << B;
		EXPECT_EQ(A.Position, V.Position) << Ver;
		EXPECT_EQ(B.Normal, V.Normal) << Ver;
		EXPECT_TRUE(R.AtEnd()) << Ver;
	}
}

TEST_F(FStaticMeshFormatTest, OldTriangleRecordsGetWhiteCornersAndTheirChannelCount)
{
	const struct
	{
		INT Licensee, NumUVs;
	} Cases[] = {{4, 1}, {5, 2}};
	for (const auto& C : Cases)
	{
		TArray<BYTE> Bytes;
		FBufferWriter W(Bytes);
		W.SetVer(110);
		W.SetLicenseeVer(C.Licensee);
		FStaticMeshTriangle T;
		T.Vertices[0] = FVector(1, 0, 0);
		T.UVs[2][0] = FStaticMeshUV{0.25f, 0.5f};
		T.SmoothingMask = 6;
		W << T;
		FBufferReader R(Bytes);
		R.SetVer(110);
		R.SetLicenseeVer(C.Licensee);
		FStaticMeshTriangle L;
		R << L;
		EXPECT_TRUE(R.AtEnd());
		EXPECT_EQ(L.NumUVs, C.NumUVs);
		EXPECT_EQ(L.Vertices[0], FVector(1, 0, 0));
		EXPECT_EQ(L.UVs[2][0].V, 0.5f);
		EXPECT_EQ(L.SmoothingMask, 6u);
		for (const FColor& Colour : L.Colors)
			EXPECT_EQ(Colour, FColor(255, 255, 255, 255));
	}
}

TEST_F(FStaticMeshFormatTest, ATriangleClaimingMoreChannelsThanItHoldsIsRefused)
{
	for (const INT NumUVs : {-1, 9, 1000000})
	{
		TArray<BYTE> Bytes;
		FBufferWriter W(Bytes);
		FVector P(0, 0, 0);
		for (INT i = 0; i < 3; i++)
			W << P;
		INT N = NumUVs;
		W << N;
		FBufferReader R(Bytes);
		FStaticMeshTriangle T;
		EXPECT_THROW(R << T, FLoadError) << NumUVs;
	}
}

TEST_F(FStaticMeshFormatTest, SavingWritesTheCurrentBuildVersionAndLicenseeZeroCountsTwoLower)
{
	UStaticMesh* Crate = Mesh(appMeshKitCrate(), 2);
	Crate->BuildVersion = 7;
	const TArray<BYTE> Saved = Write(Crate);
	EXPECT_EQ(Crate->BuildVersion, 11);
	std::string Error;
	UStaticMesh* Loaded = Read(Saved, 2, Error);
	ASSERT_NE(Loaded, nullptr) << Error;
	EXPECT_EQ(Loaded->BuildVersion, 11);
	EXPECT_EQ(Loaded->VertexStream.Vertices.Num(), 24);
	EXPECT_EQ(Loaded->kDOPTree.Triangles.Num(), 12);
	EXPECT_EQ(Loaded->AuthenticationKey, Crate->AuthenticationKey);
	EXPECT_TRUE(Loaded->ValidateAuthenticationKey());

	// Licensee 0: from 6 on the stored version counts two lower. The build
	// version is the INT before the thresholds' place; written by hand here
	// by patching a saved mesh.
	const struct
	{
		INT Stored, Loaded;
	} Cases[] = {{8, 10}, {5, 5}, {6, 8}};
	for (const auto& C : Cases)
	{
		Crate->BuildVersion = 11;
		TArray<BYTE> Bytes = Write(Crate, 127, 0);
		// Licensee 0: no thresholds; the tail is BuildVersion, the
		// rigid-body reference (none: nothing written by the base
		// archive) and the key.
		const INT At = Bytes.Num() - 8;
		for (INT i = 0; i < 4; i++)
			Bytes(At + i) = BYTE(DWORD(C.Stored) >> (8 * i));
		UStaticMesh* L = Read(Bytes, 2, Error, 127, 0);
		ASSERT_NE(L, nullptr) << Error;
		EXPECT_EQ(L->BuildVersion, C.Loaded) << C.Stored;
	}
}

TEST_F(FStaticMeshFormatTest, AMeshStoredWithoutATreeGetsOneFromTheCollisionBuild)
{
	UStaticMesh* Crate = Mesh(appMeshKitCrate(), 2);
	const TArray<BYTE> Bytes = Write(Crate, 125);
	std::string Error;
	UStaticMesh* Loaded = Read(Bytes, 2, Error, 125);
	ASSERT_NE(Loaded, nullptr) << Error;
	EXPECT_EQ(Loaded->kDOPTree.Nodes.Num(), 0);
	Loaded->BuildVersion = 10;
	Loaded->SourceTriangles = appMeshKitCrate();
	const TArray<BYTE> RenderBefore = Write(Loaded);
	Loaded->BuildVersion = 10;
	Loaded->PostLoad();
	EXPECT_EQ(Loaded->kDOPTree.Triangles.Num(), 12);
	EXPECT_GT(Loaded->kDOPTree.Nodes.Num(), 0);
	// The render data is as loaded: everything but the tree writes the same.
	Loaded->BuildVersion = 10;
	FkDOPTree Tree = Loaded->kDOPTree;
	Loaded->kDOPTree.Empty();
	const TArray<BYTE> RenderAfter = Write(Loaded);
	ASSERT_EQ(RenderAfter.Num(), RenderBefore.Num());
	EXPECT_EQ(appMemcmp(RenderAfter.GetData(), RenderBefore.GetData(), RenderAfter.Num()), 0);
	Loaded->kDOPTree = Tree;
	// Lines through it hit the crate.
	FCheckResult Hit;
	EXPECT_EQ(Loaded->LineCheck(Hit, Owner(), FVector(3, 5, 0), FVector(3, 5, 300), FVector(0, 0, 0), 0, 0), 0);
	EXPECT_NEAR(Hit.Location.Z, 32.f, 4.1f);
}

TEST_F(FStaticMeshFormatTest, LoadingNeverReadsTheSourceTrianglesEvenWithLazyLoadingOff)
{
	UStaticMesh* Crate = Mesh(appMeshKitCrate(), 2);
	const TArray<BYTE> Bytes = Write(Crate);
	const UBOOL Saved = GLazyLoad;
	GLazyLoad = 0;
	std::string Error;
	UStaticMesh* Loaded = Read(Bytes, 2, Error);
	const UBOOL After = GLazyLoad;
	GLazyLoad = Saved;
	ASSERT_NE(Loaded, nullptr) << Error;
	EXPECT_EQ(After, 0);
	EXPECT_EQ(Loaded->SourceTriangles.Num(), 0);
}

// Each fault of the render data a package can carry: the load fails with a
// load error naming the mesh and the fault, and the mesh keeps nothing.
TEST_F(FStaticMeshFormatTest, DamagedRenderDataIsALoadError)
{
	const struct
	{
		const char* What;
		std::function<void(UStaticMesh&)> Damage;
		const char* Expected;
	} Rows[] = {
	    {"colour count", [](UStaticMesh& M) { M.ColorStream.Colors.Remove(0); }, "stream counts differ"},
	    {"UV count", [](UStaticMesh& M) { M.UVStreams(0).UVs.AddZeroed(1); }, "stream counts differ"},
	    {"index past the vertices", [](UStaticMesh& M) { M.IndexBuffer.Indices(5) = 24; }, "outside 24 vertices"},
	    {"wire index past the vertices", [](UStaticMesh& M) { M.WireIndexBuffer.Indices(0) = 999; },
	     "outside 24 vertices"},
	    {"list section past the indices", [](UStaticMesh& M) { M.Sections(1).NumPrimitives = 3; },
	     "leaves the 36 indices"},
	    {"strip section past the indices",
	     [](UStaticMesh& M)
	     {
		     M.Sections(1).bStrip = 1;
		     M.Sections(1).NumPrimitives = 5;
	     },
	     "leaves the 36 indices"},
	    {"vertex range", [](UStaticMesh& M) { M.Sections(0).MaxVertexIndex = 24; }, "outside 24 vertices"},
	    {"seven UV streams",
	     [](UStaticMesh& M)
	     {
		     for (INT i = 1; i < 7; i++)
		     {
			     FStaticMeshUVStream& S = M.UVStreams(M.UVStreams.AddItem(M.UVStreams(0)));
			     S.UVChannel = i;
		     }
	     },
	     "7 UV streams"},
	    {"stream on another channel", [](UStaticMesh& M) { M.UVStreams(0).UVChannel = 2; }, "is channel 2"},
	    {"sections and slots", [](UStaticMesh& M) { M.Sections.Remove(1); }, "1 sections for 2 material slots"},
	    {"tree past the vertices", [](UStaticMesh& M) { M.kDOPTree.Triangles(0).Vertex2 = 500; }, "kDOP tree"},
	};
	for (const auto& Row : Rows)
	{
		UStaticMesh* Crate = Mesh(appMeshKitCrate(), 2);
		Row.Damage(*Crate);
		const TArray<BYTE> Bytes = Write(Crate);
		std::string Error;
		EXPECT_EQ(Read(Bytes, 2, Error), nullptr) << Row.What;
		EXPECT_NE(Error.find(Row.Expected), std::string::npos) << Row.What << ": " << Error;
		EXPECT_NE(Error.find("TestMesh"), std::string::npos) << Row.What << ": " << Error;
	}
}
