// Projections held by an actor: attaching a projector's record (with the
// keep rule over the records already held), detaching it, and the actor
// whose projections a non-colliding attachment shares.
#include "ZrActor.h"
#include "ZrActorRecords.h"
#include "ZrProjector.h"

void AActor::AttachProjector(AProjector* Projector)
{
	guard(AActor::AttachProjector);
	if (!Projector || !Projector->RenderInfo)
		return;
	const DOUBLE Now = Level ? DOUBLE(Level->TimeSeconds) : 0.0;
	const UBOOL bDrawable = appProjectorsDrawable();
	appKeepProjectorInfos(Projectors, Now, bDrawable);
	FProjectorRenderInfo* Info = Projector->RenderInfo;
	if (Projectors.FindItemIndex(Info) == INDEX_NONE)
	{
		Projectors.AddItem(Info);
		Info->AddReference();
	}
	unguard;
}

void AActor::DetachProjector(AProjector* Projector)
{
	guard(AActor::DetachProjector);
	FProjectorRenderInfo* Info = Projector ? Projector->RenderInfo : nullptr;
	if (!Info || Projectors.FindItemIndex(Info) == INDEX_NONE)
		return;
	Projectors.RemoveItem(Info);
	Info->RemoveReference();
	unguard;
}

AActor* AActor::GetProjectorBase()
{
	// A chain of attachments ends at the first colliding or non-receiving
	// actor (bounded, in case of a damaged base chain).
	AActor* A = this;
	for (INT Depth = 0; Depth < 64; Depth++)
	{
		if (A->bCollideActors || !A->bAcceptsProjectors || !A->Base)
			return A;
		A = A->Base;
	}
	return A;
}
