// The script machine: the code tokens, the execution frames, the native
// tables by number and by name, the interpreter globals and the code
// verifier.
//
// A native entry is a plain function taking the context object, the frame
// and the result address. Member functions of UObject and its subclasses
// reach the tables through a thunk (ZR_NATIVE), so every entry has the same
// type, entries compare cleanly with the "undefined" filler, and a thunk of
// a subclass native checks that its context object is of that class.
#pragma once

#include <type_traits>

#include "CoreTypes.h"
#include "ZrMem.h"
#include "ZrName.h"
#include "ZrOutputDevice.h"

class UObject;
class UStruct;
class UState;
class UFunction;
class UProperty;
class UClass;

struct FFrame;
typedef void (*Native)(UObject* Context, FFrame& Stack, void* Result);
typedef Native NativeFunc;

/*-----------------------------------------------------------------------------
    Code tokens.
-----------------------------------------------------------------------------*/

// The first byte of every token; a byte b is always dispatched through
// GNatives slot b.
enum EExprToken
{
	EX_LocalVariable = 0x00,
	EX_InstanceVariable = 0x01,
	EX_DefaultVariable = 0x02,
	EX_Return = 0x04,
	EX_Switch = 0x05,
	EX_Jump = 0x06,
	EX_JumpIfNot = 0x07,
	EX_Stop = 0x08,
	EX_Assert = 0x09,
	EX_Case = 0x0A,
	EX_Nothing = 0x0B,
	EX_LabelTable = 0x0C,
	EX_GotoLabel = 0x0D,
	EX_EatString = 0x0E,
	EX_Let = 0x0F,
	EX_DynArrayElement = 0x10,
	EX_New = 0x11,
	EX_ClassContext = 0x12,
	EX_MetaCast = 0x13,
	EX_LetBool = 0x14,
	EX_EndFunctionParms = 0x16,
	EX_Self = 0x17,
	EX_Skip = 0x18, // no handler; the package format gives it a WORD and one expr
	EX_Context = 0x19,
	EX_ArrayElement = 0x1A,
	EX_VirtualFunction = 0x1B,
	EX_FinalFunction = 0x1C,
	EX_IntConst = 0x1D,
	EX_FloatConst = 0x1E,
	EX_StringConst = 0x1F,
	EX_ObjectConst = 0x20,
	EX_NameConst = 0x21,
	EX_RotationConst = 0x22,
	EX_VectorConst = 0x23,
	EX_ByteConst = 0x24,
	EX_IntZero = 0x25,
	EX_IntOne = 0x26,
	EX_True = 0x27,
	EX_False = 0x28,
	EX_NativeParm = 0x29,
	EX_NoObject = 0x2A,
	EX_IntConstByte = 0x2C,
	EX_BoolVariable = 0x2D,
	EX_DynamicCast = 0x2E,
	EX_Iterator = 0x2F,
	EX_IteratorPop = 0x30,
	EX_IteratorNext = 0x31,
	EX_StructCmpEq = 0x32,
	EX_StructCmpNe = 0x33,
	EX_UnicodeStringConst = 0x34,
	EX_StructMember = 0x36,
	EX_DynArrayLength = 0x37,
	EX_GlobalFunction = 0x38,
	EX_PrimitiveCast = 0x39,
	EX_DynArrayInsert = 0x40,
	EX_DynArrayRemove = 0x41,
	EX_DebugInfo = 0x42,
	EX_DelegateFunction = 0x43,
	EX_DelegateProperty = 0x44,
	EX_LetDelegate = 0x45,
	EX_EndOfScript = 0x47,
	EX_ExtendedNative = 0x60, // HighNative0 .. HighNative15: 0x60 .. 0x6F
	EX_FirstNative = 0x70,
	EX_Max = 0x1000,
};

