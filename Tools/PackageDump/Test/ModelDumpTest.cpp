// PackageDump's model reader on the BSP kit's fixture package: counts,
// structural checks, and damaged model data.
#include "PackageDump.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
TArray<BYTE> ReadWhole(const char* Path)
{
	TArray<BYTE> Bytes;
	if (FILE* F = fopen(Path, "rb"))
	{
		BYTE Buf[4096];
		size_t N;
		while ((N = fread(Buf, 1, sizeof(Buf), F)) > 0)
		{
			const INT At = Bytes.Add(INT(N));
			memcpy(Bytes.GetData() + At, Buf, N);
		}
		fclose(F);
	}
	return Bytes;
}
using ZrTest::Narrow;
} // namespace

TEST(ModelDump, KitFixtureCountsAndChecks)
{
	const TArray<BYTE> Bytes = ReadWhole(ZR_BSP_FIXTURE);
	ASSERT_GT(Bytes.Num(), 0);
	FPackageDump Dump;
	Dump.PackageName = TEXT("BspKit");
	ASSERT_TRUE(Dump.Read(Bytes.GetData(), Bytes.Num())) << Narrow(Dump.Error);
	FStringOutputDevice Out;
	EXPECT_TRUE(Dump.DumpModels(Bytes.GetData(), Bytes.Num(), Out));
	const std::string Text = Narrow(Out);
	// The device joins the lines without a separator.
	const size_t Room = Text.find("Model Room  ");
	ASSERT_NE(Room, std::string::npos) << Text;
	const std::string Expected = "Model Room  Nodes 6  Surfs 6  Verts 24  Points 8  Vectors 6  Leaves 1"
	                             "  NumZones 2  HullRuns 6  ";
	EXPECT_EQ(Text.substr(Room, Expected.size()), Expected);
	EXPECT_EQ(Text.find("Error"), std::string::npos) << Text;
	EXPECT_NE(Text.find("Model Wedge"), std::string::npos);
}

// The lit FixtureRoom: every light map on its page and surface, every
// shadow bitmap inside its map, as wide as its rows say and with a lit
// texel.
TEST(ModelDump, TheLitFixtureRoomsLightMapsAndBitmapsCheck)
{
	const TArray<BYTE> Bytes = ReadWhole(ZR_FIXTURE_ROOM_MAP);
	ASSERT_GT(Bytes.Num(), 0);
	FPackageDump Dump;
	Dump.PackageName = TEXT("FixtureRoom");
	ASSERT_TRUE(Dump.Read(Bytes.GetData(), Bytes.Num())) << Narrow(Dump.Error);
	FStringOutputDevice Out;
	EXPECT_TRUE(Dump.DumpModels(Bytes.GetData(), Bytes.Num(), Out));
	const std::string Text = Narrow(Out);
	EXPECT_EQ(Text.find("Error"), std::string::npos) << Text;
	const size_t Room = Text.find("Model FixtureRoomModel  ");
	ASSERT_NE(Room, std::string::npos) << Text;
	auto Count = [&](const char* Field)
	{
		const size_t At = Text.find(std::string("  ") + Field + " ", Room);
		return At == std::string::npos ? -1 : atoi(Text.c_str() + At + strlen(Field) + 3);
	};
	// Four zones (the outside and the three rooms); the portal sheet, the
	// mirror and the sky backdrop keep their flags.
	EXPECT_EQ(Count("NumZones"), 4);
	std::vector<std::string> Flags;
	const size_t At = Text.find("  SurfaceFlags ", Room);
	ASSERT_NE(At, std::string::npos) << Text;
	for (size_t P = At + 14; P + 2 < Text.size() && Text.compare(P, 3, " 0x") == 0;)
	{
		const size_t End = Text.find_first_not_of("0123456789abcdefx", P + 1);
		Flags.push_back(Text.substr(P + 1, End - P - 1));
		P = End;
	}
	for (const char* F : {"0x80", "0x4000001", "0x20000001"})
		EXPECT_NE(std::find(Flags.begin(), Flags.end(), F), Flags.end()) << F << " in " << Text.substr(At, 200);
	EXPECT_GT(Count("LightMaps"), 20);
	EXPECT_EQ(Count("LightMapTextures"), 1);
	EXPECT_GT(Count("LightBitmaps"), 5);
	EXPECT_NE(Text.find("Checks passed", Room), std::string::npos);
}

// Every byte of the file changed in turn: the reader answers with an error
// or passes, never reads out of bounds.
TEST(ModelDump, DamagedBytesNeverCrashTheReader)
{
	const TArray<BYTE> Bytes = ReadWhole(ZR_BSP_FIXTURE);
	ASSERT_GT(Bytes.Num(), 0);
	INT Failures = 0;
	for (INT i = 0; i < Bytes.Num(); i++)
	{
		TArray<BYTE> Bad = Bytes;
		Bad(i) ^= (i & 1) ? 0xFF : 0x41;
		FPackageDump Dump;
		Dump.PackageName = TEXT("BspKit");
		Dump.Read(Bad.GetData(), Bad.Num());
		FStringOutputDevice Out;
		Failures += !Dump.DumpModels(Bad.GetData(), Bad.Num(), Out);
	}
	EXPECT_GT(Failures, 0);
}
