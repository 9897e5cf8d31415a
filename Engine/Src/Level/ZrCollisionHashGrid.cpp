// The collision hash grid: actors filed by link in every 256-unit cell their
// collision box covers, cells hashed into buckets through three shuffled
// tables, and the queries walking the cells a query reaches.
#include "ZrCollisionFilters.h"
#include "ZrLevel.h"

#include <cmath>

using namespace ZrCollision;

INT FCollisionHash::HashX[HASH_CELLS];
INT FCollisionHash::HashY[HASH_CELLS];
INT FCollisionHash::HashZ[HASH_CELLS];
UBOOL FCollisionHash::Inited = 0;
// Number of the running query, compared with the tag kept on each actor. All grids share it, so a
// query started from inside another one changes it, and the outer query no longer knows what it
// examined.
INT FCollisionHash::CollisionTag = 0;

namespace
{
inline FLOAT PMinF(FLOAT A, FLOAT B)
{
	return A < B ? A : B;
}
inline FLOAT PMaxF(FLOAT A, FLOAT B)
{
	return A > B ? A : B;
}
inline FLOAT PAbsF(FLOAT A)
{
	return A < 0.f ? -A : A;
}

// Counts the cells of an inclusive range: X 2..5, Y 7..9, Z 1..2 is 4 * 3 * 2 = 24. A reversed
// axis gives 0. The product is taken as QWORD so that a very wide range does not overflow before
// it is compared with the limit.
QWORD CellCount(INT X0, INT X1, INT Y0, INT Y1, INT Z0, INT Z1)
{
	if (X1 < X0 || Y1 < Y0 || Z1 < Z0)
		return 0;
	return QWORD(X1 - X0 + 1) * QWORD(Y1 - Y0 + 1) * QWORD(Z1 - Z0 + 1);
}

void NextHashTag()
{
	FCollisionHash::CollisionTag = INT(DWORD(FCollisionHash::CollisionTag) + 1u);
}

// Whether the actor was examined by the running query; marks it.
UBOOL Examined(AActor* A)
{
	if (A->CollisionTag == FCollisionHash::CollisionTag)
		return 1;
	A->CollisionTag = FCollisionHash::CollisionTag;
	return 0;
}

FCheckResult* PushHead(FMemStack& Mem, FCheckResult*& List, const FCheckResult& Hit)
{
	FCheckResult* New = FCheckResult::New(Mem);
	*New = Hit;
	New->Next = List;
	List = New;
	return New;
}
} // namespace

FCollisionHash::FCollisionHash()
{
	guard(FCollisionHash::FCollisionHash);
	if (!Inited)
	{
		Inited = 1;
		for (INT i = 0; i < HASH_CELLS; i++)
			HashX[i] = HashY[i] = HashZ[i] = i;
		// Entries are swapped, not drawn afresh, so each table stays a permutation of 0 to
		// HASH_CELLS - 1 with no value lost or doubled.
		for (INT i = 0; i < HASH_CELLS; i++)
			for (INT* Table : {HashX, HashY, HashZ})
			{
				const INT j = INT(DWORD(appRand()) % DWORD(HASH_CELLS));
				const INT T = Table[i];
				Table[i] = Table[j];
				Table[j] = T;
			}
	}
	for (INT i = 0; i < HASH_BUCKETS; i++)
		Buckets[i] = nullptr;
	unguard;
}

FCollisionHash::~FCollisionHash() noexcept(false)
{
	for (FCollisionLink* Block : LinkBlocks)
		appFree(Block);
	LinkBlocks.Empty();
}

// Takes a link from the free list, allocating a block of HASH_LINK_BLOCK links when the list is
// empty. A reused link still holds an old Key and Next, so the caller must set all three fields.
FCollisionHash::FCollisionLink* FCollisionHash::NewLink()
{
	if (!FreeLinks)
	{
		FCollisionLink* Block =
		    static_cast<FCollisionLink*>(appMalloc(sizeof(FCollisionLink) * HASH_LINK_BLOCK, TEXT("FCollisionLink")));
		for (INT i = 0; i < HASH_LINK_BLOCK; i++)
		{
			Block[i].Actor = nullptr;
			Block[i].Key = 0;
			Block[i].Next = i + 1 < HASH_LINK_BLOCK ? &Block[i + 1] : nullptr;
		}
		LinkBlocks.AddItem(Block);
		FreeLinks = Block;
	}
	FCollisionLink* Link = FreeLinks;
	FreeLinks = Link->Next;
	return Link;
}

