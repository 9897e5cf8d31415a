// The readable text form of bytecode: the disassembler writes it and the
// text assembler reads it back.
//
// One token per line: the token's code offset in four (or more) upper-case
// hexadecimal digits, the token name indented by its nesting depth, then
// its inline operands. Sub-expressions follow on the next lines, one level
// deeper. Operands:
//   numbers         decimal (bytes, words, ints); floats in their shortest
//                   exact decimal form, or 0x and the bit pattern for NaN
//   objects         the object's path name, None for none
//   names           the name's text
//   code offsets    @ and the target's offset (jumps, cases, iterators and
//                   label table entries as Label=@0010); "default" for the
//                   default case
//   skips           skip=XXXX (the measured length) and size=N (the result
//                   size of a context); the text assembler measures again
//   strings         "..." (8-bit) and u"..." (16-bit) with \\ \" \n \t
//                   \xHH and \uHHHH escapes
//   natives         Native N for a native by number, HighNativeK B for an
//                   extended token written out
// A line's offset binds the label @offset at the place the text assembler
// writes that token, so jumps stay right when the code is reassembled; a
// last line "XXXX  ; end" marks the end of the code. Text after ';' is a
// comment.
#pragma once

#include "SkAssembler.h"

// Code to text. Returns false when the code is malformed; the text then
// ends with a line "; error: ..." and Error holds the reason. Never reads
// outside Code.
UBOOL SkDisassemble(const TArray<BYTE>& Code, FString& Out, FString* Error = nullptr);
FString SkDisassemble(const TArray<BYTE>& Code);

// Text to code. False with Error set (with the line number) when the text
// is not valid.
UBOOL SkAssembleText(const TCHAR* Text, TArray<BYTE>& Out, FString& Error);
