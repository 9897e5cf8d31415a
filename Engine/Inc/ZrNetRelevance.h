// What relevancy gave a server's connections, as the server reports it and
// as a client counts it: the actor channels whose actor is a pawn.
#pragma once

#include "Core.h"

class UNetConnection;
class UNetDriver;

// The number of a connection's actor channels whose actor is a pawn (0 for
// none).
INT appPawnChannels(const UNetConnection* Connection);
// "NetRelevant: pawn channels per connection" and the count of each open
// client connection of the driver, in ascending order; a dedicated server
// logs it after each load report that had connections.
FString appRelevantPawnsLine(const UNetDriver* Driver);
// "NetRelevant: pawn channels by player" and "<name>=<count>" for each open
// client connection of the driver, in the driver's order; the name is the
// login's Name option, "?" when it has none or holds other characters than
// letters, digits, '_' and '-' (at most 32 are shown). Logged after the
// line above.
FString appRelevantPawnsByPlayerLine(const UNetDriver* Driver);
// The name a client connection logged in with, as the line above shows it.
FString appLoginName(const UNetConnection* Connection);
