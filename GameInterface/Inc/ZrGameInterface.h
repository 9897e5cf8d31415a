// The module GameInterface: the GUI package "RIraradede". Its registration,
// its member tables, its script-callable natives as declarations (the
// content builder writes them into RIraradede.q, bound by name), and the
// three forms in which GUI natives call script.
#pragma once

#include "ZrGUI.h"
#include "ZrGUIMenuData.h"
#include "ZrNativePackage.h"

// X(Class, SuperClass), super classes first: every class of the package.
#define ZR_GAMEINTERFACE_SCRIPT_CLASSES(X)                                                                             \
	X(UGUI, UObject)                                                                                                   \
	X(UGUIComponent, UGUI)                                                                                             \
	X(UGUIMultiComponent, UGUIComponent)                                                                               \
	X(UGUIPage, UGUIMultiComponent)                                                                                    \
	X(UGUIPanel, UGUIMultiComponent)                                                                                   \
	X(UGUITabPanel, UGUIPanel)                                                                                         \
	X(UGUISplitter, UGUIPanel)                                                                                         \
	X(UGUITabControl, UGUIMultiComponent)                                                                              \
	X(UGUIBorder, UGUIMultiComponent)                                                                                  \
	X(UGUITitleBar, UGUIBorder)                                                                                        \
	X(UGUIMenuOption, UGUIMultiComponent)                                                                              \
	X(UGUINumericEdit, UGUIMultiComponent)                                                                             \
	X(UGUIFloatEdit, UGUIMultiComponent)                                                                               \
	X(UGUIComboBox, UGUIMultiComponent)                                                                                \
	X(UGUIScrollBarBase, UGUIMultiComponent)                                                                           \
	X(UGUIListBoxBase, UGUIMultiComponent)                                                                             \
	X(UGUIListBox, UGUIListBoxBase)                                                                                    \
	X(UGUIMultiColumnListBox, UGUIListBoxBase)                                                                         \
	X(UGUIScrollTextBox, UGUIListBoxBase)                                                                              \
	X(UGUITreeListBox, UGUIListBoxBase)                                                                                \
	X(UGUIButton, UGUIComponent)                                                                                       \
	X(UGUITabButton, UGUIButton)                                                                                       \
	X(UStateButton, UGUIButton)                                                                                        \
	X(UGUIEditBox, UGUIButton)                                                                                         \
	X(UGUISpinnerButton, UGUIButton)                                                                                   \
	X(UGUIGFXButton, UGUIButton)                                                                                       \
	X(UGUICheckBoxButton, UGUIGFXButton)                                                                               \
	X(UGUIScrollButtonBase, UGUIGFXButton)                                                                             \
	X(UGUIGripButtonBase, UGUIGFXButton)                                                                               \
	X(UGUILabel, UGUIComponent)                                                                                        \
	X(UGUISlider, UGUIComponent)                                                                                       \
	X(UGUIScrollZoneBase, UGUIComponent)                                                                               \
	X(UGUIImage, UGUIComponent)                                                                                        \
	X(UGUISectionBackground, UGUIImage)                                                                                \
	X(UCoolImage, UGUIComponent)                                                                                       \
	X(UGUIProgressBar, UGUIComponent)                                                                                  \
	X(UGUIContextMenu, UGUIComponent)                                                                                  \
	X(UGUIToolTip, UGUIComponent)                                                                                      \
	X(UGUIMultiColumnListHeader, UGUIComponent)                                                                        \
	X(UGUIListBase, UGUIComponent)                                                                                     \
	X(UGUIHorzList, UGUIListBase)                                                                                      \
	X(UGUICircularList, UGUIListBase)                                                                                  \
	X(UGUICharacterList, UGUICircularList)                                                                             \
	X(UGUICircularImageList, UGUICircularList)                                                                         \
	X(UGUIVertList, UGUIListBase)                                                                                      \
	X(UGUIVertImageList, UGUIVertList)                                                                                 \
	X(UGUIList, UGUIVertList)                                                                                          \
	X(UGUIScrollText, UGUIList)                                                                                        \
	X(UMultiSelectList, UGUIList)                                                                                      \
	X(UGUIMultiOptionList, UGUIVertList)                                                                               \
	X(UGUIMultiColumnList, UGUIVertList)                                                                               \
	X(UGUITreeList, UGUIVertList)                                                                                      \
	X(UGUIFont, UGUI)                                                                                                  \
	X(UGUIStyles, UGUI)                                                                                                \
	X(UPropertyManagerBase, UObject)                                                                                   \
	X(UGUIController, UBaseGUIController)                                                                              \
	X(AHudBase, AHUD)

