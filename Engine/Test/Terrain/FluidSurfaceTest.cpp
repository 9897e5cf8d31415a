// Fluid surfaces: the wave step against an independent model of the
// equation on both grids, plings, clamped and border vertices, the
// one-second drawing rule, collision with the flat box, and the vertex and
// index data handed to a recording render interface.
#include "WorldTestSupport.h"
#include "ZrNullRenderInterface.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The equation, written out on doubles: neighbours as the grid defines
// them, the written buffer holding the heights of the step before.
struct FWaveModel
{
	INT W, H;
	UBOOL bHex;
	double S, C, K;
	std::vector<double> Cur, Prev;

	FWaveModel(INT InW, INT InH, UBOOL InHex, double InS, double InC, double InK)
	    : W(InW), H(InH), bHex(InHex), S(InS), C(InC), K(InK), Cur(InW * InH), Prev(InW * InH)
	{
	}
	void Step(double Dt)
	{
		std::vector<double> Next = Prev;
		for (INT y = 1; y < H - 1; y++)
			for (INT x = 1; x < W - 1; x++)
			{
				double Sum = Cur[x - 1 + y * W] + Cur[x + 1 + y * W];
				INT M = 2;
				if (bHex)
				{
					const INT L = (y % 2) ? x : x - 1;
					for (INT dy : {-1, 1})
						Sum += Cur[L + (y + dy) * W] + Cur[L + 1 + (y + dy) * W];
					M = 6;
				}
				else
				{
					Sum += Cur[x + (y - 1) * W] + Cur[x + (y + 1) * W];
					M = 4;
				}
				const double Lap = (Sum - M * Cur[x + y * W]) / (S * S);
				Next[x + y * W] = ((C * Dt) * (C * Dt) * Lap + 2 * Cur[x + y * W] - Prev[x + y * W]) * (1 - K * Dt);
			}
		Prev = Cur;
		Cur = Next;
	}
};

// Records the calls a surface's drawing makes, and the data it hands over.
class FFluidDrawRecorder : public FIgnoringRenderInterface
{
public:
	INT Pushes = 0, Pops = 0;
	std::vector<BYTE> Vertices, Indices;
	INT Stride = 0;
	struct FDraw
	{
		INT Type, First, Count, Min, Max;
	};
	std::vector<FDraw> Draws;

	void PushState() override { Pushes++; }
	void PopState() override { Pops++; }
	INT SetDynamicStream(EVertexShader, FVertexStream* Stream) override
	{
		Vertices.assign(Stream->GetSize(), 0);
		Stride = Stream->GetStride();
		Stream->GetStreamData(Vertices.data());
		return 0;
	}
	INT SetDynamicIndexBuffer(FIndexBuffer* Buffer, INT) override
	{
		Indices.assign(Buffer->GetSize(), 0);
		Buffer->GetContents(Indices.data());
		return 7;
	}
	void DrawPrimitive(EPrimitiveType Type, INT First, INT Count, INT Min, INT Max) override
	{
		Draws.push_back({INT(Type), First, Count, Min, Max});
	}
	_WORD Index(INT i) const
	{
		_WORD V;
		std::memcpy(&V, &Indices[2 * i], 2);
		return V;
	}
	FLOAT Float(INT Vertex, INT Word) const
	{
		FLOAT V;
		std::memcpy(&V, &Vertices[Vertex * 36 + Word * 4], 4);
		return V;
	}
	BYTE Byte(INT Vertex, INT At) const { return Vertices[Vertex * 36 + At]; }
};

