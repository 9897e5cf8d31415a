// Runs one script native of an object directly, its parameters written as
// script code: the route, controller and particle tests share it.
#pragma once

#include "Actor/ActorTestSupport.h"
#include "ScriptKit.h"

#include <functional>

namespace ZrNativeCall
{
// Calls the native Exec of Obj with the parameters Args writes as script
// code; the native's result.
template <class T, class C>
T CallNative(C* Obj, void (C::*Exec)(FFrame&, void*), const std::function<void(FScriptAssembler&)>& Args)
{
	FScriptAssembler A;
	Args(A);
	A.EndParms();
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	UFunction* Code = ConstructObject<UFunction>(UFunction::StaticClass(), Obj->GetClass());
	EXPECT_TRUE(A.Finish(Code)) << ZrActorTest::Narrow(*A.GetError());
	FFrame Stack(Obj, Code, 0, nullptr);
	T Result{};
	// Through a local: GCC's vptr check of a member-function-pointer call on
	// a member reads a register it never set (-O0, UBSan).
	C* Target = Obj;
	(Target->*Exec)(Stack, &Result);
	return Result;
}
} // namespace ZrNativeCall
