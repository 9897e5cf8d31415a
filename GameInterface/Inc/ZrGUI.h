// The GUI's native classes: the bases of every menu object (UGUI), control
// (UGUIComponent) and control with children (UGUIMultiComponent), pages,
// styles and fonts, the controller's fields, and the package's other
// classes, which carry their super class's members until their own
// behaviour is built. Every class belongs to the package "RIraradede"; its
// script side is written from the member tables here into RIraradede.q.
#pragma once

#include "Engine.h"

// Builds a menu system whose objects are shared between native code and script: each class expands
// a member table into its fields and into the description registered for it, so the row order is
// also the memory layout. The controller takes keys, pointer movement, ticks and render passes
// from the engine and carries them to a stack of pages, which are trees of components linked down
// by Controls and up by MenuOwner. Components turn position and size values into pixels, draw
// through a canvas whose state is saved and restored around each child, and take colours, images
// and fonts from styles picked by menu state. Script takes part through delegates and events named
// in the event tables, and through exec functions that it calls as natives. Walks along the tree
// are cut at a fixed depth, and the child sorts share one static switch that must be set before
// sorting.
class UGUI;
class UGUIComponent;
class UGUIMultiComponent;
class UGUIPage;
class UGUIStyles;
class UGUIFont;
// UGUI's own table already points at the controller, yet the controller's body comes near the end
// because its table holds arrays of FProfileStruct and FDesignModeHint, which must be complete
// types by then. Pointers need only this forward name, which is what breaks the circle between
// controller, pages and components.
class UGUIController;
class UGUIContextMenu;
class UGUIToolTip;
class UPropertyManagerBase;

// A component's state; it indexes the per-state entries of styles.
enum EMenuState
{
	// The values serve as array indexes, so they start at zero and leave no gaps. They also travel
	// as plain bytes in MenuState and in script event parameters, so renumbering one would
	// silently change which colour, image or font a stored state selects. A zeroed state byte
	// reads as this entry.
	MS_Normal = 0,
	MS_Hovered = 1,
	MS_Focused = 2,
	MS_Pressed = 3,
	// The highest state that may index a style: entry 4 is the last of five in arrays such as
	// TextColors and Images.
	MS_Disabled = 4,
	// A count rather than a state; using it as an index would step one past the five-entry arrays
	// in UGUIStyles. A new state has to go in before it, and the style table must grow with it:
	// the 5s become 6s, and the 15 fonts (3 sizes of 5 states) become 18.
	MS_MAX = 5,
};

// Compile-time limits without storage, so they can serve as array bounds and loop limits. The
// member tables write the matching sizes as literals (15 fonts, 256 key states), so changing a
// value here does not resize those fields; both places have to change together.
enum
{
	// Owner chains and child lists come from script and may loop: every
	// walk up or down the tree stops at this depth.
	GUI_MAX_DEPTH = 64,
	// Styles hold three font sizes of five states.
	GUI_FONT_SIZES = 3,
	// The controller keeps one state byte per key code.
	GUI_KEY_STATES = 256,
};

/*-----------------------------------------------------------------------------
    UGUI: the base of every GUI object.
-----------------------------------------------------------------------------*/

#define ZR_UGUI_MEMBERS(M)                                                                                             \
	M(OBJECT, UGUIController*, Controller, 1, 0, "GUIController")                                                      \
	M(STRUCT, FCanvasPlane, SavedModulation, 1, 0, "Plane")                                                            \
	M(FLOAT, FLOAT, SavedX, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, SavedY, 1, 0, "")                                                                                  \
	M(STRUCT, FColor, SavedColor, 1, 0, "Color")                                                                       \
	M(OBJECT, UFont*, SavedFont, 1, 0, "Engine.Font")                                                                  \
	M(BYTE, BYTE, SavedStyle, 1, 0, "")

// Gives every GUI object one slot for canvas state. It is a single slot and not a stack: saving
// twice on the same object before restoring loses the first state. Because the slot belongs to the
// object, a parent and its child can both have a saved state at once without overwriting each
// other, which is what nested drawing needs.
class UGUI : public UObject
{
	// Names the class, its super class, its class flags (none here) and its script package for the
	// engine's run-time class system. The super named here must match the C++ base, since script
	// inheritance and native inheritance have to describe the same object.
	DECLARE_CLASS(UGUI, UObject, 0, RIraradede)
public:
	// Expands the table into the fields. A row reads: property kind, C++ type, name, array length,
	// property flags, script type. M(FLOAT, FLOAT, SavedX, 1, 0, "") thus gives a single float
	// named SavedX. Under Unreal's object model the defaults are copied into an object's memory
	// before its C++ constructor runs, so the constructors stay empty and strings and arrays use
	// NoInit types; an initialiser here would wipe out the defaults.
	ZR_DECLARE_MEMBERS(ZR_UGUI_MEMBERS)
	UGUI() {}

	// The canvas's colour modulation, pen, draw colour, font and render
	// style into the Saved fields, and back (clip and origin stay).
	virtual void SaveCanvasState(UCanvas* Canvas);
	// Puts back what the last SaveCanvasState on this same object stored, so the two calls must be
	// paired on one object. Without a save before it, the canvas would get whatever the Saved
	// fields last held. A clip region or origin changed in between has to be put back by whoever
	// changed it.
	virtual void RestoreCanvasState(UCanvas* Canvas);

