// Factories and text buffers: the import entry that tries every factory
// able to make a class, the text-buffer factory, and the text buffer that
// is an object and an output device at once.
#include "ZrFactory.h"

#include "ZrArchive.h"
#include "ZrChar.h"
#include "ZrClass.h"
#include "ZrConfig.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrFile.h"
#include "ZrLocalize.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrOutputDevice.h"
#include "ZrProp.h"
#include "ZrSort.h"

/*-----------------------------------------------------------------------------
    UTextBuffer.
-----------------------------------------------------------------------------*/

void UTextBuffer::Serialize(FArchive& Ar)
{
	guard(UTextBuffer::Serialize);
	UObject::Serialize(Ar);
	// The same line reads and writes, so its order is the stored layout. Changing it would misread
	// buffers already saved.
	Ar << Pos << Top << Text;
	unguard;
}

// The output-device side of the buffer: text sent to it is appended as it comes, with no line end
// added and the name ignored.
void UTextBuffer::Serialize(const TCHAR* V, EName)
{
	guard(UTextBuffer::Serialize);
	if (V)
		Text += V;
	unguard;
}

/*-----------------------------------------------------------------------------
    UFactory.
-----------------------------------------------------------------------------*/

void UFactory::StaticConstructor()
{
	guard(UFactory::StaticConstructor);
	appDeclareNativeProperty<UStrProperty>(this, &Description, TEXT("Description"), 0);
	appDeclareNativeProperty<UStrProperty>(this, &InContextCommand, TEXT("InContextCommand"), 0);
	appDeclareNativeProperty<UStrProperty>(this, &OutOfContextCommand, TEXT("OutOfContextCommand"), 0);
	appDeclareNativeArrayProperty<UStrProperty>(this, &Formats, TEXT("Formats"), 0, TEXT("StrProperty0"));
	unguard;
}

void UFactory::Serialize(FArchive& Ar)
{
	guard(UFactory::Serialize);
	UObject::Serialize(Ar);
	// Loading and saving pass this block by, so neither class reference is part of a stored
	// factory. Other archives do visit them, and the locals are cast back because such an archive
	// may have changed them.
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		UObject* Supported = SupportedClass;
		UObject* Context = ContextClass;
		Ar << Supported << Context;
		// Reference collection may drop a reference.
		SupportedClass = Cast<UClass>(Supported);
		ContextClass = Cast<UClass>(Context);
	}
	unguard;
}

// The base versions of the three create methods make nothing. Their null tells StaticImportObject
// to go on with the next factory.
UObject* UFactory::FactoryCreateText(ULevel*, UClass*, UObject*, FName, DWORD, UObject*, const TCHAR*, const TCHAR*&,
                                     const TCHAR*, FFeedbackContext*)
{
	return nullptr;
}

UObject* UFactory::FactoryCreateBinary(UClass*, UObject*, FName, DWORD, UObject*, const TCHAR*, const BYTE*&,
                                       const BYTE*, FFeedbackContext*)
{
	return nullptr;
}

UObject* UFactory::FactoryCreateNew(UClass*, UObject*, FName, DWORD, UObject*, FFeedbackContext*)
{
	return nullptr;
}

