// The code walker and the verifier of loaded script code. The verifier
// runs over every function, state and class when its package loads, so
// that the interpreter only runs code whose tokens are known, whose
// operands and jump targets lie inside the code, and whose property and
// object operands are of the right kind: a local variable is one of the
// function's own, and a variable or function read on an object belongs to
// the class of that object's value or a class above it.
//
// Its typed pass gives every expression the kind and size of the value its
// token produces (variables from their property, calls from the function's
// parameters and return property or a native's declaration, constants from
// the token, context members from the class of the object they run on) and
// checks it wherever the value is stored, passed or read. Object values
// carry their class. Core/README.md lists each token's rule.
#include "ZrClass.h"
#include "ZrObjBas.h"
#include "ZrProp.h"
#include "ZrScriptCore.h"

#include <cstring>

extern INT GScriptScratchSize;

namespace
{
// The kind of value an expression produces.
enum EValueKind : BYTE
{
	VK_None,    // no value (a statement, a call of a function that returns nothing)
	VK_Nothing, // EX_Nothing: a left-out optional operand
	VK_Null,    // none: an object or class reference to nothing
	VK_Byte,
	VK_Int,
	VK_Bool,
	VK_Float,
	VK_Name,
	VK_String,
	VK_Object,
	VK_Class,
	VK_Struct,
	VK_Array,
	VK_Delegate,
	VK_Pointer,
	VK_Other, // a map or a fixed array: only the same property type fits
};

// A value's type: its kind, element size and count, and what it refers to.
struct FValueType
{
	BYTE Kind = VK_None;
	INT Dim = 1;
	INT Size = 0;
	UClass* Class = nullptr;   // object: its class; class: its meta class
	UStruct* Struct = nullptr; // struct
	UProperty* Prop = nullptr; // array, delegate, other: the property
	UFunction* Sig = nullptr;  // delegate: the signature function
	UBOOL Var = 0;             // names a variable
	UBOOL Strings = 0;         // a native's declared array of strings (no property)

