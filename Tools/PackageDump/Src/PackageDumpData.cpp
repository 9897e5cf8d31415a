// PackageDump: object data (state frame, tagged properties, the fields of
// structs, functions, states, classes, constants, enumerations and
// properties) and script code token by token.
#include "PackageDump.h"
#include "PackageDumpReader.h"

namespace
{
// Turns the stored bytes of one export into text lines and prints a read package. ReadObjectData
// picks the sections to read from the export's class and flags, passes one reader through them in
// stored order, and adds lines to the export as it goes. Script code is walked recursively by
// FScriptDump, and tagged values by ReadTaggedProperties. Both use that same reader, so its first
// failure stops the sections after it while the lines already made stay. Print only formats what
// these steps left behind, and DumpFile runs the read before the print.
constexpr INT MaxExprDepth = 1024;
// This flag and the three below say whether an optional part is present in the stored data.
// Testing the wrong bit would read or miss that part and shift every later read of the object.
constexpr DWORD HasStateFrameFlag = 0x02000000;
constexpr DWORD FunctionNetFlag = 0x00000040;
constexpr DWORD PropertyNetFlag = 0x00000020;
constexpr DWORD PropertyCommentFlag = 0x02000000;

// Operand layouts of the tokens below 0x48: O object, N name, B byte,
// W word, I int, F float, E expression, S 8-bit text, U 16-bit text,
// P call parameters, L label table, C case, X invalid.
struct FTokenInfo
{
	const TCHAR* Name;
	const char* Operands;
};
// The row number is the token value, so a row can't be added or removed without moving all later
// tokens: EX_EndFunctionParms must stay at 0x16 and EX_DebugInfo at 0x42, which Params tests by
// number. Rows with a null name hold unused values in place. Expr refuses them before it looks at
// their operands, so the form X never reaches Operand.
const FTokenInfo GTokens[0x48] = {
    {TEXT("EX_LocalVariable"), "O"},
    {TEXT("EX_InstanceVariable"), "O"},
    {TEXT("EX_DefaultVariable"), "O"},
    {nullptr, "X"},
    {TEXT("EX_Return"), "E"},
    {TEXT("EX_Switch"), "BE"},
    {TEXT("EX_Jump"), "W"},
    {TEXT("EX_JumpIfNot"), "WE"},
    {TEXT("EX_Stop"), ""},
    {TEXT("EX_Assert"), "WE"},
    {TEXT("EX_Case"), "C"},
    {TEXT("EX_Nothing"), ""},
    {TEXT("EX_LabelTable"), "L"},
    {TEXT("EX_GotoLabel"), "E"},
    {TEXT("EX_EatString"), "E"},
    {TEXT("EX_Let"), "EE"},
    {TEXT("EX_DynArrayElement"), "EE"},
    {TEXT("EX_New"), "EEEE"},
    {TEXT("EX_ClassContext"), "EWBE"},
    {TEXT("EX_MetaCast"), "OE"},
    {TEXT("EX_LetBool"), "EE"},
    {nullptr, "X"},
    {TEXT("EX_EndFunctionParms"), ""},
    {TEXT("EX_Self"), ""},
    {TEXT("EX_Skip"), "WE"},
    {TEXT("EX_Context"), "EWBE"},
    {TEXT("EX_ArrayElement"), "EE"},
    {TEXT("EX_VirtualFunction"), "NP"},
    {TEXT("EX_FinalFunction"), "OP"},
    {TEXT("EX_IntConst"), "I"},
    {TEXT("EX_FloatConst"), "F"},
    {TEXT("EX_StringConst"), "S"},
    {TEXT("EX_ObjectConst"), "O"},
    {TEXT("EX_NameConst"), "N"},
    {TEXT("EX_RotationConst"), "III"},
    {TEXT("EX_VectorConst"), "FFF"},
    {TEXT("EX_ByteConst"), "B"},
    {TEXT("EX_IntZero"), ""},
    {TEXT("EX_IntOne"), ""},
    {TEXT("EX_True"), ""},
    {TEXT("EX_False"), ""},
    {TEXT("EX_NativeParm"), "O"},
    {TEXT("EX_NoObject"), ""},
    {nullptr, "X"},
    {TEXT("EX_IntConstByte"), "B"},
    {TEXT("EX_BoolVariable"), "E"},
    {TEXT("EX_DynamicCast"), "OE"},
    {TEXT("EX_Iterator"), "EW"},
    {TEXT("EX_IteratorExit"), ""},
    {TEXT("EX_IteratorNext"), ""},
    {TEXT("EX_StructCmpEq"), "OEE"},
    {TEXT("EX_StructCmpNe"), "OEE"},
    {TEXT("EX_UnicodeStringConst"), "U"},
    {nullptr, "X"},
    {TEXT("EX_StructMember"), "OE"},
    {TEXT("EX_DynArrayLength"), "E"},
    {TEXT("EX_GlobalFunction"), "NP"},
    {TEXT("EX_PrimitiveCast"), "BE"},
    {nullptr, "X"},
    {nullptr, "X"},
    {nullptr, "X"},
    {nullptr, "X"},
    {nullptr, "X"},
    {nullptr, "X"},
    {TEXT("EX_DynArrayInsert"), "EEE"},
    {TEXT("EX_DynArrayRemove"), "EEE"},
    {TEXT("EX_DebugInfo"), "IIIB"},
    {TEXT("EX_DelegateFunction"), "ON"},
    {TEXT("EX_DelegateProperty"), "N"},
    {TEXT("EX_LetDelegate"), "EE"},
    {nullptr, "X"},
    {TEXT("EX_EndOfScript"), ""},
};

// Values of the kinds not spelled out are shown whole up to this size.
constexpr INT PropertyHexLimit = 1024;

// Shows at most Limit bytes and, when that cuts the value, adds the full size. With the default
// limit, 40 bytes print as 32 pairs followed by " ... (40 bytes)". A Size of 0 gives an empty
// text.
FString Hex(const BYTE* Data, INT Size, INT Limit = 32)
{
	// Two upper-case digits a byte, a space between bytes, written into
	// one buffer: a dump shows many of these.
	static const TCHAR Digits[] = TEXT("0123456789ABCDEF");
	const INT Shown = Size < Limit ? Size : Limit;
	TArray<TCHAR> Text;
	// Room for two digits and a blank per byte plus the terminator. The first byte has no blank,
	// so 4 bytes need 12 of the 13 places.
	Text.Empty(Shown * 3 + 1);
	for (INT i = 0; i < Shown; i++)
	{
		if (i)
			Text.AddItem(TEXT(' '));
		Text.AddItem(Digits[Data[i] >> 4]);
		Text.AddItem(Digits[Data[i] & 15]);
	}
	Text.AddItem(0);
	FString Out(Text.GetData());
	if (Shown < Size)
		Out += FString::Printf(TEXT(" ... (%i bytes)"), Size);
	return Out;
}

FString Quoted(const FString& S)
{
	FString Out(TEXT("'"));
	for (const TCHAR* C = *S; *C; C++)
	{
		if (*C > 255)
			Out += FString::Printf(TEXT("\\u%04X"), static_cast<INT>(*C));
		else if (*C < 32 || *C == '\'' || *C == '\\' || *C > 126)
			Out += FString::Printf(TEXT("\\x%02X"), static_cast<INT>(*C));
		else
		{
			const TCHAR One[2] = {*C, 0};
			Out += One;
		}
	}
	return Out + TEXT("'");
}

/*-----------------------------------------------------------------------------
    Script code.
-----------------------------------------------------------------------------*/

// Walks stored script code: the file holds compact references where memory
// holds 4 bytes, so the walk keeps the in-memory position (iCode) beside
// the file position, and checks every operand against the in-memory size.
struct FScriptDump
{
	// The first four members are filled by position where ReadObjectData builds the walk, so their
	// order matters. R and Lines are shared with the caller: the walk moves the caller's file
	// position and adds to the export's own lines.
	const FPackageDump& Pkg;
	FDumpReader& R;
	INT ScriptSize;
	TArray<FString>& Lines;
	// Position in the in-memory form of the code, the one that jump, case and label offsets are
	// printed beside. It moves only in Room, so each read must be preceded by a Room call with the
	// in-memory size of the operand.
	INT iCode = 0;
	INT Tokens = 0;

