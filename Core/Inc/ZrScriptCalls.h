// Script calls, events, delegates, states, the native lookup by name and
// the out-operand references that survive array resizes.
#pragma once

#include "ZrScriptCore.h"

class FArray;

/*-----------------------------------------------------------------------------
    Out operands.
-----------------------------------------------------------------------------*/

// The place an out operand writes to, kept while later operands and the
// callee run. An address inside a dynamic array element is looked up again
// at the write, so a resize in between is caught: the write goes nowhere
// when the element no longer exists.
struct FScriptOutRef
{
	BYTE* Addr = nullptr;
	FScriptElemPath Path; // the element path (GPropElemPath) behind Addr, if any

	// Takes GPropAddr (and the array path behind it) for a value of Size
	// bytes; false when GPropAddr is null.
	UBOOL Capture(INT Size);
	// The current address, or null when the element is gone.
	BYTE* Resolve() const;
};

/*-----------------------------------------------------------------------------
    Calls and states.
-----------------------------------------------------------------------------*/

// The function-call tokens and the script-facing natives of calls, states
// and the basic operators; RegisterCoreNatives calls these.
void RegisterCallNatives();
void RegisterStateNatives();
void RegisterOperatorNatives();

// The object flag a running singular function body sets.
enum
{
	RF_InSingularFunc = 0x00000020,
	FUNC_Singular = 0x00000020,
};

// Probe functions: names 300..363 reach an object only when its state
// frame's probe mask has bit (index - 300).
enum
{
	NAME_ProbeMin = 300,
	NAME_ProbeMax = 364,
};
UBOOL ZrProbeAllows(const UObject* Obj, FName Name);

// Nesting of CallFunction (profiling only).
INT ZrGetCallDepth();

// Skips the parameters of a call that does not happen, up to and past the
// end-of-parameters token (and a debug token after it).
void ZrSkipCallParms(FFrame& Stack);

// Whether a delegate's call may go to Target: Target takes the parameters
// of the delegate's signature (a delegate bound from defaults, a native or
// a function of that name in another class may name anything). A target
// that does not fit is not called, with one warning per function.
UBOOL ZrDelegateTargetFits(UFunction* Target, UFunction* Signature);

/*-----------------------------------------------------------------------------
    Native lookup by name.
-----------------------------------------------------------------------------*/

// One row of a class's name table; a row with a null Name ends it.
struct FNativeTableRow
{
	const TCHAR* Name;
	Native Func;
};

// The UObject table is kept in segments, one per source file of natives,
// asked in this order.
extern const FNativeTableRow GCoreUObjectNatives[];
void ZrExecIsA(UObject* Context, FFrame& Stack, void* Result);
extern const FNativeTableRow GCoreUObjectOperatorRows[];
extern const FNativeTableRow GCoreUObjectStateRows[];
extern const FNativeTableRow GCoreUCommandletNatives[];

// The address of the Func of the first row named exactly Name, or null
// (also when that row has no function: its native is not built).
const Native* ZrFindNativeRow(const FNativeTableRow* Table, const TCHAR* Name);
void* FindCoreUObjectNative(const TCHAR* Name);
void* FindCoreUCommandletNative(const TCHAR* Name);

// Binds a native function without a number to the native its name finds
// ("int" + class + "exec" + name). A name that no table holds throws a
// load error (unless "nobind"), so only the package being loaded fails;
// a function of a script class whose package has native classes in this
// program (a module this program does not link) stays unbound instead.
void ZrBindNativeByName(UFunction* Function);
// Logs one warning per class whose natives a load left unbound, naming
// them; the loader calls it when its outermost load ends.
void ZrReportUnboundNatives();
// Whether any class of the package is native in this program.
UBOOL ZrPackageHasNativeClasses(const class UPackage* Package);

