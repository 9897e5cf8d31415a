// The core console-command handler (GExec).
#include "ZrCoreExec.h"

#include "ZrCache.h"
#include "ZrError.h"
#include "ZrLaunchGlobals.h"
#include "ZrObject.h"
#include "ZrSystem.h"

// Offers a command to the system object, the object system and the cache, stopping at the first
// that accepts it; a busy flag makes nested calls return 0, and a scope object clears it.
UBOOL FCoreExec::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(FCoreExec::Exec);
	if (Busy || !Cmd)
		return 0;
	struct FBusyScope
	{
		UBOOL& Flag;
		explicit FBusyScope(UBOOL& InFlag) : Flag(InFlag) { Flag = 1; }
		~FBusyScope() { Flag = 0; }
	} Scope(Busy);
	if (GSys && GSys->Exec(Cmd, Ar))
		return 1;
	if (UObject::StaticExec(Cmd, Ar))
		return 1;
	if (GCache.Exec(Cmd, Ar))
		return 1;
	return 0;
	unguard;
}

FCoreExec* appCoreExec()
{
	static FCoreExec Handler;
	return &Handler;
}

void appInstallCoreExec()
{
	GExec = appCoreExec();
}
