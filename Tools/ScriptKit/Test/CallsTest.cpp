#include "CallsTestSupport.h"
#include "NativeNumbers.h"
#include "ZrCoreInit.h"
#include "ZrEventCall.h"
#include "ZrLinker.h"
#include "ZrMallocAnsi.h"

#include <functional>
#include <vector>

IMPLEMENT_CLASS(UCallsDoomable)

using namespace SkCallsTest;

namespace
{
// A class with a counter and the functions the tests call.
struct FCallsClass
{
	FScriptClassBuilder B;
	UProperty* Count = nullptr;
	UProperty* Handler = nullptr;
	UFunction* BoolFn = nullptr;
	UFunction* BoolCaller = nullptr;
	UFunction* Inc = nullptr;
	UFunction* IncCaller = nullptr;
	UFunction* Recurse = nullptr;
	UFunction* Singular = nullptr;
	UFunction* Ev = nullptr;
	UFunction* Touch = nullptr;
	UFunction* OnEvent = nullptr;
	UFunction* Target = nullptr;
	UFunction* Fire = nullptr;
	UFunction* Zero = nullptr;
	UFunction* ZeroCaller = nullptr;

	// Count = Count + Delta, as a statement.
	void AddToCount(FScriptAssembler& A, INT Delta)
	{
		A.Token(EX_Let).InstanceVar(Count).Native(N_Add_IntInt).InstanceVar(Count).IntConst(Delta).EndParms();
	}
	void SetCode(UStruct* F, FScriptAssembler& A) { EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError()); }

	FCallsClass() : B(TEXT("SkCalls"), *Unique(TEXT("Calls")), UCallsDoomable::StaticClass())
	{
		Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		OnEvent = B.AddFunction(TEXT("OnEvent"));
		Handler = B.AddProperty(TEXT("Handler"), FSkType::Delegate(OnEvent));

		BoolFn = B.AddFunction(TEXT("BoolFn"));
		UProperty* BParm = B.AddParm(BoolFn, TEXT("B"), FSkType::Bool());
		B.AddReturn(BoolFn, FSkType::Bool());
		{
			FScriptAssembler A;
			A.Token(EX_Return).BoolVar(EX_LocalVariable, BParm);
			SetCode(BoolFn, A);
		}
		BoolCaller = B.AddFunction(TEXT("BoolCaller"));
		UProperty* V = B.AddParm(BoolCaller, TEXT("V"), FSkType::Int());
		B.AddReturn(BoolCaller, FSkType::Bool());
		{
			FScriptAssembler A;
			A.Token(EX_Return).VirtualFunction(FName(TEXT("BoolFn"))).LocalVar(V).EndParms();
			SetCode(BoolCaller, A);
		}

		Inc = B.AddFunction(TEXT("Inc"));
		UProperty* X = B.AddParm(Inc, TEXT("X"), FSkType::Int(), SK_CPF_OutParm);
		{
			FScriptAssembler A;
			A.Token(EX_Let).LocalVar(X).Native(N_Add_IntInt).LocalVar(X).IntOne().EndParms();
			A.Token(EX_Return).Nothing();
			SetCode(Inc, A);
		}
		IncCaller = B.AddFunction(TEXT("IncCaller"));
		{
			FScriptAssembler A;
			A.VirtualFunction(FName(TEXT("Inc"))).InstanceVar(Count).EndParms();
			A.VirtualFunction(FName(TEXT("Inc"))).IntConst(40).EndParms();
			A.Token(EX_Return).Nothing();
			SetCode(IncCaller, A);
		}

		Recurse = B.AddFunction(TEXT("Recurse"));
		UProperty* N = B.AddParm(Recurse, TEXT("N"), FSkType::Int());
		{
			FScriptAssembler A;
			const FSkLabel End = A.NewLabel();
			AddToCount(A, 1);
			A.JumpIfNot(End).Native(N_Greater_IntInt).LocalVar(N).IntOne().EndParms();
			A.VirtualFunction(FName(TEXT("Recurse"))).Native(N_Subtract_IntInt).LocalVar(N).IntOne().EndParms().EndParms();
			A.Bind(End).Token(EX_Return).Nothing();
			SetCode(Recurse, A);
		}

		Singular = B.AddFunction(TEXT("Singular"), FUNC_Singular);
		{
			FScriptAssembler A;
			AddToCount(A, 1);
			A.VirtualFunction(FName(TEXT("Singular"))).EndParms();
			A.Token(EX_Return).Nothing();
			SetCode(Singular, A);
		}

		Ev = B.AddFunction(TEXT("Ev"));
		UProperty* EA = B.AddParm(Ev, TEXT("A"), FSkType::Int(), SK_CPF_OutParm);
		UProperty* EB = B.AddParm(Ev, TEXT("B"), FSkType::Int());
		B.AddReturn(Ev, FSkType::Int());
		B.AddLocal(Ev, TEXT("Scratch"), FSkType::String());
		{
			FScriptAssembler A;
			A.Token(EX_Let).LocalVar(EA).Native(N_Add_IntInt).LocalVar(EA).LocalVar(EB).EndParms();
			A.Token(EX_Return).IntConst(5);
			SetCode(Ev, A);
		}

		Touch = B.AddFunction(TEXT("Touch"));
		{
			FScriptAssembler A;
			AddToCount(A, 1);
			A.Token(EX_Return).Nothing();
			SetCode(Touch, A);
		}
		{
			FScriptAssembler A;
			AddToCount(A, 1);
			A.Token(EX_Return).Nothing();
			SetCode(OnEvent, A);
		}
		Target = B.AddFunction(TEXT("Target"));
		{
			FScriptAssembler A;
			AddToCount(A, 100);
			A.Token(EX_Return).Nothing();
			SetCode(Target, A);
		}
		Fire = B.AddFunction(TEXT("Fire"));
		{
			FScriptAssembler A;
			A.DelegateFunction(Handler, FName(TEXT("OnEvent"))).EndParms();
			A.Token(EX_Return).Nothing();
			SetCode(Fire, A);
		}
		Zero = B.AddFunction(TEXT("Zero"));
		{
			FScriptAssembler A;
			AddToCount(A, 1);
			A.Token(EX_Return).Nothing();
			SetCode(Zero, A);
		}
		ZeroCaller = B.AddFunction(TEXT("ZeroCaller"));
		{
			FScriptAssembler A;
			A.VirtualFunction(FName(TEXT("Zero"))).EndParms();
			A.VirtualFunction(FName(TEXT("Zero"))).EndParms();
			A.Token(EX_Return).Nothing();
			SetCode(ZeroCaller, A);
		}
		EXPECT_TRUE(B.Finish()) << Narrow(B.GetError());
	}
	UClass* Class() const { return B.GetClass(); }
};

