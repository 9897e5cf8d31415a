// An interaction's projection natives on a headless viewport: the point the
// camera looks at is the canvas centre, and a canvas point deprojects to a
// unit direction.
#include "NativeCallSupport.h"
#include "Object/HeadlessClient.h"

#include <gtest/gtest.h>

using namespace ZrHeadless;
using ZrNativeCall::CallNative;

TEST(InteractionProjection, TheLookedAtPointIsTheCanvasCentreAndRaysHaveLengthOne)
{
	FHeadlessSetup S;
	S.Viewport->SizeX = 640;
	S.Viewport->SizeY = 480;
	UInteraction* I = ConstructObject<UInteraction>(UInteraction::StaticClass(), S.Viewport);
	I->OwnerViewport = S.Viewport;
	// The camera at the origin looking along +X, given to the natives.
	auto ToScreen = [&](const FVector& P)
	{
		return CallNative<FVector>(I, &UInteraction::execWorldToScreen,
		                           [&](FScriptAssembler& A)
		                           { A.VectorConst(P.X, P.Y, P.Z).VectorConst(0, 0, 0).RotationConst(0, 0, 0); });
	};
	auto ToWorld = [&](FLOAT X, FLOAT Y)
	{
		return CallNative<FVector>(I, &UInteraction::execScreenToWorld,
		                           [&](FScriptAssembler& A)
		                           { A.VectorConst(X, Y, 0).VectorConst(0, 0, 0).RotationConst(0, 0, 0); });
	};
	// The canvas centre: devices other than OpenGL sample pixel centres
	// half a pixel further in.
	const FLOAT Half = GIsOpenGL ? 0.f : 0.5f;
	const FLOAT CX = 320.f + Half, CY = 240.f + Half;
	for (const FLOAT Distance : {100.f, 500.f, 5000.f})
	{
		const FVector Centre = ToScreen(FVector(Distance, 0, 0));
		EXPECT_NEAR(Centre.X, CX, 0.05f) << Distance;
		EXPECT_NEAR(Centre.Y, CY, 0.05f) << Distance;
	}
	// Right of the view is right on the canvas, above it higher up.
	EXPECT_GT(ToScreen(FVector(500, 100, 0)).X, CX + 1.f);
	EXPECT_LT(ToScreen(FVector(500, 0, 100)).Y, CY - 1.f);

	for (const FVector& P : {FVector(CX, CY, 0), FVector(0, 0, 0), FVector(639, 479, 0), FVector(10, 400, 0)})
	{
		const FVector Dir = ToWorld(P.X, P.Y);
		EXPECT_NEAR(Dir.Size(), 1.f, 1e-4f) << P.X << "," << P.Y;
		EXPECT_GT(Dir.X, 0.f);
	}
	const FVector Ahead = ToWorld(CX, CY);
	EXPECT_NEAR(Ahead.X, 1.f, 1e-3f);
	EXPECT_NEAR(Ahead.Y, 0.f, 1e-3f);
	EXPECT_NEAR(Ahead.Z, 0.f, 1e-3f);

	// Without a viewport controller both answer zero.
	S.Viewport->Actor = nullptr;
	EXPECT_EQ(ToScreen(FVector(500, 0, 0)), FVector(0, 0, 0));
	EXPECT_EQ(ToWorld(CX, CY), FVector(0, 0, 0));
	S.Viewport->Actor = S.Controller;
}
