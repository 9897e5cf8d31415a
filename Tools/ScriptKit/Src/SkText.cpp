/*
 * Turns script bytecode into an indented text listing and turns such a listing back into bytecode.
 * Both directions walk the operand layout strings from SkGetTokenInfo, one letter per operand, so
 * a letter added on one side needs its case on the other. The disassembler recurses through the
 * bytes and prints one line per expression, with its sub-expressions below it. The assembler first
 * splits the text into lines of words, then recurses over those lines and emits through
 * FScriptAssembler. Code offsets travel as @XXXX words, which become labels bound at the line
 * whose offset column carries them. Either side keeps its first error and stops there.
 */
#include "SkText.h"

#include <charconv>

namespace
{
// Nested expressions deeper than this are refused: real code never nests so
// far, and damaged code must not exhaust the stack.
constexpr INT MaxDepth = 200;

// NaN is written as its eight hex digits of raw bits, because a plain "nan" would lose the
// payload. ParseFloat reads that form back bit for bit.
FString FloatText(FLOAT V)
{
	DWORD Bits;
	appMemcpy(&Bits, &V, sizeof(Bits));
	if (V != V)
		return FString::Printf(TEXT("0x%08X"), Bits);
	char Buffer[64];
	// Without a format argument, to_chars gives the shortest text that reads back to the same
	// value, so 1.5f becomes 1.5. It writes no terminator, hence the byte held back.
	const std::to_chars_result R = std::to_chars(Buffer, Buffer + sizeof(Buffer) - 1, V);
	*R.ptr = 0;
	return FString(Buffer);
}

FString QuoteText(const TArray<TCHAR>& Chars, UBOOL Wide)
{
	FString Out = Wide ? TEXT("u\"") : TEXT("\"");
	for (const TCHAR C : Chars)
	{
		if (C == '\\')
			Out += TEXT("\\\\");
		else if (C == '"')
			Out += TEXT("\\\"");
		else if (C == '\n')
			Out += TEXT("\\n");
		else if (C == '\t')
			Out += TEXT("\\t");
		else if (C < 0x20 || (C >= 0x7F && C < 0x100))
			Out += FString::Printf(TEXT("\\x%02X"), INT(C));
		else if (C >= 0x100)
			Out += FString::Printf(TEXT("\\u%04X"), INT(C));
		else
			Out += C;
	}
	return Out + TEXT("\"");
}

/*-----------------------------------------------------------------------------
    Disassembler.
-----------------------------------------------------------------------------*/

class FSkDisassembler
{
public:
	// Keeps a pointer into the caller's array, not a copy, so the array must stay unchanged for as
	// long as Run works.
	FSkDisassembler(const TArray<BYTE>& InCode) : Code(InCode.GetData()), Num(InCode.Num()) {}

	// Each pass consumes at least the token byte or sets Error, so the loop ends. On failure the
	// lines read so far stay in Out, followed by an error line that starts with ';', which the
	// text assembler skips as a comment.
	UBOOL Run(FString& Out)
	{
		while (Pos < Num && !Error.Len())
		{
			INT Token;
			Out += Expr(0, Token);
		}
		if (Error.Len())
		{
			Out += FString(TEXT("; error: ")) + Error + TEXT("\n");
			return 0;
		}
		// The closing line gives the offset just past the code a place in the listing, so that a
		// jump to the very end has a line to bind to when the text is assembled.
		Out += FString::Printf(TEXT("%04X  ; end\n"), Num);
		return 1;
	}
	FString Error;

private:
	const BYTE* Code;
	INT Num;
	INT Pos = 0;

