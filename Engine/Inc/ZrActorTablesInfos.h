// The member tables of the information actors (ZrActorInfos.h): the game,
// mutators, the replication infos, voice chat, the zones and the level's
// own info; see ZrActorTables.h.
#pragma once

// What the content cache's writers read of an announcer voice.
#define ZR_AANNOUNCERVOICE_MEMBERS(M)                                                                                  \
	M(STR, FStringNoInit, AnnouncerName, 1, 0, "")                                                                     \
	M(STR, FStringNoInit, PackageName, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, FallbackPackage, 1, 0, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bEnglishOnly, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")

// The game's table is used by passing a macro as M, which is then called once for each row with a
// kind, the C++ type, the name, the element count, the property flags and a script type name.
// BaseMutator, for example, is one AMutator pointer with no flags, of the script class Mutator.
// Each run of BOOL rows stands between two BITS rows, which have the name _ and a count of 0, so a
// new flag belongs inside such a pair. Notes among the rows must be block comments: the
// backslashes join all lines first, so a line comment would swallow the rest of the table.
#define ZR_AGAMEINFO_MEMBERS(M)                                                                                        \
	M(INT, INT, ParticipantCount, 1, 0, "")                                                                            \
	M(INT, INT, ExtraParticipantCount, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, IdleKickTime, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bRaisedBandwidthFloor, 1, 0, "")                                                                 \
	M(BOOL, BITFIELD, bVehiclesBlockPickups, 1, 0, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, MaxPlayers, 1, CPF_Config, "")                                                                         \
	M(OBJECT, AMutator*, BaseMutator, 1, 0, "Mutator")                                                                 \
	M(OBJECT, UGameProfile*, CurrentGameProfile, 1, 0, "GameProfile")                                                  \
	/* While either hold is set nobody counts as idle. */                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bIdleHoldMatch, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bIdleHoldScript, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bTeamGame, 1, 0, "")                                                                             \
	/* The game keeps player statistics: logins need a statistics login. */                                            \
	M(BOOL, BITFIELD, bPlayerStats, 1, CPF_Config, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* What the content cache's writer reads of a game type's defaults. */                                             \
	M(STR, FStringNoInit, GameName, 1, 0, "")                                                                          \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, GameAcronym, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, MapPrefix, 1, 0, "")                                                                         \
	M(STR, FStringNoInit, Screenshot, 1, 0, "")                                                                        \
	M(STR, FStringNoInit, MapListClassName, 1, 0, "")                                                                  \
	M(STR, FStringNoInit, HUDMenu, 1, 0, "")                                                                           \
	M(STR, FStringNoInit, RulesMenu, 1, 0, "")                                                                         \
	/* The saved data-object packages, listed on first use. */                                                         \
	M(OBJECT, UManifest*, SavedGames, 1, CPF_Transient, "Manifest")

// What the content cache's writers read of a mutator.
#define ZR_AMUTATOR_MEMBERS(M)                                                                                         \
	/* The game's mutator chain: BaseMutator, then each NextMutator. */                                                \
	M(OBJECT, AMutator*, NextMutator, 1, 0, "Mutator")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Clients must have this mutator's package: the server announces it. */                                          \
	M(BOOL, BITFIELD, bSendPackageToClients, 1, 0, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STR, FStringNoInit, FriendlyName, 1, 0, "")                                                                      \
	M(STR, FStringNoInit, Description, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, ConfigMenuClassName, 1, 0, "")                                                               \
	M(STR, FStringNoInit, GroupName, 1, 0, "")                                                                         \
	M(STR, FStringNoInit, IconMaterialName, 1, 0, "")

