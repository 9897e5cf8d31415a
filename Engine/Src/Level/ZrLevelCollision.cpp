// The level's collision queries: lines, swept boxes and boxes at a point
// against the BSP model, the zones' terrains and the actors of the
// collision structure, in that order.
#include "ZrCollisionFilters.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrSort.h"
#include "ZrTempLineBatcher.h"
#include "ZrTerrain.h"

using ZrCollision::IsFinite;

// Orders by Time alone, smallest first. Equal times answer 0, and so does a pair with a NaN time,
// because both comparisons fail.
INT CompareHits(const FCheckResult* A, const FCheckResult* B)
{
	if (A->Time < B->Time)
		return -1;
	if (A->Time > B->Time)
		return 1;
	return 0;
}

namespace
{
enum
{
	// Hits a line query gathers at most.
	MAX_LINE_HITS = 64,
};

// Visits each terrain zone of the level once, in zone order, until Visit
// answers false. Zones without an actor of their own are the level info's,
// which is visited once however many of them there are.
template <typename FVisit> void ForEachTerrainZone(ULevel* Level, FVisit&& Visit)
{
	UModel* Model = Level->Model;
	if (!Model)
		return;
	ALevelInfo* const Info = Level->GetLevelInfo();
	UBOOL bInfoSeen = 0;
	for (INT z = 0; z < FBSPNODE_MAX_ZONES; z++)
	{
		UObject* Z = Model->Zones[z].ZoneActor;
		AZoneInfo* Zone = Z && Z->IsA(AZoneInfo::StaticClass()) ? static_cast<AZoneInfo*>(Z) : Info;
		if (!Zone || !Zone->bTerrainZone)
			continue;
		if (Zone == Info)
		{
			// Without this the level info's terrains would be tested again for each slot that
			// falls back to it, and the same hit would be listed several times.
			if (bInfoSeen)
				continue;
			bInfoSeen = 1;
		}
		if (!Visit(Zone))
			return;
	}
}

struct FHitOrder
{
	INT operator()(const FCheckResult& A, const FCheckResult& B) const { return CompareHits(&A, &B); }
};

// Adds the ticks since Start to a game statistic.
void AddCycles(INT Index, DWORD Start)
{
	// The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 gives
	// 0x20, or 32 ticks.
	GStats.AddDword(Index, appCycles() - Start);
}

// The level's model, or null.
UModel* LevelModel(ALevelInfo* Info)
{
	return Info && Info->XLevel ? Info->XLevel->Model : nullptr;
}
} // namespace

