// Exporters: objects written out as text or binary data.
#pragma once

#include "ZrArchive.h"
#include "ZrClass.h"
#include "ZrOutputDevice.h"
#include "ZrString.h"

class FFeedbackContext;

// Writes objects of SupportedClass (and its subclasses) out as text or as
// binary data, for the file types in Formats ("*" matches every type).
class UExporter : public UObject
{
	DECLARE_CLASS(UExporter, UObject, CLASS_Abstract, Core)

public:
	UClass* SupportedClass;
	TArrayNoInit<FString> Formats;
	INT IndentLevel; // blanks before each line, for the run of one text export
	BITFIELD bTextFormat : 1;
	BITFIELD : 0;

	UExporter() {}
	// Declares Formats as a property of the class.
	void StaticConstructor();
	void Serialize(FArchive& Ar) override;

	// The base versions write nothing and return false.
	virtual UBOOL ExportText(UObject* Object, const TCHAR* Type, FOutputDevice& Out, FFeedbackContext* Warn);
	virtual UBOOL ExportBinary(UObject* Object, const TCHAR* Type, FArchive& Ar, FFeedbackContext* Warn);

	// A new exporter (in the transient package) for the most specific class
	// of Object's class chain that an exporter handles for FileType; null
	// when there is none.
	static UExporter* FindExporter(UObject* Object, const TCHAR* FileType);
	// Binary and text export with the given exporter, or with one found for
	// the object and file type (destroyed afterwards).
	static void ExportToArchive(UObject* Object, UExporter* Exporter, FArchive& Ar, const TCHAR* FileType);
	static void ExportToOutputDevice(UObject* Object, UExporter* Exporter, FOutputDevice& Out, const TCHAR* FileType,
	                                 INT Indent);
	// Exports to a file whose extension names the file type. With
	// SkipIfIdentical an unchanged file is left alone; with Prompt the user
	// is asked before a file is replaced. True when written or skipped.
	static UBOOL ExportToFile(UObject* Object, UExporter* Exporter, const TCHAR* Filename, UBOOL SkipIfIdentical = 0,
	                          UBOOL Prompt = 0);
};

// Writes an object as a "Begin Object" block of the properties that differ
// from its class defaults, with owned subobjects inline.
class UObjectExporterT3D : public UExporter
{
	DECLARE_CLASS(UObjectExporterT3D, UExporter, 0, Editor)

public:
	UObjectExporterT3D() {}
	void StaticConstructor();
	UBOOL ExportText(UObject* Object, const TCHAR* Type, FOutputDevice& Out, FFeedbackContext* Warn) override;
};
