// The test game's interface classes: TestConsole (typed characters make a
// command line that Return runs; it keeps the last lines printed to the
// viewport and draws them over its prompt), TestGUIController
// (a GUI controller that does nothing but log its start) and TestHUD (a
// grey full-screen tile, one fixture tile in each render style 1-7 and a
// line of text, at positions scaled from the canvas size; with Test3D its
// text and the 3-D drawing of Test3DContent.cpp instead; in a map with
// scene subtitles it logs their lines instead and draws nothing).
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"
#include "TestInterfaceLayout.h"

namespace
{
enum : INT
{
	N_DrawText = 465,
	N_DrawTile = 466,
};

enum : DWORD
{
	TEST_FUNC_Event = 0x00000800,
};

UClass* EngineClass(const TCHAR* Name)
{
	UPackage* Engine = FindObject<UPackage>(nullptr, TEXT("Engine"));
	return Engine ? FindObject<UClass>(Engine, Name) : nullptr;
}

// if (Prop == None) Prop = Class(DynamicLoadObject(Path, Class));
void EmitLoadOnce(FScriptAssembler& A, UProperty* Prop, const TCHAR* Path, UClass* Class)
{
	UFunction* Load = FindObject<UFunction>(UObject::StaticClass(), TEXT("DynamicLoadObject"));
	const FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).Native(N_EqualEqual_ObjectObject).InstanceVar(Prop).NoObject().EndParms();
	A.Token(EX_Let).InstanceVar(Prop).Token(EX_DynamicCast).Object(Class);
	A.FinalFunction(Load).StringConst(Path).ObjectConst(Class).Nothing().EndParms();
	A.Bind(Done);
}

// Canvas.Member (a float or object member of the canvas parameter C).
void CanvasMember(FScriptAssembler& A, UProperty* C, UProperty* Member, BYTE Size)
{
	A.Token(EX_Context).LocalVar(C).ContextMember(Size).InstanceVar(Member).EndSkip();
}

// Canvas.Member = <value>; the value follows.
FScriptAssembler& LetCanvas(FScriptAssembler& A, UProperty* C, UProperty* Member, BYTE Size)
{
	A.Token(EX_Let);
	CanvasMember(A, C, Member, Size);
	return A;
}

// Scale * V.
FScriptAssembler& Scaled(FScriptAssembler& A, UProperty* Scale, FLOAT V)
{
	return A.Native(N_Multiply_FloatFloat).FloatConst(V).LocalVar(Scale).EndParms();
}

struct FCanvasFields
{
	UProperty *PenX, *PenY, *ClipWidth, *ClipHeight, *TextFont, *RenderStyle, *PenColor;
	UBOOL Find(UClass* Canvas)
	{
		PenX = appFindScriptField(Canvas, TEXT("PenX"));
		PenY = appFindScriptField(Canvas, TEXT("PenY"));
		ClipWidth = appFindScriptField(Canvas, TEXT("ClipWidth"));
		ClipHeight = appFindScriptField(Canvas, TEXT("ClipHeight"));
		TextFont = appFindScriptField(Canvas, TEXT("TextFont"));
		RenderStyle = appFindScriptField(Canvas, TEXT("RenderStyle"));
		PenColor = appFindScriptField(Canvas, TEXT("PenColor"));
		return PenX && PenY && ClipWidth && ClipHeight && TextFont && RenderStyle && PenColor;
	}
};

