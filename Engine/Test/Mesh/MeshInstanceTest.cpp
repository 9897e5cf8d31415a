// Mesh instances per actor, the animation sequence and notify records, and
// the base instance's defaults.
#include "Engine.h"
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

using namespace ZrMeshTest;

// Pins down which instance a mesh hands out for an actor, what becomes of the actor's previous
// one, and how animation records convert and load by version. MeshGetInstance both returns the
// instance and stores it in a live actor's MeshInstance field, so the tests compare the return
// value, that field and the object table. The two empty fixtures only group the tests; shared
// behaviour comes from FMeshTest.
class MeshAnimSeq : public FMeshTest
{
};
class MeshInstance : public FMeshTest
{
};

namespace
{
AActor* NewActor()
{
	return ConstructObject<AActor>(AActor::StaticClass(), UObject::GetTransientPackage());
}

// Whether the object that had table slot Index is still Obj.
bool Alive(UObject* Obj, INT Index)
{
	// Compares addresses without dereferencing Obj, so Obj may already be deleted. Index has to be
	// read while the object still exists.
	return UObject::GetIndexedObject(Index) == Obj;
}

// The live instances of Mesh made for Actor, found in the object table.
int InstancesOf(UMesh* Mesh, AActor* Actor)
{
	int N = 0;
	// Counting live table entries proves a deletion where comparing pointers can't, because a new
	// instance may reuse the freed address.
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		// Table slots can be null, and static_cast checks nothing, so both the null test and IsA
		// must come before the casts.
		if (Obj && Obj->IsA(UMeshInstance::StaticClass()) && static_cast<UMeshInstance*>(Obj)->GetMesh() == Mesh &&
		    static_cast<UMeshInstance*>(Obj)->GetActor() == Actor)
			N++;
	}
	return N;
}
} // namespace

TEST_F(MeshInstance, ActorsWithoutALiveOwnerShareTheDefaultInstance)
{
	UVertMesh* Mesh = NewObject<UVertMesh>();
	UMeshInstance* First = Mesh->MeshGetInstance(nullptr);
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(Mesh->MeshGetInstance(nullptr), First);
	EXPECT_EQ(First->GetActor(), nullptr);
	EXPECT_EQ(First->GetMesh(), Mesh);
	EXPECT_TRUE(First->IsA(UVertMeshInstance::StaticClass()));
	EXPECT_EQ(Mesh->DefaultInstance, First);

	AActor* Dying = NewActor();
	// An actor marked for deletion is treated like no actor: it gets the shared default, and its
	// own MeshInstance field stays null.
	Dying->bDeleteMe = 1;
	EXPECT_EQ(Mesh->MeshGetInstance(Dying), First);
	EXPECT_EQ(Dying->MeshInstance, nullptr);
}

TEST_F(MeshInstance, ChangingTheMeshReplacesTheInstance)
{
	UVertMesh* A = NewObject<UVertMesh>();
	UVertMesh* B = NewObject<UVertMesh>();
	AActor* Actor = NewActor();
	UMeshInstance* OnA = A->MeshGetInstance(Actor);
	ASSERT_NE(OnA, nullptr);
	EXPECT_EQ(OnA->GetActor(), Actor);
	EXPECT_EQ(A->MeshGetInstance(Actor), OnA);
	EXPECT_EQ(InstancesOf(A, Actor), 1);

	// Idle: the old instance goes at once (the new one may take its memory
	// and its table slot).
	UMeshInstance* OnB = B->MeshGetInstance(Actor);
	EXPECT_EQ(InstancesOf(A, Actor), 0);
	EXPECT_EQ(InstancesOf(B, Actor), 1);
	EXPECT_EQ(OnB->GetMesh(), B);
	EXPECT_EQ(Actor->MeshInstance, OnB);
	EXPECT_EQ(B->MeshGetInstance(Actor), OnB);

	// Inside its update: marked and left for the update to delete.
	OnB->SetStatus(MESHSTATUS_Updating);
	// Read before the swap, while OnB is certain to exist; Alive needs the slot afterwards.
	const INT SlotB = OnB->GetIndex();
	UMeshInstance* Again = A->MeshGetInstance(Actor);
	EXPECT_TRUE(Alive(OnB, SlotB));
	EXPECT_EQ(OnB->GetStatus(), MESHSTATUS_Replaced);
	EXPECT_EQ(Actor->MeshInstance, Again);
	EXPECT_EQ(Again->GetMesh(), A);
}

TEST_F(MeshInstance, AnotherActorsInstanceOrAnotherObjectIsReplacedNotDeleted)
{
	UVertMesh* Mesh = NewObject<UVertMesh>();
	AActor* Owner = NewActor();
	AActor* Copier = NewActor();
	UMeshInstance* Owned = Mesh->MeshGetInstance(Owner);
	const INT Slot = Owned->GetIndex();
	// Puts one actor's instance in another's field, as a plain property copy would. The instance
	// still names Owner as its actor, so Copier must get a fresh one, and deleting the old one
	// would leave Owner with a dangling pointer.
	Copier->MeshInstance = Owned;
	UMeshInstance* Fresh = Mesh->MeshGetInstance(Copier);
	EXPECT_NE(Fresh, Owned);
	EXPECT_TRUE(Alive(Owned, Slot));
	EXPECT_EQ(Owned->GetActor(), Owner);
	EXPECT_EQ(Mesh->MeshGetInstance(Owner), Owned);

	// A script-visible field can hold any object: it counts as none.
	UObject* NotAnInstance = NewObject<UAnimNotify>();
	const INT OtherSlot = NotAnInstance->GetIndex();
	Copier->MeshInstance = NotAnInstance;
	UMeshInstance* Made = Mesh->MeshGetInstance(Copier);
	EXPECT_NE(static_cast<UObject*>(Made), NotAnInstance);
	EXPECT_TRUE(Alive(NotAnInstance, OtherSlot));
	EXPECT_EQ(Copier->MeshInstance, Made);
}

