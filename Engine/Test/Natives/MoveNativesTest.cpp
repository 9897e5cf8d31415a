// The movement, placement and trace natives, run through assembled
// bytecode on test-class actors in the box room (walls at +-512 in X and Y,
// floor and ceiling at +-256).
#include "NativesTestSupport.h"

#include <cmath>

using namespace ZrNativesTest;

namespace
{
void ExpectNear(const FVector& A, const FVector& B, FLOAT Tol, const char* What)
{
	EXPECT_NEAR(A.X, B.X, Tol) << What;
	EXPECT_NEAR(A.Y, B.Y, Tol) << What;
	EXPECT_NEAR(A.Z, B.Z, Tol) << What;
}

class MoveNativesTest : public FNativesTest
{
protected:
	// Calls a by-name native of one actor parameter (or a vector/rotator
	// argument from Vec/Rot) and answers bResult.
	UBOOL CallBool(AActor* Obj, const TCHAR* Row, const std::function<void(FScriptAssembler&)>& Args)
	{
		UFunction* F = ByName(Obj->GetClass(), Row);
		Run(Obj, [&](FScriptAssembler& A) {
			A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, NA->bResult).FinalFunction(F);
			Args(A);
			A.EndParms();
		});
		return BoolVar(Obj, NA->bResult);
	}
	UBOOL CallNumbered(AActor* Obj, INT Number, const std::function<void(FScriptAssembler&)>& Args)
	{
		Run(Obj, [&](FScriptAssembler& A) {
			A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, NA->bResult).Native(Number);
			Args(A);
			A.EndParms();
		});
		return BoolVar(Obj, NA->bResult);
	}
	// Trace with the given optional operands (null: left out); answers the
	// actor hit.
	AActor* Trace(AActor* Obj, FNtClass& C, const FVector& End, const FVector* Start, const UBOOL* bActors,
	              const FVector* Extent, UBOOL bMaterial = 1)
	{
		Run(Obj, [&](FScriptAssembler& A) {
			A.Token(EX_Let).InstanceVar(C.Found).Native(277).InstanceVar(C.HitLoc).InstanceVar(C.HitNorm);
			A.VectorConst(End.X, End.Y, End.Z);
			if (Start)
				A.VectorConst(Start->X, Start->Y, Start->Z);
			else
				A.Nothing();
			if (bActors)
				A.Token(*bActors ? EX_True : EX_False);
			else
				A.Nothing();
			if (Extent)
				A.VectorConst(Extent->X, Extent->Y, Extent->Z);
			else
				A.Nothing();
			if (bMaterial)
				A.InstanceVar(C.HitMat);
			else
				A.Nothing();
			A.EndParms();
		});
		return Var<AActor*>(Obj, C.Found);
	}
};
} // namespace

TEST_F(MoveNativesTest, RelativeLocationTable)
{
	// Base at (100, 0, 0) yawed a quarter turn: (10, 0, 0) in its frame is
	// (0, 10, 0) in the world.
	AActor* Base = PlaceActor(FVector(100, 0, 0), 0);
	Base->Rotation = FRotator(0, 16384, 0);
	AActor* Obj = Caller(FVector(0, 0, 0));
	Obj->SetBase(Base, FVector(0, 0, 1), 1);
	auto Offset = [&](FLOAT X, FLOAT Y, FLOAT Z) {
		return [=](FScriptAssembler& A) { A.VectorConst(X, Y, Z); };
	};
	EXPECT_TRUE(CallBool(Obj, TEXT("intAActorexecSetRelativeLocation"), Offset(10, 0, 0)));
	ExpectNear(Obj->Location, FVector(100, 10, 0), 0.01f, "teleported into the base's frame");
	ExpectNear(Obj->RelativeLocation, FVector(0, 10, 0), 0.01f, "world-axis offset");

	// A bone attachment only stores the offset, even one inside a wall.
	Obj->AttachmentBone = FName(TEXT("Head"));
	EXPECT_TRUE(CallBool(Obj, TEXT("intAActorexecSetRelativeLocation"), Offset(5000, 0, 0)));
	ExpectNear(Obj->Location, FVector(100, 10, 0), 0.01f, "bone attachment does not move");
	ExpectNear(Obj->RelativeLocation, FVector(5000, 0, 0), 0.f, "bone offset stored");
	Obj->AttachmentBone = NAME_None;

	// Without base and bone: false, nothing moves.
	AActor* Loose = Caller(FVector(-50, 0, 0));
	EXPECT_FALSE(CallBool(Loose, TEXT("intAActorexecSetRelativeLocation"), Offset(10, 0, 0)));
	ExpectNear(Loose->Location, FVector(-50, 0, 0), 0.f, "no base, no move");

	// Hostile offsets: refused, the actor stays.
	const FLOAT NaN = std::nanf("");
	const FVector Before = Obj->Location;
	EXPECT_FALSE(CallBool(Obj, TEXT("intAActorexecSetRelativeLocation"), Offset(NaN, 0, 0)));
	EXPECT_FALSE(CallBool(Obj, TEXT("intAActorexecSetRelativeLocation"), Offset(INFINITY, 0, 1e30f)));
	ExpectNear(Obj->Location, Before, 0.f, "hostile offset refused");
}

