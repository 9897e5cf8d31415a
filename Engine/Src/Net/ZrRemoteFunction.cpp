// Replicated function calls: the script machine asks the actor before it
// runs a function whether the call is absorbed here; a replicated call whose
// condition holds travels to the other side on the actor's channel instead.
//
// Wire form of one call (after the bunch header): the topmost function's
// NetIndex below the class cache's IndexLimit, then each parameter the
// package map can index, in declaration order: a bool as its bit; anything
// else as a bit "differs from zero" and, when set, the value.
#include "ZrActor.h"
#include "ZrActorChannel.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrNet.h"
#include "ZrNetParms.h"
#include "ZrStats.h"
#include <utility>

namespace
{
// The largest parameter block a frame's call may fill: the script machine
// hands native calls a scratch block of this size.
enum : INT
{
	MAX_REMOTE_PARMS_FROM_FRAME = 1024,
};

// Evaluates the call's arguments still in the caller's code into the block,
// once: the end-of-parameters token is left for the caller. False when the
// block would not hold them (nothing is evaluated).
UBOOL TakeCallParms(UFunction* Function, BYTE* Block, FFrame& Stack)
{
	const INT Size = Function->ParmsSize;
	if (Size > MAX_REMOTE_PARMS_FROM_FRAME)
		return 0;
	appMemzero(Block, Size);
	for (TFieldIterator<UProperty> It(Function); It && (It->PropertyFlags & (CPF_Parm | CPF_ReturnParm)) == CPF_Parm;
	     ++It)
		Stack.Step(Stack.Object, Block + It->Offset);
	return 1;
}

UBOOL IsZeroValue(UProperty* P, BYTE* Value)
{
	BYTE* Zero = New<BYTE>(GMem, P->ElementSize > 0 ? P->ElementSize : 1, 16);
	appMemzero(Zero, P->ElementSize > 0 ? P->ElementSize : 1);
	return P->Identical(Value, Zero);
}
} // namespace

void AActor::ProcessDemoRecFunction(UFunction* Function, void* Parms, FFrame* Stack)
{
	guard(AActor::ProcessDemoRecFunction);
	// 1.
	if (!(Function->FunctionFlags & FUNC_Net) || (Function->FunctionFlags & FUNC_Static) || bOneShotChannel)
		return;
	// 2.
	const UBOOL bClient = Level && Level->NetMode == NM_Client;
	if (bClient && Role == ROLE_Authority)
		return;
	// 3.
	Function = appTopFunction(Function);
	// 4.
	if (bClient)
		std::swap(Role, RemoteRole);
	bRepToDemo = 1;
	bRepToClientDemo = bClient ? 1 : 0;
	const UBOOL bSend = appEvaluateRepCondition(this, Function->GetOwnerClass(), Function->RepOffset);
	bRepToDemo = 0;
	bRepToClientDemo = 0;
	if (bClient)
		std::swap(Role, RemoteRole);
	bNetReceivedCall = 0;
	// 5.
	UNetDriver* Demo = XLevel ? XLevel->DemoRecDriver : nullptr;
	if (!bSend || !Demo || !Demo->ClientConnections.Num() || !Demo->ClientConnections(0))
		return;
	// 6. The arguments are evaluated here when they are still in the
	// caller's code; ProcessRemoteFunction has already taken them, so that
	// the ordinary send or the local call sees the same values.
	InternalProcessRemoteFunction(this, Demo->ClientConnections(0), Function, Parms, Stack, 1);
	unguard;
}

