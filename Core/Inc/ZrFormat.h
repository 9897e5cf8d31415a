// The formatter: wvsnprintf over a typed argument list, and the variadic
// front ends that check a literal format against its arguments at compile
// time (appSprintf, appSnprintf, appFormatTo) or at run time for texts that
// come from outside (appFormatChecked).
//
// Conversions: %% (no argument); %c %d %i %u %x %X (a 32-bit integer);
// %f (a double); %I64d %I64i %I64u %I64x %I64X (a 64-bit integer); %s (2-byte
// text, "(null)" for a null pointer). Blanks right after '%' are copied to
// the output; then an optional width ('-' and digits), an optional
// precision ('.' and digits) and an optional 'l' may follow. Width and
// precision are ignored by %s, %c and %I64. A conversion specifier (from '%' to the
// conversion character, blanks not counted) has at most 31 characters.
//
// Argument kinds: integers, enums and bool of at most 4 bytes are Int32
// (widened to 32 bits; 8-bit characters unsigned), 8-byte integers Int64,
// float and double Double, const TCHAR*, TCHAR*, TCHAR arrays and nullptr
// Text. Anything else (FString, 8-bit text, other pointers) does not compile.
#pragma once

#include "CoreTypes.h"

#include <type_traits>

enum class EFormatArgKind : BYTE
{
	Int32,
	Int64,
	Double,
	Text,
};

struct FFormatArg
{
	EFormatArgKind Kind;
	union
	{
		INT Int32;
		SQWORD Int64;
		DOUBLE Double;
		const TCHAR* Text;
	};
	constexpr FFormatArg() : Kind(EFormatArgKind::Int32), Int32(0) {}
	static constexpr FFormatArg MakeInt32(INT V)
	{
		FFormatArg A;
		A.Kind = EFormatArgKind::Int32;
		A.Int32 = V;
		return A;
	}
	static constexpr FFormatArg MakeInt64(SQWORD V)
	{
		FFormatArg A;
		A.Kind = EFormatArgKind::Int64;
		A.Int64 = V;
		return A;
	}
	static constexpr FFormatArg MakeDouble(DOUBLE V)
	{
		FFormatArg A;
		A.Kind = EFormatArgKind::Double;
		A.Double = V;
		return A;
	}
	static constexpr FFormatArg MakeText(const TCHAR* V)
	{
		FFormatArg A;
		A.Kind = EFormatArgKind::Text;
		A.Text = V;
		return A;
	}
};

// A view of the arguments of one formatting call.
struct FFormatArgs
{
	const FFormatArg* Args = nullptr;
	INT Num = 0;
};

// Formats into Dest, which holds Count characters (terminator included).
// Returns the number of characters written (never negative); output that
// does not fit is cut. A null format gives the empty string. An argument
// that is missing or of another kind prints nothing for its conversion.
// Unknown conversions are reported to the log and standard output and
// skipped.
INT wvsnprintf(TCHAR* Dest, INT Count, const TCHAR* Fmt, const FFormatArgs& Args);

/*-----------------------------------------------------------------------------
    Parsing one conversion (shared by the formatter and the checks).
-----------------------------------------------------------------------------*/

