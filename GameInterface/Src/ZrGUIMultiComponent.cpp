// Components with children: collecting them from the automated properties,
// the drawing and tab orders, the drawing passes over them, and input,
// invalidation and resolution changes handed down, the focused child first.
#include "ZrGameInterface.h"

// Every pass over the children is bracketed by EnterTree and LeaveTree, which share one depth
// count across all components, so a looping child list ends at GUI_MAX_DEPTH. InitializeControls
// fills Controls in drawing order and RemapComponents derives TabComponents from it; both set
// bRemap, which tells the shared Compare which order is wanted. Drawing walks Controls forwards,
// while mouse input walks it backwards after trying FocusedChild, so what is drawn last is asked
// first. Calls to children can change the list, so the backward loops check the index on each
// turn.
UBOOL UGUIMultiComponent::bRemap = 0;

namespace
{
// How deep the current pass is in the tree; child lists from script may
// loop.
INT GTreeDepth = 0;

// The order depends on bRemap, so callers must set it just before this call.
void SortComponents(TArray<UGUIComponent*>& List)
{
	if (List.Num() > 1)
		Sort(List.GetData(), List.Num(),
		     [](UGUIComponent* A, UGUIComponent* B) { return UGUIMultiComponent::Compare(A, B); });
}

// A property's component references: the elements of an object property
// of a component class, or the entries of a dynamic array of them.
void CollectFrom(UProperty* P, BYTE* Data, TArray<UGUIComponent*>& Out)
{
	// The property's declared class is tested first, so unrelated properties are dropped without
	// reading their data; each object is then tested too, and null references are skipped.
	UClass* Component = UGUIComponent::StaticClass();
	if (UObjectProperty* O = Cast<UObjectProperty>(P))
	{
		if (!O->PropertyClass || !O->PropertyClass->IsChildOf(Component))
			return;
		for (INT i = 0; i < P->ArrayDim; i++)
			if (UObject* Obj = *reinterpret_cast<UObject**>(Data + P->Offset + i * P->ElementSize))
				if (Obj->IsA(Component))
					Out.AddItem(static_cast<UGUIComponent*>(Obj));
		return;
	}
	UArrayProperty* A = Cast<UArrayProperty>(P);
	UObjectProperty* Inner = A ? Cast<UObjectProperty>(A->Inner) : nullptr;
	if (!Inner || !Inner->PropertyClass || !Inner->PropertyClass->IsChildOf(Component))
		return;
	// A property may be a fixed array of dynamic arrays, so the outer loop steps by ElementSize
	// and the inner one runs over the entries.
	for (INT i = 0; i < P->ArrayDim; i++)
	{
		const TArray<UObject*>& Array = *reinterpret_cast<TArray<UObject*>*>(Data + P->Offset + i * P->ElementSize);
		for (INT j = 0; j < Array.Num(); j++)
			if (UObject* Obj = Array(j))
				if (Obj->IsA(Component))
					Out.AddItem(static_cast<UGUIComponent*>(Obj));
	}
}
} // namespace

// Call LeaveTree exactly once after a result of 1 and not at all after 0, since a refused entry
// does not raise the count. A missed LeaveTree would use up depth for all later passes.
UBOOL UGUIMultiComponent::EnterTree()
{
	if (GTreeDepth >= GUI_MAX_DEPTH)
	{
		WarnDepth(TEXT("a pass over the children"));
		return 0;
	}
	GTreeDepth++;
	return 1;
}

void UGUIMultiComponent::LeaveTree()
{
	GTreeDepth--;
}

// Null entries go last. The second criterion only breaks ties: A with weight 0.5 and tab 3 comes
// after B with weight 0.2 and tab 7 in drawing order, but before it when bRemap is set.
FLOAT UGUIMultiComponent::Compare(UGUIComponent* A, UGUIComponent* B)
{
	if (!A || !B)
		return A ? -1.f : B ? 1.f : 0.f;
	const FLOAT Weight = A->DrawWeight - B->DrawWeight;
	const FLOAT Tab = FLOAT(A->TabOrder - B->TabOrder);
	if (bRemap)
		return Tab != 0.f ? Tab : Weight;
	return Weight != 0.f ? Weight : Tab;
}

