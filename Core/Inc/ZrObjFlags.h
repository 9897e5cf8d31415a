// Flag sets of the object system: object flags (shared with name entries
// and package exports), class flags, function flags and the property flags
// the struct layout reads. Every object flag is defined here; the name table
// (ZrName.h) includes this header for the bits its entries carry.
#pragma once

#include "CoreTypes.h"

// Object flags. Several bits mean something else on a name entry: there
// 0x00000400 is RF_KeywordName and 0x00001000 is RF_Suppress.
enum : DWORD
{
	RF_Undoable = 0x00000001,
	RF_Unreached = 0x00000002, // garbage collection's mark, on objects and names
	RF_Public = 0x00000004,
	RF_ImportTag = 0x00000008,
	RF_ExportTag = 0x00000010,
	RF_TraceRefs = 0x00000040,
	RF_LocalizedPerObject = 0x00000100,
	RF_NeedLoad = 0x00000200,
	RF_DropRefs = 0x00000400,
	RF_KeywordName = 0x00000400, // name entries: a script keyword or built-in type
	RF_ConfigPending = 0x00000800,
	RF_StateChanged = 0x00001000,
	RF_Suppress = 0x00001000, // name entries: log lines under this event name are dropped
	RF_InEndState = 0x00002000,
	RF_Temporary = 0x00004000,
	RF_ForClient = 0x00010000,
	RF_ForServer = 0x00020000,
	RF_ForEditor = 0x00040000,
	RF_KeepUnreferenced = 0x00080000,
	RF_NoClient = 0x00100000,
	RF_NoServer = 0x00200000,
	RF_NoEditor = 0x00400000,
	RF_Destroyed = 0x00800000,
	RF_NeedPostLoad = 0x01000000,
	RF_HasStateFrame = 0x02000000,
	RF_Native = 0x04000000, // native objects and names: never deleted by a purge
	RF_CmdMarked = 0x08000000,
	RF_ErrorShutdownDone = 0x10000000,
	RF_PostLoadRouted = 0x20000000,
	RF_SerializeRouted = 0x40000000,
	RF_DestroyRouted = 0x80000000,
};

// Class flags.
enum EClassFlags : DWORD
{
	CLASS_Abstract = 0x00000001,
	CLASS_Compiled = 0x00000002,
	CLASS_Config = 0x00000004,
	CLASS_Transient = 0x00000008,
	CLASS_Parsed = 0x00000010,
	CLASS_Localized = 0x00000020,
	// A level designer may place actors of the class.
	CLASS_Placeable = 0x00000200,
	CLASS_PerObjectConfig = 0x00000400,
	CLASS_NativeReplication = 0x00000800,
	// Given to a class being made, drops the placeable flag its super class
	// passes on; making the class consumes it (never stored).
	CLASS_NotPlaceable = 0x00004000,
	CLASS_IsAUProperty = 0x00008000,
	CLASS_IsAUObjectProperty = 0x00010000,
	CLASS_IsAUBoolProperty = 0x00020000,
	CLASS_IsAUState = 0x00040000,
	CLASS_IsAUFunction = 0x00080000,
	CLASS_EditInlineNew = 0x00200000,
	// The content cache writes no record for the class.
	CLASS_CacheExempt = 0x00800000,
	CLASS_ParseConfig = 0x01000000,

	// Added to every class made by native code.
	CLASS_Native = CLASS_Compiled | CLASS_Parsed,
	// Copied from the super class when a class registers.
	CLASS_Inherit = 0x000F86EC,
};

// The flags of a class being made from its own flags and its super class's:
// the inherited ones join, and a class that asks to drop the placeable flag
// loses it.
inline DWORD appInheritedClassFlags(DWORD OwnFlags, DWORD SuperFlags)
{
	DWORD Flags = OwnFlags | (SuperFlags & CLASS_Inherit);
	if (OwnFlags & CLASS_NotPlaceable)
		Flags &= ~DWORD(CLASS_Placeable | CLASS_NotPlaceable);
	return Flags;
}

// Function flags.
enum EFunctionFlags : DWORD
{
	FUNC_Net = 0x00000040,
	FUNC_NetReliable = 0x00000080, // a replicated call goes in a reliable bunch
	FUNC_Simulated = 0x00000100,   // runs on a simulated proxy
	FUNC_Console = 0x00000200, // callable from the console
	FUNC_Native = 0x00000400,
	FUNC_Static = 0x00002000,
};

// Property flags read by struct layout and class linking.
enum EPropertyFlags : DWORD
{
	CPF_Net = 0x00000020,
	CPF_Parm = 0x00000080,
	CPF_ReturnParm = 0x00000400,
	CPF_Native = 0x00001000,
	CPF_Transient = 0x00002000,
	CPF_Config = 0x00004000,
	CPF_NeedCtorLink = 0x00400000,
	CPF_Deprecated = 0x20000000,
};
// The names the reflection code uses for the parameter bits.
enum : DWORD
{
	CPF_Parameter = CPF_Parm,
	CPF_ReturnValue = CPF_ReturnParm,
};
