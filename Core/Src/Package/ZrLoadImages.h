// Fields (built-in classes and what they hold) that a load replaces in place
// keep their old state in an image until the load transaction ends. A
// failed load puts every one back
// exactly as it was (links, flags, properties, defaults, table slot); a load
// that succeeds frees the images.
#pragma once

#include "ZrObject.h"

class FOutputDevice;

// Replaces the field Existing (of Class, in Outer, named Name) by a
// new object built in its memory, keeping its old state in an image. The
// object keeps its slot in the object table. Null after reporting on Error
// when the object cannot be made; Existing is then untouched.
UObject* appReplaceKeepingImage(UObject* Existing, UClass* Class, UObject* Outer, FName Name, DWORD Flags,
                                FOutputDevice* Error);

// Whether Obj was replaced in the open transaction and has an image.
UBOOL appHasLoadImage(UObject* Obj);

// A failed load, after every object it made was destroyed (ConditionalDestroy)
// and before any of them is freed: the replaced objects become what they
// were.
void appRestoreLoadImages();

// A load that succeeded: the old states are freed.
void appFreeLoadImages();