// X(Struct, OwnerClass): the structs script declares in a class.
#define ZR_GAMEINTERFACE_STRUCT_TABLES(X)                                                                              \
	X(FProfileStruct, UGUIController) X(FDesignModeHint, UGUIController) X(FGUIListElem, UGUIList)                  \
	    X(FAnimInfo, UCoolImage) X(FWidgetRect, AHudBase) X(FSpriteWidget, AHudBase) X(FNumericWidget, AHudBase)  \
	        X(FDigitSet, AHudBase) X(FImageListElem, UGUIVertImageList)                                              \
	            X(FMultiColumnSortData, UGUIMultiColumnList) X(FMultiSelectListElem, UMultiSelectList)               \
	                X(FGUITreeNode, UGUITreeList) X(FeBrelmMap, UGUIController)

// The script natives this module builds, as declarations for script:
// N(Class, Function, Parms) with the parameters as event rows.
#define ZR_GUI_OPT_FLOAT(P, Name) P(FLOAT, FLOAT, Name, CPF_OptionalParameter, "")
// Rows read as script kind, C++ storage type, name, flags and type name. The type name stays ""
// for plain kinds such as BOOL and FLOAT, and carries text where an object, struct or array has to
// say what it refers to. A script boolean travels as a whole UBOOL word here, so the C++ side
// should test it for non-zero and not compare it with 1.
#define ZR_GUI_OPT_BOOL(P, Name) P(BOOL, UBOOL, Name, CPF_OptionalParameter, "")
// Ends the parameter list wherever it is used, because a return value has to be the last row.
// ActualWidth, for instance, becomes Value, bAbsolute, ReturnValue in that order. Putting a row
// after it would break the order that FGUINativeDecl states for its parameters.
#define ZR_GUI_FLOAT_RESULT(P) P(FLOAT, FLOAT, ReturnValue, CPF_ReturnParm, "")
// An array row names its element as "kind:type", here objects of GUIComponent, written without the
// C++ prefix U. Flags of 0 make it a plain input, unlike the list getters of UGUIController, which
// mark their arrays CPF_OutParameter so that script receives what was filled in.
#define ZR_GUI_COMPONENTS(P) P(ARRAY, TArray<UGUIComponent*>, Components, 0, "object:GUIComponent")
// The includer supplies both macros: N receives one native, P one parameter row, and P is handed
// on to the helper macros above. Rows stand side by side without commas, so a P that needs
// separators must bring its own. A native without parameters keeps the comma and leaves the third
// argument empty, as KillTimer does. Row order is parameter order. Names repeat across classes:
// SortList stands under UGUIList, UGUITreeList and UGUIMultiColumnList, and Profile under
// UGUIController and UGUI, so an expansion that makes identifiers must use class and function
// together.
#define ZR_GAMEINTERFACE_NATIVES(N, P)                                                                                 \
	N(UGUIComponent, ActualWidth, ZR_GUI_OPT_FLOAT(P, Value) ZR_GUI_OPT_BOOL(P, bAbsolute) ZR_GUI_FLOAT_RESULT(P))              \
	N(UGUIComponent, ActualHeight, ZR_GUI_OPT_FLOAT(P, Value) ZR_GUI_OPT_BOOL(P, bAbsolute) ZR_GUI_FLOAT_RESULT(P))             \
	N(UGUIComponent, ActualLeft, ZR_GUI_OPT_FLOAT(P, Value) ZR_GUI_OPT_BOOL(P, bAbsolute) ZR_GUI_FLOAT_RESULT(P))               \
	N(UGUIComponent, ActualTop, ZR_GUI_OPT_FLOAT(P, Value) ZR_GUI_OPT_BOOL(P, bAbsolute) ZR_GUI_FLOAT_RESULT(P))                \
	N(UGUIComponent, RelativeWidth, ZR_GUI_OPT_FLOAT(P, Value) ZR_GUI_OPT_BOOL(P, bForce) ZR_GUI_FLOAT_RESULT(P))               \
	N(UGUIComponent, RelativeHeight, ZR_GUI_OPT_FLOAT(P, Value) ZR_GUI_OPT_BOOL(P, bForce) ZR_GUI_FLOAT_RESULT(P))              \
	N(UGUIComponent, RelativeLeft, ZR_GUI_OPT_FLOAT(P, Value) ZR_GUI_OPT_BOOL(P, bForce) ZR_GUI_FLOAT_RESULT(P))                \
	N(UGUIComponent, RelativeTop, ZR_GUI_OPT_FLOAT(P, Value) ZR_GUI_OPT_BOOL(P, bForce) ZR_GUI_FLOAT_RESULT(P))                 \
	N(UGUIComponent, AutoPosition,                                                                                     \
	  ZR_GUI_COMPONENTS(P) P(FLOAT, FLOAT, LeftBound, 0, "") P(FLOAT, FLOAT, UpperBound, 0, "")                          \
	      P(FLOAT, FLOAT, RightBound, 0, "") P(FLOAT, FLOAT, LowerBound, 0, "") P(FLOAT, FLOAT, LeftPad, 0, "")        \
	          P(FLOAT, FLOAT, UpperPad, 0, "") P(FLOAT, FLOAT, RightPad, 0, "") P(FLOAT, FLOAT, LowerPad, 0, "")       \
	              P(INT, INT, NumberOfColumns, CPF_OptionalParameter, "") ZR_GUI_OPT_FLOAT(P, ColumnPadding))             \
	N(UGUIComponent, AutoPositionOn,                                                                                   \
	  ZR_GUI_COMPONENTS(P) P(OBJECT, UGUIComponent*, Frame, 0, "GUIComponent") P(FLOAT, FLOAT, LeftPercent, 0, "")        \
	      P(FLOAT, FLOAT, UpperPercent, 0, "") P(FLOAT, FLOAT, RightPercent, 0, "")                                   \
	          P(FLOAT, FLOAT, LowerPercent, 0, "") P(INT, INT, NumberOfColumns, CPF_OptionalParameter, "")             \
	              ZR_GUI_OPT_FLOAT(P, ColumnPadding))                                                                     \
	N(UGUIComponent, UpdateOffset,                                                                                     \
	  P(FLOAT, FLOAT, PosX, 0, "") P(FLOAT, FLOAT, PosY, 0, "") P(FLOAT, FLOAT, PosW, 0, "")                           \
	      P(FLOAT, FLOAT, PosH, 0, ""))                                                                                \
	N(UGUIComponent, GetMenuPath, P(STR, FString, ReturnValue, CPF_ReturnParm, ""))                                    \
	N(UGUIComponent, PlayerOwner, P(OBJECT, APlayerController*, ReturnValue, CPF_ReturnParm, "Engine.PlayerController")) \
	N(UGUIComponent, SetTimer, P(FLOAT, FLOAT, Interval, 0, "") ZR_GUI_OPT_BOOL(P, bRepeat))                              \
	N(UGUIComponent, KillTimer, )                                                                                      \
	N(UGUIComponent, SpecialHit, ZR_GUI_OPT_BOOL(P, bForce) P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))              \
	N(UGUIMultiComponent, InitializeControls, )                                                                        \
	N(UGUIMultiComponent, RemapComponents, )                                                                           \
	N(UGUIMultiComponent, FindComponentIndex,                                                                          \
	  P(OBJECT, UGUIComponent*, Who, 0, "GUIComponent") P(INT, INT, ReturnValue, CPF_ReturnParm, ""))                  \
	N(UGUIController, Profile, P(STR, FString, ProfileName, 0, ""))                                                    \
	N(UGUIController, ResetInput, )                                                                                    \
	N(UGUIController, ResetKeyboard, )                                                                                 \
	N(UGUIController, PlayInterfaceSound, P(BYTE, BYTE, SoundType, 0, ""))                                             \
	N(UGUIController, SetMoveControl, P(OBJECT, UGUIComponent*, C, 0, "GUIComponent"))                                 \
	N(UGUIController, ResetDesigner, )                                                                                 \
	N(UGUIController, GetCurrentRes, P(STR, FString, ReturnValue, CPF_ReturnParm, ""))                                 \
	N(UGUIController, LaunchURL, P(STR, FString, URL, 0, ""))                                                          \
	N(UGUIController, SetRenderDevice,                                                                                 \
	  P(STR, FString, NewRenderDevice, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                        \
	N(UGUIController, GetMainMenuClass, P(STR, FString, ReturnValue, CPF_ReturnParm, ""))                              \
	N(UGUIController, GetMapList,                                                                                      \
	  P(STR, FString, Prefix, 0, "") P(OBJECT, UGUIList*, TargetList, 0, "GUIList") P(BOOL, UBOOL, bDecoText, 0, ""))   \
	N(UGUIController, GetWeaponList,                                                                                   \
	  P(ARRAY, TArray<UClass*>, WeaponClass, CPF_OutParameter, "class:Engine.Weapon")                                  \
	      P(ARRAY, TArray<FString>, WeaponDesc, CPF_OutParameter, "string"))                                          \
	N(UGUIController, GetOGGList, P(ARRAY, TArray<FString>, OGGFiles, CPF_OutParameter, "string"))                     \
	N(UGUIController, GetDEMList, P(ARRAY, TArray<FString>, DemoFiles, CPF_OutParameter, "string"))                    \
	N(UGUIController, GetProfileList,                                                                                  \
	  P(STR, FString, Prefix, 0, "") P(ARRAY, TArray<FString>, ProfileList, CPF_OutParameter, "string"))               \
	N(UGUIController, GetDEMHeader,                                                                                    \
	  P(STR, FString, DemoName, 0, "") P(STR, FString, MapName, CPF_OutParameter, "")                                  \
	      P(STR, FString, GameType, CPF_OutParameter, "") P(INT, INT, ScoreLimit, CPF_OutParameter, "")                \
	          P(INT, INT, TimeLimit, CPF_OutParameter, "") P(INT, INT, ClientSide, CPF_OutParameter, "")               \
	              P(STR, FString, RecordedBy, CPF_OutParameter, "") P(STR, FString, Timestamp, CPF_OutParameter, "")   \
	                  P(STR, FString, ReqPackages, CPF_OutParameter, "")                                               \
	                      P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                             \
	N(UGUIController, GetBrelmList,                                                                                    \
	  P(ARRAY, TArray<INT>, MapNumbers, CPF_OutParameter, "int")                                                       \
	      P(ARRAY, TArray<FString>, MapHeaders, CPF_OutParameter, "string")                                            \
	          P(ARRAY, TArray<FString>, MapBodies, CPF_OutParameter, "string")                                         \
	              P(ARRAY, TArray<FString>, MapURLs, CPF_OutParameter, "string"))                                      \
	N(UGUIController, SaveBrelmList, P(ARRAY, TArray<FeBrelmMap>, Maps, 0, "struct:eBrelmMap"))                        \
	N(UGUI, GetModList,                                                                                                \
	  P(ARRAY, TArray<FString>, ModDirs, CPF_OutParameter, "string")                                                   \
	      P(ARRAY, TArray<FString>, ModTitles, CPF_OutParameter, "string"))                                            \
	N(UGUI, GetModValue,                                                                                               \
	  P(STR, FString, ModDir, 0, "") P(STR, FString, ModKey, 0, "") P(STR, FString, ReturnValue, CPF_ReturnParm, ""))  \
	N(UGUI, GetModLogo,                                                                                                \
	  P(STR, FString, ModDir, 0, "") P(OBJECT, UMaterial*, ReturnValue, CPF_ReturnParm, "Engine.Material"))            \
	N(UGUI, Profile, P(STR, FString, ProfileName, 0, ""))                                                              \
	N(UGUIToolTip, SetTip, P(STR, FString, NewTip, 0, ""))                                                             \
	N(UGUIList, SortList, )                                                                                            \
	N(UGUITreeList, SortList, )                                                                                        \
	N(UGUITreeList, UpdateVisibleCount, )                                                                              \
	N(UGUISplitter, SplitterUpdatePositions, )                                                                         \
	N(AHudBase, DrawSpriteWidget,                                                                                      \
	  P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas")                                                                  \
	      P(STRUCT, FSpriteWidget, Widget, CPF_OutParameter, "SpriteWidget"))                                          \
	N(AHudBase, DrawNumericWidget,                                                                                     \
	  P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas")                                                                  \
	      P(STRUCT, FNumericWidget, Widget, CPF_OutParameter, "NumericWidget")                                         \
	          P(STRUCT, FDigitSet, Digits, CPF_OutParameter, "DigitSet"))                                              \
	N(UGUIStyles, Draw, ZR_GUI_BOX_PARMS(P))                                                                           \
	N(UGUIStyles, DrawText,                                                                                            \
	  ZR_GUI_BOX_PARMS(P) P(BYTE, BYTE, Justification, 0, "") P(STR, FString, Text, 0, "")                             \
	      P(BYTE, BYTE, FontSize, 0, ""))                                                                              \
	N(UGUIStyles, TextSize,                                                                                            \
	  P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas") P(BYTE, BYTE, MenuState, 0, "") P(STR, FString, Text, 0, "")     \
	      P(FLOAT, FLOAT, XL, CPF_OutParameter, "") P(FLOAT, FLOAT, YL, CPF_OutParameter, "")                         \
	          P(BYTE, BYTE, FontSize, 0, ""))                                                                              \
	N(UGUIMultiColumnList, AddedItem, P(INT, INT, NewItem, CPF_OptionalParameter, ""))                                 \
	N(UGUIMultiColumnList, RemovedItem, P(INT, INT, Item, 0, ""))                                                      \
	N(UGUIMultiColumnList, UpdatedItem, P(INT, INT, Item, 0, ""))                                                      \
	N(UGUIMultiColumnList, SortList, )                                                                                 \
	N(UGUIMultiColumnList, ChangeSortOrder, )                                                                          \
	N(UGUIMultiColumnList, GetListIndex, P(INT, INT, Item, 0, "") P(INT, INT, ReturnValue, CPF_ReturnParm, ""))         \
	N(UGUIScrollText, GetWordUnderCursor, P(STR, FString, ReturnValue, CPF_ReturnParm, ""))

// One native declaration: its class (C++ name), its script name and its
// parameters (the return value last).
struct FGUINativeDecl
{
	// Keeps the C++ prefix, as in UGUIList or AHudBase, whereas the type names inside parameter
	// rows go without it ("GUIList"). Code that compares the two has to allow for that letter.
	const TCHAR* ClassName;
	// Not unique by itself: SortList is declared for three classes, so a declaration is identified
	// by ClassName and Name together.
	const TCHAR* Name;
	// Points at the first of NumParms rows in declaration order. It is a plain pointer that the
	// struct does not free, so the rows must outlive every use of the declaration.
	const FMemberRow* Parms;
	// Includes the return row, since that row is part of the list. GetListIndex counts 2 (Item and
	// ReturnValue), RemovedItem counts 1, and SplitterUpdatePositions counts 0, in which case no
	// row may be read through Parms.
	INT NumParms;
};
// The pointer alone says nothing about the length, so loops must run from 0 to Count - 1. The
// entries are const and are meant to be read in place.
const FGUINativeDecl* appGameInterfaceNatives(INT& Count);

// The package's classes and lookups.
const FNativePackageInfo& appGameInterfacePackageInfo();
// Registers the package's classes (each once), its natives by number and
// its lookups, for programs without the launcher's catalogue.
void RegisterGameInterfaceClasses();
// The tables of the classes and structs above, structs first.
const FMemberTableInfo* appGameInterfaceMemberTables(INT& Count);

// The lookups of the classes whose natives are built.
void* appFindGUINative(const TCHAR* Name);
// SortList belongs to the names declared for UGUITreeList, next to UpdateVisibleCount. Because two
// other list classes declare a SortList of their own, the name has to be put to the lookup of the
// right class. The result is an untyped pointer, so the caller must already know what kind of
// entry it stands for.
void* appFindGUITreeListNative(const TCHAR* Name);
// UGUIComponent declares the largest family of layout natives: the Actual and Relative calls share
// one pattern of an optional value, an optional flag and a float result. They differ in the flag's
// name, bAbsolute for the Actual calls and bForce for the Relative ones, which matters to script
// that is checked against the declarations.
void* appFindGUIComponentNative(const TCHAR* Name);
// Of the three names declared for UGUIMultiComponent, only FindComponentIndex takes a parameter
// and returns a value; InitializeControls and RemapComponents have empty rows.
void* appFindGUIMultiComponentNative(const TCHAR* Name);
// Draw and DrawText both begin with the rows of ZR_GUI_BOX_PARMS, so a change to that macro alters
// two script signatures at once. TextSize spells out its own rows and hands its measurements back
// through the out parameters XL and YL.
void* appFindGUIStylesNative(const TCHAR* Name);
void* appFindGUIFontNative(const TCHAR* Name);
// UGUIController has UBaseGUIController as its super class in the class table, not UGUI. That is
// why Profile is declared for the controller as well as for UGUI, and why each of the two
// declarations goes with its own class's lookup.
void* appFindGUIControllerNative(const TCHAR* Name);
// SetTip is the one name declared for UGUIToolTip; it takes the new text as a string and returns
// nothing.
void* appFindGUIToolTipNative(const TCHAR* Name);
// UGUIList is the super class of UGUIScrollText and UMultiSelectList, and SortList is declared on
// UGUIList alone among these three.
void* appFindGUIListNative(const TCHAR* Name);
// SplitterUpdatePositions is reached by script through execSplitterUpdatePositions, which forwards
// to the same method that the splitter's PreDraw and MouseMove run, so a change to the layout
// shows in all three ways in.
void* appFindGUISplitterNative(const TCHAR* Name);
// Both natives declared for AHudBase mark their widget structs CPF_OutParameter, so they work on
// the caller's struct and may write to it. FSpriteWidget, FNumericWidget and FDigitSet must
// therefore match the script layout field by field, which is what their entries in
// ZR_GAMEINTERFACE_STRUCT_TABLES describe.
void* appFindHudBaseNative(const TCHAR* Name);
// AddedItem is the odd one among the item notices: its NewItem is optional, so the native has to
// cope with a call that names no item, while RemovedItem and UpdatedItem require theirs.
void* appFindGUIMultiColumnListNative(const TCHAR* Name);
// GetWordUnderCursor takes no input and hands back a string. UGUIScrollText is a UGUIList by
// inheritance, but SortList is declared for UGUIList and so goes with that class's lookup.
void* appFindGUIScrollTextNative(const TCHAR* Name);

// Told of every interface sound a component asks for (tests record them);
// null in the game.
extern void (*GGUISoundObserver)(UGUIController* Controller, BYTE SoundKind);

/*-----------------------------------------------------------------------------
    Calls from GUI natives into script.
-----------------------------------------------------------------------------*/

// Each takes the parameter block as laid out by Shape (an event's entry in
// a class's event table); the forms below take the event's parameter
// struct (`<Class>Events::<Event>_Parms`), or none. A function that takes
// other parameters than the shape gives is not called (appEventFits).
//
// An event: the function of that name on Obj runs with the parameter
// block. A function the object lacks does nothing (one warning per class
// and name), so the block keeps its initial values (zero results).
void appGUIShapedEvent(UObject* Obj, FName Event, const FMemberEvent& Shape, void* Parms);
// A delegate call: a delegate bound to a pending-kill object is cleared
// first; a bound one runs its function on its object, an unbound one the
// owner's own function of the delegate's name (its default body).
void appGUIShapedDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, const FMemberEvent& Shape,
                          void* Parms);
// A guarded delegate call: only when the delegate is bound to a live
// object (true when it ran); otherwise nothing runs.
UBOOL appGUIShapedGuardedDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, const FMemberEvent& Shape,
                                  void* Parms);

// TParms is deduced from the pointer, so callers pass the address of the event's own struct and
// read the results from it afterwards. Fill in the result fields before the call, because they
// stay as they are when the object has no such function. BarFontFor shows the pattern: it passes
// {XRes, nullptr}, and a font object without GetFont leaves the null in ReturnValue, which then
// means no font.
template <class TParms> void appGUIEvent(UObject* Obj, FName Event, TParms* Parms)
{
	// The shape is chosen by the pointer's type, so the block and its description come from one
	// struct. The cast adds const only for that choice; the call itself gets the writable pointer,
	// since results are written into it.
	appGUIShapedEvent(Obj, Event, ZrEventShapeOf(static_cast<const TParms*>(Parms)), Parms);
}
// A literal nullptr has type std::nullptr_t, from which TParms* cannot be deduced, so the template
// drops out and this overload is taken. The default argument also allows appGUIEvent(Obj, Event).
// A null pointer of a struct type would still pick the template, with a shape that expects a
// block.
inline void appGUIEvent(UObject* Obj, FName Event, std::nullptr_t = nullptr)
{
	// GNoEventParms describes an event with no parameters, which is the one shape that goes with a
	// null block here. Under the rule above, a function that does take parameters is then not
	// called.
	appGUIShapedEvent(Obj, Event, GNoEventParms, nullptr);
}
// Delegate is a non-const reference because the call may clear a dead binding in the owner's own
// field; passing a copy would leave the stale binding in place. Name must be the name of that same
// delegate, as it selects the default body when nothing is bound. UGUISlider::Draw relies on this
// for OnDrawCaption: it gets its text from the bound function or, failing that, from the slider's
// own.
template <class TParms> void appGUIDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, TParms* Parms)
{
	// One shape serves both the bound function and the owner's default body, so each has to take
	// the same parameters as the event struct.
	appGUIShapedDelegate(Owner, Name, Delegate, ZrEventShapeOf(static_cast<const TParms*>(Parms)), Parms);
}
// For delegates without parameters. Even here the owner's default body may run, so the call can
// have effects although nothing is bound; use the guarded form where that is not wanted.
inline void appGUIDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, std::nullptr_t = nullptr)
{
	// No block means no result: whatever the function does has to be seen through the state of its
	// objects.
	appGUIShapedDelegate(Owner, Name, Delegate, GNoEventParms, nullptr);
}
// Use this form where an unbound delegate should change nothing. Parms then keeps the caller's
// values, so they can serve as defaults: UGUISlider::Draw passes the caption's box with a return
// value of 0, and with no handler it draws the caption in exactly that box. The result tells
// whether a function ran, not what it returned; the function's own answer is in the block.
template <class TParms>
UBOOL appGUIGuardedDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate, TParms* Parms)
{
	// The result is passed through unchanged, and callers that only notify, such as
	// UGUISplitter::MouseReleased, ignore it.
	return appGUIShapedGuardedDelegate(Owner, Name, Delegate, ZrEventShapeOf(static_cast<const TParms*>(Parms)),
	                                   Parms);
}
// Without a block, the returned flag is the only thing that tells the caller whether a handler
// ran.
inline UBOOL appGUIGuardedDelegate(UObject* Owner, FName Name, FScriptDelegate& Delegate,
                                   std::nullptr_t = nullptr)
{
	// Delegate may have been changed by the call if its object was pending kill, so test the
	// result and not an earlier appGUIIsBound answer.
	return appGUIShapedGuardedDelegate(Owner, Name, Delegate, GNoEventParms, nullptr);
}
// Whether the delegate is bound to an object that is not pending kill.
UBOOL appGUIIsBound(const FScriptDelegate& Delegate);
// A boolean word read back from script: any non-zero word is true.
inline UBOOL appGUITrue(UBOOL Word)
{
	// Reduces the word to 0 or 1. A script boolean may arrive as some other bit: a word of 4 gives
	// 1 here, while a comparison with 1 would take it for false.
	return Word != 0;
}