class FluidSurfaceTest : public ZrWorldTest::FWorldTest
{
protected:
	AFluidSurfaceInfo* Make(INT Columns, INT Rows, UBOOL bHex = 0)
	{
		AFluidSurfaceInfo* F =
		    static_cast<AFluidSurfaceInfo*>(Level->SpawnActor(AFluidSurfaceInfo::StaticClass(), NAME_None, FVector(0, 0, 0)));
		EXPECT_NE(F, nullptr);
		if (!F)
			return nullptr;
		// The script defaults: full physics detail, unit draw scale.
		Info->PhysicsDetailLevel = 2;
		F->DrawScale = 1.f;
		F->DrawScale3D = FVector(1, 1, 1);
		F->ColumnCount = Columns;
		F->RowCount = Rows;
		F->GridShape = bHex ? FGT_Hexagonal : FGT_Square;
		F->VertexSpacing = 10.f;
		F->SurfaceZScale = 2.f;
		F->WaveSpeed = 40.f;
		F->WaveDamping = 0.5f;
		F->SimTimeScale = 1.f;
		F->StepsPerSecond = 50.f;
		F->AlphaLimit = 255;
		F->AlphaPerHeight = 10.f;
		F->SurfaceColor = FColor(10, 20, 30, 40);
		F->URepeat = F->VRepeat = 1.f;
		F->Init();
		return F;
	}
	static void Clamp(AFluidSurfaceInfo* F, INT X, INT Y)
	{
		const INT i = X + Y * F->ColumnCount;
		F->ClampBitmap(i >> 5) |= 1u << (i & 31);
	}
};
} // namespace

TEST_F(FluidSurfaceTest, WavesAgreeWithTheEquationOnBothGrids)
{
	for (UBOOL bHex : {0, 1})
	{
		SCOPED_TRACE(bHex ? "hexagonal" : "square");
		AFluidSurfaceInfo* F = Make(33, 33, bHex);
		ASSERT_NE(F, nullptr);
		FWaveModel M(33, 33, bHex, 10.0, 40.0, 0.5);
		// A pling at the vertex nearest the centre: Strength / rate goes into
		// the heights the next step reads.
		F->Pling(F->GetVertexPosWorld(16, 16), 100.f, 0.f);
		M.Cur[16 + 16 * 33] = 100.0 / 50.0;
		for (INT s = 0; s < 50; s++)
		{
			F->UpdateSimulation(1.f / 50.f);
			M.Step(1.0 / 50.0);
		}
		// The newest heights are the ones the next step reads.
		TArray<FLOAT>& Newest = F->NewestHeights();
		double MaxError = 0, MaxHeight = 0;
		for (INT i = 0; i < 33 * 33; i++)
		{
			MaxError = std::max(MaxError, std::fabs(Newest(i) - M.Cur[i]));
			MaxHeight = std::max(MaxHeight, std::fabs(M.Cur[i]));
		}
		EXPECT_LT(MaxError, 1e-5);
		EXPECT_GT(MaxHeight, 0.01);
		// Border vertices never move.
		for (INT x = 0; x < 33; x++)
			EXPECT_EQ(Newest(x), 0.f);
	}
}

TEST_F(FluidSurfaceTest, GridSizesAreClampedTo255)
{
	const struct
	{
		INT In, Out;
	} Cases[] = {{300, 255}, {-4, 0}, {255, 255}, {2, 2}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.In);
		AFluidSurfaceInfo* F = Make(C.In, 3);
		ASSERT_NE(F, nullptr);
		EXPECT_EQ(F->ColumnCount, C.Out);
		EXPECT_EQ(F->HeightsA.Num(), C.Out * 3);
		EXPECT_EQ(F->ClampBitmap.Num(), (C.Out * 3 + 31) / 32);
		// An empty surface simulates and draws nothing.
		F->UpdateSimulation(0.02f);
		FFluidDrawRecorder R;
		F->Render(nullptr, nullptr, nullptr, &R);
		EXPECT_EQ(R.Draws.size(), C.Out ? 1u : 0u);
	}
}