// Each named row here has CPF_Net, the mark of a variable that takes part in replication.
// AGameInfo has a GameName and a bTeamGame of its own without that flag, so a change made there
// reaches clients only if it is copied into this actor. FlagState, Teams and TeamSymbols have a
// count of 2: indexes 0 and 1 are valid, and a team numbered 2 would reach past the end. An OBJECT
// row sends a reference and not the object, so on a client Winner, FlagTarget or Teams[0] can be
// null while that actor is not known there; test before use.
#define ZR_AGAMEREPLICATIONINFO_MEMBERS(M)                                                                             \
	M(STR, FStringNoInit, GameName, 1, CPF_Net, "")                                                                    \
	M(STR, FStringNoInit, GameClass, 1, CPF_Net, "")                                                                   \
	M(STR, FStringNoInit, ServerName, 1, CPF_Net, "")                                                                  \
	M(STR, FStringNoInit, ShortName, 1, CPF_Net, "")                                                                   \
	M(STR, FStringNoInit, AdminName, 1, CPF_Net, "")                                                                   \
	M(STR, FStringNoInit, AdminEmail, 1, CPF_Net, "")                                                                  \
	M(STR, FStringNoInit, MessageOfTheDay, 1, CPF_Net, "")                                                             \
	M(INT, INT, MatchID, 1, CPF_Net, "")                                                                               \
	M(INT, INT, RemainingTime, 1, CPF_Net, "")                                                                         \
	M(INT, INT, ElapsedTime, 1, CPF_Net, "")                                                                           \
	M(INT, INT, RemainingMinute, 1, CPF_Net, "")                                                                       \
	M(INT, INT, ServerRegion, 1, CPF_Net, "")                                                                          \
	M(INT, INT, GoalScore, 1, CPF_Net, "")                                                                             \
	M(INT, INT, TimeLimit, 1, CPF_Net, "")                                                                             \
	M(INT, INT, MaxLives, 1, CPF_Net, "")                                                                              \
	M(INT, INT, MinNetPlayers, 1, CPF_Net, "")                                                                         \
	M(INT, INT, BotDifficulty, 1, CPF_Net, "")                                                                         \
	M(FLOAT, FLOAT, WeaponBerserk, 1, CPF_Net, "")                                                                     \
	M(BYTE, BYTE, FlagState, 2, CPF_Net, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bStopCountDown, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bMatchHasBegun, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bTeamGame, 1, CPF_Net, "")                                                                       \
	M(BOOL, BITFIELD, bNoTeamSkins, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bForceTeamSkins, 1, CPF_Net, "")                                                                 \
	M(BOOL, BITFIELD, bForceNoPlayerLights, 1, CPF_Net, "")                                                            \
	M(BOOL, BITFIELD, bAllowPlayerLights, 1, CPF_Net, "")                                                              \
	M(BOOL, BITFIELD, bFastWeaponSwitching, 1, CPF_Net, "")                                                            \
	M(BOOL, BITFIELD, bNoTeamChanges, 1, CPF_Net, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, FlagPos, 1, CPF_Net, "Vector")                                                            \
	M(OBJECT, AActor*, Winner, 1, CPF_Net, "Actor")                                                                    \
	M(OBJECT, AActor*, FlagTarget, 1, CPF_Net, "Actor")                                                                \
	M(OBJECT, AVoiceChatReplicationInfo*, VoiceReplicationInfo, 1, CPF_Net, "VoiceChatReplicationInfo")                \
	M(OBJECT, ATeamInfo*, Teams, 2, CPF_Net, "TeamInfo")                                                               \
	M(OBJECT, UMaterial*, TeamSymbols, 2, CPF_Net, "Material")

