// A script class built in memory, saved as a package and loaded in a fresh
// process runs the same way: its code holds object references (its own
// properties, a native class), names (a name constant, a virtual call) and
// jumps (a loop), all of which the file stores in its own forms.
//
// The fresh process is this test program started again with a filter that
// selects ScriptSaveChild.LoadAndRun and environment variables naming the
// file; without them that test skips.
#include "CallsTestSupport.h"
#include "ChildTests.h"
#include "NativeNumbers.h"
#include "SaveSceneSupport.h"
#include "ZrFactory.h"
#include "ZrFileManagerLinux.h"
#include "ZrLinker.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace SkCallsTest;

namespace
{
// The package's class: Run(N) sums Double(i) for i below N into Total,
// then sets Label to 'Finished' and Target to the class TextBuffer, and
// returns Total.
struct FSavedScript
{
	FScriptClassBuilder B;
	UProperty* Total = nullptr;
	UProperty* Label = nullptr;
	UProperty* Target = nullptr;
	UFunction* Run = nullptr;

	explicit FSavedScript(const TCHAR* PackageName) : B(PackageName, TEXT("Runner"))
	{
		Total = B.AddProperty(TEXT("Total"), FSkType::Int());
		Label = B.AddProperty(TEXT("Label"), FSkType::Name());
		Target = B.AddProperty(TEXT("Target"), FSkType::Object(UObject::StaticClass()));

		UFunction* Double = B.AddFunction(TEXT("Double"));
		UProperty* X = B.AddParm(Double, TEXT("X"), FSkType::Int());
		B.AddReturn(Double, FSkType::Int());
		{
			FScriptAssembler A;
			A.Token(EX_Return).Native(N_Multiply_IntInt).LocalVar(X).IntConst(2).EndParms();
			// Compiled code ends with this token, as saved code always does.
			A.Token(EX_EndOfScript);
			B.SetCode(Double, A);
		}

		Run = B.AddFunction(TEXT("Run"));
		UProperty* N = B.AddParm(Run, TEXT("N"), FSkType::Int());
		B.AddReturn(Run, FSkType::Int());
		UProperty* I = B.AddLocal(Run, TEXT("I"), FSkType::Int());
		{
			FScriptAssembler A;
			const FSkLabel Loop = A.NewLabel();
			const FSkLabel Done = A.NewLabel();
			A.Token(EX_Let).InstanceVar(Total).IntZero();
			A.Token(EX_Let).LocalVar(I).IntZero();
			A.Bind(Loop);
			A.JumpIfNot(Done).Native(N_Less_IntInt).LocalVar(I).LocalVar(N).EndParms();
			A.Token(EX_Let)
			    .InstanceVar(Total)
			    .Native(N_Add_IntInt)
			    .InstanceVar(Total)
			    .VirtualFunction(FName(TEXT("Double")))
			    .LocalVar(I)
			    .EndParms()
			    .EndParms();
			A.Token(EX_Let).LocalVar(I).Native(N_Add_IntInt).LocalVar(I).IntOne().EndParms();
			A.Jump(Loop);
			A.Bind(Done);
			A.Token(EX_Let).InstanceVar(Label).NameConst(FName(TEXT("Finished")));
			A.Token(EX_Let).InstanceVar(Target).ObjectConst(UTextBuffer::StaticClass());
			A.Token(EX_Return).InstanceVar(Total);
			A.Token(EX_EndOfScript);
			B.SetCode(Run, A);
		}
		B.Finish();
	}
};

// What running Run(N) on a new object of Class gives, as one line.
std::string RunOnce(UClass* Class, INT N)
{
	UObject* Obj = Make(Class);
	UFunction* Run = Obj->FindFunction(FName(TEXT("Run")));
	if (!Run)
		return "no Run";
	struct
	{
		INT N;
		INT Result;
	} Parms = {N, -1};
	Obj->ProcessEvent(Run, &Parms);
	auto Prop = [&](const TCHAR* Name)
	{
		FString Text;
		UProperty* P = FindField<UProperty>(Class, Name);
		if (P)
			P->ExportTextItem(Text, reinterpret_cast<BYTE*>(Obj) + P->Offset, nullptr, PORT_None);
		return Narrow(Text);
	};
	return "result " + std::to_string(Parms.Result) + " total " + Prop(TEXT("Total")) + " label " +
	       Prop(TEXT("Label")) + " target " + Prop(TEXT("Target"));
}
} // namespace

TEST(ScriptSaveTest, SavedClassRunsTheSameInAFreshProcess)
{
	FSaveScene Scene;
	char Template[] = "/tmp/zrsksaveXXXXXX";
	ASSERT_NE(mkdtemp(Template), nullptr);
	const std::string Dir = Template;
	const FString PkgName = Unique(TEXT("SkSaved"));
	const std::string File = Dir + "/" + Narrow(PkgName) + ".q";

	FSavedScript S(*PkgName);
	ASSERT_FALSE(S.B.HasError()) << Narrow(S.B.GetError());
	const std::string Expected = RunOnce(S.B.GetClass(), 6);
	EXPECT_EQ(Expected, "result 30 total 30 label Finished target Class'Core.TextBuffer'");

	FStringOutputDevice Errors;
	ASSERT_TRUE(UObject::SavePackage(S.B.GetPackage(), nullptr, RF_Public, appFromAnsi(File.c_str()), &Errors))
	    << Narrow(Errors);
	// The class still runs in this process after the save.
	EXPECT_EQ(RunOnce(S.B.GetClass(), 6), Expected);

	char Self[1024] = {};
	ASSERT_GT(readlink("/proc/self/exe", Self, sizeof(Self) - 1), 0);
	setenv("ZR_SKSAVE_FILE", File.c_str(), 1);
	setenv("ZR_SKSAVE_OUT", (Dir + "/run.txt").c_str(), 1);
	void* Proc = appCreateProc(appFromAnsi(Self), TEXT("--gtest_filter=ScriptSaveChild.LoadAndRun"));
	unsetenv("ZR_SKSAVE_FILE");
	unsetenv("ZR_SKSAVE_OUT");
	ASSERT_NE(Proc, nullptr);
	INT Code = -1;
	ASSERT_TRUE(appWaitForProc(Proc, &Code));
	EXPECT_EQ(Code, ZrChildPassed);
	EXPECT_EQ(ReadText(Dir + "/run.txt"), Expected);

	unlink((Dir + "/run.txt").c_str());
	unlink(File.c_str());
	rmdir(Dir.c_str());
}

TEST(ScriptSaveChild, LoadAndRun)
{
	const char* File = getenv("ZR_SKSAVE_FILE");
	const char* Out = getenv("ZR_SKSAVE_OUT");
	if (!File || !Out)
		GTEST_SKIP() << "started by ScriptSaveTest.SavedClassRunsTheSameInAFreshProcess";
	FSaveScene Scene;
	UObject* Pkg = UObject::LoadPackage(nullptr, appFromAnsi(File), LF_Quiet | LF_NoWarning);
	ASSERT_NE(Pkg, nullptr);
	UClass* Class = FindObject<UClass>(Pkg, TEXT("Runner"));
	ASSERT_NE(Class, nullptr);
	UFunction* Run = FindField<UFunction>(Class, TEXT("Run"));
	ASSERT_NE(Run, nullptr);
	EXPECT_GT(Run->Script.Num(), 0);
	const std::string Result = RunOnce(Class, 6);
	std::ofstream(Out, std::ios::binary | std::ios::trunc) << Result;
	fflush(stdout);
	_exit(::testing::Test::HasFailure() ? 1 : ZrChildPassed);
}
