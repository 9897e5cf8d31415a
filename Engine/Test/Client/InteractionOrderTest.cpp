// The order in which the interaction master offers each kind of event to
// its global interactions (script stage and native hooks) and to the local
// interactions of each viewport; and text printed to a viewport reaching
// the master as a message.
#include "Object/HeadlessClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace ZrHeadless;

// A global interaction whose native hooks log themselves with its name; its
// message hook can print to a viewport in turn.
class UOrderInteraction : public UInteraction
{
	DECLARE_CLASS(UOrderInteraction, UInteraction, CLASS_Transient, EngineTest)
public:
	UViewport* EchoTo = nullptr;
	UOrderInteraction() {}
	void Note(const char* Hook) { Log().push_back(std::string(Hook) + " " + Narrow(GetName())); }
	void NativeMessage(const FString, FLOAT) override
	{
		Note("NativeMessage");
		if (EchoTo)
			EchoTo->Log(TEXT("echo"));
	}
	UBOOL NativeKeyType(BYTE&, TCHAR) override
	{
		Note("NativeKeyType");
		return 0;
	}
	UBOOL NativeKeyEvent(BYTE&, BYTE&, FLOAT) override
	{
		Note("NativeKeyEvent");
		return 0;
	}
	void NativeTick(FLOAT) override { Note("NativeTick"); }
	void NativePreRender(UCanvas*) override { Note("NativePreRender"); }
	void NativePostRender(UCanvas*) override { Note("NativePostRender"); }
};
IMPLEMENT_CLASS(UOrderInteraction)

namespace
{
typedef std::vector<std::string> FLines;

class FInteractionOrderTest : public testing::Test
{
public:
	FHeadlessSetup* S = nullptr;
	UInteractionMasterProbe* Master = nullptr;
	UHeadlessViewport* Second = nullptr;

	void SetUp() override
	{
		S = new FHeadlessSetup();
		UObject* Transient = UObject::GetTransientPackage();
		Master = static_cast<UInteractionMasterProbe*>(
		    UObject::StaticConstructObject(InteractionMasterProbeClass(), Transient, FName(TEXT("Master"))));
		Master->AddToRoot();
		Master->Client = S->Client;
		for (const TCHAR* Name : {TEXT("GlobalA"), TEXT("GlobalB")})
		{
			UOrderInteraction* I =
			    ConstructObject<UOrderInteraction>(UOrderInteraction::StaticClass(), Master, FName(Name));
			I->bUseNativeHooks = 1;
			I->bInputEnabled = 1;
			I->bRenderEnabled = 1;
			I->bTickEnabled = 1;
			Master->GlobalInteractionList.AddItem(I);
		}
		S->Viewport->LocalInteractions.AddItem(
		    ConstructObject<UInteraction>(UInteraction::StaticClass(), S->Viewport, FName(TEXT("LocalFirst"))));
		Second = ConstructObject<UHeadlessViewport>(UHeadlessViewport::StaticClass(), S->Client);
		Second->LocalInteractions.AddItem(
		    ConstructObject<UInteraction>(UInteraction::StaticClass(), Second, FName(TEXT("LocalSecond"))));
		// A viewport enters its client's list as it is made.
		EXPECT_EQ(S->Client->Viewports.Num(), 2);
		S->Client->InteractionMaster = Master;
		Log().clear();
	}
	void TearDown() override
	{
		S->Client->InteractionMaster = nullptr;
		S->Viewport->LocalInteractions.Empty();
		Master->GlobalInteractionList.Empty();
		Master->RemoveFromRoot();
		delete S;
	}
};
} // namespace