	// The first error wins, since later ones tend to be consequences of it.
	void Fail(const FString& Text)
	{
		if (!Error.Len())
			Error = Text;
	}
	// Refuses once an error is set, which turns every later Read into a zero that moves nothing.
	// Comparing with Num - Pos instead of adding to Pos keeps the test free of overflow.
	UBOOL Need(INT Count)
	{
		if (Error.Len())
			return 0;
		if (Count > Num - Pos)
		{
			Fail(FString::Printf(TEXT("code ends inside the operands at %04X"), Pos));
			return 0;
		}
		return 1;
	}
	// Copies the bytes because operands sit at unaligned offsets. A failed read returns zero,
	// which can also be a real value, so loops must look at Error too.
	template <typename T> T Read()
	{
		T V{};
		if (Need(sizeof(T)))
		{
			appMemcpy(&V, Code + Pos, sizeof(T));
			Pos += sizeof(T);
		}
		return V;
	}
	// Zero is the null reference and prints as None, the word ParseObject maps back to null. Other
	// objects print as a path, the form ParseObject looks up.
	FString ObjectText(DWORD Ref)
	{
		if (Ref == 0)
			return TEXT("None");
		UObject* Obj = appDecodeScriptObject(Ref);
		if (!Obj)
		{
			Fail(FString::Printf(TEXT("object operand %i refers to no object"), INT(Ref)));
			return TEXT("?");
		}
		return Obj->GetPathName();
	}
	FString NameText(INT Index)
	{
		FNameEntry* Entry = FName::GetEntry(Index);
		if (!Entry)
		{
			Fail(FString::Printf(TEXT("name operand %i is not a name"), Index));
			return TEXT("?");
		}
		return FString(**Entry);
	}
	FString OffsetText(INT Offset) { return FString::Printf(TEXT("@%04X"), Offset); }

	// The depth of the call an iterator token marks while it is read (-1:
	// none).
	INT IteratorCallDepth = -1;