class ScriptCalls : public FScriptOn
{
};

INT CallIntToBool(UObject* Obj, UFunction* F, INT V)
{
	struct
	{
		INT V;
		UBOOL Ret;
	} Parms = {V, 77};
	EXPECT_EQ(F->ParmsSize, sizeof(Parms));
	Obj->ProcessEvent(F, &Parms);
	return Parms.Ret;
}
} // namespace

TEST_F(ScriptCalls, BoolParametersArriveAsStoredBools)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	// 2 has no bit in common with the stored mask: only a rewritten slot
	// reads as true.
	EXPECT_EQ(CallIntToBool(Obj, C.BoolCaller, 2), 1);
	EXPECT_EQ(CallIntToBool(Obj, C.BoolCaller, 1), 1);
	EXPECT_EQ(CallIntToBool(Obj, C.BoolCaller, 0), 0);
}

TEST_F(ScriptCalls, OutParametersAreWrittenBackToVariablesOnly)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	Var<INT>(Obj, C.Count) = 10;
	Obj->ProcessEvent(C.IncCaller, nullptr);
	EXPECT_EQ(Var<INT>(Obj, C.Count), 11);
}

TEST_F(ScriptCalls, ZeroSizeFunctionConsumesOnlyTheEndToken)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	EXPECT_EQ(C.Zero->GetPropertiesSize(), 0);
	Obj->ProcessEvent(C.ZeroCaller, nullptr);
	EXPECT_EQ(Var<INT>(Obj, C.Count), 2);
}

TEST_F(ScriptCalls, RecursionDepth250Runs)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	INT N = 250;
	Obj->ProcessEvent(C.Recurse, &N);
	EXPECT_EQ(Var<INT>(Obj, C.Count), 250);
	EXPECT_EQ(GetScriptRecurse(), 0);
	EXPECT_EQ(ZrGetCallDepth(), 0);
	EXPECT_EQ(C.Recurse->CallCount, 249u);
}

TEST_F(ScriptCalls, RecursionDepth251IsReported)
{
	EXPECT_DEATH(
	    {
		    if (!FName::GetInitialized())
			    FName::StaticInit();
		    if (!UObject::GetInitialized())
		    {
			    RegisterCoreClasses();
			    UObject::StaticInit();
		    }
		    GIsScriptable = 1;
		    FCallsClass C;
		    UObject* Obj = Make(C.Class());
		    INT N = 251;
		    Obj->ProcessEvent(C.Recurse, &N);
	    },
	    "Infinite script recursion");
}

TEST_F(ScriptCalls, SingularFunctionDoesNotReenter)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	UObject* Other = Make(C.Class());
	Obj->ProcessEvent(C.Singular, nullptr);
	EXPECT_EQ(Var<INT>(Obj, C.Count), 1);
	EXPECT_FALSE(Obj->GetFlags() & RF_InSingularFunc);
	Other->ProcessEvent(C.Singular, nullptr);
	EXPECT_EQ(Var<INT>(Other, C.Count), 1);
}

