// The input object: its configuration schema, key names, aliases, the
// input-variable lists of controller classes, the held-key filter, the
// binding command language, joystick axes and the per-frame pass.
#include "Engine.h"

#include <cmath>

/*-----------------------------------------------------------------------------
    Key names.
-----------------------------------------------------------------------------*/

namespace
{
struct FKeyName
{
	// Also the index of the key in the enumeration. The table below only matches codes from 0 to
	// IK_MAX - 1.
	INT Code;
	const TCHAR* Name;
};

// The named codes; every other code is "Unknown" and its number.
const FKeyName GNamedKeys[] = {
    {0x00, TEXT("None")},         {0x01, TEXT("LeftMouse")},      {0x02, TEXT("RightMouse")},
    {0x03, TEXT("Cancel")},       {0x04, TEXT("MiddleMouse")},    {0x08, TEXT("Backspace")},
    {0x09, TEXT("Tab")},          {0x0D, TEXT("Enter")},          {0x10, TEXT("Shift")},
    {0x11, TEXT("Ctrl")},         {0x12, TEXT("Alt")},            {0x13, TEXT("Pause")},
    {0x14, TEXT("CapsLock")},     {0x1B, TEXT("Escape")},         {0x20, TEXT("Space")},
    {0x21, TEXT("PageUp")},       {0x22, TEXT("PageDown")},       {0x23, TEXT("End")},
    {0x24, TEXT("Home")},         {0x25, TEXT("Left")},           {0x26, TEXT("Up")},
    {0x27, TEXT("Right")},        {0x28, TEXT("Down")},           {0x29, TEXT("Select")},
    {0x2A, TEXT("Print")},        {0x2B, TEXT("Execute")},        {0x2C, TEXT("PrintScrn")},
    {0x2D, TEXT("Insert")},       {0x2E, TEXT("Delete")},         {0x2F, TEXT("Help")},
    {0x6A, TEXT("GreyStar")},     {0x6B, TEXT("GreyPlus")},       {0x6C, TEXT("Separator")},
    {0x6D, TEXT("GreyMinus")},    {0x6E, TEXT("NumPadPeriod")},   {0x6F, TEXT("GreySlash")},
    {0x90, TEXT("NumLock")},      {0x91, TEXT("ScrollLock")},     {0xA0, TEXT("LShift")},
    {0xA1, TEXT("RShift")},       {0xA2, TEXT("LControl")},       {0xA3, TEXT("RControl")},
    {0xBA, TEXT("Semicolon")},    {0xBB, TEXT("Equals")},         {0xBC, TEXT("Comma")},
    {0xBD, TEXT("Minus")},        {0xBE, TEXT("Period")},         {0xBF, TEXT("Slash")},
    {0xC0, TEXT("Tilde")},        {0xC1, TEXT("Mouse4")},         {0xC2, TEXT("Mouse5")},
    {0xC3, TEXT("Mouse6")},       {0xC4, TEXT("Mouse7")},         {0xC5, TEXT("Mouse8")},
    {0xD4, TEXT("JoyPovUp")},     {0xD5, TEXT("JoyPovDown")},     {0xD6, TEXT("JoyPovLeft")},
    {0xD7, TEXT("JoyPovRight")},  {0xDB, TEXT("LeftBracket")},    {0xDC, TEXT("Backslash")},
    {0xDD, TEXT("RightBracket")}, {0xDE, TEXT("SingleQuote")},    {0xE4, TEXT("MouseX")},
    {0xE5, TEXT("MouseY")},       {0xE6, TEXT("MouseZ")},         {0xE7, TEXT("MouseW")},
    {0xE8, TEXT("JoyU")},         {0xE9, TEXT("JoyV")},           {0xEA, TEXT("JoySlider1")},
    {0xEB, TEXT("JoySlider2")},   {0xEC, TEXT("MouseWheelUp")},   {0xED, TEXT("MouseWheelDown")},
    {0xF0, TEXT("JoyX")},         {0xF1, TEXT("JoyY")},           {0xF2, TEXT("JoyZ")},
    {0xF3, TEXT("JoyR")},
};

// Names points into Text of the same object, so a copied table would still point at the first
// one's buffers. The longest name, "IK_MouseWheelDown", takes 17 characters and a terminator,
// which fits the 24 of a row.
struct FKeyNameTable
{
	TCHAR Text[IK_MAX][24];
	const TCHAR* Names[IK_MAX];