	// One expression: its line, then the lines of its sub-expressions.
	FString Expr(INT Depth, INT& Token)
	{
		// Stays -1 if no token byte can be read, so a caller comparing it with EX_EndFunctionParms
		// never matches by accident.
		Token = -1;
		if (Depth > MaxDepth)
		{
			Fail(FString::Printf(TEXT("expressions nest deeper than %i at %04X"), MaxDepth, Pos));
			return FString();
		}
		if (!Need(1))
			return FString();
		const INT Start = Pos;
		const BYTE T = Code[Pos++];
		Token = T;
		FString Head;
		FString Children;
		const char* Layout;
		if (T >= EX_FirstNative)
		{
			// From EX_FirstNative upwards the token byte is itself the native's number.
			Head = FString::Printf(TEXT("Native %i"), INT(T));
			Layout = "p";
		}
		else if (T >= EX_ExtendedNative)
		{
			// The token holds the high part of the number and the next byte the low part: 0x63
			// 0x10 prints as HighNative3 16, native 784. The separate spelling preserves the
			// encoding, since HighNative0 255 and Native 255 call the same number through
			// different bytes.
			const BYTE Low = Read<BYTE>();
			Head = FString::Printf(TEXT("HighNative%i %i"), INT(T - EX_ExtendedNative), INT(Low));
			Layout = "p";
		}
		else
		{
			const FSkTokenInfo* Info = SkGetTokenInfo(T);
			if (!Info)
			{
				Fail(FString::Printf(TEXT("bad token %02X at %04X"), INT(T), Start));
				return FString();
			}
			Head = Info->Name;
			Layout = Info->Layout;
		}
		// Operands are read in layout order. Plain values extend Head, while sub-expressions
		// collect in Children, so they print below this line even when another operand follows
		// them in the code.
		for (const char* L = Layout; *L && !Error.Len(); L++)
		{
			switch (*L)
			{
			case 'b':
				Head += FString::Printf(TEXT(" %i"), INT(Read<BYTE>()));
				break;
			case 'w':
				Head += FString::Printf(TEXT(" %i"), INT(Read<_WORD>()));
				break;
			case 'i':
				Head += FString::Printf(TEXT(" %i"), Read<INT>());
				break;
			case 'f':
				Head += TEXT(" ") + FloatText(Read<FLOAT>());
				break;
			case 'o':
				Head += TEXT(" ") + ObjectText(Read<DWORD>());
				break;
			case 'n':
				Head += TEXT(" ") + NameText(Read<INT>());
				break;
			case 'j':
				Head += TEXT(" ") + OffsetText(Read<_WORD>());
				break;
			case 's':
			case 'k':
			{
				// The stored skip is checked against the bytes the expression really takes, so a
				// wrong one is an error and not just a strange listing.
				const INT Skip = Read<_WORD>();
				Head += FString::Printf(TEXT(" skip=%04X"), Skip);
				if (*L == 's')
					Head += FString::Printf(TEXT(" size=%i"), INT(Read<BYTE>()));
				// Taken after the size byte, because the skip counts the expression alone. A
				// Context member that is one InstanceVariable takes a token and a four-byte
				// reference, so its skip is 5.
				const INT From = Pos;
				INT Sub;
				Children += Expr(Depth + 1, Sub);
				L++; // the expression the skip covers
				if (!Error.Len() && Pos - From != Skip)
					Fail(FString::Printf(TEXT("skip at %04X says %i bytes, the expression has %i"), Start, Skip,
					                     Pos - From));
				break;
			}
			case 'z':
			{
				TArray<TCHAR> Chars;
				for (;;)
				{
					// At the end of the code Read returns zero and sets Error, so the loop stops
					// with or without a terminator.
					const BYTE C = Read<BYTE>();
					if (Error.Len() || C == 0)
						break;
					Chars.AddItem(C);
				}
				Head += TEXT(" ") + QuoteText(Chars, 0);
				break;
			}
			case 'u':
			{
				TArray<TCHAR> Chars;
				for (;;)
				{
					const _WORD C = Read<_WORD>();
					if (Error.Len() || C == 0)
						break;
					Chars.AddItem(C);
				}
				Head += TEXT(" ") + QuoteText(Chars, 1);
				break;
			}
			case 'c':
			{
				// 0xFFFF marks the default case, which has no value expression. Any other number
				// is the offset of the next case, and the value to compare follows it.
				const INT Next = Read<_WORD>();
				if (Next == 0xFFFF)
					Head += TEXT(" default");
				else
				{
					Head += TEXT(" ") + OffsetText(Next);
					INT Sub;
					Children += Expr(Depth + 1, Sub);
				}
				break;
			}
			case 'l':
				// Alignment is measured from the start of the code, not from its address in
				// memory.
				if (Pos & 3)
				{
					Fail(FString::Printf(TEXT("label table entries at %04X are not 4-byte aligned"), Pos));
					break;
				}
				for (;;)
				{
					// Both halves are read before the test, so the None entry that ends the table
					// has its offset consumed as well.
					const INT NameIndex = Read<INT>();
					const INT Offset = Read<INT>();
					if (Error.Len() || NameIndex == NAME_None)
						break;
					// Offsets are four bytes here, but only those that fit the 16 bits of a jump
					// operand are accepted. Pos - 4 points the message back at the offset field.
					if (Offset < 0 || Offset > 0xFFFF)
					{
						Fail(FString::Printf(TEXT("label offset %i at %04X is out of range"), Offset, Pos - 4));
						break;
					}
					Head += TEXT(" ") + NameText(NameIndex) + TEXT("=") + OffsetText(Offset);
				}
				break;
			case 'e':
			{
				// An iterator's call: its end offset follows its parameters.
				const INT SavedIteratorDepth = IteratorCallDepth;
				// Marks the depth of the iterator's own call so that 'p' does not look for
				// DebugInfo after it: the next bytes are the iterator's end offset and could pass
				// for that token. An Iterator at depth 0 marks depth 1, and calls among the
				// parameters, at depth 2 or more, still take theirs.
				if (T == EX_Iterator)
					IteratorCallDepth = Depth + 1;
				INT Sub;
				Children += Expr(Depth + 1, Sub);
				// Without this, later calls at the marked depth would also leave their DebugInfo
				// unread.
				IteratorCallDepth = SavedIteratorDepth;
				break;
			}
			case 'p':
			case 'q':
			{
				// The list has no count. It runs through EndFunctionParms, which is printed as a
				// child line like the parameters.
				for (;;)
				{
					INT Sub;
					Children += Expr(Depth + 1, Sub);
					if (Error.Len() || Sub == EX_EndFunctionParms)
						break;
				}
				// A version-100 DebugInfo right after a call belongs to it.
				if (*L == 'p' && Depth != IteratorCallDepth && !Error.Len() && Num - Pos >= 5 &&
				    Code[Pos] == EX_DebugInfo)
				{
					// The version is peeked without moving Pos, so a DebugInfo of another version
					// stays in place for whoever reads next. The five bytes tested above are the
					// token and this INT.
					INT Version;
					appMemcpy(&Version, Code + Pos + 1, sizeof(Version));
					if (Version == SK_DEBUGINFO_VERSION)
					{
						INT Sub;
						Children += Expr(Depth + 1, Sub);
					}
				}
				break;
			}
			}
		}
		// Four hex digits, two spaces, then two spaces per level. The first four-digit word is
		// what Split recognises as the offset column.
		FString Line = FString::Printf(TEXT("%04X  "), Start);
		for (INT i = 0; i < Depth; i++)
			Line += TEXT("  ");
		return Line + Head + TEXT("\n") + Children;
	}
};

/*-----------------------------------------------------------------------------
    Text assembler.
-----------------------------------------------------------------------------*/

struct FSkTextLine
{
	INT LineNo;
	FString Label; // "@XXXX" from the offset column, or empty
	// The token name and then its operands. It is empty for a line that holds only an offset, such
	// as the end line of a listing.
	TArray<FString> Words;
};
} // namespace

