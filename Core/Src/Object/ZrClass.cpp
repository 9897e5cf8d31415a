// Fields, structs, states, classes, functions, constants and enumerations.
#include "ZrClass.h"
#include "ZrMalloc.h"
#include "ZrArchive.h"
#include "ZrArraySerialize.h"
#include "ZrChar.h"
#include "ZrChecksum.h"
#include "ZrConfig.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrFactory.h"
#include "ZrFile.h"
#include "ZrLinker.h"
#include "ZrMemberTable.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrProp.h"
#include "ZrScriptCalls.h"
#include "ZrSort.h"
#include "ZrCommandlet.h"

// Implements the script type objects: how they are constructed, registered, loaded, laid out in
// memory and bound to native code. Loading runs down the Serialize chain; UStruct::Serialize reads
// the fields and bytecode and then calls Link, which settles offsets and builds the property
// chains, so what follows in a derived Serialize can use the finished layout. PostLoad then calls
// Bind to find the native entry points. Compiled classes go through Register instead, which links
// without moving any member. Supers must be linked before the types that extend them, because
// sizes, lookup tables and replication records are copied from them.
IMPLEMENT_CLASS(UField)
IMPLEMENT_CLASS(UStruct)
IMPLEMENT_CLASS(UState)
IMPLEMENT_CLASS(UClass)
IMPLEMENT_CLASS(UFunction)
IMPLEMENT_CLASS(UConst)
IMPLEMENT_CLASS(UEnum)

namespace
{
// The longest chain of supers a loaded field may have.
constexpr INT MAX_FIELD_CHAIN_DEPTH = 256;

// A reference to an object of class Required (T's class unless given). A
// loaded reference to anything else is damaged data: a load error.
template <typename T> void SerializeRef(FArchive& Ar, T*& Ref, UObject* Owner, UClass* Required = T::StaticClass())
{
	Ar << *reinterpret_cast<UObject**>(&Ref);
	if (Ar.IsLoading() && Ref && !reinterpret_cast<UObject*>(Ref)->IsA(Required))
	{
		// The pointer is cleared before the throw, so that whoever cleans up after the failed load
		// cannot follow it as a T. The error is set on the archive as well, which keeps it marked
		// as failed after the exception is caught.
		Ref = nullptr;
		Ar.SetError(1);
		appThrowf(TEXT("%s: reference of the wrong class"), *Owner->GetFullName());
	}
}

// Alignment must be a power of two, since the mask is made from Alignment - 1. AlignUp(13, 4)
// computes 16 & ~3 = 16, and a value already aligned stays as it is.
INT AlignUp(INT Value, INT Alignment)
{
	return (Value + Alignment - 1) & ~(Alignment - 1);
}

// The package a field's native code is looked up through.
UPackage* GetOutermostPackage(UObject* Obj)
{
	UObject* Top = Obj;
	while (Top->GetOuter())
		Top = Top->GetOuter();
	// An object whose outermost object is not a package is looked up through the transient
	// package, so the result can be used without a null test of the outer chain.
	return Top->IsA(UPackage::StaticClass()) ? static_cast<UPackage*>(Top) : UObject::GetTransientPackage();
}
} // namespace

/*-----------------------------------------------------------------------------
    UField.
-----------------------------------------------------------------------------*/

UField::UField(ENativeConstructor, UClass* InClass, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags,
               UField* InSuperField)
    : UObject(EC_NativeConstructor, InClass, InName, InPackageName, InFlags), SuperField(InSuperField), Next(nullptr),
      HashNext(nullptr)
{
}

