// The list views built on the list base: the image grid and the circular
// image strip, the multi-option list (a grid of live option rows), the
// multi-column list with its header and box, and the scroll text.
// Included by ZrGUI.h after ZrGUILists.h.
#pragma once

// The character list holds the game package's player records.
#include "ZrVAzar.h"

class UGUIMultiColumnList;
class UGUIMultiColumnListHeader;

/*-----------------------------------------------------------------------------
    Image lists.
-----------------------------------------------------------------------------*/

// The circular strip of images: an element's image is its ExtraObject when
// that is a material.
#define ZR_UGUICIRCULARIMAGELIST_MEMBERS(M) M(ARRAY, TArrayNoInit<FGUIListElem>, Elements, 1, 0, "struct:GUIListElem")

class UGUICircularImageList : public UGUICircularList
{
	DECLARE_CLASS(UGUICircularImageList, UGUICircularList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUICIRCULARIMAGELIST_MEMBERS)
	UGUICircularImageList() {}
	// Square cells as high as the list; the scroll bar shown when the
	// items do not fit.
	void PreDraw(UCanvas* Canvas) override;
	// The image at its V/U share of the cell width, grey unless selected.
	void DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	              UBOOL bPending) override;
};
ZR_MEMBER_TABLE(UGUICircularImageList, ZR_UGUICIRCULARIMAGELIST_MEMBERS, ZR_NO_EVENTS)

// The circular strip of player characters: of each record only its
// portrait is read, DefaultPortrait standing in for a record without one.
#define ZR_UGUICHARACTERLIST_MEMBERS(M)                                                                                \
	M(ARRAY, TArrayNoInit<FPlayerRecord>, PlayerList, 1, 0, "struct:VAzar.PlayerRecord")                               \
	M(OBJECT, UMaterial*, DefaultPortrait, 1, 0, "Engine.Material")

class UGUICharacterList : public UGUICircularList
{
	DECLARE_CLASS(UGUICharacterList, UGUICircularList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUICHARACTERLIST_MEMBERS)
	UGUICharacterList() {}
	// Cells half as wide as the list is high; the scroll bar shown when
	// the items do not fit.
	void PreDraw(UCanvas* Canvas) override;
	// The portrait inset in its cell, on yellow for the current item, grey
	// unless selected.
	void DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	              UBOOL bPending) override;
	// The portrait of a record, DefaultPortrait for one without; none for
	// an item past the records.
	UMaterial* PortraitOf(INT Item);
};
ZR_MEMBER_TABLE(UGUICharacterList, ZR_UGUICHARACTERLIST_MEMBERS, ZR_NO_EVENTS)

// One element of the image grid.
struct FImageListElem
{
	INT Id;
	UMaterial* Image;
	INT Locked;
};
#define ZR_FIMAGELISTELEM_MEMBERS(M)                                                                                   \
	M(INT, INT, Id, 1, 0, "") M(OBJECT, UMaterial*, Image, 1, 0, "Engine.Material") M(INT, INT, Locked, 1, 0, "")
ZR_STRUCT_TABLE(FImageListElem, ZR_FIMAGELISTELEM_MEMBERS)
ZR_DECLARE_RELOCATABLE(FImageListElem)

// GridNote is script's.
#define ZR_UGUIVERTIMAGELIST_MEMBERS(M)                                                                                \
	M(BYTE, BYTE, CellStyle, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ImageScale, 1, 0, "")                                                                              \
	M(INT, INT, VisibleRows, 1, 0, "")                                                                                 \
	M(INT, INT, VisibleCols, 1, 0, "")                                                                                 \
	M(INT, INT, HorzPadding, 1, 0, "")                                                                                 \
	M(INT, INT, VertPadding, 1, 0, "")                                                                                 \
	M(ARRAY, TArrayNoInit<FImageListElem>, Elements, 1, 0, "struct:ImageListElem")                                     \
	M(STR, FStringNoInit, GridNote, 1, 0, "")                                                                          \
	M(OBJECT, UMaterial*, LockedImage, 1, 0, "Engine.Material")
// CalculateIndex is script's answer to "which cell holds the mouse".
#define ZR_GUI_CALCULATEINDEX_EVENT(E, P)                                                                              \
	E(CalculateIndex, P(BOOL, UBOOL, bRequireValid, 0, "") P(INT, INT, ReturnValue, CPF_ReturnParm, ""))

