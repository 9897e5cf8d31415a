// Per-class configuration: which ini file, section and keys hold an
// object's configuration properties, and loading, saving, clearing and
// resetting them.
#include "ZrConfig.h"

#include "ZrConfigCache.h"
#include "ZrConfigCacheIni.h"
#include "ZrChar.h"
#include "ZrCoreClasses.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"

// Moves configuration properties between objects and ini sections held in GConfig, and does
// nothing while GConfig is null. Saving, clearing and resetting edit the cache first, flush it
// when lines changed, and then reload through LoadConfig, so class defaults and live objects
// follow the ini text. LoadConfigInternal does the loading by calling itself for base classes,
// child class defaults and instances, with one FConfigLoad describing the outermost request. File
// and section names come from shared helpers. The object flags RF_CmdMarked and RF_ConfigPending
// trace whether each object in such a chain was reached.
UBOOL GDemoPlayback = 0;
UBOOL GIsZRC = 0;

namespace
{
enum
{
	// Longest section name, in characters (the terminator not counted).
	MAX_SECTION_CHARS = 127,
	// Highest element index a default text may give a dynamic array: the
	// text comes from package data, and an index is memory.
	MAX_DEFAULT_ARRAY_INDEX = 16383,
};

// Everything a load needs to know about its outermost call.
struct FConfigLoad
{
	// Stays the same through nested calls, so a level working on another class can tell that it
	// was not the one asked for and limits itself to shared global properties.
	UClass* OrigClass;
	UBOOL RestoreDefaults;
	UBOOL Notify;
	// Null loads every configuration property; otherwise all others are skipped, at every level of
	// the call.
	UProperty* Property;
};

UArrayProperty* AsArray(UProperty* P)
{
	return P->IsA(UArrayProperty::StaticClass()) ? static_cast<UArrayProperty*>(P) : nullptr;
}

UBOOL IsMap(UProperty* P)
{
	return P->IsA(UMapProperty::StaticClass());
}

FArray& ArrayAt(BYTE* Data)
{
	return *reinterpret_cast<FArray*>(Data);
}

// Empties a dynamic array, freeing what its elements own.
void EmptyArray(UArrayProperty* P, BYTE* Data)
{
	P->ClearValue(Data);
}

// Count zero-filled elements after emptying.
BYTE* ResizeArray(UArrayProperty* P, BYTE* Data, INT Count)
{
	// The old elements go first because their strings or nested arrays would leak if the storage
	// were simply resized. New elements are zeroed because the callers import text over them, and
	// an import must not find leftover bytes. A Count of 0 leaves the array empty. P->Inner must
	// not be null.
	EmptyArray(P, Data);
	FArray& Array = ArrayAt(Data);
	const INT Size = P->Inner->ElementSize;
	if (Count > 0)
	{
		Array.Add(Count, Size);
		appMemzero(Array.GetData(), static_cast<SIZE_T>(Count) * Size);
	}
	return static_cast<BYTE*>(Array.GetData());
}

UBOOL IsPerObject(UObject* Obj, UClass* Class)
{
	// The class flag alone is not enough: an object without a slot in the object table (index
	// INDEX_NONE) falls back to the section and file of its class.
	return (Class->ClassFlags & CLASS_PerObjectConfig) && Obj->GetIndex() != INDEX_NONE;
}

// The configuration file of an object: the name from its outers for an
// object configured one by one, else the class's configuration name. False
// (with a warning) when the name could leave the configuration folders.
UBOOL ConfigFileFor(UObject* Obj, UClass* Class, UBOOL PerObject, FString& Result)
{
	UObject* Outer = Obj->GetOuter();
	if (PerObject && Outer && Outer != UObject::GetTransientPackage())
	{
		// Normally the direct outer names the file. When the class may live within any UObject and
		// the outer has an outer itself, the name is taken one level higher. An object in the
		// transient package, or with no outer, uses the class's configuration name instead.
		if (Class->ClassWithin == UObject::StaticClass() && Outer->GetOuter())
			Result = Outer->GetOuter()->GetName();
		else
			Result = Outer->GetName();
	}
	else
	{
		Result = *Class->ClassConfigName;
	}
	if (!appIsPlainConfigName(*Result))
	{
		GLog->Logf(NAME_Warning, TEXT("Configuration name '%s' of %s refused: not a plain file name"), *Result,
		           *Obj->GetFullName());
		return 0;
	}
	return 1;
}

void CutSection(FString& Section)
{
	if (Section.Len() > MAX_SECTION_CHARS)
		Section = Section.Left(MAX_SECTION_CHARS);
}

// The section of an object configured one by one: its name, and for a
// script class a blank and the class name.
FString PerObjectSection(UObject* Obj, UClass* Class)
{
	FString Section(Obj->GetName());
	if (!(Class->GetFlags() & RF_Native))
	{
		Section += TEXT(" ");
		Section += Class->GetName();
	}
	CutSection(Section);
	return Section;
}

// A per-object section takes precedence over everything else, global properties included.
// Otherwise a global property lives in the section of the class that declares it, so all
// subclasses share one value: for a global declared in A, an object of subclass B reads and writes
// [path of A], while B's ordinary properties use [path of B].
FString SectionFor(UObject* Obj, UClass* Class, UProperty* P, UBOOL PerObject)
{
	if (PerObject)
		return PerObjectSection(Obj, Class);
	UClass* SectionClass = (P && (P->PropertyFlags & CPF_GlobalConfig)) ? P->GetOwnerClass() : Class;
	FString Section = (SectionClass ? SectionClass : Class)->GetPathName();
	CutSection(Section);
	return Section;
}

FString ElementKey(UProperty* P, INT i)
{
	// Element 2 of a fixed array gets the ini key "Name[2]". Default text writes the same element
	// as "Name(2)=", so the two forms are not interchangeable.
	return P->ArrayDim == 1 ? FString(P->GetName()) : FString::Printf(TEXT("%s[%i]"), P->GetName(), i);
}

// The classes whose default text a property's default comes from: the
// owner alone for a global property, else Class up to the owner.
void DefaultTextClasses(UClass* Class, UProperty* P, TArray<UClass*>& Out)
{
	UClass* Owner = P->GetOwnerClass();
	if (P->PropertyFlags & CPF_GlobalConfig)
	{
		if (Owner)
			Out.AddItem(Owner);
		return;
	}
	// The order matters: the most derived class comes first, and both users of this list keep the
	// first match they find. The walk stops at the owner because no class above it has the
	// property.
	for (UClass* C = Class; C; C = C->GetSuperClass())
	{
		Out.AddItem(C);
		if (C == Owner)
			break;
	}
}

UBOOL FindDefaultText(UClass* Class, UProperty* P, const TCHAR* SearchKey, FString& Value)
{
	TArray<UClass*> Classes;
	DefaultTextClasses(Class, P, Classes);
	for (INT c = 0; c < Classes.Num(); c++)
		if (Classes(c)->DefaultPropText.Len() && Parse(*Classes(c)->DefaultPropText, SearchKey, Value, TEXT(",() ")))
			return 1;
	return 0;
}

// The default elements of a dynamic array: index to text, the most derived
// class winning per index.
void CollectDefaultElements(UClass* Class, UProperty* P, TArray<FString>& Texts, TArray<BYTE>& Has)
{
	TArray<UClass*> Classes;
	DefaultTextClasses(Class, P, Classes);
	const FString Match = FString::Printf(TEXT("%s("), P->GetName());
	for (INT c = 0; c < Classes.Num(); c++)
	{
		// If Rest comes back as "3)=Foo", Close is 1, the index parses as 3 and the text after '='
		// is "Foo". Without a closing bracket the element counts as index 0. Negative or too large
		// indices are dropped before they can size the arrays.
		const TCHAR* Str = *Classes(c)->DefaultPropText;
		FString Line;
		while (ParseLine(&Str, Line, 1))
		{
			FString Rest;
			if (!Parse(*Line, *Match, Rest, TEXT(",() ")))
				continue;
			const INT Close = Rest.InStr(TEXT(")"));
			const INT Index = Close >= 0 ? appAtoi(*Rest) : 0;
			if (Index < 0 || Index > MAX_DEFAULT_ARRAY_INDEX)
				continue;
			const INT Equals = Rest.InStr(TEXT("="));
			const FString Text = Equals >= 0 ? Rest.Mid(Equals + 1) : Rest;
			// Texts and Has grow together, so one index serves both. Has is needed because an
			// empty text can be a real default, which must still win over a base class's text,
			// while a gap must not.
			while (Texts.Num() <= Index)
			{
				new (Texts) FString();
				Has.AddItem(0);
			}
			if (!Has(Index))
			{
				// The first text seen for an index stays. Classes arrive most derived first, so a
				// base class only fills indices its subclasses left open.
				Texts(Index) = Text;
				Has(Index) = 1;
			}
		}
	}
}

void FillFromDefaults(UArrayProperty* P, BYTE* Data, const TArray<FString>& Texts, const TArray<BYTE>& Has)
{
	EmptyArray(P, Data);
	// The length follows the highest index given, not the number of texts: defaults for 0 and 3
	// make four elements, with 1 and 2 left zeroed. With no defaults at all the array ends up
	// empty.
	INT Highest = INDEX_NONE;
	for (INT i = 0; i < Has.Num(); i++)
		if (Has(i))
			Highest = i;
	if (Highest == INDEX_NONE)
		return;
	BYTE* Elements = ResizeArray(P, Data, Highest + 1);
	const INT Size = P->Inner->ElementSize;
	for (INT i = Highest; i >= 0; i--)
		if (Has(i))
			P->Inner->ImportText(*Texts(i), Elements + i * Size, 0);
}

void LoadDynamicArray(UArrayProperty* P, BYTE* Data, UClass* Class, const FConfigLoad& Load, const FString& Section,
                      const TCHAR* File)
{
	if (!P->Inner || P->Inner->ElementSize <= 0)
		return;
	TArray<FString> Texts;
	TArray<BYTE> Has;
	if (Load.RestoreDefaults)
		CollectDefaultElements(Class, P, Texts, Has);
	FConfigSection* Sec = GConfig->GetSectionPrivate(*Section, 0, 1, File);
	// When defaults are being restored for a class other than the one asked for, the ini lines are
	// ignored and only default text counts. Without RestoreDefaults, a missing section leaves the
	// array as it was.
	if (!Sec || (Load.RestoreDefaults && Class != Load.OrigClass))
	{
		if (Load.RestoreDefaults)
			FillFromDefaults(P, Data, Texts, Has);
		return;
	}
	// The key's lines in file order.
	TArray<const FString*> Values;
	// Values points into the section's own pairs, so no key may be added to or removed from the
	// section until the import below is done.
	const auto& Pairs = Sec->GetPairs();
	for (INT i = 0; i < Pairs.Num(); i++)
		if (Pairs(i).Key == P->GetName())
			Values.AddItem(&Pairs(i).Value);
	if (Values.Num())
	{
		// The ini lines replace the whole array rather than merging with it: three lines with this
		// key give exactly three elements, in file order.
		BYTE* Elements = ResizeArray(P, Data, Values.Num());
		const INT Size = P->Inner->ElementSize;
		for (INT k = Values.Num() - 1; k >= 0; k--)
			P->Inner->ImportText(**Values(k), Elements + k * Size, 0);
	}
	else if (Load.RestoreDefaults)
	{
		FillFromDefaults(P, Data, Texts, Has);
	}
}

// The end of a call made on behalf of a traced object: the callee is
// reported when it was not reached, and unmarked.
struct FTrace
{
	UObject* Caller;
	UClass* Class;
	UBOOL Active;