	// Claims Bytes of in-memory code before the matching file read. Comparing with the remaining
	// size, rather than adding to iCode first, can't overflow. When it returns 0 the position has
	// not moved and the reader is in its failed state, which ends all the loops of the walk.
	UBOOL Room(INT Bytes)
	{
		if (!R.Ok())
			return 0;
		if (Bytes > ScriptSize - iCode)
		{
			R.Fail(FString::Printf(TEXT("script operand at %i overruns the code (%i bytes)"), iCode, ScriptSize));
			return 0;
		}
		iCode += Bytes;
		return 1;
	}

	// One operand of the given form, as text.
	FString Operand(char Form, INT Depth, FString& Line, BYTE& LastByte)
	{
		switch (Form)
		{
		// A reference always counts as 4 bytes in memory, however few bytes its compact form takes
		// in the file. Counting the file bytes instead would make every later offset wrong.
		case 'O':
			if (Room(4))
				return Pkg.RefText(R.Compact(TEXT("script object")));
			break;
		case 'N':
			if (Room(4))
				return Pkg.NameText(R.Compact(TEXT("script name")));
			break;
		case 'B':
			if (Room(1))
			{
				// Also handed back through LastByte, because Expr needs the number itself to work
				// out the index of a high native call.
				LastByte = R.Byte(TEXT("script byte"));
				return FString::Printf(TEXT("%i"), static_cast<INT>(LastByte));
			}
			break;
		case 'W':
			if (Room(2))
				return FString::Printf(TEXT("0x%04X"), static_cast<INT>(R.Word(TEXT("script word"))));
			break;
		case 'I':
			if (Room(4))
				return FString::Printf(TEXT("%i"), R.Int(TEXT("script int")));
			break;
		case 'F':
			if (Room(4))
				return FString::Printf(TEXT("%f"), static_cast<DOUBLE>(R.Float(TEXT("script float"))));
			break;
		case 'S':
		{
			FString Text;
			for (;;)
			{
				// The terminator counts too: "abc" takes 4 bytes of code here, and 8 in the 16-bit
				// form below. A text without a terminator is stopped by Room at the end of the
				// code.
				if (!Room(1))
					break;
				const BYTE C = R.Byte(TEXT("script text"));
				if (!R.Ok() || C == 0)
					break;
				const TCHAR One[2] = {TCHAR(C), 0};
				Text += One;
			}
			return Quoted(Text);
		}
		case 'U':
		{
			FString Text;
			for (;;)
			{
				if (!Room(2))
					break;
				const _WORD C = R.Word(TEXT("script text"));
				if (!R.Ok() || C == 0)
					break;
				const TCHAR One[2] = {TCHAR(C), 0};
				Text += One;
			}
			return Quoted(Text);
		}
		case 'E':
			// Nested expressions add their own lines and return no text, so the caller gets an
			// empty string for this form and for P.
			Expr(Depth + 1);
			break;
		case 'P':
			Params(Depth + 1);
			break;
		case 'L':
		{
			// The table must start at a multiple of 4 in memory, not in the file. A start at
			// 0x0012 is refused, one at 0x0014 is accepted.
			if (iCode & 3)
			{
				R.Fail(FString::Printf(TEXT("label table at %i is not aligned"), iCode));
				break;
			}
			for (INT Guard = 0; R.Ok(); Guard++)
			{
				// An entry is a name and an offset, 4 bytes each in memory. The table has no
				// count: it ends with the entry named None, which is printed like the others.
				if (!Room(8))
					break;
				const INT Label = R.Compact(TEXT("label name"));
				const INT Offset = R.Int(TEXT("label offset"));
				if (!R.Ok())
					break;
				if (Label < 0 || Label >= Pkg.Names.Num())
				{
					R.Fail(FString::Printf(TEXT("label name %i outside the name table"), Label));
					break;
				}
				Line += FString::Printf(TEXT(" %s@0x%04X"), *Pkg.NameText(Label), Offset);
				if (appStricmp(*Pkg.NameText(Label), TEXT("None")) == 0)
					break;
			}
			break;
		}
		default:
			break;
		}
		return FString();
	}