UField::UField(EStaticConstructor, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
    : UObject(EC_StaticConstructor, InName, InPackageName, InFlags), SuperField(nullptr), Next(nullptr),
      HashNext(nullptr)
{
}

UField::UField(UField* InSuperField) : SuperField(InSuperField) {}

// The walk starts at the field itself, so a class is its own owner, and a function inside a state
// reaches the class around that state. The comparison is exact: an object of a type derived from
// UClass does not count. Null means that no class encloses the field.
UClass* UField::GetOwnerClass()
{
	for (UObject* Obj = this; Obj; Obj = Obj->GetOuter())
		if (Obj->GetClass() == UClass::StaticClass())
			return static_cast<UClass*>(Obj);
	return nullptr;
}

void UField::Serialize(FArchive& Ar)
{
	guard(UField::Serialize);
	UObject::Serialize(Ar);
	// A field's super is a field of its own kind.
	SerializeRef(Ar, SuperField, this, GetClass());
	SerializeRef(Ar, Next, this);
	if (Ar.IsLoading())
	{
		// Every walk up the supers must end.
		INT Steps = 0;
		// Comparing with this catches a loop that leads back here. A loop further up, such as A to
		// B to C and back to B, never meets A again and is caught by the step count at the 257th
		// super.
		for (UField* S = SuperField; S; S = S->SuperField)
			if (S == this || ++Steps > MAX_FIELD_CHAIN_DEPTH)
			{
				// Cutting the link leaves a chain that ends, so later walks over this field are
				// finite even though its load failed.
				SuperField = nullptr;
				Ar.SetError(1);
				appThrowf(TEXT("%s: the supers loop"), *GetFullName());
			}
	}
	// HashNext is never stored: UState::Link sets it anew when it puts functions and states in its
	// table.
	if (Ar.IsLoading())
		HashNext = nullptr;
	unguard;
}

void UField::PostLoad()
{
	guard(UField::PostLoad);
	UObject::PostLoad();
	Bind();
	unguard;
}

void UField::Register()
{
	guard(UField::Register);
	UObject::Register();
	// The super is registered first, because a derived class reads its super's flags and tables
	// while it registers itself.
	if (SuperField)
		SuperField->ConditionalRegister();
	unguard;
}

// A plain field has nowhere to keep properties. UStruct overrides this to put them in its chain.
void UField::AddCppProperty(UProperty*)
{
	GError->Logf(TEXT("UField::AddCppProperty"));
}

/*-----------------------------------------------------------------------------
    UStruct.
-----------------------------------------------------------------------------*/

static void InitStructMembers(UStruct* S, INT InSize)
{
	S->ScriptText = nullptr;
	S->Children = nullptr;
	S->PropertiesSize = InSize;
	S->TextPos = 0;
	S->Line = 0;
	S->LicenseeField = 0;
	S->RefLink = nullptr;
	S->PropertyLink = nullptr;
	S->ConfigLink = nullptr;
	S->ConstructorLink = nullptr;
	appMemzero(S->ScriptDigest, sizeof(S->ScriptDigest));
}

UStruct::UStruct(ENativeConstructor, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags,
                 UStruct* InSuperStruct)
    : UField(EC_NativeConstructor, UClass::StaticClass(), InName, InPackageName, InFlags, InSuperStruct)
{
	InitStructMembers(this, InSize);
}

UStruct::UStruct(EStaticConstructor, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
    : UField(EC_StaticConstructor, InName, InPackageName, InFlags)
{
	InitStructMembers(this, InSize);
}

UStruct::UStruct(UStruct* InSuperStruct) : UField(InSuperStruct)
{
	// The new struct starts with its super's size, so its data covers the inherited properties
	// even before Link has run.
	PropertiesSize = InSuperStruct ? InSuperStruct->GetPropertiesSize() : 0;
	FriendlyName = GetFName();
	RefLink = nullptr;
}

// Each property goes to the front, so the chain runs in the reverse order of the declarations.
// That does no harm to native classes, since Register links them with their compiled offsets and
// not by chain order.
void UStruct::AddCppProperty(UProperty* Property)
{
	Property->Next = Children;
	Children = Property;
}

void UStruct::Register()
{
	guard(UStruct::Register);
	UField::Register();
	FriendlyName = GetFName();
	unguard;
}

void UStruct::PostLoad()
{
	guard(UStruct::PostLoad);
	UField::PostLoad();
	unguard;
}

// Functions give up their fast code here, while the bytecode still exists; only then is Script
// emptied.
void UStruct::Destroy()
{
	guard(UStruct::Destroy);
	if (UFunction* F = FlagCast<UFunction, CLASS_IsAUFunction>(this))
		ZrFreeFastCode(F);
	Script.Empty();
	UField::Destroy();
	unguard;
}

FString UStruct::GetNameCPP()
{
	return FString::Printf(TEXT("F%s"), GetName());
}

// Gives 32 lower-case hex digits, two for each of the 16 bytes, so a byte of 10 is written as
// "0a". The digest is computed at the end of UStruct::Serialize.
FString UStruct::FunctionMD5() const
{
	FString Result;
	for (INT i = 0; i < 16; i++)
		Result += FString::Printf(TEXT("%02x"), ScriptDigest[i]);
	return Result;
}

// With Props set, the offsets are worked out again from the chain of fields; without it, the
// offsets already in the properties are kept. Both ways then rebuild the linked lists of
// properties from nothing, so linking twice does not enter a property twice.
void UStruct::Link(FArchive& Ar, UBOOL Props)
{
	guard(UStruct::Link);
	GScriptFastGeneration++;
	if (Props)
	{
		// Lay the properties out anew.
		PropertiesSize = 0;
		INT Alignment = 1;
		if (UStruct* Inherit = GetInheritanceSuper())
		{
			// The super has to be loaded before its size is read, as this struct's own properties
			// begin behind it. A super of 45 bytes makes them start at 48.
			Ar.Preload(Inherit);
			PropertiesSize = AlignUp(Inherit->GetPropertiesSize(), 4);
		}
		UProperty* Prev = nullptr;
		// Loaded chains are checked as they are read: one that comes back
		// on itself would make every later walk endless.
		const INT MaxFields = UObject::GetObjectTableSize();
		// A chain cannot hold more distinct fields than there are objects, so the size of the
		// object table is a limit that no sound chain reaches, while a loop must pass it.
		INT Steps = 0;
		UField* Field = Children;
		for (; Field && Field->GetOuter() == this; Field = Field->Next)
		{
			if (++Steps > MaxFields)
			{
				if (Ar.IsLoading())
				{
					Ar.SetError(1);
					appThrowf(TEXT("%s: the chain of fields loops"), *GetFullName());
				}
				appErrorf(TEXT("%s: the chain of fields loops"), *GetFullName());
			}
			// The field is loaded before the loop moves on, because its Next link, as well as the
			// size and alignment used below, is only known once it has been read.
			Ar.Preload(Field);
			if (UProperty* Property = FlagCast<UProperty, CLASS_IsAUProperty>(Field))
			{
				Property->Link(Ar, Prev);
				PropertiesSize = Property->Offset + Property->GetSize();
				if (Property->GetElementAlignment() > Alignment)
					Alignment = Property->GetElementAlignment();
				Prev = Property;
			}
		}
		// A loaded chain holds the struct's own fields only: the walks over
		// all fields follow the chain whole and would take another struct's
		// properties, laid out elsewhere, for this one's.
		if (Field && Ar.IsLoading())
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: field %s of another struct in its chain"), *GetFullName(), *Field->GetFullName());
		}
		// The size is rounded up so that structs can lie one after another in an array with their
		// members still aligned. A size of 53 becomes 56 at an alignment of 4 or 8, and 64 at 16.
		PropertiesSize = AlignUp(PropertiesSize, Alignment > 4 ? Alignment : 4);
	}
	else
	{
		// Keep the compiled layout: the kinds link the rest.
		UProperty* Prev = nullptr;
		for (UField* Field = Children; Field && Field->GetOuter() == this; Field = Field->Next)
		{
			if (UProperty* Property = FlagCast<UProperty, CLASS_IsAUProperty>(Field))
			{
				UBoolProperty* Bool = FlagCast<UBoolProperty, CLASS_IsAUBoolProperty>(Property);
				// Property->Link also places the property, which would move it away from the
				// compiled member. The offset, and for a boolean the bit, are therefore saved
				// before the call and put back after it.
				const INT SavedOffset = Property->Offset;
				const BITFIELD SavedMask = Bool ? Bool->BitMask : 0;
				Property->Link(Ar, Prev);
				Property->Offset = SavedOffset;
				if (Bool)
					Bool->BitMask = SavedMask;
				Prev = Property;
			}
		}
	}

	// The reference chain.
	UProperty** RefTail = &RefLink;
	// RefTail points at the link to be filled next: first RefLink, then the NextRef of the
	// property added last. This keeps the walk's order and needs no special case for the first
	// entry. The links live in the properties themselves and the walk includes the supers'
	// properties, so linking a struct writes to those too.
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(this); It; ++It)
	{
		UProperty* P = *It;
		if (FlagCast<UObjectProperty, CLASS_IsAUObjectProperty>(P) || P->IsA(UStructProperty::StaticClass()) ||
		    P->IsA(UArrayProperty::StaticClass()) || P->IsA(UDelegateProperty::StaticClass()))
		{
			*RefTail = P;
			RefTail = &P->NextRef;
		}
	}
	*RefTail = nullptr;

	// The cleanup chains and the replication owners. Properties whose
	// replication conditions match share an owner once the conditions can
	// be walked; until then each owns its own.
	UProperty** CtorTail = &ConstructorLink;
	UProperty** ConfigTail = &ConfigLink;
	UProperty** PropTail = &PropertyLink;
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(this); It; ++It)
	{
		UProperty* P = *It;
		if ((P->PropertyFlags & CPF_Net) && !GIsEditor)
			P->RepOwner = P;
		if (P->PropertyFlags & CPF_NeedCtorLink)
		{
			*CtorTail = P;
			CtorTail = &P->ConstructorLinkNext;
		}
		if (P->PropertyFlags & CPF_Config)
		{
			*ConfigTail = P;
			ConfigTail = &P->ConfigLinkNext;
		}
		*PropTail = P;
		PropTail = &P->PropertyLinkNext;
	}
	*CtorTail = nullptr;
	*ConfigTail = nullptr;
	*PropTail = nullptr;
	unguard;
}

