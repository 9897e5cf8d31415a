/*=============================================================================
    ZrObjectGC.h: the marking archive of garbage collection.

    A marking starts by flagging every object and name unreached (and every
    object traced); each reference presented to the archive then clears the
    mark of its object and, when the object is traced, has the object's own
    Serialize present its references in turn. References to objects flagged
    RF_DropRefs are overwritten with null instead. Names presented are
    marked reached.

    The references of reached objects are followed from a work list rather
    than by recursion, so a long chain of objects costs no stack: a
    reference presented at the root level is followed to its end before the
    call returns, and the objects one Serialize reaches are followed in the
    order it presented them.
=============================================================================*/

#pragma once

#include "ZrArchive.h"
#include "ZrObject.h"
#include "ZrTemplate.h"

class FArchiveTagUsed : public FArchive
{
public:
	// Starts a marking: GGarbageRefCount = 0, every object unreached and
	// traced, every name unreached.
	FArchiveTagUsed();

	FArchive& operator<<(FName& Name) override;
	FArchive& operator<<(UObject*& Ref) override;
	using FArchive::operator<<;

	// Flags every live object RF_Unreached | RF_TraceRefs and every name
	// RF_Unreached (the start of a marking, and of the exit purge).
	static void MarkEverythingUnreached();

	// The object whose Serialize is running; null while roots are presented.
	UObject* Referencer;

private:
	// Reached objects whose references are still to be followed; the first
	// PendingNum elements are in use (the array never shrinks while marking).
	TArray<UObject*> Pending;
	INT PendingNum;
	UBOOL Following;

	void FollowPending();
};
