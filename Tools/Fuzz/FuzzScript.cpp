// libFuzzer target over script code from a damaged package: every input is
// the in-memory code of one function body (what the loader's token walk
// makes of a package's stored code: object operands as table indices plus
// one, names as name indices), given to "Main" of a class built with
// ScriptKit (FuzzScript.h) and checked by the verifier as the loader checks
// every loaded function before anything runs. Refused code is the expected
// answer to most inputs. Accepted code is called: three times through the
// decoded form on one object, then once through the token handlers on a
// fresh one.
//
// Verified code may still fail at run time the way the interpreter treats
// as fatal: a runaway loop, recursion past the limit, a failed script
// assertion, a call with more arguments than parameters. Those reports
// are made on the script frame with the event Critical (and code that runs
// into its closing token is reported as running past its end), and the
// engine ends there; here such an input ends (the objects it made are purged, the
// interpreter's counters cleared) and the next one starts. Any other fatal
// report (a failed check, an error from engine code), a crash or a
// sanitizer report is a fault.
//
// The runaway counter starts each call RUNAWAY_ROOM jumps short of its
// limit, and the class's native base takes every script call past a
// budget, so that an input ends in well under a second. A fatal report
// unwinds through frames whose strings and arrays are never destroyed (the
// process would end there): the blocks an input that ended that way still
// holds after the purge are left out of the leak check; every other input's
// leaks are reported.
#include "FuzzScript.h"
#include "FuzzSupport.h"

#include <sanitizer/lsan_interface.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unordered_set>

IMPLEMENT_CLASS(UFuzzScriptBase)

// The hand-off frame of a decoded call (the decoded form's own global): a
// fatal report that unwinds out of a body can leave it set.
extern FFrame* GScriptFastCallFrame;

namespace
{
using ZrFuzzScript::FFuzzClass;

constexpr INT RUNAWAY_ROOM = 100000;

FFuzzClass* GClass = nullptr;

// The allocator while inputs run: the engine's own, with the blocks made
// during the current input kept in a set.
class FFuzzTrackingMalloc final : public FMalloc
{
public:
	FMalloc* Inner = nullptr;
	UBOOL Tracking = 0;
	std::unordered_set<void*> Live;

