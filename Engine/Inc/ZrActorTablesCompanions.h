// The member tables of the objects of the actor classes' registration that
// are no actors (ZrActorCompanions.h): the level summary and the
// text-to-speech aliases; see ZrActorTables.h.
#pragma once

// What the content cache's writers read of a map's summary (its title first).
#define ZR_ULEVELSUMMARY_MEMBERS(M)                                                                                    \
	M(STR, FStringNoInit, Title, 1, 0, "")                                                                             \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, Author, 1, 0, "")                                                                            \
	M(STR, FStringNoInit, TextName, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, ExtraInfo, 1, 0, "")                                                                         \
	M(INT, INT, PlayerCountMin, 1, 0, "")                                                                              \
	M(INT, INT, PlayerCountMax, 1, 0, "")                                                                              \
	M(OBJECT, UMaterial*, Screenshot, 1, 0, "Material")

#define ZR_UTEXTTOSPEECHALIAS_MEMBERS(M)                                                                               \
	M(ARRAY, TArrayNoInit<FSpeechReplacement>, Replacements, 1, CPF_Config, "struct:SpeechReplacement")                \
	M(STR, FStringNoInit, StripCharacters, 1, CPF_Config, "")
