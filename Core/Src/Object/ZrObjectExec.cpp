// The object system's console commands (UObject::StaticExec), console calls
// of script functions (UObject::ScriptConsoleExec) and the script profile.
#include "ZrConfigCache.h"
#include "ZrConfigCacheIni.h"
#include "ZrMalloc.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrCoreInit.h"
#include "ZrLaunchGlobals.h"
#include "ZrLinker.h"
#include "ZrLocalize.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrObjectRefs.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrPlatform.h"
#include "ZrProp.h"
#include "ZrSort.h"

#include <cstddef>

namespace
{
enum
{
	EXEC_TOKEN_CHARS = 256,     // a command token, at most 255 characters
	GET_VALUE_CHARS = 256,      // GET's value buffer
	GETALL_VALUE_CHARS = 65536, // GETALL's value buffer
	DUMP_BUFFER_CHARS = 262144, // OBJ DUMP's text buffer
	DUMP_VALUE_CHARS = 960,     // OBJ DUMP prints at most this much of a value
	DUMP_LIST_CHARS = 1024,     // HIDE= and SHOW= values
	CONSOLE_NAME_CHARS = 64,    // the function name of a console call
	EXCLUDE_SLOTS = 16,         // EXCLUDE0= .. EXCLUDE15=
};

// Keeps at most Chars - 1 characters of Text (what fits a buffer of Chars).
void CutToBuffer(FString& Text, INT Chars)
{
	if (Text.Len() > Chars - 1)
		Text = Text.Left(Chars - 1);
}

UBOOL NextToken(const TCHAR*& Str, TCHAR (&Token)[EXEC_TOKEN_CHARS])
{
	return ParseToken(Str, Token, EXEC_TOKEN_CHARS, 1);
}

UClass* FindClassAnywhere(const TCHAR* Name)
{
	return FindObject<UClass>(ANY_PACKAGE, Name);
}

// The property element block of Data (of Size bytes) holds the property.
UBOOL PropertyFits(const UProperty* Property, INT Size)
{
	return Property->Offset >= 0 && Property->Offset + Property->GetSize() <= Size;
}

// A property the console must not write: native ones, and any that holds a
// raw pointer (directly or inside a struct or array), which text could set
// to an arbitrary address.
UBOOL HoldsRawPointer(const UProperty* Property, INT Depth = 0)
{
	guard(HoldsRawPointer);
	if (!Property || Depth > 32)
		return 0;
	if (Property->IsA(UPointerProperty::StaticClass()))
		return 1;
	if (const UFixedArrayProperty* Fixed = ConstCast<UFixedArrayProperty>(Property))
		return HoldsRawPointer(Fixed->Inner, Depth + 1);
	if (const UArrayProperty* Array = ConstCast<UArrayProperty>(Property))
		return HoldsRawPointer(Array->Inner, Depth + 1);
	if (const UMapProperty* Map = ConstCast<UMapProperty>(Property))
		return HoldsRawPointer(Map->Key, Depth + 1) || HoldsRawPointer(Map->Value, Depth + 1);
	if (const UStructProperty* Struct = ConstCast<UStructProperty>(Property))
	{
		for (TFieldIterator<UProperty> It(Struct->Struct); It; ++It)
			if (HoldsRawPointer(*It, Depth + 1))
				return 1;
	}
	return 0;
	unguard;
}

// Refuses (with a warning) a console write into Property.
UBOOL RefuseConsoleWrite(const UProperty* Property, FOutputDevice& Ar)
{
	if (Property->PropertyFlags & CPF_Native)
	{
		Ar.Logf(NAME_ExecWarning, TEXT("Property %s is native and cannot be set from the console"),
		        Property->GetName());
		return 1;
	}
	if (HoldsRawPointer(Property))
	{
		Ar.Logf(NAME_ExecWarning, TEXT("Property %s holds a native pointer and cannot be set from the console"),
		        Property->GetName());
		return 1;
	}
	return 0;
}

// Class and property tokens of GET, GETALL and SET.
UBOOL ParseClassAndProperty(const TCHAR*& Str, FOutputDevice& Ar, UClass*& Class, UProperty*& Property)
{
	guard(ParseClassAndProperty);
	TCHAR ClassName[EXEC_TOKEN_CHARS] = {};
	TCHAR PropertyName[EXEC_TOKEN_CHARS] = {};
	Class = NextToken(Str, ClassName) ? FindClassAnywhere(ClassName) : nullptr;
	if (!Class)
	{
		Ar.Logf(NAME_ExecWarning, TEXT("Unrecognized class %s"), ClassName);
		return 0;
	}
	Property = NextToken(Str, PropertyName) ? FindField<UProperty>(Class, PropertyName) : nullptr;
	if (!Property)
	{
		Ar.Logf(NAME_ExecWarning, TEXT("Unrecognized property %s"), PropertyName);
		return 0;
	}
	return 1;
	unguard;
}

// GETALL's value of Property in Data: one element, or all of them as
// "(a,b,c)".
FString ExportAllElements(const UProperty* Property, const BYTE* Data)
{
	guard(ExportAllElements);
	FString Value;
	if (Property->ArrayDim == 1)
		Property->ExportText(0, Value, Data, Data, PORT_Localized);
	else
	{
		Value = TEXT("(");
		for (INT i = 0; i < Property->ArrayDim; i++)
		{
			FString Element;
			Property->ExportText(i, Element, Data, Data, PORT_Localized);
			if (i)
				Value += TEXT(",");
			Value += Element;
		}
		Value += TEXT(")");
	}
	CutToBuffer(Value, GETALL_VALUE_CHARS);
	return Value;
	unguard;
}

/*-----------------------------------------------------------------------------
    Single commands.
-----------------------------------------------------------------------------*/

void ExecGet(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ExecGet);
	UClass* Class;
	UProperty* Property;
	if (!ParseClassAndProperty(Str, Ar, Class, Property))
		return;
	FString Value;
	if (Class->Defaults.Num() && PropertyFits(Property, Class->Defaults.Num()))
		Property->ExportText(0, Value, Class->Defaults.GetData(), Class->Defaults.GetData(), PORT_Localized);
	CutToBuffer(Value, GET_VALUE_CHARS);
	Ar.Log(*Value);
	unguard;
}

