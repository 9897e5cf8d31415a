// Script code through an archive, token by token.
//
// In memory the code holds native values: an object operand is 4 bytes (the
// object's table index plus one, appEncodeScriptObject), a name operand its
// 4-byte name index, numbers little-endian. Through an archive each operand
// goes by its own operator, so a package stores object and name references
// in its compact forms while every code offset stays the in-memory one.
//
// Loaded code is untrusted: every operand is checked against the code's
// size before anything is written, and a damaged walk is a load error.
#include "ZrClass.h"
#include "ZrError.h"
#include "ZrLinker.h"
#include "ZrMem.h"
#include "ZrOutputDevice.h"
#include "ZrScriptCore.h"

namespace
{
// Deepest nesting of expressions a walk follows.
constexpr INT MaxExprDepth = 1024;

struct FCodeWalk
{
	UStruct* Struct;
	FArchive& Ar;
	TArray<BYTE>& Script;
	// The depth of the call an iterator token marks while it is walked (-1:
	// none): its end offset follows its parameters.
	INT IteratorCallDepth = -1;

	// Damaged code: a load error for a loading walk, fatal otherwise.
	template <typename... A> [[noreturn]] void Fail(TFmt<A...> Fmt, const A&... Args)
	{
		TCHAR Buf[1024];
		const TFormatArgPack<A...> Pack(Args...);
		wvsnprintf(Buf, ARRAY_COUNT(Buf), Fmt.Text(), Pack.View());
		if (Ar.IsLoading())
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: %s"), *GetFullNameSafe(Struct), Buf);
		}
		GError->Logf(TEXT("%s"), Buf);
		appThrowf(TEXT("%s"), Buf);
	}

	void Need(INT iCode, INT Bytes)
	{
		if (iCode < 0 || Bytes > Script.Num() - iCode)
			Fail(TEXT("script operand at %i overruns the code (%i bytes)"), iCode, Script.Num());
	}
	// A plain operand of Bytes bytes, stored as it is in memory.
	void Raw(INT& iCode, INT Bytes)
	{
		Need(iCode, Bytes);
		if (Ar.IsLoading() || Ar.IsSaving())
			Ar.Serialize(&Script(iCode), Bytes);
		iCode += Bytes;
	}
	BYTE Byte(INT& iCode)
	{
		Raw(iCode, 1);
		return Script(iCode - 1);
	}
	_WORD Word(INT& iCode)
	{
		Raw(iCode, 2);
		return appReadUnaligned<_WORD>(&Script(iCode - 2));
	}
	INT Int(INT& iCode)
	{
		Raw(iCode, 4);
		return appReadUnaligned<INT>(&Script(iCode - 4));
	}
	void Object(INT& iCode)
	{
		Need(iCode, 4);
		UObject* Obj = Ar.IsLoading() ? nullptr : appDecodeScriptObject(appReadUnaligned<DWORD>(&Script(iCode)));
		UObject* Before = Obj;
		Ar << Obj;
		if (Ar.IsLoading() || Obj != Before)
			appWriteUnaligned<DWORD>(&Script(iCode), appEncodeScriptObject(Obj));
		iCode += 4;
	}
	FName Name(INT& iCode)
	{
		Need(iCode, 4);
		FName N(NAME_None);
		if (!Ar.IsLoading())
		{
			const INT Idx = appReadUnaligned<INT>(&Script(iCode));
			N = FName::GetEntry(Idx) ? FName(static_cast<EName>(Idx)) : FName(NAME_None);
		}
		const FName Before = N;
		Ar << N;
		if (Ar.IsLoading() || N != Before)
			appWriteUnaligned<INT>(&Script(iCode), N.GetIndex());
		iCode += 4;
		return N;
	}

	INT Expr(INT& iCode, INT Depth);

	void Params(INT& iCode, INT Depth)
	{
		while (Expr(iCode, Depth) != EX_EndFunctionParms)
		{
		}
		// A debug-info record of version 100 right after the call belongs to
		// the call; an iterator call's end offset follows its parameters.
		if (Depth == IteratorCallDepth)
			return;
		if (iCode < Script.Num())
		{
			const INT SavedPos = Ar.Tell();
			INT Probe = iCode;
			const BYTE Token = Byte(Probe);
			INT Version = 0;
			if (Token == EX_DebugInfo && Probe + 4 <= Script.Num())
				Version = Int(Probe);
			if (Ar.IsLoading() || Ar.IsSaving())
				Ar.Seek(SavedPos);
			if (Token == EX_DebugInfo && Version == 100)
				Expr(iCode, Depth);
		}
	}
};