// The added 0.5 centres cells on multiples of the cell size: with 256-unit cells, an offset
// coordinate of 300 gives floor(1.17 + 0.5) = 1 and 400 gives floor(1.56 + 0.5) = 2. Positions
// outside the grid fall into the edge cells; actors and queries are clamped alike, so they still
// meet there.
INT FCollisionHash::CellOf(DOUBLE C)
{
	const DOUBLE K = std::floor((C + DOUBLE(HASH_WORLD_OFFSET)) / DOUBLE(HASH_CELL_SIZE) + 0.5);
	// Clamped before it indexes a table (and before any conversion).
	if (!(K > 0.0))
		return 0;
	if (K >= DOUBLE(HASH_CELLS - 1))
		return HASH_CELLS - 1;
	return INT(K);
}

// Distance along the ray from S to the face through which it leaves cell K, D being the direction
// on that axis. Faces lie half a cell from the centre: for K 1, D 0.5 and an offset start of 300,
// the face is at 1.5 * 256 = 384 and the distance is (384 - 300) / 0.5 = 168.
FLOAT FCollisionHash::DistanceToHashPlane(INT K, FLOAT D, FLOAT S, FLOAT CellSize)
{
	if (D == 0.f)
		return 256000.f;
	const FLOAT Face = D > 0.f ? FLOAT(K) + 0.5f : FLOAT(K) - 0.5f;
	return (Face * CellSize - FLOAT(HASH_WORLD_OFFSET) - S) / D;
}

// Measures the actor as it stands now, not as it was filed, so the range matches its links just
// while its box is unchanged. The outputs are not set when this returns 0.
UBOOL FCollisionHash::GetActorExtent(AActor* Actor, INT& X0, INT& X1, INT& Y0, INT& Y1, INT& Z0, INT& Z1)
{
	const FBox Box = appActorCollisionBox(Actor);
	if (!Box.IsValid || !IsFinite(Box.Min) || !IsFinite(Box.Max))
		return 0;
	X0 = CellOf(Box.Min.X), Y0 = CellOf(Box.Min.Y), Z0 = CellOf(Box.Min.Z);
	X1 = CellOf(Box.Max.X), Y1 = CellOf(Box.Max.Y), Z1 = CellOf(Box.Max.Z);
	return 1;
}

void FCollisionHash::AddActor(AActor* Actor)
{
	guard(FCollisionHash::AddActor);
	if (!Actor)
		return;
	check(Actor->bCollideActors);
	if (Actor->bDeleteMe || Actor->bBeingDestroyed)
		return;
	INT X0, X1, Y0, Y1, Z0, Z1;
	if (!GetActorExtent(Actor, X0, X1, Y0, Y1, Z0, Z1))
		return;
	// An actor over too many cells would cost a link in each of them, so it goes in Large, which
	// queries test whatever cells they reach.
	if (CellCount(X0, X1, Y0, Y1, Z0, Z1) > QWORD(HASH_MAX_ACTOR_CELLS))
		Large.AddItem(Actor);
	else
	{
		for (INT X = X0; X <= X1; X++)
			for (INT Y = Y0; Y <= Y1; Y++)
				for (INT Z = Z0; Z <= Z1; Z++)
				{
					FCollisionLink* Link = NewLink();
					Link->Actor = Actor;
					Link->Key = KeyOf(X, Y, Z);
					FCollisionLink*& Head = Bucket(X, Y, Z);
					Link->Next = Head;
					Head = Link;
				}
	}
	Actor->OctreeLocation = Actor->Location;
	unguard;
}

void FCollisionHash::RemoveActor(AActor* Actor)
{
	guard(FCollisionHash::RemoveActor);
	if (!Actor)
		return;
	check(Actor->bCollideActors || GIsEditor);
	if (Actor->bDeleteMe)
		return;
	const UBOOL bMoved = Actor->Location != Actor->OctreeLocation;
	if (bMoved)
		GLog->Logf(NAME_Warning, TEXT("%s moved without proper hashing"), *Actor->GetFullName());
	Large.RemoveItem(Actor);
	// Takes all of the actor's links out of one bucket; the loop goes on after a match, as two of
	// its cells may share the bucket. Freeing a link rewrites its Next, so no visitor may unfile
	// an actor while ForCell stands on that link.
	auto Unlink = [&](FCollisionLink*& Head)
	{
		for (FCollisionLink** At = &Head; *At;)
			if ((*At)->Actor == Actor)
			{
				FCollisionLink* Gone = *At;
				*At = Gone->Next;
				Gone->Actor = nullptr;
				Gone->Next = FreeLinks;
				FreeLinks = Gone;
			}
			else
				At = &(*At)->Next;
	};
	INT X0, X1, Y0, Y1, Z0, Z1;
	// A moved actor, or one whose box no longer names its cells, would
	// leave links behind: every bucket is swept for it instead.
	if (bMoved || !GetActorExtent(Actor, X0, X1, Y0, Y1, Z0, Z1) ||
	    CellCount(X0, X1, Y0, Y1, Z0, Z1) > QWORD(HASH_MAX_ACTOR_CELLS))
	{
		// An actor whose box is now too large comes here as well: if it grew in place since
		// filing, the links of its smaller box are still found.
		for (INT i = 0; i < HASH_BUCKETS; i++)
			Unlink(Buckets[i]);
		return;
	}
	for (INT X = X0; X <= X1; X++)
		for (INT Y = Y0; Y <= Y1; Y++)
			for (INT Z = Z0; Z <= Z1; Z++)
				Unlink(Bucket(X, Y, Z));
	unguard;
}

