// The catalogue of the string, vector, rotator, curve and quaternion
// natives: one line each, with how it is entered in the tables. Shared by
// the four source files that define them.
#pragma once

#include "ZrMath.h"
#include "ZrNativeArgs.h"

// Writes a float's text as "%.2f" writes it (the value rounded to two
// places, ties to even, a minus for every negative value, -0 included) into
// Out, which holds at least 48 characters; answers the length. Values too
// large for that form, infinities and NaN go through the formatter.
INT ZrFixed2Text(FLOAT V, TCHAR* Out);

// X(Name, Kind, Number): Kind N is a native number (-1: by name only), C a
// cast code, T a code token.
#define ZR_STRING_NATIVES(X)                                                                                           \
	X(Concat_StringString, N, 112)                                                                                     \
	X(ConcatEqual_StringString, N, 322)                                                                                \
	X(At_StringString, N, 168)                                                                                         \
	X(AtEqual_StringString, N, 323)                                                                                    \
	X(Less_StringString, N, 115)                                                                                       \
	X(Greater_StringString, N, 116)                                                                                    \
	X(LessEqual_StringString, N, 120)                                                                                  \
	X(GreaterEqual_StringString, N, 121)                                                                               \
	X(EqualEqual_StringString, N, 122)                                                                                 \
	X(NotEqual_StringString, N, 123)                                                                                   \
	X(ComplementEqual_StringString, N, 124)                                                                            \
	X(SubtractEqual_StringString, N, 324)                                                                              \
	X(Len, N, 125)                                                                                                     \
	X(InStr, N, 126)                                                                                                   \
	X(Mid, N, 127)                                                                                                     \
	X(Left, N, 128)                                                                                                    \
	X(Right, N, 234)                                                                                                   \
	X(Caps, N, 235)                                                                                                    \
	X(Locs, N, 238)                                                                                                    \
	X(StrCmp, N, 200)                                                                                                  \
	X(Repl, N, 201)                                                                                                    \
	X(Eval, N, 202)                                                                                                    \
	X(Chr, N, 236)                                                                                                     \
	X(Asc, N, 237)                                                                                                     \
	X(Divide, N, 239)                                                                                                  \
	X(Split, N, 240)                                                                                                   \
	X(EatString, T, 0x0E)

// Each row feeds three expansions: the handler declaration below, the table RegisterCoreNativesB
// walks, and the name table FindCoreUObjectNativeB searches. Kind picks the registry: a C row such
// as VectorToRotator passes 80 to GRegisterCast, while an N row such as VSize passes 225 to
// GRegisterNative. A row with the wrong kind would therefore still compile, but put its handler in
// the other table. Every row except the last needs its trailing backslash, and a // comment placed
// between rows would swallow the rows after it, because lines are spliced before comments are
// removed.
#define ZR_VECTOR_NATIVES(X)                                                                                           \
	X(StringToVector, C, 77)                                                                                           \
	X(VectorToBool, C, 79)                                                                                             \
	X(VectorToString, C, 88)                                                                                           \
	X(VectorToRotator, C, 80)                                                                                          \
	X(Subtract_PreVector, N, 211)                                                                                      \
	X(Multiply_VectorFloat, N, 212)                                                                                    \
	X(Multiply_FloatVector, N, 213)                                                                                    \
	X(Multiply_VectorVector, N, 296)                                                                                   \
	X(Divide_VectorFloat, N, 214)                                                                                      \
	X(Add_VectorVector, N, 215)                                                                                        \
	X(Subtract_VectorVector, N, 216)                                                                                   \
	X(EqualEqual_VectorVector, N, 217)                                                                                 \
	X(NotEqual_VectorVector, N, 218)                                                                                   \
	X(Dot_VectorVector, N, 219)                                                                                        \
	X(Cross_VectorVector, N, 220)                                                                                      \
	X(MultiplyEqual_VectorFloat, N, 221)                                                                               \
	X(MultiplyEqual_VectorVector, N, 297)                                                                              \
	X(DivideEqual_VectorFloat, N, 222)                                                                                 \
	X(AddEqual_VectorVector, N, 223)                                                                                   \
	X(SubtractEqual_VectorVector, N, 224)                                                                              \
	X(VSize, N, 225)                                                                                                   \
	X(Normal, N, 226)                                                                                                  \
	X(Invert, N, 227)                                                                                                  \
	X(VRand, N, 252)                                                                                                   \
	X(MirrorVectorByNormal, N, 300)

