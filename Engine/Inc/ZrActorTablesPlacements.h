// The member tables of the actors placed in a level (ZrActorPlacements.h):
// brushes and volumes, keypoints, lights, triggers, decorations,
// projectiles and the HUD; see ZrActorTables.h.
#pragma once

// Lists the members and the native-to-script events of level-placed actors as macros that take
// another macro as their argument, so one list can be expanded in several ways. A member row
// passes M six arguments: kind, C++ type, name, element count, property flags and a string naming
// the struct or class it refers to. Rows expand from top to bottom with only spaces between them,
// so M must supply any separator, and an expansion that declares fields lays them out in row
// order. A BITS row named _ with count 0 stands before and after each run of BOOL rows. The event
// tables work the same way through E and P.
#define ZR_ABRUSH_MEMBERS(M)                                                                                           \
	M(STRUCT, FScaleNoInit, MainScale, 1, 0, "Scale")                                                                  \
	M(STRUCT, FScaleNoInit, PostScale, 1, 0, "Scale")                                                                  \
	/* How the brush draws as a wireframe: its CSG operation, polygon */                                               \
	/* flags and own colour. */                                                                                        \
	M(BYTE, BYTE, CsgOper, 1, 0, "")                                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bColored, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FColor, BrushColor, 1, 0, "Color")                                                                       \
	M(INT, INT, PolyFlags, 1, 0, "")

// The point and its time are separate rows, so nothing in the table updates LastAnchorTime when
// LastAnchor changes; code that stores one has to take care of the other. The BITS rows close the
// flag's run before TipCount, so a further flag belongs next to bPushable, between the two BITS
// rows, and not at the end of the table.
#define ZR_ADECORATION_MEMBERS(M)                                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPushable, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, TipCount, 1, 0, "")                                                                                    \
	M(OBJECT, ANavigationPoint*, LastAnchor, 1, 0, "NavigationPoint")                                                  \
	M(FLOAT, FLOAT, LastAnchorTime, 1, 0, "")

// The subtitles actor whose current line the HUD shows (set by script).
// The local player's voice level (0..1) and the level time it was set.
// The widget scales (all 1 by default): the overall HUD scale, the share
// of the screen the HUD uses (smaller values shrink it toward the centre)
// and the horizontal and vertical resolution scales.
#define ZR_AHUD_MEMBERS(M)                                                                                             \
	M(OBJECT, ASceneSubtitles*, SubtitleActor, 1, 0, "SceneSubtitles")                                                 \
	M(FLOAT, FLOAT, VoiceLevel, 1, CPF_Transient, "")                                                                  \
	M(FLOAT, FLOAT, VoiceLevelTime, 1, CPF_Transient, "")                                                              \
	M(FLOAT, FLOAT, WidgetScale, 1, 0, "")                                                                             \
	M(FLOAT, FLOAT, WidgetScreenShare, 1, 0, "")                                                                       \
	M(FLOAT, FLOAT, ResolutionScaleX, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, ResolutionScaleY, 1, 0, "")

// The entries are structs held by value in the array, not pointers to objects. Adding or removing
// entries can move the others in memory, so keep an index rather than an entry's address across
// such a change. For an array the string describes one element: "struct:" gives its kind and the
// rest its script name, without the C++ prefix F.
#define ZR_ADECORATIONLIST_MEMBERS(M)                                                                                  \
	M(ARRAY, TArrayNoInit<FDecorationEntry>, Decorations, 1, 0, "struct:DecorationEntry")

// The flag and the pointer are independent fields: setting bNeedsMarker creates no marker, and
// clearing it does not reset MyMarker. Code that changes one must decide what happens to the
// other.
#define ZR_AAISCRIPT_MEMBERS(M)                                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNeedsMarker, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, AAIMarker*, MyMarker, 1, 0, "AIMarker")

// The two rows get their values from different places. The emitters belong to the placed actor,
// while CPF_Config marks the volume scale as a setting read from the configuration files. Dropping
// that flag would leave the scale an ordinary property and the configured value unused.
#define ZR_AAMBIENTSOUND_MEMBERS(M)                                                                                    \
	M(ARRAY, TArrayNoInit<FSoundEmitter>, Emitters, 1, 0, "struct:SoundEmitter")                                       \
	M(FLOAT, FLOAT, EmitterVolumeScale, 1, CPF_Config, "")

