// Commandlets driven by script: the native Main runs the script event Main
// with its parameters, and script reaches Main through the native execMain,
// which runs a native override or the script event alike.
#include "CallsTestSupport.h"
#include "NativeNumbers.h"
#include "ZrCommandlet.h"

// A native tool: its Main is its own work.
class UCommandletSkNative : public UCommandlet
{
	DECLARE_CLASS(UCommandletSkNative, UCommandlet, 0, ScriptKitTest)
public:
	static FString LastParms;
	UCommandletSkNative() {}
	INT Main(const TCHAR* Parms) override
	{
		LastParms = Parms;
		return 1000 + appStrlen(Parms);
	}
};
FString UCommandletSkNative::LastParms;
IMPLEMENT_CLASS(UCommandletSkNative)

using namespace SkCallsTest;

namespace
{
// The parameter block of Run(string S) returning int.
struct FRunParms
{
	FString S;
	INT ReturnValue = 0;
};

class CommandletScript : public FScriptOn
{
protected:
	void Code(FScriptClassBuilder& B, UStruct* F, FScriptAssembler& A)
	{
		EXPECT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}
	// Main(string Parms) returning Len(Parms) + Extra.
	UFunction* AddLenMain(FScriptClassBuilder& B, INT Extra = 0)
	{
		UFunction* Main = B.AddFunction(TEXT("Main"));
		UProperty* Parms = B.AddParm(Main, TEXT("Parms"), FSkType::String());
		B.AddReturn(Main, FSkType::Int());
		FScriptAssembler A;
		if (Extra)
			A.Token(EX_Return).Native(146).Native(N_Len).LocalVar(Parms).EndParms().IntConst(Extra).EndParms();
		else
			A.Token(EX_Return).Native(N_Len).LocalVar(Parms).EndParms();
		// Compiled code never ends on a call: a closing return follows.
		A.Token(EX_Return).Nothing();
		Code(B, Main, A);
		return Main;
	}
	// Main(string Parms) returning int, bound to the native execMain, and
	// Run(string S) that calls exactly that function.
	void AddNativeMainAndRun(FScriptClassBuilder& B, UFunction*& Main, UFunction*& Run)
	{
		Main = B.AddFunction(TEXT("Main"));
		B.AddParm(Main, TEXT("Parms"), FSkType::String());
		B.AddReturn(Main, FSkType::Int());
		{
			FScriptAssembler A;
			A.Token(EX_Return).IntZero();
			Code(B, Main, A);
		}
		Run = B.AddFunction(TEXT("Run"));
		UProperty* S = B.AddParm(Run, TEXT("S"), FSkType::String());
		B.AddReturn(Run, FSkType::Int());
		FScriptAssembler A;
		A.Token(EX_Return).FinalFunction(Main).LocalVar(S).EndParms();
		A.Token(EX_Return).Nothing();
		Code(B, Run, A);
	}
	// After Finish: Main becomes the native found by its name.
	static void BindNativeMain(UFunction* Main)
	{
		void* Found = FindCoreUCommandletNative(TEXT("intUCommandletexecMain"));
		ASSERT_NE(Found, nullptr);
		Main->FunctionFlags |= FUNC_Native;
		Main->Func = *static_cast<Native*>(Found);
	}
	static INT Run(UObject* Obj, UFunction* RunFunc, const TCHAR* S)
	{
		FRunParms P;
		P.S = S;
		Obj->ProcessEvent(RunFunc, &P);
		return P.ReturnValue;
	}
};
} // namespace