	// Reads one token and, through its operands, everything nested in it. The token is returned so
	// that Params can recognise the end of a parameter list. Failed reads return 0, so callers
	// must test R.Ok() and not rely on the result alone.
	BYTE Expr(INT Depth)
	{
		// Nesting depth comes from the file and each level uses the program's stack, so damaged
		// code could otherwise exhaust it.
		if (Depth > MaxExprDepth)
		{
			R.Fail(FString::Printf(TEXT("script expressions nested deeper than %i"), MaxExprDepth));
			return 0;
		}
		// Taken before Room moves the position, so that the printed offset is that of the token
		// itself.
		const INT At = iCode;
		if (!Room(1))
			return 0;
		const BYTE Token = R.Byte(TEXT("script token"));
		if (!R.Ok())
			return 0;
		Tokens++;
		// Kept as an index because nested expressions add to Lines, which may move its storage. A
		// reference to this line would then dangle.
		const INT LineIndex = Lines.Num();
		FString Indent;
		// Two blanks a level, and no wider beyond 32 levels, so deep nesting doesn't produce
		// endless lines.
		for (INT i = 0; i < Depth && i < 32; i++)
			Indent += TEXT("  ");
		Lines.AddItem(FString::Printf(TEXT("      %04X: "), At) + Indent);
		FString Head;
		const char* Forms = "";
		// From 0x70 up the token is itself the native index: 0x81 prints as Native(129) and goes
		// straight on to its parameters.
		if (Token >= 0x70)
		{
			Head = FString::Printf(TEXT("Native(%i)"), static_cast<INT>(Token));
			Forms = "P";
		}
		else if (Token >= 0x60)
		{
			Head = FString::Printf(TEXT("EX_HighNative%i"), Token - 0x60);
			Forms = "BP";
		}
		else if (Token < 0x48 && GTokens[Token].Name)
		{
			Head = GTokens[Token].Name;
			Forms = GTokens[Token].Operands;
		}
		else
		{
			R.Fail(FString::Printf(TEXT("bad script token %02X at %i"), static_cast<INT>(Token), At));
			return Token;
		}
		FString Line = Head;
		BYTE LastByte = 0;
		for (const char* F = Forms; *F && R.Ok(); F++)
		{
			// A case token carries the offset of the next case. The value 0xFFFF marks the default
			// case, which has no expression to read. Reading one there would swallow the first
			// statement of the default branch.
			if (*F == 'C')
			{
				if (!Room(2))
					break;
				const _WORD Next = R.Word(TEXT("case offset"));
				Line += Next == 0xFFFF ? FString(TEXT(" default")) : FString::Printf(TEXT(" next 0x%04X"), Next);
				Lines(LineIndex) += Line;
				Line = FString();
				if (Next != 0xFFFF)
					Expr(Depth + 1);
				continue;
			}
			// What has been gathered so far is written out before the nested lines are added.
			// Later plain operands still go to this token's line: for EX_Context (EWBE) the word
			// and the byte end up on its line, above the lines of the object expression that was
			// read before them.
			if (*F == 'E' || *F == 'P')
			{
				// The token's line is complete up to here; nested lines follow.
				Lines(LineIndex) += Line;
				Line = FString();
				Operand(*F, Depth, Line, LastByte);
				continue;
			}
			const FString Text = Operand(*F, Depth, Line, LastByte);
			if (Text.Len())
				Line += FString(TEXT(" ")) + Text;
		}
		Lines(LineIndex) += Line;
		// The high part of the index is in the token and the low part in the byte after it: token
		// 0x61 with byte 44 gives 1 * 256 + 44 = 300. Nested expressions have their own LastByte,
		// so the parameters can't overwrite it.
		if (Token >= 0x60 && Token < 0x70)
			Lines(LineIndex) += FString::Printf(TEXT(" = Native(%i)"), (Token - 0x60) * 256 + LastByte);
		return Token;
	}