// Gathers hits source by source in a local array, shortening the line after BSP and terrain hits,
// then returns them sorted by Time as a linked list in Mem, or null when there are none. The list
// lasts only until the caller releases that part of Mem. A null LevelInfo leaves out the BSP,
// while the terrains still use this level's own Model.
FCheckResult* ULevel::MultiLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start, const FVector& Extent,
                                     ALevelInfo* LevelInfo, DWORD TraceFlags, AActor* SourceActor)
{
	guard(ULevel::MultiLineCheck);
	if (GetFlags() & RF_Unreached)
		return nullptr;
	// Non-finite input hits nothing.
	if (!IsFinite(End) || !IsFinite(Start) || !IsFinite(Extent))
		return nullptr;
	const DWORD StartCycles = appCycles();
	if (FTempLineBatcher* Queue = (bShowLineChecks || bShowExtentLineChecks) ? appDebugDrawQueue() : nullptr)
	{
		const UBOOL bLine = Extent.IsZero();
		if (bLine ? bShowLineChecks : bShowExtentLineChecks)
			Queue->AddLine(Start, End, bLine ? appLineCheckColor() : appExtentCheckColor());
		if (!bLine && bShowExtentLineChecks)
			Queue->AddBox(FBox(End - Extent, End + Extent), appExtentCheckColor());
	}
	FCheckResult Hits[MAX_LINE_HITS];
	INT NumHits = 0;
	// WorkEnd equals Start + (End - Start) * Scale. Later sources report times along this shorter
	// line, so those are multiplied by Scale to become fractions of the full line: 0.5 at a Scale
	// of 0.2 is stored as 0.1.
	FVector WorkEnd = End;
	FLOAT Scale = 1.f;

	// The level's BSP.
	if ((TraceFlags & TRACE_HitLevel) && LevelInfo)
	{
		if (UModel* Model = LevelModel(LevelInfo))
		{
			FCheckResult& Hit = Hits[NumHits];
			Hit = FCheckResult(1.f);
			if (Model->LineCheck(Hit, nullptr, WorkEnd, Start, Extent, 0, TraceFlags) == 0)
			{
				Hit.Actor = LevelInfo;
				const FLOAT D = (Hit.Location - Start).Size();
				// Lets the line run on 5 units past the surface. A hit at time 0.1, 100 units
				// along a 1000 unit line, gives 0.1 * 105 / 100.0001, about 0.105, so later
				// sources search 105 units. The 0.0001 avoids a division by zero when the hit lies
				// at Start.
				Scale = ZrMathDetail::FMin(1.f, Hit.Time * (D + 5.f) / (D + 0.0001f));
				WorkEnd = Start + (End - Start) * Scale;
				NumHits++;
			}
		}
	}
	// Terrains of the zones: a hit counts only inside the terrain's own zone,
	// and later sources look only 20 units past it.
	if (!(NumHits && (TraceFlags & TRACE_AnyHit)) && (TraceFlags & TRACE_HitLevel) && Model)
	{
		ALevelInfo* Info = LevelInfo ? LevelInfo : GetLevelInfo();
		ForEachTerrainZone(this, [&](AZoneInfo* Zone)
		{
			for (INT t = 0; t < Zone->Terrains.Num() && NumHits < MAX_LINE_HITS; t++)
			{
				ATerrainInfo* Terrain = Zone->Terrains(t);
				if (!Terrain || Terrain->bDeleteMe ||
				    ((TraceFlags & TRACE_ShadowCasters) && !Terrain->bCastsStaticShadow))
					continue;
				FCheckResult Hit(1.f);
				if (Terrain->LineCheck(Hit, WorkEnd, Start, Extent, TraceFlags, 0) != 0)
					continue;
				if (!Info || Model->PointRegion(Info, Hit.Location).Zone != Zone)
					continue;
				Hit.Actor = Terrain;
				// Must come before Scale changes, since the time was measured on the line that the
				// old Scale describes.
				Hit.Time *= Scale;
				const FLOAT D = (Hit.Location - Start).Size();
				Scale = ZrMathDetail::FMin(1.f, Hit.Time * (D + 20.f) / (D + 0.0001f));
				WorkEnd = Start + (End - Start) * Scale;
				Hits[NumHits++] = Hit;
			}
			return NumHits < MAX_LINE_HITS;
		});
	}

	// Actors.
	if (!(NumHits && (TraceFlags & TRACE_AnyHit)) && (TraceFlags & TRACE_Actors) && CollisionHash)
	{
		for (FCheckResult* H = CollisionHash->ActorLineCheck(Mem, WorkEnd, Start, Extent, TraceFlags, 0, SourceActor);
		     H && NumHits < MAX_LINE_HITS; H = H->Next)
		{
			Hits[NumHits] = *H;
			Hits[NumHits].Time *= Scale;
			NumHits++;
		}
	}

	FCheckResult* Result = nullptr;
	if (NumHits)
	{
		Sort(Hits, NumHits, FHitOrder());
		// The hits move from the stack array into one block that outlives this call. Each Next is
		// set anew, because copied actor hits still carry the links of their old list.
		FCheckResult* Block = reinterpret_cast<FCheckResult*>(Mem.PushBytes(sizeof(FCheckResult) * SIZE_T(NumHits), 8));
		for (INT i = 0; i < NumHits; i++)
		{
			::new (&Block[i]) FCheckResult(Hits[i]);
			Block[i].Next = i + 1 < NumHits ? &Block[i + 1] : nullptr;
		}
		Result = Block;
	}
	AddCycles(GEngineStats.STATS_Game_MLChecks, StartCycles);
	return Result;
	unguard;
}

