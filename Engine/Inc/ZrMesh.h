// Meshes and mesh instances: the shared mesh data (UMesh and its kinds) and
// the per-actor state (UMeshInstance and its kinds), the animation sequence
// and notify records that vertex meshes and animation sets share, and the
// notify objects those records point at.
//
// An actor never touches a mesh's data for anything of its own: it asks the
// mesh for its instance (MeshGetInstance) and calls the instance.
#pragma once

#include "ZrActor.h"
#include "ZrMeshRecords.h"
#include "ZrPrimitive.h"
#include "ZrSkeletalRecords.h"

class AActor;
class FLevelSceneNode;
class FRenderInterface;
class UAnimNotify;
class UCanvas;
class UMaterial;
class UMatSubAction;
class UMeshInstance;
class USound;
class USkeletalMesh;
class USkeletalMeshInstance;
struct FDynamicActor;
struct FDynamicLight;
struct FProjectorRenderInfo;
template <class T> class TList;

/*-----------------------------------------------------------------------------
    Animation sequences.
-----------------------------------------------------------------------------*/

// Package version from which a sequence stores its leading reserved float.
enum
{
	VER_MESH_ANIM_SEQ_RESERVED = 115,
};

// One animation sequence of a vertex mesh or an animation set. Stored as
// Reserved (from version 115), Name, Groups, StartFrame, NumFrames, Notifys,
// Rate.
struct FMeshAnimSeq
{
	FName Name;
	TArray<FName> Groups;
	INT StartFrame = 0;
	INT NumFrames = 0;
	FLOAT Rate = 30.f;
	TArray<FMeshAnimNotify> Notifys;
	FLOAT Reserved = 0.f;

	// Turns every name-only notify into a script notify object made in
	// Outer (public); notifies without a function name stay.
	void UpdateOldNotifies(UObject* Outer);

	friend FArchive& operator<<(FArchive& Ar, FMeshAnimSeq& S);
};
ZR_DECLARE_RELOCATABLE(FMeshAnimSeq)

/*-----------------------------------------------------------------------------
    Notify objects.
-----------------------------------------------------------------------------*/

// The tail ends the notify's data on an 8-byte boundary, where C++ places a
// subclass's first member.
#define ZR_UANIMNOTIFY_MEMBERS(M)                                                                                      \
	M(INT, INT, Revision, 1, 0, "")                                                                                    \
	M(INT, INT, NotifyTail, 1, DWORD(CPF_Native) | CPF_Transient, "")
#define ZR_UANIMNOTIFY_SCRIPT_MEMBERS(M)                                                                               \
	M(NAME, FName, NotifyName, 1, CPF_Edit, "")                                                                        \
	M(INT, INT, NotifyNameTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

class UAnimNotify : public UObject
{
	DECLARE_CLASS(UAnimNotify, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UANIMNOTIFY_MEMBERS)
	UAnimNotify() {}

	// UObject: an edit raises Revision (without the base's Modify).
	void PostEditChange() override;

	// Called when an animation passes the notify's time. Does nothing.
	virtual void Notify(UMeshInstance* Instance, AActor* Owner);
};

#define ZR_UANIMNOTIFY_EFFECT_MEMBERS(M)                                                                               \
	M(CLASS, UClass*, EffectClass, 1, CPF_Edit, "Actor")                                                               \
	M(NAME, FNameNoInit, Bone, 1, CPF_Edit, "")                                                                              \
	M(STRUCT, FVectorNoInit, OffsetLocation, 1, CPF_Edit, "Vector")                                                    \
	M(STRUCT, FRotatorNoInit, OffsetRotation, 1, CPF_Edit, "Rotator")                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAttach, 1, CPF_Edit, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NAME, FNameNoInit, Tag, 1, CPF_Edit, "")                                                                               \
	M(FLOAT, FLOAT, DrawScale, 1, CPF_Edit, "")                                                                        \
	M(STRUCT, FVectorNoInit, DrawScale3D, 1, CPF_Edit, "Vector")                                                       \
	M(OBJECT, AActor*, EditorLastEffect, 1, CPF_Transient, "Actor")
#define ZR_UANIMNOTIFY_DESTROYEFFECT_MEMBERS(M)                                                                        \
	M(NAME, FNameNoInit, DestroyTag, 1, CPF_Edit, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bExpireParticles, 1, CPF_Edit, "")                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")
