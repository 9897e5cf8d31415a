// Helpers of the script machine tests: a small bytecode builder, functions
// with locals made in memory, and a log catcher.
#pragma once

#include "ObjectTestSupport.h"
#include "ZrClass.h"
#include "ZrProp.h"
#include "ZrScriptCore.h"

#include <gtest/gtest.h>

namespace ZrScriptTest
{
// Test natives live at numbers no package uses (above the highest one).
enum
{
	NATIVE_AddInt = 4000,
	NATIVE_LessInt = 4001,
	NATIVE_Count = 4002,
};

struct FCode
{
	TArray<BYTE> B;
	INT Pos() const { return B.Num(); }
	FCode& Byte(INT V)
	{
		B.AddItem(static_cast<BYTE>(V));
		return *this;
	}
	FCode& Word(INT V)
	{
		Byte(V & 0xFF);
		return Byte((V >> 8) & 0xFF);
	}
	FCode& Int(INT V)
	{
		for (INT i = 0; i < 4; i++)
			Byte((static_cast<DWORD>(V) >> (8 * i)) & 0xFF);
		return *this;
	}
	FCode& Float(FLOAT V)
	{
		DWORD D;
		appMemcpy(&D, &V, 4);
		return Int(static_cast<INT>(D));
	}
	FCode& Obj(const UObject* O) { return Int(static_cast<INT>(appEncodeScriptObject(O))); }
	FCode& Tok(INT T, const UObject* O)
	{
		Byte(T);
		return Obj(O);
	}
	FCode& IntConst(INT V)
	{
		Byte(EX_IntConst);
		return Int(V);
	}
	// A test native through its extended prefix.
	FCode& Native(INT Number)
	{
		Byte(EX_ExtendedNative + Number / 256);
		return Byte(Number % 256);
	}
	void PatchWord(INT At, INT V)
	{
		B(At) = static_cast<BYTE>(V & 0xFF);
		B(At + 1) = static_cast<BYTE>((V >> 8) & 0xFF);
	}
};

void RegisterTestNatives();

// A function made in memory with Ints int locals (first) and Bools bool
// locals; Locals() is its frame block.
struct FTestFunc
{
	UFunction* Func = nullptr;
	TArray<UIntProperty*> Ints;
	TArray<UBoolProperty*> Bools;
	TArray<BYTE> Frame;

	// IntReturn: the function returns an int (its return value comes first
	// in the frame).
	FTestFunc(INT NumInts, INT NumBools = 0, INT StaticDim = 1, UBOOL IntReturn = 0);
	// Tests hand the function damaged code on purpose; it must not outlive
	// the test, or the next walk over every object (collection, referencers)
	// would stop on it. The function object itself stays: a test may have
	// left references to it behind.
	~FTestFunc();
	FTestFunc(const FTestFunc&) = delete;
	FTestFunc& operator=(const FTestFunc&) = delete;
	void SetCode(const FCode& C);
	BYTE* Locals() { return Frame.GetData(); }
	INT& IntLocal(INT i) { return *reinterpret_cast<INT*>(Frame.GetData() + Ints(i)->Offset); }
	// Runs the body on Object; Result receives the return value.
	void Run(UObject* Object, void* Result = nullptr);
};

// Catches every log line while alive.
struct FLogCatcher : public FOutputDevice
{
	FString Text;
	FOutputDevice* Saved;
	UBOOL SavedSys;
	FLogCatcher();
	~FLogCatcher();
	void Serialize(const TCHAR* V, EName Event) override;
	std::string Str() const { return ZrObjTest::Narrow(Text); }
};
} // namespace ZrScriptTest
