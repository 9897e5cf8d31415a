// Coronas: fading in and out by the frame's step, the 64 slots, sight
// tests (directional ones from behind), the distance scale and colours,
// and the quads drawn for them.
#include "WorldTestSupport.h"

#include "ZrCoronas.h"
#include "ZrRenderLevel.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZrWorldTest;

namespace
{
class FCoronaRecorder : public FIgnoringRenderInterface
{
public:
	INT Draws = 0;
	std::vector<FSpriteVertexStream::FSpriteVertex> Quad;
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		Quad.resize(4);
		Stream->GetStreamData(Quad.data());
		return 0;
	}
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override { Draws++; }
};

class UCoronaTestClient : public UClient
{
	DECLARE_CLASS(UCoronaTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UCoronaTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UCoronaTestClient)

namespace
{
class CoronaTest : public FWorldTest
{
protected:
	FCoronaRender Coronas;
	UTexture* Skin = nullptr;
	DOUBLE SavedTime = 0.0;
	UViewport* Viewport = nullptr;
	FLevelSceneNode* Node = nullptr;

	void SetUp() override
	{
		FWorldTest::SetUp();
		SavedTime = GCurrentTime;
		GCurrentTime = 100.0;
		Skin = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		UClient* Client = ConstructObject<UCoronaTestClient>(UCoronaTestClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		Viewport->SizeX = 64;
		Viewport->SizeY = 64;
		Node = new FLevelSceneNode(Viewport, &Viewport->BackBufferTarget);
		Node->Level = Level;
		Node->ViewLocation = FVector(0, 0, 0);
	}
	void TearDown() override
	{
		delete Node;
		GCurrentTime = SavedTime;
		FWorldTest::TearDown();
	}
	AActor* CoronaLight(const FVector& Where, FLOAT Rate = 1.f)
	{
		AActor* L = PlaceActor(Where, 0);
		L->bCorona = 1;
		L->CoronaFadeRate = Rate;
		L->Skins.AddItem(Skin);
		L->DrawScale = 1.f;
		L->DrawScale3D = FVector(1, 1, 1);
		return L;
	}
	FLOAT FadeOf(AActor* L) const
	{
		for (const auto& S : Coronas.Slots)
			if (S.Actor == L)
				return S.Fade;
		return -1.f;
	}
	// One frame at the given step: the light seen (or not), then drawn.
	void Frame(DOUBLE Step, std::initializer_list<AActor*> Seen)
	{
		GCurrentTime += Step;
		Coronas.ClearVisibleLights();
		for (AActor* L : Seen)
			Coronas.AddVisibleLight(L);
		FIgnoringRenderInterface RI;
		Coronas.RenderCoronas(Node, &RI);
	}
};
} // namespace

TEST_F(CoronaTest, FadingByTheFramesStep)
{
	AActor* L = CoronaLight(FVector(100, 0, 0));
	Coronas.LastTime = GCurrentTime;
	// 30 frames a second at rate 1: 0.2 on the first frame, +0.1 a frame,
	// full on the ninth.
	for (INT f = 1; f <= 9; f++)
	{
		Frame(1.0 / 30.0, {L});
		EXPECT_NEAR(FadeOf(L), std::min(1.0, 0.2 + 0.1 * (f - 1)), 1e-4) << f;
	}
	// After a pause of a second the step is 1: hidden, it loses all.
	Frame(1.5, {});
	EXPECT_FLOAT_EQ(Coronas.FadeStep, 1.f);
	EXPECT_LE(FadeOf(L), 0.f); // 0 or freed
	Frame(1.0 / 30.0, {});
	EXPECT_EQ(FadeOf(L), -1.f); // freed below 0
	// A visible one gains all of it.
	Frame(1.5, {L});
	EXPECT_EQ(FadeOf(L), 1.f);

	// A rate of 0 never fades in, and never frees its slot by fading.
	AActor* Still = CoronaLight(FVector(0, 100, 0), 0.f);
	for (INT f = 0; f < 5; f++)
		Frame(1.0 / 30.0, f < 2 ? std::initializer_list<AActor*>{Still} : std::initializer_list<AActor*>{});
	EXPECT_EQ(FadeOf(Still), 0.f);
}

TEST_F(CoronaTest, SlotsVisibleLightsAndValidation)
{
	std::vector<AActor*> Lights;
	for (INT i = 0; i < 65; i++)
		Lights.push_back(CoronaLight(FVector(10.f + i, 0, 0)));
	// The same light twice in a frame is one entry.
	Coronas.AddVisibleLight(Lights[0]);
	Coronas.AddVisibleLight(Lights[0]);
	EXPECT_EQ(Coronas.NumVisibleLights, 1);
	Coronas.ClearVisibleLights();
	// 64 slots: the 65th gets none.
	Coronas.LastTime = GCurrentTime;
	for (INT i = 0; i < 65; i++)
		Coronas.AddCoronaLight(Node, Lights[i], 0.1f);
	EXPECT_EQ(FadeOf(Lights[63]), 0.2f);
	EXPECT_EQ(FadeOf(Lights[64]), -1.f);
	// A light that lost its skin is freed at the next draw; one being
	// destroyed at the cleanup.
	Lights[1]->Skins.Empty();
	FCoronaRecorder RI;
	GCurrentTime += 0.01;
	Coronas.ClearVisibleLights();
	Coronas.RenderCoronas(Node, &RI);
	EXPECT_EQ(FadeOf(Lights[1]), -1.f);
	EXPECT_EQ(RI.Draws, 63);
	Lights[2]->bDeleteMe = 1;
	Coronas.CleanupDestroyed();
	EXPECT_EQ(FadeOf(Lights[2]), -1.f);
	Lights[2]->bDeleteMe = 0;
	// No skin, a skin that is no texture: no corona at all.
	AActor* Bare = CoronaLight(FVector(0, 0, 50));
	Bare->Skins.Empty();
	Coronas.Reset();
	Coronas.AddCoronaLight(Node, Bare, 0.1f);
	EXPECT_EQ(FadeOf(Bare), -1.f);
}

// A corona light its level's list does not hold takes no slot and warns
// once; the lights around it keep theirs, found from the kept indices also
// after the list grew and after one moved to another slot.
TEST_F(CoronaTest, ALightOutsideItsListTakesNoSlot)
{
	AActor* Kept = CoronaLight(FVector(10, 0, 0));
	AActor* Lost = CoronaLight(FVector(20, 0, 0));
	const INT LostIndex = Level->Actors.FindItemIndex(Lost);
	ASSERT_NE(LostIndex, INDEX_NONE);
	Level->Actors(LostIndex) = nullptr;
	Coronas.LastTime = GCurrentTime;
	for (INT f = 0; f < 3; f++)
	{
		Coronas.AddCoronaLight(Node, Kept, 0.1f);
		Coronas.AddCoronaLight(Node, Lost, 0.1f);
	}
	EXPECT_EQ(FadeOf(Lost), -1.f);
	EXPECT_GT(FadeOf(Kept), 0.f);
	INT Warnings = 0;
	for (const std::string& L : Log->Lines)
		Warnings += L.rfind("Warning: Actor not found: ", 0) == 0;
	EXPECT_EQ(Warnings, 1);
	for (const auto& S : Coronas.Slots)
		if (S.Actor == Kept)
		{
			EXPECT_EQ(S.ActorIndex, Level->Actors.FindItemIndex(Kept));
		}
	// Back in the list at another place, and a new light after the others.
	Level->Actors(LostIndex) = Lost;
	AActor* Late = CoronaLight(FVector(30, 0, 0));
	const INT KeptIndex = Level->Actors.FindItemIndex(Kept);
	Level->Actors(KeptIndex) = Lost;
	Level->Actors(LostIndex) = Kept;
	Coronas.Reset();
	for (AActor* L : {Kept, Lost, Late})
		Coronas.AddCoronaLight(Node, L, 0.1f);
	for (const auto& S : Coronas.Slots)
		if (S.Actor)
		{
			EXPECT_EQ(S.ActorIndex, Level->Actors.FindItemIndex(S.Actor)) << ZrBspTest::N(S.Actor->GetName());
		}
	EXPECT_GT(FadeOf(Late), 0.f);
	EXPECT_GT(FadeOf(Lost), 0.f);
	EXPECT_GT(FadeOf(Kept), 0.f);
}

TEST_F(CoronaTest, SightAndDirection)
{
	// Beyond the room's wall (x 512): occluded.
	AActor* Behind = CoronaLight(FVector(700, 0, 0));
	EXPECT_TRUE(Coronas.IsOccluded(Node, Behind));
	AActor* Open = CoronaLight(FVector(300, 0, 0));
	EXPECT_FALSE(Coronas.IsOccluded(Node, Open));
	// A directional corona facing away from the eye is occluded; one facing
	// it is not, and its size factor is 1.
	Open->bDirectionalCorona = 1;
	Open->Rotation = FRotator(0, 0, 0); // facing +X, away from the eye
	EXPECT_TRUE(Coronas.IsOccluded(Node, Open));
	Open->Rotation = FRotator(0, 32768, 0);
	EXPECT_FALSE(Coronas.IsOccluded(Node, Open));
	Coronas.LastTime = GCurrentTime;
	Coronas.AddCoronaLight(Node, Open, 0.5f);
	ASSERT_EQ(FadeOf(Open), 1.f);
	FCoronaRecorder RI;
	Coronas.RenderCoronas(Node, &RI);
	ASSERT_EQ(RI.Quad.size(), 4u);
	// k = 0.3 at 300 units: half size 512 · 0.3 = 153.6.
	const FLOAT Half = (RI.Quad[2].Position - RI.Quad[0].Position).Size() / 2.f / appSqrt(2.f);
	EXPECT_NEAR(Half, 512.f * 0.3f, 0.5f);
	// A slot keeps its last test for at least a third of a second.
	Open->Rotation = FRotator(0, 0, 0);
	EXPECT_FALSE(Coronas.IsOccluded(Node, Open));
}

TEST(Corona, DistanceScaleAndColour)
{
	EXPECT_FLOAT_EQ(appCoronaDistanceScale(5.f), 0.01f);
	EXPECT_FLOAT_EQ(appCoronaDistanceScale(20000.f), 10.f);
	EXPECT_FLOAT_EQ(appCoronaDistanceScale(500.f), 0.5f);
	const FPlane Red = appCoronaColor(0, 0);
	EXPECT_EQ(FVector(Red.X, Red.Y, Red.Z), FVector(1, 0, 0));
	const FPlane White = appCoronaColor(0, 255);
	EXPECT_EQ(FVector(White.X, White.Y, White.Z), FVector(1, 1, 1));
	const FPlane Blue = appCoronaColor(170, 0);
	EXPECT_NEAR(Blue.Z, 1.f, 1e-6f);
	EXPECT_NEAR(appCoronaColor(255, 0).Z, 0.f, 1e-6f);
}
