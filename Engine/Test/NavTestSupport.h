// Helpers of the navigation tests: the zoned box room of the world tests (interior
// -512..512, -512..512, -256..256, floor at Z -256), normal gravity, pawns
// and controllers whose script events log, blocks, water and navigation
// nodes placed by hand.
#pragma once

#include "WorldTestSupport.h"

#include <cmath>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace ZrNavTest
{
// The game's view of its packages, for a child process that loads the
// generated maps: a real file manager in the System folder named by
// ZR_BASE_DIR, the package search path there, client and server.
struct FGameFolderLoad
{
	FFileManagerLinux FileManager;
	bool Start()
	{
		const char* Dir = getenv("ZR_BASE_DIR");
		if (!Dir)
			return false;
		ZrActorTest::StartObjects();
		appInitEngineNames();
		GIsClient = GIsServer = 1;
		static FCriticalSection HostLock;
		if (!gethostbyname_mutex)
			gethostbyname_mutex = &HostLock;
		if (chdir(Dir) != 0)
			return false;
		FileManager.SetHomeDir(TEXT(""));
		FileManager.Init(0);
		GFileManager = &FileManager;
		GPackageSearchPaths.Paths.Empty();
		GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + TEXT("/*.q"));
		// What the maps import from the other folders of the install tree
		// (the figure's animation package and its sounds, for one).
		for (const TCHAR* Folder : {TEXT("/../Animations/*.qkx"), TEXT("/../Sounds/*.qax"), TEXT("/../Textures/*.qtx"),
		                            TEXT("/../StaticMeshes/*.qsx")})
			GPackageSearchPaths.Paths.AddItem(FString(appFromAnsi(Dir)) + Folder);
		return true;
	}
	// Core, Engine and the generated map Maps/<Map>.krv loaded after Start;
	// the map's level, or null.
	ULevel* LoadGeneratedMap(const TCHAR* Map)
	{
		if (!Start() || !UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning) ||
		    !UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning))
			return nullptr;
		const FString Path = FString(appFromAnsi(ZR_GAME_DIR)) + TEXT("/Maps/") + Map + TEXT(".krv");
		UObject* Pkg = UObject::LoadPackage(nullptr, *Path, LF_NoWarning);
		return Pkg ? FindObject<ULevel>(Pkg, TEXT("MyLevel")) : nullptr;
	}
};

using namespace ZrWorldTest;

const FLOAT NormalGravity = -950.f;

class FNavTest : public FWorldTest
{
protected:
	APhysicsVolume* Volume = nullptr;
	FVector SavedDefaultGravity = FVector(0, 0, 0);
	UBOOL SavedEditor = 0;

	EBspKitShape RoomShape() const override { return BSPKIT_Room; }

	void SetUp() override
	{
		FWorldTest::SetUp();
		SavedEditor = GIsEditor;
		Volume = Info->GetDefaultPhysicsVolume();
		// The volume class's default gravity is what "normal" means.
		APhysicsVolume* D = DefaultsOf<APhysicsVolume>(Volume->GetClass());
		SavedDefaultGravity = D->Gravity;
		D->Gravity = FVector(0, 0, NormalGravity);
		Volume->Gravity = FVector(0, 0, NormalGravity);
		Volume->GroundFriction = 8.f;
		Volume->TerminalVelocity = 4000.f;
	}
	void TearDown() override
	{
		GIsEditor = SavedEditor;
		if (Volume)
			DefaultsOf<APhysicsVolume>(Volume->GetClass())->Gravity = SavedDefaultGravity;
		FWorldTest::TearDown();
	}