// Reads or writes the property values in a fixed order without tags, so both sides must agree on
// which properties are skipped. A MaxReadBytes of 0 means that there is no limit;
// UClass::Serialize passes that when it walks the defaults.
void UStruct::SerializeBin(FArchive& Ar, BYTE* Data, INT MaxReadBytes)
{
	guard(UStruct::SerializeBin);
	const INT EndPos = Ar.Tell() + MaxReadBytes;
	// Packages of version 114 and older have no decoration layer lighting
	// switches on disk.
	const UBOOL bOldDecoLayer = Ar.Ver() <= 114 && appStrcmp(GetName(), TEXT("DecorationLayer")) == 0;
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(this); It; ++It)
	{
		UProperty* P = *It;
		if (bOldDecoLayer && (appStrcmp(P->GetName(), TEXT("LitDirectional")) == 0 ||
		                      appStrcmp(P->GetName(), TEXT("DisregardTerrainLighting")) == 0))
		{
			GLog->Logf(NAME_Warning, TEXT("DecoHack: skipping property %s"), P->GetName());
			continue;
		}
		// Deprecated properties are left out only when saving, so a value that an older package
		// still holds is read. Transient ones are left out only for persistent archives and still
		// take part in other walks.
		if ((P->PropertyFlags & CPF_Native) || ((P->PropertyFlags & CPF_Transient) && Ar.IsPersistent()) ||
		    ((P->PropertyFlags & CPF_Deprecated) && Ar.IsSaving()))
			continue;
		for (INT i = 0; i < P->ArrayDim; i++)
		{
			// Packages up to licensee version 27 may hold fewer values than the struct has now.
			// With the start at 100 and 12 bytes to read, an element that would begin at 112 is
			// skipped and keeps the value already in Data.
			if (Ar.LicenseeVer() <= 27 && MaxReadBytes && Ar.IsLoading() && Ar.Tell() >= EndPos)
			{
				GLog->Logf(NAME_Warning,
				           TEXT("Binary-serialized struct property %s of %s does not exist on disk.  Skipping."),
				           P->GetName(), GetName());
				continue;
			}
			P->SerializeItem(Ar, Data + P->Offset + i * P->ElementSize, MaxReadBytes);
		}
	}
	unguard;
}

// UStruct::SerializeTaggedProperties lives with the tagged property code
// (ZrPropTagged.cpp).

void UStruct::CleanupDestroyed(BYTE* Data)
{
	guard(UStruct::CleanupDestroyed);
	if (GIsEditor)
	{
		for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(this); It; ++It)
			It->CleanupDestroyed(Data + It->Offset);
	}
	else
	{
		// Outside the editor only the kinds that can hold object references are visited, through
		// the chain made by Link. RefLink must therefore be up to date, or references to destroyed
		// objects would stay in the data.
		for (UProperty* P = RefLink; P; P = P->NextRef)
			P->CleanupDestroyed(Data + P->Offset);
	}
	unguard;
}

// Compares element by element and stops at the first difference. Element 2 of a property at offset
// 16 with 4-byte elements is taken from 24. B may be null, in which case Identical gets null in
// place of the second value.
UBOOL UStruct::StructCompare(const void* A, const void* B)
{
	guard(UStruct::StructCompare);
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(this); It; ++It)
		for (INT i = 0; i < It->ArrayDim; i++)
		{
			const INT Offset = It->Offset + i * It->ElementSize;
			if (!It->Identical(static_cast<const BYTE*>(A) + Offset,
			                   B ? static_cast<const BYTE*>(B) + Offset : nullptr))
				return 0;
		}
	return 1;
	unguard;
}

// The order of the reads is the storage format, and the same code runs for loading, saving and
// other walks, so a new value needs a version test like the one for LicenseeField.
void UStruct::Serialize(FArchive& Ar)
{
	guard(UStruct::Serialize);
	UField::Serialize(Ar);
	SerializeRef(Ar, ScriptText, this);
	SerializeRef(Ar, Children, this);
	Ar << FriendlyName;
	if (FriendlyName == NAME_None)
	{
		// A stored struct without a name is damaged data: it takes its own.
		if (Ar.IsLoading())
			GLog->Logf(NAME_Warning, TEXT("%s: stored without a friendly name"), *GetFullName());
		FriendlyName = GetFName();
	}
	if (Ar.LicenseeVer() > 25)
		Ar << LicenseeField;
	Ar << Line << TextPos;

	INT ScriptSize = Script.Num();
	// Code that is saved must end in 0x47, which is appended to the script in memory if it is
	// absent. The size is taken again afterwards, so that the stored count includes the added
	// byte. An empty script stays empty.
	if (Ar.IsSaving() && Script.Num() && Script.Last() != 0x47)
	{
		Script.AddItem(0x47);
		ScriptSize = Script.Num();
	}
	Ar << ScriptSize;
	if (Ar.IsLoading())
	{
		// A negative BytesLeft stands for an unknown amount and turns the upper limit off. The
		// test comes before AddZeroed, so a damaged count cannot ask for a huge block.
		const SQWORD Left = Ar.BytesLeft();
		// An operand stored in one byte (a compact reference) takes 4 in
		// memory: the code is at most four times the bytes left.
		if (ScriptSize < 0 || (Left >= 0 && ScriptSize > 4 * Left))
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: bad script size %i"), *GetFullName(), ScriptSize);
		}
		Script.Empty();
		Script.AddZeroed(ScriptSize);
	}
	INT iCode = 0;
	// SerializeExpr handles one expression and moves iCode past it. Sound code ends exactly at
	// ScriptSize; stopping short after an archive error, or running beyond it in the last
	// expression, shows up as the mismatch below.
	while (iCode < ScriptSize && !Ar.IsError())
		SerializeExpr(iCode, Ar);
	if (iCode != ScriptSize && Ar.IsLoading())
		appThrowf(TEXT("%s: script serialization mismatch: got %i, expected %i"), *GetFullName(), iCode, ScriptSize);
	if (iCode != ScriptSize)
		GError->Logf(TEXT("Script serialization mismatch: Got %i, expected %i"), iCode, ScriptSize);
	// The digest of the bytecode as it is in memory.
	FMD5Context Context;
	appMD5Init(&Context);
	appMD5Update(&Context, Script.GetData(), static_cast<DWORD>(Script.Num()));
	appMD5Final(ScriptDigest, &Context);
	// Children and the bytecode have been read by now, but a derived type's own values have not: a
	// Link override runs here before UState::Serialize or UClass::Serialize has read its masks or
	// flags, and must not depend on them.
	if (Ar.IsLoading())
		Link(Ar, 1);
	unguard;
}

/*-----------------------------------------------------------------------------
    UFunction.
-----------------------------------------------------------------------------*/

UFunction::UFunction(UFunction* InSuperFunction) : UStruct(InSuperFunction)
{
	CallCount = 0;
	CycleCount = 0;
	CheckedShape = nullptr;
	bFitsCheckedShape = 0;
	bReportedShape = 0;
}

