// The test game: the package "TestGame" (System/TestGame.q), whose small
// script classes log what the engine does to them, and the mutator
// packages. Every class is one block of MakeTestClasses; a new test class
// is a new block. The maps that play it are in TestMaps.cpp.
#include "TestGameWriting.h"

namespace ZrTestGame
{
namespace
{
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
} // namespace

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
} // namespace ZrTestGame

UBOOL appGenerateTestGame(const FContentContext& Context)
{
	using namespace ZrTestGame;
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
