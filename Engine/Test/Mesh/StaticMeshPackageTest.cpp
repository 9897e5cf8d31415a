// Static meshes through the real saver and loader, with the Engine
// classes' script sides from the install tree's Engine.q (so the material
// slots and flags travel as tagged properties): the generated fixture
// package loads with its meshes and hull, a load and a save in one fresh
// process and a load and a save of that result in another write the same
// bytes, and damaged render data in a package is refused with a load error.
// Each child runs in a process of its own, since loading Engine.q binds the
// script sides for the rest of the process.
#include "Bsp/BspTestSupport.h"
#include "ChildTests.h"
#include "Engine.h"
#include "MeshKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sys/stat.h>
#include <functional>
#include <iterator>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr INT MeshChildPassed = 7;

class StaticMeshPackageChild : public ZrBspTest::FBspFixture
{
protected:
	void LoadScriptSides()
	{
		ASSERT_NE(UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/Core.q"), LF_Quiet | LF_NoWarning),
		          nullptr);
		ASSERT_NE(UObject::LoadPackage(nullptr, *ZrBspTest::W(ZR_SYSTEM_DIR "/Engine.q"), LF_Quiet | LF_NoWarning),
		          nullptr);
	}
	UObject* Load(const FString& Path, FString& Error)
	{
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
	static void Exit() { _exit(::testing::Test::HasFailure() ? 1 : MeshChildPassed); }
};

std::vector<char> ReadMeshPackageBytes(const std::string& Path)
{
	std::ifstream In(Path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

INT RunChild(const char* Filter, const std::string& From, const std::string& To)
{
	char Self[1024] = {};
	const ssize_t N = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
	if (N <= 0)
		return -1;
	setenv("ZR_MESH_FROM", From.c_str(), 1);
	setenv("ZR_MESH_TO", To.c_str(), 1);
	void* Proc = appCreateProc(appFromAnsi(Self), *(FString(TEXT("--gtest_filter=")) + appFromAnsi(Filter)));
	if (!Proc)
		return -1;
	INT Code = -1;
	appWaitForProc(Proc, &Code);
	return Code;
}
} // namespace

// Loads ZR_MESH_FROM (the generated fixture or a copy saved earlier),
// checks its meshes and saves it as ZR_MESH_TO.
TEST_F(StaticMeshPackageChild, LoadCheckAndSave)
{
	LoadScriptSides();
	FString Error;
	UObject* Pkg = Load(ZrBspTest::W(getenv("ZR_MESH_FROM")), Error);
	ASSERT_NE(Pkg, nullptr) << appToAnsi(*Error);
	UStaticMesh* Crate = FindObject<UStaticMesh>(Pkg, TEXT("Crate"));
	UStaticMesh* Pillar = FindObject<UStaticMesh>(Pkg, TEXT("Pillar"));
	UStaticMesh* Membrane = FindObject<UStaticMesh>(Pkg, TEXT("Membrane"));
	ASSERT_NE(Crate, nullptr);
	ASSERT_NE(Pillar, nullptr);
	ASSERT_NE(Membrane, nullptr);
	EXPECT_EQ(Crate->Materials.Num(), 2);
	EXPECT_EQ(Crate->VertexStream.Vertices.Num(), 24);
	EXPECT_EQ(Crate->BuildVersion, 11);
	EXPECT_TRUE(Crate->UseSimpleBoxCollision);
	EXPECT_FALSE(Crate->UseSimpleLineCollision);
	EXPECT_TRUE(Crate->ValidateAuthenticationKey());
	// The source triangles stay on disk until asked for.
	EXPECT_EQ(Crate->SourceTriangles.Num(), 0);
	Crate->SourceTriangles.Load();
	EXPECT_EQ(Crate->SourceTriangles.Num(), 12);
	ASSERT_NE(Pillar->CollisionHull, nullptr);
	EXPECT_EQ(Membrane->VertexStream.Vertices.Num(), 81);
	// A box trace meets the pillar's hull, a line its triangles.
	FCheckResult Hit;
	ASSERT_EQ(Pillar->LineCheck(Hit, nullptr, FVector(0, 3, 5), FVector(300, 3, 5), FVector(0, 0, 0), 0, 0), 0);
	EXPECT_NEAR(Hit.Location.X, MESHKIT_PILLAR_APOTHEM + 4.f, 0.01f);
	EXPECT_NEAR(Hit.Normal.X, 1.f, 1e-4f);
	FStringOutputDevice SaveErrors;
	const FString To = ZrBspTest::W(getenv("ZR_MESH_TO"));
	ASSERT_TRUE(UObject::SavePackage(Pkg, nullptr, RF_Public, *To, &SaveErrors)) << appToAnsi(*SaveErrors);
	fflush(stdout);
	Exit();
}

// Damaged render data saved in a package: every load fails with the fault.
TEST_F(StaticMeshPackageChild, DamagedMeshesAreRefusedAtLoad)
{
	LoadScriptSides();
	const struct
	{
		const char* Name;
		std::function<void(UStaticMesh&)> Damage;
		const TCHAR* Error; // null: loads
	} Variants[] = {
	    {"Sound", [](UStaticMesh&) {}, nullptr},
	    {"ColourCount", [](UStaticMesh& M) { M.ColorStream.Colors.Remove(0); }, TEXT("stream counts differ")},
	    {"Index", [](UStaticMesh& M) { M.IndexBuffer.Indices(3) = 40; }, TEXT("outside 24 vertices")},
	    {"Section", [](UStaticMesh& M) { M.Sections(0).NumPrimitives = 13; }, TEXT("leaves the 36 indices")},
	    {"Channel", [](UStaticMesh& M) { M.UVStreams(0).UVChannel = 1; }, TEXT("is channel 1")},
	    {"Slots", [](UStaticMesh& M) { M.Materials.Remove(1); }, TEXT("2 sections for 1 material slots")},
	    {"Tree", [](UStaticMesh& M) { M.kDOPTree.Triangles(2).Vertex3 = 77; }, TEXT("kDOP tree")},
	};
	for (const auto& V : Variants)
	{
		SCOPED_TRACE(V.Name);
		UPackage* Source = UObject::CreatePackage(nullptr, *(FString(TEXT("MeshSrc")) + ZrBspTest::W(V.Name)));
		FString Error;
		UStaticMesh* Crate = appMeshKitBuild(Source, TEXT("Crate"), appMeshKitCrate(), 2, Error);
		ASSERT_NE(Crate, nullptr);
		V.Damage(*Crate);
		const std::string File = Dir.Root + "/MeshLoad" + V.Name + ".qsx";
		FStringOutputDevice SaveErrors;
		ASSERT_TRUE(UObject::SavePackage(Source, nullptr, RF_Public, *ZrBspTest::W(File.c_str()), &SaveErrors));
		Dir.Files.push_back(File);
		UObject* Loaded = Load(ZrBspTest::W(File.c_str()), Error);
		if (!V.Error)
		{
			ASSERT_NE(Loaded, nullptr) << appToAnsi(*Error);
			EXPECT_NE(FindObject<UStaticMesh>(Loaded, TEXT("Crate")), nullptr);
		}
		else
		{
			EXPECT_EQ(Loaded, nullptr);
			EXPECT_NE(Error.InStr(V.Error), INDEX_NONE) << appToAnsi(*Error);
			EXPECT_NE(Error.InStr(TEXT("Crate")), INDEX_NONE) << appToAnsi(*Error);
		}
	}
	fflush(stdout);
	Exit();
}

TEST(StaticMeshPackage, LoadAndSaveInFreshProcessesGiveTheSameBytes)
{
	// Both saves keep the package's name (the file's): only the summary's
	// fresh GUID may differ, so everything after the summary is compared.
	ZrPkgTest::FPackageDir Dir;
	const std::string FirstDir = Dir.Root + "/first", SecondDir = Dir.Root + "/second";
	ASSERT_EQ(mkdir(FirstDir.c_str(), 0700), 0);
	ASSERT_EQ(mkdir(SecondDir.c_str(), 0700), 0);
	const std::string First = FirstDir + "/FixtureMeshes.qsx", Second = SecondDir + "/FixtureMeshes.qsx";
	EXPECT_EQ(RunChild("StaticMeshPackageChild.LoadCheckAndSave", ZR_SYSTEM_DIR "/../StaticMeshes/FixtureMeshes.qsx",
	                   First),
	          MeshChildPassed);
	EXPECT_EQ(RunChild("StaticMeshPackageChild.LoadCheckAndSave", First, Second), MeshChildPassed);
	const std::vector<char> A = ReadMeshPackageBytes(First), B = ReadMeshPackageBytes(Second);
	unlink(First.c_str());
	unlink(Second.c_str());
	rmdir(FirstDir.c_str());
	rmdir(SecondDir.c_str());
	const size_t Summary = 64;
	ASSERT_GT(A.size(), Summary);
	ASSERT_EQ(A.size(), B.size());
	EXPECT_TRUE(std::equal(A.begin() + Summary, A.end(), B.begin() + Summary));
}

TEST(StaticMeshPackage, DamagedMeshesAreRefusedAtLoad)
{
	EXPECT_EQ(RunChild("StaticMeshPackageChild.DamagedMeshesAreRefusedAtLoad", "", ""), MeshChildPassed);
}
