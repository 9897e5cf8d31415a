// Volume decorations in the unzoned room (floor at Z -256): the seeded
// engine stream pins the counts; the scatter stays in the volume's turned
// box; decorations that cannot land are destroyed; content's numbers are
// checked.
#include "WorldTestSupport.h"
#include "ZrStaticMesh.h"

#include <cmath>
#include <vector>

using namespace ZrWorldTest;

namespace
{
class VolumeDecorations : public FWorldTest
{
protected:
	ADecorationList* List = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		List = static_cast<ADecorationList*>(
		    Level->SpawnActor(ADecorationList::StaticClass(), NAME_None, FVector(0, 0, 0)));
		ASSERT_NE(List, nullptr);
	}
	// A volume whose brush is the box X +-HX, Y +-HY, Z +-50 about its
	// place, turned by Yaw.
	AVolume* MakeVolume(const FVector& Where, FLOAT HX, FLOAT HY, INT Yaw = 0)
	{
		TArray<FPlane> P;
		P.AddItem(FPlane(1, 0, 0, HX));
		P.AddItem(FPlane(-1, 0, 0, HX));
		P.AddItem(FPlane(0, 1, 0, HY));
		P.AddItem(FPlane(0, -1, 0, HY));
		P.AddItem(FPlane(0, 0, 1, 50.f));
		P.AddItem(FPlane(0, 0, -1, 50.f));
		FString Error;
		UModel* M = appBspKitBuildConvex(Pkg, *FString::Printf(TEXT("DecoBox%i"), Counter++), P, 0, 0, Error);
		EXPECT_NE(M, nullptr);
		AVolume* V = static_cast<AVolume*>(Level->SpawnActor(AVolume::StaticClass(), NAME_None, Where,
		                                                     FRotator(0, Yaw, 0), nullptr, 1));
		EXPECT_NE(V, nullptr);
		if (V)
		{
			V->Brush = M;
			V->MainScale = GMath.UnitScale;
			V->PostScale = GMath.UnitScale;
			// A placed volume's scales (the class defaults of a loaded game).
			V->DrawScale = 1.f;
			V->DrawScale3D = FVector(1, 1, 1);
		}
		return V;
	}
	FDecorationEntry& Entry(FLOAT MinCount, FLOAT MaxCount)
	{
		FDecorationEntry& E = List->Decorations(List->Decorations.AddZeroed());
		E.MinCount = MinCount;
		E.MaxCount = MaxCount;
		return E;
	}
	std::vector<AActor*> Decorations() const
	{
		std::vector<AActor*> Out;
		for (INT i = 0; i < Level->Actors.Num(); i++)
			if (AActor* A = Level->Actors(i))
				if (!A->bDeleteMe && A->IsA(ADecoVolumeObject::StaticClass()))
					Out.push_back(A);
		return Out;
	}
};
} // namespace

TEST_F(VolumeDecorations, WithoutAListNothingIsDrawnFromTheStream)
{
	AVolume* V = MakeVolume(FVector(0, 0, -150.f), 100.f, 100.f);
	ASSERT_NE(V, nullptr);
	appRandInit(7);
	V->PostBeginPlay();
	const INT Next = appRand();
	appRandInit(7);
	EXPECT_EQ(Next, appRand());
	EXPECT_TRUE(Decorations().empty());
}

