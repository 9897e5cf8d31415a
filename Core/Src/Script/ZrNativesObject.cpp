// The library every script object inherits: logging, localised text,
// object creation, class and enum queries, properties as text,
// configuration, finding objects by name, the object iterator, a stopwatch
// and platform queries. Also the registration of the Object natives of the
// conversions, math and library units, and their lookup by name.
#include "ZrConfigCache.h"
#include "ZrEventCall.h"
#include "ZrFileManager.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrCoreInit.h"
#include "ZrLocalize.h"
#include "ZrNativeArgs.h"
#include "ZrNativeCatalogue.h"
#include "ZrObject.h"
#include "ZrObjectRefs.h"
#include "ZrPlatform.h"
#include "ZrProp.h"
#include "ZrString.h"
#include "ZrLinker.h"

#include <alloca.h>

namespace
{
// Object flags script may ask for when creating an object; every other bit
// is reported and dropped.
constexpr DWORD NewAllowedFlags = 0x00784085;
constexpr DWORD NewRefusedFlags = 0xFF87BF7A;
// A property that text may not set.
constexpr DWORD PropFlagConst = 0x00000002;
// The longest log piece is this minus the length of the tag.
constexpr INT LogPieceBase = 960;
// Cycles the stopwatch takes off for its own call.
constexpr DOUBLE StopWatchOverhead = 12.0;

// Minus the start cycle of every running span (0 when stopped).
DOUBLE GStopWatchTimer = 0.0;

DOUBLE NowCycles()
{
	return DOUBLE(appTimeBase());
}

using ZrNativeArgs::OutBool;

// A name that script supplies for a file: a bare name, no folders, no
// parent references, no drive or URL prefixes.
UBOOL IsPlainFileName(const TCHAR* Name)
{
	if (!Name || !*Name)
		return 0;
	for (const TCHAR* C = Name; *C; C++)
		if (*C == '/' || *C == '\\' || *C == ':' || *C < 32)
			return 0;
	return appStrcmp(Name, TEXT(".")) != 0 && appStrstr(Name, TEXT("..")) == nullptr;
}

// A dotted object path that script supplies: each part a plain name, so
// the package part can only name a package in the installation's folders.
UBOOL IsPlainObjectPath(const TCHAR* Path)
{
	if (!Path || !*Path)
		return 0;
	TCHAR Part[NAME_SIZE];
	INT Len = 0;
	for (const TCHAR* C = Path;; C++)
	{
		if (*C == '.' || *C == 0)
		{
			Part[Len] = 0;
			if (!IsPlainFileName(Part))
				return 0;
			if (*C == 0)
				return 1;
			Len = 0;
		}
		else if (Len == NAME_SIZE - 1)
			return 0;
		else
			Part[Len++] = *C;
	}
}

/*-----------------------------------------------------------------------------
    Logging and text.
-----------------------------------------------------------------------------*/

void execLog(UObject*, FFrame& Stack, void*)
{
	guard(execLog);
	P_GET_STR(S);
	P_GET_NAME_OPTX(Tag, NAME_ScriptLog);
	P_FINISH;
	const EName Event = static_cast<EName>(Tag.GetIndex());
	if (FName::IsSuppressed(Event))
		return;
	// At least one character per piece, whatever the tag's length.
	INT Max = LogPieceBase - appStrlen(*Tag);
	if (Max < 1)
		Max = 1;
	const TCHAR* Rest = *S;
	INT Left = S.Len();
	while (Left >= Max)
	{
		const FString Piece(Max, Rest);
		GLog->Log(Event, *Piece);
		Rest += Max;
		Left -= Max;
	}
	if (GStopWatchTimer != 0.0)
	{
		const DOUBLE Ms = (GStopWatchTimer + NowCycles() - StopWatchOverhead) * GSecondsPerCycle * 1000.0;
		GLog->Log(Event, *FString::Printf(TEXT("%lf: %s"), Ms, Rest));
	}
	else
		GLog->Log(Event, Rest);
	unguard;
}

void execWarn(UObject*, FFrame& Stack, void*)
{
	P_GET_STR(S);
	P_FINISH;
	Stack.Logf(NAME_Warning, TEXT("%s"), *S);
}

void execLocalize(UObject*, FFrame& Stack, void* Result)
{
	guard(execLocalize);
	P_GET_STR(Section);
	P_GET_STR(Key);
	P_GET_STR(Package);
	P_FINISH;
	// The package names a localisation file in the installation's folders:
	// a bare name only.
	if (!IsPlainFileName(*Package))
	{
		Stack.Logf(NAME_Warning, TEXT("Localize: bad package name '%s'"), *Package);
		*static_cast<FString*>(Result) = TEXT("");
		return;
	}
	*static_cast<FString*>(Result) = Localize(*Section, *Key, *Package);
	unguard;
}

/*-----------------------------------------------------------------------------
    Objects and classes.
-----------------------------------------------------------------------------*/

// The token New: four operand expressions, no end of parameters.
void execNew(UObject*, FFrame& Stack, void* Result)
{
	guard(execNew);
	P_GET_OBJECT(UObject, Outer);
	P_GET_STR(Name);
	P_GET_INT(Flags);
	P_GET_OBJECT(UClass, Class);
	UObject*& Out = *static_cast<UObject**>(Result);
	Out = nullptr;

	const DWORD Refused = DWORD(Flags) & NewRefusedFlags;
	if (Refused)
		Stack.Logf(NAME_Error, TEXT("new: Flags %08X not allowed"), INT(Refused));
	if (!Class || !Class->IsA(UClass::StaticClass()))
	{
		Stack.Logf(NAME_Error, TEXT("new: no class"));
		return;
	}
	if (!Outer)
		Outer = UObject::GetTransientPackage();
	const FName ObjName = Name.Len() ? FName(*Name) : FName(NAME_None);
	// An object of the same name but another class cannot be replaced in
	// place: report it and make nothing.
	if (ObjName != NAME_None)
		if (UObject* Existing = UObject::StaticFindObjectFast(nullptr, Outer, ObjName))
			if (Existing->GetClass() != Class)
			{
				Stack.Logf(NAME_Error, TEXT("new: cannot replace %s with an object of class %s"),
				           *Existing->GetFullName(), Class->GetName());
				return;
			}
	UObject* Obj =
	    UObject::StaticConstructObject(Class, Outer, ObjName, DWORD(Flags) & NewAllowedFlags, nullptr, &Stack, nullptr);
	Out = Obj;
	if (Obj)
	{
		const FName Created(TEXT("Created"), FNAME_FindOnly);
		if (Created != NAME_None)
			if (UFunction* Func = Obj->FindFunction(Created))
				appCallEvent(Obj, Func, nullptr);
	}
	unguard;
}

void execClassIsChildOf(UObject*, FFrame& Stack, void* Result)
{
	P_GET_OBJECT(UClass, Test);
	P_GET_OBJECT(UClass, Parent);
	P_FINISH;
	OutBool(Result) = Parent && Test && Test->IsChildOf(Parent) ? 1 : 0;
}

// A public property of Obj's class named Name, or null.
UProperty* FindPublicProperty(UObject* Obj, const FString& Name)
{
	if (!Obj || !Obj->GetClass())
		return nullptr;
	UProperty* Prop = FindField<UProperty>(Obj->GetClass(), *Name);
	return Prop && (Prop->GetFlags() & RF_Public) ? Prop : nullptr;
}

void execGetPropertyText(UObject* Context, FFrame& Stack, void* Result)
{
	guard(execGetPropertyText);
	P_GET_STR(PropName);
	P_FINISH;
	FString Text;
	if (UProperty* Prop = FindPublicProperty(Context, PropName))
	{
		BYTE* Data = reinterpret_cast<BYTE*>(Context);
		for (INT i = 0; i < Prop->ArrayDim; i++)
		{
			// No length limit on the exported text.
			FString Value;
			Prop->ExportText(i, Value, Data, Data, PORT_Localized);
			if (i > 0)
				Text += TEXT(",");
			Text += Value;
		}
	}
	*static_cast<FString*>(Result) = Text;
	unguard;
}

void execSetPropertyText(UObject* Context, FFrame& Stack, void* Result)
{
	guard(execSetPropertyText);
	P_GET_STR(PropName);
	P_GET_STR(PropValue);
	P_FINISH;
	UProperty* Prop = FindPublicProperty(Context, PropName);
	if (!Prop || (Prop->PropertyFlags & PropFlagConst))
	{
		OutBool(Result) = 0;
		return;
	}
	Prop->ImportText(*PropValue, reinterpret_cast<BYTE*>(Context) + Prop->Offset, PORT_Localized);
	OutBool(Result) = 1;
	unguard;
}

void execGetEnum(UObject*, FFrame& Stack, void* Result)
{
	P_GET_OBJECT(UObject, E);
	P_GET_INT(Index);
	P_FINISH;
	FName Out = NAME_None;
	if (E && E->IsA(UEnum::StaticClass()))
	{
		UEnum* Enum = static_cast<UEnum*>(E);
		if (Index >= 0 && Index < Enum->Names.Num())
			Out = Enum->Names(Index);
	}
	*static_cast<FName*>(Result) = Out;
}

void execDynamicLoadObject(UObject*, FFrame& Stack, void* Result)
{
	guard(execDynamicLoadObject);
	P_GET_STR(ObjectName);
	P_GET_OBJECT(UClass, ObjectClass);
	P_GET_UBOOL_OPTX(bMayFail, 0);
	P_FINISH;
	UObject*& Out = *static_cast<UObject**>(Result);
	Out = nullptr;
	if (!ObjectClass)
	{
		GLog->Log(TEXT("WARNING - DynamicLoadObject() called with no object class!"));
		return;
	}
	// A configuration reference ("ini:Section.Key", "usr:Section.Key")
	// names the object through the ini's value, which must be a plain path
	// too.
	if ((appStrnicmp(*ObjectName, TEXT("ini:"), 4) == 0 || appStrnicmp(*ObjectName, TEXT("usr:"), 4) == 0))
	{
		const FString Ref = ObjectName.Mid(4);
		const INT Dot = Ref.InStr(TEXT("."), 1);
		FString Value;
		const UBOOL User = appStrnicmp(*ObjectName, TEXT("usr:"), 4) == 0;
		if (Dot > 0 && GConfig && GConfig->GetString(*Ref.Left(Dot), *Ref.Mid(Dot + 1), Value, User ? GUserIni : GIni))
			ObjectName = Value;
	}
	// The name is a dotted object path; a path that reaches outside the
	// installation's package folders is never opened.
	if (!IsPlainObjectPath(*ObjectName))
	{
		if (!bMayFail)
			GLog->Logf(NAME_Warning, TEXT("DynamicLoadObject: refused '%s'"), *ObjectName);
		return;
	}
	// The loader logs a failure as a warning unless MayFail asks for quiet,
	// and never hands it to the warning device.
	Out = UObject::StaticLoadObject(ObjectClass, nullptr, *ObjectName, nullptr,
	                                DWORD(LF_NoWarning) | (bMayFail ? DWORD(LF_Quiet) : 0u), nullptr);
	unguard;
}

void execFindObject(UObject*, FFrame& Stack, void* Result)
{
	guard(execFindObject);
	P_GET_STR(ObjectName);
	P_GET_OBJECT(UClass, ObjectClass);
	P_FINISH;
	*static_cast<UObject**>(Result) = UObject::StaticFindObject(ObjectClass, nullptr, *ObjectName);
	unguard;
}

void execIsA(UObject* Context, FFrame& Stack, void* Result)
{
	P_GET_NAME(ClassName);
	P_FINISH;
	OutBool(Result) = Context && Context->IsAByName(ClassName);
}

/*-----------------------------------------------------------------------------
    Configuration.
-----------------------------------------------------------------------------*/

// An empty property name means every configuration property.
const TCHAR* PropertyOrAll(const FString& PropName)
{
	return PropName.Len() ? *PropName : nullptr;
}

void execSaveConfig(UObject* Context, FFrame& Stack, void*)
{
	guard(execSaveConfig);
	P_FINISH;
	Context->SaveConfig(CPF_Config, nullptr);
	unguard;
}

void execStaticSaveConfig(UObject* Context, FFrame& Stack, void*)
{
	guard(execStaticSaveConfig);
	P_FINISH;
	Context->GetClass()->GetDefaultObject()->SaveConfig(CPF_Config, nullptr);
	unguard;
}

void execResetConfig(UObject* Context, FFrame& Stack, void*)
{
	guard(execResetConfig);
	P_GET_STR_OPTX(PropName, TEXT(""));
	P_FINISH;
	UObject::ResetConfig(Context->GetClass(), PropertyOrAll(PropName));
	unguard;
}

void execClearConfig(UObject* Context, FFrame& Stack, void*)
{
	guard(execClearConfig);
	P_GET_STR_OPTX(PropName, TEXT(""));
	P_FINISH;
	Context->ClearConfig(Context->GetClass(), PropertyOrAll(PropName));
	unguard;
}

void execStaticClearConfig(UObject* Context, FFrame& Stack, void*)
{
	guard(execStaticClearConfig);
	P_GET_STR_OPTX(PropName, TEXT(""));
	P_FINISH;
	UClass* Class = Context->GetClass();
	Class->GetDefaultObject()->ClearConfig(Class, PropertyOrAll(PropName));
	unguard;
}

// The folder part of the main ini file's path ("" when it has none).
FString IniFolder()
{
	const TCHAR* Last = nullptr;
	for (const TCHAR* C = GIni; *C; C++)
		if (*C == '/' || *C == '\\')
			Last = C;
	return Last ? FString(INT(Last - GIni) + 1, GIni) : FString();
}

void execGetPerObjectNames(UObject* Context, FFrame& Stack, void* Result)
{
	guard(execGetPerObjectNames);
	P_GET_STR(IniName);
	P_GET_STR_OPTX(ObjectClass, Context && Context->GetClass() ? Context->GetClass()->GetName() : TEXT(""));
	P_GET_INT_OPTX(MaxResults, 1024);
	P_FINISH;
	TArray<FString>& Out = *static_cast<TArray<FString>*>(Result);
	Out.Empty();
	if (!GConfig)
		return;
	// The ini file is a bare name in the main ini file's folder.
	FString File;
	if (IniName.Len())
	{
		if (!IsPlainFileName(*IniName))
		{
			Stack.Logf(NAME_Warning, TEXT("GetPerObjectNames: bad ini name '%s'"), *IniName);
			return;
		}
		File = IniFolder() + IniName;
	}
	GConfig->GetSectionNames(Out, IniName.Len() ? *File : nullptr);
	for (INT i = Out.Num() - 1; i >= 0; i--)
	{
		const FString& Section = Out(i);
		const INT Dot = Section.InStr(TEXT("."));
		UBOOL Keep;
		if (Dot >= 0 && Dot > 0)
		{
			// A class's section when its package file exists here.
			const FString Package = Section.Left(Dot) + TEXT(".q");
			if (IsPlainFileName(*Package) && GFileManager && GFileManager->FileSize(*Package) >= 1)
			{
				Out.Remove(i);
				continue;
			}
		}
		if (!ObjectClass.Len())
			Keep = 1;
		else
		{
			const INT Blank = Section.InStr(TEXT(" "));
			Keep = Blank >= 0 && appStricmp(*Section.Mid(Blank + 1), *ObjectClass) == 0;
		}
		if (!Keep)
			Out.Remove(i);
	}
	if (MaxResults >= 0 && Out.Num() > MaxResults)
		Out.Remove(MaxResults, Out.Num() - MaxResults);
	unguard;
}

/*-----------------------------------------------------------------------------
    Iteration.
-----------------------------------------------------------------------------*/

// The token Iterator only marks the iterator call that follows.
void execIterator(UObject*, FFrame&, void*) {}

void execAllObjects(UObject*, FFrame& Stack, void*)
{
	guard(execAllObjects);
	P_GET_OBJECT(UClass, BaseClass);
	P_GET_OBJECT_REF(UObject, OutObj);
	P_FINISH_ITERATOR;
	if (!BaseClass)
		BaseClass = UObject::StaticClass();

	// The loop: a WORD end offset, then the body up to its marker.
	const _WORD EndOffset = Stack.ReadWord();
	BYTE* const Start = Stack.Code;
	const BYTE* Script = Stack.Node ? Stack.Node->Script.GetData() : nullptr;
	const INT ScriptSize = Stack.Node ? Stack.Node->Script.Num() : 0;
	if (!Script || INT(EndOffset) + 1 > ScriptSize)
	{
		Stack.Logf(NAME_Critical, TEXT("Iterator end %i outside the script"), INT(EndOffset));
		return;
	}
	BYTE* Buffer = static_cast<BYTE*>(alloca(1024));
	INT Index = 0;
	for (;;)
	{
		*OutObj = nullptr;
		UObject* Found = nullptr;
		// The table may grow inside the body: its size is read each step.
		for (; Index < UObject::GetObjectTableSize() && !Found; Index++)
		{
			UObject* Obj = UObject::GetIndexedObject(Index);
			if (Obj && Obj->IsA(BaseClass) && !Obj->IsPendingKill())
				Found = Obj;
		}
		if (!Found)
		{
			Stack.Code = const_cast<BYTE*>(Script) + EndOffset + 1;
			return;
		}
		*OutObj = Found;
		while (Stack.Code && *Stack.Code != EX_IteratorPop && *Stack.Code != EX_IteratorNext)
		{
			appMemzero(Buffer, 1024);
			ZrStepStatement(Stack, Stack.Object, Buffer);
		}
		if (!Stack.Code)
			return;
		if (*Stack.Code++ == EX_IteratorPop)
			return;
		Stack.Code = Start;
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    Stopwatch and platform.
-----------------------------------------------------------------------------*/

void execStopWatch(UObject*, FFrame& Stack, void*)
{
	P_GET_UBOOL_OPTX(bStop, 0);
	P_FINISH;
	if (!bStop)
		GStopWatchTimer -= NowCycles();
	else
	{
		GStopWatchTimer += NowCycles() - StopWatchOverhead;
		GLog->Logf(NAME_Log, TEXT("Time=%lf ms"), GStopWatchTimer * GSecondsPerCycle * 1000.0);
		GStopWatchTimer = 0.0;
	}
}

#define ZR_CONSTANT_QUERY(Name, Expr)                                                                                  \
	void exec##Name(UObject*, FFrame& Stack, void* Result)                                                             \
	{                                                                                                                  \
		P_FINISH;                                                                                                      \
		OutBool(Result) = (Expr) ? 1 : 0;                                                                              \
	}
ZR_CONSTANT_QUERY(IsOnConsole, appIsOnConsole())
// The answers of this build: 64-bit Linux.
ZR_CONSTANT_QUERY(PlatformIsMacOS, 0)
ZR_CONSTANT_QUERY(PlatformIsUnix, 1)
ZR_CONSTANT_QUERY(PlatformIsWindows, 0)
ZR_CONSTANT_QUERY(PlatformIs64Bit, sizeof(void*) == 8)
ZR_CONSTANT_QUERY(IsSoaking, GIsSoaking)
#undef ZR_CONSTANT_QUERY

#define ZR_LIB(Func, Number)                                                                                           \
	{                                                                                                                  \
		TEXT("intUObjectexec" #Func), &exec##Func, Number, -1                                                          \
	}
const FObjectNativeEntry GLibraryEntries[] = {
    ZR_LIB(Log, 231),
    ZR_LIB(Warn, 232),
    ZR_LIB(Localize, -1),
    ZR_LIB(New, EX_New),
    ZR_LIB(ClassIsChildOf, 258),
    ZR_LIB(GetPropertyText, -1),
    ZR_LIB(SetPropertyText, -1),
    ZR_LIB(SaveConfig, 536),
    ZR_LIB(StaticSaveConfig, -1),
    ZR_LIB(ResetConfig, 543),
    ZR_LIB(ClearConfig, 537),
    ZR_LIB(StaticClearConfig, -1),
    ZR_LIB(GetPerObjectNames, -1),
    ZR_LIB(GetEnum, -1),
    ZR_LIB(DynamicLoadObject, -1),
    ZR_LIB(FindObject, -1),
    ZR_LIB(IsA, 303),
    ZR_LIB(Iterator, EX_Iterator),
    ZR_LIB(AllObjects, 197),
    ZR_LIB(StopWatch, 535),
    ZR_LIB(IsOnConsole, -1),
    ZR_LIB(PlatformIsMacOS, -1),
    ZR_LIB(PlatformIsUnix, -1),
    ZR_LIB(PlatformIsWindows, -1),
    ZR_LIB(PlatformIs64Bit, -1),
    ZR_LIB(IsSoaking, -1),
};
#undef ZR_LIB

// The units whose entries this registration and lookup cover.
typedef const FObjectNativeEntry* (*FEntryList)(INT& Count);
const FEntryList GEntryLists[] = {&ZrCastNatives, &ZrMathNatives, &ZrObjectLibraryNatives, &ZrReferenceNatives};
} // namespace

// IsA by class name (the class or one of its supers has that name; a class
// need not be loaded to be named), also bound by name through Object's table.
void ZrExecIsA(UObject* Context, FFrame& Stack, void* Result)
{
	execIsA(Context, Stack, Result);
}

const FObjectNativeEntry* ZrObjectLibraryNatives(INT& Count)
{
	Count = ARRAY_COUNT(GLibraryEntries);
	return GLibraryEntries;
}

void* ZrFindObjectNativeA(const TCHAR* Name)
{
	if (!Name)
		return nullptr;
	for (FEntryList List : GEntryLists)
	{
		INT Count = 0;
		const FObjectNativeEntry* Entries = List(Count);
		for (INT i = 0; i < Count; i++)
			if (appStrcmp(Entries[i].Name, Name) == 0)
				return const_cast<Native*>(&Entries[i].Func);
	}
	return nullptr;
}

void RegisterCoreNativesA()
{
	guard(RegisterCoreNativesA);
	static UBOOL Registered = 0;
	if (!Registered)
	{
		Registered = 1;
		for (FEntryList List : GEntryLists)
		{
			INT Count = 0;
			const FObjectNativeEntry* Entries = List(Count);
			for (INT i = 0; i < Count; i++)
			{
				GRegisterNative(Entries[i].Number, Entries[i].Func);
				if (Entries[i].CastCode >= 0)
					GRegisterCast(Entries[i].CastCode, Entries[i].Func);
			}
		}
	}
	unguard;
}
