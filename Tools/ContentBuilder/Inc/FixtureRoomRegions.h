// The FixtureRoom layout's boxes as the BSP kit's regions, for programs that
// build the room's model without its looks.
#pragma once

#include "BspKit.h"
#include "FixtureRoomLayout.h"

// Each box's six planes, its solidity and its zone.
inline TArray<FBspKitRegion> appFixtureRoomRegions()
{
	TArray<FBspKitRegion> Out;
	for (const FFixtureRoomRegion& R : GFixtureRoomRegions)
	{
		FBspKitRegion K;
		const FFixtureRoomBox& B = R.Box;
		for (const FPlane& P : {FPlane(1, 0, 0, B.X1), FPlane(-1, 0, 0, -B.X0), FPlane(0, 1, 0, B.Y1),
		                        FPlane(0, -1, 0, -B.Y0), FPlane(0, 0, 1, B.Z1), FPlane(0, 0, -1, -B.Z0)})
			K.Planes.AddItem(P);
		K.bSolid = R.bSolid;
		K.Zone = R.Zone;
		Out.AddItem(K);
	}
	return Out;
}
