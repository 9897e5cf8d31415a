// The member tables of the navigation network (ZrActorNavigation.h):
// navigation points, their kinds and the reach specs; see ZrActorTables.h.
#pragma once

// The navigation network (nodes, their subclasses' fields, reach specs). The
// tail rows are the padding C++ gives the classes: the node ends on an 8-byte
// boundary, where C++ places a subclass's first member, and the road node is
// padded to its 8-byte alignment.
#define ZR_ANAVIGATIONPOINT_MEMBERS(M)                                                                                 \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bEndPoint, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bTransientEndPoint, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bKnownToReach, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bBlocked, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bSoundPropagator, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bOneWayPath, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bNeverWeave, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bNoWeaving, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bAutoBuilt, 1, 0, "")                                                                            \
	M(BOOL, BITFIELD, bAlwaysPrepareMove, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bNoIntermediatePaths, 1, 0, "")                                                                  \
	M(BOOL, BITFIELD, bNotBased, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, bPathsChanged, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bNoAutomaticPaths, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bNoAutoPathsIn, 1, 0, "")                                                                        \
	M(BOOL, BITFIELD, bPrepareForcedMove, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bMustBeReachable, 1, 0, "")                                                                      \
	M(BOOL, BITFIELD, bNeverPruneThrough, 1, 0, "")                                                                    \
	M(BOOL, BITFIELD, bFlyingNode, 1, 0, "")                                                                           \
	M(BOOL, BITFIELD, bInPainVolume, 1, 0, "")                                                                         \
	M(BOOL, BITFIELD, bVisited, 1, 0, "")                                                                              \
	M(BOOL, BITFIELD, bLargeForcedPaths, 1, 0, "")                                                                     \
	M(BOOL, BITFIELD, bPathsOutOnly, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(ARRAY, TArrayNoInit<UReachSpec*>, PathList, 1, 0, "object:ReachSpec")                                            \
	M(NAME, FNameNoInit, ProscribedPaths, 4, 0, "")                                                                    \
	M(NAME, FNameNoInit, ForcedPaths, 4, 0, "")                                                                        \
	M(INT, INT, visitedWeight, 1, 0, "")                                                                               \
	M(OBJECT, ANavigationPoint*, NextNavigationPoint, 1, 0, "NavigationPoint")                                         \
	M(OBJECT, ANavigationPoint*, nextOrdered, 1, 0, "NavigationPoint")                                                 \
	M(OBJECT, ANavigationPoint*, prevOrdered, 1, 0, "NavigationPoint")                                                 \
	M(OBJECT, ANavigationPoint*, previousPath, 1, 0, "NavigationPoint")                                                \
	M(INT, INT, Cost, 1, 0, "")                                                                                        \
	M(INT, INT, ExtraCost, 1, 0, "")                                                                                   \
	M(INT, INT, TransientCost, 1, 0, "")                                                                               \
	M(INT, INT, FearCost, 1, 0, "")                                                                                    \
	M(OBJECT, APickup*, InventoryCache, 1, 0, "Pickup")                                                                \
	M(FLOAT, FLOAT, InventoryDist, 1, 0, "")                                                                           \
	M(FLOAT, FLOAT, LastDetourWeight, 1, 0, "")                                                                        \
	M(FLOAT, FLOAT, BaseDist, 2, 0, "")                                                                                \
	M(STRUCT, FVectorNoInit, MaxPathSize, 1, 0, "Vector")                                                              \
	M(INT, INT, NavigationPointTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

// A door node has both a name, DoorTag, and a direct pointer, MyDoor, so a pointer can be looked
// up from the name and then kept. MyDoor is an AMover pointer in C++, but its class string is
// Core.Object, so code that reads the table learns just the general class. The row does not itself
// promise a mover to such a reader. bTempNoCollide has a bit run to itself, and a further flag can
// join it between the two BITS rows.
#define ZR_ADOOR_MEMBERS(M)                                                                                            \
	M(NAME, FNameNoInit, DoorTag, 1, 0, "")                                                                            \
	M(OBJECT, AMover*, MyDoor, 1, 0, "Core.Object")                                                                    \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bTempNoCollide, 1, 0, "")                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")

// JumpPaths, JumpVelocity and JumpGravityZ have eight elements apiece, so one index from 0 to 7
// fits all three. Changing one count without the others would let an index that is valid in one
// array run past the end of another. NumJumpPaths is a plain INT and does not limit itself: with 8
// entries in use the last valid index is 7, and a ninth has no room. Code that adds an entry must
// check the count first.
#define ZR_AJUMPDEST_MEMBERS(M)                                                                                        \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bOptionalDestination, 1, 0, "")                                                                  \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(INT, INT, NumJumpPaths, 1, 0, "")                                                                                \
	M(OBJECT, UReachSpec*, JumpPaths, 8, 0, "ReachSpec")                                                               \
	M(STRUCT, FVectorNoInit, JumpVelocity, 8, 0, "Vector")                                                             \
	M(FLOAT, FLOAT, JumpGravityZ, 8, 0, "")

// The launch is kept as a velocity and a target together, so the two can disagree if just one is
// changed: moving LaunchTarget does not alter LaunchVelocity. Code that edits the target has to
// work the velocity out again. LaunchTarget is typed as a navigation point and not as any actor,
// which lets path code treat the landing place as a node. LaunchTimeFactor is a separate scalar
// and comes last in the layout.
#define ZR_AJUMPPAD_MEMBERS(M)                                                                                         \
	M(STRUCT, FVectorNoInit, LaunchVelocity, 1, 0, "Vector")                                                           \
	M(OBJECT, ANavigationPoint*, LaunchTarget, 1, 0, "NavigationPoint")                                                \
	M(FLOAT, FLOAT, LaunchTimeFactor, 1, 0, "")

// LiftTag and LiftMover repeat the first two rows of the lift exit's table, because the center and
// the exit each hold their own copy. Setting them on one node does not set them on the other, and
// a change to the type or name of either row here has to be made there too if shared code is to
// treat both alike. LiftMover is described as Core.Object although its C++ type is AMover.
#define ZR_ALIFTCENTER_MEMBERS(M)                                                                                      \
	M(NAME, FNameNoInit, LiftTag, 1, 0, "")                                                                            \
	M(OBJECT, AMover*, LiftMover, 1, 0, "Core.Object")                                                                 \
	M(STRUCT, FVectorNoInit, CenterOffset, 1, 0, "Vector")

// The exit adds two key frame numbers to the tag and mover. Both are bytes, so they hold 0 to 255
// and cannot hold a negative number: storing -1 would read back as 255. bSkipKeyFrame is a
// separate flag, so the choice to skip need not use up a key frame value. It needs its own pair of
// BITS rows because it follows the byte fields.
#define ZR_ALIFTEXIT_MEMBERS(M)                                                                                        \
	M(NAME, FNameNoInit, LiftTag, 1, 0, "")                                                                            \
	M(OBJECT, AMover*, LiftMover, 1, 0, "Core.Object")                                                                 \
	M(BYTE, BYTE, PreferredKeyFrame, 1, 0, "")                                                                         \
	M(BYTE, BYTE, ExitKeyFrame, 1, 0, "")                                                                              \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSkipKeyFrame, 1, 0, "")                                                                         \
	M(BITS, BITFIELD, _, 0, 0, "")

