// Joins of the probe to a dedicated server, as real processes over UDP:
// game passwords, the packages a server announces, refusals, the package
// report and a tampered digest.
#include "ProbeProcessSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZrProbeTest;

TEST(NetProbeProcessChild, JoinWithPassword)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, true);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	const std::string Out =
	    Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe?Password=secret"}, &Status);
	Server.Stop();
	const std::string Log = Server.Log();
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "PendingLevel received: CHALLENGE VER=3183 ")) << Out;
	EXPECT_TRUE(Has(Out, "PendingLevel received: USES GUID=")) << Out;
	EXPECT_TRUE(Has(Out, "Welcomed by server: WELCOME LEVEL=TestMap")) << Out;
	EXPECT_TRUE(Has(Out, "LoadMap: ")) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: joined TestMap")) << Out;
	EXPECT_TRUE(Has(Log, "Client netspeed is ")) << Log;
	EXPECT_TRUE(Has(Log, "Login request: ")) << Log;
	EXPECT_TRUE(Has(Log, "?PASSWORD=XXXXX")) << Log;
	EXPECT_TRUE(Has(Log, "Join succeeded: Probe")) << Log;
	EXPECT_TRUE(Has(Log, "TestGame PostLogin")) << Log;
	EXPECT_FALSE(Has(Log, "secret")) << Log;
	EXPECT_FALSE(Has(Out, "secret")) << Out;
	EXPECT_FALSE(Has(ReadFile(R.User("probe") + "NetProbe.log"), "secret"));
	// One USES line per entry of the server's package map.
	size_t Uses = 0;
	for (size_t At = Out.find("PendingLevel received: USES "); At != std::string::npos;
	     At = Out.find("PendingLevel received: USES ", At + 1))
		Uses++;
	EXPECT_GE(Uses, 3u) << Out;
}

// The mutators the game's URL lists join its chain; the one that asks for
// its package to reach clients is announced after the game's package, the
// other stays server-side.
TEST(NetProbeProcessChild, JoinAnnouncesFlaggedMutatorPackages)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {}, "TestMap?Mutator=MutatorSent.SentMutator,MutatorQuiet.QuietMutator");
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	const std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe"}, &Status);
	Server.Stop();
	EXPECT_EQ(Status, 0) << Out;
	std::vector<std::string> Packages;
	const std::string Uses = "PendingLevel received: USES ";
	for (size_t At = Out.find(Uses); At != std::string::npos; At = Out.find(Uses, At + 1))
	{
		const size_t Pkg = Out.find(" PKG=", At);
		if (Pkg != std::string::npos)
			Packages.push_back(Out.substr(Pkg + 5, Out.find(' ', Pkg + 5) - Pkg - 5));
	}
	auto IndexOf = [&](const std::string& Name) -> long
	{
		for (size_t i = 0; i < Packages.size(); i++)
			if (Packages[i] == Name)
				return long(i);
		return -1;
	};
	for (const char* Name : {"TestMap", "Core", "Engine", "TestGame"})
	{
		EXPECT_GE(IndexOf(Name), 0) << Name << "\n" << Out;
		EXPECT_LT(IndexOf(Name), IndexOf("MutatorSent")) << Name << "\n" << Out;
	}
	ASSERT_FALSE(Packages.empty()) << Out;
	EXPECT_EQ(Packages.back(), "MutatorSent") << Out;
	EXPECT_EQ(IndexOf("MutatorQuiet"), -1) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Mutator=MutatorSent.SentMutator,MutatorQuiet.QuietMutator")) << Server.Log();
}

