/*
 * Builds a script class in memory: the constructor creates or adopts the UClass, the Add methods
 * construct fields and chain them under their owner, and SetCode stores assembled bytecode.
 * Defaults are only queued, because property offsets do not exist until Finish links the structs,
 * functions, states and class in that order. Finish also works out parameter layout and probe
 * masks, binds natives and then writes the queued defaults. The first error is kept and turns
 * later calls into no-ops, so a caller can add everything and test the result of Finish once.
 */
#include "SkClassBuilder.h"

namespace
{
// Probe functions are those whose names have the fixed indices 300..363.
enum
{
	// The range covers 64 names, one for each bit of the QWORD probe and ignore masks. Index 300
	// maps to bit 0 and 363 to bit 63; a wider range would shift past the mask.
	PROBE_MIN = 300,
	PROBE_MAX = 363
};
// A static array larger than this is a mistake, not a design.
constexpr INT MaxArrayDim = 2048;

UBOOL IsProbeName(FName N)
{
	return N.GetIndex() >= PROBE_MIN && N.GetIndex() <= PROBE_MAX;
}
} // namespace

// MakeProperty constructs the class returned here and ApplyDefault compares against it, so a new
// kind needs its case here to work in both. A value outside the enumeration gives null.
UClass* SkPropertyClass(ESkKind Kind)
{
	switch (Kind)
	{
	case ESkKind::Byte:
		return UByteProperty::StaticClass();
	case ESkKind::Int:
		return UIntProperty::StaticClass();
	case ESkKind::Bool:
		return UBoolProperty::StaticClass();
	case ESkKind::Float:
		return UFloatProperty::StaticClass();
	case ESkKind::Object:
		return UObjectProperty::StaticClass();
	case ESkKind::Class:
		return UClassProperty::StaticClass();
	case ESkKind::Name:
		return UNameProperty::StaticClass();
	case ESkKind::String:
		return UStrProperty::StaticClass();
	case ESkKind::Struct:
		return UStructProperty::StaticClass();
	case ESkKind::Array:
		return UArrayProperty::StaticClass();
	case ESkKind::Map:
		return UMapProperty::StaticClass();
	case ESkKind::FixedArray:
		return UFixedArrayProperty::StaticClass();
	case ESkKind::Pointer:
		return UPointerProperty::StaticClass();
	case ESkKind::Delegate:
		return UDelegateProperty::StaticClass();
	}
	return nullptr;
}

// The names are picked by the numeric value of the kind, so their order must match the order of
// the enumerators. A value past either end gives "unknown", which keeps error messages printable.
const TCHAR* SkKindName(ESkKind Kind)
{
	static const TCHAR* const Names[] = {TEXT("byte"),   TEXT("int"),    TEXT("bool"),   TEXT("float"), TEXT("object"),
	                                     TEXT("class"),  TEXT("name"),   TEXT("string"), TEXT("struct"), TEXT("array"),
	                                     TEXT("map"),    TEXT("fixed array"), TEXT("pointer"), TEXT("delegate")};
	const INT i = static_cast<INT>(Kind);
	return i >= 0 && i < INT(sizeof(Names) / sizeof(Names[0])) ? Names[i] : TEXT("unknown");
}

// A null super class means UObject. On a missing package name or a bad class name, Class is not
// created and the stored error keeps the Add methods from touching it.
FScriptClassBuilder::FScriptClassBuilder(const TCHAR* PackageName, const TCHAR* ClassName, UClass* SuperClass,
                                         DWORD ClassFlags, const TCHAR* ConfigName)
{
	guard(FScriptClassBuilder::FScriptClassBuilder);
	if (!SuperClass)
		SuperClass = UObject::StaticClass();
	if (!PackageName || !*PackageName)
	{
		SetError(TEXT("A script class needs a package name"));
		return;
	}
	Package = UObject::CreatePackage(nullptr, PackageName);
	// Looking the name up in the package refuses a class that is already there, so an existing one
	// has to be opened through the other constructor.
	if (!CheckName(Package, ClassName, TEXT("class")))
		return;
	Class = ConstructObject<UClass>(UClass::StaticClass(), Package, FName(ClassName), RF_Public);
	Class->SuperField = SuperClass;
	Class->Children = nullptr;
	Class->FriendlyName = Class->GetFName();
	Class->ClassFlags = appInheritedClassFlags(ClassFlags, SuperClass->ClassFlags);
	// A class without its own setting takes the super's, both here and for the config name below.
	Class->ClassWithin = SuperClass->ClassWithin ? SuperClass->ClassWithin : UObject::StaticClass();
	Class->ClassConfigName = ConfigName ? FName(ConfigName) : SuperClass->ClassConfigName;
	Class->ProbeMask = 0;
	// A set bit means the probe is not ignored, so a new class starts with nothing ignored.
	// IgnoreProbe clears single bits.
	Class->IgnoreMask = ~QWORD(0);
	// 0xFFFF stands for no label table. AddState uses the same value, and SetStateCode replaces
	// it.
	Class->LabelTableOffset = 0xFFFF;
	unguard;
}

FScriptClassBuilder::FScriptClassBuilder(UClass* Existing)
{
	guard(FScriptClassBuilder::FScriptClassBuilder);
	if (!Existing)
	{
		SetError(TEXT("No class to add to"));
		return;
	}
	Class = Existing;
	// The outermost object is taken as the package, since other objects may lie between it and the
	// class. If it is no package the error is set, and the builder refuses further work although
	// Class is filled in.
	UObject* Top = Existing;
	while (Top->GetOuter())
		Top = Top->GetOuter();
	Package = Top->IsA(UPackage::StaticClass()) ? static_cast<UPackage*>(Top) : nullptr;
	if (!Package)
		SetError(FString::Printf(TEXT("%s is not inside a package"), *Existing->GetFullName()));
	unguard;
}