class UGUIVertImageList : public UGUIVertList
{
	DECLARE_CLASS(UGUIVertImageList, UGUIVertList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUIVERTIMAGELIST_MEMBERS)
	UGUIVertImageList() {}
	// Cells as large as the largest image (CellStyle 0) or a fixed grid of
	// VisibleRows x VisibleCols (1).
	void PreDraw(UCanvas* Canvas) override;
	// The cells from Top, row by row; elements without an image take none.
	void Draw(UCanvas* Canvas) override;
	// The image inside its padding, the locked overlay over it.
	void DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	              UBOOL bPending) override;
	// VisibleRows x VisibleCols in 64 bits, saturated to an int.
	static INT GridCells(INT Rows, INT Cols);
};
ZR_MEMBER_TABLE(UGUIVertImageList, ZR_UGUIVERTIMAGELIST_MEMBERS, ZR_GUI_CALCULATEINDEX_EVENT)

/*-----------------------------------------------------------------------------
    The multi-option list.
-----------------------------------------------------------------------------*/

#define ZR_UGUIMULTIOPTIONLIST_MEMBERS(M)                                                                              \
	M(ARRAY, TArrayNoInit<UGUIMenuOption*>, Elements, 1, 0, "object:GUIMenuOption")                                    \
	M(FLOAT, FLOAT, ItemScaling, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, ItemPadding, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, ColumnWidth, 1, 0, "")                                                                             \
	M(INT, INT, NumColumns, 1, 0, "")                                                                                  \
	M(INT, INT, ItemsPerColumn, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bVerticalLayout, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, INT, OptionListPad, 1, 0, "")