// A light's corona: its size limits in world units, its turn (rate by the
// distance scale and a fixed offset, in angle units), and whether it draws
// its skin as it is instead of added over the scene.
#define ZR_ALIGHT_MEMBERS(M)                                                                                           \
	M(FLOAT, FLOAT, MinCoronaSize, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, MaxCoronaSize, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, CoronaRotation, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, CoronaRotationOffset, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bCoronaDrawsSkin, 1, 0, "")                                                                      \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	/* Keeps subclasses on the script linker's 8-byte boundary. */                                                     \
	M(INT, INT, LightPad, 1, DWORD(CPF_Native) | CPF_Transient, "")

// A table with one row fits on the macro's own line. To add a second row, end this line with a
// backslash and put no comma between the rows, since a comma would end up in the expanded code.
#define ZR_ANOTE_MEMBERS(M) M(STR, FStringNoInit, NoteText, 1, 0, "")

// The type and string columns are written by hand and do not follow each other. Here native code
// sees the elements as UMaterial*, while the string describes them by the more general class
// Object in package Core. The string alone therefore does not tell a reader of the table that an
// element is a material.
#define ZR_APRECACHEHACK_MEMBERS(M) M(ARRAY, TArrayNoInit<UMaterial*>, PrecacheMaterials, 1, 0, "object:Core.Object")

// ShrinkTouchActor is an OBJECT row with a class name, which describes the pointer as a reference
// to an actor and not as a plain number. Keep that kind if the row is moved or renamed, because
// code that walks the properties can recognise the reference only by it.
#define ZR_APROJECTILE_MEMBERS(M)                                                                                      \
	M(FLOAT, FLOAT, MaxSpeed, 1, 0, "")                                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSwitchToZeroCollision, 1, 0, "")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(OBJECT, AActor*, ShrinkTouchActor, 1, 0, "Actor")

// A trigger that tells script when a local player looks at its watched actor.
#define ZR_ALINEOFSIGHTTRIGGER_MEMBERS(M)                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSightCheckEnabled, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bSightCheckSuspended, 1, 0, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, SightDistance, 1, 0, "")                                                                           \
	M(OBJECT, AActor*, WatchedActor, 1, 0, "Actor")                                                                    \
	M(FLOAT, FLOAT, MinViewDot, 1, 0, "")                                                                              \
	M(FLOAT, FLOAT, LastSightCheckTime, 1, 0, "")

// The volume holds only a reference to the list actor; the entries themselves live in that actor's
// Decorations array. Several volumes can point at the same list, so an edit to its entries shows
// up for each of them.
#define ZR_AVOLUME_MEMBERS(M) M(OBJECT, ADecorationList*, DecorationList, 1, 0, "DecorationList")

// BlockedClasses holds classes, not placed actors, so a test against it compares an actor's class
// and never the actor's own address. "class:Actor" names the base class of the elements, although
// the C++ type UClass* by itself would accept any class. The flag is stored apart from the list,
// so filling the array does not set bClassBlocking.
#define ZR_ABLOCKINGVOLUME_MEMBERS(M)                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bClassBlocking, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<UClass*>, BlockedClasses, 1, 0, "class:Actor")

