// The bytecode tokens as ScriptKit reads and writes them: the token
// numbers and, for each, the layout of its operands.
#pragma once

#include "Core.h"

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