// The queued defaults are plain heap records owned by the builder. The class and its fields are
// engine objects and are not deleted here.
FScriptClassBuilder::~FScriptClassBuilder()
{
	for (FPendingDefault* D : Defaults)
		delete D;
}

void FScriptClassBuilder::SetError(const FString& Text)
{
	if (!HasError())
		Error = Text;
}

// Tells whether a node may receive fields or code: the class itself, or a struct, function or
// state added through this builder. Members that an adopted class already had are not in these
// lists, so they are refused. Null gives 0.
UBOOL FScriptClassBuilder::Owns(UStruct* Node) const
{
	if (!Node)
		return 0;
	if (Node == Class || Structs.FindItemIndex(Node) != INDEX_NONE)
		return 1;
	// These lists hold derived pointer types, so each entry is compared as a UStruct rather than
	// searched for with the base pointer.
	for (UFunction* F : Functions)
		if (F == Node)
			return 1;
	for (UState* S : States)
		if (S == Node)
			return 1;
	return 0;
}

// The common gate of the Add methods: it also refuses work after an error or after Finish, so a
// caller that passes it needs no such test of its own. What is the word for the field's sort in
// the message.
UBOOL FScriptClassBuilder::CheckName(UObject* Outer, const TCHAR* FieldName, const TCHAR* What)
{
	guard(FScriptClassBuilder::CheckName);
	if (HasError())
		return 0;
	if (Finished)
	{
		SetError(FString::Printf(TEXT("Cannot add %s '%s': the class is finished"), What,
		                         FieldName ? FieldName : TEXT("")));
		return 0;
	}
	if (!FieldName || !*FieldName)
	{
		SetError(FString::Printf(TEXT("A %s needs a name"), What));
		return 0;
	}
	// Only ASCII letters, digits and underscores pass, and a digit cannot come first: "Fast2" is
	// accepted and "2Fast" is not.
	for (const TCHAR* P = FieldName; *P; P++)
	{
		const UBOOL Ok = (*P >= 'A' && *P <= 'Z') || (*P >= 'a' && *P <= 'z') || *P == '_' ||
		                 (P != FieldName && *P >= '0' && *P <= '9');
		if (!Ok)
		{
			SetError(FString::Printf(TEXT("'%s' is not a valid %s name"), FieldName, What));
			return 0;
		}
	}
	// None is the text of NAME_None, the empty name, so a field called that could not be told from
	// one without a name. The comparison ignores case, as names do.
	if (appStricmp(FieldName, TEXT("None")) == 0)
	{
		SetError(FString::Printf(TEXT("'None' is not a valid %s name"), What));
		return 0;
	}
	// The search accepts objects of whatever class, so a function and a struct in the same owner
	// cannot share a name. It looks only directly inside Outer, which leaves a subclass or state
	// free to reuse an inherited name and so override a function.
	if (Outer && UObject::StaticFindObjectFast(UObject::StaticClass(), Outer, FName(FieldName)))
	{
		SetError(FString::Printf(TEXT("Duplicate name: %s '%s' already exists in %s"), What, FieldName,
		                         *Outer->GetPathName()));
		return 0;
	}
	return 1;
	unguard;
}

// Checks a type description before MakeProperty follows its pointers, descending into element, key
// and value types. AsInner is 1 for those nested types; it is what refuses a map inside a fixed
// array, where the array case itself does not look for maps.
UBOOL FScriptClassBuilder::CheckType(const FSkType& Type, UBOOL AsInner)
{
	guard(FScriptClassBuilder::CheckType);
	// Returns 0 so that a case can record the reason and fail in one statement.
	auto Bad = [&](const TCHAR* Why)
	{
		SetError(FString::Printf(TEXT("Bad %s type: %s"), SkKindName(Type.Kind), Why));
		return 0;
	};
	switch (Type.Kind)
	{
	case ESkKind::Object:
		if (!Type.PropertyClass)
			return Bad(TEXT("an object property needs the class of the objects it refers to"));
		break;
	case ESkKind::Class:
		if (!Type.MetaClass)
			return Bad(TEXT("a class property needs its meta class"));
		break;
	case ESkKind::Struct:
		// The class is compared exactly, because functions, states and classes are all UStructs
		// too and IsA would let them through.
		if (!Type.Struct || Type.Struct->GetClass() != UStruct::StaticClass())
			return Bad(TEXT("a struct property needs a script struct (not a function, state or class)"));
		// A struct added by this builder has size 0 until Finish links it, so its Children chain
		// has to be consulted before it is called empty.
		if (Type.Struct->GetPropertiesSize() <= 0 && !Type.Struct->Children)
			return Bad(TEXT("the struct has no members"));
		break;
	case ESkKind::Delegate:
		if (!Type.Signature)
			return Bad(TEXT("a delegate property needs its signature function"));
		break;
	case ESkKind::Array:
		if (!Type.Inner)
			return Bad(TEXT("a dynamic array needs its element type"));
		if (Type.Inner->Kind == ESkKind::Array || Type.Inner->Kind == ESkKind::Map)
			return Bad(TEXT("the elements of a dynamic array cannot be arrays or maps"));
		if (Type.Inner->Kind == ESkKind::Bool)
			return Bad(TEXT("the elements of a dynamic array cannot be bools"));
		return CheckType(*Type.Inner, 1);
	case ESkKind::FixedArray:
		if (!Type.Inner)
			return Bad(TEXT("a fixed array needs its element type"));
		if (Type.Count <= 0 || Type.Count > MaxArrayDim)
			return Bad(TEXT("a fixed array needs a count of 1 or more"));
		if (Type.Inner->Kind == ESkKind::Bool)
			return Bad(TEXT("the elements of a fixed array cannot be bools"));
		return CheckType(*Type.Inner, 1);
	case ESkKind::Map:
		if (!Type.Inner || !Type.Value)
			return Bad(TEXT("a map needs its key and value types"));
		if (AsInner)
			return Bad(TEXT("a map cannot be an element"));
		return CheckType(*Type.Inner, 1) && CheckType(*Type.Value, 1);
	default:
		break;
	}
	return 1;
	unguard;
}

