// Camera effects through a recording render interface: the motion blur's
// targets, blend alpha and refused frames, the overlay's tint, the
// sub-action's fade, and the view's walk over a player's effects.
#include "Actor/ActorTestSupport.h"
#include "RecordedCalls.h"
#include "ZrCameraEffects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The viewports' client.
class UEffectTestViewClient : public UClient
{
	DECLARE_CLASS(UEffectTestViewClient, UClient, CLASS_Transient, EngineTest)
public:
	UEffectTestViewClient() {}
};
// Stands in for the renderer: it writes calls to a text log that the tests count or compare, and
// keeps the last vertices handed over. What it doesn't override falls to FIgnoringRenderInterface.
class FEffectRecorder : public FIgnoringRenderInterface, public FRecordedCalls
{
public:
	std::vector<FCanvasVertex> LastVertices;
	std::vector<UMaterial*> Materials;
	// Set to 1, it makes each SetRenderTarget call report failure.
	UBOOL bRefuseTargets = 0;
	// Pushes less pops: 0 after a frame means the effect restored what it pushed.
	INT Depth = 0;

	void PushState() override { Depth++, Calls.push_back("PushState"); }
	void PopState() override { Depth--, Calls.push_back("PopState"); }
	UBOOL SetRenderTarget(FRenderTarget*) override
	{
		// Logged before the answer, so a refused attempt shows up in the log as well.
		Calls.push_back("SetRenderTarget");
		return !bRefuseTargets;
	}
	void Clear(UBOOL, FColor, UBOOL, FLOAT, UBOOL, DWORD Stencil) override
	{
		// Only the stencil value goes into the text. It tells one kind of clear from another, so
		// tests can count them apart.
		Calls.push_back("Clear " + std::to_string(Stencil));
	}
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		// The buffer must have its full size before GetStreamData writes into it. Each new stream
		// replaces the vertices of the one before, so after a frame this holds the last one set.
		LastVertices.assign(size_t(Stream->GetSize()) / sizeof(FCanvasVertex), FCanvasVertex{});
		Stream->GetStreamData(LastVertices.data());
		return 0;
	}
	void SetMaterial(UMaterial* M, FString*, UMaterial**, INT*) override { Materials.push_back(M); }
	void DrawPrimitive(EPrimitiveType, INT, INT, INT, INT) override { Calls.push_back("Draw"); }
	// Reads the first vertex alone, and gives 0 if no stream was ever set.
	DWORD LastColor() const { return LastVertices.empty() ? 0 : LastVertices[0].Color; }
};

// Records the order of the hooks.
class UOrderEffect : public UCameraEffect
{
	DECLARE_CLASS(UOrderEffect, UCameraEffect, CLASS_Transient, EngineTest)
public:
	// Shared by all instances and dereferenced by the hooks without a check, so a test must point
	// it at a vector before any hook runs.
	static std::vector<std::string>* Log;
	UOrderEffect() {}
	void PreRender(UViewport*, FRenderInterface*) override { Log->push_back("Pre " + std::string(Tag())); }
	void PostRender(UViewport*, FRenderInterface*) override { Log->push_back("Post " + std::string(Tag())); }
	// An effect's Alpha doubles as its name: 1 is A, 2 is B, any other value is C. The exact
	// compare holds because small whole numbers have exact float values.
	const char* Tag() const { return Alpha == 1.f ? "A" : Alpha == 2.f ? "B" : "C"; }
};
std::vector<std::string>* UOrderEffect::Log = nullptr;
} // namespace

IMPLEMENT_CLASS(UEffectTestViewClient)
IMPLEMENT_CLASS(UOrderEffect)

namespace
{
// Each test gets a new fixture, so the recorder starts with an empty log and Depth 0.
class CameraEffectsTest : public testing::Test
{
protected:
	FEffectRecorder RI;
	UViewport* Viewport = nullptr;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		Viewport = ConstructObject<UViewport>(
		    UViewport::StaticClass(), ConstructObject<UEffectTestViewClient>(UEffectTestViewClient::StaticClass(),
		                                                                     UObject::GetTransientPackage()));
		Viewport->SizeX = 64;
		Viewport->SizeY = 48;
	}
	template <class T> T* Effect() { return ConstructObject<T>(T::StaticClass(), UObject::GetTransientPackage()); }
};

