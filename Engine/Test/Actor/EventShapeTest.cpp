// Native callers of script events against classes built here, outside
// the loader's checks: a function that takes more or other parameters
// than the caller's struct is not called (one warning per function); one
// that fits is, also when it names a super class of what the caller
// passes.
#include "ActorTestSupport.h"
#include "ZrActorEvents.h"
#include "ZrEngineNames.h"

#include <string>
#include <vector>

using namespace ZrActorTest;

namespace
{
// One class per case, each with Bump, Trigger and ClientMessage of the
// case's shape; every body counts its call.
struct FShapeCase
{
	const char* What;
	std::vector<std::pair<const TCHAR*, FSkType>> Bump, Trigger, ClientMessage;
	bool Called;
};

struct FShapeClass
{
	UClass* Class = nullptr;
	UProperty* Calls = nullptr;
};

FShapeClass BuildShapeClass(INT Index, const FShapeCase& Case)
{
	FShapeClass Out;
	const FString Name = FString::Printf(TEXT("EventShapeCase%i"), Index);
	FScriptClassBuilder B(TEXT("EventShapeScripts"), *Name, APlayerController::StaticClass());
	Out.Calls = B.AddProperty(TEXT("Calls"), FSkType::Int());
	const std::pair<const TCHAR*, const std::vector<std::pair<const TCHAR*, FSkType>>*> Events[] = {
	    {TEXT("Bump"), &Case.Bump}, {TEXT("Trigger"), &Case.Trigger}, {TEXT("ClientMessage"), &Case.ClientMessage}};
	for (const auto& E : Events)
	{
		UFunction* F = B.AddFunction(E.first);
		for (const auto& P : *E.second)
			B.AddParm(F, P.first, P.second);
		FScriptAssembler A;
		A.Token(EX_Let).InstanceVar(Out.Calls).Native(146).InstanceVar(Out.Calls).IntOne().EndParms();
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	EXPECT_TRUE(B.Finish()) << Narrow(*B.GetError());
	Out.Class = B.GetClass();
	Out.Class->AddToRoot();
	return Out;
}

INT Count(UObject* Obj, UProperty* P)
{
	return *reinterpret_cast<INT*>(reinterpret_cast<BYTE*>(Obj) + P->Offset);
}

size_t Warnings(const ZrTest::FLogCapture& Log, const std::string& Function)
{
	size_t N = 0;
	for (const std::string& L : Log.NarrowLines())
		if (ZrTest::Contains(L, "Warning: ") && ZrTest::Contains(L, "." + Function + " takes other parameters"))
			N++;
	return N;
}
} // namespace

class EventShape : public FActorTest
{
protected:
	UBOOL SavedSysCreated = 0;
	void SetUp() override
	{
		FActorTest::SetUp();
		appInitEngineNames();
		// Warnings reach the log.
		SavedSysCreated = GSysCreated;
		GSysCreated = 1;
	}
	void TearDown() override
	{
		GSysCreated = SavedSysCreated;
		FActorTest::TearDown();
	}
};

// Each native caller kind, twice: an actor event (Bump through the actor
// event path), the beam emitter's Trigger of its end actor and the demo
// driver's ClientMessage (the calls those callers make).
TEST_F(EventShape, AFunctionThatDoesNotFitIsNotCalledAndReportedOnce)
{
	const FSkType Actor = FSkType::Object(AActor::StaticClass()), Pawn = FSkType::Object(APawn::StaticClass());
	const FSkType Object = FSkType::Object(UObject::StaticClass()), Str = FSkType::String(), Int = FSkType::Int();
	const FSkType Name = FSkType::Name(), Float = FSkType::Float();
	const FShapeCase Cases[] = {
	    {"exact shape",
	     {{TEXT("Other"), Actor}},
	     {{TEXT("Other"), Actor}, {TEXT("EventInstigator"), Pawn}},
	     {{TEXT("S"), Str}, {TEXT("Type"), Name}},
	     true},
	    {"fewer parameters",
	     {},
	     {{TEXT("Other"), Actor}},
	     {{TEXT("S"), Str}},
	     true},
	    {"a super class where the caller passes a subclass",
	     {{TEXT("Other"), Object}},
	     {{TEXT("Other"), Object}, {TEXT("EventInstigator"), Actor}},
	     {{TEXT("S"), Str}, {TEXT("Type"), Name}},
	     true},
	    {"more parameters than the caller's struct",
	     {{TEXT("Other"), Actor}, {TEXT("Extra"), Str}, {TEXT("More"), Int}},
	     {{TEXT("Other"), Actor}, {TEXT("EventInstigator"), Pawn}, {TEXT("Extra"), Str}, {TEXT("More"), Float}},
	     {{TEXT("S"), Str}, {TEXT("Type"), Name}, {TEXT("A"), Str}, {TEXT("B"), Str}, {TEXT("C"), Float}},
	     false},
	    {"another kind in a parameter's place",
	     {{TEXT("Other"), Str}},
	     {{TEXT("Other"), Actor}, {TEXT("EventInstigator"), Str}},
	     {{TEXT("S"), Int}, {TEXT("Type"), Name}},
	     false},
	    {"a subclass of what the caller passes",
	     {{TEXT("Other"), Pawn}},
	     {{TEXT("Other"), Pawn}, {TEXT("EventInstigator"), Pawn}},
	     {{TEXT("S"), Str}, {TEXT("Type"), Str}},
	     false},
	};
	INT Index = 0;
	for (const FShapeCase& Case : Cases)
	{
		const FShapeClass C = BuildShapeClass(Index++, Case);
		AActor* A = Spawn<AActor>(C.Class);
		AActor* Other = Spawn<AActor>();
		ZrTest::FLogCapture Log;
		for (INT Round = 0; Round < 2; Round++)
		{
			AActorEvents::Bump_Parms Bump{Other};
			appSendActorEvent(A, NAME_Bump, &Bump, 0);
			AActorEvents::Trigger_Parms Trigger{Other, nullptr};
			appCallEvent(A, A->FindFunction(ENGINE_Trigger), &Trigger);
			APlayerControllerEvents::ClientMessage_Parms Message{TEXT("Demo"), NAME_None};
			appSendActorEvent(A, ENGINE_ClientMessage, &Message, 0);
			EXPECT_EQ(Message.S, FString(TEXT("Demo"))) << Case.What;
		}
		EXPECT_EQ(Count(A, C.Calls), Case.Called ? 6 : 0) << Case.What;
		for (const char* Event : {"Bump", "Trigger", "ClientMessage"})
			EXPECT_EQ(Warnings(Log, Event), Case.Called ? 0u : 1u) << Case.What << ": " << Event;
	}
}

// A caller that has no block (an event without parameters) calls only a
// function that takes none.
TEST_F(EventShape, ACallWithoutParametersCallsOnlyAFunctionThatTakesNone)
{
	const FShapeCase Takes = {"takes one", {{TEXT("Other"), FSkType::Object(AActor::StaticClass())}}, {}, {}, false};
	const FShapeClass C = BuildShapeClass(100, Takes);
	AActor* A = Spawn<AActor>(C.Class);
	ZrTest::FLogCapture Log;
	appSendActorEvent(A, NAME_Bump, nullptr, 0);
	appSendActorEvent(A, ENGINE_Trigger, nullptr, 0);
	EXPECT_EQ(Count(A, C.Calls), 1);
	EXPECT_EQ(Warnings(Log, "Bump"), 1u);
	EXPECT_EQ(Warnings(Log, "Trigger"), 0u);
}
