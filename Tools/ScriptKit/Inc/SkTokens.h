// The bytecode tokens as ScriptKit reads and writes them: the token
// numbers and, for each, the layout of its operands.
#pragma once

#include "Core.h"

// Token numbers of compiled script code.
enum EExprToken : BYTE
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
	EX_Skip = 0x18,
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
	EX_ExtendedNative = 0x60,
	EX_FirstNative = 0x70,
};

// The version a DebugInfo token carries when it belongs to the call before it.
enum
{
	SK_DEBUGINFO_VERSION = 100
};

// Operand layout letters, in stream order:
//   b  BYTE            w  WORD (a number)      i  INT        f  FLOAT
//   o  object (4)      n  name (4)             e  expression
//   j  WORD code offset (jump, iterator end)
//   s  WORD skip over the next expression, then a BYTE result size
//   k  WORD skip over the next expression
//   z  8-bit string    u  16-bit string
//   c  case: WORD next-case offset, then an expression unless 0xFFFF
//   l  label table: name and INT code offset pairs up to a None name
//   p  call parameters: expressions up to EndFunctionParms, then a
//      version-100 DebugInfo when one follows
//   q  parameters without the DebugInfo look-ahead
struct FSkTokenInfo
{
	const TCHAR* Name;
	const char* Layout;
};

// The name and layout of a token below 0x60, or null for an invalid one.
const FSkTokenInfo* SkGetTokenInfo(BYTE Token);
// The token of a name (case-insensitive), or -1.
INT SkFindToken(const TCHAR* Name);
