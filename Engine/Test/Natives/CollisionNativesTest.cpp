// The collision and drawing setters, the volume test and the render
// bounding sphere, called as script calls them, with the level's collision
// structure counting what is filed and taken out.
#include "NativesTestSupport.h"

#include <cmath>

using namespace ZrNativesTest;

namespace
{
// Calls an actor's collision and drawing setters through script code and checks the actor's
// fields, the touch events sent and how often the actor was filed in the level's collision
// structure. The fixture swaps in a counting structure after the base set-up, and a script warning
// is found by reading the log. A typical step calls Quiet to clear the counters and event flags,
// runs one native, then compares; the state left by one step is often the start of the next, so
// the order inside a test matters. The last tests check bounding spheres and a volume's
// containment test instead.
class CollisionNativesTest : public FNativesTest
{
protected:
	FCountingCollisionHash* Hash = nullptr;

	void SetUp() override
	{
		FNativesTest::SetUp();
		// Has to follow the base SetUp, because the counting structure is installed into the
		// Level.
		Hash = FCountingCollisionHash::Install(Level);
	}

	// Counts since the last Log->Clear; Quiet does not empty the log, so warnings add up over
	// several steps unless a test clears it.
	INT Warnings() const
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			if (L.rfind("ScriptWarning: ", 0) == 0)
				N++;
		return N;
	}
	// A colliding test actor at the origin touching a colliding actor
	// beside it.
	AActor* TouchingPair(AActor*& Other)
	{
		AActor* A = Caller(FVector(0, 0, 0), WF_CollideActors | WF_ExtentChecks);
		Other = PlaceActor(FVector(10, 0, 0), WF_CollideActors | WF_ExtentChecks);
		// The touch is started by hand, so a test can watch it end without first having to turn
		// collision on.
		A->BeginTouch(Other);
		EXPECT_EQ(A->TouchingActors.FindItemIndex(Other), 0);
		return A;
	}
	// Leaves the touch list and the collision flags alone; only the traces of earlier calls go, so
	// what is seen afterwards comes from the next native.
	void Quiet(AActor* A)
	{
		Hash->Reset();
		A->bRepDirty = 0;
		Var<BITFIELD>(A, NA->bResult) = 0;
		Var<BITFIELD>(A, NA->bUnTouched) = 0;
	}
	void SetCollision(AActor* A, std::initializer_list<INT> Flags)
	{
		// -1: the argument left out.
		EXPECT_TRUE(CallNative(A, A, NativeOf(262),
		                       [&](FScriptAssembler& S)
		                       {
			                       // An empty list writes no argument, while -1 writes an explicit
			                       // Nothing in that place; the tests use both forms of leaving an
			                       // argument out.
			                       for (INT F : Flags)
				                       if (F < 0)
					                       S.Nothing();
				                       else if (F)
					                       S.True();
				                       else
					                       S.False();
		                       },
		                       nullptr));
	}
};
} // namespace

