// The headless client, viewport and probes of the game engine's tests.
#include "HeadlessClient.h"

#include <stdarg.h>
#include <stdio.h>

// Stands in for a window, a renderer and the script-side listeners, and turns the overridden calls
// that reach them into text lines in one shared log, which tests compare in order. FHeadlessSetup
// builds the objects from the engine down to the canvas and controller, and its destructor unhooks
// and unroots them. A probe's script class offers the event functions by name, while ProcessEvent
// in its native base reads the parameter block and logs it. The log belongs to the whole process
// and each setup empties it, so two setups alive at once would mix their lines.
IMPLEMENT_CLASS(UHeadlessCanvas)
IMPLEMENT_CLASS(UHeadlessViewport)
IMPLEMENT_CLASS(UHeadlessClient)
IMPLEMENT_CLASS(UHeadlessGameEngine)
IMPLEMENT_CLASS(AProgressProbe)
IMPLEMENT_CLASS(AVignetteProbe)
IMPLEMENT_CLASS(UInteractionMasterProbe)
IMPLEMENT_CLASS(UConsoleProbe)

namespace
{
// A render device that can be made (the base class is abstract).
class UHeadlessRenderDevice : public URenderDevice
{
	DECLARE_CLASS(UHeadlessRenderDevice, URenderDevice, CLASS_Transient, EngineTest)
public:
	UHeadlessRenderDevice() {}
};
} // namespace
IMPLEMENT_CLASS(UHeadlessRenderDevice)

namespace ZrHeadless
{
std::vector<std::string>& Log()
{
	// Built on the first call, so it does not depend on the order in which static objects are
	// initialised. The returned reference stays valid between calls.
	static std::vector<std::string> Lines;
	return Lines;
}

namespace
{
// The attribute makes the compiler check the arguments against the format. Engine strings
// therefore go through Narrow before they are passed to %s.
void Line(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* Fmt, ...)
{
	char Buf[1024];
	va_list Args;
	va_start(Args, Fmt);
	// Output is cut to 1023 characters plus the terminator, so a longer message is logged
	// shortened rather than overflowing the buffer.
	vsnprintf(Buf, sizeof(Buf), Fmt, Args);
	va_end(Args);
	Log().push_back(Buf);
}

// A script subclass of Native whose event functions (empty) the engine
// finds by name.
UClass* MakeProbeClass(const TCHAR* Name, UClass* Native, std::initializer_list<const TCHAR*> Events)
{
	FScriptClassBuilder B(TEXT("HeadlessScripts"), Name, Native);
	for (const TCHAR* Event : Events)
	{
		// Each body is a return of nothing followed by the end-of-script token. The probes
		// override ProcessEvent without calling the parent, so sending an event to a probe does
		// not run this code.
		UFunction* F = B.AddFunction(Event);
		FScriptAssembler A;
		A.Token(EX_Return).Nothing();
		A.Token(EX_EndOfScript);
		B.SetCode(F, A);
	}
	// A failed build gives null, and the static in the calling function then keeps that null for
	// the rest of the process.
	if (!B.Finish())
		return nullptr;
	// The callers hold the class in a static pointer, which the garbage collector does not follow,
	// so the class has to be rooted.
	B.GetClass()->AddToRoot();
	return B.GetClass();
}
} // namespace

UClass* ProgressProbeClass()
{
	static UClass* Class =
	    MakeProbeClass(TEXT("ProgressProbePC"), AProgressProbe::StaticClass(),
	                   {TEXT("SetProgressMessage"), TEXT("SetProgressTime"), TEXT("ProgressCommand")});
	return Class;
}

UClass* VignetteProbeClass()
{
	static UClass* Class =
	    MakeProbeClass(TEXT("VignetteProbe"), AVignetteProbe::StaticClass(), {TEXT("Init"), TEXT("DrawVignette")});
	return Class;
}

// Has the same native base and events as VignetteProbeClass. Only the class name differs, and the
// Init line starts with it, so a log shows which of the two screens was made.
UClass* TeamScreenProbeClass()
{
	static UClass* Class =
	    MakeProbeClass(TEXT("TeamScreenProbe"), AVignetteProbe::StaticClass(), {TEXT("Init"), TEXT("DrawVignette")});
	return Class;
}

UClass* InteractionMasterProbeClass()
{
	static UClass* Class = MakeProbeClass(TEXT("InteractionMasterProbe"), UInteractionMasterProbe::StaticClass(),
	                                      {TEXT("NotifyLevelChange"), TEXT("Process_KeyType"), TEXT("Process_KeyEvent"),
	                                       TEXT("Process_Tick"), TEXT("Process_PreRender"), TEXT("Process_PostRender"),
	                                       TEXT("Process_Message")});
	return Class;
}

UClass* ConsoleProbeClass()
{
	static UClass* Class = MakeProbeClass(TEXT("ConsoleProbe"), UConsoleProbe::StaticClass(), {TEXT("ConnectFailure")});
	return Class;
}

// The object system, the engine classes and the engine names must be ready before the first object
// is constructed.
FHeadlessSetup::FHeadlessSetup()
{
	ZrEngineTest::EnsureObjects();
	RegisterEngineClasses();
	appInitEngineNames();
	SavedScriptable = GIsScriptable;
	GIsScriptable = 1;
	Log().clear();
	UObject* Transient = UObject::GetTransientPackage();
	Engine = ConstructObject<UHeadlessGameEngine>(UHeadlessGameEngine::StaticClass(), Transient);
	Client = ConstructObject<UHeadlessClient>(UHeadlessClient::StaticClass(), Transient);
	Viewport = ConstructObject<UHeadlessViewport>(UHeadlessViewport::StaticClass(), Client);
	Canvas = ConstructObject<UHeadlessCanvas>(UHeadlessCanvas::StaticClass(), Viewport);
	LevelInfo = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), Transient);
	LevelInfo->bPlayBegun = 1;
	// The class is made at run time, so the object is constructed through a UClass pointer. The
	// cast holds because the class was built on AProgressProbe.
	Controller = static_cast<AProgressProbe*>(UObject::StaticConstructObject(ProgressProbeClass(), Transient));
	Controller->ScriptInit(LevelInfo);
	Engine->Client = Client;
	Viewport->Canvas = Canvas;
	Viewport->RenDev = ConstructObject<URenderDevice>(UHeadlessRenderDevice::StaticClass(), Transient);
	// This pointer and the canvas's Batcher point at members of this struct, not at collected
	// objects, so they are valid only while the setup lives.
	Viewport->LentInterface = &RI;
	Viewport->Actor = Controller;
	Canvas->Batcher = &Batcher;
	// The struct's plain pointers do not keep objects from garbage collection. The destructor
	// unroots the same list and reads the render device from the viewport again, so a test that
	// replaces RenDev must put it back.
	for (UObject* Obj :
	     std::initializer_list<UObject*>{Engine, Client, Viewport, Canvas, LevelInfo, Controller, Viewport->RenDev})
		Obj->AddToRoot();
}

