// Member tables of the Core classes and structs that script sees: the math
// structs, Subsystem and Commandlet. The content builder writes Core's
// script side from them; the C++ types are declared by hand elsewhere and
// checked here.
#pragma once

#include "Core.h"
#include "ZrMemberTable.h"

// Lists the members of each script-visible Core type once, as macros that apply a row macro to one
// row per member, so that different code can be generated from the same list. A row gives the
// kind, the C++ type, the member name, the element count, the property flags and, for a struct or
// array, the type it refers to, such as "Vector" or "struct:InterpCurvePoint". Each list is then
// bound to its C++ type by a table macro, and one list can serve two types, as FPlane and FSphere
// share X, Y, Z and W. The closing list pairs each bound struct with its script name, holders
// after the structs they hold: Vector comes before Coords, Scale and Box.
#define ZR_FGUID_MEMBERS(M)                                                                                            \
	M(INT, DWORD, A, 1, 0, "")                                                                                         \
	M(INT, DWORD, B, 1, 0, "")                                                                                         \
	M(INT, DWORD, C, 1, 0, "")                                                                                         \
	M(INT, DWORD, D, 1, 0, "")
// Binds the four rows to the C++ struct, so the names and types in them have to match the
// hand-written FGuid: renaming or retyping a member there means changing its row as well. The kind
// and the C++ type of a row may differ. Here the kind is INT while the member is a DWORD, both 32
// bits wide, so no bits are lost but the sign is read differently: a part holding 0xFFFFFFFF is
// 4294967295 as a DWORD and -1 as an INT. The struct appears again in ZR_CORE_STRUCT_TABLES,
// paired with the script name Guid, so a change of the type's name has to reach both places.
ZR_STRUCT_TABLE(FGuid, ZR_FGUID_MEMBERS)

#define ZR_FVECTOR_MEMBERS(M)                                                                                          \
	M(FLOAT, FLOAT, X, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, Y, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, Z, 1, 0, "")
ZR_STRUCT_TABLE(FVector, ZR_FVECTOR_MEMBERS)

#define ZR_FPLANE_MEMBERS(M)                                                                                           \
	M(FLOAT, FLOAT, X, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, Y, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, Z, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, W, 1, 0, "")
ZR_STRUCT_TABLE(FPlane, ZR_FPLANE_MEMBERS)
ZR_STRUCT_TABLE(FSphere, ZR_FPLANE_MEMBERS)

// The sixteen elements row by row (the row macro is not called M here:
// the member is).
#define ZR_FMATRIX_MEMBERS(X) X(FLOAT, FLOAT, M, 16, 0, "")
ZR_STRUCT_TABLE(FMatrix, ZR_FMATRIX_MEMBERS)

#define ZR_FROTATOR_MEMBERS(M)                                                                                         \
	M(INT, INT, Pitch, 1, 0, "")                                                                                       \
	M(INT, INT, Yaw, 1, 0, "")                                                                                         \
	M(INT, INT, Roll, 1, 0, "")
ZR_STRUCT_TABLE(FRotator, ZR_FROTATOR_MEMBERS)

#define ZR_FCOORDS_MEMBERS(M)                                                                                          \
	M(STRUCT, FVector, Origin, 1, 0, "Vector")                                                                         \
	M(STRUCT, FVector, XAxis, 1, 0, "Vector")                                                                          \
	M(STRUCT, FVector, YAxis, 1, 0, "Vector")                                                                          \
	M(STRUCT, FVector, ZAxis, 1, 0, "Vector")
ZR_STRUCT_TABLE(FCoords, ZR_FCOORDS_MEMBERS)

#define ZR_FQUAT_MEMBERS(M)                                                                                            \
	M(FLOAT, FLOAT, X, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, Y, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, Z, 1, 0, "")                                                                                       \
	M(FLOAT, FLOAT, W, 1, 0, "")
ZR_STRUCT_TABLE(FQuat, ZR_FQUAT_MEMBERS)

#define ZR_FSCALE_MEMBERS(M)                                                                                           \
	M(STRUCT, FVector, Scale, 1, 0, "Vector")                                                                          \
	M(FLOAT, FLOAT, SheerRate, 1, 0, "")                                                                               \
	M(BYTE, BYTE, SheerAxis, 1, 0, "")
