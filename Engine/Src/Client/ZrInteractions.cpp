// The interaction master: input, ticks, drawing and messages offered to the
// global interactions and to each viewport's local ones, and its commands.
#include "Engine.h"

namespace
{
// The lists of the master's client's viewports, in viewport order.
template <typename TFunc>
void ForEachLocalList(UInteractionMaster* Master, TFunc&& Func)
{
	UClient* Client = Master->Client;
	if (!Client)
		return;
	// A copy: a handler may close a viewport.
	const TArray<UViewport*> Viewports = Client->Viewports;
	for (INT i = 0; i < Viewports.Num(); i++)
		if (Viewports(i))
			Func(Viewports(i)->LocalInteractions);
}

// The global interactions whose native hooks run with Flag set (null: any).
template <typename TFunc>
void ForEachNativeGlobal(UInteractionMaster* Master, UBOOL (*Wants)(UInteraction*), TFunc&& Func)
{
	// The live list: changes by earlier hooks are seen by later ones.
	for (INT i = 0; i < Master->GlobalInteractionList.Num(); i++)
	{
		UInteraction* I = Master->GlobalInteractionList(i);
		if (I && I->bUseNativeHooks && Wants(I))
			if (Func(I))
				return;
	}
}

UBOOL WantsInput(UInteraction* I)
{
	return I->bInputEnabled;
}
UBOOL WantsTick(UInteraction* I)
{
	return I->bTickEnabled;
}
UBOOL WantsRender(UInteraction* I)
{
	return I->bRenderEnabled;
}
UBOOL WantsAll(UInteraction*)
{
	return 1;
}

UBOOL ScriptKeyType(UInteractionMaster* M, const TArray<UInteraction*>& List, BYTE& Key, TCHAR Unicode)
{
	UInteractionMasterEvents::Process_KeyType_Parms Parms;
	Parms.InteractionArray = List;
	Parms.Key = Key;
	Parms.Unicode = FString::Printf(TEXT("%c"), Unicode);
	Parms.ReturnValue = 0;
	appSendActorEvent(M, ENGINE_Process_KeyType, &Parms, 0);
	Key = Parms.Key;
	return Parms.ReturnValue;
}

UBOOL ScriptKeyEvent(UInteractionMaster* M, const TArray<UInteraction*>& List, BYTE& Key, BYTE& Action, FLOAT Delta)
{
	UInteractionMasterEvents::Process_KeyEvent_Parms Parms;
	Parms.InteractionArray = List;
	Parms.Key = Key;
	Parms.Action = Action;
	Parms.Delta = Delta;
	Parms.ReturnValue = 0;
	appSendActorEvent(M, ENGINE_Process_KeyEvent, &Parms, 0);
	Key = Parms.Key;
	Action = Parms.Action;
	return Parms.ReturnValue;
}

void ScriptTick(UInteractionMaster* M, const TArray<UInteraction*>& List, FLOAT DeltaTime)
{
	UInteractionMasterEvents::Process_Tick_Parms Parms;
	Parms.InteractionArray = List;
	Parms.DeltaTime = DeltaTime;
	appSendActorEvent(M, ENGINE_Process_Tick, &Parms, 0);
}

void ScriptRender(UInteractionMaster* M, FName Event, const TArray<UInteraction*>& List, UCanvas* Canvas)
{
	UInteractionMasterEvents::Process_PreRender_Parms Parms;
	Parms.InteractionArray = List;
	Parms.Canvas = Canvas;
	appSendActorEvent(M, Event, &Parms, 0);
}

void ScriptMessage(UInteractionMaster* M, const FString& Msg, FLOAT MsgLife, const TArray<UInteraction*>& List)
{
	UInteractionMasterEvents::Process_Message_Parms Parms;
	Parms.Msg = Msg;
	Parms.MsgLife = MsgLife;
	Parms.InteractionArray = List;
	appSendActorEvent(M, ENGINE_Process_Message, &Parms, 0);
}
} // namespace

