// Support of the menu pages' runs under Xvfb driven by xdotool: the pointer
// and keys sent with xdotool, the log counted and waited on, the screen's
// pixels compared, and the fixture that starts each run with a GUI
// controller named in the user's ini. Skipped without Xvfb or xdotool.
#pragma once

#include "XvfbScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace ZrXvfb
{
// Runs xdotool with Args on Display and waits for it (at most 10 s).
inline bool XDo(const std::string& Display, std::vector<std::string> Args)
{
	Args.insert(Args.begin(), "xdotool");
	std::vector<std::string> Env = {"DISPLAY=" + Display};
	if (const char* Path = getenv("PATH"))
		Env.push_back(std::string("PATH=") + Path);
	const pid_t Pid = SpawnWith(Args, Env);
	if (Pid <= 0)
		return false;
	int Status = 0;
	for (int i = 0; i < 1000; i++)
	{
		if (waitpid(Pid, &Status, WNOHANG) == Pid)
			return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
		usleep(10000);
	}
	Reap(Pid, SIGKILL);
	return false;
}

inline void Settle(double Seconds)
{
	std::this_thread::sleep_for(std::chrono::milliseconds(long(Seconds * 1000)));
}

// Whether the pixel (X, Y) of a whole 640 x 480 screen read back is RGB
// within Tolerance per channel.
inline bool PixelNear(const std::vector<BYTE>& Frame, int X, int Y, const unsigned char* RGB, int Tolerance = 2)
{
	if (Frame.size() != 640 * 480 * 3 || X < 0 || Y < 0 || X >= 640 || Y >= 480)
		return false;
	const BYTE* P = &Frame[(size_t(Y) * 640 + X) * 3];
	for (int i = 0; i < 3; i++)
		if (std::abs(int(P[i]) - int(RGB[i])) > Tolerance)
			return false;
	return true;
}

// "X,Y = R G B" of a whole screen read back, for messages.
inline std::string DescribePixel(const std::vector<BYTE>& Frame, int X, int Y)
{
	if (Frame.size() != 640 * 480 * 3)
		return "no frame";
	const BYTE* P = &Frame[(size_t(Y) * 640 + X) * 3];
	return std::to_string(X) + "," + std::to_string(Y) + " = " + std::to_string(P[0]) + " " + std::to_string(P[1]) +
	       " " + std::to_string(P[2]);
}

// A run of a menu page: skipped without xdotool as well; the user's ini
// holds Ini (its GUI controller and any other setting).
class FMenuRunTest : public FXvfbRunTest
{
protected:
	void SetUpMenuRun(const std::vector<ZrKorrin::FIniSetting>& Ini)
	{
		FXvfbRunTest::SetUp();
		if (IsSkipped())
			return;
		if (!OnPath("xdotool"))
			GTEST_SKIP() << "xdotool is not installed";
		ASSERT_TRUE(ZrKorrin::WriteUserIni(Root, Ini));
	}
	std::string LogNow() { return ZrKorrin::ReadFile(ZrKorrin::UserDir(Root) + "Korrin.log"); }
	// Waits (at most Tenths tenths of a second) until Line is logged N times.
	bool WaitFor(const std::string& Line, int N = 1, int Tenths = 100)
	{
		for (int i = 0; i < Tenths; i++)
		{
			if (CountLines(LogNow(), Line) >= N)
				return true;
			usleep(100000);
		}
		return false;
	}
};
} // namespace ZrXvfb
