// Helpers of the world tests: a level made in process around the BSP kit's
// box room (interior -512..512, -512..512, -256..256) with actor collision
// on, and actors placed in it with chosen collision settings.
#pragma once

#include "Level/LevelTestSupport.h"

#include <cmath>
#include <optional>

namespace ZrWorldTest
{
using namespace ZrLevelTest;

// The box room's floor, and where the centre of an actor 40 high stands on it.
inline const FLOAT FloorZ = -256.f;
inline const FLOAT StandZ = -216.f;

inline bool FiniteVector(const FVector& V)
{
	return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
}

// Collision settings of a test actor.
enum EWorldFlags : DWORD
{
	WF_CollideActors = 1,
	WF_CollideWorld = 2,
	WF_BlockActors = 4,
	WF_LineTraces = 8,
	WF_ExtentChecks = 16,
	WF_WorldGeometry = 32,
	// Colliding, blocking and traced the way a pawn is.
	WF_Solid = WF_CollideActors | WF_CollideWorld | WF_BlockActors | WF_LineTraces | WF_ExtentChecks,
};

// The length of a result list.
inline INT CountHits(FCheckResult* List)
{
	INT N = 0;
	for (; List; List = List->Next)
		N++;
	return N;
}

// Sets an actor's collision flags and size without filing it.
inline void SetShape(AActor* A, DWORD Flags, FLOAT Radius, FLOAT Height)
{
	A->bCollideActors = (Flags & WF_CollideActors) ? 1 : 0;
	A->bCollideWorld = (Flags & WF_CollideWorld) ? 1 : 0;
	A->bBlockActors = (Flags & WF_BlockActors) ? 1 : 0;
	A->bBlockLineTraces = (Flags & WF_LineTraces) ? 1 : 0;
	A->bBlockExtentChecks = (Flags & WF_ExtentChecks) ? 1 : 0;
	A->bWorldGeometry = (Flags & WF_WorldGeometry) ? 1 : 0;
	A->CollisionRadius = Radius;
	A->CollisionHeight = Height;
	A->bCanMove = 1;
	A->bStatic = 0;
	A->DrawScale = 1.f;
	A->DrawScale3D = FVector(1, 1, 1);
	A->PrePivot = FVector(0, 0, 0);
}

class FWorldTest : public ZrBspTest::FBspFixture
{
protected:
	UBOOL SavedScriptable = 0;
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	ALevelInfo* Info = nullptr;
	UModel* Room = nullptr;
	UModel* BoxModel = nullptr;
	std::optional<FLevelLog> LogHolder;
	FLevelLog* Log = nullptr;
	static inline INT Counter = 0;

	// The room the level is built around (fixtures that need zones take the
	// zoned one).
	virtual EBspKitShape RoomShape() const { return BSPKIT_RoomUnzoned; }

	void SetUp() override
	{
		FBspFixture::SetUp();
		ZrActorTest::StartObjects();
		appInitEngineNames();
		SavedScriptable = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("WorldTest%i"), Counter++));
		FString Error;
		Room = appBspKitBuild(RoomShape(), Pkg, Error);
		ASSERT_NE(Room, nullptr) << ZrBspTest::N(Error);
		BoxModel = appBspKitBuild(BSPKIT_Box, Pkg, Error);
		ASSERT_NE(BoxModel, nullptr) << ZrBspTest::N(Error);
		Level = static_cast<ULevel*>(UObject::StaticConstructObject(ULevel::StaticClass(), Pkg));
		Level->AddToRoot();
		Level->Model = Room;
		Info = static_cast<ALevelInfo*>(Level->SpawnActor(ALevelInfo::StaticClass()));
		ASSERT_NE(Info, nullptr);
		ABrush* Builder = Level->SpawnBrush();
		Builder->Brush = static_cast<UModel*>(UObject::StaticConstructObject(UModel::StaticClass(), Pkg));
		Info->bPlayBegun = 1;
		// As the level info's script defaults say: the BSP is world geometry.
		Info->bWorldGeometry = 1;
		Level->SetActorCollision(1);
		LogHolder.emplace();
		Log = &*LogHolder;
	}
	void TearDown() override
	{
		LogHolder.reset();
		Log = nullptr;
		if (Level)
		{
			Level->SetActorCollision(0);
			Level->RemoveFromRoot();
		}
		GIsScriptable = SavedScriptable;
		FBspFixture::TearDown();
	}

	// An actor of Class at Where with the given collision, filed in the
	// level's octree when it collides with actors.
	template <class T = AActor>
	T* Place(UClass* Class, const FVector& Where, DWORD Flags, FLOAT Radius = 20.f, FLOAT Height = 40.f)
	{
		AActor* A = Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1);
		EXPECT_NE(A, nullptr);
		if (!A)
			return nullptr;
		if (A->bCollideActors)
			Level->CollisionHash->RemoveActor(A);
		SetShape(A, Flags, Radius, Height);
		A->Location = Where;
		if (A->bCollideActors)
			Level->CollisionHash->AddActor(A);
		return static_cast<T*>(A);
	}
	// A solid convex brush actor of the given planes (facing out).
	AActor* Block(const TArray<FPlane>& Planes)
	{
		FString Error;
		UModel* M = appBspKitBuildConvex(Pkg, *FString::Printf(TEXT("Block%i"), Counter++), Planes, 0, 0, Error);
		EXPECT_NE(M, nullptr) << ZrBspTest::N(Error);
		ABrush* B = Place<ABrush>(ABrush::StaticClass(), FVector(0, 0, 0), WF_Solid | WF_WorldGeometry, 0.f, 0.f);
		Level->CollisionHash->RemoveActor(B);
		B->Brush = M;
		B->MainScale = GMath.UnitScale;
		B->PostScale = GMath.UnitScale;
		Level->CollisionHash->AddActor(B);
		return B;
	}
	AActor* PlaceActor(const FVector& Where, DWORD Flags, FLOAT Radius = 20.f, FLOAT Height = 40.f)
	{
		return Place(AActor::StaticClass(), Where, Flags, Radius, Height);
	}
	UBOOL Logged(const char* Line) const { return Log->Has(std::string("ScriptLog: ") + Line); }
	INT CountLogged(const char* Line) const
	{
		INT N = 0;
		for (const std::string& L : Log->Script)
			if (L == Line)
				N++;
		return N;
	}
};
} // namespace ZrWorldTest
