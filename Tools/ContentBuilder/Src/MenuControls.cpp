// The controls fixture in System/MenuGame.q: FixtureController (design
// keys on, the pointer image, the highlight frame, the keyed font and
// styles, MoveFocused by the step), the page ControlsMenu with its tree (a
// "Go" button with a context menu and a tip, an edit box, a masked one, a
// check box, two tabs on top whose panels are solid boxes) from
// Inc/MenuControlsLayout.h, and the script classes those controls answer
// with. Then Maps/MenuControls.krv: the kit's room and a game whose HUD
// opens the page through the player's GUI controller; that HUD and map
// writer serve the other menu maps too (MenuMapWriting.h).
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "MenuMapWriting.h"
#include "MenuControlsLayout.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrGameInterface.h"

namespace
{
enum : DWORD
{
	// Set on UpdatePosition, MoveFocused and PostRender. The functions that delegates name, such
	// as Clicked and Picked, are added without it.
	CONTROLS_FUNC_Event = 0x00000800,
};
enum : INT
{
	// Native functions are called by number in the bytecode, so these must equal the numbers the
	// natives are registered under. A wrong one would call some other function with these
	// arguments.
	N_Controls_Mid = 127,
	N_Controls_Add_FloatFloat = 174,
	N_Controls_Less_IntInt = 150,
};
// The size given to ContextMember when the field read through a context is an object reference.
// Floats and bools use 4 there, and a call whose result is dropped uses 0.
constexpr BYTE ControlsPtr = BYTE(sizeof(void*));

} // namespace

// Fills a square RGBA8 texture of one mip with a single colour. RGB must point at three bytes;
// Alpha is applied to all the texels alike.
UTexture* appMenuSolid(UPackage* Pkg, const TCHAR* Name, const unsigned char* RGB, INT Size, BYTE Alpha)
{
	UTexture* T = appNewGeneratedTexture(Pkg, Name, TEXF_RGBA8, Size, Size, 1);
	FColor* Texels = reinterpret_cast<FColor*>(T->Mips(0).DataArray.GetData());
	for (INT i = 0; i < Size * Size; i++)
		Texels[i] = FColor(RGB[0], RGB[1], RGB[2], Alpha);
	return T;
}

// Builds a style that looks the same in all menu states: one image is shared by them, where
// MakeStyle below makes one per state. Name serves both as the object's name and as the key.
UGUIStyles* appMenuSolidStyle(UPackage* Pkg, const TCHAR* Name, UGUIFont* Font, const unsigned char* RGB,
                              const unsigned char* TextRGB, INT Inset)
{
	UGUIStyles* S = ConstructObject<UGUIStyles>(UGUIStyles::StaticClass(), Pkg, FName(Name), RF_Public);
	S->KeyText = Name;
	// The joined name is a temporary that lives until the end of this statement, long enough for
	// the call that reads it.
	UTexture* Image = appMenuSolid(Pkg, *(FString(Name) + TEXT("Image")), RGB);
	for (INT s = 0; s < MS_MAX; s++)
	{
		S->Images[s] = Image;
		S->ImageModes[s] = IMGM_Stretched;
		S->ImageColors[s] = FColor(255, 255, 255, 255);
		S->ImageWidths[s] = S->ImageHeights[s] = -1.f;
		S->RenderStyles[s] = 1;
		S->TextColors[s] = FColor(TextRGB[0], TextRGB[1], TextRGB[2], 255);
		S->BackColors[s] = FColor(RGB[0], RGB[1], RGB[2], 255);
	}
	// The font table has three entries per menu state, and all of them get the same font, so no
	// lookup in it can come back empty unless Font is null.
	for (INT i = 0; i < 3 * MS_MAX; i++)
		S->Fonts[i] = Font;
	for (INT i = 0; i < 4; i++)
		S->BorderInsets[i] = Inset;
	return S;
}

