#include "ScriptKit.h"

#include <gtest/gtest.h>

TEST(SkAssembler, Smoke)
{
	FScriptAssembler A;
	FSkLabel L = A.NewLabel();
	A.Jump(L).IntConst(5);
	A.Bind(L).Token(EX_Stop);
	TArray<BYTE> Code;
	ASSERT_TRUE(A.Finish(Code)) ;
	EXPECT_EQ(Code.Num(), 9);
}