TEST_F(CollisionNativesTest, SetCollisionRefilesAndTouchesAsTheFlagsChange)
{
	AActor* Other = nullptr;
	AActor* A = TouchingPair(Other);

	// No arguments: both flags kept, the actor refiled, its touches kept.
	Quiet(A);
	SetCollision(A, {});
	// One removal and one add, even though neither flag changed.
	EXPECT_EQ(Hash->Removes, 1);
	EXPECT_EQ(Hash->Adds, 1);
	EXPECT_TRUE(A->bCollideActors);
	EXPECT_EQ(A->TouchingActors.FindItemIndex(Other), 0);
	EXPECT_FALSE(BoolVar(A, NA->bUnTouched)) << "no UnTouch";
	EXPECT_FALSE(BoolVar(A, NA->bResult)) << "no Touch";
	EXPECT_TRUE(A->bRepDirty);

	// Off: every touch ends, the actor leaves the structure.
	Quiet(A);
	SetCollision(A, {0});
	EXPECT_FALSE(A->bCollideActors);
	EXPECT_EQ(A->TouchingActors.Num(), 0);
	EXPECT_TRUE(BoolVar(A, NA->bUnTouched));
	EXPECT_EQ(Hash->Removes, 1);
	EXPECT_EQ(Hash->Adds, 0);

	// On: touches begin with what overlaps.
	Quiet(A);
	SetCollision(A, {1});
	// The two actors never moved, still 10 units apart, so turning collision on finds the same
	// neighbour again.
	EXPECT_TRUE(A->bCollideActors);
	EXPECT_EQ(A->TouchingActors.FindItemIndex(Other), 0);
	EXPECT_TRUE(BoolVar(A, NA->bResult)) << "Touch sent";
	EXPECT_EQ(Hash->Adds, 1);

	// The third flag is read and changes nothing.
	for (const UBOOL ProjTarget : {0, 1})
	{
		// The third argument is the opposite of the current flag (0 passes True, 1 passes False),
		// so a native that stored it would fail in both rounds. The second argument, 0, turns
		// blocking off each time.
		A->bProjTarget = ProjTarget;
		SetCollision(A, {1, 0, ProjTarget ? 0 : 1});
		EXPECT_EQ(A->bProjTarget, ProjTarget);
		EXPECT_FALSE(A->bBlockActors);
	}
	// Left-out arguments keep the flags the actor has.
	A->bBlockActors = 1;
	// Blocking was set directly just above because the loop had cleared it; with it at 1, a
	// left-out argument read as False would show.
	SetCollision(A, {-1, -1, -1});
	EXPECT_TRUE(A->bCollideActors);
	EXPECT_TRUE(A->bBlockActors);
}

TEST_F(CollisionNativesTest, OnlyAffectPawnsRefilesOnlyCollidingActorsThatChange)
{
	const Native Only = NativeOf(TEXT("intAActorexecOnlyAffectPawns"));
	// Placed without any collision flag, which is the case where the native must not even store
	// the new value.
	AActor* Loose = Caller(FVector(-100, 0, 0), 0);
	Quiet(Loose);
	EXPECT_TRUE(CallNative(Loose, Loose, Only, [](FScriptAssembler& S) { S.True(); }, nullptr));
	EXPECT_FALSE(Loose->bOnlyAffectPawns) << "not colliding: flag left";
	// Neither counter goes below zero, so a sum of 0 means that nothing was removed and nothing
	// added.
	EXPECT_EQ(Hash->Removes + Hash->Adds, 0);

	AActor* Other = nullptr;
	AActor* A = TouchingPair(Other);
	A->bBlockActors = 1;
	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, Only, [](FScriptAssembler& S) { S.True(); }, nullptr));
	EXPECT_TRUE(A->bOnlyAffectPawns);
	// Ending the touches must not cost the actor its own collision flags; both are as they were
	// before the call.
	EXPECT_TRUE(A->bCollideActors);
	EXPECT_TRUE(A->bBlockActors);
	EXPECT_TRUE(BoolVar(A, NA->bUnTouched)) << "touches ended";
	// Begun again under the new flag: the other is no pawn.
	EXPECT_FALSE(BoolVar(A, NA->bResult));
	EXPECT_EQ(A->TouchingActors.Num(), 0);
	EXPECT_EQ(Hash->Removes, 1);
	EXPECT_EQ(Hash->Adds, 1);

	// Back: the touch begins again.
	Quiet(A);
	// Other still overlaps A and is allowed again once the flag is off, so Touch is sent and the
	// list holds it at index 0.
	EXPECT_TRUE(CallNative(A, A, Only, [](FScriptAssembler& S) { S.False(); }, nullptr));
	EXPECT_TRUE(BoolVar(A, NA->bResult));
	EXPECT_EQ(A->TouchingActors.FindItemIndex(Other), 0);

	// The same value again: nothing at all.
	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, Only, [](FScriptAssembler& S) { S.False(); }, nullptr));
	EXPECT_EQ(Hash->Removes + Hash->Adds, 0);
	EXPECT_FALSE(BoolVar(A, NA->bUnTouched));
}

