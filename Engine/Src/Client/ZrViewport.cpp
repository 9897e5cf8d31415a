// The platform-independent viewport: construction, the frame protocol
// (Lock, Unlock, a Present at the start of the next frame), hit proxies,
// input reading and destruction; and the canvas and input shells it makes.
#include "Engine.h"

/*-----------------------------------------------------------------------------
    The view facts of a player controller.
-----------------------------------------------------------------------------*/

FPlayerViewFacts appPlayerViewFactsDefault(APlayerController* Controller)
{
	FPlayerViewFacts Facts;
	if (Controller)
	{
		Facts.RendMap = Controller->RendMap;
		Facts.ShowFlags = Controller->ShowFlags;
		Facts.bFixedVisibility = Controller->bFixedVisibility ? 1 : 0;
		Facts.FixedLocation = Controller->FixedLocation;
		Facts.FixedRotation = Controller->FixedRotation;
		Facts.FixedWorldToCamera = Controller->FixedWorldToCamera;
		// A field of view that is no usable angle (a controller made without
		// its script defaults) keeps the game's.
		if (Controller->FovAngle >= 1.f && Controller->FovAngle <= 179.f)
			Facts.FovAngle = Controller->FovAngle;
		Facts.FlashScale = Controller->FlashScale;
		Facts.FlashFog = Controller->FlashFog;
	}
	return Facts;
}

namespace
{

// A class named in [Engine.Engine] of the main ini, or Base when the key
// is missing (tools and tests without an ini).
UClass* LoadIniClass(UClass* Base, const TCHAR* Key)
{
	FString Value;
	if (!GConfig || !GConfig->GetString(TEXT("Engine.Engine"), Key, Value) || !Value.Len())
		return Base;
	const FString Ref = FString(TEXT("ini:Engine.Engine.")) + Key;
	UClass* Class = UObject::StaticLoadClass(UObject::StaticClass(), nullptr, *Ref, nullptr, LF_Fatal, nullptr);
	if (!Class || !Class->IsChildOf(Base))
		appErrorf(TEXT("Cast of %s to %s failed"), Class ? *Class->GetPathName() : *Value, Base->GetName());
	return Class;
}

// What the render devices ask of any viewport.
void InstallViewportHooks()
{
	GRenderViewportHooks.GetSizeX = [](UViewport* V) { return V ? V->SizeX : 0; };
	GRenderViewportHooks.GetSizeY = [](UViewport* V) { return V ? V->SizeY : 0; };
	GRenderViewportHooks.ResizeViewport = [](UViewport* V, DWORD Flags, INT X, INT Y, UBOOL Save) -> UBOOL
	{ return V ? V->ResizeViewport(Flags, X, Y, Save) : 0; };
	GRenderViewportHooks.ClearPendingFrame = [](UViewport* V)
	{
		if (V)
			V->PendingFrame = 0;
	};
	// Animated and procedural textures step by the frame's program time.
	GRenderViewportHooks.GetCurrentTime = [](UViewport*) -> DOUBLE { return GCurrentTime; };
	GRenderViewportHooks.GetGamma = [](UViewport* V, FLOAT& B, FLOAT& C, FLOAT& G) -> UBOOL
	{
		UClient* Client = V ? Cast<UClient>(V->GetOuter()) : nullptr;
		if (!Client)
			return 0;
		B = Client->Brightness;
		C = Client->Contrast;
		G = Client->Gamma;
		return 1;
	};
}
} // namespace

FPlayerViewFacts (*GPlayerViewFacts)(APlayerController* Controller) = &appPlayerViewFactsDefault;

FPlayerViewFacts appPlayerViewFacts(APlayerController* Controller)
{
	return GPlayerViewFacts ? GPlayerViewFacts(Controller) : FPlayerViewFacts();
}

/*-----------------------------------------------------------------------------
    FViewportRenderTarget.
-----------------------------------------------------------------------------*/

INT FViewportRenderTarget::GetWidth()
{
	return Viewport ? Viewport->SizeX : 0;
}

INT FViewportRenderTarget::GetHeight()
{
	return Viewport ? Viewport->SizeY : 0;
}

INT FViewportRenderTarget::GetFormat()
{
	// 2 is the 16-bit format.
	return Viewport && Viewport->BytesPerPixel == 2 ? 2 : TEXF_RGBA8;
}

/*-----------------------------------------------------------------------------
    UViewport.
-----------------------------------------------------------------------------*/

