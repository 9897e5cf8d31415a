// The controls with behaviour of their own: buttons (state, picture, check
// box), edit boxes and the numeric edits, panels, tab panels, tab controls
// and tab buttons, context menus and tool tips. Included by ZrGUI.h after
// the component core; the package's remaining classes stay shells there.
#pragma once

/*-----------------------------------------------------------------------------
    Buttons and edit boxes.
-----------------------------------------------------------------------------*/

// ButtonPad fills the flags' word out to the class's alignment, so that a
// subclass's first flags never land in the tail of this class.
#define ZR_UGUIBUTTON_MEMBERS(M)                                                                                       \
	M(BYTE, BYTE, CaptionJustify, 1, 0, "")                                                                            \
	M(OBJECT, UGUIStyles*, CaptionGlowStyle, 1, 0, "GUIStyles")                                                        \
	M(STR, FStringNoInit, Caption, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, FitPaddingX, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, FitPaddingY, 1, 0, "")                                                                             \
	M(STR, FStringNoInit, SizingText, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bFitWidth, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bAlwaysFit, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bWrapCaption, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bFitHeight, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, INT, ButtonPad, 1, 0, "")

// UStateButton, UGUIGFXButton, UGUIEditBox and UGUITabButton derive from this class directly, and
// UGUICheckBoxButton through UGUIGFXButton. A new member here shifts the members of all five. None
// of them overrides PreDraw, so a change to the sizing reaches them too, while each has a Draw of
// its own.
class UGUIButton : public UGUIComponent
{
	DECLARE_CLASS(UGUIButton, UGUIComponent, 0, RIraradede)
public:
	// Caption and SizingText are FStringNoInit, whose constructor leaves its memory alone. Unreal
	// copies the class defaults into an object before the C++ constructor runs, so a member that
	// initialised itself would wipe its default; for that reason the constructor body stays empty
	// as well. The four flags are bits of one word and cannot be passed by reference.
	ZR_DECLARE_MEMBERS(ZR_UGUIBUTTON_MEMBERS)
	UGUIButton() {}
	// Sizing to the caption; the frame and the caption (glow copies first).
	void PreDraw(UCanvas* Canvas) override;
	// Later drawing covers earlier drawing, so the glow copies have to come before the caption. In
	// the opposite order the glow would lie over the letters.
	void Draw(UCanvas* Canvas) override;
	// The style's font object for the button's size and state, or none.
	UGUIFont* ButtonFont();
};
// The tables of the button subclasses take only their own rows. These are inherited, and repeating
// one in a subclass would declare a second member that hides this one.
ZR_MEMBER_TABLE(UGUIButton, ZR_UGUIBUTTON_MEMBERS, ZR_NO_EVENTS)

#define ZR_USTATEBUTTON_MEMBERS(M)                                                                                     \
	M(OBJECT, UMaterial*, StateImages, 5, 0, "Engine.Material") M(BYTE, BYTE, StateImageMode, 1, 0, "")

class UStateButton : public UGUIButton
{
	DECLARE_CLASS(UStateButton, UGUIButton, 0, RIraradede)
public:
	// StateImages has five entries, so an index has to lie in 0 to 4 before it is used. An entry
	// may be None, in which case there is no material to draw for it. StateImageMode is a plain
	// byte with no enum named in its row.
	ZR_DECLARE_MEMBERS(ZR_USTATEBUTTON_MEMBERS)
	UStateButton() {}
	// Overrides the button's drawing only. The inherited PreDraw still sizes the control to its
	// caption, so bFitWidth and bFitHeight keep their effect on a button that shows pictures.
	void Draw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UStateButton, ZR_USTATEBUTTON_MEMBERS, ZR_NO_EVENTS)