void ExecGetAll(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ExecGetAll);
	UClass* Class;
	UProperty* Property;
	if (!ParseClassAndProperty(Str, Ar, Class, Property))
		return;
	const UBOOL HideClasses = ParseCommand(&Str, TEXT("HIDECLASSES"));
	INT Counter = 0;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj)
			continue;
		UClass* AsClass = Cast<UClass>(Obj);
		const BYTE* Data = nullptr;
		if (!HideClasses && AsClass && AsClass->IsChildOf(Class))
		{
			if (AsClass->Defaults.Num() && PropertyFits(Property, AsClass->Defaults.Num()))
				Data = AsClass->Defaults.GetData();
		}
		else if (Obj->IsA(Class) && PropertyFits(Property, Obj->GetClass()->GetPropertiesSize()))
			Data = reinterpret_cast<const BYTE*>(Obj);
		if (!Data)
			continue;
		const FString Value = ExportAllElements(Property, Data);
		Ar.Logf(TEXT("%i) %s.%s = %s"), Counter, *Obj->GetFullName(), Property->GetName(), *Value);
		Counter++;
	}
	unguard;
}

void ExecSetIni(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ExecSetIni);
	TCHAR Section[EXEC_TOKEN_CHARS] = {}, Key[EXEC_TOKEN_CHARS] = {}, Value[EXEC_TOKEN_CHARS] = {};
	if (!NextToken(Str, Section))
	{
		Ar.Log(NAME_ExecWarning, TEXT("Couldn't parse classname! Usage: setini package.classname propertyname value"));
		return;
	}
	if (!NextToken(Str, Key))
	{
		Ar.Log(NAME_ExecWarning, TEXT("Couldn't parse property! Usage: setini package.classname propertyname value"));
		return;
	}
	if (!NextToken(Str, Value))
	{
		Ar.Log(NAME_ExecWarning, TEXT("Couldn't parse value! Usage: setini package.classname propertyname value"));
		return;
	}
	FConfigSection* Sec = GConfig ? GConfig->GetSectionPrivate(Section, 1, 0, nullptr) : nullptr;
	if (!Sec)
		return;
	UBOOL Exists = 0;
	for (INT i = 0; i < Sec->GetPairs().Num() && !Exists; i++)
		Exists = appStricmp(*Sec->GetPairs()(i).Key, Key) == 0;
	if (Exists)
	{
		Sec->Set(Key, Value);
		Ar.Logf(TEXT("Successfully set the value of %s.%s in %s to %s"), Section, Key, GIni, Value);
	}
	else
	{
		Sec->Add(Key, Value);
		Ar.Logf(TEXT("Successfully added %s.%s to %s with value of %s"), Section, Key, GIni, Value);
	}
	unguard;
}