ZR_DECLARE_RELOCATABLE(FSkTextLine)

namespace
{
class FSkTextAssembler
{
public:
	// Receives the bytes as the lines are parsed. Jump targets may still be open until Finish.
	FScriptAssembler Asm;
	TArray<FSkTextLine> Lines;
	// Index of the next unread line. Nested ParseExpr calls share it, which is how a child
	// expression picks up the line after its parent's.
	INT Cur = 0;
	FString Error;
	INT ErrorLine = 0;
	// Runs parallel to LabelIds: the same index holds the upper-case name and its label.
	TArray<FString> LabelNames;
	TArray<FSkLabel> LabelIds;

	void Fail(INT LineNo, const FString& Text)
	{
		if (!Error.Len())
		{
			Error = Text;
			ErrorLine = LineNo;
		}
	}

	static UBOOL IsHex(TCHAR C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); }
	// Valid only for characters IsHex accepts. The comparisons rely on digits, capitals and small
	// letters following each other in that order.
	static INT HexDigitValue(TCHAR C)
	{
		return C <= '9' ? C - '0' : (C >= 'a' ? C - 'a' + 10 : C - 'A' + 10);
	}

	// Splits the text into lines of words; quoted strings are one word
	// (kept with their quotes and escapes).
	UBOOL Split(const TCHAR* Text)
	{
		INT LineNo = 0;
		const TCHAR* P = Text;
		while (*P)
		{
			LineNo++;
			FSkTextLine Line;
			Line.LineNo = LineNo;
			UBOOL First = 1;
			while (*P && *P != '\n')
			{
				if (*P == ' ' || *P == '\t' || *P == '\r')
				{
					P++;
					continue;
				}
				if (*P == ';')
				{
					while (*P && *P != '\n')
						P++;
					break;
				}
				FString Word;
				// A 'u' without a quote right after it starts an ordinary word.
				const UBOOL Quoted = *P == '"' || (*P == 'u' && P[1] == '"');
				if (Quoted)
				{
					if (*P == 'u')
						Word += *P++;
					Word += *P++;
					UBOOL Closed = 0;
					while (*P && *P != '\n')
					{
						const TCHAR C = *P++;
						Word += C;
						// The character after a backslash is taken along unseen, so the \" in
						// "a\"b" does not close the string.
						if (C == '\\' && *P && *P != '\n')
							Word += *P++;
						else if (C == '"')
						{
							Closed = 1;
							break;
						}
					}
					if (!Closed)
					{
						Fail(LineNo, TEXT("string without its closing quote"));
						return 0;
					}
				}
				else
				{
					while (*P && *P != ' ' && *P != '\t' && *P != '\r' && *P != '\n' && *P != ';')
						Word += *P++;
				}
				// The first word is the offset column when it is all hex
				// digits.
				UBOOL AllHex = First && !Quoted && Word.Len() >= 4;
				for (INT i = 0; AllHex && i < Word.Len(); i++)
					AllHex = IsHex(Word[i]);
				// Four or more hex digits make an offset, so no token name may consist solely of
				// such letters. The key gets the '@' and capitals that ParseOffset also produces,
				// which lets 000b and @000B meet.
				if (AllHex)
					Line.Label = FString(TEXT("@")) + Word.Caps();
				else
					Line.Words.AddItem(Word);
				// Only the leading word can be an offset: in "0006 IntConst 1000" the 1000 stays
				// an operand.
				First = 0;
			}
			if (*P == '\n')
				P++;
			// Blank and comment lines are dropped here but were counted in LineNo, so errors still
			// cite the line of the text as given.
			if (Line.Label.Len() || Line.Words.Num())
				Lines.AddItem(Line);
		}
		return 1;
	}

