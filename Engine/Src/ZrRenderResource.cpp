// Render-resource identity.
#include "ZrRenderResource.h"

QWORD GMakeCacheIDIndex = 0;
