// Localised properties: texts of the current language's localisation files
// imported into the localised properties of objects and class defaults,
// and the language itself.
#include "ZrConfig.h"

#include "ZrConfigCache.h"
#include "ZrChar.h"
#include "ZrCoreClasses.h"
#include "ZrLocalize.h"
#include "ZrObjBas.h"
#include "ZrOutputDevice.h"
#include "ZrParse.h"

TCHAR GNone[64] = u"None";
TCHAR GYes[64] = u"Yes";
TCHAR GNo[64] = u"No";
TCHAR GTrue[64] = u"True";
TCHAR GFalse[64] = u"False";

namespace
{
enum
{
	// The looked-up text before import, the terminator included.
	LOCALIZED_TEXT_CHARS = 8092,
	// Bit of GUglyHackFlags that turns localisation off.
	UGLY_NO_LOCALIZATION = 0x40,
};

void LoadLocalizedStruct(UStruct* Struct, const TCHAR* Package, const TCHAR* Section, const TCHAR* Prefix, BYTE* Data,
                         UBOOL Optional, UObject* Object);

void LoadLocalizedProp(UProperty* P, const TCHAR* Package, const TCHAR* Section, const TCHAR* Key, BYTE* Element,
                       UBOOL Optional, UObject* Object)
{
	guard(LoadLocalizedProp);
	if (P->IsA(UStructProperty::StaticClass()))
	{
		UStruct* Inner = static_cast<UStructProperty*>(P)->Struct;
		if (Inner)
			LoadLocalizedStruct(Inner, Package, Section, Key, Element, Optional, Object);
		return;
	}
	// The buffer is shared: a struct's members use it one after another.
	static TCHAR Buffer[LOCALIZED_TEXT_CHARS];
	Buffer[0] = 0;
	LocalizeBig(Section, Key, Package, nullptr, Optional, Buffer, LOCALIZED_TEXT_CHARS);
	if (Buffer[0])
		P->ImportText(Buffer, Element, PORT_LocalizedOnly);
	unguard;
}

// Whether a missing text is acceptable for one element of P.
UBOOL MissingTextIsFine(UStruct* Struct, UProperty* P, INT i, BYTE* Element, UBOOL Optional, UObject* Object)
{
	if (Optional || !P->HasValue(Element))
		return 1;
	if (!Struct->IsA(UClass::StaticClass()))
		return 0;
	UClass* Class = static_cast<UClass*>(Struct);
	if (Class->Defaults.Num() < P->Offset + P->GetSize())
		return 0;
	BYTE* Default = P->ElementAddress(Class->Defaults.GetData(), i);
	const UBOOL OutsideTransient =
	    !Object || Object->GetOuter() != static_cast<UObject*>(UObject::GetTransientPackage());
	if (P->Identical(Element, Default) &&
	    (OutsideTransient || (Object && (Object->GetFlags() & RF_LocalizedPerObject))))
		return 1;
	UClass* Super = Class->GetSuperClass();
	if (Super && Super->Defaults.Num() >= P->Offset + P->GetSize() && P->Offset < Super->GetPropertiesSize())
		return P->Identical(Default, P->ElementAddress(Super->Defaults.GetData(), i));
	return 0;
}

void LoadLocalizedStruct(UStruct* Struct, const TCHAR* Package, const TCHAR* Section, const TCHAR* Prefix, BYTE* Data,
                         UBOOL Optional, UObject* Object)
{
	guard(LoadLocalizedStruct);
	for (TFieldFlagIterator<UProperty, CLASS_IsAUProperty> It(Struct); It; ++It)
	{
		UProperty* P = *It;
		if (!P->IsLocalized() || P->ElementSize <= 0)
			continue;
		for (INT i = 0; i < P->ArrayDim; i++)
		{
			FString Key;
			if (Prefix && *Prefix)
				Key = FString::Printf(TEXT("%s."), Prefix);
			if (P->ArrayDim == 1)
				Key += P->GetName();
			else
				Key += FString::Printf(TEXT("%s[%d]"), P->GetName(), i);
			BYTE* Element = P->ElementAddress(Data, i);
			const UBOOL Opt = MissingTextIsFine(Struct, P, i, Element, Optional, Object);
			LoadLocalizedProp(P, Package, Section, *Key, Element, Opt, Object);
		}
	}
	unguard;
}
} // namespace

void UObject::LoadLocalized()
{
	guard(UObject::LoadLocalized);
	UClass* MyClass = GetClass();
	if (!MyClass || !(MyClass->ClassFlags & CLASS_Localized) || (GIsEditor && !GIsZRC) ||
	    (GUglyHackFlags & UGLY_NO_LOCALIZATION))
		return;
	const TCHAR* Package;
	const TCHAR* Section;
	const TCHAR* Prefix = nullptr;
	UBOOL Optional = 0;
	if (Index == INDEX_NONE)
	{
		// Class defaults: the class's package, a section per class.
		UObject* ClassOuter = MyClass->GetOuter();
		if (!ClassOuter)
			return;
		Package = ClassOuter->GetName();
		Section = MyClass->GetName();
	}
	else if ((GetFlags() & RF_LocalizedPerObject) && Outer && Outer->GetOuter())
	{
		Package = Outer->GetOuter()->GetName();
		Section = Outer->GetName();
		Prefix = GetName();
		Optional = 1;
	}
	else
	{
		if (!Outer)
			return;
		Package = Outer->GetName();
		Section = GetName();
	}
	// The package names a localisation file: it must stay a plain name.
	if (!appIsPlainConfigName(Package, 0))
	{
		GLog->Logf(NAME_Warning, TEXT("Localisation package '%s' of %s refused: not a plain file name"), Package,
		           *GetFullName());
		return;
	}
	LoadLocalizedStruct(MyClass, Package, Section, Prefix, reinterpret_cast<BYTE*>(this), Optional, this);
	unguard;
}

const TCHAR* UObject::GetLanguage()
{
	return appGetLanguage();
}

void UObject::SetLanguage(const TCHAR* LangExt)
{
	guard(UObject::SetLanguage);
	if (!LangExt || appStricmp(LangExt, appGetLanguage()) == 0)
		return;
	// The language is a file extension: a plain word only.
	if (!appIsPlainConfigName(LangExt, 0))
	{
		GLog->Logf(NAME_Warning, TEXT("Language '%s' refused: not a plain file extension"), LangExt);
		return;
	}
	appSetLanguage(LangExt);

	struct
	{
		TCHAR* Word;
		const TCHAR* Key;
	} const Words[] = {
	    {GNone, TEXT("None")}, {GTrue, TEXT("True")}, {GFalse, TEXT("False")}, {GYes, TEXT("Yes")}, {GNo, TEXT("No")}};
	for (const auto& W : Words)
	{
		const TCHAR* Text = LocalizeGeneral(W.Key, TEXT("Core"));
		appStrncpy(W.Word, (Text && *Text) ? Text : W.Key, 64);
	}
	GParseTrueWord = GTrue;

	// Class defaults live outside the table: each class re-localises its
	// own, so that objects made after the change copy the new texts.
	for (INT i = 0; i < GetObjectTableSize(); i++)
	{
		UObject* Obj = GetIndexedObject(i);
		if (!Obj)
			continue;
		Obj->LanguageChange();
		if (UClass* Class = Cast<UClass>(Obj))
			if ((Class->ClassFlags & CLASS_Localized) && Class->Defaults.Num() &&
			    Class->Defaults.Num() == Class->GetPropertiesSize())
				Class->GetDefaultObject()->LoadLocalized();
	}
	unguard;
}