#define ZR_UANIMNOTIFY_SOUND_MEMBERS(M)                                                                                \
	M(OBJECT, USound*, Sound, 1, CPF_Edit, "Sound")                                                                    \
	M(FLOAT, FLOAT, Volume, 1, CPF_Edit, "")                                                                           \
	M(INT, INT, Radius, 1, CPF_Edit, "")
#define ZR_UANIMNOTIFY_MATSUBACTION_MEMBERS(M) M(OBJECT, UMatSubAction*, SubAction, 1, CPF_Edit, "MatSubAction")
// The event a scripted notify raises on itself.
#define ZR_UANIMNOTIFY_SCRIPTED_EVENTS(E, P) E(Notify, P(OBJECT, AActor*, Owner, 0, "Actor"))

// A notify that calls a script function of the owner by name (outside the
// editor); a missing function is ignored.
class UAnimNotify_Script : public UAnimNotify
{
	DECLARE_CLASS(UAnimNotify_Script, UAnimNotify, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UANIMNOTIFY_SCRIPT_MEMBERS)
	UAnimNotify_Script() {}
	void Notify(UMeshInstance* Instance, AActor* Owner) override;
};

// Spawns an effect actor at the owner, at a bone, or attached to it.
class UAnimNotify_Effect : public UAnimNotify
{
	DECLARE_CLASS(UAnimNotify_Effect, UAnimNotify, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UANIMNOTIFY_EFFECT_MEMBERS)
	UAnimNotify_Effect() {}
	void Notify(UMeshInstance* Instance, AActor* Owner) override;
};

// Destroys the owner's effects of a tag.
class UAnimNotify_DestroyEffect : public UAnimNotify
{
	DECLARE_CLASS(UAnimNotify_DestroyEffect, UAnimNotify, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UANIMNOTIFY_DESTROYEFFECT_MEMBERS)
	UAnimNotify_DestroyEffect() {}
	void Notify(UMeshInstance* Instance, AActor* Owner) override;
};

// Plays a sound at the owner's root.
class UAnimNotify_Sound : public UAnimNotify
{
	DECLARE_CLASS(UAnimNotify_Sound, UAnimNotify, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UANIMNOTIFY_SOUND_MEMBERS)
	UAnimNotify_Sound() {}
	void Notify(UMeshInstance* Instance, AActor* Owner) override;
};

// Raises the script event Notify on itself (outside the editor).
class UAnimNotify_Scripted : public UAnimNotify
{
	DECLARE_CLASS(UAnimNotify_Scripted, UAnimNotify, 0, Engine)
public:
	UAnimNotify_Scripted() {}
	void Notify(UMeshInstance* Instance, AActor* Owner) override;
};

// Starts a cinematic sub-action in the running scene.
class UAnimNotify_MatSubAction : public UAnimNotify
{
	DECLARE_CLASS(UAnimNotify_MatSubAction, UAnimNotify, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UANIMNOTIFY_MATSUBACTION_MEMBERS)
	UAnimNotify_MatSubAction() {}
	void Notify(UMeshInstance* Instance, AActor* Owner) override;
};

/*-----------------------------------------------------------------------------
    UMesh.
-----------------------------------------------------------------------------*/

class UMesh : public UPrimitive
{
	DECLARE_CLASS(UMesh, UPrimitive, 0, Engine)
public:
	// The instance of actors that have none of their own (no owner, or an
	// owner being destroyed); made on demand, kept alive by the mesh.
	UMeshInstance* DefaultInstance;

	UMesh() {}

	// UObject: the default instance travels only through archives that are
	// not persistent (reference walks), never into a package.
	void Serialize(FArchive& Ar) override;

	// Virtual operations, in their slot order.
	// The instance class; null means UMeshInstance.
	virtual UClass* MeshGetInstanceClass() { return nullptr; }
	// The instance Owner shows this mesh through (see the .cpp).
	virtual UMeshInstance* MeshGetInstance(const AActor* Owner);
	virtual USkeletalMesh* GetUSkeletalMesh() { return nullptr; }
};

/*-----------------------------------------------------------------------------
    UMeshInstance: the per-actor interface, with the default of each
    operation. Channels select an animation channel (vertex instances have
    only channel 0); a sequence travels as an opaque handle.
-----------------------------------------------------------------------------*/

// Status word of an instance.
enum EMeshInstanceStatus
{
	MESHSTATUS_Idle = 0,
	// Bit 0: an animation update of the instance is on the stack.
	MESHSTATUS_Updating = 1,
	// Replaced during its update: it deletes itself when the update returns.
	MESHSTATUS_Replaced = 2,
};

