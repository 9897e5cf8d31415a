// The verifier refuses code whose last call ends the code: finishing a call
// looks at the byte after it for debug information.
#include "ScriptTestSupport.h"

using namespace ZrScriptTest;

TEST(Verify, ACallMayNotEndTheCode)
{
	RegisterTestNatives();
	struct
	{
		const char* Name;
		UBOOL Ending;
		UBOOL Passes;
	} Cases[] = {
	    {"call at the very end", 0, 0},
	    {"call followed by the end of script", 1, 1},
	};
	for (const auto& Case : Cases)
	{
		FTestFunc F(1, 0, 1, 1);
		FCode C;
		C.Byte(EX_Return).Native(NATIVE_AddInt).IntConst(1).IntConst(2).Byte(EX_EndFunctionParms);
		if (Case.Ending)
			C.Byte(EX_EndOfScript);
		F.SetCode(C);
		FString Error;
		EXPECT_EQ(VerifyScript(F.Func, &Error), Case.Passes) << Case.Name;
		if (!Case.Passes)
		{
			EXPECT_NE(ZrObjTest::Narrow(Error).find("parameter list ends the code"), std::string::npos)
			    << ZrObjTest::Narrow(Error);
		}
	}
}
