// The script bodies of the GUI package that its natives rely on: a
// component's state changes (MenuStateChange, DropStateChange), its
// visibility (SetVisibility), focus
// (SetFocus, up the owners) and wiring into a menu (InitComponent, down the
// children, with the style of its key); a tab control's MakeTabActive; the
// controller's OpenMenu, CloseMenu and CanShowHints; the multi-option
// list's ElementVisible and CanFocusElement (true).
#include "ContentBuilder.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
constexpr BYTE GUIPtr = BYTE(sizeof(void*));

// A class of the package being built (the native classes are not
// registered in this process).
UClass* GUIClass(const TCHAR* Name)
{
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("RIraradede"));
	return Pkg ? FindObject<UClass>(Pkg, Name) : nullptr;
}

struct FGUIScript
{
	FScriptClassBuilder& B;
	FString& Error;

	UProperty* Field(const TCHAR* Name)
	{
		UProperty* P = appFindScriptField(B.GetClass(), Name);
		if (!P && !Error.Len())
			Error = FString::Printf(TEXT("%s: no field %s"), B.GetClass()->GetName(), Name);
		return P;
	}
	UProperty* Of(UClass* Class, const TCHAR* Name)
	{
		UProperty* P = appFindScriptField(Class, Name);
		if (!P && !Error.Len())
			Error = FString::Printf(TEXT("%s: no field %s"), Class->GetName(), Name);
		return P;
	}
	UFunction* Func(const TCHAR* Name)
	{
		UFunction* F = FindField<UFunction>(B.GetClass(), Name);
		if (!F && !Error.Len())
			Error = FString::Printf(TEXT("%s: no function %s"), B.GetClass()->GetName(), Name);
		return F;
	}
	UBOOL Set(UFunction* F, FScriptAssembler& A)
	{
		if (!F || Error.Len())
			return 0;
		if (!B.SetCode(F, A))
		{
			Error = B.GetError();
			return 0;
		}
		return 1;
	}
};

// <Object>.<Member> = as the start of a statement: Object an instance
// variable (bInstance) or a local.
void LetMember(FScriptAssembler& A, UProperty* Object, UProperty* Member, UBOOL bInstance)
{
	A.Token(EX_Let).Token(EX_Context);
	if (bInstance)
		A.InstanceVar(Object);
	else
		A.LocalVar(Object);
	A.ContextMember(BYTE(Member->GetSize())).InstanceVar(Member).EndSkip();
}

// byte(Local) == Value as an expression.
void ByteIs(FScriptAssembler& A, UProperty* Local, INT Value)
{
	A.Native(N_EqualEqual_IntInt).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).LocalVar(Local).IntConst(Value).EndParms();
}

// The four interaction flags (input, render, tick, native hooks) to On.
void SetInteractionFlags(FScriptAssembler& A, FGUIScript& S, UBOOL bOn)
{
	for (const TCHAR* Name : {TEXT("bInputEnabled"), TEXT("bRenderEnabled"), TEXT("bTickEnabled"), TEXT("bUseNativeHooks")})
		if (UProperty* P = S.Field(Name))
		{
			A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, P);
			if (bOn)
				A.True();
			else
				A.False();
		}
}

