/*
 * Emits script bytecode into a growing byte array, one token or operand per call, with calls
 * chained through the returned reference. Label references are written as zeros plus a fixup,
 * which Finish fills in from the bound positions; skip counts are patched earlier, when EndSkip
 * closes the latest BeginSkip. The first error sticks: later appends add nothing, and Finish
 * returns 0 without handing out code.
 */
#include "SkAssembler.h"

void FScriptAssembler::SetError(const FString& Text)
{
	if (!HasError())
		Error = Text;
}

void FScriptAssembler::Append(const void* Data, INT Count)
{
	if (HasError())
		return;
	const INT At = Code.Add(Count);
	appMemcpy(&Code(At), Data, Count);
}

FScriptAssembler& FScriptAssembler::Token(BYTE T)
{
	Append(&T, 1);
	return *this;
}

FScriptAssembler& FScriptAssembler::Byte(BYTE V)
{
	Append(&V, 1);
	return *this;
}

FScriptAssembler& FScriptAssembler::Word(_WORD V)
{
	Append(&V, sizeof(V));
	return *this;
}

FScriptAssembler& FScriptAssembler::Int(INT V)
{
	Append(&V, sizeof(V));
	return *this;
}

FScriptAssembler& FScriptAssembler::Float(FLOAT V)
{
	Append(&V, sizeof(V));
	return *this;
}

FScriptAssembler& FScriptAssembler::Name(FName V)
{
	const INT Index = V.GetIndex();
	Append(&Index, sizeof(Index));
	return *this;
}

FScriptAssembler& FScriptAssembler::Object(UObject* V)
{
	guard(FScriptAssembler::Object);
	if (V && V->GetIndex() < 0)
		SetError(FString::Printf(TEXT("Object operand %s is not in the object table"), *V->GetFullName()));
	const DWORD Ref = appEncodeScriptObject(V);
	Append(&Ref, sizeof(Ref));
	return *this;
	unguard;
}

FScriptAssembler& FScriptAssembler::AnsiString(const TCHAR* V)
{
	guard(FScriptAssembler::AnsiString);
	for (const TCHAR* P = V ? V : TEXT(""); *P; P++)
	{
		if (*P > 0xFF)
		{
			SetError(FString::Printf(TEXT("Character %i does not fit an 8-bit string constant"), INT(*P)));
			return *this;
		}
		Byte(static_cast<BYTE>(*P));
	}
	return Byte(0);
	unguard;
}

FScriptAssembler& FScriptAssembler::UnicodeString(const TCHAR* V)
{
	for (const TCHAR* P = V ? V : TEXT(""); *P; P++)
		Word(static_cast<_WORD>(*P));
	return Word(0);
}

// The id is the label's index in the parallel arrays LabelNames and LabelPos, so both must grow
// together. INDEX_NONE marks a label that is not bound yet.
FSkLabel FScriptAssembler::NewLabel(const TCHAR* LabelName)
{
	FSkLabel L;
	L.Id = LabelNames.AddItem(FString(LabelName ? LabelName : TEXT("")));
	LabelPos.AddItem(INDEX_NONE);
	return L;
}

UBOOL FScriptAssembler::CheckLabel(FSkLabel L)
{
	if (L.Id < 0 || L.Id >= LabelNames.Num())
	{
		SetError(FString::Printf(TEXT("Label %i does not belong to this assembler"), L.Id));
		return 0;
	}
	return 1;
}

FScriptAssembler& FScriptAssembler::Bind(FSkLabel L)
{
	guard(FScriptAssembler::Bind);
	if (!CheckLabel(L))
		return *this;
	if (LabelPos(L.Id) != INDEX_NONE)
		SetError(FString::Printf(TEXT("Label '%s' is bound twice (at %04X and %04X)"), *LabelNames(L.Id),
		                         LabelPos(L.Id), Pos()));
	else
		LabelPos(L.Id) = Pos();
	return *this;
	unguard;
}

INT FScriptAssembler::GetLabelPos(FSkLabel L) const
{
	return L.Id >= 0 && L.Id < LabelPos.Num() ? LabelPos(L.Id) : INDEX_NONE;
}

// Finish later overwrites the zero placeholder with the label's position. No fixup is recorded
// after an error, because the placeholder is not appended then and the fixup would point at bytes
// that do not exist.
FScriptAssembler& FScriptAssembler::WordRef(FSkLabel L)
{
	if (CheckLabel(L) && !HasError())
	{
		FFixup F = {L.Id, Pos(), 0};
		Fixups.AddItem(F);
	}
	return Word(0);
}

FScriptAssembler& FScriptAssembler::IntRef(FSkLabel L)
{
	if (CheckLabel(L) && !HasError())
	{
		FFixup F = {L.Id, Pos(), 1};
		Fixups.AddItem(F);
	}
	return Int(0);
}

// The count starts after its own two bytes. With the word at 10, counting begins at 12, and an
// EndSkip at 20 stores 8 at position 10.
FScriptAssembler& FScriptAssembler::BeginSkip()
{
	FOpenSkip S = {Pos(), Pos() + 2};
	Skips.AddItem(S);
	return Word(0);
}

// The result size byte follows the count and is not counted either, hence 3 rather than 2.
FScriptAssembler& FScriptAssembler::BeginSkip(BYTE ResultSize)
{
	FOpenSkip S = {Pos(), Pos() + 3};
	Skips.AddItem(S);
	return Word(0).Byte(ResultSize);
}