	void After(const TCHAR* Text, UObject* Callee) const
	{
		if (!Active)
			return;
		// The callee clears RF_ConfigPending once it gets as far as loading, or on leaving because
		// the class or property does not apply. If the flag is still set here, it returned some
		// other way without loading.
		if (Callee->GetFlags() & RF_ConfigPending)
			GLog->Logf(NAME_DevSave, TEXT("(%s) %s %s %s"), Class->GetName(), *Caller->GetFullName(), Text,
			           *Callee->GetFullName());
		// Both marks come off so that a later, unrelated load of the same object is not traced.
		Callee->ClearFlags(RF_CmdMarked | RF_ConfigPending);
	}
};

// Picks one of three ways to spread the load before loading Obj itself. Propagate climbs to the
// topmost configured base class first; Iterate then visits the defaults of every class below Class
// and returns; Notify reloads the other live objects and then falls through to Obj. Iterate hands
// Notify on, so a full sweep runs from classes to their defaults and from those to their
// instances. Nested calls get no file name and work it out from their own object.
void LoadConfigInternal(UObject* Obj, UBOOL Propagate, UClass* Class, const TCHAR* Filename, const FConfigLoad& Load,
                        UBOOL Iterate, UBOOL Notify)
{
	guard(LoadConfigInternal);
	const UBOOL Traced = (Obj->GetFlags() & RF_CmdMarked) != 0;
	if (!(Class->ClassFlags & CLASS_Config))
	{
		if (Traced)
			Obj->ClearFlags(RF_ConfigPending);
		return;
	}
	UClass* Super = Class->GetSuperClass();
	const UBOOL SuperConfig = Super && (Super->ClassFlags & CLASS_Config);
	const FTrace Trace{Obj, Class, Traced};
	if (SuperConfig && Propagate)
	{
		if (Traced)
			GLog->Logf(NAME_DevSave,
			           TEXT("(%s) %s propagating call to LoadConfig() updwards to %s  Iterate:%i Notify:%i"),
			           Class->GetName(), *Obj->GetFullName(), Super->GetName(), Iterate, Notify);
		if (Traced)
			Obj->SetFlags(RF_CmdMarked | RF_ConfigPending);
		LoadConfigInternal(Obj, 1, Super, nullptr, Load, Iterate, Notify);
		Trace.After(TEXT("PARENT CLASS DIDN'T LOAD CONFIGURATION"), Obj);
		// The sweep has already been run from the topmost configured base, so repeating it at each
		// level on the way back down would load the same objects again.
		if (Iterate || Notify)
			return;
	}
	else if (Iterate)
	{
		if (Traced && SuperConfig)
			GLog->Logf(NAME_DevSave, TEXT("(%s) %s Iterating LoadConfig() to all child classes"), Class->GetName(),
			           *Obj->GetFullName());
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		{
			UClass* C = Cast<UClass>(UObject::GetIndexedObject(i));
			// Only classes whose defaults buffer has the full property size can be loaded into.
			// The separate test for zero is needed because an empty buffer would match a property
			// size of zero.
			if (!C || !C->IsChildOf(Class) || C->Defaults.Num() != C->GetPropertiesSize() || !C->Defaults.Num())
				continue;
			UObject* Defaults = C->GetDefaultObject();
			if (Traced)
				GLog->Logf(NAME_DevSave, TEXT("(%s) %s calling LoadConfig() on %s as part of iteration Notify:%i"),
				           Class->GetName(), *Obj->GetFullName(), *Defaults->GetFullName(), Notify);
			// The marks must be set before the call, since the callee decides from RF_CmdMarked at
			// its start whether it is traced.
			if (Traced)
				Defaults->SetFlags(RF_CmdMarked | RF_ConfigPending);
			LoadConfigInternal(Defaults, 0, C, nullptr, Load, 0, Notify);
			Trace.After(SuperConfig ? TEXT("HAD PARENTCLASS ... CLASS DIDN'T LOAD CONFIGURATION")
			                        : TEXT("CLASS DIDN'T LOAD CONFIGURATION"),
			            Defaults);
		}
		return;
	}
	else if (Notify)
	{
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		{
			UObject* O = UObject::GetIndexedObject(i);
			if (!O || O == Obj || !O->GetClass())
				continue;
			// With a configured base class, instances of subclasses are included; without one,
			// only objects of exactly this class are. Obj is left out above because it loads
			// itself further down.
			if (SuperConfig ? !O->IsA(Class) : O->GetClass() != Class)
				continue;
			if (Traced && SuperConfig)
				GLog->Logf(NAME_DevSave, TEXT("(%s) %s calling LoadConfig() on %s as part of notification"),
				           Class->GetName(), *Obj->GetFullName(), *O->GetFullName());
			else if (Traced)
				GLog->Logf(NAME_DevSave, TEXT("(%s) %s calling LoadConfig() on %s as part of notification (no parent)"),
				           Class->GetName(), *Obj->GetFullName(), *O->GetFullName());
			if (Traced)
				O->SetFlags(RF_CmdMarked | RF_ConfigPending);
			// Propagate, Iterate and Notify are all off, so the recursion ends here and the object
			// loads only for its own class. PostEditChange comes afterwards so that the object
			// reacts to the new values.
			LoadConfigInternal(O, 0, O->GetClass(), nullptr, Load, 0, 0);
			Trace.After(SuperConfig ? TEXT("HAD PARENT....OBJECT DIDN'T LOAD CONFIGURATION")
			                        : TEXT("OBJECT DIDN'T LOAD CONFIGURATION"),
			            O);
			O->PostEditChange();
		}
	}

	if (Load.Property)
	{
		UClass* Owner = Load.Property->GetOwnerClass();
		if (!Owner || !Class->IsChildOf(Owner))
		{
			// A class that does not have the requested property has nothing to load, so the
			// pending mark is cleared to keep the caller's trace from reporting it.
			if (Traced)
				Obj->ClearFlags(RF_ConfigPending);
			return;
		}
	}

	if (Traced)
	{
		if (!(Obj->GetFlags() & RF_ConfigPending))
			GLog->Logf(NAME_DevSave, TEXT("(%s) I CALLED LOADCONFIG TWICE %s"), Class->GetName(), *Obj->GetFullName());
		Obj->ClearFlags(RF_ConfigPending);
	}

	const UBOOL PerObject = IsPerObject(Obj, Class);
	FString File;
	if (Filename)
		File = Filename;
	else if (!ConfigFileFor(Obj, Class, PerObject, File))
		return;
	if (Load.Property)
		GLog->Logf(NAME_DevSave, TEXT("(%s) '%s' loading configuration for property '%s' from %s"), Class->GetName(),
		           Obj->GetName(), Load.Property->GetName(), *File);
	else
		GLog->Logf(NAME_DevSave, TEXT("(%s) '%s' loading configuration from %s"), Class->GetName(), Obj->GetName(),
		           *File);

	BYTE* Data = reinterpret_cast<BYTE*>(Obj);
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Class); It; ++It)
	{
		UProperty* P = *It;
		if (!(P->PropertyFlags & CPF_Config) || (Load.Property && P != Load.Property))
			continue;
		// Away from the class asked for, only global properties that this class also has are
		// loaded, as their section is shared. Loading A and reaching the defaults of subclass B
		// refreshes a global declared in A or above, but leaves B's ordinary properties and B's
		// own globals alone.
		if (Class != Load.OrigClass)
		{
			UClass* Owner = P->GetOwnerClass();
			if (!(P->PropertyFlags & CPF_GlobalConfig) || !Owner || !Load.OrigClass ||
			    !Load.OrigClass->IsChildOf(Owner))
				continue;
		}
		const FString Section = SectionFor(Obj, Class, P, PerObject);
		GLog->Logf(NAME_DevSave, TEXT("   Loading value for %s from [%s]"), P->GetName(), *Section);
		if (UArrayProperty* Array = AsArray(P))
		{
			LoadDynamicArray(Array, P->ElementAddress(Data), Class, Load, Section, *File);
			continue;
		}
		// Maps have no ini form here: SaveConfig removes their key and writes no value, so a load
		// leaves them untouched.
		if (IsMap(P))
			continue;
		for (INT i = 0; i < P->ArrayDim; i++)
		{
			BYTE* Element = P->ElementAddress(Data, i);
			const FString Key = ElementKey(P, i);
			FString Value;
			// An ini value wins when there is one. Without RestoreDefaults a missing key keeps the
			// current value. With it, the element is cleared and then filled from default text, so
			// a property that has no default text ends up cleared rather than stale.
			if ((!Load.RestoreDefaults || Class == Load.OrigClass) && GConfig->GetString(*Section, *Key, Value, *File))
			{
				P->ImportText(*Value, Element, 0);
			}
			else if (Load.RestoreDefaults)
			{
				P->ClearValue(Element);
				const FString SearchKey = P->ArrayDim == 1 ? FString::Printf(TEXT("%s="), P->GetName())
				                                           : FString::Printf(TEXT("%s(%i)="), P->GetName(), i);
				if (FindDefaultText(Class, P, *SearchKey, Value))
					P->ImportText(*Value, Element, 0);
			}
		}
	}
	unguard;
}

