// The simple wheeled vehicle on the real rigid-body world: four wheel
// probes hold the chassis up with the vehicle's weight, the contacts take
// the wheels' friction, slip and softness, an airborne wheel reports
// nothing, a relanding wheel reuses its group, the debug lines, the end of
// the body frees the groups; the wheels' placement from the skeletal mesh,
// the posing of their bones, the tick, the physics-mode rule and the
// statistics lines.
#include "AI/AITestSupport.h"
#include "Anim/SkeletalTestSupport.h"
#include "RigidBody/RigidBodyTestSupport.h"

#include "ZrKarmaKit.h"
#include "ZrSkeletalMesh.h"
#include "ZrStatGraph.h"
#include "ZrTempLineBatcher.h"

#include <cmath>
#include <limits>

using namespace ZrRigidTest;

namespace
{
const FLOAT WheelRadius = 20.f;

// A vehicle class whose UpdateVehicle records itself.
UClass* RecordingVehicleClass()
{
	static UClass* C = nullptr;
	if (!C)
	{
		FScriptClassBuilder B(TEXT("SVehicleTestScripts"), TEXT("RecordingVehicle"), ASVehicle::StaticClass());
		ZrAITest::AddRecordingEvent(B, TEXT("UpdateVehicle"), {{TEXT("DeltaTime"), 'f'}});
		C = ZrAITest::FAiClasses::Finish(B);
	}
	return C;
}

// A vehicle class whose UpdateVehicle does what its Plan says, once, in
// the sub-step it runs: end its own body (SetPhysics(PHYS_None)), destroy
// itself, end its Victim's body, or drop its first wheel
// (Wheels.Remove(0, 1)).
enum : INT
{
	PLAN_None = 0,
	PLAN_EndSelf = 1,
	PLAN_Destroy = 2,
	PLAN_EndVictim = 3,
	PLAN_DropWheel = 4,
};
enum : INT
{
	SVT_N_EqualEqual_IntInt = 154,
	SVT_N_Destroy = 279,
	SVT_N_SetPhysics = 3970,
};

// The test's own native: Wheels.Remove(0, 1) (the native classes have no
// script side in this process, so the array is reached natively).
void execDropFirstWheel(UObject* Self, FFrame& Stack, void*)
{
	P_FINISH;
	ASVehicle* V = static_cast<ASVehicle*>(Self);
	if (V->Wheels.Num())
		V->Wheels.Remove(0);
}
INT DropFirstWheelSlot()
{
	static INT Slot = -1;
	for (INT i = EX_Max - 1; i >= EX_FirstNative && Slot < 0; i--)
		if (GNatives[i] == &ZrExecUndefined || !GNatives[i])
		{
			Slot = i;
			GRegisterNative(Slot, &execDropFirstWheel);
		}
	return Slot;
}

UClass* ScriptedVehicleClass()
{
	static UClass* C = nullptr;
	if (C)
		return C;
	FScriptClassBuilder B(TEXT("SVehicleTestScripts"), TEXT("ScriptedVehicle"), ASVehicle::StaticClass());
	UProperty* Plan = B.AddProperty(TEXT("Plan"), FSkType::Int());
	UProperty* Victim = B.AddProperty(TEXT("Victim"), FSkType::Object(AActor::StaticClass()));
	UFunction* F = B.AddFunction(TEXT("UpdateVehicle"));
	B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
	FScriptAssembler A;
	auto When = [&](INT Step, auto&& Body)
	{
		const FSkLabel Next = A.NewLabel();
		A.JumpIfNot(Next).Native(SVT_N_EqualEqual_IntInt).InstanceVar(Plan).IntConstByte(BYTE(Step)).EndParms();
		Body();
		A.Bind(Next);
	};
	When(PLAN_EndSelf, [&] { A.Native(SVT_N_SetPhysics).ByteConst(PHYS_None).EndParms(); });
	When(PLAN_Destroy, [&] { A.Native(SVT_N_Destroy).EndParms(); });
	When(PLAN_EndVictim,
	     [&]
	     {
		     A.Token(EX_Context).InstanceVar(Victim).ContextMember(0);
		     A.Native(SVT_N_SetPhysics).ByteConst(PHYS_None).EndParms().EndSkip();
	     });
	When(PLAN_DropWheel, [&] { A.Native(DropFirstWheelSlot()).EndParms(); });
	A.Token(EX_Let).InstanceVar(Plan).IntZero();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	C = ZrAITest::FAiClasses::Finish(B);
	return C;
}

// A field of a scripted vehicle by name.
template <class T>
T& ScriptField(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	EXPECT_NE(P, nullptr) << Narrow(Name);
	static T Dummy{};
	return P ? *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset) : Dummy;
}

INT Recorded(const char* Name)
{
	INT N = 0;
	for (const ZrAITest::FAiEvent& E : ZrAITest::GAiEvents)
		N += E.Name == Name;
	return N;
}

