// Check results and the base primitive.
//
// Every collision query answers in FCheckResult records. Checks return 0
// when they hit (the record filled) and 1 when the way is clear; this sense
// holds for every primitive and every override. UPrimitive is the base of
// everything that can be collided with; a plain instance answers with its
// owner actor's collision cylinder.
#pragma once

#include "Core.h"
#include "ZrMemberTable.h"
#include "ZrTraceFlags.h"

class AActor;
class UMaterial;
class UPrimitive;

/*-----------------------------------------------------------------------------
    FCheckResult: one hit.
-----------------------------------------------------------------------------*/

struct FCheckResult
{
	// Next hit of a result list; null at the end.
	FCheckResult* Next;
	// The actor hit (the level-info actor for hits on the level's BSP).
	AActor* Actor;
	// Where the check stopped (line checks) or touched (point checks).
	FVector Location;
	// Unit normal of what was hit, facing back towards the start.
	FVector Normal;
	// The primitive hit; null for hits on the default cylinder.
	UPrimitive* Primitive;
	// Position of the hit along the segment: 0 start, 1 end (1 = no hit).
	FLOAT Time;
	// Index of the part hit (the BSP node for BSP hits), -1 for none.
	INT Item;
	// Material of the surface hit, when the check was asked for it.
	UMaterial* Material;

	FCheckResult()
	    : Next(nullptr), Actor(nullptr), Location(0, 0, 0), Normal(0, 0, 0), Primitive(nullptr), Time(1.f),
	      Item(INDEX_NONE), Material(nullptr)
	{
	}
	explicit FCheckResult(FLOAT InTime, FCheckResult* InNext = nullptr) : FCheckResult()
	{
		Time = InTime;
		Next = InNext;
	}
	// A fresh result on a memory stack (8-byte aligned), linked before Next.
	static FCheckResult* New(FMemStack& Mem, FCheckResult* InNext = nullptr)
	{
		FCheckResult* R = reinterpret_cast<FCheckResult*>(Mem.PushBytes(sizeof(FCheckResult), 8));
		::new (R) FCheckResult(1.f, InNext);
		return R;
	}
};

/*-----------------------------------------------------------------------------
    The default cylinder checks, on bare values: a cylinder of radius Radius
    and half-height Height around Center. They fill what the primitive owner's
    checks fill except Actor, Primitive and Material, which the caller sets.
-----------------------------------------------------------------------------*/

// Does the box of half-size Extent centred at Point overlap the cylinder?
// 0 and Result's Normal and Location filled on a hit, else 1.
INT appCylinderPointCheck(FCheckResult& Result, const FVector& Center, FLOAT Radius, FLOAT Height,
                          const FVector& Point, const FVector& Extent);

// How a cylinder line check ended.
enum ECylinderLineHit
{
	CYLHIT_None = 0,   // no hit (answer 1)
	CYLHIT_Inside = 1, // started inside and moving inwards: hit at the start
	CYLHIT_Swept = 2,  // hit along the sweep
};
// Sweeps the box of half-size Extent from Start to End against the
// cylinder. Sets Time to 1 first; on a hit fills Time, Location and Normal.
ECylinderLineHit appCylinderLineCheck(FCheckResult& Result, const FVector& Center, FLOAT Radius, FLOAT Height,
                                      const FVector& End, const FVector& Start, const FVector& Extent);

/*-----------------------------------------------------------------------------
    UPrimitive.
-----------------------------------------------------------------------------*/

class UPrimitive : public UObject
{
	DECLARE_CLASS(UPrimitive, UObject, 0, Engine)

public:
	// Box and sphere of the primitive in its own space (W the radius).
	FBox BoundingBox;
	FSphere BoundingSphere;
	// Ends the primitive's data on an 8-byte boundary, where C++ places a
	// subclass's first member whatever its alignment.
	INT PrimitiveTail;

	UPrimitive() {}

	// UObject.
	void Serialize(FArchive& Ar) override;

	// Virtual operations, in their slot order. Both checks answer 0 on a
	// hit and 1 when clear.
	virtual INT PointCheck(FCheckResult& Result, AActor* Owner, FVector Location, FVector Extent,
	                       DWORD ExtraNodeFlags);
	virtual INT LineCheck(FCheckResult& Result, AActor* Owner, FVector End, FVector Start, FVector Extent,
	                      DWORD ExtraNodeFlags, DWORD TraceFlags);
	virtual FBox GetRenderBoundingBox(const AActor* Owner);
	virtual FSphere GetRenderBoundingSphere(const AActor* Owner);
	virtual FBox GetCollisionBoundingBox(const AActor* Owner) const;
	virtual INT UseCylinderCollision(const AActor* Owner);
	virtual void Illuminate(AActor* Owner, INT bDynamic);
	virtual FVector GetEncroachExtent(AActor* Owner);
	virtual FVector GetEncroachCenter(AActor* Owner);
};

// The primitive's data, written natively by Serialize (so never saved as
// properties).
#define ZR_UPRIMITIVE_MEMBERS(M)                                                                                       \
	M(STRUCT, FBox, BoundingBox, 1, DWORD(CPF_Native) | CPF_Transient, "Box")                                          \
	M(STRUCT, FSphere, BoundingSphere, 1, DWORD(CPF_Native) | CPF_Transient, "Sphere")                                 \
	M(INT, INT, PrimitiveTail, 1, DWORD(CPF_Native) | CPF_Transient, "")
ZR_MEMBER_TABLE(UPrimitive, ZR_UPRIMITIVE_MEMBERS, ZR_NO_EVENTS)
