// Engine classes that exist under their own names for registration, script
// and references, and whose behaviour other parts of the engine give them:
// players (the viewport's and the connection's base), levels and pending
// levels, the client, canvas and interaction master, the audio and render
// devices, the global temporary-object holder and the commandlets.
#pragma once

#include "ZrRenderDevice.h"
#include "ZrEngine.h"
#include "ZrLevel.h"

class UPrimitive;

class UPlayer : public UObject
{
	DECLARE_CLASS(UPlayer, UObject, CLASS_Transient | CLASS_Config, Engine)
public:
	UPlayer() {}
};

class UViewport : public UPlayer
{
	DECLARE_CLASS(UViewport, UPlayer, CLASS_Transient | CLASS_Config, Engine)
public:
	UViewport() {}
};

class UClient : public UObject
{
	DECLARE_CLASS(UClient, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	UClient() {}
	// Drops cached render data; the window side gives the behaviour.
	virtual void Flush(UBOOL /*AllowPrecache*/) {}
	virtual void UpdateGamma() {}
	virtual void RestoreGamma() {}
};

class UCanvas : public UObject
{
	DECLARE_CLASS(UCanvas, UObject, CLASS_Transient, Engine)
public:
	UCanvas() {}
};

class UInteractionMaster : public UObject
{
	DECLARE_CLASS(UInteractionMaster, UObject, CLASS_Transient, Engine)
public:
	UInteractionMaster() {}
};

class UAudioSubsystem : public USubsystem
{
	DECLARE_CLASS(UAudioSubsystem, USubsystem, CLASS_Abstract | CLASS_Transient | CLASS_Config, Engine)
public:
	UAudioSubsystem() {}
	// Starts the device; false when it cannot run.
	virtual UBOOL Init() { return 0; }
};

class UPendingLevel : public ULevelBase
{
	DECLARE_CLASS(UPendingLevel, ULevelBase, CLASS_Abstract | CLASS_Transient, Engine)
public:
	UPendingLevel() {}
};

class UNetPendingLevel : public UPendingLevel
{
	DECLARE_CLASS(UNetPendingLevel, UPendingLevel, CLASS_Transient, Engine)
public:
	UNetPendingLevel() {}
};

class UDemoPlayPendingLevel : public UPendingLevel
{
	DECLARE_CLASS(UDemoPlayPendingLevel, UPendingLevel, CLASS_Transient, Engine)
public:
	UDemoPlayPendingLevel() {}
};

/*-----------------------------------------------------------------------------
    The global temporary-object holder: references it clears at every
    collection.
-----------------------------------------------------------------------------*/

#define ZR_UGLOBALTEMPOBJECTS_MEMBERS(M)                                                                               \
	M(ARRAY, TArrayNoInit<UObject**>, GlobalObjectRefs, 1, CPF_Native | CPF_Transient, "pointer")

class UGlobalTempObjects : public UObject
{
	DECLARE_CLASS(UGlobalTempObjects, UObject, CLASS_Transient, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UGLOBALTEMPOBJECTS_MEMBERS)

	UGlobalTempObjects() {}
	// Remembers a reference to clear at the next collection.
	void AddGlobalObject(UObject** Ref);
	// Empties every remembered reference and the list.
	void ClearReferences();
	void Serialize(FArchive& Ar) override;
};
ZR_MEMBER_TABLE(UGlobalTempObjects, ZR_UGLOBALTEMPOBJECTS_MEMBERS, ZR_NO_EVENTS)

// The engine's one holder; null until the engine's Init.
extern UGlobalTempObjects* GGlobalTempObjects;

/*-----------------------------------------------------------------------------
    Commandlets.
-----------------------------------------------------------------------------*/

class UServerCommandlet : public UCommandlet
{
	DECLARE_CLASS(UServerCommandlet, UCommandlet, CLASS_Transient, Engine)
public:
	UServerCommandlet() {}
};

class UQModUnpackCommandlet : public UCommandlet
{
	DECLARE_CLASS(UQModUnpackCommandlet, UCommandlet, CLASS_Transient, Engine)
public:
	UQModUnpackCommandlet() {}
};

class UMasterMD5Commandlet : public UCommandlet
{
	DECLARE_CLASS(UMasterMD5Commandlet, UCommandlet, CLASS_Transient, Engine)
public:
	UMasterMD5Commandlet() {}
	// The quick digest of a package file (lower-case hex) and its GUID
	// (upper-case hex); false when the file cannot be opened or its summary
	// or name table is cut short (the error lines go to GWarn).
	UBOOL DoQuickMD5(const TCHAR* Filename, FString& OutDigest, FString& OutGuid);
};
