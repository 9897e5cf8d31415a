// The craft fixture served and joined: `Korrin SERVER CraftFixture` and a
// `NetProbe join` that watches the client's craft and guns for 20 s, as
// real processes on 127.0.0.1 with temporary homes. The server's craft
// log once a second where they are, by the level's clock; the probe prints
// ten times a second what its level holds, by the same clock (--watch).
// Each server line is matched with the client's view at the same time,
// interpolated between the probe's lines just before and after it (so
// that a loaded machine's late ticks count as time, not as distance): a
// moving craft lies within 50 units and 10 degrees of the server's, one at
// rest within 2 units, and the gunner seat's gun aims within 20 degrees of
// where the server's aims (the client's copy turns toward the replicated
// CurrentHitLocation at the gun's own rate, while the aim sweeps through
// some 150 degrees as the car passes the post).
//
// The web the fixture fires ten seconds in is followed too: the client's
// copies of its balls, matched by number, lie where the server's do at the
// same clock, carry their numbers and the client's own leader, feel the
// pull of the parked tread in the client's own update of the web, and go
// when the server destroys the web (ExpectWebFollowed).
//
// What is compared is a table (CraftJoinTracks): each row names the line
// the server logs, the class the probe watches and the tag its lines
// carry, and what of the two lines is compared.
#include "CraftFixtureLayout.h"
#include "TestSupport.h"
#include "UdpRelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using ZrTest::ReadFile;

// Seconds the probe watches after its join.
const int CraftJoinSeconds = 20;
// Bounds of a match: the server's line and the client's view.
const double CraftJoinMovingUnits = 50.0, CraftJoinMovingDegrees = 10.0, CraftJoinRestUnits = 2.0;
const double CraftJoinAimDegrees = 20.0;
// The probe's two lines around a server line may lie at most this far
// apart (it watches every 0.1 s; a loaded machine's ticks come late).
const double CraftJoinMaxGap = 0.5;
// The probe's first seconds of an actor: it sees the actor once its
// channel opens, the body takes the first state on a later tick.
const double CraftJoinArrival = 0.3;

// What a row compares.
enum class ECraftJoinKind
{
	// Location and rotation ("<Key> at X,Y,Z ... rot P,Y,R" on both sides).
	Pose,
	// Location only (actors whose rotation says nothing).
	Location,
	// A gun's aim: the server's line gives it after " <ServerAim> " as
	// P,Y,R, the probe's as its CurrentAim field.
	Aim,
};

// One tracked thing: the server's line "ScriptLog: <ServerKey> at ...",
// the probe's "--watch <WatchClass>" lines "NetProbe: watch <ClientKey>
// at ...", and the fewest server lines the client must match. Several
// actors may share a client tag (the balls of a web): a server line then
// matches whichever of them lies nearest.
struct FCraftJoinTrack
{
	const char* ServerKey;
	const char* WatchClass;
	const char* ClientKey;
	ECraftJoinKind Kind;
	const char* ServerAim; // Aim: the word before the server's P,Y,R
	int MinMatches;
	int MinMoving; // of them, lines where the craft moves
};
const FCraftJoinTrack CraftJoinTracks[] = {
    {"TestCar", "SKVVehicle", "TestCar", ECraftJoinKind::Pose, nullptr, 12, 6},
    {"TestTread", "SKVVehicle", "TestTread", ECraftJoinKind::Pose, nullptr, 12, 2},
    {"TestPlane", "SKVVehicle", "TestPlane", ECraftJoinKind::Pose, nullptr, 12, 3},
    {"TestHover", "SKVVehicle", "TestHover", ECraftJoinKind::Pose, nullptr, 12, 0},
    {"TestChopper", "SKVVehicle", "TestChopper", ECraftJoinKind::Pose, nullptr, 12, 2},
    // The gunner seat's gun (tag SeatTurret), whose aim the car's line
    // gives after "seat".
    {"TestCar", "SKVWeapon", "SeatTurret", ECraftJoinKind::Aim, "seat", 12, 6},
};

// One line of either side: the clock in seconds, the location, the
// rotation (or the aim) in rotation units, and the actor (the client's).
struct FCraftJoinSample
{
	double T = 0;
	double X = 0, Y = 0, Z = 0;
	int Rot[3] = {0, 0, 0};
	std::string Actor;
};

// "H:M:S.MS" (milliseconds as an integer) in seconds; -1 when it is none.
double CraftJoinClock(const char* S)
{
	int H = 0, M = 0, Sec = 0, Ms = 0;
	if (!S || sscanf(S, "%d:%d:%d.%d", &H, &M, &Sec, &Ms) != 4)
		return -1.0;
	return H * 3600.0 + M * 60.0 + Sec + Ms / 1000.0;
}

