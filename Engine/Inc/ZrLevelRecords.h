// Stored records of levels, the network package map and the master-server
// protocol.
//
// The master-server records travel over TCP in exactly their archive form,
// so that form is a wire format as well as a file format. Loading bounds
// every count: arrays and strings refuse counts the remaining data cannot
// hold, and each record declares the fewest bytes it can take so that a
// damaged element count is caught before anything is reserved.
#pragma once

#include "Core.h"
#include "ZrArraySerialize.h"
#include "ZrMap.h"

class UObject;
class FClassNetCache;

/*-----------------------------------------------------------------------------
    Stored sizes.
-----------------------------------------------------------------------------*/

enum
{
	// A legacy path record: the first value, two object references, three
	// values, one byte. The fixed part alone:
	ARCHIVE_FIXED_SIZE_FReachSpec = 4 + 3 * 4 + 1,
	// ... and with both references at their smallest.
	ARCHIVE_MIN_SIZE_FReachSpec = ARCHIVE_FIXED_SIZE_FReachSpec + 2,
	ARCHIVE_MIN_SIZE_FFieldNetCache = 1,
	// An empty string takes its one-byte count.
	ARCHIVE_MIN_SIZE_FKeyValuePair = 1 + 1,
	ARCHIVE_MIN_SIZE_FPlayerResponseLine = 4 + 1 + 3 * 4,
	ARCHIVE_MIN_SIZE_FQueryData = 1 + 1 + 1,
	ARCHIVE_MIN_SIZE_FMD5UpdateData = 1 + 1 + 4,
};

/*-----------------------------------------------------------------------------
    Levels.
-----------------------------------------------------------------------------*/

// A legacy path record of a level; old levels store an array of them that
// is read and dropped. Only the stored fields are kept; the 32-bit field
// between the three values and the byte is not stored and loads as zero.
struct FReachSpec
{
	INT Distance;
	// The two navigation points (AActor) the path joins.
	UObject* Start;
	UObject* End;
	INT CollisionRadius;
	INT CollisionHeight;
	INT ReachFlags;
	INT Unstored;
	BYTE bPruned;

	friend FArchive& operator<<(FArchive& Ar, FReachSpec& R)
	{
		Ar << R.Distance << R.Start << R.End << R.CollisionRadius << R.CollisionHeight << R.ReachFlags << R.bPruned;
		if (Ar.IsLoading())
			R.Unstored = 0;
		return Ar;
	}
};
ZR_DECLARE_ARCHIVE_MIN_SIZE(FReachSpec, ARCHIVE_MIN_SIZE_FReachSpec)

// A level's travel pairs.
typedef TMap<FString, FString> FTravelPairs;

/*-----------------------------------------------------------------------------
    Network package map.

    These arrays exist only at run time; they pass through the garbage
    collector's reference walks and through memory counters.
-----------------------------------------------------------------------------*/

// One replicated field of a class (FFieldNetCache, ZrPackageMap.h). Stored:
// the field only.
ZR_DECLARE_ARCHIVE_MIN_SIZE(FFieldNetCache, ARCHIVE_MIN_SIZE_FFieldNetCache)

// Object to index (key, value stored); class to its field cache (the key
// only: the cache pointer is neither stored nor changed). Keys hash by the
// object's table index (GetTypeHash in ZrObject.h).
typedef TMap<UObject*, INT> FObjectIndexMap;
typedef TMap<UObject*, FClassNetCache*> FClassNetCacheMap;

/*-----------------------------------------------------------------------------
    Master-server protocol. Stored in declaration order.
-----------------------------------------------------------------------------*/

// One detail setting of a server.
struct FKeyValuePair
{
	FString Key;
	FString Value;

	friend FArchive& operator<<(FArchive& Ar, FKeyValuePair& P) { return Ar << P.Key << P.Value; }
};
ZR_DECLARE_RELOCATABLE(FKeyValuePair)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FKeyValuePair, ARCHIVE_MIN_SIZE_FKeyValuePair)

// One player of a server.
struct FPlayerResponseLine
{
	INT PlayerNum;
	FString PlayerName;
	INT Ping;
	INT Score;
	INT StatsID;

	friend FArchive& operator<<(FArchive& Ar, FPlayerResponseLine& L)
	{
		return Ar << L.PlayerNum << L.PlayerName << L.Ping << L.Score << L.StatsID;
	}
};
ZR_DECLARE_RELOCATABLE(FPlayerResponseLine)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FPlayerResponseLine, ARCHIVE_MIN_SIZE_FPlayerResponseLine)

// One filter term of a server-list query.
struct FQueryData
{
	FString Key;
	FString Value;
	BYTE QueryType;

	friend FArchive& operator<<(FArchive& Ar, FQueryData& Q) { return Ar << Q.Key << Q.Value << Q.QueryType; }
};
ZR_DECLARE_RELOCATABLE(FQueryData)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FQueryData, ARCHIVE_MIN_SIZE_FQueryData)

// One package-checksum update sent by the master server.
struct FMD5UpdateData
{
	FString Guid;
	FString MD5;
	INT Revision;

	friend FArchive& operator<<(FArchive& Ar, FMD5UpdateData& U) { return Ar << U.Guid << U.MD5 << U.Revision; }
};
ZR_DECLARE_RELOCATABLE(FMD5UpdateData)
ZR_DECLARE_ARCHIVE_MIN_SIZE(FMD5UpdateData, ARCHIVE_MIN_SIZE_FMD5UpdateData)
