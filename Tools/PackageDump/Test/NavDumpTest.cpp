// The reader on the generated navigation fixture (Maps/AIFixture.krv): it
// lists every navigation point with its path list and every reach spec with
// its end, distance, size and flags, as the path builder made them.
#include "PackageDump.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string NavDumpNarrow(const FString& S)
{
	std::string Out;
	for (const TCHAR* C = *S; *C; C++)
		Out += char(*C < 128 ? *C : '?');
	return Out;
}

// The dump's lines, one line per call.
class FNavDumpLines : public FOutputDevice
{
public:
	std::string Text;
	void Serialize(const TCHAR* V, EName) override { Text += NavDumpNarrow(FString(V)) + "\n"; }
};

// One reach spec as the dump lists it: property name to printed value.
struct FDumpedSpec
{
	std::string Name;
	std::map<std::string, std::string> Props;
	INT Int(const char* Key) const
	{
		auto It = Props.find(Key);
		return It == Props.end() ? -1 : std::stoi(It->second);
	}
	std::string Text(const char* Key) const
	{
		auto It = Props.find(Key);
		return It == Props.end() ? std::string() : It->second;
	}
};

// The export blocks of class Class: "  N: Class Path  (...)" then the
// property lines "      Name = Value  (type ...)".
std::vector<FDumpedSpec> ExportsOf(const std::string& Text, const std::string& Class)
{
	std::vector<FDumpedSpec> Out;
	std::istringstream In(Text);
	bool bIn = false;
	for (std::string L; std::getline(In, L);)
	{
		const size_t Colon = L.find(": ");
		if (L.rfind("  ", 0) == 0 && L.size() > 2 && L[2] != ' ' && Colon != std::string::npos)
		{
			bIn = L.compare(Colon + 2, Class.size() + 1, Class + " ") == 0 && L.find("(class ") != std::string::npos;
			if (bIn)
			{
				const size_t Start = Colon + 2 + Class.size() + 1;
				Out.push_back({L.substr(Start, L.find(' ', Start) - Start), {}});
			}
			continue;
		}
		const size_t Eq = L.find(" = ");
		if (bIn && L.rfind("      ", 0) == 0 && Eq != std::string::npos)
		{
			const size_t NameAt = L.find_first_not_of(' ');
			const size_t End = L.find("  (type", Eq);
			Out.back().Props[L.substr(NameAt, Eq - NameAt)] = L.substr(Eq + 3, End == std::string::npos ? End : End - Eq - 3);
		}
	}
	return Out;
}
} // namespace

TEST(NavDump, ListsTheFixtureNetwork)
{
	FNavDumpLines Out;
	FPackageDump D;
	ASSERT_TRUE(FPackageDump::DumpFile(*FString(appFromAnsi(ZR_AIFIXTURE_MAP)), Out, PDO_All, &D))
	    << NavDumpNarrow(D.Error);
	const std::string Text = Out.Text;

	const std::vector<FDumpedSpec> Specs = ExportsOf(Text, "ReachSpec");
	ASSERT_GT(Specs.size(), 24u) << Text;
	std::map<INT, INT> ByFlags;
	for (const FDumpedSpec& S : Specs)
	{
		EXPECT_EQ(S.Text("Start").rfind("AIFixture.", 0), 0u) << S.Name;
		EXPECT_EQ(S.Text("End").rfind("AIFixture.", 0), 0u) << S.Name;
		EXPECT_NE(S.Text("Start"), S.Text("End")) << S.Name;
		EXPECT_GT(S.Int("Distance"), 0) << S.Name;
		EXPECT_GT(S.Int("CollisionRadius"), 0) << S.Name;
		EXPECT_GT(S.Int("CollisionHeight"), 0) << S.Name;
		ByFlags[S.Int("ReachFlags")]++;
	}
	// The path builder's network: walks, jumps off and across the
	// platforms, swims into the pool, the ladder up and down.
	EXPECT_GT(ByFlags[1], 0);
	EXPECT_GT(ByFlags[1 | 8], 0);
	EXPECT_GT(ByFlags[1 | 4], 0);
	EXPECT_GE(ByFlags[64], 2);
	// The jump across the pit: 400 across.
	const FDumpedSpec* Jump = nullptr;
	for (const FDumpedSpec& S : Specs)
		if (S.Text("Start") == "AIFixture.PathNode6" && S.Text("End") == "AIFixture.PathNode7")
			Jump = &S;
	ASSERT_NE(Jump, nullptr) << Text;
	EXPECT_EQ(Jump->Int("Distance"), 400);
	EXPECT_EQ(Jump->Int("ReachFlags"), 1 | 8);

	// Every navigation point is listed with its path list and the chain.
	INT Nodes = 0, Chained = 0, WithPaths = 0;
	for (const char* Class : {"PathNode", "InventorySpot", "Ladder", "PlayerStart"})
		for (const FDumpedSpec& N : ExportsOf(Text, Class))
		{
			Nodes++;
			WithPaths += !N.Text("PathList").empty();
			Chained += !N.Text("NextNavigationPoint").empty();
		}
	EXPECT_GT(Nodes, 15);
	EXPECT_EQ(WithPaths, Nodes) << "every node has a path out";
	EXPECT_EQ(Chained, Nodes - 1) << "the last node ends the list";
}
