// The list controls and what moves them: the list base (item count, first
// visible item, selection, cell size, highlight styles, the drawing and
// tracking callbacks) with the vertical, horizontal and circular layouts,
// the list box that keeps a list and its scroll bar side by side, the text
// list with its section headers and sorting, the scroll bar's layout, the
// spinner button and the combo box. Included by ZrGUI.h.
#pragma once

class UGUIListBase;

/*-----------------------------------------------------------------------------
    The list base and its layouts.
-----------------------------------------------------------------------------*/

// bInitializeList is script's.
#define ZR_UGUILISTBASE_MEMBERS(M)                                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bInitializeList, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bHotTrack, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bHotTrackSound, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bDrawSelectionBackground, 1, 0, "")                                                              \
	M(BOOL, BITFIELD, bVisibleWhenEmpty, 1, 0, "")                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UGUIComponent*, LinkedScrollBar, 1, 0, "GUIComponent")                                                   \
	M(OBJECT, UGUIStyles*, SelectionStyle, 1, 0, "GUIStyles")                                                          \
	M(OBJECT, UGUIStyles*, SectionStyle, 1, 0, "GUIStyles")                                                            \
	M(OBJECT, UGUIStyles*, OutlineStyle, 1, 0, "GUIStyles")                                                            \
	M(OBJECT, UMaterial*, SelectionImage, 1, 0, "Engine.Material")                                                     \
	M(STRUCT, FColor, SelectionColor, 1, 0, "Color")                                                                   \
	M(INT, INT, Top, 1, 0, "")                                                                                         \
	M(INT, INT, Index, 1, 0, "")                                                                                       \
	M(INT, INT, ItemsPerPage, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, ItemHeight, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, ItemWidth, 1, 0, "")                                                                               \
	M(INT, INT, ItemCount, 1, 0, "")                                                                                   \
	M(ARRAY, TArrayNoInit<INT>, SelectedItems, 1, 0, "int")                                                            \
	M(INT, INT, DropIndex, 1, 0, "")                                                                                   \
	M(DELEGATE, FScriptDelegate, OnDrawItem, 1, 0, "OnDrawItem")                                                       \
	M(DELEGATE, FScriptDelegate, OnTrack, 1, 0, "OnTrack")
#define ZR_UGUILISTBASE_EVENTS(E, P)                                                                                   \
	E(OnDrawItem, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas") P(INT, INT, Item, 0, "") P(FLOAT, FLOAT, X, 0, "")   \
	                  P(FLOAT, FLOAT, Y, 0, "") P(FLOAT, FLOAT, W, 0, "") P(FLOAT, FLOAT, H, 0, "")                    \
	                      P(BOOL, UBOOL, bSelected, 0, "") P(BOOL, UBOOL, bPending, 0, ""))                            \
	E(OnTrack, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(INT, INT, OldIndex, 0, ""))

class UGUIListBase : public UGUIComponent
{
	DECLARE_CLASS(UGUIListBase, UGUIComponent, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUILISTBASE_MEMBERS)
	UGUIListBase() {}

	// One item into the cell (X, Y) W x H, after the layout drew its
	// background; nothing in the base.
	virtual void DrawItem(UCanvas* /*Canvas*/, INT /*Item*/, FLOAT /*X*/, FLOAT /*Y*/, FLOAT /*W*/, FLOAT /*H*/,
	                      UBOOL /*bSelected*/, UBOOL /*bPending*/)
	{
	}

	// What every list layout shares (for the list classes built on them).
	// The drawing gate of a list: visible, the draw gate, and items or
	// bVisibleWhenEmpty.
	UBOOL PassesListDrawGate(UCanvas* Canvas);
	// Whether hot tracking looks at the mouse this frame: bHotTrack, the
	// mouse moved, this list hovered on the active page.
	UBOOL WantsHotTrack();
	// The hot-track sound (with bHotTrackSound) and OnTrack (self, OldIndex).
	void NotifyTrack(INT OldIndex);
	// Whether item i takes part in a drag (drop source or target, and
	// multi-selected or the drop index).
	UBOOL IsPendingItem(INT i);
	// OnDrawItem when bound (true: the item is drawn).
	UBOOL CallOnDrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	                     UBOOL bPending);
	// The plain tile over a cell, tinted.
	void FillCell(UCanvas* Canvas, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, const FColor& Tint);
	// The cells that fit Room at Size each: none for a size that is no
	// positive number.
	static INT CellsIn(FLOAT Room, FLOAT Size);
};
ZR_MEMBER_TABLE(UGUIListBase, ZR_UGUILISTBASE_MEMBERS, ZR_UGUILISTBASE_EVENTS)