void UFunction::Serialize(FArchive& Ar)
{
	guard(UFunction::Serialize);
	UStruct::Serialize(Ar);
	// Older packages store these parameter values. They must be read to keep the archive in step,
	// although a load works them out again below.
	if (Ar.Ver() <= 63)
		Ar << ParmsSize;
	Ar << iNative;
	if (Ar.Ver() <= 63)
		Ar << NumParms;
	Ar << OperPrecedence;
	if (Ar.Ver() <= 63)
		Ar << ReturnValueOffset;
	Ar << FunctionFlags;
	// FunctionFlags has to be read first, as it tells whether a RepOffset follows at all.
	if (FunctionFlags & FUNC_Net)
		Ar << RepOffset;
	if (Ar.IsLoading())
	{
		// The layout is final here, since UStruct::Serialize ended with Link. Two 4-byte
		// parameters at 0 and 4, the second being the return value, give NumParms 2, ParmsSize 8
		// and ReturnValueOffset 4. Without a return value the offset stays 0xFFFF.
		NumParms = 0;
		ParmsSize = 0;
		ReturnValueOffset = 0xFFFF;
		for (UField* F = Children; F; F = F->Next)
		{
			UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(F);
			// Parameters come first in the chain, so the first field that is not one ends the
			// count; locals behind it are not included.
			if (!P || !(P->PropertyFlags & CPF_Parameter))
				break;
			NumParms++;
			ParmsSize = static_cast<_WORD>(P->Offset + P->GetSize());
			if (P->PropertyFlags & CPF_ReturnValue)
				ReturnValueOffset = static_cast<_WORD>(P->Offset);
		}
	}
	unguard;
}

void UFunction::PostLoad()
{
	guard(UFunction::PostLoad);
	UStruct::PostLoad();
	unguard;
}

// Chooses what runs when the function is called: the script interpreter's entry for script code,
// the registered native for a numbered function, or a native found by name when the number is 0.
// UField::PostLoad calls it, after the flags and the number have been read.
void UFunction::Bind()
{
	guard(UFunction::Bind);
	if (!(FunctionFlags & FUNC_Native))
	{
		// A script function with a native number is bad package data.
		if (iNative != 0)
			appThrowf(TEXT("Function %s: script function with native number %i"), *GetPathName(), INT(iNative));
		Func = ZR_NATIVE(UObject, ProcessInternal);
	}
	else if (iNative != 0)
	{
		// A number nobody registered is bad package data: that load fails.
		if (iNative >= EX_Max || !GNatives[iNative] || GNatives[iNative] == &ZrExecUndefined)
			appThrowf(TEXT("Function %s: native %i is not registered"), *GetPathName(), INT(iNative));
		Func = GNatives[iNative];
	}
	else
		ZrBindNativeByName(this);
	unguard;
}

// Uses the same rule as the load, with parameters at the head of the chain, and gives null for a
// function that returns nothing.
UProperty* UFunction::GetReturnProperty()
{
	for (UField* F = Children; F; F = F->Next)
	{
		UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(F);
		if (!P || !(P->PropertyFlags & CPF_Parameter))
			break;
		if (P->PropertyFlags & CPF_ReturnValue)
			return P;
	}
	return nullptr;
}

/*-----------------------------------------------------------------------------
    UState.
-----------------------------------------------------------------------------*/

static void InitStateMembers(UState* S)
{
	S->ProbeMask = 0;
	S->IgnoreMask = 0;
	S->StateFlags = 0;
	S->LabelTableOffset = 0;
	appMemzero(S->VfHash, sizeof(S->VfHash));
}

UState::UState(ENativeConstructor, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags,
               UState* InSuperState)
    : UStruct(EC_NativeConstructor, InSize, InName, InPackageName, InFlags, InSuperState)
{
	InitStateMembers(this);
}

