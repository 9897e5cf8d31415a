#include "ZrScriptCore.h"

#include "ZrTestMain.h"

// Core's switch for the portable dispatch of decoded statements.
extern UBOOL GScriptSwitchDispatch;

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

// ZR_SCRIPT_SWITCH_DISPATCH=1 runs the decoded form's statements through
// the portable switch instead of the computed-goto dispatch.
[[maybe_unused]] const bool GSwitchDispatch = [] {
	const char* Switch = getenv("ZR_SCRIPT_SWITCH_DISPATCH");
	if (Switch && *Switch == '1')
		GScriptSwitchDispatch = 1;
	return true;
}();
} // namespace

// The object system starts once per test process.
void ZrTestStartProcess()
{
	ZrTestStartObjectSystem();
}