TEST_F(FluidSurfaceTest, PlingsReachTheVerticesInsideTheirRadius)
{
	AFluidSurfaceInfo* F = Make(21, 21);
	ASSERT_NE(F, nullptr);
	// A tiny radius: the nearest vertex only.
	F->Pling(F->GetVertexPosWorld(7, 8) + FVector(2, -3, 0), 50.f, 0.005f);
	TArray<FLOAT>& H = F->NewestHeights();
	for (INT i = 0; i < 21 * 21; i++)
		EXPECT_EQ(H(i), i == 7 + 8 * 21 ? 1.f : 0.f) << i;
	// Radius one spacing, right over a vertex: that vertex at full strength,
	// its four neighbours (at exactly one spacing) not at all.
	for (FLOAT& V : H)
		V = 0.f;
	F->Pling(F->GetVertexPosWorld(10, 10), 50.f, 10.f);
	EXPECT_FLOAT_EQ(H(10 + 10 * 21), 1.f);
	EXPECT_EQ(H(11 + 10 * 21), 0.f);
	EXPECT_EQ(H(10 + 11 * 21), 0.f);
	// Radius 1.5 spacings: the diagonal at sqrt 2 spacings gets its share.
	F->Pling(F->GetVertexPosWorld(10, 10), 50.f, 15.f);
	EXPECT_NEAR(H(11 + 11 * 21), appSqrt(225.f - 200.f) / 15.f, 1e-5f);
	// A huge radius stays on the grid.
	F->Pling(F->GetVertexPosWorld(10, 10), 1.f, 1e30f);
}

TEST_F(FluidSurfaceTest, ClampedAndBorderVerticesStayFlat)
{
	AFluidSurfaceInfo* F = Make(9, 9);
	ASSERT_NE(F, nullptr);
	Clamp(F, 4, 4);
	F->PlingVertex(4, 4, 100.f);
	F->PlingVertex(0, 3, 100.f);
	F->PlingVertex(8, 3, 100.f);
	F->PlingVertex(3, 3, 100.f);
	for (INT s = 0; s < 30; s++)
		F->UpdateSimulation(0.02f);
	for (TArray<FLOAT>* B : {&F->HeightsA, &F->HeightsB})
	{
		EXPECT_EQ((*B)(4 + 4 * 9), 0.f);
		for (INT i = 0; i < 9; i++)
		{
			EXPECT_EQ((*B)(i), 0.f);
			EXPECT_EQ((*B)(i * 9), 0.f);
			EXPECT_EQ((*B)(8 + i * 9), 0.f);
		}
	}
	EXPECT_NE(F->HeightsA(3 + 4 * 9), 0.f);
}

TEST_F(FluidSurfaceTest, AnUndrawnSurfaceNeitherAdvancesNorCatchesUp)
{
	AFluidSurfaceInfo* F = Make(9, 9);
	ASSERT_NE(F, nullptr);
	F->PlingVertex(4, 4, 100.f);
	Info->TimeSeconds = 10.f;
	F->LastDrawnTime = 9.5f;
	F->Tick(0.1f, LEVELTICK_All);
	const TArray<FLOAT> Before = F->NewestHeights();
	EXPECT_NE(Before(3 + 4 * 9), 0.f);
	// Two seconds undrawn: nothing moves, no time builds up.
	Info->TimeSeconds = 12.f;
	for (INT i = 0; i < 20; i++)
		F->Tick(0.1f, LEVELTICK_All);
	for (INT i = 0; i < 81; i++)
		ASSERT_EQ(F->NewestHeights()(i), Before(i));
	EXPECT_LT(F->PendingTime, 0.02f + 1e-6f);
	// Drawn again: one tick's worth of steps, not the missed two seconds.
	F->LastDrawnTime = 12.f;
	F->Tick(0.1f, LEVELTICK_All);
	EXPECT_LT(F->PendingTime, 0.02f + 1e-6f);
	EXPECT_NE(F->NewestHeights()(3 + 4 * 9), Before(3 + 4 * 9));
}