// Constructs the property and, for container kinds, its nested properties by calling itself. It
// checks nothing, so the type must have passed CheckType; a null Inner or Value would be
// dereferenced here. The result is not yet in a field chain, and its offset is set only by
// linking.
UProperty* FScriptClassBuilder::MakeProperty(UObject* Outer, const TCHAR* PropName, const FSkType& Type, DWORD Flags,
                                             INT ArrayDim)
{
	guard(FScriptClassBuilder::MakeProperty);
	UProperty* P = static_cast<UProperty*>(
	    UObject::StaticConstructObject(SkPropertyClass(Type.Kind), Outer, FName(PropName), RF_Public));
	P->ArrayDim = ArrayDim;
	P->PropertyFlags = Flags;
	P->Next = nullptr;
	// The kinds' own members. Inner, key and value properties have the
	// property as their outer.
	switch (Type.Kind)
	{
	case ESkKind::Byte:
		static_cast<UByteProperty*>(P)->Enum = Type.Enum;
		break;
	case ESkKind::Object:
		static_cast<UObjectProperty*>(P)->PropertyClass = Type.PropertyClass;
		break;
	case ESkKind::Class:
		// A class property is an object property whose objects are classes, so PropertyClass is
		// fixed and the caller's limit goes into MetaClass.
		static_cast<UClassProperty*>(P)->PropertyClass = UClass::StaticClass();
		static_cast<UClassProperty*>(P)->MetaClass = Type.MetaClass;
		break;
	case ESkKind::Delegate:
		static_cast<UDelegateProperty*>(P)->SignatureFunction = Type.Signature;
		break;
	case ESkKind::Array:
		// An automated list is a list of automated references: each element
		// is instanced per owner.
		static_cast<UArrayProperty*>(P)->Inner =
		    MakeProperty(P, TEXT("Inner"), *Type.Inner, Flags & CPF_AutoInstance, 1);
		break;
	case ESkKind::Struct:
		static_cast<UStructProperty*>(P)->Struct = Type.Struct;
		break;
	case ESkKind::FixedArray:
		static_cast<UFixedArrayProperty*>(P)->Inner = MakeProperty(P, TEXT("Inner"), *Type.Inner, 0, 1);
		static_cast<UFixedArrayProperty*>(P)->Count = Type.Count;
		break;
	case ESkKind::Map:
		static_cast<UMapProperty*>(P)->Key = MakeProperty(P, TEXT("Key"), *Type.Inner, 0, 1);
		static_cast<UMapProperty*>(P)->Value = MakeProperty(P, TEXT("Value"), *Type.Value, 0, 1);
		break;
	default:
		break;
	}
	return P;
	unguard;
}

// Adds at the tail so that the chain keeps the order of the calls, on which the parameter order
// depends. Working on the address of the link makes an empty chain need no special case. Each call
// walks the whole chain.
void FScriptClassBuilder::Append(UStruct* Owner, UField* Field)
{
	UField** Tail = &Owner->Children;
	while (*Tail)
		Tail = &(*Tail)->Next;
	*Tail = Field;
	Field->Next = nullptr;
}

// The shared path for class variables, struct members, parameters, return values and locals. A
// null owner means the class. The property is constructed only after every check has passed, so a
// refused call leaves no stray object in the owner.
UProperty* FScriptClassBuilder::AddProperty(UStruct* Owner, const TCHAR* PropName, const FSkType& Type, DWORD Flags,
                                            INT ArrayDim)
{
	guard(FScriptClassBuilder::AddProperty);
	if (!Owner)
		Owner = Class;
	if (HasError())
		return nullptr;
	if (!Owns(Owner))
	{
		SetError(FString::Printf(TEXT("Cannot add property '%s' to %s: not made by this builder"),
		                         PropName ? PropName : TEXT(""), *GetFullNameSafe(Owner)));
		return nullptr;
	}
	if (!CheckName(Owner, PropName, TEXT("property")) || !CheckType(Type, 0))
		return nullptr;
	if (ArrayDim < 1 || ArrayDim > MaxArrayDim)
	{
		SetError(FString::Printf(TEXT("Property '%s': array size %i is outside 1..%i"), PropName, ArrayDim,
		                         MaxArrayDim));
		return nullptr;
	}
	// A bool is a single bit picked out by a mask, so it has no element size by which an index
	// could step.
	if (Type.Kind == ESkKind::Bool && ArrayDim != 1)
	{
		SetError(FString::Printf(TEXT("Property '%s': bool properties cannot be static arrays"), PropName));
		return nullptr;
	}
	const UBOOL IsFunction = Owner->IsA(UFunction::StaticClass());
	if (!IsFunction && (Flags & (CPF_Parameter | CPF_ReturnValue)))
	{
		SetError(FString::Printf(TEXT("Property '%s': only functions have parameters"), PropName));
		return nullptr;
	}
	// Finish counts parameters from the head of the chain and stops at the first field that is not
	// one, so a parameter added after a local would be left out of the count and size.
	if (IsFunction && (Flags & CPF_Parameter))
	{
		// Parameters lead the chain in order; the return value is the last.
		for (UField* F = Owner->Children; F; F = F->Next)
		{
			UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(F);
			if (!P || !(P->PropertyFlags & CPF_Parameter))
			{
				SetError(FString::Printf(TEXT("Parameter '%s' of %s comes after the local '%s'"), PropName,
				                         Owner->GetName(), F->GetName()));
				return nullptr;
			}
			if (P->PropertyFlags & CPF_ReturnValue)
			{
				SetError(FString::Printf(TEXT("Parameter '%s' of %s comes after its return value"), PropName,
				                         Owner->GetName()));
				return nullptr;
			}
		}
		// The loop above has shown that all fields present are parameters, so a plain count is
		// enough. With 254 present a 255th is accepted; with 255 the call fails.
		INT Count = 0;
		for (UField* F = Owner->Children; F; F = F->Next)
			Count++;
		if (Count >= 255)
		{
			SetError(FString::Printf(TEXT("Function %s has too many parameters"), Owner->GetName()));
			return nullptr;
		}
	}
	UProperty* P = MakeProperty(Owner, PropName, Type, Flags, ArrayDim);
	Append(Owner, P);
	return P;
	unguard;
}