TEST_F(CollisionNativesTest, SetCollisionSizeAnswersTrueAndRefusesWhatCannotBeFiled)
{
	// One actor serves all the rows, so each row starts from the size the row before it left. The
	// refused rows expect 30 and 50 because the first two rows set them, and they would fail if
	// moved.
	AActor* A = Caller(FVector(0, 0, 0), WF_CollideActors);
	const struct
	{
		const char* Name;
		FLOAT Radius, Height;
		FLOAT WantRadius, WantHeight;
		INT WantWarnings;
	} Cases[] = {
	    {"plain", 30.f, 50.f, 30.f, 50.f, 0},
	    {"unchanged", 30.f, 50.f, 30.f, 50.f, 0},
	    {"NaN radius refused", std::nanf(""), 10.f, 30.f, 50.f, 1},
	    {"negative height refused", 10.f, -1.f, 30.f, 50.f, 1},
	    {"infinite refused", INFINITY, 10.f, 30.f, 50.f, 1},
	    {"huge clamped to the octree", 1e30f, 1e30f, 262144.f, 262144.f, 0},
	    {"zero", 0.f, 0.f, 0.f, 0.f, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Log->Clear();
		Quiet(A);
		// Starts at 0 so that a true answer can only come from the native; a refused size is
		// answered with true as well.
		UBOOL Answer = 0;
		EXPECT_TRUE(CallNative(A, A, NativeOf(283),
		                       [&](FScriptAssembler& S) { S.FloatConst(C.Radius).FloatConst(C.Height); }, &Answer));
		EXPECT_TRUE(Answer);
		// A refusal covers the pair: with a NaN radius and a height of 10, the height stays 50
		// although 10 alone would be valid.
		EXPECT_EQ(A->CollisionRadius, C.WantRadius);
		EXPECT_EQ(A->CollisionHeight, C.WantHeight);
		EXPECT_EQ(Warnings(), C.WantWarnings);
		// A refused size leaves the structure alone.
		EXPECT_EQ(Hash->Removes, C.WantWarnings ? 0 : 1);
	}
}

TEST_F(CollisionNativesTest, DrawSettersRefileAndRefuseNonFiniteScales)
{
	AActor* A = Caller(FVector(0, 0, 0), WF_CollideActors);
	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecSetDrawScale")),
	                       [](FScriptAssembler& S) { S.FloatConst(2.5f); }, nullptr));
	EXPECT_EQ(A->DrawScale, 2.5f);
	EXPECT_EQ(Hash->Removes, 1);
	EXPECT_EQ(Hash->Adds, 1);
	EXPECT_TRUE(A->bRepDirty);

	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecSetDrawScale")),
	                       [](FScriptAssembler& S) { S.FloatConst(std::nanf("")); }, nullptr));
	EXPECT_EQ(A->DrawScale, 2.5f);
	EXPECT_EQ(Hash->Removes, 0);
	// The log was not cleared since the valid 2.5, so a count of 1 also shows that the valid call
	// warned about nothing.
	EXPECT_EQ(Warnings(), 1);

	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecSetDrawScale3D")),
	                       [](FScriptAssembler& S) { S.VectorConst(1, 2, 3); }, nullptr));
	EXPECT_EQ(A->DrawScale3D, FVector(1, 2, 3));
	EXPECT_EQ(Hash->Adds, 1);
	// Without this the warning from the NaN scale would still be counted and the check below would
	// see 2.
	Log->Clear();
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecSetDrawScale3D")),
	                       [](FScriptAssembler& S) { S.VectorConst(1, INFINITY, 3); }, nullptr));
	// One infinite component refuses the whole vector, and Y keeps its 2.
	EXPECT_EQ(A->DrawScale3D, FVector(1, 2, 3));
	EXPECT_EQ(Warnings(), 1);

	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecSetDrawType")),
	                       [](FScriptAssembler& S) { S.ByteConst(8); }, nullptr));
	EXPECT_EQ(A->DrawType, 8);
	// Changing only the draw type is enough to file the actor again.
	EXPECT_EQ(Hash->Adds, 1);
}