// RoadPathNodeTail holds no data; it accounts for the padding at the end of the class. MaxRoadDist
// takes 4 bytes and the tail another 4, which makes 8 and keeps the node on its 8-byte alignment.
// Adding another 4-byte field means the tail has to go or change, or the described size no longer
// matches the C++ class. CPF_Native and CPF_Transient mark the tail as something for generic
// property code to leave alone and not save.
#define ZR_AROADPATHNODE_MEMBERS(M)                                                                                    \
	M(FLOAT, FLOAT, MaxRoadDist, 1, 0, "")                                                                             \
	M(INT, INT, RoadPathNodeTail, 1, DWORD(CPF_Native) | CPF_Transient, "")

// The whole table is one row on the same line as its name, so no line continuation is needed;
// adding a row means adding a backslash first. The marker refers to its script by a typed pointer,
// unlike the door and lift nodes, which also hold a name to look up.
#define ZR_AAIMARKER_MEMBERS(M) M(OBJECT, AAIScript*, MarkedScript, 1, 0, "AIScript")

// MarkedItem is the counterpart of the pickup's SpotMarker, so the pair forms a two-way link that
// must be kept in step when either actor is destroyed or replaced. MarkedPickupBase is typed as a
// plain AActor, so a reader has to check or cast before using anything beyond the actor's own
// members. It is separate from MarkedItem, so either can be null while the other is set.
#define ZR_AINVENTORYSPOT_MEMBERS(M)                                                                                   \
	M(OBJECT, APickup*, MarkedItem, 1, 0, "Pickup")                                                                    \
	M(OBJECT, AActor*, MarkedPickupBase, 1, 0, "Actor")                                                                \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bSuperPickup, 1, 0, "")                                                                          \
	M(BITS, BITFIELD, _, 0, 0, "")