// The lines of Log that begin "<Prefix><Key> at X,Y,Z": the clock after
// " clock ", the rotator after " <RotWord> " (P,Y,R) or, with bAimField,
// the CurrentAim field's pitch and yaw, and the actor after " actor ".
std::vector<FCraftJoinSample> CraftJoinSamples(const std::string& Log, const std::string& Prefix,
                                               const std::string& Key, const std::string& RotWord, bool bAimField)
{
	std::vector<FCraftJoinSample> Out;
	const std::string Head = Prefix + Key + " at ";
	for (size_t At = Log.find(Head); At != std::string::npos; At = Log.find(Head, At + 1))
	{
		const size_t End = Log.find('\n', At);
		const std::string Line = Log.substr(At + Head.size(), End == std::string::npos ? End : End - At - Head.size());
		FCraftJoinSample S;
		if (sscanf(Line.c_str(), "%lf,%lf,%lf", &S.X, &S.Y, &S.Z) != 3)
			continue;
		const size_t Clock = Line.find(" clock ");
		S.T = Clock == std::string::npos ? -1.0 : CraftJoinClock(Line.c_str() + Clock + 7);
		if (S.T < 0)
			continue;
		if (bAimField)
		{
			// "(Pitch=P,Yaw=Y)": the text leaves out a component that is 0.
			const size_t Aim = Line.find(" CurrentAim (");
			if (Aim == std::string::npos)
				continue;
			const std::string Text = Line.substr(Aim + 13, Line.find(')', Aim) - Aim - 13);
			for (int k = 0; k < 2; k++)
			{
				const std::string Name = k ? "Yaw=" : "Pitch=";
				const size_t At = Text.find(Name);
				S.Rot[k] = At == std::string::npos ? 0 : atoi(Text.c_str() + At + Name.size());
			}
		}
		else
		{
			const std::string Word = " " + RotWord + " ";
			const size_t Rot = Line.find(Word);
			if (Rot == std::string::npos ||
			    sscanf(Line.c_str() + Rot + Word.size(), "%d,%d,%d", &S.Rot[0], &S.Rot[1], &S.Rot[2]) != 3)
				continue;
		}
		const size_t Actor = Line.find(" actor ");
		if (Actor != std::string::npos)
			S.Actor = Line.substr(Actor + 7, Line.find(' ', Actor + 7) - Actor - 7);
		Out.push_back(S);
	}
	return Out;
}

// The signed difference of two angles in rotation units, -32768..32767.
int CraftJoinAngle(int A, int B)
{
	return int(short((A - B) & 65535));
}
double CraftJoinDegrees(int Units)
{
	return std::abs(Units) * 360.0 / 65536.0;
}

// The angle in degrees between the orientations of two rotators.
double CraftJoinTurn(const int A[3], const int B[3])
{
	auto Matrix = [](const int R[3], double M[3][3])
	{
		const double U = 3.14159265358979 / 32768.0;
		const double P = R[0] * U, Y = R[1] * U, Rl = R[2] * U;
		const double Cp = std::cos(P), Sp = std::sin(P), Cy = std::cos(Y), Sy = std::sin(Y), Cr = std::cos(Rl),
		             Sr = std::sin(Rl);
		// Yaw about Z, then pitch about Y, then roll about X.
		const double Rz[3][3] = {{Cy, -Sy, 0}, {Sy, Cy, 0}, {0, 0, 1}};
		const double Ry[3][3] = {{Cp, 0, Sp}, {0, 1, 0}, {-Sp, 0, Cp}};
		const double Rx[3][3] = {{1, 0, 0}, {0, Cr, -Sr}, {0, Sr, Cr}};
		double T[3][3] = {};
		for (int i = 0; i < 3; i++)
			for (int j = 0; j < 3; j++)
				for (int k = 0; k < 3; k++)
					T[i][j] += Rz[i][k] * Ry[k][j];
		for (int i = 0; i < 3; i++)
			for (int j = 0; j < 3; j++)
			{
				M[i][j] = 0;
				for (int k = 0; k < 3; k++)
					M[i][j] += T[i][k] * Rx[k][j];
			}
	};
	double Ma[3][3], Mb[3][3];
	Matrix(A, Ma);
	Matrix(B, Mb);
	double Trace = 0;
	for (int i = 0; i < 3; i++)
		for (int k = 0; k < 3; k++)
			Trace += Ma[k][i] * Mb[k][i];
	const double C = std::max(-1.0, std::min(1.0, (Trace - 1.0) / 2.0));
	return std::acos(C) * 180.0 / 3.14159265358979;
}

