// Named-argument text formatting: placeholders are names between percent
// signs, filled from a table of named arguments.
#pragma once

#include "CoreTypes.h"
#include "ZrMap.h"
#include "ZrString.h"

// Fills Template's placeholders ("%" name "%") from Args. A name found in
// Args (ignoring case; the newest value under a repeated name) is replaced
// by its value; an unknown name stays as it was written, percent signs
// included. A placeholder left open at the end keeps its "%" and name.
// There is no escape: "%%" is the placeholder with the empty name.
FString appFormat(FString Template, const TMultiMap<FString, FString>& Args);