	INT ValueSize() const { return Kind <= VK_Null ? 0 : Dim * Size; }
};

FValueType Simple(BYTE Kind, INT Size)
{
	FValueType T;
	T.Kind = Kind;
	T.Size = Size;
	return T;
}

FValueType ObjectOf(UClass* Class)
{
	FValueType T = Simple(VK_Object, sizeof(UObject*));
	T.Class = Class ? Class : UObject::StaticClass();
	return T;
}

FValueType ClassOf(UClass* Meta)
{
	FValueType T = Simple(VK_Class, sizeof(UObject*));
	T.Class = Meta ? Meta : UObject::StaticClass();
	return T;
}

FValueType StructOf(UStruct* S)
{
	FValueType T = Simple(VK_Struct, S ? S->PropertiesSize : 0);
	T.Struct = S;
	return T;
}

// The type of one element of a property.
FValueType ElementType(UProperty* P)
{
	FValueType T;
	if (!P)
		return T;
	T.Size = P->ElementSize;
	T.Prop = P;
	if (P->IsA(UClassProperty::StaticClass()))
		T = ClassOf(static_cast<UClassProperty*>(P)->MetaClass);
	else if (P->IsA(UObjectProperty::StaticClass()))
		T = ObjectOf(static_cast<UObjectProperty*>(P)->PropertyClass);
	else if (P->IsA(UStructProperty::StaticClass()))
	{
		T.Kind = VK_Struct;
		T.Struct = static_cast<UStructProperty*>(P)->Struct;
	}
	else if (P->IsA(UByteProperty::StaticClass()))
		T.Kind = VK_Byte;
	else if (P->IsA(UIntProperty::StaticClass()))
		T.Kind = VK_Int;
	else if (P->IsA(UBoolProperty::StaticClass()))
		T.Kind = VK_Bool;
	else if (P->IsA(UFloatProperty::StaticClass()))
		T.Kind = VK_Float;
	else if (P->IsA(UNameProperty::StaticClass()))
		T.Kind = VK_Name;
	else if (P->IsA(UStrProperty::StaticClass()))
		T.Kind = VK_String;
	else if (P->IsA(UArrayProperty::StaticClass()))
		T.Kind = VK_Array;
	else if (P->IsA(UDelegateProperty::StaticClass()))
	{
		T.Kind = VK_Delegate;
		T.Sig = static_cast<UDelegateProperty*>(P)->SignatureFunction;
	}
	else if (P->IsA(UPointerProperty::StaticClass()))
		T.Kind = VK_Pointer;
	else
		T.Kind = VK_Other;
	T.Size = P->ElementSize;
	T.Prop = P;
	return T;
}

// The type of a whole property (all of a fixed array's elements).
FValueType PropertyType(UProperty* P)
{
	FValueType T = ElementType(P);
	if (P)
		T.Dim = P->ArrayDim;
	return T;
}

const TCHAR* KindName(BYTE Kind)
{
	static const TCHAR* const Names[] = {TEXT("no value"), TEXT("a left-out operand"), TEXT("none"),
	                                     TEXT("a byte"),   TEXT("an int"),             TEXT("a bool"),
	                                     TEXT("a float"),  TEXT("a name"),             TEXT("a string"),
	                                     TEXT("an object"), TEXT("a class"),           TEXT("a struct"),
	                                     TEXT("an array"), TEXT("a delegate"),         TEXT("a pointer"),
	                                     TEXT("a map or fixed array")};
	return Kind < sizeof(Names) / sizeof(Names[0]) ? Names[Kind] : TEXT("?");
}

FString Describe(const FValueType& T)
{
	FString Text = KindName(T.Kind);
	if ((T.Kind == VK_Object || T.Kind == VK_Class) && T.Class)
		Text += FString::Printf(TEXT(" of %s"), T.Class->GetName());
	else if (T.Kind == VK_Struct)
		Text += FString::Printf(TEXT(" %s of %i bytes"), T.Struct ? T.Struct->GetName() : TEXT("None"), T.Size);
	if (T.Dim != 1)
		Text += FString::Printf(TEXT(" [%i]"), T.Dim);
	return Text;
}

UBOOL SameType(const FValueType& A, const FValueType& B);

// Whether two inner properties of arrays hold the same values.
UBOOL SameElement(UProperty* A, UProperty* B, INT Depth = 0)
{
	if (!A || !B || Depth > 8)
		return 0;
	if (A == B)
		return 1;
	if (A->GetClass() != B->GetClass() || A->ElementSize != B->ElementSize || A->ArrayDim != B->ArrayDim)
		return 0;
	const FValueType TA = PropertyType(A), TB = PropertyType(B);
	if (TA.Kind == VK_Array)
		return SameElement(static_cast<UArrayProperty*>(A)->Inner, static_cast<UArrayProperty*>(B)->Inner, Depth + 1);
	if (TA.Kind == VK_Other)
		return 0;
	return SameType(TA, TB);
}

// Exactly the same type (what an out parameter and an array's elements need).
UBOOL SameType(const FValueType& A, const FValueType& B)
{
	if (A.Kind != B.Kind || A.Dim != B.Dim || A.Size != B.Size)
		return 0;
	switch (A.Kind)
	{
	case VK_Object:
	case VK_Class: return A.Class == B.Class;
	case VK_Struct: return A.Struct == B.Struct;
	case VK_Array:
		return A.Prop && B.Prop && SameElement(static_cast<UArrayProperty*>(A.Prop)->Inner,
		                                       static_cast<UArrayProperty*>(B.Prop)->Inner);
	case VK_Delegate: return appSameFunctionShape(A.Sig, B.Sig);
	case VK_Other: return A.Prop == B.Prop;
	default: return 1;
	}
}

// Whether a value of type V may be written where a value of type D lives.
UBOOL Fits(const FValueType& D, const FValueType& V)
{
	if (D.Kind == VK_None)
		return 1;
	if (V.Kind == VK_Null)
		return D.Kind == VK_Object || D.Kind == VK_Class || D.Kind == VK_Delegate;
	if (D.Dim != V.Dim)
		return 0;
	switch (D.Kind)
	{
	case VK_Object:
		if (V.Kind == VK_Object)
			return V.Class && V.Class->IsChildOf(D.Class);
		// A class value is a class object.
		return V.Kind == VK_Class && UClass::StaticClass()->IsChildOf(D.Class);
	case VK_Class:
		if (V.Kind == VK_Class)
			return V.Class && V.Class->IsChildOf(D.Class);
		return 0;
	case VK_Struct:
		return V.Kind == VK_Struct && V.Struct && D.Struct && V.Struct->IsChildOf(D.Struct) && V.Size == D.Size;
	case VK_Array:
		return V.Kind == VK_Array && D.Prop && V.Prop &&
		       SameElement(static_cast<UArrayProperty*>(D.Prop)->Inner, static_cast<UArrayProperty*>(V.Prop)->Inner);
	case VK_Delegate:
		// A delegate value without a function (none) fits every delegate.
		return V.Kind == VK_Delegate && (!V.Sig || (D.Sig && appSameFunctionShape(D.Sig, V.Sig)));
	case VK_Other: return V.Kind == VK_Other && D.Prop && V.Prop && SameElement(D.Prop, V.Prop);
	default: return V.Kind == D.Kind && V.Size == D.Size;
	}
}

// The struct Core declares under Name when its layout is Count members of
// the given property class (so that a package cannot stand another struct
// in for it); null otherwise.
UStruct* KnownStruct(const TCHAR* Name, UClass* MemberClass, INT Count)
{
	UStruct* S = FindObject<UStruct>(UObject::StaticClass(), Name);
	if (!S || S->IsA(UFunction::StaticClass()) || S->IsA(UState::StaticClass()) || S->GetSuperStruct() ||
	    S->PropertiesSize != Count * 4)
		return nullptr;
	INT Seen = 0;
	for (UField* F = S->Children; F; F = F->Next)
	{
		UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(F);
		if (!P)
			continue;
		if (P->GetClass() != MemberClass || P->ArrayDim != 1 || P->Offset != Seen * 4)
			return nullptr;
		Seen++;
	}
	return Seen == Count ? S : nullptr;
}

// One parameter of a call: its type and flags.
struct FCallParm
{
	FValueType Type;
	UBOOL Out = 0;
	UBOOL Optional = 0;
};

// A call's parameters and result.
struct FCallShape
{
	TArray<FCallParm> Parms;
	FValueType Result;
	UBOOL Iterator = 0;
	INT CoerceFrom = -1; // the result's class is the class operand CoerceFrom names
	FString Error;       // set when the declaration cannot be read
};

UBOOL ShapeOfFunction(UFunction* F, FCallShape& Shape)
{
	for (UField* Field = F ? F->Children : nullptr; Field; Field = Field->Next)
	{
		UProperty* P = FlagCast<UProperty, CLASS_IsAUProperty>(Field);
		if (!P || !(P->PropertyFlags & CPF_Parm))
			break;
		if (P->PropertyFlags & CPF_ReturnParm)
		{
			Shape.Result = PropertyType(P);
			continue;
		}
		FCallParm& Parm = Shape.Parms(Shape.Parms.AddZeroed());
		Parm.Type = PropertyType(P);
		Parm.Out = (P->PropertyFlags & CPF_OutParameter) != 0;
		Parm.Optional = (P->PropertyFlags & CPF_OptionalParameter) != 0;
	}
	return 1;
}

// The class a declaration names ("Package.Class"); only native classes, which
// never go away.
UClass* NamedClass(const char* Text, INT Len)
{
	TCHAR Name[128];
	if (Len <= 0 || Len >= 127)
		return nullptr;
	INT Dot = -1;
	for (INT i = 0; i < Len; i++)
	{
		Name[i] = TCHAR(Text[i]);
		if (Text[i] == '.')
			Dot = i;
	}
	Name[Len] = 0;
	if (Dot <= 0)
		return nullptr;
	Name[Dot] = 0;
	UPackage* Package = FindObject<UPackage>(nullptr, Name);
	UClass* C = Package ? FindObject<UClass>(Package, Name + Dot + 1) : nullptr;
	return C && (C->GetFlags() & RF_Native) ? C : nullptr;
}

UBOOL ReadDeclType(const char*& At, FValueType& T, INT& Coerce, FString& Error)
{
	const char* Start = At;
	while (*At && *At != ' ' && *At != '>' && *At != ':' && *At != '^')
		At++;
	const INT Len = INT(At - Start);
	auto Is = [&](const char* Word) { return INT(strlen(Word)) == Len && strncmp(Start, Word, Len) == 0; };
	UClass* Ref = nullptr;
	if (Is("array") && *At == ':')
	{
		At++;
		FValueType Inner;
		if (!ReadDeclType(At, Inner, Coerce, Error))
			return 0;
		// An array of strings is the only array a native declares.
		if (Inner.Kind != VK_String)
		{
			Error = TEXT("array of something other than strings");
			return 0;
		}
		T = Simple(VK_Array, sizeof(FArray));
		T.Strings = 1;
		return 1;
	}
	if (*At == ':')
	{
		const char* RefStart = ++At;
		while (*At && *At != ' ' && *At != '>' && *At != '^')
			At++;
		Ref = NamedClass(RefStart, INT(At - RefStart));
		if (!Ref)
		{
			Error = TEXT("declaration names a class that is not loaded");
			return 0;
		}
	}
	if (*At == '^')
	{
		At++;
		Coerce = 0;
		while (*At >= '0' && *At <= '9')
			Coerce = Coerce * 10 + (*At++ - '0');
	}
	if (Is("byte"))
		T = Simple(VK_Byte, 1);
	else if (Is("int"))
		T = Simple(VK_Int, 4);
	else if (Is("bool"))
		T = Simple(VK_Bool, 4);
	else if (Is("float"))
		T = Simple(VK_Float, 4);
	else if (Is("name"))
		T = Simple(VK_Name, sizeof(FName));
	else if (Is("string"))
		T = Simple(VK_String, sizeof(FString));
	else if (Is("object"))
		T = ObjectOf(Ref);
	else if (Is("class"))
		T = ClassOf(Ref);
	else if (Is("vector") || Is("rotator"))
	{
		UStruct* S = Is("vector") ? KnownStruct(TEXT("Vector"), UFloatProperty::StaticClass(), 3)
		                          : KnownStruct(TEXT("Rotator"), UIntProperty::StaticClass(), 3);
		if (!S)
		{
			Error = TEXT("declaration names a struct that is not loaded");
			return 0;
		}
		T = StructOf(S);
	}
	else
	{
		Error = TEXT("unknown kind in a native declaration");
		return 0;
	}
	return 1;
}

// Reads a native's declaration into Shape.
UBOOL ShapeOfNative(const char* Decl, FCallShape& Shape)
{
	const char* At = Decl;
	if (strncmp(At, "iter ", 5) == 0)
	{
		Shape.Iterator = 1;
		At += 5;
	}
	while (*At && *At != '>')
	{
		if (*At == ' ')
		{
			At++;
			continue;
		}
		FCallParm& Parm = Shape.Parms(Shape.Parms.AddZeroed());
		for (;; At++)
			if (*At == '&')
				Parm.Out = 1;
			else if (*At == '?')
				Parm.Optional = 1;
			else
				break;
		INT Coerce = -1;
		if (!ReadDeclType(At, Parm.Type, Coerce, Shape.Error))
			return 0;
	}
	if (*At != '>')
	{
		Shape.Error = TEXT("native declaration without its result");
		return 0;
	}
	At++;
	if (*At && !ReadDeclType(At, Shape.Result, Shape.CoerceFrom, Shape.Error))
		return 0;
	return 1;
}

// A declared array of strings takes an array variable of strings.
UBOOL DeclArrayFits(const FValueType& D, const FValueType& V)
{
	UArrayProperty* A = V.Kind == VK_Array && V.Prop ? static_cast<UArrayProperty*>(V.Prop) : nullptr;
	return D.Strings && A && A->Inner && A->Inner->IsA(UStrProperty::StaticClass()) && V.Dim == 1;
}

// Native declarations registered beyond Core's table.
struct FExtraSignature
{
	INT Number;
	const char* Decl;
};
TArray<FExtraSignature>& ExtraSignatures()
{
	static TArray<FExtraSignature> Rows;
	return Rows;
}

// Finds a function by name in a struct's own children.
UFunction* OwnFunction(UStruct* S, FName Name)
{
	for (UField* F = S ? S->Children : nullptr; F; F = F->Next)
		if (F->GetFName() == Name && F->IsA(UFunction::StaticClass()))
			return static_cast<UFunction*>(F);
	return nullptr;
}

UState* OwnState(UClass* C, FName Name)
{
	for (UField* F = C ? C->Children : nullptr; F; F = F->Next)
		if (F->GetFName() == Name && F->IsA(UState::StaticClass()) && !F->IsA(UClass::StaticClass()))
			return static_cast<UState*>(F);
	return nullptr;
}

// The function a call by name finds on an object of class C in state State
// (null: the class's own functions only): the state and the states of that
// name in the classes above first, then the class and the classes above.
UFunction* FindFunctionIn(UClass* C, UState* State, FName Name)
{
	INT Guard = 0;
	if (State)
		for (UClass* K = C; K && Guard < 1024; K = K->GetSuperClass(), Guard++)
		{
			UState* S = K == C ? State : OwnState(K, State->GetFName());
			if (UFunction* F = OwnFunction(S, Name))
				return F;
		}
	for (UClass* K = C; K && Guard < 2048; K = K->GetSuperClass(), Guard++)
		if (UFunction* F = OwnFunction(K, Name))
			return F;
	return nullptr;
}
} // namespace

const char* appNativeSignature(INT Number)
{
	const TArray<FExtraSignature>& Extra = ExtraSignatures();
	for (INT i = Extra.Num() - 1; i >= 0; i--)
		if (Extra(i).Number == Number)
			return Extra(i).Decl;
	static const char* Table[EX_Max] = {};
	static UBOOL Filled = 0;
	if (!Filled)
	{
		INT Count = 0;
		const FNativeSignatureRow* Rows = ZrCoreNativeSignatures(Count);
		for (INT i = 0; i < Count; i++)
			if (Rows[i].Number >= 0 && Rows[i].Number < EX_Max)
				Table[Rows[i].Number] = Rows[i].Decl;
		Filled = 1;
	}
	return Number >= 0 && Number < EX_Max ? Table[Number] : nullptr;
}

void appRegisterNativeSignature(INT Number, const char* Decl)
{
	ExtraSignatures().AddItem({Number, Decl});
}

