// Helpers of the static-mesh tests: the object system with the engine
// classes, meshes built from the mesh kit's triangles, owners placed and
// turned, and the pull-back of a hit time written out from its rule.
#pragma once

#include "Actor/ActorTestSupport.h"
#include "MeshKit.h"
#include "TestSupport.h"

#include <string>

namespace ZrMeshTest
{
// Captures the log, warnings included (they pass once the system exists).
class FMeshLog : public ZrTest::FLogCapture
{
public:
	FMeshLog() : SavedSys(GSysCreated) { GSysCreated = 1; }
	~FMeshLog() { GSysCreated = SavedSys; }

private:
	UBOOL SavedSys;
};

class FMeshFixture : public testing::Test
{
protected:
	void SetUp() override { ZrActorTest::StartObjects(); }

	UStaticMesh* Mesh(const TArray<FStaticMeshTriangle>& Triangles, INT Slots = 1)
	{
		FString Error;
		UStaticMesh* M = appMeshKitBuild(UObject::GetTransientPackage(),
		                                 *FString::Printf(TEXT("TestMesh%i"), Counter++), Triangles, Slots, Error);
		EXPECT_NE(M, nullptr) << ZrActorTest::Narrow(*Error);
		return M;
	}
	AActor* Owner(const FVector& Location = FVector(0, 0, 0), const FRotator& Rotation = FRotator(0, 0, 0),
	              const FVector& Scale3D = FVector(1, 1, 1))
	{
		AActor* A = ZrActorTest::Make<AActor>();
		A->Location = Location;
		A->Rotation = Rotation;
		A->DrawScale = 1.f;
		A->DrawScale3D = Scale3D;
		A->PrePivot = FVector(0, 0, 0);
		return A;
	}
	static inline INT Counter = 0;
};

// A square of two triangles in the plane X = 0 facing -X (towards a trace
// coming from negative X), half-size Half.
inline TArray<FStaticMeshTriangle> WallAtXZero(FLOAT Half = 100.f)
{
	TArray<FStaticMeshTriangle> T;
	const FVector A(0, -Half, -Half), B(0, Half, -Half), C(0, Half, Half), D(0, -Half, Half);
	// Clockwise as seen from -X.
	T.AddItem(appMeshKitTriangle(A, B, C));
	T.AddItem(appMeshKitTriangle(A, C, D));
	return T;
}

// A hit time pulled back by the collision rule: 0.1 / L below one unit,
// 0.1 up to 40 units, 4 / L beyond, then clamped to 0..1.
inline FLOAT PulledBack(FLOAT Time, FLOAT Length)
{
	FLOAT Back = 0.1f;
	if (Length < 1.f)
		Back = 0.1f / Length;
	else if (Length > 40.f)
		Back = 4.f / Length;
	const FLOAT T = Time - Back;
	return T < 0.f ? 0.f : T > 1.f ? 1.f : T;
}
} // namespace ZrMeshTest
