// The interpreter core: frames and their reports, object references in
// code, the runaway and recursion limits, the debug opcode names and the
// bytecode runner of script function bodies.
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrFile.h"
#include "ZrObject.h"
#include "ZrParse.h"
#include "ZrProp.h"
#include "ZrScriptCore.h"
#include "ZrScriptFast.h"

#include <alloca.h>

// GProperty, GPropAddr and GPropObject are a side channel beside an expression's value: a variable
// token leaves its property, address and owner here. Any later expression may overwrite them, so
// readers clear what they rely on, step one expression and read straight after.
UProperty* GProperty = nullptr;
BYTE* GPropAddr = nullptr;
UObject* GPropObject = nullptr;
DWORD GRuntimeUCFlags = 0;
// Nesting depth of ProcessEvent. Cycles are added to the total by the outermost entry, so nested
// events are not counted twice.
INT GScriptEntryTag = 0;
FScriptDebugger* GDebugger = nullptr;

// Loop work done since the last reset, counted in jumps and compared with SCRIPT_RUNAWAY_LIMIT.
INT GScriptRunaway = 0;
// Script bodies now running inside one another; ZrEnterScriptBody raises it.
INT GScriptRecurse = 0;
FScriptContextOn GScriptContextOn;

/*-----------------------------------------------------------------------------
    FFrame.
-----------------------------------------------------------------------------*/

FFrame::FFrame(UObject* InObject) : Object(InObject)
{
	// A frame made from an object alone takes the object's class as its node, so that reports can
	// still say where they come from.
	if (InObject)
		Node = InObject->GetClass();
}

// InCodeOffset is a byte offset into the node's script. InLocals stays the caller's memory: the
// frame just points at it, so the block must outlive the frame.
FFrame::FFrame(UObject* InObject, UStruct* InNode, INT InCodeOffset, BYTE* InLocals)
    : Node(InNode), Object(InObject), Code(InNode ? InNode->Script.GetData() + InCodeOffset : nullptr),
      Locals(InLocals)
{
}

FName FFrame::ReadName()
{
	// The index sits in the byte stream at any alignment, so it cannot be read through an INT
	// pointer.
	const INT I = appReadUnaligned<INT>(Code);
	Code += 4;
	// An index with no entry becomes NAME_None. Code has already moved past the four bytes, so the
	// stream stays in step either way.
	return FName::GetEntry(I) ? FName(static_cast<EName>(I)) : FName(NAME_None);
}

INT FFrame::CodeOffset() const
{
	// Without a node, code or script bytes there is nothing to measure from, and reports show
	// offset 0.
	if (!Node || !Code || !Node->Script.Num())
		return 0;
	return static_cast<INT>(Code - Node->Script.GetData());
}

void FFrame::Serialize(const TCHAR* Msg, EName Event)
{
	guard(FFrame::Serialize);
	// The offset is printed in hex, so a frame 26 bytes into its function shows 001A. A missing
	// object or node prints as None.
	const FString Text = FString::Printf(TEXT("%s (%s:%04X) %s"), Object ? *Object->GetFullName() : TEXT("None"),
	                                     Node ? *Node->GetFullName() : TEXT("None"), CodeOffset(), Msg);
	// Strict mode sends any event to the error device, not just critical ones.
	if (Event == NAME_Critical || GIsStrict)
		GError->Log(*Text);
	else
		GLog->Log(Event, *Text);
	unguard;
}

void FFrame::ReportArgs(EName Event, const TCHAR* Fmt, const FFormatArgs& Args)
{
	TCHAR Buffer[LOGF_BUFFER_SIZE];
	wvsnprintf(Buffer, LOGF_BUFFER_SIZE, Fmt, Args);
	// The text is cut to the buffer, and the terminator is set by hand so that an overlong message
	// still ends inside it.
	Buffer[LOGF_BUFFER_SIZE - 1] = 0;
	// Critical and strict messages go out even when the log filter would drop their event.
	if (Event == NAME_Critical || GIsStrict || FOutputDevice::PassesFilter(Event))
		Serialize(Buffer, Event);
}

