// States: changing an object's state with its EndState and BeginState
// notifications, positioning state code at a label (searched through the
// parent states), the probe mask, and the natives that expose them.
#include "ZrClass.h"
#include "ZrEventCall.h"
#include "ZrError.h"
#include "ZrObject.h"
#include "ZrProp.h"
#include "ZrScriptCalls.h"
#include "ZrScriptCore.h"

namespace
{
enum
{
	STATE_Auto = 0x00000002,
	// A probe's bit is its name index less NAME_ProbeMin, the mapping ProbeBit uses too, so
	// GotoState, Enable and Disable address the same bits of the mask.
	PROBE_BeginState = INT(NAME_BeginState) - INT(NAME_ProbeMin),
	PROBE_EndState = INT(NAME_EndState) - INT(NAME_ProbeMin),
};

// The first auto state of the class or of its supers, in field order.
UState* FindAutoState(UClass* Class)
{
	// The search starts at the class itself, so an auto state of a subclass wins over one of its
	// parents.
	for (UClass* C = Class; C; C = C->GetSuperClass())
		for (UField* F = C->Children; F; F = F->Next)
		{
			UState* S = FlagCast<UState, CLASS_IsAUState>(F);
			if (S && F->GetOuter() == C && (S->StateFlags & STATE_Auto))
				return S;
		}
	return nullptr;
}

// The name of the frame's state; None when the object is in no state.
FName CurrentStateName(UObject* Obj)
{
	FStateFrame* SF = Obj->GetStateFrame();
	// GotoState parks the frame on the class when no state applies, so a StateNode equal to the
	// class counts as no state.
	if (!SF || !SF->StateNode || SF->StateNode == Obj->GetClass())
		return NAME_None;
	return SF->StateNode->GetFName();
}

// The label's code offset in a state's label table, or INDEX_NONE.
INT FindLabelIn(UState* S, FName Label)
{
	if (S->LabelTableOffset == 0xFFFF)
		return INDEX_NONE;
	const INT Num = S->Script.Num();
	// An entry is 8 bytes, a name index and then a code offset, and the walk ends at a None name
	// or where a whole entry no longer fits. A table at 40 in 60 bytes of code is read at 40 and
	// 48, but not at 56, since 64 > 60.
	for (INT Pos = S->LabelTableOffset; Pos + 8 <= Num; Pos += 8)
	{
		const BYTE* Entry = S->Script.GetData() + Pos;
		const INT NameIndex = appReadUnaligned<INT>(Entry);
		if (NameIndex == NAME_None)
			break;
		if (NameIndex == Label.GetIndex())
		{
			const INT Offset = appReadUnaligned<INT>(Entry + 4);
			// A label outside the code is damaged data: not a label.
			return Offset >= 0 && Offset < Num ? Offset : INDEX_NONE;
		}
	}
	return INDEX_NONE;
}

// The probe mask a state allows: the state's and the class's implemented
// probes, less those the state ignores.
QWORD AllowedProbes(UState* StateNode, UClass* Class)
{
	// A set bit in IgnoreMask lets the probe through, so the mask is ANDed as it stands. State
	// 0011 and class 0100 join to 0111, and an IgnoreMask of 1101 leaves 0101.
	return (StateNode->ProbeMask | Class->ProbeMask) & StateNode->IgnoreMask;
}

void CallNotification(UObject* Obj, FName Event)
{
	if (UFunction* F = Obj->FindFunctionChecked(Event))
		appCallEvent(Obj, F, nullptr);
}
} // namespace