void UGUIMultiComponent::InitializeControls()
{
	guard(UGUIMultiComponent::InitializeControls);
	// A list that is already filled is kept unsorted and marked as preset. This also holds for a
	// repeated call that finds the earlier result, unless bAlwaysCollectControls is set.
	if (Controls.Num() && !bAlwaysCollectControls)
	{
		bPresetControls = 1;
		return;
	}
	bPresetControls = 0;
	Controls.Empty();
	for (TFieldIterator<UProperty> It(GetClass()); It; ++It)
		if (It->PropertyFlags & CPF_AutoInstance)
			CollectFrom(*It, reinterpret_cast<BYTE*>(this), Controls);
	bRemap = 0;
	SortComponents(Controls);
	unguard;
}

void UGUIMultiComponent::RemapComponents()
{
	guard(UGUIMultiComponent::RemapComponents);
	// The tab list is rebuilt from scratch and holds only children with bTabStop. Controls keeps
	// its drawing order, so call this again after Controls changes.
	TabComponents.Empty();
	for (INT i = 0; i < Controls.Num(); i++)
		if (Controls(i) && Controls(i)->bTabStop)
			TabComponents.AddItem(Controls(i));
	bRemap = 1;
	SortComponents(TabComponents);
	unguard;
}

void UGUIMultiComponent::PreDraw(UCanvas* Canvas)
{
	guard(UGUIMultiComponent::PreDraw);
	if (!PassesDrawGate(Canvas))
		return;
	UGUIComponent::PreDraw(Canvas);
	PreDrawControls(Canvas);
	unguard;
}

// Kept apart from PreDraw so that a component can place its children first, as
// UGUIMultiColumnListBox does.
void UGUIMultiComponent::PreDrawControls(UCanvas* Canvas)
{
	guard(UGUIMultiComponent::PreDrawControls);
	if (!PassesDrawGate(Canvas) || !EnterTree())
		return;
	for (INT i = 0; i < Controls.Num(); i++)
		if (UGUIComponent* Child = Controls(i))
		{
			// Each child gets the canvas state saved and restored around it, so its changes do not
			// reach the next sibling.
			Child->SaveCanvasState(Canvas);
			Child->PreDraw(Canvas);
			Child->RestoreCanvasState(Canvas);
		}
	LeaveTree();
	unguard;
}

void UGUIMultiComponent::Draw(UCanvas* Canvas)
{
	guard(UGUIMultiComponent::Draw);
	if (!bVisible)
		return;
	UGUIComponent::Draw(Canvas);
	DrawControls(Canvas);
	unguard;
}

void UGUIMultiComponent::DrawChild(UGUIComponent* Child, UCanvas* Canvas)
{
	Child->SaveCanvasState(Canvas);
	// A true result from OnDraw replaces the child's own Draw. OnRendered follows in both cases
	// and still sees the canvas as the child left it.
	UGUIComponentEvents::OnDraw_Parms Parms{Canvas, 0};
	appGUIDelegate(Child, RIRARADEDE_OnDraw, Child->OnDraw, &Parms);
	if (!appGUITrue(Parms.ReturnValue))
		Child->Draw(Canvas);
	UGUIComponentEvents::OnRendered_Parms Rendered{Canvas};
	appGUIDelegate(Child, RIRARADEDE_OnRendered, Child->OnRendered, &Rendered);
	Child->RestoreCanvasState(Canvas);
}

void UGUIMultiComponent::DrawControls(UCanvas* Canvas)
{
	guard(UGUIMultiComponent::DrawControls);
	if (!PassesDrawGate(Canvas) || !EnterTree())
		return;
	// The focused child is remembered by index and drawn after the others, so it lies on top.
	// Drawing can run script, so the index and entry are tested again before use.
	INT Last = INDEX_NONE;
	for (INT i = 0; i < Controls.Num(); i++)
	{
		UGUIComponent* Child = Controls(i);
		if (!Child)
			continue;
		if (bDrawFocusedLast && IsFocusedOn(Child))
		{
			Last = i;
			continue;
		}
		DrawChild(Child, Canvas);
	}
	if (Last != INDEX_NONE && Last < Controls.Num() && Controls(Last))
		DrawChild(Controls(Last), Canvas);
	LeaveTree();
	unguard;
}

