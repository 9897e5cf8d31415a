// Script natives that queue debug lines, circles and spheres on the
// engine's temporary line batcher, and the colour operators.
//
// Script chooses the counts and the points: a process without a client
// (a dedicated server, whose queues no view ever empties) queues nothing,
// side and division counts are clamped to MAX_DEBUG_DRAW_COUNT (a sphere
// draws N * (N + N) segments), and items with a non-finite point, axis or
// radius are dropped.
#include "ZrActorNatives.h"
#include "ZrTempLineBatcher.h"

namespace
{
// The largest side or division count a debug circle or sphere keeps.
constexpr INT MAX_DEBUG_DRAW_COUNT = 256;

INT ClampDebugDrawCount(INT Count)
{
	return Count > MAX_DEBUG_DRAW_COUNT ? MAX_DEBUG_DRAW_COUNT : Count;
}

// One colour channel times a float: truncated toward zero, saturating at
// the integer range, the low eight bits kept (no clamping to 0..255).
BYTE WrapScaledChannel(BYTE Channel, FLOAT Scale)
{
	const FLOAT Product = FLOAT(Channel) * Scale;
	INT Whole;
	if (Product != Product)
		Whole = 0;
	else if (Product >= 2147483648.f)
		Whole = MAXINT;
	else if (Product <= -2147483648.f)
		Whole = -MAXINT - 1;
	else
		Whole = INT(Product);
	return BYTE(DWORD(Whole) & 0xFF);
}

FColor WrapScaledColor(FColor C, FLOAT Scale)
{
	FColor Out = C;
	Out.R = WrapScaledChannel(C.R, Scale);
	Out.G = WrapScaledChannel(C.G, Scale);
	Out.B = WrapScaledChannel(C.B, Scale);
	return Out;
}

// Reads a debug line's parameters (start, end, red, green, blue) and
// queues it, for one frame or until cleared.
void QueueDebugLine(FFrame& Stack, UBOOL bStaying)
{
	FVector Start(0, 0, 0), End(0, 0, 0);
	Stack.Step(Stack.Object, &Start);
	Stack.Step(Stack.Object, &End);
	P_GET_BYTE(R);
	P_GET_BYTE(G);
	P_GET_BYTE(B);
	P_FINISH;
	FTempLineBatcher* Queue = appDebugDrawQueue();
	if (!Queue || !appIsFinite(Start) || !appIsFinite(End))
		return;
	if (bStaying)
		Queue->AddStayingLine(Start, End, FColor(R, G, B));
	else
		Queue->AddLine(Start, End, FColor(R, G, B));
}
} // namespace

/*-----------------------------------------------------------------------------
    Colour operators.
-----------------------------------------------------------------------------*/

void AActor::execMultiply_ColorFloat(FFrame& Stack, void* Result)
{
	FColor C(0, 0, 0, 0);
	Stack.Step(Stack.Object, &C);
	P_GET_FLOAT(Scale);
	P_FINISH;
	*static_cast<FColor*>(Result) = WrapScaledColor(C, Scale);
}

void AActor::execMultiply_FloatColor(FFrame& Stack, void* Result)
{
	P_GET_FLOAT(Scale);
	FColor C(0, 0, 0, 0);
	Stack.Step(Stack.Object, &C);
	P_FINISH;
	*static_cast<FColor*>(Result) = WrapScaledColor(C, Scale);
}

void AActor::execAdd_ColorColor(FFrame& Stack, void* Result)
{
	FColor A(0, 0, 0, 0), B(0, 0, 0, 0);
	Stack.Step(Stack.Object, &A);
	Stack.Step(Stack.Object, &B);
	P_FINISH;
	*static_cast<FColor*>(Result) = FColor(BYTE(A.R + B.R), BYTE(A.G + B.G), BYTE(A.B + B.B), A.A);
}

void AActor::execSubtract_ColorColor(FFrame& Stack, void* Result)
{
	FColor A(0, 0, 0, 0), B(0, 0, 0, 0);
	Stack.Step(Stack.Object, &A);
	Stack.Step(Stack.Object, &B);
	P_FINISH;
	*static_cast<FColor*>(Result) = FColor(BYTE(A.R - B.R), BYTE(A.G - B.G), BYTE(A.B - B.B), A.A);
}

/*-----------------------------------------------------------------------------
    Debug drawing.
-----------------------------------------------------------------------------*/

void AActor::execDrawDebugLine(FFrame& Stack, void* /*Result*/)
{
	QueueDebugLine(Stack, 0);
}

void AActor::execDrawStayingDebugLine(FFrame& Stack, void* /*Result*/)
{
	QueueDebugLine(Stack, 1);
}

void AActor::execClearStayingDebugLines(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	if (GTempLineBatcher)
		GTempLineBatcher->ClearStayingLines();
}

void AActor::execDrawDebugCircle(FFrame& Stack, void* /*Result*/)
{
	FVector Base(0, 0, 0), X(0, 0, 0), Y(0, 0, 0);
	Stack.Step(Stack.Object, &Base);
	Stack.Step(Stack.Object, &X);
	Stack.Step(Stack.Object, &Y);
	P_GET_FLOAT(Radius);
	P_GET_INT(Sides);
	P_GET_BYTE(R);
	P_GET_BYTE(G);
	P_GET_BYTE(B);
	P_FINISH;
	if (FTempLineBatcher* Queue = appDebugDrawQueue())
		if (appIsFinite(Base) && appIsFinite(X) && appIsFinite(Y) && appIsFinite(Radius))
			Queue->AddCircle(Base, X, Y, FColor(R, G, B), Radius, ClampDebugDrawCount(Sides));
}

void AActor::execDrawDebugSphere(FFrame& Stack, void* /*Result*/)
{
	FVector Center(0, 0, 0);
	Stack.Step(Stack.Object, &Center);
	P_GET_FLOAT(Radius);
	P_GET_INT(Divisions);
	P_GET_BYTE(R);
	P_GET_BYTE(G);
	P_GET_BYTE(B);
	P_FINISH;
	if (FTempLineBatcher* Queue = appDebugDrawQueue())
		if (appIsFinite(Center) && appIsFinite(Radius))
			Queue->AddSphere(Center, FColor(R, G, B), Radius, ClampDebugDrawCount(Divisions));
}
