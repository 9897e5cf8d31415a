// The scroll text: a long text wrapped into the list's rows, appended to
// with a history limit, shown at once or typed out line by line with a
// blinking block, and web addresses marked so that the word under the
// pointer comes back whole even when the address was broken over lines.
#include "ZrGUIPrivate.h"

namespace
{
// The escape character starts a colour code of four characters, itself included. The other two
// marks enclose a web address; code that measures or returns text must step over all three.
constexpr TCHAR GScrollTextEscape = 27;
constexpr TCHAR GScrollTextOpen = 2;
constexpr TCHAR GScrollTextClose = 3;

// The scroll texts already warned of a line they do not have.
UBOOL ScrollTextWarnOnce(UObject* Who)
{
	static FObjectWarnList Warned(TEXT("GUIScrollText"), 1024);
	return Warned.First(Who);
}

// The first index at or after From past the colour codes there (a code
// that the line cuts short ends at the line's end).
INT ScrollTextSkipCodes(const FString& Line, INT From)
{
	INT i = From;
	while (i < Line.Len() && Line[i] == GScrollTextEscape)
		i = GUIMin(i + 4, Line.Len());
	return i;
}

// The engine font of the style's font row for this size (state 0), at a
// width in pixels; none without one.
UFont* ScrollTextFont(UGUIStyles* Style, BYTE FontSize, INT XRes)
{
	UGUIFont* Row = Style ? Style->FontAt(FontSize, 0) : nullptr;
	if (!Row)
		return nullptr;
	// Script picks the font for the resolution, so lines may have changed by the time this
	// returns.
	UGUIFontEvents::GetFont_Parms Font{XRes, nullptr};
	appGUIEvent(Row, RIRARADEDE_GetFont, &Font);
	return Font.ReturnValue;
}
} // namespace

// Puts the opening and closing marks around the first web address in Text and returns 1, or leaves
// Text alone and returns 0. The address ends at a space, at a colour code or at the end of the
// text.
UBOOL UGUIScrollText::WrapURL(FString& Text)
{
	if (!Text.Len())
		return 0;
	const INT At = Text.InStr(TEXT("http://"));
	if (At < 0)
		return 0;
	const FString Before = Text.Left(At), Tail = Text.Mid(At);
	INT End = Tail.Len();
	for (INT i = 0; i < Tail.Len(); i++)
		if (Tail[i] == ' ' || Tail[i] == GScrollTextEscape)
		{
			End = i;
			break;
		}
	Text = Before + FString::Chr(GScrollTextOpen) + Tail.Left(End) + FString::Chr(GScrollTextClose) + Tail.Mid(End);
	return 1;
}

void UGUIScrollText::AlignScrollBar()
{
	UGUIComponent* Bar = LinkedScrollBar;
	if (!Bar)
		return;
	// The bar's delegate when its script declares one, else its function.
	static const FString DelegateName = appDelegatePropertyName(TEXT("AlignThumb"));
	UDelegateProperty* P = FindField<UDelegateProperty>(Bar->GetClass(), *DelegateName);
	// The property's offset is read as a raw delegate, which holds only for a single delegate and
	// not an array; hence the ArrayDim test.
	if (P && P->ArrayDim == 1)
		appGUIDelegate(Bar, RIRARADEDE_AlignThumb,
		               *reinterpret_cast<FScriptDelegate*>(reinterpret_cast<BYTE*>(Bar) + P->Offset));
	else
		appGUIEvent(Bar, RIRARADEDE_AlignThumb);
}