TEST_F(CollisionNativesTest, SetStaticMeshStoresOnlyStaticMeshesAndSkipsTheSameOne)
{
	const Native Set = NativeOf(TEXT("intAActorexecSetStaticMesh"));
	AActor* A = Caller(FVector(0, 0, 0), WF_CollideActors);
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);

	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, Set, [&](FScriptAssembler& S) { S.ObjectConst(Mesh); }, nullptr));
	EXPECT_EQ(A->StaticMesh, Mesh);
	EXPECT_EQ(Hash->Removes, 1);
	EXPECT_TRUE(A->bRepDirty);

	// The mesh already set: nothing filed, nothing flagged.
	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, Set, [&](FScriptAssembler& S) { S.ObjectConst(Mesh); }, nullptr));
	EXPECT_EQ(Hash->Removes + Hash->Adds, 0);
	// Quiet cleared the flag, so it would be set here if the native had stored the same mesh a
	// second time.
	EXPECT_FALSE(A->bRepDirty);

	// Any other object is refused with a warning.
	Log->Clear();
	Quiet(A);
	EXPECT_TRUE(CallNative(A, A, Set, [&](FScriptAssembler& S) { S.ObjectConst(Info); }, nullptr));
	// The refused object does not clear the field either; the earlier mesh stays.
	EXPECT_EQ(A->StaticMesh, Mesh);
	EXPECT_EQ(Hash->Removes + Hash->Adds, 0);
	EXPECT_EQ(Warnings(), 1);

	// None clears it.
	EXPECT_TRUE(CallNative(A, A, Set, [&](FScriptAssembler& S) { S.NoObject(); }, nullptr));
	EXPECT_EQ(A->StaticMesh, nullptr);
}

TEST_F(CollisionNativesTest, RenderBoundingSphereCarriesTheLocalSphereByTheActorsFrame)
{
	AActor* A = Caller(FVector(10, 20, 30), 0);
	UStaticMesh* Mesh = ConstructObject<UStaticMesh>(UStaticMesh::StaticClass(), Pkg);
	// The centre and the scales differ on each axis, so a swapped axis or a wrong row changes the
	// result.
	Mesh->BoundingSphere = FSphere(FVector(1, 2, 3), 5.f);
	A->StaticMesh = Mesh;
	A->DrawScale3D = FVector(2, 3, 4);
	// Rows (2,0,0), (0,3,0), (0,0,4), translation (10,20,30).
	FSphere S(E_NoInit);
	EXPECT_TRUE(CallNative(A, A, NativeOf(TEXT("intAActorexecGetRenderBoundingSphere")), [](FScriptAssembler&) {},
	                       &S));
	// The centre is scaled, then moved: 1*2+10 = 12, 2*3+20 = 26, 3*4+30 = 42. The radius takes
	// the largest scale, 5*4 = 20.
	EXPECT_FLOAT_EQ(S.X, 12.f);
	EXPECT_FLOAT_EQ(S.Y, 26.f);
	EXPECT_FLOAT_EQ(S.Z, 42.f);
	EXPECT_FLOAT_EQ(S.W, 20.f);

	// A mesh-drawn actor without a mesh uses its own frame as well.
	A->DrawType = 2; // mesh
	// Calls the engine function directly, without script. StaticMesh is still set and Mesh is not,
	// and the result matches the first part.
	const FSphere M = appActorRenderBoundingSphere(A);
	EXPECT_FLOAT_EQ(M.X, 12.f);
	EXPECT_FLOAT_EQ(M.W, 20.f);
}

