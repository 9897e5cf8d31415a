// The test game and the sample maps: the package "TestGame"
// (System/TestGame.q), whose small script classes log what the engine does
// to them, and the maps Entry, TestMap and BoxRoom (Maps/*.krv), built from
// the BSP kit's room. Every class is one block of MakeTestClasses; a new
// test class is a new block.
#include "BspKit.h"
#include "ContentBuilder.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

#include <initializer_list>

namespace
{
// One logged event: its name, the class of its one object parameter (none
// for no parameter) and whether it returns the object's bAnswer.
struct FTestEvent
{
	const TCHAR* Name;
	UClass* ParmClass;
	UBOOL ReturnsAnswer;
};

// Log(Text, 'ScriptLog') as a statement; Body writes the text expression.
template <class F> void EmitLog(FScriptAssembler& A, F Body)
{
	A.Native(231);
	Body(A);
	A.NameConst(FName(TEXT("ScriptLog"))).EndParms();
}

// The class Name of the package B builds into; null when not made yet.
UClass* TestClassOf(FScriptClassBuilder& B, const TCHAR* Name)
{
	return B.GetPackage() ? FindObject<UClass>(B.GetPackage(), Name) : nullptr;
}

// Adds the events; each logs "<Tag> <Event>" under ScriptLog. Extra, when
// given, writes statements after the log line of the event it names.
typedef void (*FExtraCode)(FScriptClassBuilder& B, const TCHAR* Event, FScriptAssembler& A);
UBOOL AddLoggingEvents(FScriptClassBuilder& B, const TCHAR* Tag, UProperty* Answer, const FTestEvent* Events,
                       INT NumEvents, FExtraCode Extra = nullptr)
{
	for (INT i = 0; i < NumEvents; i++)
	{
		const FTestEvent& E = Events[i];
		UFunction* F = B.AddFunction(E.Name);
		if (E.ParmClass)
			B.AddParm(F, TEXT("Other"), FSkType::Object(E.ParmClass));
		if (E.ReturnsAnswer)
			B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		const FString Text = FString::Printf(TEXT("%s %s"), Tag, E.Name);
		EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(*Text); });
		if (Extra)
			Extra(B, E.Name, A);
		if (E.ReturnsAnswer && Answer)
			A.Token(EX_Return).BoolVar(EX_InstanceVariable, Answer);
		else
			A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	return !B.HasError();
}

UBOOL AddLoggingEvents(FScriptClassBuilder& B, const TCHAR* Tag, UProperty* Answer,
                       std::initializer_list<FTestEvent> Events)
{
	return AddLoggingEvents(B, Tag, Answer, Events.begin(), INT(Events.size()));
}

// The five start-up events an actor gets from map loading.
const FTestEvent GStartupEvents[] = {{TEXT("PreBeginPlay"), nullptr, 0},
                                     {TEXT("BeginPlay"), nullptr, 0},
                                     {TEXT("PostBeginPlay"), nullptr, 0},
                                     {TEXT("PostNetBeginPlay"), nullptr, 0},
                                     {TEXT("SetInitialState"), nullptr, 0}};

// Adds TickCount and a Tick event that counts in it.
UBOOL AddTickCounter(FScriptClassBuilder& B)
{
	UProperty* Count = B.AddProperty(TEXT("TickCount"), FSkType::Int());
	UFunction* F = B.AddFunction(TEXT("Tick"));
	B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
	FScriptAssembler A;
	A.Native(163).InstanceVar(Count).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
}

// A replication condition comparing the actor's Role with Authority (4):
// Native is 154 (==) or 150 (<). Returns the condition's offset.
INT EmitRoleCondition(FScriptAssembler& A, INT Native)
{
	const INT Offset = A.GetCode().Num();
	UProperty* Role = FindField<UProperty>(AActor::StaticClass(), TEXT("Role"));
	A.Native(Native).Token(EX_PrimitiveCast).Byte(CST_ByteToInt).InstanceVar(Role).IntConst(4).EndParms();
	return Offset;
}

// A function that logs "<Text><its one parameter as text>"; with Then, it
// next calls the function of that name (found at the call, so a subclass's
// own) with the parameter.
UFunction* AddLoggingCall(FScriptClassBuilder& B, const TCHAR* Name, DWORD Flags, const TCHAR* Text,
                          const FSkType& Type, BYTE Cast, const TCHAR* Then = nullptr)
{
	UFunction* F = B.AddFunction(Name, Flags);
	UProperty* Parm = B.AddParm(F, TEXT("Value"), Type);
	FScriptAssembler A;
	EmitLog(A, [&](FScriptAssembler& X)
	        { X.Native(112).StringConst(Text).Token(EX_PrimitiveCast).Byte(Cast).LocalVar(Parm).EndParms(); });
	if (Then)
		A.VirtualFunction(FName(Then)).LocalVar(Parm).EndParms();
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return F;
}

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

// The login of TestGame: TestPlayerController (logs its travel events) and
// TestGame's PreLogin (refuses a client without the configured game
// password), Login (spawns a TestPlayerController), PostLogin and
// AcceptInventory. None of them logs the options: they hold the password.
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

void EmitVoiceSeat(FScriptClassBuilder& B, FScriptAssembler& A, UProperty* Other);

// TestGame's PostLogin logs; with TestIdleKickTime (config) above 0 it
// also makes the game's IdleKickTime that value and gives the new player
// what the idle kick looks at: a replication info, bJoinedPlayer and its
// last activity now (idle time counts from the join). KickIdler only logs.
UBOOL MakeVoiceTestClasses(const TCHAR* Pkg, FString& Error);

UBOOL AddIdleKick(FScriptClassBuilder& B)
{
	guard(AddIdleKick);
	UProperty* KickAfter = B.AddProperty(TEXT("TestIdleKickTime"), FSkType::Float(), CPF_Config);
	UProperty* IdleKickTime = FindField<UProperty>(AGameInfo::StaticClass(), TEXT("IdleKickTime"));
	UProperty* PRI = FindField<UProperty>(AController::StaticClass(), TEXT("PlayerReplicationInfo"));
	UProperty* Joined = FindField<UProperty>(APlayerController::StaticClass(), TEXT("bJoinedPlayer"));
	UProperty* LastActivity = FindField<UProperty>(APlayerController::StaticClass(), TEXT("LastActivityTime"));
	UProperty* LevelProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	UProperty* TimeSeconds = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("TimeSeconds"));
	if (!KickAfter || !IdleKickTime || !PRI || !Joined || !LastActivity || !LevelProp || !TimeSeconds)
	{
		B.SetError(TEXT("the idle kick's properties are missing"));
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("PostLogin"));
	UProperty* Other = B.AddParm(F, TEXT("Other"), FSkType::Object(APlayerController::StaticClass()));
	const BYTE PtrSize = BYTE(sizeof(void*));
	FScriptAssembler A;
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestGame PostLogin")); });
	FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).Native(177).InstanceVar(KickAfter).FloatConst(0.f).EndParms();
	A.Token(EX_Let).InstanceVar(IdleKickTime).InstanceVar(KickAfter);
	A.Token(EX_Let).Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(PRI).EndSkip();
	A.Native(278).ObjectConst(APlayerReplicationInfo::StaticClass()).LocalVar(Other).Nothing().Nothing().Nothing();
	A.EndParms();
	A.Token(EX_LetBool).Token(EX_Context).LocalVar(Other).ContextMember(4);
	A.BoolVar(EX_InstanceVariable, Joined).EndSkip().True();
	A.Token(EX_Let).Token(EX_Context).LocalVar(Other).ContextMember(4).InstanceVar(LastActivity).EndSkip();
	A.Token(EX_Context).InstanceVar(LevelProp).ContextMember(4).InstanceVar(TimeSeconds).EndSkip();
	A.Bind(Done);
	EmitVoiceSeat(B, A, Other);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
	unguard;
}