// Drops the oldest lines beyond the limit, where a MaxHistory of 0 or less means the built-in
// maximum, and cuts the same stretch from the front of Content.
void UGUIScrollText::TrimHistory()
{
	const INT Limit = MaxHistory > 0 ? MaxHistory : INT(GUI_SCROLLTEXT_MAX_LINES);
	const INT N = StringElements.Num() - Limit;
	if (N <= 0)
		return;
	// Summed before the lines are removed, with one extra character per line for the break: lines
	// of 5 and 7 characters cut 6 + 8 = 14.
	SQWORD C = 0;
	for (INT i = 0; i < N; i++)
		C += StringElements(i).Len() + 1;
	StringElements.Remove(0, N);
	Content = C >= Content.Len() ? FString() : Content.Mid(INT(C));
}

void UGUIScrollText::PreDraw(UCanvas* Canvas)
{
	guard(UGUIScrollText::PreDraw);
	if (!LinkedScrollBar || !PassesDrawGate(Canvas) || !Style || !Style->FontAt(FontSize, 0))
	{
		UGUIComponent::PreDraw(Canvas);
		return;
	}
	ItemCount = StringElements.Num();
	UGUIVertList::PreDraw(Canvas);
	// Remembered for Draw, because bNewContent is cleared further down in this pass.
	bRewrapped = bNewContent;
	const FLOAT W = (Bounds[2] - Bounds[0]) - FLOAT(Style->BorderInsets[0] + Style->BorderInsets[2]);
	const TCHAR LineBreak = Separator.Len() ? Separator[0] : 0;
	// New content or a changed width rebuilds the lines from Content and sends the typing back to
	// the first line, or to -1 when there are none.
	if (bNewContent || W != LastWrapWidth)
	{
		UFont* Font = ScrollTextFont(Style, FontSize, appTrunc(Canvas->ClipWidth));
		StringElements.Empty();
		WrapURL(Content);
		Canvas->WrapStringToArray(*Content, &StringElements, W, Font, LineBreak);
		ItemCount = StringElements.Num();
		CurLine = ItemCount > 0 ? 0 : -1;
		CurChar = 0;
		LastWrapWidth = W;
	}
	bNewContent = 0;
	// Judged before the new text is added, so a reader who has scrolled up keeps their place. With
	// 20 lines and 5 rows, Top 15 counts as the end and Top 14 does not.
	const UBOOL bAtEnd = SQWORD(ItemCount) - 1 < SQWORD(Top) + ItemsPerPage;
	// Text that arrives before the list has a page size waits in NewText.
	if (NewText.Len() && ItemsPerPage > 0)
	{
		UFont* Font = ScrollTextFont(Style, FontSize, appTrunc(Canvas->ClipWidth));
		FString Added = NewText;
		WrapURL(Added);
		Content = Content + Separator + Added;
		// The lines are not emptied first here, so the text already wrapped stays as it is and
		// only the addition is wrapped.
		Canvas->WrapStringToArray(*Added, &StringElements, W, Font, LineBreak);
		TrimHistory();
		ItemCount = StringElements.Num();
		if (bAtEnd)
		{
			Top = GUIMax(0, INT(GUIMax(SQWORD(ItemCount) - ItemsPerPage + 1, SQWORD(0))));
			if (ItemCount > 0)
				AlignScrollBar();
		}
		NewText = FString();
	}
	unguard;
}

void UGUIScrollText::Draw(UCanvas* Canvas)
{
	guard(UGUIScrollText::Draw);
	if (!bVisible || !PassesDrawGate(Canvas) || (ItemCount <= 0 && !bVisibleWhenEmpty))
	{
		UGUIComponent::Draw(Canvas);
		return;
	}
	const INT Lines = StringElements.Num();
	// All lines are shown at once, except in the frame that brought new content, which goes
	// through the typing path below.
	if (bShowAllText && !bRewrapped)
	{
		Index = -1;
		ItemCount = Lines;
		UGUIVertList::Draw(Canvas);
		return;
	}
	const INT T = INT(GUIMax(SQWORD(CurLine) - ItemsPerPage + 1, SQWORD(0)));
	if (Top != T)
	{
		Top = T;
		if (LinkedScrollBar && Lines > 0)
			AlignScrollBar();
	}
	Index = -1;
	const INT Saved = ItemCount;
	// The base class draws ItemCount rows, so the count is cut to the lines typed so far and put
	// back afterwards. CurLine -1 gives no rows.
	ItemCount = INT(GUIClamp(SQWORD(CurLine) + 1, SQWORD(0), SQWORD(Lines)));
	UGUIVertList::Draw(Canvas);
	ItemCount = Saved;
	unguard;
}