	FKeyNameTable()
	{
		for (INT i = 0; i < IK_MAX; i++)
		{
			// A named code wins over the ranges below. The subtractions make the numbers start
			// where the key names do: 0x65 gives "IK_NumPad5", 0x70 gives "IK_F1", 0x87 gives
			// "IK_F24" and 0xC8 gives "IK_Joy1". A code outside all of these, such as 0x07,
			// becomes "IK_Unknown07".
			const TCHAR* Known = nullptr;
			for (const FKeyName& K : GNamedKeys)
				if (K.Code == i)
					Known = K.Name;
			if (Known)
				appSnprintf(Text[i], ARRAY_COUNT(Text[i]), TEXT("IK_%s"), Known);
			else if (i >= '0' && i <= '9')
				appSnprintf(Text[i], ARRAY_COUNT(Text[i]), TEXT("IK_%c"), TCHAR(i));
			else if (i >= 'A' && i <= 'Z')
				appSnprintf(Text[i], ARRAY_COUNT(Text[i]), TEXT("IK_%c"), TCHAR(i));
			else if (i >= 0x60 && i <= 0x69)
				appSnprintf(Text[i], ARRAY_COUNT(Text[i]), TEXT("IK_NumPad%i"), i - 0x60);
			else if (i >= 0x70 && i <= 0x87)
				appSnprintf(Text[i], ARRAY_COUNT(Text[i]), TEXT("IK_F%i"), i - 0x6F);
			else if (i >= 0xC8 && i <= 0xD3)
				appSnprintf(Text[i], ARRAY_COUNT(Text[i]), TEXT("IK_Joy%i"), i - 0xC7);
			else
				appSnprintf(Text[i], ARRAY_COUNT(Text[i]), TEXT("IK_Unknown%02X"), i);
			Names[i] = Text[i];
		}
	}
};

// Copies of typed values to and from a property's memory.
BYTE* ButtonOrAxis(AActor* Actor, const TCHAR* Name, UClass* Kind)
{
	if (!Actor)
		return nullptr;
	// A text that was never made into a name cannot name a property, so the lookup only finds and
	// adds nothing to the name table, whatever a user types.
	const FName Found(Name, FNAME_FindOnly);
	if (Found == NAME_None)
		return nullptr;
	// The list holds only properties flagged CPF_InputVariable, so a binding cannot write to other
	// members of the actor. Kind must be the exact property class, which is what lets callers
	// treat the result as a byte or as a float. The result points into the actor and lasts no
	// longer than it does.
	FInputVarCache Vars(Actor->GetClass());
	for (INT i = 0; i < Vars.Num(); i++)
		if (Vars(i)->GetFName() == Found && Vars(i)->GetClass() == Kind)
			return reinterpret_cast<BYTE*>(Actor) + Vars(i)->Offset;
	return nullptr;
}

// The controller's script boolean of that name (false when it has none).
UBOOL ActorBool(AActor* Actor, const TCHAR* Name)
{
	if (!Actor)
		return 0;
	// Script booleans share a word, so the value is picked out with the property's BitMask and
	// turned into 0 or 1. The name is compared without regard to case.
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Actor->GetClass()); It; ++It)
		if (UBoolProperty* B = FlagCast<UBoolProperty, CLASS_IsAUBoolProperty>(*It))
			if (appStricmp(B->GetName(), Name) == 0)
				return (*reinterpret_cast<BITFIELD*>(reinterpret_cast<BYTE*>(Actor) + B->Offset) & B->BitMask) != 0;
	return 0;
}

APawn* ControllerPawn(APlayerController* Controller)
{
	return Controller ? Controller->Pawn : nullptr;
}
} // namespace

const TCHAR* const* appInputKeyNames()
{
	// Built on the first call and kept until the program ends, so callers may hold on to the
	// returned pointers.
	static const FKeyNameTable Table;
	return Table.Names;
}

/*-----------------------------------------------------------------------------
    FInputVarCache.
-----------------------------------------------------------------------------*/