// A true answer from Visit ends this cell alone; ForCells and the line walk keep their own flag to
// end the whole query. The key test drops links of other cells that share the bucket.
template <typename FVisit> void FCollisionHash::ForCell(INT X, INT Y, INT Z, FVisit&& Visit)
{
	const INT Key = KeyOf(X, Y, Z);
	for (FCollisionLink* Link = Bucket(X, Y, Z); Link; Link = Link->Next)
		if (Link->Key == Key && Link->Actor && !Link->Actor->bDeleteMe && Visit(Link->Actor))
			return;
}

// Visit may be offered an actor once for each of its cells in the range, so visitors guard with
// the collision tag. Large actors come first, without a range test.
template <typename FVisit> void FCollisionHash::ForCells(INT X0, INT X1, INT Y0, INT Y1, INT Z0, INT Z1, FVisit&& Visit)
{
	UBOOL bStop = 0;
	auto Each = [&](AActor* A)
	{
		if (!bStop && A && !A->bDeleteMe && Visit(A))
			bStop = 1;
		return bStop;
	};
	for (INT i = 0; i < Large.Num() && !bStop; i++)
		Each(Large(i));
	if (CellCount(X0, X1, Y0, Y1, Z0, Z1) > QWORD(HASH_MAX_ACTOR_CELLS))
	{
		// Too many cells to walk: every link's actor whose cells meet the
		// range (what the walk would find), each once. An actor outside
		// the range is marked examined, so that its other links do not
		// measure it again.
		for (INT b = 0; b < HASH_BUCKETS && !bStop; b++)
			for (FCollisionLink* Link = Buckets[b]; Link && !bStop; Link = Link->Next)
			{
				AActor* A = Link->Actor;
				if (!A || A->CollisionTag == CollisionTag)
					continue;
				INT A0, A1, B0, B1, C0, C1;
				if (GetActorExtent(A, A0, A1, B0, B1, C0, C1) && A0 <= X1 && X0 <= A1 && B0 <= Y1 && Y0 <= B1 &&
				    C0 <= Z1 && Z0 <= C1)
					Each(A);
				else
					A->CollisionTag = CollisionTag;
			}
		return;
	}
	for (INT X = X0; X <= X1 && !bStop; X++)
		for (INT Y = Y0; Y <= Y1 && !bStop; Y++)
			for (INT Z = Z0; Z <= Z1 && !bStop; Z++)
				ForCell(X, Y, Z, Each);
}

FCheckResult* FCollisionHash::ActorPointCheck(FMemStack& Mem, const FVector& Location, const FVector& Extent,
                                              DWORD TraceFlags, DWORD /*ExtraNodeFlags*/, UBOOL bSingleResult)
{
	guard(FCollisionHash::ActorPointCheck);
	NextHashTag();
	if (!IsFinite(Location) || !IsFinite(Extent))
		return nullptr;
	const FVector Lo = Location - Extent, Hi = Location + Extent;
	FCheckResult* Result = nullptr;
	// The ends are put in order because a negative extent swaps them: Location 100 with Extent -30
	// gives 130 and 70. A reversed range would count as 0 cells and walk none.
	ForCells(CellOf(PMinF(Lo.X, Hi.X)), CellOf(PMaxF(Lo.X, Hi.X)), CellOf(PMinF(Lo.Y, Hi.Y)), CellOf(PMaxF(Lo.Y, Hi.Y)),
	         CellOf(PMinF(Lo.Z, Hi.Z)), CellOf(PMaxF(Lo.Z, Hi.Z)),
	         [&](AActor* A) -> UBOOL
	         {
		         if (!A->bBlockExtentChecks || A->CollisionTag == CollisionTag || !A->ShouldTrace(nullptr, TraceFlags))
			         return 0;
		         Examined(A);
		         FCheckResult Hit(1.f);
		         if (appActorPointCheck(Hit, A, Location, Extent, 0) != 0)
			         return 0;
		         // A primitive naming another actor is a fault of that
		         // primitive: its answer is left out.
		         if (Hit.Actor != A)
			         return 0;
		         PushHead(Mem, Result, Hit);
		         return bSingleResult != 0;
	         });
	return Result;
	unguard;
}