	// The mods beside the program's folders and their descriptions
	// (ZrGUIModList.cpp, ZrGUIMenuData.h); Profile forwards to the
	// controller's profiling timer.
	void execGetModList(FFrame& Stack, void* Result);
	// As with the other exec functions here, script parameters are read from Stack in the order of
	// the script declaration, and the answer goes through Result. A script signature and its exec
	// function must therefore change together: one parameter read too few or too many leaves the
	// interpreter at the wrong place in the bytecode.
	void execGetModValue(FFrame& Stack, void* Result);
	void execGetModLogo(FFrame& Stack, void* Result);
	void execProfile(FFrame& Stack, void* Result);
};
// Registers the same list that declared the fields, so a field and its description cannot drift
// apart. ZR_NO_EVENTS takes the place of an event table, as native code calls no script event
// declared at this level.
ZR_MEMBER_TABLE(UGUI, ZR_UGUI_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UGUIComponent: every menu control.
-----------------------------------------------------------------------------*/

// Rows without a native reader (IniOption, IniDefault, RenderWeight,
// bDebugging, bFocusOnWatch, DesignLayer, StyleFlags, the four further
// counters and the script-only delegates) are script's; their places are
// fixed so that the native rows lie where the script class puts them.
#define ZR_UGUICOMPONENT_MEMBERS(M)                                                                                    \
	M(OBJECT, UGUIPage*, ParentPage, 1, 0, "GUIPage")                                                                  \
	M(OBJECT, UGUIComponent*, MenuOwner, 1, 0, "GUIComponent")                                                         \
	M(OBJECT, UGUIComponent*, FocusProxy, 1, 0, "GUIComponent")                                                        \
	M(BYTE, BYTE, MenuState, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, PrevMenuState, 1, 0, "")                                                                             \
	M(BYTE, BYTE, DropState, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, FontSize, 1, 0, "")                                                                                  \
	M(STR, FStringNoInit, IniOption, 1, 0, "")                                                                         \
	M(STR, FStringNoInit, IniDefault, 1, 0, "")                                                                        \
	M(STR, FStringNoInit, StyleKey, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, Hint, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, RenderWeight, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, WinTop, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, WinLeft, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, WinWidth, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, WinHeight, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, DrawWeight, 1, 0, "")                                                                              \
	M(INT, INT, CursorIndex, 1, 0, "")                                                                                 \
	M(INT, INT, TabOrder, 1, 0, "")                                                                                    \
	M(INT, INT, ComponentTag, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDebugging, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bTabStop, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bSkipHoverOnKey, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bBoundToOwner, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bScaleToOwner, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bShowCaret, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bVisible, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bAcceptsInput, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bTabAsKey, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bCaptureMouse, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bRepeatClickSound, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bRepeatClick, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bReleaseAnywhere, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bMouseOverSound, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bDropSource, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bDropTarget, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bFocusOnWatch, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bInit, 1, 0, "")                                                                                 \
	M(BOOL, BITFIELD, bPixelDims, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bNeedsStyle, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bBoundsValid, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bAnimating, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bMoving, 1, 0, "")                                                                               \
	M(BOOL, BITFIELD, bResizing, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<FVector>, MoveFrames, 1, 0, "struct:Vector")                                                 \
	M(ARRAY, TArrayNoInit<FVector>, ResizeFrames, 1, 0, "struct:Vector")                                               \
	M(FLOAT, FLOAT, Bounds, 4, 0, "")                                                                                  \
	M(FLOAT, FLOAT, InnerBounds, 4, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTimerLoops, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, TimerSlot, 1, 0, "")                                                                                   \
	M(FLOAT, FLOAT, TimerRemaining, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, TimerPeriod, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, MouseOffset, 4, 0, "")                                                                             \
	M(OBJECT, UGUIContextMenu*, ContextMenu, 1, 0, "GUIContextMenu")                                                   \
	M(OBJECT, UGUIComponent*, AttachedComponent, 1, 0, "GUIComponent")                                                 \
	M(INT, INT, DesignLayer, 1, 0, "")                                                                                 \
	M(OBJECT, UGUIStyles*, Style, 1, 0, "GUIStyles")                                                                   \
	M(BYTE, BYTE, ClickSound, 1, 0, "")                                                                                \
	M(BYTE, BYTE, BoundAxes, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, ScaleAxes, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, StyleFlags, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bScreenRelativeHeight, 1, 0, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, ScreenHeightFraction, 1, 0, "")                                                                    \
	M(INT, INT, PreDrawCount, 1, 0, "")                                                                                \
	M(INT, INT, DrawCount, 1, 0, "")                                                                                   \
	M(INT, INT, OnPreDrawCount, 1, 0, "")                                                                              \
	M(INT, INT, OnDrawCount, 1, 0, "")                                                                                 \
	M(INT, INT, OnRenderCount, 1, 0, "")                                                                               \
	M(INT, INT, OnRenderedCount, 1, 0, "")                                                                             \
	M(DELEGATE, FScriptDelegate, OnArrival, 1, 0, "OnArrival")                                                         \
	M(DELEGATE, FScriptDelegate, OnEndAnimation, 1, 0, "OnEndAnimation")                                               \
	M(DELEGATE, FScriptDelegate, OnPreDraw, 1, 0, "OnPreDraw")                                                         \
	M(DELEGATE, FScriptDelegate, OnDraw, 1, 0, "OnDraw")                                                               \
	M(DELEGATE, FScriptDelegate, OnRender, 1, 0, "OnRender")                                                           \
	M(DELEGATE, FScriptDelegate, OnRendered, 1, 0, "OnRendered")                                                       \
	M(DELEGATE, FScriptDelegate, OnActivate, 1, 0, "OnActivate")                                                       \
	M(DELEGATE, FScriptDelegate, OnDeActivate, 1, 0, "OnDeActivate")                                                   \
	M(DELEGATE, FScriptDelegate, OnWatch, 1, 0, "OnWatch")                                                             \
	M(DELEGATE, FScriptDelegate, OnHitTest, 1, 0, "OnHitTest")                                                         \
	M(DELEGATE, FScriptDelegate, OnMessage, 1, 0, "OnMessage")                                                         \
	M(DELEGATE, FScriptDelegate, OnHide, 1, 0, "OnHide")                                                               \
	M(DELEGATE, FScriptDelegate, OnShow, 1, 0, "OnShow")                                                               \
	M(DELEGATE, FScriptDelegate, OnBeginTooltip, 1, 0, "OnBeginTooltip")                                               \
	M(DELEGATE, FScriptDelegate, OnEndTooltip, 1, 0, "OnEndTooltip")                                                   \
	M(DELEGATE, FScriptDelegate, OnInvalidate, 1, 0, "OnInvalidate")                                                   \
	M(DELEGATE, FScriptDelegate, OnHover, 1, 0, "OnHover")                                                             \
	M(DELEGATE, FScriptDelegate, OnClick, 1, 0, "OnClick")                                                             \
	M(DELEGATE, FScriptDelegate, OnDblClick, 1, 0, "OnDblClick")                                                       \
	M(DELEGATE, FScriptDelegate, OnRightClick, 1, 0, "OnRightClick")                                                   \
	M(DELEGATE, FScriptDelegate, OnMousePressed, 1, 0, "OnMousePressed")                                               \
	M(DELEGATE, FScriptDelegate, OnMouseRelease, 1, 0, "OnMouseRelease")                                               \
	M(DELEGATE, FScriptDelegate, OnChange, 1, 0, "OnChange")                                                           \
	M(DELEGATE, FScriptDelegate, OnMultiSelect, 1, 0, "OnMultiSelect")                                                 \
	M(DELEGATE, FScriptDelegate, OnKeyType, 1, 0, "OnKeyType")                                                         \
	M(DELEGATE, FScriptDelegate, OnKeyEvent, 1, 0, "OnKeyEvent")                                                       \
	M(DELEGATE, FScriptDelegate, OnDesignModeKeyEvent, 1, 0, "OnDesignModeKeyEvent")                                   \
	M(DELEGATE, FScriptDelegate, OnCapturedMouseMove, 1, 0, "OnCapturedMouseMove")                                     \
	M(DELEGATE, FScriptDelegate, OnLoadINI, 1, 0, "OnLoadINI")                                                         \
	M(DELEGATE, FScriptDelegate, OnSaveINI, 1, 0, "OnSaveINI")                                                         \
	M(DELEGATE, FScriptDelegate, OnTimer, 1, 0, "OnTimer")                                                             \
	M(DELEGATE, FScriptDelegate, OnBeginDrag, 1, 0, "OnBeginDrag")                                                     \
	M(DELEGATE, FScriptDelegate, OnEndDrag, 1, 0, "OnEndDrag")                                                         \
	M(DELEGATE, FScriptDelegate, OnDragDrop, 1, 0, "OnDragDrop")                                                       \
	M(DELEGATE, FScriptDelegate, OnDragEnter, 1, 0, "OnDragEnter")                                                     \
	M(DELEGATE, FScriptDelegate, OnDragLeave, 1, 0, "OnDragLeave")                                                     \
	M(DELEGATE, FScriptDelegate, OnDragOver, 1, 0, "OnDragOver")

// The script functions native code calls on a component: the delegates'
// signatures (whose bodies are the defaults an unbound delegate runs) and
// the events called by name.
#define ZR_UGUICOMPONENT_EVENTS(E, P)                                                                                  \
	E(OnArrival, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(BYTE, BYTE, Type, 0, ""))                      \
	E(OnEndAnimation, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(BYTE, BYTE, Type, 0, ""))                 \
	E(OnPreDraw, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))      \
	E(OnDraw, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))         \
	E(OnRender, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas"))                                                       \
	E(OnRendered, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas"))                                                     \
	E(OnActivate, )                                                                                                    \
	E(OnDeActivate, )                                                                                                  \
	E(OnWatch, )                                                                                                       \
	E(OnHitTest, P(FLOAT, FLOAT, MouseX, 0, "") P(FLOAT, FLOAT, MouseY, 0, ""))                                        \
	E(OnMessage, P(STR, FString, Msg, 0, "") P(FLOAT, FLOAT, MsgLife, 0, ""))                                          \
	E(OnHide, )                                                                                                        \
	E(OnShow, )                                                                                                        \
	E(OnBeginTooltip, P(OBJECT, UGUIToolTip*, ReturnValue, CPF_ReturnParm, "GUIToolTip"))                              \
	E(OnEndTooltip, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                   \
	E(OnInvalidate, P(OBJECT, UGUIComponent*, Who, 0, "GUIComponent"))                                                 \
	E(OnHover, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))   \
	E(OnClick, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))   \
	E(OnDblClick, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent")                                                 \
	                  P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                 \
	E(OnRightClick, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent")                                               \
	                    P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                               \
	E(OnMousePressed, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(BOOL, UBOOL, bRepeat, 0, ""))             \
	E(OnMouseRelease, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent"))                                            \
	E(OnChange, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent"))                                                  \
	E(OnMultiSelect, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent"))                                             \
	E(OnKeyType, P(BYTE, BYTE, Key, CPF_OutParameter, "") P(STR, FString, Unicode, CPF_OptionalParameter, "")          \
	                 P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                  \
	E(OnKeyEvent, P(BYTE, BYTE, Key, CPF_OutParameter, "") P(BYTE, BYTE, State, CPF_OutParameter, "")                  \
	                  P(FLOAT, FLOAT, Delta, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                   \
	E(OnDesignModeKeyEvent, P(BYTE, BYTE, Key, 0, "") P(BYTE, BYTE, State, 0, "")                                      \
	                            P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                       \
	E(OnCapturedMouseMove, P(FLOAT, FLOAT, DeltaX, 0, "") P(FLOAT, FLOAT, DeltaY, 0, "")                               \
	                           P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                        \
	E(OnLoadINI, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(STR, FString, Value, 0, ""))                   \
	E(OnSaveINI, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent"))                                                 \
	E(OnTimer, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent"))                                                   \
	E(OnBeginDrag, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent")                                                \
	                   P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                \
	E(OnEndDrag, P(OBJECT, UGUIComponent*, Accepting, 0, "GUIComponent") P(BOOL, UBOOL, bAccepted, 0, ""))             \
	E(OnDragDrop, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent")                                                 \
	                  P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                 \
	E(OnDragEnter, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent"))                                               \
	E(OnDragLeave, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent"))                                               \
	E(OnDragOver, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent"))                                                \
	E(ResolutionChanged, P(INT, INT, ResX, 0, "") P(INT, INT, ResY, 0, ""))                                            \
	E(EndAnimation, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(BYTE, BYTE, Type, 0, ""))                   \
	E(SetFocus, P(OBJECT, UGUIComponent*, Who, 0, "GUIComponent"))                                                     \
	E(MenuStateChange, P(BYTE, BYTE, NewState, 0, ""))                                                                 \
	E(DropStateChange, P(BYTE, BYTE, NewState, 0, ""))                                                                 \
	E(IsMultiSelect, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                  \
	E(NextControl, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent")                                                \
	                   P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                \
	E(PrevControl, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent")                                                \
	                   P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                \
	E(NextPage, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                       \
	E(PrevPage, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                       \
	E(OwnerPage, P(OBJECT, UGUIPage*, ReturnValue, CPF_ReturnParm, "GUIPage"))                                         \
	E(AdditionalDebugString, P(STR, FString, ReturnValue, CPF_ReturnParm, ""))                                         \
	E(Timer, )                                                                                                         \
	E(SetVisibility, P(BOOL, UBOOL, bIsVisible, 0, ""))

class UGUIComponent : public UGUI
{
	// Everything visible in a menu derives from this class, pages included. A component finds its
	// surroundings through pointers that script fills in: MenuOwner for the next level up,
	// ParentPage for its page and the inherited Controller for input and styles. Native code
	// therefore passes the two gates below before it relies on them.
	DECLARE_CLASS(UGUIComponent, UGUI, 0, RIraradede)
public:
	// Rows lie in memory in table order, so inserting, removing or moving one shifts the fields
	// after it, and the script class has to follow. The nameless BITS rows with length zero mark
	// where a run of packed BOOL flags begins and ends; there are three such runs in this table. A
	// new flag belongs inside a run, between its two markers.
	ZR_DECLARE_MEMBERS(ZR_UGUICOMPONENT_MEMBERS)
	UGUIComponent() {}

	// The drawing passes.
	virtual void PreDraw(UCanvas* Canvas);
	// When a container draws a child, this runs only if the child's OnDraw delegate answered
	// false. A script handler that answers true thus replaces the native drawing of that component
	// completely, while OnRendered still follows in either case.
	virtual void Draw(UCanvas* Canvas);
	// Input (hit tests, mouse, keys).
	virtual UBOOL PerformHitTest(INT MouseX, INT MouseY);
	virtual void UpdateBounds();
	// The answer is a component and not a yes or no, so that a container can hand back the child
	// that was hit in place of itself. The point comes in as floats, the way the controller keeps
	// MouseX and MouseY, whereas PerformHitTest takes whole pixels.
	virtual UGUIComponent* UnderCursor(FLOAT MouseX, FLOAT MouseY);
	// A plain component has no children and so never holds focus on behalf of one. Answering null
	// here is what ends a walk down the focus chain: the last component reached before the null is
	// the innermost one.
	virtual UGUIComponent* GetFocused() { return nullptr; }
	// Answers 0 for every argument, the component itself included, because the question is about a
	// child holding the focus. Only a container can answer otherwise.
	virtual UBOOL IsFocusedOn(UGUIComponent* /*Component*/) { return 0; }
	// Takes the movement since the last call and not a position, in the same form as the DeltaX
	// and DeltaY of the OnCapturedMouseMove delegate. Adding it to a stored position is the
	// receiver's task.
	virtual UBOOL MouseMove(INT DeltaX, INT DeltaY);
	// bRepeat separates the first press from the calls that follow while the button is held. An
	// action meant to happen once per click has to check it; the OnMousePressed delegate carries
	// the same flag to script.
	virtual UBOOL MousePressed(UBOOL bRepeat);
	virtual UBOOL MouseReleased();
	virtual UBOOL MouseHover();
	// Key is a reference because the OnKeyType delegate declares it as an out parameter: a handler
	// may change the key, and the caller then goes on with the changed one. The character is a
	// single TCHAR here but travels to script as an optional string.
	virtual UBOOL NativeKeyType(BYTE& Key, TCHAR Unicode);
	// Both Key and State can be rewritten by a handler, matching the two out parameters of
	// OnKeyEvent, while Delta is input only. Callers must pass real variables and read them again
	// afterwards if they use the key further, since the values may no longer be those they sent.
	virtual UBOOL NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta);
	virtual UBOOL PerformDoubleClick();
	// Layout.
	virtual void SetAdjustedDims(FLOAT Width, FLOAT Height, FLOAT Left, FLOAT Top);
	// Size comes first and position second, in the order width, height, left, top, as in
	// SetAdjustedDims. UpdateOffset just below takes position first. All of them are four floats,
	// so a mixed-up call compiles: SetDims(0.5f, 0.25f, 0.1f, 0.2f) means width 0.5, height 0.25,
	// left 0.1 and top 0.2.
	virtual void SetDims(FLOAT Width, FLOAT Height, FLOAT Left, FLOAT Top);
	virtual void CloneDims(UGUIComponent* Other);
	virtual UBOOL IsAnimating();
	virtual UBOOL SpecialHit(UBOOL bForce);
	// Who names the component concerned, which need not be the receiver, so the call can travel
	// through a tree while keeping its subject. The OnInvalidate delegate passes the same argument
	// on to script.
	virtual void NativeInvalidate(UGUIComponent* Who);
	// Position comes before size here (X, Y, W, H), the reverse of SetDims and SetAdjustedDims.
	// Check the order when moving values between these calls.
	virtual void UpdateOffset(FLOAT PosX, FLOAT PosY, FLOAT PosW, FLOAT PosH);
	// Works on the list it is given and not on the receiver's own children, so a container can
	// arrange just some of its controls. The array is passed by reference and holds plain
	// pointers, which gives the call no ownership of the components. Col is a number of columns
	// and ColSpace the spacing that goes with them.
	virtual void AutoPosition(TArray<UGUIComponent*>& Components, FLOAT PosL, FLOAT PosT, FLOAT PosR, FLOAT PosB,
	                          INT Col, FLOAT ColSpace);
	// Takes a Frame component for reference in addition to the four side values, which keep the
	// left, upper, right, lower order of AutoPosition. The list and column arguments mean the same
	// in both calls.
	virtual void AutoPositionOn(TArray<UGUIComponent*>& Components, UGUIComponent* Frame, FLOAT LeftPerc,
	                            FLOAT UpperPerc, FLOAT RightPerc, FLOAT LowerPerc, INT Col, FLOAT ColSpace);
	// The size comes as whole pixels, width first, matching the ResX and ResY of the
	// ResolutionChanged event. Containers override it, because a change of resolution concerns a
	// whole tree and not only the component that hears of it first.
	virtual void NotifyResolutionChange(INT NewX, INT NewY);
	virtual void ResetCounter();

	// Pixels of a position or size value (-1: the field itself), and a
	// pixel value as this component's fraction.
	FLOAT ActualLeft(FLOAT Val = -1.f, UBOOL bAbsolute = 0);
	// Minus one is a marker for "no value given", so passing -1 and leaving the argument out are
	// the same call. ActualTop() converts the component's own WinTop, while ActualTop(0.25f)
	// converts 0.25 by the same rules. A real value of exactly -1 therefore cannot be converted
	// through the parameter.
	FLOAT ActualTop(FLOAT Val = -1.f, UBOOL bAbsolute = 0);
	// Width and height share one private rule, ActualSize, told apart by an axis number: 0 for the
	// horizontal and 1 for the vertical. Left and top share ActualPosition in the same way, so a
	// change to either rule reaches both axes.
	FLOAT ActualWidth(FLOAT Val = -1.f, UBOOL bAbsolute = 0);
	FLOAT ActualHeight(FLOAT Val = -1.f, UBOOL bAbsolute = 0);
	// Runs the opposite way to ActualLeft: pixels go in and a fraction comes out. The second
	// parameter sits in the same place and has the same type as bAbsolute of the Actual functions
	// but is a different switch, so an argument cannot be carried over from one family to the
	// other unchanged.
	FLOAT RelativeLeft(FLOAT Val = -1.f, UBOOL bForce = 0);
	FLOAT RelativeTop(FLOAT Val = -1.f, UBOOL bForce = 0);
	FLOAT RelativeWidth(FLOAT Val = -1.f, UBOOL bForce = 0);
	FLOAT RelativeHeight(FLOAT Val = -1.f, UBOOL bForce = 0);
	// "Owner->Child" up to the page (its name left out), at most 1024
	// characters.
	FString GetMenuPath();
	// Whether the layout and drawing gate lets the component through: a
	// canvas, a controller, a style when it needs one, an owner or being a
	// page.
	UBOOL PassesDrawGate(UCanvas* Canvas);
	// The input gate: a controller, and an owner or being a page.
	UBOOL PassesInputGate();
	// The owner walk's limit: one warning per component that meets it.
	void WarnDepth(const TCHAR* Where);

	// Script natives.
	void execActualWidth(FFrame& Stack, void* Result);
	void execActualHeight(FFrame& Stack, void* Result);
	void execActualLeft(FFrame& Stack, void* Result);
	void execActualTop(FFrame& Stack, void* Result);
	void execRelativeWidth(FFrame& Stack, void* Result);
	void execRelativeHeight(FFrame& Stack, void* Result);
	void execRelativeLeft(FFrame& Stack, void* Result);
	void execRelativeTop(FFrame& Stack, void* Result);
	void execAutoPosition(FFrame& Stack, void* Result);
	void execAutoPositionOn(FFrame& Stack, void* Result);
	void execUpdateOffset(FFrame& Stack, void* Result);
	void execGetMenuPath(FFrame& Stack, void* Result);
	// Unlike the layout natives around it, this one has no plain C++ method beside it in the
	// class; the exec function is the only form declared.
	void execPlayerOwner(FFrame& Stack, void* Result);
	// A component carries a single set of timer fields (bTimerLoops, TimerRemaining, TimerPeriod),
	// so it can have one timer at a time, and setting it again replaces the earlier one. The page
	// lists the components that have timers in TimedComponents and serves them from UpdateTimers,
	// so a timer works only for a component whose page is being updated.
	void execSetTimer(FFrame& Stack, void* Result);
	// The counterpart of execSetTimer. The timer's state is split between the component's fields
	// and the page's TimedComponents list, so both sides have to agree after the timer has ended.
	void execKillTimer(FFrame& Stack, void* Result);
	void execSpecialHit(FFrame& Stack, void* Result);

private:
	// One axis of the pixel and fraction rules (0 left, 1 top).
	FLOAT ActualPosition(INT Axis, FLOAT Val, UBOOL bAbsolute, INT Depth);
	// Depth counts the owners already visited. A size can depend on the owner's size, and that one
	// on the next owner's, so the calculation climbs MenuOwner; script may have linked the owners
	// in a loop, and the count is what ends the climb at GUI_MAX_DEPTH. The public wrappers have
	// no such parameter, so outside callers cannot start part of the way up.
	FLOAT ActualSize(INT Axis, FLOAT Val, UBOOL bAbsolute, INT Depth);
	// Has no Depth parameter, unlike the two Actual functions: the count of visited owners is
	// carried by those alone. If this function ever climbs the owners by itself, it needs the same
	// limit.
	FLOAT RelativePosition(INT Axis, FLOAT Val, UBOOL bForce);
	FLOAT RelativeSize(INT Axis, FLOAT Val, UBOOL bForce);
	// One animation queue (MoveFrames or ResizeFrames) for a frame.
	void Animate(TArray<FVector>& Frames, FLOAT& X, FLOAT& Y, BYTE Type, UBOOL bPosition);
	// Private members are closed even to derived classes, so a container needs this to use the
	// axis rules and the animation step on its children as well as on itself. Friendship is not
	// inherited: classes derived from UGUIMultiComponent do not get this access.
	friend class UGUIMultiComponent;
	// Receives the same access to the private layout and animation functions. A change to one of
	// their signatures can therefore reach code outside the two component classes.
	friend struct FGUIAccess;
};
// A delegate needs a row in both tables: the member row is the field that holds the script
// binding, and the event row gives the parameters and the default body run when nothing is bound.
// The rows from ResolutionChanged on have no such field and are called by name alone. OnTimer and
// Timer show the difference: the first is a bindable delegate, the second a plain event.
ZR_MEMBER_TABLE(UGUIComponent, ZR_UGUICOMPONENT_MEMBERS, ZR_UGUICOMPONENT_EVENTS)

/*-----------------------------------------------------------------------------
    UGUIMultiComponent: a component with children.
-----------------------------------------------------------------------------*/

#define ZR_UGUIMULTICOMPONENT_MEMBERS(M)                                                                               \
	M(ARRAY, TArrayNoInit<UGUIComponent*>, Controls, 1, 0, "object:GUIComponent")                                      \
	M(OBJECT, UGUIComponent*, FocusedChild, 1, 0, "GUIComponent")                                                      \
	M(ARRAY, TArrayNoInit<UGUIComponent*>, TabComponents, 1, 0, "object:GUIComponent")                                 \
	M(INT, INT, ControlCount, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bOldStyleMenus, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bPresetControls, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bDrawFocusedLast, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bAlwaysCollectControls, 1, 0, "")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")

class UGUIMultiComponent : public UGUIComponent
{
	DECLARE_CLASS(UGUIMultiComponent, UGUIComponent, 0, RIraradede)
public:
	// The child arrays hold object pointers and belong in the table for more than script's sake:
	// Unreal's garbage collector finds references through registered properties. A child kept only
	// in a plain C++ pointer would not count as referenced and could be collected while still in
	// use.
	ZR_DECLARE_MEMBERS(ZR_UGUIMULTICOMPONENT_MEMBERS)
	UGUIMultiComponent() {}

	// Gathers the children and sorts them with bRemap false, so DrawWeight decides first. The
	// order matters for what is seen: a component drawn later covers those drawn before it. It is
	// virtual, and script can start it through the exec function further down.
	virtual void InitializeControls();
	// Sorts with bRemap true, so TabOrder decides first and the result is the sequence in which
	// the keyboard steps through the controls. It uses the same Compare as InitializeControls and
	// so has to set the static switch for itself; relying on the value left by the last sort would
	// give the wrong order.
	virtual void RemapComponents();

	// Extends the first pass from the component to its tree through PreDrawControls. Containers
	// can contain containers, so the call goes down level by level, and the depth guard at the end
	// of the class keeps a looping child list from recursing without end.
	void PreDraw(UCanvas* Canvas) override;
	// Takes the drawing down to the children through DrawControls. What the container draws before
	// that call lies behind its children, and what it draws after it would cover them.
	void Draw(UCanvas* Canvas) override;
	UBOOL PerformHitTest(INT MouseX, INT MouseY) override;
	UGUIComponent* UnderCursor(FLOAT MouseX, FLOAT MouseY) override;
	// Answers the direct child that holds the focus, which may itself be a container. To find the
	// innermost control, repeat the call until it answers null, and count the steps, since links
	// set by script may form a loop.
	UGUIComponent* GetFocused() override { return FocusedChild; }
	UBOOL IsFocusedOn(UGUIComponent* Component) override;
	UBOOL MousePressed(UBOOL bRepeat) override;
	UBOOL MouseReleased() override;
	// Key is passed on as the same reference, so a change made by a child's handler is seen by the
	// container and by its own caller as well. Copying it into a local variable on the way down
	// would lose that change.
	UBOOL NativeKeyType(BYTE& Key, TCHAR Unicode) override;
	UBOOL NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta) override;
	// bForce and the answer have the same form as in the base class, so a caller need not know
	// whether it holds a single control or a container.
	UBOOL SpecialHit(UBOOL bForce) override;
	void NativeInvalidate(UGUIComponent* Who) override;
	void NotifyResolutionChange(INT NewX, INT NewY) override;
	void ResetCounter() override;

	// Not virtual: a derived container changes the pass by overriding PreDraw and can still call
	// this for its children. It runs before DrawControls in a frame, so that sizes and positions
	// settled in the first pass are ready when drawing starts.
	void PreDrawControls(UCanvas* Canvas);
	// Each child is drawn through DrawChild, so a colour, font, pen position or render style set
	// by one child is undone before the next begins. Clip and origin lie outside the saved state;
	// a child that changes them and does not put them back affects the siblings drawn after it.
	void DrawControls(UCanvas* Canvas);
	// One child's drawing: its canvas state saved, OnDraw (its Draw when
	// OnDraw answers false), OnRendered, the state restored.
	static void DrawChild(UGUIComponent* Child, UCanvas* Canvas);
	// The ordering of two children for the sort (negative: A first).
	static FLOAT Compare(UGUIComponent* A, UGUIComponent* B);
	// The key order of Compare: false draw weight first (InitializeControls),
	// true tab order first (RemapComponents).
	static UBOOL bRemap;

	// Lets script ask for the sort again after it has changed draw weights or added controls,
	// since changing those fields does not reorder the array by itself.
	void execInitializeControls(FFrame& Stack, void* Result);
	void execRemapComponents(FFrame& Stack, void* Result);
	// Declared only as a native, with no C++ method of the same purpose beside it in this class.
	void execFindComponentIndex(FFrame& Stack, void* Result);

private:
	// The recursion through the tree, bounded by GUI_MAX_DEPTH.
	UBOOL EnterTree();
	// Must run once for each EnterTree that answered true, on every way out of the function, early
	// returns included. A forgotten call would leave the depth count too high, and later walks
	// would be cut short although the tree is shallow. After an EnterTree that answered false
	// there is nothing to leave.
	void LeaveTree();
};
// Containers declare no script events of their own; what they call on a child comes from the
// component's event table, which they inherit.
ZR_MEMBER_TABLE(UGUIMultiComponent, ZR_UGUIMULTICOMPONENT_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    UGUIPage: the top-level component of a menu.
-----------------------------------------------------------------------------*/

// bPersistent and bRestorable are script's.
#define ZR_UGUIPAGE_MEMBERS(M)                                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bShowThrough, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bPersistent, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bRestorable, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bCaptureInput, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bShowLevel, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bNoResolutionNotify, 1, 0, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UMaterial*, PageImage, 1, 0, "Engine.Material")                                                          \
	M(STRUCT, FColor, PageImageColor, 1, 0, "Color")                                                                   \
	M(ARRAY, TArrayNoInit<UGUIComponent*>, TimedComponents, 1, 0, "object:GUIComponent")                               \
	M(BYTE, BYTE, PageImageStyle, 1, 0, "")                                                                            \
	M(STRUCT, FColor, MenuColor, 1, 0, "Color")

class UGUIPage : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUIPage, UGUIMultiComponent, 0, RIraradede)
public:
	// TimedComponents is the list that UpdateTimers walks. A script handler called from that walk
	// may set or kill timers and so change the array in the middle of it, which any change to the
	// walk has to allow for. The flags form one run of their own and do not continue the flags of
	// the base classes.
	ZR_DECLARE_MEMBERS(ZR_UGUIPAGE_MEMBERS)
	UGUIPage() {}

	// The timers of the page's components for one frame of DeltaTime.
	void UpdateTimers(FLOAT DeltaTime);

	// The page image behind the children; keys swallowed, Escape closes
	// the menu; the page counts as under the cursor while it captures input.
	void Draw(UCanvas* Canvas) override;
	// The controller asks the active page first and then goes down the stack. A page that captures
	// input answers itself where none of its children is hit, and this non-null answer ends the
	// search, so the pages beneath it do not receive the pointer.
	UGUIComponent* UnderCursor(FLOAT MouseX, FLOAT MouseY) override;
	UBOOL MousePressed(UBOOL bRepeat) override;
	UBOOL MouseReleased() override;
	UBOOL MouseHover() override;
	// Key and State stay references here too, so a key changed by a child's handler is the one the
	// page then judges.
	UBOOL NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta) override;
};
ZR_MEMBER_TABLE(UGUIPage, ZR_UGUIPAGE_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Styles and fonts.
-----------------------------------------------------------------------------*/

#define ZR_UGUISTYLES_MEMBERS(M)                                                                                       \
	M(STR, FStringNoInit, KeyText, 1, 0, "")                                                                           \
	M(STR, FStringNoInit, AltKeyTexts, 2, 0, "")                                                                       \
	M(OBJECT, UGUIFont*, Fonts, 15, 0, "GUIFont")                                                                      \
	M(STRUCT, FColor, TextColors, 5, 0, "Color")                                                                       \
	M(STRUCT, FColor, BackColors, 5, 0, "Color")                                                                       \
	M(STRUCT, FColor, ImageColors, 5, 0, "Color")                                                                      \
	M(BYTE, BYTE, RenderStyles, 5, 0, "")                                                                              \
	M(OBJECT, UMaterial*, Images, 5, 0, "Engine.Material")                                                             \
	M(BYTE, BYTE, ImageModes, 5, 0, "")                                                                                \
	M(FLOAT, FLOAT, ImageWidths, 5, 0, "")                                                                             \
	M(FLOAT, FLOAT, ImageHeights, 5, 0, "")                                                                            \
	M(INT, INT, BorderInsets, 4, 0, "")                                                                                \
	M(DELEGATE, FScriptDelegate, OnDraw, 1, 0, "OnDraw")                                                               \
	M(DELEGATE, FScriptDelegate, OnDrawText, 1, 0, "OnDrawText")

#define ZR_GUI_BOX_PARMS(P)                                                                                            \
	P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas") P(BYTE, BYTE, MenuState, 0, "") P(FLOAT, FLOAT, Left, 0, "")       \
	    P(FLOAT, FLOAT, Top, 0, "") P(FLOAT, FLOAT, Width, 0, "") P(FLOAT, FLOAT, Height, 0, "")
#define ZR_UGUISTYLES_EVENTS(E, P)                                                                                     \
	E(OnDraw, ZR_GUI_BOX_PARMS(P) P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                     \
	E(OnDrawText, ZR_GUI_BOX_PARMS(P) P(BYTE, BYTE, Justification, 0, "") P(STR, FString, Text, 0, "")                 \
	                  P(BYTE, BYTE, FontSize, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

// How Draw fits a state's image into the box.
enum EImageMode
{
	// Styles store these numbers as bytes, one per menu state, in ImageModes, so the numbering is
	// part of the stored data and has to stay as it is. A zeroed byte means this mode.
	IMGM_Normal = 0,     // the image's size at the top-left corner
	IMGM_Stretched = 1,  // stretched over the box
	// Differs from IMGM_Stretched and IMGM_Bound in what gives way: here the image's scale changes
	// to suit the box, while IMGM_Bound keeps the scale and loses whatever does not fit.
	IMGM_ScaleBound = 2, // scaled into the box
	IMGM_Bound = 3,      // at its own scale, cut to the box
	IMGM_Justified = 4,  // centred
	// Holds number 5 and so keeps IMGM_Tiled at 6; taking the entry out would turn stored bytes of
	// 6 into an unknown mode.
	IMGM_PartialScaled = 5,
	IMGM_Tiled = 6, // repeated over the box
};

// A look shared by components: each one only points at its style, so changing a style changes
// every component that uses it. The per-state arrays have one entry for each EMenuState value, so
// a disabled component (state 4) reads the fifth colour, image and mode. A style is not part of
// the component tree and has no owner or position; the box to draw in comes with each call.
class UGUIStyles : public UGUI
{
	DECLARE_CLASS(UGUIStyles, UGUI, 0, RIraradede)
public:
	// Fonts has 15 entries because it covers 3 font sizes in each of 5 states, while colours,
	// images, modes and image sizes depend on the state alone and have 5. BorderInsets has four
	// values that serve every state alike.
	ZR_DECLARE_MEMBERS(ZR_UGUISTYLES_MEMBERS)
	UGUIStyles() {}

	// The box is given as left, top, width, height, which is not the order of SetDims. MenuState
	// is a plain byte and can come from script with any value up to 255, so it has to be below
	// MS_MAX before it indexes the arrays. The OnDraw delegate receives the same six arguments,
	// and its boolean answer lets script take over the drawing.
	void Draw(UCanvas* Canvas, BYTE MenuState, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height);
	// Takes the box of Draw and adds Justification, the text and FontSize, in the order of the
	// OnDrawText delegate. Two of these bytes are easily swapped: Justification stands before the
	// text and FontSize after it. The text is only a pointer here and becomes a string when it
	// goes to script, so it must stay valid for the length of the call.
	void DrawText(UCanvas* Canvas, BYTE MenuState, FLOAT Left, FLOAT Top, FLOAT Width, FLOAT Height,
	              BYTE Justification, const TCHAR* Text, BYTE FontSize);
	// Writes the measured width to XL and the height to YL. The state is needed even though
	// nothing is drawn, because each state can have its own font: the same text may be wider when
	// focused than when normal, and a layout measured in one state need not fit another.
	void TextSize(UCanvas* Canvas, BYTE MenuState, const TCHAR* Text, FLOAT& XL, FLOAT& YL, BYTE FontSize);
	// The font object of a size and state, or none (sizes above 2 and
	// states above 4 have none).
	UGUIFont* FontAt(BYTE FontSize, BYTE MenuState) const;

	// Script can call this from its own OnDraw handler to get the native drawing, so what is
	// shared between the two must not assume that it is entered only once per box.
	void execDraw(FFrame& Stack, void* Result);
	void execDrawText(FFrame& Stack, void* Result);
	void execTextSize(FFrame& Stack, void* Result);
};
// The style's OnDraw has the name of the component's delegate but not its parameters: this one
// gets a state and a box after the canvas, the component's gets the canvas alone. A handler
// written for one cannot be bound to the other.
ZR_MEMBER_TABLE(UGUIStyles, ZR_UGUISTYLES_MEMBERS, ZR_UGUISTYLES_EVENTS)

#define ZR_UGUIFONT_MEMBERS(M)                                                                                         \
	M(STR, FStringNoInit, KeyText, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bFirstFontOnly, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bScaledFont, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, BaseWidth, 1, 0, "")                                                                                   \
	M(INT, INT, ScaleAboveWidth, 1, 0, "")                                                                             \
	M(ARRAY, TArrayNoInit<FString>, FontNames, 1, 0, "string")                                                         \
	M(ARRAY, TArrayNoInit<UFont*>, LoadedFonts, 1, CPF_Transient, "object:Engine.Font")

// GetFont is a native that native code calls by name, so that a script
// subclass can replace it.
#define ZR_UGUIFONT_EVENTS(E, P)                                                                                       \
	E(GetFont, P(INT, INT, XRes, 0, "") P(OBJECT, UFont*, ReturnValue, CPF_ReturnParm, "Engine.Font"))

class UGUIFont : public UGUI
{
	DECLARE_CLASS(UGUIFont, UGUI, 0, RIraradede)
public:
	// FontNames is what a font is configured with, and LoadedFonts keeps the engine fonts loaded
	// from those names. The second array is marked transient, so it is not saved with the object
	// and is filled again as fonts are first asked for; an empty array therefore means "not loaded
	// yet" and not "no fonts".
	ZR_DECLARE_MEMBERS(ZR_UGUIFONT_MEMBERS)
	UGUIFont() {}

	// The engine font for a canvas XRes pixels wide, loaded on first use
	// and given the scale for that width; none when it cannot be loaded.
	UFont* GetFont(INT XRes);

	// This is where the GetFont event arrives when no script subclass replaces it. It must go on
	// to the C++ GetFont and not raise the event again, or the two would call each other without
	// end. Native code that calls the C++ method directly passes over a script replacement.
	void execGetFont(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(UGUIFont, ZR_UGUIFONT_MEMBERS, ZR_UGUIFONT_EVENTS)

/*-----------------------------------------------------------------------------
    The controller's fields.
-----------------------------------------------------------------------------*/

struct FProfileStruct
{
	// Identifies the measurement: Profile is called with the same name to start it and to end it,
	// so a name can have only one measurement running at a time.
	FStringNoInit TimerName;
	// The clock reading taken when the measurement starts. The call that ends it needs this value
	// to work out the elapsed time.
	FLOAT StartTime;
};
// This struct's fields are written out by hand and not expanded from the table, so the two lists
// have to be kept equal: same fields, same types, same order. A field added to only one of them
// would make script read the wrong place in memory.
#define ZR_FPROFILESTRUCT_MEMBERS(M) M(STR, FStringNoInit, TimerName, 1, 0, "") M(FLOAT, FLOAT, StartTime, 1, 0, "")
// Registers the layout under the struct's name, which is what lets the controller's table describe
// its Profilers array as "struct:ProfileStruct".
ZR_STRUCT_TABLE(FProfileStruct, ZR_FPROFILESTRUCT_MEMBERS)
ZR_DECLARE_RELOCATABLE(FProfileStruct)

struct FDesignModeHint
{
	// One line of the design mode's help is a pair: the key as shown to the user and the text that
	// explains it.
	FStringNoInit KeyLabel;
	FStringNoInit HelpText;
};
// Lists the two fields in the order they are declared above. Both are strings, so exchanging the
// rows would still compile, and script would then see the key label and the help text swapped.
#define ZR_FDESIGNMODEHINT_MEMBERS(M) M(STR, FStringNoInit, KeyLabel, 1, 0, "") M(STR, FStringNoInit, HelpText, 1, 0, "")
ZR_STRUCT_TABLE(FDesignModeHint, ZR_FDESIGNMODEHINT_MEMBERS)
ZR_DECLARE_RELOCATABLE(FDesignModeHint)

// Formats into Out, which holds Capacity characters (the terminator
// included); answers the characters written, what does not fit is cut. The
// design overlay formats each of its lines into GUI_OVERLAY_LINE characters.
enum
{
	// Counts characters and not bytes, terminator included, so a line can show at most 2047
	// characters. Buffers are declared with this size and pass the same number as Capacity; giving
	// the byte size in its place would allow writing past the end wherever TCHAR is wider than one
	// byte.
	GUI_OVERLAY_LINE = 2048
};
// Capacity comes before the buffer, the reverse of the snprintf order. The arguments are taken by
// reference and only have to live until the call returns.
template <typename... A> inline INT GUIappSprintf(INT Capacity, TCHAR* Out, TFmt<A...> Format, const A&... Args)
{
	// With no buffer or no room the answer is 0 and nothing at all is written, not even a
	// terminator. A caller that may pass a capacity of 0 must not read Out afterwards, as it still
	// holds its old contents.
	if (!Out || Capacity <= 0)
		return 0;
	// With Capacity 8 and a text that comes to ten characters, Out ends up with the first seven
	// and the terminator. Cutting is not reported as an error, so a caller that needs the whole
	// text must give enough room beforehand.
	return appFormatTo(Out, Capacity, Format, Args...);
}

// The design mode's property window: an interface only; nothing here
// makes one (Reserved is its one field, unused natively).
#define ZR_UPROPERTYMANAGERBASE_MEMBERS(M) M(INT, INT, Reserved, 1, 0, "") M(NATIVE, INT, ReservedPad, 1, 0, "")

// A set of hooks for a property editor that design mode can talk to through the controller's
// PropertyManager field. The methods have empty bodies and are not pure virtual, because a class
// registered with the object system must be constructible. With this base class as the manager,
// every request is ignored and every question is answered with zero or null.
class UPropertyManagerBase : public UObject
{
	DECLARE_CLASS(UPropertyManagerBase, UObject, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UPROPERTYMANAGERBASE_MEMBERS)
	UPropertyManagerBase() {}
	virtual void SetParent(UGUIController* /*Controller*/) {}
	// Takes the address of an object pointer and not the object, so an implementation can follow a
	// later change of the selection. That also means the pointer variable itself has to outlive
	// its use.
	virtual void SetCurrent(UObject** /*Current*/) {}
	// Windows are handed over as void*, which keeps the platform's window types out of this header
	// and out of everything that includes it. Caller and implementation have to agree on the real
	// type, since the compiler cannot check it.
	virtual void SetWindow(void* /*Window*/) {}
	virtual void Show(UBOOL /*bShow*/) {}
	// Stays 0 whatever Show was told, because this class keeps no visibility state. An override of
	// Show needs an override of this method with it.
	virtual UBOOL IsVisible() { return 0; }
	// Null here and in the two methods below means that there is no such object. Callers have to
	// expect it, as it is the regular answer of this base class.
	virtual void* GetSnoop() { return nullptr; }
	virtual void* GetHook() { return nullptr; }
	virtual void* GetWindow() { return nullptr; }
};
ZR_MEMBER_TABLE(UPropertyManagerBase, ZR_UPROPERTYMANAGERBASE_MEMBERS, ZR_NO_EVENTS)

// The bools bDesignHints, bHighlightCurrent, bCurMenuInitialized,
// bSnapCursor, bModAuthor and bForceMouseCheck are script's.
#define ZR_UGUICONTROLLER_MEMBERS(M)                                                                                   \
	M(ARRAY, TArrayNoInit<FProfileStruct>, Profilers, 1, 0, "struct:ProfileStruct")                                    \
	M(FLOAT, FLOAT, CursorBounds, 4, 0, "")                                                                            \
	M(ARRAY, TArrayNoInit<FVector>, CursorHotSpots, 1, 0, "struct:Vector")                                             \
	M(ARRAY, TArrayNoInit<UGUIPage*>, MenuStack, 1, 0, "object:GUIPage")                                               \
	M(ARRAY, TArrayNoInit<UGUIPage*>, RetainedPages, 1, 0, "object:GUIPage")                                           \
	M(ARRAY, TArrayNoInit<UGUIFont*>, FontList, 1, 0, "object:GUIFont")                                                \
	M(ARRAY, TArrayNoInit<UGUIStyles*>, StyleList, 1, 0, "object:GUIStyles")                                           \
	M(ARRAY, TArrayNoInit<UMaterial*>, CursorImages, 1, 0, "object:Engine.Material")                                   \
	M(ARRAY, TArrayNoInit<FDesignModeHint>, DesignModeHints, 1, 0, "struct:DesignModeHint")                            \
	M(FLOAT, FLOAT, PointerSpeed, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, MouseX, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, MouseY, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, LastMouseX, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, LastMouseY, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, DblClickWindow, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, LastClickTime, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, RepeatInterval, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, RepeatDelta, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, RepeatCountdown, 1, 0, "")                                                                         \
	M(FLOAT, FLOAT, PulseLevel, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, FastPulseLevel, 1, 0, "")                                                                          \
	M(INT, INT, FastPulseDirection, 1, 0, "")                                                                          \
	M(INT, INT, ResX, 1, 0, "")                                                                                        \
	M(INT, INT, ResY, 1, 0, "")                                                                                        \
	M(INT, INT, LastClickX, 1, 0, "")                                                                                  \
	M(INT, INT, LastClickY, 1, 0, "")                                                                                  \
	M(INT, INT, PulseDirection, 1, 0, "")                                                                              \
	M(OBJECT, UPropertyManagerBase*, PropertyManager, 1, 0, "PropertyManagerBase")                                     \
	M(OBJECT, USound*, HoverSound, 1, 0, "Engine.Sound")                                                               \
	M(OBJECT, USound*, SoundKind1, 1, 0, "Engine.Sound")                                                               \
	M(OBJECT, USound*, SoundKind2, 1, 0, "Engine.Sound")                                                               \
	M(OBJECT, USound*, SoundKind3, 1, 0, "Engine.Sound")                                                               \
	M(OBJECT, USound*, SoundKind4, 1, 0, "Engine.Sound")                                                               \
	M(OBJECT, USound*, SoundKind5, 1, 0, "Engine.Sound")                                                               \
	M(OBJECT, USound*, SoundKind6, 1, 0, "Engine.Sound")                                                               \
	M(OBJECT, UGUIPage*, ActivePage, 1, 0, "GUIPage")                                                                  \
	M(OBJECT, UGUIComponent*, FocusedControl, 1, 0, "GUIComponent")                                                    \
	M(OBJECT, UGUIComponent*, ActiveControl, 1, 0, "GUIComponent")                                                     \
	M(OBJECT, UGUIComponent*, MoveControl, 1, 0, "GUIComponent")                                                       \
	M(OBJECT, UGUIComponent*, DropSource, 1, 0, "GUIComponent")                                                        \
	M(OBJECT, UGUIComponent*, DropTarget, 1, 0, "GUIComponent")                                                        \
	M(OBJECT, UGUIContextMenu*, ContextMenu, 1, 0, "GUIContextMenu")                                                   \
	M(OBJECT, UGUIToolTip*, ToolTip, 1, 0, "GUIToolTip")                                                               \
	M(OBJECT, UMaterial*, HighlightFrame, 1, 0, "Engine.Material")                                                     \
	M(STR, FStringNoInit, HoldLevelText, 1, 0, "")                                                                     \
	M(STR, FStringNoInit, DesignerClass, 1, 0, "")                                                                     \
	M(BYTE, BYTE, RepeatKey, 1, 0, "")                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bIgnoreNextRelease, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bShiftDown, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bAltDown, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bCtrlDown, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bDimInactivePages, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bMuteSounds, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bDesignHints, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bHighlightCurrent, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bCurMenuInitialized, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bDesignKeys, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bSnapCursor, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bDesignOverlay, 1, CPF_Config, "")                                                               \
	M(BOOL, BITFIELD, bDesignMouse, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bDesignDetails, 1, CPF_Config, "")                                                               \
	M(BOOL, BITFIELD, bDesignPaths, 1, CPF_Config, "")                                                                 \
	M(BOOL, BITFIELD, bModAuthor, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bMouseEnabled, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bRecheckHover, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bIgnoreUntilPress, 1, 0, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, RenderDelta, 1, 0, "")                                                                             \
	M(BYTE, BYTE, KeyState, 256, 0, "")                                                                                \
	M(DELEGATE, FScriptDelegate, OnNeedRawKeyPress, 1, 0, "OnNeedRawKeyPress")

// GetStyle and GetMenuFont are natives that native code calls by name, so
// that a script subclass can replace them. OpenMenu and CloseMenu are the
// engine's calls (the generated script gives them bodies).
#define ZR_UGUICONTROLLER_EVENTS(E, P)                                                                                 \
	E(OnNeedRawKeyPress, P(BYTE, BYTE, NewKey, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                 \
	E(CanShowHints, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                   \
	E(GetStyle, P(STR, FString, StyleName, 0, "") P(BYTE, BYTE, FontSize, CPF_OutParameter, "")                        \
	                P(OBJECT, UGUIStyles*, ReturnValue, CPF_ReturnParm, "GUIStyles"))                              \
	E(GetMenuFont, P(STR, FString, FontName, 0, "") P(OBJECT, UGUIFont*, ReturnValue, CPF_ReturnParm, "GUIFont"))      \
	E(MoveFocused, P(OBJECT, UGUIComponent*, C, 0, "GUIComponent") P(INT, INT, bmLeft, 0, "")                          \
	                   P(INT, INT, bmTop, 0, "") P(INT, INT, bmWidth, 0, "") P(INT, INT, bmHeight, 0, "")          \
	                       P(FLOAT, FLOAT, ClipX, 0, "") P(FLOAT, FLOAT, ClipY, 0, "") P(FLOAT, FLOAT, Val, 0, ""))  \
	E(OpenMenu, P(STR, FString, MenuClass, 0, "") P(STR, FString, Param1, CPF_OptionalParameter, "")                   \
	                P(STR, FString, Param2, CPF_OptionalParameter, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, "")) \
	E(CloseMenu, P(BOOL, UBOOL, bCancelled, CPF_OptionalParameter, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

class UGUIController : public UBaseGUIController
{
	// CLASS_Config makes the engine exchange the CPF_Config rows with the configuration file.
	// Three flags of the table carry that mark: bDesignOverlay, bDesignDetails and bDesignPaths.
	// The other members start from the class defaults in each run. A further setting that should
	// persist needs the flag in its own row.
	DECLARE_CLASS(UGUIController, UBaseGUIController, CLASS_Config, RIraradede)
public:
	// Holds the state that the whole interface shares: the page stack, the pointer, the pressed
	// keys and the current controls. FocusedControl, ActiveControl, MoveControl, DropSource and
	// DropTarget point into the page trees and own nothing, so closing a page has to be reflected
	// in them. KeyState has 256 entries, so a key code, being a byte from 0 to 255, always indexes
	// inside it.
	ZR_DECLARE_MEMBERS(ZR_UGUICONTROLLER_MEMBERS)
	UGUIController() {}

	// The interaction's hooks: routing (ZrGUIControllerInput.cpp), the tick
	// and the two render passes (ZrGUIControllerFrame.cpp).
	void NativeMessage(const FString /*Msg*/, FLOAT /*MsgLife*/) override {}
	// Has the same parameters as the component's method of this name, so the event can be handed
	// on without conversion. The controller does not derive from UGUIComponent, however: this
	// overrides the engine's base controller.
	UBOOL NativeKeyType(BYTE& Key, TCHAR Unicode) override;
	// The byte called Action here is the one the components call State. It tells press, hold and
	// release apart, and GetKeyStateName turns it into readable text. Key and Action are
	// references and may come back changed.
	UBOOL NativeKeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) override;
	// Gives the interface its only measure of time: the length of the frame, which page timers
	// need for UpdateTimers and which a held key needs to repeat at an even rate at different
	// frame rates.
	void NativeTick(FLOAT DeltaTime) override;
	// In Unreal's interactions this pass comes before the world is drawn and NativePostRender
	// after it. Anything drawn here can be covered by the world; menus meant to lie on top belong
	// to the later pass.
	void NativePreRender(UCanvas* Canvas) override;
	void NativePostRender(UCanvas* Canvas) override;
	void ResolutionChanged(INT NewResX, INT NewResY) override;
	void ResetInput() override;
	// Hover and drag-over tracking after the pointer moved; the left
	// button's press (or hold) and release.
	virtual void LookUnderCursor(FLOAT DeltaX, FLOAT DeltaY);
	// Shares its name and parameter with the component's method but is a separate virtual: the
	// controller picks the component that the press concerns, and the component then reacts to it.
	// bRepeat is set while the button is held down.
	virtual UBOOL MousePressed(UBOOL bRepeat);
	virtual UBOOL MouseReleased();
	// The designer's reset, then the object's own.
	void Destroy() override;

	// The pointer in window pixels (its own position full screen, the
	// window's otherwise); nothing written without a viewport.
	void GetCursorPos(INT& X, INT& Y);
	// The component under a point: the active page's first, then the
	// other pages from the top down.
	UGUIComponent* UnderCursor(FLOAT X, FLOAT Y);
	// Whether the pointer moved more than |Distance| on an axis since the
	// last frame's pointer update.
	UBOOL HasMouseMoved(FLOAT Distance = 0.f);
	// The interface sound of a kind (1-6 the sound kinds, 7 the hover
	// sound; anything else none).
	void PlayComponentSound(BYTE SoundKind);
	// Takes the sound itself, where PlayComponentSound takes a number and looks the sound up
	// first: kind 3 gives SoundKind3 and kind 7 gives HoverSound. A number outside 1 to 7 selects
	// no sound, so a null sound has to be expected where the two meet.
	void PlayInterfaceSound(USound* Sound);
	// Starts or ends the named measurement ("Timer" lines in the log).
	void Profile(const FString& Name);
	// "IST_Press", "IST_Hold", "IST_Release" or "" (a debugging aid).
	static const TCHAR* GetKeyStateName(BYTE Action);
	// The style and the menu font of a key through the script events (a
	// subclass may answer), and the lookups the natives do.
	UGUIStyles* CallGetStyle(const FString& Key, BYTE& FontSize);
	// Passes through the script event, so a subclass written in script can supply its own font.
	// Native code that wants this freedom has to use this method; FindMenuFont goes straight to
	// the built-in lookup.
	UGUIFont* CallGetMenuFont(const FString& Key);
	// The lookup without the detour through script. FontSize is a reference, and an out parameter
	// in the event, because finding a style may also settle the font size; a caller that must keep
	// its own size has to pass a copy.
	UGUIStyles* FindStyle(const FString& Key, BYTE& FontSize);
	UGUIFont* FindMenuFont(const FString& Key);
	// The plain fill texture (a generated white one when none is set).
	UMaterial* GetPlainTile();
	// The viewport the controller draws on, or none.
	UViewport* GetViewport();

	// Design mode (ZrGUIDesignMode.cpp).
	UBOOL DesignKeyEvent(BYTE Key, BYTE Action, FLOAT Delta);
	// Draws the design overlay, formatting line by line with GUIappSprintf. A line has room for
	// 2047 characters and GetMenuPath gives at most 1024, so at least 1023 are left for the rest
	// of a line that shows one path.
	void RenderDesignMode(UCanvas* Canvas);
	void SetMoveControl(UGUIComponent* C);
	// Depends on a property manager being present. With UPropertyManagerBase itself in that field
	// no window would appear, since its Show does nothing.
	UBOOL ShowProperties(UGUIComponent* C);
	void CreatePropertyWindow();
	void HidePropertyWindow();
	// Destroy calls this before the object's own destruction, while the controller's fields can
	// still be used to let go of the property window. Work that needs those fields belongs here
	// and not after it.
	void ResetDesigner();
	// A property manager of the base class answers 0 to IsVisible, so it counts as not visible
	// even after Show was called on it.
	UBOOL DesignerVisible();

	// Script natives.
	void execProfile(FFrame& Stack, void* Result);
	void execResetInput(FFrame& Stack, void* Result);
	void execResetKeyboard(FFrame& Stack, void* Result);
	void execPlayInterfaceSound(FFrame& Stack, void* Result);
	void execSetMoveControl(FFrame& Stack, void* Result);
	// The native end of the GetMenuFont event, reached when no script subclass replaces it. It has
	// to use FindMenuFont and not CallGetMenuFont: the latter raises the event again and would
	// come straight back here. The same holds for execGetStyle, with FindStyle and CallGetStyle.
	void execGetMenuFont(FFrame& Stack, void* Result);
	void execGetStyle(FFrame& Stack, void* Result);
	void execResetDesigner(FFrame& Stack, void* Result);
	void execGetCurrentRes(FFrame& Stack, void* Result);
	// Script reaches LaunchURL this way, so the check of the address has to stay in the native
	// method, where it covers calls from script and from C++ alike.
	void execLaunchURL(FFrame& Stack, void* Result);
	void execSetRenderDevice(FFrame& Stack, void* Result);
	void execGetMainMenuClass(FFrame& Stack, void* Result);
	// The menus' content lists (ZrGUIContentLists.cpp), the demo header
	// (ZrGUIDemoHeader.cpp) and the community map list
	// (ZrGUIBrelmList.cpp); their native forms are in ZrGUIMenuData.h.
	void execGetMapList(FFrame& Stack, void* Result);
	void execGetWeaponList(FFrame& Stack, void* Result);
	void execGetOGGList(FFrame& Stack, void* Result);
	void execGetDEMList(FFrame& Stack, void* Result);
	void execGetProfileList(FFrame& Stack, void* Result);
	void execGetDEMHeader(FFrame& Stack, void* Result);
	void execGetBrelmList(FFrame& Stack, void* Result);
	void execSaveBrelmList(FFrame& Stack, void* Result);

	// Settings and services outside the GUI. LaunchURL hands a web address
	// (http or https) to the platform's launcher, leaving full screen first;
	// anything else is refused with one log line. SetRenderDevice stores the
	// device of the next start, only for the render devices this program
	// builds; anything else warns and stores nothing.
	void LaunchURL(const FString& URL);
	UBOOL SetRenderDevice(const FString& NewRenderDevice);
	// Static, so the name of the main menu can be asked for before a controller exists. It answers
	// the class name as text and not the class; loading it is left to the caller.
	static FString GetMainMenuClass();

	// Right click: the context menu of the hovered control or of the first
	// owner that has one.
	void OpenContextMenu();
	// The selection under the pointer (design mode).
	void SelectUnderCursor(UBOOL bForce);
};
// Several events have optional parameters: Param1 and Param2 of OpenMenu and bCancelled of
// CloseMenu can be left out by script callers. FontSize of GetStyle is an out parameter, so its
// value has to be copied back after the call, which is how CallGetStyle can return a changed size
// through its reference.
ZR_MEMBER_TABLE(UGUIController, ZR_UGUICONTROLLER_MEMBERS, ZR_UGUICONTROLLER_EVENTS)

/*-----------------------------------------------------------------------------
    The package's other classes: their super class's members for now.
-----------------------------------------------------------------------------*/

#define ZR_GUI_SHELL(TClass, TSuper, TFlags)                                                                           \
	class TClass : public TSuper                                                                                       \
	{                                                                                                                  \
		DECLARE_CLASS(TClass, TSuper, TFlags, RIraradede)                                                              \
	public:                                                                                                            \
		TClass() {}                                                                                                    \
	};

#include "ZrGUIControls.h"
#include "ZrGUIFrames.h"
#include "ZrGUILists.h"
#include "ZrGUIListViews.h"
#include "ZrGUIBars.h"
#include "ZrGUIHud.h"

#undef ZR_GUI_SHELL

#include "ZrGUITreeList.h"