TEST_F(ScriptCalls, EventsCopyParametersBack)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	struct
	{
		INT A, B, Ret;
	} Parms = {1, 2, 0};
	ASSERT_EQ(C.Ev->ParmsSize, sizeof(Parms));
	Obj->ProcessEvent(C.Ev, &Parms);
	EXPECT_EQ(Parms.A, 3);
	EXPECT_EQ(Parms.B, 2);
	EXPECT_EQ(Parms.Ret, 5);
	EXPECT_EQ(GScriptEntryTag, 0);
}

TEST_F(ScriptCalls, EventsToProbeDisabledOrPendingKillObjectsDoNothing)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	Obj->InitExecution();
	const QWORD TouchBit = QWORD(1) << (INT(NAME_Touch) - INT(NAME_ProbeMin));
	Obj->GetStateFrame()->ProbeMask &= ~TouchBit;
	Obj->ProcessEvent(C.Touch, nullptr);
	EXPECT_EQ(Var<INT>(Obj, C.Count), 0);
	Obj->GetStateFrame()->ProbeMask |= TouchBit;
	Obj->ProcessEvent(C.Touch, nullptr);
	EXPECT_EQ(Var<INT>(Obj, C.Count), 1);

	static_cast<UCallsDoomable*>(Obj)->bDoomed = 1;
	Obj->ProcessEvent(C.Touch, nullptr);
	EXPECT_EQ(Var<INT>(Obj, C.Count), 1);

	struct
	{
		INT A, B, Ret;
	} Parms = {1, 2, 0};
	Obj->ProcessEvent(C.Ev, &Parms);
	EXPECT_EQ(Parms.A, 1);
	EXPECT_EQ(Parms.Ret, 0);
}

TEST_F(ScriptCalls, EventsDoNothingWhenScriptingIsOff)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	GIsScriptable = 0;
	Obj->ProcessEvent(C.Touch, nullptr);
	EXPECT_EQ(Var<INT>(Obj, C.Count), 0);
}

TEST_F(ScriptCalls, DelegateCallsBoundObjectOrFallsBack)
{
	FCallsClass C;
	UObject* Caller = Make(C.Class());
	UObject* Bound = Make(C.Class());
	FScriptDelegate& D = Var<FScriptDelegate>(Caller, C.Handler);

	// Unbound: the declared function on the caller.
	Caller->ProcessEvent(C.Fire, nullptr);
	EXPECT_EQ(Var<INT>(Caller, C.Count), 1);

	D.Object = Bound;
	D.FunctionName = FName(TEXT("Target"));
	Caller->ProcessEvent(C.Fire, nullptr);
	EXPECT_EQ(Var<INT>(Bound, C.Count), 100);
	EXPECT_EQ(Var<INT>(Caller, C.Count), 1);

	// Destroyed: cleared, and the declared function runs on the caller.
	static_cast<UCallsDoomable*>(Bound)->bDoomed = 1;
	Caller->ProcessEvent(C.Fire, nullptr);
	EXPECT_EQ(Var<INT>(Caller, C.Count), 2);
	EXPECT_EQ(Var<INT>(Bound, C.Count), 100);
	EXPECT_EQ(D.Object, nullptr);
	EXPECT_EQ(D.FunctionName, FName(NAME_None));
}

TEST_F(ScriptCalls, ProcessDelegateFromNativeCode)
{
	FCallsClass C;
	UObject* Caller = Make(C.Class());
	UObject* Bound = Make(C.Class());
	FScriptDelegate D;
	D.Object = Bound;
	D.FunctionName = FName(TEXT("Target"));
	appCallDelegate(Caller, FName(TEXT("OnEvent")), &D, nullptr);
	EXPECT_EQ(Var<INT>(Bound, C.Count), 100);
	static_cast<UCallsDoomable*>(Bound)->bDoomed = 1;
	appCallDelegate(Caller, FName(TEXT("OnEvent")), &D, nullptr);
	EXPECT_EQ(Var<INT>(Caller, C.Count), 1);
	EXPECT_EQ(D.Object, nullptr);
}

TEST_F(ScriptCalls, OutReferenceIntoResizedArrayIsNotWritten)
{
	// An out reference into a dynamic array element is looked up again at
	// the write: after the array shrank, the write goes nowhere.
	TArray<INT> Array;
	Array.AddZeroed(4);
	GPropElemPath.Clear();
	GPropElemPath.NoteElement(&Array, 3, INT(sizeof(INT)));
	GPropAddr = reinterpret_cast<BYTE*>(Array.GetData()) + 3 * sizeof(INT);
	FScriptOutRef Ref;
	ASSERT_TRUE(Ref.Capture(sizeof(INT)));
	EXPECT_EQ(Ref.Resolve(), GPropAddr);
	Array.Remove(1, 3);
	EXPECT_EQ(Ref.Resolve(), nullptr);
	Array.AddZeroed(8);
	EXPECT_EQ(Ref.Resolve(), reinterpret_cast<BYTE*>(Array.GetData()) + 3 * sizeof(INT));
	Array.Empty();
	GPropElemPath.Clear();
	GPropAddr = nullptr;
}

