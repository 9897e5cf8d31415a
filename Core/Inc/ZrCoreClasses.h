// Class shells of the Core package that other code fills in: packages,
// the language, the network package map and the change
// hook. Each has its class object with its flags and size; its behaviour
// comes with its own code. Linker saving, factories, exporters,
// subsystems and commandlets have their own headers.
#pragma once

#include "ZrClass.h"
#include "ZrOutputDevice.h"
#include "ZrPackageMap.h"

class UPackage : public UObject
{
	DECLARE_CLASS(UPackage, UObject, 0, Core)

public:
	void* DllHandle;
	UBOOL AttemptedBind;
	DWORD PackageFlags;
	UBOOL bDirty;

	// Tries once to bind the package to native code.
	UPackage();
	void Serialize(FArchive& Ar) override;
	void Destroy() override;
	// The native function or class pointer registered under ExportName, or
	// null; with Checked, a missing export is fatal unless "nobind".
	void* GetDllExport(const TCHAR* ExportName, UBOOL Checked);
};

// Told about changes of the objects its implementer watches.
class FNotifyHook
{
public:
	virtual void NotifyDestroy(void* Src) = 0;
	virtual void NotifyPreChange(void* /*Src*/) {}
	virtual void NotifyPostChange(void* /*Src*/) {}
	virtual void NotifyExec(void* /*Src*/, const TCHAR* /*Cmd*/) {}

protected:
	~FNotifyHook() = default;
};

class ULanguage : public UObject
{
	DECLARE_CLASS(ULanguage, UObject, CLASS_Abstract | CLASS_Transient, Core)

public:
	ULanguage() {}
};

// Registers the Core package: its lookup function for native class
// pointers and functions, and its class objects (pending until the object
// system starts). Called by the launcher and by test mains; safe to repeat.
void RegisterCoreClasses();
