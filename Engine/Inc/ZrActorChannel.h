// The actor channel: carries one actor from the server (or a demo recorder)
// to one connection. Its first bunch tells the other side what to spawn;
// every bunch carries the replicated properties that changed since they
// were last sent and that the class's replication conditions allow.
//
// Wire form of a bunch (bits least significant first, ZrBitStream.h):
//   opening data, first bunch of a channel opened here only:
//     a static or no-delete actor: the actor as an object reference;
//     any other actor: its class as an object reference, its location as a
//     compressed location, and (when bRotationInOpenBunch) its rotation as
//     a compressed rotator;
//   then per property element: the field's NetIndex below the class
//   cache's IndexLimit, the element as one byte for a fixed array, the
//   value through the property's network serialiser.
#pragma once

#include "ZrNet.h"

class AActor;
class APlayerController;
class ULevel;

// Send and receive state of one replicated property element of a channel.
struct FPropertyRetirement
{
	// Packet id of the newest value received; -1 at start.
	INT InPacketId = INDEX_NONE;
	// Packet id of the last send; -1 when never sent.
	INT OutPacketId = INDEX_NONE;
	// The last send went in a reliable bunch.
	BYTE bReliable = 0;
};

class UActorChannel : public UChannel
{
	DECLARE_CLASS(UActorChannel, UChannel, CLASS_Transient, Engine)
public:
	// The level of the driver's owner, taken at Init.
	ULevel* Level;
	// The actor carried: null until bound and after Close.
	AActor* Actor;
	UClass* ActorClass;
	// Driver time of the last positive relevancy test (the level keeps it).
	DOUBLE LastRelevantTime;
	// Driver time of the last replication that finished.
	DOUBLE LastSendTime;
	// Time of the last full update (a pawn's conditions set it); -1 at Init.
	DOUBLE LastFullSendTime;
	// The first acknowledgement of the opening bunch has been handled.
	UBOOL bSpawnAckSeen;
	// Properties must be compared on the next replication.
	UBOOL bChannelDirty;
	// Something was left unsent in this replication.
	UBOOL bKeepDirty;
	// The actor's first-update state continues into the next replication.
	UBOOL bStillInitial;
	// The actor's property block as last sent; empty for a one-shot actor.
	TArray<BYTE> LastSent;
	// One byte per condition slot of the class cache: 1 true, 2 evaluated.
	TArray<BYTE> ConditionState;
	// Rep indices to send again.
	TArray<INT> DirtyReps;
	// One record per rep index of the class.
	TArray<FPropertyRetirement> Retirements;

	UActorChannel() {}
	void StaticConstructor();

	// UChannel, in slot order.
	void Destroy() override;
	void Init(UNetConnection* InConnection, INT InChIndex, UBOOL InOpenedLocally) override;
	void SetClosingFlag() override;
	void Close() override;
	FString Describe() override;
	// The receiving side (ZrActorChannelReceive.cpp).
	void ReceivedBunch(FInBunch& Bunch) override;
	void ReceivedNak(INT NakPacketId) override;
	void Tick() override;

	// Binds Actor to this channel and enters it in the connection's map.
	void SetChannelActor(AActor* InActor);
	// Builds and sends at most one bunch of the actor's changed properties.
	void ReplicateActor();
	// Whether Bunch may share a header with the last bunch of this channel.
	// Property values must never ride in a reliable record: a record
	// resent after a NAK would carry old values under a newer packet number
	// and undo a later unreliable update the client already has. So an
	// unreliable bunch does not merge into a reliable one, nor a reliable
	// one into an unreliable one.
	UBOOL CanMergeBunch(const FOutBunch& Bunch) const;

	// A peer's bunch could not be used: a client ignores everything on the
	// channel from now on, a server closes the connection.
	void BreakChannel(const TCHAR* Why);

private:
	// The opening data of a channel without an actor: binds the actor named
	// or spawns one of the class named; false when the channel broke.
	UBOOL ReceiveOpening(FInBunch& Bunch, UBOOL& bSpawned);
	// Reads one call's parameters and runs it when it is accepted; false
	// when the channel broke.
	UBOOL ReceiveCall(FInBunch& Bunch, UFunction* Received);
};
ZR_DECLARE_RELOCATABLE(FPropertyRetirement)

// The replication condition the class OwnerClass keeps at RepOffset of its
// script, run on Actor (false when the offset lies outside the script).
UBOOL appEvaluateRepCondition(AActor* Actor, UClass* OwnerClass, INT RepOffset);
// The first declaration of a function (replication uses its condition,
// parameters and network index).
UFunction* appTopFunction(UFunction* Function);
// Writes one replicated call of Function on Actor into the actor's channel
// of Connection and sends it (the parameters from Parms, or evaluated from
// Stack when given).
void InternalProcessRemoteFunction(AActor* Actor, UNetConnection* Connection, UFunction* Function, void* Parms,
                                   FFrame* Stack, UBOOL bIsServer);

// Opening-bunch encodings. A location travels as integers of Bits
// significant bits (1..20) after a bound-20 count; each coordinate rounded,
// a value that is not finite as 0, one beyond the 32-bit range clamped (the
// writer's bound cuts anything of 2^20 or more). A rotator travels as the
// high byte of each 16-bit angle behind a bit telling whether it is zero.
void SerializeCompressedLocation(FArchive& Ar, FVector& Location);
void SerializeCompRotator(FArchive& Ar, FRotator& Rotation);

// One candidate of a connection's replication pass: its sort key (higher
// first), the actor and its channel on the connection (or null).
struct FActorPriority
{
	INT Priority;
	AActor* Actor;
	UActorChannel* Channel;

	FActorPriority() : Priority(0), Actor(nullptr), Channel(nullptr) {}
	// The priority of Actor for Viewer, who looks from ViewLocation along
	// ViewDirection: its age (since the channel's last send, or the driver's
	// SpawnPrioritySeconds without one) weighted by direction and distance,
	// times the actor's NetPriority, saturated to the 32-bit range.
	FActorPriority(const FVector& ViewLocation, const FVector& ViewDirection, UNetConnection* Connection,
	               UActorChannel* InChannel, AActor* InActor, APlayerController* Viewer, UBOOL bLowBandwidth);
};

// The order of Sort<FActorPriority*>: higher priorities first (compared,
// never subtracted: the difference of two priorities can wrap).
inline INT Compare(FActorPriority* A, FActorPriority* B)
{
	return B->Priority > A->Priority ? 1 : B->Priority < A->Priority ? -1 : 0;
}
