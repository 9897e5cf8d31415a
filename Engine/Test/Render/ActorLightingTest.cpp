// The lights of an actor: sort keys, the light cache (leaving, joining and
// replacing entries), sight tests and their fades, the light limits,
// fudged lighting and special includes, and the light debug's lines.
#include "WorldTestSupport.h"

#include "ZrActorLighting.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <string>

#include <vector>

using namespace ZrWorldTest;

namespace
{
// The text a canvas printed (kept outside the object, which frees no C++
// members).
std::vector<std::string> GPrinted;

class ULightDebugTestClient : public UClient
{
	DECLARE_CLASS(ULightDebugTestClient, UClient, CLASS_Transient, EngineTest)
public:
	ULightDebugTestClient() {}
};

class ULightDebugTestCanvas : public UCanvas
{
	DECLARE_CLASS(ULightDebugTestCanvas, UCanvas, CLASS_Transient, EngineTest)
public:
	ULightDebugTestCanvas() {}
	void WrappedPrintText(UFont*, FLOAT, FLOAT, UBOOL, const TCHAR* Text) override { GPrinted.push_back(Narrow(Text)); }
};
} // namespace

IMPLEMENT_CLASS(ULightDebugTestClient)
IMPLEMENT_CLASS(ULightDebugTestCanvas)

namespace
{
class ActorLightingTest : public FWorldTest
{
protected:
	FMemStackMark* SceneMark = nullptr;
	DOUBLE SavedTime = 0.0;
	FLOAT SavedDelta = 0.f;

	void SetUp() override
	{
		FWorldTest::SetUp();
		if (!GCache.IsInitialized())
			GCache.Init(4 * 1024 * 1024, 4096);
		SavedTime = GCurrentTime;
		SavedDelta = GDeltaTime;
		GCurrentTime = 1000.0;
		SceneMark = new FMemStackMark(GSceneMem);
	}
	void TearDown() override
	{
		delete SceneMark;
		GCurrentTime = SavedTime;
		GDeltaTime = SavedDelta;
		FWorldTest::TearDown();
	}

	// A steady point light of the given brightness and world radius.
	AActor* Light(const FVector& Where, FLOAT Brightness, FLOAT WorldRadius = 1000.f)
	{
		AActor* L = PlaceActor(Where, 0);
		L->LightType = LT_Steady;
		L->LightBrightness = Brightness;
		L->LightRadius = WorldRadius / 25.f - 1.f;
		L->Level = Info;
		Info->LightBrightnessScale = 1.f;
		L->ClearRenderData();
		L->GetLightRenderData();
		return L;
	}
	// The lit actor: a point with a sphere of radius 10.
	FDynamicActor* Lit(const FVector& Where)
	{
		AActor* A = PlaceActor(Where, 0);
		A->MaxLights = 8;
		FDynamicActor* Proxy = A->GetActorRenderData();
		Proxy->BoundingSphere = FSphere(Where, 10.f);
		return Proxy;
	}
	std::vector<AActor*> Relevant(FDynamicActor* Proxy, const std::vector<AActor*>& Candidates)
	{
		std::vector<FDynamicLight*> Records;
		for (AActor* C : Candidates)
			Records.push_back(C->GetLightRenderData());
		std::vector<AActor*> Out;
		for (TList<FDynamicLight*>* L = GetRelevantLights(nullptr, Proxy, Proxy->BoundingSphere, Records.data(),
		                                                  INT(Records.size()));
		     L; L = L->Next)
			Out.push_back(L->Element->Actor ? L->Element->Actor : nullptr);
		return Out;
	}
};
} // namespace

