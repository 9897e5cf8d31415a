// The per-viewport input object: key bindings and aliases (configured in
// the user ini), key names, the held-key filter, the binding command
// language and the per-frame pass over held keys and axes.
#pragma once

#include "ZrActor.h"
#include "ZrEngineShells.h"

// What happens to a key in one event.
enum EInputAction : INT
{
	IST_None = 0,
	IST_Press = 1,
	IST_Hold = 2,
	IST_Release = 3,
	IST_Axis = 4,
};

// Key codes the native code names. The rest of the 255 codes are named by
// the "EInputKey" enumeration of the Interactions script class.
enum EInputKey : INT
{
	IK_None = 0x00,
	IK_LeftMouse = 0x01,
	IK_RightMouse = 0x02,
	IK_MiddleMouse = 0x04,
	IK_Backspace = 0x08,
	IK_Enter = 0x0D,
	IK_Alt = 0x12,
	IK_Escape = 0x1B,
	IK_Space = 0x20,
	IK_Down = 0x28,
	IK_Delete = 0x2E,
	IK_Command = 0x87,
	IK_MouseX = 0xE4,
	IK_MouseY = 0xE5,
	IK_JoyU = 0xE8,
	IK_JoyV = 0xE9,
	IK_JoySlider1 = 0xEA,
	IK_JoySlider2 = 0xEB,
	IK_MouseWheelUp = 0xEC,
	IK_MouseWheelDown = 0xED,
	IK_JoyX = 0xF0,
	IK_JoyY = 0xF1,
	IK_JoyZ = 0xF2,
	IK_JoyR = 0xF3,
	IK_MAX = 0xFF,
};

// The 255 enumeration names ("IK_..."), code by code: the content builder
// writes them into the Interactions script class, and a run without that
// package makes the enumeration from them.
const TCHAR* const* appInputKeyNames();

// The input flag of a script property: the controller's buttons (bytes)
// and axes (floats).
enum : DWORD
{
	CPF_InputVariable = 0x00000004,
};

// One configurable alias: a name for a binding text.
struct FInputAlias
{
	FNameNoInit Alias;
	FStringNoInit Command;
};

// The input variables of a class: every property with the input flag, own
// and inherited, in field order. Built once per class into the global
// memory cache (the cache id is the class's index shifted left 8, plus
// 0x1F), or into the list's own memory when the cache is not running.
class FInputVarCache
{
public:
	explicit FInputVarCache(UClass* Class);
	~FInputVarCache();
	FInputVarCache(const FInputVarCache&) = delete;
	FInputVarCache& operator=(const FInputVarCache&) = delete;

	INT Num() const { return Count; }
	UProperty* operator()(INT i) const { return Props[i]; }

private:
	INT Count = 0;
	UProperty** Props = nullptr;
	FMemCache::FCacheItem* Item = nullptr;
	TArray<UProperty*> Own;
};

class UInput : public USubsystem
{
	DECLARE_CLASS(UInput, USubsystem, CLASS_Transient | CLASS_Config, Engine)
public:
	enum
	{
		ALIAS_MAX = 40,
	};
	FInputAlias Aliases[ALIAS_MAX];
	FStringNoInit KeyBindings[IK_MAX];
	UViewport* Viewport;
	UBOOL bAltModeActive;
	UBOOL bAltModeCommand;
	UEnum* InputKeyEnum;
	INT CurrentAction;
	FLOAT CurrentDelta;
	BYTE KeyDownStates[IK_MAX];

	UInput();
	void StaticConstructor() {}
	void Serialize(FArchive& Ar) override;

	// The configuration schema (aliases, one key per key name) and its
	// defaults from the user ini. Once at start-up, before any input object.
	static void StaticInitInput();
	// The "EInputKey" enumeration of the Interactions class; made from
	// appInputKeyNames() when no package gave it.
	static UEnum* FindInputKeyEnum();

	virtual void Init(UViewport* InViewport);
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override;
	virtual UBOOL PreProcess(EInputKey Key, EInputAction Action, FLOAT Delta);
	virtual UBOOL Process(FOutputDevice& Ar, EInputKey Key, EInputAction Action, FLOAT Delta);
	virtual void DirectAxis(EInputKey Key, FLOAT Value, FLOAT Delta);
	virtual void ReadInput(FLOAT DeltaSeconds, FOutputDevice& Ar);
	virtual void ResetInput();
	virtual const TCHAR* GetKeyName(EInputKey Key) const;
	virtual const TCHAR* GetLocalizedKeyName(EInputKey Key) const;
	virtual UBOOL FindKeyName(const TCHAR* KeyName, EInputKey& Key) const;
	virtual UBOOL IsBoundTo(const TCHAR* Cmd, BYTE Key) const;
	virtual FString TranslateAlias(const TCHAR* Name) const;
	virtual BYTE* FindButtonName(AActor* Actor, const TCHAR* ButtonName) const;
	virtual FLOAT* FindAxisName(AActor* Actor, const TCHAR* AxisName) const;
	virtual void ExecInputCommands(const TCHAR* Cmd, FOutputDevice& Ar);

	// Whether an alias is running (aliases do not call aliases).
	static UBOOL InAlias;
};
