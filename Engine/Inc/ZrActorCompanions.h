// Objects of the actor classes' registration that are no actors: the game
// profile, the level summary, log entries, the manifest and the
// text-to-speech aliases.
#pragma once

#include "ZrActorCore.h"

// A profile game's record; bInProgress: a profile game is being played.
#define ZR_UGAMEPROFILE_MEMBERS(M)                                                                                     \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bInProgress, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Fills the object to its 8-byte alignment. */                                                                    \
	M(INT, INT, GameProfilePad, 1, DWORD(CPF_Native) | CPF_Transient, "")

class UGameProfile : public UObject
{
	DECLARE_CLASS(UGameProfile, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UGAMEPROFILE_MEMBERS)
	UGameProfile() {}
};

class ULevelSummary : public UObject
{
	DECLARE_CLASS(ULevelSummary, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_ULEVELSUMMARY_MEMBERS)
	ULevelSummary() {}
	// The stored title gives way to the map's localised one ("Title" of
	// section "LevelInfo0" in the map package's localisation file), except
	// while cache records are exported.
	void PostLoad() override;
};

class ULogEntry : public UObject
{
	DECLARE_CLASS(ULogEntry, UObject, CLASS_Config, Engine)
public:
	ULogEntry() {}
};

// A list of package names kept in memory (the saved data packages): one
// name per slot, an empty string a free slot. Slots keep their index while
// in use; names compare ignoring case.
#define ZR_UMANIFEST_MEMBERS(M) M(ARRAY, TArrayNoInit<FString>, ManifestEntries, 1, 0, "string")

class UManifest : public UObject
{
	DECLARE_CLASS(UManifest, UObject, 0, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UMANIFEST_MEMBERS)
	UManifest() {}
	// Stores the name in the first free slot (or a new one) and returns its
	// slot. A listed name returns its slot; the empty name -1, storing
	// nothing.
	INT AddEntry(const FString& PackageName);
	// The first slot equal to the name, or -1; the empty name finds the
	// first free slot.
	INT FindEntry(const FString& PackageName) const;
	// Frees the slot; a free slot or an index out of range changes nothing.
	void RemoveEntry(INT Index);
};

// A new spec as path building makes them: Outer (the level's package), no
// name, public.
UReachSpec* appNewReachSpec(UObject* Outer);

// Rewrites a text for speech: words replaced by the aliases, the strip
// characters removed.
void PreformatSpeechString(FString& Result, const FString& Text);
// The sound id of an actor's slot: object index x 16 + slot x 2 + no-override.
INT appSoundId(INT ObjectIndex, BYTE Slot, UBOOL NoOverride);
// The radius factor between the zones of a hearer and a source.
FLOAT appHearingRadiusMultiplier(ULevel* Level, AActor* Maker, const FVector& Hearer, const FVector& Source);

class UTextToSpeechAlias : public UObject
{
	DECLARE_CLASS(UTextToSpeechAlias, UObject, CLASS_Config, Engine)
public:
	ZR_DECLARE_MEMBERS(ZR_UTEXTTOSPEECHALIAS_MEMBERS)
	UTextToSpeechAlias() {}
};