TEST_F(FluidSurfaceTest, HostileRatesSimulateNothingOrStayBounded)
{
	for (FLOAT Rate : {0.f, -1.f, 1e9f, NAN, INFINITY})
	{
		SCOPED_TRACE(Rate);
		AFluidSurfaceInfo* F = Make(17, 17);
		ASSERT_NE(F, nullptr);
		F->StepsPerSecond = Rate;
		F->PrewarmTime = 1e9f;
		F->NoiseRate = 1e30f;
		Info->TimeSeconds = 1.f;
		F->LastDrawnTime = 1.f;
		F->Tick(0.1f, LEVELTICK_All);
		F->Tick(1e30f, LEVELTICK_All);
		F->Pling(FVector(NAN, 0, 0), 1.f, 1.f);
		F->Pling(FVector(0, 0, 0), NAN, 1.f);
	}
	// An unstable wave speed: heights reset once they stop being finite.
	AFluidSurfaceInfo* F = Make(17, 17);
	ASSERT_NE(F, nullptr);
	F->WaveSpeed = 1e20f;
	F->PlingVertex(8, 8, 1e30f);
	Log->Clear();
	for (INT s = 0; s < 20; s++)
		F->UpdateSimulation(0.02f);
	for (INT i = 0; i < 17 * 17; i++)
		ASSERT_TRUE(std::isfinite(F->HeightsA(i)) && std::isfinite(F->HeightsB(i)));
	INT Warnings = 0;
	for (const std::string& L : Log->Lines)
		Warnings += L.find("heights left the finite range") != std::string::npos;
	EXPECT_EQ(Warnings, 1);
}

TEST_F(FluidSurfaceTest, CollidesAsItsFlatBox)
{
	AFluidSurfaceInfo* F = Make(11, 11);
	ASSERT_NE(F, nullptr);
	UPrimitive* P = F->GetPrimitive();
	ASSERT_NE(P, nullptr);
	EXPECT_EQ(P->UseCylinderCollision(F), 0);
	FCheckResult Hit;
	// 6 above the rest height: over the box's top (5).
	EXPECT_EQ(P->LineCheck(Hit, F, FVector(40, 0, 6), FVector(-40, 0, 6), FVector(0, 0, 0), 0, 0), 1);
	ASSERT_EQ(P->LineCheck(Hit, F, FVector(3, 4, -50), FVector(3, 4, 50), FVector(0, 0, 0), 0, 0), 0);
	EXPECT_EQ(Hit.Actor, F);
	EXPECT_NEAR(Hit.Location.Z, 5.f, 1e-3f);
	EXPECT_NEAR(Hit.Normal.Z, 1.f, 1e-5f);
	// A point check with an extent of 10 overlapping the box.
	ASSERT_EQ(P->PointCheck(Hit, F, FVector(0, 0, 12), FVector(10, 10, 10), 0), 0);
	EXPECT_EQ(Hit.Location, FVector(0, 0, 2));
	EXPECT_EQ(Hit.Normal, FVector(0, 0, 1));
	EXPECT_EQ(P->PointCheck(Hit, F, FVector(0, 0, 40), FVector(10, 10, 10), 0), 1);
}

