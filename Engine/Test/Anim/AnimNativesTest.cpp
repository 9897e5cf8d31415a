// The actor side of animation: playing without a mesh, linking meshes,
// bone aliases, attachment placement, the closest bone, notify objects
// (effects destroyed, cinematic sub-actions, a mesh swapped mid-update),
// the replicated play, and the pawn's movement animation.
#include "AnimTestSupport.h"

#include <gtest/gtest.h>

using namespace ZrAnimTest;

namespace
{
class AnimActor : public FAnimWorld
{
protected:
	// A script class of Super with a counter per event (one optional float
	// or int parameter, not read) and a Swap function: LinkMesh(Other) then
	// PlayAnim('Ten').
	struct FRecorder
	{
		UClass* Class = nullptr;
		std::vector<std::pair<FName, UProperty*>> Counts;
		UProperty* SwapTo = nullptr;
	};
	static FRecorder MakeRecorder(const TCHAR* Name, UClass* Super,
	                              std::initializer_list<std::pair<const TCHAR*, FSkType>> Events)
	{
		FRecorder R;
		FScriptClassBuilder B(TEXT("AnimTestScripts"), Name, Super);
		R.SwapTo = B.AddProperty(TEXT("SwapTo"), FSkType::Object(UMesh::StaticClass()));
		for (const auto& E : Events)
		{
			UProperty* Count = B.AddProperty(*(FString(E.first) + TEXT("Count")), FSkType::Int());
			UFunction* F = B.AddFunction(E.first);
			B.AddParm(F, TEXT("Value"), E.second);
			FScriptAssembler A;
			A.Token(EX_Let).InstanceVar(Count).Native(146).InstanceVar(Count).IntOne().EndParms();
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			B.SetCode(F, A);
			R.Counts.push_back({FName(E.first), Count});
		}
		UFunction* Swap = B.AddFunction(TEXT("Swap"));
		UFunction* Link = ConstructObject<UFunction>(UFunction::StaticClass(), B.GetClass(), FName(TEXT("LinkMesh")));
		Link->FunctionFlags |= FUNC_Native;
		Link->Func = *static_cast<Native*>(appFindEngineActorNative(TEXT("intAActorexecLinkMesh")));
		FScriptAssembler A;
		A.FinalFunction(Link).InstanceVar(R.SwapTo).Nothing().EndParms();
		A.Native(259).NameConst(FName(TEXT("Ten"))).Nothing().Nothing().Nothing().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Swap, A);
		EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
		R.Class = B.GetClass();
		R.Class->AddToRoot();
		return R;
	}
	static INT Count(const FRecorder& R, UObject* Obj, const TCHAR* Event)
	{
		for (const auto& C : R.Counts)
			if (C.first == FName(Event))
				return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + C.second->Offset);
		return -1;
	}
};
} // namespace

TEST_F(AnimActor, PlayingWithoutAMesh)
{
	AActor* A = PlaceActor(FVector(0, 0, 0), 0);
	const std::string Line = std::string("Log: ") + Narrow(A->GetName()) + " playanim with no mesh!";
	auto Lines = [&] {
		INT N = 0;
		for (const std::string& L : Log->Lines)
			N += L == Line;
		return N;
	};
	EXPECT_FALSE(A->PlayAnim(0, FName(TEXT("Ten")), 1.f, 0.f, 0));
	EXPECT_EQ(Lines(), 1);
	A->bHidden = 1;
	EXPECT_FALSE(A->PlayAnim(0, FName(TEXT("Ten")), 1.f, 0.f, 0));
	EXPECT_EQ(Lines(), 1);
	// Not drawn as a mesh: not animating, whatever the instance does.
	AActor* M = NewAnimActor();
	ASSERT_TRUE(M->PlayAnim(0, FName(TEXT("Ten")), 1.f, 0.f, 1));
	EXPECT_TRUE(M->IsAnimating(0));
	M->DrawType = 1;
	EXPECT_FALSE(M->IsAnimating(0));
}

