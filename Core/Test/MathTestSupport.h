// Helpers of the math tests.
#pragma once

#include "ZrMath.h"

#include <gtest/gtest.h>

namespace ZrMathTest
{
inline void ExpectVectorNear(const FVector& Expected, const FVector& Actual, FLOAT Tolerance = 1e-5f)
{
	EXPECT_NEAR(Expected.X, Actual.X, Tolerance);
	EXPECT_NEAR(Expected.Y, Actual.Y, Tolerance);
	EXPECT_NEAR(Expected.Z, Actual.Z, Tolerance);
}
} // namespace ZrMathTest