class SVehicle : public FRigidTest
{
protected:
	void SetUp() override
	{
		FRigidTest::SetUp();
		if (!GMem.GetDefaultChunkSize())
			GMem.Init(65536);
		ZrAITest::GAiEvents.clear();
	}

	USVehicleWheel* Wheel(ASVehicle* V, const FVector& Center)
	{
		USVehicleWheel* W =
		    static_cast<USVehicleWheel*>(UObject::StaticConstructObject(USVehicleWheel::StaticClass(), Pkg));
		W->LocalCenter = Center;
		W->Radius = WheelRadius;
		W->PenetrationScale = 1.f;
		W->SpringSoftness = 1e-4f;
		W->SpringTravel = 10.f;
		W->SideFriction = 200.f;
		W->ForwardFriction = 200.f;
		W->MaxVisualCompression = 5.f;
		V->Wheels.AddItem(W);
		return W;
	}
	// A 10 kg chassis (a box 48 x 48 x 16 half sizes) at Where, with
	// Wheels wheels under its corners.
	ASVehicle* Vehicle(const FVector& Where, INT Wheels = 4, UClass* Class = nullptr)
	{
		ASVehicle* V = Body<ASVehicle>(Where, 48.f, 16.f, Params(10.f), Class ? Class : RecordingVehicleClass());
		EXPECT_NE(V, nullptr);
		if (!V)
			return nullptr;
		for (INT i = 0; i < Wheels; i++)
			Wheel(V, FVector(i & 1 ? 32.f : -32.f, i & 2 ? 32.f : -32.f, -16.f));
		V->KWake();
		return V;
	}
	FLOAT Weight(ASVehicle* V) const
	{
		const APhysicsVolume* Vol = Info->GetDefaultPhysicsVolume();
		return V->KParams ? 10.f * std::fabs(Vol->Gravity.Z) * K_U2MEScale * Info->KarmaGravScale : 0.f;
	}
	FLOAT LoadSum(ASVehicle* V) const
	{
		FLOAT Sum = 0.f;
		for (INT i = 0; i < V->Wheels.Num(); i++)
			Sum += V->Wheels(i)->NormalForce;
		return Sum;
	}
	UBOOL Mentions(const char* Part) const
	{
		for (const std::string& L : Log->Lines)
			if (L.find(Part) != std::string::npos)
				return 1;
		return 0;
	}
	INT Touching(ASVehicle* V) const
	{
		INT N = 0;
		for (INT i = 0; i < V->Wheels.Num(); i++)
			N += V->Wheels(i)->bTouchingGround ? 1 : 0;
		return N;
	}
};
} // namespace

TEST_F(SVehicle, RestsOnFourWheelsWithItsWeightAndFreesTheGroupsWithItsBody)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 40.f));
	ASSERT_NE(V, nullptr);
	Run(150);
	EXPECT_EQ(Touching(V), 4);
	EXPECT_TRUE(V->bAnyWheelTouching);
	// The chassis rides on the probes, about a radius above the floor.
	EXPECT_NEAR(V->Location.Z, Floor + 16.f + WheelRadius, 4.f);
	EXPECT_NEAR(LoadSum(V), Weight(V), 0.02f * Weight(V));
	// The script's vehicle code ran in the sub-steps the chassis was awake.
	EXPECT_GT(Recorded("UpdateVehicle"), 0);
	EXPECT_LE(Recorded("UpdateVehicle"), KLevelWorldStats(Level).TotalSteps);
	for (INT i = 0; i < 4; i++)
	{
		const USVehicleWheel* W = V->Wheels(i);
		EXPECT_NE(W->ContactGroup, nullptr);
		EXPECT_NEAR(W->RollDirection.Size(), 1.f, 1e-4f);
		EXPECT_NEAR(W->AxleDirection.Y, 1.f, 1e-3f);
		EXPECT_LT(W->SkidAngle, 1.f);
	}
	KTermActorDynamics(V);
	for (INT i = 0; i < 4; i++)
		EXPECT_EQ(V->Wheels(i)->ContactGroup, nullptr);
}

