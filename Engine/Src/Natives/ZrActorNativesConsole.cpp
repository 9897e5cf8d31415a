// Script natives through which an actor runs console commands, copies an
// object to the clipboard, speaks, stops with an error, measures time and
// asks a few engine states; and the weapon's fire-mode start.
#include "ZrActorNatives.h"
#include "ZrEngine.h"
#include "ZrEngineShells.h"
#include "ZrEngineStats.h"
#include "ZrLevel.h"
#include "ZrNativeArgs.h"
#include "ZrStats.h"

namespace
{
// The class flag of classes whose actors script keeps hidden.
constexpr DWORD CLASS_ScriptHidden = 0x00400000;
} // namespace

/*-----------------------------------------------------------------------------
    Console commands.
-----------------------------------------------------------------------------*/

FString appScriptConsoleCommand(FExec* Target, UStruct* Caller, const FString& Command, UBOOL bWriteToLog)
{
	guard(appScriptConsoleCommand);
	const FString Cmd = Command.Len() > MAX_SCRIPT_CONSOLE_COMMAND ? Command.Left(MAX_SCRIPT_CONSOLE_COMMAND) : Command;
	FStringOutputDevice Out;
	if (!Target)
		return FString();
	// Script of a downloaded package may not reach the commands that write
	// files or change settings: the engine's chain does not always pass
	// the viewport, which refuses them, so the refusal is asked here.
	const FScriptCommandOrigin Origin(Caller);
	if (appRefuseCommandFromCachedScript(*Cmd))
		return FString();
	Target->Exec(*Cmd, bWriteToLog ? *GLog : static_cast<FOutputDevice&>(Out));
	return static_cast<const FString&>(Out);
	unguard;
}

void AActor::execConsoleCommand(FFrame& Stack, void* Result)
{
	P_GET_STR(Command);
	P_GET_UBOOL_OPTX(bWriteToLog, 0);
	P_FINISH;
	UEngine* Engine = XLevel ? XLevel->Engine : nullptr;
	*static_cast<FString*>(Result) = appScriptConsoleCommand(Engine, Stack.Node, Command, bWriteToLog);
}

/*-----------------------------------------------------------------------------
    The clipboard.
-----------------------------------------------------------------------------*/

namespace
{
// The pieces of an actor that never go into its clipboard text: cleared
// while the text is written and put back on every way out.
class FClipboardActorPieces
{
public:
	explicit FClipboardActorPieces(AActor* InActor)
	    : Actor(InActor), Level(InActor->Level), Region(InActor->Region), PhysicsVolume(InActor->PhysicsVolume),
	      bScriptStarted(InActor->bScriptStarted)
	{
		Actor->Level = nullptr;
		Actor->Region = FPointRegion();
		Actor->PhysicsVolume = nullptr;
		Actor->bScriptStarted = 0;
	}
	~FClipboardActorPieces()
	{
		Actor->Level = Level;
		Actor->Region = Region;
		Actor->PhysicsVolume = PhysicsVolume;
		Actor->bScriptStarted = bScriptStarted;
	}
	FClipboardActorPieces(const FClipboardActorPieces&) = delete;
	FClipboardActorPieces& operator=(const FClipboardActorPieces&) = delete;

private:
	AActor* Actor;
	ALevelInfo* Level;
	FPointRegion Region;
	APhysicsVolume* PhysicsVolume;
	UBOOL bScriptStarted;
};

// The property lines of Object that differ from its class's defaults,
// indented by three blanks.
void ExportClipboardProperties(FOutputDevice& Out, UObject* Object)
{
	UClass* Class = Object->GetClass();
	BYTE* Defaults = Class->Defaults.Num() == Class->GetPropertiesSize() ? Class->GetDefaults() : nullptr;
	UObject::ExportProperties(Out, Class, reinterpret_cast<BYTE*>(Object), 2, Class, Defaults);
}
} // namespace

FString appObjectClipboardText(UObject* Object)
{
	guard(appObjectClipboardText);
	FStringOutputDevice Out;
	if (!Object)
		return FString();
	if (AActor* Actor = Cast<AActor>(Object))
	{
		const FClipboardActorPieces Cleared(Actor);
		Out.Serialize(TEXT("Begin Map\r\n"), NAME_Log);
		Out.Serialize(*FString::Printf(TEXT("Begin Actor Class=%s Name=%s\r\n"), Actor->GetClass()->GetName(),
		                         Actor->GetName()),
		              NAME_Log);
		ExportClipboardProperties(Out, Actor);
		Out.Serialize(TEXT("End Actor\r\n"), NAME_Log);
		Out.Serialize(TEXT("Begin Surface\r\n"), NAME_Log);
		Out.Serialize(TEXT("End Surface\r\n"), NAME_Log);
		Out.Serialize(TEXT("End Map\r\n"), NAME_Log);
	}
	else
	{
		Out.Serialize(*FString::Printf(TEXT("Begin Object Class=%s Name=%s\r\n"), Object->GetClass()->GetName(),
		                         Object->GetName()),
		              NAME_Log);
		ExportClipboardProperties(Out, Object);
		Out.Serialize(TEXT("End Object\r\n"), NAME_Log);
	}
	return static_cast<const FString&>(Out);
	unguard;
}