// A key belongs to a property of Len characters: the name, then nothing or
// one of '(', '[', '='.
UBOOL KeyMatches(const FString& Key, const TCHAR* Name)
{
	const INT Len = appStrlen(Name);
	// The length test also makes the read at Len valid: it lands on a character of the key or on
	// its terminator. For the name "Speed", the keys "Speed" and "Speed[2]" match, while
	// "SpeedMax" fails on the 'M'.
	if (Key.Len() < Len || appStrnicmp(*Key, Name, Len) != 0)
		return 0;
	const TCHAR Next = (*Key)[Len];
	return Next == 0 || Next == '(' || Next == '[' || Next == '=';
}

// The distinct keys of a section, in line order.
void DistinctKeys(const FConfigSection& Sec, TArray<FString>& Keys)
{
	const auto& Pairs = Sec.GetPairs();
	for (INT i = 0; i < Pairs.Num(); i++)
	{
		INT k = 0;
		for (; k < Keys.Num(); k++)
			if (Keys(k) == Pairs(i).Key)
				break;
		// The keys are copied, not referenced, because callers remove lines from a section while
		// walking this list.
		if (k == Keys.Num())
			new (Keys) FString(Pairs(i).Key);
	}
}
} // namespace

/*-----------------------------------------------------------------------------
    Names and default text.
-----------------------------------------------------------------------------*/

