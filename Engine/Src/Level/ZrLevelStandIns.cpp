// Stand-ins for the level's teleport and line query until the collision
// services land: the teleport puts the actor at its destination, the line
// query asks the BSP model only. The real operations replace this file.
#include "ZrLevelPrivate.h"
#include "ZrModel.h"
#include "ZrPrimitive.h"
#include "ZrTraceFlags.h"

UBOOL ULevel::FarMoveActor(AActor* Actor, FVector DestLocation, UBOOL bTest, UBOOL /*bNoCheck*/,
                           UBOOL /*bAttachedMove*/)
{
	guard(ULevel::FarMoveActor);
	check(Actor);
	if (!bTest)
		Actor->Location = DestLocation;
	return 1;
	unguard;
}

UBOOL ULevel::SingleLineCheck(FCheckResult& Hit, AActor* /*SourceActor*/, const FVector& End, const FVector& Start,
                              DWORD TraceFlags, FVector Extent)
{
	guard(ULevel::SingleLineCheck);
	Hit = FCheckResult(1.f);
	ALevelInfo* Info = GetLevelInfo();
	if ((TraceFlags & TRACE_HitLevel) && Model)
	{
		FCheckResult Result(1.f);
		if (Model->LineCheck(Result, Info, End, Start, Extent, 0, TraceFlags) == 0)
		{
			Hit = Result;
			Hit.Actor = Info;
			Hit.Next = nullptr;
			return 0;
		}
	}
	return 1;
	unguard;
}
