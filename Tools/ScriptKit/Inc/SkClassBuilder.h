// The class builder: makes a script class in memory through the object
// system's own API - properties of every kind, structs, functions with
// parameters and locals, states with label tables and probe masks,
// constants, enumerations and default values - and finishes it the way a
// loaded class is finished (layout by Link, binding, defaults).
//
// Errors are collected, not fatal: the first one is kept in GetError() and
// every later call does nothing, so a test can build a whole class and
// check once.
#pragma once

#include "SkAssembler.h"

#include <initializer_list>

enum class ESkKind
{
	Byte,
	Int,
	Bool,
	Float,
	Object,
	Class,
	Name,
	String,
	Struct,
	Array,
	Map,
	FixedArray,
	Pointer,
	Delegate,
};

// The type of a property. Inner and Value point at other types that only
// need to live until the property is added.
struct FSkType
{
	ESkKind Kind = ESkKind::Int;
	UEnum* Enum = nullptr;           // byte: its enumeration, or none
	UClass* PropertyClass = nullptr; // object and class: the referenced class
	UClass* MetaClass = nullptr;     // class: the base of the referenced classes
	UStruct* Struct = nullptr;       // struct
	UFunction* Signature = nullptr;  // delegate: the signature function
	const FSkType* Inner = nullptr;  // array, fixed array: the element; map: the key
	const FSkType* Value = nullptr;  // map: the value
	INT Count = 0;                   // fixed array: the element count

	static FSkType Make(ESkKind K)
	{
		FSkType T;
		T.Kind = K;
		return T;
	}
	static FSkType Byte(UEnum* E = nullptr)
	{
		FSkType T = Make(ESkKind::Byte);
		T.Enum = E;
		return T;
	}
	static FSkType Int() { return Make(ESkKind::Int); }
	static FSkType Bool() { return Make(ESkKind::Bool); }
	static FSkType Float() { return Make(ESkKind::Float); }
	static FSkType Name() { return Make(ESkKind::Name); }
	static FSkType String() { return Make(ESkKind::String); }
	static FSkType Pointer() { return Make(ESkKind::Pointer); }
	static FSkType Object(UClass* C)
	{
		FSkType T = Make(ESkKind::Object);
		T.PropertyClass = C;
		return T;
	}
	static FSkType Class(UClass* Meta)
	{
		FSkType T = Make(ESkKind::Class);
		T.PropertyClass = UClass::StaticClass();
		T.MetaClass = Meta;
		return T;
	}
	static FSkType StructOf(UStruct* S)
	{
		FSkType T = Make(ESkKind::Struct);
		T.Struct = S;
		return T;
	}
	static FSkType Array(const FSkType& InInner)
	{
		FSkType T = Make(ESkKind::Array);
		T.Inner = &InInner;
		return T;
	}
	static FSkType FixedArray(const FSkType& InInner, INT InCount)
	{
		FSkType T = Make(ESkKind::FixedArray);
		T.Inner = &InInner;
		T.Count = InCount;
		return T;
	}
	static FSkType Map(const FSkType& Key, const FSkType& InValue)
	{
		FSkType T = Make(ESkKind::Map);
		T.Inner = &Key;
		T.Value = &InValue;
		return T;
	}
	static FSkType Delegate(UFunction* InSignature)
	{
		FSkType T = Make(ESkKind::Delegate);
		T.Signature = InSignature;
		return T;
	}
};

// The property class of a kind.
UClass* SkPropertyClass(ESkKind Kind);
const TCHAR* SkKindName(ESkKind Kind);

// Property flags of parameters.
enum : DWORD
{
	SK_CPF_OptionalParm = 0x00000010,
	SK_CPF_OutParm = 0x00000100,
};

class FScriptClassBuilder
{
public:
	// A new class ClassName in package PackageName (made when missing),
	// derived from SuperClass (UObject's class when null). The config name
	// defaults to the super class's.
	FScriptClassBuilder(const TCHAR* PackageName, const TCHAR* ClassName, UClass* SuperClass = nullptr,
	                    DWORD ClassFlags = 0, const TCHAR* ConfigName = nullptr);

	// Adds to a class that exists already (a native class whose script
	// side is being written): its fields stay and new ones follow them.
	explicit FScriptClassBuilder(UClass* Existing);

	UClass* GetClass() const { return Class; }
	UPackage* GetPackage() const { return Package; }
	const FString& GetError() const { return Error; }
	UBOOL HasError() const { return Error.Len() > 0; }

	// A property of the class, a struct, a state or a function made by this
	// builder (Owner null: the class). Properties keep declaration order.
	UProperty* AddProperty(UStruct* Owner, const TCHAR* PropName, const FSkType& Type, DWORD Flags = 0,
	                       INT ArrayDim = 1);
	UProperty* AddProperty(const TCHAR* PropName, const FSkType& Type, DWORD Flags = 0, INT ArrayDim = 1)
	{
		return AddProperty(nullptr, PropName, Type, Flags, ArrayDim);
	}