namespace
{
// A file name an import may open: a bare name with at most one extension,
// resolved in the working folder. Import file names can come from console
// lines that script or a peer sends, so paths are refused.
UBOOL IsPlainImportName(const TCHAR* Filename)
{
	const FString Name = Filename;
	const INT Dot = Name.InStr(TEXT("."), 1);
	// Without a dot the whole name is checked. With one, both sides have to pass alone:
	// "notes.txt" has its dot at 5 and is checked as "notes" and "txt".
	if (Dot == INDEX_NONE)
		return appIsPlainConfigName(*Name, 0);
	return appIsPlainConfigName(*Name.Left(Dot), 0) && appIsPlainConfigName(*Name.Mid(Dot + 1), 0);
}

// The factories that may make Class, in the order they are tried.
void GatherFactories(UClass* Class, TArray<UFactory*>& Factories)
{
	for (TObjectIterator<UClass> It; It; ++It)
	{
		UClass* Cls = *It;
		// Abstract classes cannot be constructed, and defaults of the wrong size cannot be read as
		// a factory object, which is what happens next.
		if (!Cls->IsChildOf(UFactory::StaticClass()) || (Cls->ClassFlags & CLASS_Abstract) ||
		    Cls->Defaults.Num() != Cls->GetPropertiesSize())
			continue;
		const UFactory* Default = reinterpret_cast<const UFactory*>(Cls->GetDefaults());
		// A factory fits when Class is its supported class or derives from it. A negative
		// AutoPriority keeps it out of this automatic choice, but a caller can still pass such a
		// factory in.
		if (Default->SupportedClass && Class->IsChildOf(Default->SupportedClass) && Default->AutoPriority >= 0)
			Factories.AddItem(ConstructObject<UFactory>(Cls));
	}
	// Lower values are tried first: priorities 5, 0 and 2 run as 0, 2, 5. The comparison does not
	// settle the order of equal ones.
	Sort(Factories.GetData(), Factories.Num(),
	     [](UFactory*& A, UFactory*& B) {
		     return A->AutoPriority < B->AutoPriority ? -1 : A->AutoPriority > B->AutoPriority ? 1 : 0;
	     });
}

// One factory's try; null when it does not apply or makes nothing.
UObject* TryFactory(UFactory* F, ULevel* InLevel, UClass* Class, UObject* InOuter, FName InName, DWORD Flags,
                    const TCHAR* Filename, UBOOL Plain, const TCHAR* Parms, FFeedbackContext* Warn)
{
	// The file name picks the kind of factory: an empty one is for those that create anew, any
	// other for those that read a file. The other kind steps aside with null.
	const UBOOL NoFile = appStricmp(Filename, TEXT("")) == 0;
	if (F->bCreateNew)
	{
		if (!NoFile)
			return nullptr;
		GLog->Logf(NAME_Log, TEXT("FactoryCreateNew: %s with %s (%i %i %s)"), Class->GetName(),
		           F->GetClass()->GetName(), INT(F->bCreateNew), INT(F->bText), Filename);
		F->ParseParms(Parms);
		return F->FactoryCreateNew(Class, InOuter, InName, Flags, nullptr, Warn);
	}
	if (NoFile)
		return nullptr;
	if (F->bText)
	{
		GLog->Logf(NAME_Log, TEXT("FactoryCreateText: %s with %s (%i %i %s)"), Class->GetName(),
		           F->GetClass()->GetName(), INT(F->bCreateNew), INT(F->bText), Filename);
		FString Data;
		// Plain is tested first, so a refused name never reaches the file system.
		if (!Plain || !appLoadFileToString(Data, Filename))
			return nullptr;
		F->ParseParms(Parms);
		// Ptr points into the local Data, so the factory has to copy what it wants to keep. The
		// end pointer passed along lies on the terminator.
		const TCHAR* Ptr = *Data;
		return F->FactoryCreateText(InLevel, Class, InOuter, InName, Flags, nullptr, appFExt(Filename), Ptr,
		                            Ptr + Data.Len(), Warn);
	}
	GLog->Logf(NAME_Log, TEXT("FactoryCreateBinary: %s with %s (%i %i %s)"), Class->GetName(), F->GetClass()->GetName(),
	           INT(F->bCreateNew), INT(F->bText), Filename);
	TArray<BYTE> Data;
	if (!Plain || !appLoadFileToArray(Data, Filename))
		return nullptr;
	// The extra zero ends the data for a factory that reads it as text, and the end pointer leaves
	// it out: a file of 10 bytes gives Num() 11 and an end at offset 10. An empty file still
	// yields a real pointer, with start equal to end.
	Data.AddItem(0);
	F->ParseParms(Parms);
	const BYTE* Ptr = Data.GetData();
	return F->FactoryCreateBinary(Class, InOuter, InName, Flags, nullptr, appFExt(Filename), Ptr, Ptr + Data.Num() - 1,
	                              Warn);
}
} // namespace