// The numbers follow no order, so a new row needs a check against all four lists rather than
// against its neighbours. The rows with -1 (OrthoRotation, Normalize, ClockwiseFrom_IntInt) are
// meant to be found by name, yet the registration loop does not skip them: GRegisterNative is
// called with -1 for each. Order within the list has no effect on the name search, which compares
// whole names from the first row on.
#define ZR_ROTATOR_NATIVES(X)                                                                                          \
	X(StringToRotator, C, 78)                                                                                          \
	X(RotatorToBool, C, 81)                                                                                            \
	X(RotatorToVector, C, 57)                                                                                          \
	X(RotatorToString, C, 89)                                                                                          \
	X(EqualEqual_RotatorRotator, N, 142)                                                                               \
	X(NotEqual_RotatorRotator, N, 203)                                                                                 \
	X(Multiply_RotatorFloat, N, 287)                                                                                   \
	X(Multiply_FloatRotator, N, 288)                                                                                   \
	X(Divide_RotatorFloat, N, 289)                                                                                     \
	X(MultiplyEqual_RotatorFloat, N, 290)                                                                              \
	X(DivideEqual_RotatorFloat, N, 291)                                                                                \
	X(Add_RotatorRotator, N, 316)                                                                                      \
	X(Subtract_RotatorRotator, N, 317)                                                                                 \
	X(AddEqual_RotatorRotator, N, 318)                                                                                 \
	X(SubtractEqual_RotatorRotator, N, 319)                                                                            \
	X(LessLess_VectorRotator, N, 275)                                                                                  \
	X(GreaterGreater_VectorRotator, N, 276)                                                                            \
	X(GetAxes, N, 229)                                                                                                 \
	X(GetUnAxes, N, 230)                                                                                               \
	X(OrthoRotation, N, -1)                                                                                            \
	X(Normalize, N, -1)                                                                                                \
	X(ClockwiseFrom_IntInt, N, -1)                                                                                     \
	X(RotRand, N, 320)

// With -1 in every row, these natives depend on the name table. The row name is pasted behind a
// fixed prefix, so QuatSlerp is found as "intUObjectexecQuatSlerp", and the comparison is an exact
// appStrcmp: renaming a row, even in case only, changes the text a lookup must supply. This list
// is expanded last in that table, directly before the null row that ends the search, so lists
// added later must also go ahead of that null row.
#define ZR_QUAT_NATIVES(X)                                                                                             \
	X(InterpCurveEval, N, -1)                                                                                          \
	X(InterpCurveGetInputDomain, N, -1)                                                                                \
	X(InterpCurveGetOutputRange, N, -1)                                                                                \
	X(QuatProduct, N, -1)                                                                                              \
	X(QuatInvert, N, -1)                                                                                               \
	X(QuatRotateVector, N, -1)                                                                                         \
	X(QuatFindBetween, N, -1)                                                                                          \
	X(QuatFromAxisAndAngle, N, -1)                                                                                     \
	X(QuatFromRotator, N, -1)                                                                                          \
	X(QuatToRotator, N, -1)                                                                                            \
	X(QuatSlerp, N, -1)

namespace ZrNativesB
{
// Reads "a,b,c" into three components: a missing component keeps its value.
template <typename T, typename FParse> void ParseCommaTriple(const TCHAR* Text, T& A, T& B, T& C, FParse Parse)
{
	// A is assigned whatever the text holds, even when it is empty, so only B and C can keep the
	// values the caller put in them. Parse receives the whole remaining text, not a cut-out
	// component, and has to stop by itself at the comma: for "1.5,2,3" it is handed all of that
	// and must answer 1.5. A parser that rejects trailing characters would not work here.
	A = Parse(Text);
	// Without a comma both B and C stay as they were, which is why callers set defaults first: "7"
	// read over zeros gives 7, 0, 0. C is looked for only inside this branch, so it can't be set
	// unless B has been assigned too.
	if (const TCHAR* Comma = appStrchr(Text, ','))
	{
		// The step past the comma keeps the separator out of the number. It is valid even when the
		// comma ends the text: for "1," the pointer lands on the terminator, and Parse runs on an
		// empty string. B then takes the parser's answer for empty text instead of keeping its old
		// value, so a component counts as missing only when its comma is missing.
		B = Parse(Comma + 1);
		// The search restarts behind the first comma, since starting on it would find the same one
		// again. An empty middle part does not shift the others: in "1,,3" the second comma is
		// found at once and C becomes 3. Nothing looks for a third comma, so "1,2,3,4" hands "3,4"
		// to Parse and the 4 is ignored.
		if (const TCHAR* Comma2 = appStrchr(Comma + 1, ','))
			C = Parse(Comma2 + 1);
	}
}

// Kind and Number are accepted only because the lists pass three arguments to whatever macro they
// are given. All handlers share this one signature, which lets both tables store their addresses
// in the same function pointer type. Definitions may name the last parameter differently, and they
// call it Res: a parameter named Result would hide the Result helper that their bodies call to
// store the value.
#define ZR_DECLARE_NATIVE_B(Name, Kind, Number) void exec##Name(UObject* Context, FFrame& Stack, void* Result);
// These expansions have to stay inside ZrNativesB, because the tables take the addresses as
// &ZrNativesB::exec plus the row name. They are also what lets one source file build the tables
// for handlers defined in others. A row whose handler is never defined still compiles here and
// fails only at link time; a handler defined without a row is reachable neither by number nor by
// name.
ZR_STRING_NATIVES(ZR_DECLARE_NATIVE_B)
ZR_VECTOR_NATIVES(ZR_DECLARE_NATIVE_B)
ZR_ROTATOR_NATIVES(ZR_DECLARE_NATIVE_B)
ZR_QUAT_NATIVES(ZR_DECLARE_NATIVE_B)
#undef ZR_DECLARE_NATIVE_B

// The axes of a rotator from the sine table: X the direction it faces.
void RotatorAxes(const FRotator& R, FVector& X, FVector& Y, FVector& Z);
} // namespace ZrNativesB
