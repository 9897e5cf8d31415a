// Helpers of the collision and BSP tests: the kit's fixture package, models
// built by the kit in memory, and saving a package's objects at a chosen
// package version and loading them back.
#pragma once

#include "BspKit.h"
#include "PackageTestSupport.h"

#include <string>

namespace ZrBspTest
{
inline FString W(const char* S)
{
	return FString(appFromAnsi(S));
}
inline std::string N(const FString& S)
{
	return ZrObjTest::Narrow(S);
}

class FBspFixture : public ZrPkgTest::FPackageFixture
{
protected:
	void SetUp() override
	{
		FPackageFixture::SetUp();
		RegisterEngineClasses();
		// Saving makes a GUID, which reads the host's name under this lock;
		// it outlives the fixture (later fixtures find it set).
		static FCriticalSection HostLock;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
	}

	// A model of the fixture package that ContentBuilder wrote at build time.
	UModel* FixtureModel(EBspKitShape Shape)
	{
		UObject* Pkg = UObject::LoadPackage(nullptr, *W(ZR_BSP_FIXTURE), LF_Quiet | LF_NoWarning);
		if (!Pkg)
			return nullptr;
		return FindObject<UModel>(Pkg, appBspKitShapeName(Shape));
	}

	// A model built by the kit now, in a package of its own.
	UModel* Built(EBspKitShape Shape, const TCHAR* PackageName)
	{
		UPackage* Pkg = UObject::CreatePackage(nullptr, PackageName);
		FString Error;
		UModel* Model = appBspKitBuild(Shape, Pkg, Error);
		EXPECT_NE(Model, nullptr) << N(Error);
		return Model;
	}