UBOOL appSameFunctionShape(UFunction* A, UFunction* B, FString* Why)
{
	auto Fail = [&](const FString& Text)
	{
		if (Why)
			*Why = Text;
		return 0;
	};
	if (!A || !B)
		return Fail(TEXT("no function"));
	if (A == B)
		return 1;
	UField* FA = A->Children;
	UField* FB = B->Children;
	for (INT i = 0;; i++)
	{
		UProperty* PA = FlagCast<UProperty, CLASS_IsAUProperty>(FA);
		UProperty* PB = FlagCast<UProperty, CLASS_IsAUProperty>(FB);
		if (PA && !(PA->PropertyFlags & CPF_Parm))
			PA = nullptr;
		if (PB && !(PB->PropertyFlags & CPF_Parm))
			PB = nullptr;
		if (!PA && !PB)
			return 1;
		if (!PA || !PB)
			return Fail(FString::Printf(TEXT("%s has %s parameters than %s"), *A->GetFullName(),
			                            PA ? TEXT("more") : TEXT("fewer"), *B->GetFullName()));
		const DWORD Flags = DWORD(CPF_Parm) | DWORD(CPF_OutParameter) | DWORD(CPF_OptionalParameter) | DWORD(CPF_ReturnParm);
		if (PA->GetClass() != PB->GetClass() || PA->ElementSize != PB->ElementSize || PA->ArrayDim != PB->ArrayDim ||
		    PA->Offset != PB->Offset || (PA->PropertyFlags & Flags) != (PB->PropertyFlags & Flags) ||
		    !SameElement(PA, PB))
			return Fail(FString::Printf(TEXT("parameter %i (%s) of %s differs from %s's (%s)"), i + 1, PA->GetName(),
			                            *A->GetFullName(), *B->GetFullName(), PB->GetName()));
		FA = FA->Next;
		FB = FB->Next;
	}
}

namespace
{
// The stack a walk may use: its frames are large in a sanitized build, so
// that deep nesting (with the walks of the variables inside it) is bounded
// by the bytes it takes as well as by its count.
enum
{
	WALK_STACK_BUDGET = 1024 * 1024
};
const BYTE* GWalkStackBase = nullptr;
ZR_NOINLINE SQWORD WalkStackUsed()
{
	const BYTE* Here = static_cast<const BYTE*>(__builtin_frame_address(0));
	return GWalkStackBase && GWalkStackBase > Here ? SQWORD(GWalkStackBase - Here) : 0;
}
// Marks where the outermost walk began (the stack grows down).
struct FWalkStackScope
{
	const BYTE* Saved;
	FWalkStackScope() : Saved(GWalkStackBase)
	{
		if (!GWalkStackBase)
			GWalkStackBase = static_cast<const BYTE*>(__builtin_frame_address(0));
	}
	~FWalkStackScope() { GWalkStackBase = Saved; }
	FWalkStackScope(const FWalkStackScope&) = delete;
	FWalkStackScope& operator=(const FWalkStackScope&) = delete;
};

class FCodeWalker
{
public:
	FCodeWalker(const BYTE* InCode, INT InSize, UStruct* InNode, UBOOL InCheck)
	    : Code(InCode), Size(InSize), Node(InNode), Check(InCheck)
	{
	}

	// Ctx: the expression runs on an object other than the code's own (the
	// member of a context, or what a member hands its context on to); its
	// class is ContextClass. Each walked expression leaves its type in Last.
	UBOOL Expr(INT& Pos, INT Depth = 0, UBOOL Ctx = 0);
	UBOOL Fail(INT Pos, const TCHAR* Why)
	{
		if (Error.Len() == 0)
			Error = FString::Printf(TEXT("%s at %04X: %s"), Node ? *Node->GetPathName() : TEXT("None"), Pos, Why);
		return 0;
	}
	// The reason is made in a frame of its own, so that the walk's deep
	// recursion does not carry the text's temporaries in every frame.
	template <class FWhy> ZR_NOINLINE UBOOL FailBy(INT Pos, FWhy&& Why)
	{
		if (Error.Len() == 0)
			Fail(Pos, *Why());
		return 0;
	}

	const BYTE* Code;
	INT Size;
	UStruct* Node;
	UBOOL Check;
	FString Error;
	TArray<BYTE> TokenStart; // 1 where a statement begins
	TArray<INT> Targets;     // jump targets to check at the end
	TArray<INT> TargetFrom;
	TArray<INT> CaseTargets; // the cases a case links to, checked at the end
	TArray<INT> CaseFrom;
	// The type of the switch each case belongs to, by the case's offset.
	TArray<INT> CaseAt;
	TArray<FValueType> CaseType;
	FValueType Last;
	UClass* ContextClass = nullptr;
	UStruct* VectorStruct = nullptr;
	UStruct* RotatorStruct = nullptr;

private:
	// The depth of the call an iterator token marks while it is walked (-1:
	// none): its end offset follows its parameters.
	INT IteratorCallDepth = -1;
	// Where iterator bodies begin (+1) and end (-1), by offset: a body lies
	// after its iterator statement, up to and with its end offset. The
	// statements are asked about in order, so the count of bodies around
	// one is summed as the walk goes.
	TArray<INT> BodyEdges;
	INT BodiesAt = 0;
	INT Bodies = 0;

	void AddIteratorBody(INT IteratorAt, INT EndAt)
	{
		if (EndAt <= IteratorAt)
			return;
		if (BodyEdges.Num() == 0)
			BodyEdges.AddZeroed(Size + 1);
		BodyEdges(IteratorAt + 1)++;
		BodyEdges(EndAt + 1)--;
	}
	UBOOL InIteratorBody(INT At)
	{
		if (BodyEdges.Num() == 0)
			return 0;
		while (BodiesAt < At)
			Bodies += BodyEdges(++BodiesAt);
		return Bodies > 0;
	}