FInputVarCache::FInputVarCache(UClass* Class)
{
	guard(FInputVarCache::FInputVarCache);
	// The class index sits above a fixed low byte, so two classes never share an id: index 5 gives
	// 0x51F. A null class uses the low byte alone.
	const QWORD Id = Class ? (QWORD(Class->GetIndex()) << 8) + 0x1F : 0x1F;
	// The count takes a whole pointer slot so that the list stays aligned:
	// 8 + 8 x count bytes.
	if (GCache.GetCacheMemory())
	{
		// On a hit Props points straight into the cache's block. Item is held until the destructor
		// unlocks it, so the list must not be used after this object is gone.
		if (BYTE* Data = GCache.Get(Id, Item, 8))
		{
			Count = *reinterpret_cast<INT*>(Data);
			Props = reinterpret_cast<UProperty**>(Data + sizeof(UProperty*));
			return;
		}
	}
	// On a miss the class is walked once and the flagged properties are collected in Own. A null
	// class gives an empty list.
	if (Class)
		for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Class); It; ++It)
			if (It->PropertyFlags & CPF_InputVariable)
				Own.AddItem(*It);
	Count = Own.Num();
	Props = Own.GetData();
	if (GCache.GetCacheMemory())
	{
		// The block is one slot for the count and one for each property: three properties take 4 x
		// 8 = 32 bytes with 8-byte pointers. Props pointed into Own until now, so it has to move
		// to the stored copy before Own is emptied. Without cache memory this step is skipped and
		// Own keeps the list.
		BYTE* Data = GCache.Create(Id, Item, INT(sizeof(UProperty*)) * (1 + Count), 8);
		*reinterpret_cast<INT*>(Data) = Count;
		UProperty** Stored = reinterpret_cast<UProperty**>(Data + sizeof(UProperty*));
		for (INT i = 0; i < Count; i++)
			Stored[i] = Own(i);
		Props = Stored;
		Own.Empty();
	}
	unguard;
}

FInputVarCache::~FInputVarCache()
{
	if (Item)
		Item->Unlock();
}

/*-----------------------------------------------------------------------------
    UInput: schema, construction, names.
-----------------------------------------------------------------------------*/

UBOOL UInput::InAlias = 0;

// Later calls find the enumeration that the first one made or that a package supplied. The
// built-in names are added in code order, because the position of a name in the list is its key
// code. The root reference keeps the made enumeration from being garbage collected.
UEnum* UInput::FindInputKeyEnum()
{
	guard(UInput::FindInputKeyEnum);
	UClass* Owner = UInteractions::StaticClass();
	UEnum* Enum = static_cast<UEnum*>(StaticFindObject(UEnum::StaticClass(), Owner, TEXT("EInputKey")));
	if (!Enum)
	{
		// No package gave the enumeration: the built-in names stand in.
		Enum = ConstructObject<UEnum>(UEnum::StaticClass(), Owner, FName(TEXT("EInputKey")), RF_Public);
		const TCHAR* const* Names = appInputKeyNames();
		for (INT i = 0; i < IK_MAX; i++)
			Enum->Names.AddItem(FName(Names[i]));
		Enum->AddToRoot();
	}
	return Enum;
	unguard;
}

UInput::UInput()
{
	guard(UInput::UInput);
	InputKeyEnum = FindInputKeyEnum();
	unguard;
}

void UInput::Serialize(FArchive& Ar)
{
	guard(UInput::Serialize);
	USubsystem::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&InputKeyEnum);
	unguard;
}

// Describes the native alias and key binding arrays to the property system, so that the
// configuration code can fill them. The properties must exist and the class must be linked before
// LoadConfig runs at the end.
void UInput::StaticInitInput()
{
	guard(UInput::StaticInitInput);
	UClass* Class = StaticClass();
	UObject* Defaults = Class->GetDefaultObject();
	UInput* D = static_cast<UInput*>(Defaults);
	// Offsets are measured on the default object, so the properties made below describe the
	// members where they really lie.
	const INT AliasesOffset = INT(reinterpret_cast<BYTE*>(&D->Aliases[0]) - reinterpret_cast<BYTE*>(D));
	const INT BindingsOffset = INT(reinterpret_cast<BYTE*>(&D->KeyBindings[0]) - reinterpret_cast<BYTE*>(D));
	// The schema is made once per process; a later call loads the defaults
	// again.
	if (!StaticFindObject(UStruct::StaticClass(), Class, TEXT("Alias"), 1))
	{
		// 1-3.
		UStruct* AliasStruct = ConstructObject<UStruct>(UStruct::StaticClass(), Class, FName(TEXT("Alias")));
		// Each property is first allocated as a named object and then constructed in place, which
		// gives it its native offset and its config flag.
		UStrProperty* Command = static_cast<UStrProperty*>(
		    StaticAllocateObject(UStrProperty::StaticClass(), AliasStruct, FName(TEXT("Command")), RF_Public));
		::new (Command) UStrProperty(EC_CppProperty, INT(offsetof(FInputAlias, Command)), TEXT(""), CPF_Config);
		UNameProperty* Name = static_cast<UNameProperty*>(
		    StaticAllocateObject(UNameProperty::StaticClass(), AliasStruct, FName(TEXT("Alias")), RF_Public));
		::new (Name) UNameProperty(EC_CppProperty, INT(offsetof(FInputAlias, Alias)), TEXT(""), CPF_Config);
		AliasStruct->PropertiesSize = INT(sizeof(FInputAlias));
		FArchive LinkAr;
		AliasStruct->Link(LinkAr, 0);
		// 5, key by key from the last so that the chain runs in code order
		// (each declaration goes to the head).
		UEnum* Keys = FindInputKeyEnum();
		for (INT i = IK_MAX - 1; i >= 0; i--)
		{
			// An enumeration shorter than IK_MAX leaves the remaining keys without a property, and
			// so without a configuration row.
			if (i >= Keys->Names.Num() || Keys->Names(i) == NAME_None)
				continue;
			const TCHAR* KeyText = *Keys->Names(i);
			// The first three characters are the "IK_" prefix, which the configuration row leaves
			// out; a shorter text would leave no name. "IK_A" at index 65 becomes the row "A", at
			// BindingsOffset + 65 x sizeof(FString).
			if (appStrlen(KeyText) <= 3)
				continue;
			UStrProperty* P = static_cast<UStrProperty*>(
			    StaticAllocateObject(UStrProperty::StaticClass(), Class, FName(KeyText + 3), RF_Public));
			::new (P) UStrProperty(EC_CppProperty, BindingsOffset + i * INT(sizeof(FString)), TEXT("RawKeys"),
			                       CPF_Config);
		}
		// 4.
		UStructProperty* AliasesProp = static_cast<UStructProperty*>(
		    StaticAllocateObject(UStructProperty::StaticClass(), Class, FName(TEXT("Aliases")), RF_Public));
		::new (AliasesProp) UStructProperty(EC_CppProperty, AliasesOffset, TEXT("Aliases"), CPF_Config, AliasStruct);
		// One property stands for the whole array of ALIAS_MAX rows.
		AliasesProp->ArrayDim = ALIAS_MAX;
		// 6. The layout is the native one: only the chains are made.
		Class->Link(LinkAr, 0);
		// The defaults block must be exactly as large as the linked class says, or loading and
		// copying by property would work on the wrong extent.
		if (Class->Defaults.Num() != Class->GetPropertiesSize())
			appFailAssert("Defaults.Num()==GetPropertiesSize()", __FILE__, __LINE__);
	}
	// 7.
	Class->ClassConfigName = FName(TEXT("User"));
	Defaults->LoadConfig(1);
	unguard;
}

