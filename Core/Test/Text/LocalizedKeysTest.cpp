// Every text the code localises has an entry in the shipped localisation
// files (Content/System/*.int): the calls with a literal key are read from
// the sources of the program's modules, each giving its package, section
// and key, and looked up in the file of that package.
#include "CoreTypes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace
{
using FKey = std::tuple<std::string, std::string, std::string>; // package, section, key

std::string ReadAll(const fs::path& Path)
{
	std::ifstream In(Path, std::ios::binary);
	std::ostringstream Out;
	Out << In.rdbuf();
	return Out.str();
}

// The literal text of an argument (TEXT("x") or "x"), empty when it is
// not a literal.
std::string LiteralOf(std::string Arg)
{
	if (Arg.rfind("TEXT(", 0) == 0 && Arg.back() == ')')
		Arg = Arg.substr(5, Arg.size() - 6);
	if (Arg.size() < 2 || Arg.front() != '"' || Arg.back() != '"')
		return std::string();
	const std::string Inner = Arg.substr(1, Arg.size() - 2);
	for (const char C : Inner)
		if (!(isalnum(static_cast<unsigned char>(C)) || C == '_'))
			return std::string();
	return Inner;
}

// A package argument: a literal names its package; the program's own
// package (appPackage(), or the package start-up was given) is "Korrin";
// anything else cannot be told from the source (empty).
std::string PackageOf(const std::string& Arg, const std::string& Default)
{
	if (const std::string Literal = LiteralOf(Arg); !Literal.empty())
		return Literal;
	if (Arg.empty() || Arg == "nullptr")
		return Default;
	if (Arg == "appPackage()" || Arg == "InPackage")
		return "Korrin";
	return std::string();
}

// The arguments of the call whose "(" is at Open, trimmed, split at the
// commas of its own level; empty when the call is not closed.
std::vector<std::string> ArgumentsAt(const std::string& Text, size_t Open)
{
	std::vector<std::string> Args;
	std::string Current;
	INT Depth = 0;
	bool bQuoted = false;
	for (size_t i = Open + 1; i < Text.size(); i++)
	{
		const char C = Text[i];
		if (bQuoted)
		{
			Current += C;
			if (C == '\\' && i + 1 < Text.size())
				Current += Text[++i];
			else if (C == '"')
				bQuoted = false;
			continue;
		}
		if (C == '"')
			bQuoted = true;
		else if (C == '(')
			Depth++;
		else if (C == ')' && Depth-- == 0)
		{
			Args.push_back(Current);
			break;
		}
		else if (C == ',' && Depth == 0)
		{
			Args.push_back(Current);
			Current.clear();
			continue;
		}
		if (!isspace(static_cast<unsigned char>(C)))
			Current += C;
	}
	return Args;
}

// The literal-key localisation calls of one source text.
void CollectKeys(const std::string& Text, std::set<FKey>& Keys)
{
	struct FForm
	{
		const char* Name;
		const char* Section; // null: the first argument names it
		const char* Default; // the package when the call names none
		INT KeyArg;          // the key's argument, then the package's (-1: none)
		INT PackageArg;
	};
	const FForm Forms[] = {
	    {"appThrowLocalized", "Errors", "Core", 0, -1},  {"appLocalizedErrorText", "Errors", "Core", 0, -1},
	    {"ReportLocalized", "Errors", "Core", 1, 2},    {"appGameEngineError", "Errors", "Engine", 0, -1},
	    {"LocalizedError", "Errors", "Core", 0, 1},     {"LocalizeError", "Errors", "Core", 0, 1},
	    {"LocalizeProgress", "Progress", "Core", 0, 1}, {"LocalizeQuery", "Query", "Core", 0, 1},
	    {"LocalizeGeneral", "General", "Core", 0, 1},   {"Localize", nullptr, "Core", 1, 2},
	};
	for (const FForm& F : Forms)
	{
		const std::string Call = std::string(F.Name) + "(";
		for (size_t At = Text.find(Call); At != std::string::npos; At = Text.find(Call, At + 1))
		{
			// A whole name only (not the end of a longer one).
			if (At > 0 && (isalnum(static_cast<unsigned char>(Text[At - 1])) || Text[At - 1] == '_'))
				continue;
			const std::vector<std::string> Args = ArgumentsAt(Text, At + Call.size() - 1);
			if (INT(Args.size()) <= F.KeyArg)
				continue;
			const std::string Key = LiteralOf(Args[F.KeyArg]);
			const std::string Section = F.Section ? std::string(F.Section) : LiteralOf(Args[0]);
			const std::string Package =
			    F.PackageArg >= 0 && INT(Args.size()) > F.PackageArg ? PackageOf(Args[F.PackageArg], F.Default)
			                                                         : std::string(F.Default);
			if (!Key.empty() && !Section.empty() && !Package.empty())
				Keys.insert({Package, Section, Key});
		}
	}
}

// Section and key names of every shipped .int file, by package.
std::map<std::string, std::set<std::pair<std::string, std::string>>> ShippedTexts(const fs::path& Folder)
{
	std::map<std::string, std::set<std::pair<std::string, std::string>>> Out;
	for (const fs::directory_entry& E : fs::directory_iterator(Folder))
	{
		if (E.path().extension() != ".int")
			continue;
		const std::string Package = E.path().stem().string();
		std::istringstream In(ReadAll(E.path()));
		std::string Section;
		for (std::string Line; std::getline(In, Line);)
		{
			if (!Line.empty() && Line.back() == '\r')
				Line.pop_back();
			if (Line.size() > 2 && Line.front() == '[' && Line.back() == ']')
				Section = Line.substr(1, Line.size() - 2);
			else if (const size_t Eq = Line.find('='); Eq != std::string::npos && Eq > 0)
				Out[Package].insert({Section, Line.substr(0, Eq)});
		}
	}
	return Out;
}
} // namespace