// The client's view at time T of one of its actors: interpolated between
// its samples just before and after T when they lie close enough apart.
bool CraftJoinViewAt(const std::vector<FCraftJoinSample>& Client, double T, FCraftJoinSample& View)
{
	if (Client.empty() || T < Client.front().T + CraftJoinArrival)
		return false;
	for (size_t i = 0; i + 1 < Client.size(); i++)
	{
		const FCraftJoinSample &A = Client[i], &B = Client[i + 1];
		if (A.T > T || B.T < T)
			continue;
		if (B.T - A.T > CraftJoinMaxGap)
			return false;
		const double F = B.T > A.T ? (T - A.T) / (B.T - A.T) : 0.0;
		View = A;
		View.T = T;
		View.X = A.X + F * (B.X - A.X);
		View.Y = A.Y + F * (B.Y - A.Y);
		View.Z = A.Z + F * (B.Z - A.Z);
		for (int k = 0; k < 3; k++)
			View.Rot[k] = A.Rot[k] + int(std::lround(F * CraftJoinAngle(B.Rot[k], A.Rot[k])));
		return true;
	}
	return false;
}

double CraftJoinApart(const FCraftJoinSample& A, const FCraftJoinSample& B)
{
	return std::sqrt((A.X - B.X) * (A.X - B.X) + (A.Y - B.Y) * (A.Y - B.Y) + (A.Z - B.Z) * (A.Z - B.Z));
}

// Whether the server's craft moves at sample i: it lies more than a unit
// or turned more than a degree from its line before or after.
bool CraftJoinMoving(const std::vector<FCraftJoinSample>& Server, size_t i)
{
	for (size_t j : {i - 1, i + 1})
		if (j < Server.size() &&
		    (CraftJoinApart(Server[i], Server[j]) > 1.0 || CraftJoinTurn(Server[i].Rot, Server[j].Rot) > 1.0))
			return true;
	return false;
}

// A UDP port on 127.0.0.1 that the system hands out, with the next free
// too (the server may take the one after its own).
int CraftJoinPort()
{
	for (int Try = 0; Try < 100; Try++)
	{
		const int Port = ZrTest::FLoopbackSocket().Port;
		const int Next = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
		sockaddr_in A = {};
		A.sin_family = AF_INET;
		A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		A.sin_port = htons(uint16_t(Port + 1));
		const bool bFree =
		    Port > 0 && Port < 65535 && Next >= 0 && bind(Next, reinterpret_cast<sockaddr*>(&A), sizeof(A)) == 0;
		if (Next >= 0)
			close(Next);
		if (bFree)
			return Port;
	}
	return 0;
}

// Starts Words with HOME and XDG_DATA_HOME in Dir, SDL's dummy video
// driver, standard output to Stdout; its process id, or -1.
pid_t CraftJoinSpawn(const std::string& Dir, std::vector<std::string> Words, const std::string& Stdout)
{
	std::vector<std::string> Env = {"HOME=" + Dir + "/home", "XDG_DATA_HOME=" + Dir + "/xdg", "PATH=/usr/bin:/bin",
	                                "SDL_VIDEODRIVER=dummy"};
	std::vector<char*> Envp, Argv;
	for (std::string& E : Env)
		Envp.push_back(E.data());
	Envp.push_back(nullptr);
	for (std::string& W : Words)
		Argv.push_back(W.data());
	Argv.push_back(nullptr);
	posix_spawn_file_actions_t Actions;
	posix_spawn_file_actions_init(&Actions);
	posix_spawn_file_actions_addopen(&Actions, 1, Stdout.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
	pid_t Pid = 0;
	const int Rc = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data());
	posix_spawn_file_actions_destroy(&Actions);
	return Rc == 0 ? Pid : -1;
}

// Waits up to Seconds for Pid to end; its exit status (128 + the signal),
// or -1 after SIGKILL when it did not end in time.
int CraftJoinWait(pid_t Pid, int Seconds)
{
	int Status = 0;
	for (int i = 0; i < Seconds * 10; i++)
	{
		const pid_t Done = waitpid(Pid, &Status, WNOHANG);
		if (Done == Pid)
			return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
		if (Done < 0)
			return -1;
		usleep(100000);
	}
	kill(Pid, SIGKILL);
	waitpid(Pid, &Status, 0);
	return -1;
}

// The fired web. Its five balls fly east at 800 units a second. A server
// line gives where a ball stood at its clock (the fixture logs the place
// with the clock of the tick that left the ball there); the client's copy
// flies on its own from the server's last update to the end of its tick,
// up to one of the probe's ticks (0.02 s and its work) ahead, some 20
// units. A moving ball lies within 60 of the server's (75 ms of flight:
// room for a probe tick that comes late), a ball at rest (stuck) within 2.
const double CraftJoinWebUnits = 60.0;
const int CraftJoinWebBalls = 5;
// The client loses its copies once the server destroys the balls: the
// channels close in that tick's replication, the probe looks every 0.1 s,
// a loaded machine's ticks come late.
const double CraftJoinWebGone = 0.5;
// The parked tread whose pull reaches 120 units (the fixture's
// ParkedTread and its web's SuckReach). A pulled copy is seen up to two of
// the probe's late ticks of flight beyond that (its pull is decided at the
// start of its tick, the probe prints where the tick left it).
const double CraftJoinTread[3] = {2000.0, 1100.0, -243.0};
const double CraftJoinSuckReach = 120.0;