// The viewport must not be null: ResetInput checks it and the log line reads its name. It is
// stored first for that reason.
void UInput::Init(UViewport* InViewport)
{
	guard(UInput::Init);
	Viewport = InViewport;
	bAltModeCommand = 0;
	bAltModeActive = 0;
	ResetInput();
	GLog->Logf(NAME_Init, TEXT("Input system initialized for %s"), Viewport->GetName());
	unguard;
}

void UInput::ResetInput()
{
	guard(UInput::ResetInput);
	check(Viewport);
	// With the held states cleared, PreProcess drops the later release of a key that is still
	// down. That release has nothing left to undo, since the button bytes and axis floats of the
	// controller are zeroed here too.
	appMemzero(KeyDownStates, sizeof(KeyDownStates));
	if (APlayerController* Controller = Viewport->Actor)
	{
		for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Controller->GetClass()); It; ++It)
			if ((It->PropertyFlags & CPF_InputVariable) && It->GetClass() == UByteProperty::StaticClass())
				*(reinterpret_cast<BYTE*>(Controller) + It->Offset) = 0;
		for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Controller->GetClass()); It; ++It)
			if ((It->PropertyFlags & CPF_InputVariable) && It->GetClass() == UFloatProperty::StaticClass())
				*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(Controller) + It->Offset) = 0.f;
	}
	CurrentAction = IST_None;
	CurrentDelta = 0.f;
	// Comes last, so that the viewport updates from a state with no held key and no current
	// action.
	Viewport->UpdateInput(1, 0.f);
	unguard;
}

// Returns the name without its "IK_" prefix, or an empty text for a code that is out of range or
// has no usable name. It never returns null, so callers can compare or log the result directly.
const TCHAR* UInput::GetKeyName(EInputKey Key) const
{
	guard(UInput::GetKeyName);
	if (Key >= 0 && Key < IK_MAX && InputKeyEnum && Key < InputKeyEnum->Names.Num())
	{
		const TCHAR* Text = *InputKeyEnum->Names(Key);
		if (appStrlen(Text) > 3)
			return Text + 3;
	}
	return TEXT("");
	unguard;
}

// Only the displayed name changes: "F24" reads "AppleCmd" and "Alt" reads "Option". FindKeyName
// does not translate these back, so the result should not be used to look a key up.
const TCHAR* UInput::GetLocalizedKeyName(EInputKey Key) const
{
	guard(UInput::GetLocalizedKeyName);
	if (Key < 0 || Key >= IK_MAX)
		return TEXT("");
	const TCHAR* Name = GetKeyName(Key);
	if (appStricmp(Name, TEXT("F24")) == 0)
		return TEXT("AppleCmd");
	if (appStricmp(Name, TEXT("Alt")) == 0)
		return TEXT("Option");
	return Name;
	unguard;
}

