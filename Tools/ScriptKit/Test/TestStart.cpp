#include "ZrScriptCore.h"

#include "ZrTestMain.h"

#include <cstdlib>

namespace
{
// ZR_SCRIPT_TOKENS_ONLY=1 runs every function body through the token
// handlers alone (the decoded form switched off), in every process the
// tests start, death-test children included.
[[maybe_unused]] const bool GTokensOnly = [] {
	const char* Tokens = getenv("ZR_SCRIPT_TOKENS_ONLY");
	if (Tokens && *Tokens == '1')
		GScriptFastEnabled = 0;
	return true;
}();
} // namespace

// The object system starts once per test process.
void ZrTestStartProcess()
{
	ZrTestStartObjectSystem();
}