// Voice chat of the test game: TestVoiceRoom (RoomIndex 0, IsMember
// true), TestProximityRoom (RoomIndex -1, heard by proximity),
// TestChatManager (AcceptVoice refuses a talker named "Muted") and
// TestVoicePlayerInfo, the seated player's replication info, sent to the
// player's own client (a talking client needs its own player id; only its
// owner, so that a swarm of talkers makes one channel each).
UBOOL MakeVoiceTestClasses(const TCHAR* Pkg, FString& Error)
{
	guard(MakeVoiceTestClasses);
	const DWORD Event = 0x00000800;
	UClass* PRIClass = APlayerReplicationInfo::StaticClass();
	{
		FScriptClassBuilder B(Pkg, TEXT("TestVoicePlayerInfo"), PRIClass);
		B.SetDefaultByte(TEXT("RemoteRole"), ROLE_SimulatedProxy);
		B.SetDefaultBool(TEXT("bOwnerOnlyRelevant"), 1);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	for (INT Proximity = 0; Proximity < 2; Proximity++)
	{
		FScriptClassBuilder B(Pkg, Proximity ? TEXT("TestProximityRoom") : TEXT("TestVoiceRoom"),
		                      AVoiceChatRoom::StaticClass());
		B.SetDefaultInt(TEXT("RoomIndex"), Proximity ? -1 : 0);
		UFunction* F = B.AddFunction(TEXT("IsMember"), Event);
		B.AddParm(F, TEXT("PRI"), FSkType::Object(PRIClass));
		B.AddParm(F, TEXT("bNoCascade"), FSkType::Bool());
		B.AddReturn(F, FSkType::Bool());
		FScriptAssembler A;
		A.Token(EX_Return).True().Token(EX_EndOfScript);
		B.SetCode(F, A);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	UProperty* PlayerName = FindField<UProperty>(PRIClass, TEXT("PlayerName"));
	if (!PlayerName)
	{
		Error = TEXT("TestChatManager: no PlayerName");
		return 0;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestChatManager"), APlayerChatManager::StaticClass());
	UFunction* F = B.AddFunction(TEXT("AcceptVoice"), Event);
	UProperty* Sender = B.AddParm(F, TEXT("Sender"), FSkType::Object(PRIClass));
	B.AddReturn(F, FSkType::Bool());
	FScriptAssembler A;
	FSkLabel Refuse = A.NewLabel();
	// if (Sender != None && Sender.PlayerName == "Muted") return false;
	A.JumpIfNot(Refuse).Native(119).LocalVar(Sender).NoObject().EndParms();
	A.JumpIfNot(Refuse).Native(122).Token(EX_Context).LocalVar(Sender).ContextMember(BYTE(sizeof(FString)));
	A.InstanceVar(PlayerName).EndSkip().StringConst(TEXT("Muted")).EndParms();
	A.Token(EX_Return).False();
	A.Bind(Refuse);
	A.Token(EX_Return).True().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
	unguard;
}

// With [TestGame.TestGame] bTestVoice, PostLogin seats the new player for
// voice chat: the game's voice replication info (spawned once), a player
// id, the room TestVoiceRoom (spawned once) and a TestChatManager.
void EmitVoiceSeat(FScriptClassBuilder& B, FScriptAssembler& A, UProperty* Other)
{
	guard(EmitVoiceSeat);
	UProperty* TestVoice = B.AddProperty(TEXT("bTestVoice"), FSkType::Bool(), CPF_Config);
	UProperty* Room = B.AddProperty(TEXT("TestRoom"), FSkType::Object(AVoiceChatRoom::StaticClass()));
	UProperty* Voice = B.AddProperty(TEXT("TestVoiceInfo"), FSkType::Object(AVoiceChatReplicationInfo::StaticClass()));
	UProperty* NextID = B.AddProperty(TEXT("TestVoiceNextID"), FSkType::Int());
	UClass* RoomClass = TestClassOf(B, TEXT("TestVoiceRoom"));
	UClass* ManagerClass = TestClassOf(B, TEXT("TestChatManager"));
	UClass* InfoClass = TestClassOf(B, TEXT("TestVoicePlayerInfo"));
	UProperty* PRI = FindField<UProperty>(AController::StaticClass(), TEXT("PlayerReplicationInfo"));
	UProperty* PlayerID = FindField<UProperty>(APlayerReplicationInfo::StaticClass(), TEXT("PlayerID"));
	UProperty* ActiveRoom = FindField<UProperty>(APlayerController::StaticClass(), TEXT("ActiveRoom"));
	UProperty* ChatManager = FindField<UProperty>(APlayerController::StaticClass(), TEXT("ChatManager"));
	UProperty* PCVoice = FindField<UProperty>(APlayerController::StaticClass(), TEXT("VoiceReplicationInfo"));
	UProperty* GameReplication = FindField<UProperty>(AGameInfo::StaticClass(), TEXT("GameReplicationInfo"));
	UProperty* GRIVoice = FindField<UProperty>(AGameReplicationInfo::StaticClass(), TEXT("VoiceReplicationInfo"));
	if (!RoomClass || !ManagerClass || !InfoClass || !PRI || !PlayerID || !ActiveRoom || !ChatManager || !PCVoice)
	{
		B.SetError(TEXT("TestGame voice: a class or property is missing"));
		return;
	}
	const BYTE PtrSize = BYTE(sizeof(void*));
	FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).BoolVar(EX_InstanceVariable, TestVoice);
	// if (TestVoiceInfo == None) TestVoiceInfo = Spawn(class'VoiceChatReplicationInfo');
	FSkLabel HaveVoice = A.NewLabel();
	A.JumpIfNot(HaveVoice).Native(114).InstanceVar(Voice).NoObject().EndParms();
	A.Token(EX_Let).InstanceVar(Voice).Native(278).ObjectConst(AVoiceChatReplicationInfo::StaticClass());
	A.Nothing().Nothing().Nothing().Nothing().EndParms();
	if (GameReplication && GRIVoice)
	{
		// if (GameReplicationInfo != None) GameReplicationInfo.VoiceReplicationInfo = TestVoiceInfo;
		FSkLabel NoGRI = A.NewLabel();
		A.JumpIfNot(NoGRI).Native(119).InstanceVar(GameReplication).NoObject().EndParms();
		A.Token(EX_Let).Token(EX_Context).InstanceVar(GameReplication).ContextMember(PtrSize).InstanceVar(GRIVoice);
		A.EndSkip().InstanceVar(Voice);
		A.Bind(NoGRI);
	}
	A.Bind(HaveVoice);
	// if (TestRoom == None) TestRoom = Spawn(class'TestVoiceRoom');
	FSkLabel HaveRoom = A.NewLabel();
	A.JumpIfNot(HaveRoom).Native(114).InstanceVar(Room).NoObject().EndParms();
	A.Token(EX_Let).InstanceVar(Room).Native(278).ObjectConst(RoomClass);
	A.Nothing().Nothing().Nothing().Nothing().EndParms();
	A.Bind(HaveRoom);
	// if (Other.PlayerReplicationInfo == None) Other.PlayerReplicationInfo = Spawn(class'TestVoicePlayerInfo', Other);
	FSkLabel HavePRI = A.NewLabel();
	A.JumpIfNot(HavePRI).Native(114).Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(PRI);
	A.EndSkip().NoObject().EndParms();
	A.Token(EX_Let).Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(PRI).EndSkip();
	A.Native(278).ObjectConst(InfoClass).LocalVar(Other).Nothing().Nothing().Nothing();
	A.EndParms();
	A.Bind(HavePRI);
	// Other.PlayerReplicationInfo.PlayerID = ++TestVoiceNextID;
	A.Token(EX_Let).Token(EX_Context).Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(PRI);
	A.EndSkip().ContextMember(4).InstanceVar(PlayerID).EndSkip();
	A.Native(163).InstanceVar(NextID).EndParms();
	// Other.ActiveRoom = TestRoom; Other.VoiceReplicationInfo = TestVoiceInfo;
	A.Token(EX_Let).Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(ActiveRoom).EndSkip();
	A.InstanceVar(Room);
	A.Token(EX_Let).Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(PCVoice).EndSkip();
	A.InstanceVar(Voice);
	// Other.ChatManager = Spawn(class'TestChatManager', Other);
	A.Token(EX_Let).Token(EX_Context).LocalVar(Other).ContextMember(PtrSize).InstanceVar(ChatManager).EndSkip();
	A.Native(278).ObjectConst(ManagerClass).LocalVar(Other).Nothing().Nothing().Nothing().EndParms();
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestGame seated a talker")); });
	A.Bind(Done);
	unguard;
}

// KickIdler's end: Other.Destroy(). For a remote player the level closes
// the player's connection instead, and the controller goes with it.
void EmitKickDestroy(FScriptClassBuilder& B, const TCHAR* Event, FScriptAssembler& A)
{
	UFunction* F = FindObject<UFunction>(B.GetClass(), Event);
	UProperty* Other = F ? FindObject<UProperty>(F, TEXT("Other")) : nullptr;
	if (!Other)
	{
		B.SetError(TEXT("KickIdler has no parameter"));
		return;
	}
	A.Token(EX_Context).LocalVar(Other).ContextMember(4).Native(279).EndParms().EndSkip();
}

// TestGame's TestTravelKit(PC, Options): gives the player a replication
// info named by the options' "Name=" ("Player" without one), a TestPawn
// and, in the pawn's inventory, a TestInventory.
UFunction* AddTravelKit(FScriptClassBuilder& B)
{
	guard(AddTravelKit);
	UClass* PawnClass = TestClassOf(B, TEXT("TestPawn"));
	UClass* ItemClass = TestClassOf(B, TEXT("TestInventory"));
	UProperty* PRI = FindField<UProperty>(AController::StaticClass(), TEXT("PlayerReplicationInfo"));
	UProperty* PawnProp = FindField<UProperty>(AController::StaticClass(), TEXT("Pawn"));
	UProperty* Inventory = FindField<UProperty>(AActor::StaticClass(), TEXT("Inventory"));
	UProperty* PlayerName = FindField<UProperty>(APlayerReplicationInfo::StaticClass(), TEXT("PlayerName"));
	if (!PawnClass || !ItemClass || !PRI || !PawnProp || !Inventory || !PlayerName)
	{
		B.SetError(TEXT("TestTravelKit: a class or property is missing"));
		return nullptr;
	}
	UFunction* F = B.AddFunction(TEXT("TestTravelKit"));
	UProperty* PC = B.AddParm(F, TEXT("PC"), FSkType::Object(APlayerController::StaticClass()));
	UProperty* Options = B.AddParm(F, TEXT("Options"), FSkType::String());
	UProperty* Rest = B.AddLocal(F, TEXT("Rest"), FSkType::String());
	UProperty* At = B.AddLocal(F, TEXT("At"), FSkType::Int());
	UProperty* NewPawn = B.AddLocal(F, TEXT("NewPawn"), FSkType::Object(APawn::StaticClass()));
	const BYTE PtrSize = BYTE(sizeof(void*));
	const BYTE StrSize = BYTE(sizeof(FString));
	FScriptAssembler A;
	// PC.PlayerReplicationInfo = Spawn(class'PlayerReplicationInfo', PC);
	A.Token(EX_Let).Token(EX_Context).LocalVar(PC).ContextMember(PtrSize).InstanceVar(PRI).EndSkip();
	A.Native(278).ObjectConst(APlayerReplicationInfo::StaticClass()).LocalVar(PC).Nothing().Nothing().Nothing();
	A.EndParms();
	// Rest = "Player"; At = InStr(Options, "Name=");
	A.Token(EX_Let).LocalVar(Rest).StringConst(TEXT("Player"));
	A.Token(EX_Let).LocalVar(At).Native(126).LocalVar(Options).StringConst(TEXT("Name=")).EndParms();
	FSkLabel Named = A.NewLabel();
	// if (!(At < 0)) { Rest = Mid(Options, At + 5); At = InStr(Rest, "?");
	//                  if (!(At < 0)) Rest = Left(Rest, At); }
	A.JumpIfNot(Named).Native(129).Native(150).LocalVar(At).IntZero().EndParms().EndParms();
	A.Token(EX_Let).LocalVar(Rest).Native(127).LocalVar(Options).Native(146).LocalVar(At).IntConst(5).EndParms();
	A.Nothing().EndParms();
	A.Token(EX_Let).LocalVar(At).Native(126).LocalVar(Rest).StringConst(TEXT("?")).EndParms();
	A.JumpIfNot(Named).Native(129).Native(150).LocalVar(At).IntZero().EndParms().EndParms();
	A.Token(EX_Let).LocalVar(Rest).Native(128).LocalVar(Rest).LocalVar(At).EndParms();
	A.Bind(Named);
	// PC.PlayerReplicationInfo.PlayerName = Rest;
	A.Token(EX_Let).Token(EX_Context).Token(EX_Context).LocalVar(PC).ContextMember(PtrSize).InstanceVar(PRI).EndSkip();
	A.ContextMember(StrSize).InstanceVar(PlayerName).EndSkip().LocalVar(Rest);
	// NewPawn = Spawn(class'TestPawn', PC); PC.Pawn = NewPawn;
	A.Token(EX_Let).LocalVar(NewPawn).Native(278).ObjectConst(PawnClass).LocalVar(PC).Nothing().Nothing().Nothing();
	A.EndParms();
	A.Token(EX_Let).Token(EX_Context).LocalVar(PC).ContextMember(PtrSize).InstanceVar(PawnProp).EndSkip();
	A.LocalVar(NewPawn);
	// if (NewPawn != None) NewPawn.Inventory = Spawn(class'TestInventory', NewPawn);
	FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).Native(119).LocalVar(NewPawn).NoObject().EndParms();
	A.Token(EX_Let).Token(EX_Context).LocalVar(NewPawn).ContextMember(PtrSize).InstanceVar(Inventory).EndSkip();
	A.Native(278).ObjectConst(ItemClass).LocalVar(NewPawn).Nothing().Nothing().Nothing().EndParms();
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return B.HasError() ? nullptr : F;
	unguard;
}

// TestGame's Tick: with bTestTravel, a server travel takes the players'
// items along (SERVERTRAVEL asks for none).
UBOOL AddTravelItemsTick(FScriptClassBuilder& B, UProperty* TestTravel)
{
	UProperty* LevelProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	UProperty* TravelURL = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("ServerTravelURL"));
	UProperty* TravelItems = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("bServerTravelItems"));
	if (!LevelProp || !TravelURL || !TravelItems)
	{
		B.SetError(TEXT("TestGame Tick: no server travel fields"));
		return 0;
	}
	UFunction* F = B.AddFunction(TEXT("Tick"));
	B.AddParm(F, TEXT("DeltaTime"), FSkType::Float());
	FScriptAssembler A;
	FSkLabel Done = A.NewLabel();
	A.JumpIfNot(Done).BoolVar(EX_InstanceVariable, TestTravel);
	A.JumpIfNot(Done).Native(123).Token(EX_Context).InstanceVar(LevelProp).ContextMember(BYTE(sizeof(FString)));
	A.InstanceVar(TravelURL).EndSkip().StringConst(TEXT("")).EndParms();
	A.Token(EX_LetBool).Token(EX_Context).InstanceVar(LevelProp).ContextMember(4);
	A.BoolVar(EX_InstanceVariable, TravelItems).EndSkip().True();
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
}