TEST_F(MoveNativesTest, RelativeRotationTable)
{
	AActor* Base = PlaceActor(FVector(100, 0, 0), 0);
	AActor* Obj = Caller(FVector(0, 0, 0));
	auto Rot = [](INT P, INT Y, INT R) { return [=](FScriptAssembler& A) { A.RotationConst(P, Y, R); }; };
	const struct
	{
		const char* Name;
		AActor* BaseActor;
		FRotator BaseRotation, Relative, Expected;
	} Cases[] = {
	    {"no base acts as SetRotation", nullptr, FRotator(0, 0, 0), FRotator(100, 200, 300), FRotator(100, 200, 300)},
	    {"base of zero rotation", Base, FRotator(0, 0, 0), FRotator(0, 8192, 0), FRotator(0, 8192, 0)},
	    {"base yawed a quarter turn", Base, FRotator(0, 16384, 0), FRotator(0, 0, 0), FRotator(0, 16384, 0)},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Obj->SetBase(C.BaseActor, FVector(0, 0, 1), 1);
		Base->Rotation = C.BaseRotation;
		EXPECT_TRUE(CallBool(Obj, TEXT("intAActorexecSetRelativeRotation"), Rot(C.Relative.Pitch, C.Relative.Yaw,
		                                                                         C.Relative.Roll)));
		EXPECT_NEAR(Obj->Rotation.Pitch, C.Expected.Pitch, 8);
		EXPECT_NEAR(Obj->Rotation.Yaw & 65535, C.Expected.Yaw & 65535, 8);
		EXPECT_NEAR(Obj->Rotation.Roll, C.Expected.Roll, 8);
	}
	// Without a base the result equals SetRotation's.
	Obj->SetBase(nullptr, FVector(0, 0, 1), 1);
	EXPECT_TRUE(CallNumbered(Obj, 299, Rot(0, 1234, 0)));
	EXPECT_EQ(Obj->Rotation, FRotator(0, 1234, 0));

	// The rigid transform: refreshed for a non-blocking rigid attachment,
	// left alone for a blocking one.
	Obj->SetBase(Base, FVector(0, 0, 1), 1);
	Base->Rotation = FRotator(0, 0, 0);
	Obj->bRigidAttach = 1;
	for (UBOOL bBlocking : {0, 1})
	{
		SCOPED_TRACE(bBlocking ? "blocking" : "not blocking");
		Obj->bBlockActors = bBlocking;
		for (INT i = 0; i < 4; i++)
			for (INT j = 0; j < 4; j++)
				Obj->HardAttachMatrix.M[i][j] = FLOAT(i * 4 + j);
		CallBool(Obj, TEXT("intAActorexecSetRelativeRotation"), Rot(0, 16384, 0));
		if (bBlocking)
			EXPECT_EQ(Obj->HardAttachMatrix.M[0][1], 1.f);
		else
		{
			// Yaw a quarter turn: X axis (0, 1, 0), Y axis (-1, 0, 0).
			EXPECT_NEAR(Obj->HardAttachMatrix.M[0][0], 0.f, 1e-3f);
			EXPECT_NEAR(Obj->HardAttachMatrix.M[0][1], 1.f, 1e-3f);
			EXPECT_NEAR(Obj->HardAttachMatrix.M[1][0], -1.f, 1e-3f);
			EXPECT_EQ(Obj->HardAttachMatrix.M[0][3], 0.f);
			EXPECT_EQ(Obj->HardAttachMatrix.M[3][0], 12.f); // translation kept
			EXPECT_EQ(Obj->HardAttachMatrix.M[3][3], 1.f);
		}
	}
}