	static UClass* PawnClass()
	{
		return MakeLoggingClass(TEXT("NavTestPawn"), APawn::StaticClass(), TEXT("Pawn"),
		                        {{TEXT("Touch"), AActor::StaticClass(), 0},
		                         {TEXT("UnTouch"), AActor::StaticClass(), 0},
		                         {TEXT("Bump"), AActor::StaticClass(), 0},
		                         {TEXT("PhysicsVolumeChange"), APhysicsVolume::StaticClass(), 0},
		                         {TEXT("HeadVolumeChange"), APhysicsVolume::StaticClass(), 0},
		                         {TEXT("ZoneChange"), AZoneInfo::StaticClass(), 0},
		                         {TEXT("BaseChange"), nullptr, 0},
		                         {TEXT("Falling"), nullptr, 0},
		                         {TEXT("Landed"), nullptr, 0},
		                         {TEXT("HitWall"), nullptr, 0},
		                         {TEXT("StartCrouch"), nullptr, 0},
		                         {TEXT("EndCrouch"), nullptr, 0}});
	}
	static UClass* ControllerClass()
	{
		return MakeLoggingClass(TEXT("NavTestController"), AAIController::StaticClass(), TEXT("Controller"),
		                        {{TEXT("NotifyMissedJump"), nullptr, 0},
		                         {TEXT("NotifyBump"), AActor::StaticClass(), 1},
		                         {TEXT("NotifyPhysicsVolumeChange"), APhysicsVolume::StaticClass(), 1},
		                         {TEXT("NotifyHeadVolumeChange"), APhysicsVolume::StaticClass(), 1}});
	}

