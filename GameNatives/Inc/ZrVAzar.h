// The game package "VAzar": species, the aimed attachment, the utility
// class xUtil with its player-record cache and decoration texts.
#pragma once

#include "Engine.h"
#include "ZrNativePackage.h"

class UCachePlayers;

// One playable character of the player-record files. The two booleans
// share one word.
#define ZR_FPLAYERRECORD_MEMBERS(M)                                                                                    \
	M(STR, FString, DefaultName, 1, 0, "")                                                                             \
	M(CLASS, UClass*, Species, 1, 0, "SpeciesType")                                                                    \
	M(STR, FString, Mesh, 1, 0, "")                                                                                    \
	M(STR, FString, BodySkin, 1, 0, "")                                                                                \
	M(STR, FString, FaceSkin, 1, 0, "")                                                                                \
	M(OBJECT, UMaterial*, Portrait, 1, 0, "Engine.Material")                                                           \
	M(STR, FString, Text, 1, 0, "")                                                                                    \
	M(STR, FString, Voice, 1, 0, "")                                                                                   \
	M(STR, FString, Sex, 1, 0, "")                                                                                     \
	M(STR, FString, Accuracy, 1, 0, "")                                                                                \
	M(STR, FString, Aggressiveness, 1, 0, "")                                                                          \
	M(STR, FString, StrafingAbility, 1, 0, "")                                                                         \
	M(STR, FString, CombatStyle, 1, 0, "")                                                                             \
	M(STR, FString, Tactics, 1, 0, "")                                                                                 \
	M(STR, FString, ReactionTime, 1, 0, "")                                                                            \
	M(STR, FString, Jumpiness, 1, 0, "")                                                                               \
	M(STR, FString, Race, 1, 0, "")                                                                                    \
	M(STR, FString, FavoriteWeapon, 1, 0, "")                                                                          \
	M(STR, FString, Menu, 1, 0, "")                                                                                    \
	M(STR, FString, Skeleton, 1, 0, "")                                                                                \
	M(INT, INT, ListIndex, 1, 0, "")                                                                                   \
	M(STR, FString, Ragdoll, 1, 0, "")                                                                                 \
	M(BYTE, BYTE, BotUse, 1, 0, "")                                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, UseSpecular, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, TeamFace, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")

// A default record is the empty record: empty strings, no references,
// zero numbers and flags.
struct FPlayerRecord
{
	ZR_DECLARE_MEMBERS(ZR_FPLAYERRECORD_MEMBERS)

	FPlayerRecord()
	    : Species(nullptr), Portrait(nullptr), ListIndex(0), BotUse(0), UseSpecular(0), TeamFace(0)
	{
	}
};
ZR_STRUCT_TABLE(FPlayerRecord, ZR_FPLAYERRECORD_MEMBERS)
ZR_DECLARE_RELOCATABLE(FPlayerRecord)

// The class player records name as their species.
class USpeciesType : public UObject
{
	DECLARE_CLASS(USpeciesType, UObject, 0, VAzar)

public:
	USpeciesType() {}
};

#define ZR_UXUTIL_MEMBERS(M)                                                                                           \
	M(STR, FStringNoInit, RecordSection, 1, 0, "")                                                                     \
	M(STR, FStringNoInit, RecordExtension, 1, 0, "")                                                                   \
	M(OBJECT, UCachePlayers*, PlayerCache, 1, CPF_Transient, "CachePlayers")                                           \
	M(STR, FStringNoInit, PlayerMenuClass, 1, 0, "")                                                                   \
	M(STR, FStringNoInit, PlayerInfoMenuClass, 1, 0, "")                                                               \
	M(STR, FStringNoInit, DefaultVoiceClass, 1, 0, "")                                                                 \
	M(STR, FStringNoInit, DefaultMeshName, 1, 0, "")                                                                   \
	M(STR, FStringNoInit, DefaultSkinName, 1, 0, "")                                                                   \
	M(STR, FStringNoInit, DefaultSpeciesName, 1, 0, "")

class UDecoText;

class UxUtil : public UObject
{
	DECLARE_CLASS(UxUtil, UObject, 0, VAzar)

public:
	ZR_DECLARE_MEMBERS(ZR_UXUTIL_MEMBERS)

	UxUtil() {}

	// Builds the player cache on first use; later calls log that they fill
	// from it.
	void GetPlayerList();
	// The records of the cache (GetPlayerList first).
	const TArray<FPlayerRecord>& PlayerRecords();

	// A decoration text by name ("XMaps.Key", "VAzar.Key", "XPlayers.Key",
	// or the text itself), wrapped to Columns; null for a malformed name or
	// a text in neither localisation file. The GUI's lists call this too.
	static UDecoText* LoadDecoText(const FString& TextName, INT Columns);

