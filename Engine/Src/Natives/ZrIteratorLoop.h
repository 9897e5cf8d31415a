// The loop of an iterator native: after the iterator call's parameters the
// caller's code holds a 16-bit offset of the loop's end, then the body,
// which ends each pass with the iterator-next token and leaves the loop
// early through the iterator-pop token. A loop whose end lies outside the
// function's code, or whose body runs off the code without either token, is
// bad code: it is logged, an actor's bBadStateCode is set and the frame
// stops, without reading outside the code.
#pragma once

#include "ZrActor.h"

namespace ZrNatives
{
class FIteratorLoop
{
public:
	explicit FIteratorLoop(FFrame& InStack) : Stack(InStack)
	{
		Script = Stack.Node ? Stack.Node->Script.GetData() : nullptr;
		Size = Stack.Node ? Stack.Node->Script.Num() : 0;
		if (Script && Stack.Code && Stack.Code >= Script && Stack.Code + 2 < Script + Size)
		{
			End = Stack.ReadWord();
			Start = Stack.Code;
			bValid = INT(End) + 1 < Size;
		}
		if (!bValid)
			Bad(TEXT("its end lies outside the code"));
	}

	UBOOL IsValid() const { return bValid; }

	// Runs the body once: true when the next pass is to be made, false when
	// the body left the loop (the caller's code goes on after the pop) or
	// the frame stopped.
	UBOOL RunBody()
	{
		BYTE* Buffer = static_cast<BYTE*>(alloca(GScriptScratchSize));
		for (;;)
		{
			if (!Stack.Code)
				return 0;
			if (Stack.Code < Script || Stack.Code >= Script + Size || *Stack.Code == EX_EndOfScript ||
			    *Stack.Code == EX_Return)
			{
				Bad(TEXT("its body runs past the code"));
				return 0;
			}
			const BYTE B = *Stack.Code;
			if (B == EX_IteratorNext)
			{
				Stack.Code = Start;
				return 1;
			}
			if (B == EX_IteratorPop)
			{
				Stack.Code++;
				return 0;
			}
			ZrClearStatementBuffer(Stack.Code, Buffer);
			ZrStepStatement(Stack, Stack.Object, Buffer);
		}
	}

	// The candidates ran out: the caller's code goes on after the loop.
	void Finish() { Stack.Code = const_cast<BYTE*>(Script) + End + 1; }

private:
	FFrame& Stack;
	const BYTE* Script = nullptr;
	INT Size = 0;
	_WORD End = 0;
	BYTE* Start = nullptr;
	UBOOL bValid = 0;

	void Bad(const TCHAR* Why)
	{
		GLog->Logf(NAME_Critical, TEXT("Bad iterator loop in %s: %s"),
		           Stack.Node ? *Stack.Node->GetFullName() : TEXT("None"), Why);
		if (Stack.Object && Stack.Object->IsA(AActor::StaticClass()))
			static_cast<AActor*>(Stack.Object)->bBadStateCode = 1;
		Stack.Code = nullptr;
		bValid = 0;
	}
};
} // namespace ZrNatives
