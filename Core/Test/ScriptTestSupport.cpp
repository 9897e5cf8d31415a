// Helpers of the script machine tests.
#include "ScriptTestSupport.h"

namespace ZrScriptTest
{
namespace
{
// The sum is taken on DWORDs so that an overflow wraps: 0x7FFFFFFF + 1 stores 0x80000000 instead
// of being undefined as a signed addition would be.
void execAddInt(UObject*, FFrame& Stack, void* Result)
{
	P_GET_INT(A);
	P_GET_INT(B);
	P_FINISH;
	*static_cast<INT*>(Result) = static_cast<INT>(static_cast<DWORD>(A) + static_cast<DWORD>(B));
}
void execLessInt(UObject*, FFrame& Stack, void* Result)
{
	P_GET_INT(A);
	P_GET_INT(B);
	P_FINISH;
	*static_cast<UBOOL*>(Result) = A < B;
}
INT GCount = 0;
// Takes no operands and leaves the result alone, so the one trace of a call is the counter.
void execCount(UObject*, FFrame& Stack, void*)
{
	P_FINISH;
	GCount++;
}
} // namespace

void RegisterTestNatives()
{
	static UBOOL Done = 0;
	if (Done)
		return;
	Done = 1;
	GRegisterNative(NATIVE_AddInt, &execAddInt);
	GRegisterNative(NATIVE_LessInt, &execLessInt);
	GRegisterNative(NATIVE_Count, &execCount);
	// Parameter types stand before the ">" and the return type after it, so a lone ">" means
	// neither.
	appRegisterNativeSignature(NATIVE_AddInt, "int int>int");
	appRegisterNativeSignature(NATIVE_LessInt, "int int>bool");
	appRegisterNativeSignature(NATIVE_Count, ">");
}

FTestFunc::FTestFunc(INT NumInts, INT NumBools, INT StaticDim, UBOOL IntReturn)
{
	ZrObjTest::EnsureObjects();
	RegisterCoreNatives();
	RegisterTestNatives();
	static UClass* Owner = nullptr;
	if (!Owner)
	{
		Owner = ConstructObject<UClass>(UClass::StaticClass(), UObject::CreatePackage(nullptr, TEXT("ScriptTestPkg")),
		                                FName(TEXT("ScriptTestClass")));
		Owner->SuperField = nullptr;
		// Kept for the process: a collection in a later test must not free it.
		Owner->AddToRoot();
	}
	Func = ConstructObject<UFunction>(UFunction::StaticClass(), Owner);
	// Tail is the address of the link to fill next, which chains the properties in creation order:
	// return value, ints, bools.
	UField** Tail = &Func->Children;
	if (IntReturn)
	{
		UIntProperty* P = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), Func, FName(TEXT("ReturnValue")));
		P->ArrayDim = 1;
		// The return property stays out of Ints, so IntLocal(0) is the first real local either
		// way.
		P->PropertyFlags = CPF_Parm | CPF_ReturnParm;
		*Tail = P;
		Tail = &P->Next;
	}
	for (INT i = 0; i < NumInts; i++)
	{
		UIntProperty* P = ConstructObject<UIntProperty>(UIntProperty::StaticClass(), Func);
		// StaticDim widens just the first int; the later ones stay single.
		P->ArrayDim = i == 0 ? StaticDim : 1;
		*Tail = P;
		Tail = &P->Next;
		Ints.AddItem(P);
	}
	for (INT i = 0; i < NumBools; i++)
	{
		UBoolProperty* P = ConstructObject<UBoolProperty>(UBoolProperty::StaticClass(), Func);
		P->ArrayDim = 1;
		*Tail = P;
		Tail = &P->Next;
		Bools.AddItem(P);
	}
	FArchive Ar;
	// Link comes after the chain is complete, since the frame is sized from PropertiesSize.
	Func->Link(Ar, 1);
	Frame.AddZeroed(Func->PropertiesSize + 16);
}

FTestFunc::~FTestFunc()
{
	Func->Script.Empty();
}

void FTestFunc::SetCode(const FCode& C)
{
	Func->Script = C.B;
}

void FTestFunc::Run(UObject* Object, void* Result)
{
	// The frame block is zeroed once, in the constructor, and used again by later runs, so a test
	// can set locals before Run and read them after it.
	FFrame Stack(Object, Func, 0, Locals());
	// A caller that passes no Result still gives the body somewhere to write a return value.
	BYTE Scratch[64] = {};
	ZrRunScriptBody(Stack, Result ? Result : Scratch);
}

FLogCatcher::FLogCatcher() : Saved(GLog), SavedSys(GSysCreated)
{
	// The old values were saved by the initialisers, so nested catchers must end in reverse order
	// of their creation.
	GLog = this;
	GSysCreated = 1;
}
FLogCatcher::~FLogCatcher()
{
	GLog = Saved;
	GSysCreated = SavedSys;
}
void FLogCatcher::Serialize(const TCHAR* V, EName Event)
{
	Text += FName::SafeString(Event);
	Text += TEXT(": ");
	Text += V;
	Text += TEXT("\n");
}
} // namespace ZrScriptTest
