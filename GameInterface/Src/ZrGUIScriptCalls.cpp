// The three forms in which GUI natives call script, and the canvas state
// every GUI object saves around its drawing.
#include "ZrGameInterface.h"

// Looks the event up by name on the object and calls it with the given parameter block. A null
// object is ignored and leaves Parms as the caller filled it.
void appGUIShapedEvent(UObject* Obj, FName Event, const FMemberEvent& Shape, void* Parms)
{
	guard(appGUIShapedEvent);
	if (!Obj)
		return;
	if (UFunction* F = Obj->FindFunctionChecked(Event))
		appCallShapedEvent(Obj, F, Shape, Parms);
	unguard;
}

// A delegate whose object is about to be destroyed counts as unbound.
UBOOL appGUIIsBound(const FScriptDelegate& Delegate)
{
	return Delegate.Object && !Delegate.Object->IsPendingKill();
}

void appGUIShapedDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, const FMemberEvent& Shape,
                          void* Parms)
{
	guard(appGUIShapedDelegate);
	// Called whether or not the delegate is bound; the guarded form below skips an unbound one.
	if (Owner)
		Owner->ProcessDelegate(Name, &Delegate, Shape, Parms);
	unguard;
}

// Returns 1 if the delegate was called. On 0 Parms is untouched, so the caller's preset result
// stands.
UBOOL appGUIShapedGuardedDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, const FMemberEvent& Shape,
                                  void* Parms)
{
	guard(appGUIShapedGuardedDelegate);
	if (!Owner || !appGUIIsBound(Delegate))
		return 0;
	Owner->ProcessDelegate(Name, &Delegate, Shape, Parms);
	return 1;
	unguard;
}

// There is one set of saved values per object, so a second save before the restore overwrites the
// first.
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