UBOOL appIsPlainConfigName(const TCHAR* Name, UBOOL IniOnly)
{
	// Rejecting a leading dot rules out "..", hidden names and a bare ".ini" in one test.
	if (!Name || !*Name || *Name == '.')
		return 0;
	const INT Len = appStrlen(Name);
	if (Len > 63)
		return 0;
	INT Dots = 0, LastDot = INDEX_NONE;
	for (INT i = 0; i < Len; i++)
	{
		const TCHAR C = Name[i];
		if (C < 32 || C == '/' || C == '\\' || C == ':' || C == '*' || C == '?' || C == '"' || C == '<' || C == '>' ||
		    C == '|')
			return 0;
		if (C == '.')
		{
			Dots++;
			LastDot = i;
		}
	}
	if (Dots == 0)
		return 1;
	// "User" passes either way, "User.ini" passes only with IniOnly, and "User.ini.bak" fails
	// because of its second dot. The extension is compared without regard to case.
	return IniOnly && Dots == 1 && appStricmp(Name + LastDot, TEXT(".ini")) == 0 && LastDot > 0;
}

// Takes a snapshot of the class defaults as text, which later restores read back through
// FindDefaultText and CollectDefaultElements. It has to be taken before ini values are loaded into
// the defaults, or a restore would bring those values back instead. The superclass's data is
// passed along only when its buffer has the full size.
void appFillDefaultPropText(UClass* Class)
{
	guard(appFillDefaultPropText);
	if (!Class || Class->Defaults.Num() != Class->GetPropertiesSize() || !Class->Defaults.Num())
		return;
	UClass* Super = Class->GetSuperClass();
	BYTE* SuperData = Super && Super->Defaults.Num() && Super->Defaults.Num() == Super->GetPropertiesSize()
	                      ? Super->Defaults.GetData()
	                      : nullptr;
	FStringOutputDevice Text;
	UObject::ExportProperties(Text, Class, Class->Defaults.GetData(), -1, SuperData ? Super : nullptr, SuperData);
	Class->DefaultPropText = Text;
	unguard;
}