TEST_F(ActorLightingTest, SortKeys)
{
	AActor* Sun = Light(FVector(0, 0, 0), 100.f);
	Sun->LightEffect = LE_Sunlight;
	FDynamicLight* SunLight = Sun->GetLightRenderData();
	SunLight->Update();
	CalcSortKey(SunLight, FSphere(FVector(1e6f, 0, 0), 1.f));
	EXPECT_EQ(SunLight->SortKey, 2147483646);

	// Point light of brightness 100, radius 1000: at 495 from a sphere of
	// radius 10 the depth is 1 - 495²/1010².
	AActor* Point = Light(FVector(0, 0, 0), 100.f);
	FDynamicLight* P = Point->GetLightRenderData();
	CalcSortKey(P, FSphere(FVector(495, 0, 0), 10.f));
	EXPECT_EQ(P->SortKey, appFloor((1.f - 495.f * 495.f / (1010.f * 1010.f)) * 100.f * 1024.f + 0.5f));
	CalcSortKey(P, FSphere(FVector(2000, 0, 0), 10.f));
	EXPECT_LT(P->SortKey, 0);

	// A spot light: outside its cone 0.
	AActor* Spot = Light(FVector(0, 0, 0), 100.f);
	Spot->LightEffect = LE_Spotlight;
	Spot->LightCone = 64; // g = 0.75, cone test c > 0.5625
	Spot->Rotation = FRotator(0, 0, 0);
	FDynamicLight* S = Spot->GetLightRenderData();
	S->Update();
	CalcSortKey(S, FSphere(FVector(300, 0, 0), 10.f));
	EXPECT_GT(S->SortKey, 0);
	CalcSortKey(S, FSphere(FVector(0, 300, 0), 10.f));
	EXPECT_EQ(S->SortKey, 0);
}

TEST_F(ActorLightingTest, SpecialIncludesByTagClassAndSuperClass)
{
	AActor* A = PlaceActor(FVector(0, 0, 0), 0);
	AActor* L = PlaceActor(FVector(10, 0, 0), 0);
	L->Tag = FName(TEXT("Lamp"));
	const struct
	{
		const TCHAR* Includes[3];
		bool Expected;
	} Cases[] = {
	    {{TEXT("Lamp"), nullptr, nullptr}, true},
	    {{TEXT("Other"), TEXT("Actor"), nullptr}, true},
	    {{TEXT("Object"), nullptr, nullptr}, true}, // a super class
	    {{TEXT("Other"), nullptr, nullptr}, false},
	    {{nullptr, TEXT("Lamp"), nullptr}, false}, // stops at the first None
	};
	for (const auto& C : Cases)
	{
		for (INT i = 0; i < 8; i++)
			A->SpecialIncludes[i] = NAME_None;
		for (INT i = 0; i < 3; i++)
			if (C.Includes[i])
				A->SpecialIncludes[i] = FName(C.Includes[i]);
		EXPECT_EQ(CheckSpecialInclude(A, L) != 0, C.Expected) << (C.Includes[0] ? "" : "none first");
	}
}

TEST_F(ActorLightingTest, TheCacheKeepsTheSixteenStrongest)
{
	FDynamicActor* Proxy = Lit(FVector(0, 0, 0));
	// 17 lights at the same place, brightness 10 to 26.
	std::vector<AActor*> Lights;
	for (INT i = 0; i < 17; i++)
		Lights.push_back(Light(FVector(100, 0, 0), FLOAT(10 + i)));
	Proxy->Actor->MaxLights = 255;
	// The first 16 candidates: all taken (the list shows at most 8).
	std::vector<AActor*> First(Lights.begin(), Lights.begin() + 16);
	Relevant(Proxy, First);
	FMemCache::FCacheItem* Item = nullptr;
	auto Cached = [&]()
	{
		std::vector<AActor*> Out;
		FActorLightCache* C = reinterpret_cast<FActorLightCache*>(GCache.Get(ActorLightCacheId(Proxy->Actor), Item, 8));
		if (!C)
			return Out;
		for (INT i = 0; i < C->NumLights; i++)
			Out.push_back(C->Lights[i].Light);
		Item->Unlock();
		return Out;
	};
	EXPECT_EQ(Cached().size(), 16u);
	// The 17th, brightest, replaces the weakest (brightness 10).
	Relevant(Proxy, {Lights[16]});
	std::vector<AActor*> Now = Cached();
	ASSERT_EQ(Now.size(), 16u);
	EXPECT_EQ(Now.front(), Lights[16]); // strongest first
	EXPECT_EQ(std::find(Now.begin(), Now.end(), Lights[0]), Now.end());
	// A weaker candidate than every entry is dropped.
	AActor* Faint = Light(FVector(100, 0, 0), 1.f);
	Relevant(Proxy, {Faint});
	Now = Cached();
	EXPECT_EQ(std::find(Now.begin(), Now.end(), Faint), Now.end());

	// A light whose sphere no longer reaches the actor leaves at the next
	// call.
	Lights[16]->GetLightRenderData()->Position = FVector(5000, 0, 0);
	Relevant(Proxy, {});
	Now = Cached();
	EXPECT_EQ(Now.size(), 15u);
	EXPECT_EQ(std::find(Now.begin(), Now.end(), Lights[16]), Now.end());
}

