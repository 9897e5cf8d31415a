// The controls that show a value or split a room: the splitter (a panel
// with two panes and a bar the user drags), the slider (track, fill,
// marker and caption) and the progress bar (caption, number and a bar
// filled in one of four directions); and the picture controls: the image,
// the section background with its caption and columns, and the cool image
// of drifting, fading copies. Included by ZrGUI.h.
#pragma once

/*-----------------------------------------------------------------------------
    Splitters.
-----------------------------------------------------------------------------*/

enum ESplitOrientation
{
	// The numbers carry meaning of their own. SplitOrientation is a BYTE row whose last column
	// names no enum, so nothing but these values ties the stored byte to an orientation.
	// Renumbering them would turn splitters whose byte is already set.
	SPLIT_Vertical = 0,
	// The byte can also hold 2 to 255, and none of those is an orientation. Code that branches on
	// it needs an answer for them; MouseInBand gives false.
	SPLIT_Horizontal = 1,
};

// The columns of a row are kind, C++ type, name, element count, property flags and a reference
// such as a script class or a delegate name. The list is handed to ZR_DECLARE_MEMBERS inside the
// class and to ZR_MEMBER_TABLE after it, so a member is added, moved or retyped here and both
// follow. Row order is the order of the members. The BITS rows named _ stand at both ends of a run
// of BOOL rows and have to stay around it.
#define ZR_UGUISPLITTER_MEMBERS(M)                                                                                     \
	M(BYTE, BYTE, SplitOrientation, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, SplitFraction, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bLockedSplit, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bShowBar, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, BarThickness, 1, 0, "")                                                                            \
	M(OBJECT, UGUIComponent*, SplitPanes, 2, 0, "GUIComponent")                                                        \
	M(FLOAT, FLOAT, MaxFraction, 1, 0, "")                                                                             \
	M(DELEGATE, FScriptDelegate, OnReleaseSplitter, 1, 0, "OnReleaseSplitter")
// An E row names something script implements, and its P rows give the parameters in call order.
// This list goes to the table only, never into the class, so an entry here creates no field.
// OnReleaseSplitter has one because of the DELEGATE row in the member list.
#define ZR_UGUISPLITTER_EVENTS(E, P)                                                                                   \
	E(OnReleaseSplitter, P(OBJECT, UGUIComponent*, Sender, 0, "GUIComponent") P(FLOAT, FLOAT, NewFraction, 0, ""))

// UGUIPanel is defined in ZrGUIControls.h, and a base class must be complete at this point, so
// that header has to be included first. SplitFraction is the state that the layout, the drag and
// the release share. The pane sizes are derived from it, so after a change to the fraction they
// are stale until SplitterUpdatePositions has run.
class UGUISplitter : public UGUIPanel
{
	DECLARE_CLASS(UGUISplitter, UGUIPanel, 0, RIraradede)
public:
	// bLockedSplit and bShowBar are single bits of a shared word, so neither can be passed by
	// pointer or reference. SplitPanes is a fixed array of two pointers with indexes 0 and 1. A
	// script object property may be None, so an entry can be null and needs a test before use.
	ZR_DECLARE_MEMBERS(ZR_UGUISPLITTER_MEMBERS)
	UGUISplitter() {}
	// Sizes the two panes to the split.
	void SplitterUpdatePositions();
	// Layout work belongs in this step, ahead of Draw, so that the panes have their bounds before
	// anything is painted from them.
	void PreDraw(UCanvas* Canvas) override;
	// The panel without the style, then the bar in the style.
	void Draw(UCanvas* Canvas) override;
	// The grab band's cursor, the press that starts a drag, the drag that
	// follows the mouse, the release that reports the fraction.
	UBOOL MouseHover() override;
	// The press is the first of three calls that make up one drag. It has to be judged against the
	// grab band, because the rest of the panel belongs to the panes.
	UBOOL MousePressed(UBOOL bRepeat) override;
	// The movement arrives in whole steps, while the split is kept as a share of the size. On a
	// span of 400 pixels a move of one pixel is 1 / 400 = 0.0025 of the fraction, so rounding the
	// fraction coarsely would make the bar jump.
	UBOOL MouseMove(INT DeltaX, INT DeltaY) override;
	// Script learns the result through OnReleaseSplitter, which carries the sending component and
	// NewFraction. A handler gets the fraction and not a pixel position, so the value still fits
	// after the splitter changes size.
	UBOOL MouseReleased() override;
	// Whether the mouse lies in the grab band (false for an orientation
	// that is neither).
	UBOOL MouseInBand();