/*-----------------------------------------------------------------------------
    Loading and saving.
-----------------------------------------------------------------------------*/

void UObject::LoadConfig(UBOOL Propagate, UClass* InClass, const TCHAR* Filename, UBOOL RestoreDefaults, UBOOL Iterate,
                         UBOOL Notify, UProperty* Property)
{
	guard(UObject::LoadConfig);
	if (!GConfig)
		return;
	UClass* LoadClass = InClass ? InClass : GetClass();
	if (!LoadClass)
		return;
	// The outermost call's class travels with the call: a nested load (from
	// a PostEditChange, say) has its own.
	const FConfigLoad Load{LoadClass, RestoreDefaults, Notify, Property};
	LoadConfigInternal(this, Propagate, LoadClass, Filename, Load, Iterate, Notify);
	unguard;
}

// Writes every property that has all the bits in Flags, so Flags of 0 selects all properties.
// Values go to the cache section by section, are flushed once, and are then loaded back into the
// class defaults.
void UObject::SaveConfig(DWORD Flags, const TCHAR* InFilename)
{
	guard(UObject::SaveConfig);
	if (!GConfig || !GetClass())
		return;
	UClass* ObjClass = GetClass();
	const UBOOL PerObject = IsPerObject(this, ObjClass);
	FString File;
	if (InFilename)
		File = InFilename;
	else if (!ConfigFileFor(this, ObjClass, PerObject, File))
		return;
	if (GDemoPlayback)
		return;
	GLog->Logf(NAME_DevSave, TEXT("Saving %s configuration to %s"), PerObject ? GetName() : *ObjClass->GetPathName(),
	           *File);

	// These steer the reload at the end. A saved global must reach the child classes that share
	// its section, so SavedGlobal turns on Iterate. If a base class declares it, sibling classes
	// read it too, so GlobalElsewhere also makes the load start from the topmost configured base.
	UBOOL SavedGlobal = 0, GlobalElsewhere = 0;
	BYTE* Data = reinterpret_cast<BYTE*>(this);
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(ObjClass); It; ++It)
	{
		UProperty* P = *It;
		if ((P->PropertyFlags & Flags) != Flags)
			continue;
		if (P->PropertyFlags & CPF_GlobalConfig)
		{
			SavedGlobal = 1;
			if (P->GetOwnerClass() != ObjClass)
				GlobalElsewhere = 1;
		}
		const FString Section = SectionFor(this, ObjClass, P, PerObject);
		UArrayProperty* Array = AsArray(P);
		if (Array || IsMap(P))
		{
			// The section is created if needed. Old lines for the key go before new ones are
			// added, since each element is a line of its own: an array shrunk from three elements
			// to one would otherwise keep stale lines and load them again.
			FConfigSection* Sec = GConfig->GetSectionPrivate(*Section, 1, 0, *File);
			check(Sec);
			Sec->Remove(P->GetName());
			if (!Array || !Array->Inner)
				continue;
			const FArray& Elements = ArrayAt(P->ElementAddress(Data));
			const INT Size = Array->Inner->ElementSize;
			for (INT i = 0; i < Elements.Num(); i++)
			{
				const BYTE* Element = static_cast<const BYTE*>(Elements.GetData()) + i * Size;
				FString Value;
				Array->Inner->ExportTextItem(Value, Element, Element, 0);
				Sec->Add(P->GetName(), *Value);
			}
			continue;
		}
		for (INT i = 0; i < P->ArrayDim; i++)
		{
			FString Value;
			P->ExportText(i, Value, Data, Data, 0);
			GConfig->SetString(*Section, *ElementKey(P, i), *Value, *File, 1);
		}
	}
	GConfig->Flush(0);
	// The class defaults see the saved values at once.
	if (ObjClass->Defaults.Num() && ObjClass->Defaults.Num() == ObjClass->GetPropertiesSize())
		ObjClass->GetDefaultObject()->LoadConfig(GlobalElsewhere, nullptr, *File, 0, SavedGlobal, 0, nullptr);
	unguard;
}

