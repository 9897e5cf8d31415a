/*=============================================================================
    ZrObjectRefs.h: archives that look at the object references an object
    holds, by running its Serialize with an in-memory archive.
=============================================================================*/

#pragma once

/*-----------------------------------------------------------------------------
    FArchiveFindCulprit: counts the references to one target object that an
    object's Serialize presents. Nothing is followed.
-----------------------------------------------------------------------------*/

class FArchiveFindCulprit : public FArchive
{
public:
	explicit FArchiveFindCulprit(UObject* InTarget) : Target(InTarget) {}
	FArchive& operator<<(UObject*& Obj) override
	{
		if (Obj && Obj == Target)
			Hits++;
		return *this;
	}
	using FArchive::operator<<;

	UObject* Target;
	INT Hits = 0;
};