#define ZR_UGUIGFXBUTTON_MEMBERS(M)                                                                                    \
	M(OBJECT, UMaterial*, Picture, 1, 0, "Engine.Material")                                                            \
	M(BYTE, BYTE, PictureMode, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCheckMode, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bInnerArea, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bTicked, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")

class UGUIGFXButton : public UGUIButton
{
	DECLARE_CLASS(UGUIGFXButton, UGUIButton, 0, RIraradede)
public:
	// The BITS rows give these three flags a word of their own. The flags of UGUIButton end before
	// ButtonPad, so the two groups never share a word, and a flag added to one group does not move
	// the bits of the other.
	ZR_DECLARE_MEMBERS(ZR_UGUIGFXBUTTON_MEMBERS)
	UGUIGFXButton() {}
	// DrawPicture paints in whatever draw colour the canvas holds, so the colour has to be set
	// before it is called. It is not virtual: UGUICheckBoxButton inherits it as it stands, and a
	// function of the same name there would hide it without replacing it for calls made from this
	// class.
	void Draw(UCanvas* Canvas) override;
	// The picture-button placement of Image (material size U x V) in the
	// area by PictureMode, in the canvas draw colour.
	void DrawPicture(UCanvas* Canvas, UMaterial* Image, FLOAT L, FLOAT T, FLOAT W, FLOAT H);
};
ZR_MEMBER_TABLE(UGUIGFXButton, ZR_UGUIGFXBUTTON_MEMBERS, ZR_NO_EVENTS)

#define ZR_UGUICHECKBOXBUTTON_MEMBERS(M)                                                                               \
	M(OBJECT, UMaterial*, TickImages, 10, 0, "Engine.Material")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTwoImageSets, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")

class UGUICheckBoxButton : public UGUIGFXButton
{
	DECLARE_CLASS(UGUICheckBoxButton, UGUIGFXButton, 0, RIraradede)
public:
	// Ten entries leave room for two sets of five, 2 x 5 = 10, and bTwoImageSets tells whether
	// both sets are in use. Valid indexes run from 0 to 9. Picture, PictureMode and bTicked come
	// from UGUIGFXButton and are not repeated here.
	ZR_DECLARE_MEMBERS(ZR_UGUICHECKBOXBUTTON_MEMBERS)
	UGUICheckBoxButton() {}
	void Draw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UGUICheckBoxButton, ZR_UGUICHECKBOXBUTTON_MEMBERS, ZR_NO_EVENTS)

// MaxTextLength (script's) keeps the two bool words apart.
#define ZR_UGUIEDITBOX_MEMBERS(M)                                                                                      \
	M(STR, FStringNoInit, TextValue, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bMasked, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, MaxTextLength, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNoEditing, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, CaretIndex, 1, 0, "")                                                                                  \
	M(INT, INT, FirstVisible, 1, 0, "")                                                                                \
	M(INT, INT, LastCaretIndex, 1, 0, "")                                                                              \
	M(INT, INT, LastTextLength, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSelectAll, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")

class UGUIEditBox : public UGUIButton
{
	DECLARE_CLASS(UGUIEditBox, UGUIButton, 0, RIraradede)
public:
	// CaretIndex and FirstVisible are positions in TextValue, and script can replace the text
	// without touching them. If the text shrinks to three characters while CaretIndex is still 7,
	// the index lies outside 0 to 3, so the positions must be checked against the current length
	// before use. LastCaretIndex and LastTextLength sit beside them as earlier values to compare
	// with. Masking concerns the display: "abc" is shown as "###".
	ZR_DECLARE_MEMBERS(ZR_UGUIEDITBOX_MEMBERS)
	UGUIEditBox() {}
	// The frame, the visible part of the text (masked with "#"), the caret.
	void Draw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UGUIEditBox, ZR_UGUIEDITBOX_MEMBERS, ZR_NO_EVENTS)

#define ZR_UGUINUMERICEDIT_MEMBERS(M)                                                                                  \
	M(OBJECT, UGUIEditBox*, ValueBox, 1, 0, "GUIEditBox")                                                              \
	M(OBJECT, UGUIComponent*, Spinner, 1, 0, "GUIComponent")                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSpinnerLeft, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")

// An edit box and a spinner side by side: the spinner H x H, the box the
// rest of the width.
void appGUIPlaceEditAndSpinner(UGUIMultiComponent* Owner, UGUIEditBox* ValueBox, UGUIComponent* Spinner,
                               UBOOL bSpinnerLeft, UCanvas* Canvas);

// This class and UGUIFloatEdit are siblings. Both derive straight from UGUIMultiComponent and
// share a row list and a layout function, but neither is a kind of the other, so a cast between
// them is invalid even though their own members match.
class UGUINumericEdit : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUINumericEdit, UGUIMultiComponent, 0, RIraradede)
public:
	// Spinner is held as a plain UGUIComponent, which is enough for placing it. Code that needs
	// more than the component's interface has to check the actual class first. ValueBox is typed
	// as UGUIEditBox, so its text can be reached without a cast.
	ZR_DECLARE_MEMBERS(ZR_UGUINUMERICEDIT_MEMBERS)
	UGUINumericEdit() {}
	// The spinner is square, with the control's height as its side, and the box gets what remains.
	// In a control 120 wide and 24 high the spinner takes 24 x 24 and the box 120 - 24 = 96.
	// bSpinnerLeft decides which of the two comes first from the left.
	void PreDraw(UCanvas* Canvas) override { appGUIPlaceEditAndSpinner(this, ValueBox, Spinner, bSpinnerLeft, Canvas); }
};
ZR_MEMBER_TABLE(UGUINumericEdit, ZR_UGUINUMERICEDIT_MEMBERS, ZR_NO_EVENTS)