#define ZR_UGUIMULTIOPTIONLIST_EVENTS(E, P)                                                                            \
	E(ElementVisible, P(INT, INT, Item, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                        \
	E(CanFocusElement,                                                                                                 \
	  P(OBJECT, UGUIComponent*, Elem, 0, "GUIComponent") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

class UGUIMultiOptionList : public UGUIVertList
{
	DECLARE_CLASS(UGUIMultiOptionList, UGUIVertList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUIMULTIOPTIONLIST_MEMBERS)
	UGUIMultiOptionList() {}

	void PreDraw(UCanvas* Canvas) override;
	void Draw(UCanvas* Canvas) override;
	void DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	              UBOOL bPending) override;
	UGUIComponent* UnderCursor(FLOAT MouseX, FLOAT MouseY) override;
	UGUIComponent* GetFocused() override;
	UBOOL MousePressed(UBOOL bRepeat) override;
	UBOOL MouseReleased() override;
	UBOOL NativeKeyType(BYTE& Key, TCHAR Unicode) override;
	UBOOL NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta) override;
	UBOOL SpecialHit(UBOOL bForce) override;
	void NativeInvalidate(UGUIComponent* Who) override;
	void ResetCounter() override;

	// The option whose cell holds the mouse; -1 (with bRequireValid) or
	// where the walk stopped without one.
	INT CalculateIndex(UBOOL bRequireValid);

	// One cell of the layout order: the item and its top-left corner.
	struct FCell
	{
		INT Item;
		FLOAT X, Y;
	};
	// The layout order of the page from Top (cells StepX apart; row by
	// row skips missing options, column by column keeps their cells);
	// at most Limit cells. False when the grid has no layout (no columns,
	// a row height of no positive number).
	UBOOL LayoutCells(FLOAT StepX, TArray<FCell>& Out, INT Limit);
	// The option of an item, or none.
	UGUIMenuOption* OptionAt(INT Item);
	// The layout's one warning per frame and entry for a null option.
	void WarnNullElement(INT Item);
};
ZR_MEMBER_TABLE(UGUIMultiOptionList, ZR_UGUIMULTIOPTIONLIST_MEMBERS, ZR_UGUIMULTIOPTIONLIST_EVENTS)

/*-----------------------------------------------------------------------------
    The multi-column list, its header and its box.
-----------------------------------------------------------------------------*/

// One row of the sort index: its key and its row number. OldPosition is
// native: the entry's position before the running sort.
struct FMultiColumnSortData
{
	FStringNoInit SortString;
	INT SortItem;
	INT OldPosition;
};
#define ZR_FMULTICOLUMNSORTDATA_MEMBERS(M)                                                                             \
	M(STR, FStringNoInit, SortString, 1, 0, "") M(INT, INT, SortItem, 1, 0, "") M(NATIVE, INT, OldPosition, 1, 0, "")
ZR_STRUCT_TABLE(FMultiColumnSortData, ZR_FMULTICOLUMNSORTDATA_MEMBERS)
ZR_DECLARE_RELOCATABLE(FMultiColumnSortData)

#define ZR_UGUIMULTICOLUMNLIST_MEMBERS(M)                                                                              \
	M(ARRAY, TArrayNoInit<FString>, ColumnHeadings, 1, 0, "string")                                                    \
	M(ARRAY, TArrayNoInit<FString>, ColumnHints, 1, 0, "string")                                                       \
	M(ARRAY, TArrayNoInit<FMultiColumnSortData>, SortData, 1, 0, "struct:MultiColumnSortData")                         \
	M(ARRAY, TArrayNoInit<INT>, InvSortData, 1, 0, "int")                                                              \
	M(ARRAY, TArrayNoInit<FLOAT>, ColumnWidths, 1, 0, "float")                                                         \
	M(INT, INT, SortColumn, 1, 0, "")                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNeedsSorting, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bSortDescending, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(DELEGATE, FScriptDelegate, OnColumnSized, 1, 0, "OnColumnSized")                                                 \
	M(DELEGATE, FScriptDelegate, GetSortString, 1, 0, "GetSortString")
#define ZR_UGUIMULTICOLUMNLIST_EVENTS(E, P)                                                                            \
	E(OnColumnSized, P(INT, INT, Column, 0, ""))                                                                       \
	E(GetSortString, P(INT, INT, Item, 0, "") P(STR, FString, ReturnValue, CPF_ReturnParm, ""))                        \
	E(OnSortChanged, )                                                                                                 \
	E(InitializeColumns, P(OBJECT, UCanvas*, Canvas, 0, "Engine.Canvas"))

// The sort direction the comparison reads (1 ascending, -1 descending).
extern INT MLSortOrder;

class UGUIMultiColumnList : public UGUIVertList
{
	DECLARE_CLASS(UGUIMultiColumnList, UGUIVertList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUIMULTICOLUMNLIST_MEMBERS)
	UGUIMultiColumnList() {}

	// The row's key: GetSortString, with the row number appended unless
	// the key is numeric.
	FString SortKey(INT Item);
	void AddedItem(INT NewItem = -1);
	void RemovedItem(INT Item);
	void UpdatedItem(INT Item);
	void SortList();
	void ChangeSortOrder();
	INT FindSortIndex(INT Item) const;
	// The ordering of two keys: case-insensitive, by upper-case codes.
	static INT CompareKeys(const FString& A, const FString& B);

	void execAddedItem(FFrame& Stack, void* Result);
	void execRemovedItem(FFrame& Stack, void* Result);
	void execUpdatedItem(FFrame& Stack, void* Result);
	void execSortList(FFrame& Stack, void* Result);
	void execChangeSortOrder(FFrame& Stack, void* Result);
	void execGetListIndex(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(UGUIMultiColumnList, ZR_UGUIMULTICOLUMNLIST_MEMBERS, ZR_UGUIMULTICOLUMNLIST_EVENTS)

#define ZR_UGUIMULTICOLUMNLISTHEADER_MEMBERS(M)                                                                        \
	M(OBJECT, UGUIMultiColumnList*, MyList, 1, 0, "GUIMultiColumnList")                                                \
	M(INT, INT, SizingCol, 1, 0, "")                                                                                   \
	M(INT, INT, ClickingCol, 1, 0, "")                                                                                 \
	M(OBJECT, UGUIStyles*, LowerStyle, 1, 0, "GUIStyles")

class UGUIMultiColumnListHeader : public UGUIComponent
{
	DECLARE_CLASS(UGUIMultiColumnListHeader, UGUIComponent, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUIMULTICOLUMNLISTHEADER_MEMBERS)
	UGUIMultiColumnListHeader() {}
	// 1.2 times the height of "A".
	void PreDraw(UCanvas* Canvas) override;
	// One heading per column, the sort column focused, the clicked one
	// pressed; the lower style below the first 16 pixels.
	void Draw(UCanvas* Canvas) override;
	// Borders grabbed within 5 pixels, headings clicked to sort.
	UBOOL MousePressed(UBOOL bRepeat) override;
	// A grabbed border follows the mouse, a tenth of the box from its
	// neighbours' far edges.
	UBOOL MouseMove(INT DeltaX, INT DeltaY) override;
	UBOOL MouseReleased() override;
	// The column's hint; the sizing pointer over a border.
	UBOOL MouseHover() override;

private:
	UBOOL HeaderGate();
};
ZR_MEMBER_TABLE(UGUIMultiColumnListHeader, ZR_UGUIMULTICOLUMNLISTHEADER_MEMBERS, ZR_NO_EVENTS)

#define ZR_UGUIMULTICOLUMNLISTBOX_MEMBERS(M)                                                                           \
	M(OBJECT, UGUIMultiColumnListHeader*, Header, 1, 0, "GUIMultiColumnListHeader")                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDisplayHeader, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UGUIMultiColumnList*, MultiColumnList, 1, 0, "GUIMultiColumnList")                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDrawBackground, 1, 0, "")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, INT, ColumnBoxPad, 1, 0, "")