TEST_F(VolumeDecorations, CountsScalesAndTurnsFromTheSeededStream)
{
	AVolume* V = MakeVolume(FVector(0, 0, -150.f), 200.f, 100.f);
	ASSERT_NE(V, nullptr);
	V->DecorationList = List;
	UStaticMesh* Crate = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
	UStaticMesh* Pillar = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
	const FLOAT DefaultScale = static_cast<AActor*>(ADecoVolumeObject::StaticClass()->GetDefaultObject())->DrawScale;
	FDecorationEntry& Three = Entry(3.f, 3.f);
	Three.bRandomYaw = 1;
	Three.StaticMesh = Crate;
	FDecorationEntry& Some = Entry(2.f, 5.f);
	Some.MinScale = 0.5f;
	Some.MaxScale = 2.f;
	Some.StaticMesh = Pillar;
	for (DWORD Seed : {1u, 2u, 3u, 4u, 5u, 6u})
	{
		for (AActor* A : Decorations())
			Level->DestroyActor(A);
		appRandInit(Seed);
		V->PostBeginPlay();
		const std::vector<AActor*> Made = Decorations();
		INT Plain = 0, Scaled = 0;
		for (AActor* A : Made)
		{
			EXPECT_LE(appFabs(A->Location.X), 200.f) << Seed;
			EXPECT_LE(appFabs(A->Location.Y), 100.f) << Seed;
			EXPECT_NEAR(A->Location.Z, -256.f, 1.f) << Seed;
			if (A->StaticMesh == Crate)
			{
				EXPECT_EQ(A->DrawScale, DefaultScale) << Seed;
				Plain++;
			}
			else
			{
				EXPECT_EQ(A->StaticMesh, Pillar) << Seed;
				EXPECT_GE(A->DrawScale, 0.5f) << Seed;
				EXPECT_LE(A->DrawScale, 2.f) << Seed;
				EXPECT_EQ(A->Rotation.Yaw, 0) << Seed;
				Scaled++;
			}
		}
		EXPECT_EQ(Plain, 3) << Seed;
		EXPECT_GE(Scaled, 2) << Seed;
		EXPECT_LE(Scaled, 4) << Seed;
	}
	// Both scale bounds 0: the draw scale stays.
	List->Decorations.Empty();
	Entry(1.f, 1.f);
	for (AActor* A : Decorations())
		Level->DestroyActor(A);
	V->PostBeginPlay();
	ASSERT_EQ(Decorations().size(), 1u);
	EXPECT_EQ(Decorations()[0]->DrawScale, DefaultScale);
}

TEST_F(VolumeDecorations, AQuarterTurnedVolumeScattersInItsTurnedBox)
{
	// 200 x 20 along X, turned to lie along Y.
	AVolume* V = MakeVolume(FVector(100.f, 0, -150.f), 200.f, 20.f, 16384);
	ASSERT_NE(V, nullptr);
	V->DecorationList = List;
	Entry(40.f, 40.f);
	appRandInit(11);
	V->PostBeginPlay();
	const std::vector<AActor*> Made = Decorations();
	ASSERT_EQ(Made.size(), 40u);
	FLOAT FarY = 0.f;
	for (AActor* A : Made)
	{
		EXPECT_LE(appFabs(A->Location.X - 100.f), 20.5f);
		EXPECT_LE(appFabs(A->Location.Y), 200.5f);
		FarY = appFabs(A->Location.Y) > FarY ? appFabs(A->Location.Y) : FarY;
	}
	EXPECT_GT(FarY, 20.5f) << "the long side lies along Y";
}

TEST_F(VolumeDecorations, DecorationsThatCannotLandAreDestroyed)
{
	AVolume* V = MakeVolume(FVector(0, 0, -150.f), 100.f, 100.f);
	ASSERT_NE(V, nullptr);
	V->DecorationList = List;
	Entry(5.f, 5.f);
	// No world below: nothing to land on.
	UModel* Saved = Level->Model;
	Level->Model = nullptr;
	Info->bWorldGeometry = 0;
	V->PostBeginPlay();
	Level->Model = Saved;
	Info->bWorldGeometry = 1;
	EXPECT_TRUE(Decorations().empty());
}

TEST_F(VolumeDecorations, ContentsNumbersAreChecked)
{
	AVolume* V = MakeVolume(FVector(0, 0, -150.f), 100.f, 100.f);
	ASSERT_NE(V, nullptr);
	V->DecorationList = List;
	// Counts are clamped to 0..1024; an entry with a bound that is not
	// finite is skipped with a warning.
	Entry(-20.f, -10.f);
	Entry(NAN, 3.f);
	FDecorationEntry& Inf = Entry(1.f, 1.f);
	Inf.MaxScale = INFINITY;
	V->PostBeginPlay();
	EXPECT_TRUE(Decorations().empty());
	INT Warnings = 0;
	for (const std::string& L : Log->Lines)
		Warnings += L.find("is not finite") != std::string::npos;
	EXPECT_EQ(Warnings, 2);
	List->Decorations.Empty();
	Entry(5000.f, 5000.f);
	V->PostBeginPlay();
	EXPECT_EQ(Decorations().size(), 1024u);

	// A list of another level is no list.
	for (AActor* A : Decorations())
		Level->DestroyActor(A);
	List->Decorations.Empty();
	Entry(1.f, 1.f);
	ULevel* Other = Level;
	List->XLevel = nullptr;
	V->PostBeginPlay();
	List->XLevel = Other;
	EXPECT_TRUE(Decorations().empty());
}
