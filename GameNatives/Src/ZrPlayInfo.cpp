// The play info registry: classes on a stack, one row per setting, rows
// kept in the default order, values stored as text, validated, sorted and
// saved into the classes' defaults and ini sections; and the validation
// helpers (range clamps, length cuts, the list splitter).
#include "ZrPlayInfo.h"
#include "ZrEngineNames.h"

#include <cmath>

// Collects configurable properties of classes as rows of text that can be listed, changed and
// written back. AddClass puts a class on the stack, AddSetting adds a row for the class on top,
// and PopClass returns to the one below. StoreSetting changes only a row's text; SaveSettings
// imports the texts into the class defaults and then writes the config. The stack holds indexes
// into InfoClasses, so removing a class has to renumber it. The row order comes from Compare,
// whose keys are chosen by the global GPlayInfoSortType; the code that sorts or inserts sets it
// first.
IMPLEMENT_CLASS(UPlayInfo)

BYTE GPlayInfoSortType = 0;

namespace
{
// Raises Event on the default object of Class. A class without the event
// answers nothing (the lookup warns once per class and name); false then.
template <class TParms> UBOOL RaiseOnDefaults(UClass* Class, const TCHAR* EventName, FName EngineName, TParms& Parms)
{
	// The engine's name once its names are made; programs without the
	// engine's start-up look the name up.
	const FName Event = EngineName != NAME_None ? EngineName : FName(EventName);
	// When there is no class, default object or function, Parms stays as the caller filled it. The
	// callers therefore preset ReturnValue to the answer that a silent class should give, and read
	// that instead of this result.
	UObject* Defaults = Class ? Class->GetDefaultObject() : nullptr;
	UFunction* F = Defaults ? Defaults->FindFunctionChecked(Event) : nullptr;
	// Default objects are never in play: the event runs as a plain object
	// event, not through an actor's gate. A function of another shape is
	// not called.
	return F && appCallEvent(Defaults, F, &Parms, 1);
}

INT CompareStr(const FString& A, const FString& B)
{
	// Case counts in this order: "Zoo" comes before "apple".
	return appStrcmp(*A, *B);
}

// Keys of the default order from the control kind on.
INT CompareFromKind(const FPlayInfoData& A, const FPlayInfoData& B, UBOOL bWithKind)
{
	INT R = 0;
	if (bWithKind && (R = INT(A.ControlKind) - INT(B.ControlKind)) != 0)
		return R;
	// ArraySize is -1 for a single value, 0 for a dynamic array and the element count for a fixed
	// one. Adding the struct flag gives -1 for a plain value, 0 for a struct or a dynamic array
	// and 4 for a fixed array of four, so plain values come first and fixed arrays last by size.
	if ((R = (A.ArraySize + INT(A.bStructValue)) - (B.ArraySize + INT(B.bStructValue))) != 0)
		return R;
	if ((R = CompareStr(A.Caption, B.Caption)) != 0)
		return R;
	if ((R = CompareStr(A.QualifiedName, B.QualifiedName)) != 0)
		return R;
	return INT(A.Rank) - INT(B.Rank);
}

// Mode 7's keys from the struct flag on, descending.
INT CompareDownFromStruct(const FPlayInfoData& A, const FPlayInfoData& B)
{
	// Descending order comes from swapping A and B in each comparison. The array size takes no
	// part here, unlike in CompareFromKind.
	INT R = 0;
	if ((R = INT(B.bStructValue) - INT(A.bStructValue)) != 0)
		return R;
	if ((R = CompareStr(B.Caption, A.Caption)) != 0)
		return R;
	if ((R = CompareStr(B.QualifiedName, A.QualifiedName)) != 0)
		return R;
	return INT(B.Rank) - INT(A.Rank);
}

UBOOL IsIntKind(const UProperty* P)
{
	return P && P->IsA(UIntProperty::StaticClass());
}
UBOOL IsFloatKind(const UProperty* P)
{
	return P && P->IsA(UFloatProperty::StaticClass());
}
UBOOL IsStrKind(const UProperty* P)
{
	return P && P->IsA(UStrProperty::StaticClass());
}
const UArrayProperty* AsDynArray(const UProperty* P)
{
	return P && P->IsA(UArrayProperty::StaticClass()) ? static_cast<const UArrayProperty*>(P) : nullptr;
}
} // namespace