UState::UState(EStaticConstructor, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
    : UStruct(EC_StaticConstructor, InSize, InName, InPackageName, InFlags)
{
	InitStateMembers(this);
}

UState::UState(UState* InSuperState) : UStruct(InSuperState) {}

void UState::Destroy()
{
	guard(UState::Destroy);
	UStruct::Destroy();
	unguard;
}

void UState::Serialize(FArchive& Ar)
{
	guard(UState::Serialize);
	UStruct::Serialize(Ar);
	Ar << ProbeMask << IgnoreMask << LabelTableOffset << StateFlags;
	unguard;
}

void UState::Link(FArchive& Ar, UBOOL Props)
{
	guard(UState::Link);
	UStruct::Link(Ar, Props);
	// The table begins as a copy of the super's, and own fields are put in front of the inherited
	// entries, so a lookup meets an override before the function it replaces. Being a copy, it
	// does not follow later changes: the super must be linked first.
	if (UState* Super = GetSuperState())
		appMemcpy(VfHash, Super->VfHash, sizeof(VfHash));
	else
		appMemzero(VfHash, sizeof(VfHash));
	for (UField* Field = Children; Field && Field->GetOuter() == this; Field = Field->Next)
	{
		if (Field->GetClass()->ClassFlags & (CLASS_IsAUFunction | CLASS_IsAUState))
		{
			// The mask works as a remainder only if STATE_HASH_COUNT is a power of two. With 256
			// buckets, a name index of 770 would go to bucket 2.
			const INT Bucket = Field->GetFName().GetIndex() & (STATE_HASH_COUNT - 1);
			Field->HashNext = VfHash[Bucket];
			VfHash[Bucket] = Field;
		}
	}
	unguard;
}

/*-----------------------------------------------------------------------------
    UClass.
-----------------------------------------------------------------------------*/

// The checksum of a class's script source: 0 without a class or a source
// buffer.
static DWORD ScriptTextCrcOf(UClass* Class)
{
	return Class && Class->ScriptText ? appStrCrc(*Class->ScriptText->Text) : 0;
}

// The checksum of the class's source is taken at construction, and IsUpToDate compares it with the
// source as it is later. A class without source text gives 0 both times and so counts as
// unchanged.
FDependency::FDependency(UClass* InClass, UBOOL InDeep)
    : Class(InClass), Deep(InDeep), ScriptTextCRC(ScriptTextCrcOf(InClass))
{
}

UBOOL FDependency::IsUpToDate()
{
	check(Class != nullptr);
	return ScriptTextCRC == ScriptTextCrcOf(Class);
}

FArchive& operator<<(FArchive& Ar, FDependency& Dep)
{
	Ar << *reinterpret_cast<UObject**>(&Dep.Class);
	return Ar << Dep.Deep << Dep.ScriptTextCRC;
}

FArchive& operator<<(FArchive& Ar, FLabelEntry& Label)
{
	return Ar << Label.Name << Label.iCode;
}

// A class always needs a class to live within, which PostLoad checks, so Object serves as the
// widest choice until something narrower is set.
UClass::UClass()
{
	ClassWithin = UObject::StaticClass();
}

UClass::UClass(UClass* InSuperClass) : UState(InSuperClass)
{
	ClassWithin = UObject::StaticClass();
	ClassConstructor = nullptr;
	ClassStaticConstructor = nullptr;
	ClassVTable = nullptr;
	ClassConfigText = nullptr;
	NativeSize = 0;
	if (GetSuperClass())
	{
		// A class made in memory starts as a copy of its super: same within class and same default
		// values. Bind then takes over the super's constructor, as this class has none of its own.
		ClassWithin = GetSuperClass()->ClassWithin;
		Defaults = GetSuperClass()->Defaults;
		Bind();
	}
}

static void InitClassMembers(UClass* C, DWORD InClassFlags, FGuid InGuid, const TCHAR* InConfigName,
                             FClassConstructor InCtor, FClassStaticConstructor InStaticCtor)
{
	C->ClassFlags = InClassFlags | CLASS_Native;
	C->ClassUnique = 0;
	C->ClassGuid = InGuid;
	C->ClassConfigText = InConfigName;
	C->ClassConstructor = InCtor;
	C->ClassStaticConstructor = InStaticCtor;
	C->ClassVTable = nullptr;
}

UClass::UClass(ENativeConstructor, DWORD InSize, DWORD InClassFlags, UClass* InSuperClass, UClass* InWithinClass,
               FGuid InGuid, const TCHAR* InNameStr, const TCHAR* InPackageName, const TCHAR* InClassConfigName,
               DWORD InFlags, FClassConstructor InClassConstructor, FClassStaticConstructor InClassStaticConstructor)
    : UState(EC_NativeConstructor, InSize, InNameStr, InPackageName, InFlags, InSuperClass)
{
	InitClassMembers(this, InClassFlags, InGuid, InClassConfigName, InClassConstructor, InClassStaticConstructor);
	ClassWithin = InWithinClass;
	// Remembers the compiled size apart from PropertiesSize, which Link recomputes when a package
	// is loaded. CheckNativeLayout compares the two; 0 marks a class without a compiled
	// counterpart.
	NativeSize = INT(InSize);
}

UClass::UClass(EStaticConstructor, DWORD InSize, DWORD InClassFlags, FGuid InGuid, const TCHAR* InNameStr,
               const TCHAR* InPackageName, const TCHAR* InClassConfigName, DWORD InFlags,
               FClassConstructor InClassConstructor, FClassStaticConstructor InClassStaticConstructor)
    : UState(EC_StaticConstructor, InSize, InNameStr, InPackageName, InFlags)
{
	InitClassMembers(this, InClassFlags, InGuid, InClassConfigName, InClassConstructor, InClassStaticConstructor);
	ClassWithin = nullptr;
	NativeSize = INT(InSize);
}

namespace
{
// One module's member tables for one package. Only the pointers are kept, so the name and the
// tables must outlive the registration, as static data does.
struct FNativeTables
{
	const TCHAR* Package;
	const FMemberTableInfo* Tables;
	INT Count;
};
TArray<FNativeTables>& NativeTables()
{
	// A static local is made at the first call, so modules can register their tables during static
	// initialization in whatever order they start.
	static TArray<FNativeTables> Tables;
	return Tables;
}
} // namespace

void appRegisterNativeMemberTables(const TCHAR* Package, const FMemberTableInfo* Tables, INT Count)
{
	// A package's classes may come from several modules, each with its own
	// set of tables: a set registered again replaces itself.
	TArray<FNativeTables>& All = NativeTables();
	for (INT i = 0; i < All.Num(); i++)
		if (appStricmp(All(i).Package, Package) == 0 && All(i).Tables == Tables)
		{
			All(i).Tables = Tables;
			All(i).Count = Count;
			return;
		}
	All.AddItem(FNativeTables{Package, Tables, Count});
}

// Finds the package by address: Shape must point into a registered event array, and a copy of an
// entry is not recognized. The end of each array is exclusive.
const TCHAR* appNativeEventPackage(const FMemberEvent* Shape)
{
	const TArray<FNativeTables>& All = NativeTables();
	for (INT i = 0; i < All.Num(); i++)
		for (INT t = 0; t < All(i).Count; t++)
		{
			const FMemberTableInfo& T = All(i).Tables[t];
			if (T.Events && Shape >= T.Events && Shape < T.Events + T.NumEvents)
				return All(i).Package;
		}
	return nullptr;
}

// Builds the name of the hidden property behind a delegate, so "OnClick" becomes
// "__OnClick__Delegate". CheckNativeLayout uses it to find that property.
FString appDelegatePropertyName(const TCHAR* DelegateName)
{
	return FString(TEXT("__")) + DelegateName + TEXT("__Delegate");
}

// Splits an element description at its colon: "struct:Vector" gives Struct with Ref at "Vector",
// while "int" gives Int with an empty Ref. Ref points into Spec and is valid only as long as that
// text. Case is ignored, and an unknown word gives None.
EMemberKind appElementKind(const TCHAR* Spec, const TCHAR*& Ref)
{
	static const struct
	{
		const TCHAR* Word;
		EMemberKind Kind;
	} Kinds[] = {
	    {TEXT("byte"), EMemberKind::Byte},     {TEXT("int"), EMemberKind::Int},
	    {TEXT("bool"), EMemberKind::Bool},     {TEXT("float"), EMemberKind::Float},
	    {TEXT("name"), EMemberKind::Name},     {TEXT("string"), EMemberKind::String},
	    {TEXT("object"), EMemberKind::Object}, {TEXT("class"), EMemberKind::Class},
	    {TEXT("struct"), EMemberKind::Struct}, {TEXT("pointer"), EMemberKind::Pointer},
	};
	const TCHAR* Colon = appStrchr(Spec, ':');
	const FString Word = Colon ? FString(Spec).Left(INT(Colon - Spec)) : FString(Spec);
	Ref = Colon ? Colon + 1 : TEXT("");
	for (const auto& K : Kinds)
		if (appStricmp(*Word, K.Word) == 0)
			return K.Kind;
	return EMemberKind::None;
}

// Package names are compared without regard to case, but class names must match exactly. The
// search goes on past sets without the class, since one package may have several. Null means that
// no table describes it.
const FMemberTableInfo* appFindNativeMemberTable(const TCHAR* Package, const TCHAR* ClassNameCPP)
{
	const TArray<FNativeTables>& All = NativeTables();
	for (INT i = 0; i < All.Num(); i++)
		if (appStricmp(All(i).Package, Package) == 0)
			for (INT t = 0; t < All(i).Count; t++)
				if (appStrcmp(All(i).Tables[t].ClassName, ClassNameCPP) == 0)
					return &All(i).Tables[t];
	return nullptr;
}

void appDeclareConfigMembers(UObject* Defaults, const FMemberRow* Rows, INT Count, INT Start)
{
	guard(appDeclareConfigMembers);
	BYTE* Base = reinterpret_cast<BYTE*>(Defaults);
	for (INT i = 0; i < Count; i++)
	{
		const FMemberRow& R = Rows[i];
		if (!(R.Flags & CPF_Config))
			continue;
		// The place depends on all rows before this one, including those that are not
		// configurable, so it is worked out from the full table and not from the rows handled
		// here.
		const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(Rows, Count, Start, i);
		BYTE* Member = Base + Place.Offset;
		UProperty* P = nullptr;
		switch (R.Kind)
		{
		case EMemberKind::Int:
			P = appDeclareNativeProperty<UIntProperty>(Defaults, Member, R.Name, R.Flags);
			break;
		case EMemberKind::Float:
			P = appDeclareNativeProperty<UFloatProperty>(Defaults, Member, R.Name, R.Flags);
			break;
		case EMemberKind::Byte:
			P = appDeclareNativeProperty<UByteProperty>(Defaults, Member, R.Name, R.Flags, static_cast<UEnum*>(nullptr));
			break;
		case EMemberKind::Bool:
			// Booleans share a word and are told apart by their mask: bit 3 gives 8.
			P = appDeclareNativeProperty<UBoolProperty>(Defaults, Member, R.Name, R.Flags, DWORD(1u << Place.Bit));
			break;
		case EMemberKind::String:
			P = appDeclareNativeProperty<UStrProperty>(Defaults, Member, R.Name, R.Flags);
			break;
		case EMemberKind::Array:
			// Of the arrays only those of strings are declared. P stays null for them, so the
			// array dimension below is not applied.
			if (appStricmp(R.Ref, TEXT("string")) == 0)
				appDeclareNativeArrayProperty<UStrProperty>(Defaults, Member, R.Name, R.Flags, TEXT("StrProperty0"));
			break;
		default:
			break;
		}
		if (P && R.ArrayDim > 1)
			P->ArrayDim = R.ArrayDim;
	}
	unguard;
}

void UClass::CheckNativeLayout(FArchive& Ar)
{
	guard(UClass::CheckNativeLayout);
	// Without a compiled counterpart there is no member that could be out of place.
	if (!NativeSize)
		return;
	// A size that differs ends the load after every member that moved with
	// it is logged; otherwise the first member out of place ends it.
	const UBOOL SizeDiffers = GetPropertiesSize() != NativeSize;
	const UObject* Package = GetOuter();
	const FMemberTableInfo* Table = Package ? appFindNativeMemberTable(Package->GetName(), *GetNameCPP()) : nullptr;
	for (INT i = 0; Table && i < Table->Count; i++)
	{
		const FMemberTableInfo& T = *Table;
		const FMemberRow& Row = T.Rows[i];
		if (Row.Kind == EMemberKind::Bits || Row.Kind == EMemberKind::None)
			continue;
		UProperty* Found = nullptr;
		const FString ScriptName =
		    Row.Kind == EMemberKind::Delegate ? appDelegatePropertyName(Row.Name) : FString(Row.Name);
		// Only the class's own chain is searched, because the table describes the members this
		// class adds. Those of the super are compared when the super is loaded.
		for (UField* Field = Children; Field && !Found; Field = Field->Next)
			if (Field->IsA(UProperty::StaticClass()) && appStricmp(Field->GetName(), *ScriptName) == 0)
				Found = static_cast<UProperty*>(Field);
		const ZrMemberLayout::FPlace Place = ZrMemberLayout::Walk(T.Rows, T.Count, T.Start, i);
		// A native block is held as words (ZrMemberLayout::NativeWords).
		const INT Dim = Row.Kind == EMemberKind::Bool     ? 1
		                : Row.Kind == EMemberKind::Native ? ZrMemberLayout::NativeWords(Row)
		                                                  : Row.ArrayDim;
		if (!Found)
		{
			if (SizeDiffers)
			{
				GLog->Logf(TEXT("%s: no property %s, which native code reads"), *GetFullName(), Row.Name);
				continue;
			}
			Ar.SetError(1);
			appThrowf(TEXT("%s: no property %s, which native code reads"), *GetFullName(), Row.Name);
		}
		// A boolean is measured as the whole word it shares, whatever its bit. The mask says which
		// bit is meant: Place.Bit 2 requires a property with BitMask 4.
		const INT Bytes = ZrMemberLayout::ElementSize(Row) * (Row.Kind == EMemberKind::Bool ? 1 : Row.ArrayDim);
		const DWORD Mask = Row.Kind == EMemberKind::Bool ? 1u << Place.Bit : 0;
		const UBoolProperty* Bool = Found->IsA(UBoolProperty::StaticClass()) ? static_cast<UBoolProperty*>(Found)
		                                                                       : nullptr;
		// Offset, total size and dimension must all agree, as native code reads the member
		// directly. The comparison of Mask and Bool makes sure that a boolean row meets a boolean
		// property and that no other row does.
		if (Found->Offset != Place.Offset || Found->GetSize() != Bytes || Found->ArrayDim != Dim ||
		    (Mask != 0) != (Bool != nullptr) || (Bool && Bool->BitMask != Mask))
		{
			if (SizeDiffers)
			{
				GLog->Logf(TEXT("%s: property %s is %i bytes at %i, native code has %i bytes at %i"), *GetFullName(),
				           Found->GetName(), Found->GetSize(), Found->Offset, Bytes, Place.Offset);
				continue;
			}
			Ar.SetError(1);
			appThrowf(TEXT("%s: property %s is %i bytes at %i, native code has %i bytes at %i"), *GetFullName(),
			          Found->GetName(), Found->GetSize(), Found->Offset, Bytes, Place.Offset);
		}
	}
	if (SizeDiffers)
	{
		Ar.SetError(1);
		appThrowf(TEXT("%s: script size %i differs from the native size %i"), *GetFullName(), GetPropertiesSize(),
		          NativeSize);
	}
	unguard;
}

// Brings a class whose load broke off back to a usable state without own fields. The lists are
// emptied before Link, so that it rebuilds them from the super alone and does not touch half-read
// fields.
void UClass::ResetAfterFailedLoad()
{
	guard(UClass::ResetAfterFailedLoad);
	Children = nullptr;
	Script.Empty();
	appMemzero(VfHash, sizeof(VfHash));
	NetFields.Empty();
	ClassReps.Empty();
	FArchive Ar;
	Link(Ar, 1);
	// With no fields left, Link arrives at little more than the super's size. Compiled objects
	// still take up their native size, so that is restored before the defaults block is allocated.
	if (NativeSize)
		PropertiesSize = NativeSize;
	Defaults.Empty();
	Defaults.AddZeroed(GetPropertiesSize());
	InitClassDefaultObject(this);
	unguard;
}

// Actor and the classes below it take the prefix A, the others U: a class Pawn under Actor is
// "APawn". Bind and CheckNativeLayout look up native exports and tables by this name, so it must
// match the C++ spelling.
FString UClass::GetNameCPP()
{
	for (UClass* C = this; C; C = C->GetSuperClass())
		if (appStricmp(C->GetName(), TEXT("Actor")) == 0)
			return FString::Printf(TEXT("A%s"), GetName());
	return FString::Printf(TEXT("U%s"), GetName());
}

void UClass::Register()
{
	guard(UClass::Register);
	UState::Register();
	ClassConfigName = ClassConfigText ? FName(ClassConfigText) : FName(NAME_System);
	// The order matters from here on: the default object needs its zeroed block, the static
	// constructor runs on that object, and Link must come after it to take in the properties it
	// has declared.
	Defaults.Empty();
	Defaults.AddZeroed(GetPropertiesSize());
	InitClassDefaultObject(this);
	UClass* SuperClass = GetSuperClass();
	// A class without a static constructor of its own carries its super's pointer. Running that
	// again would repeat the super's declarations on this class.
	if (!SuperClass || ClassStaticConstructor != SuperClass->ClassStaticConstructor)
		(GetDefaultObject()->*ClassStaticConstructor)();
	if (SuperClass)
		ClassFlags |= SuperClass->ClassFlags & CLASS_Inherit;
	ClassFlags = appInheritedClassFlags(ClassFlags, 0);
	FArchive ArDummy;
	// Props is 0 because the offsets come from the compiler; a new layout could differ from the
	// members that native code uses.
	Link(ArDummy, 0);
	// A native class has no stored default text: it is made from the
	// compiled defaults, before any configuration overwrites them.
	appFillDefaultPropText(this);
	if ((GUglyHackFlags & 0x40) && !IsChildOf(UCommandlet::StaticClass()))
		return;
	GetDefaultObject()->LoadConfig();
	GetDefaultObject()->LoadLocalized();
	unguard;
}

void UClass::Bind()
{
	guard(UClass::Bind);
	UStruct::Bind();
	check(GIsEditor || GetSuperClass() || this == UObject::StaticClass());
	// Looks for an exported pointer such as "autoclassAPawn" in the package's module. It must lead
	// to this very class object. The editor accepts a missing export and goes on with the super's
	// constructor.
	if (!ClassConstructor && (GetFlags() & RF_Native))
	{
		const FString ExportName = FString(TEXT("autoclass")) + GetNameCPP();
		UClass** ClassPtr = static_cast<UClass**>(GetOutermostPackage(this)->GetDllExport(*ExportName, 0));
		if (ClassPtr)
		{
			check(*ClassPtr);
			check(*ClassPtr == this);
			ClassConstructor = (*ClassPtr)->ClassConstructor;
		}
		else if (!GIsEditor)
		{
			GError->Logf(TEXT("Can't bind to native class %s"), *GetPathName());
		}
	}
	// Binding the super first makes this climb as far as needed, so a script class ends up with
	// the constructor of its nearest native ancestor.
	if (!ClassConstructor && GetSuperClass())
	{
		GetSuperClass()->Bind();
		ClassConstructor = GetSuperClass()->ClassConstructor;
	}
	if (!ClassVTable && GetSuperClass())
		ClassVTable = GetSuperClass()->ClassVTable;
	check(GIsEditor || ClassConstructor);
	unguard;
}

void UClass::Link(FArchive& Ar, UBOOL Props)
{
	guard(UClass::Link);
	UState::Link(Ar, Props);
	if (!GIsEditor)
	{
		// Link may run more than once for a class, so the lists are cleared before they are
		// filled.
		NetFields.Empty();
		ClassReps.Empty();
		// The super's records come first and keep their positions, so an inherited property has
		// the same RepIndex in every subclass. After 5 inherited records, an own array of 3
		// elements gets RepIndex 5 and takes records 5 to 7; the next property starts at 8.
		if (GetSuperClass())
			for (const FRepRecord& R : GetSuperClass()->ClassReps)
				ClassReps.AddItem(R);
		for (TFieldIterator<UField> It(this); It && It->GetOwnerClass() == this; ++It)
		{
			if (UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(*It))
			{
				if (P->PropertyFlags & CPF_Net)
				{
					NetFields.AddItem(P);
					if (P->GetOuter() == this)
					{
						P->RepIndex = static_cast<_WORD>(ClassReps.Num());
						for (INT i = 0; i < P->ArrayDim; i++)
							ClassReps.AddItem(FRepRecord(P, i));
					}
				}
			}
			else if (UFunction* F = FlagCast<UFunction, CLASS_IsAUFunction>(*It))
			{
				// A function that overrides another is left out, since the one it replaces is
				// already listed by the class that first declared it.
				if ((F->FunctionFlags & FUNC_Net) && !F->GetSuperFunction())
					NetFields.AddItem(F);
			}
		}
		NetFields.Shrink();
		Sort(NetFields.GetData(), NetFields.Num());
	}
	unguard;
}

// Whether a data block of Size bytes holds every element of every property
// the class's field chains (its own and its supers') lead to.
static UBOOL PropertiesFitIn(UClass* Class, INT Size)
{
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Class); It; ++It)
	{
		const UProperty* P = *It;
		// The sum is made in 64 bits, because the values come from a package: 65536 elements of
		// 65536 bytes would wrap to 0 in 32 bits and seem to fit.
		if (P->Offset < 0 || P->ElementSize < 0 || P->ArrayDim < 1 ||
		    static_cast<SQWORD>(P->Offset) + static_cast<SQWORD>(P->ArrayDim) * P->ElementSize > Size)
			return 0;
	}
	return 1;
}

