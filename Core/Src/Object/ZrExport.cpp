// Text export: exporters and their choice for an object and a file type,
// the three ways to run one (to an archive, to an output device, to a
// file), the "Begin Object" text exporter and the property lines of an
// object.
#include "ZrExport.h"

#include "ZrArraySerialize.h"
#include "ZrChar.h"
#include "ZrClass.h"
#include "ZrConfig.h"
#include "ZrCoreClasses.h"
#include "ZrError.h"
#include "ZrFile.h"
#include "ZrLocalize.h"
#include "ZrMap.h"
#include "ZrObjBas.h"
#include "ZrObject.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"
#include "ZrProp.h"

namespace
{
// Blanks before a line: none for a negative indent.
FString ExportIndent(INT Indent)
{
	// The count passed is one more than the indent: 0 asks for one blank and 3 for four.
	return Indent < 0 ? FString() : FString(appSpc(Indent + 1));
}

// Writes one line as it is: text export is data, so the log's suppression
// filter and formatting buffer play no part.
void ExportLine(FOutputDevice& Out, const FString& Line)
{
	// The line is handed over as finished text, so a percent sign inside a property value is not
	// read as a format code. Callers supply their own line end.
	Out.Serialize(*Line, NAME_Log);
}

UBOOL IsObjectProperty(UProperty* P)
{
	return P && FlagCast<UObjectProperty, CLASS_IsAUObjectProperty>(P) != nullptr;
}

// The delegate's own name of a delegate property stored as
// "__Name__Suffix": leading underscores dropped, cut at the next one.
FString DelegateKey(const TCHAR* Name)
{
	// "__OnClick__Delegate" loses its first two underscores, and the copy stops at the next one,
	// giving "OnClick". An underscore inside the name cuts it as well: "__My_Event__X" gives "My".
	while (*Name == '_')
		Name++;
	TCHAR Buf[64];
	INT Len = 0;
	// At most 63 characters are copied, which leaves the last of the 64 elements for the
	// terminator.
	while (Name[Len] && Name[Len] != '_' && Len < 63)
	{
		Buf[Len] = Name[Len];
		Len++;
	}
	Buf[Len] = 0;
	return FString(Buf);
}

// Nested inline blocks at most: a chain of owned objects from a package
// must not exhaust the stack. Deeper references are written as plain lines.
enum
{
	MAX_INLINE_EXPORT_DEPTH = 64
};
// Nesting runs through separate exporter calls that have no parameter for the depth, so it is
// counted in this shared variable.
INT GInlineExportDepth = 0;

// Writes the object an inline-exported reference points at, once.
void ExportInlineObject(FOutputDevice& Out, const BYTE* Element, INT Indent)
{
	UObject* Obj = nullptr;
	// Copying the bytes means Element needs neither the type nor the alignment of a pointer.
	appMemcpy(&Obj, Element, sizeof(Obj));
	// A tagged object has had its block written, so a further reference to it gets just its
	// property line. An object turned away for depth stays untagged, and a shallower reference met
	// later can still write it.
	if (Obj && !(Obj->GetFlags() & RF_ImportTag) && GInlineExportDepth < MAX_INLINE_EXPORT_DEPTH)
	{
		// Set before the export starts. A child that refers back to this object would otherwise
		// enter it again from inside its own block.
		Obj->SetFlags(RF_ImportTag);
		// The destructor lowers the count, so it is right again however the scope is left.
		struct FDepth
		{
			FDepth() { GInlineExportDepth++; }
			~FDepth() { GInlineExportDepth--; }
		} Depth;
		// The null exporter makes the callee find one and delete it afterwards. Indent + 1 lines
		// the block up with the property lines around it: at indent 3 those get appSpc(4), and so
		// does the nested "Begin Object".
		UExporter::ExportToOutputDevice(Obj, nullptr, Out, TEXT("T3D"), Indent + 1);
	}
}
} // namespace

/*-----------------------------------------------------------------------------
    UExporter.
-----------------------------------------------------------------------------*/

void UExporter::StaticConstructor()
{
	guard(UExporter::StaticConstructor);
	appDeclareNativeArrayProperty<UStrProperty>(this, &Formats, TEXT("Formats"), 0, TEXT("StrProperty0"));
	unguard;
}

void UExporter::Serialize(FArchive& Ar)
{
	guard(UExporter::Serialize);
	UObject::Serialize(Ar);
	// The reference travels through a local and is written back only on loading. A loaded object
	// that is not a class becomes null in the cast, and FindExporter passes over exporter defaults
	// with no supported class.
	UObject* Supported = SupportedClass;
	Ar << Supported;
	if (Ar.IsLoading())
		SupportedClass = Cast<UClass>(Supported);
	Ar << static_cast<TArray<FString>&>(Formats);
	unguard;
}