// Canvas.PenColor = (B, G, R, A) through its four byte members.
void EmitPenColor(FScriptAssembler& A, UProperty* C, const FCanvasFields& F, BYTE R, BYTE G, BYTE Bl, BYTE Al)
{
	UStruct* Color = Cast<UStructProperty>(F.PenColor) ? Cast<UStructProperty>(F.PenColor)->Struct : nullptr;
	const struct
	{
		const TCHAR* Name;
		BYTE Value;
	} Parts[] = {{TEXT("R"), R}, {TEXT("G"), G}, {TEXT("B"), Bl}, {TEXT("A"), Al}};
	for (const auto& P : Parts)
	{
		UProperty* Member = Color ? appFindScriptField(Color, P.Name) : nullptr;
		if (!Member)
			continue;
		A.Token(EX_Let).Token(EX_StructMember).Object(Member);
		CanvasMember(A, C, F.PenColor, BYTE(sizeof(FColor)));
		A.ByteConst(P.Value);
	}
}

// While the viewport's GUI controller takes input (a menu is open) the
// console's key events answer false at once: the keys are the menu's.
void EmitMenuOwnsKeys(FScriptAssembler& A)
{
	UClass* Interaction = EngineClass(TEXT("Interaction"));
	UProperty* Owner = FindField<UProperty>(Interaction, TEXT("OwnerViewport"));
	UProperty* Enabled = FindField<UProperty>(Interaction, TEXT("bInputEnabled"));
	UProperty* GUI = FindField<UProperty>(EngineClass(TEXT("Player")), TEXT("GUIController"));
	if (!Owner || !Enabled || !GUI)
		return;
	const BYTE Ptr = BYTE(sizeof(void*));
	const FSkLabel Free = A.NewLabel();
	A.JumpIfNot(Free).Native(N_NotEqual_ObjectObject).InstanceVar(Owner).NoObject().EndParms();
	A.JumpIfNot(Free).Native(N_NotEqual_ObjectObject).Token(EX_Context).InstanceVar(Owner).ContextMember(Ptr);
	A.InstanceVar(GUI).EndSkip().NoObject().EndParms();
	A.JumpIfNot(Free).Token(EX_Context).Token(EX_Context).InstanceVar(Owner).ContextMember(Ptr).InstanceVar(GUI);
	A.EndSkip().ContextMember(4).BoolVar(EX_InstanceVariable, Enabled).EndSkip();
	A.Token(EX_Return).False();
	A.Bind(Free);
}

