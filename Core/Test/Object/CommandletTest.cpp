// Commandlets: the class, its by-name native, execMain stepping its one
// string parameter into Main, and Main's native default without script.
#include "ScriptTestSupport.h"
#include "ZrCoreClasses.h"
#include "ZrScriptCalls.h"
#include "ZrCommandlet.h"
#include "ZrFactory.h"

#include <gtest/gtest.h>

// A native tool that records what Main was given.
class UCommandletTestTool : public UCommandlet
{
	DECLARE_CLASS(UCommandletTestTool, UCommandlet, 0, CoreCommandletTest)
public:
	static FString LastParms;
	static UBOOL LastWasNull;
	static INT Calls;
	UCommandletTestTool() {}
	INT Main(const TCHAR* Parms) override
	{
		Calls++;
		LastWasNull = Parms == nullptr;
		LastParms = Parms ? Parms : TEXT("");
		return 40 + appStrlen(Parms ? Parms : TEXT(""));
	}
};
FString UCommandletTestTool::LastParms;
UBOOL UCommandletTestTool::LastWasNull = 0;
INT UCommandletTestTool::Calls = 0;
IMPLEMENT_CLASS(UCommandletTestTool)

// A tool that keeps the native default of Main.
class UCommandletTestPlain : public UCommandlet
{
	DECLARE_CLASS(UCommandletTestPlain, UCommandlet, 0, CoreCommandletTest)
public:
	UCommandletTestPlain() {}
};
IMPLEMENT_CLASS(UCommandletTestPlain)

using ZrObjTest::Narrow;
using ZrScriptTest::FCode;

namespace
{
// Runs execMain on Obj over Code (the parameter expression, the end of the
// parameters and one more token); the result slot starts at Sentinel.
INT RunExecMain(UCommandlet* Obj, const FCode& Code, INT Sentinel = -99)
{
	ZrScriptTest::FTestFunc F(0);
	UFunction* Node = F.Func;
	Node->Script = Code.B;
	BYTE Locals[16] = {};
	FFrame Stack(Obj, Node, 0, Locals);
	INT Result = Sentinel;
	Obj->execMain(Stack, &Result);
	EXPECT_EQ(Stack.Code, Node->Script.GetData() + Node->Script.Num() - 1) << "parameters not finished";
	return Result;
}

FCode StringParm(const char* Text)
{
	FCode C;
	C.Byte(EX_StringConst);
	for (const char* P = Text; *P; P++)
		C.Byte(*P);
	C.Byte(0);
	C.Byte(EX_EndFunctionParms);
	// Code goes on after a call (finishing the parameters looks at the
	// next token).
	C.Byte(EX_Nothing);
	return C;
}
} // namespace

TEST(Commandlet, ClassIsAnAbstractLocalisedTransientCoreClass)
{
	UClass* C = UCommandlet::StaticClass();
	EXPECT_EQ(Narrow(C->GetName()), "Commandlet");
	EXPECT_EQ(Narrow(C->GetOuter()->GetName()), "Core");
	EXPECT_EQ(C->ClassFlags & 0x29u, 0x29u);
	EXPECT_EQ(C->ClassConfigName, NAME_System);
	// Every text and flag starts empty: nothing native sets them.
	UCommandletTestTool* Tool = ConstructObject<UCommandletTestTool>(UCommandletTestTool::StaticClass());
	EXPECT_TRUE(Tool->GetFlags() & RF_Temporary);
	EXPECT_EQ(Tool->InfoText1.Len() + Tool->InfoText4.Len() + Tool->InfoListA[15].Len() + Tool->InfoListB[0].Len(), 0);
	EXPECT_FALSE(Tool->ToolFlag1 || Tool->ToolFlag6);
}

TEST(Commandlet, MainIsFoundByNameInTheCommandletTable)
{
	void* Found = FindCoreUCommandletNative(TEXT("intUCommandletexecMain"));
	ASSERT_NE(Found, nullptr);
	EXPECT_EQ(*static_cast<Native*>(Found), (ZR_NATIVE(UCommandlet, execMain)));
	EXPECT_EQ(FindCoreUCommandletNative(TEXT("intUCommandletexecmain")), nullptr);
	EXPECT_EQ(FindCoreUObjectNative(TEXT("intUCommandletexecMain")), nullptr);
}

TEST(Commandlet, ExecMainPassesItsStringToMainAndStoresTheResult)
{
	UCommandletTestTool* Tool = ConstructObject<UCommandletTestTool>(UCommandletTestTool::StaticClass());
	struct FCase
	{
		const char* Parm;
		INT Expected;
	};
	const FCase Cases[] = {{"-server map", 51}, {"", 40}, {"x", 41}};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Parm);
		UCommandletTestTool::LastWasNull = 1;
		EXPECT_EQ(RunExecMain(Tool, StringParm(C.Parm)), C.Expected);
		EXPECT_FALSE(UCommandletTestTool::LastWasNull);
		EXPECT_EQ(Narrow(UCommandletTestTool::LastParms), C.Parm);
	}
}

TEST(Commandlet, ExecMainOnAnotherClassDoesNotRunMain)
{
	// The by-name native checks its context object's class.
	UCommandletTestTool::Calls = 0;
	Native Func = *static_cast<Native*>(FindCoreUCommandletNative(TEXT("intUCommandletexecMain")));
	UObject* NotATool = ConstructObject<UTextBuffer>(UTextBuffer::StaticClass());
	ZrScriptTest::FTestFunc F(0);
	UFunction* Node = F.Func;
	Node->Script = StringParm("abc").B;
	BYTE Locals[16] = {};
	FFrame Stack(NotATool, Node, 0, Locals);
	INT Result = -1;
	ZrScriptTest::FLogCatcher Log;
	Func(NotATool, Stack, &Result);
	EXPECT_EQ(UCommandletTestTool::Calls, 0);
}

TEST(Commandlet, NativeDefaultWithoutScriptGivesZero)
{
	UCommandletTestPlain* Tool = ConstructObject<UCommandletTestPlain>(UCommandletTestPlain::StaticClass());
	const UBOOL Saved = GIsScriptable;
	for (UBOOL Scriptable : {0, 1})
	{
		GIsScriptable = Scriptable;
		ZrScriptTest::FLogCatcher Log;
		EXPECT_EQ(Tool->Main(TEXT("-anything")), 0);
		EXPECT_EQ(RunExecMain(Tool, StringParm("abc")), 0);
		// With script on, the missing event is named once.
		EXPECT_EQ(Log.Str().find("Failed to find function Main") != std::string::npos, Scriptable != 0) << Log.Str();
	}
	GIsScriptable = Saved;
}