TEST_F(AnimActor, AliasesAndAttachments)
{
	// A bone of the alias's name loses to the alias.
	FMeshBone* Extra = new (Kit->RefSkeleton) FMeshBone(Kit->RefSkeleton(3));
	Extra->Name = FName(TEXT("Weapon"));
	Extra->ParentIndex = 3;
	Kit->RefBasesInverse.Empty();
	AActor* A = NewAnimActor(FVector(10, 20, 30));
	A->Rotation = FRotator(0, 16384, 0);
	USkeletalMeshInstance* I = Inst(A);
	EXPECT_EQ(I->MatchRefBone(FName(TEXT("Weapon"))), 2);
	ASSERT_TRUE(A->PlayAnim(0, FName(TEXT("Ten")), 1.f, 0.f, 1));
	I->Channels(0).AnimFrame = 0.3f;
	GTicks++;
	I->ForceGetFrame();

	AActor* Gun = PlaceActor(FVector(0, 0, 0), 0);
	Gun->AttachmentBone = FName(TEXT("Arm"));
	ASSERT_TRUE(Kit->SetAttachmentLocation(A, Gun));
	const FCoords Arm = I->GetBoneCoords(2);
	EXPECT_NEAR((Gun->Location - Arm.Origin).Size(), 0.f, 1e-3);
	const FCoords Turned = GMath.UnitCoords / Gun->Rotation;
	EXPECT_NEAR((Turned.XAxis - Arm.XAxis).Size(), 0.f, 2e-3);
	// Through the alias: the alias's offset in the bone's frame.
	Gun->AttachmentBone = FName(TEXT("Weapon"));
	ASSERT_TRUE(Kit->SetAttachmentLocation(A, Gun));
	const FVector Want = Arm.Origin + Arm.ZAxis * FLOAT(GKitAliasOffset[2]);
	EXPECT_NEAR((Gun->Location - Want).Size(), 0.f, 1e-3);
	// A relative offset moves it along the bone's frame.
	Gun->RelativeLocation = FVector(2, 0, 0);
	ASSERT_TRUE(Kit->SetAttachmentLocation(A, Gun));
	EXPECT_NEAR((Gun->Location - (Want + Arm.XAxis * 2.f)).Size(), 0.f, 1e-3);
	// An unknown bone: logged, not moved.
	Gun->AttachmentBone = FName(TEXT("Nope"));
	const FVector Before = Gun->Location;
	EXPECT_FALSE(Kit->SetAttachmentLocation(A, Gun));
	EXPECT_EQ(Gun->Location, Before);
	EXPECT_TRUE(Log->Has(std::string("Log: ") + Narrow(Kit->GetName()) + " Attachment not found for bone Nope to Attach " +
	                     Narrow(Gun->GetName()) + " "));
	// GetTagCoords: an alias's bone in the world, a plain bone name unit.
	EXPECT_NEAR((I->GetTagCoords(FName(TEXT("Weapon"))).Origin - Arm.Origin).Size(), 0.f, 1e-3);
	EXPECT_EQ(I->GetTagCoords(FName(TEXT("Arm"))).Origin, FVector(0, 0, 0));
}