// Creates an empty struct inside the class; members follow through AddProperty with the struct as
// owner. Its size stays 0 until Finish links it.
UStruct* FScriptClassBuilder::AddStruct(const TCHAR* StructName, UStruct* SuperStruct)
{
	guard(FScriptClassBuilder::AddStruct);
	if (!CheckName(Class, StructName, TEXT("struct")))
		return nullptr;
	// Compared exactly for the same reason as in CheckType: a function, state or class is also a
	// UStruct.
	if (SuperStruct && SuperStruct->GetClass() != UStruct::StaticClass())
	{
		SetError(FString::Printf(TEXT("Struct '%s' cannot extend %s: not a script struct"), StructName,
		                         *SuperStruct->GetFullName()));
		return nullptr;
	}
	UStruct* S = ConstructObject<UStruct>(UStruct::StaticClass(), Class, FName(StructName), RF_Public);
	S->SuperField = SuperStruct;
	S->Children = nullptr;
	S->PropertiesSize = 0;
	S->FriendlyName = S->GetFName();
	Append(Class, S);
	Structs.AddItem(S);
	return S;
	unguard;
}

// Adds a function to the class, or to one of its states when Owner is given. Parameters, return
// value and locals are then added in that order, and code through SetCode. A native number of 0
// means the function has none and, if native, is bound by name.
UFunction* FScriptClassBuilder::AddFunction(const TCHAR* FuncName, DWORD FunctionFlags, UState* Owner, INT iNative,
                                            BYTE OperPrecedence)
{
	guard(FScriptClassBuilder::AddFunction);
	if (!Owner)
		Owner = Class;
	if (HasError())
		return nullptr;
	// The class is itself a UState, so one pointer type serves both cases, and only states added
	// through this builder are accepted.
	if (Owner != Class && States.FindItemIndex(Owner) == INDEX_NONE)
	{
		SetError(FString::Printf(TEXT("Function '%s': %s is not a state of this class"), FuncName ? FuncName : TEXT(""),
		                         *GetFullNameSafe(Owner)));
		return nullptr;
	}
	if (!CheckName(Owner, FuncName, TEXT("function")))
		return nullptr;
	if (iNative < 0 || iNative >= EX_Max)
	{
		SetError(FString::Printf(TEXT("Function '%s': native number %i is outside 0..%i"), FuncName, iNative,
		                         INT(EX_Max) - 1));
		return nullptr;
	}
	if (iNative && !(FunctionFlags & FUNC_Native))
	{
		SetError(FString::Printf(TEXT("Function '%s' has a native number but is not native"), FuncName));
		return nullptr;
	}
	UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Owner, FName(FuncName), RF_Public);
	F->Children = nullptr;
	F->PropertiesSize = 0;
	F->FriendlyName = F->GetFName();
	F->FunctionFlags = FunctionFlags;
	F->iNative = static_cast<_WORD>(iNative);
	F->OperPrecedence = OperPrecedence;
	F->RepOffset = 0;
	// 0xFFFF stands for no return value; Finish replaces it with the offset when there is one.
	F->ReturnValueOffset = 0xFFFF;
	F->CallCount = 0;
	F->CycleCount = 0;
	// The function it overrides: in the super state (or super class), and
	// for a state's function, the class's own.
	UFunction* Super = nullptr;
	// The nearest version wins: a state's function chains to its super state's before it falls
	// back to the class's. The lookup happens once, here, so a class function added after the
	// state function that overrides it is not found.
	if (Owner->GetSuperState())
		Super = FindField<UFunction>(Owner->GetSuperState(), FuncName);
	if (!Super && Owner != Class)
		Super = FindField<UFunction>(Class, FuncName);
	if (!Super && Owner == Class && Class->GetSuperClass())
		Super = FindField<UFunction>(Class->GetSuperClass(), FuncName);
	F->SuperField = Super;
	Append(Owner, F);
	Functions.AddItem(F);
	return F;
	unguard;
}

UProperty* FScriptClassBuilder::AddParm(UFunction* Func, const TCHAR* ParmName, const FSkType& Type, DWORD ExtraFlags)
{
	// This test also catches a null function, which AddProperty would otherwise take to mean the
	// class. After an earlier error the call goes on to AddProperty, which returns null and leaves
	// the first message in place.
	if (!HasError() && Functions.FindItemIndex(Func) == INDEX_NONE)
	{
		SetError(FString::Printf(TEXT("Parameter '%s': %s is not a function of this builder"),
		                         ParmName ? ParmName : TEXT(""), *GetFullNameSafe(Func)));
		return nullptr;
	}
	// The return value flag is stripped from the extra flags, so that only AddReturn can mark one.
	return AddProperty(Func, ParmName, Type, CPF_Parameter | (ExtraFlags & ~CPF_ReturnValue));
}

