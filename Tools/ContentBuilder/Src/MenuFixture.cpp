// The menu fixture, System/MenuGame.q: FixtureBox (a component whose OnDraw
// draws its style's box and its caption at its actual rectangle), the
// panel and page classes whose automated properties hold the saved tree of
// Inc/MenuFixtureLayout.h, the style of five solid state images and the GUI
// font naming two engine fonts. Then the map Maps/MenuFixture.krv: the
// kit's room and the map's game, MenuGame, whose player's HUD (MenuHUD)
// draws the saved page over the view.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "MenuFixtureLayout.h"
#include "MenuMapWriting.h"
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
/*-----------------------------------------------------------------------------
    The map's game and HUD.
-----------------------------------------------------------------------------*/

// The ticks the HUD lets pass after its first frame before it asks for the
// screenshot: the frames in between have reached the screen.
constexpr INT MenuShotTicks = 3;

// The fields and functions the HUD's code uses.
struct FMenuHUDFields
{
	UProperty* Controller = FindField<UProperty>(UGUIComponent::StaticClass(), TEXT("Controller"));
	UProperty* OnDraw = FindField<UProperty>(UGUIComponent::StaticClass(), TEXT("__OnDraw__Delegate"));
	UProperty* Controls = FindField<UProperty>(UGUIMultiComponent::StaticClass(), TEXT("Controls"));
	UFunction* Initialize = FindField<UFunction>(UGUIMultiComponent::StaticClass(), TEXT("InitializeControls"));
	UProperty* ResX = FindField<UProperty>(UGUIController::StaticClass(), TEXT("ResX"));
	UProperty* ResY = FindField<UProperty>(UGUIController::StaticClass(), TEXT("ResY"));
	UProperty* ClipWidth = FindField<UProperty>(UCanvas::StaticClass(), TEXT("ClipWidth"));
	UProperty* ClipHeight = FindField<UProperty>(UCanvas::StaticClass(), TEXT("ClipHeight"));
	UProperty* Owner = FindField<UProperty>(AActor::StaticClass(), TEXT("Owner"));
	UFunction* Console = FindField<UFunction>(APlayerController::StaticClass(), TEXT("ConsoleCommand"));
	UFunction* Actual[4] = {FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualLeft")),
	                        FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualTop")),
	                        FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualWidth")),
	                        FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualHeight"))};
	UBOOL IsComplete() const
	{
		return Controller && OnDraw && Controls && Initialize && ResX && ResY && ClipWidth && ClipHeight &&
		       Owner && Console && Actual[0] && Actual[1] && Actual[2] && Actual[3];
	}
};

// <Object>.<Member> as an expression; Object is a local variable (or a
// parameter), or an instance variable with bInstance.
void EmitMember(FScriptAssembler& A, UProperty* Object, UProperty* Member, UBOOL bInstance = 0)
{
	A.Token(EX_Context);
	if (bInstance)
		A.InstanceVar(Object);
	else
		A.LocalVar(Object);
	A.ContextMember(BYTE(Member->GetSize())).InstanceVar(Member).EndSkip();
}

// MenuHUD.DrawControls(Owner, C): the first time (bLogged clear) Owner
// takes the HUD's controller and collects its controls; then each control
// in Controls order takes the controller, runs its OnDraw, logs its
// rectangle the first time ("MenuFixture <path name> at L,T,W,H") and, when it
// holds controls itself, has them drawn the same way.
UFunction* AddDrawControls(FScriptClassBuilder& B, const FMenuHUDFields& F, UProperty* MenuController,
                           UProperty* bLogged)
{
	guard(AddDrawControls);
	UFunction* Fn = B.AddFunction(TEXT("DrawControls"));
	UProperty* Owner = B.AddParm(Fn, TEXT("Owner"), FSkType::Object(UGUIMultiComponent::StaticClass()));
	UProperty* C = B.AddParm(Fn, TEXT("C"), FSkType::Object(UCanvas::StaticClass()));
	UProperty* i = B.AddLocal(Fn, TEXT("i"), FSkType::Int());
	UProperty* Comp = B.AddLocal(Fn, TEXT("Comp"), FSkType::Object(UGUIComponent::StaticClass()));
	UProperty* Inner = B.AddLocal(Fn, TEXT("Inner"), FSkType::Object(UGUIMultiComponent::StaticClass()));

	FScriptAssembler A;
	const FSkLabel Init = A.NewLabel(), Walk = A.NewLabel(), Loop = A.NewLabel(), DoLog = A.NewLabel();
	const FSkLabel Nested = A.NewLabel(), Next = A.NewLabel(), End = A.NewLabel();
	// if (!bLogged) { Owner.Controller = MenuController; Owner.InitializeControls(); }
	A.JumpIfNot(Init).BoolVar(EX_InstanceVariable, bLogged);
	A.Jump(Walk);
	A.Bind(Init);
	A.Token(EX_Let);
	EmitMember(A, Owner, F.Controller);
	A.InstanceVar(MenuController);
	A.Token(EX_Context).LocalVar(Owner).ContextMember(0).FinalFunction(F.Initialize).EndParms().EndSkip();
	// for (i = 0; i < Owner.Controls.Length; i++)
	A.Bind(Walk);
	A.Token(EX_Let).LocalVar(i).IntZero();
	A.Bind(Loop);
	A.JumpIfNot(End).Native(N_Less_IntInt).LocalVar(i).Token(EX_DynArrayLength);
	EmitMember(A, Owner, F.Controls);
	A.EndParms();
	// Comp = Owner.Controls[i]; if (Comp != None) {
	A.Token(EX_Let).LocalVar(Comp).Token(EX_DynArrayElement).LocalVar(i);
	EmitMember(A, Owner, F.Controls);
	A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).LocalVar(Comp).NoObject().EndParms();
	// Comp.Controller = MenuController; Comp.OnDraw(C);
	A.Token(EX_Let);
	EmitMember(A, Comp, F.Controller);
	A.InstanceVar(MenuController);
	A.Token(EX_Context).LocalVar(Comp).ContextMember(BYTE(sizeof(UBOOL)));
	A.DelegateFunction(F.OnDraw, FName(TEXT("OnDraw"))).LocalVar(C).EndParms().EndSkip();
	// if (!bLogged) Log("MenuFixture " $ string(Comp) $ " at " $ ActualLeft() $ "," ...);
	A.JumpIfNot(DoLog).BoolVar(EX_InstanceVariable, bLogged);
	A.Jump(Nested);
	A.Bind(DoLog);
	auto Actual = [&](INT k) -> FPhysFxPiece
	{
		return [&, k](FScriptAssembler& X)
		{
			X.Token(EX_PrimitiveCast).Byte(CST_FloatToString);
			X.Token(EX_Context).LocalVar(Comp).ContextMember(BYTE(sizeof(FLOAT))).FinalFunction(F.Actual[k]);
			X.Nothing().Nothing().EndParms().EndSkip();
		};
	};
	PhysFxLog(A, {PhysFxText(TEXT("MenuFixture ")),
	              PhysFxString(CST_ObjectToString, Comp, 1),
	              PhysFxText(TEXT(" at ")), Actual(0), PhysFxText(TEXT(",")), Actual(1), PhysFxText(TEXT(",")),
	              Actual(2), PhysFxText(TEXT(",")), Actual(3)});
	// Inner = GUIMultiComponent(Comp); if (Inner != None) DrawControls(Inner, C); }
	A.Bind(Nested);
	A.Token(EX_Let).LocalVar(Inner).Token(EX_DynamicCast).Object(UGUIMultiComponent::StaticClass()).LocalVar(Comp);
	A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).LocalVar(Inner).NoObject().EndParms();
	A.FinalFunction(Fn).LocalVar(Inner).LocalVar(C).EndParms();
	A.Bind(Next);
	A.Native(N_PreIncrement_Int).LocalVar(i).EndParms();
	A.Jump(Loop);
	A.Bind(End);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Fn, A);
	return Fn;
	unguard;
}

