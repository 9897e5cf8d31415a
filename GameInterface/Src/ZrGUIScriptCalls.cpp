// The three forms in which GUI natives call script, and the canvas state
// every GUI object saves around its drawing.
#include "ZrGameInterface.h"

void appGUIEvent(UObject* Obj, FName Event, void* Parms)
{
	guard(appGUIEvent);
	if (!Obj)
		return;
	if (UFunction* F = Obj->FindFunctionChecked(Event))
		Obj->ProcessEvent(F, Parms);
	unguard;
}

UBOOL appGUIIsBound(const FScriptDelegate& Delegate)
{
	return Delegate.Object && !Delegate.Object->IsPendingKill();
}

void appGUIDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, void* Parms)
{
	guard(appGUIDelegate);
	if (Owner)
		Owner->ProcessDelegate(Name, &Delegate, Parms);
	unguard;
}

UBOOL appGUIGuardedDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, void* Parms)
{
	guard(appGUIGuardedDelegate);
	if (!Owner || !appGUIIsBound(Delegate))
		return 0;
	Owner->ProcessDelegate(Name, &Delegate, Parms);
	return 1;
	unguard;
}

void UGUI::SaveCanvasState(UCanvas* Canvas)
{
	guard(UGUI::SaveCanvasState);
	check(Canvas);
	SavedModulation = Canvas->ColorScale;
	SavedX = Canvas->PenX;
	SavedY = Canvas->PenY;
	SavedColor = Canvas->PenColor;
	SavedFont = Canvas->TextFont;
	SavedStyle = Canvas->RenderStyle;
	unguard;
}

void UGUI::RestoreCanvasState(UCanvas* Canvas)
{
	guard(UGUI::RestoreCanvasState);
	check(Canvas);
	Canvas->ColorScale = SavedModulation;
	Canvas->PenX = SavedX;
	Canvas->PenY = SavedY;
	Canvas->PenColor = SavedColor;
	Canvas->TextFont = SavedFont;
	Canvas->RenderStyle = SavedStyle;
	unguard;
}
