// The start menus, System/KorrinMenus.q: MenuController (the GUI package's
// controller with the menus' style, font and pointer; CloseAll; the page a
// level's "Menu=" option names opened when the player arrives; the main
// menu on the console command ShowMainMenu), the control classes the pages
// use (MenuButton, JoinButton, MenuEditBox, MapList) and the saved pages
// MainMenu, MapPage, JoinPage, SettingsPage and FailurePage laid out from
// Inc/StartMenuLayout.h. A page opened from the main menu takes its place
// (the main menu closes and the page's Back opens it again), so no page
// shows through another.
#include "ContentBuilder.h"
#include "FixtureWriting.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "StartMenuLayout.h"
#include "ZrGameInterface.h"

#include <vector>

namespace
{
// Flags handed to AddFunction. The Event one goes on OpenMenu, InitializeController,
// AutoLoadMenus, InitComponent and GetMarkerPosition, the Console one on ShowMainMenu. Functions
// bound by name to a control's delegate, such as Clicked or KeyedEvent, are added without either.
enum : DWORD
{
	KMENU_FUNC_Event = 0x00000800,
	KMENU_FUNC_Console = 0x00000200,
};
// Native function numbers that the headers' N_ constants do not cover. The bytecode calls a native
// by its number, so a value here has to match the engine's own table; a wrong one would still
// assemble and call some other function. Operands follow in prefix order: the native, its
// arguments, then EndParms.
enum : INT
{
	N_KMenu_InStr = 126,
	N_KMenu_Mid = 127,
	N_KMenu_Caps = 235,
	N_KMenu_NotEqual_StrStr = 123,
	N_KMenu_Add_IntInt = 146,
	N_KMenu_LessEqual_IntInt = 152,
	N_KMenu_Add_FloatFloat = 174,
	N_KMenu_FClamp = 246,
};
// The size of an object reference, for ContextMember. That call takes the byte size of the value
// read through the object: this constant for PC.Level, sizeof(FString) for a caption, 0 for a call
// whose result is not used.
constexpr BYTE KMenuPtr = BYTE(sizeof(void*));

FString KMenuText(const char* S)
{
	return FString(appFromAnsi(S));
}

// The fields and functions the menus' code reaches, found once.
struct FKMenuFields
{
	// These initialisers run in declaration order and before the constructor's body, which is why
	// the body can already use Elements. A lookup that fails leaves a null pointer and nothing is
	// reported here, so call IsComplete before handing the struct to a Make function. The GUI
	// package has to be loaded before this struct is built.
	UProperty* Controller = FindField<UProperty>(UGUI::StaticClass(), TEXT("Controller"));
	UProperty* Stack = FindField<UProperty>(UGUIController::StaticClass(), TEXT("MenuStack"));
	UProperty* StyleList = FindField<UProperty>(UGUIController::StaticClass(), TEXT("StyleList"));
	UProperty* FontList = FindField<UProperty>(UGUIController::StaticClass(), TEXT("FontList"));
	UProperty* OwnerViewport = FindField<UProperty>(UInteraction::StaticClass(), TEXT("OwnerViewport"));
	UProperty* PlayerActor = FindField<UProperty>(UPlayer::StaticClass(), TEXT("Actor"));
	UProperty* Level = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	UFunction* LocalURL = FindField<UFunction>(ALevelInfo::StaticClass(), TEXT("GetLocalURL"));
	UFunction* MainMenuClass = FindField<UFunction>(UGUIController::StaticClass(), TEXT("GetMainMenuClass"));
	UFunction* GetMapList = FindField<UFunction>(UGUIController::StaticClass(), TEXT("GetMapList"));
	UFunction* PlayerOwner = FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("PlayerOwner"));
	UFunction* Console = FindField<UFunction>(APlayerController::StaticClass(), TEXT("ConsoleCommand"));
	UFunction* InitList = FindField<UFunction>(UGUIList::StaticClass(), TEXT("InitComponent"));
	UProperty* TextValue = FindField<UProperty>(UGUIEditBox::StaticClass(), TEXT("TextValue"));
	UProperty* Caret = FindField<UProperty>(UGUIEditBox::StaticClass(), TEXT("CaretIndex"));
	UProperty* Index = FindField<UProperty>(UGUIListBase::StaticClass(), TEXT("Index"));
	UProperty* Elements = FindField<UProperty>(UGUIList::StaticClass(), TEXT("Elements"));
	UProperty* ItemCount = FindField<UProperty>(UGUIListBase::StaticClass(), TEXT("ItemCount"));
	// Both describe one row of a GUIList: ElemStruct is the row's struct, from which MapList
	// declares its own array, and ElemText is the Text field inside it, which the picked row's
	// command is made from.
	UProperty* ElemText = nullptr;
	UStruct* ElemStruct = nullptr;
	FKMenuFields()
	{
		// Elements is an array property, its Inner the property of one element, and that element's
		// Struct the row type. Each step passes null on when the one before it gave none, so a GUI
		// package with another layout ends in IsComplete returning false and not in a crash here.
		UArrayProperty* Array = Cast<UArrayProperty>(Elements);
		UStructProperty* Elem = Array ? Cast<UStructProperty>(Array->Inner) : nullptr;
		ElemStruct = Elem ? Elem->Struct : nullptr;
		ElemText = Elem ? FindField<UProperty>(Elem->Struct, TEXT("Text")) : nullptr;
	}
	// The emitters write these pointers into bytecode without testing them, so a field added to
	// the struct needs a place in this test too.
	UBOOL IsComplete() const
	{
		return Controller && Stack && StyleList && FontList && OwnerViewport && PlayerActor && Level && LocalURL &&
		       MainMenuClass && GetMapList && PlayerOwner && Console && InitList && TextValue && Caret && Index &&
		       Elements && ItemCount && ElemText && ElemStruct;
	}
};

// Reply = PlayerOwner().ConsoleCommand(<Command>); Command writes the
// string expression. The reply goes to a local string, which the frame
// frees (a reply left as a statement's value would not be).
template <class F> void EmitConsoleCommand(FScriptAssembler& A, const FKMenuFields& K, UProperty* Reply, F&& Command)
{
	// The order is fixed by the bytecode: destination, the object expression PlayerOwner(), the
	// size of the result, then the call made on that object. Nothing() stands for ConsoleCommand's
	// second argument, which is left out. EndSkip closes the stretch opened by ContextMember and
	// must come after the call's EndParms.
	A.Token(EX_Let).LocalVar(Reply);
	A.Token(EX_Context).FinalFunction(K.PlayerOwner).EndParms().ContextMember(BYTE(sizeof(FString)));
	A.FinalFunction(K.Console);
	Command(A);
	A.Nothing().EndParms().EndSkip();
}

// Controller.<Name>(...) as a statement, the call by name (a subclass's
// version runs); Args writes the arguments.
template <class F>
void EmitControllerCall(FScriptAssembler& A, const FKMenuFields& K, const TCHAR* Name, BYTE Result, F&& Args,
                        UClass* Cast = nullptr)
{
	// With Cast the expression reads Cast(Controller).Name(...). The cast token comes before its
	// operand, so it is written first and the InstanceVar below serves both cases. CloseAll needs
	// the cast because MenuController declares it; CloseMenu and OpenMenu are called without one.
	A.Token(EX_Context);
	// A function of the menus' own controller: MenuController(Controller).
	if (Cast)
		A.Token(EX_DynamicCast).Object(Cast);
	A.InstanceVar(K.Controller).ContextMember(Result).VirtualFunction(FName(Name));
	Args(A);
	A.EndParms().EndSkip();
}

// Log(<Pieces>, 'Warning') as a statement.
void EmitWarning(FScriptAssembler& A, std::initializer_list<FPhysFxPiece> Pieces)
{
	// Concatenation takes two operands, so n pieces need n - 1 openers in front, and every piece
	// after the first closes one. Pieces a, b, c come out as Concat Concat a b End c End, which is
	// (a $ b) $ c. Pieces must hold at least one entry, or Log would get no text.
	A.Native(N_Log);
	for (size_t i = 1; i < Pieces.size(); i++)
		A.Native(N_Concat_StrStr);
	UBOOL bFirst = 1;
	for (const FPhysFxPiece& P : Pieces)
	{
		P(A);
		if (!bFirst)
			A.EndParms();
		bFirst = 0;
	}
	A.NameConst(FName(TEXT("Warning"))).EndParms();
}

/*-----------------------------------------------------------------------------
    The message page.
-----------------------------------------------------------------------------*/

// MessagePage: a page with two lines that show the texts it is opened
// with (HandleParameters, which the controller's OpenMenu calls); the
// failure page is one.
UClass* MakeMessagePage(UPackage* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("MessagePage"), UGUIPage::StaticClass());
	// MakePages fills Line1 and Line2 by these names through KMenuField, which stops on a name it
	// cannot find, so a rename has to be made in both places.
	UProperty* Lines[2] = {B.AddProperty(TEXT("Line1"), FSkType::Object(UGUILabel::StaticClass())),
	                       B.AddProperty(TEXT("Line2"), FSkType::Object(UGUILabel::StaticClass()))};
	UProperty* Caption = FindField<UProperty>(UGUILabel::StaticClass(), TEXT("Caption"));
	UFunction* F = B.AddFunction(TEXT("HandleParameters"));
	UProperty* Parms[2] = {B.AddParm(F, TEXT("Param1"), FSkType::String()),
	                       B.AddParm(F, TEXT("Param2"), FSkType::String())};
	if (!Caption)
	{
		Error = TEXT("MessagePage: no GUILabel.Caption");
		return nullptr;
	}
	FScriptAssembler A;
	// if (LineN != None) LineN.Caption = ParamN;
	for (INT i = 0; i < 2; i++)
	{
		// A fresh label for each pass, so each line has its own None test and a page with just one
		// of the two labels still shows that one. JumpIfNot comes before its condition: the jump
		// is taken when the comparison written after it is false.
		const FSkLabel Next = A.NewLabel();
		A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).InstanceVar(Lines[i]).NoObject().EndParms();
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Lines[i]).ContextMember(BYTE(sizeof(FString)));
		A.InstanceVar(Caption).EndSkip().LocalVar(Parms[i]);
		A.Bind(Next);
	}
	// Log("MessagePage shows \"" $ Param1 $ "\" \"" $ Param2 $ "\"");
	PhysFxLog(A,
	          {PhysFxText(TEXT("MessagePage shows \"")), [&](FScriptAssembler& X) { X.LocalVar(Parms[0]); },
	           PhysFxText(TEXT("\" \"")), [&](FScriptAssembler& X) { X.LocalVar(Parms[1]); }, PhysFxText(TEXT("\""))});
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

/*-----------------------------------------------------------------------------
    The controller.
-----------------------------------------------------------------------------*/

// The menus' controller, made before the pages that call it.
UClass* MenuControllerClass(UPackage* Pkg)
{
	// Gives null until MakeMenuController has put the class into the package. JoinButton and
	// MapList put the result into a cast while they are being built, so the controller has to be
	// made before them.
	return FindObject<UClass>(Pkg, TEXT("MenuController"));
}