// MenuHUD: PostRender gives the controller the canvas's size and draws the
// page's tree; a few ticks after the first frame, Tick asks the player's
// viewport for the screenshot "Shot" and logs "MenuFixture shot".
UClass* MakeMenuHUD(UPackage* Pkg, UClass* PageClass, UObject* Page, FString& Error)
{
	guard(MakeMenuHUD);
	const FMenuHUDFields F;
	if (!F.IsComplete())
	{
		Error = TEXT("MenuHUD: the GUI, canvas or controller fields it uses are missing");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg->GetName(), TEXT("MenuHUD"), AHUD::StaticClass());
	UProperty* PageProp = B.AddProperty(TEXT("Page"), FSkType::Object(PageClass));
	UProperty* MenuController = B.AddProperty(TEXT("MenuController"), FSkType::Object(UGUIController::StaticClass()));
	UProperty* bLogged = B.AddProperty(TEXT("bLogged"), FSkType::Bool());
	UProperty* bShot = B.AddProperty(TEXT("bShot"), FSkType::Bool());
	UProperty* Ticks = B.AddProperty(TEXT("TicksSinceDrawn"), FSkType::Int());
	B.SetDefaultObject(TEXT("Page"), Page);
	UFunction* DrawControls = AddDrawControls(B, F, MenuController, bLogged);
	{
		UFunction* Fn = B.AddFunction(TEXT("PostRender"), MENU_FUNC_Event);
		UProperty* C = B.AddParm(Fn, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
		FScriptAssembler A;
		const FSkLabel HasPage = A.NewLabel(), Ready = A.NewLabel();
		// if (Page == None) return;
		A.JumpIfNot(HasPage).Native(N_EqualEqual_ObjectObject).InstanceVar(PageProp).NoObject().EndParms();
		A.Token(EX_Return).Nothing();
		A.Bind(HasPage);
		// if (MenuController == None) MenuController = new class'GUIController';
		A.JumpIfNot(Ready).Native(N_EqualEqual_ObjectObject).InstanceVar(MenuController).NoObject().EndParms();
		A.Token(EX_Let).InstanceVar(MenuController).Token(EX_New).Nothing().Nothing().Nothing();
		A.ObjectConst(UGUIController::StaticClass());
		A.Bind(Ready);
		// MenuController.ResX = int(Canvas.ClipWidth); ResY likewise.
		for (INT k = 0; k < 2; k++)
		{
			A.Token(EX_Let);
			EmitMember(A, MenuController, k ? F.ResY : F.ResX, 1);
			A.Token(EX_PrimitiveCast).Byte(CST_FloatToInt);
			EmitMember(A, C, k ? F.ClipHeight : F.ClipWidth);
		}
		// DrawControls(Page, Canvas); bLogged = true;
		A.FinalFunction(DrawControls).InstanceVar(PageProp).LocalVar(C).EndParms();
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, bLogged).True();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Fn, A);
	}
	{
		UFunction* Fn = B.AddFunction(TEXT("Tick"), MENU_FUNC_Event);
		B.AddParm(Fn, TEXT("DeltaTime"), FSkType::Float());
		FScriptAssembler A;
		const FSkLabel Count = A.NewLabel(), Done = A.NewLabel();
		// if (!bLogged || bShot || ++TicksSinceDrawn < MenuShotTicks) return;
		A.JumpIfNot(Done).BoolVar(EX_InstanceVariable, bLogged);
		A.JumpIfNot(Count).BoolVar(EX_InstanceVariable, bShot);
		A.Jump(Done);
		A.Bind(Count);
		A.JumpIfNot(Done).Native(N_GreaterEqual_IntInt).Native(N_PreIncrement_Int).InstanceVar(Ticks).EndParms();
		A.IntConst(MenuShotTicks).EndParms();
		// bShot = true; PlayerController(Owner).ConsoleCommand("SHOT Shot"); Log("MenuFixture shot");
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, bShot).True();
		A.Token(EX_Context).Token(EX_DynamicCast).Object(APlayerController::StaticClass()).InstanceVar(F.Owner);
		A.ContextMember(BYTE(sizeof(FString))).FinalFunction(F.Console).StringConst(TEXT("SHOT Shot")).Nothing();
		A.EndParms().EndSkip();
		PhysFxLog(A, {PhysFxText(TEXT("MenuFixture shot"))});
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Fn, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
	unguard;
}