TEST_F(CameraEffectsTest, TheBlursTileAlpha)
{
	UMotionBlur* Blur = Effect<UMotionBlur>();
	Blur->BlurAlpha = 64;
	// With no effect strength the tile is opaque, however short the frame.
	Blur->Alpha = 0.f;
	EXPECT_EQ(Blur->TileAlpha(0.f), 255);
	EXPECT_EQ(Blur->TileAlpha(0.05f), 255);
	Blur->Alpha = 1.f;
	// The alpha runs linearly from BlurAlpha at 0 s to 255 at 0.1 s. Half way that is 64 + 191 x
	// 0.5 = 159.5, truncated to 159.
	EXPECT_EQ(Blur->TileAlpha(0.05f), 159);
	EXPECT_EQ(Blur->TileAlpha(0.f), 64);
	// A frame of 0.1 s or more: no blur.
	EXPECT_EQ(Blur->TileAlpha(0.1f), 255);
	EXPECT_EQ(Blur->TileAlpha(2.f), 255);
}

TEST_F(CameraEffectsTest, AResizeRemakesAndClearsBothTargetsOnce)
{
	UMotionBlur* Blur = Effect<UMotionBlur>();
	// PreRender and PostRender make up one frame and are called as a pair; the state pushed by the
	// first is popped by the second.
	Blur->PreRender(Viewport, &RI);
	Blur->PostRender(Viewport, &RI);
	ASSERT_NE(Blur->RenderTargets[0], nullptr);
	ASSERT_NE(Blur->RenderTargets[1], nullptr);
	EXPECT_EQ(RI.Depth, 0);
	// Made: each cleared once, the frame target cleared for the scene.
	EXPECT_EQ(RI.Count("Clear 0"), 2);
	// 4294967295 is a DWORD with all bits set. The scene's clear passes it, while the clear of a
	// newly made target passes 0.
	EXPECT_EQ(RI.Count("Clear 4294967295"), 1);
	// Kept so that the resize is checked by difference, whatever revision the targets started
	// with.
	const INT Revisions[2] = {Blur->RenderTargets[0]->Revision, Blur->RenderTargets[1]->Revision};
	// The same size: nothing remade or cleared.
	RI.Calls.clear();
	Blur->PreRender(Viewport, &RI);
	Blur->PostRender(Viewport, &RI);
	EXPECT_EQ(RI.Count("Clear 0"), 0);
	// Resized: both follow, raise their revisions once and are cleared.
	Viewport->SizeX = 80;
	// Emptied again so that the two clears counted below come from the resize alone.
	RI.Calls.clear();
	Blur->PreRender(Viewport, &RI);
	Blur->PostRender(Viewport, &RI);
	for (INT i = 0; i < 2; i++)
	{
		EXPECT_EQ(Blur->RenderTargets[i]->Width, 80);
		// Exactly one more: the unchanged frame in between must not have raised it, nor may both
		// halves of the resized frame do so.
		EXPECT_EQ(Blur->RenderTargets[i]->Revision, Revisions[i] + 1);
	}
	EXPECT_EQ(RI.Count("Clear 0"), 2);
	EXPECT_EQ(RI.Depth, 0);
	// The copy to the screen is opaque white over the whole view.
	EXPECT_EQ(RI.LastColor(), appPackVertexColor(FColor(255, 255, 255, 255)));
	Blur->ConditionalDestroy();
}

