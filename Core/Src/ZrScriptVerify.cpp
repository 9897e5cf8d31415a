// The code walker and verifier.
#include "ZrClass.h"
#include "ZrScriptCore.h"

UBOOL ZrSkipExpr(const BYTE*, INT, INT&)
{
	return 0;
}
