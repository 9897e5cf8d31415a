// The tree list (nodes in display order with their depths; hidden nodes
// take no row), its list box (the scroll bar sized by the visible nodes)
// and the multi-select list, whose elements carry their own selected flag.
// Included by ZrGUI.h.
#pragma once

/*-----------------------------------------------------------------------------
    Tree nodes and the tree list.
-----------------------------------------------------------------------------*/

#define ZR_FGUITREENODE_MEMBERS(M)                                                                                     \
	M(STR, FString, Caption, 1, 0, "")                                                                                 \
	M(STR, FString, Value, 1, 0, "")                                                                                   \
	M(STR, FString, ParentCaption, 1, 0, "")                                                                           \
	M(STR, FString, ExtraInfo, 1, 0, "")                                                                               \
	M(INT, INT, Level, 1, 0, "")                                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNodeVisible, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")

struct FGUITreeNode
{
	ZR_DECLARE_MEMBERS(ZR_FGUITREENODE_MEMBERS)
	FGUITreeNode() : Level(0), bNodeVisible(0) {}

	// The four texts equal without regard to case, the levels and the
	// visibility flags equal.
	UBOOL operator==(const FGUITreeNode& Other) const;
	UBOOL operator!=(const FGUITreeNode& Other) const { return !(*this == Other); }
};
ZR_STRUCT_TABLE(FGUITreeNode, ZR_FGUITREENODE_MEMBERS)
ZR_DECLARE_RELOCATABLE(FGUITreeNode)

#define ZR_UGUITREELIST_MEMBERS(M)                                                                                     \
	M(BYTE, BYTE, TextAlign, 1, 0, "")                                                                                 \
	M(ARRAY, TArrayNoInit<FGUITreeNode>, Elements, 1, 0, "struct:GUITreeNode")                                         \
	M(INT, INT, VisibleCount, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, SignWidth, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, SelectedSignWidth, 1, 0, "")
#define ZR_UGUITREELIST_EVENTS(E, P)                                                                                   \
	E(HasChildren, P(INT, INT, Index, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                          \
	E(IsExpanded, P(INT, INT, Index, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))                           \
	E(CalculateIndex, P(BOOL, UBOOL, bRequireValid, 0, "") P(INT, INT, ReturnValue, CPF_ReturnParm, ""))

class UGUITreeList : public UGUIVertList
{
	DECLARE_CLASS(UGUITreeList, UGUIVertList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUITREELIST_MEMBERS)
	UGUITreeList() {}

	// The sign widths, the style over the bounds, hot tracking through
	// CalculateIndex, then the visible nodes from Top, one row each.
	void Draw(UCanvas* Canvas) override;
	// The node's sign ("+", "-" or none) indented by its level, then its
	// caption one sign width further in.
	void DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	              UBOOL bPending) override;

	// The nearest node before Index of a lower level; -1 for an invalid
	// index, a top-level node or none.
	INT FindParentIndex(INT InIndex) const;
	// VisibleCount: the visible nodes among the first ItemCount.
	void UpdateVisibleCount();

	void execSortList(FFrame& Stack, void* Result);
	void execUpdateVisibleCount(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(UGUITreeList, ZR_UGUITREELIST_MEMBERS, ZR_UGUITREELIST_EVENTS)

class UGUITreeListBox : public UGUIListBoxBase
{
	DECLARE_CLASS(UGUITreeListBox, UGUIListBoxBase, 0, RIraradede)
public:
	UGUITreeListBox() {}
	// The list box layout over a tree list, its visible count brought up to
	// date first; a List that is no tree list is not laid out (one warning).
	void PreDraw(UCanvas* Canvas) override;

protected:
	// The bar is needed while the visible nodes do not fit the page.
	UBOOL NeedsScrollBar(UGUIListBase* L) override;
};

/*-----------------------------------------------------------------------------
    The multi-select list.
-----------------------------------------------------------------------------*/

// FMultiSelectListElem is declared with the list views (ZrGUIListViews.h).

#define ZR_UMULTISELECTLIST_MEMBERS(M)                                                                                 \
	M(ARRAY, TArrayNoInit<FMultiSelectListElem>, MElements, 1, 0, "struct:MultiSelectListElem")

class UMultiSelectList : public UGUIList
{
	DECLARE_CLASS(UMultiSelectList, UGUIList, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UMULTISELECTLIST_MEMBERS)
	UMultiSelectList() {}
	// Every row from Top highlighted by its element's own flag; Index only
	// tracks the mouse.
	void Draw(UCanvas* Canvas) override;
	// The element's text in the selection's style when selected, else the
	// list's.
	void DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL bSelected,
	              UBOOL bPending) override;
};
ZR_MEMBER_TABLE(UMultiSelectList, ZR_UMULTISELECTLIST_MEMBERS, ZR_NO_EVENTS)