	UBOOL Need(INT Pos, INT Count) const { return Pos >= 0 && Count >= 0 && SQWORD(Pos) + Count <= Size; }
	UBOOL ReadObj(INT& Pos, UObject*& Obj)
	{
		if (!Need(Pos, 4))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const DWORD Ref = appReadUnaligned<DWORD>(Code + Pos);
		Obj = appDecodeScriptObject(Ref);
		Pos += 4;
		if (Check && Ref != 0 && !Obj)
			return Fail(Pos - 4, TEXT("object operand refers to nothing"));
		return 1;
	}
	UBOOL Skip(INT& Pos, INT Count)
	{
		if (!Need(Pos, Count))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		Pos += Count;
		return 1;
	}
	UBOOL Target(INT From, INT To)
	{
		if (To < 0 || To >= Size)
			return Fail(From, TEXT("jump target outside the code"));
		Targets.AddItem(To);
		TargetFrom.AddItem(From);
		return 1;
	}
	UBOOL Property(INT Pos, UObject* Obj, UClass* Kind, UProperty*& Out)
	{
		Out = nullptr;
		if (!Check)
			return 1;
		if (!Obj || !Obj->IsA(Kind ? Kind : UProperty::StaticClass()))
			return Fail(Pos, TEXT("operand is not a property of the right kind"));
		Out = static_cast<UProperty*>(Obj);
		if (Out->ArrayDim < 1 || Out->ElementSize < 0 || SQWORD(Out->ArrayDim) * Out->ElementSize > SCRIPT_MAX_FRAME ||
		    Out->Offset < 0)
			return Fail(Pos, TEXT("property size out of bounds"));
		const INT ValueSize = Out->GetSize();
		if (ValueSize > GScriptScratchSize)
			GScriptScratchSize = ValueSize;
		return 1;
	}
	// Walks an expression and requires its value to fit Want.
	UBOOL Operand(INT& Pos, INT Depth, UBOOL Ctx, const FValueType& Want, const TCHAR* What)
	{
		const INT At = Pos;
		if (!Expr(Pos, Depth, Ctx))
			return 0;
		if (Check && !Fits(Want, Last))
			return FailBy(At, [&] { return FString::Printf(TEXT("%s is %s where %s is expected"), What, *Describe(Last),
			                                 *Describe(Want)); });
		return 1;
	}
	// The arguments of a call up to its end; Shape null: not checked.
	UBOOL Params(INT& Pos, INT Depth, const FCallShape* Shape = nullptr, INT CallAt = 0)
	{
		INT Count = 0;
		UClass* Coerced = nullptr;
		UClass* IterClass = nullptr; // the class an iterator's objects are of
		while (Need(Pos, 1) && Code[Pos] != EX_EndFunctionParms)
		{
			const INT At = Pos;
			if (!Expr(Pos, Depth + 1))
				return 0;
			if (Check && Shape)
			{
				if (Count >= Shape->Parms.Num())
					return Fail(At, TEXT("more arguments than the function has parameters"));
				const FCallParm& Parm = Shape->Parms(Count);
				if (Last.Kind == VK_Nothing)
				{
					if (!Parm.Optional)
						return FailBy(At, [&] { return FString::Printf(TEXT("parameter %i is left out but is not optional"), Count + 1); });
				}
				else if (Parm.Out)
				{
					if (!Last.Var || !Variable(At, 0))
						return FailBy(At, [&] { return FString::Printf(TEXT("out parameter %i is given something that is not a variable"),
						                                 Count + 1); });
					// An iterator writes only objects of the class its
					// first operand names: the variable must take them.
					const UBOOL Fit = Parm.Type.Strings ? DeclArrayFits(Parm.Type, Last)
					                  : Shape->Iterator && Parm.Type.Kind == VK_Object && Last.Kind == VK_Object
					                      ? Last.Class->IsChildOf(Parm.Type.Class) && IterClass &&
					                            IterClass->IsChildOf(Last.Class)
					                      : SameType(Parm.Type, Last);
					if (!Fit)
						return FailBy(At, [&] { return FString::Printf(TEXT("out parameter %i is %s where %s is expected"), Count + 1,
						                                 *Describe(Last), *Describe(Parm.Type)); });
				}
				else if (!Fits(Parm.Type, Last))
					return FailBy(At, [&] { return FString::Printf(TEXT("parameter %i is %s where %s is expected"), Count + 1,
					                                 *Describe(Last), *Describe(Parm.Type)); });
				if (Count == Shape->CoerceFrom && Last.Kind == VK_Class)
					Coerced = Last.Class;
				if (Shape->Iterator && Count == 0 && Parm.Type.Kind == VK_Class)
					IterClass = Last.Kind == VK_Class ? Last.Class : Parm.Type.Class;
			}
			Count++;
		}
		if (!Need(Pos, 1))
			return Fail(Pos, TEXT("parameter list without its end"));
		if (Check && Shape)
			for (INT i = Count; i < Shape->Parms.Num(); i++)
				if (!Shape->Parms(i).Optional)
					return FailBy(CallAt, [&] { return FString::Printf(TEXT("call without its parameter %i, which is not optional"),
					                                     i + 1); });
		Pos++;
		// Finishing a call looks at the byte after its end for debug
		// information, so a call may not be the last thing in the code.
		if (Pos >= Size)
			return Fail(Pos, TEXT("parameter list ends the code"));
		FValueType Result;
		if (Shape)
		{
			Result = Shape->Result;
			if (Coerced && Result.Kind == VK_Object && Coerced->IsChildOf(Result.Class))
				Result.Class = Coerced;
		}
		// An iterator call's end offset follows its parameters at once: that
		// byte is an operand, never debug information.
		if (Depth == IteratorCallDepth)
		{
			Last = Result;
			return 1;
		}
		if (Need(Pos, 1) && Code[Pos] == EX_DebugInfo && !Expr(Pos, Depth + 1))
			return 0;
		Last = Result;
		return 1;
	}
	UBOOL Token(INT Start, INT& Pos, INT B, INT Depth, UBOOL Ctx);
	UBOOL TypedToken(INT Start, INT& Pos, INT B, INT Depth, UBOOL Ctx);
	// The expression at Pos is a delegate variable or a delegate value (a
	// delegate assignment copies one whole delegate).
	UBOOL DelegateValue(INT Pos) const;
	// The expression at Pos names a variable (what an assignment, an array
	// element or an array's length works on: the handlers take its address
	// and give it no place for a value). Length: an array's length may be
	// assigned.
	UBOOL Variable(INT Pos, UBOOL Length) const;
	// The class whose objects run the code (the class of a function or
	// state, or the class itself).
	UClass* CodeClass() const { return Node ? Node->GetOwnerClass() : nullptr; }
	// The class of the object an expression runs on.
	UClass* OnClass(UBOOL Ctx) const { return Ctx ? ContextClass : CodeClass(); }
	// The state whose functions a call by name from this code finds first.
	UState* CodeState() const
	{
		UObject* S = Node && Node->IsA(UFunction::StaticClass()) ? Node->GetOuter() : Node;
		return S && S->IsA(UState::StaticClass()) && !S->IsA(UClass::StaticClass()) ? static_cast<UState*>(S) : nullptr;
	}
	// A class member read or called on an object must be one of the class
	// of that object or of a class above it.
	UBOOL OwnMember(INT Start, UStruct* Owner, UBOOL Ctx, const TCHAR* Why)
	{
		if (!Check)
			return 1;
		UClass* Class = OnClass(Ctx);
		if (!Owner || !Class || !Class->IsChildOf(Owner))
			return Fail(Start, Why);
		return 1;
	}
	UBOOL CallByName(INT Start, INT& Pos, INT Depth, UBOOL Ctx, UBOOL Global);
	// Records that the case at At belongs to a switch on values of Type; a
	// case two switches of other kinds lead to is refused (its value would
	// be compared as the other switch's kind).
	UBOOL NoteCase(INT From, INT At, const FValueType& Type)
	{
		const INT Found = CaseAt.FindItemIndex(At);
		if (Found != INDEX_NONE)
		{
			const FValueType& Had = CaseType(Found);
			if (Had.Kind != Type.Kind || Had.Size != Type.Size)
				return Fail(From, TEXT("case shared by switches of other kinds"));
			return 1;
		}
		CaseAt.AddItem(At);
		CaseType.AddItem(Type);
		return 1;
	}
};

UBOOL FCodeWalker::Expr(INT& Pos, INT Depth, UBOOL Ctx)
{
	if (Depth > SCRIPT_MAX_NESTING || WalkStackUsed() > WALK_STACK_BUDGET)
		return Fail(Pos, TEXT("expressions nested too deeply"));
	if (!Need(Pos, 1))
		return Fail(Pos, TEXT("expression runs past the end of the code"));
	const INT Start = Pos;
	// Jumps land on statements only: inside one, a token would run as a
	// statement of its own (an end of parameters steps onto itself for
	// ever; a value meets none of the checks of where it goes).
	if (Check && Depth == 0)
		TokenStart(Start) = 1;
	const INT B = Code[Pos++];
	// Inside a statement every token runs through its handler; a return or
	// a label table has none (the runner and the state code take them).
	if (Check && Depth > 0 && B < EX_ExtendedNative && GNatives[B] == &ZrExecUndefined)
		return Fail(Start, TEXT("token that is not an expression inside a statement"));
	Last = FValueType();
	return Token(Start, Pos, B, Depth, Ctx);
}

UBOOL FCodeWalker::Variable(INT Pos, UBOOL Length) const
{
	if (!Need(Pos, 1))
		return 0;
	FCodeWalker Walk(Code, Size, nullptr, 0);
	switch (Code[Pos])
	{
	case EX_LocalVariable:
	case EX_InstanceVariable:
	case EX_DefaultVariable:
	case EX_NativeParm:
	case EX_BoolVariable: return 1;
	case EX_DynArrayLength: return Length && Variable(Pos + 1, 0);
	case EX_StructMember: return Variable(Pos + 5, 0);
	case EX_ArrayElement:
	case EX_DynArrayElement:
	{
		// The array follows the index.
		INT Array = Pos + 1;
		return Walk.Expr(Array, 1) && Variable(Array, 0);
	}
	case EX_Context:
	case EX_ClassContext:
	{
		INT Member = Pos + 1;
		return Walk.Expr(Member, 1) && Variable(Member + 3, Length);
	}
	default: return 0;
	}
}

UBOOL FCodeWalker::DelegateValue(INT Pos) const
{
	if (!Need(Pos, 1))
		return 0;
	switch (Code[Pos])
	{
	case EX_DelegateProperty: return 1;
	case EX_LocalVariable:
	case EX_InstanceVariable:
	case EX_DefaultVariable:
	{
		if (!Need(Pos + 1, 4))
			return 0;
		UObject* Obj = appDecodeScriptObject(appReadUnaligned<DWORD>(Code + Pos + 1));
		return Obj && Obj->IsA(UDelegateProperty::StaticClass());
	}
	case EX_Context:
	case EX_ClassContext:
	{
		// The member follows the object expression and the skip count.
		FCodeWalker Walk(Code, Size, nullptr, 0);
		INT Member = Pos + 1;
		return Walk.Expr(Member, 1) && DelegateValue(Member + 3);
	}
	default: return 0;
	}
}

// A call by name: the function the object's class finds under that name
// (the code's own state first for a call on its own object); every
// override of it takes the same parameters, which the load checks.
UBOOL FCodeWalker::CallByName(INT Start, INT& Pos, INT Depth, UBOOL Ctx, UBOOL Global)
{
	if (!Need(Pos, 4))
		return Fail(Pos, TEXT("operand runs past the end of the code"));
	const INT NameIndex = appReadUnaligned<INT>(Code + Pos);
	Pos += 4;
	if (!Check)
		return Params(Pos, Depth);
	if (!FName::GetEntry(NameIndex))
		return Fail(Start, TEXT("name operand is not a name"));
	const FName Name(static_cast<EName>(NameIndex));
	// The class's own function: the state the object is in when the call
	// runs may be any, and each state's function of that name overrides it.
	(void)Global;
	UFunction* F = FindFunctionIn(OnClass(Ctx), nullptr, Name);
	if (!F)
		return FailBy(Start, [&] { return FString::Printf(TEXT("call of %s, which the class %s does not have"), *Name,
		                                    OnClass(Ctx) ? OnClass(Ctx)->GetName() : TEXT("None")); });
	FCallShape Shape;
	ShapeOfFunction(F, Shape);
	return Params(Pos, Depth, &Shape, Start);
}

UBOOL FCodeWalker::Token(INT Start, INT& Pos, INT B, INT Depth, UBOOL Ctx)
{
	UObject* Obj = nullptr;
	UProperty* P = nullptr;
	switch (B)
	{
	case EX_LocalVariable:
	case EX_NativeParm:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, nullptr, P))
			return 0;
		if (Check && (!Node->IsA(UFunction::StaticClass()) || SQWORD(P->Offset) + P->GetSize() > Node->PropertiesSize))
			return Fail(Start, TEXT("local variable outside the function's frame"));
		// Another function's local has another frame's layout.
		if (Check && P->GetOuter() != Node)
			return Fail(Start, TEXT("local variable of another function"));
		if (Check)
		{
			Last = PropertyType(P);
			Last.Var = 1;
		}
		return 1;
	case EX_InstanceVariable:
	case EX_DefaultVariable:
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, nullptr, P))
			return 0;
		if (Check)
		{
			UStruct* Owner = ZrOuterStruct(P);
			if (!Owner || !Owner->IsA(UClass::StaticClass()) ||
			    SQWORD(P->Offset) + P->GetSize() > Owner->PropertiesSize)
				return Fail(Start, TEXT("instance variable outside its class"));
			if (!OwnMember(Start, Owner, Ctx, TEXT("instance variable of another class")))
				return 0;
			Last = PropertyType(P);
			Last.Var = 1;
		}
		return 1;
	case EX_Return:
	{
		const INT At = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (!Check || Last.Kind == VK_Nothing)
			return 1;
		UFunction* F = Node->IsA(UFunction::StaticClass()) ? static_cast<UFunction*>(Node) : nullptr;
		UProperty* Ret = F ? F->GetReturnProperty() : nullptr;
		if (!Ret)
			return Fail(At, TEXT("return of a value from code that returns nothing"));
		if (!Fits(PropertyType(Ret), Last))
			return FailBy(At, [&] { return FString::Printf(TEXT("return of %s where %s is expected"), *Describe(Last),
			                                 *Describe(PropertyType(Ret))); });
		Last = FValueType();
		return 1;
	}
	case EX_GotoLabel:
		return Operand(Pos, Depth + 1, 0, Simple(VK_Name, sizeof(FName)), TEXT("the label")) &&
		       (Last = FValueType(), 1);
	case EX_EatString:
		if (!Operand(Pos, Depth + 1, Ctx, Simple(VK_String, sizeof(FString)), TEXT("the value")))
			return 0;
		Last = FValueType();
		return 1;
	case EX_DynArrayLength:
	{
		if (Check && !Variable(Pos, 0))
			return Fail(Start, TEXT("array length of something that is not a variable"));
		if (!Expr(Pos, Depth + 1, Ctx))
			return 0;
		if (Check && (Last.Kind != VK_Array || Last.Dim != 1))
			return FailBy(Start, [&] { return FString::Printf(TEXT("array length of %s"), *Describe(Last)); });
		const UBOOL Var = Last.Var;
		Last = Simple(VK_Int, 4);
		Last.Var = Var;
		return 1;
	}
	case EX_Switch:
	{
		// The switch runs along its chain of cases, which starts right
		// after the value.
		if (!Skip(Pos, 1))
			return 0;
		const INT SizeByte = Code[Pos - 1];
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (Check && (!Need(Pos, 1) || Code[Pos] != EX_Case))
			return Fail(Start, TEXT("switch without a case after its value"));
		if (Check)
		{
			const BYTE K = Last.Kind;
			if (K != VK_Byte && K != VK_Int && K != VK_Bool && K != VK_Float && K != VK_Name && K != VK_String &&
			    K != VK_Object && K != VK_Class)
				return FailBy(Start, [&] { return FString::Printf(TEXT("switch on %s"), *Describe(Last)); });
			if (Last.Dim != 1 || SizeByte != (K == VK_String ? 0 : Last.Size))
				return FailBy(Start, [&] { return FString::Printf(TEXT("switch size %i for %s"), SizeByte, *Describe(Last)); });
			if (!NoteCase(Start, Pos, Last))
				return 0;
		}
		Last = FValueType();
		return 1;
	}
	case EX_Jump:
		if (!Need(Pos, 2))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		Pos += 2;
		return !Check || Target(Start, appReadUnaligned<_WORD>(Code + Pos - 2));
	case EX_JumpIfNot:
		if (!Need(Pos, 2))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		Pos += 2;
		if (Check && !Target(Start, appReadUnaligned<_WORD>(Code + Pos - 2)))
			return 0;
		if (!Operand(Pos, Depth + 1, 0, Simple(VK_Bool, 4), TEXT("the condition")))
			return 0;
		Last = FValueType();
		return 1;
	case EX_Assert:
		if (!Skip(Pos, 2) || !Operand(Pos, Depth + 1, 0, Simple(VK_Bool, 4), TEXT("the condition")))
			return 0;
		Last = FValueType();
		return 1;
	case EX_Skip:
		// The value of the expression it skips over.
		return Skip(Pos, 2) && Expr(Pos, Depth + 1);
	case EX_Case:
	{
		if (!Need(Pos, 2))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const _WORD Next = appReadUnaligned<_WORD>(Code + Pos);
		Pos += 2;
		if (Next == 0xFFFF)
			return 1;
		if (Check && !Target(Start, Next))
			return 0;
		FValueType Switch;
		if (Check)
		{
			CaseTargets.AddItem(Next);
			CaseFrom.AddItem(Start);
			const INT Found = CaseAt.FindItemIndex(Start);
			if (Found == INDEX_NONE)
				return Fail(Start, TEXT("case without its switch"));
			Switch = CaseType(Found);
			// A chain runs forward: a case linked to itself or back
			// would be compared for ever.
			if (Next <= Start)
				return Fail(Start, TEXT("case linked to itself or back"));
			if (!NoteCase(Start, Next, Switch))
				return 0;
		}
		const INT At = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (Check && !Fits(Switch, Last) && !(Switch.Kind == VK_Object && Last.Kind == VK_Object) &&
		    !(Switch.Kind == VK_Class && Last.Kind == VK_Class))
			return FailBy(At, [&] { return FString::Printf(TEXT("case of %s in a switch on %s"), *Describe(Last), *Describe(Switch)); });
		Last = FValueType();
		return 1;
	}
	case EX_LabelTable:
		for (;;)
		{
			if (!Need(Pos, 8))
				return Fail(Pos, TEXT("label table runs past the end of the code"));
			const INT Name = appReadUnaligned<INT>(Code + Pos);
			const INT Offset = appReadUnaligned<INT>(Code + Pos + 4);
			Pos += 8;
			if (Name == NAME_None)
				return 1;
			if (Check && (!FName::GetEntry(Name) || !Target(Start, Offset)))
				return Fail(Start, TEXT("bad label entry"));
		}
	case EX_Let:
	case EX_LetBool:
	{
		if (Check && !Variable(Pos, B == EX_Let))
			return Fail(Start, TEXT("assignment to something that is not a variable"));
		if (!Expr(Pos, Depth + 1))
			return 0;
		const FValueType Left = Last;
		if (Check && B == EX_LetBool && Left.Kind != VK_Bool)
			return FailBy(Start, [&] { return FString::Printf(TEXT("bool assignment to %s"), *Describe(Left)); });
		if (Check && (Left.Kind == VK_None || Left.Kind == VK_Nothing || Left.Kind == VK_Null))
			return Fail(Start, TEXT("assignment to something that has no value"));
		if (!Operand(Pos, Depth + 1, 0, Left, TEXT("the value assigned")))
			return 0;
		Last = FValueType();
		return 1;
	}
	case EX_LetDelegate:
	{
		const INT Left = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		const FValueType LeftType = Last;
		const INT Right = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (Check && (!DelegateValue(Left) || !DelegateValue(Right)))
			return Fail(Start, TEXT("delegate assignment of something that is not a delegate"));
		if (Check && (LeftType.Kind != VK_Delegate || !Fits(LeftType, Last)))
			return FailBy(Right, [&] { return FString::Printf(TEXT("delegate assignment of a function whose parameters differ from "
			                                         "the delegate's")); });
		Last = FValueType();
		return 1;
	}
	case EX_DynArrayElement:
	case EX_ArrayElement:
	{
		// The index runs on the code's own object, the array on the context.
		if (!Operand(Pos, Depth + 1, 0, Simple(VK_Int, 4), TEXT("the index")))
			return 0;
		if (Check && !Variable(Pos, 0))
			return Fail(Start, TEXT("element of something that is not a variable"));
		if (!Expr(Pos, Depth + 1, Ctx))
			return 0;
		if (!Check)
			return 1;
		if (B == EX_DynArrayElement)
		{
			if (Last.Kind != VK_Array || Last.Dim != 1 || !Last.Prop)
				return FailBy(Start, [&] { return FString::Printf(TEXT("element of %s, which is not a dynamic array"), *Describe(Last)); });
			UProperty* Inner = static_cast<UArrayProperty*>(Last.Prop)->Inner;
			if (!Inner || Inner->ElementSize <= 0 || Inner->ElementSize > SCRIPT_MAX_FRAME)
				return Fail(Start, TEXT("array without an element of a usable size"));
			if (Inner->ElementSize > GScriptScratchSize)
				GScriptScratchSize = Inner->ElementSize;
			Last = PropertyType(Inner);
		}
		else
		{
			if (Last.Dim <= 1)
				return FailBy(Start, [&] { return FString::Printf(TEXT("element of %s, which is not a fixed array"), *Describe(Last)); });
			Last.Dim = 1;
		}
		Last.Var = 1;
		return 1;
	}
	case EX_New:
	{
		// The outer, the name and the flags may be left out.
		const FValueType Wants[] = {ObjectOf(nullptr), Simple(VK_String, sizeof(FString)), Simple(VK_Int, 4)};
		const TCHAR* const What[] = {TEXT("the outer"), TEXT("the name"), TEXT("the flags")};
		for (INT i = 0; i < 3; i++)
		{
			const INT At = Pos;
			if (!Expr(Pos, Depth + 1))
				return 0;
			if (Check && Last.Kind != VK_Nothing && !Fits(Wants[i], Last))
				return FailBy(At, [&] { return FString::Printf(TEXT("%s of new is %s where %s is expected"), What[i],
				                                 *Describe(Last), *Describe(Wants[i])); });
		}
		const INT At = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (Check && Last.Kind != VK_Class)
			return FailBy(At, [&] { return FString::Printf(TEXT("new of %s, which is not a class"), *Describe(Last)); });
		Last = ObjectOf(Last.Class);
		return 1;
	}
	case EX_Context:
	case EX_ClassContext:
	{
		// An object context is found on the current object, a class context
		// on the code's own; the member runs on what was found.
		const INT ObjectAt = Pos;
		if (!Expr(Pos, Depth + 1, B == EX_Context ? Ctx : 0))
			return 0;
		UClass* On = nullptr;
		if (Check)
		{
			if (B == EX_Context && Last.Kind == VK_Object)
				On = Last.Class;
			else if (B == EX_Context && Last.Kind == VK_Null)
				On = UObject::StaticClass(); // never reached: the member is skipped
			else if (B == EX_Context && Last.Kind == VK_Class)
				On = UClass::StaticClass();
			else if (B == EX_ClassContext && Last.Kind == VK_Class)
				On = Last.Class;
			else
				return FailBy(ObjectAt, [&] { return FString::Printf(TEXT("context of %s"), *Describe(Last)); });
		}
		if (!Need(Pos, 3))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const INT SkipCount = appReadUnaligned<_WORD>(Code + Pos);
		const INT ResultSize = Code[Pos + 2];
		Pos += 3;
		const INT MemberStart = Pos;
		UClass* Saved = ContextClass;
		ContextClass = On;
		const UBOOL Ok = Expr(Pos, Depth + 1, 1);
		ContextClass = Saved;
		if (!Ok)
			return 0;
		if (Check && Pos - MemberStart != SkipCount)
			return Fail(Start, TEXT("context skip does not match its member expression"));
		if (Check)
		{
			// A member that is not reached clears that many bytes of the
			// place its value goes (none for a variable assigned to).
			const INT ValueSize = Last.ValueSize();
			if (ResultSize > ValueSize)
				return FailBy(Start, [&] { return FString::Printf(TEXT("context result size %i for %s"), ResultSize, *Describe(Last)); });
		}
		return 1;
	}
	case EX_MetaCast:
	case EX_DynamicCast:
	{
		if (!ReadObj(Pos, Obj))
			return 0;
		if (Check && (!Obj || !Obj->IsA(UClass::StaticClass())))
			return Fail(Start, TEXT("cast to something that is not a class"));
		const INT At = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		if (!Check)
			return 1;
		if (Last.Kind != VK_Object && Last.Kind != VK_Class && Last.Kind != VK_Null)
			return FailBy(At, [&] { return FString::Printf(TEXT("cast of %s to a class"), *Describe(Last)); });
		Last = B == EX_MetaCast ? ClassOf(static_cast<UClass*>(Obj)) : ObjectOf(static_cast<UClass*>(Obj));
		return 1;
	}
	case EX_EndFunctionParms:
		// Only a parameter list ends with it (Params takes it); anywhere
		// else in code that runs it steps back onto itself and the code
		// never moves on. The code of a native function is the list of its
		// parameters that it reads when it is sent as an event, never run.
		// (The run-time skip of verified code passes it as a token.)
		if (!Check || (Depth == 0 && Node && Node->IsA(UFunction::StaticClass()) &&
		               (static_cast<UFunction*>(Node)->FunctionFlags & FUNC_Native)))
			return 1;
		return Fail(Start, TEXT("end of parameters outside a parameter list"));
	case EX_EndOfScript:
		// The code's last byte; running into it is fatal.
		if (Check && Pos != Size)
			return Fail(Start, TEXT("end of script before the end of the code"));
		return 1;
	case EX_Nothing: Last = Simple(VK_Nothing, 0); return 1;
	case EX_Self: Last = ObjectOf(OnClass(Ctx)); return 1;
	case EX_IntZero:
	case EX_IntOne: Last = Simple(VK_Int, 4); return 1;
	case EX_True:
	case EX_False: Last = Simple(VK_Bool, 4); return 1;
	case EX_NoObject: Last = Simple(VK_Null, sizeof(UObject*)); return 1;
	case EX_Stop: return 1;
	case EX_IteratorPop:
	case EX_IteratorNext:
		// Only an iterator's own loop takes these; anywhere else they have
		// no handler and stop the program.
		if (Check && (Depth != 0 || !InIteratorBody(Start)))
			return Fail(Start, TEXT("end of an iterator outside an iterator's body"));
		return 1;
	case EX_VirtualFunction:
	case EX_GlobalFunction:
		return CallByName(Start, Pos, Depth, Ctx, B == EX_GlobalFunction);
	case EX_FinalFunction:
	{
		if (!ReadObj(Pos, Obj))
			return 0;
		if (Check && (!Obj || !Obj->IsA(UFunction::StaticClass())))
			return Fail(Start, TEXT("call of something that is not a function"));
		if (!Check)
			return Params(Pos, Depth);
		UFunction* F = static_cast<UFunction*>(Obj);
		// A static function runs on the class through a class context, on
		// any object otherwise: its own object's class is not looked at.
		if (!OwnMember(Start, F->GetOwnerClass(), Ctx, TEXT("call of a function of another class")))
			return 0;
		FCallShape Shape;
		ShapeOfFunction(F, Shape);
		return Params(Pos, Depth, &Shape, Start);
	}
	case EX_IntConst: Last = Simple(VK_Int, 4); return Skip(Pos, 4);
	case EX_FloatConst: Last = Simple(VK_Float, 4); return Skip(Pos, 4);
	case EX_NameConst:
		if (!Skip(Pos, 4))
			return 0;
		if (Check && !FName::GetEntry(appReadUnaligned<INT>(Code + Pos - 4)))
			return Fail(Start, TEXT("name operand is not a name"));
		Last = Simple(VK_Name, sizeof(FName));
		return 1;
	case EX_ObjectConst:
		if (!ReadObj(Pos, Obj))
			return 0;
		if (!Obj)
			Last = Simple(VK_Null, sizeof(UObject*));
		else if (Obj->IsA(UClass::StaticClass()))
			Last = ClassOf(static_cast<UClass*>(Obj));
		else
			Last = ObjectOf(Obj->GetClass());
		return 1;
	case EX_StringConst:
		while (Need(Pos, 1) && Code[Pos])
			Pos++;
		Last = Simple(VK_String, sizeof(FString));
		return Skip(Pos, 1);
	case EX_UnicodeStringConst:
		while (Need(Pos, 2) && appReadUnaligned<_WORD>(Code + Pos))
			Pos += 2;
		Last = Simple(VK_String, sizeof(FString));
		return Skip(Pos, 2);
	case EX_RotationConst:
	case EX_VectorConst:
	{
		UStruct*& Known = B == EX_VectorConst ? VectorStruct : RotatorStruct;
		if (Check && !Known)
			Known = B == EX_VectorConst ? KnownStruct(TEXT("Vector"), UFloatProperty::StaticClass(), 3)
			                            : KnownStruct(TEXT("Rotator"), UIntProperty::StaticClass(), 3);
		if (Check && !Known)
			return Fail(Start, TEXT("vector or rotator constant without its struct"));
		Last = StructOf(Known);
		return Skip(Pos, 12);
	}
	case EX_ByteConst: Last = Simple(VK_Byte, 1); return Skip(Pos, 1);
	case EX_IntConstByte: Last = Simple(VK_Int, 4); return Skip(Pos, 1);
	case EX_BoolVariable:
	{
		if (!Need(Pos, 5))
			return Fail(Pos, TEXT("operand runs past the end of the code"));
		const BYTE Inner = Code[Pos];
		if (Check)
		{
			if (Inner != EX_LocalVariable && Inner != EX_InstanceVariable && Inner != EX_DefaultVariable)
				return Fail(Start, TEXT("bool variable without a variable token"));
			UObject* Bool = appDecodeScriptObject(appReadUnaligned<DWORD>(Code + Pos + 1));
			if (!Bool || !Bool->IsA(UBoolProperty::StaticClass()))
				return Fail(Start, TEXT("bool variable of a property that is not a bool"));
		}
		if (!Expr(Pos, Depth + 1, Ctx))
			return 0;
		Last = Simple(VK_Bool, 4);
		Last.Var = 1;
		return 1;
	}
	case EX_Iterator:
	{
		const INT SavedIteratorDepth = IteratorCallDepth;
		IteratorCallDepth = Depth + 1;
		const INT HeadAt = Pos;
		const UBOOL CallOk = Expr(Pos, Depth + 1);
		IteratorCallDepth = SavedIteratorDepth;
		if (!CallOk)
			return 0;
		if (Check)
		{
			INT Number = Code[HeadAt];
			if (Number >= EX_ExtendedNative && Number < EX_FirstNative)
				Number = (Number - EX_ExtendedNative) * 256 + Code[HeadAt + 1];
			const char* Decl = Number >= EX_FirstNative ? appNativeSignature(Number) : nullptr;
			if (!Decl || strncmp(Decl, "iter ", 5) != 0)
				return Fail(HeadAt, TEXT("iterator statement whose head is not an iterator"));
		}
		Last = FValueType();
		if (!Skip(Pos, 2))
			return 0;
		const INT EndAt = INT(appReadUnaligned<_WORD>(Code + Pos - 2));
		if (!Check)
			return 1;
		if (!Target(Start, EndAt + 1))
			return 0;
		AddIteratorBody(Start, EndAt);
		return 1;
	}
	case EX_StructCmpEq:
	case EX_StructCmpNe:
	{
		if (!ReadObj(Pos, Obj))
			return 0;
		if (Check && (!Obj || !Obj->IsA(UStruct::StaticClass()) ||
		              static_cast<UStruct*>(Obj)->PropertiesSize > SCRIPT_MAX_FRAME))
			return Fail(Start, TEXT("struct comparison of something that is not a struct"));
		const FValueType Want = Check ? StructOf(static_cast<UStruct*>(Obj)) : FValueType();
		if (!Operand(Pos, Depth + 1, Ctx, Want, TEXT("the left side")) ||
		    !Operand(Pos, Depth + 1, Ctx, Want, TEXT("the right side")))
			return 0;
		Last = Simple(VK_Bool, 4);
		return 1;
	}
	case EX_StructMember:
	{
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, nullptr, P))
			return 0;
		UStruct* S = nullptr;
		if (Check)
		{
			S = ZrOuterStruct(P);
			if (!S || !S->IsA(UStruct::StaticClass()) || S->PropertiesSize > SCRIPT_MAX_FRAME ||
			    S->PropertiesSize < 0 || SQWORD(P->Offset) + P->GetSize() > S->PropertiesSize)
				return Fail(Start, TEXT("struct member outside its struct"));
		}
		const INT At = Pos;
		if (!Expr(Pos, Depth + 1, Ctx))
			return 0;
		if (!Check)
			return 1;
		// The value is read into a temporary of the member's struct.
		if (Last.Kind != VK_Struct || Last.Dim != 1 || !Last.Struct || !Last.Struct->IsChildOf(S) ||
		    Last.Size != S->PropertiesSize)
			return FailBy(At, [&] { return FString::Printf(TEXT("member of %s read from %s"), S->GetName(), *Describe(Last)); });
		const UBOOL Var = Last.Var;
		Last = PropertyType(P);
		Last.Var = Var;
		return 1;
	}
	case EX_PrimitiveCast:
	{
		if (!Skip(Pos, 1))
			return 0;
		const INT Cast = Code[Pos - 1];
		if (Check && GCasts[Cast < CST_Max ? Cast : 0] == &ZrExecUndefined)
			return Fail(Start, TEXT("unknown cast code"));
		const INT At = Pos;
		if (!Expr(Pos, Depth + 1))
			return 0;
		return !Check || TypedToken(Start, Pos, Cast, At, 0);
	}
	case EX_DynArrayInsert:
	case EX_DynArrayRemove:
	{
		if (Check && !Variable(Pos, 0))
			return Fail(Start, TEXT("array operation on something that is not a variable"));
		if (!Expr(Pos, Depth + 1, Ctx))
			return 0;
		if (Check && (Last.Kind != VK_Array || Last.Dim != 1 || !Last.Prop))
			return FailBy(Start, [&] { return FString::Printf(TEXT("array operation on %s"), *Describe(Last)); });
		if (!Operand(Pos, Depth + 1, 0, Simple(VK_Int, 4), TEXT("the index")) ||
		    !Operand(Pos, Depth + 1, 0, Simple(VK_Int, 4), TEXT("the count")))
			return 0;
		Last = FValueType();
		return 1;
	}
	case EX_DebugInfo:
		if (!Skip(Pos, 13))
			return 0;
		if (Check && appReadUnaligned<INT>(Code + Pos - 13) != DEBUGINFO_VERSION)
			return Fail(Start, TEXT("debug information of an unknown version"));
		return 1;
	case EX_DelegateFunction:
	{
		if (!ReadObj(Pos, Obj) || !Property(Start, Obj, UDelegateProperty::StaticClass(), P))
			return 0;
		// The delegate is read from the object the call runs on.
		if (Check && !OwnMember(Start, ZrOuterStruct(P), Ctx, TEXT("delegate of another class")))
			return 0;
		if (!Skip(Pos, 4))
			return 0;
		if (!Check)
			return Params(Pos, Depth);
		UFunction* Sig = static_cast<UDelegateProperty*>(P)->SignatureFunction;
		if (!Sig)
			return Fail(Start, TEXT("delegate without its signature"));
		// Unbound, the call goes to the function of the delegate's name.
		const INT NameIndex = appReadUnaligned<INT>(Code + Pos - 4);
		if (!FName::GetEntry(NameIndex))
			return Fail(Start, TEXT("name operand is not a name"));
		UFunction* ByName = FindFunctionIn(OnClass(Ctx), nullptr, FName(static_cast<EName>(NameIndex)));
		if (ByName && !appSameFunctionShape(ByName, Sig))
			return Fail(Start, TEXT("delegate whose function takes other parameters than its signature"));
		FCallShape Shape;
		ShapeOfFunction(Sig, Shape);
		return Params(Pos, Depth, &Shape, Start);
	}
	case EX_DelegateProperty:
	{
		if (!Skip(Pos, 4))
			return 0;
		if (!Check)
			return 1;
		const INT NameIndex = appReadUnaligned<INT>(Code + Pos - 4);
		if (!FName::GetEntry(NameIndex))
			return Fail(Start, TEXT("name operand is not a name"));
		Last = Simple(VK_Delegate, sizeof(FScriptDelegate));
		if (NameIndex != NAME_None)
		{
			Last.Sig = FindFunctionIn(OnClass(Ctx), nullptr, FName(static_cast<EName>(NameIndex)));
			if (!Last.Sig)
				return Fail(Start, TEXT("delegate of a function the class does not have"));
		}
		return 1;
	}
	default:
		break;
	}
	if (B >= EX_ExtendedNative && B < EX_FirstNative)
	{
		if (!Skip(Pos, 1))
			return 0;
		const INT Number = (B - EX_ExtendedNative) * 256 + Code[Pos - 1];
		// A prefix naming a prefix would chain without end.
		if (Number >= EX_ExtendedNative && Number < EX_FirstNative)
			return Fail(Start, TEXT("extended native naming an extended native"));
		if (Number < EX_FirstNative)
			return Token(Start, Pos, Number, Depth, Ctx);
		B = Number;
	}
	if (B >= EX_FirstNative)
	{
		if (!Check)
			return Params(Pos, Depth);
		if (GNatives[B] == &ZrExecUndefined)
			return Fail(Start, TEXT("call of a native nobody registered"));
		const char* Decl = appNativeSignature(B);
		if (!Decl)
			return FailBy(Start, [&] { return FString::Printf(TEXT("call of native %i, whose parameters are not declared"), B); });
		FCallShape Shape;
		if (!ShapeOfNative(Decl, Shape))
			return FailBy(Start, [&] { return FString::Printf(TEXT("native %i: %s"), B, *Shape.Error); });
		if (Shape.Iterator && Depth != IteratorCallDepth)
			return Fail(Start, TEXT("iterator native outside an iterator statement"));
		return Params(Pos, Depth, &Shape, Start);
	}
	return Fail(Start, TEXT("unknown code token"));
}