UBOOL ComponentBodies(FGUIScript& S, UBOOL bMulti)
{
	UClass* Component = GUIClass(TEXT("GUIComponent"));
	UClass* Controller = GUIClass(TEXT("GUIController"));
	if (!Component || !Controller)
	{
		S.Error = TEXT("the GUI package has no GUIComponent or GUIController");
		return 0;
	}
	UProperty* MenuState = S.Of(Component, TEXT("MenuState"));
	UProperty* PrevMenuState = S.Of(Component, TEXT("PrevMenuState"));
	UProperty* DropState = S.Of(Component, TEXT("DropState"));
	UProperty* Ctrl = S.Of(Component, TEXT("Controller"));
	UProperty* MenuOwner = S.Of(Component, TEXT("MenuOwner"));
	UProperty* ParentPage = S.Of(Component, TEXT("ParentPage"));
	UProperty* Style = S.Of(Component, TEXT("Style"));
	UProperty* StyleKey = S.Of(Component, TEXT("StyleKey"));
	UProperty* FontSize = S.Of(Component, TEXT("FontSize"));
	UProperty* DropSource = S.Of(Controller, TEXT("DropSource"));
	UProperty* DropTarget = S.Of(Controller, TEXT("DropTarget"));
	UProperty* Focused = S.Of(Controller, TEXT("FocusedControl"));
	UFunction* GetStyle = FindField<UFunction>(Controller, TEXT("GetStyle"));
	if (S.Error.Len() || !GetStyle)
	{
		if (!S.Error.Len())
			S.Error = TEXT("GUIController: no GetStyle");
		return 0;
	}
	const FSkType ComponentType = FSkType::Object(Component);
	if (!bMulti)
	{
		// MenuStateChange(NewState): PrevMenuState = MenuState; MenuState = NewState.
		UFunction* F = S.Func(TEXT("MenuStateChange"));
		UProperty* NewState = F ? appFindScriptField(F, TEXT("NewState")) : nullptr;
		if (!NewState)
			return 0;
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(PrevMenuState).InstanceVar(MenuState);
		A.Token(EX_Let).InstanceVar(MenuState).LocalVar(NewState);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!S.Set(F, A))
			return 0;
	}
	if (!bMulti)
	{
		// SetVisibility(bIsVisible): bVisible = bIsVisible.
		UFunction* F = S.Func(TEXT("SetVisibility"));
		UProperty* IsVisible = F ? appFindScriptField(F, TEXT("bIsVisible")) : nullptr;
		UProperty* Visible = S.Of(Component, TEXT("bVisible"));
		if (!IsVisible || !Visible)
			return 0;
		FScriptAssembler A;
		A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Visible).BoolVar(EX_LocalVariable, IsVisible);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!S.Set(F, A))
			return 0;
	}
	if (!bMulti)
	{
		// DropStateChange(NewState): DropState = NewState; 1 makes this the
		// controller's drop source, 2 its target, 0 clears both.
		UFunction* F = S.Func(TEXT("DropStateChange"));
		UProperty* NewState = F ? appFindScriptField(F, TEXT("NewState")) : nullptr;
		if (!NewState)
			return 0;
		FScriptAssembler A;
		const FSkLabel HasController = A.NewLabel(), Not1 = A.NewLabel(), Not2 = A.NewLabel(), End = A.NewLabel();
		A.Token(EX_Let).InstanceVar(DropState).LocalVar(NewState);
		A.JumpIfNot(HasController).Native(N_EqualEqual_ObjectObject).InstanceVar(Ctrl).NoObject().EndParms();
		A.Token(EX_Return).Nothing();
		A.Bind(HasController);
		A.JumpIfNot(Not1);
		ByteIs(A, NewState, 1);
		LetMember(A, Ctrl, DropSource, 1);
		A.Self();
		A.Bind(Not1);
		A.JumpIfNot(Not2);
		ByteIs(A, NewState, 2);
		LetMember(A, Ctrl, DropTarget, 1);
		A.Self();
		A.Bind(Not2);
		A.JumpIfNot(End);
		ByteIs(A, NewState, 0);
		LetMember(A, Ctrl, DropSource, 1);
		A.NoObject();
		LetMember(A, Ctrl, DropTarget, 1);
		A.NoObject();
		A.Bind(End);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!S.Set(F, A))
			return 0;
	}
	{
		// SetFocus(Who): a leaf (Who None) becomes the controller's focused
		// control; a multi-component takes Who as its focused child; then
		// the owner is told, up to the page.
		UFunction* F = bMulti ? S.B.AddFunction(TEXT("SetFocus"), 0x00000800) : S.Func(TEXT("SetFocus"));
		UProperty* Who = nullptr;
		if (F)
			Who = bMulti ? S.B.AddParm(F, TEXT("Who"), ComponentType) : appFindScriptField(F, TEXT("Who"));
		UProperty* FocusedChild = bMulti ? S.Field(TEXT("FocusedChild")) : nullptr;
		if (!Who || (bMulti && !FocusedChild))
			return 0;
		FScriptAssembler A;
		const FSkLabel Leaf = A.NewLabel(), Owner = A.NewLabel(), End = A.NewLabel();
		A.JumpIfNot(Leaf).Native(N_NotEqual_ObjectObject).LocalVar(Who).NoObject().EndParms();
		if (bMulti)
			A.Token(EX_Let).InstanceVar(FocusedChild).LocalVar(Who);
		A.Jump(Owner);
		A.Bind(Leaf);
		A.JumpIfNot(Owner).Native(N_NotEqual_ObjectObject).InstanceVar(Ctrl).NoObject().EndParms();
		LetMember(A, Ctrl, Focused, 1);
		A.Self();
		A.Bind(Owner);
		A.JumpIfNot(End).Native(N_NotEqual_ObjectObject).InstanceVar(MenuOwner).NoObject().EndParms();
		A.Token(EX_Context).InstanceVar(MenuOwner).ContextMember(0).VirtualFunction(FName(TEXT("SetFocus"))).Self();
		A.EndParms().EndSkip();
		A.Bind(End);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!S.Set(F, A))
			return 0;
	}
	{
		// InitComponent(MyController, MyOwner): the controller, the owner and
		// the page; the style of StyleKey when none is set; a
		// multi-component collects its controls and wires each in turn.
		UFunction* F = S.B.AddFunction(TEXT("InitComponent"));
		UProperty* MyController = F ? S.B.AddParm(F, TEXT("MyController"), FSkType::Object(Controller)) : nullptr;
		UProperty* MyOwner = F ? S.B.AddParm(F, TEXT("MyOwner"), ComponentType) : nullptr;
		if (!MyController || !MyOwner)
		{
			S.Error = S.B.GetError();
			return 0;
		}
		FScriptAssembler A;
		if (bMulti)
		{
			UFunction* Super = FindField<UFunction>(Component, TEXT("InitComponent"));
			UFunction* Init = FindField<UFunction>(GUIClass(TEXT("GUIMultiComponent")), TEXT("InitializeControls"));
			UFunction* Remap = FindField<UFunction>(GUIClass(TEXT("GUIMultiComponent")), TEXT("RemapComponents"));
			UProperty* Controls = S.Field(TEXT("Controls"));
			if (!Super || !Init || !Remap || !Controls)
			{
				if (!S.Error.Len())
					S.Error = TEXT("GUIMultiComponent: no InitComponent, InitializeControls or RemapComponents");
				return 0;
			}
			UProperty* i = S.B.AddLocal(F, TEXT("i"), FSkType::Int());
			A.FinalFunction(Super).LocalVar(MyController).LocalVar(MyOwner).EndParms();
			A.FinalFunction(Init).EndParms();
			const FSkLabel Top = A.NewLabel(), Next = A.NewLabel(), End = A.NewLabel();
			A.Token(EX_Let).LocalVar(i).IntZero();
			A.Bind(Top);
			A.JumpIfNot(End).Native(N_Less_IntInt).LocalVar(i).Token(EX_DynArrayLength).InstanceVar(Controls).EndParms();
			A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject).Token(EX_DynArrayElement).LocalVar(i).InstanceVar(Controls);
			A.NoObject().EndParms();
			A.Token(EX_Context).Token(EX_DynArrayElement).LocalVar(i).InstanceVar(Controls).ContextMember(0);
			A.VirtualFunction(FName(TEXT("InitComponent"))).LocalVar(MyController).Self().EndParms().EndSkip();
			A.Bind(Next);
			A.Native(N_PreIncrement_Int).LocalVar(i).EndParms();
			A.Jump(Top);
			A.Bind(End);
			A.FinalFunction(Remap).EndParms();
		}
		else
		{
			const FSkLabel NoOwner = A.NewLabel(), Styled = A.NewLabel();
			A.Token(EX_Let).InstanceVar(Ctrl).LocalVar(MyController);
			A.Token(EX_Let).InstanceVar(MenuOwner).LocalVar(MyOwner);
			// ParentPage = GUIPage(MyOwner); if (ParentPage == None && MyOwner != None) ParentPage = MyOwner.ParentPage;
			A.Token(EX_Let).InstanceVar(ParentPage).Token(EX_DynamicCast).Object(GUIClass(TEXT("GUIPage"))).LocalVar(MyOwner);
			A.JumpIfNot(NoOwner).Native(N_EqualEqual_ObjectObject).InstanceVar(ParentPage).NoObject().EndParms();
			A.JumpIfNot(NoOwner).Native(N_NotEqual_ObjectObject).LocalVar(MyOwner).NoObject().EndParms();
			A.Token(EX_Let).InstanceVar(ParentPage).Token(EX_Context).LocalVar(MyOwner).ContextMember(GUIPtr);
			A.InstanceVar(ParentPage).EndSkip();
			A.Bind(NoOwner);
			// if (Style == None && MyController != None) Style = MyController.GetStyle(StyleKey, FontSize);
			A.JumpIfNot(Styled).Native(N_EqualEqual_ObjectObject).InstanceVar(Style).NoObject().EndParms();
			A.JumpIfNot(Styled).Native(N_NotEqual_ObjectObject).LocalVar(MyController).NoObject().EndParms();
			A.Token(EX_Let).InstanceVar(Style).Token(EX_Context).LocalVar(MyController).ContextMember(GUIPtr);
			A.VirtualFunction(FName(TEXT("GetStyle"))).InstanceVar(StyleKey).InstanceVar(FontSize).EndParms().EndSkip();
			A.Bind(Styled);
		}
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!S.Set(F, A))
			return 0;
	}
	return 1;
}

