// The HUD's widget drawing: a sprite widget (a texture rectangle placed by
// screen fractions and pixel offsets, anchored at a pivot, optionally
// partly filled, tinted) and a numeric widget (an integer in digit images,
// filled to a width with zeros or blanks), both scaled by the HUD's widget
// scales. Included by ZrGUI.h.
#pragma once

// Which point of a widget its position names.
enum EDrawPivot
{
	DP_UpperLeft = 0,
	DP_UpperMiddle = 1,
	DP_UpperRight = 2,
	DP_MiddleRight = 3,
	DP_LowerRight = 4,
	DP_LowerMiddle = 5,
	DP_LowerLeft = 6,
	DP_MiddleLeft = 7,
	DP_MiddleMiddle = 8,
};

enum
{
	// A number draws at most this many positions (digits, sign and fill).
	HUD_MAX_POSITIONS = 32,
	// Digit entries 0-9 and the minus sign.
	HUD_DIGIT_ENTRIES = 11,
	HUD_DIGIT_MINUS = 10,
};

// A texel rectangle, both corners inclusive.
struct FWidgetRect
{
	INT X1, Y1, X2, Y2;
};
#define ZR_FWIDGETRECT_MEMBERS(M)                                                                                      \
	M(INT, INT, X1, 1, 0, "") M(INT, INT, Y1, 1, 0, "") M(INT, INT, X2, 1, 0, "") M(INT, INT, Y2, 1, 0, "")
ZR_STRUCT_TABLE(FWidgetRect, ZR_FWIDGETRECT_MEMBERS)

struct FSpriteWidget
{
	UMaterial* Texture;
	BYTE DrawStyle;
	FWidgetRect TexRect;
	FLOAT TexScale;
	BYTE Pivot;
	FLOAT ScreenX, ScreenY;
	INT ShiftX, ShiftY;
	BYTE FillMode;
	FLOAT Fill;
	FColor TintColors[2];
	INT SpritePad;
};
#define ZR_FSPRITEWIDGET_MEMBERS(M)                                                                                    \
	M(OBJECT, UMaterial*, Texture, 1, 0, "Engine.Material")                                                            \
	M(BYTE, BYTE, DrawStyle, 1, 0, "")                                                                                 \
	M(STRUCT, FWidgetRect, TexRect, 1, 0, "WidgetRect")                                                                \
	M(FLOAT, FLOAT, TexScale, 1, 0, "")                                                                                \
	M(BYTE, BYTE, Pivot, 1, 0, "")                                                                                     \
	M(FLOAT, FLOAT, ScreenX, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ScreenY, 1, 0, "")                                                                                 \
	M(INT, INT, ShiftX, 1, 0, "")                                                                                      \
	M(INT, INT, ShiftY, 1, 0, "")                                                                                      \
	M(BYTE, BYTE, FillMode, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, Fill, 1, 0, "")                                                                                    \
	M(STRUCT, FColor, TintColors, 2, 0, "Color")                                                                       \
	M(NATIVE, INT, SpritePad, 1, 0, "")
ZR_STRUCT_TABLE(FSpriteWidget, ZR_FSPRITEWIDGET_MEMBERS)

struct FNumericWidget
{
	BYTE DrawStyle;
	INT MinPositions;
	FLOAT TexScale;
	BYTE Pivot;
	FLOAT ScreenX, ScreenY;
	INT ShiftX, ShiftY;
	FColor TintColors[2];
	BITFIELD bZeroPad : 1;
	BITFIELD : 0;
	INT Number;
};
#define ZR_FNUMERICWIDGET_MEMBERS(M)                                                                                   \
	M(BYTE, BYTE, DrawStyle, 1, 0, "")                                                                                 \
	M(INT, INT, MinPositions, 1, 0, "")                                                                                \
	M(FLOAT, FLOAT, TexScale, 1, 0, "")                                                                                \
	M(BYTE, BYTE, Pivot, 1, 0, "")                                                                                     \
	M(FLOAT, FLOAT, ScreenX, 1, 0, "")                                                                                 \
	M(FLOAT, FLOAT, ScreenY, 1, 0, "")                                                                                 \
	M(INT, INT, ShiftX, 1, 0, "")                                                                                      \
	M(INT, INT, ShiftY, 1, 0, "")                                                                                      \
	M(STRUCT, FColor, TintColors, 2, 0, "Color")                                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bZeroPad, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, Number, 1, 0, "")
ZR_STRUCT_TABLE(FNumericWidget, ZR_FNUMERICWIDGET_MEMBERS)

struct FDigitSet
{
	UMaterial* DigitImage;
	FWidgetRect DigitRects[HUD_DIGIT_ENTRIES];
	INT DigitPad;
};
#define ZR_FDIGITSET_MEMBERS(M)                                                                                        \
	M(OBJECT, UMaterial*, DigitImage, 1, 0, "Engine.Material")                                                         \
	M(STRUCT, FWidgetRect, DigitRects, 11, 0, "WidgetRect")                                                            \
	M(NATIVE, INT, DigitPad, 1, 0, "")
ZR_STRUCT_TABLE(FDigitSet, ZR_FDIGITSET_MEMBERS)

#define ZR_AHUDBASE_MEMBERS(M)                                                                                         \
	M(INT, INT, TintIndex, 1, 0, "") M(BYTE, BYTE, ExpectedStyle, 1, 0, "") M(NATIVE, BYTE, HudPad, 3, 0, "")

class AHudBase : public AHUD
{
	DECLARE_CLASS(AHudBase, AHUD, CLASS_Config | CLASS_Transient, RIraradede)
public:
	ZR_DECLARE_MEMBERS(ZR_AHUDBASE_MEMBERS)
	AHudBase() {}

	// Fill is written back clamped to 0..1.
	void DrawSpriteWidget(UCanvas* Canvas, FSpriteWidget& Widget);
	void DrawNumericWidget(UCanvas* Canvas, FNumericWidget& Widget, FDigitSet& Digits);
	// The widget's scales for a texel scale, and its position on the canvas.
	void WidgetScales(FLOAT TexScale, FLOAT& SX, FLOAT& SY) const;
	void WidgetPosition(UCanvas* Canvas, FLOAT ScreenX, FLOAT ScreenY, INT ShiftX, INT ShiftY, FLOAT SX, FLOAT SY,
	                    FLOAT& X, FLOAT& Y) const;
	// A per-frame error line, written once per HUD and text.
	void ErrorOnce(const FString& Text);

	void execDrawSpriteWidget(FFrame& Stack, void* Result);
	void execDrawNumericWidget(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(AHudBase, ZR_AHUDBASE_MEMBERS, ZR_NO_EVENTS)

// Moves (X, Y) from the pivot's point of a W x H box to its top-left
// corner; another pivot logs an error and leaves them.
void CalcPivotCoords(BYTE Pivot, FLOAT& X, FLOAT& Y, FLOAT W, FLOAT H);
// Whether all Count bytes at Data are zero (true for none).
UBOOL MemoryIsZero(const void* Data, unsigned Count);
