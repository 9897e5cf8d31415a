// The engine's commandlets in this process: how the unpacker maps and
// checks archive names, how the checksum tool quotes values for the master
// server's table, and the tool flags as the classes and the generated
// Engine.q carry them.
#include "Engine.h"
#include "BasePackagesSupport.h"
#include "PackageDump.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace ZrBaseTest;

TEST(QModUnpack, EntryNamesMapToLocalPathsAndUnsafeOnesAreRefused)
{
	struct FCase
	{
		const char* Entry;
		const char* Local;
		bool Safe;
	} Cases[] = {
	    {"System\\Pack.q", "Pack.q", true},
	    {"system/Pack.q", "Pack.q", true},
	    {"SYSTEM\\Sub\\Deep.int", "Sub/Deep.int", true},
	    {"Maps\\PackMap.krv", "../Maps/PackMap.krv", true},
	    {"manifest.ini", "../manifest.ini", true},
	    {"Textures/A.qtx", "../Textures/A.qtx", true},
	    // The rest of "System\" is absolute: the file manager would write it
	    // unjoined.
	    {"System\\/etc/passwd", "/etc/passwd", false},
	    {"System//etc/passwd", "/etc/passwd", false},
	    {"/etc/passwd", "..//etc/passwd", false},
	    {"Maps\\..\\..\\outside\\x", "../Maps/../../outside/x", false},
	    {"System\\..\\..\\x", "../../x", false},
	    {"System\\", "", false},
	    {"", "../", false},
	    {"Maps\\a\x01b", "../Maps/a\x01b", false},
	};
	for (const FCase& C : Cases)
	{
		const FString Entry = appFromAnsi(C.Entry);
		EXPECT_EQ(Narrow(*UQModUnpackCommandlet::FromArcFilename(*Entry)), C.Local) << C.Entry;
		EXPECT_EQ(bool(UQModUnpackCommandlet::IsSafeEntryName(*Entry)), C.Safe) << C.Entry;
	}
}

TEST(MasterMD5, ValuesForTheMasterServerAreQuotedOrRefused)
{
	struct FCase
	{
		const char* Value;
		const char* Quoted; // null: refused
	} Cases[] = {
	    {"plain", "'plain'"},
	    {"a'b Core.q", "'a''b Core.q'"},
	    {"''", "''''''"},
	    {"", "''"},
	    {"a\\'b", nullptr},
	    {"tab\there", nullptr},
	    {"line\nend", nullptr},
	};
	for (const FCase& C : Cases)
	{
		FString Out;
		const UBOOL Ok = UMasterMD5Commandlet::QuoteSqlText(*FString(appFromAnsi(C.Value)), Out);
		EXPECT_EQ(bool(Ok), C.Quoted != nullptr) << C.Value;
		if (C.Quoted && Ok)
		{
			EXPECT_EQ(Narrow(*Out), C.Quoted) << C.Value;
		}
	}
}

// The flags each tool's class sets, as the script classes of the generated
// Engine.q carry them (a bool at its default is not stored).
TEST(Commandlets, ToolFlagsInTheGeneratedEngine)
{
	const std::map<std::string, std::string> Expected = {
	    {"ServerCommandlet", "110010"},
	    {"QModUnpackCommandlet", "111111"},
	    {"MasterMD5Commandlet", "111111"},
	    {"ExportCacheCommandlet", "011111"},
	};
	FPackageDump Dump;
	ASSERT_TRUE(Dump.ReadFile(appFromAnsi((SystemDir() + "/Engine.q").c_str()))) << Narrow(*Dump.Error);
	std::map<std::string, std::string> Seen;
	for (INT e = 0; e < Dump.Exports.Num(); e++)
	{
		const FDumpExport& E = Dump.Exports(e);
		const std::string Name = Narrow(*Dump.Names(E.ObjectName).Text);
		if (!Expected.count(Name) || E.Class != 0)
			continue;
		std::string Flags = "000000";
		for (INT p = 0; p < E.Properties.Num(); p++)
		{
			const std::string Prop = Narrow(*E.Properties(p).Name);
			if (Prop.rfind("ToolFlag", 0) == 0 && Prop.size() == 9 && Prop[8] >= '1' && Prop[8] <= '6')
				Flags[Prop[8] - '1'] = Narrow(*E.Properties(p).Value) == "true" ? '1' : '0';
		}
		Seen[Name] = Flags;
	}
	EXPECT_EQ(Seen, Expected);
}
