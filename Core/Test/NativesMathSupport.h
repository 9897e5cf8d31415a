// Helpers of the Object native tests: operand code for one native call,
// run on a frame of a plain object, and function frames with float and
// object locals for out operands and iterators.
#pragma once

#include "ScriptTestSupport.h"
#include "ZrNativeCatalogue.h"

#include <cstring>
#include <limits>

namespace ZrNativesTest
{
using ZrScriptTest::FCode;
using ZrTest::Bits;
using ZrTest::Inf;
using ZrTest::NaN;

// Operand builders.
inline FCode& F(FCode& C, FLOAT V)
{
	return C.Byte(EX_FloatConst).Float(V);
}
inline FCode& S(FCode& C, const char* Text)
{
	C.Byte(EX_StringConst);
	for (const char* P = Text; *P; P++)
		C.Byte(static_cast<BYTE>(*P));
	return C.Byte(0);
}
inline FCode& U(FCode& C, const char* Text)
{
	C.Byte(EX_UnicodeStringConst);
	for (const char* P = Text; *P; P++)
		C.Word(static_cast<BYTE>(*P));
	return C.Word(0);
}
inline FCode& N(FCode& C, FName Name)
{
	return C.Byte(EX_NameConst).Int(Name.GetIndex());
}
inline FCode& O(FCode& C, const UObject* Obj)
{
	return Obj ? C.Tok(EX_ObjectConst, Obj) : C.Byte(EX_NoObject);
}

// A frame's worth of state for calling natives directly.
inline void EnsureNatives()
{
	ZrObjTest::EnsureObjects();
	RegisterCoreNatives();
}

// Runs Func on Obj over the code (operands; the end of parameters is
// appended unless NoFinish); Result receives the value. Returns the number
// of code bytes left unread (0 when the native consumed exactly its own).
template <typename R> INT Call(Native Func, FCode Code, R& Result, UObject* Obj = nullptr, UBOOL NoFinish = 0)
{
	EnsureNatives();
	if (!NoFinish)
		Code.Byte(EX_EndFunctionParms);
	// Finishing a parameter list looks at the byte after it, as code always
	// has one: end the operands the way compiled code ends.
	const INT End = Code.B.Num();
	Code.Byte(EX_EndOfScript);
	if (!Obj)
		Obj = UObject::GetTransientPackage();
	FFrame Stack(Obj);
	Stack.Code = Code.B.GetData();
	Func(Obj, Stack, &Result);
	return static_cast<INT>(Code.B.GetData() + End - Stack.Code);
}

template <typename R> R CallNumber(INT Number, FCode Code, UObject* Obj = nullptr)
{
	EnsureNatives();
	R Result{};
	EXPECT_EQ(Call(GNatives[Number], Code, Result, Obj), 0) << "native " << Number;
	return Result;
}
template <typename R> R CallCast(INT CastCode, FCode Code, UObject* Obj = nullptr)
{
	EnsureNatives();
	R Result{};
	EXPECT_EQ(Call(GCasts[CastCode], Code, Result, Obj, 1), 0) << "cast " << CastCode;
	return Result;
}
// A native bound by name ("intUObjectexec" + Func).
inline Native ByName(const char* Func)
{
	EnsureNatives();
	const FString Row = FString(TEXT("intUObjectexec")) + FString(Func);
	Native* P = static_cast<Native*>(UObject::GetTransientPackage()->GetDllExport(*Row, 0));
	EXPECT_NE(P, nullptr) << Func;
	return P ? *P : &ZrExecUndefined;
}
template <typename R> R CallName(const char* Func, FCode Code, UObject* Obj = nullptr)
{
	R Result{};
	EXPECT_EQ(Call(ByName(Func), Code, Result, Obj), 0) << Func;
	return Result;
}

// A function made in memory with float locals (for out operands).
struct FFloatFunc
{
	UFunction* Func = nullptr;
	TArray<UFloatProperty*> Floats;
	TArray<BYTE> Frame;

	explicit FFloatFunc(INT Num)
	{
		EnsureNatives();
		UClass* Owner =
		    ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("NativesTestPkg")));
		Owner->SuperField = nullptr;
		Func = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
		UField** Tail = &Func->Children;
		for (INT i = 0; i < Num; i++)
		{
			UFloatProperty* P = ConstructObject<UFloatProperty>(UFloatProperty::StaticClass(), Func);
			P->ArrayDim = 1;
			*Tail = P;
			Tail = &P->Next;
			Floats.AddItem(P);
		}
		FArchive Ar;
		Func->Link(Ar, 1);
		Frame.AddZeroed(Func->PropertiesSize + 16);
	}
	FLOAT& Local(INT i) { return *reinterpret_cast<FLOAT*>(Frame.GetData() + Floats(i)->Offset); }
	// Runs Native over Code on a frame whose locals are this function's.
	template <typename R> INT Call(Native N, FCode Code, R& Result)
	{
		Code.Byte(EX_EndFunctionParms);
		const INT End = Code.B.Num();
		Code.Byte(EX_EndOfScript);
		UObject* Obj = UObject::GetTransientPackage();
		FFrame Stack(Obj, Func, 0, Frame.GetData());
		Stack.Code = Code.B.GetData();
		N(Obj, Stack, &Result);
		return static_cast<INT>(Code.B.GetData() + End - Stack.Code);
	}
};
} // namespace ZrNativesTest