UBOOL TabControlBodies(FGUIScript& S)
{
	// MakeTabActive(Who): Who becomes current, the fade ends.
	UFunction* F = S.Func(TEXT("MakeTabActive"));
	UProperty* Who = F ? appFindScriptField(F, TEXT("Who")) : nullptr;
	UProperty* Current = S.Field(TEXT("CurrentTab"));
	UProperty* Incoming = S.Field(TEXT("IncomingTab"));
	UProperty* Fade = S.Field(TEXT("FadeRemaining"));
	if (!Who || !Current || !Incoming || !Fade)
		return 0;
	FScriptAssembler A;
	A.Token(EX_Let).InstanceVar(Current).LocalVar(Who);
	A.Token(EX_Let).InstanceVar(Incoming).NoObject();
	A.Token(EX_Let).InstanceVar(Fade).FloatConst(0.f);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	return S.Set(F, A);
}

UBOOL ControllerBodies(FGUIScript& S)
{
	UProperty* Stack = S.Field(TEXT("MenuStack"));
	UProperty* Active = S.Field(TEXT("ActivePage"));
	UProperty* Focused = S.Field(TEXT("FocusedControl"));
	UProperty* Hovered = S.Field(TEXT("ActiveControl"));
	UFunction* Load = FindObject<UFunction>(UObject::StaticClass(), TEXT("DynamicLoadObject"));
	if (!Stack || !Active || !Focused || !Hovered || !Load)
	{
		if (!S.Error.Len())
			S.Error = TEXT("GUIController: no DynamicLoadObject");
		return 0;
	}
	{
		// CanShowHints: true.
		UFunction* F = S.Func(TEXT("CanShowHints"));
		FScriptAssembler A;
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		if (!S.Set(F, A))
			return 0;
	}
	{
		// OpenMenu(MenuClass, Param1, Param2): a page object of that name,
		// else a new page of the class of that name; wired to this
		// controller, pushed and made active; the controller takes input,
		// ticks and draws.
		UFunction* F = S.Func(TEXT("OpenMenu"));
		UProperty* MenuClass = F ? appFindScriptField(F, TEXT("MenuClass")) : nullptr;
		if (!MenuClass)
			return 0;
		UClass* Page = GUIClass(TEXT("GUIPage"));
		UProperty* P = S.B.AddLocal(F, TEXT("NewPage"), FSkType::Object(Page));
		UProperty* C = S.B.AddLocal(F, TEXT("NewClass"), FSkType::Class(Page));
		FScriptAssembler A;
		const FSkLabel Found = A.NewLabel(), HaveClass = A.NewLabel();
		A.Token(EX_Let).LocalVar(P).Token(EX_DynamicCast).Object(Page);
		A.FinalFunction(Load).LocalVar(MenuClass).ObjectConst(Page).True().EndParms();
		A.JumpIfNot(Found).Native(N_EqualEqual_ObjectObject).LocalVar(P).NoObject().EndParms();
		A.Token(EX_Let).LocalVar(C).Token(EX_MetaCast).Object(Page);
		A.FinalFunction(Load).LocalVar(MenuClass).ObjectConst(UClass::StaticClass()).True().EndParms();
		A.JumpIfNot(HaveClass).Native(N_EqualEqual_ObjectObject).LocalVar(C).NoObject().EndParms();
		A.Token(EX_Return).False();
		A.Bind(HaveClass);
		A.Token(EX_Let).LocalVar(P).Token(EX_New).Nothing().Nothing().Nothing().LocalVar(C);
		A.JumpIfNot(Found).Native(N_EqualEqual_ObjectObject).LocalVar(P).NoObject().EndParms();
		A.Token(EX_Return).False();
		A.Bind(Found);
		// NewPage.InitComponent(self, None); MenuStack[MenuStack.Length] = NewPage; ActivePage = NewPage;
		A.Token(EX_Context).LocalVar(P).ContextMember(0).VirtualFunction(FName(TEXT("InitComponent"))).Self().NoObject();
		A.EndParms().EndSkip();
		A.Token(EX_Let).Token(EX_DynArrayElement).Token(EX_DynArrayLength).InstanceVar(Stack).InstanceVar(Stack);
		A.LocalVar(P);
		A.Token(EX_Let).InstanceVar(Active).LocalVar(P);
		SetInteractionFlags(A, S, 1);
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		if (!S.Set(F, A))
			return 0;
	}
	{
		// CloseMenu(bCancelled): the top page comes off; the next one down
		// becomes active, and with none left the controller lets the game
		// have its input, ticks and drawing back.
		UFunction* F = S.Func(TEXT("CloseMenu"));
		FScriptAssembler A;
		const FSkLabel HasPage = A.NewLabel(), Empty = A.NewLabel();
		A.JumpIfNot(HasPage).Native(N_Less_IntInt).IntZero().Token(EX_DynArrayLength).InstanceVar(Stack).EndParms();
		A.Token(EX_DynArrayRemove).InstanceVar(Stack);
		A.Native(N_Subtract_IntInt).Token(EX_DynArrayLength).InstanceVar(Stack).IntOne().EndParms().IntOne();
		A.Bind(HasPage);
		A.JumpIfNot(Empty).Native(N_Less_IntInt).IntZero().Token(EX_DynArrayLength).InstanceVar(Stack).EndParms();
		A.Token(EX_Let).InstanceVar(Active).Token(EX_DynArrayElement);
		A.Native(N_Subtract_IntInt).Token(EX_DynArrayLength).InstanceVar(Stack).IntOne().EndParms().InstanceVar(Stack);
		A.Token(EX_Return).True();
		A.Bind(Empty);
		A.Token(EX_Let).InstanceVar(Active).NoObject();
		A.Token(EX_Let).InstanceVar(Focused).NoObject();
		A.Token(EX_Let).InstanceVar(Hovered).NoObject();
		SetInteractionFlags(A, S, 0);
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		if (!S.Set(F, A))
			return 0;
	}
	return 1;
}
} // namespace

