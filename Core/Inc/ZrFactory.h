// Factories (objects made from files or from nothing) and the text buffer.
#pragma once

#include "ZrClass.h"
#include "ZrOutputDevice.h"
#include "ZrString.h"

class FFeedbackContext;
class ULevel;

// A text held by an object (script source, an imported text file) that is
// also an output device: whatever is logged to it is appended to Text, as
// it is, without line ends.
class UTextBuffer : public UObject, public FOutputDevice
{
	DECLARE_CLASS(UTextBuffer, UObject, 0, Core)

public:
	INT Pos; // positions kept for editing views; stored, not interpreted
	INT Top;
	FStringNoInit Text;

	UTextBuffer() {}
	explicit UTextBuffer(const TCHAR* InText) : Text(InText ? InText : TEXT("")) {}
	// Object data: Pos, Top, Text.
	void Serialize(FArchive& Ar) override;
	// Output-device side: appends V; the event name is not used.
	void Serialize(const TCHAR* V, EName Event) override;
};

// Makes objects of SupportedClass from files (text or binary) or from
// nothing. StaticImportObject tries every factory that can make a class, in
// AutoPriority order, until one makes the object.
class UFactory : public UObject
{
	DECLARE_CLASS(UFactory, UObject, CLASS_Abstract, Core)

public:
	UClass* SupportedClass;
	UClass* ContextClass;
	FStringNoInit Description;
	FStringNoInit InContextCommand;
	FStringNoInit OutOfContextCommand;
	TArrayNoInit<FString> Formats; // "extension;description", for example "txt;Text files"
	BITFIELD bCreateNew : 1;       // makes objects from nothing (only without a file name)
	BITFIELD bText : 1;            // reads text files, else binary files
	BITFIELD : 0;
	INT AutoPriority; // lowest first; negative: never chosen automatically

	// The strings and the list empty, the rest zero (the memory is).
	UFactory() {}
	// Declares Description, InContextCommand, OutOfContextCommand and
	// Formats as properties of the class.
	void StaticConstructor();
	// A factory is never stored: only reference collection and counting
	// see its classes.
	void Serialize(FArchive& Ar) override;

	// The base versions make nothing. Text runs from Buffer to BufferEnd
	// (its terminating zero); binary data from Buffer to BufferEnd.
	virtual UObject* FactoryCreateText(ULevel* InLevel, UClass* Class, UObject* InOuter, FName InName, DWORD Flags,
	                                   UObject* Context, const TCHAR* Type, const TCHAR*& Buffer,
	                                   const TCHAR* BufferEnd, FFeedbackContext* Warn);
	virtual UObject* FactoryCreateBinary(UClass* Class, UObject* InOuter, FName InName, DWORD Flags, UObject* Context,
	                                     const TCHAR* Type, const BYTE*& Buffer, const BYTE* BufferEnd,
	                                     FFeedbackContext* Warn);
	virtual UObject* FactoryCreateNew(UClass* Class, UObject* InOuter, FName InName, DWORD Flags, UObject* Context,
	                                  FFeedbackContext* Warn);

	// Imports an object of Class from Filename (or makes one from nothing
	// when Filename is empty) with InFactory, or with every factory that
	// can make Class. Parms sets the factory's properties ("Name=Value").
	// Null, with "NoFindImport" on Warn, when no factory made it. A file
	// name is a plain name in the working folder: a path is refused.
	static UObject* StaticImportObject(ULevel* InLevel, UClass* Class, UObject* InOuter, FName InName, DWORD Flags,
	                                   const TCHAR* Filename = TEXT(""), UObject* Context = nullptr,
	                                   UFactory* InFactory = nullptr, const TCHAR* Parms = nullptr,
	                                   FFeedbackContext* Warn = nullptr);
};

// The typed import entry.
template <class T>
T* ImportObject(ULevel* InLevel, UObject* InOuter, FName InName, DWORD Flags, const TCHAR* Filename = TEXT(""),
                UObject* Context = nullptr, UFactory* InFactory = nullptr, const TCHAR* Parms = nullptr,
                FFeedbackContext* Warn = nullptr)
{
	UObject* Result = UFactory::StaticImportObject(InLevel, T::StaticClass(), InOuter, InName, Flags, Filename, Context,
	                                               InFactory, Parms, Warn);
	return Result && Result->IsA(T::StaticClass()) ? static_cast<T*>(Result) : nullptr;
}

// Makes a text buffer from a text file.
class UTextBufferFactory : public UFactory
{
	DECLARE_CLASS(UTextBufferFactory, UFactory, 0, Core)

public:
	UTextBufferFactory() {}
	void StaticConstructor();
	UObject* FactoryCreateText(ULevel* InLevel, UClass* Class, UObject* InOuter, FName InName, DWORD Flags,
	                           UObject* Context, const TCHAR* Type, const TCHAR*& Buffer, const TCHAR* BufferEnd,
	                           FFeedbackContext* Warn) override;
};