/*-----------------------------------------------------------------------------
    Context members.
-----------------------------------------------------------------------------*/

UStruct* ZrOuterStruct(const UField* Field)
{
	// Null when the field is null, has no outer, or sits in something that is not a struct.
	UObject* Outer = Field ? Field->GetOuter() : nullptr;
	return Outer && Outer->IsA(UStruct::StaticClass()) ? static_cast<UStruct*>(Outer) : nullptr;
}

UBOOL ZrContextHasMemberSlow(UObject* Context, FFrame& Stack, UStruct* Owner, const UField* Member)
{
	// The test uses the class recorded for the context, not the object passed in. A missing owner
	// or class counts as a failed test and is reported like a mismatch; callers are expected to
	// drop the access on 0.
	UClass* Class = GScriptContextOn.Class;
	if (Owner && Class && Class->IsChildOf(Owner))
		return 1;
	Stack.Reportf(NAME_Error, TEXT("Accessed '%s' of %s through a context of class %s"),
	              Member ? Member->GetName() : TEXT("None"), Owner ? Owner->GetName() : TEXT("None"),
	              Class ? Class->GetName() : TEXT("None"));
	(void)Context;
	return 0;
}

/*-----------------------------------------------------------------------------
    Limits.
-----------------------------------------------------------------------------*/

INT GetScriptRunaway()
{
	return GScriptRunaway;
}
INT GetScriptRecurse()
{
	return GScriptRecurse;
}
void SetScriptRunaway(INT Value)
{
	GScriptRunaway = Value;
}

// Clears both counters, so work done before the call no longer counts towards either limit. The
// return value is 0 in all cases.
INT GInitRunaway()
{
	GScriptRunaway = 0;
	GScriptRecurse = 0;
	return 0;
}

void ZrCheckRunaway(FFrame& Stack)
{
	// The count is raised before the test, so exactly SCRIPT_RUNAWAY_LIMIT jumps pass and the next
	// one trips.
	if (++GScriptRunaway > SCRIPT_RUNAWAY_LIMIT)
	{
		if (!ParseParam(appCmdLine(), TEXT("norunaway")) && (!GDebugger || GDebugger->NotifyInfiniteLoop()))
			Stack.Reportf(NAME_Critical, TEXT("Runaway loop detected (over %i iterations)"),
			              INT(SCRIPT_RUNAWAY_LIMIT));
		// Starts a fresh budget, so that if execution carries on, the following jump does not trip
		// again at once.
		GScriptRunaway = 0;
	}
}

// Charges bulk work, such as large copies, against the loop budget as if it were jumps.
void ZrChargeScriptWork(FFrame& Stack, SQWORD Bytes)
{
	// Rounds down, so work smaller than one jump's worth of bytes costs nothing.
	const SQWORD Jumps = Bytes / SCRIPT_WORK_BYTES_PER_JUMP;
	if (Jumps <= 0)
		return;
	// The remaining budget is worked out in 64 bits, and passing this test means the narrowing
	// cast below fits. With 10 jumps left, a charge of 9 is added, while a charge of 10 takes the
	// path below.
	if (Jumps < SQWORD(SCRIPT_RUNAWAY_LIMIT) - GScriptRunaway)
	{
		GScriptRunaway += INT(Jumps);
		return;
	}
	// Set to the limit itself, so the increment inside ZrCheckRunaway is what crosses it.
	GScriptRunaway = SCRIPT_RUNAWAY_LIMIT;
	ZrCheckRunaway(Stack);
}

// A return of 1 must be matched by ZrLeaveScriptBody once the body is done. After a 0 the count is
// already restored, so the caller must not leave.
UBOOL ZrEnterScriptBody(FFrame& Stack)
{
	if (++GScriptRecurse > SCRIPT_RECURSION_LIMIT)
	{
		if (GDebugger && GDebugger->NotifyInfiniteLoop())
		{
			GScriptRecurse = 0;
			return 1;
		}
		Stack.Reportf(NAME_Critical, TEXT("Infinite script recursion (%i calls) detected"),
		              INT(SCRIPT_RECURSION_LIMIT));
		// Only reached when the fatal device returns (a replaced device):
		// the body does not run.
		GScriptRecurse--;
		return 0;
	}
	return 1;
}