	// A script struct inside the class.
	UStruct* AddStruct(const TCHAR* StructName, UStruct* SuperStruct = nullptr);

	// A function of the class or of one of its states. It overrides the
	// function of the same name that the owner would otherwise inherit.
	// A native function with a number binds to that slot of GNatives.
	UFunction* AddFunction(const TCHAR* FuncName, DWORD FunctionFlags = 0, UState* Owner = nullptr, INT iNative = 0,
	                       BYTE OperPrecedence = 0);
	// Parameters in order, then the return value, then locals.
	UProperty* AddParm(UFunction* Func, const TCHAR* ParmName, const FSkType& Type, DWORD ExtraFlags = 0);
	UProperty* AddReturn(UFunction* Func, const FSkType& Type);
	UProperty* AddLocal(UFunction* Func, const TCHAR* LocalName, const FSkType& Type, INT ArrayDim = 1);

	// A state of the class; it extends the state of the same name of the
	// super class unless SuperState says otherwise.
	UState* AddState(const TCHAR* StateName, DWORD StateFlags = 0, UState* SuperState = nullptr);
	// Probe masks: computed from the functions of the state (or class) and
	// of its super; IgnoreProbe clears a probe in the state's ignore mask.
	void IgnoreProbe(UState* State, FName Probe);
	// Code of a class, state or function.
	UBOOL SetCode(UStruct* Node, FScriptAssembler& Asm);
	// Code with a label table: LabelTableOffset is the offset LabelTable
	// returned.
	UBOOL SetStateCode(UState* State, FScriptAssembler& Asm, INT LabelTableOffset);

	// Replication: Field's condition is the bool expression at Offset of
	// the class's own code (set with SetCode on the class). A property
	// becomes replicated; a function keeps the flags it was added with
	// (0x40 replicated, 0x80 reliable, 0x100 simulated).
	void SetRepOffset(UField* Field, INT Offset);

	UConst* AddConst(const TCHAR* ConstName, const TCHAR* Value, UStruct* Owner = nullptr);
	UEnum* AddEnum(const TCHAR* EnumName, std::initializer_list<const TCHAR*> Values, UStruct* Owner = nullptr);

	// Default values of the class's properties (own or inherited), applied
	// when the class is finished.
	void SetDefaultInt(const TCHAR* PropName, INT Value, INT Index = 0);
	void SetDefaultFloat(const TCHAR* PropName, FLOAT Value, INT Index = 0);
	void SetDefaultByte(const TCHAR* PropName, BYTE Value, INT Index = 0);
	void SetDefaultBool(const TCHAR* PropName, UBOOL Value);
	void SetDefaultName(const TCHAR* PropName, FName Value, INT Index = 0);
	void SetDefaultObject(const TCHAR* PropName, UObject* Value, INT Index = 0);
	void SetDefaultString(const TCHAR* PropName, const TCHAR* Value, INT Index = 0);
	// A struct property made of exactly three floats (a vector).
	void SetDefaultVector(const TCHAR* PropName, const FVector& Value, INT Index = 0);

	// Lays everything out (structs, functions, states, then the class),
	// computes the parameter figures and probe masks, binds the class and
	// its functions and builds the defaults.
	UBOOL Finish();

	void SetError(const FString& Text);

private:
	struct FPendingDefault
	{
		FString Prop;
		ESkKind Kind;
		INT Index;
		INT IntValue;
		FLOAT FloatValue;
		FVector VectorValue;
		FName NameValue;
		UObject* ObjectValue;
		FString StringValue;
	};

	UPackage* Package = nullptr;
	UClass* Class = nullptr;
	TArray<UStruct*> Structs;
	TArray<UFunction*> Functions;
	TArray<UState*> States;
	TArray<FPendingDefault*> Defaults;
	UBOOL Finished = 0;
	FString Error;

	UBOOL Owns(UStruct* Node) const;
	UBOOL CheckName(UObject* Outer, const TCHAR* FieldName, const TCHAR* What);
	UBOOL CheckType(const FSkType& Type, UBOOL AsInner);
	UProperty* MakeProperty(UObject* Outer, const TCHAR* PropName, const FSkType& Type, DWORD Flags, INT ArrayDim);
	void Append(UStruct* Owner, UField* Field);
	FPendingDefault* NewDefault(const TCHAR* PropName, ESkKind Kind, INT Index);
	UBOOL ApplyDefault(const FPendingDefault& D);
	void ComputeProbes(UState* State);

public:
	~FScriptClassBuilder();
	FScriptClassBuilder(const FScriptClassBuilder&) = delete;
	FScriptClassBuilder& operator=(const FScriptClassBuilder&) = delete;
};
