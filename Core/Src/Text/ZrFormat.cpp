// The formatter: wvsnprintf over typed arguments, the checked form for
// localised formats, and formatted standard output.
#include "ZrFormat.h"

#include "ZrChar.h"
#include "ZrLogHook.h"

#include <cstdio>

/*-----------------------------------------------------------------------------
    wvsnprintf.
-----------------------------------------------------------------------------*/

void ZrFormat::Format_string_does_not_match_its_arguments() {}

namespace
{
// A conversion shows at most 29 characters, so widths above 512 and
// precisions above 128 cannot change what is shown (the longest %f text of
// a double is 309 digits before the point); clamping them keeps snprintf
// from padding or allocating without end for formats such as "%999999999d".
enum
{
	MaxWidth = 512,
	MaxPrecision = 128
};

// Reads a run of digits saturating at Limit + 1.
INT ReadClamped(const TCHAR*& P, INT Limit)
{
	INT V = 0;
	for (; *P >= '0' && *P <= '9'; P++)
		if (V <= Limit)
			V = V * 10 + (*P - '0');
	return V > Limit ? Limit : V;
}

// Builds the 8-bit conversion specifier for snprintf from the text between the
// blanks and the conversion character: '-', width, precision; the 'l' is
// dropped (on this host it would ask for a 64-bit argument).
void BuildAnsiSpec(ANSICHAR* Out, const TCHAR* Begin, TCHAR Conv)
{
	ANSICHAR* O = Out;
	*O++ = '%';
	const TCHAR* P = Begin;
	if (*P == '-')
		*O++ = *P++;
	if (*P == '0')
	{
		*O++ = '0';
		while (*P == '0')
			P++;
	}
	if (*P >= '1' && *P <= '9')
		O += snprintf(O, 8, "%d", ReadClamped(P, MaxWidth));
	if (*P == '.')
	{
		P++;
		O += snprintf(O, 8, ".%d", ReadClamped(P, MaxPrecision));
	}
	*O++ = ANSICHAR(Conv);
	*O = 0;
}

void ReportUnknown(const TCHAR* Fmt)
{
	appEarlyLog(TEXT("Log"), TEXT("Unknown percent in ZrUnix::wvsnprintf()."));
	ZrWide::unicode_str_to_stdout(Fmt);
}

struct FOutput
{
	TCHAR* Dest;
	INT Max;
	INT Num = 0;
	UBOOL Full() const { return Num >= Max; }
	void Put(TCHAR C)
	{
		if (Num < Max)
			Dest[Num++] = C;
	}
	void PutAnsi(const ANSICHAR* S)
	{
		for (; *S && Num < Max; S++)
			Dest[Num++] = TCHAR(BYTE(*S));
	}
	void PutText(const TCHAR* S)
	{
		for (; *S && Num < Max; S++)
			Dest[Num++] = *S;
	}
};

void FormatArg(FOutput& Out, const TCHAR* Conversion, const ZrFormat::FSpec& S, const FFormatArg& Arg)
{
	ANSICHAR Spec[48];
	ANSICHAR Buf[60];
	Buf[0] = 0;
	INT Written = -1;
	switch (S.Kind)
	{
	case EFormatArgKind::Text:
		Out.PutText(Arg.Text ? Arg.Text : TEXT("(null)"));
		return;
	case EFormatArgKind::Int32:
		if (S.ConvChar == 'c')
		{
			Out.Put(TCHAR(Arg.Int32 & 0xffff));
			return;
		}
		BuildAnsiSpec(Spec, Conversion + S.SpecBegin, S.ConvChar);
		if (S.ConvChar == 'd' || S.ConvChar == 'i')
			Written = snprintf(Buf, 30, Spec, Arg.Int32);
		else
			Written = snprintf(Buf, 30, Spec, DWORD(Arg.Int32));
		break;
	case EFormatArgKind::Double:
		BuildAnsiSpec(Spec, Conversion + S.SpecBegin, S.ConvChar);
		Written = snprintf(Buf, 30, Spec, Arg.Double);
		break;
	case EFormatArgKind::Int64:
	{
		// Width and precision are not supported in this form.
		const TCHAR C = Conversion[S.ConvPos + 3];
		const ANSICHAR Spec64[5] = {'%', 'l', 'l', ANSICHAR(C), 0};
		if (C == 'd' || C == 'i')
			Written = snprintf(Buf, 60, Spec64, static_cast<long long>(Arg.Int64));
		else
			Written = snprintf(Buf, 60, Spec64, static_cast<unsigned long long>(Arg.Int64));
		break;
	}
	}
	if (Written >= 0)
		Out.PutAnsi(Buf);
}
} // namespace

INT wvsnprintf(TCHAR* Dest, INT Count, const TCHAR* Fmt, const FFormatArgs& Args)
{
	guard(wvsnprintf);
	if (!Dest || Count < 1)
		return 0;
	if (!Fmt)
	{
		Dest[0] = 0;
		return 0;
	}
	FOutput Out{Dest, Count - 1};
	INT ArgIndex = 0;
	const TCHAR* P = Fmt;
	while (*P && !Out.Full())
	{
		if (*P != '%')
		{
			Out.Put(*P++);
			continue;
		}
		const ZrFormat::FSpec S = ZrFormat::ParseSpec(P);
		for (INT i = 0; i < S.Blanks; i++)
			Out.Put(' ');
		if (S.Conv == ZrFormat::EConv::End)
		{
			ReportUnknown(Fmt);
			break;
		}
		if (S.Conv == ZrFormat::EConv::Unknown)
			ReportUnknown(Fmt);
		else if (S.Conv == ZrFormat::EConv::Percent)
			Out.Put('%');
		else
		{
			// A missing argument or one of another kind prints nothing.
			const INT Index = ArgIndex++;
			if (Args.Args && Index < Args.Num && Args.Args[Index].Kind == S.Kind)
				FormatArg(Out, P, S, Args.Args[Index]);
		}
		P += S.Next;
	}
	Dest[Out.Num] = 0;
	return Out.Num;
	unguard;
}

INT appFormatCheckedArgs(TCHAR* Dest, INT Count, const TCHAR* Fmt, const FFormatArgs& Args)
{
	guard(appFormatCheckedArgs);
	if (!Dest || Count < 1)
		return 0;
	if (!Fmt)
	{
		Dest[0] = 0;
		return 0;
	}
	EFormatArgKind Kinds[64];
	const INT Num = Args.Args ? Args.Num : 0;
	UBOOL Match = Num <= INT(ARRAY_COUNT(Kinds));
	for (INT i = 0; Match && i < Num; i++)
		Kinds[i] = Args.Args[i].Kind;
	if (Match)
		Match = ZrFormat::FormatMatches(Fmt, Kinds, Num);
	if (Match)
		return wvsnprintf(Dest, Count, Fmt, Args);
	appStrncpy(Dest, Fmt, Count);
	return appStrlen(Dest);
	unguard;
}

INT appWprintfArgs(const TCHAR* Fmt, const FFormatArgs& Args)
{
	guard(appWprintfArgs);
	TCHAR Buf[1024];
	const INT Num = wvsnprintf(Buf, ARRAY_COUNT(Buf), Fmt, Args);
	if (GUnicodeOS)
		fwrite(Buf, sizeof(TCHAR), SIZE_T(Num), stdout);
	else
	{
		ANSICHAR Ansi[1024];
		fputs(appToAnsi(Buf, Ansi, ARRAY_COUNT(Ansi)), stdout);
	}
	return Num;
	unguard;
}