void UObject::GlobalSetProperty(const TCHAR* Value, UClass* InClass, UProperty* Property, INT Offset, UBOOL Immediate)
{
	guard(UObject::GlobalSetProperty);
	// Offset is a byte offset into the object, so the whole element must fit within the class's
	// properties; the same offset is used for the instances and for the defaults.
	if (!Value || !InClass || !Property || Offset < 0 || Offset + Property->ElementSize > InClass->GetPropertiesSize())
		return;
	// Without Immediate, no instance is written directly here; the value goes to the class
	// defaults and the ini file.
	if (Immediate)
	{
		for (INT i = 0; i < GetObjectTableSize(); i++)
		{
			UObject* O = GetIndexedObject(i);
			if (O && O->IsA(InClass))
			{
				Property->ImportText(Value, reinterpret_cast<BYTE*>(O) + Offset, PORT_Localized);
				O->PostEditChange();
			}
		}
	}
	// The default must change before the save, because SaveConfig writes what the default object
	// holds. It writes all the class's CPF_Config properties, not just this one.
	Property->ImportText(Value, InClass->GetDefaults() + Offset, PORT_Localized);
	InClass->GetDefaultObject()->SaveConfig(CPF_Config, nullptr);
	unguard;
}

/*-----------------------------------------------------------------------------
    Clearing and resetting.
-----------------------------------------------------------------------------*/