// Returns 1 when the object ends in a named state, 0 when it has no frame or ends in no state, and
// 2 when a notification itself moved it to a named state. After a 2 the frame stays as the nested
// call left it.
INT UObject::GotoState(FName NewState)
{
	guard(UObject::GotoState);
	FStateFrame* SF = StateFrame;
	if (!SF)
		return 0;
	SF->LatentAction = 0;
	const FName OldState = CurrentStateName(this);

	UState* StateNode = nullptr;
	if (NewState == FName(NAME_Auto))
	{
		StateNode = FindAutoState(GetClass());
		NewState = StateNode ? StateNode->GetFName() : FName(NAME_None);
	}
	else if (NewState != NAME_None)
		StateNode = FindState(NewState);
	// A name that finds no state does not keep the old one: the frame falls back to the class, so
	// the object leaves its state.
	if (!StateNode)
	{
		NewState = NAME_None;
		StateNode = GetClass();
	}

	// While EndState runs, RF_InEndState makes a nested GotoState skip this block, so EndState
	// cannot call itself without end.
	if (OldState != NAME_None && NewState != OldState && !(ObjectFlags & RF_InEndState))
	{
		if (SF->ProbeMask & (QWORD(1) << PROBE_EndState))
		{
			// An earlier GotoState leaves RF_StateChanged set. It is cleared here so that finding
			// it after the call can only mean that EndState changed the state.
			ObjectFlags &= ~RF_StateChanged;
			ObjectFlags |= RF_InEndState;
			CallNotification(this, NAME_EndState);
			ObjectFlags &= ~RF_InEndState;
			if (ObjectFlags & RF_StateChanged)
				return 2;
		}
		if (SF->Node == SF->StateNode && SF->Code && *SF->Code == EX_DebugInfo)
		{
			// Handlers are entered with Code just past their token byte, so that byte is stepped
			// over first.
			SF->Code++;
			GNatives[EX_DebugInfo](this, *SF, nullptr);
		}
	}

	SF->Node = StateNode;
	SF->StateNode = StateNode;
	SF->Code = nullptr;
	// The mask is built afresh on each change, so what Enable and Disable did in the old state is
	// lost.
	SF->ProbeMask = AllowedProbes(StateNode, GetClass());

	if (NewState != NAME_None && NewState != OldState && (SF->ProbeMask & (QWORD(1) << PROBE_BeginState)))
	{
		ObjectFlags &= ~RF_StateChanged;
		CallNotification(this, NAME_BeginState);
		if (ObjectFlags & RF_StateChanged)
			return 2;
	}
	if (NewState != NAME_None)
	{
		// Tells an enclosing GotoState, whose notification made this call, to return 2 and leave
		// the frame alone.
		ObjectFlags |= RF_StateChanged;
		return 1;
	}
	return 0;
	unguard;
}