// The flags form two separate runs. The first three sit together before DamagePerSec, and
// bDistanceFog has its own run after VolumeEffect, so it does not share storage with them. Moving
// it up beside the others would shift the members that follow in the layout. Gravity is a whole
// vector, so a volume can change the direction of the pull as well as its strength, and it is the
// one row here flagged CPF_Net for replication. DamageType is a CLASS row: it refers to a class
// derived from DamageType, not to an instance of one.
#define ZR_APHYSICSVOLUME_MEMBERS(M)                                                                                   \
	M(STRUCT, FVectorNoInit, Gravity, 1, CPF_Net, "Vector")                                                            \
	M(INT, INT, Priority, 1, 0, "")                                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bPainCausing, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bWaterVolume, 1, 0, "")                                                                          \
	M(BOOL, BITFIELD, bLandingBounce, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(FLOAT, FLOAT, DamagePerSec, 1, 0, "")                                                                            \
	M(CLASS, UClass*, DamageType, 1, 0, "DamageType")                                                                  \
	M(STRUCT, FVectorNoInit, ZoneVelocity, 1, 0, "Vector")                                                             \
	M(FLOAT, FLOAT, GroundFriction, 1, 0, "")                                                                          \
	M(FLOAT, FLOAT, TerminalVelocity, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, FluidFriction, 1, 0, "")                                                                           \
	M(OBJECT, UI3DL2Listener*, VolumeEffect, 1, 0, "I3DL2Listener")                                                    \
	/* The volume's own distance fog (it overrides the zone's for a view */                                            \
	/* inside it). */                                                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bDistanceFog, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(STRUCT, FColor, DistanceFogColor, 1, 0, "Color")                                                                 \
	M(FLOAT, FLOAT, DistanceFogStart, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, DistanceFogEnd, 1, 0, "")

// The rotation and the two direction vectors are stored side by side, and the table does not
// derive any of them from another. Code that turns the ladder has to refresh all three or they
// will disagree. LadderList is one pointer with count 1 and not an array, so from this field alone
// only one ladder can be reached directly.
#define ZR_ALADDERVOLUME_MEMBERS(M)                                                                                    \
	M(STRUCT, FRotatorNoInit, LadderRotation, 1, 0, "Rotator")                                                         \
	M(STRUCT, FVectorNoInit, LadderFacing, 1, 0, "Vector")                                                             \
	M(STRUCT, FVectorNoInit, ClimbDirection, 1, 0, "Vector")                                                           \
	M(OBJECT, ALadder*, LadderList, 1, 0, "Ladder")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bNoLadderWall, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bAutoLadderMarkers, 1, 0, "")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")

/*-----------------------------------------------------------------------------
    Events native code sends (E(Name, parameters), see Engine/README.md).
-----------------------------------------------------------------------------*/

#define ZR_ADECORATION_EVENTS(E, P) E(NotReachableBy, P(OBJECT, APawn*, Other, 0, "Pawn"))

// E takes two arguments, the event's name and its parameters. WorldSpaceOverlays has no parameters
// but keeps the comma, which passes an empty second argument; without it the call would have one
// argument too few for a two-parameter macro.
#define ZR_AHUD_EVENTS(E, P)                                                                                           \
	E(PostRender, P(OBJECT, UCanvas*, Canvas, 0, "Canvas"))                                                            \
	E(WorldSpaceOverlays, )

// The event hands script the player's controller and not its pawn, so a handler that needs the
// body in the world has to get it from PC. The P row has five arguments, one fewer than a member
// row, because it leaves out the element count.
#define ZR_ALINEOFSIGHTTRIGGER_EVENTS(E, P) E(PlayerSeesMe, P(OBJECT, APlayerController*, PC, 0, "PlayerController"))

// The two P rows of DrawVignette stand next to each other without a comma, so together they are
// the single second argument of E. The commas inside each P(...) are shielded by its parentheses,
// but one between the rows would give E three arguments. Their order is the order of the
// parameters: the canvas first, then Progress.
#define ZR_AVIGNETTE_EVENTS(E, P)                                                                                      \
	E(Init, )                                                                                                          \
	E(DrawVignette, P(OBJECT, UCanvas*, C, 0, "Canvas") P(FLOAT, FLOAT, Progress, 0, ""))

// The actor and pawn events differ in their parameter type: the pawn pair passes an APawn*, so a
// handler needs no cast, while the others pass a plain AActor*. The C++ type and the string name
// the same class, as in APawn* and "Pawn", so a changed parameter type must be changed in both
// places.
#define ZR_APHYSICSVOLUME_EVENTS(E, P)                                                                                 \
	E(ActorEnteredVolume, P(OBJECT, AActor*, Other, 0, "Actor"))                                                       \
	E(ActorLeavingVolume, P(OBJECT, AActor*, Other, 0, "Actor"))                                                       \
	E(PawnEnteredVolume, P(OBJECT, APawn*, Other, 0, "Pawn"))                                                          \
	E(PhysicsChangedFor, P(OBJECT, AActor*, ChangedActor, 0, "Actor"))                                                 \
	E(PawnLeavingVolume, P(OBJECT, APawn*, Other, 0, "Pawn"))