UBOOL AddLoginFunctions(FScriptClassBuilder& B, UClass* PCClass)
{
	guard(AddLoginFunctions);
	UProperty* GamePassword = B.AddProperty(TEXT("GamePassword"), FSkType::String(), CPF_Config);
	// [TestGame.TestGame] bTestTravel: each player gets the travel kit.
	UProperty* TestTravel = B.AddProperty(TEXT("bTestTravel"), FSkType::Bool(), CPF_Config);
	UFunction* TravelKit = AddTravelKit(B);
	if (!TravelKit || !AddTravelItemsTick(B, TestTravel))
		return 0;
	{
		// PreLogin(Options, Address, PlayerID, out Error, out FailCode)
		UFunction* F = B.AddFunction(TEXT("PreLogin"));
		UProperty* Options = B.AddParm(F, TEXT("Options"), FSkType::String());
		UProperty* Address = B.AddParm(F, TEXT("Address"), FSkType::String());
		B.AddParm(F, TEXT("PlayerID"), FSkType::String());
		UProperty* Err = B.AddParm(F, TEXT("Error"), FSkType::String(), SK_CPF_OutParm);
		UProperty* FailCode = B.AddParm(F, TEXT("FailCode"), FSkType::String(), SK_CPF_OutParm);
		FScriptAssembler A;
		EmitLog(A, [&](FScriptAssembler& X) { X.Native(112).StringConst(TEXT("TestGame PreLogin ")).LocalVar(Address).EndParms(); });
		FSkLabel Done = A.NewLabel();
		// if (GamePassword != "" && InStr(Caps(Options $ "?"), Caps("?Password=" $ GamePassword $ "?")) < 0)
		A.JumpIfNot(Done).Native(123).InstanceVar(GamePassword).StringConst(TEXT("")).EndParms();
		A.JumpIfNot(Done).Native(150).Native(126);
		A.Native(235).Native(112).LocalVar(Options).StringConst(TEXT("?")).EndParms().EndParms();
		A.Native(235).Native(112).Native(112).StringConst(TEXT("?Password=")).InstanceVar(GamePassword).EndParms();
		A.StringConst(TEXT("?")).EndParms().EndParms();
		A.EndParms().IntZero().EndParms();
		A.Token(EX_Let).LocalVar(Err).StringConst(TEXT("Wrong game password"));
		A.Token(EX_Let).LocalVar(FailCode).StringConst(TEXT("WRONGPW"));
		EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestGame PreLogin refused")); });
		A.Bind(Done);
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	if (!appAddSpawnLogin(B, PCClass, TEXT("TestGame"), TestTravel, TravelKit))
		return 0;
	static const FTestEvent KickEvents[] = {{TEXT("KickIdler"), APlayerController::StaticClass(), 0}};
	return AddIdleKick(B) &&
	       AddLoggingEvents(B, TEXT("TestGame"), nullptr, {{TEXT("AcceptInventory"), APawn::StaticClass(), 0}}) &&
	       AddLoggingEvents(B, TEXT("TestGame"), nullptr, KickEvents, 1, &EmitKickDestroy);
	unguard;
}

void EmitOwnerTimerBody(FScriptAssembler& A, UProperty* Location, UProperty* Counter, UFunction* ClientPing,
                        UClass* OwnerClass, UProperty* Found);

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

// The timer's statements.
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
} // namespace