/*-----------------------------------------------------------------------------
    Binding by name.
-----------------------------------------------------------------------------*/

namespace
{
UFunction* MakeNativeFunction(UObject* Outer, const TCHAR* Name)
{
	UFunction* F = static_cast<UFunction*>(
	    UObject::StaticConstructObject(UFunction::StaticClass(), Outer, FName(Name), 0));
	F->FunctionFlags = FUNC_Native;
	F->iNative = 0;
	return F;
}
} // namespace

TEST(NativeLookup, CoreTablesAnswerTheirOwnRowsExactly)
{
	EXPECT_NE(FindCoreUObjectNative(TEXT("intUObjectexecIsA")), nullptr);
	EXPECT_EQ(FindCoreUObjectNative(TEXT("intuobjectexecisa")), nullptr);
	EXPECT_NE(FindCoreUObjectNative(TEXT("intUObjectexecAdd_IntInt")), nullptr);
	EXPECT_NE(FindCoreUObjectNative(TEXT("intUObjectexecGotoState")), nullptr);
	EXPECT_EQ(FindCoreUObjectNative(TEXT("intUObjectexecDelegateFunction")), nullptr);
	EXPECT_EQ(FindCoreUObjectNative(TEXT("autoclassUObject")), nullptr);
	EXPECT_EQ(FindCoreUCommandletNative(TEXT("intUObjectexecIsA")), nullptr);
	EXPECT_EQ(GNativeLookupFuncs[0], &FindCoreUObjectNative);
	EXPECT_EQ(GNativeLookupFuncs[1], &FindCoreUCommandletNative);
}

TEST(NativeLookup, IsABindsByNameAndUnknownNamesFailTheLoad)
{
	UFunction* F = MakeNativeFunction(UObject::StaticClass(), TEXT("IsA"));
	F->Bind();
	EXPECT_EQ(F->Func, *static_cast<Native*>(FindCoreUObjectNative(TEXT("intUObjectexecIsA"))));

	UFunction* Missing = MakeNativeFunction(UObject::StaticClass(), TEXT("NoSuchNativeHere"));
	EXPECT_THROW(Missing->Bind(), FLoadError);
	EXPECT_EQ(Missing->Func, nullptr);

	UFunction* BadNumber = MakeNativeFunction(UObject::StaticClass(), TEXT("BadNumbered"));
	BadNumber->iNative = 4000;
	EXPECT_THROW(BadNumber->Bind(), FLoadError);
}

TEST(NativeLookup, ScriptClassCannotBorrowAnotherClassesNatives)
{
	// A class made from package data is not a native class: even a name a
	// table holds is not bound for it.
	FScriptClassBuilder B(TEXT("SkCalls"), *Unique(TEXT("Borrower")));
	ASSERT_TRUE(B.Finish());
	UFunction* F = MakeNativeFunction(B.GetClass(), TEXT("IsA"));
	EXPECT_THROW(F->Bind(), FLoadError);
}

TEST(NativeLookup, NullSlotDoesNotEndTheSearch)
{
	static UBOOL Asked = 0;
	struct FLocal
	{
		static void* Lookup(const TCHAR* Name)
		{
			Asked = 1;
			static Native Found = &ZrExecUndefined;
			return appStrcmp(Name, TEXT("intUTestexecThing")) == 0 ? &Found : nullptr;
		}
	};
	INT Free = NATIVE_LOOKUP_SLOTS - 1;
	ASSERT_EQ(GNativeLookupFuncs[Free], nullptr);
	ASSERT_EQ(GNativeLookupFuncs[Free - 1], nullptr);
	GNativeLookupFuncs[Free] = &FLocal::Lookup;
	UPackage* Core = Cast<UPackage>(UObject::StaticClass()->GetOuter());
	ASSERT_NE(Core, nullptr);
	EXPECT_NE(Core->GetDllExport(TEXT("intUTestexecThing"), 0), nullptr);
	EXPECT_TRUE(Asked);
	GNativeLookupFuncs[Free] = nullptr;
}

TEST(NativeLookup, PackageNameConstantsAreNativeAndStable)
{
	RegisterNamesRIraradede();
	RegisterNamesSkirvane();
	const INT OnClick = RIRARADEDE_OnClick.GetIndex();
	const INT Fire = SKIRVANE_AttemptFire.GetIndex();
	RegisterNamesRIraradede();
	RegisterNamesSkirvane();
	EXPECT_EQ(RIRARADEDE_OnClick.GetIndex(), OnClick);
	EXPECT_EQ(SKIRVANE_AttemptFire.GetIndex(), Fire);
	EXPECT_EQ(Narrow(FString(*RIRARADEDE_ValidSelectionAt)), "ValidSelectionAt");
	EXPECT_EQ(Narrow(FString(*SKIRVANE_UpdateSparks)), "UpdateSparks");
	EXPECT_TRUE(FName::GetEntry(OnClick)->Flags & RF_Native);
}

