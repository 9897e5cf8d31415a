// The engine's input routing: typed characters and key events of a
// viewport go to the interaction master first, then to the viewport's key
// bindings.
#include "Engine.h"

UBOOL UEngine::Key(UViewport* Viewport, EInputKey InKey, TCHAR Unicode)
{
	guard(UEngine::Key);
	(void)Viewport;
	if (GIsRunning && Client && Client->InteractionMaster)
		return Client->InteractionMaster->MasterProcessKeyType(InKey, Unicode);
	return 0;
	unguard;
}

UBOOL UEngine::InputEvent(UViewport* Viewport, EInputKey InKey, EInputAction Action, FLOAT Delta)
{
	guard(UEngine::InputEvent);
	if (!GIsRunning || !Viewport || !Viewport->Input || InKey < 0 || InKey >= IK_MAX)
		return 0;
	UInteractionMaster* Master = Client ? Client->InteractionMaster : nullptr;
	if (Master && Master->MasterProcessKeyEvent(InKey, Action, Delta))
	{
		// The bindings still see the key go up.
		if (Action == IST_Release || Master->bTrackConsumedKeys)
			Viewport->Input->PreProcess(InKey, Action, Delta);
		return 1;
	}
	if (Viewport->Input->PreProcess(InKey, Action, Delta))
		return Viewport->Input->Process(*GLog, InKey, Action, Delta);
	return 0;
	unguard;
}
