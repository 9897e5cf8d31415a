// The colour operators and the debug-drawing natives: the colours they
// compute, what they queue on the engine's temporary line batcher, the
// lines that queue draws, and what a process without a client, script's
// large counts and non-finite values leave queued.
#include "NativesTestSupport.h"
#include "ZrNullRenderInterface.h"
#include "ZrTempLineBatcher.h"

#include <cmath>
#include <cstring>

using namespace ZrNativesTest;

namespace
{
// Keeps the line vertices of every draw call.
class FDebugLineCapture : public FIgnoringRenderInterface
{
public:
	std::vector<FLineVertex> Lines;
	// Set by SetDynamicStream and read by DrawPrimitive, so a stream must be set before each draw.
	// The capture doesn't own it.
	FVertexStream* Stream = nullptr;

	INT SetDynamicStream(EVertexShader, FVertexStream* S) override
	{
		Stream = S;
		return 0;
	}
	void DrawPrimitive(EPrimitiveType, INT First, INT, INT, INT) override
	{
		// Size over stride gives the vertex count of the whole stream. The buffer has to hold all
		// of it because GetStreamData copies the full stream, not just the drawn range.
		std::vector<FLineVertex> V(size_t(Stream->GetSize() / Stream->GetStride()));
		Stream->GetStreamData(V.data());
		// Takes everything from First to the end of the stream and ignores the primitive count,
		// which gives the right vertices as long as each stream is drawn by a single call.
		Lines.insert(Lines.end(), V.begin() + First, V.end());
	}
};

// A colour as the int constant whose four bytes it is (a colour
// parameter reads four bytes).
INT ColorBits(FColor C)
{
	INT Bits;
	// Copying the bytes keeps the colour's memory order and avoids reading an FColor through an
	// INT pointer.
	std::memcpy(&Bits, &C, sizeof(Bits));
	return Bits;
}

bool SameColor(FColor A, FColor B)
{
	return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A;
}

bool NearPoint(const FVector& A, const FVector& B)
{
	// The limit is on the squared distance, so points up to 0.01 units apart match. That absorbs
	// the rounding in computed circle corners.
	return (A - B).SizeSquared() < 1e-4f;
}

// Fixture that makes the process look like a client with a line batcher, and puts both globals
// back afterwards so that other tests see them unchanged.
class DebugDrawNativesTest : public FNativesTest
{
protected:
	UBOOL SavedIsClient = 0;
	// Set when SetUp created the batcher. TearDown deletes it in that case alone; one that existed
	// before belongs to someone else and is just emptied.
	UBOOL bMadeBatcher = 0;
	AActor* A = nullptr;

	void SetUp() override
	{
		FNativesTest::SetUp();
		SavedIsClient = GIsClient;
		// The drawing natives queue nothing while this is zero, so each test starts with it on.
		GIsClient = 1;
		bMadeBatcher = GTempLineBatcher == nullptr;
		if (bMadeBatcher)
			GTempLineBatcher = new FTempLineBatcher();
		// The tests compare absolute counts and read index 0, so items left in a batcher that
		// already existed would break them.
		GTempLineBatcher->EmptyFrame();
		GTempLineBatcher->ClearStayingLines();
		A = Caller(FVector(0, 0, 0));
	}
	void TearDown() override
	{
		GTempLineBatcher->EmptyFrame();
		GTempLineBatcher->ClearStayingLines();
		if (bMadeBatcher)
		{
			delete GTempLineBatcher;
			GTempLineBatcher = nullptr;
		}
		GIsClient = SavedIsClient;
		FNativesTest::TearDown();
	}