UViewport::UViewport()
{
	guard(UViewport::UViewport);
	// 1.
	BackBufferTarget.Viewport = this;
	TerrainPoint = FVector(0, 0, 0);
	BackBufferTarget.CacheId = (GMakeCacheIDIndex++ << 8) + CID_Texture;
	InstallViewportHooks();
	// 2.
	UClient* Client = Cast<UClient>(GetOuter());
	if (Client)
		Client->Viewports.AddItem(this);
	// 3, 4.
	UClass* CanvasClass = LoadIniClass(UCanvas::StaticClass(), TEXT("Canvas"));
	Canvas = ConstructObject<UCanvas>(CanvasClass, UObject::GetTransientPackage());
	Canvas->Init(this);
	UClass* InputClass = LoadIniClass(UInput::StaticClass(), TEXT("Input"));
	Input = ConstructObject<UInput>(InputClass, UObject::GetTransientPackage());
	// 5.
	PresentTime = FrameTime = GUseFixedTimeStep ? 0.0 : GCurrentTime;
	PendingRepaint = 0;
	BytesPerPixel = 4;
	OrthoScaleX = OrthoScaleY = 1.f;
	LetterboxRatio = 1.66f;
	CinematicsRatio = 1.f;
	ViewAxisScaleX = ViewAxisScaleY = 1.f;
	SavedFovAngle = 90.f;
	SavedShowFlags = SHOW_EditorDefault;
	SavedRendMap = RMODE_PlayerDefault;
	SavedRendOption = 0;
	SavedFixedVisibility = 0;
	SavedThirdPersonView = 0;
	RenDev = nullptr;
	AuxObject = nullptr;
	FrameInterface = nullptr;
	LodSceneNode = nullptr;
	OffscreenPixels = nullptr;
	NextStencilBit = 0;
	// 6. The console interaction comes with the interaction master's
	// script side.
	unguard;
}

void UViewport::Destroy()
{
	guard(UViewport::Destroy);
	UEngine* Engine = nullptr;
	if (UClient* Client = Cast<UClient>(GetOuter()))
		Engine = Client->Engine;
	// 1. The audio device's viewport comes with the audio subsystem.
	// 2.
	CloseWindow();
	// 3. During a collection the canvas and input are unreachable with the
	// viewport and are purged with it.
	if (!GIsGarbageCollecting)
	{
		// Each goes through its own Destroy (the canvas's frees the
		// batcher, a device's its resources).
		appNetDestroyObject(Input);
		appNetDestroyObject(Canvas);
	}
	Input = nullptr;
	Canvas = nullptr;
	// 4.
	if (RenDev)
	{
		if (Engine && RenDev == Engine->RenderDevice)
			RenDev->Flush(this);
		else
		{
			RenDev->Exit(this);
			if (!GIsGarbageCollecting)
				appNetDestroyObject(RenDev);
		}
		RenDev = nullptr;
	}
	// 5.
	if (UClient* Client = Cast<UClient>(GetOuter()))
		Client->Viewports.RemoveItem(this);
	HitSizes.Empty();
	PendingTravelURL.Empty();
	UPlayer::Destroy();
	unguard;
}

void UViewport::Serialize(FArchive& Ar)
{
	guard(UViewport::Serialize);
	UPlayer::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&Console) << AuxObject << *reinterpret_cast<UObject**>(&Canvas)
	   << *reinterpret_cast<UObject**>(&RenDev) << *reinterpret_cast<UObject**>(&Input);
	unguard;
}

void UViewport::Serialize(const TCHAR* Text, EName Event)
{
	guard(UViewport::Serialize);
	// What a command prints to the viewport reaches the interactions (the
	// console shows it) and the log. Text a message handler prints in turn
	// (a command it runs) goes to the log only, so that a handler cannot
	// feed itself without end.
	static UBOOL InMessage = 0;
	UClient* Client = Cast<UClient>(GetOuter());
	if (Client && Client->InteractionMaster && !InMessage)
	{
		struct FInMessage
		{
			FInMessage() { InMessage = 1; }
			~FInMessage() { InMessage = 0; }
		} Scope;
		Client->InteractionMaster->MasterProcessMessage(FString(Text), FLOAT(Event));
	}
	GLog->Serialize(Text, Event);
	unguard;
}

void UViewport::ReadInput(FLOAT DeltaSeconds)
{
	guard(UViewport::ReadInput);
	check(Input);
	if (DeltaSeconds != -1.f)
		UpdateInput(0, DeltaSeconds);
	Input->ReadInput(DeltaSeconds, *GLog);
	unguard;
}

UBOOL UViewport::Lock(BYTE* HitData, INT* HitSize)
{
	guard(UViewport::Lock);
	check(RenDev);
	if (GUseFixedTimeStep)
		FrameTime += GFixedTimeStep;
	else
		FrameTime = GCurrentTime;
	bHitTestFrame = HitData != nullptr;
	LockCount++;
	FrameInterface = RenDev->Lock(this, HitData, HitSize);
	NextStencilBit = (Actor && appPlayerViewFacts(Actor).RendMap == 8) ? 0x10 : 1;
	return FrameInterface != nullptr;
	unguard;
}

void UViewport::Unlock()
{
	guard(UViewport::Unlock);
	// (Script may have destroyed the viewport's actor during the frame:
	// the device is unlocked all the same.)
	check(RenDev);
	check(HitSizes.Num() == 0);
	RenDev->Unlock(FrameInterface);
	PendingFrame = 1;
	unguard;
}

void UViewport::Present()
{
	guard(UViewport::Present);
	check(PendingFrame);
	PendingFrame = 0;
	MovieEncodeFrame();
	if (RenDev)
		RenDev->Present(this);
	PendingRepaint = 0;
	PresentTime = FrameTime;
	unguard;
}