TEST_F(ActorLightingTest, LimitsAndFudgedLighting)
{
	FDynamicActor* Proxy = Lit(FVector(0, 0, 0));
	std::vector<AActor*> Lights;
	for (INT i = 0; i < 6; i++)
		Lights.push_back(Light(FVector(100, 0, 0), FLOAT(100 + 10 * i)));
	// Visible from the first call (a fresh cache tests at once).
	EXPECT_EQ(Relevant(Proxy, Lights).size(), 6u);
	Proxy->Actor->MaxLights = 2;
	EXPECT_EQ(Relevant(Proxy, Lights).size(), 2u);
	Proxy->Actor->MaxLights = 0;
	EXPECT_EQ(Relevant(Proxy, Lights).size(), 0u);

	// Fudged: at most four copies, scaled 2.0, 1.5, 1.0, 0.5 at a step of a
	// second or more; static lights also by the zone's scale.
	Proxy->Actor->MaxLights = 8;
	Proxy->Actor->bFudgedLighting = 1;
	Info->StaticLightScale = 1.f;
	Proxy->Actor->Region.Zone = Info;
	GDeltaTime = 1.f;
	std::vector<FDynamicLight*> Records;
	for (AActor* L : Lights)
		Records.push_back(L->GetLightRenderData());
	std::vector<FDynamicLight*> Out;
	for (TList<FDynamicLight*>* L = GetRelevantLights(nullptr, Proxy, Proxy->BoundingSphere, Records.data(), 6); L;
	     L = L->Next)
		Out.push_back(L->Element);
	ASSERT_EQ(Out.size(), 4u);
	// Pushed at the head: the last in the list is the strongest.
	const FLOAT Factors[4] = {2.0f, 1.5f, 1.0f, 0.5f};
	for (INT n = 0; n < 4; n++)
	{
		FDynamicLight* Copy = Out[3 - n];
		FDynamicLight* Source = Lights[5 - n]->GetLightRenderData();
		EXPECT_NE(Copy, Source);
		EXPECT_NEAR(Copy->Radius, Source->Radius * Factors[n], 1e-3f) << n;
		EXPECT_NEAR(Copy->Color.W, Source->Color.W * Factors[n], 1e-5f) << n;
	}
}