	void Line(const TCHAR* Row, const FVector& S, const FVector& E, BYTE R, BYTE G, BYTE B)
	{
		// The arguments must be emitted in the order the native reads them: start, end, then red,
		// green and blue. The result pointer is null because nothing is returned.
		EXPECT_TRUE(CallNative(
		    A, A, NativeOf(Row),
		    [&](FScriptAssembler& As)
		    { As.VectorConst(S.X, S.Y, S.Z).VectorConst(E.X, E.Y, E.Z).ByteConst(R).ByteConst(G).ByteConst(B); },
		    nullptr));
	}
	void Circle(const FVector& Base, FLOAT Radius, INT Sides)
	{
		EXPECT_TRUE(CallNative(
		    A, A, NativeOf(TEXT("intAActorexecDrawDebugCircle")),
		    [&](FScriptAssembler& As)
		    {
			    // The two axes, X then Y, lay the circle in the XY plane with its first corner on
			    // +X, which the corner checks of the four-sided circle rely on.
			    As.VectorConst(Base.X, Base.Y, Base.Z)
			        .VectorConst(1, 0, 0)
			        .VectorConst(0, 1, 0)
			        .FloatConst(Radius)
			        .IntConst(Sides)
			        .ByteConst(1)
			        .ByteConst(2)
			        .ByteConst(3);
		    },
		    nullptr));
	}
	void Sphere(const FVector& Base, FLOAT Radius, INT Divisions)
	{
		EXPECT_TRUE(CallNative(
		    A, A, NativeOf(TEXT("intAActorexecDrawDebugSphere")),
		    [&](FScriptAssembler& As)
		    {
			    As.VectorConst(Base.X, Base.Y, Base.Z)
			        .FloatConst(Radius)
			        .IntConst(Divisions)
			        .ByteConst(4)
			        .ByteConst(5)
			        .ByteConst(6);
		    },
		    nullptr));
	}
	// The lines one rendered level view draws.
	std::vector<FLineVertex> RenderView()
	{
		// A new capture for each call, so the result holds the vertices of this one render.
		FDebugLineCapture RI;
		// Rendering also uses up the one-frame items. A second call therefore returns different
		// lines, and a test that needs the first set must keep the returned vector.
		GTempLineBatcher->Render(&RI, 1);
		return RI.Lines;
	}
};
} // namespace

// Runs each operator by its native number and compares all four channels, then checks that the
// number and the name lead to the same native.
TEST_F(DebugDrawNativesTest, ColourOperators)
{
	struct FCase
	{
		const char* Name;
		INT Number;
		FColor First;
		// Read for natives 550 and 552; the sum and difference rows leave it at zero and use
		// Second instead.
		FLOAT Scale; // the float products
		FColor Second;
		FColor Expected;
	};
	// Channels keep the low byte of the truncated result: 200 * 2 = 400 gives 400 - 256 = 144,
	// -200 gives 56, and 127.5 gives 127. The huge product saturates as an integer first, and its
	// low byte is 255. Alpha is not computed but comes from the colour operand, or from the first
	// one when there are two.
	const FCase Cases[] = {
	    {"colour times 2", 552, FColor(200, 100, 10, 7), 2.f, FColor(), FColor(144, 200, 20, 7)},
	    {"colour times -1", 552, FColor(200, 100, 10, 7), -1.f, FColor(), FColor(56, 156, 246, 7)},
	    {"colour times 0.5", 552, FColor(255, 255, 255, 1), 0.5f, FColor(), FColor(127, 127, 127, 1)},
	    {"colour times a huge float saturates", 552, FColor(1, 0, 0, 0), 1e30f, FColor(), FColor(255, 0, 0, 0)},
	    {"2 times colour", 550, FColor(200, 100, 10, 7), 2.f, FColor(), FColor(144, 200, 20, 7)},
	    {"-1 times colour", 550, FColor(200, 100, 10, 7), -1.f, FColor(), FColor(56, 156, 246, 7)},
	    {"sum wraps, first alpha", 551, FColor(250, 0, 0, 10), 0.f, FColor(10, 0, 0, 99), FColor(4, 0, 0, 10)},
	    {"sum of channels", 551, FColor(200, 1, 2, 3), 0.f, FColor(100, 3, 4, 9), FColor(44, 4, 6, 3)},
	    {"difference wraps", 549, FColor(0, 0, 0, 255), 0.f, FColor(1, 1, 1, 1), FColor(255, 255, 255, 255)},
	    {"difference of channels", 549, FColor(10, 30, 5, 8), 0.f, FColor(20, 10, 5, 0), FColor(246, 20, 0, 8)},
	};
	for (const FCase& C : Cases)
	{
		// No row expects four nines, so a native that left the result unwritten would fail.
		FColor Result(9, 9, 9, 9);
		EXPECT_TRUE(CallNative(
		    A, A, NativeOf(C.Number),
		    [&](FScriptAssembler& S)
		    {
			    // Operand order differs: 550 takes the float first, 552 the colour first.
			    if (C.Number == 550)
				    S.FloatConst(C.Scale).IntConst(ColorBits(C.First));
			    else if (C.Number == 552)
				    S.IntConst(ColorBits(C.First)).FloatConst(C.Scale);
			    else
				    S.IntConst(ColorBits(C.First)).IntConst(ColorBits(C.Second));
		    },
		    &Result))
		    << C.Name;
		// The casts make the message print numbers; a byte would be streamed as a character.
		EXPECT_TRUE(SameColor(Result, C.Expected))
		    << C.Name << ": " << INT(Result.R) << "," << INT(Result.G) << "," << INT(Result.B) << "," << INT(Result.A);
	}
	// The numbers and the names are one native each.
	EXPECT_EQ(NativeOf(TEXT("intAActorexecMultiply_ColorFloat")), NativeOf(552));
	EXPECT_EQ(NativeOf(TEXT("intAActorexecMultiply_FloatColor")), NativeOf(550));
	EXPECT_EQ(NativeOf(TEXT("intAActorexecAdd_ColorColor")), NativeOf(551));
	EXPECT_EQ(NativeOf(TEXT("intAActorexecSubtract_ColorColor")), NativeOf(549));
}

