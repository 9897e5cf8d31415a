// Helpers of the call, state and operator tests: a native base class whose
// objects can be marked destroyed, object construction and property access.
#pragma once

#include "ScriptKit.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

class UCallsDoomable : public UObject
{
	DECLARE_CLASS(UCallsDoomable, UObject, 0, ScriptKitTest)
public:
	UBOOL bDoomed;
	UCallsDoomable() {}
	UBOOL IsPendingKill() override { return bDoomed; }
};

namespace SkCallsTest
{
using ZrTest::Narrow;

inline UObject* Make(UClass* C)
{
	return UObject::StaticConstructObject(C, UObject::GetTransientPackage());
}

template <class T> T& Var(UObject* Obj, UProperty* P)
{
	return *reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

// Scripting on for the test's duration.
class FScriptOn : public testing::Test
{
protected:
	UBOOL Saved = 0;
	void SetUp() override
	{
		Saved = GIsScriptable;
		GIsScriptable = 1;
		GInitRunaway();
	}
	void TearDown() override { GIsScriptable = Saved; }
};

// A unique name per builder so that repeated test runs do not collide.
inline FString Unique(const TCHAR* Base)
{
	static INT Counter = 0;
	return FString::Printf(TEXT("%s%i"), Base, ++Counter);
}
// Calls F on Obj with the decoded form on or off (the token handlers only),
// the setting given back afterwards.
inline void ProcessEventWith(UBOOL Decoded, UObject* Obj, UFunction* F, void* Parms)
{
	const UBOOL Saved = GScriptFastEnabled;
	GScriptFastEnabled = Decoded;
	Obj->ProcessEvent(F, Parms);
	GScriptFastEnabled = Saved;
}
} // namespace SkCallsTest