class UGUIFloatEdit : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUIFloatEdit, UGUIMultiComponent, 0, RIraradede)
public:
	// Uses the numeric edit's list, so a row added there for one of the classes appears in both,
	// and both script classes then have to match it.
	ZR_DECLARE_MEMBERS(ZR_UGUINUMERICEDIT_MEMBERS)
	UGUIFloatEdit() {}
	// Owner is passed as the common base, and through that type the function cannot see ValueBox,
	// Spinner or bSpinnerLeft. They are handed over as arguments for this reason, which lets one
	// function serve two unrelated classes.
	void PreDraw(UCanvas* Canvas) override { appGUIPlaceEditAndSpinner(this, ValueBox, Spinner, bSpinnerLeft, Canvas); }
};
ZR_MEMBER_TABLE(UGUIFloatEdit, ZR_UGUINUMERICEDIT_MEMBERS, ZR_NO_EVENTS)


/*-----------------------------------------------------------------------------
    Panels, tab panels, tab controls and tab buttons.
-----------------------------------------------------------------------------*/

#define ZR_UGUIPANEL_MEMBERS(M)                                                                                        \
	M(OBJECT, UMaterial*, PanelImage, 1, 0, "Engine.Material")                                                         \
	M(DELEGATE, FScriptDelegate, OnPostDraw, 1, 0, "OnPostDraw")
#define ZR_UGUIPANEL_EVENTS(E, P)                                                                                      \
	E(OnPostDraw, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

class UGUIPanel : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUIPanel, UGUIMultiComponent, 0, RIraradede)
public:
	// PanelImage may be None, so a panel can exist without a picture of its own. The child
	// controls are the business of UGUIMultiComponent; this list adds only the background and the
	// hook for script.
	ZR_DECLARE_MEMBERS(ZR_UGUIPANEL_MEMBERS)
	UGUIPanel() {}
	// UGUITabPanel has no Draw of its own and uses this one, while UGUISplitter overrides it and
	// adds its bar. A change here shows in both plain panels and tab panels.
	void Draw(UCanvas* Canvas) override;
};
// OnPostDraw appears in both lists on purpose. The DELEGATE row is the field that stores which
// script function is assigned, and the E row describes the canvas it receives and the BOOL it
// returns. Removing either one would leave the delegate half described.
ZR_MEMBER_TABLE(UGUIPanel, ZR_UGUIPANEL_MEMBERS, ZR_UGUIPANEL_EVENTS)

#define ZR_UGUITABPANEL_MEMBERS(M) M(FLOAT, FLOAT, FadeSeconds, 1, 0, "") M(NATIVE, INT, FadePad, 1, 0, "")