UProperty* FScriptClassBuilder::AddReturn(UFunction* Func, const FSkType& Type)
{
	if (!HasError() && Functions.FindItemIndex(Func) == INDEX_NONE)
	{
		SetError(FString::Printf(TEXT("Return value: %s is not a function of this builder"), *GetFullNameSafe(Func)));
		return nullptr;
	}
	// The fixed name makes a second return value fail as a duplicate in CheckName.
	return AddProperty(Func, TEXT("ReturnValue"), Type, DWORD(CPF_Parameter) | DWORD(CPF_ReturnValue));
}

UProperty* FScriptClassBuilder::AddLocal(UFunction* Func, const TCHAR* LocalName, const FSkType& Type, INT ArrayDim)
{
	if (!HasError() && Functions.FindItemIndex(Func) == INDEX_NONE)
	{
		SetError(FString::Printf(TEXT("Local '%s': %s is not a function of this builder"),
		                         LocalName ? LocalName : TEXT(""), *GetFullNameSafe(Func)));
		return nullptr;
	}
	// Without CPF_Parameter the property ends the run of parameters, so none can be added after
	// the first local.
	return AddProperty(Func, LocalName, Type, 0, ArrayDim);
}

// Adds a state to the class. When no super state is given, a state of the same name in the super
// classes is extended, so redefining an inherited state keeps what it had.
UState* FScriptClassBuilder::AddState(const TCHAR* StateName, DWORD StateFlags, UState* SuperState)
{
	guard(FScriptClassBuilder::AddState);
	if (!CheckName(Class, StateName, TEXT("state")))
		return nullptr;
	if (!SuperState && Class->GetSuperClass())
		for (TFieldFlagIterator<UState, CLASS_IsAUState> It(Class->GetSuperClass()); It; ++It)
			if (It->GetFName() == FName(StateName) && It->GetClass() == UState::StaticClass())
			{
				SuperState = *It;
				break;
			}
	// An explicit super state must lie in this class or in one it derives from. The exact class
	// test keeps out classes, which are states too.
	if (SuperState && (SuperState->GetClass() != UState::StaticClass() ||
	                   (SuperState->GetOuter() != Class && !Class->IsChildOf(SuperState->GetOwnerClass()))))
	{
		SetError(FString::Printf(TEXT("State '%s' cannot extend %s: not a state of this class or its supers"),
		                         StateName, *SuperState->GetFullName()));
		return nullptr;
	}
	UState* S = ConstructObject<UState>(UState::StaticClass(), Class, FName(StateName), RF_Public);
	S->SuperField = SuperState;
	S->Children = nullptr;
	S->PropertiesSize = 0;
	S->FriendlyName = S->GetFName();
	S->StateFlags = StateFlags;
	S->ProbeMask = 0;
	S->IgnoreMask = ~QWORD(0);
	S->LabelTableOffset = 0xFFFF;
	Append(Class, S);
	States.AddItem(S);
	return S;
	unguard;
}

// Makes the state ignore one probe function by clearing its bit in IgnoreMask: for the name with
// index 305, bit 5. The class itself is accepted as well, being a UState.
void FScriptClassBuilder::IgnoreProbe(UState* State, FName Probe)
{
	if (HasError())
		return;
	if (!Owns(State) || !State->IsA(UState::StaticClass()))
	{
		SetError(FString::Printf(TEXT("IgnoreProbe: %s is not a state of this builder"), *GetFullNameSafe(State)));
		return;
	}
	if (!IsProbeName(Probe))
	{
		SetError(FString::Printf(TEXT("IgnoreProbe: '%s' is not a probe function"), *Probe));
		return;
	}
	State->IgnoreMask &= ~(QWORD(1) << (Probe.GetIndex() - PROBE_MIN));
}

// Finishes the assembler straight into the node's Script. Structs are refused because they hold no
// code. An assembler error becomes the builder's error, prefixed with the node's name, so it also
// makes Finish fail.
UBOOL FScriptClassBuilder::SetCode(UStruct* Node, FScriptAssembler& Asm)
{
	guard(FScriptClassBuilder::SetCode);
	if (HasError())
		return 0;
	if (!Owns(Node) || Structs.FindItemIndex(Node) != INDEX_NONE)
	{
		SetError(FString::Printf(TEXT("SetCode: %s is not a function, state or class of this builder"),
		                         *GetFullNameSafe(Node)));
		return 0;
	}
	if (!Asm.Finish(Node))
	{
		SetError(FString::Printf(TEXT("Code of %s: %s"), Node->GetName(), *Asm.GetError()));
		return 0;
	}
	return 1;
	unguard;
}

// Marks a property or function as replicated and stores its 16-bit offset. The field must sit
// directly in the class, so parameters, locals and functions of states are refused.
void FScriptClassBuilder::SetRepOffset(UField* Field, INT Offset)
{
	guard(FScriptClassBuilder::SetRepOffset);
	if (HasError())
		return;
	if (!Field || Field->GetOuter() != Class || Offset < 0 || Offset > 0xFFFF)
	{
		SetError(FString::Printf(TEXT("SetRepOffset: %s is not a field of this class, or offset %i is out of range"),
		                         *GetFullNameSafe(Field), Offset));
		return;
	}
	if (UProperty* P = Cast<UProperty>(Field))
	{
		P->PropertyFlags |= CPF_Net;
		P->RepOffset = static_cast<_WORD>(Offset);
	}
	else if (UFunction* F = Cast<UFunction>(Field))
	{
		F->FunctionFlags |= FUNC_Net;
		F->RepOffset = static_cast<_WORD>(Offset);
	}
	else
		SetError(FString::Printf(TEXT("SetRepOffset: %s is neither a property nor a function"), Field->GetName()));
	unguard;
}