TEST_F(ScriptCalls, CyclesAreCountedOnlyWhileProfiling)
{
	FCallsClass C;
	UObject* Obj = Make(C.Class());
	const UBOOL Saved = GIsScriptProfiling;
	// Off: calls are counted, their time is not.
	GIsScriptProfiling = 0;
	C.Recurse->CallCount = C.Recurse->CycleCount = 0;
	INT N = 50;
	Obj->ProcessEvent(C.Recurse, &N);
	EXPECT_EQ(C.Recurse->CallCount, 49u);
	EXPECT_EQ(C.Recurse->CycleCount, 0u);
	// On: both.
	GIsScriptProfiling = 1;
	C.Recurse->CallCount = C.Recurse->CycleCount = 0;
	Var<INT>(Obj, C.Count) = 0;
	N = 50;
	Obj->ProcessEvent(C.Recurse, &N);
	EXPECT_EQ(C.Recurse->CallCount, 49u);
	EXPECT_GT(C.Recurse->CycleCount, 0u);
	GIsScriptProfiling = Saved;
}

namespace
{
// Counts the blocks of plain heap memory live through it.
class FLiveBlocks : public FMallocAnsi
{
public:
	INT Live = 0;
	void* Malloc(SIZE_T Count, const TCHAR* Tag) override
	{
		Live++;
		return FMallocAnsi::Malloc(Count, Tag);
	}
	void* Realloc(void* Original, SIZE_T Count, const TCHAR* Tag) override
	{
		Live += (!Original && Count ? 1 : 0) - (Original && !Count ? 1 : 0);
		return FMallocAnsi::Realloc(Original, Count, Tag);
	}
	void Free(void* Original) override
	{
		if (Original)
			Live--;
		FMallocAnsi::Free(Original);
	}
};
} // namespace

// A call statement whose function returns a string leaves the string to
// nobody: the call frees it, whether the body runs through its decoded
// form or token by token, called by name, as a final call or through a
// delegate bound to another object.
TEST_F(ScriptCalls, ResultsOfCallStatementsAreFreed)
{
	FScriptClassBuilder B(TEXT("SkCalls"), *Unique(TEXT("Discard")), UCallsDoomable::StaticClass());
	UProperty* Tag = B.AddProperty(TEXT("Tag"), FSkType::String());
	B.SetDefaultString(TEXT("Tag"), TEXT("Korrin"));
	UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
	UFunction* Made = B.AddFunction(TEXT("Made"));
	B.AddReturn(Made, FSkType::String());
	{
		// return Tag $ Tag (a new string on the heap)
		FScriptAssembler A;
		A.Token(EX_Return).Native(112).InstanceVar(Tag).InstanceVar(Tag).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(Made, A)) << Narrow(B.GetError());
	}
	UProperty* Handler = B.AddProperty(TEXT("Handler"), FSkType::Delegate(Made));
	enum ECallForm
	{
		CF_Virtual,
		CF_Final,
		CF_Delegate,
	};
	const struct
	{
		const TCHAR* Name;
		ECallForm Form;
	} Cases[] = {{TEXT("ByName"), CF_Virtual}, {TEXT("Final"), CF_Final}, {TEXT("Delegate"), CF_Delegate}};
	UFunction* Callers[ARRAY_COUNT(Cases)] = {};
	for (INT i = 0; i < INT(ARRAY_COUNT(Cases)); i++)
	{
		// Made(); Count = Count + 1; Made(); return;
		UFunction* F = Callers[i] = B.AddFunction(Cases[i].Name);
		FScriptAssembler A;
		for (INT k = 0; k < 2; k++)
		{
			if (Cases[i].Form == CF_Virtual)
				A.VirtualFunction(FName(TEXT("Made"))).EndParms();
			else if (Cases[i].Form == CF_Final)
				A.FinalFunction(Made).EndParms();
			else
				A.DelegateFunction(Handler, FName(TEXT("Made"))).EndParms();
			if (k == 0)
				A.Token(EX_Let).InstanceVar(Count).Native(N_Add_IntInt).InstanceVar(Count).IntOne().EndParms();
		}
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UObject* Obj = Make(B.GetClass());
	UObject* Other = Make(B.GetClass());
	FScriptDelegate& D = Var<FScriptDelegate>(Obj, Handler);
	D.Object = Other;
	D.FunctionName = FName(TEXT("Made"));
	for (INT i = 0; i < INT(ARRAY_COUNT(Cases)); i++)
	{
		Obj->ProcessEvent(Callers[i], nullptr); // forms decoded, names made
		FLiveBlocks Counting;
		FMalloc* const Saved = GMalloc;
		GMalloc = &Counting;
		for (INT Run = 0; Run < 20; Run++)
			Obj->ProcessEvent(Callers[i], nullptr);
		GMalloc = Saved;
		EXPECT_EQ(Counting.Live, 0) << Narrow(Cases[i].Name);
	}
	EXPECT_EQ(Var<INT>(Obj, Count), 21 * INT(ARRAY_COUNT(Cases)));
}

