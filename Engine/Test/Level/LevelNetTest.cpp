// A listening level's answers to its net driver (accepting connections and
// channels, files) and the welcome that ends a login, on the in-memory test
// transport.
#include "LevelTestSupport.h"
#include "NetTestKit.h"

#include <gtest/gtest.h>

using namespace ZrLevelTest;
using namespace ZrNetTest;

namespace
{
class FLevelNetTest : public testing::Test
{
protected:
	UPackage* Pkg = nullptr;
	ULevel* Level = nullptr;
	static INT Counter;

	void SetUp() override
	{
		ZrActorTest::StartObjects();
		appInitEngineNames();
		EnsureNetObjects();
		Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("LevelNetTest%i"), Counter++));
		Level = ULevel::CreateLevel(Pkg, NAME_None, nullptr, 1);
		Level->AddToRoot();
	}
	void TearDown() override
	{
		Level->NetDriver = nullptr;
		Level->RemoveFromRoot();
	}
	bool Has(const FLevelLog& Log, const std::string& Line)
	{
		for (const std::string& L : Log.Lines)
			if (L == Line)
				return true;
		return false;
	}
};
INT FLevelNetTest::Counter = 0;
} // namespace

TEST_F(FLevelNetTest, ServerAcceptsConnectionsAndClientRefuses)
{
	FTestPair P;
	{
		Level->NetDriver = P.ServerDriver;
		FLevelLog Log;
		EXPECT_EQ(Level->NotifyAcceptingConnection(), ACCEPTC_Accept);
		EXPECT_TRUE(Has(Log, "DevNet: NotifyAcceptingConnection: Server " + Narrow(Level->GetName()) + " accept"));
		Level->NotifyAcceptedConnection(P.ServerSide);
		const std::string Open = "NetComeGo: Open " + Narrow(Level->GetName()) + " ";
		bool Found = false;
		for (const std::string& L : Log.Lines)
			Found = Found || (L.rfind(Open, 0) == 0 && L.find(Narrow(*P.ServerSide->LowLevelGetRemoteAddress())) != std::string::npos);
		EXPECT_TRUE(Found);
		EXPECT_TRUE(Level->NotifySendingFile(P.ServerSide, FGuid()));
		EXPECT_TRUE(Has(Log, "DevNet: Client requested file: Allowed"));
	}
	{
		Level->NetDriver = P.ClientDriver;
		FLevelLog Log;
		EXPECT_EQ(Level->NotifyAcceptingConnection(), ACCEPTC_Reject);
		EXPECT_TRUE(Has(Log, "DevNet: NotifyAcceptingConnection: Client refused"));
		EXPECT_FALSE(Level->NotifySendingFile(P.ClientSide, FGuid()));
		EXPECT_TRUE(Has(Log, "DevNet: Server requested file: Refused"));
	}
}

TEST_F(FLevelNetTest, ChannelAcceptance)
{
	FTestPair P;
	struct
	{
		bool Server;
		INT Type;
		INT Index;
		bool Accepted;
		const char* Line; // the tail of the logged line, null for none
	} const Cases[] = {
	    {true, CHTYPE_Control, 0, true, "NotifyAcceptingChannel Control 0 server "},
	    {true, CHTYPE_Control, 3, false, "NotifyAcceptingChannel 1 3 server "},
	    {true, CHTYPE_File, 5, true, "NotifyAcceptingChannel File 5 server "},
	    {true, CHTYPE_Voice, 6, false, "NotifyAcceptingChannel 4 6 server "},
	    {true, CHTYPE_Actor, 7, false, "NotifyAcceptingChannel 2 7 server "},
	    {false, CHTYPE_Actor, 7, true, nullptr},
	    {false, CHTYPE_Voice, 8, true, nullptr},
	    {false, CHTYPE_File, 9, false, "Client refusing unwanted channel of type 3"},
	    {false, CHTYPE_Control, 10, false, "Client refusing unwanted channel of type 1"},
	};
	for (const auto& C : Cases)
	{
		Level->NetDriver = C.Server ? static_cast<UNetDriver*>(P.ServerDriver) : P.ClientDriver;
		UControlChannel* Channel = ConstructObject<UControlChannel>(UControlChannel::StaticClass());
		Channel->Connection = C.Server ? static_cast<UNetConnection*>(P.ServerSide) : P.ClientSide;
		Channel->ChType = C.Type;
		Channel->ChIndex = C.Index;
		FLevelLog Log;
		EXPECT_EQ(bool(Level->NotifyAcceptingChannel(Channel)), C.Accepted) << C.Type << " " << C.Index;
		if (C.Line)
		{
			bool Found = false;
			for (const std::string& L : Log.Lines)
				Found = Found || L.rfind(std::string("DevNet: ") + C.Line, 0) == 0;
			EXPECT_TRUE(Found) << C.Line;
		}
		Channel->Connection = nullptr;
		appNetDestroyObject(Channel);
	}
}

TEST_F(FLevelNetTest, WelcomeSendsOneUsesLinePerPackageThenWelcome)
{
	FTestPair P;
	Level->NetDriver = P.ServerDriver;
	// Two packages of the master map, in order.
	UPackageMap* Master = P.ServerDriver->MasterMap;
	Master->List.Empty();
	FPackageInfo A, B;
	A.Package = UObject::CreatePackage(nullptr, TEXT("WelcomeFirst"));
	A.Guid = FGuid(0x1, 0xAB, 0xC0FFEE, 0xDEADBEEF);
	A.PackageFlags = 1;
	A.FileSize = 1234;
	A.LocalGeneration = 2;
	A.FileName = TEXT("../Maps/Sub\\Dir:WelcomeFirst.krv");
	B.Package = UObject::CreatePackage(nullptr, TEXT("WelcomeSecond"));
	B.LocalGeneration = 1;
	Master->List.AddItem(A);
	Master->List.AddItem(B);

	// The client end's control channel is open once a line went through.
	P.ClientSide->Logf(TEXT("HELLO"));
	for (int i = 0; i < 5 && P.ServerNotify.Texts.Num() == 0; i++)
		P.Tick(0.1f);
	ASSERT_EQ(P.ServerNotify.Texts.Num(), 1);
	ASSERT_TRUE(P.ServerSide->Channels[0]);
	P.ClientNotify.Texts.Empty();
	Level->WelcomePlayer(P.ServerSide, TEXT("EXTRA=1"));
	for (int i = 0; i < 5; i++)
		P.Tick(0.1f);
	ASSERT_EQ(P.ClientNotify.Texts.Num(), 3);
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(0)),
	          "USES GUID=00000001000000AB00C0FFEEDEADBEEF PKG=WelcomeFirst FLAGS=1 SIZE=1234 GEN=2 FNAME=WelcomeFirst.krv");
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(1)),
	          "USES GUID=00000000000000000000000000000000 PKG=WelcomeSecond FLAGS=0 SIZE=0 GEN=1 FNAME=");
	EXPECT_EQ(Narrow(*P.ClientNotify.Texts(2)), "WELCOME LEVEL=" + Narrow(Pkg->GetName()) + " GAME= LONE=0 EXTRA=1");
	EXPECT_EQ(P.ServerSide->PackageMap->List.Num(), 2);
	P.ServerSide->PackageMap->List.Empty();
	Master->List.Empty();
}
