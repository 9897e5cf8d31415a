// The ragdoll fixture on the real dedicated server, read from the figures'
// twice-a-second lines: with two ragdoll buffers, Fig1 falls at 1 s and
// Fig2 at 1.5 s (lifted by its head), leaving none free; Fig3 makes room at
// 3 s, which freezes Fig1 where it lies, and falls. By 5 s the unlifted
// figures lie on the floor and the lifted one hangs from its head; SIGTERM
// ends the server with status 0.
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace ZrProgramRun;

namespace
{
const float RagdollRunFloor = -256.f;
const int RagdollRunBones = 11;
const int RagdollRunHead = 2;

struct FFigureLine
{
	std::vector<float> Z;
	std::string Available;
	int Physics = -1;
};

// Every figure's lines, by tag, in order ("RagdollFigure <Tag> bones Z0 ...
// Z10 available <bool> physics <n>").
std::map<std::string, std::vector<FFigureLine>> RagdollFigureLines(const std::string& Log)
{
	std::map<std::string, std::vector<FFigureLine>> Out;
	const std::string Key = "RagdollFigure ";
	for (size_t At = Log.find(Key); At != std::string::npos; At = Log.find(Key, At + 1))
	{
		const size_t End = Log.find('\n', At);
		std::istringstream In(Log.substr(At + Key.size(), End == std::string::npos ? std::string::npos : End - At));
		std::string Tag, Word;
		FFigureLine L;
		In >> Tag >> Word;
		if (Word != "bones")
			continue;
		for (int b = 0; b < RagdollRunBones; b++)
		{
			float Z = 0;
			if (In >> Z)
				L.Z.push_back(Z);
		}
		In >> Word >> L.Available >> Word >> L.Physics;
		if (L.Z.size() == size_t(RagdollRunBones) && Word == "physics")
			Out[Tag].push_back(L);
	}
	return Out;
}

bool RagdollEnoughLines(const std::string& Log)
{
	const auto Lines = RagdollFigureLines(Log);
	for (const char* Tag : {"Fig1", "Fig2", "Fig3"})
		if (!Lines.count(Tag) || Lines.at(Tag).size() < 10)
			return false;
	return true;
}

class RagdollFixtureRun : public FServerRunTest
{
};
} // namespace

TEST_F(RagdollFixtureRun, FiguresFallTheLiftedHangsAndTheOldestFreezesForTheThird)
{
	// Ten lines of every figure (5 s), within 30 seconds.
	ASSERT_NO_FATAL_FAILURE(RunServer("RagdollFixture", "RagdollFigure ", 30, RagdollEnoughLines));
	EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
	EXPECT_EQ(Log.find("Critical: "), std::string::npos) << Log;
	EXPECT_EQ(Log.find("Ragdoll "), std::string::npos) << Log;
	ASSERT_TRUE(RagdollEnoughLines(Log)) << Log;
	const auto Lines = RagdollFigureLines(Log);
	const std::vector<FFigureLine>& Fig1 = Lines.at("Fig1");
	const std::vector<FFigureLine>& Fig2 = Lines.at("Fig2");
	const std::vector<FFigureLine>& Fig3 = Lines.at("Fig3");

	// At 0.5 s all stand, a buffer free; from 2 s two ragdolls hold both.
	EXPECT_EQ(Fig1[0].Available, "True");
	EXPECT_EQ(Fig1[0].Physics, 0);
	EXPECT_NEAR(Fig1[0].Z[0], RagdollRunFloor + 41.f, 0.5f);
	for (size_t k = 3; k < 10; k++)
	{
		EXPECT_EQ(Fig2[k].Available, "False") << k;
		EXPECT_EQ(Fig1[k].Physics, 14) << k;
		EXPECT_EQ(Fig2[k].Physics, 14) << k;
	}
	EXPECT_EQ(Fig3[4].Physics, 0);
	EXPECT_EQ(Fig3[9].Physics, 14);

	// By 5 s the unlifted figures lie on the floor.
	for (const std::vector<FFigureLine>* Fig : {&Fig1, &Fig3})
		for (int b = 0; b < RagdollRunBones; b++)
		{
			EXPECT_GT(Fig->at(9).Z[b], RagdollRunFloor - 1.f) << b;
			EXPECT_LT(Fig->at(9).Z[b], RagdollRunFloor + 24.f) << b;
		}
	// The lifted one hangs from its head.
	const std::vector<float>& Hung = Fig2[9].Z;
	for (int b = 0; b < RagdollRunBones; b++)
		if (b != RagdollRunHead)
		{
			EXPECT_LT(Hung[b], Hung[RagdollRunHead]) << b;
		}
	// Fig1, frozen at 3 s, stays put.
	for (size_t k = 7; k < 10; k++)
		for (int b = 0; b < RagdollRunBones; b++)
			EXPECT_EQ(Fig1[k].Z[b], Fig1[6].Z[b]) << k << " " << b;
}
