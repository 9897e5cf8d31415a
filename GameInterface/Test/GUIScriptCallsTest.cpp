// The three forms in which GUI natives call script: an event by name, a
// delegate call with its default body, a guarded delegate call; and how a
// boolean read back from script counts.
#include "GUITestSupport.h"

using namespace ZrGUITest;

namespace
{
// A component class whose own OnClick (the default body) adds 1 to Count
// and answers true, with a Handler that adds 100 and answers true, for
// binding the delegate to.
struct FCallsBox : FCountingClass
{
	FCallsBox() : FCountingClass(UGUIComponent::StaticClass(), {{TEXT("OnClick"), 1}, {TEXT("Handler"), 100}}, 1) {}
};

enum class EBinding
{
	Unbound,
	Bound,
	PendingKill,
};
enum class EForm
{
	Delegate,
	Guarded,
};
struct FCallCase
{
	const char* What;
	EForm Form;
	EBinding Binding;
	INT OwnerCount;  // what the owner's default body added
	INT TargetCount; // what the bound object's Handler added
	UBOOL Result;
	UBOOL Cleared; // the delegate is unbound afterwards
};
} // namespace

class GUIScriptCallsTest : public FGUITest
{
};

TEST_F(GUIScriptCallsTest, DelegateFormsRunTheBoundFunctionOrTheDefaultBody)
{
	FCallsBox Box;
	const FCallCase Cases[] = {
	    {"delegate, bound", EForm::Delegate, EBinding::Bound, 0, 100, 1, 0},
	    {"delegate, unbound: default body", EForm::Delegate, EBinding::Unbound, 1, 0, 1, 1},
	    {"delegate, pending kill: cleared, default body", EForm::Delegate, EBinding::PendingKill, 1, 0, 1, 1},
	    {"guarded, bound", EForm::Guarded, EBinding::Bound, 0, 100, 1, 0},
	    {"guarded, unbound: nothing runs", EForm::Guarded, EBinding::Unbound, 0, 0, 0, 1},
	    {"guarded, pending kill: nothing runs", EForm::Guarded, EBinding::PendingKill, 0, 0, 0, 0},
	};
	for (const FCallCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UGUIComponent* Owner = New<UGUIComponent>(Box.Class);
		UGUIComponent* Target = New<UGUIComponent>(Box.Class);
		AActor* Dead = New<AActor>();
		Dead->bDeleteMe = 1;
		if (C.Binding == EBinding::Bound)
			Owner->OnClick = FScriptDelegate{Target, FName(TEXT("Handler"))};
		if (C.Binding == EBinding::PendingKill)
			Owner->OnClick = FScriptDelegate{Dead, FName(TEXT("Handler"))};
		UGUIComponentEvents::OnClick_Parms Parms{Owner, 0};
		UBOOL Ran = 1;
		if (C.Form == EForm::Delegate)
			appGUIDelegate(Owner, RIRARADEDE_OnClick, Owner->OnClick, &Parms);
		else
			Ran = appGUIGuardedDelegate(Owner, RIRARADEDE_OnClick, Owner->OnClick, &Parms);
		EXPECT_EQ(Box.Of(Owner), C.OwnerCount);
		EXPECT_EQ(Box.Of(Target), C.TargetCount);
		EXPECT_EQ(appGUITrue(Parms.ReturnValue), C.Result);
		EXPECT_EQ(Ran, C.Form == EForm::Delegate || C.Binding == EBinding::Bound);
		EXPECT_EQ(Owner->OnClick.Object == nullptr, C.Cleared);
	}
}

TEST_F(GUIScriptCallsTest, EventsRunByNameAndMissingOnesWarnOnce)
{
	UGUIPage* Page = NewPage();
	UGUIComponent* Box = NewChild(Page);
	// Found: the component's OwnerPage answers its page.
	UGUIComponentEvents::OwnerPage_Parms Owner{nullptr};
	appGUIEvent(Box, RIRARADEDE_OwnerPage, &Owner);
	EXPECT_EQ(Owner.ReturnValue, Page);
	// Missing: a GUI font has no OwnerPage; the block keeps its zero result
	// and one warning names the class and function, however often it is
	// called.
	UGUIFont* Font = New<UGUIFont>();
	for (INT i = 0; i < 3; i++)
	{
		UGUIComponentEvents::OwnerPage_Parms Missing{nullptr};
		appGUIEvent(Font, RIRARADEDE_OwnerPage, &Missing);
		EXPECT_EQ(Missing.ReturnValue, nullptr);
	}
	INT Warnings = 0;
	for (const std::string& L : Log->NarrowLines())
		if (L.rfind("Warning: Failed to find function OwnerPage in GUIFont ", 0) == 0)
			Warnings++;
	EXPECT_EQ(Warnings, 1);
	// A native event: GetFont reaches the native through its name.
	UGUIFontEvents::GetFont_Parms Parms{640, nullptr};
	appGUIEvent(Font, RIRARADEDE_GetFont, &Parms);
	EXPECT_EQ(Parms.ReturnValue, nullptr);
}

TEST_F(GUIScriptCallsTest, AnyNonZeroWordReadsTrue)
{
	const struct
	{
		UBOOL Word;
		UBOOL True;
	} Words[] = {{0, 0}, {1, 1}, {0x80000000u, 1}, {2, 1}, {0xFFFFFFFFu, 1}};
	for (const auto& W : Words)
		EXPECT_EQ(appGUITrue(W.Word), W.True) << W.Word;
}
