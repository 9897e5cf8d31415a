// A server's load report (tick times, the replication pass, bytes out) and
// its budget of replicated calls per client connection.
#include "Engine.h"
#include "ZrNetRelevance.h"

#include <algorithm>
#include <cmath>

namespace
{
// Figures of the load report cut to what a line shows.
DOUBLE Finite(DOUBLE V)
{
	// A NaN or an infinity becomes 0, so one bad measurement cannot spoil a sum for the rest of
	// the period. Negative values pass through; the callers that need a duration test for > 0
	// themselves.
	return std::isfinite(V) ? V : 0.0;
}
} // namespace

// Adds one tick to the running period in Load and, once LoadReportPeriod seconds of driver Time
// have gone by, logs the figures and starts the next period.
void UNetDriver::NoteServerTick(DOUBLE TickMs, INT Actors)
{
	guard(UNetDriver::NoteServerTick);
	Load.Actors = Actors;
	// A Start of 0 with no ticks means no period has begun yet. Later periods get their Start from
	// the reset below.
	if (Load.Ticks == 0 && Load.Start == 0.0)
		Load.Start = Time;
	TickMs = Finite(TickMs) > 0.0 ? TickMs : 0.0;
	// Only the first NET_LOAD_SAMPLES ticks of a period keep their own sample. Later ones still
	// count in the sum and the worst, so the mean covers the whole period and the percentile may
	// cover just its beginning.
	if (Load.Ticks < NET_LOAD_SAMPLES)
		Load.TickMs[Load.Ticks] = FLOAT(TickMs);
	Load.Ticks++;
	Load.TickMsSum += TickMs;
	Load.WorstMs = TickMs > Load.WorstMs ? TickMs : Load.WorstMs;
	// Load.Connections holds the peak of the period, not the present count. A connection counts
	// once it is open and has its Actor.
	INT Open = 0;
	for (INT i = 0; i < ClientConnections.Num(); i++)
		Open += ClientConnections(i)->State == USOCK_Open && ClientConnections(i)->Actor ? 1 : 0;
	Load.Connections = Open > Load.Connections ? Open : Load.Connections;
	if (LoadReportPeriod > 0.f && std::isfinite(LoadReportPeriod) && Time - Load.Start >= DOUBLE(LoadReportPeriod))
	{
		// A dedicated server reports every period; a listening game only
		// while it has clients.
		if ((GIsServer && !GIsClient) || Load.Connections > 0 || ClientConnections.Num() > 0)
		{
			GLog->Logf(NAME_DevNet, TEXT("%s"), *LoadLine(LoadFigures()));
			if (Load.Connections > 0)
			{
				GLog->Logf(NAME_DevNet, TEXT("%s"), *appRelevantPawnsLine(this));
				GLog->Logf(NAME_DevNet, TEXT("%s"), *appRelevantPawnsByPlayerLine(this));
			}
		}
		LoadReports++;
		// DroppedCalls runs on across periods, so its present value is carried over the wipe as a
		// baseline. With 40 at the reset and 47 later, LoadFigures shows 7.
		const INT Dropped = DroppedCalls;
		appMemzero(&Load, sizeof(Load));
		Load.Start = Time;
		Load.DroppedCalls = Dropped;
	}
	unguard;
}

// The sum is in milliseconds like TickMsSum, since LoadFigures divides one by the other.
void UNetDriver::NoteReplicationTime(DOUBLE Ms)
{
	Load.ReplicationMsSum += Finite(Ms) > 0.0 ? Ms : 0.0;
}

// Totals only; LoadFigures turns them into averages per pass.
void UNetDriver::NoteReplicationPass(INT Considered, INT Sent)
{
	Load.Passes++;
	Load.Considered += Considered;
	Load.Sent += Sent;
}