class UMeshInstance : public UPrimitive
{
	DECLARE_CLASS(UMeshInstance, UPrimitive, 0, Engine)
public:
	UMeshInstance() {}

	// UPrimitive: forwarded to the instance's mesh (none: no hit, empty
	// bounds).
	INT PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
	               DWORD ExtraNodeFlags) override;
	INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
	              DWORD ExtraNodeFlags, DWORD TraceFlags) override;
	FBox GetRenderBoundingBox(const AActor* Owner) override;
	FSphere GetRenderBoundingSphere(const AActor* Owner) override;

	// Virtual operations, in their slot order (1 to 52).
	virtual USkeletalMeshInstance* GetUSkeletalMeshInstance() { return nullptr; }
	virtual AActor* GetActor() { return nullptr; }
	virtual void SetActor(AActor*) {}
	virtual UMesh* GetMesh() { return nullptr; }
	virtual void SetMesh(UMesh*) {}
	virtual void SetStatus(INT) {}
	virtual INT GetStatus() { return MESHSTATUS_Idle; }
	virtual INT UpdateAnimation(FLOAT /*DeltaSeconds*/) { return 0; }
	virtual INT PlayAnim(INT /*Channel*/, FName /*Sequence*/, FLOAT /*PlayRate*/, FLOAT /*TweenTime*/, INT /*Loop*/)
	{
		return 0;
	}
	virtual INT GetAnimCount() { return 0; }
	virtual void* GetAnimIndexed(INT /*Index*/) { return nullptr; }
	virtual void* GetAnimNamed(FName /*Sequence*/) { return nullptr; }
	virtual FName AnimGetName(void* /*Anim*/) { return NAME_None; }
	virtual FName AnimGetGroup(void* /*Anim*/) { return NAME_None; }
	virtual INT AnimIsInGroup(void* /*Anim*/, FName /*Group*/) { return 0; }
	virtual FLOAT AnimGetFrameCount(void* /*Anim*/) { return 0.f; }
	virtual FLOAT AnimGetRate(void* /*Anim*/) { return 15.f; }
	virtual INT AnimGetNotifyCount(void* /*Anim*/) { return 0; }
	virtual FLOAT AnimGetNotifyTime(void* /*Anim*/, INT /*Index*/) { return 0.f; }
	virtual const TCHAR* AnimGetNotifyText(void* /*Anim*/, INT /*Index*/) { return TEXT(""); }
	virtual UAnimNotify* AnimGetNotifyObject(void* /*Anim*/, INT /*Index*/) { return nullptr; }
	virtual INT IsAnimating(INT /*Channel*/) { return 0; }
	virtual INT StopAnimating() { return 0; }
	virtual INT FreezeAnimAt(FLOAT /*Time*/, INT /*Channel*/) { return 0; }
	virtual INT IsAnimTweening(INT /*Channel*/) { return 0; }
	virtual INT IsAnimLooping(INT /*Channel*/) { return 0; }
	virtual INT IsAnimPastLastFrame(INT /*Channel*/) { return 0; }
	virtual INT AnimStopLooping(INT /*Channel*/) { return 0; }
	virtual FName GetActiveAnimSequence(INT /*Channel*/) { return NAME_None; }
	virtual FLOAT GetActiveAnimRate(INT /*Channel*/) { return 0.f; }
	virtual FLOAT GetActiveAnimFrame(INT /*Channel*/) { return 0.f; }
	virtual INT SetBlendParams(INT /*Channel*/, FLOAT, FLOAT, FLOAT, FName /*Bone*/, INT) { return 1; }
	virtual INT GetAttachMatrix(FName, FMatrix&) { return 0; }
	virtual INT GetAttachCount() { return 0; }
	virtual INT GetAttachIdx(INT, FName&, FMatrix&) { return 0; }
	virtual INT CheckAnimFinished(INT /*Channel*/) { return 1; }
	virtual INT SetBoneLocation(FName, FVector, FLOAT) { return 0; }
	virtual INT SetBoneRotation(FName, FRotator, INT, FLOAT) { return 0; }
	virtual INT SetBoneScale(INT, FLOAT, FName) { return 0; }
	virtual INT MatchRefBone(FName) { return INDEX_NONE; }
	virtual void DrawVolume(AActor*, FRenderInterface*, FVector) {}
	virtual INT InitSkeletalPhysics() { return 0; }
	virtual INT TickSkeletalPhysics(FLOAT) { return 0; }
	virtual void SetAnimFrame(INT /*Channel*/, FLOAT /*Frame*/, INT /*UnitFlag*/) {}
	virtual INT AnimForcePose(FName /*Sequence*/, FLOAT /*Frame*/, FLOAT, INT /*Channel*/) { return 0; }
	// (46) The mesh's collision box for Owner.
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	virtual UMaterial* GetMaterial(INT /*Index*/, AActor* /*Owner*/) { return nullptr; }
	virtual void GetFrame(AActor* /*Owner*/, FLevelSceneNode* /*SceneNode*/, FVector* /*ResultVerts*/, INT /*Stride*/,
	                      INT& /*LODRequest*/, DWORD /*TaskFlag*/)
	{
	}
	virtual FMatrix MeshToWorld() { return FMatrix::Identity; }
	virtual void Render(FDynamicActor*, FLevelSceneNode*, TList<FDynamicLight*>* /*Lights*/,
	                    TList<FProjectorRenderInfo*>* /*Projectors*/, FRenderInterface*)
	{
	}
	virtual void SetScale(FVector) {}
	virtual void MeshBuildBounds() {}
};