#define ZR_UGUIVERTLIST_MEMBERS(M) M(DELEGATE, FScriptDelegate, GetItemHeight, 1, 0, "GetItemHeight")
#define ZR_UGUIVERTLIST_EVENTS(E, P)                                                                                   \
	E(GetItemHeight, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas") P(FLOAT, FLOAT, ReturnValue, CPF_ReturnParm, ""))

class UGUIVertList : public UGUIListBase
{
	DECLARE_CLASS(UGUIVertList, UGUIListBase, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUIVERTLIST_MEMBERS)
	UGUIVertList() {}
	// The row height (GetItemHeight or the font's "WQ,2") and the page size.
	void PreDraw(UCanvas* Canvas) override;
	// One item per row from Top: selection background, drag outline, item.
	void Draw(UCanvas* Canvas) override;

protected:
	// The row's selection background and drag outlines.
	void DrawRowBackground(UCanvas* Canvas, INT i, FLOAT X, FLOAT Y, FLOAT W, UBOOL bSelected, UBOOL bPending);
};
ZR_MEMBER_TABLE(UGUIVertList, ZR_UGUIVERTLIST_MEMBERS, ZR_UGUIVERTLIST_EVENTS)

class UGUIHorzList : public UGUIListBase
{
	DECLARE_CLASS(UGUIHorzList, UGUIListBase, 0, RIraradede)
public:
	UGUIHorzList() {}
	// One item per column from Top; the tracked item is this frame's
	// highlight only.
	void Draw(UCanvas* Canvas) override;
};

#define ZR_UGUICIRCULARLIST_MEMBERS(M)                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCenterItems, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bSpreadItems, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, FixedCount, 1, 0, "")                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bWrapItems, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, INT, CircularPad, 1, 0, "")

// A wrapping strip draws at most this many cells.
enum
{
	GUI_MAX_CIRCULAR_CELLS = 1024
};

class UGUICircularList : public UGUIListBase
{
	DECLARE_CLASS(UGUICircularList, UGUIListBase, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUICIRCULARLIST_MEMBERS)
	UGUICircularList() {}
	// A strip from Top that may wrap from the last item to the first.
	void Draw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UGUICircularList, ZR_UGUICIRCULARLIST_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    List boxes.
-----------------------------------------------------------------------------*/

#define ZR_UGUILISTBOXBASE_MEMBERS(M)                                                                                  \
	M(OBJECT, UGUIComponent*, ScrollBar, 1, 0, "GUIComponent")                                                         \
	M(OBJECT, UGUIComponent*, List, 1, 0, "GUIComponent")                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bManualListVisibility, 1, 0, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, INT, ListBoxPad, 1, 0, "")

class UGUIListBoxBase : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUIListBoxBase, UGUIMultiComponent, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUILISTBOXBASE_MEMBERS)
	UGUIListBoxBase() {}
	// The list on the left, the scroll bar along its right edge, shown only
	// when the items do not fit.
	void PreDraw(UCanvas* Canvas) override;
	// The list, or none (one warning) when List holds something else.
	UGUIListBase* GetList();

protected:
	// Whether the list's items need the scroll bar: more than a page.
	virtual UBOOL NeedsScrollBar(UGUIListBase* L);
};
ZR_MEMBER_TABLE(UGUIListBoxBase, ZR_UGUILISTBOXBASE_MEMBERS, ZR_NO_EVENTS)

ZR_GUI_SHELL(UGUIListBox, UGUIListBoxBase, 0)
ZR_GUI_SHELL(UGUIScrollTextBox, UGUIListBoxBase, 0)

/*-----------------------------------------------------------------------------
    The text list.
-----------------------------------------------------------------------------*/

struct FGUIListElem
{
	FStringNoInit Text;
	UObject* ExtraObject;
	FStringNoInit ExtraText;
	BITFIELD bSection : 1;
	BITFIELD : 0;
	INT ElemPad;
};
#define ZR_FGUILISTELEM_MEMBERS(M)                                                                                     \
	M(STR, FStringNoInit, Text, 1, 0, "")                                                                              \
	M(OBJECT, UObject*, ExtraObject, 1, 0, "Core.Object")                                                              \
	M(STR, FStringNoInit, ExtraText, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSection, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, INT, ElemPad, 1, 0, "")
ZR_STRUCT_TABLE(FGUIListElem, ZR_FGUILISTELEM_MEMBERS)
ZR_DECLARE_RELOCATABLE(FGUIListElem)

#define ZR_UGUILIST_MEMBERS(M)                                                                                         \
	M(BYTE, BYTE, TextAlign, 1, 0, "")                                                                                 \
	M(ARRAY, TArrayNoInit<FGUIListElem>, Elements, 1, 0, "struct:GUIListElem")                                         \
	M(DELEGATE, FScriptDelegate, CompareItem, 1, 0, "CompareItem")
