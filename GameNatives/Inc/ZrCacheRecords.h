// The content records of the cache: one per installed map, game type,
// mutator, weapon, vehicle, crosshair and announcer voice. Each record's
// member table gives the native layout and the script struct of the same
// name, so that a record array can be handed to script element by element.
// Records own their strings; booleans are whole 32-bit words.
#pragma once

#include "Engine.h"

// The table is a list of rows that takes another macro as its parameter M, so one list serves each
// expansion that needs the members: the struct's fields come from it, and so does the table that
// describes them to script. A row gives the kind, the C++ type, the name, a count, the property
// flags and, for references and arrays, the script type. Row order is field order, so inserting,
// moving or retyping a row changes the native layout and must be matched in the script struct.
// PlayerCountMin and PlayerCountMax are independent numbers; nothing in the record keeps the first
// at or below the second.
#define ZR_FMAPRECORD_MEMBERS(M)                                                                                       \
	M(STR, FString, Acronym, 1, 0, "")                                                                                 \
	M(STR, FString, MapName, 1, 0, "")                                                                                 \
	M(STR, FString, TextName, 1, 0, "")                                                                                \
	M(STR, FString, FriendlyName, 1, 0, "")                                                                            \
	M(STR, FString, Author, 1, 0, "")                                                                                  \
	M(STR, FString, Description, 1, 0, "")                                                                             \
	M(INT, INT, PlayerCountMin, 1, 0, "")                                                                              \
	M(INT, INT, PlayerCountMax, 1, 0, "")                                                                              \
	M(STR, FString, Screenshot, 1, 0, "")                                                                              \
	M(STR, FString, ExtraInfo, 1, 0, "")                                                                               \
	M(INT, INT, ListIndex, 1, 0, "")

// The two BITS rows are markers, not fields: their count is 0 and both use the placeholder name _.
// They open and close a run of booleans, which keeps TeamGame in a word of its own instead of
// sharing one with its neighbours; another BOOL row placed between them would join that run.
// ContentGroup is a single byte followed by a 32-bit ListIndex, so alignment normally leaves three
// unused bytes between them. Compare records by member, not by raw memory, since such bytes hold
// no value.
#define ZR_FGAMERECORD_MEMBERS(M)                                                                                      \
	M(STR, FString, ClassName, 1, 0, "")                                                                               \
	M(STR, FString, GameName, 1, 0, "")                                                                                \
	M(STR, FString, Description, 1, 0, "")                                                                             \
	M(STR, FString, TextName, 1, 0, "")                                                                                \
	M(STR, FString, GameAcronym, 1, 0, "")                                                                             \
	M(STR, FString, MapListClassName, 1, 0, "")                                                                        \
	M(STR, FString, MapPrefix, 1, 0, "")                                                                               \
	M(STR, FString, Screenshot, 1, 0, "")                                                                              \
	M(STR, FString, HUDMenu, 1, 0, "")                                                                                 \
	M(STR, FString, RulesMenu, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, TeamGame, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BYTE, BYTE, ContentGroup, 1, 0, "")                                                                              \
	M(INT, INT, ListIndex, 1, 0, "")

// ListIndex is not the last member here, because the byte ScriptFlag follows it. Code that handles
// several record types must therefore reach ListIndex by name and not as the tail of the struct.
// The bytes after ScriptFlag that round the struct up to its alignment count in sizeof, so
// stepping through an array has to use the full record size, not the sum of the members.
#define ZR_FMUTATORRECORD_MEMBERS(M)                                                                                   \
	M(STR, FString, ClassName, 1, 0, "")                                                                               \
	M(STR, FString, FriendlyName, 1, 0, "")                                                                            \
	M(STR, FString, Description, 1, 0, "")                                                                             \
	M(STR, FString, IconMaterialName, 1, 0, "")                                                                        \
	M(STR, FString, ConfigMenuClassName, 1, 0, "")                                                                     \
	M(STR, FString, GroupName, 1, 0, "")                                                                               \
	M(INT, INT, ListIndex, 1, 0, "")                                                                                   \
	M(BYTE, BYTE, ScriptFlag, 1, 0, "")