// The primitive conversions: what each reads and what it gives (At: where
// its operand starts; Last holds the operand's type).
UBOOL FCodeWalker::TypedToken(INT Start, INT&, INT Cast, INT At, UBOOL)
{
	struct FCastRule
	{
		BYTE Code;
		BYTE From;
		BYTE To;
	};
	static const FCastRule Rules[] = {
	    {CST_RotatorToVector, VK_Struct, VK_Struct}, {CST_ByteToInt, VK_Byte, VK_Int},
	    {CST_ByteToBool, VK_Byte, VK_Bool},          {CST_ByteToFloat, VK_Byte, VK_Float},
	    {CST_IntToByte, VK_Int, VK_Byte},            {CST_IntToBool, VK_Int, VK_Bool},
	    {CST_IntToFloat, VK_Int, VK_Float},          {CST_BoolToByte, VK_Bool, VK_Byte},
	    {CST_BoolToInt, VK_Bool, VK_Int},            {CST_BoolToFloat, VK_Bool, VK_Float},
	    {CST_FloatToByte, VK_Float, VK_Byte},        {CST_FloatToInt, VK_Float, VK_Int},
	    {CST_FloatToBool, VK_Float, VK_Bool},        {CST_ObjectToBool, VK_Object, VK_Bool},
	    {CST_NameToBool, VK_Name, VK_Bool},          {CST_StringToByte, VK_String, VK_Byte},
	    {CST_StringToInt, VK_String, VK_Int},        {CST_StringToBool, VK_String, VK_Bool},
	    {CST_StringToFloat, VK_String, VK_Float},    {CST_StringToVector, VK_String, VK_Struct},
	    {CST_StringToRotator, VK_String, VK_Struct}, {CST_VectorToBool, VK_Struct, VK_Bool},
	    {CST_VectorToRotator, VK_Struct, VK_Struct}, {CST_RotatorToBool, VK_Struct, VK_Bool},
	    {CST_ByteToString, VK_Byte, VK_String},      {CST_IntToString, VK_Int, VK_String},
	    {CST_BoolToString, VK_Bool, VK_String},      {CST_FloatToString, VK_Float, VK_String},
	    {CST_ObjectToString, VK_Object, VK_String},  {CST_NameToString, VK_Name, VK_String},
	    {CST_VectorToString, VK_Struct, VK_String},  {CST_RotatorToString, VK_Struct, VK_String},
	};
	const FCastRule* Rule = nullptr;
	for (const FCastRule& R : Rules)
		if (R.Code == Cast)
			Rule = &R;
	if (!Rule)
		return FailBy(Start, [&] { return FString::Printf(TEXT("conversion %i has no rule"), Cast); });
	if (!VectorStruct)
		VectorStruct = KnownStruct(TEXT("Vector"), UFloatProperty::StaticClass(), 3);
	if (!RotatorStruct)
		RotatorStruct = KnownStruct(TEXT("Rotator"), UIntProperty::StaticClass(), 3);
	const UBOOL FromVector = Cast == CST_VectorToBool || Cast == CST_VectorToRotator || Cast == CST_VectorToString;
	const UBOOL FromRotator =
	    Cast == CST_RotatorToVector || Cast == CST_RotatorToBool || Cast == CST_RotatorToString;
	FValueType From = Simple(Rule->From, 0);
	if (Rule->From == VK_Struct)
		From = StructOf(FromVector ? VectorStruct : RotatorStruct);
	else if (Rule->From == VK_Object)
		From = ObjectOf(nullptr);
	else
		From.Size = Rule->From == VK_Byte ? 1 : Rule->From == VK_Name ? INT(sizeof(FName))
		            : Rule->From == VK_String                       ? INT(sizeof(FString))
		                                                            : 4;
	(void)FromRotator;
	if ((Rule->From == VK_Struct && !From.Struct) || !Fits(From, Last))
		return FailBy(At, [&] { return FString::Printf(TEXT("conversion %i of %s where %s is expected"), Cast, *Describe(Last),
		                                 *Describe(From)); });
	if (Rule->To == VK_Struct)
	{
		UStruct* To = Cast == CST_RotatorToVector || Cast == CST_StringToVector ? VectorStruct : RotatorStruct;
		if (!To)
			return Fail(Start, TEXT("conversion to a struct that is not loaded"));
		Last = StructOf(To);
	}
	else
		Last = Simple(Rule->To, Rule->To == VK_Byte ? 1 : Rule->To == VK_String ? INT(sizeof(FString)) : 4);
	return 1;
}

