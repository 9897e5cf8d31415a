// A bounded little-endian cursor over a window of a package file. The
// first read that would leave the window records an error; every read after
// it returns zero, so callers check Ok() once per record.
#pragma once

#include "Core.h"

class FDumpReader
{
public:
	FDumpReader(const BYTE* InData, INT InBegin, INT InEnd) : Data(InData), Pos(InBegin), End(InEnd) {}

	UBOOL Ok() const { return Error.Len() == 0; }
	INT Left() const { return End - Pos; }
	INT Tell() const { return Pos; }
	void Fail(const FString& Why);
	UBOOL Need(INT Bytes, const TCHAR* What);

	BYTE Byte(const TCHAR* What);
	_WORD Word(const TCHAR* What);
	DWORD Dword(const TCHAR* What);
	INT Int(const TCHAR* What) { return static_cast<INT>(Dword(What)); }
	QWORD Qword(const TCHAR* What);
	FLOAT Float(const TCHAR* What);
	// A compact index (1 to 5 bytes).
	INT Compact(const TCHAR* What);
	// A counted string (8-bit or 16-bit characters by the count's sign).
	FString String(const TCHAR* What);
	// 8-bit characters ended by a zero byte.
	FString AnsiZ(const TCHAR* What);
	// The byte Offset bytes ahead, or -1 past the window.
	INT Peek(INT Offset) const;
	void Skip(INT Bytes)
	{
		if (Need(Bytes, TEXT("skip")))
			Pos += Bytes;
	}

	const BYTE* Data;
	INT Pos;
	INT End;
	FString Error;
};
