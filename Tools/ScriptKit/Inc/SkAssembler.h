// The bytecode assembler: writes tokens and operands in their in-memory
// form, with labels whose code offsets are filled in when the code is
// finished, and skip counts that measure the expression they cover.
#pragma once

#include "SkTokens.h"


// A label of one assembler: an index into its label list.
struct FSkLabel
{
	INT Id = INDEX_NONE;
	UBOOL IsValid() const { return Id != INDEX_NONE; }
};

class FScriptAssembler
{
public:
	FScriptAssembler() {}

	// The current code position.
	INT Pos() const { return Code.Num(); }
	// The code so far (offsets of forward labels not yet filled in).
	const TArray<BYTE>& GetCode() const { return Code; }
	// The first error met, empty while there is none. After an error
	// nothing more is written.
	const FString& GetError() const { return Error; }
	UBOOL HasError() const { return Error.Len() > 0; }

	// Raw output.
	FScriptAssembler& Token(BYTE T);
	FScriptAssembler& Byte(BYTE V);
	FScriptAssembler& Word(_WORD V);
	FScriptAssembler& Int(INT V);
	FScriptAssembler& Float(FLOAT V);
	FScriptAssembler& Name(FName V);
	FScriptAssembler& Object(UObject* V);
	// 8-bit string: every character must be below 256.
	FScriptAssembler& AnsiString(const TCHAR* V);
	FScriptAssembler& UnicodeString(const TCHAR* V);

	// Labels. A label is bound once; references before and after the
	// binding are both filled in.
	FSkLabel NewLabel(const TCHAR* LabelName = nullptr);
	FScriptAssembler& Bind(FSkLabel L);
	// A WORD code offset of a label (jumps, case links, iterator ends).
	FScriptAssembler& WordRef(FSkLabel L);
	// An INT code offset of a label (label tables).
	FScriptAssembler& IntRef(FSkLabel L);
	INT GetLabelPos(FSkLabel L) const;

	// Skips: BeginSkip writes the WORD (and, with a result size, the BYTE)
	// and EndSkip fills in the length of everything written in between.
	// Skips nest.
	FScriptAssembler& BeginSkip();
	FScriptAssembler& BeginSkip(BYTE ResultSize);
	FScriptAssembler& EndSkip();

	// Variables and constants.
	FScriptAssembler& LocalVar(UProperty* P) { return Token(EX_LocalVariable).Object(P); }
	FScriptAssembler& InstanceVar(UProperty* P)
	{
		return Token(EX_InstanceVariable).Object(P);
	}
	FScriptAssembler& DefaultVar(UProperty* P)
	{
		return Token(EX_DefaultVariable).Object(P);
	}
	FScriptAssembler& NativeParm(UProperty* P) { return Token(EX_NativeParm).Object(P); }
	// A bool variable: BoolVariable, then the variable token of P.
	FScriptAssembler& BoolVar(BYTE VarToken, UProperty* P);
	FScriptAssembler& IntConst(INT V) { return Token(EX_IntConst).Int(V); }
	FScriptAssembler& IntZero() { return Token(EX_IntZero); }
	FScriptAssembler& IntOne() { return Token(EX_IntOne); }
	FScriptAssembler& True() { return Token(EX_True); }
	FScriptAssembler& False() { return Token(EX_False); }
	FScriptAssembler& Self() { return Token(EX_Self); }
	FScriptAssembler& NoObject() { return Token(EX_NoObject); }
	FScriptAssembler& Nothing() { return Token(EX_Nothing); }
	FScriptAssembler& FloatConst(FLOAT V) { return Token(EX_FloatConst).Float(V); }
	FScriptAssembler& ByteConst(BYTE V) { return Token(EX_ByteConst).Byte(V); }
	FScriptAssembler& IntConstByte(BYTE V) { return Token(EX_IntConstByte).Byte(V); }
	FScriptAssembler& NameConst(FName V) { return Token(EX_NameConst).Name(V); }
	FScriptAssembler& ObjectConst(UObject* V) { return Token(EX_ObjectConst).Object(V); }
	FScriptAssembler& StringConst(const TCHAR* V) { return Token(EX_StringConst).AnsiString(V); }
	FScriptAssembler& UnicodeStringConst(const TCHAR* V) { return Token(EX_UnicodeStringConst).UnicodeString(V); }
	FScriptAssembler& VectorConst(FLOAT X, FLOAT Y, FLOAT Z) { return Token(EX_VectorConst).Float(X).Float(Y).Float(Z); }
	FScriptAssembler& RotationConst(INT P, INT Y, INT R) { return Token(EX_RotationConst).Int(P).Int(Y).Int(R); }