// LabelTableOffset is the value that LabelTable returned for the same assembler: the position just
// after the EX_LabelTable token, aligned to four. The code is stored before the offset is checked,
// since the check reads the finished bytes. The eight bytes it asks for are the closing entry, a
// name index and an INT.
UBOOL FScriptClassBuilder::SetStateCode(UState* State, FScriptAssembler& Asm, INT LabelTableOffset)
{
	guard(FScriptClassBuilder::SetStateCode);
	if (!SetCode(State, Asm))
		return 0;
	if (!State->IsA(UState::StaticClass()) || State->IsA(UFunction::StaticClass()))
	{
		SetError(FString::Printf(TEXT("%s is not a state"), State->GetName()));
		return 0;
	}
	if (LabelTableOffset < 0 || LabelTableOffset + 8 > State->Script.Num() || (LabelTableOffset & 3) ||
	    State->Script(LabelTableOffset - 1) != EX_LabelTable)
	{
		SetError(FString::Printf(TEXT("State %s: %i is not the offset of a label table in its code"), State->GetName(),
		                         LabelTableOffset));
		return 0;
	}
	State->LabelTableOffset = static_cast<_WORD>(LabelTableOffset);
	return 1;
	unguard;
}

// Adds a constant whose value is kept as text, whatever it stands for; null becomes an empty text.
// A null owner means the class.
UConst* FScriptClassBuilder::AddConst(const TCHAR* ConstName, const TCHAR* Value, UStruct* Owner)
{
	guard(FScriptClassBuilder::AddConst);
	if (!Owner)
		Owner = Class;
	if (HasError())
		return nullptr;
	if (!Owns(Owner))
	{
		SetError(FString::Printf(TEXT("Constant '%s': %s is not made by this builder"), ConstName ? ConstName : TEXT(""),
		                         *GetFullNameSafe(Owner)));
		return nullptr;
	}
	if (!CheckName(Owner, ConstName, TEXT("constant")))
		return nullptr;
	UConst* C = ConstructObject<UConst>(UConst::StaticClass(), Owner, FName(ConstName), RF_Public);
	C->SuperField = nullptr;
	C->Value = Value ? Value : TEXT("");
	Append(Owner, C);
	return C;
	unguard;
}

UEnum* FScriptClassBuilder::AddEnum(const TCHAR* EnumName, std::initializer_list<const TCHAR*> Values, UStruct* Owner)
{
	guard(FScriptClassBuilder::AddEnum);
	if (!Owner)
		Owner = Class;
	if (HasError())
		return nullptr;
	if (!Owns(Owner))
	{
		SetError(FString::Printf(TEXT("Enumeration '%s': %s is not made by this builder"),
		                         EnumName ? EnumName : TEXT(""), *GetFullNameSafe(Owner)));
		return nullptr;
	}
	if (!CheckName(Owner, EnumName, TEXT("enumeration")))
		return nullptr;
	// At most 255 values are accepted, so the highest index is 254 and fits a byte property.
	if (Values.size() == 0 || Values.size() > 255)
	{
		SetError(FString::Printf(TEXT("Enumeration '%s' needs 1 to 255 values"), EnumName));
		return nullptr;
	}
	TArray<FName> Names;
	for (const TCHAR* V : Values)
	{
		if (!V || !*V)
		{
			SetError(FString::Printf(TEXT("Enumeration '%s' has an empty value name"), EnumName));
			return nullptr;
		}
		// Names ignore case, so "Red" and "RED" would be one and the same name; the comparison
		// therefore ignores case too.
		for (const FName& N : Names)
			if (appStricmp(*N, V) == 0)
			{
				SetError(FString::Printf(TEXT("Duplicate name: value '%s' appears twice in enumeration '%s'"), V,
				                         EnumName));
				return nullptr;
			}
		Names.AddItem(FName(V));
	}
	UEnum* E = ConstructObject<UEnum>(UEnum::StaticClass(), Owner, FName(EnumName), RF_Public);
	E->SuperField = nullptr;
	E->Names = Names;
	Append(Owner, E);
	return E;
	unguard;
}

// Queues an empty record for a setter to fill, or returns null after an error or after Finish,
// which the setters test. The property is looked up only in ApplyDefault, so a default may be set
// before its property is added, and a misspelt name shows up only in Finish.
FScriptClassBuilder::FPendingDefault* FScriptClassBuilder::NewDefault(const TCHAR* PropName, ESkKind Kind, INT Index)
{
	if (HasError())
		return nullptr;
	if (Finished)
	{
		SetError(FString::Printf(TEXT("Default of '%s': the class is finished"), PropName ? PropName : TEXT("")));
		return nullptr;
	}
	FPendingDefault* D = new FPendingDefault;
	D->Prop = PropName ? PropName : TEXT("");
	D->Kind = Kind;
	D->Index = Index;
	D->IntValue = 0;
	D->FloatValue = 0.f;
	D->VectorValue = FVector(0.f, 0.f, 0.f);
	D->ObjectValue = nullptr;
	Defaults.AddItem(D);
	return D;
}

void FScriptClassBuilder::SetDefaultInt(const TCHAR* PropName, INT Value, INT Index)
{
	if (FPendingDefault* D = NewDefault(PropName, ESkKind::Int, Index))
		D->IntValue = Value;
}

void FScriptClassBuilder::SetDefaultFloat(const TCHAR* PropName, FLOAT Value, INT Index)
{
	if (FPendingDefault* D = NewDefault(PropName, ESkKind::Float, Index))
		D->FloatValue = Value;
}

void FScriptClassBuilder::SetDefaultByte(const TCHAR* PropName, BYTE Value, INT Index)
{
	// The byte travels in IntValue; ApplyDefault narrows it again when it writes.
	if (FPendingDefault* D = NewDefault(PropName, ESkKind::Byte, Index))
		D->IntValue = Value;
}