// Answers 1 when the line is clear and 0 when something was hit. On a clear line only Hit's Actor
// and Time are reset. The list sits on GMem, so the chosen hit is copied out before the mark is
// popped.
UBOOL ULevel::SingleLineCheck(FCheckResult& Hit, AActor* SourceActor, const FVector& End, const FVector& Start,
                              DWORD TraceFlags, FVector Extent)
{
	guard(ULevel::SingleLineCheck);
	TraceFlags |= TRACE_NearestOnly;
	FMemStackMark Mark(GMem);
	FCheckResult* List = MultiLineCheck(
	    GMem, End, Start, Extent, (TraceFlags & TRACE_HitLevel) ? GetLevelInfo() : nullptr, TraceFlags, SourceActor);
	FCheckResult* First = List;
	if (TraceFlags & TRACE_ShadowCasters)
	{
		// Shadow traces pass through BSP surfaces flagged 0x80.
		UModel* M = Model;
		// The conditions run left to right, so each index is checked before it is used.
		while (First && M && First->Actor == GetLevelInfo() && M->Nodes.IsValidIndex(First->Item) &&
		       M->Surfs.IsValidIndex(M->Nodes(First->Item).SurfaceIndex) &&
		       (M->Surfs(M->Nodes(First->Item).SurfaceIndex).PolyFlags & 0x80))
			First = First->Next;
	}
	UBOOL Answer = 1;
	if (First)
	{
		Hit = *First;
		Answer = 0;
	}
	else
	{
		Hit.Actor = nullptr;
		Hit.Time = 1.f;
	}
	Mark.Pop();
	return Answer;
	unguard;
}

// Puts new hits in front, unsorted: actors lead, then terrains with the last one found first, then
// the BSP. With bSingleResult the first source that hits ends the query. ExtraNodeFlags reaches
// only the actor check.
FCheckResult* ULevel::MultiPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent,
                                      DWORD ExtraNodeFlags, ALevelInfo* LevelInfo, UBOOL bActors,
                                      UBOOL bOnlyWorldGeometry, UBOOL bSingleResult)
{
	guard(ULevel::MultiPointCheck);
	if (!IsFinite(Location) || !IsFinite(Extent))
		return nullptr;
	const DWORD StartCycles = appCycles();
	if (FTempLineBatcher* Queue = bShowPointChecks ? appDebugDrawQueue() : nullptr)
		Queue->AddBox(FBox(Location - Extent, Location + Extent), appPointCheckColor());
	FCheckResult* Result = nullptr;
	if (UModel* M = LevelModel(LevelInfo))
	{
		FCheckResult Hit(1.f);
		if (M->PointCheck(Hit, nullptr, Location, Extent, 0) == 0)
		{
			Hit.Actor = LevelInfo;
			FCheckResult* New = FCheckResult::New(Mem, Result);
			*New = Hit;
			// The assignment has just overwritten New's Next with that of Hit, so the link is set
			// again.
			New->Next = Result;
			Result = New;
			if (bSingleResult)
			{
				AddCycles(GEngineStats.STATS_Game_MPChecks, StartCycles);
				return Result;
			}
		}
	}
	// Terrains of the zones, each hit inside its terrain's own zone.
	if (Model)
	{
		ALevelInfo* Info = LevelInfo ? LevelInfo : GetLevelInfo();
		UBOOL bFound = 0;
		ForEachTerrainZone(this, [&](AZoneInfo* Zone)
		{
			for (INT t = 0; t < Zone->Terrains.Num(); t++)
			{
				ATerrainInfo* Terrain = Zone->Terrains(t);
				if (!Terrain || Terrain->bDeleteMe)
					continue;
				FCheckResult Hit(1.f);
				if (Terrain->PointCheck(Hit, Location, Extent, 0) != 0)
					continue;
				if (!Info || Model->PointRegion(Info, Hit.Location).Zone != Zone)
					continue;
				Hit.Actor = Terrain;
				FCheckResult* New = FCheckResult::New(Mem, Result);
				*New = Hit;
				New->Next = Result;
				Result = New;
				if (bSingleResult)
				{
					// Returning false ends only the zone walk; bFound carries the stop out to the
					// query, which then skips the actors.
					bFound = 1;
					return false;
				}
			}
			return true;
		});
		if (bFound)
		{
			AddCycles(GEngineStats.STATS_Game_MPChecks, StartCycles);
			return Result;
		}
	}
	if (bActors && CollisionHash)
	{
		FCheckResult* ActorHits =
		    CollisionHash->ActorPointCheck(Mem, Location, Extent, bOnlyWorldGeometry ? TRACE_World : TRACE_AllColliding,
		                                   ExtraNodeFlags, bSingleResult);
		if (ActorHits)
		{
			FCheckResult* Tail = ActorHits;
			while (Tail->Next)
				Tail = Tail->Next;
			Tail->Next = Result;
			Result = ActorHits;
		}
	}
	AddCycles(GEngineStats.STATS_Game_MPChecks, StartCycles);
	return Result;
	unguard;
}