// The blend's shared proxies outlive the blurs: a destroyed blur's targets
// are freed, so a proxy showing one lets go of it, and a proxy showing
// another blur's target keeps it.
TEST_F(CameraEffectsTest, ADestroyedBlursTargetsLeaveTheSharedProxies)
{
	UMotionBlur* First = Effect<UMotionBlur>();
	UMotionBlur* Second = Effect<UMotionBlur>();
	// First draws again after Second, so the proxies have shown both blurs' targets and end on
	// First's.
	for (UMotionBlur* Blur : {First, Second, First})
	{
		Blur->PreRender(Viewport, &RI);
		Blur->PostRender(Viewport, &RI);
	}
	UObject* Transient = UObject::GetTransientPackage();
	// The proxies are reached by name, as the blur doesn't hand them out here. FindObject gives
	// null if there is none, hence the asserts before they are used.
	UProxyBitmapMaterial* Frame = FindObject<UProxyBitmapMaterial>(Transient, TEXT("RenderTargetTexture"));
	UProxyBitmapMaterial* Blt = FindObject<UProxyBitmapMaterial>(Transient, TEXT("BltTexture"));
	ASSERT_NE(Frame, nullptr);
	ASSERT_NE(Blt, nullptr);
	// The first drew last: the proxies show its targets.
	EXPECT_EQ(Frame->GetRenderInterface(), static_cast<FBaseTexture*>(First->RenderTargets[0]));
	EXPECT_EQ(Blt->GetRenderInterface(), static_cast<FBaseTexture*>(First->RenderTargets[1]));
	// Destroying the other blur leaves them alone.
	Second->ConditionalDestroy();
	EXPECT_EQ(Frame->GetRenderInterface(), static_cast<FBaseTexture*>(First->RenderTargets[0]));
	EXPECT_EQ(Blt->GetRenderInterface(), static_cast<FBaseTexture*>(First->RenderTargets[1]));
	First->ConditionalDestroy();
	EXPECT_EQ(Frame->GetRenderInterface(), nullptr);
	EXPECT_EQ(Blt->GetRenderInterface(), nullptr);
}

TEST_F(CameraEffectsTest, ARefusedFrameTargetLeavesTheFrameAlone)
{
	RI.bRefuseTargets = 1;
	UMotionBlur* Blur = Effect<UMotionBlur>();
	Blur->PreRender(Viewport, &RI);
	// The push stands even though the target was refused, so PostRender still has to run to take
	// it back.
	EXPECT_EQ(RI.Depth, 1);
	Blur->PostRender(Viewport, &RI);
	EXPECT_EQ(RI.Depth, 0);
	EXPECT_EQ(RI.Count("Draw"), 0);
	// A viewport without pixels makes no targets.
	UMotionBlur* Empty = Effect<UMotionBlur>();
	// The height stays 48: one side of 0 is enough.
	Viewport->SizeX = 0;
	// Refusal is switched off so that the missing targets can only be due to the size.
	RI.bRefuseTargets = 0;
	RI.Calls.clear();
	Empty->PreRender(Viewport, &RI);
	Empty->PostRender(Viewport, &RI);
	EXPECT_EQ(Empty->RenderTargets[0], nullptr);
	// Not even a push or a pop is made.
	EXPECT_TRUE(RI.Calls.empty());
}

TEST_F(CameraEffectsTest, TheOverlaysTint)
{
	UCameraOverlay* Overlay = Effect<UCameraOverlay>();
	Overlay->OverlayColor = FColor(0, 255, 0, 200);
	Overlay->Alpha = 0.5f;
	// Strength scales the colour's alpha only: 200 x 0.5 = 100.
	EXPECT_EQ(Overlay->TileColor(), FColor(0, 255, 0, 100));
	// No material: nothing.
	Overlay->PostRender(Viewport, &RI);
	EXPECT_TRUE(RI.Calls.empty());
	Overlay->OverlayMaterial = ConstructObject<UTexture>(UTexture::StaticClass(), UObject::GetTransientPackage());
	Overlay->PostRender(Viewport, &RI);
	EXPECT_EQ(RI.Count("Draw"), 1);
	EXPECT_EQ(RI.LastColor(), appPackVertexColor(FColor(0, 255, 0, 100)));
	ASSERT_EQ(RI.LastVertices.size(), size_t(6));
}