// Draws a finished line whole. The line being typed is drawn up to CurChar, with a pulsing block
// behind its last character.
void UGUIScrollText::DrawItem(UCanvas* Canvas, INT Item, FLOAT X, FLOAT Y, FLOAT W, FLOAT H, UBOOL /*bSelected*/,
                              UBOOL /*bPending*/)
{
	guard(UGUIScrollText::DrawItem);
	if (!PassesDrawGate(Canvas) || !Style)
		return;
	if (Item < Top || Item >= StringElements.Num())
	{
		if (ScrollTextWarnOnce(this))
			GLog->Logf(NAME_Warning, TEXT("%s: no line %i to draw (top %i, %i lines)"), GetName(), Item, Top,
			           StringElements.Num());
		return;
	}
	// The style's text drawing may run script: keep the line.
	const FString Line = StringElements(Item);
	if (bShowAllText || Item != CurLine)
	{
		Style->DrawText(Canvas, MenuState, X, Y, W, H, TextAlign, *Line, FontSize);
		return;
	}
	const FString Part = Line.Left(GUIClamp(CurChar, 0, Line.Len()));
	Style->DrawText(Canvas, MenuState, X, Y, W, H, TextAlign, *Part, FontSize);
	FLOAT XL = 0.f, YL = 0.f;
	Style->TextSize(Canvas, MenuState, *Part, XL, YL, FontSize);
	// The block stands where the text ends. Centred text 60 wide in a row of 200 ends at X + (200
	// + 60) / 2 = X + 130; right-aligned text ends at the row's edge.
	const FLOAT CX = TextAlign == 0 ? X + XL : TextAlign == 1 ? X + (W + XL) * 0.5f : TextAlign == 2 ? X + W : X;
	Canvas->RenderStyle = RSTY_Alpha;
	const FLOAT Alpha = FLOAT(appTrunc(Controller->FastPulseLevel)) / 255.f;
	Canvas->DrawTile(Controller->GetPlainTile(), CX, Y, YL * 0.5f, YL, 0.f, 0.f, 1.f, 1.f, Canvas->DrawDepth,
	                 FPlane(1, 1, 1, Alpha), FPlane(0, 0, 0, 0));
	unguard;
}

