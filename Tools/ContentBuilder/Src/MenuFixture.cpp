// The menu fixture, System/MenuGame.q: FixtureBox (a component whose OnDraw
// draws its style's box and its caption at its actual rectangle), the
// panel and page classes whose automated properties hold the saved tree of
// Inc/MenuFixtureLayout.h, the style of five solid state images and the GUI
// font naming two engine fonts.
#include "ContentBuilder.h"
#include "MenuFixtureLayout.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "ZrGameInterface.h"

#include <functional>

namespace
{
enum : DWORD
{
	MENU_FUNC_Event = 0x00000800,
};

// Style.<Func>(C, MenuState, ActualLeft(), ActualTop(), ActualWidth(),
// ActualHeight()<, more>) as a statement.
void EmitStyleCall(FScriptAssembler& A, UProperty* Style, UFunction* Func, UProperty* C, UProperty* MenuState,
                   const std::function<void(FScriptAssembler&)>& More)
{
	UClass* Component = UGUIComponent::StaticClass();
	A.Token(EX_Context).InstanceVar(Style).ContextMember(0).FinalFunction(Func).LocalVar(C).InstanceVar(MenuState);
	for (const TCHAR* Name : {TEXT("ActualLeft"), TEXT("ActualTop"), TEXT("ActualWidth"), TEXT("ActualHeight")})
		A.FinalFunction(FindField<UFunction>(Component, Name)).Nothing().Nothing().EndParms();
	More(A);
	A.EndParms().EndSkip();
}

UClass* MakeFixtureBox(UPackage* Pkg, FString& Error)
{
	UClass* Component = UGUIComponent::StaticClass();
	FScriptClassBuilder B(Pkg->GetName(), TEXT("FixtureBox"), Component);
	UProperty* Caption = B.AddProperty(TEXT("Caption"), FSkType::String());
	UFunction* OnDraw = B.AddFunction(TEXT("OnDraw"), MENU_FUNC_Event);
	UProperty* C = B.AddParm(OnDraw, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
	B.AddReturn(OnDraw, FSkType::Bool());
	UProperty* Style = FindField<UProperty>(Component, TEXT("Style"));
	UProperty* MenuState = FindField<UProperty>(Component, TEXT("MenuState"));
	UProperty* FontSize = FindField<UProperty>(Component, TEXT("FontSize"));
	UFunction* Draw = FindField<UFunction>(UGUIStyles::StaticClass(), TEXT("Draw"));
	UFunction* DrawText = FindField<UFunction>(UGUIStyles::StaticClass(), TEXT("DrawText"));
	if (!Style || !MenuState || !FontSize || !Draw || !DrawText)
	{
		Error = TEXT("FixtureBox: the GUI package's script side is not loaded");
		return nullptr;
	}
	FScriptAssembler A;
	EmitStyleCall(A, Style, Draw, C, MenuState, [](FScriptAssembler&) {});
	EmitStyleCall(A, Style, DrawText, C, MenuState, [&](FScriptAssembler& X)
	              { X.ByteConst(1).InstanceVar(Caption).InstanceVar(FontSize); });
	A.Token(EX_Return).False();
	B.SetCode(OnDraw, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// A container class whose automated properties are components (Name) and
// an array of them (ArrayName, when given).
UClass* MakeContainer(UPackage* Pkg, const TCHAR* ClassName, UClass* Super, const TCHAR* Name,
                      const TCHAR* ArrayName, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), ClassName, Super);
	const FSkType Component = FSkType::Object(UGUIComponent::StaticClass());
	B.AddProperty(Name, Component, CPF_AutoInstance);
	if (ArrayName)
		B.AddProperty(ArrayName, FSkType::Array(Component), CPF_AutoInstance);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

template <class T> T& Field(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	check(P);
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

void PlaceBox(UGUIComponent* C, const MenuFixture::FBoxLayout& L)
{
	C->WinLeft = L.Left;
	C->WinTop = L.Top;
	C->WinWidth = L.Width;
	C->WinHeight = L.Height;
	C->DrawWeight = L.DrawWeight;
	C->MenuState = L.MenuState;
	C->bBoundToOwner = C->bScaleToOwner = L.bInPanel;
	C->bVisible = 1;
}
} // namespace

UBOOL appGenerateMenuFixture(const FContentContext& Context)
{
	guard(appGenerateMenuFixture);
	// The GUI classes with their script side, as the game has them.
	RegisterGameInterfaceClasses();
	if (!UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/RIraradede.q")), LF_Quiet | LF_NoWarning))
	{
		Context.Report->Log(TEXT("Menu fixture: could not load System/RIraradede.q"));
		return 0;
	}
	FString Error;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("MenuGame"));
	UClass* BoxClass = MakeFixtureBox(Pkg, Error);
	UClass* PanelClass =
	    BoxClass ? MakeContainer(Pkg, TEXT("FixturePanel"), UGUIPanel::StaticClass(), TEXT("Inner"), nullptr, Error)
	             : nullptr;
	UClass* PageClass =
	    PanelClass ? MakeContainer(Pkg, TEXT("FixturePage"), UGUIPage::StaticClass(), TEXT("Panel"), TEXT("Boxes"), Error)
	               : nullptr;
	if (!PageClass)
	{
		Context.Report->Logf(TEXT("Menu fixture: %s"), *Error);
		return 0;
	}

	// The style: a solid image per state, stretched, in white; white text.
	UGUIStyles* Style = ConstructObject<UGUIStyles>(UGUIStyles::StaticClass(), Pkg, FName(TEXT("FixtureStyle")), RF_Public);
	UGUIFont* Font = ConstructObject<UGUIFont>(UGUIFont::StaticClass(), Pkg, FName(TEXT("FixtureFont")), RF_Public);
	for (const char* Name : MenuFixture::FontNames)
		Font->FontNames.AddItem(FString(appFromAnsi(Name)));
	Style->KeyText = TEXT("FixtureStyle");
	for (INT s = 0; s < MS_MAX; s++)
	{
		const FColor Solid(MenuFixture::StateColors[s][0], MenuFixture::StateColors[s][1], MenuFixture::StateColors[s][2],
		                   255);
		UTexture* T = appNewGeneratedTexture(Pkg, *FString::Printf(TEXT("State%i"), s), TEXF_RGBA8, 8, 8, 1);
		FColor* Texels = reinterpret_cast<FColor*>(T->Mips(0).DataArray.GetData());
		for (INT i = 0; i < 64; i++)
			Texels[i] = Solid;
		Style->Images[s] = T;
		Style->ImageModes[s] = IMGM_Stretched;
		Style->ImageColors[s] = FColor(255, 255, 255, 255);
		Style->ImageWidths[s] = Style->ImageHeights[s] = -1.f;
		Style->RenderStyles[s] = 1;
		Style->TextColors[s] =
		    FColor(MenuFixture::TextColor[0], MenuFixture::TextColor[1], MenuFixture::TextColor[2], 255);
	}
	for (INT i = 0; i < 3 * MS_MAX; i++)
		Style->Fonts[i] = Font;

	// The tree: the panel holds the first box, the page the panel and the
	// others.
	UGUIMultiComponent* Panel = static_cast<UGUIMultiComponent*>(
	    UObject::StaticConstructObject(PanelClass, Pkg, FName(appFromAnsi(MenuFixture::Panel.Name)), RF_Public));
	PlaceBox(Panel, MenuFixture::Panel);
	TArray<UGUIComponent*> PageBoxes;
	for (INT i = 0; i < MenuFixture::NumBoxes; i++)
	{
		const MenuFixture::FBoxLayout& L = MenuFixture::Boxes[i];
		UGUIComponent* C = static_cast<UGUIComponent*>(
		    UObject::StaticConstructObject(BoxClass, Pkg, FName(appFromAnsi(L.Name)), RF_Public));
		PlaceBox(C, L);
		C->Style = Style;
		Field<FString>(C, TEXT("Caption")) = FString(appFromAnsi(L.Caption));
		if (L.bInPanel)
		{
			C->MenuOwner = Panel;
			Field<UGUIComponent*>(Panel, TEXT("Inner")) = C;
		}
		else
			PageBoxes.AddItem(C);
	}
	// The page that holds the tree, saved as it is (a page constructed
	// from the class would instance copies of its automated children).
	UObject* Page = UObject::StaticConstructObject(PageClass, Pkg, FName(TEXT("FixtureMenu")), RF_Public);
	Field<UGUIComponent*>(Page, TEXT("Panel")) = Panel;
	Field<TArray<UGUIComponent*>>(Page, TEXT("Boxes")) = PageBoxes;
	return appSaveGeneratedPackage(Context, Pkg, TEXT("System/MenuGame.q"), RF_Public);
	unguard;
}