FHeadlessSetup::~FHeadlessSetup()
{
	// A pending level left by a test is cancelled while the engine still has its client.
	if (Engine->GPendingLevel)
		Engine->CancelPending();
	Engine->Client = nullptr;
	// The client is the texture code's client while it lives.
	if (UTexture::__Client == Client)
		UTexture::__Client = nullptr;
	// The canvas and viewport can outlive this struct until they are collected, so their pointers
	// to its members are cleared. FrameInterface is among them because a Lock without an Unlock
	// leaves it set.
	Canvas->Batcher = nullptr;
	Viewport->LentInterface = nullptr;
	Viewport->FrameInterface = nullptr;
	for (UObject* Obj :
	     std::initializer_list<UObject*>{Engine, Client, Viewport, Canvas, LevelInfo, Controller, Viewport->RenDev})
		Obj->RemoveFromRoot();
	GIsScriptable = SavedScriptable;
}
} // namespace ZrHeadless

using ZrHeadless::Line;
using ZrHeadless::Narrow;

void FHeadlessRenderInterface::Clear(UBOOL UseColor, FColor, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil,
                                     DWORD Stencil)
{
	// Flags are reduced to 0 or 1 and the colour value is left out. Clearing colour and depth to 1
	// gives "Clear color=1 depth=1:1.00 stencil=0:0".
	Line("Clear color=%d depth=%d:%.2f stencil=%d:%u", UseColor ? 1 : 0, UseDepth ? 1 : 0, Depth, UseStencil ? 1 : 0,
	     Stencil);
}

void FHeadlessBatcher::Flush()
{
	Line("Flush");
}

void UHeadlessCanvas::Update()
{
	Line("Update");
}