// NextLadder points at the same type, so ladder nodes can be chained one after another, and
// MyLadder leads from a node to its volume. The chain is linked one way: to remove a node from the
// middle, code must walk to it and keep the node before, as no row points back. A walk must also
// stop at a null NextLadder.
#define ZR_ALADDER_MEMBERS(M)                                                                                          \
	M(OBJECT, ALadderVolume*, MyLadder, 1, 0, "LadderVolume")                                                          \
	M(OBJECT, ALadder*, NextLadder, 1, 0, "Ladder")

// Destination is text and not a pointer, so the table records no direct link to another node. Code
// that follows a teleporter has to interpret the string first, and must be ready for an empty one
// or for one that matches nothing.
#define ZR_ATELEPORTER_MEMBERS(M) M(STR, FStringNoInit, Destination, 1, 0, "")

// The marker holds a typed pointer to its warp zone and no name beside it, so if the pointer is
// null this table offers nothing to find the zone by again.
#define ZR_AWARPZONEMARKER_MEMBERS(M) M(OBJECT, AWarpZoneInfo*, MarkedWarpZone, 1, 0, "WarpZoneInfo")

// A reach spec is one directed link from Start to End, so travel both ways takes two specs. Nodes
// refer to specs through PathList, and specs point back at nodes, so removing either side has to
// clear the other. Distance, the collision sizes and MaxLandingVelocity are INT, so a FLOAT
// assigned to one loses its fraction: 72.5 is stored as 72. bPruned is a whole BYTE despite its
// prefix and stands outside the bit run; just bForced is a bit. Pruning is recorded as a value in
// the spec, so a pruned spec can still be present in a list.
#define ZR_UREACHSPEC_MEMBERS(M)                                                                                       \
	M(INT, INT, Distance, 1, 0, "")                                                                                    \
	M(OBJECT, ANavigationPoint*, Start, 1, 0, "NavigationPoint")                                                       \
	M(OBJECT, ANavigationPoint*, End, 1, 0, "NavigationPoint")                                                         \
	M(INT, INT, CollisionRadius, 1, 0, "")                                                                             \
	M(INT, INT, CollisionHeight, 1, 0, "")                                                                             \
	M(INT, INT, ReachFlags, 1, 0, "")                                                                                  \
	M(INT, INT, MaxLandingVelocity, 1, 0, "")                                                                          \
	M(BYTE, BYTE, bPruned, 1, 0, "")                                                                                   \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, bForced, 1, 0, "")                                                                               \
	M(BITS, BITFIELD, _, 0, 0, "")

/*-----------------------------------------------------------------------------
    Events native code sends (E(Name, parameters), see Engine/README.md).
-----------------------------------------------------------------------------*/

#define ZR_ANAVIGATIONPOINT_EVENTS(E, P)                                                                               \
	E(SpecialCost, P(OBJECT, APawn*, Seeker, 0, "Pawn") P(OBJECT, UReachSpec*, Path, 0, "ReachSpec")                   \
	                   P(INT, INT, ReturnValue, CPF_ReturnParm, ""))                                                   \
	E(DetourWeight, P(OBJECT, APawn*, Other, 0, "Pawn") P(FLOAT, FLOAT, PathWeight, 0, "")                             \
	                    P(FLOAT, FLOAT, ReturnValue, CPF_ReturnParm, ""))                                              \
	E(SuggestMovePreparation, P(OBJECT, APawn*, Other, 0, "Pawn") P(BOOL, UBOOL, ReturnValue, CPF_ReturnParm, ""))     \
	E(SpecialHandling, P(OBJECT, APawn*, Other, 0, "Pawn") P(OBJECT, AActor*, ReturnValue, CPF_ReturnParm, "Actor"))
