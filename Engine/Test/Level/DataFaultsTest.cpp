// Faults that a package, script or a peer can cause and that once ended the
// process: each warns once and takes its fallback.
#include "WorldTestSupport.h"

#include "NetTestKit.h"
#include "ZrTerrain.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZrWorldTest;

namespace
{
// Runs a table of cases, each a lambda that plants one fault twice and checks the result, then
// counts the matching warnings in the captured log. The loop does not clear the log between cases,
// so each case needs a warning text that no other case produces. The small client class only gives
// the texture bias case an object to ask.
class UDataFaultsTestClient : public UClient
{
	DECLARE_CLASS(UDataFaultsTestClient, UClient, CLASS_Transient, EngineTest)
public:
	UDataFaultsTestClient() {}
};
} // namespace

IMPLEMENT_CLASS(UDataFaultsTestClient)

namespace
{
class DataFaults : public FWorldTest
{
protected:
	// Counts whole log lines that start with "Warning: " and hold Text anywhere after or within
	// that start, so the same words logged under another prefix do not count.
	INT Warnings(const std::string& Text) const
	{
		INT N = 0;
		for (const std::string& L : Log->Lines)
			N += L.rfind("Warning: ", 0) == 0 && L.find(Text) != std::string::npos;
		return N;
	}
};
} // namespace

// Each case plants its fault twice (the warning comes once) and checks the
// fallback.
TEST_F(DataFaults, EachWarnsOnceAndFallsBack)
{
	struct FCase
	{
		const char* What;
		const char* Warning;
		std::function<void()> PlantTwice;
	} Cases[] = {
	    {"a class whose defaults did not load spawns nothing", "has no defaults",
	     [&]
	     {
		     UClass* Class = AActor::StaticClass();
		     const INT Size = Class->GetPropertiesSize();
		     // Four bytes too many make the class's size disagree with its defaults, which the
		     // spawn then treats as not loaded.
		     Class->SetPropertiesSize(Size + 4);
		     AActor* A = Level->SpawnActor(Class);
		     AActor* B = Level->SpawnActor(Class);
		     // The class object is shared, so the true size has to be back before the last spawn
		     // below, which must succeed.
		     Class->SetPropertiesSize(Size);
		     EXPECT_EQ(A, nullptr);
		     EXPECT_EQ(B, nullptr);
		     EXPECT_NE(Level->SpawnActor(Class), nullptr) << "with its defaults it spawns";
	     }},
	    {"a texture group out of range has no bias", "is not below",
	     [&]
	     {
		     UClient* Client = ConstructObject<UDataFaultsTestClient>(UDataFaultsTestClient::StaticClass(),
		                                                              UObject::GetTransientPackage());
		     // One index above the range and one below it: both together may give only one
		     // warning.
		     EXPECT_EQ(Client->GetTextureLODBias(9), 0);
		     EXPECT_EQ(Client->GetTextureLODBias(-1), 0);
	     }},
	    {"a compressed texture with an empty mip stays as it is", "holds no data",
	     [&]
	     {
		     UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		     T->Format = TEXF_DXT3;
		     // This mip is given no byte count, unlike the P8 one in the next case, so it has a
		     // size of 2 by 2 but no data.
		     new (T->Mips) FMipmap(2, 2);
		     EXPECT_EQ(T->ConvertDXT(), TEXF_DXT3);
		     EXPECT_EQ(T->ConvertDXT(), TEXF_DXT3);
		     EXPECT_EQ(T->Format, TEXF_DXT3);
	     }},
	    {"a palettised texture without a palette makes no mips", "no palette of 256 colours",
	     [&]
	     {
		     UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), Pkg);
		     T->Format = TEXF_P8;
		     // The sizes must agree: 2 bits give 1 << 2 = 4 texels a side, and 4 * 4 texels of one
		     // byte fill the 16 bytes of the mip below. Only the palette is missing.
		     T->UBits = T->VBits = 2;
		     T->USize = T->VSize = 4;
		     new (T->Mips) FMipmap(2, 2, 16);
		     T->CreateMips(1, 1);
		     T->CreateMips(1, 1);
		     // The one mip is the one planted above, so neither call added another.
		     EXPECT_EQ(T->Mips.Num(), 1);
	     }},
	    {"a weight-map combination of six layers is skipped", "invalid number of passes 6",
	     [&]
	     {
		     ATerrainInfo* Terrain =
		         static_cast<ATerrainInfo*>(UObject::StaticConstructObject(ATerrainInfo::StaticClass(), Pkg));
		     FTerrainRenderCombination C;
		     C.RenderMethod = RM_CombinedWeightMap;
		     for (INT i = 0; i < 6; i++)
			     C.Layers.AddItem(i);
		     Terrain->RenderCombinations.AddItem(C);
		     Terrain->CombineLayerWeights();
		     Terrain->CombineLayerWeights();
		     EXPECT_EQ(Terrain->RenderCombinations(0).CombinedWeightMap, nullptr);
	     }},
	    {"a controller handed to a second player leaves the first", "already has a player",
	     [&]
	     {
		     APlayerController* PC = static_cast<APlayerController*>(
		         UObject::StaticConstructObject(APlayerController::StaticClass(), Pkg));
		     UTestNetConnection* First = ConstructObject<UTestNetConnection>(UTestNetConnection::StaticClass());
		     UTestNetConnection* Second = ConstructObject<UTestNetConnection>(UTestNetConnection::StaticClass());
		     PC->SetPlayer(First);
		     // The controller still names First as its player here, and that leftover link is what
		     // the next SetPlayer warns about.
		     First->Actor = nullptr; // as a login that hands the controller out again
		     PC->SetPlayer(Second);
		     EXPECT_EQ(PC->Player, Second);
		     EXPECT_EQ(Second->Actor, PC);
		     EXPECT_EQ(First->Actor, nullptr);
		     // The same state the other way round, as the second planting of the fault.
		     Second->Actor = nullptr;
		     PC->SetPlayer(First);
		     EXPECT_EQ(PC->Player, First);
	     }},
	};
	for (FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		C.PlantTwice();
		// A count of 0 means the fault passed unnoticed, 2 that the warning repeats; the whole log
		// is printed on failure.
		EXPECT_EQ(Warnings(C.Warning), 1) << ::testing::PrintToString(Log->Lines);
	}
}