UBOOL UGUIMultiComponent::IsFocusedOn(UGUIComponent* Component)
{
	return Component && Component == GetFocused();
}

UBOOL UGUIMultiComponent::PerformHitTest(INT MouseX, INT MouseY)
{
	guard(UGUIMultiComponent::PerformHitTest);
	if (!bVisible || bAnimating || !EnterTree())
		return 0;
	// The focused child is asked first and skipped in the loop, so it is not asked twice. A
	// component that lists itself is skipped too, or it would call itself again.
	UBOOL bHit = FocusedChild && FocusedChild != this && FocusedChild->PerformHitTest(MouseX, MouseY);
	for (INT i = Controls.Num() - 1; i >= 0 && !bHit; i--)
	{
		UGUIComponent* Child = i < Controls.Num() ? Controls(i) : nullptr;
		if (Child && Child != this && !IsFocusedOn(Child))
			bHit = Child->PerformHitTest(MouseX, MouseY);
	}
	LeaveTree();
	// The component tests itself only when no child was hit, and after LeaveTree, so its own test
	// does not count as a level.
	return bHit || UGUIComponent::PerformHitTest(MouseX, MouseY);
	unguard;
}

// The same order as PerformHitTest, but it returns the component found; a child wins over the
// parent that contains it.
UGUIComponent* UGUIMultiComponent::UnderCursor(FLOAT MouseX, FLOAT MouseY)
{
	guard(UGUIMultiComponent::UnderCursor);
	if (bAnimating || !EnterTree())
		return nullptr;
	UGUIComponent* Found = FocusedChild && FocusedChild != this ? FocusedChild->UnderCursor(MouseX, MouseY) : nullptr;
	for (INT i = Controls.Num() - 1; i >= 0 && !Found; i--)
	{
		UGUIComponent* Child = i < Controls.Num() ? Controls(i) : nullptr;
		if (Child && Child != this && Child != FocusedChild)
			Found = Child->UnderCursor(MouseX, MouseY);
	}
	LeaveTree();
	return Found ? Found : UGUIComponent::UnderCursor(MouseX, MouseY);
	unguard;
}

UBOOL UGUIMultiComponent::MousePressed(UBOOL bRepeat)
{
	guard(UGUIMultiComponent::MousePressed);
	if (bAnimating)
		return 0;
	// While this component holds the mouse, the press goes to it alone and no child sees it.
	if (bCaptureMouse)
		return UGUIComponent::MousePressed(bRepeat);
	if (!EnterTree())
		return 0;
	UBOOL bDone = FocusedChild && FocusedChild != this && FocusedChild->MousePressed(bRepeat);
	for (INT i = Controls.Num() - 1; i >= 0 && !bDone; i--)
	{
		UGUIComponent* Child = i < Controls.Num() ? Controls(i) : nullptr;
		if (Child && Child != this && !IsFocusedOn(Child))
			bDone = Child->MousePressed(bRepeat);
	}
	LeaveTree();
	if (bDone)
		return 1;
	// With no child taking the press, the component handles it only if bAcceptsInput is set;
	// otherwise 0 lets the caller try others.
	return bAcceptsInput ? UGUIComponent::MousePressed(bRepeat) : 0;
	unguard;
}

UBOOL UGUIMultiComponent::MouseReleased()
{
	guard(UGUIMultiComponent::MouseReleased);
	if (bAnimating)
		return 0;
	// A release during capture must reach the component that took the press, even with the mouse
	// over a child.
	if (bCaptureMouse)
		return UGUIComponent::MouseReleased();
	if (!EnterTree())
		return 0;
	UBOOL bDone = FocusedChild && FocusedChild != this && FocusedChild->MouseReleased();
	for (INT i = Controls.Num() - 1; i >= 0 && !bDone; i--)
	{
		UGUIComponent* Child = i < Controls.Num() ? Controls(i) : nullptr;
		if (Child && Child != this && !IsFocusedOn(Child))
			bDone = Child->MouseReleased();
	}
	LeaveTree();
	if (bDone)
		return 1;
	return bAcceptsInput ? UGUIComponent::MouseReleased() : 0;
	unguard;
}