UBOOL UHeadlessViewport::Lock(BYTE*, INT*)
{
	// Logged before the answer is checked, so a refused lock leaves a line too, but does not touch
	// FrameInterface.
	Line("Lock");
	if (!LockAnswer)
		return 0;
	FrameInterface = LentInterface;
	return 1;
}

void UHeadlessViewport::Unlock()
{
	Line("Unlock");
	FrameInterface = nullptr;
}

void UHeadlessViewport::Present()
{
	Line("Present");
}

void UHeadlessViewport::MovieEncodeStop()
{
	Line("MovieEncodeStop");
}

void UHeadlessGameEngine::Draw(UViewport* Viewport, UBOOL Blit, BYTE* HitData, INT* HitSize)
{
	// hit is 1 when either of the two hit pointers is given.
	Line("Draw %s blit=%d hit=%d", Viewport ? Narrow(Viewport->GetName()).c_str() : "none", Blit ? 1 : 0,
	     HitData || HitSize ? 1 : 0);
}

void AProgressProbe::ProcessEvent(UFunction* Function, void* Parms, void*)
{
	// The name decides which parameter struct Parms is cast to, so a new event with parameters
	// needs its own branch. Without one only its name is logged and Parms stays unread.
	const std::string Name = Narrow(Function->GetName());
	if (Name == "SetProgressMessage")
	{
		const auto* P = static_cast<APlayerControllerEvents::SetProgressMessage_Parms*>(Parms);
		Line("SetProgressMessage %d '%s' %d,%d,%d,%d", P->Index, Narrow(*P->S).c_str(), P->C.R, P->C.G, P->C.B, P->C.A);
	}
	else if (Name == "SetProgressTime")
		Line("SetProgressTime %.2f", static_cast<APlayerControllerEvents::SetProgressTime_Parms*>(Parms)->T);
	else if (Name == "ProgressCommand")
	{
		const auto* P = static_cast<APlayerControllerEvents::ProgressCommand_Parms*>(Parms);
		Line("ProgressCommand '%s' '%s' '%s'", Narrow(*P->Cmd).c_str(), Narrow(*P->Msg1).c_str(),
		     Narrow(*P->Msg2).c_str());
	}
	else
		Line("%s", Name.c_str());
}

void AVignetteProbe::ProcessEvent(UFunction* Function, void* Parms, void*)
{
	if (Function->GetFName() == ENGINE_Init)
	{
		// Init logs the probe's own MapName and LoadingGameClass rather than parameters, so both
		// must be set before the event is sent.
		Line("%s Init %s %s", Narrow(GetClass()->GetName()).c_str(), Narrow(*MapName).c_str(),
		     LoadingGameClass ? Narrow(LoadingGameClass->GetName()).c_str() : "none");
		return;
	}
	// Any event other than Init is read as DrawVignette, and its Parms must have that layout.
	const auto* P = static_cast<AVignetteEvents::DrawVignette_Parms*>(Parms);
	Line("%s %s %.2f", Narrow(Function->GetName()).c_str(), P->C ? Narrow(P->C->GetName()).c_str() : "none",
	     P->Progress);
}

void UInteractionMasterProbe::ProcessEvent(UFunction* Function, void* Parms, void*)
{
	// Every event but Process_Message has its interaction list first.
	const TArray<UInteraction*>* List =
	    Function->GetFName() == FName(TEXT("Process_Message"))
	        ? &static_cast<UInteractionMasterEvents::Process_Message_Parms*>(Parms)->InteractionArray
	        : &static_cast<UInteractionMasterEvents::NotifyLevelChange_Parms*>(Parms)->Interactions;
	// Names are joined by commas without spaces, as in "GlobalA,GlobalB". A null entry is written
	// as "none", and an empty list gives "[]".
	std::string Names;
	for (INT i = 0; i < List->Num(); i++)
		Names += (i ? "," : "") + ((*List)(i) ? Narrow((*List)(i)->GetName()) : std::string("none"));
	Line("%s [%s]", Narrow(Function->GetName()).c_str(), Names.c_str());
}

void UConsoleProbe::ProcessEvent(UFunction* Function, void* Parms, void*)
{
	// The console's ConnectFailure: the reason, then the address to retry.
	const auto* P = static_cast<const FString*>(Parms);
	// Parms is read as two strings in a row without a check of the function's name, so an event
	// with other parameters would need a branch of its own.
	Line("%s '%s' '%s'", Narrow(Function->GetName()).c_str(), Narrow(*P[0]).c_str(), Narrow(*P[1]).c_str());
}