UClass* MakeTestConsole(const TCHAR* Pkg, UClass* Canvas, UClass* Font, FString& Error)
{
	UClass* Console = EngineClass(TEXT("Console"));
	FCanvasFields CF;
	if (!Console || !CF.Find(Canvas))
	{
		Error = TEXT("TestConsole: no Console class or canvas fields");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestConsole"), Console);
	UProperty* Typed = B.AddProperty(TEXT("TypedStr"), FSkType::String());
	UProperty* ConsoleFont = B.AddProperty(TEXT("ConsoleFont"), FSkType::Object(Font), CPF_Transient);
	const FSkType Byte = FSkType::Byte(), Str = FSkType::String(), Bool = FSkType::Bool();
	// The last output lines, oldest first: OutputLine0 .. OutputLine<N-1>.
	UProperty* Output[TESTCONSOLE_OUTPUT_LINES] = {};
	for (INT i = 0; i < TESTCONSOLE_OUTPUT_LINES; i++)
		Output[i] = B.AddProperty(*FString::Printf(TEXT("OutputLine%i"), i), Str, CPF_Transient);
	{
		// Message: the text becomes the newest output line, the oldest goes.
		UFunction* F = B.AddFunction(TEXT("Message"), TEST_FUNC_Event);
		UProperty* Msg = B.AddParm(F, TEXT("Msg"), Str, 0);
		B.AddParm(F, TEXT("MsgLife"), FSkType::Float(), 0);
		FScriptAssembler A;
		for (INT i = 0; i + 1 < TESTCONSOLE_OUTPUT_LINES; i++)
			A.Token(EX_Let).InstanceVar(Output[i]).InstanceVar(Output[i + 1]);
		A.Token(EX_Let).InstanceVar(Output[TESTCONSOLE_OUTPUT_LINES - 1]).LocalVar(Msg);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// KeyType: a printable character joins the typed line (none while a
		// menu takes the keys).
		UFunction* F = B.AddFunction(TEXT("KeyType"), TEST_FUNC_Event);
		B.AddParm(F, TEXT("Key"), Byte, SK_CPF_OutParm);
		UProperty* Unicode = B.AddParm(F, TEXT("Unicode"), Str, SK_CPF_OptionalParm);
		B.AddReturn(F, Bool);
		FScriptAssembler A;
		EmitMenuOwnsKeys(A);
		const FSkLabel No = A.NewLabel();
		A.JumpIfNot(No)
		    .Native(N_GreaterEqual_IntInt)
		    .Native(N_Asc)
		    .LocalVar(Unicode)
		    .EndParms()
		    .IntConst(32)
		    .EndParms();
		// The operator's value (the new line) is thrown away.
		A.Token(EX_EatString).Native(N_ConcatEqual_StrStr).InstanceVar(Typed).LocalVar(Unicode).EndParms();
		A.Token(EX_Return).True();
		A.Bind(No);
		A.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// KeyEvent: the press of Return runs the typed line, Backspace takes
		// its last character off; nothing else is consumed.
		UFunction* F = B.AddFunction(TEXT("KeyEvent"), TEST_FUNC_Event);
		UProperty* Key = B.AddParm(F, TEXT("Key"), Byte, SK_CPF_OutParm);
		UProperty* Action = B.AddParm(F, TEXT("Action"), Byte, SK_CPF_OutParm);
		B.AddParm(F, TEXT("Delta"), FSkType::Float());
		B.AddReturn(F, Bool);
		UFunction* Command = FindObject<UFunction>(EngineClass(TEXT("Interaction")), TEXT("ConsoleCommand"));
		if (!Command)
		{
			Error = TEXT("TestConsole: no ConsoleCommand");
			return nullptr;
		}
		FScriptAssembler A;
		EmitMenuOwnsKeys(A);
		const FSkLabel No = A.NewLabel(), NotReturn = A.NewLabel(), Ran = A.NewLabel(), NotBack = A.NewLabel(),
		               Empty = A.NewLabel();
		auto IntOf = [](FScriptAssembler& X, UProperty* P)
		{ X.Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(P); };
		A.JumpIfNot(No).Native(N_EqualEqual_IntInt);
		IntOf(A, Action);
		A.IntOne().EndParms();
		A.JumpIfNot(NotReturn).Native(N_EqualEqual_IntInt);
		IntOf(A, Key);
		A.IntConst(IK_Enter).EndParms();
		A.JumpIfNot(Ran).Native(N_Less_IntInt).IntZero().Native(N_Len).InstanceVar(Typed).EndParms().EndParms();
		A.FinalFunction(Command).InstanceVar(Typed).EndParms();
		A.Token(EX_Let).InstanceVar(Typed).StringConst(TEXT(""));
		A.Bind(Ran);
		A.Token(EX_Return).True();
		A.Bind(NotReturn);
		A.JumpIfNot(NotBack).Native(N_EqualEqual_IntInt);
		IntOf(A, Key);
		A.IntConst(IK_Backspace).EndParms();
		A.JumpIfNot(Empty).Native(N_Less_IntInt).IntZero().Native(N_Len).InstanceVar(Typed).EndParms().EndParms();
		A.Token(EX_Let).InstanceVar(Typed).Native(N_Left).InstanceVar(Typed);
		A.Native(N_Subtract_IntInt).Native(N_Len).InstanceVar(Typed).EndParms().IntOne().EndParms().EndParms();
		A.Bind(Empty);
		A.Token(EX_Return).True();
		A.Bind(NotBack);
		A.Bind(No);
		A.Token(EX_Return).False().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	{
		// PostRender: the last output lines, then "> " and the typed line
		// under them, near the bottom left, in "DefaultFont", white.
		UFunction* F = B.AddFunction(TEXT("PostRender"), TEST_FUNC_Event);
		UProperty* C = B.AddParm(F, TEXT("Canvas"), FSkType::Object(Canvas));
		FScriptAssembler A;
		const FSkLabel NoCanvas = A.NewLabel();
		A.JumpIfNot(NoCanvas).Native(119).LocalVar(C).NoObject().EndParms();
		EmitLoadOnce(A, ConsoleFont, TEXT("Engine.DefaultFont"), Font);
		LetCanvas(A, C, CF.TextFont, 8).InstanceVar(ConsoleFont);
		LetCanvas(A, C, CF.RenderStyle, 1).ByteConst(RSTY_Normal);
		EmitPenColor(A, C, CF, 255, 255, 255, 255);
		for (INT i = 0; i < TESTCONSOLE_OUTPUT_LINES; i++)
		{
			// PenY = ClipHeight * PROMPT_Y_SHARE - LINE_STEP * (N - i).
			LetCanvas(A, C, CF.PenX, 4).FloatConst(TESTCONSOLE_PROMPT_X);
			LetCanvas(A, C, CF.PenY, 4).Native(N_Subtract_FloatFloat).Native(N_Multiply_FloatFloat);
			CanvasMember(A, C, CF.ClipHeight, 4);
			A.FloatConst(TESTCONSOLE_PROMPT_Y_SHARE).EndParms();
			A.FloatConst(TESTCONSOLE_LINE_STEP * FLOAT(TESTCONSOLE_OUTPUT_LINES - i)).EndParms();
			A.Token(EX_Context).LocalVar(C).ContextMember(0).Native(N_DrawText).InstanceVar(Output[i]);
			A.Nothing().EndParms().EndSkip();
		}
		LetCanvas(A, C, CF.PenX, 4).FloatConst(TESTCONSOLE_PROMPT_X);
		LetCanvas(A, C, CF.PenY, 4).Native(N_Multiply_FloatFloat);
		CanvasMember(A, C, CF.ClipHeight, 4);
		A.FloatConst(TESTCONSOLE_PROMPT_Y_SHARE).EndParms();
		A.Token(EX_Context).LocalVar(C).ContextMember(0).Native(N_DrawText);
		A.Native(N_Concat_StrStr).StringConst(TESTCONSOLE_PROMPT).InstanceVar(Typed).EndParms();
		A.Nothing().EndParms().EndSkip();
		A.Bind(NoCanvas);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UClass* MakeTestGUIController(const TCHAR* Pkg, FString& Error)
{
	UClass* Base = EngineClass(TEXT("BaseGUIController"));
	if (!Base)
	{
		Error = TEXT("TestGUIController: no BaseGUIController");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestGUIController"), Base);
	UFunction* F = B.AddFunction(TEXT("InitializeController"), TEST_FUNC_Event);
	FScriptAssembler A;
	A.Native(N_Log).StringConst(TEXT("TestGUIController InitializeController"));
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	// OpenMenu(MenuClass, optional Param1, optional Param2): logs
	// "TestGUIController OpenMenu <MenuClass>" and opens nothing, so typed
	// keys still reach the console.
	UFunction* Open = B.AddFunction(TEXT("OpenMenu"), TEST_FUNC_Event);
	UProperty* MenuClass = B.AddParm(Open, TEXT("MenuClass"), FSkType::String());
	B.AddParm(Open, TEXT("Param1"), FSkType::String(), SK_CPF_OptionalParm);
	B.AddParm(Open, TEXT("Param2"), FSkType::String(), SK_CPF_OptionalParm);
	B.AddReturn(Open, FSkType::Bool());
	FScriptAssembler O;
	O.Native(N_Log).Native(112).StringConst(TEXT("TestGUIController OpenMenu ")).LocalVar(MenuClass).EndParms();
	O.NameConst(FName(TEXT("ScriptLog"))).EndParms();
	O.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(Open, O);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}

UClass* MakeTestHUD(const TCHAR* Pkg, UClass* Canvas, UClass* Font, FString& Error)
{
	UClass* HUD = EngineClass(TEXT("HUD"));
	UClass* Material = EngineClass(TEXT("Material"));
	FCanvasFields CF;
	if (!HUD || !Material || !CF.Find(Canvas))
	{
		Error = TEXT("TestHUD: no HUD or Material class or canvas fields");
		return nullptr;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestHUD"), HUD);
	UProperty* HUDFont = B.AddProperty(TEXT("HUDFont"), FSkType::Object(Font), CPF_Transient);
	UProperty* Back = B.AddProperty(TEXT("BackMaterial"), FSkType::Object(Material), CPF_Transient);
	UProperty* Tile = B.AddProperty(TEXT("TileMaterial"), FSkType::Object(Material), CPF_Transient);
	// [TestGame.TestHUD] Test3D, for the HUDs derived from it too.
	UProperty* Test3D = B.AddProperty(TEXT("Test3D"), FSkType::Bool(), DWORD(CPF_Config) | CPF_GlobalConfig);
	UFunction* F = B.AddFunction(TEXT("PostRender"), TEST_FUNC_Event);
	UProperty* C = B.AddParm(F, TEXT("Canvas"), FSkType::Object(Canvas));
	UProperty* Scale = B.AddLocal(F, TEXT("Scale"), FSkType::Float());
	FScriptAssembler A;
	if (!appEmitHUDSubtitles(B, F, A, Error))
		return nullptr;
	const FSkLabel NoCanvas = A.NewLabel();
	A.JumpIfNot(NoCanvas).Native(119).LocalVar(C).NoObject().EndParms();
	// Where the map has scene subtitles (the scene room) the HUD draws
	// nothing, so that the view and its screen flash show.
	UProperty* Subtitles = FindField<UProperty>(HUD, TEXT("SubtitleActor"));
	A.JumpIfNot(NoCanvas).Native(114).InstanceVar(Subtitles).NoObject().EndParms();
	// While the player's menus are up (its GUI controller takes input) the
	// HUD draws nothing, so that the level shows behind see-through pages.
	{
		UProperty* Owner = FindField<UProperty>(AActor::StaticClass(), TEXT("Owner"));
		UProperty* PlayerProp = FindField<UProperty>(APlayerController::StaticClass(), TEXT("Player"));
		UProperty* GUIProp = FindField<UProperty>(UPlayer::StaticClass(), TEXT("GUIController"));
		UProperty* Taking = FindField<UProperty>(UInteraction::StaticClass(), TEXT("bInputEnabled"));
		if (!Owner || !PlayerProp || !GUIProp || !GUIProp->IsA(UObjectProperty::StaticClass()) || !Taking)
		{
			Error = TEXT("TestHUD: no Owner, Player, GUIController or bInputEnabled");
			return nullptr;
		}
		UProperty* PC = B.AddLocal(F, TEXT("PC"), FSkType::Object(APlayerController::StaticClass()));
		UProperty* GUI = B.AddLocal(F, TEXT("GUI"), FSkType::Object(static_cast<UObjectProperty*>(GUIProp)->PropertyClass));
		constexpr BYTE Ptr = BYTE(sizeof(void*));
		const FSkLabel Draw = A.NewLabel();
		A.Token(EX_Let).LocalVar(PC).Token(EX_DynamicCast).Object(APlayerController::StaticClass()).InstanceVar(Owner);
		A.JumpIfNot(Draw).Native(119).LocalVar(PC).NoObject().EndParms();
		A.JumpIfNot(Draw).Native(119).Token(EX_Context).LocalVar(PC).ContextMember(Ptr).InstanceVar(PlayerProp);
		A.EndSkip().NoObject().EndParms();
		// GUI = Player(PC.Player).GUIController (the controller's Player is
		// declared an Object).
		A.Token(EX_Let).LocalVar(GUI).Token(EX_Context).Token(EX_DynamicCast).Object(UPlayer::StaticClass());
		A.Token(EX_Context).LocalVar(PC).ContextMember(Ptr);
		A.InstanceVar(PlayerProp).EndSkip().ContextMember(Ptr).InstanceVar(GUIProp).EndSkip();
		A.JumpIfNot(Draw).Native(119).LocalVar(GUI).NoObject().EndParms();
		A.JumpIfNot(Draw).Token(EX_Context).LocalVar(GUI).ContextMember(4).BoolVar(EX_InstanceVariable, Taking);
		A.EndSkip();
		A.Jump(NoCanvas);
		A.Bind(Draw);
	}
	EmitLoadOnce(A, HUDFont, TEXT("Engine.DefaultFont"), Font);
	EmitLoadOnce(A, Back, TEXT("Materials.HalfAlpha"), Material);
	EmitLoadOnce(A, Tile, TEXT("Materials.Source"), Material);
	// Scale = Canvas.ClipWidth / 640.
	A.Token(EX_Let).LocalVar(Scale).Native(N_Divide_FloatFloat);
	CanvasMember(A, C, CF.ClipWidth, 4);
	A.FloatConst(TESTHUD_BASE_WIDTH).EndParms();
	auto DrawTile = [&](UProperty* Mat, FLOAT W, FLOAT H, FLOAT UL, FLOAT VL, UBOOL FullScreen)
	{
		A.Token(EX_Context).LocalVar(C).ContextMember(0).Native(N_DrawTile).InstanceVar(Mat);
		if (FullScreen)
		{
			CanvasMember(A, C, CF.ClipWidth, 4);
			CanvasMember(A, C, CF.ClipHeight, 4);
		}
		else
		{
			Scaled(A, Scale, W);
			Scaled(A, Scale, H);
		}
		A.FloatConst(0.f).FloatConst(0.f).FloatConst(UL).FloatConst(VL).EndParms().EndSkip();
	};
	const FSkLabel Draw3D = A.NewLabel();
	A.JumpIfNot(Draw3D).Native(N_Not_PreBool).BoolVar(EX_InstanceVariable, Test3D).EndParms();
	// The grey back: the whole canvas, normal style, mid grey.
	LetCanvas(A, C, CF.RenderStyle, 1).ByteConst(RSTY_Normal);
	EmitPenColor(A, C, CF, TESTHUD_BACK_GREY, TESTHUD_BACK_GREY, TESTHUD_BACK_GREY, 255);
	LetCanvas(A, C, CF.PenX, 4).FloatConst(0.f);
	LetCanvas(A, C, CF.PenY, 4).FloatConst(0.f);
	DrawTile(Back, 0, 0, TESTHUD_BACK_UL, TESTHUD_BACK_UL, 1);
	// One 64 x 64 tile in each style 1-7, in a row at (16 + 80 i, 96).
	EmitPenColor(A, C, CF, 255, 255, 255, 255);
	for (INT Style = TESTHUD_FIRST_STYLE; Style <= TESTHUD_LAST_STYLE; Style++)
	{
		LetCanvas(A, C, CF.RenderStyle, 1).ByteConst(BYTE(Style));
		LetCanvas(A, C, CF.PenX, 4);
		Scaled(A, Scale, TESTHUD_TILE_X + TESTHUD_TILE_STEP * FLOAT(Style - TESTHUD_FIRST_STYLE));
		LetCanvas(A, C, CF.PenY, 4);
		Scaled(A, Scale, TESTHUD_TILE_Y);
		DrawTile(Tile, TESTHUD_TILE_SIZE, TESTHUD_TILE_SIZE, TESTHUD_TILE_UL, TESTHUD_TILE_UL, 0);
	}
	// "Hello 0123" at (16, 32), white, normal style.
	auto DrawText = [&]()
	{
		LetCanvas(A, C, CF.RenderStyle, 1).ByteConst(RSTY_Normal);
		EmitPenColor(A, C, CF, 255, 255, 255, 255);
		LetCanvas(A, C, CF.TextFont, 8).InstanceVar(HUDFont);
		LetCanvas(A, C, CF.PenX, 4);
		Scaled(A, Scale, TESTHUD_TEXT_X);
		LetCanvas(A, C, CF.PenY, 4);
		Scaled(A, Scale, TESTHUD_TEXT_Y);
		A.Token(EX_Context).LocalVar(C).ContextMember(0).Native(N_DrawText).StringConst(TESTHUD_TEXT);
		A.Nothing().EndParms().EndSkip();
	};
	DrawText();
	A.Jump(NoCanvas);
	// With Test3D: the text over the player's view, then the 3-D drawing.
	A.Bind(Draw3D);
	DrawText();
	if (!appEmitTestHUD3D(B, F, A, C, Scale))
	{
		Error = B.GetError();
		return nullptr;
	}
	A.Bind(NoCanvas);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error) ? B.GetClass() : nullptr;
}
} // namespace

UBOOL appMakeTestInterfaceClasses(const TCHAR* Pkg, FString& Error)
{
	guard(appMakeTestInterfaceClasses);
	UClass* Canvas = EngineClass(TEXT("Canvas"));
	UClass* Font = EngineClass(TEXT("Font"));
	if (!Canvas || !Font)
	{
		Error = TEXT("no Canvas or Font class");
		return 0;
	}
	return MakeTestGUIController(Pkg, Error) && MakeTestConsole(Pkg, Canvas, Font, Error) &&
	       appMakeTest3DClasses(Pkg, Error) && MakeTestHUD(Pkg, Canvas, Font, Error);
	unguard;
}

UBOOL appAddSpawnHUD(FScriptClassBuilder& B, FString& Error, const TCHAR* HUDClassName)
{
	guard(appAddSpawnHUD);
	UPackage* Pkg = B.GetPackage();
	UClass* TestHUD = Pkg ? FindObject<UClass>(Pkg, HUDClassName) : nullptr;
	UClass* InputClass = EngineClass(TEXT("PlayerInput"));
	UProperty* HUDActor = appFindScriptField(B.GetClass(), TEXT("HUDActor"));
	UProperty* PlayerInput = appFindScriptField(B.GetClass(), TEXT("PlayerInput"));
	if (!TestHUD || !HUDActor || !InputClass || !PlayerInput)
	{
		Error = FString::Printf(TEXT("%s: no %s, PlayerInput or HUDActor"), B.GetClass()->GetName(), HUDClassName);
		return 0;
	}
	// InitInputSystem (a local player's viewport arrived): the input object,
	// so that the controller reads input and is not asked again, and the
	// HUD once.
	UFunction* F = B.AddFunction(TEXT("InitInputSystem"), TEST_FUNC_Event);
	FScriptAssembler A;
	// PlayerInput = new(self) class'PlayerInput';
	A.Token(EX_Let).InstanceVar(PlayerInput).Token(EX_New).Self().Nothing().Nothing().ObjectConst(InputClass);
	// if (HUDActor == None) HUDActor = Spawn(class'TestHUD', self);
	const FSkLabel HasHUD = A.NewLabel();
	A.JumpIfNot(HasHUD).Native(N_EqualEqual_ObjectObject).InstanceVar(HUDActor).NoObject().EndParms();
	A.Token(EX_Let).InstanceVar(HUDActor).Native(N_Spawn).ObjectConst(TestHUD).Self();
	A.Nothing().Nothing().Nothing().EndParms();
	A.Bind(HasHUD);
	A.Native(N_Log).StringConst(*FString::Printf(TEXT("%s InitInputSystem"), B.GetClass()->GetName()));
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
	unguard;
}