UBOOL UInput::FindKeyName(const TCHAR* KeyName, EInputKey& Key) const
{
	guard(UInput::FindKeyName);
	TCHAR Buffer[NAME_SIZE];
	// The caller gives the name without its prefix: with the built-in names "Space" becomes
	// "IK_Space", found at index 32. Key is written only on success.
	appSnprintf(Buffer, ARRAY_COUNT(Buffer), TEXT("IK_%s"), KeyName);
	const FName Name(Buffer, FNAME_FindOnly);
	if (Name == NAME_None || !InputKeyEnum)
		return 0;
	const INT Found = InputKeyEnum->Names.FindItemIndex(Name);
	if (Found < 0 || Found >= IK_MAX)
		return 0;
	Key = EInputKey(Found);
	return 1;
	unguard;
}

// Compares the whole binding without regard to case, so one command out of several in a binding
// does not match. An empty Cmd matches an unbound key.
UBOOL UInput::IsBoundTo(const TCHAR* Cmd, BYTE Key) const
{
	return Key < IK_MAX && appStricmp(*KeyBindings[Key], Cmd) == 0;
}

FString UInput::TranslateAlias(const TCHAR* Name) const
{
	guard(UInput::TranslateAlias);
	// NAME_None is refused because the text "None" would otherwise match a row whose alias is not
	// set. If two rows share a name, the first one wins.
	const FName Found(Name, FNAME_FindOnly);
	if (Found != NAME_None)
		for (INT i = 0; i < ALIAS_MAX; i++)
			if (Aliases[i].Alias == Found)
				return Aliases[i].Command;
	return FString();
	unguard;
}

BYTE* UInput::FindButtonName(AActor* Actor, const TCHAR* ButtonName) const
{
	guard(UInput::FindButtonName);
	check(Viewport);
	check(Actor);
	return ButtonOrAxis(Actor, ButtonName, UByteProperty::StaticClass());
	unguard;
}

FLOAT* UInput::FindAxisName(AActor* Actor, const TCHAR* AxisName) const
{
	guard(UInput::FindAxisName);
	check(Viewport);
	check(Actor);
	return reinterpret_cast<FLOAT*>(ButtonOrAxis(Actor, AxisName, UFloatProperty::StaticClass()));
	unguard;
}

/*-----------------------------------------------------------------------------
    Processing.
-----------------------------------------------------------------------------*/

UBOOL UInput::PreProcess(EInputKey Key, EInputAction Action, FLOAT /*Delta*/)
{
	// Lets a press through only when the key was up and a release only when it was down, so
	// repeated presses from a held key are dropped. Other actions pass unchanged. The states kept
	// here also decide which keys ReadInput runs as held.
	guard(UInput::PreProcess);
	if (Key < 0 || Key >= IK_MAX)
		return 0;
	if (Action == IST_Press)
	{
		if (KeyDownStates[Key])
			return 0;
		KeyDownStates[Key] = 1;
		return 1;
	}
	if (Action == IST_Release)
	{
		if (!KeyDownStates[Key])
			return 0;
		KeyDownStates[Key] = 0;
		return 1;
	}
	return 1;
	unguard;
}

UBOOL UInput::Process(FOutputDevice& Ar, EInputKey Key, EInputAction Action, FLOAT Delta)
{
	guard(UInput::Process);
	check(Key >= 0 && Key < IK_MAX);
	// The result tells whether the key is bound, not whether its commands were understood: an
	// unknown command in a binding still gives 1.
	if (!KeyBindings[Key].Len())
		return 0;
	// The action and its delta reach ExecInputCommands and Exec through these members, not as
	// arguments. They are reset afterwards so that a command run outside key processing does not
	// act as a press or an axis move.
	CurrentAction = Action;
	CurrentDelta = Delta;
	// A copy: a command may change the binding it runs from.
	const FString Binding = KeyBindings[Key];
	ExecInputCommands(*Binding, Ar);
	CurrentDelta = 0.f;
	CurrentAction = IST_None;
	return 1;
	unguard;
}