TEST_F(AnimActor, ClosestBone)
{
	FCoords None(FVector(0, 0, 0));
	ASSERT_TRUE(Kit->SetAttachAlias(FName(TEXT("Foot")), FName(TEXT("Leg")), None));
	EXPECT_FALSE(Kit->SetAttachAlias(NAME_None, FName(TEXT("Leg")), None));
	AActor* A = NewAnimActor();
	USkeletalMeshInstance* I = Inst(A);
	GTicks++;
	I->ForceGetFrame();
	const FVector Arm = I->GetBoneCoords(2).Origin, Leg = I->GetBoneCoords(3).Origin;
	FLOAT Dist = -1.f;
	EXPECT_EQ(A->GetClosestBone(Arm + FVector(1, 0, 0), FVector(0, 0, 0), Dist, NAME_None, 0.f), FName(TEXT("Weapon")));
	EXPECT_NEAR(Dist, 1.f, 1e-4);
	// A ray along X through the leg's height passes the leg.
	EXPECT_EQ(A->GetClosestBone(FVector(-100, Leg.Y, Leg.Z), FVector(1, 0, 0), Dist, NAME_None, 0.f),
	          FName(TEXT("Foot")));
	// The bias bone within its distance wins over a nearer alias; outside
	// it the nearest wins.
	const FVector NearArm = Arm + FVector(0, 0, 1);
	EXPECT_EQ(A->GetClosestBone(NearArm, FVector(0, 0, 0), Dist, FName(TEXT("Foot")), 100.f), FName(TEXT("Foot")));
	EXPECT_EQ(A->GetClosestBone(NearArm, FVector(0, 0, 0), Dist, FName(TEXT("Foot")), 5.f), FName(TEXT("Weapon")));
	// Too far: None, the distance untouched.
	Dist = -1.f;
	EXPECT_EQ(A->GetClosestBone(FVector(5000, 0, 0), FVector(0, 0, 0), Dist, NAME_None, 0.f), NAME_None);
	EXPECT_EQ(Dist, -1.f);
	// A spine scaled to 0 hides the arm below it.
	ASSERT_TRUE(I->SetBoneScale(0, 0.f, FName(TEXT("Spine"))));
	EXPECT_EQ(A->GetClosestBone(Arm, FVector(0, 0, 0), Dist, NAME_None, 0.f), FName(TEXT("Foot")));
}

TEST_F(AnimActor, LinkMesh)
{
	FRecorder R = MakeRecorder(TEXT("AnimTestPawn"), APawn::StaticClass(), {{TEXT("SetHeadScale"), FSkType::Float()}});
	APawn* P = Place<APawn>(R.Class, FVector(0, 0, 0), 0);
	P->Mesh = Kit;
	P->DrawType = DT_Mesh;
	P->HeadScale = 0.5f;
	P->bRepDirty = 0;
	P->LinkMesh(Kit, 0);
	EXPECT_FALSE(P->bRepDirty);
	EXPECT_EQ(Count(R, P, TEXT("SetHeadScale")), 0);
	// Keeping the animation: the channels go with the instance.
	ASSERT_TRUE(P->PlayAnim(0, FName(TEXT("Ten")), 1.f, 0.f, 1));
	USkeletalMesh* Other = KitBuildMesh(Pkg);
	UMeshInstance* Before = P->Mesh->MeshGetInstance(P);
	P->LinkMesh(Other, 1);
	EXPECT_EQ(P->Mesh, Other);
	EXPECT_EQ(Other->MeshGetInstance(P), Before);
	EXPECT_EQ(Before->GetActiveAnimSequence(0), FName(TEXT("Ten")));
	P->LinkMesh(nullptr, 0);
	EXPECT_EQ(P->Mesh, nullptr);
	EXPECT_TRUE(P->bRepDirty);
	EXPECT_EQ(Count(R, P, TEXT("SetHeadScale")), 2);
}