class UGUITabPanel : public UGUIPanel
{
	DECLARE_CLASS(UGUITabPanel, UGUIPanel, 0, RIraradede)
public:
	// FadeSeconds belongs to the panel, while the running FadeRemaining belongs to UGUITabControl.
	// Panels can therefore have different fade lengths, but one control has only one fade in
	// progress. FadePad reserves an INT after the float, 4 + 4 = 8 bytes in all.
	ZR_DECLARE_MEMBERS(ZR_UGUITABPANEL_MEMBERS)
	UGUITabPanel() {}
};
ZR_MEMBER_TABLE(UGUITabPanel, ZR_UGUITABPANEL_MEMBERS, ZR_NO_EVENTS)


class UGUITabButton;

// UGUITabButton is only forward declared at this point. That is enough for the pointers in these
// rows, but inline code that reads a tab's members would not compile in the control's class body
// and has to go below UGUITabButton or into a source file.
#define ZR_UGUITABCONTROL_MEMBERS(M)                                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bStretchRows, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bPlacePanels, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bTabsOnTop, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, FadeRemaining, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, RowHeight, 1, 0, "")                                                                               \
	M(OBJECT, UMaterial*, FrameImage, 1, 0, "Engine.Material")                                                         \
	M(ARRAY, TArrayNoInit<UGUITabButton*>, TabButtons, 1, 0, "object:GUITabButton")                                    \
	M(OBJECT, UGUITabButton*, CurrentTab, 1, 0, "GUITabButton")                                                        \
	M(OBJECT, UGUITabButton*, IncomingTab, 1, 0, "GUITabButton")                                                       \
	M(OBJECT, UGUIStyles*, FrameStyle, 1, 0, "GUIStyles")                                                              \
	M(OBJECT, UGUIComponent*, PanelFloor, 1, 0, "GUIComponent")
// MakeTabActive has no DELEGATE row, so it is an event of the class and not a handler assigned per
// control. The tab to activate travels in Who, and nothing comes back; native code that wants to
// know the outcome has to look at the control's members afterwards.
#define ZR_UGUITABCONTROL_EVENTS(E, P) E(MakeTabActive, P(OBJECT, UGUITabButton*, Who, 0, "GUITabButton"))

// The control has no row for its panels. It knows its buttons, and each button points to its
// panel, so the way to the visible page is CurrentTab and then TabPanel. Either pointer can be
// null and both need a test. During a cross-fade two pages matter at once, those of CurrentTab and
// IncomingTab, with FadeRemaining as the time left.
class UGUITabControl : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUITabControl, UGUIMultiComponent, 0, RIraradede)
public:
	// RowHeight holds one of two units, and RowPixels turns it into pixels. A value of 24 is
	// already in pixels, while 0.05 on a screen 600 high gives 0.05 x 600 = 30. Layout code should
	// take the height from RowPixels, since the raw member would give a row of almost nothing in
	// the second case.
	ZR_DECLARE_MEMBERS(ZR_UGUITABCONTROL_MEMBERS)
	UGUITabControl() {}
	// The tab rows and, with bPlacePanels, the panels under or above them.
	void PreDraw(UCanvas* Canvas) override;
	// Frame, tabs, then the current panel (cross-faded to the incoming one).
	void Draw(UCanvas* Canvas) override;
	// The answer is a component and not just yes or no, because the hit may lie on something below
	// the control, such as a tab or the page it shows. The caller works on with the returned
	// object.
	UGUIComponent* UnderCursor(FLOAT MouseX, FLOAT MouseY) override;
	UBOOL IsFocusedOn(UGUIComponent* Component) override;
	// The control has press and release handling of its own. UGUITabButton sends both straight to
	// UGUIComponent, so a change made here does not alter what a tab does with its own events.
	UBOOL MousePressed(UBOOL bRepeat) override;
	UBOOL MouseReleased() override;
	UBOOL SpecialHit(UBOOL bForce) override;
	void ResetCounter() override;

	// The row height in pixels (fractions of the screen height below 1).
	FLOAT RowPixels();
	// A tab's width in the row layout.
	FLOAT TabWidth(UGUITabButton* Tab, UCanvas* Canvas);
};
ZR_MEMBER_TABLE(UGUITabControl, ZR_UGUITABCONTROL_MEMBERS, ZR_UGUITABCONTROL_EVENTS)

#define ZR_UGUITABBUTTON_MEMBERS(M)                                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bForceHoverLook, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bPanelUnderCursor, 1, 0, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UGUITabPanel*, TabPanel, 1, 0, "GUITabPanel")

