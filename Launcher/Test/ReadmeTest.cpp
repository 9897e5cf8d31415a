// The top README against what it shows: every picture it names is in
// docs/pictures as a PNG of 640 x 480 under 300 KB that is no flat frame
// (no colour over half of it, a dozen colours at least), every windowed row
// of its "Try it" table has a picture, and the table has a row for every
// map of the install tree (Maps/*.krv), no row for a map the tree lacks,
// and a row for each tool.
#include "KorrinProcess.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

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

// The RGB pixels of a README picture (8-bit RGB, not interlaced, as
// Tools/Pictures writes them), row after row; empty with Fault set when it
// cannot be read so.
std::vector<BYTE> ReadmePixels(const std::string& B, std::string& Fault)
{
	Fault = ReadmePictureFault(B);
	if (!Fault.empty())
		return {};
	const DWORD Width = ReadmeBigEndian(B, 16), Height = ReadmeBigEndian(B, 20);
	if (BYTE(B[24]) != 8 || BYTE(B[25]) != 2 || BYTE(B[28]) != 0)
	{
		Fault = "not 8-bit RGB without interlace";
		return {};
	}
	std::string Data;
	for (size_t At = 8; At + 12 <= B.size();)
	{
		const DWORD Length = ReadmeBigEndian(B, At);
		if (B.compare(At + 4, 4, "IDAT") == 0)
			Data += B.substr(At + 8, Length);
		At += 12 + size_t(Length);
	}
	const size_t Stride = size_t(Width) * 3;
	std::vector<BYTE> Raw(size_t(Height) * (Stride + 1));
	uLongf RawSize = uLongf(Raw.size());
	if (uncompress(Raw.data(), &RawSize, reinterpret_cast<const Bytef*>(Data.data()), uLong(Data.size())) != Z_OK ||
	    RawSize != Raw.size())
	{
		Fault = "its picture data does not inflate to its size";
		return {};
	}
	std::vector<BYTE> Out(size_t(Height) * Stride);
	for (size_t y = 0; y < Height; y++)
	{
		const BYTE Filter = Raw[y * (Stride + 1)];
		const BYTE* In = &Raw[y * (Stride + 1) + 1];
		BYTE* Row = &Out[y * Stride];
		const BYTE* Up = y ? &Out[(y - 1) * Stride] : nullptr;
		for (size_t x = 0; x < Stride; x++)
		{
			const int A = x >= 3 ? Row[x - 3] : 0, U = Up ? Up[x] : 0, C = Up && x >= 3 ? Up[x - 3] : 0;
			int Predicted = 0;
			switch (Filter)
			{
			case 0:
				break;
			case 1:
				Predicted = A;
				break;
			case 2:
				Predicted = U;
				break;
			case 3:
				Predicted = (A + U) / 2;
				break;
			case 4:
			{
				const int P = A + U - C, PA = std::abs(P - A), PU = std::abs(P - U), PC = std::abs(P - C);
				Predicted = PA <= PU && PA <= PC ? A : PU <= PC ? U : C;
				break;
			}
			default:
				Fault = "row " + std::to_string(y) + " has filter " + std::to_string(Filter);
				return {};
			}
			Row[x] = BYTE(In[x] + Predicted);
		}
	}
	return Out;
}

// Why the pixels make a flat frame (a colour over half of them, or fewer
// than a dozen colours); empty when they do not.
std::string ReadmeFlatFault(const std::vector<BYTE>& Pixels)
{
	std::unordered_map<DWORD, size_t> Counts;
	for (size_t i = 0; i + 2 < Pixels.size(); i += 3)
		Counts[DWORD(Pixels[i]) << 16 | DWORD(Pixels[i + 1]) << 8 | Pixels[i + 2]]++;
	size_t Most = 0;
	for (const auto& [Colour, Count] : Counts)
		Most = std::max(Most, Count);
	const size_t Total = Pixels.size() / 3;
	if (Most * 2 > Total)
		return "one colour covers " + std::to_string(Most) + " of " + std::to_string(Total) + " pixels";
	if (Counts.size() < 12)
		return std::to_string(Counts.size()) + " colours";
	return "";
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

// The first cells of the "Try it" rows whose command opens a window.
std::set<std::string> ReadmeWindowedRows(const std::string& Text)
{
	std::set<std::string> Names;
	std::istringstream In(Text);
	bool bInSection = false;
	for (std::string L; std::getline(In, L);)
	{
		if (L.rfind("## ", 0) == 0)
			bInSection = L == "## Try it";
		const size_t First = L.find('|', 1), Second = First == std::string::npos ? First : L.find('|', First + 1);
		if (!bInSection || L.rfind("|", 0) != 0 || Second == std::string::npos)
			continue;
		if (L.substr(First, Second - First).find("-windowed`") == std::string::npos)
			continue;
		std::string Cell = L.substr(1, First - 1);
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
		{
			EXPECT_TRUE(!ZR_BENCH_MAPS_WRITTEN && Row.rfind("BenchMap", 0) == 0) << Row << " is no map of the tree";
		}
}

TEST(Readme, EveryWindowedRowHasAPictureThatIsNoFlatFrame)
{
	const std::string Text = ReadmeText();
	// Each picture's alternative text names what it shows.
	const std::regex Link(R"(!\[([^\]]+)\]\((docs/pictures/[^)\s]+)\))");
	std::set<std::string> Shown;
	for (std::sregex_iterator I(Text.begin(), Text.end(), Link), E; I != E; ++I)
	{
		Shown.insert((*I)[1].str());
		std::string Fault;
		const std::vector<BYTE> Pixels = ReadmePixels(ZrKorrin::ReadFile(ZR_SOURCE_DIR "/" + (*I)[2].str()), Fault);
		EXPECT_EQ(Fault.empty() ? ReadmeFlatFault(Pixels) : Fault, "") << (*I)[2].str();
	}
	const std::set<std::string> Windowed = ReadmeWindowedRows(Text);
	EXPECT_GE(Windowed.size(), 10u);
	for (const std::string& Row : Windowed)
		EXPECT_EQ(Shown.count(Row), 1u) << Row << " has no picture";

	// The flat check itself: a frame of one colour, one of a few colours
	// in even bands, and one of a colour over just half.
	const size_t N = 640 * 480;
	std::vector<BYTE> One(N * 3, 40), Bands(N * 3), Half(N * 3);
	for (size_t p = 0; p < N; p++)
		for (int c = 0; c < 3; c++)
		{
			Bands[p * 3 + c] = BYTE((p / 640) % 8 * 30);
			Half[p * 3 + c] = p < N / 2 ? BYTE(200) : BYTE(p % 199);
		}
	EXPECT_NE(ReadmeFlatFault(One), "");
	EXPECT_NE(ReadmeFlatFault(Bands), "");
	EXPECT_EQ(ReadmeFlatFault(Half), "");
}
