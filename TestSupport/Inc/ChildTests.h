// Helper tests that a test starts in a fresh copy of its program (to give up
// privileges, set limits or load in a clean process) live in suites whose
// names end in "Child". They do nothing useful on their own, so a run hides
// them unless its filter names one: test lists and results then show only
// real tests, and a skip always means a missing facility.
#pragma once

#include "Core.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

inline void ZrHideChildTests()
{
	std::string Filter = GTEST_FLAG_GET(filter);
	if (Filter.find("Child.") != std::string::npos)
		return;
	Filter += Filter.find('-') == std::string::npos ? "-*Child.*" : ":*Child.*";
	GTEST_FLAG_SET(filter, Filter);
}

// Runs the test Name ("Suite.Test") in a fresh copy of this program with
// the given environment (this process's own values come back afterwards);
// its exit code, -1 when it could not run.
inline INT ZrRunChildTest(const char* Name, std::initializer_list<std::pair<const char*, std::string>> Env)
{
	char Self[1024] = {};
	const ssize_t N = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
	if (N <= 0)
		return -1;
	std::vector<std::pair<bool, std::string>> Old;
	for (const auto& E : Env)
	{
		const char* V = getenv(E.first);
		Old.emplace_back(V != nullptr, V ? V : "");
		setenv(E.first, E.second.c_str(), 1);
	}
	std::string Filter("--gtest_filter=");
	Filter.append(Name);
	void* Proc = appCreateProc(appFromAnsi(Self), appFromAnsi(Filter.c_str()));
	// Last first, so that a name given twice gets its first value back.
	for (size_t I = Env.size(); I-- > 0;)
	{
		const char* Var = Env.begin()[I].first;
		if (Old[I].first)
			setenv(Var, Old[I].second.c_str(), 1);
		else
			unsetenv(Var);
	}
	INT Code = -1;
	if (!Proc || !appWaitForProc(Proc, &Code))
		return -1;
	return Code;
}

// A child test that ran ends with this code when it passed, so that a
// child that skipped (and ended with 0) is not taken for a pass.
constexpr INT ZrChildPassed = 7;
inline void ZrEndChild()
{
	fflush(stdout);
	fflush(stderr);
	_exit(::testing::Test::HasFailure() ? 1 : ZrChildPassed);
}