UBOOL UInteractionMaster::MasterProcessKeyType(INT InKey, TCHAR Unicode)
{
	guard(UInteractionMaster::MasterProcessKeyType);
	BYTE Key = BYTE(InKey);
	if (ScriptKeyType(this, GlobalInteractionList, Key, Unicode))
		return 1;
	UBOOL Consumed = 0;
	ForEachNativeGlobal(this, &WantsInput, [&](UInteraction* I) { return Consumed = I->NativeKeyType(Key, Unicode); });
	if (Consumed)
		return 1;
	ForEachLocalList(this, [&](const TArray<UInteraction*>& List) {
		if (!Consumed)
			Consumed = ScriptKeyType(this, List, Key, Unicode);
	});
	return Consumed;
	unguard;
}

UBOOL UInteractionMaster::MasterProcessKeyEvent(INT InKey, INT InAction, FLOAT Delta)
{
	guard(UInteractionMaster::MasterProcessKeyEvent);
	BYTE Key = BYTE(InKey);
	BYTE Action = BYTE(InAction);
	if (ScriptKeyEvent(this, GlobalInteractionList, Key, Action, Delta))
		return 1;
	UBOOL Consumed = 0;
	ForEachNativeGlobal(this, &WantsInput,
	                    [&](UInteraction* I) { return Consumed = I->NativeKeyEvent(Key, Action, Delta); });
	if (Consumed)
		return 1;
	ForEachLocalList(this, [&](const TArray<UInteraction*>& List) {
		if (!Consumed)
			Consumed = ScriptKeyEvent(this, List, Key, Action, Delta);
	});
	return Consumed;
	unguard;
}

void UInteractionMaster::MasterProcessTick(FLOAT DeltaTime)
{
	guard(UInteractionMaster::MasterProcessTick);
	ScriptTick(this, GlobalInteractionList, DeltaTime);
	ForEachNativeGlobal(this, &WantsTick, [&](UInteraction* I) {
		I->NativeTick(DeltaTime);
		return 0;
	});
	ForEachLocalList(this, [&](const TArray<UInteraction*>& List) { ScriptTick(this, List, DeltaTime); });
	unguard;
}

void UInteractionMaster::MasterProcessPreRender(UCanvas* Canvas)
{
	guard(UInteractionMaster::MasterProcessPreRender);
	ForEachLocalList(this, [&](const TArray<UInteraction*>& List) {
		ScriptRender(this, ENGINE_Process_PreRender, List, Canvas);
	});
	ForEachNativeGlobal(this, &WantsRender, [&](UInteraction* I) {
		I->NativePreRender(Canvas);
		return 0;
	});
	ScriptRender(this, ENGINE_Process_PreRender, GlobalInteractionList, Canvas);
	unguard;
}

void UInteractionMaster::MasterProcessPostRender(UCanvas* Canvas)
{
	guard(UInteractionMaster::MasterProcessPostRender);
	ForEachLocalList(this, [&](const TArray<UInteraction*>& List) {
		ScriptRender(this, ENGINE_Process_PostRender, List, Canvas);
	});
	ForEachNativeGlobal(this, &WantsRender, [&](UInteraction* I) {
		I->NativePostRender(Canvas);
		return 0;
	});
	ScriptRender(this, ENGINE_Process_PostRender, GlobalInteractionList, Canvas);
	unguard;
}

void UInteractionMaster::MasterProcessMessage(const FString& Msg, FLOAT MsgLife)
{
	guard(UInteractionMaster::MasterProcessMessage);
	ScriptMessage(this, Msg, MsgLife, GlobalInteractionList);
	ForEachLocalList(this, [&](const TArray<UInteraction*>& List) { ScriptMessage(this, Msg, MsgLife, List); });
	ForEachNativeGlobal(this, &WantsAll, [&](UInteraction* I) {
		I->NativeMessage(Msg, MsgLife);
		return 0;
	});
	unguard;
}

UBOOL UInteractionMaster::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UInteractionMaster::Exec);
	if (Client && Client->Viewports.Num() && Client->Viewports(0))
		return Client->Viewports(0)->Exec(Cmd, Ar);
	return 0;
	unguard;
}
