// Coordinate frames of actors and brushes.
#include "ActorTestSupport.h"

using namespace ZrActorTest;

namespace
{
void ExpectNear(const FVector& A, const FVector& B, FLOAT Tolerance, const char* What)
{
	EXPECT_NEAR(A.X, B.X, Tolerance) << What;
	EXPECT_NEAR(A.Y, B.Y, Tolerance) << What;
	EXPECT_NEAR(A.Z, B.Z, Tolerance) << What;
}
// Treats the point as a row vector with a fourth component of 1: the first three rows turn and
// scale it, and the fourth row is the move.
FVector TransformByMatrix(const FVector& P, const FMatrix& M)
{
	return FVector(P.X * M.M[0][0] + P.Y * M.M[1][0] + P.Z * M.M[2][0] + M.M[3][0],
	               P.X * M.M[0][1] + P.Y * M.M[1][1] + P.Z * M.M[2][1] + M.M[3][1],
	               P.X * M.M[0][2] + P.Y * M.M[1][2] + P.Z * M.M[2][2] + M.M[3][2]);
}
// With row vectors the left matrix acts first, so Multiply(A, B) is A followed by B.
FMatrix Multiply(const FMatrix& A, const FMatrix& B)
{
	FMatrix R;
	for (INT i = 0; i < 4; i++)
		for (INT j = 0; j < 4; j++)
		{
			FLOAT Sum = 0.f;
			for (INT k = 0; k < 4; k++)
				Sum += A.M[i][k] * B.M[k][j];
			R.M[i][j] = Sum;
		}
	return R;
}
// A float in [Lo, Hi) from the engine's seeded stream.
FLOAT RandRange(FLOAT Lo, FLOAT Hi)
{
	return Lo + (Hi - Lo) * (FLOAT(appRand()) / 2147483648.f);
}
} // namespace

class FActorFramesTest : public FActorTest
{
};

TEST_F(FActorFramesTest, ZeroRotationFramesAreTheUnitFrameAtTheLocation)
{
	AActor* A = Spawn<AActor>();
	A->Location = FVector(10, -20, 30);
	A->DrawScale = 2.f;
	A->DrawScale3D = FVector(3, 4, 5);
	A->PrePivot = FVector(1, 1, 1);
	const FCoords L = A->ToLocal();
	EXPECT_EQ(L.Origin, FVector(10, -20, 30));
	EXPECT_EQ(L.XAxis, FVector(1, 0, 0));
	EXPECT_EQ(L.YAxis, FVector(0, 1, 0));
	EXPECT_EQ(L.ZAxis, FVector(0, 0, 1));
	const FCoords W = A->ToWorld();
	// The origin is the negated location because transforming a point subtracts the origin before
	// applying the axes: (1, 1, 1) - (-10, 20, -30) = (11, -19, 31).
	EXPECT_EQ(W.Origin, FVector(-10, 20, -30));
	EXPECT_EQ(W.XAxis, FVector(1, 0, 0));
	// Draw scale and pre-pivot take no part in the rigid frames.
	ExpectNear(FVector(11, -19, 31).TransformPointBy(L), FVector(1, 1, 1), 1e-5f, "to local");
	ExpectNear(FVector(1, 1, 1).TransformPointBy(W), FVector(11, -19, 31), 1e-5f, "to world");
}

TEST_F(FActorFramesTest, AnglesOnOneSineEntryGiveOneFrame)
{
	AActor* A = Spawn<AActor>();
	AActor* B = Spawn<AActor>();
	// The low two bits of an angle don't count: 4 and 7 both give 4 / 4 = 1, as 8 and 11 give 2.
	// Angles also wrap at 65536, so -16384 and 49152 are the same roll.
	const struct
	{
		FRotator A, B;
	} Cases[] = {
	    {FRotator(4, 8, 12), FRotator(7, 11, 15)},
	    {FRotator(65536, 0, 0), FRotator(0, 0, 0)},
	    {FRotator(0, 65536 + 16384, 0), FRotator(0, 16384, 0)},
	    {FRotator(0, 0, -16384), FRotator(0, 0, 49152)},
	};
	for (const auto& C : Cases)
	{
		A->Rotation = C.A;
		B->Rotation = C.B;
		EXPECT_TRUE(A->ToLocal() == B->ToLocal()) << C.A.Pitch << " " << C.A.Yaw << " " << C.A.Roll;
		EXPECT_TRUE(A->ToWorld() == B->ToWorld());
		const FMatrix MA = A->LocalToWorld(), MB = B->LocalToWorld();
		// A comparison of bytes, stricter than a tolerance: both rotations must lead to identical
		// values in the whole matrix.
		EXPECT_EQ(memcmp(&MA, &MB, sizeof(FMatrix)), 0);
	}
}

TEST_F(FActorFramesTest, RigidFramesInvertEachOther)
{
	AActor* A = Spawn<AActor>();
	A->Location = FVector(100, 200, -50);
	A->Rotation = FRotator(3000, 12000, -7000);
	const FVector P(5, -6, 7);
	ExpectNear(P.TransformPointBy(A->ToWorld()).TransformPointBy(A->ToLocal()), P, 1e-3f, "round trip");
	// The local X axis points along the rotation's X axis.
	const FVector Along = FVector(1, 0, 0).TransformPointBy(A->ToWorld()) - A->Location;
	// Transforming a point includes the move and transforming a vector doesn't. Taking the
	// location off the first must therefore give the second.
	ExpectNear(Along, FVector(1, 0, 0).TransformVectorBy(A->ToWorld()), 1e-4f, "axis");
}

