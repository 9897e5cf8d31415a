// The interaction master: input, ticks, drawing and messages offered to the
// global interactions and to each viewport's local ones, and its commands.
#include "Engine.h"

#include <cmath>

namespace
{
// The lists of the master's client's viewports, in viewport order.
template <typename TFunc>
void ForEachLocalList(UInteractionMaster* Master, TFunc&& Func)
{
	UClient* Client = Master->Client;
	// Without a client the local lists are skipped, while the callers still serve the global list.
	if (!Client)
		return;
	// A copy: a handler may close a viewport.
	const TArray<UViewport*> Viewports = Client->Viewports;
	// The walk has no early exit. A caller that wants to stop must make its own Func do nothing,
	// as the two key functions do with Consumed.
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
		// A nonzero result from Func ends the walk. Key lambdas return whether the key was
		// consumed, while tick, render and message lambdas return 0 so that later interactions are
		// reached too.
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
// ForEachNativeGlobal calls Wants without testing it for null, so a walk that needs no flag passes
// this function. Messages use it.
UBOOL WantsAll(UInteraction*)
{
	return 1;
}

// Key goes in and out: script may replace it even when it does not consume the character, and the
// stages that follow then see the new value.
UBOOL ScriptKeyType(UInteractionMaster* M, const TArray<UInteraction*>& List, BYTE& Key, TCHAR Unicode)
{
	UInteractionMasterEvents::Process_KeyType_Parms Parms;
	Parms.InteractionArray = List;
	Parms.Key = Key;
	Parms.Unicode = FString::Printf(TEXT("%c"), Unicode);
	// Preset to 0, so an event that leaves the result alone counts as not having consumed the key.
	Parms.ReturnValue = 0;
	appSendActorEvent(M, ENGINE_Process_KeyType, &Parms, 0);
	Key = Parms.Key;
	return Parms.ReturnValue;
}

// Works like ScriptKeyType, but Action is written back as well, so script can change both the key
// and what happened to it for later stages. Delta only goes in.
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

// Serves both render events. PostRender is sent with the PreRender parameter struct, so the two
// script events must keep the same parameters in the same order: the array, then the canvas.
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

// Offers the character to global script, then global native hooks, then each viewport's local
// script, and stops at the first that consumes it. Drawing runs in the opposite order, so what is
// drawn last is asked first.
UBOOL UInteractionMaster::MasterProcessKeyType(INT InKey, TCHAR Unicode)
{
	guard(UInteractionMaster::MasterProcessKeyType);
	// Only the low eight bits survive: an InKey of 321 becomes 65.
	BYTE Key = BYTE(InKey);
	if (ScriptKeyType(this, GlobalInteractionList, Key, Unicode))
		return 1;
	UBOOL Consumed = 0;
	// The assignment inside the return does two jobs: it records the result for the test below and
	// ends the walk when it is nonzero.
	ForEachNativeGlobal(this, &WantsInput, [&](UInteraction* I) { return Consumed = I->NativeKeyType(Key, Unicode); });
	if (Consumed)
		return 1;
	ForEachLocalList(this, [&](const TArray<UInteraction*>& List) {
		// Once one viewport's list has consumed the key, the remaining lists are visited but not
		// called.
		if (!Consumed)
			Consumed = ScriptKeyType(this, List, Key, Unicode);
	});
	return Consumed;
	unguard;
}

// Follows the same order as MasterProcessKeyType. Key and Action are locals captured by reference,
// so a change made by global script reaches the native hooks and the local lists.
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

// Nothing can consume a tick: global script, interested native hooks and local lists all get the
// same DeltaTime, in that order.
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

// Local lists draw first, then native global hooks, then global script, so on a shared canvas
// global drawing lands over local drawing. Changing the order changes what covers what.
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

// Keeps the order of MasterProcessPreRender, so the layering is the same before and after the
// scene.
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

// UViewport::Serialize calls this for printed text and passes the output event's number as
// MsgLife. It also blocks nested calls, so a handler may print without coming back here.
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

// Commands have no handling of their own here. They run on the client's first viewport, and 0
// means either that there was none or that its chain did not take the command.
UBOOL UInteractionMaster::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	guard(UInteractionMaster::Exec);
	if (Client && Client->Viewports.Num() && Client->Viewports(0))
		return Client->Viewports(0)->Exec(Cmd, Ar);
	return 0;
	unguard;
}

/*-----------------------------------------------------------------------------
    Script natives.
-----------------------------------------------------------------------------*/

namespace
{
// The first viewport of a client, or null.
UViewport* FirstViewport(UClient* Client)
{
	// The count is tested before element 0 is read, so an empty list gives null.
	return Client && Client->Viewports.Num() ? Client->Viewports(0) : nullptr;
}

// Reads an optional struct parameter; false when script left it out.
template <class T> UBOOL StepOptional(FFrame& Stack, T& Value)
{
	// The token must be looked at before Step, which moves Code past it. Step runs even for an
	// omitted parameter, because its EX_Nothing still has to be consumed; Value then keeps what
	// the caller put there.
	const UBOOL Given = *Stack.Code != EX_Nothing;
	Stack.Step(Stack.Object, &Value);
	return Given;
}

// The camera of an interaction's projection natives: the viewport's
// controller's view from the given (or its own) place, as its script
// computes it.
struct FInteractionCamera
{
	UViewport* Viewport = nullptr;
	AActor* ViewActor = nullptr;
	FVector Location = FVector(0, 0, 0);
	FRotator Rotation = FRotator(0, 0, 0);
	FLOAT Fov = 90.f;
};

// Returns 0 when there is no viewport or no controller. The parameters are read before that is
// known, because the script stream must be consumed up to its end on either path.
UBOOL ReadCamera(UInteraction* I, FFrame& Stack, FInteractionCamera& Out)
{
	FVector Location(0, 0, 0);
	FRotator Rotation(0, 0, 0);
	const UBOOL HasLocation = StepOptional(Stack, Location);
	const UBOOL HasRotation = StepOptional(Stack, Rotation);
	Stack.Finish();
	Out.Viewport = I->GetWorkingViewport();
	APlayerController* PC = Out.Viewport ? Out.Viewport->Actor : nullptr;
	if (!PC)
		return 0;
	// These are starting values: PlayerCalcView receives the place and rotation and may overwrite
	// them, and the camera is taken from what it leaves. Each one falls back to the controller's
	// own value separately.
	APlayerControllerEvents::PlayerCalcView_Parms View{nullptr, HasLocation ? Location : PC->Location,
	                                                   HasRotation ? Rotation : PC->Rotation};
	appSendActorEvent(PC, ENGINE_PlayerCalcView, &View, 0);
	Out.ViewActor = View.ViewActor;
	Out.Location = View.CameraLocation;
	Out.Rotation = View.CameraRotation;
	// The event gives no field of view, so it comes from the view facts. Their default reader
	// accepts a controller's angle from 1 to 179 and otherwise keeps the struct's initial value.
	Out.Fov = appPlayerViewFacts(PC).FovAngle;
	return 1;
}
} // namespace

// An interaction's own viewport wins. Otherwise the first viewport of the master's client is used,
// and the result is null when there is no master, client or viewport.
UViewport* UInteraction::GetWorkingViewport()
{
	if (UViewport* Own = Cast<UViewport>(OwnerViewport))
		return Own;
	return OwnerMaster ? FirstViewport(OwnerMaster->Client) : nullptr;
}

void UInteraction::execInitialize(FFrame& Stack, void* /*Result*/)
{
	guard(UInteraction::execInitialize);
	P_FINISH;
	// Execution state is set up before the event, so that script code run by Initialized finds it
	// ready.
	InitExecution();
	appSendActorEvent(this, ENGINE_Initialized, nullptr, 0);
	unguard;
}

void UInteraction::execConsoleCommand(FFrame& Stack, void* Result)
{
	guard(UInteraction::execConsoleCommand);
	P_GET_STR(Command);
	P_FINISH;
	UBOOL& Out = *static_cast<UBOOL*>(Result);
	// Set before the early returns, so script reads 0 on each path that runs no command.
	Out = 0;
	if (!OwnerMaster)
	{
		GWarn->Log(TEXT("Attempt to execute a console command through an Interaction that is without a master"));
		return;
	}
	if (Command.Len() > 1000)
		Command = Command.Left(1000);
	// OwnerViewport only decides where output goes. The command itself runs on the client's first
	// viewport, through the master's Exec. The casts give both branches one common type.
	FOutputDevice* Ar = OwnerViewport ? static_cast<FOutputDevice*>(OwnerViewport)
	                                  : static_cast<FOutputDevice*>(FirstViewport(OwnerMaster->Client));
	if (!Ar)
		return;
	// The command came from script: a package of the download cache may
	// not reach the commands that touch files or settings.
	const FScriptCommandOrigin Origin(Stack.Node);
	// Origin must stay alive across this call, since its destructor restores the flag that the
	// refusal test reads. A refused command comes back as 1, so script sees it as handled.
	Out = OwnerMaster->Exec(*Command, *Ar);
	unguard;
}

namespace
{
// The projection natives' common part: the location, the camera, a
// temporary camera node and canvas transform for the viewport; Body gets
// them and the vector result (zero when there is no viewport controller).
template <class F> void WithInteractionCamera(UInteraction* I, FFrame& Stack, void* Result, F Body)
{
	// Parameters are read in script order: the location here, then the optional camera place and
	// rotation in ReadCamera. Node and Util live on the stack, so Body must return a value and
	// keep no reference to them.
	FVector Location(0, 0, 0);
	Stack.Step(Stack.Object, &Location);
	FInteractionCamera Camera;
	FVector& Out = *static_cast<FVector*>(Result);
	Out = FVector(0, 0, 0);
	if (!ReadCamera(I, Stack, Camera))
		return;
	UViewport* V = Camera.Viewport;
	FCameraSceneNode Node(V, &V->BackBufferTarget, Camera.ViewActor, Camera.Location, Camera.Rotation, Camera.Fov);
	FCanvasUtil Util(&V->BackBufferTarget, V->FrameInterface);
	Out = Body(Location, Camera, Node, Util);
}
} // namespace

void UInteraction::execWorldToScreen(FFrame& Stack, void* Result)
{
	guard(UInteraction::execWorldToScreen);
	WithInteractionCamera(this, Stack, Result,
	                      [](const FVector& Location, const FInteractionCamera&, FCameraSceneNode& Node, FCanvasUtil& Util)
	                      {
		                      // The projected point is in -1..1; CanvasToScreen takes it
		                      // to the canvas's pixels (ScreenToCanvas is the other way).
		                      const FPlane Screen = Node.Project(Location);
		                      return Util.CanvasToScreen.TransformFVector(FVector(Screen.X, Screen.Y, Screen.Z));
	                      });
	unguard;
}

void UInteraction::execScreenToWorld(FFrame& Stack, void* Result)
{
	guard(UInteraction::execScreenToWorld);
	WithInteractionCamera(
	    this, Stack, Result,
	    [](const FVector& Location, const FInteractionCamera& Camera, FCameraSceneNode& Node, FCanvasUtil& Util)
	    {
		    // A canvas pixel into -1..1, where the camera deprojects.
		    const FVector Screen = Util.ScreenToCanvas.TransformFVector(Location);
		    // The near clipping distance goes in as W. Subtracting the camera's place turns the
		    // deprojected point into a direction, so script gets a direction and not a position.
		    const FVector Dir =
		        Node.Deproject(FPlane(Screen.X, Screen.Y, Screen.Z, NEAR_CLIPPING_PLANE)) - Camera.Location;
		    const FLOAT SizeSquared = Dir.SizeSquared();
		    // Infinite, NaN and tiny vectors give zero instead of a bad division; the limit is on
		    // the square, so it means a length of 0.0001. A Dir of (0, 3, 4) has the square 25, is
		    // scaled by 0.2 and gives (0, 0.6, 0.8).
		    return std::isfinite(SizeSquared) && SizeSquared >= 1e-8f ? Dir * (1.f / appSqrt(SizeSquared))
		                                                              : FVector(0, 0, 0);
	    });
	unguard;
}

// Does not travel itself. It leaves the request on the first viewport, where a later call replaces
// an earlier one, and drops it when there is no viewport.
void UInteractionMaster::execTravel(FFrame& Stack, void* /*Result*/)
{
	guard(UInteractionMaster::execTravel);
	P_GET_STR(URL);
	P_FINISH;
	if (UViewport* V = FirstViewport(Client))
	{
		V->PendingTravelURL = URL;
		V->PendingTravelType = 0;
		V->bPendingTravelItems = 0;
	}
	unguard;
}

namespace
{
// Rows pair a native's lookup name with its function. The null pair closes the table, so new rows
// go before it.
const FNativeTableRow GInteractionNatives[] = {
    {TEXT("intUInteractionexecInitialize"), ZR_NATIVE(UInteraction, execInitialize)},
    {TEXT("intUInteractionexecConsoleCommand"), ZR_NATIVE(UInteraction, execConsoleCommand)},
    {TEXT("intUInteractionexecWorldToScreen"), ZR_NATIVE(UInteraction, execWorldToScreen)},
    {TEXT("intUInteractionexecScreenToWorld"), ZR_NATIVE(UInteraction, execScreenToWorld)},
    {nullptr, nullptr},
};
const FNativeTableRow GInteractionMasterNatives[] = {
    {TEXT("intUInteractionMasterexecTravel"), ZR_NATIVE(UInteractionMaster, execTravel)},
    {nullptr, nullptr},
};
} // namespace

void* appFindEngineInteractionNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GInteractionNatives, Name));
}

