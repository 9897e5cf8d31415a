// What the engine's shell classes do themselves: keeping their references.
#include "Engine.h"

void UViewport::Serialize(FArchive& Ar)
{
	guard(UViewport::Serialize);
	UPlayer::Serialize(Ar);
	Ar << *reinterpret_cast<UObject**>(&Canvas) << *reinterpret_cast<UObject**>(&RenDev);
	unguard;
}

void UClient::Serialize(FArchive& Ar)
{
	guard(UClient::Serialize);
	UObject::Serialize(Ar);
	Ar << *reinterpret_cast<TArray<UObject*>*>(&Viewports);
	unguard;
}