INT FCodeWalk::Expr(INT& iCode, INT Depth)
{
	if (Depth > MaxExprDepth)
		Fail(TEXT("script expressions nested deeper than %i"), MaxExprDepth);
	if (Ar.IsLoading() && Ar.IsError())
		Fail(TEXT("script data ends early"));
	const BYTE Token = Byte(iCode);
	const INT D = Depth + 1;
	if (Token >= EX_FirstNative)
	{
		Params(iCode, D);
		return Token;
	}
	if (Token >= EX_ExtendedNative)
	{
		Byte(iCode);
		Params(iCode, D);
		return Token;
	}
	switch (Token)
	{
	case EX_LocalVariable:
	case EX_InstanceVariable:
	case EX_DefaultVariable:
	case EX_ObjectConst:
	case EX_NativeParm:
		Object(iCode);
		break;
	case EX_Return:
	case EX_GotoLabel:
	case EX_EatString:
	case EX_DynArrayLength:
		Expr(iCode, D);
		break;
	case EX_Switch:
	case EX_PrimitiveCast:
		Byte(iCode);
		Expr(iCode, D);
		break;
	case EX_Jump:
		Word(iCode);
		break;
	case EX_JumpIfNot:
	case EX_Assert:
	case EX_Skip:
		Word(iCode);
		Expr(iCode, D);
		break;
	case EX_Case:
		if (Word(iCode) != 0xFFFF)
			Expr(iCode, D);
		break;
	case EX_Stop:
	case EX_Nothing:
	case EX_EndFunctionParms:
	case EX_Self:
	case EX_IntZero:
	case EX_IntOne:
	case EX_True:
	case EX_False:
	case EX_NoObject:
	case EX_BoolVariable:
	case EX_IteratorPop:
	case EX_IteratorNext:
	case EX_EndOfScript:
		break;
	case EX_LabelTable:
		if (iCode & 3)
			Fail(TEXT("label table at %i is not aligned"), iCode);
		for (;;)
		{
			const FName Label = Name(iCode);
			Int(iCode);
			if (Label == NAME_None)
				break;
		}
		break;
	case EX_Let:
	case EX_DynArrayElement:
	case EX_LetBool:
	case EX_ArrayElement:
	case EX_LetDelegate:
		Expr(iCode, D);
		Expr(iCode, D);
		break;
	case EX_New:
		for (INT i = 0; i < 4; i++)
			Expr(iCode, D);
		break;
	case EX_ClassContext:
	case EX_Context:
		Expr(iCode, D);
		Word(iCode);
		Byte(iCode);
		Expr(iCode, D);
		break;
	case EX_MetaCast:
	case EX_DynamicCast:
	case EX_StructMember:
		Object(iCode);
		Expr(iCode, D);
		break;
	case EX_VirtualFunction:
	case EX_GlobalFunction:
		Name(iCode);
		Params(iCode, D);
		break;
	case EX_FinalFunction:
		Object(iCode);
		Params(iCode, D);
		break;
	case EX_IntConst:
	case EX_FloatConst:
		Raw(iCode, 4);
		break;
	case EX_StringConst:
		while (Byte(iCode) != 0)
		{
		}
		break;
	case EX_UnicodeStringConst:
		while (Word(iCode) != 0)
		{
		}
		break;
	case EX_NameConst:
	case EX_DelegateProperty:
		Name(iCode);
		break;
	case EX_RotationConst:
	case EX_VectorConst:
		Raw(iCode, 4);
		Raw(iCode, 4);
		Raw(iCode, 4);
		break;
	case EX_ByteConst:
	case EX_IntConstByte:
		Byte(iCode);
		break;
	case EX_Iterator:
	{
		const INT SavedIteratorDepth = IteratorCallDepth;
		IteratorCallDepth = D + 1;
		Expr(iCode, D);
		IteratorCallDepth = SavedIteratorDepth;
		Word(iCode);
	}
		break;
	case EX_StructCmpEq:
	case EX_StructCmpNe:
		Object(iCode);
		Expr(iCode, D);
		Expr(iCode, D);
		break;
	case EX_DynArrayInsert:
	case EX_DynArrayRemove:
		Expr(iCode, D);
		Expr(iCode, D);
		Expr(iCode, D);
		break;
	case EX_DebugInfo:
		Raw(iCode, 4);
		Raw(iCode, 4);
		Raw(iCode, 4);
		Byte(iCode);
		break;
	case EX_DelegateFunction:
		Object(iCode);
		Name(iCode);
		break;
	default:
		Fail(TEXT("Bad expr token %02x"), static_cast<INT>(Token));
	}
	return Token;
}
} // namespace

INT appSerializeScriptExpr(UStruct* Struct, INT& iCode, FArchive& Ar, INT Depth)
{
	guard(appSerializeScriptExpr);
	FCodeWalk Walk{Struct, Ar, Struct->Script};
	return Walk.Expr(iCode, Depth);
	unguard;
}

INT UStruct::SerializeExpr(INT& iCode, FArchive& Ar)
{
	return appSerializeScriptExpr(this, iCode, Ar);
}