TEST_F(AnimActor, NotifyObjects)
{
	AActor* A = NewAnimActor();
	AActor* Stranger = PlaceActor(FVector(0, 0, 0), 0);
	std::vector<AActor*> Mine, Theirs;
	for (INT i = 0; i < 3; i++)
	{
		AActor* E = PlaceActor(FVector(0, 0, 0), 0);
		E->Owner = i < 2 ? A : Stranger;
		E->Tag = FName(TEXT("Fx"));
		(i < 2 ? Mine : Theirs).push_back(E);
	}
	UAnimNotify_DestroyEffect* D = ConstructObject<UAnimNotify_DestroyEffect>(UAnimNotify_DestroyEffect::StaticClass());
	D->DestroyTag = FName(TEXT("Fx"));
	D->Notify(Inst(A), A);
	for (AActor* E : Mine)
		EXPECT_TRUE(E->bDeleteMe);
	for (AActor* E : Theirs)
		EXPECT_FALSE(E->bDeleteMe);

	UAnimNotify_MatSubAction* M = ConstructObject<UAnimNotify_MatSubAction>(UAnimNotify_MatSubAction::StaticClass());
	M->SubAction = ConstructObject<UMatSubAction>(UMatSubAction::StaticClass());
	M->Notify(Inst(A), A);
	EXPECT_TRUE(Log->Has(std::string("Log: AnimNotify_MatSubAction ") + Narrow(M->GetName()) +
	                     ": unable to find current SceneManager"));
}

// A notify whose script gives the actor another mesh and plays on it: the
// old instance, replaced in its update, finishes it and then goes.
TEST_F(AnimActor, MeshSwappedInsideTheUpdate)
{
	FRecorder R = MakeRecorder(TEXT("AnimTestSwapper"), AActor::StaticClass(), {});
	AActor* A = Place(R.Class, FVector(0, 0, 0), 0);
	A->DrawType = DT_Mesh;
	A->Mesh = Kit;
	USkeletalMesh* Other = KitBuildMesh(Pkg);
	*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(A) + R.SwapTo->Offset) = Other;
	UMeshAnimation* Anims = Kit->DefaultAnimation;
	FMeshAnimSeq* Five = Anims->GetAnimSeq(FName(TEXT("Five")));
	for (INT n = 0; n < Five->Notifys.Num(); n++)
	{
		UAnimNotify_Script* S = ConstructObject<UAnimNotify_Script>(UAnimNotify_Script::StaticClass(), Anims);
		S->NotifyName = FName(TEXT("Swap"));
		Five->Notifys(n).NotifyObject = S;
	}
	ASSERT_TRUE(A->PlayAnim(0, FName(TEXT("Five")), 1.f, 0.f, 0));
	USkeletalMeshInstance* Old = Inst(A);
	const INT Slot = Old->GetIndex();
	A->UpdateAnimation(0.6f);
	EXPECT_EQ(A->Mesh, Other);
	EXPECT_NE(UObject::GetIndexedObject(Slot), Old);
	USkeletalMeshInstance* Now = Inst(A);
	EXPECT_EQ(Now->GetActiveAnimSequence(0), FName(TEXT("Ten")));
	A->UpdateAnimation(0.1f);
	EXPECT_NEAR(Now->GetActiveAnimFrame(0), 0.101f, 1e-4);
}