ZR_STRUCT_TABLE(FScale, ZR_FSCALE_MEMBERS)

#define ZR_FCOLOR_MEMBERS(M)                                                                                           \
	M(BYTE, BYTE, B, 1, 0, "")                                                                                         \
	M(BYTE, BYTE, G, 1, 0, "")                                                                                         \
	M(BYTE, BYTE, R, 1, 0, "")                                                                                         \
	M(BYTE, BYTE, A, 1, 0, "")
ZR_STRUCT_TABLE(FColor, ZR_FCOLOR_MEMBERS)

#define ZR_FBOX_MEMBERS(M)                                                                                             \
	M(STRUCT, FVector, Min, 1, 0, "Vector")                                                                            \
	M(STRUCT, FVector, Max, 1, 0, "Vector")                                                                            \
	M(BYTE, BYTE, IsValid, 1, 0, "")
ZR_STRUCT_TABLE(FBox, ZR_FBOX_MEMBERS)

// An interpolation curve: its points sorted by input (Math/ZrInterpCurve.cpp).
#define ZR_FINTERPCURVEPOINT_MEMBERS(M)                                                                                \
	M(FLOAT, FLOAT, InVal, 1, 0, "")                                                                                   \
	M(FLOAT, FLOAT, OutVal, 1, 0, "")
ZR_STRUCT_TABLE(FInterpCurvePoint, ZR_FINTERPCURVEPOINT_MEMBERS)

#define ZR_FINTERPCURVE_MEMBERS(M) M(ARRAY, TArrayNoInit<FInterpCurvePoint>, Points, 1, 0, "struct:InterpCurvePoint")
ZR_STRUCT_TABLE(FInterpCurve, ZR_FINTERPCURVE_MEMBERS)

#define ZR_UCOMMANDLET_MEMBERS(M)                                                                                      \
	M(STR, FStringNoInit, InfoText1, 1, CPF_Localized, "")                                                             \
	M(STR, FStringNoInit, InfoText2, 1, CPF_Localized, "")                                                             \
	M(STR, FStringNoInit, InfoText3, 1, CPF_Localized, "")                                                             \
	M(STR, FStringNoInit, InfoText4, 1, CPF_Localized, "")                                                             \
	M(STR, FStringNoInit, InfoListA, 16, CPF_Localized, "")                                                            \
	M(STR, FStringNoInit, InfoListB, 16, CPF_Localized, "")                                                            \
	M(BITS, BITFIELD, _, 0, 0, "")                                                                                     \
	M(BOOL, BITFIELD, ToolFlag1, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, ToolFlag2, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, ToolFlag3, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, ToolFlag4, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, ToolFlag5, 1, 0, "")                                                                             \
	M(BOOL, BITFIELD, ToolFlag6, 1, 0, "")                                                                             \
	M(BITS, BITFIELD, _, 0, 0, "")
#define ZR_UCOMMANDLET_EVENTS(E, P) E(Main, P(STR, FString, Parms, 0, "") P(INT, INT, ReturnValue, CPF_ReturnParm, ""))
ZR_MEMBER_TABLE(UCommandlet, ZR_UCOMMANDLET_MEMBERS, ZR_UCOMMANDLET_EVENTS)

// The structs in the order Core's script side declares them (inside class
// Object), each after the structs it holds.
#define ZR_CORE_STRUCT_TABLES(X)                                                                                       \
	X(FGuid, Guid)                                                                                                     \
	X(FVector, Vector)                                                                                                 \
	X(FPlane, Plane)                                                                                                   \
	X(FSphere, Sphere)                                                                                                 \
	X(FMatrix, Matrix)                                                                                                 \
	X(FRotator, Rotator)                                                                                               \
	X(FCoords, Coords)                                                                                                 \
	X(FQuat, Quat)                                                                                                     \
	X(FScale, Scale)                                                                                                   \
	X(FColor, Color)                                                                                                   \
	X(FBox, Box)                                                                                                       \
	X(FInterpCurvePoint, InterpCurvePoint)                                                                             \
	X(FInterpCurve, InterpCurve)