	void* Malloc(SIZE_T Count, const TCHAR* Tag) override
	{
		void* Ptr = Inner->Malloc(Count, Tag);
		if (Tracking && Ptr)
			Live.insert(Ptr);
		return Ptr;
	}
	void* Realloc(void* Original, SIZE_T Count, const TCHAR* Tag) override
	{
		void* Ptr = Inner->Realloc(Original, Count, Tag);
		if (Original)
			Live.erase(Original);
		if (Tracking && Ptr)
			Live.insert(Ptr);
		return Ptr;
	}
	void Free(void* Original) override
	{
		if (Original)
			Live.erase(Original);
		Inner->Free(Original);
	}
	void DumpAllocs() override { Inner->DumpAllocs(); }
	void HeapCheck() override { Inner->HeapCheck(); }
	void Init() override {}
	void Exit() override {}
};
FFuzzTrackingMalloc GTrackingMalloc;

// The fatal-error device while an input runs: keeps the first report and
// unwinds to the target (nothing is printed; the caller decides).
class FFuzzScriptError : public FOutputDeviceError
{
public:
	FString First;
	void Serialize(const TCHAR* Msg, EName) override
	{
		if (!GIsCriticalError)
		{
			GIsCriticalError = 1;
			First = Msg ? Msg : TEXT("");
		}
		throw FFatalError{};
	}
	void HandleError() override {}
};
FFuzzScriptError GFuzzError;

// A fatal report the interpreter makes on a frame of the fuzzed class's
// code ("<object> (Function FuzzScript.FuzzClass.<name>:<offset>) ...").
// For triage: ZR_FUZZ_TRACE=1 prints what became of each input.
void Trace(const char* What, const FString& Text)
{
	static const UBOOL On = getenv("ZR_FUZZ_TRACE") != nullptr;
	if (!On)
		return;
	ANSICHAR Buf[2048];
	appToAnsi(*Text, Buf, sizeof(Buf));
	fprintf(stderr, "%s: %s\n", What, Buf);
}

// Or the interpreter's report of code that ran into its closing token.
UBOOL IsScriptReport(const FString& Text)
{
	return Text.InStr(TEXT(" (Function FuzzScript.FuzzClass.")) != INDEX_NONE ||
	       Text == TEXT("Execution beyond end of script!");
}

void CallMain(UObject* Obj, INT A, FLOAT F, const TCHAR* S)
{
	TArray<BYTE> Parms;
	Parms.AddZeroed(GClass->Main->ParmsSize);
	*reinterpret_cast<INT*>(&Parms(GClass->A->Offset)) = A;
	*reinterpret_cast<FLOAT*>(&Parms(GClass->F->Offset)) = F;
	*reinterpret_cast<FString*>(&Parms(GClass->S->Offset)) = S;
	UFuzzScriptBase::Calls() = 0;
	GInitRunaway();
	SetScriptRunaway(SCRIPT_RUNAWAY_LIMIT - RUNAWAY_ROOM);
	struct FDestroyParms
	{
		TArray<BYTE>& Parms;
		~FDestroyParms()
		{
			for (UProperty* P = GClass->Main->ConstructorLink; P; P = P->ConstructorLinkNext)
				if (P->PropertyFlags & CPF_Parm)
					P->DestroyValue(&Parms(P->Offset));
		}
	} Destroy{Parms};
	Obj->ProcessEvent(GClass->Main, Parms.GetData());
}

// The class's defaults as they were built. Code may store into them
// (`default.ObjProp = self`); what it stored would outlive the objects the
// purge after the input destroys, and the next input would read it.
TArray<BYTE> GBuiltDefaults;

void KeepBuiltDefaults()
{
	UClass* Class = GClass->B.GetClass();
	GBuiltDefaults.AddZeroed(Class->GetPropertiesSize());
	for (TFieldIterator<UProperty> It(Class); It; ++It)
		if (!(It->PropertyFlags & CPF_Native))
			It->CopyCompleteValue(&GBuiltDefaults(It->Offset), Class->GetDefaults() + It->Offset);
}

void RestoreBuiltDefaults()
{
	UClass* Class = GClass->B.GetClass();
	for (TFieldIterator<UProperty> It(Class); It; ++It)
		if (!(It->PropertyFlags & CPF_Native))
			It->CopyCompleteValue(Class->GetDefaults() + It->Offset, &GBuiltDefaults(It->Offset));
}

// After an input: the interpreter's state as a new tick finds it, the
// class's defaults as built, and every object the input made purged.
void Settle()
{
	GIsCriticalError = 0;
	GInitRunaway();
	GScriptEntryTag = 0;
	GScriptStatementBuffer = nullptr;
	GScriptFastCallFrame = nullptr;
	GProperty = nullptr;
	GPropAddr = nullptr;
	GPropObject = nullptr;
	GPropElemPath.Clear();
	GScriptFastEnabled = 1;
	RestoreBuiltDefaults();
	ZrFuzz::PurgeLoadedObjects();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	GClass = ZrFuzzScript::StartScript();
	if (!GClass)
		abort();
	KeepBuiltDefaults();
	GTrackingMalloc.Inner = GMalloc;
	GMalloc = &GTrackingMalloc;
	GLog = GNull;
	GError = &GFuzzError;
	ZrFuzz::KeepExistingObjects();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > SCRIPT_MAX_CODE + 2)
		return 0;
	UFunction* Main = GClass->Main;
	Main->Script.Empty();
	Main->Script.Add(INT(Size));
	if (Size)
		appMemcpy(Main->Script.GetData(), Data, INT(Size));
	GFuzzError.First.Empty();
	GTrackingMalloc.Live.clear();
	GTrackingMalloc.Tracking = 1;
	const INT Fatal = appRunGuarded(
	    [&]
	    {
		    // The check every loaded function gets before its code may run.
		    FString Why;
		    if (!VerifyScript(Main, &Why))
		    {
			    Trace("refused", Why);
			    return;
		    }
		    if (getenv("ZR_FUZZ_TRACE"))
		    {
			    FString Text, Error;
			    SkDisassemble(Main->Script, Text, &Error);
			    Trace("verified", Text + Error);
		    }
		    // For triage: ZR_FUZZ_TOKENS_ONLY=1 runs every call through the
		    // token handlers (a fault the decoded form alone has goes away).
		    static const UBOOL TokensOnly = getenv("ZR_FUZZ_TOKENS_ONLY") != nullptr;
		    GScriptFastEnabled = !TokensOnly;
		    UClass* Class = GClass->B.GetClass();
		    UObject* Obj = UObject::StaticConstructObject(Class, UObject::GetTransientPackage());
		    CallMain(Obj, 0, 0.f, TEXT(""));
		    CallMain(Obj, 3, 1.5f, TEXT("abc"));
		    CallMain(Obj, -1, -2.f, TEXT("x"));
		    GScriptFastEnabled = 0;
		    CallMain(UObject::StaticConstructObject(Class, UObject::GetTransientPackage()), 3, 1.5f, TEXT("abc"));
		    GScriptFastEnabled = 1;
		    Trace("ran, IntProp", FString::Printf(TEXT("%i"), *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + GClass->IntProp->Offset)));
	    });
	if (Fatal)
		Trace("fatal", GFuzzError.First);
	if (Fatal && !IsScriptReport(GFuzzError.First))
	{
		ANSICHAR Text[2048];
		appToAnsi(*GFuzzError.First, Text, sizeof(Text));
		fprintf(stderr, "fatal report outside the script's own: %s\n", Text[0] ? Text : "(an exception without one)");
		abort();
	}
	Settle();
	GTrackingMalloc.Tracking = 0;
	if (Fatal)
		for (void* Ptr : GTrackingMalloc.Live)
			__lsan_ignore_object(Ptr);
	GTrackingMalloc.Live.clear();
	return 0;
}