TEST_F(MoveNativesTest, MoveSetLocationSetRotation)
{
	AActor* Obj = Caller(FVector(0, 0, 0), WF_CollideWorld);
	auto Vec = [](FLOAT X, FLOAT Y, FLOAT Z) { return [=](FScriptAssembler& A) { A.VectorConst(X, Y, Z); }; };
	const FLOAT NaN = std::nanf("");
	const struct
	{
		const char* Name;
		INT Number;
		FVector Arg;
		INT Expected; // -1: not checked
		FVector Where;
	} Cases[] = {
	    {"Move in the open", 266, FVector(10, 0, 0), 1, FVector(10, 0, 0)},
	    {"Move with NaN", 266, FVector(NaN, 0, 0), 0, FVector(10, 0, 0)},
	    {"Move with a huge delta stops at the wall", 266, FVector(1e30f, 0, 0), -1, FVector(0, 0, 0)},
	    {"SetLocation in the room", 267, FVector(-100, 50, 0), 1, FVector(-100, 50, 0)},
	    {"SetLocation into the wall fits the actor beside it", 267, FVector(512, 0, 0), 1, FVector(490, 0, 0)},
	    {"SetLocation deep outside the room", 267, FVector(2000, 0, 0), 0, FVector(490, 0, 0)},
	    {"SetLocation with infinity", 267, FVector(INFINITY, 0, 0), 0, FVector(490, 0, 0)},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const UBOOL Result = CallNumbered(Obj, C.Number, Vec(C.Arg.X, C.Arg.Y, C.Arg.Z));
		if (C.Expected >= 0)
		{
			EXPECT_EQ(Result, C.Expected);
		}
		if (C.Arg.X < 1e29f)
			ExpectNear(Obj->Location, C.Where, 0.01f, C.Name);
		else
		{
			EXPECT_LT(Obj->Location.X, 512.f - Obj->CollisionRadius + 0.01f);
			Obj->Location = FVector(10, 0, 0);
		}
	}
	EXPECT_TRUE(CallNumbered(Obj, 299, [](FScriptAssembler& A) { A.RotationConst(0, 4096, 0); }));
	EXPECT_EQ(Obj->Rotation, FRotator(0, 4096, 0));
}

TEST_F(MoveNativesTest, BaseOwnerAndBones)
{
	AActor* Obj = Caller(FVector(0, 0, 0));
	AActor* Other = Caller(FVector(50, 0, 0));
	Var<AActor*>(Obj, NA->Other) = Other;
	auto OtherArg = [&](FScriptAssembler& A) { A.InstanceVar(NA->Other); };

	// AttachToBone with bone None: the whole actor, no mesh needed.
	Run(Obj, [&](FScriptAssembler& A) {
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, NA->bResult).FinalFunction(
		    ByName(Obj->GetClass(), TEXT("intAActorexecAttachToBone")));
		A.InstanceVar(NA->Other).NameConst(NAME_None).EndParms();
	});
	EXPECT_TRUE(BoolVar(Obj, NA->bResult));
	EXPECT_EQ(Other->Base, Obj);
	EXPECT_EQ(Other->AttachmentBone, NAME_None);
	// Joined: the attachment to its base, not the base to it.
	Var<AActor*>(Other, NA->Other) = Obj;
	EXPECT_TRUE(CallBool(Other, TEXT("intAActorexecIsJoinedTo"), OtherArg));
	EXPECT_FALSE(CallBool(Obj, TEXT("intAActorexecIsJoinedTo"), OtherArg));
	EXPECT_TRUE(CallBool(Obj, TEXT("intAActorexecIsJoinedTo"), [](FScriptAssembler& A) { A.Self(); }));

	// A named bone on an actor without a mesh: false.
	Run(Obj, [&](FScriptAssembler& A) {
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, NA->bResult).FinalFunction(
		    ByName(Obj->GetClass(), TEXT("intAActorexecAttachToBone")));
		A.InstanceVar(NA->Other).NameConst(FName(TEXT("Head"))).EndParms();
	});
	EXPECT_FALSE(BoolVar(Obj, NA->bResult));
	EXPECT_FALSE(CallBool(Obj, TEXT("intAActorexecDetachFromBone"), [](FScriptAssembler& A) { A.NoObject(); }));

	// SetBase None detaches; SetBase with an actor and the floor left out.
	Run(Other, [&](FScriptAssembler& A) { A.Native(298).NoObject().Nothing().EndParms(); });
	EXPECT_EQ(Other->Base, nullptr);
	EXPECT_FALSE(CallBool(Other, TEXT("intAActorexecIsJoinedTo"), OtherArg));
	Run(Other, [&](FScriptAssembler& A) { A.Native(298).InstanceVar(NA->Other).Nothing().EndParms(); });
	EXPECT_EQ(Other->Base, Obj);

	// SetOwner, and the loop it refuses.
	Run(Other, [&](FScriptAssembler& A) { A.Native(272).InstanceVar(NA->Other).EndParms(); });
	EXPECT_EQ(Other->Owner, Obj);
	Run(Obj, [&](FScriptAssembler& A) { A.Native(272).InstanceVar(NA->Other).EndParms(); });
	EXPECT_EQ(Obj->Owner, nullptr);
}

