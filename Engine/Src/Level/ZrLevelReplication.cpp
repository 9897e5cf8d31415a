// The server's replication pass: at the end of every level tick the
// channels of changed actors are marked, then each connected client gets
// its relevant actors in priority order, as far as its bandwidth allows.
#include "ZrActor.h"
#include "ZrActorChannel.h"
#include "ZrActorEvents.h"
#include "ZrEngine.h"
#include "ZrEngineNames.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrModel.h"
#include "ZrNet.h"
#include "ZrPrimitive.h"
#include "ZrStats.h"

#include <cmath>
#include <new>

// TickNetServer drives everything: it passes the dirty flags of actors on to their channels, runs
// ServerTickClients, then sends out status and statistics. ServerTickClients works in two stages.
// It first gathers the actors whose update time has come, once for all connections, into one
// shared list and a per-connection list of owner-only actors. It then takes each ready connection
// in turn, scores its candidates with FActorPriority, sorts them and replicates until the
// connection is full. RelevancyTag, LevelTime and the NetUpdateDue of each actor are shared by all
// connections, so a change made for one client can affect what the next pass considers.
AActor* appReplicationViewTarget(APlayerController* PC);

namespace
{
FLOAT Dot(const FVector& A, const FVector& B)
{
	return A.X * B.X + A.Y * B.Y + A.Z * B.Z;
}

// A random fraction in [0, 1).
FLOAT RandomFraction()
{
	// Scales by 2^-31, so that a draw of 1073741824 gives 0.5.
	return FLOAT(appRand()) * (1.f / 2147483648.f);
}

// The look-ahead trace of the view point: against world geometry only.
enum : DWORD
{
	VIEW_TRACE_NODE_FLAGS = 4,
};

// Cycles since Start, less the cost of the reading.
DWORD CyclesSince(DWORD Start)
{
	return appCyclesSince(Start);
}

FLOAT CyclesToMs(DWORD Cycles)
{
	// The product is formed in double precision and narrowed only at the end. With
	// GSecondsPerCycle at 1e-9, 5000000 cycles give 5 ms.
	return FLOAT(DOUBLE(Cycles) * GSecondsPerCycle * 1000.0);
}

// Warns once per class about an update rate that cannot be used.
void WarnBadUpdateRate(AActor* Actor)
{
	// The list lives as long as the process. An actor with a bad rate comes up again and again, so
	// without the list it would flood the log.
	static TArray<UClass*> Warned;
	if (Warned.FindItemIndex(Actor->GetClass()) != INDEX_NONE)
		return;
	Warned.AddItem(Actor->GetClass());
	GLog->Logf(NAME_Warning, TEXT("%s: NetUpdateRate %f is not a positive rate; the actor is due every pass"),
	           Actor->GetClass()->GetName(), DOUBLE(Actor->NetUpdateRate));
}
} // namespace

/*-----------------------------------------------------------------------------
    Priorities.
-----------------------------------------------------------------------------*/