void* appFindEngineInteractionMasterNative(const TCHAR* Name)
{
	return const_cast<Native*>(ZrFindNativeRow(GInteractionMasterNatives, Name));
}

/*-----------------------------------------------------------------------------
    Command origins.
-----------------------------------------------------------------------------*/

namespace
{
// Nonzero while a command from a download cache package is running. FScriptCommandOrigin sets and
// restores it.
UBOOL GFromCachedScript = 0;
} // namespace

// Finds the file an object was loaded from, through its own linker or else its outermost object's,
// and tests whether it lies under the cache folder.
UBOOL appIsFromDownloadCache(UObject* Object)
{
	guard(appIsFromDownloadCache);
	UObject* Top = Object;
	while (Top && Top->GetOuter())
		Top = Top->GetOuter();
	ULinkerLoad* Linker = Object ? Object->GetLinker() : nullptr;
	if (!Linker && Top)
		Linker = Top->GetLinker();
	// An object without a linker has no file to compare, and without a cache path there is no
	// folder, so both count as not from the cache.
	if (!Linker || !GSys || !GSys->CachePath.Len())
		return 0;
	const FString& File = Linker->Filename;
	const FString& Cache = GSys->CachePath;
	// The character after the prefix must be a separator. With the cache "../Cache",
	// "../Cache/a.u" matches, but "../CacheOld/a.u" does not, because its character 8 is 'O'. The
	// length test comes first so that this index exists.
	return File.Len() > Cache.Len() && appStrnicmp(*File, *Cache, Cache.Len()) == 0 &&
	       ((*File)[Cache.Len()] == '/' || (*File)[Cache.Len()] == '\\');
	unguard;
}