TEST_F(MoveNativesTest, TraceTable)
{
	AActor* Obj = Caller(FVector(0, 0, 0), WF_Solid);
	APawn* Pawn = Place<APawn>(APawn::StaticClass(), FVector(200, 0, 0), WF_Solid);
	ASSERT_NE(Pawn, nullptr);
	const FVector ToWall(1000, 0, 0), Up(0, 0, 100), Zero(0, 0, 0), Box(10, 10, 10);
	const UBOOL True = 1, False = 0;
	const FVector Garbage(1, 2, 3);
	const struct
	{
		const char* Name;
		FVector End;
		const FVector* Start;
		const UBOOL* bActors;
		const FVector* Extent;
		AActor* Expected; // null: the level info or none, below
		UBOOL bHitsLevel;
		FLOAT HitX;
	} Cases[] = {
	    {"with actors hits the pawn", ToWall, nullptr, &True, nullptr, Pawn, 0, 180.f},
	    {"without actors passes the pawn", ToWall, nullptr, &False, nullptr, nullptr, 1, 512.f},
	    {"left out: the caller's bCollideActors", ToWall, nullptr, nullptr, nullptr, Pawn, 0, 180.f},
	    {"a box stops earlier", ToWall, nullptr, &True, &Box, Pawn, 0, 170.f},
	    {"a miss", Up, nullptr, &True, nullptr, nullptr, 0, 0.f},
	    {"from a start beyond the pawn", ToWall, &Up, &True, nullptr, nullptr, 1, 512.f},
	};
	(void)Zero;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Var<FVector>(Obj, NA->HitLoc) = Garbage;
		Var<FVector>(Obj, NA->HitNorm) = Garbage;
		Var<UObject*>(Obj, NA->HitMat) = Obj;
		FVector Start = C.Start ? *C.Start : FVector(0, 0, 0);
		// "from a start beyond the pawn" starts at (0, 0, 100): above it.
		AActor* Hit = Trace(Obj, *NA, C.End, C.Start ? &Start : nullptr, C.bActors, C.Extent);
		if (C.Expected)
			EXPECT_EQ(Hit, C.Expected);
		else if (C.bHitsLevel)
			EXPECT_EQ(Hit, Info);
		else
		{
			EXPECT_EQ(Hit, nullptr);
			EXPECT_EQ(Var<FVector>(Obj, NA->HitLoc), FVector(0, 0, 0));
			EXPECT_EQ(Var<FVector>(Obj, NA->HitNorm), FVector(0, 0, 0));
		}
		if (Hit)
		{
			EXPECT_NEAR(Var<FVector>(Obj, NA->HitLoc).X, C.HitX, 2.f);
			EXPECT_NEAR(Var<FVector>(Obj, NA->HitNorm).X, -1.f, 1e-3f);
		}
		EXPECT_EQ(Var<UObject*>(Obj, NA->HitMat), nullptr);
	}
	// Without the material variable the trace still runs.
	EXPECT_EQ(Trace(Obj, *NA, ToWall, nullptr, &True, nullptr, 0), Pawn);
	// Hostile ends: no hit, no crash.
	const FVector NaNEnd(std::nanf(""), 0, 0), Huge(1e38f, -1e38f, 1e38f);
	EXPECT_EQ(Trace(Obj, *NA, NaNEnd, nullptr, &True, nullptr), nullptr);
	Trace(Obj, *NA, Huge, nullptr, &True, &Huge);
}

