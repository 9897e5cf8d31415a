// The actor iterators: natives that run the body of the calling script's
// "for each" loop once for every actor they find. They share one loop
// (FIteratorLoop) and differ in their candidates and tests.
//
// After the iterator call's parameters the caller's code holds a 16-bit
// offset of the loop's end, then the body, which ends each pass with the
// iterator-next token and leaves the loop early through the iterator-pop
// token. A loop whose end lies outside the function's code, or whose body
// runs off the code without either token, is bad code: it is logged, the
// actor's bBadStateCode is set and the frame stops, as for any other
// unknown token, without reading outside the code.
#include "ZrActor.h"
#include "ZrLevel.h"
#include "ZrPrimitive.h"
#include "ZrIteratorLoop.h"

using ZrNatives::FIteratorLoop;

namespace
{
// An actor that is there, not being destroyed and of the class.
inline UBOOL IsCandidate(AActor* A, UClass* Class)
{
	return A && !A->bDeleteMe && A->IsA(Class);
}

// Runs the loop: Next gives the next actor that passes (null when none is
// left). The out actor is none at the start of each pass unless
// bKeepOutActor, and none after the last.
template <class FNext>
void RunLoop(FFrame& Stack, AActor** OutActor, FNext&& Next, UBOOL bKeepOutActor = 0)
{
	FIteratorLoop Loop(Stack);
	if (!Loop.IsValid())
		return;
	for (;;)
	{
		if (!bKeepOutActor)
			*OutActor = nullptr;
		AActor* Found = Next();
		if (!Found)
		{
			*OutActor = nullptr;
			Loop.Finish();
			return;
		}
		*OutActor = Found;
		if (!Loop.RunBody())
			return;
	}
}

// Walks the level's actor list by index from First, read afresh at each
// pass, for the next actor that passes Test.
template <class FTest> auto ListWalker(ULevel* Level, INT First, FTest Test)
{
	return [Level, Index = First, Test]() mutable -> AActor* {
		if (!Level)
			return nullptr;
		while (Index < Level->Actors.Num())
		{
			AActor* A = Level->Actors(Index++);
			if (Test(A))
				return A;
		}
		return nullptr;
	};
}

// The same over an actor's own list (attached or touching).
auto OwnListWalker(TArray<AActor*>* List, UClass* Class)
{
	return [List, Class, Index = 0]() mutable -> AActor* {
		while (Index < List->Num())
		{
			AActor* A = (*List)(Index++);
			if (IsCandidate(A, Class))
				return A;
		}
		return nullptr;
	};
}

// Whether the line from Location to A's location is clear of the world
// (pawns do not block it) or ends on A itself.
UBOOL IsVisibleFrom(AActor* Caller, const FVector& From, AActor* A)
{
	if (!Caller->XLevel)
		return 0;
	FCheckResult Hit(1.f);
	Caller->XLevel->SingleLineCheck(Hit, Caller, A->Location, From, TRACE_HitMovers | TRACE_HitLevel |
	                                                                  TRACE_HitWorldGeometry);
	return !Hit.Actor || Hit.Actor == A;
}

// The hits of a radius check of the caller's level, on GMem (none without
// the collision structure or with a radius that is not a positive number).
FCheckResult* RadiusHits(AActor* Caller, const FVector& Where, FLOAT Radius)
{
	if (!Caller->XLevel || !Caller->XLevel->CollisionHash || !(Radius > 0.f))
		return nullptr;
	return Caller->XLevel->CollisionHash->ActorRadiusCheck(GMem, Where, Radius, 0);
}

auto HitWalker(FCheckResult* List, UClass* Class)
{
	return [Link = List, Class]() mutable -> AActor* {
		while (Link)
		{
			AActor* A = Link->Actor;
			Link = Link->Next;
			if (IsCandidate(A, Class))
				return A;
		}
		return nullptr;
	};
}
} // namespace

// The class and out actor that every iterator reads first.
#define ZR_ITERATOR_CLASS_AND_OUT                                                                                      \
	P_GET_OBJECT(UClass, BaseClass);                                                                                   \
	ZR_P_GET_REF(AActor*, OutActor, nullptr);                                                                          \
	UClass* const Class = BaseClass ? BaseClass : AActor::StaticClass();

void AActor::execAllActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_GET_NAME(TagName);
	P_FINISH_ITERATOR;
	RunLoop(Stack, OutActor, ListWalker(XLevel, 0, [Class, TagName](AActor* A) {
		        return IsCandidate(A, Class) && (TagName == NAME_None || A->Tag == TagName);
	        }));
}

void AActor::execDynamicActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_GET_NAME(TagName);
	P_FINISH_ITERATOR;
	const INT First = XLevel && XLevel->FirstDynamicActor > 0 ? XLevel->FirstDynamicActor : 0;
	RunLoop(Stack, OutActor, ListWalker(XLevel, First, [Class, TagName](AActor* A) {
		        return IsCandidate(A, Class) && (TagName == NAME_None || A->Tag == TagName);
	        }));
}