UBOOL AActor::ProcessRemoteFunction(UFunction* Function, void* Parms, FFrame* Stack)
{
	guard(AActor::ProcessRemoteFunction);
	// 1.
	if ((Function->FunctionFlags & FUNC_Static) || bDeleteMe)
		return 0;
	// 2.
	const UBOOL bAbsorb = Role <= ROLE_SimulatedProxy && !(Function->FunctionFlags & (FUNC_Simulated | FUNC_Native));
	// 3. Demo playback absorbs like a proxy; recording records the call
	// and goes on.
	if (XLevel && XLevel->DemoRecDriver)
	{
		if (XLevel->DemoRecDriver->ServerConnection)
			return bAbsorb;
		// Arguments with side effects run once: they are evaluated into the
		// block now, and the recording, the send and the local call (which
		// the script machine then runs from the block) all use it.
		if (Stack && (Function->FunctionFlags & FUNC_Net) && !(Function->FunctionFlags & FUNC_Static))
		{
			if (TakeCallParms(Function, static_cast<BYTE*>(Parms), *Stack))
				Stack = nullptr;
		}
		ProcessDemoRecFunction(Function, Parms, Stack);
	}
	// 4.
	if (!Level || Level->NetMode == NM_Standalone)
		return 0;
	// 5.
	if (!(Function->FunctionFlags & FUNC_Net))
		return bAbsorb;
	// 6.
	UNetConnection* ClientConnection = nullptr;
	if (Role == ROLE_Authority)
	{
		APlayerController* Top = GetTopPlayerController();
		ClientConnection = Top ? Cast<UNetConnection>(Top->Player) : nullptr;
		if (!ClientConnection)
			return bAbsorb;
	}
	// 7.
	Function = appTopFunction(Function);
	// 8.
	if (!appEvaluateRepCondition(this, Function->GetOwnerClass(), Function->RepOffset))
		return bAbsorb;
	// 9.
	const UBOOL bIsServer = Level->NetMode == NM_DedicatedServer || Level->NetMode == NM_ListenServer;
	UNetConnection* Connection =
	    bIsServer ? ClientConnection : (XLevel && XLevel->NetDriver ? XLevel->NetDriver->ServerConnection : nullptr);
	if (!Connection)
		return 1;
	// 10.
	if (!(Function->FunctionFlags & FUNC_NetReliable) && !Connection->IsNetReady(0))
		return 1;
	// 11.
	InternalProcessRemoteFunction(this, Connection, Function, Parms, Stack, bIsServer);
	return 1;
	unguard;
}

void InternalProcessRemoteFunction(AActor* Actor, UNetConnection* Connection, UFunction* Function, void* Parms,
                                   FFrame* Stack, UBOOL bIsServer)
{
	guard(InternalProcessRemoteFunction);
	// 1.
	GStats.AddDword(GEngineStats.STATS_Game_RPC, 1);
	// 2.
	UPackageMap* Map = Connection->PackageMap;
	FClassNetCache* ClassCache = Map ? Map->GetClassNetCache(Actor->GetClass()) : nullptr;
	FFieldNetCache* FieldCache = ClassCache ? ClassCache->GetFromField(Function) : nullptr;
	if (!FieldCache)
		return;
	// 3.
	UActorChannel** Found = Connection->ActorChannels.Find(Actor);
	UActorChannel* Channel = Found ? *Found : nullptr;
	if (!Channel)
	{
		if (!bIsServer)
			return;
		Channel = Cast<UActorChannel>(Connection->CreateChannel(CHTYPE_Actor, 1));
		if (!Channel)
			return;
		Channel->SetChannelActor(Actor);
	}
	// 4.
	if (Channel->OpenPacketId == INDEX_NONE)
	{
		if (!bIsServer)
			return;
		Channel->ReplicateActor();
		if (Channel->Closing || Channel->Actor != Actor)
			return;
	}
	FMemStackMark Mark(GMem);
	// 5.
	FOutBunch Bunch(Channel, 0);
	Bunch.WriteInt(DWORD(FieldCache->NetIndex), DWORD(ClassCache->GetMaxIndex()));
	// 6. Arguments still in the caller's code are evaluated into the block.
	BYTE* Block = static_cast<BYTE*>(Parms);
	const INT Size = Function->ParmsSize;
	if (Stack && !TakeCallParms(Function, Block, *Stack))
		return;
	// 7.
	appForEachNetParm(Function, Map, Block, Size,
	                  [&](UProperty* P, BYTE* Value)
	                  {
		                  if (!Cast<UBoolProperty>(P))
		                  {
			                  BYTE bSend = !IsZeroValue(P, Value);
			                  Bunch.WriteBit(bSend);
			                  if (!bSend)
				                  return;
		                  }
		                  P->NetSerializeItem(Bunch, Map, Value);
	                  });
	// 8.
	if (Function->FunctionFlags & FUNC_NetReliable)
		Bunch.bReliable = 1;
	// 9.
	if (Bunch.IsError())
		GLog->Logf(NAME_DevNetTraffic, TEXT("RPC bunch overflowed"));
	else if (Channel->Closing)
		GLog->Logf(NAME_DevNetTraffic, TEXT("RPC bunch on closing channel"));
	else
		Channel->SendBunch(&Bunch, Channel->CanMergeBunch(Bunch));
	unguard;
}

FLOAT AActor::GetNetPriority(FVector& /*ViewPos*/, FVector& /*ViewDir*/, AActor* /*Viewer*/, FLOAT Time, FLOAT /*Lag*/)
{
	FLOAT Priority = NetPriority * Time;
	if (bRelevantToAll)
		Priority *= NetUpdateRate * 0.1f < 1.f ? NetUpdateRate * 0.1f : 1.f;
	return Priority;
}