// Cast codes, the byte after EX_PrimitiveCast (GCasts slot).
enum ECastToken
{
	CST_RotatorToVector = 0x39,
	CST_ByteToInt = 0x3A,
	CST_ByteToBool = 0x3B,
	CST_ByteToFloat = 0x3C,
	CST_IntToByte = 0x3D,
	CST_IntToBool = 0x3E,
	CST_IntToFloat = 0x3F,
	CST_BoolToByte = 0x40,
	CST_BoolToInt = 0x41,
	CST_BoolToFloat = 0x42,
	CST_FloatToByte = 0x43,
	CST_FloatToInt = 0x44,
	CST_FloatToBool = 0x45,
	CST_ObjectToBool = 0x47,
	CST_NameToBool = 0x48,
	CST_StringToByte = 0x49,
	CST_StringToInt = 0x4A,
	CST_StringToBool = 0x4B,
	CST_StringToFloat = 0x4C,
	CST_StringToVector = 0x4D,
	CST_StringToRotator = 0x4E,
	CST_VectorToBool = 0x4F,
	CST_VectorToRotator = 0x50,
	CST_RotatorToBool = 0x51,
	CST_ByteToString = 0x52,
	CST_IntToString = 0x53,
	CST_BoolToString = 0x54,
	CST_FloatToString = 0x55,
	CST_ObjectToString = 0x56,
	CST_NameToString = 0x57,
	CST_VectorToString = 0x58,
	CST_RotatorToString = 0x59,
	CST_Max = 0xFF,
};

// Debug opcodes, the last byte of EX_DebugInfo.
enum EDebugOpCode
{
	DI_Let = 0x00,
	DI_SimpleIf = 0x01,
	DI_Switch = 0x02,
	DI_While = 0x03,
	DI_Assert = 0x04,
	DI_Return = 0x10,
	DI_ReturnNothing = 0x11,
	DI_NewStack = 0x20,
	DI_NewStackLatent = 0x21,
	DI_NewStackLabel = 0x22,
	DI_PrevStack = 0x30,
	DI_PrevStackLatent = 0x31,
	DI_PrevStackLabel = 0x32,
	DI_PrevStackState = 0x33,
	DI_EFP = 0x40,
	DI_EFPOper = 0x41,
	DI_EFPIter = 0x42,
	DI_ForInit = 0x50,
	DI_ForEval = 0x51,
	DI_ForInc = 0x52,
	DI_BreakLoop = 0x60,
	DI_BreakFor = 0x61,
	DI_BreakForEach = 0x62,
	DI_BreakSwitch = 0x63,
	DI_ContinueLoop = 0x70,
	DI_ContinueForeach = 0x71,
	DI_ContinueFor = 0x72,
};

// The DebugInfo version the interpreter understands.
enum
{
	DEBUGINFO_VERSION = 100
};

// The name of a debug opcode, or null.
const TCHAR* GetOpCodeName(BYTE OpCode);

/*-----------------------------------------------------------------------------
    Limits.
-----------------------------------------------------------------------------*/

enum
{
	// Jumps per tick before a loop counts as runaway.
	SCRIPT_RUNAWAY_LIMIT = 10000000,
	// Bytes a token may move or clear (a dynamic array's insert, remove or
	// new length) for each jump they count as toward the runaway limit.
	SCRIPT_WORK_BYTES_PER_JUMP = 1024,
	// Nested script function bodies per tick.
	SCRIPT_RECURSION_LIMIT = 250,
	// The largest code block, frame or struct temporary script may use; the
	// verifier refuses anything larger, so stack temporaries stay bounded.
	SCRIPT_MAX_CODE = 0xFFFF,
	SCRIPT_MAX_FRAME = 0x10000,
	// Nesting of sub-expressions the verifier accepts.
	SCRIPT_MAX_NESTING = 256,
	// The most characters a string operator or function of script makes;
	// one that would make more is refused with a script warning.
	SCRIPT_MAX_STRING_LEN = 1 << 24,
};

/*-----------------------------------------------------------------------------
    Object references in code.
-----------------------------------------------------------------------------*/