void UObject::ClearConfig(UClass* InClass, const TCHAR* PropertyName)
{
	guard(UObject::ClearConfig);
	if (!GConfig)
		return;
	UClass* ClearClass = InClass ? InClass : GetClass();
	if (!ClearClass)
		return;
	const UBOOL PerObject = (ClearClass->ClassFlags & CLASS_PerObjectConfig) != 0;
	FString Name;
	if (!ConfigFileFor(this, ClearClass, PerObject, Name))
		return;
	const FString File = appIniFilename(*Name);
	const UBOOL HasName = PropertyName && *PropertyName;
	UProperty* Property = nullptr;
	if (HasName)
	{
		// An unknown name is only logged. Clearing goes on by key text in the section of
		// ClearClass, and with Property null the reload below covers all properties.
		Property = FindField<UProperty>(ClearClass, PropertyName);
		if (!Property)
			GLog->Logf(
			    NAME_DevSave,
			    TEXT("No property named '%s' found in %s while attempting to clear configuration (native only?)"),
			    PropertyName, ClearClass->GetName());
	}
	FString Section;
	if (PerObject)
		Section = PerObjectSection(this, ClearClass);
	else
		Section = SectionFor(this, ClearClass, Property, 0);

	if (HasName)
	{
		GLog->Logf(NAME_DevSave, TEXT("Clearing configuration for property '%s' in %s from %s"), PropertyName, *Section,
		           *File);
		if (FConfigSection* Sec = GConfig->GetSectionPrivate(*Section, 0, 0, *File))
		{
			TArray<FString> Keys;
			DistinctKeys(*Sec, Keys);
			INT Removed = 0;
			// Matching by KeyMatches catches the plain key and every "Name[i]" form, so all
			// elements of a fixed array are cleared together.
			for (INT k = 0; k < Keys.Num(); k++)
				if (KeyMatches(Keys(k), PropertyName))
					Removed += Sec->MultiRemove(Keys(k));
			if (Removed)
				GConfig->Flush(0);
		}
	}
	else
	{
		GLog->Logf(NAME_DevSave, TEXT("Clearing configuration for %s from %s"), *Section, *File);
		GConfig->EmptySection(*Section, *File);
	}

	// An instance configured one by one reloads itself; everything else
	// reloads the class defaults and, through them, the instances.
	const UBOOL OwnSection = PerObject && GetIndex() != INDEX_NONE;
	// The object marks itself so that the load is traced. RestoreDefaults is on in the call below
	// because a plain load would leave properties without a key at their old values; this way the
	// removed keys fall back to the class default text.
	SetFlags(RF_CmdMarked | RF_ConfigPending);
	LoadConfig(0, nullptr, *File, 1, !OwnSection, !PerObject, Property);
	if (GetFlags() & RF_ConfigPending)
		GLog->Logf(NAME_DevSave, TEXT("CLEAR:: I DIDN'T LOAD CONFIGURATION %s"), *GetFullName());
	ClearFlags(RF_CmdMarked | RF_ConfigPending);
	unguard;
}

