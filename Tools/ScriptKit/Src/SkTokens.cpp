/*
 * Describes each non-native script token by its byte, its printed name and the layout of its
 * operands. A single table is the source for both directions: lookup by byte goes through a
 * pointer array filled from it on first use, and lookup by name scans the table itself. The
 * disassembler and the text assembler both follow these layouts, so a changed entry changes how
 * code is read and written alike.
 */
#include "SkTokens.h"

namespace
{
struct FSkTokenEntry
{
	BYTE Token;
	FSkTokenInfo Info;
};

// Layout letters stand in the order the operands have in the code. An 's' or 'k' must be followed
// by the 'e' it covers, since the readers handle both together: the "ese" of Context is an object
// expression, a skip with a size, then the member. Token values index GTokenInfo, so they must lie
// below EX_ExtendedNative.
const FSkTokenEntry GTokenTable[] = {
    {EX_LocalVariable, {TEXT("LocalVariable"), "o"}},
    {EX_InstanceVariable, {TEXT("InstanceVariable"), "o"}},
    {EX_DefaultVariable, {TEXT("DefaultVariable"), "o"}},
    {EX_Return, {TEXT("Return"), "e"}},
    {EX_Switch, {TEXT("Switch"), "be"}},
    {EX_Jump, {TEXT("Jump"), "j"}},
    {EX_JumpIfNot, {TEXT("JumpIfNot"), "je"}},
    {EX_Stop, {TEXT("Stop"), ""}},
    {EX_Assert, {TEXT("Assert"), "we"}},
    {EX_Case, {TEXT("Case"), "c"}},
    {EX_Nothing, {TEXT("Nothing"), ""}},
    {EX_LabelTable, {TEXT("LabelTable"), "l"}},
    {EX_GotoLabel, {TEXT("GotoLabel"), "e"}},
    {EX_EatString, {TEXT("EatString"), "e"}},
    {EX_Let, {TEXT("Let"), "ee"}},
    {EX_DynArrayElement, {TEXT("DynArrayElement"), "ee"}},
    {EX_New, {TEXT("New"), "eeee"}},
    {EX_ClassContext, {TEXT("ClassContext"), "ese"}},
    {EX_MetaCast, {TEXT("MetaCast"), "oe"}},
    {EX_LetBool, {TEXT("LetBool"), "ee"}},
    {EX_EndFunctionParms, {TEXT("EndFunctionParms"), ""}},
    {EX_Self, {TEXT("Self"), ""}},
    {EX_Skip, {TEXT("Skip"), "ke"}},
    {EX_Context, {TEXT("Context"), "ese"}},
    {EX_ArrayElement, {TEXT("ArrayElement"), "ee"}},
    {EX_VirtualFunction, {TEXT("VirtualFunction"), "np"}},
    {EX_FinalFunction, {TEXT("FinalFunction"), "op"}},
    {EX_IntConst, {TEXT("IntConst"), "i"}},
    {EX_FloatConst, {TEXT("FloatConst"), "f"}},
    {EX_StringConst, {TEXT("StringConst"), "z"}},
    {EX_ObjectConst, {TEXT("ObjectConst"), "o"}},
    {EX_NameConst, {TEXT("NameConst"), "n"}},
    {EX_RotationConst, {TEXT("RotationConst"), "iii"}},
    {EX_VectorConst, {TEXT("VectorConst"), "fff"}},
    {EX_ByteConst, {TEXT("ByteConst"), "b"}},
    {EX_IntZero, {TEXT("IntZero"), ""}},
    {EX_IntOne, {TEXT("IntOne"), ""}},
    {EX_True, {TEXT("True"), ""}},
    {EX_False, {TEXT("False"), ""}},
    {EX_NativeParm, {TEXT("NativeParm"), "o"}},
    {EX_NoObject, {TEXT("NoObject"), ""}},
    {EX_IntConstByte, {TEXT("IntConstByte"), "b"}},
    {EX_BoolVariable, {TEXT("BoolVariable"), "e"}},
    {EX_DynamicCast, {TEXT("DynamicCast"), "oe"}},
    {EX_Iterator, {TEXT("Iterator"), "ej"}},
    {EX_IteratorPop, {TEXT("IteratorPop"), ""}},
    {EX_IteratorNext, {TEXT("IteratorNext"), ""}},
    {EX_StructCmpEq, {TEXT("StructCmpEq"), "oee"}},
    {EX_StructCmpNe, {TEXT("StructCmpNe"), "oee"}},
    {EX_UnicodeStringConst, {TEXT("UnicodeStringConst"), "u"}},
    {EX_StructMember, {TEXT("StructMember"), "oe"}},
    {EX_DynArrayLength, {TEXT("DynArrayLength"), "e"}},
    {EX_GlobalFunction, {TEXT("GlobalFunction"), "np"}},
    {EX_PrimitiveCast, {TEXT("PrimitiveCast"), "be"}},
    {EX_DynArrayInsert, {TEXT("DynArrayInsert"), "eee"}},
    {EX_DynArrayRemove, {TEXT("DynArrayRemove"), "eee"}},
    {EX_DebugInfo, {TEXT("DebugInfo"), "iiib"}},
    {EX_DelegateFunction, {TEXT("DelegateFunction"), "onq"}},
    {EX_DelegateProperty, {TEXT("DelegateProperty"), "n"}},
    {EX_LetDelegate, {TEXT("LetDelegate"), "ee"}},
    {EX_EndOfScript, {TEXT("EndOfScript"), ""}},
};

// Points into GTokenTable. Static storage starts as null, so a byte with no entry stays null and
// is reported as a bad token.
const FSkTokenInfo* GTokenInfo[EX_ExtendedNative];
bool GTokenInfoReady = false;

void InitTokenInfo()
{
	if (GTokenInfoReady)
		return;
	for (const FSkTokenEntry& E : GTokenTable)
		GTokenInfo[E.Token] = &E.Info;
	GTokenInfoReady = true;
}
} // namespace

const FSkTokenInfo* SkGetTokenInfo(BYTE Token)
{
	InitTokenInfo();
	// Native tokens lie past the end of the array and give null, so callers deal with them before
	// asking here.
	return Token < EX_ExtendedNative ? GTokenInfo[Token] : nullptr;
}

// Ignores case and needs no InitTokenInfo. Native and HighNative are not in the table, so the text
// assembler tests for those words first; -1 means no match.
INT SkFindToken(const TCHAR* Name)
{
	for (const FSkTokenEntry& E : GTokenTable)
		if (appStricmp(E.Info.Name, Name) == 0)
			return E.Token;
	return -1;
}