	// The script entry to SplitterUpdatePositions. A native of this form reads its arguments from
	// Stack and writes a return value through Result. The method takes nothing and returns
	// nothing, yet the end of the argument list must still be consumed, or the script stream goes
	// out of step.
	void execSplitterUpdatePositions(FFrame& Stack, void* Result);
};
// Stands after the class because it names the class and its members. It is given the same member
// list as the class body, which keeps the two in agreement.
ZR_MEMBER_TABLE(UGUISplitter, ZR_UGUISPLITTER_MEMBERS, ZR_UGUISPLITTER_EVENTS)

/*-----------------------------------------------------------------------------
    Sliders and progress bars.
-----------------------------------------------------------------------------*/

// bIntSlider is script's.
#define ZR_UGUISLIDER_MEMBERS(M)                                                                                       \
	M(FLOAT, FLOAT, RangeMin, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, RangeMax, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, MarkerWidth, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bIntSlider, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bDrawMarker, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bDrawCaption, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UMaterial*, FillMaterial, 1, 0, "Engine.Material")                                                       \
	M(OBJECT, UGUIStyles*, CaptionStyle, 1, 0, "GUIStyles")                                                            \
	M(OBJECT, UGUIStyles*, TrackStyle, 1, 0, "GUIStyles")                                                              \
	M(DELEGATE, FScriptDelegate, OnPreDrawCaption, 1, 0, "OnPreDrawCaption")                                           \
	M(DELEGATE, FScriptDelegate, OnDrawCaption, 1, 0, "OnDrawCaption")
#define ZR_UGUISLIDER_EVENTS(E, P)                                                                                     \
	E(OnPreDrawCaption,                                                                                                \
	  P(FLOAT, FLOAT, X, CPF_OutParameter, "") P(FLOAT, FLOAT, Y, CPF_OutParameter, "")                                \
	      P(FLOAT, FLOAT, XL, CPF_OutParameter, "") P(FLOAT, FLOAT, YL, CPF_OutParameter, "")                          \
	          P(BYTE, BYTE, Justify, CPF_OutParameter, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))            \
	E(OnDrawCaption, P(STR, FString, ReturnValue, CPF_ReturnParm, ""))                                                 \
	E(GetMarkerPosition, P(FLOAT, FLOAT, ReturnValue, CPF_ReturnParm, ""))

class UGUISlider : public UGUIComponent
{
	DECLARE_CLASS(UGUISlider, UGUIComponent, 0, RIraradede)
public:
	// No row holds a current value. The marker's place comes from script through the
	// GetMarkerPosition event, so drawing the fill and the marker depends on that call.
	// FillMaterial, CaptionStyle and TrackStyle are object properties and may be None.
	ZR_DECLARE_MEMBERS(ZR_UGUISLIDER_MEMBERS)
	UGUISlider() {}
	// Track, fill up to the marker, marker, caption.
	void Draw(UCanvas* Canvas) override;
};
// X, Y, XL, YL and Justify of OnPreDrawCaption are out parameters: script may change the caption's
// box and alignment, so the caller has to use the values as they stand after the call.
// OnDrawCaption returns the text itself. GetMarkerPosition has no DELEGATE row, so it is an event
// of the class and not a handler that can be assigned per slider.
ZR_MEMBER_TABLE(UGUISlider, ZR_UGUISLIDER_MEMBERS, ZR_UGUISLIDER_EVENTS)

// bShowCaption is script's.
#define ZR_UGUIPROGRESSBAR_MEMBERS(M)                                                                                  \
	M(OBJECT, UMaterial*, BarBack, 1, 0, "Engine.Material")                                                            \
	M(OBJECT, UMaterial*, BarTop, 1, 0, "Engine.Material")                                                             \
	M(STRUCT, FColor, BarColor, 1, 0, "Color")                                                                         \
	M(FLOAT, FLOAT, Low, 1, 0, "")                                                                                     \
	M(FLOAT, FLOAT, High, 1, 0, "")                                                                                    \
	M(FLOAT, FLOAT, Value, 1, 0, "")                                                                                   \
	M(FLOAT, FLOAT, CaptionWidth, 1, 0, "")                                                                            \
	M(BYTE, BYTE, CaptionAlign, 1, 0, "")                                                                              \
	M(BYTE, BYTE, ValueAlign, 1, 0, "")                                                                                \
	M(STR, FStringNoInit, Caption, 1, 0, "")                                                                           \
	M(STR, FStringNoInit, FontName, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, BarPadding, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, ValueWidth, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bShowCaption, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bShowHigh, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bShowValue, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, BarDirection, 1, 0, "")                                                                              \
	M(NATIVE, BYTE, ProgressPad, 3, 0, "")