// An iterator's end offset follows its call's parameters, where a finished
// call looks for a debug token: an offset whose low byte is that token's
// byte is read as the offset, by the code check, the disassembler and the
// loop itself, wherever the loop's end falls.
TEST_F(ScriptCalls, IteratorEndOffsetsAreNeverDebugTokens)
{
	for (const INT EndLow : {0x42, 0x41, 0x43})
	{
		FScriptClassBuilder B(TEXT("SkCalls"), *Unique(TEXT("IterEnd")), UCallsDoomable::StaticClass());
		UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
		UFunction* F = B.AddFunction(TEXT("CountAll"));
		UProperty* Found = B.AddLocal(F, TEXT("Found"), FSkType::Object(UObject::StaticClass()));
		// Leading no-ops move the loop so that its end falls at EndLow.
		auto Emit = [&](FScriptAssembler& A, INT Pad) -> INT
		{
			for (INT k = 0; k < Pad; k++)
				A.Nothing();
			const FSkLabel End = A.NewLabel();
			A.Iterator().Native(197).ObjectConst(B.GetClass()).LocalVar(Found).EndParms().IteratorEnd(End);
			A.Token(EX_Let).InstanceVar(Count).Native(N_Add_IntInt).InstanceVar(Count).IntOne().EndParms();
			A.Token(EX_IteratorNext);
			A.Bind(End);
			const INT EndAt = A.GetCode().Num();
			A.Token(EX_IteratorPop);
			A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
			return EndAt;
		};
		FScriptAssembler Trial;
		const INT Pad = (EndLow - (Emit(Trial, 0) & 0xFF) + 0x100) & 0xFF;
		FScriptAssembler A;
		ASSERT_EQ(Emit(A, Pad) & 0xFF, EndLow);
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
		ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
		FString Error;
		EXPECT_TRUE(VerifyScript(F, &Error)) << Narrow(Error);
		FString Text;
		EXPECT_TRUE(SkDisassemble(F->Script, Text, &Error)) << Narrow(Error);
		EXPECT_EQ(Text.InStr(TEXT("DebugInfo")), -1) << Narrow(Text);
		UObject* Obj = Make(B.GetClass());
		Make(B.GetClass());
		INT Expected = 0;
		for (INT i = 0; i < UObject::GetObjectTableSize(); i++)
			if (UObject* O = UObject::GetIndexedObject(i))
				Expected += O->IsA(B.GetClass()) && !O->IsPendingKill();
		Obj->ProcessEvent(F, nullptr);
		EXPECT_EQ(Var<INT>(Obj, Count), Expected) << EndLow;
		EXPECT_GE(Expected, 2);
	}

	// The package loader's walk: an end offset whose two bytes and the
	// three after them read as a version-100 debug token (0x42, then 100 as
	// a 32-bit number) is still the offset, and the walk goes on with the
	// loop's body.
	FScriptAssembler A;
	A.Iterator().Native(197).ObjectConst(UObject::StaticClass()).NoObject().EndParms().Word(0x6442);
	// The body: a local variable whose operand's low bytes are 0.
	A.Token(EX_LocalVariable).Int(0x10000);
	A.Token(EX_IteratorNext).Token(EX_IteratorPop).Token(EX_Return).Nothing().Token(EX_EndOfScript);
	UFunction* Loaded = ConstructObject<UFunction>(UFunction::StaticClass(), UCallsDoomable::StaticClass());
	Loaded->Script = A.GetCode();
	const INT At = Loaded->Script.Num() - 12;
	ASSERT_EQ(std::vector<BYTE>(&Loaded->Script(At), &Loaded->Script(At) + 5),
	          (std::vector<BYTE>{EX_DebugInfo, 100, 0, 0, 0}));
	// Object operands as 4 bytes each, none of them resolved.
	struct FCodeReader : FBufferReader
	{
		using FBufferReader::FBufferReader;
		FArchive& operator<<(UObject*& Obj) override
		{
			DWORD Ref = 0;
			Serialize(&Ref, sizeof(Ref));
			Obj = nullptr;
			return *this;
		}
	};
	std::vector<INT> Statements;
	INT iCode = 0;
	try
	{
		FCodeReader Reader(A.GetCode());
		while (iCode < Loaded->Script.Num() && Statements.size() < 16)
			Statements.push_back(appSerializeScriptExpr(Loaded, iCode, Reader));
	}
	catch (const FLoadError& Error)
	{
		ADD_FAILURE() << Narrow(*Error);
	}
	EXPECT_EQ(Statements, (std::vector<INT>{EX_Iterator, EX_LocalVariable, EX_IteratorNext, EX_IteratorPop, EX_Return,
	                                         EX_EndOfScript}));
	EXPECT_EQ(iCode, Loaded->Script.Num());
	Loaded->Script.Empty();
}

