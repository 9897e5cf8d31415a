// The bounds view of emitter actors: their world box as lines.
#include "Engine.h"

void appDrawParticleBounds(FRenderInterface* RI, const FBox& Box, FColor Color)
{
	guard(appDrawParticleBounds);
	FLineBatcher Lines(RI);
	Lines.DrawBox(Box, Color);
	unguard;
}