FCheckResult* FCollisionHash::ActorRadiusCheck(FMemStack& Mem, const FVector& Location, FLOAT Radius,
                                               DWORD /*ExtraNodeFlags*/)
{
	guard(FCollisionHash::ActorRadiusCheck);
	NextHashTag();
	if (!IsFinite(Location) || !IsFinite(Radius))
		return nullptr;
	const FLOAT R = PAbsF(Radius);
	FCheckResult* Result = nullptr;
	ForCells(CellOf(Location.X - R), CellOf(Location.X + R), CellOf(Location.Y - R), CellOf(Location.Y + R),
	         CellOf(Location.Z - R), CellOf(Location.Z + R),
	         [&](AActor* A) -> UBOOL
	         {
		         if (Examined(A))
			         return 0;
		         // A box can reach a visited cell while its centre lies outside the sphere, so the
		         // distance still decides.
		         const FBox Box = appActorCollisionBox(A);
		         const FVector Centre = (Box.Min + Box.Max) * 0.5f;
		         if ((Centre - Location).SizeSquared() < Radius * Radius)
		         {
			         FCheckResult Hit(1.f);
			         Hit.Actor = A;
			         PushHead(Mem, Result, Hit);
		         }
		         return 0;
	         });
	return Result;
	unguard;
}

FCheckResult* FCollisionHash::ActorEncroachmentCheck(FMemStack& Mem, AActor* Actor, FVector Location,
                                                     FRotator Rotation, DWORD TraceFlags, DWORD /*ExtraNodeFlags*/)
{
	guard(FCollisionHash::ActorEncroachmentCheck);
	NextHashTag();
	// No actor, or a place that is not finite: nothing encroached.
	if (!Actor || !IsFinite(Location))
		return nullptr;
	const FVector SavedLocation = Actor->Location;
	const FRotator SavedRotation = Actor->Rotation;
	Actor->Location = Location;
	Actor->Rotation = Rotation;
	FCheckResult* Result = nullptr;
	FCheckResult** Tail = &Result;
	INT X0, X1, Y0, Y1, Z0, Z1;
	const UBOOL bEncroacher = Actor->IsEncroacher();
	// The actor has been moved by now, so the range covers the cells at the new place. If the box
	// is unusable the search is skipped, and the saved place is still restored below.
	if (GetActorExtent(Actor, X0, X1, Y0, Y1, Z0, Z1))
		ForCells(X0, X1, Y0, Y1, Z0, Z1,
		         [&](AActor* B) -> UBOOL
		         {
			         if (B->CollisionTag == CollisionTag || B->IsJoinedTo(Actor) || !B->ShouldTrace(Actor, TraceFlags))
				         return 0;
			         if (bEncroacher && B->bWorldGeometry)
				         return 0;
			         Examined(B);
			         FCheckResult Hit(1.f);
			         if (!Actor->IsOverlapping(B, &Hit))
				         return 0;
			         FCheckResult* New = FCheckResult::New(Mem);
			         *New = Hit;
			         New->Next = nullptr;
			         New->Actor = B;
			         New->Primitive = nullptr;
			         *Tail = New;
			         Tail = &New->Next;
			         return 0;
		         });
	Actor->Location = SavedLocation;
	Actor->Rotation = SavedRotation;
	return Result;
	unguard;
}

FCheckResult* FCollisionHash::ActorOverlapCheck(FMemStack&, AActor*, FBox*, UBOOL)
{
	return nullptr;
}