FActorPriority::FActorPriority(const FVector& ViewLocation, const FVector& ViewDirection, UNetConnection* Connection,
                               UActorChannel* InChannel, AActor* InActor, APlayerController* Viewer,
                               UBOOL bLowBandwidth)
    : Priority(0), Actor(InActor), Channel(InChannel)
{
	guard(FActorPriority::FActorPriority);
	UNetDriver* Driver = Connection ? Connection->Driver : nullptr;
	// The base of the score is waiting time: seconds since the last send for an open channel, a
	// fixed head start for an actor without one. An actor passed over in one pass therefore scores
	// higher in the next, which keeps low-priority actors from starving.
	FLOAT Time = Channel ? FLOAT(Driver ? Driver->Time - Channel->LastSendTime : 0.0)
	                     : (Driver ? Driver->SpawnPrioritySeconds : 0.f);
	if (Actor == Viewer || (Viewer && Actor == Viewer->Pawn) || (Actor->Instigator && Actor->Instigator == Actor))
		Time *= 4.f;
	else if (!Actor->bHidden)
	{
		// Distances stay squared to avoid a square root: 250000 is 500 units and 4000000 is 2000
		// units. An actor 1000 units behind the viewer has DistSq 1000000, so its time is halved.
		// Hidden actors skip this whole branch and keep their plain waiting time.
		const FVector Dir = Actor->Location - ViewLocation;
		const FLOAT DistSq = Dot(Dir, Dir);
		const UBOOL bBehind = Dot(ViewDirection, Dir) < 0.f;
		if (!bLowBandwidth)
		{
			if (bBehind)
			{
				if (DistSq > 4000000.f)
					Time *= 0.3f;
				else if (DistSq > 250000.f)
					Time *= 0.5f;
			}
		}
		else
		{
			if (bBehind)
			{
				if (DistSq > 4000000.f)
					Time *= 0.2f;
				else if (DistSq > 250000.f)
					Time *= 0.5f;
			}
			// An actor on the view point itself has no direction. The zero vector avoids a
			// division by zero and makes the dot product 0, so the actor gets no bonus for being
			// in front.
			const FVector Unit = DistSq < 1e-8f ? FVector(0, 0, 0) : Dir * (1.f / appSqrt(DistSq));
			if (Actor->GetAPawn())
			{
				// With both vectors of unit length the dot product is the cosine of the angle, so
				// 0.7 is a cone of about 45 degrees around the view direction.
				if (!bBehind && Dot(ViewDirection, Unit) > 0.7f)
					Time *= 2.5f;
				// The bias scales the distance, hence its square here. With a bias of 0.5, a
				// DistSq of 20000000 counts as 5000000 and the pawn is not treated as far away.
				const FLOAT Bias = Viewer ? Viewer->ViewFOVBias : 1.f;
				if (DistSq * Bias * Bias > 10000000.f)
					Time *= 0.5f;
			}
			else if (Actor->GetAProjectile())
			{
				if (!bBehind && Dot(ViewDirection, Unit) > 0.7f)
					Time *= 2.5f;
				if (DistSq > 10000000.f)
					Time *= 0.2f;
			}
			else if (DistSq > 25000000.f)
				Time *= 0.3f;
		}
	}
	// Saturates to the 32-bit range; not a number gives 0.
	const FLOAT Value = Actor->NetPriority * Time * 65536.f + 0.5f;
	// Fixed point with 16 fractional bits, rounded to nearest: NetPriority 2 and Time 0.5 give
	// 65536.5, stored as 65536. The test for not a number keeps the integer well defined, so the
	// sort has a consistent order.
	Priority = std::isnan(Value) ? 0 : appFloor(Value);
	unguard;
}

/*-----------------------------------------------------------------------------
    Marking dirty channels.
-----------------------------------------------------------------------------*/

void UNetConnection::SetActorDirty(AActor* DirtyActor)
{
	// A connection that has no channel for the actor needs no mark, because the consider step
	// skips only actors that already have a channel.
	if (Actor && State == USOCK_Open)
		if (UActorChannel** Channel = ActorChannels.Find(DirtyActor))
			if (*Channel)
				(*Channel)->bChannelDirty = 1;
}

/*-----------------------------------------------------------------------------
    The server's net tick.
-----------------------------------------------------------------------------*/