	// A walking pawn with a controller standing on the floor at (X, Y), of
	// radius R and height H (also its class's default height).
	APawn* MakePawn(FLOAT X, FLOAT Y, FLOAT R = 22.f, FLOAT H = 44.f, FLOAT Floor = FloorZ)
	{
		UClass* C = PawnClass();
		APawn* D = DefaultsOf<APawn>(C);
		D->CollisionRadius = R;
		D->CollisionHeight = H;
		APawn* P = Place<APawn>(C, FVector(X, Y, Floor + H + 2.f), WF_Solid, R, H);
		P->PhysicsVolume = Volume;
		P->Physics = PHYS_Walking;
		P->Mass = 100.f;
		P->AccelRate = 2048.f;
		P->GroundSpeed = 440.f;
		P->WaterSpeed = 300.f;
		P->AirSpeed = 440.f;
		P->JumpZ = 420.f;
		P->MaxFallSpeed = 1200.f;
		P->WalkingSpeedFraction = 0.5f;
		P->DesiredSpeedFraction = 1.f;
		P->BaseEyeHeight = 30.f;
		P->MeleeReach = 20.f;
		P->CrouchHeight = H;
		P->CrouchRadius = R;
		P->Health = 100;
		P->bCanWalk = 1;
		P->bCanJump = 1;
		P->bCanStrafe = 1;
		AController* Ctl = static_cast<AController*>(Level->SpawnActor(ControllerClass(), NAME_None, P->Location));
		EXPECT_NE(Ctl, nullptr);
		if (Ctl)
		{
			Ctl->Pawn = P;
			P->Controller = Ctl;
		}
		// Settle onto the floor as the walking physics leaves a pawn.
		FCheckResult Hit(1.f);
		Level->MoveActor(P, FVector(0, 0, -10.f), P->Rotation, Hit, 1, 1);
		return P;
	}
	// A solid convex brush actor of the given planes (facing out).
	AActor* Block(const TArray<FPlane>& Planes, AActor* Into = nullptr)
	{
		FString Error;
		UModel* M = appBspKitBuildConvex(Pkg, *FString::Printf(TEXT("NavBlock%i"), Counter++), Planes, 0, 0, Error);
		EXPECT_NE(M, nullptr) << ZrBspTest::N(Error);
		AActor* B = Into ? Into
		                 : Place<ABrush>(ABrush::StaticClass(), FVector(0, 0, 0), WF_Solid | WF_WorldGeometry, 0.f, 0.f);
		Level->CollisionHash->RemoveActor(B);
		static_cast<ABrush*>(B)->Brush = M;
		static_cast<ABrush*>(B)->MainScale = GMath.UnitScale;
		static_cast<ABrush*>(B)->PostScale = GMath.UnitScale;
		Level->CollisionHash->AddActor(B);
		return B;
	}
	static TArray<FPlane> BoxPlanes(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
	{
		TArray<FPlane> P;
		P.AddItem(FPlane(1, 0, 0, X1));
		P.AddItem(FPlane(-1, 0, 0, -X0));
		P.AddItem(FPlane(0, 1, 0, Y1));
		P.AddItem(FPlane(0, -1, 0, -Y0));
		P.AddItem(FPlane(0, 0, 1, Z1));
		P.AddItem(FPlane(0, 0, -1, -Z0));
		return P;
	}
	// A box from the floor up to Top.
	AActor* Step(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Top)
	{
		return Block(BoxPlanes(X0, X1, Y0, Y1, FloorZ, Top));
	}
	// A water volume over the box, above the volume of the level.
	APhysicsVolume* Water(FLOAT X0, FLOAT X1, FLOAT Y0, FLOAT Y1, FLOAT Z0, FLOAT Z1)
	{
		APhysicsVolume* W = Place<APhysicsVolume>(APhysicsVolume::StaticClass(), FVector(0, 0, 0),
		                                          WF_CollideActors | WF_ExtentChecks, 0.f, 0.f);
		W->bBlockActors = 0;
		// The water line is found by a line check through volumes.
		W->bBlockLineTraces = 1;
		W->bWaterVolume = 1;
		W->Priority = 5;
		W->FluidFriction = 2.f;
		W->Gravity = FVector(0, 0, NormalGravity);
		W->TerminalVelocity = 4000.f;
		Block(BoxPlanes(X0, X1, Y0, Y1, Z0, Z1), W);
		return W;
	}
	template <class T = APathNode> T* Node(const FVector& Where, UClass* Class = nullptr)
	{
		T* N = Place<T>(Class ? Class : T::StaticClass(), Where, 0, 40.f, 80.f);
		if (N)
		{
			N->MaxPathSize = FVector(260, 0, 120);
			N->BaseDist[0] = N->BaseDist[1] = 1e30f;
		}
		return N;
	}
	UReachSpec* Spec(ANavigationPoint* Start, ANavigationPoint* End, INT Flags = REACH_Walk)
	{
		UReachSpec* S = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Pkg);
		S->Start = Start;
		S->End = End;
		S->Distance = appTrunc((End->Location - Start->Location).Size());
		S->ReachFlags = Flags;
		S->CollisionRadius = 72;
		S->CollisionHeight = 100;
		Start->PathList.AddItem(S);
		return S;
	}
	// The height of a pawn of height H standing on a floor at Z.
	static FLOAT Standing(FLOAT Z, FLOAT H = 44.f) { return Z + H + 2.f; }
};
// The script log lines (event ScriptLog) written while it lives.
class FScriptLogLines : public FOutputDevice
{
public:
	std::vector<std::string> Lines;
	FScriptLogLines() : Saved(GLog), SavedSysCreated(GSysCreated)
	{
		GLog = this;
		GSysCreated = 1;
	}
	~FScriptLogLines()
	{
		GLog = Saved;
		GSysCreated = SavedSysCreated;
	}
	void Serialize(const TCHAR* V, EName Event) override
	{
		if (FName(Event) == FName(TEXT("ScriptLog")))
			Lines.push_back(Narrow(V));
	}
	bool Has(const char* Line) const
	{
		for (const std::string& L : Lines)
			if (L == Line)
				return true;
		return false;
	}
	std::string All() const
	{
		std::string Out;
		for (const std::string& L : Lines)
			Out += L + "\n";
		return Out;
	}

private:
	FOutputDevice* Saved;
	UBOOL SavedSysCreated;
};
} // namespace ZrNavTest