// Works out the figures of the running period without ending it, so the NETLOAD command can ask at
// any moment and leave the next report unchanged.
FNetLoadFigures UNetDriver::LoadFigures() const
{
	guard(UNetDriver::LoadFigures);
	FNetLoadFigures F;
	F.Ticks = Load.Ticks;
	F.Seconds = Time - Load.Start;
	if (Load.Ticks)
	{
		F.MeanMs = Load.TickMsSum / Load.Ticks;
		// The 99th percentile of the kept samples: the value below which
		// 99 per cent of them lie.
		const INT Kept = Load.Ticks < NET_LOAD_SAMPLES ? Load.Ticks : INT(NET_LOAD_SAMPLES);
		// nth_element reorders its range, so it works on a copy and the samples in Load stay as
		// they are.
		FLOAT Sorted[NET_LOAD_SAMPLES];
		appMemcpy(Sorted, Load.TickMs, sizeof(FLOAT) * Kept);
		// Rounds 99 per cent of Kept up to a rank, then makes it an index. 200 samples give 198
		// and index 197; 10 samples give rank 10 and index 9, the largest; 1 sample gives index 0.
		const INT At = INT((DOUBLE(Kept) * 99.0 + 99.0) / 100.0) - 1;
		const INT Index = At < 0 ? 0 : At >= Kept ? Kept - 1 : At;
		std::nth_element(Sorted, Sorted + Index, Sorted + Kept);
		F.P99Ms = Sorted[Index];
		F.WorstMs = Load.WorstMs;
		F.ReplicationShare = Load.TickMsSum > 0.0 ? 100.0 * Load.ReplicationMsSum / Load.TickMsSum : 0.0;
	}
	F.Connections = Load.Connections;
	if (Load.Passes)
	{
		F.Considered = Load.Considered / Load.Passes;
		F.Sent = Load.Sent / Load.Passes;
	}
	// Right after a reset Start equals Time, so zero seconds must not become a divisor.
	F.BytesOutPerSecond = F.Seconds > 0.0 ? Load.BytesOut / F.Seconds : 0.0;
	F.DroppedCalls = DroppedCalls - Load.DroppedCalls;
	F.Actors = Load.Actors;
	// bAny makes the first open connection set both ends of the range. Counts of 12, 7 and 9 give
	// 7 to 12. These are the channels at this moment, unlike the peak in Connections.
	UBOOL bAny = 0;
	for (INT i = 0; i < ClientConnections.Num(); i++)
	{
		const UNetConnection* C = ClientConnections(i);
		if (C->State != USOCK_Open || !C->Actor)
			continue;
		const INT Channels = C->ActorChannels.Num();
		F.ChannelsMin = !bAny || Channels < F.ChannelsMin ? Channels : F.ChannelsMin;
		F.ChannelsMax = !bAny || Channels > F.ChannelsMax ? Channels : F.ChannelsMax;
		bAny = 1;
	}
	return F;
	unguard;
}

// Counts the actor channels whose key is a pawn of any subclass; a null connection gives 0.
INT appPawnChannels(const UNetConnection* Connection)
{
	INT Pawns = 0;
	if (Connection)
		for (FActorChannelMap::TConstIterator It(Connection->ActorChannels); It; ++It)
			Pawns += It.Key() && It.Key()->IsA(APawn::StaticClass()) ? 1 : 0;
	return Pawns;
}

FString appRelevantPawnsLine(const UNetDriver* Driver)
{
	guard(appRelevantPawnsLine);
	// What relevancy gave each open connection: its channels of pawns,
	// the counts in ascending order.
	TArray<INT> Counts;
	for (INT i = 0; Driver && i < Driver->ClientConnections.Num(); i++)
	{
		const UNetConnection* C = Driver->ClientConnections(i);
		if (C->State == USOCK_Open && C->Actor)
			Counts.AddItem(appPawnChannels(C));
	}
	// The comparator's sign gives the order; channel counts are small and not negative, so the
	// subtraction cannot overflow.
	Sort(Counts.GetData(), Counts.Num(), [](const INT& A, const INT& B) { return A - B; });
	FString Line(TEXT("NetRelevant: pawn channels per connection"));
	for (INT i = 0; i < Counts.Num(); i++)
		Line += FString::Printf(TEXT(" %i"), Counts(i));
	return Line;
	unguard;
}