TEST_F(SVehicle, AirborneWheelsReportNothingAndRelandingReusesTheGroup)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 40.f));
	ASSERT_NE(V, nullptr);
	USVehicleWheel* W = V->Wheels(0);
	Run(20);
	ASSERT_TRUE(W->bTouchingGround);
	void* Group = W->ContactGroup;
	ASSERT_NE(Group, nullptr);

	// The probe lifted far above the floor: no contact, the group kept
	// with none and disabled.
	W->LocalCenter.Z = 200.f;
	W->PenetrationBias = 0.01f;
	W->CenterRaise = 2.f;
	V->preContactUpdate();
	EXPECT_FALSE(W->bTouchingGround);
	EXPECT_EQ(W->RollDirection, FVector(0, 0, 0));
	EXPECT_EQ(W->NormalForce, 0.f);
	EXPECT_EQ(W->SkidAngle, 0.f);
	EXPECT_FLOAT_EQ(W->Compression, 0.01f * 50.f + 2.f);
	EXPECT_EQ(W->ContactGroup, Group);
	MdtContactGroupID G = static_cast<MdtContactGroupID>(Group);
	EXPECT_EQ(MdtContactGroupGetCount(G), 0);
	EXPECT_FALSE(MdtConstraintIsEnabled(MdtContactGroupQuaConstraint(G)));

	W->LocalCenter.Z = -16.f;
	W->PenetrationBias = 0.f;
	W->CenterRaise = 0.f;
	V->preContactUpdate();
	EXPECT_TRUE(W->bTouchingGround);
	EXPECT_EQ(W->ContactGroup, Group);
	EXPECT_EQ(MdtContactGroupGetCount(G), 1);
	EXPECT_TRUE(MdtConstraintIsEnabled(MdtContactGroupQuaConstraint(G)));
}

TEST_F(SVehicle, TheProbeTouchesWithinOneRadiusBelowTheCentre)
{
	ASVehicle* V = Vehicle(FVector(0, 0, 0), 1);
	ASSERT_NE(V, nullptr);
	USVehicleWheel* W = V->Wheels(0);
	struct
	{
		FLOAT Below; // ground below the wheel centre, in radii
		UBOOL bTouch;
	} Cases[] = {{0.5f, 1}, {0.95f, 1}, {1.1f, 0}, {1.5f, 0}};
	for (const auto& Case : Cases)
	{
		// The wheel centre is 16 below the actor.
		V->Location = FVector(0, 0, Floor + 16.f + Case.Below * WheelRadius);
		V->preContactUpdate();
		EXPECT_EQ(UBOOL(W->bTouchingGround), Case.bTouch) << Case.Below;
		if (Case.bTouch)
		{
			EXPECT_NEAR(W->Compression, (1.f - Case.Below) * WheelRadius, 0.6f) << Case.Below;
		}
	}
}

TEST_F(SVehicle, ContactsTakeTheWheelsFrictionTypeAndSoftness)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 16.f + 0.8f * WheelRadius), 1);
	ASSERT_NE(V, nullptr);
	USVehicleWheel* W = V->Wheels(0);
	struct
	{
		FLOAT ForwardFriction;
		FLOAT SpringTravel;
		MdtContactType Type;
		FLOAT Softness;
	} Cases[] = {
	    {0.f, 100.f, MdtContactTypeFriction1D, 0.25f},
	    {0.01f, 100.f, MdtContactTypeFriction2D, 0.25f},
	    // The compression past the spring's travel: a hard contact.
	    {1.f, 1.f, MdtContactTypeFriction2D, 0.001f},
	};
	for (const auto& Case : Cases)
	{
		W->ForwardFriction = Case.ForwardFriction;
		W->SpringTravel = Case.SpringTravel;
		W->SpringSoftness = 0.25f;
		W->SideFriction = 7.f;
		W->SideSlip = 0.5f;
		W->ForwardSlip = 0.125f;
		V->preContactUpdate();
		ASSERT_TRUE(W->bTouchingGround);
		MdtContactGroupID G = static_cast<MdtContactGroupID>(W->ContactGroup);
		MdtContactParamsID P = MdtContactGetParams(MdtContactGroupGetFirstContact(G));
		EXPECT_EQ(P->Type, Case.Type) << Case.ForwardFriction;
		EXPECT_FLOAT_EQ(P->Softness, Case.Softness) << Case.SpringTravel;
		EXPECT_FLOAT_EQ(P->PrimaryFriction, 7.f);
		EXPECT_FLOAT_EQ(P->SecondaryFriction, Case.ForwardFriction);
		EXPECT_FLOAT_EQ(P->PrimarySlip, 0.5f);
		EXPECT_FLOAT_EQ(P->SecondarySlip, 0.125f);
	}
	// A steering angle that is not a number steers straight.
	W->SteerAngle = std::numeric_limits<FLOAT>::quiet_NaN();
	V->preContactUpdate();
	EXPECT_NEAR(W->AxleDirection.Y, 1.f, 1e-5f);
	W->SteerAngle = 90.f;
	V->preContactUpdate();
	EXPECT_NEAR(W->AxleDirection.X, -1.f, 1e-4f);
	EXPECT_NEAR(W->RollDirection.Size(), 1.f, 1e-4f);
}