// Negative puts A first, positive puts B first, and zero means equal in all keys of the mode. The
// engine's Sort template calls this with two rows only, so the mode has to come from the global.
INT Compare(FPlayInfoData& A, FPlayInfoData& B)
{
	INT R = 0;
	switch (GPlayInfoSortType)
	{
	// An unknown mode orders like 0: group, weight, control kind, size, caption, qualified name,
	// rank.
	default:
	case 0:
		if ((R = CompareStr(A.Group, B.Group)) != 0)
			return R;
		if ((R = INT(A.SortWeight) - INT(B.SortWeight)) != 0)
			return R;
		return CompareFromKind(A, B, 1);
	// Modes 1 and 2 are mode 0 with leading keys left off: 1 starts at the weight, 2 at the
	// control kind.
	case 1:
		if ((R = INT(A.SortWeight) - INT(B.SortWeight)) != 0)
			return R;
		return CompareFromKind(A, B, 1);
	case 2:
		return CompareFromKind(A, B, 1);
	// Modes 3 to 5 share one chain of keys: 3 enters at the caption, 4 at the qualified name, 5 at
	// the rank. Reordering the cases would change what each mode compares.
	case 3:
		if ((R = CompareStr(A.Caption, B.Caption)) != 0)
			return R;
		[[fallthrough]];
	case 4:
		if ((R = CompareStr(A.QualifiedName, B.QualifiedName)) != 0)
			return R;
		[[fallthrough]];
	case 5:
		return INT(A.Rank) - INT(B.Rank);
	// Only the group is descending here; the keys inside a group ascend as in mode 0.
	case 6:
		if ((R = CompareStr(B.Group, A.Group)) != 0)
			return R;
		if ((R = INT(A.SortWeight) - INT(B.SortWeight)) != 0)
			return R;
		return CompareFromKind(A, B, 1);
	// All keys descend: weight, control kind, struct flag, caption, qualified name, rank. Mode 8
	// enters the chain at the control kind.
	case 7:
		if ((R = INT(B.SortWeight) - INT(A.SortWeight)) != 0)
			return R;
		[[fallthrough]];
	case 8:
		if ((R = INT(B.ControlKind) - INT(A.ControlKind)) != 0)
			return R;
		return CompareDownFromStruct(A, B);
	// Modes 9 and 10 are the descending forms of 3 and 4.
	case 9:
		if ((R = CompareStr(B.Caption, A.Caption)) != 0)
			return R;
		[[fallthrough]];
	case 10:
		if ((R = CompareStr(B.QualifiedName, A.QualifiedName)) != 0)
			return R;
		return INT(B.Rank) - INT(A.Rank);
	}
}

/*-----------------------------------------------------------------------------
    Validation.
-----------------------------------------------------------------------------*/

void SplitIntoArray(FString Source, TArray<FString>& Out)
{
	// The text (a,"b,c",(d,e)) gives three elements: a, then b,c without its quotes, then (d,e)
	// with its brackets. An empty text gives no element, but () gives one empty element, because
	// the tail is added even when nothing is left.
	guard(SplitIntoArray);
	Out.Empty();
	if (!Source.Len())
		return;
	// Each outer bracket is taken off by itself, so a list written without brackets is split the
	// same way.
	if (Source[0] == '(')
		Source = Source.Mid(1);
	if (Source.Len() && Source[Source.Len() - 1] == ')')
		Source = Source.Left(Source.Len() - 1);
	TArray<FString> Parts;
	INT Depth = 0, Start = 0;
	UBOOL bQuoted = 0;
	for (INT i = 0; i < Source.Len(); i++)
	{
		const TCHAR C = Source[i];
		// Quotes are tracked only outside nested brackets; inside them the depth alone keeps
		// commas from splitting. Within quotes, brackets and commas are plain text.
		if (Depth == 0 && C == '"')
			bQuoted = !bQuoted;
		else if (bQuoted)
			continue;
		else if (C == '(')
			Depth++;
		else if (C == ')')
			Depth--;
		else if (C == ',' && Depth <= 0)
		{
			Parts.AddItem(Source.Mid(Start, i - Start));
			Start = i + 1;
		}
	}
	// The text after the last comma is an element as well, so "a," gives a and an empty one.
	Parts.AddItem(Source.Mid(Start));
	for (INT i = 0; i < Parts.Num(); i++)
	{
		FString& E = Parts(i);
		// The length test keeps a lone quote character from counting as both the opening and the
		// closing one.
		if (E.Len() >= 2 && E[0] == '"' && E[E.Len() - 1] == '"')
			E = E.Mid(1, E.Len() - 2);
		Out.AddItem(E);
	}
	unguard;
}

UBOOL UPlayInfo::NeedsValidation(const UProperty* Property)
{
	// An array is judged by its element type, since ValidateRange works on the elements. A null
	// property fails all three tests.
	if (const UArrayProperty* Array = AsDynArray(Property))
		Property = Array->Inner;
	return IsIntKind(Property) || IsFloatKind(Property) || IsStrKind(Property);
}

