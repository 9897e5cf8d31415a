// Stand-ins the module VehicleMode replaces: AVehicle::GetDestination
// (AI/ZrLatentMove.cpp) answers the vehicle's own location until vehicles
// keep their entry positions.
#pragma once