void FScriptClassBuilder::SetDefaultBool(const TCHAR* PropName, UBOOL Value)
{
	// The index is fixed at 0 because AddProperty allows no static arrays of bools.
	if (FPendingDefault* D = NewDefault(PropName, ESkKind::Bool, 0))
		D->IntValue = Value ? 1 : 0;
}

void FScriptClassBuilder::SetDefaultName(const TCHAR* PropName, FName Value, INT Index)
{
	if (FPendingDefault* D = NewDefault(PropName, ESkKind::Name, Index))
		D->NameValue = Value;
}

// Serves object and class properties alike; for a class property ApplyDefault insists that the
// value is a class.
void FScriptClassBuilder::SetDefaultObject(const TCHAR* PropName, UObject* Value, INT Index)
{
	if (FPendingDefault* D = NewDefault(PropName, ESkKind::Object, Index))
		D->ObjectValue = Value;
}

void FScriptClassBuilder::SetDefaultString(const TCHAR* PropName, const TCHAR* Value, INT Index)
{
	if (FPendingDefault* D = NewDefault(PropName, ESkKind::String, Index))
		D->StringValue = Value ? Value : TEXT("");
}

void FScriptClassBuilder::SetDefaultVector(const TCHAR* PropName, const FVector& Value, INT Index)
{
	// Queued as a struct, which ApplyDefault accepts only if the property's struct is laid out as
	// three floats.
	if (FPendingDefault* D = NewDefault(PropName, ESkKind::Struct, Index))
		D->VectorValue = Value;
}

// Whether a struct is exactly three floats laid end to end, as a vector is.
static UBOOL SkIsVectorStruct(UStruct* Struct)
{
	if (!Struct || Struct->GetPropertiesSize() != INT(sizeof(FVector)))
		return 0;
	INT Floats = 0;
	// Floats is both the count so far and the index of the next expected slot, so with four-byte
	// floats the offsets must be 0, 4 and 8. A static array, another property kind or a gap fails.
	for (TFieldIterator<UProperty> It(Struct); It; ++It)
	{
		if (It->GetClass() != UFloatProperty::StaticClass() || It->ArrayDim != 1 ||
		    It->Offset != Floats * INT(sizeof(FLOAT)))
			return 0;
		++Floats;
	}
	return Floats == 3;
}

// Writes one queued default into the class's default object. It needs the offsets and the Defaults
// buffer, so Finish calls it only after linking. The checks on kind, index and bounds come first
// because the write itself is a raw copy to an address.
UBOOL FScriptClassBuilder::ApplyDefault(const FPendingDefault& D)
{
	guard(FScriptClassBuilder::ApplyDefault);
	// Inherited properties are found as well, so a class can change the default of a variable it
	// did not declare.
	UProperty* P = FindField<UProperty>(Class, *D.Prop);
	if (!P)
	{
		SetError(FString::Printf(TEXT("Default: class %s has no property '%s'"), Class->GetName(), *D.Prop));
		return 0;
	}
	UClass* Want = SkPropertyClass(D.Kind);
	// Object defaults also fit class properties, which derive from object properties. Other kinds
	// must match exactly, since the number of bytes written depends on the kind.
	const UBOOL KindOk = D.Kind == ESkKind::Object ? P->IsA(UObjectProperty::StaticClass()) : P->GetClass() == Want;
	if (!KindOk)
	{
		SetError(FString::Printf(TEXT("Default of '%s': the property is a %s, not a %s"), *D.Prop,
		                         P->GetClass()->GetName(), Want->GetName()));
		return 0;
	}
	if (D.Kind == ESkKind::Struct && !SkIsVectorStruct(static_cast<UStructProperty*>(P)->Struct))
	{
		SetError(FString::Printf(TEXT("Default of '%s': the struct is not three floats"), *D.Prop));
		return 0;
	}
	if (D.Index < 0 || D.Index >= P->ArrayDim)
	{
		SetError(FString::Printf(TEXT("Default of '%s': index %i is outside 0..%i"), *D.Prop, D.Index,
		                         P->ArrayDim - 1));
		return 0;
	}
	// Offsets inside the UObject part are refused, so a default cannot overwrite the base object's
	// own members.
	if (P->Offset < INT(sizeof(UObject)) || P->Offset + P->GetSize() > Class->Defaults.Num())
	{
		SetError(FString::Printf(TEXT("Default of '%s': the property lies outside the defaults"), *D.Prop));
		return 0;
	}
	// An offset of 40 with index 2 and an element size of 4 gives byte 48 of the buffer.
	BYTE* Addr = Class->Defaults.GetData() + P->Offset + D.Index * P->ElementSize;
	switch (D.Kind)
	{
	case ESkKind::Int:
		appMemcpy(Addr, &D.IntValue, sizeof(INT));
		break;
	case ESkKind::Byte:
		*Addr = static_cast<BYTE>(D.IntValue);
		break;
	case ESkKind::Float:
		appMemcpy(Addr, &D.FloatValue, sizeof(FLOAT));
		break;
	case ESkKind::Bool:
	{
		// Several bools can share one word, so the word is read, only this property's bit is
		// changed, and the word is written back.
		const BITFIELD Mask = static_cast<UBoolProperty*>(P)->BitMask;
		BITFIELD Word;
		appMemcpy(&Word, Addr, sizeof(Word));
		Word = D.IntValue ? (Word | Mask) : (Word & ~Mask);
		appMemcpy(Addr, &Word, sizeof(Word));
		break;
	}
	case ESkKind::Name:
		appMemcpy(Addr, &D.NameValue, sizeof(FName));
		break;
	case ESkKind::Object:
		if (D.ObjectValue && P->IsA(UClassProperty::StaticClass()) && !D.ObjectValue->IsA(UClass::StaticClass()))
		{
			SetError(FString::Printf(TEXT("Default of '%s': %s is not a class"), *D.Prop,
			                         *D.ObjectValue->GetFullName()));
			return 0;
		}
		appMemcpy(Addr, &D.ObjectValue, sizeof(UObject*));
		break;
	// Assigned as a string so that the defaults get their own copy of the text. Copying the raw
	// bytes would leave two strings pointing at one buffer, which the queued record frees when it
	// is deleted.
	case ESkKind::String:
		*reinterpret_cast<FString*>(Addr) = D.StringValue;
		break;
	case ESkKind::Struct:
		appMemcpy(Addr, &D.VectorValue, sizeof(FVector));
		break;
	default:
		break;
	}
	return 1;
	unguard;
}