	// Control flow. The expression operands follow as the next tokens.
	FScriptAssembler& Jump(FSkLabel Target) { return Token(EX_Jump).WordRef(Target); }
	FScriptAssembler& JumpIfNot(FSkLabel Target) { return Token(EX_JumpIfNot).WordRef(Target); }
	// Switch with the host byte size of the compared value (0: a string).
	FScriptAssembler& Switch(BYTE ValueSize) { return Token(EX_Switch).Byte(ValueSize); }
	// A case linked to the next case's label; the value follows.
	FScriptAssembler& Case(FSkLabel NextCase) { return Token(EX_Case).WordRef(NextCase); }
	FScriptAssembler& DefaultCase() { return Token(EX_Case).Word(0xFFFF); }
	FScriptAssembler& Assert(_WORD Line) { return Token(EX_Assert).Word(Line); }
	// Iterator: the token, then the iterator call, then IteratorEnd with
	// the label of the loop's closing marker.
	FScriptAssembler& Iterator() { return Token(EX_Iterator); }
	FScriptAssembler& IteratorEnd(FSkLabel End) { return WordRef(End); }
	// Context and class context: the token, the object or class
	// expression, ContextMember with the host size of the member's value,
	// the member expression, then EndSkip.
	FScriptAssembler& ContextMember(BYTE ResultSize) { return BeginSkip(ResultSize); }
	FScriptAssembler& Skip() { return Token(EX_Skip).BeginSkip(); }

	// Calls: the call token, the parameters, then EndParms.
	FScriptAssembler& VirtualFunction(FName Func) { return Token(EX_VirtualFunction).Name(Func); }
	FScriptAssembler& GlobalFunction(FName Func) { return Token(EX_GlobalFunction).Name(Func); }
	FScriptAssembler& FinalFunction(UFunction* Func);
	FScriptAssembler& DelegateFunction(UProperty* Delegate, FName Func);
	// A native by number: the token itself from 0x70, else the extended
	// form.
	FScriptAssembler& Native(INT Number);
	FScriptAssembler& EndParms() { return Token(EX_EndFunctionParms); }
	FScriptAssembler& DebugInfo(INT Version, INT A, INT B, BYTE OpCode)
	{
		return Token(EX_DebugInfo).Int(Version).Int(A).Int(B).Byte(OpCode);
	}

	// A label table of the given labels: padded with Nothing tokens so
	// that its entries start at a multiple of 4. Returns the code offset of
	// the entries (a state's label table offset).
	INT LabelTable(const TArray<FSkLabel>& Labels);

	// Fills in every label reference; fails when a referenced label was
	// never bound, a skip is still open or the code outgrows its 16-bit
	// offsets. Out receives the code.
	UBOOL Finish(TArray<BYTE>& Out);
	// Finish into a struct's bytecode.
	UBOOL Finish(UStruct* Node);

	void SetError(const FString& Text);

private:
	struct FFixup
	{
		INT Label;
		INT At;
		UBOOL IsInt;
	};
	struct FOpenSkip
	{
		INT PatchAt;
		INT CountFrom;
	};
	TArray<BYTE> Code;
	TArray<FString> LabelNames;
	TArray<INT> LabelPos;
	TArray<FFixup> Fixups;
	TArray<FOpenSkip> Skips;
	FString Error;

	void Append(const void* Data, INT Count);
	UBOOL CheckLabel(FSkLabel L);
};