// An object operand in loaded code is 4 bytes: the object's index in the
// global object table plus one, 0 for none. Objects outside the table
// (class defaults) cannot be encoded and give 0.
DWORD appEncodeScriptObject(const UObject* Obj);
// The object of an encoded operand; null for 0 or a slot that is empty.
UObject* appDecodeScriptObject(DWORD Ref);

/*-----------------------------------------------------------------------------
    Frames.
-----------------------------------------------------------------------------*/

// A script execution frame: the struct whose code runs, the object, the
// code position and the locals. Messages written to it are script reports.
struct FFrame : public FOutputDevice
{
	UStruct* Node = nullptr;
	UObject* Object = nullptr;
	BYTE* Code = nullptr;
	BYTE* Locals = nullptr;

	FFrame(UObject* InObject);
	FFrame(UObject* InObject, UStruct* InNode, INT CodeOffset, BYTE* InLocals);
	FFrame(const FFrame&) = default;
	virtual ~FFrame() = default;

	// Reports "Object (Node:Offset) Message": fatal for Critical or under
	// STRICT, otherwise logged under Event.
	void Serialize(const TCHAR* Msg, EName Event) override;

	// A script report that no event filter drops (Critical is always
	// heard, even before the log is up).
	template <typename... A> void Reportf(EName Event, TFmt<A...> Fmt, const A&... Args)
	{
		const TFormatArgPack<A...> Pack(Args...);
		ReportArgs(Event, Fmt.Text(), Pack.View());
	}
	void ReportArgs(EName Event, const TCHAR* Fmt, const FFormatArgs& Args);

	// Reads one token and runs its handler on Context.
	inline void Step(UObject* Context, void* Result);

	// Operand reads; each advances Code by the operand's width.
	BYTE ReadByte()
	{
		return *Code++;
	}
	_WORD ReadWord()
	{
		_WORD V = appReadUnaligned<_WORD>(Code);
		Code += 2;
		return V;
	}
	INT ReadInt()
	{
		INT V = appReadUnaligned<INT>(Code);
		Code += 4;
		return V;
	}
	FLOAT ReadFloat()
	{
		FLOAT V = appReadUnaligned<FLOAT>(Code);
		Code += 4;
		return V;
	}
	FName ReadName();
	// An object operand: one bounds check and one load from the object table
	// (defined with UObject, ZrObject.h).
	inline UObject* ReadObject();
	// Skips the end-of-parameters token and a DebugInfo token after it.
	inline void Finish();

	// The code offset of the current position in Node's script (0 without).
	INT CodeOffset() const;
};

// An object's state frame.
struct FStateFrame : public FFrame
{
	UState* StateNode = nullptr;
	QWORD ProbeMask = ~QWORD(0);
	INT LatentAction = 0;

	// Node and state node are the object's class; no code, no locals.
	explicit FStateFrame(UObject* InObject);
};

/*-----------------------------------------------------------------------------
    Native tables.
-----------------------------------------------------------------------------*/

// The native table by number; every slot holds the "undefined" filler until
// something registers there.
extern Native GNatives[EX_Max];
// The conversions by cast code.
extern Native GCasts[CST_Max];
// A second registration of an index or of a cast code (0 = none).
extern INT GNativeDuplicate;
extern INT GCastDuplicate;
// The filler of every empty slot ("Unknown code token %02X").
void ZrExecUndefined(UObject* Context, FFrame& Stack, void* Result);
// Stores a native under a number (-1: by name only); returns 0. A number
// taken twice or out of range is recorded in GNativeDuplicate.
BYTE GRegisterNative(INT iNative, const Native& Func);
BYTE GRegisterCast(INT CastCode, const Native& Func);
// Clears both tables back to the filler (tests).
void ZrResetNativeTables();
// Registers the interpreter's tokens and the Object natives built so far.
void RegisterCoreNatives();
// Registers the string, vector, rotator, curve and quaternion natives
// (ZrNativesArgs.h); RegisterCoreNatives calls it.
void RegisterCoreNativesB();

