// Class shells of the Core package that other code fills in: packages,
// linkers, text buffers, factories, exporters, subsystems, commandlets,
// the language and the network package map. Each has its class object
// with its flags and size; its behaviour comes with its own code.
#pragma once

#include "ZrClass.h"
#include "ZrExec.h"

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

class UTextBuffer : public UObject
{
	DECLARE_CLASS(UTextBuffer, UObject, 0, Core)

public:
	INT Pos;
	INT Top;
	FString Text;
	UTextBuffer() {}
};

// The linker base and the package loader.
#include "ZrLinker.h"

class ULinkerSave : public ULinker
{
	DECLARE_CLASS(ULinkerSave, ULinker, CLASS_Transient, Core)

public:
	ULinkerSave() {}
};

// A subsystem is an object that also answers console commands.
class USubsystem : public UObject, public FExec
{
	DECLARE_CLASS(USubsystem, UObject, CLASS_Abstract | CLASS_Transient, Core)

public:
	USubsystem() {}
	UBOOL Exec(const TCHAR* /*Cmd*/, FOutputDevice& /*Ar*/) override { return 0; }
};

class UPackageMap : public UObject
{
	DECLARE_CLASS(UPackageMap, UObject, CLASS_Transient, Core)

public:
	UPackageMap() {}
	// An object reference of Class in its network form; false when the
	// object cannot be sent or a received reference cannot be resolved. The
	// base form sends the reference through the archive.
	virtual UBOOL SerializeObject(FArchive& Ar, UClass* /*Class*/, UObject*& Obj)
	{
		Ar << Obj;
		return 1;
	}
};

class UCommandlet : public UObject
{
	DECLARE_CLASS(UCommandlet, UObject, CLASS_Abstract | CLASS_Transient | CLASS_Localized, Core)

public:
	UCommandlet() {}
};

class ULanguage : public UObject
{
	DECLARE_CLASS(ULanguage, UObject, CLASS_Abstract | CLASS_Transient, Core)

public:
	ULanguage() {}
};

class UFactory : public UObject
{
	DECLARE_CLASS(UFactory, UObject, CLASS_Abstract, Core)

public:
	UFactory() {}
	void StaticConstructor() {}
};

class UTextBufferFactory : public UFactory
{
	DECLARE_CLASS(UTextBufferFactory, UFactory, 0, Core)

public:
	UTextBufferFactory() {}
	void StaticConstructor() {}
};

class UExporter : public UObject
{
	DECLARE_CLASS(UExporter, UObject, CLASS_Abstract, Core)

public:
	UExporter() {}
	void StaticConstructor() {}
};

class UObjectExporterT3D : public UExporter
{
	DECLARE_CLASS(UObjectExporterT3D, UExporter, 0, Editor)

public:
	UObjectExporterT3D() {}
	void StaticConstructor() {}
};

// Registers the Core package: its lookup function for native class
// pointers and functions, and its class objects (pending until the object
// system starts). Called by the launcher and by test mains; safe to repeat.
void RegisterCoreClasses();

// The system object (USystem, GSys) has its own header.
#include "ZrSystem.h"