#define ZR_UGUILIST_EVENTS(E, P)                                                                                       \
	E(CompareItem, P(STRUCT, FGUIListElem, ElemA, 0, "GUIListElem") P(STRUCT, FGUIListElem, ElemB, 0, "GUIListElem")   \
	                   P(INT, INT, ReturnValue, CPF_ReturnParm, ""))

class UGUIList : public UGUIVertList
{
	DECLARE_CLASS(UGUIList, UGUIVertList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUILIST_MEMBERS)
	UGUIList() {}
	// An element's text in the list's (or the selection's) style, or a
	// section header between two rules.
	void DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	              UBOOL bPending) override;
	// Sorts Elements by CompareItem when bound, else by text without
	// regard to case; false when refused (a sort already running).
	UBOOL SortList();

	void execSortList(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(UGUIList, ZR_UGUILIST_MEMBERS, ZR_UGUILIST_EVENTS)

// The list whose script comparison the running sort calls, or none.
extern UGUIList* GSList;

/*-----------------------------------------------------------------------------
    Scroll bars and spinner buttons.
-----------------------------------------------------------------------------*/

class UGUIScrollZoneBase : public UGUIComponent
{
	DECLARE_CLASS(UGUIScrollZoneBase, UGUIComponent, 0, RIraradede)
public:
	UGUIScrollZoneBase() {}
	// The track: its style over its box.
	void Draw(UCanvas* Canvas) override;
};

#define ZR_UGUISCROLLBARBASE_MEMBERS(M)                                                                                \
	M(BYTE, BYTE, Orientation, 1, 0, "")                                                                               \
	M(INT, INT, Step, 1, 0, "")                                                                                        \
	M(FLOAT, FLOAT, GripPosition, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, GripSize, 1, 0, "")                                                                                \
	M(INT, INT, MinGripSize, 1, 0, "")                                                                                 \
	M(OBJECT, UGUIListBase*, LinkedList, 1, 0, "GUIListBase")                                                          \
	M(INT, INT, TotalCount, 1, 0, "")                                                                                  \
	M(INT, INT, PageCount, 1, 0, "")                                                                                   \
	M(OBJECT, UGUIComponent*, Zone, 1, 0, "GUIComponent")                                                              \
	M(OBJECT, UGUIComponent*, IncreaseButton, 1, 0, "GUIComponent")                                                    \
	M(OBJECT, UGUIComponent*, DecreaseButton, 1, 0, "GUIComponent")                                                    \
	M(OBJECT, UGUIComponent*, Grip, 1, 0, "GUIComponent")

class UGUIScrollBarBase : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUIScrollBarBase, UGUIMultiComponent, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUISCROLLBARBASE_MEMBERS)
	UGUIScrollBarBase() {}
	// The two buttons at the ends, the track between them, the grip sized
	// to the visible share and placed by GripPosition.
	void PreDraw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UGUIScrollBarBase, ZR_UGUISCROLLBARBASE_MEMBERS, ZR_NO_EVENTS)

class UGUISpinnerButton : public UGUIButton
{
	DECLARE_CLASS(UGUISpinnerButton, UGUIButton, 0, RIraradede)
public:
	UGUISpinnerButton() {}
	// Upper and lower halves, the one under the mouse lit.
	void Draw(UCanvas* Canvas) override;
};

ZR_GUI_SHELL(UGUIScrollButtonBase, UGUIGFXButton, 0)
ZR_GUI_SHELL(UGUIGripButtonBase, UGUIGFXButton, 0)

/*-----------------------------------------------------------------------------
    Combo boxes.
-----------------------------------------------------------------------------*/

#define ZR_UGUICOMBOBOX_MEMBERS(M)                                                                                     \
	M(INT, INT, MaxRows, 1, 0, "")                                                                                     \
	M(OBJECT, UGUIList*, DropList, 1, 0, "GUIList")                                                                    \
	M(OBJECT, UGUIEditBox*, ValueBox, 1, 0, "GUIEditBox")                                                              \
	M(OBJECT, UGUIComponent*, DropButton, 1, 0, "GUIComponent")                                                        \
	M(OBJECT, UGUIListBoxBase*, DropListBox, 1, 0, "GUIListBoxBase")

class UGUIComboBox : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUIComboBox, UGUIMultiComponent, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUICOMBOBOX_MEMBERS)
	UGUIComboBox() {}
	// The value box, the square drop button, and the drop-down list below
	// the box or, without room, above it.
	void PreDraw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UGUIComboBox, ZR_UGUICOMBOBOX_MEMBERS, ZR_NO_EVENTS)