// AppliedPlayerName, PreviousPlayerName and AppliedCharacterName are CPF_Transient without
// CPF_Net, unlike the rows around them: they are neither sent nor saved, and each machine holds
// its own values. Ping, PacketLoss and VoiceID are single bytes from 0 to 255; storing 300 in one
// leaves 44 (300 - 256), so a larger figure has to be scaled or clamped before it is written.
// VoiceMemberMask is an INT and has room for 32 separate bits at most. TeamID and the Team
// reference are separate rows, so a client can hold a valid TeamID while Team is still null.
#define ZR_APLAYERREPLICATIONINFO_MEMBERS(M)                                                                           \
	M(STR, FStringNoInit, PlayerName, 1, CPF_Net, "")                                                                  \
	M(STR, FStringNoInit, CharacterName, 1, CPF_Net, "")                                                               \
	M(STR, FStringNoInit, AppliedPlayerName, 1, CPF_Transient, "")                                                     \
	M(STR, FStringNoInit, PreviousPlayerName, 1, CPF_Transient, "")                                                    \
	M(STR, FStringNoInit, AppliedCharacterName, 1, CPF_Transient, "")                                                  \
	M(BYTE, BYTE, Ping, 1, CPF_Net, "")                                                                                \
	M(BYTE, BYTE, PacketLoss, 1, CPF_Net, "")                                                                          \
	M(BYTE, BYTE, VoiceID, 1, CPF_Net, "")                                                                             \
	M(FLOAT, FLOAT, Score, 1, CPF_Net, "")                                                                             \
	M(FLOAT, FLOAT, Deaths, 1, CPF_Net, "")                                                                            \
	M(INT, INT, TeamID, 1, CPF_Net, "")                                                                                \
	M(INT, INT, ActiveChannel, 1, CPF_Net, "")                                                                         \
	M(INT, INT, VoiceMemberMask, 1, CPF_Net, "")                                                                       \
	M(INT, INT, PlayerID, 1, CPF_Net, "")                                                                              \
	M(INT, INT, StartTime, 1, CPF_Net, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bAdmin, 1, CPF_Net, "")                                                                          \
	M(BOOL, BITFIELD, bIsFemale, 1, CPF_Net, "")                                                                       \
	M(BOOL, BITFIELD, bIsSpectator, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bOnlySpectator, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bWaitingPlayer, 1, CPF_Net, "")                                                                  \
	M(BOOL, BITFIELD, bReadyToPlay, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bOutOfLives, 1, CPF_Net, "")                                                                     \
	M(BOOL, BITFIELD, bBot, 1, CPF_Net, "")                                                                            \
	M(BOOL, BITFIELD, bNoTeam, 1, CPF_Net, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, AActor*, HasFlag, 1, CPF_Net, "Actor")                                                                   \
	M(OBJECT, APhysicsVolume*, PlayerVolume, 1, CPF_Net, "PhysicsVolume")                                              \
	M(OBJECT, AZoneInfo*, PlayerZone, 1, CPF_Net, "ZoneInfo")                                                          \
	M(OBJECT, ATeamInfo*, Team, 1, CPF_Net, "TeamInfo")                                                                \
	M(OBJECT, ALinkedReplicationInfo*, CustomReplicationInfo, 1, CPF_Net, "LinkedReplicationInfo")                     \
	M(STR, FStringNoInit, VoiceTypeName, 1, CPF_Net, "")

// A team is one replicated actor that others refer to: a player through Team, the game through its
// two-element Teams. Name, score and colours are therefore stored once, and a change here is seen
// through every reference to the team. Check TeamIndex against 0 and 1 before using it as an index
// into Teams or TeamSymbols, because an INT can hold anything. Score is a FLOAT while the game's
// GoalScore is an INT, so 9.5 is below a goal of 10 but would equal 9 if cut to a whole number.
// The colours are STRUCT rows, whose last column names the script struct that FColor must match in
// layout.
#define ZR_ATEAMINFO_MEMBERS(M)                                                                                        \
	M(STR, FStringNoInit, TeamName, 1, CPF_Net, "")                                                                    \
	M(INT, INT, TeamIndex, 1, CPF_Net, "")                                                                             \
	M(FLOAT, FLOAT, Score, 1, CPF_Net, "")                                                                             \
	M(STRUCT, FColor, TeamColor, 1, CPF_Net, "Color")                                                                  \
	M(STRUCT, FColor, AltTeamColor, 1, CPF_Net, "Color")                                                               \
	M(OBJECT, AActor*, HomeBase, 1, CPF_Net, "Actor")

// bUseBroadcastRadius is set by script and gates BroadcastRadius; it is
// not replicated itself.
#define ZR_AVOICECHATREPLICATIONINFO_MEMBERS(M)                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bEnableVoiceChat, 1, CPF_Net | CPF_Config, "")                                                   \
	M(BOOL, BITFIELD, bUseBroadcastRadius, 1, 0, "")                                                                   \
	M(BOOL, BITFIELD, bPrivateChat, 1, CPF_Net | CPF_Config, "")                                                       \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, BroadcastRadius, 1, CPF_Net | CPF_Config, "")                                                      \
	M(INT, INT, PublicMask, 1, CPF_Net, "")                                                                            \
	M(INT, INT, LocalMask, 1, CPF_Net, "")                                                                             \
	M(INT, INT, DefaultChannel, 1, CPF_Net, "")                                                                        \
	M(FLOAT, FLOAT, ProximityRange, 1, CPF_Config, "")                                                                 \
	/* The codecs a client may be given ("CODEC_48NB", "CODEC_96WB"), on a */                                          \
	/* LAN and on the internet. */                                                                                     \
	M(ARRAY, TArrayNoInit<FString>, LANCodecs, 1, CPF_Config, "string")                                                \
	M(ARRAY, TArrayNoInit<FString>, InternetCodecs, 1, CPF_Config, "string")