// Reads only: a missing section is not created and nothing is marked
// changed.
void ExecGetIni(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ExecGetIni);
	TCHAR Section[EXEC_TOKEN_CHARS] = {}, Key[EXEC_TOKEN_CHARS] = {};
	if (!NextToken(Str, Section))
	{
		Ar.Log(NAME_ExecWarning, TEXT("Couldn't parse classname! Usage: getini package.classname propertyname"));
		return;
	}
	if (!NextToken(Str, Key))
	{
		Ar.Log(NAME_ExecWarning, TEXT("Couldn't parse property! Usage: getini package.classname propertyname"));
		return;
	}
	FConfigSection* Sec = GConfig ? GConfig->GetSectionPrivate(Section, 0, 1, nullptr) : nullptr;
	if (Sec)
		for (INT i = 0; i < Sec->GetPairs().Num(); i++)
			if (appStricmp(*Sec->GetPairs()(i).Key, Key) == 0)
			{
				Ar.Logf(TEXT("Value of %s.%s in %s is %s"), Section, Key, GIni, *Sec->GetPairs()(i).Value);
				return;
			}
	Ar.Logf(TEXT("Property %s does not exist in section %s of %s"), Key, Section, GIni);
	unguard;
}

void ExecSet(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ExecSet);
	UClass* Class;
	UProperty* Property;
	if (!ParseClassAndProperty(Str, Ar, Class, Property) || RefuseConsoleWrite(Property, Ar))
		return;
	// The defaults take the value too: a class without them (not linked
	// yet) is left alone.
	if (Class->Defaults.Num() == 0 || Class->Defaults.Num() != Class->GetPropertiesSize())
	{
		Ar.Logf(NAME_ExecWarning, TEXT("Class %s has no defaults to set"), Class->GetName());
		return;
	}
	while (*Str == ' ')
		Str++;
	UObject::GlobalSetProperty(Str, Class, Property, Property->Offset, 1);
	unguard;
}

void ExecPoke(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ExecPoke);
	TCHAR ClassName[EXEC_TOKEN_CHARS] = {}, ObjectName[EXEC_TOKEN_CHARS] = {}, PropertyName[EXEC_TOKEN_CHARS] = {};
	if (!NextToken(Str, ClassName))
	{
		Ar.Log(NAME_ExecWarning, TEXT("No class specified!"));
		return;
	}
	UClass* Class = FindClassAnywhere(ClassName);
	if (!Class)
	{
		Ar.Logf(NAME_ExecWarning, TEXT("Unrecognized class %s"), ClassName);
		return;
	}
	if (!NextToken(Str, ObjectName))
	{
		Ar.Log(NAME_ExecWarning, TEXT("No object specified!"));
		return;
	}
	UObject* Object = UObject::StaticFindObject(Class, nullptr, ObjectName);
	if (!Object)
	{
		Ar.Logf(NAME_ExecWarning, TEXT("Unrecognized object %s"), ObjectName);
		return;
	}
	if (!NextToken(Str, PropertyName))
	{
		Ar.Log(NAME_ExecWarning, TEXT("No property specified!"));
		return;
	}
	UProperty* Property = FindField<UProperty>(Class, PropertyName);
	if (!Property || !PropertyFits(Property, Object->GetClass()->GetPropertiesSize()))
	{
		Ar.Logf(NAME_ExecWarning, TEXT("Unrecognized property %s"), PropertyName);
		return;
	}
	if (RefuseConsoleWrite(Property, Ar))
		return;
	while (*Str == ' ')
		Str++;
	Property->ImportText(Str, Property->ElementAddress(reinterpret_cast<BYTE*>(Object)), PORT_Localized);
	Object->PostEditChange();
	Ar.Logf(TEXT("POKED %s.%s"), ObjectName, PropertyName);
	unguard;
}

/*-----------------------------------------------------------------------------
    OBJ sub-commands.
-----------------------------------------------------------------------------*/

// The object of CLASS= and NAME= (both in any package), or null.
UObject* ParseClassAndName(const TCHAR* Str)
{
	guard(ParseClassAndName);
	UClass* Class = nullptr;
	if (!ParseObject<UClass>(Str, TEXT("CLASS="), Class, ANY_PACKAGE) || !Class)
		return nullptr;
	FString Name;
	if (!Parse(Str, TEXT("NAME="), Name))
		return nullptr;
	Name = Name.Left(63);
	return UObject::StaticFindObject(Class, ANY_PACKAGE, *Name);
	unguard;
}

// CLASS= and NAME=, else the first token as an object of any class in any
// package. Token receives the token looked up.
UObject* ParseObjectOrToken(const TCHAR*& Str, TCHAR (&Token)[EXEC_TOKEN_CHARS], UBOOL* NoToken)
{
	guard(ParseObjectOrToken);
	if (UObject* Obj = ParseClassAndName(Str))
		return Obj;
	Token[0] = 0;
	const UBOOL Got = NextToken(Str, Token);
	if (NoToken)
		*NoToken = !Got;
	return UObject::StaticFindObject(nullptr, ANY_PACKAGE, Token);
	unguard;
}