// The base class makes no output and answers 0. ExportToOutputDevice does not look at the result,
// so an exporter without an override gives empty text and no error.
UBOOL UExporter::ExportText(UObject*, const TCHAR*, FOutputDevice&, FFeedbackContext*)
{
	return 0;
}

UBOOL UExporter::ExportBinary(UObject*, const TCHAR*, FArchive&, FFeedbackContext*)
{
	return 0;
}

// Works in two passes: the first collects exporter classes whose defaults fit the object and the
// file type, the second climbs from the object's class towards the root and takes the first match.
// The result is a new object the caller has to delete, or null when nothing fits.
UExporter* UExporter::FindExporter(UObject* Object, const TCHAR* FileType)
{
	guard(UExporter::FindExporter);
	check(Object);
	if (!FileType)
		FileType = TEXT("");
	// Supported class to exporter class; a later exporter class for the
	// same supported class replaces an earlier one.
	TMap<UClass*, UClass*> Exporters;
	for (TObjectIterator<UClass> It; It; ++It)
	{
		UClass* Cls = *It;
		// A class still waiting for its data (being loaded) has no defaults
		// yet and takes no part.
		if (!Cls->IsChildOf(UExporter::StaticClass()) || !Cls->Defaults.Num())
			continue;
		check(Cls->Defaults.Num() == Cls->GetPropertiesSize());
		// The class defaults are laid out like an instance, so supported class and formats can be
		// read without constructing an exporter. That is why the check above insists on a
		// full-size block.
		UExporter* Default = reinterpret_cast<UExporter*>(Cls->GetDefaults());
		if (!Default->SupportedClass || !Object->IsA(Default->SupportedClass))
			continue;
		// Entries are compared whole and without regard to case: "T3D" matches "t3d", and "*"
		// accepts any type.
		for (INT i = 0; i < Default->Formats.Num(); i++)
			if (appStricmp(*Default->Formats(i), FileType) == 0 || appStricmp(*Default->Formats(i), TEXT("*")) == 0)
			{
				Exporters.Set(Default->SupportedClass, Cls);
				break;
			}
	}
	// The most specific class of the object's chain wins.
	for (UClass* Cls = Object->GetClass(); Cls; Cls = Cls->GetSuperClass())
		if (UClass** Found = Exporters.Find(Cls))
			return ConstructObject<UExporter>(*Found);
	return nullptr;
	unguard;
}

namespace
{
// The exporter to run: the given one, or one found (Found set); null after
// the warning when there is none.
UExporter* ChooseExporter(UObject* Object, UExporter* Exporter, const TCHAR* FileType, UBOOL& Found)
{
	// Stays 0 for an exporter the caller passed in, which marks it as not ours to delete.
	Found = 0;
	if (!Exporter)
	{
		Exporter = UExporter::FindExporter(Object, FileType);
		if (!Exporter)
		{
			appWarnDevice().Logf(TEXT("No %s exporter found for %s"), FileType ? FileType : TEXT(""),
			                        *Object->GetFullName());
			return nullptr;
		}
		Found = 1;
	}
	// This holds a passed-in exporter to the object's class; one from FindExporter already fits.
	// An exporter with no supported class is accepted for any object.
	check(!Exporter->SupportedClass || Object->IsA(Exporter->SupportedClass));
	return Exporter;
}

// Closes a run begun with ChooseExporter and needs the same Found value. With a wrong one, a found
// exporter would be left behind or the caller's own would be deleted.
void DoneWithExporter(UExporter* Exporter, UBOOL Found)
{
	if (Found && Exporter)
		delete Exporter;
}
} // namespace

void UExporter::ExportToArchive(UObject* Object, UExporter* Exporter, FArchive& Ar, const TCHAR* FileType)
{
	guard(UExporter::ExportToArchive);
	check(Object);
	UBOOL Found = 0;
	Exporter = ChooseExporter(Object, Exporter, FileType, Found);
	if (!Exporter)
		return;
	Exporter->ExportBinary(Object, FileType, Ar, GWarn);
	DoneWithExporter(Exporter, Found);
	unguard;
}

void UExporter::ExportToOutputDevice(UObject* Object, UExporter* Exporter, FOutputDevice& Out, const TCHAR* FileType,
                                     INT Indent)
{
	guard(UExporter::ExportToOutputDevice);
	check(Object);
	UBOOL Found = 0;
	Exporter = ChooseExporter(Object, Exporter, FileType, Found);
	if (!Exporter)
		return;
	// The exporter may belong to the caller, so its indent is borrowed for this run and put back
	// afterwards.
	const INT SavedIndent = Exporter->IndentLevel;
	Exporter->IndentLevel = Indent;
	Exporter->ExportText(Object, FileType, Out, GWarn);
	Exporter->IndentLevel = SavedIndent;
	DoneWithExporter(Exporter, Found);
	unguard;
}