// One line of a fired ball: the server's "ScriptLog: TestWebBall <n> at
// X,Y,Z bSucked B clock C" or the probe's "NetProbe: watch TestWebBall|
// TestWebLeader at X,Y,Z ... clock C actor A Leader L ProjNumber n
// [ProjTeam t]"; its place in the log too.
struct FCraftJoinWebSample
{
	size_t At = 0;
	double T = 0;
	double X = 0, Y = 0, Z = 0;
	int Ball = -1;
	bool bLeaderClass = false;
	bool bSucked = false;
	std::string Actor, Leader, Team;
};

// The word after " <Key> " in Line; empty when there is none.
std::string CraftJoinWord(const std::string& Line, const std::string& Key)
{
	const size_t At = Line.find(" " + Key + " ");
	if (At == std::string::npos)
		return "";
	const size_t From = At + Key.size() + 2;
	return Line.substr(From, Line.find(' ', From) - From);
}

std::vector<FCraftJoinWebSample> CraftJoinWebSamples(const std::string& Log, bool bServer)
{
	std::vector<FCraftJoinWebSample> Out;
	const std::string Heads[2][2] = {{"NetProbe: watch TestWebBall at ", "NetProbe: watch TestWebLeader at "},
	                                 {"ScriptLog: TestWebBall ", ""}};
	for (const std::string& Head : Heads[bServer])
	{
		if (Head.empty())
			continue;
		for (size_t At = Log.find(Head); At != std::string::npos; At = Log.find(Head, At + 1))
		{
			const size_t End = Log.find('\n', At);
			const std::string Line = Log.substr(At, End == std::string::npos ? End : End - At);
			FCraftJoinWebSample S;
			S.At = At;
			const char* Rest = Line.c_str() + Head.size();
			if (bServer ? sscanf(Rest, "%d at %lf,%lf,%lf", &S.Ball, &S.X, &S.Y, &S.Z) != 4
			            : sscanf(Rest, "%lf,%lf,%lf", &S.X, &S.Y, &S.Z) != 3)
				continue;
			const size_t Clock = Line.find(" clock ");
			S.T = Clock == std::string::npos ? -1.0 : CraftJoinClock(Line.c_str() + Clock + 7);
			if (S.T < 0)
				continue;
			if (!bServer)
			{
				const std::string Number = CraftJoinWord(Line, "ProjNumber");
				S.Ball = Number.empty() ? -1 : atoi(Number.c_str());
				S.bLeaderClass = Head.find("TestWebLeader") != std::string::npos;
				S.Actor = CraftJoinWord(Line, "actor");
				S.Leader = CraftJoinWord(Line, "Leader");
				S.Team = CraftJoinWord(Line, "ProjTeam");
				S.bSucked = CraftJoinWord(Line, "bSucked") == "True";
			}
			Out.push_back(S);
		}
	}
	std::sort(Out.begin(), Out.end(),
	          [](const FCraftJoinWebSample& A, const FCraftJoinWebSample& B) { return A.At < B.At; });
	return Out;
}

// Seconds from Origin, across midnight.
double CraftJoinSince(double T, double Origin)
{
	double D = T - Origin;
	if (D < -43200.0)
		D += 86400.0;
	if (D > 43200.0)
		D -= 86400.0;
	return D;
}