TEST_F(SVehicle, WheelDebugLinesAreThreeAloftAndFiveTouching)
{
	FTempLineBatcher* Saved = GTempLineBatcher;
	FTempLineBatcher Lines;
	GTempLineBatcher = &Lines;
	KGData->DebugDrawFlags |= KDRAW_Wheel;
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 16.f + 0.8f * WheelRadius), 2);
	ASSERT_NE(V, nullptr);
	V->Wheels(1)->LocalCenter.Z = 300.f;
	V->preContactUpdate();
	EXPECT_EQ(Lines.LineStart.Num(), 5 + 3);
	if (Lines.LineColor.Num() == 8)
	{
		EXPECT_EQ(Lines.LineColor(0), FColor(0, 0, 255));
		EXPECT_EQ(Lines.LineColor(1), FColor(0, 255, 255));
		EXPECT_EQ(Lines.LineColor(2), FColor(255, 0, 255));
		EXPECT_EQ(Lines.LineColor(3), FColor(0, 255, 0));
		EXPECT_EQ(Lines.LineColor(4), FColor(0, 0, 255));
	}
	GTempLineBatcher = Saved;
}

TEST_F(SVehicle, WithoutWheelsTheVehicleCodeStillRunsAndNoForceActs)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 200.f), 0);
	ASSERT_NE(V, nullptr);
	Run(10);
	EXPECT_EQ(Recorded("UpdateVehicle"), KLevelWorldStats(Level).TotalSteps);
	EXPECT_GT(Recorded("UpdateVehicle"), 0);
	EXPECT_EQ(V->Velocity.X, 0.f);
	EXPECT_EQ(V->Velocity.Y, 0.f);
	EXPECT_LT(V->Velocity.Z, 0.f);
}

TEST_F(SVehicle, PhysicsModesLifeSpanAndGraphLines)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 40.f), 4);
	ASSERT_NE(V, nullptr);
	V->setPhysics(PHYS_Falling);
	EXPECT_EQ(V->Physics, PHYS_Karma);
	V->setPhysics(PHYS_None);
	EXPECT_EQ(V->Physics, PHYS_None);

	// The non-skeletal mesh keeps the wheels where they were.
	V->PostBeginPlay();
	EXPECT_TRUE(Mentions("ASVehicle::PostBeginPlay : No Skeletal Mesh! ("));
	EXPECT_EQ(V->Wheels(0)->LocalCenter, FVector(-32.f, -32.f, -16.f));

	FStatGraph Graph;
	FStatGraph* SavedGraph = GStatGraph;
	GStatGraph = &Graph;
	V->GraphData(TEXT("Speed"), 12.f);
	const FString Line = FString::Printf(TEXT("%s_Speed"), V->GetName());
	const INT* Index = Graph.LineIndices.Find(Line);
	ASSERT_NE(Index, nullptr);
	EXPECT_EQ(Graph.Lines(*Index).LineName, Line);
	GStatGraph = SavedGraph;

	V->RemainingLife = 0.00005f;
	V->Physics = PHYS_Karma;
	V->TickAuthoritative(0.01f);
	EXPECT_TRUE(V->bDeleteMe);
}

// A mesh of five bones: the root and the four wheels, each placed as the
// child of the root.
namespace
{
USkeletalMesh* WheelMesh()
{
	USkeletalMesh* M = ZrMeshTest::NewObject<USkeletalMesh>();
	const TCHAR* Names[] = {TEXT("Body"), TEXT("WheelFL"), TEXT("WheelFR"), TEXT("WheelRL"), TEXT("WheelRR")};
	const FVector At[] = {{0, 0, 0}, {40, -30, -10}, {40, 30, -10}, {-40, -30, -10}, {-40, 30, -10}};
	for (INT i = 0; i < 5; i++)
	{
		FMeshBone* B = new (M->RefSkeleton) FMeshBone();
		B->Name = FName(Names[i]);
		B->Orientation = FQuat(0, 0, 0, 1);
		B->Position = At[i];
		B->ParentIndex = 0;
		B->ChildCount = i ? 0 : 4;
	}
	M->Scale = FVector(1, 1, 1);
	M->Origin = FVector(0, 0, 0);
	M->RotOrigin = FRotator(0, 0, 0);
	return M;
}
} // namespace

TEST_F(SVehicle, WheelsArePlacedFromTheirBonesAndAMissingBoneIsSkipped)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 40.f), 4);
	ASSERT_NE(V, nullptr);
	V->Mesh = WheelMesh();
	const TCHAR* Bones[] = {TEXT("WheelFL"), TEXT("WheelFR"), TEXT("NoSuchBone"), TEXT("WheelRR")};
	for (INT i = 0; i < 4; i++)
		V->Wheels(i)->WheelBone = FName(Bones[i]);
	V->Wheels(1)->WheelBoneOffset = FVector(0, 5, 0);
	V->DrawScale3D = FVector(1, 1, 1.001f);
	V->PostBeginPlay();
	EXPECT_TRUE(Mentions("ASVehicle::PostBeginPlay : Can only uniformly scale SVehicles. ("));
	EXPECT_EQ(V->Wheels(0)->LocalCenter, FVector(40, -30, -10));
	EXPECT_EQ(V->Wheels(1)->LocalCenter, FVector(40, 35, -10));
	EXPECT_EQ(V->Wheels(2)->LocalCenter, FVector(-32, 32, -16));
	EXPECT_EQ(V->Wheels(3)->LocalCenter, FVector(-40, 30, -10));
	EXPECT_EQ(CountWarned("a wheel bone is missing"), 1);
}

