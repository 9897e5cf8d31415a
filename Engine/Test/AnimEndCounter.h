// An actor class that counts the AnimEnd events it hears (and the channel
// of the last), for the animation tests of skeletal and vertex meshes.
#pragma once

#include "Engine.h"
#include "ObjectTestSupport.h"
#include "ScriptKit.h"

#include <gtest/gtest.h>

namespace ZrAnimTest
{
using ZrObjTest::Narrow;

// Builds a script class at run time whose AnimEnd stores a native call on EndCount and one back
// into EndCount, then copies its Channel parameter to EndChannel. Get makes the class on first use
// and returns the same one afterwards. Ends and EndChannelOf add the property's offset to the
// actor's address, so the actor must be of this class or a subclass.
struct FAnimClass
{
	UClass* Class = nullptr;
	UProperty* EndCount = nullptr;
	UProperty* EndChannel = nullptr;
	static FAnimClass& Get()
	{
		static FAnimClass* C = nullptr;
		if (!C)
		{
			C = new FAnimClass();
			FScriptClassBuilder B(TEXT("AnimTestScripts"), TEXT("AnimTestActor"), AActor::StaticClass());
			C->EndCount = B.AddProperty(TEXT("EndCount"), FSkType::Int());
			C->EndChannel = B.AddProperty(TEXT("EndChannel"), FSkType::Int());
			UFunction* F = B.AddFunction(TEXT("AnimEnd"));
			UProperty* Parm = B.AddParm(F, TEXT("Channel"), FSkType::Int());
			FScriptAssembler A;
			A.Token(EX_Let).InstanceVar(C->EndCount).Native(146).InstanceVar(C->EndCount).IntOne().EndParms();
			A.Token(EX_Let).InstanceVar(C->EndChannel).LocalVar(Parm);
			A.Token(EX_Return).Nothing();
			A.Token(EX_EndOfScript);
			B.SetCode(F, A);
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			C->Class = B.GetClass();
			// The static pointer is invisible to the garbage collector, so the root set keeps the
			// class alive between tests.
			C->Class->AddToRoot();
		}
		return *C;
	}
	static INT Ends(AActor* A) { return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(A) + Get().EndCount->Offset); }
	static INT EndChannelOf(AActor* A)
	{
		return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(A) + Get().EndChannel->Offset);
	}
};
} // namespace ZrAnimTest