TEST_F(MoveNativesTest, ControllerTracesFromItsPawn)
{
	APawn* Pawn = Place<APawn>(APawn::StaticClass(), FVector(200, 0, 0), WF_Solid);
	AActor* Ctrl = Caller(FVector(0, 0, 0), 0, NC);
	const UBOOL True = 1;
	// The line passes through the controller's own pawn, or starts inside
	// it: never the answer.
	static_cast<AController*>(Ctrl)->Pawn = Pawn;
	EXPECT_EQ(Trace(Ctrl, *NC, FVector(1000, 0, 0), nullptr, &True, nullptr), Info);
	const FVector Inside(200, 0, 0);
	EXPECT_EQ(Trace(Ctrl, *NC, FVector(1000, 0, 0), &Inside, &True, nullptr), Info);
	// Without a pawn the controller itself is the source.
	static_cast<AController*>(Ctrl)->Pawn = nullptr;
	EXPECT_EQ(Trace(Ctrl, *NC, FVector(1000, 0, 0), nullptr, &True, nullptr), Pawn);
}

TEST_F(MoveNativesTest, FastTraceAndTraceThisActor)
{
	AActor* Obj = Caller(FVector(0, 0, 0), WF_Solid);
	Place<APawn>(APawn::StaticClass(), FVector(200, 0, 0), WF_Solid);
	auto Fast = [&](const FVector& End) {
		return CallNumbered(Obj, 548, [=](FScriptAssembler& A) { A.VectorConst(End.X, End.Y, End.Z).Nothing(); });
	};
	EXPECT_TRUE(Fast(FVector(400, 0, 0)));   // through the pawn
	EXPECT_FALSE(Fast(FVector(1000, 0, 0))); // into the wall
	EXPECT_TRUE(Fast(FVector(std::nanf(""), 0, 0)));

	// TraceThisActor: false exactly when the line touches the actor.
	AActor* Target = Caller(FVector(100, 100, 0), WF_Solid);
	auto ThisActor = [&](const FVector& Start, const FVector& End) {
		Var<FVector>(Target, NA->HitLoc) = FVector(7, 7, 7);
		return CallBool(Target, TEXT("intAActorexecTraceThisActor"), [&](FScriptAssembler& A) {
			A.InstanceVar(NA->HitLoc).InstanceVar(NA->HitNorm);
			A.VectorConst(End.X, End.Y, End.Z).VectorConst(Start.X, Start.Y, Start.Z).Nothing();
		});
	};
	// Without a primitive (no engine cylinder here): true, outs untouched.
	ASSERT_EQ(Target->GetPrimitive(), nullptr);
	EXPECT_TRUE(ThisActor(FVector(0, 100, 0), FVector(200, 100, 0)));
	EXPECT_EQ(Var<FVector>(Target, NA->HitLoc), FVector(7, 7, 7));
	// A plain primitive answers with the actor's cylinder.
	Target->AntiPortal = ConstructObject<UPrimitive>(UPrimitive::StaticClass(), Pkg);
	EXPECT_FALSE(ThisActor(FVector(0, 100, 0), FVector(200, 100, 0)));
	EXPECT_NEAR(Var<FVector>(Target, NA->HitLoc).X, 80.f, 1.f);
	EXPECT_TRUE(ThisActor(FVector(0, 0, 0), FVector(200, 0, 0)));
	EXPECT_TRUE(ThisActor(FVector(0, 0, 0), FVector(std::nanf(""), 0, 0)));
	Target->AntiPortal = nullptr;
}

TEST_F(MoveNativesTest, TouchHandlerEndingItsTouch)
{
	// The Touch event of the test class moves the actor by Goal: far
	// away, the touch it was told of has already ended.
	const DWORD Touching = WF_CollideActors | WF_ExtentChecks;
	AActor* Mover = Caller(FVector(0, 0, 0), Touching);
	AActor* Other = PlaceActor(FVector(10, 0, 0), Touching);
	Var<FVector>(Mover, NA->Goal) = FVector(300, 300, 0);
	EXPECT_FALSE(TouchTo(Mover, Other));
	EXPECT_TRUE(BoolVar(Mover, NA->bResult));
	EXPECT_EQ(Mover->TouchingActors.FindItemIndex(Other), INDEX_NONE);
	EXPECT_EQ(Other->TouchingActors.FindItemIndex(Mover), INDEX_NONE);
	// A Goal of no length keeps the touch.
	AActor* Stayer = Caller(FVector(-200, 0, 0), Touching);
	AActor* Near = PlaceActor(FVector(-190, 0, 0), Touching);
	Var<FVector>(Stayer, NA->Goal) = FVector(0, 0, 0);
	EXPECT_TRUE(TouchTo(Stayer, Near));
}