// Whether two properties of the class's field chains share storage. Only
// booleans share, each with its own bit of one 32-bit word.
static UBOOL PropertiesOverlap(UClass* Class)
{
	struct FRange
	{
		SQWORD Start, End;
		const UProperty* Property;
	};
	TArray<FRange> Ranges;
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Class); It; ++It)
	{
		const UProperty* P = *It;
		const SQWORD Start = P->Offset;
		Ranges.AddItem(FRange{Start, Start + static_cast<SQWORD>(P->ArrayDim) * P->ElementSize, P});
	}
	Sort(Ranges.GetData(), Ranges.Num(),
	     [](const FRange& A, const FRange& B) -> INT
	     {
		     if (A.Start != B.Start)
			     return A.Start < B.Start ? -1 : 1;
		     return A.End < B.End ? -1 : A.End > B.End ? 1 : 0;
	     });
	for (INT i = 1; i < Ranges.Num(); i++)
	{
		const FRange& A = Ranges(i - 1);
		const FRange& B = Ranges(i);
		// Ends are exclusive, so 48 to 52 and 52 to 56 only touch. Ranges without any bytes cannot
		// share storage and are passed over.
		if (B.Start >= A.End || A.Start == A.End || B.Start == B.End)
			continue;
		const UBoolProperty* BoolA =
		    A.Property->IsA(UBoolProperty::StaticClass()) ? static_cast<const UBoolProperty*>(A.Property) : nullptr;
		const UBoolProperty* BoolB =
		    B.Property->IsA(UBoolProperty::StaticClass()) ? static_cast<const UBoolProperty*>(B.Property) : nullptr;
		// Two booleans at 48 with masks 1 and 2 may stand together. The same mask twice, or a
		// boolean beside an integer at 48, is an overlap.
		if (BoolA && BoolB && A.Start == B.Start && !(BoolA->BitMask & BoolB->BitMask))
			continue;
		return 1;
	}
	return 0;
}

