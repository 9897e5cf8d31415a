// Per-class configuration and localised properties: the globals and helpers
// around UObject::LoadConfig, SaveConfig, ClearConfig, ResetConfig and
// LoadLocalized.
#pragma once

#include "ZrProp.h"

// True while the current level plays back a recorded demo: configuration
// is then never saved. The game engine sets it when the level changes.
extern UBOOL GDemoPlayback;
// True when the program runs as the commandlet tool.
extern UBOOL GIsZRC;

// The language's words for None, Yes and No ("None", "Yes", "No" until a
// language is set); GTrue and GFalse (declared with the properties, which
// export booleans with them) are defined beside them.
extern TCHAR GNone[64];
extern TCHAR GYes[64];
extern TCHAR GNo[64];

// A configuration or localisation file name, or a language, that may come
// from package data: a bare name (no path separator, drive colon, "..",
// control character or leading dot), at most 63 characters, whose only dot
// (if any) starts a trailing ".ini" when IniOnly is set, and none at all
// otherwise. Such a name stays inside the configuration folders.
UBOOL appIsPlainConfigName(const TCHAR* Name, UBOOL IniOnly = 1);

// Fills a class's DefaultPropText from its defaults: one "Name=Value" line
// per property whose default differs from the super class's, and for each
// element of a static or dynamic array a "Name(Index)=Value" line. Native
// classes get it when they register, before their configuration loads.
void appFillDefaultPropText(UClass* Class);

// A config property of a native class declared in its static constructor:
// allocated with its class as outer and InName, at the member's offset
// inside the defaults object Defaults. The dynamic-array form takes the
// element kind and declares both. Like the class they are native: a
// package that gives the class its script side replaces them, but the
// classes below it keep them in their chains, so they are never collected.
template <class T, typename... A>
T* appDeclareNativeProperty(UObject* Defaults, const void* Member, const TCHAR* InName, DWORD InFlags, A... Extra)
{
	UClass* Class = Defaults->GetClass();
	T* P = static_cast<T*>(UObject::StaticAllocateObject(T::StaticClass(), Class, FName(InName), RF_Public | RF_Native));
	const INT Offset = static_cast<INT>(static_cast<const BYTE*>(Member) - reinterpret_cast<const BYTE*>(Defaults));
	::new (P) T(EC_CppProperty, Offset, TEXT(""), InFlags, Extra...);
	return P;
}
// The element is named InnerName, or like the array when none is given.
template <class TInner>
UArrayProperty* appDeclareNativeArrayProperty(UObject* Defaults, const void* Member, const TCHAR* InName, DWORD InFlags,
                                              const TCHAR* InnerName = nullptr)
{
	UClass* Class = Defaults->GetClass();
	UArrayProperty* P = static_cast<UArrayProperty*>(
	    UObject::StaticAllocateObject(UArrayProperty::StaticClass(), Class, FName(InName), RF_Public | RF_Native));
	::new (P) UArrayProperty();
	P->Offset = static_cast<INT>(static_cast<const BYTE*>(Member) - reinterpret_cast<const BYTE*>(Defaults));
	P->PropertyFlags = InFlags;
	Class->AddCppProperty(P);
	TInner* Inner = static_cast<TInner*>(
	    UObject::StaticAllocateObject(TInner::StaticClass(), P, FName(InnerName ? InnerName : InName), RF_Public | RF_Native));
	::new (Inner) TInner(EC_CppProperty, 0, TEXT(""), InFlags);
	return P;
}