void ObjRefs(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ObjRefs);
	UObject* Target = ParseClassAndName(Str);
	if (!Target)
		return;
	const FString TargetName = Target->GetFullName();
	Ar.Log(TEXT(""));
	Ar.Logf(TEXT("Referencers of %s:"), *TargetName);
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj)
			continue;
		FArchiveFindCulprit Culprit(Target);
		Obj->Serialize(Culprit);
		if (Culprit.Hits > 0)
			Ar.Logf(TEXT("   %s (%i)"), *Obj->GetFullName(), Culprit.Hits);
	}
	Ar.Log(TEXT(""));
	Ar.Logf(TEXT("Shortest reachability from root to %s:"), *TargetName);
	const TArray<UObject*> Route = FArchiveTraceRoute::FindShortestRootPath(Target);
	for (INT i = 0; i < Route.Num(); i++)
	{
		const TCHAR* Note = TEXT("");
		if (i == 0)
			Note = (Route(i)->GetFlags() & RF_Native) ? TEXT(" (native)") : TEXT(" (root)");
		Ar.Logf(TEXT("   %s%s"), *Route(i)->GetFullName(), Note);
	}
	if (Route.Num() == 0)
		Ar.Log(TEXT("   (Object is not currently rooted)"));
	Ar.Log(TEXT(""));
	unguard;
}

void ObjRefMap(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ObjRefMap);
	TCHAR Token[EXEC_TOKEN_CHARS] = {};
	const TCHAR* Rest = Str;
	UBOOL NoToken = 0;
	UObject* Object = ParseObjectOrToken(Rest, Token, &NoToken);
	if (NoToken)
		GLog->Log(TEXT("Invalid parameters for REFMAP!"));
	if (!Object)
	{
		Ar.Logf(TEXT(" No %s objects found!"), Token);
		return;
	}
	INT Depth = -1;
	Parse(Str, TEXT("DEPTH="), Depth);
	FString Prefix(TEXT("  "));
	TArray<UObject*> Visited;
	ListReferences(Ar, Object, Visited, Prefix, Depth);
	Ar.Logf(TEXT(" Total number of objects referenced directly or indirectly by %s: %i"), *Object->GetFullName(),
	        Visited.Num());
	unguard;
}

void ObjClasses(FOutputDevice& Ar)
{
	guard(ObjClasses);
	UClass* Root = UObject::StaticClass();
	Ar.Logf(TEXT("%s"), Root->GetName());
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UClass* Class = Cast<UClass>(UObject::GetIndexedObject(i));
		if (Class && Class->GetSuperClass() == Root)
			ShowClasses(Class, Ar, 2);
	}
	unguard;
}

void ObjDependencies(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ObjDependencies);
	UPackage* Package = nullptr;
	if (!ParseObject<UPackage>(Str, TEXT("PACKAGE="), Package, nullptr) || !Package)
		return;
	TArray<UObject*> Excluded;
	for (INT n = 0; n < EXCLUDE_SLOTS; n++)
	{
		FString Name;
		if (Parse(Str, *FString::Printf(TEXT("EXCLUDE%i="), n), Name))
			if (UPackage* Pkg = UObject::CreatePackage(nullptr, *Name))
				Excluded.AddUniqueItem(Pkg);
	}
	Ar.Logf(TEXT("Dependencies of %s:"), *Package->GetPathName());
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (Obj && Obj->GetOuter() == Package)
		{
			FArchiveShowReferences Show(Ar, Package, Obj, Excluded);
			Obj->Serialize(Show);
		}
	}
	unguard;
}