void UClass::Serialize(FArchive& Ar)
{
	guard(UClass::Serialize);
	UState::Serialize(Ar);
	if (Ar.Ver() <= 61)
	{
		// Packages up to version 61 hold one more integer here. It is read and dropped to keep the
		// following values in step.
		INT Obsolete = 0;
		Ar << Obsolete;
		SetFlags(RF_Public | RF_KeepUnreferenced);
	}
	Ar << ClassFlags << ClassGuid.A << ClassGuid.B << ClassGuid.C << ClassGuid.D;
	Ar << Dependencies << PackageImports;
	if (Ar.Ver() > 61)
	{
		SerializeRef(Ar, ClassWithin, this);
		// Every class lives within one (objects are made only in an outer of
		// that class): a stored class without one is damaged.
		if (Ar.IsLoading() && !ClassWithin)
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: class without a within class"), *GetFullName());
		}
		Ar << ClassConfigName;
	}
	else
	{
		ClassConfigName = NAME_System;
	}
	if (Ar.Ver() > 98)
		Ar << HideCategories;

	if (Ar.IsLoading())
	{
		if (GetPropertiesSize() < static_cast<INT>(sizeof(UObject)))
			appThrowf(TEXT("%s: properties smaller than an object"), *GetFullName());
		// The super's size is the floor for own properties, and its defaults are the base for the
		// tagged values, so it has to be loaded completely by now.
		if (GetSuperClass() && (GetSuperClass()->GetFlags() & (DWORD(RF_NeedLoad) | RF_DataLoading)))
			appThrowf(TEXT("%s: super class not loaded"), *GetFullName());
		// A damaged package may chain in a field of another struct: its
		// layout is settled there, maybe past the end of this class's data.
		INT Steps = 0;
		for (UField* Field = Children; Field; Field = Field->Next)
			if (Field->GetOuter() != this || ++Steps > UObject::GetObjectTableSize())
			{
				Ar.SetError(1);
				appThrowf(TEXT("%s: field %s does not belong to the class"), *GetFullName(), *Field->GetFullName());
			}
		// The defaults block must hold every property.
		if (!PropertiesFitIn(this, GetPropertiesSize()))
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: a property lies outside the class's data"), *GetFullName());
		}
		// Own properties follow the super class's data; only Object itself
		// describes the object header, with native properties.
		UClass* Super = GetSuperClass();
		if (!Super && this != UObject::StaticClass())
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: class without a super class"), *GetFullName());
		}
		// With a super of 48 bytes, an own property at 44 would overwrite inherited data and is
		// refused.
		const INT Floor = Super ? Super->GetPropertiesSize() : static_cast<INT>(sizeof(UObject));
		for (UField* Field = Children; Field; Field = Field->Next)
			if (Field->IsA(UProperty::StaticClass()))
			{
				const UProperty* P = static_cast<UProperty*>(Field);
				if (P->Offset < Floor && (Super || !(P->PropertyFlags & CPF_Native)))
				{
					Ar.SetError(1);
					appThrowf(TEXT("%s: property %s lies inside the super class's data"), *GetFullName(), P->GetName());
				}
			}
		if (PropertiesOverlap(this))
		{
			Ar.SetError(1);
			appThrowf(TEXT("%s: properties share storage"), *GetFullName());
		}
		// Runs before any default value is written, so a layout that native code cannot use never
		// gets a default object.
		CheckNativeLayout(Ar);
		Defaults.Empty();
		Defaults.AddZeroed(GetPropertiesSize());
		InitClassDefaultObject(this);
		SerializeTaggedProperties(Ar, Defaults.GetData(), GetSuperClass());
		// The defaults that differ from the super class's, as text: what
		// a configuration reset restores.
		if (!GIsEditor && Defaults.Num() && !DefaultPropText.Len())
			appFillDefaultPropText(this);
		if ((ClassFlags & CLASS_ParseConfig))
		{
			FString Value;
			const FString Key = FString(GetName()) + TEXT("=");
			// For a class Foo, "Foo=Bar" on the command line makes Bar the configuration name.
			// LoadConfig uses that name, so this has to come first.
			if (Parse(appCmdLine(), *Key, Value))
				ClassConfigName = FName(*Value);
		}
		if (!(GUglyHackFlags & 0x40))
		{
			GetDefaultObject()->LoadConfig();
			GetDefaultObject()->LoadLocalized();
		}
		ClassUnique = 0;
		if (Ar.Ver() <= 61)
			ClassWithin = UObject::StaticClass();
	}
	else
	{
		// A class made in memory may have properties but no defaults yet
		// (or fewer bytes than its layout): its defaults are then neither
		// stored nor walked.
		const UBOOL HaveDefaults = Defaults.Num() > 0 && PropertiesFitIn(this, Defaults.Num());
		if (Ar.IsSaving())
		{
			if (HaveDefaults)
				SerializeTaggedProperties(Ar, Defaults.GetData(), GetSuperClass());
			else if (Defaults.Num())
			{
				// Part of a block would not load back as it was.
				Ar.SetError(1);
				appThrowf(TEXT("%s: the defaults do not cover the properties"), *GetFullName());
			}
			else
			{
				// Nothing differs from the super class.
				FName Terminator(NAME_None);
				// A None name ends a list of tagged properties, so a reader finds an empty but
				// complete list.
				Ar << Terminator;
			}
		}
		else
		{
			// Archives that neither load nor save come here, to count memory or to visit
			// references.
			Ar.CountBytes(Defaults.Num(), Defaults.Num());
			if (HaveDefaults)
				SerializeBin(Ar, Defaults.GetData(), 0);
		}
	}
	unguard;
}