// Returns the word around character Hit without its address marks, joining an address that the
// wrapping broke. LineIndex must be valid, as it is not checked here; a Hit on a space or outside
// the line gives an empty string.
FString UGUIScrollText::WordAt(INT LineIndex, INT Hit)
{
	const FString Line = StringElements(LineIndex);
	if (Hit < 0 || Hit >= Line.Len() || Line[Hit] == ' ')
		return FString();
	INT Start = 0, End = Line.Len() - 1;
	for (INT i = Hit - 1; i >= 0; i--)
		if (Line[i] == ' ')
		{
			Start = i + 1;
			break;
		}
	for (INT i = Hit + 1; i < Line.Len(); i++)
		if (Line[i] == ' ')
		{
			End = i - 1;
			break;
		}
	// Colour codes at either end of the word are stripped first, since they would hide the address
	// marks from the tests below.
	while (Start < End && Line[Start] == GScrollTextEscape)
		Start += 4;
	while (End - 4 > Start && Line[End - 3] == GScrollTextEscape)
		End -= 4;
	if (Start > End || Start >= Line.Len())
		return FString();
	const FString Word = Line.Mid(Start, End - Start + 1);
	const UBOOL bOpens = Word[0] == GScrollTextOpen, bCloses = Word[Word.Len() - 1] == GScrollTextClose;
	if (bOpens && bCloses)
		return Word.Mid(1, Word.Len() - 2);
	// An opening mark without its closing one means that the address runs on into the next line,
	// so the rest of this line is joined with the next one up to the closing mark.
	if (bOpens)
	{
		FString Result = Line.Mid(Start + 1);
		if (LineIndex + 1 < StringElements.Num())
		{
			const FString& Next = StringElements(LineIndex + 1);
			const INT Close = Next.InStr(FString::Chr(GScrollTextClose));
			if (Close >= 0)
			{
				// Colour codes at the start of the next line are not part of the address. The cap
				// at Close keeps the length from going negative.
				const INT From = GUIMin(ScrollTextSkipCodes(Next, 0), Close);
				Result += Next.Mid(From, Close - From);
			}
		}
		return Result;
	}
	// The mirrored case: the address began on the line before, so its part after the opening mark
	// and any colour codes is put in front.
	if (bCloses)
	{
		FString Result;
		if (LineIndex > 0)
		{
			const FString& Prev = StringElements(LineIndex - 1);
			const INT Open = Prev.InStr(FString::Chr(GScrollTextOpen), 1);
			if (Open >= 0)
				Result = Prev.Mid(ScrollTextSkipCodes(Prev, Open + 1));
		}
		return Result + Word.Left(Word.Len() - 1);
	}
	return Word;
}

// Finds the row through script, then walks its characters and adds up their widths to find the one
// under the mouse. WordAt turns that character into a word.
FString UGUIScrollText::GetWordUnderCursor()
{
	guard(UGUIScrollText::GetWordUnderCursor);
	if (!Style || !Controller || !PassesInputGate())
		return FString();
	if (!GUIInside(Bounds, Controller->MouseX, Controller->MouseY) || !Style->FontAt(FontSize, 0))
		return FString();
	UGUIScrollTextEvents::CalculateIndex_Parms Row{1u, 0};
	appGUIEvent(this, RIRARADEDE_CalculateIndex, &Row);
	if (!StringElements.IsValidIndex(Row.ReturnValue))
		return FString();
	UFont* Font = ScrollTextFont(Style, FontSize, Controller->ResX);
	// The row is checked again because fetching the font ran script, which may have changed the
	// lines.
	if (!Font || !StringElements.IsValidIndex(Row.ReturnValue))
		return FString();
	const FString Line = StringElements(Row.ReturnValue);
	FLOAT X = InnerBounds[0];
	INT Hit = -1;
	for (INT i = 0; i < Line.Len() && Hit < 0; i++)
	{
		const TCHAR C = Line[i];
		if (C == GScrollTextEscape)
		{
			// Three here and one from the loop step over the four characters of the code.
			i += 3;
			continue;
		}
		if (C == GScrollTextOpen || C == GScrollTextClose)
			continue;
		const FFontCharacter* Glyph = nullptr;
		UTexture* Page = nullptr;
		const FLOAT Width = Font->GetGlyph(C, Glyph, Page) && Glyph ? FLOAT(Glyph->USize) : 0.f;
		X += (Width + FLOAT(Font->Kerning)) * Font->Scale;
		// The hit is the first character whose right edge lies past the mouse. Characters 8 wide
		// from 100, without kerning and at scale 1, end at 108, 116 and 124, so a mouse at 120
		// hits index 2.
		if (X > Controller->MouseX)
			Hit = i;
	}
	// A mouse to the right of the text hits nothing and gives an empty string.
	return Hit < 0 ? FString() : WordAt(Row.ReturnValue, Hit);
	unguard;
}

void UGUIScrollText::execGetWordUnderCursor(FFrame& Stack, void* Result)
{
	// The script function takes no parameters, so the call is finished before the result is
	// written.
	P_FINISH;
	*static_cast<FString*>(Result) = GetWordUnderCursor();
}
