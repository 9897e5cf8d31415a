// Coronas taking and losing their slots: 64 corona lights at the end of a
// level of 100 and of 10,000 actors each take a slot and lose it again
// every frame. Taking a slot looks the light's index up in the level's
// actor list; the frame should cost the same however long that list is.
#include "EngineBenchSupport.h"
#include "Engine.h"
#include "ZrCoronas.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

// A client without a window: the viewport's outer.
class UCoronaBenchClient : public UClient
{
	DECLARE_CLASS(UCoronaBenchClient, UClient, CLASS_Transient, EngineBench)
public:
	UCoronaBenchClient() {}
};
IMPLEMENT_CLASS(UCoronaBenchClient)

namespace
{
struct FCoronaBench
{
	ULevel* Level = nullptr;
	FLevelSceneNode* Node = nullptr;
	std::vector<AActor*> Lights;
	FCoronaRender Coronas;
};

// A level of Actors actors whose last 64 are corona lights.
FCoronaBench& CoronaBench(INT Actors)
{
	static std::map<INT, FCoronaBench*> Benches;
	if (FCoronaBench* B = Benches[Actors])
		return *B;
	ZrBench::StartEngineObjects();
	FCoronaBench* B = new FCoronaBench;
	Benches[Actors] = B;
	ZrBench::FSilentLog Quiet;
	B->Level = ZrBench::NewRootedLevel(*FString::Printf(TEXT("CoronaBench%i"), Actors));
	B->Level->GetLevelInfo()->bPlayBegun = 1;
	UObject* Transient = UObject::GetTransientPackage();
	UTexture* Skin = ConstructObject<UTexture>(UTexture::StaticClass(), Transient);
	Skin->AddToRoot();
	while (B->Level->Actors.Num() < Actors)
	{
		const INT i = B->Level->Actors.Num();
		AActor* A = B->Level->SpawnActor(AActor::StaticClass(), NAME_None, FVector(FLOAT(i % 100), FLOAT(i / 100), 0),
		                                 FRotator(0, 0, 0), nullptr, 1);
		if (!A)
			break;
		if (B->Level->Actors.Num() > Actors - MAX_CORONAS)
		{
			A->bCorona = 1;
			A->CoronaFadeRate = 1.f;
			A->Skins.AddItem(Skin);
			B->Lights.push_back(A);
		}
	}
	UClient* Client = ConstructObject<UClient>(UCoronaBenchClient::StaticClass(), Transient);
	Client->AddToRoot();
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	Viewport->AddToRoot();
	Viewport->SizeX = 64;
	Viewport->SizeY = 64;
	B->Node = new FLevelSceneNode(Viewport, &Viewport->BackBufferTarget);
	B->Node->Level = B->Level;
	B->Node->ViewLocation = FVector(0, 0, 500);
	return *B;
}

void BM_CoronaSlots(benchmark::State& State)
{
	FCoronaBench& B = CoronaBench(INT(State.range(0)));
	if (B.Lights.size() != size_t(MAX_CORONAS))
	{
		State.SkipWithError("the level was not built");
		return;
	}
	INT Taken = 0;
	for (auto _ : State)
	{
		for (AActor* Light : B.Lights)
			B.Coronas.AddCoronaLight(B.Node, Light, 0.1f);
		Taken = 0;
		for (FCoronaRender::FCoronaSlot& Slot : B.Coronas.Slots)
		{
			Taken += Slot.Actor != nullptr;
			Slot.Actor = nullptr;
		}
		B.Coronas.FreeSlot = 0;
		benchmark::DoNotOptimize(Taken);
	}
	State.counters["actors"] = double(B.Level->Actors.Num());
	State.counters["slots"] = double(Taken);
}
BENCHMARK(BM_CoronaSlots)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);
} // namespace