// Only ever raises the flag. A command from a local package that runs inside a cached one's
// command therefore stays marked.
FScriptCommandOrigin::FScriptCommandOrigin(UStruct* Caller) : Saved(GFromCachedScript)
{
	if (Caller && appIsFromDownloadCache(Caller))
		GFromCachedScript = 1;
}

FScriptCommandOrigin::~FScriptCommandOrigin()
{
	// Restores the saved value instead of 0, so scopes nest: an inner scope that began at 1 leaves
	// 1, and the outermost puts back 0.
	GFromCachedScript = Saved;
}

UBOOL appCommandFromCachedScript()
{
	return GFromCachedScript;
}

// Nonzero means the command was refused and logged, and UViewport::Exec then stops its chain.
// Outside a marked scope it returns 0.
UBOOL appRefuseCommandFromCachedScript(const TCHAR* Cmd)
{
	guard(appRefuseCommandFromCachedScript);
	if (!GFromCachedScript || !Cmd)
		return 0;
	static const TCHAR* const Refused[] = {TEXT("EXEC"),     TEXT("SET"),         TEXT("SETINI"),
	                                       TEXT("SETRES"),   TEXT("TOGGLEFULLSCREEN"), TEXT("NETSPEED"),
	                                       TEXT("RECORDMOVIE"), TEXT("SHADOWSHOT")};
	const TCHAR* Str = Cmd;
	UBOOL Refuse = 0;
	for (const TCHAR* Word : Refused)
	{
		// ParseCommand moves Str past a word it matches, so each test starts again from the whole
		// command.
		Str = Cmd;
		if (ParseCommand(&Str, Word))
		{
			Refuse = 1;
			break;
		}
	}
	// A screenshot with its own file name: the name is the caller's.
	Str = Cmd;
	if (!Refuse && ParseCommand(&Str, TEXT("SHOT")))
	{
		FString Mask;
		// A plain SHOT is let through, because TakeShot then takes the name from the
		// configuration. Any token after it makes this nonzero.
		Refuse = ParseToken(Str, Mask, 0);
	}
	if (Refuse)
		GLog->Logf(NAME_Warning, TEXT("Refused the command '%s' from a downloaded package's script"),
		           *FString(Cmd).Left(64));
	return Refuse;
	unguard;
}
