// What pose evaluation leaves for a view: the skeleton display's pivots and
// parents, and the animation statistics lines (STAT ANIM) on the view's
// canvas, read through a canvas that records every text it prints.
#include "AnimTestSupport.h"
#include "Object/HeadlessClient.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrAnimTest;

class UAnimStatCanvas : public UCanvas
{
	DECLARE_CLASS(UAnimStatCanvas, UCanvas, CLASS_Transient, EngineTest)
public:
	struct FLine
	{
		std::string Text;
		FLOAT X, Y;
		FColor Color;
		UFont* Font;
		UBOOL bCenter;
	};
	std::vector<FLine> Lines;
	UAnimStatCanvas() {}
	void Update() override {}
	// Every line is 10 high.
	void WrappedPrintText(UFont* Font, FLOAT, FLOAT, UBOOL Center, const TCHAR* Text) override
	{
		Lines.push_back({ZrObjTest::Narrow(Text), PenX, PenY, PenColor, Font, Center});
		PenY += 10.f;
	}
};
IMPLEMENT_CLASS(UAnimStatCanvas)

namespace
{
class AnimViewOutputs : public FAnimWorld
{
protected:
	AActor* Actor = nullptr;
	USkeletalMeshInstance* I = nullptr;
	UHeadlessViewport* Viewport = nullptr;
	UAnimStatCanvas* Canvas = nullptr;
	UFont* Small = nullptr;
	FLevelSceneNode* Node = nullptr;
	UEngine* Engine = nullptr;
	UEngine* SavedEngine = nullptr;
	INT SavedStatAnim = 0;

	void SetUp() override
	{
		FAnimWorld::SetUp();
		Actor = NewAnimActor(FVector(100, -50, 20));
		Actor->Rotation = FRotator(0, 16384, 0);
		I = Inst(Actor);
		UClient* Client =
		    ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Viewport = ConstructObject<UHeadlessViewport>(UHeadlessViewport::StaticClass(), Client);
		Canvas = ConstructObject<UAnimStatCanvas>(UAnimStatCanvas::StaticClass(), Viewport);
		Small = ConstructObject<UFont>(UFont::StaticClass(), UObject::GetTransientPackage());
		Canvas->StockSmallFont = Small;
		Canvas->PenY = 100.f;
		Viewport->Canvas = Canvas;
		Viewport->Actor = static_cast<APlayerController*>(Level->SpawnActor(APlayerController::StaticClass()));
		Engine = static_cast<UEngine*>(UEngine::StaticClass()->GetDefaultObject());
		SavedEngine = Level->Engine;
		SavedStatAnim = Engine->StatAnim;
		Level->Engine = Engine;
		Node = new FLevelSceneNode(Viewport, nullptr);
	}
	void TearDown() override
	{
		delete Node;
		Engine->StatAnim = SavedStatAnim;
		Level->Engine = SavedEngine;
		FAnimWorld::TearDown();
	}
	void Evaluate(FLevelSceneNode* View)
	{
		INT LOD = 0;
		I->GetFrame(Actor, View, nullptr, 0, LOD, GETFRAME_Bones);
	}
	void Play(INT Channel, const TCHAR* Seq, FLOAT Frame)
	{
		ASSERT_TRUE(Actor->PlayAnim(Channel, FName(Seq), 1.f, 0.f, 1));
		I->Channels(Channel).AnimFrame = Frame;
	}
};
} // namespace

// The skeleton display takes every bone's mesh-space origin and parent
// from the evaluated pose; without the switch, or without a view, the
// pivots stay as they were.
TEST_F(AnimViewOutputs, TheSkeletonDisplayGetsThePosesPivots)
{
	Play(0, TEXT("Ten"), 0.3f);
	GTicks++;
	Evaluate(Node);
	EXPECT_EQ(I->DebugPivots.Num(), 0) << "the switch is off";
	Viewport->bDebugBones = 1;
	Evaluate(nullptr);
	EXPECT_EQ(I->DebugPivots.Num(), 0) << "no view";
	// The same tick and frame: the pose stands, the pivots are made.
	Evaluate(Node);
	const FMeshPose G = Compose(SamplePose(*KitSeq(TEXT("Ten")), 0.3));
	ASSERT_EQ(I->DebugPivots.Num(), KIT_BONES);
	ASSERT_EQ(I->DebugParents.Num(), KIT_BONES);
	for (INT b = 0; b < KIT_BONES; b++)
	{
		EXPECT_NEAR(I->DebugPivots(b).X, G.O[b][0], 1e-4) << b;
		EXPECT_NEAR(I->DebugPivots(b).Y, G.O[b][1], 1e-4) << b;
		EXPECT_NEAR(I->DebugPivots(b).Z, G.O[b][2], 1e-4) << b;
		EXPECT_EQ(I->DebugParents(b), GKitBones[b].Parent) << b;
	}
	// A later frame moves them; a second call does not add to them.
	I->Channels(0).AnimFrame = 0.6f;
	Evaluate(Node);
	Evaluate(Node);
	const FMeshPose Later = Compose(SamplePose(*KitSeq(TEXT("Ten")), 0.6));
	ASSERT_EQ(I->DebugPivots.Num(), KIT_BONES);
	EXPECT_NEAR(I->DebugPivots(2).Z, Later.O[2][2], 1e-4);
}

