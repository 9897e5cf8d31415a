// Inputs the loader's fuzzer found, each a few bytes changed in the script
// class seed (the fixture below, the one ZrFuzzSeeds writes as "class.q").
// Each crashed, hung or ended the program; each must be a load error.
#include "FFileManagerLinux.h"
#include "PackageFixtures.h"

#include <gtest/gtest.h>

using namespace ZrPkgTest;
using ZrObjTest::Narrow;

namespace
{
struct FPatch
{
	INT Offset;
	BYTE Seed;
	BYTE Found;
};

struct FFuzzFind
{
	const char* What;
	std::vector<FPatch> Patches;
};

class FuzzFindsTest : public FPackageFixture
{
};
} // namespace

TEST_F(FuzzFindsTest, DamagedScriptClassesFailToLoad)
{
	FTestPackage Seed;
	FString Error;
	ASSERT_TRUE(ZrPkgFixtures::ScriptClassPackage(TEXT("FuzzSeedSrc"), Seed, Error)) << Narrow(*Error);
	const TArray<BYTE> Bytes = Seed.Write();
	const FFuzzFind Finds[] = {
	    {"a struct holding itself: working out its alignment recursed without end",
	     {{366, 0x72, 0x52},
	      {703, 0x03, 0x01},
	      {707, 0x01, 0x00},
	      {708, 0x00, 0x03},
	      {818, 0x00, 0x02},
	      {819, 0x1D, 0xE3},
	      {1028, 0x00, 0xFF},
	      {1029, 0x07, 0x57}}},
	    {"a class whose field record names no super: its properties were laid over the object header and its string "
	     "defaults read from header bytes",
	     {{62, 0x00, 0x02},   {69, 0x00, 0xCB},   {85, 0x00, 0x20},   {366, 0x72, 0x52},  {491, 0x00, 0x08},
	      {514, 0x00, 0x82},  {515, 0x07, 0x00},  {517, 0x82, 0x00},  {518, 0x00, 0x07},  {596, 0x69, 0xE9},
	      {682, 0x01, 0x00},  {683, 0x00, 0x02},  {702, 0x00, 0x08},  {718, 0x00, 0x02},  {733, 0x31, 0x32},
	      {768, 0x0E, 0xC1},  {866, 0x22, 0xFF},  {867, 0xF9, 0x0F},  {868, 0xFF, 0x00},  {869, 0xFF, 0x00},
	      {1028, 0x00, 0xFF}, {1029, 0x07, 0x57}, {1082, 0x09, 0x1E}, {1083, 0x04, 0x00}, {1085, 0x07, 0x00},
	      {1116, 0x4D, 0x6D}, {1169, 0x07, 0x70}}},
	    {"a script function with a native number: binding it ended the program through a failed check",
	     {{227, 0x65, 0xFF},
	      {228, 0x00, 0x1F},
	      {342, 0x4F, 0x4E},
	      {694, 0x01, 0x05},
	      {726, 0x00, 0x54},
	      {771, 0x00, 0x41}}},
	};
	INT Round = 0;
	for (const FFuzzFind& F : Finds)
	{
		SCOPED_TRACE(F.What);
		TArray<BYTE> Data = Bytes;
		for (const FPatch& P : F.Patches)
		{
			// The seed must still be the one the fuzzer changed.
			ASSERT_LT(P.Offset, Data.Num());
			ASSERT_EQ(Data(P.Offset), P.Seed) << "at " << P.Offset;
			Data(P.Offset) = P.Found;
		}
		const std::string File = "FuzzFind" + std::to_string(Round++) + ".q";
		EXPECT_EQ(UObject::LoadPackage(nullptr, *Dir.Save(File.c_str(), Data), LF_Quiet | LF_NoWarning), nullptr);
	}
}
