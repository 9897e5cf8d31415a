// What the network layer asks of actors, answered here so that Net/ needs
// no actor header.
#include "Engine.h"

UBOOL appNetIsRuntimeActor(UObject* Obj)
{
	AActor* Actor = Cast<AActor>(Obj);
	return Actor && !Actor->bStatic && !Actor->bNoDelete;
}

AActor* appNetChannelActor(UChannel* Channel)
{
	UActorChannel* ActorChannel = Cast<UActorChannel>(Channel);
	return ActorChannel ? ActorChannel->Actor : nullptr;
}