// STAT ANIM: a heading, then a line per channel with a sequence, each in
// white at X 4 in the small font; the pen goes down 6 before the heading
// and 3 after it, and every print leaves it 4 higher than the print did.
TEST_F(AnimViewOutputs, StatAnimPrintsTheChannels)
{
	Play(0, TEXT("Ten"), 0.3f);
	Play(2, TEXT("Wave"), 0.25f);
	ASSERT_TRUE(I->SetBlendParams(2, 0.5f, 0.f, 0.f, FName(TEXT("Spine")), 0));
	I->Channels(0).AnimRate = 0.5f;
	I->Channels(2).AnimRate = 2.f;
	ASSERT_EQ(I->Channels.Num(), 3);
	ASSERT_EQ(I->Channels(1).AnimSequence, NAME_None);
	GTicks++;
	Evaluate(Node);
	EXPECT_TRUE(Canvas->Lines.empty()) << "STAT ANIM is off";
	ASSERT_TRUE(Engine->Exec(TEXT("STAT ANIM"), *GLog));
	ASSERT_EQ(Engine->StatAnim, 1);
	Evaluate(nullptr);
	EXPECT_TRUE(Canvas->Lines.empty()) << "a query without a view";

	Evaluate(Node);
	const std::string ActorName = ZrObjTest::Narrow(Actor->GetName());
	const std::vector<std::string> Want = {
	    " Animation - mesh:" + ZrObjTest::Narrow(Kit->GetName()) + " actor:" + ActorName +
	        "  instance:" + ZrObjTest::Narrow(I->GetName()) + " channels:",
	    " Anim: [[0] (" + ActorName + ") Seq:{Ten} animframe: 0.30 frames: 10 tweening 0 alpha " +
	        ZrObjTest::Narrow(*FString::Printf(TEXT("%f"), I->Channels(0).BlendAlpha)) + " rate 0.500000]",
	    " Anim: [[2] (" + ActorName + ") Seq:{Wave} animframe: 0.25 frames: 10 tweening 0 alpha 0.500000 rate 2.000000]",
	};
	ASSERT_EQ(Canvas->Lines.size(), Want.size());
	const FLOAT WantY[] = {106.f, 115.f, 121.f};
	for (size_t i = 0; i < Want.size(); i++)
	{
		const UAnimStatCanvas::FLine& L = Canvas->Lines[i];
		EXPECT_EQ(L.Text, Want[i]);
		EXPECT_EQ(L.X, 4.f) << i;
		EXPECT_EQ(L.Y, WantY[i]) << i;
		EXPECT_EQ(L.Color, FColor(255, 255, 255, 255)) << i;
		EXPECT_EQ(L.Font, Small) << i;
		EXPECT_FALSE(L.bCenter) << i;
	}
	EXPECT_EQ(Canvas->PenY, 127.f);

	// The animate-by-owner flag without an owner to copy: the heading is
	// followed by the owner's line.
	Actor->bOwnerDrivesAnim = 1;
	Canvas->Lines.clear();
	Evaluate(Node);
	ASSERT_EQ(Canvas->Lines.size(), 4u);
	EXPECT_EQ(Canvas->Lines[1].Text, " AnimByOwner: None");
	EXPECT_EQ(Canvas->Lines[2].Y - Canvas->Lines[1].Y, 9.f);
	Actor->bOwnerDrivesAnim = 0;

	// STAT ANIM again: off.
	ASSERT_TRUE(Engine->Exec(TEXT("STAT ANIM"), *GLog));
	Canvas->Lines.clear();
	Evaluate(Node);
	EXPECT_TRUE(Canvas->Lines.empty());
}

// A text longer than the buffer of 4096 characters (its terminator
// included) is cut to fit and printed as it stands: a "%" in it is no
// format.
TEST_F(AnimViewOutputs, DrawStatPrintsItsTextAsItStands)
{
	FString Long;
	for (INT i = 0; i < 5000; i++)
		Long += TEXT("%");
	DrawStat(Canvas, FColor(255, 255, 0, 255), 7, TEXT("%s"), *Long);
	ASSERT_EQ(Canvas->Lines.size(), 1u);
	EXPECT_EQ(Canvas->Lines[0].Text.size(), 4095u);
	EXPECT_EQ(Canvas->Lines[0].Text.find_first_not_of('%'), std::string::npos);
	EXPECT_EQ(Canvas->Lines[0].X, 7.f);
	EXPECT_EQ(Canvas->Lines[0].Color, FColor(255, 255, 0, 255));
	EXPECT_EQ(Canvas->PenY, 106.f);
	DrawStat(nullptr, FColor(0, 0, 0, 0), 0, TEXT("%s"), TEXT("no canvas"));
}
