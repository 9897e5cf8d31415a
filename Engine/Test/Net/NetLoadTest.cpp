// A server's budget of replicated calls per client connection and its load
// report's figures.
#include "NetTestSupport.h"
#include "ZrNetRelevance.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZrNetTest;

namespace
{
// The captured text, and the times Part occurs in it.
std::string NetLoadText(const FString& Text)
{
	std::string Out;
	for (const TCHAR* P = *Text; *P; P++)
		Out += char(*P & 0xff);
	return Out;
}
std::string All(const FLogCapture& Log)
{
	return NetLoadText(Log.Text);
}
int Count(const FLogCapture& Log, const char* Part)
{
	const std::string Text = All(Log);
	int N = 0;
	for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
		N++;
	return N;
}
} // namespace

TEST(NetCallBudget, ASecondsWorthThenTheRateAndEachConnectionItsOwn)
{
	FTestPair P;
	UNetDriver* D = P.ServerDriver;
	UTestNetDriver* SecondDriver = nullptr;
	UTestNetConnection* SecondClient = nullptr;
	UNetConnection* Second = P.AddClient(SecondDriver, SecondClient);
	D->MaxClientCallsPerSecond = 10;
	D->Time = 100.0;
	FLogCapture Log;
	INT Taken = 0;
	for (INT i = 0; i < 25; i++)
		Taken += D->TakeClientCall(P.ServerSide);
	EXPECT_EQ(Taken, 10);
	EXPECT_EQ(P.ServerSide->DroppedCalls, 15);
	EXPECT_EQ(D->DroppedCalls, 15);
	// One warning for the connection, however many it drops.
	EXPECT_EQ(Count(Log, "replicated calls a second, the rest dropped"), 1) << All(Log);
	// The other connection has its own budget.
	EXPECT_TRUE(D->TakeClientCall(Second));
	// Half a second fills five.
	D->Time = 100.5;
	Taken = 0;
	for (INT i = 0; i < 10; i++)
		Taken += D->TakeClientCall(P.ServerSide);
	EXPECT_EQ(Taken, 5);
	// A long pause fills no more than a second's worth; a clock that went
	// back fills nothing.
	D->Time = 200.0;
	Taken = 0;
	for (INT i = 0; i < 30; i++)
		Taken += D->TakeClientCall(P.ServerSide);
	EXPECT_EQ(Taken, 10);
	D->Time = 150.0;
	EXPECT_FALSE(D->TakeClientCall(P.ServerSide));
	EXPECT_EQ(Count(Log, "replicated calls a second, the rest dropped"), 1) << All(Log);
	// No configured budget: the default.
	D->MaxClientCallsPerSecond = 0;
	D->Time = 300.0;
	Taken = 0;
	for (INT i = 0; i < NET_DEFAULT_CALLS_PER_SECOND + 5; i++)
		Taken += D->TakeClientCall(Second);
	EXPECT_EQ(Taken, INT(NET_DEFAULT_CALLS_PER_SECOND));
}

TEST(NetLoadReport, FiguresOfAPeriodAndItsLine)
{
	FTestPair P;
	UNetDriver* D = P.ServerDriver;
	D->LoadReportPeriod = 10.f;
	D->Time = 50.0;
	FLogCapture Log;
	// 100 ticks of 1 to 100 ms, a fifth of each in replication; two passes
	// a tick of 6 considered and 2 sent; 1,000 bytes a tick.
	for (INT i = 1; i <= 100; i++)
	{
		D->Time += 0.05;
		D->NoteReplicationTime(i * 0.2);
		D->NoteReplicationPass(6, 2);
		D->NoteReplicationPass(6, 2);
		D->NoteBytesOut(1000);
		D->NoteServerTick(DOUBLE(i), 7);
	}
	const FNetLoadFigures F = D->LoadFigures();
	EXPECT_EQ(F.Ticks, 100);
	// The period started at the first tick.
	EXPECT_NEAR(F.Seconds, 4.95, 1e-6);
	EXPECT_DOUBLE_EQ(F.MeanMs, 50.5);
	EXPECT_DOUBLE_EQ(F.P99Ms, 99.0);
	EXPECT_DOUBLE_EQ(F.WorstMs, 100.0);
	EXPECT_NEAR(F.ReplicationShare, 20.0, 1e-9);
	EXPECT_DOUBLE_EQ(F.Considered, 6.0);
	EXPECT_DOUBLE_EQ(F.Sent, 2.0);
	EXPECT_NEAR(F.BytesOutPerSecond, 100000.0 / 4.95, 1e-6);
	EXPECT_EQ(F.Actors, 7);
	EXPECT_EQ(Count(Log, "NetLoad: "), 0);
	// Non-finite and negative times count as nothing.
	D->NoteServerTick(-5.0, 7);
	D->NoteReplicationTime(1.0 / 0.0);
	EXPECT_DOUBLE_EQ(D->LoadFigures().WorstMs, 100.0);
	// The period ends: one line, and the next period starts empty.
	D->Time = 60.55;
	D->NoteServerTick(1.0, 7);
	EXPECT_EQ(Count(Log, "NetLoad: 102 ticks in 10.5 s: tick mean "), 1) << All(Log);
	EXPECT_EQ(D->LoadReports, 1);
	EXPECT_EQ(D->LoadFigures().Ticks, 0);
	EXPECT_EQ(D->LoadFigures().WorstMs, 0.0);
	// The console command shows the current period.
	D->NoteServerTick(3.0, 9);
	FLogCapture Out;
	EXPECT_TRUE(D->Exec(TEXT("NETLOAD"), *GLog));
	EXPECT_EQ(Count(Out, "NetLoad: 1 ticks in 0.0 s: tick mean 3.00 ms, p99 3.00 ms, worst 3.00 ms"), 1)
	    << All(Out);
	EXPECT_EQ(Count(Out, "; 9 actors; actor channels per connection "), 1) << All(Out);
}

// The name a relevancy line shows for a connection: the login's Name, or
// "?" when the client chose one that could end the line or pass for
// another entry.
TEST(NetLoadReport, TheLoginNameAsTheRelevancyLineShowsIt)
{
	FTestPair P;
	const struct
	{
		const TCHAR* LoginURL;
		const char* Shown;
	} Cases[] = {
	    {TEXT("?Name=Swarm12?Team=1"), "Swarm12"},
	    {TEXT("?Name=a_b-C9"), "a_b-C9"},
	    {TEXT("?Team=1"), "?"},
	    {TEXT(""), "?"},
	    {TEXT("?Name="), "?"},
	    {TEXT("?Name=Eve=3"), "?"},
	    {TEXT("?Name=Eve%20Swarm1=9"), "?"},
	    {TEXT("?Name=\xe9t\xe9"), "?"},
	    {TEXT("?Name=0123456789012345678901234567890123456789"), "01234567890123456789012345678901"},
	};
	for (const auto& C : Cases)
	{
		P.ServerSide->LoginURL = C.LoginURL;
		EXPECT_EQ(NetLoadText(appLoginName(P.ServerSide)), C.Shown) << NetLoadText(C.LoginURL);
	}
	// No open connection with a player: the line has no entries.
	EXPECT_EQ(NetLoadText(appRelevantPawnsByPlayerLine(P.ServerDriver)), "NetRelevant: pawn channels by player");
}
