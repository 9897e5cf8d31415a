// The generated figure's source: Data/Figure.txt read into tables.
// ContentBuilder --meshes builds Animations/Figure.qkx from them, and the
// tests that check the figure's pose and skinning read the same tables for
// their reference.
//
// Rotations turn about one axis (0 X, 1 Y, 2 Z) by an angle in degrees: a
// bone's local rotation is the quaternion (sin(a/2) on the axis, cos(a/2)).
#pragma once

#include "Core.h"

#include <string>
#include <vector>

struct FFigureBone
{
	std::string Name;
	INT Parent = -1; // -1 for the root
	FLOAT Offset[3] = {0, 0, 0};
	INT Axis = 2;
	FLOAT Degrees = 0.f;
};

struct FFigureBox
{
	INT Bone = 0;
	FLOAT Min[3] = {0, 0, 0}, Max[3] = {0, 0, 0};
	INT Slot = 0;
};

struct FFigureAlias
{
	std::string Name;
	INT Bone = 0;
	FLOAT Offset[3] = {0, 0, 0};
};

struct FFigureCollision
{
	INT Bone = 0;
	FLOAT Centre[3] = {0, 0, 0}, Radii[3] = {0, 0, 0};
};

// A collision sphere: its centre in the bone's space and its radius.
struct FFigureSphere
{
	INT Bone = 0;
	FLOAT Centre[3] = {0, 0, 0};
	FLOAT Radius = 0.f;
};

struct FFigureKey
{
	FLOAT Time = 0.f; // seconds
	FLOAT Degrees = 0.f;
};

// A bone's keys, all about one axis.
struct FFigureTrack
{
	INT Bone = 0;
	INT Axis = 0;
	std::vector<FFigureKey> Keys;
};

// A key of the root's offset (its rotation holds the reference).
struct FFigureRootKey
{
	FLOAT Time = 0.f;
	FLOAT Offset[3] = {0, 0, 0};
};

// A notify: "name" (a bare function name, old data), "script" (a call of
// Args[0] on the owner), "effect" (Args: class, bone or "-", tag, "attach"
// or "free"), "destroy" (Args: tag), "sound" (Args: sound, radius).
struct FFigureNotify
{
	FLOAT Time = 0.f; // a fraction of the sequence
	std::string Kind;
	std::vector<std::string> Args;
};

struct FFigureAnim
{
	std::string Name;
	FLOAT Seconds = 1.f;
	INT Frames = 1;
	std::vector<FFigureTrack> Tracks;
	std::vector<FFigureRootKey> RootKeys;
	std::vector<FFigureNotify> Notifies;

	const FFigureTrack* Track(INT Bone) const
	{
		for (const FFigureTrack& T : Tracks)
			if (T.Bone == Bone)
				return &T;
		return nullptr;
	}
};

struct FFigureSource
{
	INT Materials = 1;
	FLOAT Joint = 0.f;
	std::vector<FFigureBone> Bones;
	std::vector<FFigureBox> Boxes;
	std::vector<FFigureAlias> Aliases;
	std::vector<FFigureCollision> Collisions;
	std::vector<FFigureSphere> Spheres;
	std::vector<FFigureAnim> Anims;

	INT BoneIndex(const std::string& Name) const
	{
		for (size_t i = 0; i < Bones.size(); i++)
			if (Bones[i].Name == Name)
				return INT(i);
		return -1;
	}
	const FFigureAnim* Anim(const std::string& Name) const
	{
		for (const FFigureAnim& A : Anims)
			if (A.Name == Name)
				return &A;
		return nullptr;
	}
};

// Reads the figure's text; false with the fault (file and line) in Error.
bool appReadFigureSource(const char* Path, FFigureSource& Out, std::string& Error);

// The source file the build reads.
const char* appFigureSourcePath();
// The buggy's source, Data/Buggy.txt, in the same format.
const char* appBuggySourcePath();
// The turret's source, Data/Turret.txt.
const char* appTurretSourcePath();

// The figure's impostor: an unlit quad of one flat colour (the package's
// "FigureImpostor" texture, drawn under a white vertex colour) that faces
// the viewer (space mode 0). An actor's Texture's U size T sizes it: the
// quad is T x ImpostorScale.X wide and T x ImpostorScale.Y high (times the
// actor's draw scale), centred ImpostorLift above the actor's origin.
inline constexpr BYTE GFigureImpostorColor[3] = {40, 230, 230};
inline constexpr FLOAT GFigureImpostorScale[2] = {0.5f, 1.25f};
inline constexpr FLOAT GFigureImpostorLift = 37.f;