	// Finds or creates. The first mention may be a jump operand or an offset column, so forward
	// and backward references work alike.
	FSkLabel Label(const FString& Name)
	{
		const FString Key = Name.Caps();
		for (INT i = 0; i < LabelNames.Num(); i++)
			if (LabelNames(i) == Key)
				return LabelIds(i);
		LabelNames.AddItem(Key);
		return LabelIds(LabelIds.AddItem(Asm.NewLabel(*Key)));
	}

	// Binds the label of a line's offset column. Offsets must rise: the
	// text describes code in order.
	void BindLineLabel(const FSkTextLine& Line)
	{
		if (Line.Label.Len())
		{
			// The offset serves as a name, and the label gets the assembler's current position.
			// After a line is inserted above, Jump @0041 still reaches the line marked 0041,
			// wherever that now falls.
			const FSkLabel L = Label(Line.Label);
			if (Asm.GetLabelPos(L) != INDEX_NONE)
				Fail(Line.LineNo, FString::Printf(TEXT("offset %s appears twice"), *Line.Label));
			else
				Asm.Bind(L);
		}
	}

	// The range includes both Min and Max. Out is written only on success, and a leading '+' is
	// refused.
	UBOOL ParseInt(const FString& Word, INT Line, INT Min, INT Max, INT& Out)
	{
		const TCHAR* P = *Word;
		UBOOL Neg = 0;
		if (*P == '-')
		{
			Neg = 1;
			P++;
		}
		if (!*P)
		{
			Fail(Line, FString::Printf(TEXT("'%s' is not a number"), *Word));
			return 0;
		}
		SQWORD V = 0;
		for (; *P; P++)
		{
			// Checking V before it is multiplied keeps the 64-bit sum far from overflow, however
			// many digits follow.
			if (*P < '0' || *P > '9' || V > 0xFFFFFFFFLL)
			{
				Fail(Line, FString::Printf(TEXT("'%s' is not a number"), *Word));
				return 0;
			}
			V = V * 10 + (*P - '0');
		}
		if (Neg)
			V = -V;
		if (V < Min || V > Max)
		{
			Fail(Line, FString::Printf(TEXT("%s is outside %i..%i"), *Word, Min, Max));
			return 0;
		}
		Out = static_cast<INT>(V);
		return 1;
	}

	// Exactly ten characters starting with 0x are raw bits, as FloatText writes for NaN. Anything
	// else must be a decimal number that fills the whole word.
	UBOOL ParseFloat(const FString& Word, INT Line, FLOAT& Out)
	{
		if (Word.Len() == 10 && Word[0] == '0' && (Word[1] == 'x' || Word[1] == 'X'))
		{
			DWORD Bits = 0;
			for (INT i = 2; i < 10; i++)
			{
				if (!IsHex(Word[i]))
				{
					Fail(Line, FString::Printf(TEXT("'%s' is not a float"), *Word));
					return 0;
				}
				Bits = (Bits << 4) | HexDigitValue(Word[i]);
			}
			appMemcpy(&Out, &Bits, sizeof(Out));
			return 1;
		}
		char Buffer[64];
		INT n = 0;
		// Characters outside ASCII become '?', which no number contains, so the parse stops short
		// of the end and fails below.
		for (; n < Word.Len() && n < 63; n++)
			Buffer[n] = Word[n] < 0x80 ? static_cast<char>(Word[n]) : '?';
		Buffer[n] = 0;
		const std::from_chars_result R = std::from_chars(Buffer, Buffer + n, Out);
		if (R.ec != std::errc() || R.ptr != Buffer + n || n == 0)
		{
			Fail(Line, FString::Printf(TEXT("'%s' is not a float"), *Word));
			return 0;
		}
		return 1;
	}