void UInput::ExecInputCommands(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UInput::ExecInputCommands);
	if (bAltModeActive)
	{
		// The search for the prefix runs on an upper-case copy, so any spelling of it counts. A
		// binding without an OnAltMode command keeps working as usual while alt mode is on.
		FString Upper = Cmd;
		for (INT i = 0; i < Upper.Len(); i++)
			if ((*Upper)[i] >= 'a' && (*Upper)[i] <= 'z')
				Upper.GetCharArray()(i) = TCHAR((*Upper)[i] - 32);
		if (appStrstr(*Upper, TEXT("ONALTMODE")))
			bAltModeCommand = 1;
	}
	TCHAR Line[256];
	while (ParseLine(&Cmd, Line, ARRAY_COUNT(Line)))
	{
		// With the binding "Jump | OnAltMode Duck", alt mode runs only Duck and normal mode runs
		// only Jump. The first test strips the prefix or skips the line; the second skips prefixed
		// lines in normal mode.
		const TCHAR* Str = Line;
		if (bAltModeCommand)
		{
			if (!ParseCommand(&Str, TEXT("OnAltMode")))
				continue;
		}
		if (ParseCommand(&Str, TEXT("OnAltMode")))
			continue;
		// Presses go to the viewport's command chain, and so do releases marked OnRelease, with
		// that prefix stripped. An unmarked release, a hold or an axis move goes to this object's
		// Exec, where it can clear a button or move an axis.
		if (CurrentAction == IST_Press || (CurrentAction == IST_Release && ParseCommand(&Str, TEXT("OnRelease"))))
		{
			if (Viewport)
				Viewport->Exec(Str, Ar);
		}
		else
			Exec(Str, Ar);
	}
	// The choice holds for one binding only, since the next one may have no OnAltMode command.
	bAltModeCommand = 0;
	unguard;
}

