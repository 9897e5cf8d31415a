// Fixed-width types, text literals, guard scopes and assertions: the few
// things every source file of the engine needs first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Fixed-width names. Never use `long` for a 32-bit quantity.
typedef uint8_t BYTE;
typedef uint16_t _WORD;
typedef uint32_t DWORD;
typedef uint64_t QWORD;
typedef int8_t SBYTE;
typedef int16_t SWORD;
typedef int32_t INT;
typedef int64_t SQWORD;
typedef float FLOAT;
typedef double DOUBLE;
typedef uint32_t UBOOL;    // a 32-bit stored boolean
typedef uint32_t BITFIELD; // a word of packed booleans
typedef char ANSICHAR;
typedef uint8_t ANSICHARU;
typedef char16_t TCHAR;    // the engine's 2-byte character, not the C library's wchar_t
typedef char16_t UNICHAR;
typedef uintptr_t PTRINT;
typedef size_t SIZE_T;

static_assert(sizeof(TCHAR) == 2, "2-byte characters");
static_assert(sizeof(void*) == 8, "64-bit host");

#define TEXT(s) u##s

#ifndef NULL
#define NULL nullptr
#endif

enum { INDEX_NONE = -1 };
enum { MAXINT = 0x7fffffff };
enum ENoInit { E_NoInit = 0 };

#define ARRAY_COUNT(a) (sizeof(a) / sizeof((a)[0]))
#define STRUCT_OFFSET(s, m) offsetof(s, m)

// Mark a function as never returning (fatal paths).
#define ZR_NORETURN [[noreturn]]
#define ZR_NOINLINE __attribute__((noinline))
#define ZR_LIKELY(x) __builtin_expect(!!(x), 1)
#define ZR_UNLIKELY(x) __builtin_expect(!!(x), 0)

/*-----------------------------------------------------------------------------
	Guard stack.

	Every non-trivial function opens with guard(Name) and closes with
	unguard; the scope object pushes the function's name on this thread's
	guard stack and pops it on every way out, including unwinding. Slot 0 is
	never written; past 8191 entries nothing more is recorded but the index
	keeps counting so pushes and pops stay balanced.
-----------------------------------------------------------------------------*/

class FString;

struct ZrGuardBlock
{
	enum { MaxTexts = 8192 };
	static constinit thread_local INT GuardIndex;
	static constinit thread_local const ANSICHAR* GuardTexts[MaxTexts];

	explicit ZrGuardBlock(const ANSICHAR* Name)
	{
		const INT Index = ++GuardIndex;
		if (Index < MaxTexts)
			GuardTexts[Index] = Name;
	}
	~ZrGuardBlock() { --GuardIndex; }

	// This thread's call chain, innermost first, the names joined with
	// " <- "; "(no backtrace available.)" when the stack is empty. Cut to
	// Count characters (terminator included).
	static void GetBackTrace(TCHAR* Result, INT Count);
	static void GetBackTrace(FString& Result);
	ZrGuardBlock(const ZrGuardBlock&) = delete;
	ZrGuardBlock& operator=(const ZrGuardBlock&) = delete;
};

#define guard(Func) { ZrGuardBlock ZrGuardEntry_(#Func);
#define unguard }
#define unguardf(Msg) }
// Slow guards are for inner loops: they cost nothing.
#define guardSlow(Func) {
#define unguardSlow }

/*-----------------------------------------------------------------------------
	Fatal errors and assertions.
-----------------------------------------------------------------------------*/

// The one type a fatal error unwinds with. Deliberately not a std::exception,
// so that no generic handler swallows it by accident.
struct FFatalError
{
	INT Code = 1;
};

// Reports a failed assertion through the fatal-error device; does not return.
ZR_NORETURN void appFailAssert(const ANSICHAR* Expr, const ANSICHAR* File, INT Line);

#define check(expr)                                                                                \
	do {                                                                                           \
		if (ZR_UNLIKELY(!(expr)))                                                                  \
			appFailAssert(#expr, __FILE__, __LINE__);                                              \
	} while (0)
#define verify(expr) check(expr)
#define checkSlow(expr) do {} while (0)
#define appErrorfSlow(...) do {} while (0)
