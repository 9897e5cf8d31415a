// Helper tests that a test starts in a fresh copy of its program (to give up
// privileges, set limits or load in a clean process) live in suites whose
// names end in "Child". They do nothing useful on their own, so a run hides
// them unless its filter names one: test lists and results then show only
// real tests, and a skip always means a missing facility.
#pragma once

#include <gtest/gtest.h>

#include <string>

inline void ZrHideChildTests()
{
	std::string Filter = GTEST_FLAG_GET(filter);
	if (Filter.find("Child.") != std::string::npos)
		return;
	Filter += Filter.find('-') == std::string::npos ? "-*Child.*" : ":*Child.*";
	GTEST_FLAG_SET(filter, Filter);
}
