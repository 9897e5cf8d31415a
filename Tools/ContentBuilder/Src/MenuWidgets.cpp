// The widgets fixture in System/MenuGame.q: the page WidgetsMenu with its
// tree (a label without a style and its shadow, a border, an option row, a
// slider, an image, a progress bar, a list box with its scroll bar, a
// splitter of two solid panes, a combo box at the bottom edge and the "Web"
// button) from Inc/MenuWidgetsLayout.h, the script classes those controls
// answer with, and the block font the controls fixture's controller lends
// them. On opening, the page asks the controller to store two render
// devices, one of them a forged ini line, and logs both answers. Then
// Maps/MenuWidgets.krv: the kit's room, tiled and lit, and a game whose HUD
// (a HudBase) opens the page and draws two numbers and a partly filled
// sprite in the right quarter of the screen. The page and the HUD draw a
// flat backdrop behind their controls and widgets first.
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "MenuMapWriting.h"
#include "MenuWidgetsLayout.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrGameInterface.h"

namespace
{
using namespace MenuWidgets;

enum : DWORD
{
	WIDGETS_FUNC_Event = 0x00000800,
};
enum : INT
{
	N_Widgets_Subtract_PreInt = 143,
	N_Widgets_Add_IntInt = 146,
	N_Widgets_Max = 250,
	N_Widgets_Clamp = 251,
};
constexpr BYTE WidgetsPtr = BYTE(sizeof(void*));

FString WidgetsText(const char* S)
{
	return FString(appFromAnsi(S));
}

FColor WidgetsColor(const FRGB& C, BYTE Alpha = 255)
{
	return FColor(C[0], C[1], C[2], Alpha);
}

// The field of an object's script class, written natively.
template <class T> T& WidgetsField(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = appFindScriptField(Obj->GetClass(), Name);
	check(P);
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

// int(<the byte>) == V, for a condition.
void WidgetsByteIs(FScriptAssembler& A, UProperty* P, INT V)
{
	A.Native(N_EqualEqual_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(P).IntConst(V).EndParms();
}

// A function Name (Sender) returning bool: Body, then return true.
UBOOL WidgetsClicked(FScriptClassBuilder& B, const TCHAR* Name, const std::function<void(FScriptAssembler&)>& Body)
{
	UFunction* F = B.AddFunction(Name);
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	FScriptAssembler A;
	Body(A);
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	return B.SetCode(F, A);
}

struct FWidgetsClasses
{
	UClass* Page = nullptr;
	UClass* List = nullptr;
	UClass* Slider = nullptr;
	UClass* Splitter = nullptr;
	UClass* DropButton = nullptr;
	UClass* WebButton = nullptr;
};

// WidgetsPage: InitComponent wires the tree as every page does, then asks
// the controller to store the null device and the forged line, logging
// "WidgetsMenu SetRenderDevice <device> <answer>" and "... forged <answer>".
UClass* MakeWidgetsPage(UPackage* Pkg, FString& Error)
{
	UClass* Page = UGUIPage::StaticClass();
	UFunction* Super = FindField<UFunction>(Page, TEXT("InitComponent"));
	UFunction* Store = FindField<UFunction>(UGUIController::StaticClass(), TEXT("SetRenderDevice"));
	if (!Super || !Store)
	{
		Error = TEXT("WidgetsPage: the GUI package's script side is not loaded");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("WidgetsPage"), Page);
	UFunction* F = B.AddFunction(TEXT("InitComponent"));
	UProperty* MyController = B.AddParm(F, TEXT("MyController"), FSkType::Object(UGUIController::StaticClass()));
	UProperty* MyOwner = B.AddParm(F, TEXT("MyOwner"), FSkType::Object(UGUIComponent::StaticClass()));
	FScriptAssembler A;
	const FSkLabel Done = A.NewLabel();
	A.FinalFunction(Super).LocalVar(MyController).LocalVar(MyOwner).EndParms();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(MyController).NoObject().EndParms();
	const FString Line = WidgetsText(RenderDeviceLine);
	const struct
	{
		FString Device, Shown;
	} Asks[] = {{WidgetsText(StoredDevice), WidgetsText(StoredDevice)}, {WidgetsText(ForgedDevice), TEXT("forged")}};
	for (const auto& Ask : Asks)
	{
		// Log(Line $ Shown $ " " $ string(MyController.SetRenderDevice(Device)));
		const FString Device = Ask.Device;
		PhysFxLog(A, {PhysFxText(Line + Ask.Shown + TEXT(" ")),
		              [&, Device](FScriptAssembler& X)
		              {
			              X.Token(EX_PrimitiveCast).Byte(CST_BoolToString);
			              X.Token(EX_Context).LocalVar(MyController).ContextMember(4).FinalFunction(Store);
			              X.StringConst(*Device).EndParms().EndSkip();
		              }});
	}
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// WidgetsList (a text list): RowHeight (its GetItemHeight) answers
// ListRow; Clicked (its OnClick) logs "WidgetsList click <Index>"; Wheeled
// (its OnKeyEvent) scrolls by Bar's Step on a wheel press, places Bar's
// grip and logs "WidgetsList top <Top>".
UClass* MakeWidgetsList(UPackage* Pkg, FString& Error)
{
	UClass* Base = UGUIListBase::StaticClass();
	UClass* BarClass = UGUIScrollBarBase::StaticClass();
	UProperty* Top = FindField<UProperty>(Base, TEXT("Top"));
	UProperty* Index = FindField<UProperty>(Base, TEXT("Index"));
	UProperty* Count = FindField<UProperty>(Base, TEXT("ItemCount"));
	UProperty* PerPage = FindField<UProperty>(Base, TEXT("ItemsPerPage"));
	UProperty* Step = FindField<UProperty>(BarClass, TEXT("Step"));
	UProperty* Grip = FindField<UProperty>(BarClass, TEXT("GripPosition"));
	if (!Top || !Index || !Count || !PerPage || !Step || !Grip)
	{
		Error = TEXT("WidgetsList: the GUI package's script side is not loaded");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("WidgetsList"), UGUIList::StaticClass());
	UProperty* Bar = B.AddProperty(TEXT("Bar"), FSkType::Object(BarClass));
	{
		UFunction* F = B.AddFunction(TEXT("RowHeight"));
		B.AddParm(F, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
		B.AddReturn(F, FSkType::Float());
		FScriptAssembler A;
		A.Token(EX_Return).FloatConst(ListRow).Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	WidgetsClicked(B, TEXT("Clicked"),
	               [&](FScriptAssembler& A)
	               { PhysFxLog(A, {PhysFxText(WidgetsText(ListClickLine)), PhysFxString(CST_IntToString, Index)}); });
	{
		UFunction* F = B.AddFunction(TEXT("Wheeled"));
		UProperty* Key = B.AddParm(F, TEXT("Key"), FSkType::Byte(), SK_CPF_OutParm);
		UProperty* State = B.AddParm(F, TEXT("State"), FSkType::Byte(), SK_CPF_OutParm);
		B.AddParm(F, TEXT("Delta"), FSkType::Float());
		B.AddReturn(F, FSkType::Bool());
		UProperty* By = B.AddLocal(F, TEXT("By"), FSkType::Int());
		FScriptAssembler A;
		const FSkLabel NotUp = A.NewLabel(), Scroll = A.NewLabel(), Ignored = A.NewLabel();
		auto Room = [&]() // ItemCount - ItemsPerPage
		{ A.Native(N_Subtract_IntInt).InstanceVar(Count).InstanceVar(PerPage).EndParms(); };
		// if (int(State) != IST_Press || Bar == None) return false;
		A.JumpIfNot(Ignored);
		WidgetsByteIs(A, State, IST_Press);
		A.JumpIfNot(Ignored).Native(N_NotEqual_ObjectObject).InstanceVar(Bar).NoObject().EndParms();
		// By = Bar.Step; a wheel up goes back by it; any other key is not ours.
		A.Token(EX_Let).LocalVar(By).Token(EX_Context).InstanceVar(Bar).ContextMember(4).InstanceVar(Step).EndSkip();
		A.JumpIfNot(NotUp);
		WidgetsByteIs(A, Key, IK_MouseWheelUp);
		A.Token(EX_Let).LocalVar(By).Native(N_Widgets_Subtract_PreInt).LocalVar(By).EndParms();
		A.Jump(Scroll);
		A.Bind(NotUp);
		A.JumpIfNot(Ignored);
		WidgetsByteIs(A, Key, IK_MouseWheelDown);
		A.Bind(Scroll);
		// Top = Clamp(Top + By, 0, ItemCount - ItemsPerPage);
		A.Token(EX_Let).InstanceVar(Top).Native(N_Widgets_Clamp);
		A.Native(N_Widgets_Add_IntInt).InstanceVar(Top).LocalVar(By).EndParms().IntZero();
		Room();
		A.EndParms();
		// Bar.GripPosition = float(Top) / float(Max(ItemCount - ItemsPerPage, 1));
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Bar).ContextMember(4).InstanceVar(Grip).EndSkip();
		A.Native(N_Divide_FloatFloat).Token(EX_PrimitiveCast).Byte(CST_IntToFloat).InstanceVar(Top);
		A.Token(EX_PrimitiveCast).Byte(CST_IntToFloat).Native(N_Widgets_Max);
		Room();
		A.IntOne().EndParms().EndParms();
		PhysFxLog(A, {PhysFxText(WidgetsText(ListTopLine)), PhysFxString(CST_IntToString, Top)});
		A.Token(EX_Return).True();
		A.Bind(Ignored);
		A.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// WidgetsSlider: GetMarkerPosition answers SliderMarkerX.
UClass* MakeWidgetsSlider(UPackage* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("WidgetsSlider"), UGUISlider::StaticClass());
	UFunction* F = B.AddFunction(TEXT("GetMarkerPosition"), WIDGETS_FUNC_Event);
	B.AddReturn(F, FSkType::Float());
	FScriptAssembler A;
	A.Token(EX_Return).FloatConst(SliderMarkerX).Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// WidgetsSplitter: Released (its OnReleaseSplitter) logs
// "WidgetsSplitter released <fraction>".
UClass* MakeWidgetsSplitter(UPackage* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("WidgetsSplitter"), UGUISplitter::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Released"));
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
	UProperty* Fraction = B.AddParm(F, TEXT("NewFraction"), FSkType::Float());
	FScriptAssembler A;
	PhysFxLog(A, {PhysFxText(WidgetsText(SplitterLine)), PhysFxString(CST_FloatToString, Fraction, 1)});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// WidgetsDropButton: Clicked (its OnClick) shows its combo box's drop list
// and logs "WidgetsCombo dropped".
UClass* MakeWidgetsDropButton(UPackage* Pkg, FString& Error)
{
	UClass* ComboClass = UGUIComboBox::StaticClass();
	UProperty* Owner = FindField<UProperty>(UGUIComponent::StaticClass(), TEXT("MenuOwner"));
	UProperty* DropListBox = FindField<UProperty>(ComboClass, TEXT("DropListBox"));
	if (!Owner || !DropListBox)
	{
		Error = TEXT("WidgetsDropButton: the GUI package's script side is not loaded");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("WidgetsDropButton"), UGUIButton::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Clicked"));
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	UProperty* Box = B.AddLocal(F, TEXT("Box"), FSkType::Object(ComboClass));
	FScriptAssembler A;
	const FSkLabel Done = A.NewLabel();
	// Box = GUIComboBox(MenuOwner); if (Box != None && Box.DropListBox != None) {
	A.Token(EX_Let).LocalVar(Box).Token(EX_DynamicCast).Object(ComboClass).InstanceVar(Owner);
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(Box).NoObject().EndParms();
	A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).Token(EX_Context).LocalVar(Box).ContextMember(WidgetsPtr);
	A.InstanceVar(DropListBox).EndSkip().NoObject().EndParms();
	// Box.DropListBox.SetVisibility(true); Log("WidgetsCombo dropped"); }
	A.Token(EX_Context).Token(EX_Context).LocalVar(Box).ContextMember(WidgetsPtr).InstanceVar(DropListBox).EndSkip();
	A.ContextMember(0).VirtualFunction(FName(TEXT("SetVisibility"))).True().EndParms().EndSkip();
	PhysFxLog(A, {PhysFxText(WidgetsText(DroppedLine))});
	A.Bind(Done);
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// WidgetsWebButton: Clicked (its OnClick) logs "WidgetsWeb clicked" and
// has the controller open WebURL.
UClass* MakeWidgetsWebButton(UPackage* Pkg, FString& Error)
{
	UProperty* Ctrl = FindField<UProperty>(UGUI::StaticClass(), TEXT("Controller"));
	UFunction* Launch = FindField<UFunction>(UGUIController::StaticClass(), TEXT("LaunchURL"));
	if (!Ctrl || !Launch)
	{
		Error = TEXT("WidgetsWebButton: the GUI package's script side is not loaded");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("WidgetsWebButton"), UGUIButton::StaticClass());
	WidgetsClicked(B, TEXT("Clicked"),
	               [&](FScriptAssembler& A)
	               {
		               PhysFxLog(A, {PhysFxText(WidgetsText(WebLine))});
		               // Controller.LaunchURL(WebURL) (nothing without a controller).
		               A.Token(EX_Context).InstanceVar(Ctrl).ContextMember(0).FinalFunction(Launch);
		               A.StringConst(*WidgetsText(WebURL)).EndParms().EndSkip();
	               });
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// An image Name at At that fills it with the one colour C, taking no input.
UGUIImage* WidgetsSolidImage(UPackage* Pkg, const TCHAR* Name, const FRect& At, const FRGB& C)
{
	UGUIImage* Solid = appMenuControl<UGUIImage>(Pkg, UGUIImage::StaticClass(), Name, At, nullptr);
	Solid->bAcceptsInput = 0;
	Solid->Image = appMenuSolid(Pkg, *(FString(Name) + TEXT("Texture")), C);
	Solid->ImageColor = FColor(255, 255, 255, 255);
	Solid->ImageStyle = 1;
	Solid->ImageRenderStyle = 1;
	Solid->X1 = Solid->Y1 = Solid->X2 = Solid->Y2 = -1;
	return Solid;
}

// A vertical scroll bar with its track, buttons and grip, linked to List.
UGUIScrollBarBase* WidgetsScrollBar(UPackage* Pkg, const TCHAR* Name, UGUIListBase* List, const FRect& At,
                                    UGUIStyles* Zone, UGUIStyles* Button, UGUIStyles* Grip)
{
	UGUIScrollBarBase* Bar =
	    appMenuControl<UGUIScrollBarBase>(Pkg, UGUIScrollBarBase::StaticClass(), Name, At, nullptr);
	Bar->bVisible = 0;
	Bar->Orientation = 0;
	Bar->Step = WheelStep;
	Bar->MinGripSize = 4;
	Bar->LinkedList = List;
	const FString Base(Name);
	Bar->Zone = appMenuControl<UGUIComponent>(Pkg, UGUIScrollZoneBase::StaticClass(), *(Base + TEXT("Zone")), At, Zone);
	Bar->DecreaseButton =
	    appMenuControl<UGUIComponent>(Pkg, UGUIScrollButtonBase::StaticClass(), *(Base + TEXT("Up")), At, Button);
	Bar->IncreaseButton =
	    appMenuControl<UGUIComponent>(Pkg, UGUIScrollButtonBase::StaticClass(), *(Base + TEXT("Down")), At, Button);
	Bar->Grip = appMenuControl<UGUIComponent>(Pkg, UGUIGripButtonBase::StaticClass(), *(Base + TEXT("Grip")), At, Grip);
	for (UGUIComponent* C : {Bar->Zone, Bar->DecreaseButton, Bar->IncreaseButton, Bar->Grip})
		Bar->Controls.AddItem(C);
	return Bar;
}

// A text list of Count rows "<Prefix> <i>" in a list box with its scroll
// bar; the list box at At, the bar ScrollWidth wide.
UGUIListBox* WidgetsListBox(UPackage* Pkg, const TCHAR* Name, UClass* ListClass, const FRect& At, INT Count,
                            const TCHAR* Prefix, UGUIStyles* ListStyle, UGUIStyles* Zone, UGUIStyles* Button,
                            UGUIStyles* Grip, UGUIList*& OutList, UGUIScrollBarBase*& OutBar)
{
	const FString Base(Name);
	UGUIListBox* Box = appMenuControl<UGUIListBox>(Pkg, UGUIListBox::StaticClass(), Name, At, nullptr);
	UGUIList* List = appMenuControl<UGUIList>(Pkg, ListClass, *(Base + TEXT("List")), At, ListStyle);
	for (INT i = 0; i < Count; i++)
		List->Elements(List->Elements.AddZeroed(1)).Text = FString::Printf(TEXT("%s %i"), Prefix, i);
	List->ItemCount = Count;
	List->Index = -1;
	List->GetItemHeight = FScriptDelegate{List, FName(TEXT("RowHeight"))};
	UGUIScrollBarBase* Bar = WidgetsScrollBar(Pkg, *(Base + TEXT("Bar")), List,
	                                          FRect{At.R() - ScrollWidth, At.T, ScrollWidth, At.H}, Zone, Button, Grip);
	WidgetsField<UGUIScrollBarBase*>(List, TEXT("Bar")) = Bar;
	Box->List = List;
	Box->ScrollBar = Bar;
	Box->Controls.AddItem(List);
	Box->Controls.AddItem(Bar);
	OutList = List;
	OutBar = Bar;
	return Box;
}
} // namespace

UBOOL appAddMenuWidgets(UPackage* Pkg, FString& Error)
{
	guard(appAddMenuWidgets);
	FWidgetsClasses K;
	K.Page = MakeWidgetsPage(Pkg, Error);
	K.List = K.Page ? MakeWidgetsList(Pkg, Error) : nullptr;
	K.Slider = K.List ? MakeWidgetsSlider(Pkg, Error) : nullptr;
	K.Splitter = K.Slider ? MakeWidgetsSplitter(Pkg, Error) : nullptr;
	K.DropButton = K.Splitter ? MakeWidgetsDropButton(Pkg, Error) : nullptr;
	K.WebButton = K.DropButton ? MakeWidgetsWebButton(Pkg, Error) : nullptr;
	UClass* Controller = FindObject<UClass>(Pkg, TEXT("FixtureController"));
	if (!K.WebButton || !Controller)
	{
		if (!Error.Len())
			Error = TEXT("WidgetsMenu: no FixtureController to lend the block font");
		return 0;
	}

	// The block font, among the controls fixture controller's fonts.
	UGUIFont* Font = ConstructObject<UGUIFont>(UGUIFont::StaticClass(), Pkg, FName(TEXT("WidgetsFont")), RF_Public);
	Font->KeyText = WidgetsText(BlockFontKey);
	Font->FontNames.AddItem(WidgetsText(BlockFontName));
	reinterpret_cast<UGUIController*>(Controller->GetDefaults())->FontList.AddItem(Font);
	const FRGB White = {255, 255, 255};

	UGUIPage* Page =
	    static_cast<UGUIPage*>(UObject::StaticConstructObject(K.Page, Pkg, FName(appFromAnsi(PageName)), RF_Public));
	Page->WinWidth = Page->WinHeight = 1.f;
	Page->bVisible = 1;
	Page->bShowThrough = 1;
	Page->bShowLevel = 1;
	Page->MenuColor = FColor(255, 255, 255, 255);

	// The label: no style; its font by key from the controller.
	UGUILabel* ShadowLabel =
	    appMenuControl<UGUILabel>(Pkg, UGUILabel::StaticClass(), TEXT("WidgetsLabel"), Label, nullptr);
	ShadowLabel->bAcceptsInput = 0;
	ShadowLabel->Caption = WidgetsText(LabelCaption);
	ShadowLabel->FontName = WidgetsText(BlockFontKey);
	ShadowLabel->LabelColor = ShadowLabel->FocusColor = WidgetsColor(LabelText);
	ShadowLabel->BackgroundColor = WidgetsColor(LabelBack);
	ShadowLabel->ShadowTint = WidgetsColor(ShadowTint);
	ShadowLabel->ShadowShift[0] = ShadowShift[0];
	ShadowLabel->ShadowShift[1] = ShadowShift[1];
	ShadowLabel->TextRenderStyle = 5;

	UGUIBorder* Frame =
	    appMenuControl<UGUIBorder>(Pkg, UGUIBorder::StaticClass(), TEXT("WidgetsBorder"), Border,
	                               appMenuSolidStyle(Pkg, TEXT("WidgetsBorderStyle"), Font, BorderColor, White));
	Frame->bAcceptsInput = 0;
	Frame->Caption = WidgetsText(BorderCaption);

	UGUIMenuOption* Row =
	    appMenuControl<UGUIMenuOption>(Pkg, UGUIMenuOption::StaticClass(), TEXT("WidgetsOption"), Option, nullptr);
	Row->LabelShare = OptionLabelShare;
	Row->ControlShare = -1.f;
	Row->OptionLabel = appMenuControl<UGUILabel>(
	    Pkg, UGUILabel::StaticClass(), TEXT("WidgetsOptionLabel"), Option,
	    appMenuSolidStyle(Pkg, TEXT("WidgetsOptionLabelStyle"), Font, OptionLabelColor, White));
	Row->OptionLabel->Caption = TEXT("Option");
	Row->OptionControl = appMenuControl<UGUICheckBoxButton>(
	    Pkg, UGUICheckBoxButton::StaticClass(), TEXT("WidgetsOptionCheck"), Option,
	    appMenuSolidStyle(Pkg, TEXT("WidgetsOptionCheckStyle"), Font, OptionControlColor, White));
	Row->Controls.AddItem(Row->OptionLabel);
	Row->Controls.AddItem(Row->OptionControl);

	UGUIStyles* Marker = appMenuSolidStyle(Pkg, TEXT("WidgetsMarkerStyle"), Font, SliderMarkerColor, White);
	for (INT s = 0; s < MS_MAX; s++)
	{
		Marker->ImageWidths[s] = 16.f;
		Marker->ImageHeights[s] = 24.f;
	}
	UGUISlider* Slide = appMenuControl<UGUISlider>(Pkg, K.Slider, TEXT("WidgetsSliderControl"), Slider, Marker);
	Slide->RangeMin = 0.f;
	Slide->RangeMax = 100.f;
	Slide->bDrawMarker = 1;
	Slide->TrackStyle = appMenuSolidStyle(Pkg, TEXT("WidgetsTrackStyle"), Font, SliderTrackColor, White);
	Slide->FillMaterial = appMenuSolid(Pkg, TEXT("WidgetsSliderFill"), SliderFillColor);

	UGUIImage* Picture = appMenuControl<UGUIImage>(Pkg, UGUIImage::StaticClass(), TEXT("WidgetsImage"), Image, nullptr);
	Picture->bAcceptsInput = 0;
	Picture->Image = appMenuSolid(Pkg, TEXT("WidgetsImageTexture"), ImageColor, ImageSize);
	Picture->ImageColor = FColor(255, 255, 255, 255);
	Picture->ImageStyle = 0;
	Picture->ImageRenderStyle = 1;
	Picture->ImageAlign = 2;
	Picture->X1 = Picture->Y1 = Picture->X2 = Picture->Y2 = -1;

	UGUIButton* WebButton =
	    appMenuControl<UGUIButton>(Pkg, K.WebButton, TEXT("WidgetsWeb"), Web,
	                               appMenuSolidStyle(Pkg, TEXT("WidgetsWebStyle"), Font, WebColor, White));
	WebButton->Caption = TEXT("Web");
	WebButton->CaptionJustify = 1;
	WebButton->OnClick = FScriptDelegate{WebButton, FName(TEXT("Clicked"))};

	UGUIProgressBar* Bar = appMenuControl<UGUIProgressBar>(
	    Pkg, UGUIProgressBar::StaticClass(), TEXT("WidgetsProgress"), Progress,
	    appMenuSolidStyle(Pkg, TEXT("WidgetsProgressStyle"), Font, ProgressBack, ProgressText));
	Bar->bAcceptsInput = 0;
	Bar->BarBack = appMenuSolid(Pkg, TEXT("WidgetsBarBack"), ProgressBack);
	Bar->BarTop = appMenuSolid(Pkg, TEXT("WidgetsBarTop"), White);
	Bar->BarColor = WidgetsColor(BarColor);
	Bar->Low = 0.f;
	Bar->High = ProgressHigh;
	Bar->Value = ProgressValue;
	Bar->CaptionWidth = ProgressCaptionWidth;
	Bar->ValueWidth = ProgressValueWidth;
	Bar->BarPadding = ProgressPadding;
	Bar->Caption = WidgetsText(ProgressCaption);
	Bar->bShowHigh = Bar->bShowValue = 1;
	Bar->BarDirection = 0;

	UGUIStyles* Zone = appMenuSolidStyle(Pkg, TEXT("WidgetsZoneStyle"), Font, ScrollZoneColor, White);
	UGUIStyles* Arrow = appMenuSolidStyle(Pkg, TEXT("WidgetsArrowStyle"), Font, ScrollButtonColor, White);
	UGUIStyles* Grip = appMenuSolidStyle(Pkg, TEXT("WidgetsGripStyle"), Font, GripColor, White);
	UGUIList* Rows = nullptr;
	UGUIScrollBarBase* RowsBar = nullptr;
	UGUIListBox* Box =
	    WidgetsListBox(Pkg, TEXT("WidgetsListBox"), K.List, ListBox, ListItems, TEXT("Row"),
	                   appMenuSolidStyle(Pkg, TEXT("WidgetsListStyle"), Font, ListColor, White, ListInset), Zone, Arrow,
	                   Grip, Rows, RowsBar);
	Rows->bHotTrack = 1;
	Rows->SelectionColor = WidgetsColor(ListSelection);
	Rows->OnClick = FScriptDelegate{Rows, FName(TEXT("Clicked"))};
	Rows->OnKeyEvent = FScriptDelegate{Rows, FName(TEXT("Wheeled"))};

	UGUISplitter* Split =
	    appMenuControl<UGUISplitter>(Pkg, K.Splitter, TEXT("WidgetsSplitterControl"), Splitter,
	                                 appMenuSolidStyle(Pkg, TEXT("WidgetsSplitBarStyle"), Font, SplitBarColor, White));
	Split->SplitOrientation = SPLIT_Vertical;
	Split->SplitFraction = SplitFraction;
	Split->bShowBar = 1;
	Split->BarThickness = SplitBar;
	Split->OnReleaseSplitter = FScriptDelegate{Split, FName(TEXT("Released"))};
	for (INT i = 0; i < 2; i++)
	{
		UGUIImage* Pane = WidgetsSolidImage(Pkg, *FString::Printf(TEXT("WidgetsPane%i"), i), Splitter, PaneColors[i]);
		Split->SplitPanes[i] = Pane;
		Split->Controls.AddItem(Pane);
	}

	// The combo box: its parts are laid out by the box; the drop list
	// shows only once the button was clicked.
	UGUIComboBox* Drop =
	    appMenuControl<UGUIComboBox>(Pkg, UGUIComboBox::StaticClass(), TEXT("WidgetsCombo"), Combo, nullptr);
	Drop->MaxRows = ComboMaxRows;
	Drop->ValueBox = appMenuControl<UGUIEditBox>(
	    Pkg, UGUIEditBox::StaticClass(), TEXT("WidgetsComboValue"), Combo,
	    appMenuSolidStyle(Pkg, TEXT("WidgetsComboValueStyle"), Font, ComboValueColor, White));
	UGUIButton* DropButton = appMenuControl<UGUIButton>(
	    Pkg, K.DropButton, TEXT("WidgetsComboButton"), Combo,
	    appMenuSolidStyle(Pkg, TEXT("WidgetsComboButtonStyle"), Font, ComboButtonColor, White));
	DropButton->OnClick = FScriptDelegate{DropButton, FName(TEXT("Clicked"))};
	Drop->DropButton = DropButton;
	UGUIList* Picks = nullptr;
	UGUIScrollBarBase* PicksBar = nullptr;
	UGUIListBox* PickBox = WidgetsListBox(
	    Pkg, TEXT("WidgetsComboList"), K.List, Combo, ComboItems, TEXT("Pick"),
	    appMenuSolidStyle(Pkg, TEXT("WidgetsComboListStyle"), Font, ComboListColor, White, ComboListInset), Zone, Arrow,
	    Grip, Picks, PicksBar);
	PickBox->bVisible = 0;
	Drop->DropList = Picks;
	Drop->DropListBox = PickBox;
	for (UGUIComponent* C : std::initializer_list<UGUIComponent*>{Drop->ValueBox, DropButton, PickBox})
		Drop->Controls.AddItem(C);

	// The backdrops first, under everything; the combo box last: its drop
	// list opens over what lies above it.
	for (INT i = 0; i < 2; i++)
		Page->Controls.AddItem(
		    WidgetsSolidImage(Pkg, *FString::Printf(TEXT("WidgetsBackdrop%i"), i), Backdrops[i], BackdropColor));
	for (UGUIComponent* C : std::initializer_list<UGUIComponent*>{ShadowLabel, Frame, Row, Slide, Picture, WebButton, Bar,
	                                                                Box, Split, Drop})
		Page->Controls.AddItem(C);
	return 1;
	unguard;
}

namespace
{
// WidgetsHUD (a HudBase): the page opened, every frame the backdrop (a
// sprite), the number drawn zero-filled and blank-filled with the digit
// image, then the sprite.
UBOOL WidgetsHUDFrame(FScriptClassBuilder& B, UFunction* F, FScriptAssembler& A, FString& Error)
{
	UClass* Hud = AHudBase::StaticClass();
	UStruct* Sprite = FindField<UStruct>(Hud, TEXT("SpriteWidget"));
	UStruct* Numeric = FindField<UStruct>(Hud, TEXT("NumericWidget"));
	UStruct* Digits = FindField<UStruct>(Hud, TEXT("DigitSet"));
	UFunction* DrawSprite = FindField<UFunction>(Hud, TEXT("DrawSpriteWidget"));
	UFunction* DrawNumber = FindField<UFunction>(Hud, TEXT("DrawNumericWidget"));
	UProperty* Canvas = appFindScriptField(F, TEXT("Canvas"));
	if (!Sprite || !Numeric || !Digits || !DrawSprite || !DrawNumber || !Canvas)
	{
		Error = TEXT("WidgetsHUD: the HUD widgets' script side is not loaded");
		return 0;
	}
	UProperty* Back = B.AddProperty(TEXT("Backdrop"), FSkType::StructOf(Sprite));
	A.FinalFunction(DrawSprite).LocalVar(Canvas).InstanceVar(Back).EndParms();
	UProperty* Cells = B.AddProperty(TEXT("Digits"), FSkType::StructOf(Digits));
	for (const TCHAR* Name : {TEXT("ZeroPadded"), TEXT("BlankPadded")})
	{
		UProperty* N = B.AddProperty(Name, FSkType::StructOf(Numeric));
		A.FinalFunction(DrawNumber).LocalVar(Canvas).InstanceVar(N).InstanceVar(Cells).EndParms();
	}
	UProperty* S = B.AddProperty(TEXT("Sprite"), FSkType::StructOf(Sprite));
	A.FinalFunction(DrawSprite).LocalVar(Canvas).InstanceVar(S).EndParms();
	return 1;
}

// A sprite of the texels [0, W) x [0, H) of T at texel scale 1, untinted,
// its pivot at the screen's fractions X, Y, filled Fill in FillMode.
void WidgetsSprite(FSpriteWidget& S, UMaterial* T, INT W, INT H, BYTE Pivot, FLOAT X, FLOAT Y, BYTE FillMode, FLOAT Fill)
{
	S.Texture = T;
	S.DrawStyle = 1;
	S.TexRect = FWidgetRect{0, 0, W - 1, H - 1};
	S.TexScale = 1.f;
	S.Pivot = Pivot;
	S.ScreenX = X;
	S.ScreenY = Y;
	S.ShiftX = S.ShiftY = 0;
	S.FillMode = FillMode;
	S.Fill = Fill;
	S.TintColors[0] = S.TintColors[1] = FColor(255, 255, 255, 255);
}

// The HUD's defaults: the backdrop (a solid image, its rectangle's size in
// texels at its place, 1:1 on the 640 x 480 screen), the digit image (a
// cell of its own colour per entry), the two numbers and the banded sprite.
UBOOL WidgetsHUDDefaults(UPackage* Pkg, UClass* Hud, FString& Error)
{
	FDigitSet* Cells = appDefaultOf<FDigitSet>(Hud, TEXT("Digits"));
	FNumericWidget* Numbers[2] = {appDefaultOf<FNumericWidget>(Hud, TEXT("ZeroPadded")),
	                              appDefaultOf<FNumericWidget>(Hud, TEXT("BlankPadded"))};
	FSpriteWidget* Sprite = appDefaultOf<FSpriteWidget>(Hud, TEXT("Sprite"));
	FSpriteWidget* Back = appDefaultOf<FSpriteWidget>(Hud, TEXT("Backdrop"));
	if (!Cells || !Numbers[0] || !Numbers[1] || !Sprite || !Back)
	{
		Error = TEXT("WidgetsHUD: no widget defaults");
		return 0;
	}
	UTexture* DigitImage = appNewGeneratedTexture(Pkg, TEXT("WidgetsDigits"), TEXF_RGBA8, DigitImageW, DigitImageH, 1);
	FColor* Texels = reinterpret_cast<FColor*>(DigitImage->Mips(0).DataArray.GetData());
	for (INT y = 0; y < DigitImageH; y++)
		for (INT x = 0; x < DigitImageW; x++)
		{
			const INT Cell = x / DigitW;
			Texels[y * DigitImageW + x] = Cell < HUD_DIGIT_ENTRIES ? WidgetsColor(DigitColors[Cell]) : FColor(0, 0, 0, 0);
		}
	Cells->DigitImage = DigitImage;
	for (INT i = 0; i < HUD_DIGIT_ENTRIES; i++)
		Cells->DigitRects[i] = FWidgetRect{i * DigitW, 0, i * DigitW + DigitW - 1, DigitH - 1};
	const float* At[2] = {ZeroPadAt, BlankPadAt};
	for (INT n = 0; n < 2; n++)
	{
		FNumericWidget& W = *Numbers[n];
		W.DrawStyle = 1;
		W.MinPositions = NumberPositions;
		W.TexScale = 1.f;
		W.Pivot = DP_UpperLeft;
		W.ScreenX = At[n][0];
		W.ScreenY = At[n][1];
		W.ShiftX = W.ShiftY = 0;
		W.TintColors[0] = W.TintColors[1] = FColor(255, 255, 255, 255);
		W.bZeroPad = n == 0;
		W.Number = Number;
	}
	UTexture* Banded = appNewGeneratedTexture(Pkg, TEXT("WidgetsSprite"), TEXF_RGBA8, SpriteSize, SpriteSize, 1);
	Texels = reinterpret_cast<FColor*>(Banded->Mips(0).DataArray.GetData());
	for (INT y = 0; y < SpriteSize; y++)
		for (INT x = 0; x < SpriteSize; x++)
			Texels[y * SpriteSize + x] = WidgetsColor(SpriteBands[y * 4 / SpriteSize]);
	WidgetsSprite(*Sprite, Banded, SpriteSize, SpriteSize, DP_MiddleMiddle, SpriteAt[0], SpriteAt[1], 1, SpriteFill);
	// A solid image repeats into any rectangle in one colour.
	WidgetsSprite(*Back, appMenuSolid(Pkg, TEXT("WidgetsHudBackdrop"), BackdropColor), appTrunc(HudBackdrop.W),
	              appTrunc(HudBackdrop.H), DP_UpperLeft, HudBackdrop.L / 640.f, HudBackdrop.T / 480.f, 0, 1.f);
	return 1;
}
} // namespace

UBOOL appWriteMenuWidgetsMap(const FContentContext& Context)
{
	guard(appWriteMenuWidgetsMap);
	FMenuMapParts Parts{TEXT("MenuWidgets"), TEXT("Widgets"),
	                    [](UPackage* Pkg, FString& Error)
	                    {
		                    const FString Page = FString::Printf(TEXT("MenuGame.%s"), appFromAnsi(PageName));
		                    UClass* Hud = appMakeMenuHUD(Pkg, TEXT("WidgetsHUD"), AHudBase::StaticClass(), *Page,
		                                                 *WidgetsText(OpenedLine), WidgetsHUDFrame, Error);
		                    return Hud && WidgetsHUDDefaults(Pkg, Hud, Error);
	                    },
	                    nullptr,
	                    {FVector(RoomLight[0], RoomLight[1], RoomLight[2])}};
	return appWriteMenuMap(Context, Parts);
	unguard;
}