TEST_F(CollisionNativesTest, RenderBoundingSphereOfAVertexMeshIsInItsInstancesFrame)
{
	AActor* A = Caller(FVector(10, 20, 30), 0);
	UVertMesh* Mesh = ConstructObject<UVertMesh>(UVertMesh::StaticClass(), Pkg);
	// One frame of one vertex; the vertex, normal, box and sphere arrays below each get the single
	// entry that this calls for.
	Mesh->ModelVerts = Mesh->FrameVerts = 1;
	Mesh->AnimFrames = 1;
	Mesh->Verts.AddItem(FMeshVert(0, 0, 0));
	Mesh->Normals.AddItem(FMeshNorm(512, 512, 1023));
	Mesh->FrameBoxes.AddItem(FBox(FVector(-5, -5, -5), FVector(5, 5, 5)));
	Mesh->FrameSpheres.AddItem(FSphere(FVector(0, 0, 0), 5.f));
	Mesh->BoundingSphere = FSphere(FVector(0, 0, 0), 5.f);
	Mesh->BoundingBox = FBox(FVector(-5, -5, -5), FVector(5, 5, 5));
	A->DrawType = DT_Mesh;
	A->Mesh = Mesh;
	A->DrawScale = 1.5f;
	Mesh->Scale = FVector(1, 1, 1);
	const FSphere One = appActorRenderBoundingSphere(A);
	// Mesh scale 1: the actor's own frame gives the radius.
	const FMatrix L = A->LocalToWorld();
	// Length of the frame's first row, which is the factor by which the actor's frame stretches
	// its X axis.
	const FLOAT Row = std::sqrt(L.M[0][0] * L.M[0][0] + L.M[0][1] * L.M[0][1] + L.M[0][2] * L.M[0][2]);
	// With a radius of 0 the doubling check below would hold for any scale.
	ASSERT_GT(One.W, 0.f);
	Mesh->Scale = FVector(2, 2, 2);
	const FSphere Two = appActorRenderBoundingSphere(A);
	EXPECT_FLOAT_EQ(Two.W, 2.f * One.W);
	const FSphere Local = Mesh->GetRenderBoundingSphere(A);
	// The local sphere carries neither the mesh scale nor the actor's, so both are multiplied in
	// here: a local radius of 5 with a row length of 1.5 would give 2*5*1.5 = 15.
	EXPECT_FLOAT_EQ(Two.W, 2.f * Local.W * Row);
}

TEST_F(CollisionNativesTest, EncompassesTestsTheOtherActorsLocation)
{
	AVolume* V = Place<AVolume>(AVolume::StaticClass(), FVector(0, 0, 0), 0, 0.f, 0.f);
	V->Brush = BoxModel;
	// The box brush spans 64..192, -32..160, -80..16.
	AActor* Inside = PlaceActor(FVector(100, 0, 0), 0);
	// X is past the brush's upper bound of 192, while Y and Z lie within its range, so X alone
	// decides.
	AActor* Outside = PlaceActor(FVector(400, 0, 0), 0);
	const Native Enc = NativeOf(TEXT("intAVolumeexecEncompasses"), &appFindEngineVolumeNative);
	AActor* Probe = Caller(FVector(0, 0, 0), 0);
	const struct
	{
		const char* Name;
		AActor* Other;
		UBOOL Want;
	} Cases[] = {{"inside", Inside, 1}, {"outside", Outside, 0}, {"None", nullptr, 0}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Neither 0 nor 1, so a native that wrote no result would fail every row, including those
		// that expect 0.
		UBOOL Answer = 2;
		EXPECT_TRUE(CallNative(V, Probe, Enc,
		                       [&](FScriptAssembler& S)
		                       {
			                       if (C.Other)
				                       S.ObjectConst(C.Other);
			                       else
				                       S.NoObject();
		                       },
		                       &Answer));
		EXPECT_EQ(Answer, C.Want);
	}
}