	UBOOL ParseString(const FString& Word, INT Line, UBOOL Wide, FString& Out)
	{
		const INT Skip = Wide ? 2 : 1;
		// The length test keeps a lone quote from counting as both the opening and the closing
		// one.
		if (Word.Len() < Skip + 1 || (Wide && Word[0] != 'u') || Word[Skip - 1] != '"' || Word[Word.Len() - 1] != '"')
		{
			Fail(Line, FString::Printf(TEXT("'%s' is not a %s string"), *Word, Wide ? TEXT("16-bit") : TEXT("8-bit")));
			return 0;
		}
		Out = FString();
		for (INT i = Skip; i < Word.Len() - 1; i++)
		{
			TCHAR C = Word[i];
			if (C == '\\' && i + 1 < Word.Len() - 1)
			{
				const TCHAR E = Word[++i];
				INT Digits = 0;
				if (E == 'n')
					C = '\n';
				else if (E == 't')
					C = '\t';
				else if (E == 'x')
					Digits = 2;
				else if (E == 'u')
					Digits = 4;
				else
					C = E;
				if (Digits)
				{
					INT V = 0;
					for (INT d = 0; d < Digits; d++)
					{
						if (i + 1 >= Word.Len() - 1 || !IsHex(Word[i + 1]))
						{
							Fail(Line, TEXT("bad escape in a string"));
							return 0;
						}
						V = V * 16 + HexDigitValue(Word[++i]);
					}
					C = static_cast<TCHAR>(V);
				}
				// Strings in the code end at their first zero, so \x00 would cut the rest off.
				if (C == 0)
				{
					Fail(Line, TEXT("a string cannot hold a zero character"));
					return 0;
				}
			}
			Out += C;
		}
		return 1;
	}

	// Null is a valid result for None, so callers must test the return value and not the pointer.
	UBOOL ParseObject(const FString& Word, INT Line, UObject*& Out)
	{
		Out = nullptr;
		if (Word == TEXT("None"))
			return 1;
		Out = UObject::StaticFindObject(UObject::StaticClass(), reinterpret_cast<UObject*>(ANY_PACKAGE), *Word);
		if (!Out)
		{
			Fail(Line, FString::Printf(TEXT("no object named %s"), *Word));
			return 0;
		}
		return 1;
	}

	UBOOL ParseOffset(const FString& Word, INT Line, FSkLabel& Out)
	{
		UBOOL Ok = Word.Len() >= 2 && Word[0] == '@';
		for (INT i = 1; Ok && i < Word.Len(); i++)
			Ok = IsHex(Word[i]);
		if (!Ok)
		{
			Fail(Line, FString::Printf(TEXT("'%s' is not a code offset (@XXXX)"), *Word));
			return 0;
		}
		// Offsets compare as numbers: @1A and @001A are one label.
		INT V = 0;
		// Stopping once V passes 0xFFFFF keeps a long run of digits from overflowing the INT.
		for (INT i = 1; i < Word.Len() && V <= 0xFFFFF; i++)
			V = V * 16 + HexDigitValue(Word[i]);
		Out = Label(FString::Printf(TEXT("@%04X"), V));
		return 1;
	}