	// Reads expressions until EX_EndFunctionParms, which is read and printed as a line of its own.
	// A missing end token runs on until Room or the reader fails.
	void Params(INT Depth)
	{
		while (R.Ok() && Expr(Depth) != 0x16)
		{
		}
		// A version-100 debug record right after the call belongs to it.
		if (R.Ok() && iCode < ScriptSize && R.Peek(0) == 0x42 && iCode + 5 <= ScriptSize)
		{
			// The record is recognised by its first int, low byte first: 42 64 00 00 00 is the
			// token followed by 100. Peeking leaves the position alone if it doesn't match.
			// Without this step a record after the first operand of EX_Let would be taken for the
			// second operand.
			const INT B1 = R.Peek(1), B2 = R.Peek(2), B3 = R.Peek(3), B4 = R.Peek(4);
			if (B1 >= 0 && B2 >= 0 && B3 >= 0 && B4 >= 0 &&
			    (DWORD(B1) | (DWORD(B2) << 8) | (DWORD(B3) << 16) | (DWORD(B4) << 24)) == 100)
				Expr(Depth);
		}
	}
};

/*-----------------------------------------------------------------------------
    Tagged properties.
-----------------------------------------------------------------------------*/

FString PropertyValue(const FPackageDump& Pkg, const FDumpReader& Outer, BYTE Type, UBOOL ArrayFlag, INT Size)
{
	// A second reader limited to the value's own bytes. A value that doesn't parse fails here
	// only, and the outer position doesn't move: the caller skips Size bytes whatever happened.
	// Size must already be checked against the outer reader, since Hex reads the bytes directly.
	FDumpReader V(Outer.Data, Outer.Pos, Outer.Pos + Size);
	FString Text;
	switch (Type)
	{
	case 1:
		if (Size == 1)
			Text = FString::Printf(TEXT("%i"), static_cast<INT>(V.Byte(TEXT("byte"))));
		break;
	case 2:
		if (Size == 4)
			Text = FString::Printf(TEXT("%i"), V.Int(TEXT("int")));
		break;
	case 3:
		// A bool has its value in the array flag of the info byte, not in the value bytes.
		return FString(ArrayFlag ? TEXT("true") : TEXT("false"));
	case 4:
		if (Size == 4)
			Text = FString::Printf(TEXT("%f"), static_cast<DOUBLE>(V.Float(TEXT("float"))));
		break;
	case 5:
		Text = Pkg.RefText(V.Compact(TEXT("object")));
		break;
	case 6:
		Text = Pkg.NameText(V.Compact(TEXT("name")));
		break;
	case 7:
	{
		const FString Obj = Pkg.RefText(V.Compact(TEXT("delegate object")));
		Text = Obj + TEXT(".") + Pkg.NameText(V.Compact(TEXT("delegate function")));
		break;
	}
	case 13:
		Text = Quoted(V.String(TEXT("string")));
		break;
	default:
		break;
	}
	// A value the reader did not take whole is shown as its bytes.
	if (!Text.Len() || !V.Ok() || V.Left() != 0)
		Text = Size ? Hex(Outer.Data + Outer.Pos, Size, PropertyHexLimit) : FString(TEXT("(empty)"));
	return Text;
}

// Reads name and value pairs until a name that is None, which ends the list and prints nothing.
// Each entry is stored as name, info byte, struct name (type 10 only), size, array index and
// value, and must be read in that order. On failure the entries before the bad one stay in E.
void ReadTaggedProperties(const FPackageDump& Pkg, FDumpReader& R, FDumpExport& E, const TCHAR* Title)
{
	E.DataLines.AddItem(FString::Printf(TEXT("    %s:"), Title));
	for (;;)
	{
		const INT NameIndex = R.Compact(TEXT("property name"));
		if (!R.Ok())
			return;
		if (NameIndex < 0 || NameIndex >= Pkg.Names.Num())
		{
			R.Fail(FString::Printf(TEXT("property name %i outside the name table"), NameIndex));
			return;
		}
		if (appStricmp(*Pkg.NameText(NameIndex), TEXT("None")) == 0)
			return;
		FDumpProperty P;
		P.Name = Pkg.NameText(NameIndex);
		const BYTE Info = R.Byte(TEXT("property info"));
		// The low four bits are the type, the next three the size code and the top bit the array
		// flag. 0xA4 is type 4 with size code 2 (4 bytes) and an array index to follow.
		P.Type = Info & 0x0F;
		const UBOOL ArrayFlag = (Info & 0x80) != 0;
		if (P.Type == 10)
		{
			const INT StructIndex = R.Compact(TEXT("property struct name"));
			if (R.Ok() && (StructIndex < 0 || StructIndex >= Pkg.Names.Num()))
			{
				R.Fail(FString::Printf(TEXT("struct name %i outside the name table"), StructIndex));
				return;
			}
			P.StructName = Pkg.NameText(StructIndex);
		}
		switch ((Info >> 4) & 7)
		{
		case 0:
			P.Size = 1;
			break;
		case 1:
			P.Size = 2;
			break;
		case 2:
			P.Size = 4;
			break;
		case 3:
			P.Size = 12;
			break;
		case 4:
			P.Size = 16;
			break;
		case 5:
			P.Size = R.Byte(TEXT("property size"));
			break;
		case 6:
			P.Size = R.Word(TEXT("property size"));
			break;
		default:
			P.Size = R.Int(TEXT("property size"));
			break;
		}
		// For a bool the top bit is the value, so no index follows. Reading one would take a byte
		// of the value or of the next entry.
		if (ArrayFlag && P.Type != 3)
		{
			const BYTE B = R.Byte(TEXT("array index"));
			// The top bits of the first byte give the length. Below 0x80 it is the index itself;
			// 81 2C gives 1 * 256 + 44 = 300; C0 01 00 00 gives 65536.
			if (B < 0x80)
				P.ArrayIndex = B;
			else if (B < 0xC0)
				P.ArrayIndex = ((B & 0x7F) << 8) | R.Byte(TEXT("array index"));
			else
			{
				// Read into variables first, because the order in which operands of a single |
				// expression are evaluated is not fixed, and the three reads must follow the file.
				const INT B1 = R.Byte(TEXT("array index")), B2 = R.Byte(TEXT("array index")),
				          B3 = R.Byte(TEXT("array index"));
				P.ArrayIndex = ((B & 0x3F) << 24) | (B1 << 16) | (B2 << 8) | B3;
			}
		}
		if (!R.Ok())
			return;
		// Must come before PropertyValue, which builds a reader over this many bytes and may print
		// them directly. It also keeps a negative size from reaching Skip.
		if (P.Size < 0 || P.Size > R.Left())
		{
			R.Fail(FString::Printf(TEXT("value of %s overruns the object data (%i bytes, %i left)"), *P.Name, P.Size,
			                       R.Left()));
			return;
		}
		P.Value = PropertyValue(Pkg, R, P.Type, ArrayFlag, P.Size);
		R.Skip(P.Size);
		FString Line = FString::Printf(TEXT("      %s"), *P.Name);
		if (P.ArrayIndex)
			Line += FString::Printf(TEXT("[%i]"), P.ArrayIndex);
		Line += FString(TEXT(" = ")) + P.Value + FString::Printf(TEXT("  (type %i"), static_cast<INT>(P.Type));
		if (P.Type == 10)
			Line += FString(TEXT(" ")) + P.StructName;
		Line += FString::Printf(TEXT(", %i bytes)"), P.Size);
		E.DataLines.AddItem(Line);
		E.Properties.AddItem(P);
	}
}
} // namespace

