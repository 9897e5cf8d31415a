// A client without a window for the game engine's tests: a headless client,
// viewport, canvas, batcher and render interface that write what is asked
// of them into one shared log, and probes (a player controller, a vignette
// and an interaction master) that log the script events they receive.
//
// The probes are native test classes whose ProcessEvent records the event
// and its native parameter block; script subclasses made with ScriptKit give
// them the event functions (empty bodies), so that the engine finds them.
#pragma once

#include "EngineTestSupport.h"
#include "ScriptKit.h"
#include "TestSupport.h"

#include <string>
#include <vector>

namespace ZrHeadless
{
// Everything the headless parts and the probes were asked, in order.
std::vector<std::string>& Log();
using ZrTest::Narrow;
} // namespace ZrHeadless

// A render interface that draws nothing and logs its clears.
class FHeadlessRenderInterface : public FIgnoringRenderInterface
{
public:
	void Clear(UBOOL UseColor, FColor Color, UBOOL UseDepth, FLOAT Depth, UBOOL UseStencil, DWORD Stencil) override;
};

// A batcher that logs its flushes.
class FHeadlessBatcher : public FCanvasUtil
{
public:
	void Flush() override;
};

class UHeadlessCanvas : public UCanvas
{
	DECLARE_CLASS(UHeadlessCanvas, UCanvas, CLASS_Transient, EngineTest)
public:
	UHeadlessCanvas() {}
	void Update() override;
};

class UHeadlessViewport : public UViewport
{
	DECLARE_CLASS(UHeadlessViewport, UViewport, CLASS_Transient, EngineTest)
public:
	// What Lock answers, and the interface it lends (null: none).
	UBOOL LockAnswer = 1;
	FRenderInterface* LentInterface = nullptr;

	UHeadlessViewport() {}
	UBOOL Lock(BYTE* HitData, INT* HitSize) override;
	void Unlock() override;
	void Present() override;
	void MovieEncodeStop() override;
};

class UHeadlessClient : public UClient
{
	DECLARE_CLASS(UHeadlessClient, UClient, CLASS_Transient, EngineTest)
public:
	UHeadlessClient() {}
};

// A game engine whose frame is a log line.
class UHeadlessGameEngine : public UGameEngine
{
	DECLARE_CLASS(UHeadlessGameEngine, UGameEngine, CLASS_Transient, EngineTest)
public:
	UHeadlessGameEngine() {}
	void Draw(UViewport* Viewport, UBOOL Blit, BYTE* HitData, INT* HitSize) override;
};

// The probes: each logs the events it receives with their parameters.
class AProgressProbe : public APlayerController
{
	DECLARE_CLASS(AProgressProbe, APlayerController, 0, EngineTest)
public:
	AProgressProbe() {}
	void ProcessEvent(UFunction* Function, void* Parms, void* Result = nullptr) override;
};

class AVignetteProbe : public AVignette
{
	DECLARE_CLASS(AVignetteProbe, AVignette, CLASS_Transient, EngineTest)
public:
	AVignetteProbe() {}
	void ProcessEvent(UFunction* Function, void* Parms, void* Result = nullptr) override;
};

class UInteractionMasterProbe : public UInteractionMaster
{
	DECLARE_CLASS(UInteractionMasterProbe, UInteractionMaster, CLASS_Transient, EngineTest)
public:
	UInteractionMasterProbe() {}
	void ProcessEvent(UFunction* Function, void* Parms, void* Result = nullptr) override;
};

// A console: logs "ConnectFailure '<reason>' '<URL>'".
class UConsoleProbe : public UInteraction
{
	DECLARE_CLASS(UConsoleProbe, UInteraction, CLASS_Transient, EngineTest)
public:
	UConsoleProbe() {}
	void ProcessEvent(UFunction* Function, void* Parms, void* Result = nullptr) override;
};

namespace ZrHeadless
{
// The script classes of the probes, made once per process.
UClass* ProgressProbeClass();
UClass* ConsoleProbeClass();
UClass* VignetteProbeClass();
UClass* TeamScreenProbeClass();
UClass* InteractionMasterProbeClass();

// A game engine with a headless client of one viewport (with canvas,
// batcher, render device and render interface) whose player controller is
// a progress probe in a level whose play has begun.
struct FHeadlessSetup
{
	UHeadlessGameEngine* Engine = nullptr;
	UHeadlessClient* Client = nullptr;
	UHeadlessViewport* Viewport = nullptr;
	UHeadlessCanvas* Canvas = nullptr;
	AProgressProbe* Controller = nullptr;
	ALevelInfo* LevelInfo = nullptr;
	FHeadlessRenderInterface RI;
	FHeadlessBatcher Batcher;
	UBOOL SavedScriptable = 0;

	FHeadlessSetup();
	~FHeadlessSetup();
	FHeadlessSetup(const FHeadlessSetup&) = delete;
	FHeadlessSetup& operator=(const FHeadlessSetup&) = delete;
};
} // namespace ZrHeadless