	// One expression from the line at Cur; returns its token or -1.
	INT ParseExpr(INT Depth)
	{
		// Emits the line's token and operands, then recurses for each sub-expression on the lines
		// that follow. Nesting comes from the layouts alone; indentation is never looked at. Any
		// error, here or in a child, makes the result -1.
		if (Error.Len())
			return -1;
		if (Depth > MaxDepth)
		{
			Fail(Cur < Lines.Num() ? Lines(Cur).LineNo : 0, TEXT("expressions nest too deep"));
			return -1;
		}
		// Lines with an offset and no token (the end marker) only bind.
		while (Cur < Lines.Num() && !Lines(Cur).Words.Num())
			BindLineLabel(Lines(Cur++));
		if (Cur >= Lines.Num())
		{
			Fail(Lines.Num() ? Lines.Last().LineNo : 0, TEXT("the text ends inside an expression"));
			return -1;
		}
		// This reference lives across the recursive calls, so Lines must not grow or shrink while
		// parsing.
		const FSkTextLine& Line = Lines(Cur++);
		const INT LineNo = Line.LineNo;
		// Must come before the token is emitted, so that the label marks the token's own first
		// byte.
		BindLineLabel(Line);
		INT W = 1;
		auto NextWord = [&](FString& Out) -> UBOOL
		{
			if (W >= Line.Words.Num())
			{
				Fail(LineNo, FString::Printf(TEXT("%s needs more operands"), *Line.Words(0)));
				return 0;
			}
			Out = Line.Words(W++);
			return 1;
		};
		const FString& Name = Line.Words(0);
		INT Token = -1;
		const char* Layout = nullptr;
		FString Word;
		if (Name == TEXT("Native"))
		{
			INT Number;
			if (!NextWord(Word) || !ParseInt(Word, LineNo, 0, EX_Max - 1, Number))
				return -1;
			Asm.Native(Number);
			// Mirrors the form the number is encoded in: 231 is its own token, while 784 gives
			// EX_ExtendedNative + 3.
			Token = Number >= EX_FirstNative && Number < 0x100 ? Number : EX_ExtendedNative + (Number >> 8);
			Layout = "p";
		}
		else if (Name.Len() > 10 && appStrPrefix(*Name, TEXT("HighNative")) == 0)
		{
			// Writes the two bytes as spelled, without choosing the shorter form, so a listing
			// with HighNative0 255 reassembles to the same bytes.
			INT High, Low;
			if (!ParseInt(Name.Mid(10), LineNo, 0, 15, High) || !NextWord(Word) || !ParseInt(Word, LineNo, 0, 255, Low))
				return -1;
			Token = EX_ExtendedNative + High;
			Asm.Token(static_cast<BYTE>(Token)).Byte(static_cast<BYTE>(Low));
			Layout = "p";
		}
		else
		{
			Token = SkFindToken(*Name);
			if (Token < 0)
			{
				Fail(LineNo, FString::Printf(TEXT("unknown token %s"), *Name));
				return -1;
			}
			Asm.Token(static_cast<BYTE>(Token));
			Layout = SkGetTokenInfo(static_cast<BYTE>(Token))->Layout;
		}
		for (const char* L = Layout; *L && !Error.Len(); L++)
		{
			INT V;
			switch (*L)
			{
			case 'b':
				if (NextWord(Word) && ParseInt(Word, LineNo, 0, 255, V))
					Asm.Byte(static_cast<BYTE>(V));
				break;
			case 'w':
				if (NextWord(Word) && ParseInt(Word, LineNo, 0, 65535, V))
					Asm.Word(static_cast<_WORD>(V));
				break;
			case 'i':
				if (NextWord(Word) && ParseInt(Word, LineNo, -MAXINT - 1, MAXINT, V))
					Asm.Int(V);
				break;
			case 'f':
			{
				FLOAT F;
				if (NextWord(Word) && ParseFloat(Word, LineNo, F))
					Asm.Float(F);
				break;
			}
			case 'o':
			{
				UObject* Obj;
				if (NextWord(Word) && ParseObject(Word, LineNo, Obj))
					Asm.Object(Obj);
				break;
			}
			case 'n':
				if (NextWord(Word))
					Asm.Name(FName(*Word));
				break;
			case 'j':
			{
				FSkLabel Target;
				if (NextWord(Word) && ParseOffset(Word, LineNo, Target))
					Asm.WordRef(Target);
				break;
			}
			case 's':
			case 'k':
			{
				// The measured skip is written again; the one in the text
				// is only informative.
				if (W < Line.Words.Num() && appStrPrefix(*Line.Words(W), TEXT("skip=")) == 0)
					W++;
				if (*L == 's')
				{
					if (!NextWord(Word))
						break;
					if (appStrPrefix(*Word, TEXT("size=")) != 0 || !ParseInt(Word.Mid(5), LineNo, 0, 255, V))
					{
						Fail(LineNo, FString::Printf(TEXT("expected size=N, found '%s'"), *Word));
						break;
					}
					Asm.BeginSkip(static_cast<BYTE>(V));
				}
				else
					Asm.BeginSkip();
				// Only this expression may be emitted between BeginSkip and EndSkip, since what
				// lies between them is what gets measured. The layout's next letter stands for it
				// and is stepped over.
				ParseExpr(Depth + 1);
				L++;
				Asm.EndSkip();
				break;
			}
			case 'z':
			case 'u':
			{
				FString S;
				if (NextWord(Word) && ParseString(Word, LineNo, *L == 'u', S))
				{
					if (*L == 'u')
						Asm.UnicodeString(*S);
					else
						Asm.AnsiString(*S);
				}
				break;
			}
			case 'c':
				if (!NextWord(Word))
					break;
				if (Word == TEXT("default"))
					Asm.Word(0xFFFF);
				else
				{
					FSkLabel Target;
					if (ParseOffset(Word, LineNo, Target))
					{
						Asm.WordRef(Target);
						ParseExpr(Depth + 1);
					}
				}
				break;
			case 'l':
				// Nothing is padded here: the text has to carry the Nothing lines that bring the
				// entries to a multiple of four.
				if (Asm.Pos() & 3)
				{
					Fail(LineNo, FString::Printf(TEXT("label table entries at %04X are not 4-byte aligned"), Asm.Pos()));
					break;
				}
				while (W < Line.Words.Num() && !Error.Len())
				{
					const FString& Entry = Line.Words(W++);
					const INT Eq = Entry.InStr(TEXT("="));
					FSkLabel Target;
					// Zero or less means an entry with no '=' or with no name before it.
					if (Eq <= 0 || !ParseOffset(Entry.Mid(Eq + 1), LineNo, Target))
					{
						Fail(LineNo, FString::Printf(TEXT("'%s' is not a label entry (Name=@XXXX)"), *Entry));
						break;
					}
					Asm.Name(FName(*Entry.Left(Eq)));
					Asm.IntRef(Target);
				}
				// The closing None entry is not shown in a listing, so it is added here each time.
				Asm.Name(NAME_None);
				Asm.Int(0);
				break;
			case 'e':
				ParseExpr(Depth + 1);
				break;
			case 'p':
			case 'q':
				for (;;)
				{
					const INT Sub = ParseExpr(Depth + 1);
					if (Sub < 0 || Sub == EX_EndFunctionParms)
						break;
				}
				// Left unread, the DebugInfo line would be taken for the next operand, for example
				// the second expression of a Let whose first one is this call.
				if (*L == 'p' && !Error.Len() && Cur < Lines.Num() && Lines(Cur).Words.Num() >= 2 &&
				    Lines(Cur).Words(0) == TEXT("DebugInfo") && Lines(Cur).Words(1) == TEXT("100"))
					ParseExpr(Depth + 1);
				break;
			}
		}
		// Leftover words are an error, so a surplus operand cannot vanish silently.
		if (!Error.Len() && W < Line.Words.Num())
			Fail(LineNo, FString::Printf(TEXT("unexpected operand '%s'"), *Line.Words(W)));
		// Checked after each expression, so an emitter error is reported at the innermost line
		// that caused it.
		if (!Error.Len() && Asm.HasError())
			Fail(LineNo, Asm.GetError());
		return Error.Len() ? -1 : Token;
	}
};
} // namespace