FCheckResult* FCollisionHash::ActorLineCheck(FMemStack& Mem, const FVector& End, const FVector& Start,
                                             const FVector& Extent, DWORD TraceFlags, DWORD ExtraNodeFlags,
                                             AActor* SourceActor)
{
	guard(FCollisionHash::ActorLineCheck);
	NextHashTag();
	if (!IsFinite(Start) || !IsFinite(End) || !IsFinite(Extent))
		return nullptr;
	if (SourceActor && SourceActor->bTraceBoneModels)
		ExtraNodeFlags |= 0x100;
	const UBOOL bZeroExtent = Extent == FVector(0, 0, 0);
	FCheckResult* Result = nullptr;
	UBOOL bDone = 0;
	// Tags the actor before the other tests, so it is judged once, against the whole segment and
	// not the part inside the current cell. A hit may thus lie in a cell not yet walked.
	auto Test = [&](AActor* A) -> UBOOL
	{
		if (Examined(A) || !IsLineCandidate(A, SourceActor, TraceFlags, bZeroExtent))
			return 0;
		FCheckResult Hit(1.f);
		if (appActorLineCheck(Hit, A, End, Start, Extent, ExtraNodeFlags, TraceFlags) != 0)
			return 0;
		PushHead(Mem, Result, Hit);
		if (TraceFlags & TRACE_AnyHit)
			bDone = 1;
		return bDone;
	};
	if (!bZeroExtent)
	{
		// A swept box is not walked along its line: the cells of one box around the whole sweep
		// are visited instead.
		const FVector Lo(PMinF(Start.X, End.X) - PAbsF(Extent.X), PMinF(Start.Y, End.Y) - PAbsF(Extent.Y),
		                 PMinF(Start.Z, End.Z) - PAbsF(Extent.Z));
		const FVector Hi(PMaxF(Start.X, End.X) + PAbsF(Extent.X), PMaxF(Start.Y, End.Y) + PAbsF(Extent.Y),
		                 PMaxF(Start.Z, End.Z) + PAbsF(Extent.Z));
		ForCells(CellOf(Lo.X), CellOf(Hi.X), CellOf(Lo.Y), CellOf(Hi.Y), CellOf(Lo.Z), CellOf(Hi.Z), Test);
		if (Result && (TraceFlags & TRACE_NearestOnly))
			return appFindFirstResult(Result);
		return Result;
	}
	FVector D = End - Start;
	D = D.SizeSquared() >= 1e-8f ? D.SafeNormal() : FVector(0, 0, 0);
	INT Cell[3] = {CellOf(Start.X), CellOf(Start.Y), CellOf(Start.Z)};
	const INT Last[3] = {CellOf(End.X), CellOf(End.Y), CellOf(End.Z)};
	const FLOAT Dir[3] = {D.X, D.Y, D.Z}, From[3] = {Start.X, Start.Y, Start.Z};
	for (INT i = 0; i < Large.Num() && !bDone; i++)
		if (Large(i) && !Large(i)->bDeleteMe)
			Test(Large(i));
	// Every step moves one cell; the walk never takes more than the cells
	// of the three axes.
	for (INT Steps = 0; Steps <= 3 * HASH_CELLS && !bDone; Steps++)
	{
		ForCell(Cell[0], Cell[1], Cell[2], Test);
		if (Result)
		{
			if (TraceFlags & TRACE_AnyHit)
				break;
			// Result is the newest hit. Once it lies in the cell just walked, the cells still to
			// come are farther along the line and the walk can end. A hit farther ahead must wait,
			// since an actor in a cell between may be nearer.
			if ((TraceFlags & TRACE_NearestOnly) && CellOf(Result->Location.X) == Cell[0] &&
			    CellOf(Result->Location.Y) == Cell[1] && CellOf(Result->Location.Z) == Cell[2])
				return appFindFirstResult(Result);
		}
		if (Cell[0] == Last[0] && Cell[1] == Last[1] && Cell[2] == Last[2])
			break;
		// Distances are measured from Start, not from the last crossing. With an offset start of
		// 300 and direction 1, the face of cell 1 is at 384 - 300 = 84 and that of cell 2 at 640 -
		// 300 = 340.
		FLOAT T[3];
		for (INT a = 0; a < 3; a++)
			T[a] = DistanceToHashPlane(Cell[a], Dir[a], From[a], FLOAT(HASH_CELL_SIZE));
		// The nearest face decides the step; on a tie X goes before Y and Y before Z, so a corner
		// is passed in separate steps.
		const INT Axis = (T[0] <= T[1] && T[0] <= T[2]) ? 0 : (T[1] <= T[0] && T[1] <= T[2]) ? 1 : 2;
		Cell[Axis] += Dir[Axis] < 0.f ? -1 : 1;
		// Leaving the grid ends the walk before ForCell is given an index outside the tables.
		if (Cell[Axis] < 0 || Cell[Axis] >= HASH_CELLS)
			break;
	}
	return Result;
	unguard;
}