// One chat room: its index (below 0: heard by proximity) and IsMember.
#define ZR_AVOICECHATROOM_MEMBERS(M)                                                                                   \
	M(INT, INT, RoomIndex, 1, 0, "")                                                                                   \
	M(INT, INT, RoomPad, 1, DWORD(CPF_Native) | CPF_Transient, "")

// No row has CPF_Net, so a value changed on the server during play is not carried to clients by
// this table; both sides start from what the map stores. AmbientVector and UnscaledDistanceFogEnd
// are CPF_Transient and are not saved, so after a load they have to be worked out again, while the
// ambient bytes and DistanceFogEnd do come from the map. In ARRAY rows the last column gives the
// element's kind and class, as in object:TerrainInfo. FallbackTexture is typed UMaterial* in C++
// but Core.Object for script, so it may refer to something that is no material: test it for null
// and call nothing through it.
#define ZR_AZONEINFO_MEMBERS(M)                                                                                        \
	M(BYTE, BYTE, AmbientBrightness, 1, 0, "")                                                                         \
	M(BYTE, BYTE, AmbientHue, 1, 0, "")                                                                                \
	M(BYTE, BYTE, AmbientSaturation, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bHasDistanceFog, 1, 0, "")                                                                       \
	M(BOOL, BITFIELD, bSoftKillZ, 1, 0, "")                                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FVectorNoInit, AmbientVector, 1, CPF_Transient, "Vector")                                                \
	M(FLOAT, FLOAT, DistanceFogEnd, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, UnscaledDistanceFogEnd, 1, CPF_Transient, "")                                                      \
	M(FLOAT, FLOAT, DistanceFogEndMin, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, KillZ, 1, 0, "")                                                                                   \
	M(BYTE, BYTE, KillZType, 1, 0, "")                                                                                 \
	M(OBJECT, UI3DL2Listener*, ZoneEffect, 1, 0, "I3DL2Listener")                                                      \
	M(OBJECT, ASkyZoneInfo*, SkyZone, 1, 0, "SkyZoneInfo")                                                             \
	/* The terrains of the zone (kept by the level; saved, so that a server, */                                        \
	/* which never builds render data, walks the saved lists). */                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTerrainZone, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<ATerrainInfo*>, Terrains, 1, 0, "object:TerrainInfo")                                        \
	/* Distance fog's colour, start and blend time; clearing the view to */                                            \
	/* the fog colour; portals that stay shut; zones never seen from here. */                                          \
	M(STRUCT, FColor, DistanceFogColor, 1, 0, "Color")                                                                 \
	M(FLOAT, FLOAT, DistanceFogStart, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, DistanceFogBlendTime, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bClearToFogColor, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bBlockPortals, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Scales the static lights of actors lit with fudged lighting. */                                                 \
	M(FLOAT, FLOAT, StaticLightScale, 1, 0, "")                                                                        \
	M(ARRAY, TArrayNoInit<AZoneInfo*>, ExcludedZones, 1, 0, "object:ZoneInfo")                                            \
	/* Mesh actors of the zone without a Texture of their own are drawn when */                                           \
	/* this exists (only its existence counts). */                                                                        \
	M(OBJECT, UMaterial*, FallbackTexture, 1, 0, "Core.Object")

// The flags sort these rows by lifetime. Rows with 0 are settings stored with the map,
// CPF_Transient rows are state of the running session and are not saved, and CPF_Net rows such as
// TimeDilation, Pauser and DefaultGravity also go to clients. Marking a map setting transient
// would lose its value at the next save. NavigationPointList is only CPF_Const and so is saved,
// whereas ControllerList is transient too and starts anew in each session; const stops script from
// assigning them, not native code. TimeSeconds is a FLOAT: from 131072 seconds (about 36 hours)
// its steps are 1/64 second, so short differences become coarse.
#define ZR_ALEVELINFO_MEMBERS(M)                                                                                       \
	M(FLOAT, FLOAT, TimeDilation, 1, CPF_Net, "")                                                                      \
	M(FLOAT, FLOAT, TimeSeconds, 1, CPF_Transient, "")                                                                 \
	M(OBJECT, APlayerReplicationInfo*, Pauser, 1, CPF_Net, "PlayerReplicationInfo")                                    \
	M(FLOAT, FLOAT, PauseDelay, 1, CPF_Net, "")                                                                        \
	M(BYTE, BYTE, NetMode, 1, CPF_Transient, "")                                                                       \
	M(BYTE, BYTE, LevelAction, 1, CPF_Transient, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPlayersOnly, 1, CPF_Net, "")                                                                    \
	M(BOOL, BITFIELD, bPlayBegun, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bPathsRebuilt, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bHasPathNodes, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, DefaultGravity, 1, CPF_Net, "")                                                                    \
	M(FLOAT, FLOAT, StallZ, 1, 0, "")                                                                                  \
	M(FLOAT, FLOAT, MoveRepSize, 1, 0, "")                                                                             \
	M(STR, FStringNoInit, Title, 1, 0, "")                                                                             \
	M(OBJECT, AGameInfo*, Game, 1, CPF_Transient, "GameInfo")                                                          \
	M(OBJECT, ANavigationPoint*, NavigationPointList, 1, CPF_Const, "NavigationPoint")                                 \
	M(OBJECT, AController*, ControllerList, 1, DWORD(CPF_Transient) | CPF_Const, "Controller")                         \
	M(OBJECT, APlayerController*, ReplicationViewer, 1, CPF_Transient, "PlayerController")                             \
	M(OBJECT, AActor*, ReplicationViewTarget, 1, CPF_Transient, "Actor")                                               \
	M(INT, INT, Year, 1, CPF_Transient, "")                                                                            \
	M(INT, INT, Month, 1, CPF_Transient, "")                                                                           \
	M(INT, INT, DayOfWeek, 1, CPF_Transient, "")                                                                       \
	M(INT, INT, Day, 1, CPF_Transient, "")                                                                             \
	M(INT, INT, Hour, 1, CPF_Transient, "")                                                                            \
	M(INT, INT, Minute, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, Second, 1, CPF_Transient, "")                                                                          \
	M(INT, INT, Millisecond, 1, CPF_Transient, "")                                                                     \
	M(BYTE, BYTE, DetailMode, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDropDetail, 1, CPF_Transient, "")                                                               \
	M(BOOL, BITFIELD, bAggressiveDetail, 1, CPF_Transient, "")                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, MeshLODFactor, 1, CPF_Transient, "")                                                               \
	M(INT, INT, WorldTextureLODOffset, 1, 0, "")                                                                       \
	M(STR, FStringNoInit, DefaultGameType, 1, 0, "")                                                                   \
	M(STR, FStringNoInit, ComputerName, 1, CPF_Transient, "")                                                          \
	M(STR, FStringNoInit, EngineVersion, 1, CPF_Transient, "")                                                         \
	M(STR, FStringNoInit, MinNetVersion, 1, CPF_Transient, "")                                                         \
	M(STR, FStringNoInit, ServerTravelURL, 1, CPF_Transient, "")                                                       \
	M(FLOAT, FLOAT, ServerTravelCountdown, 1, CPF_Transient, "")                                                       \
	M(INT, INT, HubStackLevel, 1, 0, "")                                                                               \
	M(INT, INT, RagdollBuffers, 1, 0, "")                                                                              \
	M(BYTE, BYTE, RigidBodyDetail, 1, 0, "")                                                                           \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bStartup, 1, CPF_Transient, "")                                                                  \
	M(BOOL, BITFIELD, bNoRigidBodies, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bLonePlayer, 1, CPF_Transient, "")                                                               \
	/* Whether a server travel takes the players' pawns and inventory along. */                                        \
	M(BOOL, BITFIELD, bServerTravelItems, 1, CPF_Transient, "")                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, KarmaTimeScale, 1, CPF_Net, "")                                                                    \
	M(FLOAT, FLOAT, RagdollTimeScale, 1, CPF_Net, "")                                                                  \
	M(FLOAT, FLOAT, KarmaGravScale, 1, CPF_Net, "")                                                                    \
	M(FLOAT, FLOAT, LevelMusicVolume, 1, 0, "")                                                                        \
	/* Physics detail: 0 low (fluid surfaces lie flat), 1 medium, 2 high. */                                           \
	M(BYTE, BYTE, PhysicsDetailLevel, 1, 0, "")                                                                        \
	/* Non-zero: actors' DetailOverlayMaterial is drawn. */                                                               \
	M(BYTE, BYTE, HighDetailMode, 1, 0, "")                                                                               \
	/* Multiplied into the colour of every light of the level. */                                                      \
	M(FLOAT, FLOAT, LightBrightnessScale, 1, 0, "")                                                                    \
	/* What script asks the frame to upload (FillPrecacheMaterialsArray, */                                            \
	/* FillPrecacheStaticMeshesArray); emptied by the frame that does. */                                              \
	M(ARRAY, TArrayNoInit<UMaterial*>, PrecacheMaterials, 1, CPF_Transient, "object:Material")                         \
	M(ARRAY, TArrayNoInit<UStaticMesh*>, PrecacheStaticMeshes, 1, CPF_Transient, "object:StaticMesh")