void AActor::execCopyObjectToClipboard(FFrame& Stack, void* /*Result*/)
{
	P_GET_OBJECT(UObject, Object);
	P_FINISH;
	if (Object)
		appClipboardCopy(*appObjectClipboardText(Object));
}

/*-----------------------------------------------------------------------------
    Speech and errors.
-----------------------------------------------------------------------------*/

void AActor::execTextToSpeech(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(Text);
	FLOAT Volume = 0.f;
	Stack.Step(Stack.Object, &Volume);
	P_FINISH;
	TextToSpeech(Text, Volume);
}

void AActor::execError(FFrame& Stack, void* /*Result*/)
{
	P_GET_STR(Message);
	P_FINISH;
	// The frame names the object, the function and the code offset.
	Stack.Log(*Message);
	if (XLevel)
		XLevel->DestroyActor(this);
}

/*-----------------------------------------------------------------------------
    Timing.
-----------------------------------------------------------------------------*/

DWORD (*GNativeCyclesSeam)() = nullptr;

DWORD appNativeCycles()
{
	return GNativeCyclesSeam ? GNativeCyclesSeam() : appCycles();
}

FLOAT appUnClockMilliseconds(FLOAT Variable, DWORD Cycles)
{
	// Variable holds the negated start: the span is the sum, with the 2^32
	// wrap of the count added back; the clock's own cost is taken off
	// without going below 0, as appCyclesSpan does.
	DOUBLE Span = DOUBLE(Variable) + DOUBLE(Cycles);
	if (Span < 0.0)
		Span += 4294967296.0;
	const DOUBLE Counted = Span > DOUBLE(CYCLES_CLOCK_COST) ? Span - DOUBLE(CYCLES_CLOCK_COST) : 0.0;
	return FLOAT(Counted * GSecondsPerCycle * 1000.0);
}

// The starts of the open DebugClock measurements, innermost last; a pair
// deeper than the stack counts from the deepest start kept.
namespace
{
DWORD GDebugClockStarts[16];
INT GDebugClockDepth = 0;
} // namespace

void AActor::execDebugClock(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	const DWORD Now = appNativeCycles();
	GDebugClockStarts[GDebugClockDepth < 16 ? GDebugClockDepth : 15] = Now;
	GDebugClockDepth++;
}

void AActor::execDebugUnclock(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	const DWORD Now = appNativeCycles();
	// An unclock without its clock counts nothing.
	if (GDebugClockDepth <= 0)
		return;
	GDebugClockDepth--;
	const DWORD Start = GDebugClockStarts[GDebugClockDepth < 16 ? GDebugClockDepth : 15];
	GStats.AddDword(GEngineStats.STATS_Game_ScriptDebug, appCyclesSpan(Start, Now));
}

void AActor::execClock(FFrame& Stack, void* /*Result*/)
{
	ZrNativeArgs::TOut<FLOAT> Time(Stack);
	P_FINISH;
	Time.Set(Time.Get() - FLOAT(appNativeCycles()));
}

void AActor::execUnClock(FFrame& Stack, void* /*Result*/)
{
	ZrNativeArgs::TOut<FLOAT> Time(Stack);
	P_FINISH;
	Time.Set(appUnClockMilliseconds(Time.Get(), appNativeCycles()));
}

/*-----------------------------------------------------------------------------
    Engine states.
-----------------------------------------------------------------------------*/

void AActor::execResetStaticFilterState(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	if (XLevel)
		XLevel->ResetStaticFilterState(this);
}

void AActor::execShouldBeHidden(FFrame& Stack, void* Result)
{
	P_FINISH;
	*static_cast<UBOOL*>(Result) = (GetClass()->ClassFlags & CLASS_ScriptHidden) ? 1 : 0;
}

void AWeapon::execInitWeaponFires(FFrame& Stack, void* /*Result*/)
{
	P_FINISH;
	for (INT Mode = 0; Mode < 2; Mode++)
		if (WeaponFires[Mode])
			WeaponFires[Mode]->InitExecution();
}
