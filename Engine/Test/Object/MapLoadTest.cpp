// Map loading's tables: zone distances, hub-stack depth, the game class
// named by the URL's options, and the client rates of a listening level.
#include "Engine.h"
#include "EngineTestSupport.h"
#include "Level/TickTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Zones 0..Count-1 in a chain: each mask holds the zone and its neighbours.
void ChainMasks(INT Count, QWORD Masks[64])
{
	for (INT i = 0; i < 64; i++)
		Masks[i] = 0;
	for (INT i = 0; i < Count; i++)
	{
		Masks[i] |= QWORD(1) << i;
		if (i > 0)
			Masks[i] |= QWORD(1) << (i - 1);
		if (i + 1 < Count)
			Masks[i] |= QWORD(1) << (i + 1);
	}
}
} // namespace

TEST(MapLoadTables, ZoneDistancesDoubleTheReachEachPass)
{
	struct
	{
		INT Chain;
		INT From, To;
		INT Distance;
	} Cases[] = {
	    {3, 0, 0, 0}, {3, 0, 1, 1}, {3, 0, 2, 2}, {5, 0, 4, 3}, {5, 4, 0, 3}, {5, 1, 3, 2}, {5, 0, 5, 255}, {1, 0, 63, 255},
	};
	for (const auto& C : Cases)
	{
		QWORD Masks[64];
		ChainMasks(C.Chain, Masks);
		BYTE Distance[64][64];
		appComputeZoneDistances(Masks, Distance);
		EXPECT_EQ(Distance[C.From][C.To], C.Distance) << C.Chain << ": " << C.From << " to " << C.To;
	}
	// No connectivity at all: every other zone unreachable.
	QWORD None[64] = {};
	BYTE Distance[64][64];
	appComputeZoneDistances(None, Distance);
	EXPECT_EQ(Distance[7][7], 0);
	EXPECT_EQ(Distance[7][8], 255);
}

TEST(MapLoadTables, HubStackDepthFollowsTheFirstHubOption)
{
	ZrEngineTest::EnsureObjects();
	struct
	{
		const TCHAR* Url;
		INT Old, Stored, Expected;
	} Cases[] = {
	    {TEXT("Map?load"), 2, 5, 5}, {TEXT("Map?push"), 2, 5, 3}, {TEXT("Map?pop"), 2, 5, 1},
	    {TEXT("Map?pop"), 0, 5, 0},  {TEXT("Map?peer"), 2, 5, 2}, {TEXT("Map"), 2, 5, 0},
	    {TEXT("Map?loader"), 2, 5, 0},
	};
	for (const auto& C : Cases)
	{
		FURL URL(nullptr, C.Url, TRAVEL_Absolute);
		EXPECT_EQ(appHubStackDepth(URL, C.Old, C.Stored), C.Expected) << ZrObjTest::Narrow(C.Url) << " from " << C.Old;
	}
}

TEST(MapLoadTables, GameOptionTheLaterWins)
{
	ZrEngineTest::EnsureObjects();
	// Two options that hold "GAME=": the later one names the class.
	FURL URL(nullptr, TEXT("Map?GAME=First.One?Name=P?Extra=1,game=Second.Two"), TRAVEL_Absolute);
	FString Options, Game;
	EXPECT_TRUE(appGameClassName(URL, Options, Game));
	EXPECT_EQ(ZrObjTest::Narrow(*Game), "Second.Two");
	EXPECT_EQ(ZrObjTest::Narrow(*Options), "?GAME=First.One?Name=P?Extra=1,game=Second.Two");
	FURL Plain(nullptr, TEXT("Map?Name=P"), TRAVEL_Absolute);
	EXPECT_FALSE(appGameClassName(Plain, Options, Game));
	EXPECT_EQ(Game.Len(), 0);
}