// The client follows the fired web: every server line of a ball matched
// with the client's copy of the same number at the same clock
// (interpolated as the craft are), within CraftJoinWebUnits in flight and
// CraftJoinRestUnits once stuck; the copies carry their numbers, the
// leader the web's team, every ball's Leader the client's own copy of the
// leader; and after the server's "DetonateWeb" (the balls destroyed in the
// same tick) the copies are gone within CraftJoinWebGone while the probe
// goes on watching.
void ExpectWebFollowed(const std::string& ServerLog, std::vector<FCraftJoinWebSample> Served,
                       std::vector<FCraftJoinWebSample> Seen, const std::string& ClientLog)
{
	const size_t BoomAt = ServerLog.find("ScriptLog: DetonateWeb clock ");
	const size_t StuckAt = ServerLog.find("stuck to ParkedTread");
	ASSERT_NE(BoomAt, std::string::npos) << ServerLog;
	ASSERT_NE(StuckAt, std::string::npos) << ServerLog;
	ASSERT_FALSE(Served.empty()) << ServerLog;
	ASSERT_FALSE(Seen.empty()) << "the client sees no fired ball\n" << ClientLog;
	const double Origin = Served.front().T;
	const double Boom = CraftJoinSince(CraftJoinClock(ServerLog.c_str() + BoomAt + 29), Origin);
	for (FCraftJoinWebSample& S : Served)
		S.T = CraftJoinSince(S.T, Origin);
	for (FCraftJoinWebSample& S : Seen)
		S.T = CraftJoinSince(S.T, Origin);

	// The client's copies by number; the leader's actor and its lines.
	std::map<int, std::vector<FCraftJoinSample>> ByBall;
	std::map<int, double> FirstSeen;
	std::string LeaderActor;
	for (const FCraftJoinWebSample& S : Seen)
	{
		ASSERT_TRUE(S.Ball >= 0 && S.Ball < CraftJoinWebBalls) << S.Ball;
		EXPECT_EQ(S.bLeaderClass, S.Ball == 0) << "ball 0 is the leader, the others carry their numbers: " << S.Actor
		                                       << " at " << S.T;
		FCraftJoinSample C;
		C.T = S.T, C.X = S.X, C.Y = S.Y, C.Z = S.Z, C.Actor = S.Actor;
		ByBall[S.Ball].push_back(C);
		if (!FirstSeen.count(S.Ball))
			FirstSeen[S.Ball] = S.T;
		if (S.bLeaderClass)
		{
			EXPECT_EQ(S.Ball, 0) << "the leader is ball 0";
			EXPECT_EQ(S.Team, "1") << "the leader carries the web's team";
			LeaderActor = S.Actor;
		}
	}
	ASSERT_FALSE(LeaderActor.empty()) << ClientLog;
	EXPECT_EQ(ByBall.size(), size_t(CraftJoinWebBalls)) << ClientLog;
	int Leads = 0;
	for (const FCraftJoinWebSample& S : Seen)
		if (!S.bLeaderClass && S.T >= FirstSeen[S.Ball] + CraftJoinArrival)
		{
			EXPECT_NE(S.Leader.find("." + LeaderActor + "'"), std::string::npos)
			    << "ball " << S.Ball << "'s leader is the client's leader " << LeaderActor << ": " << S.Leader;
			Leads++;
		}
	EXPECT_GE(Leads, 4 * 5) << "four balls' lines after their arrival";

	// The client's own update of the web: its leader lists the copies (the
	// list is not replicated), so a copy near the tread is pulled there.
	int Pulled = 0;
	for (const FCraftJoinWebSample& S : Seen)
		if (S.bSucked)
		{
			EXPECT_LE(std::hypot(S.X - CraftJoinTread[0], S.Y - CraftJoinTread[1], S.Z - CraftJoinTread[2]),
			          CraftJoinSuckReach + 2 * CraftJoinWebUnits)
			    << "ball " << S.Ball << " pulled at " << S.X << "," << S.Y << "," << S.Z;
			Pulled++;
		}
	EXPECT_GE(Pulled, 1) << "a client's copy near the tread is pulled by the client's update\n" << ClientLog;

	// Each server line against the client's view of that ball.
	std::map<int, std::vector<FCraftJoinSample>> ServedByBall;
	for (const FCraftJoinWebSample& S : Served)
	{
		FCraftJoinSample C;
		C.T = S.T, C.X = S.X, C.Y = S.Y, C.Z = S.Z;
		ServedByBall[S.Ball].push_back(C);
	}
	int Moving = 0, Resting = 0;
	double WorstMoving = 0, WorstRest = 0;
	for (const auto& Ball : ServedByBall)
	{
		int Matches = 0;
		for (size_t i = 0; i < Ball.second.size(); i++)
		{
			const FCraftJoinSample& S = Ball.second[i];
			FCraftJoinSample View;
			if (!CraftJoinViewAt(ByBall[Ball.first], S.T, View))
				continue;
			Matches++;
			const bool bMoving = CraftJoinMoving(Ball.second, i);
			const double Apart = CraftJoinApart(View, S);
			(bMoving ? Moving : Resting)++;
			(bMoving ? WorstMoving : WorstRest) = std::max(bMoving ? WorstMoving : WorstRest, Apart);
			EXPECT_LE(Apart, bMoving ? CraftJoinWebUnits : CraftJoinRestUnits)
			    << (bMoving ? "in flight: " : "at rest: ") << "ball " << Ball.first << " at " << S.T << " s: server "
			    << S.X << "," << S.Y << "," << S.Z << ", client " << View.X << "," << View.Y << "," << View.Z;
		}
		EXPECT_GE(Matches, 5) << "ball " << Ball.first << "\n" << ClientLog;
	}
	printf("fired web: %d lines matched in flight, %d at rest; worst %.2f in flight, %.2f at rest (units)\n", Moving,
	       Resting, WorstMoving, WorstRest);
	EXPECT_GE(Moving, 4 * CraftJoinWebBalls);
	EXPECT_GE(Resting, 1) << "the ball stuck to the tread rests on the client too";

	// Gone with the web: seen up to its end, none after it, the probe still
	// watching the still web.
	double LastSeen = -1e9;
	for (const FCraftJoinWebSample& S : Seen)
		LastSeen = std::max(LastSeen, S.T);
	EXPECT_GE(LastSeen, Boom - CraftJoinWebGone) << "the client's copies stay until the web ends";
	EXPECT_LE(LastSeen, Boom + CraftJoinWebGone) << "the client's copies go with the server's balls";
	bool bWatchedOn = false;
	for (const FCraftJoinSample& S : CraftJoinSamples(ClientLog, "NetProbe: watch ", "StillWebBall0", "rot", false))
		bWatchedOn = bWatchedOn || CraftJoinSince(S.T, Origin) > Boom + 2 * CraftJoinWebGone;
	EXPECT_TRUE(bWatchedOn) << "the probe watches on after the web's end";
}