void ObjList(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ObjList);
	Ar.Log(TEXT("Objects:"));
	Ar.Log(TEXT(""));
	UClass* CheckType = nullptr;
	UPackage* CheckPackage = nullptr;
	UPackage* InsidePackage = nullptr;
	const UBOOL HasClass = ParseObject<UClass>(Str, TEXT("CLASS="), CheckType, ANY_PACKAGE);
	const UBOOL HasPackage = ParseObject<UPackage>(Str, TEXT("PACKAGE="), CheckPackage, nullptr);
	const UBOOL HasInside = ParseObject<UPackage>(Str, TEXT("INSIDE="), InsidePackage, nullptr);
	const UBOOL ClassWanted = appStrfind(Str, TEXT("CLASS=")) != nullptr;
	const UBOOL Filtered = HasClass || HasPackage || HasInside;

	TArray<FItem> Items;
	TArray<FSubItem> Objects;
	FItem Total;
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UObject* Obj = UObject::GetIndexedObject(i);
		if (!Obj)
			continue;
		if (HasClass && !Obj->IsA(CheckType))
			continue;
		if (HasPackage && Obj->GetOuter() != CheckPackage)
			continue;
		if (HasInside && !Obj->IsIn(InsidePackage))
			continue;
		if (ClassWanted && !HasClass)
			continue;
		FArchiveCountMem Count(Obj);
		INT Index = 0;
		while (Index < Items.Num() && Items(Index).Class != Obj->GetClass())
			Index++;
		if (Index == Items.Num())
			Items.AddItem(FItem(Obj->GetClass()));
		if (Filtered)
			Objects.AddItem(FSubItem(Obj, Count.NumBytes, Count.MaxBytes));
		Items(Index).Add(Count);
		Total.Add(Count);
	}
	if (Objects.Num())
	{
		appQsort(Objects.GetData(), Objects.Num(), sizeof(FSubItem), CompareSubItems);
		Ar.Logf(TEXT("%60s % 10s % 10s"), TEXT("Object"), TEXT("NumBytes"), TEXT("MaxBytes"));
		for (INT i = 0; i < Objects.Num(); i++)
			Ar.Logf(TEXT("%60s % 10i % 10i"), *Objects(i).Object->GetFullName(), INT(Objects(i).NumBytes),
			        INT(Objects(i).MaxBytes));
		Ar.Log(TEXT(""));
	}
	if (Items.Num())
	{
		appQsort(Items.GetData(), Items.Num(), sizeof(FItem), CompareItems);
		Ar.Logf(TEXT(" %30s % 6s % 10s  % 10s "), TEXT("Class"), TEXT("Count"), TEXT("NumBytes"), TEXT("MaxBytes"));
		for (INT i = 0; i < Items.Num(); i++)
			Ar.Logf(TEXT(" %30s % 6i % 10iK % 10iK"), Items(i).Class->GetName(), Items(i).Count,
			        INT(Items(i).NumBytes / 1024), INT(Items(i).MaxBytes / 1024));
		Ar.Log(TEXT(""));
	}
	Ar.Logf(TEXT("%i Objects (%.3fM / %.3fM)"), Total.Count, DOUBLE(FLOAT(Total.NumBytes) * (1.f / 1048576.f)),
	        DOUBLE(FLOAT(Total.MaxBytes) * (1.f / 1048576.f)));
	unguard;
}

void ObjVfHash(FOutputDevice& Ar)
{
	guard(ObjVfHash);
	Ar.Log(TEXT("Class VfHashes:"));
	for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
	{
		UState* State = Cast<UState>(UObject::GetIndexedObject(i));
		if (!State)
			continue;
		Ar.Logf(TEXT("%s:"), State->GetName());
		for (INT b = 0; b < STATE_HASH_COUNT; b++)
		{
			INT Count = 0;
			for (UField* F = State->VfHash[b]; F && Count <= UObject::GetObjectTableSize(); F = F->HashNext)
				Count++;
			Ar.Logf(TEXT("   %i: %i"), b, Count);
		}
	}
	unguard;
}

void ObjLinkers(FOutputDevice& Ar)
{
	guard(ObjLinkers);
	Ar.Log(TEXT("Linkers:"));
	for (INT i = 0; i < UObject::GObjLoaders.Num(); i++)
	{
		ULinkerLoad* Linker = UObject::GObjLoaders(i);
		if (!Linker)
			continue;
		// Each entry counts its header of three fields (index, flags, chain)
		// and its characters; the lookup index's fields are not counted.
		SQWORD NameBytes = 0;
		for (INT n = 0; n < Linker->NameMap.Num(); n++)
		{
			const FName& Name = Linker->NameMap(n);
			if (Name != NAME_None)
				NameBytes += static_cast<SQWORD>(offsetof(FNameEntry, LookupNext)) +
				             static_cast<SQWORD>(appStrlen(*Name) + 1) * static_cast<SQWORD>(sizeof(TCHAR));
		}
		const INT Names = Linker->NameMap.Num(), Imports = Linker->ImportMap.Num(), Exports = Linker->ExportMap.Num();
		Ar.Logf(TEXT("%s (%s): Names=%i (%iK/%iK) Imports=%i (%iK) Exports=%i (%iK) Gen=%i Lazy=%i"), *Linker->Filename,
		        *GetFullNameSafe(Linker->LinkerRoot), Names, INT(SQWORD(Names) * 4 / 1024), INT(NameBytes / 1024),
		        Imports, INT(SQWORD(Imports) * SQWORD(sizeof(FObjectImport)) / 1024), Exports,
		        INT(SQWORD(Exports) * SQWORD(sizeof(FObjectExport)) / 1024), Linker->Summary.Generations.Num(),
		        Linker->LazyLoaders.Num());
	}
	unguard;
}

