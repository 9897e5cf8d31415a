// The editor's overlays through a recording render interface (GIsEditor
// set): the jump pad's trajectory, the collision outline of each view, the
// interpolation point's view cone, and their colours.
#include "Level/TickTestSupport.h"
#include "Object/HeadlessClient.h"
#include "ZrLineBatcher.h"
#include "ZrSceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// Keeps the lines of every draw call, in order.
class FOverlayLineRecorder : public FIgnoringRenderInterface
{
public:
	// Two vertices for each segment, appended draw after draw, so an index into it also tells the
	// drawing order.
	std::vector<FLineVertex> Lines;
	// The stream set last; a draw call reads its vertices from here, and is ignored while none is
	// set.
	FVertexStream* Stream = nullptr;
	INT SetDynamicStream(EVertexShader, FVertexStream* S) override
	{
		Stream = S;
		return 0;
	}
	void DrawPrimitive(EPrimitiveType Type, INT First, INT Count, INT, INT) override
	{
		if (Type != PT_LineList || !Stream)
			return;
		// Reads the whole stream and then keeps the part that was drawn. Count is in segments, so
		// First 4 and Count 3 keep vertices 4 to 9.
		std::vector<FLineVertex> V(size_t(Stream->GetSize() / Stream->GetStride()));
		Stream->GetStreamData(V.data());
		Lines.insert(Lines.end(), V.begin() + First, V.begin() + First + 2 * Count);
	}
	size_t Segments() const { return Lines.size() / 2; }
};

bool OverlayNear(const FVector& A, const FVector& B)
{
	// The squared distance is compared, so points less than 0.01 units apart count as equal.
	return (A - B).SizeSquared() < 1e-4f;
}

// Builds just enough of an engine, client and viewport for RenderEditorInfo to run, and records
// what it draws. SetUp links these objects to each other and to the level, and TearDown cuts the
// links again before the base class cleans up.
class EditorOverlays : public ZrTickTest::FTickTest
{
protected:
	UBOOL SavedEditor = 0;
	UGameEngine* Engine = nullptr;
	UClient* Client = nullptr;
	UViewport* Viewport = nullptr;
	APlayerController* View = nullptr;

	void SetUp() override
	{
		FTickTest::SetUp();
		SavedEditor = GIsEditor;
		GIsEditor = 1;
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		// The two colours differ so that a test can tell which engine setting a line was drawn
		// with.
		Engine->ActorHelperColor = FColor(1, 2, 3, 255);
		Engine->CollisionOutlineColor = FColor(4, 5, 6, 255);
		Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), UObject::GetTransientPackage());
		Client->Engine = Engine;
		Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), Client);
		View = ConstructObject<APlayerController>(APlayerController::StaticClass(), UObject::GetTransientPackage());
		View->RendMap = 5;
		Engine->Client = Client;
		Level->Engine = Engine;
	}
	void TearDown() override
	{
		Level->Engine = nullptr;
		Engine->Client = nullptr;
		Client->Engine = nullptr;
		GIsEditor = SavedEditor;
		FTickTest::TearDown();
	}
	// The lines the actor's overlays draw in a view with these settings
	// (no view actor when Mode is negative).
	std::vector<FLineVertex> Overlay(AActor* A, DWORD Show, INT Mode)
	{
		// The node is built while the viewport has no actor; the view actor is attached
		// afterwards, with its flags and mode already set.
		Viewport->Actor = nullptr;
		FLevelSceneNode Node(Viewport, &Viewport->BackBufferTarget);
		View->ShowFlags = Show;
		View->RendMap = Mode;
		Viewport->Actor = Mode < 0 ? nullptr : View;
		// A new recorder for each call, so the result holds the lines of this call alone.
		FOverlayLineRecorder RI;
		A->RenderEditorInfo(&Node, &RI, nullptr);
		Viewport->Actor = nullptr;
		return RI.Lines;
	}
	template <class T> T* SpawnAt(const FVector& Where)
	{
		return static_cast<T*>(
		    Level->SpawnActor(T::StaticClass(), NAME_None, Where, FRotator(0, 0, 0), nullptr, 1));
	}
};

TEST_F(EditorOverlays, AJumpPadDrawsItsTrajectoryBoundedAndOnlyWhenFinite)
{
	AJumpPad* Pad = SpawnAt<AJumpPad>(FVector(0, 0, 0));
	ANavigationPoint* Target = SpawnAt<APathNode>(FVector(500, 0, 0));
	ASSERT_NE(Pad, nullptr);
	ASSERT_NE(Target, nullptr);
	ASSERT_NE(Pad->PhysicsVolume, nullptr);
	UReachSpec* Spec = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), Level->GetOuter());
	Spec->Start = Pad;
	Spec->End = Target;
	// The path to Target is what gives the pad a destination, 500 units away at its own height.
	Pad->PathList.AddItem(Spec);
	Pad->bSelected = 1;
	// The cases change the gravity of the volume itself, which is not the pad's own, so it is put
	// back after the loop.
	const FVector SavedGravity = Pad->PhysicsVolume->Gravity;
	const struct
	{
		const char* Name;
		FVector Launch;
		FVector Gravity;
		size_t Segments;
	} Cases[] = {
	    {"a parabola back to the target's height", FVector(0, 0, 1000), FVector(0, 0, -1000), 68},
	    {"gravity pulling up: bounded", FVector(0, 0, 1000), FVector(0, 0, 1000), 1000},
	    {"a launch that is not a number", FVector(0, 0, std::numeric_limits<FLOAT>::quiet_NaN()), FVector(0, 0, -1000),
	     0},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Pad->LaunchVelocity = Case.Launch;
		Pad->PhysicsVolume->Gravity = Case.Gravity;
		const std::vector<FLineVertex> Lines = Overlay(Pad, 0x2 | 0x10000, 5);
		EXPECT_EQ(Lines.size() / 2, Case.Segments);
		for (const FLineVertex& V : Lines)
			EXPECT_EQ(V.Color, FColor(255, 64, 255, 255));
		if (!Lines.empty())
		{
			// The trajectory starts at the pad itself, which stands at the origin.
			EXPECT_TRUE(OverlayNear(Lines.front().Position, FVector(0, 0, 0)));
		}
	}
	Pad->PhysicsVolume->Gravity = SavedGravity;
	// Not selected: no guides at all.
	Pad->bSelected = 0;
	EXPECT_TRUE(Overlay(Pad, 0x2, 5).empty());
}