UBOOL UPlayInfo::ValidateRange(const UProperty* Property, FString& Value, const FString& RangeText)
{
	guard(UPlayInfo::ValidateRange);
	// The result is 1 on each path: values are brought into range and not refused. Without a
	// property the value is left alone.
	if (!Property)
		return 1;
	const UArrayProperty* Array = AsDynArray(Property);
	// This has to be settled before Property is replaced by the array's inner property, which
	// describes a single element.
	const UBOOL bMulti = Property->ArrayDim > 1 || Array;
	TArray<FString> Elements;
	if (bMulti)
		SplitIntoArray(Value, Elements);
	else
		Elements.AddItem(Value);
	if (Array)
		Property = Array->Inner;

	// "text;min:max" for numbers.
	FString Lo, Hi;
	UBOOL bRange = 0;
	// One text serves both uses. From 8;1:16 a number takes the range 1 to 16, while a string
	// takes the leading 8 as its greatest length. Without both separators numbers pass unchanged.
	const INT Semi = RangeText.InStr(TEXT(";"));
	if (Semi >= 0)
	{
		const FString Rest = RangeText.Mid(Semi + 1);
		const INT Colon = Rest.InStr(TEXT(":"));
		if (Colon >= 0)
		{
			bRange = 1;
			Lo = Rest.Left(Colon);
			Hi = Rest.Mid(Colon + 1);
		}
	}
	for (INT i = 0; i < Elements.Num(); i++)
	{
		FString& E = Elements(i);
		if (IsIntKind(Property))
		{
			if (!bRange)
				continue;
			// With the range 1:16 the value 20 becomes 16 and -3 becomes 1. Text that is no number
			// reads as 0 and so becomes 1.
			const INT V = appAtoi(*E), L = appAtoi(*Lo), H = appAtoi(*Hi);
			E = FString::Printf(TEXT("%i"), V < L ? L : V < H ? V : H);
		}
		else if (IsFloatKind(Property))
		{
			if (!bRange)
				continue;
			FLOAT V = FLOAT(appAtof(*E));
			const FLOAT L = FLOAT(appAtof(*Lo)), H = FLOAT(appAtof(*Hi));
			// A value that is no number takes the minimum (0 when that is
			// no number either): it must not pass both tests.
			if (std::isnan(V))
				V = std::isnan(L) ? 0.f : L;
			// The upper test is negated so that a maximum that is no number sets no limit: the
			// comparison with NaN is false and V is kept. A minimum that is no number fails V < L
			// and sets no limit either.
			const FLOAT R = V < L ? L : !(H - V < 0.f) ? V : H;
			E = FString::Printf(TEXT("%.6f"), R);
		}
		else if (IsStrKind(Property))
		{
			// With a limit of 3, "abcde" is cut to "abc". A limit of zero or less empties the
			// text, and a range text without a leading number counts as zero.
			const INT MaxLen = appAtoi(*RangeText);
			if (E.Len() > MaxLen)
				E = MaxLen > 0 ? E.Left(MaxLen) : FString();
			// SplitIntoArray took the quotes off. They go back on so that a comma inside an
			// element doesn't split it at the next reading.
			if (bMulti)
				E = FString::Printf(TEXT("\"%s\""), *E);
		}
	}
	if (!bMulti)
		Value = Elements.Num() ? Elements(0) : FString();
	else
	{
		// The list is put together in the form SplitIntoArray reads, because SaveSettings splits
		// it again. No elements give ().
		FString Out = TEXT("(");
		for (INT i = 0; i < Elements.Num(); i++)
		{
			if (i)
				Out += TEXT(",");
			Out += Elements(i);
		}
		Value = Out + TEXT(")");
	}
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    The registry.
-----------------------------------------------------------------------------*/

void UPlayInfo::Destroy()
{
	guard(UPlayInfo::Destroy);
	Clear();
	ErrorText.Empty();
	Super::Destroy();
	unguard;
}

UClass* UPlayInfo::CurrentClass() const
{
	// The top of the stack is an index into InfoClasses and not a pointer. An index out of range
	// gives null, which AddSetting reports as a corrupted stack.
	if (!ClassStack.Num())
		return nullptr;
	const INT I = ClassStack.Last();
	return I >= 0 && I < InfoClasses.Num() ? InfoClasses(I) : nullptr;
}

void UPlayInfo::SetError(const TCHAR* Operation, const FString& Subject, const FString& Reason)
{
	// Only the latest failure is kept, and a later success doesn't clear it.
	ErrorText = FString::Printf(TEXT("%s for %s: %s"), Operation, *Subject, *Reason);
}

UBOOL UPlayInfo::Clear()
{
	// ErrorText is left alone here; Destroy empties it separately.
	SettingRows.Empty();
	GroupNames.Empty();
	ClassStack.Empty();
	InfoClasses.Empty();
	return 0;
}

UBOOL UPlayInfo::AddClass(UClass* AddingClass)
{
	guard(UPlayInfo::AddClass);
	if (!AddingClass)
	{
		UClass* Current = CurrentClass();
		GLog->Logf(NAME_Warning, TEXT("%s called PlayInfo.AddClass() with AddingClass == None!"),
		           Current ? Current->GetName() : TEXT("Someone"));
		return 0;
	}
	// PopClass leaves a class in InfoClasses, so a popped class is still refused until RemoveClass
	// or Clear takes it out.
	if (InfoClasses.FindItemIndex(AddingClass) != INDEX_NONE)
	{
		SetError(TEXT("AddClass"), AddingClass->GetFullName(), TEXT("Class already in PlayInfo!"));
		return 0;
	}
	// The inner AddItem returns the new class's index, and that index is what goes on the stack.
	ClassStack.AddItem(InfoClasses.AddItem(AddingClass));
	return 1;
	unguard;
}

UBOOL UPlayInfo::PopClass()
{
	if (!ClassStack.Num())
	{
		SetError(TEXT("PopClass"), FString(), TEXT("Class stack is empty!"));
		return 0;
	}
	// Only the stack entry goes. The class and its rows stay and are still saved by SaveSettings.
	ClassStack.Remove(ClassStack.Num() - 1);
	return 1;
}

UBOOL UPlayInfo::ExportValue(UProperty* P, UClass* C, FString& Out)
{
	guard(UPlayInfo::ExportValue);
	Out.Empty();
	BYTE* Defaults = C->GetDefaults();
	// The whole property has to lie inside the class's default data before anything is read
	// through its offset.
	if (!Defaults || P->Offset < 0 || P->Offset + P->GetSize() > C->GetPropertiesSize())
		return 0;
	// A dynamic array also has ArrayDim 1, so it is exported here as one text; the loop below is
	// for fixed arrays.
	if (P->ArrayDim == 1)
	{
		P->ExportTextItem(Out, Defaults + P->Offset, nullptr, PORT_Localized);
		return 1;
	}
	FString Text = TEXT("(");
	FString Previous;
	for (INT j = 0; j < P->ArrayDim; j++)
	{
		if (j > 0 && Previous.Len())
			Text += TEXT(",");
		FString Element;
		P->ExportTextItem(Element, Defaults + P->Offset + j * P->ElementSize, nullptr,
		                  PORT_Localized | PORT_Delimited);
		Text += Element;
		Previous = Element;
	}
	Out = Text + TEXT(")");
	return 1;
	unguard;
}

UBOOL UPlayInfo::AddSetting(const FString& Group, const FString& PropName, const FString& Caption, BYTE Rank,
                            BYTE SortWeight, const FString& ControlKindText, const FString& ExtraData,
                            const FString& ExtraText, UBOOL bCallerFlag1, UBOOL bCallerFlag2)
{
	guard(UPlayInfo::AddSetting);
	if (!ClassStack.Num())
	{
		SetError(TEXT("AddSetting"), PropName, TEXT("No classes in the stack!"));
		GLog->Log(NAME_Warning, TEXT("Invalid call to AddSetting() with no classes in the stack!"));
		return 0;
	}
	const INT I = ClassStack.Last();
	UClass* C = CurrentClass();
	if (!C)
	{
		SetError(TEXT("AddSetting"), PropName, TEXT("ClassStack corrupted!"));
		GLog->Logf(NAME_Warning, TEXT("ClassStack[%i] referred to invalid InfoClasses index %i - InfoClasses.Length: %i"),
		           ClassStack.Num() - 1, I, InfoClasses.Num());
		return 0;
	}
	UProperty* P = nullptr;
	// Only config properties can become settings. The iterator also walks the parent classes, so
	// inherited ones are found, and the search stops at the first name that matches without regard
	// to case.
	for (TFieldIterator<UProperty> It(C); It && !P; ++It)
		if ((It->PropertyFlags & CPF_Config) && It->GetFName() != NAME_None &&
		    appStricmp(It->GetName(), *PropName) == 0)
			P = *It;
	if (!P)
	{
		SetError(TEXT("AddSetting"), PropName, TEXT("Property not found"));
		GLog->Logf(NAME_Warning, TEXT("Property '%s' not found in class '%s'"), *PropName, *C->GetFullName());
		return 0;
	}
	// The answer is preset to 0, so a class that doesn't handle the event has its property
	// refused.
	AInfoEvents::AcceptPlayInfoProperty_Parms Accept{PropName, 0};
	RaiseOnDefaults(C, TEXT("AcceptPlayInfoProperty"), ENGINE_AcceptPlayInfoProperty, Accept);
	if (!Accept.ReturnValue)
	{
		SetError(TEXT("AddSetting"), P->GetFullName(), TEXT("Class didn't accept property!"));
		return 0;
	}
	// A property may have several rows only when its owners hold separate values. Two sibling
	// classes can both add a property inherited from one parent, but neither can once the parent
	// has added it. A globalconfig property is taken once for all classes.
	for (INT r = 0; r < SettingRows.Num(); r++)
	{
		const FPlayInfoData& Row = SettingRows(r);
		if (Row.Property != P)
			continue;
		if (Row.OwnerClass == C)
		{
			SetError(TEXT("AddSetting"), P->GetFullName(), TEXT("Class added duplicate property"));
			GLog->Logf(NAME_Warning, TEXT("Attempting to add duplicate property '%s' to PlayInfo from %s!"),
			           *P->GetFullName(), C->GetName());
			return 0;
		}
		const TCHAR* OwnerName = Row.OwnerClass ? Row.OwnerClass->GetName() : TEXT("None");
		if (Row.bGlobalConfig)
		{
			SetError(TEXT("AddSetting"), P->GetFullName(),
			         FString::Printf(TEXT("Globalconfig property already added by %s."), OwnerName));
			return 0;
		}
		if (Row.OwnerClass && C->IsChildOf(Row.OwnerClass))
		{
			SetError(TEXT("AddSetting"), P->GetFullName(),
			         FString::Printf(TEXT("Property already added by parent class %s"), OwnerName));
			return 0;
		}
	}

	FPlayInfoData NewRow;
	// A missing description is only logged; the row is added with an empty help text.
	AInfoEvents::GetDescriptionText_Parms Description{PropName, FString()};
	RaiseOnDefaults(C, TEXT("GetDescriptionText"), ENGINE_GetDescriptionText, Description);
	NewRow.HelpText = Description.ReturnValue;
	if (!NewRow.HelpText.Len())
		GLog->Logf(NAME_MenuText, TEXT("No description configured for property '%s'"), *PropName);
	// These codes, -1 for a single value, 0 for a dynamic array and the count for a fixed one, are
	// what CompareFromKind adds the struct flag to.
	if (P->ArrayDim == 1)
	{
		if (AsDynArray(P))
			NewRow.ArraySize = 0;
		else
		{
			NewRow.ArraySize = -1;
			NewRow.bStructValue = P->IsA(UStructProperty::StaticClass()) ? 1 : 0;
		}
	}
	else
		NewRow.ArraySize = P->ArrayDim;
	NewRow.bGlobalConfig = (P->PropertyFlags & CPF_GlobalConfig) ? 1 : 0;
	// The row is still a local here, so a failed export leaves the rows and the group names as
	// they were.
	if (!ExportValue(P, C, NewRow.CurrentValue))
	{
		SetError(TEXT("AddSetting"), P->GetFullName(), TEXT("Property value too large for internal buffer!"));
		GLog->Logf(NAME_Warning,
		           TEXT("Memory allocation failure while adding property '%s' to PlayInfo!  Property couldn't be added!"),
		           *PropName);
		return 0;
	}
	NewRow.Property = P;
	NewRow.OwnerClass = C;
	// FindIndex relies on this form: it cuts at the first dot to search by property name alone.
	NewRow.QualifiedName = FString::Printf(TEXT("%s.%s"), C->GetName(), P->GetName());
	NewRow.Caption = Caption;
	NewRow.Group = Group;
	NewRow.Rank = Rank;
	NewRow.SortWeight = SortWeight;
	NewRow.ExtraData = ExtraData;
	NewRow.ExtraText = ExtraText;
	NewRow.bCallerFlag1 = bCallerFlag1 ? 1 : 0;
	NewRow.bCallerFlag2 = bCallerFlag2 ? 1 : 0;
	// Other text, the empty one included, gives PIC_Custom, whose values StoreSetting takes
	// without a check.
	NewRow.ControlKind = appStricmp(*ControlKindText, TEXT("Check")) == 0    ? PIC_Check
	                     : appStricmp(*ControlKindText, TEXT("Select")) == 0 ? PIC_Select
	                     : appStricmp(*ControlKindText, TEXT("Text")) == 0   ? PIC_Text
	                                                                         : PIC_Custom;

	// Groups that differ only in case share one entry, spelled as it was first added.
	UBOOL bKnownGroup = 0;
	for (INT g = 0; g < GroupNames.Num() && !bKnownGroup; g++)
		bKnownGroup = appStricmp(*GroupNames(g), *Group) == 0;
	if (!bKnownGroup)
	{
		// The place is found by a scan that keeps the names in ascending order.
		INT At = 0;
		while (At < GroupNames.Num() && appStrcmp(*GroupNames(At), *Group) <= 0)
			At++;
		GroupNames.InsertZeroed(At);
		GroupNames(At) = Group;
	}

	// Compare reads the mode from the global, so it has to be set before the scan. The scan
	// expects rows that already stand in mode 0 order, and >= puts the new row behind its equals.
	GPlayInfoSortType = 0;
	INT At = 0;
	while (At < SettingRows.Num() && Compare(NewRow, SettingRows(At)) >= 0)
		At++;
	SettingRows.InsertZeroed(At);
	// InsertZeroed only clears the memory and runs no constructor, so the row is built in place
	// there.
	new (&SettingRows(At)) FPlayInfoData(NewRow);
	return 1;
	unguard;
}

UBOOL UPlayInfo::RemoveClass(UClass* RemovingClass)
{
	guard(UPlayInfo::RemoveClass);
	if (!RemovingClass)
	{
		UClass* Current = CurrentClass();
		GLog->Logf(NAME_Log, TEXT("%s called PlayInfo.RemoveClass() with RemovingClass == None!"),
		           Current ? Current->GetName() : TEXT("Someone"));
		return 0;
	}
	// K is the class's place in InfoClasses and S the place of that index on the stack. S is
	// missing for an unknown class and for a popped one; these are asked through
	// AllowClassRemoval, and silence means no. A class still on the stack goes without asking.
	const INT K = InfoClasses.FindItemIndex(RemovingClass);
	const INT S = K >= 0 ? ClassStack.FindItemIndex(K) : INDEX_NONE;
	if (S == INDEX_NONE)
	{
		AInfoEvents::AllowClassRemoval_Parms Allow{0};
		RaiseOnDefaults(RemovingClass, TEXT("AllowClassRemoval"), ENGINE_AllowClassRemoval, Allow);
		if (!Allow.ReturnValue)
			return 0;
	}
	TArray<FString> Groups;
	// The loop runs downwards so that a removal doesn't shift rows still to be visited. Groups
	// notes each affected group once for the clean-up below.
	for (INT r = SettingRows.Num() - 1; r >= 0; r--)
		if (SettingRows(r).OwnerClass == RemovingClass)
		{
			UBOOL bSeen = 0;
			for (INT g = 0; g < Groups.Num() && !bSeen; g++)
				bSeen = Groups(g) == SettingRows(r).Group;
			if (!bSeen)
				Groups.AddItem(SettingRows(r).Group);
			SettingRows.Remove(r);
		}
	if (K >= 0)
	{
		if (S >= 0)
			ClassStack.Remove(S);
		// Indexes above K move down with the classes. With classes A, B, C and the stack 0, 1, 2,
		// removing B leaves the stack 0, 2, which becomes 0, 1 to match A, C.
		for (INT i = 0; i < ClassStack.Num(); i++)
			if (ClassStack(i) > K)
				ClassStack(i)--;
		InfoClasses.Remove(K);
	}
	for (INT g = 0; g < Groups.Num(); g++)
	{
		// A group name goes only when no remaining row uses it.
		UBOOL bUsed = 0;
		for (INT r = 0; r < SettingRows.Num() && !bUsed; r++)
			bUsed = SettingRows(r).Group == Groups(g);
		if (bUsed)
			continue;
		for (INT n = GroupNames.Num() - 1; n >= 0; n--)
			if (GroupNames(n) == Groups(g))
				GroupNames.Remove(n);
	}
	return 1;
	unguard;
}

UBOOL UPlayInfo::StoreSetting(INT Index, FString Value, FString RangeText)
{
	guard(UPlayInfo::StoreSetting);
	if (Index < 0 || Index >= SettingRows.Num())
	{
		SetError(TEXT("StoreSetting"), FString(), TEXT("Invalid Setting Index"));
		return 0;
	}
	FPlayInfoData& Row = SettingRows(Index);
	// An empty range means the row's own. One that is passed in replaces the row's ExtraData below
	// and so also holds for later calls.
	if (!RangeText.Len())
		RangeText = Row.ExtraData;
	switch (Row.ControlKind)
	{
	// Only "True", in either case, counts as on; even "1" becomes "False".
	case PIC_Check:
		if (appStricmp(*Value, TEXT("True")) != 0)
			Value = TEXT("False");
		break;
	case PIC_Text:
		if (NeedsValidation(Row.Property))
			ValidateRange(Row.Property, Value, RangeText);
		break;
	default:
		break;
	}
	// The class defaults are untouched until SaveSettings imports this text.
	Row.CurrentValue = Value;
	Row.ExtraData = RangeText;
	return 1;
	unguard;
}

UBOOL UPlayInfo::SaveSettings()
{
	guard(UPlayInfo::SaveSettings);
	TArray<UClass*> Classes;
	for (INT r = 0; r < SettingRows.Num(); r++)
	{
		const FPlayInfoData& Row = SettingRows(r);
		UProperty* P = Row.Property;
		UClass* C = Row.OwnerClass;
		BYTE* Defaults = C ? C->GetDefaults() : nullptr;
		// The same bounds test as in ExportValue, here to protect the write. A row that fails it
		// is skipped and doesn't cause its class to be saved.
		if (!P || !Defaults || P->Offset < 0 || P->Offset + P->GetSize() > C->GetPropertiesSize())
			continue;
		if (P->ArrayDim == 1)
			P->ImportText(*Row.CurrentValue, Defaults + P->Offset, PORT_Localized);
		else
		{
			TArray<FString> Elements;
			SplitIntoArray(Row.CurrentValue, Elements);
			// The shorter side ends the loop: elements missing from the text keep their present
			// default, and surplus ones are ignored.
			for (INT j = 0; j < P->ArrayDim && j < Elements.Num(); j++)
				P->ImportText(*Elements(j), Defaults + P->Offset + j * P->ElementSize, PORT_Localized);
		}
		if (Classes.FindItemIndex(C) == INDEX_NONE)
			Classes.AddItem(C);
	}
	// Saving waits until all rows are imported, so a class with many settings is written once and
	// with all its new values.
	for (INT c = 0; c < Classes.Num(); c++)
		if (UObject* Defaults = Classes(c)->GetDefaultObject())
			Defaults->SaveConfig(CPF_Config, nullptr);
	// The result says that there were rows, not that a write succeeded.
	return SettingRows.Num() > 0;
	unguard;
}

void UPlayInfo::ReturnFilteredSettings(TArray<FPlayInfoData>& Out, const FString& GroupName) const
{
	guard(UPlayInfo::ReturnFilteredSettings);
	// An empty group name selects all rows. The rows are copied, so changes to Out don't reach the
	// registry.
	Out.Empty();
	for (INT r = 0; r < SettingRows.Num(); r++)
		if (!GroupName.Len() || SettingRows(r).Group == GroupName)
			new (&Out(Out.AddZeroed())) FPlayInfoData(SettingRows(r));
	unguard;
}

INT UPlayInfo::FindIndex(const FString& Name) const
{
	// A name with a dot is compared with the whole qualified name, one without only with the part
	// after the dot: "Speed" finds the row "Car.Speed". The first match in the present order wins,
	// and its index holds only until rows are added, removed or sorted.
	const UBOOL bQualified = Name.InStr(TEXT(".")) >= 0;
	for (INT r = 0; r < SettingRows.Num(); r++)
	{
		const FString& Q = SettingRows(r).QualifiedName;
		const INT Dot = Q.InStr(TEXT("."));
		const FString Key = bQualified ? Q : Dot >= 0 ? Q.Mid(Dot + 1) : Q;
		if (Key == Name)
			return r;
	}
	return -1;
}

void UPlayInfo::SortRows(BYTE Mode)
{
	guard(UPlayInfo::SortRows);
	// Modes above 10 fall back to 0, and the global returns to 0 after sorting.
	GPlayInfoSortType = Mode <= 10 ? Mode : 0;
	// Taking the address of the first row needs at least one row.
	if (SettingRows.Num())
		Sort(&SettingRows(0), SettingRows.Num());
	GPlayInfoSortType = 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    The natives.
-----------------------------------------------------------------------------*/

#define ZR_PLAYINFO_RESULT(Type, Value)                                                                                \
	if (Result)                                                                                                        \
		*static_cast<Type*>(Result) = (Value);

void UPlayInfo::execClear(FFrame& Stack, void* Result)
{
	P_FINISH;
	ZR_PLAYINFO_RESULT(UBOOL, Clear())
}

void UPlayInfo::execAddClass(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(UClass, AddingClass);
	P_FINISH;
	ZR_PLAYINFO_RESULT(UBOOL, AddClass(AddingClass))
}

void UPlayInfo::execRemoveClass(FFrame& Stack, void* Result)
{
	P_GET_OBJECT(UClass, RemovingClass);
	P_FINISH;
	ZR_PLAYINFO_RESULT(UBOOL, RemoveClass(RemovingClass))
}

void UPlayInfo::execPopClass(FFrame& Stack, void* Result)
{
	P_FINISH;
	ZR_PLAYINFO_RESULT(UBOOL, PopClass())
}

void UPlayInfo::execAddSetting(FFrame& Stack, void* Result)
{
	guard(UPlayInfo::execAddSetting);
	// Each read takes the next argument of the script call, so the order has to match the script's
	// parameter list. P_FINISH closes the list before the work starts.
	P_GET_STR(Group);
	P_GET_STR(PropName);
	P_GET_STR(Caption);
	P_GET_BYTE(Rank);
	P_GET_BYTE(SortWeight);
	P_GET_STR(ControlKindText);
	P_GET_STR_OPTX(ExtraData, TEXT(""));
	P_GET_STR_OPTX(ExtraText, TEXT(""));
	P_GET_UBOOL_OPTX(bFlag1, 0);
	P_GET_UBOOL_OPTX(bFlag2, 0);
	P_FINISH;
	ZR_PLAYINFO_RESULT(UBOOL, AddSetting(Group, PropName, Caption, Rank, SortWeight, ControlKindText, ExtraData,
	                                     ExtraText, bFlag1, bFlag2))
	unguard;
}

void UPlayInfo::execSaveSettings(FFrame& Stack, void* Result)
{
	P_FINISH;
	ZR_PLAYINFO_RESULT(UBOOL, SaveSettings())
}

void UPlayInfo::execStoreSetting(FFrame& Stack, void* Result)
{
	P_GET_INT(Index);
	P_GET_STR(Value);
	P_GET_STR_OPTX(RangeText, TEXT(""));
	P_FINISH;
	ZR_PLAYINFO_RESULT(UBOOL, StoreSetting(Index, Value, RangeText))
}

void UPlayInfo::execGetSettings(FFrame& Stack, void* Result)
{
	P_GET_STR(GroupName);
	ZR_P_GET_REF(TArray<FPlayInfoData>, Rows, TArray<FPlayInfoData>());
	P_FINISH;
	// The rows go out through the reference argument; the result is 1 even when no row matched.
	ReturnFilteredSettings(*Rows, GroupName);
	ZR_PLAYINFO_RESULT(UBOOL, 1)
}

void UPlayInfo::execFindIndex(FFrame& Stack, void* Result)
{
	P_GET_STR(Name);
	P_FINISH;
	ZR_PLAYINFO_RESULT(INT, FindIndex(Name))
}

void UPlayInfo::execSort(FFrame& Stack, void*)
{
	P_GET_BYTE(Mode);
	P_FINISH;
	SortRows(Mode);
}
#undef ZR_PLAYINFO_RESULT

namespace
{
// The position is part of the meaning: row i becomes native number 700 + i, so execAddSetting at
// index 4 is 704. A row put in the middle would renumber those after it. The null row ends the
// registration loop.
const FNativeTableRow GPlayInfoNatives[] = {
    {TEXT("intUPlayInfoexecClear"), ZR_NATIVE(UPlayInfo, execClear)},
    {TEXT("intUPlayInfoexecAddClass"), ZR_NATIVE(UPlayInfo, execAddClass)},
    {TEXT("intUPlayInfoexecRemoveClass"), ZR_NATIVE(UPlayInfo, execRemoveClass)},
    {TEXT("intUPlayInfoexecPopClass"), ZR_NATIVE(UPlayInfo, execPopClass)},
    {TEXT("intUPlayInfoexecAddSetting"), ZR_NATIVE(UPlayInfo, execAddSetting)},
    {TEXT("intUPlayInfoexecSaveSettings"), ZR_NATIVE(UPlayInfo, execSaveSettings)},
    {TEXT("intUPlayInfoexecStoreSetting"), ZR_NATIVE(UPlayInfo, execStoreSetting)},
    {TEXT("intUPlayInfoexecGetSettings"), ZR_NATIVE(UPlayInfo, execGetSettings)},
    {TEXT("intUPlayInfoexecFindIndex"), ZR_NATIVE(UPlayInfo, execFindIndex)},
    {TEXT("intUPlayInfoexecSort"), ZR_NATIVE(UPlayInfo, execSort)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEnginePlayInfoNative(const TCHAR* Name)
{
	// The caller receives the address of the table's function entry, not the function itself. The
	// table is static, so the address stays valid.
	return const_cast<Native*>(ZrFindNativeRow(GPlayInfoNatives, Name));
}

void RegisterPlayInfoNatives()
{
	// A number that already holds the same function is skipped, so a second run registers nothing
	// again.
	guard(RegisterPlayInfoNatives);
	// The rows in number order: 700 Clear to 709 Sort.
	for (INT i = 0; GPlayInfoNatives[i].Name; i++)
		if (GNatives[700 + i] != GPlayInfoNatives[i].Func)
			GRegisterNative(700 + i, GPlayInfoNatives[i].Func);
	unguard;
}