void UClass::PostLoad()
{
	guard(UClass::PostLoad);
	check(ClassWithin);
	UState::PostLoad();
	// The super may not have had its own PostLoad yet. Bind does not depend on that, as it binds
	// the super itself when it needs a constructor.
	if (GetSuperClass())
		GetSuperClass()->ConditionalPostLoad();
	unguard;
}

void UClass::Destroy()
{
	guard(UClass::Destroy);
	NetFields.Empty();
	Dependencies.Empty();
	PackageImports.Empty();
	// ExitProperties uses the class's properties to release what the default values own, so it
	// must run while both the block and the field chains still exist.
	if (Defaults.Num())
		ExitProperties(Defaults.GetData(), this);
	Defaults.Empty();
	DefaultPropText = FString();
	UState::Destroy();
	unguard;
}

/*-----------------------------------------------------------------------------
    UConst, UEnum.
-----------------------------------------------------------------------------*/

UConst::UConst(UConst* InSuperConst, const TCHAR* InValue) : UField(InSuperConst), Value(InValue) {}

// The value is kept as text and follows the field links in the archive.
void UConst::Serialize(FArchive& Ar)
{
	guard(UConst::Serialize);
	UField::Serialize(Ar);
	Ar << Value;
	unguard;
}

UEnum::UEnum(UEnum* InSuperEnum) : UField(InSuperEnum) {}

void UEnum::Serialize(FArchive& Ar)
{
	guard(UEnum::Serialize);
	UField::Serialize(Ar);
	Ar << Names;
	unguard;
}
