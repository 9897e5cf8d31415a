// Globals of the lazy-loading and transactional arrays.
#include "ZrLazyArray.h"
#include "ZrTransArray.h"

UBOOL GLazyLoad = 0;

FTransactionBase* GUndo = nullptr;
