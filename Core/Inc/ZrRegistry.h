// The registry of drivers, objects and preferences: what packages announce
// in the [Public] section of their localisation files, read on demand into
// UObject::GObjDrivers and UObject::GObjPreferences and rebuilt after a
// change of language.
//
//   [Public]
//   Object=(Name=MyPkg.MyDevice,Class=Class,MetaClass=Engine.RenderDevice)
//   Preferences=(Caption=Rendering,Parent=Advanced,Class=MyPkg.MyDevice,Immediate=True)
#pragma once

#include "ZrName.h"
#include "ZrString.h"
#include "ZrTemplate.h"

// One Object line.
struct FRegistryObjectInfo
{
	// The object or class named, as a path name.
	FString Name;
	// The class of that object without its package; "Class" for a class.
	FString Class;
	// For a class: the path name of the class it derives from.
	FString MetaClass;
	FString Description;
	// Detection text, stored as written.
	FString Autodetect;
};

// One Preferences line; entries form a tree by caption.
struct FPreferencesInfo
{
	FString Caption;
	FString ParentCaption;
	FString Class;
	FName Category;
	UBOOL Immediate = 0;
};

ZR_DECLARE_RELOCATABLE(FRegistryObjectInfo)
ZR_DECLARE_RELOCATABLE(FPreferencesInfo)