// Returns 1 once a command word is recognized, even if its arguments are bad and only a message is
// logged. Zero tells the caller that the command is not handled here. ParseCommand moves Str past
// a word only when it matches, so the tests can follow one another.
UBOOL UInput::Exec(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(UInput::Exec);
	TCHAR Temp[256];
	APlayerController* Controller = Viewport ? Viewport->Actor : nullptr;

	if (ParseCommand(&Str, TEXT("ALTMODE")))
	{
		// PRESS flips alt mode at each press and ignores the release. HOLD flips it at the press
		// and again at the release, so it lasts as long as the key is down.
		const UBOOL Press = ParseCommand(&Str, TEXT("PRESS"));
		const UBOOL Hold = ParseCommand(&Str, TEXT("HOLD"));
		if (!Press && !Hold)
			Ar.Log(TEXT("Bad AltMode command"));
		else if (CurrentAction == IST_Press || (CurrentAction == IST_Release && Hold))
			bAltModeActive = !bAltModeActive;
		return 1;
	}
	const UBOOL Button = ParseCommand(&Str, TEXT("BUTTON"));
	const UBOOL Pulse = !Button && ParseCommand(&Str, TEXT("PULSE"));
	if (Button || Pulse)
	{
		BYTE* B = nullptr;
		if (Controller && ParseToken(Str, Temp, ARRAY_COUNT(Temp), 0))
		{
			// The controller is searched first and its pawn second, so a controller variable hides
			// a pawn variable of the same name.
			B = FindButtonName(Controller, Temp);
			if (!B && ControllerPawn(Controller))
				B = FindButtonName(ControllerPawn(Controller), Temp);
		}
		// Both commands set the byte to 1 on a press. Only BUTTON clears it on the release; PULSE
		// leaves that to whoever reads the byte.
		if (!B)
			Ar.Log(TEXT("Bad Button command"));
		else if (CurrentAction == IST_Press)
			*B = 1;
		else if (Button && CurrentAction == IST_Release && *B)
			*B = 0;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("TOGGLE")))
	{
		BYTE* B = nullptr;
		if (Controller && ParseToken(Str, Temp, ARRAY_COUNT(Temp), 0))
			B = FindButtonName(Controller, Temp);
		// Flips the top bit and keeps the other seven: 0 becomes 0x80, then 0 again. Any nonzero
		// value counts as down for code that tests the whole byte.
		if (!B)
			Ar.Log(TEXT("Bad Toggle command"));
		else if (CurrentAction == IST_Press)
			*B ^= 0x80;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("AXIS")))
	{
		const TCHAR* Rest = Str;
		FLOAT* Axis = nullptr;
		if (Controller && ParseToken(Str, Temp, ARRAY_COUNT(Temp), 0))
			Axis = FindAxisName(Controller, Temp);
		if (!Axis)
		{
			Ar.Logf(TEXT("%s Bad Axis command"), Rest);
			return 1;
		}
		// These values stay in force for options the command does not give.
		FLOAT Speed = 1.f, SpeedBase = 0.f, DeadZone = 0.f;
		INT Invert = 1;
		Parse(Str, TEXT("SPEED="), Speed);
		Parse(Str, TEXT("SPEEDBASE="), SpeedBase);
		Parse(Str, TEXT("INVERT="), Invert);
		Parse(Str, TEXT("DEADZONE="), DeadZone);
		const FLOAT D = CurrentDelta;
		// With SPEEDBASE, Speed is a stick position. Taking the dead zone off and dividing by what
		// is left of 0.5 makes the movement start at zero at its edge. For Speed 0.3, dead zone
		// 0.1, base 2 and delta 0.05 this adds 0.1 x (0.2 / 0.4) = 0.05. Without it, an axis event
		// adds delta x Speed / 100 and a held key adds delta x Speed. Contributions are summed, so
		// several keys can drive one axis.
		if (SpeedBase > 0.f)
		{
			// A dead zone of 0.5 or more leaves nothing to scale by.
			if (std::fabs(Speed) > DeadZone && DeadZone < 0.5f)
			{
				const FLOAT S = Speed > 0.f ? Speed - DeadZone : Speed + DeadZone;
				*Axis += (D * SpeedBase) * (S / (0.5f - DeadZone)) * FLOAT(Invert);
			}
		}
		else if (CurrentAction == IST_Axis)
			*Axis += ((D * Speed) * FLOAT(Invert)) * 0.01f;
		else if (CurrentAction == IST_Hold)
			*Axis += (D * Speed) * FLOAT(Invert);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("COUNT")))
	{
		const TCHAR* Rest = Str;
		BYTE* B = nullptr;
		if (Controller && ParseToken(Str, Temp, ARRAY_COUNT(Temp), 0))
			B = FindButtonName(Controller, Temp);
		// Counts each time the command runs, whatever the action, and wraps from 255 to 0.
		if (!B)
			Ar.Logf(TEXT("%s Bad Count command"), Rest);
		else
			*B = BYTE(*B + 1);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("KEYNUMBER")))
	{
		EInputKey Key = IK_None;
		// An unknown key name gives 0, unlike bad arguments to the other commands, so the caller
		// sees the command as not handled.
		if (!FindKeyName(Str, Key))
			return 0;
		Ar.Logf(TEXT("%i"), INT(Key));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("KEYNAME")))
	{
		Ar.Log(GetKeyName(EInputKey(appAtoi(Str))));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("LOCALIZEDKEYNAME")))
	{
		Ar.Log(GetLocalizedKeyName(EInputKey(appAtoi(Str))));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("KEYBINDING")))
	{
		// An unknown or unbound key logs nothing, yet the command counts as handled.
		EInputKey Key = IK_None;
		if (FindKeyName(Str, Key) && KeyBindings[Key].Len())
			Ar.Log(*KeyBindings[Key]);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("COUNTBINDINGTOKEY")))
	{
		if (ParseToken(Str, Temp, ARRAY_COUNT(Temp), 0))
		{
			INT Count = 0;
			for (INT i = 0; i < IK_MAX; i++)
				if (appStricmp(*KeyBindings[i], Temp) == 0)
					Count++;
			Ar.Logf(TEXT("%i"), Count);
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("FINDKEYBINDS")))
	{
		if (ParseToken(Str, Temp, ARRAY_COUNT(Temp), 0))
		{
			FString List;
			// Matches bindings that begin with the given text, in any case: "switch" finds
			// "SwitchWeapon 1". Shorter bindings are ruled out by length first.
			const INT PrefixLen = appStrlen(Temp);
			for (INT i = 0; i < IK_MAX; i++)
			{
				const FString& B = KeyBindings[i];
				if (B.Len() < PrefixLen || appStrnicmp(*B, Temp, PrefixLen) != 0)
					continue;
				if (List.Len() && appStrfind(*List, *B))
					continue;
				if (List.Len())
					List += TEXT(",");
				List += B;
			}
			Ar.Log(*List);
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("BINDINGTOKEY")))
	{
		if (ParseToken(Str, Temp, ARRAY_COUNT(Temp), 0))
		{
			// Keys are listed in code order: if Enter (13) and Space (32) both carry the command,
			// the built-in names give "Enter,Space".
			FString List;
			for (INT i = 0; i < IK_MAX; i++)
				if (appStricmp(*KeyBindings[i], Temp) == 0)
				{
					if (List.Len())
						List += TEXT(",");
					List += GetKeyName(EInputKey(i));
				}
			Ar.Log(*List);
		}
		return 1;
	}
	// An alias.
	if (!InAlias)
	{
		// Parsed through a second pointer, so Str does not move. Words after the alias name are
		// not passed on to its command.
		const TCHAR* Peek = Str;
		if (ParseToken(Peek, Temp, ARRAY_COUNT(Temp), 0))
		{
			const FName Name(Temp, FNAME_FindOnly);
			if (Name != NAME_None)
				for (INT i = 0; i < ALIAS_MAX; i++)
					if (Aliases[i].Alias == Name)
					{
						// ExecInputCommands clears bAltModeCommand when it ends, so the caller's
						// value is saved and put back; the alias text is judged for OnAltMode on
						// its own. InAlias is shared by all input objects and stops an alias from
						// expanding another, so one that names itself ends instead of recursing.
						// The command is copied because running it may change the alias row.
						const UBOOL SavedAltCommand = bAltModeCommand;
						bAltModeCommand = 0;
						InAlias = 1;
						const FString Command = Aliases[i].Command;
						ExecInputCommands(*Command, Ar);
						InAlias = 0;
						bAltModeCommand = SavedAltCommand;
						return 1;
					}
		}
	}
	return 0;
	unguard;
}