// The map's game (a test game whose Login spawns a MenuPlayerController)
// and its player controller, which spawns a MenuHUD.
UBOOL MakeMenuGameClasses(UPackage* Pkg, UClass* PageClass, UObject* Page, FString& Error)
{
	guard(MakeMenuGameClasses);
	UClass* TestGame = FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame"));
	if (!TestGame)
	{
		Error = TEXT("no TestGame class");
		return 0;
	}
	if (!MakeMenuHUD(Pkg, PageClass, Page, Error))
		return 0;
	FScriptClassBuilder P(Pkg->GetName(), TEXT("MenuPlayerController"), APlayerController::StaticClass());
	if (!appAddSpawnHUD(P, Error, TEXT("MenuHUD")) || !appFinishScriptClass(P, Error))
		return 0;
	FScriptClassBuilder G(Pkg->GetName(), TEXT("MenuGame"), TestGame);
	return appAddSpawnLogin(G, P.GetClass(), TEXT("MenuGame")) && appFinishScriptClass(G, Error);
	unguard;
}

// Maps/MenuFixture.krv: the kit's room (zone 1 with its zone actor) and the
// map's game.
UBOOL WriteMenuFixtureMap(const FContentContext& Context, UClass* PageClass, UObject* Page)
{
	guard(WriteMenuFixtureMap);
	if (!FindObject<UClass>(ANY_PACKAGE, TEXT("TestGame")))
		UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/TestGame.q")), LF_Quiet | LF_NoWarning);
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("MenuFixture"));
	ULevel* Level = appStartMapLevel(Pkg);
	UModel* Room = appBspKitBuild(BSPKIT_Room, Pkg, Error);
	UBOOL bOk = Room && Context.MakeFolder(TEXT("Maps")) && MakeMenuGameClasses(Pkg, PageClass, Page, Error);
	if (bOk)
	{
		Level->Model = Room;
		AZoneInfo* Zone = static_cast<AZoneInfo*>(Level->SpawnActor(AZoneInfo::StaticClass(), NAME_None, FVector(0, 0, 0),
		                                                            FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1));
		bOk = Zone != nullptr;
		if (Zone)
			Room->Zones[1].ZoneActor = Zone;
		ALevelInfo* Info = Level->GetLevelInfo();
		Info->bWorldGeometry = 1;
		Info->DefaultGameType = TEXT("MenuFixture.MenuGame");
		// The room's looks, unshaded, behind the page.
		bOk = appDressKitRoomSurfaces(Level, Error);
	}
	// Public: the game's classes go with the map.
	bOk = bOk && appSaveGeneratedPackage(Context, Pkg, TEXT("Maps/MenuFixture.krv"), RF_Public, Level);
	GTransientNaming = SavedNaming;
	if (!bOk)
		Context.Report->Logf(TEXT("MenuFixture: %s"), Error.Len() ? *Error : TEXT("could not build the map"));
	return bOk;
	unguard;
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
		appMenuField<FString>(C, TEXT("Caption")) = FString(appFromAnsi(L.Caption));
		if (L.bInPanel)
		{
			C->MenuOwner = Panel;
			appMenuField<UGUIComponent*>(Panel, TEXT("Inner")) = C;
		}
		else
			PageBoxes.AddItem(C);
	}
	// The page that holds the tree, saved as it is (a page constructed
	// from the class would instance copies of its automated children).
	UObject* Page = UObject::StaticConstructObject(PageClass, Pkg, FName(TEXT("FixtureMenu")), RF_Public);
	appMenuField<UGUIComponent*>(Page, TEXT("Panel")) = Panel;
	appMenuField<TArray<UGUIComponent*>>(Page, TEXT("Boxes")) = PageBoxes;
	// The controls fixture (its controller, styles, page and classes) and
	// the widgets fixture.
	if (!appAddMenuControls(Pkg, Error) || !appAddMenuWidgets(Pkg, Error))
	{
		Context.Report->Logf(TEXT("Menu fixture: %s"), *Error);
		return 0;
	}
	return appSaveGeneratedPackage(Context, Pkg, TEXT("System/MenuGame.q"), RF_Public) &&
	       WriteMenuFixtureMap(Context, PageClass, Page) && appWriteMenuControlsMap(Context) &&
	       appWriteMenuWidgetsMap(Context);
	unguard;
}