class UGUIProgressBar : public UGUIComponent
{
	DECLARE_CLASS(UGUIProgressBar, UGUIComponent, 0, RIraradede)
public:
	// BarDirection takes one byte and ProgressPad three, 1 + 3 = 4, which fills a whole word. A
	// further BYTE member placed between them would need the pad cut to two. Caption and FontName
	// are FStringNoInit because Unreal fills an object with its class defaults before the C++
	// constructor runs; a plain FString would reset itself to empty and lose the default. The
	// constructor body is empty for the same reason.
	ZR_DECLARE_MEMBERS(ZR_UGUIPROGRESSBAR_MEMBERS)
	UGUIProgressBar() {}
	// Caption, value text, background and fill.
	void Draw(UCanvas* Canvas) override;
};
// ZR_NO_EVENTS fills the event argument for a class that adds none. The bar keeps Value as a
// member of its own, where the slider has to ask script for its marker position.
ZR_MEMBER_TABLE(UGUIProgressBar, ZR_UGUIPROGRESSBAR_MEMBERS, ZR_NO_EVENTS)

/*-----------------------------------------------------------------------------
    Images, section backgrounds and cool images.
-----------------------------------------------------------------------------*/

#define ZR_UGUIIMAGE_MEMBERS(M)                                                                                        \
	M(OBJECT, UMaterial*, Image, 1, 0, "Engine.Material")                                                              \
	M(OBJECT, UMaterial*, DropShadow, 1, 0, "Engine.Material")                                                         \
	M(STRUCT, FColor, ImageColor, 1, 0, "Color")                                                                       \
	M(BYTE, BYTE, ImageStyle, 1, 0, "")                                                                                \
	M(BYTE, BYTE, ImageRenderStyle, 1, 0, "")                                                                          \
	M(BYTE, BYTE, ImageAlign, 1, 0, "")                                                                                \
	M(INT, INT, X1, 1, 0, "")                                                                                          \
	M(INT, INT, Y1, 1, 0, "")                                                                                          \
	M(INT, INT, X2, 1, 0, "")                                                                                          \
	M(INT, INT, Y2, 1, 0, "")                                                                                          \
	M(INT, INT, DropShadowX, 1, 0, "")                                                                                 \
	M(INT, INT, DropShadowY, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ClientInsets, 4, 0, "")                                                                            \
	M(FLOAT, FLOAT, StretchBorders, 2, 0, "")

class UGUIImage : public UGUIComponent
{
	DECLARE_CLASS(UGUIImage, UGUIComponent, 0, RIraradede)
public:
	// Image and DropShadow are separate pointers and either may be null; the shadow has its own
	// offset in DropShadowX and DropShadowY. ImageStyle, ImageRenderStyle and ImageAlign are plain
	// bytes with no enum named in their rows, so they can hold values that match no drawing case.
	// ClientInsets has indexes 0 to 3 and StretchBorders 0 and 1.
	ZR_DECLARE_MEMBERS(ZR_UGUIIMAGE_MEMBERS)
	UGUIImage() {}
	// The material (with its drop shadow) by ImageStyle.
	void Draw(UCanvas* Canvas) override;
	// The bounds, and the inner bounds cut by ClientInsets.
	void UpdateBounds() override;
};
// These members are also the front part of UGUISectionBackground, which derives from UGUIImage. A
// row added, removed or resized in the image's list therefore moves the members of the section as
// well.
ZR_MEMBER_TABLE(UGUIImage, ZR_UGUIIMAGE_MEMBERS, ZR_NO_EVENTS)

// bRemapStack is script's.
#define ZR_UGUISECTIONBACKGROUND_MEMBERS(M)                                                                            \
	M(OBJECT, UGUIStyles*, CaptionStyle, 1, 0, "GUIStyles")                                                            \
	M(INT, INT, CaptionBand, 4, 0, "")                                                                                 \
	M(BYTE, BYTE, CaptionJustify, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCenterCaption, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bRemapStack, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bFillHeight, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, UMaterial*, CaptionBack, 1, 0, "Engine.Material")                                                        \
	M(OBJECT, UMaterial*, HeaderBar, 1, 0, "Engine.Material")                                                          \
	M(OBJECT, UMaterial*, SectionImage, 1, 0, "Engine.Material")                                                       \
	M(STR, FStringNoInit, Caption, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, CaptionLeftInset, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, CaptionRightInset, 1, 0, "")                                                                       \
	M(INT, INT, MaxPerColumn, 1, 0, "")                                                                                \
	M(NATIVE, INT, SectionPad, 1, 0, "")

