// The level's console commands: its drivers see a command first, then the
// collision queries' debug switches, then the rigid-body commands of a
// standalone game.
#include "ZrActor.h"
#include "ZrKarmaActor.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrParse.h"

#include <cmath>

UBOOL ULevel::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(ULevel::Exec);
	if (NetDriver && NetDriver->Exec(Cmd, Ar))
		return 1;
	if (DemoRecDriver && DemoRecDriver->Exec(Cmd, Ar))
		return 1;
	// DEMOREC, DEMOPLAY and DEMODUMP come with the demo drivers; until
	// then they pass on like any other command.
	const TCHAR* Str = Cmd;
	if (ParseCommand(&Str, TEXT("SHOWEXTENTLINECHECK")))
	{
		bShowExtentLineChecks = !bShowExtentLineChecks;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHOWLINECHECK")))
	{
		bShowLineChecks = !bShowLineChecks;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHOWPOINTCHECK")))
	{
		bShowPointChecks = !bShowPointChecks;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SHOWSLOWOVERLAP")))
	{
		FLOAT Time = 0.f;
		Parse(Str, TEXT("TIME="), Time);
		// A time that is not a number switches the check off.
		SlowOverlapTime = std::isfinite(Time) ? Time : 0.f;
		bCheckSlowOverlaps = SlowOverlapTime != 0.f;
		return 1;
	}
	ALevelInfo* Info = GetLevelInfo();
	if (Info && Info->NetMode == NM_Standalone)
		return KExecCommand(Cmd, &Ar);
	return 0;
	unguard;
}