// Copies lines from a default ini file over the live one, then reloads the class defaults and
// instances. This works only for classes configured in System or User. Per-object classes, other
// configuration names, and cases where the default file has nothing to copy go to ClearConfig,
// which falls back on the default text instead. InClass must not be null.
void UObject::ResetConfig(UClass* InClass, const TCHAR* PropertyName)
{
	guard(UObject::ResetConfig);
	check(InClass != nullptr);
	if (!GConfig)
		return;
	UObject* Defaults = InClass->GetDefaultObject();
	if (InClass->ClassFlags & CLASS_PerObjectConfig)
	{
		Defaults->ClearConfig(InClass, PropertyName);
		return;
	}
	const TCHAR* DefaultFile;
	const TCHAR* Target;
	if (InClass->ClassConfigName == NAME_System)
	{
		DefaultFile = TEXT("Default.ini");
		Target = TEXT("System");
	}
	else if (InClass->ClassConfigName == NAME_User)
	{
		DefaultFile = TEXT("DefUser.ini");
		Target = TEXT("User");
	}
	else
	{
		Defaults->ClearConfig(InClass, PropertyName);
		return;
	}

	const UBOOL HasName = PropertyName && *PropertyName;
	FString Section = InClass->GetPathName();
	UProperty* Property = nullptr;
	if (!HasName)
	{
		GLog->Logf(NAME_DevSave, TEXT("Resetting %s configuration from %s"), *Section, DefaultFile);
	}
	else
	{
		Property = FindField<UProperty>(InClass, PropertyName);
		if (!Property)
			GLog->Logf(
			    NAME_DevSave,
			    TEXT("No property named '%s' found in %s while attempting to reset configuration (native only?)"),
			    PropertyName, InClass->GetName());
		else if ((Property->PropertyFlags & CPF_GlobalConfig) && Property->GetOwnerClass())
			Section = Property->GetOwnerClass()->GetPathName();
		GLog->Logf(NAME_DevSave, TEXT("Resetting configuration for property '%s' in %s from %s"), PropertyName,
		           *Section, DefaultFile);
	}
	CutSection(Section);

	FConfigSection* DefaultSec = GConfig->GetSectionPrivate(*Section, 0, 1, DefaultFile);
	if (!DefaultSec)
	{
		Defaults->ClearConfig(InClass, PropertyName);
		return;
	}
	// Copied first: the target may live in the same cache table and move it.
	const FConfigSection Source = *DefaultSec;
	// The target section is created only when there are lines to copy, so an empty source adds no
	// empty section.
	FConfigSection* TargetSec = GConfig->GetSectionPrivate(*Section, Source.Num() > 0, 0, Target);
	// A reset of the whole class counts as done even if nothing is copied. A named reset counts
	// only once a matching key is found; otherwise the code below clears the property instead.
	UBOOL Reset = !HasName;
	if (TargetSec)
	{
		TArray<FString> Keys;
		DistinctKeys(Source, Keys);
		const auto& Pairs = Source.GetPairs();
		for (INT k = 0; k < Keys.Num(); k++)
		{
			if (HasName && !KeyMatches(Keys(k), PropertyName))
				continue;
			Reset = 1;
			// All old lines of the key go before the source lines are added in their order, which
			// keeps array elements in sequence. Keys that exist only in the target are not
			// touched, even in a reset of the whole class.
			TargetSec->MultiRemove(Keys(k));
			for (INT i = 0; i < Pairs.Num(); i++)
				if (Pairs(i).Key == Keys(k))
					TargetSec->Add(*Pairs(i).Key, *Pairs(i).Value);
		}
	}
	if (!Reset)
	{
		Defaults->ClearConfig(InClass, PropertyName);
		return;
	}
	GConfig->Flush(0);
	Defaults->SetFlags(RF_CmdMarked | RF_ConfigPending);
	// RestoreDefaults is off because the values now come from the copied ini lines. Iterate and
	// Notify are on, so the defaults of child classes and live instances are visited too.
	Defaults->LoadConfig(0, nullptr, Target, 0, 1, 1, Property);
	if (Defaults->GetFlags() & RF_ConfigPending)
		GLog->Logf(NAME_DevSave, TEXT("RESET:: CLASS DIDN'T LOAD CONFIGURATION %s"), *Defaults->GetFullName());
	Defaults->ClearFlags(RF_CmdMarked | RF_ConfigPending);
	unguard;
}