INT UObject::GotoLabel(FName Label)
{
	guard(UObject::GotoLabel);
	FStateFrame* SF = StateFrame;
	if (!SF)
		return 0;
	SF->LatentAction = 0;
	if (Label != NAME_None)
		for (UState* S = SF->StateNode; S; S = S->GetSuperState())
		{
			const INT Offset = FindLabelIn(S, Label);
			if (Offset != INDEX_NONE)
			{
				// Node becomes the state that owns the code, perhaps a parent, while StateNode
				// stays on the object's own state. Jumps resolve their offsets against Node's
				// script, so Node and Code must change together.
				SF->Node = S;
				SF->Code = S->Script.GetData() + Offset;
				return 1;
			}
		}
	SF->Code = nullptr;
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Natives.
-----------------------------------------------------------------------------*/

namespace
{
void execGotoState(UObject* Context, FFrame& Stack, void*)
{
	// Step leaves a variable untouched for an omitted argument, so leaving out the state keeps the
	// current one.
	FName State = CurrentStateName(Context);
	FName Label = NAME_None;
	Stack.Step(Stack.Object, &State);
	Stack.Step(Stack.Object, &Label);
	// The arguments are consumed before the state changes, because GotoState may reset the Code of
	// this very frame.
	Stack.Finish();
	if (State == Context->GetClass()->GetFName())
		State = NAME_None;
	INT Result = 1;
	// Naming the current state runs no notifications; Result stays 1 and only the label is looked
	// up.
	if (State != CurrentStateName(Context))
		Result = Context->GotoState(State);
	if (Result == 1)
	{
		// A missing Begin label is normal and goes unreported; only a label the script named is an
		// error.
		const FName Target = Label != NAME_None ? Label : FName(NAME_Begin);
		if (!Context->GotoLabel(Target) && Label != NAME_None)
			Stack.Reportf(NAME_Error, TEXT("GotoState (%s %s): Label not found"), *State, *Label);
	}
	else if (Result == 0)
	{
		if (State == NAME_None)
		{
			if (GDebugger)
				GDebugger->DebugInfo(Context, &Stack, DI_PrevStackState, 0, 0);
		}
		else if (State != FName(NAME_Auto))
			Stack.Reportf(NAME_Error, TEXT("GotoState (%s %s): State not found"), *State, *Label);
	}
}

// The probe bit of a name, or -1 when the name is no probe.
INT ProbeBit(FName Name)
{
	const INT I = Name.GetIndex();
	return I >= NAME_ProbeMin && I < NAME_ProbeMax ? I - NAME_ProbeMin : -1;
}

void execEnable(UObject* Context, FFrame& Stack, void*)
{
	FName Probe = NAME_None;
	Stack.Step(Stack.Object, &Probe);
	const INT Bit = ProbeBit(Probe);
	FStateFrame* SF = Context->GetStateFrame();
	if (Bit < 0 || !SF)
		Stack.Reportf(NAME_Error, TEXT("Enable: '%s' is not a probe function"), *Probe);
	else
	{
		UState* StateNode = SF->StateNode ? SF->StateNode : Context->GetClass();
		// Enable restores only probes that the state and class allow, so it cannot switch on one
		// the state ignores.
		SF->ProbeMask |= (QWORD(1) << Bit) & AllowedProbes(StateNode, Context->GetClass());
	}
	Stack.Finish();
}

void execDisable(UObject* Context, FFrame& Stack, void*)
{
	FName Probe = NAME_None;
	Stack.Step(Stack.Object, &Probe);
	Stack.Finish();
	const INT Bit = ProbeBit(Probe);
	FStateFrame* SF = Context->GetStateFrame();
	if (Bit < 0 || !SF)
		Stack.Reportf(NAME_Error, TEXT("Enable: '%s' is not a probe function"), *Probe);
	else
		SF->ProbeMask &= ~(QWORD(1) << Bit);
}

void execIsInState(UObject* Context, FFrame& Stack, void* Result)
{
	FName State = NAME_None;
	Stack.Step(Stack.Object, &State);
	Stack.Finish();
	UBOOL In = 0;
	// The walk goes up the parent states, so an object in a state also counts as in each state it
	// extends.
	if (FStateFrame* SF = Context->GetStateFrame())
		for (UState* S = SF->StateNode; S && !In; S = S->GetSuperState())
			In = S->GetFName() == State;
	*static_cast<UBOOL*>(Result) = In;
}

void execGetStateName(UObject* Context, FFrame& Stack, void* Result)
{
	Stack.Finish();
	FStateFrame* SF = Context->GetStateFrame();
	*static_cast<FName*>(Result) =
	    SF ? (SF->StateNode ? SF->StateNode->GetFName() : Context->GetClass()->GetFName()) : FName(NAME_None);
}
} // namespace

Native intUObjectexecGotoState = &execGotoState;
Native intUObjectexecEnable = &execEnable;
Native intUObjectexecDisable = &execDisable;
Native intUObjectexecIsInState = &execIsInState;
Native intUObjectexecGetStateName = &execGetStateName;

// 281 and 284 do not fit in one token byte. execHighNative reaches them through a prefix: 281 is
// prefix 1 and byte 25, as 256 + 25.
void RegisterStateNatives()
{
	guard(RegisterStateNatives);
	GRegisterNative(113, intUObjectexecGotoState);
	GRegisterNative(117, intUObjectexecEnable);
	GRegisterNative(118, intUObjectexecDisable);
	GRegisterNative(281, intUObjectexecIsInState);
	GRegisterNative(284, intUObjectexecGetStateName);
	unguard;
}

// The null pair ends the table, so new rows go before it.
const FNativeTableRow GCoreUObjectStateRows[] = {
    {TEXT("intUObjectexecGotoState"), &execGotoState},   {TEXT("intUObjectexecEnable"), &execEnable},
    {TEXT("intUObjectexecDisable"), &execDisable},       {TEXT("intUObjectexecIsInState"), &execIsInState},
    {TEXT("intUObjectexecGetStateName"), &execGetStateName}, {nullptr, nullptr}};