class UGUISectionBackground : public UGUIImage
{
	DECLARE_CLASS(UGUISectionBackground, UGUIImage, 0, RIraradede)
public:
	// The image, its insets and UpdateBounds are inherited from UGUIImage, so this list holds only
	// what the section adds. MaxPerColumn limits the rows of AutoPosition: with a limit of 4, ten
	// components need at least three columns. bCenterCaption chooses between the two caption forms
	// in Draw. SectionPad is a NATIVE row that reserves one INT after MaxPerColumn.
	ZR_DECLARE_MEMBERS(ZR_UGUISECTIONBACKGROUND_MEMBERS)
	UGUISectionBackground() {}
	// UGUIImage declares no PreDraw, so this step is the section's own and comes on top of the
	// bounds work the image does in UpdateBounds.
	void PreDraw(UCanvas* Canvas) override;
	// The image, the section image and the caption (centred or a tab).
	void Draw(UCanvas* Canvas) override;
	// Columns inside the section (at most MaxPerColumn rows).
	void AutoPosition(TArray<UGUIComponent*>& Components, FLOAT PosL, FLOAT PosT, FLOAT PosR, FLOAT PosB, INT Col,
	                  FLOAT ColSpace) override;
};
ZR_MEMBER_TABLE(UGUISectionBackground, ZR_UGUISECTIONBACKGROUND_MEMBERS, ZR_NO_EVENTS)

struct FAnimInfo
{
	// The state of one copy in UCoolImage::AnimList: eight FLOATs, 8 x 4 = 32 bytes without gaps.
	// Unlike the members of the classes here, these fields are not generated from a row list. They
	// are written out by hand and again in the list below, so both places have to be edited
	// together.
	FLOAT X, Y, Scale, FadeTime, Alpha, TargetAlpha, Delay, Speed;
};
// The rows must name the same fields in the same order as the struct. A field left out here would
// still exist in C++ but would be absent from the table.
#define ZR_FANIMINFO_MEMBERS(M)                                                                                        \
	M(FLOAT, FLOAT, X, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, Y, 1, 0, "") M(FLOAT, FLOAT, Scale, 1, 0, "") M(FLOAT, FLOAT, FadeTime, 1, 0, "")                  \
	    M(FLOAT, FLOAT, Alpha, 1, 0, "") M(FLOAT, FLOAT, TargetAlpha, 1, 0, "") M(FLOAT, FLOAT, Delay, 1, 0, "")       \
	        M(FLOAT, FLOAT, Speed, 1, 0, "")
// The line below declares the struct relocatable, which means that elements may be moved as raw
// bytes, for instance when an array grows. Plain floats allow this. A member pointing into its own
// struct would not, because after the move it would still aim at the old place.
ZR_STRUCT_TABLE(FAnimInfo, ZR_FANIMINFO_MEMBERS)
ZR_DECLARE_RELOCATABLE(FAnimInfo)

#define ZR_UCOOLIMAGE_MEMBERS(M)                                                                                       \
	M(OBJECT, UMaterial*, Image, 1, 0, "Engine.Material")                                                              \
	M(ARRAY, TArrayNoInit<FAnimInfo>, AnimList, 1, 0, "struct:AnimInfo")                                               \
	M(FLOAT, FLOAT, FadeTimeA, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, FadeTimeB, 1, 0, "")                                                                               \
	M(FLOAT, FLOAT, DelayA, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, DelayB, 1, 0, "")
#define ZR_UCOOLIMAGE_EVENTS(E, P) E(ResetItem, P(INT, INT, Index, 0, ""))

class UCoolImage : public UGUIComponent
{
	DECLARE_CLASS(UCoolImage, UGUIComponent, 0, RIraradede)
public:
	// AnimList holds the copies by value, and its reference column names the script struct
	// AnimInfo. Draw both advances the copies and paints them, so it changes this state and is not
	// a pure read. TArrayNoInit leaves the array as the object's defaults set it up.
	ZR_DECLARE_MEMBERS(ZR_UCOOLIMAGE_MEMBERS)
	UCoolImage() {}
	// Every copy: drift, delay, fade, then the copy at its place.
	void Draw(UCanvas* Canvas) override;
};
// ResetItem passes only an index and returns nothing, so its effect shows in the object's own
// data. Script may resize AnimList during the call, so a reference to an element taken before it
// should be fetched again afterwards, with the index checked against the array.
ZR_MEMBER_TABLE(UCoolImage, ZR_UCOOLIMAGE_MEMBERS, ZR_UCOOLIMAGE_EVENTS)
