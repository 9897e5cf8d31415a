// The test game's voice chat: its rooms, chat manager and player info, and
// the seat TestGame's PostLogin gives a player with bTestVoice.
#include "TestGameWriting.h"

namespace ZrTestGame
{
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
} // namespace ZrTestGame