class CraftJoinProcess : public testing::Test
{
protected:
	std::string Root;
	pid_t Server = -1;
	void SetUp() override
	{
		char Template[] = "/tmp/zrcraftjoinXXXXXX";
		Root = mkdtemp(Template) ? Template : "";
		ASSERT_FALSE(Root.empty());
	}
	void TearDown() override
	{
		if (Server > 0)
		{
			kill(Server, SIGTERM);
			CraftJoinWait(Server, 30);
		}
		if (Root.rfind("/tmp/zrcraftjoin", 0) == 0)
			(void)system(("rm -rf '" + Root + "'").c_str());
	}
	std::string UserDir(const std::string& Who) const { return Root + "/" + Who + "/xdg/zarnak-korrin/System/"; }
	// The server's ini: the install's Default.ini with the port.
	bool WriteServerIni(int Port) const
	{
		std::string Ini;
		std::istringstream In(ReadFile(std::string(ZR_GAME_DIR) + "/System/Default.ini"));
		for (std::string L; std::getline(In, L);)
			Ini += (L.rfind("Port=", 0) == 0 ? "Port=" + std::to_string(Port) : L) + "\n";
		if (system(("mkdir -p '" + UserDir("server") + "' && chmod 700 '" + UserDir("server") + "'").c_str()) != 0)
			return false;
		std::ofstream(UserDir("server") + "Korrin.ini") << Ini;
		return Ini.find("Port=" + std::to_string(Port)) != std::string::npos;
	}
};
} // namespace

