// Meshes, mesh instances, animation sequences and the notify objects.
#include "ZrActor.h"
#include "ZrMesh.h"

IMPLEMENT_CLASS(UMesh)
IMPLEMENT_CLASS(UMeshInstance)
IMPLEMENT_CLASS(UAnimNotify)
IMPLEMENT_CLASS(UAnimNotify_Script)

namespace
{
// Mesh instances: kept while unreferenced (the mesh or the actor holds them
// natively), never saved.
constexpr DWORD MESH_INSTANCE_FLAGS = RF_KeepUnreferenced | RF_Temporary | RF_Public;
} // namespace

/*-----------------------------------------------------------------------------
    Sequences.
-----------------------------------------------------------------------------*/

FArchive& operator<<(FArchive& Ar, FMeshAnimSeq& S)
{
	guard(FMeshAnimSeq <<);
	if (Ar.Ver() >= VER_MESH_ANIM_SEQ_RESERVED)
		Ar << S.Reserved;
	else
		S.Reserved = 0.f;
	Ar << S.Name << S.Groups << S.StartFrame << S.NumFrames << S.Notifys << S.Rate;
	// Old notifies carry no object; a loaded element starts without one.
	if (Ar.IsLoading() && Ar.Ver() < VER_MESH_ANIM_NOTIFY_OBJECT)
		for (INT i = 0; i < S.Notifys.Num(); i++)
			S.Notifys(i).NotifyObject = nullptr;
	return Ar;
	unguard;
}

void FMeshAnimSeq::UpdateOldNotifies(UObject* Outer)
{
	guard(FMeshAnimSeq::UpdateOldNotifies);
	for (INT i = 0; i < Notifys.Num(); i++)
	{
		FMeshAnimNotify& N = Notifys(i);
		if (N.Function == NAME_None)
			continue;
		UAnimNotify_Script* Script = ConstructObject<UAnimNotify_Script>(UAnimNotify_Script::StaticClass(), Outer,
		                                                                 NAME_None, RF_Public);
		Script->NotifyName = N.Function;
		N.NotifyObject = Script;
		N.Function = NAME_None;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Notify objects.
-----------------------------------------------------------------------------*/

void UAnimNotify::PostEditChange()
{
	Revision++;
}

void UAnimNotify::Notify(UMeshInstance* /*Instance*/, AActor* /*Owner*/) {}

/*-----------------------------------------------------------------------------
    UMesh.
-----------------------------------------------------------------------------*/

void UMesh::Serialize(FArchive& Ar)
{
	guard(UMesh::Serialize);
	Super::Serialize(Ar);
	if (!Ar.IsPersistent())
	{
		UObject* Instance = DefaultInstance;
		Ar << Instance;
		if (Ar.IsLoading())
			DefaultInstance = Cast<UMeshInstance>(Instance);
	}
	unguard;
}

UPrimitive* appMeshPrimitive(UMesh* Mesh)
{
	return Mesh;
}

UBOOL appMeshIsSkeletal(UObject* Mesh)
{
	UMesh* AsMesh = Cast<UMesh>(Mesh);
	return AsMesh && AsMesh->GetUSkeletalMesh() != nullptr;
}

UMeshInstance* appActorMeshInstance(const AActor* Owner)
{
	return Owner ? Cast<UMeshInstance>(Owner->MeshInstance) : nullptr;
}

namespace
{
UMeshInstance* NewMeshInstance(UMesh* Mesh, AActor* Owner)
{
	UClass* Class = Mesh->MeshGetInstanceClass();
	if (!Class)
		Class = UMeshInstance::StaticClass();
	UMeshInstance* Instance = Cast<UMeshInstance>(UObject::StaticConstructObject(
	    Class, Mesh->GetOuter(), NAME_None, MESH_INSTANCE_FLAGS, nullptr, UObject::GErrorDevice()));
	check(Instance);
	Instance->SetMesh(Mesh);
	Instance->SetActor(Owner);
	return Instance;
}
} // namespace

// Actors without a live owner share the default instance. An actor's own
// instance is kept while it matches the actor and this mesh; otherwise it is
// replaced. Only an instance that belongs to this owner is deleted with it
// (deferred through the status word while its update runs): one that
// another actor holds (a copied pointer, a default instance) stays alive for
// its holder, so nobody is left with a freed pointer.
UMeshInstance* UMesh::MeshGetInstance(const AActor* Owner)
{
	guard(UMesh::MeshGetInstance);
	AActor* MutableOwner = const_cast<AActor*>(Owner);
	if (!Owner || Owner->bDeleteMe)
	{
		if (!DefaultInstance)
			DefaultInstance = NewMeshInstance(this, MutableOwner);
		return DefaultInstance;
	}
	UMeshInstance* Current = appActorMeshInstance(Owner);
	if (Current && Current->GetActor() == Owner && Current->GetMesh() == this)
		return Current;
	if (Current && Current->GetActor() == Owner)
	{
		if (Current->GetStatus() & MESHSTATUS_Updating)
			Current->SetStatus(MESHSTATUS_Replaced);
		else
		{
			Current->ConditionalDestroy();
			delete Current;
		}
	}
	UMeshInstance* Instance = NewMeshInstance(this, MutableOwner);
	MutableOwner->MeshInstance = Instance;
	return Instance;
	unguard;
}

/*-----------------------------------------------------------------------------
    UMeshInstance: forwarding to the mesh.
-----------------------------------------------------------------------------*/

INT UMeshInstance::PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
                              DWORD ExtraNodeFlags)
{
	UMesh* Mesh = GetMesh();
	return Mesh ? Mesh->PointCheck(Result, Owner, Location, Extent, ExtraNodeFlags) : 1;
}

INT UMeshInstance::LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
                             DWORD ExtraNodeFlags, DWORD TraceFlags)
{
	UMesh* Mesh = GetMesh();
	return Mesh ? Mesh->LineCheck(Result, Owner, End, Start, Extent, ExtraNodeFlags, TraceFlags) : 1;
}

FBox UMeshInstance::GetRenderBoundingBox(const AActor* Owner)
{
	UMesh* Mesh = GetMesh();
	return Mesh ? Mesh->GetRenderBoundingBox(Owner) : FBox(0);
}

FSphere UMeshInstance::GetRenderBoundingSphere(const AActor* Owner)
{
	UMesh* Mesh = GetMesh();
	return Mesh ? Mesh->GetRenderBoundingSphere(Owner) : FSphere(0);
}

FBox UMeshInstance::GetCollisionBoundingBox(const AActor* Owner) const
{
	UMesh* Mesh = const_cast<UMeshInstance*>(this)->GetMesh();
	return Mesh ? Mesh->GetCollisionBoundingBox(Owner) : FBox(0);
}