TEST_F(SVehicle, WheelBonesSpinSteerAndCompress)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 200.f), 1);
	ASSERT_NE(V, nullptr);
	V->Mesh = WheelMesh();
	USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(V->Mesh->MeshGetInstance(V));
	ASSERT_NE(Inst, nullptr);
	USVehicleWheel* W = V->Wheels(0);
	W->WheelBone = FName(TEXT("WheelFL"));
	auto Rot = [&]() -> FRotator
	{
		for (const MeshBoneDirector& D : Inst->BoneDirectors)
			if (D.BoneName == W->WheelBone)
				return D.Rotation;
		return FRotator(12345, 12345, 12345);
	};
	auto Shift = [&]() -> FVector
	{
		for (const MeshBoneDirector& D : Inst->BoneDirections)
			if (D.BoneName == W->WheelBone)
				return D.Translation;
		return FVector(12345, 12345, 12345);
	};

	// One turn a second for a second: 65535 units.
	W->SpinAxis = BAXIS_X;
	W->SpinRate = FLOAT(2.0 * 3.141592653589793);
	V->physKarma(1.f);
	EXPECT_NEAR(W->SpinAngle, 65535.f, 1.f);
	EXPECT_TRUE(V->KIsAwake());

	// The steer and spin components go into the bone's rotation as the
	// rotator of the unit system turned by them.
	auto Turned = [](FRotator Steer, FRotator Spin)
	{
		FCoords Unit(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
		return ((Unit * Steer) * Spin).OrthoRotation();
	};
	struct
	{
		FLOAT Steer;
		BYTE SpinAxis;
		FLOAT SpinRate;
		FRotator SteerRot, SpinRot;
	} Cases[] = {{30.f, BAXIS_X, 0.f, FRotator(0, 5461, 0), FRotator(0, 0, 0)},
	             {-30.f, BAXIS_X, 0.f, FRotator(0, -5461, 0), FRotator(0, 0, 0)},
	             // Turning the positive way about Y or Z spins the bone the negative way.
	             {0.f, BAXIS_Y, 1.f, FRotator(0, 0, 0), FRotator(-1043, 0, 0)},
	             {0.f, BAXIS_Z, 1.f, FRotator(0, 0, 0), FRotator(0, -1043, 0)},
	             {0.f, BAXIS_X, 1.f, FRotator(0, 0, 0), FRotator(0, 0, 1043)}};
	for (const auto& Case : Cases)
	{
		W->SpinAngle = 0.f;
		W->SteerAngle = Case.Steer;
		W->SteerAxis = BAXIS_Z;
		W->SpinAxis = Case.SpinAxis;
		W->SpinRate = Case.SpinRate;
		V->physKarma(0.1f);
		EXPECT_EQ(Rot(), Turned(Case.SteerRot, Case.SpinRot)) << Case.Steer << " " << INT(Case.SpinAxis);
	}

	// Compression shows no more than its limit, along the chassis up axis.
	W->SpinRate = 0.f;
	W->Compression = 50.f;
	W->MaxVisualCompression = 5.f;
	V->physKarma(0.01f);
	EXPECT_NEAR(Shift().Z, 5.f, 1e-4f);

	// A slow spin is snapped to a stop; a faster one stays.
	W->SpinRate = 0.005f;
	V->physKarma(0.01f);
	EXPECT_EQ(W->SpinRate, 0.f);
	W->SpinRate = -0.02f;
	V->physKarma(0.01f);
	EXPECT_EQ(W->SpinRate, -0.02f);
}

TEST_F(SVehicle, AnAxleNearlyAlongTheUpAxisStillGetsUnitDirections)
{
	// The body rolled 88 degrees while the actor stands upright: the axle
	// (the body's Y) lies 2 degrees off the chassis up axis, where the
	// fallback builds the friction directions.
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 16.f + 0.8f * WheelRadius), 1);
	ASSERT_NE(V, nullptr);
	KTermActorKarma(V);
	V->Rotation = FRotator(0, 0, appTrunc(88.f * 65536.f / 360.f));
	KInitActorKarma(V);
	V->Rotation = FRotator(0, 0, 0);
	USVehicleWheel* W = V->Wheels(0);
	W->LocalCenter = FVector(0, 0, -16.f);
	V->preContactUpdate();
	ASSERT_TRUE(W->bTouchingGround);
	EXPECT_GT(std::fabs(W->AxleDirection.Z), 0.999f);
	EXPECT_NEAR(W->RollDirection.Size(), 1.f, 1e-4f);
	// In the contact plane, the floor's.
	EXPECT_NEAR(W->RollDirection.Z, 0.f, 1e-4f);
	EXPECT_TRUE(std::isfinite(W->SkidAngle));
}

