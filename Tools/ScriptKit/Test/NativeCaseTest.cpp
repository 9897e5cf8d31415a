// A native function bound by name is bound by the spelling its package
// file gives it. Names are shared without regard to case and the name table
// keeps the spelling it met first, while native lookup compares exactly: so
// a package that spells a native in the wrong case must fail to load
// whether or not the right spelling is known already, and a package that
// spells it right must load whatever spelling came first.
//
// The parent test saves a native class's script side with the function
// spelled wrong, and a copy with the spelling mended byte for byte; each
// case loads one file in a fresh process (this program started again with
// the filter NativeCaseChild.Load), after interning a spelling or none.
#include "ChildTests.h"
#include "SaveSceneSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

// The native class whose script side the package holds.
class UCaseProbeNative : public UObject
{
	DECLARE_CLASS(UCaseProbeNative, UObject, 0, CaseProbe)
public:
	UCaseProbeNative() {}
};
IMPLEMENT_CLASS(UCaseProbeNative)

using namespace SkCallsTest;

namespace
{
void execCaseProbePing(UObject*, FFrame& Stack, void*)
{
	P_FINISH;
}
Native GCaseProbePing = &execCaseProbePing;

// The class's name table: one row, compared exactly.
void* FindCaseProbeNative(const TCHAR* Name)
{
	return appStrcmp(Name, TEXT("intUCaseProbeNativeexecCaseProbePing")) == 0 ? &GCaseProbePing : nullptr;
}

// A free lookup slot, well behind the linked packages'.
constexpr INT CaseProbeSlot = 120;

// The class's lookup in a free slot while it lives.
class FCaseLookup
{
public:
	FCaseLookup() : Old(GNativeLookupFuncs[CaseProbeSlot]) { GNativeLookupFuncs[CaseProbeSlot] = &FindCaseProbeNative; }
	~FCaseLookup() { GNativeLookupFuncs[CaseProbeSlot] = Old; }

private:
	FNativeLookupFunc Old;
};

// Loads File in a fresh process after interning First (none when empty);
// what the child saw: "bound", "unbound" or "failed".
std::string LoadInChild(const std::string& File, const std::string& First, const std::string& Out)
{
	char Self[1024] = {};
	if (readlink("/proc/self/exe", Self, sizeof(Self) - 1) <= 0)
		return "no program";
	setenv("ZR_NATIVECASE_FILE", File.c_str(), 1);
	setenv("ZR_NATIVECASE_FIRST", First.c_str(), 1);
	setenv("ZR_NATIVECASE_OUT", Out.c_str(), 1);
	void* Proc = appCreateProc(appFromAnsi(Self), TEXT("--gtest_filter=NativeCaseChild.Load"));
	unsetenv("ZR_NATIVECASE_FILE");
	unsetenv("ZR_NATIVECASE_FIRST");
	unsetenv("ZR_NATIVECASE_OUT");
	INT Code = -1;
	if (!Proc || !appWaitForProc(Proc, &Code))
		return "not started";
	if (Code != ZrChildPassed)
		return "child ended with " + std::to_string(Code);
	const std::string Result = ReadText(Out);
	unlink(Out.c_str());
	return Result;
}
} // namespace

TEST(NativeCase, TheFilesSpellingDecidesWhetherANativeBinds)
{
	std::string Wrong, Right, Dir;
	{
		FSaveScene Scene;
		FCaseLookup Lookup;
		char Template[] = "/tmp/zrnativecaseXXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Dir = Template;
		ASSERT_EQ(mkdir((Dir + "/wrong").c_str(), 0700), 0);
		ASSERT_EQ(mkdir((Dir + "/right").c_str(), 0700), 0);
		Wrong = Dir + "/wrong/CaseProbe.q";
		Right = Dir + "/right/CaseProbe.q";

		// The native's name spelled in lower case; this process never makes
		// the right spelling, so the file keeps this one.
		FScriptClassBuilder B(UCaseProbeNative::StaticClass());
		UFunction* Ping = B.AddFunction(TEXT("caseprobeping"));
		ASSERT_NE(Ping, nullptr) << Narrow(B.GetError());
		ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
		Ping->FunctionFlags |= FUNC_Native;
		Ping->Func = GCaseProbePing;
		ASSERT_EQ(Narrow(FString(Ping->GetName())), "caseprobeping");

		// A native class is saved when marked for the save (it lives in
		// memory otherwise); the mark is never stored.
		UClass* Class = UCaseProbeNative::StaticClass();
		Class->ClearFlags(RF_Temporary);
		Class->SetFlags(RF_CmdMarked);
		FStringOutputDevice Errors;
		const UBOOL Saved =
		    UObject::SavePackage(Class->GetOuter(), nullptr, RF_CmdMarked, appFromAnsi(Wrong.c_str()), &Errors);
		Class->ClearFlags(RF_CmdMarked);
		ASSERT_TRUE(Saved) << Narrow(Errors);
	}
	// The same package with the name mended: only the letters' case differs.
	std::string Bytes = ReadText(Wrong);
	const size_t At = Bytes.find("caseprobeping");
	ASSERT_NE(At, std::string::npos);
	ASSERT_EQ(Bytes.find("caseprobeping", At + 1), std::string::npos);
	Bytes.replace(At, 13, "CaseProbePing");
	std::ofstream(Right, std::ios::binary) << Bytes;

	struct FCase
	{
		const char* Name;
		std::string File;
		std::string First;
		std::string Expected;
	};
	const FCase Cases[] = {
	    {"wrong spelling, nothing known before", Wrong, "", "failed"},
	    {"wrong spelling, the right one known before", Wrong, "CaseProbePing", "failed"},
	    {"right spelling, nothing known before", Right, "", "bound"},
	    {"right spelling, a wrong one known before", Right, "caseprobeping", "bound"},
	    {"right spelling, another wrong one known before", Right, "CASEPROBEPING", "bound"},
	};
	for (const FCase& C : Cases)
		EXPECT_EQ(LoadInChild(C.File, C.First, Dir + "/out.txt"), C.Expected) << C.Name;

	unlink(Wrong.c_str());
	unlink(Right.c_str());
	rmdir((Dir + "/wrong").c_str());
	rmdir((Dir + "/right").c_str());
	rmdir(Dir.c_str());
}

TEST(NativeCaseChild, Load)
{
	const char* File = getenv("ZR_NATIVECASE_FILE");
	const char* First = getenv("ZR_NATIVECASE_FIRST");
	const char* Out = getenv("ZR_NATIVECASE_OUT");
	if (!File || !First || !Out)
		GTEST_SKIP() << "started by NativeCase.TheFilesSpellingDecidesWhetherANativeBinds";
	FSaveScene Scene;
	FCaseLookup Lookup;
	UCaseProbeNative::StaticClass();
	if (*First)
		FName(appFromAnsi(First));
	UObject* Pkg = UObject::LoadPackage(nullptr, appFromAnsi(File), LF_Quiet | LF_NoWarning);
	std::string Result = "failed";
	if (Pkg)
	{
		UFunction* Ping = nullptr;
		for (TFieldIterator<UFunction> It(UCaseProbeNative::StaticClass()); It; ++It)
			if (appStricmp(It->GetName(), TEXT("CaseProbePing")) == 0)
				Ping = *It;
		Result = Ping && Ping->Func == GCaseProbePing ? "bound" : "unbound";
	}
	std::ofstream(Out, std::ios::binary | std::ios::trunc) << Result;
	fflush(stdout);
	_exit(::testing::Test::HasFailure() ? 1 : ZrChildPassed);
}