TEST_F(MeshInstance, BaseInstanceDefaults)
{
	UMesh* Mesh = NewObject<UMesh>();
	UMeshInstance* I = Mesh->MeshGetInstance(nullptr);
	ASSERT_NE(I, nullptr);
	EXPECT_EQ(I->GetClass(), UMeshInstance::StaticClass());
	EXPECT_EQ(I->AnimGetRate(nullptr), 15.f);
	EXPECT_EQ(I->CheckAnimFinished(0), 1);
	EXPECT_EQ(I->SetBlendParams(1, 0, 0, 0, NAME_None, 0), 1);
	EXPECT_EQ(I->MatchRefBone(FName(TEXT("Head"))), INDEX_NONE);
	// The base class reports no mesh even though Mesh created it; the UVertMeshInstance in the
	// first test does return its mesh.
	EXPECT_EQ(I->GetMesh(), nullptr);
	EXPECT_EQ(I->PlayAnim(0, NAME_None, 1.f, 0.f, 0), 0);
	EXPECT_EQ(appStrlen(I->AnimGetNotifyText(nullptr, 0)), 0);
	FCheckResult Hit;
	EXPECT_EQ(I->LineCheck(Hit, nullptr, FVector(1, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), 0, 0), 1);
}

TEST_F(MeshAnimSeq, OldNotifiesBecomeScriptNotifies)
{
	FMeshAnimSeq Seq;
	FMeshAnimNotify* Named = new (Seq.Notifys) FMeshAnimNotify();
	Named->Time = 0.5f;
	Named->Function = FName(TEXT("FootStep"));
	// Growing the array may move its elements, so Named is filled in before this line and not used
	// after it.
	FMeshAnimNotify* Plain = new (Seq.Notifys) FMeshAnimNotify();
	Plain->Time = 0.25f;
	UPackage* Outer = UObject::CreatePackage(nullptr, TEXT("NotifyOuter"));
	Seq.UpdateOldNotifies(Outer);
	UAnimNotify_Script* Script = Cast<UAnimNotify_Script>(Seq.Notifys(0).NotifyObject);
	ASSERT_NE(Script, nullptr);
	EXPECT_EQ(Script->NotifyName, FName(TEXT("FootStep")));
	EXPECT_EQ(Script->GetOuter(), Outer);
	EXPECT_EQ(Seq.Notifys(0).Function, NAME_None);
	// A record without a function name gets no script object and keeps its time.
	EXPECT_EQ(Seq.Notifys(1).NotifyObject, nullptr);
	EXPECT_EQ(Seq.Notifys(1).Function, NAME_None);
	EXPECT_EQ(Seq.Notifys(1).Time, 0.25f);
}

TEST_F(MeshAnimSeq, VersionGates)
{
	using namespace ZrRecordTest;
	FMeshAnimSeq Seq;
	Seq.Name = Name(5);
	Seq.StartFrame = 2;
	Seq.NumFrames = 3;
	Seq.Rate = 12.f;
	Seq.Reserved = 7.f;
	FMeshAnimNotify* N = new (Seq.Notifys) FMeshAnimNotify();
	N->Time = 0.5f;
	N->NotifyObject = Obj(3);
	struct
	{
		INT Version;
		FLOAT Reserved;
		UObject* Notify;
		// Expected size of the saved record: 25 bytes at 127 and 115, 21 at 114 without the 4-byte
		// Reserved, and 20 at 111, where the notify's one-byte object reference goes too.
		size_t Bytes;
	} Cases[] = {
	    // Reserved, name, groups, start, count, notifies (time, name[, object]), rate.
	    {127, 7.f, Obj(3), 4 + 1 + 1 + 4 + 4 + 1 + 4 + 1 + 1 + 4},
	    {115, 7.f, Obj(3), 4 + 1 + 1 + 4 + 4 + 1 + 4 + 1 + 1 + 4},
	    {114, 0.f, Obj(3), 1 + 1 + 4 + 4 + 1 + 4 + 1 + 1 + 4},
	    {111, 0.f, nullptr, 1 + 1 + 4 + 4 + 1 + 4 + 1 + 4},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Version);
		const FBytes Bytes = Save(Seq, C.Version);
		EXPECT_EQ(Bytes.size(), C.Bytes);
		FMeshAnimSeq Back;
		// A value that no case expects. At 114 and 111 the file holds no Reserved, so reading 0
		// back shows that loading resets the field instead of leaving it alone.
		Back.Reserved = 99.f;
		ASSERT_TRUE(Load(Bytes, Back, C.Version));
		EXPECT_EQ(Back.Reserved, C.Reserved);
		EXPECT_EQ(Back.Name, Seq.Name);
		EXPECT_EQ(Back.StartFrame, 2);
		EXPECT_EQ(Back.NumFrames, 3);
		EXPECT_EQ(Back.Rate, 12.f);
		// Stops the test here if the notify is missing, since the next line indexes element 0.
		ASSERT_EQ(Back.Notifys.Num(), 1);
		EXPECT_EQ(Back.Notifys(0).NotifyObject, C.Notify);
	}
	FMeshAnimSeq Fresh;
	EXPECT_EQ(Fresh.Rate, 30.f);
	EXPECT_EQ(Fresh.NumFrames, 0);
}