// Exports into memory first, then compares, asks and only then writes, so a skipped or declined
// export leaves the existing file as it was. A result of 1 means no failure, not that a file was
// written: identical content and a declined overwrite also give 1. A missing exporter, a read-only
// target or a failed save gives 0.
UBOOL UExporter::ExportToFile(UObject* Object, UExporter* Exporter, const TCHAR* Filename, UBOOL SkipIfIdentical,
                              UBOOL Prompt)
{
	guard(UExporter::ExportToFile);
	check(Object);
	if (!Filename)
		Filename = TEXT("");
	const FString FileType = appFExt(Filename);
	UBOOL Found = 0;
	Exporter = ChooseExporter(Object, Exporter, *FileType, Found);
	if (!Exporter)
		return 0;
	UBOOL Result = 0;
	const auto ReportOpenError = [&]()
	{
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatChecked(Buf, LOGF_BUFFER_SIZE, LocalizeError(TEXT("ExportOpen"), TEXT("Core"), nullptr),
		                 *Object->GetFullName(), Filename);
		appWarnDevice().Log(NAME_Error, Buf);
	};
	const auto AskOverwrite = [&]() -> UBOOL
	{
		// The question is put only if prompting was asked for, the file exists (a negative size
		// means it does not) and there is a feedback device. Otherwise the answer is yes.
		if (!Prompt || GFileManager->FileSize(Filename) < 0 || !GWarn)
			return 1;
		TCHAR Buf[LOGF_BUFFER_SIZE];
		appFormatChecked(Buf, LOGF_BUFFER_SIZE, LocalizeQuery(TEXT("Overwrite")), Filename);
		return GWarn->YesNo(Buf);
	};
	if (Exporter->bTextFormat)
	{
		FStringOutputDevice Buffer;
		// The exporter is passed on explicitly, so the nested call treats it as the caller's and
		// does not delete it; that happens once, at the end of this method.
		ExportToOutputDevice(Object, Exporter, Buffer, *FileType, 0);
		FString Existing;
		if (SkipIfIdentical && appLoadFileToString(Existing, Filename) && appStrcmp(*Existing, *Buffer) == 0)
		{
			GLog->Logf(TEXT("Not replacing %s because identical"), Filename);
			Result = 1;
		}
		else if (!AskOverwrite())
			Result = 1;
		else if (GFileManager->IsReadOnly(Filename))
			ReportOpenError();
		else if (!appSaveStringToFile(Buffer, Filename))
			ReportOpenError();
		else
			Result = 1;
	}
	else
	{
		FBufferArchive Buffer;
		ExportToArchive(Object, Exporter, Buffer, *FileType);
		TArray<BYTE> Existing;
		// Sizes are compared before contents, so the byte comparison cannot run past the shorter
		// buffer.
		if (SkipIfIdentical && appLoadFileToArray(Existing, Filename) && Existing.Num() == Buffer.Num() &&
		    appMemcmp(Existing.GetData(), Buffer.GetData(), Buffer.Num()) == 0)
		{
			GLog->Logf(TEXT("Not replacing %s because identical"), Filename);
			Result = 1;
		}
		else if (!AskOverwrite())
			Result = 1;
		else if (GFileManager->IsReadOnly(Filename))
			appWarnDevice().Logf(
			    NAME_Error, TEXT("Could not write %s: a read-only file with that name already exists."), Filename);
		else if (!appSaveArrayToFile(Buffer, Filename))
			ReportOpenError();
		else
			Result = 1;
	}
	DoneWithExporter(Exporter, Found);
	return Result;
	unguard;
}

/*-----------------------------------------------------------------------------
    UObjectExporterT3D.
-----------------------------------------------------------------------------*/

void UObjectExporterT3D::StaticConstructor()
{
	guard(UObjectExporterT3D::StaticConstructor);
	// UObject is the root of the class chain, so this exporter fits any object but is the last one
	// FindExporter reaches: an exporter for a closer class wins.
	SupportedClass = UObject::StaticClass();
	bTextFormat = 1;
	// Placement new on the array appends an element and constructs the string in it.
	new (Formats) FString(TEXT("T3D"));
	unguard;
}