// The primitive an actor showing Mesh collides and draws through: the mesh.
UPrimitive* appMeshPrimitive(UMesh* Mesh);
// Whether Mesh is a skeletal mesh.
UBOOL appMeshIsSkeletal(UObject* Mesh);
// The index of a bone in the reference skeleton of the actor's mesh
// instance, -1 when it has none of that name; bSkeletal tells whether the
// mesh is a skeletal mesh (other meshes answer -1 for every name).
INT appActorMeshBoneIndex(AActor* Actor, FName BoneName, UBOOL& bSkeletal);
// The joints of Owner's skeletal mesh instance for particles: Out gets two
// vectors per joint (its mesh-space location, then the unit direction to
// its parent); nonzero when it produced data.
UBOOL appGetMeshJointsAndNormals(AActor* Owner, TArray<FVector>* Out);
// The root-motion lock of the actor's skeletal instance (0 released, 1 root
// motion, 2 root motion without collision); nothing for other meshes.
void appLockRootMotion(AActor* Actor, INT Mode);

// The owner's instance field as an instance: a field that holds another
// kind of object counts as none.
UMeshInstance* appActorMeshInstance(const AActor* Owner);

// The meshes' statistics lines on a view's canvas: the text (what fits a
// buffer of 4096 characters, printed as it stands) in Color at pen X, in the canvas's
// small font, not centred; then the pen moves 4 back up.
void DrawStatText(UCanvas* Canvas, FColor Color, INT X, const TCHAR* Text);
template <class... A> void DrawStat(UCanvas* Canvas, FColor Color, INT X, TFmt<A...> Format, const A&... Args)
{
	DrawStatText(Canvas, Color, X, *FString::Printf(Format, Args...));
}

/*-----------------------------------------------------------------------------
    Member tables.
-----------------------------------------------------------------------------*/

// A class with no fields of its own (as the actor tables define it).
#define ZR_NO_MEMBERS(M)

#define ZR_UMESH_MEMBERS(M) M(OBJECT, UMeshInstance*, DefaultInstance, 1, DWORD(CPF_Native) | CPF_Transient, "MeshInstance")
ZR_MEMBER_TABLE(UMesh, ZR_UMESH_MEMBERS, ZR_NO_EVENTS)

ZR_MEMBER_TABLE(UMeshInstance, ZR_NO_MEMBERS, ZR_NO_EVENTS)

ZR_MEMBER_TABLE(UAnimNotify, ZR_UANIMNOTIFY_MEMBERS, ZR_NO_EVENTS)

ZR_MEMBER_TABLE(UAnimNotify_Script, ZR_UANIMNOTIFY_SCRIPT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UAnimNotify_Effect, ZR_UANIMNOTIFY_EFFECT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UAnimNotify_DestroyEffect, ZR_UANIMNOTIFY_DESTROYEFFECT_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UAnimNotify_Sound, ZR_UANIMNOTIFY_SOUND_MEMBERS, ZR_NO_EVENTS)
ZR_MEMBER_TABLE(UAnimNotify_Scripted, ZR_NO_MEMBERS, ZR_UANIMNOTIFY_SCRIPTED_EVENTS)
ZR_MEMBER_TABLE(UAnimNotify_MatSubAction, ZR_UANIMNOTIFY_MATSUBACTION_MEMBERS, ZR_NO_EVENTS)