TEST_F(CameraEffectsTest, TheViewWalksEffectsLastToFirstUpToAFinalOne)
{
	std::vector<std::string> Log;
	// Points at a local vector, so it is set back to null before the test ends; the static would
	// otherwise outlive what it points to.
	UOrderEffect::Log = &Log;
	APlayerController* Player =
	    ConstructObject<APlayerController>(APlayerController::StaticClass(), UObject::GetTransientPackage());
	UOrderEffect* Effects[3];
	for (INT i = 0; i < 3; i++)
	{
		Effects[i] = Effect<UOrderEffect>();
		// Gives the effects their tags: A, B and C in the order they are added.
		Effects[i]->Alpha = FLOAT(i + 1);
		Player->CameraEffects.AddItem(Effects[i]);
	}
	// C is last: first called; B is final: A is left out.
	Effects[1]->FinalEffect = 1;
	// The count of effects called goes on to the second walk, which visits the same ones in
	// reverse. Pre and post calls thus nest: C opens first and closes last.
	const INT Count = appCameraEffectsPre(Player, Viewport, &RI);
	appCameraEffectsPost(Player, Viewport, &RI, Count);
	EXPECT_EQ(Count, 2);
	EXPECT_EQ(Log, std::vector<std::string>({"Pre C", "Pre B", "Post B", "Post C"}));
	UOrderEffect::Log = nullptr;
}

TEST_F(CameraEffectsTest, TheSubActionFadesItsEffect)
{
	USubActionCameraEffect* Sub = Effect<USubActionCameraEffect>();
	UCameraOverlay* Overlay = Effect<UCameraOverlay>();
	APlayerController* Player =
	    ConstructObject<APlayerController>(APlayerController::StaticClass(), UObject::GetTransientPackage());
	ASceneManager* Scene = ConstructObject<ASceneManager>(ASceneManager::StaticClass(), UObject::GetTransientPackage());
	Scene->Viewer = Player;
	Sub->CameraEffect = Overlay;
	Sub->StartAlpha = 0.2f;
	Sub->EndAlpha = 0.8f;
	Sub->StartPct = 0.1f;
	Sub->SpanPct = 0.4f;
	Sub->EndPct = 0.5f;
	// The fade is (0.3 - 0.1) / 0.4 = 0.5 of the way, so the alpha is 0.2 + 0.5 x 0.6 = 0.5.
	EXPECT_TRUE(Sub->Update(0.3f, Scene));
	EXPECT_FLOAT_EQ(Overlay->Alpha, 0.5f);
	// No length: the end value at once.
	Sub->SpanPct = 0.f;
	// A span of 0 can't be divided by, so the fraction of the case above has no meaning here.
	Sub->Update(0.3f, Scene);
	EXPECT_FLOAT_EQ(Overlay->Alpha, 0.8f);
	EXPECT_EQ(Sub->GetStatString(), FString());
}

namespace ZrEffectScript
{
// A player controller class whose AddCameraEffect and RemoveCameraEffect
// count their calls and keep the effect passed.
struct FEffectPlayerClass
{
	UClass* Class = nullptr;
	UProperty *Added = nullptr, *Removed = nullptr, *Last = nullptr;

	// Builds the class on the first call and returns the same one afterwards. The three properties
	// must exist before Counter runs, because the bytecode it writes refers to them.
	static FEffectPlayerClass& Get()
	{
		static FEffectPlayerClass* It = nullptr;
		if (!It)
		{
			It = new FEffectPlayerClass();
			FScriptClassBuilder B(TEXT("EffectTestScripts"), TEXT("EffectTestPlayer"),
			                      APlayerController::StaticClass());
			It->Added = B.AddProperty(TEXT("Added"), FSkType::Int());
			It->Removed = B.AddProperty(TEXT("Removed"), FSkType::Int());
			It->Last = B.AddProperty(TEXT("LastEffect"), FSkType::Object(UCameraEffect::StaticClass()));
			It->Counter(B, TEXT("AddCameraEffect"), It->Added, true);
			It->Counter(B, TEXT("RemoveCameraEffect"), It->Removed, false);
			// An EXPECT, since googletest's ASSERT macros can't be used in a function that returns
			// a value.
			EXPECT_TRUE(B.Finish()) << ZrActorTest::Narrow(*B.GetError());
			It->Class = B.GetClass();
			// Rooted, so garbage collection leaves the class alone between tests.
			It->Class->AddToRoot();
		}
		return *It;
	}
	// Adds a script function that stores Count plus one in Count, then the passed effect in Last.
	// With bWithAdd it also declares a second, bool parameter, which the body doesn't read.
	void Counter(FScriptClassBuilder& B, const TCHAR* Name, UProperty* Count, bool bWithAdd)
	{
		UFunction* F = B.AddFunction(Name);
		UProperty* Effect = B.AddParm(F, TEXT("Effect"), FSkType::Object(UCameraEffect::StaticClass()));
		if (bWithAdd)
			B.AddParm(F, TEXT("bAdd"), FSkType::Bool());
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Count).Native(146).InstanceVar(Count).IntOne().EndParms();
		A.Token(EX_Let).InstanceVar(Last).LocalVar(Effect);
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// Reads the value straight from the object's memory at the property's offset. P must be an int
	// property of Obj's own class; nothing checks it.
	static INT Int(UObject* Obj, UProperty* P) { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + P->Offset); }
	static UObject* Object(UObject* Obj, UProperty* P)
	{
		return *reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
	}
};
} // namespace ZrEffectScript