// Splits a HIDE= or SHOW= value at commas.
void SplitList(const FString& Text, TArray<FString>& Out)
{
	FString Rest = Text;
	INT Comma;
	while ((Comma = Rest.InStr(TEXT(","))) != INDEX_NONE)
	{
		new (Out) FString(Rest.Left(Comma));
		Rest = Rest.Mid(Comma + 1);
	}
	new (Out) FString(Rest);
}

// The property's category (unless None) or declaring class is in List.
UBOOL MatchesList(const UProperty* Property, const TArray<FString>& List)
{
	const UObject* Declarer = Property->GetOuter();
	for (INT i = 0; i < List.Num(); i++)
	{
		if (Property->Category != NAME_None && appStricmp(*List(i), *Property->Category) == 0)
			return 1;
		if (Declarer && appStricmp(*List(i), Declarer->GetName()) == 0)
			return 1;
	}
	return 0;
}

void DumpValueLine(FOutputDevice& Ar, const TCHAR* Name, INT Index, FString Value, UBOOL Indexed, UBOOL Dynamic)
{
	CutToBuffer(Value, DUMP_BUFFER_CHARS);
	Value = Value.Left(DUMP_VALUE_CHARS);
	if (Dynamic)
		Ar.Logf(TEXT("  %s(%i)=%s"), Name, Index, *Value);
	else if (Indexed)
		Ar.Logf(TEXT("  %s[%i]=%s"), Name, Index, *Value);
	else
		Ar.Logf(TEXT("  %s=%s"), Name, *Value);
}

void ObjDump(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ObjDump);
	TCHAR Token[EXEC_TOKEN_CHARS] = {};
	const TCHAR* Rest = Str;
	UObject* Object = ParseObjectOrToken(Rest, Token, nullptr);
	if (!Object)
	{
		while (*Rest == ' ' || *Rest == '\t')
			Rest++;
		Ar.Logf(NAME_ExecWarning, TEXT("No objects found using command '%s'"), Rest);
		return;
	}
	Ar.Log(TEXT(""));
	const UBOOL Recurse = appStrfind(Str, TEXT("RECURSE=TRUE")) != nullptr;
	Ar.Logf(TEXT("*** Property dump for object %s'%s' ***"), Recurse ? TEXT("(Recursive) ") : TEXT(""),
	        *Object->GetFullName());
	UClass* Class = Object->GetClass();
	TArray<FString> Hide, Show;
	FString ListText;
	// The recursive form exports every property, owned objects included.
	if (Recurse)
	{
		UObject::ExportProperties(Ar, Class, reinterpret_cast<BYTE*>(Object), 0, nullptr, nullptr);
		return;
	}
	if (Parse(Str, TEXT("HIDE="), ListText, TEXT(",")))
		SplitList(ListText.Left(DUMP_LIST_CHARS - 1), Hide);
	else if (Parse(Str, TEXT("SHOW="), ListText, TEXT(",")))
		SplitList(ListText.Left(DUMP_LIST_CHARS - 1), Show);
	BYTE* Data = reinterpret_cast<BYTE*>(Object);
	const INT Size = Class->GetPropertiesSize();
	for (TFieldIterator<UProperty> It(Class); It; ++It)
	{
		UProperty* Property = *It;
		if (!Property->Port() || !PropertyFits(Property, Size))
			continue;
		if (Hide.Num() && MatchesList(Property, Hide))
			continue;
		if (Show.Num() && !MatchesList(Property, Show))
			continue;
		if (Property->ArrayDim > 1)
		{
			for (INT i = 0; i < Property->ArrayDim; i++)
			{
				FString Value;
				Property->ExportText(i, Value, Data, Data, PORT_Localized);
				DumpValueLine(Ar, Property->GetName(), i, Value, 1, 0);
			}
		}
		else if (UArrayProperty* Array = Cast<UArrayProperty>(Property))
		{
			const FArray* Elements = reinterpret_cast<const FArray*>(Property->ElementAddress(Data));
			const INT Stride = Array->GetInnerSize();
			for (INT i = 0; Array->Inner && i < Elements->Num(); i++)
			{
				FString Value;
				Array->Inner->ExportTextItem(Value, static_cast<const BYTE*>(Elements->GetData()) + i * Stride, nullptr,
				                             PORT_Localized);
				DumpValueLine(Ar, Property->GetName(), i, Value, 0, 1);
			}
		}
		else
		{
			FString Value;
			Property->ExportText(0, Value, Data, Data, PORT_Localized);
			DumpValueLine(Ar, Property->GetName(), 0, Value, 0, 0);
		}
	}
	unguard;
}

