// The package loader's fuzz finds (FuzzFinds.h): each must fail its load.
#include "FuzzFinds.h"
#include "ZrFileManagerLinux.h"

#include <gtest/gtest.h>

using namespace ZrPkgTest;
using ZrObjTest::Narrow;

namespace
{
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
	INT Round = 0;
	for (const ZrFuzzFinds::FFuzzFind& F : ZrFuzzFinds::Finds())
	{
		SCOPED_TRACE(F.What);
		TArray<BYTE> Data;
		// The seed must still be the one the fuzzer changed.
		ASSERT_TRUE(ZrFuzzFinds::Apply(F, Bytes, Data));
		const std::string File = "FuzzFind" + std::to_string(Round++) + ".q";
		EXPECT_EQ(UObject::LoadPackage(nullptr, *Dir.Save(File.c_str(), Data), LF_Quiet | LF_NoWarning), nullptr);
	}
}