TEST_F(SVehicle, AnArmOnAShortLeverStaysStill)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 200.f), 1);
	ASSERT_NE(V, nullptr);
	V->Mesh = WheelMesh();
	USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(V->Mesh->MeshGetInstance(V));
	ASSERT_NE(Inst, nullptr);
	USVehicleWheel* W = V->Wheels(0);
	W->WheelBone = FName(TEXT("WheelFL"));
	W->SupportBone = FName(TEXT("WheelRL"));
	W->SupportBoneAxis = BAXIS_X;
	W->Compression = 4.f;
	auto ArmTurned = [&]()
	{
		for (const MeshBoneDirector& D : Inst->BoneDirectors)
			if (D.BoneName == W->SupportBone)
				return 1;
		return 0;
	};
	W->SupportPivotDistance = 0.0005f;
	V->physKarma(0.01f);
	EXPECT_FALSE(ArmTurned());
	// A real lever swings it by atan(4 / 20).
	W->SupportPivotDistance = 20.f;
	V->physKarma(0.01f);
	ASSERT_TRUE(ArmTurned());
	for (const MeshBoneDirector& D : Inst->BoneDirectors)
		if (D.BoneName == W->SupportBone)
		{
			EXPECT_EQ(D.Rotation.Roll, appTrunc(FLOAT(std::atan(4.0 / 20.0) * 10430.21875)));
		}
}

TEST_F(SVehicle, BothVehicleClassesShareTheStatisticsLinesAndTheirNatives)
{
	FStatGraph Graph;
	FStatGraph* SavedGraph = GStatGraph;
	GStatGraph = &Graph;
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 40.f), 0);
	AKVehicle* K = static_cast<AKVehicle*>(Level->SpawnActor(AKVehicle::StaticClass(), NAME_None, FVector(0, 0, 0)));
	ASSERT_TRUE(V && K);
	K->GraphData(TEXT("Rpm"), 3.f);
	EXPECT_NE(Graph.LineIndices.Find(FString::Printf(TEXT("%s_Rpm"), K->GetName())), nullptr);
	// A long name is cut to 64 characters.
	FString Xs;
	for (INT i = 0; i < 100; i++)
		Xs += TEXT("x");
	V->GraphData(Xs, 1.f);
	const FString Long = FString::Printf(TEXT("%s_%s"), V->GetName(), *Xs).Left(64);
	EXPECT_NE(Graph.LineIndices.Find(Long), nullptr);
	GStatGraph = SavedGraph;
	for (const TCHAR* Row : {TEXT("intASVehicleexecGraphData"), TEXT("intASVehicleexecUpdateVehicle")})
		EXPECT_NE(appFindEngineSVehicleNative(Row), nullptr) << Narrow(Row);
	EXPECT_NE(appFindEngineKVehicleNative(TEXT("intAKVehicleexecGraphData")), nullptr);
	EXPECT_EQ(appFindEngineSVehicleNative(TEXT("intASVehicleexecNothing")), nullptr);
}

TEST_F(SVehicle, AWheelOnAMoverTakesItsVelocityTimesOnePointOne)
{
	// A lift 16 thick whose top lies half a radius below the wheel centre,
	// moving east at 100.
	TArray<FPlane> Planes;
	Planes.AddItem(FPlane(1, 0, 0, 100.f));
	Planes.AddItem(FPlane(-1, 0, 0, 100.f));
	Planes.AddItem(FPlane(0, 1, 0, 100.f));
	Planes.AddItem(FPlane(0, -1, 0, 100.f));
	Planes.AddItem(FPlane(0, 0, 1, 8.f));
	Planes.AddItem(FPlane(0, 0, -1, 8.f));
	FString Error;
	UModel* M = appBspKitBuildConvex(Pkg, TEXT("WheelLift"), Planes, 0, 0, Error);
	ASSERT_NE(M, nullptr) << ZrBspTest::N(Error);
	const FLOAT Top = Floor + 100.f;
	AMover* Lift = Place<AMover>(AMover::StaticClass(), FVector(0, 0, Top - 8.f), WF_Solid, 141.f, 8.f);
	ASSERT_NE(Lift, nullptr);
	Lift->Brush = M;
	Lift->Velocity = FVector(100.f, 0, 0);
	// The wheel centre 16 below the actor, the lift's top 10 below that.
	ASVehicle* V = Vehicle(FVector(0, 0, Top + 16.f + 10.f), 1);
	ASSERT_NE(V, nullptr);
	USVehicleWheel* W = V->Wheels(0);
	W->LocalCenter = FVector(0, 0, -16.f);
	V->preContactUpdate();
	ASSERT_TRUE(W->bTouchingGround);
	// The chassis stands still while the ground under the wheel runs east
	// at 1.1 x 100: the wheel's surface is 110 slower than the ground.
	EXPECT_NEAR(W->SkidSpeed, 110.f, 0.01f);
	// On the level's own floor the ground stands still.
	Lift->SetCollision(0, 0);
	V->Location.Z = Floor + 16.f + 10.f;
	V->preContactUpdate();
	ASSERT_TRUE(W->bTouchingGround);
	EXPECT_NEAR(W->SkidSpeed, 0.f, 0.01f);
}