// Tries the given factory alone, or the gathered ones by priority, until one returns an object,
// which has to be a Class. Gathered factories are deleted before the return, while a passed-in one
// stays the caller's. If none succeeds, a warning is logged and null returned.
UObject* UFactory::StaticImportObject(ULevel* InLevel, UClass* Class, UObject* InOuter, FName InName, DWORD Flags,
                                      const TCHAR* Filename, UObject*, UFactory* InFactory, const TCHAR* Parms,
                                      FFeedbackContext* Warn)
{
	guard(UFactory::StaticImportObject);
	check(Class);
	if (!Filename)
		Filename = TEXT("");
	TArray<UFactory*> Factories;
	if (InFactory)
	{
		// The test runs the other way round from GatherFactories: the given factory has to support
		// Class itself or something derived from it, so that its product is a Class.
		check(InFactory->SupportedClass && InFactory->SupportedClass->IsChildOf(Class));
		Factories.AddItem(InFactory);
	}
	else
	{
		GatherFactories(Class, Factories);
	}
	// An empty name counts as plain because creating anew needs no file. A refused name does not
	// end the import here: the factories still run, each gives null, and the common failure
	// warning follows.
	const UBOOL Plain = !*Filename || IsPlainImportName(Filename);
	if (!Plain)
		GLog->Logf(NAME_Warning, TEXT("Import file name refused (not a plain file name): %s"), Filename);
	UObject* Result = nullptr;
	for (INT i = 0; i < Factories.Num() && !Result; i++)
	{
		Result = TryFactory(Factories(i), InLevel, Class, InOuter, InName, Flags, Filename, Plain, Parms, Warn);
		if (Result)
			check(Result->IsA(Class));
	}
	if (!InFactory)
		for (INT i = 0; i < Factories.Num(); i++)
			delete Factories(i);
	if (!Result)
	{
		// The caller's feedback device gets the warning if there is one, otherwise the general
		// warning device.
		FOutputDevice* Out = Warn ? static_cast<FOutputDevice*>(Warn) : &appWarnDevice();
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatChecked(Buf, LOGF_BUFFER_SIZE, LocalizeError(TEXT("NoFindImport"), TEXT("Core"), nullptr), Filename);
		Out->Log(NAME_Warning, Buf);
	}
	return Result;
	unguard;
}

/*-----------------------------------------------------------------------------
    UTextBufferFactory.
-----------------------------------------------------------------------------*/

void UTextBufferFactory::StaticConstructor()
{
	guard(UTextBufferFactory::StaticConstructor);
	SupportedClass = UTextBuffer::StaticClass();
	// These two flags steer TryFactory to the branch that loads the file as a string and calls
	// FactoryCreateText.
	bCreateNew = 0;
	bText = 1;
	new (Formats) FString(TEXT("txt;Text files"));
	unguard;
}

UObject* UTextBufferFactory::FactoryCreateText(ULevel*, UClass*, UObject* InOuter, FName InName, DWORD Flags, UObject*,
                                               const TCHAR*, const TCHAR*& Buffer, const TCHAR*, FFeedbackContext*)
{
	guard(UTextBufferFactory::FactoryCreateText);
	UObject* Mem = StaticAllocateObject(UTextBuffer::StaticClass(), InOuter, InName, Flags);
	if (!Mem)
		return nullptr;
	// The object system has already supplied the memory, with outer, name and flags, so only the
	// constructor is run in place. The global form of new keeps a class-level operator new from
	// being picked.
	UTextBuffer* Result = ::new (Mem) UTextBuffer(TEXT(""));
	// The text is copied because Buffer points into data TryFactory drops on return. The copy runs
	// to the terminator; the end pointer is not used.
	Result->Text = Buffer ? Buffer : TEXT("");
	return Result;
	unguard;
}