TEST(LocalizedKeys, TheKeyWalkReadsEveryCallForm)
{
	std::set<FKey> Keys;
	CollectKeys(R"(appThrowLocalized(TEXT("PackageNotFound"), Name);
		LocalizeError(TEXT("ConnectLost"), TEXT("Engine"));
		LocalizeProgress("Loading");
		Localize(TEXT("General"), TEXT("Product"), appPackage());
		Localize(TEXT("Query"), TEXT("Thing"), SomePackageVariable);
		appGameEngineError(TEXT("FailedBrowse"), Url, Why);
		LocalizeGeneral(TEXT("Exit"), appPackage()))",
	            Keys);
	const std::set<FKey> Expected = {{"Core", "Errors", "PackageNotFound"},
	                                 {"Engine", "Errors", "ConnectLost"},
	                                 {"Core", "Progress", "Loading"},
	                                 {"Korrin", "General", "Product"},
	                                 {"Engine", "Errors", "FailedBrowse"},
	                                 {"Korrin", "General", "Exit"}};
	EXPECT_EQ(Keys, Expected);
}

TEST(LocalizedKeys, EveryKeyTheCodeUsesIsShipped)
{
	const fs::path Source = ZR_SOURCE_DIR;
	// Every module: each folder of the tree with sources, but the tools,
	// the test support and the benchmarks, which ship no texts.
	std::set<std::string> Modules;
	for (const fs::directory_entry& E : fs::directory_iterator(Source))
	{
		const std::string Name = E.path().filename().string();
		if (E.is_directory() && fs::exists(E.path() / "Src") && Name != "Tools" && Name != "TestSupport" &&
		    Name != "Bench")
			Modules.insert(Name);
	}
	for (const char* Module : {"Core", "Engine", "IpDrv", "Launcher", "SDLWindow", "OpenALAudio", "OpenGLRenderer",
	                           "GameInterface", "GameNatives", "ProceduralTextures", "VehicleMode"})
		EXPECT_TRUE(Modules.count(Module)) << Module;
	std::set<FKey> Keys;
	for (const std::string& Module : Modules)
		for (const char* Part : {"Src", "Inc"})
		{
			const fs::path Dir = Source / Module / Part;
			if (!fs::exists(Dir))
				continue;
			for (const fs::directory_entry& E : fs::recursive_directory_iterator(Dir))
			{
				const std::string Ext = E.path().extension().string();
				if (Ext == ".cpp" || Ext == ".h" || Ext == ".inl")
					CollectKeys(ReadAll(E.path()), Keys);
			}
		}
	// The walk finds the calls at all (a broken pattern would find none).
	ASSERT_GT(Keys.size(), 40u);
	const auto Shipped = ShippedTexts(Source / "Content" / "System");
	for (const FKey& K : Keys)
	{
		const auto Pkg = Shipped.find(std::get<0>(K));
		const bool Found = Pkg != Shipped.end() && Pkg->second.count({std::get<1>(K), std::get<2>(K)});
		EXPECT_TRUE(Found) << "No localised text: " << std::get<0>(K) << "." << std::get<1>(K) << "." << std::get<2>(K);
	}
}
