// The script side of the interaction classes beyond their fields: the
// natives of Interaction and the master, the events every interaction
// answers (doing nothing until a subclass says otherwise), the master's
// AddInteraction and the six Process_* events that walk an interaction
// list, and the one Object library native that generated script calls.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace
{
enum : DWORD
{
	// Function flags of the script declarations.
	INTER_FUNC_Final = 0x00000001,
	INTER_FUNC_Static = 0x00002000,
	INTER_FUNC_Event = 0x00000800,
};

// Parameters go in first and the return value last, in the order of the list. A null result means
// the builder gave no function. Callers that drop the result, as the native declarations do, find
// a failure only by asking B.HasError() afterwards.
UFunction* AddDecl(FScriptClassBuilder& B, const TCHAR* Name, DWORD Flags, std::initializer_list<FScriptParmDecl> Parms,
                   const FSkType* Return = nullptr)
{
	UFunction* F = B.AddFunction(Name, Flags);
	if (!F)
		return nullptr;
	for (const FScriptParmDecl& P : Parms)
		B.AddParm(F, P.Name, P.Type, P.Flags);
	if (Return)
		B.AddReturn(F, *Return);
	return F;
}

// An event whose body returns nothing (or false for a bool result).
UBOOL AddEmptyEvent(FScriptClassBuilder& B, const TCHAR* Name, std::initializer_list<FScriptParmDecl> Parms,
                    UBOOL bReturnsBool = 0)
{
	// Bool is a named local because AddDecl takes the return type by pointer, so it has to outlive
	// that call.
	const FSkType Bool = FSkType::Bool();
	UFunction* F = AddDecl(B, Name, INTER_FUNC_Event, Parms, bReturnsBool ? &Bool : nullptr);
	FScriptAssembler A;
	// The returned value has to match the declared result. For KeyType the body is Return, False,
	// EndOfScript, so an interaction that doesn't override it lets Process_KeyType go on to the
	// next one.
	if (bReturnsBool)
		A.Token(EX_Return).False();
	else
		A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	// The bytes are assembled even when F is null; the test of F comes first so that SetCode is
	// never given a null function.
	return F && B.SetCode(F, A);
}

// for (i = 0; i < List.Length; i++) if (List[i] != None) Body;
// Body writes statements that may use Element to write List[i]; it jumps
// to Next to go on with the next element.
template <class F> void EmitForEach(FScriptAssembler& A, UProperty* List, UProperty* Index, F Body)
{
	// Next sits before the increment and End after the loop. A body that skips an element must
	// jump to Next, since a jump to Top would test the same index again for ever.
	const FSkLabel Top = A.NewLabel(), Next = A.NewLabel(), End = A.NewLabel();
	// The index expression comes before the array expression in the byte stream. This only writes
	// an operand, so the caller must already have opened the statement or expression that takes
	// it.
	auto Element = [&](FScriptAssembler& X) { X.Token(EX_DynArrayElement).LocalVar(Index).LocalVar(List); };
	A.Token(EX_Let).LocalVar(Index).IntZero();
	A.Bind(Top);
	// The condition follows the jump token that tests it. Top is bound before this line, so the
	// length is read afresh on each pass; with an empty list, 0 < 0 fails at once and the body
	// never runs.
	A.JumpIfNot(End).Native(N_Less_IntInt).LocalVar(Index).Token(EX_DynArrayLength).LocalVar(List).EndParms();
	A.JumpIfNot(Next).Native(N_NotEqual_ObjectObject);
	Element(A);
	A.NoObject().EndParms();
	Body(A, Element, Next);
	A.Bind(Next);
	A.Native(N_PreIncrement_Int).LocalVar(Index).EndParms();
	A.Jump(Top);
	A.Bind(End);
}

// Process_<Name>: calls Event on every interaction of the list with the
// given parameters; with a bool result, the first one that answers true
// ends the walk and the event returns true.
UBOOL SetDispatchCode(FScriptClassBuilder& B, UClass* Master, const TCHAR* ProcessName, const TCHAR* Event,
                      std::initializer_list<const TCHAR*> Args, UBOOL bConsumes)
{
	// Only the body is made here: the function and its InteractionArray parameter must already be
	// declared in Master, or the build stops with an error.
	UFunction* F = FindObject<UFunction>(Master, ProcessName);
	UProperty* List = F ? appFindScriptField(F, TEXT("InteractionArray")) : nullptr;
	if (!List)
	{
		B.SetError(FString::Printf(TEXT("InteractionMaster: no %s with an InteractionArray"), ProcessName));
		return 0;
	}
	// All arguments are resolved before the local is added or any code is written, so a missing
	// name leaves the function untouched. Their order is the order in which Event receives them.
	TArray<UProperty*> ArgProps;
	for (const TCHAR* Name : Args)
	{
		UProperty* P = appFindScriptField(F, Name);
		if (!P)
		{
			B.SetError(FString::Printf(TEXT("InteractionMaster: %s has no %s"), ProcessName, Name));
			return 0;
		}
		ArgProps.AddItem(P);
	}
	UProperty* Index = B.AddLocal(F, TEXT("i"), FSkType::Int());
	FScriptAssembler A;
	EmitForEach(A, List, Index,
	            [&](FScriptAssembler& X, auto& Element, FSkLabel Next)
	            {
		            // The jump is written ahead of the call because the call's result is its
		            // condition: false goes to Next, true falls through to the Return True below.
		            if (bConsumes)
			            X.JumpIfNot(Next);
		            X.Token(EX_Context);
		            Element(X);
		            // The context is told the size of the call's result: 4 bytes for a bool, 0 for
		            // an event that returns nothing. The call goes by name, so a subclass's own
		            // version of the event is the one that runs.
		            X.ContextMember(bConsumes ? 4 : 0).VirtualFunction(FName(Event));
		            for (UProperty* P : ArgProps)
			            X.LocalVar(P);
		            // EndParms closes the call's argument list and EndSkip then closes the context
		            // around it; the call lies inside the context, so this order matters.
		            X.EndParms().EndSkip();
		            if (bConsumes)
			            X.Token(EX_Return).True();
	            });
	// Reached when the list is empty, holds only None, or no interaction answered true. With three
	// interactions where the second answers true, the third isn't called and this return isn't
	// reached.
	if (bConsumes)
		A.Token(EX_Return).False();
	else
		A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	return B.SetCode(F, A);
}

// AddInteraction(InteractionName, optional AttachTo): loads the class the
// name gives (a configuration reference too), makes the interaction, sets
// its master (and viewport), appends it to the viewport's local list or to
// the global list, and initialises it.
UBOOL SetAddInteractionCode(FScriptClassBuilder& B, UClass* Master, UClass* Interaction, UClass* Player)
{
	UFunction* F = FindObject<UFunction>(Master, TEXT("AddInteraction"));
	// DynamicLoadObject is found in Object itself, so appAddCoreLibraryScript must have declared
	// it before this runs.
	UFunction* Load = FindObject<UFunction>(UObject::StaticClass(), TEXT("DynamicLoadObject"));
	UProperty* Name = F ? appFindScriptField(F, TEXT("InteractionName")) : nullptr;
	UProperty* AttachTo = F ? appFindScriptField(F, TEXT("AttachTo")) : nullptr;
	UProperty* Global = appFindScriptField(Master, TEXT("GlobalInteractionList"));
	UProperty* OwnerMaster = appFindScriptField(Interaction, TEXT("OwnerMaster"));
	UProperty* OwnerViewport = appFindScriptField(Interaction, TEXT("OwnerViewport"));
	UProperty* Local = appFindScriptField(Player, TEXT("LocalInteractions"));
	// Every part is checked before a local is added or code is assembled, so a failure here leaves
	// AddInteraction as it was.
	if (!F || !Load || !Name || !AttachTo || !Global || !OwnerMaster || !OwnerViewport || !Local)
	{
		B.SetError(TEXT("InteractionMaster: AddInteraction's parts are missing"));
		return 0;
	}
	UProperty* NewClass = B.AddLocal(F, TEXT("NewClass"), FSkType::Class(Interaction));
	UProperty* NewI = B.AddLocal(F, TEXT("NewInteraction"), FSkType::Object(Interaction));
	// Each context below states the width of the member it reaches: a pointer for an object
	// reference, an FArray for a dynamic array. Both are taken from this build's own types.
	const BYTE PtrSize = BYTE(sizeof(void*)), ArraySize = BYTE(sizeof(FArray));
	FScriptAssembler A;
	const FSkLabel Failed = A.NewLabel(), ToGlobal = A.NewLabel(), Init = A.NewLabel();
	// NewClass = class<Interaction>(DynamicLoadObject(InteractionName, class'Class'));
	A.Token(EX_Let).LocalVar(NewClass).Token(EX_MetaCast).Object(Interaction);
	// The Nothing stands for the omitted MayFail; an optional parameter still needs its place in
	// the argument list.
	A.FinalFunction(Load).LocalVar(Name).ObjectConst(UClass::StaticClass()).Nothing().EndParms();
	// The cast gives None for a class that isn't an Interaction, so this one test covers both a
	// failed load and a class of the wrong kind.
	A.JumpIfNot(Failed).Native(N_NotEqual_ObjectObject).LocalVar(NewClass).NoObject().EndParms();
	// NewInteraction = new NewClass;
	A.Token(EX_Let).LocalVar(NewI).Token(EX_New).Nothing().Nothing().Nothing().LocalVar(NewClass);
	A.JumpIfNot(Failed).Native(N_NotEqual_ObjectObject).LocalVar(NewI).NoObject().EndParms();
	// NewInteraction.OwnerMaster = self;
	A.Token(EX_Let).Token(EX_Context).LocalVar(NewI).ContextMember(PtrSize).InstanceVar(OwnerMaster).EndSkip().Self();
	// Without an AttachTo the viewport is left unset and the interaction goes to the global list
	// instead.
	A.JumpIfNot(ToGlobal).Native(N_NotEqual_ObjectObject).LocalVar(AttachTo).NoObject().EndParms();
	{
		// NewInteraction.OwnerViewport = AttachTo;
		A.Token(EX_Let).Token(EX_Context).LocalVar(NewI).ContextMember(PtrSize).InstanceVar(OwnerViewport).EndSkip();
		A.LocalVar(AttachTo);
		// AttachTo.LocalInteractions[AttachTo.LocalInteractions.Length] = NewInteraction;
		A.Token(EX_Let).Token(EX_DynArrayElement).Token(EX_DynArrayLength);
		// This first array expression is the operand of the length, which serves as the index; the
		// same expression on the next line is the array being written. With two entries the index
		// is 2, one past the end, and the assignment grows the array to three.
		A.Token(EX_Context).LocalVar(AttachTo).ContextMember(ArraySize).InstanceVar(Local).EndSkip();
		A.Token(EX_Context).LocalVar(AttachTo).ContextMember(ArraySize).InstanceVar(Local).EndSkip();
		A.LocalVar(NewI);
		// Without this jump the interaction would be added to the global list as well.
		A.Jump(Init);
	}
	A.Bind(ToGlobal);
	// GlobalInteractionList[GlobalInteractionList.Length] = NewInteraction;
	A.Token(EX_Let).Token(EX_DynArrayElement).Token(EX_DynArrayLength).InstanceVar(Global).InstanceVar(Global);
	A.LocalVar(NewI);
	// Both paths meet here, so Initialize runs once, with the master, any viewport and the list
	// entry already in place.
	A.Bind(Init);
	// NewInteraction.Initialize();
	A.Token(EX_Context).LocalVar(NewI).ContextMember(0).VirtualFunction(FName(TEXT("Initialize"))).EndParms().EndSkip();
	A.Token(EX_Return).LocalVar(NewI);
	// Both jumps to Failed come before any list is touched, so a None result leaves the lists
	// unchanged.
	A.Bind(Failed);
	A.Token(EX_Return).NoObject();
	A.Token(EX_EndOfScript);
	return B.SetCode(F, A);
}

// Looks in Object's own scope, where the core structs are declared; the result is null when Name
// isn't there.
UStruct* CoreStruct(const TCHAR* Name)
{
	return FindObject<UStruct>(UObject::StaticClass(), Name);
}
} // namespace

