// UObject: construction, names, lifecycle routing, serialisation and
// field lookup.
#include "ZrObject.h"
#include "ZrMalloc.h"
#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrClass.h"
#include "ZrCoreClasses.h"
#include "ZrLinker.h"
#include "ZrObjectSerialTable.h"
#include "ZrError.h"
#include "ZrOutputDevice.h"

// Implements the behaviour shared by objects that live in the global object table: birth and
// death, path names, load and destroy routing, serialisation, and lookup of functions and states.
// An object is known to the table by Index and to the name hash by Name, so code that changes
// either must keep both structures in step. The Conditional methods guard the overridable steps
// with flags and check that an override reached the base version. Serialize moves the header, the
// state frame and then the properties, and the field lookups read the hash tables of the current
// state and class.
IMPLEMENT_CLASS(UObject)

UBOOL GIsEditor = 0;
// While this is 0, StaticAllocateObject gives unnamed temporary or transient-package objects their
// class's name; otherwise they get a unique one.
UBOOL GTransientNaming = 0;
DWORD GUglyHackFlags = 0;

FStateFrame::FStateFrame(UObject* InObject) : FFrame(InObject)
{
	// Until another state is set, StateNode is the class itself, so FindObjectField's state step
	// simply searches the class's own table.
	Node = InObject->GetClass();
	StateNode = InObject->GetClass();
}

/*-----------------------------------------------------------------------------
    Construction.
-----------------------------------------------------------------------------*/

UObject::UObject(const UObject& Src)
{
	guard(UObject::UObject);
	check(&Src);
	if (Src.GetClass() != GetClass())
		GError->Logf(TEXT("Attempt to copy-construct %s from %s"), *GetFullName(), *Src.GetFullName());
	unguard;
}

// Only the classes are compared. Name, outer, index and hash link are the target's identity in the
// object table and stay as they are.
UObject& UObject::operator=(const UObject& Src)
{
	guard(UObject::operator=);
	check(&Src);
	if (Src.GetClass() != GetClass())
		GError->Logf(TEXT("Attempt to assign %s from %s"), *GetFullName(), *Src.GetFullName());
	return *this;
	unguard;
}

UObject::UObject(EInPlaceConstructor, UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags)
{
	guard(UObject::UObject);
	// Passing this as the memory means that, if an object of this name and class already exists in
	// the outer, it must be this very object; StaticAllocateObject checks that.
	StaticAllocateObject(InClass, InOuter, InName, InFlags, nullptr, GErrorDevice(), this);
	unguard;
}