// Found by the script fuzz target: code that reads or calls a member of
// another class on its own object reads that object with the other class's
// layout. The verifier refuses it on the code's own object; through a
// context the member is checked against the object the context found, and
// one of another class is neither read nor written.
TEST_F(ScriptCalls, MembersOfAnotherClassAreRefusedOrNotReached)
{
	FScriptClassBuilder Other(TEXT("SkCalls"), *Unique(TEXT("Other")), UCallsDoomable::StaticClass());
	UFunction* OtherSig = Other.AddFunction(TEXT("OtherSig"));
	UProperty* OtherInt = Other.AddProperty(TEXT("OtherInt"), FSkType::Int());
	UProperty* OtherBool = Other.AddProperty(TEXT("bOther"), FSkType::Bool());
	UProperty* OtherDelegate = Other.AddProperty(TEXT("OtherHandler"), FSkType::Delegate(OtherSig));
	UFunction* OtherFn = Other.AddFunction(TEXT("OtherFn"));
	UProperty* OtherFnArg = Other.AddParm(OtherFn, TEXT("X"), FSkType::Int());
	{
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(OtherInt).LocalVar(OtherFnArg);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(Other.SetCode(OtherFn, A)) << Narrow(Other.GetError());
	}
	{
		FScriptAssembler A;
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(Other.SetCode(OtherSig, A)) << Narrow(Other.GetError());
	}
	ASSERT_TRUE(Other.Finish()) << Narrow(Other.GetError());

	FScriptClassBuilder Own(TEXT("SkCalls"), *Unique(TEXT("Own")), UCallsDoomable::StaticClass());
	UProperty* OwnInt = Own.AddProperty(TEXT("OwnInt"), FSkType::Int());
	UProperty* Target = Own.AddProperty(TEXT("Target"), FSkType::Object(UObject::StaticClass()));
	const FSkType IntType = FSkType::Int();
	UProperty* OwnList = Own.AddProperty(TEXT("OwnList"), FSkType::Array(IntType));
	UFunction* F = Own.AddFunction(TEXT("F"));
	ASSERT_TRUE(Own.Finish()) << Narrow(Own.GetError());
	UProperty* Element = static_cast<UArrayProperty*>(OwnList)->Inner;
	ASSERT_NE(Element, nullptr);

	// On the code's own object: refused, with the reason.
	struct FCase
	{
		const char* Name;
		std::function<void(FScriptAssembler&)> Write;
		const TCHAR* Why;
	};
	const FCase OnSelf[] = {
	    {"instance variable", [&](FScriptAssembler& A) { A.Token(EX_Let).InstanceVar(OtherInt).IntOne(); },
	     TEXT("instance variable of another class")},
	    {"default variable", [&](FScriptAssembler& A) { A.Token(EX_Let).InstanceVar(OwnInt).DefaultVar(OtherInt); },
	     TEXT("instance variable of another class")},
	    {"bool variable",
	     [&](FScriptAssembler& A) { A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, OtherBool).True(); },
	     TEXT("instance variable of another class")},
	    {"final function", [&](FScriptAssembler& A) { A.FinalFunction(OtherFn).IntOne().EndParms(); },
	     TEXT("call of a function of another class")},
	    {"delegate", [&](FScriptAssembler& A) { A.DelegateFunction(OtherDelegate, FName(TEXT("OtherSig"))).EndParms(); },
	     TEXT("delegate of another class")},
	    // Found by the script fuzz target: a property whose outer is not a
	    // struct (an array's element) was taken for a struct's member.
	    {"the element property of an array", [&](FScriptAssembler& A) { A.Token(EX_Let).InstanceVar(Element).IntOne(); },
	     TEXT("instance variable outside its class")},
	    {"array index through a context",
	     [&](FScriptAssembler& A)
	     {
		     // The index of an element runs on the code's own object, also
		     // inside a context's member.
		     A.Token(EX_Let).Token(EX_Context).InstanceVar(Target).ContextMember(4);
		     A.Token(EX_ArrayElement).InstanceVar(OtherInt).InstanceVar(OtherInt).EndSkip().IntOne();
	     },
	     TEXT("instance variable of another class")},
	};
	for (const FCase& Case : OnSelf)
	{
		FScriptAssembler A;
		Case.Write(A);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(A.Finish(F)) << Case.Name;
		FString Error;
		EXPECT_FALSE(VerifyScript(F, &Error)) << Case.Name;
		EXPECT_NE(Error.InStr(Case.Why), INDEX_NONE) << Case.Name << ": " << Narrow(Error);
	}

	// Through a context: Target.OtherInt = 7; Target.OtherFn(9); OwnInt =
	// Target.OtherInt. Target is declared an Object, so the code check
	// refuses the members; run anyway, the members reach Target only when
	// it is of the other class (the check the interpreter keeps for code
	// that reaches it unchecked).
	{
		FScriptAssembler A;
		A.Token(EX_Let).Token(EX_Context).InstanceVar(Target).ContextMember(4).InstanceVar(OtherInt).EndSkip();
		A.IntConst(7);
		A.Token(EX_Context).InstanceVar(Target).ContextMember(0).FinalFunction(OtherFn).IntConstByte(9).EndParms();
		A.EndSkip();
		A.Token(EX_Let).InstanceVar(OwnInt).Token(EX_Context).InstanceVar(Target).ContextMember(4);
		A.InstanceVar(OtherInt).EndSkip();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(A.Finish(F));
	}
	FString Error;
	EXPECT_FALSE(VerifyScript(F, &Error));
	EXPECT_NE(Error.InStr(TEXT("instance variable of another class")), INDEX_NONE) << Narrow(Error);
	UObject* Obj = Make(Own.GetClass());
	UObject* Right = Make(Other.GetClass());
	UObject* Wrong = Make(Own.GetClass());
	Var<INT>(Wrong, OwnInt) = 5;
	Var<UObject*>(Obj, Target) = Right;
	Obj->ProcessEvent(F, nullptr);
	EXPECT_EQ(Var<INT>(Right, OtherInt), 9);
	EXPECT_EQ(Var<INT>(Obj, OwnInt), 9);
	Var<UObject*>(Obj, Target) = Wrong;
	Var<INT>(Obj, OwnInt) = 3;
	Obj->ProcessEvent(F, nullptr);
	EXPECT_EQ(Var<INT>(Wrong, OwnInt), 5);
	EXPECT_EQ(Var<UObject*>(Wrong, Target), nullptr);
	EXPECT_EQ(Var<INT>(Obj, OwnInt), 0);
}