TEST_F(DebugDrawNativesTest, OneFrameLinesGoWithTheViewStayingOnesWhenCleared)
{
	Line(TEXT("intAActorexecDrawDebugLine"), FVector(0, 0, 0), FVector(1, 2, 3), 10, 20, 30);
	Line(TEXT("intAActorexecDrawStayingDebugLine"), FVector(5, 0, 0), FVector(6, 0, 0), 40, 50, 60);
	ASSERT_EQ(GTempLineBatcher->LineStart.Num(), 1);
	EXPECT_TRUE(NearPoint(GTempLineBatcher->LineEnd(0), FVector(1, 2, 3)));
	EXPECT_TRUE(SameColor(GTempLineBatcher->LineColor(0), FColor(10, 20, 30, 255)));
	ASSERT_EQ(GTempLineBatcher->StayingLineStart.Num(), 1);
	EXPECT_TRUE(SameColor(GTempLineBatcher->StayingLineColor(0), FColor(40, 50, 60, 255)));

	// Two vertices for each line, so two lines give four.
	EXPECT_EQ(RenderView().size(), 4u) << "both lines drawn";
	std::vector<FLineVertex> Second = RenderView();
	ASSERT_EQ(Second.size(), 2u) << "only the staying line is left";
	// The start at X = 5 identifies the staying line, as the one-frame line started at the origin.
	EXPECT_TRUE(NearPoint(Second[0].Position, FVector(5, 0, 0)));

	// Clearing leaves one-frame lines, circles and spheres alone.
	Line(TEXT("intAActorexecDrawDebugLine"), FVector(0, 0, 0), FVector(1, 0, 0), 1, 1, 1);
	Circle(FVector(0, 0, 0), 10.f, 4);
	Sphere(FVector(0, 0, 0), 10.f, 4);
	EXPECT_TRUE(CallNative(
	    A, A, NativeOf(TEXT("intAActorexecClearStayingDebugLines")), [](FScriptAssembler&) {}, nullptr));
	// Start, end and colour are parallel arrays sharing an index, so all three have to be emptied
	// together.
	EXPECT_EQ(GTempLineBatcher->StayingLineStart.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->StayingLineEnd.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->StayingLineColor.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->LineStart.Num(), 1);
	EXPECT_EQ(GTempLineBatcher->CircleBase.Num(), 1);
	EXPECT_EQ(GTempLineBatcher->SphereCenter.Num(), 1);
	// This render uses up the remaining one-frame items; the next one then shows that no staying
	// line survived the clear.
	RenderView();
	EXPECT_EQ(RenderView().size(), 0u);
}

TEST_F(DebugDrawNativesTest, FourSidedCircleIsASquare)
{
	Circle(FVector(0, 0, 0), 10.f, 4);
	ASSERT_EQ(GTempLineBatcher->CircleSides.Num(), 1);
	// Script passes three bytes and no alpha; the queued colour is opaque.
	EXPECT_TRUE(SameColor(GTempLineBatcher->CircleColor(0), FColor(1, 2, 3, 255)));
	const std::vector<FLineVertex> L = RenderView();
	ASSERT_EQ(L.size(), 8u);
	const FVector Corners[] = {FVector(10, 0, 0), FVector(0, 10, 0), FVector(-10, 0, 0), FVector(0, -10, 0)};
	for (INT k = 0; k < 4; k++)
	{
		EXPECT_TRUE(NearPoint(L[2 * k].Position, Corners[k])) << "segment " << k << " start";
		// The modulo closes the loop: segment 3 ends at corner 4 % 4 = 0, where segment 0 began.
		EXPECT_TRUE(NearPoint(L[2 * k + 1].Position, Corners[(k + 1) % 4])) << "segment " << k << " end";
	}
}