// The function a class's function overrides: the one of its name in the
// class above (its states of the state's name first for a state's
// function), looked up by name, never through the stored super field.
UFunction* OverriddenFunction(UFunction* F)
{
	UObject* Outer = F->GetOuter();
	UClass* Class = F->GetOwnerClass();
	if (!Outer || !Class)
		return nullptr;
	const FName Name = F->GetFName();
	if (Outer->IsA(UClass::StaticClass()))
		return FindFunctionIn(Class->GetSuperClass(), nullptr, Name);
	if (!Outer->IsA(UState::StaticClass()))
		return nullptr;
	// A state's function overrides the same state's one above, then the
	// class's own function of that name.
	for (UClass* K = Class->GetSuperClass(); K; K = K->GetSuperClass())
		if (UFunction* Found = OwnFunction(OwnState(K, Outer->GetFName()), Name))
			return Found;
	for (UState* S = static_cast<UState*>(Outer)->GetSuperState(); S && S != Class; S = S->GetSuperState())
		if (S->IsA(UState::StaticClass()) && !S->IsA(UClass::StaticClass()))
			if (UFunction* Found = OwnFunction(S, Name))
				return Found;
	return FindFunctionIn(Class, nullptr, Name);
}

// A function bound to a native number reads its operands as that native
// does: its declaration must say what the native's says, unless the class
// is one of the engine's own.
UBOOL NumberedNativeFits(UFunction* F, FString& Why)
{
	if (!(F->FunctionFlags & FUNC_Native) || !F->iNative)
		return 1;
	const char* Decl = appNativeSignature(F->iNative);
	UClass* Owner = F->GetOwnerClass();
	if (!Decl)
	{
		if (Owner && (Owner->GetFlags() & RF_Native))
			return 1;
		Why = FString::Printf(TEXT("native %i, whose parameters are not declared, bound in a script class"),
		                      INT(F->iNative));
		return 0;
	}
	FCallShape Native, Declared;
	if (!ShapeOfNative(Decl, Native))
	{
		// A declaration that names what is not loaded yet (Engine's classes
		// while Core loads) holds only for the engine's own classes.
		if (Owner && (Owner->GetFlags() & RF_Native))
			return 1;
		Why = FString::Printf(TEXT("native %i: %s"), INT(F->iNative), *Native.Error);
		return 0;
	}
	ShapeOfFunction(F, Declared);
	UBOOL Same = Native.Parms.Num() == Declared.Parms.Num() && SameType(Native.Result, Declared.Result);
	for (INT i = 0; Same && i < Native.Parms.Num(); i++)
	{
		const FCallParm& A = Native.Parms(i);
		const FCallParm& B = Declared.Parms(i);
		Same = A.Out == B.Out && (A.Type.Strings ? DeclArrayFits(A.Type, B.Type) : SameType(A.Type, B.Type));
	}
	if (!Same)
		Why = FString::Printf(TEXT("native %i declared with other parameters than the native takes"), INT(F->iNative));
	return Same;
}

