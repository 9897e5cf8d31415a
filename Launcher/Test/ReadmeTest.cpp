// The top README against what it shows: every picture it names is in
// docs/pictures as a PNG of 640 x 480 under 300 KB, and its "Try it" table
// has a row for every map of the install tree (Maps/*.krv), no row for a
// map the tree lacks, and a row for each tool.
#include "KorrinProcess.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace
{
const std::string ReadmeText()
{
	return ZrKorrin::ReadFile(ZR_SOURCE_DIR "/README.md");
}

DWORD ReadmeBigEndian(const std::string& B, size_t At)
{
	return DWORD(BYTE(B[At])) << 24 | DWORD(BYTE(B[At + 1])) << 16 | DWORD(BYTE(B[At + 2])) << 8 | DWORD(BYTE(B[At + 3]));
}

// What is wrong with File as a README picture; empty when nothing is.
std::string ReadmePictureFault(const std::string& B)
{
	static const char Signature[] = "\x89PNG\r\n\x1a\n";
	if (B.empty())
		return "missing or empty";
	if (B.size() >= 300 * 1024)
		return std::to_string(B.size()) + " bytes";
	if (B.size() < 8 + 25 + 12 || B.compare(0, 8, Signature, 8) != 0)
		return "not a PNG";
	if (ReadmeBigEndian(B, 8) != 13 || B.compare(12, 4, "IHDR") != 0)
		return "no IHDR chunk first";
	const DWORD Width = ReadmeBigEndian(B, 16), Height = ReadmeBigEndian(B, 20);
	if (Width != 640 || Height != 480)
		return std::to_string(Width) + " x " + std::to_string(Height);
	// The chunks run whole to IEND, with picture data on the way.
	bool bData = false;
	for (size_t At = 8; At + 12 <= B.size();)
	{
		const DWORD Length = ReadmeBigEndian(B, At);
		const std::string Type = B.substr(At + 4, 4);
		if (Length > B.size() - At - 12)
			return "a chunk runs past the end";
		bData = bData || Type == "IDAT";
		At += 12 + size_t(Length);
		if (Type == "IEND")
			return !bData ? "no picture data" : At == B.size() ? "" : "bytes after IEND";
	}
	return "no IEND chunk";
}

// The first cells of the table under "## Try it".
std::set<std::string> ReadmeTableNames(const std::string& Text)
{
	std::set<std::string> Names;
	std::istringstream In(Text);
	bool bInSection = false;
	int Row = 0;
	for (std::string L; std::getline(In, L);)
	{
		if (L.rfind("## ", 0) == 0)
			bInSection = L == "## Try it";
		if (!bInSection || L.rfind("|", 0) != 0)
			continue;
		// The header and the rule under it.
		if (Row++ < 2)
			continue;
		const size_t End = L.find('|', 1);
		std::string Cell = L.substr(1, End == std::string::npos ? std::string::npos : End - 1);
		Cell.erase(0, Cell.find_first_not_of(' '));
		Cell.erase(Cell.find_last_not_of(' ') + 1);
		Names.insert(Cell);
	}
	return Names;
}

std::set<std::string> ReadmeInstalledMaps()
{
	std::set<std::string> Out;
	if (DIR* D = opendir(ZR_GAME_DIR "/Maps"))
	{
		while (dirent* E = readdir(D))
		{
			const std::string Name = E->d_name;
			if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, ".krv") == 0)
				Out.insert(Name.substr(0, Name.size() - 4));
		}
		closedir(D);
	}
	return Out;
}
} // namespace

TEST(Readme, EveryPictureItNamesIsAPngOf640By480Under300K)
{
	const std::string Text = ReadmeText();
	ASSERT_FALSE(Text.empty());
	const std::regex Link(R"(\]\((docs/pictures/[^)\s]+)\))");
	std::set<std::string> Named;
	for (std::sregex_iterator I(Text.begin(), Text.end(), Link), E; I != E; ++I)
		Named.insert((*I)[1].str());
	EXPECT_GE(Named.size(), 7u);
	for (const std::string& Path : Named)
		EXPECT_EQ(ReadmePictureFault(ZrKorrin::ReadFile(ZR_SOURCE_DIR "/" + Path)), "") << Path;
	// The check itself: what it must refuse.
	const std::string Good = ZrKorrin::ReadFile(ZR_SOURCE_DIR "/" + *Named.begin());
	std::string Wide = Good, Cut = Good.substr(0, Good.size() - 6);
	Wide[19] = char(0x81);
	EXPECT_NE(ReadmePictureFault(Wide), "");
	EXPECT_NE(ReadmePictureFault(Cut), "");
	EXPECT_NE(ReadmePictureFault(Good + std::string(300 * 1024, '\0')), "");
	EXPECT_NE(ReadmePictureFault("BM" + Good.substr(2)), "");
}

TEST(Readme, TheTableHasARowForEveryMapOfTheInstallTreeAndEachTool)
{
	std::set<std::string> Rows = ReadmeTableNames(ReadmeText());
	for (const char* Tool : {"zrc", "NetProbe", "PackageDump", "ContentBuilder", "NetDecode"})
		EXPECT_EQ(Rows.erase(Tool), 1u) << Tool;
	const std::set<std::string> Maps = ReadmeInstalledMaps();
	ASSERT_GT(Maps.size(), 20u);
	for (const std::string& Map : Maps)
		EXPECT_TRUE(Rows.count(Map)) << Map << " has no row";
	// The benchmark maps are written with the benchmark programs only.
	for (const std::string& Row : Rows)
		if (!Maps.count(Row))
			EXPECT_TRUE(!ZR_BENCH_MAPS_WRITTEN && Row.rfind("BenchMap", 0) == 0) << Row << " is no map of the tree";
}