TEST_F(FActorFramesTest, DrawingTransformRoundTripsForRandomActors)
{
	AActor* A = Spawn<AActor>();
	// A fixed seed makes every run use the same actors, so a failing n can be reproduced.
	appRandInit(12345);
	FLOAT Worst = 0.f;
	for (INT n = 0; n < 10000; n++)
	{
		A->Location = FVector(RandRange(-64, 64), RandRange(-64, 64), RandRange(-64, 64));
		A->Rotation = FRotator(appRand() & 0xFFFF, appRand() & 0xFFFF, appRand() & 0xFFFF);
		A->DrawScale = RandRange(0.5f, 2.f);
		// The scales keep away from zero so that the inverse exists. Together with DrawScale, an
		// axis is scaled by 0.5 * 0.75 = 0.375 at the least and 2 * 1.5 = 3 at the most.
		A->DrawScale3D = FVector(RandRange(0.75f, 1.5f), RandRange(0.75f, 1.5f), RandRange(0.75f, 1.5f));
		A->PrePivot = FVector(RandRange(-32, 32), RandRange(-32, 32), RandRange(-32, 32));
		// The two matrices should cancel out, so their product is compared with the identity. Only
		// the largest error is kept and checked once after the loop, instead of 160000 separate
		// checks.
		const FMatrix I = Multiply(A->LocalToWorld(), A->WorldToLocal());
		for (INT i = 0; i < 4; i++)
			for (INT j = 0; j < 4; j++)
			{
				const FLOAT Diff = I.M[i][j] - (i == j ? 1.f : 0.f);
				const FLOAT Err = Diff < 0.f ? -Diff : Diff;
				Worst = Err > Worst ? Err : Worst;
			}
		// The pre-pivot lands on the location.
		const FVector Pivot = TransformByMatrix(A->PrePivot, A->LocalToWorld());
		// Fatal, so a broken transform stops at the first bad actor instead of reporting
		// thousands.
		ASSERT_NEAR(Pivot.X, A->Location.X, 1e-3f) << n;
		ASSERT_NEAR(Pivot.Y, A->Location.Y, 1e-3f) << n;
		ASSERT_NEAR(Pivot.Z, A->Location.Z, 1e-3f) << n;
	}
	EXPECT_LE(Worst, 1e-4f);
}

TEST_F(FActorFramesTest, DrawingTransformScalesThenRotatesThenMoves)
{
	AActor* A = Spawn<AActor>();
	A->Location = FVector(10, 0, 0);
	A->Rotation = FRotator(0, 16384, 0); // a quarter turn of yaw
	A->DrawScale = 2.f;
	A->DrawScale3D = FVector(1, 1, 1);
	A->PrePivot = FVector(1, 0, 0);
	// (2,0,0) - pivot = (1,0,0), scaled (2,0,0), yawed to (0,2,0), moved.
	ExpectNear(TransformByMatrix(FVector(2, 0, 0), A->LocalToWorld()), FVector(10, 2, 0), 1e-5f, "local to world");
	ExpectNear(TransformByMatrix(FVector(10, 2, 0), A->WorldToLocal()), FVector(2, 0, 0), 1e-5f, "world to local");
	// A zero scale gives infinities, nothing more.
	A->DrawScale = 0.f;
	// The inverse has to divide by the scale, which is zero here. The check asks only that the
	// call returns and that the diagonal isn't all zero.
	const FMatrix M = A->WorldToLocal();
	EXPECT_FALSE(FVector(M.M[0][0], M.M[1][1], M.M[2][2]).IsZero());
}

TEST_F(FActorFramesTest, BrushFramesHonourThePrePivot)
{
	ABrush* B = Spawn<ABrush>();
	const FRotator Rotations[] = {FRotator(0, 0, 0), FRotator(1000, 20000, -3000), FRotator(16384, 0, 0)};
	for (const FRotator& R : Rotations)
	{
		B->Location = FVector(50, 60, 70);
		B->Rotation = R;
		B->PrePivot = FVector(8, -4, 2);
		// Set to show that the brush frames ignore it: with a factor of 3 in play the distances
		// below would no longer fit.
		B->DrawScale = 3.f;
		// The pre-pivot is the point of the brush that sits at its location, whatever the
		// rotation, because it is taken off before the turn.
		ExpectNear(FVector(8, -4, 2).TransformPointBy(B->ToWorld()), FVector(50, 60, 70), 1e-3f, "pivot to location");
		ExpectNear(FVector(50, 60, 70).TransformPointBy(B->ToLocal()), FVector(8, -4, 2), 1e-3f, "location to pivot");
		// The actor frames ignore the pre-pivot.
		const FCoords ActorWorld = B->AActor::ToWorld();
		// The qualified call above bypasses the brush's own version. In that frame the local
		// origin lands on the location, where the brush frame puts the pre-pivot.
		ExpectNear(FVector(0, 0, 0).TransformPointBy(ActorWorld), FVector(50, 60, 70), 1e-3f, "actor frame");
	}
}