namespace
{
// The multi-option list shows and lets focus every option unless a
// subclass says otherwise: ElementVisible and CanFocusElement answer true.
UBOOL MultiOptionListBodies(FGUIScript& S)
{
	for (const TCHAR* Name : {TEXT("ElementVisible"), TEXT("CanFocusElement")})
	{
		FScriptAssembler A;
		A.Token(EX_Return).True().Token(EX_Return).Nothing().Token(EX_EndOfScript);
		if (!S.Set(S.Func(Name), A))
			return 0;
	}
	return 1;
}
} // namespace

UBOOL appAddGUIScriptBodies(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddGUIScriptBodies);
	FGUIScript S{B, Error};
	UBOOL Ok = 1;
	if (appStrcmp(ClassName, TEXT("UGUIComponent")) == 0)
		Ok = ComponentBodies(S, 0);
	else if (appStrcmp(ClassName, TEXT("UGUIMultiComponent")) == 0)
		Ok = ComponentBodies(S, 1);
	else if (appStrcmp(ClassName, TEXT("UGUITabControl")) == 0)
		Ok = TabControlBodies(S);
	else if (appStrcmp(ClassName, TEXT("UGUIController")) == 0)
		Ok = ControllerBodies(S);
	else if (appStrcmp(ClassName, TEXT("UGUIMultiOptionList")) == 0)
		Ok = MultiOptionListBodies(S);
	if (!Ok && !Error.Len())
		Error = FString::Printf(TEXT("%s: %s"), ClassName, *B.GetError());
	return Ok && !Error.Len();
	unguard;
}