FScriptAssembler& FScriptAssembler::EndSkip()
{
	guard(FScriptAssembler::EndSkip);
	if (!Skips.Num())
	{
		SetError(TEXT("EndSkip without an open skip"));
		return *this;
	}
	// Skips nest, so the last one opened is the one closed. It is removed even after an error, but
	// nothing is patched then, since PatchAt may lie beyond the end of Code.
	const FOpenSkip S = Skips.Last();
	Skips.Remove(Skips.Num() - 1);
	if (HasError())
		return *this;
	const INT Length = Pos() - S.CountFrom;
	if (Length > 0xFFFF)
	{
		SetError(FString::Printf(TEXT("Skipped expression at %04X is %i bytes, more than a skip count holds"),
		                         S.CountFrom, Length));
		return *this;
	}
	const _WORD W = static_cast<_WORD>(Length);
	appMemcpy(&Code(S.PatchAt), &W, sizeof(W));
	return *this;
	unguard;
}

FScriptAssembler& FScriptAssembler::BoolVar(BYTE VarToken, UProperty* P)
{
	if (VarToken > EX_DefaultVariable)
		SetError(FString::Printf(TEXT("BoolVariable needs a variable token, not %02X"), INT(VarToken)));
	return Token(EX_BoolVariable).Token(VarToken).Object(P);
}

FScriptAssembler& FScriptAssembler::FinalFunction(UFunction* Func)
{
	return Token(EX_FinalFunction).Object(Func);
}

FScriptAssembler& FScriptAssembler::DelegateFunction(UProperty* Delegate, FName Func)
{
	return Token(EX_DelegateFunction).Object(Delegate).Name(Func);
}

FScriptAssembler& FScriptAssembler::Native(INT Number)
{
	guard(FScriptAssembler::Native);
	if (Number < 0 || Number >= EX_Max)
	{
		SetError(FString::Printf(TEXT("Native number %i is outside 0..%i"), Number, INT(EX_Max) - 1));
		return *this;
	}
	if (Number >= EX_FirstNative && Number < 0x100)
		return Token(static_cast<BYTE>(Number));
	// A number from 0x100 up, or one below EX_FirstNative, takes two bytes: the high part is added
	// to EX_ExtendedNative and the low byte follows. 0x123 gives EX_ExtendedNative + 1, then 0x23.
	return Token(static_cast<BYTE>(EX_ExtendedNative + (Number >> 8))).Byte(static_cast<BYTE>(Number & 0xFF));
	unguard;
}

INT FScriptAssembler::LabelTable(const TArray<FSkLabel>& TableLabels)
{
	guard(FScriptAssembler::LabelTable);
	// Pads so that the table starts on a multiple of four: from position 5 two EX_Nothing bytes go
	// in, the token lands at 7 and the table at 8. The error test ends the loop, because the
	// position stops moving after an error.
	while (((Pos() + 1) & 3) != 0 && !HasError())
		Token(EX_Nothing);
	Token(EX_LabelTable);
	const INT Start = Pos();
	for (const FSkLabel& L : TableLabels)
	{
		if (!CheckLabel(L))
			return INDEX_NONE;
		const FString& LabelName = LabelNames(L.Id);
		// None ends the table, so an entry with that name would cut it short.
		if (!LabelName.Len() || FName(*LabelName) == NAME_None)
		{
			SetError(FString::Printf(TEXT("Label %i in a label table has no name"), L.Id));
			return INDEX_NONE;
		}
		Name(FName(*LabelName));
		IntRef(L);
	}
	Name(NAME_None);
	Int(0);
	return Start;
	unguard;
}

UBOOL FScriptAssembler::Finish(TArray<BYTE>& Out)
{
	guard(FScriptAssembler::Finish);
	if (!HasError() && Skips.Num())
		SetError(FString::Printf(TEXT("%i skip(s) still open at the end of the code"), Skips.Num()));
	// A label can sit at the very end of the code, so the length itself must fit a word.
	if (!HasError() && Code.Num() >= 0xFFFF)
		SetError(FString::Printf(TEXT("Code of %i bytes is too long for 16-bit offsets"), Code.Num()));
	for (INT i = 0; i < Fixups.Num() && !HasError(); i++)
	{
		const FFixup& F = Fixups(i);
		const INT Target = LabelPos(F.Label);
		if (Target == INDEX_NONE)
		{
			SetError(FString::Printf(TEXT("Label '%s' is used at %04X but never bound"), *LabelNames(F.Label), F.At));
			break;
		}
		if (F.IsInt)
		{
			const INT V = Target;
			appMemcpy(&Code(F.At), &V, sizeof(V));
		}
		else
		{
			const _WORD V = static_cast<_WORD>(Target);
			appMemcpy(&Code(F.At), &V, sizeof(V));
		}
	}
	if (HasError())
		return 0;
	Out = Code;
	return 1;
	unguard;
}

UBOOL FScriptAssembler::Finish(UStruct* Node)
{
	guard(FScriptAssembler::Finish);
	if (!Node)
	{
		SetError(TEXT("No struct to receive the code"));
		return 0;
	}
	return Finish(Node->Script);
	unguard;
}