// Input goes to the global interactions first (their script stage, then
// their native hooks) and to each viewport's list last; drawing runs the
// other way, so that global interactions draw over local ones; ticks and
// messages go global first.
TEST_F(FInteractionOrderTest, EachEventKindRunsItsListsInItsOrder)
{
	struct FCase
	{
		const char* Name;
		std::function<void(UInteractionMaster*)> Send;
		FLines Expected;
	};
	const FCase Cases[] = {
	    {"key event: global script, global native, local",
	     [](UInteractionMaster* M) { EXPECT_FALSE(M->MasterProcessKeyEvent('K', IST_Press, 0.f)); },
	     {"Process_KeyEvent [GlobalA,GlobalB]", "NativeKeyEvent GlobalA", "NativeKeyEvent GlobalB",
	      "Process_KeyEvent [LocalFirst]", "Process_KeyEvent [LocalSecond]"}},
	    {"typed key: global script, global native, local",
	     [](UInteractionMaster* M) { EXPECT_FALSE(M->MasterProcessKeyType('k', 'k')); },
	     {"Process_KeyType [GlobalA,GlobalB]", "NativeKeyType GlobalA", "NativeKeyType GlobalB",
	      "Process_KeyType [LocalFirst]", "Process_KeyType [LocalSecond]"}},
	    {"pre-render: local, global native, global script",
	     [](UInteractionMaster* M) { M->MasterProcessPreRender(nullptr); },
	     {"Process_PreRender [LocalFirst]", "Process_PreRender [LocalSecond]", "NativePreRender GlobalA",
	      "NativePreRender GlobalB", "Process_PreRender [GlobalA,GlobalB]"}},
	    {"post-render: local, global native, global script",
	     [](UInteractionMaster* M) { M->MasterProcessPostRender(nullptr); },
	     {"Process_PostRender [LocalFirst]", "Process_PostRender [LocalSecond]", "NativePostRender GlobalA",
	      "NativePostRender GlobalB", "Process_PostRender [GlobalA,GlobalB]"}},
	    {"tick: global script, global native, local",
	     [](UInteractionMaster* M) { M->MasterProcessTick(0.1f); },
	     {"Process_Tick [GlobalA,GlobalB]", "NativeTick GlobalA", "NativeTick GlobalB", "Process_Tick [LocalFirst]",
	      "Process_Tick [LocalSecond]"}},
	    {"message: global script, local, global native",
	     [](UInteractionMaster* M) { M->MasterProcessMessage(TEXT("text"), 0.f); },
	     {"Process_Message [GlobalA,GlobalB]", "Process_Message [LocalFirst]", "Process_Message [LocalSecond]",
	      "NativeMessage GlobalA", "NativeMessage GlobalB"}},
	};
	for (const FCase& C : Cases)
	{
		Log().clear();
		C.Send(Master);
		EXPECT_EQ(Log(), C.Expected) << C.Name;
	}
}

// The engine's routing of typed keys keeps the master's order: a typed
// character reaches the global interactions before the viewports' own.
TEST_F(FInteractionOrderTest, TheEnginesKeyRoutingOffersGlobalInteractionsFirst)
{
	const UBOOL SavedRunning = GIsRunning;
	GIsRunning = 1;
	EXPECT_FALSE(S->Engine->Key(S->Viewport, EInputKey('K'), 'k'));
	GIsRunning = SavedRunning;
	EXPECT_EQ(Log(), FLines({"Process_KeyType [GlobalA,GlobalB]", "NativeKeyType GlobalA", "NativeKeyType GlobalB",
	                         "Process_KeyType [LocalFirst]", "Process_KeyType [LocalSecond]"}));
}

// A line printed to a viewport (as a command's output) reaches the master
// as a message, and only once even when it is printed while a message is
// being handed on.
TEST_F(FInteractionOrderTest, TextPrintedToAViewportIsAMessage)
{
	const FLines Once = {"Process_Message [GlobalA,GlobalB]", "Process_Message [LocalFirst]",
	                     "Process_Message [LocalSecond]", "NativeMessage GlobalA", "NativeMessage GlobalB"};
	S->Viewport->Log(TEXT("640x480"));
	EXPECT_EQ(Log(), Once);
	// A handler that prints to the viewport again does not start a new
	// round of messages (it would never end).
	static_cast<UOrderInteraction*>(Master->GlobalInteractionList(0))->EchoTo = S->Viewport;
	Log().clear();
	S->Viewport->Log(TEXT("640x480"));
	EXPECT_EQ(Log(), Once);
	static_cast<UOrderInteraction*>(Master->GlobalInteractionList(0))->EchoTo = nullptr;
	// Without a master the text only goes to the log.
	S->Client->InteractionMaster = nullptr;
	Log().clear();
	S->Viewport->Log(TEXT("640x480"));
	EXPECT_EQ(Log(), FLines());
}