UObject::UObject(ENativeConstructor, UClass* InClass, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
{
	guard(UObject::UObject);
	// INDEX_NONE marks an object that is not in the table yet: ConditionalRegister acts on it,
	// while ConditionalDestroy and the destructor's table cleanup pass it by.
	Index = INDEX_NONE;
	HashNext = nullptr;
	StateFrame = nullptr;
	_Linker = nullptr;
	_LinkerIndex = INDEX_NONE;
	Outer = nullptr;
	// RF_Native survives replacement: StaticAllocateObject copies it from the old object when a
	// loaded one takes its memory.
	ObjectFlags = InFlags | RF_Native;
	Name = NAME_None;
	Class = InClass;
	// Native registration is allowed only while a package binds its code.
	check(!GObjNoRegister);
	LinkRegistrant(InName, InPackageName, 1);
	if (GObjInitialized && GetClass() == UObject::StaticClass())
		Register();
	unguard;
}

UObject::UObject(EStaticConstructor, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
{
	guard(UObject::UObject);
	Index = INDEX_NONE;
	HashNext = nullptr;
	StateFrame = nullptr;
	_Linker = nullptr;
	_LinkerIndex = INDEX_NONE;
	Outer = nullptr;
	ObjectFlags = InFlags | RF_Native;
	Name = NAME_None;
	// The class is not known yet at this point, which is one case where GetFullName must cope with
	// a null class.
	Class = nullptr;
	LinkRegistrant(InName, InPackageName, !GObjInitialized);
	unguard;
}

// Counterpart of the appMalloc in StaticAllocateObject; memory from another allocator must not
// reach it.
void UObject::operator delete(void* Object)
{
	appFree(Object);
}

UObject::~UObject() noexcept(false)
{
	guard(UObject::~UObject);
	if (Index != INDEX_NONE && GObjInitialized && !GIsCriticalError)
	{
		check(IsValid());
		// Does nothing if Destroy has already run. From inside this destructor a virtual call no
		// longer reaches derived classes, so an object whose class overrides Destroy needs
		// ConditionalDestroy before its destruction starts.
		ConditionalDestroy();
		// Destroy left the outer's index here: the outer may be gone.
		UnhashObject(_LinkerIndex);
		// Unhashing comes first because it finds the predecessor through Index. The slot must be
		// null before the index is reused, as AddObject checks, and StaticAllocateObject expects
		// this index to be the last one in GObjAvailable.
		GObjObjects(Index) = nullptr;
		GObjAvailable.AddItem(Index);
		appObjectSerialGone(Index);
	}
	FreeStateFrame();
	unguard;
}

void UObject::FreeStateFrame()
{
	if (StateFrame)
	{
		// The frame was built by placement new in appMalloc memory, so it needs an explicit
		// destructor call and then appFree, not delete.
		StateFrame->~FStateFrame();
		appFree(StateFrame);
		StateFrame = nullptr;
	}
}

/*-----------------------------------------------------------------------------
    Names.
-----------------------------------------------------------------------------*/

UBOOL UObject::IsIn(UObject* SomeOuter) const
{
	// The walk starts at the outer, so an object is not in itself. A null SomeOuter gives 1 for
	// any object.
	for (UObject* It = GetOuter(); It; It = It->GetOuter())
		if (It == SomeOuter)
			return 1;
	return SomeOuter == nullptr;
}

FString UObject::GetPathName(UObject* StopOuter) const
{
	guard(UObject::GetPathName);
	if (this == StopOuter)
		return FString(TEXT("None"));
	// Outermost first, built from the inside out.
	TArray<const UObject*> Chain;
	// For A inside B inside C the chain is A, B, C and the result "C.B.A"; with C as StopOuter it
	// is "B.A". A StopOuter that is not on the chain has no effect, and the full path comes out.
	for (const UObject* It = this; It && It != StopOuter; It = It->GetOuter())
		Chain.AddItem(It);
	FString Result;
	for (INT i = Chain.Num() - 1; i >= 0; i--)
	{
		Result += Chain(i)->GetName();
		if (i)
			Result += TEXT(".");
	}
	return Result;
	unguard;
}

FString UObject::GetFullName() const
{
	guard(UObject::GetFullName);
	FString Result(GetClass() ? GetClass()->GetName() : TEXT("None"));
	Result += TEXT(" ");
	Result += GetPathName();
	return Result;
	unguard;
}

FString GetFullNameSafe(const UObject* Obj)
{
	return Obj ? Obj->GetFullName() : FString(TEXT("None"));
}

FString GetPathNameSafe(const UObject* Obj)
{
	return Obj ? Obj->GetPathName() : FString(TEXT("None"));
}

UBOOL UObject::IsValid() const
{
	guard(UObject::IsValid);
	// The range test must come before the slot is read. The later tests catch an index whose slot
	// was emptied or given to another object.
	if (Index < 0 || Index >= GObjObjects.Num())
	{
		GLog->Logf(NAME_Warning, TEXT("Invalid object index %i"), Index);
		GLog->Logf(NAME_Warning, TEXT("This is: %s"), *GetFullName());
		return 0;
	}
	if (!GObjObjects(Index))
	{
		GLog->Logf(NAME_Warning, TEXT("Empty slot"));
		GLog->Logf(NAME_Warning, TEXT("This is: %s"), *GetFullName());
		return 0;
	}
	if (GObjObjects(Index) != this)
	{
		GLog->Logf(NAME_Warning, TEXT("Other object in slot"));
		GLog->Logf(NAME_Warning, TEXT("Other is: %s"), *GObjObjects(Index)->GetFullName());
		GLog->Logf(NAME_Warning, TEXT("This is: %s"), *GetFullName());
		return 0;
	}
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Lifecycle routing.
-----------------------------------------------------------------------------*/

UBOOL UObject::ConditionalDestroy()
{
	guard(UObject::ConditionalDestroy);
	if (Index == INDEX_NONE || (GetFlags() & RF_Destroyed))
		return 0;
	// Set before the call, so that a nested or repeated ConditionalDestroy returns 0 instead of
	// destroying twice. RF_DestroyRouted is cleared and set again only by UObject::Destroy, which
	// exposes an override that forgets to call its parent.
	SetFlags(RF_Destroyed);
	ClearFlags(RF_DestroyRouted);
	Destroy();
	if (!(GetFlags() & RF_DestroyRouted))
		GError->Logf(TEXT("%s failed to route Destroy"), *GetFullName());
	return 1;
	unguard;
}

void UObject::ConditionalPostLoad()
{
	guard(UObject::ConditionalPostLoad);
	if (GetFlags() & RF_NeedPostLoad)
	{
		// RF_NeedPostLoad goes first, so a nested call during PostLoad does not run it again. The
		// routed flag works as in ConditionalDestroy.
		ClearFlags(RF_NeedPostLoad | RF_PostLoadRouted);
		PostLoad();
		if (!(GetFlags() & RF_PostLoadRouted))
			GError->Logf(TEXT("%s failed to route PostLoad"), *GetFullName());
	}
	unguard;
}

void UObject::ConditionalRegister()
{
	guard(UObject::ConditionalRegister);
	if (Index == INDEX_NONE)
	{
		INT i;
		for (i = 0; i < GObjRegistrants.Num(); i++)
			if (GObjRegistrants(i) == this)
				break;
		// The loop ends at Num when nothing matched, so an object without an index must be waiting
		// in GObjRegistrants.
		check(i != GObjRegistrants.Num());
		Register();
	}
	unguard;
}

void UObject::ConditionalShutdownAfterError()
{
	if (!(GetFlags() & RF_ErrorShutdownDone))
	{
		// Set before the attempt, so a failing object is not tried again. An exception stops here
		// and does not interrupt the caller.
		SetFlags(RF_ErrorShutdownDone);
		try
		{
			ShutdownAfterError();
		}
		catch (...)
		{
			GLog->Log(NAME_Exit, TEXT("Double fault in object ShutdownAfterError"));
		}
	}
}

void UObject::PostLoad()
{
	guard(UObject::PostLoad);
	SetFlags(RF_PostLoadRouted);
	if ((GetFlags() & RF_LocalizedPerObject) && !(GUglyHackFlags & 0x40))
		LoadLocalized();
	// Re-instancing of sub-objects that still equal the class defaults
	// belongs to the object-reference property kinds.
	unguard;
}

void UObject::Destroy()
{
	guard(UObject::Destroy);
	SetFlags(RF_DestroyRouted);
	// Frees the property values through the class's ConstructorLink, so the class must still be
	// intact when its objects are destroyed.
	if (GetClass())
		ExitProperties(reinterpret_cast<BYTE*>(this), GetClass());
	SetLinker(nullptr, INDEX_NONE);
	// Must follow SetLinker, which resets this field to INDEX_NONE. With _Linker now null, the
	// value is no longer read as an export index.
	_LinkerIndex = Outer ? Outer->GetIndex() : 0;
	unguard;
}

void UObject::SetLinker(ULinkerLoad* L, INT I)
{
	// Leaving a loader clears that loader's export record of this object.
	if (_Linker && (_Linker != L || _LinkerIndex != I) && _LinkerIndex >= 0 &&
	    _LinkerIndex < _Linker->ExportMap.Num() && _Linker->ExportMap(_LinkerIndex)._Object == this)
		_Linker->ExportMap(_LinkerIndex)._Object = nullptr;
	_LinkerIndex = I;
	_Linker = L;
}

void UObject::Rename(const TCHAR* InName, UObject* NewOuter)
{
	guard(UObject::Rename);
	// A null NewOuter keeps the present outer, and a null InName asks for a unique name made from
	// the class name.
	UObject* TargetOuter = NewOuter ? NewOuter : Outer;
	const FName NewName = InName ? FName(InName) : MakeUniqueObjectName(TargetOuter, GetClass());
	// A taken name is refused: two objects of one name in one outer would
	// overwrite each other when loaded.
	if (UObject* Other = StaticFindObject(nullptr, TargetOuter ? TargetOuter : nullptr, *NewName, 0))
	{
		// Finding the object itself is no conflict: the rename goes on and merely hashes it again.
		if (Other != this)
		{
			GLog->Logf(NAME_Warning, TEXT("Rename of %s refused: %s already exists"), *GetFullName(),
			           *Other->GetFullName());
			return;
		}
	}
	// Must run under the old name: the bin of an object at the head of its chain is computed from
	// Name, and UnhashObject checks that the object is there.
	UnhashObject(Outer ? Outer->GetIndex() : 0);
	GNull->Logf(TEXT("Renaming %s to %s"), *Name, *NewName);
	Name = NewName;
	if (NewOuter)
		Outer = NewOuter;
	HashObject();
	unguard;
}

void UObject::Modify()
{
	// No undo recorder exists in this program.
}

void UObject::LanguageChange()
{
	LoadLocalized();
}

void UObject::InitExecution()
{
	guard(UObject::InitExecution);
	check(GetClass() != nullptr);
	// Drops an earlier frame, which the assignment below would otherwise leak.
	FreeStateFrame();
	StateFrame = ::new (appMalloc(sizeof(FStateFrame), TEXT("ObjectStateFrame"))) FStateFrame(this);
	// Serialize goes by this flag, not by the pointer, to decide whether a state frame belongs to
	// the object.
	SetFlags(RF_HasStateFrame);
	unguard;
}

// LoadConfig and the rest of the configuration: ZrConfig.cpp; LoadLocalized
// and the language: ZrLocalized.cpp; the registry: ZrRegistry.cpp.

/*-----------------------------------------------------------------------------
    Serialisation.
-----------------------------------------------------------------------------*/

void UObject::Serialize(FArchive& Ar)
{
	guard(UObject::Serialize);
	SetFlags(RF_SerializeRouted);
	// The class must be loaded before its property layout is used further down. Objects that are
	// themselves classes skip both this and the property step.
	if (GetClass() != UClass::StaticClass())
		Ar.Preload(GetClass());

	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		Ar << Name;
		Ar << Outer;
		Ar << *reinterpret_cast<UObject**>(&Class);
		Ar << *reinterpret_cast<UObject**>(&_Linker);
	}

	if (!Ar.IsTrans())
	{
		if (GetFlags() & RF_HasStateFrame)
		{
			// On loading, the flag can be set while no frame exists yet, so there must be one to
			// read into.
			if (!StateFrame)
				StateFrame = ::new (appMalloc(sizeof(FStateFrame), TEXT("ObjectStateFrame"))) FStateFrame(this);
			Ar << *reinterpret_cast<UObject**>(&StateFrame->Node);
			Ar << *reinterpret_cast<UObject**>(&StateFrame->StateNode);
			// A loaded frame runs code: its node must be code and its state a
			// state.
			if (Ar.IsLoading() &&
			    ((StateFrame->Node && !reinterpret_cast<UObject*>(StateFrame->Node)->IsA(UStruct::StaticClass())) ||
			     (StateFrame->StateNode &&
			      !reinterpret_cast<UObject*>(StateFrame->StateNode)->IsA(UState::StaticClass()))))
			{
				// Both pointers are cleared before the throw, so the object does not keep a node
				// that would be used as the wrong type.
				StateFrame->Node = nullptr;
				StateFrame->StateNode = nullptr;
				Ar.SetError(1);
				appThrowf(TEXT("%s: state frame of the wrong class"), *GetFullName());
			}
			Ar << StateFrame->ProbeMask;
			Ar << StateFrame->LatentAction;
			if (StateFrame->Node)
			{
				// Script must be loaded before its size and address are used for the code offset.
				Ar.Preload(StateFrame->Node);
				TArray<BYTE>& Script = StateFrame->Node->Script;
				INT Offset = INDEX_NONE;
				if (Ar.IsSaving() && StateFrame->Code)
				{
					// An address is meaningless in a file, so the position is saved relative to
					// the script: code 12 bytes past the start is stored as 12 and restored as
					// GetData() + 12.
					Offset = static_cast<INT>(StateFrame->Code - Script.GetData());
					check(Offset >= 0 && Offset < Script.Num());
				}
				Ar << AR_INDEX(Offset);
				// INDEX_NONE stands for no code position. Otherwise, a script of 40 bytes accepts
				// 0 to 39, and 40 is already refused.
				if (Offset != INDEX_NONE && (Offset < 0 || Offset >= Script.Num()))
				{
					// Damaged data is a load error; anything else a fault of the
					// program.
					if (Ar.IsLoading())
					{
						StateFrame->Code = nullptr;
						Ar.SetError(1);
						appThrowf(TEXT("%s: Offset mismatch: %i %i"), *GetFullName(), Offset, Script.Num());
					}
					GError->Logf(TEXT("%s: Offset mismatch: %i %i"), *GetFullName(), Offset, Script.Num());
				}
				StateFrame->Code = Offset != INDEX_NONE ? Script.GetData() + Offset : nullptr;
			}
			else
			{
				StateFrame->Code = nullptr;
			}
		}
		else if (StateFrame)
		{
			// An object loaded over an earlier one may still hold a frame that the new flags no
			// longer declare.
			FreeStateFrame();
		}
	}

	if (GetClass() != UClass::StaticClass())
	{
		if ((Ar.IsLoading() || Ar.IsSaving()) && !Ar.IsTrans())
			GetClass()->SerializeTaggedProperties(Ar, reinterpret_cast<BYTE*>(this), GetClass());
		else
			GetClass()->SerializeBin(Ar, reinterpret_cast<BYTE*>(this), 0);
	}
	const INT Size = GetClass() ? GetClass()->GetPropertiesSize() : 0;
	Ar.CountBytes(Size, Size);
	unguard;
}

/*-----------------------------------------------------------------------------
    Field lookup.
-----------------------------------------------------------------------------*/

namespace
{
UField* FindInHash(UState* State, FName InName)
{
	// The mask stands in for a modulo and needs STATE_HASH_COUNT to be a power of two. Different
	// names can share a bin, hence the comparison.
	for (UField* F = State->VfHash[InName.GetIndex() & (STATE_HASH_COUNT - 1)]; F; F = F->HashNext)
		if (F->GetFName() == InName)
			return F;
	return nullptr;
}

// (class index, name index) pairs already warned about.
TArray<QWORD> GMissingFunctionWarnings;
} // namespace

UField* UObject::FindObjectField(FName InName, UBOOL Global)
{
	guard(UObject::FindObjectField);
	// The current state is searched first, so its version of a function hides the class's; Global
	// skips that step. Superclasses are not climbed here, so inherited fields are found only if
	// the table holds them.
	if (!Global && StateFrame && StateFrame->StateNode)
		if (UField* F = FindInHash(StateFrame->StateNode, InName))
			return F;
	return GetClass() ? FindInHash(GetClass(), InName) : nullptr;
	unguard;
}

UFunction* UObject::FindFunction(FName InName, UBOOL Global)
{
	return FlagCast<UFunction, CLASS_IsAUFunction>(FindObjectField(InName, Global));
}

UFunction* UObject::FindFunctionChecked(FName InName, UBOOL Global)
{
	guard(UObject::FindFunctionChecked);
	// Without scripting the result is null and nothing is logged, so callers must handle null
	// despite the method's name.
	if (!GIsScriptable)
		return nullptr;
	UFunction* Result = FindFunction(InName, Global);
	if (!Result)
	{
		// A function a loaded class lacks is a no-op: one warning per class
		// and name, never fatal.
		const QWORD Key = (QWORD(DWORD(GetClass() ? GetClass()->GetIndex() : -1)) << 32) | DWORD(InName.GetIndex());
		if (GMissingFunctionWarnings.FindItemIndex(Key) == INDEX_NONE)
		{
			GMissingFunctionWarnings.AddItem(Key);
			GLog->Logf(NAME_Warning, TEXT("Failed to find function %s in %s"), *InName, *GetFullName());
		}
	}
	return Result;
	unguard;
}

UState* UObject::FindState(FName InName)
{
	// Passing 1 for Global bypasses the current state, so a state is looked up in the class
	// whatever state the object is in.
	return FlagCast<UState, CLASS_IsAUState>(FindObjectField(InName, 1));
}