UBOOL UObjectExporterT3D::ExportText(UObject* Object, const TCHAR*, FOutputDevice& Out, FFeedbackContext*)
{
	guard(UObjectExporterT3D::ExportText);
	const FString Indent = appSpc(IndentLevel);
	UClass* Cls = Object->GetClass();
	ExportLine(
	    Out, FString::Printf(TEXT("%sBegin Object Class=%s Name=%s\r\n"), *Indent, Cls->GetName(), Object->GetName()));
	// The class defaults serve as the comparison data. If their size does not match the class's
	// property size, null is passed and there is nothing to compare with.
	UObject::ExportProperties(Out, Cls, reinterpret_cast<BYTE*>(Object), IndentLevel + 3, Cls,
	                          Cls->Defaults.Num() == Cls->GetPropertiesSize() ? Cls->GetDefaults() : nullptr);
	ExportLine(Out, FString::Printf(TEXT("%sEnd Object\r\n"), *Indent));
	return 1;
	unguard;
}

/*-----------------------------------------------------------------------------
    Property lines.
-----------------------------------------------------------------------------*/

void UObject::ExportProperties(FOutputDevice& Out, UClass* ObjectClass, BYTE* Object, INT Indent, UClass* DiffClass,
                               BYTE* Diff)
{
	guard(UObject::ExportProperties);
	check(ObjectClass);
	if (!Object)
		return;
	const FString Spaces = ExportIndent(Indent);
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(ObjectClass); It; ++It)
	{
		UProperty* P = *It;
		if (!P->Port())
			continue;
		UStruct* Owner = P->GetOuterStruct();
		// Diff is laid out as DiffClass, so it can be read only for properties declared in that
		// class or one of its bases.
		BYTE* DiffData = DiffClass && Diff && DiffClass->IsChildOf(Owner) ? Diff : nullptr;
		FString Key = P->GetName();
		UArrayProperty* Array =
		    P->GetClass()->IsChildOf(UArrayProperty::StaticClass()) ? static_cast<UArrayProperty*>(P) : nullptr;
		if (Array)
		{
			UProperty* Inner = Array->Inner;
			// Elements are reached by stepping j * ElementSize, so an inner property without a
			// positive size cannot be walked.
			if (!Inner || Inner->ElementSize <= 0)
				continue;
			// The export flag is taken from the array property, but whether the elements are
			// object references is asked of the inner one.
			const UBOOL Inline = (P->PropertyFlags & CPF_ExportObject) && IsObjectProperty(Inner);
			const FString Separator = Inline ? TEXT("\r\n") : TEXT("");
			for (INT i = 0; i < P->ArrayDim; i++)
			{
				const FArray* A = reinterpret_cast<const FArray*>(P->ElementAddress(Object, i));
				const FArray* D = DiffData ? reinterpret_cast<const FArray*>(P->ElementAddress(DiffData, i)) : nullptr;
				const INT Size = Inner->ElementSize;
				for (INT j = 0; j < A->Num(); j++)
				{
					// Element j is element 0 of a block that starts at it.
					const BYTE* Element = static_cast<const BYTE*>(A->GetData()) + j * Size;
					// Elements beyond the end of the comparison array have no counterpart: with 5
					// elements against 3, indexes 3 and 4 get null.
					const BYTE* DiffElement =
					    D && j < D->Num() ? static_cast<const BYTE*>(D->GetData()) + j * Size : nullptr;
					FString Value;
					// The inner property adds its Offset to the address it gets, so the offset is
					// taken off first: with Offset 4, an element at 1000 goes in as 996. An answer
					// of 0 leaves the element out, so the written indexes can have gaps.
					if (!Inner->ExportText(0, Value, Element - Inner->Offset,
					                       DiffElement ? DiffElement - Inner->Offset : nullptr, PORT_Delimited))
						continue;
					// The object's block comes before the line that refers to it.
					if (Inline)
						ExportInlineObject(Out, Element, Indent);
					ExportLine(Out, FString::Printf(TEXT("%s%s(%i)=%s\r\n%s"), *Spaces, *Key, j, *Value, *Separator));
				}
			}
			continue;
		}
		const UBOOL Inline = (P->PropertyFlags & CPF_ExportObject) && IsObjectProperty(P);
		const FString Separator = Inline ? TEXT("\r\n") : TEXT("");
		if (P->IsA(UDelegateProperty::StaticClass()))
			Key = DelegateKey(P->GetName());
		for (INT i = 0; i < P->ArrayDim; i++)
		{
			FString Value;
			if (!P->ExportText(i, Value, Object, DiffData, PORT_Localized | PORT_Delimited))
				continue;
			if (Inline)
				ExportInlineObject(Out, P->ElementAddress(Object, i), Indent);
			// A single value is written as Key=Value; a fixed array of 3 gives Key(0) to Key(2),
			// less the elements skipped above.
			if (P->ArrayDim == 1)
				ExportLine(Out, FString::Printf(TEXT("%s%s=%s\r\n%s"), *Spaces, *Key, *Value, *Separator));
			else
				ExportLine(Out, FString::Printf(TEXT("%s%s(%i)=%s\r\n%s"), *Spaces, *Key, i, *Value, *Separator));
		}
	}
	unguard;
}