class UGUITabButton : public UGUIButton
{
	DECLARE_CLASS(UGUITabButton, UGUIButton, 0, RIraradede)
public:
	// TabPanel is typed as UGUITabPanel, so the control can read the panel's FadeSeconds without a
	// cast. The link runs one way in these rows: a button knows its panel, but neither list holds
	// a pointer back to the button or to the control.
	ZR_DECLARE_MEMBERS(ZR_UGUITABBUTTON_MEMBERS)
	UGUITabButton() {}
	void Draw(UCanvas* Canvas) override;
	UGUIComponent* UnderCursor(FLOAT MouseX, FLOAT MouseY) override;
	// Naming UGUIComponent makes this a direct call that skips virtual dispatch. Calling
	// MousePressed without the qualifier would enter this function again without end. It also
	// passes over UGUIButton, so press handling added there would not reach tab buttons.
	UBOOL MousePressed(UBOOL bRepeat) override { return UGUIComponent::MousePressed(bRepeat); }
	// Matches the press above: both halves of a click are handled at the same level. If only one
	// of them were moved to UGUIButton, a press could be recorded in one place and its release
	// looked for in another.
	UBOOL MouseReleased() override { return UGUIComponent::MouseReleased(); }
};
ZR_MEMBER_TABLE(UGUITabButton, ZR_UGUITABBUTTON_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Context menus and tool tips.
-----------------------------------------------------------------------------*/

#define ZR_UGUICONTEXTMENU_MEMBERS(M)                                                                                  \
	M(ARRAY, TArrayNoInit<FString>, ContextItems, 1, 0, "string")                                                      \
	M(INT, INT, HighlightedItem, 1, 0, "")                                                                             \
	M(STR, FStringNoInit, SelectedStyleKey, 1, 0, "")                                                                  \
	M(OBJECT, UGUIStyles*, SelectedItemStyle, 1, 0, "GUIStyles")                                                       \
	M(INT, INT, RowHeight, 1, 0, "")                                                                                   \
	M(DELEGATE, FScriptDelegate, OnOpen, 1, 0, "OnOpen")                                                               \
	M(DELEGATE, FScriptDelegate, OnClose, 1, 0, "OnClose")                                                             \
	M(DELEGATE, FScriptDelegate, OnSelect, 1, 0, "OnSelect")                                                           \
	M(DELEGATE, FScriptDelegate, OnContextHitTest, 1, 0, "OnContextHitTest")
#define ZR_UGUICONTEXTMENU_EVENTS(E, P)                                                                                \
	E(OnOpen, P(OBJECT, UGUIContextMenu*, Menu, 0, "GUIContextMenu") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))  \
	E(OnClose, P(OBJECT, UGUIContextMenu*, Sender, 0, "GUIContextMenu")                                                \
	               P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                    \
	E(OnSelect, P(OBJECT, UGUIContextMenu*, Sender, 0, "GUIContextMenu") P(INT, INT, ClickIndex, 0, ""))               \
	E(OnContextHitTest, P(FLOAT, FLOAT, MouseX, 0, "") P(FLOAT, FLOAT, MouseY, 0, "")                                  \
	                        P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

class UGUIContextMenu : public UGUIComponent
{
	DECLARE_CLASS(UGUIContextMenu, UGUIComponent, 0, RIraradede)
public:
	// HighlightedItem is an index into ContextItems, or -1 when there is none, so it must be
	// tested before it is used. Script can also shorten the list and leave the index past its end.
	// Separators are entries like the others and take an index: in "Copy", "-", "Paste" the last
	// item is 2. RowHeight is an INT here, unlike the FLOAT of the tab control, and cannot hold a
	// fraction of the screen.
	ZR_DECLARE_MEMBERS(ZR_UGUICONTEXTMENU_MEMBERS)
	UGUIContextMenu() {}
	// Sized to the items and kept on screen; items, separators and the
	// highlighted item over a shadow.
	void PreDraw(UCanvas* Canvas) override;
	// The shadow goes down first, or it would cover the menu. The rows have to be laid out with
	// the same RowHeight that UpdateIndex works with, because otherwise the item lit up would not
	// be the one under the mouse.
	void Draw(UCanvas* Canvas) override;
	// The item under a point in pixels (-1 none).
	virtual void UpdateIndex(INT X, INT Y);
	// False (the menu stays) when OnClose refuses.
	virtual UBOOL Close();
	// This virtual starts here, as do UpdateIndex and Close, so a subclass has to repeat the
	// signature exactly to override it. Key and Action are references: a change made to them
	// reaches the caller, and constants cannot be passed.
	virtual UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta);
	// Whether item i is a separator ("-").
	UBOOL IsSeparator(INT i) const;
};
// OnOpen, OnClose and OnContextHitTest return a BOOL that native code can act on; a refusal from
// OnClose is what makes Close return false. OnSelect returns nothing and only tells script which
// index was clicked. All four have both a DELEGATE row and an E row, which must keep the same
// name.
ZR_MEMBER_TABLE(UGUIContextMenu, ZR_UGUICONTEXTMENU_MEMBERS, ZR_UGUICONTEXTMENU_EVENTS)

#define ZR_UGUITOOLTIP_MEMBERS(M)                                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPositionPending, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bTrackMouse, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bMultiLine, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bLeaveOnKey, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STR, FStringNoInit, TipText, 1, 0, "")                                                                           \
	M(ARRAY, TArrayNoInit<FString>, Lines, 1, 0, "string")                                                             \
	M(FLOAT, FLOAT, MaxWidth, 1, 0, "")                                                                                \
	M(DELEGATE, FScriptDelegate, LeaveArea, 1, 0, "LeaveArea")                                                         \
	M(DELEGATE, FScriptDelegate, Tick, 1, 0, "Tick")
#define ZR_UGUITOOLTIP_EVENTS(E, P)                                                                                    \
	E(LeaveArea, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                                                      \
	E(Tick, P(FLOAT, FLOAT, DeltaTime, 0, ""))                                                                         \
	E(UpdatePosition, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas"))

class UGUIToolTip : public UGUIComponent
{
	// CLASS_Config marks a class whose config properties Unreal loads from and saves to an ini
	// file. The other classes here pass 0 as their flags. The rows below all have 0 in the flags
	// column, so the list itself marks none of them as config.
	DECLARE_CLASS(UGUIToolTip, UGUIComponent, CLASS_Config, RIraradede)
public:
	// LeaveArea and Tick are data members that hold the assigned script functions, so in C++ these
	// names are not functions to call; CallLeaveArea is the way to run the first. TipText is the
	// whole text and Lines the pieces that are drawn, so writing to TipText alone leaves Lines as
	// they were.
	ZR_DECLARE_MEMBERS(ZR_UGUITOOLTIP_MEMBERS)
	UGUIToolTip() {}
	// The lines and the position (script places the tip); the box, its
	// shadow and the lines.
	void PreDraw(UCanvas* Canvas) override;
	// Works from the lines and the position that PreDraw has prepared, so after a new text PreDraw
	// must run before the tip is drawn, or the box would not fit its contents. Box and lines come
	// after the shadow, which would otherwise cover them.
	void Draw(UCanvas* Canvas) override;
	// A new text (one differing only in case is not taken).
	void SetTip(const FString& NewTip);
	// The style's font object of the tip: entry 5 + owner state x FontSize
	// (none outside the table).
	UGUIFont* TipFont();
	// The tool tip's LeaveArea delegate; true when it answered true.
	UBOOL CallLeaveArea();

	// The script entry to SetTip. It takes the string from Stack and has no result to write.
	// Script meets the same rule as native callers: with "Reload" in place, setting "RELOAD"
	// leaves the old text standing.
	void execSetTip(FFrame& Stack, void* Result);
};
// UpdatePosition has an E row but no DELEGATE row, so it belongs to the script class and is
// replaced by subclassing, while LeaveArea and Tick can be assigned per tip. It receives the
// canvas and returns nothing, so the new position has to be read from the component after the
// call.
ZR_MEMBER_TABLE(UGUIToolTip, ZR_UGUITOOLTIP_MEMBERS, ZR_UGUITOOLTIP_EVENTS)
