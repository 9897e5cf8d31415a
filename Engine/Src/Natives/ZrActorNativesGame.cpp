// The game info's natives (the network number, kill messages, the speech
// grammar) and the actors' force-feedback natives, which turn names and
// numbers into the form the force-feedback routines take.
#include "ZrActorNatives.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrLevel.h"
#include "ZrNet.h"

/*-----------------------------------------------------------------------------
    The game info.
-----------------------------------------------------------------------------*/

void AGameInfo::execGetNetworkNumber(FFrame& Stack, void* Result)
{
	P_FINISH;
	UNetDriver* Driver = XLevel ? XLevel->NetDriver : nullptr;
	*static_cast<FString*>(Result) = Driver ? Driver->LowLevelGetNetworkNumber() : FString();
}

FString appParseKillMessage(const FString& KillerName, const FString& VictimName, const FString& Template)
{
	guard(appParseKillMessage);
	FString Message = Template;
	// The victim's mark is sought in what the killer's name left, so a
	// "%o" inside that name comes first.
	const INT Killer = Message.InStr(TEXT("%k"));
	if (Killer >= 0)
		Message = Message.Left(Killer) + KillerName + Message.Right(Message.Len() - Killer - 2);
	const INT Victim = Message.InStr(TEXT("%o"));
	if (Victim >= 0)
		Message = Message.Left(Victim) + VictimName + Message.Right(Message.Len() - Victim - 2);
	return Message;
	unguard;
}

void AGameInfo::execParseKillMessage(FFrame& Stack, void* Result)
{
	P_GET_STR(KillerName);
	P_GET_STR(VictimName);
	P_GET_STR(Template);
	P_FINISH;
	*static_cast<FString*>(Result) = appParseKillMessage(KillerName, VictimName, Template);
}

void AGameInfo::execLoadSRGrammar(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(Grammar);
	P_FINISH;
	UEngine* Engine = XLevel ? XLevel->Engine : nullptr;
	UClient* Client = Engine ? Engine->Client : nullptr;
	if (Client && Client->Viewports.Num() && Client->Viewports(0))
		Client->Viewports(0)->LoadSRGrammar(0, Grammar);
}

/*-----------------------------------------------------------------------------
    Force feedback.
-----------------------------------------------------------------------------*/

namespace
{
// The name every effect goes by.
const TCHAR* const AllFeedbackEffects = TEXT("@#$%!");

// An effect name as the routines take it: the low byte of each character.
class FFeedbackName
{
public:
	explicit FFeedbackName(const FString& Name)
	{
		Bytes.AddZeroed(Name.Len() + 1);
		unixToANSI(Bytes.GetData(), *Name);
	}
	const ANSICHAR* operator*() const { return Bytes.GetData(); }

private:
	TArray<ANSICHAR> Bytes;
};

// A script value as the routines' fixed-point integer.
INT FeedbackValue(FLOAT Value)
{
	return appTrunc(Value * 10000.f);
}
} // namespace

void AActor::execPlayFeedbackEffect(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(EffectName);
	P_FINISH;
	const FFeedbackName Name(EffectName);
	PlayFeedbackEffect(*Name);
}

void AActor::execStopFeedbackEffect(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR_OPTX(EffectName, AllFeedbackEffects);
	P_FINISH;
	if (!EffectName.Len())
		return;
	if (appStricmp(*EffectName, AllFeedbackEffects) == 0)
	{
		StopFeedbackEffect(nullptr);
		return;
	}
	const FFeedbackName Name(EffectName);
	StopFeedbackEffect(*Name);
}

void AActor::execForceFeedbackSupported(FFrame& Stack, void* Result)
{
	P_GET_UBOOL_OPTX(bSwitchOn, 1);
	P_FINISH;
	if (bSwitchOn)
	{
		UEngine* Engine = nullptr;
		for (TObjectIterator<UEngine> It; It && !Engine; ++It)
			Engine = *It;
		UClient* Client = Engine ? Engine->Client : nullptr;
		void* Window =
		    Client && Client->Viewports.Num() && Client->Viewports(0) ? Client->Viewports(0)->GetWindow() : nullptr;
		// No application instance handle exists on this platform.
		InitForceFeedback(nullptr, Window);
	}
	else
		ExitForceFeedback();
	*static_cast<UBOOL*>(Result) = GForceFeedbackAvailable;
}

void AActor::execChangeSpringFeedbackEffect(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(EffectName);
	P_GET_FLOAT(Value1);
	P_GET_FLOAT(Value2);
	P_FINISH;
	const FFeedbackName Name(EffectName);
	ChangeSpringFeedbackEffect(*Name, FeedbackValue(Value1), FeedbackValue(Value2));
}

void AActor::execChangeBaseParamsFeedbackEffect(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(EffectName);
	FLOAT Values[3] = {-2.f, -2.f, -2.f};
	for (FLOAT& Value : Values)
		Stack.Step(Stack.Object, &Value);
	P_FINISH;
	const FFeedbackName Name(EffectName);
	// The third value keeps its bit pattern as an unsigned number.
	ChangeBaseParamsForceFeedback(*Name, FeedbackValue(Values[0]), FeedbackValue(Values[1]),
	                              static_cast<DWORD>(FeedbackValue(Values[2])));
}