// A lookup function answers a native's or a class pointer's name with its
// address, or null.
typedef void* (*FNativeLookupFunc)(const TCHAR* Name);
enum
{
	NATIVE_LOOKUP_SLOTS = 128
};
extern FNativeLookupFunc GNativeLookupFuncs[NATIVE_LOOKUP_SLOTS];
// Puts Func in the first free slot (once); false when the table is full.
UBOOL GRegisterNativeLookup(FNativeLookupFunc Func);

// Set once script may run.
extern UBOOL GIsScriptable;
// Every script report is fatal ("STRICT").
extern UBOOL GIsStrict;

/*-----------------------------------------------------------------------------
    Interpreter globals.
-----------------------------------------------------------------------------*/

extern UProperty* GProperty;
extern BYTE* GPropAddr;
extern UObject* GPropObject;
extern DWORD GRuntimeUCFlags;
extern INT GScriptEntryTag;

class UField;
class UStruct;
class UClass;

// The object the member of the innermost running context runs on (for a
// class context: the class's defaults) and the class whose layout it has.
// The verifier checks what code reads or calls on its own object; what a
// context member reads or calls there is checked when it runs
// (ZrContextHasMember). Kept by FScriptContextScope.
struct FScriptContextOn
{
	UObject* Object = nullptr;
	UClass* Class = nullptr;
};
extern FScriptContextOn GScriptContextOn;
struct FScriptContextScope
{
	FScriptContextOn Saved;
	FScriptContextScope(UObject* Object, UClass* Class) : Saved(GScriptContextOn) { GScriptContextOn = {Object, Class}; }
	~FScriptContextScope() { GScriptContextOn = Saved; }
	FScriptContextScope(const FScriptContextScope&) = delete;
	FScriptContextScope& operator=(const FScriptContextScope&) = delete;
};
// The struct (class, function, state or script struct) a field is declared
// in; null when its outer is something else (the inner property of an
// array, or damaged data).
UStruct* ZrOuterStruct(const UField* Field);
// True unless Context is the object a context member runs on and Owner (the
// struct a variable or function belongs to) is not its class or a class
// above it; then the error is reported on the frame.
UBOOL ZrContextHasMemberSlow(UObject* Context, FFrame& Stack, UStruct* Owner, const UField* Member);
inline UBOOL ZrContextHasMember(UObject* Context, FFrame& Stack, UStruct* Owner, const UField* Member)
{
	return Context != GScriptContextOn.Object || ZrContextHasMemberSlow(Context, Stack, Owner, Member);
}
// The same for a variable or a delegate: its struct is looked up only
// inside a context (every other read of a variable stays as cheap as it was).
inline UBOOL ZrContextHasField(UObject* Context, FFrame& Stack, const UField* Member)
{
	return Context != GScriptContextOn.Object ||
	       ZrContextHasMemberSlow(Context, Stack, ZrOuterStruct(Member), Member);
}

// The dynamic array elements the last element token went through,
// outermost first, so that an out operand's address can be found again
// (and checked) after later operands have run and may have resized or
// emptied the array. Level i's Offset is where, inside its element, the
// next level's array lies (the last level's is 0 as the token leaves it).
// Whoever wants to read it clears it before stepping.
enum
{
	SCRIPT_MAX_ELEM_PATH = 4
};
struct FScriptElemPath
{
	struct FLevel
	{
		INT Index;
		INT Size;
		INT Offset;
	};
	FArray* Root = nullptr; // null: the last variable was no array element
	INT Depth = 0;          // above SCRIPT_MAX_ELEM_PATH: too deep to follow
	FLevel Level[SCRIPT_MAX_ELEM_PATH] = {};