TEST_F(CameraEffectsTest, TheSubActionAddsItsEffectAndRemovesItAtNoStrengthOrAtItsEnd)
{
	using ZrEffectScript::FEffectPlayerClass;
	// Put back at the end of the test. The checks in between are EXPECTs, which don't return early
	// and so can't skip that.
	const UBOOL SavedScriptable = GIsScriptable;
	GIsScriptable = 1;
	GInitRunaway();
	appInitEngineNames();
	FEffectPlayerClass& P = FEffectPlayerClass::Get();
	// Events reach actors of a level whose play has begun.
	ALevelInfo* Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), UObject::GetTransientPackage());
	Info->bPlayBegun = 1;
	const struct
	{
		const char* What;
		FLOAT EndAlpha, SpanPct, ScenePct;
		// Decides whether an effect past its end is removed. The last two rows differ in this flag
		// alone.
		UBOOL DisableAfterDuration;
		// Calls expected from a single Update: in each row one of the two is 1 and the other 0.
		INT Added, Removed;
		FLOAT Alpha;
	} Cases[] = {
	    {"fading", 0.8f, 0.4f, 0.3f, 0, 1, 0, 0.5f},
	    {"no length, no strength", 0.f, 0.f, 0.3f, 0, 0, 1, 0.f},
	    {"faded out", 0.f, 0.4f, 0.5f, 0, 0, 1, 0.f},
	    // Past the end the fade runs on (0.2 + 1.25 x 0.6).
	    {"ending and disabled after it", 0.8f, 0.4f, 0.6f, 1, 0, 1, 0.95f},
	    {"ending, kept", 0.8f, 0.4f, 0.6f, 0, 1, 0, 0.95f},
	};
	for (const auto& C : Cases)
	{
		USubActionCameraEffect* Sub = Effect<USubActionCameraEffect>();
		UCameraOverlay* Overlay = Effect<UCameraOverlay>();
		// A new player for each row, so both counters start from 0.
		APlayerController* Player =
		    static_cast<APlayerController*>(UObject::StaticConstructObject(P.Class, UObject::GetTransientPackage()));
		Player->ScriptInit(Info);
		ASceneManager* Scene =
		    ConstructObject<ASceneManager>(ASceneManager::StaticClass(), UObject::GetTransientPackage());
		Scene->Viewer = Player;
		Sub->CameraEffect = Overlay;
		Sub->StartAlpha = 0.2f;
		Sub->EndAlpha = C.EndAlpha;
		Sub->StartPct = 0.1f;
		Sub->SpanPct = C.SpanPct;
		// With no span the end is 0.1, so the second row at 0.3 is already past it. Its flag is 0,
		// so the removal there comes from the strength of 0.
		Sub->EndPct = 0.1f + C.SpanPct;
		Sub->DisableAfterDuration = C.DisableAfterDuration;
		EXPECT_TRUE(Sub->Update(C.ScenePct, Scene)) << C.What;
		EXPECT_NEAR(Overlay->Alpha, C.Alpha, 1e-5f) << C.What;
		EXPECT_EQ(FEffectPlayerClass::Int(Player, P.Added), C.Added) << C.What;
		EXPECT_EQ(FEffectPlayerClass::Int(Player, P.Removed), C.Removed) << C.What;
		// Checked for removals as well as additions: both must pass on the sub-action's own
		// effect.
		EXPECT_EQ(FEffectPlayerClass::Object(Player, P.Last), Overlay) << C.What;
	}
	GIsScriptable = SavedScriptable;
}
} // namespace