UBOOL UViewport::SetDrag(UBOOL NewDrag)
{
	guard(UViewport::SetDrag);
	const UBOOL Old = bDragging;
	bDragging = NewDrag;
	// A press that starts or ends a drag tells the engine (which captures
	// and releases the mouse).
	UClient* Owner = Cast<UClient>(GetOuter());
	if (GIsRunning && Owner && Owner->Engine && (Old != 0) != (NewDrag != 0))
		Owner->Engine->MouseDelta(this, NewDrag ? MOUSE_PressBegins : MOUSE_PressEnds, 0.f, 0.f);
	return Old;
	unguard;
}

UBOOL UViewport::IsWire()
{
	guard(UViewport::IsWire);
	if (!Actor)
		return 0;
	const INT M = appPlayerViewFacts(Actor).RendMap;
	const UBOOL NoNodes = !Actor->XLevel || !Actor->XLevel->Model || Actor->XLevel->Model->Nodes.Num() == 0;
	const UBOOL Wire = NoNodes || M == 1 || M == 13 || M == 14 || M == 15;
	return Wire && M != 16 && M != 18 && M != 19 && M != 20 && M != 21 && M != 26 && M != 30 && M != 31;
	unguard;
}

void UViewport::PushHit(BYTE* Data, INT Size)
{
	guard(UViewport::PushHit);
	// The size word follows the proxy's table of operations.
	const PTRINT SizeWord = Size;
	appMemcpy(Data + sizeof(void*), &SizeWord, sizeof(SizeWord));
	HitSizes.AddItem(Size);
	if (FrameInterface)
		FrameInterface->PushHit(Data, Size);
	unguard;
}

void UViewport::PopHit(UBOOL Force)
{
	guard(UViewport::PopHit);
	check(HitSizes.Num());
	const INT Size = HitSizes.Last();
	HitSizes.Remove(HitSizes.Num() - 1);
	if (FrameInterface)
		FrameInterface->PopHit(Size, Force);
	unguard;
}

BYTE* UViewport::ExecuteHits(BYTE* HitData, INT HitSize, const TCHAR* OverrideClass)
{
	guard(UViewport::ExecuteHits);
	// The records become a parent chain; the innermost one is the hit. A
	// record whose size is too small to hold its header, or runs past the
	// buffer, ends the walk and nothing executes.
	const INT Header = INT(2 * sizeof(void*));
	BYTE* Hit = nullptr;
	BYTE* Prev = nullptr;
	BYTE* P = HitData;
	INT Remaining = HitSize;
	while (P && Remaining > 0)
	{
		if (Remaining < Header)
			return nullptr;
		PTRINT Word = 0;
		appMemcpy(&Word, P + sizeof(void*), sizeof(Word));
		const SQWORD Size = SQWORD(Word);
		if (Size < Header || Size > Remaining)
			return nullptr;
		appMemcpy(P + sizeof(void*), &Prev, sizeof(Prev));
		Remaining -= INT(Size);
		// Each record is a copy of the proxy pushed: its table of
		// operations answers for it.
		if (!OverrideClass || reinterpret_cast<HHitProxy*>(P)->IsA(OverrideClass))
			Hit = P;
		Prev = P;
		P += Size;
	}
	return Remaining == 0 ? Hit : nullptr;
	unguard;
}

BYTE* UViewport::ExecuteHits(const FHitCause& Cause, BYTE* HitData, INT HitSize, const TCHAR* OverrideClass,
                             FColor* ColorResult, AActor** ActorResult)
{
	guard(UViewport::ExecuteHits);
	BYTE* Hit = ExecuteHits(HitData, HitSize, OverrideClass);
	if (!Hit)
		return nullptr;
	HHitProxy* Proxy = reinterpret_cast<HHitProxy*>(Hit);
	if (ColorResult)
		appMemcpy(ColorResult, Hit + 2 * sizeof(void*), sizeof(FColor));
	else if (ActorResult)
		*ActorResult = Proxy->GetActor();
	else
		Proxy->Click(Cause);
	return Hit;
	unguard;
}

UBOOL appSaveViewportBitmap(UViewport* Viewport, const TCHAR* File)
{
	guard(appSaveViewportBitmap);
	if (!Viewport || !Viewport->RenDev || Viewport->SizeX <= 0 || Viewport->SizeY <= 0)
		return 0;
	FMemStackMark Mark(GMem);
	const SQWORD Bytes = SQWORD(Viewport->SizeX) * Viewport->SizeY * 4;
	if (Bytes > FMemStack::MaxAllocSize)
		return 0;
	FColor* Pixels = reinterpret_cast<FColor*>(GMem.PushBytes(Bytes, 8));
	appMemzero(Pixels, Bytes);
	Viewport->RenDev->ReadPixels(Viewport, Pixels, 0);
	return appCreateBitmap(File, Viewport->SizeX, Viewport->SizeY, Pixels, GFileManager) == 0;
	unguard;
}