// Splits the token values at the same points as FScriptDump::Expr, so the two must be changed
// together. The texts are fixed, so all sixteen high native tokens share one name and no native
// index is included.
const TCHAR* appDumpTokenName(BYTE Token)
{
	if (Token < 0x48)
		return GTokens[Token].Name ? GTokens[Token].Name : TEXT("(invalid)");
	if (Token < 0x60)
		return TEXT("(invalid)");
	if (Token < 0x70)
		return TEXT("EX_HighNative");
	return TEXT("Native");
}

// Data is the first byte of the object and Size its length. The class kinds nest: a class also has
// the state, struct and field sections, while a function has struct and field but no state
// section. Sections are read in the order they are stored, so moving one would misread all that
// follow.
void FPackageDump::ReadObjectData(const BYTE* Data, INT Size, INT Index)
{
	guard(FPackageDump::ReadObjectData);
	FDumpExport& E = Exports(Index);
	FDumpReader R(Data, 0, Size);
	const FString ClassName = ExportClassName(Index);
	const UBOOL CoreClass = appStricmp(*ExportClassPackage(Index), TEXT("Core")) == 0;
	// Only classes from Core have these layouts. A class of the same name in another package is
	// read as a plain object, and its own data is left as trailing bytes.
	auto Is = [&](const TCHAR* Name) { return CoreClass && appStricmp(*ClassName, Name) == 0; };
	const UBOOL IsClass = Is(TEXT("Class"));
	const UBOOL IsState = IsClass || Is(TEXT("State"));
	const UBOOL IsStruct = IsState || Is(TEXT("Struct")) || Is(TEXT("Function"));
	// Matches by ending, so every Core class such as IntProperty counts. The length test leaves
	// out a class called just Property.
	const UBOOL IsProperty = CoreClass && ClassName.Len() > 8 && appStricmp(*ClassName.Right(8), TEXT("Property")) == 0;
	const UBOOL IsField = IsStruct || IsProperty || Is(TEXT("Const")) || Is(TEXT("Enum"));

	if (E.Flags & HasStateFrameFlag)
	{
		const INT Node = R.Compact(TEXT("state node"));
		const INT StateNode = R.Compact(TEXT("state node"));
		const QWORD ProbeMask = R.Qword(TEXT("probe mask"));
		const INT Latent = R.Int(TEXT("latent action"));
		INT Offset = -1;
		// The code offset is stored only when there is a node; otherwise -1 is printed.
		if (Node != 0)
			Offset = R.Compact(TEXT("state code offset"));
		E.DataLines.AddItem(FString::Printf(
		    TEXT("    State frame: node %s, state %s, probe mask %08X%08X, latent %i, code %i"), *RefText(Node),
		    *RefText(StateNode), DWORD(ProbeMask >> 32), DWORD(ProbeMask), Latent, Offset));
	}
	// A class keeps its property list at the very end of its data, where it is read as the
	// defaults.
	if (!IsClass)
		ReadTaggedProperties(*this, R, E, TEXT("Properties"));
	if (IsField && R.Ok())
	{
		const INT Super = R.Compact(TEXT("super field"));
		const INT Next = R.Compact(TEXT("next field"));
		E.DataLines.AddItem(FString::Printf(TEXT("    Field: super %s, next %s"), *RefText(Super), *RefText(Next)));
	}
	if (IsStruct && R.Ok())
	{
		const INT ScriptText = R.Compact(TEXT("script text"));
		const INT Children = R.Compact(TEXT("children"));
		const INT Friendly = R.Compact(TEXT("friendly name"));
		// Read only to move past it. With FileVersion 0x001A0076 the licensee number is 26, so
		// these 4 bytes are present.
		if (Licensee() > 25)
			R.Int(TEXT("licensee field"));
		const INT Line = R.Int(TEXT("line"));
		const INT TextPos = R.Int(TEXT("text position"));
		E.ScriptSize = R.Int(TEXT("script size"));
		// The size is the in-memory one, and code shrinks at most four times in the file, when a
		// 4-byte reference is stored in one byte. With 100 bytes left, 400 is accepted and 401
		// refused. The 64-bit product can't overflow.
		if (R.Ok() && (E.ScriptSize < 0 || SQWORD(E.ScriptSize) > 4 * SQWORD(R.Left())))
			R.Fail(FString::Printf(TEXT("bad script size %i"), E.ScriptSize));
		E.DataLines.AddItem(FString::Printf(TEXT("    Struct: text %s, children %s, friendly name %s, line %i, pos %i"),
		                                    *RefText(ScriptText), *RefText(Children), *NameText(Friendly), Line,
		                                    TextPos));
		E.DataLines.AddItem(FString::Printf(TEXT("    Script: %i bytes in memory"), E.ScriptSize));
		FScriptDump Walk{*this, R, E.ScriptSize, E.DataLines};
		// Each pass reads one whole statement at depth 0; its operands are consumed inside Expr.
		while (R.Ok() && Walk.iCode < E.ScriptSize)
			Walk.Expr(0);
		E.ScriptTokens = Walk.Tokens;
		// Room never lets the position pass ScriptSize, so a clean walk ends exactly on it. This
		// catches a change to the walk that breaks that rule.
		if (R.Ok() && Walk.iCode != E.ScriptSize)
			R.Fail(FString::Printf(TEXT("script walk ended at %i, expected %i"), Walk.iCode, E.ScriptSize));
	}
	if (Is(TEXT("Function")) && R.Ok())
	{
		// Up to version 63 three more fields, 5 bytes together, lie between the others. They are
		// not printed, but skipping their reads would shift the flags and all after them.
		if (Version() <= 63)
			R.Word(TEXT("parameters size"));
		const INT Native = R.Word(TEXT("native index"));
		if (Version() <= 63)
			R.Byte(TEXT("parameter count"));
		const INT Precedence = R.Byte(TEXT("operator precedence"));
		if (Version() <= 63)
			R.Word(TEXT("return value offset"));
		const DWORD FunctionFlags = R.Dword(TEXT("function flags"));
		INT RepOffset = -1;
		if (FunctionFlags & FunctionNetFlag)
			RepOffset = R.Word(TEXT("replication offset"));
		E.DataLines.AddItem(FString::Printf(TEXT("    Function: native %i, precedence %i, flags %08X, rep offset %i"),
		                                    Native, Precedence, FunctionFlags, RepOffset));
	}
	if (IsState && R.Ok())
	{
		const QWORD Probe = R.Qword(TEXT("probe mask"));
		const QWORD Ignore = R.Qword(TEXT("ignore mask"));
		const INT LabelTable = R.Word(TEXT("label table offset"));
		const DWORD StateFlags = R.Dword(TEXT("state flags"));
		E.DataLines.AddItem(FString::Printf(
		    TEXT("    State: probe %08X%08X, ignore %08X%08X, labels 0x%04X, flags %08X"), DWORD(Probe >> 32),
		    DWORD(Probe), DWORD(Ignore >> 32), DWORD(Ignore), LabelTable, StateFlags));
	}
	if (IsClass && R.Ok())
	{
		if (Version() <= 61)
			R.Int(TEXT("obsolete word"));
		const DWORD ClassFlags = R.Dword(TEXT("class flags"));
		FGuid ClassGuid;
		ClassGuid.A = R.Dword(TEXT("class GUID"));
		ClassGuid.B = R.Dword(TEXT("class GUID"));
		ClassGuid.C = R.Dword(TEXT("class GUID"));
		ClassGuid.D = R.Dword(TEXT("class GUID"));
		E.DataLines.AddItem(FString::Printf(TEXT("    Class: flags %08X, GUID %08X-%08X-%08X-%08X"), ClassFlags,
		                                    ClassGuid.A, ClassGuid.B, ClassGuid.C, ClassGuid.D));
		const INT Deps = R.Compact(TEXT("dependency count"));
		// A dependency takes at least 9 bytes: one for the reference and 4 each for the int and
		// the CRC. With 40 bytes left, 4 fit (36) and 5 don't (45). This refuses an absurd count
		// before the loop starts.
		if (R.Ok() && (Deps < 0 || SQWORD(Deps) * 9 > R.Left()))
			R.Fail(FString::Printf(TEXT("dependency count %i does not fit"), Deps));
		for (INT i = 0; i < Deps && R.Ok(); i++)
		{
			const INT Dep = R.Compact(TEXT("dependency"));
			const INT Deep = R.Int(TEXT("dependency deep"));
			const DWORD Crc = R.Dword(TEXT("dependency CRC"));
			E.DataLines.AddItem(
			    FString::Printf(TEXT("      Dependency %s deep %i crc %08X"), *RefText(Dep), Deep, Crc));
		}
		// Reads a count and that many names onto one line. A name takes at least one byte, so a
		// count above the bytes left can't be right. After a bad count the line is still added,
		// with no names.
		auto NameList = [&](const TCHAR* What)
		{
			const INT Count = R.Compact(What);
			if (R.Ok() && (Count < 0 || Count > R.Left()))
				R.Fail(FString::Printf(TEXT("%s count %i does not fit"), What, Count));
			FString Line = FString::Printf(TEXT("      %s:"), What);
			for (INT i = 0; i < Count && R.Ok(); i++)
				Line += FString(TEXT(" ")) + NameText(R.Compact(What));
			E.DataLines.AddItem(Line);
		};
		NameList(TEXT("Package imports"));
		if (Version() > 61 && R.Ok())
		{
			const INT Within = R.Compact(TEXT("class within"));
			const INT Config = R.Compact(TEXT("config name"));
			E.DataLines.AddItem(
			    FString::Printf(TEXT("      Within %s, config %s"), *RefText(Within), *NameText(Config)));
		}
		if (Version() > 98 && R.Ok())
			NameList(TEXT("Hide categories"));
		if (R.Ok())
			ReadTaggedProperties(*this, R, E, TEXT("Defaults"));
	}
	if (Is(TEXT("Const")) && R.Ok())
		E.DataLines.AddItem(FString(TEXT("    Const: ")) + Quoted(R.String(TEXT("constant value"))));
	if (Is(TEXT("Enum")) && R.Ok())
	{
		const INT Count = R.Compact(TEXT("enumeration count"));
		if (R.Ok() && (Count < 0 || Count > R.Left()))
			R.Fail(FString::Printf(TEXT("enumeration count %i does not fit"), Count));
		FString Line(TEXT("    Enum:"));
		for (INT i = 0; i < Count && R.Ok(); i++)
			Line += FString(TEXT(" ")) + NameText(R.Compact(TEXT("enumeration name")));
		E.DataLines.AddItem(Line);
	}
	if (IsProperty && R.Ok())
	{
		const INT Dim = R.Int(TEXT("array dimension"));
		const DWORD PropFlags = R.Dword(TEXT("property flags"));
		const INT Category = R.Compact(TEXT("category"));
		FString Line =
		    FString::Printf(TEXT("    Property: dim %i, flags %08X, category %s"), Dim, PropFlags, *NameText(Category));
		if (PropFlags & PropertyNetFlag)
			Line += FString::Printf(TEXT(", rep offset %i"), static_cast<INT>(R.Word(TEXT("replication offset"))));
		if (PropFlags & PropertyCommentFlag)
			Line += FString(TEXT(", comment ")) + Quoted(R.String(TEXT("comment")));
		// What each kind adds: object references (R) and counts (I).
		struct FKindExtra
		{
			const TCHAR* Kind;
			const char* Extra;
		};
		static const FKindExtra Extras[] = {
		    {TEXT("ByteProperty"), "R"},   {TEXT("ObjectProperty"), "R"},   {TEXT("ClassProperty"), "RR"},
		    {TEXT("StructProperty"), "R"}, {TEXT("ArrayProperty"), "R"},    {TEXT("FixedArrayProperty"), "RI"},
		    {TEXT("MapProperty"), "RR"},   {TEXT("DelegateProperty"), "R"},
		};
		// The full name must match, so at most one row applies; FixedArrayProperty reads a
		// reference and then a count. Kinds without a row, such as IntProperty, add nothing here.
		for (const FKindExtra& K : Extras)
			if (Is(K.Kind))
				for (const char* X = K.Extra; *X; X++)
					Line += *X == 'R' ? FString(TEXT(", ")) + RefText(R.Compact(TEXT("property reference")))
					                  : FString::Printf(TEXT(", count %i"), R.Int(TEXT("property count")));
		E.DataLines.AddItem(Line);
	}
	// One place reports the failure of any section above. TrailingBytes then stays as it was,
	// since the reader's position no longer says where known data ends.
	if (!R.Ok())
	{
		E.DataError = R.Error;
		E.DataLines.AddItem(FString(TEXT("    Error: ")) + R.Error);
		return;
	}
	// Leftover bytes are not an error. They are counted in full, but only the first 32 are shown.
	E.TrailingBytes = R.Left();
	if (E.TrailingBytes)
		E.DataLines.AddItem(FString::Printf(TEXT("    Class data: %i bytes: "), E.TrailingBytes) +
		                    Hex(Data + R.Tell(), E.TrailingBytes));
	unguard;
}

