// The game type TestGame's own functions: InitGame (the mutators of its
// options, the test profile), PreLogin (the game password), Login (shared
// with the fixture games, appAddSpawnLogin), PostLogin (the idle kick and
// the voice seat), the travel kit and KickIdler.
#include "TestGameWriting.h"

namespace ZrTestGame
{
namespace
{
// TestGame's PostLogin logs; with TestIdleKickTime (config) above 0 it
// also makes the game's IdleKickTime that value and gives the new player
// what the idle kick looks at: a replication info, bJoinedPlayer and its
// last activity now (idle time counts from the join).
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
} // namespace

// The login of TestGame: PreLogin (refuses a client without the
// configured game password), Login (spawns a PCClass, a
// TestPlayerController), PostLogin, AcceptInventory and KickIdler (logs,
// then destroys the player). None of them logs the options: they hold the
// password.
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
} // namespace ZrTestGame

UBOOL appAddSpawnLogin(FScriptClassBuilder& B, UClass* PCClass, const TCHAR* GameName, UProperty* KitFlag,
                       UFunction* Kit)
{
	using namespace ZrTestGame;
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