	void execGetPlayerList(FFrame& Stack, void* Result);
	void execGetPlayerRecord(FFrame& Stack, void* Result);
	void execFindQPLPlayerRecord(FFrame& Stack, void* Result);
	void execLoadDecoText(FFrame& Stack, void* Result);
};
ZR_MEMBER_TABLE(UxUtil, ZR_UXUTIL_MEMBERS, ZR_NO_EVENTS)

#define ZR_UCACHEPLAYERS_MEMBERS(M) M(ARRAY, TArrayNoInit<FPlayerRecord>, PlayerRecords, 1, 0, "struct:PlayerRecord")

class UCachePlayers : public UxUtil
{
	DECLARE_CLASS(UCachePlayers, UxUtil, 0, VAzar)

public:
	ZR_DECLARE_MEMBERS(ZR_UCACHEPLAYERS_MEMBERS)

	UCachePlayers() {}
	void Destroy() override;
};
ZR_MEMBER_TABLE(UCachePlayers, ZR_UCACHEPLAYERS_MEMBERS, ZR_NO_EVENTS)

#define ZR_UDECOTEXT_MEMBERS(M)                                                                                        \
	M(STR, FStringNoInit, TextName, 1, 0, "")                                                                          \
	M(ARRAY, TArrayNoInit<FString>, Lines, 1, 0, "string")

class UDecoText : public UObject
{
	DECLARE_CLASS(UDecoText, UObject, 0, VAzar)

public:
	ZR_DECLARE_MEMBERS(ZR_UDECOTEXT_MEMBERS)

	UDecoText() {}
	void Destroy() override;
};
ZR_MEMBER_TABLE(UDecoText, ZR_UDECOTEXT_MEMBERS, ZR_NO_EVENTS)

// The most columns a decoration text wraps to.
enum
{
	DECO_MAX_COLUMNS = 1023
};

// The player cache's loading: a new cache object, filled from the
// player-record files; one record line of a file.
template <class T> T* CacheGet();
template <class T> void CacheLoad(T& Cache);
void CacheParseLine(UCachePlayers& Cache, const FString& Key, const FString& Value, const FString& BaseName,
                    TArray<FString> AllowedPackages);
template <> UCachePlayers* CacheGet<UCachePlayers>();
template <> void CacheLoad<UCachePlayers>(UCachePlayers& Cache);

// Appends the wrapped rows of Text to Deco's Lines.
void ParseDecoText(UDecoText* Deco, const FString& Text, INT Columns);

// An actor that follows where its instigator looks (AimReserved keeps the
// class's size a whole number of words).
#define ZR_AAIMEDATTACHMENT_MEMBERS(M)                                                                                 \
	M(STRUCT, FVectorNoInit, BaseOffset, 1, 0, "Vector")                                                               \
	M(STRUCT, FVectorNoInit, AimOffsetScale, 1, 0, "Vector")                                                           \
	M(FLOAT, FLOAT, DownPitchDrop, 1, 0, "")                                                                          \
	M(INT, INT, AimReserved, 1, CPF_Native | CPF_Transient, "")

class AAimedAttachment : public AActor
{
	DECLARE_CLASS(AAimedAttachment, AActor, 0, VAzar)

public:
	ZR_DECLARE_MEMBERS(ZR_AAIMEDATTACHMENT_MEMBERS)

	AAimedAttachment() {}
	void performPhysics(FLOAT DeltaSeconds) override;
	// Where the attachment goes for its instigator, and its turn; false
	// (nothing to move) without a live instigator or with a place that is
	// not finite.
	UBOOL ComputeAim(FVector& NewLocation, FRotator& NewRotation) const;
};
ZR_MEMBER_TABLE(AAimedAttachment, ZR_AAIMEDATTACHMENT_MEMBERS, ZR_NO_EVENTS)

// X(Struct, OwnerClass), X(Class, SuperClass): what VAzar.q holds.
#define ZR_VAZAR_STRUCT_TABLES(X) X(FPlayerRecord, UxUtil)
#define ZR_VAZAR_SCRIPT_CLASSES(X)                                                                                     \
	X(USpeciesType, UObject)                                                                                           \
	X(AAimedAttachment, AActor)                                                                                        \
	X(UxUtil, UObject)                                                                                                 \
	X(UCachePlayers, UxUtil)                                                                                           \
	X(UDecoText, UObject)

// The package "VAzar", its tables and its natives' lookup.
const FNativePackageInfo& appVAzarPackageInfo();
const FMemberTableInfo* appVAzarMemberTables(INT& Count);
void RegisterVAzarClasses();
void* appFindVAzarUxUtilNative(const TCHAR* Name);
void RegisterVAzarNatives();