// One character outside the set turns the whole name into "?" instead of being left out. Reading
// stops after 32 accepted characters, so later ones are not examined. Connection must not be null.
FString appLoginName(const UNetConnection* Connection)
{
	guard(appLoginName);
	// The client chose the name: only letters, digits, '_' and '-' are
	// shown, at most 32 of them, so a name can neither end the line nor
	// pass for another entry.
	const FString Name = FURL(nullptr, *Connection->LoginURL, TRAVEL_Absolute).GetOption(TEXT("Name="), TEXT(""));
	FString Out;
	for (INT i = 0; i < Name.Len() && Out.Len() < 32; i++)
	{
		const TCHAR c = (*Name)[i];
		if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')
			Out += FString::Chr(c);
		else
			return TEXT("?");
	}
	return Out.Len() ? Out : FString(TEXT("?"));
	unguard;
}

FString appRelevantPawnsByPlayerLine(const UNetDriver* Driver)
{
	guard(appRelevantPawnsByPlayerLine);
	FString Line(TEXT("NetRelevant: pawn channels by player"));
	for (INT i = 0; Driver && i < Driver->ClientConnections.Num(); i++)
	{
		const UNetConnection* C = Driver->ClientConnections(i);
		if (C->State == USOCK_Open && C->Actor)
			Line += FString::Printf(TEXT(" %s=%i"), *appLoginName(C), appPawnChannels(C));
	}
	return Line;
	unguard;
}

FString UNetDriver::LoadLine(const FNetLoadFigures& F)
{
	return FString::Printf(TEXT("NetLoad: %i ticks in %.1f s: tick mean %.2f ms, p99 %.2f ms, worst %.2f ms; "
	                            "replication %.1f%%; %i connections; per connection and pass %.1f actors "
	                            "considered, %.1f sent; %.0f bytes out/s; %i calls dropped; %i actors; actor "
	                            "channels per connection %i to %i"),
	                       F.Ticks, Finite(F.Seconds), Finite(F.MeanMs), Finite(F.P99Ms), Finite(F.WorstMs),
	                       Finite(F.ReplicationShare), F.Connections, Finite(F.Considered), Finite(F.Sent),
	                       Finite(F.BytesOutPerSecond), F.DroppedCalls, F.Actors, F.ChannelsMin, F.ChannelsMax);
}

// Spends one call from the connection's budget and returns 1, or counts a drop and returns 0.
UBOOL UNetDriver::TakeClientCall(UNetConnection* Connection)
{
	guard(UNetDriver::TakeClientCall);
	// Zero or a negative setting means the default rate, not an unlimited one.
	const INT PerSecond = MaxClientCallsPerSecond > 0 ? MaxClientCallsPerSecond : INT(NET_DEFAULT_CALLS_PER_SECOND);
	// The budget fills at PerSecond calls a second up to a second's worth;
	// a new connection starts full.
	if (Connection->CallBudgetTime == 0.0)
		Connection->CallBudget = FLOAT(PerSecond);
	else
	{
		// With 100 calls a second and 20 left, half a second later the budget is 70; after two
		// seconds 220 is cut to 100. A clock that went back adds nothing.
		const DOUBLE Elapsed = Time - Connection->CallBudgetTime;
		const DOUBLE Filled = DOUBLE(Connection->CallBudget) + (Elapsed > 0.0 ? Elapsed * PerSecond : 0.0);
		Connection->CallBudget = FLOAT(Filled < PerSecond ? Filled : DOUBLE(PerSecond));
	}
	// A CallBudgetTime of 0 marks a new connection, so a call at Time 0 stores a tiny value
	// instead; otherwise each further call at that time would refill the budget.
	Connection->CallBudgetTime = Time > 0.0 ? Time : 1e-9;
	if (Connection->CallBudget >= 1.f)
	{
		Connection->CallBudget -= 1.f;
		return 1;
	}
	// Only a connection's first drop is logged, so a flood of calls does not flood the log as
	// well.
	if (Connection->DroppedCalls++ == 0)
		GLog->Logf(NAME_Warning, TEXT("Client %s: more than %i replicated calls a second, the rest dropped"),
		           *Connection->LowLevelGetRemoteAddress(), PerSecond);
	DroppedCalls++;
	return 0;
	unguard;
}