void UInput::DirectAxis(EInputKey Key, FLOAT Value, FLOAT Delta)
{
	guard(UInput::DirectAxis);
	if (Key < 0 || Key >= IK_MAX)
		return;
	FString Text;
	APlayerController* Controller = Viewport ? Viewport->Actor : nullptr;
	// In this mode the axes take their commands from the SpaceFighter aliases, and KeyBindings is
	// not used at all. A value within 0.1 of the center, a key outside the list or a missing alias
	// leaves Text empty, so nothing runs.
	if (ActorBool(Controller, TEXT("bSpaceFighterJoystick")))
	{
		static const struct
		{
			INT Key;
			const TCHAR* Alias;
		} Fighter[] = {
		    {IK_JoyX, TEXT("SpaceFighter_JoyX")},       {IK_JoyY, TEXT("SpaceFighter_JoyY")},
		    {IK_JoyZ, TEXT("SpaceFighter_JoyZ")},       {IK_JoyR, TEXT("SpaceFighter_JoyR")},
		    {IK_JoyU, TEXT("SpaceFighter_JoyU")},       {IK_JoyV, TEXT("SpaceFighter_JoyV")},
		    {IK_JoySlider1, TEXT("SpaceFighter_JoySlider1")}, {IK_JoySlider2, TEXT("SpaceFighter_JoySlider2")},
		};
		if (std::fabs(Value) >= 0.1f)
			for (const auto& F : Fighter)
				if (F.Key == Key)
					Text = TranslateAlias(F.Alias);
	}
	else
		Text = KeyBindings[Key];
	while (Text.Len())
	{
		FString Piece;
		// The binding is split here, not left to ExecInputCommands, because each command needs its
		// own Speed. With value 0.5, "Axis aX|Axis aY" runs as "Axis aX Speed=0.500000" and then
		// "Axis aY Speed=0.500000".
		const INT Bar = Text.InStr(TEXT("|"));
		if (Bar >= 0)
		{
			Piece = Text.Left(Bar);
			Text = Text.Mid(Bar + 1);
		}
		else
		{
			Piece = Text;
			Text = TEXT("");
		}
		const FString Line = FString::Printf(TEXT("%s Speed=%f"), *Piece, Value);
		// Run as a hold, so that the AXIS command multiplies by the frame time, which ReadInput
		// later divides out.
		CurrentAction = IST_Hold;
		CurrentDelta = Delta;
		ExecInputCommands(*Line, *GLog);
		CurrentDelta = 0.f;
		CurrentAction = IST_None;
	}
	unguard;
}

void UInput::ReadInput(FLOAT DeltaSeconds, FOutputDevice& /*Ar*/)
{
	guard(UInput::ReadInput);
	if (!GIsRunning || !Viewport || !Viewport->Actor)
		return;
	APlayerController* Controller = Viewport->Actor;
	FInputVarCache Vars(Controller->GetClass());
	// A delta of exactly -1 skips the held keys; the scale below is then 0, which clears the axes.
	if (DeltaSeconds != -1.f)
		for (INT i = 0; i < IK_MAX; i++)
			if (KeyDownStates[i])
				Process(*GLog, EInputKey(i), IST_Hold, DeltaSeconds);
	// A frame of no time scales by nothing (20 / 0 would make the axes
	// non-finite).
	const FLOAT Scale = DeltaSeconds > 0.f ? 20.f / DeltaSeconds : 0.f;
	// Turns the sums gathered since the last frame into rates. A key held with Speed 3 for 0.02
	// seconds adds 0.06, and 20 / 0.02 = 1000 makes that 60, the same at any frame rate. The
	// values are scaled in place and a normal frame does not clear them here, so a second pass
	// over the same sums would scale them twice.
	for (INT i = 0; i < Vars.Num(); i++)
		if (Vars(i)->GetClass() == UFloatProperty::StaticClass())
			*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(Controller) + Vars(i)->Offset) *= Scale;
	unguard;
}
