// The line batcher and the frame's debug lines: what reaches the render
// interface, the shapes' lines, the colour order and the side clamp.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Keeps the lines of every draw call.
class FLineCapture : public FIgnoringRenderInterface
{
public:
	// Calls counts every override below, while DrawCalls counts DrawPrimitive alone, so a test can
	// tell an idle batcher from one that set state without drawing.
	INT Calls = 0;
	INT DrawCalls = 0;
	std::vector<FLineVertex> Lines;
	// The stream last set. DrawPrimitive reads through it, so SetDynamicStream has to run before a
	// draw. It is borrowed, not owned.
	FVertexStream* Stream = nullptr;

	INT SetDynamicStream(EVertexShader, FVertexStream* S) override
	{
		Calls++;
		Stream = S;
		return 0;
	}
	void SetMaterial(UMaterial*, FString*, UMaterial**, INT*) override { Calls++; }
	void EnableLighting(UBOOL, UBOOL, UBOOL, FBaseTexture*, UBOOL, FSphere) override { Calls++; }
	INT SetIndexBuffer(FIndexBuffer*, INT) override
	{
		Calls++;
		return 0;
	}
	// Copies the vertices out during the call, since the batcher's own array is empty once Flush
	// returns.
	void DrawPrimitive(EPrimitiveType Type, INT First, INT Count, INT, INT) override
	{
		Calls++;
		DrawCalls++;
		EXPECT_EQ(Type, PT_LineList);
		std::vector<FLineVertex> V(size_t(Stream->GetSize() / Stream->GetStride()));
		Stream->GetStreamData(V.data());
		// Count is in lines, two vertices each, and the draw must reach the end of the stream: one
		// line from vertex 0 needs 1 * 2 == 2 - 0.
		EXPECT_EQ(size_t(Count) * 2, V.size() - First);
		Lines.insert(Lines.end(), V.begin() + First, V.end());
	}
};

void StartLines()
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
}

// Compares the squared distance, so points closer than 0.001 count as equal.
bool Near(const FVector& A, const FVector& B)
{
	return (A - B).SizeSquared() < 1e-6f;
}
} // namespace

TEST(LineBatcher, FlushesOnlyWhatIsPending)
{
	StartLines();
	FLineCapture RI;
	{
		// The inner scope also ends this batcher's life before the check, so its destructor must
		// make no calls either.
		FLineBatcher L(&RI, 1);
		L.Flush();
	}
	EXPECT_EQ(RI.Calls, 0) << "an empty flush calls nothing";
	FLineBatcher L(&RI, 1);
	// Three position floats (12 bytes) and a four-byte colour.
	EXPECT_EQ(L.GetStride(), 16);
	EXPECT_EQ(L.GetRevision(), 1);
	EXPECT_EQ(L.GetCacheId() & 0xFF, 0xE1u);
	FVertexComponent C[MAX_VERTEX_COMPONENTS];
	ASSERT_EQ(L.GetComponents(C), 2);
	EXPECT_EQ(C[0].Type, CT_Float3);
	EXPECT_EQ(C[1].Type, CT_Color);
	EXPECT_EQ(C[1].Function, FVF_Diffuse);
	L.DrawLine(FVector(0, 0, 0), FVector(1, 2, 3), FColor(10, 20, 30, 40));
	L.Flush();
	EXPECT_EQ(RI.DrawCalls, 1);
	ASSERT_EQ(RI.Lines.size(), 2u);
	EXPECT_EQ(L.Vertices.Num(), 0);
}

TEST(LineBatcher, ColoursReachTheDeviceInItsOrder)
{
	StartLines();
	// These are globals shared with other tests. The loop uses EXPECT rather than ASSERT, so a
	// mismatch does not return before they are restored.
	const UBOOL Saved = GIsOpenGL, SavedRev = GIsOpenGLRevComps;
	struct FCase
	{
		UBOOL OpenGL, Rev;
		// The expected memory order of the colour 10, 20, 30, 40: first and third swapped without
		// OpenGL, as given with it, and fully reversed when the second flag is set too.
		BYTE Bytes[4];
	} Cases[] = {{0, 0, {30, 20, 10, 40}}, {1, 0, {10, 20, 30, 40}}, {1, 1, {40, 30, 20, 10}}};
	for (const FCase& K : Cases)
	{
		GIsOpenGL = K.OpenGL;
		GIsOpenGLRevComps = K.Rev;
		FLineBatcher L(nullptr, 1);
		L.DrawLine(FVector(0, 0, 0), FVector(1, 0, 0), FColor(10, 20, 30, 40));
		// A box draws its colour the same way.
		L.DrawBox(FBox(FVector(0, 0, 0), FVector(1, 1, 1)), FColor(10, 20, 30, 40));
		for (INT v = 0; v < L.Vertices.Num(); v++)
		{
			const BYTE* B = reinterpret_cast<const BYTE*>(&L.Vertices(v).Color);
			for (INT i = 0; i < 4; i++)
				EXPECT_EQ(B[i], K.Bytes[i]) << K.OpenGL << K.Rev << " vertex " << v;
		}
		// One line gives 2 vertices and the box's 12 edges give 24.
		EXPECT_EQ(L.Vertices.Num(), 2 + 24);
		// This batcher has no render interface, so nothing may be left pending when it goes out of
		// scope.
		L.Vertices.Empty();
	}
	GIsOpenGL = Saved;
	GIsOpenGLRevComps = SavedRev;
}