	// Writes every object inside Source as the package file Name at package
	// version Version and loads it. Null with the load's message in Error
	// when it fails.
	UObject* SaveAndLoad(UObject* Source, const char* Name, INT Version, FString& Error)
	{
		ZrPkgTest::FTestPackage P;
		P.Version = Version;
		ZrPkgTest::FTestObjectSaver Saver(Source, P);
		Saver.SetVer(Version);
		Saver.SaveAll();
		const FString Path = Dir.Save(Name, P.Write());
		try
		{
			return UObject::LoadPackage(nullptr, *Path, LF_Quiet | LF_NoWarning | LF_Throw);
		}
		catch (FLoadError& E)
		{
			Error = *E;
			return nullptr;
		}
	}
};

// Fields of two models that a save and load carry, compared one by one.
inline void ExpectSameModel(const UModel& A, const UModel& B)
{
	ASSERT_EQ(A.Nodes.Num(), B.Nodes.Num());
	for (INT i = 0; i < A.Nodes.Num(); i++)
	{
		const FBspNode &X = A.Nodes(i), &Y = B.Nodes(i);
		EXPECT_EQ(X.Plane, Y.Plane) << i;
		EXPECT_EQ(X.ZoneMask, Y.ZoneMask);
		EXPECT_EQ(X.VertexPoolIndex, Y.VertexPoolIndex);
		EXPECT_EQ(X.SurfaceIndex, Y.SurfaceIndex);
		for (INT c = 0; c < 3; c++)
			EXPECT_EQ(X.Children[c], Y.Children[c]);
		EXPECT_EQ(X.SphereBound, Y.SphereBound);
		EXPECT_EQ(X.CollisionBoundIndex, Y.CollisionBoundIndex);
		EXPECT_EQ(X.RenderBoundIndex, Y.RenderBoundIndex);
		EXPECT_EQ(X.Zones[0], Y.Zones[0]);
		EXPECT_EQ(X.Zones[1], Y.Zones[1]);
		EXPECT_EQ(X.NumVertices, Y.NumVertices);
		EXPECT_EQ(X.NodeFlags, Y.NodeFlags);
		EXPECT_EQ(X.Leaves[0], Y.Leaves[0]);
		EXPECT_EQ(X.Leaves[1], Y.Leaves[1]);
		EXPECT_EQ(X.SectionIndex, Y.SectionIndex);
		EXPECT_EQ(X.LightMapIndex, Y.LightMapIndex);
	}
	ASSERT_EQ(A.Surfs.Num(), B.Surfs.Num());
	for (INT i = 0; i < A.Surfs.Num(); i++)
	{
		const FBspSurf &X = A.Surfs(i), &Y = B.Surfs(i);
		EXPECT_EQ(X.PolyFlags, Y.PolyFlags);
		EXPECT_EQ(X.BasePointIndex, Y.BasePointIndex);
		EXPECT_EQ(X.NormalIndex, Y.NormalIndex);
		EXPECT_EQ(X.TextureUIndex, Y.TextureUIndex);
		EXPECT_EQ(X.TextureVIndex, Y.TextureVIndex);
		EXPECT_EQ(X.BrushPolyIndex, Y.BrushPolyIndex);
		EXPECT_EQ(X.Plane, Y.Plane);
		EXPECT_EQ(X.LightMapScale, Y.LightMapScale);
		EXPECT_EQ(X.Nodes.Num(), Y.Nodes.Num());
	}
	ASSERT_EQ(A.Verts.Num(), B.Verts.Num());
	for (INT i = 0; i < A.Verts.Num(); i++)
	{
		EXPECT_EQ(A.Verts(i).PointIndex, B.Verts(i).PointIndex);
		EXPECT_EQ(A.Verts(i).SideLink, B.Verts(i).SideLink);
	}
	ASSERT_EQ(A.Points.Num(), B.Points.Num());
	for (INT i = 0; i < A.Points.Num(); i++)
		EXPECT_EQ(A.Points(i), B.Points(i));
	ASSERT_EQ(A.Vectors.Num(), B.Vectors.Num());
	for (INT i = 0; i < A.Vectors.Num(); i++)
		EXPECT_EQ(A.Vectors(i), B.Vectors(i));
	ASSERT_EQ(A.LeafHulls.Num(), B.LeafHulls.Num());
	for (INT i = 0; i < A.LeafHulls.Num(); i++)
		EXPECT_EQ(A.LeafHulls(i), B.LeafHulls(i));
	ASSERT_EQ(A.Leaves.Num(), B.Leaves.Num());
	for (INT i = 0; i < A.Leaves.Num(); i++)
		EXPECT_EQ(A.Leaves(i).Zone, B.Leaves(i).Zone);
	EXPECT_EQ(A.NumZones, B.NumZones);
	EXPECT_EQ(A.RootOutside, B.RootOutside);
	EXPECT_EQ(A.SharedSideCount, B.SharedSideCount);
	EXPECT_EQ(A.BoundingBox, B.BoundingBox);
	for (INT z = 0; z < FBSPNODE_MAX_ZONES; z++)
	{
		EXPECT_EQ(A.Zones[z].Connectivity, B.Zones[z].Connectivity);
		EXPECT_EQ(A.Zones[z].Visibility, B.Zones[z].Visibility);
	}
	ASSERT_EQ(A.Polys != nullptr, B.Polys != nullptr);
	if (A.Polys)
	{
		ASSERT_EQ(A.Polys->Element.Num(), B.Polys->Element.Num());
		for (INT i = 0; i < A.Polys->Element.Num(); i++)
		{
			const FPoly &X = A.Polys->Element(i), &Y = B.Polys->Element(i);
			ASSERT_EQ(X.NumVertices, Y.NumVertices);
			for (INT v = 0; v < X.NumVertices; v++)
				EXPECT_EQ(X.Vertices[v], Y.Vertices[v]);
			EXPECT_EQ(X.Normal, Y.Normal);
			EXPECT_EQ(X.TextureU, Y.TextureU);
			EXPECT_EQ(X.LightMapScale, Y.LightMapScale);
		}
	}
}
} // namespace ZrBspTest
