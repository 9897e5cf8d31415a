// The state natives on an actor of a script class with a state and a child
// state: Enable and Disable take probe names only, IsInState sees the
// parent states, GetStateName in no state names the class.
#include "Level/TickTestSupport.h"
#include "ScriptKit.h"
#include "TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

using ZrTest::Narrow;
using ZrTickTest::FTickTest;

namespace
{
struct FStateClasses
{
	UClass* Class = nullptr;
	static FStateClasses& Get()
	{
		static FStateClasses C;
		if (!C.Class)
		{
			FScriptClassBuilder B(TEXT("ActorTestScripts"), TEXT("StateNativeProbe"), AActor::StaticClass());
			UState* Parent = B.AddState(TEXT("Parent"));
			B.AddState(TEXT("Child"), 0, Parent);
			EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
			C.Class = B.GetClass();
			C.Class->AddToRoot();
		}
		return C;
	}
};

// Runs the native numbered Number on Obj with the parameters Args writes.
template <class T> T CallState(UObject* Obj, INT Number, const std::function<void(FScriptAssembler&)>& Args)
{
	FScriptAssembler A;
	Args(A);
	A.EndParms();
	A.Token(EX_Return).Nothing();
	A.Token(EX_EndOfScript);
	UFunction* Code = ConstructObject<UFunction>(UFunction::StaticClass(), Obj->GetClass());
	EXPECT_TRUE(A.Finish(Code)) << Narrow(*A.GetError());
	FFrame Stack(Obj, Code, 0, nullptr);
	T Result{};
	GNatives[Number](Obj, Stack, &Result);
	return Result;
}

class StateNatives : public FTickTest
{
};
} // namespace

TEST_F(StateNatives, ProbeNamesParentStatesAndTheNameOfNoState)
{
	AActor* A = Spawn(FStateClasses::Get().Class);
	ASSERT_NE(A->GetStateFrame(), nullptr);

	// In no state: the class's name; in no state no state name is held.
	A->GetStateFrame()->StateNode = nullptr;
	EXPECT_EQ(CallState<FName>(A, 284, [](FScriptAssembler&) {}), A->GetClass()->GetFName());
	EXPECT_FALSE(CallState<UBOOL>(A, 281, [](FScriptAssembler& S) { S.NameConst(FName(TEXT("Parent"))); }));

	// In the child state it is in its parent state too, not in another.
	A->GotoState(FName(TEXT("Child")));
	EXPECT_EQ(CallState<FName>(A, 284, [](FScriptAssembler&) {}), FName(TEXT("Child")));
	EXPECT_TRUE(CallState<UBOOL>(A, 281, [](FScriptAssembler& S) { S.NameConst(FName(TEXT("Child"))); }));
	EXPECT_TRUE(CallState<UBOOL>(A, 281, [](FScriptAssembler& S) { S.NameConst(FName(TEXT("Parent"))); }));
	EXPECT_FALSE(CallState<UBOOL>(A, 281, [](FScriptAssembler& S) { S.NameConst(FName(TEXT("Elsewhere"))); }));

	// Names outside 300..363 are no probes: both natives refuse them.
	const struct
	{
		FName Name;
		bool bProbe;
	} Cases[] = {
	    {FName(TEXT("Destroyed")), true}, // 301
	    {FName(TEXT("All")), true}, // the last probe, 363
	    {FName(TEXT("SceneStarted")), false}, // 364
	    {FName(TEXT("PlayerInput")), false},  // 163
	    {FName(TEXT("NotAProbeAtAll")), false},
	};
	ASSERT_EQ(FName(TEXT("All")).GetIndex(), NAME_ProbeMax - 1);
	ASSERT_EQ(FName(TEXT("Destroyed")).GetIndex(), NAME_ProbeMin + 1);
	ASSERT_EQ(FName(TEXT("SceneStarted")).GetIndex(), NAME_ProbeMax);
	for (const auto& C : Cases)
		for (const INT Number : {117, 118})
		{
			ZrTest::FLogCapture Log;
			const FName Name = C.Name;
			CallState<INT>(A, Number, [&](FScriptAssembler& S) { S.NameConst(Name); });
			const std::string Refusal = "Enable: '" + Narrow(*Name) + "' is not a probe function";
			bool bRefused = false;
			for (const std::string& L : Log.NarrowLines())
				bRefused |= L.find(Refusal) != std::string::npos;
			EXPECT_EQ(bRefused, !C.bProbe) << Narrow(*Name) << " " << Number;
		}
}