TEST_F(CommandletScript, MainRunsTheScriptEventWithItsParameters)
{
	FScriptClassBuilder B(TEXT("SkTools"), *Unique(TEXT("LenTool")), UCommandlet::StaticClass());
	AddLenMain(B);
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UCommandlet* Tool = Cast<UCommandlet>(Make(B.GetClass()));
	ASSERT_NE(Tool, nullptr);
	struct FCase
	{
		const TCHAR* Parms;
		INT Expected;
	};
	const FCase Cases[] = {
	    {TEXT("-run=abc x"), 10},
	    {TEXT(""), 0},
	    {nullptr, 0},
	    {TEXT("one"), 3},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(Tool->Main(C.Parms), C.Expected) << (C.Parms ? Narrow(FString(C.Parms)) : "null");
	// Main keeps no state between calls and may run any number of times.
	EXPECT_EQ(Tool->Main(TEXT("again")), 5);
	EXPECT_EQ(Tool->Main(TEXT("again")), 5);
}

TEST_F(CommandletScript, MainWithoutAReturnValueOrWithoutScriptGivesZero)
{
	FScriptClassBuilder B(TEXT("SkTools"), *Unique(TEXT("SilentTool")), UCommandlet::StaticClass());
	UFunction* Main = B.AddFunction(TEXT("Main"));
	B.AddParm(Main, TEXT("Parms"), FSkType::String());
	B.AddReturn(Main, FSkType::Int());
	{
		FScriptAssembler A;
		A.Token(EX_Return).Nothing();
		Code(B, Main, A);
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UCommandlet* Tool = Cast<UCommandlet>(Make(B.GetClass()));
	EXPECT_EQ(Tool->Main(TEXT("anything")), 0);

	FScriptClassBuilder L(TEXT("SkTools"), *Unique(TEXT("OffTool")), UCommandlet::StaticClass());
	AddLenMain(L);
	ASSERT_TRUE(L.Finish()) << Narrow(L.GetError());
	UCommandlet* Off = Cast<UCommandlet>(Make(L.GetClass()));
	GIsScriptable = 0;
	EXPECT_EQ(Off->Main(TEXT("abc")), 0);
	GIsScriptable = 1;
	EXPECT_EQ(Off->Main(TEXT("abc")), 3);
}

TEST_F(CommandletScript, ExecMainFromScriptRunsTheScriptEvent)
{
	FScriptClassBuilder Base(TEXT("SkTools"), *Unique(TEXT("BaseTool")), UCommandlet::StaticClass());
	UFunction* NativeMain = nullptr;
	UFunction* RunFunc = nullptr;
	AddNativeMainAndRun(Base, NativeMain, RunFunc);
	ASSERT_TRUE(Base.Finish()) << Narrow(Base.GetError());
	BindNativeMain(NativeMain);

	// The subclass implements the event in script.
	FScriptClassBuilder Derived(TEXT("SkTools"), *Unique(TEXT("ScriptTool")), Base.GetClass());
	AddLenMain(Derived, 100);
	ASSERT_TRUE(Derived.Finish()) << Narrow(Derived.GetError());
	UObject* Tool = Make(Derived.GetClass());
	EXPECT_EQ(Run(Tool, RunFunc, TEXT("hello")), 105);
	// An empty string reaches Main as an empty text.
	EXPECT_EQ(Run(Tool, RunFunc, TEXT("")), 100);

	// Without a script implementation the native Main is all there is:
	// Main gives 0 rather than calling itself again.
	UObject* Plain = Make(Base.GetClass());
	EXPECT_EQ(Run(Plain, RunFunc, TEXT("hello")), 0);
	EXPECT_EQ(static_cast<UCommandlet*>(Plain)->Main(TEXT("hello")), 0);
}

TEST_F(CommandletScript, ExecMainRunsANativeOverrideAndNotTheScriptEvent)
{
	FScriptClassBuilder Host(TEXT("SkTools"), *Unique(TEXT("NativeHost")), UCommandletSkNative::StaticClass());
	UFunction* NativeMain = nullptr;
	UFunction* RunFunc = nullptr;
	AddNativeMainAndRun(Host, NativeMain, RunFunc);
	ASSERT_TRUE(Host.Finish()) << Narrow(Host.GetError());
	BindNativeMain(NativeMain);
	FScriptClassBuilder Derived(TEXT("SkTools"), *Unique(TEXT("NativeHostChild")), Host.GetClass());
	AddLenMain(Derived, 7);
	ASSERT_TRUE(Derived.Finish()) << Narrow(Derived.GetError());

	for (UClass* C : {Host.GetClass(), Derived.GetClass()})
	{
		SCOPED_TRACE(Narrow(FString(C->GetName())));
		UObject* Tool = Make(C);
		UCommandletSkNative::LastParms = TEXT("unset");
		EXPECT_EQ(Run(Tool, RunFunc, TEXT("-abc")), 1004);
		EXPECT_EQ(Narrow(UCommandletSkNative::LastParms), "-abc");
		EXPECT_EQ(Run(Tool, RunFunc, TEXT("")), 1000);
		EXPECT_EQ(Narrow(UCommandletSkNative::LastParms), "");
	}
}

TEST_F(CommandletScript, MainOfAnotherShapeIsNotCalled)
{
	struct FCase
	{
		const char* What;
		FSkType Parm;
		FSkType Return;
		UBOOL SecondParm;
	};
	const FCase Cases[] = {
	    {"int parameter", FSkType::Int(), FSkType::Int(), 0},
	    {"string return", FSkType::String(), FSkType::String(), 0},
	    {"two parameters", FSkType::String(), FSkType::Int(), 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FScriptClassBuilder B(TEXT("SkTools"), *Unique(TEXT("OddTool")), UCommandlet::StaticClass());
		UFunction* Main = B.AddFunction(TEXT("Main"));
		B.AddParm(Main, TEXT("Parms"), C.Parm);
		if (C.SecondParm)
			B.AddParm(Main, TEXT("More"), FSkType::String());
		B.AddReturn(Main, C.Return);
		FScriptAssembler A;
		A.Token(EX_Return).Nothing();
		Code(B, Main, A);
		ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
		UCommandlet* Tool = Cast<UCommandlet>(Make(B.GetClass()));
		EXPECT_EQ(Tool->Main(TEXT("text")), 0);
	}
}