// Walks and checks one struct's own code.
UBOOL VerifyCode(UStruct* S, FString* Error)
{
	if (UFunction* F = S->IsA(UFunction::StaticClass()) ? static_cast<UFunction*>(S) : nullptr)
	{
		FString Why;
		if (!NumberedNativeFits(F, Why))
		{
			if (Error)
				*Error = FString::Printf(TEXT("%s: %s"), *F->GetPathName(), *Why);
			return 0;
		}
	}
	if (UFunction* F = S->IsA(UFunction::StaticClass()) ? static_cast<UFunction*>(S) : nullptr)
		if (UFunction* Super = OverriddenFunction(F); Super && Super != F)
		{
			FString Why;
			if (!appSameFunctionShape(F, Super, &Why))
			{
				if (Error)
					*Error = FString::Printf(TEXT("%s overrides %s with other parameters: %s"), *F->GetPathName(),
					                         *Super->GetPathName(), *Why);
				return 0;
			}
		}
	const INT Size = S->Script.Num();
	if (Size == 0)
		return 1;
	FWalkStackScope Stack;
	FCodeWalker W(S->Script.GetData(), Size, S, 1);
	if (Size > SCRIPT_MAX_CODE + 1)
		W.Fail(0, TEXT("code too large"));
	else if (S->PropertiesSize < 0 || S->PropertiesSize > SCRIPT_MAX_FRAME)
		W.Fail(0, TEXT("frame too large"));
	else
	{
		W.TokenStart.AddZeroed(Size);
		INT Pos = 0;
		INT Last = 0;
		while (Pos < Size)
		{
			Last = Pos;
			if (!W.Expr(Pos))
			{
				// Every refusal has its reason; one without is still one.
				if (W.Error.Len() == 0)
					W.Fail(Pos, TEXT("damaged code"));
				break;
			}
		}
		if (W.Error.Len() == 0)
		{
			const BYTE End = S->Script(Last);
			if (End != EX_EndOfScript && End != EX_Return && End != EX_Stop && End != EX_Jump)
				W.Fail(Last, TEXT("code runs off its end"));
		}
		for (INT i = 0; W.Error.Len() == 0 && i < W.Targets.Num(); i++)
			if (!W.TokenStart(W.Targets(i)))
				W.Fail(W.TargetFrom(i), TEXT("jump into the middle of a statement"));
		// A case links only to the next case of its switch.
		for (INT i = 0; W.Error.Len() == 0 && i < W.CaseTargets.Num(); i++)
			if (S->Script(W.CaseTargets(i)) != EX_Case)
				W.Fail(W.CaseFrom(i), TEXT("case linked to something that is not a case"));
	}
	if (W.Error.Len())
	{
		if (Error)
			*Error = W.Error;
		return 0;
	}
	if (S->PropertiesSize > GScriptScratchSize)
		GScriptScratchSize = S->PropertiesSize;
	return 1;
}
} // namespace

UBOOL ZrSkipExpr(const BYTE* Start, INT Size, INT& Pos)
{
	FWalkStackScope Stack;
	FCodeWalker W(Start, Size, nullptr, 0);
	return W.Expr(Pos);
}

UBOOL VerifyScript(UStruct* Struct, FString* Error)
{
	guard(VerifyScript);
	if (!Struct)
		return 1;
	if (!VerifyCode(Struct, Error))
		return 0;
	// Functions and states inside the struct (a class's or a state's own).
	for (UField* F = Struct->Children; F; F = F->Next)
		if (F->IsA(UStruct::StaticClass()) && F->GetOuter() == Struct && !F->IsA(UProperty::StaticClass()))
			if (!VerifyScript(static_cast<UStruct*>(F), Error))
				return 0;
	return 1;
	unguard;
}