// Answers 1 when the place is free, leaving Hit untouched, and 0 with the hit whose Location is
// nearest to the queried one.
UBOOL ULevel::SinglePointCheck(FCheckResult& Hit, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags,
                               ALevelInfo* LevelInfo, UBOOL bActors)
{
	guard(ULevel::SinglePointCheck);
	FMemStackMark Mark(GMem);
	FCheckResult* List = MultiPointCheck(GMem, Location, Extent, ExtraNodeFlags, LevelInfo, bActors, 0, 0);
	if (!List)
	{
		Mark.Pop();
		return 1;
	}
	FCheckResult* Best = List;
	FLOAT BestDist = (List->Location - Location).SizeSquared();
	for (FCheckResult* H = List->Next; H; H = H->Next)
	{
		const FLOAT D = (H->Location - Location).SizeSquared();
		// On a tie the earlier entry stays, so an actor wins over a terrain and a terrain over the
		// BSP.
		if (D < BestDist)
		{
			Best = H;
			BestDist = D;
		}
	}
	Hit = *Best;
	Mark.Pop();
	return 0;
	unguard;
}

// The answer is the reverse of SinglePointCheck's: 1 means something was hit. It takes the head of
// a single-result query, not the nearest hit.
UBOOL ULevel::EncroachingWorldGeometry(FCheckResult& Hit, FVector Location, FVector Extent, DWORD ExtraNodeFlags,
                                       ALevelInfo* LevelInfo)
{
	guard(ULevel::EncroachingWorldGeometry);
	FMemStackMark Mark(GMem);
	FCheckResult* List = MultiPointCheck(GMem, Location, Extent, ExtraNodeFlags, LevelInfo, 1, 1, 1);
	const UBOOL bHit = List != nullptr;
	if (bHit)
		Hit = *List;
	Mark.Pop();
	return bHit;
	unguard;
}

/*-----------------------------------------------------------------------------
    The zones' terrain lists.
-----------------------------------------------------------------------------*/

void ULevel::UpdateTerrainArrays()
{
	guard(ULevel::UpdateTerrainArrays);
	if (!Model)
		return;
	// The lists are emptied first because the adding below removes nothing: a terrain that was
	// deleted or changed zone would stay listed.
	for (INT z = 0; z < FBSPNODE_MAX_ZONES; z++)
	{
		UObject* Z = Model->Zones[z].ZoneActor;
		if (Z && Z->IsA(AZoneInfo::StaticClass()))
			static_cast<AZoneInfo*>(Z)->Terrains.Empty();
	}
	for (INT i = 0; i < Actors.Num(); i++)
	{
		AActor* A = Actors(i);
		if (!A || A->bDeleteMe || !A->IsA(ATerrainInfo::StaticClass()))
			continue;
		A->SetZone(1, 0);
		if (AZoneInfo* Zone = A->Region.Zone)
			Zone->Terrains.AddUniqueItem(static_cast<ATerrainInfo*>(A));
	}
	if (ALevelInfo* Info = GetLevelInfo())
		Info->Terrains.Empty();
	unguard;
}

// Answers 1 when the sound can be heard. The source overrides the requested occlusion: no actor
// forces 2, and a mover forces 1, which is heard without a trace.
UBOOL ULevel::IsAudibleAt(FVector SourceLocation, FVector ListenerLocation, AActor* SourceActor, BYTE SoundOcclusion)
{
	guard(ULevel::IsAudibleAt);
	INT Occlusion = SoundOcclusion;
	if (!SourceActor)
		Occlusion = 2;
	else if (SourceActor->IsAMover())
		Occlusion = 1;
	switch (Occlusion)
	{
	case 0:
	case 2:
		return Model ? Model->FastLineCheck(ListenerLocation, SourceLocation) : 0;
	case 3:
	{
		FCheckResult Hit(1.f);
		// A clear line answers 1, which is the audible answer here. One blocker is enough, hence
		// TRACE_AnyHit.
		return SingleLineCheck(Hit, SourceActor, SourceLocation, ListenerLocation, TRACE_World | TRACE_AnyHit,
		                       FVector(0, 0, 0));
	}
	default:
		return 1;
	}
	unguard;
}
