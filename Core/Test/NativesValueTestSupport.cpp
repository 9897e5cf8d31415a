// The caller of the value natives' tests.
#include "NativesValueTestSupport.h"

namespace ZrNativesValueTest
{
INT GCounterRuns = 0;

namespace
{
// Points at the slots of the running FCall, and is null outside RunInto; the test natives find
// their variables through it.
std::vector<FSlot>* GSlots = nullptr;

// The operand is one byte, so a call can address slots 0 to 255. GPropAddr exposes the variable
// itself, while Result, when given, gets a copy.
void execVar(UObject*, FFrame& Stack, void* Result)
{
	const FSlot& S = (*GSlots)[Stack.ReadByte()];
	GProperty = nullptr;
	GPropObject = nullptr;
	GPropAddr = static_cast<BYTE*>(S.Addr);
	if (Result)
		S.Copy(Result, S.Addr);
}

void execElem(UObject*, FFrame& Stack, void* Result)
{
	const FSlot& S = (*GSlots)[Stack.ReadByte()];
	const INT Index = Stack.ReadByte();
	TArray<FString>& Array = *static_cast<TArray<FString>*>(S.Addr);
	GProperty = nullptr;
	GPropObject = nullptr;
	GPropElemPath.Clear();
	GPropAddr = reinterpret_cast<BYTE*>(&Array(Index));
	GPropElemPath.NoteElement(&Array, Index, sizeof(FString));
	if (Result)
		*static_cast<FString*>(Result) = Array(Index);
}

// Empties the array while operands are still being read, so an element address taken by an earlier
// Elem operand no longer refers to a live element. The second slot byte is left for execVar.
void execShrink(UObject* Context, FFrame& Stack, void* Result)
{
	const FSlot& S = (*GSlots)[Stack.ReadByte()];
	static_cast<TArray<FString>*>(S.Addr)->Empty();
	execVar(Context, Stack, Result);
}

void execCounter(UObject*, FFrame&, void* Result)
{
	GCounterRuns++;
	GPropAddr = nullptr;
	if (Result)
		*static_cast<FString*>(Result) = TEXT("n");
}

UObject* TestObject()
{
	static UObject* Obj = nullptr;
	if (!Obj)
	{
		Obj = UObject::CreatePackage(nullptr, TEXT("NativesBTestPkg"));
		// Kept for the process: a collection in a later test must not free it.
		Obj->AddToRoot();
	}
	return Obj;
}
} // namespace

FCall::FCall(INT Number)
{
	// Numbers up to 255 are their own one-byte token; larger ones, such as 4050, need the extended
	// form.
	if (Number < 256)
		Code.Byte(Number);
	else
		Code.Native(Number);
}

FCall::FCall(Native Func) : Direct(Func) {}

FCall FCall::Cast(INT CastCode)
{
	FCall C;
	C.Code.Byte(EX_PrimitiveCast).Byte(CastCode);
	// Keeps RunInto from appending EX_EndFunctionParms, as a cast has no parameter list to close.
	C.bParms = 0;
	return C;
}

FCall FCall::Token(INT Token)
{
	FCall C;
	C.Code.Byte(Token);
	C.bParms = 0;
	return C;
}

void FCall::RunInto(void* Result)
{
	ZrObjTest::EnsureObjects();
	RegisterCoreNatives();
	static UBOOL Registered = 0;
	if (!Registered)
	{
		Registered = 1;
		GRegisterNative(NATIVE_Var, &execVar);
		GRegisterNative(NATIVE_Elem, &execElem);
		GRegisterNative(NATIVE_Shrink, &execShrink);
		GRegisterNative(NATIVE_Counter, &execCounter);
	}
	if (bParms)
		Code.Byte(EX_EndFunctionParms);
	// Taken before the padding, so that Left counts real code only. Running the same FCall again
	// would append more bytes and move this end.
	const INT End = Code.Pos();
	// Padding the finish step may look at.
	Code.Byte(EX_Nothing).Byte(EX_Nothing);
	GSlots = &Slots;
	FFrame Stack(TestObject());
	Stack.Code = Code.B.GetData();
	if (Direct)
		Direct(Stack.Object, Stack, Result);
	else
		Stack.Step(Stack.Object, Result);
	// With 10 bytes of code, stopping after 8 gives 2, and reading one padding byte gives -1.
	Left = End - INT(Stack.Code - Code.B.GetData());
	GSlots = nullptr;
}
} // namespace ZrNativesValueTest