	void Clear()
	{
		Root = nullptr;
		Depth = 0;
	}
	// The address the path names now (the last element plus its Offset),
	// or null when an element on the way no longer exists.
	BYTE* Resolve() const;
	// Records that an element token addressed Array(Index): nested inside
	// the element the path names (when Array lies in it) or a new root.
	void NoteElement(FArray* Array, INT Index, INT Size);
};
extern FScriptElemPath GPropElemPath;

enum ERuntimeUCFlags
{
	RUC_ArrayLengthSet = 0x01,
};

// The debugger hook: null in this system; the interpreter calls it at its
// hook points when something sets it.
class FScriptDebugger
{
public:
	virtual void DebugInfo(UObject* Obj, FFrame* Stack, BYTE OpCode, INT LineNum, INT InputPos) = 0;
	virtual void NotifyGC() = 0;
	virtual void NotifyAccessedNone() = 0;
	virtual UBOOL NotifyAssertionFailed(INT LineNum) = 0;
	virtual UBOOL NotifyInfiniteLoop() = 0;

protected:
	~FScriptDebugger() = default;
};
extern FScriptDebugger* GDebugger;

// The jump and recursion counters of the current tick.
INT GetScriptRunaway();
INT GetScriptRecurse();
void SetScriptRunaway(INT Value);
// Clears both counters; returns 0.
INT GInitRunaway();
// Counts a jump (runaway check).
void ZrCheckRunaway(FFrame& Stack);
// Counts Bytes moved or cleared by one token as jumps, one for each
// SCRIPT_WORK_BYTES_PER_JUMP, so that a loop that moves a large array each
// time ends as a loop of as many plain jumps would.
void ZrChargeScriptWork(FFrame& Stack, SQWORD Bytes);
// Counts a script function body; false when the recursion limit is passed
// (the frame has reported it). ZrLeaveScriptBody undoes the count.
UBOOL ZrEnterScriptBody(FFrame& Stack);
void ZrLeaveScriptBody();

// The bytes of the scratch buffer each statement's value goes into: the
// largest value script can produce (never below 1 KB).
extern INT GScriptScratchSize;

// Whether the statement at Code leaves nothing in the statement buffer (an
// assignment, a jump, a label jump, a stop or no operation, each through
// its built-in handler): the statement runners clear the buffer only before
// the other statements, which may construct a value there.
// GStatementNoValue[T] is the built-in handler of such a statement token T
// (null for every other token).
extern Native GStatementNoValue[256];
inline UBOOL ZrStatementLeavesNoValue(const BYTE* Code)
{
	if (!Code)
		return 0;
	const Native Handler = GStatementNoValue[*Code];
	return Handler && GNatives[*Code] == Handler;
}

// Clears Buffer (GScriptScratchSize bytes) for the statement at Code,
// unless that statement leaves nothing there.
inline void ZrClearStatementBuffer(const BYTE* Code, BYTE* Buffer)
{
	if (!ZrStatementLeavesNoValue(Code))
		appMemzero(Buffer, GScriptScratchSize);
}

// The statement buffer of the statement a runner is stepping (null between
// statements). Nothing reads a statement's value: a function called with
// it as its result (a call statement) destroys the value it returned
// there, a string or anything else that owns memory.
extern BYTE* GScriptStatementBuffer;

// Steps the statement at Stack.Code with its value going to Buffer.
inline void ZrStepStatement(FFrame& Stack, UObject* Context, BYTE* Buffer)
{
	GScriptStatementBuffer = Buffer;
	Stack.Step(Context, Buffer);
	GScriptStatementBuffer = nullptr;
}

// Runs a function body's code (frame set up on Node = the function) until
// its Return; the return value goes to Result. The interpreter's bytecode
// runner.
void ZrRunScriptBody(FFrame& Stack, void* Result);