namespace ZrFormat
{
enum class EConv : BYTE
{
	Percent, // "%%"
	Arg,     // consumes one argument of kind Kind
	Unknown, // unrecognised conversion character at ConvPos
	End,     // the format ends inside the conversion
};

enum
{
	MaxSpecChars = 31
};

struct FSpec
{
	EConv Conv = EConv::Unknown;
	EFormatArgKind Kind = EFormatArgKind::Int32;
	INT Blanks = 0;    // blanks right after '%'
	INT SpecBegin = 0; // offset of the first character after the blanks
	INT ConvPos = 0;   // offset of the conversion character ('I' of I64)
	INT Next = 0;      // offset of the first character after the conversion
	TCHAR ConvChar = 0;
};

constexpr UBOOL IsIntConv(TCHAR C)
{
	return C == 'd' || C == 'i' || C == 'u' || C == 'x' || C == 'X';
}

// Fmt points at a '%'; offsets are relative to it.
constexpr FSpec ParseSpec(const TCHAR* Fmt)
{
	FSpec S;
	INT P = 1;
	while (Fmt[P] == ' ')
		P++;
	S.Blanks = P - 1;
	S.SpecBegin = P;
	if (Fmt[P] == '-')
		P++;
	while (Fmt[P] >= '0' && Fmt[P] <= '9')
		P++;
	if (Fmt[P] == '.')
	{
		P++;
		while (Fmt[P] >= '0' && Fmt[P] <= '9')
			P++;
	}
	if (Fmt[P] == 'l')
		P++;
	S.ConvPos = P;
	S.ConvChar = Fmt[P];
	S.Next = P + 1;
	if (Fmt[P] == 0)
	{
		S.Conv = EConv::End;
		S.Next = P;
		return S;
	}
	// '%' plus everything from SpecBegin to the conversion character.
	if (1 + (P - S.SpecBegin) + 1 > MaxSpecChars)
	{
		S.Conv = EConv::Unknown;
		return S;
	}
	const TCHAR C = Fmt[P];
	if (C == '%')
		S.Conv = EConv::Percent;
	else if (C == 'c' || IsIntConv(C))
	{
		S.Conv = EConv::Arg;
		S.Kind = EFormatArgKind::Int32;
	}
	else if (C == 'f')
	{
		S.Conv = EConv::Arg;
		S.Kind = EFormatArgKind::Double;
	}
	else if (C == 's')
	{
		S.Conv = EConv::Arg;
		S.Kind = EFormatArgKind::Text;
	}
	else if (C == 'I' && Fmt[P + 1] == '6' && Fmt[P + 2] == '4' && IsIntConv(Fmt[P + 3]))
	{
		S.Conv = EConv::Arg;
		S.Kind = EFormatArgKind::Int64;
		S.Next = P + 4;
	}
	else
		S.Conv = EConv::Unknown;
	return S;
}

// True when the conversions of Fmt consume exactly Num arguments of the
// given kinds, in order, and every conversion is known.
constexpr UBOOL FormatMatches(const TCHAR* Fmt, const EFormatArgKind* Kinds, INT Num)
{
	if (!Fmt)
		return Num == 0;
	INT Used = 0;
	for (const TCHAR* P = Fmt; *P;)
	{
		if (*P != '%')
		{
			P++;
			continue;
		}
		const FSpec S = ParseSpec(P);
		if (S.Conv == EConv::Unknown || S.Conv == EConv::End)
			return 0;
		if (S.Conv == EConv::Arg)
		{
			if (Used >= Num || Kinds[Used] != S.Kind)
				return 0;
			Used++;
		}
		P += S.Next;
	}
	return Used == Num;
}

// The kind an argument type is passed as; false for types that cannot be.
template <typename T> struct TArgKind
{
	using D = std::remove_cv_t<std::decay_t<T>>;
	static constexpr UBOOL IsText =
	    std::is_same_v<D, const TCHAR*> || std::is_same_v<D, TCHAR*> || std::is_same_v<D, std::nullptr_t>;
	static constexpr UBOOL IsNumber = (std::is_integral_v<D> || std::is_enum_v<D>)&&(sizeof(D) <= 4 || sizeof(D) == 8);
	static constexpr UBOOL IsFloat = std::is_same_v<D, float> || std::is_same_v<D, double>;
	static constexpr UBOOL Valid = IsText || IsNumber || IsFloat;
	static constexpr EFormatArgKind Kind = IsText           ? EFormatArgKind::Text
	                                       : IsFloat        ? EFormatArgKind::Double
	                                       : sizeof(D) == 8 ? EFormatArgKind::Int64
	                                                        : EFormatArgKind::Int32;
};

template <typename T> constexpr FFormatArg MakeArg(const T& Value)
{
	using K = TArgKind<T>;
	static_assert(K::Valid, "Format arguments must be integers, enums, bool, float, double or 2-byte text "
	                        "(const TCHAR*); pass *String for an FString and widen 8-bit text with appFromAnsi");
	using D = typename K::D;
	if constexpr (K::IsText)
		return FFormatArg::MakeText(static_cast<const TCHAR*>(Value));
	else if constexpr (K::IsFloat)
		return FFormatArg::MakeDouble(static_cast<DOUBLE>(Value));
	else if constexpr (sizeof(D) == 8)
		return FFormatArg::MakeInt64(static_cast<SQWORD>(Value));
	else if constexpr (std::is_same_v<D, char>)
		return FFormatArg::MakeInt32(static_cast<INT>(static_cast<BYTE>(Value)));
	else if constexpr (std::is_enum_v<D>)
		return FFormatArg::MakeInt32(static_cast<INT>(static_cast<std::underlying_type_t<D>>(Value)));
	else
		return FFormatArg::MakeInt32(static_cast<INT>(Value));
}

// Never constexpr: a call of it inside the consteval check stops compilation.
void Format_string_does_not_match_its_arguments();
} // namespace ZrFormat

