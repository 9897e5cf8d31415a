// The replicated test actor (appMakeNetActorClass): its replicated
// variables, pings and notes, and the owner timer of its fixture copies.
#include "TestGameWriting.h"

namespace
{
// The owner timer's statements (AddOwnerTimer).
void EmitOwnerTimerBody(FScriptAssembler& A, UProperty* Location, UProperty* Counter, UFunction* ClientPing,
                        UClass* OwnerClass, UProperty* Found)
{
	A.Native(267).Native(215).InstanceVar(Location).VectorConst(8.f, 0.f, 0.f).EndParms().EndParms();
	A.Native(163).InstanceVar(Counter).EndParms();
	const FSkLabel End = A.NewLabel();
	A.Iterator();
	A.Native(313).ObjectConst(OwnerClass).LocalVar(Found).EndParms();
	A.IteratorEnd(End);
	A.Native(272).LocalVar(Found).EndParms();
	A.FinalFunction(ClientPing).InstanceVar(Counter).EndParms();
	A.Token(EX_IteratorNext);
	A.Bind(End);
	A.Token(EX_IteratorPop);
}

// Every half second: Location steps 8 units along X, Counter rises, and
// every OwnerClass controller becomes the owner and gets ClientPing(Counter).
void AddOwnerTimer(FScriptClassBuilder& B, UProperty* Counter, UFunction* ClientPing, UClass* OwnerClass)
{
	B.SetDefaultFloat(TEXT("TimerInterval"), 0.5f);
	B.SetDefaultBool(TEXT("bTimerRepeats"), 1);
	UFunction* F = B.AddFunction(TEXT("Timer"));
	UProperty* Found = B.AddLocal(F, TEXT("Found"), FSkType::Object(OwnerClass));
	UProperty* Location = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	FScriptAssembler A;
	EmitOwnerTimerBody(A, Location, Counter, ClientPing, OwnerClass, Found);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
}
} // namespace

// A replicated test actor (see ContentBuilder.h).
UClass* appMakeNetActorClass(const TCHAR* Pkg, const TCHAR* Name, BYTE RemoteRole, UClass* OwnerClass, FString& Error)
{
	using namespace ZrTestGame;
	guard(appMakeNetActorClass);
	// Replicated to proxies of RemoteRole. Counter travels
	// while Role == Authority; PostNetReceive logs "Counter=%i"
	// (bNotifyNetReceive); ClientPing (reliable, simulated, while Role ==
	// Authority) logs "ClientPing %i"; ServerPing (reliable) and
	// ServerNote (unreliable), while Role < Authority, log "ServerPing %i"
	// and "ServerNote %i"; ServerSay(Text) logs "ServerSay %s". Slots[4]
	// and Label travel with Counter. Everything a proxy runs is simulated.
	// With OwnerClass, a Timer every half second moves the actor, raises
	// Counter and pings every controller of that class (its new owner).
	FScriptClassBuilder B(Pkg, Name, AActor::StaticClass());
	B.SetDefaultBool(TEXT("bSendMovement"), 1);
	UProperty* Counter = B.AddProperty(TEXT("Counter"), FSkType::Int());
	UProperty* Slots = B.AddProperty(TEXT("Slots"), FSkType::Int(), 0, 4);
	UProperty* Label = B.AddProperty(TEXT("Label"), FSkType::String());
	B.SetDefaultBool(TEXT("bNotifyNetReceive"), 1);
	B.SetDefaultByte(TEXT("RemoteRole"), RemoteRole);
	B.SetDefaultBool(TEXT("bRelevantToAll"), 1);
	UFunction* F = B.AddFunction(TEXT("PostNetReceive"), FUNC_Simulated);
	{
		FScriptAssembler A;
		EmitLog(A, [&](FScriptAssembler& X)
		        {
			        X.Native(112).StringConst(TEXT("Counter="));
			        X.Token(EX_PrimitiveCast).Byte(CST_IntToString).InstanceVar(Counter).EndParms();
		        });
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	const FSkType IntType = FSkType::Int();
	UFunction* Client = AddLoggingCall(B, TEXT("ClientPing"), FUNC_Net | FUNC_NetReliable | FUNC_Simulated,
	                                   TEXT("ClientPing "), IntType, CST_IntToString);
	UFunction* Server = AddLoggingCall(B, TEXT("ServerPing"), FUNC_Net | FUNC_NetReliable, TEXT("ServerPing "),
	                                   IntType, CST_IntToString);
	UFunction* Note =
	    AddLoggingCall(B, TEXT("ServerNote"), FUNC_Net, TEXT("ServerNote "), IntType, CST_IntToString);
	UFunction* Say = B.AddFunction(TEXT("ServerSay"), FUNC_Net | FUNC_NetReliable);
	{
		UProperty* Text = B.AddParm(Say, TEXT("Text"), FSkType::String());
		FScriptAssembler A;
		EmitLog(A, [&](FScriptAssembler& X) { X.Native(112).StringConst(TEXT("ServerSay ")).LocalVar(Text).EndParms(); });
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Say, A);
	}
	for (const TCHAR* Event : {TEXT("PostNetBeginPlay"), TEXT("TornOff")})
	{
		UFunction* E = B.AddFunction(Event, FUNC_Simulated);
		FScriptAssembler A;
		const FString Text = FString::Printf(TEXT("%s %s"), Name, Event);
		EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(*Text); });
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(E, A);
	}
	if (OwnerClass)
		AddOwnerTimer(B, Counter, Client, OwnerClass);
	FScriptAssembler Conditions;
	const INT Equal = EmitRoleCondition(Conditions, 154);
	const INT Less = EmitRoleCondition(Conditions, 150);
	Conditions.Token(EX_EndOfScript);
	B.SetCode(B.GetClass(), Conditions);
	B.SetRepOffset(Counter, Equal);
	B.SetRepOffset(Slots, Equal);
	B.SetRepOffset(Label, Equal);
	B.SetRepOffset(Say, Less);
	B.SetRepOffset(Client, Equal);
	B.SetRepOffset(Server, Less);
	B.SetRepOffset(Note, Less);
	if (!appFinishScriptClass(B, Error))
		return nullptr;
	return B.GetClass();
	unguard;
}