// Function bodies run through a form decoded once from their code
// (Core/Src/Script/ZrScriptFast.h). GScriptFastGeneration is bumped whenever
// what the decoded forms rest on may have changed (a struct linked anew, a
// native registered, the native tables reset); ZrFreeFastCode frees a
// function's form when the function goes away.
// GScriptFastEnabled = 0 runs every body through the token handlers (the
// differential tests compare both).
extern INT GScriptFastGeneration;
extern UBOOL GScriptFastEnabled;
void ZrFreeFastCode(UFunction* Function);

// Skips one complete expression at Stack.Code without running it; false
// when the code is not well formed (only verified code is skipped at run
// time).
UBOOL ZrSkipExpr(const BYTE* Start, INT Size, INT& Pos);

/*-----------------------------------------------------------------------------
    Code verification.
-----------------------------------------------------------------------------*/

// Checks a struct's code and that of its functions and states: every token
// known, every operand and jump target inside the code, every property and
// object operand of the right kind, sizes within bounds, and the kind and
// size of every value where it is stored, passed or read (Core/README.md
// lists each token's rule). A function of a class must take the same
// parameters and return the same as the function of its name that it
// overrides. On failure Error receives the reason (with the offset) and the
// result is false.
UBOOL VerifyScript(UStruct* Struct, FString* Error = nullptr);

// The declaration of a native that code calls by number
// (Core/Src/Script/ZrNativeSignatures.cpp describes the text).
struct FNativeSignatureRow
{
	INT Number;
	const char* Decl;
};
// Core's and Engine's rows.
const FNativeSignatureRow* ZrCoreNativeSignatures(INT& Count);
// Declares a native number for the code check (a module's or a test's
// natives of its own); a later row for the same number replaces an earlier
// one. Decl must stay valid.
void appRegisterNativeSignature(INT Number, const char* Decl);
// The declaration of a number, or null when it has none.
const char* appNativeSignature(INT Number);
// Whether two functions take the same parameters (count, order, property
// classes, sizes, out and optional flags) and return the same; Why
// receives the first difference.
UBOOL appSameFunctionShape(UFunction* A, UFunction* B, FString* Why = nullptr);

/*-----------------------------------------------------------------------------
    Stepping.
-----------------------------------------------------------------------------*/

inline void FFrame::Step(UObject* Context, void* Result)
{
	const INT B = *Code++;
	GNatives[B](Context, *this, Result);
}

// Skips the arguments a call has beyond those its native read, up to the
// end of its parameter list, with an error on the frame (damaged code; the
// extra arguments do not run). Code becomes null when no end is found.
void ZrSkipExtraParms(FFrame& Stack);

inline void FFrame::Finish()
{
	if (ZR_UNLIKELY(!Code || *Code != EX_EndFunctionParms))
	{
		ZrSkipExtraParms(*this);
		if (!Code)
			return;
	}
	Code++;
	if (*Code == EX_DebugInfo)
	{
		Code++;
		GNatives[EX_DebugInfo](Object, *this, nullptr);
	}
}

// The thunk that enters a member native of class T in the tables. A native
// of a class other than UObject checks its context object's class first.
void ZrNativeWrongClass(UObject* Context, FFrame& Stack, UClass* Owner);
UBOOL ZrObjectIsA(const UObject* Obj, UClass* Class);
template <class T, void (T::*Func)(FFrame&, void*)> void ZrNativeThunk(UObject* Context, FFrame& Stack, void* Result)
{
	if constexpr (!std::is_same_v<T, UObject>)
	{
		if (!ZrObjectIsA(Context, T::StaticClass()))
		{
			ZrNativeWrongClass(Context, Stack, T::StaticClass());
			return;
		}
	}
	(static_cast<T*>(Context)->*Func)(Stack, Result);
}
#define ZR_NATIVE(TClass, Func) (&ZrNativeThunk<TClass, &TClass::Func>)

// Parameter helpers for native function bodies.
#define P_GET_INT(Var)                                                                                                 \
	INT Var = 0;                                                                                                       \
	Stack.Step(Stack.Object, &Var);