void AActor::execChildActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_FINISH_ITERATOR;
	AActor* const Caller = this;
	RunLoop(Stack, OutActor, ListWalker(XLevel, 0, [Class, Caller](AActor* A) {
		        if (!IsCandidate(A, Class))
			        return false;
		        INT Links = 0;
		        for (AActor* O = A; O && Links <= MAX_OWNER_CHAIN; O = O->Owner, Links++)
			        if (O == Caller)
				        return true;
		        return false;
	        }));
}

void AActor::execBasedActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_FINISH_ITERATOR;
	RunLoop(Stack, OutActor, OwnListWalker(&AttachedActors, Class));
}

void AActor::execTouchingActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_FINISH_ITERATOR;
	RunLoop(Stack, OutActor, OwnListWalker(&TouchingActors, Class));
}

void AActor::execTraceActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	ZR_P_GET_REF(FVector, HitLocation, FVector(0, 0, 0));
	ZR_P_GET_REF(FVector, HitNormal, FVector(0, 0, 0));
	FVector TraceEnd(0, 0, 0);
	Stack.Step(Stack.Object, &TraceEnd);
	FVector TraceStart = Location;
	Stack.Step(Stack.Object, &TraceStart);
	FVector Extent(0, 0, 0);
	Stack.Step(Stack.Object, &Extent);
	P_FINISH_ITERATOR;

	FMemStackMark Mark(GMem);
	FCheckResult* Hits = XLevel ? XLevel->MultiLineCheck(GMem, TraceEnd, TraceStart, Extent, Level, TRACE_AllColliding,
	                                                     this)
	                            : nullptr;
	RunLoop(
	    Stack, OutActor,
	    [Link = Hits, Class, HitLocation, HitNormal]() mutable -> AActor* {
		    while (Link)
		    {
			    FCheckResult* H = Link;
			    Link = Link->Next;
			    if (IsCandidate(H->Actor, Class))
			    {
				    *HitLocation = H->Location;
				    *HitNormal = H->Normal;
				    return H->Actor;
			    }
		    }
		    return nullptr;
	    },
	    1);
}

void AActor::execRadiusActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_GET_FLOAT(Radius);
	FVector Where = Location;
	Stack.Step(Stack.Object, &Where);
	P_FINISH_ITERATOR;
	RunLoop(Stack, OutActor, ListWalker(XLevel, 0, [Class, Radius, Where](AActor* A) {
		        return IsCandidate(A, Class) &&
		               (A->Location - Where).SizeSquared() < appSquare(Radius + A->CollisionRadius);
	        }));
}

void AActor::execVisibleActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_GET_FLOAT(Radius);
	FVector Where = Location;
	Stack.Step(Stack.Object, &Where);
	P_FINISH_ITERATOR;
	AActor* const Caller = this;
	RunLoop(Stack, OutActor, ListWalker(XLevel, 0, [Class, Radius, Where, Caller](AActor* A) {
		        return IsCandidate(A, Class) && !A->bHidden &&
		               (Radius == 0.f || (A->Location - Where).SizeSquared() < appSquare(Radius)) &&
		               IsVisibleFrom(Caller, Where, A);
	        }));
}

void AActor::execVisibleCollidingActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_GET_FLOAT(Radius);
	FVector Where = Location;
	Stack.Step(Stack.Object, &Where);
	P_GET_UBOOL(bIgnoreHidden);
	P_FINISH_ITERATOR;
	FMemStackMark Mark(GMem);
	auto Walk = HitWalker(RadiusHits(this, Where, Radius), Class);
	AActor* const Caller = this;
	RunLoop(Stack, OutActor, [Walk, bIgnoreHidden, Caller, Where]() mutable -> AActor* {
		while (AActor* A = Walk())
			if (!(bIgnoreHidden && A->bHidden) && IsVisibleFrom(Caller, Where, A))
				return A;
		return nullptr;
	});
}

void AActor::execCollidingActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_GET_FLOAT(Radius);
	FVector Where = Location;
	Stack.Step(Stack.Object, &Where);
	P_FINISH_ITERATOR;
	FMemStackMark Mark(GMem);
	RunLoop(Stack, OutActor, HitWalker(RadiusHits(this, Where, Radius), Class));
}

void AZoneInfo::execZoneActors(FFrame& Stack, void* /*Result*/)
{
	ZR_ITERATOR_CLASS_AND_OUT
	P_FINISH_ITERATOR;
	AZoneInfo* const Zone = this;
	RunLoop(Stack, OutActor, ListWalker(XLevel, 0, [Class, Zone](AActor* A) {
		        if (!IsCandidate(A, Class))
			        return false;
		        AActor* InZone = A->Region.Zone;
		        return InZone == Zone || InZone == A->Level;
	        }));
}

#undef ZR_ITERATOR_CLASS_AND_OUT