TEST(MapLoadTables, ListenRates)
{
	struct
	{
		INT Max, Internet;
		UBOOL Lan;
		INT Players, Expected;
	} Cases[] = {
	    {15000, 10000, 0, 8, 10000}, {15000, 2500, 0, 8, 15000}, {15000, 10000, 1, 8, 15000},
	    {15000, 10000, 1, 32, 10000}, {15000, 20000, 1, 16, 15000}, {15000, 20000, 0, 17, 10000},
	};
	for (const auto& C : Cases)
	{
		INT Rate = C.Max;
		appListenRates(Rate, C.Internet, C.Lan, C.Players);
		EXPECT_EQ(Rate, C.Expected) << C.Max << " " << C.Internet << " " << C.Lan << " " << C.Players;
	}
}

TEST(MapLoadVerify, MatchingLayoutsLogNothingAndAChangedSizeIsLoggedTwice)
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	struct FCapture : public FOutputDevice
	{
		std::vector<std::string> Lines;
		FOutputDevice* Saved = GLog;
		UBOOL SavedSysCreated = GSysCreated;
		FCapture()
		{
			GLog = this;
			GSysCreated = 1;
		}
		~FCapture()
		{
			GLog = Saved;
			GSysCreated = SavedSysCreated;
		}
		void Serialize(const TCHAR* V, EName) override { Lines.push_back(ZrObjTest::Narrow(V)); }
	};
	{
		FCapture Log;
		EXPECT_TRUE(appVerifyClassLayouts());
		EXPECT_TRUE(Log.Lines.empty()) << Log.Lines.front();
	}
	UClass* Class = UGameEngine::StaticClass();
	const INT Size = Class->GetPropertiesSize();
	Class->SetPropertiesSize(Size + 4);
	std::vector<std::string> Lines;
	UBOOL Ok = 1;
	{
		FCapture Log;
		Ok = appVerifyClassLayouts();
		Lines = Log.Lines;
	}
	Class->SetPropertiesSize(Size);
	EXPECT_FALSE(Ok);
	const std::string Expected = "VERIFY: Class UGameEngine size problem; Script=" + std::to_string(Size + 4) +
	                             " C++=" + std::to_string(Class->NativeSize);
	ASSERT_EQ(Lines.size(), 2u);
	EXPECT_EQ(Lines[0], Expected);
	EXPECT_EQ(Lines[1], Expected) << "the second pass logs it again";
}

// Any mismatch ends the program once every line is logged: a grown game
// engine class.
TEST(MapLoadVerify, AMismatchIsFatalAfterItsLines)
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	EXPECT_EXIT(
	    {
		    UGameEngine* Engine =
		        ConstructObject<UGameEngine>(UGameEngine::StaticClass(), UObject::GetTransientPackage());
		    UClass* Class = UGameEngine::StaticClass();
		    Class->SetPropertiesSize(Class->GetPropertiesSize() + 8);
		    Engine->VerifyClasses();
		    exit(0);
	    },
	    ::testing::ExitedWithCode(1), "Engine C\\+\\+/ZarnakScript class size mismatch");
}

namespace
{
class MapLoadRearrange : public ZrTickTest::FTickTest
{
};
} // namespace

// Rearrange: slots 0 and 1 stay; then the static actors that are not
// relevant to all, then the static ones that are, then every other actor,
// each group in list order, empty slots dropped; the two indices mark the
// groups' starts.
TEST_F(MapLoadRearrange, StaticActorsFirstThenTheRelevantOnesThenTheRest)
{
	auto Make = [&](UBOOL bStatic, UBOOL bRelevantToAll)
	{
		AActor* A = Spawn(AActor::StaticClass());
		A->bStatic = bStatic;
		A->bRelevantToAll = bRelevantToAll;
		return A;
	};
	std::vector<AActor*> Before;
	for (INT i = 2; i < Level->Actors.Num(); i++)
		Before.push_back(Level->Actors(i));
	AActor* Dynamic1 = Make(0, 0);
	AActor* Relevant1 = Make(1, 1);
	AActor* Static1 = Make(1, 0);
	AActor* Gone = Make(0, 0);
	AActor* Dynamic2 = Make(0, 1);
	AActor* Static2 = Make(1, 0);
	AActor* Relevant2 = Make(1, 1);
	ASSERT_TRUE(Level->DestroyActor(Gone));
	AActor* Info0 = Level->Actors(0);
	AActor* Slot1 = Level->Actors(1);

	appRearrangeActors(Level);

	// The level's own actors (the default physics volume) come before the
	// spawned ones in their groups.
	std::vector<AActor*> Expected = {Info0, Slot1};
	auto Group = [&](bool bStatic, bool bRelevant, std::initializer_list<AActor*> Spawned)
	{
		for (AActor* A : Before)
			if (A && bool(A->bStatic) == bStatic && (!bStatic || bool(A->bRelevantToAll) == bRelevant))
				Expected.push_back(A);
		Expected.insert(Expected.end(), Spawned);
		return INT(Expected.size());
	};
	const INT NetRelevant = Group(true, false, {Static1, Static2});
	const INT Dynamic = Group(true, true, {Relevant1, Relevant2});
	Group(false, false, {Dynamic1, Dynamic2});
	ASSERT_EQ(Level->Actors.Num(), INT(Expected.size()));
	for (INT i = 0; i < Level->Actors.Num(); i++)
		EXPECT_EQ(Level->Actors(i), Expected[i]) << "slot " << i;
	EXPECT_EQ(Level->FirstNetRelevantActor, NetRelevant);
	EXPECT_EQ(Level->FirstDynamicActor, Dynamic);
}