UBOOL ExecObj(const TCHAR* Str, FOutputDevice& Ar)
{
	guard(ExecObj);
	if (ParseCommand(&Str, TEXT("GARBAGE")))
	{
		const UBOOL SavedNoGC = GNoGC;
		GNoGC = 0;
		UObject::CollectGarbage(RF_Native);
		GNoGC = SavedNoGC;
		return 1;
	}
	if (ParseCommand(&Str, TEXT("MARK")))
	{
		GLog->Log(TEXT("Marking objects"));
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			if (UObject* Obj = UObject::GetIndexedObject(i))
				Obj->SetFlags(RF_CmdMarked);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("MARKCHECK")))
	{
		GLog->Log(TEXT("Unmarked objects:"));
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
		{
			UObject* Obj = UObject::GetIndexedObject(i);
			if (Obj && !(Obj->GetFlags() & RF_CmdMarked))
				GLog->Logf(TEXT("%s"), *Obj->GetFullName());
		}
		return 1;
	}
	if (ParseCommand(&Str, TEXT("REFS")))
	{
		ObjRefs(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("REFMAP")))
	{
		ObjRefMap(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("HASH")))
	{
		FName::DisplayHash(Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("CLASSES")))
	{
		ObjClasses(Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("DEPENDENCIES")))
	{
		ObjDependencies(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("ISACOUNT")) || ParseCommand(&Str, TEXT("ISARESET")))
	{
		GLog->Log(TEXT("TRACK_ISA not define for this build."));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("LIST")))
	{
		ObjList(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("VFHASH")))
	{
		ObjVfHash(Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("LINKERS")))
	{
		ObjLinkers(Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("DUMP")))
	{
		ObjDump(Str, Ar);
		return 1;
	}
	return 0;
	unguard;
}
} // namespace

/*-----------------------------------------------------------------------------
    UObject::StaticExec.
-----------------------------------------------------------------------------*/