TEST_F(DebugDrawNativesTest, FiveDivisionSphereRingsAndGreatCircles)
{
	Sphere(FVector(0, 0, 0), 10.f, 5);
	const std::vector<FLineVertex> L = RenderView();
	// Four rings and five great circles of five segments each.
	ASSERT_EQ(L.size(), size_t(2 * 5 * (4 + 5)));
	// Rings are 2 * 10 / 5 = 4 apart, the first half a step below the pole: 10 - 2 = 8, then 4, 0
	// and -4.
	const FLOAT Heights[] = {8.f, 4.f, 0.f, -4.f};
	for (INT Ring = 0; Ring < 4; Ring++)
	{
		// Pythagoras on a sphere of radius 10: at height 8 the ring's radius is sqrt(100 - 64) =
		// 6, and at height 0 it is the full 10.
		const FLOAT Radius = std::sqrt(100.f - Heights[Ring] * Heights[Ring]);
		for (INT v = 0; v < 10; v++)
		{
			// A ring is five segments of two vertices, so ring 2 occupies vertices 20 to 29.
			const FVector& P = L[size_t(Ring * 10 + v)].Position;
			EXPECT_NEAR(P.Z, Heights[Ring], 1e-3f) << "ring " << Ring;
			EXPECT_NEAR(std::sqrt(P.X * P.X + P.Y * P.Y), Radius, 1e-3f) << "ring " << Ring;
		}
	}
	// The rings end at vertex 4 * 10 = 40. The great circles are checked by distance from the
	// centre, not by their planes.
	for (size_t v = 40; v < L.size(); v++)
		EXPECT_NEAR(L[v].Position.Size(), 10.f, 1e-3f) << "great-circle vertex " << v;
}

TEST_F(DebugDrawNativesTest, MendsServerCountsAndNonFiniteValues)
{
	// A process without a client queues nothing, however much script asks.
	GIsClient = 0;
	for (INT i = 0; i < 1000; i++)
		Line(TEXT("intAActorexecDrawDebugLine"), FVector(0, 0, 0), FVector(1, 0, 0), 1, 1, 1);
	Line(TEXT("intAActorexecDrawStayingDebugLine"), FVector(0, 0, 0), FVector(1, 0, 0), 1, 1, 1);
	Circle(FVector(0, 0, 0), 10.f, 4);
	Sphere(FVector(0, 0, 0), 10.f, 4);
	EXPECT_EQ(GTempLineBatcher->LineStart.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->StayingLineStart.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->CircleBase.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->SphereCenter.Num(), 0);
	// Must be on again here, or the counts below would stay zero for the wrong reason.
	GIsClient = 1;

	// Counts clamp to 256; zero or fewer still draw nothing.
	Circle(FVector(0, 0, 0), 10.f, 100000);
	Sphere(FVector(0, 0, 0), 10.f, 1 << 30);
	Circle(FVector(0, 0, 0), 10.f, -3);
	// The circles asked for 100000 and -3 sides are both queued, so a negative count is stored
	// rather than refused. The sphere goes to its own arrays.
	ASSERT_EQ(GTempLineBatcher->CircleSides.Num(), 2);
	EXPECT_EQ(GTempLineBatcher->CircleSides(0), 256);
	EXPECT_EQ(GTempLineBatcher->SphereSides(0), 256);
	GTempLineBatcher->EmptyFrame();

	// Items with a non-finite value are dropped.
	const FLOAT Inf = INFINITY, NaN = std::nanf("");
	// Each call has one bad value in a different place (start, end, centre or radius), so every
	// check is exercised alone.
	Line(TEXT("intAActorexecDrawDebugLine"), FVector(NaN, 0, 0), FVector(1, 0, 0), 1, 1, 1);
	Line(TEXT("intAActorexecDrawStayingDebugLine"), FVector(0, 0, 0), FVector(0, Inf, 0), 1, 1, 1);
	Circle(FVector(0, 0, Inf), 10.f, 4);
	Circle(FVector(0, 0, 0), NaN, 4);
	Sphere(FVector(0, 0, 0), Inf, 4);
	Sphere(FVector(NaN, 0, 0), 10.f, 4);
	EXPECT_EQ(GTempLineBatcher->LineStart.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->StayingLineStart.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->CircleBase.Num(), 0);
	EXPECT_EQ(GTempLineBatcher->SphereCenter.Num(), 0);
}