UBOOL UGUIMultiComponent::NativeKeyEvent(BYTE& Key, BYTE& State, FLOAT Delta)
{
	guard(UGUIMultiComponent::NativeKeyEvent);
	if (bAnimating || !EnterTree())
		return 0;
	// Keys follow the focus only; the other children are not tried. Key and State are references,
	// so changes a child makes are seen by the component's own handler.
	const UBOOL bDone = FocusedChild && FocusedChild != this && FocusedChild->NativeKeyEvent(Key, State, Delta);
	LeaveTree();
	if (bDone)
		return 1;
	return MenuState == MS_Focused ? UGUIComponent::NativeKeyEvent(Key, State, Delta) : 0;
	unguard;
}

UBOOL UGUIMultiComponent::NativeKeyType(BYTE& Key, TCHAR Unicode)
{
	guard(UGUIMultiComponent::NativeKeyType);
	if (bAnimating || !EnterTree())
		return 0;
	const UBOOL bDone = FocusedChild && FocusedChild != this && FocusedChild->NativeKeyType(Key, Unicode);
	LeaveTree();
	if (bDone)
		return 1;
	// Without a child that took the character, it is handled here only in the focused state.
	return MenuState == MS_Focused ? UGUIComponent::NativeKeyType(Key, Unicode) : 0;
	unguard;
}

UBOOL UGUIMultiComponent::SpecialHit(UBOOL bForce)
{
	guard(UGUIMultiComponent::SpecialHit);
	if (bAnimating)
		return 0;
	// Unlike the mouse passes, the component itself comes first and the focused child has no
	// precedence.
	if (UGUIComponent::SpecialHit(bForce))
		return 1;
	if (!EnterTree())
		return 0;
	UBOOL bHit = 0;
	for (INT i = Controls.Num() - 1; i >= 0 && !bHit; i--)
	{
		UGUIComponent* Child = i < Controls.Num() ? Controls(i) : nullptr;
		if (Child && Child != this)
			bHit = Child->SpecialHit(bForce);
	}
	LeaveTree();
	return bHit;
	unguard;
}

void UGUIMultiComponent::NativeInvalidate(UGUIComponent* Who)
{
	guard(UGUIMultiComponent::NativeInvalidate);
	UGUIComponent::NativeInvalidate(Who);
	// Invalidation goes down the focus chain, not to all children. EnterTree stands last in the
	// condition so that the depth rises only when the body with LeaveTree runs.
	if (FocusedChild && FocusedChild != this && EnterTree())
	{
		FocusedChild->NativeInvalidate(Who);
		LeaveTree();
	}
	unguard;
}

void UGUIMultiComponent::NotifyResolutionChange(INT NewX, INT NewY)
{
	guard(UGUIMultiComponent::NotifyResolutionChange);
	// Children hear of the new resolution before the component does. If the depth limit refuses
	// entry, the component itself is still told.
	if (EnterTree())
	{
		for (INT i = 0; i < Controls.Num(); i++)
			if (Controls(i) && Controls(i) != this)
				Controls(i)->NotifyResolutionChange(NewX, NewY);
		LeaveTree();
	}
	UGUIComponent::NotifyResolutionChange(NewX, NewY);
	unguard;
}

void UGUIMultiComponent::ResetCounter()
{
	guard(UGUIMultiComponent::ResetCounter);
	// Here the component goes first, so its own counter is reset even when the depth limit stops
	// the pass.
	UGUIComponent::ResetCounter();
	if (!EnterTree())
		return;
	for (INT i = 0; i < Controls.Num(); i++)
		if (Controls(i) && Controls(i) != this)
			Controls(i)->ResetCounter();
	LeaveTree();
	unguard;
}

void UGUIMultiComponent::execInitializeControls(FFrame& Stack, void*)
{
	P_FINISH;
	InitializeControls();
}

void UGUIMultiComponent::execRemapComponents(FFrame& Stack, void*)
{
	P_FINISH;
	RemapComponents();
}

// The index refers to TabComponents, so it reflects the last RemapComponents. A null component or
// one that is not a tab stop there gives INDEX_NONE.
void UGUIMultiComponent::execFindComponentIndex(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(UGUIComponent, Who);
	P_FINISH;
	*static_cast<INT*>(Result) = Who ? TabComponents.FindItemIndex(Who) : INDEX_NONE;
}