// A replicated test actor (see ContentBuilder.h).
UClass* appMakeNetActorClass(const TCHAR* Pkg, const TCHAR* Name, BYTE RemoteRole, UClass* OwnerClass, FString& Error)
{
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

namespace
{
// TestWeaponFire: a fire mode whose shots, holds and timer log; it fires
// every 0.25 s while held. TestWeapon: a weapon with two such modes (given
// by whoever arms it) whose fire requests log with their mode.
// TestSightTrigger: enabled, looks 2000 units within a 0.7 cosine of the
// view, logs "TestSightTrigger PlayerSeesMe".
UBOOL MakeWeaponClasses(const TCHAR* Pkg, FString& Error)
{
	guard(MakeWeaponClasses);
	{
		FScriptClassBuilder B(Pkg, TEXT("TestWeaponFire"), UWeaponFire::StaticClass());
		B.SetDefaultFloat(TEXT("ModeTimerInterval"), 0.25f);
		if (!AddLoggingEvents(B, TEXT("TestWeaponFire"), nullptr,
		                      {{TEXT("ModeDoFire"), nullptr, 0}, {TEXT("ModeHoldFire"), nullptr, 0}, {TEXT("Timer"), nullptr, 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		FScriptClassBuilder B(Pkg, TEXT("TestWeapon"), AWeapon::StaticClass());
		B.SetDefaultString(TEXT("ItemName"), TEXT("Test Weapon"));
		B.SetDefaultString(TEXT("Description"), TEXT("A weapon of the test game"));
		const struct
		{
			const TCHAR* Name;
			UBOOL bByte;
		} Requests[] = {{TEXT("ServerStartFire"), 1},
		                {TEXT("StopFire"), 0},
		                {TEXT("ClientStartFire"), 0},
		                {TEXT("ClientStopFire"), 0}};
		for (const auto& R : Requests)
			AddLoggingCall(B, R.Name, 0, *FString::Printf(TEXT("TestWeapon %s "), R.Name),
			               R.bByte ? FSkType::Byte() : FSkType::Int(), R.bByte ? CST_ByteToString : CST_IntToString);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		FScriptClassBuilder B(Pkg, TEXT("TestSightTrigger"), ALineOfSightTrigger::StaticClass());
		B.SetDefaultBool(TEXT("bSightCheckEnabled"), 1);
		B.SetDefaultFloat(TEXT("SightDistance"), 2000.f);
		B.SetDefaultFloat(TEXT("MinViewDot"), 0.7f);
		if (!AddLoggingEvents(B, TEXT("TestSightTrigger"), nullptr,
		                      {{TEXT("PlayerSeesMe"), APlayerController::StaticClass(), 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	return 1;
	unguard;
}

// TestRecord: a data object with an int Score. TestSaver: a server actor
// whose PostBeginPlay, by its SaveMode (config), creates the record "Best"
// of the data package "Fixture" with Score 7 and saves the package (1) or
// loads the record (2), and logs what it did.
UBOOL MakeDataObjectClasses(const TCHAR* Pkg, FString& Error)
{
	guard(MakeDataObjectClasses);
	UClass* Record = nullptr;
	{
		FScriptClassBuilder B(Pkg, TEXT("TestRecord"), UObject::StaticClass());
		B.AddProperty(TEXT("Score"), FSkType::Int());
		if (!appFinishScriptClass(B, Error))
			return 0;
		Record = B.GetClass();
	}
	UProperty* Score = FindField<UProperty>(Record, TEXT("Score"));
	UProperty* LevelProp = FindField<UProperty>(AActor::StaticClass(), TEXT("Level"));
	UProperty* GameProp = FindField<UProperty>(ALevelInfo::StaticClass(), TEXT("Game"));
	UFunction* Create = FindField<UFunction>(AGameInfo::StaticClass(), TEXT("CreateDataObject"));
	UFunction* Load = FindField<UFunction>(AGameInfo::StaticClass(), TEXT("LoadDataObject"));
	UFunction* Save = FindField<UFunction>(AGameInfo::StaticClass(), TEXT("SavePackage"));
	if (!Score || !LevelProp || !GameProp || !Create || !Load || !Save)
	{
		Error = TEXT("TestSaver: the data-object natives are not declared");
		return 0;
	}
	FScriptClassBuilder B(Pkg, TEXT("TestSaver"), AActor::StaticClass());
	UProperty* Mode = B.AddProperty(TEXT("SaveMode"), FSkType::Int(), CPF_Config);
	UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
	UProperty* R = B.AddLocal(F, TEXT("R"), FSkType::Object(Record));
	const BYTE PtrSize = BYTE(sizeof(void*));
	FScriptAssembler A;
	// Level.Game.<Func>(...) with Parms writing the arguments.
	auto GameCall = [&](UFunction* Func, BYTE ResultSize, auto Parms)
	{
		A.Token(EX_Context).Token(EX_Context).InstanceVar(LevelProp).ContextMember(PtrSize).InstanceVar(GameProp);
		A.EndSkip().ContextMember(ResultSize).FinalFunction(Func);
		Parms();
		A.EndParms().EndSkip();
	};
	const FSkLabel NotSaving = A.NewLabel();
	A.JumpIfNot(NotSaving).Native(154).InstanceVar(Mode).IntConst(1).EndParms();
	A.Token(EX_Let).LocalVar(R).Token(EX_DynamicCast).Object(Record);
	GameCall(Create, PtrSize,
	         [&] { A.ObjectConst(Record).StringConst(TEXT("Best")).StringConst(TEXT("Fixture")); });
	A.Token(EX_Let).Token(EX_Context).LocalVar(R).ContextMember(4).InstanceVar(Score).EndSkip().IntConst(7);
	GameCall(Save, 4, [&] { A.StringConst(TEXT("Fixture")); });
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestSaver saved Score=7")); });
	A.Bind(NotSaving);
	const FSkLabel Done = A.NewLabel();
	const FSkLabel NotFound = A.NewLabel();
	A.JumpIfNot(Done).Native(154).InstanceVar(Mode).IntConst(2).EndParms();
	A.Token(EX_Let).LocalVar(R).Token(EX_DynamicCast).Object(Record);
	GameCall(Load, PtrSize,
	         [&] { A.ObjectConst(Record).StringConst(TEXT("Best")).StringConst(TEXT("Fixture")); });
	A.JumpIfNot(NotFound).Native(119).LocalVar(R).NoObject().EndParms();
	EmitLog(A, [&](FScriptAssembler& X)
	        {
		        X.Native(112).StringConst(TEXT("TestSaver loaded Score="));
		        X.Token(EX_PrimitiveCast).Byte(CST_IntToString);
		        X.Token(EX_Context).LocalVar(R).ContextMember(4).InstanceVar(Score).EndSkip().EndParms();
	        });
	A.Jump(Done);
	A.Bind(NotFound);
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestSaver found no record")); });
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return appFinishScriptClass(B, Error);
	unguard;
}

// TestGame's InitGame: logs its options and spawns the mutators its
// "Mutator=" option lists (comma-separated) into the game's chain, in the
// listed order. A name that is no mutator class is skipped. With the
// game's TestProfile set, the game plays a profile: CurrentGameProfile is
// a new ProfileClass, whose game is in progress.
UBOOL AddInitGame(FScriptClassBuilder& B, UProperty* TestProfile, UClass* ProfileClass)
{
	guard(AddInitGame);
	UProperty* BaseMutator = FindField<UProperty>(AGameInfo::StaticClass(), TEXT("BaseMutator"));
	UProperty* NextMutator = FindField<UProperty>(AMutator::StaticClass(), TEXT("NextMutator"));
	UProperty* Profile = FindField<UProperty>(AGameInfo::StaticClass(), TEXT("CurrentGameProfile"));
	UFunction* Load = FindField<UFunction>(UObject::StaticClass(), TEXT("DynamicLoadObject"));
	if (!BaseMutator || !NextMutator || !Profile || !Load || !TestProfile || !ProfileClass)
		return 0;
	UFunction* F = B.AddFunction(TEXT("InitGame"));
	UProperty* Options = B.AddParm(F, TEXT("Options"), FSkType::String());
	B.AddParm(F, TEXT("Error"), FSkType::String(), SK_CPF_OutParm);
	UProperty* Opts = B.AddLocal(F, TEXT("Opts"), FSkType::Array(FSkType::String()));
	UProperty* Names = B.AddLocal(F, TEXT("Names"), FSkType::Array(FSkType::String()));
	UProperty* I = B.AddLocal(F, TEXT("I"), FSkType::Int());
	UProperty* J = B.AddLocal(F, TEXT("J"), FSkType::Int());
	UProperty* MutClass = B.AddLocal(F, TEXT("MutClass"), FSkType::Class(AMutator::StaticClass()));
	UProperty* Added = B.AddLocal(F, TEXT("Added"), FSkType::Object(AMutator::StaticClass()));
	UProperty* Last = B.AddLocal(F, TEXT("Last"), FSkType::Object(AMutator::StaticClass()));
	const BYTE PtrSize = BYTE(sizeof(void*));
	FScriptAssembler A;
	EmitLog(A, [&](FScriptAssembler& X) { X.Native(112).StringConst(TEXT("TestGame InitGame ")).LocalVar(Options).EndParms(); });
	// if (TestProfile) CurrentGameProfile = new class'TestGameProfile';
	const FSkLabel NoProfile = A.NewLabel();
	A.JumpIfNot(NoProfile).BoolVar(EX_InstanceVariable, TestProfile);
	A.Token(EX_Let).InstanceVar(Profile).Token(EX_New).Nothing().Nothing().Nothing().ObjectConst(ProfileClass);
	A.Bind(NoProfile);
	const FSkLabel LoopI = A.NewLabel(), NextI = A.NewLabel(), LoopJ = A.NewLabel(), NextJ = A.NewLabel();
	const FSkLabel First = A.NewLabel(), Linked = A.NewLabel(), Done = A.NewLabel();
	// Split(Options, "?", Opts); for (I = 0; I < Opts.Length; ++I)
	A.Native(240).LocalVar(Options).StringConst(TEXT("?")).LocalVar(Opts).EndParms();
	A.Token(EX_Let).LocalVar(I).IntZero();
	A.Bind(LoopI);
	A.JumpIfNot(Done).Native(N_Less_IntInt).LocalVar(I).Token(EX_DynArrayLength).LocalVar(Opts).EndParms();
	// if (Left(Opts[I], 8) ~= "Mutator=") Split(Mid(Opts[I], 8), ",", Names)
	A.JumpIfNot(NextI).Native(124).Native(N_Left).Token(EX_DynArrayElement).LocalVar(I).LocalVar(Opts).IntConst(8);
	A.EndParms().StringConst(TEXT("Mutator=")).EndParms();
	A.Native(240).Native(127).Token(EX_DynArrayElement).LocalVar(I).LocalVar(Opts).IntConst(8).Nothing().EndParms();
	A.StringConst(TEXT(",")).LocalVar(Names).EndParms();
	// for (J = 0; J < Names.Length; ++J)
	A.Token(EX_Let).LocalVar(J).IntZero();
	A.Bind(LoopJ);
	A.JumpIfNot(NextI).Native(N_Less_IntInt).LocalVar(J).Token(EX_DynArrayLength).LocalVar(Names).EndParms();
	// MutClass = class<Mutator>(DynamicLoadObject(Names[J], class'Class', true));
	A.Token(EX_Let).LocalVar(MutClass).Token(EX_MetaCast).Object(AMutator::StaticClass());
	A.FinalFunction(Load).Token(EX_DynArrayElement).LocalVar(J).LocalVar(Names).ObjectConst(UClass::StaticClass());
	A.True().EndParms();
	A.JumpIfNot(NextJ).Native(N_NotEqual_ObjectObject).LocalVar(MutClass).NoObject().EndParms();
	// Added = Mutator(Spawn(MutClass)); if (Added != None) append it.
	A.Token(EX_Let).LocalVar(Added).Token(EX_DynamicCast).Object(AMutator::StaticClass());
	A.Native(278).LocalVar(MutClass).Nothing().Nothing().Nothing().Nothing().EndParms();
	A.JumpIfNot(NextJ).Native(N_NotEqual_ObjectObject).LocalVar(Added).NoObject().EndParms();
	A.JumpIfNot(First).Native(N_NotEqual_ObjectObject).LocalVar(Last).NoObject().EndParms();
	A.Token(EX_Let).Token(EX_Context).LocalVar(Last).ContextMember(PtrSize).InstanceVar(NextMutator).EndSkip();
	A.LocalVar(Added);
	A.Jump(Linked);
	A.Bind(First);
	A.Token(EX_Let).InstanceVar(BaseMutator).LocalVar(Added);
	A.Bind(Linked);
	A.Token(EX_Let).LocalVar(Last).LocalVar(Added);
	A.Bind(NextJ);
	A.Native(N_PreIncrement_Int).LocalVar(J).EndParms();
	A.Jump(LoopJ);
	A.Bind(NextI);
	A.Native(N_PreIncrement_Int).LocalVar(I).EndParms();
	A.Jump(LoopI);
	A.Bind(Done);
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
	unguard;
}

// A loading-screen vignette of TestGame: Init logs "<Name> Init <map>
// <game class>" (None without one), DrawVignette logs "<Name>
// DrawVignette".
UBOOL MakeTestVignette(const TCHAR* Pkg, const TCHAR* Name, FString& Error)
{
	guard(MakeTestVignette);
	UClass* Canvas = FindObject<UClass>(ANY_PACKAGE, TEXT("Canvas"));
	UProperty* MapName = FindField<UProperty>(AVignette::StaticClass(), TEXT("MapName"));
	UProperty* GameClass = FindField<UProperty>(AVignette::StaticClass(), TEXT("LoadingGameClass"));
	if (!Canvas || !MapName || !GameClass)
	{
		Error = FString::Printf(TEXT("%s: no Canvas class or vignette fields"), Name);
		return 0;
	}
	FScriptClassBuilder B(Pkg, Name, AVignette::StaticClass());
	UFunction* Init = B.AddFunction(TEXT("Init"), 0x800);
	FScriptAssembler A;
	EmitLog(A,
	        [&](FScriptAssembler& X)
	        {
		        X.Native(112).Native(112).Native(112).StringConst(*FString::Printf(TEXT("%s Init "), Name));
		        X.InstanceVar(MapName).EndParms().StringConst(TEXT(" ")).EndParms();
		        X.Token(EX_PrimitiveCast).Byte(CST_ObjectToString).InstanceVar(GameClass).EndParms();
	        });
	A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Init, A);
	UFunction* Draw = B.AddFunction(TEXT("DrawVignette"), 0x800);
	B.AddParm(Draw, TEXT("C"), FSkType::Object(Canvas));
	B.AddParm(Draw, TEXT("Progress"), FSkType::Float());
	FScriptAssembler D;
	EmitLog(D, [&](FScriptAssembler& X) { X.StringConst(*FString::Printf(TEXT("%s DrawVignette"), Name)); });
	D.Token(EX_Return).Nothing().Token(EX_EndOfScript);
	B.SetCode(Draw, D);
	return appFinishScriptClass(B, Error);
	unguard;
}

// The classes of TestGame, one block each.
UBOOL MakeTestClasses(FString& Error)
{
	guard(MakeTestClasses);
	const TCHAR* Pkg = TEXT("TestGame");
	UClass* Actor = AActor::StaticClass();
	UClass* PV = APhysicsVolume::StaticClass();
	UClass* Zone = AZoneInfo::StaticClass();
	{
		// TestPawn: the head-volume events.
		FScriptClassBuilder B(Pkg, TEXT("TestPawn"), APawn::StaticClass());
		if (!AddLoggingEvents(B, TEXT("TestPawn"), nullptr,
		                      {{TEXT("ZoneChange"), Zone, 0},
		                       {TEXT("PhysicsVolumeChange"), PV, 0},
		                       {TEXT("HeadVolumeChange"), PV, 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestInventory: a travelling item whose Charge rises by one each
		// second and travels; TravelPostAccept logs it.
		FScriptClassBuilder B(Pkg, TEXT("TestInventory"), AInventory::StaticClass());
		UProperty* Charge = B.AddProperty(TEXT("Charge"), FSkType::Int(), CPF_Travel);
		B.SetDefaultFloat(TEXT("TimerInterval"), 1.f);
		B.SetDefaultBool(TEXT("bTimerRepeats"), 1);
		auto LogCharge = [&](FScriptAssembler& A, const TCHAR* Text)
		{
			EmitLog(A, [&](FScriptAssembler& X)
			        {
				        X.Native(112).StringConst(Text);
				        X.Token(EX_PrimitiveCast).Byte(CST_IntToString).InstanceVar(Charge).EndParms();
			        });
		};
		UFunction* Timer = B.AddFunction(TEXT("Timer"));
		FScriptAssembler T;
		T.Native(163).InstanceVar(Charge).EndParms();
		LogCharge(T, TEXT("TestInventory Charge="));
		T.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Timer, T);
		UFunction* Accept = B.AddFunction(TEXT("TravelPostAccept"));
		FScriptAssembler P;
		LogCharge(P, TEXT("TestInventory TravelPostAccept Charge="));
		P.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(Accept, P);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestGame: the game type of TestMap; InitGame logs its options.
		// The interface classes come first: the player controller spawns
		// the HUD.
		if (!appMakeTestInterfaceClasses(Pkg, Error) || !appMakeTestMusicPlayer(Pkg, Error))
			return 0;
		UClass* PCClass = MakeTestPlayerController(Pkg, Error);
		if (!PCClass || !appMakeProjectorTestClasses(Pkg, Error) || !MakeVoiceTestClasses(Pkg, Error))
			return 0;
		{
			// TestDemoSpectator: the viewer a server-side recording spawns.
			FScriptClassBuilder Spectator(Pkg, TEXT("TestDemoSpectator"), PCClass);
			if (!appFinishScriptClass(Spectator, Error))
				return 0;
		}
		// TestGameProfile: a profile whose game is in progress from the start.
		UClass* ProfileClass = nullptr;
		{
			FScriptClassBuilder Profile(Pkg, TEXT("TestGameProfile"), UGameProfile::StaticClass());
			Profile.SetDefaultBool(TEXT("bInProgress"), 1);
			if (!appFinishScriptClass(Profile, Error))
				return 0;
			ProfileClass = Profile.GetClass();
		}
		// TestLoadingVignette and TestTeamScreen: the loading screens. Init
		// logs "<class> Init <map> <game class>", DrawVignette each call.
		for (const TCHAR* Name : {TEXT("TestLoadingVignette"), TEXT("TestTeamScreen")})
			if (!MakeTestVignette(Pkg, Name, Error))
				return 0;
		FScriptClassBuilder B(Pkg, TEXT("TestGame"), AGameInfo::StaticClass());
		// [TestGame.TestGame] TestProfile=True: every game plays a profile.
		UProperty* TestProfile = B.AddProperty(TEXT("TestProfile"), FSkType::Bool(), CPF_Config);
		// What the content cache records of the game type.
		B.SetDefaultString(TEXT("GameName"), TEXT("Test Game"));
		B.SetDefaultString(TEXT("Description"), TEXT("The project's test game type"));
		B.SetDefaultString(TEXT("GameAcronym"), TEXT("TG"));
		B.SetDefaultString(TEXT("MapPrefix"), TEXT("TG"));
		B.SetDefaultString(TEXT("MapListClassName"), TEXT("TestGame.TestMapList"));
		if (!AddInitGame(B, TestProfile, ProfileClass) || !AddLoginFunctions(B, PCClass) || !appAddTestProjectorPlacement(B) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestActor: logs the five start-up events.
		FScriptClassBuilder B(Pkg, TEXT("TestActor"), Actor);
		if (!AddLoggingEvents(B, TEXT("TestActor"), nullptr, GStartupEvents, INT(ARRAY_COUNT(GStartupEvents))) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestStaticActor: static (placed in maps only).
		FScriptClassBuilder B(Pkg, TEXT("TestStaticActor"), Actor);
		B.SetDefaultBool(TEXT("bStatic"), 1);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestHighDetailActor: only where high detail is shown.
		FScriptClassBuilder B(Pkg, TEXT("TestHighDetailActor"), Actor);
		B.SetDefaultBool(TEXT("bHighDetailOnly"), 1);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestVolume: a physics volume of priority 5 that logs its events.
		FScriptClassBuilder B(Pkg, TEXT("TestVolume"), PV);
		B.SetDefaultInt(TEXT("Priority"), 5);
		if (!AddLoggingEvents(B, TEXT("TestVolume"), nullptr,
		                      {{TEXT("ActorEnteredVolume"), Actor, 0},
		                       {TEXT("ActorLeavingVolume"), Actor, 0},
		                       {TEXT("PawnEnteredVolume"), APawn::StaticClass(), 0},
		                       {TEXT("PawnLeavingVolume"), APawn::StaticClass(), 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	// NativeProbe and NativeErrorProbe: the actor-natives fixture's
	// probes (NativeFixture.cpp).
	if (!appMakeNativeProbeClasses(Pkg, Error))
		return 0;
	{
		// TestZoneInfo: a zone that logs who enters and leaves.
		FScriptClassBuilder B(Pkg, TEXT("TestZoneInfo"), Zone);
		if (!AddLoggingEvents(B, TEXT("TestZoneInfo"), nullptr,
		                      {{TEXT("ActorEntered"), Actor, 0}, {TEXT("ActorLeaving"), Actor, 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestZoneActor: logs its zone and volume changes.
		FScriptClassBuilder B(Pkg, TEXT("TestZoneActor"), Actor);
		if (!AddLoggingEvents(B, TEXT("TestZoneActor"), nullptr,
		                      {{TEXT("ZoneChange"), Zone, 0}, {TEXT("PhysicsVolumeChange"), PV, 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestController: the controller's notifications answer bAnswer.
		FScriptClassBuilder B(Pkg, TEXT("TestController"), AController::StaticClass());
		UProperty* Answer = B.AddProperty(TEXT("bAnswer"), FSkType::Bool());
		if (!AddLoggingEvents(B, TEXT("TestController"), Answer,
		                      {{TEXT("NotifyPhysicsVolumeChange"), PV, 1}, {TEXT("NotifyHeadVolumeChange"), PV, 1}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestServerActor: spawned from the ServerActors list with its
		// settings; PostBeginPlay logs "Foo=%i Bar=%s".
		FScriptClassBuilder B(Pkg, TEXT("TestServerActor"), Actor);
		UProperty* Foo = B.AddProperty(TEXT("Foo"), FSkType::Int(), CPF_Config);
		UProperty* Bar = B.AddProperty(TEXT("Bar"), FSkType::String(), CPF_Config);
		UFunction* F = B.AddFunction(TEXT("PostBeginPlay"));
		FScriptAssembler A;
		EmitLog(A,
		        [&](FScriptAssembler& X)
		        {
			        X.Native(112).Native(112).Native(112).StringConst(TEXT("Foo="));
			        X.Token(EX_PrimitiveCast).Byte(CST_IntToString).InstanceVar(Foo).EndParms();
			        X.StringConst(TEXT(" Bar=")).EndParms().InstanceVar(Bar).EndParms();
		        });
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestTimerActor: a repeating timer of one second; each call logs
		// "Timer n".
		FScriptClassBuilder B(Pkg, TEXT("TestTimerActor"), Actor);
		UProperty* Count = B.AddProperty(TEXT("TimerCount"), FSkType::Int());
		B.SetDefaultFloat(TEXT("TimerInterval"), 1.f);
		B.SetDefaultBool(TEXT("bTimerRepeats"), 1);
		UFunction* F = B.AddFunction(TEXT("Timer"));
		FScriptAssembler A;
		A.Native(163).InstanceVar(Count).EndParms();
		EmitLog(A,
		        [&](FScriptAssembler& X)
		        {
			        X.Native(112).StringConst(TEXT("Timer "));
			        X.Token(EX_PrimitiveCast).Byte(CST_IntToString).InstanceVar(Count).EndParms();
		        });
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		B.SetCode(F, A);
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestStateActor: PreBeginPlay enters the state Waiting, which
		// ignores BeginPlay; every start-up event logs.
		FScriptClassBuilder B(Pkg, TEXT("TestStateActor"), Actor);
		UState* Waiting = B.AddState(TEXT("Waiting"));
		B.IgnoreProbe(Waiting, FName(TEXT("BeginPlay")));
		auto EnterWaiting = [](FScriptClassBuilder&, const TCHAR* Event, FScriptAssembler& A)
		{
			if (appStrcmp(Event, TEXT("PreBeginPlay")) == 0)
				A.Native(113).NameConst(FName(TEXT("Waiting"))).Nothing().EndParms();
		};
		if (!AddLoggingEvents(B, TEXT("TestStateActor"), nullptr, GStartupEvents, INT(ARRAY_COUNT(GStartupEvents)),
		                      EnterWaiting) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestTickActor: counts its ticks in TickCount.
		FScriptClassBuilder B(Pkg, TEXT("TestTickActor"), Actor);
		if (!AddTickCounter(B) || !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestDormantActor: ticks only while it is seen (a dedicated server
		// ticks it always); counts its ticks in TickCount.
		FScriptClassBuilder B(Pkg, TEXT("TestDormantActor"), Actor);
		B.SetDefaultBool(TEXT("bTickOnlyWhenSeen"), 1);
		if (!AddTickCounter(B) || !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestLifeSpanActor: lives half a second; Destroyed logs.
		FScriptClassBuilder B(Pkg, TEXT("TestLifeSpanActor"), Actor);
		B.SetDefaultFloat(TEXT("RemainingLife"), 0.5f);
		if (!AddLoggingEvents(B, TEXT("TestLifeSpanActor"), nullptr, {{TEXT("Destroyed"), nullptr, 0}}) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// TestSleepActor: PostBeginPlay enters the state Working, whose code
		// logs "Start", sleeps half a second, spawns a TestLifeSpanActor,
		// logs "Spawned", sets a one-second timer that does not repeat and
		// logs "Waiting"; Timer logs.
		FScriptClassBuilder B(Pkg, TEXT("TestSleepActor"), Actor);
		UClass* LifeSpan = B.GetPackage() ? FindObject<UClass>(B.GetPackage(), TEXT("TestLifeSpanActor")) : nullptr;
		if (!LifeSpan)
		{
			Error = TEXT("TestSleepActor: no TestLifeSpanActor");
			return 0;
		}
		UState* Working = B.AddState(TEXT("Working"));
		FScriptAssembler A;
		const FSkLabel Begin = A.NewLabel(TEXT("Begin"));
		A.Bind(Begin);
		EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestSleepActor Start")); });
		A.Native(256).FloatConst(0.5f).EndParms();
		A.Native(278).ObjectConst(LifeSpan).EndParms();
		EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestSleepActor Spawned")); });
		A.Native(280).FloatConst(1.f).False().EndParms();
		EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(TEXT("TestSleepActor Waiting")); });
		A.Token(EX_Stop);
		TArray<FSkLabel> Labels;
		Labels.AddItem(Begin);
		const INT Table = A.LabelTable(Labels);
		B.SetStateCode(Working, A, Table);
		auto EnterWorking = [](FScriptClassBuilder&, const TCHAR* Event, FScriptAssembler& X)
		{
			if (appStrcmp(Event, TEXT("PostBeginPlay")) == 0)
				X.Native(113).NameConst(FName(TEXT("Working"))).Nothing().EndParms();
		};
		const FTestEvent Events[] = {{TEXT("PostBeginPlay"), nullptr, 0}, {TEXT("Timer"), nullptr, 0}};
		if (!AddLoggingEvents(B, TEXT("TestSleepActor"), nullptr, Events, INT(ARRAY_COUNT(Events)), EnterWorking) ||
		    !appFinishScriptClass(B, Error))
			return 0;
	}
	if (!appMakeNetActorClass(Pkg, TEXT("TestNetActor"), ROLE_SimulatedProxy, nullptr, Error))
		return 0;
	if (!MakeDataObjectClasses(Pkg, Error))
		return 0;
	if (!MakeWeaponClasses(Pkg, Error))
		return 0;
	// What the content cache lists of the test game.
	if (!appMakeCacheTestClasses(Pkg, Error))
		return 0;
	// The scene room's scene manager and camera.
	if (!appMakeSceneTestClasses(Pkg, Error))
		return 0;
	// Play info, the file log, the player records and the game statistics.
	if (!appMakePlayInfoTestClasses(Pkg, Error))
		return 0;
	return 1;
	unguard;
}

UClass* TestClass(const TCHAR* Name)
{
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("TestGame"));
	return Pkg ? FindObject<UClass>(Pkg, Name) : nullptr;
}

// A new map package Name with its level "MyLevel", the kit's room (zoned or
// not) as its world model, and a zone info for the room's inside when
// zoned. Null with Error set on failure.
ULevel* NewKitLevel(const TCHAR* Name, UBOOL bZoned, FString& Error)
{
	guard(NewKitLevel);
	UPackage* Pkg = UObject::CreatePackage(nullptr, Name);
	ULevel* Level = appStartMapLevel(Pkg);
	UModel* Room = appBspKitBuild(bZoned ? BSPKIT_Room : BSPKIT_RoomUnzoned, Pkg, Error);
	if (!Room)
		return nullptr;
	Level->Model = Room;
	if (bZoned)
	{
		AActor* ZoneActor = Level->SpawnActor(TestClass(TEXT("TestZoneInfo")), NAME_None, FVector(0, 0, 0));
		if (!ZoneActor)
		{
			Error = TEXT("no zone info");
			return nullptr;
		}
		Room->Zones[1].ZoneActor = static_cast<AZoneInfo*>(ZoneActor);
	}
	if (!Level->SpawnActor(APlayerStart::StaticClass(), NAME_None, FVector(-256, -256, -128)))
	{
		Error = TEXT("no player start");
		return nullptr;
	}
	return Level;
	unguard;
}

// Spawns a placed actor (static ones too, as a map editor places them).
AActor* Place(ULevel* Level, const TCHAR* ClassName, FVector Where, FString& Error)
{
	UClass* Class = TestClass(ClassName);
	AActor* A = Class ? Level->SpawnActor(Class, NAME_None, Where, FRotator(0, 0, 0), nullptr, 1, 0, nullptr, nullptr, 1)
	                  : nullptr;
	if (!A && !Error.Len())
		Error = FString::Printf(TEXT("could not place %s"), ClassName);
	return A;
}

// Three TestTickActors whose owners stand after them in the actor list: the
// first is owned by the second, the second by the third.
UBOOL PlaceOwnerChain(ULevel* Level, FString& Error)
{
	AActor* Chain[3];
	for (INT i = 0; i < 3; i++)
		if (!(Chain[i] = Place(Level, TEXT("TestTickActor"), FVector(-64, 64 * (i - 1), 64), Error)))
			return 0;
	Chain[0]->SetOwner(Chain[1]);
	Chain[1]->SetOwner(Chain[2]);
	return 1;
}

UBOOL SaveMap(const FContentContext& Context, ULevel* Level, const TCHAR* Relative)
{
	return appSaveGeneratedPackage(Context, static_cast<UPackage*>(Level->GetOuter()), Relative, 0, Level);
}
} // namespace

ULevel* appNewKitLevel(const TCHAR* Name, UBOOL bZoned, FString& Error)
{
	return NewKitLevel(Name, bZoned, Error);
}

UBOOL appSaveKitMap(const FContentContext& Context, ULevel* Level, const TCHAR* Relative)
{
	return SaveMap(Context, Level, Relative);
}

UBOOL appGenerateTestGame(const FContentContext& Context)
{
	guard(appGenerateTestGame);
	FString Error;
	if (!TestClass(TEXT("TestGame")) && !MakeTestClasses(Error))
	{
		Context.Report->Logf(TEXT("TestGame: %s"), *Error);
		return 0;
	}
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("TestGame"));
	return Context.MakeFolder(TEXT("System")) && appSaveGeneratedPackage(Context, Pkg, TEXT("System/TestGame.q"), RF_Public);
	unguard;
}

UBOOL appGenerateMutatorPackages(const FContentContext& Context)
{
	guard(appGenerateMutatorPackages);
	// MutatorSent asks for its package to go to clients, MutatorQuiet
	// does not: one mutator class each.
	const struct
	{
		const TCHAR* Package;
		const TCHAR* Class;
		UBOOL bSend;
	} Rows[] = {{TEXT("MutatorSent"), TEXT("SentMutator"), 1}, {TEXT("MutatorQuiet"), TEXT("QuietMutator"), 0}};
	if (!Context.MakeFolder(TEXT("System")))
		return 0;
	for (const auto& Row : Rows)
	{
		FString Error;
		if (!FindObject<UClass>(nullptr, *FString::Printf(TEXT("%s.%s"), Row.Package, Row.Class)))
		{
			FScriptClassBuilder B(Row.Package, Row.Class, AMutator::StaticClass());
			B.SetDefaultBool(TEXT("bSendPackageToClients"), Row.bSend);
			if (!appFinishScriptClass(B, Error))
			{
				Context.Report->Logf(TEXT("%s: %s"), Row.Package, *Error);
				return 0;
			}
		}
		UPackage* Pkg = FindObject<UPackage>(nullptr, Row.Package);
		if (!Pkg || !appSaveGeneratedPackage(Context, Pkg, *FString::Printf(TEXT("System/%s.q"), Row.Package), RF_Public))
			return 0;
	}
	return 1;
	unguard;
}

UBOOL appGenerateTestMaps(const FContentContext& Context)
{
	guard(appGenerateTestMaps);
	if (!TestClass(TEXT("TestGame")))
	{
		Context.Report->Log(TEXT("Maps: the TestGame classes are not made"));
		return 0;
	}
	// Placed actors get the unique names a map editor gives them.
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	FString Error;
	UBOOL bOk = Context.MakeFolder(TEXT("Maps"));

	// Entry: the unzoned room and a player start. A client logs its local
	// player in here while it connects to a server (the net-browse map), so
	// its game is the test game: the base GameInfo logs nobody in.
	if (ULevel* Entry = NewKitLevel(TEXT("Entry"), 0, Error))
	{
		Entry->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		bOk = SaveMap(Context, Entry, TEXT("Maps/Entry.krv")) && bOk;
	}
	else
		bOk = 0;

	// TestMap: the zoned room, the test game as default game type, one of
	// each logging actor. Its level info goes to every client as a dumb
	// proxy (the capture test decodes its opening bunch).
	if (ULevel* Map = NewKitLevel(TEXT("TestMap"), 1, Error))
	{
		Map->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		Map->GetLevelInfo()->RemoteRole = ROLE_DumbProxy;
		const UBOOL Placed = Place(Map, TEXT("TestActor"), FVector(0, 0, 0), Error) &&
		                     Place(Map, TEXT("TestTimerActor"), FVector(64, 0, 0), Error) &&
		                     Place(Map, TEXT("TestStateActor"), FVector(-64, 0, 0), Error) &&
		                     Place(Map, TEXT("TestStaticActor"), FVector(0, 64, 0), Error) &&
		                     Place(Map, TEXT("TestDormantActor"), FVector(0, -64, 0), Error) &&
		                     Place(Map, TEXT("TestSleepActor"), FVector(64, 64, 0), Error) && PlaceOwnerChain(Map, Error);
		bOk = Placed && SaveMap(Context, Map, TEXT("Maps/TestMap.krv")) && bOk;
	}
	else
		bOk = 0;

	// TestMap2: the zoned room and the test game, where a server travels
	// to from TestMap.
	if (ULevel* Map2 = NewKitLevel(TEXT("TestMap2"), 1, Error))
	{
		Map2->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		Map2->GetLevelInfo()->RemoteRole = ROLE_DumbProxy;
		bOk = Place(Map2, TEXT("TestActor"), FVector(0, 0, 0), Error) &&
		      SaveMap(Context, Map2, TEXT("Maps/TestMap2.krv")) && bOk;
	}
	else
		bOk = 0;

	// HubSlot: TestMap's room two levels deep in a hub, the level a saved
	// game with two hub-stack files holds ("load=").
	if (ULevel* Hub = NewKitLevel(TEXT("HubSlot"), 1, Error))
	{
		Hub->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		Hub->GetLevelInfo()->HubStackLevel = 2;
		bOk = SaveMap(Context, Hub, TEXT("Maps/HubSlot.krv")) && bOk;
	}
	else
		bOk = 0;

	// BoxRoom: the zoned room, a box volume, actors inside and outside it,
	// an attached pair.
	if (ULevel* Box = NewKitLevel(TEXT("BoxRoom"), 1, Error))
	{
		UModel* BoxBrush = appBspKitBuild(BSPKIT_Box, Box->GetOuter(), Error);
		AActor* Volume = BoxBrush ? Place(Box, TEXT("TestVolume"), FVector(0, 0, 0), Error) : nullptr;
		AActor* Inside = Place(Box, TEXT("TestZoneActor"), FVector(100, 50, -20), Error);
		AActor* Outside = Place(Box, TEXT("TestZoneActor"), FVector(-300, -300, 0), Error);
		AActor* Parent = Place(Box, TEXT("TestActor"), FVector(-200, 200, 0), Error);
		AActor* Child = Place(Box, TEXT("TestActor"), FVector(-200, 200, 64), Error);
		if (Volume && Inside && Outside && Parent && Child)
		{
			ABrush* V = static_cast<ABrush*>(Volume);
			V->Brush = BoxBrush;
			V->MainScale = GMath.UnitScale;
			V->PostScale = GMath.UnitScale;
			Child->SetBase(Parent, FVector(0, 0, 1), 0);
			bOk = SaveMap(Context, Box, TEXT("Maps/BoxRoom.krv")) && bOk;
		}
		else
			bOk = 0;
	}
	else
		bOk = 0;

	// The content cache's maps: TG-CacheRoom, standard content, whose
	// summary's title holds a quote, a backslash and a line break followed
	// by a line a careless writer would take for a record; TG-Extra, not
	// standard.
	// TG-CacheRoom names no game type: the cache gives it that of its prefix.
	if (ULevel* CacheRoom = NewKitLevel(TEXT("TG-CacheRoom"), 1, Error))
	{
		ULevelSummary* Summary = appMapSummary(static_cast<UPackage*>(CacheRoom->GetOuter()));
		Summary->Title = TEXT("Cache \"Room\" \\ one\nGame=(ClassName=Evil.Game)");
		Summary->Author = TEXT("ContentBuilder");
		Summary->PlayerCountMin = 2;
		Summary->PlayerCountMax = 8;
		Summary->ExtraInfo = TEXT("two rooms  and blanks");
		bOk = SaveMap(Context, CacheRoom, TEXT("Maps/TG-CacheRoom.krv")) && bOk;
	}
	else
		bOk = 0;
	if (ULevel* Extra = NewKitLevel(TEXT("TG-Extra"), 1, Error))
	{
		Extra->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		ULevelSummary* Summary = appMapSummary(static_cast<UPackage*>(Extra->GetOuter()));
		Summary->Title = TEXT("Extra");
		Summary->PlayerCountMin = 1;
		Summary->PlayerCountMax = 4;
		bOk = SaveMap(Context, Extra, TEXT("Maps/TG-Extra.krv")) && bOk;
	}
	else
		bOk = 0;

	GTransientNaming = SavedNaming;
	if (Error.Len())
		Context.Report->Logf(TEXT("Maps: %s"), *Error);
	return bOk;
	unguard;
}

UBOOL appGenerateBenchMaps(const FContentContext& Context)
{
	guard(appGenerateBenchMaps);
	FString Error;
	if (!TestClass(TEXT("TestGame")) && !MakeTestClasses(Error))
	{
		Context.Report->Logf(TEXT("BenchMaps: %s"), *Error);
		return 0;
	}
	const UBOOL SavedNaming = GTransientNaming;
	GTransientNaming = 1;
	UBOOL bOk = Context.MakeFolder(TEXT("Maps"));
	const struct
	{
		const TCHAR* Name;
		INT Count;
	} Maps[] = {{TEXT("BenchMap100"), 100}, {TEXT("BenchMap1k"), 1000}, {TEXT("BenchMap10k"), 10000}};
	for (const auto& M : Maps)
	{
		ULevel* Map = NewKitLevel(M.Name, 1, Error);
		if (!Map)
		{
			bOk = 0;
			break;
		}
		Map->GetLevelInfo()->DefaultGameType = TEXT("TestGame.TestGame");
		// A grid of 4-unit steps inside the room, 100 to a row.
		for (INT i = 0; i < M.Count && bOk; i++)
			bOk = Place(Map, TEXT("TestActor"), FVector(FLOAT(i % 100) * 4.f - 200.f, FLOAT(i / 100) * 4.f - 200.f, 0.f),
			            Error) != nullptr;
		bOk = bOk && SaveMap(Context, Map, *FString::Printf(TEXT("Maps/%s.krv"), M.Name));
	}
	GTransientNaming = SavedNaming;
	if (Error.Len())
		Context.Report->Logf(TEXT("BenchMaps: %s"), *Error);
	return bOk;
	unguard;
}

UBOOL appAddSpawnLogin(FScriptClassBuilder& B, UClass* PCClass, const TCHAR* GameName, UProperty* KitFlag,
                       UFunction* Kit)
{
	guard(appAddSpawnLogin);
	UFunction* F = B.AddFunction(TEXT("Login"));
	B.AddParm(F, TEXT("Portal"), FSkType::String());
	UProperty* LoginOptions = B.AddParm(F, TEXT("Options"), FSkType::String());
	UProperty* Err = B.AddParm(F, TEXT("Error"), FSkType::String(), SK_CPF_OutParm);
	B.AddReturn(F, FSkType::Object(APlayerController::StaticClass()));
	UProperty* NewPlayer = B.AddLocal(F, TEXT("NewPlayer"), FSkType::Object(APlayerController::StaticClass()));
	const FString Name(GameName);
	FScriptAssembler A;
	FSkLabel Failed = A.NewLabel();
	A.Token(EX_Let).LocalVar(NewPlayer).Native(278).ObjectConst(PCClass);
	A.Nothing().Nothing().Nothing().Nothing().EndParms();
	A.JumpIfNot(Failed).Native(119).LocalVar(NewPlayer).NoObject().EndParms();
	if (KitFlag && Kit)
	{
		FSkLabel NoKit = A.NewLabel();
		A.JumpIfNot(NoKit).BoolVar(EX_InstanceVariable, KitFlag);
		A.FinalFunction(Kit).LocalVar(NewPlayer).LocalVar(LoginOptions).EndParms();
		A.Bind(NoKit);
	}
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(*(Name + TEXT(" Login"))); });
	A.Token(EX_Return).LocalVar(NewPlayer);
	A.Bind(Failed);
	A.Token(EX_Let).LocalVar(Err).StringConst(*(Name + TEXT(" could not spawn a player")));
	EmitLog(A, [&](FScriptAssembler& X) { X.StringConst(*(Name + TEXT(" Login failed"))); });
	A.Token(EX_Return).NoObject().Token(EX_EndOfScript);
	B.SetCode(F, A);
	return !B.HasError();
	unguard;
}
