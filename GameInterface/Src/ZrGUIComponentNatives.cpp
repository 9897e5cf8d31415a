// The component's layout natives.
#include "ZrGameInterface.h"

namespace
{
// Reads the optional value (default -1) and flag of the pixel and fraction
// natives.
struct FValueArgs
{
	// -1 is what the layout methods read as "use the stored dimension", so a call without
	// arguments asks about the component as it stands.
	FLOAT Value = -1.f;
	UBOOL bFlag = 0;
	explicit FValueArgs(FFrame& Stack)
	{
		// Arguments come off the script stack in declaration order, and P_FINISH must follow the
		// last of them.
		Stack.Step(Stack.Object, &Value);
		Stack.Step(Stack.Object, &bFlag);
		P_FINISH;
	}
};
} // namespace

// Func names both the native and the method it calls. The flag becomes bAbsolute for the Actual
// methods and bForce for the Relative ones.
#define ZR_GUI_VALUE_NATIVE(Func)                                                                                      \
	void UGUIComponent::exec##Func(FFrame& Stack, void* Result)                                                        \
	{                                                                                                                  \
		const FValueArgs Args(Stack);                                                                                  \
		*static_cast<FLOAT*>(Result) = Func(Args.Value, Args.bFlag);                                                   \
	}
ZR_GUI_VALUE_NATIVE(ActualWidth)
ZR_GUI_VALUE_NATIVE(ActualHeight)
ZR_GUI_VALUE_NATIVE(ActualLeft)
ZR_GUI_VALUE_NATIVE(ActualTop)
ZR_GUI_VALUE_NATIVE(RelativeWidth)
ZR_GUI_VALUE_NATIVE(RelativeHeight)
ZR_GUI_VALUE_NATIVE(RelativeLeft)
ZR_GUI_VALUE_NATIVE(RelativeTop)
#undef ZR_GUI_VALUE_NATIVE

void UGUIComponent::execAutoPosition(FFrame& Stack, void*)
{
	guard(UGUIComponent::execAutoPosition);
	// The array is a copy made for the call.
	TArray<UGUIComponent*> Components;
	Stack.Step(Stack.Object, &Components);
	P_GET_FLOAT(LeftBound);
	P_GET_FLOAT(UpperBound);
	P_GET_FLOAT(RightBound);
	P_GET_FLOAT(LowerBound);
	P_GET_FLOAT(LeftPad);
	P_GET_FLOAT(UpperPad);
	P_GET_FLOAT(RightPad);
	P_GET_FLOAT(LowerPad);
	P_GET_INT_OPTX(Col, 1);
	// Stays 0, meaning no gap between columns, when script leaves the argument out.
	FLOAT ColSpace = 0.f;
	Stack.Step(Stack.Object, &ColSpace);
	P_FINISH;
	if (!Components.Num())
	{
		GLog->Logf(TEXT("%s::AutoPosition() could not be executed: Components array has no members."), GetName());
		return;
	}
	// The limits keep PerCol at 1 or more: 5 columns asked for 3 components become 3, with one in
	// each.
	Col = Col < 1 ? 1 : Col > Components.Num() ? Components.Num() : Col;
	const INT PerCol = Components.Num() / Col;
	// The pads are pixels and shrink the area from each side: 100 to 500 with pads of 10 becomes
	// 110 to 490.
	const FLOAT L = LeftBound + LeftPad, T = UpperBound + UpperPad, R = RightBound - RightPad,
	            B = LowerBound - LowerPad;
	const FLOAT RowHeight = (B - T) / FLOAT(PerCol);
	// Components taller than a row are cut to its height, and shorter ones keep theirs. With 300
	// pixels and 3 per column, one of 140 becomes 100. This must come before AutoPosition, which
	// hands each height on as it finds it.
	for (INT i = 0; i < Components.Num(); i++)
		if (UGUIComponent* C = Components(i))
			if (C->ActualHeight() > RowHeight)
				C->WinHeight = C->RelativeHeight(RowHeight);
	AutoPosition(Components, L, T, R, B, Col, ColSpace);
	unguard;
}

void UGUIComponent::execAutoPositionOn(FFrame& Stack, void*)
{
	guard(UGUIComponent::execAutoPositionOn);
	TArray<UGUIComponent*> Components;
	Stack.Step(Stack.Object, &Components);
	P_GET_OBJECT(UGUIComponent, Frame);
	P_GET_FLOAT(LeftPerc);
	P_GET_FLOAT(UpperPerc);
	P_GET_FLOAT(RightPerc);
	P_GET_FLOAT(LowerPerc);
	P_GET_INT_OPTX(Col, 1);
	FLOAT ColSpace = 0.f;
	Stack.Step(Stack.Object, &ColSpace);
	P_FINISH;
	// Unlike execAutoPosition, this path does not cut tall components to the row height.
	AutoPositionOn(Components, Frame, LeftPerc, UpperPerc, RightPerc, LowerPerc, Col, ColSpace);
	unguard;
}

void UGUIComponent::execUpdateOffset(FFrame& Stack, void*)
{
	P_GET_FLOAT(PosX);
	P_GET_FLOAT(PosY);
	P_GET_FLOAT(PosW);
	P_GET_FLOAT(PosH);
	P_FINISH;
	UpdateOffset(PosX, PosY, PosW, PosH);
}

void UGUIComponent::execGetMenuPath(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<FString*>(Result) = GetMenuPath();
}

void UGUIComponent::execPlayerOwner(FFrame& Stack, void* Result)
{
	P_FINISH;
	// Without a controller or a viewport, script gets None.
	UPlayer* Player = Controller ? Controller->OwnerViewport : nullptr;
	*static_cast<APlayerController**>(Result) = Player ? Player->Actor : nullptr;
}