TEST_F(AnimActor, ReplicatedPlay)
{
	AActor* A = NewAnimActor();
	const struct
	{
		BYTE Rate, Frame, Tween;
		FLOAT WantRate, WantFrame, WantTween;
	} Cases[] = {
	    {155, 190, 40, 1.0f, 0.496063f, 10.f / 10.f},
	    {155, 190, 0, 1.0f, 0.496063f, 0.f},
	    {155, 50, 40, 1.0f, 0.f, 10.f / 10.f},
	};
	for (const auto& C : Cases)
	{
		A->SimAnim.AnimSequence = FName(TEXT("Ten"));
		A->SimAnim.bAnimLoop = 1;
		A->SimAnim.AnimRate = C.Rate;
		A->SimAnim.AnimFrame = C.Frame;
		A->SimAnim.TweenRate = C.Tween;
		Inst(A)->Channels.Empty();
		A->PlayReplicatedAnim();
		const MeshAnimChannel& Ch = Inst(A)->Channels(0);
		EXPECT_NEAR(Ch.AnimRate / Ch.BaseRate, C.WantRate, 1e-4);
		EXPECT_NEAR(Ch.AnimFrame, C.WantFrame, 1e-5);
		// Tween 40 is 0.1 s over 10 frames; byte 0 plays untweened.
		EXPECT_NEAR(Ch.TweenRate, C.WantTween, 1e-4);
	}
	// The server's one-shot stops (rate byte 124) while the copy still plays
	// it: the copy ends it at once, at the server's frame, and hears AnimEnd
	// once, also when the server's next sequence follows before the copy's
	// next advance.
	for (const bool bNextAtOnce : {false, true})
	{
		SCOPED_TRACE(bNextAtOnce);
		A->SimAnim.AnimSequence = FName(TEXT("Ten"));
		A->SimAnim.bAnimLoop = 0;
		A->SimAnim.AnimRate = 155;
		A->SimAnim.AnimFrame = 127;
		A->SimAnim.TweenRate = 0;
		Inst(A)->Channels.Empty();
		A->PlayReplicatedAnim();
		Inst(A)->UpdateAnimation(0.5f);
		const INT Before = Ends(A);
		A->SimAnim.AnimRate = 124;
		A->SimAnim.AnimFrame = 241;
		A->PlayReplicatedAnim();
		EXPECT_EQ(Ends(A), Before + 1);
		EXPECT_EQ(Inst(A)->Channels(0).AnimRate, 0.f);
		EXPECT_NEAR(Inst(A)->Channels(0).AnimFrame, 0.897638f, 1e-5);
		if (bNextAtOnce)
		{
			A->SimAnim.AnimSequence = FName(TEXT("Five"));
			A->SimAnim.bAnimLoop = 1;
			A->SimAnim.AnimRate = 155;
			A->SimAnim.AnimFrame = 127;
			A->PlayReplicatedAnim();
			EXPECT_EQ(Inst(A)->Channels(0).AnimSequence, FName(TEXT("Five")));
		}
		// No second end: neither the same stop again nor the next advance.
		if (!bNextAtOnce)
			A->PlayReplicatedAnim();
		Inst(A)->UpdateAnimation(0.05f);
		EXPECT_EQ(Ends(A), Before + 1);
	}
	// A channel whose ends script silenced hears none from the stop either.
	A->SimAnim.AnimSequence = FName(TEXT("Ten"));
	A->SimAnim.bAnimLoop = 0;
	A->SimAnim.AnimRate = 155;
	A->SimAnim.AnimFrame = 127;
	Inst(A)->Channels.Empty();
	A->PlayReplicatedAnim();
	Inst(A)->Channels(0).bNotifyDisabled = 1;
	Inst(A)->UpdateAnimation(0.5f);
	const INT Silenced = Ends(A);
	A->SimAnim.AnimRate = 124;
	A->SimAnim.AnimFrame = 241;
	A->PlayReplicatedAnim();
	EXPECT_EQ(Ends(A), Silenced);
	EXPECT_EQ(Inst(A)->Channels(0).AnimRate, 0.f);
	// A copy that reached the end first hears no second end from the stop.
	A->SimAnim.AnimSequence = FName(TEXT("Ten"));
	A->SimAnim.bAnimLoop = 0;
	A->SimAnim.AnimRate = 155;
	A->SimAnim.AnimFrame = 127;
	Inst(A)->Channels.Empty();
	A->PlayReplicatedAnim();
	Inst(A)->UpdateAnimation(1.f);
	const INT AtOwnEnd = Ends(A);
	A->SimAnim.AnimRate = 124;
	A->SimAnim.AnimFrame = 241;
	A->PlayReplicatedAnim();
	EXPECT_EQ(Ends(A), AtOwnEnd);
	// A stop of another sequence still stops the copy there.
	A->SimAnim.AnimSequence = FName(TEXT("Five"));
	A->PlayReplicatedAnim();
	EXPECT_EQ(Inst(A)->Channels(0).AnimSequence, FName(TEXT("Five")));
	EXPECT_EQ(Inst(A)->Channels(0).AnimRate, 0.f);
}

