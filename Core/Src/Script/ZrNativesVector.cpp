// The vector conversions, operators and functions of script.
#include "ZrNativesValueTypes.h"
#include "ZrPlatform.h"

using namespace ZrNativeArgs;

namespace ZrNativesB
{
/*-----------------------------------------------------------------------------
    Conversions.
-----------------------------------------------------------------------------*/

void execStringToVector(UObject*, FFrame& Stack, void* Res)
{
	// The conversions in this section read one operand and do not run P_FINISH, unlike the
	// operators and functions further down. They are entered as casts, with no parameter list to
	// close.
	guard(execStringToVector);
	const FString S = Get<FString>(Stack);
	// Text points into S, so S has to stay alive until the parsing is done.
	const TCHAR* Text = *S;
	// The zeros are the defaults for components the text leaves out: "5" becomes (5, 0, 0).
	FVector V(0.f, 0.f, 0.f);
	ParseCommaTriple(Text, V.X, V.Y, V.Z, [](const TCHAR* T) { return FLOAT(appAtof(T)); });
	Result(Res, V);
	unguard;
}

void execVectorToBool(UObject*, FFrame& Stack, void* Res)
{
	guard(execVectorToBool);
	const FVector V = Get<FVector>(Stack);
	Result<UBOOL>(Res, V.IsZero() ? 0 : 1);
	unguard;
}

void execVectorToString(UObject*, FFrame& Stack, void* Res)
{
	guard(execVectorToString);
	const FVector V = Get<FVector>(Stack);
	// "%.2f,%.2f,%.2f", without the formatter.
	TCHAR Text[3 * 48];
	// Len is both the length so far and the next write position, so each comma and component lands
	// directly behind the previous text. For (1, -2.5, 0) it runs 4, 5, 10, 11, 15, giving
	// "1.00,-2.50,0.00". The buffer allows each component the 48 characters ZrFixed2Text asks for.
	INT Len = ZrFixed2Text(V.X, Text);
	Text[Len++] = ',';
	Len += ZrFixed2Text(V.Y, Text + Len);
	Text[Len++] = ',';
	Len += ZrFixed2Text(V.Z, Text + Len);
	Result(Res, FString(Len, Text));
	unguard;
}

void execVectorToRotator(UObject*, FFrame& Stack, void* Res)
{
	guard(execVectorToRotator);
	const FVector V = Get<FVector>(Stack);
	Result(Res, V.Rotation());
	unguard;
}

/*-----------------------------------------------------------------------------
    Operators.
-----------------------------------------------------------------------------*/

void execSubtract_PreVector(UObject*, FFrame& Stack, void* Res)
{
	guard(execSubtract_PreVector);
	const FVector A = Get<FVector>(Stack);
	P_FINISH;
	Result(Res, -A);
	unguard;
}

// A and B are fetched in separate statements because each Get advances the script code; as
// arguments of one call their order would be unspecified. Expr is evaluated after P_FINISH and
// sees the operands as A and B.
#define ZR_VECTOR_BINARY(Name, TA, TB, Expr)                                                                           \
	void exec##Name(UObject*, FFrame& Stack, void* Res)                                                                \
	{                                                                                                                  \
		guard(exec##Name);                                                                                             \
		const TA A = Get<TA>(Stack);                                                                                   \
		const TB B = Get<TB>(Stack);                                                                                   \
		P_FINISH;                                                                                                      \
		Result(Res, Expr);                                                                                             \
		unguard;                                                                                                       \
	}
// Result deduces the stored type from Expr, so the casts to UBOOL and FLOAT in the rows below fix
// how many bytes reach Res.
ZR_VECTOR_BINARY(Multiply_VectorFloat, FVector, FLOAT, A * B)
ZR_VECTOR_BINARY(Multiply_FloatVector, FLOAT, FVector, FVector(A * B.X, A * B.Y, A * B.Z))
ZR_VECTOR_BINARY(Multiply_VectorVector, FVector, FVector, A * B)
ZR_VECTOR_BINARY(Divide_VectorFloat, FVector, FLOAT, A / B)
ZR_VECTOR_BINARY(Add_VectorVector, FVector, FVector, A + B)
ZR_VECTOR_BINARY(Subtract_VectorVector, FVector, FVector, A - B)
ZR_VECTOR_BINARY(EqualEqual_VectorVector, FVector, FVector, UBOOL(A == B))
ZR_VECTOR_BINARY(NotEqual_VectorVector, FVector, FVector, UBOOL(A != B))
ZR_VECTOR_BINARY(Dot_VectorVector, FVector, FVector, FLOAT(A | B))
ZR_VECTOR_BINARY(Cross_VectorVector, FVector, FVector, A ^ B)
ZR_VECTOR_BINARY(MirrorVectorByNormal, FVector, FVector, A.MirrorByVector(B))
#undef ZR_VECTOR_BINARY

#define ZR_VECTOR_ASSIGN(Name, TB, Expr)                                                                               \
	void exec##Name(UObject*, FFrame& Stack, void* Res)                                                                \
	{                                                                                                                  \
		guard(exec##Name);                                                                                             \
		TOut<FVector> Out(Stack);                                                                                      \
		const TB B = Get<TB>(Stack);                                                                                   \
		P_FINISH;                                                                                                      \
		const FVector A = Out.Get();                                                                                    \
		Out.Set(Expr);                                                                                                 \
		Result(Res, Out.Get());                                                                                        \
		unguard;                                                                                                       \
	}
ZR_VECTOR_ASSIGN(MultiplyEqual_VectorFloat, FLOAT, A * B)
ZR_VECTOR_ASSIGN(MultiplyEqual_VectorVector, FVector, A * B)
ZR_VECTOR_ASSIGN(DivideEqual_VectorFloat, FLOAT, A / B)
ZR_VECTOR_ASSIGN(AddEqual_VectorVector, FVector, A + B)
ZR_VECTOR_ASSIGN(SubtractEqual_VectorVector, FVector, A - B)
#undef ZR_VECTOR_ASSIGN

/*-----------------------------------------------------------------------------
    Functions.
-----------------------------------------------------------------------------*/

void execVSize(UObject*, FFrame& Stack, void* Res)
{
	guard(execVSize);
	const FVector V = Get<FVector>(Stack);
	P_FINISH;
	Result<FLOAT>(Res, V.Size());
	unguard;
}

void execNormal(UObject*, FFrame& Stack, void* Res)
{
	guard(execNormal);
	const FVector V = Get<FVector>(Stack);
	P_FINISH;
	Result(Res, V.SafeNormal());
	unguard;
}

void execInvert(UObject*, FFrame& Stack, void*)
{
	guard(execInvert);
	// The three operands are bound in script order, and their variables are written only at the
	// end.
	TOut<FVector> X(Stack);
	TOut<FVector> Y(Stack);
	TOut<FVector> Z(Stack);
	P_FINISH;
	// The origin is zero, so only the axes matter. The whole inverse is computed from the old
	// values before the first Set; writing X earlier would feed a changed axis into the rest.
	const FCoords Inverse = FCoords(FVector(0.f, 0.f, 0.f), X.Get(), Y.Get(), Z.Get()).Inverse();
	X.Set(Inverse.XAxis);
	Y.Set(Inverse.YAxis);
	Z.Set(Inverse.ZAxis);
	unguard;
}

void execVRand(UObject*, FFrame& Stack, void* Res)
{
	guard(execVRand);
	// Even without operands the end of the parameter list has to be consumed, or the script would
	// resume on it.
	P_FINISH;
	// The components start uninitialised, which is fine because the loop body assigns all three
	// before S is read.
	FVector V(E_NoInit);
	FLOAT S;
	do
	{
		// Uniform in the cube, kept when inside the unit ball; the exact
		// centre has no direction and is drawn again.
		V.X = FLOAT(appRand()) * (1.f / 2147483648.f) * 2.f - 1.f;
		V.Y = FLOAT(appRand()) * (1.f / 2147483648.f) * 2.f - 1.f;
		V.Z = FLOAT(appRand()) * (1.f / 2147483648.f) * 2.f - 1.f;
		// The squared length is enough for the test against 1, so the square root is taken once,
		// for the accepted point. About 52% of draws (pi/6) pass, so the loop averages roughly two
		// rounds.
		S = V.SizeSquared();
	} while (S > 1.f || S == 0.f);
	// S can't be zero here, so the division is defined. With S = 0.25 the length is 0.5 and the
	// factor 2 brings it to 1.
	Result(Res, V * (1.f / appSqrt(S)));
	unguard;
}
} // namespace ZrNativesB
