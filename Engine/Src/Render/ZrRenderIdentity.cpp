// Identity of render resources.
#include "ZrRenderIdentity.h"

QWORD GMakeCacheIDIndex = 0;
