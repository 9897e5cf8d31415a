// What the recording render interfaces of the tests share: the calls they
// noted, one line each ("Draw 0 100 10 0 5"), counted and picked by prefix.
#pragma once

#include "Engine.h"

#include <string>
#include <vector>

struct FRecordedCalls
{
	std::vector<std::string> Calls;

	// How many calls begin with Prefix.
	INT Count(const std::string& Prefix) const
	{
		INT N = 0;
		for (const std::string& C : Calls)
			N += C.compare(0, Prefix.size(), Prefix) == 0;
		return N;
	}
	// The calls that begin with Prefix, in order.
	std::vector<std::string> Matching(const std::string& Prefix) const
	{
		std::vector<std::string> Out;
		for (const std::string& C : Calls)
			if (C.compare(0, Prefix.size(), Prefix) == 0)
				Out.push_back(C);
		return Out;
	}
};