/*-----------------------------------------------------------------------------
    Printing.
-----------------------------------------------------------------------------*/

void FPackageDump::Print(FOutputDevice& Out, DWORD Options) const
{
	guard(FPackageDump::Print);
	if (Options & PDO_Summary)
	{
		Out.Logf(TEXT("Package %s"), *PackageName);
		Out.Logf(TEXT("  Tag %08X, version %i, licensee %i, flags %08X"), Tag, Version(), Licensee(), PackageFlags);
		Out.Logf(TEXT("  Names %i at %i, imports %i at %i, exports %i at %i"), NameCount, NameOffset, ImportCount,
		         ImportOffset, ExportCount, ExportOffset);
		if (Version() < 68)
			Out.Logf(TEXT("  Heritage %i at %i"), HeritageCount, HeritageOffset);
		Out.Logf(TEXT("  GUID %08X-%08X-%08X-%08X"), Guid.A, Guid.B, Guid.C, Guid.D);
		// Both arrays are indexed by the same generation, so they must have equal lengths.
		for (INT i = 0; i < GenerationExports.Num(); i++)
			Out.Logf(TEXT("  Generation %i: %i exports, %i names"), i, GenerationExports(i), GenerationNames(i));
		Out.Logf(TEXT("  Quick digest %s"), *QuickMD5());
	}
	if (Options & PDO_Names)
	{
		Out.Logf(TEXT("Names (%i)"), Names.Num());
		for (INT i = 0; i < Names.Num(); i++)
			Out.Logf(TEXT("  %i: %s  flags %08X"), i, *Names(i).Text, Names(i).Flags);
	}
	if (Options & PDO_Imports)
	{
		Out.Logf(TEXT("Imports (%i)"), Imports.Num());
		for (INT i = 0; i < Imports.Num(); i++)
		{
			const FDumpImport& I = Imports(i);
			// Printed as the object reference that points to the entry: import 0 is -1 and, below,
			// export 0 is 1, leaving 0 for no object. The numbers can thus be matched with the
			// outer and class values.
			Out.Logf(TEXT("  %i: %s  (class %s.%s, outer %i)"), -i - 1, *ImportFullName(i), *NameText(I.ClassPackage),
			         *NameText(I.ClassName), I.Outer);
		}
	}
	// Asking for data alone still prints the line of each export, so its data lines have a
	// heading.
	if (Options & (PDO_Exports | PDO_Data))
	{
		Out.Logf(TEXT("Exports (%i)"), Exports.Num());
		for (INT i = 0; i < Exports.Num(); i++)
		{
			const FDumpExport& E = Exports(i);
			Out.Logf(TEXT("  %i: %s  (class %i, super %s, outer %i, flags %08X, %i bytes at %i)"), i + 1,
			         *ExportFullName(i), E.Class, *RefText(E.Super), E.Outer, E.Flags, E.SerialSize, E.SerialOffset);
			if (Options & PDO_Data)
				for (INT j = 0; j < E.DataLines.Num(); j++)
					Out.Log(*E.DataLines(j));
		}
	}
	// Printed whatever the options are, and last, after all that could be read.
	if (Error.Len())
		Out.Logf(TEXT("Error: %s"), *Error);
	unguard;
}

UBOOL FPackageDump::DumpFile(const TCHAR* Path, FOutputDevice& Out, DWORD Options, FPackageDump* Result)
{
	guard(FPackageDump::DumpFile);
	FPackageDump Local;
	// Reading straight into the caller's object means Result also keeps the partial contents and
	// the error of a damaged file.
	FPackageDump& Dump = Result ? *Result : Local;
	const UBOOL Ok = Dump.ReadFile(Path);
	// With the expected tag the summary was at least begun, so the partial contents are printed
	// and Print adds the error. Otherwise there is nothing of a package to show and only the error
	// is printed. The return value comes from the read in both cases.
	if (Dump.Tag == 0x9E2A83C1u)
		Dump.Print(Out, Options);
	else
		Out.Logf(TEXT("Error: %s"), *Dump.Error);
	return Ok;
	unguard;
}