TEST_F(FluidSurfaceTest, DrawsItsGridFromFreshStreams)
{
	// 2 x 2: 2 triangles from 4 border vertices, flat, alpha 0.
	AFluidSurfaceInfo* Small = Make(2, 2);
	ASSERT_NE(Small, nullptr);
	FFluidDrawRecorder R;
	Small->Render(nullptr, nullptr, nullptr, &R);
	ASSERT_EQ(R.Draws.size(), 1u);
	EXPECT_EQ(R.Draws[0].Count, 2);
	EXPECT_EQ(R.Draws[0].Max, 3);
	ASSERT_EQ(R.Vertices.size(), 4u * 36);
	for (INT v = 0; v < 4; v++)
	{
		EXPECT_EQ(R.Byte(v, 24 + 3), 0) << v;
		EXPECT_EQ(R.Float(v, 2), 0.f);
		EXPECT_EQ(R.Float(v, 5), 1.f);
	}
	EXPECT_EQ(R.Pushes, 1);
	EXPECT_EQ(R.Pops, 1);

	// C x R: DrawPrimitive(0, first, 2 (C - 1)(R - 1), 0, C R - 1).
	const INT C = 7, Rows = 5;
	AFluidSurfaceInfo* F = Make(C, Rows);
	ASSERT_NE(F, nullptr);
	F->PlingVertex(3, 2, 100.f);
	F->UpdateSimulation(0.02f);
	F->UpdateSimulation(0.02f);
	FFluidDrawRecorder D;
	F->Render(nullptr, nullptr, nullptr, &D);
	ASSERT_EQ(D.Draws.size(), 1u);
	EXPECT_EQ(D.Draws[0].Type, INT(PT_TriangleList));
	EXPECT_EQ(D.Draws[0].First, 7);
	EXPECT_EQ(D.Draws[0].Count, 2 * (C - 1) * (Rows - 1));
	EXPECT_EQ(D.Draws[0].Min, 0);
	EXPECT_EQ(D.Draws[0].Max, C * Rows - 1);
	EXPECT_EQ(D.Stride, 36);
	ASSERT_EQ(D.Indices.size(), size_t(12 * (C - 1) * (Rows - 1)));
	// The first quad of the square grid: (0,0) (1,1) (1,0) and (0,0) (0,1) (1,1).
	const _WORD First[6] = {0, _WORD(C + 1), 1, 0, _WORD(C), _WORD(C + 1)};
	for (INT k = 0; k < 6; k++)
		EXPECT_EQ(D.Index(k), First[k]) << k;
	// Vertex layout: position, normal, colour (B, G, R, A), U, V.
	const INT V = 3 + 2 * C;
	const TArray<FLOAT>& Drawn = F->DrawnHeights();
	EXPECT_FLOAT_EQ(D.Float(V, 0), F->GridOrigin.X + 3 * 10.f);
	EXPECT_FLOAT_EQ(D.Float(V, 1), F->GridOrigin.Y + 2 * 10.f);
	EXPECT_FLOAT_EQ(D.Float(V, 2), Drawn(V) * 2.f);
	EXPECT_FLOAT_EQ(D.Float(V, 5), 4.f * 10.f * 10.f);
	EXPECT_EQ(D.Byte(V, 24), 30);
	EXPECT_EQ(D.Byte(V, 25), 20);
	EXPECT_EQ(D.Byte(V, 26), 10);
	EXPECT_EQ(D.Byte(V, 27), F->VertexAlphas(V));
	EXPECT_FLOAT_EQ(D.Float(V, 7), 3.f / (C - 1));
	EXPECT_FLOAT_EQ(D.Float(V, 8), 2.f / (Rows - 1));
}

TEST_F(FluidSurfaceTest, LowPhysicsDetailDrawsOneFlatQuad)
{
	AFluidSurfaceInfo* F = Make(9, 9);
	ASSERT_NE(F, nullptr);
	Info->PhysicsDetailLevel = 0;
	F->PlingVertex(4, 4, 100.f);
	EXPECT_EQ(F->NewestHeights()(4 + 4 * 9), 0.f);
	FFluidDrawRecorder R;
	F->Render(nullptr, nullptr, nullptr, &R);
	Info->PhysicsDetailLevel = 2;
	ASSERT_EQ(R.Draws.size(), 1u);
	EXPECT_EQ(R.Draws[0].Count, 2);
	EXPECT_EQ(R.Draws[0].Max, 3);
	ASSERT_EQ(R.Vertices.size(), 144u);
	ASSERT_EQ(R.Indices.size(), 12u);
	const _WORD Quad[6] = {0, 3, 1, 0, 2, 3};
	for (INT k = 0; k < 6; k++)
		EXPECT_EQ(R.Index(k), Quad[k]);
	EXPECT_EQ(R.Float(3, 0), F->LocalBounds.Max.X);
	EXPECT_EQ(R.Float(3, 8), 1.f);
}
