// The texture reader on the generated fixture: every texture, palette and
// font decodes and passes the checks the loader runs.
#include "PackageDump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
class FLines : public FOutputDevice
{
public:
	std::vector<std::string> Lines;
	void Serialize(const TCHAR* V, EName) override
	{
		ANSICHAR Line[1024];
		appToAnsi(V, Line, ARRAY_COUNT(Line));
		Lines.push_back(Line);
	}
};
} // namespace

TEST(TextureDump, FixtureDecodesAndPassesTheChecks)
{
	std::ifstream F(ZR_TEXTURE_FIXTURE, std::ios::binary);
	const std::vector<unsigned char> Bytes((std::istreambuf_iterator<char>(F)), std::istreambuf_iterator<char>());
	ASSERT_FALSE(Bytes.empty());
	FPackageDump Dump;
	Dump.PackageName = TEXT("Fixture");
	ASSERT_TRUE(Dump.Read(Bytes.data(), INT(Bytes.size()))) << appToAnsi(*Dump.Error);
	FLines Out;
	EXPECT_TRUE(Dump.DumpTextures(Bytes.data(), INT(Bytes.size()), Out));
	INT Textures = 0, Palettes = 0, Passed = 0;
	for (const std::string& L : Out.Lines)
	{
		Textures += L.rfind("Texture ", 0) == 0 || L.rfind("Cubemap ", 0) == 0;
		Palettes += L.rfind("Palette ", 0) == 0;
		Passed += L == "  Checks passed";
		EXPECT_EQ(L.rfind("Error", 0), std::string::npos) << L;
	}
	EXPECT_EQ(Textures, 24);
	EXPECT_GE(Palettes, 1);
	EXPECT_EQ(Passed, Textures + Palettes);
}