// MessagePage has to be a finished class: the OpenMenu written here casts to it and calls its
// HandleParameters directly. Styles and Font are stored as object constants in
// InitializeController, so they must already exist in the package being saved.
UClass* MakeMenuController(UPackage* Pkg, const FKMenuFields& K, UGUIStyles* const* Styles, INT NumStyles,
                           UGUIFont* Font, UClass* MessagePage, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("MenuController"), UGUIController::StaticClass());
	{
		// OpenMenu: the GUI package's, then a message page that opened
		// takes the two texts.
		UFunction* Super = FindField<UFunction>(UGUIController::StaticClass(), TEXT("OpenMenu"));
		// ActivePage is read after the base OpenMenu has run, and is how the new page is found,
		// since OpenMenu itself returns just a bool.
		UProperty* Active = FindField<UProperty>(UGUIController::StaticClass(), TEXT("ActivePage"));
		UFunction* Handle = FindField<UFunction>(MessagePage, TEXT("HandleParameters"));
		UFunction* F = B.AddFunction(TEXT("OpenMenu"), KMENU_FUNC_Event);
		UProperty* Menu = B.AddParm(F, TEXT("MenuClass"), FSkType::String());
		UProperty* P1 = B.AddParm(F, TEXT("Param1"), FSkType::String(), SK_CPF_OptionalParm);
		UProperty* P2 = B.AddParm(F, TEXT("Param2"), FSkType::String(), SK_CPF_OptionalParm);
		B.AddReturn(F, FSkType::Bool());
		UProperty* Page = B.AddLocal(F, TEXT("Message"), FSkType::Object(MessagePage));
		if (!Super || !Active || !Handle)
		{
			Error = TEXT("MenuController: no OpenMenu, ActivePage or MessagePage.HandleParameters");
			return nullptr;
		}
		FScriptAssembler A;
		// The base version is called with FinalFunction, which binds to that very function. A call
		// by name would find this override again and recurse without end. When the base version
		// fails, false is returned before ActivePage is looked at, so the texts cannot land on a
		// page that was open earlier.
		const FSkLabel Opened = A.NewLabel(), Plain = A.NewLabel();
		// if (!Super.OpenMenu(MenuClass, Param1, Param2)) return false;
		A.JumpIfNot(Opened).Native(N_Not_PreBool).FinalFunction(Super).LocalVar(Menu).LocalVar(P1).LocalVar(P2);
		A.EndParms().EndParms();
		A.Token(EX_Return).False();
		A.Bind(Opened);
		// Message = MessagePage(ActivePage); if (Message != None) Message.HandleParameters(Param1, Param2);
		A.Token(EX_Let).LocalVar(Page).Token(EX_DynamicCast).Object(MessagePage).InstanceVar(Active);
		// The cast gives None for a page of any other class, so ordinary pages skip the call and
		// still return true. For those, Param1 and Param2 go no further than the base OpenMenu.
		A.JumpIfNot(Plain).Native(N_NotEqual_ObjectObject).LocalVar(Page).NoObject().EndParms();
		A.Token(EX_Context).LocalVar(Page).ContextMember(0).FinalFunction(Handle).LocalVar(P1).LocalVar(P2).EndParms();
		A.EndSkip();
		A.Bind(Plain);
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// InitializeController: the menus' styles and font join the lists.
		UFunction* F = B.AddFunction(TEXT("InitializeController"), KMENU_FUNC_Event);
		FScriptAssembler A;
		auto Push = [&](UProperty* List, UObject* Item)
		{
			// Writes List[List.Length] = Item. The element token takes the index first and the
			// array second, hence the list twice: once to read its length, once as the array.
			// Assigning one past the end grows a dynamic array, so with 5 styles present the item
			// goes to index 5 and the length becomes 6.
			A.Token(EX_Let).Token(EX_DynArrayElement).Token(EX_DynArrayLength).InstanceVar(List).InstanceVar(List);
			A.ObjectConst(Item);
		};
		for (INT i = 0; i < NumStyles; i++)
			Push(K.StyleList, Styles[i]);
		Push(K.FontList, Font);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// CloseAll: CloseMenu until no page is left. It takes the flags the
		// engine sends every controller.
		UFunction* F = B.AddFunction(TEXT("CloseAll"));
		B.AddParm(F, TEXT("bCancel"), FSkType::Bool(), SK_CPF_OptionalParm);
		B.AddParm(F, TEXT("bForced"), FSkType::Bool(), SK_CPF_OptionalParm);
		FScriptAssembler A;
		// The stack's length is read again on every pass: with two pages the test goes 0 < 2, 0 <
		// 1, 0 < 0 and then leaves. The loop ends because CloseMenu shortens MenuStack; a
		// CloseMenu that kept its page would keep it running.
		const FSkLabel Top = A.NewLabel(), End = A.NewLabel();
		A.Bind(Top);
		A.JumpIfNot(End).Native(N_Less_IntInt).IntZero().Token(EX_DynArrayLength).InstanceVar(K.Stack).EndParms();
		A.VirtualFunction(FName(TEXT("CloseMenu"))).False().EndParms();
		A.Jump(Top);
		A.Bind(End);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// A page by name: opened, or one warning (it does not load, or is no
	// page) and the game goes on without it.
	auto OpenOrWarn = [&](FScriptAssembler& A, UProperty* Name, const TCHAR* What)
	{
		// The condition is !OpenMenu(Name), so a page that opens makes it false and the jump skips
		// the warning. OpenMenu is called by name and so reaches this class's own version. The two
		// Nothing() are its optional Param1 and Param2.
		const FSkLabel Done = A.NewLabel();
		A.JumpIfNot(Done).Native(N_Not_PreBool).VirtualFunction(FName(TEXT("OpenMenu"))).LocalVar(Name);
		A.Nothing().Nothing().EndParms().EndParms();
		EmitWarning(A, {PhysFxText(FString(What) + TEXT(" \"")), [Name](FScriptAssembler& X) { X.LocalVar(Name); },
		                PhysFxText(TEXT("\" is no menu page; none is shown"))});
		A.Bind(Done);
	};
	{
		// AutoLoadMenus: the page the level's "Menu=" option names.
		UFunction* F = B.AddFunction(TEXT("AutoLoadMenus"), KMENU_FUNC_Event);
		UProperty* PC = B.AddLocal(F, TEXT("PC"), FSkType::Object(APlayerController::StaticClass()));
		UProperty* URL = B.AddLocal(F, TEXT("URL"), FSkType::String());
		UProperty* At = B.AddLocal(F, TEXT("At"), FSkType::Int());
		FScriptAssembler A;
		// HasViewport, Found, Whole and Named mark where the work goes on. HasPlayer is the
		// exception: it is bound at the early return further down, so a jump to it means that PC
		// or its Level is None.
		const FSkLabel HasViewport = A.NewLabel(), HasPlayer = A.NewLabel(), Found = A.NewLabel();
		const FSkLabel Whole = A.NewLabel(), Named = A.NewLabel();
		// if (OwnerViewport == None) return; PC = OwnerViewport.Actor; if (PC == None || PC.Level == None) return;
		A.JumpIfNot(HasViewport).Native(N_EqualEqual_ObjectObject).InstanceVar(K.OwnerViewport).NoObject().EndParms();
		A.Token(EX_Return).Nothing();
		A.Bind(HasViewport);
		// Reads OwnerViewport.Actor, which is why the viewport's None test has to come first. PC
		// in turn is tested before PC.Level is read through it.
		A.Token(EX_Let).LocalVar(PC).Token(EX_Context).InstanceVar(K.OwnerViewport).ContextMember(KMenuPtr);
		A.InstanceVar(K.PlayerActor).EndSkip();
		A.JumpIfNot(HasPlayer).Native(N_NotEqual_ObjectObject).LocalVar(PC).NoObject().EndParms();
		A.JumpIfNot(HasPlayer).Native(N_NotEqual_ObjectObject).Token(EX_Context).LocalVar(PC).ContextMember(KMenuPtr);
		A.InstanceVar(K.Level).EndSkip().NoObject().EndParms();
		// URL = PC.Level.GetLocalURL(); At = InStr(Caps(URL), "?MENU="); if (At < 0) return;
		A.Token(EX_Let).LocalVar(URL).Token(EX_Context).Token(EX_Context).LocalVar(PC).ContextMember(KMenuPtr);
		// Two contexts are nested: the inner one reads PC.Level, the outer one calls GetLocalURL
		// on the result. The first EndSkip closes the inner, the one after the call closes the
		// outer; swapping their sizes would describe the wrong value.
		A.InstanceVar(K.Level).EndSkip().ContextMember(BYTE(sizeof(FString))).FinalFunction(K.LocalURL).EndParms();
		A.EndSkip();
		// The search runs on an upper-case copy, so "?menu=" and "?Menu=" are found alike. The
		// position also fits URL itself, because changing case keeps the length, and the page name
		// is later cut from URL with its own spelling.
		A.Token(EX_Let).LocalVar(At).Native(N_KMenu_InStr).Native(N_KMenu_Caps).LocalVar(URL).EndParms();
		A.StringConst(TEXT("?MENU=")).EndParms();
		A.JumpIfNot(Found).Native(N_Less_IntInt).LocalVar(At).IntZero().EndParms();
		// Reached by the two None tests above and also by falling through when InStr gave a
		// negative position, so the three cases share one return.
		A.Bind(HasPlayer);
		A.Token(EX_Return).Nothing();
		A.Bind(Found);
		// URL = Mid(URL, At + 6); At = InStr(URL, "?"); if (At >= 0) URL = Left(URL, At);
		A.Token(EX_Let).LocalVar(URL).Native(N_KMenu_Mid).LocalVar(URL).Native(N_KMenu_Add_IntInt).LocalVar(At);
		// 6 is the length of "?MENU=". With "Arena?Menu=KorrinMenus.MainMenu?Name=x", At is 5, Mid
		// from 11 gives "KorrinMenus.MainMenu?Name=x", the next "?" is at 20 and Left keeps
		// "KorrinMenus.MainMenu".
		A.IntConst(6).EndParms().Nothing().EndParms();
		A.Token(EX_Let).LocalVar(At).Native(N_KMenu_InStr).LocalVar(URL).StringConst(TEXT("?")).EndParms();
		// When no further option follows, InStr gives a negative position and the text is kept
		// whole; Left with that position would lose the name.
		A.JumpIfNot(Whole).Native(N_GreaterEqual_IntInt).LocalVar(At).IntZero().EndParms();
		A.Token(EX_Let).LocalVar(URL).Native(N_Left).LocalVar(URL).LocalVar(At).EndParms();
		A.Bind(Whole);
		// if (URL != "") open it or warn.
		A.JumpIfNot(Named).Native(N_KMenu_NotEqual_StrStr).LocalVar(URL).StringConst(TEXT("")).EndParms();
		// An option with nothing after the "=" skips this, so it opens no page and logs no
		// warning.
		OpenOrWarn(A, URL, TEXT("Menu="));
		A.Bind(Named);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// ShowMainMenu (a console command): the main menu of the ini.
		UFunction* F = B.AddFunction(TEXT("ShowMainMenu"), KMENU_FUNC_Console);
		UProperty* Name = B.AddLocal(F, TEXT("Name"), FSkType::String());
		FScriptAssembler A;
		// The name is asked for on each use and not stored in this class. GetMainMenuClass is
		// bound directly to the GUI controller's function, while the page goes through OpenOrWarn,
		// so a bad setting gives one warning that quotes the name.
		A.Token(EX_Let).LocalVar(Name).FinalFunction(K.MainMenuClass).EndParms();
		OpenOrWarn(A, Name, TEXT("MainMenuClass"));
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

/*-----------------------------------------------------------------------------
    The maps Play lists.
-----------------------------------------------------------------------------*/

// The bundled maps a player opens from Play besides the content cache's,
// each with its title: the cache takes only maps whose names carry a
// game's acronym ("TG-..."). The benchmark maps are left out.
struct FKMenuMap
{
	// Name becomes the row's Text, which Picked puts after "open ", so it has to be the map's own
	// name and not a caption. Title becomes ExtraText and takes no part in the command.
	const TCHAR* Name;
	const TCHAR* Title;
};
// MapList appends these in this order after the rows GetMapList gave it. MakePages copies them
// into the saved list, so an entry added here needs no other change in this code.
constexpr FKMenuMap KMenuMaps[] = {
    {TEXT("FixtureRoom"), TEXT("Fixture Room")},
    {TEXT("Entry"), TEXT("Entry Room")},
    {TEXT("TestMap"), TEXT("Test Room")},
    {TEXT("TestMap2"), TEXT("Test Room Two")},
    {TEXT("HubSlot"), TEXT("Hub Slot")},
    {TEXT("BoxRoom"), TEXT("Box Room")},
    {TEXT("ArenaMap"), TEXT("Arena")},
    {TEXT("BatchRoom"), TEXT("Batch Room")},
    {TEXT("AIFixture"), TEXT("Bot Course")},
    {TEXT("AnimFixture"), TEXT("Figure Motion")},
    {TEXT("MeshFixture"), TEXT("Mesh Room")},
    {TEXT("PhysicsFixture"), TEXT("Pawn Physics")},
    {TEXT("TerrainFixture"), TEXT("Terrain Physics")},
    {TEXT("TerrainView"), TEXT("Terrain View")},
    {TEXT("SceneRoom"), TEXT("Scene Room")},
    {TEXT("RigidFixture"), TEXT("Rigid Bodies")},
    {TEXT("RagdollFixture"), TEXT("Rag-dolls")},
    {TEXT("VehicleFixture"), TEXT("Buggies")},
    {TEXT("CraftFixture"), TEXT("Craft")},
    {TEXT("EmitterFixture"), TEXT("Emitters")},
    {TEXT("ParticleView"), TEXT("Particle View")},
    {TEXT("LegacyView"), TEXT("Legacy Emitters")},
    {TEXT("DecoFixture"), TEXT("Decorations")},
    {TEXT("NativeFixture"), TEXT("Native Probe")},
    {TEXT("ProceduralFixture"), TEXT("Procedural Textures")},
    {TEXT("SoundFixture"), TEXT("Sound Room")},
    {TEXT("MenuFixture"), TEXT("Menu Fixture")},
    {TEXT("MenuControls"), TEXT("Menu Controls")},
    {TEXT("MenuWidgets"), TEXT("Menu Widgets")},
    {TEXT("ListFixture"), TEXT("Menu Lists")},
};

/*-----------------------------------------------------------------------------
    The controls.
-----------------------------------------------------------------------------*/

// MenuButton: a click closes the page (bClosePage), opens OpenPage and
// runs Command, each when set.
UClass* MakeMenuButton(UPackage* Pkg, const FKMenuFields& K, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("MenuButton"), UGUIButton::StaticClass());
	// The three settings are independent. KMenuButton sets them by these names on each saved
	// button, so the names have to agree with the ones there.
	UProperty* Close = B.AddProperty(TEXT("bClosePage"), FSkType::Bool());
	UProperty* Page = B.AddProperty(TEXT("OpenPage"), FSkType::String());
	UProperty* Command = B.AddProperty(TEXT("Command"), FSkType::String());
	UFunction* F = B.AddFunction(TEXT("Clicked"));
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	UProperty* Reply = B.AddLocal(F, TEXT("Reply"), FSkType::String());
	FScriptAssembler A;
	// The order matters: the old page closes before the new one opens, otherwise CloseMenu would
	// run with the new page already up. Play on the main menu closes it and opens MapPage; Quit
	// has no page and bClosePage off, so it just runs "quit". The open step still reads the
	// button's Controller after the close, so closing has to leave that field set.
	const FSkLabel NoClose = A.NewLabel(), NoPage = A.NewLabel(), NoCommand = A.NewLabel();
	A.JumpIfNot(NoClose).BoolVar(EX_InstanceVariable, Close);
	EmitControllerCall(A, K, TEXT("CloseMenu"), 4, [](FScriptAssembler& X) { X.False(); });
	A.Bind(NoClose);
	A.JumpIfNot(NoPage).Native(N_KMenu_NotEqual_StrStr).InstanceVar(Page).StringConst(TEXT("")).EndParms();
	// OpenMenu's result is dropped here, so a page that does not open gives no warning from the
	// button; OpenOrWarn serves the controller's own two ways in. The two Nothing() leave out the
	// message texts.
	EmitControllerCall(A, K, TEXT("OpenMenu"), 4,
	                   [&](FScriptAssembler& X) { X.InstanceVar(Page).Nothing().Nothing(); });
	A.Bind(NoPage);
	A.JumpIfNot(NoCommand).Native(N_KMenu_NotEqual_StrStr).InstanceVar(Command).StringConst(TEXT("")).EndParms();
	EmitConsoleCommand(A, K, Reply, [&](FScriptAssembler& X) { X.InstanceVar(Command); });
	A.Bind(NoCommand);
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// MenuEditBox: a printable character goes in at the caret, Backspace takes
// the one before it, Return clicks its JoinWith button when it has one.
UClass* MakeMenuEditBox(UPackage* Pkg, UClass* JoinButton, const FKMenuFields& K, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("MenuEditBox"), UGUIEditBox::StaticClass());
	// The property's type is the JoinButton class, so that class has to exist first. The reverse
	// link, JoinButton.Address, is typed as the base GUIEditBox, which keeps the two classes from
	// needing each other before either is made.
	UProperty* JoinWith = B.AddProperty(TEXT("JoinWith"), FSkType::Object(JoinButton));
	UFunction* JoinClicked = FindField<UFunction>(JoinButton, TEXT("Clicked"));
	if (!JoinClicked)
	{
		Error = TEXT("MenuEditBox: no JoinButton.Clicked");
		return nullptr;
	}
	{
		UFunction* F = B.AddFunction(TEXT("TypedKey"));
		B.AddParm(F, TEXT("Key"), FSkType::Byte(), SK_CPF_OutParm);
		UProperty* Unicode = B.AddParm(F, TEXT("Unicode"), FSkType::String(), SK_CPF_OptionalParm);
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		// Asc gives the code of the first character, 0 for an empty text, so a key without a
		// character is refused here. Backspace (8) and Return (13) are below 32 as well and stay
		// out of the text; KeyedEvent handles those two.
		const FSkLabel Printable = A.NewLabel();
		// if (Asc(Unicode) < 32 || Len(TextValue) >= 200) return false;
		A.JumpIfNot(Printable).Native(N_Less_IntInt).Native(N_Asc).LocalVar(Unicode).EndParms().IntConst(32).EndParms();
		A.Token(EX_Return).False();
		A.Bind(Printable);
		// The length is tested before the insertion: at 199 characters one more is taken, at 200
		// the key is refused. Typing therefore cannot take the text past 200.
		const FSkLabel Room = A.NewLabel();
		A.JumpIfNot(Room).Native(N_GreaterEqual_IntInt).Native(N_Len).InstanceVar(K.TextValue).EndParms();
		A.IntConst(200).EndParms();
		A.Token(EX_Return).False();
		A.Bind(Room);
		// TextValue = Left(TextValue, CaretIndex) $ Unicode $ Mid(TextValue, CaretIndex); CaretIndex++;
		A.Token(EX_Let).InstanceVar(K.TextValue).Native(N_Concat_StrStr).Native(N_Concat_StrStr);
		// With "ab", the caret at 1 and "x" typed, this joins "a", "x" and "b" into "axb", and the
		// caret then moves to 2. Left and Mid both read the caret before it moves, so the
		// increment has to stay after the assignment.
		A.Native(N_Left).InstanceVar(K.TextValue).InstanceVar(K.Caret).EndParms();
		A.LocalVar(Unicode).EndParms();
		A.Native(N_KMenu_Mid).InstanceVar(K.TextValue).InstanceVar(K.Caret).Nothing().EndParms().EndParms();
		A.Native(N_PreIncrement_Int).InstanceVar(K.Caret).EndParms();
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// Bound to the box's OnKeyEvent in MakePages. It returns true for keys it has dealt with
		// and false for the rest. A delegate is called with a fixed set of arguments, so
		// parameters and their order must follow OnKeyEvent.
		UFunction* F = B.AddFunction(TEXT("KeyedEvent"));
		UProperty* Key = B.AddParm(F, TEXT("Key"), FSkType::Byte(), SK_CPF_OutParm);
		UProperty* State = B.AddParm(F, TEXT("State"), FSkType::Byte(), SK_CPF_OutParm);
		B.AddParm(F, TEXT("Delta"), FSkType::Float());
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		const FSkLabel Other = A.NewLabel(), Done = A.NewLabel(), NotReturn = A.NewLabel();
		auto ByteIs = [&](UProperty* P, INT V)
		{
			// Key and State are bytes while the comparison is the integer one, so the value is
			// widened first. The helper writes just the condition and has to follow a JumpIfNot.
			A.Native(N_EqualEqual_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(P).IntConst(V);
			A.EndParms();
		};
		// if (Key == Return && State == press && JoinWith != None) return JoinWith.Clicked(self);
		A.JumpIfNot(NotReturn);
		// Several JumpIfNot to one label act as a chain of "and": the first false test leaves, and
		// the later ones are not run. Testing State keeps the release of the same key from joining
		// a second time.
		ByteIs(Key, 13);
		A.JumpIfNot(NotReturn);
		ByteIs(State, IST_Press);
		A.JumpIfNot(NotReturn).Native(N_NotEqual_ObjectObject).InstanceVar(JoinWith).NoObject().EndParms();
		// The button's own result is returned, with the edit box passed as Sender. Going through
		// Clicked means that Return and a mouse click pass the same address test.
		A.Token(EX_Return).Token(EX_Context).InstanceVar(JoinWith).ContextMember(BYTE(sizeof(UBOOL)));
		A.FinalFunction(JoinClicked).Self().EndParms().EndSkip();
		A.Bind(NotReturn);
		// if (Key == Backspace && State == press) { if (CaretIndex > 0) {...} return true; }
		A.JumpIfNot(Other);
		ByteIs(Key, 8);
		A.JumpIfNot(Other);
		ByteIs(State, IST_Press);
		// With the caret at 0 there is nothing to remove and Left would get -1, so the edit is
		// skipped. The jump goes to Done and not to Other: Backspace still counts as handled.
		A.JumpIfNot(Done).Native(N_Less_IntInt).IntZero().InstanceVar(K.Caret).EndParms();
		A.Token(EX_Let).InstanceVar(K.TextValue).Native(N_Concat_StrStr);
		// With "abc" and the caret at 2, Left(.., 1) gives "a" and Mid(.., 2) gives "c", so the
		// text becomes "ac" and the caret 1. The caret is lowered last because both halves are
		// measured from its old place.
		A.Native(N_Left).InstanceVar(K.TextValue).Native(N_Subtract_IntInt).InstanceVar(K.Caret).IntOne().EndParms();
		A.EndParms();
		A.Native(N_KMenu_Mid).InstanceVar(K.TextValue).InstanceVar(K.Caret).Nothing().EndParms().EndParms();
		A.Token(EX_Let).InstanceVar(K.Caret).Native(N_Subtract_IntInt).InstanceVar(K.Caret).IntOne().EndParms();
		A.Bind(Done);
		A.Token(EX_Return).True();
		A.Bind(Other);
		A.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// JoinButton: a click joins the server its Address box names, when the
// text is a server address: a host of letters, digits, dots and dashes, an
// optional ":port" of digits, then options after "?"; every character
// printable, none a blank, '|', '"', '\' or '/'. Any other text (a web
// address, a file, a second command) is refused with a warning, its Status
// line says so and the page stays, the text still in the box.
UClass* MakeJoinButton(UPackage* Pkg, const FKMenuFields& K, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("JoinButton"), UGUIButton::StaticClass());
	// Set by name from MakePages. Clicked returns early without an Address, while Status may be
	// None: the check and the warning work the same without it.
	UProperty* Address = B.AddProperty(TEXT("Address"), FSkType::Object(UGUIEditBox::StaticClass()));
	UProperty* Status = B.AddProperty(TEXT("Status"), FSkType::Object(UGUILabel::StaticClass()));
	UProperty* Caption = FindField<UProperty>(UGUILabel::StaticClass(), TEXT("Caption"));
	if (!Caption)
	{
		Error = TEXT("JoinButton: no GUILabel.Caption");
		return nullptr;
	}
	UFunction* F = B.AddFunction(TEXT("Clicked"));
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	UProperty* Text = B.AddLocal(F, TEXT("Text"), FSkType::String());
	UProperty* i = B.AddLocal(F, TEXT("i"), FSkType::Int());
	UProperty* C = B.AddLocal(F, TEXT("C"), FSkType::Int());
	// Phase tells which part of the address the loop is in: 0 the host, 1 the port after ':', 2
	// the options after '?'. It only grows, so a host character cannot follow the port. HostLen
	// and PortLen count the characters taken in the first two parts.
	UProperty* Phase = B.AddLocal(F, TEXT("Phase"), FSkType::Int());
	UProperty* HostLen = B.AddLocal(F, TEXT("HostLen"), FSkType::Int());
	UProperty* PortLen = B.AddLocal(F, TEXT("PortLen"), FSkType::Int());
	UProperty* Reply = B.AddLocal(F, TEXT("Reply"), FSkType::String());
	FScriptAssembler A;
	const FSkLabel HasBox = A.NewLabel(), Loop = A.NewLabel(), Next = A.NewLabel(), End = A.NewLabel();
	const FSkLabel Refuse = A.NewLabel(), Host = A.NewLabel(), Port = A.NewLabel(), Accept = A.NewLabel();
	// Writes one comparison of a local with a constant, with no jump of its own, so it has to
	// follow a JumpIfNot.
	auto IntIs = [&](INT Native, UProperty* L, INT V) { A.Native(Native).LocalVar(L).IntConst(V).EndParms(); };
	// Jumps to Target when Lo <= C <= Hi.
	auto InRange = [&](INT Lo, INT Hi, FSkLabel Target)
	{
		// The two tests and the jump are written out anew at each use, so each needs its own exit
		// label. When C is outside the range, control falls through to whatever is written next;
		// that is how several calls in a row form a list of accepted ranges.
		const FSkLabel Out = A.NewLabel();
		A.JumpIfNot(Out);
		IntIs(N_GreaterEqual_IntInt, C, Lo);
		A.JumpIfNot(Out);
		IntIs(N_KMenu_LessEqual_IntInt, C, Hi);
		A.Jump(Target);
		A.Bind(Out);
	};
	auto Is = [&](INT V, FSkLabel Target) { InRange(V, V, Target); };
	// if (Address == None) return true; Text = Address.TextValue;
	A.JumpIfNot(HasBox).Native(N_EqualEqual_ObjectObject).InstanceVar(Address).NoObject().EndParms();
	A.Token(EX_Return).True();
	A.Bind(HasBox);
	// The text is copied once, and the copy is what gets checked, shown and joined. The command
	// later on therefore carries exactly the characters the loop went through.
	A.Token(EX_Let).LocalVar(Text).Token(EX_Context).InstanceVar(Address).ContextMember(BYTE(sizeof(FString)));
	A.InstanceVar(K.TextValue).EndSkip();
	for (UProperty* L : {i, Phase, HostLen, PortLen})
		A.Token(EX_Let).LocalVar(L).IntZero();
	// for (i = 0; i < Len(Text); i++) { C = Asc(Mid(Text, i, 1)); ... }
	A.Bind(Loop);
	A.JumpIfNot(End).Native(N_Less_IntInt).LocalVar(i).Native(N_Len).LocalVar(Text).EndParms().EndParms();
	// Takes the character at i as a number, so the tests below are plain integer ranges.
	A.Token(EX_Let).LocalVar(C).Native(N_Asc).Native(N_KMenu_Mid).LocalVar(Text).LocalVar(i).IntOne().EndParms();
	A.EndParms();
	// These ranges and the four characters after them are tested before the phase is looked at, so
	// they are refused in the options as well: "host?a b" fails on the blank (32), "host?a/b" on
	// the slash. The second range covers everything from 127 up.
	InRange(0, 32, Refuse);
	InRange(127, 0x7fffffff, Refuse);
	for (INT Bad : {'|', '"', '\\', '/'})
		Is(Bad, Refuse);
	// Options: anything else goes.
	{
		// This has to come before the test for '?': once in the options, a further '?' or ':' is
		// ordinary text and leaves the phase alone.
		const FSkLabel NotOptions = A.NewLabel();
		A.JumpIfNot(NotOptions);
		IntIs(N_EqualEqual_IntInt, Phase, 2);
		A.Jump(Next);
		A.Bind(NotOptions);
	}
	{
		// Ends the host or the port, whichever the loop is in. The mark itself is counted in
		// neither length.
		const FSkLabel NotMark = A.NewLabel();
		A.JumpIfNot(NotMark);
		IntIs(N_EqualEqual_IntInt, C, '?');
		A.Token(EX_Let).LocalVar(Phase).IntConst(2);
		A.Jump(Next);
		A.Bind(NotMark);
	}
	// Phase 2 has already gone to Next, so a phase other than 0 can here only be the port.
	A.JumpIfNot(Port);
	IntIs(N_EqualEqual_IntInt, Phase, 0);
	// The host: ':' starts the port.
	{
		// The first ':' changes the phase and is not counted. A second one meets the port's digit
		// test, so "a:1:2" is refused.
		const FSkLabel NotColon = A.NewLabel();
		A.JumpIfNot(NotColon);
		IntIs(N_EqualEqual_IntInt, C, ':');
		A.Token(EX_Let).LocalVar(Phase).IntOne();
		A.Jump(Next);
		A.Bind(NotColon);
	}
	// Each range that matches jumps to Host to be counted. A character that matches none falls
	// through all five tests to the jump to Refuse, for instance the '_' in "my_host".
	InRange('0', '9', Host);
	InRange('A', 'Z', Host);
	InRange('a', 'z', Host);
	Is('.', Host);
	Is('-', Host);
	A.Jump(Refuse);
	A.Bind(Host);
	A.Native(N_PreIncrement_Int).LocalVar(HostLen).EndParms();
	A.Jump(Next);
	// The port: digits only.
	A.Bind(Port);
	{
		// InRange jumps on success, so the refusal stands directly after it and the counting step
		// behind its own label. Control then runs on into Next.
		const FSkLabel Digit = A.NewLabel();
		InRange('0', '9', Digit);
		A.Jump(Refuse);
		A.Bind(Digit);
		A.Native(N_PreIncrement_Int).LocalVar(PortLen).EndParms();
	}
	A.Bind(Next);
	// All accepted characters meet here, so i moves once per pass whichever branch was taken. A
	// branch that went back to Loop directly would test the same character for ever.
	A.Native(N_PreIncrement_Int).LocalVar(i).EndParms();
	A.Jump(Loop);
	// A host, and digits after a ':'.
	A.Bind(End);
	// Refuses a text with no host: an empty box, ":7777" or "?Name=x" all leave HostLen at 0.
	A.JumpIfNot(Refuse).Native(N_Less_IntInt).IntZero().LocalVar(HostLen).EndParms();
	// Two jumps lead to Accept: when the text did not end in the port, or when it did and had
	// digits. "host" ends in phase 0 and "host:7777" in phase 1 with PortLen 4, so both pass;
	// "host:" ends in phase 1 with PortLen 0 and falls into the refusal below.
	A.JumpIfNot(Accept);
	IntIs(N_EqualEqual_IntInt, Phase, 1);
	A.JumpIfNot(Accept);
	IntIs(N_EqualEqual_IntInt, PortLen, 0);
	A.Bind(Refuse);
	EmitWarning(A, {PhysFxText(TEXT("JoinPage: \"")), [Text](FScriptAssembler& X) { X.LocalVar(Text); },
	                PhysFxText(TEXT("\" is no server address; not joined"))});
	// if (Status != None) Status.Caption = "\"" $ Text $ "\" is no server address";
	{
		const FSkLabel NoStatus = A.NewLabel();
		A.JumpIfNot(NoStatus).Native(N_NotEqual_ObjectObject).InstanceVar(Status).NoObject().EndParms();
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Status).ContextMember(BYTE(sizeof(FString)));
		A.InstanceVar(Caption).EndSkip().Native(N_Concat_StrStr).Native(N_Concat_StrStr).StringConst(TEXT("\""));
		A.LocalVar(Text).EndParms().StringConst(TEXT("\" is no server address")).EndParms();
		A.Bind(NoStatus);
	}
	// The click counts as handled although nothing was joined. Neither the page nor the Address
	// box has been touched, so the player can correct the text.
	A.Token(EX_Return).True();
	A.Bind(Accept);
	// if (Status != None) Status.Caption = ""; Controller.CloseAll();
	// PlayerOwner().ConsoleCommand("open " $ Text);
	{
		// Clears the line a refused try may have left, so that it does not still show if the page
		// is seen again.
		const FSkLabel NoStatus = A.NewLabel();
		A.JumpIfNot(NoStatus).Native(N_NotEqual_ObjectObject).InstanceVar(Status).NoObject().EndParms();
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Status).ContextMember(BYTE(sizeof(FString)));
		A.InstanceVar(Caption).EndSkip().StringConst(TEXT(""));
		A.Bind(NoStatus);
	}
	// The menus close before the "open" command runs, so no page is left up while the level
	// changes. The address is in a local by now and does not depend on the closed page.
	EmitControllerCall(A, K, TEXT("CloseAll"), 0, [](FScriptAssembler&) {}, MenuControllerClass(Pkg));
	EmitConsoleCommand(A, K, Reply,
	                   [&](FScriptAssembler& X)
	                   { X.Native(N_Concat_StrStr).StringConst(TEXT("open ")).LocalVar(Text).EndParms(); });
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// A text list whose row, picked by a double click or Return, runs Prefix
// and the row's text as a console command. MapList (bMaps) takes the
// content cache's maps each time its page opens, then its Bundled rows
// (the bundled maps, each with its title as ExtraText), and closes the
// menus before it opens the map; ResolutionList runs "setres <size>".
UClass* MakeCommandList(UPackage* Pkg, const FKMenuFields& K, const TCHAR* ClassName, const TCHAR* Prefix, UBOOL bMaps,
                        FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), ClassName, UGUIList::StaticClass());
	if (bMaps)
	{
		// The rows use the struct that Elements itself has, so one can be assigned to the other
		// whole, ExtraText included. MakePages fills the array from C++ as FGUIListElem, which has
		// to describe the same layout.
		UProperty* Bundled = B.AddProperty(TEXT("Bundled"), FSkType::Array(FSkType::StructOf(K.ElemStruct)));
		UFunction* F = B.AddFunction(TEXT("InitComponent"), KMENU_FUNC_Event);
		UProperty* MyController = B.AddParm(F, TEXT("MyController"), FSkType::Object(UGUIController::StaticClass()));
		UProperty* MyOwner = B.AddParm(F, TEXT("MyOwner"), FSkType::Object(UGUIComponent::StaticClass()));
		UProperty* i = B.AddLocal(F, TEXT("i"), FSkType::Int());
		FScriptAssembler A;
		const FSkLabel Done = A.NewLabel(), Top = A.NewLabel();
		// Super.InitComponent(MyController, MyOwner); if (MyController != None) MyController.GetMapList("", self,
		// false);
		A.FinalFunction(K.InitList).LocalVar(MyController).LocalVar(MyOwner).EndParms();
		// Done lies behind both loops, so without a controller the bundled rows and the log lines
		// are skipped along with GetMapList.
		A.JumpIfNot(Done).Native(N_NotEqual_ObjectObject).LocalVar(MyController).NoObject().EndParms();
		A.Token(EX_Context).LocalVar(MyController).ContextMember(0).FinalFunction(K.GetMapList);
		A.StringConst(TEXT("")).Self().False().EndParms().EndSkip();
		// for (i = 0; i < Bundled.Length; i++) Elements[Elements.Length] = Bundled[i];
		// ItemCount = Elements.Length;
		{
			const FSkLabel More = A.NewLabel(), Copied = A.NewLabel();
			A.Token(EX_Let).LocalVar(i).IntZero();
			A.Bind(More);
			A.JumpIfNot(Copied).Native(N_Less_IntInt).LocalVar(i).Token(EX_DynArrayLength).InstanceVar(Bundled);
			A.EndParms();
			A.Token(EX_Let).Token(EX_DynArrayElement).Token(EX_DynArrayLength).InstanceVar(K.Elements);
			// Assigns to the index equal to the present length, which grows the list by one row.
			// If the cache gave 4 rows and there are 2 bundled ones, they go to indexes 4 and 5.
			A.InstanceVar(K.Elements).Token(EX_DynArrayElement).LocalVar(i).InstanceVar(Bundled);
			A.Native(N_PreIncrement_Int).LocalVar(i).EndParms();
			A.Jump(More);
			A.Bind(Copied);
			// The rows were written straight into the array, which does not touch the list's own
			// count. Without this line ItemCount would still be what it was before the bundled
			// rows came in.
			A.Token(EX_Let).InstanceVar(K.ItemCount).Token(EX_DynArrayLength).InstanceVar(K.Elements);
		}
		// for (i = 0; i < Elements.Length; i++) Log("MapPage lists " $ Elements[i].Text);
		A.Token(EX_Let).LocalVar(i).IntZero();
		// The same i is set back to 0 and runs over the finished list, so the log names cache and
		// bundled maps alike, one line each.
		A.Bind(Top);
		A.JumpIfNot(Done).Native(N_Less_IntInt).LocalVar(i).Token(EX_DynArrayLength).InstanceVar(K.Elements).EndParms();
		PhysFxLog(A, {PhysFxText(TEXT("MapPage lists ")), [&](FScriptAssembler& X)
		              {
			              // The struct member token names the field first and then the struct
			              // expression, here the array element, which in turn takes its index
			              // before its array.
			              X.Token(EX_StructMember).Object(K.ElemText).Token(EX_DynArrayElement).LocalVar(i);
			              X.InstanceVar(K.Elements);
		              }});
		A.Native(N_PreIncrement_Int).LocalVar(i).EndParms();
		A.Jump(Top);
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		// The error is taken over at once, because a second function is still to be added and the
		// class is finished much further down.
		if (!B.SetCode(F, A))
		{
			Error = B.GetError();
			return nullptr;
		}
	}
	// Declared outside the block because KeyedEvent below calls this very function, so that Return
	// and a double click do the same thing.
	UFunction* Picked = B.AddFunction(TEXT("Picked"));
	{
		B.AddParm(Picked, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
		B.AddReturn(Picked, FSkType::Bool());
		UProperty* Map = B.AddLocal(Picked, TEXT("Map"), FSkType::String());
		UProperty* Reply = B.AddLocal(Picked, TEXT("Reply"), FSkType::String());
		FScriptAssembler A;
		const FSkLabel Out = A.NewLabel();
		// Both ends of the range are tested, since Index may name no row, for example in an empty
		// list. Such a pick runs nothing but still returns true.
		A.JumpIfNot(Out).Native(N_GreaterEqual_IntInt).InstanceVar(K.Index).IntZero().EndParms();
		A.JumpIfNot(Out).Native(N_Less_IntInt).InstanceVar(K.Index).Token(EX_DynArrayLength).InstanceVar(K.Elements);
		A.EndParms();
		// The row's text is copied before CloseAll, so the command does not depend on the list
		// once its page is closed.
		A.Token(EX_Let).LocalVar(Map).Token(EX_StructMember).Object(K.ElemText).Token(EX_DynArrayElement);
		A.InstanceVar(K.Index).InstanceVar(K.Elements);
		// Opening a map leaves the menus, whereas a change of resolution keeps the settings page
		// up, where ResolutionLabel then shows the new size.
		if (bMaps)
			EmitControllerCall(A, K, TEXT("CloseAll"), 0, [](FScriptAssembler&) {}, MenuControllerClass(Pkg));
		EmitConsoleCommand(A, K, Reply,
		                   [&](FScriptAssembler& X)
		                   { X.Native(N_Concat_StrStr).StringConst(Prefix).LocalVar(Map).EndParms(); });
		A.Bind(Out);
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		B.SetCode(Picked, A);
	}
	{
		UFunction* F = B.AddFunction(TEXT("KeyedEvent"));
		UProperty* Key = B.AddParm(F, TEXT("Key"), FSkType::Byte(), SK_CPF_OutParm);
		UProperty* State = B.AddParm(F, TEXT("State"), FSkType::Byte(), SK_CPF_OutParm);
		B.AddParm(F, TEXT("Delta"), FSkType::Float());
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		const FSkLabel Other = A.NewLabel();
		// Both pairs must match, or control goes to Other and the key is left unhandled. Here
		// Return counts when it is released, while MenuEditBox acts when it is pressed.
		for (auto [P, V] : {std::pair<UProperty*, INT>{Key, 13}, {State, IST_Release}})
		{
			A.JumpIfNot(Other).Native(N_EqualEqual_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(P);
			A.IntConst(V).EndParms();
		}
		A.Token(EX_Return).FinalFunction(Picked).Self().EndParms();
		A.Bind(Other);
		A.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// Reply = PlayerOwner().ConsoleCommand(Text) as an expression writer.
FPhysFxPiece KMenuConsoleText(const FKMenuFields& K, std::initializer_list<FPhysFxPiece> Pieces)
{
	// The pieces are copied because the writer is kept and run later, and an initializer list's
	// storage ends with the call that made it. K is held by reference, so it has to outlive the
	// writer; the one in appGenerateKorrinMenus does.
	std::vector<FPhysFxPiece> Parts(Pieces);
	return [&K, Parts](FScriptAssembler& A)
	{
		// Unlike EmitConsoleCommand this writes no assignment. The caller puts a Let before it, or
		// uses it inside a larger expression, as VolumeSlider does under a cast to float. A reply
		// used as a bare statement would not be freed.
		A.Token(EX_Context).FinalFunction(K.PlayerOwner).EndParms().ContextMember(BYTE(sizeof(FString)));
		A.FinalFunction(K.Console);
		// Nested as in EmitWarning: one opener fewer than there are pieces, each closed after a
		// later piece. With a single piece no concatenation is written.
		for (size_t i = 1; i < Parts.size(); i++)
			A.Native(N_Concat_StrStr);
		for (size_t i = 0; i < Parts.size(); i++)
		{
			Parts[i](A);
			if (i)
				A.EndParms();
		}
		A.Nothing().EndParms().EndSkip();
	};
}

// ResolutionLabel: before each draw its caption becomes "Now " and the
// controller's GetCurrentRes; each new size is logged ("SettingsPage shows
// <size>").
UClass* MakeResolutionLabel(UPackage* Pkg, const FKMenuFields& K, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ResolutionLabel"), UGUILabel::StaticClass());
	UFunction* CurrentRes = FindField<UFunction>(UGUIController::StaticClass(), TEXT("GetCurrentRes"));
	UProperty* Caption = FindField<UProperty>(UGUILabel::StaticClass(), TEXT("Caption"));
	if (!CurrentRes || !Caption)
	{
		Error = TEXT("ResolutionLabel: no GetCurrentRes or Caption");
		return nullptr;
	}
	// Bound to OnPreDraw in MakePages, so it runs again for every frame the label is drawn in. It
	// has to stay cheap and must not log unconditionally.
	UFunction* F = B.AddFunction(TEXT("ShowSize"));
	B.AddParm(F, TEXT("Canvas"), FSkType::Object(UCanvas::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	UProperty* Size = B.AddLocal(F, TEXT("Size"), FSkType::String());
	UProperty* Shown = B.AddLocal(F, TEXT("Shown"), FSkType::String());
	FScriptAssembler A;
	const FSkLabel Same = A.NewLabel();
	// Size = Controller.GetCurrentRes(); Shown = "Now " $ Size;
	// if (Shown != Caption) { Caption = Shown; Log(...); } return false;
	A.Token(EX_Let).LocalVar(Size).Token(EX_Context).InstanceVar(K.Controller).ContextMember(BYTE(sizeof(FString)));
	A.FinalFunction(CurrentRes).EndParms().EndSkip();
	A.Token(EX_Let).LocalVar(Shown).Native(N_Concat_StrStr).StringConst(*KMenuText(StartMenu::ResolutionShownText));
	A.LocalVar(Size).EndParms();
	// The caption itself remembers the last size shown, so a line is logged when the size changes
	// and not on every draw. MakePages sets no caption on this label; the first draw fills it in.
	A.JumpIfNot(Same).Native(N_KMenu_NotEqual_StrStr).LocalVar(Shown).InstanceVar(Caption).EndParms();
	A.Token(EX_Let).InstanceVar(Caption).LocalVar(Shown);
	PhysFxLog(A, {PhysFxText(TEXT("SettingsPage shows ")), [Size](FScriptAssembler& X) { X.LocalVar(Size); }});
	A.Bind(Same);
	A.Token(EX_Return).False().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// VolumeSlider: Value (0 to 1) is the audio device class's SoundVolume,
// read when its page opens; a click sets it from where the pointer is
// across the slider and saves it ("set ALAudioSubsystem SoundVolume",
// which the object system writes to the ini), logging "SettingsPage volume
// <value>". The marker sits at the value; its label (ValueLabel) says
// "Sound volume: <value>".
UClass* MakeVolumeSlider(UPackage* Pkg, const FKMenuFields& K, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("VolumeSlider"), UGUISlider::StaticClass());
	UProperty* Value = B.AddProperty(TEXT("Value"), FSkType::Float());
	UProperty* ValueLabel = B.AddProperty(TEXT("ValueLabel"), FSkType::Object(UGUILabel::StaticClass()));
	UProperty* Caption = FindField<UProperty>(UGUILabel::StaticClass(), TEXT("Caption"));
	UFunction* InitComp = FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("InitComponent"));
	UFunction* Left = FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualLeft"));
	UFunction* Width = FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("ActualWidth"));
	UProperty* MouseX = FindField<UProperty>(UGUIController::StaticClass(), TEXT("MouseX"));
	if (!InitComp || !Left || !Width || !MouseX || !Caption)
	{
		Error = TEXT("VolumeSlider: no InitComponent, ActualLeft, ActualWidth, MouseX or GUILabel.Caption");
		return nullptr;
	}
	// if (ValueLabel != None) ValueLabel.Caption = "Sound volume: " $ string(Value);
	auto ShowValue = [&](FScriptAssembler& A)
	{
		// Shared by InitComponent and Clicked, which both change Value, so the label cannot fall
		// behind. The label is created once per use because each function has its own assembler.
		const FSkLabel NoLabel = A.NewLabel();
		A.JumpIfNot(NoLabel).Native(N_NotEqual_ObjectObject).InstanceVar(ValueLabel).NoObject().EndParms();
		A.Token(EX_Let).Token(EX_Context).InstanceVar(ValueLabel).ContextMember(BYTE(sizeof(FString)));
		A.InstanceVar(Caption).EndSkip().Native(N_Concat_StrStr).StringConst(*KMenuText(StartMenu::VolumeLabelText));
		PhysFxString(CST_FloatToString, Value)(A);
		A.EndParms();
		A.Bind(NoLabel);
	};
	// Both size functions take two optional arguments, left out here by the two Nothing(). The
	// helper writes an expression, so it can stand as an operand of the arithmetic below.
	auto Actual = [](FScriptAssembler& A, UFunction* F) { A.FinalFunction(F).Nothing().Nothing().EndParms(); };
	const auto Get = KMenuConsoleText(K, {PhysFxText(TEXT("get ALAudioSubsystem SoundVolume"))});
	{
		UFunction* F = B.AddFunction(TEXT("InitComponent"), KMENU_FUNC_Event);
		UProperty* MyController = B.AddParm(F, TEXT("MyController"), FSkType::Object(UGUIController::StaticClass()));
		UProperty* MyOwner = B.AddParm(F, TEXT("MyOwner"), FSkType::Object(UGUIComponent::StaticClass()));
		FScriptAssembler A;
		// Super.InitComponent(MyController, MyOwner); Value = float(<get>);
		A.FinalFunction(InitComp).LocalVar(MyController).LocalVar(MyOwner).EndParms();
		// The base InitComponent comes first, so the component is set up before PlayerOwner() is
		// used for the console reply. The reply is text and goes through a cast to float.
		// ShowValue has to follow the assignment, as it prints Value.
		A.Token(EX_Let).InstanceVar(Value).Token(EX_PrimitiveCast).Byte(CST_StringToFloat);
		Get(A);
		ShowValue(A);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!B.SetCode(F, A))
		{
			Error = B.GetError();
			return nullptr;
		}
	}
	{
		// GetMarkerPosition: ActualLeft() + Value * ActualWidth().
		UFunction* F = B.AddFunction(TEXT("GetMarkerPosition"), KMENU_FUNC_Event);
		B.AddReturn(F, FSkType::Float());
		FScriptAssembler A;
		// Prefix form of ActualLeft() + Value * ActualWidth(). A slider starting at 200 and 400
		// wide puts the marker for 0.25 at 200 + 0.25 * 400 = 300.
		A.Token(EX_Return).Native(N_KMenu_Add_FloatFloat);
		Actual(A, Left);
		A.Native(N_Multiply_FloatFloat).InstanceVar(Value);
		Actual(A, Width);
		A.EndParms().EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!B.SetCode(F, A))
		{
			Error = B.GetError();
			return nullptr;
		}
	}
	UFunction* F = B.AddFunction(TEXT("Clicked"));
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	UProperty* Reply = B.AddLocal(F, TEXT("Reply"), FSkType::String());
	FScriptAssembler A;
	// Value = FClamp((Controller.MouseX - ActualLeft()) / ActualWidth(), 0, 1);
	A.Token(EX_Let).InstanceVar(Value).Native(N_KMenu_FClamp).Native(N_Divide_FloatFloat);
	// The inverse of GetMarkerPosition, so the marker lands where the click was. On that slider a
	// pointer at 300 gives (300 - 200) / 400 = 0.25, while one at 100 gives -0.25 and is held at
	// 0.
	A.Native(N_Subtract_FloatFloat).Token(EX_Context).InstanceVar(K.Controller).ContextMember(4).InstanceVar(MouseX);
	A.EndSkip();
	Actual(A, Left);
	A.EndParms();
	Actual(A, Width);
	A.EndParms().FloatConst(0.f).FloatConst(1.f).EndParms();
	// Reply = <set ... Value>; Log("SettingsPage volume " $ Value);
	A.Token(EX_Let).LocalVar(Reply);
	// Value was clamped and stored above, so the number sent, the one logged and the one on the
	// label are the same.
	KMenuConsoleText(
	    K, {PhysFxText(TEXT("set ALAudioSubsystem SoundVolume ")), PhysFxString(CST_FloatToString, Value)})(A);
	PhysFxLog(A, {PhysFxText(TEXT("SettingsPage volume ")), PhysFxString(CST_FloatToString, Value)});
	ShowValue(A);
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

// ShotKeyButton: its caption names the key bound to "shot"; a click asks
// the controller for the next raw key (OnNeedRawKeyPress), which takes the
// binding over (the old key's is emptied) and is logged ("SettingsPage
// screenshot key <key>"). Mouse buttons are not taken.
UClass* MakeShotKeyButton(UPackage* Pkg, const FKMenuFields& K, FString& Error)
{
	FScriptClassBuilder B(Pkg->GetName(), TEXT("ShotKeyButton"), UGUIButton::StaticClass());
	UFunction* InitComp = FindField<UFunction>(UGUIComponent::StaticClass(), TEXT("InitComponent"));
	UProperty* Caption = FindField<UProperty>(UGUIButton::StaticClass(), TEXT("Caption"));
	// A delegate's value lives in a property whose name is not the delegate's own, so the name is
	// worked out by the helper. A lookup of "OnNeedRawKeyPress" as it stands would not give that
	// property.
	UProperty* RawKey =
	    FindField<UProperty>(UGUIController::StaticClass(), *appDelegatePropertyName(TEXT("OnNeedRawKeyPress")));
	if (!InitComp || !Caption || !RawKey)
	{
		Error = TEXT("ShotKeyButton: no InitComponent, Caption or OnNeedRawKeyPress");
		return nullptr;
	}
	const auto Bound = KMenuConsoleText(K, {PhysFxText(TEXT("bindingtokey shot"))});
	// Key writes any string expression: the reply of "bindingtokey shot" when the page opens, or
	// the local that holds the new key's name after a change.
	auto SetCaption = [&](FScriptAssembler& A, const FPhysFxPiece& Key)
	{
		A.Token(EX_Let).InstanceVar(Caption).Native(N_Concat_StrStr).StringConst(TEXT("Screenshot key: "));
		Key(A);
		A.EndParms();
	};
	{
		UFunction* F = B.AddFunction(TEXT("InitComponent"), KMENU_FUNC_Event);
		UProperty* MyController = B.AddParm(F, TEXT("MyController"), FSkType::Object(UGUIController::StaticClass()));
		UProperty* MyOwner = B.AddParm(F, TEXT("MyOwner"), FSkType::Object(UGUIComponent::StaticClass()));
		FScriptAssembler A;
		A.FinalFunction(InitComp).LocalVar(MyController).LocalVar(MyOwner).EndParms();
		// Runs after the base InitComponent, because the key's name comes from a console command
		// sent through PlayerOwner().
		SetCaption(A, Bound);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!B.SetCode(F, A))
		{
			Error = B.GetError();
			return nullptr;
		}
	}
	// Writes Controller.OnNeedRawKeyPress = Func. The value carries just a function name, which is
	// looked up on this button; NAME_None clears the delegate.
	auto LetRawKey = [&](FScriptAssembler& A, FName Func)
	{
		A.Token(EX_LetDelegate)
		    .Token(EX_Context)
		    .InstanceVar(K.Controller)
		    .ContextMember(BYTE(sizeof(FScriptDelegate)));
		A.InstanceVar(RawKey).EndSkip().Token(EX_DelegateProperty).Name(Func);
	};
	{
		// Its signature, one byte in and a bool out, has to follow the delegate it is assigned to
		// in Clicked, where it is named by text. A rename has to change that text too.
		UFunction* F = B.AddFunction(TEXT("TakeKey"));
		UProperty* NewKey = B.AddParm(F, TEXT("NewKey"), FSkType::Byte());
		B.AddReturn(F, FSkType::Bool());
		UProperty* Name = B.AddLocal(F, TEXT("KeyName"), FSkType::String());
		UProperty* Old = B.AddLocal(F, TEXT("OldKey"), FSkType::String());
		UProperty* Reply = B.AddLocal(F, TEXT("Reply"), FSkType::String());
		FScriptAssembler A;
		const FSkLabel Take = A.NewLabel(), NoOld = A.NewLabel();
		// if (int(NewKey) < 8) return true; (the mouse buttons)
		A.JumpIfNot(Take).Native(N_Less_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(NewKey);
		A.IntConst(8).EndParms();
		// This return comes before the delegate is cleared, so after a mouse button the controller
		// still asks for a key and the caption stays at "Press a key".
		A.Token(EX_Return).True();
		A.Bind(Take);
		// Cleared as soon as a key is accepted; otherwise every later key press would come here
		// and move the binding again.
		LetRawKey(A, NAME_None);
		// KeyName = <keyname NewKey>; OldKey = <bindingtokey shot>;
		A.Token(EX_Let).LocalVar(Name);
		KMenuConsoleText(K, {PhysFxText(TEXT("keyname ")), [NewKey](FScriptAssembler& X)
		                     {
			                     // The command is text, so the byte is widened to an int and the
			                     // int turned into a string. A key of 120 sends "keyname 120", and
			                     // the reply is the name that the binding commands use.
			                     X.Token(EX_PrimitiveCast).Byte(CST_IntToString).Token(EX_PrimitiveCast);
			                     X.Byte(CST_ByteToInt).LocalVar(NewKey);
		                     }})(A);
		// The old key has to be read before the new binding is written, or the lookup could find
		// the new key instead.
		A.Token(EX_Let).LocalVar(Old);
		Bound(A);
		// if (OldKey != "") Reply = <set Input OldKey "">; Reply = <set Input KeyName shot>;
		A.JumpIfNot(NoOld).Native(N_KMenu_NotEqual_StrStr).LocalVar(Old).StringConst(TEXT("")).EndParms();
		A.Token(EX_Let).LocalVar(Reply);
		// The command ends after the blank, which leaves the old key with an empty binding. With
		// F9 bound and F10 pressed the two commands are "set Input F9 " and "set Input F10 shot".
		// Emptying first also covers pressing the same key again: F9 is emptied and then bound
		// once more. The other order would leave it with nothing.
		KMenuConsoleText(K, {PhysFxText(TEXT("set Input ")), [Old](FScriptAssembler& X) { X.LocalVar(Old); },
		                     PhysFxText(TEXT(" "))})(A);
		A.Bind(NoOld);
		A.Token(EX_Let).LocalVar(Reply);
		KMenuConsoleText(K, {PhysFxText(TEXT("set Input ")), [Name](FScriptAssembler& X) { X.LocalVar(Name); },
		                     PhysFxText(TEXT(" shot"))})(A);
		SetCaption(A, [Name](FScriptAssembler& X) { X.LocalVar(Name); });
		PhysFxLog(
		    A, {PhysFxText(TEXT("SettingsPage screenshot key ")), [Name](FScriptAssembler& X) { X.LocalVar(Name); }});
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		if (!B.SetCode(F, A))
		{
			Error = B.GetError();
			return nullptr;
		}
	}
	UFunction* F = B.AddFunction(TEXT("Clicked"));
	B.AddParm(F, TEXT("Sender"), FSkType::Object(UGUIComponent::StaticClass()));
	B.AddReturn(F, FSkType::Bool());
	FScriptAssembler A;
	// Controller.OnNeedRawKeyPress = TakeKey; Caption = "Press a key";
	LetRawKey(A, FName(TEXT("TakeKey")));
	// Shown until TakeKey accepts a key and writes the caption anew.
	A.Token(EX_Let).InstanceVar(Caption).StringConst(TEXT("Press a key"));
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

/*-----------------------------------------------------------------------------
    The style and the pages.
-----------------------------------------------------------------------------*/

UTexture* KMenuSolid(UPackage* Pkg, const TCHAR* Name, const unsigned char* RGB, INT Size = 8)
{
	UTexture* T = appNewGeneratedTexture(Pkg, Name, TEXF_RGBA8, Size, Size, 1);
	// The texels are written as FColor, which fits because the format holds four bytes per pixel.
	// The loop covers the single mip, 64 texels at the default size of 8, with full alpha.
	FColor* Texels = reinterpret_cast<FColor*>(T->Mips(0).DataArray.GetData());
	for (INT i = 0; i < Size * Size; i++)
		Texels[i] = FColor(RGB[0], RGB[1], RGB[2], 255);
	return T;
}

// Colors needs one row per state, MS_MAX in all, unless bOneColor is set; then just row 0 is read,
// and a pointer to a single colour will do.
UGUIStyles* KMenuStyle(UPackage* Pkg, const TCHAR* Name, UGUIFont* Font, const unsigned char (*Colors)[3],
                       UBOOL bOneColor)
{
	UGUIStyles* S = ConstructObject<UGUIStyles>(UGUIStyles::StaticClass(), Pkg, FName(Name), RF_Public);
	S->KeyText = Name;
	for (INT s = 0; s < MS_MAX; s++)
	{
		const unsigned char* RGB = Colors[bOneColor ? 0 : s];
		// The state's number is part of the name, giving "MenuStyleState0" and so on, so each
		// state has its own texture object in the package. Two styles must not share a Name.
		S->Images[s] = KMenuSolid(Pkg, *FString::Printf(TEXT("%sState%i"), Name, s), RGB);
		S->ImageModes[s] = IMGM_Stretched;
		S->ImageColors[s] = FColor(255, 255, 255, 255);
		// The marker style replaces these sizes with MarkerSize after this function returns; the
		// other two styles keep them.
		S->ImageWidths[s] = S->ImageHeights[s] = -1.f;
		S->RenderStyles[s] = 1;
		S->TextColors[s] = FColor(StartMenu::TextColor[0], StartMenu::TextColor[1], StartMenu::TextColor[2], 255);
		S->BackColors[s] = FColor(RGB[0], RGB[1], RGB[2], 255);
	}
	for (INT i = 0; i < 3 * MS_MAX; i++)
		S->Fonts[i] = Font;
	for (INT i = 0; i < 4; i++)
		S->BorderInsets[i] = 2;
	return S;
}

// Class may be one of the script classes made above and has to derive from T: the static_cast does
// not check it. RF_Public matches the flag the package is saved with. Input is switched on for
// every control, so the labels that just show text turn it off again.
template <class T>
T* KMenuControl(UPackage* Pkg, UClass* Class, const FString& Name, const StartMenu::FPlace& P, UGUIStyles* Style)
{
	T* C = static_cast<T*>(UObject::StaticConstructObject(Class, Pkg, FName(*Name), RF_Public));
	C->bAcceptsInput = 1;
	C->bVisible = 1;
	C->WinLeft = P.Left;
	C->WinTop = P.Top;
	C->WinWidth = P.Width;
	C->WinHeight = P.Height;
	C->Style = Style;
	// Both the object and its key are stored, and the key is the name under which the style was
	// given its KeyText.
	if (Style)
		C->StyleKey = Style->KeyText;
	return C;
}

// Reaches a property that exists only in the script class and so has no C++ member. T must be the
// property's real type, as the memory is reinterpreted unchecked; a wrong name stops at the check.
// The class must be finished, since the offset is read from it. Bool properties are bits and
// cannot be set this way.
template <class T> T& KMenuField(UObject* Obj, const TCHAR* Name)
{
	UProperty* P = FindField<UProperty>(Obj->GetClass(), Name);
	check(P);
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

UGUIPage* KMenuPage(UPackage* Pkg, const char* Path, UClass* Class = UGUIPage::StaticClass())
{
	// The object is created inside Pkg, so just the part after the first dot is its name:
	// "KorrinMenus.MapPage" gives "MapPage". A path without a dot is used whole.
	const char* Dot = strchr(Path, '.');
	UGUIPage* Page = ConstructObject<UGUIPage>(Class, Pkg, FName(appFromAnsi(Dot ? Dot + 1 : Path)), RF_Public);
	Page->WinWidth = Page->WinHeight = 1.f;
	Page->bVisible = 1;
	Page->bShowThrough = 1;
	Page->bShowLevel = 1;
	Page->MenuColor = FColor(255, 255, 255, 255);
	return Page;
}

// Filled step by step in appGenerateKorrinMenus. MakePages is called after the last member has
// been made, so it uses them without a test.
struct FKMenuClasses
{
	UClass* Button = nullptr;
	UClass* EditBox = nullptr;
	UClass* Join = nullptr;
	UClass* List = nullptr;
	UClass* Message = nullptr;
	UClass* Resolutions = nullptr;
	UClass* Shown = nullptr;
	UClass* Slider = nullptr;
	UClass* Key = nullptr;
};

UGUIButton* KMenuButton(UPackage* Pkg, const FKMenuClasses& C, const TCHAR* Name, const StartMenu::FPlace& P,
                        UGUIStyles* Style, const TCHAR* Caption, const TCHAR* OpenPage, const TCHAR* Command,
                        UBOOL bClosePage)
{
	UGUIButton* B = KMenuControl<UGUIButton>(Pkg, C.Button, Name, P, Style);
	B->Caption = Caption;
	B->CaptionJustify = 1;
	// The delegate holds the button and the name "Clicked", which is resolved in the button's
	// class at run time. A misspelt name would not show up when this is compiled.
	B->OnClick = FScriptDelegate{B, FName(TEXT("Clicked"))};
	KMenuField<FString>(B, TEXT("OpenPage")) = OpenPage;
	KMenuField<FString>(B, TEXT("Command")) = Command;
	if (bClosePage)
	{
		// A script bool is one bit in a shared word, so the property's mask is or'ed in. Writing a
		// whole value there would overwrite the other flags in that word.
		UBoolProperty* Close = Cast<UBoolProperty>(FindField<UProperty>(C.Button, TEXT("bClosePage")));
		*reinterpret_cast<BITFIELD*>(reinterpret_cast<BYTE*>(B) + Close->Offset) |= Close->BitMask;
	}
	return B;
}

void MakePages(UPackage* Pkg, const FKMenuClasses& C, UGUIStyles* Style, UGUIStyles* Selected, UGUIStyles* Marker)
{
	using namespace StartMenu;
	// The main menu: Play, Join, Settings, Quit.
	UGUIPage* Main = KMenuPage(Pkg, MainMenuName);
	// Opens and Commands run parallel to the layout's Buttons and ButtonCaptions, so a change of
	// order there has to be made here too. An empty text means that the button does not take that
	// step.
	const TCHAR* Opens[NumButtons] = {TEXT("KorrinMenus.MapPage"), TEXT("KorrinMenus.JoinPage"),
	                                  TEXT("KorrinMenus.SettingsPage"), TEXT("")};
	const TCHAR* Commands[NumButtons] = {TEXT(""), TEXT(""), TEXT(""), TEXT("quit")};
	for (INT i = 0; i < NumButtons; i++)
	{
		const FString Caption = KMenuText(ButtonCaptions[i]);
		// The last argument closes the main menu for the buttons that open a page. Quit has an
		// empty page, so it leaves the menu open and just runs its command. The object's name is
		// "Main" and the caption, so captions must differ from each other.
		Main->Controls.AddItem(KMenuButton(Pkg, C, *(TEXT("Main") + Caption), Buttons[i], Style, *Caption, Opens[i],
		                                   Commands[i], Opens[i][0] != 0));
	}
	// The pages the main menu opens stand in for it: their Back opens it
	// again.
	const TCHAR* const Home = TEXT("KorrinMenus.MainMenu");
	// The map page: the cache's maps and Back.
	UGUIPage* Maps = KMenuPage(Pkg, MapPageName);
	UGUIList* List = KMenuControl<UGUIList>(Pkg, C.List, TEXT("Maps"), MapList, Style);
	List->SelectionStyle = Selected;
	List->OnDblClick = FScriptDelegate{List, FName(TEXT("Picked"))};
	List->OnKeyEvent = FScriptDelegate{List, FName(TEXT("KeyedEvent"))};
	// These rows are saved with the list and copied into Elements when the page opens. They are
	// kept apart because GetMapList fills Elements at run time.
	TArray<FGUIListElem>& Bundled = KMenuField<TArray<FGUIListElem>>(List, TEXT("Bundled"));
	for (const FKMenuMap& M : KMenuMaps)
	{
		// The new row is zeroed, which makes its strings valid empty ones, so the assignments
		// below have nothing stray to free.
		const INT At = Bundled.AddZeroed();
		Bundled(At).Text = M.Name;
		Bundled(At).ExtraText = M.Title;
	}
	Maps->Controls.AddItem(List);
	Maps->Controls.AddItem(KMenuButton(Pkg, C, TEXT("MapBackButton"), MapBack, Style, TEXT("Back"), Home, TEXT(""), 1));
	// The join page: the address, Join and Back.
	UGUIPage* Join = KMenuPage(Pkg, JoinPageName);
	UGUIEditBox* Address = KMenuControl<UGUIEditBox>(Pkg, C.EditBox, TEXT("Address"), JoinAddress, Style);
	Address->OnKeyType = FScriptDelegate{Address, FName(TEXT("TypedKey"))};
	Address->OnKeyEvent = FScriptDelegate{Address, FName(TEXT("KeyedEvent"))};
	UGUIButton* JoinIt = KMenuControl<UGUIButton>(Pkg, C.Join, TEXT("JoinGoButton"), JoinButton, Style);
	JoinIt->Caption = TEXT("Join");
	JoinIt->CaptionJustify = 1;
	JoinIt->OnClick = FScriptDelegate{JoinIt, FName(TEXT("Clicked"))};
	// The two controls point at each other, so both have to exist before either link is set: the
	// button reads the box's text, and the box clicks the button on Return.
	KMenuField<UObject*>(JoinIt, TEXT("Address")) = Address;
	KMenuField<UObject*>(Address, TEXT("JoinWith")) = JoinIt;
	UGUILabel* Status = KMenuControl<UGUILabel>(Pkg, UGUILabel::StaticClass(), TEXT("JoinStatus"), JoinStatus, Style);
	Status->bAcceptsInput = 0;
	Status->bNoBackground = 1;
	Status->TextJustify = 1;
	Status->LabelColor = FColor(TextColor[0], TextColor[1], TextColor[2], 255);
	// The same label takes the refusal text and is cleared on a join, and it starts without a
	// caption.
	KMenuField<UObject*>(JoinIt, TEXT("Status")) = Status;
	Join->Controls.AddItem(Address);
	Join->Controls.AddItem(JoinIt);
	Join->Controls.AddItem(Status);
	Join->Controls.AddItem(
	    KMenuButton(Pkg, C, TEXT("JoinBackButton"), JoinBack, Style, TEXT("Back"), Home, TEXT(""), 1));
	// The settings page: the sizes under their heading, the current size,
	// the volume under its label, the screenshot key and Back.
	UGUIPage* Settings = KMenuPage(Pkg, SettingsPageName);
	auto Label = [&](const TCHAR* Name, const FPlace& P, const FString& Text)
	{
		UGUILabel* L = KMenuControl<UGUILabel>(Pkg, UGUILabel::StaticClass(), Name, P, Style);
		L->bAcceptsInput = 0;
		L->Caption = Text;
		L->TextJustify = 1;
		L->LabelColor = FColor(TextColor[0], TextColor[1], TextColor[2], 255);
		return L;
	};
	Settings->Controls.AddItem(Label(TEXT("ResolutionHeading"), ResolutionHeading, KMenuText(ResolutionHeadingText)));
	UGUIList* Sizes = KMenuControl<UGUIList>(Pkg, C.Resolutions, TEXT("Resolutions"), ResolutionList, Style);
	Sizes->SelectionStyle = Selected;
	Sizes->OnDblClick = FScriptDelegate{Sizes, FName(TEXT("Picked"))};
	Sizes->OnKeyEvent = FScriptDelegate{Sizes, FName(TEXT("KeyedEvent"))};
	// The sizes are fixed, so they go straight into the saved Elements, without the Bundled step
	// of MapList. ItemCount is then set by hand, as adding rows to the array does not change it.
	for (INT i = 0; i < NumResolutions; i++)
	{
		const INT At = Sizes->Elements.AddZeroed();
		Sizes->Elements(At).Text = KMenuText(Resolutions[i]);
	}
	Sizes->ItemCount = NumResolutions;
	Settings->Controls.AddItem(Sizes);
	UGUILabel* Shown = KMenuControl<UGUILabel>(Pkg, C.Shown, TEXT("ResolutionShown"), ResolutionShown, Style);
	Shown->bAcceptsInput = 0;
	Shown->TextJustify = 1;
	Shown->LabelColor = FColor(TextColor[0], TextColor[1], TextColor[2], 255);
	Shown->OnPreDraw = FScriptDelegate{Shown, FName(TEXT("ShowSize"))};
	Settings->Controls.AddItem(Shown);
	// The slider's own style is the marker one, whose images have a size; the track takes the
	// controls' style and the fill the selection colour. The range of 0 to 1 is the same one
	// Clicked clamps Value to.
	UGUISlider* Volume = KMenuControl<UGUISlider>(Pkg, C.Slider, TEXT("Volume"), VolumeSlider, Marker);
	Volume->RangeMin = 0.f;
	Volume->RangeMax = 1.f;
	Volume->bDrawMarker = 1;
	Volume->TrackStyle = Style;
	Volume->FillMaterial = Selected->Images[0];
	Volume->OnClick = FScriptDelegate{Volume, FName(TEXT("Clicked"))};
	// Starts with the bare prefix. The slider writes the number behind it when its InitComponent
	// runs, through the ValueLabel link set below.
	UGUILabel* VolumeShown = Label(TEXT("VolumeShown"), VolumeLabel, KMenuText(VolumeLabelText));
	KMenuField<UObject*>(Volume, TEXT("ValueLabel")) = VolumeShown;
	Settings->Controls.AddItem(VolumeShown);
	Settings->Controls.AddItem(Volume);
	UGUIButton* Key = KMenuControl<UGUIButton>(Pkg, C.Key, TEXT("ShotKey"), ShotKeyButton, Style);
	Key->CaptionJustify = 1;
	Key->OnClick = FScriptDelegate{Key, FName(TEXT("Clicked"))};
	Settings->Controls.AddItem(Key);
	Settings->Controls.AddItem(
	    KMenuButton(Pkg, C, TEXT("SettingsBackButton"), SettingsBack, Style, TEXT("Back"), Home, TEXT(""), 1));
	// The failure page: two lines and Back.
	UGUIPage* Failure = KMenuPage(Pkg, FailurePageName, C.Message);
	for (INT i = 0; i < 2; i++)
	{
		UGUILabel* Line = KMenuControl<UGUILabel>(Pkg, UGUILabel::StaticClass(),
		                                          FString::Printf(TEXT("FailureLine%i"), i), FailureLines[i], Style);
		Line->bAcceptsInput = 0;
		Line->TextJustify = 1;
		Line->LabelColor = FColor(TextColor[0], TextColor[1], TextColor[2], 255);
		Failure->Controls.AddItem(Line);
		// Object names count from 0 and the page's fields from 1: FailureLine0 goes to Line1,
		// FailureLine1 to Line2. The fields exist because this page was made with the MessagePage
		// class; on a plain GUIPage the lookup would stop at the check.
		KMenuField<UObject*>(Failure, i ? TEXT("Line2") : TEXT("Line1")) = Line;
	}
	// Its Back has no page to open, unlike the others: it closes the failure page and leaves
	// whatever is beneath it.
	Failure->Controls.AddItem(
	    KMenuButton(Pkg, C, TEXT("FailureBackButton"), FailureBack, Style, TEXT("Back"), TEXT(""), TEXT(""), 1));
}
} // namespace

// Returns 0 after logging a reason when the GUI package, one of its fields or a class is missing.
// Nothing is written to disk before the last call, so a failure on the way leaves an existing
// package file as it was.
UBOOL appGenerateKorrinMenus(const FContentContext& Context)
{
	guard(appGenerateKorrinMenus);
	RegisterGameInterfaceClasses();
	// Has to come before FKMenuFields is built: its lookups find script functions and properties
	// that exist once this package is loaded.
	if (!UObject::LoadPackage(nullptr, *Context.Path(TEXT("System/RIraradede.q")), LF_Quiet | LF_NoWarning))
	{
		Context.Report->Log(TEXT("KorrinMenus: could not load System/RIraradede.q"));
		return 0;
	}
	// Lives to the end of the function, which the writers made by KMenuConsoleText rely on, as
	// they hold it by reference.
	const FKMenuFields K;
	if (!K.IsComplete())
	{
		Context.Report->Log(TEXT("KorrinMenus: the GUI package's script side is not loaded"));
		return 0;
	}
	FString Error;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("KorrinMenus"));
	// The font (the engine's generated fonts), the controls' style and the
	// list's selection style.
	UGUIFont* Font = ConstructObject<UGUIFont>(UGUIFont::StaticClass(), Pkg, FName(TEXT("MenuFont")), RF_Public);
	Font->KeyText = TEXT("MenuFont");
	Font->FontNames.AddItem(TEXT("Fonts.SmallFont"));
	Font->FontNames.AddItem(TEXT("Fonts.MediumFont"));
	UGUIStyles* Styles[3] = {KMenuStyle(Pkg, TEXT("MenuStyle"), Font, StartMenu::StateColors, 0), nullptr, nullptr};
	// A pointer to one colour of three bytes, in the shape KMenuStyle expects for a table. It has
	// a single row, so the 1 passed as bOneColor is required: the states' indexes would read past
	// it.
	const unsigned char(*Selected)[3] = &StartMenu::SelectedColor;
	Styles[1] = KMenuStyle(Pkg, TEXT("MenuSelected"), Font, Selected, 1);
	// The slider's marker: the controls' colours in an image of a size.
	Styles[2] = KMenuStyle(Pkg, TEXT("MenuMarker"), Font, StartMenu::StateColors, 0);
	// Replaces the sizes KMenuStyle set, for every state, so the marker does not change its size
	// when the slider's state changes.
	for (INT i = 0; i < MS_MAX; i++)
		Styles[2]->ImageWidths[i] = Styles[2]->ImageHeights[i] = StartMenu::MarkerSize;

	FKMenuClasses C;
	C.Message = MakeMessagePage(Pkg, Error);
	// Each step runs when the one before it gave a class, so the first failure leaves its text in
	// Error and null in everything after it, and one test of C.Key covers the chain. The order is
	// also needed: the controller calls MessagePage, JoinButton and MapList look up the
	// controller, and MenuEditBox has a JoinButton property.
	UClass* Controller = C.Message ? MakeMenuController(Pkg, K, Styles, 3, Font, C.Message, Error) : nullptr;
	C.Button = Controller ? MakeMenuButton(Pkg, K, Error) : nullptr;
	C.Join = C.Button ? MakeJoinButton(Pkg, K, Error) : nullptr;
	C.EditBox = C.Join ? MakeMenuEditBox(Pkg, C.Join, K, Error) : nullptr;
	C.List = C.EditBox ? MakeCommandList(Pkg, K, TEXT("MapList"), TEXT("open "), 1, Error) : nullptr;
	C.Resolutions = C.List ? MakeCommandList(Pkg, K, TEXT("ResolutionList"), TEXT("setres "), 0, Error) : nullptr;
	C.Shown = C.Resolutions ? MakeResolutionLabel(Pkg, K, Error) : nullptr;
	C.Slider = C.Shown ? MakeVolumeSlider(Pkg, K, Error) : nullptr;
	C.Key = C.Slider ? MakeShotKeyButton(Pkg, K, Error) : nullptr;
	if (!C.Key)
	{
		Context.Report->Logf(TEXT("KorrinMenus: %s"), *Error);
		return 0;
	}
	// The controller's defaults: the pointer, double clicks, key repeat.
	UGUIController* D = reinterpret_cast<UGUIController*>(Controller->GetDefaults());
	// These go into the class's default object, which new controllers start from, so the class has
	// to be finished first. No script code sets them.
	D->bMouseEnabled = 1;
	D->PointerSpeed = 1.f;
	D->RepeatInterval = 0.1f;
	D->DblClickWindow = 0.5f;
	D->CursorImages.AddItem(KMenuSolid(Pkg, TEXT("MenuPointer"), StartMenu::PointerColor, StartMenu::PointerSize));
	// One hot spot for the one pointer image, at the same index. Zero puts the point that clicks
	// at the image's corner.
	D->CursorHotSpots.AddItem(FVector(0, 0, 0));
	const unsigned char White[3] = {255, 255, 255};
	D->PlainTile = KMenuSolid(Pkg, TEXT("MenuPlain"), White, 4);

	MakePages(Pkg, C, Styles[0], Styles[1], Styles[2]);
	// RF_Public is the flag the font, styles, pages and controls were created with, and it is
	// handed on for the save. The result of the save is this function's result.
	return appSaveGeneratedPackage(Context, Pkg, TEXT("System/KorrinMenus.q"), RF_Public);
	unguard;
}