// Six strings stand in a row, and Description comes before FriendlyName, the reverse of their
// order in the mutator and vehicle records. A brace list that fills the members by position would
// still compile with two of them swapped, as all have the same type, so assign them by name.
#define ZR_FWEAPONRECORD_MEMBERS(M)                                                                                    \
	M(STR, FString, ClassName, 1, 0, "")                                                                               \
	M(STR, FString, PickupClassName, 1, 0, "")                                                                         \
	M(STR, FString, AttachmentClassName, 1, 0, "")                                                                     \
	M(STR, FString, Description, 1, 0, "")                                                                             \
	M(STR, FString, ScriptText, 1, 0, "")                                                                              \
	M(STR, FString, FriendlyName, 1, 0, "")                                                                            \
	M(INT, INT, ListIndex, 1, 0, "")

// This is the smallest of the records that carry a ClassName: three strings and the index. Its
// first three members have the same names and order as those of the mutator record, but the fourth
// differs (ListIndex here, IconMaterialName there), so one cannot stand in for the other.
#define ZR_FVEHICLERECORD_MEMBERS(M)                                                                                   \
	M(STR, FString, ClassName, 1, 0, "")                                                                               \
	M(STR, FString, FriendlyName, 1, 0, "")                                                                            \
	M(STR, FString, Description, 1, 0, "")                                                                             \
	M(INT, INT, ListIndex, 1, 0, "")

// This record has no ClassName, so code that identifies other content by class has only
// FriendlyName to go by here. CrosshairTexture is a plain pointer and the only object reference
// among the content records: copying a record copies the pointer, and both copies then name the
// same texture. It is null in a fresh record, so test it before use. The last argument of its row
// names the script class of the reference.
#define ZR_FCROSSHAIRRECORD_MEMBERS(M)                                                                                 \
	M(STR, FString, FriendlyName, 1, 0, "")                                                                            \
	M(OBJECT, UTexture*, CrosshairTexture, 1, 0, "Texture")                                                            \
	M(INT, INT, ListIndex, 1, 0, "")

// EnglishOnly sits between its own pair of BITS markers, so it fills a separate word ahead of
// ListIndex. PackageName and FallbackPackage are both plain text, and either can be empty, as they
// are in a fresh record; the record itself does not replace one with the other.
#define ZR_FANNOUNCERRECORD_MEMBERS(M)                                                                                 \
	M(STR, FString, ClassName, 1, 0, "")                                                                               \
	M(STR, FString, FriendlyName, 1, 0, "")                                                                            \
	M(STR, FString, PackageName, 1, 0, "")                                                                             \
	M(STR, FString, FallbackPackage, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, EnglishOnly, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, ListIndex, 1, 0, "")

// One product edition's standard content: package and map names.
#define ZR_FSTANDARD_MEMBERS(M)                                                                                        \
	M(ARRAY, TArray<FString>, Packages, 1, 0, "string")                                                                \
	M(ARRAY, TArray<FString>, Maps, 1, 0, "string")

// A fresh record (T{}) has empty strings, zero numbers and no texture.
#define ZR_CACHE_RECORD(TRecord, Table)                                                                                \
	struct TRecord                                                                                                     \
	{                                                                                                                  \
		ZR_DECLARE_MEMBERS(Table)                                                                                      \
	};                                                                                                                 \
	ZR_DECLARE_RELOCATABLE(TRecord)                                                                                    \
	ZR_STRUCT_TABLE(TRecord, Table)

// Each line declares one struct from its table and then its script description, so the two cannot
// drift apart. A further record type needs its table above, a line here and an entry in
// ZR_GAMENATIVES_STRUCT_TABLES, which names its owner class. These structs declare no constructor,
// unlike FPlayInfoData, so write T{} where the zero numbers and the null texture matter. The
// helper macro is undefined after the last line, so new records belong before that point.
ZR_CACHE_RECORD(FMapRecord, ZR_FMAPRECORD_MEMBERS)
ZR_CACHE_RECORD(FGameRecord, ZR_FGAMERECORD_MEMBERS)
ZR_CACHE_RECORD(FMutatorRecord, ZR_FMUTATORRECORD_MEMBERS)
ZR_CACHE_RECORD(FWeaponRecord, ZR_FWEAPONRECORD_MEMBERS)
ZR_CACHE_RECORD(FVehicleRecord, ZR_FVEHICLERECORD_MEMBERS)
ZR_CACHE_RECORD(FCrosshairRecord, ZR_FCROSSHAIRRECORD_MEMBERS)
ZR_CACHE_RECORD(FAnnouncerRecord, ZR_FANNOUNCERRECORD_MEMBERS)
ZR_CACHE_RECORD(FStandard, ZR_FSTANDARD_MEMBERS)
#undef ZR_CACHE_RECORD