// Out is replaced in either case and holds the partial listing on failure. Error may be null, and
// is set to empty on success.
UBOOL SkDisassemble(const TArray<BYTE>& Code, FString& Out, FString* Error)
{
	guard(SkDisassemble);
	FSkDisassembler D(Code);
	Out = FString();
	const UBOOL Ok = D.Run(Out);
	if (Error)
		*Error = D.Error;
	return Ok;
	unguard;
}

// A failure shows here only as the "; error:" line at the end of the text.
FString SkDisassemble(const TArray<BYTE>& Code)
{
	FString Out;
	SkDisassemble(Code, Out);
	return Out;
}

// A null Text counts as empty. Error gets the line number and message, or is cleared on success.
UBOOL SkAssembleText(const TCHAR* Text, TArray<BYTE>& Out, FString& Error)
{
	guard(SkAssembleText);
	FSkTextAssembler A;
	if (A.Split(Text ? Text : TEXT("")))
	{
		while (A.Cur < A.Lines.Num() && !A.Error.Len())
		{
			// Offset-only lines are bound here because ParseExpr would go on to demand an
			// expression, and fail on the end line that closes a listing.
			if (!A.Lines(A.Cur).Words.Num())
				A.BindLineLabel(A.Lines(A.Cur++));
			else
				A.ParseExpr(0);
		}
	}
	// An offset that is used but heads no line comes to light only in Finish, so such an error is
	// reported at the last line.
	if (!A.Error.Len() && !A.Asm.Finish(Out))
		A.Fail(A.Lines.Num() ? A.Lines.Last().LineNo : 0, A.Asm.GetError());
	if (A.Error.Len())
	{
		Error = FString::Printf(TEXT("line %i: %s"), A.ErrorLine, *A.Error);
		return 0;
	}
	Error = FString();
	return 1;
	unguard;
}
