// Starting play on a network client: the map's deletable actors go, the
// level info stays in slot 0 even when its map left it deletable.
#include "WorldTestSupport.h"

#include "NetTestKit.h"

#include <gtest/gtest.h>

using namespace ZrWorldTest;

namespace
{
class ClientBeginPlay : public FWorldTest
{
protected:
	UTestNetDriver* Driver = nullptr;
	UGameEngine* Engine = nullptr;
	void SetUp() override
	{
		FWorldTest::SetUp();
		Driver = ConstructObject<UTestNetDriver>(UTestNetDriver::StaticClass());
		Driver->ServerConnection = ConstructObject<UTestNetConnection>(UTestNetConnection::StaticClass());
		Level->NetDriver = Driver;
		Engine = ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		Info->bPlayBegun = 0;
		Info->bNoRigidBodies = 1;
	}
	void TearDown() override
	{
		Level->NetDriver = nullptr;
		Driver->ServerConnection = nullptr;
		FWorldTest::TearDown();
	}
	INT Warnings(const std::string& Text) const
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			N += L.rfind("Warning: ", 0) == 0 && L.find(Text) != std::string::npos;
		return N;
	}
};
} // namespace

TEST_F(ClientBeginPlay, ADeletableLevelInfoStaysInSlotZero)
{
	ASSERT_FALSE(Level->IsServer());
	Info->bStatic = 0;
	Info->bNoDelete = 0;
	AActor* Loose = Place(AActor::StaticClass(), FVector(0, 0, 0), 0);
	ASSERT_NE(Loose, nullptr);
	Loose->bNoDelete = 0;
	appBeginPlayLevel(Engine, Level, FString());
	EXPECT_EQ(Level->Actors(0), Info);
	EXPECT_EQ(Level->GetLevelInfo(), Info);
	EXPECT_FALSE(Info->bDeleteMe);
	EXPECT_TRUE(Loose->bDeleteMe) << "a deletable actor of the map goes on a client";
	EXPECT_EQ(Warnings("the level info is neither static nor no-delete"), 1) << ::testing::PrintToString(Log->Lines);
	// The level's zone 0 is there for a view of it.
	EXPECT_EQ(Room->PointRegion(Level->GetLevelInfo(), FVector(0, 0, 0)).Zone, Info);
}

TEST_F(ClientBeginPlay, ANoDeleteLevelInfoStaysWithoutAWarning)
{
	Info->bStatic = 0;
	Info->bNoDelete = 1;
	appBeginPlayLevel(Engine, Level, FString());
	EXPECT_EQ(Level->Actors(0), Info);
	EXPECT_EQ(Warnings("the level info"), 0);
}

// Without a default zone the answer is zone 0, with one warning.
TEST_F(ClientBeginPlay, PointRegionWithoutAZoneIsZoneZero)
{
	const FPointRegion R = Room->PointRegion(nullptr, FVector(0, 0, 0));
	EXPECT_EQ(R.Zone, nullptr);
	EXPECT_EQ(R.ZoneNumber, 0);
	EXPECT_EQ(R.LeafIndex, INDEX_NONE);
	Room->PointRegion(nullptr, FVector(10, 0, 0));
	EXPECT_EQ(Warnings("without a zone: zone 0"), 1);
}
