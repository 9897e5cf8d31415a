// The engine base object.
#include "ZrEngine.h"

void UEngine::Init()
{
	guard(UEngine::Init);
	unguard;
}

void UEngine::Tick(FLOAT /*DeltaSeconds*/) {}

FLOAT UEngine::GetMaxTickRate()
{
	return 0.f;
}

// No client class is linked into this build yet, so no engine has a
// viewport: the main loop and the launcher skip their viewport steps.
UViewport* appFirstViewport(UEngine* /*Engine*/)
{
	return nullptr;
}

UBOOL appPumpFirstViewport(UEngine* Engine)
{
	return appFirstViewport(Engine) != nullptr;
}

UBOOL appExecFirstViewport(UEngine* Engine, const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/)
{
	return appFirstViewport(Engine) != nullptr;
}

UBOOL appFirstViewportMapName(UEngine* Engine, FString& /*Out*/)
{
	return appFirstViewport(Engine) != nullptr;
}