// For a device without cube maps every material reference to one goes: a
// modifier's, a shader's layers, and a combiner's, whose second material
// moves up when the first was a cube map (and is then tested in turn).
TEST(MapLoadCubemaps, EveryReferenceToACubemapIsCleared)
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	UObject* Pkg = UObject::CreatePackage(nullptr, TEXT("CubemapRemoval"));
	auto Make = [&](UClass* Class) { return static_cast<UMaterial*>(UObject::StaticConstructObject(Class, Pkg)); };
	UMaterial* CubeA = Make(UCubemap::StaticClass());
	UMaterial* CubeB = Make(UCubemap::StaticClass());
	UMaterial* Plain = Make(UTexture::StaticClass());
	UMaterial* Other = Make(UTexture::StaticClass());

	UModifier* ModCube = static_cast<UModifier*>(Make(UModifier::StaticClass()));
	ModCube->Material = CubeA;
	UModifier* ModPlain = static_cast<UModifier*>(Make(UModifier::StaticClass()));
	ModPlain->Material = Plain;
	struct FCombinerCase
	{
		const char* Name;
		UMaterial* First;
		UMaterial* Second;
		UMaterial* FirstAfter;
		UMaterial* SecondAfter;
	} Combiners[] = {
	    {"first a cube map", CubeA, Plain, Plain, nullptr},
	    {"both cube maps: the second moves up", CubeA, CubeB, CubeB, nullptr},
	    {"second a cube map", Plain, CubeA, Plain, nullptr},
	    {"neither", Plain, Other, Plain, Other},
	};
	std::vector<UCombiner*> Made;
	for (const FCombinerCase& C : Combiners)
	{
		UCombiner* Combiner = static_cast<UCombiner*>(Make(UCombiner::StaticClass()));
		Combiner->Material1 = C.First;
		Combiner->Material2 = C.Second;
		Made.push_back(Combiner);
	}
	UShader* Shader = static_cast<UShader*>(Make(UShader::StaticClass()));
	UMaterial** Layers[] = {&Shader->Diffuse,         &Shader->Opacity,          &Shader->Specular,
	                        &Shader->SpecularityMask, &Shader->SelfIllumination, &Shader->SelfIlluminationMask,
	                        &Shader->Detail};
	for (size_t i = 0; i < ARRAY_COUNT(Layers); i++)
		*Layers[i] = i % 2 ? Plain : CubeA;

	appRemoveCubemapReferences();

	EXPECT_EQ(ModCube->Material, nullptr);
	EXPECT_EQ(ModPlain->Material, Plain);
	for (size_t i = 0; i < Made.size(); i++)
	{
		EXPECT_EQ(Made[i]->Material1, Combiners[i].FirstAfter) << Combiners[i].Name;
		EXPECT_EQ(Made[i]->Material2, Combiners[i].SecondAfter) << Combiners[i].Name;
	}
	for (size_t i = 0; i < ARRAY_COUNT(Layers); i++)
		EXPECT_EQ(*Layers[i], i % 2 ? Plain : nullptr) << "layer " << i;
}