namespace
{

// A square frame: opaque white edges 2 texels wide, a clear middle.
UTexture* FrameTexture(UPackage* Pkg)
{
	UTexture* T = appNewGeneratedTexture(Pkg, TEXT("ControlsFrame"), TEXF_RGBA8, 16, 16, 1);
	FColor* Texels = reinterpret_cast<FColor*>(T->Mips(0).DataArray.GetData());
	for (INT y = 0; y < 16; y++)
		for (INT x = 0; x < 16; x++)
		{
			// Columns and rows 0, 1, 14 and 15 are edge, which leaves a clear middle of 12 by 12
			// texels.
			const UBOOL Edge = x < 2 || y < 2 || x > 13 || y > 13;
			Texels[y * 16 + x] = Edge ? FColor(255, 255, 255, 255) : FColor(0, 0, 0, 0);
		}
	return T;
}

FString Text(const char* S)
{
	return FString(appFromAnsi(S));
}

// The script classes in the order in which appAddMenuControls makes them. A member stays null when
// its own step or an earlier one failed, so a set Controller means that all six exist.
struct FControlsClasses
{
	UClass* Button = nullptr;
	UClass* EditBox = nullptr;
	UClass* TabButton = nullptr;
	UClass* Menu = nullptr;
	UClass* Tip = nullptr;
	UClass* Controller = nullptr;
};

// FixtureButton: Clicked (its OnClick) logs "OnClick <Caption>"; OnBeginTooltip shows its
// Tip (SetTip with its Hint).
UClass* MakeButton(UPackage* Pkg, FString& Error)
{
	UClass* Button = UGUIButton::StaticClass();
	FScriptClassBuilder B(Pkg->GetName(), TEXT("FixtureButton"), Button);
	// A field that exists in the script class only. appAddMenuControls stores the tip in it
	// through the property's offset, so it has to remain a plain object reference under this name.
	UProperty* Tip = B.AddProperty(TEXT("Tip"), FSkType::Object(UGUIToolTip::StaticClass()));
	UProperty* Caption = FindField<UProperty>(Button, TEXT("Caption"));
	UProperty* Hint = FindField<UProperty>(UGUIComponent::StaticClass(), TEXT("Hint"));
	UFunction* SetTip = FindField<UFunction>(UGUIToolTip::StaticClass(), TEXT("SetTip"));
	// The C++ classes exist without their script side, but their fields and functions are found
	// only once that is loaded. Testing here keeps null properties out of the code below.
	if (!Caption || !Hint || !SetTip)
	{
		Error = TEXT("FixtureButton: the GUI package's script side is not loaded");
		return nullptr;
	}
	{
		UFunction* F = B.AddFunction(TEXT("Clicked"));
		// Sender is not used by the code, but the delegate passes it, so the function has to
		// declare it.
		B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		PhysFxLog(A, {PhysFxText(TEXT("OnClick ")), [&](FScriptAssembler& X) { X.InstanceVar(Caption); }});
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// OnBeginTooltip: if (Tip != None) { Tip.Controller = Controller; Tip.SetTip(Hint); } return Tip;
		UProperty* Ctrl = FindField<UProperty>(UGUI::StaticClass(), TEXT("Controller"));
		UFunction* F = B.AddFunction(TEXT("OnBeginTooltip"));
		B.AddReturn(F, FSkType::Object(UGUIToolTip::StaticClass()));
		FScriptAssembler A;
		const FSkLabel NoTip = A.NewLabel();
		// With no tip set, the jump skips both statements and the function returns None.
		A.JumpIfNot(NoTip).Native(N_NotEqual_ObjectObject).InstanceVar(Tip).NoObject().EndParms();
		// The tip is not among the page's Controls, so the button hands over its own controller
		// here. FixtureToolTip needs it: its UpdatePosition reads the pointer through Controller
		// and does nothing while that is None.
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Tip).ContextMember(ControlsPtr).InstanceVar(Ctrl).EndSkip();
		A.InstanceVar(Ctrl);
		// A final call is bound to the SetTip found in UGUIToolTip, so an override added to
		// FixtureToolTip would not be reached from here.
		A.Token(EX_Context).InstanceVar(Tip).ContextMember(0).FinalFunction(SetTip).InstanceVar(Hint).EndParms();
		A.EndSkip();
		A.Bind(NoTip);
		A.Token(EX_Return).InstanceVar(Tip).Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// OnEndTooltip: true (the tip goes when the pointer leaves).
		UFunction* F = B.AddFunction(TEXT("OnEndTooltip"));
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// The class is handed out only if finishing it succeeds; otherwise null goes back and ends the
	// chain in appAddMenuControls.
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// FixtureEditBox: TypedKey inserts a printable character at the caret;
// KeyedEvent logs "TextValue=<text>" on the release of Return.
UClass* MakeEditBox(UPackage* Pkg, FString& Error)
{
	UClass* Edit = UGUIEditBox::StaticClass();
	FScriptClassBuilder B(Pkg->GetName(), TEXT("FixtureEditBox"), Edit);
	UProperty* Value = FindField<UProperty>(Edit, TEXT("TextValue"));
	UProperty* Caret = FindField<UProperty>(Edit, TEXT("CaretIndex"));
	if (!Value || !Caret)
	{
		Error = TEXT("FixtureEditBox: the GUI package's script side is not loaded");
		return nullptr;
	}
	{
		UFunction* F = B.AddFunction(TEXT("TypedKey"));
		B.AddParm(F, TEXT("Key"), FSkType::Byte(), SK_CPF_OutParm);
		UProperty* Unicode = B.AddParm(F, TEXT("Unicode"), FSkType::String(), SK_CPF_OptionalParm);
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		const FSkLabel Printable = A.NewLabel();
		// if (Asc(Unicode) < 32) return false;
		A.JumpIfNot(Printable).Native(N_Controls_Less_IntInt).Native(N_Asc).LocalVar(Unicode).EndParms();
		A.IntConst(32).EndParms();
		A.Token(EX_Return).False();
		A.Bind(Printable);
		// TextValue = Left(TextValue, CaretIndex) $ Unicode $ Mid(TextValue, CaretIndex);
		A.Token(EX_Let).InstanceVar(Value).Native(N_Concat_StrStr).Native(N_Concat_StrStr);
		// Splits the text at the caret. With "abd", the caret at 2 and "c" typed, Left gives "ab"
		// and Mid gives "d", so the text becomes "abcd" and the caret then moves to 3. The caret
		// must move last, as both halves are cut at its old value.
		A.Native(N_Left).InstanceVar(Value).InstanceVar(Caret).EndParms();
		A.LocalVar(Unicode).EndParms();
		// Nothing stands for Mid's optional count, which makes it take the rest of the string. The
		// first EndParms closes Mid, the second the outer concatenation.
		A.Native(N_Controls_Mid).InstanceVar(Value).InstanceVar(Caret).Nothing().EndParms().EndParms();
		// CaretIndex = CaretIndex + 1; return true;
		A.Token(EX_Let).InstanceVar(Caret).Native(146).InstanceVar(Caret).IntOne().EndParms();
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("KeyedEvent"));
		UProperty* Key = B.AddParm(F, TEXT("Key"), FSkType::Byte(), SK_CPF_OutParm);
		UProperty* State = B.AddParm(F, TEXT("State"), FSkType::Byte(), SK_CPF_OutParm);
		B.AddParm(F, TEXT("Delta"), FSkType::Float());
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		const FSkLabel Other = A.NewLabel();
		// Emits only the comparison, so it has to follow a JumpIfNot directly. The byte parameter
		// is widened to an int because the comparison native takes two ints.
		auto ByteIs = [&](UProperty* P, INT V)
		{
			A.Native(N_EqualEqual_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(P).IntConst(V);
			A.EndParms();
		};
		// Two jumps to the same label act as an "and": the text is logged only if the key is 13
		// and the state is the release. The press of the same key returns false.
		A.JumpIfNot(Other);
		ByteIs(Key, 13);
		A.JumpIfNot(Other);
		ByteIs(State, IST_Release);
		PhysFxLog(A, {PhysFxText(TEXT("TextValue=")), [&](FScriptAssembler& X) { X.InstanceVar(Value); }});
		A.Token(EX_Return).True();
		A.Bind(Other);
		A.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// FixtureTabButton: Clicked (its OnClick) starts the fade to its panel.
UClass* MakeTabButton(UPackage* Pkg, FString& Error)
{
	// Clicked only sets IncomingTab and FadeRemaining on the tab control. It leaves CurrentTab
	// alone, so the change of panel itself is not made by this script.
	UClass* Tab = UGUITabButton::StaticClass();
	UClass* Control = UGUITabControl::StaticClass();
	FScriptClassBuilder B(Pkg->GetName(), TEXT("FixtureTabButton"), Tab);
	UProperty* Owner = FindField<UProperty>(UGUIComponent::StaticClass(), TEXT("MenuOwner"));
	UProperty* Panel = FindField<UProperty>(Tab, TEXT("TabPanel"));
	UProperty* Incoming = FindField<UProperty>(Control, TEXT("IncomingTab"));
	UProperty* Current = FindField<UProperty>(Control, TEXT("CurrentTab"));
	UProperty* Fade = FindField<UProperty>(Control, TEXT("FadeRemaining"));
	UProperty* Seconds = FindField<UProperty>(UGUITabPanel::StaticClass(), TEXT("FadeSeconds"));
	if (!Owner || !Panel || !Incoming || !Current || !Fade || !Seconds)
	{
		Error = TEXT("FixtureTabButton: the GUI package's script side is not loaded");
		return nullptr;
	}
	UFunction* F = B.AddFunction(TEXT("Clicked"));
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	UProperty* Tabs = B.AddLocal(F, TEXT("Tabs"), FSkType::Object(Control));
	FScriptAssembler A;
	// The cast gives None when MenuOwner is no tab control, and the first test after it catches
	// that. Each test is written as the condition for going on, so a false one jumps to Done.
	const FSkLabel Done = A.NewLabel();
	// Tabs = GUITabControl(MenuOwner);
	A.Token(EX_Let).LocalVar(Tabs).Token(EX_DynamicCast).Object(Control).InstanceVar(Owner);
	// if (Tabs == None || TabPanel == None || Tabs.CurrentTab == self) return true;
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(Tabs).NoObject().EndParms();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).InstanceVar(Panel).NoObject().EndParms();
	// This one reads through Tabs, so it must come after the test that Tabs is set. A click on the
	// tab already showing starts no fade.
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).Token(EX_Context).LocalVar(Tabs).ContextMember(ControlsPtr);
	A.InstanceVar(Current).EndSkip().Self().EndParms();
	// Tabs.IncomingTab = self; Tabs.FadeRemaining = TabPanel.FadeSeconds;
	A.Token(EX_Let).Token(EX_Context).LocalVar(Tabs).ContextMember(ControlsPtr).InstanceVar(Incoming).EndSkip().Self();
	// The time comes from the panel of the clicked tab, not from the one that is leaving. TabPanel
	// was tested above, so it can be read through here.
	A.Token(EX_Let).Token(EX_Context).LocalVar(Tabs).ContextMember(4).InstanceVar(Fade).EndSkip();
	A.Token(EX_Context).InstanceVar(Panel).ContextMember(4).InstanceVar(Seconds).EndSkip();
	A.Bind(Done);
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// FixtureContextMenu: Picked logs "OnSelect <index>".
UClass* MakeMenu(UPackage* Pkg, FString& Error)
{
	// No field of the GUI classes is looked up here, as the function uses nothing but its own
	// parameter. That is why there is no test for a loaded script side.
	FScriptClassBuilder B(Pkg->GetName(), TEXT("FixtureContextMenu"), UGUIContextMenu::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Picked"));
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIContextMenu::StaticClass()));
	UProperty* Index = B.AddParm(F, TEXT("ClickIndex"), FSkType::Int());
	FScriptAssembler A;
	// For the second entry, counted from 0, this logs "OnSelect 1".
	PhysFxLog(A, {PhysFxText(TEXT("OnSelect ")), PhysFxString(CST_IntToString, Index, 1)});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// FixtureToolTip: UpdatePosition puts the tip TipOffset right of and below
// the pointer and clears bPositionPending.
UClass* MakeTip(UPackage* Pkg, FString& Error)
{
	UClass* Tip = UGUIToolTip::StaticClass();
	FScriptClassBuilder B(Pkg->GetName(), TEXT("FixtureToolTip"), Tip);
	UProperty* Ctrl = FindField<UProperty>(UGUI::StaticClass(), TEXT("Controller"));
	UProperty* Left = FindField<UProperty>(UGUIComponent::StaticClass(), TEXT("WinLeft"));
	UProperty* Top = FindField<UProperty>(UGUIComponent::StaticClass(), TEXT("WinTop"));
	UProperty* MouseX = FindField<UProperty>(UGUIController::StaticClass(), TEXT("MouseX"));
	UProperty* MouseY = FindField<UProperty>(UGUIController::StaticClass(), TEXT("MouseY"));
	UProperty* Pending = FindField<UProperty>(Tip, TEXT("bPositionPending"));
	if (!Ctrl || !Left || !Top || !MouseX || !MouseY || !Pending)
	{
		Error = TEXT("FixtureToolTip: the GUI package's script side is not loaded");
		return nullptr;
	}
	UFunction* F = B.AddFunction(TEXT("UpdatePosition"), CONTROLS_FUNC_Event);
	B.AddParm(F, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
	FScriptAssembler A;
	const FSkLabel NoController = A.NewLabel();
	// Without a controller the jump also passes over the clearing of bPositionPending, so the
	// position stays pending.
	A.JumpIfNot(NoController).Native(N_NotEqual_ObjectObject).InstanceVar(Ctrl).NoObject().EndParms();
	// Pass 0 sets WinLeft from MouseX and pass 1 sets WinTop from MouseY. If TipOffset were 10, a
	// pointer at (200, 120) would put the tip at (210, 130).
	for (INT Axis = 0; Axis < 2; Axis++)
	{
		A.Token(EX_Let).InstanceVar(Axis ? Top : Left).Native(N_Controls_Add_FloatFloat);
		A.Token(EX_Context).InstanceVar(Ctrl).ContextMember(4).InstanceVar(Axis ? MouseY : MouseX).EndSkip();
		A.FloatConst(MenuControls::TipOffset).EndParms();
	}
	// Script bools are packed as single bits, so they need their own assignment token and a bool
	// variable token in place of Let and InstanceVar.
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Pending).False();
	A.Bind(NoController);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// FixtureController: MoveFocused moves or sizes C by Val in the given
// directions.
UClass* MakeController(UPackage* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("FixtureController"), UGUIController::StaticClass());
	UClass* Component = UGUIComponent::StaticClass();
	// The order of Fields has to match that of Names below, as the same index picks a field and
	// the direction that applies to it.
	UProperty* Fields[4] = {FindField<UProperty>(Component, TEXT("WinLeft")), FindField<UProperty>(Component, TEXT("WinTop")),
	                        FindField<UProperty>(Component, TEXT("WinWidth")),
	                        FindField<UProperty>(Component, TEXT("WinHeight"))};
	for (UProperty* P : Fields)
		if (!P)
		{
			Error = TEXT("FixtureController: the GUI package's script side is not loaded");
			return nullptr;
		}
	UFunction* F = B.AddFunction(TEXT("MoveFocused"), CONTROLS_FUNC_Event);
	UProperty* C = B.AddParm(F, TEXT("C"), FSkType::Object(Component));
	UProperty* Dirs[4];
	const TCHAR* Names[4] = {TEXT("bmLeft"), TEXT("bmTop"), TEXT("bmWidth"), TEXT("bmHeight")};
	for (INT i = 0; i < 4; i++)
		Dirs[i] = B.AddParm(F, Names[i], FSkType::Int());
	// ClipX and ClipY are not used by the code, but they have to be declared before Val: the
	// arguments go by position, and leaving them out would shift Val.
	B.AddParm(F, TEXT("ClipX"), FSkType::Float());
	B.AddParm(F, TEXT("ClipY"), FSkType::Float());
	UProperty* Val = B.AddParm(F, TEXT("Val"), FSkType::Float());
	FScriptAssembler A;
	const FSkLabel NoControl = A.NewLabel();
	A.JumpIfNot(NoControl).Native(N_NotEqual_ObjectObject).LocalVar(C).NoObject().EndParms();
	for (INT i = 0; i < 4; i++)
	{
		// C.<Field> = C.<Field> + float(<Dir>) * Val;
		A.Token(EX_Let).Token(EX_Context).LocalVar(C).ContextMember(4).InstanceVar(Fields[i]).EndSkip();
		// The direction is a factor: with WinLeft 100, bmLeft -1 and Val 4 the result is 96. A
		// direction of 0 leaves its field as it was, so one call can move, size or do both.
		A.Native(N_Controls_Add_FloatFloat).Token(EX_Context).LocalVar(C).ContextMember(4).InstanceVar(Fields[i]).EndSkip();
		A.Native(N_Multiply_FloatFloat).Token(EX_PrimitiveCast).Byte(CST_IntToFloat).LocalVar(Dirs[i]).LocalVar(Val);
		A.EndParms().EndParms();
	}
	A.Bind(NoControl);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// Makes a style with one solid image per menu state. Colors must have MS_MAX rows unless bOneColor
// is set; then only row 0 is read, which lets a caller pass the address of a single colour. Key
// may differ from the object's Name.
UGUIStyles* MakeStyle(UPackage* Pkg, const TCHAR* Name, const TCHAR* Key, UGUIFont* Font,
                      const unsigned char (*Colors)[3], UBOOL bOneColor)
{
	UGUIStyles* S = ConstructObject<UGUIStyles>(UGUIStyles::StaticClass(), Pkg, FName(Name), RF_Public);
	S->KeyText = Key;
	for (INT s = 0; s < MS_MAX; s++)
	{
		const unsigned char* RGB = Colors[bOneColor ? 0 : s];
		// The state number keeps the image names apart within the package, as in
		// "ControlsStyleState0" and "ControlsStyleState1".
		S->Images[s] = appMenuSolid(Pkg, *FString::Printf(TEXT("%sState%i"), Name, s), RGB);
		S->ImageModes[s] = IMGM_Stretched;
		S->ImageColors[s] = FColor(255, 255, 255, 255);
		S->ImageWidths[s] = S->ImageHeights[s] = -1.f;
		S->RenderStyles[s] = 1;
		S->TextColors[s] = FColor(255, 255, 255, 255);
		S->BackColors[s] = FColor(RGB[0], RGB[1], RGB[2], 255);
	}
	for (INT i = 0; i < 3 * MS_MAX; i++)
		S->Fonts[i] = Font;
	for (INT i = 0; i < 4; i++)
		S->BorderInsets[i] = 2;
	return S;
}
} // namespace

UBOOL appAddMenuControls(UPackage* Pkg, FString& Error)
{
	guard(appAddMenuControls);
	using namespace MenuControls;
	FControlsClasses K;
	// Each step runs only if the one before it gave a class, so Error keeps the message of the
	// first failure and testing the last class is enough.
	K.Button = MakeButton(Pkg, Error);
	K.EditBox = K.Button ? MakeEditBox(Pkg, Error) : nullptr;
	K.TabButton = K.EditBox ? MakeTabButton(Pkg, Error) : nullptr;
	K.Menu = K.TabButton ? MakeMenu(Pkg, Error) : nullptr;
	K.Tip = K.Menu ? MakeTip(Pkg, Error) : nullptr;
	K.Controller = K.Tip ? MakeController(Pkg, Error) : nullptr;
	if (!K.Controller)
		return 0;

	// The font, the styles and the controller's defaults.
	UGUIFont* Font = ConstructObject<UGUIFont>(UGUIFont::StaticClass(), Pkg, FName(TEXT("ControlsFont")), RF_Public);
	Font->KeyText = TEXT("SmallTextFont");
	Font->FontNames.AddItem(TEXT("Fonts.SmallFont"));
	UGUIStyles* Style = MakeStyle(Pkg, TEXT("ControlsStyle"), TEXT("ControlsButton"), Font, StateColors, 0);
	const unsigned char (*Tick)[3] = &TickColor;
	UGUIStyles* Selected = MakeStyle(Pkg, TEXT("ControlsSelected"), TEXT("ControlsSelected"), Font, Tick, 1);
	const unsigned char (*TipRGB)[3] = &TipColor;
	UGUIStyles* TipStyle = MakeStyle(Pkg, TEXT("ControlsTipStyle"), TEXT("ControlsTip"), Font, TipRGB, 1);
	// MakeStyle sets white text for all styles, so the tip's black text has to be set after it.
	for (INT s = 0; s < MS_MAX; s++)
		TipStyle->TextColors[s] = FColor(0, 0, 0, 255);
	// These are the class defaults, which each new FixtureController starts from. The class must
	// be finished before they are written, and they must be written before a controller is
	// created.
	UGUIController* D = reinterpret_cast<UGUIController*>(K.Controller->GetDefaults());
	D->bDesignKeys = 1;
	D->bMouseEnabled = 1;
	D->PointerSpeed = 1.f;
	D->RepeatInterval = 0.1f;
	D->DblClickWindow = 0.5f;
	D->CursorImages.AddItem(appMenuSolid(Pkg, TEXT("ControlsPointer"), PointerColor, PointerSize));
	// Hot spots pair with CursorImages by index, so an image added there needs an entry here. Zero
	// puts the hot spot at the image's top left corner.
	D->CursorHotSpots.AddItem(FVector(0, 0, 0));
	D->HighlightFrame = FrameTexture(Pkg);
	const unsigned char White[3] = {255, 255, 255};
	D->PlainTile = appMenuSolid(Pkg, TEXT("ControlsPlain"), White, 4);
	D->FontList.AddItem(Font);
	D->StyleList.AddItem(Style);
	D->StyleList.AddItem(Selected);
	D->StyleList.AddItem(TipStyle);

	// The page and its tree.
	UGUIPage* Page = ConstructObject<UGUIPage>(UGUIPage::StaticClass(), Pkg, FName(appFromAnsi(PageName)), RF_Public);
	Page->WinWidth = Page->WinHeight = 1.f;
	Page->bVisible = 1;
	Page->bShowThrough = 1;
	Page->bShowLevel = 1;
	Page->MenuColor = FColor(255, 255, 255, 255);

	// The template argument is the native type the code works with, and K.Button is the class the
	// object really gets. The first must be a base of the second.
	UGUIButton* GoButton = appMenuControl<UGUIButton>(Pkg, K.Button, TEXT("GoButton"), Go, Style);
	GoButton->Caption = TEXT("Go");
	GoButton->CaptionJustify = 1;
	GoButton->Hint = Text(TipText);
	// The delegate holds the object and a function name, so "Clicked" has to be spelled as in
	// MakeButton. The same holds for Picked, TypedKey and KeyedEvent below.
	GoButton->OnClick = FScriptDelegate{GoButton, FName(TEXT("Clicked"))};
	UGUIContextMenu* Menu =
	    static_cast<UGUIContextMenu*>(UObject::StaticConstructObject(K.Menu, Pkg, FName(TEXT("GoMenu")), RF_Public));
	for (const char* Item : ContextItems)
		Menu->ContextItems.AddItem(Text(Item));
	// The menu names its styles by key and not by pointer, so both have to be in the controller's
	// StyleList, where they were added above.
	Menu->StyleKey = Style->KeyText;
	Menu->SelectedStyleKey = Selected->KeyText;
	Menu->bVisible = 1;
	Menu->HighlightedItem = -1;
	Menu->OnSelect = FScriptDelegate{Menu, FName(TEXT("Picked"))};
	GoButton->ContextMenu = Menu;
	// The position is only a start: UpdatePosition moves the tip to the pointer.
	UGUIToolTip* Tip = appMenuControl<UGUIToolTip>(Pkg, K.Tip, TEXT("GoTip"), FRect{0.f, 0.f, TipW, TipH}, TipStyle);
	Tip->bAcceptsInput = 0;
	Tip->bTrackMouse = 1;
	// Tip has no C++ member, so the statement below writes it through the property's offset in the
	// finished script class. It must match the type given to AddProperty in MakeButton.
	Tip->MenuOwner = GoButton;
	*reinterpret_cast<UGUIToolTip**>(reinterpret_cast<BYTE*>(GoButton) +
	                                  FindField<UProperty>(K.Button, TEXT("Tip"))->Offset) = Tip;

	UGUIEditBox* EditBox = appMenuControl<UGUIEditBox>(Pkg, K.EditBox, TEXT("EditBox"), Edit, Style);
	UGUIEditBox* MaskedBox = appMenuControl<UGUIEditBox>(Pkg, K.EditBox, TEXT("MaskedBox"), Masked, Style);
	// Masking does not reach the log: KeyedEvent prints TextValue as it is stored, for this box
	// too.
	MaskedBox->bMasked = 1;
	// Each box is the target of its own delegates, so the script edits and logs the TextValue of
	// the box that got the key.
	for (UGUIEditBox* E : {EditBox, MaskedBox})
	{
		E->OnKeyType = FScriptDelegate{E, FName(TEXT("TypedKey"))};
		E->OnKeyEvent = FScriptDelegate{E, FName(TEXT("KeyedEvent"))};
	}

	UGUICheckBoxButton* CheckBox =
	    appMenuControl<UGUICheckBoxButton>(Pkg, UGUICheckBoxButton::StaticClass(), TEXT("CheckBox"), Check, Style);
	UTexture* TickImage = appMenuSolid(Pkg, TEXT("ControlsTick"), TickColor);
	for (INT s = 0; s < MS_MAX; s++)
		CheckBox->TickImages[s] = TickImage;
	CheckBox->bTicked = 1;
	CheckBox->bInnerArea = 1;
	CheckBox->PictureMode = 3;

	UGUITabControl* TabControl =
	    appMenuControl<UGUITabControl>(Pkg, UGUITabControl::StaticClass(), TEXT("TabControl"), Tabs, nullptr);
	TabControl->bTabsOnTop = 1;
	TabControl->bPlacePanels = 1;
	TabControl->RowHeight = TabRow;
	for (INT i = 0; i < 2; i++)
	{
		UGUITabButton* T = appMenuControl<UGUITabButton>(Pkg, K.TabButton, *FString::Printf(TEXT("Tab%i"), i),
		                                                 FRect{Tabs.L, Tabs.T, 60.f, TabRow}, Style);
		T->Caption = Text(TabCaptions[i]);
		T->OnClick = FScriptDelegate{T, FName(TEXT("Clicked"))};
		// The panel takes what the row of tabs leaves. With a top of 100, a height of 200 and a
		// row of 24, it would start at 124 and be 176 high, ending at 300 like the control.
		UGUITabPanel* P =
		    appMenuControl<UGUITabPanel>(Pkg, UGUITabPanel::StaticClass(), *FString::Printf(TEXT("Panel%i"), i),
		                                 FRect{Tabs.L, Tabs.T + TabRow, Tabs.W, Tabs.H - TabRow}, nullptr);
		P->bAcceptsInput = 0;
		// Clicked copies this into the tab control's FadeRemaining when the tab is chosen.
		P->FadeSeconds = FadeSeconds;
		P->PanelImage = appMenuSolid(Pkg, *FString::Printf(TEXT("ControlsPanel%i"), i), PanelColors[i]);
		T->TabPanel = P;
		// The button goes into two lists, TabButtons as a tab and Controls as a child, while the
		// panel is a child only and is reached as a tab through TabPanel.
		TabControl->TabButtons.AddItem(T);
		TabControl->Controls.AddItem(T);
		TabControl->Controls.AddItem(P);
	}
	// The first tab is current from the start, without a fade. Clicked therefore does nothing on
	// Tab0 at first, while Tab1 starts one.
	TabControl->CurrentTab = TabControl->TabButtons(0);

	// The context menu and the tip are left out, as they hang on GoButton. The list's type is
	// spelled out because the five pointers have different types and none could be deduced.
	for (UGUIComponent* C : std::initializer_list<UGUIComponent*>{GoButton, EditBox, MaskedBox, CheckBox, TabControl})
		Page->Controls.AddItem(C);
	return 1;
	unguard;
}

// Makes a HUD class whose PostRender opens the page at PagePath once and then logs OpenedLine.
// Frame may be null; if it is set, it adds code that runs on each PostRender. Null is returned on
// failure.
UClass* appMakeMenuHUD(UPackage* Pkg, const TCHAR* ClassName, UClass* Super, const TCHAR* PagePath,
                       const TCHAR* OpenedLine, const FMenuHUDFrame& Frame, FString& Error)
{
	guard(appMakeMenuHUD);
	FScriptClassBuilder B(Pkg->GetName(), ClassName, Super);
	UProperty* Opened = B.AddProperty(TEXT("bOpened"), FSkType::Bool());
	UProperty* Owner = FindField<UProperty>(AActor::StaticClass(), TEXT("Owner"));
	UProperty* PlayerProp = FindField<UProperty>(APlayerController::StaticClass(), TEXT("Player"));
	UProperty* GUIProp = FindField<UProperty>(UPlayer::StaticClass(), TEXT("GUIController"));
	// Looked up only to make sure that the function exists; the code below calls it by name.
	UFunction* Open = FindField<UFunction>(UGUIController::StaticClass(), TEXT("OpenMenu"));
	if (!Owner || !PlayerProp || !GUIProp || !Open)
	{
		Error = FString::Printf(TEXT("%s: the fields it uses are missing"), ClassName);
		return nullptr;
	}
	UFunction* F = B.AddFunction(TEXT("PostRender"), CONTROLS_FUNC_Event);
	B.AddParm(F, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
	UProperty* PC = B.AddLocal(F, TEXT("PC"), FSkType::Object(APlayerController::StaticClass()));
	UProperty* GUI = B.AddLocal(F, TEXT("GUI"), FSkType::Object(UGUIController::StaticClass()));
	FScriptAssembler A;
	const FSkLabel Go = A.NewLabel(), Done = A.NewLabel();
	// if (!bOpened) { bOpened = true; ...
	A.JumpIfNot(Go).BoolVar(EX_InstanceVariable, Opened);
	// JumpIfNot leaves for Go while bOpened is false, so this jump is reached only when the page
	// has been tried before.
	A.Jump(Done);
	A.Bind(Go);
	// The flag is set before the player and the controller are tested, so the attempt is made in a
	// single frame.
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Opened).True();
	// PC = PlayerController(Owner); if (PC != None && PC.Player != None) {
	A.Token(EX_Let).LocalVar(PC).Token(EX_DynamicCast).Object(APlayerController::StaticClass()).InstanceVar(Owner);
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(PC).NoObject().EndParms();
	// PC has to be known to be set before Player is read through it, so the order of these two
	// tests matters.
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).Token(EX_Context).LocalVar(PC).ContextMember(ControlsPtr);
	A.InstanceVar(PlayerProp).EndSkip().NoObject().EndParms();
	// GUI = GUIController(PC.Player.GUIController); if (GUI != None) {
	A.Token(EX_Let).LocalVar(GUI).Token(EX_DynamicCast).Object(UGUIController::StaticClass());
	// (The controller's Player is declared an Object.)
	A.Token(EX_Context).Token(EX_DynamicCast).Object(UPlayer::StaticClass());
	// The inner context yields PC.Player, the cast makes it a UPlayer, and the outer context then
	// reads GUIController from that. Each EndSkip closes one of the two.
	A.Token(EX_Context).LocalVar(PC).ContextMember(ControlsPtr).InstanceVar(PlayerProp).EndSkip();
	A.ContextMember(ControlsPtr).InstanceVar(GUIProp).EndSkip();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(GUI).NoObject().EndParms();
	// GUI.OpenMenu(PagePath); Log(OpenedLine); } } }
	A.Token(EX_Context).LocalVar(GUI).ContextMember(4).VirtualFunction(FName(TEXT("OpenMenu")));
	// The call goes by name, so a controller class that overrides OpenMenu gets its own function
	// called. The two empty arguments after the path are optional ones left out.
	A.StringConst(PagePath);
	A.Nothing().Nothing().EndParms().EndSkip();
	PhysFxLog(A, {PhysFxText(OpenedLine)});
	A.Bind(Done);
	// This stands after Done, so the added code runs in each frame, also when the page is already
	// open or there was no player. Frame itself is called once, now, and is expected to fill Error
	// if it fails.
	if (Frame && !Frame(B, F, A, Error))
		return nullptr;
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
	unguard;
}

// Builds the room, the HUD, player and game classes and the level into one package and saves it as
// Maps/<Map>.krv. Furnish and Lights are optional. A failure is written to the report, and the
// result tells whether the map was saved.
UBOOL appWriteMenuMap(const FContentContext& Context, const FMenuMapParts& Parts)
{
	guard(appWriteMenuMap);
	// The global naming mode is changed for the whole build and put back near the end. Nothing may
	// return in between, which is why failures are carried along in bOk.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	const FString Prefix(Parts.Prefix);
	UPackage* Pkg = UObject::CreatePackage(nullptr, Parts.Map);
	ULevel* Level = ULevel::CreateLevel(Pkg, FName(TEXT("MyLevel")), nullptr, 1);
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	UClass* TestGame = FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame"));
	// The tests stop at the first failure. MakeHUD has to run before the player class is made and
	// has to call its class Prefix plus "HUD", the name that appAddSpawnHUD is given below.
	UBOOL bOk = Room && TestGame && Context.MakeFolder(TEXT("Maps")) && Parts.MakeHUD(Pkg, Error);
	if (bOk)
	{
		FScriptClassBuilder P(Pkg->GetName(), *(Prefix + TEXT("Player")), APlayerController::StaticClass());
		bOk = appAddSpawnHUD(P, Error, *(Prefix + TEXT("HUD"))) && appFinishScriptClass(P, Error);
		FScriptClassBuilder G(Pkg->GetName(), *(Prefix + TEXT("Game")), TestGame);
		// The game's login code refers to the player class, so that one has to be finished first.
		bOk = bOk && appAddSpawnLogin(G, P.GetClass(), *(Prefix + TEXT("Game"))) && appFinishScriptClass(G, Error);
	}
	if (bOk)
	{
		Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0),
		                                                            FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
		bOk = Zone != nullptr;
		// Zone 1 is the room's, as zone 0 is the one outside the playable space.
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
		ALevelInfo* Info = Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		// For the controls map this gives "MenuControls.ControlsGame", which must match the
		// package and the class name used for G above.
		Info->DefaultGameType = FString::Printf(TEXT("%s.%sGame"), Parts.Map, Parts.Prefix);
		// A missing Furnish counts as success. It runs before the surfaces are dressed, so its
		// actors are already in the level when that step, with or without lights, is done.
		bOk = bOk && (!Parts.Furnish || Parts.Furnish(Level, Error));
		// The room's looks behind the page, unshaded or lit.
		bOk = bOk && (Parts.Lights.empty() ? appDressKitRoomSurfaces(Level, Error)
		                                   : appDressKitRoom(Level, Parts.Lights, Error));
	}
	bOk = bOk && appSaveGeneratedPackage(Context, Pkg, *FString::Printf(TEXT("Maps/%s.krv"), Parts.Map), RF_Public, Level);
	// Reached on success and on failure alike, so the caller gets its naming mode back.
	GTransientNaming = SavedNaming;
	// Some failures set no Error, such as a TestGame class that is not loaded, so there is a
	// general text for them.
	if (!bOk)
		Context.Report->Logf(TEXT("%s: %s"), Parts.Map, Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
}

UBOOL appWriteMenuControlsMap(const FContentContext& Context)
{
	guard(appWriteMenuControlsMap);
	// ControlsHUD opens the page and logs "MenuControls opened".
	FMenuMapParts Parts{TEXT("MenuControls"), TEXT("Controls"),
	                    [](UPackage* Pkg, FString& Error)
	                    {
		                    // The page is named by its path in the MenuGame package, where
		                    // appAddMenuControls puts it, and is looked up when the HUD opens it.
		                    // MenuGame therefore has to be there when the map is played.
		                    const FString Page = FString::Printf(TEXT("MenuGame.%s"), appFromAnsi(MenuControls::PageName));
		                    return appMakeMenuHUD(Pkg, TEXT("ControlsHUD"), AHUD::StaticClass(), *Page,
		                                          TEXT("MenuControls opened"), nullptr, Error) != nullptr;
	                    },
	                    nullptr};
	// Furnish is null and Lights is left empty, so the level gets no further actors and the room's
	// surfaces stay unshaded.
	return appWriteMenuMap(Context, Parts);
	unguard;
}