TEST(LineBatcher, ShapesAsLines)
{
	StartLines();
	FLineBatcher L(nullptr, 1);
	// A four-sided unit circle.
	L.DrawCircle(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FColor(0, 0, 0, 255), 1.f, 4);
	// Corners a quarter turn apart. The fifth repeats the first because the last segment closes
	// the circle.
	const FVector Circle[5] = {FVector(1, 0, 0), FVector(0, 1, 0), FVector(-1, 0, 0), FVector(0, -1, 0), FVector(1, 0, 0)};
	ASSERT_EQ(L.Vertices.Num(), 8);
	for (INT i = 0; i < 4; i++)
	{
		EXPECT_TRUE(Near(L.Vertices(2 * i).Position, Circle[i])) << i;
		EXPECT_TRUE(Near(L.Vertices(2 * i + 1).Position, Circle[i + 1])) << i;
	}
	L.Vertices.Empty();
	// A four-sided sphere: slices at +R (radius 0), +R/2, 0, -R/2, then four
	// great circles.
	L.DrawSphere(FVector(0, 0, 0), FColor(0, 0, 0, 255), 2.f, 4);
	// Eight circles of four segments, two vertices a segment.
	ASSERT_EQ(L.Vertices.Num(), 8 * 8);
	const FLOAT Heights[4] = {2.f, 1.f, 0.f, -1.f};
	for (INT s = 0; s < 4; s++)
	{
		const FLOAT Z = Heights[s];
		// A slice at height Z has radius sqrt(R * R - Z * Z): for R = 2 and Z = 1 that is about
		// 1.732. Vertex 8 * s is the first of slice s and lies along +X.
		const FLOAT R = std::sqrt(4.f - Z * Z);
		EXPECT_NEAR(L.Vertices(8 * s).Position.Z, Z, 1e-5f) << s;
		EXPECT_NEAR(L.Vertices(8 * s).Position.X, R, 1e-5f) << s;
	}
	// The great circles come after the 32 slice vertices, and each starts at the top of the
	// sphere.
	for (INT c = 4; c < 8; c++)
		EXPECT_NEAR(L.Vertices(8 * c).Position.Z, 2.f, 1e-5f) << c;
	L.Vertices.Empty();
	// Side counts are clamped; none draws nothing.
	L.DrawCircle(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FColor(0, 0, 0, 255), 1.f, 100000);
	EXPECT_EQ(L.Vertices.Num(), 2 * LINE_MAX_SIDES);
	L.Vertices.Empty();
	L.DrawSphere(FVector(0, 0, 0), FColor(0, 0, 0, 255), 1.f, 0);
	L.DrawCircle(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FColor(0, 0, 0, 255), 1.f, -3);
	EXPECT_EQ(L.Vertices.Num(), 0);
	// One plane: a square of side 524288 in it.
	FConvexVolume V;
	V.AddPlane(FPlane(0, 0, 1, 10));
	L.DrawConvexVolume(V, FColor(0, 0, 0, 255));
	ASSERT_EQ(L.Vertices.Num(), 8);
	for (INT i = 0; i < 8; i++)
	{
		EXPECT_NEAR(L.Vertices(i).Position.Z, 10.f, 1e-3f);
		// Half of 524288. The sign differs from corner to corner, so the magnitude is compared.
		EXPECT_NEAR(std::fabs(L.Vertices(i).Position.X), 262144.f, 1.f);
		EXPECT_NEAR(std::fabs(L.Vertices(i).Position.Y), 262144.f, 1.f);
	}
	L.Vertices.Empty();
}

TEST(TempLineBatcher, StayingLinesAreDrawnEveryFrame)
{
	StartLines();
	FTempLineBatcher T;
	FLineCapture RI;
	T.AddLine(FVector(0, 0, 0), FVector(1, 0, 0), FColor(255, 0, 0, 255));
	T.AddStayingLine(FVector(0, 0, 0), FVector(0, 1, 0), FColor(0, 255, 0, 255));
	T.AddBox(FBox(FVector(0, 0, 0), FVector(1, 1, 1)), FColor(0, 0, 255, 255));
	T.AddCircle(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FColor(0, 0, 0, 255), 1.f, 4);
	T.AddSphere(FVector(0, 0, 0), FColor(0, 0, 0, 255), 1.f, 4);
	T.Render(&RI, 1);
	// 50 lines: one plain, one staying, 12 box edges, 4 circle sides and 8 * 4 for the sphere.
	EXPECT_EQ(RI.Lines.size(), size_t(2 * (1 + 1 + 12 + 4 + 32)));
	RI.Lines.clear();
	T.Render(&RI, 1);
	// The first Render dropped everything but the staying line.
	ASSERT_EQ(RI.Lines.size(), 2u);
	EXPECT_TRUE(Near(RI.Lines[1].Position, FVector(0, 1, 0)));
	T.ClearStayingLines();
	RI.Lines.clear();
	const INT Calls = RI.Calls;
	T.Render(&RI, 1);
	EXPECT_EQ(RI.Calls, Calls) << "nothing held: no call";
	// A group takes at most MAX_ITEMS items a frame.
	for (INT i = 0; i < FTempLineBatcher::MAX_ITEMS + 5; i++)
		T.AddBox(FBox(FVector(0, 0, 0), FVector(1, 1, 1)), FColor(0, 0, 0, 255));
	// The five extra boxes are dropped, and their colours with them, so the two arrays stay the
	// same length.
	EXPECT_EQ(T.Boxes.Num(), INT(FTempLineBatcher::MAX_ITEMS));
	EXPECT_EQ(T.BoxColor.Num(), INT(FTempLineBatcher::MAX_ITEMS));
	T.EmptyFrame();
}