void ULevel::TickNetServer(FLOAT DeltaSeconds)
{
	guard(ULevel::TickNetServer);
	if (!NetDriver)
		return;

	// 1. Dirty channels.
	auto MarkDirty = [this](AActor* Actor)
	{
		if (!Actor || !Actor->bRepDirty)
			return;
		// The flag on the actor is cleared only after every connection has been told, as it is the
		// single source for all of them.
		for (INT c = NetDriver->ClientConnections.Num() - 1; c >= 0; c--)
			if (UNetConnection* Connection = NetDriver->ClientConnections(c))
				Connection->SetActorDirty(Actor);
		Actor->bRepDirty = 0;
	};
	// Slot 0 may lie below FirstNetRelevantActor and is therefore handled by itself. If the loop
	// visits it again, the flag is already clear and the call returns at once.
	if (Actors.Num())
		MarkDirty(Actors(0));
	for (INT i = FirstNetRelevantActor > 0 ? FirstNetRelevantActor : 0; i < Actors.Num(); i++)
		MarkDirty(Actors(i));

	// 2.
	const DWORD NetStart = appCycles();
	const DOUBLE PassStart = appSeconds();
	// Marking has to come first, since the pass reads bChannelDirty to decide which actors it can
	// leave out.
	const INT Updated = ServerTickClients(DeltaSeconds);
	GStats.AddDword(GEngineStats.STATS_Game_Net, CyclesSince(NetStart));
	NetDriver->NoteReplicationTime((appSeconds() - PassStart) * 1000.0);

	// 3. Once a second, the server's status line.
	if (appFloor(FLOAT(LevelTime)) != appFloor(FLOAT(LevelTime - DeltaSeconds)))
	{
		// Reached when the whole second changes: going from 11.98 to 12.03 crosses 12. A long tick
		// that crosses several seconds still logs one line.
		ALevelInfo* Info = GetLevelInfo();
		const TCHAR* Title = Info ? *Info->Title : TEXT("");
		TCHAR Line[1024];
		appFormatChecked(Line, ARRAY_COUNT(Line), LocalizeProgress(TEXT("RunningNet"), TEXT("Engine")), Title, *URL.Map,
		                 NetDriver->ClientConnections.Num());
		GLog->Log(NAME_Title, Line);
	}

	// 4. Statistics for the clients that asked for them.
	if (Updated)
	{
		const INT Clients = NetDriver->ClientConnections.Num();
		// At least 1, as the counters below are divided by it. They are totals over all clients,
		// so the quotient is a per-client average, rounded down.
		const DWORD Divisor = DWORD(Clients > 0 ? Clients : 1);
		for (INT c = 0; c < Clients; c++)
		{
			UNetConnection* Connection = NetDriver->ClientConnections(c);
			if (!Connection || !Connection->Actor || Connection->State != USOCK_Open)
				continue;
			// The flags are separate bits: a value of 3 gets both messages.
			if (Connection->UserFlags & 1)
			{
				// Slots of destroyed actors stay null until the list is compacted, so the live
				// ones are counted rather than taken from Num().
				INT Live = 0;
				for (INT i = 0; i < Actors.Num(); i++)
					Live += Actors(i) != nullptr;
				const FLOAT MaxTick = Engine ? Engine->GetMaxTickRate() : 0.f;
				const FString Text = FString::Printf(
				    TEXT("r=%i cli=%i act=%03.1f (%i) net=%03.1f pv/c=%i rep/c=%i rpc/c=%i"), appFloor(MaxTick + 0.5f),
				    Clients, DOUBLE(CyclesToMs(GStats.GetDword(GEngineStats.STATS_Game_Actor))), Live,
				    DOUBLE(CyclesToMs(GStats.GetDword(GEngineStats.STATS_Game_Net))),
				    INT(GStats.GetDword(GEngineStats.STATS_Game_PV) / Divisor),
				    INT(GStats.GetDword(GEngineStats.STATS_Game_Reps) / Divisor),
				    INT(GStats.GetDword(GEngineStats.STATS_Game_RPC) / Divisor));
				APlayerControllerEvents::ClientMessage_Parms Parms{Text, NAME_None};
				appSendActorEvent(Connection->Actor, ENGINE_ClientMessage, &Parms, 0);
			}
			if (Connection->UserFlags & 2)
			{
				const FString Text = FString::Printf(TEXT("snd=%02.1f recv=%02.1f"),
				                                     DOUBLE(CyclesToMs(DWORD(NetDriver->SendCycles))),
				                                     DOUBLE(CyclesToMs(DWORD(NetDriver->RecvCycles))));
				APlayerControllerEvents::ClientMessage_Parms Parms{Text, NAME_None};
				appSendActorEvent(Connection->Actor, ENGINE_ClientMessage, &Parms, 0);
			}
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    The client pass.
-----------------------------------------------------------------------------*/

INT ULevel::ServerTickClients(FLOAT DeltaSeconds)
{
	guard(ULevel::ServerTickClients);
	UNetDriver* Driver = NetDriver;
	if (!Driver || Driver->ClientConnections.Num() == 0)
		return 0;
	FMemStackMark PassMark(GMem);
	// Clamped to the size of the list so that N cannot be negative: with 100 actors and a start of
	// 120, First is 100 and N is 0.
	const INT First = FirstNetRelevantActor < 0 ? 0 : FirstNetRelevantActor > Actors.Num() ? Actors.Num()
	                                                                                       : FirstNetRelevantActor;
	const INT N = Actors.Num() - First;
	INT Updated = 0;

	// 2. Connection set-up.
	for (INT c = Driver->ClientConnections.Num() - 1; c >= 0; c--)
	{
		UNetConnection* Connection = Driver->ClientConnections(c);
		check(Connection);
		check(Connection->State == USOCK_Closed || Connection->State == USOCK_Pending ||
		      Connection->State == USOCK_Open);
		// Lists are taken from GMem anew in each pass, so a pointer from an earlier pass must not
		// be kept.
		Connection->OwnedConsiderList = nullptr;
		Connection->OwnedConsiderCount = 0;
		// A client that has been silent for 1.5 seconds or has no room to send is left out. From
		// here on a null PassViewTarget is the mark of a connection that does not take part, and
		// the later loops test only that.
		if (Connection->Actor && Connection->IsNetReady(0) && Connection->State == USOCK_Open &&
		    Driver->Time - Connection->LastReceiveTime < 1.5)
		{
			Connection->PassViewTarget = appReplicationViewTarget(Connection->Actor);
			Connection->OwnedConsiderList = New<AActor*>(GMem, N + 2);
		}
		else
			Connection->PassViewTarget = nullptr;
	}

	// 3. The shared consider list.
	AActor** Shared = New<AActor*>(GMem, N + 2);
	INT SharedCount = 0;
	ALevelInfo* Info = GetLevelInfo();
	// The level info goes in whether or not its update is due. It may turn up again among the due
	// actors; the relevancy tag then drops the duplicate. This extra entry is why the lists hold
	// more than N.
	if (Info && Info->RemoteRole != ROLE_None)
		Shared[SharedCount++] = Info;

	// 4. The update interval.
	const FLOAT MaxTickRate = Engine ? Engine->GetMaxTickRate() : 0.f;
	// Length of one tick in seconds: a maximum rate of 20 gives 0.05. Without a maximum the
	// current tick stands in for it.
	const FLOAT ClientUpdateTime = MaxTickRate != 0.f ? 1.f / MaxTickRate : DeltaSeconds;

	// 5. Due actors.
	for (INT i = First; i < Actors.Num(); i++)
	{
		AActor* Actor = Actors(i);
		if (!Actor || Actor->RemoteRole == ROLE_None || !(DOUBLE(Actor->NetUpdateDue) < LevelTime))
			continue;
		const FLOAT Rate = Actor->NetUpdateRate;
		// The random share of one tick spreads out actors that have the same rate. At level time
		// 100 with a rate of 10 and a tick of 0.05, the next update falls between 100.1 and
		// 100.15. The finite test refuses infinity, which would pass the first test.
		if (Rate > 0.f && std::isfinite(Rate))
			Actor->NetUpdateDue = FLOAT(LevelTime + ClientUpdateTime * RandomFraction() + 1.f / Rate);
		else
		{
			WarnBadUpdateRate(Actor);
			Actor->NetUpdateDue = FLOAT(LevelTime);
		}
		if (Actor->bOwnerOnlyRelevant && !Actor->bRelevantToAll)
		{
			AActor* Owner = Actor->Owner;
			if (!Owner)
			{
				// A controller or pawn without an owner counts as its own owner, so it still
				// reaches the client that plays or views it. Other ownerless actors have nobody to
				// go to.
				if (Actor->GetAPlayerController() || Actor->GetAPawn())
					Owner = Actor;
				else
					continue;
			}
			for (INT c = Driver->ClientConnections.Num() - 1; c >= 0; c--)
			{
				UNetConnection* Connection = Driver->ClientConnections(c);
				// Only the direct owner is compared, with the view target and with the controller.
				// Owner chains are not followed.
				if (Connection->PassViewTarget && (Owner == Connection->PassViewTarget || Owner == Connection->Actor) &&
				    Connection->OwnedConsiderCount < N + 2)
					Connection->OwnedConsiderList[Connection->OwnedConsiderCount++] = Actor;
			}
		}
		else if (SharedCount < N + 2)
			Shared[SharedCount++] = Actor;
	}

	// 6. Each connection's pass.
	for (INT c = Driver->ClientConnections.Num() - 1; c >= 0; c--)
	{
		UNetConnection* Connection = Driver->ClientConnections(c);
		if (!Connection->PassViewTarget)
			continue;
		FMemStackMark ConnectionMark(GMem);

		// 1.
		APlayerController* InViewer = Connection->Actor;
		AActor* Viewer = Connection->PassViewTarget;
		if (Info)
		{
			// Set before script runs for this connection, and overwritten for the next one.
			Info->ReplicationViewer = InViewer;
			Info->ReplicationViewTarget = Viewer;
		}
		// 2.
		RelevancyTag++;
		Connection->ReplicationPassCount++;
		// 3. SkipSentTemporaries.
		for (INT i = 0; i < Connection->SentTemporaries.Num(); i++)
			if (Connection->SentTemporaries(i))
				Connection->SentTemporaries(i)->LastRelevancyTag = RelevancyTag;

		// 4. The view point.
		APlayerControllerEvents::PlayerCalcView_Parms View{Viewer, Viewer->Location, InViewer->Rotation};
		// The parameters work in both directions: they start with the view target's location and
		// the controller's rotation, and script may replace them. The results are read back below.
		appSendActorEvent(InViewer, ENGINE_PlayerCalcView, &View, 0);
		AActor* ViewActor = View.ViewActor;
		if (!ViewActor)
		{
			// Script can return no view actor: the connection waits for the
			// next pass.
			GLog->Logf(NAME_Warning, TEXT("PlayerCalcView of %s returned no view actor; not replicating to it"),
			           InViewer->GetName());
			Connection->OwnedConsiderList = nullptr;
			Connection->OwnedConsiderCount = 0;
			continue;
		}
		FVector ViewLocation = View.CameraLocation;

		// 5. Look-ahead on odd passes.
		if (Connection->ReplicationPassCount & 1)
		{
			// Even passes use the plain view point, odd ones alternate: pass 1 looks 0.9 seconds
			// ahead, pass 3 looks 0.4, pass 5 again 0.9. At a speed of 1000 units per second that
			// is 900 or 400 units, so actors about to come into view can be found early.
			const FLOAT K = (Connection->ReplicationPassCount & 2) ? 0.4f : 0.9f;
			FVector Offset = ViewActor->Velocity * K;
			if (ViewActor->Base)
				Offset += ViewActor->Base->Velocity * K;
			const FVector End = ViewLocation + Offset;
			FCheckResult Hit(1.f);
			// A blocked trace ends the look-ahead at the hit, so that the view point does not pass
			// through a wall.
			if (Model && !Model->LineCheck(Hit, nullptr, End, ViewLocation, FVector(0, 0, 0), VIEW_TRACE_NODE_FLAGS, 0))
				ViewLocation = Hit.Location;
			else
				ViewLocation = End;
		}

		// 6.
		FActorPriority* Candidates = New<FActorPriority>(GMem, N + 2);
		// The sort moves these pointers, while the entries stay where they were built.
		FActorPriority** Ordered = New<FActorPriority*>(GMem, N + 2);
		INT Count = 0;
		// Scoring uses the location of the view actor; the relevancy tests further down use
		// ViewLocation, which includes the camera and the look-ahead.
		const FVector ViewPoint = ViewActor->Location;
		const FVector ViewDirection = InViewer->Rotation.Vector();

		// 7. Bandwidth.
		UBOOL bLowBandwidth = 0;
		AGameInfo* Game = ViewActor->Level ? ViewActor->Level->Game : nullptr;
		if (Game)
		{
			// Counts set by script: summed without overflow.
			const SQWORD Participants = SQWORD(Game->ParticipantCount) + SQWORD(Game->ExtraParticipantCount);
			const SQWORD Divisor = Participants > 1 ? Participants : 1;
			// Bandwidth per participant, with at least one participant assumed. A NetSpeed of
			// 10000 shared by 40 gives 250, which is low; shared by 20 it gives 500, which is not
			// low under either limit.
			bLowBandwidth = Connection->NetSpeed / Divisor < (Game->bRaisedBandwidthFloor ? 500 : 300);
		}

		// 8. MakeConsiderList.
		auto Consider = [&](AActor* Actor)
		{
			// The tag is new for each connection, so marks left by the previous one expire without
			// being cleared. A match means the actor is already a candidate here or is one of the
			// sent temporaries.
			if (!Actor || Actor->LastRelevancyTag == RelevancyTag || Count >= N + 2)
				return;
			UActorChannel** Found = Connection->ActorChannels.Find(Actor);
			UActorChannel* Channel = Found ? *Found : nullptr;
			if (Actor->bReplicateOnlyWhenDirty && Channel && !Channel->bChannelDirty && Channel->LastSent.Num() &&
			    Channel->DirtyReps.Num() == 0)
			{
				// Nothing has changed since the last send, so the actor costs no bandwidth.
				// Refreshing the time keeps its channel from being closed as irrelevant once it
				// becomes a candidate again.
				Channel->LastRelevantTime = Driver->Time;
				return;
			}
			Actor->LastRelevancyTag = RelevancyTag;
			FActorPriority* Candidate = ::new (static_cast<void*>(&Candidates[Count]))
			    FActorPriority(ViewPoint, ViewDirection, Connection, Channel, Actor, InViewer, bLowBandwidth);
			Ordered[Count++] = Candidate;
		};
		for (INT i = 0; i < SharedCount; i++)
			Consider(Shared[i]);
		for (INT i = 0; i < Connection->OwnedConsiderCount; i++)
			Consider(Connection->OwnedConsiderList[i]);

		// 9.
		Connection->OwnedConsiderList = nullptr;
		Connection->OwnedConsiderCount = 0;
		Connection->LastReplicationTime = Driver->Time;

		// 10. SortConsiderList.
		Sort(Ordered, Count);

		// 11. UpdateRelevant.
		INT j = 0;
		UBOOL bStopped = 0;
		// Updated runs on over all connections; the difference gives the share of this one.
		const INT UpdatedBefore = Updated;
		for (; j < Count; j++)
		{
			AActor* Actor = Ordered[j]->Actor;
			UActorChannel* Channel = Ordered[j]->Channel;
			if (Channel && !Channel->Actor)
				continue;
			// The order of the tests saves work: IsNetRelevantFor runs only for a new actor or
			// when the last positive result is over a second old. A false value can thus mean "not
			// tested", and the timeout below keeps such a channel going. An actor with bTearOff is
			// never relevant, so its channel lives only until the timeout.
			const UBOOL bRelevant = !Actor->bTearOff &&
			                        (!Channel || Driver->Time - Channel->LastRelevantTime > 1.0) &&
			                        Actor->IsNetRelevantFor(InViewer, ViewActor, ViewLocation);
			if (bRelevant || (Channel && Driver->Time - Channel->LastRelevantTime < Driver->RelevantTimeout))
			{
				GStats.AddDword(GEngineStats.STATS_Game_PV, 1);
				if (!Channel)
				{
					// An actor whose class has no index in the connection's package map gets no
					// channel and is passed over.
					if (!Connection->PackageMap || Connection->PackageMap->ObjectToIndex(Actor->GetClass()) == INDEX_NONE)
						continue;
					Channel = Cast<UActorChannel>(Connection->CreateChannel(CHTYPE_Actor, 1));
					if (!Channel)
						continue;
					Channel->SetChannelActor(Actor);
				}
				// On a full connection j stays at this actor, so that step 12 begins with it and
				// not with the one after.
				if (!Connection->IsNetReady(0))
				{
					bStopped = 1;
					break;
				}
				// Up to half a second is added so that actors found together are not all tested
				// together again. Found at time 20, an actor is tested next somewhere between 21
				// and 21.5.
				if (bRelevant)
					Channel->LastRelevantTime = Driver->Time + 0.5 * RandomFraction();
				// When just this channel is busy, the loop goes on with other actors, and the due
				// time is moved into the past so that the actor is picked up at the next pass.
				if (Channel->IsNetReady(0))
				{
					Channel->ReplicateActor();
					Updated++;
				}
				else
					Actor->NetUpdateDue = FLOAT(LevelTime - 1.0);
				if (!Connection->IsNetReady(0))
				{
					bStopped = 1;
					break;
				}
			}
			else if (Channel)
			{
				Channel->Close();
				// Actors hanging on the actor's bones go with it.
				if (Actor->Mesh && appStricmp(reinterpret_cast<UObject*>(Actor->Mesh)->GetClass()->GetName(), TEXT("SkeletalMesh")) == 0)
					for (INT a = 0; a < Actor->AttachedActors.Num(); a++)
					{
						AActor* Attached = Actor->AttachedActors(a);
						// Attached actors without a bone, or relevant to all, keep their channels
						// and are judged by their own entries.
						if (!Attached || Attached->bRelevantToAll || Attached->AttachmentBone == NAME_None)
							continue;
						if (UActorChannel** AttachedChannel = Connection->ActorChannels.Find(Attached))
							if (*AttachedChannel)
								(*AttachedChannel)->Close();
					}
			}
		}

		// 12. Saturation: the relevant rest is due again at the next pass.
		if (bStopped)
			for (; j < Count; j++)
				if (Ordered[j]->Actor->IsNetRelevantFor(InViewer, ViewActor, ViewLocation))
					Ordered[j]->Actor->NetUpdateDue = FLOAT(LevelTime - 1.0);
		// Connections left early for lack of a view actor are not reported here.
		Driver->NoteReplicationPass(Count, Updated - UpdatedBefore);
	}
	// Counts sends rather than actors: one actor sent to three clients adds 3.
	return Updated;
	unguard;
}