// The script-event name constants of the GUI and vehicle-mode packages.
#define ZR_RIRARADEDE_NAMES(X)                                                                                         \
	X(AddBuddy) X(AddComponent) X(AddComponentClass) X(AdditionalDebugString) X(AlignThumb) X(AppendComponent)         \
	X(BeginAnimation) X(CalculateIndex) X(CanAcceptFocus) X(CanFocusElement) X(CanShowHints) X(ChangeFocus)            \
	X(ChangeHint) X(CheckLinkedObjects) X(Closed) X(CompareItem) X(CreateMenu) X(DropStateChange) X(ElementVisible)    \
	X(EndAnimation) X(EnterArea) X(FindMenuIndex) X(FindMenuIndexByName) X(FindPersistentMenuByName)                   \
	X(FindPersistentMenuIndex) X(FocusFirst) X(FocusLast) X(Free) X(GetFont) X(GetHeight) X(GetItemHeight) X(GetLeft)  \
	X(GetMarkerPosition) X(GetMenuFont) X(GetSortString) X(GetStyle) X(GetTop) X(GetWidth) X(HandleContextMenuClose)   \
	X(HandleContextMenuOpen) X(HandleParameters) X(HasChildren) X(Hide) X(HideToolTip) X(InitComponent) X(Initialize)  \
	X(InitializeColumns) X(InsertComponent) X(IsExpanded) X(IsMultiSelect) X(LeaveArea) X(LoseFocus) X(MakeTabActive)  \
	X(MenuStateChange) X(MoveFocused) X(MoveGripBy) X(NextControl) X(NextPage) X(NotifyContextSelect) X(OnActivate)    \
	X(OnAdjustTop) X(OnArrival) X(OnBeginDrag) X(OnBeginTooltip) X(OnCanClose) X(OnCapturedMouseMove) X(OnChange)      \
	X(OnClick) X(OnClose) X(OnColumnSized) X(OnContextHitTest) X(OnCreateComponent) X(OnDblClick) X(OnDeActivate)      \
	X(OnDesignModeKeyEvent) X(OnDragDrop) X(OnDragEnter) X(OnDragLeave) X(OnDragOver) X(OnDraw) X(OnDrawCaption)       \
	X(OnDrawItem) X(OnDrawText) X(OnEndAnimation) X(OnEndDrag) X(OnEndOfLine) X(OnEndTooltip) X(OnHide) X(OnHideList)  \
	X(OnHitTest) X(OnHover) X(OnInvalidate) X(OnKeyEvent) X(OnKeyType) X(OnLoadINI) X(OnMessage) X(OnMinusClick)      \
	X(OnMousePressed) X(OnMouseRelease) X(OnMultiSelect) X(OnNeedRawKeyPress) X(OnOpen) X(OnPlusClick) X(OnPostDraw)   \
	X(OnPreDraw) X(OnPreDrawCaption) X(OnReleaseSplitter) X(OnRender) X(OnRendered) X(OnReOpen) X(OnRightClick)        \
	X(OnSaveINI) X(OnScrollBy) X(OnScrollZoneClick) X(OnSelect) X(OnShow) X(OnShowList) X(OnSortChanged) X(OnTimer)    \
	X(OnTrack) X(OnWatch) X(Opened) X(OwnerPage) X(PopMenu) X(PositionChanged) X(PrevControl) X(PrevPage) X(PushMenu)  \
	X(RemoveComponent) X(RemoveMenu) X(ResetItem) X(ResolutionChanged) X(SetFocus) X(SetText) X(SetVisibility) X(Show) \
	X(ShowToolTip) X(Swap) X(Tick) X(Timer) X(UpdatePosition) X(Validate) X(ValidIndex) X(ValidSelection)              \
	X(ValidSelectionAt)

#define ZR_SKIRVANE_NAMES(X)                                                                                           \
	X(AttemptFire) X(CheckReset) X(ClientSpawnHitEffects) X(ClientVehicleExplosion) X(DestroyAppearance)               \
	X(DetonateWeb) X(FlashMuzzleFlash) X(Jumping) X(OnDaredevil) X(OwnerEffects) X(SetEmitterStatus)                   \
	X(TakeImpactDamage) X(UpdateDamagedEffect) X(UpdateSparks)

#define ZR_DECLARE_RIRARADEDE_NAME(N) extern FName RIRARADEDE_##N;
#define ZR_DECLARE_SKIRVANE_NAME(N) extern FName SKIRVANE_##N;
ZR_RIRARADEDE_NAMES(ZR_DECLARE_RIRARADEDE_NAME)
ZR_SKIRVANE_NAMES(ZR_DECLARE_SKIRVANE_NAME)
#undef ZR_DECLARE_RIRARADEDE_NAME
#undef ZR_DECLARE_SKIRVANE_NAME

void RegisterNamesRIraradede();
void RegisterNamesSkirvane();