TEST_F(CraftJoinProcess, TheClientsCraftAndGunsFollowTheServers)
{
	const int Port = CraftJoinPort();
	ASSERT_GT(Port, 0);
	ASSERT_TRUE(WriteServerIni(Port));
	Server = CraftJoinSpawn(Root + "/server", {ZR_KORRIN_EXE, "SERVER", "CraftFixture", "-log"}, Root + "/server.out");
	ASSERT_GT(Server, 0);
	const std::string ServerLogPath = UserDir("server") + "Korrin.log";
	for (int i = 0; i < 300 && ReadFile(ServerLogPath).find("Game engine initialized") == std::string::npos; i++)
		usleep(100000);
	ASSERT_NE(ReadFile(ServerLogPath).find("Game engine initialized"), std::string::npos) << ReadFile(ServerLogPath);

	std::vector<std::string> Probe = {ZR_NETPROBE_EXE, "join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe",
	                                  "--linger", std::to_string(CraftJoinSeconds)};
	// The classes the rows watch, and the aim's field when a row reads it.
	std::set<std::string> Classes;
	bool bAimField = false;
	for (const FCraftJoinTrack& Track : CraftJoinTracks)
	{
		if (Classes.insert(Track.WatchClass).second)
			Probe.insert(Probe.end(), {"--watch", Track.WatchClass});
		if (Track.Kind == ECraftJoinKind::Aim && !bAimField)
			Probe.insert(Probe.end(), {"--watch-field", "CurrentAim"});
		bAimField = bAimField || Track.Kind == ECraftJoinKind::Aim;
	}
	// The webs' balls (the still one and the fired one), with the fields
	// the web replicates and the pull the client's own update sets.
	Probe.insert(Probe.end(), {"--watch", "SKVRVWebProjectile", "--watch-field", "Leader", "--watch-field", "ProjNumber",
	                           "--watch-field", "ProjTeam", "--watch-field", "bSucked"});
	const pid_t Client = CraftJoinSpawn(Root + "/probe", Probe, Root + "/probe.out");
	ASSERT_GT(Client, 0);
	const int ClientStatus = CraftJoinWait(Client, CraftJoinSeconds + 60);
	kill(Server, SIGTERM);
	const int ServerStatus = CraftJoinWait(Server, 30);
	Server = -1;
	const std::string ServerLog = ReadFile(ServerLogPath);
	const std::string ClientLog = ReadFile(Root + "/probe.out");
	ASSERT_EQ(ClientStatus, 0) << ClientLog;
	EXPECT_EQ(ServerStatus, 0);
	ASSERT_NE(ClientLog.find("NetProbe: joined CraftFixture"), std::string::npos) << ClientLog;
	for (const std::string* Log : {&ServerLog, &ClientLog})
	{
		EXPECT_EQ(Log->find("Critical: "), std::string::npos) << *Log;
		EXPECT_EQ(Log->find("Failed to find function"), std::string::npos) << *Log;
		EXPECT_EQ(Log->find("Rigid body"), std::string::npos) << *Log;
	}

	// The clocks as seconds from the server's first line (a run may pass
	// midnight).
	double Origin = -1.0;
	auto Rebase = [&Origin](std::vector<FCraftJoinSample>& Samples)
	{
		for (FCraftJoinSample& S : Samples)
		{
			if (Origin < 0)
				Origin = S.T;
			S.T -= Origin;
			if (S.T < -43200.0)
				S.T += 86400.0;
		}
	};
	for (const FCraftJoinTrack& Track : CraftJoinTracks)
	{
		const bool bAim = Track.Kind == ECraftJoinKind::Aim;
		std::vector<FCraftJoinSample> Served =
		    CraftJoinSamples(ServerLog, "ScriptLog: ", Track.ServerKey, bAim ? Track.ServerAim : "rot", false);
		std::vector<FCraftJoinSample> Seen =
		    CraftJoinSamples(ClientLog, "NetProbe: watch ", Track.ClientKey, "rot", bAim);
		Rebase(Served);
		Rebase(Seen);
		std::map<std::string, std::vector<FCraftJoinSample>> ByActor;
		for (const FCraftJoinSample& S : Seen)
			ByActor[S.Actor].push_back(S);
		ASSERT_FALSE(ByActor.empty()) << Track.ClientKey << "\n" << ClientLog;

		int Matches = 0, Moving = 0;
		double WorstMoving = 0, WorstRest = 0, WorstTurn = 0;
		for (size_t i = 0; i < Served.size(); i++)
		{
			const FCraftJoinSample& S = Served[i];
			// The client's actor nearest the server's, in place (or in aim).
			bool bFound = false;
			FCraftJoinSample Best;
			double BestScore = 0;
			for (const auto& Actor : ByActor)
			{
				FCraftJoinSample View;
				if (!CraftJoinViewAt(Actor.second, S.T, View))
					continue;
				const double Score = bAim ? std::max(CraftJoinDegrees(CraftJoinAngle(View.Rot[0], S.Rot[0])),
				                                     CraftJoinDegrees(CraftJoinAngle(View.Rot[1], S.Rot[1])))
				                          : CraftJoinApart(View, S);
				if (!bFound || Score < BestScore)
				{
					Best = View;
					BestScore = Score;
					bFound = true;
				}
			}
			if (!bFound)
				continue;
			Matches++;
			const bool bMoving = CraftJoinMoving(Served, i);
			Moving += bMoving;
			const std::string Where =
			    std::string(Track.ClientKey) + " at " + std::to_string(S.T) + " s: server " + std::to_string(S.X) +
			    "," + std::to_string(S.Y) + "," + std::to_string(S.Z) + " rot " + std::to_string(S.Rot[0]) + "," +
			    std::to_string(S.Rot[1]) + "," + std::to_string(S.Rot[2]) + ", client " + std::to_string(Best.X) + "," +
			    std::to_string(Best.Y) + "," + std::to_string(Best.Z) + " rot " + std::to_string(Best.Rot[0]) + "," +
			    std::to_string(Best.Rot[1]) + "," + std::to_string(Best.Rot[2]);
			(bMoving ? WorstMoving : WorstRest) = std::max(bMoving ? WorstMoving : WorstRest, BestScore);
			if (Track.Kind == ECraftJoinKind::Pose)
				WorstTurn = std::max(WorstTurn, CraftJoinTurn(S.Rot, Best.Rot));
			switch (Track.Kind)
			{
			case ECraftJoinKind::Aim:
				EXPECT_LE(BestScore, CraftJoinAimDegrees) << Where;
				break;
			case ECraftJoinKind::Pose:
				if (bMoving)
				{
					EXPECT_LE(CraftJoinTurn(S.Rot, Best.Rot), CraftJoinMovingDegrees) << Where;
				}
				[[fallthrough]];
			case ECraftJoinKind::Location:
				EXPECT_LE(BestScore, bMoving ? CraftJoinMovingUnits : CraftJoinRestUnits)
				    << (bMoving ? "moving: " : "at rest: ") << Where;
				break;
			}
		}
		// What the run gave, for a look at the margins.
		printf("%s / %s: %d lines matched, %d moving; worst %.2f moving, %.2f at rest%s, %.2f degrees turned\n",
		       Track.ServerKey, Track.ClientKey, Matches, Moving, WorstMoving, WorstRest,
		       bAim ? " (degrees of aim)" : " (units)", WorstTurn);
		EXPECT_GE(Matches, Track.MinMatches) << Track.ServerKey << " / " << Track.ClientKey;
		EXPECT_GE(Moving, Track.MinMoving) << Track.ServerKey << " / " << Track.ClientKey;
	}

	// The still web reaches the client: both balls where the fixture puts
	// them, each with its number, the leader with its team, the ball's
	// Leader naming the client's own copy of the leader.
	std::string LeaderName;
	for (int Ball = 0; Ball < 2; Ball++)
	{
		const std::string Head = "NetProbe: watch StillWebBall" + std::to_string(Ball) + " at ";
		int Lines = 0;
		for (size_t At = ClientLog.find(Head); At != std::string::npos; At = ClientLog.find(Head, At + 1))
		{
			const std::string Line = ClientLog.substr(At, ClientLog.find('\n', At) - At);
			double X = 0, Y = 0, Z = 0;
			ASSERT_EQ(sscanf(Line.c_str() + Head.size(), "%lf,%lf,%lf", &X, &Y, &Z), 3) << Line;
			EXPECT_NEAR(X, CRAFTFX_STILL_WEB_X, CraftJoinRestUnits) << Line;
			EXPECT_NEAR(Y, CRAFTFX_STILL_WEB_Y[Ball], CraftJoinRestUnits) << Line;
			EXPECT_NEAR(Z, CRAFTFX_STILL_WEB_Z, CraftJoinRestUnits) << Line;
			EXPECT_NE(Line.find(" ProjNumber " + std::to_string(Ball)), std::string::npos) << Line;
			if (!Ball)
			{
				EXPECT_NE(Line.find(" ProjTeam 0"), std::string::npos) << "the leader's team: " << Line;
			}
			const size_t Actor = Line.find(" actor ");
			ASSERT_NE(Actor, std::string::npos) << Line;
			const std::string Name = Line.substr(Actor + 7, Line.find(' ', Actor + 7) - Actor - 7);
			if (!Ball)
				LeaderName = Name;
			else
			{
				ASSERT_FALSE(LeaderName.empty()) << "the leader's lines come first";
				const size_t Field = Line.find(" Leader ");
				ASSERT_NE(Field, std::string::npos) << Line;
				EXPECT_NE(Line.find(LeaderName, Field), std::string::npos) << "the ball's leader is the client's leader: " << Line;
			}
			Lines++;
		}
		EXPECT_GE(Lines, 50) << Head << "\n" << ClientLog;
	}

	// The probe's level keeps pace with the clock it prints: the copies of
	// moving actors fly on their own between updates, and a level that
	// simulated less time than passed would leave them behind.
	{
		double FirstClock = -1.0, FirstTime = 0.0, LastClock = -1.0, LastTime = 0.0;
		const std::string Head = "NetProbe: watch ";
		for (size_t At = ClientLog.find(Head); At != std::string::npos; At = ClientLog.find(Head, At + 1))
		{
			const std::string Line = ClientLog.substr(At, ClientLog.find('\n', At) - At);
			const size_t Clock = Line.find(" clock "), Time = Line.find(" time ");
			const double C = Clock == std::string::npos ? -1.0 : CraftJoinClock(Line.c_str() + Clock + 7);
			if (C < 0 || Time == std::string::npos)
				continue;
			if (FirstClock < 0)
				FirstClock = C, FirstTime = atof(Line.c_str() + Time + 6);
			LastClock = C, LastTime = atof(Line.c_str() + Time + 6);
		}
		const double Span = CraftJoinSince(LastClock, FirstClock);
		ASSERT_GE(Span, CraftJoinSeconds / 2.0) << ClientLog;
		EXPECT_NEAR((LastTime - FirstTime) / Span, 1.0, 0.05)
		    << "level time " << LastTime - FirstTime << " s over " << Span << " s of the clock";
	}

	// The fired web, matched to the server's by level clock.
	const std::vector<FCraftJoinWebSample> WebServed = CraftJoinWebSamples(ServerLog, 1);
	const std::vector<FCraftJoinWebSample> WebSeen = CraftJoinWebSamples(ClientLog, 0);
	ExpectWebFollowed(ServerLog, WebServed, WebSeen, ClientLog);
}