void ZrLeaveScriptBody()
{
	ZrLeaveScriptBodyInline();
}

/*-----------------------------------------------------------------------------
    Debug opcodes.
-----------------------------------------------------------------------------*/

const TCHAR* GetOpCodeName(BYTE OpCode)
{
	// Returns null for a value that is no debug opcode, so callers have to test the name before
	// printing it.
	switch (OpCode)
	{
	case DI_Let: return TEXT("Let");
	case DI_SimpleIf: return TEXT("SimpleIf");
	case DI_Switch: return TEXT("Switch");
	case DI_While: return TEXT("While");
	case DI_Assert: return TEXT("Assert");
	case DI_Return: return TEXT("Return");
	case DI_ReturnNothing: return TEXT("ReturnNothing");
	case DI_NewStack: return TEXT("NewStack");
	case DI_NewStackLatent: return TEXT("NewStackLatent");
	case DI_NewStackLabel: return TEXT("NewStackLabel");
	case DI_PrevStack: return TEXT("PrevStack");
	case DI_PrevStackLatent: return TEXT("PrevStackLatent");
	case DI_PrevStackLabel: return TEXT("PrevStackLabel");
	case DI_PrevStackState: return TEXT("PrevStackState");
	case DI_EFP: return TEXT("EFP");
	case DI_EFPOper: return TEXT("EFPOper");
	case DI_EFPIter: return TEXT("EFPIter");
	case DI_ForInit: return TEXT("ForInit");
	case DI_ForEval: return TEXT("ForEval");
	case DI_ForInc: return TEXT("ForInc");
	case DI_BreakLoop: return TEXT("BreakLoop");
	case DI_BreakFor: return TEXT("BreakFor");
	case DI_BreakForEach: return TEXT("BreakForEach");
	case DI_BreakSwitch: return TEXT("BreakSwitch");
	case DI_ContinueLoop: return TEXT("ContinueLoop");
	case DI_ContinueForeach: return TEXT("ContinueForeach");
	case DI_ContinueFor: return TEXT("ContinueFor");
	default: return nullptr;
	}
}

/*-----------------------------------------------------------------------------
    The bytecode runner.
-----------------------------------------------------------------------------*/

// The scratch size every statement buffer gets: the largest value script
// can produce (never below 1 KB).
INT GScriptScratchSize = 1024;
// CallFunction compares its result address with this pointer. A match means the call stands as a
// statement, and its return value is destroyed.
BYTE* GScriptStatementBuffer = nullptr;

void ZrRunScriptBody(FFrame& Stack, void* Result)
{
	guard(ZrRunScriptBody);
	// A frame without code has no body, and it returns before the recursion count is touched.
	if (!Stack.Code)
		return;
	if (!ZrEnterScriptBody(Stack))
		return;
	// Read once, so the allocation and the later clearing agree on the size even if the global
	// changes while the body runs.
	const INT ScratchSize = GScriptScratchSize;
	BYTE* Buffer = static_cast<BYTE*>(alloca(ScratchSize));
	// The fast runner gets the first try. When it returns 0, the token loop below runs the body.
	if (!ZrRunFastBody(Stack, Result, Buffer, ScratchSize))
	{
		// A statement can end the body by setting Code to null, as ZrSkipCallParms does on
		// malformed parameters, so Code is tested before it is read.
		while (Stack.Code && *Stack.Code != EX_Return)
		{
			// A statement that may leave a value gets a zeroed buffer, so bytes of an earlier
			// value are not mistaken for a live one. Skipping the clear for the others saves the
			// cost of wiping the whole scratch block.
			if (!ZrStatementLeavesNoValue(Stack.Code))
				appMemzero(Buffer, ScratchSize);
			ZrStepStatement(Stack, Stack.Object, Buffer);
		}
		if (Stack.Code)
		{
			// Passes the return token, then evaluates the expression behind it straight into the
			// caller's result.
			Stack.Code++;
			Stack.Step(Stack.Object, Result);
		}
	}
	ZrLeaveScriptBody();
	unguard;
}