// Collects which probe functions the state implements: the super's mask plus a bit for each probe
// function among its own children. A function whose name has index 302 adds bit 2. The super's
// mask must already be complete.
void FScriptClassBuilder::ComputeProbes(UState* State)
{
	QWORD Mask = 0;
	if (UState* Super = State->GetSuperState())
		Mask = Super->ProbeMask;
	for (UField* F = State->Children; F; F = F->Next)
		if (F->IsA(UFunction::StaticClass()) && IsProbeName(F->GetFName()))
			Mask |= QWORD(1) << (F->GetFName().GetIndex() - PROBE_MIN);
	State->ProbeMask = Mask;
}

// Turns the collected fields into a usable class and can succeed only once. The order matters:
// each step reads sizes, offsets or masks that an earlier one has set.
UBOOL FScriptClassBuilder::Finish()
{
	guard(FScriptClassBuilder::Finish);
	if (HasError())
		return 0;
	if (Finished)
	{
		SetError(TEXT("The class is already finished"));
		return 0;
	}
	FArchive Ar;
	// Structs come first, because functions, states and the class may hold members of struct type
	// whose size must be known.
	for (UStruct* S : Structs)
		S->Link(Ar, 1);
	for (UFunction* F : Functions)
	{
		F->Link(Ar, 1);
		F->NumParms = 0;
		F->ParmsSize = 0;
		F->ReturnValueOffset = 0xFFFF;
		// Each parameter overwrites ParmsSize with its own end, so the last one decides: an offset
		// of 4 and a size of 4 give 8. Locals lie behind the parameters and end the walk.
		for (UField* Field = F->Children; Field; Field = Field->Next)
		{
			UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(Field);
			if (!P || !(P->PropertyFlags & CPF_Parameter))
				break;
			F->NumParms++;
			F->ParmsSize = static_cast<_WORD>(P->Offset + P->GetSize());
			if (P->PropertyFlags & CPF_ReturnValue)
				F->ReturnValueOffset = static_cast<_WORD>(P->Offset);
		}
		// The offsets were cut to 16 bits above. Refusing a larger frame here keeps a truncated
		// value from being used.
		if (F->GetPropertiesSize() > 0xFFFF)
		{
			SetError(FString::Printf(TEXT("Function %s: its frame of %i bytes is too large"), F->GetName(),
			                         F->GetPropertiesSize()));
			return 0;
		}
		if (F->FunctionFlags & FUNC_Native)
		{
			// A numbered native needs a real entry in GNatives, neither empty nor the handler for
			// undefined code. One that passes goes on to the Bind call at the end of the loop.
			if (F->iNative && (!GNatives[F->iNative] || GNatives[F->iNative] == &ZrExecUndefined))
			{
				SetError(FString::Printf(TEXT("Function %s: native %i is not registered"), F->GetName(),
				                         INT(F->iNative)));
				return 0;
			}
			if (!F->iNative && !(Class->GetFlags() & RF_Native))
			{
				// Bound by name when the saved package loads onto the
				// native class; a class built without its native side has
				// nothing to bind here.
				F->Func = nullptr;
				continue;
			}
			if (!F->iNative)
			{
				// A native class's by-name native binds through the native
				// lookups now; one that no lookup knows is an error.
				F->Func = nullptr;
				// A failed lookup may throw, so it is turned into a null Func and reported by the
				// same test as one that ends at the undefined handler.
				try
				{
					F->Bind();
				}
				catch (FLoadError&)
				{
					F->Func = nullptr;
				}
				if (!F->Func || F->Func == &ZrExecUndefined)
				{
					SetError(FString::Printf(TEXT("Function %s: no native of that name is registered"),
					                         F->GetName()));
					return 0;
				}
				continue;
			}
		}
		F->Bind();
	}
	// The class's mask has to be ready before the states, in case a state builds on it. States
	// follow in the order they were added, so a super state made by this builder is done before
	// the states that extend it.
	ComputeProbes(Class);
	for (UState* S : States)
	{
		S->Link(Ar, 1);
		ComputeProbes(S);
	}
	// Linked last, when the sizes of its structs are settled; this fixes the offsets of the
	// class's own variables.
	Class->Link(Ar, 1);
	if (Class->GetPropertiesSize() < INT(sizeof(UObject)))
	{
		SetError(FString::Printf(TEXT("Class %s is smaller than an object"), Class->GetName()));
		return 0;
	}
	Class->Bind();
	// The buffer can be sized only now that linking has set the class's size. The initial values
	// go in before the queued defaults, which would otherwise be overwritten.
	Class->Defaults.Empty();
	Class->Defaults.AddZeroed(Class->GetPropertiesSize());
	UObject::InitClassDefaultObject(Class);
	// Defaults are applied in the order they were queued, so of two for the same element the later
	// one holds. The first failure stops the rest and leaves Finished unset, but the stored error
	// makes another attempt return 0 as well.
	for (FPendingDefault* D : Defaults)
		if (!ApplyDefault(*D))
			return 0;
	Finished = 1;
	return 1;
	unguard;
}
