// The test game's player class, TestPlayerController: its timed and
// spot moves to the server, sent from its own PlayerTick, its travel
// events and its place in the level's controller list.
#include "TestGameWriting.h"

namespace ZrTestGame
{
namespace
{
// TestPlayerController's ServerTimedMove(DeltaTime): replicated, reliable,
// sent while Role < Authority. The server checks the claimed time with
// CheckSpeedHack and logs "move accepted" or "move refused", then sets
// LastMoveTime to the level's time; the first call also logs
// "ServerTimedMove Name=<GetDefaultURL("Name")>" and
// "ServerTimedMove GETPING=<ConsoleCommand("GETPING")>".
UFunction* AddServerTimedMove(FScriptClassBuilder& B)
{
	UClass* PC = APlayerController::StaticClass();
	UFunction* Check = FindField<UFunction>(PC, TEXT("CheckSpeedHack"));
	UFunction* DefaultURL = FindField<UFunction>(PC, TEXT("GetDefaultURL"));
	UFunction* Console = FindField<UFunction>(PC, TEXT("ConsoleCommand"));
	UProperty* LastMoveTime = FindField<UProperty>(PC, TEXT("LastMoveTime"));
	UProperty* LevelProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	UProperty* TimeSeconds = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("TimeSeconds"));
	if (!Check || !DefaultURL || !Console || !LastMoveTime || !LevelProp || !TimeSeconds)
	{
		B.SetError(TEXT("ServerTimedMove: a function or property is missing"));
		return nullptr;
	}
	UProperty* Seen = B.AddProperty(TEXT("bTimedMoveSeen"), FSkType::Bool());
	UFunction* F = B.AddFunction(TEXT("ServerTimedMove"), FUNC_Net | FUNC_NetReliable);
	UProperty* Delta = B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
	FScriptAssembler A;
	FSkLabel Seen1 = A.NewLabel(), Refused = A.NewLabel(), Moved = A.NewLabel();
	A.JumpIfNot(Seen1).Native(129).BoolVar(EX_InstanceVariable, Seen).EndParms();
	A.Token(EX_LetBool).BoolVar(EX_InstanceVariable, Seen).True();
	EmitLog(A, [&](FScriptAssembler& X)
	        {
		        X.Native(112).StringConst(TEXT("ServerTimedMove Name="));
		        X.FinalFunction(DefaultURL).StringConst(TEXT("Name")).EndParms().EndParms();
	        });
	EmitLog(A, [&](FScriptAssembler& X)
	        {
		        X.Native(112).StringConst(TEXT("ServerTimedMove GETPING="));
		        X.FinalFunction(Console).StringConst(TEXT("GETPING")).Nothing().EndParms().EndParms();
	        });
	A.Bind(Seen1);
	A.JumpIfNot(Refused).FinalFunction(Check).LocalVar(Delta).EndParms();
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("move accepted")); });
	A.Jump(Moved);
	A.Bind(Refused);
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("move refused")); });
	A.Bind(Moved);
	A.Token(EX_Let).InstanceVar(LastMoveTime);
	A.Token(EX_Context).InstanceVar(LevelProp).ContextMember(4).InstanceVar(TimeSeconds).EndSkip();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return B.HasError() ? nullptr : F;
}

// TestPlayerController's ServerMoveTo(Vector): replicated, reliable, sent
// while Role < Authority; the server logs "ServerMoveTo %s" and hands the
// spot to TakeSpot(Spot), which does nothing here (a game's controller
// class of its own moves its pawn there).
UBOOL AddServerMoveTo(FScriptClassBuilder& B)
{
	const FSkType Vector = FSkType::StructOf(FindObject<UStruct>(UObject::StaticClass(), TEXT("Vector")));
	UFunction* Take = B.AddFunction(TEXT("TakeSpot"));
	if (Take)
	{
		B.AddParm(Take, TEXT("Spot"), Vector);
		FScriptAssembler Nothing;
		Nothing.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Take, Nothing);
	}
	UFunction* F = AddLoggingCall(B, TEXT("ServerMoveTo"), FUNC_Net | FUNC_NetReliable, TEXT("ServerMoveTo "), Vector,
	                              CST_VectorToString, TEXT("TakeSpot"));
	UFunction* Timed = AddServerTimedMove(B);
	FScriptAssembler Conditions;
	const INT Less = EmitRoleCondition(Conditions, 150);
	Conditions.Token(EX_EndOfScript);
	B.SetCode(B.GetClass(), Conditions);
	if (F)
		B.SetRepOffset(F, Less);
	if (Timed)
		B.SetRepOffset(Timed, Less);
	return !B.HasError();
}

// TestPlayerController's PlayerTick (local players only): every half
// second of its own clock it calls ServerMoveTo(Location) (added after
// it, so the call goes by name).
UBOOL AddPlayerTickMoves(FScriptClassBuilder& B)
{
	UProperty* Clock = B.AddProperty(TEXT("MoveClock"), FSkType::Float());
	UProperty* Location = FindField<UProperty>(AActor::StaticClass(), TEXT("Location"));
	if (!Clock || !Location)
	{
		B.SetError(TEXT("PlayerTick: no Location"));
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("PlayerTick"));
	UProperty* Delta = B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
	FScriptAssembler A;
	A.Native(184).InstanceVar(Clock).LocalVar(Delta).EndParms();
	FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).Native(179).InstanceVar(Clock).FloatConst(0.5f).EndParms();
	A.Native(185).InstanceVar(Clock).FloatConst(0.5f).EndParms();
	A.VirtualFunction(FName(TEXT("ServerMoveTo"))).InstanceVar(Location).EndParms();
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
}
} // namespace

// The player class of TestGame's login (TestGameType.cpp): logs its
// travel events. It logs no options: they hold the password.
UClass* MakeTestPlayerController(const TCHAR* Pkg, FString& Error)
{
	FScriptClassBuilder B(Pkg, TEXT("TestPlayerController"), APlayerController::StaticClass());
	// A little slack against the loopback's jitter in the timed moves.
	B.SetDefaultFloat(TEXT("ClientTimeSlack"), 0.02f);
	AddPlayerTickMoves(B); // a failure is reported by appFinishScriptClass
	if (!AddLoggingEvents(B, TEXT("TestPlayerController"), nullptr,
	                      {{TEXT("TravelPreAccept"), nullptr, 0},
	                       {TEXT("TravelPostAccept"), nullptr, 0},
	                       {TEXT("PreClientTravel"), nullptr, 0},
	                       {TEXT("KickWarning"), nullptr, 0}}) ||
	    !appAddControllerListing(B, TEXT("TestPlayerController Destroyed"), Error) || !AddServerMoveTo(B) ||
	    !appAddSpawnHUD(B, Error) || !appFinishScriptClass(B, Error))
		return nullptr;
	return B.GetClass();
}
} // namespace ZrTestGame