TEST_F(SVehicle, UpdateVehicleEndingABodyWhileTheChassisTouchesTheFloorLeavesTheStepSound)
{
	// The script's vehicle code ends a body in the middle of the world's
	// step, after the contacts with the floor were found and before the
	// solve: the body goes at the end of the step, and the solve and the
	// contacts' forces never reach what it held.
	struct
	{
		INT Plan;
		const char* What;
	} Cases[] = {{PLAN_EndSelf, "SetPhysics(PHYS_None) on itself"},
	             {PLAN_Destroy, "Destroy()"},
	             {PLAN_EndVictim, "SetPhysics(PHYS_None) on a box beside it"}};
	for (const auto& Case : Cases)
	{
		// A chassis without wheels lies on the floor, a box beside it.
		ASVehicle* V = Vehicle(FVector(0, 0, Floor + 17.f), 0, ScriptedVehicleClass());
		AKActor* Box = Body(FVector(200.f, 0, Floor + 17.f));
		ASSERT_TRUE(V && Box) << Case.What;
		ScriptField<AActor*>(V, TEXT("Victim")) = Box;
		Run(25);
		ASSERT_NE(V->getKModel(), nullptr) << Case.What;
		EXPECT_NEAR(V->Location.Z, Floor + 16.f, 2.f) << Case.What;
		const INT Bodies = KLevelWorldStats(Level).Bodies;
		// Both awake, so both touch the floor in the next step.
		V->KWake();
		Box->KWake();
		ScriptField<INT>(V, TEXT("Plan")) = Case.Plan;
		Run(1);
		EXPECT_EQ(ScriptField<INT>(V, TEXT("Plan")), PLAN_None) << Case.What;
		AActor* Ended = Case.Plan == PLAN_EndVictim ? static_cast<AActor*>(Box) : V;
		AActor* Kept = Ended == V ? static_cast<AActor*>(Box) : V;
		EXPECT_EQ(Ended->getKModel(), nullptr) << Case.What;
		EXPECT_EQ(Ended->Physics, Case.Plan == PLAN_Destroy ? BYTE(PHYS_Karma) : BYTE(PHYS_None)) << Case.What;
		EXPECT_EQ(UBOOL(Ended->bDeleteMe), UBOOL(Case.Plan == PLAN_Destroy)) << Case.What;
		EXPECT_EQ(KLevelWorldStats(Level).Bodies, Bodies - 1) << Case.What;
		// The other body steps on as before.
		Kept->KWake();
		Run(5);
		ASSERT_NE(Kept->getKModel(), nullptr) << Case.What;
		EXPECT_NEAR(Kept->Location.Z, Floor + 16.f, 2.f) << Case.What;
		EXPECT_EQ(KLevelWorldStats(Level).Bodies, Bodies - 1) << Case.What;
		for (AActor* A : {static_cast<AActor*>(V), static_cast<AActor*>(Box)})
			if (!A->bDeleteMe)
				Level->DestroyActor(A);
		EXPECT_EQ(KLevelWorldStats(Level).Bodies, 0) << Case.What;
	}
}

TEST_F(SVehicle, AWheelDroppedMidDriveLetsGoOfItsGroupAtOnceAndNoHandleOutlivesTheWorld)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 40.f), 4, ScriptedVehicleClass());
	ASSERT_NE(V, nullptr);
	// Driving east on all four wheels (which grip sideways only).
	Run(20);
	for (INT i = 0; i < 4; i++)
	{
		V->Wheels(i)->TractionForce = 20.f;
		V->Wheels(i)->ForwardFriction = 0.f;
	}
	V->KWake();
	Run(20);
	ASSERT_EQ(Touching(V), 4);
	const FLOAT Moving = V->Velocity.X;
	EXPECT_GT(Moving, 10.f);
	USVehicleWheel* Dropped = V->Wheels(0);
	ASSERT_NE(Dropped->ContactGroup, nullptr);

	// The script drops the first wheel in its vehicle code: the wheel's
	// group goes before that step's solve, the other three drive on.
	V->KWake();
	ScriptField<INT>(V, TEXT("Plan")) = PLAN_DropWheel;
	Run(1);
	ASSERT_EQ(V->Wheels.Num(), 3);
	EXPECT_EQ(V->Wheels.FindItemIndex(Dropped), INDEX_NONE);
	EXPECT_EQ(Dropped->ContactGroup, nullptr);
	for (INT i = 0; i < 3; i++)
		EXPECT_NE(V->Wheels(i)->ContactGroup, nullptr) << i;
	Run(10);
	EXPECT_EQ(Dropped->ContactGroup, nullptr);
	EXPECT_GT(V->Velocity.X, 0.f);
	// Nothing holds the corner of the dropped wheel any more: it sinks
	// below the opposite one.
	const FMatrix L2W = V->LocalToWorld();
	EXPECT_LT(L2W.TransformFVector(Dropped->LocalCenter).Z + 1.f, L2W.TransformFVector(FVector(32.f, 32.f, -16.f)).Z);

	// A wheel taken out between steps lets go before the next solve; one
	// that goes away takes its group along.
	USVehicleWheel* Taken = V->Wheels(0);
	ASSERT_NE(Taken->ContactGroup, nullptr);
	V->Wheels.Remove(0);
	V->KWake();
	Run(1);
	EXPECT_EQ(Taken->ContactGroup, nullptr);
	USVehicleWheel* Gone = V->Wheels(0);
	ASSERT_NE(Gone->ContactGroup, nullptr);
	V->Wheels.Remove(0);
	Gone->ConditionalDestroy();
	V->KWake();
	Run(5);

	// The world's end clears every handle, also of a wheel taken out just
	// before it.
	USVehicleWheel* Last = V->Wheels(0);
	ASSERT_NE(Last->ContactGroup, nullptr);
	V->Wheels.Remove(0);
	KTermLevelKarma(Level);
	for (USVehicleWheel* W : {Dropped, Taken, Last})
		EXPECT_EQ(W->ContactGroup, nullptr);
	KInitLevelKarma(Level);
}