class UGUIMultiColumnListBox : public UGUIListBoxBase
{
	DECLARE_CLASS(UGUIMultiColumnListBox, UGUIListBoxBase, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUIMULTICOLUMNLISTBOX_MEMBERS)
	UGUIMultiColumnListBox() {}
	// The header on top, the list below it, the scroll bar at its right.
	void PreDraw(UCanvas* Canvas) override;
	// The box's own style behind its children (bDrawBackground).
	void Draw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UGUIMultiColumnListBox, ZR_UGUIMULTICOLUMNLISTBOX_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    The scroll text.
-----------------------------------------------------------------------------*/

// The script's own rows: TypeDelay, bClickText.
#define ZR_UGUISCROLLTEXT_MEMBERS(M)                                                                                   \
	M(INT, INT, MaxHistory, 1, 0, "")                                                                                  \
	M(STR, FStringNoInit, NewText, 1, 0, "")                                                                           \
	M(STR, FStringNoInit, Content, 1, 0, "")                                                                           \
	M(STR, FStringNoInit, Separator, 1, 0, "")                                                                         \
	M(INT, INT, CurLine, 1, 0, "")                                                                                     \
	M(INT, INT, CurChar, 1, 0, "")                                                                                     \
	M(FLOAT, FLOAT, TypeDelay, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, LastWrapWidth, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNewContent, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bShowAllText, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bRewrapped, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bClickText, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<FString>, StringElements, 1, 0, "string")

// Lines kept when MaxHistory sets no limit (text from peers feeds it).
enum
{
	GUI_SCROLLTEXT_MAX_LINES = 10000
};

class UGUIScrollText : public UGUIList
{
	DECLARE_CLASS(UGUIScrollText, UGUIList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUISCROLLTEXT_MEMBERS)
	UGUIScrollText() {}
	// Re-wraps a replaced text or a changed width, appends NewText.
	void PreDraw(UCanvas* Canvas) override;
	// All lines, or the typewriter's up to CurLine.
	void Draw(UCanvas* Canvas) override;
	// A line, or the typed part of CurLine with the blinking block.
	void DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	              UBOOL bPending) override;
	// Marks the first "http://" address of Text with characters 2 and 3.
	static UBOOL WrapURL(FString& Text);
	// The word under the mouse, a marked address whole.
	FString GetWordUnderCursor();
	// The word of Line holding character Hit (its address whole, with the
	// neighbouring lines); empty on a space.
	FString WordAt(INT Line, INT Hit);

	void execGetWordUnderCursor(FFrame& Stack, void* Result);

private:
	// The lines kept: MaxHistory, or GUI_SCROLLTEXT_MAX_LINES without one.
	void TrimHistory();
	void AlignScrollBar();
};
ZR_MEMBER_TABLE(UGUIScrollText, ZR_UGUISCROLLTEXT_MEMBERS, ZR_GUI_CALCULATEINDEX_EVENT)

/*-----------------------------------------------------------------------------
    The multi-select list's element.
-----------------------------------------------------------------------------*/

struct FMultiSelectListElem
{
	FStringNoInit Text;
	UObject* ExtraObject;
	FStringNoInit ExtraText;
	BITFIELD bSelected : 1;
	BITFIELD : 0;
	INT MElemPad;
};
#define ZR_FMULTISELECTLISTELEM_MEMBERS(M)                                                                             \
	M(STR, FStringNoInit, Text, 1, 0, "")                                                                              \
	M(OBJECT, UObject*, ExtraObject, 1, 0, "Core.Object")                                                              \
	M(STR, FStringNoInit, ExtraText, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSelected, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(NATIVE, INT, MElemPad, 1, 0, "")
ZR_STRUCT_TABLE(FMultiSelectListElem, ZR_FMULTISELECTLISTELEM_MEMBERS)
ZR_DECLARE_RELOCATABLE(FMultiSelectListElem)
