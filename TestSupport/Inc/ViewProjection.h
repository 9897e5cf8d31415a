// Where world points show in a drawn 640 x 480 frame, computed without
// engine code: a view from an eye turned by its yaw alone (65536ths of a
// turn), so many degrees across, +X of the eye forward, +Y to the right of
// the screen, +Z up; and the tallies the drawn-frame tests keep of the
// pixels they compare. The frames are R, G, B rows, row 0 at the top.
#pragma once

#include "Core.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace ZrView
{
inline constexpr int GWidth = 640, GHeight = 480;
// The rows the console's prompt may cover at the bottom of the frame.
inline constexpr int GPromptRows = 32;

struct FEye
{
	double X, Y, Z;
	int Yaw;
	double Fov;
};
template <typename PlaceT> FEye EyeAt(const PlaceT& Place, double Fov)
{
	return {Place.X, Place.Y, Place.Z, Place.Yaw, Fov};
}

// The eye's forward and right directions.
inline void EyeAxes(const FEye& Eye, double F[3], double R[3])
{
	const double Yaw = Eye.Yaw * 3.14159265358979323846 * 2.0 / 65536.0;
	F[0] = std::cos(Yaw), F[1] = std::sin(Yaw), F[2] = 0.0;
	R[0] = -std::sin(Yaw), R[1] = std::cos(Yaw), R[2] = 0.0;
}

// The pixel position (not rounded) of a world point; false when it lies
// less than a unit in front of the eye.
inline bool ProjectExact(const FEye& Eye, const double World[3], double& X, double& Y)
{
	double F[3], R[3];
	EyeAxes(Eye, F, R);
	const double T = std::tan(Eye.Fov * 3.14159265358979323846 / 360.0);
	const double P[3] = {World[0] - Eye.X, World[1] - Eye.Y, World[2] - Eye.Z};
	const double Depth = P[0] * F[0] + P[1] * F[1] + P[2] * F[2];
	if (Depth < 1.0)
		return false;
	const double SX = (P[0] * R[0] + P[1] * R[1]) / Depth / T;
	const double SY = P[2] / Depth / (T * GHeight / GWidth);
	X = (SX + 1.0) / 2.0 * GWidth;
	Y = (1.0 - SY) / 2.0 * GHeight;
	return true;
}

// The pixel a world point falls in; false when it is behind the eye or
// off the frame above the prompt's rows.
inline bool ProjectPoint(const FEye& Eye, const double World[3], int& X, int& Y)
{
	double PX, PY;
	if (!ProjectExact(Eye, World, PX, PY))
		return false;
	X = int(std::floor(PX));
	Y = int(std::floor(PY));
	return X >= 0 && X < GWidth && Y >= 0 && Y < GHeight - GPromptRows;
}

// A rectangle of pixel positions.
struct FRect
{
	double X0 = 1e9, Y0 = 1e9, X1 = -1e9, Y1 = -1e9;
	void Add(double X, double Y)
	{
		X0 = std::fmin(X0, X), X1 = std::fmax(X1, X);
		Y0 = std::fmin(Y0, Y), Y1 = std::fmax(Y1, Y);
	}
	void Add(const FRect& R)
	{
		Add(R.X0, R.Y0);
		Add(R.X1, R.Y1);
	}
	// Whether pixel (x, y) touches the rectangle grown by Margin pixels.
	bool Touches(int X, int Y, double Margin) const
	{
		return X + 1 >= X0 - Margin && X <= X1 + Margin && Y + 1 >= Y0 - Margin && Y <= Y1 + Margin;
	}
};

// The rectangle world points cover in the view (those in front of it).
inline FRect ProjectPoints(const FEye& Eye, const std::vector<std::array<double, 3>>& Points)
{
	FRect Out;
	for (const auto& P : Points)
	{
		double X, Y;
		if (ProjectExact(Eye, P.data(), X, Y))
			Out.Add(X, Y);
	}
	return Out;
}

// The rectangle a camera-facing rectangle of half sizes HalfRight and
// HalfUp at World covers: the projection of its corners along the
// camera's right and up.
inline FRect ProjectFacing(const FEye& Eye, const double World[3], double HalfRight, double HalfUp)
{
	double F[3], R[3];
	EyeAxes(Eye, F, R);
	FRect Out;
	for (int c = 0; c < 4; c++)
	{
		const double SR = c & 1 ? HalfRight : -HalfRight, SU = c & 2 ? HalfUp : -HalfUp;
		const double P[3] = {World[0] + R[0] * SR, World[1] + R[1] * SR, World[2] + SU};
		double X, Y;
		if (ProjectExact(Eye, P, X, Y))
			Out.Add(X, Y);
	}
	return Out;
}

inline const BYTE* PixelAt(const std::vector<BYTE>& Frame, int X, int Y)
{
	return &Frame[(size_t(Y) * GWidth + X) * 3];
}

// Whether a pixel is within Tol of a colour in every channel.
inline bool Near(const BYTE* Got, double R, double G, double B, double Tol)
{
	return std::fabs(Got[0] - R) <= Tol && std::fabs(Got[1] - G) <= Tol && std::fabs(Got[2] - B) <= Tol;
}
inline bool Near(const BYTE* Got, const BYTE (&C)[3], double Tol)
{
	return Near(Got, C[0], C[1], C[2], Tol);
}

// Pixels compared, how many were wrong, and what the first wrong one was.
struct FPixelCheck
{
	int Checked = 0, Wrong = 0;
	std::string First;
	// Counts a pixel at (x, y) against the expected colour.
	bool Tally(int X, int Y, const BYTE* Got, double R, double G, double B, double Tol,
	           const std::string& What = std::string())
	{
		Checked++;
		if (Near(Got, R, G, B, Tol))
			return true;
		if (!Wrong)
			First = What + (What.empty() ? "" : " ") + "at " + std::to_string(X) + "," + std::to_string(Y) + " got " +
			        std::to_string(Got[0]) + "," + std::to_string(Got[1]) + "," + std::to_string(Got[2]) +
			        " expected " + std::to_string(R) + "," + std::to_string(G) + "," + std::to_string(B);
		Wrong++;
		return false;
	}
};

// Every pixel whose centre lies inside the rectangle less a margin of one
// pixel against Expected(x, y) (a colour with R, G and B), within Tol.
template <typename CheckT = FPixelCheck, typename ExpectT>
CheckT CheckRect(const std::vector<BYTE>& Frame, const FRect& R, double Tol, ExpectT&& Expected)
{
	CheckT Out;
	for (int y = int(std::ceil(R.Y0 + 1.0)); y + 0.5 < R.Y1 - 1.0; y++)
		for (int x = int(std::ceil(R.X0 + 1.0)); x + 0.5 < R.X1 - 1.0; x++)
		{
			if (x < 0 || x >= GWidth || y < 0 || y >= GHeight)
				continue;
			const auto E = Expected(x, y);
			Out.Tally(x, y, PixelAt(Frame, x, y), E.R, E.G, E.B, Tol);
		}
	return Out;
}

// The pixels within Tol of a colour that lie outside a rectangle grown by
// Margin pixels: how many, and the first.
struct FStray
{
	int Count = 0, Inside = 0;
	std::string First;
};
inline FStray ColourOutside(const std::vector<BYTE>& Frame, const BYTE (&C)[3], double Tol, const FRect& R,
                            double Margin)
{
	FStray Out;
	for (int y = 0; y < GHeight; y++)
		for (int x = 0; x < GWidth; x++)
		{
			if (!Near(PixelAt(Frame, x, y), C, Tol))
				continue;
			if (R.Touches(x, y, Margin))
			{
				Out.Inside++;
				continue;
			}
			if (!Out.Count)
				Out.First = "at " + std::to_string(x) + "," + std::to_string(y);
			Out.Count++;
		}
	return Out;
}
} // namespace ZrView