TEST_F(ActorLightingTest, AnOccludedLightFadesOutOverThreeTenthsOfASecond)
{
	FDynamicActor* Proxy = Lit(FVector(400, 0, 0));
	Proxy->Actor->bLightingVisibility = 1;
	AActor* Lamp = Light(FVector(300, 0, 0), 100.f);
	Lamp->bStatic = 1;
	FDynamicLight* Record = Lamp->GetLightRenderData();
	const DOUBLE T0 = GCurrentTime;
	EXPECT_EQ(Relevant(Proxy, {Lamp}).size(), 1u);
	EXPECT_FLOAT_EQ(Record->Alpha, 1.f);
	GCurrentTime = T0 + 0.01;
	Relevant(Proxy, {Lamp});
	// Behind the room's wall (x 512), still within reach.
	Record->Position = FVector(700, 0, 0);
	const DOUBLE Hidden = T0 + 0.01 + 0.36;
	GCurrentTime = Hidden;
	EXPECT_EQ(Relevant(Proxy, {Lamp}).size(), 1u);
	EXPECT_NEAR(Record->Alpha, 1.f, 1e-4f);
	GCurrentTime = Hidden + 0.175;
	EXPECT_EQ(Relevant(Proxy, {Lamp}).size(), 1u);
	EXPECT_NEAR(Record->Alpha, 0.5f, 1e-3f);
	// The next test finds it still hidden: it is no longer given.
	GCurrentTime = Hidden + 0.36;
	EXPECT_EQ(Relevant(Proxy, {Lamp}).size(), 0u);
}

TEST_F(ActorLightingTest, TheLightDebugListsAPawnsLightsOnItsViewsCanvas)
{
	UObject* Transient = UObject::GetTransientPackage();
	ULightDebugTestClient* Client = ConstructObject<ULightDebugTestClient>(ULightDebugTestClient::StaticClass(), Transient);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
	ULightDebugTestCanvas* Canvas = ConstructObject<ULightDebugTestCanvas>(ULightDebugTestCanvas::StaticClass(), Transient);
	Viewport->Canvas = Canvas;
	FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
	Viewport->LodSceneNode = &Node;
	UEngine* Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
	UEngine* SavedEngine = Level->Engine;
	Level->Engine = Engine;

	APawn* Pawn = Place<APawn>(APawn::StaticClass(), FVector(0, 0, 0), 0);
	ASSERT_NE(Pawn, nullptr);
	Pawn->MaxLights = 8;
	FDynamicActor* PawnProxy = Pawn->GetActorRenderData();
	FDynamicActor* Other = Lit(FVector(0, 0, 0));
	AActor* Lamp = Light(FVector(30, 40, 0), 100.f, 1000.f);
	FDynamicLight* Record = Lamp->GetLightRenderData();
	auto Print = [&](FDynamicActor* Proxy)
	{
		GPrinted.clear();
		Canvas->PenX = 0.f;
		Canvas->PenY = 0.f;
		GetRelevantLights(&Node, Proxy, FSphere(FVector(0, 0, 0), 10.f), &Record, 1);
		return GPrinted;
	};
	// Off by default, for pawns only, on the canvas of the view it draws.
	EXPECT_TRUE(Print(PawnProxy).empty());
	Engine->StatLight = 1;
	EXPECT_TRUE(Print(Other).empty());
	Viewport->LodSceneNode = nullptr;
	EXPECT_TRUE(Print(PawnProxy).empty());
	Viewport->LodSceneNode = &Node;
	// (The earlier calls tested the light already: seen twice.)
	const std::vector<std::string> Lines = Print(PawnProxy);
	ASSERT_EQ(Lines.size(), 2u);
	EXPECT_EQ(Lines[0], " Lighting - actor:" + Narrow(Pawn->GetName()) + " sphereradius 10.000000 ");
	const std::string Entry = "[0]{ 0}(" + Narrow(Lamp->GetName()) + ") Rad 1000.0000 Col ";
	EXPECT_EQ(Lines[1].compare(0, Entry.size(), Entry), 0) << Lines[1];
	EXPECT_NE(Lines[1].find(" Alph 1.0000 Dst 50.00000 Ky " + std::to_string(Record->SortKey) + " br 100.00 v=1 lv=1"),
	          std::string::npos)
	    << Lines[1];
	// Down 16, up 4 a line and down 3 between: 16 - 4 + 3 - 4; at X 4 in
	// yellow.
	EXPECT_EQ(Canvas->PenY, 11.f);
	EXPECT_EQ(Canvas->PenX, 4.f);
	EXPECT_EQ(Canvas->PenColor, FColor(255, 255, 0, 255));
	Engine->StatLight = 0;
	Level->Engine = SavedEngine;
}
