// The player's view extras: the team overlay pass of 64 team pawns (each
// pawn's PostRender on a canvas whose batcher draws into a null render
// interface, then the controller's pass of the queued names) beside the
// same 64 icon tiles drawn on that canvas directly; the same for 64
// occupied team vehicles (bar and icon each) beside their 128 tiles; and FindStairRotation
// of a pawn in the kit's room beside the same traces made directly.
#include "BspKit.h"
#include "EngineBenchSupport.h"
#include "Engine.h"
#include "ZrCanvasUtil.h"
#include "ZrNullRenderInterface.h"
#include "ZrSceneNode.h"

#include <benchmark/benchmark.h>

#include <vector>

// A client without a window: the viewport's outer.
class UOverlayBenchClient : public UClient
{
	DECLARE_CLASS(UOverlayBenchClient, UClient, CLASS_Transient, EngineBench)
public:
	UOverlayBenchClient() {}
};
IMPLEMENT_CLASS(UOverlayBenchClient)

namespace
{
constexpr INT OVERLAY_PAWNS = 64;

struct FOverlayBench
{
	ULevel* Level = nullptr;
	APlayerController* Viewer = nullptr;
	UCanvas* Canvas = nullptr;
	FLevelSceneNode* Node = nullptr;
	FIgnoringRenderInterface RI;
	std::vector<APawn*> Pawns;
	std::vector<AVehicle*> Vehicles;
	UTexture* Icon = nullptr;
	UTexture* Bar = nullptr;
	bool Ready = false;
};

FOverlayBench& OverlayBench()
{
	static FOverlayBench B;
	if (B.Ready)
		return B;
	ZrBench::StartEngineObjects();
	B.Level = ZrBench::NewRootedLevel(TEXT("OverlayBench"));
	ALevelInfo* Info = B.Level->GetLevelInfo();
	Info->bPlayBegun = 1;
	B.Level->SetActorCollision(1);
	auto Spawn = [&](UClass* Class, const FVector& At)
	{ return B.Level->SpawnActor(Class, NAME_None, At, FRotator(0, 0, 0), nullptr, 1); };
	ATeamInfo* Team = static_cast<ATeamInfo*>(Spawn(ATeamInfo::StaticClass(), FVector(0, 0, 0)));
	Team->TeamIndex = 0;
	auto Record = [&](const TCHAR* Name)
	{
		APlayerReplicationInfo* R =
		    static_cast<APlayerReplicationInfo*>(Spawn(APlayerReplicationInfo::StaticClass(), FVector(0, 0, 0)));
		R->PlayerName = Name;
		R->Team = Team;
		return R;
	};
	B.Viewer = static_cast<APlayerController*>(Spawn(APlayerController::StaticClass(), FVector(0, 0, 0)));
	APawn* Eye = static_cast<APawn*>(Spawn(APawn::StaticClass(), FVector(0, 0, 0)));
	B.Viewer->Pawn = Eye;
	Eye->Controller = B.Viewer;
	B.Viewer->ViewTarget = Eye;
	B.Viewer->PlayerReplicationInfo = Record(TEXT("Viewer"));
	B.Viewer->OverlayDistanceScale = 1.f;
	B.Viewer->OverlayMaxDistance = 4000.f;
	B.Viewer->OverlayInfoDistance = 2000.f;
	B.Icon = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	B.Icon->USize = 64;
	B.Icon->VSize = 32;
	B.Icon->AddToRoot();
	B.Viewer->TeamIconTexture = B.Icon;
	// Eight rows of eight pawns ahead of the viewer, all in view and near
	// enough for their names.
	for (INT i = 0; i < OVERLAY_PAWNS; i++)
	{
		APawn* P = static_cast<APawn*>(
		    Spawn(APawn::StaticClass(), FVector(400.f + 100.f * (i / 8), -350.f + 100.f * (i % 8), 0.f)));
		P->CollisionRadius = 25.f;
		P->CollisionHeight = 40.f;
		P->PlayerReplicationInfo = Record(TEXT("Ann"));
		P->Health = 100;
		B.Pawns.push_back(P);
	}
	// The same rows of occupied vehicles at 60 % health, 8 below the pawns.
	B.Bar = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	B.Bar->USize = 64;
	B.Bar->VSize = 16;
	B.Bar->AddToRoot();
	for (INT i = 0; i < OVERLAY_PAWNS; i++)
	{
		AVehicle* V = static_cast<AVehicle*>(
		    Spawn(AVehicle::StaticClass(), FVector(400.f + 100.f * (i / 8), -350.f + 100.f * (i % 8), -8.f)));
		V->CollisionRadius = 25.f;
		V->CollisionHeight = 40.f;
		V->PlayerReplicationInfo = Record(TEXT("Bo"));
		V->BeaconBarTexture = B.Bar;
		V->Health = 60;
		V->HealthMax = 100.f;
		B.Vehicles.push_back(V);
	}
	UObject* Transient = UObject::GetTransientPackage();
	UClient* Client = ConstructObject<UClient>(UOverlayBenchClient::StaticClass(), Transient);
	Client->AddToRoot();
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Viewport->AddToRoot();
	B.Canvas = ConstructObject<UCanvas>(UCanvas::StaticClass(), Transient);
	B.Canvas->AddToRoot();
	B.Canvas->ColorScale = FPlane(1, 1, 1, 1);
	B.Canvas->ClipWidth = 800.f;
	B.Canvas->ClipHeight = 600.f;
	B.Canvas->Batcher = new FCanvasUtil(nullptr, &B.RI);
	B.Canvas->Batcher->SetSize(800, 600);
	Viewport->Canvas = B.Canvas;
	Viewport->Actor = B.Viewer;
	Viewport->SizeX = 800;
	Viewport->SizeY = 600;
	B.Node = new FCameraSceneNode(Viewport, nullptr, Eye, FVector(0, 0, 0), FRotator(0, 0, 0), 90.f);
	B.Ready = true;
	return B;
}

void BM_OverlayPassOf64TeamPawns(benchmark::State& State)
{
	FOverlayBench& B = OverlayBench();
	for (auto _ : State)
	{
		for (APawn* P : B.Pawns)
			P->PostRender(B.Node, &B.RI);
		B.Viewer->PostRender(B.Node);
		B.Canvas->Batcher->Flush();
	}
	State.SetItemsProcessed(State.iterations() * OVERLAY_PAWNS);
}
BENCHMARK(BM_OverlayPassOf64TeamPawns);

void BM_OverlayTilesDrawnDirectly(benchmark::State& State)
{
	FOverlayBench& B = OverlayBench();
	const FPlane Red(1.f, 0.25f, 0.25f, 1.f);
	for (auto _ : State)
	{
		B.Canvas->RenderStyle = 9;
		for (INT i = 0; i < OVERLAY_PAWNS; i++)
			B.Canvas->DrawTile(B.Icon, FLOAT(i % 8) * 80.f, FLOAT(i / 8) * 60.f, 14.f, 7.f, 0.f, 0.f, 64.f, 32.f, 0.f,
			                   Red, FPlane(0, 0, 0, 0));
		B.Canvas->Batcher->Flush();
	}
	State.SetItemsProcessed(State.iterations() * OVERLAY_PAWNS);
}
BENCHMARK(BM_OverlayTilesDrawnDirectly);

void BM_OverlayPassOf64TeamVehicles(benchmark::State& State)
{
	FOverlayBench& B = OverlayBench();
	for (auto _ : State)
	{
		for (AVehicle* V : B.Vehicles)
			V->PostRender(B.Node, &B.RI);
		B.Viewer->PostRender(B.Node);
		B.Canvas->Batcher->Flush();
	}
	State.SetItemsProcessed(State.iterations() * OVERLAY_PAWNS);
}
BENCHMARK(BM_OverlayPassOf64TeamVehicles);

// The bar and the icon of each of the 64 vehicles.
void BM_VehicleOverlayTilesDrawnDirectly(benchmark::State& State)
{
	FOverlayBench& B = OverlayBench();
	const FPlane Red(1.f, 0.25f, 0.25f, 1.f), Bar(0.8f, 1.f, 0.f, 1.f);
	for (auto _ : State)
	{
		B.Canvas->RenderStyle = 9;
		for (INT i = 0; i < OVERLAY_PAWNS; i++)
		{
			const FLOAT X = FLOAT(i % 8) * 80.f + 20.f, Y = FLOAT(i / 8) * 60.f;
			B.Canvas->DrawTile(B.Bar, X, Y, 19.f, 1.2f, 0.f, 0.f, 64.f, 16.f, 0.f, Bar, FPlane(0, 0, 0, 0));
			B.Canvas->DrawTile(B.Icon, X - 16.f, Y - 2.f, 16.f, 8.f, 0.f, 0.f, 64.f, 32.f, 0.f, Red,
			                   FPlane(0, 0, 0, 0));
		}
		B.Canvas->Batcher->Flush();
	}
	State.SetItemsProcessed(State.iterations() * OVERLAY_PAWNS);
}
BENCHMARK(BM_VehicleOverlayTilesDrawnDirectly);

// A player walking in the kit's room, looking ahead over the floor.
struct FStairBench
{
	ULevel* Level = nullptr;
	APlayerController* PC = nullptr;
	bool Ready = false;
};

FStairBench& StairBench()
{
	static FStairBench S;
	if (S.Ready)
		return S;
	ZrBench::StartEngineObjects();
	S.Level = ZrBench::NewRootedLevel(TEXT("StairBench"));
	FString Error;
	S.Level->Model = appBspKitBuild(BSPKIT_Room, S.Level->GetOuter(), Error);
	S.Level->GetLevelInfo()->bPlayBegun = 1;
	S.Level->SetActorCollision(1);
	APawn* P = static_cast<APawn*>(S.Level->SpawnActor(APawn::StaticClass(), NAME_None, FVector(-300.f, 0.f, -256.f + 44.f),
	                                                   FRotator(0, 0, 0), nullptr, 1));
	P->CollisionRadius = 22.f;
	P->CollisionHeight = 44.f;
	P->BaseEyeHeight = 38.f;
	S.PC = static_cast<APlayerController*>(
	    S.Level->SpawnActor(APlayerController::StaticClass(), NAME_None, P->Location, FRotator(0, 0, 0), nullptr, 1));
	S.PC->Pawn = P;
	P->Controller = S.PC;
	S.Ready = S.Level->Model != nullptr;
	return S;
}

void BM_FindStairRotation(benchmark::State& State)
{
	FStairBench& S = StairBench();
	if (!S.Ready)
	{
		State.SkipWithError("no room");
		return;
	}
	INT Sum = 0;
	for (auto _ : State)
	{
		S.PC->Rotation.Pitch = 0;
		Sum += S.PC->FindStairRotation(0.05f);
	}
	benchmark::DoNotOptimize(Sum);
}
BENCHMARK(BM_FindStairRotation);

// The traces FindStairRotation makes for this pawn: ahead at eye height,
// down from half way and, when that finds the floor more than 0.7 of the
// height below the eye, clear ahead from its centre and down at the far
// point.
void BM_FindStairRotationTracesAlone(benchmark::State& State)
{
	FStairBench& S = StairBench();
	if (!S.Ready)
	{
		State.SkipWithError("no room");
		return;
	}
	APawn* P = S.PC->Pawn;
	const FLOAT H = P->CollisionHeight + P->BaseEyeHeight, R = P->CollisionRadius;
	const FVector Dir(1, 0, 0), Eye = P->Location + FVector(0, 0, P->BaseEyeHeight), Box(R, R, 1.f);
	FLOAT Sum = 0.f;
	SQWORD Traces = 0;
	for (auto _ : State)
	{
		FCheckResult Ahead(1.f);
		S.Level->SingleLineCheck(Ahead, P, Eye + Dir * (2.f * H), Eye, TRACE_World, Box);
		const FLOAT Dist = 2.f * H * Ahead.Time;
		const FVector Mid = Eye + Dir * (Dist * 0.5f), Far = Eye + Dir * Dist;
		FCheckResult Down(1.f), Clear(1.f), FarDown(1.f);
		S.Level->SingleLineCheck(Down, P, Mid - FVector(0, 0, 3.f * H), Mid, TRACE_World, Box);
		if (Down.Actor && 3.f * H * Down.Time > 0.7f * H + 6.f)
		{
			S.Level->SingleLineCheck(Clear, P, P->Location + Dir * (0.9f * Dist), P->Location,
			                         TRACE_World | TRACE_AnyHit, FVector(0, 0, 0));
			S.Level->SingleLineCheck(FarDown, P, Far - FVector(0, 0, 3.f * H), Far, TRACE_World, Box);
		}
		Traces += Down.Actor ? 4 : 2;
		Sum += Down.Time + FarDown.Time;
	}
	benchmark::DoNotOptimize(Sum);
	State.counters["traces"] = ZrBench::PerIteration(State, double(Traces));
}
BENCHMARK(BM_FindStairRotationTracesAlone);
} // namespace
