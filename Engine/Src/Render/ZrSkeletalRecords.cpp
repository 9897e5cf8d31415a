// Stored records of skeletal meshes and animation.
#include "ZrSkeletalRecords.h"

FArchive& operator<<(FArchive& Ar, FStaticLODModel& M)
{
	guard(FStaticLODModel <<);
	Ar << M.SkinningData << M.SkinPoints << M.NumDynWedges << M.SmoothSections << M.RigidSections;
	Ar << M.SmoothIndexBuffer << M.RigidIndexBuffer;
	// The skin stream: its object references only for archives that are not
	// persistent, its cache id never.
	FSkinVertexStream& S = M.SkinStream;
	if (!Ar.IsPersistent())
		Ar << S.ReservedObject << S.SkinInstance;
	Ar << S.Revision << S.Reserved << S.bStreamCallback << S.Vertices;
	Ar << M.Influences << M.Wedges << M.Faces << M.Points;
	Ar << M.DisplayFactor << M.LODHysteresis << M.NumSharedPoints << M.MaxInfluences << M.Reserved1 << M.Reserved2;
	if (!Ar.IsPersistent())
		Ar << M.RuntimeIndices;
	return Ar;
	unguard;
}