// A warp zone's tag and the tag of its partner, and its own coordinate
// system, stored with the map: what passes its portal is carried out of the
// world into these coordinates and back through a partner's.
#define ZR_AWARPZONEINFO_MEMBERS(M)                                                                                    \
	M(NAME, FNameNoInit, ZoneTag, 1, 0, "")                                                                            \
	M(STR, FStringNoInit, DestinationURL, 1, 0, "")                                                                    \
	M(STRUCT, FCoordsNoInit, WarpCoords, 1, 0, "Coords")                                                               \
	/* The warp zone on the other side (none while unlinked), whether the */                                           \
	/* link holds, and the zone the view through the portal shows. */                                                  \
	M(OBJECT, AWarpZoneInfo*, LinkedWarpZone, 1, CPF_Transient, "WarpZoneInfo")                                        \
	M(INT, INT, DestinationZone, 1, CPF_Transient, "")                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bLinked, 1, CPF_Transient, "")                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")

/*-----------------------------------------------------------------------------
    Events native code sends (E(Name, parameters), see Engine/README.md).
-----------------------------------------------------------------------------*/

// The play info registry asks an information class's defaults about its
// settings.
#define ZR_AINFO_EVENTS(E, P)                                                                                          \
	E(AcceptPlayInfoProperty, P(STR, FString, PropName, 0, "") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))        \
	E(GetDescriptionText, P(STR, FString, PropName, 0, "") P(STR, FString, ReturnValue, CPF_ReturnParm, ""))           \
	E(AllowClassRemoval, P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

// An event table takes two macros: E is called once per event and P once per parameter. The P
// groups follow one another without commas, because a comma between them would give E a third
// argument; commas inside a group's own parentheses do no harm. GameEnding, SetGrammar and
// DetailChange have no parameters but keep the comma, which passes an empty second argument. Login
// has two results, the Error text (CPF_OutParameter) and the controller returned as ReturnValue,
// so the sender has to look at both. PreLogin has no return value and answers only through Error
// and FailCode. Type in Broadcast may be left out by script callers.
#define ZR_AGAMEINFO_EVENTS(E, P)                                                                                      \
	E(KickIdler, P(OBJECT, APlayerController*, PC, 0, "PlayerController"))                                             \
	E(GameEnding, )                                                                                                    \
	E(PreLogin, P(STR, FString, Options, 0, "") P(STR, FString, Address, 0, "") P(STR, FString, PlayerID, 0, "")       \
	                P(STR, FString, Error, CPF_OutParameter, "") P(STR, FString, FailCode, CPF_OutParameter, ""))      \
	E(Login,                                                                                                           \
	  P(STR, FString, Portal, 0, "") P(STR, FString, Options, 0, "") P(STR, FString, Error, CPF_OutParameter, "")      \
	      P(OBJECT, APlayerController*, ReturnValue, CPF_ReturnParm, "PlayerController"))                              \
	E(PostLogin, P(OBJECT, APlayerController*, NewPlayer, 0, "PlayerController"))                                      \
	E(AcceptInventory, P(OBJECT, APawn*, PlayerPawn, 0, "Pawn"))                                                       \
	E(InitGame, P(STR, FString, Options, 0, "") P(STR, FString, Error, CPF_OutParameter, ""))                          \
	E(SetGrammar, )                                                                                                    \
	E(DetailChange, )                                                                                                  \
	E(Broadcast, P(OBJECT, AActor*, Sender, 0, "Actor") P(STR, FString, Msg, 0, "")                                    \
	                 P(NAME, FName, Type, CPF_OptionalParameter, ""))

// ClientNameChange and UpdateCharacter carry no parameters, so what their script needs must
// already stand in the actor's members when they are sent: write the new PlayerName or
// CharacterName first, then send the event. GetNameCallSign gives its answer in ReturnValue.
// Parameters here are FString and not the FStringNoInit of the member tables. A NoInit member
// leaves its memory alone, since the object's memory has been filled before its constructor runs.
// A parameter has no such filling behind it and must begin as a properly constructed empty string,
// or the script's assignment would work on a garbage pointer.
#define ZR_APLAYERREPLICATIONINFO_EVENTS(E, P)                                                                         \
	E(ClientNameChange, )                                                                                              \
	E(UpdateCharacter, )                                                                                               \
	E(GetNameCallSign, P(STR, FString, ReturnValue, CPF_ReturnParm, ""))

// The question goes to the room and the player is the argument, so the answer holds for that one
// room and must be asked again for another. bNoCascade lacks CPF_OptionalParameter, unlike Type in
// the game's Broadcast, so the sender sets it on every call. Flags are UBOOL here, a full word
// each, where the member tables use BITFIELD, so parameters need no BITS rows around them.
// ReturnValue is an ordinary P entry marked CPF_ReturnParm and stands last, as it does in the
// other events that return something; keep that order when adding a parameter.
#define ZR_AVOICECHATROOM_EVENTS(E, P)                                                                                 \
	E(IsMember, P(OBJECT, APlayerReplicationInfo*, PRI, 0, "PlayerReplicationInfo") P(BOOL, UBOOL, bNoCascade, 0, "") \
	                P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

// A player's filter of the talkers it hears.
#define ZR_APLAYERCHATMANAGER_EVENTS(E, P)                                                                             \
	E(AcceptVoice, P(OBJECT, APlayerReplicationInfo*, Sender, 0, "PlayerReplicationInfo")                              \
	                   P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))

// The zone receives both events and the moving actor is passed as Other. Neither event has a
// ReturnValue or a CPF_OutParameter, so script can react to a change of zone but cannot refuse it
// through its answer. Script may do anything with Other while the event runs, including moving it
// again or destroying it, so native code has to check the actor once more before going on with it.
// An actor passing from one zone to another concerns two receivers, the zone it leaves and the one
// it enters, each with its own event.
#define ZR_AZONEINFO_EVENTS(E, P)                                                                                      \
	E(ActorEntered, P(OBJECT, AActor*, Other, 0, "Actor"))                                                             \
	E(ActorLeaving, P(OBJECT, AActor*, Other, 0, "Actor"))

// Neither Fill event has a parameter or a result for the list it asks for. The lists come back
// through the level's own PrecacheMaterials and PrecacheStaticMeshes, so the sender must send the
// event first and read the member afterwards; reading first would miss what script has just added.
// bFullPrecache is an input only. ServerTravel takes its URL and bItems as plain inputs and
// returns nothing, so any trace of the request has to be looked for in members such as
// ServerTravelURL and bServerTravelItems, which are transient and do not outlast the level.
#define ZR_ALEVELINFO_EVENTS(E, P)                                                                                     \
	E(ServerTravel, P(STR, FString, URL, 0, "") P(BOOL, UBOOL, bItems, 0, ""))                                         \
	E(FillPrecacheMaterialsArray, P(BOOL, UBOOL, bFullPrecache, 0, ""))                                                \
	E(FillPrecacheStaticMeshesArray, P(BOOL, UBOOL, bFullPrecache, 0, ""))

// P is not used in this expansion, but the macro still takes it so that it can be called with the
// same two arguments as the other event tables. The comma after Generate must stay too: without it
// E would get one argument instead of two. With no parameters and no return value, anything the
// event works out can reach native code only through members. Among those, LinkedWarpZone,
// DestinationZone and bLinked are transient, so a freshly loaded map holds no link and it has to
// be made in each session, while ZoneTag, DestinationURL and WarpCoords are there from the file.
#define ZR_AWARPZONEINFO_EVENTS(E, P) E(Generate, )