TEST_F(EditorOverlays, TheCollisionOutlineFollowsTheView)
{
	AActor* A = SpawnAt<AActor>(FVector(10, 20, 30));
	ASSERT_NE(A, nullptr);
	A->bSelected = 1;
	A->bCollideActors = 1;
	A->CollisionRadius = 40.f;
	A->CollisionHeight = 60.f;
	// The actor stays the same throughout; the segment count depends on the view mode alone.
	const struct
	{
		INT Mode;
		size_t Segments;
	} Cases[] = {{13, 16}, {14, 12}, {15, 12}, {5, 48}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Mode);
		const std::vector<FLineVertex> Lines = Overlay(A, 0x2, Case.Mode);
		EXPECT_EQ(Lines.size() / 2, Case.Segments);
		for (const FLineVertex& V : Lines)
			EXPECT_EQ(V.Color, FColor(4, 5, 6, 255));
	}
	// Without the radii flag, or without collision: nothing.
	EXPECT_TRUE(Overlay(A, 0, 5).empty());
	// Stays off for the rest of the test, so the outline cannot add to the radii counted below.
	A->bCollideActors = 0;
	EXPECT_TRUE(Overlay(A, 0x2, 5).empty());
	// Sound and light radii in the helper colour: two 16-segment circles.
	A->AmbientSound = ConstructObject<USound>(USound::StaticClass(), UObject::GetTransientPackage());
	A->SoundRadius = 64.f;
	A->LightType = 1;
	A->LightBrightness = 1.f;
	A->LightRadius = 4.f;
	const std::vector<FLineVertex> Radii = Overlay(A, 0x2, 5);
	// 16 segments for the sound and 16 for the light. Both need their source switched on: the
	// sound object set, and the light type not 0.
	EXPECT_EQ(Radii.size() / 2, 32u);
	for (const FLineVertex& V : Radii)
		EXPECT_EQ(V.Color, FColor(1, 2, 3, 255));
	A->AmbientSound = nullptr;
	A->LightType = 0;
}

TEST_F(EditorOverlays, AnInterpolationPointDrawsItsViewConeInOrder)
{
	AInterpolationPoint* Point = SpawnAt<AInterpolationPoint>(FVector(0, 0, 0));
	ASSERT_NE(Point, nullptr);
	Point->bSelected = 1;
	// No show flags are passed: being selected is enough for the cone.
	const std::vector<FLineVertex> Lines = Overlay(Point, 0, 5);
	ASSERT_EQ(Lines.size() / 2, 12u);
	// The point sits at the origin unrotated, so these are its local coordinates, looking along X.
	// The near square's corners lie 32 units off the axis (32 / sqrt(2) = 22.627417) and the far
	// square's 64 units off.
	const FVector P1(24, -22.627417f, 22.627417f), P2(24, 22.627417f, 22.627417f);
	const FVector Q1(128, -45.254834f, 45.254834f), Q4(128, -45.254834f, -45.254834f);
	// Twelve segments give 24 vertices: 0 to 7 are the near square, 8 to 15 the far one, and from
	// 16 on come the edges joining them. Odd indices are segment ends, so 7 and 15 must return to
	// the first corner of their square.
	EXPECT_TRUE(OverlayNear(Lines[0].Position, P1)) << "P1P2 first";
	EXPECT_TRUE(OverlayNear(Lines[1].Position, P2));
	EXPECT_TRUE(OverlayNear(Lines[8].Position, Q1)) << "then Q1Q2";
	EXPECT_TRUE(OverlayNear(Lines[7].Position, P1)) << "P4P1 closes the near square";
	EXPECT_TRUE(OverlayNear(Lines[15].Position, Q1)) << "Q4Q1 closes the far square";
	EXPECT_TRUE(OverlayNear(Lines[14].Position, Q4));
	EXPECT_TRUE(OverlayNear(Lines[16].Position, P1)) << "then P1Q1";
	EXPECT_TRUE(OverlayNear(Lines[17].Position, Q1));
	for (const FLineVertex& V : Lines)
		EXPECT_EQ(V.Color, FColor(255, 255, 255, 255));
}

TEST_F(EditorOverlays, EventLinesGoToEveryTaggedActorUnlessHidden)
{
	AActor* A = SpawnAt<AActor>(FVector(0, 0, 0));
	AActor* B = SpawnAt<AActor>(FVector(100, 0, 0));
	AActor* C = SpawnAt<AActor>(FVector(0, 100, 0));
	A->bSelected = 1;
	A->Event = FName(TEXT("Door"));
	B->Tag = C->Tag = FName(TEXT("Door"));
	// One segment for each of the two actors whose Tag equals the Event of A.
	EXPECT_EQ(Overlay(A, 0x10000, 5).size() / 2, 2u);
	// The actor is still selected and the flag still passed, so hiding its group is what removes
	// the lines.
	A->bEditorHiddenGroup = 1;
	EXPECT_TRUE(Overlay(A, 0x10000, 5).empty());
}
} // namespace