// The arguments of one call, packed into an FFormatArgs view.
template <typename... A> struct TFormatArgPack
{
	FFormatArg Items[sizeof...(A) ? sizeof...(A) : 1];
	constexpr explicit TFormatArgPack(const A&... Args) : Items{ZrFormat::MakeArg(Args)...} {}
	FFormatArgs View() const { return FFormatArgs{Items, INT(sizeof...(A))}; }
};

// A literal format checked against the argument types A... at compile time.
template <typename... A> struct TFormatString
{
	static_assert((ZrFormat::TArgKind<A>::Valid && ...),
	              "Format arguments must be integers, enums, bool, float, double or 2-byte text (const TCHAR*); "
	              "pass *String for an FString and widen 8-bit text with appFromAnsi");

	template <SIZE_T N> consteval TFormatString(const TCHAR (&Str)[N]) : Fmt(Str)
	{
		constexpr EFormatArgKind Kinds[] = {ZrFormat::TArgKind<A>::Kind..., EFormatArgKind::Int32};
		if (Str[N - 1] != 0 || !ZrFormat::FormatMatches(Str, Kinds, INT(sizeof...(A))))
			ZrFormat::Format_string_does_not_match_its_arguments();
	}
	const TCHAR* Text() const { return Fmt; }

private:
	const TCHAR* Fmt;
};

template <typename... A> using TFmt = TFormatString<std::type_identity_t<A>...>;

// Formats into Dest, which holds Count characters; returns the characters
// written. The building block of every checked formatting function.
template <typename... A> inline INT appFormatTo(TCHAR* Dest, INT Count, TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	return wvsnprintf(Dest, Count, Fmt.Text(), Pack.View());
}
template <typename... A> inline INT appSnprintf(TCHAR* Dest, INT Count, TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	return wvsnprintf(Dest, Count, Fmt.Text(), Pack.View());
}
// Formats into a buffer of at least 1024 characters.
template <typename... A> inline INT appSprintf(TCHAR* Dest, TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	return wvsnprintf(Dest, 1024, Fmt.Text(), Pack.View());
}

// Checks at run time that Fmt's conversions match the arguments exactly
// (number and kinds, %% allowed); if they do, formats, otherwise copies Fmt
// as it is (cut to Count - 1 characters). For texts from outside, such as
// localised formats. Returns the characters written.
INT appFormatCheckedArgs(TCHAR* Dest, INT Count, const TCHAR* Fmt, const FFormatArgs& Args);
template <typename... A> inline INT appFormatChecked(TCHAR* Dest, INT Count, const TCHAR* Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	return appFormatCheckedArgs(Dest, Count, Fmt, Pack.View());
}

// Formats into a 1024-character buffer and writes it to standard output: as
// 2-byte characters in host order when GUnicodeOS is set, else narrowed.
// Returns the number of characters.
INT appWprintfArgs(const TCHAR* Fmt, const FFormatArgs& Args);
namespace ZrWide
{
template <typename... A> inline INT wprintf(TFmt<A...> Fmt, const A&... Args)
{
	const TFormatArgPack<A...> Pack(Args...);
	return appWprintfArgs(Fmt.Text(), Pack.View());
}
} // namespace ZrWide
