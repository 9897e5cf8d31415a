// What the script writers share: the native numbers of the Object library
// functions their generated code calls, a parameter of a declaration, the
// lookup of a field by name and the last step of a class.
#pragma once

#include "Core.h"
#include "ScriptKit.h"

#include <initializer_list>

// Native numbers of the Object library functions generated code calls.
enum : INT
{
	N_Concat_StrStr = 112,
	N_EqualEqual_ObjectObject = 114,
	N_NotEqual_ObjectObject = 119,
	N_Len = 125,
	N_Left = 128,
	N_Subtract_IntInt = 147,
	N_Not_PreBool = 129,
	N_Less_IntInt = 150,
	N_GreaterEqual_IntInt = 153,
	N_EqualEqual_IntInt = 154,
	N_NotEqual_IntInt = 155,
	N_PreIncrement_Int = 163,
	N_Multiply_FloatFloat = 171,
	N_Divide_FloatFloat = 172,
	N_Subtract_FloatFloat = 175,
	N_GreaterEqual_FloatFloat = 179,
	N_Multiply_VectorFloat = 212,
	N_Subtract_VectorVector = 216,
	N_Move = 266,
	N_Log = 231,
	N_Spawn = 278,
	N_SetTimer = 280,
	N_Asc = 237,
	N_EqualEqual_NameName = 254,
	N_AllActors = 304,
	N_DynamicActors = 313,
	N_ConcatEqual_StrStr = 322,
};

// One parameter of a script declaration.
struct FScriptParmDecl
{
	const TCHAR* Name;
	FSkType Type;
	DWORD Flags;
};

// A native declared for script: the script class it belongs to, its
// name, its parameters and its result (null: none).
struct FScriptNativeDecl
{
	const TCHAR* Class;
	const TCHAR* Name;
	std::initializer_list<FScriptParmDecl> Parms;
	const FSkType* Return;
};

// Adds, with Flags, the natives of Decls that belong to ClassName; false
// with Error ("<Class>: <what failed>") when the builder failed.
UBOOL appAddNativeDecls(FScriptClassBuilder& B, const TCHAR* ClassName, const FScriptNativeDecl* Decls, INT Count,
                        DWORD Flags, FString& Error);

// The property (or parameter) of S with that name, case-insensitive; null
// when there is none.
UProperty* appFindScriptField(UStruct* S, const TCHAR* Name);

// The default value of a property of a finished class, by name; null when
// the class has no such property. A class's defaults are bytes laid out by
// its properties, not a constructed object, so they are reached through
// the property's offset rather than through the native class's members.
template <class T> T* appDefaultOf(UClass* Class, const TCHAR* Name)
{
	UProperty* P = Class ? appFindScriptField(Class, Name) : nullptr;
	return P ? reinterpret_cast<T*>(Class->GetDefaults() + P->Offset) : nullptr;
}

// Finishes the builder's class; false with Error ("<Class>: <what failed>")
// when the builder failed.
UBOOL appFinishScriptClass(FScriptClassBuilder& B, FString& Error);
