// Inputs the package loader's fuzzer found, each kept as a few bytes
// changed in the script class seed (ZrPkgFixtures::ScriptClassPackage, the
// package ZrFuzzSeeds writes as "class.q"). Each crashed, hung or ended the
// program; each must be a load error. The tests load every one, and the
// seed writer puts every one into the fuzzer's corpus.
#pragma once

#include "PackageFixtures.h"

#include <vector>

namespace ZrFuzzFinds
{
struct FPatch
{
	INT Offset;
	BYTE Seed;
	BYTE Found;
};

struct FFuzzFind
{
	const char* What;
	std::vector<FPatch> Patches;
};

inline const std::vector<FFuzzFind>& Finds()
{
	static const std::vector<FFuzzFind> Table = {
	    {"a struct holding itself: working out its alignment recursed without end",
	     {{366, 0x72, 0x52},
	      {703, 0x03, 0x01},
	      {707, 0x01, 0x00},
	      {708, 0x00, 0x03},
	      {818, 0x00, 0x02},
	      {819, 0x1D, 0xE3},
	      {1028, 0x00, 0xFF},
	      {1029, 0x07, 0x57}}},
	    {"a class whose field record names no super: its properties were laid over the object header and its string "
	     "defaults read from header bytes",
	     {{62, 0x00, 0x02},   {69, 0x00, 0xCB},   {85, 0x00, 0x20},   {366, 0x72, 0x52},  {491, 0x00, 0x08},
	      {514, 0x00, 0x82},  {515, 0x07, 0x00},  {517, 0x82, 0x00},  {518, 0x00, 0x07},  {596, 0x69, 0xE9},
	      {682, 0x01, 0x00},  {683, 0x00, 0x02},  {702, 0x00, 0x08},  {718, 0x00, 0x02},  {733, 0x31, 0x32},
	      {768, 0x0E, 0xC1},  {866, 0x22, 0xFF},  {867, 0xF9, 0x0F},  {868, 0xFF, 0x00},  {869, 0xFF, 0x00},
	      {1028, 0x00, 0xFF}, {1029, 0x07, 0x57}, {1082, 0x09, 0x1E}, {1083, 0x04, 0x00}, {1085, 0x07, 0x00},
	      {1116, 0x4D, 0x6D}, {1169, 0x07, 0x70}}},
	    {"a script function with a native number: binding it ended the program through a failed check",
	     {{227, 0x65, 0xFF},
	      {228, 0x00, 0x1F},
	      {342, 0x4F, 0x4E},
	      {694, 0x01, 0x05},
	      {726, 0x00, 0x54},
	      {771, 0x00, 0x41}}},
	    {"a return value whose data loaded the function that holds it: its Serialize was cut short and the load ended "
	     "the program as a fault of the loader",
	     {{50, 0x00, 0x20},
	      {52, 0x01, 0x00},
	      {342, 0x4F, 0x4E},
	      {505, 0x00, 0x06},
	      {506, 0x06, 0x00},
	      {582, 0x82, 0x84},
	      {645, 0x01, 0x20},
	      {733, 0x31, 0x30},
	      {734, 0x30, 0x35},
	      {825, 0x00, 0x01},
	      {1152, 0x0E, 0x0F},
	      {1198, 0x07, 0x00}}},
	};
	return Table;
}

// The seed with one find's changes; false when the seed is no longer the
// one the fuzzer changed (a byte differs or the file is shorter).
inline UBOOL Apply(const FFuzzFind& Find, const TArray<BYTE>& Seed, TArray<BYTE>& Out)
{
	Out = Seed;
	for (const FPatch& P : Find.Patches)
	{
		if (P.Offset >= Out.Num() || Out(P.Offset) != P.Seed)
			return 0;
		Out(P.Offset) = P.Found;
	}
	return 1;
}
} // namespace ZrFuzzFinds