// A vehicle's warnings come once each and belong to the vehicle, not to its
// name: one spawned under a destroyed one's name, and one that comes after
// it was collected with the garbage, as at a map change, are warned about
// on their own.
TEST_F(SVehicle, AWarningComesOncePerVehicleNotPerName)
{
	const char* Text = "ASVehicle::preKarmaStep : no collision model or body; no wheel forces";
	// A vehicle with a wheel and no body, stepped three times.
	auto Warned = [&](ASVehicle* V)
	{
		Wheel(V, FVector(0, 0, -16.f));
		for (INT i = 0; i < 3; i++)
			V->preKarmaStep(0.01f);
		return CountWarned(Text);
	};
	ASVehicle* V = Place<ASVehicle>(RecordingVehicleClass(), FVector(0, 0, Floor + 200.f), 0, 48.f, 16.f);
	ASSERT_NE(V, nullptr);
	EXPECT_EQ(Warned(V), 1);

	const FString PathName = V->GetPathName();
	const FName Name = V->GetFName();
	ASSERT_TRUE(Level->DestroyActor(V));
	Level->CleanupDestroyed(1);
	V = Cast<ASVehicle>(
	    Level->SpawnActor(RecordingVehicleClass(), Name, FVector(0, 0, Floor + 200.f), FRotator(0, 0, 0), nullptr, 1));
	ASSERT_NE(V, nullptr);
	ASSERT_EQ(V->GetPathName(), PathName);
	EXPECT_EQ(Warned(V), 2);

	ASSERT_TRUE(Level->DestroyActor(V));
	Level->CleanupDestroyed(1);
	UObject::CollectGarbage(RF_Native);
	V = Place<ASVehicle>(RecordingVehicleClass(), FVector(0, 0, Floor + 200.f), 0, 48.f, 16.f);
	ASSERT_NE(V, nullptr);
	EXPECT_EQ(Warned(V), 3);
}

// Vehicles make at most 64 lines in the graph as it is, with one warning
// however often script asks for more; the map load that empties the graph
// makes room again.
TEST_F(SVehicle, GraphLinesAreBoundedPerGraphWithOneWarning)
{
	ASVehicle* V = Vehicle(FVector(0, 0, Floor + 200.f), 0);
	ASSERT_NE(V, nullptr);
	FStatGraph Graph;
	FStatGraph* SavedGraph = GStatGraph;
	GStatGraph = &Graph;
	for (INT Round = 0; Round < 2; Round++)
	{
		for (INT i = 0; i < VEHICLE_GRAPH_MaxLines; i++)
			V->GraphData(FString::Printf(TEXT("R%iLine%i"), Round, i), FLOAT(i));
		EXPECT_EQ(Graph.Lines.Num(), INT(VEHICLE_GRAPH_MaxLines));
		for (INT Call = 0; Call < 200; Call++)
			V->GraphData(FString::Printf(TEXT("R%iMore%i"), Round, Call % 7), 1.f);
		EXPECT_EQ(Graph.Lines.Num(), INT(VEHICLE_GRAPH_MaxLines));
		EXPECT_EQ(CountWarned("GraphData: no more than 64 lines"), Round + 1);
		// A line made before takes its values.
		V->GraphData(FString::Printf(TEXT("R%iLine0"), Round), 5.f);
		const INT* Index = Graph.LineIndices.Find(FString::Printf(TEXT("%s_R%iLine0"), V->GetName(), Round));
		ASSERT_NE(Index, nullptr);
		EXPECT_EQ(Graph.Lines(*Index).MaxY, 5.f);
		Graph.Reset();
	}
	GStatGraph = SavedGraph;
}