#define P_GET_UBOOL(Var)                                                                                               \
	UBOOL Var = 0;                                                                                                     \
	Stack.Step(Stack.Object, &Var);
#define P_GET_FLOAT(Var)                                                                                               \
	FLOAT Var = 0.f;                                                                                                   \
	Stack.Step(Stack.Object, &Var);
#define P_GET_BYTE(Var)                                                                                                \
	BYTE Var = 0;                                                                                                      \
	Stack.Step(Stack.Object, &Var);
#define P_GET_NAME(Var)                                                                                                \
	FName Var = NAME_None;                                                                                             \
	Stack.Step(Stack.Object, &Var);
#define P_GET_STR(Var)                                                                                                 \
	FString Var;                                                                                                       \
	Stack.Step(Stack.Object, &Var);
#define P_GET_OBJECT(TClass, Var)                                                                                      \
	TClass* Var = nullptr;                                                                                             \
	Stack.Step(Stack.Object, &Var);
#define P_GET_INT_REF(Var)                                                                                             \
	INT Var##T = 0;                                                                                                    \
	GPropAddr = nullptr;                                                                                               \
	Stack.Step(Stack.Object, &Var##T);                                                                                 \
	INT* Var = GPropAddr ? reinterpret_cast<INT*>(GPropAddr) : &Var##T;
#define P_FINISH Stack.Finish();
// Finishes an iterator call's parameter list: the loop's end offset follows
// at once, so the byte after the end token is that operand, never a debug
// token (the code walkers read it so too).
#define P_FINISH_ITERATOR Stack.Code++;

/*-----------------------------------------------------------------------------
    More parameter helpers: out parameters (with the network-dirty
    notification), optional parameters with their defaults, and the
    registration of the Object natives of the conversions, math, and
    built-in library.
-----------------------------------------------------------------------------*/

// Steps an out parameter into Local; its address is the variable's own
// when the step named one, else the local.
#define ZR_P_GET_REF(Type, Var, Init)                                                                                  \
	Type Var##T = Init;                                                                                                \
	GPropAddr = nullptr;                                                                                               \
	Stack.Step(Stack.Object, &Var##T);                                                                                 \
	if (GPropObject)                                                                                                   \
		GPropObject->NetDirty(GProperty);                                                                              \
	Type* Var = GPropAddr ? reinterpret_cast<Type*>(GPropAddr) : &Var##T;
#ifndef P_GET_FLOAT_REF
#define P_GET_FLOAT_REF(Var) ZR_P_GET_REF(FLOAT, Var, 0.f)
#endif
#ifndef P_GET_OBJECT_REF
#define P_GET_OBJECT_REF(TClass, Var) ZR_P_GET_REF(TClass*, Var, nullptr)
#endif
// Optional parameters: a left-out operand (EX_Nothing) keeps the default.
#ifndef P_GET_UBOOL_OPTX
#define P_GET_UBOOL_OPTX(Var, Def)                                                                                     \
	UBOOL Var = Def;                                                                                                   \
	Stack.Step(Stack.Object, &Var);
#endif
#ifndef P_GET_INT_OPTX
#define P_GET_INT_OPTX(Var, Def)                                                                                       \
	INT Var = Def;                                                                                                     \
	Stack.Step(Stack.Object, &Var);
#endif
#ifndef P_GET_STR_OPTX
#define P_GET_STR_OPTX(Var, Def)                                                                                       \
	FString Var(Def);                                                                                                  \
	Stack.Step(Stack.Object, &Var);
#endif
#ifndef P_GET_NAME_OPTX
#define P_GET_NAME_OPTX(Var, Def)                                                                                      \
	FName Var = Def;                                                                                                   \
	Stack.Step(Stack.Object, &Var);
#endif

// Enters the conversions, float operators and math functions and the
// built-in Object library in the tables by number and cast code (once), and
// their by-name lookup in GNativeLookupFuncs (each call, so that a cleared
// lookup table gets it back).
void RegisterCoreNativesA();