// Found by the script fuzz target: a statement that is only a value (a
// string constant, a string variable, a native returning a string) left
// that string in the statement's buffer, which nothing destroys (the
// sanitizer build reports the leak at exit).
TEST_F(ScriptCalls, StatementsThatAreOnlyAStringLeaveNothingBehind)
{
	FScriptClassBuilder B(TEXT("SkCalls"), *Unique(TEXT("Values")), UCallsDoomable::StaticClass());
	UProperty* Text = B.AddProperty(TEXT("Text"), FSkType::String());
	UFunction* F = B.AddFunction(TEXT("F"));
	UProperty* S = B.AddParm(F, TEXT("S"), FSkType::String());
	{
		FScriptAssembler A;
		A.StringConst(TEXT("a string constant"));
		A.UnicodeStringConst(TEXT("a wide string constant"));
		A.LocalVar(S);
		// Found by the script fuzz target: a parameter read as a native's
		// operand is, too.
		A.Token(EX_NativeParm).Object(S);
		A.InstanceVar(Text);
		A.Native(N_Caps).LocalVar(S).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	FString Error;
	ASSERT_TRUE(VerifyScript(F, &Error)) << Narrow(Error);
	UObject* Obj = Make(B.GetClass());
	Var<FString>(Obj, Text) = TEXT("the text of the object");
	for (const UBOOL Decoded : {1, 0})
	{
		FString Parm = TEXT("a parameter string");
		ProcessEventWith(Decoded, Obj, F, &Parm);
		EXPECT_EQ(Narrow(*Parm), "a parameter string");
	}
	EXPECT_EQ(Narrow(*Var<FString>(Obj, Text)), "the text of the object");
}

// Found by the script fuzz target: a native given more arguments than it
// reads finished its call inside them and ran their operand bytes as code.
// The code check refuses such a call; run anyway, the extra arguments are
// skipped (not run) and the body goes on.
TEST_F(ScriptCalls, ExtraArgumentsOfANativeAreSkipped)
{
	FScriptClassBuilder B(TEXT("SkCalls"), *Unique(TEXT("Extra")), UCallsDoomable::StaticClass());
	UProperty* Count = B.AddProperty(TEXT("Count"), FSkType::Int());
	UProperty* Length = B.AddProperty(TEXT("Length"), FSkType::Int());
	UFunction* F = B.AddFunction(TEXT("F"));
	{
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Length).Native(N_Len).StringConst(TEXT("abcd")).IntConst(7);
		A.Token(EX_Let).InstanceVar(Count).IntConst(99).EndParms();
		A.Token(EX_Let).InstanceVar(Count).Native(N_Add_IntInt).InstanceVar(Count).IntConstByte(5).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	FString Error;
	EXPECT_FALSE(VerifyScript(F, &Error));
	EXPECT_NE(Error.InStr(TEXT("more arguments than the function has parameters")), INDEX_NONE) << Narrow(Error);
	UObject* Obj = Make(B.GetClass());
	for (const UBOOL Decoded : {1, 0})
	{
		Var<INT>(Obj, Count) = 1;
		Var<INT>(Obj, Length) = 0;
		ProcessEventWith(Decoded, Obj, F, nullptr);
		EXPECT_EQ(Var<INT>(Obj, Length), 4) << Decoded;
		// The extra arguments (a whole assignment among them) did not run.
		EXPECT_EQ(Var<INT>(Obj, Count), 6) << Decoded;
	}
}
