// Camera paths and viewer orientation: sampling a move by forward
// differences against the cubic evaluated directly at the same parameters,
// and one frame's place and face-path rotation against the plain blend of
// two samples plus one direction's rotation.
#include "EngineBenchSupport.h"
#include "ZrMatineeTools.h"

#include <benchmark/benchmark.h>

namespace
{
FVector GBenchCurve[4] = {FVector(0, 0, 0), FVector(300, 0, 0), FVector(300, 300, 0), FVector(0, 300, 200)};

// 100 points of a move by FBezier's forward differences, with its length.
void BM_BezierEvaluate100(benchmark::State& State)
{
	TArray<FVector> Out;
	FBezier Bezier;
	for (auto _ : State)
	{
		Out.Empty(100);
		benchmark::DoNotOptimize(Bezier.Evaluate(GBenchCurve, 100, &Out));
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_BezierEvaluate100);

// The same 100 points by the Bernstein form at each parameter, with the
// same polyline length.
void BM_BezierDirect100(benchmark::State& State)
{
	TArray<FVector> Out;
	const FVector* P = GBenchCurve;
	for (auto _ : State)
	{
		Out.Empty(100);
		FLOAT Length = 0.f;
		for (INT i = 0; i < 100; i++)
		{
			const FLOAT T = FLOAT(i) / 99.f, U = 1.f - T;
			const FVector Q =
			    P[0] * (U * U * U) + P[1] * (3.f * U * U * T) + P[2] * (3.f * U * T * T) + P[3] * (T * T * T);
			if (i)
				Length += (Q - Out.Last()).Size();
			Out.AddItem(Q);
		}
		benchmark::DoNotOptimize(Length);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_BezierDirect100);

// A scene of two sampled moves and a viewer, facing the path.
struct FBenchScene
{
	ASceneManager* Scene = nullptr;
	UMatAction* Action = nullptr;
	AActor* Viewer = nullptr;
	FBenchScene()
	{
		ZrBench::StartEngineObjects();
		UPackage* Pkg = UObject::GetTransientPackage();
		Scene = ConstructObject<ASceneManager>(ASceneManager::StaticClass(), Pkg);
		Scene->AddToRoot();
		for (INT i = 0; i < 2; i++)
		{
			AInterpolationPoint* Point = ConstructObject<AInterpolationPoint>(AInterpolationPoint::StaticClass(), Pkg);
			Point->Location = i ? FVector(800, 300, 100) : FVector(0, 0, 0);
			UActionMoveCamera* A = ConstructObject<UActionMoveCamera>(UActionMoveCamera::StaticClass(), Pkg);
			A->InterpolationPoint = Point;
			A->Duration = 2.f;
			A->PathStyle = 1;
			A->OutHandle = FVector(200, 0, 0);
			A->InHandle = FVector(0, -200, 0);
			Scene->SceneActions.AddItem(A);
		}
		Viewer = ConstructObject<AActor>(AActor::StaticClass(), Pkg);
		Scene->Viewer = Viewer;
		Scene->PreparePath();
		Scene->SetSceneStartTime();
		Action = Scene->SceneActions(1);
		Scene->ActiveAction = Action;
		Scene->ChangeOrientation(FOrientation());
	}
};

// A frame's place and rotation in the second move.
void BM_SceneLocationAndFacePath(benchmark::State& State)
{
	static FBenchScene S;
	FLOAT Pct = 0.5f;
	for (auto _ : State)
	{
		Pct = Pct < 0.99f ? Pct + 0.0037f : 0.51f;
		const FVector Where = S.Scene->GetLocation(&S.Action->PathSamples, Pct);
		benchmark::DoNotOptimize(
		    S.Scene->GetRotation(&S.Scene->ScenePathSamples, Pct, Where, S.Viewer->Rotation, S.Action, 1));
	}
}
BENCHMARK(BM_SceneLocationAndFacePath);

// The least a frame can cost: a blend of two samples and one direction's
// rotation.
void BM_SceneTwoSampleBlend(benchmark::State& State)
{
	static FBenchScene S;
	const TArray<FVector>& Samples = S.Action->PathSamples;
	FLOAT Pct = 0.5f;
	for (auto _ : State)
	{
		Pct = Pct < 0.99f ? Pct + 0.0037f : 0.51f;
		const FLOAT X = (Pct - 0.5f) * 2.f * 98.f;
		const INT I = appTrunc(X);
		const FVector Where = Samples(I) + (Samples(I + 1) - Samples(I)) * (X - FLOAT(I));
		benchmark::DoNotOptimize(Where);
		benchmark::DoNotOptimize((Samples(I + 1) - Samples(I)).Rotation());
	}
}
BENCHMARK(BM_SceneTwoSampleBlend);
} // namespace

namespace
{
// A level with N scene managers, each with a viewer and two long moves
// carrying eight sub-actions that keep running; playing or idle.
struct FBenchScenes
{
	ULevel* Level = nullptr;
	TArray<ASceneManager*> Scenes;
	FBenchScenes(const TCHAR* Name, INT Count, UBOOL bPlaying)
	{
		ZrBench::StartEngineObjects();
		Level = ZrBench::NewRootedLevel(Name);
		ALevelInfo* Info = static_cast<ALevelInfo*>(Level->SpawnActor(ALevelInfo::StaticClass()));
		Info->bPlayBegun = 1;
		Info->TimeDilation = 1.f;
		UPackage* Pkg = UObject::GetTransientPackage();
		for (INT i = 0; i < Count; i++)
		{
			ASceneManager* S = static_cast<ASceneManager*>(Level->SpawnActor(ASceneManager::StaticClass()));
			S->Viewer = Level->SpawnActor(AActor::StaticClass());
			for (INT k = 0; k < 2; k++)
			{
				AInterpolationPoint* P =
				    static_cast<AInterpolationPoint*>(Level->SpawnActor(AInterpolationPoint::StaticClass()));
				P->Location = FVector(FLOAT(100 * i), k ? 500.f : 0.f, 0.f);
				UActionMoveCamera* A = ConstructObject<UActionMoveCamera>(UActionMoveCamera::StaticClass(), Pkg);
				A->InterpolationPoint = P;
				A->Duration = 1e6f;
				S->SceneActions.AddItem(A);
			}
			UMatAction* First = S->SceneActions(0);
			UClass* const Kinds[] = {USubActionFade::StaticClass(),        USubActionFOV::StaticClass(),
			                         USubActionCameraShake::StaticClass(), USubActionGameSpeed::StaticClass(),
			                         USubActionSceneSpeed::StaticClass(),  USubActionSubTitle::StaticClass(),
			                         USubActionOrientation::StaticClass(), USubActionFOV::StaticClass()};
			for (UClass* Kind : Kinds)
			{
				UMatSubAction* Sub = static_cast<UMatSubAction*>(UObject::StaticConstructObject(Kind, Pkg));
				Sub->Duration = 1e6f;
				First->SubActionList.AddItem(Sub);
			}
			S->PreparePath();
			S->bPlaying = bPlaying;
			Scenes.AddItem(S);
		}
		for (ASceneManager* S : Scenes)
			S->Tick(0.01f, LEVELTICK_All);
	}
};

// One level tick's worth of scene ticks: 100 playing scenes.
void BM_SceneTickPlaying100(benchmark::State& State)
{
	static FBenchScenes S(TEXT("BenchScenesPlaying"), 100, 1);
	for (auto _ : State)
		for (ASceneManager* Scene : S.Scenes)
			Scene->Tick(0.01f, LEVELTICK_All);
}
BENCHMARK(BM_SceneTickPlaying100);

// The same 100 scene managers idle.
void BM_SceneTickIdle100(benchmark::State& State)
{
	static FBenchScenes S(TEXT("BenchScenesIdle"), 100, 0);
	for (auto _ : State)
		for (ASceneManager* Scene : S.Scenes)
			Scene->Tick(0.01f, LEVELTICK_All);
}
BENCHMARK(BM_SceneTickIdle100);

USpline* BenchSpline()
{
	ZrBench::StartEngineObjects();
	USpline* S = ConstructObject<USpline>(USpline::StaticClass(), UObject::GetTransientPackage());
	S->AddToRoot();
	S->InitSplinePath(0.f, FVector(0, 0, 0), FVector(100, 0, 0), 1.f, FVector(300, 200, 50), FVector(0, 100, 0));
	return S;
}

// NextSplinePos at an absolute clock cycling through the segment.
void BM_SplineNextPos(benchmark::State& State)
{
	static USpline* S = BenchSpline();
	FVector Pos, D, D2;
	FLOAT Used = 0.f, T = 0.f;
	for (auto _ : State)
	{
		T = T < 0.99f ? T + 0.001f : 0.f;
		benchmark::DoNotOptimize(S->NextSplinePos(T, Pos, D, D2, Used, 0, 0));
		benchmark::DoNotOptimize(Pos);
	}
}
BENCHMARK(BM_SplineNextPos);

// The same Horner evaluation written inline.
void BM_SplineHornerInline(benchmark::State& State)
{
	static USpline* S = BenchSpline();
	FLOAT T = 0.f;
	for (auto _ : State)
	{
		T = T < 0.99f ? T + 0.001f : 0.f;
		const FVector Pos = ((S->PosA * T + S->PosB) * T + S->PosC) * T + S->PosD;
		const FVector D = ((S->PosA * 3.f) * T + S->PosB * 2.f) * T + S->PosC;
		const FVector D2 = (S->PosA * 6.f) * T + S->PosB * 2.f;
		benchmark::DoNotOptimize(Pos);
		benchmark::DoNotOptimize(D);
		benchmark::DoNotOptimize(D2);
	}
}
BENCHMARK(BM_SplineHornerInline);
} // namespace