/*-----------------------------------------------------------------------------
    The pawn's movement animation.
-----------------------------------------------------------------------------*/

TEST_F(AnimActor, PawnDirectionAndTwist)
{
	APawn* P = Place<APawn>(APawn::StaticClass(), FVector(0, 0, 0), 0);
	const struct
	{
		FVector Velocity;
		INT Want;
	} Cases[] = {{{100, 0, 0}, 0}, {{-100, 0, 0}, 1}, {{0, 100, 0}, 3}, {{0, -100, 0}, 2}, {{100, 100, 0}, 3},
	             {{0, 0, 50}, 0}};
	for (const auto& C : Cases)
	{
		P->Velocity = C.Velocity;
		EXPECT_EQ(P->Get4WayDirection(), C.Want) << C.Velocity.X << "," << C.Velocity.Y;
	}
	// Yaw 65000 against a smoothed 100: -636 the short way.
	P->Mesh = Kit;
	P->DrawType = DT_Mesh;
	P->bTwistLook = 1;
	P->Rotation = FRotator(0, 65000, 0);
	P->SmoothViewYaw = 100;
	P->LegYaw = 100;
	P->Physics = PHYS_Falling;
	P->LastDrawnTime = Info->TimeSeconds;
	P->UpdateTwistLook(0.01f);
	EXPECT_EQ(P->SmoothViewYaw, 100 + appTrunc(-636 * 0.01f * 15.f));
}

TEST_F(AnimActor, PawnIdleRunFallLand)
{
	APawn* P = Place<APawn>(APawn::StaticClass(), FVector(0, 0, 0), 0);
	P->Mesh = Kit;
	P->DrawType = DT_Mesh;
	P->bAnimateMovement = 1;
	for (INT d = 0; d < 4; d++)
	{
		P->RunAnims[d] = FName(TEXT("Ten"));
		P->FallingAnims[d] = FName(TEXT("Wave"));
		P->RisingAnims[d] = FName(TEXT("Wave"));
		P->LandingAnims[d] = FName(TEXT("Five"));
	}
	P->LateIdleAnim = FName(TEXT("Long"));
	P->FallingStillAnim = FName(TEXT("Wave"));
	P->RisingStillAnim = FName(TEXT("Wave"));
	static_cast<APawn*>(P->GetClass()->GetDefaultObject())->GroundSpeed = 0.f;
	UMeshInstance* I = Inst(P);
	auto Tick = [&](BYTE Physics, const FVector& Velocity) {
		P->Physics = Physics;
		P->Velocity = Velocity;
		P->LastDrawnTime = Info->TimeSeconds;
		P->UpdateMovementAnimation(0.05f);
		I->UpdateAnimation(0.05f);
		return I->GetActiveAnimSequence(0);
	};
	EXPECT_EQ(Tick(PHYS_Walking, FVector(0, 0, 0)), FName(TEXT("Long")));
	EXPECT_TRUE(P->bIsIdle);
	// A class without a ground speed runs at the sequence's own rate.
	EXPECT_EQ(Tick(PHYS_Walking, FVector(200, 0, 0)), FName(TEXT("Ten")));
	EXPECT_NEAR(I->GetActiveAnimRate(0), 1.f, 1e-5);
	EXPECT_EQ(Tick(PHYS_Falling, FVector(0, 0, -100)), FName(TEXT("Wave")));
	EXPECT_EQ(Tick(PHYS_Walking, FVector(0, 0, 0)), FName(TEXT("Five")));
	EXPECT_TRUE(P->bWaitForAnim);
	// Not drawn for over a second: nothing is chosen.
	P->LastDrawnTime = Info->TimeSeconds - 2.f;
	P->Rotation = FRotator(0, 1234, 0);
	P->UpdateMovementAnimation(0.05f);
	EXPECT_EQ(P->LegYaw, 1234);
}