// A refused login ends the probe with its failure status, not a crash at
// exit: the pending level's driver and its still-open connection go down
// together when the connect fails.
TEST(NetProbeProcessChild, JoinWithWrongPassword)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, true);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	for (const char* Options : {"?Name=Probe", "?Name=Probe?Password=wrong"})
	{
		int Status = -1;
		const std::string Out = Probe(R, {"join", Address + Options}, &Status);
		EXPECT_EQ(Status, 1) << Options << "\n" << Out;
		EXPECT_TRUE(Has(Out, "FAILCODE")) << Options << "\n" << Out;
		EXPECT_TRUE(Has(Out, "NetProbe: the connect failed")) << Options << "\n" << Out;
		EXPECT_TRUE(Has(Out, "Object subsystem successfully closed.")) << Options << "\n" << Out;
	}
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeProcessChild, RefusalsAndTampering)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, true);
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	const std::string Address = "127.0.0.1:" + std::to_string(Port);
	int Host = 2;
	auto Script = [&](std::vector<std::string> Lines)
	{
		std::vector<std::string> Args = {"script", Address};
		Args.insert(Args.end(), Lines.begin(), Lines.end());
		Args.push_back("--");
		Args.push_back("MULTIHOME=127.0.0." + std::to_string(Host++));
		return Probe(R, Args);
	};
	std::string Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3139"});
	EXPECT_TRUE(Has(Out, "RECV UPGRADE MINVER=3140 VER=3183")) << Out;
	// What a client makes of that UPGRADE: Engine.int's ServerOutdated.
	EXPECT_TRUE(Has(Out, "NetProbe: The server runs an older version of the game (ServerOutdated)")) << Out;
	Out = Script({"HELLO"});
	EXPECT_TRUE(Has(Out, "RECV UPGRADE MINVER=3140 VER=3183")) << Out;
	Out = Script({"HELLO VER=4000 MINVER=3100"});
	EXPECT_TRUE(Has(Out, "RECV CHALLENGE VER=3183 ")) << Out;
	Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3183", "LOGIN RESPONSE=1 URL=TestMap?Name=X"});
	EXPECT_TRUE(Has(Out, "RECV FAILCODE CHALLENGE")) << Out;
	EXPECT_TRUE(Has(Server.Log(), " failed CHALLENGE.")) << Server.Log();
	Out = Script(
	    {"HELLO REVISION=0 MINVER=3140 VER=3183", "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=X?Password=wrong"});
	EXPECT_TRUE(Has(Out, "RECV FAILCODE WRONGPW")) << Out;
	EXPECT_TRUE(Has(Server.Log(), "PreLogin failure: (WRONGPW) (Wrong game password)")) << Server.Log();
	const std::string EarlyJoin = "127.0.0." + std::to_string(Host);
	Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3183", "JOIN"});
	EXPECT_TRUE(Has(Server.Log(), "JOIN out of order, connection closed")) << Server.Log();
	EXPECT_TRUE(ClosedFrom(Server.Log(), EarlyJoin)) << EarlyJoin << "\n" << Server.Log();
	// No player: nothing of a join reached the game.
	for (const char* Line : {"Join request", "Join succeeded", "TestGame Login", "TestGame PostLogin"})
		EXPECT_FALSE(Has(Server.Log(), Line)) << Line << "\n" << Server.Log();
	Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3183",
	              "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=X?Password=secret", "JOIN"});
	EXPECT_TRUE(Has(Out, "RECV BRAWL SPOOF")) << Out;
	// Hostile lines close only their own connection.
	Out =
	    Script({"HELLO REVISION=0 MINVER=3140 VER=3183", "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=X?Password=secret",
	            "HAVE GUID=00000000000000000000000000000000 GEN=-5", "JOIN"});
	EXPECT_FALSE(Has(Out, "RECV BRAWL")) << Out;
	Out = Script({"HELLO REVISION=0 MINVER=3140 VER=3183",
	              "LOGIN RESPONSE=%RESPONSE% URL=TestMap?Name=X?Password=secret", "KOLT PKT=100000 PKG=1"});
	EXPECT_TRUE(Has(Out, "RECV BRAWL SPOOF")) << Out;
	EXPECT_TRUE(Server.Alive());

	// A tampered digest: the four lines and BRAWL with the GUID.
	int Status = -1;
	Out = Probe(R, {"join", Address + "?Name=Probe?Password=secret", "-tamperdigest"}, &Status);
	EXPECT_NE(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, "NetProbe: digest of ")) << Out;
	const std::string Log = Server.Log();
	for (const char* Line : {"[INVALID PACKAGE] Name   : Probe (", "[INVALID PACKAGE] GUID   : ",
	                         "[INVALID PACKAGE] MD5    : ", "[INVALID PACKAGE] Ver.   : 3183"})
		EXPECT_TRUE(Has(Log, Line)) << Line << "\n" << Log;
	// The refusal names the altered package's GUID, the one the probe
	// changed, and the probe's connect ends on it.
	const std::vector<std::string> Invalid = LinesWith(Log, "[INVALID PACKAGE] GUID   : ");
	ASSERT_EQ(Invalid.size(), 1u) << Log;
	const std::string Guid = Invalid[0].substr(std::string("[INVALID PACKAGE] GUID   : ").size(), 32);
	EXPECT_EQ(Guid.size(), 32u) << Invalid[0];
	EXPECT_TRUE(Has(Out, "NetProbe: digest of " + Guid + " altered")) << Guid << "\n" << Out;
	EXPECT_TRUE(Has(Out, "Level client received: BRAWL " + Guid)) << Guid << "\n" << Out;
	EXPECT_FALSE(Has(Log, "Join succeeded: Probe")) << Log;
	// A second probe still joins.
	Out = Probe(R, {"join", Address + "?Name=Second?Password=secret"}, &Status);
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Server.Alive());
}

TEST(NetProbeProcessChild, NoCheatNeedsNoReport)
{
	FProcessRoot R;
	const int Port = ScenarioPort();
	FServer Server(R, Port, false, {"-nocheat"});
	ASSERT_TRUE(Has(Server.Log(), "Game engine initialized")) << Server.Log();
	int Status = -1;
	const std::string Out = Probe(R, {"join", "127.0.0.1:" + std::to_string(Port) + "?Name=Probe"}, &Status);
	EXPECT_EQ(Status, 0) << Out;
	EXPECT_TRUE(Has(Out, " SEC=0 ")) << Out;
	EXPECT_TRUE(Has(Server.Log(), "Join succeeded: Probe")) << Server.Log();
	EXPECT_FALSE(Has(Server.Log(), "Level server received: KOLT")) << Server.Log();
}

TEST(NetProbeProcess, JoinWithPassword)
{
	RunScenario("NetProbeProcessChild.JoinWithPassword");
}

TEST(NetProbeProcess, JoinAnnouncesFlaggedMutatorPackages)
{
	RunScenario("NetProbeProcessChild.JoinAnnouncesFlaggedMutatorPackages");
}

TEST(NetProbeProcess, JoinWithWrongPassword)
{
	RunScenario("NetProbeProcessChild.JoinWithWrongPassword");
}

TEST(NetProbeProcess, RefusalsAndTampering)
{
	RunScenario("NetProbeProcessChild.RefusalsAndTampering");
}

TEST(NetProbeProcess, NoCheatNeedsNoReport)
{
	RunScenario("NetProbeProcessChild.NoCheatNeedsNoReport");
}