// Declares the native on B without giving it a script body. It has to run before the
// InteractionMaster case of appAddInteractionScript, whose AddInteraction code calls this
// function.
UBOOL appAddCoreLibraryScript(FScriptClassBuilder& B, FString& Error)
{
	guard(appAddCoreLibraryScript);
	const FSkType Object = FSkType::Object(UObject::StaticClass());
	AddDecl(B, TEXT("DynamicLoadObject"), DWORD(FUNC_Native) | INTER_FUNC_Final | INTER_FUNC_Static,
	        {{TEXT("ObjectName"), FSkType::String(), 0},
	         {TEXT("ObjectClass"), FSkType::Class(UObject::StaticClass()), 0},
	         {TEXT("MayFail"), FSkType::Bool(), SK_CPF_OptionalParm}},
	        &Object);
	if (B.HasError())
	{
		Error = B.GetError();
		return 0;
	}
	return 1;
	unguard;
}

// ClassName picks what is added to B, without regard to case. On failure Error carries the reason
// and B may already hold some of the additions.
UBOOL appAddInteractionScript(FScriptClassBuilder& B, const TCHAR* ClassName, FString& Error)
{
	guard(appAddInteractionScript);
	UPackage* Pkg = B.GetPackage();
	// Any of these three may be null here; each case below tests just the ones it needs.
	UClass* Canvas = FindObject<UClass>(Pkg, TEXT("Canvas"));
	UClass* Player = FindObject<UClass>(Pkg, TEXT("Player"));
	UClass* Interaction = FindObject<UClass>(Pkg, TEXT("Interaction"));
	const FSkType Str = FSkType::String(), Flt = FSkType::Float(), Bool = FSkType::Bool(), Byte = FSkType::Byte();
	const DWORD Out = SK_CPF_OutParm, Opt = SK_CPF_OptionalParm;
	if (appStricmp(ClassName, TEXT("Interaction")) == 0)
	{
		UStruct* Vector = CoreStruct(TEXT("Vector"));
		UStruct* Rotator = CoreStruct(TEXT("Rotator"));
		if (!Canvas || !Vector || !Rotator)
		{
			Error = TEXT("Interaction: no Canvas, Vector or Rotator");
			return 0;
		}
		const FSkType Vec = FSkType::StructOf(Vector), Rot = FSkType::StructOf(Rotator);
		const DWORD NativeFinal = DWORD(FUNC_Native) | INTER_FUNC_Final;
		AddDecl(B, TEXT("Initialize"), NativeFinal, {});
		AddDecl(B, TEXT("ConsoleCommand"), NativeFinal, {{TEXT("S"), Str, 0}}, &Bool);
		for (const TCHAR* Name : {TEXT("WorldToScreen"), TEXT("ScreenToWorld")})
			AddDecl(B, Name, NativeFinal,
			        {{TEXT("Location"), Vec, 0}, {TEXT("CameraLocation"), Vec, Opt}, {TEXT("CameraRotation"), Rot, Opt}},
			        &Vec);
		const FSkType CanvasType = FSkType::Object(Canvas);
		// The chain stops at the first event that fails. The parameters of each event must keep
		// the order in which SetDispatchCode passes them, for example Key, Action, Delta for
		// KeyEvent.
		const UBOOL Ok = AddEmptyEvent(B, TEXT("Initialized"), {}) &&
		                 AddEmptyEvent(B, TEXT("Message"), {{TEXT("Msg"), Str, 0}, {TEXT("MsgLife"), Flt, 0}}) &&
		                 AddEmptyEvent(B, TEXT("KeyType"), {{TEXT("Key"), Byte, Out}, {TEXT("Unicode"), Str, Opt}}, 1) &&
		                 AddEmptyEvent(B, TEXT("KeyEvent"),
		                               {{TEXT("Key"), Byte, Out}, {TEXT("Action"), Byte, Out}, {TEXT("Delta"), Flt, 0}},
		                               1) &&
		                 AddEmptyEvent(B, TEXT("Tick"), {{TEXT("DeltaTime"), Flt, 0}}) &&
		                 AddEmptyEvent(B, TEXT("PreRender"), {{TEXT("Canvas"), CanvasType, 0}}) &&
		                 AddEmptyEvent(B, TEXT("PostRender"), {{TEXT("Canvas"), CanvasType, 0}});
		// Ok covers only the events; HasError also catches a failure in the native declarations
		// above, whose results were dropped.
		if (!Ok || B.HasError())
		{
			Error = FString::Printf(TEXT("Interaction: %s"), *B.GetError());
			return 0;
		}
		return 1;
	}
	if (appStricmp(ClassName, TEXT("InteractionMaster")) == 0)
	{
		// The class being built is also the one searched for AddInteraction and the Process_*
		// functions, so their declarations must be in it by now.
		UClass* Master = B.GetClass();
		if (!Interaction || !Player)
		{
			Error = TEXT("InteractionMaster: no Interaction or Player class");
			return 0;
		}
		AddDecl(B, TEXT("Travel"), DWORD(FUNC_Native) | INTER_FUNC_Final, {{TEXT("URL"), Str, 0}});
		// The final argument is 1 for the two key events, where the first true answer ends the
		// walk, and 0 for the other four, which reach every interaction in the list.
		const UBOOL Ok =
		    SetAddInteractionCode(B, Master, Interaction, Player) &&
		    SetDispatchCode(B, Master, TEXT("Process_KeyType"), TEXT("KeyType"), {TEXT("Key"), TEXT("Unicode")}, 1) &&
		    SetDispatchCode(B, Master, TEXT("Process_KeyEvent"), TEXT("KeyEvent"),
		                    {TEXT("Key"), TEXT("Action"), TEXT("Delta")}, 1) &&
		    SetDispatchCode(B, Master, TEXT("Process_Tick"), TEXT("Tick"), {TEXT("DeltaTime")}, 0) &&
		    SetDispatchCode(B, Master, TEXT("Process_PreRender"), TEXT("PreRender"), {TEXT("Canvas")}, 0) &&
		    SetDispatchCode(B, Master, TEXT("Process_PostRender"), TEXT("PostRender"), {TEXT("Canvas")}, 0) &&
		    SetDispatchCode(B, Master, TEXT("Process_Message"), TEXT("Message"), {TEXT("Msg"), TEXT("MsgLife")}, 0);
		if (!Ok || B.HasError())
		{
			Error = FString::Printf(TEXT("InteractionMaster: %s"), *B.GetError());
			return 0;
		}
		return 1;
	}
	if (appStricmp(ClassName, TEXT("Console")) == 0)
	{
		if (!AddEmptyEvent(B, TEXT("ViewportInitialized"), {}))
		{
			Error = FString::Printf(TEXT("Console: %s"), *B.GetError());
			return 0;
		}
		return 1;
	}
	if (appStricmp(ClassName, TEXT("BaseGUIController")) == 0)
	{
		// OpenMenu and CloseAll come from the class's event table.
		if (!AddEmptyEvent(B, TEXT("InitializeController"), {}))
		{
			Error = FString::Printf(TEXT("BaseGUIController: %s"), *B.GetError());
			return 0;
		}
		return 1;
	}
	// Any other class name counts as success with nothing added.
	return 1;
	unguard;
}
