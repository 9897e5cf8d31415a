// The interaction classes' script side as the install tree has it: the
// master's AddInteraction and dispatch events in Engine.q and TestGame's
// console, run through the master's native operations (in a fresh process:
// loading Engine.q binds the script sides for the rest of the process).
#include "Object/BasePackagesSupport.h"
#include "TestSupport.h"

#include <string>
#include <vector>

using namespace ZrBaseTest;

namespace
{
UInteraction* AddInteraction(UInteractionMaster* Master, const TCHAR* ClassName)
{
	UInteractionMasterEvents::AddInteraction_Parms Parms;
	Parms.InteractionName = ClassName;
	Parms.AttachTo = nullptr;
	Parms.ReturnValue = nullptr;
	appSendActorEvent(Master, ENGINE_AddInteraction, &Parms, 0);
	return Parms.ReturnValue;
}

FString StringOf(UInteraction* Console, const TCHAR* Name)
{
	UStrProperty* P = FindField<UStrProperty>(Console->GetClass(), Name);
	return P ? *reinterpret_cast<FString*>(reinterpret_cast<BYTE*>(Console) + P->Offset) : FString(TEXT("<none>"));
}

FString TypedOf(UInteraction* Console)
{
	return StringOf(Console, TEXT("TypedStr"));
}

// The console's output lines, oldest first.
std::vector<std::string> OutputOf(UInteraction* Console)
{
	std::vector<std::string> Lines;
	for (INT i = 0; i < 4; i++)
		Lines.push_back(Narrow(*StringOf(Console, *FString::Printf(TEXT("OutputLine%i"), i))));
	return Lines;
}
} // namespace

TEST(InteractionScriptChild, MasterAddsAndDispatchesToTheTestConsole)
{
	FBaseLoad Load;
	ASSERT_TRUE(Load.Start());
	// Script runs and events reach it by name, as in the game.
	GIsScriptable = 1;
	appInitEngineNames();
	static ZrTest::FStderrLog Echo;
	if (getenv("ZR_INTERACTION_TEST_LOG"))
		GLog = &Echo;
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Core"), LF_NoWarning), nullptr);
	ASSERT_NE(UObject::LoadPackage(nullptr, TEXT("Engine"), LF_NoWarning), nullptr);
	UObject* Game = UObject::LoadPackage(nullptr, TEXT("TestGame"), LF_NoWarning);
	ASSERT_NE(Game, nullptr);
	for (const TCHAR* Name : {TEXT("TestConsole"), TEXT("TestGUIController"), TEXT("TestHUD")})
		EXPECT_NE(FindObject<UClass>(Game, Name), nullptr) << Narrow(Name);
	EXPECT_TRUE(FindObject<UClass>(Game, TEXT("TestConsole"))->IsChildOf(UConsole::StaticClass()));
	EXPECT_TRUE(FindObject<UClass>(Game, TEXT("TestGUIController"))->IsChildOf(UBaseGUIController::StaticClass()));
	EXPECT_TRUE(FindObject<UClass>(Game, TEXT("TestHUD"))->IsChildOf(AHUD::StaticClass()));

	UClass* MasterClass = FindObject<UClass>(ANY_PACKAGE, TEXT("InteractionMaster"));
	ASSERT_NE(MasterClass, nullptr);
	UInteractionMaster* Master = ConstructObject<UInteractionMaster>(MasterClass, UObject::GetTransientPackage());
	ASSERT_NE(Master, nullptr);

	// A class that does not load adds nothing.
	EXPECT_EQ(AddInteraction(Master, TEXT("NoSuchPackage.NoSuchClass")), nullptr);
	EXPECT_EQ(Master->GlobalInteractionList.Num(), 0);

	// The console joins the global list with its master set.
	UInteraction* Console = AddInteraction(Master, TEXT("TestGame.TestConsole"));
	ASSERT_NE(Console, nullptr);
	ASSERT_EQ(Master->GlobalInteractionList.Num(), 1);
	EXPECT_EQ(Master->GlobalInteractionList(0), Console);
	EXPECT_EQ(Console->OwnerMaster, Master);
	EXPECT_EQ(Console->OwnerViewport, nullptr);

	// Typed characters build the line; control characters are not taken.
	EXPECT_TRUE(Master->MasterProcessKeyType('A', 'a'));
	EXPECT_TRUE(Master->MasterProcessKeyType('B', 'b'));
	EXPECT_FALSE(Master->MasterProcessKeyType(IK_Enter, '\r'));
	EXPECT_EQ(Narrow(*TypedOf(Console)), "ab");
	// Backspace's press takes one character off; its release and other
	// keys pass on to the bindings.
	EXPECT_TRUE(Master->MasterProcessKeyEvent(IK_Backspace, IST_Press, 0.f));
	EXPECT_FALSE(Master->MasterProcessKeyEvent(IK_Backspace, IST_Release, 0.f));
	EXPECT_FALSE(Master->MasterProcessKeyEvent('K', IST_Press, 0.f));
	EXPECT_EQ(Narrow(*TypedOf(Console)), "a");
	// Return runs the line (no client here: nothing answers) and empties it.
	EXPECT_TRUE(Master->MasterProcessKeyEvent(IK_Enter, IST_Press, 0.f));
	EXPECT_EQ(Narrow(*TypedOf(Console)), "");
	// Ticks and drawing without a canvas reach the console without harm.
	Master->MasterProcessTick(0.1f);
	Master->MasterProcessPreRender(nullptr);
	Master->MasterProcessPostRender(nullptr);
	// Messages become its output lines; it keeps the last four, oldest
	// first.
	typedef std::vector<std::string> FLines;
	EXPECT_EQ(OutputOf(Console), FLines({"", "", "", ""}));
	Master->MasterProcessMessage(TEXT("hello"), 1.f);
	EXPECT_EQ(OutputOf(Console), FLines({"", "", "", "hello"}));
	for (const TCHAR* Line : {TEXT("two"), TEXT("three"), TEXT("four"), TEXT("five"), TEXT("six")})
		Master->MasterProcessMessage(Line, 1.f);
	EXPECT_EQ(OutputOf(Console), FLines({"three", "four", "five", "six"}));

	// A second interaction comes after the first; a global consumer earlier
	// in the list takes the key first.
	UInteraction* Second = AddInteraction(Master, TEXT("TestGame.TestConsole"));
	ASSERT_NE(Second, nullptr);
	ASSERT_EQ(Master->GlobalInteractionList.Num(), 2);
	EXPECT_TRUE(Master->MasterProcessKeyType('X', 'x'));
	EXPECT_EQ(Narrow(*TypedOf(Console)), "x");
	EXPECT_EQ(Narrow(*TypedOf(Second)), "");
	EndChild();
}

TEST(InteractionScript, MasterAddsAndDispatchesToTheTestConsole)
{
	EXPECT_EQ(
	    RunChild("InteractionScriptChild.MasterAddsAndDispatchesToTheTestConsole", {{"ZR_BASE_DIR", SystemDir()}}),
	    ChildPassed);
}
