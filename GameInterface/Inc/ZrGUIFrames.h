// The static text and framing controls: labels (a text in a box with a
// background, shadow and highlight copies and word wrapping), borders (a
// style frame with a caption), title bars (a border sized to its text that
// docks another component below it) and menu options (a caption and a
// control side by side or stacked). Included by ZrGUI.h.
#pragma once

/*-----------------------------------------------------------------------------
    Labels.
-----------------------------------------------------------------------------*/

#define ZR_UGUILABEL_MEMBERS(M)                                                                                        \
	M(STR, FStringNoInit, Caption, 1, 0, "")                                                                           \
	M(BYTE, BYTE, TextJustify, 1, 0, "")                                                                               \
	M(STRUCT, FColor, LabelColor, 1, 0, "Color")                                                                       \
	M(STRUCT, FColor, FocusColor, 1, 0, "Color")                                                                       \
	M(BYTE, BYTE, TextRenderStyle, 1, 0, "")                                                                           \
	M(STR, FStringNoInit, FontName, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNoBackground, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bWrapLines, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, VerticalJustify, 1, 0, "")                                                                           \
	M(STRUCT, FColor, BackgroundColor, 1, 0, "Color")                                                                  \
	M(STRUCT, FColor, ShadowTint, 1, 0, "Color")                                                                       \
	M(FLOAT, FLOAT, ShadowShift, 2, 0, "")                                                                             \
	M(STRUCT, FColor, HighlightTint, 1, 0, "Color")                                                                    \
	M(FLOAT, FLOAT, HighlightShift, 2, 0, "")                                                                          \
	M(NATIVE, INT, LabelPad, 1, 0, "")

class UGUILabel : public UGUIComponent
{
	DECLARE_CLASS(UGUILabel, UGUIComponent, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUILABEL_MEMBERS)
	UGUILabel() {}
	// Background, shadow and highlight copies, then the text (one line, or
	// wrapped lines placed by VerticalJustify).
	void Draw(UCanvas* Canvas) override;

private:
	// The copies and the main text of one line in the box (L, T, W, H).
	void DrawLine(UCanvas* Canvas, const FString& Text, FLOAT L, FLOAT T, FLOAT W, FLOAT H, UBOOL bFocusColor);
};
ZR_MEMBER_TABLE(UGUILabel, ZR_UGUILABEL_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Borders and title bars.
-----------------------------------------------------------------------------*/

#define ZR_UGUIBORDER_MEMBERS(M)                                                                                       \
	M(STR, FStringNoInit, Caption, 1, 0, "")                                                                           \
	M(BYTE, BYTE, CaptionJustify, 1, 0, "") M(INT, INT, CaptionIndent, 1, 0, "")

class UGUIBorder : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUIBorder, UGUIMultiComponent, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUIBORDER_MEMBERS)
	UGUIBorder() {}
	// The frame, the children, the caption in the inner bounds.
	void Draw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UGUIBorder, ZR_UGUIBORDER_MEMBERS, ZR_NO_EVENTS)

#define ZR_UGUITITLEBAR_MEMBERS(M)                                                                                     \
	M(OBJECT, UGUIComponent*, DockTarget, 1, 0, "GUIComponent")                                                        \
	M(BYTE, BYTE, DockMode, 1, 0, "")                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHeightFromText, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bDockBelow, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")

class UGUITitleBar : public UGUIBorder
{
	DECLARE_CLASS(UGUITitleBar, UGUIBorder, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUITITLEBAR_MEMBERS)
	UGUITitleBar() {}
	// The height from the text, the bar's own layout, the docked target.
	void PreDraw(UCanvas* Canvas) override;
};
ZR_MEMBER_TABLE(UGUITitleBar, ZR_UGUITITLEBAR_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Menu options.
-----------------------------------------------------------------------------*/

// bValueReadOnly, bIgnoreChange, bAutoSizeLabel and LabelJustify are
// script's.
#define ZR_UGUIMENUOPTION_MEMBERS(M)                                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bValueReadOnly, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bIgnoreChange, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bFitLabel, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bAutoSizeLabel, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bControlFirst, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bSquareControl, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bStacked, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, LabelJustify, 1, 0, "")                                                                              \
	M(BYTE, BYTE, ControlJustify, 1, 0, "")                                                                            \
	M(FLOAT, FLOAT, LabelShare, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, ControlShare, 1, 0, "")                                                                            \
	M(OBJECT, UGUILabel*, OptionLabel, 1, 0, "GUILabel")                                                               \
	M(OBJECT, UGUIComponent*, OptionControl, 1, 0, "GUIComponent")

class UGUIMenuOption : public UGUIMultiComponent
{
	DECLARE_CLASS(UGUIMenuOption, UGUIMultiComponent, 0, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_UGUIMENUOPTION_MEMBERS)
	UGUIMenuOption() {}
	// The label and the control side by side or stacked (pixels).
	void PreDraw(UCanvas* Canvas) override;
	UBOOL MousePressed(UBOOL bRepeat) override;
	UBOOL MouseReleased() override;

private:
	void PlaceSideBySide(UCanvas* Canvas, FLOAT L, FLOAT T, FLOAT W, FLOAT H);
	void PlaceStacked(FLOAT L, FLOAT T, FLOAT W, FLOAT H);
};
ZR_MEMBER_TABLE(UGUIMenuOption, ZR_UGUIMENUOPTION_MEMBERS, ZR_NO_EVENTS)
