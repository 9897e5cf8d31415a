// The object table's side of the serials: the table tells the serial list
// when a slot takes an object and when it gives it up.
#pragma once

#include "CoreTypes.h"

// Slot Index now holds a new object: it gets the next serial.
void appObjectSerialAdded(INT Index);
// The object at Index left the table: the slot's serial is 0 until the
// slot is taken again.
void appObjectSerialGone(INT Index);