UBOOL UObject::StaticExec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UObject::StaticExec);
	if (!Cmd)
		return 0;
	const TCHAR* Str = Cmd;
	if (ParseCommand(&Str, TEXT("MEM")))
	{
		if (GMalloc)
			GMalloc->DumpAllocs();
		return 1;
	}
	if (ParseCommand(&Str, TEXT("DUMPNATIVES")))
		return 1;
	if (ParseCommand(&Str, TEXT("GET")))
	{
		ExecGet(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETALL")))
	{
		ExecGetAll(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SETINI")))
	{
		ExecSetIni(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("GETINI")))
	{
		ExecGetIni(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SET")))
	{
		ExecSet(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("POKE")))
	{
		ExecPoke(Str, Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("OBJ")))
		return ExecObj(Str, Ar);
	if (ParseCommand(&Str, TEXT("GTIME")))
	{
		GLog->Logf(TEXT("GTime = %f"), GTempDouble);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("DUMPPROFILE")))
	{
		DumpProfilingData(Ar);
		return 1;
	}
	if (ParseCommand(&Str, TEXT("RESETPROFILE")))
	{
		ResetProfilingData();
		return 1;
	}
	if (ParseCommand(&Str, TEXT("SCRIPTPROFILE")))
	{
		// ON, OFF, or nothing to switch.
		if (ParseCommand(&Str, TEXT("ON")))
			GIsScriptProfiling = 1;
		else if (ParseCommand(&Str, TEXT("OFF")))
			GIsScriptProfiling = 0;
		else
			GIsScriptProfiling = !GIsScriptProfiling;
		Ar.Logf(TEXT("Script profiling %s"), GIsScriptProfiling ? TEXT("on") : TEXT("off"));
		return 1;
	}
	if (ParseCommand(&Str, TEXT("PROFILINGSTACKDEPTH")))
	{
		GMaxScriptProfilingStackDepth = *Str ? appAtoi(Str) : DEFAULT_SCRIPT_PROFILING_STACK_DEPTH;
		ResetProfilingData();
		return 1;
	}
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Console calls of script functions.
-----------------------------------------------------------------------------*/

UBOOL UObject::ScriptConsoleExec(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
	guard(UObject::ScriptConsoleExec);
	if (!GIsScriptable || !Cmd)
		return 0;
	TCHAR MsgStr[CONSOLE_NAME_CHARS] = {};
	const TCHAR* Str = Cmd;
	if (!ParseToken(Str, MsgStr, CONSOLE_NAME_CHARS, 1))
		return 0;
	const FName Message(MsgStr, FNAME_FindOnly);
	if (Message == NAME_None)
		return 0;
	UFunction* Function = FindFunction(Message);
	if (!Function || !(Function->FunctionFlags & FUNC_Console))
		return 0;

	TArray<UProperty*> Parms;
	for (TFieldIterator<UProperty> It(Function); It && It.GetStruct() == Function; ++It)
	{
		if ((It->PropertyFlags & (CPF_Parameter | CPF_ReturnValue)) != CPF_Parameter)
			break;
		Parms.AddItem(*It);
	}
	INT BlockSize =
	    Function->GetPropertiesSize() > Function->ParmsSize ? Function->GetPropertiesSize() : Function->ParmsSize;
	for (INT i = 0; i < Parms.Num(); i++)
		if (Parms(i)->Offset < 0 || Parms(i)->Offset + Parms(i)->GetSize() > BlockSize)
			return 1; // a damaged frame layout: nothing is read or called
	TArray<BYTE> Block;
	Block.AddZeroed(BlockSize < 16 ? 16 : BlockSize);

	UBOOL Failed = 0;
	for (INT i = 0; i < Parms.Num(); i++)
	{
		UProperty* Parm = Parms(i);
		BYTE* Dest = Block.GetData() + Parm->Offset;
		if (i == 0 && Executor && (Parm->GetClass()->ClassFlags & CLASS_IsAUObjectProperty))
		{
			UClass* Accepts = static_cast<UObjectProperty*>(Parm)->PropertyClass;
			if (!Accepts || Executor->IsA(Accepts))
			{
				*reinterpret_cast<UObject**>(Dest) = Executor;
				continue;
			}
		}
		ParseNext(&Str);
		const DWORD PortFlags = i == Parms.Num() - 1 ? PORT_Localized : PORT_Localized | PORT_Delimited;
		const TCHAR* After = Parm->ImportText(Str, Dest, PortFlags);
		if (After)
		{
			Str = After;
			continue;
		}
		if (!(Parm->PropertyFlags & CPF_OptionalParameter))
		{
			TCHAR Message[1024];
			appFormatChecked(Message, ARRAY_COUNT(Message), Localize(TEXT("Errors"), TEXT("BadProperty"), TEXT("Core")),
			                 Function->GetName(), Parm->GetName());
			Ar.Log(Message);
			Failed = 1;
		}
		break;
	}
	if (!Failed)
		ProcessEvent(Function, Block.GetData(), nullptr);
	for (INT i = 0; i < Parms.Num(); i++)
		Parms(i)->DestroyValue(Block.GetData() + Parms(i)->Offset);
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Script profile.
-----------------------------------------------------------------------------*/

void UObject::DumpProfilingData(FOutputDevice& Ar)
{
	guard(UObject::DumpProfilingData);
	Ar.Logf(TEXT("Profile of %i ticks:"), static_cast<INT>(static_cast<DWORD>(GTicks)));
	// "Function", "usec/tick" and "calls/tick" right-aligned in their columns.
	FString Header(appSpc(64 - 8));
	Header += TEXT("Function  ");
	Header += appSpc(13 - 9);
	Header += TEXT("usec/tick  ");
	Header += appSpc(11 - 10);
	Header += TEXT("calls/tick");
	Ar.Log(*Header);
	FString Rule;
	for (INT i = 0; i < 64; i++)
		Rule += TEXT("-");
	Rule += TEXT("  ");
	for (INT i = 0; i < 13; i++)
		Rule += TEXT("-");
	Rule += TEXT("  ");
	for (INT i = 0; i < 11; i++)
		Rule += TEXT("-");
	Ar.Log(*Rule);

	TArray<UFunction*> Functions;
	for (TObjectIterator<UFunction> It; It; ++It)
		if (It->CallCount != 0)
			Functions.AddItem(*It);
	if (Functions.Num())
		Sort(Functions.GetData(), Functions.Num());
	// The reset leaves at least 1; a profile read before any reset or tick
	// divides by 1 rather than by zero.
	const DOUBLE Ticks = static_cast<DOUBLE>(GTicks ? GTicks : 1);
	for (INT i = 0; i < Functions.Num(); i++)
	{
		UFunction* F = Functions(i);
		Ar.Logf(TEXT("%64s  %13.4f  %11.4f"), *F->GetPathName(),
		        static_cast<DOUBLE>(F->CycleCount) * GSecondsPerCycle * 1000000.0 / Ticks,
		        static_cast<DOUBLE>(F->CallCount) / Ticks);
	}
	unguard;
}

void UObject::ResetProfilingData()
{
	guard(UObject::ResetProfilingData);
	for (TObjectIterator<UFunction> It; It; ++It)
	{
		It->CallCount = 0;
		It->CycleCount = 0;
	}
	GTicks = 1;
	unguard;
}
